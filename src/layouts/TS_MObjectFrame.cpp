// The multi-object frame.
#include "layouts/TS_MObjectFrame.h"

#include <algorithm>
#include <limits>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/Variant.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_QuickViewControl.h"
#include "layouts/TS_QuickViewControls.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicPortal.h"
#include "layouts/TS_LoadedStavixObjects.h"
#include "layouts/TS_ObjectFrame.h"
#include "measurements/TS_MesdataInvidList.h"
#include "objectmanager/TS_Databases.h"
#include "objects/TS_StavixObject.h"
#include "objecttree/TSOM_Elementar.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MObjectFrame, TSClass_GraphicGroup)

namespace {

// Reserved source name that selects the frame's own source query (FSQuery) instead of one of its
// stored frame queries.
constexpr const char16_t* kMFrameSourceQueryName = u"->UTQREP";

}  // namespace

// ----------------------------------------------------------------------------- life cycle

void TSClass_MObjectFrame::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_MObjectFrameProperties>(3, 2);
}

void TSClass_MObjectFrame::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Both objects must exist before the frame is used: SetFlexPageCount and ClearObjects
  // dereference them without a check.
  FFlexPages = std::make_unique<TFlexPages>();
  FMessData = TS_Stavix::CreateRoot<TSClass_MesdataInvidList>();
  FSQuery.reset();
  ElevationFound = false;
  MaxElevation = 0;
}

void TSClass_MObjectFrame::FreeRuntimeFields() {
  FSQuery.reset();
  FFlexPages.reset();
  FMessData.reset();
  // These two are normally empty; they hold something only between BeforeTSStore and AfterTSStore.
  FStoredElements.reset();
  FStoredProject.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_MObjectFrame::SetDefaults() {
  inherited::SetDefaults();
  Basic()->SetIdent(SLOT_MObjectFrame);
  if (TSClass_GraphicObjects* groupMembers = GroupObjects()) groupMembers->SortID = 3;
  // A frame stored before its elevation settings existed takes them from its
  // first data-sequence member that aligns by elevation.
  TSClass_MObjectFrameProperties* properties = FrameProperties();
  TSClass_GraphicObjects* members = GroupObjects();
  if (properties && members && properties->CheckGetOldElevation)
    if (TS_Stavix* stored = properties->FrameElevation())
      if (auto* elevation = stored->As<TSClass_MObjectFrameElevation>())
        members->FindDataSequenceElevationOptions(*elevation);
}

// Inside a layout the frame is stored without its bound data. The elements and the project are
// detached from the params and parked in members, and the connection type is replaced by the
// neutral one. The real type is saved first, since the last line overwrites it. Each call needs a
// matching AfterTSStore; until then the params lack both children.
void TSClass_MObjectFrame::BeforeTSStore() {
  inherited::BeforeTSStore();
  FInStore = IsInLayout();
  if (!FInStore) return;
  TSClass_MObjectFrameParams* params = FrameParams();
  FStoredConnectionType = params->ConnectionType();
  FStoredElements = DetachChildByIdent(*params, 1);
  FStoredProject = DetachChildByIdent(*params, 3);
  params->SetConnectionType(SLMCon_ResultObjects);
}

// Puts back what BeforeTSStore parked, and does nothing of its own for a frame that was stored
// outside a layout. The inherited step comes last here and first in BeforeTSStore, so the two
// nest.
void TSClass_MObjectFrame::AfterTSStore() {
  if (FInStore) {
    FInStore = false;
    TSClass_MObjectFrameParams* params = FrameParams();
    if (FStoredElements) params->SetObject(1, FStoredElements.release());
    if (FStoredProject) params->SetObject(3, FStoredProject.release());
    params->SetConnectionType(FStoredConnectionType);
  }
  inherited::AfterTSStore();
}

String TSClass_MObjectFrame::GetUserClassName() const {
  const String name = Basic() ? Basic()->ElementName() : String();
  return name.empty() ? GetMessage(2998) : name;
}

String TSClass_MObjectFrame::GetObjName() const { return GetMessage(2998); }

TSClass_MObjectFrameParams* TSClass_MObjectFrame::FrameParams() const { return FrameProperties()->FrameParams(); }

TS_Stavix* TSClass_MObjectFrame::TreeViewUI_DefaultClass() const { return FrameParams(); }

TSClass_SQResult* TSClass_MObjectFrame::FrameElements() const { return FrameParams()->FrameElements(); }

TSL_MFrameConType TSClass_MObjectFrame::ConnectionType() const { return FrameParams()->ConnectionType(); }

// Destroys every cached location object, so pointers returned by GetObjectFromMFrame or
// GetFirstFrameObject are invalid afterwards. The result objects in the frame elements stay, and
// the locations can be loaded again from them.
void TSClass_MObjectFrame::FreeFrameObjects() {
  if (TSClass_LoadedStavixObjects* cache = LoadedSVs()) cache->FreeAll();
}

// ----------------------------------------------------------------------------- object access

int32_t TSClass_MObjectFrame::GetMFrameObjectCount() const {
  const TSClass_SQResult* elements = FrameElements();
  return elements ? elements->GetObjects()->Count() : 0;
}

// Takes a zero-based index and returns the cached wrapper, or loads the location on first use.
// Loading needs the project's params from the frame elements and a database registry; if either is
// missing, or the index is out of range, the answer is nullptr.
TSClass_LoadedStavixObject* TSClass_MObjectFrame::CheckLoadFrameObject(int32_t ObjectIndex) {
  if (ObjectIndex < 0 || ObjectIndex >= GetMFrameObjectCount()) return nullptr;
  TSClass_SQResult* elements = FrameElements();
  const TSClass_SQResultObject* object = elements->GetObjects()->Object(ObjectIndex);
  if (TSClass_LoadedStavixObject* cached = LoadedSVs()->FindLStavixObject(object->SVObjectID())) return cached;
  TSClass_ProjectParams* params = elements->GetProjects()->FindProjectParams(object->PRJID());
  if (!params) return nullptr;
  try {
    TSClass_Databases* registry = FrameDatabaseRegistry();
    if (!registry) return nullptr;
    bool changed = false;
    TSClass_DatabaseProject* project = registry->ProjectNeededAllowChooseDB(*params, changed);
    // The registry may settle on a different database and then changes the params held in the
    // frame elements, so the graphic is marked as no longer current.
    if (changed) SetGraphBad();
    return project ? LoadedSVs()->AddLStavixObject(*project, object->LocationID()) : nullptr;
  } catch (const std::exception& e) {
    // During the primary calculation a failed load is recorded with the graphic and the object is
    // skipped, so one bad location does not stop the drawing. At other times the caller gets the
    // exception.
    if (!InPrimaryCalc()) throw;
    AddGraphException(e);
    return nullptr;
  }
}

TSClass_StavixObject* TSClass_MObjectFrame::GetObjectFromMFrame(int32_t ObjectIndex, int32_t INVIDType,
                                                                TGroupINVIDList& INVIDList, StringView INVArten,
                                                                StringView INVArtenField, bool INVArtenExcl,
                                                                TSQResultObjectType& ActFrameObjectType,
                                                                String& ActFrameObjectID) {
  // The list is emptied even when no object can be delivered; the other two outputs are then left
  // as they were, so callers must test the returned pointer first.
  INVIDList.clear();
  TSClass_LoadedStavixObject* loaded = CheckLoadFrameObject(ObjectIndex);
  TSClass_StavixObject* object = loaded ? loaded->LoadedObject() : nullptr;
  if (!object) return nullptr;
  const TSClass_SQResultObject* result = FrameElements()->GetObjects()->Object(ObjectIndex);
  ActFrameObjectType = result->ObjectType();
  const bool mesPoint = ActFrameObjectType == TSQResultObjectType::tmofot_mespoint;
  // A measurement point is identified by the result entry itself, because the loaded object is the
  // location it belongs to. For other entries the location's own INVID is used.
  ActFrameObjectID = mesPoint ? result->ObjectIdent() : object->INVID_GetLocationINVID();
  object->INVID_PrepareINVIDs(INVIDType, mesPoint ? result->ObjectIdent() : String(), INVArten, INVArtenField,
                              INVArtenExcl, String(), INVIDList);
  return object;
}

// Variant without an INVID list. MPointINVID is filled for a measurement point and emptied in the
// other cases, including failure, while type and ID are set only when an object is returned.
TSClass_StavixObject* TSClass_MObjectFrame::GetObjectFromMFrame(int32_t ObjectIndex, String& MPointINVID,
                                                                TSQResultObjectType& ActFrameObjectType,
                                                                String& ActFrameObjectID) {
  TSClass_LoadedStavixObject* loaded = CheckLoadFrameObject(ObjectIndex);
  TSClass_StavixObject* object = loaded ? loaded->LoadedObject() : nullptr;
  if (!object) {
    MPointINVID.clear();
    return nullptr;
  }
  const TSClass_SQResultObject* result = FrameElements()->GetObjects()->Object(ObjectIndex);
  ActFrameObjectType = result->ObjectType();
  if (ActFrameObjectType == TSQResultObjectType::tmofot_mespoint) {
    MPointINVID = result->ObjectIdent();
    ActFrameObjectID = MPointINVID;
  } else {
    MPointINVID.clear();
    ActFrameObjectID = object->INVID_GetLocationINVID();
  }
  return object;
}

// Looks in the cache only and never loads. SetElementParams loads entry 0 beforehand, which is
// what makes this succeed during a calculation.
TSClass_StavixObject* TSClass_MObjectFrame::GetFirstFrameObject() {
  if (GetMFrameObjectCount() == 0) return nullptr;
  const TSClass_SQResultObject* first = FrameElements()->GetObjects()->Object(0);
  TSClass_LoadedStavixObject* cached = LoadedSVs()->FindLStavixObject(first->SVObjectID());
  return cached ? cached->LoadedObject() : nullptr;
}

String TSClass_MObjectFrame::GetGroupObjectINVID() const {
  return GetMFrameObjectCount() > 0 ? FrameElements()->GetObjects()->Object(0)->ObjectIdent() : String();
}

void TSClass_MObjectFrame::GetGroupObjectIDs(std::vector<String>& Items) {
  if (const TSClass_SQResult* elements = FrameElements()) elements->GetObjects()->GetObjectIDs(Items);
}

// Numbers are one-based here, unlike the index of CheckLoadFrameObject, and 0 has a text of its
// own. With three objects, 3 names the entry at index 2, and 4 gives message 1059.
String TSClass_MObjectFrame::GetMFrameObjectName(int32_t ObjectIndex) {
  if (ObjectIndex == 0) return GetMessage(3317);
  if (ObjectIndex >= 1 && ObjectIndex <= GetMFrameObjectCount())
    return FrameElements()->GetObjects()->Object(ObjectIndex - 1)->VisName();
  return GetMessage(1059);
}

String TSClass_MObjectFrame::GetMFrameObjectNameHint(int32_t ObjectIndex) {
  return GetMessage(3134) + u": " + GetMFrameObjectName(ObjectIndex);
}

String TSClass_MObjectFrame::GetInvObjectNameHint(int32_t DataSourceType, int32_t MFrameObjectIndex,
                                                  int32_t ObjectIndex) {
  String hint = GetMessage(3134) + u": ";
  // Unlike in GetMFrameObjectName, number 0 has no special text here and gives message 1059.
  if (MFrameObjectIndex < 1 || MFrameObjectIndex > GetMFrameObjectCount()) return hint + GetMessage(1059);
  const TSClass_SQResultObject* result = FrameElements()->GetObjects()->Object(MFrameObjectIndex - 1);
  hint += result->VisName();
  // The long name is added only if the location is already cached; asking for a hint does not
  // trigger a load.
  TSClass_LoadedStavixObject* cached = LoadedSVs()->FindLStavixObject(result->SVObjectID());
  if (cached && cached->LoadedObject())
    hint += u" - " + cached->LoadedObject()->INVID_GetLongNameByDataSourcePosition(DataSourceType, ObjectIndex);
  return hint;
}

// A start elevation set by the user wins over the calculated one and needs no loaded objects.
// Otherwise the last calculated maximum is written out, and the return value tells whether an
// elevation was really found, so a maximum of 0 with false means no result.
bool TSClass_MObjectFrame::MFrameElevation(double& AMaxElevation) const {
  const TSClass_MObjectFrameProperties* props = FrameProperties();
  if (!props->AlignElevation()) return false;
  if (props->UserStartElevation()) {
    AMaxElevation = props->StartElevation();
    return true;
  }
  AMaxElevation = MaxElevation;
  return ElevationFound;
}

TSClass_SQSingleQuery* TSClass_MObjectFrame::GetGroupSourceQuery(const String& SourceName) {
  if (SameText(SourceName, kMFrameSourceQueryName)) return FSQuery ? FSQuery->As<TSClass_SQSingleQuery>() : nullptr;
  TSClass_SQSingleQueries* queries = FrameQueries();
  return queries ? queries->FindByGraphicDataSourceName(SourceName) : nullptr;
}

TSClass_DatabaseProject* TSClass_MObjectFrame::GetGroupProject() {
  // Once the first object is cached, its project alone decides: if the params or the registry are
  // missing, the answer is nullptr without trying the connection. The connection's project is used
  // only when no first object is cached.
  if (TSClass_StavixObject* first = GetFirstFrameObject()) {
    const TSClass_ProjectParams* params = FrameElements()->GetProjects()->FindProjectParams(first->ProjectID());
    TSClass_Databases* registry = FrameDatabaseRegistry();
    if (params && registry) return registry->FindProject(params->PrjDatabaseName(), first->ProjectID());
    return nullptr;
  }
  const TSL_MFrameConType type = ConnectionType();
  if (type == SLMCon_Project || type == SLMCon_Database) return FrameFindProject(*FrameParams()->ProjectParams());
  return nullptr;
}

// A project brings its database along. Without one, a project or database link can still name a
// database, which counts only if it is already open.
TPJO_Database* TSClass_MObjectFrame::GetGroupDataBase() {
  if (TSClass_DatabaseProject* project = GetGroupProject()) return project->Database();
  const TSL_MFrameConType type = ConnectionType();
  if (type == SLMCon_Project || type == SLMCon_Database)
    return FrameFindOpenDatabase(FrameParams()->ProjectParams()->PrjDatabaseName());
  return nullptr;
}

TSClass_SQSingleQueries* TSClass_MObjectFrame::FrameQueries() const { return FrameProperties()->FrameQueries()->Queries(); }

void TSClass_MObjectFrame::SetUpNewElementar(TSClass_GraphicElementar* NewElementar) {
  if (!NewElementar) return;
  NewElementar->SetParams();
  const TSClass_GraphicBasic* basic = NewElementar->Basic();
  if (basic && GroupKindMasterCapable(basic->Ident())) SetGroupMasterElement();
}

int32_t TSClass_MObjectFrame::GetIconImageIndex() const {
  const TSClass_SQResultObjects* objects = FrameElements()->GetObjects();
  // Bound objects decide the icon before the connection type does: locations only, measurement
  // points only, or a mixture.
  if (objects->Count() > 0) {
    if (objects->OnlyLocations()) return 126;
    if (objects->OnlyMesPoints()) return 158;
    return 240;
  }
  switch (ConnectionType()) {
    case SLMCon_Project: return 330;
    case SLMCon_Database: return 147;
    default: return 248;
  }
}

// The frame's scale, range and angle settings, what its members calculate with.
TSClass_ScaleParams* TSClass_MObjectFrame::GroupScaleParams() const {
  TSClass_MObjectFrameProperties* properties = FrameProperties();
  return properties ? dynamic_cast<TSClass_ScaleParams*>(properties->ScaleParams()) : nullptr;
}

// ----------------------------------------------------------------------------- binding

void TSClass_MObjectFrame::ClearObjects(bool ClearFrameQueryParams) {
  // Drops the loaded data, the bound objects and the source query together. The project params
  // keep their contents, and the frame queries keep their parameters unless the caller asks for
  // them to be cleared.
  FMessData->UnloadData();
  FreeFrameObjects();
  FrameElements()->Clear();
  CurrentSelectedObjectINVID.clear();
  FSQuery.reset();
  if (TSClass_SQSingleQueries* queries = FrameQueries()) {
    queries->ClearLoadedResults();
    if (ClearFrameQueryParams) queries->ClearParams();
  }
  // This ends any project or database link, so a caller that wants one must set it after
  // ClearObjects, as HandleDataFromNode and DATA_DataFromSQResult do through CheckAssignSOMDB.
  FrameParams()->SetConnectionType(SLMCon_ResultObjects);
}

void TSClass_MObjectFrame::ClearData(gfx::DeviceContext* CalcDC, bool ClearFrameQueryParams) {
  TakeCalculationEpoch();
  ClearObjects(ClearFrameQueryParams);
  SetElementParams();
  if (CalcDC) CalcDraw(CalcDC);
}

// Throws away loaded data but, unlike ClearObjects, keeps the result objects, the source query and
// the connection. ObjectsChanged then loads the locations again as they are needed.
void TSClass_MObjectFrame::RefreshData(bool ClearFrameQueryParams) {
  FMessData->UnloadData();
  FreeFrameObjects();
  if (TSClass_SQSingleQueries* queries = FrameQueries()) {
    queries->ClearLoadedResults();
    if (ClearFrameQueryParams) queries->ClearParams();
  }
  ObjectsChanged();
}

// Common last step after a change to the bound objects: projects that no entry refers to any more
// are removed, the members are recalculated and the frame is redrawn.
void TSClass_MObjectFrame::ObjectsChanged() {
  TakeCalculationEpoch();
  FrameElements()->DeleteUnUsedProjects();
  SetElementParams();
  CalcDrawDC();
}

// Derives the frame's link from a tree node. The node must be a database or a project and the link
// options must permit that kind; otherwise the frame falls back to plain result objects and the
// answer is false.
bool TSClass_MObjectFrame::CheckAssignSOMDB(TS_Stavix* SOMClass) {
  TSOM_Elementar* node = SOMClass && SOMClass->Is<TSOM_Elementar>() ? static_cast<TSOM_Elementar*>(SOMClass) : nullptr;
  const TSClass_ObjectFrameLinkOptions* link = FrameParams()->ObjectFrameLinkOptions();
  const bool isDatabase = node && node->NodeKind() == TSOMNodeKind::Database;
  const bool isProject = node && node->NodeKind() == TSOMNodeKind::Project;
  if (!(isDatabase && link->LinkDatabase()) && !(isProject && link->LinkProject())) {
    FrameParams()->SetConnectionType(SLMCon_ResultObjects);
    return false;
  }
  // The name is stored even for a closed database, but a database link is set only for an open
  // one.
  TPJO_Database* db = node->GetSDODatabase();
  if (db) FrameParams()->ProjectParams()->SetPrjDatabaseName(db->DatabaseName());
  if (isProject) {
    FrameParams()->SetConnectionType(SLMCon_Project);
    if (TSClass_ProjectParams* nodeParams = node->GetProjectParams()) {
      // The node's params are copied first because the registry call works on the frame's own
      // copy.
      FrameParams()->ProjectParams()->AssignClass(nodeParams);
      if (TSClass_Databases* registry = FrameDatabaseRegistry())
        registry->ProjectNeeded(*FrameParams()->ProjectParams());
    }
  } else if (db && db->IsOpen()) {
    FrameParams()->SetConnectionType(SLMCon_Database);
  }
  return true;
}

// Replaces the binding when AppendData is 0, otherwise adds to it. Appending leaves the connection
// and the source query alone, so both still describe the node that was bound first. The answer
// comes from adding the node's objects and is not changed by a master query that runs afterwards.
bool TSClass_MObjectFrame::HandleDataFromNode(TS_Stavix* SOMClass, int32_t AppendData) {
  if (!AppendData) {
    ClearObjects(true);
    CheckAssignSOMDB(SOMClass);
  }
  bool answer = false;
  if (SOMClass && SOMClass->Is<TSOM_Elementar>()) {
    auto* node = static_cast<TSOM_Elementar*>(SOMClass);
    answer = node->AddObjectsToQueryResult(*FrameElements(), AppendData != 0);
    if (!AppendData) {
      // the query of a query node, else the query of the query node above
      if (TSClass_SQQuery* query = node->GetObjectQuery()) FSQuery = query->CreateCopy();
    }
  }
  CheckExecuteMasterFrameQuery();
  return answer;
}

void TSClass_MObjectFrame::DATA_DataFromSOM(gfx::DeviceContext* CalcDC, TS_Stavix* SOMClass, int32_t AppendData) {
  HandleDataFromNode(SOMClass, AppendData);
  SetElementParams();
  if (CalcDC) CalcDraw(CalcDC);
}

// Runs only for a project or database link with at least one frame query and a database that can
// be found. A successful master query replaces the objects just taken from the node. As no source
// node is passed on, the connection type is then back to result objects.
void TSClass_MObjectFrame::CheckExecuteMasterFrameQuery() {
  const TSL_MFrameConType type = ConnectionType();
  if (type != SLMCon_Project && type != SLMCon_Database) return;
  TSClass_SQSingleQueries* queries = FrameQueries();
  if (!queries || queries->Count() == 0) return;
  if (TPJO_Database* db = GetGroupDataBase()) DATA_ExecuteMasterFrameQuery(db, nullptr);
}

// AppendData does not add entries here: the elements are replaced either way. A nonzero value only
// keeps the loaded locations, the source query and the connection.
void TSClass_MObjectFrame::DATA_DataFromSQResult(TSClass_SQResult* SourceSQResult, TSClass_SQSingleQuery* SourceQuery,
                                                 TS_Stavix* SourceNode, int32_t AppendData,
                                                 bool ClearFrameQueryParams) {
  if (!AppendData) {
    ClearObjects(ClearFrameQueryParams);
    if (SourceQuery) FSQuery = SourceQuery->CreateCopy();
    CheckAssignSOMDB(SourceNode);
  }
  TSClass_SQResult* elements = FrameElements();
  // The elements are emptied before the copy, so the source must not be the frame's own result.
  elements->Clear();
  if (SourceSQResult) elements->AssignClass(SourceSQResult);
  SetElementParams();
  CalcDrawDC();
}

// Links the frame to a database without binding objects. For a closed database only the name is
// kept, with no new link and no redraw.
void TSClass_MObjectFrame::DATA_SetDatabaseConnection(TPJO_Database* DataBase) {
  if (!DataBase) return;
  FrameParams()->ProjectParams()->SetPrjDatabaseName(DataBase->DatabaseName());
  if (!DataBase->IsOpen()) return;
  FrameParams()->SetConnectionType(SLMCon_Database);
  SetElementParams();
  CalcDrawDC();
}

void TSClass_MObjectFrame::DATA_AllowAllLinkTypes() { FrameParams()->ObjectFrameLinkOptions()->AllowAllLinkTypes(); }

// Parameters are handed to the frame queries first, even without a database. Then explicit object
// IDs from the portal take precedence over the master query, and if no master query result is
// available the frame is merely linked to the database.
void TSClass_MObjectFrame::DATA_ExecuteMasterFrameQuery(TPJO_Database* DataBase, const TSO_PortalData* PortalData) {
  FrameSetPortalQueryParams(FrameQueries(), PortalData, DataBase);
  if (!DataBase) return;
  auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  if (PortalData && !PortalData->ObjectIDs.empty()) {
    query->MakeResultFromObjectIDs(*DataBase, PortalData->ObjectIDs);
    FrameRequestedProjectsNeeded(*query->QueryResult());
    // The last argument is false so that the parameters held by the frame queries survive the
    // rebinding; the same holds for the master query result below.
    DATA_DataFromSQResult(query->QueryResult(), nullptr, nullptr, 0, false);
  } else if (FrameRunMasterQuery(*query, FrameQueries(), PortalData, *DataBase)) {
    DATA_DataFromSQResult(query->QueryResult(), nullptr, PortalData ? PortalData->SOMNode : nullptr, 0, false);
  } else {
    DATA_SetDatabaseConnection(DataBase);
  }
}

void TSClass_MObjectFrame::ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& ChangeInfo) {
  TSClass_SQResult* elements = FrameElements();
  TSClass_ProjectList* projects = elements->GetProjects();
  // Without both project identifiers only the database is exchanged, for all projects of the
  // frame; identifiers and objects stay as they are.
  if (ChangeInfo.SourceProjectID.empty() || ChangeInfo.DestinationProjectID.empty()) {
    for (int i = 0; i < projects->Count(); ++i)
      projects->Project(i)->SetPrjDatabaseName(ChangeInfo.DestinationDatabase());
    return;
  }
  const String& source = ChangeInfo.SourceProjectID;
  const String& destination = ChangeInfo.DestinationProjectID;
  for (int i = 0; i < projects->Count(); ++i) {
    TSClass_ProjectParams* entry = projects->Project(i);
    if (entry->PrjID() != source) continue;
    entry->SetPrjID(destination);
    // An empty destination database means the project is renamed but stays in its present
    // database.
    if (!ChangeInfo.DestinationDatabase().empty()) entry->SetPrjDatabaseName(ChangeInfo.DestinationDatabase());
  }
  TSClass_SQResultObjects* objects = elements->GetObjects();
  for (int i = 0; i < objects->Count(); ++i) {
    TSClass_SQResultObject* object = objects->Object(i);
    if (object->PRJID() != source) continue;
    const String ident = object->ObjectIdent();
    // Only the six characters of the project prefix are exchanged. Going from "AAA001" to
    // "BBB002", "AAA0010042" becomes "BBB0020042". The min keeps the start position inside an
    // identifier shorter than six characters, where substr would otherwise throw.
    object->SetObjectIdent(destination + ident.substr(std::min<size_t>(6, ident.size())));
  }
}

// ----------------------------------------------------------------------------- elevation and calculation

bool TSClass_MObjectFrame::CalcFrameElevation(double& Elevation) {
  // Finds the highest elevation among the objects the members use, loading them on the way. The
  // return value says only that alignment is on and objects exist; whether an elevation was found
  // is kept in ElevationFound.
  Elevation = 0;
  ElevationFound = false;
  const int32_t count = GetMFrameObjectCount();
  if (count == 0 || !FrameProperties()->AlignElevation()) return false;
  std::vector<String> numbers;
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* member = Member(i)) member->MFrameGetUsedObjects(numbers);
  std::vector<int32_t> used;
  for (const String& n : numbers) {
    int64_t v = 0;
    // Members report object numbers as text; entries that are no number, or lie outside the range
    // of a 32-bit index, are dropped.
    if (TryStrToInt64(n, v) && v >= 0 && v <= INT32_MAX) used.push_back(int32_t(v));
  }
  // The start value lies far below real heights, so negative elevations count too. It is set back
  // to 0 further down if no object could be loaded.
  Elevation = -1.7e38;
  auto consider = [&](int32_t index) {
    TSClass_LoadedStavixObject* loaded = CheckLoadFrameObject(index);
    if (loaded && loaded->Elevation() > Elevation) {
      Elevation = loaded->Elevation();
      ElevationFound = true;
    }
  };
  // Number 0 stands for all objects, the others are one-based. With elevations 12.5 and 14.0, a
  // used number 1 gives 12.5, while 0 gives 14.0.
  if (std::find(used.begin(), used.end(), 0) != used.end()) {
    for (int32_t i = 0; i < count; ++i) consider(i);
  } else {
    for (int32_t number : used)
      if (number >= 1 && number <= count) consider(number - 1);
  }
  if (!ElevationFound) Elevation = 0;
  return true;
}

bool TSClass_MObjectFrame::CheckFrameElevationChange() {
  double elevation = 0;
  // The new value goes into a local variable, so MaxElevation still holds the one last drawn with.
  // ObjectsChanged then computes it again and stores it.
  if (CalcFrameElevation(elevation) && elevation != MaxElevation) {
    ObjectsChanged();
    return true;
  }
  return false;
}

void TSClass_MObjectFrame::SetElementParams() {
  TakeCalculationEpoch();
  if (GetMFrameObjectCount() > 0) {
    // The first object is loaded even when no member needs it, because GetFirstFrameObject, and
    // through it GetGroupProject, looks only in the cache.
    CheckLoadFrameObject(0);
    // The maximum must be in place before SetGroupElementParams runs, since members can ask for it
    // through MFrameElevation.
    CalcFrameElevation(MaxElevation);
  }
  // Cleared before the members are set up and calculated from them afterwards, so that a value
  // from the previous run does not carry over.
  MaxBasePY = 0;
  ResetStartOnDataSequence();
  CheckScaleField();
  SetGroupElementParams();
  CalcMaxBasePY();
}

void TSClass_MObjectFrame::CalcDraw(gfx::DeviceContext* CalcDC) {
  if (InPrimaryCalc()) {
    try {
      // Within a layout the primary calculation starts without bound data. This also resets the
      // connection type, so the connection attempt below applies only to frames outside a layout.
      if (IsInLayout()) ClearObjects(true);
      const TSL_MFrameConType type = ConnectionType();
      if (type == SLMCon_Project || type == SLMCon_Database)
        DATA_TryOpenDataConnection(*FrameParams()->ProjectParams());
      SetElementParams();
    } catch (const std::exception& e) {
      // The error is kept with the graphic and the inherited drawing still runs.
      AddGraphException(e);
    }
  }
  inherited::CalcDraw(CalcDC);
}

// ----------------------------------------------------------------------------- the document's view

void TSClass_MObjectFrame::DataFromSQResult(ILayoutObjectResult& Result, TS_Stavix* SOMQuery, bool FirstPage,
                                            TS_Stavix* SourceNode) {
  TSClass_SQSingleQuery* query = SOMQuery ? SOMQuery->As<TSClass_SQSingleQuery>() : nullptr;
  // FirstPage serves as the flag for clearing query parameters, so they are reset on the first
  // page and kept on later ones.
  DATA_DataFromSQResult(Result.SQResult(), query, SourceNode, 0, FirstPage);
}

void TSClass_MObjectFrame::SetFlexPageCount(int32_t Count) { FFlexPages->PageCount = Count; }

void TSClass_MObjectFrame::ConnectToObject(ILayoutObjectResult& Result, int32_t Index, TS_Stavix* SOMQuery) {
  (void)Index;
  // The whole result is bound regardless of Index, and the frame queries keep their parameters.
  DataFromSQResult(Result, SOMQuery, false, nullptr);
}

// ----------------------------------------------------------------------------- quick view

bool TSClass_MObjectFrame::CanSetStartElevation() const {
  // The start elevation matters only when alignment and the user's own value are both switched on,
  // the same pair MFrameElevation tests.
  const TSClass_MObjectFrameProperties* p = FrameProperties();
  return p && p->AlignElevation() && p->UserStartElevation();
}

TS_Stavix* TSClass_MObjectFrame::QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) {
  // An inherited handler has priority; the frame offers itself only for the start elevation
  // control, and only while that value has an effect.
  if (TS_Stavix* h = inherited::QView_IAmQVClassHandler(Config)) return h;
  return Config && Config->Is<TSClass_QVC_MFrameStartElevation>() && CanSetStartElevation() ? this : nullptr;
}

bool TSClass_MObjectFrame::QView_PrepareConfigClass(TSClass_QVC_Elementar* Config) {
  auto* elevation = Config ? Config->As<TSClass_QVC_MFrameStartElevation>() : nullptr;
  if (!elevation) return inherited::QView_PrepareConfigClass(Config);
  const TSClass_MObjectFrameProperties* p = FrameProperties();
  if (!p) return false;
  // Fills the control with the stored value before it is shown; other controls are left to the
  // inherited method.
  elevation->SetStartElevation(p->StartElevation());
  return true;
}

void TSClass_MObjectFrame::QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction) {
  // The inherited handling runs for every control. For the start elevation the new value is then
  // stored whatever TheAction is, and the frame is recalculated and redrawn.
  inherited::QView_DoPropChange(Config, TheAction);
  const auto* elevation = Config ? Config->As<TSClass_QVC_MFrameStartElevation>() : nullptr;
  if (!elevation) return;
  if (TSClass_MObjectFrameProperties* p = FrameProperties()) {
    p->SetStartElevation(elevation->StartElevation());
    ObjectsChanged();
  }
}

}  // namespace stavix
