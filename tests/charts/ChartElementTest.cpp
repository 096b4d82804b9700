// The chart element: its class and children, the margins of each chart
// type, the chart coordinate systems, pages, axis lengths, the drawing of
// the background and the time line's contour on the recording device, and a
// layout holding a chart element written and read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "ChartTestSupport.h"
#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_SDChartParams.h"
#include "charts/TS_SDTimeLineChart.h"
#include "charts/TS_SDTimeLineSerie.h"
#include "charts/TS_SDChartTemplate.h"
#include "charts/TS_SDSingleCharts.h"
#include "core/AtomicFile.h"
#include "graphics/GfxRecording.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_Line.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "model/TS_Table.h"

namespace stavix {
namespace {

using charttest::StreamRoundTrip;

class ChartElementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::RegisterChartClasses();
    AddLayoutClasses();
    chart = TS_Stavix::CreateRoot<TSClass_DrawSDChart>();
    chart->SetElementPosition(100, 100, 1000, 600);
  }
  void SetType(TCTO_DiagrammTyp t) { chart->SDChart()->SetChartType(t); }
  void TextsOff() {
    chart->SDChartParams()->ChartTemplate()->Labels()->SetDoDraw(false);
    chart->SDChartParams()->ChartTemplate()->Parameters()->SetDoDraw(false);
    // The time axis' tick labels.
    auto* tl = static_cast<TSClass_SDTimeLineChart*>(chart->SDChart()->TimeLineChart());
    tl->TimeAxis()->AxisText()->SetDoDraw(false);
  }
  std::string Draw(TSL_DrawOptions opt = {}) {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    const TWO_System world = TWO_System::CreatePage(2100, 2970);
    TSL_RenderSettings render;
    chart->CalcDraw(nullptr);
    chart->DrawToDevice(&dc, nullptr, world, opt, render);
    return dc.Recording().Dump();
  }
  static TSL_DrawOptions PrinterOptions(bool noData) {
    TSL_DrawOptions opt;
    opt.OutDest = SLDT_Printer;
    opt.NoDataOther = noData;
    return opt;
  }

  StavixPtr<TSClass_DrawSDChart> chart;
};

TEST_F(ChartElementTest, ANewElementHoldsItsPlacementSettingsAndLegend) {
  ASSERT_NE(chart->Basic(), nullptr);
  ASSERT_NE(chart->SDChartParams(), nullptr);
  EXPECT_EQ(chart->Basic()->SortID, 1);
  EXPECT_EQ(chart->SDChartParams()->SortID, 3);
  EXPECT_EQ(chart->Basic()->Ident(), SLOT_ESSL);
  EXPECT_NE(chart->FLegendItems, nullptr);
  EXPECT_EQ(chart->ChartXOffset, 0);
  EXPECT_EQ(chart->GetUserClassName(), u"Measurement value graphic");
  chart->Basic()->SetElementName(u"Pie");
  EXPECT_EQ(chart->GetUserClassName(), u"Pie");
  EXPECT_EQ(chart->GetObjName(), u"Measurement value graphic");
  TSL_ProblemInfo problem;
  chart->GetProblemInfo(problem);
  EXPECT_EQ(problem.TheProblem, 1180);
  int32_t w = 0;
  double b = 1, e = 1;
  EXPECT_TRUE(chart->GetMinElWide(-1, w, b, e));
  EXPECT_EQ(w, 400);
  EXPECT_EQ(b, 0);
  SetType(TCTO_DiagrammTyp::sdtXY);
  EXPECT_EQ(chart->GetProtokoll(), u"");
  EXPECT_EQ(chart->TreeViewUI_DefaultClass(), chart->SDChartParams()->DrawSeries()->Series());
  SetType(TCTO_DiagrammTyp::sdtSingleCharts);
  EXPECT_EQ(chart->TreeViewUI_DefaultClass(), chart->SingleCharts());

  auto back = StreamRoundTrip(*chart);
  EXPECT_EQ(back->ChartType(), TCTO_DiagrammTyp::sdtSingleCharts);
  EXPECT_EQ(back->Basic()->ElementName(), u"Pie");
}

TEST_F(ChartElementTest, MarginsOfEachChartTypeWithoutTexts) {
  TextsOff();
  struct Case {
    TCTO_DiagrammTyp Type;
    int32_t X, Y, Top, TitleX, TitleY;
  };
  const Case cases[] = {
      {TCTO_DiagrammTyp::sdtXY, 40, 40, 40, 40, 40},
      {TCTO_DiagrammTyp::sdtGrain, 40, 40, 40, 40, 40},
      {TCTO_DiagrammTyp::sdtSchoeller, 40, 40, 40, 40, 40},
      {TCTO_DiagrammTyp::sdtTimeLine, 40, 40, 20, 40, 40},
      {TCTO_DiagrammTyp::sdtTri, 20, 20, 20, 0, 0},
      {TCTO_DiagrammTyp::sdtPiper, 20, 20, 20, 0, 0},
      {TCTO_DiagrammTyp::sdtSingleCharts, 20, 20, 20, 0, 0},
      {TCTO_DiagrammTyp::sdtRose, 20, 20, 20, 0, 0},
      {TCTO_DiagrammTyp::sdtUnknown, 20, 20, 20, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(DiagrammTypName(c.Type)));
    chart->XAxParamTextAbst = chart->LYAxParamTextAbst = chart->RYAxParamTextAbst = 0;
    SetType(c.Type);
    chart->CalcDraw(nullptr);
    EXPECT_EQ(chart->ChartXOffset, c.X);
    EXPECT_EQ(chart->ChartYOffset, c.Y);
    EXPECT_EQ(chart->ChartArea().Top - 100, c.Top);
    EXPECT_EQ(chart->XAxParamTextAbst, c.TitleX);
    EXPECT_EQ(chart->LYAxParamTextAbst, c.TitleY);
    EXPECT_EQ(chart->RYAxParamTextAbst, c.TitleY);
  }
}

TEST_F(ChartElementTest, LabelsAndTitlesWidenTheMargins) {
  SetType(TCTO_DiagrammTyp::sdtXY);
  chart->SDChartParams()->ChartTemplate()->Parameters()->SetDoDraw(false);
  chart->CalcDraw(nullptr);
  const int32_t withLabels = chart->ChartXOffset;
  EXPECT_GT(withLabels, 40 + 10);
  EXPECT_EQ(chart->ChartYOffset, withLabels);
  EXPECT_GT(chart->XAxParamTextAbst, 50);
  EXPECT_GT(chart->LYAxParamTextAbst, chart->XAxParamTextAbst - 10) << "\"100.00\" is wider than high";

  // Titles add the height of a line of the title font, even for empty titles.
  chart->SDChartParams()->ChartTemplate()->Parameters()->SetDoDraw(true);
  chart->CalcDraw(nullptr);
  EXPECT_GT(chart->ChartXOffset, withLabels);

  // The formation chart keeps room for its widest ion name.
  TextsOff();
  chart->SDChartParams()->ChartTemplate()->Parameters()->SetDoDraw(true);
  SetType(TCTO_DiagrammTyp::sdtGeneseBbg);
  chart->CalcDraw(nullptr);
  EXPECT_GT(chart->ChartXOffset, chart->ChartYOffset);
  EXPECT_GT(chart->ChartYOffset, 20);
}

// The range bounds are measured in the form the axis draws them: fixed
// decimals (0 to 15) with the locale's decimal separator.
TEST(ChartRangeText, FixedDecimalsWithTheLocaleSeparator) {
  Ext_Str::TLocaleSettings comma;
  comma.DecimalSeparator = u',';
  struct Case {
    double Value;
    int32_t Decimals;
    const char16_t *Dot, *Comma;
  };
  const Case cases[] = {
      {1.5, 2, u"1.50", u"1,50"},
      {100, 2, u"100.00", u"100,00"},
      {-2.24, 1, u"-2.2", u"-2,2"},
      {3.7, 0, u"4", u"4"},
      {3.7, -1, u"4", u"4"},
      {0.5, 20, u"0.500000000000000", u"0,500000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Value << " " << c.Decimals);
    EXPECT_EQ(ChartRangeText(c.Value, c.Decimals), c.Dot);
    EXPECT_EQ(ChartRangeText(c.Value, c.Decimals, comma), c.Comma);
  }
}

TEST_F(ChartElementTest, ChartCoordinateSystemsOfTheTypes) {
  TextsOff();
  // The area is 120..1080 by 120..680 (margins 20).
  SetType(TCTO_DiagrammTyp::sdtPiper);
  chart->CalcDraw(nullptr);
  auto w = chart->CreateChartWorld();
  ASSERT_NE(w, nullptr);
  const TRect vp = w->ViewPortRectangle();
  // Equal scale: the y range fills the height, the x range is centred.
  EXPECT_EQ(vp.Top, 120);
  EXPECT_EQ(vp.Bottom, 680);
  EXPECT_EQ(vp.Left - 120, 1080 - vp.Right);
  // (the viewport edges are whole page units)
  EXPECT_NEAR(w->ConXW(vp.Left), -1.02, 2e-3);
  EXPECT_NEAR(w->ConXW(vp.Right), 1.02, 2e-3);
  EXPECT_NEAR(w->ConYW(vp.Bottom), 0, 1e-9);
  EXPECT_NEAR(w->ConYW(vp.Top), 1.752, 1e-9);
  EXPECT_NEAR(double(vp.Right - vp.Left) / 2.04, double(vp.Bottom - vp.Top) / 1.752, 2.0);

  // XY charts stretch to the area.
  SetType(TCTO_DiagrammTyp::sdtXY);
  chart->CalcDraw(nullptr);
  w = chart->CreateChartWorld();
  EXPECT_EQ(w->ConWX(0), 140);
  EXPECT_EQ(w->ConWX(1), 1060);
  EXPECT_EQ(w->ConWY(0), 660);
  EXPECT_EQ(w->ConWY(1), 140);

  // Rose and circle charts have y = -1 at the top edge.
  for (TCTO_DiagrammTyp t : {TCTO_DiagrammTyp::sdtRose, TCTO_DiagrammTyp::sdtCircle}) {
    SetType(t);
    chart->CalcDraw(nullptr);
    w = chart->CreateChartWorld();
    EXPECT_EQ(w->ConWY(-1), 120);
    EXPECT_EQ(w->ConWY(1), 680);
  }

  // A triangle in a wide element is centred and keeps its shape.
  SetType(TCTO_DiagrammTyp::sdtTri);
  chart->CalcDraw(nullptr);
  w = chart->CreateChartWorld();
  const int32_t base = w->ConWX(1) - w->ConWX(0);
  EXPECT_LT(base, 960);
  EXPECT_LE(std::abs((w->ConWX(0) - 120) - (1080 - w->ConWX(1))), 1);
  EXPECT_NEAR(base * 0.866, w->ConWY(0) - w->ConWY(0.866), 1.0);

  SetType(TCTO_DiagrammTyp::sdtUnknown);
  EXPECT_EQ(chart->CreateChartWorld(), nullptr);
}

TEST_F(ChartElementTest, SingleChartsHaveOnePagePerResultRecord) {
  SetType(TCTO_DiagrammTyp::sdtSingleCharts);
  TSClass_Table* result = chart->SingleCharts()->ResultTable();
  for (int i = 0; i < 3; ++i) result->AppendRecord()->SetValue(0, u"360.0000");
  EXPECT_EQ(chart->GetPageC(), 3);
  SetType(TCTO_DiagrammTyp::sdtTimeLine);
  EXPECT_EQ(chart->GetPageC(), 1);
  // New pictures start from an empty result table.
  chart->CreateElementPictures();
  SetType(TCTO_DiagrammTyp::sdtSingleCharts);
  EXPECT_EQ(chart->GetPageC(), 0);
}

TEST_F(ChartElementTest, AxisLengthsArePublishedButTheElementKeepsItsSize) {
  TextsOff();
  SetType(TCTO_DiagrammTyp::sdtXY);
  chart->CalcDraw(nullptr);
  EXPECT_TRUE(chart->POSITION_CanChangeAxisLength());
  int32_t x = 0, y = 0;
  chart->POSITION_GetAxisLenghts(x, y);
  EXPECT_EQ(x, 920);
  EXPECT_EQ(y, 520);
  chart->POSITION_SetAxisLenghts(500, 300);
  EXPECT_EQ(chart->Basic()->XWide(), 1000);
  EXPECT_EQ(chart->Basic()->YWide(), 600);
  SetType(TCTO_DiagrammTyp::sdtTimeLine);
  chart->CalcDraw(nullptr);
  chart->POSITION_GetAxisLenghts(x, y);
  EXPECT_EQ(y, 600 - 40 - 20);
  SetType(TCTO_DiagrammTyp::sdtPiper);
  EXPECT_FALSE(chart->POSITION_CanChangeAxisLength());
}

TEST_F(ChartElementTest, FrameQueryRenamingReachesTheSeries) {
  TSClass_SDChartSeries* series = chart->SDChartParams()->DrawSeries()->Series();
  series->AddSerie()->DataSource()->SetQueryName(u"-> A");
  series->AddSerie();
  // a time-line series naming the query in another letter case follows too,
  // as the frame finds its queries in any case
  TSClass_SDTimeLineSeries* timeLine = chart->SDChartParams()->TimeLineDrawSeries()->TimeLineSeries();
  timeLine->AddSerie()->DataSource()->SetQueryName(u"-> a");
  std::vector<String> list;
  chart->DATA_HandleFrameQueryNames(u"A", u"B", &list);
  EXPECT_EQ(series->Serie(0)->DataSource()->QueryName(), u"-> B");
  EXPECT_EQ(series->Serie(1)->DataSource()->QueryName(), u"->UTQREP");
  EXPECT_EQ(timeLine->Serie(0)->DataSource()->QueryName(), u"-> B");
  EXPECT_EQ(list, (std::vector<String>{u"-> B", u"-> B"}));
  EXPECT_FALSE(chart->HasPictures());
  SetType(TCTO_DiagrammTyp::sdtXY);
  series->Serie(1)->Pictures()->AppendRecord();
  EXPECT_TRUE(chart->HasPictures());
  chart->ClearElementPictures();
  EXPECT_FALSE(chart->HasPictures());
}

// The drawing on the recording device: the white background of the element
// when opaque and, for a time line whose time range cannot be calculated,
// only the contour lines of its chart area.
TEST_F(ChartElementTest, DrawsBackgroundAndTheTimeLineContour) {
  // The element covers 100..1100 by 100..700 (boxes end one past the edge).
  const std::string background = "SelectPen style=5 cosmetic width=0 color=000000\n"
                                 "SelectBrush style=0 color=FFFFFF\n"
                                 "Rectangle 100 100 1101 701\n"
                                 "SelectBrush style=0 color=FFFFFF\n"
                                 "SelectPen style=0 cosmetic width=0 color=000000\n";
  auto line = [](int a, int b, int c, int d) {
    return "SelectPen style=0 geometric width=1 color=000000\n"
           "MoveTo " + std::to_string(a) + " " + std::to_string(b) + "\n"
           "LineTo " + std::to_string(c) + " " + std::to_string(d) + "\n"
           "SelectPen style=0 cosmetic width=0 color=000000\n";
  };
  TextsOff();
  SetType(TCTO_DiagrammTyp::sdtTimeLine);
  auto* tl = static_cast<TSClass_SDTimeLineChart*>(chart->SDChart()->TimeLineChart());
  tl->LeftYAxis()->SetDrawTicks(false);
  tl->TimeAxis()->AxisRange()->SetStartType(tiaxt_relativ);
  tl->TimeAxis()->AxisRange()->SetEndType(tiaxt_relativ);
  // The time-line area inside margins of 40 (20 at the top): bottom, left and right lines.
  const std::string contour = line(140, 660, 1060, 660) + line(140, 660, 140, 120) + line(1060, 660, 1060, 120);
  EXPECT_EQ(Draw(PrinterOptions(false)), contour);

  chart->SDChartParams()->ChartTemplate()->SetBackGroundOpaque(true);
  EXPECT_EQ(Draw(PrinterOptions(true)), background + contour);

  // A contour of style 0 draws no lines.
  chart->SDChartParams()->ChartTemplate()->Contour()->SetStyle(0);
  EXPECT_EQ(Draw(PrinterOptions(false)), background);

  // Unknown and rose charts draw nothing but the background.
  for (TCTO_DiagrammTyp t : {TCTO_DiagrammTyp::sdtUnknown, TCTO_DiagrammTyp::sdtRose}) {
    SetType(t);
    EXPECT_EQ(Draw(PrinterOptions(true)), background) << ToUtf8(DiagrammTypName(t));
  }

  // On the screen the drawing goes through the element's buffer.
  SetType(TCTO_DiagrammTyp::sdtTimeLine);
  const std::string screen = Draw(TSL_DrawOptions{});
  ASSERT_NE(chart->ScreenBuffer(), nullptr);
  EXPECT_EQ(chart->ScreenBuffer()->Records.size(), 5u);
  EXPECT_NE(screen.find("RestoreDC"), std::string::npos) << screen;

  // Pie charts take the background of their own template and draw their
  // circle instead of a frame.
  SetType(TCTO_DiagrammTyp::sdtSingleCharts);
  const std::string pie = Draw(PrinterOptions(true));
  EXPECT_EQ(pie.find("Rectangle"), std::string::npos) << pie;
  EXPECT_NE(pie.find("Arc "), std::string::npos) << pie;
  chart->SingleCharts()->ChartTemplateSingleCharts()->SetBackGroundOpaque(true);
  EXPECT_EQ(Draw(PrinterOptions(false)).substr(0, background.size()), background);
}

// The time line measures its y range texts as the axis charts do: the
// height of a lower bound, the width and height of an upper bound, so a wide
// lower bound does not widen the margins.
TEST_F(ChartElementTest, TheLowerYBoundsOfATimeLineCountByTheirHeight) {
  TextsOff();
  chart->SDChartParams()->ChartTemplate()->Labels()->SetDoDraw(true);
  SetType(TCTO_DiagrammTyp::sdtTimeLine);
  auto* tl = static_cast<TSClass_SDTimeLineChart*>(chart->SDChart()->TimeLineChart());
  auto margins = [&](double lower) {
    for (TSClass_SDTimeLineYAxis* y : {tl->LeftYAxis(), tl->RightYAxis()}) {
      y->AxisParams()->SetUserVon(lower);
      y->AxisParams()->SetUserBis(1);
    }
    chart->CalcDraw(nullptr);
    return chart->ChartXOffset;
  };
  EXPECT_EQ(margins(-1234567), margins(0));
}

// A time line validates the ranges of both y axes before it draws, also of
// an axis that draws no ticks: a range of one value is widened.
TEST_F(ChartElementTest, ATimeLineChecksTheRangesOfItsYAxesBeforeDrawing) {
  TextsOff();
  SetType(TCTO_DiagrammTyp::sdtTimeLine);
  auto* tl = static_cast<TSClass_SDTimeLineChart*>(chart->SDChart()->TimeLineChart());
  for (TSClass_SDTimeLineYAxis* y : {tl->LeftYAxis(), tl->RightYAxis()}) {
    y->SetDrawTicks(false);
    y->AxisParams()->SetUserRange(false);
    y->AxisParams()->GesamtMin = y->AxisParams()->GesamtMax = 5;
  }
  Draw(PrinterOptions(false));
  for (TSClass_SDTimeLineYAxis* y : {tl->LeftYAxis(), tl->RightYAxis()}) {
    EXPECT_DOUBLE_EQ(y->AxisParams()->GesamtMin, 4.5);
    EXPECT_GT(y->AxisParams()->GesamtMax, 5);
  }
}

TEST_F(ChartElementTest, ALayoutHoldingAChartElementReadsBack) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("stavix-chart-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const String file = FromUtf8((dir / "chart.SLO").string());
  const String again = FromUtf8((dir / "again.SLO").string());

  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  doc->SetIsLayout(true);
  auto* e = static_cast<TSClass_DrawSDChart*>(
      doc->GraphicObjects()->AddClassToCollection(TSClass_DrawSDChart::StaticClassInfo()));
  e->SetElementPosition(100, 200, 800, 600);
  e->Basic()->SetElementName(u"Ions");
  e->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtSingleCharts);
  TSClass_SingleChartParams* params = e->SingleCharts()->SingleChartParams();
  params->AddParam(u"$CA$")->SetTitle(u"Calcium");
  params->AfterUserAddCollectionItem();
  e->SDChartParams()->DrawSeries()->Series()->AddSerie()->DataSource()->SetQueryName(u"-> Samples");
  doc->SaveToFile(file);

  auto back = TS_Stavix::CreateRoot<TSClass_Graphic>();
  back->LoadFromFileExt(file);
  ASSERT_EQ(back->GraphicObjects()->Count(), 1);
  auto* read = dynamic_cast<TSClass_DrawSDChart*>(back->GraphicObjects()->Element(0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Basic()->ElementName(), u"Ions");
  EXPECT_EQ(read->Basic()->Ident(), SLOT_ESSL);
  EXPECT_EQ(read->ChartType(), TCTO_DiagrammTyp::sdtSingleCharts);
  ASSERT_EQ(read->SingleCharts()->SingleChartParams()->Count(), 1);
  EXPECT_EQ(read->SingleCharts()->SingleChartParams()->Param(0)->Title(), u"Calcium");
  EXPECT_EQ(read->SDChartParams()->GetFrameQueryName(), u"-> Samples");
  // The chart kinds not built yet keep their stored trees: the same bytes again.
  back->SaveToFile(again);
  EXPECT_EQ(ReadWholeFile(ToUtf8(again)), ReadWholeFile(ToUtf8(file)));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace stavix
