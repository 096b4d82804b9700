/*
 * Builds the object branch of the tree: a folder of object queries, the queries with their
 * executed results, and one node for each object found. Besides filling the tree it creates and
 * deletes objects, lists them for dialogs and plug-ins, and decides which menu methods a node
 * offers. Object nodes point into the result of their query but also keep their own copy of
 * project id and location id, which identify the object for register reads and deletion. Register
 * data is read on demand, so LOCREGInfoNeeded has to run before the LocReg_ fields are used.
 * AddObjectNodeClasses must run before query nodes are made through the factory.
 */
#include "objecttree/TSOMDB_ObjectNodes.h"

#include <mutex>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_ObjectPath.h"
#include "core/Variant.h"
#include "model/TS_FieldDef.h"
#include "objectmanager/TS_FavouredLayouts.h"
#include "objectmanager/TS_FavouredQueryLayouts.h"
#include "objectmanager/TS_FavouredQueryURLs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableDescription.h"
#include "objecttree/MEASUREMENTS_InvTypes.h"
#include "objecttree/TSOMDB_QueryNodeParts.h"
#include "objecttree/TSOM_PluginTexts.h"
#include "objecttree/TS_DataEditNodeInfo.h"
#include "objecttree/TS_MESEditInvType.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_LocRegInfo.h"
#include "projectstore/PJO_PrjDefs.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/SQResultMap.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_SQConfig.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSystemQueries.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSOMDB_Objects, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMDB_ObjectQuery, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMDB_Object, TSOM_Elementar)

namespace {
const char16_t* const kObjNodesCRLF = u"\r\n";

// The archive methods of the regional special functions, offered alike by
// object-query and object nodes.
void AddSpecialFunctionArchiveMethods(TSOM_Elementar& node, const TSClass_StavixConfigSpecialFunctions& functions) {
  // These two entries need both the network flag and the user's permission for the method, tested
  // one by one. The last two entries of this function rest on the configuration alone.
  if (functions.NetworkDORA) {
    if (node.IsUserMethod(CWT_DORA_ImportExtData)) node.AddIconMethod(CWT_DORA_ImportExtData, 95, 9114);
    if (node.IsUserMethod(CWT_DORA_MoveToArchiv)) node.AddIconMethod(CWT_DORA_MoveToArchiv, 83, 9119);
  }
  if (functions.NetworkDIVOVU && node.IsUserMethod(CWT_DORA_ImportExtData))
    node.AddIconMethod(CWT_DORA_ImportExtData, 95, 9114);
  if (functions.ShowMethod_TLUGLAGBImportExtData()) node.AddIconMethod(CWT_ZIZOV_ImportExtData, 95, 9114);
  if (functions.NetworkQuelt) node.AddIconMethod(CWT_VW_ImportToArchive, 95, 9114);
}

// A text read as a number; 0 when it is none.
int64_t NumberOrZero(StringView text) {
  // "0012" gives 12, while "A1" and an empty text give 0. A caller cannot tell a real 0 from an
  // unreadable text; IsADCINVID makes use of this by treating missing digits as 0.
  int64_t value = 0;
  return TryStrToInt64(text, value) ? value : 0;
}

// No project counts as permission, so callers combine this with a test of the database. Creating
// and importing objects is stricter and needs a project, see CanCreateLoc and CanImportLoc.
bool ProjectAllowsModifyingQueries(const TSOM_Elementar& node) {
  TSClass_DatabaseProject* project = node.GetProjekt();
  return !project || project->CanModifyQuery();
}
}  // namespace

// ================================================================ TSOMDB_Objects

String TSOMDB_Objects::GetUserClassName() const { return GetMessage(2330); }

String TSOMDB_Objects::GetQueryTemplateObjectID() const { return FolderQueryTemplateObjectID(*this); }

void TSOMDB_Objects::TreeViewUI_AddChildsOnExpand() {
  // The same helper as for the measuring-points folder, here with the test for object queries and
  // groups, the matching add function and bit 0.
  AddFolderQueryNodes(*this, &TPJO_PrjDefObj::IsDBLocQueryOrGroup, &TSOM_Elementar::AddLocQueryKnoten,
                      uint8_t(1u << 0));
}

bool TSOMDB_Objects::CanCreateLoc() const {
  TSClass_DatabaseProject* project = GetProjekt();
  // An object always belongs to a project, so without one the answer is false.
  return project && project->CanAddLocation();
}

bool TSOMDB_Objects::CanImportLoc() const {
  TSClass_DatabaseProject* project = GetProjekt();
  return project && project->CanImpLocation();
}

TSOM_Elementar* TSOMDB_Objects::GetDescLocQuery(const String& locDesc) const {
  for (TSOM_Elementar* child : ElementarChildren(*this)) {
    if (child->NodeKind() != TSOMNodeKind::ObjectQuery) continue;
    TSClass_SQQuery* query = child->GetObjectQuery();
    if (!query) continue;
    // An empty text asks for the all-objects query. That one is recognised by its query type, in
    // either of two variants, and not by its descriptor, so an ordinary query that happens to have
    // an empty descriptor is not returned.
    if (locDesc.empty()) {
      const TSQ_QueryType t = query->GetQueryType();
      if (t == TSQ_QueryType::sqsqt_AllObjects || t == TSQ_QueryType::sqsqt_AllObjectsReplace) return child;
    } else if (SameText(query->ObjectDescriptor, locDesc)) {
      return child;
    }
  }
  return nullptr;
}

void TSOMDB_Objects::CheckAllObjectsReplace() {
  TSClass_DatabaseProject* project = GetProjekt();
  if (!project) return;
  TSOM_Elementar* all = GetDescLocQuery(String());
  // The project is asked only when the folder shows an all-objects query. Only if it answers true
  // are the node's name and then its content brought up to date.
  if (!all || !project->QUERREL_CheckAllObjectsReplace()) return;
  all->TreeViewUI_RefreshNodeName();
  all->Refresh(false, false);
}

void TSOMDB_Objects::CheckForNewLTP(const String& ltpDesc) {
  TSClass_DatabaseProject* project = GetProjekt();
  // An empty folder is left alone and will list its queries when it is expanded. This return also
  // skips the check of the all-objects query at the end.
  if (ElementarChildren(*this).empty() || !project || !project->PrjDEF) return;
  TPJO_PrjDefObj* def = project->PrjDEF->QUERREL_HasObjectTypeQuery(ltpDesc);
  if (def && !GetDescLocQuery(ltpDesc)) {
    TSOM_Elementar* all = GetDescLocQuery(String());
    // If there is no all-objects query, the new node keeps the place where it was added.
    if (TSOM_Elementar* node = AddLocQueryKnoten(def, -1); node && all) {
      // just after the all-objects query node
      const int from = IndexOf(node);
      const int to = IndexOf(all) + 1;
      // The node is moved only towards the front. With the all-objects node at 0 and the new node
      // at 5, from is 5 and to is 1. If the new node already follows directly, from equals to and
      // nothing moves.
      if (from >= 0 && to < from) {
        MoveItem(from, to);
        // Collection and tree keep separate orders, so the tree has to follow the move above. The
        // sibling now behind the new node serves as the anchor: in the example the item at 2,
        // which stood at 1 before.
        TS_Stavix* next = to + 1 < Count() ? ObjectAt(to + 1) : nullptr;
        // Only a node that is already connected to the tree view can be moved there.
        if (next && node->TreeViewUI_HasConnection()) node->TreeViewUI_MoveTo(next, snaInsert);
      }
    }
  }
  // Runs whether or not a node was added above.
  CheckAllObjectsReplace();
}

void TSOMDB_Objects::GetMethodList() {
  TPJO_Database* db = GetSDODatabase();
  if (CanCreateLoc()) AddIconMethod(CWT_CreateLoc, 7, 2318);
  if (ProjectAllowsModifyingQueries(*this) && db && !db->IsReadOnly()) {
    AddIconMethod(CWT_AddLocQuery, 12, 2341);
    if (!MethodIsActive(CWT_BuildLocGroup)) AddIconMethod(CWT_FuncAddObjectGroup, 14, 2350);
  }
  if (CanImportLoc()) {
    TSClass_ObjectTypeDefinitions* global = GlobalObjectTypeDefinitions();
    // The global definitions decide here, not those of the database. The two imports that follow
    // are offered without this test.
    if (global && global->CountObjectTypes(1, 2) > 0) AddIconMethod(CWT_ImportSEP, 32, 2450);
    AddIconMethod(CWT_ImportSondis, 67, 2586);
    AddIconMethod(CWT_ImportGeneralData, 121, 4143);
  }
  // the layer-query manager: inside a project as its queries allow, directly
  // under a database when that is not read-only
  const bool queriesModifiable = GetProjektKnoten() ? ProjectAllowsModifyingQueries(*this) : db && !db->IsReadOnly();
  if (db && db->HasSLQTabs && queriesModifiable) AddIconMethod(CWT_SLQManager, 84, 1145);
  AddPopupMethod(CWT_Refresh, 2378);
}

// ================================================================ TSOMDB_ObjectQuery

void TSOMDB_ObjectQuery::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  ThePrjDefObj = nullptr;
  QueryImageIndex = 0;
}

void TSOMDB_ObjectQuery::FreeRuntimeFields() {
  // As in the measurement query, the definition goes before the inherited clean-up.
  FreeQueryNodePrjDef(ThePrjDefObj);
  inherited::FreeRuntimeFields();
}

String TSOMDB_ObjectQuery::GetUserClassName() const { return QueryNodeUserClassName(*this, ThePrjDefObj); }
String TSOMDB_ObjectQuery::GetHint() const { return QueryNodeHint(*this, 2330); }

String TSOMDB_ObjectQuery::GetDetails() const {
  const String hint = GetHint();
  // Callers never get an empty text; three dots stand in for a missing hint.
  return hint.empty() ? String(u"...") : hint;
}

TSClass_FavouredLayouts* TSOMDB_ObjectQuery::GetFavouredLayouts() const { return QueryNodeFavouredLayouts(*this); }
TSClass_FavouredURLs* TSOMDB_ObjectQuery::GetFavouredURLs() const { return QueryNodeFavouredURLs(*this); }

String TSOMDB_ObjectQuery::GetGoogleMapsHtml(bool& showMessageOnly, std::vector<String>& tempFiles) {
  // Asks for an executed query, so opening the map can run it. Without a query the text is empty
  // and showMessageOnly is left unchanged.
  TSClass_SQQuery* query = ExecutedObjectQueryNeeded();
  return query ? query->GetGoogleMapsHtml(showMessageOnly, tempFiles) : String();
}
void TSOMDB_ObjectQuery::BeforeRefresh() { QueryNodeBeforeRefresh(*this); }
void TSOMDB_ObjectQuery::AfterRefresh() { QueryNodeAfterRefresh(*this); }

bool TSOMDB_ObjectQuery::IsHiddenQueryMethod(int32_t methodVUID) const {
  return QueryNodeIsHiddenMethod(*this, methodVUID);
}

bool TSOMDB_ObjectQuery::Publication_CanKABExport() const {
  // Tested first, so a hidden export does not touch the query at all.
  if (IsHiddenMethod(CWT_KABExport)) return false;
  TSClass_SQQuery* query = GetObjectQuery();
  return query && query->CanLocTypeExport(u"KABLOKAT");
}

bool TSOMDB_ObjectQuery::Publication_CanSHPExport() const { return QueryNodeCanSHPExport(*this); }

bool TSOMDB_ObjectQuery::Publication_CanSEPExport() const {
  if (IsHiddenMethod(CWT_ExportSEP)) return false;
  TSClass_ObjectTypeDefinitions* otd = GetNodeDatabaseOTD();
  if (!otd || otd->CountObjectTypes(1) == 0) return false;
  // ObjectQueryNeeded is not const, hence the cast. It stands last because fetching the query is
  // more work than the tests above, which often settle the answer.
  TSClass_SQQuery* query = const_cast<TSOMDB_ObjectQuery*>(this)->ObjectQueryNeeded();
  return query && query->CanSEPExport();
}

void TSOMDB_ObjectQuery::AddStavixObjectPath(TSClass_StavixObjectPath& path) const {
  AddQueryNodeObjectPath(*this, ThePrjDefObj, path);
}

bool TSOMDB_ObjectQuery::CanFormPrint() const {
  TPJO_Database* db = GetSDODatabase();
  TSClass_ObjectTypeDefinitions* otd = db && db->IsOpen() ? db->DatabaseOTD() : nullptr;
  return otd && otd->HasDIN4022PrintTableNames();
}

bool TSOMDB_ObjectQuery::CreateNewLocation(const String& ltpDesc) {
  TSClass_DatabaseProject* project = GetProjekt();
  TSClass_SQQuery* query = ObjectQueryNeeded();
  // This object type is refused whatever its letter case, and nothing is created.
  if (!project || !query || SameText(ltpDesc, u"G1GRACTN")) return false;
  if (TSClass_ObjectTypeDefinitions* otd = GetNodeDatabaseOTD()) {
    TSClass_TableStructure* link = nullptr;
    String invType;
    // Some types can exist only with a link to other data. This method has no link to offer, so it
    // stops before anything is written; the two output values are not used further.
    if (otd->ObjectTypeNeedLink(ltpDesc, link, invType)) return false;
  }
  // Without project parameters the object is created in metric units.
  const bool imperial = project->ProjectParams() && project->ProjectParams()->CreateObjectImperialUnit();
  // a new object takes the project's first free location id (-1)
  const int32_t locationID =
      project->OBJECT_CreateWithInv(ltpDesc, imperial ? TUnitType::tuc_imperial : TUnitType::tuc_metric, -1);
  // Marks the result as out of date, so that the refresh runs the query again. With the old result
  // there would be no node for the new object, and the search below would fail.
  query->Executed = false;
  Refresh(true, false);
  // GetLocationNode returns only children of the object kind, so the cast is valid. It finds
  // nothing when the query's conditions do not cover the new object; false then means that the
  // object is not shown here, although it has been created.
  auto* node = static_cast<TSOMDB_Object*>(GetLocationNode(project->ProjectID(), locationID));
  if (!node) return false;
  // Set before the node is selected, so code that reacts to the selection already finds the flag.
  node->JustCreatedLoc = true;
  node->TreeViewUI_SelectNode();
  PostMainWindowRequest(8, 0);
  return true;
}

bool TSOMDB_ObjectQuery::DeleteLocation(TSOMDB_Object& location) {
  TSClass_DatabaseProject* project = location.ProjektNeeded();
  if (!project) return false;
  // Both ids are copied because the notice to the database node can remove the node that location
  // refers to. Callers must not use location after this method either.
  const String prjId = location.PrivPRJID;
  const int32_t locId = location.PrivLOCID;
  project->OBJECT_DeleteObject(locId, uint8_t(TPJ_DeleteObjectOption::doopt_CheckRemoveObjectFromGroups));
  // The notice goes to the database node with the ids instead of removing one child here, so that
  // node can deal with the object wherever it appears below it.
  if (TSOM_Elementar* dbNode = GetDataBaseKnoten()) dbNode->NodeObjectWasDeleted(prjId, locId);
  return true;
}

int TSOMDB_ObjectQuery::DeleteAllObjects() {
  // Counts the objects that were reached but could not be deleted. Those not reached because the
  // user cancelled are not included.
  int notDeleted = 0;
  TSOM_Progress* progress = SOMProgress();
  TSClass_ObjectTypeDefinitions* otd = GetNodeDatabaseOTD();
  TreeViewUI_BeginUpdate();
  // The destructor ends the update on each way out, including the break after a cancel and an
  // exception from a delete; otherwise the tree would stay in its update state.
  struct EndUpdate {
    TSOM_Elementar& n;
    ~EndUpdate() { n.TreeViewUI_EndUpdate(); }
  } end{*this};
  int i = 0;
  // The list shrinks while it is walked, so i moves on only past children that stay. With A, B and
  // C, deleting A leaves i at 0, where B now stands; if B is refused, i becomes 1 and C is next.
  while (i < Count() && !(progress && progress->Cancelled())) {
    TS_Stavix* item = ObjectAt(i);
    if (!item || !item->Is<TSOMDB_Object>()) {
      ++i;
      continue;
    }
    auto* location = static_cast<TSOMDB_Object*>(item);
    TSClass_DatabaseProject* project = location->ProjektNeeded();
    if (!project) {
      ++notDeleted;
      ++i;
      continue;
    }
    if (progress) {
      progress->Step(location->GetUserClassName());
      // Asked again after the step is reported, so a cancel at this point still spares the current
      // object.
      if (progress->Cancelled()) break;
    }
    // The read leaves the entry in the project's LOCRegInfo, from where the next line takes it.
    // Another register read in between would replace it with that of a different object.
    project->LOCREG_ReadInfo(int16_t(location->PrivLOCID), TPJ_LocRegLoadSet{TPJ_LocRegLoad::lrlLOC},
                             TUnitType::tuc_original);
    TPJO_LOCRegInfo* reg = project->LOCRegInfo.Get().get();
    // An object can go only if its register entry exists and allows it and its type does not
    // forbid deleting records. Without type definitions the last test is no obstacle.
    const bool allowed = reg && reg->CanDeleteLoc() && !(otd && otd->ObjectTypeHasNoDeleteRecordFlags(reg->LocType()));
    if (!allowed) {
      ++notDeleted;
      ++i;
      continue;
    }
    // The return value can be ignored: it is false only without a project, and that case has been
    // handled above.
    DeleteLocation(*location);
    // the database node removed the node; a tree without one keeps it
    if (i < Count() && ObjectAt(i) == item) ++i;
  }
  return notDeleted;
}

void TSOMDB_ObjectQuery::MESImportSamples_GetInvIDList(const String& sampleTableDesc, std::vector<String>& invidNames) {
  TSClass_ObjectTypeDefinitions* otd = GetNodeDatabaseOTD();
  if (!otd) return;
  // The loop needs the child nodes, and these exist only after the node has been expanded.
  ExpandNode();
  for (TSOM_Elementar* child : ElementarChildren(*this)) {
    if (child->NodeKind() != TSOMNodeKind::Object) continue;
    // Fills the LocReg_ fields that the next two statements read.
    child->LOCREGInfoNeeded();
    // Only objects whose type has this sample table are listed, each as inventory id, a tab and
    // the visible name.
    if (otd->TableStructureByDescriptorExt(sampleTableDesc, child->LocReg_LTDesc))
      invidNames.push_back(child->LocReg_INVID + u"\t" + child->GetUserClassName());
  }
}

String TSOMDB_ObjectQuery::PRJ_ID() const {
  TSClass_DatabaseProject* project = GetProjekt();
  return project ? project->ProjectID() : String();
}

void TSOMDB_ObjectQuery::TreeViewUI_AddChildsOnExpand() {
  TPJO_Database* db = GetSDODatabase();
  if (!db) return;
  TSClass_SQQuery* query = ExecutedObjectQueryNeeded();
  // Without an executed query there is nothing to list, since object queries have no
  // pre-selections to show as the measurement queries do.
  if (!query || !query->IsExecuted()) return;
  AddQueryResultNodes(*this, *db, *query, TSQ_QueryParentNodeType::sqqn_Location, TADCObjectNode::adcn_Location, 2372,
                      false,
                      [this](TSClass_SQQuery& q, TSClass_SQResultObject& object, bool hasNodeQueries,
                             bool allowChilds) {
                        // The argument is evaluated first, so the node has all its fields before
                        // the tree asks it for name, image and children.
                        TreeViewUI_AddChildNode(AddSOMDB_Object(q, object, hasNodeQueries, allowChilds), this);
                      });
}

TSOM_Elementar* TSOMDB_ObjectQuery::AddSOMDB_Object(TSClass_SQQuery& query, TSClass_SQResultObject& object,
                                                    bool hasNodeQueries, bool allowChilds) {
  auto* node = static_cast<TSOMDB_Object*>(AddClassToCollection(TSOMDB_Object::StaticClassInfo()));
  node->PSQ_TSQuery = &query;
  node->PSQ_TSObject = &object;
  node->HasNodeQueries = hasNodeQueries;
  node->AllowChilds = allowChilds;
  // The ids are copied from the result object, so the node can still name its object in register
  // reads, deletion and plug-in texts without going through the pointer.
  node->PrivPRJID = object.PRJID();
  // The id is kept in 16 bits with sign, so location ids up to 32767 are expected.
  node->PrivLOCID = int16_t(object.LocationID());
  return node;
}

TSOM_Elementar* TSOMDB_ObjectQuery::GetLocationsNode() const {
  for (TSOM_Elementar* n = ParentKnoten(); n; n = n->ParentKnoten())
    if (n->Is<TSOMDB_Objects>()) return n;
  return nullptr;
}

// Both ids have to match, because a result can hold objects of several projects. Only existing
// children are searched; the node is not expanded for it.
TSOM_Elementar* TSOMDB_ObjectQuery::GetLocationNode(const String& prjId, int32_t locId) const {
  if (!GetObjectQuery()) return nullptr;
  for (TSOM_Elementar* child : ElementarChildren(*this))
    if (child->NodeKind() == TSOMNodeKind::Object && child->PRJ_ID() == prjId && int32_t(child->LOC_ID()) == locId)
      return child;
  return nullptr;
}

int TSOMDB_ObjectQuery::FillListBox(std::vector<std::pair<String, TSClass_SQResultObject*>>& items,
                                    const String& selPrjId, int32_t selLocationId) {
  TSClass_SQQuery* query = ExecutedObjectQueryNeeded();
  // Returns -1 for an empty result as well as for a selection that is not found, and leaves items
  // unchanged in the first case.
  if (!query || !query->IsExecuted() || query->ObjectCount() == 0) return -1;
  int selected = -1;
  for (int i = 0; i < query->ObjectCount(); ++i) {
    TSClass_SQResultObject* object = query->ObjectAt(i);
    items.emplace_back(object->VisName(), object);
    // The index counts from the start of items, which may already hold entries. With three entries
    // there before and a match on the second object, the result is 4.
    if (object->PRJID() == selPrjId && object->LocationID() == selLocationId) selected = int(items.size()) - 1;
  }
  return selected;
}

void TSOMDB_ObjectQuery::DataEdit_GetNodeInfo(TSClass_DataEditNodeInfo& info, TSClass_MESEditInvTypes* nodeInvTypes) {
  QueryNodeDataEditInfo(*this, info, nodeInvTypes);
}

String TSOMDB_ObjectQuery::GetPluginExecuteParams(int32_t left, int32_t top) const {
  String text = inherited::GetPluginExecuteParams(left, top);
  // Throws when there is no executed query, before the temporary file is created.
  TSClass_SQQuery& query = ExecutedQueryOrThrow(*this);
  text += GetPluginDBParams() + GetPluginProjectParams();
  const String ids = QueryObjectList(query, TSQ_QueryResultType::sqqrt_loc);
  // The object ids go to the plug-in in a file, and the command line carries only its quoted name,
  // so a large result does not make it longer.
  return text + u" \"" + FromUtf8(CreatePluginParamsTempFile(ids)) + u"\"";
}

String TSOMDB_ObjectQuery::GetPluginObjects() const {
  TSClass_SQQuery* query = GetObjectQuery();
  return query ? QueryObjectList(*query, TSQ_QueryResultType::sqqrt_loc) : String();
}

String TSOMDB_ObjectQuery::GetPluginServerParams(int32_t left, int32_t top, const String& pluginModul,
                                                 const String& pluginName) const {
  // Only the exception matters here, as in the measurement query.
  ExecutedQueryOrThrow(*this);
  return inherited::GetPluginServerParams(left, top, pluginModul, pluginName);
}

void TSOMDB_ObjectQuery::GetMethodList() {
  TPJO_Database* db = GetSDODatabase();
  // Without a database the list stays empty; the measurement query still offers its refresh in
  // that case.
  if (!db) return;
  TSClass_SQQuery* query = nullptr;
  try {
    query = ObjectQueryNeeded();
  } catch (const std::exception&) {
    // Leaves the delete entry below as the only one, since the other methods rely on the query
    // that could not be fetched.
    if (TSOM_MethodHost* host = SOMMethodHost()) host->ClearMethodList();
    if (CanModifyQuery()) {
      if (ThePrjDefObj && ThePrjDefObj->IsLocGroup()) AddIconMethod(CWT_DelLocGroup, 15, 2351);
      else AddIconMethod(CWT_DelLocQuery, 13, 2342);
    }
    // the error display of this edition is the caller: the error passes on
    throw;
  }
  if (!query) return;
  TSOM_MethodHost* host = SOMMethodHost();
  TSClass_DatabaseProject* project = GetProjekt();
  const bool projectReadOnly = project && project->IsReadOnly();
  if (host && host->BuildLocGroupAccepts(this)) AddIconMethod(CWT_AddToLocGroup, 11, 2340);
  if (host && host->ProjectAddObjAccepts(this)) AddIconMethod(CWT_ProjectAddObjF, 20, 2393);
  // Worked out once because two entries depend on it: building here and deleting near the end of
  // the list. Keeping one condition makes sure that they appear together.
  const bool zodi = ThePrjDefObj && ThePrjDefObj->IsZODIProjektQuery() && ThePrjDefObj->Obj_Opt == 0 &&
                    !MethodIsActive(CWT_ProjectCreateZODI);
  if (zodi) AddIconMethod(CWT_ProjectBuildZODI, 10, 3483);
  AddQueryDefinitionMethods(*this, ThePrjDefObj, ThePrjDefObj && ThePrjDefObj->IsLocGroup(), *query);
  // A query tied to an object type offers CWT_CreateLocFunc, one with an empty descriptor
  // CWT_CreateLoc. Both the project and the query have to allow new objects.
  if (project && project->CanAddLocation() && query->CanCreateLoc())
    AddIconMethod(query->ObjectDescriptor.empty() ? CWT_CreateLoc : CWT_CreateLocFunc, 7, 2318);
  AddIconMethod(CWT_BASEditorQuery, 25, 2314);
  AddGraphicMethod();
  AddWebPortalMethods();
  TSClass_ObjectTypeDefinitions* otd = GetNodeDatabaseOTD();
  if (otd && otd->HasDIN4022PrintTableNames()) AddIconMethod(CWT_PrnSVZ, 24, 2391);
  // While the map display is active its rebuild is offered instead, at the same place in the list.
  AddIconMethod(MethodIsActive(CWT_GoogleMapDisplay) ? CWT_RebuildGoogleMapDisplay : CWT_GoogleMapDisplay, 74, 4905);
  // Without a host there is nobody to object, so the section is offered.
  if (!host || host->GraphicsAllowsSection()) AddIconMethod(CWT_StartSchnitt, 18, 2382);
  if (!MethodIsActive(CWT_StartLageplan)) AddIconMethod(CWT_StartLageplan, 21, 2397);
  if (!db->IsReadOnly() && !projectReadOnly) AddIconMethod(CWT_CalcSyn, 46, 2542);
  AddIconMethod(CWT_Publication, 150, 2277);
  if (!db->IsReadOnly() && !projectReadOnly) AddIconMethod(CWT_ImportGeneralData, 121, 4143);
  AddIconMethod(CWT_ImportMeasurementData, 128, 6125);
  AddIconMethod(CWT_DocumentImport, 132, 8324);
  if (TSClass_StavixConfig* config = StavixConfig()) {
    const TSClass_StavixConfigSpecialFunctions& functions = *config->GetConfigSpecialFunctions();
    // The entry depends on the exact name of the query, so renaming the query removes it.
    if (functions.NetworkQuelmar && query->QueryName() == u"Altlastenaufschluss (2.Fassung)")
      AddIconMethod(CWT_SEP3Import, 108, 7776);
    if (functions.NetworkREZAV) AddIconMethod(CWT_TasisConnect, 106, 7753);
    AddSpecialFunctionArchiveMethods(*this, functions);
    if (functions.NetworkZEZU) AddIconMethod(CWT_ZIZOV_Sep3Convert, 120, 6017);
  }
  // Deleting all objects needs the permission of the database and, if there is one, of the
  // project. It is not offered while a group is being built, when the objects are being picked.
  if (!MethodIsActive(CWT_BuildLocGroup) && db->CanDeleteLoc() && (!project || project->CanDelLocation()))
    AddIconMethod(CWT_DeleteAllLocs, 9, 2448);
  if (zodi) AddIconMethod(CWT_ProjectDeleteZODI, 4, 2321);
  AddPopupMethod(CWT_Refresh, 2378);
  if (ThePrjDefObj && ThePrjDefObj->IsLocGroup()) AddPopupMethod(CWT_RefreshGONames, 4626);
}

// ================================================================ TSOMDB_Object

void TSOMDB_Object::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  PSQ_TSQuery = nullptr;
  PSQ_TSObject = nullptr;
  PrivPRJID.clear();
  PrivLOCID = 0;
  JustCreatedLoc = false;
  // The usual default; GetMethodList replaces it for two object types.
  DefaultMethod = CWT_BASEditor;
}

String TSOMDB_Object::GetUserClassName() const { return PSQ_TSObject ? PSQ_TSObject->VisName() : String(); }

int32_t TSOMDB_Object::GetClassImageIndex() const { return PSQ_TSObject ? PSQ_TSObject->SOMImageIndex() : 0; }

bool TSOMDB_Object::TreeViewUI_NodeHasChildren() const {
  // As with measuring points, AllowChilds has the last word, and either node queries or documents
  // have to exist.
  return AllowChilds && (HasNodeQueries || (PSQ_TSObject && PSQ_TSObject->HasADC));
}

TSClass_FavouredLayouts* TSOMDB_Object::GetFavouredLayouts() const { return ResultNodeFavouredLayouts(PSQ_TSQuery); }
TSClass_FavouredURLs* TSOMDB_Object::GetFavouredURLs() const { return ResultNodeFavouredURLs(PSQ_TSQuery); }

String TSOMDB_Object::GetGoogleMapsHtml(bool& showMessageOnly, std::vector<String>& tempFiles) {
  TSClass_SQResult* result = PSQ_TSQuery ? PSQ_TSQuery->QueryResult() : nullptr;
  // The map of a single object needs both the result, for reading locations, and the object
  // itself. If one is missing, the inherited answer is used.
  if (!result || !PSQ_TSObject) return inherited::GetGoogleMapsHtml(showMessageOnly, tempFiles);
  return SQ_GetSingleObjectHTMLForGoogleMap(*PSQ_TSObject, showMessageOnly, SQ_ResultLocationReader(*result));
}

bool TSOMDB_Object::IsHiddenQueryMethod(int32_t methodVUID) const {
  return ResultNodeIsHiddenMethod(PSQ_TSQuery, methodVUID);
}

TPJO_PrjDefObj* TSOMDB_Object::GetObjectPrjDef() const {
  TSOM_Elementar* query = GetLocQueryKnoten();
  return query ? query->GetObjectPrjDef() : nullptr;
}

String TSOMDB_Object::GetQueryTemplateObjectID() const {
  return PSQ_TSObject ? PSQ_TSObject->ObjectIdent() : String();
}

String TSOMDB_Object::INV_ID() const {
  // The inventory id is not part of the node's copied ids. It is read from the register on demand,
  // and since that fills fields of the node, the const has to be cast away.
  const_cast<TSOMDB_Object*>(this)->LOCREGInfoNeeded();
  return LocReg_INVID;
}

TSClass_ProjectParams* TSOMDB_Object::GetProjectParams() const {
  TSClass_SQResult* result = PSQ_TSQuery ? PSQ_TSQuery->QueryResult() : nullptr;
  TSClass_ProjectList* projects = result ? result->GetProjects() : nullptr;
  return projects && PSQ_TSObject ? projects->FindProjectParams(PSQ_TSObject->PRJID()) : nullptr;
}

bool TSOMDB_Object::PrepareObjectQuery(TSClass_SQQuery& query) {
  TPJO_Database* db = GetSDODatabase();
  const String table = db ? db->SDO_GetPrefixTabName(u"LOC_LOCREG") : String(u"LOC_LOCREG");
  // the values are bound when the query runs; quotes in the id are doubled
  String quoted = PrivPRJID;
  // Doubles each single quote, so the id cannot end the SQL text early. "O'N" becomes "O''N": the
  // quote is found at 1, another is inserted there, and the search goes on at 3. Stepping by one
  // would find the shifted quote again and never finish.
  for (size_t pos = 0; (pos = quoted.find(u'\'', pos)) != String::npos; pos += 2) quoted.insert(pos, 1, u'\'');
  query.InitSimpleLocQuery(table, table + u".PRJ_ID", u"= '" + quoted + u"'", false);
  // The location id is added as a second condition because it need not be unique across projects;
  // AddStavixObjectPath makes the same distinction.
  query.AddCondition(table + u".LOCID", u"= " + IntToStr(PrivLOCID));
  return true;
}

TSClass_DatabaseProject* TSOMDB_Object::ProjektNeeded() const {
  return ResultNodeProject(PSQ_TSQuery, PSQ_TSObject);
}

bool TSOMDB_Object::HasINV() const { return PSQ_TSObject && PSQ_TSObject->HasINV; }
bool TSOMDB_Object::HasADC() const { return PSQ_TSObject && PSQ_TSObject->HasADC; }

void TSOMDB_Object::CheckObjectDetailData(uint8_t chk) {
  if (PSQ_TSQuery && PSQ_TSObject) PSQ_TSQuery->CheckObjectDetailData(*PSQ_TSObject, chk);
}

bool TSOMDB_Object::CanDuplicateLoc() const { return PSQ_TSQuery && PSQ_TSQuery->CanDuplicateLoc(); }

bool TSOMDB_Object::IsADCINVID(const String& invid) const {
  // The first six characters must equal the project id, four digits from position 6 give the
  // location and three from position 13 a serial number. For project "ABCDEF" and location 12,
  // "ABCDEF0012XYZ000" matches and the same text ending in "001" does not. Positions 10 to 12 are
  // not looked at, and a text that stops before position 13 counts as serial 0.
  if (invid.size() < 6 || invid.substr(0, 6) != PrivPRJID) return false;
  const StringView view(invid);
  const int64_t loc = NumberOrZero(view.size() > 6 ? view.substr(6, 4) : StringView());
  const int64_t serial = NumberOrZero(view.size() > 13 ? view.substr(13, 3) : StringView());
  return loc == PrivLOCID && serial == 0;
}

bool TSOMDB_Object::GetADCLinkInfo(TSOM_ADCLinkInfo& info) const {
  info = TSOM_ADCLinkInfo();
  TPJO_Database* db = GetSDODatabase();
  TSClass_DatabaseProject* project = ProjektNeeded();
  if (!db || !project) return false;
  // Has to come before the LocReg_ fields are read below. An empty LocReg_LTDesc afterwards means
  // that no usable register entry was found.
  const_cast<TSOMDB_Object*>(this)->LOCREGInfoNeeded();
  if (LocReg_LTDesc.empty()) return false;
  info.PRJID = PrivPRJID;
  info.INVID = LocReg_INVID;
  info.LinkObjType = TADC_TreeEntryType::AdcTet_Location;
  info.Database = db;
  // The lowest bit of LocReg_Opt makes the documents read-only: with 5 they are, with 4 they are
  // not, unless database or project say so.
  info.ReadOnly = db->ADCReadOnly() || project->IsReadOnly() || (LocReg_Opt & 1) != 0;
  return true;
}

TADC_TreeEntryType TSOMDB_Object::GetADCLinkObjType() const { return TADC_TreeEntryType::AdcTet_Location; }

void TSOMDB_Object::TreeViewUI_AddChildsOnExpand() {
  AddResultNodeChildren(*this, TSQ_QueryParentNodeType::sqqn_Location);
}

String TSOMDB_Object::GetPluginExecuteParams(int32_t left, int32_t top) const {
  // The project id is put in quotes, the location number is not.
  return inherited::GetPluginExecuteParams(left, top) + GetPluginDBParams() + u" \"" + PrivPRJID + u"\" " +
         IntToStr(PrivLOCID);
}

// One line per object in the form project id, comma, location id: location 12 of "ABCDEF" gives
// "ABCDEF,12" and a line break.
String TSOMDB_Object::GetPluginObjects() const { return PrivPRJID + u"," + IntToStr(PrivLOCID) + kObjNodesCRLF; }

void TSOMDB_Object::ObjectNameChanged(TSClass_StavixObject& object) {
  ResultNodeObjectNameChanged(*this, PrivPRJID, PrivLOCID, object);
}

void TSOMDB_Object::AddStavixObjectPath(TSClass_StavixObjectPath& path) const {
  TPJO_Database* db = GetSDODatabase();
  if (!db) return;
  // Where location ids are unique in the whole database, the object alone identifies itself and
  // the two project steps are left out.
  if (!db->DatabaseDefs().FUniqueLocationID) {
    path.AddPathItem(u"DatabaseProjects");
    path.AddPathItem(u"DatabaseProject", PrivPRJID, false);
  }
  path.AddPathItem(u"DatabaseObject", INV_ID(), false);
}

void TSOMDB_Object::RefreshDocuments() {
  RefreshResultNodeDocuments(*this, TADCObjectNode::adcn_Location, PSQ_TSQuery, PSQ_TSObject);
}

void TSOMDB_Object::DataEdit_GetNodeInfo(TSClass_DataEditNodeInfo& info, TSClass_MESEditInvTypes* nodeInvTypes) {
  (void)nodeInvTypes;
  TSClass_DatabaseProject* project = ProjektNeeded();
  if (!project) return;
  // Loads all parts of the register entry, because type and units are both needed below, and
  // leaves it in the project's LOCRegInfo.
  project->LOCREG_ReadInfoDynamicUnits(int16_t(PrivLOCID), TPJ_LocRegLoadSet{TPJ_LocRegLoad::lrlAll});
  TPJO_LOCRegInfo* reg = project->LOCRegInfo.Get().get();
  if (TPJO_Database* db = project->Database(); db && info.NodeInvTypes() && reg)
    MEASUREMENTS_GetInvTypes(*db, reg->LocType(), *info.NodeInvTypes());
  // Without a register entry the unit and type settings in info stay as they were; the read-only
  // state is still set afterwards.
  if (reg) {
    info.SetNodeUnitConversionType(reg->UnitConversionType());
    info.SetNodeUnitDestination(reg->DstUnitType());
    info.SetObjectTypeDesc(reg->LocType());
  }
  info.SetNodeReadOnly(project->MesDataReadOnly());
}

void TSOMDB_Object::MESEdit_GetInvIDList(const TSClass_MESEditInvType& invType, std::vector<String>& invids,
                                         TS_Stavix*& selectors, std::vector<String>& invidNames) {
  // A single object has no selectors. The value is set before the early return, so the caller
  // finds it defined in either case.
  selectors = nullptr;
  TSClass_DatabaseProject* project = ProjektNeeded();
  if (!project) return;
  project->LOCREG_ReadInfoDynamicUnits(int16_t(PrivLOCID), TPJ_LocRegLoadSet{TPJ_LocRegLoad::lrlAll});
  const auto kind = TMesPointRegType(invType.InvTypeRegType());
  // The ids are gathered separately, so that the names below are built for these alone and not for
  // entries that the caller's list already holds.
  std::vector<String> found;
  project->MES_GetInvIDList(kind, invType.SampleTypeNumber(), found);
  // Names need the register entry, ids do not: without an entry invids still grows while
  // invidNames does not.
  if (TPJO_LOCRegInfo* reg = project->LOCRegInfo.Get().get()) reg->GetNamesListDic(found, kind, invidNames);
  invids.insert(invids.end(), found.begin(), found.end());
}

bool TSOMDB_Object::TrySelectQueryNode() {
  TSOM_Elementar* query = GetLocQueryKnoten();
  if (!query) return false;
  query->TreeViewUI_SelectNode();
  // Asks the tree afterwards instead of assuming success, so false also covers a selection that
  // did not take effect.
  return query->TreeViewUI_NodeIsSelected();
}

void TSOMDB_Object::GetMethodList() {
  TPJO_Database* db = GetSDODatabase();
  if (!db) return;
  LOCREGInfoNeeded();
  // These two object types open with their graphics. The register fields must have been read just
  // before, otherwise the type would still be empty and the default would stay CWT_BASEditor.
  if (SameText(LocReg_LTDesc, u"SNUISAG") || SameText(LocReg_LTDesc, u"SNUISPV")) DefaultMethod = CWT_GrfMain;
  TSOM_MethodHost* host = SOMMethodHost();
  TSClass_DatabaseProject* project = ProjektNeeded();
  if (host && host->BuildLocGroupAccepts(this)) AddIconMethod(CWT_AddToLocGroup, 11, 2340);
  if (host && host->ProjectAddObjAccepts(this)) AddIconMethod(CWT_ProjectAddObjF, 20, 2393);
  // Read-only location data leaves both editors available, just with other text numbers.
  if (db->LocDataReadOnly()) {
    AddIconMethod(CWT_BASEditor, 25, 2142);
    AddIconMethod(CWT_MESEditor, 33, 2441);
  } else {
    AddIconMethod(CWT_BASEditor, 25, 2314);
    AddIconMethod(CWT_MESEditor, 33, 6210);
  }
  AddGraphicMethod();
  TSClass_ObjectTypeDefinitions* otd = GetNodeDatabaseOTD();
  if (GetLocQueryKnoten() && otd && otd->HasDIN4022PrintTableNames()) AddIconMethod(CWT_PrnSVZ, 24, 2391);
  AddWebPortalMethods();
  AddIconMethod(MethodIsActive(CWT_GoogleMapDisplay) ? CWT_RebuildGoogleMapDisplay : CWT_GoogleMapDisplay, 74, 4905);
  const bool documents = db->DOCUMENTS_AllowOnNode(int(TADCObjectNode::adcn_Location));
  if (documents) AddIconMethod(CWT_ADCManager, 88, 2843);
  if (TSClass_StavixConfig* config = StavixConfig())
    AddSpecialFunctionArchiveMethods(*this, *config->GetConfigSpecialFunctions());
  // Three permissions have to agree: that of the query, that of the database and, if there is a
  // project, that of the project.
  if (CanDuplicateLoc() && db->CanDupLoc() && (!project || project->CanAddLocation()))
    AddIconMethod(CWT_DuplicateLocDlg, 31, 2447);
  AddIconMethod(CWT_Publication, 150, 2277);
  // Not offered while objects are being collected for a group or a project, so that none
  // disappears in the middle of that.
  if (!MethodIsActive(CWT_BuildLocGroup) && !MethodIsActive(CWT_ProjectAddObj) && db->CanDeleteLoc() &&
      (!project || project->CanDelLocation()))
    AddIconMethod(CWT_DeleteLoc, 9, 2331);
  if (documents) AddIconMethod(CWT_CheckImportValues, 140, 8566);
  AddPopupMethod(CWT_Refresh, 2378);
  AddPopupMethod(CWT_Func_CloseQueryNode, 5867);
  AddPopupMethod(CWT_LocViewProp, GetMessage(2416) + u"...");
}

// ================================================================ registration

void AddObjectNodeClasses() {
  static std::once_flag once;
  // Repeated or concurrent calls complete the registration once; a call that throws leaves it to
  // be tried again.
  std::call_once(once, [] {
    AddImplementedClass(TSOMDB_Objects::StaticClassInfo());
    AddImplementedClass(TSOMDB_ObjectQuery::StaticClassInfo());
    AddImplementedClass(TSOMDB_Object::StaticClassInfo());
    // The factory returns a node with definition and image set. Object nodes have no entry here,
    // because AddSOMDB_Object makes them and needs a query result for it.
    TSOM_Elementar::NodeFactories().ObjectQuery = [](TSOM_Elementar& parent, TPJO_PrjDefObj* prjDef,
                                                     int32_t image) -> TSOM_Elementar* {
      auto* node = static_cast<TSOMDB_ObjectQuery*>(parent.AddClassToCollection(TSOMDB_ObjectQuery::StaticClassInfo()));
      node->ThePrjDefObj = prjDef;
      node->QueryImageIndex = image;
      return node;
    };
  });
}

}  // namespace stavix
