// The chart settings tree: defaults, what a stored tree keeps, the series
// operations (point-table extremes, frame-query renaming, data-source types)
// and the chart templates.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ChartTestSupport.h"
#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_LegendMacros.h"
#include "charts/TS_SDChartParams.h"
#include "charts/TS_SDChartDesign.h"
#include "charts/TS_SDChartTemplate.h"
#include "charts/TS_SDSingleCharts.h"
#include "charts/TS_SDTimeLineChart.h"
#include "charts/TS_SDTimeLineSerie.h"
#include "charts/TS_SDTimeLineSpecial.h"
#include "charts/TS_ValueAxis.h"
#include "core/TS_Property.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_Line.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "queries/TS_Selector.h"

namespace stavix {
namespace {

using charttest::StreamRoundTrip;

// Builds each settings tree with CreateRoot, changes it through its accessors and checks it either
// directly or on the copy that StreamRoundTrip returns. The fixture holds no tree: every test
// makes its own root, so the shared step is the class registration before each test body. Series
// tests walk from the chart parameters to the series collection, add a series, fill its point
// table by hand and then run the calculation under test. Results land in fields of the series, in
// its lines or in the table itself, so the order of calls inside a test matters. Raw pointers into
// a tree are used only while its local root lives.
class ChartSettingsTest : public ::testing::Test {
 protected:
  // Runs before every test, so registration is repeated within one process and has to tolerate
  // that.
  void SetUp() override { charttest::RegisterChartClasses(); }
};

TEST_F(ChartSettingsTest, ChartTypeRootDefaultsToTimeLineAndKeepsAStoredType) {
  auto chart = TS_Stavix::CreateRoot<TSClass_SDChart>();
  EXPECT_EQ(chart->ChartType(), TCTO_DiagrammTyp::sdtTimeLine);
  // Every type has its settings child whatever the type.
  for (int t = 1; t <= 11; ++t) EXPECT_NE(chart->TypeSettings(TCTO_DiagrammTyp(t)), nullptr) << t;
  // The unknown type is the one value checked here without a settings child, so code that looks up
  // settings by type has to be ready for null.
  EXPECT_EQ(chart->TypeSettings(TCTO_DiagrammTyp::sdtUnknown), nullptr);

  chart->SetChartType(TCTO_DiagrammTyp::sdtXY);
  EXPECT_EQ(StreamRoundTrip(*chart)->ChartType(), TCTO_DiagrammTyp::sdtXY);

  // A root stored without its type (an older file) reads as a time line.
  chart->FreeObject(1);
  // The type was set to sdtXY above, so a time line in the copy can only come from the default
  // applied on loading, not from a value left in the tree.
  auto back = StreamRoundTrip(*chart);
  EXPECT_EQ(back->ChartType(), TCTO_DiagrammTyp::sdtTimeLine);
  EXPECT_EQ(DiagrammTypName(back->ChartType()), u"sdtTimeLine");
}

TEST_F(ChartSettingsTest, ARootWithoutARoseChildGetsAFreshOneAndUnbuiltKindsKeepTheirClass) {
  auto chart = TS_Stavix::CreateRoot<TSClass_SDChart>();
  // Identifier 11 is the rose child, as the null check after the free confirms. Without that check
  // the test could pass on a child that was never removed.
  chart->FreeObject(11);
  ASSERT_EQ(chart->RoseChart(), nullptr);
  // Loading fills the gap: the copy has a rose child again although the source had none when it
  // was stored.
  auto back = StreamRoundTrip(*chart);
  ASSERT_NE(back->RoseChart(), nullptr);
  EXPECT_EQ(back->RoseChart()->ClassName(), u"TSClass_SDChartRose");
  EXPECT_EQ(back->XYChart()->ClassName(), u"TSClass_SDChartXY");
  ASSERT_NE(back->SingleCharts(), nullptr);
}

TEST_F(ChartSettingsTest, NewSeriesAndDataSourcesTakeTheirDefaults) {
  auto params = TS_Stavix::CreateRoot<TSClass_SDChartParams>();
  TSClass_SDChartSeries* series = params->DrawSeries()->Series();
  ASSERT_NE(series, nullptr);
  // With no series there is no data source to ask, so the name is empty. The same call gives the
  // query of the added series further down.
  EXPECT_EQ(params->GetFrameQueryName(), u"");
  TSClass_SDChartSerie* serie = series->AddSerie();
  // The displayed name falls back to "Series" while the caption is empty; once a caption is set,
  // it is shown instead.
  EXPECT_EQ(serie->GetUserClassName(), u"Series");
  serie->SetUserCaption(u"pH");
  EXPECT_EQ(serie->GetUserClassName(), u"pH");
  EXPECT_TRUE(serie->ShowInLegend());
  const TSClass_SDChartDataSource* ds = serie->DataSource();
  EXPECT_EQ(ds->DataSourceType(), 8);
  EXPECT_EQ(ds->QueryName(), u"->UTQREP");
  EXPECT_EQ(ds->SampleNumber(), 1);
  EXPECT_EQ(ds->MFrameObjIndex(), 0);
  EXPECT_TRUE(ds->GetPVBoolean(11));
  EXPECT_NE(ds->PreSelection(), nullptr);
  EXPECT_EQ(ds->TableSelection()->ClassName(), u"TSClass_TableSelection");
  EXPECT_FALSE(serie->SDChartLineConnection()->DrawConnection());
  EXPECT_EQ(serie->SDChartLineConnection()->LineConnectionType(), TSDChartLineConnectionType::sdc_lct_direct);
  EXPECT_NE(serie->Symbol(), nullptr);
  EXPECT_NE(serie->CurveAreas(), nullptr);
  ASSERT_NE(serie->LegendMacros(), nullptr);
  EXPECT_EQ(params->GetFrameQueryName(), u"->UTQREP");

  // Stored values win over the defaults; the point table is never stored.
  serie->DataSource()->SetDataSourceType(0);
  // These values differ from the defaults checked above (type 8, "->UTQREP", shown in the legend),
  // so a copy that fell back to its defaults would fail.
  serie->DataSource()->SetQueryName(u"-> Samples");
  serie->SetShowInLegend(false);
  serie->XYSeriesParameters()->SetXFormula(u"$X$");
  // The point table needs a record before storing; otherwise a count of 0 in the copy would prove
  // nothing.
  serie->Pictures()->AppendRecord()->SetValue(0, u"1");
  auto back = StreamRoundTrip(*params);
  const TSClass_SDChartSerie* b = back->DrawSeries()->Series()->Serie(0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->DataSource()->DataSourceType(), 0);
  EXPECT_EQ(b->DataSource()->QueryName(), u"-> Samples");
  EXPECT_FALSE(b->ShowInLegend());
  EXPECT_EQ(b->XYSeriesParameters()->XFormula(), u"$X$");
  EXPECT_EQ(b->Pictures()->RecordCount(), 0);
  EXPECT_EQ(back->GetFrameQueryName(), u"-> Samples");

  // Works on the whole collection and on the source tree, not on the copy: the type of this series
  // goes from the 0 set above to 9.
  series->SetGrainDefaults();
  EXPECT_EQ(serie->DataSource()->DataSourceType(), 9);
}

TEST_F(ChartSettingsTest, DataMinMaxOverThePointTable) {
  auto params = TS_Stavix::CreateRoot<TSClass_SDChartParams>();
  TSClass_SDChartSerie* serie = params->DrawSeries()->Series()->AddSerie();
  // Start values other than 0 show that an empty point table resets both limits instead of leaving
  // the old ones.
  serie->DataMinValue = 5;
  serie->DataMaxValue = 7;
  serie->CalculateDataMinMax(1);
  EXPECT_EQ(serie->DataMinValue, 0);
  EXPECT_EQ(serie->DataMaxValue, 0);

  TSClass_Record* row = serie->Pictures()->AppendRecord();
  for (int c = 0; c < 6; ++c) row->SetValueInt(c, 10 * (c + 1));  // 10 20 30 40 50 60
  // Column 1 of the single record holds 10 * (1 + 1) = 20, which is therefore both minimum and
  // maximum.
  serie->CalculateDataMinMax(1);
  EXPECT_EQ(serie->DataMinValue, 20);
  EXPECT_EQ(serie->DataMaxValue, 20);

  row = serie->Pictures()->AppendRecord();
  for (int c = 0; c < 6; ++c) row->SetValueInt(c, c % 2 ? -c : 100 + c);  // 100 -1 102 -3 104 -5
  // The arguments are the first column and the number of columns, taken in steps of two. The
  // values seen are 20, 40, 60 and -1, -3, -5, giving -5 and 60. Had the even columns been read
  // too, the maximum would be 104.
  serie->CalculateDataMinMaxSchoeller(1, 3);  // columns 1, 3 and 5 only
  EXPECT_EQ(serie->DataMinValue, -5);
  EXPECT_EQ(serie->DataMaxValue, 60);
  // No columns means no values, and the limits go back to 0 just as for an empty table.
  serie->CalculateDataMinMaxSchoeller(1, 0);
  EXPECT_EQ(serie->DataMinValue, 0);
  EXPECT_EQ(serie->DataMaxValue, 0);

  // New pictures also empty the legend texts of the series.
  serie->LegendMacros()->AddMacro(u"$NAME$")->SetLegendText(u"Well 1");
  // Overwrites column 0 with the record number counted from 1: the x values 10 and 100 become 1
  // and 2. The original x values are lost, so anything that needs them has to run earlier.
  serie->CalculateXRecordCategories();
  EXPECT_EQ(serie->Pictures()->GetRecord(0)->GetValue(0), u"1");
  EXPECT_EQ(serie->Pictures()->GetRecord(1)->GetValue(0), u"2");

  // Category labels: 0, each point at its position with the text of column 7, 1.
  serie->Pictures()->GetRecord(0)->SetValue(7, u"Well 1");
  auto axis = TS_Stavix::CreateRoot<TSClass_ValueAxisParams>();
  serie->CalculateCategorieLabels(*axis);
  ASSERT_NE(axis->CategorieLabels, nullptr);
  // Two points plus one entry before and one after them make four. The closing entry has position
  // 1 although the second point is at 2, so the list is not ordered by position.
  ASSERT_EQ(axis->CategorieLabels->Count(), 4);
  EXPECT_EQ(axis->CategorieLabels->At(1).LabelCaption, u"Well 1");
  EXPECT_EQ(axis->CategorieLabels->At(1).LabelPosition, 1);
  EXPECT_EQ(axis->CategorieLabels->At(2).LabelPosition, 2);
  EXPECT_EQ(axis->CategorieLabels->At(3).LabelPosition, 1);
  EXPECT_EQ(axis->CategorieLabels->At(3).LabelCaption, u"");

  // The statistics of the y column over all points.
  serie->CalculateSummaryStatistic();
  // The y column is column 1, holding 20 and -1 at this point, hence a count of 2 and limits of -1
  // and 20.
  EXPECT_EQ(serie->FullStatisticResults.Res_Count, 2);
  EXPECT_EQ(serie->FullStatisticResults.Res_Min, -1);
  EXPECT_EQ(serie->FullStatisticResults.Res_Max, 20);
  EXPECT_NE(serie->GrainCurveAreas(), nullptr);

  TSClass_SDChartSeries* series = params->DrawSeries()->Series();
  EXPECT_TRUE(series->HasPictures());
  // Clearing empties the point tables and the legend texts but keeps the series and their macros.
  // The pointer to the series stays usable, and the macro keeps its name while "Well 1" is gone.
  series->ClearPictures();
  EXPECT_FALSE(series->HasPictures());
  EXPECT_EQ(serie->Pictures()->RecordCount(), 0);
  EXPECT_EQ(serie->LegendMacros()->Macro(0)->LegendText(), u"");
  EXPECT_EQ(serie->LegendMacros()->Macro(0)->Macro(), u"$NAME$");
}

// The legend of a calculated line names the statistic of its range: a line
// over the shown points (the default) the range statistic, which the legend
// computes first over every point (not yet normalised), a line over all
// points the summary statistic.
TEST_F(ChartSettingsTest, CalculatedLineLegendsNameTheStatisticOfTheirRange) {
  struct Case {
    TtlsLine Type;
    TtlsCOpt Range;
    const char16_t* Legend;
  };
  // The y values are 10, 20 and 30, so mean and median are 20, the maximum is 30 and the minimum
  // is 10. Both ranges cover all three points, which is why the mean gives the same text for
  // either.
  const Case cases[] = {
      {tlsl_mean, tlslo_show, u"Value 20"},
      {tlsl_max, tlslo_show, u"Value 30"},
      {tlsl_median, tlslo_show, u"Value 20"},
      {tlsl_min, tlslo_full, u"Value 10"},
      {tlsl_mean, tlslo_full, u"Value 20"},
  };
  for (const Case& c : cases) {
    // The trace number is the line type times ten plus the range, enough to tell which row failed.
    SCOPED_TRACE(int(c.Type) * 10 + int(c.Range));
    auto params = TS_Stavix::CreateRoot<TSClass_SDChartParams>();
    TSClass_SDChartSeries* series = params->DrawSeries()->Series();
    TSClass_SDChartSerie* serie = series->AddSerie();
    // x outside 0..1: the points are not normalised yet
    for (int i = 0; i < 3; ++i) {
      TSClass_Record* row = serie->Pictures()->AppendRecord();
      row->SetValueInt(0, 5 + i);
      row->SetValueInt(1, 10 * (i + 1));
    }
    // The collection is reached through a more general type, so it is cast first; the check stops
    // the test before a failed cast is dereferenced.
    auto* lines = serie->CalculatedLines()->As<TSClass_SDTimeLineSpecials>();
    ASSERT_NE(lines, nullptr);
    TSClass_SDTimeLineSpecial* line = lines->AddLine();
    line->SetSLineType(c.Type);
    line->SetCalcTimeRange(c.Range);
    // Only the placeholder is replaced by the number; the text around it has to survive, hence
    // "Value " in each expected legend.
    line->SetLegendText(u"Value $%TRENDFORMULA$");
    // Lines over all points take their number from this statistic, so it has to be calculated
    // before the legend texts are made.
    series->CalculateSummaryStatistic();
    series->CalculateChartSpecialsLegendText();
    EXPECT_EQ(line->FLegendMakroText, c.Legend);
  }
}

// The trend lines of a series are fitted over its points from the smallest
// to the largest x, whatever the order of the points.
TEST_F(ChartSettingsTest, TrendLinesSpanTheXRangeOfThePoints) {
  auto params = TS_Stavix::CreateRoot<TSClass_SDChartParams>();
  TSClass_SDChartSeries* series = params->DrawSeries()->Series();
  TSClass_SDChartSerie* serie = series->AddSerie();
  // The points lie exactly on y = 2x + 1 and are out of order on purpose: (4, 9), (2, 5), (3, 7).
  // An exact line lets the fit be compared without a tolerance of its own.
  for (const int x : {4, 2, 3}) {
    TSClass_Record* row = serie->Pictures()->AppendRecord();
    row->SetValueInt(0, x);
    row->SetValueInt(1, 2 * x + 1);
  }
  auto* lines = serie->CalculatedLines()->As<TSClass_SDTimeLineSpecials>();
  ASSERT_NE(lines, nullptr);
  TSClass_SDTimeLineSpecial* line = lines->AddLine();
  line->SetSLineType(tlsl_TrendLinear);
  // Leaves the smallest and largest x in DataMinValue and DataMaxValue, the same fields that
  // CalculateDataMinMax fills from the column it is given. Whoever reads them must know which
  // calculation ran last.
  series->CalculateTrendStatistics();
  EXPECT_EQ(serie->DataMinValue, 2);
  EXPECT_EQ(serie->DataMaxValue, 4);
  EXPECT_FALSE(line->FTrendLineInfo.Formula.empty());
  // The fitted points go into a table of the line itself, apart from the points of the series.
  const TSClass_Table* fit = line->CalcResultPictures();
  ASSERT_NE(fit, nullptr);
  // The first and last records are compared below, and they have to be two different ones.
  ASSERT_GE(fit->RecordCount(), 2);
  EXPECT_DOUBLE_EQ(fit->GetRecord(0)->GetValueReal(0), 2);
  // At the left end x = 2 the line gives 2 * 2 + 1 = 5; at the right end x = 4 it gives 9.
  EXPECT_DOUBLE_EQ(fit->GetRecord(0)->GetValueReal(1), 5);
  EXPECT_DOUBLE_EQ(fit->GetRecord(fit->RecordCount() - 1)->GetValueReal(0), 4);
  EXPECT_DOUBLE_EQ(fit->GetRecord(fit->RecordCount() - 1)->GetValueReal(1), 9);
  // the points themselves keep their order
  EXPECT_EQ(serie->Pictures()->GetRecord(0)->GetValue(0), u"4");
}

TEST_F(ChartSettingsTest, RenamingAFrameQueryChangesOnlyThatFrameQuery) {
  auto params = TS_Stavix::CreateRoot<TSClass_SDChartParams>();
  TSClass_SDChartSeries* series = params->DrawSeries()->Series();
  // the frame finds its queries in any letter case, so "-> a" is renamed too
  for (const char16_t* name : {u"-> A", u"->UTQREP", u"-> AB", u"-> B", u"QUERY A", u"-> a"})
    series->AddSerie()->DataSource()->SetQueryName(name);
  struct Case {
    String OldName, NewName;
    std::vector<String> Names, Listed;
  };
  // The rows run in order on the same series, so the second starts from what the first left
  // unchanged. Renaming A must skip "-> AB", where A is only the beginning, and "QUERY A", which
  // has no arrow. The list holds names with "-> " in front, as they read after renaming and with
  // repeats kept; "->UTQREP" has no blank and is left out.
  const Case cases[] = {
      // no old name: nothing changes, the frame queries are listed
      {u"", u"X",
       {u"-> A", u"->UTQREP", u"-> AB", u"-> B", u"QUERY A", u"-> a"},
       {u"-> A", u"-> AB", u"-> B", u"-> a"}},
      {u"A", u"B",
       {u"-> B", u"->UTQREP", u"-> AB", u"-> B", u"QUERY A", u"-> B"},
       {u"-> B", u"-> AB", u"-> B", u"-> B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.OldName));
    std::vector<String> listed;
    // Renames and collects in one call. The list is new for each row, so names from an earlier row
    // cannot hide a missing one.
    series->DATA_HandleFrameQueryNames(c.OldName, c.NewName, &listed);
    std::vector<String> names;
    for (int i = 0; i < series->Count(); ++i) names.push_back(series->Serie(i)->DataSource()->QueryName());
    EXPECT_EQ(names, c.Names);
    EXPECT_EQ(listed, c.Listed);
  }
}

TEST_F(ChartSettingsTest, SerieDataSourceTypeOfAChildBelowASeries) {
  auto params = TS_Stavix::CreateRoot<TSClass_SDChartParams>();
  TSClass_SDChartSerie* serie = params->DrawSeries()->Series()->AddSerie();
  serie->DataSource()->SetDataSourceType(5);
  // The lookup climbs from the given object to the series that contains it. The symbol and the
  // pre-selection sit at different depths, and the series itself is accepted as well.
  EXPECT_EQ(params->GetSerieDataSourceType(serie->Symbol()), 5);
  EXPECT_EQ(params->GetSerieDataSourceType(serie->DataSource()->PreSelection()), 5);
  EXPECT_EQ(params->GetSerieDataSourceType(serie), 5);
  // The template is not below a series, so the climb ends without a result. That gives 0, as null
  // does.
  EXPECT_EQ(params->GetSerieDataSourceType(params->ChartTemplate()), 0);
  EXPECT_EQ(params->GetSerieDataSourceType(nullptr), 0);

  // a time-line series: its own data-source type, and per axis the first
  // series calculated on it
  TSClass_SDTimeLineDrawSeries* timeLine = params->TimeLineDrawSeries();
  // Without any time-line series the type is 0 and the query name empty, so callers need no check
  // for an empty collection.
  EXPECT_EQ(timeLine->FindDataSourceType(tlca_aLeft), 0);
  EXPECT_EQ(timeLine->GetFrameQueryName(), u"");
  // Series 0 has type 3 on the right axis; series 1 and 2 have types 4 and 6 on the left. The left
  // axis must answer 4, because the search stops at the first match and never reaches 6.
  for (const auto& [type, axis] : {std::pair{3, tlca_aRight}, std::pair{4, tlca_aLeft}, std::pair{6, tlca_aLeft}}) {
    TSClass_SDTimeLineSerie* s = timeLine->TimeLineSeries()->AddSerie();
    s->DataSource()->SetDataSourceType(uint8_t(type));
    s->Calculation()->SetAxisType(axis);
  }
  timeLine->TimeLineSeries()->Serie(0)->DataSource()->SetQueryName(u"-> Gauges");
  EXPECT_EQ(timeLine->FindDataSourceType(tlca_aLeft), 4);
  EXPECT_EQ(timeLine->FindDataSourceType(tlca_aRight), 3);
  EXPECT_EQ(timeLine->GetFrameQueryName(), u"-> Gauges");
  // The calculation settings belong to series 2, so the climb from them finds type 6 and not the 4
  // that the axis search gives.
  EXPECT_EQ(params->GetSerieDataSourceType(timeLine->TimeLineSeries()->Serie(2)->Calculation()), 6);
}

TEST_F(ChartSettingsTest, EditorTreeFollowsTheChartType) {
  auto params = TS_Stavix::CreateRoot<TSClass_SDChartParams>();
  TSClass_SDChart* chart = params->SDChart();
  struct Case {
    TCTO_DiagrammTyp Type;
    TS_Stavix* Series;
    std::vector<TS_Stavix*> ChartNodes;
  };
  // The expected nodes are collected before any type is set and compared by address. The rows
  // therefore also require that changing the type switches between existing children and does not
  // replace them.
  const Case cases[] = {
      {TCTO_DiagrammTyp::sdtTimeLine, params->TimeLineDrawSeries()->Series(),
       {chart->TimeLineChart(), params->ChartTemplate()}},
      {TCTO_DiagrammTyp::sdtXY, params->DrawSeries()->Series(), {chart->XYChart(), params->ChartTemplate()}},
      {TCTO_DiagrammTyp::sdtSingleCharts, nullptr, {chart->SingleCharts()}},
      {TCTO_DiagrammTyp::sdtRose, nullptr, {}},
      {TCTO_DiagrammTyp::sdtUnknown, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(DiagrammTypName(c.Type)));
    chart->SetChartType(c.Type);
    // The order counts: the chart, then the series if the type has an editor for them, then the
    // design. For a rose only the chart and the design remain, and the chart lists no nodes of its
    // own.
    std::vector<TS_Stavix*> expected{chart};
    if (c.Series) expected.push_back(c.Series);
    expected.push_back(params->ChartDesign());
    EXPECT_EQ(params->EditorChildNodes(), expected);
    EXPECT_EQ(chart->EditorChildNodes(), c.ChartNodes);
  }
}

TEST_F(ChartSettingsTest, APercentStackScalesTheYAxesOfATimeLineChartOnly) {
  for (TCTO_DiagrammTyp type : {TCTO_DiagrammTyp::sdtTimeLine, TCTO_DiagrammTyp::sdtXY}) {
    SCOPED_TRACE(ToUtf8(DiagrammTypName(type)));
    auto params = TS_Stavix::CreateRoot<TSClass_SDChartParams>();
    params->SDChart()->SetChartType(type);
    // The time-line settings exist whatever the chart type, so the XY run can check that its
    // unused axes were left alone.
    auto* timeLine = params->SDChart()->TimeLineChart()->As<TSClass_SDTimeLineChart>();
    ASSERT_NE(timeLine, nullptr);
    for (TSClass_SDTimeLineYAxis* y : {timeLine->LeftYAxis(), timeLine->RightYAxis()}) {
      // Both axes are drawn and start with an upper limit of 5000, far from 100, so a changed
      // limit cannot be missed.
      y->AxisParams()->SetDrawAxis(true);
      y->AxisParams()->SetUserBis(5000);
    }
    params->SetTimeLineYAxisScaleForStackPercent(false);
    // Percent shares end at 100, which replaces the 5000 in a time line; the XY chart keeps its
    // 5000.
    const double expected = type == TCTO_DiagrammTyp::sdtTimeLine ? 100 : 5000;
    EXPECT_EQ(timeLine->LeftYAxis()->AxisParams()->UserBis(), expected);
    EXPECT_EQ(timeLine->RightYAxis()->AxisParams()->UserBis(), expected);
  }
}

TEST_F(ChartSettingsTest, TemplateDefaultsAreSetOnlyWhenCreated) {
  auto tmpl = TS_Stavix::CreateRoot<TSClass_SDChartTemplate>();
  EXPECT_TRUE(tmpl->Labels()->DoDraw());
  EXPECT_FALSE(tmpl->Labels()->Font()->FontBold());
  EXPECT_TRUE(tmpl->Parameters()->Font()->FontBold());
  EXPECT_EQ(tmpl->Parameters()->Font()->FontSize(), 9);
  EXPECT_EQ(tmpl->MainDivisions()->Color(), 12632256);
  EXPECT_EQ(tmpl->HelpDivisions()->Color(), 12632256);
  EXPECT_EQ(tmpl->HelpDivisions()->Style(), 3);
  // The outer line is compared with the contour and not with fixed numbers: the two have to match,
  // whatever the contour's default is.
  EXPECT_EQ(tmpl->MainOuterLine()->Color(), tmpl->Contour()->Color());
  EXPECT_EQ(tmpl->MainOuterLine()->Style(), tmpl->Contour()->Style());
  EXPECT_FALSE(tmpl->BackGroundOpaque());
  EXPECT_EQ(tmpl->Labels()->GetUserClassName(), u"Axis labels");
  EXPECT_EQ(tmpl->Parameters()->GetUserClassName(), u"Parameter labels");
  // The sort ids do not follow the identifiers.
  EXPECT_EQ(tmpl->HelpDivisions()->SortID, 6);
  EXPECT_EQ(tmpl->MainOuterLine()->SortID, 5);
  EXPECT_EQ(tmpl->HelpOuterLine()->SortID, 7);

  // A stored template keeps what the user set.
  tmpl->Parameters()->Font()->SetFontBold(false);
  tmpl->MainDivisions()->SetColor(255);
  tmpl->HelpDivisions()->SetStyle(0);
  tmpl->Labels()->SetDoDraw(false);
  // Each changed value replaces a default checked above, and three of them are false or 0. Loading
  // must not take such a value for one that was never stored and put the default back.
  auto back = StreamRoundTrip(*tmpl);
  EXPECT_FALSE(back->Parameters()->Font()->FontBold());
  EXPECT_EQ(back->MainDivisions()->Color(), 255);
  EXPECT_EQ(back->HelpDivisions()->Style(), 0);
  EXPECT_FALSE(back->Labels()->DoDraw());
}


TEST_F(ChartSettingsTest, QuickViewSelectorsOfTheSeriesPreSelections) {
  auto params = TS_Stavix::CreateRoot<TSClass_SDChartParams>();
  TSClass_SDChartSeries* series = params->DrawSeries()->Series();
  // Every selector gets the default parameter "G"; the change checks at the end compare against
  // it.
  auto addSelector = [](TSClass_SDChartSerie* serie, const String& name) {
    TSClass_Selector* s = serie->DataSource()->PreSelection()->Selectors()->AddSelector();
    s->SetSelectorName(name);
    s->SetExpressionMacro(u"$SOIL$ = %STRINGPARAM");
    s->SetSelectorDefaultParam(u"G");
    s->SetAllowQuickConfig(true);
    return s;
  };
  TSClass_SDChartSerie* first = series->AddSerie();
  TSClass_SDChartSerie* second = series->AddSerie();
  TSClass_SDChartSerie* withoutType = series->AddSerie();
  // Passing null only asks whether there is a selector to offer; passing a list also collects
  // them.
  EXPECT_FALSE(series->HasQVSelectors(nullptr));
  addSelector(first, u"Soil");
  addSelector(second, u"Rock");
  addSelector(withoutType, u"Sand");
  // The selector "Sand" stays in the tree, but with type 0 its series no longer counts, so two of
  // the three are offered, in the order of the series.
  withoutType->DataSource()->SetDataSourceType(0);  // no pre-selection applies

  EXPECT_TRUE(series->HasQVSelectors(nullptr));
  TQVSelectorList offered;
  EXPECT_TRUE(series->HasQVSelectors(&offered));
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].first, u"Soil");
  EXPECT_EQ(offered[1].first, u"Rock");

  // The name is matched in any letter case, and "S" differs from the default "G", so this counts
  // as a change. "sand" with the same "S" does not, because the data source of its series has type
  // 0.
  EXPECT_TRUE(series->HasChangedQVSelectors(u"rock", u"S"));
  EXPECT_FALSE(series->HasChangedQVSelectors(u"sand", u"S"));
}

}  // namespace
}  // namespace stavix
