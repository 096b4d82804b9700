// The chart design: its classes, the classification of chart points by the
// design's areas (data-sequence colours and the area formulas), the legend
// texts of design texts, the visibility of design items, the grain-size
// band outline and the design passes on the recording device.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "../objects/MacroObjectFixture.h"
#include "ChartTestSupport.h"
#include "OnePageTestDocument.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_SDTimeLineChart.h"
#include "charts/TS_GrainConfCurveAreas.h"
#include "charts/TS_LegendMacros.h"
#include "charts/TS_SDChartAxes.h"
#include "charts/TS_SDChartDesign.h"
#include "charts/TS_SDChartParams.h"
#include "charts/TS_SDChartTemplate.h"
#include "charts/TS_SDSingleCharts.h"
#include "charts/TS_ValueAxis.h"
#include "graphics/GfxRecording.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignOutLine.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {
namespace {

using charttest::StreamRoundTrip;

struct TPt {
  double X, Y;
};

class ChartDesignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::RegisterChartClasses();
    design = TS_Stavix::CreateRoot<TSClass_SDChartDesign>();
    serie = TS_Stavix::CreateRoot<TSClass_SDChartSerie>();
  }
  // An area of the points (chart coordinates) in a solid colour with a formula.
  TSClass_UserPolyLine* AddArea(const std::vector<TPt>& points, uint32_t color, const String& formula = u"",
                                uint8_t decimals = 2) {
    TSClass_UserPolyLine* line = design->UserPolyLines()->AddPolyLine();
    for (const TPt& p : points) line->PolyPoints()->AddPoint(0, 0, p.X, p.Y, false);
    line->SignOutLine()->SetSolidSingleColor(color);
    line->SetFormula(formula);
    line->SetDecimals(decimals);
    return line;
  }
  static std::vector<TPt> Square(double x1, double y1, double x2, double y2) {
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  }
  // A chart point: position (x, y), depth and the X and Y values.
  void AddPoint(double x, double y, const String& depth, const String& xValue = u"1", const String& yValue = u"2") {
    TSClass_Record* r = serie->Pictures()->AppendRecord();
    r->SetValueReal(0, x, 6);
    r->SetValueReal(1, y, 6);
    r->SetValue(3, depth);
    r->SetValue(4, xValue);
    r->SetValue(5, yValue);
  }
  // The values (field 4) of the data sequence by depth (field 3).
  std::vector<std::pair<std::string, std::string>> DataSequence() {
    auto table = TS_Stavix::CreateRoot<TSClass_Table>();
    design->CalculateDataSequence(*serie, *table);
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < table->RecordCount(); ++i)
      out.emplace_back(ToUtf8(table->GetRecord(i)->GetValue(3)), ToUtf8(table->GetRecord(i)->GetValue(4)));
    return out;
  }

  StavixPtr<TSClass_SDChartDesign> design;
  StavixPtr<TSClass_SDChartSerie> serie;
};

TEST_F(ChartDesignTest, ClassesDefaultsAndStoredForm) {
  EXPECT_TRUE(design->DrawPolys());
  EXPECT_TRUE(design->DrawTexts());
  EXPECT_TRUE(design->DrawSymbols());
  EXPECT_EQ(design->GetUserClassName(), u"Diagram design");
  EXPECT_EQ(design->UserPolyLines()->GetUserClassName(), u"Areas");
  EXPECT_EQ(design->UserTexts()->GetUserClassName(), u"Labeling");
  EXPECT_EQ(design->UserSymbols()->GetUserClassName(), u"Symbols");
  TSClass_UserText* text = design->UserTexts()->AddUserText();
  EXPECT_EQ(text->GetUserClassName(), u"Text");
  text->SetName(u"Title %leg:S=1");
  EXPECT_TRUE(text->IsLegendText());
  text->SetText(u"Sand");
  text->SetRXPos(0.25);
  text->SetClipText(true);
  design->SetDrawSymbols(false);
  AddArea(Square(0, 0, 0.5, 0.5), 255, u"=1");
  design->UserSymbols()->AddUserSymbol()->SetRXWide(2);

  auto back = StreamRoundTrip(*design);
  EXPECT_FALSE(back->DrawSymbols());
  ASSERT_EQ(back->UserTexts()->Count(), 1);
  EXPECT_EQ(back->UserTexts()->UserText(0)->Text(), u"Sand");
  EXPECT_EQ(back->UserTexts()->UserText(0)->RXPos(), 0.25);
  EXPECT_TRUE(back->UserTexts()->UserText(0)->ClipText());
  ASSERT_EQ(back->UserPolyLines()->Count(), 1);
  EXPECT_EQ(back->UserPolyLines()->PolyLine(0)->PolyPoints()->Count(), 4);
  ASSERT_EQ(back->UserSymbols()->Count(), 1);
  EXPECT_EQ(back->UserSymbols()->UserSymbol(0)->RXWide(), 2);

  // The chart settings hold the design as child 5.
  auto params = TS_Stavix::CreateRoot<TSClass_SDChartParams>();
  ASSERT_NE(params->ChartDesign(), nullptr);
  EXPECT_TRUE(params->ChartDesign()->DrawPolys());
}

// A replacement sign table goes into every area's sign before the
// libraries are loaded.
TEST_F(ChartDesignTest, SignTablesOfTheAreas) {
  auto params = TS_Stavix::CreateRoot<TSClass_SDChartParams>();
  TSClass_UserPolyLines* lines = params->ChartDesign()->UserPolyLines();
  TSClass_UserPolyLine* a = lines->AddPolyLine();
  TSClass_UserPolyLine* b = lines->AddPolyLine();
  a->SignOutLine()->Sign()->SignDefs()->SetSignTab(u"OLD.SGN");
  params->LoadSgnSymTabs(u"");
  EXPECT_EQ(a->SignOutLine()->Sign()->SignDefs()->SignTab(), u"OLD.SGN");
  params->LoadSgnSymTabs(u"NEW.SGN");
  EXPECT_EQ(a->SignOutLine()->Sign()->SignDefs()->SignTab(), u"NEW.SGN");
  EXPECT_EQ(b->SignOutLine()->Sign()->SignDefs()->SignTab(), u"NEW.SGN");
}

// The area of a point: the first area holding it, else the first area
// without points, else none; areas of one or two points hold nothing.
TEST_F(ChartDesignTest, AreasClassifyPointsInCollectionOrder) {
  AddArea({{0.1, 0.1}, {0.9, 0.9}}, 1);  // two points: no region
  AddArea(Square(0, 0, 0.6, 0.6), 2);
  AddArea(Square(0.4, 0.4, 1, 1), 3);
  TSClass_UserPolyLines& lines = *design->UserPolyLines();
  lines.PrepareRegions1000();
  struct Case {
    double X, Y;
    int Area;  // collection position, -1 none
  };
  const Case withoutCatchAll[] = {{0.5, 0.5, 1}, {0.2, 0.2, 1}, {0.8, 0.8, 2}, {0.8, 0.1, -1}, {0.1, 0.1, 1}};
  for (const Case& c : withoutCatchAll) {
    const TSClass_UserPolyLine* area =
        lines.AreaOfPoint(ChartDesignScale1000(c.X), ChartDesignScale1000(c.Y));
    EXPECT_EQ(area, c.Area < 0 ? nullptr : lines.PolyLine(c.Area)) << c.X << " " << c.Y;
  }
  lines.DeleteRegions1000();
  // Two empty areas: the first catches what no other area holds.
  AddArea({}, 4);
  AddArea({}, 5);
  lines.PrepareRegions1000();
  EXPECT_EQ(lines.NullPoly, lines.PolyLine(3));
  EXPECT_EQ(lines.AreaOfPoint(800, 100), lines.PolyLine(3));
  EXPECT_EQ(lines.AreaOfPoint(500, 500), lines.PolyLine(1));
  lines.DeleteRegions1000();
  EXPECT_EQ(lines.NullPoly, nullptr);
  EXPECT_EQ(lines.PolyLine(1)->PolyPoints()->PolyRegion1000(), nullptr);
}

// Points are tested as integers: times 1000, rounded half to even.
TEST_F(ChartDesignTest, PointsAreTestedAtThousandfoldScale) {
  EXPECT_EQ(ChartDesignScale1000(0.12345), 123);
  EXPECT_EQ(ChartDesignScale1000(0.5), 500);
  EXPECT_EQ(ChartDesignScale1000(0.0125), 12);  // 12.5 to the even neighbour
  EXPECT_EQ(ChartDesignScale1000(0.0135), 14);
  // An area ending at x = 0.1233 (123.3, kept as 123) does not hold the
  // point 0.12345 (123): the right edge belongs to the next area.
  AddArea(Square(0, 0, 0.1233, 1), 1, u"=1");
  AddArea(Square(0.1233, 0, 1, 1), 2, u"=2");
  AddPoint(0.12345, 0.5, u"1.5");
  AddPoint(0.1224, 0.5, u"2.5");
  EXPECT_EQ(DataSequence(), (std::vector<std::pair<std::string, std::string>>{{"1.5", "2.00"}, {"2.5", "1.00"}}));
}

TEST_F(ChartDesignTest, AreaFormulasGiveTheDataSequence) {
  AddArea(Square(0, 0, 0.5, 1), 0x0000FF, u"V = $XVALUE$ * 10 + $yvalue$", 1);
  AddArea(Square(0.5, 0, 0.8, 1), 0x00FF00, u"=$RGBCOLOR$", 0);
  AddArea(Square(0.8, 0, 0.9, 1), 0xFF0000, u"$XVALUE$");   // no "=": no value
  AddArea(Square(0.9, 0, 1, 1), 0xFF0000, u"= 1 / 0");      // fails: no value
  AddPoint(0.25, 0.5, u"3", u"1.5", u"2");
  AddPoint(0.6, 0.5, u"1");
  AddPoint(0.85, 0.5, u"2");
  AddPoint(0.95, 0.5, u"5");
  AddPoint(1.5, 0.5, u"4");  // in no area: only its depth
  // A value that is not a number text never reaches the evaluator.
  AddPoint(0.1, 0.5, u"0.5", u"1+100", u"2");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"0.5", ""}, {"1", "65280"}, {"2", ""}, {"3", "17.0"}, {"4", ""}, {"5", ""}};
  EXPECT_EQ(DataSequence(), expected);
  // The regions are gone after the calculation.
  EXPECT_EQ(design->UserPolyLines()->PolyLine(0)->PolyPoints()->PolyRegion1000(), nullptr);
}

TEST_F(ChartDesignTest, AreaFormulaTextsTakeOnlyNumbers) {
  struct Case {
    const char16_t* Formula;
    const char16_t* X;
    bool Ok;
    const char16_t* Expression;
  };
  const Case cases[] = {
      {u"=$XVALUE$+$YVALUE$", u"1,5", true, u"1.5+2"},
      {u"= $xValue$ ", u" 3 ", true, u"3"},
      {u"=$RGBCOLOR$*2", u"", true, u"255*2"},
      {u"=$XVALUE$", u"A", false, u""},
      {u"=$XVALUE$", u"1);DROP", false, u""},
      {u"=", u"1", false, u""},
      {u"no equals sign", u"1", false, u""},
  };
  for (const Case& c : cases) {
    String expression;
    EXPECT_EQ(ChartDesignAreaFormula(c.Formula, c.X, u"2", 255, expression), c.Ok) << ToUtf8(c.Formula);
    EXPECT_EQ(expression, c.Expression) << ToUtf8(c.Formula);
  }
}

TEST_F(ChartDesignTest, LegendColoursThePicturesOfTheSameDepth) {
  AddArea(Square(0, 0, 0.5, 1), 0x0000FF);
  AddArea(Square(0.5, 0, 1, 1), 0x00FF00);
  AddPoint(0.25, 0.5, u"1");
  AddPoint(0.75, 0.5, u"2");
  AddPoint(0.25, 0.5, u"2");  // the later point of depth 2 counts
  AddPoint(1.5, 0.5, u"3");   // in no area
  TSVO_DataSeqPics pics;
  for (double lg : {1.0, 2.0, 3.0, 4.0}) pics.Add(TSVO_DataSeqPic(lg - 1, lg, 0, true, u"", 0));
  design->CalculateLegend(*serie, pics);
  EXPECT_EQ(pics[0].PicColor, 0x0000FFu);
  EXPECT_EQ(pics[1].PicColor, 0x0000FFu);
  EXPECT_EQ(pics[2].PicColor, 0xFFFFFFu);  // unchanged
  EXPECT_EQ(pics[3].PicColor, 0xFFFFFFu);  // no point of that depth

  // A cancel stops with the pictures coloured so far.
  TSVO_DataSeqPics again;
  for (double lg : {1.0, 2.0}) again.Add(TSVO_DataSeqPic(lg - 1, lg, 0, true, u"", 0));
  int calls = 0;
  design->CalculateLegend(*serie, again, [&] { return ++calls > 1; });
  EXPECT_EQ(again[0].PicColor, 0x0000FFu);
  EXPECT_EQ(again[1].PicColor, 0xFFFFFFu);
  EXPECT_EQ(design->UserPolyLines()->PolyLine(0)->PolyPoints()->PolyRegion1000(), nullptr);

  // Without areas nothing changes.
  while (design->UserPolyLines()->Count() > 0) design->UserPolyLines()->AtFree(0);
  TSVO_DataSeqPics plain;
  plain.Add(TSVO_DataSeqPic(0, 1, 0, true, u"", 0));
  design->CalculateLegend(*serie, plain);
  EXPECT_EQ(plain[0].PicColor, 0xFFFFFFu);
}

// ----------------------------------------------------------------------------- the element's side

class ChartDesignElementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::RegisterChartClasses();
    chart = TS_Stavix::CreateRoot<TSClass_DrawSDChart>();
    chart->ParentStavix = doc.get();
    chart->SetElementPosition(100, 100, 1000, 600);
    chart->SDChartParams()->ChartTemplate()->Labels()->SetDoDraw(false);
    chart->SDChartParams()->ChartTemplate()->Parameters()->SetDoDraw(false);
  }
  TSClass_SDChartDesign& Design() { return *chart->ChartDesign(); }
  void SetType(TCTO_DiagrammTyp t) { chart->SDChart()->SetChartType(t); }
  std::string Draw() {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    const TWO_System world = TWO_System::CreatePage(2100, 2970);
    TSL_RenderSettings render;
    TSL_DrawOptions opt;
    opt.OutDest = SLDT_Printer;
    chart->CalcDraw(nullptr);
    chart->DrawToDevice(&dc, nullptr, world, opt, render);
    return dc.Recording().Dump();
  }

  StavixPtr<OnePageTestDocument> doc = TS_Stavix::CreateRoot<OnePageTestDocument>();
  StavixPtr<TSClass_DrawSDChart> chart;
};

TEST_F(ChartDesignElementTest, UserElementsAreClippedToTheChart) {
  SetType(TCTO_DiagrammTyp::sdtTri);
  struct Case {
    bool Clip;
    double X, Y;
    bool Drawn;
  };
  const Case cases[] = {{true, 1, 0, true},         {true, 1.0001, 0.5, false}, {false, 1.0001, 0.5, true},
                        {true, 0, 1, true},         {true, -0.0001, 0.5, false}, {true, 0.5, 1.2, false}};
  for (const Case& c : cases) {
    double nx = -1, ny = -1;
    EXPECT_EQ(chart->CheckUserElement(false, c.Clip, c.X, c.Y, nx, ny), c.Drawn) << c.X << " " << c.Y;
    EXPECT_EQ(nx, c.X);
    EXPECT_EQ(ny, c.Y);
  }
  // Without design axes absolute positions are read as chart coordinates
  // (a time line has a design y axis but no x axis).
  double nx = 0, ny = 0;
  for (TCTO_DiagrammTyp t : {TCTO_DiagrammTyp::sdtTri, TCTO_DiagrammTyp::sdtTimeLine}) {
    SetType(t);
    EXPECT_FALSE(chart->AllowAbsoluteDesigns());
    EXPECT_TRUE(chart->CheckUserElement(true, false, 50, 20, nx, ny));
    EXPECT_EQ(nx, 50);
    EXPECT_EQ(ny, 20);
  }
  // The time line's design y axis is its left value axis.
  auto* tl = static_cast<TSClass_SDTimeLineChart*>(chart->SDChart()->TimeLineChart());
  EXPECT_EQ(chart->GetDesignYAxisParams(), tl->LeftYAxis()->AxisParams());
  SetType(TCTO_DiagrammTyp::sdtTri);
  EXPECT_EQ(chart->GetDesignPolyPointNormX(50), 0);
  EXPECT_EQ(chart->GetDesignPolyPointY(0.5), 0);
}

TEST_F(ChartDesignElementTest, ClippedTextsAreLeftOut) {
  SetType(TCTO_DiagrammTyp::sdtTri);
  TSClass_UserText* inside = Design().UserTexts()->AddUserText();
  inside->SetText(u"Corner");
  inside->SetRXPos(1);
  inside->SetRYPos(0);
  inside->SetClipText(true);
  TSClass_UserText* outside = Design().UserTexts()->AddUserText();
  outside->SetText(u"Outside");
  outside->SetRXPos(1.0001);
  outside->SetRYPos(0.5);
  outside->SetClipText(true);
  std::string dump = Draw();
  EXPECT_NE(dump.find("Corner"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("Outside"), std::string::npos) << dump;
  outside->SetClipText(false);
  dump = Draw();
  EXPECT_NE(dump.find("Outside"), std::string::npos) << dump;
  Design().SetDrawTexts(false);
  dump = Draw();
  EXPECT_EQ(dump.find("Corner"), std::string::npos) << dump;
}

TEST_F(ChartDesignElementTest, AreasAreDrawnAndClippedToTheChartArea) {
  SetType(TCTO_DiagrammTyp::sdtTri);
  chart->SDChartParams()->ChartTemplate()->Contour()->SetStyle(0);
  const std::string empty = Draw();
  TSClass_UserPolyLine* area = Design().UserPolyLines()->AddPolyLine();
  for (TPt p : std::vector<TPt>{{0, 0}, {0.5, 0}, {0.5, 0.5}}) area->PolyPoints()->AddPoint(0, 0, p.X, p.Y, false);
  area->SignOutLine()->SetSolidSingleColor(0x00FF00);
  const std::string drawn = Draw();
  EXPECT_GT(drawn.size(), empty.size());
  EXPECT_NE(drawn.find("PolyPolygon"), std::string::npos) << drawn;
  // A clipped area wholly outside the chart draws nothing.
  area->PolyPoints()->FreeAll();
  for (TPt p : std::vector<TPt>{{2, 2}, {3, 2}, {3, 3}}) area->PolyPoints()->AddPoint(0, 0, p.X, p.Y, false);
  area->SetClipPoly(true);
  EXPECT_EQ(Draw(), empty);
  // Not drawn when the design's areas are off.
  area->SetClipPoly(false);
  Design().SetDrawPolys(false);
  EXPECT_EQ(Draw(), empty);
}

// The band of three curve areas: forward along the upper bounds, back along
// the lower bounds; corners at both ends and where a bound is 0.
TEST_F(ChartDesignElementTest, GrainBandOutline) {
  SetType(TCTO_DiagrammTyp::sdtGrain);
  auto areas = TS_Stavix::CreateRoot<TSClass_GrainConfCurveAreas>();
  TSClass_GrainConfAreas* list = areas->GrainConfAreas();
  while (list->Count() > 0) list->AtFree(0);
  list->AddArea(0.1, 10, 20);
  list->AddArea(1, 30, 0);
  list->AddArea(10, 50, 60);
  auto line = TS_Stavix::CreateRoot<TSClass_UserPolyLine>();
  chart->MakePolyLine(*areas, *line);
  ASSERT_EQ(line->PolyPoints()->Count(), 6);
  std::vector<bool> corners;
  for (int i = 0; i < 6; ++i) corners.push_back(line->PolyPoints()->PointAt(i)->Unstetig());
  // Point 2 is the upper bound 0 at diameter 1.
  EXPECT_EQ(corners, (std::vector<bool>{true, true, true, true, false, true}));
  // Without the grain-size axes of the chart (not built here) the
  // positions are 0; with them they are the normalised values.
  if (!chart->GetDesignXAxisParams()) {
    EXPECT_EQ(line->PolyPoints()->PointAt(0)->RX(), 0);
  } else {
    EXPECT_LT(line->PolyPoints()->PointAt(0)->RX(), line->PolyPoints()->PointAt(2)->RX());
  }
  auto none = TS_Stavix::CreateRoot<TSClass_GrainConfCurveAreas>();
  while (none->GrainConfAreas()->Count() > 0) none->GrainConfAreas()->AtFree(0);
  auto empty = TS_Stavix::CreateRoot<TSClass_UserPolyLine>();
  chart->MakePolyLine(*none, *empty);
  EXPECT_EQ(empty->PolyPoints()->Count(), 0);
}

// Areas stored out of diameter order draw the same band as sorted ones: the
// outline walks them by diameter, and areas of equal diameter keep their
// stored order.
TEST_F(ChartDesignElementTest, GrainBandOutlineWalksTheAreasByDiameter) {
  SetType(TCTO_DiagrammTyp::sdtGrain);
  struct TArea {
    double Diameter, FromA, ToA;
  };
  const auto outline = [&](const std::vector<TArea>& stored) {
    auto areas = TS_Stavix::CreateRoot<TSClass_GrainConfCurveAreas>();
    TSClass_GrainConfAreas* list = areas->GrainConfAreas();
    while (list->Count() > 0) list->AtFree(0);
    for (const TArea& a : stored) list->AddArea(a.Diameter, a.FromA, a.ToA);
    auto line = TS_Stavix::CreateRoot<TSClass_UserPolyLine>();
    chart->MakePolyLine(*areas, *line);
    std::vector<std::tuple<double, double, bool>> points;
    for (int i = 0; i < line->PolyPoints()->Count(); ++i) {
      const TSClass_PolyPoint* p = line->PolyPoints()->PointAt(i);
      points.emplace_back(p->RX(), p->RY(), p->Unstetig());
    }
    return points;
  };
  const struct {
    const char* Name;
    std::vector<TArea> Stored, Sorted;
  } cases[] = {
      {"reversed", {{10, 50, 60}, {1, 30, 0}, {0.1, 10, 20}}, {{0.1, 10, 20}, {1, 30, 0}, {10, 50, 60}}},
      {"largest first", {{10, 50, 60}, {0.1, 10, 20}, {1, 30, 0}}, {{0.1, 10, 20}, {1, 30, 0}, {10, 50, 60}}},
      {"equal diameters keep their order",
       {{2, 40, 45}, {0.5, 5, 15}, {2, 20, 25}},
       {{0.5, 5, 15}, {2, 40, 45}, {2, 20, 25}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto sorted = outline(c.Sorted);
    ASSERT_EQ(sorted.size(), 6u);
    EXPECT_EQ(outline(c.Stored), sorted);
  }
  // The corners of the reversed areas are those of the sorted band: both
  // ends and the upper bound 0 at diameter 1.
  std::vector<bool> corners;
  for (const auto& p : outline(cases[0].Stored)) corners.push_back(std::get<2>(p));
  EXPECT_EQ(corners, (std::vector<bool>{true, true, true, true, false, true}));
}

// A grain-size chart draws the band of its first series' curve areas when
// they are more than one, whether or not the design's areas are drawn.
TEST_F(ChartDesignElementTest, GrainBandOfTheFirstSeries) {
  SetType(TCTO_DiagrammTyp::sdtGrain);
  chart->SDChartParams()->ChartTemplate()->Contour()->SetStyle(0);
  Design().SetDrawPolys(false);
  const std::string none = Draw();
  TSClass_SDChartSerie* serie = chart->SDChartParams()->DrawSeries()->Series()->AddSerie();
  TSClass_GrainConfAreas* areas = serie->GrainCurveAreas()->GrainConfAreas();
  while (areas->Count() > 0) areas->AtFree(0);
  areas->AddArea(0.01, 10, 30);
  EXPECT_EQ(Draw(), none);  // one area: no band
  areas->AddArea(1, 40, 70);
  areas->AddArea(10, 80, 100);
  const std::string band = Draw();
  EXPECT_NE(band, none);
  EXPECT_NE(band.find("Poly"), std::string::npos) << band;
}

TEST_F(ChartDesignElementTest, LegendTextsOfDesignTexts) {
  auto macros = TS_Stavix::CreateRoot<TSClass_LegendMacros>();
  macros->AddMacro(u"$A$")->SetLegendText(u"first");
  macros->AddMacro(u"$B$")->SetLegendText(u"second");
  struct Case {
    const char16_t* Name;
    const char16_t* Text;  // after the series 1 has been filled in
  };
  const Case cases[] = {
      {u"%LEG:S=1,L=2", u"second"}, {u"x %leg: s=1, l=1", u"first"}, {u"%LEG:L=2", u"old"},
      {u"%LEG:S=2,L=1", u"old"},    {u"%LEG:S=1,L=x", u"?"},         {u"plain S=1,L=1", u"old"},
  };
  for (const Case& c : cases) {
    TSClass_UserText* t = Design().UserTexts()->AddUserText();
    t->SetName(c.Name);
    t->SetText(u"old");
  }
  chart->CalcUserTextsLegends(1, *macros);
  for (int i = 0; i < int(std::size(cases)); ++i)
    EXPECT_EQ(Design().UserTexts()->UserText(i)->Text(), cases[i].Text) << ToUtf8(cases[i].Name);
}

// The element colours data-sequence pictures only for an XY chart fed by
// data sequences and a series it has.
TEST_F(ChartDesignElementTest, LegendColoursOnlyForDataSequenceCharts) {
  TSClass_UserPolyLine* area = Design().UserPolyLines()->AddPolyLine();
  area->SignOutLine()->SetSolidSingleColor(0x0000FF);  // no points: catches every point
  TSClass_SDChartSerie* serie = chart->SDChartParams()->DrawSeries()->Series()->AddSerie();
  TSClass_Record* r = serie->Pictures()->AppendRecord();
  r->SetValue(3, u"1");
  TSVO_DataSeqPics pics;
  pics.Add(TSVO_DataSeqPic(0, 1, 0, true, u"", 0));
  for (TCTO_DiagrammTyp t : {TCTO_DiagrammTyp::sdtTri, TCTO_DiagrammTyp::sdtXY}) {
    SetType(t);
    chart->CalculateLegend(5, pics);
    chart->CalculateLegend(-1, pics);
    if (!chart->SDChart()->IsDataSeqXYChart()) chart->CalculateLegend(0, pics);
  }
  EXPECT_EQ(pics[0].PicColor, 0xFFFFFFu);
  // Through the element base's interface.
  TSClass_GraphicElementar& base = *chart;
  base.CalculateLegend(0, pics);
  if (chart->SDChart()->IsDataSeqXYChart()) EXPECT_EQ(pics[0].PicColor, 0x0000FFu);
}

// A location with the register and value tables of data sequences.
struct DataSequenceLocation : mactest::MacroObject {
  void TestBody() override {}
  TSClass_StavixObject& Make() {
    SetUp();
    Add(u"DSREG", 10, {{u"SNDID", u"N", 5, 0}, {u"SNDNAME", u"C", 40, 0}});
    Add(u"DSVAL", 11, {{u"SNDID", u"N", 5, 0}, {u"DEPTH", u"N", 10, 3}, {u"SNDVALUE", u"N", 12, 3}});
    return *o;
  }
};

// A data-sequence XY chart writes the classes of its first series' points
// into the location's data sequence named after the element, emptied first;
// without areas, points or data-sequence axes it writes nothing.
TEST_F(ChartDesignElementTest, ADataSequenceChartWritesItsAreaValuesIntoTheLocation) {
  DataSequenceLocation location;
  TSClass_StavixObject& object = location.Make();
  const String name = chart->GetUserClassName();
  TSClass_Table* old = object.DATASEQ_TableNeeded(name);
  ASSERT_NE(old, nullptr);
  old->AppendRecord()->SetValue(3, u"99");

  SetType(TCTO_DiagrammTyp::sdtXY);
  TSClass_SDChartXY* xy = chart->SDChart()->XYChartSettings();
  xy->XAxis()->ChartParameter()->SetFormula(u"$>DS:GAMMA$");
  TSClass_SDChartSerie* serie = chart->SDChartParams()->DrawSeries()->Series()->AddSerie();
  for (const auto& [x, depth] : {std::pair{0.25, u"1.5"}, std::pair{0.75, u"0.5"}}) {
    TSClass_Record* r = serie->Pictures()->AppendRecord();
    r->SetValueReal(0, x, 6);
    r->SetValueReal(1, 0.5, 6);
    r->SetValue(3, depth);
  }
  TSClass_UserPolyLine* left = Design().UserPolyLines()->AddPolyLine();
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, {0.5, 0.0}, {0.5, 1.0}, {0.0, 1.0}})
    left->PolyPoints()->AddPoint(0, 0, x, y, false);
  left->SetFormula(u"=7");
  left->SetDecimals(1);
  // the Y axis is no data sequence yet
  EXPECT_FALSE(chart->CalculateDataSequence(&object));
  xy->YAxis()->ChartParameter()->SetFormula(u"$>DS:DENSITY$");
  ASSERT_TRUE(chart->SDChart()->IsDataSeqXYChart());
  EXPECT_FALSE(chart->CalculateDataSequence(nullptr));
  ASSERT_TRUE(chart->CalculateDataSequence(&object));
  TSClass_Table* table = object.DATASEQ_TableNeeded(name);
  ASSERT_EQ(table->RecordCount(), 2);
  // sorted by depth; the point outside every area has no value
  EXPECT_EQ(table->GetRecord(0)->GetValue(3), u"0.5");
  EXPECT_EQ(table->GetRecord(0)->GetValue(4), u"");
  EXPECT_EQ(table->GetRecord(1)->GetValue(3), u"1.5");
  EXPECT_EQ(table->GetRecord(1)->GetValueReal(4), 7.0);
  // without points nothing is written and the sequence stays
  serie->Pictures()->TableData()->ClearRecords();
  EXPECT_FALSE(chart->CalculateDataSequence(&object));
  EXPECT_EQ(object.DATASEQ_TableNeeded(name)->RecordCount(), 2);
}

TEST_F(ChartDesignElementTest, DesignWidensTheRefreshRectangle) {
  SetType(TCTO_DiagrammTyp::sdtTri);
  chart->CalcDraw(nullptr);
  const TRect base = chart->CalculateScreenRefreshRectangle();
  EXPECT_EQ(base.Left, chart->ExtR.Left);
  TSClass_UserText* t = Design().UserTexts()->AddUserText();
  t->SetRXPos(0);
  t->SetRYPos(0);
  const std::unique_ptr<TWO_System> world = chart->CreateChartWorld();
  const TRect widened = chart->CalculateScreenRefreshRectangle();
  EXPECT_EQ(widened.Left, std::min(base.Left, world->ConWX(0) - 500));
  EXPECT_EQ(widened.Bottom, std::max(base.Bottom, world->ConWY(0) + 500));
  EXPECT_EQ(chart->ScreenRefreshRectangle.Left, widened.Left);
  Design().SetDrawTexts(false);
  EXPECT_EQ(chart->CalculateScreenRefreshRectangle().Left, base.Left);
}

}  // namespace
}  // namespace stavix
