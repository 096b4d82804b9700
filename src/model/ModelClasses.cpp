#include "model/ModelClasses.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_FieldValidate.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"

namespace stavix {

void AddModelClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_FieldDef::StaticClassInfo());
    AddImplementedClass(TSClass_FieldDefs::StaticClassInfo());
    AddImplementedClass(TSClass_FieldValidate::StaticClassInfo());
    AddImplementedClass(TSClass_TableDescription::StaticClassInfo());
    AddImplementedClass(TSClass_TableStructure::StaticClassInfo());
    AddImplementedClass(TSClass_TableStructures::StaticClassInfo());
    AddImplementedClass(TSClass_SystemStructures::StaticClassInfo());
    EnsureMessageTablesLoaded();
  });
}

}  // namespace stavix
