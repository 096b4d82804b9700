/*
 * Maintains the sorted list of configured databases and finds, opens and refreshes their entries
 * and projects for concurrent requests. A lookup by name leads to an entry, ItemForLogin picks the
 * connection for the given login, and the project then comes from a cache or is opened there. One
 * recursive mutex guards the list and the project caches of its entries; methods that wait for a
 * request's connection try to do so before taking it. Entries dropped from the list go to retired_
 * and are freed with the registry, because requests may still hold raw pointers to them.
 */
#include "objectmanager/TS_Databases.h"

#include <algorithm>

#include "core/ExtIniFile.h"
#include "core/RequestScope.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "core/TS_ObjectPath.h"
#include "core/TSE_ViewHandlers.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_DatabaseProjects.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_Databases, TS_Stavix)

namespace {

bool ContainsName(const std::vector<String>& list, const String& name) {
  return std::any_of(list.begin(), list.end(), [&](const String& s) { return SameText(s, name); });
}

// A sorted list that ignores duplicates (letter case ignored).
void AddSortedUnique(std::vector<String>& list, const String& line) {
  // Whole lines are compared. For the rename list "Plant=Works" and "plant=works" are one entry,
  // while "Plant=Lab" would be another.
  if (ContainsName(list, line)) return;
  list.insert(std::upper_bound(list.begin(), list.end(), line,
                               [](const String& a, const String& b) { return CompareText(a, b) < 0; }),
              line);
}

String MainConfigFileName() {
  TSClass_StavixConfig* config = StavixConfig();
  // An empty result means there is no configuration; RefreshConfigDataBases then reads no file.
  return config ? config->GetStavixIniFileName() : String();
}

}  // namespace

// ================================================================ life

void TSClass_Databases::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Database>();
}

void TSClass_Databases::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  mutex_ = std::make_unique<std::recursive_mutex>();
  CancelChooseRenameDatabases.clear();
  ChoosedRenameDatabases.clear();
}

void TSClass_Databases::FreeRuntimeFields() {
  // Connections and projects go before the lock that guarded them.
  FreeAll();
  refreshPool_.clear();
  retired_.clear();
  inherited::FreeRuntimeFields();
}

void TSClass_Databases::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_Database::StaticClassInfo();
}

TSClass_Database* TSClass_Databases::Item(int i) const {
  TS_Object* o = At(i);
  // Yields nullptr for an entry that is not a database, which is why the loops test the result.
  return o && o->IsObject() ? static_cast<TS_Stavix*>(o)->As<TSClass_Database>() : nullptr;
}

void TSClass_Databases::Retire(StavixPtr<TS_Stavix> object) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  // Takes ownership and holds the object until FreeRuntimeFields, so pointers already handed out
  // stay valid.
  retired_.push_back(std::move(object));
}

// ================================================================ finding and filling

TSClass_Database* TSClass_Databases::FindDataBaseItem(const String& name) const {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  // Compares the listed names without regard to letter case. A duplicate is therefore found as
  // "Plant [1]", and login items are not found here at all.
  for (int i = 0; i < Count(); ++i)
    if (TSClass_Database* item = Item(i); item && SameText(item->DatabaseName(), name)) return item;
  return nullptr;
}

TPJO_Database* TSClass_Databases::FindDataBase(const String& name) const {
  TSClass_Database* item = FindDataBaseItem(name);
  return item ? item->SDODatabase.get() : nullptr;
}

void TSClass_Databases::InitConfigDataBases() {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  // Fills the list once; later calls return here. While no valid database is configured the list
  // stays empty and each call tries again.
  if (Count() > 0) return;
  // The main configuration's lists are read at start and not changed afterwards.
  std::vector<String> names;
  if (TSClass_StavixConfig* config = StavixConfig()) {
    names = config->SystemDataBases;
    // Must be set before FillFrom, since AddDatabaseItem derives the visibility of each item from
    // it.
    hiddenNames_ = config->DBHiddenList;
  }
  FillFrom(names);
}

void TSClass_Databases::RefreshConfigDataBases() {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  // Read again from the file into the registry's own lists: the shared
  // configuration object stays as it was read at start.
  std::vector<String> names;
  const String file = MainConfigFileName();
  if (!file.empty()) {
    TMemIniFile ini(file);
    ini.ReadSectionValues(u"SystemDataBases", names);
    Ext_Str::ReduceToValues(names);
    std::vector<String> hidden;
    ini.ReadSectionValues(u"DBHiddenList", hidden);
    Ext_Str::ReduceToValues(hidden);
    hiddenNames_ = std::move(hidden);
  }
  // Empties the list from the end and inserts at the front of the pool, which preserves the order:
  // A, B, C is taken as C, B, A and stands in the pool as A, B, C.
  while (Count() > 0) {
    TS_Object* o = AtDelete(Count() - 1);
    refreshPool_.insert(refreshPool_.begin(), StavixPtr<TSClass_Database>(static_cast<TSClass_Database*>(o)));
  }
  try {
    FillFrom(names);
  } catch (...) {
    // Items already put back into the list stay there. The ones not yet reused are retired, so no
    // pointer held by a request is lost when the refresh fails.
    for (auto& left : refreshPool_) retired_.push_back(StavixPtr<TS_Stavix>(left.release()));
    refreshPool_.clear();
    throw;
  }
  // What is left is no longer configured under its kind and name. This includes databases added
  // through AddDatabase that the file does not list.
  for (auto& left : refreshPool_) retired_.push_back(StavixPtr<TS_Stavix>(left.release()));
  refreshPool_.clear();
}

void TSClass_Databases::FillFrom(const std::vector<String>& names) {
  const String iniFile = MainConfigFileName();
  // Each name is tried once per kind. If "Plant" has both an ADO and an FDC connection string, it
  // yields two items: the ADO one as "Plant" and the FDC one as "Plant [1]".
  for (TSDO_DataBaseType kind : {TSDO_DataBaseType::ADO_DataBase, TSDO_DataBaseType::FDC_DataBase}) {
    for (const String& name : names) {
      if (name.empty()) continue;
      String group;
      bool valid = false;
      {
        // A temporary object that just reads the settings and is not opened. It is gone before the
        // real item is created or reused.
        TPJO_Database settings(kind, name);
        settings.SDO_GetIniParams(name, iniFile, false);
        const TSDODatabaseDefs& d = settings.DatabaseDefs();
        // A name counts for a kind if the settings hold a connection string of that kind;
        // otherwise it is passed over without an error.
        valid = kind == TSDO_DataBaseType::ADO_DataBase ? !d.FADOConStr.empty() : !d.FFDCConStr.empty();
        group = d.FSOMGroup;
      }
      if (!valid) continue;
      // A database still configured keeps its item (connection and open projects).
      StavixPtr<TSClass_Database> reuse;
      for (auto it = refreshPool_.begin(); it != refreshPool_.end(); ++it) {
        TPJO_Database* db = (*it)->SDODatabase.get();
        // Compares the connection's configured name, not the listed one. The item shown as "Plant
        // [1]" is thus recognised again under "Plant", and the kind tells it from its namesake.
        if (db && db->StavixDBType() == kind && SameText(db->DatabaseName(), name)) {
          reuse = std::move(*it);
          // The iterator is invalid after erase, so the loop must end right here.
          refreshPool_.erase(it);
          break;
        }
      }
      AddDatabaseItem(kind, name, false, group, std::move(reuse));
    }
  }
}

int TSClass_Databases::AddDatabase(TSDO_DataBaseType kind, const String& name, bool userRegistry,
                                   const String& group) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  // Returns the position at the time of insertion; adding or deleting databases later can shift
  // it.
  return AddDatabaseItem(kind, name, userRegistry, group, nullptr);
}

int TSClass_Databases::AddDatabaseItem(TSDO_DataBaseType kind, const String& name, bool userRegistry,
                                       const String& group, StavixPtr<TSClass_Database> reuse) {
  // Position before the first item whose name is not smaller, or the end of the list if there is
  // none.
  int index = Count();
  for (int i = 0; i < Count(); ++i)
    if (CompareText(Item(i)->DatabaseName(), name) >= 0) {
      index = i;
      break;
    }
  // Must be determined before the insertion, otherwise the item would find itself and count as a
  // duplicate.
  const bool duplicate = FindDataBaseItem(name) != nullptr;
  StavixPtr<TSClass_Database> item =
      reuse ? std::move(reuse) : StavixPtr<TSClass_Database>(static_cast<TSClass_Database*>(
                                      CreateWithParent(TSClass_Database::StaticClassInfo(), this).release()));
  // The connection reads the settings of the configured name; a duplicate
  // is listed under the name with " [1]".
  if (!item->SDODatabase) item->INIT_CreatePhysicalLink(kind, name);
  // Also needed for a reused item: its namesake may have gone or come with the refresh, so name
  // and duplicate mark are set afresh.
  item->SetDatabaseName(duplicate ? name + u" [1]" : name);
  item->DuplicateName = duplicate;
  item->SDODatabase->DatabaseDefs().FSOMGroup = group;
  item->SDODatabase->SetUserRegistry(userRegistry);
  // Databases registered by the user are visible even if hidden in the configuration. The check
  // uses the configured name, so it covers a duplicate with " [1]" as well.
  item->SDODatabase->SOMVisible = userRegistry || !ContainsName(hiddenNames_, name);
  item->ParentStavix = this;
  // The collection takes over the ownership of the released item.
  AtInsert(index, item.release());
  SetSortIDsByOrder();
  return index;
}

// ================================================================ opening

TSClass_Database* TSClass_Databases::OpenDBItem(const String& name, const String& userName, bool skipLogin,
                                                const String& password) {
  // Held while opening, so two requests for the same closed connection do not both open it.
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  TSClass_Database* item = FindDataBaseItem(name);
  if (!item || !item->SDODatabase) throw EStavixError::CreateResFmt(kOMMsgDatabaseNotFound, {name});
  // From here on the login's own item is used. With an empty login it is the registry's item
  // itself.
  TSClass_Database* target = item->ItemForLogin(userName, password);
  TPJO_Database& db = *target->SDODatabase;
  if (!db.IsOpen()) {
    // The login has to be set before opening. An open connection needs no change, since
    // ItemForLogin has chosen it by just this user and password.
    db.SetUserName(userName);
    db.SetPassword(password);
    db.StavixOpen(skipLogin, String());
  }
  return target;
}

TPJO_Database* TSClass_Databases::OpenDB(const String& name, const String& userName, bool skipLogin,
                                         const String& password) {
  return OpenDBItem(name, userName, skipLogin, password)->SDODatabase.get();
}

TPJO_Database* TSClass_Databases::WebServiceDataBaseNeeded(const String& name, const String& userName,
                                                           bool refreshOnFailure, const String& password) {
  TPJO_Database* db = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    InitConfigDataBases();
    try {
      db = OpenDB(name, userName, true, password);
    } catch (const std::exception&) {
      // With refreshOnFailure the first error is dropped and db stays nullptr, which leads to the
      // refresh and a second attempt. An error of that second attempt reaches the caller.
      if (!refreshOnFailure) throw;
    }
    if (!db) {
      RefreshConfigDataBases();
      db = OpenDB(name, userName, true, password);
    }
  }
  // The request's connection is taken while no lock is held.
  db->TakeConnectionForRequest();
  return db;
}

TSClass_Database* TSClass_Databases::DataBaseItemNeed(const String& name) {
  TSClass_Database* item = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    item = FindDataBaseItem(name);
    if (!item || !item->SDODatabase) throw EStavixError::CreateResFmt(kOMMsgDatabaseNeedNotFound, {name});
    // Opens the registry's own item under the configured login; login items are not considered
    // here.
    if (!item->SDODatabase->IsOpen()) item->SDODatabase->StavixOpen(false, String());
  }
  // Outside the lock, because the request may have to wait for a connection. The item remains
  // valid even if it is deleted from the list meanwhile, since it is retired and not freed.
  item->SDODatabase->TakeConnectionForRequest();
  return item;
}

TPJO_Database* TSClass_Databases::DataBaseNeed(const String& name) {
  return DataBaseItemNeed(name)->SDODatabase.get();
}

void TSClass_Databases::DeleteDataBase(const String& name) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  TSClass_Database* item = FindDataBaseItem(name);
  if (!item) return;
  // The item is unlinked and then retired below with its connection and projects, as other
  // requests may still work with them.
  TS_Object* o = AtDelete(IndexOf(item));
  retired_.push_back(StavixPtr<TS_Stavix>(static_cast<TS_Stavix*>(o)));
  SetSortIDsByOrder();
}

String TSClass_Databases::GetUniqueDatabaseName(const String& name) const {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  if (!FindDataBaseItem(name)) return name;
  for (int i = 1; i <= 255; ++i) {
    // Tries the numbers from 1 upwards: if "Plant" and "Plant [1]" exist, the result is "Plant
    // [2]".
    String candidate = name + u" [" + IntToStr(i) + u"]";
    if (!FindDataBaseItem(candidate)) return candidate;
  }
  return name + u" [255]";
}

void TSClass_Databases::GetDBNames(TSDO_DataBaseTypes kinds, std::vector<std::pair<String, TSClass_Database*>>& list) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  InitConfigDataBases();
  for (int i = 0; i < Count(); ++i) {
    TSClass_Database* item = Item(i);
    if (!item || !item->SDODatabase) continue;
    const uint8_t kind = uint8_t(item->SDODatabase->StavixDBType());
    // Bit n of the mask stands for kind n, so a kind of 2 is listed when the mask contains 4.
    // Kinds above 7 are left out.
    if (kind <= 7 && ((kinds >> kind) & 1u)) list.emplace_back(item->DatabaseName(), item);
  }
}

void TSClass_Databases::ListViewUI_AddDatabases(TSE_CustomListViewHandler& handler, TSDO_DataBaseTypes kinds) {
  // The items stay in the registry while the view takes them.
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  std::vector<std::pair<String, TSClass_Database*>> list;
  GetDBNames(kinds, list);
  handler.BeginUpdate();
  for (auto& entry : list) entry.second->ListViewUI_AddListItem(&handler, -1);
  handler.EndUpdate();
}

// ================================================================ projects

TSClass_DatabaseProject* TSClass_Databases::FindProject(const String& databaseName, const String& projectID) const {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  TSClass_Database* item = FindDataBaseItem(databaseName);
  // Searches the cache of the registry's own item. Projects opened under another login sit in the
  // login items and are not handed out here.
  return item ? item->FindProject(projectID) : nullptr;
}

TSClass_DatabaseProject* TSClass_Databases::FindProjectDBIndepend(const String& projectID) const {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  // Returns the first hit in list order, whatever database it belongs to.
  for (int i = 0; i < Count(); ++i)
    if (TSClass_Database* item = Item(i))
      if (TSClass_DatabaseProject* p = item->FindProject(projectID)) return p;
  return nullptr;
}

void TSClass_Databases::TakeConnectionsForRequest(const String& databaseName) {
  // Outside a request there is no scope that could hold a connection, so nothing is taken or
  // opened.
  if (!TRequestScope::Current()) return;
  std::vector<TPJO_Database*> databases;
  {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    TSClass_Database* item = FindDataBaseItem(databaseName);
    if (!item || !item->SDODatabase) return;
    if (!item->SDODatabase->IsOpen()) {
      try {
        item->SDODatabase->StavixOpen(false, String());
      } catch (const std::exception&) {
        return;  // the caller reports the failure
      }
    }
    // Just the pointer is collected under the lock; it outlives the lock because items are retired
    // and not freed.
    databases.push_back(item->SDODatabase.get());
  }
  // Outside the registry's lock: a request may wait here for a connection.
  for (TPJO_Database* db : databases) db->TakeConnectionForRequest();
}

TSClass_DatabaseProject* TSClass_Databases::ProjectNeeded(TSClass_ProjectParams& params) {
  const String id = params.PrjID();
  const String databaseName = params.PrjDatabaseName();
  // The project is used through the request's own connection, cached or not.
  TakeConnectionsForRequest(databaseName);
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  // The order matters: first the cache of the named database, then all other caches, and a project
  // is opened when neither has it.
  if (TSClass_DatabaseProject* p = FindProject(databaseName, id)) return p;
  TSClass_DatabaseProject* other = FindProjectDBIndepend(id);
  if (!other) return DataBaseItemNeed(databaseName)->ProjectNeeded(params);
  TSClass_Database* named = FindDataBaseItem(databaseName);
  // The named database is unknown or not open, so the project already open elsewhere under this id
  // is used.
  if (!named || !named->SDODatabase || !named->SDODatabase->IsOpen()) return other;
  // the named database does not hold the id at all: not found there
  if (!named->SDODatabase->PRJMAN_HoldsProject(id)) throw EStavixError::CreateResFmt(kOMMsgProjectNotFound, {id});
  // Reached when the id is open from another database and the named one holds it too. The request
  // is refused with a text naming both databases, thrown here so that the handler can wrap it in
  // the message that the project could not be opened.
  try {
    const String otherName = other->DatabaseName();
    const String text = GetMessageFmt(2728, {id, otherName}) + u"\r\n" + GetMessageFmt(1300, {id, databaseName}) +
                        u"\r\n" + GetMessage(1314) + u"\r\n" + GetMessageFmt(1344, {otherName, databaseName});
    throw EStavixError(2728, text);
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, kOMMsgProjectNotOpened, -1, {id, params.PrjName()});
  }
}

bool TSClass_Databases::CheckChooseDatabaseName(TSClass_ProjectParams& params) {
  TSClass_StavixApplication* app = StavixApplication();
  // Without a user interface nobody can be asked and the name stays as it is. A result of true
  // means that params now carries another database name.
  if (!app || !app->UserInterfaceAllowed) return false;
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  const String name = params.PrjDatabaseName();
  if (FindDataBaseItem(name)) return false;
  // A name the user has declined is not asked about again until ResetChooseRenameDatabases.
  if (ContainsName(CancelChooseRenameDatabases, name)) return false;
  for (const String& line : ChoosedRenameDatabases) {
    // The lines have the form old=new and are split at the first equals sign: "Plant=Works"
    // replaces "Plant" by "Works". A line without the sign is skipped before substr uses the
    // position.
    const size_t eq = line.find(u'=');
    if (eq == String::npos || !SameText(line.substr(0, eq), name)) continue;
    const String newName = line.substr(eq + 1);
    if (newName.empty()) continue;
    params.SetPrjDatabaseName(newName);
    return true;
  }
  String newName;
  if (app->OnUIChooseGraphicLinkDatabase && app->OnUIChooseGraphicLinkDatabase(name, newName) && !newName.empty()) {
    // Remembers the choice, so later projects with the same database name are redirected without a
    // question.
    AddSortedUnique(ChoosedRenameDatabases, name + u"=" + newName);
    params.SetPrjDatabaseName(newName);
    return true;
  }
  // A missing callback, a cancelled dialog and an empty answer all count as declined.
  AddSortedUnique(CancelChooseRenameDatabases, name);
  return false;
}

TSClass_DatabaseProject* TSClass_Databases::ProjectNeededAllowChooseDB(TSClass_ProjectParams& params,
                                                                       bool& databaseChanged) {
  // Has to come first, because ProjectNeeded reads the database name that this call may replace.
  databaseChanged = CheckChooseDatabaseName(params);
  return ProjectNeeded(params);
}

void TSClass_Databases::ResetChooseRenameDatabases() {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  CancelChooseRenameDatabases.clear();
  ChoosedRenameDatabases.clear();
}

TSClass_DatabaseProject* TSClass_Databases::VirtualProjectNeeded(const String& databaseName, const String& userName,
                                                                 bool skipLogin, const String& projectID,
                                                                 const String& password) {
  const bool configuredLogin = userName.empty() && password.empty();
  TSClass_Database* target = nullptr;
  // The shortcut through the registry's cache is limited to the configured login. With a user or
  // password given, a project opened under a different login must not be returned.
  if (configuredLogin) {
    TakeConnectionsForRequest(databaseName);
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    if (TSClass_DatabaseProject* p = FindProject(databaseName, projectID)) return p;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    InitConfigDataBases();
    if (!FindDataBaseItem(databaseName)) throw EStavixError::CreateResFmt(kOMMsgDatabaseNotFound, {databaseName});
    target = OpenDBItem(databaseName, userName, skipLogin, password);
  }
  // a login item's connection, taken with no lock held
  target->SDODatabase->TakeConnectionForRequest();
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  auto params = CreateRoot<TSClass_ProjectParams>();
  params->SetPrjID(projectID);
  params->SetPrjDatabaseName(target->DatabaseName());
  // A login item opens and caches the project itself. The registry's ProjectNeeded would go by the
  // name and end at the item with the configured login.
  if (target->LoginOwner) return target->ProjectNeeded(*params);
  return ProjectNeeded(*params);
}

TSClass_DatabaseProject* TSClass_Databases::VirtualProjectNeeded(TPJO_Database& connection, const String& projectID) {
  // Done ahead of the lock for a connection that is already open, as this may wait.
  if (connection.IsOpen()) connection.TakeConnectionForRequest();
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  for (int i = 0; i < Count(); ++i) {
    TSClass_Database* item = Item(i);
    if (!item) continue;
    TSClass_Database* owner = nullptr;
    // The owner is identified by the address of the connection, not by name, so a login item is
    // told from the registry's item of the same name.
    if (item->SDODatabase.get() == &connection) owner = item;
    for (const auto& login : item->LoginItems())
      if (login->SDODatabase.get() == &connection) owner = login.get();
    if (!owner) continue;
    // A connection not yet open is opened here under the lock, before the project is looked up in
    // it.
    if (!connection.IsOpen()) connection.StavixOpen(true, String());
    auto params = CreateRoot<TSClass_ProjectParams>();
    params->SetPrjID(projectID);
    params->SetPrjDatabaseName(owner->DatabaseName());
    if (owner->LoginOwner) return owner->ProjectNeeded(*params);
    return ProjectNeeded(*params);
  }
  // The connection belongs to no item of this registry, so its name and login are used to find or
  // open a matching one.
  return VirtualProjectNeeded(connection.DatabaseName(), connection.UserName(), true, projectID, connection.Password());
}

void TSClass_Databases::RemoveProject(const TSClass_ProjectParams& params) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  // An unknown database or project id is ignored. The project is retired, so a request still using
  // it can finish.
  if (TSClass_Database* item = FindDataBaseItem(params.PrjDatabaseName())) item->PROJECT_Close(params.PrjID());
}

void TSClass_Databases::RemoveDatabaseProjects(const String& databaseName) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  if (TSClass_Database* item = FindDataBaseItem(databaseName)) item->PROJECT_CloseAll();
}

void TSClass_Databases::RemoveAllProjects() {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  for (int i = 0; i < Count(); ++i)
    if (TSClass_Database* item = Item(i)) item->PROJECT_CloseAll();
}

// ================================================================ path step

TS_Stavix* TSClass_Databases::ObjectPathFindItem(uint16_t classId, TSClass_StavixObjectPathItem& step) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  TS_Stavix* found = inherited::ObjectPathFindItem(classId, step);
  TSClass_Database* item = found ? found->As<TSClass_Database>() : nullptr;
  // Anything that is not a database, including no result, is returned as the base class found it.
  if (!item) return found;
  String userName, password;
  if (TS_Stavix* options = step.PathItemOptions())
    if (auto* login = options->As<TSClass_PathItemOptionsDatabase>()) {
      // Both values are copied before the password in the options is cleared; the local copy is
      // what opens the connection.
      userName = login->Username();
      password = login->Password();
      // The password stays out of everything the path is written to.
      login->SetPassword(String());
    }
  // With a login this may return a login item in place of the one found, so the following steps of
  // the path run under that user's connection.
  return OpenDBItem(item->DatabaseName(), userName, true, password);
}

TS_Stavix* TSClass_Databases::ObjectPathLastItem(TSClass_StavixObjectPathItem& step) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  // The copy lists names and duplicate marks only; its items have no connection and no cached
  // projects.
  auto copy = CreateRoot<TSClass_Databases>();
  for (int i = 0; i < Count(); ++i) {
    TSClass_Database* item = Item(i);
    if (!item) continue;
    auto* named = static_cast<TSClass_Database*>(copy->AddClassToCollection(TSClass_Database::StaticClassInfo()));
    named->SetDatabaseName(item->DatabaseName());
    named->DuplicateName = item->DuplicateName;
    // Drops the schema, description and project list children the new item was created with, so
    // the answer stays a plain list of names.
    named->ObjectPathReduceData();
  }
  step.StavixClassInstance = std::move(copy);
  return step.StavixClassInstance.get();
}

}  // namespace stavix
