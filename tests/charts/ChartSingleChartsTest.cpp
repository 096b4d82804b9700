// The single charts: shares and angles of one record (with the correction
// to a full circle), the result record, the pie and bar coordinates, the
// chart made of a table's statistics, the parameters' fill colours from the
// palette and the measurement series' use of the parameters.
#include <gtest/gtest.h>

#include <vector>

#include "ChartTestSupport.h"
#include "charts/TS_SDChartParams.h"
#include "charts/TS_SDSingleCharts.h"
#include "charts/TS_SDChartTemplate.h"
#include "core/TSE_ViewHandlers.h"
#include "graphics/TS_ColorPalette.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_SignOutLine.h"
#include "measurements/MesDiagramSeries.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {
namespace {

using charttest::StreamRoundTrip;

// Turns the values of a parameter list into whole-degree angles and those into pie points and bar
// corners. SetValues fills the shared list and calculates the angles, while AngleRecord supplies
// the one-record table from which the coordinate methods read their angles. The statistic tests
// take the longer way, from formulas over a table to one result record. The remaining tests cover
// palette colours, displayed names and what a stored chart keeps. The list is new for each test,
// but loops within a test reuse it and have to empty it first.
class SingleChartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::RegisterChartClasses();
    params = TS_Stavix::CreateRoot<TSClass_SingleChartParams>();
  }
  void SetValues(const std::vector<double>& values) {
    while (params->Count() > 0) params->AtFree(0);
    // The formula stays empty because the value is set directly and no record is evaluated.
    for (double v : values) params->AddParam(u"")->Value = v;
    // Has to follow the loop: each angle is a share of the sum, which is known only when all
    // values are in.
    params->CalculateAngles();
  }
  std::vector<double> Angles() const {
    std::vector<double> a;
    for (int i = 0; i < params->Count(); ++i) a.push_back(params->Param(i)->Angle);
    return a;
  }
  // A record holding the angles in fields 0, 1, ...
  StavixPtr<TSClass_Table> AngleRecord(const std::vector<double>& angles) {
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    // The record belongs to the table, so the helper returns the table; callers keep it alive
    // while they use the record.
    TSClass_Record* r = t->AppendRecord();
    for (size_t i = 0; i < angles.size(); ++i) r->SetValueReal(int(i), angles[i], 4);
    return t;
  }

  StavixPtr<TSClass_SingleChartParams> params;
};

// Pie angles and bar heights of the same values, one row per case. The
// angles of the positive values always close the circle; without a
// positive value nothing is drawn.
TEST_F(SingleChartsTest, AnglesAndBarsOfOneRecord) {
  struct Case {
    const char* Name;
    std::vector<double> Values;
    std::vector<double> Angles;
    bool Bars;
    std::vector<int32_t> BarTops;  // yp2 of each bar at y 1000, dy 360
  };
  // Seven equal values give 51.43 degrees, rounded to 51; the sum is 357, and the last three get
  // one degree more. Eleven give 32.73, rounded to 33; the sum is 363, and the last three lose
  // one. For 1 and 79 the shares 4.5 and 355.5 go to the even 4 and 356, which already make 360.
  const Case cases[] = {
      {"three equal", {1, 1, 1}, {120, 120, 120}, true, {640, 640, 640}},
      {"seven equal: 51 each and the remainder spread", {1, 1, 1, 1, 1, 1, 1},
       {51, 51, 51, 51, 52, 52, 52}, true, {647, 647, 647, 647, 640, 640, 640}},
      {"negatives and zeros take no share", {5, 0, -2}, {360, 0, 0}, true, {640, 1000, 1000}},
      {"all zero draws nothing", {0, 0, 0}, {0, 0, 0}, false, {1000, 1000, 1000}},
      {"one degree too many comes off the largest", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
       {33, 33, 33, 33, 33, 33, 33, 33, 32, 32, 32}, true, {}},
      {"halves round to even", {1, 79}, {4, 356}, true, {996, 640}},
      {"one value", {0.001}, {360}, true, {640}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetValues(c.Values);
    EXPECT_EQ(Angles(), c.Angles);
    double sum = 0;
    for (double a : Angles()) sum += a;
    EXPECT_EQ(sum, c.Bars ? 360 : 0);

    auto record = AngleRecord(c.Angles);
    // The largest angle gets the full height of 360, so its top is 1000 - 360 = 640. With 52 as
    // the largest, 51 gives 353 and a top of 647. If all angles are 0 the call returns false and
    // the tops stay on the base line at 1000.
    EXPECT_EQ(params->RecalcCoordinatesBar(*record->GetRecord(0), 0, 1000, 700, 360), c.Bars);
    // The case of eleven values lists no tops; its angles and the return value have been checked
    // by now.
    if (c.BarTops.empty()) continue;
    std::vector<int32_t> tops;
    for (int i = 0; i < params->Count(); ++i) tops.push_back(params->Param(i)->yp2);
    EXPECT_EQ(tops, c.BarTops);
  }
}

TEST_F(SingleChartsTest, SharesAndTheResultRecord) {
  SetValues({1, 1, 1});
  // The share keeps its fraction, unlike the angle, which is a whole number of degrees.
  EXPECT_NEAR(params->Param(0)->PercentValue, 33.3333, 1e-4);
  auto out = TS_Stavix::CreateRoot<TSClass_Table>();
  TSClass_Record* r = out->AppendRecord();
  // Writes the angle of each parameter into the field with the same index, with four decimals.
  // Three parameters fill fields 0 to 2, so field 3 stays empty.
  params->AttachResultsToRecord(*r);
  EXPECT_EQ(r->GetValue(0), u"120.0000");
  EXPECT_EQ(r->GetValue(2), u"120.0000");
  EXPECT_EQ(r->GetValue(3), u"");
}

TEST_F(SingleChartsTest, PieBoundaryPointsRunCounterClockwiseFromTheTop) {
  SetValues({1, 1, 2});
  auto record = AngleRecord({90, 90, 180});
  // The centre is (100, 100), the radius 50, and y grows downwards. The first slice runs from the
  // top (100, 50) to the left (50, 100), the second on to the bottom (100, 150), and the half
  // circle returns to the top. Each slice starts exactly where the one before ended, so no gap can
  // open.
  params->RecalcCoordinatesPie(*record->GetRecord(0), 100, 100, 50);
  struct P {
    int32_t x1, y1, x2, y2;
    bool operator==(const P&) const = default;
  };
  std::vector<P> got;
  for (int i = 0; i < 3; ++i) {
    const TSClass_SingleChartParam* p = params->Param(i);
    got.push_back({p->xp1, p->yp1, p->xp2, p->yp2});
  }
  EXPECT_EQ(got, (std::vector<P>{{100, 50, 50, 100}, {50, 100, 100, 150}, {100, 150, 100, 50}}));
}

TEST_F(SingleChartsTest, BarsShareTheWidthAndScaleToTheLargestAngle) {
  SetValues({1, 2, 1});
  auto record = AngleRecord({90, 180, 90});
  // The width per bar is a whole number, 301 div 3 = 100, so the last bar ends at 310 and one unit
  // stays unused. Heights follow the largest angle: 180 gets 200 and a top of 300, 90 gets 100 and
  // a top of 400.
  ASSERT_TRUE(params->RecalcCoordinatesBar(*record->GetRecord(0), 10, 500, 301, 200));
  const TSClass_SingleChartParam* p0 = params->Param(0);
  const TSClass_SingleChartParam* p2 = params->Param(2);
  EXPECT_EQ(p0->xp1, 10);
  EXPECT_EQ(p0->xp2, 110);  // 301 div 3
  EXPECT_EQ(p2->xp2, 310);
  EXPECT_EQ(p0->yp1, 500);
  EXPECT_EQ(p0->yp2, 400);
  EXPECT_EQ(params->Param(1)->yp2, 300);
}

TEST_F(SingleChartsTest, StatisticTableBuildsOneChart) {
  auto in = TS_Stavix::CreateRoot<TSClass_Table>();
  in->FieldDefs()->AddField(u"CA", u"N", 10, 2);
  in->FieldDefs()->AddField(u"MG", u"N", 10, 2);
  for (auto [ca, mg] : {std::pair{u"1", u"3"}, std::pair{u"2", u"3"}, std::pair{u"3", u"3"}}) {
    TSClass_Record* r = in->AppendRecord();
    r->SetValue(0, ca);
    r->SetValue(1, mg);
  }
  struct Case {
    const char* Name;
    std::vector<String> Formulas;
    bool Result;
    std::vector<String> Row;
  };
  // In the first row the shares are 2/5 and 3/5 of 360, that is 144 and 216. The sums 6 and 9 give
  // the same angles, and an unknown field counts as 0. The first formula must name a statistic,
  // since later ones can only take over an earlier one. An empty list still succeeds and leaves
  // one record without values.
  const Case cases[] = {
      // means 2 and 3 (the second takes the first's statistic), sum of CA 6
      {"means", {u"$CA@MEAN()$", u"$MG$"}, true, {u"144.0000", u"216.0000"}},
      {"sums", {u"$CA@SUM()$", u"$MG@SUM()$", u"$NOFIELD@SUM()$"}, true, {u"144.0000", u"216.0000", u"0.0000"}},
      {"no statistic in the first", {u"$CA$", u"$MG@SUM()$"}, false, {}},
      {"empty list", {}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    while (params->Count() > 0) params->AtFree(0);
    for (const String& f : c.Formulas) params->AddParam(f);
    auto out = TS_Stavix::CreateRoot<TSClass_Table>();
    EXPECT_EQ(params->PrepareStatisticTable(*in, *out), c.Result);
    if (!c.Result) {
      // On failure the output must stay untouched, without even an empty record.
      EXPECT_EQ(out->RecordCount(), 0);
      continue;
    }
    ASSERT_EQ(out->RecordCount(), 1);
    std::vector<String> row;
    for (size_t i = 0; i < c.Row.size(); ++i) row.push_back(out->GetRecord(0)->GetValue(int(i)));
    EXPECT_EQ(row, c.Row);
  }
}

TEST_F(SingleChartsTest, TheMeasurementSeriesTakeTheStatisticChartInsteadOfOneChartPerRecord) {
  auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
  rows->FieldDefs()->AddField(u"CA", u"N", 10, 2);
  for (const char16_t* v : {u"1", u"2"}) rows->AppendRecord()->SetValue(0, v);
  params->AddParam(u"$CA@MAX()$");
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  // The measurement code sees the parameters only through this interface, so the test calls it the
  // same way.
  ISingleChartParams& seam = *params;
  AppendSingleChartsValues(*rows, seam, *result);
  // Two records go in and one comes out. The single parameter has the whole sum, so its angle is
  // 360 whatever the maximum is.
  ASSERT_EQ(result->RecordCount(), 1);
  EXPECT_EQ(result->GetRecord(0)->GetValue(0), u"360.0000");
}

TEST_F(SingleChartsTest, AddedParametersTakeTheirFillFromThePalette) {
  const TSClass_ColorPalette& palette = StandardColorPalette();
  // The user adds them in the collection's list.
  TSE_MemoryListViewHandler list;
  // The list has to be built before items are added through the list functions used below.
  params->ListViewUI_Build(&list);
  std::vector<uint32_t> colors;
  for (int i = 0; i < 15; ++i) {
    ASSERT_NE(params->ListViewUI_AddItem(TSClass_SingleChartParam::StaticClassInfo(), -1, nullptr), nullptr);
    colors.push_back(params->Param(i)->SignOutLine()->Sign()->Colors()->SignColor());
  }
  // The palette entry depends on the position: 0 takes entry 9, 6 takes 8 and 13 takes 1. Position
  // 14 starts again at entry 9, so the colours repeat after 14 parameters.
  EXPECT_EQ(colors[0], palette.GetColor(9));
  EXPECT_EQ(colors[6], palette.GetColor(8));
  EXPECT_EQ(colors[13], palette.GetColor(1));
  EXPECT_EQ(colors[14], colors[0]);
  EXPECT_EQ(TSClass_SingleChartParams::PaletteIndexOfPosition(14), 9);

  // A palette without that entry changes nothing.
  auto small = TS_Stavix::CreateRoot<TSClass_ColorPalette>();
  small->AddColor(u"Only", 0x123456);
  // Position 0 asks for entry 9, which a palette of one colour does not have, so the parameter
  // keeps its earlier colour.
  params->AssignPaletteColor(0, *small);
  EXPECT_EQ(params->Param(0)->SignOutLine()->Sign()->Colors()->SignColor(), colors[0]);
}

TEST_F(SingleChartsTest, ParameterNamesAndSettingsDefaults) {
  TSClass_SingleChartParam* p = params->AddParam(u"");
  // The title goes before the formula, and the formula before the general name; each step below
  // adds the next stronger one.
  EXPECT_EQ(p->GetUserClassName(), u"Parameter");
  p->SetFormula(u"$CA$");
  EXPECT_EQ(p->GetUserClassName(), u"$CA$");
  p->SetTitle(u"Calcium");
  EXPECT_EQ(p->GetUserClassName(), u"Calcium");
  EXPECT_TRUE(p->SignOutLine()->Sign()->Colors()->Transparent());

  auto single = TS_Stavix::CreateRoot<TSClass_SDSingleCharts>();
  EXPECT_EQ(single->ChartType(), TSDChartType::sdpie);
  EXPECT_EQ(single->GetImageIndex(), 261);
  single->SetChartType(TSDChartType::sdbar);
  EXPECT_EQ(single->GetImageIndex(), 262);
  single->SingleChartParams()->AddParam(u"$CA$")->SetTitle(u"Ca");
  // This record exists only so that the copy can show that results are not stored, while the
  // parameters are.
  single->ResultTable()->AppendRecord();
  auto back = StreamRoundTrip(*single);
  EXPECT_EQ(back->ChartType(), TSDChartType::sdbar);
  ASSERT_EQ(back->SingleChartParams()->Count(), 1);
  EXPECT_EQ(back->SingleChartParams()->Param(0)->Title(), u"Ca");
  EXPECT_EQ(back->ResultTable()->RecordCount(), 0);

  auto symbol = TS_Stavix::CreateRoot<TSClass_UserSymbol>();
  EXPECT_EQ(symbol->RXPos(), 0.5);
  EXPECT_EQ(symbol->RYWide(), 0.5);
  EXPECT_EQ(symbol->GetUserClassName(), u"Symbol");
  EXPECT_NE(symbol->Symbol(), nullptr);
}

}  // namespace
}  // namespace stavix
