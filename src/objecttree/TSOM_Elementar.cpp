/*
 * Gives tree nodes their shared behaviour: making children on expansion, finding the database and
 * project they belong to, loading and running their queries, and refreshing. Context comes from
 * above, since a node asks its ancestors for the database or project and answers null where there
 * is none. A query passes through three stages, each with its own method: the definition, the
 * query loaded into it, and the executed result. Children exist from the first expansion until a
 * refresh removes them and expands again, so a pointer to a child must not be kept across a
 * refresh. Concrete query and folder nodes come from replaceable factories, and without a factory
 * such nodes are left out.
 */
#include "objecttree/TSOM_Elementar.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <map>
#include <mutex>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementInvType.h"
#include "measurements/TS_MeasurementInvTypes.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SQQuery.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objecttree/TSOMDB_Databases.h"
#include "objecttree/TSOMDB_DocumentNodes.h"
#include "objecttree/TSOMDB_MesNodes.h"
#include "objecttree/TSOMDB_ObjectNodes.h"
#include "objecttree/TSOMSY_System.h"
#include "objecttree/TS_DataEditNodeInfo.h"
#include "objecttree/TS_Invid.h"
#include "objecttree/TS_MESEditInvType.h"
#include "objecttree/TS_MESEditInvTypes.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_LocRegInfo.h"
#include "projectstore/PJO_PrjDefs.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_SQConfig.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQSystemQueries.h"
#include "queries/TS_Selector.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSOM_Elementar, TS_Stavix)

namespace {
// One progress display per thread: a display set on one thread is not seen by work running on
// another.
thread_local TSOM_Progress* tProgress = nullptr;

constexpr int32_t kImageDataTypes = 122;  // PR_DatTypes

// Equality ignoring the case of the letters a to z only.
bool SameTextAZ(StringView a, StringView b) {
  // The folding below replaces one character by one character, so texts of different length can
  // never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    // Subtracting 32 turns 'a' (97) into 'A' (65). Letters outside a to z stay as they are, so
    // "Nord" equals "NORD" but "ü" differs from "Ü".
    if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
    if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The child nodes of a node, in order.
std::vector<TSOM_Elementar*> ChildNodes(const TS_Stavix& node) {
  std::vector<TSOM_Elementar*> list;
  for (TS_Object* item : node.Items())
    if (item->IsObject()) {
      // The cast relies on IsObject having been tested first; the class test after it then drops
      // objects that are not tree nodes.
      auto* child = static_cast<TS_Stavix*>(item);
      if (child->Is<TSOM_Elementar>()) list.push_back(static_cast<TSOM_Elementar*>(child));
    }
  return list;
}

// Counts any object item, not just tree nodes, so this can answer true where ChildNodes gives an
// empty list.
bool HasChildNodes(const TS_Stavix& node) {
  for (TS_Object* item : node.Items())
    if (item->IsObject()) return true;
  return false;
}
}  // namespace

TSOM_Progress* SOMProgress() { return tProgress; }
// Answers the display that was set before, so a caller can put it back when its own work ends.
TSOM_Progress* SetSOMProgress(TSOM_Progress* progress) {
  std::swap(tProgress, progress);
  return progress;
}

TSOM_Services& SOMServices() {
  static TSOM_Services services;
  return services;
}

// Answers an empty list while no function for the names has been set in the services.
std::vector<String> SOMPublicationFileNames() {
  const auto& names = SOMServices().PublicationFileNames;
  return names ? names() : std::vector<String>();
}

// One set of factories shared by all nodes, created on first use. An unset factory is not an
// error: the methods that add nodes test for it and add nothing.
TSOM_Elementar::QueryNodeFactories& TSOM_Elementar::NodeFactories() {
  static QueryNodeFactories factories;
  return factories;
}

// ---------------------------------------------------------------- overrides

void TSOM_Elementar::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  DefaultMethod = CWT_Unknown;
  // An empty location type also marks the register fields as not yet read; LOCREGInfoNeeded tests
  // it.
  LocReg_LTDesc.clear();
  LocReg_INVID.clear();
  LocReg_X.clear();
  LocReg_Y.clear();
  LocReg_Shortname.clear();
  LocReg_Opt = 0;
}

void TSOM_Elementar::FreeRuntimeFields() {
  // The host is told before the inherited part frees anything, so it still meets a whole node when
  // it lets go of it.
  if (TSOM_MethodHost* host = SOMMethodHost()) host->NodeFreed(this);
  inherited::FreeRuntimeFields();
}

void TSOM_Elementar::TreeViewUI_HandleOnDblClick() {
  // A node that already has children does not start its default method on a double click.
  if (HasChildNodes(*this)) return;
  if (DefaultMethod != CWT_Unknown) StartPossibleAndNotActiveMethod(DefaultMethod);
}

void TSOM_Elementar::TreeViewUI_HandleExpandingEvent(bool& allow) {
  ExpandingEvent(allow);
  // The host hears of an expansion only after the children were made and only if it was allowed.
  if (allow)
    if (TSOM_MethodHost* host = SOMMethodHost()) host->NodeExpands(this);
}

void TSOM_Elementar::TabList_AddListItems(TS_Stavix* propStavix, uint8_t ident, std::vector<String>& list) const {
  (void)ident;
  if (!propStavix || !propStavix->Is<TSClass_Selector>()) return;
  TPJO_Database* db = GetSDODatabase();
  if (!db || !db->IsOpen()) return;
  // This bracketed entry comes first and is added even when the database has no measurement
  // description, so an open database gives at least one line.
  TabList_AddListItem(list, u"(" + GetMessage(3325) + u")", kImageDataTypes);
  if (TSClass_MeasurementDescription* inv = GetNodeDatabaseINV()) {
    std::vector<std::pair<String, TSClass_MeasurementDataType*>> types;
    inv->GUI_BuildDataTypesList({}, types, {TDataTypeListOption::datatlopt_ComplexDataTypes});
    for (const auto& [caption, type] : types)
      TabList_AddListItem(list, caption, type ? type->GetClassImageIndex() : -1);
  }
}

bool TSOM_Elementar::BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                                        TSClass_StavixTree& tree) const {
  if (propStavix && propStavix->Is<TSClass_Selector>()) {
    // The measurement description is null when the node has no open database; the selector is
    // asked all the same and the tree counts as built.
    static_cast<TSClass_Selector*>(propStavix)->BuildParameters(tree, nullptr, GetNodeDatabaseINV());
    return true;
  }
  return inherited::BuildParameterTree(propStavix, propId, infoHint, tree);
}

// ---------------------------------------------------------------- virtual operations

String TSOM_Elementar::GetGoogleMapsHtml(bool& showMessageOnly, std::vector<String>& tempFiles) {
  (void)tempFiles;
  showMessageOnly = true;
  return GetMessage(1933);
}

// Makes the children once. Existing children are kept as they are, so new data shows only after
// Refresh has removed them.
void TSOM_Elementar::ExpandingEvent(bool& allowExpansion) {
  if (HasChildNodes(*this)) {
    allowExpansion = true;
    return;
  }
  TreeViewUI_BeginUpdate();
  try {
    TreeViewUI_AddChildsOnExpand();
  } catch (...) {
    TreeViewUI_EndUpdate();
    // Puts the expand mark back so that the user can try again after a failure. EndUpdate is
    // called on this path too, because it must balance BeginUpdate.
    TreeViewUI_SetHasChildren(true);
    throw;
  }
  TreeViewUI_EndUpdate();
  allowExpansion = HasChildNodes(*this);
  // Nothing was added, so the expand mark goes away. Refresh sets it again, which gives the node
  // another chance to find children.
  if (!allowExpansion) TreeViewUI_SetHasChildren(false);
}

bool TSOM_Elementar::Publication_CanMesExport() const {
  // Hiding the method wins over everything else, so the kind of node and the database are not even
  // looked at.
  if (IsHiddenMethod(CWT_MesExcel)) return false;
  const TSOMNodeKind k = NodeKind();
  if (k != TSOMNodeKind::MesQuery && k != TSOMNodeKind::MesPoint && k != TSOMNodeKind::MesSelection) return false;
  TPJO_Database* db = GetSDODatabase();
  return db && db->HasDatTypes();
}

bool TSOM_Elementar::Publication_CanXMLExport() const {
  if (IsHiddenMethod(CWT_XMLExport)) return false;
  return NodeKind() == TSOMNodeKind::ObjectQuery || NodeKind() == TSOMNodeKind::Object;
}

bool TSOM_Elementar::Publication_CanAGSExport() const {
  if (IsHiddenMethod(CWT_ExportAGS) || NodeKind() != TSOMNodeKind::ObjectQuery) return false;
  TSClass_ObjectTypeDefinitions* otd = GetNodeDatabaseOTD();
  return otd && otd->HasObjectGroundDescriptionStructure();
}

bool TSOM_Elementar::Publication_CanUnzipDataSequences() const { return NodeKind() == TSOMNodeKind::ObjectQuery; }

bool TSOM_Elementar::Publication_CanGMSExport() const {
  if (NodeKind() != TSOMNodeKind::ObjectQuery) return false;
  // Asks the global object types, not those of the node's database, so the answer does not depend
  // on that database being open.
  TSClass_ObjectTypeDefinitions* global = GlobalObjectTypeDefinitions();
  return global && global->HasSLQTypes();
}

bool TSOM_Elementar::Publication_CanGroundDescriptionsExport() const {
  if (NodeKind() != TSOMNodeKind::ObjectQuery) return false;
  TPJO_Database* db = GetSDODatabase();
  // Unlike the AGS export, this one is refused when the location data is read-only, and also when
  // there is no database.
  if (!db || db->LocDataReadOnly()) return false;
  TSClass_ObjectTypeDefinitions* otd = GetNodeDatabaseOTD();
  return otd && otd->HasObjectGroundDescriptionStructure();
}

// Begins and ends with a blank so that it can be joined to a command text directly: left 10, top
// 20 and node ID 5 give " 10 20 5 ".
String TSOM_Elementar::GetPluginExecuteParams(int32_t left, int32_t top) const {
  return u" " + IntToStr(left) + u" " + IntToStr(top) + u" " + IntToStr(PluginNodeID()) + u" ";
}

bool TSOM_Elementar::GetADCLinkInfo(TSOM_ADCLinkInfo& info) const {
  // Clears the caller's structure even though the answer is false, so that values from an earlier
  // node do not remain in it.
  info = TSOM_ADCLinkInfo();
  return false;
}

TADC_TreeEntryType TSOM_Elementar::GetADCLinkObjType() const { return TADC_TreeEntryType::AdcTet_Unknown; }

void TSOM_Elementar::MESEdit_GetInvIDList(const TSClass_MESEditInvType& invType, std::vector<String>& invids,
                                          std::vector<String>& invidNames) {
  // The shorter overloads form a chain: the one with names only calls this one, and this one calls
  // the full one and leaves its selectors unused.
  TS_Stavix* selectors = nullptr;
  MESEdit_GetInvIDList(invType, invids, selectors, invidNames);
}

void TSOM_Elementar::MESEdit_GetInvIDList(const TSClass_MESEditInvType& invType, std::vector<String>& invidNames) {
  std::vector<String> invids;
  MESEdit_GetInvIDList(invType, invids, invidNames);
}

// ---------------------------------------------------------------- position in the tree

TSOM_Elementar* TSOM_Elementar::ParentKnoten() const {
  // Parents that are not tree nodes are passed over, not taken as the end; null means that no tree
  // node lies above.
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (p->Is<TSOM_Elementar>()) return static_cast<TSOM_Elementar*>(p);
  return nullptr;
}

// The search begins with the node itself. To look strictly above, call it on ParentKnoten(), as
// GetObjectQuery does.
TSOM_Elementar* TSOM_Elementar::FindSelfOrAncestor(TSOMNodeKind kind) const {
  for (const TSOM_Elementar* n = this; n; n = n->ParentKnoten())
    if (n->NodeKind() == kind) return const_cast<TSOM_Elementar*>(n);
  return nullptr;
}

TPJO_Database* TSOM_Elementar::GetSDODatabase() const {
  // The database is not stored in each node but asked from the database node above; outside a
  // database branch the answer is null.
  TSOM_Elementar* node = GetDataBaseKnoten();
  return node ? node->NodeSDODatabase() : nullptr;
}

TSClass_Database* TSOM_Elementar::GetDatabase() const {
  TSOM_Elementar* node = GetDataBaseKnoten();
  return node ? node->NodeDatabase() : nullptr;
}

void TSOM_Elementar::CloseCurrentDatabase() {
  if (TSOM_Elementar* node = GetDataBaseKnoten()) node->NodeCloseDatabase();
}

// A closed database answers null just like a missing one, so callers need a single null test.
// GetSDODatabase itself does not test whether the database is open.
TSClass_ObjectTypeDefinitions* TSOM_Elementar::GetNodeDatabaseOTD() const {
  TPJO_Database* db = GetSDODatabase();
  return db && db->IsOpen() ? db->DatabaseOTD() : nullptr;
}

TSClass_MeasurementDescription* TSOM_Elementar::GetNodeDatabaseINV() const {
  TPJO_Database* db = GetSDODatabase();
  return db && db->IsOpen() ? MEASUREMENTS_DatabaseINV(*db) : nullptr;
}

// Looks the project up anew on each call, by database name and project ID from the project node's
// parameters. A node below no project node, or one whose project is not found, gets null.
TSClass_DatabaseProject* TSOM_Elementar::GetProjekt() const {
  TSOM_Elementar* projectNode = GetProjektKnoten();
  TSClass_ProjectParams* params = projectNode ? projectNode->GetProjectParams() : nullptr;
  if (!params) return nullptr;
  TSClass_StavixApplication* root = StavixApplication();
  TSClass_Databases* databases = root ? root->GetDatabases() : nullptr;
  return databases ? databases->FindProject(params->PrjDatabaseName(), params->PrjID()) : nullptr;
}

// Takes the project from the node's result object, not from its place in the tree as GetProjekt
// does. The two can differ, because a query may allow objects of other projects.
TSClass_DatabaseProject* TSOM_Elementar::NeedProjekt() const {
  TSClass_SQQuery* query = GetObjectQuery();
  TSClass_SQResultObject* object = GetQueryResultObject();
  return query && object ? query->ProjektNeeded(*object) : nullptr;
}

// True below a database node with no project node in between. Methods that load definitions or
// data types use this to choose between the database's and the project's store.
bool TSOM_Elementar::IsChildInTableSetDB() const { return GetDataBaseKnoten() && !GetProjektKnoten(); }

bool TSOM_Elementar::IsChildOfWebServerDB() const {
  TPJO_Database* db = GetSDODatabase();
  return db && db->StavixDBType() == TSDO_DataBaseType::REM_DataBase;
}

IMeasurementDataType* TSOM_Elementar::GetDatTypCls(const String& dataTypeDesc) const {
  if (IsChildInTableSetDB()) {
    TSClass_MeasurementDescription* inv = GetNodeDatabaseINV();
    return inv ? inv->DATATYPE_COMPLEX_FindDataType(dataTypeDesc) : nullptr;
  }
  // Below a project the type comes from the database that the project itself names, not from the
  // one found by walking up the tree.
  TSClass_DatabaseProject* project = GetProjekt();
  TPJO_Database* db = project ? project->Database() : nullptr;
  TSClass_MeasurementDescription* inv = db ? MEASUREMENTS_DatabaseINV(*db) : nullptr;
  return inv ? inv->DATATYPE_COMPLEX_FindDataType(dataTypeDesc) : nullptr;
}

// ---------------------------------------------------------------- queries

TPJO_PrjDefs* TSOM_Elementar::GetObjectPrjDefs(String& poolName) const {
  // The project's definitions win over the database's. The pool name is the project ID or "DBDEF"
  // to match; when null is answered, it keeps the caller's value.
  if (TSClass_DatabaseProject* project = GetProjekt()) {
    poolName = project->ProjectID();
    return project->PrjDEF.get();
  }
  if (TPJO_Database* db = GetSDODatabase()) {
    poolName = u"DBDEF";
    return db->DatabaseDEF();
  }
  return nullptr;
}

bool TSOM_Elementar::GetObjectPrjDefInfo(TPJO_Database*& database, TPJO_PrjDefObj*& prjDef, String& poolName,
                                         TPJO_PrjDefs*& prjDefs) const {
  // All three pointers are written even when the answer is false, and some of them may then be
  // null, so use them only after true.
  database = GetSDODatabase();
  prjDef = GetObjectPrjDef();
  prjDefs = GetObjectPrjDefs(poolName);
  return database && prjDef && prjDefs;
}

// Answers the query only if it is already loaded into the definition; it neither loads nor runs
// anything. Use ObjectQueryNeeded where loading is wanted.
TSClass_SQQuery* TSOM_Elementar::GetObjectQuery() const {
  TPJO_PrjDefObj* def = GetObjectPrjDef();
  if (!def || !def->Obj_TSData || !def->Obj_TSData->Is<TSClass_SQQuery>()) return nullptr;
  auto* query = static_cast<TSClass_SQQuery*>(def->Obj_TSData.get());
  // from the nearest measuring-point, else object, else project ancestor
  TSOM_Elementar* parent = ParentKnoten();
  // The nearest kind in this order decides alone: a query below an object inside a project takes
  // the object's ID, and if that is empty the project is not asked instead.
  String templateId;
  if (TSOM_Elementar* n = parent ? parent->FindSelfOrAncestor(TSOMNodeKind::MesPoint) : nullptr)
    templateId = n->GetQueryTemplateObjectID();
  else if (TSOM_Elementar* o = parent ? parent->FindSelfOrAncestor(TSOMNodeKind::Object) : nullptr)
    templateId = o->GetQueryTemplateObjectID();
  else if (TSOM_Elementar* p = parent ? parent->FindSelfOrAncestor(TSOMNodeKind::Project) : nullptr)
    templateId = p->GetQueryTemplateObjectID();
  // Written on each call, even when empty, so an ID from an earlier state does not stay in the
  // query. This changes the query although the method is const.
  query->TemplateObjID = templateId;
  return query;
}

TSClass_SQQuery* TSOM_Elementar::ObjectQueryNeeded() {
  // A query already in the definition is used as it stands; reading it again could discard its
  // result and its state.
  if (TSClass_SQQuery* query = GetObjectQuery()) return query;
  TPJO_PrjDefObj* def = GetObjectPrjDef();
  if (!def) return nullptr;
  if (IsChildInTableSetDB()) {
    if (TPJO_Database* db = GetSDODatabase()) db->PRJDEF_LoadData(u"DBDEF", *def, kSQQueryStreamIdentifier);
  } else if (TSClass_DatabaseProject* project = GetProjekt()) {
    project->QUERREL_ReadPrjDefData(*def, kSQQueryStreamIdentifier);
  }
  // Loading puts the query into the definition, so asking again shows whether it worked and also
  // sets the template ID. The group database name is handled only after such a fresh load.
  TSClass_SQQuery* query = GetObjectQuery();
  if (query)
    if (TSOM_Elementar* dbNode = GetDataBaseKnoten()) dbNode->NodeHandleGroupDBName(*query);
  return query;
}

void TSOM_Elementar::ExecutedObjectQuery(TSClass_SQQuery* query) {
  // Queries of other kinds, such as groups, have no select to run and pass through untouched.
  // Callers must therefore test IsExecuted, not just the pointer.
  if (!query || query->GetQueryExecuteType() != TSQ_QueryExecuteType::sqqet_sqlselect) return;
  TPJO_Database* db = GetSDODatabase();
  if (!db) return;
  // A query that allows foreign objects is run with a null project even when its node lies below
  // one.
  TSClass_DatabaseProject* project = query->AllowForeignObjects() ? nullptr : GetProjekt();
  query->ExecuteQuery(*db, project, 0);
}

// Loads and then runs. A non-null answer does not prove that a result exists: without a database,
// or for a group, the query comes back without having been run here.
TSClass_SQQuery* TSOM_Elementar::ExecutedObjectQueryNeeded() {
  TSClass_SQQuery* query = ObjectQueryNeeded();
  if (query) ExecutedObjectQuery(query);
  return query;
}

int32_t TSOM_Elementar::QueryObjectCount() const {
  if (NodeKind() != TSOMNodeKind::ObjectQuery && NodeKind() != TSOMNodeKind::MesQuery) return 0;
  TSClass_SQQuery* query = GetObjectQuery();
  // Never starts a query, so 0 can mean not yet run as well as an empty result.
  return query && query->IsExecuted() ? query->ObjectCount() : 0;
}

String TSOM_Elementar::GetQueryName() const {
  TSClass_SQQuery* query = GetObjectQuery();
  return query ? query->QueryName() : String();
}

String TSOM_Elementar::GetQueryObjectDescriptor() const {
  TSClass_SQQuery* query = GetObjectQuery();
  return query ? query->ObjectDescriptor : String();
}

bool TSOM_Elementar::ParentIsGroup() const {
  TSClass_SQQuery* query = GetObjectQuery();
  return query && query->GetQueryExecuteType() == TSQ_QueryExecuteType::sqqet_group;
}

bool TSOM_Elementar::CanModifyQuery() const {
  TPJO_PrjDefObj* def = GetObjectPrjDef();
  // A node without a definition counts as modifiable, but one whose definition holds no loaded
  // query is refused at the end.
  if (!def) return true;
  TPJO_Database* db = GetSDODatabase();
  if (db && (!db->PRJDEF_CanModify(*def) || db->IsReadOnly())) return false;
  if (TSClass_DatabaseProject* project = GetProjekt())
    if (!project->CanModifyQuery()) return false;
  TSClass_SQQuery* query = GetObjectQuery();
  return query && query->GetQueryType() == TSQ_QueryType::sqsqt_User;
}

// Leaves out the test of the definition itself, so a user query whose definition may not be
// changed can still be copied. Without a definition the answer is false, where CanModifyQuery says
// true.
bool TSOM_Elementar::CanDuplicateQuery() const {
  TPJO_Database* db = GetSDODatabase();
  if (db && db->IsReadOnly()) return false;
  if (TSClass_DatabaseProject* project = GetProjekt())
    if (!project->CanModifyQuery()) return false;
  TSClass_SQQuery* query = GetObjectQuery();
  return query && query->GetQueryType() == TSQ_QueryType::sqsqt_User;
}

TSClass_SQSingleQuery* TSOM_Elementar::GetParentSingleQuery() const {
  TSClass_SQQuery* query = GetObjectQuery();
  if (!query) return nullptr;
  TSClass_SQSingleQuery* single = nullptr;
  // A node that stands for a result object gets the single query which delivered that object;
  // other nodes get the first active one, or null if the list is empty.
  if (TSClass_SQResultObject* object = GetQueryResultObject()) {
    single = query->SourceQueryOf(*object);
  } else if (TSClass_SQQueries* queries = query->Queries()) {
    TSClass_SQSingleQueries* list = queries->ActiveQueries();
    single = list && list->Count() > 0 ? list->Query(0) : nullptr;
  }
  // The single query receives the template ID that GetObjectQuery has just worked out, so both
  // refer to the same ancestor.
  if (single) single->ParentTemplateObjID = query->TemplateObjID;
  return single;
}

bool TSOM_Elementar::AddObjectsToQueryResult(TSClass_SQResult& queryResult, bool appendData) {
  // Without appendData the target is emptied first, whatever is added later, and the method
  // answers true even if nothing was. With appendData, true means that at least one object was
  // taken: three refused objects give false.
  if (!appendData) queryResult.Clear();
  bool added = false;
  const TSOMNodeKind k = NodeKind();
  if (k == TSOMNodeKind::Object || k == TSOMNodeKind::MesPoint) {
    // An object node adds just itself and uses the result it came from; the query is not run
    // again.
    TSClass_SQQuery* query = GetObjectQuery();
    TSClass_SQResultObject* object = GetQueryResultObject();
    if (query && object && query->QueryResult())
      added = queryResult.AddSQResultObject(*query->QueryResult(), *object) != nullptr;
  } else if (k == TSOMNodeKind::ObjectQuery || k == TSOMNodeKind::MesQuery) {
    TSClass_SQQuery* query = ExecutedObjectQueryNeeded();
    if (query && query->IsExecuted() && query->QueryResult()) {
      const int count = query->ObjectCount();
      TSOM_Progress* progress = SOMProgress();
      if (progress) progress->Start(GetMessage(2393), count, true);
      for (int i = 0; i < count; ++i) {
        // Cancelling ends the loop but keeps the objects added so far, and Finish is still called.
        if (progress && progress->Cancelled()) break;
        TSClass_SQResultObject* object = query->ObjectAt(i);
        if (progress) progress->Step(object->VisName());
        if (queryResult.AddSQResultObject(*query->QueryResult(), *object)) added = true;
      }
      if (progress) progress->Finish();
    }
  }
  if (!appendData) return true;
  queryResult.DeleteUnUsedProjects();
  return added;
}

// Chooses by identifier first, then by kind. With Obj_Ident -1 and Obj_Config set, a measurement
// query gets 236 and a location query 235. With identifier 7, a location query that is not a
// system one gets 90, or 193 if the definition is of another kind.
int32_t TSOM_Elementar::DefaultQueryImage(const TPJO_PrjDefObj& def, bool mesQuery) {
  if (def.Obj_Ident == -1) {
    if (def.Obj_Config) return mesQuery ? 236 : 235;
    return mesQuery ? 226 : 222;
  }
  if (mesQuery ? def.IsMesQuery() : def.IsLocQuery()) return def.Obj_System ? 224 : 90;
  return def.Obj_System ? 225 : 193;
}

TSOM_Elementar* TSOM_Elementar::AddLocQueryKnoten(TPJO_PrjDefObj* prjDef, int32_t defImage) {
  if (!NodeFactories().ObjectQuery || !prjDef) return nullptr;
  // -1 stands for the default image; any other number is taken as given.
  const int32_t image = defImage == -1 ? DefaultQueryImage(*prjDef, false) : defImage;
  TSOM_Elementar* node = NodeFactories().ObjectQuery(*this, prjDef, image);
  if (node) TreeViewUI_AddChildNode(node, this);
  return node;
}

TSOM_Elementar* TSOM_Elementar::AddMesQueryKnoten(TPJO_PrjDefObj* prjDef, int32_t defImage) {
  if (!NodeFactories().MesQuery || !prjDef) return nullptr;
  const int32_t image = defImage == -1 ? DefaultQueryImage(*prjDef, true) : defImage;
  TSOM_Elementar* node = NodeFactories().MesQuery(*this, prjDef, image);
  if (node) TreeViewUI_AddChildNode(node, this);
  return node;
}

void TSOM_Elementar::AddNewQueryNode(TPJO_PrjDefObj* prjDef, int resultType) {
  // If the children are there, the new node is simply added to them. ExpandNode then makes nothing
  // new, it just opens the node.
  if (HasChildNodes(*this)) {
    ExpandNode();
    TSOM_Elementar* node = resultType == 0 ? AddLocQueryKnoten(prjDef, -1) : AddMesQueryKnoten(prjDef, -1);
    if (node) node->TreeViewUI_SelectNode();
  } else {
    // Without children the expansion reads the definitions and makes the new node itself; adding
    // it by hand as well would show it twice. The definition must therefore be stored before this
    // call.
    Refresh(true, false);
    SelectQueryNode(prjDef);
  }
}

void TSOM_Elementar::SelectQueryNode(const TPJO_PrjDefObj* prjDef) {
  for (TSOM_Elementar* child : ChildNodes(*this)) {
    const TSOMNodeKind k = child->NodeKind();
    // Compares addresses, not names: the definition must be the same object the child was made
    // with. If none matches, the selection stays unchanged.
    if ((k == TSOMNodeKind::ObjectQuery || k == TSOMNodeKind::MesQuery) && child->GetObjectPrjDef() == prjDef) {
      child->TreeViewUI_SelectNode();
      return;
    }
  }
}

void TSOM_Elementar::AddSystemQueriesNodes(TSQ_QueryParentNodeType parentNodeType, uint8_t resultTypes,
                                           const String& condition) {
  TPJO_Database* db = GetSDODatabase();
  if (!db) return;
  // the snapshot stays alive while the nodes copy their queries
  std::shared_ptr<const TSClass_SQSystemQueries> queries = SystemQueries();
  if (!queries) return;
  // ordered by sort number and name; of two with equal sort number and name (letter case ignored) one
  std::vector<const TSClass_SQSystemQuery*> list;
  queries->GetNodeQueries(parentNodeType, *db, condition, resultTypes, list);
  // The answer is not needed: a query that is refused, fails or finds nothing just leaves no node,
  // and the others still follow.
  for (const TSClass_SQSystemQuery* sys : list) AddSystemQueryKnoten(*sys);
}

TSOM_Elementar* TSOM_Elementar::AddSystemQueryKnoten(const TSClass_SQSystemQuery& systemQuery) {
  TSClass_SQQuery* source = systemQuery.GetSQQuery();
  if (!source) return nullptr;
  const bool mes = source->GetQueryResultType() == TSQ_QueryResultType::sqqrt_mes;
  // Only location and measurement results have a node kind; a system query with another result
  // type is passed over.
  if (source->GetQueryResultType() != TSQ_QueryResultType::sqqrt_loc && !mes) return nullptr;
  auto& factory = mes ? NodeFactories().MesQuery : NodeFactories().ObjectQuery;
  if (!factory) return nullptr;
  // the node owns its definition
  auto def = new TPJO_PrjDefObj();
  // Obj_Free hands the definition to the node that is made from it. Until that node exists the
  // definition belongs to this method, which deletes it on both failure paths below.
  def->Obj_Free = true;
  def->Obj_Name = source->QueryName();
  // The node works on a copy, because running it and setting its template ID change the query,
  // while the snapshot is shared and constant.
  def->Obj_TSData = source->CreateCopy();
  def->Obj_EnhDesc = systemQuery.FileName;
  TSOM_Elementar* node = nullptr;
  try {
    node = factory(*this, def, mes ? 236 : 235);
  } catch (...) {
    // A factory that throws or answers null must not have freed or kept the definition, as it is
    // deleted here.
    delete def;
    return nullptr;
  }
  if (!node) {
    delete def;
    return nullptr;
  }
  // The node must hang in the tree before the check below: the check may run the query, and the
  // node finds its database through its ancestors.
  TreeViewUI_AddChildNode(node, this);
  bool keep = false;
  try {
    keep = node->CheckAddQueryToSOM(*static_cast<TSClass_SQQuery*>(def->Obj_TSData.get()));
  } catch (const std::exception&) {
    // A query that cannot be run counts as one without results, so one bad system query does not
    // stop the expansion.
    keep = false;
  }
  if (!keep) {
    TreeViewUI_RemoveChildNode(node);  // frees the node and its definition
    return nullptr;
  }
  return node;
}

bool TSOM_Elementar::CheckAddQueryToSOM(TSClass_SQQuery& query) {
  TSClass_SQConfig* config = query.QueryConfig();
  TSClass_SQConfigSysExecute* se = config ? config->ConfigSysExecute() : nullptr;
  // Keeps the node without running anything unless its configuration asks for existing results.
  // Queries with parameters are kept as well and not run here.
  if (!se || !se->OnlyIfResultsExists() || query.HasParams()) return true;
  TSClass_SQQuery* executed = ExecutedObjectQueryNeeded();
  return executed && executed->ObjectCount() > 0;
}

void TSOM_Elementar::ProcessClass_RefreshExecutedQuery(TS_Stavix* object, void* data) {
  (void)data;
  if (!object || !object->Is<TSOM_Elementar>()) return;
  auto* node = static_cast<TSOM_Elementar*>(object);
  if (node->NodeKind() != TSOMNodeKind::ObjectQuery && node->NodeKind() != TSOMNodeKind::MesQuery) return;
  TSClass_SQQuery* query = node->GetObjectQuery();
  // A query that has not run yet holds no old result, so it is left alone and its node keeps its
  // state.
  if (!query || query->GetQueryExecuteType() != TSQ_QueryExecuteType::sqqet_sqlselect || !query->IsExecuted()) return;
  // Must come before Refresh: the expansion asks for the result again, and with the mark still set
  // the query would count as executed.
  query->Executed = false;
  node->Refresh(true, false);
}

// ---------------------------------------------------------------- location register and objects

void TSOM_Elementar::LOCREGInfoNeeded() {
  // A filled location type means the fields were read before, so repeated calls cost nothing. If
  // the read gives an empty type, the next call reads again.
  if (!LocReg_LTDesc.empty()) return;
  TSClass_SQResultObject* object = GetQueryResultObject();
  TSClass_SQQuery* query = GetObjectQuery();
  if (!object || !query) return;
  try {
    TPJO_LOCRegInfo* info = query->ReadLOCREGInfo(*object, TPJ_LocRegLoadSet{TPJ_LocRegLoad::lrlLOC},
                                                  TUnitType::tuc_original);
    if (!info) return;
    LocReg_LTDesc = info->LocType();
    LocReg_INVID = info->InvID();
    LocReg_Opt = info->OptParam();
    LocReg_X = Ext_Str::FloatToDotStr(info->XCoord());
    LocReg_Y = Ext_Str::FloatToDotStr(info->YCoord());
    LocReg_Shortname = info->ShortName();
  } catch (const std::exception&) {
    // the fields stay as far as they were read
  }
}

String TSOM_Elementar::INV_TYPE() const {
  const String id = INV_ID();
  // Takes the characters at positions 10 to 12, counted from 0: "ABCDEFGHIJKLMNO" gives "KLM". An
  // ID of 11 characters gives one character and one of 10 or fewer gives none; the test also keeps
  // substr from throwing on a short ID.
  return id.size() > 10 ? id.substr(10, 3) : String();
}

void TSOM_Elementar::ObjectNameHasChanged(const String& prjId, int32_t locId, TSClass_StavixObject* object) {
  if (!object) return;
  const TSOMNodeKind k = NodeKind();
  if (k == TSOMNodeKind::Object || k == TSOMNodeKind::MesPoint) {
    // Both parts are compared, since the same location number can occur in several projects.
    if (PRJ_ID() != prjId || int32_t(LOC_ID()) != locId) return;
    TSClass_SQQuery* query = GetObjectQuery();
    TSClass_SQResultObject* result = GetQueryResultObject();
    if (!query || !result || query->GetQueryExecuteType() == TSQ_QueryExecuteType::sqqet_group) return;
    bool found = false;
    const String name = query->GetChangedObjectName(*result, *object, found);
    // An empty name means there is nothing to change, so the old caption stays. Otherwise the
    // result object is renamed first, and then the tree shows the caption anew.
    if (!name.empty()) {
      result->SetVisName(name);
      TreeViewUI_RefreshNodeName();
    }
    return;
  }
  // Other nodes only pass the change on. The walk ends at object and measuring-point nodes and
  // reaches just the children that exist; unexpanded branches are not opened for it.
  for (TSOM_Elementar* child : ChildNodes(*this)) child->ObjectNameHasChanged(prjId, locId, object);
}

void TSOM_Elementar::DBMesEditChange() {
  TPJO_Database* db = GetSDODatabase();
  // Tested again at each level of the walk, because child nodes are called directly and look up
  // their own database.
  if (!db || !db->DetailsInObjectManager()) return;
  const TSOMNodeKind k = NodeKind();
  if (k == TSOMNodeKind::Object || k == TSOMNodeKind::MesPoint) {
    NodeCheckMesDetailData();
    TreeViewUI_RefreshImage();
    return;
  }
  for (TSOM_Elementar* child : ChildNodes(*this)) child->DBMesEditChange();
}

void TSOM_Elementar::DataEdit_CheckAddMESEditInvType(TPJO_Database* database, const String& invTypeDescriptor,
                                                     TSClass_DataEditNodeInfo& info) {
  TSClass_MESEditInvTypes* types = info.NodeInvTypes();
  // Keeps each descriptor once, so the method can be called for many objects of the same type.
  if (!types || types->FindINVType(invTypeDescriptor)) return;
  TSClass_MESEditInvType* entry = types->Add();
  entry->SetInvTypeDesc(invTypeDescriptor);
  // the name the measurement description gives the type (as in every
  // inventory-type list of a data entry), not the user's translation
  TSClass_MeasurementDescription* inv = database ? MEASUREMENTS_DatabaseINV(*database) : nullptr;
  // A type the measurement description does not know still stays in the list, with its descriptor
  // but without a name or register type from here.
  if (TSClass_MeasurementInvTypes* invTypes = inv ? inv->GetInvTypes() : nullptr)
    if (invTypes->FindInvType(invTypeDescriptor)) {
      entry->SetInvTypeName(invTypes->GetInvTypeName(invTypeDescriptor));
      entry->SetInvTypeRegType(uint8_t(invTypes->GetRegType(invTypeDescriptor)));
    }
}

void TSOM_Elementar::DataEdit_GetResultObjectNodeInfo(TSClass_SQQuery& query, TSClass_SQResultObject& object,
                                                      TSClass_DataEditNodeInfo& info) {
  TPJO_Database* db = GetSDODatabase();
  if (!db) return;
  if (TSClass_DatabaseProject* project = query.ProjektNeeded(object)) {
    // The register entry has to be read before LOCRegInfo is used below; otherwise that would
    // still hold whatever was read before.
    project->LOCREG_ReadInfoDynamicUnits(int16_t(object.LocationID()), TPJ_LocRegLoadSet{TPJ_LocRegLoad::lrlAll});
    if (TPJO_LOCRegInfo* reg = project->LOCRegInfo.Get().get()) {
      info.SetNodeUnitConversionType(reg->UnitConversionType());
      info.SetNodeUnitDestination(reg->DstUnitType());
      info.SetObjectTypeDesc(reg->LocType());
    }
    info.SetNodeReadOnly(project->MesDataReadOnly());
  }
  // Done even when no project was found: the inventory type comes from the result object. In that
  // case the unit and read-only settings of info stay as the caller left them.
  DataEdit_CheckAddMESEditInvType(db, object.INVTYPE(), info);
}

// ---------------------------------------------------------------- folders

void TSOM_Elementar::AddFolders() {
  if (!NodeFactories().Folder) return;
  std::vector<String> folders;
  // One folder name can hold several paths parted by '*': "maps*plans/" gives two nodes, "maps/"
  // and "plans/".
  Ext_Str::SplitByChar(GetFolderName(), u'*', folders, false, true);
  for (const String& folder : folders) AddFolderNode(folder, 0);
}

void TSOM_Elementar::AddFolderNode(const String& folder, int depth) {
  String name = folder;
  // The closing slash lets a sub-folder name be joined directly: "maps" becomes "maps/", and its
  // sub-folder "old" is passed down as "maps/old".
  if (!name.empty() && name.back() != u'/') name += u'/';
  // The factory is called without a test here, so callers must have made sure it is set, as
  // AddFolders does.
  TSOM_Elementar* node = NodeFactories().Folder(*this, name);
  if (!node) return;
  TreeViewUI_AddChildNode(node, this);
  // Depth starts at 0, so there are at most kMaxFolderDepth levels: with a limit of 3, nodes arise
  // at depths 0, 1 and 2.
  if (depth + 1 >= kMaxFolderDepth) return;
  // the sub-folders of the folder, by name; links are not followed (no cycles)
  std::vector<std::string> names;
  std::error_code ec;
  // Errors go into ec instead of being thrown. A folder that is missing or cannot be read
  // therefore keeps its node and merely gets no sub-folders.
  for (std::filesystem::directory_iterator it(ToUtf8(name), ec), end; !ec && it != end; it.increment(ec))
    if (!it->is_symlink(ec) && it->is_directory(ec)) names.push_back(it->path().filename().string());
  // The directory gives its entries in no fixed order. Sorting goes by bytes, so "B" comes before
  // "a".
  std::sort(names.begin(), names.end());
  for (const std::string& sub : names) node->AddFolderNode(name + FromUtf8(sub), depth + 1);
}

TSOM_Elementar* TSOM_Elementar::FindFolder(const String& folderName) {
  // The whole name is compared, including the closing slash that AddFolderNode adds, so "maps"
  // does not find "maps/". The search goes depth first through existing nodes and expands none.
  if (SameTextAZ(GetFolderName(), folderName)) return this;
  for (TSOM_Elementar* child : ChildNodes(*this)) {
    if (child->NodeKind() == TSOMNodeKind::Folder && SameTextAZ(child->NodeFolderName(), folderName)) return child;
    if (TSOM_Elementar* found = child->FindFolder(folderName)) return found;
  }
  return nullptr;
}

// ---------------------------------------------------------------- refresh

void TSOM_Elementar::Refresh(bool forceExpand, bool noExpand) {
  // The host can refuse, and then nothing at all happens: no child is removed and BeforeRefresh is
  // not called. The caller is not told.
  if (TSOM_MethodHost* host = SOMMethodHost()) {
    TMethodIdent refusing = CWT_Unknown;
    if (!host->MayRefresh(&refusing)) return;
  }
  BeforeRefresh();
  TreeViewUI_BeginUpdate();
  TreeViewUI_RefreshNodeName();
  if (HasChildNodes(*this)) {
    // Must be read before the children are removed, since a node without children no longer shows
    // as expanded.
    const bool expanded = TreeViewUI_NodeIsExpanded();
    TreeViewUI_RemoveChildNodes();
    // noExpand wins over forceExpand. Without either, a node is opened again only if it was open
    // before.
    if (!noExpand && (forceExpand || expanded)) ExpandNode();
  } else {
    // An earlier expansion that found nothing may have taken the expand mark away; setting it here
    // lets the node look again.
    TreeViewUI_SetHasChildren(true);
    if (!noExpand && forceExpand) ExpandNode();
  }
  TreeViewUI_EndUpdate();
  AfterRefresh();
}

// Makes the children even when no tree view is connected, and moves the display only if there is
// one. False means that the expansion was not allowed, for example because no children were found.
bool TSOM_Elementar::ExpandNode() {
  bool allow = true;
  TreeViewUI_HandleExpandingEvent(allow);
  if (!allow) return false;
  if (TreeViewUI_HasConnection()) FTreeViewHandler->Expand(FTreeNodeUI, false);
  return true;
}

// ---------------------------------------------------------------- registration

void AddObjectTreeClasses() {
  static std::once_flag once;
  // Later calls do nothing, and threads calling at the same time wait until the first has
  // finished. If the registration throws, it does not count as done and the next call starts it
  // from the top.
  std::call_once(once, [] {
    AddImplementedClass(TSOM_Elementar::StaticClassInfo());
    AddImplementedClass(TSClass_Invid::StaticClassInfo());
    AddImplementedClass(TSClass_MESEditInvType::StaticClassInfo());
    AddImplementedClass(TSClass_MESEditInvTypes::StaticClassInfo());
    AddObjectNodeClasses();
    AddMesNodeClasses();
    AddDocumentNodeClasses();
    AddDatabaseNodeClasses();
    AddSystemNodeClasses();
  });
}

}  // namespace stavix
