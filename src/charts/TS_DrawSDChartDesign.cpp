// The chart element's side of the chart design (positions by axis values,
// the visibility test, the passes of areas, texts and symbols, the
// grain-size bands, the legend texts and colours) and the drawing of the
// single (pie and bar) and circle charts.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "charts/TS_DrawSDChart.h"
#include "charts/TS_GrainConfCurveAreas.h"
#include "charts/TS_LegendMacros.h"
#include "charts/TS_SDChartCircle.h"
#include "charts/TS_SDChartDesign.h"
#include "charts/TS_SDChartParams.h"
#include "charts/TS_SDChartTemplate.h"
#include "charts/TS_SDSingleCharts.h"
#include "charts/TS_ValueAxis.h"
#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "core/Variant.h"
#include "graphics/GraphicRound.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_DrawSymbol.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TSymDrawType.h"
#include "graphics/World.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {

namespace {

// The scale of a chart axis (a child of the chart type's settings: 1 the X
// axis, 2 the Y axis; the axis holds its scale as child 2).
TSClass_ValueAxisParams* ChartAxisScale(const TS_Stavix* chartSettings, uint8_t axisIdent) {
  // A missing setting or axis gives null instead of failing, and the position methods below read a
  // null scale as "no such axis".
  const TS_Stavix* axis = chartSettings ? chartSettings->GetChild(axisIdent) : nullptr;
  return axis ? axis->GetChild<TSClass_ValueAxisParams>(2) : nullptr;
}

// The left y axis of a time line (child 2 of its settings) holds its scale as child 4.
TSClass_ValueAxisParams* TimeLineLeftScale(const TS_Stavix* timeLine) {
  const TS_Stavix* axis = timeLine ? timeLine->GetChild(2) : nullptr;
  return axis ? axis->GetChild<TSClass_ValueAxisParams>(4) : nullptr;
}

// Both rectangles must already be ordered, with Left not above Right and Top not above Bottom. The
// edges are compared one by one, so a mirrored rectangle would yield too small a union.
TRect RectUnion(const TRect& a, const TRect& b) {
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

// Design items are drawn within this many page units of the page origin
// (more than a kilometre at the page's tenths of a millimetre), so that a
// position far outside the chart stays a valid coordinate for every
// drawing step.
constexpr int32_t kDesignPageLimit = 1 << 24;

// The limit is 16777216 on either side of zero, so the distance between two clamped coordinates is
// at most 33554432 and stays far from the end of the 32-bit range.
int32_t DesignPageCoord(int32_t v) { return std::clamp(v, -kDesignPageLimit, kDesignPageLimit); }
int32_t DesignX(const TWO_System& chartWorld, double x) { return DesignPageCoord(chartWorld.ConWX(x)); }
int32_t DesignY(const TWO_System& chartWorld, double y) { return DesignPageCoord(chartWorld.ConWY(y)); }
// A length's size as a page length, within the same limit.
int32_t DesignLength(const TWO_System& chartWorld, double s) {
  // A mirrored axis can give a negative length, so the magnitude is taken: -250 becomes 250.
  // INT32_MIN has no positive counterpart and std::abs on it is undefined, hence the separate test
  // before the call.
  const int32_t v = chartWorld.ConWS(s);
  return v == INT32_MIN ? kDesignPageLimit : std::min(std::abs(v), kDesignPageLimit);
}

// The rectangle of half sizes w and h around (x, y), saturated.
TRect Around(int32_t x, int32_t y, int32_t w, int32_t h) {
  // The half sizes are negated here, so they must not be INT32_MIN. The callers pass a constant or
  // the result of DesignLength, which is never negative.
  return TRect{AddSaturated(x, -w), AddSaturated(y, -h), AddSaturated(x, w), AddSaturated(y, h)};
}

// The centre and radius of the largest circle in the element's box.
struct TElementCircle {
  int32_t MX, MY, R;
};
TElementCircle ElementCircle(const TSClass_GraphicBasic& b) {
  // Negative sizes count as 0, which gives radius 0. A box at (100, 50) that is 400 wide and 300
  // high has its centre at (300, 200) and the radius 150, half the shorter side. Odd sizes are
  // rounded down.
  const int32_t w = std::max(b.XWide(), 0), h = std::max(b.YWide(), 0);
  return TElementCircle{AddSaturated(b.XPos(), w / 2), AddSaturated(b.YPos(), h / 2), std::min(w, h) / 2};
}

// Corners converted from chart to page coordinates may arrive in either order, because an axis can
// run against the page direction. This puts the smaller value first on both axes.
TRect Ordered(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return TRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// The values of "S" and "L" after the first "%LEG:" of a name; -1 when
// missing or not an integer.
void LegendTextRef(const String& name, int& serie, int& line) {
  serie = line = -1;
  const String upper = Ext_Str::UpperCaseLocale(name);
  const size_t at = upper.find(u"%LEG:");
  if (at == String::npos) return;
  Ext_Str::StringList pairs;
  Ext_Str::SplitByChar(StringView(name).substr(at + 5), u',', pairs, true, true);
  for (const String& pair : pairs) {
    const size_t eq = pair.find(u'=');
    if (eq == String::npos) continue;
    const String key = Ext_Str::UpperCaseLocale(Ext_Str::Trim(StringView(pair).substr(0, eq)));
    const String value = Ext_Str::Trim(StringView(pair).substr(eq + 1));
    int64_t v = -1;
    // The number is parsed with 64 bits and checked against the 32-bit range first, so that the
    // casts below cannot wrap a huge number into a plausible index. A failed parse also resets v,
    // so "L=x" gives -1.
    if (!TryStrToInt64(value, v) || v < INT32_MIN || v > INT32_MAX) v = -1;
    if (key == u"S") serie = int(v);
    if (key == u"L") line = int(v);
  }
}

// A temporary text element for one pass, unlinked from the chart element
// when the pass ends.
class TPassText {
 public:
  TPassText() : text_(TS_Stavix::CreateRoot<TSClass_DrawText>()) {}
  // The destructor body runs before the member is destroyed, so the parent link is cleared while
  // the text element still exists.
  ~TPassText() { text_->ParentStavix = nullptr; }
  TPassText(const TPassText&) = delete;
  TPassText& operator=(const TPassText&) = delete;
  TSClass_DrawText& operator*() { return *text_; }
  TSClass_DrawText* operator->() { return text_.get(); }

 private:
  StavixPtr<TSClass_DrawText> text_;
};

}  // namespace

// ----------------------------------------------------------------------------- design axes

TSClass_SDChartDesign* TSClass_DrawSDChart::ChartDesign() const {
  // Null means that the chart has no parameters or no design. The passes below then draw no user
  // areas, texts or symbols.
  const TSClass_SDChartParams* params = SDChartParams();
  return params ? params->ChartDesign() : nullptr;
}

// XY and grain-size charts are the types with an X scale for design positions. For a time line the
// result is null although GetDesignYAxisParams finds a scale there, so callers must not assume
// that both axes exist together.
TSClass_ValueAxisParams* TSClass_DrawSDChart::GetDesignXAxisParams() const {
  const TSClass_SDChart* chart = SDChart();
  if (!chart) return nullptr;
  switch (chart->ChartType()) {
    case TCTO_DiagrammTyp::sdtXY: return ChartAxisScale(chart->XYChart(), 1);
    case TCTO_DiagrammTyp::sdtGrain: return ChartAxisScale(chart->GrainChart(), 1);
    default: return nullptr;
  }
}

// The time line keeps its scale at another child number than the XY and grain-size charts, which
// is why it goes through its own helper.
TSClass_ValueAxisParams* TSClass_DrawSDChart::GetDesignYAxisParams() const {
  const TSClass_SDChart* chart = SDChart();
  if (!chart) return nullptr;
  switch (chart->ChartType()) {
    case TCTO_DiagrammTyp::sdtXY: return ChartAxisScale(chart->XYChart(), 2);
    case TCTO_DiagrammTyp::sdtGrain: return ChartAxisScale(chart->GrainChart(), 2);
    case TCTO_DiagrammTyp::sdtTimeLine: return TimeLineLeftScale(chart->TimeLineChart());
    default: return nullptr;
  }
}

// Turns an axis value into a share of the chart, where 0 and 1 are the two ends of the axis.
// Without a scale the result is 0, which can't be told apart from a value at the start of the
// axis.
double TSClass_DrawSDChart::GetDesignPolyPointNormX(double RX) const {
  TSClass_ValueAxisParams* axis = GetDesignXAxisParams();
  return axis ? axis->NormiereEinzelWert(RX) : 0;
}

double TSClass_DrawSDChart::GetDesignPolyPointNormY(double RY) const {
  TSClass_ValueAxisParams* axis = GetDesignYAxisParams();
  return axis ? axis->NormiereEinzelWert(RY) : 0;
}

// The way back from a share of the chart to the axis value, through the same scale as
// GetDesignPolyPointNormX. Again 0 stands for a missing scale.
double TSClass_DrawSDChart::GetDesignPolyPointX(double RX) const {
  TSClass_ValueAxisParams* axis = GetDesignXAxisParams();
  return axis ? axis->ReNormiereEinzelWert(RX) : 0;
}

double TSClass_DrawSDChart::GetDesignPolyPointY(double RY) const {
  TSClass_ValueAxisParams* axis = GetDesignYAxisParams();
  return axis ? axis->ReNormiereEinzelWert(RY) : 0;
}

// The axes are handled independently and the points are changed in place. Where a scale is
// missing, that coordinate keeps its value, unlike the single-value methods above, which return 0.
// On a time line this converts just the y values.
void TSClass_DrawSDChart::NormierePolyPoints(TSClass_PolyPoints& PolyPoints) const {
  if (TSClass_ValueAxisParams* x = GetDesignXAxisParams()) x->NormierePolyPointsX(PolyPoints);
  if (TSClass_ValueAxisParams* y = GetDesignYAxisParams()) y->NormierePolyPointsY(PolyPoints);
}

// Uses the same scales as NormierePolyPoints, so a missing axis is skipped in both directions and
// a coordinate left alone there is left alone here too.
void TSClass_DrawSDChart::ReNormierePolyPoints(TSClass_PolyPoints& PolyPoints) const {
  if (TSClass_ValueAxisParams* x = GetDesignXAxisParams()) x->ReNormierePolyPointsX(PolyPoints);
  if (TSClass_ValueAxisParams* y = GetDesignYAxisParams()) y->ReNormierePolyPointsY(PolyPoints);
}

// NX and NY are filled in even when the result is false. The test includes the borders: with Clip
// set, a share of exactly 1 is visible and 1.2 is not. Without Clip the element counts as visible
// wherever it lies.
bool TSClass_DrawSDChart::CheckUserElement(bool AbsCoords, bool Clip, double X, double Y, double& NX,
                                           double& NY) const {
  if (AbsCoords && AllowAbsoluteDesigns()) {
    NX = GetDesignPolyPointNormX(X);
    NY = GetDesignPolyPointNormY(Y);
  } else {
    NX = X;
    NY = Y;
  }
  return !(Clip && (NX < 0 || NX > 1 || NY < 0 || NY > 1));
}

// ----------------------------------------------------------------------------- design passes

void TSClass_DrawSDChart::DrawChartDesignPolys(gfx::DeviceContext* DrawDC, IGrfExpGroup* TemplateBlock,
                                               const TWO_System& World, const TWO_System& ChartWorld,
                                               TSL_DrawOptions& DrawOpt) {
  const TSClass_SDChartDesign* design = ChartDesign();
  const TGisExtent ext = ChartWorld.ConWGisExt(0, 0, 1, 1);
  // The unit square of the chart is the clipping area in page units. Its corners may come out
  // swapped when an axis runs against the page, so they are ordered before the intersection uses
  // them.
  const TRect area = Ordered(int32_t(ext.XMin), int32_t(ext.YMin), int32_t(ext.XMax), int32_t(ext.YMax));
  auto poly = TS_Stavix::CreateRoot<TSClass_DrawPolyLine>();
  poly->Basic()->SetLayer(Layer());
  // Output goes to one target: with an export block the device context is dropped, so nothing is
  // drawn twice.
  gfx::DeviceContext* dc = TemplateBlock ? nullptr : DrawDC;
  const TSL_RenderSettings render;
  const TSL_DrawFillOptions options =
      TSL_DrawFillOptions(DrawFillOption(SLDT_BackFill) | DrawFillOption(SLDT_OutLine));

  auto drawOne = [&](const TSClass_UserPolyLine& line) {
    const TSClass_PolyPoints* stored = line.PolyPoints();
    if (!stored) return;
    if (const TSClass_SignOutLine* fill = line.SignOutLine()) poly->SignOutLinePair()->AssignClass(fill);
    // Absolute points are normalised in a copy. The stored points must keep their axis values,
    // since the design is drawn again later and a second normalisation of the same points would
    // move them.
    StavixPtr<TSClass_PolyPoints> normalised;
    const TSClass_PolyPoints* source = stored;
    if (line.AbsoluteCoords() && AllowAbsoluteDesigns()) {
      normalised = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
      normalised->AssignClass(stored);
      NormierePolyPoints(*normalised);
      source = normalised.get();
    }
    TSClass_PolyPoints* points = poly->PolyPoints();
    points->FreeAll();
    // From here the points are page coordinates: the shares RX and RY go through the chart's world
    // and the page limit, and the discontinuity flag travels along because the curve step below
    // works on these points.
    for (int i = 0; i < source->Count(); ++i) {
      const TSClass_PolyPoint* p = source->PointAt(i);
      points->AddSimplePoint(DesignX(ChartWorld, p->RX()), DesignY(ChartWorld, p->RY()), p->Unstetig());
    }
    if (const TSClass_PolyCurve* curve = line.PolyCurve()) poly->CheckSplinePoints(*curve);
    if (!line.ClipPoly()) {
      poly->SimpleSignOutLineOut(dc, TemplateBlock, World, DrawOpt, options, render);
      points->FreeAll();
      return;
    }
    auto pieces = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
    // Clipping can cut one area into several pieces, for example when a curve leaves the chart and
    // comes back. They are collected in a separate object, so the shared element can be emptied
    // and refilled with one piece after another.
    points->GIS_Intersection(area, poly->IsClosed(), *pieces);
    for (int k = 0; k < pieces->Count(); ++k) {
      const auto* piece = static_cast<const TSClass_PolyPoints*>(pieces->ObjectAt(k));
      points->FreeAll();
      for (int i = 0; i < piece->Count(); ++i) points->AddSimplePoint(piece->PointAt(i)->X(), piece->PointAt(i)->Y());
      poly->SimpleSignOutLineOut(dc, TemplateBlock, World, DrawOpt, options, render);
    }
    points->FreeAll();
  };

  if (design && design->DrawPolys())
    if (const TSClass_UserPolyLines* lines = design->UserPolyLines())
      for (int i = 0; i < lines->Count(); ++i)
        if (const TSClass_UserPolyLine* line = lines->PolyLine(i)) drawOne(*line);

  // The bands of a grain-size chart, drawn whether or not the areas are.
  const TSClass_SDChart* chart = SDChart();
  const TSClass_SDChartSeries* series = SDChartParams()->DrawSeries() ? SDChartParams()->DrawSeries()->Series()
                                                                      : nullptr;
  // Other chart types end here with just the user areas drawn. A grain-size chart without any
  // series also gets no bands, not even the configured one.
  if (!chart || chart->ChartType() != TCTO_DiagrammTyp::sdtGrain || !series || series->Count() == 0) return;
  const TS_Stavix* grain = chart->GrainChart();
  const TSClass_SignOutLine* bandFill = grain ? grain->GetChild<TSClass_SignOutLine>(3) : nullptr;
  auto band = [&](const TSClass_GrainConfCurveAreas& areas) {
    auto line = TS_Stavix::CreateRoot<TSClass_UserPolyLine>();
    // MakePolyLine delivers shares of the chart, not axis values. The temporary line must
    // therefore not be marked as having absolute coordinates, or drawOne would normalise the
    // points a second time.
    MakePolyLine(areas, *line);
    if (bandFill) line->SignOutLine()->AssignClass(bandFill);
    drawOne(*line);
  };
  const TSClass_SDChartSerie* first = series->Serie(0);
  const TSClass_GrainConfCurveAreas* computed = first ? first->GrainCurveAreas() : nullptr;
  const TSClass_GrainConfAreas* computedAreas = computed ? computed->GrainConfAreas() : nullptr;
  // A band needs at least two diameters to have any width, so a single computed area is not drawn.
  if (computedAreas && computedAreas->Count() > 1) band(*computed);
  if (grain && grain->GetPVByte(4) == 1)
    if (const TSClass_GrainConfCurveAreas* configured = grain->GetChild<TSClass_GrainConfCurveAreas>(5))
      band(*configured);
}

void TSClass_DrawSDChart::MakePolyLine(const TSClass_GrainConfCurveAreas& CurveAreas,
                                       TSClass_UserPolyLine& PolyLine) const {
  // Appends to the points of PolyLine without emptying them first, so the caller has to pass a
  // fresh line. If there are no areas, the line is left as it was.
  const TSClass_GrainConfAreas* areas = CurveAreas.GrainConfAreas();
  TSClass_PolyPoints* points = PolyLine.PolyPoints();
  if (!areas || !points) return;
  // The band runs along the upper bounds by ascending diameter and back
  // along the lower bounds: the areas are walked in diameter order whatever
  // order they are stored in (equal diameters keep their stored order), so
  // that areas out of order do not draw a zigzag.
  std::vector<const TSClass_GrainConfArea*> sorted;
  for (int i = 0; i < areas->Count(); ++i)
    if (const TSClass_GrainConfArea* a = areas->Area(i)) sorted.push_back(a);
  const int n = int(sorted.size());
  if (n == 0) return;
  std::stable_sort(sorted.begin(), sorted.end(), [](const TSClass_GrainConfArea* a, const TSClass_GrainConfArea* b) {
    return a->Diameter() < b->Diameter();
  });
  // The page coordinates are passed as 0 because drawOne works them out later from the shares. The
  // flag is set at both ends of each edge and wherever the bound is 0, so that the curve does not
  // run smoothly through those points.
  auto add = [&](const TSClass_GrainConfArea& a, double bound, bool endPoint) {
    const double x = GetDesignPolyPointNormX(a.Diameter()), y = GetDesignPolyPointNormY(bound);
    points->AddPoint(0, 0, x, y, endPoint || bound == 0);
  };
  // n areas give 2n points. With the diameters 0.1, 1 and 10 the outline visits the upper bounds
  // at 0.1, 1, 10 and then the lower bounds at 10, 1, 0.1. The flag condition is the same in both
  // loops, since the first and last index are the ends in either direction.
  for (int i = 0; i < n; ++i) add(*sorted[size_t(i)], sorted[size_t(i)]->ToA(), i == 0 || i == n - 1);
  for (int i = n - 1; i >= 0; --i) add(*sorted[size_t(i)], sorted[size_t(i)]->FromA(), i == 0 || i == n - 1);
  if (const TSClass_PolyCurve* curve = CurveAreas.PolyCurve())
    if (TSClass_PolyCurve* target = PolyLine.PolyCurve()) target->AssignClass(curve);
}

void TSClass_DrawSDChart::DrawChartDesignTexts(gfx::DeviceContext* DrawDC, IGrfExpGroup* TemplateBlock,
                                               const TWO_System& World, const TWO_System& ChartWorld,
                                               TSL_DrawOptions& DrawOpt) {
  const TSClass_SDChartDesign* design = ChartDesign();
  const TSClass_UserTexts* texts = design && design->DrawTexts() ? design->UserTexts() : nullptr;
  if (!texts || texts->Count() == 0) return;
  gfx::DeviceContext* dc = TemplateBlock ? nullptr : DrawDC;
  // One text element serves the whole pass and is prepared anew for each text, with the chart
  // element as its parent. Its wrapper undoes that link on leaving the method.
  TPassText text;
  for (int i = 0; i < texts->Count(); ++i) {
    const TSClass_UserText* t = texts->UserText(i);
    if (!t) continue;
    double nx = 0, ny = 0;
    // The visibility test looks at the anchor position alone. A text anchored just inside the
    // chart is drawn in full, even where its letters reach beyond the border.
    if (!CheckUserElement(t->AbsoluteCoords(), t->ClipText(), t->RXPos(), t->RYPos(), nx, ny)) continue;
    text->PrepareSimpleText(this, Layer(), t->Font());
    text->PointTextOut(dc, TemplateBlock, World, DrawOpt, DesignX(ChartWorld, nx), DesignY(ChartWorld, ny),
                       t->Text());
  }
}

void TSClass_DrawSDChart::DrawChartDesignSymbols(gfx::DeviceContext* DrawDC, IGrfExpGroup* TemplateBlock,
                                                 const TWO_System& World, const TWO_System& ChartWorld,
                                                 TSL_DrawOptions& DrawOpt) {
  const TSClass_SDChartDesign* design = ChartDesign();
  const TSClass_UserSymbols* symbols = design && design->DrawSymbols() ? design->UserSymbols() : nullptr;
  if (!symbols || symbols->Count() == 0) return;
  gfx::DeviceContext* dc = TemplateBlock ? nullptr : DrawDC;
  auto element = TS_Stavix::CreateRoot<TSClass_DrawSymbol>();
  TSClass_GraphicBasic* b = element->Basic();
  b->SetLayer(Layer());
  const TSL_RenderSettings render;
  for (int i = 0; i < symbols->Count(); ++i) {
    const TSClass_UserSymbol* s = symbols->UserSymbol(i);
    if (!s) continue;
    double nx = 0, ny = 0;
    // As with the texts, the position decides and not the extent, so a symbol near the border may
    // stick out of the chart.
    if (!CheckUserElement(s->AbsoluteCoords(), s->ClipSymbol(), s->RXPos(), s->RYPos(), nx, ny)) continue;
    if (const TSClass_GraphicSymbol* symbol = s->Symbol()) element->Symbol()->AssignClass(symbol);
    b->SetXPos(DesignX(ChartWorld, nx));
    b->SetYPos(DesignY(ChartWorld, ny));
    // Symbol sizes are shares of the chart like the positions, so the symbols grow and shrink with
    // it. DesignLength keeps them non-negative.
    b->SetXWide(DesignLength(ChartWorld, s->RXWide()));
    b->SetYWide(DesignLength(ChartWorld, s->RYWide()));
    element->DrawToDevice(dc, TemplateBlock, World, DrawOpt, render);
  }
}

// Widens Base by the design elements whose pass is switched on and never shrinks it. Without a
// design or a chart world, Base comes back unchanged.
TRect TSClass_DrawSDChart::DesignRefreshRectangle(const TRect& Base) const {
  TRect r = Base;
  const TSClass_SDChartDesign* design = ChartDesign();
  const std::unique_ptr<TWO_System> world = CreateChartWorld();
  if (!design || !world) return r;
  if (design->DrawTexts())
    if (const TSClass_UserTexts* texts = design->UserTexts())
      for (int i = 0; i < texts->Count(); ++i)
        if (const TSClass_UserText* t = texts->UserText(i)) {
          const int32_t x = DesignX(*world, t->RXPos()), y = DesignY(*world, t->RYPos());
          // The size of the text is not measured here. A fixed margin of 500 units stands in for
          // it, which is 5 cm on each side at tenths of a millimetre.
          r = RectUnion(r, Around(x, y, 500, 500));
        }
  if (design->DrawPolys())
    if (const TSClass_UserPolyLines* lines = design->UserPolyLines())
      for (int i = 0; i < lines->Count(); ++i) {
        const TSClass_UserPolyLine* line = lines->PolyLine(i);
        const TSClass_PolyPoints* points = line ? line->PolyPoints() : nullptr;
        if (!points || points->Count() == 0) continue;
        TRect box{};
        for (int k = 0; k < points->Count(); ++k) {
          const TSClass_PolyPoint* p = points->PointAt(k);
          const int32_t x = DesignX(*world, p->RX()), y = DesignY(*world, p->RY());
          // The first point starts the box. Uniting with the zero rectangle instead would pull the
          // page origin into the refresh area.
          box = k == 0 ? TRect{x, y, x, y} : RectUnion(box, TRect{x, y, x, y});
        }
        r = RectUnion(r, box);
      }
  if (design->DrawSymbols())
    if (const TSClass_UserSymbols* symbols = design->UserSymbols())
      for (int i = 0; i < symbols->Count(); ++i)
        if (const TSClass_UserSymbol* s = symbols->UserSymbol(i)) {
          const int32_t x = DesignX(*world, s->RXPos()), y = DesignY(*world, s->RYPos());
          const int32_t w = DesignLength(*world, s->RXWide()), h = DesignLength(*world, s->RYWide());
          // The full width and height are used as half sizes, so a symbol 200 units wide reserves
          // 200 units to each side of its position, twice its own extent.
          r = RectUnion(r, Around(x, y, w, h));
        }
  return r;
}

// ----------------------------------------------------------------------------- legends

void TSClass_DrawSDChart::CalculateLegend(int SerieNr, TSVO_DataSeqPics& SONPics) {
  const TSClass_SDChart* chart = SDChart();
  TSClass_SDChartDesign* design = ChartDesign();
  const TSClass_SDChartSeries* series = SDChartParams()->DrawSeries() ? SDChartParams()->DrawSeries()->Series()
                                                                      : nullptr;
  if (!chart || !design || !series || !chart->IsDataSeqXYChart()) return;
  // SerieNr counts from 0 here, and a number outside the list is ignored without an error.
  if (SerieNr < 0 || SerieNr >= series->Count()) return;
  const TSClass_SDChartSerie* serie = series->Serie(SerieNr);
  if (!serie) return;
  const std::atomic<bool>* flag = TRequestScope::CurrentCancelFlag();
  // The callback holds the pointer and reads the flag anew on each call, so a cancellation during
  // the calculation is noticed. Without a flag it reports false and the calculation runs to its
  // end.
  design->CalculateLegend(*serie, SONPics, [flag] { return flag && flag->load(); });
}

void TSClass_DrawSDChart::CalcUserTextsLegends(int SerieNr, const TSClass_LegendMacros& LegendMacros) {
  const TSClass_SDChartDesign* design = ChartDesign();
  const TSClass_UserTexts* texts = design ? design->UserTexts() : nullptr;
  if (!texts) return;
  for (int i = 0; i < texts->Count(); ++i) {
    TSClass_UserText* t = texts->UserText(i);
    if (!t || !t->IsLegendText()) continue;
    int serie = -1, line = -1;
    LegendTextRef(t->Name(), serie, line);
    // A name without a valid S yields -1 and so matches no series number from 0 upwards. S is
    // compared as it stands, while L counts from 1: "%LEG:S=0,L=2" receives the legend text with
    // index 1 when SerieNr is 0.
    if (serie != SerieNr) continue;
    t->SetText(LegendMacros.GetLegendText(line - 1));
  }
}

// ----------------------------------------------------------------------------- single charts

namespace {

// Calls draw for every parameter of a single chart that has a share (an
// angle) and a fill.
template <class Draw>
void DrawShares(const TSClass_SingleChartParams& Params, Draw draw) {
  // Angle and the corner points belong to the record calculated last, so the RecalcCoordinates
  // call for the current page has to come first. Pies and bars share this test, and a share of 0
  // draws nothing, not even an outline.
  for (int i = 0; i < Params.Count(); ++i) {
    const TSClass_SingleChartParam* p = Params.Param(i);
    TSClass_SignOutLine* fill = p ? p->SignOutLine() : nullptr;
    if (fill && p->Angle != 0) draw(*p, *fill);
  }
}

}  // namespace

// Pages count from 1 and records from 0: page 3 of 5 records gives 2. A single record is used for
// any page, so page 7 with one record gives 0. In other cases, an empty table included, the result
// is -1.
int TSClass_DrawSDChart::SingleChartRecordOfPage(int32_t Page, int Count) {
  if (Page >= 1 && Page <= Count) return Page - 1;
  return Count == 1 ? 0 : -1;
}

// Collects what a pie or bar needs for the current page. After false, Page may be partly filled
// and must not be used.
bool TSClass_DrawSDChart::SingleChartPage(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                          TSClass_SDSingleCharts& SingleChart, TSingleChartPage& Page) {
  Page.Basic = Basic();
  TSClass_Table* results = SingleChart.ResultTable();
  Page.Params = SingleChart.SingleChartParams();
  if (!Page.Basic || !results || !Page.Params) return false;
  const int record = SingleChartRecordOfPage(GetGraphActPage(), results->RecordCount());
  if (record < 0) return false;
  Page.Record = results->GetRecord(record);
  Page.Group = ParentClass ? CheckExportBlock(ParentClass, u"ChartSeries") : nullptr;
  // The device context is dropped only when an export group was really obtained. If there is none,
  // drawing goes to the device.
  Page.DC = Page.Group ? nullptr : DrawDC;
  return true;
}

void TSClass_DrawSDChart::IntDrawPie(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                                     TSL_DrawOptions& DrawOpt, TSClass_SDSingleCharts& SingleChart) {
  (void)DrawOpt;
  TSingleChartPage page;
  if (!SingleChartPage(DrawDC, ParentClass, SingleChart, page)) return;
  const TElementCircle c = ElementCircle(*page.Basic);
  const int32_t mx = c.MX, my = c.MY, r = c.R;
  // The slices depend on the record of the current page, so they are recalculated on every draw
  // and overwrite the values of the last one.
  page.Params->RecalcCoordinatesPie(*page.Record, mx, my, r);
  DrawShares(*page.Params, [&](const TSClass_SingleChartParam& p, TSClass_SignOutLine& fill) {
    // The corners are computed as double, so mx - r and mx + r can't overflow even when the centre
    // was saturated at the end of the integer range.
    fill.DrawPie(page.DC, page.Group, World, Layer(), double(mx) - r, double(my) - r, double(mx) + r, double(my) + r,
                 p.xp1, p.yp1, p.xp2, p.yp2);
  });
}

void TSClass_DrawSDChart::DrawPieTemplate(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                          const TWO_System& World, TSL_DrawOptions& DrawOpt) {
  (void)DrawOpt;
  const TSClass_GraphicBasic* b = Basic();
  const TSClass_SDSingleCharts* single = SingleCharts();
  const TSClass_SDChartTemplateSingleCharts* tmpl = single ? single->ChartTemplateSingleCharts() : nullptr;
  const TSClass_Line* contour = tmpl ? tmpl->Contour() : nullptr;
  if (!b || !contour) return;
  IGrfExpGroup* group = ParentClass ? CheckExportBlock(ParentClass, u"ChartTemplate") : nullptr;
  gfx::DeviceContext* dc = group ? nullptr : DrawDC;
  const TElementCircle c = ElementCircle(*b);
  const double mx = c.MX, my = c.MY, r = c.R;
  // Start and end of the arc are the same corner of the box, so the arc runs all the way round and
  // gives the full contour.
  contour->DrawArcChordPie(dc, group, World, Layer(), SymArc, mx - r, my - r, mx + r, my + r, mx - r, my - r, mx - r,
                           my - r);
}

void TSClass_DrawSDChart::IntDrawBar(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                                     TSL_DrawOptions& DrawOpt, TSClass_SDSingleCharts& SingleChart) {
  (void)DrawOpt;
  TSingleChartPage page;
  if (!SingleChartPage(DrawDC, ParentClass, SingleChart, page)) return;
  const TSClass_GraphicBasic* b = page.Basic;
  const int32_t w = std::max(b->XWide(), 0), h = std::max(b->YWide(), 0);
  // The bars are calculated from the lower edge of the box, YPos plus the height, with a saturated
  // sum. When the calculation reports failure, nothing is drawn, because the corner points would
  // not fit this record.
  if (!page.Params->RecalcCoordinatesBar(*page.Record, b->XPos(), AddSaturated(b->YPos(), h), w, h)) return;
  DrawShares(*page.Params, [&](const TSClass_SingleChartParam& p, TSClass_SignOutLine& fill) {
    fill.DrawRectangle(page.DC, page.Group, World, Layer(), p.xp1, p.yp1, p.xp2, p.yp2, true);
  });
}

bool TSClass_DrawSDChart::DrawSingleOrCircleChart(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                                  IGrfExpGroup* TemplateBlock, const TWO_System& World,
                                                  const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt) {
  // The result says whether the chart type was handled here, not whether anything was drawn: a
  // single chart without settings still returns true after its design passes.
  const TCTO_DiagrammTyp type = ChartType();
  if (type == TCTO_DiagrammTyp::sdtSingleCharts) {
    if (TSClass_SDSingleCharts* single = SingleCharts()) {
      if (single->ChartType() == TSDChartType::sdbar) {
        IntDrawBar(DrawDC, ParentClass, World, DrawOpt, *single);
      } else {
        // Every type other than the bar is drawn as a pie. The contour follows the slices so that
        // it lies on top of them.
        IntDrawPie(DrawDC, ParentClass, World, DrawOpt, *single);
        DrawPieTemplate(DrawDC, ParentClass, World, DrawOpt);
      }
    }
    DrawChartDesignPolys(DrawDC, TemplateBlock, World, ChartWorld, DrawOpt);
    DrawChartDesignSymbols(DrawDC, TemplateBlock, World, ChartWorld, DrawOpt);
    DrawChartDesignTexts(DrawDC, TemplateBlock, World, ChartWorld, DrawOpt);
    return true;
  }
  if (type != TCTO_DiagrammTyp::sdtCircle) return false;
  // The order differs from the single charts: areas and symbols are drawn first and lie beneath
  // the circle, while the texts come last and stay readable above it.
  DrawChartDesignPolys(DrawDC, TemplateBlock, World, ChartWorld, DrawOpt);
  DrawChartDesignSymbols(DrawDC, TemplateBlock, World, ChartWorld, DrawOpt);
  TS_Stavix* settings = SDChart() ? SDChart()->CircleChart() : nullptr;
  TSClass_SDChartCircle* circle = settings ? settings->As<TSClass_SDChartCircle>() : nullptr;
  const TSClass_SDChartSeries* series = SDChartParams()->DrawSeries() ? SDChartParams()->DrawSeries()->Series()
                                                                      : nullptr;
  // The circle's template is drawn even without series, so an empty chart still shows its frame.
  // It goes to the template block, the series to the parent group.
  if (circle && Basic()) {
    circle->DrawCircleTemplate(DrawDC, TemplateBlock, World, ChartWorld, DrawOpt, *Basic());
    if (series) circle->IntDrawCircleChart(DrawDC, ParentClass, World, ChartWorld, DrawOpt, *Basic(), *series);
  }
  DrawChartDesignTexts(DrawDC, TemplateBlock, World, ChartWorld, DrawOpt);
  return true;
}

}  // namespace stavix
