// The drawing of one page of the well column: the placeholder when it
// cannot draw, the backfill, the special installations and pipes of draw
// orders 1 to 7 in the shape of their graphic type, and the depth marks and
// data texts with their leaders.
#include <algorithm>
#include <cmath>
#include <vector>

#include "boreholelogs/TS_DrawWell.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/Q3_TC.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_LayerFill.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SignHatch.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_TranslationTypes.h"
#include "graphics/TSymDrawType.h"

namespace stavix {

namespace {

constexpr gfx::TColor kWellNoLocationColor = 0xFF0000;
constexpr gfx::TColor kWellNoDataColor = 0xFF00FF;
constexpr gfx::TColor kWellOtherErrorColor = 0x0000FF;
// Blue sits in the high byte of a colour value and red in the low one.
constexpr int32_t kWellBlue = 0xFF0000;
constexpr int32_t kWellRed = 0x0000FF;
constexpr int32_t kWellWhite = 0xFFFFFF;
constexpr const char16_t* kWellSymbolLibrary = u"STAVDEF";
// Rows of circles and hatch lines stop this far right of their start: a
// diameter far wider than any page draws no more than a page holds.
constexpr int32_t kWellMaxPatternWidth = 20000;

int32_t R(double v) {
  if (!(v == v)) return 0;
  return int32_t(std::clamp(std::nearbyint(v), -1e9, 1e9));
}

// One page of a well column.
class TWellPainter {
 public:
  TWellPainter(TSClass_DrawWell& el, gfx::DeviceContext* dc, IGrfExpGroup* parent, IGrfExpGroup* group,
               const TWO_System& world, TSL_DrawOptions& opt, const TSL_RenderSettings& render)
      : el_(el), dc_(dc), parent_(parent), exp_(group), world_(world), opt_(opt), render_(render) {}

  void Draw();

 private:
  TSClass_WellGraphicOptions* Options() const { return el_.WellParams()->WellGraphicOptions(); }
  // Turns a depth interval into page coordinates with the current page limits and scale; callers
  // skip the part when it returns false.
  bool LayerY(double top, double bottom, int32_t& yTop, int32_t& yBottom) const {
    return el_.CalculateLayerY(pageBegin_, pageEnd_, top, bottom, scale_, yTop, yBottom);
  }
  // The x span of the pipes that meet [hg, lg]; false when none does.
  bool PipeSpan(double hg, double lg, int32_t& left, int32_t& right) const;
  // A positive Ws is scaled like a borehole measure. Types 1 and 3 pass -R(Ws) as the default, so
  // there a negative Ws is a thickness in drawing units: -5 gives 5.
  int32_t WallThickness(const TSVO_WellPic& p, int32_t byDefault) const {
    return p.Ws > 0 ? R(p.Ws * bl_ / hs_) : byDefault;
  }
  // How far the outer marks of a shape of width w reach beyond its edges:
  // from the wall thickness when it is set, else the borehole's half
  // diameter beyond the shape, else half the width.
  int32_t OuterReach(const TSVO_WellPic& p, int32_t w) const {
    if (p.Ws > 0) return R(p.Ws * 10 * bl_ / hs_);
    // With bl_ and hs_ at 1, HGBLDum 300 and w 100 give 150 - 50 = 100, the distance from the
    // shape's edge to the borehole wall.
    if (p.HGBLDum > 0) return R(p.HGBLDum * bl_ / hs_ / 2) - R(w / 2.0);
    return R(w / 2.0);
  }
  void BackFill();
  void Specials(uint8_t order);
  void Pipes(uint8_t order);
  void DrawByType(const TSVO_WellPic& p, const TRect& r);
  void Texts();

  // --- primitives ---
  void Fill(const TDrawSign& sign, const TRect& r, bool transparent, const TSClass_Line& line);
  void SolidRect(const TRect& r, int32_t color);
  void Line(const TSClass_Line& line, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    line.DrawWorld(dc_, exp_, world_, layer_, x1, y1, x2, y2);
  }
  void Triangle(int32_t x, int32_t y, int32_t halfWidth, int32_t height, int32_t orient, bool black);
  void Polygon(const std::vector<TPoint>& pts, const TDrawSign& sign, bool outline);
  // Returns the shared solid_ line, refreshed from casing_ on each call so that it differs from it
  // in style alone. The next call overwrites it, so callers copy it or use it at once.
  TSClass_Line& Solid() {
    solid_->AssignClass(casing_.get());
    solid_->SetStyle(1);
    return *solid_;
  }

  TSClass_DrawWell& el_;
  gfx::DeviceContext* dc_;
  IGrfExpGroup* parent_;
  // When exp_ is set, dc_ is null, because DrawToDevice hands over one target or the other.
  // parent_ is the enclosing group and is used for symbols.
  IGrfExpGroup* exp_;
  const TWO_System& world_;
  TSL_DrawOptions& opt_;
  const TSL_RenderSettings& render_;

  double scale_ = 1, bl_ = 1, hs_ = 1;
  double pageBegin_ = 0, pageEnd_ = 0;
  int32_t xPos_ = 0, axis_ = 0;
  uint8_t layer_ = 0;
  bool bmpFill_ = false, autoScale_ = false;
  String signTable_;
  // A private copy of the casing options, made in Draw. The shapes change its style as they go,
  // which must not reach the options of the element.
  StavixPtr<TSClass_Line> casing_ = TS_Stavix::CreateRoot<TSClass_Line>();
  StavixPtr<TSClass_Line> solid_ = TS_Stavix::CreateRoot<TSClass_Line>();
};

void TWellPainter::Fill(const TDrawSign& sign, const TRect& r, bool transparent, const TSClass_Line& line) {
  const TSGN_SgnReg* reg = SignRegistry();
  TLayerSign layerSign;
  Q3_TC::DrawSignToLayerSign(layerSign, sign);
  // A sign with main signs is drawn as a pattern by DINFillRect. Without any, or without a
  // registry, the rectangle gets a plain ground and an outline, or just its four edges when
  // transparent.
  if (reg && layerSign.MainSignsC > 0) {
    DINFillRect(*reg, dc_, exp_, world_, layer_, String(), bmpFill_, r, signTable_, layerSign,
                Options()->SignPenWidth(), line, line, Options()->DrawColors(), transparent, autoScale_,
                TLayerSignType::dlogst_merge, 0, render_);
    return;
  }
  // A sign without main signs is its background colour.
  if (transparent) {
    // nothing to fill: only the outline
    Line(line, r.Left, r.Top, r.Right, r.Top);
    Line(line, r.Right, r.Top, r.Right, r.Bottom);
    Line(line, r.Right, r.Bottom, r.Left, r.Bottom);
    Line(line, r.Left, r.Bottom, r.Left, r.Top);
    return;
  }
  auto so = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  // With colours switched off the ground is white, so the rectangle still covers what was drawn
  // beneath it.
  so->SetSolidSingleColor(Options()->DrawColors() ? sign.BackColor : uint32_t(kWellWhite));
  so->OutLine()->AssignClass(&line);
  so->DrawRectangle(dc_, exp_, world_, layer_, r, true);
}

void TWellPainter::SolidRect(const TRect& r, int32_t color) {
  auto so = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  so->SetSolidSingleColor(uint32_t(color));
  so->OutLine()->AssignClass(&Solid());
  so->DrawRectangle(dc_, exp_, world_, layer_, r, true);
}

void TWellPainter::Triangle(int32_t x, int32_t y, int32_t halfWidth, int32_t height, int32_t orient, bool black) {
  auto so = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  // Without black no fill colour is set here, and the triangle keeps the default fill of a new
  // sign outline.
  if (black) so->SetSolidSingleColor(0);
  so->OutLine()->AssignClass(&Solid());
  so->DrawDreieck(dc_, exp_, world_, layer_, x, y, halfWidth, height, orient, true);
}

void TWellPainter::Polygon(const std::vector<TPoint>& pts, const TDrawSign& sign, bool outline) {
  // A vector fill of the fill sign from the well's sign table: the shape in
  // the sign's ground, as a pipe's rectangle is filled (opaque, white
  // without colours), then the sign's pattern over it. Taken as a brush of
  // the palette, the sign's number would pick a brush style and paint the
  // shape in the sign colour (black for a sign without main signs) or leave
  // it open to the backfill below.
  TDrawSign s = sign;
  if (!Options()->DrawColors()) {
    s.BackColor = kWellWhite;
    s.SignColor = 0;
  }
  auto so = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  so->SetSolidSingleColor(s.BackColor);
  so->OutLine()->AssignClass(casing_.get());
  // Callers that pass false draw the edges they want themselves: type 8 its two slanted sides,
  // type 10 its sides and floor.
  if (!outline) so->OutLine()->SetStyle(0);
  auto poly = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
  // Callers repeat the first point at the end of pts, which closes the outline.
  for (const TPoint& p : pts) poly->AddSimplePoint(p.X, p.Y, false);
  so->DrawPoly(dc_, exp_, world_, layer_, *poly, true);
  const TSGN_SgnReg* reg = SignRegistry();
  // At most four main signs are looked at, however large MainSignC is.
  const auto mainEnd = s.MainSign.begin() + std::min<int>(s.MainSignC, 4);
  const bool pattern = s.AddSignC > 0 || std::any_of(s.MainSign.begin(), mainEnd,
                                                     [](const TDrawSignEntry& e) { return e.Sign != 0; });
  // A sign with neither additional signs nor a main sign other than 0 is finished with its ground.
  if (!reg || !pattern) return;
  TGraphicRegion region;
  region.Points = pts;
  THatchFillParams params;
  // The hatch goes to one target: with an export group the device is left out, otherwise the
  // pattern would be put out twice.
  params.DrawDC = exp_ ? nullptr : dc_;
  params.ParentIO = exp_;
  params.World = &world_;
  params.FiRgn = &region;
  params.AutoScaleSign = autoScale_;
  params.PenWidth = Options()->SignPenWidth();
  FillWithHatch(*reg, signTable_, params, s);
}

bool TWellPainter::PipeSpan(double hg, double lg, int32_t& left, int32_t& right) const {
  if (!el_.ASBRPics) return false;
  bool any = false;
  for (int i = 0; i < el_.ASBRPics->Count(); ++i) {
    const TSVO_WellPic& p = (*el_.ASBRPics)[i];
    // Intervals that merely touch do not meet: a pipe from 0 to 10 is no match for 10 to 20. The
    // second test lets in a pipe of zero length whose depth equals both ends of an empty interval,
    // which the strict comparison would miss.
    if (!(p.HG < lg && p.LG > hg) && !(p.HG == hg && p.LG == lg)) continue;
    const int32_t x = xPos_ + el_.PipeAxis(p.Folge, 0);
    const int32_t half = R(p.Dum / 2.0 / hs_);
    // left and right are written on a hit only, so the caller's values survive when no pipe meets
    // the interval.
    left = any ? std::min(left, x - half) : x - half;
    right = any ? std::max(right, x + half) : x + half;
    any = true;
  }
  return any;
}

void TWellPainter::BackFill() {
  if (!el_.ASBAPics) return;
  // Pointers are sorted rather than the pictures, so the element's own list keeps its order.
  std::vector<const TSVO_BackFillPic*> order;
  for (int i = 0; i < el_.ASBAPics->Count(); ++i) order.push_back(&(*el_.ASBAPics)[i]);
  // With several diameters the widest is painted first and the narrower ones over it; the other
  // way round it would hide them. The stable sort keeps the list order among equal diameters.
  if (el_.HasVFDum)
    std::stable_sort(order.begin(), order.end(),
                     [](const TSVO_BackFillPic* a, const TSVO_BackFillPic* b) { return a->Dum > b->Dum; });
  const TSClass_Line& line = *Options()->Lines()->BoreholeLineOptions();
  for (const TSVO_BackFillPic* p : order) {
    if (p->DrawElType == TSVO_WellPicDrawType::svowpdt_nodraw) continue;
    int32_t top = 0, bottom = 0;
    if (!LayerY(p->HG, p->LG, top, bottom)) continue;
    // Borehole diameters are stretched by bl_, whereas Pipes and PipeSpan scale pipe diameters by
    // hs_ alone. Both must stay as they are for the backfill to fit around the pipes.
    const int32_t half = R(p->Dum * bl_ / 2 / hs_);
    int32_t left = xPos_ + axis_ - half, right = xPos_ + axis_ + half;
    // A backfill without a diameter takes its width from the pipes at its depth plus 10 on either
    // side: pipes from 40 to 60 give 30 to 70. Where no pipe meets it, the rectangle keeps zero
    // width.
    if (p->Dum == 0 && PipeSpan(p->HG, p->LG, left, right)) {
      left -= 10;
      right += 10;
    }
    Fill(p->FillSign, TRect{left, top, right, bottom}, false, line);
  }
}

void TWellPainter::Specials(uint8_t order) {
  if (!el_.ASBEPics) return;
  for (int i = 0; i < el_.ASBEPics->Count(); ++i) {
    const TSVO_WellPic& p = (*el_.ASBEPics)[i];
    if (p.DrawOrder != order || p.DrawElType == TSVO_WellPicDrawType::svowpdt_nodraw) continue;
    int32_t top = 0, bottom = 0;
    if (!LayerY(p.HG, p.LG, top, bottom)) continue;
    // An installation whose ends round to the same coordinate still gets a height of one unit, so
    // that it does not vanish at a coarse scale.
    if (bottom == top) bottom = top + 1;
    const int32_t half = R(p.Dum * bl_ / 2 / hs_);
    DrawByType(p, TRect{xPos_ + axis_ - half, top, xPos_ + axis_ + half, bottom});
  }
}

void TWellPainter::Pipes(uint8_t order) {
  if (!el_.ASBRPics) return;
  for (int i = 0; i < el_.ASBRPics->Count(); ++i) {
    const TSVO_WellPic& p = (*el_.ASBRPics)[i];
    if (p.DrawOrder != order || p.DrawElType == TSVO_WellPicDrawType::svowpdt_nodraw) continue;
    int32_t top = 0, bottom = 0;
    if (!LayerY(p.HG, p.LG, top, bottom)) continue;
    if (bottom == top) bottom = top + 1;
    // Each pipe stands on the axis that belongs to its Folge, so several pipes can lie side by
    // side, while Specials centres its shapes on the well axis.
    const int32_t x = xPos_ + el_.PipeAxis(p.Folge, 0);
    const int32_t half = R(p.Dum / 2.0 / hs_);
    TRect r{x - half, top, x + half, bottom};
    // A thin pipe whose half width rounds to 0 is widened to one unit.
    if (r.Right == r.Left) r.Right = r.Left + 1;
    DrawByType(p, r);
  }
}

void TWellPainter::DrawByType(const TSVO_WellPic& p, const TRect& rect) {
  const int32_t l = rect.Left, o = rect.Top, r = rect.Right, u = rect.Bottom;
  const int32_t w = r - l, h = u - o;
  // Only types 1, 3, 18 and 19 take the fill sign's transparency; every
  // other fill is opaque, also the bodies of types 10, 16 and 17.
  const bool transparent = p.FillSign.Transparent;
  switch (p.DrawType) {
    case 1: {
      int32_t t = WallThickness(p, -R(p.Ws));
      int32_t il = l, ir = r;
      // The whole rectangle is painted in the wall colour and the fill sign is then laid over the
      // inner part. With w 100 and t 10 the inner 80 are covered and a wall of 10 remains on
      // either side.
      if (Options()->DrawCasingWall() && t > 0) {
        SolidRect(rect, Options()->WallColor());
        il = l + t;
        ir = r - t;
      }
      casing_->SetStyle(p.LineType);
      Fill(p.FillSign, TRect{il, o, ir, u}, transparent, *casing_);
      break;
    }
    case 2:
      casing_->SetStyle(p.LineType);
      Line(*casing_, l, o, l, u);
      Line(*casing_, r, o, r, u);
      break;
    case 3: {
      const int32_t t = WallThickness(p, -R(p.Ws));
      casing_->SetStyle(p.LineType);
      Fill(p.FillSign, TRect{l, o, l + t, u}, false, *casing_);
      Fill(p.FillSign, TRect{r - t, o, r, u}, transparent, *casing_);
      break;
    }
    case 4: {
      auto so = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
      // With colours switched off the sign is black.
      const int32_t color = Options()->DrawColors() ? int32_t(p.FillSign.SignColor) : 0;
      so->OutLine()->SetColor(color);
      so->SetSolidSingleColor(uint32_t(color));
      so->DrawGW(dc_, exp_, world_, layer_, el_.SignTRC, el_.SignTRC == 2 ? 4 : 0, l, o, false);
      break;
    }
    case 5:
    case 8: {
      // d is the width at the bottom: Ws when set, else four fifths of the top. For w 100 without
      // Ws, d is 80 and a is 10, so both sides lean inwards by 10.
      const int32_t d = p.Ws > 0 ? R(p.Ws / hs_) : R(w / 1.25);
      const int32_t a = (w - d) / 2;
      casing_->SetStyle(p.LineType);
      // Type 5 is outlined all round; type 8 leaves top and bottom open and gets just its slanted
      // sides below.
      Polygon({{l, o}, {r, o}, {r - a, u}, {l + a, u}, {l, o}}, p.FillSign, p.DrawType == 5);
      if (p.DrawType == 8) {
        Line(*casing_, l, o, l + a, u);
        Line(*casing_, r, o, r - a, u);
      }
      break;
    }
    case 6:
      casing_->SetStyle(p.LineType);
      Polygon({{l, o}, {r, o}, {l + w / 2, u}, {l, o}}, p.FillSign, true);
      break;
    case 7: {
      auto symbol = TS_Stavix::CreateRoot<TSClass_GraphicSymbol>();
      symbol->SymbolDefs()->SetIndex(p.SymbolNr);
      symbol->SymbolDefs()->SetSymbTab(kWellSymbolLibrary);
      TDrawSign sign = p.FillSign;
      // The symbol's sign is made transparent on a copy, so the picture's own fill sign stays
      // unchanged.
      sign.Transparent = true;
      symbol->SignOutLine()->Sign()->BuildFromDrawSign(sign);
      casing_->SetStyle(p.LineType);
      symbol->SignOutLine()->OutLine()->AssignClass(casing_.get());
      // Symbols go to the parent group rather than to the block in exp_, and to the device when
      // there is no parent. The position is the middle of the rectangle and the symbol takes its
      // full width and height.
      symbol->DrawSymbolToWorld(parent_ ? nullptr : dc_, parent_, world_, layer_, l + w / 2, o + h / 2, w, h);
      break;
    }
    case 9: {
      const int32_t X = OuterReach(p, w);
      // b is half the width of a triangle's base, and the rows repeat every 5 * b. With X 40 and h
      // 120, b is 10 and n is 2: rows at o + 10 and o + 60, then the closing one at u - 10.
      const int32_t b = R(X / 4.0);
      // Stops before the division by b below.
      if (b == 0) break;
      const int32_t n = int32_t(std::trunc(double(h) / (5.0 * b)));
      for (int32_t k = 0; k < n; ++k) {
        const int32_t y = o + b * (5 * k + 1);
        Triangle(l - X, y, b, X, 4, false);
        Triangle(r + X, y, b, X, 2, false);
      }
      // The bottom pair does not depend on n, so even a part too short for a full row gets one.
      Triangle(l - X, u - b, b, X, 4, false);
      Triangle(r + X, u - b, b, X, 2, false);
      break;
    }
    case 10: {
      // The foot tapers from full width at y1 to a fifth of it at the bottom: for w 100, X is 40,
      // the floor is 20 wide and y1 lies 52 above u.
      const int32_t X = R(4.0 * w / 10);
      const int32_t y1 = u - R(1.3 * X);
      Polygon({{l, y1}, {l + X, u}, {r, y1}, {l, y1}}, p.FillSign, true);
      Polygon({{l, y1}, {l + X, u}, {r - X, u}, {r, y1}, {l, y1}}, p.FillSign, false);
      const int32_t c = l + R(w / 2.0);
      // A dotted centre line with a mark one unit long every four units. The start is held within
      // kWellMaxPatternWidth of the bottom, which bounds the number of marks for a very wide part.
      for (int32_t y = std::max(y1, u - kWellMaxPatternWidth); y < u - 1; y += 4)
        Line(Solid(), c, y, c, std::min(y + 1, u - 1));
      casing_->SetStyle(p.LineType);
      // The second polygon was drawn without an outline, so the two sides and the floor of the
      // foot are added here; its top edge borders on the body filled next.
      Line(*casing_, l, y1, l + X, u);
      Line(*casing_, r, y1, r - X, u);
      Line(*casing_, l + X, u, r - X, u);
      Fill(p.FillSign, TRect{l, o, r, y1}, false, *casing_);
      Line(*casing_, c, o, c, y1);
      break;
    }
    case 11: {
      const int32_t t = WallThickness(p, R(w / 8.0));
      // The white ground hides what lies beneath, since the middle between the two walls gets no
      // fill of its own. Without Ws a wall is an eighth of the width.
      SolidRect(rect, kWellWhite);
      casing_->SetStyle(p.LineType);
      Line(*casing_, l, o, r, o);
      Line(*casing_, l, u, r, u);
      Fill(p.FillSign, TRect{l, o, l + t, u}, false, *casing_);
      Fill(p.FillSign, TRect{r - t, o, r, u}, false, *casing_);
      break;
    }
    case 12: {
      // The bend is drawn only when the part is higher than wide.
      if (!(w < h)) break;
      // Both arcs share a centre to the left of the part. For w 40, q is 10 and Rad 50: the centre
      // lies 10 left of l and 50 below o, so the outer arc ends at r and the inner one, of radius
      // q, at l.
      const int32_t q = R(w / 4.0), Rad = w + q, cx = l - q, cy = o + Rad;
      casing_->SetStyle(p.LineType);
      casing_->DrawArcChordPie(dc_, exp_, world_, layer_, SymArc, cx - Rad, cy - Rad, cx + Rad, cy + Rad, r, cy, cx,
                               o);
      Line(*casing_, r, cy, r, u);
      Line(*casing_, l, cy, l, u);
      Line(*casing_, l, u, r, u);
      casing_->DrawArcChordPie(dc_, exp_, world_, layer_, SymArc, cx - q, cy - q, cx + q, cy + q, l, cy, cx, cy - q);
      // A straight stub continues the bend to the left. It runs from o to cy - q, which is again w
      // high, so the bent part keeps the width of the upright one.
      const int32_t k = R(1.2 * q);
      Line(*casing_, cx, o, cx - k, o);
      Line(*casing_, cx, cy - q, cx - k, cy - q);
      Line(*casing_, cx - k, o, cx - k, cy - q);
      const int32_t f = WallThickness(p, R(q / 1.8));
      // A plate across the mouth of the stub, standing out by f above and below, with two short
      // strips that close it against the stub.
      Fill(p.FillSign, TRect{cx - k - f, o - f, cx - k, cy - q + f}, false, *casing_);
      Fill(p.FillSign, TRect{cx - k, o - f, cx - k + f, o}, false, *casing_);
      Fill(p.FillSign, TRect{cx - k, cy - q, cx - k + f, cy - q + f}, false, *casing_);
      break;
    }
    case 13: {
      casing_->SetStyle(p.LineType);
      const int32_t t = WallThickness(p, R(w / 25.0));
      Fill(p.FillSign, TRect{l, o, l + t, u}, false, *casing_);
      Fill(p.FillSign, TRect{r - t, o, r, u}, false, *casing_);
      // The top plate overhangs the walls by t on both sides, while the bottom plate ends flush
      // with them.
      Fill(p.FillSign, TRect{l - t, o, r + t, o + t}, false, *casing_);
      Fill(p.FillSign, TRect{l, u - t, r, u}, false, *casing_);
      const int32_t m = R(h / 2.0);
      // The arrow shaft is 15 wide once the part is wider than 60, below that a quarter of the
      // width: 40 gives 10.
      const int32_t X = w / 2.0 > 30 ? 15 : R(w / 4.0);
      const int32_t c = r - R(w / 2.0);
      // The arrow leaves through the top of the part. With h 120, m is 60: the shaft runs from 40
      // below o to 20 above it, and the head starts another 20 higher.
      const int32_t shaftBottom = o + R(m / 1.5), shaftTop = shaftBottom - m;
      SolidRect(TRect{c, shaftTop, c + X, shaftBottom}, Options()->WallColor());
      auto so = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
      so->SetSolidSingleColor(uint32_t(Options()->WallColor()));
      so->OutLine()->AssignClass(&Solid());
      // The head is centred on the shaft and has the shaft's full width as its half width, so it
      // stands out on both sides.
      so->DrawDreieck(dc_, exp_, world_, layer_, c + R(X / 2.0), shaftTop - R(m / 3.0), X, R(m / 3.0), 3, true);
      break;
    }
    case 14: {
      // Without Ws each strip takes a third of the width, and the middle third is left as it was.
      const int32_t t = WallThickness(p, R(w / 3.0));
      SolidRect(TRect{l, o, l + t, u}, kWellBlue);
      SolidRect(TRect{r - t, o, r, u}, kWellRed);
      break;
    }
    case 15: {
      const int32_t X = R(w / 2.0), m = R(h / 2.0);
      // Both triangles are placed at the centre of the rectangle and differ in orientation alone,
      // each with half the height.
      Triangle(l + X, o + m, X, m, 1, true);
      Triangle(l + X, o + m, X, m, 3, true);
      break;
    }
    case 16: {
      Fill(p.FillSign, rect, false, *casing_);
      const int32_t v = R(h / 2.0);
      // A part lower than about one unit has no room for circles; leaving here also avoids
      // dividing by zero.
      if (v == 0) break;
      const int32_t cy = o + R(h / 2.0);
      // Circles of radius v follow each other at a pitch of 3 * v. For h 20 and w 100, v is 10 and
      // n is 3, with centres 15, 45 and 75 right of l.
      const int32_t n = std::min(w, kWellMaxPatternWidth) / (3 * v);
      StavixPtr<TSClass_Line> ring = TS_Stavix::CreateRoot<TSClass_Line>();
      ring->SetStyle(1);
      for (int32_t i = 0; i < n; ++i) {
        const int32_t cx = i == 0 ? l + R(1.5 * v) : l + 3 * v * (i + 1) - R(1.5 * v);
        ring->DrawCircle(dc_, exp_, world_, layer_, cx, cy, v, false);
      }
      break;
    }
    case 17: {
      Fill(p.FillSign, rect, false, *casing_);
      // The band is an eighth of the height, starting halfway up: for h 80 it lies between 40 and
      // 30 above the bottom. Its vertical strokes stand four units apart, and the width limit
      // bounds their number.
      const int32_t e = R(h / 8.0);
      Fill(p.FillSign, TRect{l, u - 4 * e, r, u - 3 * e}, false, *casing_);
      for (int32_t off = 2; off < std::min(w, kWellMaxPatternWidth); off += 4)
        Line(*casing_, l + off, u - 4 * e, l + off, u - 3 * e);
      break;
    }
    case 18:
    case 19: {
      int32_t c = l + R(w / 2.0);
      // Here Ws is no wall thickness but shifts the whole shape sideways, type 18 to the right and
      // type 19 to the left. Its width does not change, and without Ws both types stay centred.
      if (p.Ws > 0) c += (p.DrawType == 18 ? 1 : -1) * R(p.Ws * bl_ / hs_);
      Fill(p.FillSign, TRect{c - R(w / 2.0), o, c + R(w / 2.0), u}, transparent, *casing_);
      break;
    }
    case 20: {
      const int32_t X = OuterReach(p, w);
      // Bars of height H repeat every 5 * H. With X 80 and h 120, H is 10 and n is 2: bars begin
      // at o and o + 50, and one more closes the bottom from u - 10 to u.
      const int32_t H = R(X / 8.0);
      const int32_t half = R(w / 2.0);
      // Guards the division; a reach that rounds to no bar height leaves just the bottom bar.
      if (H > 0) {
        const int32_t n = int32_t(std::trunc(double(h) / (5.0 * H)));
        for (int32_t k = 0; k < n; ++k)
          Fill(p.FillSign, TRect{l - half, o + 5 * k * H, l + half, o + (5 * k + 1) * H}, false, *casing_);
      }
      Fill(p.FillSign, TRect{l - half, u - H, l + half, u}, false, *casing_);
      break;
    }
    default:
      // type 0 (the start picture of a well) and unknown types draw nothing
      break;
  }
}

void TWellPainter::Texts() {
  TSClass_WellText* text = el_.WellParams()->WellText();
  const bool depth = text->WellTextOptions()->DrawDepth() && el_.ASBTeufen;
  const bool data = text->DataTextOn() && el_.ASBElemente;
  if (!depth && !data) return;
  const TSClass_GraphicBasic* b = el_.Basic();
  const TSClass_ScaleParams* sp = el_.GetGroupScaleProperties();
  auto label = TS_Stavix::CreateRoot<TSClass_DrawText>();
  label->PrepareSimpleText(&el_, layer_, text->Schriftart());
  // The label writes straight to the target and opens no export group of its own.
  label->BuildExpGroup = false;
  struct TDetach {
    TSClass_DrawText& T;
    // PrepareSimpleText is given the element, and the link must be cut before the label is
    // destroyed. The guard is declared after the label, so it runs first on every way out of this
    // method, exceptions included.
    ~TDetach() { T.ParentStavix = nullptr; }
  } detach{*label};
  const TSClass_Line& ticks = *text->TextTicks();
  const int32_t bottomEdge = b->YPos() + b->YWide();
  const bool screen = opt_.OutDest == SLDT_Screen;
  // The texts begin at the top of the frame, moved down by the group's base offset when the null
  // base is moved.
  const int32_t start = b->YPos() + (sp && sp->MoveNullBase() ? el_.GetGroupMaxBasePY() : 0);
  double eo = 0, reference = 0;
  // eo is the difference between the frame's reference elevation and the well's own NNHoehe;
  // without a reference it stays 0.
  if (el_.MFrameUseElevation(reference)) eo = reference - el_.NNHoehe;
  const int32_t beginPX = b->BeginPX();
  if (depth) {
    int32_t P = start;
    bool first = true;
    double last = 0;
    for (double d : el_.ASBTeufen->Values()) {
      // A boundary several parts share (the top of the borehole, of its
      // backfill and of the first pipe) is marked once.
      if (d < -9998 || (!first && d == last)) continue;
      // Remembered before the page test, so repeats of a depth outside this page are skipped as
      // well. Only equal depths that follow each other are recognised.
      last = d;
      int32_t y = 0;
      if (!el_.CalculateLayerY(pageBegin_, pageEnd_, d, scale_, y)) continue;
      // Labels are pushed down so that they keep one line height apart. With ALineHigh 30, depths
      // at 100, 110 and 200 are written at 100, 130 and 200 if the first is not pushed itself.
      P = std::max(y, P + el_.ALineHigh);
      first = false;
      // P moves down the page from label to label, so once one falls below the frame the rest are
      // given up. Other outputs go on past the edge.
      if (screen && P > bottomEdge) break;
      label->AlignedTextOut(dc_, exp_, world_, opt_, 10, false, beginPX - 70, P,
                            el_.GetAngleTiefenText(d, el_.NNHoehe, eo, 2), false, render_);
      // The leader starts at the true depth y and bends to the label's height P, so a label that
      // was pushed down still points to its depth.
      ticks.DrawWorldAnstrich(dc_, exp_, world_, layer_, 4, beginPX - 10, y, beginPX - 30, y, beginPX - 40, P,
                              beginPX - 70, P);
    }
  }
  if (data) {
    int32_t P = start;
    const int32_t x0 = b->XPos() + el_.InnerRight + 70;
    const int32_t x1 = b->XPos() + b->XWide() - 50;
    gfx::MeasureDC measure;
    for (int i = 0; i < el_.ASBElemente->Count(); ++i) {
      const TSVO_WellTextPic& t = (*el_.ASBElemente)[i];
      if (t.DrawElType == TSVO_WellPicDrawType::svowpdt_nodraw || t.Beschrift.empty()) continue;
      int32_t y = 0;
      if (!el_.CalculateLayerY(pageBegin_, pageEnd_, t.Teufe, scale_, y)) continue;
      int32_t wT = 0, hT = 0;
      // The wrap width is kept at 1 or more, since a narrow frame can leave no room between x0 and
      // x1.
      label->CalcTextExtentionWordBreak(measure, world_, t.Beschrift, std::max(x1 - x0, 1), wT, hT);
      // A text stands above its depth unless the one before it is in the way. With y 200 and
      // height 40 it starts at 160 when P is 150, but at 180 when P is 180.
      const int32_t top = std::max(y - hT, P);
      if (screen && top > bottomEdge) break;
      label->RectangleTextOut(dc_, exp_, world_, opt_, 0, true, TRect{x0, top, x1, top + hT}, t.Beschrift, render_);
      // P moves to the lower edge of the text before the leader is drawn, because the leader ends
      // at that edge and the next text starts there.
      P = top + hT;
      // Where the leader begins depends on Align. With 0, FolgDum is a diameter and the leader
      // starts at its right edge; with 1 it selects a pipe axis, -1 meaning the well axis; with 2
      // HalfDum is handed to PipeAxis as well. In the remaining cases it starts just right of the
      // innermost parts.
      int32_t tick = el_.InnerRight + 10;
      if (t.Align == 0 && t.FolgDum != -1)
        tick = axis_ + R(t.FolgDum * bl_ / 2 / hs_);
      else if (t.Align == 1)
        tick = t.FolgDum == -1 ? axis_ : el_.PipeAxis(t.FolgDum, 0);
      else if (t.Align == 2)
        tick = el_.PipeAxis(t.FolgDum, t.HalfDum);
      ticks.DrawWorldAnstrich(dc_, exp_, world_, layer_, 4, xPos_ + tick, y, xPos_ + el_.InnerRight + 30, y,
                              xPos_ + el_.InnerRight + 40, P, x0, P);
      if (t.DrawMurmel) ticks.DrawCircle(dc_, exp_, world_, layer_, xPos_ + tick, y, 5, false);
    }
  }
}

void TWellPainter::Draw() {
  const TSClass_ScaleParams* sp = el_.GetGroupScaleProperties();
  const TSClass_GraphicBasic* b = el_.Basic();
  if (!sp || !b) return;
  scale_ = sp->GraphicOutScale();
  // Written as a negation so that a NaN scale is turned away along with zero and negative ones.
  if (!(scale_ > 0)) return;
  const int32_t page = el_.GetGraphActPage();
  // The page limits and both horizontal factors have to be set before BackFill, since all later
  // coordinates are computed from them.
  pageBegin_ = el_.GetPageBeg(page);
  pageEnd_ = el_.GetPageEnd(page);
  bl_ = el_.BlFactor();
  hs_ = el_.DrawHorScale();
  xPos_ = b->XPos();
  axis_ = el_.WellAxis();
  layer_ = b->Layer();
  bmpFill_ = opt_.OutDest == SLDT_Screen;
  autoScale_ = TSClass_GraphicElementar::CanUseAutoScaleSign(opt_.OutDest, render_);
  casing_->AssignClass(Options()->Lines()->CasingLineOptions());
  String symbols;
  if (const TSClass_TranslationTypes* trc = TranslationTypes()) trc->GetSignSymbTables(el_.SignTRC, signTable_, symbols);
  // The sign table must be loaded before the first fill, because Fill and Polygon look their
  // patterns up in it by name.
  if (TSGN_SgnReg* reg = SignRegistry(); reg && !signTable_.empty()) reg->LoadSignLib(signTable_, true);
  BackFill();
  // Later shapes cover earlier ones: the backfill lies at the bottom, a higher order over a lower
  // one, and pipes over the installations of the same order. Parts with an order outside 1 to 7
  // are not drawn.
  for (uint8_t order = 1; order <= 7; ++order) {
    Specials(order);
    Pipes(order);
  }
  Texts();
}

}  // namespace

bool TSClass_DrawWell::NoDataPlaceholderColor(gfx::TColor& Color) const {
  // The causes are tested in order of precedence: a missing location wins over missing data, and
  // the last colour stands for whatever else stopped the drawing.
  if (!FrameLocation()) {
    Color = kWellNoLocationColor;
    return true;
  }
  if (!AnyASBExist) {
    // In a section's object layer a well without data leaves no mark, and false tells the caller
    // to draw nothing.
    if (ElementInSectionObjectLayer()) return false;
    Color = kWellNoDataColor;
    return true;
  }
  Color = kWellOtherErrorColor;
  return true;
}

void TSClass_DrawWell::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) {
  if (!CalcOK || !GetGroupScaleProperties()) {
    const bool marks = DrawOpt.OutDest == SLDT_Screen ? DrawOpt.NoDataScreen : DrawOpt.NoDataOther;
    gfx::TColor color = 0;
    // The placeholder needs a device, so an export without one stays empty here.
    if (marks && DrawDC && NoDataPlaceholderColor(color)) DrawErrorFaks(*DrawDC, World, color);
    return;
  }
  IGrfExpGroup* group = ParentClass ? CheckExportBlock(ParentClass, String()) : nullptr;
  // With an export group the device is withheld, so that the shapes are not drawn twice; when no
  // group comes back they go to the device. ParentClass is passed besides the group because
  // symbols are attached to it.
  TWellPainter(*this, group ? nullptr : DrawDC, ParentClass, group, World, DrawOpt, Render).Draw();
}

}  // namespace stavix
