/*
 * Holds the one shared registration object and connects the dictionary services to it. Loading
 * fills a fresh object and then puts it in the shared pointer; the accessor lends that pointer out
 * without giving up ownership.
 */
#include "dictionaries/SystemDictionaryRegistration.h"

#include "core/TS_OBJ.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/DictionaryFormulaServices.h"
#include "dictionaries/DictionaryModelLookups.h"
#include "dictionaries/DictionaryRegistrationServices.h"
#include "dictionaries/ObjectTypeInstallationServices.h"
#include "dictionaries/StavixTreeSep3.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {
StavixPtr<TSClass_DictionaryRegistration> gSystemRegistration;
}  // namespace

TSClass_DictionaryRegistration* SystemDictionaryRegistration() { return gSystemRegistration.get(); }

void LoadSystemDictionaryRegistration(const String& syslibFolder) {
  auto registration = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  registration->LoadStavixClassFromFile(ToUtf8(syslibFolder + u"DICREG.SYS"));
  registration->AddRuntimeDictionaries();
  // The swap comes last, so an exception in the two steps above leaves the old object in place.
  // Pointers taken earlier from the accessor must not be used after this line.
  gSystemRegistration = std::move(registration);
}

void FreeSystemDictionaryRegistration() { gSystemRegistration.reset(); }

void RegisterSystemDictionaryServices() {
  RegisterDictionaryFormulaServices();
  RegisterDictionaryRegistrationServices();
  RegisterObjectTypeInstallationServices();
  // Passes the accessor itself, not its result, so this can run before a load.
  RegisterDictionaryCutServices(SystemDictionaryRegistration);
  RegisterDictionaryCodeTreeServices();
  RegisterDictionaryModelLookups();
  TPJO_Database::PRJMAN_Services().HasDictionaryRegistrationItem = [](const String& descriptor) {
    const TSClass_DictionaryRegistration* registration = SystemDictionaryRegistration();
    // With nothing loaded the answer is false.
    return registration && registration->HasRegistrationItem(descriptor);
  };
}

}  // namespace stavix
