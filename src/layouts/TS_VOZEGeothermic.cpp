/*
 * Holds the geothermal parameter set as numbered properties and fills it from name=value text.
 * InitProperties declares the storage, InitParameters parses the text into it through the setters,
 * and MaxDistance reads the distance list back. The coordinate system properties (16 and 17) are
 * not part of the text and keep their values when it is read.
 */
#include "layouts/TS_VOZEGeothermic.h"

#include <mutex>

#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_IDList.h"
#include "core/TS_StringList.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_VOZEGeothermic, TS_Stavix)

void AddVOZEGeothermicClasses() {
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_VOZEGeothermic::StaticClassInfo()); });
}

// Each ident and kind here must match the accessor in the header that reads it. Ident 7 is a child
// object, not a property, and the flag under 12 is stored as a byte.
void TSClass_VOZEGeothermic::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyReal>(4);
  InitProperty<TS_PropertyReal>(5);
  InitProperty<TS_PropertyString>(6);
  InitStavixClass<TSClass_IDList>(7);
  InitProperty<TS_PropertyString>(8);
  InitProperty<TS_PropertyString>(9);
  InitProperty<TS_PropertyInt32>(10);
  InitProperty<TS_PropertyInt32>(11);
  InitProperty<TS_PropertyByte>(12);
  InitProperty<TS_PropertyString>(13);
  InitProperty<TS_PropertyString>(14);
  InitProperty<TS_PropertyString>(15);
  InitProperty<TS_PropertyInt32>(16);
  InitProperty<TS_PropertyInt32>(17);
}

TSClass_IDList* TSClass_VOZEGeothermic::CalculationDistances() const { return GetChild<TSClass_IDList>(7); }

// Takes the last id without comparing, so the answer is the largest only while the list is
// ascending: 500, 1000, 2000 gives 2000.
int32_t TSClass_VOZEGeothermic::MaxDistance() const {
  const TSClass_IDList* d = CalculationDistances();
  return d && d->Count() > 0 ? int32_t(d->GetID(d->Count() - 1)) : 0;
}

void TSClass_VOZEGeothermic::InitParameters(const TSClass_StringList& Parameters) {
  const auto value = [&](const char16_t* name) { return Parameters.GetValue(name); };
  SetSearchTable(value(u"SearchTable"));
  SetSearchXField(value(u"SearchXField"));
  SetSearchYField(value(u"SearchYField"));
  SetSearchX(Ext_Str::TextToFloat(value(u"SearchX")));
  SetSearchY(Ext_Str::TextToFloat(value(u"SearchY")));
  SetSearchCondition(value(u"SearchCondition"));
  TSClass_IDList* distances = CalculationDistances();
  // Emptied first so that classes of an earlier call do not remain beside the new ones.
  distances->FreeAll();
  distances->SetSeparatedIDs(value(u"CalculationDistances"), u',', true, false);
  // Without any class given, the calculation gets the single class 2000.
  if (distances->Count() == 0) distances->AddID(2000);
  SetDepthIntervals(value(u"DepthIntervals"));
  SetLegendFile(value(u"LegendFile"));
  int32_t n = 0;
  // Text that is no integer leaves the legend id as it was, unlike the string settings, which a
  // missing name empties.
  if (Ext_Str::TryTextToInt(value(u"WLFLegendID"), n)) SetWLFLegendID(n);
  if (Ext_Str::TryTextToInt(value(u"DISLegendID"), n)) SetDISLegendID(n);
  SetGeolPosShape(value(u"GeolPosShape"));
  SetGeolPosField(value(u"GeolPosField"));
  SetDGMFile(value(u"DGMFile"));
  // Only 1 switches the plan on; 0 or 2 switches it off, and text that is no integer keeps the
  // previous flag.
  if (Ext_Str::TryTextToInt(value(u"CreateSitePlan"), n)) SetCreateSitePlan(n == 1);
}

}  // namespace stavix
