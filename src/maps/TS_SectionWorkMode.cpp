/*
 * Runs the work on a line of section from start to break-off, checks whether the drawing still
 * fits the section's projection, and places objects and section points on an overview map. Changes
 * to objects or scenes are mostly announced through SectionObjectsChanged with a flag, and the
 * order of list edits and announcements matters. The map is built in three steps: CalcMap sets the
 * world bounds, CalcMapScreenScale turns them into world units per pixel, and CalcBrgKoord uses
 * both to set pixel positions. Zooming changes MapScaleFactor and the scroll offsets, so the last
 * two steps depend on it.
 */
#include "maps/TS_SectionWorkMode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/TS_IDList.h"
#include "graphics/GraphicRound.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicDraw.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_SObjectFrame.h"
#include "core/Variant.h"
#include "maps/TS_Section.h"
#include "model/TS_Table.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_LocRegInfo.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"

namespace stavix {

// Doubles for ZoomIn and halves for any other tool, within 1 to 128: 100 becomes 128, 3 becomes 1.
// The 64-bit product keeps the doubling of a large factor from overflowing before the limit
// applies.
int32_t SectionMapZoomFactor(int32_t Factor, TSectionMapToolType Tool) {
  if (Tool == ZoomIn) return int32_t(std::min<int64_t>(int64_t(Factor) * 2, 128));
  return std::max<int32_t>(Factor / 2, 1);
}

// Keeps the map point under the mouse where it is on screen. Mouse has to include the scroll
// offset, because it is scaled as a position on the whole map. An old factor below 1 counts as 1,
// which also rules out a division by zero.
void SectionMapZoom(int32_t& Factor, TSectionMapToolType Tool, TPoint Mouse, TSectionMapScrollBar& Vertical,
                    TSectionMapScrollBar& Horizontal) {
  const int32_t old = std::max<int32_t>(Factor, 1);
  const int32_t now = SectionMapZoomFactor(old, Tool);
  Factor = now;
  auto move = [old, now](TSectionMapScrollBar& bar, int32_t mouse) {
    // From factor 2 to 4 with mouse 150 and position 100, the point moves to 300; it was 50 from
    // the visible edge, so the new position is 300 + 100 - 150 = 250.
    const double position = RoundHalfEvenReal(double(now) * (double(mouse) / old)) + bar.Position - double(mouse);
    // A negative Max is raised to 0, since clamp needs its lower bound not to exceed the upper
    // one. Limiting as a double comes before the cast, so a huge value cannot overflow int32_t.
    bar.Position = int32_t(std::clamp<double>(position, 0, std::max<int32_t>(bar.Max, 0)));
  };
  move(Vertical, Mouse.Y);
  move(Horizontal, Mouse.X);
}

// Adds the scroll offset and takes off the 20 pixel border, half of the 40 that CalcMapScreenScale
// leaves out in each direction: client 100 with scroll 50 gives 130.
TPoint SectionClientMousePosToMap(TPoint Client, int32_t ScrollX, int32_t ScrollY) {
  return TPoint{AddSaturated(AddSaturated(Client.X, ScrollX), -20), AddSaturated(AddSaturated(Client.Y, ScrollY), -20)};
}

// Largest height difference SectionProjectionOK accepts, growing with the vertical scale: 1 up to
// scale 1, 10 up to 10, 100 up to 100, then 1000. The last return serves the range above 1 up to
// 10.
int32_t SectionProjectionTolerance(double ScaleY) {
  if (ScaleY > 100) return 1000;
  if (ScaleY > 10) return 100;
  if (ScaleY <= 1) return 1;
  return 10;
}

// ----------------------------------------------------------------------------- the section's life cycle

namespace {

// Calls f for each object present, skipping null entries; a section without an object list is an
// empty walk.
template <class F>
void ForEachObject(const TSClass_Section& Section, F&& f) {
  TSClass_SectionObjects* objects = Section.SectionObjects();
  for (int i = 0; objects && i < objects->Count(); ++i)
    if (TSClass_SectionObject* o = objects->Object(i)) f(*o);
}

int32_t PositionedCount(const TSClass_Section& Section) {
  const TSClass_SectionObjects* objects = Section.SectionObjects();
  return objects ? objects->SchnittBrgC() : 0;
}

}  // namespace

// Toggles the work. A stop first settles an open object link through FinishSection, while
// WorkStarted is still true; a start drops stale scene IDs before the change is announced, so that
// receivers see only IDs of existing scenes.
void TSClass_Section::SectionStartStop() {
  if (WorkStarted && MustShowFinishSectionDialog() && !FinishSection(false)) return;
  WorkStarted = !WorkStarted;
  if (!WorkStarted) return;
  RemoveUselessSceneIDs();
  SectionObjectsChanged(socfl_SectionStart);
}

bool TSClass_Section::MustShowFinishSectionDialog() const {
  const TSClass_SectionParams* params = SectionParams();
  return WorkStarted && PositionedCount(*this) > 0 && params && !params->LinkToObjects() && RequiresObjectLink();
}

// Switches the object link on where it is required, but never off. The count of used objects is
// stored even when the link does not change; relinking, the redraw mark and the refresh follow
// only a change.
bool TSClass_Section::FinishSection(bool UserCall) {
  TSClass_SectionParams* params = SectionParams();
  if (!params) return true;
  const bool oldLink = params->LinkToObjects();
  if (RequiresObjectLink()) params->SetLinkToObjects(true);
  if (TSClass_SectionObjects* objects = SectionObjects()) objects->LoadedUsedObjectCount = objects->SchnittBrgC();
  if (params->LinkToObjects() == oldLink) return true;
  ForEachObject(*this, [this](TSClass_SectionObject& o) {
    if (o.HasPosition()) SetObjectLinkType(o);
  });
  if (TSClass_Graphic* g = GetParentGraphic()) g->IsBadGraph = true;
  // Only a direct call by the user reloads object data; the call from SectionStartStop passes
  // false and just stops the work.
  if (UserCall && params->LinkToObjects()) SectionObjectsChanged(socfl_RefreshObjectData);
  return true;
}

// Rereads coordinates from the project databases for objects that have no position yet, then lets
// SectionObjectsChanged refresh the rest and recalculates projected objects if coordinates moved.
// A project that cannot be opened skips one object only, unlike one missing from the list.
void TSClass_Section::RefreshSectionObjects() {
  TSClass_StavixApplication* app = StavixApplication();
  TSClass_Databases* databases = app ? app->GetDatabases() : nullptr;
  TSClass_SectionObjects* objects = SectionObjects();
  for (int i = 0; objects && i < objects->Count(); ++i) {
    TSClass_SectionObject* o = objects->Object(i);
    if (!o || o->HasPosition()) continue;
    TSClass_ProjectParams* listed = ProjectList() ? ProjectList()->FindProject(o->ProjectID()) : nullptr;
    // A missing project ends the refresh: no later object, no recalculation.
    if (!listed) return;
    try {
      bool databaseChanged = false;
      TSClass_DatabaseProject* project =
          databases ? databases->ProjectNeededAllowChooseDB(*listed, databaseChanged) : nullptr;
      if (!project) continue;
      // the location's register entry (location level, metric units)
      if (o->LocationID() < INT16_MIN || o->LocationID() > INT16_MAX) continue;
      // The range test above protects this cast: location 40000 would otherwise wrap to -25536 and
      // read another location's entry.
      project->LOCREG_ReadInfo(int16_t(o->LocationID()), TPJ_LocRegLoadSet{TPJ_LocRegLoad::lrlLOC},
                               TUnitType::tuc_metric);
      const TPJO_LOCRegInfo& reg = *project->LOCRegInfo;
      // A code of zero or less is passed as 0, because a negative one would turn into a huge
      // unsigned number.
      SetSectionObjectParams(*o, reg.XCoord(), reg.YCoord(), reg.ZCoordB(), reg.ZCoordE(),
                             reg.EPSG() > 0 ? uint32_t(reg.EPSG()) : 0);
    } catch (const std::exception&) {
      // the entry of this object stays as it was
    }
  }
  // Cleared after the loop, so that the test below sees only changes made during the following
  // SectionObjectsChanged call.
  CoordinatesChanged = false;
  SectionObjectsChanged(socfl_RefreshObjectData);
  bool usableProjection = false;
  ForEachObject(*this, [&usableProjection](TSClass_SectionObject& o) {
    usableProjection = usableProjection || (o.PositionType() == spt_projection && o.CanUsedForConstruction());
  });
  // Recalculation is needed only when coordinates changed and at least one usable object is
  // projected onto the line.
  if (!CoordinatesChanged || !usableProjection) return;
  if (RecalcPrjBrg()) SectionObjectsChanged(socfl_DeleteObject);
  SectionDimensionChanged(9);
}

bool TSClass_Section::CanBreakoff() const { return !WorkStarted && PositionedCount(*this) > 0; }

// The order matters: the change is announced and the layers are broken off while the objects still
// exist, and only then are the lists emptied.
void TSClass_Section::ExecuteBreakOff() {
  SectionObjectsChanged(socfl_BreakOff);
  ForEachObject(*this, [this](TSClass_SectionObject& o) {
    if (o.HasPosition()) BreakOfGraphicObjectsLayer(o);
  });
  if (TSClass_SectionObjects* objects = SectionObjects()) objects->FreeAll();
  if (TSClass_ProjectList* projects = ProjectList()) projects->FreeAll();
  if (TSClass_SectionPoints* points = SectionPoints()) points->FreeAll();
  WorkStarted = false;
}

void TSClass_Section::BeforeDelete() {
  ClearSchnittLine();
  SectionObjectsChanged(socfl_RecalcAllObjects);
}

void TSClass_Section::BeforeDeleteScene(TSClass_SectionScene& Scene) {
  if (TSClass_SectionObjects* objects = SectionObjects()) objects->DeleteSceneID(Scene.ID());
}

// A scene that is not in this section's list is ignored. Its ID is taken out of the objects before
// AtFree, as Scene must not be used afterwards; the announcement comes last and finds the list
// already without it.
void TSClass_Section::DeleteScene(TSClass_SectionScene& Scene) {
  TSClass_SectionScenes* scenes = SectionScenes();
  if (!scenes || scenes->IndexOf(&Scene) < 0) return;
  BeforeDeleteScene(Scene);
  scenes->AtFree(scenes->IndexOf(&Scene));
  SectionObjectsChanged(socfl_ScenesChanged);
}

// Turns a legend scene into free elements on the graphic's active layer. If no usable object's
// frame holds the legend element, nothing changes and the scene stays.
void TSClass_Section::BreakOffLegendScene(TSClass_SectionScene& Scene) {
  TSClass_Graphic* g = GetParentGraphic();
  if (!g || Scene.SceneObjectType() != SLOT_Legend) return;
  // The scene's legend element, looked up from the last usable object to the first.
  TSClass_GraphicElementar* legend = nullptr;
  const TSClass_SectionObjects* objects = SectionObjects();
  for (int i = objects ? objects->Count() - 1 : -1; i >= 0 && !legend; --i) {
    const TSClass_SectionObject* o = objects->Object(i);
    if (!o || !o->CanUsedForConstruction() || !o->ObjectFrame) continue;
    if (const TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(o->ObjectFrame))
      legend = members->FindByName(SLOT_Legend, Scene.SceneElementNameIdent());
  }
  if (!legend) return;
  if (TSClass_GraphicObjects* elements = g->GraphicObjects()) legend->BreakOff(elements, g->ActLayer());
  g->IsBadGraph = true;
  // Has to be last, since it removes Scene from the section.
  DeleteScene(Scene);
}

// Gives the objects the full set of scene IDs. The reset comes first so that earlier IDs do not
// survive; without a scene list the objects end up with none.
void TSClass_Section::SetFullSceneUsing() {
  TSClass_SectionObjects* objects = SectionObjects();
  const TSClass_SectionScenes* scenes = SectionScenes();
  if (!objects) return;
  objects->ResetSceneIDs();
  for (int i = 0; scenes && i < scenes->Count(); ++i)
    if (const TSClass_SectionScene* scene = scenes->Scene(i)) objects->AddSceneID(scene->ID());
}

void TSClass_Section::RemoveUselessSceneIDs() {
  const TSClass_SectionScenes* scenes = SectionScenes();
  ForEachObject(*this, [scenes](TSClass_SectionObject& o) {
    TSClass_IDList* ids = o.SceneIDs();
    // Walks backwards so that removing entry i does not make the loop skip the one after it.
    for (int i = ids ? ids->Count() - 1 : -1; i >= 0; --i) {
      const uint32_t id = ids->GetID(i);
      // Without a scene list no ID can be matched, so all of them are removed together with their
      // stored scene positions.
      if (scenes && scenes->FindSceneByID(int32_t(id))) continue;
      ids->AtFree(i);
      if (o.ScenePositions()) o.ScenePositions()->DeletePosition(id);
    }
  });
}

// Name is empty whenever the result is false. The layer must fit 16 bits before the cast, or a
// large number could match the wrong object.
bool TSClass_Section::FindSectionSceneName(int32_t Layer, int32_t SceneID, String& Name) const {
  Name.clear();
  const TSClass_SectionObjects* objects = SectionObjects();
  const TSClass_SectionObject* o =
      objects && Layer >= INT16_MIN && Layer <= INT16_MAX ? objects->FindSectionObjectByLayer(int16_t(Layer)) : nullptr;
  const TSClass_SectionScene* scene = o && SectionScenes() ? SectionScenes()->FindSceneByID(SceneID) : nullptr;
  if (!scene) return false;
  Name = scene->SceneName();
  return true;
}

// Returns 0 when the drawing fits the section, else the number of the first check that failed. 1
// to 4 mean a missing part (frame, its heights, log column, section object), 5 to 7 a wrong
// offset, 8 and 9 a wrong scale or axis direction. 1 also stands for missing page projection or
// section parameters, and 5 also for a horizontal scale of 0, which would divide by zero below.
int32_t TSClass_Section::SectionProjectionOK() const {
  const TSClass_Graphic* g = GetParentGraphic();
  const TSClass_GraphicObjects* elements = g ? g->GraphicObjects() : nullptr;
  // The leftmost object frame of the graphic.
  TSClass_SObjectFrame* frame = nullptr;
  for (int i = 0; elements && i < elements->Count(); ++i)
    if (auto* f = elements->Element(i) ? elements->Element(i)->As<TSClass_SObjectFrame>() : nullptr)
      if (!frame || f->Basic()->XPos() < frame->Basic()->XPos()) frame = f;
  if (!frame) return 1;
  double nn = 0;
  int32_t gok = 0;
  if (!frame->GetNNGOK(nn, gok)) return 2;
  const TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(frame);
  TSClass_GraphicElementar* log = nullptr;
  for (int i = 0; members && i < members->Count() && !log; ++i)
    if (TSClass_GraphicElementar* e = members->Element(i); e && e->Basic() && e->Basic()->Ident() == SLOT_EDinCol)
      log = e;
  if (!log) return 3;
  const TSClass_SectionObjects* objects = SectionObjects();
  const TSClass_SectionObject* object = nullptr;
  for (int i = 0; objects && i < objects->Count() && !object; ++i)
    if (const TSClass_SectionObject* o = objects->Object(i); o && o->HasPosition() && o->ObjectFrame == frame)
      object = o;
  if (!object) return 4;
  const TSClass_GraphicPage* page = g->GetGraphicPageClass();
  const TSClass_ProjectionParams* projection = page ? page->ProjectionParams() : nullptr;
  const TSClass_SectionParams* params = SectionParams();
  if (!projection || !params) return 1;
  const double h = params->HorizontalScale();
  if (h == 0) return 5;
  const double d = CalcAbstand(object->PositionType(), object->LineSection(), object->XICoord(), object->YICoord(),
                               object->ProjectID(), object->LocationID());
  // Expected page X of the object: distance 25 at scale 1000 gives 25 / 0.1 = 250, moved by
  // PaperPosX.
  const int32_t pageX = AddSaturated(RoundHalfEven(d / (h / 10000)), projection->PaperPosX());
  // the log column sets the page's object position point (the middle of its
  // borehole, or the left edge of a table)
  IGraphicElementPage* elementPage = log->GetGraphicPage();
  if (!elementPage) return 5;
  // Must run before ObjPosPoint is read. It alters the page's position point although this method
  // is const.
  log->SetPosPoint(0, 0, 0, 0);
  if (elementPage->ObjPosPoint().ObjPointX1 != pageX) return 5;
  if (projection->WorldPosX() != 0) return 6;
  const double scaleY = projection->ScaleY();
  // Compares the ground height as drawn with the height expected from nn. With scale 5, PaperPosY
  // 1000 and gok 1200, y0 is 1000; with WorldPosY 13000 and nn 120, y1 is also 1000. At that scale
  // a difference of up to 10 passes.
  const int64_t y0 = RoundHalfEven((double(gok) - projection->PaperPosY()) * scaleY);
  const int64_t y1 = RoundHalfEven(projection->WorldPosY() - nn * 100);
  if (std::llabs(y0 - y1) > SectionProjectionTolerance(scaleY)) return 7;
  const TSClass_ScaleParams* scale = params->ScaleParams();
  // The projection holds a hundredth of the section's scale, so ScaleY 5 needs exactly 500 here;
  // the horizontal check below works the same way.
  if (!scale || scale->Scale() != scaleY * 100 || projection->YDirectionDown()) return 8;
  if (h != projection->ScaleX() * 100 || !projection->XDirectionRight()) return 9;
  return 0;
}

// ----------------------------------------------------------------------------- overview map

void TSClass_Section::CalcMap() {
  const TSClass_SectionObjects* objects = SectionObjects();
  if (objects && objects->Count() > 0) {
    double minX = 0, minY = 0, maxY = 0, maxX = 0;
    objects->CalcMinMax(minX, minY, maxY, maxX);
    MinRO = minX;
    MaxRO = maxX;
    MinHO = minY;
    MaxHO = maxY;
    // The larger side of the objects' box alone; section points and the margin are added later and
    // do not count.
    FMaxExtend = std::max(MaxRO - MinRO, MaxHO - MinHO);
  }
  if (const TSClass_SectionPoints* points = SectionPoints())
    for (int i = 0; i < points->Count(); ++i)
      if (const TSClass_SectionPoint* p = points->Point(i)) {
        MinRO = std::min(MinRO, p->XCoord());
        MaxRO = std::max(MaxRO, p->XCoord());
        MinHO = std::min(MinHO, p->YCoord());
        MaxHO = std::max(MaxHO, p->YCoord());
      }
  // One margin, a tenth of the width, serves both axes: a box 1000 by 400 grows to 1200 by 600. It
  // is rounded to whole units, so a width of 5 or less gets none.
  const double m = RoundHalfEvenReal((MaxRO - MinRO) / 10);
  MinRO -= m;
  MaxRO += m;
  MinHO -= m;
  MaxHO += m;
}

void TSClass_Section::CalcMapScreenScale(int32_t Width, int32_t Height) {
  // A paint box no larger than its border shows nothing: the scale stays.
  if (Width <= 40 || Height <= 40 || MapScaleFactor <= 0) return;
  // The larger ratio wins, so that the whole box fits at factor 1. For a world box 1000 by 900 in
  // a 540 by 340 paint box the ratios are 2 and 3; at factor 2 the result is 1.5 world units per
  // pixel.
  MapScreenScale = std::max((MaxHO - MinHO) / (Height - 40), (MaxRO - MinRO) / (Width - 40)) / MapScaleFactor;
}

void TSClass_Section::CalcBrgKoord() {
  const double scale = MapScreenScale;
  const bool south = SectionParams() && SectionParams()->SouthernHemisphere();
  auto toPixel = [&](double x, double y, int32_t& px, int32_t& py) {
    // A scale of 0, as from bounds without extent, cannot be divided by; INT32_MAX in both
    // coordinates then marks the point as not placed.
    if (scale == 0 || !std::isfinite(scale)) {
      px = py = INT32_MAX;
      return;
    }
    px = RoundHalfEven((x - MinRO) / scale);
    // Pixel rows grow downwards, so Y is normally measured from the top bound; the southern
    // setting measures from the lower one. With bounds 0 to 600 and scale 3, Y 450 lands on row
    // 50, or on 150 for the south.
    py = RoundHalfEven(south ? (y - MinHO) / scale : (MaxHO - y) / scale);
  };
  ForEachObject(*this, [&](TSClass_SectionObject& o) {
    toPixel(o.XCalcCoord(), o.YCalcCoord(), o.MapPapX, o.MapPapY);
    // Only projected objects have a second map point, from XICoord and YICoord; for others MapVIX
    // and MapVIY keep their old values.
    if (o.PositionType() == spt_projection) toPixel(o.XICoord(), o.YICoord(), o.MapVIX, o.MapVIY);
  });
  if (TSClass_SectionPoints* points = SectionPoints())
    for (int i = 0; i < points->Count(); ++i)
      if (TSClass_SectionPoint* p = points->Point(i)) {
        toPixel(p->XCoord(), p->YCoord(), p->PapX, p->PapY);
      }
}

void TSClass_Section::MapZoom(TSectionMapToolType Tool, TPoint Mouse, TSectionMapScrollBar& Vertical,
                              TSectionMapScrollBar& Horizontal) {
  SectionMapZoom(MapScaleFactor, Tool, Mouse, Vertical, Horizontal);
  // Copied after the zoom, because SectionMapZoom has moved and limited the bar positions.
  MapScrollX = Horizontal.Position;
  MapScrollY = Vertical.Position;
}

// ----------------------------------------------------------------------------- the document's legend break-off

namespace {

// Finds the section whose scene owns the legend, trying the graphic's own section before its list
// of further ones. It stops at the first match, as breaking off can delete that scene; false means
// no section has a legend scene for this element.
bool SectionLegendBreakOff(TSClass_Graphic& Graphic, TSClass_GraphicElementar& Legend) {
  std::vector<TSClass_Section*> sections;
  if (auto* master = Graphic.GetChild<TSClass_Section>(8)) sections.push_back(master);
  if (auto* subs = Graphic.GetChild<TSClass_Sections>(13))
    for (int i = 0; i < subs->Count(); ++i)
      if (TSClass_Section* s = subs->Section(i)) sections.push_back(s);
  for (TSClass_Section* section : sections) {
    TSClass_SectionScene* scene = section->SceneOfElement(Legend);
    if (!scene || scene->SceneObjectType() != SLOT_Legend) continue;
    section->BreakOffLegendScene(*scene);
    return true;
  }
  return false;
}

}  // namespace

// Hands out the pointer to the function above, which has internal linkage and can be reached from
// elsewhere only this way.
void AddSectionWorkModeServices() { SetSectionLegendBreakOff(&SectionLegendBreakOff); }

}  // namespace stavix
