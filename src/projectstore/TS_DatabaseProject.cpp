/*
 * Ties one project to the database it is attached to and answers questions about it: names, SQL
 * conditions, rights, object paths, object types and query definitions. Methods that cannot work
 * without a database fetch it through NeedDatabase, which throws while ProjectDatabase is null,
 * and then delegate with the project id added. The rights combine flags of the project parameters
 * with flags of the database. Operations on neighbouring layers run through hooks in
 * DatabaseProjectServices, and an unset hook has a fallback at its call site. Registered types and
 * their queries collect in PrjDEF, which exists only between InitRuntimeFields and
 * FreeRuntimeFields.
 */
#include "projectstore/TS_DatabaseProject.h"

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_ObjectPath.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SQQuery.h"
#include "model/TS_TableStructures.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DatabaseProject, TS_Stavix)

TDatabaseProjectServices& DatabaseProjectServices() {
  // One hook table for the whole process, built on the first call. It is returned by reference, so
  // a hook set through it takes effect for all projects.
  static TDatabaseProjectServices services;
  return services;
}

// ================================================================ life

void TSClass_DatabaseProject::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_ProjectParams>(1);
}

void TSClass_DatabaseProject::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Stays null until a database is attached; until then NeedDatabase throws, while DatabaseName,
  // IsReadOnly and IsWebServerDB still answer.
  ProjectDatabase = nullptr;
  PrjDEF = std::make_unique<TPJO_PrjDefs>();
  LastSaveLocFailed = false;
  LastLocRegLocID = 0;
  LOCRegInfo = std::make_unique<TPJO_LOCRegInfo>();
}

// Releases the own objects before the base class part, the reverse of the setup order.
// ProjectDatabase is only a pointer to a database held elsewhere and is not freed here.
void TSClass_DatabaseProject::FreeRuntimeFields() {
  PrjDEF.reset();
  LOCRegInfo.reset();
  inherited::FreeRuntimeFields();
}

TPJO_Database& TSClass_DatabaseProject::NeedDatabase() const {
  if (!ProjectDatabase) throw EStavixError::CreateResFmt(kPrjMsgNoDatabase, {ProjectID()});
  return *ProjectDatabase;
}

// ================================================================ derived values

String TSClass_DatabaseProject::DatabaseName() const {
  // Falls back to the name stored in the parameters, so a detached project can still be described.
  return ProjectDatabase ? ProjectDatabase->DatabaseName() : ProjectParams()->PrjDatabaseName();
}

TSClass_ObjectTypeDefinitions* TSClass_DatabaseProject::DatabaseOTD() const { return NeedDatabase().DatabaseOTD(); }

TS_Stavix* TSClass_DatabaseProject::DatabaseINV() const {
  // Fetched before the hook is looked at: a missing database throws, whereas a missing hook just
  // yields null.
  TPJO_Database& db = NeedDatabase();
  const auto& hook = DatabaseProjectServices().DatabaseINV;
  return hook ? hook(db) : nullptr;
}

TSClass_TableStructures* TSClass_DatabaseProject::DatabaseStructures() const {
  return NeedDatabase().DatabaseStructures();
}

bool TSClass_DatabaseProject::HasDatTypes() const { return NeedDatabase().HasDatTypes(); }

bool TSClass_DatabaseProject::IsWebServerDB() const {
  return ProjectDatabase && ProjectDatabase->StavixDBType() == TSDO_DataBaseType::REM_DataBase;
}

// ================================================================ SQL helpers

TSDO_SQLCondition TSClass_DatabaseProject::ProjectIDClausel() const {
  // Called only for its check, since GetSQLPrjID is static and would build a condition for a
  // detached project too.
  NeedDatabase();
  return TPJO_Database::GetSQLPrjID(ProjectID());
}

TSDO_SQLCondition TSClass_DatabaseProject::SQL_GetLocIDClausel(int32_t locationID) const {
  NeedDatabase();
  return TPJO_Database::GetSQLPrjIDLOCID(ProjectID(), locationID);
}

String TSClass_DatabaseProject::SQL_GetTableName(const String& tableName) const {
  return NeedDatabase().SDO_GetOwnerPrefixTabName(tableName);
}

int TSClass_DatabaseProject::PROJECT_GetValueList(const String& pool, const String& tableAndField,
                                                  std::vector<String>& valueList, bool distinct,
                                                  const TSDO_SQLCondition& condition) const {
  return NeedDatabase().INFO_GetValueList(ProjectID(), pool, valueList, distinct, condition, tableAndField);
}

// ================================================================ rights

bool TSClass_DatabaseProject::IsReadOnly() const {
  // Either side can lock the project. Without a database the parameters alone decide, and nothing
  // is thrown.
  if (ProjectParams()->IsReadOnly()) return true;
  return ProjectDatabase && ProjectDatabase->IsReadOnly();
}

bool TSClass_DatabaseProject::MesDataReadOnly() const {
  if (ProjectParams()->IsReadOnly()) return true;
  // Stricter than IsReadOnly: a database with OnlyQuerys set but not read-only blocks measurement
  // data here, while IsReadOnly still returns false.
  return ProjectDatabase && (ProjectDatabase->IsReadOnly() || ProjectDatabase->OnlyQuerys());
}

bool TSClass_DatabaseProject::CanAddLocation() const {
  // All three conditions must hold. NeedDatabase stands first, so a detached project throws here
  // even when its parameters are read-only.
  return NeedDatabase().CanAddLoc() && !IsReadOnly() && !ProjectParams()->NoObjectInsert();
}

bool TSClass_DatabaseProject::CanDelLocation() const {
  return NeedDatabase().CanDeleteLoc() && !IsReadOnly() && !ProjectParams()->NoObjectDelete();
}

// Exporting changes nothing in the project, so neither the read-only state nor a database is
// consulted.
bool TSClass_DatabaseProject::CanExpLocation() const { return !ProjectParams()->NoObjectExport(); }

bool TSClass_DatabaseProject::CanImpLocation() const {
  return CanAddLocation() && !NeedDatabase().LocCreateDOZA();
}

bool TSClass_DatabaseProject::CanModifyQuery() const {
  const TPJO_Database& db = NeedDatabase();
  // OnlyQuerys is left out on purpose of this test: such a database still lets queries be
  // modified.
  return !db.IsReadOnly() && !ProjectParams()->IsReadOnly() && !ProjectParams()->QueryReadOnly();
}

String TSClass_DatabaseProject::PROJECT_CreateString(bool& hasName) const {
  const TSClass_ProjectParams& p = *ProjectParams();
  // An empty project name keeps its comma, so the alias stays in fifth place: database Main, id
  // P7, no name and alias N give "1,Main,P7,,N" with hasName false. With the name North and no
  // alias the result is "1,Main,P7,North".
  String s = u"1," + DatabaseName() + u"," + p.PrjID() + u"," + p.PrjName();
  if (!p.PrjAlias().empty()) s += u"," + p.PrjAlias();
  hasName = !p.PrjName().empty();
  return s;
}

// ================================================================ object paths

TS_Stavix* TSClass_DatabaseProject::ObjectPathFindItem(uint16_t classId, TSClass_StavixObjectPathItem& step) {
  if (classId == kClassIdDatabaseObject) {
    // The database is searched among the parents in the object tree, not taken from
    // ProjectDatabase. Without such a parent the base class handles the step.
    if (TS_Stavix* database = GetParentClass(kClassIdDatabase)) {
      const auto& hook = DatabaseProjectServices().ReadDatabaseObject;
      if (hook) return hook(*database, step);
      step.SetStateInvalidObjectIdentifier();
      return nullptr;
    }
  }
  return inherited::ObjectPathFindItem(classId, step);
}

void TSClass_DatabaseProject::ObjectPathInsertObject(uint16_t classId, TSClass_StavixObjectPathItem* step,
                                                     const Variant& data) {
  if (classId == kClassIdDatabaseObject) {
    if (TS_Stavix* database = GetParentClass(kClassIdDatabase)) {
      const auto& hook = DatabaseProjectServices().InsertDatabaseObject;
      if (hook) {
        // The step may be null, as the branch below shows, and is handed on unchecked, so an
        // installed hook has to cope with null.
        hook(*database, step, *this, data.AsString());
      } else if (step) {
        step->SetStateInvalidInsertObject(ClassName());
      }
      // Leaves even when no hook took the object, so the base class never sees a request that a
      // database parent was found for.
      return;
    }
  }
  inherited::ObjectPathInsertObject(classId, step, data);
}

// ================================================================ object types

namespace {

// The structures of a newly registered object type come with the table
// checks of the definitions they were taken from: this database checks its
// own tables.
void ForgetTableChecks(TSClass_ObjectTypeDefinitions& otd, const String& objectType) {
  const TSClass_ObjectType* type = otd.FindObjectType(objectType, false);
  if (!type) return;
  for (const String& name : type->GetTableNames()) {
    TSClass_TableStructure* s = otd.TableStructureByDescriptor(name);
    if (!s) continue;
    // Flags and cached field definitions are reset together, and HistoryLastID returns to 0 with
    // them, so no state from another database's tables survives.
    s->StructurePhysicalChecked = false;
    s->DefaultTableChecked = false;
    s->HistoryTableChecked = false;
    s->HistoryTableFieldDefs.reset();
    s->HistoryLastID = 0;
    s->ClassTableChecked = false;
    s->ClassTableFieldDefs.reset();
  }
}

}  // namespace

void TSClass_DatabaseProject::PROJECT_RegisterLocType(const String& objectType, TSClass_ObjectTypeDefinitions* source,
                                                      const std::vector<String>& tablesToSkip,
                                                      const std::vector<String>& tablesToLoad,
                                                      TObjectTypeRegisterOptions options) {
  TPJO_Database& db = NeedDatabase();
  // Both lists have the same type and are passed in the opposite order to this method's
  // parameters, so the compiler would not notice a mix-up. A false result ends the method before
  // checks are reset or queries created.
  if (!db.LOCTYPE_Register(objectType, source, options, tablesToLoad, tablesToSkip)) return;
  ForgetTableChecks(*db.DatabaseOTD(), objectType);
  db.PRJDEF_CreateObjectTypeQuery(*PrjDEF, objectType);
  db.PRJDEF_CreateInvTypeQueriesForObjectType(*PrjDEF, objectType);
}

void TSClass_DatabaseProject::PROJECT_PrepareCopyObjects(const String& objectType,
                                                         TSClass_ObjectTypeDefinitions* source) {
  TPJO_Database& db = NeedDatabase();
  // The type must be known to this database before its tables can be checked. Empty lists and
  // options 0 register it without special selections.
  if (!db.DatabaseOTD()->HasObjectType(objectType, false)) PROJECT_RegisterLocType(objectType, source, {}, {}, 0);
  db.TABLES_CheckObjectTypeLOCTables(objectType);
  OBJECT_PrepareInvTypes(objectType);
}

void TSClass_DatabaseProject::OBJECT_PrepareInvTypes(const String& objectType) {
  TPJO_Database& db = NeedDatabase();
  const auto& system = PJO_ObjectTypeServices().SystemObjectTypeDefinitions;
  const TSClass_ObjectTypeDefinitions* global = system ? system() : nullptr;
  if (!global) return;
  std::vector<String> invTypes;
  global->GetObjectTypeInvTypes(objectType, invTypes);
  if (invTypes.empty()) return;
  const TDatabaseProjectServices& services = DatabaseProjectServices();
  // The tables are updated only if the hook reports true; a missing hook or a false result leaves
  // them alone.
  if (!services.AddPossibleInvTypes || !services.AddPossibleInvTypes(db, invTypes)) return;
  if (services.UpdateInvTypeTables) services.UpdateInvTypeTables(db);
}

// ================================================================ query relations

TPJO_PrjDefObj* TSClass_DatabaseProject::QUERREL_AddProjectQuery(TSQ_QueryExecuteType executeType,
                                                                 TSQ_QueryResultType resultType, const String& name) {
  return NeedDatabase().PRJDEF_AddQuery(executeType, resultType, *PrjDEF, ProjectID(), name);
}

void TSClass_DatabaseProject::QUERREL_ReadPrjDefData(TPJO_PrjDefObj& definition, const String& streamIdentification) {
  NeedDatabase().PRJDEF_LoadData(ProjectID(), definition, streamIdentification);
}

void TSClass_DatabaseProject::QUERREL_CopyAllDefs(TSClass_DatabaseProject& destination) {
  TPJO_Database& db = NeedDatabase();
  // Both databases are resolved before anything is read, so a detached destination throws before
  // copying begins.
  TPJO_Database& destinationDB = destination.NeedDatabase();
  // A local list receives the definitions, which leaves those already held in PrjDEF untouched.
  TPJO_PrjDefs all;
  db.PRJDEF_LoadInfo(ProjectID(), TSDO_SQLCondition(), true, all);
  if (all.Count() == 0) return;
  db.PRJDEF_CopyDEFs(all, destinationDB, destination.ProjectID(), ProjectID(), destination.ProjectParams());
}

bool TSClass_DatabaseProject::QUERREL_CheckAllObjectsReplace() {
  TPJO_Database& db = NeedDatabase();
  TPJO_PrjDefObj* definition = PrjDEF->QUERREL_HasObjectTypeQuery(u"");
  if (!definition) return false;
  auto* query = dynamic_cast<TSClass_SQQueryHeader*>(definition->Obj_TSData.get());
  // The cast gives null for absent data or another class. The type test makes the replacement
  // happen once: after a successful call, the next one returns false here.
  if (!query || query->GetQueryType() == TSQ_QueryType::sqsqt_AllObjectsReplace) return false;
  const auto& hook = DatabaseProjectServices().FindReplaceDefaultQuery;
  const StavixPtr<TSClass_SQQueryHeader> system =
      hook ? hook(db, TSQ_QueryResultType::sqqrt_loc, GetMessage(2316)) : nullptr;
  if (!system) return false;
  query->AssignClass(system.get());
  // Set after AssignClass, so the copied content cannot leave another type in place; the test
  // above relies on this mark.
  query->SetQueryType(TSQ_QueryType::sqsqt_AllObjectsReplace);
  // the replaced content runs afresh on the next access
  query->Executed = false;
  // The definition takes the name of the query it now holds. The true result tells the caller that
  // its content has changed.
  definition->Obj_Name = system->QueryName();
  return true;
}

}  // namespace stavix
