/*
 * Registers the data model's classes and then runs the set-up steps that belong to them, all
 * inside one guarded block. The first caller does the work, and later callers return at once. The
 * classes come first, followed by the update and service classes, the access to the object-type
 * definitions and finally the message tables. A new model class needs its own line in the list.
 */
#include "model/ModelClasses.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_FieldValidate.h"
#include "model/TS_MesPrograms.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_ParameterView.h"
#include "model/TS_SMesImportRecordInfo.h"
#include "model/TS_SQQuery.h"
#include "model/TS_SUnitSystem.h"
#include "model/TS_Table.h"
#include "service/TS_MessageStack.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "model/TS_UnitSystems.h"
#include "model/TS_Updates.h"

namespace stavix {

void AddModelClasses() {
  static std::once_flag once;
  // Callers arriving from other threads while the block runs wait until it has finished, so no
  // caller returns to a half-filled registry. An exception leaves the flag unset, and the next
  // call starts again from the first class. Nothing called inside the block may call
  // AddModelClasses itself, since it would wait on its own unfinished run.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_FieldDef::StaticClassInfo());
    AddImplementedClass(TSClass_FieldDefs::StaticClassInfo());
    AddImplementedClass(TSClass_FieldValidate::StaticClassInfo());
    AddImplementedClass(TSClass_TableDescription::StaticClassInfo());
    AddImplementedClass(TSClass_TableStructure::StaticClassInfo());
    AddImplementedClass(TSClass_TableStructures::StaticClassInfo());
    AddImplementedClass(TSClass_SystemStructures::StaticClassInfo());
    AddImplementedClass(TSClass_MesValueExtension::StaticClassInfo());
    AddImplementedClass(TSClass_MesProgram::StaticClassInfo());
    AddImplementedClass(TSClass_MesPrograms::StaticClassInfo());
    // The list runs from element to collection to owner, as here with the value, the values and
    // the record; new classes fit in the same way.
    AddImplementedClass(TSClass_RecordValue::StaticClassInfo());
    AddImplementedClass(TSClass_RecordValues::StaticClassInfo());
    AddImplementedClass(TSClass_Record::StaticClassInfo());
    AddImplementedClass(TSClass_TableData::StaticClassInfo());
    AddImplementedClass(TSClass_Table::StaticClassInfo());
    AddImplementedClass(TSClass_Tables::StaticClassInfo());
    AddImplementedClass(TSClass_ObjectTypeVar::StaticClassInfo());
    AddImplementedClass(TSClass_ObjectTypeVars::StaticClassInfo());
    AddImplementedClass(TSClass_ObjectType::StaticClassInfo());
    AddImplementedClass(TSClass_ObjectTypes::StaticClassInfo());
    AddImplementedClass(TSClass_ObjectTypeDefinitions::StaticClassInfo());
    AddImplementedClass(TSClass_ObjectTypeDefinitionsHolder::StaticClassInfo());
    AddImplementedClass(TSClass_InputMasksRef::StaticClassInfo());
    AddImplementedClass(TSClass_SQQueryHeader::StaticClassInfo());
    AddImplementedClass(TSClass_SMesImportRecordValueInfo::StaticClassInfo());
    AddImplementedClass(TSClass_SMesImportRecordValueInfos::StaticClassInfo());
    AddImplementedClass(TSClass_SMesImportRecordInfo::StaticClassInfo());
    // units, unit systems and parameter views
    AddImplementedClass(TSClass_SUnitSystem_BaseSIUnit::StaticClassInfo());
    AddImplementedClass(TSClass_SUnitSystem_BaseSIUnits::StaticClassInfo());
    AddImplementedClass(TSClass_SUnitSystem_Unit::StaticClassInfo());
    AddImplementedClass(TSClass_SUnitSystem_Units::StaticClassInfo());
    AddImplementedClass(TSClass_SUnitSystem_UnitsGroup::StaticClassInfo());
    AddImplementedClass(TSClass_SUnitSystem_UnitsGroups::StaticClassInfo());
    AddImplementedClass(TSClass_SUnitSystem::StaticClassInfo());
    AddImplementedClass(TSClass_ParameterView::StaticClassInfo());
    AddImplementedClass(TSClass_ParameterViews::StaticClassInfo());
    AddImplementedClass(TSClass_UnitSystem::StaticClassInfo());
    AddImplementedClass(TSClass_UnitSystems::StaticClassInfo());
    AddImplementedClass(TSClass_UnitSystemsHolder::StaticClassInfo());
    AddImplementedClass(TSClass_Update::StaticClassInfo());
    // These calls share the guard with the list above: if one of them throws, the retry also adds
    // the classes above a second time.
    AddUpdateClasses();
    AddServiceSmallClasses();
    RegisterObjectTypeDefinitionsAccess();
    EnsureMessageTablesLoaded();
  });
}

}  // namespace stavix
