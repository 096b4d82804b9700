/*
 * Installs three callbacks in the shared services object, so that code which holds a set only as a
 * TS_Stavix can read its structure fields, head values and profiles. Each callback first casts the
 * set with ValuesOf; a set of another class leaves the structure untouched or gives an empty list.
 * The callbacks keep no state of their own, and registration has to run before they are used.
 */
#include "calculation/TS_InputPropertiesObjectLink.h"

#include <mutex>
#include <utility>
#include <vector>

#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputProperty.h"
#include "calculation/TS_InputPropertyValue.h"
#include "model/TS_FieldDefs.h"
#include "objects/TS_StavixObjectServices.h"

namespace stavix {

namespace {

const TSClass_InputPropertiesValues* ValuesOf(const TS_Stavix& s) {
  return dynamic_cast<const TSClass_InputPropertiesValues*>(&s);
}

}  // namespace

void RegisterInputPropertiesObjectServices() {
  static std::once_flag once;
  std::call_once(once, [] {
    TStavixObjectServices& services = StavixObjectServices();
    services.InputPropertiesAddToStructure = [](const TS_Stavix& set, TSClass_FieldDefs& structure,
                                                const String& fldNamePrefix, const String& longNamePrefix) {
      if (const TSClass_InputPropertiesValues* values = ValuesOf(set))
        values->AddToStructure(structure, fldNamePrefix, longNamePrefix);
    };
    services.InputPropertiesHeadFields = [](const TS_Stavix& set, const String& fldNamePrefix) {
      std::vector<TStavixObjectServices::TInputPropertyHeadField> fields;
      const TSClass_InputPropertiesValues* values = ValuesOf(set);
      // A failed cast ends the loop before Count is called, so the empty list is returned.
      for (int i = 0; values && i < values->Count(); ++i) {
        const TSClass_InputPropertyValue* v = values->Value(i);
        String name;
        // CanAddToStructure also fills name, which is therefore used only after it has answered
        // true.
        if (v && v->CanAddToStructure(fldNamePrefix, name))
          fields.push_back({name, v->DisplayValue(), v->GetCurrentUnitAbbreviation()});
      }
      return fields;
    };
    services.InputPropertiesProfiles = [](const TS_Stavix& set) {
      std::vector<TStavixObjectServices::TInputPropertyProfile> profiles;
      const TSClass_InputPropertiesValues* values = ValuesOf(set);
      for (int i = 0; values && i < values->Count(); ++i) {
        const TSClass_InputPropertyValue* v = values->Value(i);
        const TSClass_InputProperty* d = v ? v->PropertyDefinitions() : nullptr;
        // Only a definition with profile input has a partner value; the depths come from v, the
        // values from that partner.
        const TSClass_InputPropertyValue* profile = d && d->ProfileInput() ? v->GetProfileValue() : nullptr;
        if (!profile) continue;
        TStavixObjectServices::TInputPropertyProfile p;
        p.DisplayName = profile->GetDisplayName();
        v->GetProfileDepthValues(p.Depths);
        profile->GetNumericValueList(p.Values);
        profiles.push_back(std::move(p));
      }
      return profiles;
    };
  });
}

}  // namespace stavix
