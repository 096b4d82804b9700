/*
 * Creates a dictionary and later saves and registers it; callers add the codes between the two
 * calls, since saving writes the dictionary as it then stands.
 */
#include "DemoDictionaries.h"

#include "DemoSigns.h"
#include "core/Ext_Str.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"

namespace stavix {

StavixPtr<TSClass_Dictionary> NewDemoDictionary(const String& descriptor, const String& displayName) {
  auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  d->GetDescription()->SetDescriptor(descriptor);
  d->GetDescription()->SetDisplayName(displayName);
  d->GetDescription()->SetLanguageID(kDemoTableSet);
  return d;
}

// The delimiters reach only the registration; a dictionary needing them in its own description,
// like the groundwater one, sets them there beforehand.
void SaveDemoDictionary(TSClass_Dictionary& dictionary, TSClass_DictionaryRegistration& registration,
                        const String& syslib, const String& delimiters) {
  const String descriptor = dictionary.GetDescription()->Descriptor();
  dictionary.SaveStavixClassToFile(ToUtf8(syslib + descriptor + u".SSD"));
  registration.AddRegistrationItem(descriptor, dictionary.GetDescription()->DisplayName(), delimiters, 0, 1, String());
}

}  // namespace stavix
