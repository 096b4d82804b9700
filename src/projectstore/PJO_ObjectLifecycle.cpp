// Creation, import and deletion of location objects, and the inventory ids
// of a location for locking its records.
//
// A new or imported object is written in one transaction: its location id
// is taken inside it (SQLite begins such a transaction as a writer), so two
// writers never read the same highest id; when another connection's writer
// still got the id first (its register row now holds it), the object is made
// again under the next id.
#include <chrono>
#include <ctime>
#include <random>
#include <thread>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/EXT_REG.h"
#include "core/RequestScope.h"
#include "core/SDAction.h"
#include "core/StavixMessages.h"
#include "model/ModelServices.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"

namespace stavix {

namespace {

// Today as YYYYMMDD.
String TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return Ext_Str::IntToStrZeroPad(t.tm_year + 1900, 4) + Ext_Str::IntToStrZeroPad(t.tm_mon + 1, 2) +
         Ext_Str::IntToStrZeroPad(t.tm_mday, 2);
}

// A location id a caller gives must be one an object can have (the defaults
// keep 9999, and a higher id would block every later new object).
void CheckCallerLocationID(int32_t locationID) {
  if (locationID < 1 || locationID > kPJOMaxLocationID) throw EStavixError::CreateResFmt(60602, {locationID});
}

StavixPtr<TS_Stavix> NewLocationObject() {
  const auto& make = DatabaseProjectServices().CreateLocationObject;
  if (!make) throw EStavixError::CreateResFmt(kPrjMsgNotAvailable, {String(u"Location object")});
  return make();
}

}  // namespace

// ================================================================ location ids

int32_t TSClass_DatabaseProject::OBJECT_GetFirstFreeID() {
  TPJO_Database& db = NeedDatabase();
  return db.GetFreeID(db.SDO_GetPrefixTabName(u"LOC_LOCREG"), u"LOCID", ProjectIDClausel(), LastLocRegLocID);
}

int32_t TSClass_DatabaseProject::OBJECT_NewLocationID() {
  const int16_t id = int16_t(OBJECT_GetFirstFreeID());
  if (id <= 0 || id > kPJOMaxLocationID) throw EStavixError::CreateRes(2012);
  return id;
}

bool TSClass_DatabaseProject::LOCREG_HasLocation(int32_t locationID) {
  try {
    TPJO_Database& db = NeedDatabase();
    return db.GetRecordCount(db.SDO_GetPrefixTabName(u"LOC_LOCREG"), u"LOCID", SQL_GetLocIDClausel(locationID),
                             TSDO_Distinct::tsdod_All) > 0;
  } catch (const std::exception&) {
    return false;
  }
}

// ================================================================ new objects

int32_t TSClass_DatabaseProject::OBJECT_AddNew(const String& objectType) {
  const TSClass_ProjectParams* params = ProjectParams();
  const bool imperial = params && params->CreateObjectImperialUnit();
  return OBJECT_AddNew(objectType, imperial ? TUnitType::tuc_imperial : TUnitType::tuc_metric, true, -1);
}

int32_t TSClass_DatabaseProject::OBJECT_AddNew(const String& objectType, TUnitType unitType, bool save,
                                               int32_t locationID, const String& linkInvType,
                                               const String& linkInvID, int32_t linkType, bool withLink) {
  if (!CanAddLocation()) throw EStavixError::CreateRes(2011);
  // "New object" in five steps: register the object type (1914), create the
  // object (2022), update the registration (2021), save (2016)
  TSAction& progress = SDAction();
  progress.Start(uint16_t(2318), 5, {});
  struct StopProgress {
    TSAction& a;
    ~StopProgress() { a.Stop(); }
  } stopProgress{progress};
  try {
    TPJO_Database& db = NeedDatabase();
    if (locationID != -1) CheckCallerLocationID(locationID);
    PROJECT_RegisterLocType(objectType, nullptr, {}, {},
                            uint8_t(TObjectTypeRegisterOption::otrop_WithoutLoadingDictionaries));
    progress.IncProgressPosition();
    db.TABLES_CheckObjectTypeLOCTables(objectType);
    // a project's first object of these types takes its first defaults from
    // the project parameters
    if (locationID == 1 || (locationID == -1 && OBJECT_GetFirstFreeID() == 1)) {
      if (SameText(objectType, u"G1BORLOG") && db.ZERUVOProjectManager()) LOCDEF_PrepareFirstG1BORLOGDefaults();
      if (SameText(objectType, u"IBBORSND") && db.ProjectCreateProcFIBV_WFM()) LOCDEF_PrepareFIBV_WFMDefaults();
    }
    LOCDEF_GetDefaults(objectType);

    for (int attempt = 1;; ++attempt) {
      StavixPtr<TS_Stavix> made = NewLocationObject();
      TPJO_LocationObject* object = AsLocationObject(made.get());
      if (!object) throw EStavixError::CreateResFmt(kPrjMsgNotAvailable, {String(u"Location object")});
      int32_t id = locationID;
      try {
        db.SDO_InTransaction([&] {
          if (id == -1) id = OBJECT_NewLocationID();
          object->RUNTIME_InitialisationNewInProject(DatabaseName(), ProjectID(), id, *DatabaseOTD(), objectType);
          String longName = GetMessage(2318);
          TSClass_TableStructure* general = object->LocationDefinitions()->TableStructureByType(1, false);
          TSClass_Table* head = general ? object->TABLES_TableNeeded(general->Description()->Tab_Desc()) : nullptr;
          if (head) {
            if (TSClass_FieldDef* f = general->FieldDefs()->FindFieldDef(u"LONGNAME"); f && !f->Field_Def().empty())
              longName = f->Field_Def();
            TSClass_Record* r = head->RecordCount() > 0 ? head->GetRecord(0) : head->AppendObjectRecord(true);
            if (r->RecordID <= 0) r->RecordID = 1;
            r->SetValueByFieldName(u"LONGNAME", longName);
          }
          object->RUNTIME_SpecialInitsAfterCreate(false);
          // the new object linked to the item it was made for
          if (withLink) object->TABLES_InsertLink(linkType, linkInvID, linkInvType);
          object->UNITS_SetPrimary(unitType);
          // the project's objects are shown in the units each one stores
          // (written only when it says otherwise, so the settings file is
          // not rewritten for every new object)
          if (ReadRegInteger(u"Projects", ProjectID(), u"ObjectUnitsType", 0) != 0)
            WriteRegInteger(u"Projects", ProjectID(), u"ObjectUnitsType", 0);
          object->TABLES_SetAllUpdStatus();
          object->TABLES_CalculateUpdated();
          progress.IncProgressPosition();
          LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, object->LocationStavix());
          progress.IncProgressPosition();
          if (save) OBJECT_Save(*object, 0);
          OBJECT_InsertEGISClassDataRows(*object, u"LOC_");
        });
      } catch (const std::exception&) {
        // another writer took the id first: the next one, after a short
        // wait that grows and differs between writers, so that writers
        // racing for the same ids spread out instead of clashing again
        if (locationID == -1 && id > 0 && attempt < kPJONewIDAttempts && LOCREG_HasLocation(id)) {
          thread_local std::minstd_rand jitter{std::random_device{}()};
          TRequestScope::ThrowIfCancelled();
          std::this_thread::sleep_for(std::chrono::milliseconds(1 + jitter() % (2 * attempt)));
          continue;
        }
        throw;
      }
      RaiseLastLocID(id);
      // the new object's main layer table (table type 2) becomes the last one
      // used by the input masks; a type without one leaves that as it is
      if (auto& keep = ModelServices().SetInputMaskLastUsedLayerTable) {
        const String layer = object->LocationDefinitions()->TableStructureDescByType(2, true, {}, -1);
        if (!layer.empty()) keep(layer);
      }
      return id;
    }
  } catch (const std::exception& e) {
    ReRaiseAddMessage(e, 2013);
  }
}

int32_t TSClass_DatabaseProject::OBJECT_CreateWithInv(const String& objectType, TUnitType unitType,
                                                      int32_t locationID, const String& linkInvType,
                                                      const String& linkInvID, int32_t linkType, bool withLink) {
  const int32_t id = OBJECT_AddNew(objectType, unitType, true, locationID, linkInvType, linkInvID, linkType, withLink);
  // remembered by the process-wide definitions for the next new object
  if (const auto& global = PJO_ObjectTypeServices().SystemObjectTypeDefinitions)
    if (TSClass_ObjectTypeDefinitions* definitions = global()) definitions->SetLastCreatedObjectType(objectType);
  OBJECT_PrepareInvTypes(objectType);
  return id;
}

// ================================================================ import

void TSClass_DatabaseProject::OBJECT_Import(int32_t locationID, TPJO_LocationObject& object,
                                            const String& displayName, TPJO_ImportLOCOptions options,
                                            int32_t regOptions) {
  if (!CanAddLocation()) throw EStavixError::CreateRes(2011);
  TPJO_Database& db = NeedDatabase();
  int32_t id = locationID;
  bool registered = false;
  try {
    if (id != -1) CheckCallerLocationID(id);
    db.SDO_InTransaction([&] {
      if (id == -1) id = OBJECT_NewLocationID();
      object.SetLocationDatabaseName(DatabaseName());
      object.INVID_SetLocation(ProjectID(), id);
      if (HasOption(options, TPJO_ImportLOCOption::ilo_RemoveLink)) {
        TSClass_Tables& tables = *object.LocationTables();
        for (int i = tables.Count() - 1; i >= 0; --i)
          if (tables.Table(i)->Tab_Type() == 12) tables.DeleteTableByDescriptor(tables.Table(i)->Descriptor());
      }
      object.INVID_ChangeLinks(ProjectID(), int16_t(id));
      object.SetLocationCreateDate(TodayText());
      object.RUNTIME_SpecialInitsAfterCreate(true);
      object.SetLocationRegOptions(regOptions);
      object.TABLES_SpecialCalcBeforeSave(options);
      object.TABLES_SetAllUpdStatus();
      object.TABLES_CalculateUpdated();
      LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, object.LocationStavix());
      registered = true;
      OBJECT_Save(object, uint8_t(TPJO_SaveLOCOption::slo_History));
    });
    RaiseLastLocID(id);
  } catch (const std::exception& e) {
    std::vector<String> lines;
    GetErrorList(e, lines);
    lines.push_back(GetMessageFmt(2035, {displayName}));
    // The transaction took back what the import wrote; rows of this import
    // that a rollback could not take back are deleted. A register row of the
    // id that this import did not write belongs to another object.
    if (registered && LOCREG_HasLocation(id)) {
      try {
        OBJECT_DeleteObject(id, uint8_t(TPJ_DeleteObjectOption::doopt_WithoutMeasurements));
      } catch (const std::exception& cleanUp) {
        std::vector<String> first;
        GetErrorList(cleanUp, first);
        lines.insert(lines.begin(), first.begin(), first.end());
      }
    }
    EStavixError error = EStavixError::CreateResFmt(2035, {displayName});
    error.SetErrors(lines);
    throw error;
  }
}

// ================================================================ deletion

void TSClass_DatabaseProject::OBJECT_DeleteObject(int32_t locationID, TPJ_DeleteObjectOptions options) {
  // "Delete object" in one step: "Remove object" (2028)
  TSAction& progress = SDAction();
  progress.Start(uint16_t(2331), 1, {});
  struct StopProgress {
    TSAction& a;
    ~StopProgress() { a.Stop(); }
  } stopProgress{progress};
  try {
    TPJO_Database& db = NeedDatabase();
    LOCREG_ReadInfo(int16_t(locationID), {TPJ_LocRegLoad::lrlLOC}, TUnitType::tuc_original);
    const String objectType = LOCRegInfo->LocType();
    // an execution of the calculation module takes its stored results along
    if (SameText(objectType, u"G1GRANLY") || SameText(objectType, u"G1GRPANL"))
      if (const auto& deleteResults = ObjectCopyServices().DeleteAnalysisResults)
        deleteResults(*this, locationID, objectType);
    db.SDO_InTransaction([&] {
      // the groups of the project and of the database forget the object
      // (through the query area's group hook); a failed delete keeps them
      if (HasOption(options, TPJ_DeleteObjectOption::doopt_CheckRemoveObjectFromGroups))
        db.PRJDEF_DeleteObjectsInGroups(ProjectID(), locationID);
      if (!HasOption(options, TPJ_DeleteObjectOption::doopt_WithoutMeasurements))
        if (const auto& deleteMeasurements = ObjectCopyServices().DeleteMeasurements)
          deleteMeasurements(db, objectType, ProjectID(), locationID);
      db.DOCUMENTS_DeleteADCObjects(ProjectID(), locationID);
      OBJECT_DeleteDataBaseRecords(locationID, objectType);
      OBJECT_DeleteRegisterRecords(locationID);
    });
    LastSaveLocFailed = false;
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 2029, -1, {locationID});
  }
}

void TSClass_DatabaseProject::OBJECT_DeleteDataBaseRecords(int32_t locationID, const String& objectType) {
  TPJO_Database& db = NeedDatabase();
  TSClass_ObjectTypeDefinitions* otd = DatabaseOTD();
  TSClass_ObjectType* type = otd ? otd->FindObjectType(objectType, false) : nullptr;
  if (!type) return;
  db.TABLES_CheckObjectTypeLOCTables(objectType);
  const TSDO_SQLCondition condition = SQL_GetLocIDClausel(locationID);
  TSDO_DF_ExecuteCommandSet set;
  auto addDelete = [&](const String& tableName) {
    const String name = OBJECT_TableName(tableName);
    SDO_CheckTableName(name);
    TSDO_DF_ExecuteCommand* cmd = set.Add(u"DELETE FROM " + name + u" WHERE " + condition.Render());
    condition.AssignParams(*cmd->AppendRecord());
  };
  for (const String& name : type->GetTableNames()) {
    addDelete(u"LOC_" + name);
    TSClass_TableStructure* s = otd->TableStructureByDescriptor(name);
    if (s && s->HistoryTableFieldDefs) addDelete(u"HIS_" + name);
  }
  if (!set.CommandSet.empty()) db.SDO_ExecuteCommandSet(set);
}

void TSClass_DatabaseProject::OBJECT_DeleteRegisterRecords(int32_t locationID) {
  TPJO_Database& db = NeedDatabase();
  const TSDO_SQLCondition condition = SQL_GetLocIDClausel(locationID);
  try {
    TSDO_DF_ExecuteCommandSet set;
    for (const char16_t* table : {u"LOC_FILREG", u"LOC_PRBREG", u"LOC_LOCREG"})
      db.DeleteTableData4ECS(db.SDO_GetPrefixTabName(table), condition, set);
    db.SDO_ExecuteCommandSet(set);
  } catch (...) {
    LOCRegInfo->Clear();
    throw;
  }
  LOCRegInfo->Clear();
}

// ================================================================ inventory ids for locks

String TSClass_DatabaseProject::OBJECT_INVPatternForLock(int32_t locationID, const String& invType) const {
  const TPJO_Database& db = NeedDatabase();
  return ProjectID() + Ext_Str::IntToStrZeroPad(locationID, 4) +
         (invType.empty() ? db.SDO_SingleJoker(6) : invType + db.SDO_SingleJoker(3));
}

int TSClass_DatabaseProject::OBJECT_GetINVListForLock(int32_t locationID, const String& tableName,
                                                      const String& invType, std::vector<String>& list) {
  TPJO_Database& db = NeedDatabase();
  const TSDO_SQLCondition condition =
      TSDO_SQLCondition::Compare(u"INVID", u"LIKE", OBJECT_INVPatternForLock(locationID, invType));
  return db.ReadFieldValues(db.SDO_GetPrefixTabName(tableName), u"INVID", condition, true, &list);
}

}  // namespace stavix
