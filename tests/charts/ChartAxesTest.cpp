// The axis-based charts: their settings (defined charts, names, data types
// and data sequences of formulas, the Schoeller categories, the grain-size
// scales), the value axes and templates drawn on the recording device, the
// series points, connection lines and labels, and the final calculation of
// category charts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "../graphics/OnePageTestDocument.h"
#include "ChartTestSupport.h"
#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_SDChartAxes.h"
#include "charts/TS_SDChartTemplate.h"
#include "charts/TS_SDTimeLineSpecial.h"
#include "charts/TS_ValueAxis.h"
#include "core/EXT_REG.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_SymbolLib.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;
using charttest::StreamRoundTrip;

// ----------------------------------------------------------------------------- settings

class ChartAxesSettingsTest : public ::testing::Test {
 protected:
  // The classes are registered before the first object is created, and each test starts from a new
  // chart with its default settings.
  void SetUp() override {
    charttest::RegisterChartClasses();
    chart = TS_Stavix::CreateRoot<TSClass_SDChart>();
  }
  TSClass_SDChartXY* XY() const { return chart->XYChartSettings(); }
  TSClass_SDChartTriangle* Triangle() const { return chart->Triangle()->As<TSClass_SDChartTriangle>(); }
  TSClass_SDChartSchoeller* Schoeller() const { return chart->SchoellerChart()->As<TSClass_SDChartSchoeller>(); }
  TSClass_SDChartGrain* Grain() const { return chart->GrainChart()->As<TSClass_SDChartGrain>(); }

  StavixPtr<TSClass_SDChart> chart;
};

// The four accessors end in a cast whose result the other tests use unchecked. The ASSERTs stop
// here if one of them is null, before the defaults are read through it.
TEST_F(ChartAxesSettingsTest, TheChartKindsHoldTheirOwnSettings) {
  ASSERT_NE(XY(), nullptr);
  ASSERT_NE(Triangle(), nullptr);
  ASSERT_NE(Schoeller(), nullptr);
  ASSERT_NE(Grain(), nullptr);
  EXPECT_EQ(XY()->XAxis()->GetUserClassName(), u"X-axis");
  EXPECT_EQ(XY()->YAxis()->GetUserClassName(), u"Y-axis");
  EXPECT_TRUE(XY()->XAxis()->ChartParameter()->DrawLeftBottom());
  EXPECT_FALSE(XY()->XAxis()->ChartParameter()->DrawRightTop());
  // The kind of axis and the kind of chart are separate questions: the x axis of a grain-size
  // chart answers IsXAxis with true but IsXYChartXAxis with false.
  EXPECT_TRUE(XY()->XAxis()->ChartParameter()->IsXAxis());
  EXPECT_TRUE(XY()->XAxis()->ChartParameter()->IsXYChartXAxis());
  EXPECT_TRUE(XY()->YAxis()->ChartParameter()->IsYAxis());
  EXPECT_FALSE(XY()->YAxis()->ChartParameter()->IsXAxis());
  EXPECT_TRUE(Grain()->XAxis()->ChartParameter()->IsXAxis());
  EXPECT_FALSE(Grain()->XAxis()->ChartParameter()->IsXYChartXAxis());
  EXPECT_FALSE(Triangle()->LeftEdge()->HasAxisDrawOption());
  // A chart series' point label: font size 6, a leader of 10.
  auto serie = TS_Stavix::CreateRoot<TSClass_SDChartSerie>();
  auto* label = serie->PointLabel()->As<TSClass_SDChartPointLabel>();
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(label->DrawLabel());
  EXPECT_EQ(label->Font()->FontSize(), 6);
  EXPECT_EQ(label->TickLine()->TickLength(), 10);
}

// The steps build on each other, so their order matters. An XY chart counts as defined once it has
// a y formula and, for x, either a formula or categories made from the records.
TEST_F(ChartAxesSettingsTest, DefinedChartsNeedTheirFormulas) {
  TSClass_SDChartParameter* x = XY()->XAxis()->ChartParameter();
  TSClass_SDChartParameter* y = XY()->YAxis()->ChartParameter();
  EXPECT_FALSE(XY()->AxisDefined());
  y->SetFormula(u"$LAB:LF$");
  EXPECT_FALSE(XY()->AxisDefined());
  // The category switch takes the place of the x formula, which is still empty here.
  x->SetRecordsBuildXCategories(true);
  EXPECT_TRUE(XY()->AxisDefined());
  chart->SetChartType(TCTO_DiagrammTyp::sdtXY);
  EXPECT_TRUE(chart->IsXYCategoriesChart());
  EXPECT_FALSE(chart->IsXYCategoriesDistanceChart());
  // A distance formula on top of the category switch is what turns the category chart into a
  // distance chart.
  x->SetDistanceFormula(u"$LAB:DIST$");
  EXPECT_TRUE(chart->IsXYCategoriesDistanceChart());
  x->SetRecordsBuildXCategories(false);
  x->SetFormula(u" \t ");  // blanks only count as empty
  EXPECT_FALSE(XY()->AxisDefined());
  x->SetFormula(u"$LAB:PH$");
  EXPECT_TRUE(XY()->AxisDefined());

  Triangle()->LeftEdge()->SetFormula(u"$WAS:CA$");
  // Two of three edges are filled in and the third holds blanks, so the triangle stays undefined
  // until the upper edge gets a real formula.
  Triangle()->UpperEdge()->SetFormula(u"  ");
  Triangle()->RightEdge()->SetFormula(u"$WAS:NA$");
  EXPECT_FALSE(Triangle()->EdgesDefined());
  Triangle()->UpperEdge()->SetFormula(u"$WAS:MG$");
  EXPECT_TRUE(Triangle()->EdgesDefined());
  // The list starts with an old entry to show that the triangle replaces its contents. All three
  // formulas name WAS, which is listed once.
  std::vector<String> types{u"OLD"};
  Triangle()->GetUsedDatTypes(types);  // left, right, upper
  EXPECT_EQ(types, (std::vector<String>{u"WAS"}));
}

TEST_F(ChartAxesSettingsTest, CornersAreNamedWithTheirTitles) {
  EXPECT_EQ(Triangle()->LeftEdge()->GetUserClassName(), u"Left corner");
  EXPECT_EQ(Triangle()->UpperEdge()->GetUserClassName(), u"Upper corner");
  EXPECT_EQ(Triangle()->RightEdge()->GetUserClassName(), u"Right corner");
  // A title is added in parentheses after two blanks. Without a title the plain corner name
  // stands, with no empty parentheses.
  Triangle()->RightEdge()->SetTitle(u"Na+K");
  EXPECT_EQ(Triangle()->RightEdge()->GetUserClassName(), u"Right corner  (Na+K)");
  XY()->XAxis()->ChartParameter()->SetTitle(u"pH");
  EXPECT_EQ(XY()->XAxis()->ChartParameter()->GetUserClassName(), u"Parameter  (pH)");
}

TEST_F(ChartAxesSettingsTest, FormulasNameTheirDataTypesAndDataSequences) {
  struct Case {
    const char16_t* Formula;
    std::vector<String> Types;
    std::vector<String> Sequences;
  };
  const Case cases[] = {
      {u"$LAB:PH$ * 2 + $WAS:CA$ - $LAB:LF$", {u"LAB", u"WAS"}, {}},
      // the first ":" must be the fourth character
      {u"$AB:CD$ + $ABCD:E$ + $NOCOLON$", {}, {}},
      // a data-sequence macro has its ":" fourth too
      {u"$>DS:GAMMA$ + $>DS:GAMMA$ / $>ds:OTHER$", {u">DS", u">ds"}, {u"GAMMA"}},
      {u"", {}, {}},
  };
  // The same parameter takes one formula after another, while the result lists are new for each
  // case. A repeated name is listed once, and the case of the letters matters: ">ds" is reported
  // as a type of its own but yields no data sequence name.
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Formula));
    TSClass_SDChartParameter* x = XY()->XAxis()->ChartParameter();
    x->SetFormula(c.Formula);
    std::vector<String> types, sequences;
    x->GetUsedDatTypes(types);
    x->GetDataSequenceNames(sequences);
    EXPECT_EQ(types, c.Types);
    EXPECT_EQ(sequences, c.Sequences);
  }
  // The category label's types count only for a category axis.
  TSClass_SDChartParameter* x = XY()->XAxis()->ChartParameter();
  x->SetFormula(u"$LAB:PH$");
  x->SetCategoriesLabel(u"$PRB:NAME$");
  std::vector<String> types;
  x->GetUsedDatTypes(types);
  EXPECT_EQ(types, (std::vector<String>{u"LAB"}));
  // Switching categories on makes the label's PRB count. The XY chart then collects the x formula,
  // the label and the y formula in this order, and the second LAB adds nothing: LAB, PRB, GEO.
  x->SetRecordsBuildXCategories(true);
  XY()->YAxis()->ChartParameter()->SetFormula(u"$LAB:PH$ + $GEO:T$");
  XY()->GetUsedDatTypes(types);
  EXPECT_EQ(types, (std::vector<String>{u"LAB", u"PRB", u"GEO"}));
  // Data-sequence and dynamic data need both formulas.
  chart->SetChartType(TCTO_DiagrammTyp::sdtXY);
  // The y formula still reads LAB and GEO at this point, so a data sequence on x alone does not
  // make a data sequence chart.
  x->SetFormula(u"$>DS:GAMMA$");
  EXPECT_FALSE(chart->IsDataSeqXYChart());
  XY()->YAxis()->ChartParameter()->SetFormula(u"$>DS:DENSITY$");
  EXPECT_TRUE(chart->IsDataSeqXYChart());
  EXPECT_FALSE(chart->IsDynamicMeasurementDataXYChart());
  std::vector<String> sequences;
  // The names come in the order x, then y.
  XY()->GetDataSequenceNames(sequences);
  EXPECT_EQ(sequences, (std::vector<String>{u"GAMMA", u"DENSITY"}));
}

// The x range is the number of gaps between parameters, plus one for each end that is not on the
// axis, and at least 1. Three parameters with both ends free give 2 + 1 + 1 = 4, so P1 stands at
// 1/4. With both ends on the axis the range is 2 and P2 stands at 1/2.
TEST_F(ChartAxesSettingsTest, SchoellerCategoriesFollowTheParameters) {
  struct Case {
    int Params;
    bool Start, End;
    double Bis;
    std::vector<std::pair<double, String>> Labels;
  };
  const Case cases[] = {
      {3, false, false, 4, {{0, u""}, {0.25, u"P1"}, {0.5, u"P2"}, {0.75, u"P3"}, {1, u""}}},
      {3, true, true, 2, {{0, u"P1"}, {0.5, u"P2"}, {1, u"P3"}}},
      {1, true, true, 1, {{0, u"P1"}, {1, u""}}},
      {0, true, true, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Params);
    auto root = TS_Stavix::CreateRoot<TSClass_SDChart>();
    auto* sc = root->SchoellerChart()->As<TSClass_SDChartSchoeller>();
    sc->SetStartOnAxis(c.Start);
    sc->SetEndOnAxis(c.End);
    for (int i = 1; i <= c.Params; ++i)
      sc->SchoellerChartParams()->AddParam(u"$WAS:P" + IntToStr(i) + u"$", u"P" + IntToStr(i));
    // The range is checked first and the labels are prepared afterwards, since their positions are
    // fractions of that range.
    sc->SetXAxis();
    EXPECT_EQ(sc->ValueAxisParamsX()->UserVon(), 0);
    EXPECT_EQ(sc->ValueAxisParamsX()->UserBis(), c.Bis);
    sc->PrepareCategoriesLabels();
    const TCategorieLabels& labels = *sc->ValueAxisParamsX()->CategorieLabels;
    // An ASSERT, because the loop below uses the same index for the expected labels. Without
    // parameters there are no labels at all, although the range is still 1.
    ASSERT_EQ(labels.Count(), int(c.Labels.size()));
    for (int i = 0; i < labels.Count(); ++i) {
      EXPECT_NEAR(labels.At(i).LabelPosition, c.Labels[size_t(i)].first, 1e-9) << i;
      EXPECT_EQ(labels.At(i).LabelCaption, c.Labels[size_t(i)].second) << i;
    }
    EXPECT_EQ(sc->ParamCount(), c.Params);
  }
  // Deleting a parameter in the editor narrows the range again.
  auto root = TS_Stavix::CreateRoot<TSClass_SDChart>();
  auto* sc = root->SchoellerChart()->As<TSClass_SDChartSchoeller>();
  sc->SchoellerChartParams()->AddParam(u"$WAS:CA$", u"Ca");
  sc->SchoellerChartParams()->AddParam(u"$WAS:MG$", u"Mg");
  sc->SchoellerChartParams()->AddParam(u"$LAB:CL$", u"Cl");
  // No call of SetXAxis is needed here, as adding a parameter already adjusts the range. Three
  // parameters on a new chart, whose both ends are on the axis, give 2.
  EXPECT_EQ(sc->ValueAxisParamsX()->UserBis(), 2);
  // Index 2 is the LAB parameter. The call after the deletion brings the range down to 1, and LAB
  // is gone from the used types below.
  sc->SchoellerChartParams()->AtFree(2);
  sc->SchoellerChartParams()->AfterUserDeleteCollectionItem();
  EXPECT_EQ(sc->ValueAxisParamsX()->UserBis(), 1);
  // Unlike the triangle, the parameter list adds to what the caller passes in, so the old entry
  // stays in front.
  std::vector<String> types{u"OLD"};
  sc->SchoellerChartParams()->GetUsedDatTypes(types);
  EXPECT_EQ(types, (std::vector<String>{u"OLD", u"WAS"}));
}

TEST_F(ChartAxesSettingsTest, NewScalesOfGrainSizeAndSchoellerChartsAndStoredValuesWin) {
  const TSClass_ValueAxisParams* gx = Grain()->XAxis()->AxisParams();
  const TSClass_ValueAxisParams* gy = Grain()->YAxis()->AxisParams();
  EXPECT_TRUE(gx->LogScale());
  EXPECT_TRUE(gx->UserRange());
  // From 0.001 to 100 are five powers of ten, which matches the five main divisions: one for each
  // decade.
  EXPECT_EQ(gx->UserVon(), 0.001);
  EXPECT_EQ(gx->UserBis(), 100);
  EXPECT_EQ(gx->AnzahlHaupt(), 5);
  EXPECT_EQ(gx->AnzahlTeil(), 9);
  EXPECT_EQ(gx->Decimals(), 4);
  EXPECT_FALSE(gy->LogScale());
  // Ten main divisions over 0 to 100 put a main tick at every 10, with no sub ticks between them.
  EXPECT_EQ(gy->UserVon(), 0);
  EXPECT_EQ(gy->UserBis(), 100);
  EXPECT_EQ(gy->AnzahlHaupt(), 10);
  EXPECT_EQ(gy->AnzahlTeil(), 0);
  EXPECT_TRUE(Grain()->DrawSum());
  const TSClass_ValueAxisParams* sy = Schoeller()->ValueAxisParamsY();
  EXPECT_TRUE(sy->LogScale());
  EXPECT_EQ(sy->UserVon(), 0.1);
  EXPECT_EQ(sy->AnzahlTeil(), 8);
  EXPECT_TRUE(Schoeller()->StartOnAxis());
  EXPECT_TRUE(Schoeller()->EndOnAxis());

  // Each value set here differs from the default checked above. If loading applied the defaults of
  // a new chart after the stored values, the checks on the copy would fail.
  Grain()->XAxis()->AxisParams()->SetUserVon(0.002);
  Grain()->SetDrawSum(false);
  Schoeller()->SetStartOnAxis(false);
  XY()->XAxis()->ChartParameter()->SetDrawLeftBottom(false);
  auto back = StreamRoundTrip(*chart);
  EXPECT_EQ(back->GrainChart()->As<TSClass_SDChartGrain>()->XAxis()->AxisParams()->UserVon(), 0.002);
  EXPECT_FALSE(back->GrainChart()->As<TSClass_SDChartGrain>()->DrawSum());
  EXPECT_FALSE(back->SchoellerChart()->As<TSClass_SDChartSchoeller>()->StartOnAxis());
  EXPECT_FALSE(back->XYChartSettings()->XAxis()->ChartParameter()->DrawLeftBottom());
}

TEST_F(ChartAxesSettingsTest, TheRadialParameterOfACircleIsNoAxis) {
  auto p = TS_Stavix::CreateRoot<TSClass_SDChartParameter>();
  // The answer depends on the parent alone: the same class counts as an axis or as the radial
  // parameter according to the object it hangs under. The parent is cleared again before p goes
  // out of scope.
  p->ParentStavix = chart->CircleChart();
  EXPECT_TRUE(p->IsCircle());
  EXPECT_FALSE(p->IsXAxis());
  EXPECT_FALSE(p->IsYAxis());
  p->ParentStavix = nullptr;
  EXPECT_FALSE(XY()->XAxis()->ChartParameter()->IsCircle());
}

// ----------------------------------------------------------------------------- drawing

// The drawn shapes of a recording: "line x1 y1 x2 y2", "text x y t", "poly ...".
struct TShapes {
  // Lines and LineColors run in parallel: entry i of one belongs to entry i of the other, so both
  // must be extended together.
  std::vector<std::string> Lines, LineColors, Texts, Polys;
  // Has to give the same text that ShapesOf builds from a MoveTo and a LineTo. The direction
  // counts: a line drawn from its other end has a different key.
  static std::string Key(int x1, int y1, int x2, int y2) {
    return std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " + std::to_string(y2);
  }
  bool HasLine(int x1, int y1, int x2, int y2) const {
    return std::find(Lines.begin(), Lines.end(), Key(x1, y1, x2, y2)) != Lines.end();
  }
  // The same in a pen of that colour ("000000" black, "C0C0C0" the grid's grey).
  bool HasLineIn(const std::string& color, int x1, int y1, int x2, int y2) const {
    for (size_t i = 0; i < Lines.size(); ++i)
      if (Lines[i] == Key(x1, y1, x2, y2) && LineColors[i] == color) return true;
    return false;
  }
  // Cuts off the coordinates and keeps the text from its opening quote on. The quotes stay in the
  // result, which is why the expected strings contain them.
  std::vector<std::string> TextStrings() const {
    std::vector<std::string> r;
    for (const std::string& t : Texts) r.push_back(t.substr(t.find('"')));
    return r;
  }
};

// Reads the dump line by line and remembers the latest pen colour and the latest MoveTo. A LineTo
// is joined with that start and takes that colour, so the recording has to give a MoveTo for each
// line.
TShapes ShapesOf(const std::string& dump) {
  TShapes s;
  std::istringstream in(dump);
  std::string line, move, color;
  while (std::getline(in, line)) {
    if (line.rfind("SelectPen ", 0) == 0) {
      color = line.substr(line.find("color=") + 6);
    } else if (line.rfind("MoveTo ", 0) == 0) {
      move = line.substr(7);
    } else if (line.rfind("LineTo ", 0) == 0) {
      s.Lines.push_back(move + " " + line.substr(7));
      s.LineColors.push_back(color);
    } else if (line.rfind("TextOut ", 0) == 0) {
      s.Texts.push_back(line.substr(8));
    } else if (line.rfind("Polyline ", 0) == 0) {
      s.Polys.push_back(line.substr(9));
    }
  }
  return s;
}

// Base of the drawing tests. A chart element on a one-page document draws onto a recording device,
// and the tests compare the recorded page coordinates.
class ChartAxesDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::RegisterChartClasses();
    AddLayoutClasses();
    // Texts find their page through the element's document.
    doc = TS_Stavix::CreateRoot<OnePageTestDocument>();
    chart = TS_Stavix::CreateRuntime<TSClass_DrawSDChart>(doc.get());
    // The element's position does not enter the coordinates checked below, which come from the
    // systems page and cw passed to the drawing methods.
    chart->SetElementPosition(0, 0, 2000, 2000);
    axis = TS_Stavix::CreateRoot<TSClass_ValueAxisParams>();
    Linear(*axis);
  }
  // 0 to 100, step 20, one sub tick, no decimals.
  static void Linear(TSClass_ValueAxisParams& a) {
    a.PrepareForCharts();
    a.SetUserRange(true);
    a.SetUserVon(0);
    a.SetUserBis(100);
    // The axis is divided by its step and not by a number of divisions. On an axis 1000 units
    // long, a step of 20 out of 100 puts the main ticks 200 units apart.
    a.SetUseAnzahlHaupt(false);
    a.SetStep(20);
    a.SetAnzahlTeil(1);
    a.SetDecimals(0);
    a.SetCutDec(true);
  }
  // Each call draws on a new device, so the shapes of one call never mix with those of an earlier
  // one, and a test can change the axis between two calls.
  TShapes DrawAxis(Tvap_DrawOptions op, const String& title = u"") {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    TSL_DrawOptions opt;
    chart->DrawValueAxis(&dc, nullptr, page, cw, *axis, op, title, opt, nullptr, 0);
    return ShapesOf(dc.Recording().Dump());
  }
  template <class F>
  TShapes Record(F draw) {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    TSL_DrawOptions opt;
    draw(&dc, opt);
    return ShapesOf(dc.Recording().Dump());
  }
  // A point table of x, y and label.
  static void Fill(TSClass_Table& t, const std::vector<std::tuple<double, double, String>>& rows, int extra = 0) {
    // The fields are made only while the table has none, so a second call just adds records. With
    // an empty row list the call only creates the fields. The extra numeric fields start at index
    // 3.
    if (t.FieldDefs()->Count() == 0) {
      t.FieldDefs()->AddField(u"X", u"N", 20, 6);
      t.FieldDefs()->AddField(u"Y", u"N", 20, 6);
      t.FieldDefs()->AddField(u"T", u"C", 255, 0);
      for (int i = 0; i < extra; ++i) t.FieldDefs()->AddField(u"E" + IntToStr(i), u"N", 20, 6);
    }
    for (const auto& [x, y, text] : rows) {
      TSClass_Record* r = t.AppendRecord();
      r->SetValueReal(0, x, 6);
      r->SetValueReal(1, y, 6);
      r->SetValue(2, text);
    }
  }
  TSClass_SDChartSerie* AddSerie() { return chart->SDChartParams()->DrawSeries()->Series()->AddSerie(); }

  // Declared before the chart, so it is destroyed after it: members go in reverse order, and the
  // chart was created with this document.
  StavixPtr<OnePageTestDocument> doc;
  StavixPtr<TSClass_DrawSDChart> chart;
  StavixPtr<TSClass_ValueAxisParams> axis;
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  // Chart positions 0..1 onto x 100..1100 and y 1100..100.
  const TWO_System cw{0, 0, 1, 1, 100, 1100, 1100, 100, false, FitType::UnFit};
};

// Outer ticks are the short lines pointing away from the chart, inner ticks the grid lines across
// it. Most tests want both.
constexpr Tvap_DrawOptions kOuterInner = VapDrawOpt(vapdo_Outerticks) | VapDrawOpt(vapdo_Innerticks);

TEST_F(ChartAxesDrawTest, ALinearAxisHasMainAndSubTicksGridAndLabels) {
  const TShapes s = DrawAxis(kOuterInner);
  EXPECT_EQ(s.TextStrings(),
            (std::vector<std::string>{"\"0\"", "\"20\"", "\"40\"", "\"60\"", "\"80\"", "\"100\""}));
  // Main ticks are 20 long and start at the axis line y = 1100. The step of 200 visits the values
  // 0, 20 up to 100, and only the first of them has no grid line.
  for (int x = 100; x <= 1100; x += 200) {
    EXPECT_TRUE(s.HasLine(x, 1100, x, 1120)) << x;                 // main tick
    EXPECT_EQ(s.HasLine(x, 1100, x, 100), x != 100) << x;         // main grid, not at 0
  }
  // These are the values 10, 30, 50, 70 and 90, halfway between the main ticks. Their ticks are 10
  // long.
  for (int x = 200; x <= 1000; x += 200) {
    EXPECT_TRUE(s.HasLine(x, 1100, x, 1110)) << x;                 // sub tick halfway
    EXPECT_TRUE(s.HasLine(x, 1100, x, 100)) << x;                  // sub grid
  }
  // Six main ticks, five main grid lines, five sub ticks and five sub grid lines: 21 in all. The
  // total shows that nothing is drawn beyond the lines checked one by one.
  EXPECT_EQ(s.Lines.size(), 6u + 5u + 5u + 5u);

  // With this option the main grid line at the start of the axis, left out above, is drawn as
  // well.
  const TShapes null = DrawAxis(kOuterInner | VapDrawOpt(vapdo_DrawNullMainInnerTick));
  EXPECT_TRUE(null.HasLine(100, 1100, 100, 100));
}

TEST_F(ChartAxesDrawTest, AMirroredAxisPutsItsStartAtTheEnd) {
  axis->SetSpiegel(true);
  const TShapes s = DrawAxis(kOuterInner);
  ASSERT_EQ(s.Texts.size(), 6u);
  // "0" is written last-but-five at x = 1100, "100" at x = 100 (centred).
  auto xOf = [](const std::string& t) { return std::stoi(t.substr(0, t.find(' '))); };
  // The labels are centred on their ticks, so their x lies a little to the left of 1100 and 100.
  // The limits leave 50 units for that.
  EXPECT_GT(xOf(s.Texts.front()), 1050) << s.Texts.front();
  EXPECT_LT(xOf(s.Texts.back()), 150) << s.Texts.back();
  // The main grid skips the drawn position 0, which now carries the end of the axis.
  EXPECT_TRUE(s.HasLine(1100, 1100, 1100, 100));
  EXPECT_FALSE(s.HasLine(100, 1100, 100, 100));
}

TEST_F(ChartAxesDrawTest, WithoutLabelsTheGridStaysAndTicksHaveNoLength) {
  const TShapes s = DrawAxis(kOuterInner | VapDrawOpt(vapdo_WithoutLabels), u"pH value");
  EXPECT_TRUE(s.Texts.empty());
  EXPECT_TRUE(s.HasLine(300, 1100, 300, 100));
  // A tick without length still appears in the recording, as a line from the point to itself.
  EXPECT_TRUE(s.HasLine(300, 1100, 300, 1100));
  EXPECT_FALSE(s.HasLine(300, 1100, 300, 1120));
  // With labels the title is written below them.
  const TShapes t = DrawAxis(kOuterInner, u"pH value");
  ASSERT_FALSE(t.Texts.empty());
  EXPECT_EQ(t.TextStrings().back(), "\"pH value\"");
}

TEST_F(ChartAxesDrawTest, YAxesTickOutwardsOnTheirSide) {
  // The value 20 lies 200 above the bottom, at y = 900, and the sub tick for 10 at y = 1000. Left
  // ticks run to smaller x, right ones to larger x, and the ticks of a top axis run upwards.
  const TShapes left = DrawAxis(VapDrawOpt(vapdo_AsLeftYAxis) | kOuterInner);
  EXPECT_TRUE(left.HasLine(100, 900, 80, 900));
  EXPECT_TRUE(left.HasLine(100, 1000, 90, 1000));
  EXPECT_TRUE(left.HasLine(100, 900, 1100, 900));
  // Only outer ticks are asked for here, so no grid line crosses the chart at y = 900.
  const TShapes right = DrawAxis(VapDrawOpt(vapdo_AsRightYAxis) | VapDrawOpt(vapdo_Outerticks));
  EXPECT_TRUE(right.HasLine(1100, 900, 1120, 900));
  EXPECT_FALSE(right.HasLine(100, 900, 1100, 900));
  const TShapes top = DrawAxis(VapDrawOpt(vapdo_AsTopXAxis) | VapDrawOpt(vapdo_Outerticks));
  EXPECT_TRUE(top.HasLine(300, 100, 300, 80));
}

TEST_F(ChartAxesDrawTest, AnXAxisSwitchedOffKeepsItsGridOnly) {
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtXY);
  TSClass_SDChartXY* xy = chart->SDChart()->XYChartSettings();
  // Both axes get the scale of 0 to 100 with step 20, so the counts of labels and the grid
  // positions are those of the single axis tests.
  Linear(*xy->XAxis()->AxisParams());
  Linear(*xy->YAxis()->AxisParams());
  xy->XAxis()->ChartParameter()->SetTitle(u"pH value");
  xy->YAxis()->ChartParameter()->SetTitle(u"Conductivity");
  // Draws with the settings of the moment, so the same call serves before and after the x axis is
  // switched off.
  auto draw = [&] {
    return Record([&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) {
      chart->DrawXYAchsen(dc, nullptr, page, cw, opt, *xy->XAxis(), *xy->YAxis());
    });
  };
  const TShapes on = draw();
  EXPECT_EQ(on.Texts.size(), 14u);                       // 6 + 6 labels and two titles
  EXPECT_TRUE(on.HasLineIn("000000", 100, 1100, 1100, 1100));   // bottom axis line
  EXPECT_TRUE(on.HasLineIn("000000", 100, 1100, 100, 100));     // left axis line
  // The top edge is also the place of the y axis' grid line for 100. The check passes when there
  // is no line at all or when a grey one is there, and fails when the only lines are in another
  // colour.
  EXPECT_FALSE(on.HasLine(100, 100, 1100, 100) && !on.HasLineIn("C0C0C0", 100, 100, 1100, 100));

  // Only the left/bottom switch changes. The axis line, ticks, labels and title of the x axis go
  // with it, while its vertical grid lines remain.
  xy->XAxis()->ChartParameter()->SetDrawLeftBottom(false);
  const TShapes off = draw();
  EXPECT_EQ(off.Texts.size(), 7u);                        // the y axis' labels and title
  EXPECT_FALSE(off.HasLineIn("000000", 100, 1100, 1100, 1100));  // no axis line
  EXPECT_TRUE(off.HasLineIn("C0C0C0", 100, 1100, 1100, 1100));   // but the grid line at its position
  EXPECT_TRUE(off.HasLineIn("C0C0C0", 300, 1100, 300, 100));     // vertical grid kept
  EXPECT_FALSE(off.HasLine(300, 1100, 300, 1120));               // no ticks
}

TEST_F(ChartAxesDrawTest, PointsOutsideTheAxesLeaveLineAndLabels) {
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtXY);
  TSClass_SDChartSerie* s = AddSerie();
  // A and B are drawn, and B shows that the limits 0 and 1 themselves are inside. C is just past 1
  // and is left out of the line as well as the labels. The last point is joined at (300, 900) but
  // has no text to write.
  Fill(*s->Pictures(), {{0.5, 0.5, u"A"}, {1.0, 0.0, u"B"}, {1.0001, 0.5, u"C"}, {0.2, 0.2, u""}});
  auto draw = [&] {
    return Record([&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) {
      chart->IntDrawChartSeries(dc, nullptr, page, cw, opt);
    });
  };
  EXPECT_TRUE(draw().Polys.empty());  // an XY series is joined only when asked
  s->SDChartLineConnection()->SetDrawConnection(true);
  s->PointLabel()->As<TSClass_SDChartPointLabel>()->SetDrawLabel(true);
  const TShapes shapes = draw();
  ASSERT_EQ(shapes.Polys.size(), 1u);
  EXPECT_EQ(shapes.Polys[0], "600,600 1100,1100 300,900");
  EXPECT_EQ(shapes.TextStrings(), (std::vector<std::string>{"\"A\"", "\"B\""}));

  // A grain-size series is always joined.
  s->SDChartLineConnection()->SetDrawConnection(false);
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtGrain);
  EXPECT_EQ(draw().Polys.size(), 1u);
}

TEST_F(ChartAxesDrawTest, ALabelHangsOnATickUpAndRightOfItsSymbol) {
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtXY);
  TSClass_SDChartSerie* s = AddSerie();
  s->Symbol()->SetXWide(7);
  s->Symbol()->SetYWide(7);
  auto* label = s->PointLabel()->As<TSClass_SDChartPointLabel>();
  // Point labels are off by default for a new series, so the leader and the text need this switch.
  label->SetDrawLabel(true);
  label->TickLine()->SetTickLength(10);
  // chart (0, 0.9) is page (100, 200)
  Fill(*s->Pictures(), {{0, 0.9, u"Cl 12"}, {0.5, 0.5, u""}});
  const TShapes shapes = Record([&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) {
    chart->IntDrawSeriesLables(dc, nullptr, page, cw, opt);
  });
  // The leader starts clear of the symbol, 8 units right of and above the point (100, 200). The
  // tick length of 10 applies to x and y alike, so it ends at (118, 182).
  EXPECT_EQ(shapes.Lines, (std::vector<std::string>{"108 192 118 182"}));
  ASSERT_EQ(shapes.Texts.size(), 1u);
  // Only the x of the text is fixed, at the end of the leader. Its y is left open.
  EXPECT_EQ(shapes.Texts[0].rfind("118 ", 0), 0u) << shapes.Texts[0];
}

TEST_F(ChartAxesDrawTest, PiperLabelsStandAtAllThreePositions) {
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtPiper);
  TSClass_SDChartSerie* s = AddSerie();
  s->PointLabel()->As<TSClass_SDChartPointLabel>()->SetDrawLabel(true);
  TSClass_Table& t = *s->Pictures();
  // The first position lies in fields 0 and 1 and the text in field 2. The four extra fields hold
  // the two further positions as pairs. An x of -0.5 would drop the point from an XY chart, but
  // here its label is still written.
  Fill(t, {{-0.5, 0.2, u"W01"}}, 4);
  // Fields 3 to 6 get 0.6, 0.7, 0.8 and 0.9.
  for (int c = 3; c <= 6; ++c) t.GetRecord(0)->SetValueReal(c, 0.3 + 0.1 * c, 6);
  const TShapes shapes = Record([&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) {
    chart->IntDrawChartSeries(dc, nullptr, page, cw, opt);
  });
  // Ternary points are not bound to 0..1.
  EXPECT_EQ(shapes.TextStrings(), (std::vector<std::string>{"\"W01\"", "\"W01\"", "\"W01\""}));
}

// A series' calculated lines stand only in an XY chart and only over a
// series that has points.
TEST_F(ChartAxesDrawTest, CalculatedLinesOnlyOverTheXYPointsOfTheirSeries) {
  TSClass_SDChartSerie* s = AddSerie();
  // Creates the fields but no record: the series has a table without points, the case in which no
  // calculated line may appear.
  Fill(*s->Pictures(), {});
  TSClass_SDTimeLineSpecial* fixed = s->CalculatedLines()->As<TSClass_SDTimeLineSpecials>()->AddLine();
  // A fixed value of 0.5 gives a horizontal line at y = 600. The series range of 0 to 1 set below
  // makes it run from x = 100 to x = 1100.
  fixed->SetSLineType(tlsl_macro);
  fixed->MacroValueOK = true;
  fixed->NMacroValue = 0.5;
  // what the calculation of an XY chart sets
  s->FullStatisticResults.NSerieMinX = 0;
  s->FullStatisticResults.NSerieMaxX = 1;
  // Sets the chart type and draws the same series again, so the four checks differ only in the
  // type and in whether the series has a point.
  auto lineDrawn = [&](TCTO_DiagrammTyp type) {
    chart->SDChart()->SetChartType(type);
    return Record([&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) {
             chart->IntDrawChartSeries(dc, nullptr, page, cw, opt);
           }).HasLine(100, 600, 1100, 600);
  };
  EXPECT_FALSE(lineDrawn(TCTO_DiagrammTyp::sdtXY));
  // The fields exist already, so this adds just one record. From here on the XY chart draws the
  // line, and the other two types still do not.
  Fill(*s->Pictures(), {{0.5, 0.5, u""}});
  EXPECT_TRUE(lineDrawn(TCTO_DiagrammTyp::sdtXY));
  EXPECT_FALSE(lineDrawn(TCTO_DiagrammTyp::sdtTri));
  EXPECT_FALSE(lineDrawn(TCTO_DiagrammTyp::sdtGrain));
}

TEST_F(ChartAxesDrawTest, SchoellerSamplesAreOneLineEach) {
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtSchoeller);
  auto* sc = chart->SDChart()->SchoellerChart()->As<TSClass_SDChartSchoeller>();
  for (int i = 0; i < 5; ++i) sc->SchoellerChartParams()->AddParam(u"$WAS:P" + IntToStr(i) + u"$", u"P");
  TSClass_SDChartSerie* s = AddSerie();
  TSClass_Table& t = *s->Pictures();
  // A Schoeller record holds one pair of fields for each parameter: position at 2a and value at 2a
  // + 1. Five parameters therefore need ten fields.
  for (int f = 0; f < 10; ++f) t.FieldDefs()->AddField(u"F" + IntToStr(f), u"N", 20, 6);
  for (int r = 0; r < 3; ++r) {
    TSClass_Record* rec = t.AppendRecord();
    for (int a = 0; a < 5; ++a) {
      rec->SetValueReal(2 * a, a * 0.25, 6);
      rec->SetValueReal(2 * a + 1, 0.1 * (r + 1), 6);
    }
  }
  const TShapes shapes = Record([&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) {
    chart->IntDrawSchoellerSeries(dc, nullptr, page, cw, opt);
  });
  ASSERT_EQ(shapes.Polys.size(), 3u);
  // Each point is written as "x,y", so five commas mean five points: one line for a sample and no
  // joins between samples.
  for (const std::string& p : shapes.Polys) EXPECT_EQ(std::count(p.begin(), p.end(), ','), 5) << p;
  // The first sample has the value 0.1 throughout, which is y = 1000. The positions 0, 0.25 up to
  // 1 are 250 units apart on the page.
  EXPECT_EQ(shapes.Polys[0], "100,1000 350,1000 600,1000 850,1000 1100,1000");
}

// ----------------------------------------------------------------------------- calculation

TEST_F(ChartAxesDrawTest, CategoryChartsTakeTheLabelsOfTheLongestSeries) {
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtXY);
  TSClass_SDChartXY* xy = chart->SDChart()->XYChartSettings();
  xy->XAxis()->ChartParameter()->SetRecordsBuildXCategories(true);
  xy->YAxis()->ChartParameter()->SetFormula(u"$LAB:LF$");
  struct Case {
    std::vector<int> Counts;
    int Categories;
    String FirstLabel;
  };
  // With 3 and 5 records the second series supplies the labels. When both have 4, the first one
  // does, so a later series must be longer to take over.
  const Case cases[] = {{{3, 5}, 5, u"S2-0"}, {{4, 4}, 4, u"S1-0"}};
  for (const Case& c : cases) {
    // The series of the case before are removed, otherwise their records would count in the search
    // for the longest series.
    chart->SDChartParams()->DrawSeries()->Series()->FreeAll();
    for (size_t n = 0; n < c.Counts.size(); ++n) {
      TSClass_SDChartSerie* s = AddSerie();
      TSClass_Table& t = *s->Pictures();
      // No rows, just the fields: five extra ones take the indices 3 to 7, and the last of them
      // receives the category label below.
      Fill(t, {}, 5);
      for (int i = 0; i < c.Counts[n]; ++i) {
        TSClass_Record* r = t.AppendRecord();
        // Each x is 0, so the number of categories can come only from the number of records.
        r->SetValueReal(0, 0, 6);
        r->SetValueReal(1, 10.0 * i, 6);
        r->SetValue(7, u"S" + IntToStr(int(n) + 1) + u"-" + IntToStr(i));
      }
    }
    TSClass_ValueAxisParams& x = *xy->XAxis()->AxisParams();
    chart->FinalChartCalculation(x, *xy->YAxis()->AxisParams());
    // The categories stand at 1 to n on an axis from 0 to n + 1. Five categories give an upper end
    // of 6 and seven label entries, one at each end besides the five, and the first category is
    // entry 1.
    EXPECT_EQ(x.UserBis(), c.Categories + 1);
    ASSERT_TRUE(x.CategorieLabels);
    ASSERT_EQ(x.CategorieLabels->Count(), c.Categories + 2);
    EXPECT_EQ(x.CategorieLabels->At(1).LabelCaption, c.FirstLabel);
    // Category 1 stands at 1 / (n + 1) of the axis.
    EXPECT_NEAR(x.CategorieLabels->At(1).LabelPosition, 1.0 / (c.Categories + 1), 1e-6);
  }
}

TEST_F(ChartAxesDrawTest, NothingToCalculateWithoutDefinedFormulas) {
  std::vector<String> types;
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtXY);
  EXPECT_FALSE(chart->ChartDataTypes(types));
  TSClass_SDChartXY* xy = chart->SDChart()->XYChartSettings();
  xy->XAxis()->ChartParameter()->SetFormula(u"$LAB:PH$");
  EXPECT_FALSE(chart->ChartDataTypes(types));  // the Y formula is empty
  xy->YAxis()->ChartParameter()->SetFormula(u"$LAB:LF$");
  EXPECT_TRUE(chart->ChartDataTypes(types));
  EXPECT_EQ(types, (std::vector<String>{u"LAB"}));
  // A grain-size chart needs no formula. It always uses G78, and the LAB left in the list by the
  // call before is replaced.
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtGrain);
  EXPECT_TRUE(chart->ChartDataTypes(types));
  EXPECT_EQ(types, (std::vector<String>{u"G78"}));
  // The edges of the triangle have no formulas yet, and those of the XY chart do not help it.
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtTri);
  EXPECT_FALSE(chart->ChartDataTypes(types));
  // Without a database nothing is built, and a triangle writes no data sequence.
  chart->CreateElementPictures();
  EXPECT_FALSE(chart->HasPictures());
  EXPECT_FALSE(chart->CalculateDataSequence(nullptr));
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

// Symbols need a symbol library: one of a filled box, as symbol 5 of "SYMS".
class ChartSymbolsTest : public ChartAxesDrawTest {
 protected:
  void SetUp() override {
    // The base class goes first, as it registers the chart classes and creates the chart that the
    // symbol tests draw with.
    ChartAxesDrawTest::SetUp();
    AddSymbolLibClasses();
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    dir = fs::temp_directory_path() / ("stavix-chartsymbols-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    SetSettingsFileName((dir / "settings.ini").string());
    // Builds a new library at each call: one is saved as the STAVDEF file, the other is handed to
    // the registry under the name SYMS.
    auto symbols = [] {
      auto lib = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
      int32_t line = 0;
      lib->CreateFromASCII({u"[Box#5]", u"FullRectangle=0,0,100,100"}, line);
      return lib;
    };
    auto standard = symbols();
    standard->SetDescriptor(u"STAVDEF");
    standard->SaveStavixClassToFile((dir / "STAVDEF.SYM").string());
    // The registry is created with the path of this directory, so the STAVDEF file is written
    // before it. The path ends in a slash.
    CreateSymbolRegistry(FromUtf8(dir.string() + "/"));
    SymbolRegistry()->RefreshSymbolLib(u"SYMS", symbols());
  }
  void TearDown() override {
    // The registry goes before the directory it was created with is deleted.
    FreeSymbolRegistry();
    fs::remove_all(dir);
  }
  // The library name and the index 5 match the "[Box#5]" entry made in SetUp. Width and height are
  // equal, so the box is a square of the given size.
  TSClass_SDChartSerie* BoxSerie(int16_t size) {
    TSClass_SDChartSerie* s = AddSerie();
    s->Symbol()->Symbol()->SymbolDefs()->SetSymbTab(u"SYMS");
    s->Symbol()->Symbol()->SymbolDefs()->SetIndex(5);
    s->Symbol()->SetXWide(size);
    s->Symbol()->SetYWide(size);
    return s;
  }
  // The outlines of the boxes drawn into an export group.
  std::vector<std::string> Boxes(const std::function<void(IGrfExpGroup*, TSL_DrawOptions&)>& draw) {
    TGrfExpRecorder root;
    TSL_DrawOptions opt;
    draw(&root, opt);
    std::vector<std::string> boxes;
    // Groups can hold further groups, so the collector calls itself for each of them. It is a
    // std::function because a plain auto lambda cannot name itself. The items of a group come
    // before those of its subgroups.
    std::function<void(const TGrfExpRecorder&)> collect = [&](const TGrfExpRecorder& g) {
      for (const std::string& item : g.Items)
        if (item.rfind("Rectangle ", 0) == 0) boxes.push_back(item.substr(item.rfind(" w") + 1));
      for (const auto& sub : g.Groups) collect(*sub);
    };
    collect(root);
    return boxes;
  }
  fs::path dir;
};

TEST_F(ChartSymbolsTest, ASymbolIsCentredOnItsPoint) {
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtXY);
  TSClass_SDChartSerie* s = BoxSerie(7);
  // chart (0, 0.9) is page (100, 200); x = 1.0 is drawn, 1.0001 is not
  Fill(*s->Pictures(), {{0, 0.9, u""}, {1.0, 0.0, u""}, {1.0001, 0.5, u""}});
  const std::vector<std::string> boxes = Boxes([&](IGrfExpGroup* g, TSL_DrawOptions& opt) {
    chart->IntDrawChartSeries(nullptr, g, page, cw, opt);
  });
  ASSERT_EQ(boxes.size(), 2u);
  // Half of 7 in whole numbers is 3, so the box around (100, 200) begins at (97, 197) and the one
  // around (1100, 1100) at (1097, 1097).
  EXPECT_NE(boxes[0].find(" 97 197 "), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find(" 1097 1097 "), std::string::npos) << boxes[1];
}

TEST_F(ChartSymbolsTest, PiperRecordsHaveThreeSymbolsSchoellerSamplesOnePerParameter) {
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtPiper);
  TSClass_SDChartSerie* s = BoxSerie(20);
  Fill(*s->Pictures(), {{-0.5, 0.2, u""}}, 4);
  for (int c = 3; c <= 6; ++c) s->Pictures()->GetRecord(0)->SetValueReal(c, 0.5, 6);
  EXPECT_EQ(Boxes([&](IGrfExpGroup* g, TSL_DrawOptions& opt) {
              chart->IntDrawChartSeries(nullptr, g, page, cw, opt);
            }).size(),
            3u);

  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtSchoeller);
  auto* sc = chart->SDChart()->SchoellerChart()->As<TSClass_SDChartSchoeller>();
  for (int i = 0; i < 5; ++i) sc->SchoellerChartParams()->AddParam(u"$WAS:P" + IntToStr(i) + u"$", u"P");
  // The Piper records and their seven fields are dropped first, since a Schoeller table reads its
  // fields as pairs from index 0. The reference t is taken only after that.
  s->ClearPictures();
  TSClass_Table& t = *s->Pictures();
  for (int f = 0; f < 10; ++f) t.FieldDefs()->AddField(u"F" + IntToStr(f), u"N", 20, 6);
  for (int r = 0; r < 3; ++r) {
    TSClass_Record* rec = t.AppendRecord();
    // All values are the same, so the points fall on one place. The boxes are counted one by one
    // all the same: 3 samples with 5 parameters give 15.
    for (int a = 0; a < 10; ++a) rec->SetValueReal(a, 0.2, 6);
  }
  EXPECT_EQ(Boxes([&](IGrfExpGroup* g, TSL_DrawOptions& opt) {
              chart->IntDrawSchoellerSeries(nullptr, g, page, cw, opt);
            }).size(),
            15u);
}

TEST_F(ChartAxesDrawTest, TriangleTitlesWidenTheMarginsAndSchoellerKeepsItsProtocol) {
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtTri);
  // Without tick labels only the corner titles can add to the margins, which leaves the plain
  // margin of 20 as the starting value.
  chart->SDChartParams()->ChartTemplate()->Labels()->SetDoDraw(false);
  chart->CalcDraw(nullptr);
  EXPECT_EQ(chart->ChartXOffset, 20);
  EXPECT_EQ(chart->ChartYOffset, 20);
  auto* tri = chart->SDChart()->Triangle()->As<TSClass_SDChartTriangle>();
  // The long title of the right corner must widen the x margin by more than 100 units. The short
  // "Mg" of the upper corner adds less, to the y margin.
  tri->RightEdge()->SetTitle(u"Sodium and potassium");
  tri->UpperEdge()->SetTitle(u"Mg");
  chart->CalcDraw(nullptr);
  EXPECT_GT(chart->ChartXOffset, 120);
  EXPECT_GT(chart->ChartYOffset, 20);
  EXPECT_LT(chart->ChartYOffset, chart->ChartXOffset);

  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtSchoeller);
  auto* sc = chart->SDChart()->SchoellerChart()->As<TSClass_SDChartSchoeller>();
  sc->SetProtokoll(u"$WAS:CL$ cannot be calculated");
  EXPECT_EQ(chart->GetProtokoll(), u"$WAS:CL$ cannot be calculated");
  // Clearing the pictures of the element also empties the protocol, so a message does not outlast
  // the drawing it belongs to.
  chart->ClearElementPictures();
  EXPECT_EQ(chart->GetProtokoll(), u"");
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

TEST_F(ChartAxesDrawTest, AMirroredLogarithmicAxisLikeALinearOne) {
  axis->SetLogScale(true);
  axis->SetUserVon(1);
  axis->SetUserBis(1000);
  axis->SetUseAnzahlHaupt(true);
  // Three main divisions from 1 to 1000 give one for each decade, so 10 stands at a third of the
  // axis: 100 + 333 = 433.
  axis->SetAnzahlHaupt(3);
  // Eight sub ticks cut a decade into nine equal steps of its upper value, 10 / 9 in the first
  // one. Equal steps in value are unequal steps on the page.
  axis->SetAnzahlTeil(8);
  auto textX = [](const TShapes& s, const std::string& t) {
    for (const std::string& e : s.Texts)
      if (e.substr(e.find('"')) == "\"" + t + "\"") return std::stoi(e.substr(0, e.find(' ')));
    return -1;
  };
  const TShapes plain = DrawAxis(kOuterInner);
  EXPECT_LT(textX(plain, "1"), 150);
  EXPECT_GT(textX(plain, "1000"), 1000);
  EXPECT_GE(textX(plain, "10"), 0);
  // decades at thirds of the axis, the sub ticks between them logarithmic
  EXPECT_TRUE(plain.HasLine(433, 1100, 433, 1120));
  // the second sub tick of the first decade: log10(2 * 10 / 9) / 3 of the axis
  EXPECT_TRUE(plain.HasLine(216, 1100, 216, 1110));
  // Only the mirror flag changes, so the labels for 1 and 1000 must swap their ends.
  axis->SetSpiegel(true);
  const TShapes mirrored = DrawAxis(kOuterInner);
  EXPECT_GT(textX(mirrored, "1"), 1000);
  EXPECT_LT(textX(mirrored, "1000"), 150);
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

TEST_F(ChartAxesDrawTest, AStepFarFinerThanTheRangeLabelsOnlyTheEnds) {
  // A logarithmic axis divided by a stored step: 1e-9 over 1 to 1000 would
  // be a trillion ticks.
  axis->SetLogScale(true);
  axis->SetUserVon(1);
  axis->SetUserBis(1000);
  axis->SetUseAnzahlHaupt(false);
  axis->SetStep(1e-9);
  // Besides checking the counts below, this call has to return at all: a loop over each step would
  // practically never end. The single sub tick comes from the fixture's setting.
  const TShapes s = DrawAxis(kOuterInner);
  EXPECT_LE(s.Texts.size(), 2u);
  // two main ticks, the grid line at the end and its sub tick and sub grid line
  EXPECT_LE(s.Lines.size(), 5u);
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

// The special vertical alignment of the label font moves y-axis labels down
// by half or a whole line height, so that they stand centred on or hang from
// their tick; x-axis labels keep their place.
TEST_F(ChartAxesDrawTest, YAxisLabelsShiftByTheLineHeightOfTheirFont) {
  TSClass_Font* font = chart->SDChartParams()->ChartTemplate()->Labels()->Font();
  ASSERT_NE(font, nullptr);
  // The expected shift is taken from the font itself, so the test does not depend on the size of
  // the label font.
  const int32_t lineHeight = font->GetLineHighWorld(page);
  ASSERT_GT(lineHeight, 0);
  // Draws the axis and reads the y coordinate of one label from its recorded "x y text" entry. It
  // gives -1 when the label is absent, which matches no expected position.
  auto labelY = [&](Tvap_DrawOptions op, const std::string& label) {
    for (const std::string& t : DrawAxis(op).Texts)
      if (t.substr(t.find('"')) == "\"" + label + "\"") {
        std::istringstream in(t);
        int x = 0, y = 0;
        in >> x >> y;
        return y;
      }
    return -1;
  };
  // Alignment 1 shifts by half a line and 2 by a whole one. The value 3 lies beyond these and
  // behaves like 0.
  const struct {
    uint8_t Align;
    int32_t Shift;
  } cases[] = {{0, 0}, {1, lineHeight / 2}, {2, lineHeight}, {3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Align));
    font->SetSpecialVerAlign(c.Align);
    // "20" of the left axis stands at y = 900, that of the bottom axis below the chart.
    EXPECT_EQ(labelY(VapDrawOpt(vapdo_AsLeftYAxis), "20"), 900 + c.Shift);
    EXPECT_EQ(labelY(VapDrawOpt(vapdo_AsRightYAxis), "20"), 900 + c.Shift);
    // The label of the bottom axis stays 30 below the axis line for each alignment.
    EXPECT_EQ(labelY(Tvap_DrawOptions{}, "20"), 1100 + 30);
  }
}

// Tick labels carry the axis' decimals, with thousands separators when asked,
// and lose the trailing zeros of their decimals with CutDec.
TEST_F(ChartAxesDrawTest, TickLabelsFollowDecimalsSeparatorsAndCutDec) {
  // With a step of 1500 the ticks are -1500, 0 and 1500, so one drawing covers the sign, the zero
  // and the thousands separator.
  axis->SetUserVon(-1500);
  axis->SetUserBis(1500);
  axis->SetStep(1500);
  axis->SetDecimals(2);
  const struct {
    bool Thousands, CutDec;
    std::vector<std::string> Labels;
  } cases[] = {
      {false, false, {"\"-1500.00\"", "\"0.00\"", "\"1500.00\""}},
      {false, true, {"\"-1500\"", "\"0\"", "\"1500\""}},
      {true, false, {"\"-1,500.00\"", "\"0.00\"", "\"1,500.00\""}},
      {true, true, {"\"-1,500\"", "\"0\"", "\"1,500\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Thousands) + std::to_string(c.CutDec));
    axis->SetUseThousandSeparator(c.Thousands);
    // CutDec may only remove zeros after the decimal point: "1500.00" becomes "1500" and not "15",
    // and "0.00" becomes "0".
    axis->SetCutDec(c.CutDec);
    EXPECT_EQ(DrawAxis(kOuterInner).TextStrings(), c.Labels);
  }
}

// Axis titles stand at the distances of the margin calculation: below or
// above the middle of an x axis, and upright beside a y axis, centred on its
// height by the title's width. An upright title is written from its lower
// end upwards: the left one is aligned by its upper right corner, the right
// one by its lower right corner.
TEST_F(ChartAxesDrawTest, AxisTitlesStandBesideTheMiddleOfTheirAxis) {
  // The distances are set by hand, without running the margin calculation, so the expected
  // positions follow from known numbers. Three different values show which one was used.
  chart->XAxParamTextAbst = 70;
  chart->LYAxParamTextAbst = 80;
  chart->RYAxParamTextAbst = 90;
  TSClass_Font* font = chart->SDChartParams()->ChartTemplate()->Parameters()->Font();
  int32_t w = 0, h = 0;
  font->GetTextExtend(&page, u"pH value", w, h);
  // The width and the height must differ, or a title placed with the two exchanged would go
  // unnoticed.
  ASSERT_GT(w, h);
  // The middle of each axis is 600. The distances lead outwards from the chart edges: 1170 below,
  // 30 above, 20 on the left. The y of the left title is written as w / 2 - w because whole-number
  // division matters: a width of 101 gives -51, while -(w / 2) would give -50.
  const struct {
    Tvap_DrawOptions Op;
    int X, Y;
  } cases[] = {
      {Tvap_DrawOptions{}, 600, 1100 + 70},
      {VapDrawOpt(vapdo_AsTopXAxis), 600, 100 - 70},
      {VapDrawOpt(vapdo_AsLeftYAxis), 100 - 80, 600 + w / 2 - w},
      {VapDrawOpt(vapdo_AsRightYAxis), 1100 + 90 + h, 600 + w / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Op));
    const TShapes s = DrawAxis(c.Op, u"pH value");
    ASSERT_FALSE(s.Texts.empty());
    // The title is written after the tick labels, so it is the last text of the recording.
    EXPECT_EQ(s.Texts.back(), std::to_string(c.X) + " " + std::to_string(c.Y) + " \"pH value\"");
  }
}

// A logarithmic axis divided by its stored step has a sub step of 0: its
// sub ticks and sub grid lines fall on its main ticks, except at the start.
TEST_F(ChartAxesDrawTest, ALogarithmicAxisByStepHasItsSubTicksOnItsMainTicks) {
  axis->SetLogScale(true);
  axis->SetUserVon(1);
  axis->SetUserBis(4);
  axis->SetUseAnzahlHaupt(false);
  axis->SetStep(1);  // main ticks at 1, 2, 3 and 4
  // Two sub ticks with a sub step of 0 land on the same place, which is why the counts below are 2
  // for the ticks and 1 + 2 for the grid lines.
  axis->SetAnzahlTeil(2);
  const TShapes s = DrawAxis(kOuterInner);
  EXPECT_EQ(s.TextStrings(), (std::vector<std::string>{"\"1\"", "\"2\"", "\"3\"", "\"4\""}));
  // 2 stands at log10(2) / log10(4) = 0.5 of the axis, 4 at its end
  for (int x : {600, 1100}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(s.HasLine(x, 1100, x, 1120));                                            // main tick
    EXPECT_EQ(std::count(s.Lines.begin(), s.Lines.end(), TShapes::Key(x, 1100, x, 1110)), 2);  // sub ticks
    EXPECT_EQ(std::count(s.Lines.begin(), s.Lines.end(), TShapes::Key(x, 1100, x, 100)), 1 + 2);  // grid
  }
  // At the start of the axis the main tick has no sub ticks on it.
  EXPECT_FALSE(s.HasLine(100, 1100, 100, 1110));  // none at the start
}

}  // namespace
}  // namespace stavix
