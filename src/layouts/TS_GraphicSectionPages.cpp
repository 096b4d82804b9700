// Operations of the graphic document for sections and site plans: fitting
// the page to their drawings, the section tool's polygon, small helpers
// (world coordinates, the first single-object frame, the layout list), and
// the layer preview: a small document of one log column in a single-object
// frame that shows the layers of a location while their descriptions are
// edited.
#include <exception>
#include <utility>
#include <vector>

#include "core/EXT_REG.h"
#include "core/StavixIOUtils.h"
#include "core/StavixTypes.h"
#include "core/ExtIniFile.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/World.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicSectionTools.h"
#include "layouts/TS_GraphicSections.h"
#include "layouts/TS_GraphicSitePlans.h"
#include "layouts/TS_LayerBoundaryMarker.h"
#include "layouts/TS_LoadedStavixObjects.h"
#include "layouts/TS_ObjectFrameParams.h"
#include "layouts/TS_SObjectFrame.h"
#include "objects/TS_StavixObject.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

// Index of the document's child that is cast to ILayoutSitePlan and treated as the master plan;
// the cast gives nullptr for a child without that interface, and the callers allow for it.
constexpr uint8_t kMasterSitePlanChild = 9;
// The undo text "draw" after the object name.
constexpr uint16_t kMsgDraw = 1518;
constexpr uint16_t kMsgChangeProperties = 1528;

// Searches the document's own elements in collection order and does not look inside groups. The
// frame comes back writable although the document is const, since the preview and data methods
// below change it.
TSClass_SObjectFrame* FirstSingleFrame(const TSClass_Graphic& g) {
  if (const TSClass_GraphicObjects* objects = g.GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i)
      if (TSClass_GraphicElementar* e = objects->Element(i))
        if (auto* f = e->As<TSClass_SObjectFrame>()) return f;
  return nullptr;
}

}  // namespace

// Tries a page of L by H and keeps it only if a standard format fits, the size really changes and
// the document accepts it. The result is true only after SetNewPage has run; on each false return
// after the first size change the old paper size has been restored.
bool TSClass_Graphic::FitPageToDrawing(int32_t L, int32_t H) {
  bool landscape = false;
  const int32_t format = ChooseStandardPageFormat(L, H, landscape);
  // A format number of 7 or more ends the attempt here, before the page parameters are touched, so
  // nothing needs restoring.
  if (format >= 7) return false;
  TSClass_GraphicPage* page = GetGraphicPageClass();
  TSClass_PageParams* params = page ? page->PageParams() : nullptr;
  if (!params) return false;
  // The old size has to be recorded before the setters below overwrite it. The local copies serve
  // the comparison, while SetOldPaperSize prepares what RestorePaperSize brings back.
  const int32_t oldX = params->PageSizeX(), oldY = params->PageSizeY();
  params->OldPageSizeX = oldX;
  params->OldPageSizeY = oldY;
  params->SetOldPaperSize();
  params->SetPageSizeX(L);
  params->SetPageSizeY(H);
  params->SetDefaultPageSizes(format, landscape);
  // Compared after SetDefaultPageSizes, so the final size counts and not the raw L and H. An
  // unchanged page reports false, which spares the caller a new page setup for nothing.
  if (params->PageSizeX() == oldX && params->PageSizeY() == oldY) {
    params->RestorePaperSize();
    return false;
  }
  // Asked while the new size is already in the parameters, so a refusal has to undo it.
  if (!CanSetNewPage()) {
    params->RestorePaperSize();
    return false;
  }
  SetNewPage();
  return true;
}

// The section models supply the drawing's size in L and H. Without models, or when they report no
// drawing, the page stays as it is and the result is false.
bool TSClass_Graphic::PrepareSectionPage() {
  IGraphicSectionModels* models = GraphicSectionModels();
  int32_t L = 0, H = 0;
  if (!models || !models->MasterSectionPageDrawing(*this, L, H)) return false;
  return FitPageToDrawing(L, H);
}

// Counterpart of PrepareSectionPage for the site plan: the size comes from the master plan itself
// rather than from the section models.
bool TSClass_Graphic::PrepareSitePlanPage() {
  const auto* master = dynamic_cast<const ILayoutSitePlan*>(GetChild(kMasterSitePlanChild));
  int32_t L = 0, H = 0;
  if (!master || !master->LayoutSitePlanPageDrawing(L, H)) return false;
  return FitPageToDrawing(L, H);
}

// Turns the items picked with the section tool into a fixed polyline on the active layer, styled
// from the given sign-outline. Fewer than two items make no line, so the method returns false
// before an element is created.
bool TSClass_Graphic::UI_AddSectionToolPoly(const TSClass_SignOutLine& ASignOutLine) {
  if (SectionTool.SectionToolItems.size() < 2) return false;
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return false;
  auto* poly =
      static_cast<TSClass_DrawPolyLine*>(objects->AddClassToCollection(TSClass_DrawPolyLine::StaticClassInfo()));
  poly->Basic()->SetLayer(ActLayer());
  poly->Basic()->AddStyle(gsb_Fixed);
  if (TSClass_PolyPoints* points = poly->PolyPoints()) {
    // The list is emptied first so that the polyline holds just the tool's points.
    points->FreeAll();
    SectionTool.FillPolyPoints(GraphicPage(), *points);
  }
  if (TSClass_SignOutLine* so = poly->SignOutLinePair()) so->AssignClass(&ASignOutLine);
  // The extent depends on the points, so it is set once they are filled in and before the drawing
  // is calculated.
  poly->SetExtention();
  poly->CalcDraw(nullptr);
  IsBadGraph = true;
  SetSelectionToThis(poly);
  // The undo step comes last, when the element is complete and selected. Its text is the object
  // name, a blank and the "draw" message.
  StoreToBackStream(poly->GetObjName() + u" ", kMsgDraw);
  return true;
}

// Reads ini text and makes one polyline for each LAYER_ section that can be projected onto the
// master section; the result is the number added. It returns 0 without models, without an object
// collection or when the master section has no points. Unlike UI_AddSectionToolPoly it does not
// itself select, recalculate or store an undo step, so that is left to the caller.
int32_t TSClass_Graphic::LoadLayers(const String& LayerData, const std::vector<TSectionLayerInfo>* SectionLayerInfos) {
  IGraphicSectionModels* models = GraphicSectionModels();
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!models || !objects || !models->MasterSectionHasPoints(*this)) return 0;
  TExtMemIniFile ini;
  ini.SetStringsFromString(LayerData);
  std::vector<String> sections;
  ini.ReadSections(sections);
  int32_t added = 0;
  for (size_t i = 0; i < sections.size(); ++i) {
    // rfind with start position 0 can match only at the beginning, so this is a prefix test:
    // "LAYER_3" passes, "MYLAYER_3" and "layer_3" do not.
    if (sections[i].rfind(u"LAYER_", 0) != 0) continue;
    std::vector<String> lines;
    ini.ReadSectionValues(sections[i], lines);
    // A section with a single line or none is skipped before an element is created for it.
    if (lines.size() <= 1) continue;
    auto* poly =
        static_cast<TSClass_DrawPolyLine*>(objects->AddClassToCollection(TSClass_DrawPolyLine::StaticClassInfo()));
    poly->Basic()->SetLayer(ActLayer());
    poly->Basic()->AddStyle(gsb_Fixed);
    bool projected = false;
    if (TSClass_PolyPoints* points = poly->PolyPoints()) {
      points->FreeAll();
      projected = models->ProjectSectionLayer(*this, lines, *points);
    }
    // The element had to exist before its points could be projected. When that fails it is taken
    // out again, so no empty polyline stays behind, and poly must not be used afterwards.
    if (!projected) {
      objects->AtFree(objects->IndexOf(poly));
      continue;
    }
    poly->SetExtention();
    // The info belongs to the section's position in the text, not to the count of added polylines.
    // If section 0 fails to project, section 1 still takes entry 1 although added is 0. A shorter
    // list leaves the remaining polylines without name and style from it.
    if (SectionLayerInfos && i < SectionLayerInfos->size()) {
      const TSectionLayerInfo& info = (*SectionLayerInfos)[i];
      poly->Basic()->SetElementName(info.SectionLayername);
      if (info.SignOutLine && poly->SignOutLinePair()) poly->SignOutLinePair()->AssignClass(info.SignOutLine);
    }
    ++added;
  }
  // Done once after the loop, when the polylines that failed are gone from the collection.
  objects->SetSortIDsByOrder();
  return added;
}

// True when a site plan other than the master has objects. The master is recognised by comparing
// interface pointers; if child 9 is no site plan, master is nullptr and each plan found counts as
// a sub-plan.
bool TSClass_Graphic::HasUseFullSubSiteplans() const {
  const std::vector<ILayoutSitePlan*> plans = GraphicSitePlans(*this);
  const auto* master = dynamic_cast<const ILayoutSitePlan*>(GetChild(kMasterSitePlanChild));
  for (const ILayoutSitePlan* plan : plans)
    if (plan != master && plan->LayoutSitePlanHasObjects()) return true;
  return false;
}

bool TSClass_Graphic::HasUseFullSubSections() const {
  const IGraphicSectionModels* models = GraphicSectionModels();
  return models && models->HasUseFullSubSections(*this);
}

bool TSClass_Graphic::MustShowFinishSectionDialog() const {
  const IGraphicSectionModels* models = GraphicSectionModels();
  return models && models->MustShowFinishSectionDialog(*this);
}

// Without section models there is nothing to finish, so this reports success, whereas the queries
// around it answer false in that case.
bool TSClass_Graphic::FinishSections() {
  IGraphicSectionModels* models = GraphicSectionModels();
  return !models || models->FinishSections(*this);
}

bool TSClass_Graphic::SectionRunning() const {
  const IGraphicSectionModels* models = GraphicSectionModels();
  return models && models->SectionRunning(*this);
}

TS_Stavix* TSClass_Graphic::FindSectionByLayer(int32_t LayerID) const {
  const IGraphicSectionModels* models = GraphicSectionModels();
  return models ? models->FindSectionByLayer(*this, LayerID) : nullptr;
}

// ElementName is changed at most by the models' search. For a layer that is not a section object
// layer, or without models or layers, the caller's name stays as passed in.
void TSClass_Graphic::CheckElementInSectionSceneName(int32_t ElementLayer, int32_t SectionSceneID,
                                                     String& ElementName) const {
  const IGraphicSectionModels* models = GraphicSectionModels();
  const TSClass_GraphicLayers* graphicLayers = GraphicLayers();
  const TSClass_Layers* layers = graphicLayers ? graphicLayers->Layers() : nullptr;
  if (!models || !layers || !layers->IsSectionObjectLayer(ElementLayer)) return;
  models->FindSectionSceneName(*this, ElementLayer, SectionSceneID, ElementName);
}

// Hands the palette's properties to the selected elements. The test order matters: an element is
// asked to take them only after it proves selected, and the loop goes on after a success so that
// the whole selection is served.
bool TSClass_Graphic::AssignPropsFromPalette() {
  bool changed = false;
  if (const TSClass_GraphicObjects* objects = GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i)
      if (TSClass_GraphicElementar* e = objects->Element(i);
          e && e->IsSelected(ActLayer(), UseAllLayers()) && e->AssignPropsFromPalette())
        changed = true;
  // One undo step covers all changed elements; when none changed, no step is stored and the graph
  // is not marked.
  if (changed) {
    IsBadGraph = true;
    StoreToBackStream(kMsgChangeProperties);
  }
  return changed;
}

void TSClass_Graphic::CalcAllWorldCoord() {
  if (const TSClass_GraphicObjects* objects = GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i)
      if (TSClass_GraphicElementar* e = objects->Element(i)) e->CalcWorldCoord();
}

TWO_System TSClass_Graphic::CreateVertMirrorOriginalWorld() const {
  return TWO_System::CreatePage(GetPageSizeX(), GetPageSizeY());
}

TSClass_GraphicElementar* TSClass_Graphic::FIND_SFrameElementByIdent(uint16_t AIdent, const String& LayerName) const {
  const TSClass_SObjectFrame* frame = FirstSingleFrame(*this);
  return frame ? frame->FIND_ElementByIdent(AIdent, LayerName) : nullptr;
}

TSClass_StavixObject* TSClass_Graphic::DATA_GetLocationFirstFrame() const {
  TSClass_SObjectFrame* frame = FirstSingleFrame(*this);
  return frame ? frame->GetFirstFrameObject() : nullptr;
}

// True means that a frame was found and given the new connection, not that a location was loaded.
// Ownership of the preloaded location passes to the frame's method; without a frame it ends with
// this call's parameter.
bool TSClass_Graphic::DATA_JoinLocationFirstFrame(TSL_SFrameConType NewJoinTyp, TSClass_DatabaseProject* ThePrj,
                                                  int32_t LocationID,
                                                  StavixPtr<TSClass_StavixObject> PreLoadedLocation,
                                                  const String& TheINVId) {
  TSClass_SObjectFrame* frame = FirstSingleFrame(*this);
  if (!frame) return false;
  frame->SetNewSV(NewJoinTyp, ThePrj, LocationID, std::move(PreLoadedLocation), nullptr, TheINVId, false, true);
  return true;
}

// Offers the mouse position to the columns inside each group, one level deep. Columns are found by
// interface, so this code needs no knowledge of their class.
bool TSClass_Graphic::FindSectionToolLayer(TPoint WorldMousePos, bool ShiftPress, TRect& UpdateRect) {
  UpdateRect = TRect{};
  bool handled = false;
  const TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return false;
  for (int i = 0; i < objects->Count(); ++i) {
    const TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(objects->Element(i));
    if (!members) continue;
    for (int j = 0; j < members->Count(); ++j)
      if (auto* column = dynamic_cast<ISectionToolLayerPick*>(members->Element(j));
          column && column->FindSectionToolLayer(*this, WorldMousePos, ShiftPress)) {
        handled = true;
        // Leaves only the inner loop: the first column that takes the position ends the search in
        // its group, but the following groups are still asked.
        break;
      }
  }
  return handled;
}

// Marks the picked layers with red handles at the corners of their right-hand rectangles. The
// not-xor pen mode inverts against the background, so drawing the same handles a second time
// removes them.
void TSClass_Graphic::ShowSelectedSectionToolLayers(gfx::DeviceContext& DC, const TWO_System& World) const {
  if (SectionTool.SectionToolItems.empty()) return;
  constexpr gfx::TColor kRed = 0x0000FF;
  constexpr int32_t kHandleSize = 3;
  gfx::Rop2Selection rop(DC, gfx::Rop2::NotXorPen);
  gfx::BrushSelection brush(DC, gfx::CreateSolidBrush(kRed));
  gfx::PenSelection pen(DC, gfx::CreatePen(gfx::PenStyle::Solid, 0, kRed));
  for (const TSO_SectionToolItem& item : SectionTool.SectionToolItems)
    World.DrawSelectionPoints(DC, item.RightInfo.RightRect, kHandleSize, kAllSelectionCorners);
}

// The name must match exactly, letter case included. An empty name is refused at the start, as it
// would otherwise match a list entry that has no name.
bool TSClass_Graphic::HasLayoutInLayoutList(const String& AName) const {
  if (AName.empty()) return false;
  const TS_Stavix* list = SourceLayoutList();
  const TS_Stavix* layouts = list ? list->GetChild(1) : nullptr;
  if (!layouts) return false;
  // The item's kind is tested before the static_cast, which does no check of its own.
  for (TS_Object* o : layouts->Items())
    if (o->IsObject() && static_cast<TS_Stavix*>(o)->GetPVString(3) == AName) return true;
  return false;
}

// Selects the boundary marker at LayerIndex, counted among the markers in collection order. An
// index out of range picks the deepest value instead: with bottoms 2.0, 5.5 and 3.1, index 0
// selects the first marker, while -1 or 7 selects the second. Equal bottoms keep the earlier
// marker.
void TSClass_Graphic::PEN_SelectUGLLayer(int32_t LayerIndex) {
  std::vector<std::pair<TSClass_GraphicElementar*, double>> markers;
  if (const TSClass_GraphicObjects* objects = GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i)
      if (TSClass_GraphicElementar* e = objects->Element(i))
        if (const auto* m = dynamic_cast<const ILayerBoundaryMarker*>(e))
          markers.emplace_back(e, m->MarkerPicLayerBottom());
  // Also guards the access to markers[pick] below, where pick starts at 0.
  if (markers.empty()) return;
  size_t pick = 0;
  if (LayerIndex >= 0 && size_t(LayerIndex) < markers.size()) {
    pick = size_t(LayerIndex);
  } else {
    for (size_t i = 1; i < markers.size(); ++i)
      if (markers[i].second > markers[pick].second) pick = i;
  }
  SetSelectionToThis(markers[pick].first);
  // Posted after the selection is set, so the message concerns the marker just chosen.
  PostEditorMessage(gec_SignPreview, 1);
}

String TSClass_Graphic::ReadDefaultLayoutListName() {
  return ReadRegString(u"ChildWindows\\GRFMAIN", u"LayoutList", u"Default", String());
}

// ----------------------------------------------------------------------------- the layer preview

namespace {

constexpr int32_t kPreviewSize = 200;
// Two units more than the 200 used for the rectangle and the frame.
constexpr int32_t kPreviewPageHeight = 202;
constexpr int32_t kPreviewLogX = 15;
constexpr uint32_t kPreviewBackground = 16777214;
constexpr uint32_t kPreviewScale = 100;

// The log column of the frame (kind 14).
TSClass_GraphicElementar* FrameLog(const TSClass_SObjectFrame& Frame) {
  if (const TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(&Frame))
    for (int i = 0; i < members->Count(); ++i)
      if (TSClass_GraphicElementar* e = members->Element(i); e && e->Basic() && e->Basic()->Ident() == SLOT_EDinCol)
        return e;
  return nullptr;
}

// The template's log column for a drawing table: the first log column of the
// frame whose element name is the table's (letter case aside; an empty name
// matches an empty one).
TSClass_GraphicElementar* TemplateLog(const TSClass_SObjectFrame& Frame, const String& DrawTableDescriptor) {
  if (const TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(&Frame))
    for (int i = 0; i < members->Count(); ++i)
      if (TSClass_GraphicElementar* e = members->Element(i); e && e->Basic() && e->Basic()->Ident() == SLOT_EDinCol &&
                                                             SameText(e->Basic()->ElementName(), DrawTableDescriptor))
        return e;
  return nullptr;
}

// Gives nullptr for three cases alike: no frame, no log column in it, or a column without the
// preview interface. Callers therefore need a single test and may pass the result of
// FirstSingleFrame unchecked.
ILayerPreviewLog* PreviewLog(const TSClass_SObjectFrame* Frame) {
  return Frame ? dynamic_cast<ILayerPreviewLog*>(FrameLog(*Frame)) : nullptr;
}

// Clears the document's preview flag however the change ends.
struct TPreviewFlag {
  // Construction does not raise the flag; LayerPreview_Change does that itself once it knows there
  // is something to change.
  explicit TPreviewFlag(bool& Flag) : flag(Flag) {}
  ~TPreviewFlag() { flag = false; }
  // A copy would clear the flag when it is destroyed, while the change is still running.
  TPreviewFlag(const TPreviewFlag&) = delete;
  TPreviewFlag& operator=(const TPreviewFlag&) = delete;
  bool& flag;
};

}  // namespace

// Builds the preview document from nothing: page size, a background rectangle, a single-object
// frame and a log column inside it. It has to run before the other LayerPreview methods, which
// find the frame and column made here and do nothing useful without them.
void TSClass_Graphic::LayerPreview_Prepare() {
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return;
  // Existing elements go first, so a repeated call does not pile up frames; FirstSingleFrame would
  // otherwise keep finding the old one.
  objects->FreeAll();
  if (TSClass_GraphicPage* page = GetGraphicPageClass())
    if (TSClass_PageParams* params = page->PageParams()) {
      params->SetPageSizeX(kPreviewSize);
      params->SetPageSizeY(kPreviewPageHeight);
    }
  auto* rect =
      static_cast<TSClass_DrawRectangle*>(objects->AddClassToCollection(TSClass_DrawRectangle::StaticClassInfo()));
  rect->Basic()->SetIdent(SLOT_Rectangle);
  rect->Basic()->SetLayer(ActLayer());
  rect->SetElementPosition(0, 0, kPreviewSize, kPreviewSize);
  if (TSClass_SignOutLine* so = rect->SignOutLine()) {
    so->SetSolidSingleColor(kPreviewBackground);
    if (TSClass_Line* outline = so->OutLine()) outline->SetStyle(0);
  }
  auto* frame =
      static_cast<TSClass_SObjectFrame*>(objects->AddClassToCollection(TSClass_SObjectFrame::StaticClassInfo()));
  frame->Basic()->SetIdent(SLOT_SObjectFrame);
  frame->Basic()->SetLayer(ActLayer());
  frame->SetElementPosition(0, 0, kPreviewSize, kPreviewSize);
  // The log column's class lives above the layouts: it is looked up by name.
  if (const TS_ClassInfo* cls = FindImplementedClass(u"TSClass_DrawLog"))
    if (TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(frame))
      if (auto* log = dynamic_cast<TSClass_GraphicElementar*>(members->AddClassToCollection(*cls)); log && log->Basic()) {
        // FrameLog recognises the column by this identifier, so without it the later preview calls
        // would find no log.
        log->Basic()->SetIdent(SLOT_EDinCol);
        log->Basic()->SetLayer(ActLayer());
        log->SetElementPosition(kPreviewLogX, 0, kPreviewSize, kPreviewSize);
      }
  CalcAllDraw();
}

// Connects the prepared frame with a location: it sets the scale, gives the log its template and
// tables, loads a separate location object with the same identifiers, and then recalculates.
// LayerPreview_Change later works on that separate object and not on the one being edited.
void TSClass_Graphic::LayerPreview_Init(TSClass_StavixObject& StavixObject, const String& DrawTableDescriptor,
                                        int32_t TranslationID) {
  TSClass_SObjectFrame* frame = FirstSingleFrame(*this);
  if (!frame) return;
  if (TSClass_ScaleParams* scale = frame->GroupScaleParams()) {
    scale->SetPVBoolean(2, false);
    scale->SetScale(kPreviewScale);
  }
  // The template layout "LAYERPREVIEW.SLO" of the system library gives the
  // template log: the log column of its first single-object frame named like
  // the drawing table. Without the
  // file, or when it cannot be read, the preview's column has no template.
  StavixPtr<TSClass_Graphic> templateLayout;
  // Points into templateLayout, which is declared outside the blocks below so that it is still
  // alive when the log receives this pointer. The template layout is released when the method
  // returns.
  TSClass_GraphicElementar* templateLog = nullptr;
  if (const TSClass_StavixConfig* config = StavixConfig()) {
    const String fileName = config->GetConfigSystem()->SyslibFolder + u"LAYERPREVIEW.SLO";
    if (FileExists(fileName)) {
      try {
        templateLayout = TS_Stavix::CreateRoot<TSClass_Graphic>();
        templateLayout->LoadFromFileExt(fileName);
        if (const TSClass_SObjectFrame* templateFrame = FirstSingleFrame(*templateLayout))
          templateLog = TemplateLog(*templateFrame, DrawTableDescriptor);
      } catch (const std::exception&) {
        // A failed read must not leave a pointer into a half-loaded layout; the preview goes on
        // without a template.
        templateLog = nullptr;
      }
    }
  }
  if (ILayerPreviewLog* log = PreviewLog(frame))
    log->LayerPreview_Init(StavixObject.ObjectDescriptor(), DrawTableDescriptor, templateLog, TranslationID);
  // Earlier locations are removed before the new one is added, so a second call does not leave the
  // previous location as the frame's first object.
  if (TSClass_LoadedStavixObjects* loaded = frame->LoadedSVs()) loaded->FreeAll();
  try {
    auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    if (TSClass_ObjectTypeDefinitions* definitions = StavixObject.ObjectTypeDefinitions()) {
      // Reached only when the edited object has type definitions; otherwise the new location is
      // dropped at the end of the block and the frame stays without one.
      location->RUNTIME_Initialisation(StavixObject.ProjectID(), StavixObject.ObjectID(), *definitions,
                                       StavixObject.ObjectDescriptor());
      if (TSClass_LoadedStavixObjects* loaded = frame->LoadedSVs())
        loaded->AddLoadedStavixObject(std::move(location), false);
    }
  } catch (const std::exception&) {
    // the location is freed with its pointer; the frame keeps no object
  }
  // The connection type is set after loading and before SetElementParams, so the frame's
  // parameters are applied with the data connection and the new location in place.
  if (TSClass_SObjectFrameParams* params = frame->FrameParams()) params->SetConnectionType(SLSCon_Data);
  frame->SetElementParams();
  CalcAllDraw();
}

// Not a pure query: the log's translation is switched to TranslationID before the macro is read,
// and it stays switched. The result is empty when the preview has no usable log.
String TSClass_Graphic::LayerPreview_GetMacro(int32_t TranslationID) {
  ILayerPreviewLog* log = PreviewLog(FirstSingleFrame(*this));
  if (!log) return String();
  log->SetLayerTextTranslation(TranslationID);
  return log->LayerTextMacro();
}

// Carries an edited layer record into the preview's own location and rebuilds the frame's
// pictures. Without a frame, a loaded location or a log column it only recalculates the drawing.
void TSClass_Graphic::LayerPreview_Change(TSClass_StavixObject& StavixObject, const String& DataTableDescriptor,
                                          const String& DrawTableDescriptor, TSClass_UGL_Layers* UGL_Layers,
                                          int32_t RecordIndex, int32_t TranslationID) {
  // Declared first and so destroyed last: the flag is still up during the closing CalcAllDraw and
  // falls on return, also when a call in between throws.
  TPreviewFlag clear(FLayerPreviewRunning);
  TSClass_SObjectFrame* frame = FirstSingleFrame(*this);
  TSClass_StavixObject* location = frame ? frame->GetFirstFrameObject() : nullptr;
  ILayerPreviewLog* log = PreviewLog(frame);
  // Tests for the column itself and not for log, so a column without the preview interface still
  // gets the changed layers and merely misses the translation.
  if (frame && location && FrameLog(*frame)) {
    FLayerPreviewRunning = true;
    if (log) log->SetLayerTextTranslation(TranslationID);
    location->LAYERS_LayerPreview_Change(StavixObject, DataTableDescriptor, DrawTableDescriptor, UGL_Layers,
                                         RecordIndex);
    // Follows the change of the location, because the pictures are to be made from the new layer
    // data.
    frame->CreateAllPictures();
  }
  CalcAllDraw();
}

}  // namespace stavix
