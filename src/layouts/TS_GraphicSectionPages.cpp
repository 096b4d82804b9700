// Operations of the graphic document for sections and site plans: fitting
// the page to their drawings, the section tool's polygon, and small helpers
// (world coordinates, the first single-object frame, the layout list).
#include <utility>
#include <vector>

#include "core/EXT_REG.h"
#include "core/ExtIniFile.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignOutLine.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicSections.h"
#include "layouts/TS_GraphicSitePlans.h"
#include "layouts/TS_LayerBoundaryMarker.h"
#include "layouts/TS_SObjectFrame.h"

namespace stavix {

namespace {

constexpr uint8_t kMasterSitePlanChild = 9;
// The undo text "draw" after the object name.
constexpr uint16_t kMsgDraw = 1518;
constexpr uint16_t kMsgChangeProperties = 1528;

TSClass_SObjectFrame* FirstSingleFrame(const TSClass_Graphic& g) {
  if (const TSClass_GraphicObjects* objects = g.GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i)
      if (TSClass_GraphicElementar* e = objects->Element(i))
        if (auto* f = e->As<TSClass_SObjectFrame>()) return f;
  return nullptr;
}

}  // namespace

bool TSClass_Graphic::FitPageToDrawing(int32_t L, int32_t H) {
  bool landscape = false;
  const int32_t format = ChooseStandardPageFormat(L, H, landscape);
  if (format >= 7) return false;
  TSClass_GraphicPage* page = GetGraphicPageClass();
  TSClass_PageParams* params = page ? page->PageParams() : nullptr;
  if (!params) return false;
  const int32_t oldX = params->PageSizeX(), oldY = params->PageSizeY();
  params->OldPageSizeX = oldX;
  params->OldPageSizeY = oldY;
  params->SetOldPaperSize();
  params->SetPageSizeX(L);
  params->SetPageSizeY(H);
  params->SetDefaultPageSizes(format, landscape);
  if (params->PageSizeX() == oldX && params->PageSizeY() == oldY) {
    params->RestorePaperSize();
    return false;
  }
  if (!CanSetNewPage()) {
    params->RestorePaperSize();
    return false;
  }
  SetNewPage();
  return true;
}

bool TSClass_Graphic::PrepareSectionPage() {
  IGraphicSectionModels* models = GraphicSectionModels();
  int32_t L = 0, H = 0;
  if (!models || !models->MasterSectionPageDrawing(*this, L, H)) return false;
  return FitPageToDrawing(L, H);
}

bool TSClass_Graphic::PrepareSitePlanPage() {
  const auto* master = dynamic_cast<const ILayoutSitePlan*>(GetChild(kMasterSitePlanChild));
  int32_t L = 0, H = 0;
  if (!master || !master->LayoutSitePlanPageDrawing(L, H)) return false;
  return FitPageToDrawing(L, H);
}

bool TSClass_Graphic::UI_AddSectionToolPoly(const TSClass_SignOutLine& ASignOutLine) {
  if (SectionTool.SectionToolItems.size() < 2) return false;
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return false;
  auto* poly =
      static_cast<TSClass_DrawPolyLine*>(objects->AddClassToCollection(TSClass_DrawPolyLine::StaticClassInfo()));
  poly->Basic()->SetLayer(ActLayer());
  poly->Basic()->AddStyle(gsb_Fixed);
  if (TSClass_PolyPoints* points = poly->PolyPoints()) {
    points->FreeAll();
    SectionTool.FillPolyPoints(GraphicPage(), *points);
  }
  if (TSClass_SignOutLine* so = poly->SignOutLinePair()) so->AssignClass(&ASignOutLine);
  poly->SetExtention();
  poly->CalcDraw(nullptr);
  IsBadGraph = true;
  SetSelectionToThis(poly);
  StoreToBackStream(poly->GetObjName() + u" ", kMsgDraw);
  return true;
}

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
    if (sections[i].rfind(u"LAYER_", 0) != 0) continue;
    std::vector<String> lines;
    ini.ReadSectionValues(sections[i], lines);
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
    if (!projected) {
      objects->AtFree(objects->IndexOf(poly));
      continue;
    }
    poly->SetExtention();
    if (SectionLayerInfos && i < SectionLayerInfos->size()) {
      const TSectionLayerInfo& info = (*SectionLayerInfos)[i];
      poly->Basic()->SetElementName(info.SectionLayername);
      if (info.SignOutLine && poly->SignOutLinePair()) poly->SignOutLinePair()->AssignClass(info.SignOutLine);
    }
    ++added;
  }
  objects->SetSortIDsByOrder();
  return added;
}

bool TSClass_Graphic::HasUseFullSubSiteplans() const {
  const std::vector<ILayoutSitePlan*> plans = GraphicSitePlans(*this);
  const auto* master = dynamic_cast<const ILayoutSitePlan*>(GetChild(kMasterSitePlanChild));
  for (const ILayoutSitePlan* plan : plans)
    if (plan != master && plan->LayoutSitePlanHasObjects()) return true;
  return false;
}

bool TSClass_Graphic::AssignPropsFromPalette() {
  bool changed = false;
  if (const TSClass_GraphicObjects* objects = GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i)
      if (TSClass_GraphicElementar* e = objects->Element(i);
          e && e->IsSelected(ActLayer(), UseAllLayers()) && e->AssignPropsFromPalette())
        changed = true;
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

bool TSClass_Graphic::HasLayoutInLayoutList(const String& AName) const {
  if (AName.empty()) return false;
  // PENDING(layouts): layout lists come with the next issues; until then a
  // document belongs to no list and names no layout of one.
  return false;
}

void TSClass_Graphic::PEN_SelectUGLLayer(int32_t LayerIndex) {
  std::vector<std::pair<TSClass_GraphicElementar*, double>> markers;
  if (const TSClass_GraphicObjects* objects = GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i)
      if (TSClass_GraphicElementar* e = objects->Element(i))
        if (const auto* m = dynamic_cast<const ILayerBoundaryMarker*>(e))
          markers.emplace_back(e, m->MarkerPicLayerBottom());
  if (markers.empty()) return;
  size_t pick = 0;
  if (LayerIndex >= 0 && size_t(LayerIndex) < markers.size()) {
    pick = size_t(LayerIndex);
  } else {
    for (size_t i = 1; i < markers.size(); ++i)
      if (markers[i].second > markers[pick].second) pick = i;
  }
  SetSelectionToThis(markers[pick].first);
  PostEditorMessage(gec_SignPreview, 1);
}

String TSClass_Graphic::ReadDefaultLayoutListName() {
  return ReadRegString(u"ChildWindows\\GRFMAIN", u"LayoutList", u"Default", String());
}

}  // namespace stavix
