/*
 * Implements an ellipse and a circle element, each kept as a centre and size in a placement block,
 * with a fill sign and outline beside it. SetExtention turns centre and size into the box ExtR,
 * from which the fill regions and the circle's move limits are taken, so the box must follow every
 * change of the placement. In a drag, CheckByXByY limits the values, DrawFaks previews them and
 * CornerMove stores the result. The ellipse passes its drag limits and scaling to shared ellipse
 * helpers, while the circle does its own and treats a corner's ByX as the new radius, not as an
 * offset.
 */
#include "graphics/TS_DrawEllipse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <numbers>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GraphicRound.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DrawEllipse, TSClass_GraphicElementar)
STAVIX_IMPLEMENT_CLASS(TSClass_DrawCircle, TSClass_GraphicElementar)

void AddDrawEllipseClasses() {
  // The once flag makes repeated or concurrent calls harmless: the registration runs a single
  // time. The sign and outline classes go first because both elements create a child of that kind.
  static std::once_flag once;
  std::call_once(once, [] {
    AddSignOutLineClasses();
    AddImplementedClass(TSClass_DrawEllipse::StaticClassInfo());
    AddImplementedClass(TSClass_DrawCircle::StaticClassInfo());
  });
}

TGraphicRegion EllipticRegion(int32_t l, int32_t t, int32_t r, int32_t b) {
  TGraphicRegion g;
  // Corners may come in either order. After the swaps w and h cannot be negative, so the size test
  // below needs to check the upper limit only.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // Widened to 64 bits because the difference of two int32_t coordinates can exceed the int32_t
  // range.
  const int64_t w = int64_t(r) - l, h = int64_t(b) - t;
  if (w > kEllipticRegionMaxSize || h > kEllipticRegionMaxSize) return g;
  // The centre is kept as a double so that a box of odd size is not shifted by half a unit before
  // rounding.
  const double cx = (double(l) + r) / 2, cy = (double(t) + b) / 2, rx = double(w) / 2, ry = double(h) / 2;
  // About one point per two units of the circumference, at least 16 and at most 256.
  const int32_t n = std::clamp(int32_t((rx + ry) * std::numbers::pi / 2), 16, 256);
  // A box of 100 by 50 has rx 50 and ry 25, and 75 * pi / 2 = 117.8 is cut to 117 points. A 10 by
  // 10 box gives 15 and is raised to 16. A box of zero size still yields 16 coinciding points, so
  // an empty result means too large, not degenerate.
  g.Points.reserve(size_t(n));
  // The walk starts at the rightmost point and stops one step short of the full turn; the first
  // point is not repeated at the end.
  for (int32_t i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    g.Points.push_back(TPoint{int32_t(std::lround(cx + rx * std::cos(a))), int32_t(std::lround(cy + ry * std::sin(a)))});
  }
  return g;
}

namespace {

// The elliptic region of an element's box: page units divided by the shade
// factor on vector destinations (the factor raised until the region can be
// made, at most kEllipticRegionMaxTries times), device pixels elsewhere.
TGraphicRegion ShapeRegion(const TRect& ExtR, TSL_DestType OutDest, const TWO_System& World, int32_t& ShadeFactor) {
  // Set on both paths, so the caller can rely on it: the points returned are in page units divided
  // by this factor for vector destinations, and in device pixels with factor 1 otherwise.
  ShadeFactor = 1;
  if (VectorFillDestinations & DestTypeBit(OutDest)) {
    CheckShadeFactorRect(ExtR, ShadeFactor);
    // EllipticRegion reports a box that is too large by an empty region, and each retry divides by
    // the next factor. Starting at factor 1, a box from 0 to 100000 fails at 100000, 50000 and
    // 33333 and fits at 25000, leaving ShadeFactor at 4.
    for (int32_t tries = 0; tries < kEllipticRegionMaxTries; ++tries) {
      TGraphicRegion g = EllipticRegion(ExtR.Left / ShadeFactor, ExtR.Top / ShadeFactor, ExtR.Right / ShadeFactor,
                                        ExtR.Bottom / ShadeFactor);
      if (!g.Points.empty()) return g;
      ++ShadeFactor;
    }
    // With all tries used up the caller gets an empty region and has to cope with having no shape
    // to fill.
    return TGraphicRegion{};
  }
  // The added pixel at the right and bottom gives a box whose edges map to the same pixel an
  // extent of one instead of zero.
  return EllipticRegion(World.ConWX(ExtR.Left), World.ConWY(ExtR.Top), World.ConWX(ExtR.Right) + 1,
                        World.ConWY(ExtR.Bottom) + 1);
}

TS_Stavix* FillSignDefs(const TSClass_SignOutLine* so) {
  // Null at either step, a missing holder or a holder without a sign, is passed on as null.
  const TSClass_GraphicSign* sign = so ? so->Sign() : nullptr;
  return sign ? sign->SignDefs() : nullptr;
}

void CircleFaks(gfx::DeviceContext& dc, const TWO_System& World, int32_t x, int32_t y, int32_t r) {
  World.Circle(dc, x, y, r);
}

}  // namespace

// ----------------------------------------------------------------------------- ellipse

void TSClass_DrawEllipse::InitProperties() {
  inherited::InitProperties();
  // The numbers are the child positions: SignOutLine() fetches child 2 by the same number, so the
  // two must change together.
  InitStavixClass<TSClass_GraphicBasic>(1);
  InitStavixClass<TSClass_SignOutLine>(2);
}

void TSClass_DrawEllipse::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_Ellipse);
}

String TSClass_DrawEllipse::GetUserClassName() const { return ElementNameOr(1006); }
String TSClass_DrawEllipse::GetObjName() const { return GetMessage(1006); }
TS_Stavix* TSClass_DrawEllipse::TreeViewUI_DefaultClass() const { return FillSignDefs(SignOutLine()); }

TSClass_Line* TSClass_DrawEllipse::GetOutLine() const {
  const TSClass_SignOutLine* so = SignOutLine();
  return so ? so->OutLine() : nullptr;
}

void TSClass_DrawEllipse::SetExtention() {
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  // Integer division drops an odd unit: an XWide of 101 gives a half width of 50 and a box 100
  // wide.
  const int32_t hw = b->XWide() / 2, hh = b->YWide() / 2;
  ExtR = TRect{AddSaturated(b->XPos(), -hw), AddSaturated(b->YPos(), -hh), AddSaturated(b->XPos(), hw),
               AddSaturated(b->YPos(), hh)};
  CalculateScreenRefreshRectangle();
}

void TSClass_DrawEllipse::SetPosPoint(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  SetPosPointEllipse(AMode, ActCorner, ByX, ByY);
}

void TSClass_DrawEllipse::CheckByXByY(uint8_t ActCorner, bool DrawNewPoly, bool ShiftPressed, int32_t World2,
                                      int32_t& ByX, int32_t& ByY) {
  CheckByXByYEllipse(ActCorner, DrawNewPoly, ShiftPressed, World2, ByX, ByY);
}

void TSClass_DrawEllipse::CornerMove(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed, int32_t ByX,
                                     int32_t ByY, int32_t World2) {
  CornerMoveEllipse(CalcDC, ActCorner, CtrlPressed, ByX, ByY, World2);
}

void TSClass_DrawEllipse::ScaleToNewGroupSize(const TRect& ANewRect) { ScaleToNewGroupSizeEllipse(ANewRect); }

void TSClass_DrawEllipse::DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World,
                                   uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  (void)FaxMode;
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  // Corner 0 moves the whole shape, with ByX and ByY as offsets. For a corner they are the full
  // new width and height about the unmoved centre: XPos 100 with ByX 60 spans 70 to 130.
  if (ActCorner == 0) {
    World.Ellipse(FaksDC, ExtR.Left + ByX, ExtR.Top + ByY, ExtR.Right + ByX, ExtR.Bottom + ByY);
    return;
  }
  const int32_t x = b->XPos(), y = b->YPos();
  World.Ellipse(FaksDC, x - ByX / 2, y - ByY / 2, x + ByX / 2, y + ByY / 2);
}

void TSClass_DrawEllipse::DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) {
  IGraphicElementPage* page = GetGraphicPage();
  if (!page) return;
  const TSL_ObjPKoord& p = page->ObjPosPoint();
  // The second point of the position record is read as width and height here, with the first point
  // as centre.
  auto around = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
    World.Ellipse(FaksDC, x - w / 2, y - h / 2, x + w / 2, y + h / 2);
  };
  // Status 0 draws the new shape, 2 the old one and 1 both, the old one first. Other values draw
  // nothing.
  if (p.ChangeStatus == 1 || p.ChangeStatus == 2)
    around(p.OldNewPointX1, p.OldNewPointY1, p.OldNewPointX2, p.OldNewPointY2);
  if (p.ChangeStatus == 0 || p.ChangeStatus == 1) around(p.NewPointX1, p.NewPointY1, p.NewPointX2, p.NewPointY2);
}

TGraphicRegion TSClass_DrawEllipse::GetObjectContureRegion(TSL_DestType OutDest, const TWO_System& World,
                                                           int32_t& ShadeFactor) {
  return ShapeRegion(ExtR, OutDest, World, ShadeFactor);
}

void TSClass_DrawEllipse::DrawObjectContureToDevice(gfx::DeviceContext& DrawDC, const TWO_System& World,
                                                    TSL_DrawFillOptions Options) {
  (void)Options;
  World.Ellipse(DrawDC, ExtR.Left, ExtR.Top, ExtR.Right, ExtR.Bottom);
}

void TSClass_DrawEllipse::DrawObjectContureToIO(IGrfExpGroup* ParentClass, TSL_DrawFillOptions Options) {
  (void)Options;
  const TSClass_Line* line = GetOutLine();
  // The export takes its pen from the outline, so without a line there is nothing to add to the
  // group.
  if (!ParentClass || !line) return;
  ParentClass->AddEllipse(*line, Layer(), ExtR.Left, ExtR.Top, ExtR.Right, ExtR.Bottom);
}

// ----------------------------------------------------------------------------- circle

void TSClass_DrawCircle::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicBasic>(1);
  InitStavixClass<TSClass_SignOutLine>(2);
}

void TSClass_DrawCircle::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_Circle);
}

String TSClass_DrawCircle::GetUserClassName() const { return ElementNameOr(1007); }
String TSClass_DrawCircle::GetObjName() const { return GetMessage(1007); }
TS_Stavix* TSClass_DrawCircle::TreeViewUI_DefaultClass() const { return FillSignDefs(SignOutLine()); }

TSClass_Line* TSClass_DrawCircle::GetOutLine() const {
  const TSClass_SignOutLine* so = SignOutLine();
  return so ? so->OutLine() : nullptr;
}

int32_t TSClass_DrawCircle::Radius() const {
  const TSClass_GraphicBasic* b = Basic();
  return b ? b->XWide() : 0;
}
void TSClass_DrawCircle::SetRadius(int32_t v) {
  if (TSClass_GraphicBasic* b = Basic()) b->SetXWide(v);
}
int32_t TSClass_DrawCircle::MinRadius() const {
  const TSClass_GraphicBasic* b = Basic();
  // A missing placement block answers -1, the same value as no minimum, so callers need just one
  // test.
  return b ? b->MinXWide() : -1;
}
void TSClass_DrawCircle::SetMinRadius(int32_t v) {
  if (TSClass_GraphicBasic* b = Basic()) b->SetMinXWide(v);
}
double TSClass_DrawCircle::RRadius() const {
  const TSClass_GraphicBasic* b = Basic();
  return b ? b->RXWide() : 0.0;
}
void TSClass_DrawCircle::SetRRadius(double v) {
  if (TSClass_GraphicBasic* b = Basic()) b->SetRXWide(v);
}

void TSClass_DrawCircle::GetMinXY(int32_t& AMinX, int32_t& AMinY) const {
  const int32_t m = MinRadius();
  // The -1 mark is passed through before doubling, which would turn it into -2. A real minimum
  // radius is doubled to the box size: 20 gives 40 by 40.
  if (m == -1) {
    AMinX = AMinY = -1;
    return;
  }
  AMinX = AMinY = AddSaturated(m, m);
}

void TSClass_DrawCircle::CalcWorldCoord() {
  inherited::CalcWorldCoord();
  const IGraphicElementPage* page = GetGraphicPage();
  // Written after the inherited pass so that this value stays. The X scale alone determines the
  // real radius, and without a page it becomes 0.
  SetRRadius(page ? Radius() * page->ScaleX() : 0.0);
}

void TSClass_DrawCircle::SetExtention() {
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  // XWide is the radius here, so it is not halved as in the ellipse: XPos 100 with XWide 30 gives
  // a box from 70 to 130.
  const int32_t r = b->XWide();
  ExtR = TRect{AddSaturated(b->XPos(), -r), AddSaturated(b->YPos(), -r), AddSaturated(b->XPos(), r),
               AddSaturated(b->YPos(), r)};
  CalculateScreenRefreshRectangle();
}

void TSClass_DrawCircle::SetPosPoint(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  IGraphicElementPage* page = GetGraphicPage();
  const TSClass_GraphicBasic* b = Basic();
  if (!page || !b) return;
  TSL_ObjPKoord& p = page->ObjPosPoint();
  p.ObjFixed = IsFixed() ? 1 : 0;
  p.ObjPointType = PPT_Circ;
  p.ObjPointX1 = b->XPos();
  p.ObjPointY1 = b->YPos();
  p.ObjPointX2 = b->XWide();
  p.ObjPointWX1 = b->RXPos();
  p.ObjPointWY1 = b->RYPos();
  p.ObjPointWX2 = b->RXWide();
  // In modes other than 2 the record shows the stored placement, with the radius in ObjPointX2.
  // Mode 2 goes on to apply the running drag.
  if (AMode != 2) return;
  if (ActCorner == 0) {
    p.ObjPointX1 += ByX;
    p.ObjPointY1 += ByY;
  } else if (ActCorner <= 4) {
    // Assigned, not added, because ByX already is the new radius when a corner is dragged.
    p.ObjPointX2 = ByX;
  }
  // The real-world values copied from the block belong to the position before the drag, so they
  // are derived again from the shifted page values.
  p.ObjPointWX1 = page->GetWX(p.ObjPointX1);
  p.ObjPointWY1 = page->GetWY(p.ObjPointY1);
  p.ObjPointWX2 = page->ScaleX() * p.ObjPointX2;
}

void TSClass_DrawCircle::CheckByXByY(uint8_t ActCorner, bool DrawNewPoly, bool ShiftPressed, int32_t World2,
                                     int32_t& ByX, int32_t& ByY) {
  (void)DrawNewPoly;
  (void)ShiftPressed;
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  const int32_t R = b->XWide();
  if (ActCorner == 0) {
    if (IsFixed()) ByX = ByY = 0;
    if (!CanMoveH()) ByX = 0;
    if (!CanMoveV()) ByY = 0;
    if (ByX == 0 && ByY == 0) return;
  } else if (IsFixed() || !CanScaleH() || !CanScaleV()) {
    // A corner's result is a radius, so a refused resize answers with the present radius; zero
    // would collapse the circle. Scaling must be allowed in both directions because a circle grows
    // in both at once.
    ByX = ByY = R;
    return;
  }
  const IGraphicElementGroup* g = GetGroup();
  if (ActCorner == 0) {
    if (!g) return;
    const TRect G = g->GroupExtent();
    // G.Left - ExtR.Left is the furthest move to the left that stays in the group. With a group
    // from 0 to 200 and a box from 150 to 190, a ByX of 30 is cut to 10. For a box larger than the
    // group, the right and bottom limits are applied last and win.
    if (ByX < G.Left - ExtR.Left) ByX = G.Left - ExtR.Left;
    if (ByX > G.Right - ExtR.Right) ByX = G.Right - ExtR.Right;
    if (ByY < G.Top - ExtR.Top) ByY = G.Top - ExtR.Top;
    if (ByY > G.Bottom - ExtR.Bottom) ByY = G.Bottom - ExtR.Bottom;
    return;
  }
  const int32_t x = b->XPos(), y = b->YPos();
  // Dragging right enlarges the circle at corners 2 and 4 and shrinks it at the others: radius 50
  // with ByX 10 gives 60 or 40. ByY has no influence.
  int32_t r = (ActCorner == 2 || ActCorner == 4) ? AddSaturated(R, ByX) : AddSaturated(R, -ByX);
  if (g) {
    const TRect G = g->GroupExtent();
    // The radius is cut to the nearest group edge, first across, then down. A centre at (100, 30)
    // in a group of 200 by 200 turns a radius of 120 into 100 and then 30. World2 is applied last
    // and so outranks the group limits.
    if (x - r < G.Left) r = x - G.Left;
    if (r + x > G.Right) r = G.Right - x;
    int32_t s = r;
    if (y - s < G.Top) s = y - G.Top;
    if (s + y > G.Bottom) s = G.Bottom - y;
    if (s < World2) s = World2;
    ByX = ByY = s;
    return;
  }
  if (b->MinXWide() != -1 && r < b->MinXWide()) r = b->MinXWide();
  // A drag past the centre makes r negative; this floor catches it even when no minimum radius is
  // set.
  if (r < World2) r = World2;
  ByX = ByY = r;
}

void TSClass_DrawCircle::CornerMove(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed, int32_t ByX,
                                    int32_t ByY, int32_t World2) {
  (void)ActCorner;
  (void)CtrlPressed;
  (void)ByY;
  (void)World2;
  SetRadius(ByX);
  if (const IGraphicElementPage* page = GetGraphicPage()) SetRRadius(page->ScaleX() * ByX);
  // Handed over before CalcDraw, while the rectangle still covers the circle at its old radius.
  AddRectToUpdOld(ScreenRefreshRectangle);
  CalcDraw(CalcDC);
  CalcWorldCoord();
}

void TSClass_DrawCircle::ScaleToNewGroupSize(const TRect& ANewRect) {
  const IGraphicElementGroup* g = GetGroup();
  TSClass_GraphicBasic* b = Basic();
  if (!g || !b) return;
  const TRect G = g->GroupExtent();
  const int32_t gw = G.Right - G.Left, gh = G.Bottom - G.Top;
  // A group without extent on an axis has no ratio, so that axis keeps its scale and the division
  // by zero is avoided.
  const double gx = gw != 0 ? double(ANewRect.Right - ANewRect.Left) / gw : 1.0;
  const double gy = gh != 0 ? double(ANewRect.Bottom - ANewRect.Top) / gh : 1.0;
  b->SetXPos(ANewRect.Left + RoundHalfEven((b->XPos() - G.Left) * gx));
  b->SetYPos(ANewRect.Top + RoundHalfEven((b->YPos() - G.Top) * gy));
  // The smaller factor keeps the circle round, and the absolute values keep the radius positive if
  // the new rectangle is mirrored. Going from 200 by 100 to 400 by 100 moves the centre by factor
  // 2 across but leaves a radius of 20 unchanged.
  b->SetXWide(RoundHalfEven(b->XWide() * std::min(std::abs(gx), std::abs(gy))));
  SetExtention();
  CalcWorldCoord();
}

void TSClass_DrawCircle::DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World,
                                  uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  (void)FaxMode;
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  if (ActCorner == 0)
    CircleFaks(FaksDC, World, b->XPos() + ByX, b->YPos() + ByY, b->XWide());
  else
    CircleFaks(FaksDC, World, b->XPos(), b->YPos(), ByX);
}

void TSClass_DrawCircle::DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) {
  IGraphicElementPage* page = GetGraphicPage();
  if (!page) return;
  const TSL_ObjPKoord& p = page->ObjPosPoint();
  // The status values work as for the ellipse, but the X2 fields hold the radius and the Y2 fields
  // are not read.
  if (p.ChangeStatus == 1 || p.ChangeStatus == 2)
    CircleFaks(FaksDC, World, p.OldNewPointX1, p.OldNewPointY1, p.OldNewPointX2);
  if (p.ChangeStatus == 0 || p.ChangeStatus == 1) CircleFaks(FaksDC, World, p.NewPointX1, p.NewPointY1, p.NewPointX2);
}

TGraphicRegion TSClass_DrawCircle::GetObjectContureRegion(TSL_DestType OutDest, const TWO_System& World,
                                                          int32_t& ShadeFactor) {
  return ShapeRegion(ExtR, OutDest, World, ShadeFactor);
}

void TSClass_DrawCircle::DrawObjectContureToDevice(gfx::DeviceContext& DrawDC, const TWO_System& World,
                                                   TSL_DrawFillOptions Options) {
  (void)Options;
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  // Drawn from the centre and radius directly, not from ExtR, unlike the ellipse.
  World.Circle(DrawDC, b->XPos(), b->YPos(), b->XWide());
}

void TSClass_DrawCircle::DrawObjectContureToIO(IGrfExpGroup* ParentClass, TSL_DrawFillOptions Options) {
  (void)Options;
  const TSClass_Line* line = GetOutLine();
  const TSClass_GraphicBasic* b = Basic();
  if (!ParentClass || !line || !b) return;
  ParentClass->AddCircle(*line, Layer(), b->XPos(), b->YPos(), b->XWide());
}

}  // namespace stavix
