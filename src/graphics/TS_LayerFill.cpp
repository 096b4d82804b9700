/*
 * Turns a layer's signs into filled rectangles and draws the small marks that go with samples and
 * consistency values. PlanLayerFill does pure geometry and yields strips; DINFillRect packs the
 * drawing parameters into one context and passes it with each strip to the helpers for background,
 * edges and hatch or bitmap tiles. DrawSample and DrawKons choose a shape by type number and come
 * back to DINFillRect when the mark is itself a sign fill. Device and export group are
 * alternatives throughout: once a group is given, the device pointer is dropped before shapes are
 * drawn.
 */
#include "graphics/TS_LayerFill.h"

#include <algorithm>
#include <array>
#include <exception>

#include "graphics/GraphicRound.h"
#include "graphics/Q3_TC.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_PenBrushStyles.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignHatch.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TSymDrawType.h"

namespace stavix {

// ----------------------------------------------------------------------------- layer fill geometry

namespace {

// A draw sign of one main sign (quantity 1) in the given colours.
TDrawSign LayerFillSingleSign(int32_t index, uint32_t backColor, uint32_t signColor) {
  // The index is cut to 16 bits by the cast. MainSignC must be set with the entry, because the
  // planner reads the count to decide how many signs there are.
  TDrawSign s;
  s.MainSign[0] = TDrawSignEntry{uint16_t(index), 1};
  s.MainSignC = 1;
  s.BackColor = backColor;
  s.SignColor = signColor;
  return s;
}

// Overrides colours on the strip's own copy of the sign, so it has to run after the sign is
// assigned to the strip. The caller's sign keeps its colours for the next strip.
void LayerFillColours(TDrawSign& s, bool drawWithCol) {
  if (drawWithCol) return;
  s.BackColor = kSignWhite;
  s.SignColor = 0;
}

// Appends the strip from x of the rounded width w, ending at OP.Right at most;
// answers where the strip ends.
int32_t LayerFillAppend(TLayerFillPlan& plan, const TRect& op, int32_t x, double w, const TDrawSign& sign,
                        int32_t maxXWide, bool drawWithCol) {
  // The sum is formed in 64 bits, so a strip near the int32 limit is capped instead of wrapping.
  // For a rectangle from 0 to 103 and two strips of 51.5, each width rounds to 52: the first ends
  // at 52, the second would end at 104 and is cut to 103.
  const int32_t right = std::min<int64_t>(int64_t(x) + RoundHalfEven(w), op.Right);
  TLayerFillStrip strip;
  strip.Rect = TRect{x, op.Top, right, op.Bottom};
  strip.Sign = sign;
  LayerFillColours(strip.Sign, drawWithCol);
  strip.MaxXWide = maxXWide;
  plan.Strips.push_back(strip);
  // Callers feed this back as the next x, so neighbouring strips share one edge coordinate and
  // rounding opens no gap between them.
  return right;
}

void LayerFillWhole(TLayerFillPlan& plan, const TRect& op, const TDrawSign& sign, int32_t maxXWide,
                    bool drawWithCol) {
  // Takes the rectangle as it stands, without rounding, for the cases where there is nothing to
  // split by.
  TLayerFillStrip strip;
  strip.Rect = op;
  strip.Sign = sign;
  LayerFillColours(strip.Sign, drawWithCol);
  strip.MaxXWide = maxXWide;
  plan.Strips.push_back(strip);
}

}  // namespace

// Works without a device or registry, so the split can be computed on its own. Strips are appended
// from left to right, and the rule decides both their widths and which signs they carry.
TLayerFillPlan PlanLayerFill(const TRect& OP, const TLayerSign& AnSign, bool DrawWithCol, TLayerSignType TRC_GRAF1,
                             int32_t BreakProz) {
  TLayerFillPlan plan;
  // The difference of two int32 values can exceed int32, so the width is taken in 64 bits and
  // clamped only for the strip field.
  const int64_t w64 = int64_t(OP.Right) - OP.Left;
  const double W = double(w64);
  const int32_t maxXWide = int32_t(std::clamp<int64_t>(w64, INT32_MIN, INT32_MAX));
  TDrawSign ds;
  Q3_TC::LayerSignToDrawSign(AnSign, 0, ds);
  // The stored count is clamped to the array size, since it bounds the indexing into MainSigns
  // below.
  const int layerMains = std::clamp<int32_t>(AnSign.MainSignsC, 0, int32_t(AnSign.MainSigns.size()));
  // The first n main signs of the layer sign, each alone in its own colours.
  auto mainAlone = [&](int i) {
    const TCodeSignRef& m = AnSign.MainSigns[size_t(i)];
    return LayerFillSingleSign(m.Index, m.BackColor, m.SignColor);
  };
  // Loops over main signs stop at the smaller of the two counts, so an index is valid in the layer
  // sign and also counted in the draw sign.
  const int n = std::min<int>(ds.MainSignC, layerMains);

  switch (TRC_GRAF1) {
    case TLayerSignType::dlogst_nen: {
      TSubSignsRefs refs;
      // The result c is used as the percentage given up by the main strip. With W = 200 and c = 30
      // the main strip is 140 wide, and a sub sign of Quantity 10 then gets 20. When c is not
      // positive, the combined sign covers the whole rectangle.
      const int32_t c = Q3_TC::CollectSubSigns(AnSign, BreakProz, refs);
      int32_t x = OP.Left;
      if (c > 0)
        x = LayerFillAppend(plan, OP, x, W * (100 - c) / 100.0, ds, maxXWide, DrawWithCol);
      else
        LayerFillWhole(plan, OP, ds, maxXWide, DrawWithCol);
      for (int i = 0; i < refs.SubSignsC; ++i) {
        const TCodeSignRef& s = refs.SubSigns[size_t(i)];
        x = LayerFillAppend(plan, OP, x, W * s.Quantity / 100.0, LayerFillSingleSign(s.Index, s.BackColor, s.SignColor),
                            maxXWide, DrawWithCol);
      }
      break;
    }
    case TLayerSignType::dlogst_maincols: {
      // Without a main sign there is nothing to divide by, so the draw sign fills the rectangle in
      // one piece. The same test guards the percentage rule further down.
      if (ds.MainSignC == 0) {
        LayerFillWhole(plan, OP, ds, maxXWide, DrawWithCol);
        break;
      }
      // Equal columns: four main signs on W = 300 take 25 percent each, which is 75 units,
      // whatever their own percentages say.
      int32_t x = OP.Left;
      for (int i = 0; i < n; ++i)
        x = LayerFillAppend(plan, OP, x, W * (100.0 / ds.MainSignC) / 100.0, mainAlone(i), maxXWide, DrawWithCol);
      break;
    }
    case TLayerSignType::dlogst_firstmainprozent: {
      // Percent must be above 0 for a strip to exist; otherwise the plan carries no strip and just
      // sets the flag that DINFillRect turns into a left edge line.
      if (ds.MainSignC > 0 && layerMains > 0 && AnSign.MainSigns[0].Percent > 0) {
        const TCodeSignRef& m = AnSign.MainSigns[0];
        // Maps a percentage to an x position measured from OP.Left, capped at OP.Right. Both
        // values are positions, not widths: with W = 200, StartPercent 25 and Percent 75 the strip
        // runs from OP.Left + 50 to OP.Left + 150.
        auto at = [&](uint8_t percent) {
          return int32_t(std::min<int64_t>(OP.Left + int64_t(RoundHalfEven(W * percent / 100.0)), OP.Right));
        };
        const int32_t left = at(m.StartPercent);
        const int32_t right = at(m.Percent);
        TLayerFillStrip strip;
        strip.Rect = TRect{left, OP.Top, right, OP.Bottom};
        strip.Sign = mainAlone(0);
        LayerFillColours(strip.Sign, DrawWithCol);
        strip.MaxXWide = maxXWide;
        plan.Strips.push_back(strip);
      } else {
        plan.LeftEdgeOnly = true;
      }
      break;
    }
    case TLayerSignType::dlogst_mainprozent: {
      if (ds.MainSignC == 0) {
        LayerFillWhole(plan, OP, ds, maxXWide, DrawWithCol);
        break;
      }
      // Shares are relative to the sum, so the percentages need not add up to 100. Percentages 20
      // and 30 on W = 200 give 200 * 20 / 50 = 80 and 200 * 30 / 50 = 120. A sum of 0 has to leave
      // before this division.
      int32_t sum = 0;
      for (int i = 0; i < n; ++i) sum += AnSign.MainSigns[size_t(i)].Percent;
      if (sum == 0) break;  // no share to split by: nothing is drawn
      int32_t x = OP.Left;
      for (int i = 0; i < n; ++i)
        x = LayerFillAppend(plan, OP, x, W * AnSign.MainSigns[size_t(i)].Percent / sum, mainAlone(i), maxXWide,
                            DrawWithCol);
      break;
    }
    case TLayerSignType::dlogst_auto:
    case TLayerSignType::dlogst_merge:
    default: {
      // A first main sign of Quantity 5 gets the left half to itself; in the other cases main and
      // sub signs are combined into one sign over the full width.
      if (ds.MainSignC > 0 && ds.MainSign[0].Quantity == 5) {
        const TDrawSign first = LayerFillSingleSign(ds.MainSign[0].Sign, ds.BackColor, ds.SignColor);
        const int32_t mid = LayerFillAppend(plan, OP, OP.Left, W / 2.0, first, maxXWide, DrawWithCol);
        TDrawSign rest;
        Q3_TC::LayerSignToDrawSign(AnSign, 1, rest);
        Q3_TC::AddSubSignToDrawSign(AnSign, rest);
        TLayerFillStrip strip;
        // Starts at the rounded end of the left half and runs to OP.Right, so the two halves cover
        // the rectangle exactly. For W = 101 the left strip is 50 wide (50.5 rounded to even) and
        // this one 51.
        strip.Rect = TRect{mid, OP.Top, OP.Right, OP.Bottom};
        strip.Sign = rest;
        LayerFillColours(strip.Sign, DrawWithCol);
        // Half of a difference of two int32 values fits int32 again, so no clamp is needed here,
        // unlike for maxXWide.
        strip.MaxXWide = int32_t(w64 / 2);
        plan.Strips.push_back(strip);
      } else {
        Q3_TC::AddSubSignToDrawSign(AnSign, ds);
        LayerFillWhole(plan, OP, ds, maxXWide, DrawWithCol);
      }
      break;
    }
  }
  return plan;
}

// ----------------------------------------------------------------------------- consistency mark geometry

bool KonsSpecialLine(uint8_t DrType, TKonsSpecialLine& Line) {
  // Line is written only when the answer is true; on false the caller's value stays as it was.
  // DrawKons relies on the false answer to go on to the other mark kinds.
  struct Row {
    uint8_t Type;
    int8_t Special;
    bool Doppelt;
  };
  // The array size must equal the number of rows. A spare row would be zero-filled and would then
  // match type 0, which must find nothing. Pairs such as types 1 and 2 share one special line (3)
  // and differ in Doppelt.
  static constexpr std::array<Row, 19> kRows{{{1, 3, true},   {2, 3, false},  {3, 2, false},  {4, 1, false},
                                               {5, 1, true},   {6, 4, false},  {7, 5, false},  {8, 6, false},
                                               {9, 6, true},   {10, 7, false}, {11, 8, false}, {12, 9, false},
                                               {13, 9, true},  {14, 10, false}, {15, 10, true}, {16, 11, false},
                                               {17, 12, false}, {18, 13, false}, {19, 14, false}}};
  // Handled apart from the table because the rows have no field for WelleDash, which the table
  // types leave false.
  if (DrType == 44) {
    Line = TKonsSpecialLine{3, true, true};
    return true;
  }
  for (const Row& r : kRows)
    if (r.Type == DrType) {
      Line = TKonsSpecialLine{r.Special, r.Doppelt, false};
      return true;
    }
  return false;
}

std::vector<TRect> KonsBlocks(uint8_t DrType, int32_t X1, int32_t Y1, int32_t Y2, int32_t Breite) {
  std::vector<TRect> blocks;
  // Integer halves on both sides: Breite 15 gives 7 to the left and 7 to the right, so the block
  // is 14 wide.
  const int32_t left = X1 - Breite / 2;
  const int32_t right = X1 + Breite / 2;
  // With Y2 at or above Y1 in value order reversed, the range is zero or negative; the loops then
  // do not run and the remainder is not positive, so the result is empty.
  const int64_t range = int64_t(Y2) - Y1;
  if (DrType == 20) {
    // Only full steps of 10 get a block, placed 3 to 6 units into the step. A range of 25 gives
    // blocks at 3 to 6 and 13 to 16, and the last 5 units stay empty.
    for (int64_t j = 0; j < range / 10; ++j)
      blocks.push_back(TRect{left, int32_t(Y1 + 10 * j + 3), right, int32_t(Y1 + 10 * j + 6)});
  } else if (DrType == 21) {
    for (int64_t j = 0; j < range / 20; ++j)
      blocks.push_back(TRect{left, int32_t(Y1 + 20 * j), right, int32_t(Y1 + 20 * j + 15)});
    // The rest after the full steps gets a block of its own, at most 15 high. A range of 50 gives
    // 0 to 15, 20 to 35 and then 40 to 50; a rest of 17 is cut to 15.
    const int64_t r = range % 20;
    if (r > 0) {
      const int64_t top = Y1 + 20 * (range / 20);
      blocks.push_back(TRect{left, int32_t(top), right, int32_t(top + (r < 16 ? r : 15))});
    }
  }
  return blocks;
}

// ----------------------------------------------------------------------------- layer fill

namespace {

// Selects the pen and brush of a sign outline on a device for its scope.
class LayerFillPairSelection {
 public:
  // With no device, as in export, both constructor and destructor do nothing. The outline and the
  // device are held by reference and pointer, so they must outlive this object.
  LayerFillPairSelection(TSClass_SignOutLine& so, gfx::DeviceContext* dc, const TWO_System& world) : so_(so), dc_(dc) {
    if (dc_) so_.SelectPenAndBrush(*dc_, world);
  }
  ~LayerFillPairSelection() {
    if (dc_) so_.ReleasePenAndBrush(*dc_);
  }
  // A copy would release the same pen and brush a second time, so copying is ruled out.
  LayerFillPairSelection(const LayerFillPairSelection&) = delete;
  LayerFillPairSelection& operator=(const LayerFillPairSelection&) = delete;

 private:
  TSClass_SignOutLine& so_;
  gfx::DeviceContext* dc_;
};

// Holds references and plain pointers into the arguments of DINFillRect and must not outlive that
// call. It is filled by position there, so adding or moving a field means changing that
// initialiser too.
struct LayerFillContext {
  const TSGN_SgnReg& Reg;
  gfx::DeviceContext* DC;      // nullptr when drawing into the export group
  IGrfExpGroup* Group;         // nullptr when drawing on the device
  const TWO_System& World;
  uint8_t Layer;
  bool BMPFill;
  const String& Descriptor;
  const TSClass_Line& RandLine;
  const TSClass_Line& GrenzeLine;
  bool Transparent;
  bool AutoScaleSign;
  // Divisor for the hatch region's coordinates; it starts at 1 and may be changed by
  // CheckShadeFactorRect.
  int32_t SHFactor;
  // Already multiplied by the print line factor.
  int32_t PenWidth;
  const TSL_RenderSettings& Render;
};

// In export the background becomes a brush sign whose sign colour is the strip's BackColor, so the
// group receives an ordinary hatch rectangle. On the device it is a filled polygon.
void LayerFillBackground(const LayerFillContext& c, const TLayerFillStrip& strip, const std::array<TPoint, 5>& pts) {
  const TRect& r = strip.Rect;
  if (c.Group) {
    auto sign = TS_Stavix::CreateRoot<TSClass_GraphicSign>();
    sign->SignDefs()->SetSignType(FTSL_Brush);
    sign->SignDefs()->MainSign(1)->SetIndex(1);
    sign->SignDefs()->MainSign(1)->SetIntensity(1);
    sign->Colors()->SetUserDefined(true);
    sign->Colors()->SetSignColor(strip.Sign.BackColor);
    sign->Colors()->SetTransparent(c.Transparent);
    c.Group->AddRectangleHatch(*sign, c.Layer, r.Left, r.Top, r.Right, r.Bottom);
    return;
  }
  if (!c.DC) return;
  // White under the mixing mode below would leave the pixels unchanged, so the drawing can be
  // skipped.
  if (c.Transparent && strip.Sign.BackColor == kSignWhite) return;
  // Without the null pen the polygon would also be outlined with whatever pen is selected on the
  // device; the edges are drawn separately.
  gfx::PenSelection pen(*c.DC, gfx::StockNullPen());
  gfx::BrushSelection brush(*c.DC, CreateColorBrush(strip.Sign.BackColor, c.Render.WhiteToHollow));
  if (c.Transparent) {
    // This raster operation inverts the exclusive-or of brush and page. On a white page the result
    // is the brush colour itself, while on other colours the two mix. The guard ends with the
    // block, so later drawing uses the previous mode.
    gfx::Rop2Selection rop(*c.DC, gfx::Rop2::NotXorPen);
    c.DC->Polygon(pts);
  } else {
    c.DC->Polygon(pts);
  }
}

// Runs once per strip, so the side line between two neighbours is drawn by both of them at the
// same x. Style 0 suppresses a line pair.
void LayerFillEdges(const LayerFillContext& c, const TRect& r) {
  const int32_t plf = c.Render.PrintLineFactor;
  if (c.RandLine.Style() != 0) {
    c.RandLine.DrawWorld(c.DC, c.Group, c.World, c.Layer, r.Left, r.Top, r.Left, r.Bottom, plf);
    c.RandLine.DrawWorld(c.DC, c.Group, c.World, c.Layer, r.Right, r.Top, r.Right, r.Bottom, plf);
  }
  if (c.GrenzeLine.Style() != 0) {
    c.GrenzeLine.DrawWorld(c.DC, c.Group, c.World, c.Layer, r.Left, r.Top, r.Right, r.Top, plf);
    c.GrenzeLine.DrawWorld(c.DC, c.Group, c.World, c.Layer, r.Left, r.Bottom, r.Right, r.Bottom, plf);
  }
}

// Needs a device: c.DC is dereferenced at once, and LayerFillStrip tests for it before calling.
void LayerFillBitmap(const LayerFillContext& c, const TLayerFillStrip& strip) {
  gfx::DeviceContext& dc = *c.DC;
  const TRect d = c.World.ConWRect(strip.Rect);
  // A world axis may run against the device axis, which swaps the converted edges. Ordering them
  // makes width, height and clip rectangle positive for the tiling.
  const TRect dev{std::min(d.Left, d.Right), std::min(d.Top, d.Bottom), std::max(d.Left, d.Right),
                  std::max(d.Top, d.Bottom)};
  int32_t tileW = 0, tileH = 0;
  const gfx::TBitmap tile = CreateSignBitmap(c.Reg, c.World, c.Descriptor, strip.Sign, false, c.AutoScaleSign,
                                             strip.MaxXWide, tileW, tileH);
  // An empty tile ends the fill here, which also keeps the divisions by tile size below from
  // dividing by zero.
  if (tile.Width <= 0 || tile.Height <= 0) return;
  tileW = tile.Width;
  tileH = tile.Height;
  // Bitmap fills are always clipped to the strip (ClipBitmapFills): the
  // tiles are laid from the strip's top-left corner.
  static_assert(ClipBitmapFills);
  // Restores the device state on leaving, so the clip set next does not affect the edges or later
  // strips.
  gfx::StateGuard state(dc);
  dc.IntersectClipRect(dev);
  const int64_t height = int64_t(dev.Bottom) - dev.Top;
  const int64_t width = int64_t(dev.Right) - dev.Left;
  // Rounds up: height 100 with tiles of 32 gives 99 / 32 + 1 = 4 rows, while height 96 gives
  // exactly 3. The clip cuts off what the last row and column have too much.
  const int64_t rows = (height - 1) / tileH + 1;
  const int64_t cols = (width - 1) / tileW + 1;
  // Combining with AND lets the page show through where the tile is white; a plain copy replaces
  // the page.
  const gfx::BitmapRop rop = c.Transparent ? gfx::BitmapRop::SrcAnd : gfx::BitmapRop::SrcCopy;
  const TRect src{0, 0, tileW, tileH};
  for (int64_t row = 0; row < rows; ++row)
    for (int64_t col = 0; col < cols; ++col) {
      const int32_t x = int32_t(dev.Left + col * tileW);
      const int32_t y = int32_t(dev.Top + row * tileH);
      dc.DrawBitmap(TRect{x, y, x + tileW, y + tileH}, tile, src, rop);
    }
}

void LayerFillStrip(const LayerFillContext& c, const TLayerFillStrip& strip) {
  const TRect& r = strip.Rect;
  // The corners are converted one by one, and the first is repeated at the end to close the
  // outline.
  const std::array<TPoint, 5> pts{{{c.World.ConWX(r.Left), c.World.ConWY(r.Top)},
                                   {c.World.ConWX(r.Right), c.World.ConWY(r.Top)},
                                   {c.World.ConWX(r.Right), c.World.ConWY(r.Bottom)},
                                   {c.World.ConWX(r.Left), c.World.ConWY(r.Bottom)},
                                   {c.World.ConWX(r.Left), c.World.ConWY(r.Top)}}};
  // The tiles are built from the strip's sign with its colours, so no separate background is
  // painted. The edges come after them, otherwise the tiles would cover the lines.
  if (c.BMPFill && c.DC && !c.Group) {
    LayerFillBitmap(c, strip);
    LayerFillEdges(c, r);
    return;
  }
  LayerFillBackground(c, strip, pts);
  LayerFillEdges(c, r);
  // The region is built in coordinates divided by SHFactor, and the same factor goes along in the
  // parameters, so both must stay in step. With factor 10, an edge at 1000 becomes 100.
  auto shrink = [&](int32_t v) { return RoundHalfEven(double(v) / c.SHFactor); };
  const TGraphicRegion region =
      HatchRectRegion(TRect{shrink(r.Left), shrink(r.Top), shrink(r.Right), shrink(r.Bottom)});
  THatchFillParams p;
  p.DrawDC = c.DC;
  p.World = &c.World;
  // Points to a local region, as World points into the context; both are valid for the call below.
  p.FiRgn = &region;
  p.WhiteToHollow = c.Transparent;
  p.AutoScaleSign = c.AutoScaleSign;
  p.PenWidth = c.PenWidth;
  p.SHFactor = c.SHFactor;
  p.MaxXWide = strip.MaxXWide;
  p.ParentIO = c.Group;
  FillWithHatch(c.Reg, c.Descriptor, p, strip.Sign);
}

}  // namespace

void DINFillRect(const TSGN_SgnReg& Reg, gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                 const TWO_System& World, uint8_t LayerNumb, const String& BlockName, bool BMPFill, const TRect& OP,
                 const String& Descriptor, const TLayerSign& AnSign, uint8_t SignLineWide, const TSClass_Line& RandLine,
                 const TSClass_Line& GrenzeLine, bool DrawWithCol, bool Transparent, bool AutoScaleSign,
                 TLayerSignType TRC_GRAF1, int32_t BreakProz, const TSL_RenderSettings& Render) {
  try {
    // Stays null for device drawing. In export the child group is added before planning, so it
    // exists even when the plan turns out to have no strips.
    IGrfExpGroup* group = nullptr;
    if (ParentClass) {
      group = ParentClass->AddGroup();
      group->SetBaseInfo(OP.Left, OP.Top, OP.Right, OP.Bottom, LayerNumb, BlockName);
    } else if (!DrawDC) {
      return;
    }
    int32_t shFactor = 1;
    CheckShadeFactorRect(OP, shFactor);
    const int32_t plf = Render.PrintLineFactor;
    // A width of 0 would stay 0 after multiplication. With a print line factor of 4 it is raised
    // to 1, giving a pen width of 4; at factor 1 it stays 0.
    const int32_t lineWide = (SignLineWide == 0 && plf > 1) ? 1 : SignLineWide;
    const LayerFillContext c{Reg,         group ? nullptr : DrawDC, group,         World,    LayerNumb,
                             BMPFill,     Descriptor,               RandLine,      GrenzeLine, Transparent,
                             AutoScaleSign, shFactor,               lineWide * plf, Render};
    const TLayerFillPlan plan = PlanLayerFill(OP, AnSign, DrawWithCol, TRC_GRAF1, BreakProz);
    // The flag comes with an empty strip list, so this line is then the entire drawing, and with
    // Style 0 nothing appears.
    if (plan.LeftEdgeOnly && RandLine.Style() != 0)
      RandLine.DrawWorld(c.DC, c.Group, World, LayerNumb, OP.Left, OP.Top, OP.Left, OP.Bottom, plf);
    for (const TLayerFillStrip& strip : plan.Strips) LayerFillStrip(c, strip);
  } catch (const std::exception&) {
    // A layer fill ends silently; what was drawn stays.
  }
}

// ----------------------------------------------------------------------------- sample marks

namespace {

// The shapes of one sample mark: lines with the symbol line, shapes through
// a temporary sign outline whose outline is the symbol line.
class SampleMarkPainter {
 public:
  // One sign outline is created here and reused for the shapes of the mark. The line is kept by
  // reference and must outlive the painter.
  SampleMarkPainter(gfx::DeviceContext* dc, IGrfExpGroup* group, const TWO_System& world, uint8_t layer,
                    const TSClass_Line& line, int32_t plf)
      : dc_(group ? nullptr : dc), group_(group), world_(world), layer_(layer), line_(line), plf_(plf),
        so_(TS_Stavix::CreateRoot<TSClass_SignOutLine>()) {}

  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    line_.DrawWorld(dc_, group_, world_, layer_, x1, y1, x2, y2, plf_);
  }
  void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4) {
    line_.DrawArcChordPie(dc_, group_, world_, layer_, SymArc, x1, y1, x2, y2, x3, y3, x4, y4, plf_);
  }
  // Brush 0 of the palette (hollow) or a solid fill in the line's colour.
  TSClass_SignOutLine& Pair(bool solid) {
    // Fill and outline are set afresh on the shared object, so a solid shape does not influence a
    // hollow one drawn after it. The returned reference describes the latest call only.
    if (solid)
      so_->SetSolidSingleColor(uint32_t(line_.Color()));
    else
      so_->SetBrushSign(0, uint32_t(line_.Color()));
    so_->OutLine()->AssignClass(&line_);
    return *so_;
  }
  void Frame(const TRect& r) {
    Pair(false).DrawRectangle(dc_, group_, world_, layer_, r.Left, r.Top, r.Right, r.Bottom, false);
  }
  void Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Pair(true).DrawRectangle(dc_, group_, world_, layer_, x1, y1, x2, y2, true);
  }
  void Circle(int32_t x, int32_t y, int32_t r, bool solid) {
    Pair(solid).DrawCircle(dc_, group_, world_, layer_, x, y, r, solid);
  }
  void Dreieck(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t orient, bool solid) {
    Pair(solid).DrawDreieck(dc_, group_, world_, layer_, x1, y1, x2, y2, orient, solid);
  }
  void Polygon(std::initializer_list<TPoint> pts, bool solid) {
    auto poly = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
    for (const TPoint& p : pts) poly->AddSimplePoint(p);
    Pair(solid).DrawPoly(dc_, group_, world_, layer_, *poly, true);
  }
  // Null when a group is used, so callers can pass DC and Group on together without choosing
  // again.
  gfx::DeviceContext* DC() const { return dc_; }
  IGrfExpGroup* Group() const { return group_; }

 private:
  gfx::DeviceContext* dc_;
  IGrfExpGroup* group_;
  const TWO_System& world_;
  uint8_t layer_;
  const TSClass_Line& line_;
  int32_t plf_;
  StavixPtr<TSClass_SignOutLine> so_;
};

// A symbol of a mark: solid in the line's colour, outlined with the line.
void DrawMarkSymbol(gfx::DeviceContext* dc, IGrfExpGroup* group, const TWO_System& world, uint8_t layer,
                    const String& symTab, int32_t symbolNr, const TSClass_Line& outline, int32_t x, int32_t y,
                    int32_t xWide, int32_t yWide, const TSL_RenderSettings& render) {
  auto symbol = TS_Stavix::CreateRoot<TSClass_GraphicSymbol>();
  symbol->SymbolDefs()->SetSymbTab(symTab);
  // Clamped before narrowing: -1 becomes 0 and 70000 becomes 65535, where a bare cast would wrap
  // to 4464.
  symbol->SymbolDefs()->SetIndex(uint16_t(std::clamp<int32_t>(symbolNr, 0, UINT16_MAX)));
  TSClass_SignOutLine* so = symbol->SignOutLine();
  so->SetSolidSingleColor(uint32_t(outline.Color()));
  so->OutLine()->AssignClass(&outline);
  symbol->DrawSymbolToWorld(group ? nullptr : dc, group, world, layer, x, y, xWide, yWide, render);
}

// The mark drawings of the built-in symbol sets, with the sign registry of the process.
class LayerFillMarkDrawing final : public ISymbolMarkDrawing {
 public:
  void DrawSample(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World, uint8_t LayerNumb,
                  bool BMPFill, const TSVO_SamplePic& Sample, const TSClass_Line& SymbolLine,
                  const TRect& DestinationRectangle, const String& SgnTabDesc, const String& SymTabDesc,
                  bool UseColors) override {
    // Without a registry the mark is skipped. The stavix:: qualifier is needed, because inside the
    // class the plain name would find this member instead of the free function.
    if (const TSGN_SgnReg* reg = SignRegistry())
      stavix::DrawSample(*reg, DrawDC, ParentClass, World, LayerNumb, BMPFill, Sample, SymbolLine,
                         DestinationRectangle, SgnTabDesc, SymTabDesc, UseColors);
  }
  void DrawKons(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World, uint8_t LayerNumb,
                const String& BlockName, bool BMPFill, int32_t X1, int32_t Y1, int32_t Y2, int32_t Breite,
                int32_t Abstand, const TConsistencyRefs& TheKons, const String& TheSymTable,
                const String& TheSgnTable, const TSClass_Line& LineType) override {
    if (const TSGN_SgnReg* reg = SignRegistry())
      stavix::DrawKons(*reg, DrawDC, ParentClass, World, LayerNumb, BlockName, BMPFill, X1, Y1, Y2, Breite, Abstand,
                       TheKons, TheSymTable, TheSgnTable, LineType);
  }
};

}  // namespace

void DrawSample(const TSGN_SgnReg& Reg, gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                const TWO_System& World, uint8_t LayerNumb, bool BMPFill, const TSVO_SamplePic& Sample,
                const TSClass_Line& SymbolLine, const TRect& DestinationRectangle, const String& SgnTabDesc,
                const String& SymTabDesc, bool UseColors, const TSL_RenderSettings& Render) {
  if (!DrawDC && !ParentClass) return;
  const int32_t left = DestinationRectangle.Left, top = DestinationRectangle.Top;
  const int32_t right = DestinationRectangle.Right, bottom = DestinationRectangle.Bottom;
  const int32_t w = right - left, h = bottom - top;
  const int32_t cx = left + w / 2, cy = top + h / 2;
  // Half size of the solid marks at the foot of the centre line: w = 50 gives 20, and from w = 30
  // downwards the minimum of 10 applies.
  const int32_t k = std::max(10, (w - 10) / 2);
  SampleMarkPainter p(DrawDC, ParentClass, World, LayerNumb, SymbolLine, Render.PrintLineFactor);
  auto frame = [&] { p.Frame(DestinationRectangle); };
  auto centreLine = [&] { p.Line(cx, top, cx, bottom); };

  switch (Sample.DrawType) {
    case 0: {
      // The fill sign is converted to a layer sign so that the mark can go through DINFillRect.
      // SymbolLine serves for both edge pairs and so forms the frame.
      TLayerSign ls;
      Q3_TC::DrawSignToLayerSign(ls, Sample.FillSign);
      if (ls.MainSignsC > 0) {
        // The line colour goes to the sign when there is one. For index 0 it becomes the
        // background, but only if the colours are still black on white; a chosen colour is kept.
        // With UseColors off, the strip colouring overrides these values again.
        TCodeSignRef& m = ls.MainSigns[0];
        if (m.Index != 0)
          m.SignColor = uint32_t(SymbolLine.Color());
        else if (m.SignColor == 0 && m.BackColor == kSignWhite)
          m.BackColor = uint32_t(SymbolLine.Color());
      }
      DINFillRect(Reg, DrawDC, ParentClass, World, LayerNumb, String(), BMPFill, DestinationRectangle, SgnTabDesc, ls,
                  0, SymbolLine, SymbolLine, UseColors, false, false, TLayerSignType::dlogst_merge, 0, Render);
      break;
    }
    case 1:
      frame();
      p.Line(left, top, right, bottom);
      p.Line(right, top, left, bottom);
      break;
    case 2: {
      frame();
      centreLine();
      // The crossbar lies 100 units above the bottom, or on the top edge when the rectangle is
      // lower than that; the slanted lines meet at the bottom centre.
      const int32_t a = std::max(top, bottom - 100);
      p.Line(left, a, right, a);
      p.Line(left, a, cx, bottom);
      p.Line(right, a, cx, bottom);
      break;
    }
    case 3:
      frame();
      centreLine();
      break;
    case 4: {
      frame();
      // At most 25 units and never past the top edge; the two lines start this far above and below
      // the middle and meet at the right side.
      const int32_t g = std::min(25, cy - top);
      p.Line(left, cy - g, right, cy);
      p.Line(left, cy + g, right, cy);
      break;
    }
    case 5:
      frame();
      centreLine();
      p.Dreieck(cx, bottom, k, 2 * k, 1, true);
      break;
    case 6:
      frame();
      centreLine();
      // A diamond 2k wide and 2k high that stands with its lowest corner on the bottom edge.
      p.Polygon({{cx, bottom}, {cx - k, bottom - k}, {cx, bottom - 2 * k}, {cx + k, bottom - k}}, true);
      break;
    case 7:
      frame();
      centreLine();
      p.Circle(cx, bottom - k, k, true);
      break;
    case 8:
      DrawMarkSymbol(p.DC(), p.Group(), World, LayerNumb, SymTabDesc, Sample.SymbolNr, SymbolLine, left, top, w, h,
                     Render);
      break;
    case 9:
      p.Circle(cx, bottom - w / 2, w / 2, false);
      break;
    case 10: {
      // The shape is one and a half widths high, limited to the rectangle. For w = 40 that is 60;
      // with h = 50 it starts at the top and is 50 high.
      const int32_t d = std::max(top, bottom - w - w / 2);
      const int32_t c = std::min(w + w / 2, h);
      p.Dreieck(cx, d, w / 2, c, 3, false);
      break;
    }
    case 11:
    case 12: {
      frame();
      centreLine();
      // The solid bar at the bottom is as high as the rectangle is wide for type 11, but at least
      // 10, and 10 for type 12. The call below stops it at the top edge.
      const int32_t up = Sample.DrawType == 11 ? std::max(w, 10) : 10;
      p.Rect(left, std::max(top, bottom - up), right, bottom);
      break;
    }
    case 13:
      frame();
      p.Circle(cx, bottom - w / 2, w / 2, false);
      // Ends where the circle begins, since the circle is w high and stands on the bottom edge.
      p.Line(left + w / 2, top, left + w / 2, bottom - w);
      break;
    case 14:
      frame();
      // Hollow, symmetric about the middle. With h = 160 it is 20 high at the sides and 40 high
      // across the middle half.
      p.Polygon({{left, cy - h / 16},
                 {left + w / 4, cy - h / 8},
                 {right - w / 4, cy - h / 8},
                 {right, cy - h / 16},
                 {right, cy + h / 16},
                 {right - w / 4, cy + h / 8},
                 {left + w / 4, cy + h / 8},
                 {left, cy + h / 16}},
                false);
      break;
    case 15:
    case 16: {
      frame();
      // All parts are derived from sixths of height and width by integer division. For h = 240: m
      // = 40, c0 = top + 120, q = 10, c1 = top + 130 and e = 20. Both types share the dot and two
      // arcs and differ in the upper part.
      const int32_t m = h / 6, c0 = top + 3 * m, q = h / 24, c1 = c0 + q, e = m / 2, s = w / 6;
      p.Circle(cx, c1, 1, true);
      p.Arc(left, top + 2 * m, right, c0 + m, left, c0, right, c0);
      p.Arc(left + s, c0 - e - q, right - s, c1 + e, left, c1, right, c1);
      if (Sample.DrawType == 15) {
        p.Line(cx, c0 - q, cx, top + 2 * m);
        p.Arc(left + 2 * s, top + 2 * m, right - 2 * s, c0 - e, cx, c0, cx, top);
      } else {
        p.Line(cx, c0 - h / 18, cx, top + 2 * m);
        p.Line(left + 2 * s, top + 2 * m, right - 2 * s, top + 2 * m);
      }
      break;
    }
    case 17: {
      frame();
      const int32_t a = (h / 2) / 6;
      // The two arcs meet at the centre. Their start and end points are swapped, so one half
      // bulges up and the other down, forming a wave.
      p.Arc(left, cy - a, cx, cy + a, right, cy, left, cy);
      p.Arc(cx, cy - a, right, cy + a, left, cy, right, cy);
      break;
    }
    case 18:
      frame();
      p.Line(left, top, right, bottom);
      break;
    case 19:
      frame();
      p.Line(right, top, left, bottom);
      break;
    case 20:
    case 21:
      frame();
      p.Circle(cx, cy, h < w ? h / 2 : w / 2, Sample.DrawType == 21);
      break;
    default:
      break;
  }
}

// ----------------------------------------------------------------------------- consistency marks

void DrawKons(const TSGN_SgnReg& Reg, gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
              const TWO_System& World, uint8_t LayerNumb, const String& BlockName, bool BMPFill, int32_t X1,
              int32_t Y1, int32_t Y2, int32_t Breite, int32_t Abstand, const TConsistencyRefs& TheKons,
              const String& TheSymTable, const String& TheSgnTable, const TSClass_Line& LineType,
              const TSL_RenderSettings& Render) {
  if (!DrawDC && !ParentClass) return;
  // The shapes drawn here get this pointer. DINFillRect is given the original one, because it
  // makes the same choice itself.
  gfx::DeviceContext* dc = ParentClass ? nullptr : DrawDC;
  const int32_t plf = Render.PrintLineFactor;
  for (int i = 0; i < 2; ++i) {
    const TConsistencyRef& kons = TheKons[size_t(i)];
    const uint8_t type = kons.DrType;
    TKonsSpecialLine special;
    if (KonsSpecialLine(type, special)) {
      LineType.DrawWorldSpecial(dc, ParentClass, World, LayerNumb, special.SpecialType, X1 + i * Abstand, Y1, Y2,
                                Breite, 20, 5, special.Doppelt, special.WelleDash, plf);
    } else if (type >= 20 && type <= 41) {
      auto so = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
      // Types 20 and 21 use brush 1 and differ by their blocks; types 22 to 41 map to brushes 0 to
      // 19 and fill one full-height bar.
      so->SetBrushSign(type <= 21 ? 1 : uint16_t(type - 22), uint32_t(LineType.Color()));
      so->OutLine()->AssignClass(&LineType);
      std::vector<TRect> blocks;
      if (type <= 21)
        blocks = KonsBlocks(type, X1, Y1, Y2, Breite);
      else
        blocks.push_back(TRect{X1 - Breite / 2, Y1, X1 + Breite / 2, Y2});
      // Selected once for all blocks of the mark. Being declared after the outline, it is
      // destroyed first, so the release still finds a living object.
      LayerFillPairSelection sel(*so, dc, World);
      for (const TRect& b : blocks)
        so->MakeRectangle(dc, ParentClass, World, LayerNumb, b.Left, b.Top, b.Right, b.Bottom, true);
    } else if (type == 42) {
      // For Breite = 40 the symbol is 20 by 20; x is X1 - 10 for the first mark and X1 + 30 for
      // the second, with y at Y2 - 10 for both.
      const int32_t side = Breite / 2;
      const int32_t x = i == 0 ? X1 - Breite / 4 : X1 + Breite / 2 + Breite / 4;
      DrawMarkSymbol(dc, ParentClass, World, LayerNumb, TheSymTable, kons.SymbolNr, LineType, x, Y2 - Breite / 4,
                     side, side, Render);
    } else if (type == 43) {
      TLayerSign ls;
      Q3_TC::DrawSignToLayerSign(ls, kons.FillSign);
      // Two columns with a gap of two eighths of Breite between them. For Breite = 80 the first
      // runs from X1 - 40 to X1 + 30 and the second from X1 + 50 to X1 + 120, so both are 70 wide.
      const TRect r = i == 0 ? TRect{X1 - Breite / 2, Y1, X1 + Breite / 2 - Breite / 8, Y2}
                             : TRect{X1 + Breite / 2 + Breite / 8, Y1, X1 + Breite + Breite / 2, Y2};
      DINFillRect(Reg, DrawDC, ParentClass, World, LayerNumb, BlockName, BMPFill, r, TheSgnTable, ls, 0, LineType,
                  LineType, true, false, false, TLayerSignType::dlogst_merge, 0, Render);
    }
  }
}

void RegisterLayerFillServices() {
  // Static because the registration keeps its address beyond this call. Calling again registers
  // the same object.
  static LayerFillMarkDrawing drawing;
  SetSymbolMarkDrawing(&drawing);
}

}  // namespace stavix
