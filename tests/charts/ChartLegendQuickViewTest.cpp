// The chart element's legend items by chart kind, the quick-view controls it
// handles, prepares and applies, and its portal link map.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../graphics/OnePageTestDocument.h"
#include "ChartTestSupport.h"
#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_LegendMacros.h"
#include "charts/TS_RegressionResults.h"
#include "charts/TS_SDChartCircle.h"
#include "charts/TS_SDChartAxes.h"
#include "charts/TS_SDTimeLineChart.h"
#include "charts/TS_SDTimeLineRegression.h"
#include "charts/TS_SDTimeLineSerie.h"
#include "charts/TS_SDTimeLineSpecial.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_IDList.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/TS_SLConditionLinks.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicQVConfig.h"
#include "layouts/TS_QuickViewControls.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "charts/TS_SDChartParams.h"
#include "core/TS_StavixTree.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_Selector.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

// The instant keeps a fraction on top of the encoded date, so a result that returns it unrounded
// can be told from one cut to the start of a day or year. The relative-start test relies on this.
double FixedNow() { return timeline::SafeEncodeDate(2024, 6, 15) + 0.4; }

// Fixture that gives a test a page document and an empty chart of the time-line kind under a fixed
// clock. The tests set up series and settings directly and then ask the chart for its legend, its
// quick-view handling or its trees. Since chart is declared after doc, it is destroyed first,
// before the document it was created with.
class ChartLegendQuickViewTest : public ::testing::Test {
 protected:
  // Table-driven tests call this again inside their loop to start a case with an empty chart, so
  // it has to stand being run repeatedly. Pointers to series, axes or ranges belong to the former
  // chart and have to be fetched anew after such a call.
  void SetUp() override {
    charttest::RegisterChartClasses();
    AddLayoutClasses();
    timeline::SetNowFunction(&FixedNow);
    doc = TS_Stavix::CreateRoot<OnePageTestDocument>();
    chart = TS_Stavix::CreateRuntime<TSClass_DrawSDChart>(doc.get());
    chart->SetElementPosition(0, 0, 2000, 2000);
    SetType(TCTO_DiagrammTyp::sdtTimeLine);
  }
  // The clock hook is set through a free function and not on the chart, so it would outlast the
  // fixture and reach later tests in the same process if it were left in place.
  void TearDown() override { timeline::SetNowFunction(nullptr); }
  void SetType(TCTO_DiagrammTyp t) { chart->SDChart()->SetChartType(t); }
  // A series, with a point that the chart draws as a symbol in its middle.
  TSClass_SDTimeLineSerie* AddSerie(const String& legend, bool withPoint) {
    TSClass_SDTimeLineSerie* s = chart->TimeLineSeries()->AddSerie();
    // The same string serves as macro and as legend text, so expected legends can be written with
    // the names passed in here.
    s->LegendMacros()->AddMacro(legend)->SetLegendText(legend);
    if (withPoint) {
      TSClass_Record* r = s->Pictures()->AppendRecord();
      // Time and value are fractions of the chart, 0 to 1 along each axis, so 0.5 and 0.5 is its
      // centre.
      r->SetValueReal(kTLFieldTime, 0.5);
      r->SetValueReal(kTLFieldValue, 0.5);
      // Needed for the series to be listed: a single point drawn only as a curve gives no legend
      // item, as the case "a curve of one point" shows.
      s->Graphic()->SetDrawSymbols(true);
    }
    return s;
  }
  // Statistics as the chart's calculation leaves them for a series over the
  // whole time range whose values lie on the value axis.
  static void SpanTheChart(TSClass_SDTimeLineSerie& s) {
    // Both result sets get the same numbers, so a calculated line finds its value whether it works
    // on the full time range or on the visible one.
    for (TSummaryStatisticResults* r : {&s.FullStatisticResults, &s.RangeStatisticResults}) {
      r->NSerieMinX = 0;
      r->NSerieMaxX = 1;
      r->NRes_Min = 0.1;
      r->NRes_Mean = 0.5;
      r->NRes_Max = 0.9;
    }
  }
  // Recalculates the legend on each call, so a test can change a setting and call it again to see
  // the effect. A null item list gives an empty vector, which means that an empty result does not
  // tell a missing list from one without items.
  std::vector<String> Texts() {
    chart->LEGEND_FinalCalculation();
    std::vector<String> out;
    auto* items = static_cast<TSClass_LegendItems*>(chart->LEGEND_GetItems());
    for (int i = 0; items && i < items->Count(); ++i) out.push_back(items->Item(i)->Text());
    return out;
  }
  // Creates a quick-view control as a root of its own, outside the chart's tree. The returned
  // pointer holds it, so the test has to keep that pointer for as long as it passes the raw
  // control to the chart.
  template <class T>
  StavixPtr<T> Control() {
    return TS_Stavix::CreateRoot<T>();
  }
  StavixPtr<OnePageTestDocument> doc;
  StavixPtr<TSClass_DrawSDChart> chart;
};

TEST_F(ChartLegendQuickViewTest, ACircleChartHasNoLegend) {
  SetType(TCTO_DiagrammTyp::sdtCircle);
  TSClass_SDChartSerie* s = chart->SDChartParams()->DrawSeries()->Series()->AddSerie();
  s->Pictures()->AppendRecord();
  EXPECT_TRUE(Texts().empty());
  // The same series and record give one item once the kind is XY, which proves that the empty
  // legend above comes from the circle kind and not from missing data.
  SetType(TCTO_DiagrammTyp::sdtXY);
  EXPECT_EQ(Texts().size(), 1u);
}

TEST_F(ChartLegendQuickViewTest, AStackListsItsSourcesFromTheLast) {
  for (const char16_t* name : {u"one", u"two", u"three", u"four", u"five"}) AddSerie(name, true);
  TSClass_SDTimeLineSerie* stack = AddSerie(u"stack", true);
  stack->SetSerieType(sdtlsAggregation);
  stack->Aggregation()->SetStatisticType(tsm_Stack);
  // The IDs follow the order of creation, starting at 1: 2, 3 and 5 are "two", "three" and "five".
  // The legend is expected to run backwards through them, and the stack's own text does not
  // appear.
  for (uint32_t id : {2u, 3u, 5u}) stack->Aggregation()->SourceSeries()->AddID(id);
  // Takes the five plain series out of the legend on their own account, so what remains can only
  // come from the stack. It also shows that a source is listed through its stack even though its
  // own legend switch is off.
  for (int i = 0; i < 5; ++i) chart->TimeLineSeries()->Serie(i)->Graphic()->SetShowInLegend(false);
  EXPECT_EQ(Texts(), (std::vector<String>{u"five", u"three", u"two"}));
}

TEST_F(ChartLegendQuickViewTest, CalculatedLinesAndBandsNameThemselves) {
  TSClass_SDTimeLineSerie* s = AddSerie(u"pH", true);
  // The type is left at its default, which the legend treats as a mean: the item is the series'
  // text followed by message 6149.
  TSClass_SDTimeLineSpecial* mean = s->CalculatedLines()->AddLine();
  TSClass_SDTimeLineSpecial* macro = s->CalculatedLines()->AddLine();
  macro->SetSLineType(tlsl_macro);
  // The legend shows the macro's name without its dollar signs, so $LIMIT$ on the series pH
  // becomes "pH LIMIT".
  macro->SetMacro(u"$LIMIT$");
  TSClass_SDTimeLineSpecial* filled = s->CalculatedLines()->AddLine();
  filled->SetLegendText(u"Mean $%TRENDFORMULA$");
  // The resolved text is set by hand because no trend is calculated here. The legend has to show
  // it in place of the raw text, which still holds the formula macro.
  filled->FLegendMakroText = u"Mean 3";
  SpanTheChart(*s);
  // A macro line needs a valid value that lies on the value axis. 0.7 is again a fraction of the
  // chart's height, so the line counts as drawn.
  macro->MacroValueOK = true;
  macro->NMacroValue = 0.7;
  EXPECT_EQ(Texts(), (std::vector<String>{u"pH", u"pH " + GetMessage(6149), u"pH LIMIT", u"Mean 3"}));
  // Two separate ways for a line to leave the legend: the mean is still drawn but not listed,
  // while the macro line is not drawn at all.
  mean->SetShowInLegend(false);
  macro->SetShowLine(false);
  EXPECT_EQ(Texts(), (std::vector<String>{u"pH", u"Mean 3"}));

  // A series without points gives nothing; a fixed line always does.
  s->ClearPictures();
  TSClass_SDTimeLineSerie* fixed = AddSerie(u"Limit $%FIXEDLINEVALUE$", false);
  fixed->SetSerieType(sdtlsFixedLine);
  fixed->FixedLine()->SetFixedValue(7.5);
  EXPECT_EQ(Texts(), (std::vector<String>{u"Limit 7.5"}));

  TSClass_SDTimeLineSerie* reg = AddSerie(u"Model", true);
  reg->SetSerieType(sdtlsRegression);
  // The first result draws symbols and no line, the second keeps its default line. The expected
  // legend holds "Model" twice and no "95 %", whereas the result with a line is listed under its
  // own display name, "99 %".
  TSClass_RegressionVisualResult* band = reg->Regression()->RegressionVisualResults()->AddResult();
  band->SetShowLine(false);
  band->SetShowSymbol(true);
  band->SetDisplayName(u"95 %");
  TSClass_RegressionVisualResult* line = reg->Regression()->RegressionVisualResults()->AddResult();
  line->SetDisplayName(u"99 %");
  EXPECT_EQ(Texts(), (std::vector<String>{u"Limit 7.5", u"Model", u"Model", u"99 %"}));
}

// The legend of a time line lists what the chart draws: a series with a
// point in the time range or a curve across it, a mean line whose value lies
// on the value axis while its series reaches into the time range, a trend
// whose curve passes through the chart. Nothing while the time axis has no
// range.
TEST_F(ChartLegendQuickViewTest, ATimeLineLegendListsOnlyWhatTheChartDraws) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> points;  // time and value in chart fractions
    double mean;                                    // the mean's place on the value axis
    std::vector<std::pair<double, double>> trend;   // the trend's curve
    bool axisHasRange;
    std::vector<String> items;
  };
  const String mean = u"pH " + GetMessage(6149), trend = u"pH " + GetMessage(1425);
  // Fractions below 0 lie before the time range and above 1 after it or over the value axis. The
  // range's start itself still counts for a reading: with points at -1 and 0 the series is listed,
  // but its mean and its trend, which only touch the start, are not. A mean at 1.3 or a trend from
  // 1.3 to 1.7 drops out alone and leaves the other items in place.
  const Case cases[] = {
      {"all drawn", {{0.1, 0.2}, {0.9, 0.8}}, 0.5, {{0.1, 0.3}, {0.9, 0.7}}, true, {u"pH", mean, trend}},
      {"readings years before the range", {{-3, 0.2}, {-2, 0.8}}, 0.5, {{-3, 0.3}, {-2, 0.7}}, true, {}},
      {"the last reading on the range's start", {{-1, 0.2}, {0, 0.8}}, 0.5, {{-1, 0.3}, {0, 0.7}}, true, {u"pH"}},
      {"a mean above the value axis", {{0.1, 0.2}, {0.9, 0.8}}, 1.3, {{0.1, 0.3}, {0.9, 0.7}}, true,
       {u"pH", trend}},
      {"a trend above the chart", {{0.1, 0.2}, {0.9, 0.8}}, 0.5, {{0.1, 1.3}, {0.9, 1.7}}, true, {u"pH", mean}},
      {"a curve across the range", {{-0.5, 0.2}, {1.5, 0.8}}, 0.5, {{-0.5, 0.3}, {1.5, 0.7}}, true,
       {u"pH", mean, trend}},
      // readings on both sides of a range that holds none: the value axis
      // takes none of them, and the curve between them runs above the chart
      {"a curve across the range above the value axis", {{-0.2, 5.9}, {1.2, 5.95}}, 6.0,
       {{-0.2, 5.9}, {1.2, 5.95}}, true, {}},
      {"no range", {{0.1, 0.2}, {0.9, 0.8}}, 0.5, {{0.1, 0.3}, {0.9, 0.7}}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts the case with an empty chart. Without it the series of earlier cases would stay and
    // add their own items to the list.
    SetUp();
    TSClass_SDTimeAxisRange* range = chart->TimeLineSettings()->TimeAxis()->AxisRange();
    // Automatic ends give the axis a range; making both ends relative produces the case in which
    // it has none.
    range->SetStartType(c.axisHasRange ? tiaxt_auto : tiaxt_relativ);
    range->SetEndType(c.axisHasRange ? tiaxt_auto : tiaxt_relativ);
    TSClass_SDTimeLineSerie* s = AddSerie(u"pH", false);
    s->Graphic()->SetDrawCurve(true);
    for (const auto& [x, y] : c.points) {
      TSClass_Record* r = s->Pictures()->AppendRecord();
      r->SetValueReal(kTLFieldTime, x, 6);
      r->SetValueReal(kTLFieldValue, y, 6);
    }
    // Stands in for the chart's calculation. The extent is taken from the first and the last
    // point, so a case has to list at least one point and keep them in order of time.
    for (TSummaryStatisticResults* r : {&s->FullStatisticResults, &s->RangeStatisticResults}) {
      r->NSerieMinX = c.points.front().first;
      r->NSerieMaxX = c.points.back().first;
      r->NRes_Mean = c.mean;
    }
    // Left at its default type, this is the mean line, placed by NRes_Mean above. Its time range
    // is set to full, so the statistics over the whole series apply to it.
    TSClass_SDTimeLineSpecial* m = s->CalculatedLines()->AddLine();
    m->SetCalcTimeRange(tlslo_full);
    TSClass_SDTimeLineSpecial* t = s->CalculatedLines()->AddLine();
    t->SetSLineType(tlsl_TrendLinear);
    t->SetCalcTimeRange(tlslo_full);
    // The legend judges a trend by its calculated curve, which is filled in directly here, with
    // time in field 0 and value in field 1. That lets a case move the trend off the chart
    // independently of the readings.
    for (const auto& [x, y] : c.trend) {
      TSClass_Record* r = t->CalcResultPictures()->AppendRecord();
      r->SetValueReal(0, x, 6);
      r->SetValueReal(1, y, 6);
    }
    EXPECT_EQ(Texts(), c.items);
  }
}

// A time-line series is listed with what its graphic draws in the chart: a
// symbol within it, a bar within the time range (cut at the chart's top), a
// curve, with its steps and its carrying on to the chart's end, that passes
// through it.
TEST_F(ChartLegendQuickViewTest, ATimeLineSeriesIsListedWithWhatItsGraphicDraws) {
  // Bit values, so a case can combine several ways of drawing, for example kCurve | kToEnd for 4 +
  // 16 = 20.
  enum Draws { kSymbols = 1, kBars = 2, kCurve = 4, kStairs = 8, kToEnd = 16 };
  // The last two cases share their points, (-0.5, 0.5) and (0.5, 3), and differ only in the steps.
  // The straight line has reached 0.5 + 2.5 * 0.5 = 1.75 at time 0 and goes on rising, so it is
  // above the chart throughout the range. With steps the value stays at 0.5 until time 0.5, which
  // runs through the chart, so the series is listed.
  const struct {
    const char* what;
    std::vector<std::pair<double, double>> points;  // time and value in chart fractions
    int draws;
    bool listed;
  } cases[] = {
      {"a symbol in the chart", {{0.5, 0.5}}, kSymbols, true},
      {"a symbol above the value axis", {{0.5, 1.3}}, kSymbols, false},
      {"a symbol after the time range", {{1.5, 0.5}}, kSymbols, false},
      {"a bar above the value axis", {{0.5, 1.3}}, kBars, true},
      {"a bar before the time range", {{-0.5, 0.5}}, kBars, false},
      {"a curve of one point", {{0.5, 0.5}}, kCurve, false},
      {"a curve of one point carried to the chart's end", {{0.5, 0.5}}, kCurve | kToEnd, true},
      {"a curve across the range", {{-0.2, 0.4}, {1.2, 0.6}}, kCurve, true},
      {"a curve across the range above the value axis", {{-0.2, 5.9}, {1.2, 5.95}}, kCurve, false},
      {"a line into the chart from above", {{-0.5, 0.5}, {0.5, 3}}, kCurve, false},
      {"a step along the chart, then up", {{-0.5, 0.5}, {0.5, 3}}, kCurve | kStairs, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    TSClass_SDTimeLineSerie* s = AddSerie(u"pH", false);
    TSClass_SDTimeLineGraphic* g = s->Graphic();
    // The masked int converts to bool, so a set bit such as 8 becomes true. Each switch is written
    // explicitly, which keeps the graphic's defaults from deciding a case.
    g->SetDrawSymbols(c.draws & kSymbols);
    g->SetDrawBar(c.draws & kBars);
    g->SetDrawCurve(c.draws & kCurve);
    g->SetDrawStair(c.draws & kStairs);
    g->SetDrawToEndOfChart(c.draws & kToEnd);
    for (const auto& [x, y] : c.points) {
      TSClass_Record* r = s->Pictures()->AppendRecord();
      r->SetValueReal(kTLFieldTime, x, 6);
      r->SetValueReal(kTLFieldValue, y, 6);
    }
    EXPECT_EQ(Texts(), c.listed ? std::vector<String>{u"pH"} : std::vector<String>{});
  }
}

TEST_F(ChartLegendQuickViewTest, TheControlsAChartHandlesFollowItsKindAndSettings) {
  // The control is given by its class number, because the chart decides by the class of the
  // control whether it handles it.
  struct Case {
    const char* name;
    TCTO_DiagrammTyp type;
    bool categories, relativeStart;
    uint16_t control;
    bool handled;
  } cases[] = {
      {"category XY refuses its X parameter", TCTO_DiagrammTyp::sdtXY, true, false, 479, false},
      {"category XY takes its Y range", TCTO_DiagrammTyp::sdtXY, true, false, 595, true},
      {"XY takes its X parameter", TCTO_DiagrammTyp::sdtXY, false, false, 479, true},
      {"relative start takes 448", TCTO_DiagrammTyp::sdtTimeLine, false, true, 448, true},
      {"relative start refuses 476", TCTO_DiagrammTyp::sdtTimeLine, false, true, 476, false},
      {"absolute range takes 476", TCTO_DiagrammTyp::sdtTimeLine, false, false, 476, true},
      {"absolute range refuses 448", TCTO_DiagrammTyp::sdtTimeLine, false, false, 448, false},
      {"the assistant is off", TCTO_DiagrammTyp::sdtTimeLine, false, false, 680, false},
      {"a time line refuses XY controls", TCTO_DiagrammTyp::sdtTimeLine, false, false, 479, false},
  };
  // The chart is kept from case to case here. This works because a case sets the kind, the
  // category flag and both ends of the time range itself, so nothing it depends on is left from
  // the one before.
  for (const Case& c : cases) {
    SetType(c.type);
    chart->SDChart()->XYChartSettings()->XAxis()->ChartParameter()->As<TSClass_SDChartParameter>()->SetRecordsBuildXCategories(
        c.categories);
    TSClass_SDTimeAxisRange* range = chart->TimeLineSettings()->TimeAxis()->AxisRange();
    // A relative start is paired with an end at now, the combination in which 448 is handled and
    // 476 refused. With two absolute ends it is the other way round.
    range->SetStartType(c.relativeStart ? tiaxt_relativ : tiaxt_absolut);
    range->SetEndType(c.relativeStart ? tiaxt_now : tiaxt_absolut);
    StavixPtr<TS_Stavix> control = TS_Stavix::CreateRoot(RequireStavixClass(c.control));
    auto* config = control->As<TSClass_QVC_Elementar>();
    // An assertion and not an expectation, since the chart is given this pointer next. A failure
    // leaves the whole test, so the remaining cases do not run.
    ASSERT_NE(config, nullptr) << c.name;
    EXPECT_EQ(chart->QView_IAmQVClassHandler(config) != nullptr, c.handled) << c.name;
  }
}

TEST_F(ChartLegendQuickViewTest, PreparingTheRelativeStartMakesItEndNowRounded) {
  TSClass_SDTimeAxisRange* range = chart->TimeLineSettings()->TimeAxis()->AxisRange();
  range->SetStartType(tiaxt_relativ);
  range->SetStartRelative(2);
  range->SetStartRelativeType(tiaxrt_years);
  // Preparing works in both directions: the control receives the chart's 2 years, and the chart's
  // own range is changed as well, to a rounded start and an end at now. Neither of these two was
  // set above.
  auto control = Control<TSClass_QVC_TimeLineStartRelative>();
  EXPECT_TRUE(chart->QView_PrepareConfigClass(control.get()));
  EXPECT_EQ(control->StartRelative(), 2);
  EXPECT_EQ(range->StartType(), tiaxt_relativ);
  EXPECT_TRUE(range->StartRelativeRound());
  EXPECT_EQ(range->EndType(), tiaxt_now);
  double s = 0, e = 0;
  // The clock stands at 15 June 2024. Two years back is 15 June 2022, and rounding to the unit of
  // years gives 1 January 2022. The end is not rounded and keeps the clock's fraction of a day.
  ASSERT_TRUE(range->FinalStartEnd(0, 0, s, e));
  EXPECT_EQ(s, timeline::SafeEncodeDate(2022, 1, 1));
  EXPECT_EQ(e, FixedNow());

  // Applying a time interval makes both ends absolute.
  auto interval = Control<TSClass_QVC_TimeLineAxisRange>();
  interval->SetStartAbsolute(timeline::SafeEncodeDate(2025, 3, 1));
  interval->SetEndAbsolute(timeline::SafeEncodeDate(2025, 9, 1));
  chart->QView_DoPropChange(interval.get(), 0);
  EXPECT_EQ(range->StartType(), tiaxt_absolut);
  EXPECT_EQ(range->EndAbsolute(), timeline::SafeEncodeDate(2025, 9, 1));
}

TEST_F(ChartLegendQuickViewTest, AnAxisFormulaGoesToEverySeriesOfItsSide) {
  auto control = Control<TSClass_QVC_TimeLineLeftAxisParam>();
  // With no series on the left side there is no formula to show, so preparing reports false and
  // the control stays empty.
  EXPECT_FALSE(chart->QView_PrepareConfigClass(control.get()));
  EXPECT_TRUE(control->Formula().empty());
  TSClass_SDTimeLineSerie* a = AddSerie(u"a", false);
  TSClass_SDTimeLineSerie* b = AddSerie(u"b", false);
  TSClass_SDTimeLineSerie* right = AddSerie(u"r", false);
  right->Calculation()->SetAxisType(tlca_aRight);
  // Only the first series has a formula. The control shows that one, although b on the same side
  // has none.
  a->DataSource()->SetFormula(u"$W01:PH$");
  EXPECT_TRUE(chart->QView_PrepareConfigClass(control.get()));
  EXPECT_EQ(control->Formula(), u"$W01:PH$");
  control->SetFormula(u"$W01:LF$");
  // Applying overwrites a and fills b, which had no formula before. The series moved to the right
  // axis stays untouched.
  chart->QView_DoPropChange(control.get(), 0);
  EXPECT_EQ(a->DataSource()->Formula(), u"$W01:LF$");
  EXPECT_EQ(b->DataSource()->Formula(), u"$W01:LF$");
  EXPECT_TRUE(right->DataSource()->Formula().empty());
}

TEST_F(ChartLegendQuickViewTest, TheAssistantOnlyWithItsSpecialFunction) {
  // The process ID keeps test processes that run at the same time from writing into each other's
  // folder.
  const std::string folder = ::testing::TempDir() + "timeline_config_" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  auto wizard = Control<TSClass_QVC_TimeLine_Wizzard>();
  for (bool on : {false, true}) {
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the configuration reads it. Opening it anew in the second pass replaces
    // the former content.
    std::ofstream(folder + "/STAVIX.INI") << "[SpecialFunctions]\nNetworkOrvel=" << (on ? 1 : 0) << "\n";
    CreateStavixConfig(FromUtf8(folder + "/"));
    EXPECT_EQ(chart->QView_IAmQVClassHandler(wizard.get()) != nullptr, on);
    // Has to run in each pass, so that the next one reads the rewritten file, and so that the
    // switch does not stay on for other tests in the process.
    FreeStavixConfig();
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// The time-line assistant reads the measured series, its two reference
// lines and the left axis, and applies the visitor's choices to every series
// before the chart is recalculated.
TEST_F(ChartLegendQuickViewTest, TheAssistantReadsAndAppliesTheMeasuredSeries) {
  const std::string folder = ::testing::TempDir() + "timeline_assistant_" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/STAVIX.INI") << "[SpecialFunctions]\nNetworkOrvel=1\n";
  CreateStavixConfig(FromUtf8(folder + "/"));
  TSClass_SDTimeLineSerie* measured = AddSerie(u"m", false);
  // Caption, break settings and calculated lines are set on this series alone, so the values the
  // assistant shows below cannot come from the other one.
  measured->SetUserCaption(u"Messwertserie");
  measured->Graphic()->SetBreakCurve(true);
  measured->Graphic()->SetBreakCurveValue(4);
  measured->Graphic()->SetBreakCurveTime(tiaxrt_hours);
  // The two lines answer to the assistant's two switches by these legend texts. The second is then
  // hidden, so reading has to give true for the first switch and false for the second.
  measured->CalculatedLines()->AddLine()->SetLegendText(u"Gel\u00E4ndeh\u00F6he");
  measured->CalculatedLines()->AddLine()->SetLegendText(u"Maximum");
  measured->CalculatedLines()->Line(1)->SetShowLine(false);
  TSClass_SDTimeLineSerie* other = AddSerie(u"o", false);
  // Kept as a reference across the change below, where it is read again. The test therefore relies
  // on the chart changing this axis object in place.
  TSClass_ValueAxisParams& left = *chart->TimeLineSettings()->LeftYAxis()->AxisParams();
  left.SetUserRange(true);
  left.SetUserVon(2);
  left.SetUserBis(8);
  TSClass_SDTimeAxisRange* range = chart->TimeLineSettings()->TimeAxis()->AxisRange();
  // Only the dates are set, not the types of the two ends. The assistant therefore still reads an
  // automatic time scale, yet offers these dates as its user range.
  range->SetStartAbsolute(timeline::SafeEncodeDate(2020, 1, 1));
  range->SetEndAbsolute(timeline::SafeEncodeDate(2023, 1, 1));

  auto wizard = Control<TSClass_QVC_TimeLine_Wizzard>();
  // The return value is false although the control is filled, as the checks below show, so it must
  // not be read as a sign that nothing was prepared.
  EXPECT_FALSE(chart->QView_PrepareConfigClass(wizard.get()));
  EXPECT_TRUE(wizard->TimeScale_Auto());
  EXPECT_TRUE(wizard->BreakCurve());
  EXPECT_EQ(wizard->BreakValue(), 4u);
  EXPECT_EQ(wizard->BreakTime(), tiaxrt_hours);
  EXPECT_TRUE(wizard->ShowGelaendehoehe());
  EXPECT_FALSE(wizard->ShowMaximum());
  EXPECT_TRUE(wizard->YScale_UserRange());
  EXPECT_EQ(wizard->YScale_UserStart(), 2);
  EXPECT_EQ(wizard->YScale_UserEnd(), 8);
  EXPECT_EQ(wizard->TimeScale_UserStart(), timeline::SafeEncodeDate(2020, 1, 1));
  ASSERT_NE(wizard->Series(), nullptr);
  EXPECT_EQ(wizard->Series()->Count(), 2);

  wizard->SetShowSymbols(true);
  wizard->SetBreakValue(2);
  wizard->SetBreakTime(tiaxrt_days);
  wizard->SetShowGelaendehoehe(false);
  wizard->SetShowMaximum(true);
  wizard->SetYScale_UserRange(false);
  wizard->SetTimeScale_Auto(false);
  wizard->SetTimeScale_UserEnd(timeline::SafeEncodeDate(2024, 1, 1));
  chart->QView_DoPropChange(wizard.get(), 0);
  // Fetched again by index, so that the checks do not depend on the series objects from before the
  // change still being the chart's own.
  measured = chart->TimeLineSeries()->Serie(0);
  other = chart->TimeLineSeries()->Serie(1);
  // The second series had no break settings, so its values show that the choices go to both. The
  // break itself stays on because the assistant read it from the measured series and it was not
  // changed since.
  for (TSClass_SDTimeLineSerie* s : {measured, other}) {
    EXPECT_TRUE(s->Graphic()->DrawSymbols());
    EXPECT_TRUE(s->Graphic()->BreakCurve());
    EXPECT_EQ(s->Graphic()->BreakCurveValue(), 2u);
    EXPECT_EQ(s->Graphic()->BreakCurveTime(), tiaxrt_days);
  }
  EXPECT_FALSE(measured->CalculatedLines()->Line(0)->ShowLine());
  EXPECT_TRUE(measured->CalculatedLines()->Line(1)->ShowLine());
  // With the user range off, the axis goes back to a number of main ticks. The assignment test
  // below covers the opposite case, where a user range with a step value turns that number off.
  EXPECT_FALSE(left.UserRange());
  EXPECT_TRUE(left.UseAnzahlHaupt());
  EXPECT_EQ(left.Decimals(), 2);
  // Switching off the automatic scale makes both ends absolute, and the end moves from 2023 to
  // 2024.
  EXPECT_EQ(range->StartType(), tiaxt_absolut);
  EXPECT_EQ(range->EndType(), tiaxt_absolut);
  EXPECT_EQ(range->EndAbsolute(), timeline::SafeEncodeDate(2024, 1, 1));
  // The change also writes back into the control: it hands over the overall minimum and maximum of
  // the left axis.
  EXPECT_EQ(wizard->RT_YScaleVon, left.GesamtMin);
  EXPECT_EQ(wizard->RT_YScaleBis, left.GesamtMax);
  FreeStavixConfig();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// Each kind of chart offers the selectors of the data source it reads; a
// rose chart those of its own data source, not of the chart series.
TEST_F(ChartLegendQuickViewTest, SelectorsComeFromTheDataSourceOfTheChartKind) {
  // Both data sources get a selector with the same settings and only the name differs, so the name
  // that is offered tells which source the chart has read.
  auto addSelector = [](TSClass_PreSelection* pre, const String& name) {
    TSClass_Selector* s = pre->Selectors()->AddSelector();
    s->SetSelectorName(name);
    s->SetExpressionMacro(u"$SOIL$ = %STRINGPARAM");
    s->SetSelectorDefaultParam(u"G");
    s->SetAllowQuickConfig(true);
  };
  addSelector(chart->SDChartParams()->DrawSeries()->Series()->AddSerie()->DataSource()->PreSelection(), u"Series");
  addSelector(chart->SDChart()->RoseChart()->As<TSClass_SDChartRose>()->DataSource()->PreSelection(), u"Rose");
  struct Case {
    TCTO_DiagrammTyp type;
    const char16_t* offered;
  } cases[] = {{TCTO_DiagrammTyp::sdtXY, u"Series"}, {TCTO_DiagrammTyp::sdtRose, u"Rose"}};
  auto control = Control<TSClass_QVC_SelectionSelElement>();
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.offered));
    SetType(c.type);
    // A new list for each case, so that the size of 1 counts this kind's selectors only. The check
    // on the size has to come before the access to the first entry.
    TQVSelectorList offered;
    EXPECT_TRUE(chart->QView_HasQVSelectors(&offered));
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].first, c.offered);
    EXPECT_EQ(chart->QView_IAmQVClassHandler(control.get()), chart.get());
  }
}

TEST_F(ChartLegendQuickViewTest, OnlyATimeLineWithAxisLinksHasALinkMap) {
  auto items = TS_Stavix::CreateRoot<TSClass_LinkMapItems>();
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  SetType(TCTO_DiagrammTyp::sdtXY);
  chart->PORTAL_GetLinkMap(page, *items);
  EXPECT_EQ(items->Count(), 0);
  SetType(TCTO_DiagrammTyp::sdtTimeLine);
  // The kind alone is not enough: this time line has no axis links, so the list stays empty as it
  // did for the XY chart.
  chart->PORTAL_GetLinkMap(page, *items);
  EXPECT_EQ(items->Count(), 0);
}

// Each assignment writes its control's values into the chart's settings.
TEST_F(ChartLegendQuickViewTest, AssignmentsWriteTheControlIntoTheChart) {
  TSClass_SDTimeLineChart* tl = chart->TimeLineSettings();
  TSClass_SDTimeAxisRange* range = tl->TimeAxis()->AxisRange();
  // time axis: a relative start ends now, rounded
  auto relative = Control<TSClass_QVC_TimeLineStartRelative>();
  relative->SetStartRelative(3);
  relative->SetStartRelativeType(tiaxrt_years);
  // Starts from two absolute ends, so the types checked below can only come from the assignment.
  range->SetStartType(tiaxt_absolut);
  range->SetEndType(tiaxt_absolut);
  chart->QView_AssignTimeLineStartRelative(*relative);
  EXPECT_EQ(range->StartType(), tiaxt_relativ);
  EXPECT_EQ(range->StartRelative(), 3);
  EXPECT_EQ(range->StartRelativeType(), tiaxrt_years);
  EXPECT_TRUE(range->StartRelativeRound());
  EXPECT_EQ(range->EndType(), tiaxt_now);
  // an absolute interval
  auto interval = Control<TSClass_QVC_TimeLineAxisRange>();
  interval->SetStartAbsolute(timeline::SafeEncodeDate(2020, 1, 1));
  interval->SetEndAbsolute(timeline::SafeEncodeDate(2021, 1, 1));
  chart->QView_AssignTimeLineAxisRange(*interval);
  EXPECT_EQ(range->StartType(), tiaxt_absolut);
  EXPECT_EQ(range->EndType(), tiaxt_absolut);
  EXPECT_EQ(range->StartAbsolute(), timeline::SafeEncodeDate(2020, 1, 1));
  EXPECT_EQ(range->EndAbsolute(), timeline::SafeEncodeDate(2021, 1, 1));
  // time ticks
  auto ticks = Control<TSClass_QVC_TimeLineTimeAxisScale>();
  ticks->SetMainTick(6);
  ticks->SetHelpTick(4);
  chart->QView_AssignTimeLineTimeAxisScale(*ticks);
  EXPECT_EQ(tl->TimeAxis()->AxisScale()->AnzahlHaupt(), 6);
  EXPECT_EQ(tl->TimeAxis()->AxisScale()->AnzahlTeil(), 4);

  // the assistant: left y axis and the time range
  auto wizard = Control<TSClass_QVC_TimeLine_Wizzard>();
  wizard->SetYScale_UserRange(true);
  wizard->SetYScale_StepValue(2.5);
  wizard->SetYScale_UserStart(-1);
  wizard->SetYScale_UserEnd(9);
  // With the automatic scale on, both ends become automatic, but the two dates are stored all the
  // same, as the checks on them show.
  wizard->SetTimeScale_Auto(true);
  wizard->SetTimeScale_UserStart(timeline::SafeEncodeDate(2019, 1, 1));
  wizard->SetTimeScale_UserEnd(timeline::SafeEncodeDate(2019, 7, 1));
  chart->QView_AssignTimeLine_Wizzard(*wizard);
  const TSClass_ValueAxisParams& left = *tl->LeftYAxis()->AxisParams();
  EXPECT_EQ(left.Decimals(), 2);
  EXPECT_FALSE(left.UseAnzahlHaupt());
  EXPECT_TRUE(left.UserRange());
  EXPECT_EQ(left.StepValue, 2.5);
  EXPECT_EQ(left.UserVon(), -1);
  EXPECT_EQ(left.UserBis(), 9);
  EXPECT_EQ(range->StartType(), tiaxt_auto);
  EXPECT_EQ(range->EndType(), tiaxt_auto);
  EXPECT_EQ(range->StartAbsolute(), timeline::SafeEncodeDate(2019, 1, 1));
  EXPECT_EQ(range->EndAbsolute(), timeline::SafeEncodeDate(2019, 7, 1));

  // XY axes: parameter, range and scale of X and Y
  SetType(TCTO_DiagrammTyp::sdtXY);
  TSClass_SDChartAxis* xAxis = chart->SDChart()->XYChartSettings()->XAxis();
  TSClass_SDChartAxis* yAxis = chart->SDChart()->XYChartSettings()->YAxis();
  struct ParamCase {
    bool x;
    const char16_t* formula;
  };
  // The same control class serves both axes, and the method called decides which one is written.
  // The two formulas differ so that a mix-up of X and Y would show.
  for (const ParamCase& c : {ParamCase{true, u"$W01:PH$"}, ParamCase{false, u"$W01:LF$"}}) {
    SCOPED_TRACE(c.x ? "X" : "Y");
    auto param = Control<TSClass_QVC_XAxisParam>();
    param->SetFormula(c.formula);
    param->SetAxisLabel(u"label");
    param->SetDecimals(3);
    param->SetUserRange(true);
    param->SetUserVon(1);
    param->SetUserBis(5);
    if (c.x)
      chart->QView_AssignXAxisParam(*param);
    else
      chart->QView_AssignYAxisParam(*param);
    TSClass_SDChartAxis* a = c.x ? xAxis : yAxis;
    EXPECT_EQ(a->ChartParameter()->Formula(), c.formula);
    EXPECT_EQ(a->ChartParameter()->Title(), u"label");
    EXPECT_EQ(a->AxisParams()->Decimals(), 3);
    EXPECT_TRUE(a->AxisParams()->UserRange());
    EXPECT_EQ(a->AxisParams()->UserVon(), 1);
    EXPECT_EQ(a->AxisParams()->UserBis(), 5);
  }
  auto xRange = Control<TSClass_QVC_XAxisRange>();
  xRange->SetDecimals(1);
  // The user range is switched off while bounds are given, which shows that the bounds are stored
  // regardless of the switch.
  xRange->SetUserRange(false);
  xRange->SetUserVon(-3);
  xRange->SetUserBis(3);
  chart->QView_AssignXAxisRange(*xRange);
  EXPECT_EQ(xAxis->AxisParams()->Decimals(), 1);
  EXPECT_FALSE(xAxis->AxisParams()->UserRange());
  EXPECT_EQ(xAxis->AxisParams()->UserVon(), -3);
  EXPECT_EQ(yAxis->AxisParams()->UserVon(), 1);  // the Y axis keeps its range
  // The Y variants for range and scale take the axis parameters to write to as an argument, unlike
  // those for X. The upper bound of Y goes from 5 to 3 here.
  chart->QView_AssignYAxisRange(*yAxis->AxisParams(), *xRange);
  EXPECT_EQ(yAxis->AxisParams()->UserBis(), 3);
  auto scale = Control<TSClass_QVC_XAxisScale>();
  scale->SetMainTick(7);
  scale->SetHelpTick(2);
  scale->SetUseMainTick(true);
  scale->SetStep(0.5);
  chart->QView_AssignXAxisScale(*scale);
  EXPECT_EQ(xAxis->AxisParams()->AnzahlHaupt(), 7);
  EXPECT_EQ(xAxis->AxisParams()->AnzahlTeil(), 2);
  EXPECT_TRUE(xAxis->AxisParams()->UseAnzahlHaupt());
  EXPECT_EQ(xAxis->AxisParams()->Step(), 0.5);
  chart->QView_AssignYAxisScale(*yAxis->AxisParams(), *scale);
  EXPECT_EQ(yAxis->AxisParams()->AnzahlHaupt(), 7);
  EXPECT_EQ(yAxis->AxisParams()->Step(), 0.5);
}

TEST_F(ChartLegendQuickViewTest, EditorHintClipboardAndParameterNames) {
  EXPECT_EQ(chart->TabList_GetInfoHint(1), GetMessage(2715));
  TTS_ClipboardInfo info;
  // Preset to a value other than 0, so that the check shows the call resetting it.
  info.ClipboardInfo = 7;
  chart->GetClipboardInfo(&TSClass_DrawSDChart::StaticClassInfo(), info);
  EXPECT_EQ(info.ClipboardInfo, 0);
  // parameter names are shown as measurement parameters
  for (const char16_t* name : {u"", u"PH", u"$W01:PH$", u"T_DEPTH"}) {
    SCOPED_TRACE(ToUtf8(name));
    EXPECT_EQ(chart->GetParameterTVName(name), chart->GetMESParameterTVName(name));
  }
  // The qualified call bypasses the chart's override. That the two differ for an empty name proves
  // that the override is in effect.
  EXPECT_NE(chart->GetParameterTVName(u""), chart->TSClass_GraphicElementar::GetParameterTVName(u""));
}

// The descriptors under the tree's node of the chart's own macros (none without it).
std::vector<String> CalcParMacros(const TSClass_StavixTree& tree) {
  std::vector<String> out;
  for (TSClass_StavixTreeNode* n = tree.GetItems()->GetFirstNode(); n; n = n->GetNextSibling()) {
    // Looks at top-level nodes only. The node has to carry the tag and begin with message 3598; a
    // position other than 0 also covers text that lacks the message altogether.
    if (n->Text().find(u"[CALCPARS]") == String::npos || n->Text().find(GetMessage(3598)) != 0) continue;
    for (TSClass_StavixTreeNode* c = n->GetFirstChild(); c; c = c->GetNextSibling()) {
      const String text = c->Text();
      // Takes what stands between the last opening bracket and the closing one, which has to be
      // the final character. For "X [%AB]" the size is 7 and the bracket is at 2, so 7 - 2 - 2 = 3
      // characters from position 3 give "%AB".
      out.push_back(text.substr(text.rfind(u'[') + 1, text.size() - text.rfind(u'[') - 2));
    }
  }
  return out;
}

TEST_F(ChartLegendQuickViewTest, TheParameterTreeOffersTheChartsTextMacros) {
  TSClass_SDTimeLineSerie* fixed = AddSerie(u"limit", false);
  fixed->SetSerieType(sdtlsFixedLine);
  TSClass_SDTimeLineSerie* data = AddSerie(u"pH", false);
  // Created outside the chart. For it the tree is expected to offer the axis macros without the
  // three measurement macros in front.
  auto selector = TS_Stavix::CreateRoot<TSClass_Selector>();
  struct Case {
    const char* what;
    TCTO_DiagrammTyp type;
    bool dataSequence;
    TS_Stavix* edited;
    std::vector<String> macros;
  };
  // the measurement parameters' macros come first
  const String mes[] = {u"%MESPARAMLONG", u"%MESPARAMSHORT", u"%MESPARAMUNIT"};
  // Takes the list by value, so it can put the three common macros in front and return the result.
  // An empty list gives just those three.
  auto with = [&](std::vector<String> own) {
    own.insert(own.begin(), std::begin(mes), std::end(mes));
    return own;
  };
  const Case cases[] = {
      {"a time line's data series", TCTO_DiagrammTyp::sdtTimeLine, false, data, with({})},
      {"a fixed line", TCTO_DiagrammTyp::sdtTimeLine, false, fixed->FixedLine(), with({u"%FIXEDLINEVALUE"})},
      {"an XY chart", TCTO_DiagrammTyp::sdtXY, false, chart->SDChartParams(),
       with({u"%XAXISPARAMLONG", u"%XAXISPARAMSHORT", u"%XAXISPARAMUNIT", u"%YAXISPARAMLONG", u"%YAXISPARAMSHORT",
             u"%YAXISPARAMUNIT"})},
      {"a data-sequence XY chart", TCTO_DiagrammTyp::sdtXY, true, chart->SDChartParams(),
       with({u"%XAXISPARAMLONG", u"%YAXISPARAMLONG"})},
      {"a Piper diagram", TCTO_DiagrammTyp::sdtPiper, false, chart->SDChartParams(), with({})},
      {"a selector", TCTO_DiagrammTyp::sdtXY, false, selector.get(),
       {u"%XAXISPARAMLONG", u"%XAXISPARAMSHORT", u"%XAXISPARAMUNIT", u"%YAXISPARAMLONG", u"%YAXISPARAMSHORT",
        u"%YAXISPARAMUNIT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetType(c.type);
    TSClass_SDChartXY* settings = chart->SDChart()->XYChartSettings();
    // The formulas decide which axis macros an XY chart offers: for data sequences only the long
    // name per axis, otherwise long name, short name and unit. They are also set for the time line
    // and the Piper diagram, whose expected lists show no trace of them.
    settings->XAxis()->ChartParameter()->SetFormula(c.dataSequence ? u"$>DS:GAMMA$" : u"$LAB:PH$");
    settings->YAxis()->ChartParameter()->SetFormula(c.dataSequence ? u"$>DS:DENSITY$" : u"$LAB:T$");
    auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
    String hint;
    EXPECT_TRUE(chart->BuildParameterTree(c.edited, 1, hint, *tree));
    EXPECT_EQ(hint, GetMessage(2715));
    EXPECT_EQ(CalcParMacros(*tree), c.macros);
  }
  // a grain-size chart offers the analysis' macros, captioned by their messages
  SetType(TCTO_DiagrammTyp::sdtGrain);
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  String hint;
  chart->BuildParameterTree(chart->SDChartParams(), 1, hint, *tree);
  std::vector<String> grain = CalcParMacros(*tree);
  // The three measurement macros and 26 for grain size. The first three are removed next, so the
  // positions below count from the first grain-size macro.
  ASSERT_EQ(grain.size(), 29u);
  grain.erase(grain.begin(), grain.begin() + 3);
  EXPECT_EQ(grain.front(), u"%GRAININDICATORS");
  EXPECT_EQ(grain[5], u"%GRAINKf_BeyerLagerung");
  EXPECT_EQ(grain.back(), u"%GRAINDIN18196");
  TSClass_StavixTreeNode* own = tree->GetItems()->GetFirstNode();
  while (own && own->Text().find(GetMessage(3598)) != 0) own = own->GetNextSibling();
  ASSERT_NE(own, nullptr);
  TSClass_StavixTreeNode* first = own->GetFirstChild();
  // Steps over the three measurement macros to the first grain-size node. Its caption has to begin
  // with message 5404.
  for (int i = 0; first && i < 3; ++i) first = first->GetNextSibling();
  ASSERT_NE(first, nullptr);
  const String caption = first->Text();
  EXPECT_EQ(caption.find(GetMessage(5404)), 0u) << ToUtf8(caption);
}

TEST_F(ChartLegendQuickViewTest, TheEditorListsOfSelectorsAndDataSources) {
  auto selector = TS_Stavix::CreateRoot<TSClass_Selector>();
  std::vector<String> list;
  chart->TabList_AddListItems(selector.get(), 1, list);
  ASSERT_FALSE(list.empty());
  EXPECT_NE(list.front().find(u"(" + GetMessage(3325) + u")"), String::npos) << ToUtf8(list.front());
  // a series' data source: the frame's result first
  for (TS_Stavix* source : {static_cast<TS_Stavix*>(chart->SDChartParams()->DrawSeries()->Series()->AddSerie()->DataSource()),
                            static_cast<TS_Stavix*>(AddSerie(u"pH", false)->DataSource())}) {
    // Emptied before the call, so that the size of 1 counts the entries of this source alone.
    list.clear();
    chart->TabList_AddListItems(source, 1, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NE(list.front().find(GetMessage(5884) + u" [->UTQREP]"), String::npos) << ToUtf8(list.front());
  }
  // other settings offer no choices
  list.clear();
  chart->TabList_AddListItems(chart->SDChartParams(), 1, list);
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace stavix
