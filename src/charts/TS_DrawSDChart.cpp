/*
 * Lays out, draws and edits a page element holding one diagram, whose type selects the coordinate
 * range, the margins, the drawing steps and the text macros offered. CalcDraw measures labels and
 * titles and stores the margins as shared state; ChartArea subtracts them from the element's
 * rectangle, and CreateChartWorld maps the type's range onto the rest. CalcDraw therefore has to
 * run before drawing or before axis lengths are read. A property change clears the old pictures,
 * creates new ones, repeats the layout and then refreshes dependent elements. Drawing goes from
 * the background through design areas, symbols and chart up to the design texts.
 */
#include "charts/TS_DrawSDChart.h"

#include <algorithm>
#include <mutex>

#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_SDChartDesign.h"
#include "charts/TS_DiagParams.h"
#include "charts/TS_GrainMacros.h"
#include "charts/TS_SDChartAxes.h"
#include "charts/TS_SDChartTemplate.h"
#include "charts/TS_SDChartTernary.h"
#include "charts/TS_SDTimeLineChart.h"
#include "charts/TS_SDSingleCharts.h"
#include "charts/TS_ValueAxis.h"
#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "core/TS_StavixTree.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicElementarData.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "charts/TS_SDTimeLineSerie.h"
#include "objectmanager/Q3_TC.h"
#include "objects/TS_StavixObject.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_Selector.h"
#include "charts/TS_SDChartParams.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DrawSDChart, TSClass_GraphicElementar)

namespace {

// The margin every chart keeps around its area, in page units.
constexpr int32_t kChartMargin = 20;
// The gap between a label and what it labels.
constexpr int32_t kChartLabelGap = 10;
// The smallest width of an element that shows a chart.
constexpr int32_t kChartMinElementWidth = 400;
constexpr gfx::TColor kChartBackgroundColor = 0xFFFFFF;

// Starting at 1 by 1 means that a text which cannot be measured still has a usable extent.
struct TChartTextExtent {
  int32_t Width = 1, Height = 1;
};

// A text measured in a font in page units; never narrower or lower than 1.
TChartTextExtent ChartMeasure(const TSClass_TextDrawOption* option, const TWO_System& world, const String& text) {
  // Without an option or a font the extent stays 1 by 1, so callers need no null test of their own
  // before measuring.
  TChartTextExtent e;
  TSClass_Font* font = option ? option->Font() : nullptr;
  if (!font) return e;
  font->GetTextExtend(&world, text, e.Width, e.Height);
  e.Width = std::max(e.Width, 1);
  e.Height = std::max(e.Height, 1);
  return e;
}

// A missing text option counts as switched off, which lets the margin code work without a
// template.
bool ChartDoDraw(const TSClass_TextDrawOption* option) { return option && option->DoDraw(); }

// The chart range of a type: x from left to right, y from bottom to top, and
// whether x and y keep one scale (centred).
struct TChartRange {
  // The bottom value may be the larger one. The circle and rose ranges run from 1 at the bottom to
  // -1 at the top, so their y grows downwards on the page.
  double X1, X2, YBottom, YTop;
  bool EqualScale;
};

// Returns false for a type without a range and leaves r unchanged. CreateChartWorld turns that
// into a null world, and the drawing then stops after the background.
bool ChartRangeOf(TCTO_DiagrammTyp t, TChartRange& r) {
  switch (t) {
    // An equilateral triangle with sides of length 1 is about 0.866 high, so with one scale for
    // both directions it fills this range exactly.
    case TCTO_DiagrammTyp::sdtTri: r = {0, 1, 0, 0.866, true}; return true;
    case TCTO_DiagrammTyp::sdtXY:
    case TCTO_DiagrammTyp::sdtSingleCharts:
    case TCTO_DiagrammTyp::sdtGrain:
    case TCTO_DiagrammTyp::sdtSchoeller:
    case TCTO_DiagrammTyp::sdtTimeLine: r = {0, 1, 0, 1, false}; return true;
    // Both directions span 1.866, which makes the range square; the equal scale then centres it in
    // an element that is not.
    case TCTO_DiagrammTyp::sdtGeneseBbg: r = {-0.866, 1, -0.866, 1, true}; return true;
    case TCTO_DiagrammTyp::sdtPiper: r = {-1.02, 1.02, 0, 1.752, true}; return true;
    case TCTO_DiagrammTyp::sdtDurov: r = {-0.866, 1, 0, 1.866, true}; return true;
    case TCTO_DiagrammTyp::sdtRose:
    case TCTO_DiagrammTyp::sdtCircle: r = {-1, 1, 1, -1, true}; return true;
    default: return false;
  }
}

}  // namespace

TSClass_DrawSDChart::~TSClass_DrawSDChart() = default;

void TSClass_DrawSDChart::InitProperties() {
  // The chart declares its two children itself; the element base adds none.
  TS_Stavix::InitProperties();
  InitStavixClass<TSClass_GraphicBasic>(1, 1);
  InitStavixClass<TSClass_SDChartParams>(2, 3);
}

// The margins start at 0 and get their real values in CalcDraw. Until then ChartArea covers the
// element's whole rectangle.
void TSClass_DrawSDChart::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FLegendItems = TS_Stavix::CreateRoot<TSClass_LegendItems>();
  ChartXOffset = ChartYOffset = TimeLineYTopYOffset = 0;
  XAxParamTextAbst = LYAxParamTextAbst = RYAxParamTextAbst = 0;
}

void TSClass_DrawSDChart::FreeRuntimeFields() {
  inherited::FreeRuntimeFields();
  FLegendItems.reset();
}

void TSClass_DrawSDChart::SetDefaults() {
  inherited::SetDefaults();
  // Other elements recognise a chart by this identifier: CheckLegendChart of the data sequence
  // refuses a link target that carries a different one.
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_ESSL);
}

String TSClass_DrawSDChart::GetUserClassName() const {
  return ElementNameOr(1513);
}

String TSClass_DrawSDChart::GetObjName() const { return GetMessage(1513); }

void TSClass_DrawSDChart::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  (void)clipClass;
  info = TTS_ClipboardInfo();
}

String TSClass_DrawSDChart::TabList_GetInfoHint(uint8_t PropID) const {
  (void)PropID;
  return GetMessage(2715);
}

String TSClass_DrawSDChart::GetParameterTVName(const String& ParamName) const {
  return GetMESParameterTVName(ParamName);
}

// A missing parameter object and a missing chart both give null. ChartType reports that as
// sdtUnknown, so a caller that has found a known type may rely on the parameters being there.
TSClass_SDChart* TSClass_DrawSDChart::SDChart() const {
  const TSClass_SDChartParams* params = SDChartParams();
  return params ? params->SDChart() : nullptr;
}

TCTO_DiagrammTyp TSClass_DrawSDChart::ChartType() const {
  const TSClass_SDChart* chart = SDChart();
  return chart ? chart->ChartType() : TCTO_DiagrammTyp::sdtUnknown;
}

TSClass_SDSingleCharts* TSClass_DrawSDChart::SingleCharts() const {
  const TSClass_SDChart* chart = SDChart();
  return chart ? chart->SingleCharts() : nullptr;
}

// Picks what the editor opens first. Time lines keep their series in a collection of their own,
// and single charts are edited through their settings object, so the chart type has to be asked.
TS_Stavix* TSClass_DrawSDChart::TreeViewUI_DefaultClass() const {
  const TSClass_SDChartParams* params = SDChartParams();
  if (!params) return nullptr;
  switch (ChartType()) {
    case TCTO_DiagrammTyp::sdtTimeLine:
      return params->TimeLineDrawSeries() ? params->TimeLineDrawSeries()->Series() : nullptr;
    case TCTO_DiagrammTyp::sdtSingleCharts: return SingleCharts();
    default: return params->DrawSeries() ? params->DrawSeries()->Series() : nullptr;
  }
}

// ----------------------------------------------------------------------------- pictures

void TSClass_DrawSDChart::LoadSgnSymTabs(const String& ChangeSTAVDEF) {
  if (TSClass_SDChartParams* params = SDChartParams()) params->LoadSgnSymTabs(ChangeSTAVDEF);
}

// Drops calculated results of all chart types, not just the current one. Otherwise a change of
// type and back could show pictures or protocols of an earlier calculation.
void TSClass_DrawSDChart::ClearElementPictures() {
  TSClass_SDChartParams* params = SDChartParams();
  if (!params) return;
  if (TSClass_SDChartDrawSeries* ds = params->DrawSeries())
    if (TSClass_SDChartSeries* series = ds->Series()) series->ClearPictures();
  if (TSClass_SDChart* chart = params->SDChart()) {
    for (TS_Stavix* diagram : {chart->PiperChart(), chart->DurovChart(), chart->GeneseChart()})
      if (TSClass_DiagParams* diag = ChartDiagParams(diagram)) diag->ClearProtokoll();
    // The Schoeller protocol, too: GetProtokoll answers it, and a new
    // calculation must not show the protocol of the last one.
    if (TS_Stavix* settings = chart->SchoellerChart())
      if (auto* sc = settings->As<TSClass_SDChartSchoeller>()) sc->SetProtokoll(String());
  }
  // The ranges the time-line series' macros gave their y axes.
  if (TSClass_SDTimeLineChart* tlChart = TimeLineSettings())
    for (TSClass_SDTimeLineYAxis* y : {tlChart->LeftYAxis(), tlChart->RightYAxis()})
      if (TSClass_ValueAxisParams* p = y ? y->AxisParams() : nullptr)
        if (TSClass_ExtValueAxisRange* ext = p->ExtValueAxisRange()) ext->ResetRangeValues();
  if (TSClass_SDTimeLineDrawSeries* tl = params->TimeLineDrawSeries()) tl->ClearPictures();
  // GetPageC counts the records of this table as pages, so clearing it also sets the page count of
  // a single-charts element to 0 until new results arrive.
  if (TSClass_SDSingleCharts* single = SingleCharts())
    if (TSClass_Table* result = single->ResultTable()) result->TableData()->ClearRecords();
  // The legend is calculated last, when the series are already empty, so that it keeps no entries
  // for the pictures just dropped.
  LEGEND_FinalCalculation();
}

// The number of decimals is held between 0 and 15: a setting of -1 formats like 0 and 20 like 15.
// The margins are measured with these texts, so a change in the format also moves the chart area.
String ChartRangeText(double value, int32_t decimals, const Ext_Str::TLocaleSettings& ls) {
  return Ext_Str::FloatToLocalStrFixed(std::clamp(decimals, 0, 15), value, ls);
}

// A time line answers from its own draw series alone; the other types share the chart series.
// Pictures left in the collection not in use therefore do not count.
bool TSClass_DrawSDChart::HasPictures() const {
  const TSClass_SDChartParams* params = SDChartParams();
  if (!params) return false;
  if (ChartType() == TCTO_DiagrammTyp::sdtTimeLine)
    return params->TimeLineDrawSeries() && params->TimeLineDrawSeries()->HasPictures();
  const TSClass_SDChartSeries* series = params->DrawSeries() ? params->DrawSeries()->Series() : nullptr;
  return series && series->HasPictures();
}

void TSClass_DrawSDChart::PropertyChangeCalcDrawPict(gfx::DeviceContext* CalcDC) {
  // The area now on screen is noted before anything changes. Once the layout is recalculated the
  // old extent is lost, and remains of the old drawing could stay visible.
  AddRectToUpdNew(CalculateScreenRefreshRectangle());
  ClearElementPictures();
  // Pictures come before the layout, because CalcDraw measures the axis bounds as text and those
  // may depend on the data just calculated.
  CreateElementPictures();
  CalcDraw(CalcDC);
  // Elements that depend on this chart are refreshed last, when its pictures and margins are
  // complete.
  Link_RefreshDependingElements();
}

// ----------------------------------------------------------------------------- margins

TChartRangeLabelAxes TSClass_DrawSDChart::RangeLabelAxes() const {
  // Gathers what CalcRangeLabelMargins measures from three differently built chart settings. A
  // missing axis or another chart type leaves the defaults in place.
  TChartRangeLabelAxes r;
  const TSClass_SDChart* chart = SDChart();
  if (!chart) return r;
  // A null axis keeps the defaults, so a half-configured chart can still be laid out.
  auto take = [](const TSClass_ValueAxisParams* axis, int32_t& decimals, double& von, double& bis) {
    if (!axis) return;
    decimals = axis->Decimals();
    von = axis->UserVon();
    bis = axis->UserBis();
  };
  auto takeAxes = [&](const TSClass_SDChartAxis* x, const TSClass_SDChartAxis* y) {
    if (x) take(x->AxisParams(), r.XDecimals, r.XUserVon, r.XUserBis);
    if (y) take(y->AxisParams(), r.YDecimals, r.YUserVon, r.YUserBis);
    if (x && x->ChartParameter()) r.XTitle = x->ChartParameter()->Title();
    if (y && y->ChartParameter()) r.YTitle = y->ChartParameter()->Title();
  };
  switch (ChartType()) {
    case TCTO_DiagrammTyp::sdtXY:
      if (const TSClass_SDChartXY* xy = chart->XYChartSettings()) takeAxes(xy->XAxis(), xy->YAxis());
      break;
    case TCTO_DiagrammTyp::sdtGrain:
      if (const TSClass_SDChartGrain* g = chart->GrainChart() ? chart->GrainChart()->As<TSClass_SDChartGrain>() : nullptr)
        takeAxes(g->XAxis(), g->YAxis());
      break;
    case TCTO_DiagrammTyp::sdtSchoeller:
      if (const TSClass_SDChartSchoeller* sc =
              chart->SchoellerChart() ? chart->SchoellerChart()->As<TSClass_SDChartSchoeller>() : nullptr) {
        // This chart holds its axis parameters and titles directly, without the axis objects the
        // other two have, so takeAxes cannot be used.
        take(sc->ValueAxisParamsX(), r.XDecimals, r.XUserVon, r.XUserBis);
        take(sc->ValueAxisParamsY(), r.YDecimals, r.YUserVon, r.YUserBis);
        r.XTitle = sc->XAxisLabel();
        r.YTitle = sc->YAxisLabel();
      }
      break;
    default: break;
  }
  return r;
}

// Works out one margin for all four sides and the distances of the axis titles. The parameters are
// used without a null test: CalcDraw comes here only for a known chart type, which implies that
// they exist.
void TSClass_DrawSDChart::CalcRangeLabelMargins(const TWO_System& PageWorld, const TChartRangeLabelAxes& Axes) {
  const TSClass_SDChartTemplate* tmpl = SDChartParams()->ChartTemplate();
  const TSClass_TextDrawOption* labels = tmpl ? tmpl->Labels() : nullptr;
  const TSClass_TextDrawOption* titles = tmpl ? tmpl->Parameters() : nullptr;
  int32_t m = 0;
  TChartTextExtent xUpper, yUpper;
  if (ChartDoDraw(labels)) {
    const TChartTextExtent xLower = ChartMeasure(labels, PageWorld, ChartRangeText(Axes.XUserVon, Axes.XDecimals));
    xUpper = ChartMeasure(labels, PageWorld, ChartRangeText(Axes.XUserBis, Axes.XDecimals));
    const TChartTextExtent yLower = ChartMeasure(labels, PageWorld, ChartRangeText(Axes.YUserVon, Axes.YDecimals));
    yUpper = ChartMeasure(labels, PageWorld, ChartRangeText(Axes.YUserBis, Axes.YDecimals));
    // The lower bounds count by their height only, the upper ones by width and height. With
    // heights of 30 and upper widths of 80 and 60, m becomes 80, and 90 with the gap.
    m = std::max({xLower.Height, xUpper.Width, xUpper.Height, yLower.Height, yUpper.Width, yUpper.Height});
    m += kChartLabelGap;
  }
  // Continuing the example, 90 becomes 110 here, a title 40 high makes it 150, and the final
  // margin gives offsets of 170. Without labels and titles the offsets are 40.
  m += kChartMargin;
  if (ChartDoDraw(titles))
    m += std::max(ChartMeasure(titles, PageWorld, Axes.XTitle).Height, ChartMeasure(titles, PageWorld, Axes.YTitle).Height);
  const bool withLabels = ChartDoDraw(labels);
  // The title distance goes past the margin and the label: a label 30 high gives 20 + 30 + 10 + 20
  // = 80. Without labels the two margins leave 40.
  XAxParamTextAbst = kChartMargin + (withLabels ? xUpper.Height + kChartLabelGap : 0) + kChartMargin;
  LYAxParamTextAbst = kChartMargin + (withLabels ? yUpper.Width + kChartLabelGap : 0) + kChartMargin;
  // The right side repeats the left one, since these charts have a single y axis to measure.
  RYAxParamTextAbst = LYAxParamTextAbst;
  ChartXOffset = ChartYOffset = m + kChartMargin;
}

// The time-line variant handles two y axes and a time axis, and keeps a separate top margin,
// because the time texts and titles need no room above the chart.
void TSClass_DrawSDChart::CalcTimeLineMargins(const TWO_System& PageWorld, const TChartTimeLineAxes& Axes) {
  const TSClass_SDChartTemplate* tmpl = SDChartParams()->ChartTemplate();
  const TSClass_TextDrawOption* labels = tmpl ? tmpl->Labels() : nullptr;
  const TSClass_TextDrawOption* titles = tmpl ? tmpl->Parameters() : nullptr;
  const bool withLabels = ChartDoDraw(labels);
  int32_t m = 0;
  TimeLineYTopYOffset = kChartMargin;
  if (Axes.TimeTextDoDraw) m = Axes.TimeTextHeight;
  if (withLabels) {
    // Both y axes are measured whether or not they are drawn, so switching one off does not change
    // the label part of the margin.
    for (const TChartTimeLineAxes::YAxis* y : {&Axes.Left, &Axes.Right}) {
      const TChartTextExtent lower = ChartMeasure(labels, PageWorld, ChartRangeText(y->UserVon, y->Decimals));
      const TChartTextExtent upper = ChartMeasure(labels, PageWorld, ChartRangeText(y->UserBis, y->Decimals));
      // as the axis charts measure them: a lower bound by its height only
      m = std::max({m, lower.Height, upper.Width, upper.Height});
    }
    // Half of a label at the top bound would not be enough to reserve, so its full height is
    // added: 20 plus a label of 30 makes a top margin of 50.
    TimeLineYTopYOffset +=
        ChartMeasure(labels, PageWorld, ChartRangeText(Axes.Right.UserBis, Axes.Right.Decimals)).Height;
  }
  // The gap is added once, and only when there is some label it can keep apart from the chart.
  if (Axes.TimeTextDoDraw || withLabels) m += kChartLabelGap;
  m += kChartMargin;
  if (ChartDoDraw(titles)) {
    // The titles share one allowance, the height of the tallest. The time title is always
    // measured, a y title only when its axis is drawn.
    int32_t h = ChartMeasure(titles, PageWorld, Axes.TimeTitle).Height;
    if (Axes.Left.DrawAxis) h = std::max(h, ChartMeasure(titles, PageWorld, Axes.Left.Title).Height);
    if (Axes.Right.DrawAxis) h = std::max(h, ChartMeasure(titles, PageWorld, Axes.Right.Title).Height);
    m += h;
  }
  ChartXOffset = ChartYOffset = m + kChartMargin;
  XAxParamTextAbst = kChartMargin + (Axes.TimeTextDoDraw ? Axes.TimeTextHeight + kChartLabelGap : 0) + kChartMargin;
  // Takes the wider of the texts for the start and end value and adds the gap: widths of 50 and 70
  // give 80, and the title distance becomes 20 + 80 + 20 = 120. Without labels it is 0.
  auto yTextWidth = [&](const TChartTimeLineAxes::YAxis& y) {
    if (!withLabels) return 0;
    return std::max(ChartMeasure(labels, PageWorld, ChartRangeText(y.StartValue, y.Decimals)).Width,
                    ChartMeasure(labels, PageWorld, ChartRangeText(y.EndValue, y.Decimals)).Width) +
           kChartLabelGap;
  };
  LYAxParamTextAbst = kChartMargin + yTextWidth(Axes.Left) + kChartMargin;
  RYAxParamTextAbst = kChartMargin + yTextWidth(Axes.Right) + kChartMargin;
}

// Sets the margins for the current type and then lets the base class calculate. All measuring uses
// a page world, so the margins are in page units and do not depend on the zoom or on CalcDC.
void TSClass_DrawSDChart::CalcDraw(gfx::DeviceContext* CalcDC) {
  const TWO_System page = TWO_System::CreatePage(GetGraphPageFX(), GetGraphPageFY());
  // Starting again from the plain margin keeps a larger one of an earlier type or font from
  // surviving. The top margin of time lines needs no reset here, as CalcTimeLineMargins assigns it
  // before it is used.
  ChartXOffset = ChartYOffset = kChartMargin;
  const TSClass_SDChartTemplate* tmpl = SDChartParams() ? SDChartParams()->ChartTemplate() : nullptr;
  const TSClass_TextDrawOption* labels = tmpl ? tmpl->Labels() : nullptr;
  const TSClass_TextDrawOption* titles = tmpl ? tmpl->Parameters() : nullptr;
  // Both margins take at least the extent of a text plus the margin.
  auto bothMargins = [&](const TSClass_TextDrawOption* option, const String& text) {
    const TChartTextExtent e = ChartMeasure(option, page, text);
    ChartXOffset = std::max(ChartXOffset, e.Width + kChartMargin);
    ChartYOffset = std::max(ChartYOffset, e.Height + kChartMargin);
  };
  // Only the vertical margin is raised, for charts whose percent labels are not given extra room
  // at the sides.
  auto percentHeight = [&]() {
    ChartYOffset = std::max(ChartYOffset, ChartMeasure(labels, page, u"50%").Height + kChartMargin);
  };
  switch (ChartType()) {
    case TCTO_DiagrammTyp::sdtTri:
      if (ChartDoDraw(titles)) {
        // The corner titles beside the base widen the side margins, the
        // apex title the top and bottom margins.
        const TTriangleEdgeTitles edges = TriangleEdgeTitles(SDChart());
        // Empty titles are skipped, because even an empty text measures at least 1 and would widen
        // the margin slightly.
        for (const String* t : {&edges.Left, &edges.Right})
          if (!t->empty()) ChartXOffset = std::max(ChartXOffset, ChartMeasure(titles, page, *t).Width + kChartMargin);
        if (!edges.Upper.empty())
          ChartYOffset = std::max(ChartYOffset, ChartMeasure(titles, page, edges.Upper).Height + kChartMargin);
      }
      if (ChartDoDraw(labels)) percentHeight();
      break;
    case TCTO_DiagrammTyp::sdtXY:
    case TCTO_DiagrammTyp::sdtGrain:
    // These types assign the offsets outright, replacing the plain margin set above and not merely
    // enlarging it.
    case TCTO_DiagrammTyp::sdtSchoeller: CalcRangeLabelMargins(page, RangeLabelAxes()); break;
    case TCTO_DiagrammTyp::sdtTimeLine: CalcTimeLineMargins(page, TimeLineAxes()); break;
    case TCTO_DiagrammTyp::sdtGeneseBbg:
      // The measured texts are constants, so for this type and the two below the margins depend on
      // the font and not on the chart's data.
      if (ChartDoDraw(titles)) bothMargins(titles, u"NaHCO3");
      if (ChartDoDraw(labels)) bothMargins(labels, u"50%");
      break;
    case TCTO_DiagrammTyp::sdtPiper:
      if (ChartDoDraw(titles)) bothMargins(titles, u"Ca+Fe");
      if (ChartDoDraw(labels)) percentHeight();
      break;
    case TCTO_DiagrammTyp::sdtDurov:
      if (ChartDoDraw(titles)) bothMargins(titles, u"Mg");
      break;
    // The remaining types keep the plain margin of 20 on each side.
    default: break;
  }
  // The base calculation comes after the margins, so that anything it derives from the chart area
  // already sees the new values.
  inherited::CalcDraw(CalcDC);
}

// ----------------------------------------------------------------------------- chart area

TRect TSClass_DrawSDChart::ChartArea() const {
  // The element's rectangle without the margins: at position 100 with a width of 1000 and an
  // offset of 170 it runs from 270 to 930. Only the top side differs for time lines. Without basic
  // data the rectangle is empty.
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return TRect{};
  const int32_t top = ChartType() == TCTO_DiagrammTyp::sdtTimeLine ? TimeLineYTopYOffset : ChartYOffset;
  return TRect{b->XPos() + ChartXOffset, b->YPos() + top, b->XPos() + b->XWide() - ChartXOffset,
               b->YPos() + b->YWide() - ChartYOffset};
}

// Maps the type's range onto the chart area. The bottom value is tied to the lower edge, so y
// grows upwards unless the range itself is reversed. Types with an equal scale are centred
// undistorted; the others are stretched to fill the area. The result is null for a type without a
// range.
std::unique_ptr<TWO_System> TSClass_DrawSDChart::CreateChartWorld() const {
  TChartRange r{};
  if (!ChartRangeOf(ChartType(), r)) return nullptr;
  const TRect a = ChartArea();
  return std::make_unique<TWO_System>(r.X1, r.YBottom, r.X2, r.YTop, a.Left, a.Bottom, a.Right, a.Top, r.EqualScale,
                                      r.EqualScale ? FitType::Center : FitType::UnFit);
}

// Extends the base rectangle by the design's items and, for time lines, by their texts. The result
// is kept in the member as well as returned. PropertyChangeCalcDrawPict needs it from before the
// change.
TRect TSClass_DrawSDChart::CalculateScreenRefreshRectangle() {
  TRect r = DesignRefreshRectangle(inherited::CalculateScreenRefreshRectangle());
  // Unclipped regression texts of a time line may stand outside the chart.
  if (ChartType() == TCTO_DiagrammTyp::sdtTimeLine) r = TimeLineTextRefreshRectangle(r);
  ScreenRefreshRectangle = r;
  return ScreenRefreshRectangle;
}

// The minimum is fixed and ignores the width the user asked for. Begin and end are both 0, as a
// chart claims no vertical range.
bool TSClass_DrawSDChart::GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) {
  (void)AUserWide;
  ObjXWide = kChartMinElementWidth;
  ObjYBeg = ObjYEnd = 0;
  return true;
}

// Single charts take one page for each record of the result table, so there are 0 pages before a
// calculation has filled it. The other types fit on one page.
int32_t TSClass_DrawSDChart::GetPageC() const {
  if (ChartType() != TCTO_DiagrammTyp::sdtSingleCharts) return 1;
  const TSClass_SDSingleCharts* single = SingleCharts();
  return single && single->ResultTable() ? single->ResultTable()->RecordCount() : 0;
}

// Both types are drawn without an equal scale, so each axis can take a new length without
// distorting or moving the other.
bool TSClass_DrawSDChart::POSITION_CanChangeAxisLength() const {
  const TCTO_DiagrammTyp t = ChartType();
  return t == TCTO_DiagrammTyp::sdtXY || t == TCTO_DiagrammTyp::sdtTimeLine;
}

void TSClass_DrawSDChart::POSITION_GetAxisLenghts(int32_t& XAxisLength, int32_t& YAxisLength) const {
  const TSClass_GraphicBasic* b = Basic();
  if (!b) {
    XAxisLength = YAxisLength = 0;
    return;
  }
  XAxisLength = b->XWide() - 2 * ChartXOffset;
  YAxisLength = ChartType() == TCTO_DiagrammTyp::sdtTimeLine ? b->YWide() - ChartYOffset - TimeLineYTopYOffset
                                                             : b->YWide() - 2 * ChartYOffset;
}

// The reverse of POSITION_GetAxisLenghts: an axis of 700 with offsets of 170 needs a width of
// 1040. The new size is only published through the position point and not kept in the element.
void TSClass_DrawSDChart::POSITION_SetAxisLenghts(int32_t XAxisLength, int32_t YAxisLength) {
  TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  // The present size is remembered because SetPosPoint reads it from the basic data, which
  // therefore has to hold the new size for the length of that call.
  const int32_t oldX = b->XWide(), oldY = b->YWide();
  b->SetXWide(XAxisLength + 2 * ChartXOffset);
  b->SetYWide(YAxisLength + ChartYOffset +
              (ChartType() == TCTO_DiagrammTyp::sdtTimeLine ? TimeLineYTopYOffset : ChartYOffset));
  // The position dialog applies the published rectangle; the element keeps its size.
  SetPosPoint(1, 0, 0, 0);
  // Without this the element would already have changed its size before the dialog applies it.
  b->SetXWide(oldX);
  b->SetYWide(oldY);
}

String TSClass_DrawSDChart::GetProtokoll() const {
  const TSClass_SDChart* chart = SDChart();
  if (!chart) return String();
  // Types whose settings hold diagram parameters answer with the protocol stored there. The
  // Schoeller chart keeps its own, and the remaining types give an empty text.
  if (const TSClass_DiagParams* diag = ChartDiagParams(chart->TypeSettings(ChartType()))) return diag->GetProtokoll();
  if (ChartType() == TCTO_DiagrammTyp::sdtSchoeller) {
    TS_Stavix* settings = chart->SchoellerChart();
    const TSClass_SDChartSchoeller* sc = settings ? settings->As<TSClass_SDChartSchoeller>() : nullptr;
    return sc ? sc->Protokoll() : String();
  }
  return String();
}

// Both series collections are visited whatever the current chart type is, so that query names in
// the settings of a type not in use are handled too.
void TSClass_DrawSDChart::DATA_HandleFrameQueryNames(const String& OldName, const String& NewName,
                                                     std::vector<String>* List) {
  TSClass_SDChartParams* params = SDChartParams();
  if (!params) return;
  if (TSClass_SDTimeLineDrawSeries* tl = params->TimeLineDrawSeries())
    tl->DATA_HandleFrameQueryNames(OldName, NewName, List);
  if (TSClass_SDChartDrawSeries* ds = params->DrawSeries())
    if (TSClass_SDChartSeries* series = ds->Series()) series->DATA_HandleFrameQueryNames(OldName, NewName, List);
}

// ----------------------------------------------------------------------------- drawing

void TSClass_DrawSDChart::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                                       TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) {
  EMFDrawToDevice(DrawDC, ParentClass, World, DrawOpt, Render);
}

void TSClass_DrawSDChart::IntDrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                          const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                          const TSL_RenderSettings& Render) {
  const TSClass_SDChartParams* params = SDChartParams();
  if (!params) return;
  // The group exists only when an export is running. Below, a null group means drawing straight to
  // the device.
  IGrfExpGroup* group = ParentClass ? CheckExportBlock(ParentClass, u"ChartTemplate") : nullptr;
  const TCTO_DiagrammTyp type = ChartType();
  const TSClass_SDChartTemplate* tmpl = params->ChartTemplate();

  // The background: the element's extent in solid white without outline.
  bool opaque = tmpl && tmpl->BackGroundOpaque();
  // Single charts have their own template, whose setting replaces the general one entirely; if it
  // is missing, the background stays transparent.
  if (type == TCTO_DiagrammTyp::sdtSingleCharts) {
    const TSClass_SDSingleCharts* single = SingleCharts();
    const TSClass_SDChartTemplateSingleCharts* st = single ? single->ChartTemplateSingleCharts() : nullptr;
    opaque = st && st->BackGroundOpaque();
  }
  if (opaque && group) {
    // The fill object is a temporary one, used to write the rectangle into the export group, and
    // is destroyed at the end of this branch.
    auto fill = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
    fill->SetSolidSingleColor(kChartBackgroundColor);
    if (TSClass_Line* outline = fill->OutLine()) outline->SetStyle(0);
    fill->MakeRectangle(nullptr, group, World, Layer(), ExtR.Left, ExtR.Top, ExtR.Right, ExtR.Bottom, true);
  } else if (opaque && DrawDC) {
    gfx::PenSelection pen(*DrawDC, gfx::StockNullPen());
    gfx::BrushSelection brush(*DrawDC, gfx::CreateSolidBrush(kChartBackgroundColor));
    World.Rectangle(*DrawDC, ExtR);
  }

  const std::unique_ptr<TWO_System> chartWorld = CreateChartWorld();
  if (!chartWorld || type == TCTO_DiagrammTyp::sdtRose) return;  // unknown and rose charts draw nothing more
  // The render settings are stored in the member because the drawing methods called below do not
  // receive them as an argument.
  FDrawRender = Render;
  // A type drawn here is complete when the call returns true, so the design and axis steps below
  // are skipped for it.
  if (DrawSingleOrCircleChart(DrawDC, ParentClass, group, World, *chartWorld, DrawOpt)) return;
  // The design's areas and symbols lie under the chart, its texts over it.
  if (type == TCTO_DiagrammTyp::sdtXY)
    for (TSClass_ValueAxisParams* axis : {GetDesignXAxisParams(), GetDesignYAxisParams()})
      if (axis) axis->CheckGesamtMinMax();
  // Both y axes of a time line, also one that draws no ticks.
  if (type == TCTO_DiagrammTyp::sdtTimeLine)
    if (TSClass_SDTimeLineChart* tl = TimeLineSettings())
      for (TSClass_SDTimeLineYAxis* y : {tl->LeftYAxis(), tl->RightYAxis()})
        if (TSClass_ValueAxisParams* axis = y ? y->AxisParams() : nullptr) axis->CheckGesamtMinMax();
  DrawChartDesignPolys(DrawDC, group, World, *chartWorld, DrawOpt);
  DrawChartDesignSymbols(DrawDC, group, World, *chartWorld, DrawOpt);
  // The drawing is tried in stages: the axis charts first, then the time line, then the ternary
  // frames. The flag stops a later stage from drawing over a chart that is already done.
  bool drawn = IntDrawAxisChart(DrawDC, ParentClass, World, *chartWorld, DrawOpt);
  if (!drawn && type == TCTO_DiagrammTyp::sdtTimeLine) {
    // The time line's frame goes first and its series on top of it; the other way round the frame
    // would cover the curves.
    DrawTimeLineTemplate(DrawDC, group, World, *chartWorld, DrawOpt);
    IntDrawTimeLineSeries(DrawDC, ParentClass, group, World, *chartWorld, DrawOpt);
    drawn = true;
  }
  // The ternary charts draw their fixed frame, then the series points.
  if (!drawn && DrawTernaryTemplate(*this, type, DrawDC, group, World, *chartWorld, DrawOpt)) {
    IntDrawChartSeries(DrawDC, ParentClass, World, *chartWorld, DrawOpt);
    drawn = true;
  }

  (void)drawn;
  DrawChartDesignTexts(DrawDC, group, World, *chartWorld, DrawOpt);
}

// ----------------------------------------------------------------------------- registration

void AddDrawSDChartClasses() {
  // The flag makes repeated calls harmless, also from several threads. The classes the chart is
  // built from are registered before the chart itself.
  static std::once_flag once;
  std::call_once(once, [] {
    AddGraphicElementClasses();
    AddLegendItemClasses();
    AddSDChartParamsClasses();
    AddImplementedClass(TSClass_DrawSDChart::StaticClassInfo());
  });
}

namespace {

// The property editor's lists and parameter trees: the choices of selectors
// and data sources, and the parameters and text macros a chart's texts may use.

constexpr int32_t kCalcParsImage = 46;
constexpr int32_t kMacroImage = 110;

// True for a fixed line, for anything below one, and for a series of the fixed-line type or
// anything below it. PropStavix must not be null, which BuildParameterTree has checked before it
// calls.
bool IsFixedLine(TS_Stavix* PropStavix) {
  if (PropStavix->Is<TSClass_SDTimeLineFixedLine>()) return true;
  if (PropStavix->GetParentClass(TSClass_SDTimeLineFixedLine::StaticClassInfo())) return true;
  const auto* serie = PropStavix->As<TSClass_SDTimeLineSerie>();
  if (!serie)
    serie = static_cast<const TSClass_SDTimeLineSerie*>(
        PropStavix->GetParentClass(TSClass_SDTimeLineSerie::StaticClassInfo()));
  return serie && serie->SerieType() == sdtlsFixedLine;
}

// The query a settings object's series reads (empty when it reads none).
String SeriesQueryName(TS_Stavix* PropStavix) {
  // The object is tried as a data source first, then as part of a chart series, and last as part
  // of a time-line series. It must not be null.
  if (const auto* source = PropStavix->As<TSClass_SDChartDataSource>()) return source->QueryName();
  if (const auto* source = PropStavix->As<TSClass_SDTimeLineDataSource>()) return source->QueryName();
  const auto* serie = PropStavix->As<TSClass_SDChartSerie>();
  if (!serie)
    serie = static_cast<const TSClass_SDChartSerie*>(
        PropStavix->GetParentClass(TSClass_SDChartSerie::StaticClassInfo()));
  // A series without a data source does not end the search; the time-line lookup below still runs,
  // and an empty name is the final answer.
  if (serie && serie->DataSource()) return serie->DataSource()->QueryName();
  const auto* timeLine = PropStavix->As<TSClass_SDTimeLineSerie>();
  if (!timeLine)
    timeLine = static_cast<const TSClass_SDTimeLineSerie*>(
        PropStavix->GetParentClass(TSClass_SDTimeLineSerie::StaticClassInfo()));
  if (timeLine && timeLine->DataSource()) return timeLine->DataSource()->QueryName();
  return String();
}

}  // namespace

void TSClass_DrawSDChart::TabList_AddListItems(TS_Stavix* PropStavix, uint8_t PropID,
                                               std::vector<String>& List) const {
  (void)PropID;
  if (!PropStavix) return;
  if (PropStavix->Is<TSClass_Selector>()) {
    // The data types are listed under a heading entry, and the layer tables of the loaded object
    // follow directly after them.
    TabList_AddListItem(List, u"(" + GetMessage(3325) + u")", PR_DatTypes);
    if (TSClass_MeasurementDescription* description = INFO_GetINV()) {
      std::vector<std::pair<String, TSClass_MeasurementDataType*>> types;
      description->GUI_BuildDataTypesList({}, types, {TDataTypeListOption::datatlopt_ComplexDataTypes});
      for (const auto& [caption, type] : types) TabList_AddListItem(List, caption, type ? type->GetClassImageIndex() : -1);
    }
    if (TSClass_StavixObject* object = GetLoadedFrameObject()) {
      std::vector<String> names;
      if (IElementLayerTables* layers = ElementLayerTables()) layers->LayerTableNames(*object, names);
      for (const String& name : names) TabList_AddListItem(List, name, -1);
    }
  } else if (PropStavix->Is<TSClass_SDChartDataSource>() || PropStavix->Is<TSClass_SDTimeLineDataSource>()) {
    // The default query is offered first with its name in brackets, so a source can be chosen even
    // when the frame has no queries of its own.
    TabList_AddListItem(List, GetMessage(5884) + u" [" + String(kChartDefaultQueryName) + u"]", PR_Query);
    std::vector<TSQDataSourceEntry> sources;
    INFO_AddFrameQueryDataSources(sources);
    for (const TSQDataSourceEntry& source : sources) TabList_AddListItem(List, source.Text, PR_Query);
  }
}

// Fills the tree in two steps: the parameters that suit the edited object, then the chart's own
// text macros. The result is true on each path, also when the tree stays empty.
bool TSClass_DrawSDChart::BuildParameterTree(TS_Stavix* PropStavix, uint8_t PropID, String& InfoHint,
                                             TSClass_StavixTree& Tree) const {
  (void)PropID;
  InfoHint = GetMessage(2715);
  if (!PropStavix) return true;
  const TSClass_SDChart* chart = SDChart();
  const TSClass_MeasurementDescription* description = INFO_GetINV();
  const TSClass_StavixObject* object = GetLoadedFrameObject();
  const String queryName = SeriesQueryName(PropStavix);
  if (auto* selector = PropStavix->As<TSClass_Selector>()) {
    // A selector is given its own parameters in place of the general ones, but the macro step
    // below still applies to it.
    selector->BuildParameters(Tree, nullptr, description);
  } else {
    // the parameters of the frame object's type
    if (object)
      if (const TSClass_ObjectTypeDefinitions* defs = object->ObjectTypeDefinitions())
        defs->BuildObjectTypeParameters(Tree, nullptr, object->ObjectDescriptor(), {}, -1, -1,
                                        LBOpt(lbtvo_addallheadtables), String());
    AddMesParam(Tree);
    if (!queryName.empty()) AddQueryTemplateStructures(queryName, Tree, 0);
    // The object's data-sequence parameters are useful only for a chart that draws from the object
    // itself, so other charts do not get them.
    if (object && chart && chart->IsBasedOnStavixObjectChart())
      object->DATASEQ_BuildParameters(Tree, nullptr, LBOpt(lbtvo_FieldNames));
    if (PortalEnabled()) PORTAL_AddPortalInformation(Tree, 1);
  }
  // the chart's own text macros
  const TCTO_DiagrammTyp type = ChartType();
  const bool fixedLine = IsFixedLine(PropStavix);
  const bool grain = type == TCTO_DiagrammTyp::sdtGrain;
  // Macros of their own exist for fixed lines, XY charts and grain charts. For everything else the
  // tree is finished here, and no empty macro node is created.
  if (!fixedLine && type != TCTO_DiagrammTyp::sdtXY && !grain) return true;
  // the node of the measurement parameters' macros takes them, else a new one
  TSClass_StavixTreeNode* calculated = nullptr;
  const String calcCaption = GetMessage(3598);
  // Looks through the top level for a node that starts with the caption and carries the
  // "[CALCPARS]" tag, which the measurement parameters may have added already. Reusing it avoids a
  // second node with the same caption. If several match, the last one is taken.
  for (TSClass_StavixTreeNode* n = Tree.GetItems()->GetFirstNode(); n; n = n->GetNextSibling())
    if (n->Text().find(calcCaption) == 0 && n->Text().find(u"[CALCPARS]") != String::npos) calculated = n;
  if (!calculated) calculated = Tree.AddNameDescriptorNode(nullptr, uint16_t(3598), nullptr, kCalcParsImage, u"CALCPARS");
  // The macros hang below the node found or created above, so this may be called only after that
  // node is settled.
  auto add = [&](const String& caption, const char16_t* macro) {
    Tree.AddNameDescriptorNode(calculated, caption, nullptr, kMacroImage, macro);
  };
  if (fixedLine) add(GetMessage(3426), u"%FIXEDLINEVALUE");
  if (type == TCTO_DiagrammTyp::sdtXY) {
    // An XY chart based on data sequences is offered just the long names of its two axes, since
    // the entries for short name and unit are marked as not available to it.
    const bool dataSeq = chart && chart->IsDataSeqXYChart();
    struct TAxisMacro {
      const char16_t* Macro;
      uint16_t Axis;
      uint16_t What;
      bool DataSeq;
    };
    // Each caption is joined from two messages, the axis and the kind of name, so the table needs
    // no separate text for every combination. The last value tells whether the macro also suits
    // data-sequence charts.
    static const TAxisMacro kAxisMacros[] = {
        {u"%XAXISPARAMLONG", 1279, 3712, true},   {u"%XAXISPARAMSHORT", 1279, 3713, false},
        {u"%XAXISPARAMUNIT", 1279, 7090, false},  {u"%YAXISPARAMLONG", 1275, 3712, true},
        {u"%YAXISPARAMSHORT", 1275, 3713, false}, {u"%YAXISPARAMUNIT", 1275, 7090, false}};
    for (const TAxisMacro& m : kAxisMacros)
      if (!dataSeq || m.DataSeq) add(GetMessage(m.Axis) + u" " + GetMessage(m.What), m.Macro);
  }
  // The grain macros come from a shared list that supplies caption and macro together, so an entry
  // added there appears here without further changes.
  if (grain)
    for (const TGrainMacro& m : GrainChartLegendMacros()) add(GetMessage(m.CaptionMsg), m.Macro);
  return true;
}


}  // namespace stavix
