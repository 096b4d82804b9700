// The chart element's time-line chart: loading and preparing the series'
// points, the final normalisation onto the time and value axes, and the
// drawing of the template, curves, bars, stacks, calculated and fixed lines,
// regression bands and texts, symbols and labels; the legend of every chart
// kind, the quick-view controls and the portal link map.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <utility>

#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_ChartText.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_LegendMacros.h"
#include "charts/TS_SDChartCalcRun.h"
#include "charts/TS_RegressionResults.h"
#include "charts/TS_SDChartAxes.h"
#include "charts/TS_SDChartCircle.h"
#include "charts/TS_SDChartTemplate.h"
#include "charts/TS_SDSingleCharts.h"
#include "charts/TS_SDTimeLineChart.h"
#include "charts/TS_SDTimeLineRegression.h"
#include "charts/TS_SDTimeLineSerie.h"
#include "charts/TS_SDTimeLineSpecial.h"
#include "charts/TS_ValueAxis.h"
#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "core/StavixMessages.h"
#include "core/TS_IDList.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DataCurve.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/WorldCurve.h"
#include "layouts/TS_GraphicQVConfig.h"
#include "layouts/TS_QuickViewControls.h"
#include "measurements/MesChartParams.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix {

namespace {

// Fill options of the bars and stacks.
const TSL_DrawFillOptions kFillClosed =
    TSL_DrawFillOptions(DrawFillOption(SLDT_BackFill) | DrawFillOption(SLDT_ForceClosePoly));
// The outline goes up one side, across the top and down the other, and staying open leaves out the
// edge along the foot. A bar therefore has no line of its own on the chart's base, and a stack
// part has none on the seam to the part below it.
const TSL_DrawFillOptions kOutlineOpen =
    TSL_DrawFillOptions(DrawFillOption(SLDT_OutLine) | DrawFillOption(SLDT_ForceOpenPoly));

// A request without a cancel flag counts as not cancelled. LoadTimeLineSeries polls this once per
// series, so a cancel takes effect between two series and not in the middle of a load.
bool ChartCancelled() {
  const std::atomic<bool>* flag = TRequestScope::CurrentCancelFlag();
  return flag && flag->load();
}

// These are the kinds that carry a table of points. A fixed line is left out because it has just
// one value, so the callers handle it in a branch of its own.
bool IsDrawnSerie(const TSClass_SDTimeLineSerie& s) {
  return s.SerieType() == sdtlsData || s.SerieType() == sdtlsAggregation || s.SerieType() == sdtlsRegression;
}

// A stack needs its own test because its point table is laid out differently: one record per
// source for each time stamp, instead of one record per time stamp.
bool IsStack(const TSClass_SDTimeLineSerie& s) {
  return s.Aggregation() && s.Aggregation()->StatisticType() == tsm_Stack;
}

// Whether the line from (x0, y0) to (x1, y1), in chart fractions, passes
// through the chart (the unit square).
bool SegmentMeetsChart(double x0, double y0, double x1, double y1) {
  // The line is taken as start + t * (end - start), and [t0, t1] is the part of it still inside
  // the square. From (-1, 0.5) to (1, 0.5) the left edge gives r = -1 / -2 = 0.5 and raises t0 to
  // 0.5, the right edge gives 2 / 2 = 1 and keeps t1 at 1, so the line's second half lies in the
  // chart.
  double t0 = 0, t1 = 1;
  // For each of the four edges, in the order left, right, base, top, the inside is where p * t <=
  // q.
  const double p[4] = {x0 - x1, x1 - x0, y0 - y1, y1 - y0};
  const double q[4] = {x0, 1 - x0, y0, 1 - y0};
  for (int i = 0; i < 4; ++i) {
    // The line runs parallel to this edge, so it lies wholly on one side of it and the division
    // below has to be avoided. Two equal ends make all four p zero; the test then tells whether
    // that single point lies in the square.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    // A negative p means the line enters across this edge, which moves the start of the visible
    // part forward; a positive p means it leaves, which moves the end back.
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    // Equal limits still pass, so a line that just touches a corner or an edge counts as showing.
    if (t0 > t1) return false;
  }
  return true;
}

// Whether a curve table (field 0 x, field 1 y, in chart fractions) shows
// in the chart: one of its lines passes through it.
bool CurveShowsInChart(const TSClass_Table& t) {
  // A table with fewer than two records has no line, so the loop does not run and the answer is
  // false. IntDrawCurve likewise draws nothing from fewer than two curve points.
  for (int i = 0; i + 1 < t.RecordCount(); ++i) {
    const TSClass_Record& a = *t.GetRecord(i);
    const TSClass_Record& b = *t.GetRecord(i + 1);
    if (SegmentMeetsChart(a.GetValueReal(0), a.GetValueReal(1), b.GetValueReal(0), b.GetValueReal(1))) return true;
  }
  return false;
}

// Whether the chart draws something of a series' own graphic (as pass 0 and
// 1 draw it): a symbol at a point within the chart, a bar at a point within
// the time range and above the value axis' start, or a curve, with its steps
// and its carrying on to the chart's end, that passes through the chart. A
// curve across the time range whose values lie off the value axis draws
// nothing.
bool GraphicShowsInChart(const TSClass_SDTimeLineSerie& s) {
  const TSClass_Table* pics = s.Pictures();
  const TSClass_SDTimeLineGraphic* g = s.Graphic();
  if (!pics || !g) return false;
  const int n = pics->RecordCount();
  // Reads a record as an (x, y) pair in chart fractions, so the values must already be normalised
  // by FinalTimeLineCalculation when this test runs.
  const auto at = [pics](int i) {
    const TSClass_Record& r = *pics->GetRecord(i);
    return std::pair<double, double>{r.GetValueReal(kTLFieldTime), r.GetValueReal(kTLFieldValue)};
  };
  for (int i = 0; i < n; ++i) {
    const auto [x, y] = at(i);
    // A point outside the time range can show neither a symbol nor a bar. It still matters as the
    // end of a curve line, which the second loop tests.
    if (x < 0 || x > 1) continue;
    if (g->DrawSymbols() && y >= 0 && y <= 1) return true;
    // There is no upper limit for a bar: IntDrawBalken cuts one that is too tall at the chart's
    // top and still draws it, while a symbol above the top is left out.
    if (g->DrawBar() && y >= 0) return true;
  }
  if (!g->DrawCurve()) return false;
  for (int i = 0; i + 1 < n; ++i) {
    const auto [x0, y0] = at(i);
    const auto [x1, y1] = at(i + 1);
    // A step holds the old value up to the new time and then jumps. From (0.2, 0.4) to (0.6, 2)
    // the level part at 0.4 lies in the chart, so the first of the two tests already succeeds.
    const bool meets = g->DrawStair() ? SegmentMeetsChart(x0, y0, x1, y0) || SegmentMeetsChart(x1, y0, x1, y1)
                                      : SegmentMeetsChart(x0, y0, x1, y1);
    if (meets) return true;
  }
  // The last value is held level up to x = 1. A last point at or beyond the end leaves nothing to
  // carry on, and one before the start is not followed into the chart here.
  if (g->DrawToEndOfChart() && n > 0) {
    const auto [x, y] = at(n - 1);
    if (x >= 0 && x < 1 && SegmentMeetsChart(x, y, 1, y)) return true;
  }
  return false;
}

// A filled polygon (page units) in a sign outline's fill, or its open outline.
void DrawPolygon(TSClass_DrawSDChart& chart, gfx::DeviceContext* DC, IGrfExpGroup* group, const TWO_System& World,
                 TSL_DrawOptions& DrawOpt, const TSClass_SignOutLine* style, const std::vector<TPoint>& points,
                 TSL_DrawFillOptions options) {
  // A missing style is a normal case, for instance a stack source without a graphic, and simply
  // draws nothing.
  if (!style || points.size() < 2) return;
  auto poly = TS_Stavix::CreateRoot<TSClass_DrawPolyLine>();
  poly->Basic()->SetLayer(chart.Layer());
  // The style is copied into a polyline made for this one call, so the settings held by the series
  // stay untouched.
  if (TSClass_SignOutLine* so = poly->SignOutLinePair()) so->AssignClass(style);
  TSClass_PolyPoints* pp = poly->PolyPoints();
  for (const TPoint& p : points) pp->AddSimplePoint(p.X, p.Y);
  // An export group takes precedence over the device context: with a group the context is passed
  // as null, so the shape goes into the group and is not painted a second time.
  poly->SimpleSignOutLineOut(group ? nullptr : DC, group, World, DrawOpt, options, chart.FDrawRender);
}

// A sign outline whose outline is the given line (no fill).
StavixPtr<TSClass_SignOutLine> OutlineOf(const TSClass_Line* line) {
  // Lets a plain line setting go to IntDrawCurve, which takes a sign outline. Without a line the
  // outline keeps the settings it was created with. The result belongs to the caller and lasts as
  // long as the smart pointer.
  auto so = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  if (line && so->OutLine()) so->OutLine()->AssignProperties(line);
  return so;
}

// A side other than tlca_aRight is treated as the left axis. The result is null when the settings,
// the axis or its parameters are missing, so callers test it before use.
TSClass_ValueAxisParams* AxisParamsOf(const TSClass_SDTimeLineChart* tl, Ttlca_axis side) {
  if (!tl) return nullptr;
  const TSClass_SDTimeLineYAxis* y = side == tlca_aRight ? tl->RightYAxis() : tl->LeftYAxis();
  return y ? y->AxisParams() : nullptr;
}

}  // namespace

// ----------------------------------------------------------------------------- accessors

TSClass_SDTimeLineChart* TSClass_DrawSDChart::TimeLineSettings() const {
  // The settings (axes, scales, ranges) come from the chart object, while the points come from the
  // chart parameters through TimeLineSeries. The two chains are separate and either can end in
  // null, so code that needs both has to test both.
  const TSClass_SDChart* chart = SDChart();
  TS_Stavix* tl = chart ? chart->TimeLineChart() : nullptr;
  return tl ? tl->As<TSClass_SDTimeLineChart>() : nullptr;
}

// Gives the series that carry the loaded points and their common time span. A null result means
// the chart has nothing to load, normalise or draw.
TSClass_SDTimeLineSeries* TSClass_DrawSDChart::TimeLineSeries() const {
  const TSClass_SDChartParams* params = SDChartParams();
  const TSClass_SDTimeLineDrawSeries* ds = params ? params->TimeLineDrawSeries() : nullptr;
  return ds ? ds->TimeLineSeries() : nullptr;
}

// Without series both stamps become 0, so the caller's variables are set in either case.
void TSClass_DrawSDChart::TimeLineTimeStamps(double& MinTimeStamp, double& MaxTimeStamp) const {
  const TSClass_SDTimeLineSeries* s = TimeLineSeries();
  MinTimeStamp = s ? s->MinTimeStamp : 0;
  MaxTimeStamp = s ? s->MaxTimeStamp : 0;
}

// Widens the given rectangle so that it also covers the result texts of regression series that may
// stand outside the chart. It never shrinks: without series or a chart world, Base comes back
// unchanged.
TRect TSClass_DrawSDChart::TimeLineTextRefreshRectangle(const TRect& Base) const {
  TRect r = Base;
  const TSClass_SDTimeLineSeries* series = TimeLineSeries();
  const std::unique_ptr<TWO_System> chartWorld = CreateChartWorld();
  if (!series || !chartWorld) return r;
  const TWO_System page = TWO_System::CreatePage(GetGraphPageFX(), GetGraphPageFY());
  for (int i = 0; i < series->Count(); ++i) {
    const TSClass_SDTimeLineSerie* s = series->Serie(i);
    const TSClass_SDTimeLineRegression* reg = s && s->SerieType() == sdtlsRegression ? s->Regression() : nullptr;
    const TSClass_RegressionTextResults* texts = reg ? reg->RegressionTextResults() : nullptr;
    for (int k = 0; texts && k < texts->Count(); ++k) {
      const TSClass_RegressionTextResult* t = texts->Result(k);
      // A text with clipping is left out when its position lies outside the chart, as
      // IntDrawRegressionTexts does, so it does not widen the area here.
      if (!t || t->ClipText() || !t->Font()) continue;
      String text;
      t->GetDisplayText(text);
      int32_t w = 0, h = 0;
      // The size is measured in the page's system, but the position below is converted with the
      // chart's, because RxPos and RyPos are fractions of the chart.
      t->Font()->GetTextExtend(&page, text, w, h);
      const int32_t x = chartWorld->ConWX(t->RxPos()), y = chartWorld->ConWY(t->RyPos());
      // The full width and height are added on both sides of the position, so the area suffices
      // however the text is aligned. A text 40 wide placed at x = 100 extends the area to 60 and
      // 140.
      r.Left = std::min(r.Left, x - w);
      r.Right = std::max(r.Right, x + w);
      r.Top = std::min(r.Top, y - h);
      r.Bottom = std::max(r.Bottom, y + h);
    }
  }
  return r;
}

// Collects a plain copy of the axis settings, so the caller needs no access to the setting
// objects. Parts that are missing keep the defaults of TChartTimeLineAxes.
TChartTimeLineAxes TSClass_DrawSDChart::TimeLineAxes() const {
  TChartTimeLineAxes r;
  TSClass_SDTimeLineChart* tl = TimeLineSettings();
  if (!tl) return r;
  if (TSClass_SDTimeLineAxis* axis = tl->TimeAxis()) {
    r.TimeTitle = axis->Title();
    if (const TSClass_SDTimeAxisText* text = axis->AxisText()) r.TimeTextDoDraw = text->DoDraw();
    // The height is measured only when the time texts are drawn. It is measured with the current
    // first and last time stamp, so it has to be asked for again after a reload.
    if (r.TimeTextDoDraw) {
      const TWO_System page = TWO_System::CreatePage(GetGraphPageFX(), GetGraphPageFY());
      double mn = 0, mx = 0;
      TimeLineTimeStamps(mn, mx);
      int32_t w = 0, h = 0;
      axis->GetTextExtend(page, mn, mx, w, h);
      r.TimeTextHeight = h;
    }
  }
  // Does the same for both value axes. StartValue and EndValue are the axis' current scale and
  // differ from UserVon and UserBis, the limits entered by the user.
  auto take = [](const TSClass_SDTimeLineYAxis* y, TChartTimeLineAxes::YAxis& out) {
    if (!y) return;
    out.DrawAxis = y->DrawAxis();
    out.Title = y->Title();
    if (const TSClass_ValueAxisParams* p = y->AxisParams()) {
      out.Decimals = p->Decimals();
      out.UserVon = p->UserVon();
      out.UserBis = p->UserBis();
      out.StartValue = p->StartValue;
      out.EndValue = p->EndValue;
    }
  };
  take(tl->LeftYAxis(), r.Left);
  take(tl->RightYAxis(), r.Right);
  return r;
}

// ----------------------------------------------------------------------------- calculation

void TSClass_DrawSDChart::LoadTimeLineSeries(TSDChartCalcRun& Run) {
  // Fills the point tables in three steps: regressions hand their time ranges to the series they
  // depend on, data series are loaded, then aggregations and regressions are derived from them.
  // The values stay in their own units here; FinalTimeLineCalculation turns them into chart
  // fractions.
  TSClass_SDTimeLineSeries* series = TimeLineSeries();
  if (!series) return;
  // This has to come before loading, because the load below decides by FUseRegressionTimeRange
  // whether a series' own time range applies.
  for (int i = 0; i < series->Count(); ++i)
    if (TSClass_SDTimeLineSerie* s = series->Serie(i); s && s->SerieType() == sdtlsRegression && s->Regression())
      s->Regression()->SetDependentSeriesTimeRanges();

  // Within a multi-object frame each series names its object by index; otherwise all series use
  // the object the run has loaded.
  const bool inFrame = INFO_IsPartOfMFrame() && MFrameObjectCount() > 0;
  for (int i = 0; i < series->Count(); ++i) {
    // A cancel leaves the method at once, so aggregations and regressions are not calculated from
    // half-loaded data.
    if (ChartCancelled()) return;
    TSClass_SDTimeLineSerie* s = series->Serie(i);
    TSClass_SDTimeLineDataSource* ds = s ? s->DataSource() : nullptr;
    if (!s || !ds || s->SerieType() != sdtlsData || !s->Pictures()) continue;
    s->PrepareSpecialMacros();
    TGroupINVIDList ids;
    TSClass_StavixObject* object = Run.LoadedObject;
    if (inFrame) {
      // The frame's objects are counted from 1 in the settings and from 0 in the call below. An
      // index of 0 means that no object is assigned, and the series is passed over.
      if (ds->MFrameObjIndex() == 0) continue;
      object = GetLoadedMFrameObject(int32_t(ds->MFrameObjIndex()) - 1, ds->DataSourceType(), ids, u"", u"", false,
                                     Run.FrameObjectType, Run.FrameObjectID);
    } else {
      GetINVIDListFromGroup(ds->DataSourceType(), ids, u"", u"", false, Run.FrameObjectType, Run.FrameObjectID);
    }
    if (!object) continue;
    std::vector<String> invIDs;
    // The index held by the data source refers to the order in which this list is walked, so the
    // order must be kept while copying.
    for (const auto& entry : ids) invIDs.push_back(entry.first);
    String invID;
    if (ds->DataSourceType() != 0) {
      // The entry of the id list the series names, counted from 1; without
      // such an entry the series has no object and is not loaded.
      const uint16_t entry = ds->INVObjIndex();
      if (entry >= 1 && size_t(entry) <= invIDs.size()) invID = invIDs[size_t(entry) - 1];
    } else {
      // Here index 0 and index 1 both mean the first entry. An index beyond the list falls back to
      // the frame's own object: with INVObjIndex 3 and two ids, index 2 finds nothing and
      // FrameObjectID is used.
      const size_t index = ds->INVObjIndex() > 0 ? size_t(ds->INVObjIndex() - 1) : 0;
      if (index < invIDs.size()) invID = invIDs[index];
      if (invID.empty()) invID = Run.FrameObjectID;
    }
    if (invID.empty()) continue;
    std::vector<String> dataTypes;
    s->GetUsedDatTypes(dataTypes);
    TSClass_SQSingleQuery* query = nullptr;
    TSClass_MesdataInvidList* list = GetMessDataFromGroup();
    // A data source type other than 0 loads the measurements of the chosen object. Type 0 takes
    // the list the group already holds and needs a source query from the group as well as a
    // database.
    if (ds->DataSourceType() != 0) {
      list = LoadMessDataToGroup({invID}, dataTypes);
    } else {
      query = GetSourceQueryFromGroup(ds->QueryName());
      if (!query || !Run.Database) continue;
      try {
        // The query is brought up to date for the frame's object before its result is used in
        // CalcDataTimeLine.
        query->ActFrameResultNeeded(*Run.Database, Run.FrameObjectType, Run.FrameObjectID, nullptr, false);
      } catch (const EStavixError& e) {
        // the error is reported and the series is built from what the query holds
        AddGraphException(e);
      }
    }
    TSClass_MeasurementDescription* description = INFO_GetINV();
    // Without a list or a description this series stays without new points, and the loop goes on
    // with the next one.
    if (!list || !description) continue;
    TTimeLineCalculationOptions options = TimeLineOpt(tlcop_SortResultByTime);
    if (ds->NULLNumericToZero()) options |= TimeLineOpt(tlcop_NULLNumericToZero);
    // The ids are requested only when a regression uses this series as its master source and the
    // series needs them.
    if (s->IsRegressionMasterSource() && s->NeedSMPIds()) options |= TimeLineOpt(tlcop_AddSMPIDs);
    const TSClass_SDTimeLineGraphic* g = s->Graphic();
    // Two steps belong to this setting: points for NULL values are requested here, and
    // CheckLineBreakNULL works on them after the calculation.
    if (g && g->BreakCurveNULLValues()) options |= TimeLineOpt(tlcop_AddNULLValuePoints);
    // When the regression dictates the time range, the series' own range is dropped. The null
    // pointer then reaches CalcDataTimeLine as "no time range", with 0 for both ends.
    const TSClass_SDTimeLineSerieTimeRange* range = s->FUseRegressionTimeRange ? nullptr : s->TimeRange();
    String textMacro;
    if (const TSClass_SDChartPointLabel* label = g ? g->PointLabel() : nullptr) textMacro = label->TextMacro();
    // Fills the point table together with the legend and special macros, which the calls that
    // follow build on. None of them may be moved ahead of it.
    list->CalcDataTimeLine(*description, object, query, Run.FrameObjectType, ds->DataSourceType(), invID, dataTypes,
                           ds->PreSelection(), range && range->UseTimeRange(), range ? range->StartAbsolute() : 0,
                           range ? range->EndAbsolute() : 0, ds->Formula(), textMacro, s->LegendMacros(),
                           s->SpecialMacros.get(), *s->Pictures(), options);
    s->ExtValueAxisRangeFromMacros();
    if (g && g->BreakCurveNULLValues()) s->CheckLineBreakNULL();
    s->CheckMesFrequency();
    s->CheckCalcStatistic();
    if (TSClass_SDTimeLineSpecials* lines = s->CalculatedLines()) lines->CalculateMacros(object);
  }
  // Derived series get a loop of their own so that a source may stand anywhere in the list, even
  // after the series that uses it. Among themselves they are calculated in list order.
  for (int i = 0; i < series->Count(); ++i) {
    TSClass_SDTimeLineSerie* s = series->Serie(i);
    if (!s) continue;
    if (s->SerieType() == sdtlsAggregation) {
      series->CalcAggregation(*s);
    } else if (s->SerieType() == sdtlsRegression && s->Regression()) {
      // The flag has to be set before CalcRegression, so that the calculation finds the state of
      // this run and not that of an earlier one.
      s->Regression()->FHasProjectDatabase = Run.Database != nullptr;
      s->Regression()->CalcRegression();
    }
  }
}

void TSClass_DrawSDChart::FinalTimeLineCalculation() {
  // Works in two passes over the series. The first puts the times on the axis and collects the
  // value range of both value axes; the second scales the values with the finished ranges. The
  // drawing and legend methods rely on the resulting fractions from 0 to 1.
  TSClass_SDTimeLineSeries* series = TimeLineSeries();
  TSClass_SDTimeLineChart* tl = TimeLineSettings();
  TSClass_SDTimeLineAxis* axis = tl ? tl->TimeAxis() : nullptr;
  const TSClass_SDTimeAxisRange* range = axis ? axis->AxisRange() : nullptr;
  if (!series || !range) return;
  const double mn = series->MinTimeStamp, mx = series->MaxTimeStamp;
  // Without a start and end of the time axis nothing is normalised.
  double finalStart = 0, finalEnd = 0;
  if (!range->FinalStartEnd(mn, mx, finalStart, finalEnd)) return;
  TSClass_ValueAxisParams* left = AxisParamsOf(tl, tlca_aLeft);
  TSClass_ValueAxisParams* right = AxisParamsOf(tl, tlca_aRight);
  // The extremes are gathered anew on each run; without the reset the range of earlier data would
  // stay in and the axis could only grow.
  for (TSClass_ValueAxisParams* a : {left, right})
    if (a) a->ResetGesamtMinMax();
  for (int i = 0; i < series->Count(); ++i) {
    TSClass_SDTimeLineSerie* s = series->Serie(i);
    if (!s) continue;
    TSClass_ValueAxisParams* a = AxisParamsOf(tl, s->AxisSide());
    if (IsDrawnSerie(*s)) {
      // Times have to be normalised first, because the range statistic on the next line covers the
      // part of the series within the time axis. Note the argument order: the latest stamp comes
      // before the earliest.
      s->NormiereTimeRange(*range, mx, mn);
      const int n = s->CalculateShowRangeStatistic(true);
      // Only series with points in the range and a visible graphic widen the axis, so a hidden
      // series does not squeeze the others.
      if (n > 0 && a && s->Graphic() && s->Graphic()->IsVisible())
        a->SetGesamtMinMax(s->RangeStatisticResults.Res_Min, s->RangeStatisticResults.Res_Max);
      double lo = 0, hi = 0;
      // Calculated lines widen the range as well, whether or not the graphic is visible, so that a
      // limit above the measured values still fits on the axis.
      if (a && s->CalculatedLines() && s->CalculatedLines()->GesamtMacroMinMax(lo, hi)) a->SetGesamtMinMax(lo, hi);
    } else if (s->SerieType() == sdtlsFixedLine && s->FixedLine() && s->FixedLine()->ShowLine()) {
      // A fixed line counts as an extreme on both sides. With measurements from 2 to 8 and a line
      // at 10, the collected range becomes 2 to 10.
      s->NormiereTimeRange(*range, mx, mn);
      if (a) a->SetGesamtMinMax(s->FixedLine()->FixedValue(), s->FixedLine()->FixedValue());
    }
  }
  // The check comes after all series have added their values and before the first value is scaled,
  // since the second pass needs the final range.
  for (TSClass_ValueAxisParams* a : {left, right})
    if (a) a->CheckGesamtMinMax();
  // A second loop is needed because series share an axis. With one series from 10 to 20 and
  // another from 0 to 5, the collected range is 0 to 20 only after both have been seen; scaling in
  // the first loop would place the first series on the wrong range.
  for (int i = 0; i < series->Count(); ++i) {
    TSClass_SDTimeLineSerie* s = series->Serie(i);
    if (!s || !IsDrawnSerie(*s) || !s->Pictures()) continue;
    TSClass_ValueAxisParams* a = AxisParamsOf(tl, s->AxisSide());
    if (!a) continue;
    // The values are replaced in the point table itself. From here on kTLFieldValue holds a
    // fraction of the axis and no longer a measured value, so the step must run just once for each
    // load.
    a->NormiereWerte(*s->Pictures(), kTLFieldValue);
    // The trends are calculated from points that are already normalised, so their curve tables can
    // be drawn as chart fractions without further scaling.
    if (TSClass_SDTimeLineSpecials* lines = s->CalculatedLines()) lines->CalculateTrends(*s->Pictures(), false, 1, 0);
    // The statistics are scaled with the same axis as the points; the calculated lines take their
    // positions from them when drawn.
    s->NormiereStatistic(*a);
    if (s->SerieType() == sdtlsRegression && s->Regression()) s->Regression()->NormiereDisplayYResults(*a);
  }
}

// ----------------------------------------------------------------------------- template

void TSClass_DrawSDChart::DrawTimeLineTemplate(gfx::DeviceContext* DrawDC, IGrfExpGroup* TemplateBlock,
                                               const TWO_System& World, const TWO_System& ChartWorld,
                                               TSL_DrawOptions& DrawOpt) {
  // Draws the value axes, then the time axis, and last the line along the chart's top. The other
  // sides of the frame come from DrawTimeLineContour, which runs together with the series.
  TSClass_SDTimeLineChart* tl = TimeLineSettings();
  if (!tl) return;
  TSClass_SDTimeLineYAxis* left = tl->LeftYAxis();
  TSClass_SDTimeLineYAxis* right = tl->RightYAxis();
  // Remembered because both value axes share the inner ticks: the left axis draws them if it has
  // ticks, otherwise the right one does. Drawing both would give two grids that need not coincide.
  const bool leftTicks = left && left->DrawTicks() && left->AxisParams();
  if (leftTicks) {
    // FinalTimeLineCalculation can return before its own check, for instance when the time axis
    // has no start and end, yet the axis is drawn even then.
    left->AxisParams()->CheckGesamtMinMax();
    DrawValueAxis(DrawDC, TemplateBlock, World, ChartWorld, *left->AxisParams(),
                  VapDrawOpt(vapdo_AsLeftYAxis) | VapDrawOpt(vapdo_Outerticks) | VapDrawOpt(vapdo_Innerticks),
                  left->Title(), DrawOpt, nullptr, 0);
  }
  if (right && right->DrawTicks() && right->AxisParams()) {
    right->AxisParams()->CheckGesamtMinMax();
    Tvap_DrawOptions op = VapDrawOpt(vapdo_AsRightYAxis) | VapDrawOpt(vapdo_Outerticks);
    if (!leftTicks) op |= VapDrawOpt(vapdo_Innerticks);
    DrawValueAxis(DrawDC, TemplateBlock, World, ChartWorld, *right->AxisParams(), op, right->Title(), DrawOpt,
                  nullptr, 0);
  }
  DrawTimeLineAxis(DrawDC, TemplateBlock, World, ChartWorld, DrawOpt);
  const TSClass_SDChartTemplate* tmpl = SDChartParams()->ChartTemplate();
  // The upper line runs at chart height 1 from the left to the right edge, in the same style as
  // the rest of the contour.
  if (tl->TimeAxis() && tl->TimeAxis()->DrawUpperAxis() && tmpl && tmpl->Contour())
    tmpl->Contour()->DrawWorld(DrawDC, TemplateBlock, World, Layer(), ChartWorld.ConWX(0), ChartWorld.ConWY(1),
                               ChartWorld.ConWX(1), ChartWorld.ConWY(1));
}

void TSClass_DrawSDChart::DrawTimeLineAxis(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                           const TWO_System& World, const TWO_System& ChartWorld,
                                           TSL_DrawOptions& DrawOpt) {
  TSClass_SDTimeLineChart* tl = TimeLineSettings();
  TSClass_SDTimeLineAxis* axis = tl ? tl->TimeAxis() : nullptr;
  if (!axis) return;
  // The two null arguments stand for the link map and the object ids: this call just draws.
  // PORTAL_GetLinkMap calls the same method with them set and without a drawing target.
  axis->HandleCalcAndDraw(DrawDC, ParentClass, World, ChartWorld, DrawOpt, nullptr, nullptr);
  const TSClass_SDChartTemplate* tmpl = SDChartParams()->ChartTemplate();
  const TSClass_TextDrawOption* titles = tmpl ? tmpl->Parameters() : nullptr;
  if (titles && titles->DoDraw() && !axis->Title().empty()) {
    // The title is centred at half the chart's width. Page y grows downwards, so adding the
    // distance to the base line places it below the chart.
    TChartText text(*this, titles->Font());
    text.Out(DrawDC, ParentClass, World, DrawOpt, kTextAlignTopCentre, ChartWorld.ConWX(0.5),
             ChartWorld.ConWY(0) + XAxParamTextAbst, axis->Title());
  }
}

void TSClass_DrawSDChart::DrawTimeLineContour(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock,
                                              const TWO_System& World, const TWO_System& ChartWorld) {
  // Draws the base line whenever the template has a contour, but the left and right sides only
  // where that value axis is drawn. The top is not drawn here; it belongs to the time axis setting
  // handled in DrawTimeLineTemplate.
  const TSClass_SDChartTemplate* tmpl = SDChartParams() ? SDChartParams()->ChartTemplate() : nullptr;
  const TSClass_Line* contour = tmpl ? tmpl->Contour() : nullptr;
  const TSClass_SDTimeLineChart* tl = TimeLineSettings();
  if (!contour) return;
  const int32_t x0 = ChartWorld.ConWX(0), x1 = ChartWorld.ConWX(1), y0 = ChartWorld.ConWY(0), y1 = ChartWorld.ConWY(1);
  contour->DrawWorld(DrawDC, ExpBlock, World, Layer(), x0, y0, x1, y0);
  if (tl && tl->LeftYAxis() && tl->LeftYAxis()->DrawAxis()) contour->DrawWorld(DrawDC, ExpBlock, World, Layer(), x0, y0, x0, y1);
  if (tl && tl->RightYAxis() && tl->RightYAxis()->DrawAxis())
    contour->DrawWorld(DrawDC, ExpBlock, World, Layer(), x1, y0, x1, y1);
}

// ----------------------------------------------------------------------------- series

void TSClass_DrawSDChart::IntDrawTimeLineSeries(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                                IGrfExpGroup* ExpBlockTemplate, const TWO_System& World,
                                                const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt) {
  // Draws everything that depends on the loaded points. It expects FinalTimeLineCalculation to
  // have run, since it reads the point tables as chart fractions.
  TSClass_SDTimeLineSeries* series = TimeLineSeries();
  TSClass_SDTimeLineChart* tl = TimeLineSettings();
  TSClass_SDTimeLineAxis* axis = tl ? tl->TimeAxis() : nullptr;
  // Without a usable time range the points have no place on the axis, so the empty chart still
  // gets its contour and nothing else.
  if (!series || !axis || !axis->AxisRange() ||
      !axis->AxisRange()->CanCalulate(series->MinTimeStamp, series->MaxTimeStamp)) {
    DrawTimeLineContour(DrawDC, ExpBlockTemplate, World, ChartWorld);
    return;
  }
  // Without an export parent the group stays null, and the drawing methods then use the device
  // context instead.
  IGrfExpGroup* group = ParentClass ? CheckExportBlock(ParentClass, u"ChartSeries") : nullptr;
  const bool mirrorX = axis->AxisScale() && axis->AxisScale()->Spiegel();
  // The order is back to front: curves, bars and stacks, then the contour over them, calculated
  // and fixed lines, regression bands and texts, symbols, and labels on top. Running each pass
  // over all series keeps a later series' filled area from hiding an earlier one's symbols or
  // labels.
  for (int pass : {0, -1, 3, 4, 1, 2}) {
    if (pass == -1) {
      DrawTimeLineContour(DrawDC, ExpBlockTemplate, World, ChartWorld);
      continue;
    }
    for (int i = 0; i < series->Count(); ++i) {
      TSClass_SDTimeLineSerie* s = series->Serie(i);
      if (!s) continue;
      TSClass_SDTimeLineGraphic* g = s->Graphic();
      if (s->SerieType() == sdtlsFixedLine) {
        const TSClass_SDTimeLineFixedLine* f = s->FixedLine();
        // Fixed lines belong to the same layer as the calculated lines and are skipped in the
        // other passes; without this test the line would be drawn again in each of them.
        if (pass != 3 || !f || !f->ShowLine() || !f->Line()) continue;
        TSClass_ValueAxisParams* a = AxisParamsOf(tl, f->AxisType());
        if (!a) continue;
        // A fixed value is not in a point table, so FinalTimeLineCalculation has not scaled it; it
        // is turned into a chart fraction here. Outside 0 to 1 the line is not drawn.
        const double v = a->NormiereEinzelWert(f->FixedValue());
        IntDrawHorizontalLine(DrawDC, group, World, ChartWorld, s->FullStatisticResults.NSerieMinX,
                              s->FullStatisticResults.NSerieMaxX, v, *f->Line());
        continue;
      }
      if (!IsDrawnSerie(*s) || !s->Pictures()) continue;
      switch (pass) {
        case 0:
          // An aggregation drawn as a stack replaces the ordinary graphic. If its stack drawing is
          // switched off, the series goes on to the next branch and is drawn as a curve or bars.
          if (IsStack(*s) && s->StackGraphic() && s->StackGraphic()->DrawStack()) {
            const TSDTimeLineStackGraphicType t = s->StackGraphic()->StackGraphicType();
            // The two trend kinds are filled bands that run from one time stamp to the next; the
            // other kinds are separate columns at each stamp.
            if (t == sdtsPercentTrend || t == sdtsStackTrend)
              IntDrawStackFull(DrawDC, group, World, ChartWorld, DrawOpt, *s);
            else
              IntDrawStack(DrawDC, group, World, ChartWorld, DrawOpt, *s);
          } else if (g) {
            // A series may have both a curve and bars. The curve comes first, so the bars lie over
            // it.
            if (g->DrawCurve() && g->CurveSignOutLine())
              IntDrawCurve(DrawDC, group, World, ChartWorld, DrawOpt, *s->Pictures(), *g->CurveSignOutLine(),
                           g->DrawStair(), g->DrawToEndOfChart(), mirrorX, false, axis);
            if (g->DrawBar()) IntDrawBalken(DrawDC, group, World, ChartWorld, DrawOpt, *s);
          }
          break;
        case 1:
          if (g && g->DrawSymbols()) IntDrawTimeLineSymbols(DrawDC, group, World, ChartWorld, *s);
          break;
        case 2:
          if (s->DoDrawLabels() && g && g->PointLabel())
            IntDrawPointLabels(DrawDC, group, World, ChartWorld, *s->Pictures(), 0, 1, 2, g->Symbol(),
                               *g->PointLabel(), DrawOpt);
          break;
        case 3:
          // Both statistics are handed over because each line chooses for itself whether it
          // describes the whole series or just the part in the time range.
          if (TSClass_SDTimeLineSpecials* lines = s->CalculatedLines())
            IntDrawLineSpecials(*lines, DrawDC, group, World, ChartWorld, DrawOpt, s->FullStatisticResults,
                                s->RangeStatisticResults);
          break;
        case 4:
          if (s->SerieType() == sdtlsRegression && s->Regression()) {
            if (TSClass_RegressionVisualResults* v = s->Regression()->RegressionVisualResults())
              IntDrawLineRegressionConfidence(*v, DrawDC, group, World, ChartWorld, DrawOpt);
            // the result texts stand only with the predicted curve in the chart
            if (TSClass_RegressionTextResults* t = s->Regression()->RegressionTextResults();
                t && CurveShowsInChart(*s->Pictures()))
              IntDrawRegressionTexts(*t, DrawDC, group, World, ChartWorld, DrawOpt);
          }
          break;
        default: break;
      }
    }
  }
}

// Draws one curve from a table of chart fractions, either to the device context or, if there is a
// group, into the group. Series, trends and regression bands all come through here; the time axis
// is passed for series curves alone, since it serves just to detect a logarithmic scale.
void TSClass_DrawSDChart::IntDrawCurve(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock, const TWO_System& World,
                                       const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt,
                                       const TSClass_Table& Pictures, const TSClass_SignOutLine& SignOutLine,
                                       bool DrawStair, bool DrawToChartEnd, bool SpiegelX, bool SpiegelY,
                                       const TSClass_SDTimeLineAxis* ASDTimeLineAxis) {
  auto points = TS_Stavix::CreateRoot<TSClass_Table>();
  const TWO_CurveWorld curveWorld(ChartWorld);
  // Steps and the carrying on to the chart's end become real points here, so the drawing below
  // sees a plain sequence of points. The source table is not changed.
  Pictures.CalculateCurvePoints(curveWorld, *points, DrawStair, DrawToChartEnd);
  if (points->RecordCount() < 2) return;
  // The lower edge is the chart's height mirrored below its base. With the base at y = 1000 and
  // the top at y = 200 it is 2 * 1000 - 200 = 1800, so the frame runs from 1000 to 1800 with the
  // same height of 800.
  const TRect frame{ChartWorld.ConWY(0), ChartWorld.ConWX(0), 2 * ChartWorld.ConWY(0) - ChartWorld.ConWY(1),
                    ChartWorld.ConWX(1)};
  // Mirroring in x adds 1 and mirroring in y adds 2, while 8 and 16 are set for all curves. A
  // curve mirrored in x alone has 1 + 8 + 16 = 25.
  uint8_t flags = uint8_t((SpiegelX ? 1 : 0) + (SpiegelY ? 2 : 0) + 8 + 16);
  if (ASDTimeLineAxis && ASDTimeLineAxis->AxisScale() && ASDTimeLineAxis->AxisScale()->LogScale()) {
    // The added last record is no point of the curve: it carries the extent of the logarithmic
    // axis, Stepper * (EndCounter - 1), and kCurveLogScale announces it. With a Stepper of 2 and
    // an EndCounter of 4 this is 6. It is added after the count test, so it cannot make a single
    // point pass as a curve.
    TSClass_Record* r = points->AppendRecord();
    r->SetValueReal(0, 0);
    r->SetValueReal(1, double(ASDTimeLineAxis->Stepper) * (ASDTimeLineAxis->EndCounter - 1));
    flags |= kCurveLogScale;
  }
  DrawCurveFromTable(World, ExpBlock ? nullptr : DrawDC, ExpBlock, DrawOpt, Layer(), frame, *points, SignOutLine, flags,
                     FDrawRender);
}

void TSClass_DrawSDChart::IntDrawBalken(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock, const TWO_System& World,
                                        const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt,
                                        TSClass_SDTimeLineSerie& Serie) {
  const TSClass_SDTimeLineGraphic* g = Serie.Graphic();
  const TSClass_Table* pics = Serie.Pictures();
  const TSClass_SignOutLine* style = g ? g->BarSignOutLine() : nullptr;
  if (!g || !pics || !style) return;
  // The limit to break points needs both settings; with curve breaking switched off all bars are
  // drawn.
  const bool breaksOnly = g->BarBreakOnly() && g->BreakCurve();
  const int32_t x0 = ChartWorld.ConWX(0), x1 = ChartWorld.ConWX(1), top = ChartWorld.ConWY(1),
                base = ChartWorld.ConWY(0);
  // Half the width is rounded down, so an odd width loses one unit: 7 gives 3 on each side and a
  // bar 6 wide.
  const int32_t half = g->BarWide() / 2;
  const TSClass_Line* outline = style->OutLine();
  for (int i = 0; i < pics->RecordCount(); ++i) {
    const TSClass_Record& r = *pics->GetRecord(i);
    const double x = r.GetValueReal(kTLFieldTime), y = r.GetValueReal(kTLFieldValue);
    // A bar stands on the base line, so a value below the axis start has nothing to show. A value
    // above the top stays in and is cut further down.
    if (x < 0 || x > 1 || y < 0) continue;
    // Bars are kept for points whose break field is 1; the symbols in IntDrawTimeLineSymbols use
    // the value 2 in the same field.
    if (breaksOnly && r.GetValueReal(kTLFieldBreak) != 1) continue;
    int32_t left = ChartWorld.ConWX(x) - half, right = ChartWorld.ConWX(x) + half;
    // Unless complete bars are wanted, one at the chart's edge is cut at the border. The smaller
    // and larger edge are worked out first because clamp needs its limits in ascending order.
    if (!g->BarComplete()) {
      left = std::clamp(left, std::min(x0, x1), std::max(x0, x1));
      right = std::clamp(right, std::min(x0, x1), std::max(x0, x1));
    }
    const int32_t yValue = ChartWorld.ConWY(y);
    // Page y grows downwards: above the chart means smaller than its top.
    const bool aboveTop = yValue < top;
    // With the top at 200, a value at y = 150 would stand out of the chart, so the bar ends at
    // 200; a value at y = 300 is kept.
    const int32_t yb = aboveTop ? top : yValue;
    DrawPolygon(*this, DrawDC, ExpBlock, World, DrawOpt, style, {{left, base}, {left, yb}, {right, yb}, {right, base}},
                kFillClosed);
    // An outline style of 0 means no outline, and the fill alone is enough.
    if (!outline || outline->Style() == 0) continue;
    // A bar cut at the top gets its two sides but no upper edge, which shows that the value goes
    // on beyond the chart.
    if (aboveTop) {
      outline->DrawWorld(DrawDC, ExpBlock, World, Layer(), left, base, left, top);
      outline->DrawWorld(DrawDC, ExpBlock, World, Layer(), right, base, right, top);
    } else {
      DrawPolygon(*this, DrawDC, ExpBlock, World, DrawOpt, style, {{left, base}, {left, yb}, {right, yb}, {right, base}},
                  kOutlineOpen);
    }
  }
}

namespace {
// Describes how a stack's point table is divided: the sources of the first time stamp come first,
// then those of the second, so source k at stamp t is record t * n + k.
struct TStackFrame {
  int n = 0;        // sources
  int stamps = 0;   // time stamps
};

TStackFrame StackFrameOf(const TSClass_SDTimeLineSerie& s) {
  TStackFrame f;
  const TSClass_SDTimeLineAggregation* a = s.Aggregation();
  f.n = a ? int(a->SourceIDs().size()) : 0;
  // Whole-number division drops an incomplete last group: 7 records of 3 sources give 2 stamps,
  // and the seventh record is not read. Without sources both counts stay 0, which also avoids
  // dividing by 0.
  if (f.n > 0 && s.Pictures()) f.stamps = s.Pictures()->RecordCount() / f.n;
  return f;
}

// The look of a part belongs to the source series and not to the stack. If the source or its
// graphic cannot be found the result is null, and DrawPolygon then leaves that part out.
const TSClass_SignOutLine* StackStyleOf(const TSClass_SDTimeLineSeries* series, uint32_t id) {
  const TSClass_SDTimeLineSerie* src = series ? series->SerieBySortID(id) : nullptr;
  return src && src->Graphic() ? src->Graphic()->StackSignOutLine() : nullptr;
}
}  // namespace

void TSClass_DrawSDChart::IntDrawStack(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock, const TWO_System& World,
                                       const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt,
                                       TSClass_SDTimeLineSerie& Serie) {
  // The values of a stamp are already summed up from source to source, so each part reaches from
  // the previous value to its own. With 0.2 and 0.5 the first part covers 0 to 0.2 and the second
  // 0.2 to 0.5.
  const TStackFrame f = StackFrameOf(Serie);
  const TSClass_SDTimeLineStackGraphic* sg = Serie.StackGraphic();
  if (f.n == 0 || !sg) return;
  const std::vector<uint32_t> ids = Serie.Aggregation()->SourceIDs();
  const TSClass_SDTimeLineSeries* series = TimeLineSeries();
  const TSClass_ValueAxisParams* leftAxis = AxisParamsOf(TimeLineSettings(), tlca_aLeft);
  // On a mirrored left axis the zero end lies at the chart's top, so the first part has to start
  // from 1 instead of 0.
  const double start = leftAxis && leftAxis->Spiegel() ? 1 : 0;
  const bool percent = sg->StackGraphicType() == sdtsPercent;
  const int32_t x0 = ChartWorld.ConWX(0), x1 = ChartWorld.ConWX(1);
  const TSClass_Table& pics = *Serie.Pictures();
  for (int t = 0; t < f.stamps; ++t) {
    double m = 0;
    // Because the values are running sums, the largest one is the height of the whole stack, which
    // percent stacks use as their 100 percent.
    for (int k = 0; k < f.n; ++k) m = std::max(m, pics.GetRecord(t * f.n + k)->GetValueReal(kTLFieldValue));
    // A stamp without values draws nothing, and the division for the percent stack below would
    // have no valid divisor.
    if (m == 0) continue;
    double b = start;
    for (int k = 0; k < f.n; ++k) {
      const TSClass_Record& r = *pics.GetRecord(t * f.n + k);
      const double x = r.GetValueReal(kTLFieldTime);
      const double y = r.GetValueReal(kTLFieldValue);
      // Values of 0.2 and 0.5 with m = 0.5 become 0.4 and 1, so a percent stack fills the chart's
      // full height.
      const double h = percent ? y / m : y;
      // A part that is left out does not move the lower edge b; the next part then starts where
      // the last drawn one ended.
      if (x < 0 || x > 1 || h < 0) continue;
      int32_t left = ChartWorld.ConWX(x) - sg->StackWide() / 2, right = ChartWorld.ConWX(x) + sg->StackWide() / 2;
      if (!sg->StackComplete()) {
        left = std::clamp(left, std::min(x0, x1), std::max(x0, x1));
        right = std::clamp(right, std::min(x0, x1), std::max(x0, x1));
      }
      const TSClass_SignOutLine* style = StackStyleOf(series, ids[size_t(k)]);
      const int32_t yb = ChartWorld.ConWY(b), yh = ChartWorld.ConWY(h);
      DrawPolygon(*this, DrawDC, ExpBlock, World, DrawOpt, style, {{left, yb}, {left, yh}, {right, yh}, {right, yb}},
                  kFillClosed);
      if (style && style->OutLine() && style->OutLine()->Style() != 0)
        DrawPolygon(*this, DrawDC, ExpBlock, World, DrawOpt, style, {{left, yb}, {left, yh}, {right, yh}, {right, yb}},
                    kOutlineOpen);
      // The upper edge of this part is the lower edge of the next, so the sources must be walked
      // in the order in which they were summed.
      b = h;
    }
  }
}

void TSClass_DrawSDChart::IntDrawStackFull(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock,
                                           const TWO_System& World, const TWO_System& ChartWorld,
                                           TSL_DrawOptions& DrawOpt, TSClass_SDTimeLineSerie& Serie) {
  const TStackFrame f = StackFrameOf(Serie);
  const TSClass_SDTimeLineStackGraphic* sg = Serie.StackGraphic();
  // A band needs two neighbouring time stamps, so a single stamp draws nothing in this kind of
  // stack.
  if (f.n == 0 || f.stamps < 2 || !sg) return;
  const std::vector<uint32_t> ids = Serie.Aggregation()->SourceIDs();
  const TSClass_SDTimeLineSeries* series = TimeLineSeries();
  const bool percent = sg->StackGraphicType() == sdtsPercentTrend;
  const TSClass_Table& pics = *Serie.Pictures();
  auto rec = [&](int t, int k) -> const TSClass_Record& { return *pics.GetRecord(t * f.n + k); };
  // Gives the height of the whole stack at one stamp. A stamp outside the time range yields 0, and
  // the zero test in the loop then drops both bands that touch it.
  auto maxOf = [&](int t) {
    double m = 0;
    for (int k = 0; k < f.n; ++k) {
      const double x = rec(t, k).GetValueReal(kTLFieldTime);
      if (x >= 0 && x <= 1) m = std::max(m, rec(t, k).GetValueReal(kTLFieldValue));
    }
    return m;
  };
  for (int a = 0; a + 1 < f.stamps; ++a) {
    const int c = a + 1;
    const double ma = maxOf(a), mc = maxOf(c);
    // Besides skipping empty stamps, this keeps the percent division in level from dividing by 0.
    if (ma == 0 || mc == 0) continue;
    for (int k = 0; k < f.n; ++k) {
      const double xa = rec(a, k).GetValueReal(kTLFieldTime), xc = rec(c, k).GetValueReal(kTLFieldTime);
      // Bands are not cut at the chart's edge: one with an end outside the time range is left out
      // as a whole.
      if (xa < 0 || xa > 1 || xc < 0 || xc > 1) continue;
      // Height of source kk at stamp t. Index -1 stands for the ground below the first source and
      // gives 0, which saves a special case for the lowest band.
      auto level = [&](int t, int kk, double m) {
        if (kk < 0) return 0.0;
        const double y = rec(t, kk).GetValueReal(kTLFieldValue);
        return percent ? y / m : y;
      };
      // Lower and upper edge at both stamps give a four-sided band. If the source below goes from
      // 0.2 to 0.3 and this one from 0.5 to 0.6, the corners are 0.2 and 0.5 at the first stamp,
      // then 0.6 and 0.3 at the second, which keeps the outline from crossing itself.
      const double la = level(a, k - 1, ma), lc = level(c, k - 1, mc);
      const double ua = level(a, k, ma), uc = level(c, k, mc);
      const int32_t pa = ChartWorld.ConWX(xa), pc = ChartWorld.ConWX(xc);
      DrawPolygon(*this, DrawDC, ExpBlock, World, DrawOpt, StackStyleOf(series, ids[size_t(k)]),
                  {{pa, ChartWorld.ConWY(la)},
                   {pa, ChartWorld.ConWY(ua)},
                   {pc, ChartWorld.ConWY(uc)},
                   {pc, ChartWorld.ConWY(lc)}},
                  kFillClosed);
    }
  }
}

void TSClass_DrawSDChart::IntDrawTimeLineSymbols(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock,
                                                 const TWO_System& World, const TWO_System& ChartWorld,
                                                 TSClass_SDTimeLineSerie& Serie) {
  const TSClass_SDTimeLineGraphic* g = Serie.Graphic();
  TSClass_DataSeqSymbol* symbol = g ? g->Symbol() : nullptr;
  TSClass_GraphicSymbol* gs = symbol ? symbol->Symbol() : nullptr;
  const TSClass_Table* pics = Serie.Pictures();
  if (!gs || !pics) return;
  // As with the bars, the limit to break points applies only while curve breaking is switched on.
  const bool breaksOnly = g->SymbolsBreakOnly() && g->BreakCurve();
  const int32_t xw = symbol->XWide(), yw = symbol->YWide();
  for (int i = 0; i < pics->RecordCount(); ++i) {
    const TSClass_Record& r = *pics->GetRecord(i);
    const double x = r.GetValueReal(kTLFieldTime), y = r.GetValueReal(kTLFieldValue);
    // The test uses the symbol's centre. A symbol close to the edge is drawn in full and may reach
    // over the contour.
    if (x < 0 || x > 1 || y < 0 || y > 1) continue;
    if (breaksOnly && r.GetValueReal(kTLFieldBreak) != 2) continue;
    if (TSClass_SingleSymbol* defs = gs->SymbolDefs()) defs->SetScaleRotatedSymbol(false);
    // The symbol is placed by its upper left corner, so half its size is taken off to centre it on
    // the point.
    gs->DrawSymbolToWorld(ExpBlock ? nullptr : DrawDC, ExpBlock, World, Layer(), ChartWorld.ConWX(x) - xw / 2,
                          ChartWorld.ConWY(y) - yw / 2, xw, yw, FDrawRender);
  }
}

void TSClass_DrawSDChart::IntDrawHorizontalLine(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock,
                                                const TWO_System& World, const TWO_System& ChartWorld,
                                                double SMinSTamp, double SMaxSTamp, double Value,
                                                const TSClass_Line& TheLine) {
  // Written as a negated range so that a value that is not a number is refused too; two separate
  // comparisons with < and > would let it through.
  if (!(Value >= 0 && Value <= 1)) return;
  const int32_t y = ChartWorld.ConWY(Value);
  // The line is as long as the series but ends at the chart's edges: a series from -0.3 to 0.6
  // gives a line from 0 to 0.6. A caller has to rule out a series that lies wholly outside, or the
  // ends would swap.
  TheLine.DrawWorld(DrawDC, ExpBlock, World, Layer(), ChartWorld.ConWX(std::max(SMinSTamp, 0.0)), y,
                    ChartWorld.ConWX(std::min(SMaxSTamp, 1.0)), y);
}

void TSClass_DrawSDChart::IntDrawLineSpecials(TSClass_SDTimeLineSpecials& LineSpecials, gfx::DeviceContext* DrawDC,
                                              IGrfExpGroup* ExpBlock, const TWO_System& World,
                                              const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt,
                                              const TSummaryStatisticResults& FullStatisticResults,
                                              const TSummaryStatisticResults& RangeStatisticResults) {
  // The whole series lies to the right or left of the chart, so its lines have no place in it.
  // CalculatedLineShowsInChart repeats this test for the legend, and the two have to agree.
  if (FullStatisticResults.NSerieMinX >= 1 || FullStatisticResults.NSerieMaxX <= 0) return;
  const TSClass_SDTimeLineChart* tl = TimeLineSettings();
  const bool mirrorX = tl && tl->TimeAxis() && tl->TimeAxis()->AxisScale() && tl->TimeAxis()->AxisScale()->Spiegel();
  for (int i = 0; i < LineSpecials.Count(); ++i) {
    TSClass_SDTimeLineSpecial* l = LineSpecials.Line(i);
    if (!l || !l->ShowLine()) continue;
    // Each line chooses its basis: the mean of the whole series and the mean of the visible part
    // can lie at different heights, although both are drawn across the full length of the series.
    const TSummaryStatisticResults& st = l->CalcTimeRange() == tlslo_full ? FullStatisticResults : RangeStatisticResults;
    // A trend has its own curve table, bands and texts. The remaining kinds are a single value and
    // end up as a horizontal line below.
    if (l->IsTrendLine()) {
      if (l->CalcResultPictures()) {
        auto so = OutlineOf(l->Line());
        IntDrawCurve(DrawDC, ExpBlock, World, ChartWorld, DrawOpt, *l->CalcResultPictures(), *so, false, false,
                     mirrorX, false, nullptr);
      }
      if (TSClass_RegressionVisualResults* v = l->RegressionVisualResults())
        IntDrawLineRegressionConfidence(*v, DrawDC, ExpBlock, World, ChartWorld, DrawOpt);
      // The formula and statistics of a trend stand only with its curve:
      // none for a curve that passes outside the chart or was not fitted.
      const bool curveShown = l->CalcResultPictures() && CurveShowsInChart(*l->CalcResultPictures());
      if (TSClass_RegressionTextResults* t = l->RegressionTextResults(); t && curveShown)
        IntDrawRegressionTexts(*t, DrawDC, ExpBlock, World, ChartWorld, DrawOpt);
      continue;
    }
    if (l->Line())
      IntDrawHorizontalLine(DrawDC, ExpBlock, World, ChartWorld, FullStatisticResults.NSerieMinX,
                            FullStatisticResults.NSerieMaxX, l->NormalisedValue(st), *l->Line());
  }
}

void TSClass_DrawSDChart::IntDrawLineRegressionConfidence(TSClass_RegressionVisualResults& AVisResults,
                                                          gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock,
                                                          const TWO_System& World, const TWO_System& ChartWorld,
                                                          TSL_DrawOptions& DrawOpt) {
  for (int i = 0; i < AVisResults.Count(); ++i) {
    TSClass_RegressionVisualResult* v = AVisResults.Result(i);
    if (!v) continue;
    // High and low band share one line setting, and each is drawn only if it is switched on and
    // has been calculated.
    if (v->ShowLine()) {
      auto so = OutlineOf(v->CurveLine());
      if (v->ShowHighBand() && v->HighBand())
        IntDrawCurve(DrawDC, ExpBlock, World, ChartWorld, DrawOpt, *v->HighBand(), *so, false, false, false, false,
                     nullptr);
      if (v->ShowLowBand() && v->LowBand())
        IntDrawCurve(DrawDC, ExpBlock, World, ChartWorld, DrawOpt, *v->LowBand(), *so, false, false, false, false,
                     nullptr);
    }
    if (v->ShowSymbol() && v->CurveSymbol()) {
      // Drawing works on a copy of the symbol that is released at the end of this block, so
      // nothing done to it while drawing reaches the stored settings.
      StavixPtr<TS_Stavix> copy = v->CurveSymbol()->CreateCopy();
      auto* symbol = static_cast<TSClass_DataSeqSymbol*>(copy.get());
      for (TSClass_Table* t : {v->HighBand(), v->LowBand()})
        if (t) IntDrawSymbols(DrawDC, ExpBlock, World, ChartWorld, *t, symbol);
    }
  }
}

void TSClass_DrawSDChart::IntDrawRegressionTexts(TSClass_RegressionTextResults& ARegressionTextResults,
                                                 gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock,
                                                 const TWO_System& World, const TWO_System& ChartWorld,
                                                 TSL_DrawOptions& DrawOpt) {
  for (int i = 0; i < ARegressionTextResults.Count(); ++i) {
    const TSClass_RegressionTextResult* t = ARegressionTextResults.Result(i);
    if (!t) continue;
    const double x = t->RxPos(), y = t->RyPos();
    // Clipping decides by the text's position and not by its extent: a text that starts inside may
    // still run over the edge. Texts without clipping may stand outside the chart, and
    // TimeLineTextRefreshRectangle makes room for them.
    if (t->ClipText() && (x < 0 || x > 1 || y < 0 || y > 1)) continue;
    String text;
    t->GetDisplayText(text);
    TChartText out(*this, t->Font());
    out.PointOut(DrawDC, ExpBlock, World, DrawOpt, ChartWorld.ConWX(x), ChartWorld.ConWY(y), text);
  }
}

// ----------------------------------------------------------------------------- legend

TS_Stavix* TSClass_DrawSDChart::LEGEND_GetItems() const { return FLegendItems.get(); }

namespace {

// The item is created by the list and stays in it until the next FreeAll, so callers add their
// symbols through the pointer and do not free it.
TSClass_LegendItem* NewItem(TSClass_LegendItems& items, const String& text) {
  auto* item = static_cast<TSClass_LegendItem*>(items.AddClassToCollection(TSClass_LegendItem::StaticClassInfo()));
  item->SetText(text);
  return item;
}

String LineKindText(const TSClass_SDTimeLineSpecial& l) {
  // Message numbers for the names of the line kinds, with the kind itself as the index. A new kind
  // has to be added at the matching place.
  static const uint16_t kNames[] = {6152, 6149, 6148, 0, 6150, 1425, 1428, 1430, 1431, 1432, 4849};
  if (l.SLineType() == tlsl_macro) {
    String m = l.Macro();
    // One dollar sign is removed at either end, so "$ABC$" becomes "ABC". Testing for empty again
    // before the second step covers a macro that is just a single dollar sign.
    if (!m.empty() && m.front() == u'$') m.erase(0, 1);
    if (!m.empty() && m.back() == u'$') m.pop_back();
    return m;
  }
  const size_t k = l.SLineType();
  // A kind beyond the table gives an empty text instead of reading past its end.
  return k < std::size(kNames) ? GetMessage(kNames[k]) : String();
}

// Whether the chart draws something of a series within its time range: a
// point of it lies in the range, or its curve crosses the range.
bool SerieShowsInChart(const TSClass_SDTimeLineSerie& s) {
  // A first, coarse filter that looks at the time alone. Whether the values also lie on the value
  // axis is decided later by GraphicShowsInChart and CalculatedLineShowsInChart.
  const TSClass_Table* pics = s.Pictures();
  if (!pics) return false;
  const TSClass_SDTimeLineGraphic* g = s.Graphic();
  const bool curve = g && g->DrawCurve();
  bool before = false, after = false;
  for (int i = 0; i < pics->RecordCount(); ++i) {
    const double x = pics->GetRecord(i)->GetValueReal(kTLFieldTime);
    if (x >= 0 && x <= 1) return true;
    before = before || x < 0;
    after = after || x > 1;
  }
  // With points at -0.2 and 1.4 none lies in the range, yet the curve between them crosses the
  // chart. Bars and symbols have nothing between points, so this counts for curves alone.
  return curve && before && after;
}

// Whether the chart draws a calculated line of a time-line series (as
// IntDrawLineSpecials does): nothing while the series lies outside the time
// range; a trend where its curve passes through the chart; any other line
// where its value lies on the value axis.
bool CalculatedLineShowsInChart(const TSClass_SDTimeLineSpecial& l, const TSClass_SDTimeLineSerie& s) {
  const TSummaryStatisticResults& full = s.FullStatisticResults;
  if (full.NSerieMinX >= 1 || full.NSerieMaxX <= 0) return false;
  if (l.IsTrendLine()) return l.CalcResultPictures() && CurveShowsInChart(*l.CalcResultPictures());
  // The statistic is chosen exactly as in IntDrawLineSpecials. If one of the two changes, the
  // other has to follow, or the legend would name a line that is not drawn.
  const double v = l.NormalisedValue(l.CalcTimeRange() == tlslo_full ? full : s.RangeStatisticResults);
  return l.Line() && v >= 0 && v <= 1;
}

// The items of the calculated lines; with a time-line series only those the
// chart draws.
void AddCalculatedLineItems(TSClass_LegendItems& items, const TSClass_SDTimeLineSpecials* lines,
                            const TSClass_LegendMacros* macros, const TSClass_SDTimeLineSerie* serie = nullptr) {
  for (int i = 0; lines && i < lines->Count(); ++i) {
    const TSClass_SDTimeLineSpecial* l = lines->Line(i);
    if (!l || !l->ShowLine() || !l->ShowInLegend()) continue;
    // The charts without a time line pass no series, and their lines are then listed without this
    // test.
    if (serie && !CalculatedLineShowsInChart(*l, *serie)) continue;
    String text;
    // Without a text of its own the line is named after the series and its kind: "Well 1" with the
    // macro "$ABC$" gives "Well 1 ABC". Otherwise the text with its macros replaced is preferred,
    // and the raw text serves when that one is empty.
    if (l->LegendText().empty())
      text = (macros ? macros->GetMasterLegendText() : String()) + u" " + LineKindText(*l);
    else
      text = l->FLegendMakroText.empty() ? l->LegendText() : l->FLegendMakroText;
    TSClass_LegendItem* item = NewItem(items, text);
    if (l->Line()) item->AddLineLegendSymbol(*l->Line());
  }
}

// One legend entry can hold a curve, a bar and a symbol at once, just as the series shows them.
// The styles are the same ones the drawing uses.
void AddGraphicSymbols(TSClass_LegendItem& item, const TSClass_SDTimeLineGraphic& g) {
  if (g.DrawCurve() && g.CurveSignOutLine()) item.AddCurveLegendSymbol(*g.CurveSignOutLine());
  if (g.DrawBar() && g.BarSignOutLine()) item.AddSignOutLineFromSignOutLine(*g.BarSignOutLine());
  if (g.DrawSymbols() && g.Symbol()) item.AddSymbolLegendSymbol(*g.Symbol());
}

}  // namespace

// Builds the legend for the current chart kind from scratch. For a time-line chart it must run
// after loading and normalising, because it tests the points as chart fractions.
void TSClass_DrawSDChart::LEGEND_FinalCalculation() {
  if (!FLegendItems) FLegendItems = TS_Stavix::CreateRoot<TSClass_LegendItems>();
  TSClass_LegendItems& items = *FLegendItems;
  // All earlier items are released here, so a pointer to one of them must not be kept across this
  // call.
  items.FreeAll();
  const TCTO_DiagrammTyp type = ChartType();
  switch (type) {
    // These kinds get no entries here; the list is left empty and not null.
    case TCTO_DiagrammTyp::sdtUnknown:
    case TCTO_DiagrammTyp::sdtRose:
    case TCTO_DiagrammTyp::sdtCircle: return;
    case TCTO_DiagrammTyp::sdtSingleCharts: {
      const TSClass_SDSingleCharts* single = SingleCharts();
      const TSClass_SingleChartParams* params = single ? single->SingleChartParams() : nullptr;
      for (int i = 0; params && i < params->Count(); ++i) {
        const TSClass_SingleChartParam* p = params->Param(i);
        if (!p) continue;
        TSClass_LegendItem* item = NewItem(items, p->Title());
        if (p->SignOutLine()) item->AddCurveLegendSymbol(*p->SignOutLine());
      }
      return;
    }
    case TCTO_DiagrammTyp::sdtTimeLine: {
      // The legend lists what the chart draws: nothing when the time axis has
      // no range, and of a series only what shows within the range.
      TSClass_SDTimeLineSeries* series = TimeLineSeries();
      const TSClass_SDTimeLineChart* tl = TimeLineSettings();
      const TSClass_SDTimeLineAxis* axis = tl ? tl->TimeAxis() : nullptr;
      // The same condition decides in IntDrawTimeLineSeries whether any series is drawn, so legend
      // and chart stay in step.
      const bool drawn = series && axis && axis->AxisRange() &&
                         axis->AxisRange()->CanCalulate(series->MinTimeStamp, series->MaxTimeStamp);
      for (int i = 0; series && i < series->Count(); ++i) {
        TSClass_SDTimeLineSerie* s = series->Serie(i);
        if (!s) continue;
        // The user texts are calculated before the tests below, so they are up to date even for a
        // series that gets no entry. Series are counted from 1 in this call.
        if (s->LegendMacros()) CalcUserTextsLegends(i + 1, *s->LegendMacros());
        if (!drawn) continue;
        // A fixed line has no points and would fail this test, so it is exempt from it.
        if (s->SerieType() != sdtlsFixedLine && (!s->HasPictures() || !SerieShowsInChart(*s))) continue;
        String master;
        s->GetMasterLegendText(master);
        const TSClass_SDTimeLineGraphic* g = s->Graphic();
        switch (s->SerieType()) {
          case sdtlsData:
          case sdtlsRegression:
            // The series' own graphic and its calculated lines are judged separately: the curve
            // may be off the value axis while a limit line still shows, and then just the line is
            // listed.
            if (g && g->IsVisible() && g->ShowInLegend() && GraphicShowsInChart(*s))
              AddGraphicSymbols(*NewItem(items, master), *g);
            AddCalculatedLineItems(items, s->CalculatedLines(), s->LegendMacros(), s);
            if (s->SerieType() == sdtlsRegression && s->Regression())
              if (const TSClass_RegressionVisualResults* v = s->Regression()->RegressionVisualResults())
                for (int k = 0; k < v->Count(); ++k) {
                  const TSClass_RegressionVisualResult* r = v->Result(k);
                  if (!r || !r->ShowInLegend()) continue;
                  // The entry starts with the series' name. If the band is drawn as a line, its
                  // own display name takes the place of that name; a band with symbols alone keeps
                  // it.
                  TSClass_LegendItem* item = NewItem(items, master);
                  if (r->ShowLine() && r->CurveLine()) {
                    item->AddLineLegendSymbol(*r->CurveLine());
                    item->SetText(r->DisplayName());
                  }
                  if (r->ShowSymbol() && r->CurveSymbol() && r->CurveSymbol()->Symbol())
                    item->AddLegendSymbol(*r->CurveSymbol()->Symbol(), r->CurveSymbol()->XWide(),
                                          r->CurveSymbol()->YWide());
                }
            break;
          case sdtlsAggregation:
            // A stack is listed by its sources, because the colours belong to them; the
            // aggregation itself has no entry.
            if (IsStack(*s)) {
              if (!s->StackGraphic() || !s->StackGraphic()->DrawStack()) break;
              const std::vector<uint32_t> ids = s->Aggregation()->SourceIDs();
              // The sources are stacked from the bottom up, so walking them backwards lists the
              // topmost part first and the legend reads like the picture.
              for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
                const TSClass_SDTimeLineSerie* src = series->SerieBySortID(*it);
                if (!src) continue;
                String text;
                src->GetMasterLegendText(text);
                TSClass_LegendItem* item = NewItem(items, text);
                if (src->Graphic() && src->Graphic()->StackSignOutLine())
                  item->AddSignOutLineFromSignOutLine(*src->Graphic()->StackSignOutLine());
              }
            } else if (g && g->IsVisible() && g->ShowInLegend()) {
              if (GraphicShowsInChart(*s)) AddGraphicSymbols(*NewItem(items, master), *g);
              AddCalculatedLineItems(items, s->CalculatedLines(), s->LegendMacros(), s);
            }
            break;
          case sdtlsFixedLine:
            if (const TSClass_SDTimeLineFixedLine* f = s->FixedLine(); f && f->ShowLine() && f->ShowInLegend()) {
              TSClass_LegendItem* item = NewItem(items, master);
              if (f->Line()) item->AddLineLegendSymbol(*f->Line());
            }
            break;
        }
      }
      return;
    }
    default: break;
  }
  // Triangle, XY, formation, Piper, Durov, grain-size and Schoeller charts.
  const TSClass_SDChartParams* params = SDChartParams();
  // These kinds keep their series in a different object than the time-line chart, and each series
  // yields one entry plus those of its calculated lines.
  const TSClass_SDChartSeries* series = params && params->DrawSeries() ? params->DrawSeries()->Series() : nullptr;
  for (int i = 0; series && i < series->Count(); ++i) {
    TSClass_SDChartSerie* s = series->Serie(i);
    if (!s || !s->ShowInLegend()) continue;
    if (s->LegendMacros()) CalcUserTextsLegends(i + 1, *s->LegendMacros());
    // The macro texts have been calculated by now, but a series without points gets no entry.
    if (!s->Pictures() || s->Pictures()->RecordCount() == 0) continue;
    TSClass_LegendItem* item = NewItem(items, s->LegendMacros() ? s->LegendMacros()->GetMasterLegendText() : String());
    const TSClass_SDChartLineConnection* conn = s->SDChartLineConnection();
    // For the grain-size and Schoeller kinds the connecting line is shown whatever its legend
    // setting; for an XY chart that setting decides. The other kinds list the symbol alone.
    const bool lineShown = type == TCTO_DiagrammTyp::sdtGrain || type == TCTO_DiagrammTyp::sdtSchoeller ||
                           (type == TCTO_DiagrammTyp::sdtXY && conn && conn->ShowInLegend());
    if (lineShown && conn && conn->Line()) item->AddLineLegendSymbol(*conn->Line());
    if (s->Symbol()) item->AddSymbolLegendSymbol(*s->Symbol());
    TS_Stavix* lines = s->CalculatedLines();
    AddCalculatedLineItems(items, lines ? lines->As<TSClass_SDTimeLineSpecials>() : nullptr, s->LegendMacros());
  }
}

// ----------------------------------------------------------------------------- quick view

namespace {

// Derived classes count as well, and a null control gives false, so callers need no test of their
// own before the cast.
bool IsClass(const TSClass_QVC_Elementar* c, const TS_ClassInfo& info) { return c && c->InheritsFrom(info); }

template <class T>
T* AsQVC(TSClass_QVC_Elementar* c) {
  // Returns null for a control of another class, which lets the callers pick the matching branch
  // with a chain of conditions.
  return c && c->Is<T>() ? static_cast<T*>(c) : nullptr;
}

// The assign helpers carry values from a portal control to the axis and the fill helpers carry
// them back. A property added to one of a pair has to be added to the other, or a value is lost on
// the way round.
void AssignAxisRange(TSClass_ValueAxisParams& a, const TSClass_QVC_AxisRangeBase& c) {
  a.SetDecimals(c.Decimals());
  a.SetUserRange(c.UserRange());
  a.SetUserVon(c.UserVon());
  a.SetUserBis(c.UserBis());
}

void FillAxisRange(TSClass_QVC_AxisRangeBase& c, const TSClass_ValueAxisParams& a) {
  c.SetDecimals(a.Decimals());
  c.SetUserRange(a.UserRange());
  c.SetUserVon(a.UserVon());
  c.SetUserBis(a.UserBis());
}

void AssignAxisScale(TSClass_ValueAxisParams& a, const TSClass_QVC_AxisScale& c) {
  a.SetAnzahlHaupt(c.MainTick());
  a.SetAnzahlTeil(c.HelpTick());
  a.SetUseAnzahlHaupt(c.UseMainTick());
  a.SetStep(c.Step());
}

void FillAxisScale(TSClass_QVC_AxisScale& c, const TSClass_ValueAxisParams& a) {
  c.SetMainTick(a.AnzahlHaupt());
  c.SetHelpTick(a.AnzahlTeil());
  c.SetUseMainTick(a.UseAnzahlHaupt());
  c.SetStep(a.Step());
}

// The longest formula a portal control may hand to a chart axis.
constexpr size_t kMaxPortalFormulaLength = 1000;

// A longer formula is not refused but cut to its first 1000 characters.
String PortalFormula(const String& f) { return f.size() > kMaxPortalFormulaLength ? f.substr(0, kMaxPortalFormulaLength) : f; }

}  // namespace

// Answers whether this chart takes a given control: it returns itself if so and null otherwise.
// The answer depends on the chart kind and on its current settings.
TS_Stavix* TSClass_DrawSDChart::QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) {
  if (!Config) return nullptr;
  const TCTO_DiagrammTyp type = ChartType();
  if (type == TCTO_DiagrammTyp::sdtTimeLine) {
    const TSClass_SDTimeLineChart* tl = TimeLineSettings();
    const TSClass_SDTimeAxisRange* range = tl && tl->TimeAxis() ? tl->TimeAxis()->AxisRange() : nullptr;
    if (IsClass(Config, TSClass_QVC_TimeLineRightAxisParam::StaticClassInfo()) ||
        IsClass(Config, TSClass_QVC_TimeLineLeftAxisParam::StaticClassInfo()))
      return this;
    // The absolute range control applies when neither end is relative, and the relative one below
    // when the start is. A chart with a fixed start and a relative end thus accepts neither of
    // them.
    if (range && IsClass(Config, TSClass_QVC_TimeLineAxisRange::StaticClassInfo()) &&
        range->StartType() != tiaxt_relativ && range->EndType() != tiaxt_relativ)
      return this;
    if (range && IsClass(Config, TSClass_QVC_TimeLineStartRelative::StaticClassInfo()) &&
        range->StartType() == tiaxt_relativ)
      return this;
    if (IsClass(Config, TSClass_QVC_TimeLineTimeAxisScale::StaticClassInfo())) return this;
    if (tl && IsClass(Config, TSClass_QVC_TimeLineYAxisScaleLeft::StaticClassInfo()) && tl->LeftYAxis() &&
        tl->LeftYAxis()->DrawTicks())
      return this;
    if (tl && IsClass(Config, TSClass_QVC_TimeLineYAxisScaleRight::StaticClassInfo()) && tl->RightYAxis() &&
        tl->RightYAxis()->DrawTicks())
      return this;
    // The assistant is accepted only while it is switched on; filling and changing it test the
    // same switch.
    if (IsClass(Config, TSClass_QVC_TimeLine_Wizzard::StaticClassInfo()) && QVTimeLineAssistantEnabled()) return this;
  }
  if (type == TCTO_DiagrammTyp::sdtXY &&
      (IsClass(Config, TSClass_QVC_XAxisParam::StaticClassInfo()) ||
       IsClass(Config, TSClass_QVC_YAxisParam::StaticClassInfo()) ||
       IsClass(Config, TSClass_QVC_XAxisScale::StaticClassInfo()) ||
       IsClass(Config, TSClass_QVC_YAxisScale::StaticClassInfo()) ||
       IsClass(Config, TSClass_QVC_XAxisRange::StaticClassInfo()))) {
    // An XY chart with categories refuses these five controls, since they set a formula, range or
    // scale on its axes.
    const TSClass_SDChart* chart = SDChart();
    return chart && chart->IsXYCategoriesChart() ? nullptr : this;
  }
  if ((type == TCTO_DiagrammTyp::sdtXY && IsClass(Config, TSClass_QVC_YAxisRange::StaticClassInfo())) ||
      (type == TCTO_DiagrammTyp::sdtSchoeller && (IsClass(Config, TSClass_QVC_YAxisRange::StaticClassInfo()) ||
                                                  IsClass(Config, TSClass_QVC_YAxisScale::StaticClassInfo()))))
    return this;
  // This applies to all chart kinds. The null list means that the method is only asked whether
  // there are selectors, without collecting them.
  if (IsClass(Config, TSClass_QVC_SelectionSelElement::StaticClassInfo()) && QView_HasQVSelectors(nullptr)) return this;
  return nullptr;
}

namespace {
// Gives the X or Y axis of the XY settings, or null if the chart has none, so the paired controls
// can be handled in one loop.
TSClass_SDChartAxis* XYAxis(const TSClass_DrawSDChart& chart, bool x) {
  const TSClass_SDChart* c = chart.SDChart();
  const TSClass_SDChartXY* xy = c ? c->XYChartSettings() : nullptr;
  return xy ? (x ? xy->XAxis() : xy->YAxis()) : nullptr;
}

TSClass_ValueAxisParams* SchoellerY(const TSClass_DrawSDChart& chart) {
  const TSClass_SDChart* c = chart.SDChart();
  TS_Stavix* s = c ? c->SchoellerChart() : nullptr;
  const TSClass_SDChartSchoeller* sc = s ? s->As<TSClass_SDChartSchoeller>() : nullptr;
  return sc ? sc->ValueAxisParamsY() : nullptr;
}

// The label goes to the axis' parameter as its title, while the range goes to the axis' value
// parameters; each part is set only where its object exists.
void AssignXYAxisParam(TSClass_SDChartAxis* axis, const TSClass_QVC_AxisParamBase& c) {
  if (!axis) return;
  if (TSClass_SDChartParameter* p = axis->ChartParameter()) {
    p->SetFormula(PortalFormula(c.Formula()));
    p->SetTitle(c.AxisLabel());
  }
  if (TSClass_ValueAxisParams* a = axis->AxisParams()) {
    a->SetDecimals(c.Decimals());
    a->SetUserRange(c.UserRange());
    a->SetUserVon(c.UserVon());
    a->SetUserBis(c.UserBis());
  }
}
}  // namespace

void TSClass_DrawSDChart::QView_AssignTimeLineStartRelative(const TSClass_QVC_TimeLineStartRelative& Config) {
  const TSClass_SDTimeLineChart* tl = TimeLineSettings();
  TSClass_SDTimeAxisRange* range = tl && tl->TimeAxis() ? tl->TimeAxis()->AxisRange() : nullptr;
  if (!range) return;
  // A relative start is counted back from the present, so the end is set to "now" along with it.
  // The call therefore changes the end type too, even if it was something else before.
  range->SetStartType(tiaxt_relativ);
  range->SetStartRelativeType(Config.StartRelativeType());
  range->SetStartRelative(Config.StartRelative());
  range->SetStartRelativeRound(true);
  range->SetEndType(tiaxt_now);
}

void TSClass_DrawSDChart::QView_AssignTimeLineAxisRange(const TSClass_QVC_TimeLineAxisRange& Config) {
  const TSClass_SDTimeLineChart* tl = TimeLineSettings();
  TSClass_SDTimeAxisRange* range = tl && tl->TimeAxis() ? tl->TimeAxis()->AxisRange() : nullptr;
  if (!range) return;
  // Both ends become absolute together; a mixture of a fixed and a relative end cannot arise from
  // this control.
  range->SetStartType(tiaxt_absolut);
  range->SetStartAbsolute(Config.StartAbsolute());
  range->SetEndType(tiaxt_absolut);
  range->SetEndAbsolute(Config.EndAbsolute());
}

void TSClass_DrawSDChart::QView_AssignTimeLineTimeAxisScale(const TSClass_QVC_TimeLineTimeAxisScale& Config) {
  const TSClass_SDTimeLineChart* tl = TimeLineSettings();
  TSClass_SDTimeAxisScale* scale = tl && tl->TimeAxis() ? tl->TimeAxis()->AxisScale() : nullptr;
  if (!scale) return;
  scale->SetAnzahlHaupt(Config.MainTick());
  scale->SetAnzahlTeil(Config.HelpTick());
}

void TSClass_DrawSDChart::QView_AssignXAxisParam(const TSClass_QVC_AxisParamBase& Config) {
  AssignXYAxisParam(XYAxis(*this, true), Config);
}

void TSClass_DrawSDChart::QView_AssignYAxisParam(const TSClass_QVC_AxisParamBase& Config) {
  AssignXYAxisParam(XYAxis(*this, false), Config);
}

void TSClass_DrawSDChart::QView_AssignXAxisRange(const TSClass_QVC_AxisRangeBase& Config) {
  const TSClass_SDChartAxis* x = XYAxis(*this, true);
  if (x && x->AxisParams()) AssignAxisRange(*x->AxisParams(), Config);
}

// The caller hands over the axis, because the same control serves the XY chart and the Schoeller
// chart, which keep their Y axis in different places.
void TSClass_DrawSDChart::QView_AssignYAxisRange(TSClass_ValueAxisParams& ValueAxisParams,
                                                 const TSClass_QVC_AxisRangeBase& Config) {
  AssignAxisRange(ValueAxisParams, Config);
}

void TSClass_DrawSDChart::QView_AssignXAxisScale(const TSClass_QVC_AxisScale& Config) {
  const TSClass_SDChartAxis* x = XYAxis(*this, true);
  if (x && x->AxisParams()) AssignAxisScale(*x->AxisParams(), Config);
}

void TSClass_DrawSDChart::QView_AssignYAxisScale(TSClass_ValueAxisParams& ValueAxisParams,
                                                 const TSClass_QVC_AxisScale& Config) {
  AssignAxisScale(ValueAxisParams, Config);
}

void TSClass_DrawSDChart::QView_AssignTimeLine_Wizzard(const TSClass_QVC_TimeLine_Wizzard& Config) {
  const TSClass_SDTimeLineChart* tl = TimeLineSettings();
  if (TSClass_ValueAxisParams* a = AxisParamsOf(tl, tlca_aLeft)) {
    a->SetDecimals(2);
    // A range set by the user switches off the given number of main ticks, so the step value
    // decides; without one the tick number applies.
    a->SetUseAnzahlHaupt(!Config.YScale_UserRange());
    a->StepValue = Config.YScale_StepValue();
    a->SetUserRange(Config.YScale_UserRange());
    a->SetUserVon(Config.YScale_UserStart());
    a->SetUserBis(Config.YScale_UserEnd());
  }
  if (TSClass_SDTimeAxisRange* range = tl && tl->TimeAxis() ? tl->TimeAxis()->AxisRange() : nullptr) {
    // The assistant has a single type for the time scale, so start and end get the same one.
    range->SetStartType(Config.TimeScaleType());
    range->SetStartAbsolute(Config.TimeScale_UserStart());
    range->SetEndType(Config.TimeScaleType());
    range->SetEndAbsolute(Config.TimeScale_UserEnd());
  }
}

// Fills a portal control with the chart's current settings. Most branches then assign the control
// straight back, which brings the chart into the mode the control stands for, such as an end at
// "now" for a relative start. A true result is given by the time-line controls alone; the
// assistant, XY and Schoeller branches fill theirs and return false.
bool TSClass_DrawSDChart::QView_PrepareConfigClass(TSClass_QVC_Elementar* Config) {
  TSClass_SDTimeLineChart* tl = TimeLineSettings();
  TSClass_SDTimeLineAxis* axis = tl ? tl->TimeAxis() : nullptr;
  TSClass_SDTimeAxisRange* range = axis ? axis->AxisRange() : nullptr;
  if (auto* c = AsQVC<TSClass_QVC_TimeLineStartRelative>(Config); c && range) {
    c->SetStartRelativeType(range->StartRelativeType());
    c->SetStartRelative(range->StartRelative());
    QView_AssignTimeLineStartRelative(*c);
    return true;
  }
  if (auto* c = AsQVC<TSClass_QVC_TimeLineAxisRange>(Config); c && range) {
    c->SetStartAbsolute(range->StartAbsolute());
    c->SetEndAbsolute(range->EndAbsolute());
    QView_AssignTimeLineAxisRange(*c);
    return true;
  }
  if (auto* c = AsQVC<TSClass_QVC_TimeLineTimeAxisScale>(Config); c && axis && axis->AxisScale()) {
    c->SetMainTick(axis->AxisScale()->AnzahlHaupt());
    c->SetHelpTick(axis->AxisScale()->AnzahlTeil());
    QView_AssignTimeLineTimeAxisScale(*c);
    return true;
  }
  const bool leftParam = IsClass(Config, TSClass_QVC_TimeLineLeftAxisParam::StaticClassInfo());
  if ((leftParam || IsClass(Config, TSClass_QVC_TimeLineRightAxisParam::StaticClassInfo())) && tl) {
    auto* c = static_cast<TSClass_QVC_AxisParamBase*>(Config);
    const Ttlca_axis side = leftParam ? tlca_aLeft : tlca_aRight;
    String formula;
    if (TSClass_SDTimeLineSeries* series = TimeLineSeries()) series->FindFormula(side, formula);
    const TSClass_SDTimeLineYAxis* y = side == tlca_aLeft ? tl->LeftYAxis() : tl->RightYAxis();
    // If no series on this side has a formula, the control stays unfilled and the method goes on
    // to its false result.
    if (!formula.empty() && y && y->AxisParams()) {
      c->SetFormula(formula);
      c->SetDecimals(y->AxisParams()->Decimals());
      c->SetUserRange(y->AxisParams()->UserRange());
      c->SetUserVon(y->AxisParams()->UserVon());
      c->SetUserBis(y->AxisParams()->UserBis());
      c->SetAxisLabel(y->Title());
      return true;
    }
  }
  const bool leftScale = IsClass(Config, TSClass_QVC_TimeLineYAxisScaleLeft::StaticClassInfo());
  if ((leftScale || IsClass(Config, TSClass_QVC_TimeLineYAxisScaleRight::StaticClassInfo())) && tl) {
    TSClass_ValueAxisParams* a = AxisParamsOf(tl, leftScale ? tlca_aLeft : tlca_aRight);
    if (a) {
      auto* c = static_cast<TSClass_QVC_AxisScale*>(Config);
      FillAxisScale(*c, *a);
      QView_AssignYAxisScale(*a, *c);
      return true;
    }
  }
  if (auto* c = AsQVC<TSClass_QVC_TimeLine_Wizzard>(Config); c && QVTimeLineAssistantEnabled() && tl && range) {
    c->SetTimeScale_Auto(true);
    if (const TSClass_ValueAxisParams* a = AxisParamsOf(tl, tlca_aLeft)) {
      c->SetYScale_UserRange(a->UserRange());
      c->SetYScale_StepValue(a->StepValue);
      c->SetYScale_UserStart(a->UserVon());
      c->SetYScale_UserEnd(a->UserBis());
      // The RT fields receive the range the chart currently uses, while the user fields above hold
      // what was entered.
      c->RT_YScaleVon = a->GesamtMin;
      c->RT_YScaleBis = a->GesamtMax;
      c->RT_YScaleStep = a->StepValue;
    }
    c->SetTimeScale_UserStart(range->StartAbsolute());
    c->SetTimeScale_UserEnd(range->EndAbsolute());
    TSClass_SDTimeLineSeries* series = TimeLineSeries();
    // The series is found by its fixed caption, as are the two lines below by their legend texts.
    // In a chart where these names differ, the control keeps its defaults for them.
    if (TSClass_SDTimeLineSerie* m = series ? series->GetSerieByTypeAndCaption(sdtlsData, u"Messwertserie") : nullptr) {
      if (const TSClass_SDTimeLineGraphic* g = m->Graphic()) {
        c->SetShowSymbols(g->DrawSymbols());
        c->SetBreakCurve(g->BreakCurve());
        c->SetBreakValue(g->BreakCurveValue());
        c->SetBreakTime(g->BreakCurveTime());
      }
      if (const TSClass_SDTimeLineSpecial* l = m->GetFixedLineByLegendText(u"Gel\u00E4ndeh\u00F6he"))
        c->SetShowGelaendehoehe(l->ShowLine());
      if (const TSClass_SDTimeLineSpecial* l = m->GetFixedLineByLegendText(u"Maximum")) c->SetShowMaximum(l->ShowLine());
    }
    // The control works on its own copy of the series; QView_DoPropChange copies it back.
    if (series && c->Series()) c->Series()->AssignClass(series);
    return false;
  }
  if (ChartType() == TCTO_DiagrammTyp::sdtXY) {
    // Runs once for each axis with the matching set of control classes, so one piece of code
    // serves both. A control fits at most one of the two axes.
    for (bool x : {true, false}) {
      TSClass_SDChartAxis* a = XYAxis(*this, x);
      if (!a || !a->AxisParams()) continue;
      const TS_ClassInfo& paramClass =
          x ? TSClass_QVC_XAxisParam::StaticClassInfo() : TSClass_QVC_YAxisParam::StaticClassInfo();
      const TS_ClassInfo& scaleClass =
          x ? TSClass_QVC_XAxisScale::StaticClassInfo() : TSClass_QVC_YAxisScale::StaticClassInfo();
      const TS_ClassInfo& rangeClass =
          x ? TSClass_QVC_XAxisRange::StaticClassInfo() : TSClass_QVC_YAxisRange::StaticClassInfo();
      if (IsClass(Config, paramClass)) {
        auto* c = static_cast<TSClass_QVC_AxisParamBase*>(Config);
        if (a->ChartParameter()) {
          c->SetFormula(a->ChartParameter()->Formula());
          c->SetAxisLabel(a->ChartParameter()->Title());
        }
        c->SetDecimals(a->AxisParams()->Decimals());
        c->SetUserRange(a->AxisParams()->UserRange());
        c->SetUserVon(a->AxisParams()->UserVon());
        c->SetUserBis(a->AxisParams()->UserBis());
        if (x)
          QView_AssignXAxisParam(*c);
        else
          QView_AssignYAxisParam(*c);
      } else if (IsClass(Config, scaleClass)) {
        auto* c = static_cast<TSClass_QVC_AxisScale*>(Config);
        FillAxisScale(*c, *a->AxisParams());
        if (x)
          QView_AssignXAxisScale(*c);
        else
          QView_AssignYAxisScale(*a->AxisParams(), *c);
      } else if (IsClass(Config, rangeClass)) {
        auto* c = static_cast<TSClass_QVC_AxisRangeBase*>(Config);
        FillAxisRange(*c, *a->AxisParams());
        if (x)
          QView_AssignXAxisRange(*c);
        else
          QView_AssignYAxisRange(*a->AxisParams(), *c);
      }
    }
  } else if (ChartType() == TCTO_DiagrammTyp::sdtSchoeller) {
    if (TSClass_ValueAxisParams* a = SchoellerY(*this)) {
      if (auto* c = AsQVC<TSClass_QVC_YAxisScale>(Config)) {
        FillAxisScale(*c, *a);
        QView_AssignYAxisScale(*a, *c);
      } else if (auto* r = AsQVC<TSClass_QVC_YAxisRange>(Config)) {
        FillAxisRange(*r, *a);
        QView_AssignYAxisRange(*a, *r);
      }
    }
  }
  return false;
}

// Takes over the values of a changed control and then rebuilds the picture once. The branches are
// tried in order, and the first one that fits the class of the control is used.
void TSClass_DrawSDChart::QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction) {
  (void)TheAction;
  TSClass_SDTimeLineChart* tl = TimeLineSettings();
  TSClass_SDTimeLineAxis* axis = tl ? tl->TimeAxis() : nullptr;
  TSClass_SDTimeAxisRange* range = axis ? axis->AxisRange() : nullptr;
  // The single-control branches leave this set. The XY and Schoeller branches clear it first and
  // set it again only if a control matched, so an unknown control causes no rebuild.
  bool changed = true;
  if (auto* c = AsQVC<TSClass_QVC_TimeLineStartRelative>(Config); c && range) {
    QView_AssignTimeLineStartRelative(*c);
  } else if (auto* c2 = AsQVC<TSClass_QVC_TimeLineAxisRange>(Config); c2 && range) {
    QView_AssignTimeLineAxisRange(*c2);
  } else if (auto* c3 = AsQVC<TSClass_QVC_TimeLineTimeAxisScale>(Config); c3 && axis && axis->AxisScale()) {
    QView_AssignTimeLineTimeAxisScale(*c3);
  } else if ((IsClass(Config, TSClass_QVC_TimeLineLeftAxisParam::StaticClassInfo()) ||
              IsClass(Config, TSClass_QVC_TimeLineRightAxisParam::StaticClassInfo())) &&
             tl) {
    const bool left = IsClass(Config, TSClass_QVC_TimeLineLeftAxisParam::StaticClassInfo());
    auto* c = static_cast<TSClass_QVC_AxisParamBase*>(Config);
    // The formula goes to the series on the chosen side, whereas decimals, limits and title below
    // go to the axis.
    if (TSClass_SDTimeLineSeries* series = TimeLineSeries())
      series->SetFormula(left ? tlca_aLeft : tlca_aRight, PortalFormula(c->Formula()));
    TSClass_SDTimeLineYAxis* y = left ? tl->LeftYAxis() : tl->RightYAxis();
    if (y && y->AxisParams()) {
      y->AxisParams()->SetDecimals(c->Decimals());
      y->AxisParams()->SetUserRange(c->UserRange());
      y->AxisParams()->SetUserVon(c->UserVon());
      y->AxisParams()->SetUserBis(c->UserBis());
      y->SetTitle(c->AxisLabel());
    }
  } else if ((IsClass(Config, TSClass_QVC_TimeLineYAxisScaleLeft::StaticClassInfo()) ||
              IsClass(Config, TSClass_QVC_TimeLineYAxisScaleRight::StaticClassInfo())) &&
             tl) {
    const bool left = IsClass(Config, TSClass_QVC_TimeLineYAxisScaleLeft::StaticClassInfo());
    if (TSClass_ValueAxisParams* a = AxisParamsOf(tl, left ? tlca_aLeft : tlca_aRight))
      QView_AssignYAxisScale(*a, *static_cast<TSClass_QVC_AxisScale*>(Config));
  } else if (auto* w = AsQVC<TSClass_QVC_TimeLine_Wizzard>(Config); w && tl && range) {
    // With the assistant switched off the method ends without a change and without a rebuild.
    if (!QVTimeLineAssistantEnabled()) return;
    TSClass_SDTimeLineSeries* series = TimeLineSeries();
    // The series from the control are taken over first. The settings applied below would otherwise
    // be overwritten by this copy.
    if (series && w->Series() && w->Series()->Is<TSClass_SDTimeLineSeries>()) series->AssignClass(w->Series());
    if (series) series->ShowSymbols(w->ShowSymbols());
    if (TSClass_ValueAxisParams* a = AxisParamsOf(tl, tlca_aLeft)) {
      a->SetDecimals(2);
      a->SetUseAnzahlHaupt(!w->YScale_UserRange());
      a->SetUserRange(w->YScale_UserRange());
      a->SetStep(w->YScale_StepValue());
      a->SetUserVon(w->YScale_UserStart());
      a->SetUserBis(w->YScale_UserEnd());
    }
    range->SetStartType(w->TimeScaleType());
    range->SetEndType(w->TimeScaleType());
    range->SetStartAbsolute(w->TimeScale_UserStart());
    range->SetEndAbsolute(w->TimeScale_UserEnd());
    if (series) {
      series->BreakCurves(w->BreakCurve(), w->BreakValue(), w->BreakTime());
      // The lookup has to come after the series were taken over, because the copy may have
      // replaced the series and lines it looks for.
      if (TSClass_SDTimeLineSerie* m = series->GetSerieByTypeAndCaption(sdtlsData, u"Messwertserie")) {
        if (TSClass_SDTimeLineSpecial* l = m->GetFixedLineByLegendText(u"Gel\u00E4ndeh\u00F6he"))
          l->SetShowLine(w->ShowGelaendehoehe());
        if (TSClass_SDTimeLineSpecial* l = m->GetFixedLineByLegendText(u"Maximum")) l->SetShowLine(w->ShowMaximum());
      }
    }
    QView_AssignTimeLine_Wizzard(*w);
    // The rebuild has to happen before the next block, which reports the resulting value range
    // back to the control. This branch rebuilds by itself and returns, so the common rebuild at
    // the end is not run a second time.
    CreateElementPicturesCalcDrawDC();
    if (const TSClass_ValueAxisParams* a = AxisParamsOf(tl, tlca_aLeft)) {
      w->RT_YScaleVon = a->GesamtMin;
      w->RT_YScaleBis = a->GesamtMax;
      w->RT_YScaleStep = a->StepValue;
    }
    return;
  } else if (ChartType() == TCTO_DiagrammTyp::sdtXY) {
    changed = false;
    for (bool x : {true, false}) {
      TSClass_SDChartAxis* a = XYAxis(*this, x);
      if (!a || !a->AxisParams()) continue;
      if (IsClass(Config, x ? TSClass_QVC_XAxisParam::StaticClassInfo() : TSClass_QVC_YAxisParam::StaticClassInfo())) {
        const auto& c = *static_cast<TSClass_QVC_AxisParamBase*>(Config);
        if (x)
          QView_AssignXAxisParam(c);
        else
          QView_AssignYAxisParam(c);
        changed = true;
      } else if (IsClass(Config,
                         x ? TSClass_QVC_XAxisScale::StaticClassInfo() : TSClass_QVC_YAxisScale::StaticClassInfo())) {
        const auto& c = *static_cast<TSClass_QVC_AxisScale*>(Config);
        if (x)
          QView_AssignXAxisScale(c);
        else
          QView_AssignYAxisScale(*a->AxisParams(), c);
        changed = true;
      } else if (IsClass(Config,
                         x ? TSClass_QVC_XAxisRange::StaticClassInfo() : TSClass_QVC_YAxisRange::StaticClassInfo())) {
        const auto& c = *static_cast<TSClass_QVC_AxisRangeBase*>(Config);
        if (x)
          QView_AssignXAxisRange(c);
        else
          QView_AssignYAxisRange(*a->AxisParams(), c);
        changed = true;
      }
    }
  } else if (ChartType() == TCTO_DiagrammTyp::sdtSchoeller && SchoellerY(*this)) {
    changed = false;
    if (auto* c = AsQVC<TSClass_QVC_YAxisScale>(Config)) {
      QView_AssignYAxisScale(*SchoellerY(*this), *c);
      changed = true;
    } else if (auto* r = AsQVC<TSClass_QVC_YAxisRange>(Config)) {
      QView_AssignYAxisRange(*SchoellerY(*this), *r);
      changed = true;
    }
  } else {
    changed = false;
  }
  // Reloading and drawing is the costly part, so it is left to this one place for all the simple
  // controls.
  if (changed) CreateElementPicturesCalcDrawDC();
}

// Where the selectors are kept depends on the chart kind: in the time-line series, in the
// preselection of a chart's single data source, or in the common chart series. A missing object
// counts as having none.
bool TSClass_DrawSDChart::QView_HasQVSelectors(TQVSelectorList* List) const {
  const TSClass_SDChartParams* params = SDChartParams();
  switch (ChartType()) {
    case TCTO_DiagrammTyp::sdtTimeLine: {
      const TSClass_SDTimeLineSeries* s = TimeLineSeries();
      return s && s->HasQVSelectors(List);
    }
    case TCTO_DiagrammTyp::sdtSingleCharts: {
      const TSClass_SDSingleCharts* single = SingleCharts();
      const TSClass_SDChartDataSource* ds = single ? single->SDChartDataSource() : nullptr;
      return ds && ds->PreSelection() && ds->PreSelection()->HasQVSelectors(List);
    }
    case TCTO_DiagrammTyp::sdtRose: {
      // A rose chart reads its records through its own data source.
      TS_Stavix* settings = SDChart() ? SDChart()->RoseChart() : nullptr;
      const TSClass_SDChartRose* rose = settings ? settings->As<TSClass_SDChartRose>() : nullptr;
      const TSClass_SDChartDataSource* ds = rose ? rose->DataSource() : nullptr;
      return ds && ds->PreSelection() && ds->PreSelection()->HasQVSelectors(List);
    }
    default: {
      const TSClass_SDChartSeries* s = params && params->DrawSeries() ? params->DrawSeries()->Series() : nullptr;
      return s && s->HasQVSelectors(List);
    }
  }
}

// Passes the new selector value on to the place where this chart kind keeps its selectors and
// reports whether something changed. It does not rebuild the picture; that is left to the caller.
bool TSClass_DrawSDChart::QView_SelectorParamChange(const String& SelectorName, const String& SelectorParam) {
  TSClass_SDChartParams* params = SDChartParams();
  switch (ChartType()) {
    case TCTO_DiagrammTyp::sdtTimeLine: {
      TSClass_SDTimeLineSeries* s = TimeLineSeries();
      return s && s->HasChangedQVSelectors(SelectorName, SelectorParam);
    }
    case TCTO_DiagrammTyp::sdtSingleCharts: {
      TSClass_SDSingleCharts* single = SingleCharts();
      TSClass_SDChartDataSource* ds = single ? single->SDChartDataSource() : nullptr;
      return ds && ds->PreSelection() && ds->PreSelection()->HasChangedQVSelectors(SelectorName, SelectorParam);
    }
    default: {
      TSClass_SDChartSeries* s = params && params->DrawSeries() ? params->DrawSeries()->Series() : nullptr;
      return s && s->HasChangedQVSelectors(SelectorName, SelectorParam);
    }
  }
}

// Collects the clickable areas of the time axis for the portal. The early returns leave the map as
// it is when the chart has no time axis, no links, no chart world or no objects.
void TSClass_DrawSDChart::PORTAL_GetLinkMap(const TWO_System& World, TSClass_LinkMapItems& LinkMapItems) {
  if (ChartType() != TCTO_DiagrammTyp::sdtTimeLine) return;
  TSClass_SDTimeLineChart* tl = TimeLineSettings();
  TSClass_SDTimeLineAxis* axis = tl ? tl->TimeAxis() : nullptr;
  if (!axis || !axis->ConditionLinks() || axis->ConditionLinks()->Count() == 0) return;
  const std::unique_ptr<TWO_System> chartWorld = CreateChartWorld();
  if (!chartWorld) return;
  std::vector<String> ids;
  GetObjectIDsFromGroup(ids);
  if (ids.empty()) return;
  TSL_DrawOptions options;
  SL_TC::InitDrawOptions(Layer(), options);
  // With neither a device context nor an export group nothing is painted. Using the same method as
  // DrawTimeLineAxis keeps the areas in line with the axis as drawn, provided World is the one
  // used for the picture.
  axis->HandleCalcAndDraw(nullptr, nullptr, World, *chartWorld, options, &LinkMapItems, &ids);
}

}  // namespace stavix
