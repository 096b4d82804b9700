/*
 * Builds and drives the upper levels of the object tree: the list of databases with optional
 * groups, a database with its projects, and a project with its query folders. Expanding a node
 * creates its children and opens what they need, a connection for a database and a registry entry
 * for a project. Open state lives in the registry and the connections rather than in the nodes, so
 * the nodes ask for it anew and refresh their icon after a change. Callers that know just a
 * database name go through the list node, which finds the database node, expands it and searches
 * below it.
 */
#include "objecttree/TSOMDB_Databases.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <mutex>
#include <set>

#include "core/EStavixError.h"
#include "core/ExtIniFile.h"
#include "core/Ext_Str.h"
#include "core/Variant.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/StavixIOUtils.h"
#include "core/TS_ClassRegistry.h"
#include "core/EXT_REG.h"
#include "core/TS_ObjectPath.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_StringList.h"
#include "database/SDO_CORE_Records.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "objectmanager/Q3_TC.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objectmanager/TS_StavixUser.h"
#include "objectmanager/TS_StavixUserWGISConfig.h"
#include "objectmanager/TS_StavixUsers.h"
#include "objectmanager/TS_StavixUsersConfig.h"
#include "objecttree/TSOMDB_DocumentNodes.h"
#include "objecttree/TSOMDB_MesNodes.h"
#include "objecttree/TSOMDB_ObjectNodes.h"
#include "objecttree/TS_Invid.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_PrjDefs.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSystemQueries.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSOMDB_DatabaseGroup, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMDB_Databases, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMDB_Database, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMDB_Project, TSOM_Elementar)

namespace {

constexpr const char16_t* kCRLF = u"\r\n";

// Null while there is no application object, so the callers test the result before they use it.
TSClass_Databases* Registry() {
  TSClass_StavixApplication* app = StavixApplication();
  return app ? app->GetDatabases() : nullptr;
}

template <class T>
std::vector<T*> ChildrenOf(const TS_Stavix& node) {
  // The result is a copy of the pointers, in collection order. Callers can therefore remove or add
  // nodes while they walk it, but a pointer to a node they have removed must not be used again.
  std::vector<T*> list;
  for (TS_Object* item : node.Items())
    if (item->IsObject() && static_cast<TS_Stavix*>(item)->Is<T>()) list.push_back(static_cast<T*>(item));
  return list;
}

std::vector<TSOM_Elementar*> NodeChildren(const TS_Stavix& node) { return ChildrenOf<TSOM_Elementar>(node); }

// Selects the node (or tells the method host that it was selected again).
void SelectOrReselect(TSOM_Elementar& node) {
  if (node.TreeViewUI_NodeIsSelected()) {
    node.TreeViewUI_ReSelectNode();
  } else {
    node.TreeViewUI_SelectNode();
  }
}

// The direct child query node of that caption (object or measurement query).
TSOM_Elementar* ChildQueryByCaption(const TSOM_Elementar& parent, TSOMNodeKind kind, const String& caption) {
  // The caption has to match exactly, letter case included, unlike database names, which are
  // compared with SameText. Deeper levels are not searched (FindQueryInSubtree does that), and the
  // first match wins.
  for (TSOM_Elementar* child : NodeChildren(parent))
    if (child->NodeKind() == kind && child->GetUserClassName() == caption) return child;
  return nullptr;
}

void CheckParamsLength(const String& text) {
  // A text of exactly kSOMMaxParamsText characters still passes. Both entry points that take a
  // parameter text call this before they parse it.
  if (text.size() > kSOMMaxParamsText)
    throw EStavixError::CreateResFmt(kSOMMsgTooLong, {Variant::FromInt32(int32_t(kSOMMaxParamsText))});
}

[[noreturn]] void RaiseNotFound(const String& what) {
  // Since this never returns, callers can dereference a pointer straight after testing it for null
  // and calling this.
  throw EStavixError::CreateResFmt(kSOMMsgObjectNotFound, {what});
}

// A method identifier of the method list (TMethodIdent); the gaps are unused values.
bool IsKnownMethodIdent(int32_t value) {
  // The accepted values are 1 to 74 and 79 to 200; 0, negative numbers and 75 to 78 are refused. A
  // new method identifier has to be entered here too, or CallStavixMethodFromURLParams rejects it
  // before it touches the tree.
  static const std::set<int32_t> known{
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
    30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56,
    57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 79, 80, 81, 82, 83, 84, 85, 86, 87,
    88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132,
    133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153,
    154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174,
    175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195,
    196, 197, 198, 199, 200};
  return known.count(value) > 0;
}

bool ToInt(const String& text, int32_t& value) {
  int64_t v = 0;
  // The text is read as 64 bits first, so that a number too large for 32 bits is refused instead
  // of being cut off: 2147483648 gives false. The output value is written on success alone, so a
  // caller's default survives a failure.
  if (text.empty() || !TryStrToInt64(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
  value = int32_t(v);
  return true;
}

std::vector<String> Split(const String& text, char16_t delimiter) {
  std::vector<String> list;
  Ext_Str::SplitByChar(text, delimiter, list, false, false);
  return list;
}

String ShortDate(double dt) {
  TSClass_StavixConfig* config = StavixConfig();
  const Ext_Str::TLocaleSettings ls = config ? config->LocaleSettings : Ext_Str::DefaultLocaleSettings();
  // A date of 0 counts as not set and gives an empty text, which the hint of a project then leaves
  // out.
  return dt == 0 ? String() : Ext_Str::FormatDateTime(ls.ShortDateFormat, dt, ls);
}

}  // namespace

// ============================================================ database group

int32_t TSOMDB_DatabaseGroup::GetClassImageIndex() const { return PR_Folder; }

// ============================================================ databases

String TSOMDB_Databases::GetUserClassName() const { return GetMessage(kSOMMsgDatabases); }

String TSOMDB_Databases::GetDetails() const {
  TSClass_Databases* registry = Registry();
  // Counts the registry entries, not the nodes, so databases that AddDatabaseNodes leaves out
  // because SOMVisible is off are included in the number.
  const int count = registry ? registry->Count() : 0;
  return IntToStr(count) + u" " + GetMessage(kSOMMsgElements);
}

int32_t TSOMDB_Databases::GetClassImageIndex() const { return PR_Databases; }

void TSOMDB_Databases::TreeViewUI_AddChildsOnExpand() {
  // The registry has to be filled from the configuration before AddDatabaseNodes reads it, and the
  // nodes have to exist before the default database can be looked up by name. A default name
  // without a node simply selects nothing.
  if (TSClass_Databases* registry = Registry()) registry->InitConfigDataBases();
  AddDatabaseNodes();
  TSClass_StavixConfig* config = StavixConfig();
  TSClass_StavixConfigDatabase* dbConfig = config ? config->GetConfigDatabase() : nullptr;
  if (dbConfig && !dbConfig->IgnoreDefaultDatabase && !dbConfig->DefaultDatabase.empty())
    if (TSOMDB_Database* node = FindDatabaseByName(dbConfig->DefaultDatabase)) node->TreeViewUI_SelectNode();
}

void TSOMDB_Databases::AddDatabaseNodes() {
  if (!TreeViewUI_HasConnection()) return;
  TSClass_StavixConfig* config = StavixConfig();
  // groupNames and groups run in parallel: groups[g] is the node made for groupNames[g]. The loop
  // below depends on this when it turns the matching name index into a node.
  const std::vector<String> groupNames = config ? config->SystemDatabasesGroups : std::vector<String>();
  std::vector<TSOMDB_DatabaseGroup*> groups;
  for (const String& name : groupNames) {
    auto* group = static_cast<TSOMDB_DatabaseGroup*>(AddClassToCollection(TSOMDB_DatabaseGroup::StaticClassInfo()));
    group->GroupName = name;
    groups.push_back(group);
  }
  // At this point the new nodes in the collection are the group nodes. They enter the tree before
  // the databases, because a database can only be hung under a group that is already there.
  TreeViewUI_AddChildNodes(this);
  TSClass_Databases* registry = Registry();
  if (!registry) return;
  std::vector<TSOMDB_Database*> added;
  {
    // The registry is locked just while its items are read. The tree calls follow after the lock
    // is released and work on the collected nodes.
    std::lock_guard<std::recursive_mutex> lock(registry->Mutex());
    for (int i = 0; i < registry->Count(); ++i) {
      TSClass_Database* item = registry->Item(i);
      if (!item || !item->SDODatabase || !item->SDODatabase->SOMVisible) continue;
      auto* node = static_cast<TSOMDB_Database*>(AddClassToCollection(TSOMDB_Database::StaticClassInfo()));
      node->FDatabase = item;
      // Without a configuration every database may take new projects; with one, the decision is
      // made per database name.
      node->AllowPrjCreate = config ? config->AllowProjectCreateInDatabase(item->DatabaseName()) : true;
      const String groupName = item->SDODatabase->DatabaseDefs().FSOMGroup;
      for (size_t g = 0; g < groupNames.size(); ++g)
        if (!groupName.empty() && SameText(groupNames[g], groupName)) {
          node->FDatabaseGroup = groups[g];
          break;
        }
      added.push_back(node);
    }
  }
  // The additions are bracketed as one tree update. FDatabaseGroup decides the parent; a null
  // group means the list node itself.
  TreeViewUI_BeginUpdate();
  for (TSOMDB_Database* node : added)
    TreeViewUI_AddChildNode(node, node->FDatabaseGroup ? static_cast<TS_Stavix*>(node->FDatabaseGroup) : this);
  TreeViewUI_EndUpdate();
}

void TSOMDB_Databases::GetMethodList() {
  TSClass_StavixConfig* config = StavixConfig();
  if (config && config->GetConfigDatabase()->UserADODatabases) AddIconMethod(CWT_DBConnectionCreate, 97, 7672, -1, 1084);
}

bool TSOMDB_Databases::PluginEnable(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const {
  (void)plugin;
  // The node kinds answer to fixed plugin node numbers: 1 for this list, 2 for a database, 3 for a
  // project.
  if (desc.NodeID != 1) return false;
  // A plugin marked OnlyWhenSOMEmpty is offered only as long as the list has no child nodes, and
  // group nodes count as children here.
  return !desc.OnlyWhenSOMEmpty() || NodeChildren(*this).empty();
}

std::vector<TSOMDB_Database*> TSOMDB_Databases::DatabaseNodes() const { return ChildrenOf<TSOMDB_Database>(*this); }

TSOMDB_Database* TSOMDB_Databases::FindDatabaseByName(const String& dbName) const {
  // Names are compared without regard to letter case, and a node without a registry item is
  // skipped. Callers get null for an unknown name and decide themselves whether that is an error.
  for (TSOMDB_Database* node : DatabaseNodes())
    if (node->FDatabase && SameText(node->DatabaseName(), dbName)) return node;
  return nullptr;
}

void TSOMDB_Databases::DatabaseOpenEvent(const String& dbName) {
  if (TSOMDB_Database* node = FindDatabaseByName(dbName)) node->TreeViewUI_RefreshImage();
}

TSOMDB_Database* TSOMDB_Databases::OpenDatabase(const String& dbName) {
  TSOMDB_Database* node = FindDatabaseByName(dbName);
  // An unknown name is not an error here: the caller gets null. COM_OpenDatabase raises an
  // exception in the same case.
  if (node) node->ExpandNode();
  return node;
}

TPJO_Database* TSOMDB_Databases::OpenDataBaseCOMEditMesData(const String& databaseName, const String& userName,
                                                            const String& password) {
  TSOMDB_Database* node = FindDatabaseByName(databaseName);
  if (!node || !node->NodeSDODatabase()) throw EStavixError::CreateResFmt(kSOMMsgDBNeedNotFound, {databaseName});
  // an open connection of another login is never taken over
  node->BindLogin(userName, password);
  // The connection is read again after BindLogin, because the node may by now point to the item of
  // another login with its own connection.
  TPJO_Database* db = node->NodeSDODatabase();
  if (db->IsOpen()) return db;
  try {
    db->SetUserName(userName);
    db->SetPassword(password);
    db->StavixOpen(true, String());
  } catch (const std::exception&) {
    // Whatever went wrong while opening, the caller gets one uniform message with the database
    // name; the original exception text is not passed on.
    throw EStavixError::CreateResFmt(kSOMMsgDBNotOpened, {databaseName});
  }
  return db;
}

TSOMDB_Database* TSOMDB_Databases::COM_OpenDatabase(const String& databaseName, const String& userName,
                                                    const String& password) {
  TSOMDB_Database* node = FindDatabaseByName(databaseName);
  if (!node) throw EStavixError::CreateResFmt(kSOMMsgDBNotFound, {databaseName});
  // An empty name or password is handed to the connection as a single blank. BindLogin still gets
  // the texts as they were passed, so the choice of the login item is not affected by this
  // replacement.
  const String user = userName.empty() ? String(u" ") : userName;
  const String pass = password.empty() ? String(u" ") : password;
  node->BindLogin(userName, password);
  if (TPJO_Database* db = node->NodeSDODatabase()) {
    // The login data is set on a closed connection alone; an open one keeps the login it was
    // opened with.
    if (!db->IsOpen()) {
      db->SetUserName(user);
      db->SetPassword(pass);
    }
  }
  // The flag reaches PRJMAN_ReadProjectList through AddProjectNodes while the node is being
  // expanded. It is valid for this one expansion, so it is reset on the normal path and on the
  // exception path; otherwise a later expansion by the user would read the list under the wrong
  // setting.
  node->IgnoreWhere = true;
  try {
    node->ExpandNode();
  } catch (...) {
    node->IgnoreWhere = false;
    throw;
  }
  node->IgnoreWhere = false;
  return node;
}

TSClass_DatabaseProject* TSOMDB_Databases::OpenPrjStringParams(const String& dbName, const String& prjId) {
  TSOMDB_Database* node = FindDatabaseByName(dbName);
  if (!node) throw EStavixError::CreateResFmt(kSOMMsgDBNotFound, {dbName});
  // Expanding the database opens it and ProjektNeeded expands the project node, which enters the
  // project in the registry. That is why FindProject is asked last: before these steps it would
  // find nothing for a closed project.
  node->ExpandNode();
  node->ProjektNeeded(prjId);
  TSClass_Databases* registry = Registry();
  TSClass_DatabaseProject* project = registry ? registry->FindProject(dbName, prjId) : nullptr;
  if (!project) throw EStavixError::CreateResFmt(kSOMMsgProjectNotFound, {prjId});
  return project;
}

TSClass_DatabaseProject* TSOMDB_Databases::ProjektNeeded(const String& databaseName, const String& prjId) {
  TSOMDB_Database* node = FindDatabaseByName(databaseName);
  if (!node) return nullptr;
  // An unknown database gives null, but an unknown project in a known database raises an exception
  // from the node's ProjektNeeded.
  TSOMDB_Project* project = node->ProjektNeeded(prjId);
  return project ? project->GetProjekt() : nullptr;
}

TSOMDB_Project* TSOMDB_Databases::SearchProjektKnoten(const String& prjId) const {
  // The databases are searched in list order and the first hit is returned. If two databases hold
  // a project with the same identifier, the earlier node is the answer.
  for (TSOMDB_Database* node : DatabaseNodes())
    if (TSOMDB_Project* project = node->SearchProjektKnoten(prjId)) return project;
  return nullptr;
}

void TSOMDB_Databases::ProjectOpenEvent(const String& prjId) {
  TSOMDB_Project* node = SearchProjektKnoten(prjId);
  if (!node) return;
  node->TreeViewUI_RefreshImage();
  if (node->TreeViewUI_NodeIsSelected()) PostMainWindowRequest(6, 0);
}

TSOMDB_Database* TSOMDB_Databases::AddNewDB(int index) {
  TSClass_Databases* registry = Registry();
  // An index outside 0 to Count() - 1, or an empty slot, gives null and leaves the tree as it is.
  TSClass_Database* item = registry && index >= 0 && index < registry->Count() ? registry->Item(index) : nullptr;
  if (!item) return nullptr;
  TSOMDB_Database* before = nullptr;
  for (TSOMDB_Database* node : DatabaseNodes())
    if (!node->FDatabaseGroup && CompareText(node->DatabaseName(), item->DatabaseName()) >= 0) {
      before = node;
      break;
    }
  TSOMDB_Database* node;
  if (before) {
    // The new node takes the same place in the collection and in the tree, so that both orders
    // stay in step for the next search. FDatabase is set before the tree sees the node, since
    // caption and icon are read from it.
    node = static_cast<TSOMDB_Database*>(InsertClassToCollection(IndexOf(before), TSOMDB_Database::StaticClassInfo()));
    node->FDatabase = item;
    TreeViewUI_InsertChildNode(before, node);
  } else {
    node = static_cast<TSOMDB_Database*>(AddClassToCollection(TSOMDB_Database::StaticClassInfo()));
    node->FDatabase = item;
    TreeViewUI_AddChildNode(node, this);
  }
  return node;
}

void TSOMDB_Databases::CheckAutoOpenDatabases() {
  TSClass_StavixConfig* config = StavixConfig();
  for (TSOMDB_Database* node : DatabaseNodes()) {
    TPJO_Database* db = node->NodeSDODatabase();
    if (!db) return;
    if (db->IsOpen()) continue;
    try {
      if (!config || !db->SDO_GetIniParams(node->DatabaseName(), config->GetStavixIniFileName(), false)) continue;
      if (!db->DatabaseDefs().FAutoOpen) continue;
      node->ExpandNode();
      node->TreeViewUI_SelectNode();
      const int32_t method = db->DatabaseDefs().FAutoOpenMethodID;
      if (method == 0) continue;
      if (method == 32) QueueStartupMethod(2, CWT_EGIS_ChooseMap);
      else if (method == 49) QueueStartupMethod(2, CWT_XMLExportAutomation);
      PostMainWindowRequest(33, 0);
    } catch (const std::exception&) {
      // one database that cannot be opened does not keep the others closed
    }
  }
}

void TSOMDB_Databases::ListViewUI_AddDatabases(TSE_CustomListViewHandler& handler, TSOMDB_DatabasesAddOptions options,
                                               const String& excludeDBName) {
  handler.BeginUpdate();
  for (TSOMDB_Database* node : DatabaseNodes()) {
    if (!node->NodeSDODatabase() || SameText(node->DatabaseName(), excludeDBName)) continue;
    // options is a bit set: the enumeration values are bit numbers, so each test shifts 1 by the
    // value. With several bits set a database has to meet all of them; with 0 just the excluded
    // name and nodes without a connection are left out.
    if ((options & (1u << tdbt_OpenDB)) && !node->IsOpen()) continue;
    if ((options & (1u << tdbt_AllowPrjCreate)) && !node->AllowPrjCreate) continue;
    node->ListViewUI_AddListItem(&handler, -1);
  }
  handler.EndUpdate();
}

void TSOMDB_Databases::TrySelectDocEntry() {
  TS_Stavix* selected = TreeViewUI_SelectedObjectClass(TSOM_Elementar::StaticClassInfo());
  if (selected) static_cast<TSOM_Elementar*>(selected)->TrySelectDocEntry();
}

void TSOMDB_Databases::SystemMeasurementDescriptionChanged() {
  // Closed databases are passed over, so opening one here is never a side effect of the change.
  for (TSOMDB_Database* node : DatabaseNodes())
    if (TPJO_Database* db = node->NodeSDODatabase(); db && db->IsOpen())
      MEASUREMENTS_SystemMeasurementDescriptionChanged(*db);
}

void TSOMDB_Databases::ADCCheckSOMChange(const TADCObject& document) {
  if (!document.ADC_DB) return;
  if (TSOMDB_Database* node = FindDatabaseByName(document.ADC_DB->DatabaseName())) node->ADCObjectOLEChange(document);
}

void TSOMDB_Databases::NewObjectFromBaseEditor() {
  Ext_Str::ProcessMessages();
  TS_Stavix* selectedObject = TreeViewUI_SelectedObjectClass(TSOM_Elementar::StaticClassInfo());
  auto* selected = static_cast<TSOM_Elementar*>(selectedObject);
  TSOM_Elementar* dbNode = selected ? selected->GetDataBaseKnoten() : nullptr;
  TPJO_Database* db = dbNode ? dbNode->NodeSDODatabase() : nullptr;
  if (!db) return;
  // With unique location identifiers a location is created on the database itself, without a
  // project. The create method is posted to the main window instead of being called, and only if
  // the database node really became the selected one after the pending messages were handled.
  if (db->DatabaseDefs().FUniqueLocationID) {
    dbNode->TreeViewUI_SelectNode();
    Ext_Str::ProcessMessages();
    if (dbNode->TreeViewUI_NodeIsSelected()) PostMainWindowRequest(2, CWT_CreateLoc);
    return;
  }
  auto* project = static_cast<TSOMDB_Project*>(selected->GetProjektKnoten());
  auto* objects = project ? static_cast<TSOMDB_Objects*>(project->GetLocationsNode()) : nullptr;
  if (!objects) return;
  // Fills LocReg_LTDesc of the selected node, which is read right after. An empty description
  // means that there is no location type to create, and the method ends.
  selected->LOCREGInfoNeeded();
  if (selected->LocReg_LTDesc.empty()) return;
  // The query made for this location type is preferred; the general query, asked for with an empty
  // description, is the fallback. The new location still gets the type of the selected node in
  // both cases.
  TSOM_Elementar* query = objects->GetDescLocQuery(selected->LocReg_LTDesc);
  if (!query) query = objects->GetDescLocQuery(String());
  if (!query) return;
  query->TreeViewUI_SelectNode();
  static_cast<TSOMDB_ObjectQuery*>(query)->CreateNewLocation(selected->LocReg_LTDesc);
}

void TSOMDB_Databases::RefreshSysQueries(const std::vector<String>& fileList) {
  // The shared pointer keeps this set of system queries alive for the whole loop, even if the
  // global set is exchanged in the meantime.
  std::shared_ptr<const TSClass_SQSystemQueries> queries = SystemQueries();
  if (!queries) return;
  for (const String& file : fileList)
    if (TSClass_SQSystemQuery* sys = queries->FindSystemQueryByFileName(file))
      if (TSClass_SQQuery* query = sys->GetSQQuery()) RefreshSysQuery(*query, file);
}

namespace {
void RefreshSysQueryIn(TSOM_Elementar& node, const TSClass_SQQuery& sysQuery, const String& fileName) {
  for (TSOM_Elementar* child : NodeChildren(node)) {
    // A query node is recognised as a copy of the system query by the file name in Obj_EnhDesc,
    // compared without letter case. The node's own query object is kept and just its content is
    // replaced, so pointers to it stay valid.
    const TSOMNodeKind k = child->NodeKind();
    TPJO_PrjDefObj* def = child->GetObjectPrjDef();
    if ((k == TSOMNodeKind::ObjectQuery || k == TSOMNodeKind::MesQuery) && def && def->Obj_TSData &&
        SameText(def->Obj_EnhDesc, fileName)) {
      TSClass_SQQuery* query = def->Obj_TSData->Is<TSClass_SQQuery>()
                                   ? static_cast<TSClass_SQQuery*>(def->Obj_TSData.get())
                                   : nullptr;
      if (query) {
        // The executed state is read before the copy overwrites the query. It is then cleared, as
        // the old result belongs to the former definition, and a query that had been run is run
        // again. One that had not been run stays idle until it is opened.
        const bool executed = query->Executed;
        query->AssignClass(&sysQuery);
        query->Executed = false;
        def->Obj_Name = sysQuery.QueryName();
        child->TreeViewUI_RefreshNodeName();
        if (executed) child->Refresh(false, true);
      }
    }
    // The walk goes on below the node after its refresh, and the recursive call reads the children
    // afresh, so it works on the nodes that exist then.
    RefreshSysQueryIn(*child, sysQuery, fileName);
  }
}
}  // namespace

void TSOMDB_Databases::RefreshSysQuery(const TSClass_SQQuery& sysQuery, const String& sysQueryFileName) {
  RefreshSysQueryIn(*this, sysQuery, sysQueryFileName);
}


// Opens a database from an INI text with a Params section and selects the node the text describes:
// the database or project itself, a folder, a query, or one object in a query. The answer is the
// node selected last. Whatever cannot be found ends in an exception that names it, so a null
// result does not stand for a failed search.
TSOM_Elementar* TSOMDB_Databases::COM_SelectObject(const String& paramsText) {
  CheckParamsLength(paramsText);
  TMemIniFile ini;
  Ext_Str::StringList lines;
  Ext_Str::SplitLines(paramsText, &lines);
  ini.SetStrings(lines);
  const String section = u"Params";
  const String database = ini.ReadString(section, u"Database", String());
  const String userName = ini.ReadString(section, u"Username", String());
  const String password = ini.ReadString(section, u"Password", String());
  const int32_t objectType = ini.ReadInteger(section, u"ObjectType", 0);
  const String objectId = ini.ReadString(section, u"ObjectID", String());
  const String parentNode = ini.ReadString(section, u"ParentNode", String());
  const String queryName = ini.ReadString(section, u"Query", String());
  // Expansion is the default; a value other than true, in any letter case, turns it off.
  const bool expand = SameText(ini.ReadString(section, u"Expand", u"true"), u"true");
  // what characters 1 to 6, 7 to 10 and 11 to 13 hold (fewer in a shorter identifier)
  auto part = [&objectId](size_t from, size_t count) {
    return from < objectId.size() ? objectId.substr(from, count) : String();
  };
  const String prjId = part(0, 6);
  // The value -1 means that no single object is wanted. It stays when characters 7 to 10 are
  // absent or are not a number. For example, PRJ00100127GW splits into project PRJ001, location 12
  // and type 7GW.
  int32_t locNr = -1;
  if (int32_t v = 0; ToInt(part(6, 4), v)) locNr = v;
  const String invType = part(10, 3);

  TSOMDB_Database* dbNode = COM_OpenDatabase(database, userName, password);
  const bool projectParent = SameText(parentNode, u"Project") || SameText(parentNode, u"ProjectQueries");
  // The project is resolved up front for the two project parents, and ProjektNeeded raises an
  // exception if it does not exist. projectNode is therefore never null in the branches that
  // dereference it, and it must not be used in the others.
  TSOMDB_Project* projectNode = projectParent ? dbNode->ProjektNeeded(prjId) : nullptr;

  TSOM_Elementar* selected = nullptr;
  auto select = [&](TSOM_Elementar& node, bool expandIt) {
    // The chosen node is recorded here, as this is what the method returns. Each successful path
    // below has to end in this helper.
    selected = &node;
    SelectOrReselect(node);
    if (expandIt) node.ExpandNode();
  };
  // Type 0 asks for the parent node itself, so Query, Expand and the location part of the
  // identifier play no role. The two folder names are not accepted as parents here.
  if (objectType == 0) {
    if (SameText(parentNode, u"Database")) select(*dbNode, false);
    else if (SameText(parentNode, u"Project")) select(*projectNode, false);
    else RaiseNotFound(parentNode);
    return selected;
  }
  // From here on 1 stands for objects and 2 for measuring points. AddExtendedObjectNodes counts
  // differently: there 0 is objects and 1 is measuring points.
  if (objectType != 1 && objectType != 2) RaiseNotFound(IntToStr(objectType));
  const bool mes = objectType == 2;
  const TSOMNodeKind queryKind = mes ? TSOMNodeKind::MesQuery : TSOMNodeKind::ObjectQuery;
  const uint16_t folderMsg = mes ? 2379 : 2330;

  auto folderOf = [&](TSOM_Elementar& owner) -> TSOM_Elementar& {
    TSOM_Elementar* folder = nullptr;
    // The owner is either the project node or the database node of this call, which is what makes
    // the cast in the other branch valid. A database has these folders only if its settings allow
    // database queries, so a null folder is a normal case that is reported.
    if (owner.NodeKind() == TSOMNodeKind::Project) {
      auto& p = static_cast<TSOMDB_Project&>(owner);
      folder = mes ? p.GetMesPointsNode() : p.GetLocationsNode();
    } else {
      auto& d = static_cast<TSOMDB_Database&>(owner);
      folder = mes ? d.GetMesPointsNode() : d.GetLocationsNode();
    }
    if (!folder) RaiseNotFound(GetMessage(folderMsg));
    return *folder;
  };
  auto defaultQuery = [&](TSOM_Elementar& folder) -> TSOM_Elementar& {
    // Without a query name a measuring point is looked for in the query of its type, taken from
    // characters 11 to 13. An object is looked for in the general query, which has an empty
    // description.
    TSOM_Elementar* query = mes ? static_cast<TSOMDB_MesPoints&>(folder).GetDescMesQuery(invType)
                                : static_cast<TSOMDB_Objects&>(folder).GetDescLocQuery(String());
    if (!query) RaiseNotFound(mes ? invType : GetMessage(2316));
    return *query;
  };
  auto namedQuery = [&](TSOM_Elementar& parent) -> TSOM_Elementar& {
    TSOM_Elementar* query = ChildQueryByCaption(parent, queryKind, queryName);
    if (!query) RaiseNotFound(queryName);
    return *query;
  };
  auto foundQuery = [&](TSOM_Elementar& query) {
    // Without a location number the query itself is the target. Otherwise it is expanded before
    // the search for the object. Measuring points are found by the complete identifier, locations
    // by project identifier and number.
    if (locNr == -1) {
      select(query, expand);
      return;
    }
    query.ExpandNode();
    TSOM_Elementar* target = nullptr;
    if (mes) {
      target = static_cast<TSOMDB_MesQuery&>(query).GetMesPointNode(objectId);
      if (!target) throw EStavixError::CreateResFmt(kSOMMsgMesPointNotFound, {objectId});
    } else {
      target = static_cast<TSOMDB_ObjectQuery&>(query).GetLocationNode(prjId, locNr);
      if (!target) throw EStavixError::CreateResFmt(kSOMMsgObjectIDNotFound, {locNr});
    }
    select(*target, expand);
  };

  // The parent tells where a named query is searched: Project and Database mean the direct
  // children of that node, ProjectQueries and DatabaseQueries mean the children of its object or
  // measuring point folder. With Project, an empty query name and location 12, the folder is
  // expanded, its default query is taken and location 12 is selected in it.
  if (SameText(parentNode, u"Project")) {
    if (queryName.empty()) {
      TSOM_Elementar& folder = folderOf(*projectNode);
      if (locNr == -1) {
        select(folder, expand);
      } else {
        folder.ExpandNode();
        foundQuery(defaultQuery(folder));
      }
    } else {
      foundQuery(namedQuery(*projectNode));
    }
  } else if (SameText(parentNode, u"ProjectQueries")) {
    TSOM_Elementar& folder = folderOf(*projectNode);
    folder.ExpandNode();
    foundQuery(queryName.empty() ? defaultQuery(folder) : namedQuery(folder));
  } else if (SameText(parentNode, u"Database")) {
    // At database level an empty query name leads to the folder, whether or not the identifier
    // names a location, since the default queries are used for projects only.
    if (queryName.empty()) {
      TSOM_Elementar& folder = folderOf(*dbNode);
      // The folder is expanded before it is selected, which is why the helper is told not to
      // expand it again.
      if (expand) folder.ExpandNode();
      select(folder, false);
    } else {
      foundQuery(namedQuery(*dbNode));
    }
  } else if (SameText(parentNode, u"DatabaseQueries")) {
    TSOM_Elementar& folder = folderOf(*dbNode);
    if (queryName.empty()) {
      select(folder, expand);
    } else {
      folder.ExpandNode();
      foundQuery(namedQuery(folder));
    }
  } else {
    RaiseNotFound(parentNode);
  }
  return selected;
}

// ============================================================ database node

void TSOMDB_Database::InitRuntimeFields() {
  // The pointers are links into the registry and the tree, not owned objects. AddDatabaseNodes and
  // AddNewDB set FDatabase right after creation; until then the node has to cope with null.
  inherited::InitRuntimeFields();
  FDatabaseGroup = nullptr;
  FDatabase = nullptr;
  AllowPrjCreate = true;
  IgnoreWhere = false;
}

TPJO_Database* TSOMDB_Database::NodeSDODatabase() const { return FDatabase ? FDatabase->SDODatabase.get() : nullptr; }

void TSOMDB_Database::NodeHandleGroupDBName(TSClass_SQQuery& query) const { query.HandleGroupDBName(DatabaseName()); }

String TSOMDB_Database::DatabaseName() const { return FDatabase ? FDatabase->DatabaseName() : String(); }

bool TSOMDB_Database::IsOpen() const {
  TPJO_Database* db = NodeSDODatabase();
  return db && db->IsOpen();
}

String TSOMDB_Database::GetUserClassName() const {
  return FDatabase ? FDatabase->DatabaseName() : GetMessage(kSOMMsgDatabase);
}

String TSOMDB_Database::GetHint() const {
  TPJO_Database* db = NodeSDODatabase();
  return db ? db->SOMHint() : String();
}

String TSOMDB_Database::GetDetails() const {
  const String hint = GetHint();
  return hint.empty() ? inherited::GetDetails() : hint;
}

int32_t TSOMDB_Database::GetClassImageIndex() const {
  TPJO_Database* db = NodeSDODatabase();
  if (!db) return PR_DataSource;
  // The icon depends on the state of the connection, so code that opens, closes or exchanges the
  // connection has to call TreeViewUI_RefreshImage afterwards.
  return db->IsOpen() ? db->OpenImageIndex() : db->CloseImageIndex();
}

void TSOMDB_Database::BindLogin(const String& userName, const String& password) {
  if (!FDatabase) return;
  // The search for a login starts at the owning item, so going from one further login to another
  // uses the same starting point as the first change. If the login already fits, the node keeps
  // its children and its state.
  TSClass_Database* owner = FDatabase->LoginOwner ? FDatabase->LoginOwner : FDatabase;
  TSClass_Database* target = owner->ItemForLogin(userName, password);
  if (target == FDatabase) return;
  // the children belong to the connection of the other login
  for (TSOMDB_Project* project : ProjectNodes()) project->Close();
  // The old child nodes are removed before FDatabase changes, while they can still reach the
  // connection they were read from. The next expansion builds them anew for the new login.
  TreeViewUI_RemoveChildNodes();
  FDatabase = target;
  // The node is empty now but must still offer to expand, because its children are created on
  // expansion.
  TreeViewUI_SetHasChildren(true);
  TreeViewUI_RefreshImage();
}

void TSOMDB_Database::TreeViewUI_AddChildsOnExpand() {
  if (!FDatabase) return;
  // With a duplicate name a lookup by name could reach the other database, so such a node refuses
  // to open at all.
  if (FDatabase->DuplicateName) throw EStavixError::CreateResFmt(kSOMMsgDuplicateDB, {});
  TPJO_Database* db = NodeSDODatabase();
  if (!db) return;
  TSOM_Progress* progress = SOMProgress();
  if (progress) {
    progress->Start(GetMessage(2368), 0, false);
    progress->Step(GetMessage(1997));
  }
  try {
    // The state is tested again under the lock, because another thread may have opened the
    // connection while this one was waiting. The first test saves the lock when the connection is
    // already open.
    if (!db->IsOpen()) {
      std::lock_guard<std::recursive_mutex> lock(FDatabase->Guard());
      if (!db->IsOpen()) db->StavixOpen(false, String());
    }
    if (db->OneTableSetDB()) {
      // If reading the projects fails, the connection is closed again before the exception goes
      // on. Otherwise the database would count as open while its node shows no projects. The outer
      // handler then ends the progress display, which the normal path does after the block.
      try {
        if (db->ZODIProjectManager()) AddZODIProjectNodes();
        else AddProjectNodes();
      } catch (...) {
        db->SDO_CloseDataBase();
        throw;
      }
    }
  } catch (...) {
    if (progress) progress->Finish();
    throw;
  }
  if (progress) progress->Finish();
  TreeViewUI_RefreshImage();
  if (!db->OneTableSetDB()) {
    // an older structure: only converted, never listed
    MessageDlg(GetMessage(2108) + u"\r\n\r\n" + GetMessage(2117), GetMessage(2325), TMsgDlgType::mtInformation);
    return;
  }
  // These folders are added after the projects. AddProjektNode relies on this order when it
  // inserts a later project before the objects folder.
  if (db->SOM_AddDBQueries() && !db->DatabaseDefs().FHideDBSysQueries) {
    TreeViewUI_AddChildNode(AddClassToCollection(TSOMDB_Objects::StaticClassInfo()), this);
    TreeViewUI_AddChildNode(AddClassToCollection(TSOMDB_MesPoints::StaticClassInfo()), this);
  }
  TSClass_ObjectTypeDefinitions* otd = db->DatabaseOTD();
  std::shared_ptr<const TSClass_SQSystemQueries> queries = SystemQueries();
  // System queries need object type definitions in the database and at least one query meant for
  // the database level; otherwise no nodes are created for them.
  if (otd && otd->Count() > 0 && queries && queries->HasNodeQueries(TSQ_QueryParentNodeType::sqqn_Database, *db))
    AddSystemQueriesNodes(TSQ_QueryParentNodeType::sqqn_Database, uint8_t(3), String());
  if (db->DOCUMENTS_ShowDocumentsOnNode(int(TADCObjectNode::adcn_DataBase))) AddDocumentsNode();
}

bool TSOMDB_Database::AddProjectNodes() {
  TPJO_Database* db = NodeSDODatabase();
  auto list = TS_Stavix::CreateRoot<TSClass_ProjectList>();
  // IgnoreWhere is normally false; COM_OpenDatabase sets it for the duration of its expansion.
  db->PRJMAN_ReadProjectList(*list, false, IgnoreWhere);
  for (int i = 0; i < list->Count(); ++i) AddProjektNode(*list->Project(i));
  return list->Count() > 0;
}

TSOM_Elementar* TSOMDB_Database::PrepareUniqueAddLocation() {
  TPJO_Database* db = NodeSDODatabase();
  if (!db) return nullptr;
  // the tables are prepared in the open database
  ExpandNode();
  db->TABLES_UniquePrepareDatabase();
  // The objects folder may be absent because the settings hide the database queries. It is then
  // created for this purpose, so that there is a place for the query of new locations.
  TSOM_Elementar* folder = GetLocationsNode();
  if (!folder) {
    folder = static_cast<TSOM_Elementar*>(AddClassToCollection(TSOMDB_Objects::StaticClassInfo()));
    TreeViewUI_AddChildNode(folder, this);
  }
  ExpandNode();
  folder->ExpandNode();
  // The caption contains the current date, so there is one such query per day: the first call of a
  // day creates it and later calls find and reuse it through the comparison below.
  const String name = GetMessage(1597) + u" " + ShortDate(Ext_Str::NowDateTime());
  for (TSOM_Elementar* child : NodeChildren(*folder))
    if (child->NodeKind() == TSOMNodeKind::ObjectQuery && child->GetUserClassName() == name) {
      // The definition already exists, but its query may not have been loaded yet, so this is made
      // up for before the node is handed out.
      child->ObjectQueryNeeded();
      return child;
    }
  auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  query->SetQueryName(name);
  query->InitCreateLocNowQuery(db->SDO_GetPrefixTabName(u"LOC_LOCREG"));
  TPJO_PrjDefs* defs = db->DatabaseDEF();
  if (!defs) return nullptr;
  // The query is stored among the database's own definitions under DBDEF, where a project would
  // use its identifier. The node is built from the stored definition, and without one the answer
  // is null.
  TPJO_PrjDefObj* def = db->PRJDEF_AddQuery(*query, u"DBDEF", *defs);
  return def ? folder->AddLocQueryKnoten(def, -1) : nullptr;
}

bool TSOMDB_Database::AddZODIProjectNodes() {
  TPJO_Database* db = NodeSDODatabase();
  // the owner's projects and those of all users (values bound)
  TSDO_SQLCondition condition;
  condition.Text(u"(DB_USER = ").Value(db->SDO_GetObjOwner()).Text(u") OR (DB_USER = ").Value(u"ALLUSERS").Text(u")");
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  db->ReadUnstructuredTableData(db->ZODIProjectManagerName(), u"*", condition, u"PBEZ", false, *table,
                                TReadTableContentOptions{});
  for (int i = 0; i < table->RecordCount(); ++i) {
    TSClass_Record* record = table->GetRecord(i);
    // The table is read with all its columns and addressed by position: column 0 gives the number,
    // column 3 the option and column 1 the name. A change in the column order of that table would
    // mix these up.
    AddZODIProject(record->GetValueInt(0), record->GetValueInt(3), record->GetValue(1));
  }
  return table->RecordCount() > 0;
}

TSOM_Elementar* TSOMDB_Database::AddZODIProject(int32_t projectNumber, int32_t option, const String& name) {
  TPJO_Database* db = NodeSDODatabase();
  if (!db || !NodeFactories().ObjectQuery) return nullptr;
  auto def = new TPJO_PrjDefObj();
  def->Obj_Free = true;  // owned by the node
  def->Obj_Name = name;
  // Numbers below 10000 get option 1 whatever the table says. Number 9999 with option 5 is stored
  // with 1, number 10000 with option 5 keeps the 5.
  def->Obj_Opt = projectNumber >= 10000 ? option : 1;
  def->Obj_Desc = IntToStr(projectNumber);
  def->Obj_EnhDesc = u"$LFUGPRJQUERY";
  auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  query->InitZODIProjectQuery(projectNumber, db->OneTableSetPrefix(), u".LONGNAME");
  def->Obj_TSData = std::move(query);
  TSOM_Elementar* node = nullptr;
  try {
    // The definition belongs to this method until the factory has returned a node. If the factory
    // throws or gives null, it is deleted here; afterwards the node frees it because Obj_Free is
    // set.
    node = NodeFactories().ObjectQuery(*this, def, PR_Project);
  } catch (...) {
    delete def;
    throw;
  }
  if (!node) {
    delete def;
    return nullptr;
  }
  TreeViewUI_AddChildNode(node, this);
  return node;
}

TSOM_Elementar* TSOMDB_Database::GetLocationsNode() const {
  // Null is a regular answer: the folder exists only after an expansion, and at database level
  // only if the settings show the database queries.
  std::vector<TSOMDB_Objects*> list = ChildrenOf<TSOMDB_Objects>(*this);
  return list.empty() ? nullptr : list.front();
}

TSOM_Elementar* TSOMDB_Database::GetMesPointsNode() const {
  std::vector<TSOMDB_MesPoints*> list = ChildrenOf<TSOMDB_MesPoints>(*this);
  return list.empty() ? nullptr : list.front();
}

std::vector<TSOMDB_Project*> TSOMDB_Database::ProjectNodes() const { return ChildrenOf<TSOMDB_Project>(*this); }

TSOMDB_Project* TSOMDB_Database::SearchProjektKnoten(const String& prjId) const {
  // Finds projects that have a node, not those that merely exist in the database. Identifiers are
  // compared exactly, letter case included. ProjektNeeded goes further and can read the project
  // list.
  for (TSOMDB_Project* node : ProjectNodes())
    if (node->PRJ_ID() == prjId) return node;
  return nullptr;
}

TSOMDB_Project* TSOMDB_Database::SearchProjektKnotenByAlias(const String& alias) const {
  for (TSOMDB_Project* node : ProjectNodes())
    if (node->ProjectParams && node->ProjectParams->PrjAlias() == alias) return node;
  return nullptr;
}

TSOMDB_Project* TSOMDB_Database::AddProjektNode(const TSClass_ProjectParams& params) {
  TSOM_Elementar* folder = GetLocationsNode();
  TSOMDB_Project* node;
  if (folder) {
    // Inserting at the index of the objects folder keeps the projects in front of the query
    // folders, in the collection as well as in the tree.
    node = static_cast<TSOMDB_Project*>(InsertClassToCollection(IndexOf(folder), TSOMDB_Project::StaticClassInfo()));
    // The node gets a copy of the parameters, so the caller's list may be freed afterwards. The
    // copy comes before the tree call, because caption and identifier of the node are read from
    // it.
    node->ProjectParams->AssignClass(&params);
    TreeViewUI_InsertChildNode(folder, node);
  } else {
    node = static_cast<TSOMDB_Project*>(AddClassToCollection(TSOMDB_Project::StaticClassInfo()));
    node->ProjectParams->AssignClass(&params);
    TreeViewUI_AddChildNode(node, this);
  }
  return node;
}

bool TSOMDB_Database::CreateProject(const String& projectID, const String& projectName, const String& projectAuthor,
                                    const String& projectAlias, const std::vector<String>& enhancedValues,
                                    bool imperialUnits, String& errorMsg) {
  TPJO_Database* db = NodeSDODatabase();
  if (!db || !FDatabase) return false;
  auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  // Nothing has been written yet at this point, so refused input leaves database and tree
  // unchanged and the caller can show errorMsg.
  if (!db->PRJMAN_PrepareProjectParams(*params, projectID, projectName, projectAuthor, projectAlias, enhancedValues,
                                       imperialUnits, errorMsg))
    return false;
  // The database name belongs to the key under which a project is found in the registry. Without
  // it the node could not tell whether its project is open.
  params->SetPrjDatabaseName(DatabaseName());
  // a workflow-managed database gives a new project its further texts
  if (db->ProjectCreateProcFIBV_WFM()) FDatabase->PROJECT_GetFIBV_WFM_Info(*params);
  FDatabase->PROJECT_Create(*params);
  // The node is made after the project has been created in the database, so an exception during
  // creation leaves no node without a project behind. Expanding it then opens the new project.
  TSOMDB_Project* node = AddProjektNode(*params);
  node->TreeViewUI_SelectNode();
  node->ExpandNode();
  return true;
}

bool TSOMDB_Database::ModifyProject(TSClass_DatabaseProject& project, const String& projectName,
                                    const String& projectAuthor, const String& projectAlias,
                                    const std::vector<String>& enhancedValues, String& errorMsg) {
  TPJO_Database* db = NodeSDODatabase();
  if (!db) return false;
  TSClass_ProjectParams* params = project.ProjectParams();
  // The new values are tried on a separate object first. The parameters of the open project are
  // changed only once the check has passed, so a refusal leaves them as they were.
  auto check = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  if (!db->PRJMAN_PrepareProjectParams(*check, params->PrjID(), projectName, projectAuthor, projectAlias,
                                       enhancedValues, false, errorMsg))
    return false;
  params->SetPrjName(projectName);
  params->SetPrjAuthor(projectAuthor);
  params->SetPrjAlias(projectAlias);
  // the enhanced project manager keeps report, title, client, geographic
  // position and the two FDBB parties, in this order
  const bool enhanced = db->ZERUVOProjectManager();
  if (enhanced) {
    TSClass_StringList* extra = params->EnhancedProjectParams();
    extra->FreeAll();
    // Six entries are always written, because their meaning depends on the position. With four
    // values given, entries five and six become empty strings; a seventh value is ignored.
    for (size_t i = 0; i < 6; ++i) extra->AddString(i < enhancedValues.size() ? enhancedValues[i] : String());
  }
  db->PRJMAN_Prepare();
  db->PRJMAN_HandleProjectParams(TExeCmdAction::tecmd_update, *params);
  if (TSOMDB_Project* node = SearchProjektKnoten(params->PrjID())) {
    // The node holds its own copy of the parameters, so it has to be brought up to date separately
    // before the caption is drawn anew. A project without a node in this tree is still changed in
    // the database.
    node->ProjectParams->AssignClass(params);
    node->TreeViewUI_RefreshNodeName();
  }
  if (enhanced) {
    try {
      project.LOCDEF_PrepareFirstG1BORLOGDefaults();
    } catch (const std::exception&) {
      // the defaults of the first borehole are a convenience only
    }
  }
  return true;
}

void TSOMDB_Database::DeleteProject(TSOMDB_Project& node) {
  TPJO_Database* db = NodeSDODatabase();
  if (!db || !node.ProjectParams) return;
  TreeViewUI_BeginUpdate();
  try {
    // The identifier is copied first, because it is still needed after the node has been closed.
    // The method host is told before anything is removed, while project and nodes still exist.
    const String prjId = node.PRJ_ID();
    if (TSOM_MethodHost* host = SOMMethodHost()) host->ProjectDeleted(db, prjId);
    node.Close();
    // First the stored group entries go, then the nodes and results that show objects of the
    // project elsewhere in this database, such as in database queries. The value -1 stands for all
    // objects of the project. The project itself is deleted after that, and its node last, so a
    // failed deletion leaves the node in the tree.
    db->PRJDEF_DeleteObjectsInGroups(prjId, -1);
    ObjectWasDeleted(prjId, -1);
    db->PROJECT_Delete(*node.ProjectParams);
    DeleteProjektNode(&node);
  } catch (...) {
    // The update started above has to be ended on the exception path as well, or the tree would
    // stay in its update state.
    TreeViewUI_EndUpdate();
    throw;
  }
  TreeViewUI_EndUpdate();
}

TSOMDB_Project* TSOMDB_Database::ProjektNeeded(const String& prjId) {
  TSOMDB_Project* node = SearchProjektKnoten(prjId);
  TPJO_Database* db = NodeSDODatabase();
  // The second search is for databases whose project list is switched off in the settings, where a
  // project can exist without a node. The full list is read, but just the wanted project gets a
  // node.
  if (!node && db && db->IsOpen() && !ReadRegBool(u"Database", DatabaseName(), u"ShowProjectList", true)) {
    auto list = TS_Stavix::CreateRoot<TSClass_ProjectList>();
    db->PRJMAN_ReadProjectList(*list, true, true);
    for (int i = 0; i < list->Count(); ++i)
      if (list->Project(i)->PrjID() == prjId) {
        AddProjektNode(*list->Project(i));
        break;
      }
    node = SearchProjektKnoten(prjId);
  }
  // The method never returns null: either the project node is there and expanded, or an exception
  // names the identifier.
  if (!node) throw EStavixError::CreateResFmt(kSOMMsgProjectNotFound, {prjId});
  node->ExpandNode();
  return node;
}

void TSOMDB_Database::DeleteProjektNode(TSOM_Elementar* node) {
  if (!node || !node->Is<TSOMDB_Project>()) return;
  // The selection moves to the database first, so that it does not rest on a node about to
  // disappear. The history entry is removed while the node exists, since the project identifier is
  // read from it.
  TreeViewUI_SelectNode();
  static_cast<TSOMDB_Project*>(node)->DeleteFromHistory();
  TreeViewUI_RemoveChildNode(node);
}

namespace {
void ObjectWasDeletedIn(TSOM_Elementar& node, const String& projectId, int32_t objectId) {
  std::vector<TSOM_Elementar*> children = NodeChildren(node);
  for (TSOM_Elementar* child : children) {
    const TSOMNodeKind k = child->NodeKind();
    if (k == TSOMNodeKind::Object || k == TSOMNodeKind::MesPoint) {
      TSClass_SQResultObject* object = child->GetQueryResultObject();
      TSClass_SQQuery* query = child->GetObjectQuery();
      // An objectId of -1 matches all objects of the project, another value just the one location.
      // Nodes of both kinds are tested, so the measuring points of a deleted location go as well.
      if (child->PRJ_ID() == projectId && object && query && (objectId == -1 || child->LOC_ID() == objectId)) {
        // only the node's own result object goes: the other measuring points
        // of the location keep theirs until the walk reaches their nodes
        TSClass_SQResult* result = query->QueryResult();
        TSClass_SQResultObjects* objects = result ? result->GetObjects() : nullptr;
        // The result object is freed only if it is in the list of this query's result. This
        // happens before the node is removed, because query and result were reached through that
        // node.
        if (objects && objects->IndexOf(object) >= 0) objects->FreeCollectionItem(object);
        node.TreeViewUI_RemoveChildNode(child);
        // The child no longer exists after its removal, so the loop must not go on to the
        // recursive call with it.
        continue;
      }
    } else if ((k == TSOMNodeKind::ObjectQuery || k == TSOMNodeKind::MesQuery) && NodeChildren(*child).empty()) {
      // A query node without children can still hold a result. There are no object nodes to walk
      // in that case, so the entries are taken out of the query directly.
      if (TSClass_SQQuery* query = child->GetObjectQuery()) query->DeleteResultObj(projectId, objectId);
    }
    ObjectWasDeletedIn(*child, projectId, objectId);
  }
}
}  // namespace

void TSOMDB_Database::ObjectWasDeleted(const String& projectId, int32_t objectId) {
  ObjectWasDeletedIn(*this, projectId, objectId);
}

void TSOMDB_Database::Close() {
  TPJO_Database* db = NodeSDODatabase();
  // The method host is asked first and can refuse, for example because of open documents; in that
  // case nothing has been changed yet.
  if (TSOM_MethodHost* host = SOMMethodHost())
    if (!host->AllAgreeCloseDocuments(db)) return;
  // The projects are closed while the connection is still open, then the registry drops what it
  // holds for this database, and only then is the connection closed. The child nodes go last, as
  // the project nodes are needed for the first step.
  for (TSOMDB_Project* project : ProjectNodes()) project->Close();
  if (TSClass_Databases* registry = Registry()) registry->RemoveDatabaseProjects(DatabaseName());
  if (db && db->IsOpen()) db->SDO_CloseDataBase();
  TreeViewUI_RemoveChildNodes();
  // Brings back the offer to expand, so that the user can open the database again from the same
  // node.
  TreeViewUI_SetHasChildren(true);
  TreeViewUI_RefreshImage();
  if (TreeViewUI_NodeIsSelected()) PostMainWindowRequest(6, 0);
}

void TSOMDB_Database::GetMethodList() {
  AddPopupMethod(CWT_DBPropertys, GetMessageEllipsis(2416));
  TPJO_Database* db = NodeSDODatabase();
  if (!db) return;
  TSClass_StavixConfig* config = StavixConfig();
  // The list is built in three stages: a closed database gets the methods for opening and
  // connection care, an open one of an older structure can be closed or converted, and the
  // complete list follows for a current structure. The first two stages return early.
  if (!db->IsOpen()) {
    AddIconMethod(CWT_OpenDatabase, 5, 2325);
    if (config && config->GetConfigDatabase()->UserADODatabases && db->UserRegistry()) {
      AddIconMethod(CWT_DBConnectionCreate, 98, 7679);
      AddIconMethod(CWT_DBConnectionDelete, 99, 7677);
    }
    if (Publication_CanSendData()) AddIconMethod(CWT_Publication, 150, 2277);
    return;
  }
  if (!db->OneTableSetDB()) {
    AddIconMethod(CWT_CloseDatabase, 6, 2326);
    if (UserLanguage() != TResourceLanguage::sstr_russian) AddIconMethod(CWT_ProjectConvert, 109, 7798);
    return;
  }
  const bool unique = db->DatabaseDefs().FUniqueLocationID;
  AddPopupMethod(CWT_DatabaseConfig, 3219);
  AddIconMethod(CWT_CloseDatabase, 6, 2326, -1, 3195);
  AddWebPortalMethods();
  if (db->ZODIProjectManager()) {
    // New data enters in one of three ways, tested in this order: projects of the other project
    // manager, locations directly in a database with unique identifiers, or normal projects if
    // both the configuration and the database allow them.
    AddIconMethod(CWT_ProjectCreateZODI, 1, 2313);
  } else if (unique) {
    if (db->CanAddLoc()) {
      AddIconMethod(CWT_CreateLoc, 7, 2318);
      TSOM_MethodHost* host = SOMMethodHost();
      // Adding objects is not offered a second time while that module is already open.
      if (!host || !host->ModuleIsOpen(CWT_DatabaseAddObjects)) AddIconMethod(CWT_DatabaseAddObjects, 20, 2393);
    }
  } else if (AllowPrjCreate && db->AllowPrjCreate()) {
    AddIconMethod(CWT_ProjectCreate, 1, 2313);
  }
  TSClass_StavixConfigSpecialFunctions* sf = config ? config->GetConfigSpecialFunctions() : nullptr;
  const bool dataTypes = !db->IsReadOnly() && db->AllowDatTypMan();
  if (dataTypes) AddIconMethod(CWT_MesDB_DTM, 35, 6208);
  if (dataTypes && sf && sf->NetworkVuvar &&
      (UpperCaseAscii(GetUserClassName()) == u"STV" || UpperCaseAscii(GetUserClassName()) == u"STVTEST"))
    AddIconMethod(CWT_VuvarImportWst, 50, 7125);
  if (db->CanCopyProject() && !unique) AddIconMethod(CWT_ProjectCopyAll, 61, 2558);
  if (db->DOCUMENTS_AllowOnNode(int(TADCObjectNode::adcn_DataBase))) AddIconMethod(CWT_ADCManager, 88, 2843);
  if (sf && sf->NetworkZORUV && db->CanAddLoc() && db->LocCreateDOZA() &&
      ReadRegBool(u"Database", DatabaseName(), u"ShowProjectList", true))
    AddIconMethod(CWT_LGRBIMPEXT, 20, 9016);
  if (sf && sf->DBSep3Convert) AddIconMethod(CWT_ImportQueries, 17, 2450);
  if (sf && sf->NetworkVuvar) AddIconMethod(CWT_SurferISOLine, 118, 3757);
  AddIconMethod(CWT_EGIS_ChooseMap, 34, 4933);
  AddIconMethod(CWT_Publication, 150, 2277);
  if (sf && sf->ImportMobileSDF) AddIconMethod(CWT_ImportMobileSDF, 137, 8356);
  // the Name=Value lines of the database's configuration section: the first
  // line of that name (letter case ignored) gives the value
  for (const String& line : db->DatabaseDefs().ConfigParams) {
    const size_t eq = line.find(u'=');
    if (eq == String::npos || !SameText(StringView(line).substr(0, eq), u"DOZEZODIDEZOZO")) continue;
    // The search ends at the first line with this name whatever its value, so a later line with
    // the value 1 does not switch the method on.
    if (StringView(line).substr(eq + 1) == u"1") AddIconMethod(CWT_VOZE_Geothermie, 46, 9270);
    break;
  }
}

void TSOMDB_Database::AddWebPortalMethods() {
  TPJO_Database* db = NodeSDODatabase();
  if (!db) return;
  String url = db->DatabaseDefs().FWebPortalDatabase;
  if (url.empty()) return;
  // the web-GIS settings of the user who owns the database's objects
  TSClass_StavixUsersConfig* users = StavixUsersConfig();
  // Without such a user, or without web-GIS settings for him, the address is used as it stands in
  // the database settings. With them, the settings fill in its parameters first.
  TSClass_StavixUser* owner = users && users->StavixUsers() ? users->StavixUsers()->FindUser(db->SDO_GetObjOwner())
                                                             : nullptr;
  if (owner && owner->WGISConfig()) {
    String expanded;
    owner->WGISConfig()->AssignWGISParams(url, expanded);
    url = expanded;
  }
  AddWebPortalMethod(url, String());
}

bool TSOMDB_Database::Publication_CanSendData() const {
  TPJO_Database* db = NodeSDODatabase();
  // Sending from a database needs a closed connection to a desktop database, while a project node
  // needs an open project for the same method. GetMethodList asks this in its branch for closed
  // databases.
  if (IsHiddenMethod(CWT_SendData) || !db || db->IsOpen()) return false;
  TSClass_StavixConfig* config = StavixConfig();
  return config && db->SDO_IsDesktopDataBase(config->GetStavixIniFileName()) && db->CanCopyProject();
}

bool TSOMDB_Database::Publication_CanCreateDatabaseReport() const {
  return !IsHiddenMethod(CWT_CreateDatabaseReport) && IsOpen();
}

bool TSOMDB_Database::PluginDB(const TQ3_PluginNodeDesc& desc) const {
  const String param = desc.GetDBParam();
  // An empty parameter, 0 and 1 fit all databases, 2 fits an open structure of the current kind,
  // and another text is taken as the name of the one database the plugin is meant for.
  if (param.empty() || param == u"0" || param == u"1") return true;
  TPJO_Database* db = NodeSDODatabase();
  if (param == u"2") return db && db->OneTableSetDB();
  return SameText(param, DatabaseName());
}

bool TSOMDB_Database::PluginEnable(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const {
  (void)plugin;
  if (desc.NodeID != 2 || !PluginDB(desc)) return false;
  if (desc.GetMustBeOpen() && !IsOpen()) return false;
  if (desc.GetMustBeClose() && IsOpen()) return false;
  return true;
}

String TSOMDB_Database::GetPluginExecuteParams(int32_t left, int32_t top) const {
  return inherited::GetPluginExecuteParams(left, top) + GetPluginDBParams();
}

bool TSOMDB_Database::PrepareObjectQuery(TSClass_SQQuery& query) {
  TPJO_Database* db = NodeSDODatabase();
  if (!db) return false;
  // The two empty strings stand where a project node passes its column and condition, so this
  // query is not limited to one project.
  query.InitSimpleLocQuery(db->SDO_GetPrefixTabName(u"LOC_LOCREG"), String(), String(), false);
  return true;
}

bool TSOMDB_Database::GetADCLinkInfo(TSOM_ADCLinkInfo& info) const {
  info = TSOM_ADCLinkInfo();
  // Documents of the database itself are stored under this fixed pair instead of a project and
  // object identifier. PrepareUniqueAddLocation and the project nodes use the same scheme: DBDEF
  // for the database, the project identifier for a project.
  info.PRJID = u"DBDEF";
  info.INVID = u"DATABASE";
  info.LinkObjType = TADC_TreeEntryType::AdcTet_Database;
  info.Database = NodeSDODatabase();
  info.ReadOnly = info.Database && info.Database->ADCReadOnly();
  return true;
}

TADC_TreeEntryType TSOMDB_Database::GetADCLinkObjType() const { return TADC_TreeEntryType::AdcTet_Database; }

// ------------------------------------------------------------ extended object nodes

TSOM_Elementar* TSOMDB_Database::SelectionNode() const {
  std::vector<TSOMDB_ObjectsSelection*> list = ChildrenOf<TSOMDB_ObjectsSelection>(*this);
  return list.empty() ? nullptr : list.front();
}

void TSOMDB_Database::PrepareExtendedObjectNodes() {
  TPJO_Database* db = NodeSDODatabase();
  // Calling this again does nothing once the selection node exists, so callers can prepare the
  // nodes each time they need them.
  if (!db || SelectionNode()) return;
  TS_Stavix* selection = AddClassToCollection(TSOMDB_ObjectsSelection::StaticClassInfo());
  TreeViewUI_AddChildNode(selection, this);
  // The branch for single objects has one fixed query for locations, one for measuring points and
  // one documents node; the group branch starts empty. AddExtendedObjectNodes looks these nodes up
  // by type and depends on this structure.
  auto* single = static_cast<TSOM_Elementar*>(
      selection->AddClassToCollection(TSOMDB_ObjectsSelectionSingle::StaticClassInfo()));
  selection->TreeViewUI_AddChildNode(single, selection);
  AddRuntimeLocGroup(*single, GetMessage(2330), 126);
  AddRuntimeMesGroup(*single, GetMessage(2379), 158);
  AddRuntimeAdcGroup(*single, GetMessage(2857));
  TS_Stavix* group = selection->AddClassToCollection(TSOMDB_ObjectsSelectionGroup::StaticClassInfo());
  selection->TreeViewUI_AddChildNode(group, selection);
}

TPJO_PrjDefObj* TSOMDB_Database::AddDBExtObjGroup(TPJO_Database& db, int groupResultType, const String& groupName) {
  auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  query->SetQueryResultType(groupResultType == 1 ? TSQ_QueryResultType::sqqrt_mes : TSQ_QueryResultType::sqqrt_loc);
  query->SetQueryName(groupName.empty() ? GetMessage(2350) : groupName);
  query->SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_group);
  query->SetQueryType(TSQ_QueryType::sqsqt_ExtObj);
  auto def = std::make_unique<TPJO_PrjDefObj>();
  def->Obj_Ident = -1;
  def->Obj_Desc = groupResultType == 1 ? u"MESEXGRP" : u"LOCEXGRP";
  // The name is taken from the query before the query is moved into the definition in the next
  // line; the other order would read through an empty pointer.
  def->Obj_Name = query->QueryName();
  def->Obj_TSData = std::move(query);
  if (!db.DatabaseDEF()) return nullptr;
  // Until here the definition is freed automatically, also when there is no definition list to
  // take it. After the release the list of the database holds it, and the caller gets a plain
  // pointer it must not delete.
  TPJO_PrjDefObj* raw = def.release();
  db.DatabaseDEF()->Insert(raw);
  return raw;
}

TSOM_Elementar* TSOMDB_Database::AddRuntimeLocGroup(TSOM_Elementar& parent, const String& name, int32_t image) {
  TPJO_Database* db = NodeSDODatabase();
  TPJO_PrjDefObj* def = db ? AddDBExtObjGroup(*db, 0, name) : nullptr;
  return def ? parent.AddLocQueryKnoten(def, image) : nullptr;
}

TSOM_Elementar* TSOMDB_Database::AddRuntimeMesGroup(TSOM_Elementar& parent, const String& name, int32_t image) {
  TPJO_Database* db = NodeSDODatabase();
  TPJO_PrjDefObj* def = db ? AddDBExtObjGroup(*db, 1, name) : nullptr;
  return def ? parent.AddMesQueryKnoten(def, image) : nullptr;
}

TSOM_Elementar* TSOMDB_Database::AddRuntimeAdcGroup(TSOM_Elementar& parent, const String& name) {
  auto* node = static_cast<TSOMDB_ObjectsSelectionDoc*>(
      parent.AddClassToCollection(TSOMDB_ObjectsSelectionDoc::StaticClassInfo()));
  node->SOMName = name.empty() ? GetMessage(2857) : name;
  parent.TreeViewUI_AddChildNode(node, &parent);
  return node;
}

namespace {
TSOM_Elementar* FindQueryInSubtree(const TSOM_Elementar& node, TSOMNodeKind kind, const String& caption) {
  // The search goes down one branch completely before the next sibling is tried, and the caption
  // has to match exactly. The start node itself is not tested.
  for (TSOM_Elementar* child : NodeChildren(node)) {
    if (child->NodeKind() == kind && child->GetUserClassName() == caption) return child;
    if (TSOM_Elementar* found = FindQueryInSubtree(*child, kind, caption)) return found;
  }
  return nullptr;
}

// Adds the objects of the lines (INVID=name) to the query's result; answers
// the objects added (project id, location number, INVID).
struct AddedObject {
  // One entry for each object that was really added. Objects already in the result do not appear,
  // so an empty list tells the caller that nothing new has to be drawn.
  String PrjId, Invid;
  int32_t LocId = 0;
};
std::vector<AddedObject> AddObjectsToGroup(TPJO_Database& db, TSClass_SQQuery& query, const std::vector<String>& lines,
                                           bool mes) {
  std::vector<AddedObject> added;
  TSClass_Databases* registry = Registry();
  for (const String& line : lines) {
    const size_t eq = line.find(u'=');
    // The line is split at its first equals sign, so the name may contain further ones. A line
    // without the sign is taken as a bare identifier with an empty name.
    const String invidText = eq == String::npos ? line : line.substr(0, eq);
    const String name = eq == String::npos ? String() : line.substr(eq + 1);
    auto invid = TS_Stavix::CreateRoot<TSClass_Invid>();
    invid->SetInvid(invidText);
    // The objects may come from projects that are not open; the registry supplies a project object
    // for them. A line whose project cannot be supplied is passed over and the others are still
    // added.
    TSClass_DatabaseProject* project =
        registry ? registry->VirtualProjectNeeded(db, invid->PrjId()) : nullptr;
    if (!project) continue;
    TSClass_SQResult* result = query.QueryResult();
    if (!result) continue;
    if (mes) {
      // An object already in the result is passed over, so repeated calls do not list it twice.
      // The project has to be known to the result before the object is added, for measuring points
      // and locations alike.
      if (result->GetObjects()->FindMesPointObject(invidText)) continue;
      result->CheckAddProject(*project->ProjectParams());
      result->GetObjects()->AddMesPointObject(invidText, name);
    } else {
      if (result->GetObjects()->FindLocationObject(invid->PrjId(), invid->Locid())) continue;
      result->CheckAddProject(*project->ProjectParams());
      result->GetObjects()->AddLocationObject(invid->PrjId(), invid->Locid(), name);
    }
    added.push_back({invid->PrjId(), invidText, invid->Locid()});
  }
  return added;
}

// Fills a documents group with the documents whose ids the lines name;
// answers the element of the first document read.
TSOM_Elementar* FillDocumentsGroup(TPJO_Database& db, TSOMDB_ObjectsSelectionDoc& group,
                                   const std::vector<String>& lines) {
  std::vector<int32_t> ids;
  for (const String& line : lines) {
    int64_t id = 0;
    // Lines that are not a number from 1 to 2147483647 are dropped without a message. If none
    // remains, the database is not asked at all.
    if (TryStrToInt64(Ext_Str::Trim(line), id) && id > 0 && id <= INT32_MAX) ids.push_back(int32_t(id));
  }
  if (ids.empty()) return nullptr;
  StavixPtr<TSClass_Table> table = db.DOCUMENTS_GetADCDatasByIDs(ids, 8);
  if (!table) return nullptr;
  TSOM_Elementar* first = nullptr;
  for (int i = 0; i < table->RecordCount(); ++i) {
    TSClass_Record* record = table->GetRecord(i);
    // Field 0 holds the document id and field 1 has to be filled; a record without it gets no
    // element.
    if (!record || record->GetValue(1).empty()) continue;
    TSOM_Elementar* element = group.HasADCID(record->GetValueInt(0));
    // A document that already has an element in the group is reused, and it can still be the one
    // that is returned. This lets the caller select it when it is requested again.
    if (!element) {
      auto* doc = static_cast<TSOMDB_ObjectsSelectionDocElement*>(
          group.AddClassToCollection(TSOMDB_ObjectsSelectionDocElement::StaticClassInfo()));
      doc->ADCObject = db.DOCUMENTS_CreateADCObjectFromRecord(*record, String(), String());
      group.TreeViewUI_AddChildNode(doc, &group);
      element = doc;
    }
    if (!first) first = element;
  }
  return first;
}
}  // namespace

void TSOMDB_Database::AddExtendedObjectNodes(const std::vector<String>& invids, int objectType,
                                             TExtendedObjectNodesOptions options, const String& name) {
  TSOM_Elementar* selection = SelectionNode();
  TPJO_Database* db = NodeSDODatabase();
  if (invids.empty() || !selection || !db) return;
  // options is a bit set whose enumeration values are bit numbers, so a value is tested by
  // shifting 1 by it.
  const bool noTreeSelection = options & (1u << teon_noTreeSelection);
  if (objectType == 3) {
    // documents, when the database keeps them
    if (!db->DOCUMENTS_CanUse()) return;
    // Exactly one identifier without the teon_NoSingleObjects option goes to the fixed documents
    // node for single objects. Two or more, or the option, create a separate documents group with
    // the given name.
    if (invids.size() != 1 || (options & (1u << teon_NoSingleObjects))) {
      std::vector<TSOMDB_ObjectsSelectionGroup*> groups = ChildrenOf<TSOMDB_ObjectsSelectionGroup>(*selection);
      if (groups.empty()) return;
      auto* group = static_cast<TSOMDB_ObjectsSelectionDoc*>(AddRuntimeAdcGroup(*groups.front(), name));
      FillDocumentsGroup(*db, *group, invids);
      group->TreeViewUI_ExpandNode();
      if (!noTreeSelection) group->TreeViewUI_SelectNode();
      return;
    }
    std::vector<TSOMDB_ObjectsSelectionSingle*> singles = ChildrenOf<TSOMDB_ObjectsSelectionSingle>(*selection);
    if (singles.empty()) return;
    std::vector<TSOMDB_ObjectsSelectionDoc*> docs = ChildrenOf<TSOMDB_ObjectsSelectionDoc>(*singles.front());
    if (docs.empty()) return;
    TSOM_Elementar* element = FillDocumentsGroup(*db, *docs.front(), invids);
    if (element && !noTreeSelection) element->TreeViewUI_SelectNode();
    return;
  }
  // Here 0 means locations and 1 measuring points; 3 was handled above and other values do
  // nothing.
  if (objectType != 0 && objectType != 1) return;
  const bool mes = objectType == 1;
  const TSOMNodeKind kind = mes ? TSOMNodeKind::MesQuery : TSOMNodeKind::ObjectQuery;
  // The names are read into a copy of the list, where a line has the form identifier=name. invids
  // itself stays as the caller passed it.
  std::vector<String> lines = invids;
  db->LOCATION_ReadREGNames(uint8_t(objectType), lines);
  if (invids.size() != 1 || (options & (1u << teon_NoSingleObjects))) {
    std::vector<TSOMDB_ObjectsSelectionGroup*> groups = ChildrenOf<TSOMDB_ObjectsSelectionGroup>(*selection);
    if (groups.empty()) return;
    TSOM_Elementar* group = nullptr;
    // With this option the objects are added to a group of the same name and kind anywhere below
    // the selection node. Without it, or if there is no such group, a new one is created.
    if (options & (1u << teon_UseExistingGroup)) group = FindQueryInSubtree(*selection, kind, name);
    if (!group)
      group = mes ? AddRuntimeMesGroup(*groups.front(), name, 239) : AddRuntimeLocGroup(*groups.front(), name, 239);
    if (!group) return;
    // The query has to have a result before objects can be added to it, since AddObjectsToGroup
    // passes over the lines otherwise.
    TSClass_SQQuery* query = group->ExecutedObjectQueryNeeded();
    if (!query) return;
    AddObjectsToGroup(*db, *query, lines, mes);
    group->Refresh(true, false);
    if (!noTreeSelection) group->TreeViewUI_SelectNode();
    return;
  }
  std::vector<TSOMDB_ObjectsSelectionSingle*> singles = ChildrenOf<TSOMDB_ObjectsSelectionSingle>(*selection);
  if (singles.empty()) return;
  TSOM_Elementar* queryNode = nullptr;
  // PrepareExtendedObjectNodes creates one query of each kind under the node for single objects,
  // so the first match is the right one.
  for (TSOM_Elementar* child : NodeChildren(*singles.front()))
    if (child->NodeKind() == kind) {
      queryNode = child;
      break;
    }
  if (!queryNode) return;
  TSClass_SQQuery* query = queryNode->ExecutedObjectQueryNeeded();
  if (!query) return;
  std::vector<AddedObject> added = AddObjectsToGroup(*db, *query, lines, mes);
  // The nodes are rebuilt only if something was added. When the object is already in the query,
  // its existing node is found and selected below.
  if (!added.empty()) {
    queryNode->TreeViewUI_SelectNode();
    queryNode->Refresh(true, false);
  }
  if (noTreeSelection) return;
  auto invid = TS_Stavix::CreateRoot<TSClass_Invid>();
  // The part before the equals sign is the identifier; a line without the sign is used whole,
  // because substr then runs to the end of the text.
  const String first = lines.empty() ? invids.front() : lines.front().substr(0, lines.front().find(u'='));
  invid->SetInvid(first);
  TSOM_Elementar* target = mes ? static_cast<TSOMDB_MesQuery*>(queryNode)->GetMesPointNode(first)
                               : static_cast<TSOMDB_ObjectQuery*>(queryNode)->GetLocationNode(invid->PrjId(),
                                                                                               invid->Locid());
  if (target) SelectOrReselect(*target);
}

void TSOMDB_Database::CallStavixMethodFromURLParams(const String& urlParams) {
  CheckParamsLength(urlParams);
  String text = Ext_Str::ReplaceAll(urlParams, u"%20", u" ");
  String objectIds, objectType, methodId, methodParams;
  for (const String& entry : Split(text, u'&')) {
    const size_t eq = entry.find(u'=');
    const String name = eq == String::npos ? entry : entry.substr(0, eq);
    // An entry is split at its first equals sign, so a value may contain more of them. Unknown
    // names are ignored, and if a name occurs twice the later value counts.
    const String value = eq == String::npos ? String() : entry.substr(eq + 1);
    if (SameText(name, u"ObjectID")) objectIds = value;
    else if (SameText(name, u"ObjectType")) objectType = value;
    else if (SameText(name, u"MethodID")) methodId = value;
    else if (SameText(name, u"MethodParams")) methodParams = value;
  }
  // the method id is checked before anything changes in the tree
  int32_t method = 0;
  if (!methodId.empty()) {
    // An identifier that is not a number, or that IsKnownMethodIdent refuses, ends the call with
    // an exception. An empty one is allowed and means that the objects are shown without starting
    // a method.
    if (!ToInt(methodId, method) || !IsKnownMethodIdent(method))
      throw EStavixError::CreateResFmt(kSOMMsgObjectNotFound, {methodId});
  }
  PrepareExtendedObjectNodes();
  const String groupName = GetMessage(kSOMMsgGISSelection);
  // A list with a colon replaces the location group left by an earlier call.
  // AddExtendedObjectNodes is called without the option to reuse a group, so the old one would
  // otherwise stay beside the new one under the same caption.
  if (objectIds.find(u':') != String::npos)
    if (TSOM_Elementar* old = FindQueryInSubtree(*this, TSOMNodeKind::ObjectQuery, groupName))
      if (TS_Stavix* parent = old->ParentStavix) parent->TreeViewUI_RemoveChildNode(old);
  std::vector<String> invids;
  for (const String& id : Split(objectIds, u':'))
    if (!id.empty()) invids.push_back(id);
  int32_t type = 0;
  // An absent or unreadable type is treated as 0, which stands for locations in the call below.
  if (!ToInt(objectType, type)) type = 0;
  AddExtendedObjectNodes(invids, type, 0, groupName);
  if (methodId.empty()) return;
  try {
    // Method 14 takes its parameters as INI text, which is built from the parts between the
    // colons. The first part names the plugin and the others are numbered from 1: Test:5:abc
    // becomes Plugin=Test in the Params section, and Param1=5 and Param2=abc in PluginParams. For
    // other methods the text is passed on unchanged.
    if (method == 14) {
      const std::vector<String> parts = Split(methodParams, u':');
      if (!parts.empty()) {
        String ini = u"[Params]" + String(kCRLF) + u"Plugin=" + parts[0] + kCRLF + u"[PluginParams]" + kCRLF;
        for (size_t k = 1; k < parts.size(); ++k) ini += u"Param" + IntToStr(int32_t(k)) + u"=" + parts[k] + kCRLF;
        methodParams = ini;
      }
    }
    // kept with the node for the method; the settings store is not written
    LastURLMethodParams = methodParams;
    PostMainWindowRequest(58, method);
  } catch (const std::exception&) {
  }
}

// ============================================================ project node

void TSOMDB_Project::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // The object exists from creation on, so AddProjektNode can copy into it without a test. Other
  // methods still test for null, since FreeRuntimeFields releases it before the rest of the node
  // goes.
  ProjectParams = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
}

void TSOMDB_Project::FreeRuntimeFields() {
  ProjectParams.reset();
  inherited::FreeRuntimeFields();
}

String TSOMDB_Project::PRJ_ID() const { return ProjectParams ? ProjectParams->PrjID() : String(); }

bool TSOMDB_Project::IsOpen() const {
  TSClass_Databases* registry = Registry();
  // A project counts as open if the registry holds an entry for its database name and identifier.
  // The node keeps no flag of its own, so it also notices when the project is opened or closed
  // from elsewhere.
  return registry && ProjectParams &&
         registry->FindProject(ProjectParams->PrjDatabaseName(), ProjectParams->PrjID()) != nullptr;
}

String TSOMDB_Project::GetUserClassName() const {
  if (!ProjectParams) return String();
  TPJO_Database* db = GetSDODatabase();
  // The database decides how a project is captioned; without a connection the plain project name
  // is shown.
  return db ? db->GetSOMNodeText(*ProjectParams) : ProjectParams->PrjName();
}

int32_t TSOMDB_Project::GetClassImageIndex() const { return IsOpen() ? PR_ProjectOpen : PR_Project; }

String TSOMDB_Project::GetHint() const {
  if (!ProjectParams) return String();
  std::vector<String> items{u"ID: " + ProjectParams->PrjID(), ProjectParams->PrjAuthor(),
                            ShortDate(ProjectParams->PrjCreateDate()), ProjectParams->PrjAlias()};
  if (TSClass_StringList* enhanced = ProjectParams->EnhancedProjectParams())
    for (int i = 0; i < enhanced->LineCount(); ++i) items.push_back(enhanced->GetString(i));
  String hint;
  for (const String& s : items) {
    // Empty parts are left out together with their separator, so a project without author and
    // alias shows no blank lines. The parts are separated by a carriage return alone.
    if (s.empty()) continue;
    if (!hint.empty()) hint += u'\r';
    hint += s;
  }
  return hint;
}

String TSOMDB_Project::GetDetails() const {
  if (!ProjectParams) return String();
  auto colon = [](String s) {
    // Adds a colon only if the message text does not already end with one, so the result does not
    // depend on how a translation was written.
    if (s.empty() || s.back() != u':') s += u':';
    return s;
  };
  return colon(GetMessageCapitalized(6048)) + u" " + ShortDate(ProjectParams->PrjCreateDate()) + u"  " +
         colon(GetMessage(2048)) + u" " + ProjectParams->PrjAuthor();
}

void TSOMDB_Project::TreeViewUI_AddChildsOnExpand() {
  TPJO_Database* db = GetSDODatabase();
  if (!db || !ProjectParams) return;
  TSClass_Databases* registry = Registry();
  TSClass_DatabaseProject* project = nullptr;
  try {
    // Opens the project or returns the one already open. If this fails, the icon is refreshed
    // before the exception goes on, so that it shows the real state.
    if (registry) project = registry->ProjectNeeded(*ProjectParams);
  } catch (...) {
    TreeViewUI_RefreshImage();
    throw;
  }
  if (project) {
    // Comes after the project has been opened, as the history entry is created by the open project
    // object.
    AddToHistory();
    TreeViewUI_AddChildNode(AddClassToCollection(TSOMDB_Objects::StaticClassInfo()), this);
    TreeViewUI_AddChildNode(AddClassToCollection(TSOMDB_MesPoints::StaticClassInfo()), this);
    AddSystemQueriesNodes(TSQ_QueryParentNodeType::sqqn_Project, uint8_t(3), String());
    if (db->DOCUMENTS_ShowDocumentsOnNode(int(TADCObjectNode::adcn_Project))) AddDocumentsNode();
  }
  TreeViewUI_RefreshImage();
}

TSOM_Elementar* TSOMDB_Project::GetLocationsNode() const {
  std::vector<TSOMDB_Objects*> list = ChildrenOf<TSOMDB_Objects>(*this);
  return list.empty() ? nullptr : list.front();
}

TSOM_Elementar* TSOMDB_Project::GetMesPointsNode() const {
  std::vector<TSOMDB_MesPoints*> list = ChildrenOf<TSOMDB_MesPoints>(*this);
  return list.empty() ? nullptr : list.front();
}

void TSOMDB_Project::Close() {
  if (TSClass_Databases* registry = Registry())
    if (ProjectParams) registry->RemoveProject(*ProjectParams);
  TreeViewUI_RemoveChildNodes();
  TreeViewUI_SetHasChildren(true);
  TreeViewUI_RefreshImage();
}

void TSOMDB_Project::AddToHistory() {
  TSClass_DatabaseProject* project = GetProjekt();
  TSClass_StavixConfig* config = StavixConfig();
  if (!project || !config) return;
  bool hasName = false;
  const String entry = project->PROJECT_CreateString(hasName);
  if (entry.empty()) return;
  std::vector<String>& list = config->ProjectHistoryList;
  // The history is kept with the latest project first and without duplicates, compared regardless
  // of letter case. An entry found again is moved to the front in the spelling it already had.
  auto it = std::find_if(list.begin(), list.end(), [&](const String& s) { return SameText(s, entry); });
  if (it == list.end()) {
    // Keeps the list at five entries: with five present, the last one at index 4 is removed before
    // the new one is put in front. A list with fewer entries simply grows.
    if (list.size() > 4) list.erase(list.begin() + 4);
    list.insert(list.begin(), entry);
  } else {
    String kept = *it;
    list.erase(it);
    list.insert(list.begin(), kept);
  }
}

void TSOMDB_Project::DeleteFromHistory() {
  TSClass_StavixConfig* config = StavixConfig();
  if (!config) return;
  std::vector<String>& list = config->ProjectHistoryList;
  const String prjId = PRJ_ID();
  for (auto it = list.begin(); it != list.end(); ++it) {
    const std::vector<String> parts = Split(*it, u',');
    const String third = parts.size() > 2 ? parts[2] : String();
    // The project identifier is the third part of an entry separated by commas. Entries with fewer
    // parts are left alone, so a project with an empty identifier does not match them by chance.
    if (parts.size() > 2 && third == prjId) {
      list.erase(it);
      // The loop has to end here, as the iterator is no longer valid after the erase.
      return;
    }
  }
}

void TSOMDB_Project::RefreshOpenQuerys() {
  // Two passes are needed because object queries and measuring point queries are separate classes.
  // The handler is the one for executed queries.
  ProcessClass(TSOMDB_ObjectQuery::StaticClassInfo(), &TSOM_Elementar::ProcessClass_RefreshExecutedQuery, nullptr);
  ProcessClass(TSOMDB_MesQuery::StaticClassInfo(), &TSOM_Elementar::ProcessClass_RefreshExecutedQuery, nullptr);
}

void TSOMDB_Project::CheckForNewLTP(const String& ltpDesc) {
  if (TSOM_Elementar* objects = GetLocationsNode()) static_cast<TSOMDB_Objects*>(objects)->CheckForNewLTP(ltpDesc);
  if (TSOM_Elementar* points = GetMesPointsNode()) static_cast<TSOMDB_MesPoints*>(points)->CheckForNewLTP(ltpDesc);
}

void TSOMDB_Project::GetMethodList() {
  TPJO_Database* db = GetSDODatabase();
  if (!db) return;
  const bool open = IsOpen();
  TSOM_MethodHost* host = SOMMethodHost();
  // Two different questions: the first is whether the module for adding objects works on this
  // project, the second whether it is open for any node. The first blocks closing and deleting
  // this project, the second prevents the module from being offered again.
  const bool addObjWorking = host && host->ModuleIsOpenForNode(CWT_ProjectAddObj, this);
  const bool addObjOpen = host && host->ModuleIsOpen(CWT_ProjectAddObj);
  TSClass_DatabaseProject* project = GetProjekt();
  if (!open) AddIconMethod(CWT_ProjectOpen, 2, 2319);
  if (open && !addObjWorking) AddIconMethod(CWT_ProjectClose, 3, 2320);
  if (open) AddIconMethod(CWT_ProjectCreate, 104, 3295);
  if (open && project && project->CanImpLocation() && !addObjOpen) AddIconMethod(CWT_ProjectAddObj, 20, 2393);
  if (open && db->DOCUMENTS_AllowOnNode(int(TADCObjectNode::adcn_Project))) AddIconMethod(CWT_ADCManager, 88, 2843);
  if (db->CanCopyProject()) AddIconMethod(CWT_ProjectCopy, 16, 2358);
  if (open) AddIconMethod(CWT_Publication, 150, 2277);
  TSClass_StavixConfig* config = StavixConfig();
  TSClass_ObjectTypeDefinitions* otd = GlobalObjectTypeDefinitions();
  // The document is offered only if the object type is defined and the file is really present in
  // the system folder, so the method does not lead to nothing.
  if (config && otd && otd->FindObjectType(u"ABDBSEP3", false)) {
    const String folder = config->GetConfigSystem()->SyslibFolder;
    if (!folder.empty() && FileExists(IncludeTrailingPathDelimiter(folder) + u"ABVNLFB.PDF"))
      AddIconMethod(CWT_ShowABVNLfB, 76, 9001);
  }
  // Deleting has to be allowed by the database as well as by the project, and no location group
  // may be under construction. It is offered for closed projects too.
  if (!addObjWorking && !MethodIsActive(CWT_BuildLocGroup) && db->AllowPrjDelete() && ProjectParams &&
      ProjectParams->CanDelete())
    AddIconMethod(CWT_ProjectDelete, 4, 2321);
  if (config && config->GetConfigSpecialFunctions()->NetworkQuelmar && open) AddIconMethod(CWT_SampleMixer, 57, 7942);
  AddPopupMethod(CWT_Refresh, 2378);
  AddPopupMethod(CWT_PrjViewProp, GetMessageEllipsis(2416));
}

bool TSOMDB_Project::Publication_CanSendData() const {
  TPJO_Database* db = GetSDODatabase();
  if (IsHiddenMethod(CWT_SendData) || !db || !db->CanCopyProject()) return false;
  return IsOpen();
}

bool TSOMDB_Project::PluginEnable(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const {
  (void)plugin;
  if (desc.NodeID != 3) return false;
  TSOM_Elementar* dbNode = GetDataBaseKnoten();
  // The database part of the condition is judged by the database node, so the same rules for the
  // database parameter hold as for plugins on that node.
  if (!dbNode || !dbNode->NodePluginDB(desc)) return false;
  const bool open = IsOpen();
  if (desc.GetMustBeOpen() && !open) return false;
  if (desc.GetMustBeClose() && open) return false;
  const String prj = desc.GetPRJID();
  // A plugin without a project identifier fits all projects of the accepted database.
  return prj.empty() || SameText(prj, PRJ_ID());
}

String TSOMDB_Project::GetPluginExecuteParams(int32_t left, int32_t top) const {
  // The order of the parts is fixed by what is appended: the general parameters, then those of the
  // database, and the project identifier in quotation marks at the end.
  return inherited::GetPluginExecuteParams(left, top) + GetPluginDBParams() + u" \"" + PRJ_ID() + u"\"";
}

void TSOMDB_Project::AddStavixObjectPath(TSClass_StavixObjectPath& path) const {
  path.AddPathItem(u"DatabaseProjects");
  path.AddPathItem(u"DatabaseProject", PRJ_ID(), false);
}

bool TSOMDB_Project::PrepareObjectQuery(TSClass_SQQuery& query) {
  TPJO_Database* db = GetSDODatabase();
  if (!db) return false;
  const String table = db->SDO_GetPrefixTabName(u"LOC_LOCREG");
  // Limits the query to this project. Quotation marks in the identifier are doubled so that they
  // do not end the SQL text: O'K becomes ='O''K'.
  query.InitSimpleLocQuery(table, table + u".PRJ_ID", u"='" + Ext_Str::ReplaceAll(PRJ_ID(), u"'", u"''") + u"'", false);
  return true;
}

bool TSOMDB_Project::GetADCLinkInfo(TSOM_ADCLinkInfo& info) const {
  info = TSOM_ADCLinkInfo();
  TPJO_Database* db = GetSDODatabase();
  // Unlike the database node, a project without a connection gives false, and the caller finds
  // just the cleared structure.
  if (!db) return false;
  info.PRJID = PRJ_ID();
  info.INVID = u"PROJECT";
  info.LinkObjType = TADC_TreeEntryType::AdcTet_Project;
  info.Database = db;
  // Documents are read-only if either the database or the project forbids changes.
  info.ReadOnly = db->ADCReadOnly() || (ProjectParams && ProjectParams->IsReadOnly());
  return true;
}

TADC_TreeEntryType TSOMDB_Project::GetADCLinkObjType() const { return TADC_TreeEntryType::AdcTet_Project; }

// ============================================================ registration

void AddDatabaseNodeClasses() {
  static std::once_flag once;
  // May be called repeatedly and from several threads; the classes are registered once.
  std::call_once(once, [] {
    AddImplementedClass(TSOMDB_Databases::StaticClassInfo());
    AddImplementedClass(TSOMDB_DatabaseGroup::StaticClassInfo());
    AddImplementedClass(TSOMDB_Database::StaticClassInfo());
    AddImplementedClass(TSOMDB_Project::StaticClassInfo());
  });
}

}  // namespace stavix
