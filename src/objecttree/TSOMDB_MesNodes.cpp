/*
 * Builds the measuring-point branch of the object tree and answers what editors, import, export
 * and plug-ins ask of its nodes. A folder expands to query nodes, and a query node expands to the
 * points of its executed query and to its pre-selections. Points keep plain pointers to the query
 * and to one result object, so they are usable only while that result lives. A pre-selection has
 * no result of its own and passes requests for ids, data types and edit information to the query
 * node above it. AddMesNodeClasses has to run before a query node is made through the node
 * factory, because it installs the function for that.
 */
#include "objecttree/TSOMDB_MesNodes.h"

#include <algorithm>
#include <mutex>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_ObjectPath.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "model/TS_FieldDef.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "objectmanager/TS_FavouredLayouts.h"
#include "objectmanager/TS_FavouredQueryLayouts.h"
#include "objectmanager/TS_FavouredQueryURLs.h"
#include "objecttree/TSOMDB_QueryNodeParts.h"
#include "objecttree/TSOM_PluginTexts.h"
#include "objecttree/TS_MESEditInvType.h"
#include "projectstore/PJO_LocRegInfo.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_PrjDefs.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_SQConfig.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSystemQueries.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSOMDB_MesPoints, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMDB_MesQuery, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMDB_MesPoint, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMDB_MesSelection, TSOM_Elementar)

namespace {
const char16_t* const kMesNodesCRLF = u"\r\n";
}  // namespace

// ================================================================ TSOMDB_MesPoints

String TSOMDB_MesPoints::GetUserClassName() const { return GetMessage(2379); }

String TSOMDB_MesPoints::GetQueryTemplateObjectID() const { return FolderQueryTemplateObjectID(*this); }

void TSOMDB_MesPoints::TreeViewUI_AddChildsOnExpand() {
  // The shared helper does the listing. It gets the test that picks this folder's definitions, the
  // member function that adds a node for one of them, and a bit mask: bit 1 (value 2) here, bit 0
  // (value 1) in the objects folder. The test and the add function must fit together, or
  // definitions would end up as the wrong kind of node.
  AddFolderQueryNodes(*this, &TPJO_PrjDefObj::IsDBMesQueryOrGroup, &TSOM_Elementar::AddMesQueryKnoten,
                      uint8_t(1u << 1));
}

// Goes through the children in their order and ignores case, so of two queries with the same
// descriptor the earlier one is returned. An empty text has no special meaning here and matches a
// query with an empty descriptor, whereas GetDescLocQuery of the objects folder takes it as a
// request for the all-objects query.
TSOM_Elementar* TSOMDB_MesPoints::GetDescMesQuery(const String& invDesc) const {
  for (TSOM_Elementar* child : ElementarChildren(*this)) {
    if (child->NodeKind() != TSOMNodeKind::MesQuery) continue;
    TSClass_SQQuery* query = child->GetObjectQuery();
    if (query && SameText(query->ObjectDescriptor, invDesc)) return child;
  }
  return nullptr;
}

void TSOMDB_MesPoints::CheckForNewLTP(const String& ltpDesc) {
  // A folder that was never expanded lists the project's queries when it is;
  // a node added now would keep that expansion from ever running.
  if (ElementarChildren(*this).empty()) return;
  TSClass_DatabaseProject* project = GetProjekt();
  TSClass_ObjectTypeDefinitions* otd = GetNodeDatabaseOTD();
  if (!project || !project->PrjDEF || !otd) return;
  std::vector<String> invTypes;
  otd->GetObjectTypeInvTypes(ltpDesc, invTypes);
  // std::unique drops only equal neighbours, so the list has to be sorted first. Both steps ignore
  // case and must go on agreeing in that: "B", "a", "b" sorts to "a" followed by the two spellings
  // of b, and one of these is then dropped, leaving two types.
  std::sort(invTypes.begin(), invTypes.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  invTypes.erase(std::unique(invTypes.begin(), invTypes.end(),
                             [](const String& a, const String& b) { return SameText(a, b); }),
                 invTypes.end());
  for (const String& invType : invTypes) {
    TPJO_PrjDefObj* def = project->PrjDEF->QUERREL_HasInvTypeQuery(invType);
    // The children are searched again on each pass, so a node added for an earlier type already
    // counts for the next one. Types without a query definition in the project are passed over.
    if (def && !GetDescMesQuery(invType)) AddMesQueryKnoten(def, -1);
  }
}

void TSOMDB_MesPoints::GetMethodList() {
  TPJO_Database* db = GetSDODatabase();
  TSClass_DatabaseProject* project = GetProjekt();
  // Without a project the database alone decides; with one, the project must allow query changes
  // as well. If the database is missing or read-only, just the refresh entry remains.
  if ((!project || project->CanModifyQuery()) && db && !db->IsReadOnly()) {
    AddIconMethod(CWT_AddLocQuery, 12, 2341);
    // While CWT_BuildLocGroup is active no further group can be started from here, but the entry
    // for adding a query stays.
    if (!MethodIsActive(CWT_BuildLocGroup)) AddIconMethod(CWT_FuncAddObjectGroup, 14, 2350);
  }
  AddPopupMethod(CWT_Refresh, 2378);
}

// ================================================================ TSOMDB_MesQuery

void TSOMDB_MesQuery::InitRuntimeFields() {
  // The base class goes first, then the node's own fields get the same values as their
  // initialisers in the class, so a node that is initialised again carries nothing over.
  inherited::InitRuntimeFields();
  ThePrjDefObj = nullptr;
  QueryImageIndex = 0;
}

void TSOMDB_MesQuery::FreeRuntimeFields() {
  // Done before the inherited clean-up, the reverse of the order in InitRuntimeFields, so the
  // definition is dealt with while the base part of the node is still intact.
  FreeQueryNodePrjDef(ThePrjDefObj);
  inherited::FreeRuntimeFields();
}

String TSOMDB_MesQuery::GetUserClassName() const { return QueryNodeUserClassName(*this, ThePrjDefObj); }
String TSOMDB_MesQuery::GetHint() const { return QueryNodeHint(*this, 2379); }
TSClass_FavouredLayouts* TSOMDB_MesQuery::GetFavouredLayouts() const { return QueryNodeFavouredLayouts(*this); }
TSClass_FavouredURLs* TSOMDB_MesQuery::GetFavouredURLs() const { return QueryNodeFavouredURLs(*this); }
// A point has no query definition of its own. Its layouts and URLs therefore come from the query
// that found it, while the query node's versions start from the node itself.
TSClass_FavouredLayouts* TSOMDB_MesPoint::GetFavouredLayouts() const { return ResultNodeFavouredLayouts(PSQ_TSQuery); }
TSClass_FavouredURLs* TSOMDB_MesPoint::GetFavouredURLs() const { return ResultNodeFavouredURLs(PSQ_TSQuery); }
void TSOMDB_MesQuery::BeforeRefresh() { QueryNodeBeforeRefresh(*this); }
void TSOMDB_MesQuery::AfterRefresh() { QueryNodeAfterRefresh(*this); }

bool TSOMDB_MesQuery::IsHiddenQueryMethod(int32_t methodVUID) const {
  return QueryNodeIsHiddenMethod(*this, methodVUID);
}

bool TSOMDB_MesQuery::Publication_CanSHPExport() const { return QueryNodeCanSHPExport(*this); }

void TSOMDB_MesQuery::TreeViewUI_AddChildsOnExpand() {
  TPJO_Database* db = GetSDODatabase();
  if (!db) return;
  TSClass_SQQuery* query = ExecutedObjectQueryNeeded();
  if (!query) return;
  // The query returned above may still be unexecuted. In that case no points are added, but the
  // pre-selections below are listed all the same, since they come from the query and not from its
  // result.
  if (query->IsExecuted()) {
    // the measuring points are shown together
    AddQueryResultNodes(*this, *db, *query, TSQ_QueryParentNodeType::sqqn_Mespoint,
                        TADCObjectNode::adcn_Measurementpoint, 2409, true,
                        [this](TSClass_SQQuery& q, TSClass_SQResultObject& object, bool hasNodeQueries,
                               bool allowChilds) {
                          // The cast is valid because the class information passed in is that of
                          // TSOMDB_MesPoint; the two have to be changed together.
                          auto* node = static_cast<TSOMDB_MesPoint*>(
                              AddClassToCollection(TSOMDB_MesPoint::StaticClassInfo()));
                          // Only addresses are kept, so the query and its result object have to
                          // outlive the node. Unlike the callback in TSOMDB_ObjectQuery, this one
                          // does not call TreeViewUI_AddChildNode for each node.
                          node->PSQ_TSQuery = &q;
                          node->PSQ_TSObject = &object;
                          node->HasNodeQueries = hasNodeQueries;
                          node->AllowChilds = allowChilds;
                        });
  }
  if (TSClass_PreSelections* selections = query->QuerySelections())
    for (int i = 0; i < selections->Count(); ++i) AddValQueryNode(*selections->PreSelection(i));
}

TSOM_Elementar* TSOMDB_MesQuery::AddValQueryNode(TSClass_PreSelection& selection) {
  auto* node = static_cast<TSOMDB_MesSelection*>(AddClassToCollection(TSOMDB_MesSelection::StaticClassInfo()));
  // Set before the node is shown, because GetUserClassName takes the node's name from the
  // pre-selection and gives an empty text without it.
  node->PSelection = &selection;
  TreeViewUI_AddChildNode(node, this);
  return node;
}

// Ids are compared exactly, with case, unlike the descriptors in GetDescMesQuery. The search
// covers the children that exist now and does not expand the node, so a query node that was never
// expanded gives nullptr.
TSOM_Elementar* TSOMDB_MesQuery::GetMesPointNode(const String& invid) const {
  for (TSOM_Elementar* child : ElementarChildren(*this))
    if (child->NodeKind() == TSOMNodeKind::MesPoint && child->INV_ID() == invid) return child;
  return nullptr;
}

void TSOMDB_MesQuery::MESEdit_GetInvIDList(const TSClass_MESEditInvType& invType, std::vector<String>& invids,
                                           TS_Stavix*& selectors, std::vector<String>& invidNames) {
  (void)invType;
  // Cleared before the early return below, so the caller gets a defined value even when there is
  // no result. A whole query has no selectors; TSOMDB_MesSelection adds its own after calling this
  // method.
  selectors = nullptr;
  TSClass_SQQuery* query = GetObjectQuery();
  // A query that has not been executed adds no ids, and this method does not run it. A caller that
  // needs the ids can call DataEdit_Prepare first, which asks for an executed query.
  TSClass_SQResult* result = query && query->IsExecuted() ? query->QueryResult() : nullptr;
  if (!result || !result->GetObjects()) return;
  result->GetObjects()->GetObjectIDs(invids, &invidNames, StringView());
}

void TSOMDB_MesQuery::MESImport_GetInvIDList(std::vector<String>& invidNames) {
  TSClass_SQQuery* query = GetObjectQuery();
  TSClass_SQResult* result = query && query->IsExecuted() ? query->QueryResult() : nullptr;
  if (result && result->GetObjects()) result->GetObjects()->GetObjectIDsDictionary(invidNames);
}

String TSOMDB_MesQuery::GetPluginObjects() const {
  TSClass_SQQuery* query = GetObjectQuery();
  return query ? QueryObjectList(*query, TSQ_QueryResultType::sqqrt_mes) : String();
}

String TSOMDB_MesQuery::GetPluginServerParams(int32_t left, int32_t top, const String& pluginModul,
                                              const String& pluginName) const {
  // Called for its exception alone: without an executed query the inherited parameters are not
  // built.
  ExecutedQueryOrThrow(*this);
  return inherited::GetPluginServerParams(left, top, pluginModul, pluginName);
}

String TSOMDB_MesQuery::GetPluginExecuteParams(int32_t left, int32_t top) const {
  String text = inherited::GetPluginExecuteParams(left, top);
  // The check stands before the temporary file is created, so a query without a result fails
  // without leaving a file behind.
  ExecutedQueryOrThrow(*this);
  text += GetPluginDBParams() + GetPluginProjectParams();
  // The point list goes into a file and only the quoted file name is added to the command line,
  // whose length therefore does not grow with the number of points.
  return text + u" \"" + FromUtf8(CreatePluginParamsTempFile(GetPluginObjects())) + u"\"";
}

void TSOMDB_MesQuery::AddStavixObjectPath(TSClass_StavixObjectPath& path) const {
  AddQueryNodeObjectPath(*this, ThePrjDefObj, path);
}

namespace {
// The names of the data types of the inventory types.
void DataTypesOf(TPJO_Database* db, const std::vector<String>& invTypes, std::vector<String>& dataTypes) {
  // A missing or closed database has no description to read, so nothing is added. Names are
  // appended to what the caller's list already holds; the list is not cleared.
  TSClass_MeasurementDescription* inv = db && db->IsOpen() ? MEASUREMENTS_DatabaseINV(*db) : nullptr;
  if (!inv || invTypes.empty()) return;
  std::vector<std::pair<String, TSClass_MeasurementDataType*>> list;
  // The helper returns pairs of name and data type. Only the name is passed on, so no pointer to a
  // data type leaves this function.
  inv->GUI_BuildDataTypesList(invTypes, list, {});
  for (const auto& entry : list) dataTypes.push_back(entry.first);
}
}  // namespace

void TSOMDB_MesQuery::MESExport_GetDataTypesList(std::vector<String>& dataTypes) {
  TSClass_SQQuery* query = GetObjectQuery();
  TSClass_SQResult* result = query && query->IsExecuted() ? query->QueryResult() : nullptr;
  if (!result || !result->GetObjects()) return;
  std::vector<String> invTypes;
  // The data types are found in two steps: the result objects give their inventory types, and the
  // database's measurement description gives the data types of those.
  result->GetObjects()->GetObjectINVTypes(invTypes);
  DataTypesOf(GetSDODatabase(), invTypes, dataTypes);
}

void TSOMDB_MesQuery::GetMethodList() {
  TPJO_Database* db = GetSDODatabase();
  if (!db) {
    // the pop-up methods alone, a group's name refresh among them
    AddPopupMethod(CWT_Refresh, 2378);
    if (ThePrjDefObj && ThePrjDefObj->IsMesGroup()) AddPopupMethod(CWT_RefreshGONames, 4626);
    return;
  }
  TSOM_MethodHost* host = SOMMethodHost();
  // Added before the query is fetched, so on a failure below this entry is removed again together
  // with the rest of the list.
  if (host && host->BuildLocGroupAccepts(this)) AddIconMethod(CWT_AddToLocGroup, 11, 2340);
  TSClass_SQQuery* query = nullptr;
  // Fetching the query can fail, for example on a definition that cannot be used. The handler then
  // leaves the user a way to delete the query or group, provided that changes are allowed, and
  // passes the error on.
  try {
    query = ObjectQueryNeeded();
  } catch (const std::exception&) {
    // Clears what was offered so far, because the other methods need the query. Without a host
    // there is no list to clear here.
    if (host) host->ClearMethodList();
    if (CanModifyQuery()) {
      if (ThePrjDefObj && ThePrjDefObj->IsMesGroup()) AddIconMethod(CWT_DelLocGroup, 15, 2351);
      else AddIconMethod(CWT_DelLocQuery, 13, 2342);
    }
    // Throws the same exception on after the delete entry is in place, so the caller still learns
    // that the list is not the full one.
    throw;
  }
  const bool group = ThePrjDefObj && ThePrjDefObj->IsMesGroup();
  if (query) {
    AddQueryDefinitionMethods(*this, ThePrjDefObj, group, *query);
    // Only a query of the user type can get new pre-selections, and adding one counts as changing
    // the query.
    if (query->GetQueryType() == TSQ_QueryType::sqsqt_User && CanModifyQuery())
      AddIconMethod(CWT_AddSelection, 64, 7229);
  }
  // Read-only data changes just the last number, 2441 instead of 6210; the editor itself is
  // offered in both cases.
  AddIconMethod(CWT_MESEditor, 33, db->LocDataReadOnly() ? 2441 : 6210);
  AddGraphicMethod();
  AddWebPortalMethods();
  AddIconMethod(CWT_Publication, 150, 2277);
  TSClass_DatabaseProject* project = GetProjekt();
  // Both entries write measurement data, so a read-only project or read-only location data removes
  // them. No project counts as no objection.
  if ((!project || !project->IsReadOnly()) && !db->LocDataReadOnly()) {
    AddIconMethod(CWT_MesMultiAdd, 49, 7120);
    AddIconMethod(CWT_ImportMeasurementData, 50, 7125);
  }
  // The export depends on the image number that the factory stored, not on a property of the
  // query. Giving such queries another image would also take this entry away.
  if (QueryImageIndex == 236) AddIconMethod(CWT_SurferExport, 118, 3757);
  AddPopupMethod(CWT_Refresh, 2378);
  if (group) AddPopupMethod(CWT_RefreshGONames, 4626);
}

// ================================================================ TSOMDB_MesPoint

void TSOMDB_MesPoint::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Both pointers are filled by the query node directly after creation. Until then the accessors
  // below answer with empty texts, 0 or nullptr.
  PSQ_TSQuery = nullptr;
  PSQ_TSObject = nullptr;
  DefaultMethod = CWT_MESEditor;
}

String TSOMDB_MesPoint::GetUserClassName() const { return PSQ_TSObject ? PSQ_TSObject->VisName() : String(); }
int32_t TSOMDB_MesPoint::GetClassImageIndex() const { return PSQ_TSObject ? PSQ_TSObject->SOMImageIndex() : 0; }

bool TSOMDB_MesPoint::TreeViewUI_NodeHasChildren() const {
  // AllowChilds overrules the rest: with AllowChilds true, HasNodeQueries false and HasADC true
  // the node can be expanded, while with AllowChilds false it cannot, whatever the other two say.
  return AllowChilds && (HasNodeQueries || (PSQ_TSObject && PSQ_TSObject->HasADC));
}

bool TSOMDB_MesPoint::IsHiddenQueryMethod(int32_t methodVUID) const {
  return ResultNodeIsHiddenMethod(PSQ_TSQuery, methodVUID);
}

TPJO_PrjDefObj* TSOMDB_MesPoint::GetObjectPrjDef() const {
  TSOM_Elementar* query = GetMesQueryKnoten();
  return query ? query->GetObjectPrjDef() : nullptr;
}

String TSOMDB_MesPoint::GetQueryTemplateObjectID() const { return PSQ_TSObject ? PSQ_TSObject->ObjectIdent() : String(); }
String TSOMDB_MesPoint::PRJ_ID() const { return PSQ_TSObject ? PSQ_TSObject->PRJID() : String(); }
// The result is 16 bits wide, so location ids are taken to lie between 0 and 65535. The value 0
// also stands for a node without a result object.
uint16_t TSOMDB_MesPoint::LOC_ID() const { return PSQ_TSObject ? uint16_t(PSQ_TSObject->LocationID()) : 0; }
String TSOMDB_MesPoint::INV_ID() const { return PSQ_TSObject ? PSQ_TSObject->INVID() : String(); }

TSClass_ProjectParams* TSOMDB_MesPoint::GetProjectParams() const {
  // The parameters come from the project list of the query result and are looked up by the point's
  // own project id, so they follow the result object and not the project node above it in the
  // tree.
  TSClass_SQResult* result = PSQ_TSQuery ? PSQ_TSQuery->QueryResult() : nullptr;
  TSClass_ProjectList* projects = result ? result->GetProjects() : nullptr;
  return projects ? projects->FindProjectParams(PRJ_ID()) : nullptr;
}

TADC_TreeEntryType TSOMDB_MesPoint::GetADCLinkObjType() const { return TADC_TreeEntryType::AdcTet_InvId; }

bool TSOMDB_MesPoint::GetADCLinkInfo(TSOM_ADCLinkInfo& info) const {
  // Reset first, so that a caller who gets false does not find details of an earlier node in the
  // structure.
  info = TSOM_ADCLinkInfo();
  TPJO_Database* db = GetSDODatabase();
  TSClass_DatabaseProject* project = ProjektNeeded();
  if (!db || !project) return false;
  bool registerReadOnly = false;
  if (PSQ_TSQuery && PSQ_TSObject) {
    try {
      // Only the location part of the register entry is loaded, since nothing but its read-only
      // flag is needed. When there is no entry the flag keeps its starting value, false.
      if (TPJO_LOCRegInfo* reg = PSQ_TSQuery->ReadLOCREGInfo(*PSQ_TSObject, TPJ_LocRegLoadSet{TPJ_LocRegLoad::lrlLOC},
                                                             TUnitType::tuc_original))
        registerReadOnly = reg->ADCReadOnly();
    } catch (const std::exception&) {
      // without a register entry the documents follow the database and project
    }
  }
  info.PRJID = PRJ_ID();
  info.INVID = INV_ID();
  info.LinkObjType = TADC_TreeEntryType::AdcTet_InvId;
  info.Database = db;
  // One read-only source is enough: a writable database and project with a read-only register
  // entry still give read-only documents.
  info.ReadOnly = db->ADCReadOnly() || project->IsReadOnly() || registerReadOnly;
  return true;
}

void TSOMDB_MesPoint::RefreshDocuments() {
  RefreshResultNodeDocuments(*this, TADCObjectNode::adcn_Measurementpoint, PSQ_TSQuery, PSQ_TSObject);
}

void TSOMDB_MesPoint::ObjectNameChanged(TSClass_StavixObject& object) {
  ResultNodeObjectNameChanged(*this, PRJ_ID(), LOC_ID(), object);
}

void TSOMDB_MesPoint::MESExport_GetDataTypesList(std::vector<String>& dataTypes) {
  const String invType = INV_TYPE();
  if (!invType.empty()) DataTypesOf(GetSDODatabase(), {invType}, dataTypes);
}

void TSOMDB_MesSelection::MESExport_GetDataTypesList(std::vector<String>& dataTypes) {
  // The data types are those of the whole query; the pre-selection does not narrow them.
  if (TSOM_Elementar* query = GetMesQueryKnoten()) query->MESExport_GetDataTypesList(dataTypes);
}

void TSOMDB_MesQuery::DataEdit_GetNodeInfo(TSClass_DataEditNodeInfo& info, TSClass_MESEditInvTypes* nodeInvTypes) {
  QueryNodeDataEditInfo(*this, info, nodeInvTypes);
}

void TSOMDB_MesPoint::DataEdit_GetNodeInfo(TSClass_DataEditNodeInfo& info, TSClass_MESEditInvTypes* nodeInvTypes) {
  (void)nodeInvTypes;
  // Without a query or result object the caller's structure is left as it was.
  if (PSQ_TSQuery && PSQ_TSObject) DataEdit_GetResultObjectNodeInfo(*PSQ_TSQuery, *PSQ_TSObject, info);
}

void TSOMDB_MesSelection::DataEdit_GetNodeInfo(TSClass_DataEditNodeInfo& info,
                                               TSClass_MESEditInvTypes* nodeInvTypes) {
  if (TSOM_Elementar* query = GetMesQueryKnoten()) query->DataEdit_GetNodeInfo(info, nodeInvTypes);
}

TSClass_DatabaseProject* TSOMDB_MesPoint::ProjektNeeded() const {
  return ResultNodeProject(PSQ_TSQuery, PSQ_TSObject);
}

void TSOMDB_MesPoint::CheckObjectDetailData(uint8_t chk) {
  if (PSQ_TSQuery && PSQ_TSObject) PSQ_TSQuery->CheckObjectDetailData(*PSQ_TSObject, chk);
}

TSOM_Elementar* TSOMDB_MesQuery::GetMesPointsNode() const {
  for (TSOM_Elementar* n = ParentKnoten(); n; n = n->ParentKnoten())
    if (n->Is<TSOMDB_MesPoints>()) return n;
  return nullptr;
}

bool TSOMDB_MesPoint::PluginEnable(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const {
  // The general match comes first, then the restriction to an inventory type. A plug-in without
  // that parameter applies to any point; otherwise the point's type must equal it, ignoring case,
  // and a point without a result object is refused.
  if (!PluginNodeMatches(plugin, desc)) return false;
  const String invType = desc.GetINVTYPEParam();
  return invType.empty() || (PSQ_TSObject && SameText(PSQ_TSObject->INVTYPE(), invType));
}

String TSOMDB_MesPoint::GetPluginExecuteParams(int32_t left, int32_t top) const {
  // A single point fits on the command line, so its project id and inventory id are passed
  // directly, each in quotes, without the file that the query node uses.
  return inherited::GetPluginExecuteParams(left, top) + GetPluginDBParams() + u" \"" + PRJ_ID() + u"\" \"" +
         INV_ID() + u"\"";
}

String TSOMDB_MesPoint::GetPluginObjects() const { return INV_ID() + kMesNodesCRLF; }

void TSOMDB_MesPoint::TreeViewUI_AddChildsOnExpand() {
  AddResultNodeChildren(*this, TSQ_QueryParentNodeType::sqqn_Mespoint);
}

void TSOMDB_MesPoint::MESEdit_GetInvIDList(const TSClass_MESEditInvType& invType, std::vector<String>& invids,
                                           TS_Stavix*& selectors, std::vector<String>& invidNames) {
  (void)invType;
  selectors = nullptr;
  // One entry goes into each list, so lists of equal length stay in step. The name entry holds the
  // id, a tab and the visible name.
  invids.push_back(INV_ID());
  invidNames.push_back(INV_ID() + u"\t" + GetUserClassName());
}

void TSOMDB_MesPoint::MESImport_GetInvIDList(std::vector<String>& invidNames) {
  invidNames.push_back(INV_ID() + u"\t" + GetUserClassName());
}

void TSOMDB_MesPoint::GetMethodList() {
  TPJO_Database* db = GetSDODatabase();
  // Only the entries inside this block need the database. Refresh and closing the query node stay
  // available without one.
  if (db) {
    TSOM_MethodHost* host = SOMMethodHost();
    if (host && host->BuildLocGroupAccepts(this)) AddIconMethod(CWT_AddToLocGroup, 11, 2340);
    AddIconMethod(CWT_MESEditor, 33, db->LocDataReadOnly() ? 2441 : 6210);
    AddIconMethod(CWT_BASEditor, 25, 2142);
    AddGraphicMethod();
    AddWebPortalMethods();
    // Asked once and used twice, because the two document entries stand at different places in the
    // list.
    const bool documents = db->DOCUMENTS_AllowOnNode(int(TADCObjectNode::adcn_Measurementpoint));
    if (documents) AddIconMethod(CWT_ADCManager, 88, 2843);
    AddIconMethod(CWT_Publication, 150, 2277);
    TSClass_StavixConfig* config = StavixConfig();
    // The configuration can be missing; the entries for special functions are then left out.
    const TSClass_StavixConfigSpecialFunctions* functions = config ? config->GetConfigSpecialFunctions() : nullptr;
    if (functions && functions->NetworkVuvar) AddIconMethod(CWT_MoveMP, 96, 7633);
    TSClass_DatabaseProject* project = ProjektNeeded();
    if ((!project || !project->IsReadOnly()) && !db->LocDataReadOnly()) {
      AddIconMethod(CWT_MesMultiAdd, 49, 7120);
      AddIconMethod(CWT_ImportMeasurementData, 50, 7125);
    }
    if (documents) AddIconMethod(CWT_CheckImportValues, 140, 8566);
    if (functions && functions->Dromsel) AddIconMethod(CWT_ImportHPLC, 49, 9143);
  }
  AddPopupMethod(CWT_Refresh, 2378);
  AddPopupMethod(CWT_Func_CloseQueryNode, 5867);
}

// ================================================================ TSOMDB_MesSelection

void TSOMDB_MesSelection::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  PSelection = nullptr;
  DefaultMethod = CWT_MESEditor;
}

String TSOMDB_MesSelection::GetUserClassName() const { return PSelection ? PSelection->SelectionName() : String(); }

TPJO_PrjDefObj* TSOMDB_MesSelection::GetObjectPrjDef() const {
  TSOM_Elementar* query = GetMesQueryKnoten();
  return query ? query->GetObjectPrjDef() : nullptr;
}

void TSOMDB_MesSelection::GetMethodList() {
  TSOM_Elementar* query = GetMesQueryKnoten();
  // Editing, copying or deleting a pre-selection changes the query it belongs to, so the query
  // node's permission decides.
  if (query && query->CanModifyQuery()) {
    AddIconMethod(CWT_EditSelection, 63, 7228);
    AddIconMethod(CWT_DuplSelection, 66, 7231);
    AddIconMethod(CWT_DelSelection, 65, 7230);
  }
  AddIconMethod(CWT_MESEditor, 33, 6210);
  AddIconMethod(CWT_Publication, 150, 2277);
}

void TSOMDB_MesSelection::MESEdit_GetInvIDList(const TSClass_MESEditInvType& invType, std::vector<String>& invids,
                                               TS_Stavix*& selectors,
                                               std::vector<String>& invidNames) {
  if (TSOM_Elementar* query = GetMesQueryKnoten()) {
    // The query node writes nullptr to its selectors argument. A local variable takes that value,
    // and the real selectors are set afterwards, even when there is no query node above.
    TS_Stavix* dropped = nullptr;
    query->MESEdit_GetInvIDList(invType, invids, dropped, invidNames);
  }
  // the pre-selection's selectors; they stay owned by the pre-selection
  selectors = PSelection ? PSelection->Selectors() : nullptr;
}

// ================================================================ registration

void AddMesNodeClasses() {
  static std::once_flag once;
  // However often and from however many threads this is called, the registration is completed
  // once. If it throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] {
    AddImplementedClass(TSOMDB_MesPoints::StaticClassInfo());
    AddImplementedClass(TSOMDB_MesQuery::StaticClassInfo());
    AddImplementedClass(TSOMDB_MesPoint::StaticClassInfo());
    AddImplementedClass(TSOMDB_MesSelection::StaticClassInfo());
    // Lets code that knows only TSOM_Elementar create query nodes. Points and pre-selections have
    // no such entry here, as TSOMDB_MesQuery creates them itself.
    TSOM_Elementar::NodeFactories().MesQuery = [](TSOM_Elementar& parent, TPJO_PrjDefObj* prjDef,
                                                  int32_t image) -> TSOM_Elementar* {
      auto* node = static_cast<TSOMDB_MesQuery*>(parent.AddClassToCollection(TSOMDB_MesQuery::StaticClassInfo()));
      node->ThePrjDefObj = prjDef;
      node->QueryImageIndex = image;
      return node;
    };
  });
}

}  // namespace stavix
