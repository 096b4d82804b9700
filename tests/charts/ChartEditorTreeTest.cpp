// The editor trees of the chart and data-sequence settings: which children
// each settings object shows for the chart type and switches it has, and
// which pastes the data-sequence font holders offer.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "TreeViewTestSupport.h"
#include "../graphics/OnePageTestDocument.h"
#include "ChartTestSupport.h"
#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_AngleParam.h"
#include "charts/TS_DataSeq.h"
#include "charts/TS_DiagParams.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_LegendMacros.h"
#include "charts/TS_RegressionResults.h"
#include "charts/TS_SDChartAxes.h"
#include "charts/TS_SDChartCircle.h"
#include "charts/TS_SDChartDesign.h"
#include "charts/TS_SDChartParams.h"
#include "charts/TS_SDChartTemplate.h"
#include "charts/TS_SDSingleCharts.h"
#include "charts/TS_SDTimeLineChart.h"
#include "charts/TS_SDTimeLineRegression.h"
#include "charts/TS_SDTimeLineSerie.h"
#include "charts/TS_SDTimeLineSpecial.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_Collections.h"
#include "core/TS_IDList.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SignOutLine.h"
#include "queries/TS_PreSelection.h"

namespace stavix {

// A one-page document whose portal output a test switches.
class PortalSwitchTestDocument : public OnePageTestDocument {
  STAVIX_CLASS(PortalSwitchTestDocument, OnePageTestDocument)
 public:
  // The flag is read anew on each call, so a test can flip it after the chart element below the
  // document has been built.
  bool GraphPortalEnabled() const override { return Portal; }
  bool Portal = false;
};
inline STAVIX_IMPLEMENT_CLASS(PortalSwitchTestDocument, OnePageTestDocument)

namespace {

using T = TCTO_DiagrammTyp;
using Nodes = std::vector<TS_Stavix*>;

using treetest::ShownBelow;

// The objects shown below a child node of the object's tree.
Nodes GrandChildren(TS_Stavix& object, TS_Stavix* child) {
  // The object enters itself as the first node of this in-memory view, so the wanted child sits
  // one level below that node and its own children one level further down. Nodes are matched by
  // address. An empty result can mean that the child is not shown or that it is shown with nothing
  // below it; callers cannot tell the two apart.
  TSE_MemoryTreeViewHandler view;
  object.TreeViewUI_AddRootClassTree(&view);
  Nodes nodes;
  if (const TSE_TreeNode* root = view.Root.FirstChild())
    for (const auto& node : root->Children)
      if (node->Data == child)
        for (const auto& below : node->Children) nodes.push_back(below->Data);
  // The view is a local variable while the object lives on, so the connection is dropped before
  // the view goes out of scope.
  object.TreeViewUI_ClearConnection();
  return nodes;
}

// Converts a pointer to a derived class to the common base, so that settings of different classes
// can stand in one Nodes list and be compared by address. The conversion needs the full class
// definition, so the header of each class passed here has to be included.
TS_Stavix* S(TS_Stavix* o) { return o; }

class ChartEditorTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GoogleTest runs SetUp before each test of the fixture, so this registration has to bear
    // being repeated within one process.
    charttest::RegisterChartClasses();
    params = TS_Stavix::CreateRoot<TSClass_SDChartParams>();
  }
  // Changes the type on the existing settings instead of building new ones. The tables below rely
  // on this: they collect the expected pointers once and then go through several types.
  void SetType(T type) { params->SDChart()->SetChartType(type); }
  // These settings belong to no document or chart element. Tests that need either build their own,
  // and the raw pointers taken from here are used while this root is alive.
  StavixPtr<TSClass_SDChartParams> params;
};

TEST_F(ChartEditorTreeTest, TheSettingsRootShowsTheTypeRootTheSeriesOfTheTypeAndTheDesign) {
  // The pointers are fetched before the type is first changed. Comparing them by address in each
  // round therefore also checks that a type change leaves the settings objects in place and alters
  // just what is shown.
  TSClass_SDChart* chart = params->SDChart();
  TS_Stavix* chartSeries = params->DrawSeries()->Series();
  TS_Stavix* timeLineSeries = params->TimeLineDrawSeries()->Series();
  TS_Stavix* design = S(params->ChartDesign());
  TS_Stavix* tmpl = S(params->ChartTemplate());
  // The lists are compared as vectors, so the order of the nodes counts as well as their presence.
  // For sdtXY the root must give chart, chartSeries, design; sdtTimeLine has the time-line series
  // in the middle place, and single, rose and unknown charts have no series node.
  struct Case {
    T type;
    Nodes root;      // below the settings root
    Nodes typeRoot;  // below the chart type root
  } cases[] = {
      {T::sdtTimeLine, {chart, timeLineSeries, design}, {chart->TimeLineChart()}},
      {T::sdtXY, {chart, chartSeries, design}, {chart->XYChart()}},
      {T::sdtTri, {chart, chartSeries, design}, {chart->Triangle()}},
      {T::sdtGrain, {chart, chartSeries, design}, {chart->GrainChart()}},
      {T::sdtCircle, {chart, chartSeries, design}, {chart->CircleChart()}},
      {T::sdtSingleCharts, {chart, design}, {S(chart->SingleCharts())}},
      {T::sdtRose, {chart, design}, {}},
      {T::sdtUnknown, {chart, design}, {}},
  };
  for (const Case& c : cases) {
    SetType(c.type);
    EXPECT_EQ(ShownBelow(*params), c.root) << int(c.type);
    EXPECT_EQ(ShownBelow(*chart), c.typeRoot) << int(c.type);
    // The template of the parameters hangs below the settings of the type
    // (single charts have their own template).
    if (c.typeRoot.empty()) continue;
    // Index 0 is valid because the rows with an empty typeRoot, rose and unknown, have been
    // skipped just before.
    const Nodes below = GrandChildren(*chart, c.typeRoot[0]);
    // The template has to be the last node; at another place it would count as missing. The test
    // for an empty list comes first because back() on an empty vector is undefined.
    const bool hasTemplate = !below.empty() && below.back() == tmpl;
    EXPECT_EQ(hasTemplate, c.type != T::sdtSingleCharts) << int(c.type);
  }
}

TEST_F(ChartEditorTreeTest, ASeriesShowsTheSettingsItsChartTypeUses) {
  TSClass_SDChartSerie* s = params->DrawSeries()->Series()->AddSerie();
  TS_Stavix* source = s->DataSource();
  TS_Stavix* formulas = s->XYSeriesParameters();
  TS_Stavix* symbol = S(s->Symbol());
  TS_Stavix* connection = s->SDChartLineConnection();
  // This is the line held inside the connection object. XY and circle series show the whole
  // connection, whereas grain and Schoeller series show this inner line directly below the series.
  TS_Stavix* pen = S(s->SDChartLineConnection()->Line());
  TS_Stavix* lines = s->CalculatedLines();
  TS_Stavix* label = s->PointLabel();
  TS_Stavix* macros = S(s->LegendMacros());
  TS_Stavix* preselection = S(s->DataSource()->PreSelection());
  TS_Stavix* selection = S(s->DataSource()->TableSelection());
  // One series serves all rows, so each row gives what remains visible after the type change
  // alone. Grain is the row whose data source shows nothing, although its pre-selection and table
  // selection objects still exist.
  struct Case {
    T type;
    Nodes serie;
    Nodes dataSource;
  } cases[] = {
      {T::sdtXY, {source, formulas, symbol, connection, lines, label, macros}, {preselection, selection}},
      {T::sdtCircle, {source, symbol, connection, label, macros}, {preselection, selection}},
      {T::sdtGrain, {source, symbol, pen, macros}, {}},
      {T::sdtSchoeller, {source, symbol, pen, macros}, {preselection, selection}},
      {T::sdtTri, {source, symbol, label, macros}, {preselection, selection}},
      {T::sdtPiper, {source, symbol, label, macros}, {preselection, selection}},
  };
  for (const Case& c : cases) {
    SetType(c.type);
    EXPECT_EQ(ShownBelow(*s), c.serie) << int(c.type);
    EXPECT_EQ(ShownBelow(*source), c.dataSource) << int(c.type);
  }
}

TEST_F(ChartEditorTreeTest, TheXAxisOfACategoryChartHidesItsScale) {
  SetType(T::sdtXY);
  TSClass_SDChartXY* xy = params->SDChart()->XYChartSettings();
  // A fatal assertion, since the axes are fetched through this pointer in the next lines.
  ASSERT_NE(xy, nullptr);
  TSClass_SDChartAxis* x = xy->XAxis();
  TSClass_SDChartAxis* y = xy->YAxis();
  const Nodes xScale = {S(x->AxisParams())};
  const Nodes yScale = {S(y->AxisParams())};
  EXPECT_EQ(ShownBelow(*x), xScale);
  // The switch is set through the x axis' chart parameter. The y axis is checked afterwards too,
  // because its scale must stay visible when the records build the x categories.
  x->ChartParameter()->SetRecordsBuildXCategories(true);
  EXPECT_EQ(ShownBelow(*x), Nodes{});
  EXPECT_EQ(ShownBelow(*y), yScale);
}

TEST_F(ChartEditorTreeTest, TheTemplateLeavesOutWhatRoseAndCircleChartsDoNotDraw) {
  TSClass_SDChartTemplate* t = params->ChartTemplate();
  TS_Stavix* labels = S(t->Labels());
  TS_Stavix* names = S(t->Parameters());
  TS_Stavix* contour = S(t->Contour());
  TS_Stavix* mainDiv = S(t->MainDivisions());
  TS_Stavix* helpDiv = S(t->HelpDivisions());
  TS_Stavix* mainOuter = S(t->MainOuterLine());
  TS_Stavix* helpOuter = S(t->HelpOuterLine());
  // XY shows all seven parts and serves as the reference. Rose drops the labels and both outer
  // lines; circle drops the parameter names and both outer lines but keeps the labels.
  struct Case {
    T type;
    Nodes expected;
  } cases[] = {
      {T::sdtXY, {labels, names, contour, mainDiv, helpDiv, mainOuter, helpOuter}},
      {T::sdtRose, {names, contour, mainDiv, helpDiv}},
      {T::sdtCircle, {labels, contour, mainDiv, helpDiv}},
  };
  for (const Case& c : cases) {
    SetType(c.type);
    EXPECT_EQ(ShownBelow(*t), c.expected) << int(c.type);
  }
}

TEST_F(ChartEditorTreeTest, TheTimeAxisShowsItsConditionLinksOnlyWithPortalOutput) {
  auto doc = TS_Stavix::CreateRoot<PortalSwitchTestDocument>();
  // The element is created below the document, because the axis has to find the portal switch
  // there. The fixture's own settings have no such document.
  auto element = TS_Stavix::CreateRuntime<TSClass_DrawSDChart>(doc.get());
  TS_Stavix* timeLine = element->SDChartParams()->SDChart()->TimeLineChart();
  ASSERT_NE(timeLine, nullptr);
  TSClass_SDTimeLineAxis* axis = timeLine->As<TSClass_SDTimeLineChart>()->TimeAxis();
  const Nodes plain = {S(axis->AxisRange()), S(axis->AxisScale()), S(axis->AxisText())};
  EXPECT_EQ(ShownBelow(*axis), plain);
  // Nothing is rebuilt after the switch: the same axis must list its links the next time its tree
  // is read, as a fourth node after the three plain ones.
  doc->Portal = true;
  Nodes withLinks = plain;
  withLinks.push_back(S(axis->ConditionLinks()));
  EXPECT_EQ(ShownBelow(*axis), withLinks);
}

TEST_F(ChartEditorTreeTest, ParametersAndSymbolsShowTheirStyles) {
  auto value = TS_Stavix::CreateRoot<TSClass_ValueParam>();
  // The node shown is the inner coloured segment definition; the SegmentDef that holds it does not
  // appear as a level of its own.
  EXPECT_EQ(ShownBelow(*value), Nodes{S(value->SegmentDef()->ColoredSegmentDef())});
  auto slice = TS_Stavix::CreateRoot<TSClass_SingleChartParam>();
  EXPECT_EQ(ShownBelow(*slice), Nodes{S(slice->SignOutLine())});
  auto symbol = TS_Stavix::CreateRoot<TSClass_UserSymbol>();
  const Nodes symbolNodes = {S(symbol->Symbol()->SymbolDefs()), S(symbol->Symbol()->SignOutLine())};
  EXPECT_EQ(ShownBelow(*symbol), symbolNodes);
}

TEST_F(ChartEditorTreeTest, APieChartShowsItsFrameABarChartDoesNot) {
  auto single = TS_Stavix::CreateRoot<TSClass_SDSingleCharts>();
  const Nodes bar = {S(single->SDChartDataSource()), S(single->SingleChartParams())};
  // The pie list is the bar list with the template appended, so the template must come last. The
  // first check sets no type and thus also fixes that a new single-charts object shows its frame
  // as a pie does.
  Nodes pie = bar;
  pie.push_back(S(single->ChartTemplateSingleCharts()));
  EXPECT_EQ(ShownBelow(*single), pie);
  single->SetChartType(TSDChartType::sdbar);
  EXPECT_EQ(ShownBelow(*single), bar);
}

// The ordered parameter lists of the Schoeller and single charts offer every
// button; the ion list of the hydrochemical charts offers none.
TEST_F(ChartEditorTreeTest, ParameterListsOfferTheirCollectionButtons) {
  auto schoeller = TS_Stavix::CreateRoot<TSClass_SchoellerChartParams>();
  auto single = TS_Stavix::CreateRoot<TSClass_SingleChartParams>();
  auto ions = TS_Stavix::CreateRoot<TSClass_DiagParams>();
  const struct {
    TS_Stavix* List;
    TCollectionFrameOption Option;
  } cases[] = {
      {schoeller.get(), TCollectionFrameOption::tcfb_allbuttons},
      {single.get(), TCollectionFrameOption::tcfb_allbuttons},
      {ions.get(), TCollectionFrameOption::tcfb_hidebuttons},
  };
  for (const auto& c : cases) {
    // Fresh options for each list, so that nothing set by the previous one can satisfy the checks.
    TCollectionOptions options;
    c.List->GetCollectionClassInfo(options);
    // Compares the whole set, so a list that reports a further option besides the expected one
    // fails too.
    EXPECT_EQ(options.CollectionFrameOption, std::set<TCollectionFrameOption>{c.Option})
        << ToUtf8(c.List->GetUserClassName());
    EXPECT_EQ(options.HintRes, 3256);
  }
}

TEST_F(ChartEditorTreeTest, ATimeLineSeriesShowsTheSettingsOfItsKind) {
  TSClass_SDTimeLineSeries* series = params->TimeLineDrawSeries()->TimeLineSeries();
  TSClass_SDTimeLineSerie* s = series->AddSerie();
  TS_Stavix* source = s->DataSource();
  TS_Stavix* calc = s->Calculation();
  TS_Stavix* graphic = s->Graphic();
  TS_Stavix* lines = S(s->CalculatedLines());
  TS_Stavix* macros = S(s->LegendMacros());
  TS_Stavix* aggregation = s->Aggregation();
  TS_Stavix* stack = s->StackGraphic();
  TS_Stavix* fixed = s->FixedLine();
  TS_Stavix* regression = S(s->Regression());
  // The statistic method matters in the two aggregation rows: with tsm_Stack just the aggregation
  // and the stack graphic remain, with tsm_Sum the calculation, graphic, lines and macros come
  // back. The other rows pass tsm_Mean as a neutral value.
  struct Case {
    TSDTimeLineSerieType type;
    TStatisticMethod aggregation;
    Nodes expected;
  } cases[] = {
      {sdtlsData, tsm_Mean, {source, calc, graphic, lines, macros}},
      {sdtlsAggregation, tsm_Stack, {aggregation, stack}},
      {sdtlsAggregation, tsm_Sum, {aggregation, calc, graphic, lines, macros}},
      {sdtlsFixedLine, tsm_Mean, {fixed, macros}},
      {sdtlsRegression, tsm_Mean, {regression, calc, graphic, macros}},
  };
  for (const Case& c : cases) {
    // Both values are set in every round because the series is reused; otherwise the tsm_Stack of
    // the second row would still be in force in the third.
    s->SetSerieType(c.type);
    s->Aggregation()->SetStatisticType(c.aggregation);
    EXPECT_EQ(ShownBelow(*s), c.expected) << int(c.type) << " " << int(c.aggregation);
  }
  // The series' editor frame is handled by its chart element.
  auto doc = TS_Stavix::CreateRoot<OnePageTestDocument>();
  // The handler is looked up from where the series hangs, so a second series is made inside a real
  // element. The series of the fixture has no element above it and must answer null.
  auto element = TS_Stavix::CreateRuntime<TSClass_DrawSDChart>(doc.get());
  TSClass_SDTimeLineSerie* inElement = element->SDChartParams()->TimeLineDrawSeries()->TimeLineSeries()->AddSerie();
  EXPECT_EQ(inElement->GetFrameInfoHandler(), element.get());
  EXPECT_EQ(s->GetFrameInfoHandler(), nullptr);
}

TEST_F(ChartEditorTreeTest, ATimeLineGraphicShowsTheStylesInUse) {
  TSClass_SDTimeLineSeries* series = params->TimeLineDrawSeries()->TimeLineSeries();
  TSClass_SDTimeLineSerie* s = series->AddSerie();
  TSClass_SDTimeLineGraphic* g = s->Graphic();
  TS_Stavix* curve = S(g->CurveSignOutLine());
  TS_Stavix* bar = S(g->BarSignOutLine());
  TS_Stavix* symbol = S(g->Symbol());
  TS_Stavix* stack = S(g->StackSignOutLine());
  TS_Stavix* label = S(g->PointLabel());
  // Defaults: a data series drawn as a curve of its data points.
  EXPECT_EQ(ShownBelow(*g), (Nodes{curve, label}));
  // The three switches are independent: curve off removes its style, bar and symbols on add
  // theirs, and the label stays because the series still draws data points.
  g->SetDrawCurve(false);
  g->SetDrawBar(true);
  g->SetDrawSymbols(true);
  EXPECT_EQ(ShownBelow(*g), (Nodes{bar, symbol, label}));
  // A series of period statistics has no point labels.
  s->Calculation()->SetCalcType(tlca_CStatistic);
  EXPECT_EQ(ShownBelow(*g), (Nodes{bar, symbol}));
  // Back to plain data, so that the label is expected again in the stack check that follows.
  s->Calculation()->SetCalcType(tlca_cData);
  // In a stack: the stack style shows.
  TSClass_SDTimeLineSerie* stacking = series->AddSerie();
  // The graphic of s shows its stack style because of another series. That series must be an
  // aggregation, use the stack method and list s among its sources; all three are set before the
  // tree is read.
  stacking->SetSerieType(sdtlsAggregation);
  stacking->Aggregation()->SetStatisticType(tsm_Stack);
  // The source is named by its sort ID, not by a pointer.
  stacking->Aggregation()->SourceSeries()->AddID(uint32_t(s->SortID()));
  EXPECT_EQ(ShownBelow(*g), (Nodes{bar, symbol, stack, label}));
  // Only a data series shows point labels.
  s->SetSerieType(sdtlsRegression);
  // The stack style stays, since the other series still lists s as a source; just the label goes
  // with the change of type.
  EXPECT_EQ(ShownBelow(*g), (Nodes{bar, symbol, stack}));

  // The data source shows the pre-selection only for measurement data.
  TSClass_SDTimeLineDataSource* source = s->DataSource();
  // The data source is asked directly, so it does not matter that s is a regression series by now.
  // The first check relies on the default source type being measurement data.
  EXPECT_EQ(ShownBelow(*source), (Nodes{S(source->PreSelection()), S(source->MesFrequency())}));
  source->SetDataSourceType(0);
  EXPECT_EQ(ShownBelow(*source), Nodes{S(source->MesFrequency())});
}

TEST_F(ChartEditorTreeTest, ATrendLineOfAnXYSeriesShowsItsBandAndTextResults) {
  TSClass_SDChartSerie* xySerie = params->DrawSeries()->Series()->AddSerie();
  TSClass_SDTimeLineSpecial* xyLine = xySerie->CalculatedLines()->As<TSClass_SDTimeLineSpecials>()->AddLine();
  TSClass_SDTimeLineSerie* tlSerie = params->TimeLineDrawSeries()->TimeLineSeries()->AddSerie();
  TSClass_SDTimeLineSpecial* tlLine = tlSerie->CalculatedLines()->AddLine();
  // Taken from the XY line alone. The rows for the time-line series expect an empty list and never
  // use these pointers.
  const Nodes results = {S(xyLine->RegressionVisualResults()), S(xyLine->RegressionTextResults())};
  // Both lines are of the same class, so the outcome depends on the line type and on the series
  // above it: tlsl_TrendLinear shows both results below an XY series and nothing below a time-line
  // series, and tlsl_mean shows nothing even below the XY series.
  struct Case {
    TtlsLine type;
    bool xy;
    bool shows;
  } cases[] = {
      {tlsl_TrendLinear, true, true},  {tlsl_TrendPolynomisch3, true, true}, {tlsl_mean, true, false},
      {tlsl_TrendLinear, false, false}, {tlsl_median, false, false},
  };
  for (const Case& c : cases) {
    TSClass_SDTimeLineSpecial* line = c.xy ? xyLine : tlLine;
    line->SetSLineType(c.type);
    const Nodes expected = c.shows ? results : Nodes{};
    EXPECT_EQ(ShownBelow(*line), expected) << int(c.type) << " xy " << c.xy;
  }
}

TEST_F(ChartEditorTreeTest, BandDisplaysAndResultTextsShowTheirSettings) {
  TSClass_SDChartSerie* xySerie = params->DrawSeries()->Series()->AddSerie();
  TSClass_SDTimeLineSpecial* line = xySerie->CalculatedLines()->As<TSClass_SDTimeLineSpecials>()->AddLine();
  TSClass_RegressionVisualResult* band = line->RegressionVisualResults()->AddResult();
  // Both switches are set explicitly each time, so the checks do not depend on the defaults of a
  // new result.
  band->SetShowLine(true);
  band->SetShowSymbol(false);
  EXPECT_EQ(ShownBelow(*band), Nodes{S(band->CurveLine())});
  band->SetShowLine(false);
  band->SetShowSymbol(true);
  EXPECT_EQ(ShownBelow(*band), Nodes{S(band->CurveSymbol())});
  // Inside a time-line regression the event rules show as well.
  TSClass_SDTimeLineSerie* tlSerie = params->TimeLineDrawSeries()->TimeLineSeries()->AddSerie();
  // The same class as the band above, but reached through the regression of a time-line series;
  // its place in the tree is what adds the event rules as a third node.
  TSClass_RegressionVisualResult* regBand = tlSerie->Regression()->RegressionVisualResults()->AddResult();
  regBand->SetShowLine(true);
  regBand->SetShowSymbol(true);
  EXPECT_EQ(ShownBelow(*regBand),
            (Nodes{S(regBand->CurveLine()), S(regBand->CurveSymbol()), S(regBand->MesValueEvents())}));

  // A display sorts by its confidence level.
  band->SetConfidenceLevel(0.9);
  EXPECT_DOUBLE_EQ(band->GetSortValue().AsDouble(), 0.9);

  TSClass_RegressionTextResult* text = line->RegressionTextResults()->AddResult();
  TS_Stavix* font = S(text->Font());
  struct Case {
    TRegrResTextType type;
    TS_Stavix* settings;
  } cases[] = {
      {rrtt_CriticalT, S(text->TTestSettings())},
      {rrtt_ChiSquare, S(text->ChiTestSettings())},
      {rrtt_CriticalF, S(text->FTestSettings())},
      {rrtt_RSquare, nullptr},
      {rrtt_FitFormula, nullptr},
  };
  for (const Case& c : cases) {
    text->SetTextType(c.type);
    // A null settings pointer stands for a text type without settings of its own. It must not
    // enter the list, where it would count as an expected node; rrtt_RSquare therefore expects the
    // font alone.
    const Nodes expected = c.settings ? Nodes{c.settings, font} : Nodes{font};
    EXPECT_EQ(ShownBelow(*text), expected) << int(c.type);
  }
}

TEST_F(ChartEditorTreeTest, SettingsWithEditorFramesNameTheirChartElementAsHandler) {
  auto doc = TS_Stavix::CreateRoot<OnePageTestDocument>();
  auto element = TS_Stavix::CreateRuntime<TSClass_DrawSDChart>(doc.get());
  // Settings without a chart element above them, the counterpart for which each handler must be
  // null.
  auto loose = TS_Stavix::CreateRoot<TSClass_SDChartParams>();
  using Handler = std::function<TS_Stavix*(TSClass_SDChartParams&)>;
  // Each row is a function of the settings rather than a finished pointer, so the same path can be
  // walked once inside the element and once in the loose settings. Rows that add a series or
  // parameter leave it behind, which does no harm because each reads the object it has just added.
  struct Case {
    const char* what;
    Handler handler;
  } cases[] = {
      {"series data source",
       [](TSClass_SDChartParams& p) { return p.DrawSeries()->Series()->AddSerie()->DataSource()->GetFrameInfoHandler(); }},
      {"XY formulas",
       [](TSClass_SDChartParams& p) {
         return p.DrawSeries()->Series()->AddSerie()->XYSeriesParameters()->GetFrameInfoHandler();
       }},
      {"connection line",
       [](TSClass_SDChartParams& p) {
         return p.DrawSeries()->Series()->AddSerie()->SDChartLineConnection()->GetFrameInfoHandler();
       }},
      {"ion parameter",
       [](TSClass_SDChartParams& p) {
         // Nothing is added first, so this relies on the Piper chart coming with a filled
         // parameter list.
         return p.SDChart()->PiperChart()->As<TSClass_SDChartPiper>()->Params()->Item(0)->GetFrameInfoHandler();
       }},
      {"triangle corner",
       [](TSClass_SDChartParams& p) {
         return p.SDChart()->Triangle()->As<TSClass_SDChartTriangle>()->LeftEdge()->GetFrameInfoHandler();
       }},
      {"Schoeller parameter",
       [](TSClass_SDChartParams& p) {
         auto* schoeller = p.SDChart()->SchoellerChart()->As<TSClass_SDChartSchoeller>();
         // The parameter is added here so that the row has one to ask, whatever the list held
         // before.
         return schoeller->SchoellerChartParams()->AddParam(u"$WAS:CA$", u"Ca")->GetFrameInfoHandler();
       }},
      {"radial axis",
       [](TSClass_SDChartParams& p) {
         return p.SDChart()->CircleChart()->As<TSClass_SDChartCircle>()->SDChartAxisCircle()->GetFrameInfoHandler();
       }},
      {"rose value parameter",
       [](TSClass_SDChartParams& p) {
         return p.SDChart()->RoseChart()->As<TSClass_SDChartRose>()->ValueParam()->GetFrameInfoHandler();
       }},
  };
  for (const Case& c : cases) {
    // Compared by address: the handler must be this very element, not just some chart element.
    EXPECT_EQ(c.handler(*element->SDChartParams()), element.get()) << c.what;
    EXPECT_EQ(c.handler(*loose), nullptr) << c.what;
  }
}

TEST_F(ChartEditorTreeTest, DataSequenceFontHoldersOfferAPastedFont) {
  auto seq = TS_Stavix::CreateRoot<TSClass_DataSeq>();
  TS_Stavix* depthText = seq->TiefenAchse()->Beschriftung();
  TS_Stavix* caption = seq->Layout()->SeqCaption();
  // No series is added beforehand, so a new data sequence has to come with at least one.
  TS_Stavix* peaks = seq->Serien()->Serie(0)->Graphic()->Ausreisser();
  const TS_Stavix* holders[] = {depthText, caption, peaks};
  for (int i = 0; i < 3; ++i) {
    // The same record is passed to both queries. The second check therefore holds only if the
    // query for a line does not leave the paste bit from the font query standing.
    TTS_ClipboardInfo info;
    // The holder is asked about a class, not an object: the static class info stands for what
    // would lie on the clipboard, so no font has to be created or copied. In the failure text, 0
    // is the depth text, 1 the caption and 2 the peaks.
    holders[i]->GetClipboardInfo(&TSClass_Font::StaticClassInfo(), info);
    EXPECT_TRUE(info.ClipboardInfo & ClipOption(tclpo_PasteClass)) << i;
    // A line is not offered.
    holders[i]->GetClipboardInfo(&TSClass_Line::StaticClassInfo(), info);
    EXPECT_FALSE(info.ClipboardInfo & ClipOption(tclpo_PasteClass)) << i;
  }
}

}  // namespace
}  // namespace stavix
