// Structure changes of the measurement data types of a project database.
#include "measurements/MEASUREMENTS_Structure.h"

#include <algorithm>
#include <vector>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_StringList.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDataTypeGroup.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementInvTypes.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_MesPrograms.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableStructures.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

namespace {

using MDType = TSClass_MeasurementDataType;

// Turns the null of MEASUREMENTS_DatabaseINV into an exception, so that callers can work with a
// reference. They call it before their first change, so a project without a loaded description is
// refused while its tables and rows are untouched.
TSClass_MeasurementDescription& MesStructINV(const TPJO_Database& db) {
  TSClass_MeasurementDescription* d = MEASUREMENTS_DatabaseINV(db);
  if (!d) throw EStavixError::CreateStr(u"The measurement description of the database is not loaded.");
  return *d;
}

// The description's inventory types and one data type as they are, put
// back into the same objects when a change fails after the description
// took part of it.
struct MesStructSnapshot {
  StavixPtr<TSClass_MeasurementInvTypes> invTypes = TS_Stavix::CreateRoot<TSClass_MeasurementInvTypes>();
  StavixPtr<MDType> dataType = TS_Stavix::CreateRoot<MDType>();
  // Both copies are taken at construction, so the snapshot has to be created before the first
  // change to the description; a later one would bring back a half-changed state.
  MesStructSnapshot(const TSClass_MeasurementDescription& d, const MDType& dt) {
    invTypes->AssignClass(d.GetInvTypes());
    dataType->AssignClass(&dt);
  }
  // Assigns into the existing objects instead of replacing them, so a reference to the data type
  // held by a caller still names the same object afterwards.
  void Restore(TSClass_MeasurementDescription& d, MDType& dt) const {
    d.GetInvTypes()->AssignClass(invTypes.get());
    dt.AssignClass(dataType.get());
  }
};

// Adds the missing parameters of the source to the copy; the new parameters
// go to the list (in the source's order), with the next ids of the
// description and the next field numbers of the copy.
void MesStructCopyMissingParameters(const TSClass_MeasurementDescription& description, const MDType& source,
                                    const TSClass_FieldDefs* selection, MDType& copy, TSClass_FieldDefs& added) {
  // Ids are counted on in a local variable, because the description itself does not change here:
  // with 40 as its last id, three missing parameters get 41, 42 and 43.
  uint32_t lastID = description.COMPLEX_PARAMID_GetLast();
  TSClass_MeasurementParameterGroups& groups = *copy.MeasurementParameterGroups();
  auto own = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  copy.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*own, TDataTypeFieldListType::dtfltp_ParametersOnly);
  int lastCnt = own->GetHighestFieldCnt();
  const TSClass_MeasurementParameterGroups& sourceGroups = *source.MeasurementParameterGroups();
  for (int g = 0; g < sourceGroups.Count(); ++g) {
    const TSClass_MeasurementParameterGroup& sourceGroup = *sourceGroups.Group(g);
    const TSClass_FieldDefs& params = *sourceGroup.ParamDefs();
    for (int i = 0; i < params.Count(); ++i) {
      const TSClass_FieldDef& p = *params.Field(i);
      if (selection && !selection->HasField(p.Field_Name())) continue;
      // The search covers the whole copy, not just the matching group: a parameter that the
      // project keeps in a different group counts as present and is not added twice.
      if (copy.MESPARAM_DATTYPE_FindFieldDef(p.Field_Name())) continue;
      TSClass_MeasurementParameterGroup* group = groups.GROUPS_FindGroup(sourceGroup.Descriptor());
      if (!group) {
        group = groups.AddGroup();
        // Assigning the source group brings its parameters along. They are emptied at once, so
        // that the group receives just those that pass the checks above, with ids of this
        // description.
        group->AssignClass(&sourceGroup);
        group->ParamDefs()->FreeAll();
      }
      auto* f = static_cast<TSClass_FieldDef*>(group->ParamDefs()->AddClassCopyToCollection(p));
      f->SetParam_ID(++lastID);
      f->SetField_Cnt(uint16_t(++lastCnt));
      // This second copy is taken after id and field number are set, so the list agrees with the
      // data type. The caller uses it for the name check and the new columns.
      added.AddClassCopyToCollection(*f);
    }
  }
}

// A copy of the source added to the group of a project data type: no data
// types of its own, parameter ids after the description's last.
MDType* MesStructAddSubDataType(TSClass_MeasurementDescription& description, TSClass_MeasurementDataTypeGroup& group,
                                const MDType& source) {
  // Read before the copy joins the project's tree, so that the ids it brings from its source
  // cannot count as the project's.
  uint32_t lastID = description.COMPLEX_PARAMID_GetLast();
  auto* added = static_cast<MDType*>(group.MeasurementDataTypes()->AddClassCopyToCollection(source));
  // MesStructExtendTree walks down the source tree itself and creates the nested data types one by
  // one, with tables and system rows of their own.
  added->MeasurementDataTypeGroups()->FreeAll();
  if (TSClass_MeasurementParameterGroups* groups = added->MeasurementParameterGroups())
    for (int g = 0; g < groups->Count(); ++g) {
      TSClass_FieldDefs& defs = *groups->Group(g)->ParamDefs();
      for (int i = 0; i < defs.Count(); ++i) defs.Field(i)->SetParam_ID(++lastID);
    }
  return added;
}

// Extends the project data type by the source and its groups' data types.
bool MesStructExtendTree(TPJO_Database& db, TSClass_MeasurementDescription& description, const MDType& source,
                         MDType& project, uint8_t copyOptions) {
  // Becomes true when a sub data type is created at this level or below.
  // MEASUREMENTS_ExtendDataTypeFrom rewrites relation rows and inventory types only in that case.
  bool subCreated = false;
  // A root data type gets missing parameters only with cpop_addParameters, a sub data type in any
  // case. For a sub data type just created by the loop below, the call finds nothing missing and
  // returns.
  if (!source.INFO_IsRootDataType() || HasOption(copyOptions, TCopyObjectOption::cpop_addParameters))
    MEASUREMENTS_ExtendDataType(db, source, nullptr);
  TSClass_MeasurementDataTypeGroups& sourceGroups = *source.MeasurementDataTypeGroups();
  for (int g = 0; g < sourceGroups.Count(); ++g) {
    auto* sourceGroup = static_cast<TSClass_MeasurementDataTypeGroup*>(sourceGroups.At(g));
    TSClass_MeasurementDataTypeGroup* group = nullptr;
    TSClass_MeasurementDataTypeGroups& groups = *project.MeasurementDataTypeGroups();
    for (int k = 0; k < groups.Count() && !group; ++k) {
      auto* candidate = static_cast<TSClass_MeasurementDataTypeGroup*>(groups.At(k));
      if (candidate->GUID() == sourceGroup->GUID()) group = candidate;
    }
    if (!group) {
      group = static_cast<TSClass_MeasurementDataTypeGroup*>(groups.AddClassCopyToCollection(*sourceGroup));
      // Left in place, the copied data types would be taken for existing ones by the loop below
      // and would get no tables.
      group->MeasurementDataTypes()->FreeAll();
    }
    TSClass_MeasurementDataTypes& sourceTypes = *sourceGroup->MeasurementDataTypes();
    for (int i = 0; i < sourceTypes.Count(); ++i) {
      const MDType& sourceType = *sourceTypes.DataType(i);
      MDType* target = nullptr;
      for (int k = 0; k < group->MeasurementDataTypes()->Count() && !target; ++k)
        if (group->MeasurementDataTypes()->DataType(k)->Descriptor() == sourceType.Descriptor())
          target = group->MeasurementDataTypes()->DataType(k);
      if (!target) {
        target = MesStructAddSubDataType(description, *group, sourceType);
        target->MESPARAM_COMPLEX_CheckDatabaseFieldNames();
        // Option 0 leaves out the test of the short model, so the sub data type keeps the storage
        // form of its source.
        MEASUREMENTS_CreateDataType(db, *target, 0);
        subCreated = true;
      }
      // The recursive call has to stand left of the "||": on the right it would be skipped as soon
      // as subCreated is true, and the rest of the tree would stay unextended.
      subCreated = MesStructExtendTree(db, description, sourceType, *target, copyOptions) || subCreated;
    }
  }
  return subCreated;
}

}  // namespace

// ================================================================ delete

void MEASUREMENTS_DeleteDataType(TPJO_Database& db, TSClass_MeasurementDataType& dataType) {
  if (!dataType.INFO_IsRootDataType()) throw EStavixError::CreateStr(u"IERR:QK20120320");
  TSClass_MeasurementDescription& description = MesStructINV(db);
  // Runs ahead of the snapshot and of the deletion's transaction. For a data type with sub data
  // types it sees to it that DATRELAT exists before relation rows are deleted.
  MEASUREMENTS_DataTypeCheckMESREGExtension(db, dataType);
  const bool hasSubs = dataType.INFO_HasSubDataTypes();
  std::vector<MDType*> tree;
  dataType.COMPLEX_GetPointer(tree);
  // The progress of the deletion (message 5178) has no display in the service.
  const MesStructSnapshot snapshot(description, dataType);
  // the data type leaves the description for the rewrite of the inventory
  // types; a failure brings it back
  auto removedHolder = TS_Stavix::CreateRoot<TSClass_MeasurementDataTypes>();
  // Tells the handler whether the move has happened. A failure in the loop over the tree comes
  // earlier, when the data type still sits in the description and must not be moved back.
  bool removed = false;
  try {
    db.SDO_InTransaction([&] {
      for (MDType* dt : tree) {
        // Rows first, tables last: on a server whose table statements commit
        // the transaction, a row that cannot be deleted then leaves the data
        // type with its tables, not a registered data type without them.
        try {
          db.DeleteTableData(db.SDO_GetPrefixTabName(u"MES_MESREG"),
                             TSDO_SQLCondition::Compare(u"DAT_TYPE", u"=", dt->Descriptor()));
          MEASUREMENTS_MESSTRS(db, TExeCmdAction::tecmd_delete, *dt);
          MEASUREMENTS_STFGRP(db, TExeCmdAction::tecmd_delete, *dt);
          MEASUREMENTS_DATTYPES(db, TExeCmdAction::tecmd_delete, *dt);
          MEASUREMENTS_DropDataTypeTables(db, *dt);
        } catch (const std::exception& e) {
          ReRaiseWithMessage(e, 2, 5177, -1, {dt->GetDisplayNameUILocalized()});
        }
      }
      if (hasSubs) MEASUREMENTS_DATRELAT(db, TExeCmdAction::tecmd_delete, dataType);
      std::vector<String> descriptors;
      dataType.INFO_COMPLEX_GetDescriptors(descriptors);
      // Moving instead of freeing keeps the object alive until the transaction is through, so a
      // failure in the rewrite below can still put the same object back.
      removedHolder->MoveCollectionItemFrom(*description.GetDataTypes(), &dataType);
      removed = true;
      description.GetInvTypes()->DataTypeDeleted(descriptors);
      MEASUREMENTS_INVTYPESTABS(db, TExeCmdAction::tecmd_update, String());
    });
  } catch (...) {
    // the transaction kept tables and rows: the description keeps the data type
    if (removed) description.GetDataTypes()->MoveCollectionItemFrom(*removedHolder, &dataType);
    // The description has to be complete again before the next call, which frees the cached value
    // tables whose data type it cannot find there.
    snapshot.Restore(description, dataType);
    MEASUREMENTS_RemoveInvalidDataTypeStructures(db);
    throw;
  }
  // From here on the caller must not use its reference: the data type goes with the holder. The
  // tree's cache entries are cleared next, as the description no longer knows the descriptors.
  removedHolder.reset();
  MEASUREMENTS_RemoveInvalidDataTypeStructures(db);
}

// ================================================================ extend and drop parameters

void MEASUREMENTS_ExtendDataType(TPJO_Database& db, const TSClass_MeasurementDataType& source,
                                 const TSClass_FieldDefs* selection) {
  TSClass_MeasurementDescription& description = MesStructINV(db);
  MDType* project = description.FindDataType(source.Descriptor());
  if (!project) return;
  auto copy = TS_Stavix::CreateRoot<MDType>();
  // The change is worked out on a copy, so a failure needs no restore: the project's data type
  // takes the new groups only after the transaction block.
  copy->AssignClass(project);
  auto added = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  MesStructCopyMissingParameters(description, source, selection, *copy, *added);
  if (added->Count() == 0) return;
  MESPARAM_CheckDatabaseFieldNames(*added);
  db.SDO_InTransaction([&] {
    // In the short model a parameter is a column of TAB01, so the table has to grow. The long
    // model keeps values as rows and needs no new column.
    if (copy->Option_SDM()) {
      const String tab01 = db.SDO_GetPrefixTabName(u"MES_" + copy->INFO_TableTab01());
      auto columns = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
      copy->FIELDDEFS_DATTYPE_GetDataTypeTableFieldDefs(*columns, TDataTypeTableType::dttt_tab01);
      std::vector<String> columnsAdded;
      try {
        for (int i = 0; i < added->Count(); ++i) {
          db.AlterTableAddField(tab01, *columns, added->GetFieldName(i));
          // Recorded once the column exists, so the one that failed is not in the list. With three
          // parameters and a failure at the third, the handler drops the second, then the first.
          columnsAdded.push_back(added->GetFieldName(i));
        }
      } catch (const std::exception& e) {
        // the transaction takes the columns added before back, unless the
        // server committed each addition: then they are dropped again
        if (db.SDO_TableStatementsCommit())
          for (auto it = columnsAdded.rbegin(); it != columnsAdded.rend(); ++it) try {
              db.AlterTableDropField(tab01, *it);
            } catch (const std::exception&) {
              // the failed addition is the error to report
            }
        const String text = GetMessageFmt(5165, {copy->GetDisplayNameUILocalized(), db.DatabaseName()}) + u"\r\n" +
                            GetMessage(5166) + u"\r\n\r\n" + GetMessage(5167);
        ReRaiseAddText(e, text, 5918);
      }
      // The cached structure still has the old columns; without it, the next check of the data
      // type builds a new one.
      db.DatabaseStructures()->DeleteTableStructure(copy->INFO_TableTab01());
    }
    MEASUREMENTS_MESSTRS(db, TExeCmdAction::tecmd_update, *copy);
    MEASUREMENTS_STFGRP(db, TExeCmdAction::tecmd_update, *copy);
  });
  // Under MEASUREMENTS_ExtendDataTypeFrom a larger transaction is still open here; should it fail
  // later, that function's snapshot takes these groups back.
  project->MeasurementParameterGroups()->AssignClass(copy->MeasurementParameterGroups());
  description.DESCRIPTION_AddSystemDataTypeParameters(db.DatabaseOTD());
}

void MEASUREMENTS_DropDataTypeFields(TPJO_Database& db, TSClass_MeasurementDataType& dataType,
                                     const TSClass_FieldDefs& fields) {
  auto copy = TS_Stavix::CreateRoot<MDType>();
  copy->AssignClass(&dataType);
  // Only the copy loses the parameters now. The original must keep them for the loop below, which
  // looks up their table and PARAM_DESC there.
  copy->MESPARAM_DATATYPE_DropFields(fields);
  db.SDO_InTransaction([&] {
    std::vector<std::pair<String, String>> valueRows;  // table, PARAM_DESC
    for (int i = 0; i < fields.Count(); ++i) {
      const TSClass_FieldDef* p = dataType.MESPARAM_DATTYPE_FindFieldDef(fields.GetFieldName(i));
      if (!p) continue;
      const String desc = p->GetParamDesc(dataType.Descriptor());
      // The long model has a table per kind of value: a numeric parameter of a data type "ABC"
      // leads to ABCVAL01, a text one to ABCTXT01. The short model's rows are all in TAB02, here
      // ABCTAB02.
      if (dataType.Option_LDM()) {
        valueRows.emplace_back(MEASUREMENTS_ParameterTableName(db, dataType, *p), desc);
      } else {
        // the attribute rows of a dropped parameter would otherwise meet a
        // later parameter that takes its id
        valueRows.emplace_back(db.SDO_GetPrefixTabName(u"MES_" + dataType.INFO_TableTab02()), desc);
      }
    }
    for (const auto& [table, desc] : valueRows)
      if (db.TableInDBExists(table)) db.DeleteTableData(table, TSDO_SQLCondition::Compare(u"PARAM_DESC", u"=", desc));
    MEASUREMENTS_MESSTRS(db, TExeCmdAction::tecmd_update, *copy);
    MEASUREMENTS_STFGRP(db, TExeCmdAction::tecmd_update, *copy);
    // The columns go last: where a table statement commits the transaction,
    // rows that cannot be changed then leave the columns they describe.
    if (dataType.Option_SDM()) {
      db.AlterTableDropFields(db.SDO_GetPrefixTabName(u"MES_" + dataType.INFO_TableTab01()), fields);
      db.DatabaseStructures()->DeleteTableStructure(dataType.INFO_TableTab01());
    }
  });
  // Taken over after the transaction block, so a failure leaves the caller's data type with all
  // its parameters.
  dataType.MeasurementParameterGroups()->AssignClass(copy->MeasurementParameterGroups());
}

// ================================================================ data types of object types

void MEASUREMENTS_AddObjectTypeMesProgDataTypes(TPJO_Database& db, const String& objectType) {
  TSClass_MeasurementDescription& description = MesStructINV(db);
  std::vector<std::pair<String, TSClass_MeasurementDataType*>> dataTypes;
  description.DATATYPE_ROOT_ObjectTypeMesProgDataTypes(objectType, dataTypes);
  if (dataTypes.empty()) return;
  std::vector<String> invTypes;
  if (db.DatabaseOTD()) db.DatabaseOTD()->GetObjectTypeInvTypes(objectType, invTypes);
  // The progress (message 2688) has no display and no cancel in the service.
  for (const auto& [descriptor, systemType] : dataTypes) {
    const TSClass_MesProgram* program = systemType ? systemType->MESPROGRAM_GetStandard() : nullptr;
    if (!program || program->FieldList()->LineCount() == 0) continue;
    const std::vector<String> fields = program->FieldList()->GetItems();
    // madtop_AskLDM lets a data type whose short model table the database refuses change to the
    // long model. A false result, given for a source outside a measurement description, ends the
    // loop.
    if (!MEASUREMENTS_ROOT_AddDataType(db, *systemType, uint8_t(TMESAddDataTypeOption::madtop_AskLDM), &fields,
                                       invTypes))
      break;
  }
}

void MEASUREMENTS_ExtendDataTypeFrom(TPJO_Database& db, const TSClass_MeasurementDataType& source,
                                     const std::vector<String>& invTypes, uint8_t copyOptions) {
  if (!source.GetParentClass(TSClass_MeasurementDescription::StaticClassInfo())) return;
  TSClass_MeasurementDescription& description = MesStructINV(db);
  // Done before the snapshot and outside the transaction below, since the relation rows written
  // there need DATRELAT.
  MEASUREMENTS_DataTypeCheckMESREGExtension(db, source);
  MDType* project = description.DATATYPE_ROOT_FindDataType(source.Descriptor());
  if (!project) {
    if (HasOption(copyOptions, TCopyObjectOption::cpop_addDataTypes))
      MEASUREMENTS_ROOT_AddDataType(db, source, 0, nullptr, invTypes);
    return;
  }
  const MesStructSnapshot snapshot(description, *project);
  try {
    db.SDO_InTransaction([&] {
      // Without a new sub data type the relations stay as they are, and
      // MEASUREMENTS_ExtendDataType has already written the rows for new parameters.
      if (MesStructExtendTree(db, description, source, *project, copyOptions)) {
        std::vector<String> tree;
        project->INFO_COMPLEX_GetDescriptors(tree);
        description.GetInvTypes()->CheckComplexDataTypes(project->Descriptor(), tree);
        // the relation rows follow the project's merged tree, not the
        // source's: sub data types only the project has keep their relations
        MEASUREMENTS_DATRELAT(db, TExeCmdAction::tecmd_update, *project);
        MEASUREMENTS_INVTYPESTABS(db, TExeCmdAction::tecmd_update, String());
      }
    });
  } catch (...) {
    // Takes back groups, sub data types and parameters added to the project's tree. The next call
    // then frees cached tables of data types that are gone again, so the order matters.
    snapshot.Restore(description, *project);
    MEASUREMENTS_RemoveInvalidDataTypeStructures(db);
    throw;
  }
  description.DESCRIPTION_AddSystemDataTypeParameters(db.DatabaseOTD());
}

void MEASUREMENTS_ExtendObjectsDataTypes(TPJO_Database& db, const std::vector<String>& objectTypes,
                                         TPJO_Database& source, uint8_t copyOptions) {
  TSClass_MeasurementDescription* sourceINV = MEASUREMENTS_DatabaseINV(source);
  // A source without a description or object types has nothing to give and is passed over without
  // an error, unlike a missing description in the destination.
  if (!sourceINV || !source.DatabaseOTD()) return;
  std::vector<String> dataTypes;
  sourceINV->DATATYPE_ROOT_ObjectTypesDataTypes(*source.DatabaseOTD(), objectTypes, dataTypes);
  if (dataTypes.empty()) return;
  std::vector<String> invTypes;
  source.DatabaseOTD()->GetObjectInvTypes(objectTypes, invTypes);
  // The progress (message 5168) has no display in the service.
  for (const String& descriptor : dataTypes)
    if (const MDType* dt = sourceINV->DATATYPE_ROOT_FindDataType(descriptor))
      MEASUREMENTS_ExtendDataTypeFrom(db, *dt, invTypes, copyOptions);
}

void MEASUREMENTS_ExtendObjectsDataTypes(TPJO_Database& db, const String& objectType, TPJO_Database& source,
                                         uint8_t copyOptions) {
  MEASUREMENTS_ExtendObjectsDataTypes(db, std::vector<String>{objectType}, source, copyOptions);
}

void MEASUREMENTS_AddDataTypes(TPJO_Database& db, TPJO_Database& source, const TSDO_SQLCondition& condition) {
  std::vector<String> objectTypes;
  source.INFO_GetValueList(String(), u"LOC_", objectTypes, true, condition, u"LOCREG.LOCTYPE");
  MEASUREMENTS_ExtendObjectsDataTypes(
      db, objectTypes, source,
      uint8_t(TCopyObjectOption::cpop_addDataTypes) | uint8_t(TCopyObjectOption::cpop_addParameters));
}

void RegisterMeasurementStructureServices() {
  ObjectManagerServices().AddMeasurementDataTypes = [](TSClass_DatabaseProject& source,
                                                       TSClass_Database& destination) {
    // A destination without an open database is left alone. Otherwise the condition on the project
    // id limits the locations, and with them the object types, to the one source project.
    if (!destination.SDODatabase) return;
    MEASUREMENTS_AddDataTypes(*destination.SDODatabase, source.NeedDatabase(),
                              TPJO_Database::GetSQLPrjID(source.ProjectID()));
  };
}

}  // namespace stavix
