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
constexpr uint16_t kMsgMesQueryNotExecuted = 3229;

std::vector<TSOM_Elementar*> MesNodeChildren(const TS_Stavix& node) {
  std::vector<TSOM_Elementar*> list;
  for (TS_Object* item : node.Items())
    if (item->IsObject() && static_cast<TS_Stavix*>(item)->Is<TSOM_Elementar>())
      list.push_back(static_cast<TSOM_Elementar*>(item));
  return list;
}

TSClass_SQConfigSOM* SOMConfigOf(const TSClass_SQQuery* query) {
  TSClass_SQConfig* config = query ? query->QueryConfig() : nullptr;
  return config ? config->ConfigSOM() : nullptr;
}
}  // namespace

// ================================================================ TSOMDB_MesPoints

String TSOMDB_MesPoints::GetUserClassName() const { return GetMessage(2379); }

String TSOMDB_MesPoints::GetQueryTemplateObjectID() const {
  TSOM_Elementar* parent = ParentKnoten();
  if (parent && parent->NodeKind() == TSOMNodeKind::Database) return String();
  TSClass_DatabaseProject* project = GetProjekt();
  return project ? project->ProjectID() : String();
}

void TSOMDB_MesPoints::TreeViewUI_AddChildsOnExpand() {
  TSOM_Elementar* parent = ParentKnoten();
  const bool underDatabase = parent && parent->NodeKind() == TSOMNodeKind::Database;
  String poolName;
  TPJO_PrjDefs* defs = GetObjectPrjDefs(poolName);
  if (underDatabase) {
    AddSystemQueriesNodes(TSQ_QueryParentNodeType::sqqn_DatabaseQueries, uint8_t(1u << 1), String());
    if (defs)
      for (int i = 0; i < defs->Count(); ++i)
        if (defs->Item(i)->IsDBMesQueryOrGroup()) AddMesQueryKnoten(defs->Item(i), -1);
    return;
  }
  if (!GetProjektKnoten() || !defs) return;
  for (int i = 0; i < defs->Count(); ++i) {
    TPJO_PrjDefObj* def = defs->Item(i);
    if (!def->IsDBMesQueryOrGroup() || def->Obj_Ident != -1) continue;
    TSOM_Elementar* node = AddMesQueryKnoten(def, -1);
    if (!node) continue;
    TSClass_SQQuery* query = node->ObjectQueryNeeded();
    if (query && !node->CheckAddQueryToSOM(*query)) TreeViewUI_RemoveChildNode(node);
  }
  AddSystemQueriesNodes(TSQ_QueryParentNodeType::sqqn_ProjectQueries, uint8_t(1u << 1), String());
  for (int i = 0; i < defs->Count(); ++i) {
    TPJO_PrjDefObj* def = defs->Item(i);
    if (def->IsDBMesQueryOrGroup() && def->Obj_Ident != -1) AddMesQueryKnoten(def, -1);
  }
}

TSOM_Elementar* TSOMDB_MesPoints::GetDescMesQuery(const String& invDesc) const {
  for (TSOM_Elementar* child : MesNodeChildren(*this)) {
    if (child->NodeKind() != TSOMNodeKind::MesQuery) continue;
    TSClass_SQQuery* query = child->GetObjectQuery();
    if (query && SameText(query->ObjectDescriptor, invDesc)) return child;
  }
  return nullptr;
}

void TSOMDB_MesPoints::CheckForNewLTP(const String& ltpDesc) {
  TSClass_DatabaseProject* project = GetProjekt();
  TSClass_ObjectTypeDefinitions* otd = GetNodeDatabaseOTD();
  if (!project || !project->PrjDEF || !otd) return;
  std::vector<String> invTypes;
  otd->GetObjectTypeInvTypes(ltpDesc, invTypes);
  std::sort(invTypes.begin(), invTypes.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  invTypes.erase(std::unique(invTypes.begin(), invTypes.end(),
                             [](const String& a, const String& b) { return SameText(a, b); }),
                 invTypes.end());
  for (const String& invType : invTypes) {
    TPJO_PrjDefObj* def = project->PrjDEF->QUERREL_HasInvTypeQuery(invType);
    if (def && !GetDescMesQuery(invType)) AddMesQueryKnoten(def, -1);
  }
}

void TSOMDB_MesPoints::GetMethodList() {
  TPJO_Database* db = GetSDODatabase();
  TSClass_DatabaseProject* project = GetProjekt();
  if ((!project || project->CanModifyQuery()) && db && !db->IsReadOnly()) {
    AddIconMethod(CWT_AddLocQuery, 12, 2341);
    if (!MethodIsActive(CWT_BuildLocGroup)) AddIconMethod(CWT_FuncAddObjectGroup, 14, 2350);
  }
  AddPopupMethod(CWT_Refresh, 2378);
}

// ================================================================ TSOMDB_MesQuery

void TSOMDB_MesQuery::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  ThePrjDefObj = nullptr;
  QueryImageIndex = 0;
}

void TSOMDB_MesQuery::FreeRuntimeFields() {
  if (ThePrjDefObj && ThePrjDefObj->Obj_Free) delete ThePrjDefObj;
  ThePrjDefObj = nullptr;
  inherited::FreeRuntimeFields();
}

String TSOMDB_MesQuery::GetUserClassName() const {
  TPJO_Database* db = GetSDODatabase();
  return db ? db->PRJDEF_GetSOMName(ThePrjDefObj) : String();
}

String TSOMDB_MesQuery::GetHint() const {
  TSClass_SQQuery* query = GetObjectQuery();
  if (!query || !query->IsExecuted()) return String();
  return IntToStr(query->ObjectCount()) + u" " + GetMessage(2379);
}

namespace {
template <class T>
T* NonEmptyList(T* list) {
  return list && list->Count() > 0 ? list : nullptr;
}
}  // namespace

TSClass_FavouredLayouts* TSOMDB_MesQuery::GetFavouredLayouts() const {
  TSClass_SQQuery* query = GetObjectQuery();
  TSClass_FavouredQueryLayouts* favoured = query ? query->FavouredQueryLayouts() : nullptr;
  return NonEmptyList(favoured ? favoured->QueryLayouts() : nullptr);
}

TSClass_FavouredURLs* TSOMDB_MesQuery::GetFavouredURLs() const {
  TSClass_SQQuery* query = GetObjectQuery();
  TSClass_FavouredQueryURLs* favoured = query ? query->FavouredQueryURLs() : nullptr;
  return NonEmptyList(favoured ? favoured->QueryURLs() : nullptr);
}

TSClass_FavouredLayouts* TSOMDB_MesPoint::GetFavouredLayouts() const {
  TSClass_FavouredQueryLayouts* favoured = PSQ_TSQuery ? PSQ_TSQuery->FavouredQueryLayouts() : nullptr;
  return NonEmptyList(favoured ? favoured->ResultLayouts() : nullptr);
}

TSClass_FavouredURLs* TSOMDB_MesPoint::GetFavouredURLs() const {
  TSClass_FavouredQueryURLs* favoured = PSQ_TSQuery ? PSQ_TSQuery->FavouredQueryURLs() : nullptr;
  return NonEmptyList(favoured ? favoured->ResultURLs() : nullptr);
}

void TSOMDB_MesQuery::BeforeRefresh() {
  if (TSClass_SQQuery* query = GetObjectQuery()) query->Executed = false;
}

void TSOMDB_MesQuery::AfterRefresh() {
  if (TSOM_MethodHost* host = SOMMethodHost()) host->RefreshHandshake(this, false, false);
}

bool TSOMDB_MesQuery::IsHiddenQueryMethod(int32_t methodVUID) const {
  TSClass_SQConfigSOM* som = SOMConfigOf(GetObjectQuery());
  return som && som->IsHiddenQueryMethod(uint32_t(methodVUID));
}

bool TSOMDB_MesQuery::Publication_CanSHPExport() const {
  if (IsHiddenMethod(CWT_SHP_Export)) return false;
  TSClass_SQQuery* query = GetObjectQuery();
  return query && query->GetQueryExecuteType() == TSQ_QueryExecuteType::sqqet_sqlselect;
}

void TSOMDB_MesQuery::TreeViewUI_AddChildsOnExpand() {
  TPJO_Database* db = GetSDODatabase();
  if (!db) return;
  TSClass_SQQuery* query = ExecutedObjectQueryNeeded();
  if (!query) return;
  if (query->IsExecuted()) {
    TSClass_SQConfigSOM* som = SOMConfigOf(query);
    const bool allowChilds = som && som->AllowOpenChildNodes();
    const bool checkDetails = som && som->DetailsForChildsNodes();
    std::shared_ptr<const TSClass_SQSystemQueries> sys = SystemQueries();
    const bool hasNodeQueries = sys && sys->HasNodeQueries(TSQ_QueryParentNodeType::sqqn_Mespoint, *db);
    TSQ_ChkDetailData checks = 0;
    if (checkDetails) {
      if (db->DOCUMENTS_ShowDocumentsOnNode(int(TADCObjectNode::adcn_Measurementpoint))) checks |= chkd_adc;
      if (db->DetailsInObjectManager()) checks |= chkd_mes;
    }
    const int count = query->ObjectCount();
    TSOM_Progress* progress = (count >= 1000 || checks != 0) ? SOMProgress() : nullptr;
    if (progress)
      progress->Start(GetMessage(2409) + u" ( " + GetMessage(4133) + u": " + IntToStr(count) + u" )",
                      int64_t(count) + 1, true);
    struct Finish {
      TSOM_Progress* p;
      ~Finish() {
        if (p) p->Finish();
      }
    } finish{progress};
    if (checks != 0) query->CheckAllObjectDetailData(*db, checks);
    for (int i = 0; i < count; ++i) {
      TSClass_SQResultObject* object = query->ObjectAt(i);
      if (progress) {
        progress->Step(object->VisName());
        if (progress->Cancelled()) break;
      }
      auto* node = static_cast<TSOMDB_MesPoint*>(AddClassToCollection(TSOMDB_MesPoint::StaticClassInfo()));
      node->PSQ_TSQuery = query;
      node->PSQ_TSObject = object;
      node->HasNodeQueries = hasNodeQueries;
      node->AllowChilds = allowChilds;
    }
    // the measuring points are shown together
    TreeViewUI_AddChildNodes(this);
  }
  if (TSClass_PreSelections* selections = query->QuerySelections())
    for (int i = 0; i < selections->Count(); ++i) AddValQueryNode(*selections->PreSelection(i));
}

TSOM_Elementar* TSOMDB_MesQuery::AddValQueryNode(TSClass_PreSelection& selection) {
  auto* node = static_cast<TSOMDB_MesSelection*>(AddClassToCollection(TSOMDB_MesSelection::StaticClassInfo()));
  node->PSelection = &selection;
  TreeViewUI_AddChildNode(node, this);
  return node;
}

TSOM_Elementar* TSOMDB_MesQuery::GetMesPointNode(const String& invid) const {
  for (TSOM_Elementar* child : MesNodeChildren(*this))
    if (child->NodeKind() == TSOMNodeKind::MesPoint && child->INV_ID() == invid) return child;
  return nullptr;
}

void TSOMDB_MesQuery::MESEdit_GetInvIDList(const TSClass_MESEditInvType& invType, std::vector<String>& invids,
                                           std::unique_ptr<TS_Stavix>& selectors, std::vector<String>& invidNames) {
  (void)invType;
  selectors.reset();
  TSClass_SQQuery* query = GetObjectQuery();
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
  if (!query) return String();
  std::vector<String> list;
  query->GetObjectList(TSQ_QueryResultType::sqqrt_mes, list);
  String text;
  for (const String& id : list) text += id + kMesNodesCRLF;
  return text;
}

String TSOMDB_MesQuery::GetPluginServerParams(int32_t left, int32_t top, const String& pluginModul,
                                              const String& pluginName) const {
  TSClass_SQQuery* query = const_cast<TSOMDB_MesQuery*>(this)->ExecutedObjectQueryNeeded();
  if (!query || !query->IsExecuted()) throw EStavixError::CreateRes(kMsgMesQueryNotExecuted);
  return inherited::GetPluginServerParams(left, top, pluginModul, pluginName);
}

String TSOMDB_MesQuery::GetPluginExecuteParams(int32_t left, int32_t top) const {
  String text = inherited::GetPluginExecuteParams(left, top);
  TSClass_SQQuery* query = const_cast<TSOMDB_MesQuery*>(this)->ExecutedObjectQueryNeeded();
  if (!query || !query->IsExecuted()) throw EStavixError::CreateRes(kMsgMesQueryNotExecuted);
  text += GetPluginDBParams() + GetPluginProjectParams();
  return text + u" \"" + FromUtf8(CreatePluginParamsTempFile(GetPluginObjects())) + u"\"";
}

void TSOMDB_MesQuery::AddStavixObjectPath(TSClass_StavixObjectPath& path) const {
  if (TSClass_DatabaseProject* project = GetProjekt()) {
    path.AddPathItem(u"DatabaseProjects");
    path.AddPathItem(u"DatabaseProject", project->ProjectID(), false);
  }
  path.AddPathItem(u"SQQUERY", ThePrjDefObj ? ThePrjDefObj->Obj_EnhDesc : String(), false);
}

namespace {
// The names of the data types of the inventory types.
void DataTypesOf(TPJO_Database* db, const std::vector<String>& invTypes, std::vector<String>& dataTypes) {
  TSClass_MeasurementDescription* inv = db && db->IsOpen() ? MEASUREMENTS_DatabaseINV(*db) : nullptr;
  if (!inv || invTypes.empty()) return;
  std::vector<std::pair<String, TSClass_MeasurementDataType*>> list;
  inv->GUI_BuildDataTypesList(invTypes, list, {});
  for (const auto& entry : list) dataTypes.push_back(entry.first);
}
}  // namespace

void TSOMDB_MesQuery::MESExport_GetDataTypesList(std::vector<String>& dataTypes) {
  TSClass_SQQuery* query = GetObjectQuery();
  TSClass_SQResult* result = query && query->IsExecuted() ? query->QueryResult() : nullptr;
  if (!result || !result->GetObjects()) return;
  std::vector<String> invTypes;
  result->GetObjects()->GetObjectINVTypes(invTypes);
  DataTypesOf(GetSDODatabase(), invTypes, dataTypes);
}

void TSOMDB_MesQuery::GetMethodList() {
  TPJO_Database* db = GetSDODatabase();
  if (!db) {
    AddPopupMethod(CWT_Refresh, 2378);
    return;
  }
  TSOM_MethodHost* host = SOMMethodHost();
  if (host && host->BuildLocGroupAccepts(this)) AddIconMethod(CWT_AddToLocGroup, 11, 2340);
  TSClass_SQQuery* query = nullptr;
  try {
    query = ObjectQueryNeeded();
  } catch (const std::exception&) {
    if (host) host->ClearMethodList();
    if (CanModifyQuery()) {
      if (ThePrjDefObj && ThePrjDefObj->IsMesGroup()) AddIconMethod(CWT_DelLocGroup, 15, 2351);
      else AddIconMethod(CWT_DelLocQuery, 13, 2342);
    }
    throw;
  }
  const bool group = ThePrjDefObj && ThePrjDefObj->IsMesGroup();
  if (query) {
    const bool hasParams = query->HasParams() || (query->Queries() && query->Queries()->GetPVBoolean(3));
    if (ThePrjDefObj && ThePrjDefObj->Obj_Ident != -1) {
      if (group) {
        if (!MethodIsActive(CWT_BuildLocGroup) && CanModifyQuery()) AddIconMethod(CWT_BuildLocGroup, 10, 2337);
        if (!(host && host->ModuleIsOpenForNode(CWT_BuildLocGroup, this))) {
          if (CanDuplicateQuery()) AddIconMethod(CWT_DuplQG, 45, 2538);
          if (CanModifyQuery()) AddIconMethod(CWT_DelLocGroup, 15, 2351);
        }
      } else {
        if (CanModifyQuery()) AddIconMethod(CWT_BuildLocQuery, 8, 2317);
        if (hasParams) AddIconMethod(CWT_NewQParams, 43, 2514);
        if (CanDuplicateQuery()) AddIconMethod(GetProjektKnoten() ? CWT_DuplQGProjekt : CWT_DuplQG, 44, 2537);
        if (CanModifyQuery()) AddIconMethod(CWT_DelLocQuery, 13, 2342);
      }
    } else if (ThePrjDefObj && ThePrjDefObj->Obj_Config) {
      if (hasParams) AddIconMethod(CWT_NewQParams, 43, 2514);
      if (StavixConfig() && StavixConfig()->GetConfigSystem() && StavixConfig()->GetConfigSystem()->SystemEdit) AddIconMethod(CWT_BuildLocQuery, 8, 2317);
      if (CanDuplicateQuery()) AddIconMethod(CWT_DuplQGProjekt, 44, 2537);
    }
    if (query->GetQueryType() == TSQ_QueryType::sqsqt_User && CanModifyQuery())
      AddIconMethod(CWT_AddSelection, 64, 7229);
  }
  AddIconMethod(CWT_MESEditor, 33, db->LocDataReadOnly() ? 2441 : 6210);
  AddGraphicMethod();
  AddWebPortalMethods();
  AddIconMethod(CWT_Publication, 150, 2277);
  TSClass_DatabaseProject* project = GetProjekt();
  if ((!project || !project->IsReadOnly()) && !db->LocDataReadOnly()) {
    AddIconMethod(CWT_MesMultiAdd, 49, 7120);
    AddIconMethod(CWT_ImportMeasurementData, 50, 7125);
  }
  if (QueryImageIndex == 236) AddIconMethod(CWT_SurferExport, 118, 3757);
  AddPopupMethod(CWT_Refresh, 2378);
  if (group) AddPopupMethod(CWT_RefreshGONames, 4626);
}

// ================================================================ TSOMDB_MesPoint

void TSOMDB_MesPoint::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  PSQ_TSQuery = nullptr;
  PSQ_TSObject = nullptr;
  DefaultMethod = CWT_MESEditor;
}

String TSOMDB_MesPoint::GetUserClassName() const { return PSQ_TSObject ? PSQ_TSObject->VisName() : String(); }
int32_t TSOMDB_MesPoint::GetClassImageIndex() const { return PSQ_TSObject ? PSQ_TSObject->SOMImageIndex() : 0; }

bool TSOMDB_MesPoint::TreeViewUI_NodeHasChildren() const {
  return AllowChilds && (HasNodeQueries || (PSQ_TSObject && PSQ_TSObject->HasADC));
}

bool TSOMDB_MesPoint::IsHiddenQueryMethod(int32_t methodVUID) const {
  TSClass_SQConfigSOM* som = SOMConfigOf(PSQ_TSQuery);
  return som && som->IsHiddenResultObjectsMethod(uint32_t(methodVUID));
}

TPJO_PrjDefObj* TSOMDB_MesPoint::GetObjectPrjDef() const {
  TSOM_Elementar* query = GetMesQueryKnoten();
  return query ? query->GetObjectPrjDef() : nullptr;
}

String TSOMDB_MesPoint::GetQueryTemplateObjectID() const { return PSQ_TSObject ? PSQ_TSObject->ObjectIdent() : String(); }
String TSOMDB_MesPoint::PRJ_ID() const { return PSQ_TSObject ? PSQ_TSObject->PRJID() : String(); }
uint16_t TSOMDB_MesPoint::LOC_ID() const { return PSQ_TSObject ? uint16_t(PSQ_TSObject->LocationID()) : 0; }
String TSOMDB_MesPoint::INV_ID() const { return PSQ_TSObject ? PSQ_TSObject->INVID() : String(); }

TSClass_ProjectParams* TSOMDB_MesPoint::GetProjectParams() const {
  TSClass_SQResult* result = PSQ_TSQuery ? PSQ_TSQuery->QueryResult() : nullptr;
  TSClass_ProjectList* projects = result ? result->GetProjects() : nullptr;
  return projects ? projects->FindProjectParams(PRJ_ID()) : nullptr;
}

TADC_TreeEntryType TSOMDB_MesPoint::GetADCLinkObjType() const { return TADC_TreeEntryType::AdcTet_InvId; }

bool TSOMDB_MesPoint::GetADCLinkInfo(TSOM_ADCLinkInfo& info) const {
  info = TSOM_ADCLinkInfo();
  TPJO_Database* db = GetSDODatabase();
  TSClass_DatabaseProject* project = ProjektNeeded();
  if (!db || !project) return false;
  bool registerReadOnly = false;
  if (PSQ_TSQuery && PSQ_TSObject) {
    try {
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
  info.ReadOnly = db->ADCReadOnly() || project->IsReadOnly() || registerReadOnly;
  return true;
}

void TSOMDB_MesPoint::RefreshDocuments() {
  TPJO_Database* db = GetSDODatabase();
  if (!db || !db->DOCUMENTS_ShowDocumentsOnNode(int(TADCObjectNode::adcn_Measurementpoint))) return;
  RefreshDocumentsNode();
  if (PSQ_TSQuery && PSQ_TSObject) PSQ_TSQuery->CheckObjectDetailData(*PSQ_TSObject, chkd_adc);
  TreeViewUI_RefreshImage();
  TreeViewUI_SetHasChildren(TreeViewUI_NodeHasChildren());
}

void TSOMDB_MesPoint::ObjectNameChanged(TSClass_StavixObject& object) {
  TSOM_Elementar* dbNode = GetDataBaseKnoten();
  if (!dbNode) return;
  TreeViewUI_BeginUpdate();
  dbNode->ObjectNameHasChanged(PRJ_ID(), LOC_ID(), &object);
  TreeViewUI_EndUpdate();
}

void TSOMDB_MesPoint::MESExport_GetDataTypesList(std::vector<String>& dataTypes) {
  const String invType = INV_TYPE();
  if (!invType.empty()) DataTypesOf(GetSDODatabase(), {invType}, dataTypes);
}

void TSOMDB_MesSelection::MESExport_GetDataTypesList(std::vector<String>& dataTypes) {
  if (TSOM_Elementar* query = GetMesQueryKnoten()) query->MESExport_GetDataTypesList(dataTypes);
}

TSClass_DatabaseProject* TSOMDB_MesPoint::ProjektNeeded() const {
  return PSQ_TSQuery && PSQ_TSObject ? PSQ_TSQuery->ProjektNeeded(*PSQ_TSObject) : nullptr;
}

void TSOMDB_MesPoint::NodeCheckMesDetailData() {
  if (PSQ_TSQuery && PSQ_TSObject) PSQ_TSQuery->CheckObjectDetailData(*PSQ_TSObject, chkd_mes);
}

bool TSOMDB_MesPoint::PluginEnable(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const {
  if (!PluginNodeMatches(plugin, desc)) return false;
  const String invType = desc.GetINVTYPEParam();
  return invType.empty() || (PSQ_TSObject && SameText(PSQ_TSObject->INVTYPE(), invType));
}

String TSOMDB_MesPoint::GetPluginExecuteParams(int32_t left, int32_t top) const {
  return inherited::GetPluginExecuteParams(left, top) + GetPluginDBParams() + u" \"" + PRJ_ID() + u"\" \"" +
         INV_ID() + u"\"";
}

String TSOMDB_MesPoint::GetPluginObjects() const { return INV_ID() + kMesNodesCRLF; }

void TSOMDB_MesPoint::TreeViewUI_AddChildsOnExpand() {
  if (TPJO_Database* db = GetSDODatabase()) {
    std::shared_ptr<const TSClass_SQSystemQueries> sys = SystemQueries();
    if (sys && sys->HasNodeQueries(TSQ_QueryParentNodeType::sqqn_Mespoint, *db)) {
      LOCREGInfoNeeded();
      AddSystemQueriesNodes(TSQ_QueryParentNodeType::sqqn_Mespoint, uint8_t(3), LocReg_LTDesc);
    }
  }
  TSOM_Elementar* documents = AddDocumentsNode();
  if (documents && MesNodeChildren(*this).size() == 1) {
    ExpandNode();
    documents->ExpandNode();
  }
}

void TSOMDB_MesPoint::MESEdit_GetInvIDList(const TSClass_MESEditInvType& invType, std::vector<String>& invids,
                                           std::unique_ptr<TS_Stavix>& selectors, std::vector<String>& invidNames) {
  (void)invType;
  selectors.reset();
  invids.push_back(INV_ID());
  invidNames.push_back(INV_ID() + u"\t" + GetUserClassName());
}

void TSOMDB_MesPoint::MESImport_GetInvIDList(std::vector<String>& invidNames) {
  invidNames.push_back(INV_ID() + u"\t" + GetUserClassName());
}

void TSOMDB_MesPoint::GetMethodList() {
  TPJO_Database* db = GetSDODatabase();
  if (db) {
    TSOM_MethodHost* host = SOMMethodHost();
    if (host && host->BuildLocGroupAccepts(this)) AddIconMethod(CWT_AddToLocGroup, 11, 2340);
    AddIconMethod(CWT_MESEditor, 33, db->LocDataReadOnly() ? 2441 : 6210);
    AddIconMethod(CWT_BASEditor, 25, 2142);
    AddGraphicMethod();
    AddWebPortalMethods();
    const bool documents = db->DOCUMENTS_AllowOnNode(int(TADCObjectNode::adcn_Measurementpoint));
    if (documents) AddIconMethod(CWT_ADCManager, 88, 2843);
    AddIconMethod(CWT_Publication, 150, 2277);
    // the special functions of the configuration are off in the service
    TSClass_DatabaseProject* project = ProjektNeeded();
    if ((!project || !project->IsReadOnly()) && !db->LocDataReadOnly()) {
      AddIconMethod(CWT_MesMultiAdd, 49, 7120);
      AddIconMethod(CWT_ImportMeasurementData, 50, 7125);
    }
    if (documents) AddIconMethod(CWT_CheckImportValues, 140, 8566);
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
  if (query && query->CanModifyQuery()) {
    AddIconMethod(CWT_EditSelection, 63, 7228);
    AddIconMethod(CWT_DuplSelection, 66, 7231);
    AddIconMethod(CWT_DelSelection, 65, 7230);
  }
  AddIconMethod(CWT_MESEditor, 33, 6210);
  AddIconMethod(CWT_Publication, 150, 2277);
}

void TSOMDB_MesSelection::MESEdit_GetInvIDList(const TSClass_MESEditInvType& invType, std::vector<String>& invids,
                                               std::unique_ptr<TS_Stavix>& selectors,
                                               std::vector<String>& invidNames) {
  if (TSOM_Elementar* query = GetMesQueryKnoten()) {
    std::unique_ptr<TS_Stavix> dropped;
    query->MESEdit_GetInvIDList(invType, invids, dropped, invidNames);
  }
  // The pre-selection's selectors stay with the selection: the list type of
  // the out-parameter frees with the plain deleter, which persistent objects
  // do not allow, so none is handed out (see the report).
  selectors.reset();
}

// ================================================================ registration

void AddMesNodeClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSOMDB_MesPoints::StaticClassInfo());
    AddImplementedClass(TSOMDB_MesQuery::StaticClassInfo());
    AddImplementedClass(TSOMDB_MesPoint::StaticClassInfo());
    AddImplementedClass(TSOMDB_MesSelection::StaticClassInfo());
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
