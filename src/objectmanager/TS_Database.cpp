/*
 * Runs one database entry of the registry: it owns a connection object, caches the projects opened
 * through it, and keeps further entries of the same class for other logins. A project enters the
 * cache through PROJECT_Add, gets its definitions from PROJECT_Open, and is moved by RetireProject
 * to a list that keeps it alive for requests still holding the pointer. The mutex chosen by Guard
 * protects this state. INIT_CreatePhysicalLink has to run before project work, because those
 * methods dereference SDODatabase. Path steps for the schema, measurement description and project
 * list receive copies, while location objects are read or inserted through a project.
 */
#include "objectmanager/TS_Database.h"

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ObjectPath.h"
#include "core/TS_StringList.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_DatabaseProjects.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_Database, TS_Stavix)

namespace {

// A procedure name: identifiers of letters, digits and "_", joined by ".".
bool IsProcedureName(const String& name) {
  if (name.empty()) return false;
  // True while the next character must open an identifier. The final return therefore also rejects
  // a trailing dot: "dbo.Info2" passes, while ".a", "a..b", "a." and "2a" fail.
  bool atStart = true;
  for (char16_t c : name) {
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    const bool digit = c >= u'0' && c <= u'9';
    if (c == u'.') {
      if (atStart) return false;
      atStart = true;
    } else if (letter || (digit && !atStart)) {
      atStart = false;
    } else {
      return false;
    }
  }
  return !atStart;
}

}  // namespace

// ================================================================ life

void TSClass_Database::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_ObjectTypeDefinitions>(3);
  // The measurement description: its class belongs to a higher area, so the
  // child is a variant one, filled with a copy of the connection's
  // description when a path reads the item (ObjectPathLastItem).
  InitVariantStavixClass(4);
  InitStavixClass<TSClass_DatabaseProjects>(5);
  InitStavixClass<TSClass_DatabaseProjectsCache>(6);
}

void TSClass_Database::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // An item starts without a connection, and the copies made for path steps stay that way. Code
  // that may run on such a copy has to test SDODatabase first.
  SDODatabase.reset();
  DuplicateName = false;
  LoginOwner = nullptr;
  // Used by Guard when the item has no registry as its parent.
  ownGuard_ = std::make_unique<std::recursive_mutex>();
}

void TSClass_Database::FreeRuntimeFields() {
  // The projects go before the connection they use.
  if (TSClass_DatabaseProjectsCache* cache = DatabaseProjectsCache()) cache->FreeAll();
  // Retired projects hold the same borrowed connection pointer as cached ones (PROJECT_Add), so
  // they too are released before SDODatabase.
  retired_.clear();
  loginItems_.clear();
  SDODatabase.reset();
  inherited::FreeRuntimeFields();
}

TSClass_ObjectTypeDefinitions* TSClass_Database::ObjectTypeDefinitions() const {
  return GetChild<TSClass_ObjectTypeDefinitions>(3);
}
TSClass_DatabaseProjects* TSClass_Database::APIDatabaseProjects() const {
  return GetChild<TSClass_DatabaseProjects>(5);
}
TSClass_DatabaseProjectsCache* TSClass_Database::DatabaseProjectsCache() const {
  return GetChild<TSClass_DatabaseProjectsCache>(6);
}

void TSClass_Database::INIT_CreatePhysicalLink(TSDO_DataBaseType kind, const String& name) {
  // Must run before projects are added, since they keep a raw pointer to this object and replacing
  // it would leave them dangling. The name given here selects the settings. The item's own name
  // may be changed later, for example to "Plant [1]", while the connection keeps "Plant".
  SDODatabase = std::make_unique<TPJO_Database>(kind, name);
  SetDatabaseName(name);
}

TSClass_Databases* TSClass_Database::Registry() const {
  return ParentStavix ? ParentStavix->As<TSClass_Databases>() : nullptr;
}

std::recursive_mutex& TSClass_Database::Guard() const {
  // Items of one registry share its mutex. It is recursive, so registry methods that already hold
  // it can call into an item that locks again.
  if (TSClass_Databases* r = Registry()) return r->Mutex();
  return *ownGuard_;
}

TSClass_Database* TSClass_Database::ItemForLogin(const String& userName, const String& password) {
  // A login item passes the request to its owner, so all logins of a database sit in one flat list
  // and login items do not nest.
  if (LoginOwner) return LoginOwner->ItemForLogin(userName, password);
  if (userName.empty() && password.empty()) return this;
  std::lock_guard<std::recursive_mutex> lock(Guard());
  // User and password must both match. The same user with another password gets a separate item
  // and thus a separate connection.
  for (const auto& item : loginItems_)
    if (item->loginUser_ == userName && item->loginPassword_ == password) return item.get();
  // The new item has the registry as parent, which gives it the same guard, but it is not put into
  // the registry's collection. Searches by name therefore do not find it.
  auto item = CreateRuntime<TSClass_Database>(ParentStavix);
  // The connection is created under the owner's configured name so that it reads the same
  // settings. The next line then restores the listed name, which differs for a duplicate.
  item->INIT_CreatePhysicalLink(SDODatabase->StavixDBType(), SDODatabase->DatabaseName());
  item->SetDatabaseName(DatabaseName());
  item->DuplicateName = DuplicateName;
  item->LoginOwner = this;
  item->loginUser_ = userName;
  item->loginPassword_ = password;
  // The registry sets these values on the owner after creating its connection, so they have to be
  // carried over by hand.
  item->SDODatabase->SetUserRegistry(SDODatabase->UserRegistry());
  item->SDODatabase->DatabaseDefs().FSOMGroup = SDODatabase->DatabaseDefs().FSOMGroup;
  loginItems_.push_back(std::move(item));
  return loginItems_.back().get();
}

// ================================================================ projects

TSClass_DatabaseProject* TSClass_Database::PROJECT_Add(const String& projectID) {
  // Does not check whether the id is already cached; ProjectNeeded searches first for that reason.
  // The returned project belongs to the cache.
  std::lock_guard<std::recursive_mutex> lock(Guard());
  auto* project = static_cast<TSClass_DatabaseProject*>(
      DatabaseProjectsCache()->AddClassToCollection(TSClass_DatabaseProject::StaticClassInfo()));
  // Borrowed pointer: the connection must outlive the project, cached or retired.
  project->ProjectDatabase = SDODatabase.get();
  project->ProjectParams()->SetPrjDatabaseName(DatabaseName());
  if (!projectID.empty()) project->ProjectParams()->SetPrjID(projectID);
  return project;
}

TSClass_DatabaseProject* TSClass_Database::FindProject(const String& projectID) const {
  std::lock_guard<std::recursive_mutex> lock(Guard());
  return DatabaseProjectsCache()->FindProject(projectID);
}

int32_t TSClass_Database::PROJECT_UniqueObjectIDNeeded(TSClass_DatabaseProject& project) {
  std::lock_guard<std::recursive_mutex> lock(Guard());
  TPJO_Database& db = *SDODatabase;
  db.TABLES_UniquePrepareDatabase();
  String projectID;
  int32_t locationID = 0;
  // One call fills both parts of the new identity: the project id, which is written into the
  // project, and the location number, which is returned.
  db.LOCATION_GetFreeUniqueID(projectID, locationID);
  project.ProjectParams()->SetPrjID(projectID);
  return locationID;
}

void TSClass_Database::PROJECT_Open(TSClass_DatabaseProject& project) {
  // Takes no lock itself. ProjectNeeded and PROJECT_Duplicate call it with the guard held.
  TPJO_Database& db = *SDODatabase;
  // With unique location ids the project definitions are not loaded, so opening ends here.
  if (db.DatabaseDefs().FUniqueLocationID) return;
  // Progress texts (2319 "Open project", 2124) have no display in the service.
  const String id = project.ProjectID();
  const String name = project.ProjectName();
  try {
    // The default queries are set up first, so the definition is filled even when the database has
    // no system tables and the load below is skipped.
    db.PRJDEF_CreateDefaultProjectQueries(id, *project.PrjDEF);
    // Stored queries are always allowed; a database without system tables has none.
    if (!db.EmptyDatabase()) db.PRJDEF_LoadInfo(id, TSDO_SQLCondition(), false, *project.PrjDEF);
    if (db.ProjectCreateProcFIBV_WFM()) {
      try {
        PROJECT_GetFIBV_WFM_Info(*project.ProjectParams());
      } catch (const std::exception&) {
        // the workflow-management values are optional
      }
    }
  } catch (const EStavixError& e) {
    // An already opened table is reported as a project locked by another user (1996), other errors
    // as a project that could not be opened (1995). This handler must stand before the general
    // one, which would hide the distinction.
    if (e.SDError() == kOMMsgTableOpened) ReRaiseWithMessage(e, 2, kOMMsgProjectLocked, -1, {id, name});
    ReRaiseWithMessage(e, 2, kOMMsgProjectNotOpened, -1, {id, name});
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, kOMMsgProjectNotOpened, -1, {id, name});
  }
}

void TSClass_Database::PROJECT_Create(TSClass_ProjectParams& params) {
  std::lock_guard<std::recursive_mutex> lock(Guard());
  TPJO_Database& db = *SDODatabase;
  // Progress texts (2365, 1925, 1997, 2002) have no display in the service.
  try {
    if (db.EmptyDatabase()) db.TABLES_CheckSystemTables(true);
    db.PRJMAN_Prepare();
    // A generated id is written back into params. The caller learns it that way, and the insert
    // and the error message below use it too.
    if (params.PrjID().empty()) params.SetPrjID(TPJO_Database::PRJMAN_GeneratePrjID());
    db.PRJMAN_PrjIdExist(params.PrjID());
    db.PRJMAN_HandleProjectParams(TExeCmdAction::tecmd_insert, params);
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, kOMMsgProjectNotCreated, -1, {params.PrjID(), params.PrjName()});
  }
}

void TSClass_Database::PROJECT_Duplicate(TSClass_DatabaseProject& source, TSClass_Database& destination,
                                         uint32_t options) {
  // When both databases belong to one registry, the two guards are the same recursive mutex and
  // the second lock merely enters it again.
  std::lock_guard<std::recursive_mutex> lock(Guard());
  std::lock_guard<std::recursive_mutex> destinationLock(destination.Guard());
  // The copy sits in the destination's cache just for the duration of the work; both the failing
  // and the normal path close it.
  TSClass_DatabaseProject* copy = destination.PROJECT_Add();
  try {
    copy->ProjectParams()->AssignClass(source.ProjectParams());
    // AssignClass has brought over the source's database name as well, so it must be replaced
    // before the project is created in the destination.
    copy->ProjectParams()->SetPrjDatabaseName(destination.DatabaseName());
    destination.PROJECT_Create(*copy->ProjectParams());
    destination.PROJECT_Open(*copy);
    const TObjectManagerServices& services = ObjectManagerServices();
    // The measurement data types are added to the destination ahead of the project copy. The step
    // is skipped when the option is not set or no such service is registered.
    if ((options & cpop_measurements) && services.AddMeasurementDataTypes)
      services.AddMeasurementDataTypes(source, destination);
    // The low eight bits are passed on as copy options: 3 stands for documents plus measurements,
    // and 0x103 would be cut to 3 as well.
    source.PROJECT_CopyProject(*copy, TCopyObjectOptions(options & 0xFFu));
  } catch (...) {
    destination.PROJECT_Close(copy);
    throw;
  }
  destination.PROJECT_Close(copy);
}

TSDO_SQLCondition TSClass_Database::WFM_ProjectInfoStatement(const String& procedure, const String& alias) {
  // The procedure name becomes part of the statement text, unlike the alias, which goes through
  // Value. Hence this check: "dbo.Info" gives {CALL dbo.Info(...)}, while an empty name or one
  // with a blank, quote or bracket raises 60451.
  if (!IsProcedureName(procedure)) throw EStavixError::CreateResFmt(kOMMsgWFMProcedure, {procedure});
  TSDO_SQLCondition statement(u"{CALL " + procedure + u"(");
  statement.Value(alias).Text(u")}");
  return statement;
}

void TSClass_Database::PROJECT_GetFIBV_WFM_Info(TSClass_ProjectParams& params) {
  TSClass_StringList* values = params.EnhancedProjectParams();
  // Cleared before reading, so a failed connection or query leaves an empty list and not the
  // values of an earlier read.
  values->FreeAll();
  const String alias = params.PrjAlias();
  try {
    String connection, procedure;
    // Without a configuration both texts stay empty, and the empty procedure name is refused below
    // before a connection is opened.
    if (TSClass_StavixConfig* config = StavixConfig()) {
      connection = config->GetConfigSpecialFunctions()->FIBV_WFM_ADOConnection;
      procedure = config->GetConfigSpecialFunctions()->FIBV_WFM_Procedure;
    }
    const TSDO_SQLCondition statement = WFM_ProjectInfoStatement(procedure, alias);
    // A local connection used for this one query; it is gone when the block is left, also on an
    // exception.
    TSDOBASDatabase wfm(TSDO_DataBaseType::ADO_DataBase, u"STAVIX_WFMDB");
    wfm.SDO_OpenConnection(connection, String(), true);
    auto table = CreateRoot<TSClass_Table>();
    wfm.ReadBoundStatement(statement, *table, TReadTableContentOptions{});
    if (table->RecordCount() == 0) throw EStavixError::CreateResFmt(kOMMsgWFMNoRecord, {alias});
    TSClass_Record* record = table->GetRecord(0);
    const int fields = table->FieldDefs()->Count();
    // Takes the first record and starts at field 1. A record of four fields yields three lines,
    // from fields 1 to 3, and other records are ignored.
    for (int f = 1; f < fields; ++f) values->AddString(Ext_Str::TrimRight(record->GetValue(f)));
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, kOMMsgWFMNotRead, -1, {alias});
  }
}

void TSClass_Database::RetireProject(TSClass_DatabaseProject* project) {
  // The caller must hold the guard, as both PROJECT_Close overloads do.
  TSClass_DatabaseProjectsCache* cache = DatabaseProjectsCache();
  const int index = cache->IndexOf(project);
  // A project that is not in this cache is ignored, so closing it a second time has no effect.
  if (index < 0) return;
  // AtDelete unlinks the project without freeing it, and retired_ takes over the ownership.
  TS_Object* item = cache->AtDelete(index);
  retired_.push_back(StavixPtr<TS_Stavix>(static_cast<TS_Stavix*>(item)));
}

void TSClass_Database::PROJECT_Close(const String& projectID) {
  std::lock_guard<std::recursive_mutex> lock(Guard());
  if (TSClass_DatabaseProject* p = DatabaseProjectsCache()->FindProject(projectID)) RetireProject(p);
}

void TSClass_Database::PROJECT_Close(TSClass_DatabaseProject* project) {
  std::lock_guard<std::recursive_mutex> lock(Guard());
  if (project) RetireProject(project);
}

void TSClass_Database::PROJECT_CloseAll() {
  std::lock_guard<std::recursive_mutex> lock(Guard());
  TSClass_DatabaseProjectsCache* cache = DatabaseProjectsCache();
  while (cache->Count() > 0) {
    TS_Object* item = cache->AtDelete(cache->Count() - 1);
    retired_.push_back(StavixPtr<TS_Stavix>(static_cast<TS_Stavix*>(item)));
  }
}

TSClass_DatabaseProject* TSClass_Database::ProjectNeeded(TSClass_ProjectParams& params) {
  // Held from the search to the end of opening. A second request for the same id waits here and
  // then finds the cached project.
  std::lock_guard<std::recursive_mutex> lock(Guard());
  TSClass_DatabaseProjectsCache* cache = DatabaseProjectsCache();
  if (TSClass_DatabaseProject* p = cache->FindProject(params.PrjID())) return p;
  // Only a project this database holds is opened and cached: an id asked of
  // the wrong database would otherwise stay cached here and be handed out
  // for that id later.
  if (!SDODatabase->PRJMAN_HoldsProject(params.PrjID()))
    throw EStavixError::CreateResFmt(kOMMsgProjectNotFound, {params.PrjID()});
  TSClass_DatabaseProject* project = PROJECT_Add();
  try {
    project->ProjectParams()->AssignClass(&params);
    // The caller's parameters may carry a different database name. The cached project must name
    // the database it was really opened in.
    project->ProjectParams()->SetPrjDatabaseName(DatabaseName());
    PROJECT_Open(*project);
    TSClass_StringList* given = params.EnhancedProjectParams();
    TSClass_StringList* read = project->ProjectParams()->EnhancedProjectParams();
    // Returns the workflow values read by PROJECT_Open to the caller, but does not overwrite
    // values it already has.
    if (given && read && given->LineCount() == 0) given->SetItems(read->GetItems());
    // Runs inside the try block, so an exception from the callback also removes the project from
    // the cache.
    if (TSClass_StavixApplication* app = StavixApplication(); app && app->OnUIProjectOpen)
      app->OnUIProjectOpen(params.PrjID());
  } catch (...) {
    // never handed out: freed at once
    cache->FreeCollectionItem(project);
    throw;
  }
  return project;
}

// ================================================================ location objects through object paths

TS_Stavix* TSClass_Database::ReadDatabaseObject(TSClass_StavixObjectPathItem& step) {
  const String invID = step.StavixObjectIdentifier();
  int32_t locationID = 0;
  // The identifier holds the project id in characters 0 to 5 and the location number in 6 to 9:
  // "ABCDEF0042" means project "ABCDEF", location 42. The length is tested first because substr
  // needs that many characters; anything after the tenth is ignored.
  if (invID.size() < 10 || !Ext_Str::TryTextToInt(invID.substr(6, 4), locationID)) {
    step.SetStateInvalidObjectIdentifier();
    return nullptr;
  }
  TSClass_Databases* registry = Registry();
  if (!registry) throw EStavixError::CreateResFmt(2354, {DatabaseName()});
  // Called before the guard is taken, since this call may have to wait for the request's
  // connection.
  TSClass_DatabaseProject* project = registry->VirtualProjectNeeded(*SDODatabase, invID.substr(0, 6));
  try {
    std::lock_guard<std::recursive_mutex> lock(Guard());
    project->LOCREG_ReadInfo(int16_t(locationID), TPJ_LocRegLoadSet{TPJ_LocRegLoad::lrlLOC}, TUnitType::tuc_original);
  } catch (const EStavixError& e) {
    // An unknown location is an answer to the path and becomes a step state. Other errors are real
    // failures and go on to the caller.
    if (e.SDError() != kOMMsgObjectNotFound) throw;
    step.SetStateInvalidObjectIdentifier();
    return nullptr;
  }
  const auto& build = ObjectManagerServices().BuildDatabaseObject;
  if (!build) throw EStavixError::CreateResFmt(kOMMsgNotAvailable, {u"ReadDatabaseObject"});
  // The step owns the object; the returned pointer is valid as long as the step keeps it.
  step.StavixClassInstance = build(*project, locationID);
  step.SetState(cpts_Successful, String());
  return step.StavixClassInstance.get();
}

void TSClass_Database::InsertDatabaseObject(TSClass_StavixObjectPathItem* step, TSClass_DatabaseProject* destination,
                                            const String& text) {
  // Without a destination the new object needs an id of its own from PROJECT_UniqueObjectIDNeeded,
  // which is used for databases with unique location ids.
  if (!destination && !SDODatabase->DatabaseDefs().FUniqueLocationID)
    throw EStavixError::CreateStr(u"IERR_InsertDatabaseObject");
  const auto& insert = ObjectManagerServices().InsertDatabaseObject;
  if (!insert) {
    if (step) step->SetStateInvalidInsertObject(ClassName());
    return;
  }
  TSClass_Databases* registry = Registry();
  TSClass_DatabaseProject* project = nullptr;
  int32_t locationID = -1;
  if (destination) {
    // The registry supplies its cached project for these parameters, opening it if necessary.
    // Without a destination a temporary project is added instead and closed on both ways out.
    project = registry ? registry->ProjectNeeded(*destination->ProjectParams()) : destination;
  } else {
    project = PROJECT_Add();
  }
  try {
    if (!destination) locationID = PROJECT_UniqueObjectIDNeeded(*project);
    const String newINVID = insert(*project, locationID, text);
    if (step) {
      step->SetState(cpts_Successful, String());
      step->SetStavixObjectIdentifier(newINVID);
    }
  } catch (...) {
    if (!destination) PROJECT_Close(project);
    throw;
  }
  if (!destination) PROJECT_Close(project);
}

void TSClass_Database::ObjectPathReduceData() {
  // Child 6, the cache of open projects, is left untouched.
  FreeObject(3);
  FreeObject(4);
  FreeObject(5);
}

// ================================================================ path step

TS_Stavix* TSClass_Database::ObjectPathFindItem(uint16_t classId, TSClass_StavixObjectPathItem& step) {
  // A unique_lock, because the location branch has to release it: ReadDatabaseObject may wait for
  // a connection, and other requests must not be held up meanwhile.
  std::unique_lock<std::recursive_mutex> lock(Guard());
  TPJO_Database* db = SDODatabase.get();
  const bool open = db && db->IsOpen();
  if (classId == kClassIdDatabaseObject && db && db->DatabaseDefs().FUniqueLocationID) {
    lock.unlock();
    return ReadDatabaseObject(step);
  }
  // What a step finds here is a copy of its own: the item is shared by every request.
  switch (classId) {
    case kClassIdSQQuery: {
      const auto& execute = ObjectManagerServices().ExecuteSystemQuery;
      StavixPtr<TS_Stavix> query = execute ? execute(*this, step.StavixObjectIdentifier()) : nullptr;
      if (!query) {
        step.SetStateInvalidObjectIdentifier();
        return nullptr;
      }
      step.StavixClassInstance = std::move(query);
      break;
    }
    case kClassIdObjectTypeDefinitions: {
      TSClass_ObjectTypeDefinitions* schema = open ? db->DatabaseOTD() : nullptr;
      // A closed database, or one without a schema, still answers successfully with an empty
      // definition object.
      step.StavixClassInstance = schema ? schema->CreateCopy() : CreateRoot<TSClass_ObjectTypeDefinitions>();
      break;
    }
    case kClassIdMeasurementDescription: {
      const auto& inv = DatabaseProjectServices().DatabaseINV;
      TS_Stavix* description = open && inv ? inv(*db) : nullptr;
      // Unlike the schema, a description that cannot be supplied is left to the base class to
      // answer.
      if (!description) return inherited::ObjectPathFindItem(classId, step);
      step.StavixClassInstance = description->CreateCopy();
      break;
    }
    case kClassIdDatabaseProjects: {
      auto projects = CreateRoot<TSClass_DatabaseProjects>();
      projects->OwnerDatabase = this;
      if (open) {
        auto list = CreateRoot<TSClass_ProjectList>();
        db->PRJMAN_ReadProjectList(*list, false, false);
        for (int i = 0; i < list->Count(); ++i) {
          auto* params = static_cast<TSClass_ProjectParams*>(projects->AddClassCopyToCollection(*list->Project(i)));
          // The entries get the item's listed name, so a project of "Plant [1]" leads back to that
          // item and not to "Plant".
          params->SetPrjDatabaseName(DatabaseName());
        }
      }
      step.StavixClassInstance = std::move(projects);
      break;
    }
    default:
      return inherited::ObjectPathFindItem(classId, step);
  }
  step.SetState(cpts_Successful, String());
  return step.StavixClassInstance.get();
}

TS_Stavix* TSClass_Database::ObjectPathLastItem(TSClass_StavixObjectPathItem& step) {
  std::lock_guard<std::recursive_mutex> lock(Guard());
  auto copy = CreateRoot<TSClass_Database>();
  copy->SetDatabaseName(DatabaseName());
  // A copy of a copy still points to the original item, the one that has the connection. For a
  // login item that is the login item itself, so inserts run under its login.
  copy->PathSource = PathSource ? PathSource : this;
  TPJO_Database* db = SDODatabase.get();
  if (db && db->IsOpen()) {
    // SetObject receives the released copy as the new child; the connection's own schema is not
    // handed out.
    if (TSClass_ObjectTypeDefinitions* schema = db->DatabaseOTD()) copy->SetObject(3, schema->CreateCopy().release());
    const auto& inv = DatabaseProjectServices().DatabaseINV;
    if (TS_Stavix* description = inv ? inv(*db) : nullptr) copy->SetObject(4, description->CreateCopy().release());
  }
  step.StavixClassInstance = std::move(copy);
  return step.StavixClassInstance.get();
}

void TSClass_Database::ObjectPathInsertObject(uint16_t classId, TSClass_StavixObjectPathItem* step,
                                              const Variant& data) {
  // A path hands out a copy of the item (ObjectPathLastItem), which has no
  // connection: the object goes into the database of the item it stands for.
  TSClass_Database* item = PathSource ? PathSource : this;
  if (classId == kClassIdDatabaseObject && item->SDODatabase && item->SDODatabase->DatabaseDefs().FUniqueLocationID) {
    item->InsertDatabaseObject(step, nullptr, data.AsString());
    return;
  }
  inherited::ObjectPathInsertObject(classId, step, data);
}

}  // namespace stavix
