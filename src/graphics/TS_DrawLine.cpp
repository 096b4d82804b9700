/*
 * Implements a straight line element, stored as a start point and a signed vector, XWide by YWide,
 * with its pen in an outline holder and a separate attribute block. Corner 1 stands for the start,
 * corner 4 for the end and corner 0 for the whole line. CheckByXByY limits the offsets of a drag,
 * DrawFaks previews them and CornerMove writes them back, after which RotateWell brings the vector
 * into its normal direction. BeforeTSStore and AfterTSStore work as a pair: the first may take the
 * attribute block out, the second puts it back.
 */
#include "graphics/TS_DrawLine.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "core/Ext_math.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_GraphicAttributes.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_OutLine, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DrawLine, TSClass_GraphicElementar)

void AddDrawLineClasses() {
  // Runs the registration once however often it is called. The line and attribute classes come
  // along because the element creates children of them.
  static std::once_flag once;
  std::call_once(once, [] {
    AddLineClasses();
    AddGraphicAttributeClasses();
    AddImplementedClass(TSClass_OutLine::StaticClassInfo());
    AddImplementedClass(TSClass_DrawLine::StaticClassInfo());
  });
}

// ----------------------------------------------------------------------------- outline holder

void TSClass_OutLine::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Line>(1);
}

String TSClass_OutLine::GetUserClassName() const { return GetMessage(2494); }

// ----------------------------------------------------------------------------- line element: data

StavixPtr<TS_Stavix> DetachChildByIdent(TS_Stavix& owner, uint8_t ident) {
  // Takes out the first object child with this ident and hands its ownership to the caller; null
  // when there is none. The loop ends at the first hit, so the shifted list is not walked any
  // further.
  for (int i = 0; i < owner.Count(); ++i) {
    TS_Object* item = owner.Items()[size_t(i)];
    if (item->FIdent == ident && item->IsObject()) {
      // The item is still used after this call, so AtDelete must only unlink it from the list and
      // not destroy it.
      owner.AtDelete(i);
      auto* child = static_cast<TS_Stavix*>(item);
      // Cleared so that the detached child does not point to an owner that no longer lists it.
      child->ParentStavix = nullptr;
      return StavixPtr<TS_Stavix>(child);
    }
  }
  return nullptr;
}

namespace {


bool LineNear(TPoint p, TPoint c) {
  // A square test with the limit included. The 64-bit difference cannot overflow for coordinates
  // at opposite ends of the range.
  return std::abs(int64_t(p.X) - c.X) <= SnapDistance && std::abs(int64_t(p.Y) - c.Y) <= SnapDistance;
}

}  // namespace

void TSClass_DrawLine::InitProperties() {
  inherited::InitProperties();
  // The attribute block's position 3 is used again by GetAttributes, BeforeTSStore and
  // AfterTSStore, so these numbers must stay in step.
  InitStavixClass<TSClass_GraphicBasic>(1);
  InitStavixClass<TSClass_OutLine>(2);
  InitStavixClass<TSClass_GraphicElementAttributes>(3);
}

void TSClass_DrawLine::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // A starting value; CheckByXByY and CornerMove replace it with their World2. SetExtention uses
  // it as the half thickness of a flat line's box.
  MinElementSize = 2;
  if (TSClass_GraphicElementAttributes* a = GetAttributes()) a->AttributeType = ATTRIBUTES_GetType();
}

void TSClass_DrawLine::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_Line);
  if (TSClass_GraphicElementAttributes* a = GetAttributes()) a->AttributeType = ATTRIBUTES_GetType();
}

void TSClass_DrawLine::BeforeTSStore() {
  inherited::BeforeTSStore();
  const TSClass_GraphicElementAttributes* a = GetAttributes();
  // An empty attribute block is kept out of the element while it is stored. Until AfterTSStore
  // runs, FStoredAttributes is its sole owner.
  if (a && a->IsEmpty()) FStoredAttributes = DetachChildByIdent(*this, 3);
}

void TSClass_DrawLine::AfterTSStore() {
  // release() passes ownership back to the element, and this happens before the inherited step so
  // that the base finds the children complete. If nothing was detached, nothing is put back.
  if (FStoredAttributes) SetObject(3, FStoredAttributes.release());
  inherited::AfterTSStore();
}

String TSClass_DrawLine::GetUserClassName() const {
  return ElementNameOr(1027);
}

String TSClass_DrawLine::GetObjName() const { return GetMessage(1027); }

TS_Stavix* TSClass_DrawLine::TreeViewUI_DefaultClass() const { return GetOutLine(); }

TSClass_Line* TSClass_DrawLine::GetOutLine() const {
  const TSClass_OutLine* o = LineOutLine();
  return o ? o->Line() : nullptr;
}

TSClass_GraphicElementAttributes* TSClass_DrawLine::GetAttributes() const {
  return GetChild<TSClass_GraphicElementAttributes>(3);
}

TPoint TSClass_DrawLine::StartPoint() const {
  const TSClass_GraphicBasic* b = Basic();
  return b ? b->XYPos() : TPoint{};
}

TPoint TSClass_DrawLine::EndPoint() const {
  const TSClass_GraphicBasic* b = Basic();
  return b ? b->XYPosWide() : TPoint{};
}

// ----------------------------------------------------------------------------- drawing and extent

void TSClass_DrawLine::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) {
  (void)DrawOpt;
  const TSClass_Line* line = GetOutLine();
  // One target is enough, a device or an export group; DrawWorld receives both and either may be
  // null.
  if (!line || (!DrawDC && !ParentClass)) return;
  const TPoint s = StartPoint(), e = EndPoint();
  line->DrawWorld(DrawDC, ParentClass, World, Layer(), s.X, s.Y, e.X, e.Y, Render.PrintLineFactor);
}

void TSClass_DrawLine::SetExtention() {
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  const TPoint s = StartPoint(), e = EndPoint();
  // Min and max are needed because XWide can be negative even after RotateWell, for a line that
  // slants to the left.
  ExtR = TRect{std::min(s.X, e.X), std::min(s.Y, e.Y), std::max(s.X, e.X), std::max(s.Y, e.Y)};
  const int32_t m = MinElementSize;
  // A line without width or height would have an empty box. With MinElementSize 2 a level line at
  // y 50 gets Top 48 and Bottom 52, and a line of no length becomes a small square.
  if (b->XWide() == 0) {
    ExtR.Left = b->XPos() - m;
    ExtR.Right = b->XPos() + m;
  }
  if (b->YWide() == 0) {
    ExtR.Top = b->YPos() - m;
    ExtR.Bottom = b->YPos() + m;
  }
  CalculateScreenRefreshRectangle();
}

void TSClass_DrawLine::DoSetElementRectangle(const TElementRectangle& value) {
  if (TSClass_GraphicBasic* b = Basic()) b->SetElementRectangle(value);
  // The caller's vector may point either way, so it is normalised before the extent and the
  // real-world values are derived.
  RotateWell();
  SetExtention();
  CalcWorldCoord();
}

void TSClass_DrawLine::RotateWell() {
  TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  const int32_t w = b->XWide(), h = b->YWide();
  // Swaps the two ends when the vector has a negative YWide, or is level with a negative XWide.
  // Start (100, 80) with vector (-30, -50) becomes start (70, 30) with vector (30, 50): the same
  // line, but the ends trade their corner numbers.
  if (h < 0 || (h == 0 && w < 0)) {
    b->SetElementRectangle(TElementRectangle{b->XPos() + w, b->YPos() + h, -w, -h});
  }
  // Done even when nothing was swapped, because CornerMove changes the vector and leaves this
  // update to RotateWell.
  CalcWorldCoord();
}

void TSClass_DrawLine::CalcWorldCoord() {
  inherited::CalcWorldCoord();
  TSClass_GraphicBasic* b = Basic();
  const IGraphicElementPage* page = GetGraphicPage();
  if (!b || !page) return;
  // The sign is flipped on the value in the block, so this relies on the inherited call having set
  // it afresh. Otherwise repeated calls, as in DoSetElementRectangle, would flip it back and
  // forth.
  if (!page->XAxisInDrawingDirection()) b->SetRXWide(-b->RXWide());
  if (!page->YAxisInDrawingDirection()) b->SetRYWide(-b->RYWide());
}

// ----------------------------------------------------------------------------- selection and feedback

bool TSClass_DrawLine::CheckSelectableOnPoint(TPoint MousePos, int32_t SelWide) {
  const TPoint s = StartPoint(), e = EndPoint();
  double fx = 0, fy = 0;
  if (!Ext_math::PerpendicularFoot(fx, fy, TDoublePoint{double(MousePos.X), double(MousePos.Y)},
                         TDoublePoint{double(s.X), double(s.Y)}, TDoublePoint{double(e.X), double(e.Y)}))
    return false;
  // The distance from the mouse to its foot on the line is tested per axis, and a distance equal
  // to SelWide is already a miss.
  return std::abs(MousePos.X - fx) < SelWide && std::abs(MousePos.Y - fy) < SelWide;
}

void TSClass_DrawLine::SelectionOutline(gfx::DeviceContext& DrawDC, const TWO_System& World, int32_t SelRWide,
                                        TPoint PositionPoint, const std::vector<TPoint>& AnchorPoints) {
  // An X of -1 marks an unset point, which matches nothing. An end that coincides with the
  // position point or an anchor gets no handle here.
  auto same = [](TPoint a, TPoint b) { return a.X != -1 && a.X == b.X && a.Y == b.Y; };
  auto excluded = [&](TPoint p) {
    if (same(PositionPoint, p)) return true;
    return std::any_of(AnchorPoints.begin(), AnchorPoints.end(), [&](const TPoint& a) { return same(a, p); });
  };
  for (const TPoint p : {StartPoint(), EndPoint()}) {
    if (excluded(p)) continue;
    const int32_t x = World.ConWX(p.X), y = World.ConWY(p.Y), w = SelRWide;
    DrawDC.Rectangle(x - w, y - w, x + w + 1, y + w + 1);
  }
}

void TSClass_DrawLine::DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World,
                                uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  (void)FaxMode;
  const TPoint s = StartPoint(), e = EndPoint();
  // Unlike a circle's corner, ByX and ByY are offsets in each case. A line has no corners 2 and 3,
  // so other numbers draw nothing.
  switch (ActCorner) {
    case 0: World.Line(FaksDC, s.X + ByX, s.Y + ByY, e.X + ByX, e.Y + ByY); break;
    case 1: World.Line(FaksDC, s.X + ByX, s.Y + ByY, e.X, e.Y); break;
    case 4: World.Line(FaksDC, s.X, s.Y, e.X + ByX, e.Y + ByY); break;
    default: break;
  }
}

void TSClass_DrawLine::DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) {
  IGraphicElementPage* page = GetGraphicPage();
  if (!page) return;
  const TSL_ObjPKoord& p = page->ObjPosPoint();
  // Status 1 draws the old and the new line, 2 the old one and 0 the new one. Both points are line
  // ends here, not a position and a size.
  if (p.ChangeStatus == 1 || p.ChangeStatus == 2)
    World.Line(FaksDC, p.OldNewPointX1, p.OldNewPointY1, p.OldNewPointX2, p.OldNewPointY2);
  if (p.ChangeStatus == 0 || p.ChangeStatus == 1)
    World.Line(FaksDC, p.NewPointX1, p.NewPointY1, p.NewPointX2, p.NewPointY2);
}

void TSClass_DrawLine::SetPosPoint(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  inherited::SetPosPoint(AMode, ActCorner, ByX, ByY);
  IGraphicElementPage* page = GetGraphicPage();
  if (!page) return;
  TSL_ObjPKoord& p = page->ObjPosPoint();
  p.ObjPointType = PPT_Line;
  // The inherited call leaves the size in the second point; adding the start makes it the end
  // point. X1 of 100 and a width of 40 give 140.
  p.ObjPointX2 += p.ObjPointX1;
  p.ObjPointY2 += p.ObjPointY1;
  p.ObjPointWX2 = page->XAxisInDrawingDirection() ? p.ObjPointWX1 + p.ObjPointWX2 : p.ObjPointWX1 - p.ObjPointWX2;
  p.ObjPointWY2 = page->YAxisInDrawingDirection() ? p.ObjPointWY1 + p.ObjPointWY2 : p.ObjPointWY1 - p.ObjPointWY2;
}

bool TSClass_DrawLine::SnapPoint(const IGraphicElementPage* ThePage, TPoint MousePnt, TPoint& SPoint) {
  (void)ThePage;
  // The start is tried first and wins if both ends are near. SPoint is left untouched when neither
  // is.
  for (const TPoint p : {StartPoint(), EndPoint()}) {
    if (LineNear(MousePnt, p)) {
      SPoint = p;
      return true;
    }
  }
  return false;
}

// ----------------------------------------------------------------------------- dragging

void TSClass_DrawLine::ShiftKorr(uint8_t ActCorner, bool DrawNewPoly, int32_t& ByX, int32_t& ByY) {
  (void)DrawNewPoly;
  const TSClass_GraphicBasic* b = Basic();
  if (!b || (ActCorner != 1 && ActCorner != 4)) return;
  const int32_t xw = b->XWide(), yw = b->YWide();
  const bool start = ActCorner == 1;
  // The vector the line would have after the drag. Moving the start by ByX shortens it, moving the
  // end lengthens it, hence the two signs.
  const int32_t a = start ? xw - ByX : xw + ByX;
  const int32_t c = start ? yw - ByY : yw + ByY;
  // The offsets that give the line the new vector (na, nc).
  auto apply = [&](int32_t na, int32_t nc) {
    ByX = start ? xw - na : na - xw;
    ByY = start ? yw - nc : nc - yw;
  };
  // Snaps to level, upright or diagonal. A vector of (90, 20) becomes (90, 0) since 20 is below
  // 30, while (90, 50) becomes (90, 90), the longer side setting both lengths.
  if (std::abs(c) < std::abs(a) / 3) {
    apply(a, 0);
  } else if (std::abs(a) < std::abs(c) / 3) {
    apply(0, c);
  } else {
    const int32_t m = std::max(std::abs(a), std::abs(c));
    apply(a > 0 ? m : -m, c > 0 ? m : -m);
  }
}

void TSClass_DrawLine::CheckByXByY(uint8_t ActCorner, bool DrawNewPoly, bool ShiftPressed, int32_t World2,
                                   int32_t& ByX, int32_t& ByY) {
  MinElementSize = World2;
  BasicByXByY(ActCorner, ByX, ByY);
  const TSClass_GraphicBasic* b = Basic();
  if (!b || (ByX == 0 && ByY == 0)) return;
  // Snapping comes before the group limits, so the limits have the last word and may bend the
  // snapped angle again.
  if (ShiftPressed) ShiftKorr(ActCorner, DrawNewPoly, ByX, ByY);
  if (const IGraphicElementGroup* g = GetGroup()) {
    const TRect G = g->GroupExtent();
    // Keeps the moved point p + (ByX, ByY) inside the group.
    auto keepInside = [&](TPoint p) {
      // With p.X 180 and a right edge at 200, a ByX of 50 is cut to 20. The inner max keeps the
      // upper bound from falling below the lower one, which std::clamp requires.
      ByX = std::clamp(p.X + ByX, G.Left, std::max(G.Left, G.Right)) - p.X;
      ByY = std::clamp(p.Y + ByY, G.Top, std::max(G.Top, G.Bottom)) - p.Y;
    };
    if (ActCorner == 0 || ActCorner == 1) keepInside(StartPoint());
    // When the whole line moves, the end is checked with the offsets already corrected for the
    // start, so both checks act on the same move.
    if (ActCorner == 0 || ActCorner == 4) keepInside(EndPoint());
  }
  // A dragged point never lands on the other end: the line keeps a length.
  if ((ActCorner == 1 && ByX == b->XWide() && ByY == b->YWide()) ||
      (ActCorner == 4 && ByX == -b->XWide() && ByY == -b->YWide()))
    ByX += World2;
}

void TSClass_DrawLine::CornerMove(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed, int32_t ByX,
                                  int32_t ByY, int32_t World2) {
  (void)CtrlPressed;
  MinElementSize = World2;
  TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  // Must come before the change, while the rectangle still covers the old line.
  AddRectToUpdOld(ScreenRefreshRectangle);
  if (ActCorner == 1) {
    // The vector gives up what the start gains, so the end stays put: start 10, width 100 and ByX
    // 20 give start 30, width 80 and the end still at 110.
    b->SetElementRectangle(TElementRectangle{b->XPos() + ByX, b->YPos() + ByY, b->XWide() - ByX, b->YWide() - ByY});
  } else if (ActCorner == 4) {
    b->SetXWide(b->XWide() + ByX);
    b->SetYWide(b->YWide() + ByY);
  }
  RotateWell();
  CalcDraw(CalcDC);
}

void TSClass_DrawLine::ScaleToNewGroupSize(const TRect& ANewRect) {
  const IGraphicElementGroup* g = GetGroup();
  TSClass_GraphicBasic* b = Basic();
  if (!g || !b) return;
  const TRect G = g->GroupExtent();
  const int32_t gw = G.Right - G.Left, gh = G.Bottom - G.Top;
  // An empty group extent keeps that axis.
  const double fx = gw != 0 ? double(ANewRect.Right - ANewRect.Left) / gw : 1.0;
  const double fy = gh != 0 ? double(ANewRect.Bottom - ANewRect.Top) / gh : 1.0;
  // Position and vector are scaled per axis, so the slope can change. Going from a group of 0 to
  // 200 to one of 0 to 300 turns XPos 50 and XWide 100 into 75 and 150.
  b->SetElementRectangle(TElementRectangle{ANewRect.Left + RoundHalfEven((b->XPos() - G.Left) * fx),
                                           ANewRect.Top + RoundHalfEven((b->YPos() - G.Top) * fy),
                                           RoundHalfEven(b->XWide() * fx), RoundHalfEven(b->YWide() * fy)});
  SetExtention();
  CalcWorldCoord();
}

}  // namespace stavix
