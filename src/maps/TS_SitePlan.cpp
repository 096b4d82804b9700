/*
 * Keeps a map of project locations drawn as elements on layers of a graphic document. Locations
 * come from a query result or a table, or are reloaded for objects already stored, and become
 * site-plan objects. CheckSitePlanObjects is the central pass: it settles the frame, matches
 * elements to visible scenes, lets CheckSitePlanPositions size the map, draw frames and place
 * elements, and rebuilds the legend last. Scene layers must exist before elements are put on them,
 * so SitePlanStartStop creates them first. Changes set IsBadGraph on the graphic, while layout and
 * quick-view runs put its old value back.
 */
#include "maps/TS_SitePlan.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "boreholelogs/TS_LegendItems.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_StavixTree.h"
#include "core/TS_StringResources.h"
#include "graphics/GfxMeasure.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawSymbol.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Layer.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_SitePlanFrame.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicEditor.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicQVConfig.h"
#include "maps/TS_SitePlanObjects.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_LocRegInfo.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/ProjectStoreClasses.h"
#include "projectstore/TS_ProjectParams.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "queries/TS_SQResult.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_QVC_SiteplanScale, TSClass_QVC_Elementar)
STAVIX_IMPLEMENT_CLASS(TSClass_SitePlan, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Siteplans, TS_Stavix)

void AddSitePlanClasses() {
  static std::once_flag once;
  // A concurrent caller waits until the first run has finished, so no caller returns before the
  // classes are registered. If the run throws, the next call tries it again.
  std::call_once(once, [] {
    AddSitePlanSceneClasses();
    AddSitePlanObjectClasses();
    AddLegendItemClasses();
    AddProjectStoreClasses();
    for (const TS_ClassInfo* cls : {&TSClass_QVC_SiteplanScale::StaticClassInfo(),
                                    &TSClass_SitePlan::StaticClassInfo(), &TSClass_Siteplans::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

namespace {

constexpr uint16_t kFixedStyle = 32;
// The editor message: the document's quick-view parameters changed.
constexpr int32_t kQuickViewParametersChanged = 26;

// Runs the action when the scope ends (also on an exception).
template <class F>
struct TFinally {
  // The action usually captures by reference, so whatever it uses must be declared before the
  // TFinally object; locals are destroyed in reverse order and the action runs first.
  F f;
  ~TFinally() { f(); }
};
// Before C++20 an aggregate needs this guide to deduce F. It lets callers write TFinally
// restore{lambda} without naming the type of the lambda.
template <class F>
TFinally(F) -> TFinally<F>;

// The generated element kinds of an object's scenes.
bool IsObjectSceneType(TSL_OType t) { return t == SLOT_Text || t == SLOT_Line || t == SLOT_Symbol; }

// Maps an element's class back to the scene type that generates it. SLOT_Null equals none of the
// three object scene types, so an element of another class is never matched to a scene.
uint16_t ElementKind(const TSClass_GraphicElementar& e) {
  if (e.Is<TSClass_DrawText>()) return SLOT_Text;
  if (e.Is<TSClass_DrawLine>()) return SLOT_Line;
  if (e.Is<TSClass_DrawSymbol>()) return SLOT_Symbol;
  return SLOT_Null;
}

}  // namespace

// ----------------------------------------------------------------------------- quick-view parameter

void TSClass_QVC_SiteplanScale::InitProperties() {
  inherited::InitProperties();
  // The default scale of 25000 is set only when InitProperty returns true; otherwise the value in
  // place is left alone.
  if (InitProperty<TS_PropertyReal>(1)) SetMapScale(25000);
  InitProperty<TS_PropertyReal>(2);
  InitProperty<TS_PropertyReal>(3);
}


// StepWide is assigned directly as a plain field, while the scale and the start point go through
// property setters.
void TSClass_QVC_SiteplanScale::SetParams(double scale, double minX, double minY, double stepWide) {
  SetMapScale(scale);
  SetMinX(minX);
  SetMinY(minY);
  StepWide = stepWide;
}

// ----------------------------------------------------------------------------- declaration

void TSClass_SitePlan::InitProperties() {
  // The numbers are the keys by which the accessors below fetch the children with GetChild, and
  // BeforeTSStore takes out 1 and 2 by the same keys. A number changed here must change there too.
  inherited::InitProperties();
  InitStavixClass<TSClass_SitePlanObjects>(1);
  InitStavixClass<TSClass_ProjectList>(2);
  InitStavixClass<TSClass_SitePlanParams>(3);
  InitStavixClass<TSClass_SitePlanScenes>(4);
  InitProperty<TS_PropertyString>(5);
  InitProperty<TS_PropertyByte>(6);
  InitStavixClass<TSClass_LegendItems>(7);
}

void TSClass_SitePlan::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  SaveSitePlanObjects = SaveProjectList = nullptr;
  // An index of -1 goes with a null saved pointer: nothing is taken out for storing at the moment.
  saveObjectsIndex_ = saveProjectsIndex_ = -1;
  PlanLCMM = PlanHCMM = 0;
  WorkStarted = false;
  PrevShowGitt = false;
  PrevShowNames = true;
  MapScreenScale = 1.0;
  MapScaleFactor = 1;
}

TSClass_SitePlanObjects* TSClass_SitePlan::SitePlanObjects() const { return GetChild<TSClass_SitePlanObjects>(1); }
TSClass_ProjectList* TSClass_SitePlan::ProjectList() const { return GetChild<TSClass_ProjectList>(2); }
// Sets the back pointer to this plan on each access, so params fetched here know their Owner. Code
// that calls GetChild(3) directly skips that step.
TSClass_SitePlanParams* TSClass_SitePlan::SitePlanParams() const {
  auto* params = GetChild<TSClass_SitePlanParams>(3);
  if (params) params->Owner = const_cast<TSClass_SitePlan*>(this);
  return params;
}
TSClass_SitePlanScenes* TSClass_SitePlan::SitePlanScenes() const { return GetChild<TSClass_SitePlanScenes>(4); }
TSClass_LegendItems* TSClass_SitePlan::LegendItems() const { return GetChild<TSClass_LegendItems>(7); }

String TSClass_SitePlan::GetUserClassName() const {
  const String name = SitePlanName();
  return name.empty() ? GetMessage(2397) : name;
}

// Walks up the parents instead of looking at the nearest one, because a plan can hang directly
// below the graphic or inside its collection of further site plans. Returns null for a plan
// outside a graphic, which most methods here treat as nothing to do.
TSClass_Graphic* TSClass_SitePlan::ParentGraphic() const {
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (auto* g = p->As<TSClass_Graphic>()) return g;
  return nullptr;
}

// A plan counts as master when no ancestor is a TSClass_Siteplans collection. A plan without
// parents therefore counts as master as well.
bool TSClass_SitePlan::IsMasterSiteplan() const {
  for (const TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (p->Is<TSClass_Siteplans>()) return false;
  return true;
}

bool TSClass_SitePlan::SitePlanHasObjects() const {
  const TSClass_SitePlanObjects* objects = SitePlanObjects();
  return objects && objects->ObjectCount() > 0;
}

double TSClass_SitePlan::LayoutSitePlanMapScale() const {
  const TSClass_SitePlanParams* params = GetChild<TSClass_SitePlanParams>(3);
  return params ? params->MapScale() : 0.0;
}

// L and H are the right and lower page extents of the map: position plus size. With XPosition 100
// and PlanLCMM 400, L is 500. PlanLCMM and PlanHCMM come from CalcMapDimension, so they are 0
// until it has run. On false both results are 0.
bool TSClass_SitePlan::LayoutSitePlanPageDrawing(int32_t& L, int32_t& H) const {
  L = H = 0;
  const TSClass_SitePlanParams* params = SitePlanParams();
  if (!params || !params->KonfigurePage()) return false;
  L = params->XPosition() + PlanLCMM;
  H = params->YPosition() + PlanHCMM;
  return true;
}

// The field names must be set before ObjectsFromTable, because AddSitePlanObject reads each
// location's coordinates through them. The frame is then the requested one, not the extent of the
// objects. SitePlanParams must exist, as it is used unchecked.
void TSClass_SitePlan::LayoutSitePlanGeothermicObjects(TPJO_Database& Database, const TSClass_Table& Table,
                                                       const String& XField, const String& YField, double MinX,
                                                       double MaxX, double MinY, double MaxY) {
  TSClass_SitePlanParams* params = SitePlanParams();
  params->SetXCoordFieldName(XField);
  params->SetYCoordFieldName(YField);
  ObjectsFromTable(Database, Table);
  params->SetRequestedFrame(MinX, MaxX, MinY, MaxY);
  params->FrameChanged();
  CheckSitePlanObjects(TSitePlanChangeFlag::sitecfl_AddObjects);
}

bool TSClass_SitePlan::AllowPreparePage() const {
  if (!IsMasterSiteplan()) return false;
  const TSClass_Graphic* g = ParentGraphic();
  if (!g) return false;
  // The page is fitted to the master plan alone, so one further plan with objects (in the
  // graphic's child 14) is enough to forbid it.
  if (const TS_Stavix* subs = g->GetChild(14))
    for (TS_Object* item : subs->Items())
      if (auto* plan = dynamic_cast<const TSClass_SitePlan*>(item); plan && plan->SitePlanHasObjects()) return false;
  return true;
}

bool TSClass_SitePlan::AllowRoundCorners() const {
  const TSClass_SitePlanParams* p = SitePlanParams();
  const TSClass_SitePlanScenes* scenes = SitePlanScenes();
  // Round corners are refused only when all of these hold at once: automatic frame, a defined map
  // size with both sides above 0, and a scene with a grid step count above 0. One missing
  // condition allows them.
  const bool fitted = p && p->AutoFrame() && p->DefineMapSize() && p->MapSizeX() > 0 && p->MapSizeY() > 0 && scenes &&
                      scenes->MinGridStepCount() > 0;
  return !fitted;
}

void TSClass_SitePlan::GetGenDataFieldNames(std::vector<String>& List) const {
  List.clear();
  if (const TSClass_ProjectList* projects = ProjectList())
    projects->GetGenDataFieldNames(List, LBOpt(lbtvo_FieldNames) | LBOpt(lbtvo_FieldNamesDollar));
}

// Reads the cancel flag of the current request; without a flag nothing is cancelled. The object
// loops here test it before each step and simply end, so work already done stays in place.
bool TSClass_SitePlan::Cancelled() const {
  const std::atomic<bool>* flag = TRequestScope::CurrentCancelFlag();
  return flag && flag->load();
}

// ----------------------------------------------------------------------------- storing

bool TSClass_SitePlan::StoresWithoutObjects() const {
  const TSClass_Graphic* g = ParentGraphic();
  return UseInLayoutOverview() && g && g->IsLayout();
}

// Takes the objects and the project list out of the children while a layout's overview plan is
// stored. AfterTSStore must follow, since until then the plan holds them only in the two saved
// pointers and the accessors find nothing.
void TSClass_SitePlan::BeforeTSStore() {
  inherited::BeforeTSStore();
  if (!StoresWithoutObjects()) return;
  if (TS_Stavix* objects = GetChild(1)) {
    // The index is read just before each removal. With objects at 0 and projects at 1, the
    // projects have moved to 0 by the time theirs is read; putting projects back at 0 and then
    // objects at 0 restores the old order.
    saveObjectsIndex_ = IndexOf(objects);
    SaveSitePlanObjects = AtDelete(saveObjectsIndex_);
  }
  if (TS_Stavix* projects = GetChild(2)) {
    saveProjectsIndex_ = IndexOf(projects);
    SaveProjectList = AtDelete(saveProjectsIndex_);
  }
}

void TSClass_SitePlan::AfterTSStore() {
  // back in the reverse order of their removal, each at its old place
  auto putBack = [this](TS_Object*& saved, int& index) {
    if (!saved) return;
    // The clamp keeps the index valid if the number of children has changed in the meantime.
    // Clearing the pointer and the index afterwards makes a second call do nothing.
    AtInsert(std::clamp(index, 0, Count()), saved);
    saved = nullptr;
    index = -1;
  };
  putBack(SaveProjectList, saveProjectsIndex_);
  putBack(SaveSitePlanObjects, saveObjectsIndex_);
  inherited::AfterTSStore();
}

void TSClass_SitePlan::AfterUserDuplicateCollectionItem() {
  if (TSClass_SitePlanParams* p = SitePlanParams()) {
    p->SetXPosition(p->XPosition() + 100);
    p->SetYPosition(p->YPosition() + 100);
  }
  WorkStarted = !WorkStarted;
}

bool TSClass_SitePlan::BeforeUserDeleteCollectionItem(TS_Stavix* item) {
  // Removes the scene's elements and its layer while the scene still exists. The deletion itself
  // is never refused.
  if (auto* scene = item ? item->As<TSClass_SitePlanScene>() : nullptr) BeforeSceneDelete(*scene);
  return true;
}

void TSClass_SitePlan::ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& ChangeInfo) {
  TSClass_ProjectList* projects = ProjectList();
  if (!projects) return;
  // With both project IDs given, only the matching project is redirected, and its database name
  // changes only if the new one is not empty. Without them the database name is written to all
  // listed projects.
  if (!ChangeInfo.SourceProjectID.empty() && !ChangeInfo.DestinationProjectID.empty()) {
    for (int i = 0; i < projects->Count(); ++i)
      if (TSClass_ProjectParams* p = projects->Project(i); p && p->PrjID() == ChangeInfo.SourceProjectID) {
        p->SetPrjID(ChangeInfo.DestinationProjectID);
        if (!ChangeInfo.DestinationDatabase().empty()) p->SetPrjDatabaseName(ChangeInfo.DestinationDatabase());
      }
    // The objects must follow the project's new ID, because RefreshSitePlanObjects finds the
    // project of an object by that ID and passes over objects whose project is not listed.
    if (TSClass_SitePlanObjects* objects = SitePlanObjects())
      for (int i = 0; i < objects->ObjectCount(); ++i)
        if (TSClass_SitePlanObject* o = objects->Object(i); o && o->ProjectID() == ChangeInfo.SourceProjectID)
          o->SetProjectID(ChangeInfo.DestinationProjectID);
    return;
  }
  for (int i = 0; i < projects->Count(); ++i)
    if (TSClass_ProjectParams* p = projects->Project(i)) p->SetPrjDatabaseName(ChangeInfo.DestinationDatabase());
}

// ----------------------------------------------------------------------------- objects

String TSClass_SitePlan::GetSingleObjectName(const TSClass_SitePlanObject& Object) {
  // This name ties drawn elements to their object: an INVID of B1 gives $B1, and
  // CheckSceneGraphicObjects looks for it on the scene layers. It is empty while no location is
  // loaded.
  return Object.StavixObject ? u"$" + Object.StavixObject->Params()->INVID() : String();
}

// Returns null when the project is not available or the location has no coordinates, and throws
// when no database registry is open or loading fails. The caller checks for duplicates beforehand.
// The new object has no elements yet; CheckSitePlanObjects creates them later.
TSClass_SitePlanObject* TSClass_SitePlan::AddSitePlanObject(const TSClass_ProjectParams& Params, int32_t LocationID) {
  TSClass_StavixApplication* app = StavixApplication();
  TSClass_Databases* databases = app ? app->GetDatabases() : nullptr;
  if (!databases) throw EStavixError::CreateStr(u"No database registry is open for the site plan's locations.");
  auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  params->AssignClass(&Params);
  TSClass_DatabaseProject* project = databases->ProjectNeeded(*params);
  if (!project) return nullptr;
  // Reads only the location data first, so a location without coordinates is turned away before
  // its object is loaded and before the lists are touched.
  project->LOCREG_ReadInfo(int16_t(LocationID), TPJ_LocRegLoadSet{TPJ_LocRegLoad::lrlLOC}, TUnitType::tuc_metric);
  if (!project->LOCRegInfo->HasCoordinates()) return nullptr;
  ProjectList()->CheckAddProjectParams(Params);
  TSClass_SitePlanObjects* objects = SitePlanObjects();
  TSClass_SitePlanObject* object = objects->AddObject();
  object->SetProjectID(Params.PrjID());
  object->SetLocationID(int16_t(LocationID));
  try {
    auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    project->OBJECT_LoadByID(*location, LocationID, 0, TTableTypeSet(), TableTypes({1}), TUnitType::tuc_metric);
    object->SetStavixObject(std::move(location));
  } catch (...) {
    // The object was added before its location was loaded, so a failed load takes it out again and
    // passes the exception on.
    objects->FreeCollectionItem(object);
    throw;
  }
  const TSClass_SitePlanParams* p = SitePlanParams();
  object->RefreshDataFromLocation(p->Meridian(), p->XCoordFieldName(), p->YCoordFieldName());
  return object;
}

void TSClass_SitePlan::ObjectsFromLayoutOverview(TSClass_SQResult* SQResult) {
  TSClass_SitePlanParams* params = SitePlanParams();
  params->QVScaleSetting = false;
  params->QVStartSetting = false;
  TSClass_Graphic* graphic = ParentGraphic();
  if (!UseInLayoutOverview() || !graphic) return;
  // CheckSitePlanObjects sets IsBadGraph on this path. Filling the overview from a query result
  // must not leave that mark, so the value from before is put back, also on an exception.
  const bool bad = graphic->IsBadGraph;
  TFinally restore{[&] { graphic->IsBadGraph = bad; }};
  ClearSitePlanObjects();
  TSClass_SitePlanObjects* objects = SitePlanObjects();
  if (SQResult && SQResult->GetObjects()) {
    const TSClass_SQResultObjects* found = SQResult->GetObjects();
    for (int i = 0; i < found->Count() && !Cancelled(); ++i) {
      const TSClass_SQResultObject* o = found->Object(i);
      if (!o) continue;
      const String projectID = o->PRJID();
      const int32_t locationID = o->LocationID();
      // A location found more than once in the result is added once.
      if (objects->ReturnBrg(projectID, int16_t(locationID))) continue;
      const TSClass_ProjectParams* project = SQResult->GetProjects()->FindProject(projectID);
      if (project) AddSitePlanObject(*project, locationID);
    }
  }
  // Order matters: the frame is taken from the extent of the objects just added, and the elements
  // are then built for that frame.
  objects->HandleObjectsChange();
  SetFrameToObjectMax();
  CheckSitePlanObjects(TSitePlanChangeFlag::sitecfl_AddObjects);
}

// Replaces the objects by the locations of the table. Old objects are cleared first, so a table
// without the PRJ_ID or LOCID column leaves the plan empty. Rows with a location ID that is not a
// number and repeated locations are skipped. No elements are drawn here; the caller starts the
// recalculation.
void TSClass_SitePlan::ObjectsFromTable(TPJO_Database& Database, const TSClass_Table& Table) {
  ClearSitePlanObjects();
  const TSClass_FieldDefs* fields = Table.FieldDefs();
  const int prjField = fields ? fields->FindFieldIndex(u"PRJ_ID") : -1;
  const int locField = fields ? fields->FindFieldIndex(u"LOCID") : -1;
  TSClass_SitePlanObjects* objects = SitePlanObjects();
  if (prjField >= 0 && locField >= 0) {
    for (int i = 0; i < Table.RecordCount() && !Cancelled(); ++i) {
      const TSClass_Record* r = Table.GetRecord(i);
      if (!r) continue;
      const String projectID = r->GetValue(prjField);
      int32_t locationID = 0;
      if (!Ext_Str::TryTextToInt(r->GetValue(locField), locationID)) continue;
      if (objects->ReturnBrg(projectID, int16_t(locationID))) continue;
      auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
      params->SetPrjID(projectID);
      params->SetPrjDatabaseName(Database.DatabaseName());
      AddSitePlanObject(*params, locationID);
    }
  }
  objects->HandleObjectsChange();
}

// Loads the locations of objects that have none, such as objects whose location was not yet read.
// Loaded objects and objects without a listed project are passed over.
void TSClass_SitePlan::RefreshSitePlanObjects() {
  TSClass_SitePlanObjects* objects = SitePlanObjects();
  TSClass_StavixApplication* app = StavixApplication();
  TSClass_Databases* databases = app ? app->GetDatabases() : nullptr;
  if (!objects || !databases) return;
  const TSClass_SitePlanParams* p = SitePlanParams();
  std::vector<String> errors;
  for (int i = 0; i < objects->ObjectCount() && !Cancelled(); ++i) {
    TSClass_SitePlanObject* o = objects->Object(i);
    if (!o || o->StavixObject) continue;
    TSClass_ProjectParams* listed = ProjectList()->FindProject(o->ProjectID());
    if (!listed) continue;
    try {
      bool databaseChanged = false;
      TSClass_DatabaseProject* project = databases->ProjectNeededAllowChooseDB(*listed, databaseChanged);
      // The choice of another database alters the listed project, which is part of the document,
      // so the graphic is marked.
      if (databaseChanged)
        if (TSClass_Graphic* g = ParentGraphic()) g->IsBadGraph = true;
      if (!project) continue;
      auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
      project->OBJECT_LoadByID(*location, o->LocationID(), 0, TTableTypeSet(), TableTypes({1}),
                               TUnitType::tuc_metric);
      o->SetStavixObject(std::move(location));
      o->RefreshDataFromLocation(p->Meridian(), p->XCoordFieldName(), p->YCoordFieldName());
    } catch (const std::exception& e) {
      // A failing location does not stop the others: messages are gathered, and one exception with
      // the whole list is thrown after the loop.
      GetErrorList(e, errors);
    }
  }
  if (!errors.empty()) throw EStavixError::CreateList(errors);
}

void TSClass_SitePlan::ClearSitePlanObjects() {
  // Elements go first, because FreeLayerElements walks the objects to drop their pointers to freed
  // elements. Only text, line and symbol scenes are emptied; the frames stay until they are
  // redrawn. A layer ID of 0 means the scene has no layer.
  if (TSClass_SitePlanScenes* scenes = SitePlanScenes())
    for (int i = 0; i < scenes->SceneCount(); ++i)
      if (TSClass_SitePlanScene* s = scenes->Scene(i); s && IsObjectSceneType(s->SceneType()) && s->GraphicLayerID() != 0)
        FreeLayerElements(s->GraphicLayerID());
  if (TSClass_SitePlanObjects* objects = SitePlanObjects()) objects->FreeAll();
  if (TSClass_ProjectList* projects = ProjectList()) projects->FreeAll();
}

void TSClass_SitePlan::SetFrameToObjectMax() {
  TSClass_SitePlanParams* p = SitePlanParams();
  // Without objects, or when no extent can be calculated, a frame of 0 to 1000 in both directions
  // is requested, so the frame never has zero width or height.
  TSClass_SitePlanObjects* objects = SitePlanObjects();
  if (!objects || !objects->CalcObjectsMinMax())
    p->SetRequestedFrame(0, 1000, 0, 1000);
  else
    p->SetRequestedFrame(objects->ObjectsMinR, objects->ObjectsMaxR, objects->ObjectsMinH, objects->ObjectsMaxH);
  p->FrameChanged();
}

// ----------------------------------------------------------------------------- elements of the document

void TSClass_SitePlan::FreeLayerElements(int32_t Layer) {
  TSClass_Graphic* g = ParentGraphic();
  TSClass_GraphicObjects* elements = g ? g->GraphicObjects() : nullptr;
  if (!elements) return;
  // Runs backwards because freeing an element moves the later ones down by one, which would make a
  // forward loop skip the next element.
  for (int i = elements->Count() - 1; i >= 0; --i) {
    TSClass_GraphicElementar* e = elements->Element(i);
    if (!e || !e->Basic() || e->Basic()->Layer() != Layer) continue;
    // an object no longer lists an element that is freed
    if (TSClass_SitePlanObjects* objects = SitePlanObjects())
      for (int k = 0; k < objects->ObjectCount(); ++k) {
        auto& list = objects->Object(k)->GraphicObjects;
        list.erase(std::remove_if(list.begin(), list.end(), [e](const TSitePlanGraphicObject& g) { return g.Element == e; }),
                   list.end());
      }
    elements->FreeCollectionItem(e);
  }
}

// Frees the element only if the graphic still holds it, so an unknown or null pointer does
// nothing. It does not touch the objects' element lists; CheckSceneGraphicObjects drops its entry
// before calling.
void TSClass_SitePlan::RemoveElement(TSClass_GraphicElementar* Element) {
  TSClass_Graphic* g = ParentGraphic();
  TSClass_GraphicObjects* elements = g ? g->GraphicObjects() : nullptr;
  if (elements && Element && elements->IndexOf(Element) >= 0) elements->FreeCollectionItem(Element);
}

// Brings the elements of one object into line with the scenes. It collects the elements with the
// object's name on scene layers, lets each visible scene claim or create one, and removes those
// left unclaimed. Reusing an element keeps it in the document instead of replacing it at each
// recalculation. An object without a loaded location is left as it is.
void TSClass_SitePlan::CheckSceneGraphicObjects(TSClass_SitePlanObject& Object, TSitePlanChangeFlag Flag,
                                                gfx::DeviceContext* CalcDC) {
  (void)Flag;
  TSClass_Graphic* g = ParentGraphic();
  TSClass_GraphicObjects* elements = g ? g->GraphicObjects() : nullptr;
  TSClass_SitePlanScenes* scenes = SitePlanScenes();
  if (!elements || !scenes || !Object.StavixObject) return;
  const String name = GetSingleObjectName(Object);
  Object.ResetSceneDimensions();
  // the elements of the object on the scene layers
  std::vector<int32_t> layers;
  for (int i = 0; i < scenes->SceneCount(); ++i) layers.push_back(scenes->Scene(i)->GraphicLayerID());
  std::vector<TSClass_GraphicElementar*> left;
  for (int i = 0; i < elements->Count(); ++i) {
    TSClass_GraphicElementar* e = elements->Element(i);
    if (e && e->Basic() && SameText(e->Basic()->ElementName(), name) &&
        std::find(layers.begin(), layers.end(), int32_t(e->Basic()->Layer())) != layers.end())
      left.push_back(e);
  }
  // An object gets at most one line: the first visible line scene draws it. An element of a
  // further line scene stays unclaimed and is removed at the end.
  bool lineDone = false;
  for (int i = 0; i < scenes->SceneCount(); ++i) {
    TSClass_SitePlanScene* scene = scenes->Scene(i);
    const TSL_OType type = scene->SceneType();
    if (!IsObjectSceneType(type) || !scene->Visible()) continue;
    if (type == SLOT_Line) {
      if (lineDone) continue;
      lineDone = true;
    }
    const uint8_t layer = uint8_t(scene->GraphicLayerID());
    // Kind and layer must both fit. A claimed element leaves the list, so no second scene can take
    // it.
    auto found = std::find_if(left.begin(), left.end(), [&](TSClass_GraphicElementar* e) {
      return ElementKind(*e) == type && e->Basic()->Layer() == layer;
    });
    TSClass_GraphicElementar* e = nullptr;
    if (found != left.end()) {
      e = *found;
      left.erase(found);
    } else {
      const TS_ClassInfo& cls = type == SLOT_Text   ? TSClass_DrawText::StaticClassInfo()
                                : type == SLOT_Line ? TSClass_DrawLine::StaticClassInfo()
                                                    : TSClass_DrawSymbol::StaticClassInfo();
      e = static_cast<TSClass_GraphicElementar*>(elements->AddClassToCollection(cls));
    }
    if (type == SLOT_Text)
      Object.CheckTextScene(*e->As<TSClass_DrawText>(), *scene, CalcDC);
    else if (type == SLOT_Line)
      Object.CheckLineScene(*e->As<TSClass_DrawLine>(), *scene);
    else
      Object.CheckSymbolScene(*e->As<TSClass_DrawSymbol>(), *scene, CalcDC);
    // Name and layer are what the next run searches by, so they are written to reused and new
    // elements alike.
    e->Basic()->SetElementName(name);
    e->Basic()->SetLayer(layer);
    e->Basic()->AddStyle(kFixedStyle);
    const bool listed = std::any_of(Object.GraphicObjects.begin(), Object.GraphicObjects.end(),
                                    [e](const TSitePlanGraphicObject& g) { return g.Element == e; });
    if (!listed) Object.AddGraphicObject(e, *scene);
  }
  // hidden, deleted or second line scenes
  for (TSClass_GraphicElementar* e : left) {
    // The entry must leave the object's list before the element is freed, or the list would keep a
    // dangling pointer.
    auto& list = Object.GraphicObjects;
    list.erase(std::remove_if(list.begin(), list.end(), [e](const TSitePlanGraphicObject& g) { return g.Element == e; }),
               list.end());
    RemoveElement(e);
  }
}

// Counterpart of CheckSceneGraphicObjects for an object outside the final frame: all its elements
// on the scene layers go, whatever their kind. The object itself stays in the plan and gets new
// elements when a later frame includes it.
void TSClass_SitePlan::CheckRemoveSceneGraphicObjects(TSClass_SitePlanObject& Object) {
  TSClass_Graphic* g = ParentGraphic();
  TSClass_GraphicObjects* elements = g ? g->GraphicObjects() : nullptr;
  TSClass_SitePlanScenes* scenes = SitePlanScenes();
  if (!elements || !scenes) return;
  const String name = GetSingleObjectName(Object);
  std::vector<int32_t> layers;
  for (int i = 0; i < scenes->SceneCount(); ++i) layers.push_back(scenes->Scene(i)->GraphicLayerID());
  for (int i = elements->Count() - 1; i >= 0; --i) {
    TSClass_GraphicElementar* e = elements->Element(i);
    if (!e || !e->Basic() || !SameText(e->Basic()->ElementName(), name) ||
        std::find(layers.begin(), layers.end(), int32_t(e->Basic()->Layer())) == layers.end())
      continue;
    auto& list = Object.GraphicObjects;
    list.erase(std::remove_if(list.begin(), list.end(), [e](const TSitePlanGraphicObject& g) { return g.Element == e; }),
               list.end());
    elements->FreeCollectionItem(e);
  }
}

// ----------------------------------------------------------------------------- recalculation

void TSClass_SitePlan::CheckSitePlanObjects(TSitePlanChangeFlag Flag) {
  TSClass_Graphic* g = ParentGraphic();
  if (!g) return;
  TSClass_SitePlanParams* p = SitePlanParams();
  p->CalculateFinalFrame();
  gfx::MeasureDC calcDC;
  TSClass_SitePlanObjects* objects = SitePlanObjects();
  // These two flags take a short way: objects are not tested against the frame again, and only
  // those inside it that have lost elements are matched to the scenes. Positions are still
  // recalculated below.
  const bool light =
      Flag == TSitePlanChangeFlag::sitecfl_ScaleChanged || Flag == TSitePlanChangeFlag::sitecfl_DeleteObjects;
  for (int i = 0; i < objects->ObjectCount() && !Cancelled(); ++i) {
    TSClass_SitePlanObject* o = objects->Object(i);
    if (light) {
      if (o->IsInFinalPlan && o->HasRemovedGraphicElements) CheckSceneGraphicObjects(*o, Flag, &calcDC);
      continue;
    }
    // The test also records the position data for this frame, scale and page position; its result
    // decides between building the elements and removing them.
    if (o->CheckObjectInFinalPlan(p->FinalMinR, p->FinalMinH, p->FinalMaxR, p->FinalMaxH, p->MapScale() / 10000,
                                  p->CoordFactor(), p->XPosition(), p->YPosition(), p->SouthernHemisphere()))
      CheckSceneGraphicObjects(*o, Flag, &calcDC);
    else
      CheckRemoveSceneGraphicObjects(*o);
  }
  if (TSClass_GraphicObjects* elements = g->GraphicObjects()) elements->SetSortIDsByOrder();
  CheckSitePlanPositions(Flag);
  BuildLegendItems();
}

// Turns the final frame into page units. With a scale of 25000 and a CoordFactor of 1, a world
// length of 1000 gives 1000 / 2.5 = 400. A scale of 0 or one that is not finite gives a size of 0
// instead of a division by zero.
void TSClass_SitePlan::CalcMapDimension() {
  const TSClass_SitePlanParams* p = SitePlanParams();
  const double scale = p->MapScale();
  if (scale == 0 || !std::isfinite(scale)) {
    PlanLCMM = PlanHCMM = 0;
    return;
  }
  const auto paper = [&](double worldLength) {
    const double v = std::nearbyint(p->CoordFactor() * worldLength / (scale / 10000));
    // Converting a double outside the int32_t range is undefined in C++, so results that are not
    // finite or reach 2e9 become 0.
    return std::isfinite(v) && std::fabs(v) < 2e9 ? int32_t(v) : 0;
  };
  PlanLCMM = paper(p->FinalMaxR - p->FinalMinR);
  PlanHCMM = paper(p->FinalMaxH - p->FinalMinH);
}

// Runs for the master plan alone, and only while no further plan has objects. Needs the size from
// CalcMapDimension, because the extents reported by LayoutSitePlanPageDrawing contain it.
void TSClass_SitePlan::CheckPrepareGraphicPage() {
  TSClass_Graphic* g = ParentGraphic();
  if (!g || !AllowPreparePage()) return;
  const TSClass_SitePlanParams* p = SitePlanParams();
  TSClass_GraphicPage* page = g->GetGraphicPageClass();
  if (!page) return;
  // the document picks the standard page format that holds the map (when
  // KonfigurePage asks for it)
  if (g->PrepareSitePlanPage()) g->PostEditorMessage(gec_PageFitted, 0);
  if (p->KonfigureProjection())
    if (TSClass_ProjectionParams* projection = page->ProjectionParams()) {
      // Ties the map's corner on the page to the world point of smallest R and largest H, with y
      // growing upwards. World values are multiplied by 100 and the scale divided by 100, which
      // agrees with CalcMapDimension: at 25000, a length of 1000 becomes 100000, and 100000 / 250
      // is again 400.
      projection->SetPaperPosX(p->XPosition());
      projection->SetPaperPosY(p->YPosition());
      projection->SetWorldPosX(p->FinalMinR * 100);
      projection->SetWorldPosY(p->FinalMaxH * 100);
      projection->SetScaleX(p->MapScale() / 100);
      projection->SetScaleY(p->MapScale() / 100);
      projection->SetXDirectionRight(true);
      projection->SetYDirectionDown(false);
      projection->SetUseProjection(true);
    }
}

// Draws the frames anew instead of adjusting them, then moves the objects' elements behind them in
// the collection. The frames use PlanLCMM and PlanHCMM, so CalcMapDimension must have run for the
// current frame and scale.
void TSClass_SitePlan::DrawRahmenScenes() {
  TSClass_Graphic* g = ParentGraphic();
  TSClass_GraphicObjects* elements = g ? g->GraphicObjects() : nullptr;
  TSClass_SitePlanScenes* scenes = SitePlanScenes();
  if (!elements || !scenes) return;
  const TSClass_SitePlanParams* p = SitePlanParams();
  for (int i = 0; i < scenes->SceneCount(); ++i) {
    TSClass_SitePlanScene* s = scenes->Scene(i);
    if (s->SceneType() != SLOT_Rectangle || s->GraphicLayerID() == 0) continue;
    // The old frame goes before the visibility test, so a scene that has been hidden loses its
    // frame too.
    FreeLayerElements(s->GraphicLayerID());
    if (!s->Visible() || !s->FrameObject()) continue;
    elements->AddSitePlanFrame(*s->FrameObject(), uint8_t(s->GraphicLayerID()), p->FinalMinR, p->FinalMaxR,
                               p->FinalMinH, p->FinalMaxH, p->MapScale(), p->CoordFactor(), p->SouthernHemisphere(),
                               p->XPosition(), p->YPosition(), PlanLCMM, PlanHCMM, s->OffsetX(), s->OffsetY());
  }
  // symbols, ticks and texts above the frames
  for (int i = 0; i < scenes->SceneCount(); ++i) {
    TSClass_SitePlanScene* s = scenes->Scene(i);
    if (!s->Visible() || !IsObjectSceneType(s->SceneType()) || s->GraphicLayerID() == 0) continue;
    std::vector<TS_Object*> moved;
    // Removal runs backwards, and each element is put at the front of the moved list, which keeps
    // the old order: from A, X, B with X on another layer, B is taken first, then A, and the list
    // reads A, B.
    for (int k = elements->Count() - 1; k >= 0; --k) {
      TSClass_GraphicElementar* e = elements->Element(k);
      if (e && e->Basic() && e->Basic()->Layer() == s->GraphicLayerID()) moved.insert(moved.begin(), elements->AtDelete(k));
    }
    for (TS_Object* e : moved) elements->Insert(e);
  }
}

// Does the part of a recalculation that follows the elements. The map size comes before the page
// and the frames, which both use it.
void TSClass_SitePlan::CheckSitePlanPositions(TSitePlanChangeFlag Flag) {
  TSClass_Graphic* g = ParentGraphic();
  if (!g) return;
  CalcMapDimension();
  CheckPrepareGraphicPage();
  DrawRahmenScenes();
  // A mere offset of the frame redraws the frames and leaves the objects where they are.
  if (Flag != TSitePlanChangeFlag::sitecfl_OffsetFrame) {
    TSClass_SitePlanParams* p = SitePlanParams();
    TSClass_SitePlanObjects* objects = SitePlanObjects();
    // Positions are calculated for all objects before the first one is checked, because
    // CheckObjectPositions receives the whole collection along with the single object.
    objects->CalcFinalPosition(p->FinalMinR, p->FinalMinH, p->FinalMaxR, p->FinalMaxH, p->MapScale() / 10000,
                               p->CoordFactor(), p->XPosition(), p->YPosition(), p->SouthernHemisphere());
    for (int i = 0; i < objects->ObjectCount() && !Cancelled(); ++i) {
      TSClass_SitePlanObject* o = objects->Object(i);
      if (!o->IsInFinalPlan) continue;
      CheckObjectPositions(*o, Flag);
    }
  }
  // Starting the work mode only rebuilds what the document already describes, so it does not mark
  // the graphic.
  if (Flag != TSitePlanChangeFlag::sitecfl_SitePlanStart) g->IsBadGraph = true;
}

void TSClass_SitePlan::CheckObjectPositions(TSClass_SitePlanObject& Object, TSitePlanChangeFlag Flag) {
  (void)Flag;
  // The callback lets the position check remove an element from the graphic without knowing the
  // graphic itself.
  SitePlanCheckObjectPositions(*SitePlanObjects(), Object, *SitePlanParams(), PlanLCMM, PlanHCMM,
                               [this](TSClass_GraphicElementar* e) { RemoveElement(e); });
}

// Applies changed scene properties to the frames and to objects already inside the plan. Frame,
// scale and positions are not recalculated, so it relies on an earlier CheckSitePlanObjects.
void TSClass_SitePlan::CheckSitePlanObjectsProperties() {
  TSClass_Graphic* g = ParentGraphic();
  if (!g) return;
  DrawRahmenScenes();
  gfx::MeasureDC calcDC;
  TSClass_SitePlanObjects* objects = SitePlanObjects();
  for (int i = 0; i < objects->ObjectCount() && !Cancelled(); ++i)
    if (TSClass_SitePlanObject* o = objects->Object(i); o->IsInFinalPlan)
      CheckSceneGraphicObjects(*o, TSitePlanChangeFlag::sitecfl_SceneProperties, &calcDC);
  BuildLegendItems();
  g->IsBadGraph = true;
}

void TSClass_SitePlan::SetSitePlanPosition(int32_t NewX, int32_t NewY) {
  TSClass_Graphic* g = ParentGraphic();
  if (!g) return;
  TSClass_SitePlanParams* p = SitePlanParams();
  // The shift must be taken before the new position is stored: from 100 to 250 it is 150.
  // Afterwards the difference would be 0 and the objects would stay behind while the frames move.
  const int32_t byX = NewX - p->XPosition();
  const int32_t byY = NewY - p->YPosition();
  p->SetXPosition(NewX);
  p->SetYPosition(NewY);
  CheckPrepareGraphicPage();
  DrawRahmenScenes();
  // Objects are shifted by the difference instead of being placed anew; frame, scale and map size
  // do not change with the position.
  SitePlanObjects()->ChangeSitePlanPosition(byX, byY);
  g->IsBadGraph = true;
}

// Gives the scene, or all scenes when Scene is null, a layer in the graphic. Does nothing unless
// WorkStarted is set, so a caller must set that first.
void TSClass_SitePlan::CheckSitePlanLayers(TSClass_SitePlanScene* Scene) {
  TSClass_Graphic* g = ParentGraphic();
  if (!WorkStarted || !g || !g->GraphicLayers()) return;
  TSClass_Layers* layers = g->GraphicLayers()->Layers();
  TSClass_SitePlanScenes* scenes = SitePlanScenes();
  if (!layers || !scenes) return;
  auto check = [&](TSClass_SitePlanScene& s) {
    const String name = GetUserClassName() + u": " + s.SceneName();
    // A stored ID may name a layer that no longer exists; ByNumber then finds none and a new layer
    // is created. An existing layer only takes the current name, so renaming the plan or scene
    // reaches it here.
    TSClass_Layer* layer = s.GraphicLayerID() != 0 ? layers->ByNumber(s.GraphicLayerID()) : nullptr;
    if (layer) {
      layer->SetName(name);
      return;
    }
    layer = layers->AddNewLayer(name);
    if (!layer) return;
    layer->SetSitePlanLayer(true);
    // The number is kept in the scene, which is how its elements and later calls find the layer
    // again.
    s.SetGraphicLayerID(int16_t(layer->Number()));
  };
  if (Scene) {
    check(*Scene);
    return;
  }
  for (int i = 0; i < scenes->SceneCount(); ++i) check(*scenes->Scene(i));
}

void TSClass_SitePlan::BeforeSceneDelete(TSClass_SitePlanScene& Scene) {
  // Hiding the scene makes the recalculation treat its elements as unclaimed, so they leave both
  // the objects' lists and the graphic.
  Scene.SetVisible(false);
  CheckSitePlanObjects(TSitePlanChangeFlag::sitecfl_SceneAddDelete);
  TSClass_Graphic* g = ParentGraphic();
  if (!g || Scene.GraphicLayerID() == 0 || !g->GraphicLayers()) return;
  TSClass_Layers* layers = g->GraphicLayers()->Layers();
  TSClass_Layer* layer = layers ? layers->ByNumber(Scene.GraphicLayerID()) : nullptr;
  if (!layer) return;
  // The layer is emptied before it is freed, so that no element is left with the number of a
  // missing layer. This also catches elements the recalculation did not remove.
  FreeLayerElements(Scene.GraphicLayerID());
  layers->FreeCollectionItem(layer);
  Scene.SetGraphicLayerID(0);
}

// Clears the drawing scene by scene, with a recalculation for each one. The scenes themselves
// remain in the collection, so the forward loop is not disturbed.
void TSClass_SitePlan::BeforeDelete() {
  if (TSClass_SitePlanScenes* scenes = SitePlanScenes())
    for (int i = 0; i < scenes->SceneCount(); ++i) BeforeSceneDelete(*scenes->Scene(i));
}

void TSClass_SitePlan::BuildLegendItems() {
  TSClass_LegendItems* items = LegendItems();
  TSClass_Graphic* g = ParentGraphic();
  if (!items || !g) return;
  // Old items go even when no legend is found. The legend is looked up by the plan's name, so a
  // plan without a name has no items.
  items->FreeAll();
  TSClass_GraphicElementar* legend = SitePlanName().empty() ? nullptr : g->LEGEND_FindLinkedTo(SitePlanName());
  if (!legend) return;
  TSClass_SitePlanScenes* scenes = SitePlanScenes();
  TSClass_SitePlanScene* scene = nullptr;
  // Only the first visible symbol scene feeds the legend; symbols of further scenes are not
  // listed.
  for (int i = 0; scenes && i < scenes->SceneCount() && !scene; ++i)
    if (scenes->Scene(i)->SceneType() == SLOT_Symbol && scenes->Scene(i)->Visible()) scene = scenes->Scene(i);
  if (scene && scene->SymbolObject() && g->GraphicObjects()) {
    const TSClass_SitePlanSizeType* size = scene->SymbolObject()->SizeType();
    TSClass_GraphicObjects* elements = g->GraphicObjects();
    for (int i = 0; i < elements->Count(); ++i) {
      auto* symbol = elements->Element(i) ? elements->Element(i)->As<TSClass_DrawSymbol>() : nullptr;
      if (!symbol || symbol->Basic()->Layer() != scene->GraphicLayerID() || !symbol->Symbol()) continue;
      const TSClass_SingleSymbol* defs = symbol->Symbol()->SymbolDefs();
      // Each symbol definition is listed once, however many locations use it: ten locations
      // sharing two symbols give two items.
      if (!defs || items->HasSymbol(*defs)) continue;
      const String index = IntToStr(int64_t(defs->Index()));
      auto* item = static_cast<TSClass_LegendItem*>(items->AddClassToCollection(TSClass_LegendItem::StaticClassInfo()));
      // Text and order are stored in the scene under the symbol's index as text, so they survive
      // the rebuilding of the items. An order that is not a number leaves DrawOrder at its
      // default.
      item->SetText(scene->SymbolLegendDescriptions.Value(index));
      item->AddLegendSymbol(*symbol->Symbol(), size ? size->SizeX() : 20, size ? size->SizeY() : 20);
      int32_t order = 0;
      if (Ext_Str::TryTextToInt(scene->SymbolLegendOrders.Value(index), order)) item->DrawOrder = order;
    }
  }
  // Sorting follows after all items have their order, and the legend is recalculated last so that
  // it sees the finished list.
  items->SortUp(true);
  legend->CalcDrawDC();
}

void TSClass_SitePlan::TransGauss() {
  const TSClass_SitePlanParams* p = SitePlanParams();
  TSClass_SitePlanObjects* objects = SitePlanObjects();
  // every object, loaded or not: the stored point is moved into the new strip
  for (int i = 0; i < objects->ObjectCount(); ++i)
    if (TSClass_SitePlanObject* o = objects->Object(i)) o->CalcCoordinates(p->Meridian());
}

// ----------------------------------------------------------------------------- work mode and break-off

void TSClass_SitePlan::SitePlanStartStop() {
  // The flag is switched before the work because CheckSitePlanLayers returns at once without it.
  // Layers come next, since elements take their layer from the scene, then the missing locations,
  // since an object without one gets no elements. Switching off only clears the flag and leaves
  // the drawing in place.
  WorkStarted = !WorkStarted;
  if (!WorkStarted) return;
  CheckSitePlanLayers(nullptr);
  RefreshSitePlanObjects();
  CheckSitePlanObjects(TSitePlanChangeFlag::sitecfl_SitePlanStart);
}

// Break-off needs a finished work mode and at least one object to release.
bool TSClass_SitePlan::CanBreakoff() const { return !WorkStarted && SitePlanHasObjects(); }

// Turns the drawing into ordinary elements: the layers lose their site-plan mark, and objects and
// projects are dropped. The plan can no longer update these elements, as the objects they belonged
// to are gone. Scenes and params remain.
void TSClass_SitePlan::ExecuteBreakOff() {
  TSClass_Graphic* g = ParentGraphic();
  if (!g) return;
  TSClass_Layers* layers = g->GraphicLayers() ? g->GraphicLayers()->Layers() : nullptr;
  if (TSClass_SitePlanScenes* scenes = SitePlanScenes(); scenes && layers)
    for (int i = 0; i < scenes->SceneCount(); ++i)
      if (TSClass_Layer* layer = layers->ByNumber(scenes->Scene(i)->GraphicLayerID())) layer->SetSitePlanLayer(false);
  // the objects forget their elements; the elements stay in the document
  TSClass_SitePlanObjects* objects = SitePlanObjects();
  // The element lists are emptied before the objects are freed, which separates the elements from
  // the objects first.
  for (int i = 0; i < objects->ObjectCount(); ++i) objects->Object(i)->ClearGraphicObjects();
  objects->FreeAll();
  ProjectList()->FreeAll();
  WorkStarted = false;
}

// ----------------------------------------------------------------------------- quick view

TS_Stavix* TSClass_SitePlan::QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) {
  // Answers for scale controls only, and only as the master plan of a layout overview. Null tells
  // the caller that this plan does not handle the control.
  return Config && Config->Is<TSClass_QVC_SiteplanScale>() && UseInLayoutOverview() && IsMasterSiteplan() ? this
                                                                                                          : nullptr;
}

// Copies the current scale, start point and step into the control. The start is the final frame's
// minimum, not the requested one, so the control shows what is drawn.
bool TSClass_SitePlan::QView_PrepareConfigClass(TSClass_QVC_Elementar* Config) {
  auto* scale = Config ? Config->As<TSClass_QVC_SiteplanScale>() : nullptr;
  if (!scale) return false;
  const TSClass_SitePlanParams* p = SitePlanParams();
  scale->SetParams(p->MapScale(), p->FinalMinR, p->FinalMinH, p->FitStepWide);
  return true;
}

void TSClass_SitePlan::QView_ParametersChanged() {
  // The document's site-plan scale controls take the new scale, start and
  // step; they belong to the master site plan of the layout overview only.
  if (!IsMasterSiteplan() || !UseInLayoutOverview()) return;
  TSClass_Graphic* g = ParentGraphic();
  const TSClass_GraphicQVConfig* qv = g ? g->QVConfig() : nullptr;
  const TSClass_GraphicQVClasses* classes = qv ? qv->GraphicQVClasses() : nullptr;
  TSClass_QVConfigs* configs = classes ? classes->QVConfigs() : nullptr;
  // A null collection ends the loop at once. Controls of other kinds are passed over.
  for (int i = 0; configs && i < configs->Count(); ++i)
    if (auto* scale = configs->Config(i) ? configs->Config(i)->As<TSClass_QVC_SiteplanScale>() : nullptr)
      QView_PrepareConfigClass(scale);
  if (g) g->PostEditorMessage(kQuickViewParametersChanged, 10);
}

void TSClass_SitePlan::QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t Action) {
  auto* scale = Config ? Config->As<TSClass_QVC_SiteplanScale>() : nullptr;
  TSClass_Graphic* g = ParentGraphic();
  if (!scale || !g) return;
  // Trying out a scale or start in the quick view must not mark the document, although the
  // recalculation sets IsBadGraph; the old value returns at the end, also on an exception.
  const bool bad = g->IsBadGraph;
  TFinally restore{[&] { g->IsBadGraph = bad; }};
  TSClass_SitePlanParams* p = SitePlanParams();
  const auto recalculate = [this] {
    // The first pass tests all objects against the new frame and places them. The second takes the
    // short way: it gives objects that lost elements in the meantime their elements back and
    // places everything again.
    CheckSitePlanObjects(TSitePlanChangeFlag::sitecfl_CoordFrame);
    CheckSitePlanObjects(TSitePlanChangeFlag::sitecfl_ScaleChanged);
  };
  // Reset drops both quick-view settings before FrameChanged, so the frame is worked out without
  // them. An action that is neither reset nor map start is taken as a change of scale.
  if (Action == kQVResetAction) {
    p->QVScaleSetting = false;
    p->QVStartSetting = false;
    p->FrameChanged();
    recalculate();
  } else if (Action == kQVMapStartAction) {
    p->SetQVCMapStart(scale->MinX(), scale->MinY());
    recalculate();
  } else if (p->SetQVCMapScale(scale->MapScale())) {
    // Reached only if SetQVCMapScale reports a change; an unaccepted scale costs no recalculation.
    // The controls are refreshed before the elements are rebuilt.
    QView_ParametersChanged();
    recalculate();
  }
}

bool TSClass_SitePlan::BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                                          TSClass_StavixTree& tree) const {
  (void)propStavix;
  (void)propId;
  (void)infoHint;
  const TSClass_ProjectList* projects = ProjectList();
  // Without projects there is nothing to offer, which still counts as success. Otherwise the first
  // project alone supplies the object type definitions, even if the list holds several.
  if (!projects || projects->Count() == 0) return true;
  TSClass_StavixApplication* app = StavixApplication();
  TSClass_Databases* databases = app ? app->GetDatabases() : nullptr;
  TSClass_DatabaseProject* project = databases ? databases->ProjectNeeded(*projects->Project(0)) : nullptr;
  if (const TSClass_ObjectTypeDefinitions* defs = project ? project->DatabaseOTD() : nullptr)
    defs->BuildObjectTypeParameters(tree, nullptr, StringView(), StringView(), -1, -1, LBOpt(lbtvo_addallheadtables),
                                    String());
  return true;
}

void TSClass_SitePlan::TreeViewUI_CreateChildNodes() {
  // The child nodes appear only in work mode; a plan that is not being worked on shows as a single
  // node.
  if (!TreeViewUI_HasConnection() || !WorkStarted) return;
  TreeViewUI_AddChildClass(SitePlanObjects());
  TreeViewUI_AddChildClass(SitePlanParams());
  TreeViewUI_AddChildClass(SitePlanScenes());
}

// ----------------------------------------------------------------------------- the collection

void TSClass_Siteplans::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SitePlan>();
}

String TSClass_Siteplans::GetUserClassName() const { return GetMessage(4571); }

void TSClass_Siteplans::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SitePlan::StaticClassInfo();
  // The first item shown is the graphic's own master plan, which is not a member of this
  // collection; deleting the first item is therefore disabled.
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_SpecialButtonSet,
                                   TCollectionFrameOption::tcfb_DisableMultiSelect,
                                   TCollectionFrameOption::tcfb_DisableDeleteFirstItem};
  options.CollectionFrameButton = {TCollectionFrameButton::tcfbtn_Add, TCollectionFrameButton::tcfbtn_Duplicate,
                                   TCollectionFrameButton::tcfbtn_Delete};
}

// Asks only if the plan has objects; anything but Yes keeps the plan.
bool TSClass_Siteplans::BeforeUserDeleteCollectionItem(TS_Stavix* item) {
  auto* plan = item ? item->As<TSClass_SitePlan>() : nullptr;
  if (!plan || !plan->SitePlanHasObjects()) return true;
  const String text = GetMessage(4572) + u"\r\n" + GetMessage(4573) + u"\r\n\r\n" + GetMessage(4574);
  // Without a user the question answers No: the site plan and its elements stay.
  if (ShowMessageDialogButtons(text, GetMessage(1732), TMsgDlgType::mtConfirmation, 0, 0, 0, 0, TMsgDlgBtn::mbNo,
                               {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != mrYes)
    return false;
  // Takes the scenes' elements and layers out of the graphic while the plan still exists and can
  // reach it through its parents.
  plan->BeforeDelete();
  return true;
}

// The master plan (child 9 of the graphic) comes first, then the plans of this collection in their
// order. Without a graphic as direct parent the list is empty. Tree and list both use it, so they
// show the same plans.
std::vector<TSClass_SitePlan*> TSClass_Siteplans::ShownSitePlans() const {
  std::vector<TSClass_SitePlan*> shown;
  auto* graphic = ParentStavix ? ParentStavix->As<TSClass_Graphic>() : nullptr;
  if (!graphic) return shown;
  if (auto* master = graphic->GetChild<TSClass_SitePlan>(9)) shown.push_back(master);
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SitePlan* plan = SitePlan(i)) shown.push_back(plan);
  return shown;
}

void TSClass_Siteplans::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  for (TSClass_SitePlan* plan : ShownSitePlans()) TreeViewUI_AddChildClass(plan);
}

void TSClass_Siteplans::ListViewUI_AddClasses(std::vector<TS_Object*>& container) const {
  for (TSClass_SitePlan* plan : ShownSitePlans()) container.push_back(plan);
}

// Null for an empty place or an item of another class, so callers must test the result.
TSClass_SitePlan* TSClass_Siteplans::SitePlan(int index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_SitePlan>() : nullptr;
}

// The cast relies on AddClassToCollection creating exactly the class passed to it. The new plan
// belongs to the collection.
TSClass_SitePlan* TSClass_Siteplans::AddSitePlan() {
  return static_cast<TSClass_SitePlan*>(AddClassToCollection(TSClass_SitePlan::StaticClassInfo()));
}

}  // namespace stavix
