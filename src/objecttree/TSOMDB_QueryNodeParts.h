// What the query folders, query nodes and result-object nodes of the
// object-manager tree share, whether they list objects or measuring points:
// the folder's query nodes, a query node's hint, favourites, plug-in object
// list and result children, and a result node's favourites and children.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "objecttree/TSOM_Elementar.h"

namespace stavix {

class TSClass_SQConfigSOM;
class TSClass_StavixObjectPath;
enum class TSQ_QueryResultType : uint8_t;
enum class TADCObjectNode : uint8_t;

// The node's children that are tree nodes.
std::vector<TSOM_Elementar*> ElementarChildren(const TS_Stavix& node);

// A favourites list, none when it is empty.
template <class T>
T* NonEmptyList(T* list) {
  return list && list->Count() > 0 ? list : nullptr;
}

// The object-manager settings of the query's configuration, if any.
TSClass_SQConfigSOM* SOMConfigOf(const TSClass_SQQuery* query);

// --- query folders ---

// The project's identifier for a folder below a project, none below a database.
String FolderQueryTemplateObjectID(const TSOM_Elementar& folder);

// Fills a query folder: below a database its system queries and the
// database's definitions; below a project first the project's own
// definitions (a query the object manager does not show is removed again),
// then its system queries, then the definitions taken from the database.
void AddFolderQueryNodes(TSOM_Elementar& folder, bool (TPJO_PrjDefObj::*isQueryOrGroup)() const,
                         TSOM_Elementar* (TSOM_Elementar::*addQueryNode)(TPJO_PrjDefObj*, int32_t),
                         uint8_t systemResultTypes);

// --- query nodes ---

// The node's name from its project definition.
String QueryNodeUserClassName(const TSOM_Elementar& node, TPJO_PrjDefObj* prjDef);
// Frees a definition the node owns.
void FreeQueryNodePrjDef(TPJO_PrjDefObj*& prjDef);
// "<count> <objects>" once the query has run, else empty.
String QueryNodeHint(const TSOM_Elementar& node, uint16_t objectsMsg);
TSClass_FavouredLayouts* QueryNodeFavouredLayouts(const TSOM_Elementar& node);
TSClass_FavouredURLs* QueryNodeFavouredURLs(const TSOM_Elementar& node);
void QueryNodeBeforeRefresh(const TSOM_Elementar& node);
void QueryNodeAfterRefresh(TSOM_Elementar& node);
bool QueryNodeIsHiddenMethod(const TSOM_Elementar& node, int32_t methodVUID);
bool QueryNodeCanSHPExport(const TSOM_Elementar& node);
// The query's result identifiers of that type, one a line.
String QueryObjectList(TSClass_SQQuery& query, TSQ_QueryResultType resultType);
// The node's executed query; the error "query not executed" when it has not run.
TSClass_SQQuery& ExecutedQueryOrThrow(const TSOM_Elementar& node);
// The project (when there is one) and the query definition.
void AddQueryNodeObjectPath(const TSOM_Elementar& node, TPJO_PrjDefObj* prjDef, TSClass_StavixObjectPath& path);
// The data-entry information of the first object of the executed query;
// with nodeInvTypes (all inventory types asked for) the inventory type of
// every object of the result as well.
void QueryNodeDataEditInfo(TSOM_Elementar& node, TSClass_DataEditNodeInfo& info,
                           TSClass_MESEditInvTypes* nodeInvTypes);
// The commands of a query or group definition (own, or from the configuration).
void AddQueryDefinitionMethods(TSOM_Elementar& node, TPJO_PrjDefObj* prjDef, bool isGroup, TSClass_SQQuery& query);

// Adds a child for each object of the executed query, with a progress for
// large results or detail checks; addNode makes each child (its arguments:
// the query, the object, whether node queries exist, whether children are
// allowed). With addTogether the children reach the tree view at once.
using TQueryResultNodeMaker =
    std::function<void(TSClass_SQQuery&, TSClass_SQResultObject&, bool hasNodeQueries, bool allowChilds)>;
void AddQueryResultNodes(TSOM_Elementar& node, TPJO_Database& db, TSClass_SQQuery& query,
                         TSQ_QueryParentNodeType parentType, TADCObjectNode documentsNode, uint16_t progressMsg,
                         bool addTogether, const TQueryResultNodeMaker& addNode);

// --- result-object nodes ---

TSClass_FavouredLayouts* ResultNodeFavouredLayouts(const TSClass_SQQuery* query);
TSClass_FavouredURLs* ResultNodeFavouredURLs(const TSClass_SQQuery* query);
bool ResultNodeIsHiddenMethod(const TSClass_SQQuery* query, int32_t methodVUID);
TSClass_DatabaseProject* ResultNodeProject(TSClass_SQQuery* query, TSClass_SQResultObject* object);
// The node queries of that parent type, then the documents node (opened
// when it is the only child).
void AddResultNodeChildren(TSOM_Elementar& node, TSQ_QueryParentNodeType parentType);
// Re-reads the documents node when the database shows documents there.
void RefreshResultNodeDocuments(TSOM_Elementar& node, TADCObjectNode documentsNode, TSClass_SQQuery* query,
                                TSClass_SQResultObject* object);
// Passes a renamed object to the database node.
void ResultNodeObjectNameChanged(TSOM_Elementar& node, const String& prjId, int32_t locId,
                                 TSClass_StavixObject& object);

}  // namespace stavix
