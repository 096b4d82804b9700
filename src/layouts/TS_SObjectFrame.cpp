// The single-object frame.
#include "layouts/TS_SObjectFrame.h"

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicPortal.h"
#include "layouts/TS_LoadedStavixObjects.h"
#include "layouts/TS_ObjectFrame.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_ObjectTypeDefinitions.h"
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

// Binds a graphic group to one source at a time (a stored object, a linked location or measuring
// point, a project or a database) and calculates and draws its members from it. The binding lives
// in the frame parameters as connection type, project parameters, location id and INVID, while the
// object itself sits in the loaded-objects cache and a copy of the query it came from in FSQuery.
// Results, object-manager nodes and portal data end in a few binding methods, which set these
// values, then call SetElementParams and, where wanted, draw. Primary calculation in CalcDraw
// opens or reloads the source again from the stored parameters.
STAVIX_IMPLEMENT_CLASS(TSClass_SObjectFrame, TSClass_GraphicGroup)

namespace {

// The frame owning a frame-properties object, nullptr when it lies elsewhere.
TSClass_SObjectFrame* SFrameOfProperties(const TSClass_SObjectFrameProperties& props) {
  return props.ParentStavix ? props.ParentStavix->As<TSClass_SObjectFrame>() : nullptr;
}

// "->UTQREP": the query the bound objects came from.
constexpr const char16_t* kSFrameSourceQueryName = u"->UTQREP";

}  // namespace

// ----------------------------------------------------------------------------- store hooks of the properties

void TSClass_SObjectFrameProperties::BeforeTSStore() {
  // The connection type is changed for the time of the store and put back by AfterTSStore, so the
  // two calls belong together. The decisions below read OriginalConnectionType, because the
  // parameters may already say SLSCon_Empty by then.
  TSClass_SObjectFrameParams* params = SObjectFrameParams();
  TSClass_SObjectFrame* frame = SFrameOfProperties(*this);
  OriginalConnectionType = params->ConnectionType();
  TSClass_StavixObject* object = frame ? frame->GetFirstFrameObject() : nullptr;
  const bool inLayout = frame && frame->IsInLayout();
  // A layout is stored without a binding, and so is a "data" frame that has no object to store. A
  // link, project or database binding outside a layout is stored as it is.
  if (inLayout || (OriginalConnectionType == SLSCon_Data && !object)) params->SetConnectionType(SLSCon_Empty);
  PrepareStreamProperty(2);
  TStavixStream* data = GetStreamProperty(2);
  if (!data) return;
  // Emptied before the object is written, so that an object from an earlier store does not stay in
  // the stream once the frame is a link or lies in a layout.
  data->Clear();
  if (!inLayout && OriginalConnectionType == SLSCon_Data && object) {
    object->SaveStavixClassToStream(*data);
    // Back to the start, as writing has left the position behind the object.
    data->SetPosition(0);
  }
}

void TSClass_SObjectFrameProperties::AfterTSStore() {
  // Relies on the value saved by BeforeTSStore. Without this step a frame in a layout, or a "data"
  // frame without an object, would stay SLSCon_Empty after saving.
  SObjectFrameParams()->SetConnectionType(OriginalConnectionType);
}

// ----------------------------------------------------------------------------- life cycle

void TSClass_SObjectFrame::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SObjectFrameProperties>(3, 2);
}

// Creates what is not stored with the frame. SetFlexPageCount, ClearData and RefreshData use
// FFlexPages and FMessData without a null check, so they may run only between this call and
// FreeRuntimeFields.
void TSClass_SObjectFrame::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FFlexPages = std::make_unique<TFlexPages>();
  FMessData = TS_Stavix::CreateRoot<TSClass_MesdataInvidList>();
  FSQuery.reset();
}

// The frame's own fields go first, while the inherited part is still in place.
void TSClass_SObjectFrame::FreeRuntimeFields() {
  FSQuery.reset();
  FFlexPages.reset();
  FMessData.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_SObjectFrame::SetDefaults() {
  inherited::SetDefaults();
  Basic()->SetIdent(SLOT_SObjectFrame);
  if (TSClass_GraphicObjects* members = GroupObjects()) members->SortID = 3;
  // A free graphic bound to "data" carries its object in the file.
  TStavixStream* data = FrameProperties()->GetStreamProperty(2);
  // Without stored bytes the frame keeps the plain defaults and whatever objects are loaded.
  if (!data || data->Size() == 0) return;
  // Done before the header check, so a stream with a foreign header also leaves the frame without
  // an object.
  FreeFrameObjects();
  try {
    auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    int16_t oldId = 0;
    data->SetPosition(0);
    if (!data->HasCorrectHeader(object->GetStmIdf(oldId))) return;
    // Loading begins at the header again, wherever the check above has left the position.
    data->SetPosition(0);
    object->LoadStavixClassFromStream(*data);
    object->RUNTIME_Prepare();
    // The cache takes over ownership. An exception before this line destroys the half-read object
    // with its local pointer.
    LoadedSVs()->AddLoadedStavixObject(std::move(object), false);
  } catch (const std::exception&) {
    // an unreadable stored object is dropped: the frame shows no object
  }
}

// The name given to the element wins; message 1032 stands in when there is none.
String TSClass_SObjectFrame::GetUserClassName() const {
  const String name = Basic() ? Basic()->ElementName() : String();
  return name.empty() ? GetMessage(1032) : name;
}

String TSClass_SObjectFrame::GetObjName() const {
  String name = GetMessage(1032);
  if (ConnectionType() != SLSCon_Empty) name += u" " + FrameParams()->ProjectParams()->PrjID();
  return name;
}

TSClass_SObjectFrameParams* TSClass_SObjectFrame::FrameParams() const { return FrameProperties()->SObjectFrameParams(); }

TS_Stavix* TSClass_SObjectFrame::TreeViewUI_DefaultClass() const { return FrameParams(); }

TSL_SFrameConType TSClass_SObjectFrame::ConnectionType() const { return FrameParams()->ConnectionType(); }

// Pointers obtained from GetFirstFrameObject must not be used after this call, as the cached
// objects are freed.
void TSClass_SObjectFrame::FreeFrameObjects() {
  if (TSClass_LoadedStavixObjects* cache = LoadedSVs()) cache->FreeAll();
}

// ----------------------------------------------------------------------------- what the members ask

TSClass_SQSingleQueries* TSClass_SObjectFrame::FrameQueries() const { return FrameProperties()->FrameQueries()->Queries(); }

// The frame shows the cache entry at index 0. The answer is nullptr without a cache, with an empty
// cache, or when the entry holds no object, so callers have to test it.
TSClass_StavixObject* TSClass_SObjectFrame::GetFirstFrameObject() {
  TSClass_LoadedStavixObjects* cache = LoadedSVs();
  TSClass_LoadedStavixObject* first = cache && cache->Count() > 0 ? cache->Item(0) : nullptr;
  return first ? first->LoadedObject() : nullptr;
}

// Asks for a reachable database, not for a loaded object: a "data" frame whose project is not
// found answers false although it may show its stored object. The lookup is not const, hence the
// cast.
bool TSClass_SObjectFrame::HasData() const {
  return const_cast<TSClass_SObjectFrame*>(this)->GetGroupDataBase() != nullptr;
}

TSClass_SQSingleQuery* TSClass_SObjectFrame::GetGroupSourceQuery(const String& SourceName) {
  // The reserved name stands for FSQuery alone: when no source query was kept, the answer is
  // nullptr and the frame's own queries are not searched.
  if (SameText(SourceName, kSFrameSourceQueryName)) return FSQuery ? FSQuery->As<TSClass_SQSingleQuery>() : nullptr;
  TSClass_SQSingleQueries* queries = FrameQueries();
  return queries ? queries->FindByGraphicDataSourceName(SourceName) : nullptr;
}

// Derived from the binding and not from the cache, so a link whose object could not be loaded
// still counts 1, as does a project or database binding.
int32_t TSClass_SObjectFrame::GetGroupObjectCount() const { return ConnectionType() != SLSCon_Empty ? 1 : 0; }

String TSClass_SObjectFrame::GetGroupINVID() const { return FrameParams()->INVID(); }

// The INVID of the binding has precedence; for a frame bound to a location it is empty, and the id
// comes from the loaded object. With neither, the answer is empty.
String TSClass_SObjectFrame::GetGroupObjectINVID() const {
  const String invID = FrameParams()->INVID();
  if (!invID.empty()) return invID;
  TSClass_StavixObject* object = const_cast<TSClass_SObjectFrame*>(this)->GetFirstFrameObject();
  return object ? object->INVID_GetLocationINVID() : String();
}

// Appends one id at most, and no empty entry when the frame has none.
void TSClass_SObjectFrame::GetGroupObjectIDs(std::vector<String>& Items) {
  const String invID = GetGroupObjectINVID();
  if (!invID.empty()) Items.push_back(invID);
}

void TSClass_SObjectFrame::GetGroupINVIDList(int32_t INVIDType, TGroupINVIDList& INVIDList, StringView INVArten,
                                             StringView INVArtenField, bool INVArtenExcl,
                                             TSQResultObjectType& ActFrameObjectType, String& ActFrameObjectID) {
  TSClass_StavixObject* object = GetFirstFrameObject();
  // Without an object the list and both output parameters stay as the caller set them.
  if (!object) return;
  object->INVID_PrepareINVIDs(INVIDType, FrameParams()->INVID(), INVArten, INVArtenField, INVArtenExcl, String(),
                              INVIDList);
  SFrameGetFrameInfo(ActFrameObjectType, ActFrameObjectID);
}

// Tells a location from a measuring point by the INVID alone: empty means location. This is why
// the binding methods store an INVID for measuring points and an empty one for locations. Without
// an object the outputs are left untouched, so callers should preset them.
void TSClass_SObjectFrame::SFrameGetFrameInfo(TSQResultObjectType& ActFrameObjectType,
                                              String& ActFrameObjectID) const {
  TSClass_StavixObject* object = const_cast<TSClass_SObjectFrame*>(this)->GetFirstFrameObject();
  if (!object) return;
  const String invID = FrameParams()->INVID();
  if (invID.empty()) {
    ActFrameObjectType = TSQResultObjectType::tmofot_location;
    ActFrameObjectID = object->INVID_GetLocationINVID();
  } else {
    ActFrameObjectType = TSQResultObjectType::tmofot_mespoint;
    ActFrameObjectID = invID;
  }
}

TSClass_DatabaseProject* TSClass_SObjectFrame::GetGroupProject() {
  // An unbound frame has no project, whatever the project parameters still hold.
  if (ConnectionType() == SLSCon_Empty) return nullptr;
  return FrameFindProject(*FrameParams()->ProjectParams());
}

// The project's database comes first. Project and database bindings may fall back to an open
// database of the stored name; a link or "data" frame without a found project has no database.
TPJO_Database* TSClass_SObjectFrame::GetGroupDataBase() {
  if (TSClass_DatabaseProject* project = GetGroupProject()) return project->Database();
  const TSL_SFrameConType type = ConnectionType();
  if (type == SLSCon_Project || type == SLSCon_Database)
    return FrameFindOpenDatabase(FrameParams()->ProjectParams()->PrjDatabaseName());
  return nullptr;
}

// Yields message 3134, a colon and the object's name, or message 1059 in place of the name when
// there is no object or its name is empty. The frame index plays no part, as the frame shows one
// object.
String TSClass_SObjectFrame::GetInvObjectNameHint(int32_t DataSourceType, int32_t MFrameObjectIndex,
                                                  int32_t ObjectIndex) {
  (void)MFrameObjectIndex;
  TSClass_StavixObject* object = GetFirstFrameObject();
  const String name = object ? object->INVID_GetLongNameByDataSourcePosition(DataSourceType, ObjectIndex) : String();
  return GetMessage(3134) + u":" + (name.empty() ? GetMessage(1059) : name);
}

void TSClass_SObjectFrame::SetUpNewElementar(TSClass_GraphicElementar* NewElementar) {
  if (!NewElementar) return;
  // Set before the master question, so the group picks its master element with the new member's
  // parameters in place.
  NewElementar->SetParams();
  const TSClass_GraphicBasic* basic = NewElementar->Basic();
  if (basic && GroupKindMasterCapable(basic->Ident())) SetGroupMasterElement();
}

// An INVID moves the "data" and "link" icons on by one: a link to a location gives 249, a link to
// a measuring point 250. Project and database bindings do not depend on it.
int32_t TSClass_SObjectFrame::GetIconImageIndex() const {
  const bool withINVID = !FrameParams()->INVID().empty();
  switch (ConnectionType()) {
    case SLSCon_Data: return withINVID ? 98 : 97;
    case SLSCon_Link: return withINVID ? 250 : 249;
    case SLSCon_Project: return 330;
    case SLSCon_Database: return 147;
    default: return 247;
  }
}

// The frame's scale, range and angle settings, what its members calculate with.
TSClass_ScaleParams* TSClass_SObjectFrame::GroupScaleParams() const {
  TSClass_SObjectFrameParams* params = FrameParams();
  return params ? dynamic_cast<TSClass_ScaleParams*>(params->ScaleParams()) : nullptr;
}

// ----------------------------------------------------------------------------- binding

void TSClass_SObjectFrame::SetElementParams() {
  TakeCalculationEpoch();
  MaxBasePY = 0;
  ResetStartOnDataSequence();
  CheckScaleField();
  if (ConnectionType() == SLSCon_Database) SFrame_VOZEGeothermic();
  SetGroupElementParams();
  CalcMaxBasePY();
}

void TSClass_SObjectFrame::SFrame_VOZEGeothermic() {
  auto* graphic = dynamic_cast<TSClass_Graphic*>(GetParentGraphic());
  // Does nothing unless the parent is a TSClass_Graphic with this special function switched on.
  if (!graphic || !graphic->AdHocSpecialFunctionVOZEGeothermic()) return;
  if (TPJO_Database* db = INFO_GetDatabase()) graphic->AdHocVOZEGeothermic(*db);
}

// Puts the frame into the unbound state. Parameters, objects, measurement data, source query and
// query results are all dropped before SetElementParams, so the members do not calculate with
// remains of the old source. With ClearFrameQueryParams false the frame queries lose their results
// but keep their parameters. Passing nullptr as CalcDC skips the drawing, which suits callers that
// bind and draw afterwards.
void TSClass_SObjectFrame::ClearData(gfx::DeviceContext* CalcDC, bool ClearFrameQueryParams) {
  TakeCalculationEpoch();
  TSClass_SObjectFrameParams* params = FrameParams();
  params->ProjectParams()->ClearProperties();
  params->SetConnectionType(SLSCon_Empty);
  params->SetINVID(String());
  FreeFrameObjects();
  FMessData->UnloadData();
  FSQuery.reset();
  if (TSClass_SQSingleQueries* queries = FrameQueries()) {
    queries->ClearLoadedResults();
    if (ClearFrameQueryParams) queries->ClearParams();
  }
  SetElementParams();
  if (CalcDC) CalcDraw(CalcDC);
}

// Keeps the binding, the loaded object and FSQuery, unlike ClearData; only measurement data and
// query results are dropped before the frame is calculated again.
void TSClass_SObjectFrame::RefreshData(bool ClearFrameQueryParams) {
  FMessData->UnloadData();
  if (TSClass_SQSingleQueries* queries = FrameQueries()) {
    queries->ClearLoadedResults();
    if (ClearFrameQueryParams) queries->ClearParams();
  }
  SetElementParams();
  CalcDrawDC();
}

// Replaces the whole binding. Only SLSCon_Data and SLSCon_Link together with a project bind
// anything here; other arguments leave the frame cleared, which SetEmpty makes use of. Project and
// database bindings are made by CheckAssignSOMDB, DATA_DataFromSOM and DATA_SetDatabaseConnection.
void TSClass_SObjectFrame::SetNewSV(TSL_SFrameConType NewJoinTyp, TSClass_DatabaseProject* PrjObj, int32_t LocationID,
                                    StavixPtr<TSClass_StavixObject> PreLoadedLocation, const TS_Stavix* SourceQuery,
                                    const String& NewINVID, bool ClearFrameQueryParams,
                                    bool PrepareObjectForGraphic) {
  // Clears the stored INVID and FSQuery before the arguments are read, so NewINVID and SourceQuery
  // must not refer to the frame's own values.
  ClearData(nullptr, ClearFrameQueryParams);
  if ((NewJoinTyp == SLSCon_Data || NewJoinTyp == SLSCon_Link) && PrjObj) {
    TSClass_SObjectFrameParams* params = FrameParams();
    params->SetConnectionType(NewJoinTyp);
    params->ProjectParams()->AssignClass(PrjObj->ProjectParams());
    params->SetLocationID(int16_t(LocationID));
    params->SetINVID(NewINVID);
    if (PreLoadedLocation) {
      TSClass_LoadedStavixObject* loaded =
          LoadedSVs()->AddLoadedStavixObject(std::move(PreLoadedLocation), PrepareObjectForGraphic);
      // The object handed over decides the location id: the LocationID argument set above is
      // replaced by the id of the loaded entry.
      params->SetLocationID(int16_t(loaded->ObjectID()));
    } else {
      LoadedSVs()->AddLStavixObject(*PrjObj, LocationID);
    }
    // The frame keeps its own copy, so the caller's query may change or go away later.
    if (SourceQuery) FSQuery = SourceQuery->CreateCopy();
  }
  // Needed although ClearData has already run it: that pass saw the unbound frame, this one the
  // new binding.
  SetElementParams();
  CalcDrawDC();
}

// Binds the first object of the result as a link and ignores further ones. A missing or empty
// result clears the frame; in both cases the parameters of the frame queries stay.
void TSClass_SObjectFrame::DATA_DataFromSQResult(TSClass_SQResult* SourceSQResult) {
  TSClass_SQResultObjects* objects = SourceSQResult ? SourceSQResult->GetObjects() : nullptr;
  const TSClass_SQResultObject* first = objects && objects->Count() > 0 ? objects->Object(0) : nullptr;
  if (!first) {
    SetNewSV(SLSCon_Empty, nullptr, 0, nullptr, nullptr, String(), false, true);
    return;
  }
  const bool mesPoint = first->ObjectType() == TSQResultObjectType::tmofot_mespoint;
  SetNewSV(SLSCon_Link, SourceSQResult->ProjektNeeded(*first), first->LocationID(), nullptr, nullptr,
           mesPoint ? first->INVID() : String(), false, true);
}

namespace {
// The object-manager node of a source object, or none.
TSOM_Elementar* AsNode(TS_Stavix* object) {
  // The type test makes the static_cast valid; objects of other types count as no node.
  return object && object->Is<TSOM_Elementar>() ? static_cast<TSOM_Elementar*>(object) : nullptr;
}

// The object query of the query node above a location or measuring-point
// node, or none.
const TS_Stavix* NodeParentQuery(TSOM_Elementar& node) { return node.GetObjectQuery(); }
}  // namespace

// Handles database and project nodes. True means the node was taken and the frame is set up and
// drawn; false means nothing was changed, so the caller can try the node as an object or measuring
// point.
bool TSClass_SObjectFrame::CheckAssignSOMDB(TS_Stavix* SOMObject) {
  TSOM_Elementar* node = AsNode(SOMObject);
  if (!node) return false;
  TSClass_SObjectFrameParams* params = FrameParams();
  const TSClass_ObjectFrameLinkOptions* link = params->ObjectFrameLinkOptions();
  const bool isDatabase = node->NodeKind() == TSOMNodeKind::Database;
  const bool isProject = node->NodeKind() == TSOMNodeKind::Project;
  // The link options decide per kind: a project node is refused when LinkProject is off, even if
  // LinkDatabase is on.
  if (!(isDatabase && link->LinkDatabase()) && !(isProject && link->LinkProject())) return false;
  ClearData(nullptr, true);
  if (TPJO_Database* db = node->GetSDODatabase()) params->ProjectParams()->SetPrjDatabaseName(db->DatabaseName());
  if (isProject) {
    if (TSClass_ProjectParams* nodeParams = node->GetProjectParams()) {
      params->ProjectParams()->AssignClass(nodeParams);
      if (TSClass_Databases* registry = FrameDatabaseRegistry()) registry->ProjectNeeded(*params->ProjectParams());
    }
    // Set even if the project could not be opened, whereas a database node binds only when its
    // database is open. A closed database leaves the frame at SLSCon_Empty with the database name
    // noted, and the answer is still true.
    params->SetConnectionType(SLSCon_Project);
  } else if (TPJO_Database* db = node->GetSDODatabase(); db && db->IsOpen()) {
    params->SetConnectionType(SLSCon_Database);
  }
  SetElementParams();
  CalcDrawDC();
  return true;
}

void TSClass_SObjectFrame::DATA_DataFromSOM(gfx::DeviceContext* CalcDC, TS_Stavix* SOMClass, int32_t AppendData) {
  (void)AppendData;
  // Cleared before the node is looked at, so a node that cannot be used leaves an empty frame.
  // JoinedObjectFromSOM differs here: it keeps the old binding in that case.
  ClearData(nullptr, true);
  TSOM_Elementar* node = AsNode(SOMClass);
  if (node && !CheckAssignSOMDB(SOMClass)) {
    const TSOMNodeKind kind = node->NodeKind();
    TSClass_ProjectParams* nodeParams =
        kind == TSOMNodeKind::Object || kind == TSOMNodeKind::MesPoint ? node->GetProjectParams() : nullptr;
    if (nodeParams) {
      TSClass_SObjectFrameParams* params = FrameParams();
      // The project parameters must be in place first, since the registry looks the project up by
      // them.
      params->ProjectParams()->AssignClass(nodeParams);
      TSClass_Databases* registry = FrameDatabaseRegistry();
      TSClass_DatabaseProject* project = registry ? registry->ProjectNeeded(*params->ProjectParams()) : nullptr;
      // The link is made only with a project at hand; otherwise the frame stays at SLSCon_Empty.
      if (project) {
        LoadedSVs()->AddLStavixObject(*project, node->LOC_ID());
        params->SetConnectionType(SLSCon_Link);
        params->SetLocationID(int16_t(node->LOC_ID()));
        params->SetINVID(kind == TSOMNodeKind::MesPoint ? node->INV_ID() : String());
      }
      if (const TS_Stavix* query = NodeParentQuery(*node)) FSQuery = query->CreateCopy();
    }
  }
  SetElementParams();
  if (CalcDC) CalcDraw(CalcDC);
}

void TSClass_SObjectFrame::JoinedObjectFromSOM(TS_Stavix* SOMObject) {
  TSOM_Elementar* node = AsNode(SOMObject);
  if (!node) return;
  // the portal's service query named the frame's former binding
  if (CheckAssignSOMDB(SOMObject)) {
    PORTAL_ResetServiceQuery();
    return;
  }
  const TSOMNodeKind kind = node->NodeKind();
  // Other kinds of node, and database or project nodes the link options refuse, leave the frame as
  // it was.
  if (kind != TSOMNodeKind::Object && kind != TSOMNodeKind::MesPoint) return;
  TSClass_ProjectParams* nodeParams = node->GetProjectParams();
  TSClass_Databases* registry = FrameDatabaseRegistry();
  TSClass_DatabaseProject* project = nodeParams && registry ? registry->ProjectNeeded(*nodeParams) : nullptr;
  // No preloaded object is passed, so SetNewSV loads the location from the project by its id. The
  // parameters of the frame queries are cleared as well.
  if (project)
    SetNewSV(SLSCon_Link, project, node->LOC_ID(), nullptr, NodeParentQuery(*node),
             kind == TSOMNodeKind::MesPoint ? node->INV_ID() : String(), true, true);
  PORTAL_ResetServiceQuery();
}

void TSClass_SObjectFrame::DATA_SetDatabaseConnection(TPJO_Database* DataBase) {
  if (!DataBase) return;
  TSClass_SObjectFrameParams* params = FrameParams();
  params->ProjectParams()->SetPrjDatabaseName(DataBase->DatabaseName());
  // For a closed database the name is kept, but the connection type does not change and nothing is
  // calculated.
  if (!DataBase->IsOpen()) return;
  params->SetConnectionType(SLSCon_Database);
  SetElementParams();
  CalcDrawDC();
}

void TSClass_SObjectFrame::DATA_AllowAllLinkTypes() { FrameParams()->ObjectFrameLinkOptions()->AllowAllLinkTypes(); }

// Tries three sources in turn: the first object id of the portal data, then the master query of
// the frame queries, then a plain database binding.
void TSClass_SObjectFrame::DATA_ExecuteMasterFrameQuery(TPJO_Database* DataBase, const TSO_PortalData* PortalData) {
  // Comes before the null check, so the frame queries receive the portal parameters even when
  // there is no database.
  FrameSetPortalQueryParams(FrameQueries(), PortalData, DataBase);
  if (!DataBase) return;
  auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  if (PortalData && !PortalData->ObjectIDs.empty()) {
    query->MakeResultFromObjectID(*DataBase, PortalData->ObjectIDs.front(), true);
    // Must precede the binding, which asks the result for the project of its first object.
    FrameRequestedProjectsNeeded(*query->QueryResult());
    DATA_DataFromSQResult(query->QueryResult());
  } else if (FrameRunMasterQuery(*query, FrameQueries(), PortalData, *DataBase)) {
    DATA_DataFromSQResult(query->QueryResult());
  } else {
    DATA_SetDatabaseConnection(DataBase);
  }
}

// Loads the stored location again after dropping the present objects. Location id 0 means there is
// none; then nothing is loaded and the frame is only calculated.
void TSClass_SObjectFrame::ReadANewLoc(gfx::DeviceContext* CalcDC) {
  FreeFrameObjects();
  // The frame is calculated also when the load fails, before the failure
  // passes on; the calculation runs outside any destructor, as it may fail too.
  auto finish = [&] {
    // After a successful load SetElementParams has already run, so it is called here only if no
    // object is present.
    if (!GetFirstFrameObject()) SetElementParams();
    if (CalcDC) CalcDraw(CalcDC);
  };
  try {
    TSClass_SObjectFrameParams* params = FrameParams();
    if (params->LocationID() != 0) {
      TSClass_Databases* registry = FrameDatabaseRegistry();
      if (TSClass_DatabaseProject* project = registry ? registry->ProjectNeeded(*params->ProjectParams()) : nullptr) {
        LoadedSVs()->AddLStavixObject(*project, params->LocationID());
        SetElementParams();
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// Compares links only: a frame that carries the same location as stored data answers false.
bool TSClass_SObjectFrame::HasJoinedLoc(const String& APrjID, int32_t ALocID) const {
  const TSClass_SObjectFrameParams* params = FrameParams();
  return params->ConnectionType() == SLSCon_Link && params->ProjectParams()->PrjID() == APrjID &&
         params->LocationID() == ALocID;
}

bool TSClass_SObjectFrame::GetNNGOK(double& NN, int32_t& GOK) {
  TSClass_GraphicElementar* master = GetGroupMasterElement();
  // Both an object and a master element are required; otherwise NN and GOK keep the caller's
  // values.
  if (!GetFirstFrameObject() || !master) return false;
  NN = master->GetFirstNNHoehe();
  GOK = master->Basic()->BeginPY();
  return true;
}

// Redirects a link after projects or locations were copied or moved; other bindings are left
// alone. Without both project ids only the database name is replaced. Otherwise the frame must
// belong to the source project, and its project id, location id and INVID are rewritten to match.
// Nothing is reloaded or drawn here.
void TSClass_SObjectFrame::ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& ChangeInfo) {
  TSClass_SObjectFrameParams* params = FrameParams();
  if (params->ConnectionType() != SLSCon_Link) return;
  TSClass_ProjectParams* project = params->ProjectParams();
  if (ChangeInfo.SourceProjectID.empty() || ChangeInfo.DestinationProjectID.empty()) {
    project->SetPrjDatabaseName(ChangeInfo.DestinationDatabase());
    return;
  }
  if (project->PrjID() != ChangeInfo.SourceProjectID) return;
  // the destination project: its id, in the change's database
  const String destination = ChangeInfo.DestinationProjectID;
  project->SetPrjID(destination);
  if (!ChangeInfo.DestinationDatabase().empty()) project->SetPrjDatabaseName(ChangeInfo.DestinationDatabase());
  const String invID = params->INVID();
  const int32_t oldLocation = ChangeInfo.SourceLocationID();
  // No location given (-1) or another one than the frame's: only the first six characters of the
  // INVID, the project id, are exchanged. With destination "P00002", "P000010012XY" becomes
  // "P000020012XY". The min keeps the cut within a shorter INVID.
  if (oldLocation == -1 || oldLocation != params->LocationID()) {
    if (!invID.empty()) params->SetINVID(destination + invID.substr(std::min<size_t>(6, invID.size())));
    return;
  }
  // The frame's own location was moved, so the INVID's four location digits behind the project id
  // change too. For location 12 becoming 34 in project "P00002", "P000010012XY" turns into
  // "P000020034XY".
  const int32_t newLocation = ChangeInfo.DestinationLocationID();
  params->SetLocationID(int16_t(newLocation));
  if (!invID.empty())
    params->SetINVID(destination + Ext_Str::IntToStrZeroPad(newLocation, 4) +
                     invID.substr(std::min<size_t>(10, invID.size())));
}

// ----------------------------------------------------------------------------- calculation

void TSClass_SObjectFrame::CalcDraw(gfx::DeviceContext* CalcDC) {
  // Source and element parameters are renewed in the primary calculation only; other passes draw
  // with what it left behind.
  if (InPrimaryCalc()) {
    TSClass_SObjectFrameParams* params = FrameParams();
    // A layout shows no source, so its binding is removed from the parameters themselves before
    // the case is chosen.
    if (IsInLayout()) params->SetConnectionType(SLSCon_Empty);
    switch (params->ConnectionType()) {
      case SLSCon_Data:
        if (TSClass_StavixObject* object = GetFirstFrameObject()) {
          // the stored object's type draws with its dictionaries, fills and
          // symbols; what cannot be loaded goes to the problem list
          if (TSClass_ObjectTypeDefinitions* defs = object->ObjectTypeDefinitions()) {
            try {
              defs->LoadObjectTypeDictionaries(nullptr, object->ObjectDescriptor(),
                                               DLOpt(dilopt_CheckObjectTypeInstalled), {}, {});
            } catch (const std::exception& e) {
              AddGraphException(e);
            }
          }
        } else {
          // A "data" binding without its object has nothing to load from, so the frame becomes
          // unbound, and GetGroupObjectCount then answers 0.
          params->SetConnectionType(SLSCon_Empty);
        }
        break;
      case SLSCon_Link: {
        // A link is loaded anew in each primary calculation, so it shows the present state of the
        // project. If loading fails, the cache stays empty rather than keeping the old object.
        FreeFrameObjects();
        try {
          TSClass_Databases* registry = FrameDatabaseRegistry();
          bool changed = false;
          TSClass_DatabaseProject* project =
              registry ? registry->ProjectNeededAllowChooseDB(*params->ProjectParams(), changed) : nullptr;
          if (changed) SetGraphBad();
          if (project) LoadedSVs()->AddLStavixObject(*project, params->LocationID());
        } catch (const std::exception& e) {
          // Caught here so that one unreachable link does not stop the calculation; the frame goes
          // on without an object.
          AddGraphException(e);
        }
        break;
      }
      case SLSCon_Project:
      case SLSCon_Database:
        // These bindings show no single object, so a leftover one must not remain for the members;
        // only the connection is opened.
        FreeFrameObjects();
        DATA_TryOpenDataConnection(*params->ProjectParams());
        break;
      default: break;
    }
    // After the switch, as the members' parameters depend on the binding and object settled there.
    SetElementParams();
  }
  inherited::CalcDraw(CalcDC);
}

// ----------------------------------------------------------------------------- the document's view

void TSClass_SObjectFrame::DataFromSQResult(ILayoutObjectResult& Result, TS_Stavix* SOMQuery, bool FirstPage,
                                            TS_Stavix* SourceNode) {
  (void)SOMQuery;
  (void)FirstPage;
  (void)SourceNode;
  // Binds the first object of the result, whichever page is asked for; ConnectToObject is the way
  // to a given index.
  DATA_DataFromSQResult(Result.SQResult());
}

void TSClass_SObjectFrame::SetFlexPageCount(int32_t Count) { FFlexPages->PageCount = Count; }

void TSClass_SObjectFrame::ConnectToObject(ILayoutObjectResult& Result, int32_t Index, TS_Stavix* SOMQuery) {
  TSClass_SQResult* result = Result.SQResult();
  const TSClass_SQResultObject* object = result ? result->GetObjects()->Object(Index) : nullptr;
  // With no object at this index the frame is emptied, so it does not go on showing the previous
  // one.
  if (!object) {
    SetEmpty();
    return;
  }
  // A frame's INVID names the measuring point it shows and stays empty for a
  // location (as when a result is bound to the frame directly): a location's
  // inventory id there would make the frame take it for a measuring point.
  const String invID = object->ObjectType() == TSQResultObjectType::tmofot_mespoint ? object->INVID() : String();
  SetNewSV(SLSCon_Link, result->ProjektNeeded(*object), object->LocationID(), nullptr, SOMQuery, invID, false, true);
}

// SLSCon_Empty without a project makes SetNewSV stop after clearing, then calculate and draw the
// empty frame. The parameters of the frame queries are kept.
void TSClass_SObjectFrame::SetEmpty() { SetNewSV(SLSCon_Empty, nullptr, 0, nullptr, nullptr, String(), false, true); }

}  // namespace stavix
