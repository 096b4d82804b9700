/*
 * Implements a graphic element built from a list of vertices, drawn as an open or closed polyline
 * or as a smoothed curve. The vertices decide the shape: the placement rectangle and ExtR are
 * worked out from them by SetExtention, and real (world) coordinates are derived from page
 * coordinates afterwards, so an edit changes vertices first, then the extent, then the world
 * values. Drag previews draw a mapped working copy and leave the stored vertices alone, while the
 * matching move methods write to them. Vertex editing shares ActSelPunkt, which holds the selected
 * vertex index plus one, with 0 for no selection.
 */
#include "graphics/TS_DrawPolyLine.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GraphicRound.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_GraphicAttributes.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_SignOutLine.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DrawPolyLine, TSClass_GraphicElementar)

void AddDrawPolyLineClasses() {
  // Repeated or concurrent calls register the classes a single time; later callers return once the
  // first registration has finished.
  static std::once_flag once;
  std::call_once(once, [] {
    AddPolyPointsClasses();  // point lists, curve settings, sign-outline pairs
    AddGraphicAttributeClasses();
    AddImplementedClass(TSClass_DrawPolyLine::StaticClassInfo());
  });
}

namespace {

constexpr gfx::TColor kPolyHandleGrey = 0x808080;
constexpr gfx::TColor kPolyHandleSilver = 0xC0C0C0;

// Smallest rectangle covering both. An all-zero rectangle is not treated as empty: joined with
// 10..20 it gives 0..20.
TRect PolyRectUnion(const TRect& a, const TRect& b) {
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

// All four borders count as inside, so a point exactly on the group edge is accepted. The
// rectangle must be ordered, with Left <= Right and Top <= Bottom.
bool PolyInRect(const TRect& r, int32_t x, int32_t y) {
  return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom;
}

std::vector<TDoublePoint> PolyDoublePoints(const std::vector<TPoint>& pts) {
  std::vector<TDoublePoint> out;
  out.reserve(pts.size());
  for (const TPoint& p : pts) out.push_back(TDoublePoint{double(p.X), double(p.Y)});
  return out;
}

// A working copy of the vertices (break flags and real coordinates kept)
// with each vertex mapped by f.
template <class F>
StavixPtr<TSClass_PolyPoints> PolyMappedCopy(const TSClass_PolyPoints& src, F f) {
  // The copy is a root object without a parent, so the element's own child list is not touched and
  // the copy ends with the smart pointer.
  auto copy = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
  copy->ReserveItems(size_t(src.Count()));
  for (int i = 0; i < src.Count(); ++i) {
    const TSClass_PolyPoint* p = src.PointAt(i);
    const TPoint m = f(TPoint{p->X(), p->Y()});
    // RX and RY are passed on unmapped and so still describe the old position; only X and Y of the
    // copy follow f.
    copy->AddPoint(m.X, m.Y, p->RX(), p->RY(), p->Unstetig());
  }
  return copy;
}

}  // namespace

// ----------------------------------------------------------------------------- data

void TSClass_DrawPolyLine::InitProperties() {
  inherited::InitProperties();
  // The numbers are the child idents that the accessors look up, for example 4 in GetAttributes
  // and 1 in the tree view, so they must stay in step with those lookups.
  InitStavixClass<TSClass_GraphicBasic>(1);
  InitStavixClass<TSClass_SignOutLine>(2);
  InitStavixClass<TSClass_PolyPoints>(3);
  InitStavixClass<TSClass_GraphicElementAttributes>(4);
  InitStavixClass<TSClass_PolyCurve>(5);
}

void TSClass_DrawPolyLine::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  ActSelPunkt = 0;
}

void TSClass_DrawPolyLine::SetDefaults() {
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_PolyLine);
  // The type follows IsClosed, so an element with two or fewer vertices starts as type 2.
  if (TSClass_GraphicElementAttributes* a = GetAttributes()) a->AttributeType = ATTRIBUTES_GetType();
  inherited::SetDefaults();
}

// Takes empty attributes out of the child list for the time of storing, so that they are not
// written. AfterTSStore must follow to put them back; until then the element lacks this child.
void TSClass_DrawPolyLine::BeforeTSStore() {
  inherited::BeforeTSStore();
  // The open or closed state depends on the fill and the vertex count, which may have changed
  // since the type was last set, so the type is checked before it is stored.
  ATTRIBUTES_CheckType();
  FStoredAttributes.reset();
  TSClass_GraphicElementAttributes* a = GetAttributes();
  if (!a || !a->IsEmpty()) return;
  const int at = IndexOf(a);
  if (at < 0) return;
  // AtDelete removes the entry without freeing the object, which is still used below; ownership
  // passes to FStoredAttributes, and the old index is remembered for the way back.
  AtDelete(at);
  a->ParentStavix = nullptr;
  FStoredAttributes.reset(a);
  FStoredAttributesAt = at;
}

void TSClass_DrawPolyLine::AfterTSStore() {
  // Back at its place, so that the children keep their order.
  if (FStoredAttributes) {
    TS_Stavix* a = FStoredAttributes.release();
    a->ParentStavix = this;
    // The index is limited to the current child count. If the attributes stood at 3 and two
    // children are left, they go in at 2, the end of the list.
    AtInsert(std::min(FStoredAttributesAt, Count()), a);
  }
  inherited::AfterTSStore();
}

String TSClass_DrawPolyLine::GetUserClassName() const {
  const String name = Basic() ? Basic()->ElementName() : String();
  // A name given to the element wins; the general message text serves when the name is empty or
  // the placement block is missing.
  return name.empty() ? GetMessage(1005) : name;
}

// The tree differs from the child list: curve settings and attributes are hung below the
// sign-outline pair instead of directly below the element, and the vertex list gets no node here.
// Without the pair the method stops after the placement block.
void TSClass_DrawPolyLine::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  if (TS_Stavix* basic = GetChild(1)) TreeViewUI_AddChildClass(basic);
  TSClass_SignOutLine* pair = SignOutLinePair();
  if (!pair) return;
  TreeViewUI_AddChildClass(pair);
  if (TSClass_PolyCurve* curve = PolyCurve()) pair->TreeViewUI_AddChildClass(curve);
  if (TSClass_GraphicElementAttributes* attributes = GetAttributes()) pair->TreeViewUI_AddChildClass(attributes);
}

TS_Stavix* TSClass_DrawPolyLine::TreeViewUI_DefaultClass() const {
  const TSClass_SignOutLine* pair = SignOutLinePair();
  const TSClass_GraphicSign* sign = pair ? pair->Sign() : nullptr;
  return sign ? sign->SignDefs() : nullptr;
}

String TSClass_DrawPolyLine::GetObjName() const {
  return GetMessage(1005) + u" (" + IntToStr(PointCount()) + u")";
}

bool TSClass_DrawPolyLine::KeepInSectionBreakOff() const { return PointCount() > 1; }

// The result is computed, not stored: it changes when a fill is set or removed, or when the vertex
// count passes two.
int32_t TSClass_DrawPolyLine::ATTRIBUTES_GetType() const { return IsClosed() ? 1 : 2; }

TSClass_Line* TSClass_DrawPolyLine::GetOutLine() const {
  const TSClass_SignOutLine* so = SignOutLinePair();
  return so ? so->OutLine() : nullptr;
}

TSClass_GraphicElementAttributes* TSClass_DrawPolyLine::GetAttributes() const {
  return GetChild<TSClass_GraphicElementAttributes>(4);
}

int TSClass_DrawPolyLine::PointCount() const {
  const TSClass_PolyPoints* pp = PolyPoints();
  return pp ? pp->Count() : 0;
}

TStavixPolyCurveType TSClass_DrawPolyLine::CurrentCurveType() const {
  const TSClass_PolyCurve* c = PolyCurve();
  return c ? c->PolyCurveType() : tspdt_linear;
}

// Quality matters for the two smoothed types; for other types 0 is returned whatever the curve
// settings hold.
int32_t TSClass_DrawPolyLine::CurrentCurveQuality() const {
  const TSClass_PolyCurve* c = PolyCurve();
  if (!c) return 0;
  const TStavixPolyCurveType t = c->PolyCurveType();
  return t == tspdt_spline || t == tspdt_bezier ? c->SplineQuality() : 0;
}

// Closed is derived from the fill, as no flag is stored for it. It takes at least three vertices
// and either a main sign with a non-zero index or a background colour other than white. A triangle
// with sign index 0 and a white background therefore counts as open. Extent, drawing, smoothing
// and attribute type depend on this answer, so a fill change can alter the geometry too.
bool TSClass_DrawPolyLine::IsClosed() const {
  if (PointCount() <= 2) return false;
  const TSClass_SignOutLine* so = SignOutLinePair();
  const TSClass_GraphicSign* sign = so ? so->Sign() : nullptr;
  if (!sign) return false;
  const TSClass_MergedSign* defs = sign->SignDefs();
  const TSClass_SingleSign* main = defs ? defs->MainSign(1) : nullptr;
  if (main && main->Index() != 0) return true;
  return sign->Colors() && sign->Colors()->BackColor() != 0xFFFFFF;
}

// Ind counts from 0, unlike ActSelPunkt. P keeps its old value when the result is false.
bool TSClass_DrawPolyLine::GetPoint(int Ind, TPoint& P) const {
  if (Ind < 0 || Ind >= PointCount()) return false;
  const TSClass_PolyPoint* p = PolyPoints()->PointAt(Ind);
  P = TPoint{p->X(), p->Y()};
  return true;
}

// Gives the smoothed curve for spline and bezier, and falls back to the plain vertices when
// smoothing yields no polygon. The result is bare points, without the break flags.
std::vector<TPoint> TSClass_DrawPolyLine::OutputPoints(bool Closed) const {
  const TSClass_PolyPoints* pp = PolyPoints();
  if (!pp) return {};
  const TStavixPolyCurveType t = CurrentCurveType();
  if (t == tspdt_spline || t == tspdt_bezier) {
    std::vector<TPoint> smoothed;
    if (pp->Spline_NeedPoly(Closed, CurrentCurveQuality(), smoothed, t)) return smoothed;
  }
  return pp->Points();
}

// Must run after X or Y of a vertex has changed, because RX and RY do not follow by themselves.
// Without a page both become 0.
void TSClass_DrawPolyLine::SetVertexWorld(TSClass_PolyPoint& P) const {
  const IGraphicElementPage* page = GetGraphicPage();
  P.SetRX(page ? page->GetWX(P.X()) : 0);
  P.SetRY(page ? page->GetWY(P.Y()) : 0);
}

// ----------------------------------------------------------------------------- drawing and export

TGraphicRegion TSClass_DrawPolyLine::GetObjectContureRegion(TSL_DestType OutDest, const TWO_System& World,
                                                            int32_t& ShadeFactor) {
  // Set before the early return, so that the caller gets a usable factor even without a vertex
  // list.
  ShadeFactor = 1;
  const TSClass_PolyPoints* pp = PolyPoints();
  if (!pp) return TGraphicRegion{};
  return pp->GetDrawRegionExt(OutDest, World, CurrentCurveType(), CurrentCurveQuality(), ShadeFactor)
      .value_or(TGraphicRegion{});
}

namespace {
bool PolyClosedFor(TSL_DrawFillOptions Options, bool isClosed) {
  // Forced closing is tested first and wins if both options are set; without either the element's
  // own state decides.
  if (Options & DrawFillOption(SLDT_ForceClosePoly)) return true;
  if (Options & DrawFillOption(SLDT_ForceOpenPoly)) return false;
  return isClosed;
}
}  // namespace

void TSClass_DrawPolyLine::DrawObjectContureToDevice(gfx::DeviceContext& DrawDC, const TWO_System& World,
                                                     TSL_DrawFillOptions Options) {
  const TSClass_PolyPoints* pp = PolyPoints();
  if (!pp) return;
  pp->DrawExt(DrawDC, World, CurrentCurveType(), PolyClosedFor(Options, IsClosed()), CurrentCurveQuality());
}

void TSClass_DrawPolyLine::DrawObjectContureToIO(IGrfExpGroup* ParentClass, TSL_DrawFillOptions Options) {
  const TSClass_Line* line = GetOutLine();
  if (!ParentClass || !line || PointCount() == 0) return;
  // The same decision goes into the smoothing and into the export call, so the computed curve and
  // the closed flag agree.
  const bool closed = PolyClosedFor(Options, IsClosed());
  const std::vector<TDoublePoint> pts = PolyDoublePoints(OutputPoints(closed));
  ParentClass->AddPolyline(*line, Layer(), pts, closed);
}

void TSClass_DrawPolyLine::DrawObjectHatchToIO(IGrfExpGroup* ParentClass) {
  const TSClass_SignOutLine* so = SignOutLinePair();
  if (!ParentClass || !so || !so->Sign() || PointCount() == 0) return;
  // A hatch needs an area, so the points are computed as a closed outline even if the line itself
  // is open.
  const std::vector<TDoublePoint> pts = PolyDoublePoints(OutputPoints(true));
  ParentClass->AddPolylineHatch(*so->Sign(), Layer(), pts);
}

bool TSClass_DrawPolyLine::CheckDraw(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                                     TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) {
  const bool drawn = inherited::CheckDraw(DrawDC, ParentClass, World, DrawOpt, Render);
  // The handles come after the element so that they lie on top of it, and they go to a device,
  // never into the export group.
  if (drawn && DrawOpt.PolyKnoten && DrawDC) DrawSelKnoten(*DrawDC, World, DrawOpt);
  return drawn;
}

// ----------------------------------------------------------------------------- drags and resizing

namespace {

// The vertex mapping of a corner drag (corners 1 to 4) of an element with
// extent E and size (w, h); an axis of size 0 stays as it is.
TPoint PolyCornerMap(uint8_t corner, const TRect& E, int32_t w, int32_t h, int32_t byX, int32_t byY, TPoint p) {
  TPoint out = p;
  if (w != 0) {
    // Corners 1 and 3 move the left side and hold the right one. With E from 0 to 100, w = 100 and
    // byX = 20 the factor is 0.8, and a vertex at 50 goes to 100 - 0.8 * 50 = 60. If byX exceeds w
    // the factor turns negative and the shape is mirrored about the fixed side.
    if (corner == 1 || corner == 3) {
      const double a = double(w - byX) / w;
      out.X = RoundHalfEven(E.Right - a * (E.Right - p.X));
    } else {
      const double a = double(w + byX) / w;
      out.X = RoundHalfEven(a * (p.X - E.Left) + E.Left);
    }
  }
  if (h != 0) {
    // Corners 1 and 2 move the top and hold the bottom; corners 3 and 4 do the reverse. An axis is
    // handled on its own, so one may be mirrored while the other is not.
    if (corner == 1 || corner == 2) {
      const double b = double(h - byY) / h;
      out.Y = RoundHalfEven(E.Bottom - b * (E.Bottom - p.Y));
    } else {
      const double b = double(h + byY) / h;
      out.Y = RoundHalfEven(b * (p.Y - E.Top) + E.Top);
    }
  }
  return out;
}

}  // namespace

void TSClass_DrawPolyLine::DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World,
                                    uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  (void)FaxMode;
  const TSClass_PolyPoints* pp = PolyPoints();
  const TSClass_GraphicBasic* b = Basic();
  if (!pp || !b || ActCorner > 4) return;
  const TRect E = ExtR;
  const int32_t w = b->XWide(), h = b->YWide();
  auto copy = PolyMappedCopy(*pp, [&](TPoint p) {
    // Corner 0 drags the whole element, a plain shift without scaling or rounding.
    if (ActCorner == 0) return TPoint{p.X + ByX, p.Y + ByY};
    return PolyCornerMap(ActCorner, E, w, h, ByX, ByY, p);
  });
  copy->DrawExt(FaksDC, World, CurrentCurveType(), IsClosed(), CurrentCurveQuality());
}

void TSClass_DrawPolyLine::CornerMove(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed, int32_t ByX,
                                      int32_t ByY, int32_t World2) {
  // Stored before the corner is checked, so an ignored corner still updates it. SetExtention uses
  // it below as the smallest width and height.
  MinimumSize = World2;
  TSClass_PolyPoints* pp = PolyPoints();
  const TSClass_GraphicBasic* b = Basic();
  if (!pp || !b || ActCorner < 1 || ActCorner > 4) return;
  // Extent and size are copied before the first vertex moves. Each vertex has to be mapped from
  // the same old rectangle, and the inherited call must not come before the loop.
  const TRect E = ExtR;
  const int32_t w = b->XWide(), h = b->YWide();
  for (int i = 0; i < pp->Count(); ++i) {
    TSClass_PolyPoint* p = pp->PointAt(i);
    const TPoint m = PolyCornerMap(ActCorner, E, w, h, ByX, ByY, TPoint{p->X(), p->Y()});
    p->SetX(m.X);
    p->SetY(m.Y);
  }
  inherited::CornerMove(CalcDC, ActCorner, CtrlPressed, ByX, ByY, World2);
  // The vertices decide the extent, not the dragged rectangle.
  SetExtention();
  // Comes last because it converts the new vertex positions.
  CalcWorldCoord();
}

void TSClass_DrawPolyLine::DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) {
  const TSClass_PolyPoints* pp = PolyPoints();
  const TSClass_GraphicBasic* b = Basic();
  IGraphicElementPage* page = GetGraphicPage();
  if (!pp || !b || pp->Count() == 0 || !page) return;
  const TSL_ObjPKoord& rec = page->ObjPosPoint();
  const int32_t xw = b->XWide(), yw = b->YWide(), xp = b->XPos(), yp = b->YPos();
  auto drawAt = [&](int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    auto copy = PolyMappedCopy(*pp, [&](TPoint p) {
      // X1, Y1 is the target position and X2, Y2 the target size. With xw = 100 and X2 = 50, a
      // vertex 80 from the left edge lands 40 from it, and then the shift X1 - xp is added. With
      // size 0 there is nothing to scale, so the vertices fall on the left or top edge.
      const double x = xw != 0 ? double(p.X - ExtR.Left) * X2 / xw : 0.0;
      const double y = yw != 0 ? double(p.Y - ExtR.Top) * Y2 / yw : 0.0;
      return TPoint{RoundHalfEven(x + ExtR.Left + (X1 - xp)), RoundHalfEven(y + ExtR.Top + (Y1 - yp))};
    });
    copy->DrawExt(FaksDC, World, CurrentCurveType(), IsClosed(), CurrentCurveQuality());
  };
  // Status 0 draws the new shape, 2 the previous one, and 1 both, the previous one first.
  if (rec.ChangeStatus == 1 || rec.ChangeStatus == 2)
    drawAt(rec.OldNewPointX1, rec.OldNewPointY1, rec.OldNewPointX2, rec.OldNewPointY2);
  if (rec.ChangeStatus == 0 || rec.ChangeStatus == 1)
    drawAt(rec.NewPointX1, rec.NewPointY1, rec.NewPointX2, rec.NewPointY2);
}

// Recomputes rectangle and ExtR from the curve as it is drawn, including smoothing and closing. It
// has to be called after vertices, curve type or fill have changed.
void TSClass_DrawPolyLine::SetExtention() {
  TSClass_GraphicBasic* b = Basic();
  const TSClass_PolyPoints* pp = PolyPoints();
  if (!b || !pp) return;
  TRect r{};
  pp->CalculateExtentionExt(IsClosed(), CurrentCurveType(), CurrentCurveQuality(), r);
  b->SetXPos(r.Left);
  b->SetYPos(r.Top);
  b->SetXWide(r.Right - r.Left);
  b->SetYWide(r.Bottom - r.Top);
  const int32_t m = MinimumSize;
  // A vertical line would have width 0 and be hard to hit or scale. With XPos = 50 and m = 2 the
  // stored width becomes 2 and ExtR runs from 48 to 52: it is widened to both sides, while XPos
  // keeps the true position.
  if (b->XWide() < m) {
    b->SetXWide(m);
    r.Left = b->XPos() - m;
    r.Right = b->XPos() + m;
  }
  if (b->YWide() < m) {
    b->SetYWide(m);
    r.Top = b->YPos() - m;
    r.Bottom = b->YPos() + m;
  }
  ExtR = r;
  CalculateScreenRefreshRectangle();
}

void TSClass_DrawPolyLine::CalcWorldCoord() {
  inherited::CalcWorldCoord();
  TSClass_PolyPoints* pp = PolyPoints();
  if (!pp) return;
  for (int i = 0; i < pp->Count(); ++i) SetVertexWorld(*pp->PointAt(i));
}

void TSClass_DrawPolyLine::ShiftKorr(uint8_t ActCorner, bool DrawNewPoly, int32_t& ByX, int32_t& ByY) {
  if (ActCorner == 0) return;
  if (!DrawNewPoly) {
    inherited::ShiftKorr(ActCorner, DrawNewPoly, ByX, ByY);
    return;
  }
  const int32_t dx = std::abs(ByX), dy = std::abs(ByY), m = std::max(dx, dy);
  // While a new polyline is drawn, the segment snaps to the nearest of diagonal, horizontal and
  // vertical, using thirds in integer division. For (100, 40), 40 >= 33 and 100 >= 13 hold, so it
  // becomes (100, 100); for (100, -20), 20 < 33 makes it (100, 0).
  if (dy >= dx / 3 && dx >= dy / 3) {
    ByX = ByX > 0 ? m : -m;
    ByY = ByY > 0 ? m : -m;
  } else if (dy < dx / 3) {
    ByY = 0;
  } else {
    ByX = 0;
  }
}

void TSClass_DrawPolyLine::MoveBy(int32_t ByX, int32_t ByY) {
  if (TSClass_PolyPoints* pp = PolyPoints())
    for (int i = 0; i < pp->Count(); ++i) {
      // The loop shifts page coordinates only; RX and RY are written by SetVertexWorld.
      TSClass_PolyPoint* p = pp->PointAt(i);
      p->SetX(p->X() + ByX);
      p->SetY(p->Y() + ByY);
    }
  inherited::MoveBy(ByX, ByY);
}

void TSClass_DrawPolyLine::ScaleToNewGroupSize(const TRect& ANewRect) {
  const IGraphicElementGroup* g = GetGroup();
  if (!g) return;
  // This must still be the old group extent, so the group may take over ANewRect only after its
  // elements have been scaled.
  const TRect O = g->GroupExtent();
  const int32_t ow = O.Right - O.Left, oh = O.Bottom - O.Top;
  // A group going from 100..300 to 0..100 gives the factor 0.5, and a vertex at 200 goes to 0.5 *
  // 100 + 0 = 50. A group without width keeps factor 1, so its vertices are shifted but not
  // scaled.
  const double fx = ow != 0 ? double(ANewRect.Right - ANewRect.Left) / ow : 1.0;
  const double fy = oh != 0 ? double(ANewRect.Bottom - ANewRect.Top) / oh : 1.0;
  if (TSClass_PolyPoints* pp = PolyPoints())
    for (int i = 0; i < pp->Count(); ++i) {
      TSClass_PolyPoint* p = pp->PointAt(i);
      p->SetX(RoundHalfEven(fx * (p->X() - O.Left)) + ANewRect.Left);
      p->SetY(RoundHalfEven(fy * (p->Y() - O.Top)) + ANewRect.Top);
    }
  inherited::ScaleToNewGroupSize(ANewRect);
}

bool TSClass_DrawPolyLine::SnapPoint(const IGraphicElementPage* ThePage, TPoint MousePnt, TPoint& SPoint) {
  (void)ThePage;
  const TSClass_PolyPoints* pp = PolyPoints();
  if (!pp) return false;
  bool found = false;
  int64_t best = 0;
  for (int i = 0; i < pp->Count(); ++i) {
    const TSClass_PolyPoint* p = pp->PointAt(i);
    // Widened to 64 bits so that neither the difference nor the squares can overflow for distant
    // points.
    const int64_t dx = int64_t(p->X()) - MousePnt.X, dy = int64_t(p->Y()) - MousePnt.Y;
    if (std::abs(dx) > SnapDistance || std::abs(dy) > SnapDistance) continue;
    const int64_t d = dx * dx + dy * dy;
    // The first hit is taken whatever best holds, as it starts at 0. On equal distance the later
    // vertex wins. SPoint stays unchanged when no vertex is in reach.
    if (!found || d <= best) {
      found = true;
      best = d;
      SPoint = TPoint{p->X(), p->Y()};
    }
  }
  return found;
}

// ----------------------------------------------------------------------------- vertex editing

bool TSClass_DrawPolyLine::FoundSelKnoten(TPoint& MousePnt, const TWO_System& World) {
  // Cleared first, so a click that misses the vertices also ends the selection.
  ActSelPunkt = 0;
  const TSClass_PolyPoints* pp = PolyPoints();
  if (!pp) return false;
  // The handle size is a device measure; converted to page units, the catch area stays as large on
  // screen at any zoom.
  const int64_t t = RoundHalfEven(World.ConToW(SelectionHandleSize));
  for (int i = 0; i < pp->Count(); ++i) {
    const TSClass_PolyPoint* p = pp->PointAt(i);
    if (std::abs(int64_t(p->X()) - MousePnt.X) <= t && std::abs(int64_t(p->Y()) - MousePnt.Y) <= t) {
      // The caller's point is moved onto the vertex, so a drag measured from it carries no offset
      // from an inexact click. The first vertex in list order wins when several overlap.
      MousePnt = TPoint{p->X(), p->Y()};
      ActSelPunkt = i + 1;
      return true;
    }
  }
  return false;
}

void TSClass_DrawPolyLine::MoveKnoten(int32_t ByX, int32_t ByY) {
  if (!ValidSelection()) return;
  TSClass_PolyPoint* p = PolyPoints()->PointAt(ActSelPunkt - 1);
  p->SetX(p->X() + ByX);
  p->SetY(p->Y() + ByY);
  SetVertexWorld(*p);
  // The extent must be renewed before the next two calls: the refresh rectangle passed on and the
  // world size are both taken from its result.
  SetExtention();
  AddRectToUpdNew(ScreenRefreshRectangle);
  CalcWorldExt();
}

void TSClass_DrawPolyLine::KorrPolyEdit(int32_t& ByX, int32_t& ByY) {
  BasicByXByY(0, ByX, ByY);
  if ((ByX == 0 && ByY == 0) || !ValidSelection()) return;
  const IGraphicElementGroup* g = GetGroup();
  if (!g) return;
  const TRect G = g->GroupExtent();
  const TSClass_PolyPoint* p = PolyPoints()->PointAt(ActSelPunkt - 1);
  const int32_t x = p->X(), y = p->Y();
  // Shortens the step so that the vertex stays inside the group. A vertex at x = 90 with the right
  // edge at 100 turns ByX = 30 into 10. An element without a group is not limited here.
  if (x + ByX < G.Left) ByX = G.Left - x;
  if (x + ByX > G.Right) ByX = G.Right - x;
  if (y + ByY < G.Top) ByY = G.Top - y;
  if (y + ByY > G.Bottom) ByY = G.Bottom - y;
}

bool TSClass_DrawPolyLine::InsertKnoten(TPoint MousePnt, TRect& UpdateRect) {
  TSClass_PolyPoints* pp = PolyPoints();
  if (!pp || pp->Count() < 2) return false;
  if (const IGraphicElementGroup* g = GetGroup())
    if (!PolyInRect(g->GroupExtent(), MousePnt.X, MousePnt.Y)) return false;
  // The old extent is saved before the insertion and later joined with the new one, so the caller
  // repaints both the former and the new shape.
  UpdateRect = ExtR;
  // The clamp keeps the index valid for insertion: -1 would become 0, and a value beyond the end
  // becomes the end.
  const int idx = std::clamp(pp->FindBestAddPolyPoint(MousePnt.X, MousePnt.Y), 0, pp->Count());
  const IGraphicElementPage* page = GetGraphicPage();
  pp->AddPointAt(idx, MousePnt.X, MousePnt.Y, page ? page->GetWX(MousePnt.X) : 0, page ? page->GetWY(MousePnt.Y) : 0,
                 false);
  // The new vertex becomes the selected one, so MoveKnoten can act on it directly.
  ActSelPunkt = idx + 1;
  SetExtention();
  UpdateRect = PolyRectUnion(UpdateRect, ExtR);
  CalcWorldExt();
  return true;
}

bool TSClass_DrawPolyLine::DeleteActKnoten(TRect& UpdateRect) {
  // Two vertices are the least that still form a line, so the last two cannot be deleted.
  if (!ValidSelection() || PointCount() <= 2) return false;
  const TRect old = ExtR;
  PolyPoints()->AtFree(ActSelPunkt - 1);
  // The selection now names the vertex that moved up. Deleting vertex 5 of 5 leaves 4, and the
  // selection falls back to 4.
  if (ActSelPunkt > PointCount()) ActSelPunkt = PointCount();
  SetExtention();
  UpdateRect = PolyRectUnion(old, ExtR);
  CalcWorldExt();
  return true;
}

// World values of the rectangle alone, enough after a single vertex edit, where the changed vertex
// has been converted already. CalcWorldCoord is the one that also converts the vertices.
void TSClass_DrawPolyLine::CalcWorldExt() {
  TSClass_GraphicBasic* b = Basic();
  const IGraphicElementPage* page = GetGraphicPage();
  if (!b || !page) return;
  b->SetRXPos(page->GetWX(b->XPos()));
  b->SetRYPos(page->GetWY(b->YPos()));
  // Sizes are scaled only, whereas positions go through GetWX and GetWY.
  b->SetRXWide(b->XWide() * page->ScaleX());
  b->SetRYWide(b->YWide() * page->ScaleY());
}

// Turns the smoothed curve into real vertices for good, using the settings passed in rather than
// the element's own curve child. Linear settings change nothing. The extent is not recomputed
// here.
void TSClass_DrawPolyLine::CheckSplinePoints(const TSClass_PolyCurve& Curve) {
  TSClass_PolyPoints* pp = PolyPoints();
  const TStavixPolyCurveType t = Curve.PolyCurveType();
  if (!pp || t == tspdt_linear) return;
  auto smoothed = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
  if (!pp->Spline_NeedPoly(IsClosed(), Curve.SplineQuality(), *smoothed, t)) return;
  // The old vertices are freed only after the smoothed list is complete, as it is computed from
  // them; when smoothing fails they stay as they were.
  pp->FreeAll();
  for (int i = 0; i < smoothed->Count(); ++i) {
    const TSClass_PolyPoint* p = smoothed->PointAt(i);
    pp->AddPoint(p->X(), p->Y(), p->RX(), p->RY(), p->Unstetig());
  }
}

// Draws just the last segment, as a straight line whatever the curve type, so an added vertex
// needs no full redraw.
void TSClass_DrawPolyLine::DrawNewTeil(gfx::DeviceContext& DrawDC, const TWO_System& World) const {
  const int n = PointCount();
  if (n < 2) return;
  const TSClass_PolyPoint* a = PolyPoints()->PointAt(n - 2);
  const TSClass_PolyPoint* b = PolyPoints()->PointAt(n - 1);
  World.Line(DrawDC, a->X(), a->Y(), b->X(), b->Y());
}

void TSClass_DrawPolyLine::KnotenFaks(gfx::DeviceContext& FaksDC, const TWO_System& World, int32_t ByX,
                                      int32_t ByY) const {
  const TSClass_PolyPoints* pp = PolyPoints();
  const int n = PointCount();
  if (!pp || n == 0 || ActSelPunkt < 1) return;
  const int sel = ActSelPunkt - 1;
  // On a smoothed curve one vertex can bend more than its two neighbouring segments, so the whole
  // curve is drawn with that vertex shifted.
  if (CurrentCurveType() != tspdt_linear) {
    if (sel >= n) return;
    // Counts along with the mapping, which relies on PolyMappedCopy calling the function once per
    // vertex in list order.
    int i = 0;
    auto copy = PolyMappedCopy(*pp, [&](TPoint p) {
      const bool moved = i++ == sel;
      return moved ? TPoint{p.X + ByX, p.Y + ByY} : p;
    });
    copy->DrawExt(FaksDC, World, CurrentCurveType(), IsClosed(), CurrentCurveQuality());
    return;
  }
  auto at = [&](int k) { return TPoint{pp->PointAt(k)->X(), pp->PointAt(k)->Y()}; };
  auto line = [&](TPoint a, TPoint b) { World.Line(FaksDC, a.X, a.Y, b.X, b.Y); };
  // A selection beyond the last vertex stands for one not yet added, so the preview is a single
  // line from the last vertex.
  if (sel >= n) {
    const TPoint last = at(n - 1);
    line(last, TPoint{last.X + ByX, last.Y + ByY});
    return;
  }
  const TPoint p = at(sel);
  const TPoint moved{p.X + ByX, p.Y + ByY};
  // A lone vertex has no neighbour, and at(1) below would reach past the list.
  if (n == 1) return;
  if (sel == n - 1) {
    line(moved, at(sel - 1));
  } else if (sel == 0) {
    line(moved, at(1));
  } else {
    line(moved, at(sel + 1));
    line(moved, at(sel - 1));
  }
}

void TSClass_DrawPolyLine::DrawSelKnoten(gfx::DeviceContext& DrawDC, const TWO_System& World,
                                         const TSL_DrawOptions& DrawOpt) const {
  const TSClass_PolyPoints* pp = PolyPoints();
  if (!pp) return;
  // In this raster mode drawing the same handles a second time restores the background. To erase
  // them, the call must therefore see the same vertices and the same ActSelPunkt as before.
  gfx::Rop2Selection rop(DrawDC, gfx::Rop2::NotXorPen);
  gfx::PenSelection pen(DrawDC, gfx::CreatePen(gfx::PenStyle::Solid, 1,
                                               DrawOpt.PolyKnoten ? gfx::clBlue : kPolyHandleSilver));
  gfx::BrushSelection brush(DrawDC, gfx::CreateSolidBrush(kPolyHandleGrey));
  const int32_t h = SelectionHandleSize;
  for (int i = 0; i < pp->Count(); ++i) {
    const TSClass_PolyPoint* p = pp->PointAt(i);
    const int32_t x = World.ConWX(p->X()), y = World.ConWY(p->Y());
    if (i + 1 == ActSelPunkt) {
      gfx::PenSelection selPen(DrawDC, gfx::CreatePen(gfx::PenStyle::Solid, 1, gfx::clBlack));
      // The selected handle is filled black, but left hollow for a break vertex, so both states
      // can be told apart.
      gfx::BrushSelection selBrush(DrawDC, p->Unstetig() ? gfx::StockHollowBrush()
                                                         : gfx::CreateSolidBrush(gfx::clBlack));
      DrawDC.Rectangle(x - h, y - h, x + h, y + h);
    } else {
      DrawDC.Rectangle(x - h, y - h, x + h, y + h);
    }
  }
  const TStavixPolyCurveType t = CurrentCurveType();
  if (t != tspdt_spline && t != tspdt_bezier) return;
  std::vector<TPoint> smoothed;
  if (!pp->Spline_NeedPoly(IsClosed(), CurrentCurveQuality(), smoothed, t)) return;
  gfx::PenSelection redPen(DrawDC, gfx::CreatePen(gfx::PenStyle::Solid, 1, gfx::clRed));
  for (const TPoint& s : smoothed) {
    // Curve points that coincide with a vertex already carry a handle; a second square on top
    // would invert part of it.
    if (pp->HasPoint(s.X, s.Y)) continue;
    const int32_t x = World.ConWX(s.X), y = World.ConWY(s.Y);
    DrawDC.Rectangle(x - 2, y - 2, x + 3, y + 3);
  }
}

}  // namespace stavix
