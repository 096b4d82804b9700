// Single charts (pie and bar) drawn by the chart element, the circle chart
// drawn on the recording device, and the rose chart's sectors, classes,
// rings and bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ChartTestSupport.h"
#include "ExportedBlockNames.h"
#include "OnePageTestDocument.h"
#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_AngleParam.h"
#include "charts/TS_SDChartAxes.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_SDChartCircle.h"
#include "charts/TS_SDChartParams.h"
#include "charts/TS_SDChartTemplate.h"
#include "charts/TS_SDSingleCharts.h"
#include "charts/TS_ValueAxis.h"
#include "core/EXT_REG.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_SymbolLib.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"

namespace stavix {

// A one-page document whose active page a test chooses.
class ChartPageTestDocument : public OnePageTestDocument {
  STAVIX_CLASS(ChartPageTestDocument, OnePageTestDocument)
 public:
  int32_t ActiveGraphPage() const override { return Page; }
  int32_t Page = 1;
};
inline STAVIX_IMPLEMENT_CLASS(ChartPageTestDocument, OnePageTestDocument)

namespace {

using charttest::StreamRoundTrip;

// The records of one kind in a dump, each as its numbers.
std::vector<std::vector<long>> RecordsOf(const std::string& dump, const std::string& kind) {
  std::vector<std::vector<long>> out;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(kind + " ", 0) != 0) continue;
    std::istringstream in(line.substr(kind.size()));
    std::vector<long> numbers;
    long v = 0;
    while (in >> v) numbers.push_back(v);
    out.push_back(numbers);
  }
  return out;
}

class ChartKindsDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::RegisterChartClasses();
    chart = TS_Stavix::CreateRoot<TSClass_DrawSDChart>();
    chart->ParentStavix = doc.get();
    chart->SDChartParams()->ChartTemplate()->Labels()->SetDoDraw(false);
    chart->SDChartParams()->ChartTemplate()->Parameters()->SetDoDraw(false);
  }
  std::string Draw() {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    const TWO_System world = TWO_System::CreatePage(2100, 2970);
    TSL_RenderSettings render;
    TSL_DrawOptions opt;
    opt.OutDest = SLDT_Printer;
    opt.NoDataOther = true;
    chart->CalcDraw(nullptr);
    chart->DrawToDevice(&dc, nullptr, world, opt, render);
    return dc.Recording().Dump();
  }
  // Single-chart parameters with solid fills and one result record per row
  // of values (the angles the calculation stores).
  void SingleChart(TSDChartType type, const std::vector<std::vector<double>>& records) {
    chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtSingleCharts);
    TSClass_SDSingleCharts* single = chart->SingleCharts();
    single->SetChartType(type);
    const uint32_t colors[] = {0x0000FF, 0x00FF00, 0xFF0000};
    for (size_t i = 0; i < records.front().size(); ++i)
      single->SingleChartParams()->AddParam(u"")->SignOutLine()->SetSolidSingleColor(colors[i % 3]);
    for (const std::vector<double>& values : records) {
      TSClass_Record* r = single->ResultTable()->AppendRecord();
      for (size_t i = 0; i < values.size(); ++i) r->SetValueReal(int(i), values[i], 4);
    }
  }

  StavixPtr<ChartPageTestDocument> doc = TS_Stavix::CreateRoot<ChartPageTestDocument>();
  StavixPtr<TSClass_DrawSDChart> chart;
};

TEST_F(ChartKindsDrawTest, PieInTheSquareAroundTheElementCentre) {
  chart->SetElementPosition(100, 100, 800, 600);
  SingleChart(TSDChartType::sdpie, {{90, 0, 270}});
  const std::string dump = Draw();
  // Two segments (the parameter of angle 0 draws none), then the circle.
  const auto pies = RecordsOf(dump, "Pie");
  ASSERT_EQ(pies.size(), 2u) << dump;
  for (const auto& pie : pies) {
    ASSERT_EQ(pie.size(), 8u);
    // The box from (200, 100) to (800, 700), one past on the device.
    EXPECT_EQ((std::vector<long>{pie[0], pie[1], pie[2], pie[3]}), (std::vector<long>{200, 100, 801, 701}));
  }
  // The first segment starts at the top of the circle.
  EXPECT_EQ(pies[0][4], 500);
  EXPECT_EQ(pies[0][5], 100);
  const auto arcs = RecordsOf(dump, "Arc");
  ASSERT_EQ(arcs.size(), 1u) << dump;
  EXPECT_EQ(arcs[0], (std::vector<long>{200, 100, 801, 701, 200, 100, 200, 100}));
  // No frame of the chart area and no placeholder.
  EXPECT_TRUE(RecordsOf(dump, "Rectangle").empty()) << dump;
}

TEST_F(ChartKindsDrawTest, BarsFillTheElementWithoutCircle) {
  chart->SetElementPosition(100, 100, 800, 600);
  SingleChart(TSDChartType::sdbar, {{90, 0, 270}});
  const std::string dump = Draw();
  EXPECT_EQ(RecordsOf(dump, "Rectangle").size(), 2u) << dump;
  EXPECT_TRUE(RecordsOf(dump, "Arc").empty());
  EXPECT_TRUE(RecordsOf(dump, "Pie").empty());
  // A third of the width each, standing on the element's bottom edge (700),
  // the tallest reaching its top edge (100); the empty bar is left out.
  const auto bars = RecordsOf(dump, "Rectangle");
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0], (std::vector<long>{100, 700, 367, 501}));
  EXPECT_EQ(bars[1], (std::vector<long>{632, 700, 899, 101}));
}

TEST_F(ChartKindsDrawTest, RecordOfThePage) {
  struct Case {
    int32_t Page;
    int Count, Record;
  };
  const Case cases[] = {{1, 1, 0}, {3, 1, 0}, {3, 2, -1}, {2, 2, 1}, {1, 0, -1}, {1, 3, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(TSClass_DrawSDChart::SingleChartRecordOfPage(c.Page, c.Count), c.Record) << c.Page << " " << c.Count;
  // One record is drawn on every page, of two records page 3 draws none.
  chart->SetElementPosition(100, 100, 800, 600);
  SingleChart(TSDChartType::sdpie, {{360}});
  doc->Page = 3;
  EXPECT_EQ(RecordsOf(Draw(), "Pie").size(), 1u);
  chart->SingleCharts()->ResultTable()->AppendRecord()->SetValueReal(0, 360, 4);
  const std::string dump = Draw();
  EXPECT_TRUE(RecordsOf(dump, "Pie").empty());
  EXPECT_EQ(RecordsOf(dump, "Arc").size(), 1u);  // the circle stays
}

// Into an export group: the template group of the element, then the
// series group of the bars and the template group of the pie's circle.
TEST_F(ChartKindsDrawTest, ExportGroupsOfPieAndBars) {
  chart->SetElementPosition(100, 100, 800, 600);
  SingleChart(TSDChartType::sdpie, {{90, 270}});
  const TWO_System world = TWO_System::CreatePage(2100, 2970);
  TSL_DrawOptions opt;
  opt.OutDest = SLDT_Printer;
  chart->CalcDraw(nullptr);
  TGrfExpRecorder pie;
  chart->IntDrawToDevice(nullptr, &pie, world, opt, TSL_RenderSettings{});
  const std::vector<std::string> names = ExportedBlockNames(pie);
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "ChartTemplate");
  EXPECT_NE(std::find(names.begin() + 1, names.end(), "ChartTemplate"), names.end());
  bool arc = false;
  std::function<void(const TGrfExpRecorder&)> scan = [&](const TGrfExpRecorder& g) {
    for (const std::string& item : g.Items) arc = arc || item.rfind("Arc", 0) == 0;
    for (const auto& child : g.Groups) scan(*child);
  };
  scan(pie);
  EXPECT_TRUE(arc);
  chart->SingleCharts()->SetChartType(TSDChartType::sdbar);
  TGrfExpRecorder bars;
  chart->IntDrawToDevice(nullptr, &bars, world, opt, TSL_RenderSettings{});
  const std::vector<std::string> barNames = ExportedBlockNames(bars);
  EXPECT_NE(std::find(barNames.begin(), barNames.end(), "ChartSeries"), barNames.end());
}

class CircleChartTest : public ChartKindsDrawTest {
 protected:
  void SetUp() override {
    ChartKindsDrawTest::SetUp();
    chart->SetElementPosition(100, 100, 1000, 1000);
    chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtCircle);
    circle = chart->SDChart()->CircleChart()->As<TSClass_SDChartCircle>();
    ASSERT_NE(circle, nullptr);
    TSClass_ValueAxisParams* axis = circle->SDChartAxisCircle()->AxisParams();
    axis->SetUserRange(true);
    axis->SetUserVon(0);
    axis->SetUserBis(100);
    serie = chart->SDChartParams()->DrawSeries()->Series()->AddSerie();
    serie->Symbol()->SetXWide(20);
    serie->Symbol()->SetYWide(20);
  }
  void AddPoint(double x, double y) {
    TSClass_Record* r = serie->Pictures()->AppendRecord();
    r->SetValueReal(0, x, 6);
    r->SetValueReal(1, y, 6);
  }

  TSClass_SDChartCircle* circle = nullptr;
  TSClass_SDChartSerie* serie = nullptr;
};

TEST_F(CircleChartTest, SettingsOfTheCircleAndTheRose) {
  EXPECT_EQ(circle->GetUserClassName(), u"Circle diagram");
  EXPECT_EQ(circle->SDChartAxisCircle()->GetUserClassName(), u"Radius");
  ASSERT_NE(circle->AngleParam(), nullptr);
  EXPECT_TRUE(circle->AngleParam()->IsCircleChart());
  TSClass_SDChartRose* rose = chart->SDChart()->RoseChart()->As<TSClass_SDChartRose>();
  ASSERT_NE(rose, nullptr);
  EXPECT_EQ(rose->GetUserClassName(), u"Rosechart");
  EXPECT_EQ(rose->ValueParam()->GetUserClassName(), u"Measurement parameter");
  const TSClass_Chart_ValueLegend* legend = rose->Legend();
  EXPECT_TRUE(legend->DrawLegend());
  EXPECT_EQ(legend->XOffset(), 12);
  EXPECT_EQ(legend->XWidth(), 30);
  EXPECT_EQ(legend->YHeight(), 300);
  EXPECT_EQ(legend->Decimals(), 1);
  EXPECT_EQ(legend->Align(), 2);
  rose->AngleParam()->SetFormula(u"$WAS:DIR$");
  rose->ValueParam()->SetFormula(u"$WAS:VEL$ + $LFM:X$");
  std::vector<String> types;
  rose->GetUsedDatTypes(types);
  EXPECT_EQ(types, (std::vector<String>{u"WAS", u"LFM"}));

  rose->ValueParam()->SetTitle(u"Velocity");
  auto back = StreamRoundTrip(*chart->SDChart());
  const TSClass_SDChartRose* rose2 = back->RoseChart()->As<TSClass_SDChartRose>();
  ASSERT_NE(rose2, nullptr);
  EXPECT_EQ(rose2->ValueParam()->Title(), u"Velocity");
  EXPECT_EQ(rose2->AngleParam()->Formula(), u"$WAS:DIR$");
}

// Points inside -1 <= x <= 1 are drawn, mirrored: x = -1 at the right edge
// of the circle; the symbols are centred on the points.
TEST_F(CircleChartTest, PointsOnTheCircle) {
  chart->SDChartParams()->ChartTemplate()->Contour()->SetStyle(0);
  chart->SDChartParams()->ChartTemplate()->MainDivisions()->SetStyle(0);
  chart->SDChartParams()->ChartTemplate()->HelpDivisions()->SetStyle(0);
  serie->SDChartLineConnection()->SetDrawConnection(true);
  serie->SDChartLineConnection()->Line()->SetStyle(1);
  AddPoint(-1, 0);
  AddPoint(1.2, 0);  // outside: not drawn, not connected
  AddPoint(0, 0);
  const std::string dump = Draw();
  chart->CalcDraw(nullptr);
  const std::unique_ptr<TWO_System> world = chart->CreateChartWorld();
  const long cx = world->ConWX(0), cy = world->ConWY(0), r = world->ConWS(1);
  // the connection: one line from the right edge to the centre
  std::vector<std::string> polys;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Polyline ", 0) == 0) polys.push_back(line.substr(9));
  ASSERT_EQ(polys.size(), 1u) << dump;
  EXPECT_EQ(polys[0], std::to_string(cx + r) + "," + std::to_string(cy) + " " + std::to_string(cx) + "," +
                          std::to_string(cy));
}

// A point whose place lies beyond any page is left out, as one outside the
// circle is, and the rest of the chart is drawn as without it.
TEST_F(CircleChartTest, APointFarBeyondThePageIsNotDrawn) {
  serie->PointLabel()->As<TSClass_SDChartPointLabel>()->SetDrawLabel(true);
  AddPoint(0.5, 0.5);
  serie->Pictures()->GetRecord(0)->SetValue(2, u"A");
  const std::string without = Draw();
  AddPoint(0, 1e12);
  serie->Pictures()->GetRecord(1)->SetValue(2, u"far");
  EXPECT_EQ(Draw(), without);
}

// The connection of a series is drawn in its curve style: a spline through
// three points is drawn in more than two pieces.
TEST_F(CircleChartTest, TheConnectionFollowsItsCurveStyle) {
  chart->SDChartParams()->ChartTemplate()->Contour()->SetStyle(0);
  chart->SDChartParams()->ChartTemplate()->MainDivisions()->SetStyle(0);
  chart->SDChartParams()->ChartTemplate()->HelpDivisions()->SetStyle(0);
  TSClass_SDChartLineConnection* connection = serie->SDChartLineConnection();
  connection->SetDrawConnection(true);
  connection->Line()->SetStyle(1);
  connection->PolyCurve()->SetPolyCurveType(tspdt_spline);
  connection->PolyCurve()->SetSplineQuality(8);
  AddPoint(-0.5, 0);
  AddPoint(0, 0.5);
  AddPoint(0.5, 0);
  const std::string dump = Draw();
  // the segments drawn: lines, and the pieces of polylines
  size_t segments = RecordsOf(dump, "LineTo").size();
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Polyline ", 0) == 0) segments += size_t(std::count(line.begin(), line.end(), ',')) - 1;
  EXPECT_GT(segments, 2u) << dump;
}

// The series symbols are drawn with the render settings of the drawing: a
// print that draws white as hollow puts no white box behind them.
TEST_F(CircleChartTest, SymbolsFollowTheRenderSettings) {
  namespace fs = std::filesystem;
  AddSymbolLibClasses();
  const fs::path dir = fs::temp_directory_path() / ("stavix-circlesymbols-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  SetSettingsFileName((dir / "settings.ini").string());
  auto boxes = [] {
    auto lib = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
    int32_t line = 0;
    lib->CreateFromASCII({u"[Box#5]", u"FullRectangle=0,0,100,100"}, line);
    return lib;
  };
  auto standard = boxes();
  standard->SetDescriptor(u"STAVDEF");
  standard->SaveStavixClassToFile((dir / "STAVDEF.SYM").string());
  CreateSymbolRegistry(FromUtf8(dir.string() + "/"));
  SymbolRegistry()->RefreshSymbolLib(u"SYMS", boxes());
  chart->SDChartParams()->ChartTemplate()->Contour()->SetStyle(0);
  chart->SDChartParams()->ChartTemplate()->MainDivisions()->SetStyle(0);
  chart->SDChartParams()->ChartTemplate()->HelpDivisions()->SetStyle(0);
  serie->Symbol()->Symbol()->SymbolDefs()->SetSymbTab(u"SYMS");
  serie->Symbol()->Symbol()->SymbolDefs()->SetIndex(5);
  serie->Symbol()->Symbol()->SignOutLine()->Sign()->Colors()->SetTransparent(false);
  AddPoint(0, 0);
  auto rectangles = [&](bool whiteToHollow) {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    const TWO_System world = TWO_System::CreatePage(2100, 2970);
    TSL_RenderSettings render;
    render.WhiteToHollow = whiteToHollow;
    TSL_DrawOptions opt;
    opt.OutDest = SLDT_Printer;
    chart->CalcDraw(nullptr);
    chart->DrawToDevice(&dc, nullptr, world, opt, render);
    return RecordsOf(dc.Recording().Dump(), "Rectangle").size();
  };
  const size_t withWhite = rectangles(false), hollow = rectangles(true);
  FreeSymbolRegistry();
  fs::remove_all(dir);
  EXPECT_EQ(withWhite, 2u);  // the white box and the symbol
  EXPECT_EQ(hollow, 1u);
}

TEST_F(CircleChartTest, TemplateRaysAndDivisionCircles) {
  TSClass_SegmentDef* seg = circle->AngleParam()->SegmentDef();
  seg->SimpleSegmentDef()->SetSegmentCount(4);
  TSClass_ValueAxisParams* axis = circle->SDChartAxisCircle()->AxisParams();
  axis->SetUseAnzahlHaupt(true);
  axis->SetAnzahlHaupt(3);
  const std::string dump = Draw();
  // The outer circle and three division circles (radii 3/4, 1/2, 1/4).
  const auto circles = RecordsOf(dump, "Ellipse");
  ASSERT_EQ(circles.size(), 4u) << dump;
  const long outer = circles[0][2] - circles[0][0];
  for (int j = 1; j <= 3; ++j) {
    const long d = circles[size_t(j)][2] - circles[size_t(j)][0];
    EXPECT_NEAR(double(d), outer * (4 - j) / 4.0, 2.0) << j;
  }
  // Four rays, drawn by the template and again by the chart.
  ASSERT_EQ(circle->FSegmentPoints.size(), 4u);
  EXPECT_EQ(RecordsOf(dump, "LineTo").size(), 8u) << dump;
  EXPECT_DOUBLE_EQ(circle->GetCircleRadius(2), 0.5);
  // The ray ends turn from the zero position in quarter turns.
  const std::vector<TDoublePoint> ends = ChartSectorRayEnds(4, 1, 0);
  EXPECT_NEAR(ends[1].X, 0, 1e-12);
  EXPECT_NEAR(ends[1].Y, 1, 1e-12);
  EXPECT_NEAR(ends[2].X, -1, 1e-12);
}

// With labels: the axis end value at the top of the circle, the start value
// at its centre, each division circle labelled with its value.
TEST_F(CircleChartTest, ValueLabelsOfTheRadialAxis) {
  chart->SDChartParams()->ChartTemplate()->Labels()->SetDoDraw(true);
  TSClass_ValueAxisParams* axis = circle->SDChartAxisCircle()->AxisParams();
  axis->SetUseAnzahlHaupt(true);
  axis->SetAnzahlHaupt(3);
  axis->SetDecimals(1);
  const std::string dump = Draw();
  std::vector<std::string> texts;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("TextOut ", 0) == 0) texts.push_back(line.substr(line.find('"')));
  EXPECT_EQ(texts, (std::vector<std::string>{"\"100.0\"", "\"0.0\"", "\"75.0\"", "\"50.0\"", "\"25.0\""})) << dump;
}

// ----------------------------------------------------------------------------- rose

class RoseChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::RegisterChartClasses();
    rose = TS_Stavix::CreateRoot<TSClass_SDChartRose>();
    rose->AngleParam()->SetFormula(u"$DIR$");
    rose->ValueParam()->SetFormula(u"$VEL$");
    input = TS_Stavix::CreateRoot<TSClass_Table>();
    input->FieldDefs()->AddField(u"DIR", u"N", 10, 2);
    input->FieldDefs()->AddField(u"VEL", u"N", 10, 2);
    rose->ConnectInputData(input.get());
  }
  void SetCounts(int sectors, int classes) {
    rose->AngleParam()->SegmentDef()->SimpleSegmentDef()->SetSegmentCount(uint8_t(sectors));
    rose->ValueParam()->SegmentDef()->ColoredSegmentDef()->SetSegmentCount(classes);
  }
  void Add(const String& dir, const String& vel) {
    TSClass_Record* r = input->AppendRecord();
    r->SetValue(0, dir);
    r->SetValue(1, vel);
  }

  StavixPtr<TSClass_SDChartRose> rose;
  StavixPtr<TSClass_Table> input;
};

TEST_F(RoseChartTest, SectorsOfAngles) {
  struct Case {
    double Angle;
    int N, Sector;
  };
  const Case cases[] = {{350, 4, 0}, {10, 4, 0},   {45, 4, 1},   {315, 4, 0},  {314.9, 4, 3}, {360, 4, 0},
                        {0, 4, 0},   {10.9, 16, 0}, {11, 16, 1}, {33.9, 16, 1}, {34, 16, 2},  {361, 4, -1},
                        {-1, 4, -1}, {10, 0, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(TSClass_SDChartRose::SectorOfAngle(c.Angle, c.N), c.Sector) << c.Angle << " of " << c.N;
}

TEST_F(RoseChartTest, RingsFollowTheLargestShare) {
  // The largest of three sectors' shares of 100 values.
  struct Share {
    int Counts[3];
    int Rings;
    double MaxPercent;
  };
  const Share shares[] = {{{43, 29, 28}, 8, 45}, {{45, 28, 27}, 3, 45}, {{40, 30, 30}, 7, 40}};
  for (const Share& s : shares) {
    input->TableData()->ClearRecords();
    SetCounts(4, 1);
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < s.Counts[k]; ++i) Add(IntToStr(k * 90), u"1");
    rose->Calculate(nullptr);
    EXPECT_DOUBLE_EQ(rose->FEchtMaxPercent, double(s.Counts[0])) << s.Counts[0];
    EXPECT_EQ(rose->CircleCount(), s.Rings) << s.Counts[0];
    EXPECT_DOUBLE_EQ(rose->FMaxPercent, s.MaxPercent) << s.Counts[0];
  }
  // Rings scale by the true share, their names by whole percentages.
  EXPECT_DOUBLE_EQ(rose->GetCircleRadius(2), 0.05 * 2 * 100 / 40);
  EXPECT_EQ(rose->GetCircleRadiusName(3), u"15%");
}

TEST_F(RoseChartTest, BarsStackTheClassesOfEachSector) {
  SetCounts(4, 2);
  Add(u"0", u"1");
  Add(u"10", u"3");
  Add(u"90", u"3");
  Add(u"x", u"3");    // angle not a number: skipped
  Add(u"180", u"");   // value not a number: skipped
  rose->Calculate(nullptr);
  EXPECT_EQ(rose->FValue_MESCount, 3);
  EXPECT_EQ(rose->FMin, 1);
  EXPECT_EQ(rose->FMax, 3);
  EXPECT_DOUBLE_EQ(rose->GetBorderValue(1), 2);
  // Sector 0: one value of each class; sector 1: one of class 1.
  const TSClass_Table* bars = rose->ResultTable();
  ASSERT_EQ(bars->RecordCount(), 3);
  EXPECT_EQ(bars->FieldDefs()->FindFieldIndex(u"Color"), 8);
  // Largest share 66.7 %: bars scale by 70 %. The angle zero lies at 270
  // degrees, sector 1 turns a quarter back (the default direction).
  const TSClass_Record& first = *bars->GetRecord(0);
  const double e = (1.0 / 3) * 100 / 70;
  EXPECT_NEAR(first.GetValueReal(0), 0.01, 1e-6);     // (0, 0.01) turned by 270
  EXPECT_NEAR(first.GetValueReal(1), 0, 1e-6);
  EXPECT_NEAR(first.GetValueReal(3), -e, 1e-5);        // (e, 0.01) turned by 270
  const TSClass_Record& second = *bars->GetRecord(1);
  EXPECT_NEAR(second.GetValueReal(1), -e, 1e-5);       // starts where the first ends
  EXPECT_NE(first.GetValue(8), second.GetValue(8));
  const TSClass_Record& third = *bars->GetRecord(2);
  EXPECT_NEAR(third.GetValueReal(2), -e, 1e-5);        // 180 degrees: (e, 0.01) to the left
  rose->ClearResults();
  EXPECT_EQ(bars->RecordCount(), 0);
}

TEST_F(RoseChartTest, EqualValuesAndNoValues) {
  SetCounts(4, 3);
  Add(u"0", u"5");
  Add(u"100", u"5");
  rose->Calculate(nullptr);
  EXPECT_EQ(rose->FMin, rose->FMax);
  ASSERT_EQ(rose->ResultTable()->RecordCount(), 2);  // both in class 0
  input->TableData()->ClearRecords();
  Add(u"north", u"5");
  rose->Calculate(nullptr);
  EXPECT_EQ(rose->FValue_MESCount, 0);
  EXPECT_EQ(rose->ResultTable()->RecordCount(), 0);
  rose->CalcSegmentPoints(0, 1);
  ASSERT_EQ(rose->FSegmentPoints.size(), 4u);
  EXPECT_NEAR(rose->GetAngleSemgentPoint(1).X, -1, 1e-12);
}

}  // namespace
}  // namespace stavix
