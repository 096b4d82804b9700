// Pointer interaction of the graphic document: inserting elements by
// dragging, selecting by click or rubber band, moving and resizing the
// selection, drawing and editing polylines, and the alignment guides. Drag
// outlines are drawn on the editor's screen with the inverting pen, so that
// drawing a figure twice removes it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_PolyPoints.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicEditHelpers.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicPortal.h"
#include "layouts/TS_MultiSelectedObjects.h"
#include "layouts/TS_SObjectFrame.h"

namespace stavix {

using edit::KindOf;
using edit::Selected;

namespace {

// Both ways of growing a polyline keep this limit: appending while drawing and inserting a vertex
// with Ctrl. A line that has reached it takes no further vertex.
constexpr int32_t kMaxPolyPoints = 8192;

// An insertable kind: its class, whether it goes into a selected group, and
// the presets of its placement block (0: none).
struct TInsertable {
  uint16_t Kind;
  const char16_t* ClassName;
  // As UI_LButtonDown reads it, 1 needs a single selected group and inserts nothing without one, 0
  // goes into such a group when there is one and else into the page's own list, and -1 does not
  // look for a group.
  int8_t Group;  // 0 no, 1 yes, -1 never inside a group
  // A minimum of 0 keeps whatever the element got from AfterInsert.
  int32_t MinXWide;
  int32_t MinYWide;
  // A column gets its width from XWide and its height from the frame, starts at Y 0 and loses its
  // vertical move and scale styles, so dragging during insertion shifts it instead of sizing it.
  bool Column;
  int32_t XWide;
  bool NoScaleH;
};

// Besides driving the insertion, membership in this table decides in DrawDragFigure and
// UI_LButtonUp whether the tool is an insertion tool. A new row therefore changes press, drag and
// release together.
constexpr TInsertable kInsertables[] = {
    {SLOT_Rectangle, u"TSClass_DrawRectangle", 0, 0, 0, false, 0, false},
    {SLOT_Ellipse, u"TSClass_DrawEllipse", 0, 0, 0, false, 0, false},
    {SLOT_Circle, u"TSClass_DrawCircle", 0, 0, 0, false, 0, false},
    {SLOT_Text, u"TSClass_DrawText", 0, 0, 0, false, 0, false},
    {SLOT_Line, u"TSClass_DrawLine", 0, 0, 0, false, 0, false},
    {SLOT_PolyLine, u"TSClass_DrawPolyLine", 0, 0, 0, false, 0, false},
    {SLOT_Picture, u"TSClass_DrawPicture", 0, 0, 0, false, 0, false},
    {SLOT_SObjectFrame, u"TSClass_SObjectFrame", -1, 500, 200, false, 0, false},
    {SLOT_DinCol, u"TSClass_DrawLog", 1, 400, 200, false, 0, false},
    {SLOT_Ausbau, u"TSClass_DrawWell", 1, 400, 200, false, 0, false},
    {SLOT_MSkala, u"TSClass_DrawDepthScale", 1, 50, 200, true, 100, true},
    {SLOT_GrundW, u"TSClass_DrawGWater", 1, 50, 200, true, 100, false},
    {SLOT_Proben, u"TSClass_DrawSamples", 1, 100, 200, false, 0, false},
    {SLOT_SCText, u"TSClass_DrawVarText", 1, 0, 0, false, 0, false},
    {SLOT_Sondi, u"TSClass_DrawDataSequence", 1, 50, 200, false, 0, false},
    {SLOT_Symbol, u"TSClass_DrawSymbol", 0, 0, 0, false, 0, false},
    {SLOT_Sonder, u"TSClass_DrawSymbolLog", 1, 20, 100, true, 30, false},
    {SLOT_VarPict, u"TSClass_DrawVarPicture", 1, 0, 0, false, 0, false},
    {SLOT_SSL, u"TSClass_DrawSDChart", 1, 0, 0, false, 0, false},
    {SLOT_LTable, u"TSClass_DrawReport", 1, 30, 10, false, 0, false},
    {SLOT_MObjectFrame, u"TSClass_MObjectFrame", -1, 500, 200, false, 0, false},
    {SLOT_Legend, u"TSClass_DrawGraphicLegend", 1, 0, 0, false, 0, false},
};

const TInsertable* FindInsertable(uint16_t kind) {
  for (const TInsertable& i : kInsertables)
    if (i.Kind == kind) return &i;
  return nullptr;
}


// The edges count as inside. The rectangle must be ordered (Left <= Right, Top <= Bottom), else no
// point is ever inside.
bool Inside(const TRect& r, TPoint p) { return p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom; }

// Orders two opposite corners, so that a band may be pulled in any direction: (50, 80) and (20,
// 10) give Left 20, Top 10, Right 50, Bottom 80.
TRect Normalized(TPoint a, TPoint b) {
  return TRect{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

bool RectInside(const TRect& inner, const TRect& outer) {
  return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top &&
         inner.Bottom <= outer.Bottom;
}

// The inverting pen on the editor's screen for the time of one figure; the
// previous raster operation and pen come back also when drawing fails.
class InvertingPen {
 public:
  // SetROP2 answers the previous operation, which is kept for the destructor. With a black pen the
  // operation inverts each pixel it touches, so a second pass restores it. The hollow brush keeps
  // the inside of rectangles and ellipses from being painted.
  InvertingPen(gfx::DeviceContext& dc, gfx::Pen pen)
      : dc_(dc), oldRop_(dc.SetROP2(gfx::Rop2::NotXorPen)), pen_(dc, std::move(pen)),
        brush_(dc, gfx::StockHollowBrush()) {}
  ~InvertingPen() { dc_.SetROP2(oldRop_); }

 private:
  gfx::DeviceContext& dc_;
  gfx::Rop2 oldRop_;
  gfx::PenSelection pen_;
  gfx::BrushSelection brush_;
};

}  // namespace

// ----------------------------------------------------------------------------- helpers of the pointer

namespace {

// The pointer in page coordinates (P), the page length of two screen units (T2) and the catch
// distance for corners and elements (W). All three depend on the zoom, so they are worked out anew
// for each event.
struct PointerMetrics {
  TPoint P;
  int32_t T2;
  int32_t W;
};

PointerMetrics Metrics(const TWO_System& World, TPoint Mouse) {
  PointerMetrics m;
  m.P = TPoint{int32_t(std::lround(World.ConXW(Mouse.X))), int32_t(std::lround(World.ConYW(Mouse.Y)))};
  m.T2 = int32_t(std::lround(std::fabs(World.ConToW(2))));
  // The lower bound of 3 keeps handles catchable at high zoom: a handle size that converts to 1.2
  // page units would round to 1 and is raised to 3.
  m.W = std::max<int32_t>(3, int32_t(std::lround(std::fabs(World.ConToW(TGraphicEditorOptions::SelectionHandleSize)))));
  return m;
}

// The corners of the selected element near P: 1 left-top, 2 right-top, 3
// left-bottom, 4 right-bottom (lines: 1 start, 4 end); 0 when none.
uint8_t CornerAt(const TSClass_GraphicElementar& e, TPoint P, int32_t W, TPoint& Corner) {
  std::vector<std::pair<uint8_t, TPoint>> corners;
  const TSClass_GraphicBasic* b = e.Basic();
  if (!b) return 0;
  if (KindOf(&e) == SLOT_Line || KindOf(&e) == SLOT_ELine) {
    // A line's ends come from position and extent, which keeps its direction: position (100, 200)
    // with extent (50, -30) puts end 4 at (150, 170), a point that is the right top of the
    // surrounding rectangle.
    corners = {{1, TPoint{b->XPos(), b->YPos()}}, {4, TPoint{b->XPos() + b->XWide(), b->YPos() + b->YWide()}}};
  } else {
    const TRect& r = e.ExtR;
    corners = {{1, TPoint{r.Left, r.Top}},
               {2, TPoint{r.Right, r.Top}},
               {3, TPoint{r.Left, r.Bottom}},
               {4, TPoint{r.Right, r.Bottom}}};
  }
  // The first corner within W in both directions wins. On an element smaller than the catch
  // distance this is corner 1, even if the pointer is nearer to another one.
  for (const auto& [n, c] : corners)
    if (std::abs(c.X - P.X) <= W && std::abs(c.Y - P.Y) <= W) {
      Corner = c;
      return n;
    }
  return 0;
}

}  // namespace

// ----------------------------------------------------------------------------- button down

void TSClass_Graphic::UI_LButtonDown(uint16_t SLObjType, TPoint AMousePos, bool ShiftPress, bool CtrlPress,
                                     bool AltPress) {
  // A press goes one of three ways: it adds a point to the polyline being drawn, acts on existing
  // elements, or inserts a new one. The move and release handlers react only if it leaves
  // Q4_MouseLButtonOK true, so each way that starts a drag must set it and record the anchor in
  // Q4_OriMousePosLeftClick.
  const PointerMetrics m = Metrics(UIScreenWorld, AMousePos);
  TPoint P = m.P;
  auto* poly = dynamic_cast<TSClass_DrawPolyLine*>(Q4_SelectedElement);

  // a polyline being drawn takes one more point
  if (SLObjType == SLOT_PolyLine && Q4_PolyStarted && CanEdit()) {
    bool added = false;
    if (poly) {
      const bool outsideGroup = Q4_SingleSelectedGroup && !Inside(Q4_SingleSelectedGroup->ExtR, P);
      // A polyline started inside a group stays inside it: a click outside the group's rectangle
      // adds no point and is recorded as not accepted.
      if (!outsideGroup) {
        if (TGraphicEditorOptions::SnapToElements) Q4_FindASnap(poly, P);
        // The offset runs from the previous point to the last tracked pointer position. It is used
        // only with Shift, where CheckByXByY has the chance to constrain it.
        int32_t bx = Q4_OldMousePos.X - Q4_OriMousePosLeftClick.X, by = Q4_OldMousePos.Y - Q4_OriMousePosLeftClick.Y;
        CheckByXByY(Q4_ActCorner, true, ShiftPress, m.T2, bx, by);
        TSClass_PolyPoints* points = poly->PolyPoints();
        const TSClass_PolyPoint* last = points && points->Count() > 0 ? points->PointAt(points->Count() - 1) : nullptr;
        // A click on the last point adds no duplicate but counts as accepted, so that
        // Q4_LastPolyPointOK stays true and a double click can still end the line.
        if (last && last->X() == P.X && last->Y() == P.Y) {
          added = true;
        } else if (points && last && points->Count() < kMaxPolyPoints) {
          // The pending piece has to be erased before AddPoint changes the line, because the
          // second inverting pass must draw exactly what the first one drew. Without a move since
          // the last click nothing is on the screen and nothing may be erased.
          if (UIScreenDC) {
            InvertingPen pen(*UIScreenDC, gfx::CreatePen(gfx::PenStyle::Dot, 1, gfx::clBlack));
            if (!Q4_FirstMouseMove) poly->DrawNewTeil(*UIScreenDC, UIScreenWorld);
          }
          // With Shift the point follows from the offset instead of the pointer: after (100, 100)
          // an offset of (40, 0) gives (140, 100), wherever P lies.
          const TPoint np = ShiftPress ? TPoint{last->X() + bx, last->Y() + by} : P;
          IGraphicElementPage* page = GraphicPage();
          points->AddPoint(np.X, np.Y, page ? page->GetWX(np.X) : 0, page ? page->GetWY(np.Y) : 0, false);
          // ActSelPunkt counts from 1 and names the point still to come: with three points stored
          // it is 4.
          poly->ActSelPunkt = points->Count() + 1;
          // While drawing, the extent is only the newest point; the double click that ends the
          // line calculates the full one with SetExtention.
          poly->ExtR = TRect{np.X, np.Y, np.X, np.Y};
          if (UIScreenDC) {
            InvertingPen pen(*UIScreenDC, gfx::CreatePen(gfx::PenStyle::Dot, 1, gfx::clBlack));
            poly->DrawNewTeil(*UIScreenDC, UIScreenWorld);
          }
          Q4_RefreshSelectedObjName();
          added = true;
          P = np;
        }
      }
    }
    if (added) {
      // The new point becomes the anchor of the next piece, and Q4_FirstMouseMove tells the move
      // handler that no outline is waiting to be erased.
      Q4_OriMousePosLeftClick = Q4_OldMousePos = P;
      Q4_FirstMouseMove = true;
      Q4_MouseLButtonOK = true;
    }
    Q4_LastPolyPointOK = added;
    return;
  }

  Q4_OriMousePosLeftClick = Q4_OldMousePos = P;
  // Stays false until a branch below accepts the press, so that every early return leaves the
  // following move and release without effect.
  Q4_MouseLButtonOK = false;
  Q4_FirstMouseMove = true;
  Q4_SingleSelectedGroup = nullptr;
  Q4_ActCorner = 0;
  Q4_ActByX = Q4_ActByY = Q4_OldByX = Q4_OldByY = 0;

  const TInsertable* insertable = FindInsertable(SLObjType);
  if (!insertable || !CanEdit()) {
    if (SLObjType == SLOT_PolyEdit && CanEdit() && poly) {
      // Ctrl inserts a vertex at once and starts no drag, as the button is not armed.
      if (CtrlPress) {
        if (poly->PointCount() < kMaxPolyPoints) {
          TRect upd;
          poly->InsertKnoten(P, upd);
          Q4_RefreshSelectedObjName();
        }
        return;
      }
      TPoint vertex = P;
      if (!poly->FoundSelKnoten(vertex, UIScreenWorld)) return;
      if (ShiftPress) {
        // ActSelPunkt counts from 1, PointAt from 0. Shift only toggles the vertex's Unstetig
        // flag; the extent is then recalculated, as the course of the line may depend on it.
        if (TSClass_PolyPoint* point = poly->PolyPoints()->PointAt(poly->ActSelPunkt - 1))
          point->SetUnstetig(!point->Unstetig());
        poly->SetExtention();
        return;
      }
      // The drag is anchored at the position FoundSelKnoten leaves in vertex, not at the raw
      // pointer position.
      Q4_OriMousePosLeftClick = Q4_OldMousePos = vertex;
      Q4_MouseLButtonOK = true;
      return;
    }
    // In link mode (the null tool in a quick layout, or Alt with Ctrl) the press leaves the
    // selection alone and only arms the button; the release then looks for a link under the
    // pointer.
    if (!((SLObjType == SLOT_Null && IsQuickLayout()) || (AltPress && CtrlPress))) {
      if (SLObjType == SLOT_Null && CanEdit()) {
        TPoint corner;
        // The corners of the selected element are tested before any hit test, so a handle can be
        // gripped even where another element lies under it.
        const uint8_t c = Q4_SelectedElement ? CornerAt(*Q4_SelectedElement, P, m.W, corner) : 0;
        if (c) {
          Q4_ActCorner = c;
          // Anchoring at the corner itself removes the small miss of the click: with the corner at
          // (100, 100), a press at (103, 98) and a release at (150, 140) give the offset (50, 40),
          // which brings the corner to the release point.
          Q4_OriMousePosLeftClick = Q4_OldMousePos = corner;
        } else {
          TSClass_GraphicObjects* objects = GraphicObjects();
          // Groups are tried before single elements. If neither is hit the selection is emptied,
          // and an empty selection is what makes the following drag a rubber band.
          TSClass_GraphicElementar* hit = objects ? objects->GetSelectableGroupByMouse(CtrlPress, P, m.W) : nullptr;
          if (!hit && objects) hit = objects->GetSelectableElementByMouse(P, m.W, false);
          if (!hit) {
            UI_UnselectAll();
          } else if (ShiftPress) {
            // Shift toggles the element hit, except when its group is selected as a whole: then a
            // member is not toggled on its own.
            IGraphicElementGroup* group = hit->GetGroup();
            auto* groupElement = dynamic_cast<TSClass_GraphicElementar*>(group);
            if (!(groupElement && Selected(*this, groupElement))) {
              hit->Basic()->SetSelected(!hit->Basic()->Selected());
              Q4_SelectionChangedSelectUnknown();
            }
          } else {
            SetSelectionToThis(hit);
          }
        }
      } else if (SLObjType == SLOT_SectionTool) {
        TRect update;
        FindSectionToolLayer(P, ShiftPress, update);
        return;
      } else if (SLObjType == SLOT_PenTool) {
        TSClass_GraphicObjects* objects = GraphicObjects();
        TSClass_GraphicElementar* hit = objects ? objects->GetSelectableElementByMouse(P, m.W, true) : nullptr;
        if (hit) {
          // The preview message is posted only when the pen tool really changes the selection, not
          // for another click on the element that is already the only one selected.
          const bool changed = !(Q4_SelectedElement == hit && Q4_CountSelected == 1);
          SetSelectionToThis(hit);
          if (changed) PostEditorMessage(gec_SignPreview, 1);
        } else {
          if (Q4_CountSelected > 0) PostEditorMessage(gec_SignPreview, 1);
          UI_UnselectAll();
        }
      } else if (SLObjType == SLOT_ZoomIn) {
      } else {
        // Other tools ignore the press. The zoom tool passes through its empty branch to the
        // arming below, so its drag draws a rubber band.
        return;
      }
    }
    Q4_MouseLButtonOK = true;
    return;
  }

  // insertion of a new element
  if (TGraphicEditorOptions::SnapToElements) Q4_FindASnap(nullptr, P);
  TSClass_GraphicElementar* group = nullptr;
  if (insertable->Group >= 0) {
    group = Q4_GetSingleSelectedGroup();
    if (group && !Inside(group->ExtR, P)) return;
  }
  const TS_ClassInfo* cls = FindImplementedClass(insertable->ClassName);
  // The group was read from the selection above, so it must be fetched before this point. From
  // here on the old selection is gone, even when one of the next checks refuses the insertion.
  SetFullSelection(UIScreenDC, UIScreenDC ? &UIScreenWorld : nullptr, false);
  Q4_SelectionChangedUnselectAll();
  if (insertable->Group == 1 && !group) return;
  // an element class this program does not build is not inserted
  if (!cls) return;
  TSClass_GraphicObjects* list = group ? TSClass_GraphicObjects::GroupMembers(group) : GraphicObjects();
  if (!list) return;
  auto* e = dynamic_cast<TSClass_GraphicElementar*>(list->AddClassToCollection(*cls));
  if (!e || !e->Basic()) return;
  TSClass_GraphicBasic* b = e->Basic();
  b->SetIdent(SLObjType);
  // The preset minimum sizes and the column's measures are set after AfterInsert, so that its
  // starting sizes do not replace them.
  e->AfterInsert(m.T2, m.T2, m.T2, ActLayer());
  if (insertable->MinXWide) b->SetMinXWide(insertable->MinXWide);
  if (insertable->MinYWide) b->SetMinYWide(insertable->MinYWide);
  if (insertable->Column) {
    b->SetXWide(insertable->XWide);
    // Only a single-object frame gives a column its full height; in another group it starts with a
    // height of 100.
    b->SetYWide(KindOf(group) == SLOT_SObjectFrame ? group->Basic()->YWide() : 100);
    b->RemoveStyle(gsb_MoveV | gsb_ScaleV);
    if (insertable->NoScaleH) b->RemoveStyle(gsb_ScaleH);
  }
  b->SetXPos(P.X);
  b->SetYPos(insertable->Column ? 0 : P.Y);
  if (IGraphicElementPage* page = GraphicPage()) {
    b->SetRXPos(page->GetWX(b->XPos()));
    b->SetRYPos(page->GetWY(b->YPos()));
  }
  e->SetExtention();
  b->SetSelected(true);
  Q4_SelectedElement = e;
  Q4_SingleSelectedGroup = group;
  Q4_SelectionChangedToOne();
  // The press already sets the first point, so the second one is next. Q4_PolyStarted makes
  // releases be ignored until the double click: the button stays armed and the line follows the
  // pointer between clicks.
  if (auto* newPoly = dynamic_cast<TSClass_DrawPolyLine*>(e)) {
    IGraphicElementPage* page = GraphicPage();
    newPoly->PolyPoints()->AddPoint(P.X, P.Y, page ? page->GetWX(P.X) : 0, page ? page->GetWY(P.Y) : 0, false);
    newPoly->ActSelPunkt = 2;
    newPoly->ExtR = TRect{P.X, P.Y, P.X, P.Y};
    Q4_PolyStarted = true;
    Q4_LastPolyPointOK = true;
  }
  // Corner 4 lets the drag pull the right bottom corner, or the end of a line, away from the press
  // point. A column takes 0 and is moved as a whole.
  Q4_ActCorner = insertable->Column ? 0 : 4;
  Q4_OriMousePosLeftClick = Q4_OldMousePos = P;
  Q4_MouseLButtonOK = true;
}

// ----------------------------------------------------------------------------- pointer move

void TSClass_Graphic::UI_LButtonMouseMove(uint16_t SLObjType, TPoint AMousePos, bool ShiftPress, bool CtrlPress,
                                          bool AltPress) {
  (void)CtrlPress;
  (void)AltPress;
  const PointerMetrics m = Metrics(UIScreenWorld, AMousePos);
  const TPoint P = m.P;
  // The position is reported while a tool other than the null tool is hovering, and also during a
  // drag when a polyline is drawn or edited.
  if (TGraphicEditorOptions::ShowPointerPosition && SLObjType != SLOT_Null &&
      (!Q4_MouseLButtonOK || SLObjType == SLOT_PolyEdit || Q4_PolyStarted)) {
    if (IGraphicElementPage* page = GraphicPage()) {
      TSL_ObjPKoord& pos = page->ObjPosPoint();
      pos.ObjPointType = PPT_Curs;
      pos.ObjPointX1 = P.X;
      pos.ObjPointY1 = P.Y;
      pos.ObjPointWX1 = page->GetWX(P.X);
      pos.ObjPointWY1 = page->GetWY(P.Y);
    }
    PostEditorMessage(gec_Position, 2);
  }
  if (!Q4_MouseLButtonOK || (P.X == Q4_OldMousePos.X && P.Y == Q4_OldMousePos.Y)) return;
  if (UIScreenDC) {
    InvertingPen pen(*UIScreenDC, gfx::CreatePen(gfx::PenStyle::Dot, 1, gfx::clBlack));
    // The old outline is erased with the offsets and position it was drawn with, so this has to
    // come before they are overwritten below.
    if (!Q4_FirstMouseMove) DrawDragFigure(SLObjType, Q4_OldByX, Q4_OldByY, Q4_OldMousePos);
    int32_t bx = P.X - Q4_OriMousePosLeftClick.X, by = P.Y - Q4_OriMousePosLeftClick.Y;
    CheckByXByY(Q4_ActCorner, Q4_PolyStarted, ShiftPress, m.T2, bx, by);
    Q4_OldByX = Q4_ActByX = bx;
    Q4_OldByY = Q4_ActByY = by;
    DrawDragFigure(SLObjType, bx, by, P);
  } else {
    // Without a screen the offsets are still kept up to date, so the drag state does not depend on
    // whether anything is drawn.
    int32_t bx = P.X - Q4_OriMousePosLeftClick.X, by = P.Y - Q4_OriMousePosLeftClick.Y;
    CheckByXByY(Q4_ActCorner, Q4_PolyStarted, ShiftPress, m.T2, bx, by);
    Q4_OldByX = Q4_ActByX = bx;
    Q4_OldByY = Q4_ActByY = by;
  }
  Q4_OldMousePos = P;
  // From now on an outline is on the screen. The release reads the same flag both to erase it and
  // to tell a drag from a plain click.
  Q4_FirstMouseMove = false;
}

// Draws the outline of the current drag with the pen its caller has selected. A second call with
// the same arguments and unchanged elements removes it, so nothing here may alter the drag state.
// The order of the cases matters: a new polyline also has corner 4 set and would otherwise be
// drawn as a resized element.
void TSClass_Graphic::DrawDragFigure(uint16_t SLObjType, int32_t ByX, int32_t ByY, TPoint At) {
  if (!UIScreenDC) return;
  gfx::DeviceContext& dc = *UIScreenDC;
  auto* poly = dynamic_cast<TSClass_DrawPolyLine*>(Q4_SelectedElement);
  if (Q4_PolyStarted && poly) {
    // A polyline being drawn passes the absolute pointer position; vertex editing below passes the
    // offset of the drag to the same method.
    poly->KnotenFaks(dc, UIScreenWorld, At.X, At.Y);
    return;
  }
  if (SLObjType == SLOT_PolyEdit && poly) {
    poly->KnotenFaks(dc, UIScreenWorld, ByX, ByY);
    return;
  }
  if (Q4_ActCorner != 0 && Q4_SelectedElement) {
    Q4_SelectedElement->DrawFaks(dc, fm_draw, UIScreenWorld, Q4_ActCorner, ByX, ByY);
    return;
  }
  if (Q4_CountSelected > 0 && (SLObjType == SLOT_Null || SLObjType == SLOT_PenTool || FindInsertable(SLObjType))) {
    if (TSClass_GraphicObjects* objects = GraphicObjects())
      for (TSClass_GraphicElementar* e : objects->AllElements())
        if (Selected(*this, e)) e->DrawFaks(dc, fm_draw, UIScreenWorld, 0, ByX, ByY);
    return;
  }
  // the rubber band
  const TRect band = Normalized(Q4_OriMousePosLeftClick, At);
  UIScreenWorld.Rectangle(dc, band.Left, band.Top, band.Right, band.Bottom);
}

// ----------------------------------------------------------------------------- button up

void TSClass_Graphic::UI_LButtonUp(uint16_t SLObjType, TPoint AMousePos, bool ShiftPress, bool CtrlPress,
                                   bool AltPress, TRect& InvRgn) {
  // Releases between the clicks of a polyline are ignored and leave the button armed.
  if (!Q4_MouseLButtonOK || Q4_PolyStarted) return;
  Q4_MouseLButtonOK = false;
  const PointerMetrics m = Metrics(UIScreenWorld, AMousePos);
  TPoint P = m.P;
  bool anyInv = InvRgn.Right > InvRgn.Left || InvRgn.Bottom > InvRgn.Top;
  // The last outline is erased before snapping and moving, as it can only be removed while the
  // elements still have the geometry it was drawn from.
  if (!Q4_FirstMouseMove && UIScreenDC) {
    InvertingPen pen(*UIScreenDC, gfx::CreatePen(gfx::PenStyle::Dot, 1, gfx::clBlack));
    DrawDragFigure(SLObjType, Q4_OldByX, Q4_OldByY, Q4_OldMousePos);
  }
  const bool moved = !Q4_FirstMouseMove;

  if (FindInsertable(SLObjType)) {
    TSClass_GraphicElementar* e = Q4_SelectedElement;
    if (!e) return;
    if (TGraphicEditorOptions::SnapToElements && Q4_ActCorner != 0) Q4_FindASnap(e, P);
    // A click without a drag would leave an element without a usable size, so it is removed again.
    // A column has its size already and stays: a depth scale keeps its width of 100.
    if (Q4_ActCorner != 0 && !moved && P.X == Q4_OriMousePosLeftClick.X && P.Y == Q4_OriMousePosLeftClick.Y) {
      Q4_RemoveInsertedElement();
    } else {
      int32_t bx = P.X - Q4_OriMousePosLeftClick.X, by = P.Y - Q4_OriMousePosLeftClick.Y;
      CheckByXByY(Q4_ActCorner, false, ShiftPress, m.T2, bx, by);
      auto* group = dynamic_cast<TSClass_GraphicGroup*>(Q4_SingleSelectedGroup);
      if (group) {
        group->ResetMoveStatus();
        group->SetUpNewElementar(e);
      }
      if (Q4_ActCorner != 0) {
        e->CornerMove(nullptr, Q4_ActCorner, CtrlPress, bx, by, m.T2);
        SetGRLPagesC();
      } else {
        e->MoveBy(bx, by);
        e->ElementarCalcDraw(nullptr);
      }
      if (group) group->ResetMoveStatus();
      e->Link_RefreshDependingElements();
      edit::Widen(InvRgn, e->ExtR, anyInv);
      IsBadGraph = true;
      // Stored last, when the element has its final geometry and the elements depending on it are
      // refreshed.
      StoreToBackStream(e->GetObjName() + u" ", 1518);
    }
    PostEditorMessage(gec_InsertEnded);
    Q4_ActCorner = 0;
    return;
  }

  if (SLObjType == SLOT_Null || SLObjType == SLOT_PenTool) {
    const bool linkMode = IsQuickLayout() || (AltPress && CtrlPress);
    if (linkMode) {
      if (LinkMapItems().FindItem(P)) PostEditorMessage(gec_FollowLink);
      return;
    }
    if (TGraphicEditorOptions::SnapToElements && Q4_ActCorner != 0) Q4_FindASnap(Q4_SelectedElement, P);
    if (P.X == Q4_OriMousePosLeftClick.X && P.Y == Q4_OriMousePosLeftClick.Y) return;
    int32_t bx = P.X - Q4_OriMousePosLeftClick.X, by = P.Y - Q4_OriMousePosLeftClick.Y;
    // With no corner gripped and nothing selected, the press hit empty space.
    if (Q4_ActCorner == 0 && Q4_CountSelected == 0) {
      // the rubber band selects what lies completely inside it
      TPoint q{std::clamp(P.X, std::min(UIVisibleArea.Left, UIVisibleArea.Right),
                          std::max(UIVisibleArea.Left, UIVisibleArea.Right)),
               std::clamp(P.Y, std::min(UIVisibleArea.Top, UIVisibleArea.Bottom),
                          std::max(UIVisibleArea.Top, UIVisibleArea.Bottom))};
      // The band ends at the visible area: with a right border of 2000, a release at 2300 counts
      // as 2000. The borders are ordered by min and max first because clamp needs its lower bound
      // not above the upper one.
      const TRect band = Normalized(Q4_OriMousePosLeftClick, q);
      if (TSClass_GraphicObjects* objects = GraphicObjects())
        for (int i = 0; i < objects->Count(); ++i) {
          TSClass_GraphicElementar* e = objects->Element(i);
          if (!e || !e->CanSelect() || !e->ElementInWorkLayer()) continue;
          // A group lying completely in the band is selected as one element. Otherwise its members
          // are tested one by one, so a band inside a large frame can pick single members.
          if (RectInside(e->ExtR, band)) {
            e->Basic()->SetSelected(true);
          } else if (TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(e)) {
            for (int k = 0; k < members->Count(); ++k)
              if (TSClass_GraphicElementar* mbr = members->Element(k);
                  mbr && mbr->ElementInWorkLayer() && RectInside(mbr->ExtR, band))
                mbr->Basic()->SetSelected(true);
          }
        }
      Q4_SelectionChangedSelectUnknown();
      return;
    }
    CheckByXByY(Q4_ActCorner, false, ShiftPress, m.T2, bx, by);
    // Tested again after CheckByXByY, which may have reduced the offset to nothing; no change is
    // then marked or stored.
    if (bx == 0 && by == 0) return;
    if (Q4_ActCorner == 0) {
      IntMoveSelectedObjects(nullptr, bx, by);
      edit::Widen(InvRgn, CalcInvRgn(UIScreenWorld), anyInv);
      IsBadGraph = true;
      PostEditorMessage(gec_ElementsChanged, 1);
      StoreToBackStream(1524);
      Q4_ActByX = Q4_ActByY = 0;
      if (Q4_CountSelected > 1) PostEditorMessage(gec_Position, 3);
    } else if (Q4_SelectedElement) {
      Q4_SelectedElement->CornerMove(nullptr, Q4_ActCorner, CtrlPress, bx, by, m.T2);
      SetGRLPagesC();
      Q4_OneObjectKoordMessage();
      edit::Widen(InvRgn, Q4_SelectedElement->ExtR, anyInv);
      IsBadGraph = true;
      PostEditorMessage(gec_ElementsChanged, 1);
      StoreToBackStream(1525);
    }
    Q4_ActCorner = 0;
    return;
  }

  if (SLObjType == SLOT_PolyEdit) {
    auto* poly = dynamic_cast<TSClass_DrawPolyLine*>(Q4_SelectedElement);
    if (!poly) return;
    if (TGraphicEditorOptions::SnapToElements) Q4_FindASnap(poly, P);
    if (P.X == Q4_OriMousePosLeftClick.X && P.Y == Q4_OriMousePosLeftClick.Y) return;
    // The extent is kept before the vertex moves, while it still covers the old course of the
    // line.
    Q4_UpdRectOld = poly->ExtR;
    int32_t bx = P.X - Q4_OriMousePosLeftClick.X, by = P.Y - Q4_OriMousePosLeftClick.Y;
    poly->KorrPolyEdit(bx, by);
    poly->MoveKnoten(bx, by);
    IsChangedGraph = true;
    IsBadGraph = true;
    edit::Widen(InvRgn, CalcInvRgn(UIScreenWorld), anyInv);
  }
}

// ----------------------------------------------------------------------------- double click

bool TSClass_Graphic::UI_LButtonDblClk(TPoint AMousePos, uint16_t SLObjType, TRect& InvRect) {
  InvRect = TRect{};
  if (SLObjType == SLOT_Null || SLObjType == SLOT_PenTool) {
    // Disarms the button, so that the release after the double click neither moves nor selects
    // anything.
    Q4_MouseLButtonOK = false;
    if (Q4_SelectedElement) {
      const PointerMetrics m = Metrics(UIScreenWorld, AMousePos);
      // The selected element has the first chance to handle the double click; only when it
      // declines are the properties requested. The answer is true only when the element handled
      // it.
      if (Q4_SelectedElement->MOUSE_DblClickHandled(m.P)) return true;
    }
    PostEditorMessage(gec_ShowProperties);
    return false;
  }
  auto* poly = dynamic_cast<TSClass_DrawPolyLine*>(Q4_SelectedElement);
  // Ends the polyline only if the last click was accepted; after a refused one, such as a click
  // outside the group, drawing goes on.
  if (!(Q4_PolyStarted && Q4_LastPolyPointOK && poly)) return false;
  Q4_PolyStarted = false;
  Q4_ActCorner = 0;
  Q4_MouseLButtonOK = false;
  poly->SetExtention();
  InvRect = poly->ExtR;
  // A line needs two points. A single one is taken out again, with InvRect already set to its
  // place for the caller.
  if (poly->PointCount() <= 1) {
    Q4_RemoveInsertedElement();
    return false;
  }
  poly->CalcWorldExt();
  StoreToBackStream(poly->GetObjName() + u" ", 1518, true);
  IsChangedGraph = true;
  IsBadGraph = true;
  return true;
}

// ----------------------------------------------------------------------------- polyline handles

void TSClass_Graphic::ShowPolyPoints(gfx::DeviceContext& DC, const TWO_System& World, bool DrawPoints) {
  auto* poly = dynamic_cast<TSClass_DrawPolyLine*>(Q4_SelectedElement);
  // The kind is tested as well as the class, so an element of another kind that derives from the
  // polyline class shows no points here.
  if (!poly || KindOf(poly) != SLOT_PolyLine) return;
  const TSL_DrawOptions options;
  // both are drawn inverting: the order matters for erasing
  if (DrawPoints) {
    poly->DrawSelection(&DC, &World, ActLayer(), UseAllLayers());
    poly->DrawSelKnoten(DC, World, options);
  } else {
    poly->DrawSelKnoten(DC, World, options);
    poly->DrawSelection(&DC, &World, ActLayer(), UseAllLayers());
  }
}

// ----------------------------------------------------------------------------- alignment guides

bool TSClass_Graphic::UI_CheckShowPositionAligns() {
  if (!TGraphicEditorOptions::ShowPositionAligns) return false;
  PositionAlignEdges.EdgeLeft = PositionAlignEdges.EdgeTop = PositionAlignEdges.EdgeRight =
      PositionAlignEdges.EdgeBottom = false;
  TRect ref;
  if (Q4_SelectedElement) {
    ref = Q4_SelectedElement->ExtR;
  } else if (Q4_CountSelected >= 2) {
    // With several elements selected, the guides refer to their common rectangle, not to each
    // single one.
    if (!Q4_MultiSelected()->GetExtRSumme(ref)) return false;
  } else {
    return false;
  }
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return false;
  TSL_PositionAlignEdges& a = PositionAlignEdges;
  // Edges match only like with like and exactly, without tolerance: for a selection with Left 200,
  // another element's Left of 200 gives a guide, its Right of 200 does not. One match per edge is
  // enough, as further ones would give the same line.
  for (TSClass_GraphicElementar* e : objects->AllElements()) {
    if (Selected(*this, e)) continue;
    const TRect& r = e->ExtR;
    if (!a.EdgeLeft && r.Left == ref.Left) a.EdgeLeft = true, a.Edges.Left = r.Left;
    if (!a.EdgeTop && r.Top == ref.Top) a.EdgeTop = true, a.Edges.Top = r.Top;
    if (!a.EdgeRight && r.Right == ref.Right) a.EdgeRight = true, a.Edges.Right = r.Right;
    if (!a.EdgeBottom && r.Bottom == ref.Bottom) a.EdgeBottom = true, a.Edges.Bottom = r.Bottom;
  }
  return UI_HasDrawPositionAligns();
}

// Draws each flagged guide across the whole page with the inverting pen, so every second call
// removes the guides.
void TSClass_Graphic::UI_DrawPositionAligns() {
  if (!UIScreenDC) return;
  const uint32_t c = TGraphicEditorOptions::PositionAlignColor;
  InvertingPen pen(*UIScreenDC, gfx::CreatePen(gfx::PenStyle::Solid, 0, gfx::TColor(c)));
  const TSL_PositionAlignEdges& a = PositionAlignEdges;
  const int32_t w = GetPageSizeX(), h = GetPageSizeY();
  if (a.EdgeLeft) UIScreenWorld.Line(*UIScreenDC, a.Edges.Left, 0, a.Edges.Left, h);
  if (a.EdgeRight) UIScreenWorld.Line(*UIScreenDC, a.Edges.Right, 0, a.Edges.Right, h);
  if (a.EdgeTop) UIScreenWorld.Line(*UIScreenDC, 0, a.Edges.Top, w, a.Edges.Top);
  if (a.EdgeBottom) UIScreenWorld.Line(*UIScreenDC, 0, a.Edges.Bottom, w, a.Edges.Bottom);
}

void TSClass_Graphic::UI_UnDrawPositionAligns() {
  if (!UI_HasDrawPositionAligns()) return;
  // The guides are erased while flags and edges still describe them. For the same reason this has
  // to run before the next UI_CheckShowPositionAligns, which clears the flags and would leave the
  // old lines on the screen.
  UI_DrawPositionAligns();
  PositionAlignEdges.EdgeLeft = PositionAlignEdges.EdgeTop = PositionAlignEdges.EdgeRight =
      PositionAlignEdges.EdgeBottom = false;
}

// Finds the drop target under the pointer, using the world system passed in rather than the
// editor's own. The selected element comes first, even if it is a group member; then the top-level
// elements are searched from the last to the first, so the later one wins where they overlap.
// Accept is true exactly when an element is answered.
TSClass_GraphicElementar* TSClass_Graphic::DragOver(const TWO_System& World, TPoint MPos,
                                                    const std::set<uint16_t>& WantedTypes, bool& Accept) {
  Accept = false;
  const TPoint P{int32_t(std::lround(World.ConXW(MPos.X))), int32_t(std::lround(World.ConYW(MPos.Y)))};
  if (Q4_SelectedElement && WantedTypes.count(KindOf(Q4_SelectedElement)) && Inside(Q4_SelectedElement->ExtR, P)) {
    Accept = true;
    return Q4_SelectedElement;
  }
  if (TSClass_GraphicObjects* objects = GraphicObjects())
    for (int i = objects->Count() - 1; i >= 0; --i)
      if (TSClass_GraphicElementar* e = objects->Element(i);
          e && WantedTypes.count(KindOf(e)) && Inside(e->ExtR, P)) {
        Accept = true;
        return e;
      }
  return nullptr;
}

}  // namespace stavix
