#include "StartupSteps.h"

#include "core/TS_OBJ.h"
#include "dictionaries/DictionaryServices.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "service/TS_StavixService.h"

namespace stavix {

namespace {
StavixPtr<TSClass_DictionaryRegistration> gDictionaryRegistration;
}

TSClass_DictionaryRegistration* SystemDictionaryRegistration() { return gDictionaryRegistration.get(); }

void RegisterStartupSteps() {
  // PENDING(model): the structure definition beside the system structures.
  AddCoreSingletonStep(
      TCoreSingleton::Structures, u"System structures", [] { CreateSystemStructures(); },
      [] { FreeSystemStructures(); });

  AddSystemLibraryStep(
      TSystemLibraryStep::ObjectTypeDefinitions, u"LTPDEF.SYS",
      [](const String& syslib) {
        TSClass_ObjectTypeDefinitions* defs = CreateGlobalObjectTypeDefinitions();
        defs->LoadStavixClassFromFile(ToUtf8(syslib + u"LTPDEF.SYS"));
        defs->CheckObjectTypeStructures();
        defs->InitalizeInputCategories();
      },
      [] { FreeGlobalObjectTypeDefinitions(); });

  AddSystemLibraryStep(
      TSystemLibraryStep::DictionaryRegistration, u"DICREG.SYS",
      [](const String& syslib) {
        auto registration = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
        registration->LoadStavixClassFromFile(ToUtf8(syslib + u"DICREG.SYS"));
        if (auto& add = DictionaryDatabaseServices().AddRuntimeDictionaries) add(*registration);
        gDictionaryRegistration = std::move(registration);
      },
      [] { gDictionaryRegistration.reset(); });
}

}  // namespace stavix
