// The fixed frames of the triangle, Piper, Durov and formation charts on
// the recording device: their grid and contour lines by template line, the
// position of a grid line, the labels and titles, and the hydrochemical
// charts' protocol on the element.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ChartTestSupport.h"
#include "charts/TS_DiagParams.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_SDChartTemplate.h"
#include "charts/TS_SDChartTernary.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_Line.h"
#include "graphics/World.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"

namespace stavix {

inline bool operator==(const TPoint& a, const TPoint& b) { return a.X == b.X && a.Y == b.Y; }
inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }

namespace {

constexpr gfx::TColor kContourColor = 0x0000FF, kMainColor = 0x00FF00, kHelpColor = 0xFF0000;

struct TDrawnLine {
  gfx::TColor Color;
  TPoint From, To;
};

// What a template drew: its lines with their pen colours and its texts.
struct TDrawnTemplate {
  std::vector<TDrawnLine> Lines;
  std::vector<std::string> Texts;
  int Count(gfx::TColor color) const {
    int n = 0;
    for (const TDrawnLine& l : Lines) n += l.Color == color;
    return n;
  }
  int CountText(const std::string& t) const {
    int n = 0;
    for (const std::string& s : Texts) n += s == t;
    return n;
  }
};

class ChartTernaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::RegisterChartClasses();
    AddLayoutClasses();
    // Texts are written by elements that lie on a page.
    doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    chart = static_cast<TSClass_DrawSDChart*>(
        doc->GraphicObjects()->AddClassToCollection(TSClass_DrawSDChart::StaticClassInfo()));
    chart->SetElementPosition(100, 100, 1000, 1000);
    TSClass_SDChartTemplate* t = Template();
    t->Contour()->SetColor(int32_t(kContourColor));
    t->MainDivisions()->SetColor(int32_t(kMainColor));
    t->HelpDivisions()->SetColor(int32_t(kHelpColor));
  }
  TSClass_SDChartTemplate* Template() const { return chart->SDChartParams()->ChartTemplate(); }
  void Texts(bool labels, bool titles) {
    Template()->Labels()->SetDoDraw(labels);
    Template()->Parameters()->SetDoDraw(titles);
  }
  static TDrawnTemplate Read(const gfx::TRecording& rec) {
    TDrawnTemplate out;
    gfx::TColor pen = 0;
    TPoint from{};
    for (const gfx::TRecord& r : rec.Records) {
      switch (r.Kind) {
        case gfx::RecordKind::SelectPen: pen = r.PenObj ? r.PenObj->Color : 0; break;
        case gfx::RecordKind::MoveTo: from = TPoint{r.I[0], r.I[1]}; break;
        case gfx::RecordKind::LineTo:
          out.Lines.push_back({pen, from, TPoint{r.I[0], r.I[1]}});
          from = TPoint{r.I[0], r.I[1]};
          break;
        case gfx::RecordKind::TextOut: out.Texts.push_back(ToUtf8(r.Text)); break;
        default: break;
      }
    }
    return out;
  }
  // The chart element drawn on a printer page.
  TDrawnTemplate DrawChart(TCTO_DiagrammTyp type) {
    chart->SDChart()->SetChartType(type);
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    const TWO_System world = TWO_System::CreatePage(2100, 2970);
    TSL_DrawOptions opt;
    opt.OutDest = SLDT_Printer;
    opt.NoDataOther = true;
    chart->CalcDraw(nullptr);
    chart->DrawToDevice(&dc, nullptr, world, opt, TSL_RenderSettings{});
    return Read(dc.Recording());
  }

  StavixPtr<TSClass_Graphic> doc;
  TSClass_DrawSDChart* chart = nullptr;
};

TEST_F(ChartTernaryTest, WithoutTextsEachTemplateDrawsItsGridAndContour) {
  Texts(false, false);
  struct {
    TCTO_DiagrammTyp Type;
    int Main, Help, Contour;
  } const cases[] = {
      // one main-division line per family of nine
      {TCTO_DiagrammTyp::sdtTri, 3, 24, 3},
      {TCTO_DiagrammTyp::sdtPiper, 8, 64, 11},
      {TCTO_DiagrammTyp::sdtDurov, 8, 64, 8},
      {TCTO_DiagrammTyp::sdtGeneseBbg, 8, 64, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(DiagrammTypName(c.Type)));
    const TDrawnTemplate drawn = DrawChart(c.Type);
    EXPECT_EQ(drawn.Count(kMainColor), c.Main);
    EXPECT_EQ(drawn.Count(kHelpColor), c.Help);
    EXPECT_EQ(drawn.Count(kContourColor), c.Contour);
    EXPECT_EQ(drawn.Lines.size(), size_t(c.Main + c.Help + c.Contour)) << "no frame or placeholder besides";
    EXPECT_TRUE(drawn.Texts.empty());
  }
}

TEST_F(ChartTernaryTest, GridLinesStandAtTheirChartCoordinates) {
  Texts(false, false);
  const TDrawnTemplate drawn = DrawChart(TCTO_DiagrammTyp::sdtTri);
  const std::unique_ptr<TWO_System> cw = chart->CreateChartWorld();
  ASSERT_NE(cw, nullptr);
  auto at = [&](double x, double y) { return TPoint{cw->ConWX(x), cw->ConWY(y)}; };
  // The second main-division line is line 5 of the horizontal family.
  std::vector<TDrawnLine> main;
  for (const TDrawnLine& l : drawn.Lines)
    if (l.Color == kMainColor) main.push_back(l);
  ASSERT_EQ(main.size(), 3u);
  EXPECT_EQ(main[1].From, at(0.75, 0.433));
  EXPECT_EQ(main[1].To, at(0.25, 0.433));
  // Family 1 runs from the base to the right side; the contour starts at the
  // left corner.
  EXPECT_EQ(drawn.Lines[0].From, at(0.1, 0));
  EXPECT_EQ(drawn.Lines[0].To, at(0.55, 0.7794));
  EXPECT_EQ(drawn.Lines[27].From, at(0, 0));
  EXPECT_EQ(drawn.Lines[27].To, at(0.5, 0.866));

  // The Piper diamond's lines stop short of its corners: family 7 starts on
  // the lower left side at j = 1 and ends on the upper right one at j = 9.
  const TDrawnTemplate piper = DrawChart(TCTO_DiagrammTyp::sdtPiper);
  const std::unique_ptr<TWO_System> pw = chart->CreateChartWorld();
  EXPECT_EQ(piper.Lines[54].From, (TPoint{pw->ConWX(-0.45), pw->ConWY(0.9726)}));
  EXPECT_EQ(piper.Lines[62].To, (TPoint{pw->ConWX(0.45), pw->ConWY(0.7994)}));
}

TEST_F(ChartTernaryTest, LabelsAndTitlesOfTheTemplates) {
  Texts(true, true);
  struct {
    TCTO_DiagrammTyp Type;
    int Percent50;
    std::vector<std::string> Titles;
  } const cases[] = {
      {TCTO_DiagrammTyp::sdtPiper, 6,
       {"Na+K", "HCO3", "Ca+Fe", "Cl", "Mg", "SO4+NO3", "Cl+SO4+NO3", "Ca+Mg+Fe"}},
      {TCTO_DiagrammTyp::sdtDurov, 4, {"Na", "HCO3", "Mg", "Ca", "Cl", "SO4"}},
      {TCTO_DiagrammTyp::sdtGeneseBbg, 6, {"Na2SO4", "NaHCO3", "NaCl", "MgCl2", "MgSO4", "CaCl2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(DiagrammTypName(c.Type)));
    const TDrawnTemplate drawn = DrawChart(c.Type);
    EXPECT_EQ(drawn.CountText("50%"), c.Percent50);
    std::vector<std::string> titles;
    for (const std::string& t : drawn.Texts)
      if (t != "50%") titles.push_back(t);
    EXPECT_EQ(titles, c.Titles);
  }
  // Only the titles, or only the labels.
  Texts(false, true);
  EXPECT_EQ(DrawChart(TCTO_DiagrammTyp::sdtPiper).Texts.size(), 8u);
  Texts(true, false);
  EXPECT_EQ(DrawChart(TCTO_DiagrammTyp::sdtPiper).Texts, std::vector<std::string>(6, "50%"));
}

// The items of an export group and its sub-groups that start with a prefix.
int CountExported(const TGrfExpRecorder& g, const std::string& prefix) {
  int n = 0;
  for (const std::string& item : g.Items) n += item.rfind(prefix, 0) == 0;
  for (const auto& sub : g.Groups) n += CountExported(*sub, prefix);
  return n;
}

TEST_F(ChartTernaryTest, AnExportPutsTheTemplateIntoItsGroup) {
  Texts(true, true);
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtPiper);
  chart->CalcDraw(nullptr);
  TGrfExpRecorder exported;
  TSL_DrawOptions opt;
  opt.OutDest = SLDT_Printer;
  chart->DrawToDevice(nullptr, &exported, TWO_System::CreatePage(2100, 2970), opt, TSL_RenderSettings{});
  // The template's group comes first (the series make groups of their own).
  ASSERT_FALSE(exported.Groups.empty());
  const TGrfExpRecorder& block = *exported.Groups[0];
  ASSERT_FALSE(block.Items.empty());
  EXPECT_NE(block.Items[0].find("ChartTemplate"), std::string::npos) << block.Items[0];
  EXPECT_EQ(CountExported(block, "Line"), 72 + 11);
  EXPECT_EQ(CountExported(block, "Text"), 8 + 6);
}

TEST_F(ChartTernaryTest, TheTriangleWritesOnlyTheTitlesItHas) {
  Texts(true, true);
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtTri);
  chart->CalcDraw(nullptr);
  const std::unique_ptr<TWO_System> cw = chart->CreateChartWorld();
  const TWO_System world = TWO_System::CreatePage(2100, 2970);
  TSL_DrawOptions opt;
  opt.OutDest = SLDT_Printer;
  struct {
    TTriangleEdgeTitles Titles;
    std::vector<std::string> Expected;
  } const cases[] = {
      {{u"Sand", u"", u"Clay"}, {"Sand", "Clay"}},
      {{u"", u"Silt", u""}, {"Silt"}},
      {{u"", u"", u""}, {}},
  };
  for (const auto& c : cases) {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    DrawTriangleTemplate(*chart, &dc, nullptr, world, *cw, opt, c.Titles);
    const TDrawnTemplate drawn = Read(dc.Recording());
    std::vector<std::string> titles;
    for (const std::string& t : drawn.Texts)
      if (t.find('%') == std::string::npos) titles.push_back(t);
    EXPECT_EQ(titles, c.Expected);
    EXPECT_EQ(drawn.Texts.size() - titles.size(), 9u);  // 20%, 50% and 80% on each side
  }
  // Without a device and without an export group nothing is drawn.
  DrawTriangleTemplate(*chart, nullptr, nullptr, world, *cw, opt, {u"A", u"B", u"C"});
  // A template line of style 0 draws nothing; the rest is still drawn.
  Template()->HelpDivisions()->SetStyle(0);
  Texts(false, false);
  const TDrawnTemplate drawn = DrawChart(TCTO_DiagrammTyp::sdtTri);
  EXPECT_EQ(drawn.Count(kHelpColor), 0);
  EXPECT_EQ(drawn.Count(kMainColor) + drawn.Count(kContourColor), 6);
}

}  // namespace
}  // namespace stavix
