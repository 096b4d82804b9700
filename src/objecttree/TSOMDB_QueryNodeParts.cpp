/*
 * Fills the query part of the object-manager tree and answers what its nodes show and offer. A
 * folder gets query nodes from project definitions and system queries; a query node supplies hint,
 * favourites, commands and, once its query has run, a child per result object; a result node adds
 * node queries and documents. The functions keep no state of their own: they work on the node,
 * query or definition passed in and on shared services such as SystemQueries() and
 * SOMMethodHost(). A missing query or setting usually gives an empty, false or null answer, while
 * ExecutedQueryOrThrow raises an error.
 */
#include "objecttree/TSOMDB_QueryNodeParts.h"

#include <memory>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ObjectPath.h"
#include "objectmanager/TS_FavouredLayouts.h"
#include "objectmanager/TS_FavouredQueryLayouts.h"
#include "objectmanager/TS_FavouredQueryURLs.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_PrjDefs.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_SQConfig.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSystemQueries.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {
const char16_t* const kQueryNodesCRLF = u"\r\n";
constexpr uint16_t kMsgQueryNotExecuted = 3229;
}  // namespace

// Items() can hold entries that are not TS_Stavix objects, so IsObject() has to be tested before
// the cast that makes Is<> callable. The order of the children is kept.
std::vector<TSOM_Elementar*> ElementarChildren(const TS_Stavix& node) {
  std::vector<TSOM_Elementar*> list;
  for (TS_Object* item : node.Items())
    if (item->IsObject() && static_cast<TS_Stavix*>(item)->Is<TSOM_Elementar>())
      list.push_back(static_cast<TSOM_Elementar*>(item));
  return list;
}

// Each step passes a null on, so callers may hand in the result of GetObjectQuery() untested and
// need to check just the final pointer.
TSClass_SQConfigSOM* SOMConfigOf(const TSClass_SQQuery* query) {
  TSClass_SQConfig* config = query ? query->QueryConfig() : nullptr;
  return config ? config->ConfigSOM() : nullptr;
}

// ---------------------------------------------------------------- query folders

String FolderQueryTemplateObjectID(const TSOM_Elementar& folder) {
  TSOM_Elementar* parent = folder.ParentKnoten();
  // The database test comes before the project lookup, so a folder directly below a database
  // answers empty whatever GetProjekt() would return.
  if (parent && parent->NodeKind() == TSOMNodeKind::Database) return String();
  TSClass_DatabaseProject* project = folder.GetProjekt();
  return project ? project->ProjectID() : String();
}

// The two member pointers let one walk serve both kinds of folder: isQueryOrGroup picks the
// definitions that belong here and addQueryNode makes the matching node.
void AddFolderQueryNodes(TSOM_Elementar& folder, bool (TPJO_PrjDefObj::*isQueryOrGroup)() const,
                         TSOM_Elementar* (TSOM_Elementar::*addQueryNode)(TPJO_PrjDefObj*, int32_t),
                         uint8_t systemResultTypes) {
  TSOM_Elementar* parent = folder.ParentKnoten();
  const bool underDatabase = parent && parent->NodeKind() == TSOMNodeKind::Database;
  String poolName;
  TPJO_PrjDefs* defs = folder.GetObjectPrjDefs(poolName);
  // Below a database the system queries are added even when there are no definitions; below a
  // project, missing definitions end the whole fill.
  if (underDatabase) {
    folder.AddSystemQueriesNodes(TSQ_QueryParentNodeType::sqqn_DatabaseQueries, systemResultTypes, String());
    if (defs)
      for (int i = 0; i < defs->Count(); ++i)
        if ((defs->Item(i)->*isQueryOrGroup)()) (folder.*addQueryNode)(defs->Item(i), -1);
    return;
  }
  if (!folder.GetProjektKnoten() || !defs) return;
  // The list is walked twice, split by Obj_Ident: -1 marks the project's own definitions, taken
  // here, and other values wait for the loop after the system queries. With idents -1, 7, -1 the
  // order becomes first, third, system queries, second.
  for (int i = 0; i < defs->Count(); ++i) {
    TPJO_PrjDefObj* def = defs->Item(i);
    if (!(def->*isQueryOrGroup)() || def->Obj_Ident != -1) continue;
    TSOM_Elementar* node = (folder.*addQueryNode)(def, -1);
    if (!node) continue;
    // The query can be asked for its settings once the node exists, so the node is made first and
    // taken out again on refusal. A node whose query is null stays.
    TSClass_SQQuery* query = node->ObjectQueryNeeded();
    if (query && !node->CheckAddQueryToSOM(*query)) folder.TreeViewUI_RemoveChildNode(node);
  }
  folder.AddSystemQueriesNodes(TSQ_QueryParentNodeType::sqqn_ProjectQueries, systemResultTypes, String());
  for (int i = 0; i < defs->Count(); ++i) {
    TPJO_PrjDefObj* def = defs->Item(i);
    if ((def->*isQueryOrGroup)() && def->Obj_Ident != -1) (folder.*addQueryNode)(def, -1);
  }
}

// ---------------------------------------------------------------- query nodes

String QueryNodeUserClassName(const TSOM_Elementar& node, TPJO_PrjDefObj* prjDef) {
  TPJO_Database* db = node.GetSDODatabase();
  return db ? db->PRJDEF_GetSOMName(prjDef) : String();
}

// Obj_Free tells whether the node owns the definition. The pointer is cleared in either case,
// through the reference, so a second call finds null and deletes nothing.
void FreeQueryNodePrjDef(TPJO_PrjDefObj*& prjDef) {
  if (prjDef && prjDef->Obj_Free) delete prjDef;
  prjDef = nullptr;
}

// An executed query without hits still gives a hint that starts with "0 "; an empty hint therefore
// means that the query is absent or has not run.
String QueryNodeHint(const TSOM_Elementar& node, uint16_t objectsMsg) {
  TSClass_SQQuery* query = node.GetObjectQuery();
  if (!query || !query->IsExecuted()) return String();
  return IntToStr(query->ObjectCount()) + u" " + GetMessage(objectsMsg);
}

TSClass_FavouredLayouts* QueryNodeFavouredLayouts(const TSOM_Elementar& node) {
  TSClass_SQQuery* query = node.GetObjectQuery();
  TSClass_FavouredQueryLayouts* favoured = query ? query->FavouredQueryLayouts() : nullptr;
  return NonEmptyList(favoured ? favoured->QueryLayouts() : nullptr);
}

TSClass_FavouredURLs* QueryNodeFavouredURLs(const TSOM_Elementar& node) {
  TSClass_SQQuery* query = node.GetObjectQuery();
  TSClass_FavouredQueryURLs* favoured = query ? query->FavouredQueryURLs() : nullptr;
  return NonEmptyList(favoured ? favoured->QueryURLs() : nullptr);
}

// Only the flag is reset here; the query object itself stays with the node.
void QueryNodeBeforeRefresh(const TSOM_Elementar& node) {
  if (TSClass_SQQuery* query = node.GetObjectQuery()) query->Executed = false;
}

void QueryNodeAfterRefresh(TSOM_Elementar& node) {
  if (TSOM_MethodHost* host = SOMMethodHost()) host->RefreshHandshake(&node, false, false);
}

// The cast keeps the bit pattern, so a negative number arrives as a large unsigned one, for
// example -1 as 4294967295.
bool QueryNodeIsHiddenMethod(const TSOM_Elementar& node, int32_t methodVUID) {
  TSClass_SQConfigSOM* som = SOMConfigOf(node.GetObjectQuery());
  return som && som->IsHiddenQueryMethod(uint32_t(methodVUID));
}

// The hidden-method setting wins over the query type, and export is limited to queries that
// execute as an SQL select.
bool QueryNodeCanSHPExport(const TSOM_Elementar& node) {
  if (node.IsHiddenMethod(CWT_SHP_Export)) return false;
  TSClass_SQQuery* query = node.GetObjectQuery();
  return query && query->GetQueryExecuteType() == TSQ_QueryExecuteType::sqqet_sqlselect;
}

// Each identifier is followed by a line break, the last one too: "A" and "B" give "A\r\nB\r\n",
// and an empty list gives an empty text.
String QueryObjectList(TSClass_SQQuery& query, TSQ_QueryResultType resultType) {
  std::vector<String> list;
  query.GetObjectList(resultType, list);
  String text;
  for (const String& id : list) text += id + kQueryNodesCRLF;
  return text;
}

// The const_cast is needed because ExecutedObjectQueryNeeded() is not const. A query may come back
// without having run, hence the second test; callers get a reference and need no null check.
TSClass_SQQuery& ExecutedQueryOrThrow(const TSOM_Elementar& node) {
  TSClass_SQQuery* query = const_cast<TSOM_Elementar&>(node).ExecutedObjectQueryNeeded();
  if (!query || !query->IsExecuted()) throw EStavixError::CreateRes(kMsgQueryNotExecuted);
  return *query;
}

void AddQueryNodeObjectPath(const TSOM_Elementar& node, TPJO_PrjDefObj* prjDef, TSClass_StavixObjectPath& path) {
  if (TSClass_DatabaseProject* project = node.GetProjekt()) {
    path.AddPathItem(u"DatabaseProjects");
    path.AddPathItem(u"DatabaseProject", project->ProjectID(), false);
  }
  // This item is added even without a definition, then with an empty identifier, so the path
  // always ends in a query entry.
  path.AddPathItem(u"SQQUERY", prjDef ? prjDef->Obj_EnhDesc : String(), false);
}

void QueryNodeDataEditInfo(TSOM_Elementar& node, TSClass_DataEditNodeInfo& info,
                           TSClass_MESEditInvTypes* nodeInvTypes) {
  TSClass_SQQuery* query = node.GetObjectQuery();
  // The count test protects ObjectAt(0) below; for an empty result info stays as the caller passed
  // it.
  if (!query || !query->IsExecuted() || query->ObjectCount() == 0) return;
  node.DataEdit_GetResultObjectNodeInfo(*query, *query->ObjectAt(0), info);
  TPJO_Database* db = node.GetSDODatabase();
  // nodeInvTypes acts as a switch here: it is tested for null, while the inventory types found are
  // collected in info.
  if (!nodeInvTypes || !db) return;
  for (int i = 0; i < query->ObjectCount(); ++i)
    node.DataEdit_CheckAddMESEditInvType(db, query->ObjectAt(i)->INVTYPE(), info);
}

// Three cases are told apart. An ident other than -1 gets the commands of a group or a query,
// ident -1 with Obj_Config gets a smaller set, and anything else adds no command.
void AddQueryDefinitionMethods(TSOM_Elementar& node, TPJO_PrjDefObj* prjDef, bool isGroup, TSClass_SQQuery& query) {
  TSOM_MethodHost* host = SOMMethodHost();
  // Parameters can also come from the contained queries, so a query without its own may still
  // offer the parameter command.
  const bool hasParams = query.HasParams() || (query.Queries() && query.Queries()->GetPVBoolean(3));
  if (prjDef && prjDef->Obj_Ident != -1) {
    if (isGroup) {
      if (!node.MethodIsActive(CWT_BuildLocGroup) && node.CanModifyQuery())
        node.AddIconMethod(CWT_BuildLocGroup, 10, 2337);
      // While the build module is open for this node, duplicate and delete are withheld so that
      // the group is not copied or removed during editing. Without a method host the module counts
      // as closed.
      if (!(host && host->ModuleIsOpenForNode(CWT_BuildLocGroup, &node))) {
        if (node.CanDuplicateQuery()) node.AddIconMethod(CWT_DuplQG, 45, 2538);
        if (node.CanModifyQuery()) node.AddIconMethod(CWT_DelLocGroup, 15, 2351);
      }
    } else {
      if (node.CanModifyQuery()) node.AddIconMethod(CWT_BuildLocQuery, 8, 2317);
      if (hasParams) node.AddIconMethod(CWT_NewQParams, 43, 2514);
      // Image and text are the same in both cases; the project node decides just which command
      // runs.
      if (node.CanDuplicateQuery())
        node.AddIconMethod(node.GetProjektKnoten() ? CWT_DuplQGProjekt : CWT_DuplQG, 44, 2537);
      if (node.CanModifyQuery()) node.AddIconMethod(CWT_DelLocQuery, 13, 2342);
    }
  } else if (prjDef && prjDef->Obj_Config) {
    if (hasParams) node.AddIconMethod(CWT_NewQParams, 43, 2514);
    // For a definition from the configuration the build command depends on system edit mode, not
    // on CanModifyQuery() as above.
    if (StavixConfig() && StavixConfig()->GetConfigSystem() && StavixConfig()->GetConfigSystem()->SystemEdit)
      node.AddIconMethod(CWT_BuildLocQuery, 8, 2317);
    if (node.CanDuplicateQuery()) node.AddIconMethod(CWT_DuplQGProjekt, 44, 2537);
  }
}

void AddQueryResultNodes(TSOM_Elementar& node, TPJO_Database& db, TSClass_SQQuery& query,
                         TSQ_QueryParentNodeType parentType, TADCObjectNode documentsNode, uint16_t progressMsg,
                         bool addTogether, const TQueryResultNodeMaker& addNode) {
  TSClass_SQConfigSOM* som = SOMConfigOf(&query);
  const bool allowChilds = som && som->AllowOpenChildNodes();
  const bool checkDetails = som && som->DetailsForChildsNodes();
  std::shared_ptr<const TSClass_SQSystemQueries> sys = SystemQueries();
  const bool hasNodeQueries = sys && sys->HasNodeQueries(parentType, db);
  // Bit set of the detail data to look up. It stays 0 unless the query's settings ask for details,
  // and then each bit still needs the database's consent.
  TSQ_ChkDetailData checks = 0;
  if (checkDetails) {
    if (db.DOCUMENTS_ShowDocumentsOnNode(int(documentsNode))) checks |= chkd_adc;
    if (db.DetailsInObjectManager()) checks |= chkd_mes;
  }
  const int count = query.ObjectCount();
  // A plain result of 999 objects runs without progress and one of 1000 with it; any detail check
  // brings it in whatever the count.
  TSOM_Progress* progress = (count >= 1000 || checks != 0) ? SOMProgress() : nullptr;
  if (progress)
    progress->Start(GetMessage(progressMsg) + u" ( " + GetMessage(4133) + u": " + IntToStr(count) + u" )",
                    int64_t(count) + 1, true);
  // Ends the progress on every way out of the function, including an exception thrown by addNode.
  struct Finish {
    TSOM_Progress* p;
    ~Finish() {
      if (p) p->Finish();
    }
  } finish{progress};
  // The details are checked for the whole result before the first child is made, so addNode can
  // already rely on them.
  if (checks != 0) query.CheckAllObjectDetailData(db, checks);
  for (int i = 0; i < count; ++i) {
    TSClass_SQResultObject* object = query.ObjectAt(i);
    // Cancelling stops further children but keeps those already made; with addTogether they still
    // reach the tree view below.
    if (progress) {
      progress->Step(object->VisName());
      if (progress->Cancelled()) break;
    }
    addNode(query, *object, hasNodeQueries, allowChilds);
  }
  if (addTogether) node.TreeViewUI_AddChildNodes(&node);
}

// ---------------------------------------------------------------- result-object nodes

TSClass_FavouredLayouts* ResultNodeFavouredLayouts(const TSClass_SQQuery* query) {
  TSClass_FavouredQueryLayouts* favoured = query ? query->FavouredQueryLayouts() : nullptr;
  return NonEmptyList(favoured ? favoured->ResultLayouts() : nullptr);
}

TSClass_FavouredURLs* ResultNodeFavouredURLs(const TSClass_SQQuery* query) {
  TSClass_FavouredQueryURLs* favoured = query ? query->FavouredQueryURLs() : nullptr;
  return NonEmptyList(favoured ? favoured->ResultURLs() : nullptr);
}

// Asks for the methods hidden on result objects, a separate setting from the one
// QueryNodeIsHiddenMethod reads for the query node.
bool ResultNodeIsHiddenMethod(const TSClass_SQQuery* query, int32_t methodVUID) {
  TSClass_SQConfigSOM* som = SOMConfigOf(query);
  return som && som->IsHiddenResultObjectsMethod(uint32_t(methodVUID));
}

TSClass_DatabaseProject* ResultNodeProject(TSClass_SQQuery* query, TSClass_SQResultObject* object) {
  return query && object ? query->ProjektNeeded(*object) : nullptr;
}

void AddResultNodeChildren(TSOM_Elementar& node, TSQ_QueryParentNodeType parentType) {
  if (TPJO_Database* db = node.GetSDODatabase()) {
    std::shared_ptr<const TSClass_SQSystemQueries> sys = SystemQueries();
    if (sys && sys->HasNodeQueries(parentType, *db)) {
      // LocReg_LTDesc is read in the next call, so the registration data has to be fetched first.
      node.LOCREGInfoNeeded();
      node.AddSystemQueriesNodes(parentType, uint8_t(3), node.LocReg_LTDesc);
    }
  }
  TSOM_Elementar* documents = node.AddDocumentsNode();
  // A count of 1 means that the documents node stands alone, since it was just added. With one
  // node query beside it the count is 2 and nothing is opened.
  if (documents && ElementarChildren(node).size() == 1) {
    node.ExpandNode();
    documents->ExpandNode();
  }
}

void RefreshResultNodeDocuments(TSOM_Elementar& node, TADCObjectNode documentsNode, TSClass_SQQuery* query,
                                TSClass_SQResultObject* object) {
  TPJO_Database* db = node.GetSDODatabase();
  if (!db || !db->DOCUMENTS_ShowDocumentsOnNode(int(documentsNode))) return;
  node.RefreshDocumentsNode();
  // The detail data is renewed before the image and the child mark are set, so that both are
  // worked out from the new state.
  if (query && object) query->CheckObjectDetailData(*object, chkd_adc);
  node.TreeViewUI_RefreshImage();
  node.TreeViewUI_SetHasChildren(node.TreeViewUI_NodeHasChildren());
}

void ResultNodeObjectNameChanged(TSOM_Elementar& node, const String& prjId, int32_t locId,
                                 TSClass_StavixObject& object) {
  TSOM_Elementar* dbNode = node.GetDataBaseKnoten();
  // Leaving before BeginUpdate keeps the begin and end calls paired.
  if (!dbNode) return;
  node.TreeViewUI_BeginUpdate();
  dbNode->ObjectNameHasChanged(prjId, locId, &object);
  node.TreeViewUI_EndUpdate();
}

}  // namespace stavix
