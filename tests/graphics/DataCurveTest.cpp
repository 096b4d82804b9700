// Data curves from point tables: fill areas and outline pieces clipped to
// the value range, colour bands and the fill between two curves.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_DataCurve.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_PenBrushStyles.h"
#include "graphics/TS_SignOutLine.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {
namespace {

// One point of a table: x, y, the second x, gap, colour.
struct CurvePt {
  int32_t X = 0, Y = 0, Z = 0;
  // A gap record interrupts the curve. With kCurveCloseAtGap its point still ends the segment
  // before it; without that flag the area closes at the previous height.
  bool Gap = false;
  int32_t Color = 0;
};

// Draws small point tables into an export recorder or a recording device and compares the text
// that comes out. Most expected numbers follow from the clip rectangle: its left edge is the base
// line of the fill and its right edge cuts the curve. The members are built anew for each test, so
// a test may change the sign or the clip freely.
class DataCurveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddGraphicElementClasses();
    CreateStylePalettes();
    so = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
    so->SetSolidSingleColor(0x00FF00);
    // Short expects this colour as c0 in the outline prefix; with another colour the exported
    // outline would come out marked with "?".
    so->OutLine()->SetColor(0);
  }
  void TearDown() override { FreeStylePalettes(); }

  static StavixPtr<TSClass_Table> Table(const std::vector<CurvePt>& pts) {
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    // The kCurveField constants are used as indices into these eight fields, so a table with fewer
    // fields could miss one of them.
    for (int f = 0; f < 8; ++f) t->FieldDefs()->AddField(u"F" + IntToStr(f), u"N", 10, 0);
    for (const CurvePt& p : pts) {
      TSClass_Record* r = t->AppendRecord();
      r->SetValue(kCurveFieldX, IntToStr(p.X));
      r->SetValue(kCurveFieldY, IntToStr(p.Y));
      r->SetValue(kCurveFieldX2, IntToStr(p.Z));
      r->SetValue(kCurveFieldPen, p.Gap ? u"1" : u"0");
      r->SetValue(kCurveFieldColor, IntToStr(p.Color));
    }
    return t;
  }

  // What a curve exports: "F x y ..." for filled areas, "O x y ..." for outline pieces.
  std::vector<std::string> Export(const std::vector<CurvePt>& pts, uint8_t flags) {
    auto t = Table(pts);
    TGrfExpRecorder exp;
    DrawCurveFromTable(page, nullptr, &exp, opt, 1, clip, *t, *so, flags, render);
    return Short(exp);
  }
  static std::vector<std::string> Short(const TGrfExpRecorder& exp) {
    std::vector<std::string> out;
    for (const std::string& item : exp.Items) {
      // The prefix is 17 characters long and the outline prefix below 22; the substr calls rely on
      // these lengths, so a changed prefix needs its number changed too.
      const bool fill = item.rfind("PolylineHatch L1 ", 0) == 0;
      const bool line = item.rfind("Polyline L1 s1 c0 w10 ", 0) == 0;
      if (fill) {
        out.push_back("F " + item.substr(17));
      } else if (line) {
        out.push_back("O " + item.substr(22));
      } else {
        // Items with any other prefix are kept and marked, so unexpected output shows up as a
        // difference instead of vanishing.
        out.push_back("? " + item);
      }
    }
    return out;
  }

  StavixPtr<TSClass_SignOutLine> so;
  TWO_System page = TWO_System::CreatePage(2100, 2970);
  TSL_DrawOptions opt;
  TSL_RenderSettings render;
  // Left 10, top 0, right 100, bottom 1000. Mirroring maps x to left + right - x, so 20 becomes 90
  // and 50 becomes 60.
  TRect clip{10, 0, 100, 1000};
};

TEST_F(DataCurveTest, FlagByte) {
  EXPECT_EQ(CurveDrawFlags(true, false, false, false, false, false, false), 0x01);
  // Each argument has its own bit, in argument order from 0x01 upward: the third and the fifth
  // give 0x04 + 0x10 = 0x14.
  EXPECT_EQ(CurveDrawFlags(false, false, true, false, true, false, false), 0x14);
  EXPECT_EQ(CurveDrawFlags(true, true, true, true, true, true, true), 0x7F);
}

TEST_F(DataCurveTest, FillAndOutlineAreSplitAtTheValueRange) {
  struct Case {
    const char* Name;
    std::vector<CurvePt> Pts;
    uint8_t Flags;
    std::vector<std::string> Want;
  };
  // Cut points are interpolated and rounded. From {20,0} to {150,10} the edge at 100 is reached
  // after 80 of 130 steps, at 6.15, hence 6; on the way back from {150,20} to {30,30} after 50 of
  // 120, hence 24. The fill follows the edge between the cuts while the outline breaks off.
  // Turning maps x,y to y,20 - x after clipping, so 50,10 becomes 10,-30 although that lies
  // outside the clip rectangle.
  const Case cases[] = {
      {"inside the range",
       {{20, 0}, {50, 10}, {30, 20}},
       0,
       {"F 10 0 20 0 50 10 30 20 10 20", "O 20 0 50 10 30 20"}},
      {"out to the right and back: one area along the right edge, two outline pieces",
       {{20, 0}, {150, 10}, {150, 20}, {30, 30}},
       0,
       {"F 10 0 20 0 100 6 100 20 100 24 30 30 10 30", "O 20 0 100 6", "O 100 24 30 30"}},
      {"out to the left: two areas, two outline pieces",
       {{50, 0}, {0, 10}, {50, 20}},
       0,
       {"F 10 0 50 0 10 8", "O 50 0 10 8", "F 10 12 50 20 10 20", "O 10 12 50 20"}},
      {"a gap splits fill and outline, closed at the previous height",
       {{20, 0}, {40, 10}, {0, 20, 0, true}, {50, 30}, {30, 40}},
       0,
       {"F 10 0 20 0 40 10 10 10", "O 20 0 40 10", "F 10 30 50 30 30 40 10 40", "O 50 30 30 40"}},
      {"a gap closed at its own height after the segment to it",
       {{20, 0}, {40, 10}, {60, 20, 0, true}, {50, 30}, {30, 40}},
       kCurveCloseAtGap,
       {"F 10 0 20 0 40 10 60 20 10 20", "O 20 0 40 10 60 20", "F 10 30 50 30 30 40 10 40", "O 50 30 30 40"}},
      {"equal points give one polygon point",
       {{20, 0}, {20, 0}, {40, 10}},
       0,
       {"F 10 0 20 0 40 10 10 10", "O 20 0 40 10"}},
      {"the outline encloses the area",
       {{20, 0}, {50, 10}},
       kCurveOutlineBase,
       {"F 10 0 20 0 50 10 10 10", "O 10 0 20 0 50 10 10 10"}},
      {"mirrored x: the base line is the right edge",
       {{20, 0}, {50, 10}},
       kCurveMirrorX,
       {"F 100 0 90 0 60 10 100 10", "O 90 0 60 10"}},
      {"turned axes: each polygon turned about Left",
       {{20, 0}, {50, 10}},
       kCurveTurnAxes,
       {"F 0 10 0 0 10 -30 10 10", "O 0 0 10 -30"}},
      {"no fill when a legend draws the bands", {{20, 0}, {50, 10}}, kCurveNoFillLegend, {"O 20 0 50 10"}},
      {"starting right of the range", {{150, 0}, {50, 10}}, kCurveOutlineBase,
       {"F 10 0 100 0 100 5 50 10 10 10", "O 10 0 100 0", "O 100 5 50 10 10 10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Export(c.Pts, c.Flags), c.Want);
  }
}

TEST_F(DataCurveTest, EmptyTablesSignsAndOutlinesDrawNothing) {
  EXPECT_TRUE(Export({}, 0).empty());
  // A single point makes no segment, so neither an area nor a line comes out.
  EXPECT_TRUE(Export({{20, 0}}, 0).empty());
  // an empty fill sign and an outline of style 0
  so->Sign()->SignDefs()->MainSign(1)->SetIndex(0);
  EXPECT_EQ(Export({{20, 0}, {50, 10}}, 0), std::vector<std::string>{"O 20 0 50 10"});
  // The sign is still empty from the step before, so with the outline gone too nothing is left to
  // draw.
  so->OutLine()->SetStyle(0);
  EXPECT_TRUE(Export({{20, 0}, {50, 10}}, 0).empty());
}

TEST_F(DataCurveTest, LogarithmicOutlineTakesTheScaleFromTheLastRecord) {
  // scale maximum 100 over 0..100: y 10 lies at the middle, 100 at the bottom
  clip = TRect{10, 0, 100, 100};
  // The last record is no point: its y of 100 is the scale maximum. The outline height is the clip
  // height times log y / log maximum, so y 10 lands at 100 * 1/2 = 50. The fill keeps the linear y
  // 10.
  auto t = Table({{20, 10}, {50, 100}, {0, 100}});
  TGrfExpRecorder exp;
  DrawCurveFromTable(page, nullptr, &exp, opt, 1, clip, *t, *so, kCurveLogScale, render);
  // Drawing takes the scale record out of the table, leaving two of three. A second drawing would
  // take a real point for the scale, so each drawing needs a fresh table.
  EXPECT_EQ(t->RecordCount(), 2);
  EXPECT_EQ(Short(exp), (std::vector<std::string>{"F 10 10 20 10 50 100 10 100", "O 20 50 50 100"}));
  // a scale maximum of 1 or less has no logarithmic scale: the outline stays linear
  for (int32_t v : {1, 0, -5}) {
    // The logarithm of 1 is 0 and cannot serve as a divisor; 0 and -5 have none. The last record
    // is still not drawn as a point: the curve ends at 50,100.
    auto u = Table({{20, 10}, {50, 100}, {0, v}});
    TGrfExpRecorder e;
    DrawCurveFromTable(page, nullptr, &e, opt, 1, clip, *u, *so, kCurveLogScale, render);
    EXPECT_EQ(Short(e), (std::vector<std::string>{"F 10 10 20 10 50 100 10 100", "O 20 10 50 100"})) << v;
  }
}

TEST_F(DataCurveTest, TheSameCurveOnADevice) {
  so->OutLine()->SetColor(0x0000FF);
  auto t = Table({{20, 0}, {50, 10}});
  gfx::RecordingDC dc(TRect{0, 0, 500, 500});
  DrawCurveFromTable(page, &dc, nullptr, opt, 1, clip, *t, *so, 0, render);
  // The order counts as well: the area comes first, the line on top of it, and after each the
  // brush returns to white and the pen to black. TextColor 65280 is the fill colour 0x00FF00 in
  // decimal.
  EXPECT_EQ(dc.Recording().Dump(),
            "SelectPen style=5 cosmetic width=0 color=000000\n"
            "TextColor 65280\n"
            "SelectBrush style=0 color=00FF00\n"
            "PolyPolygon [4] 10,0 20,0 50,10 10,10\n"
            "SelectBrush style=0 color=FFFFFF\n"
            "SelectPen style=0 cosmetic width=0 color=000000\n"
            "TextColor 0\n"
            "SelectPen style=0 geometric width=1 color=0000FF\n"
            "SelectBrush style=1 color=FFFFFF\n"
            "Polyline 20,0 50,10\n"
            "SelectBrush style=0 color=FFFFFF\n"
            "SelectPen style=0 cosmetic width=0 color=000000\n");
}

// The filled polygons of a recording with the colour of their brush.
std::vector<std::string> ColouredPolygons(const gfx::TRecording& rec) {
  std::vector<std::string> out;
  std::istringstream in(rec.Dump());
  std::string line, brush;
  while (std::getline(in, line)) {
    // A polygon line carries no colour of its own, so the brush selected last before it counts.
    // The number 26 is the length of the prefix.
    if (line.rfind("SelectBrush style=0 color=", 0) == 0) brush = line.substr(26);
    // Skips the point count in brackets and the blank behind it.
    if (line.rfind("PolyPolygon ", 0) == 0) out.push_back(brush + " " + line.substr(line.find(']') + 2));
  }
  return out;
}

TEST_F(DataCurveTest, ColourBands) {
  const std::vector<CurvePt> pts{{20, 0, 0, false, 0x0000FF}, {40, 10, 0, false, 0x00FF00},
                                 {30, 20, 0, false, 0xFF0000}, {150, 30, 0, false, 0x00FFFF}};
  struct Case {
    const char* Name;
    bool Reverse, Pairs;
    std::vector<std::string> Want;
  };
  // Neighbouring bands meet halfway between their points: 20,0 and 40,10 at 30,5. Where the
  // segment crosses the right edge they meet there instead: from 30,20 to 150,30 at 100,26. The
  // point at 150 itself is drawn at 100. Reversed bands use 110 - x, so 40 becomes 70 and the base
  // line moves to 100.
  const Case cases[] = {
      {"one band per point, linked at the midpoints and at the right edge",
       false,
       false,
       {"0000FF 10,0 20,0 30,5 10,5", "00FF00 10,5 30,5 40,10 35,15 10,15",
        "FF0000 10,15 35,15 30,20 100,26 10,26", "00FFFF 10,26 100,26 100,30 10,30"}},
      {"pairs: only the band of records 1 and 2", false, true, {"00FF00 10,10 40,10 30,20 10,20"}},
      {"pairs, reversed", true, true, {"00FF00 100,10 70,10 80,20 100,20"}},
  };
  // One table serves all three cases, so drawing the bands must leave its records unchanged.
  auto t = Table(pts);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    gfx::RecordingDC dc(TRect{0, 0, 500, 500});
    DrawCurveColorBands(page, &dc, nullptr, opt, c.Reverse, false, c.Pairs, 1, clip, *t, render);
    EXPECT_EQ(ColouredPolygons(dc.Recording()), c.Want);
  }
  // a point next to a gap closes its band at its own height
  auto g = Table({{20, 0, 0, false, 0x0000FF}, {0, 10, 0, true, 0}, {40, 20, 0, false, 0x00FF00}});
  gfx::RecordingDC dc(TRect{0, 0, 500, 500});
  // Neither band can reach towards the gap, so each polygon collapses to a flat line at the height
  // of its point, such as 10,0 20,0 10,0.
  DrawCurveColorBands(page, &dc, nullptr, opt, false, false, false, 1, clip, *g, render);
  EXPECT_EQ(ColouredPolygons(dc.Recording()),
            (std::vector<std::string>{"0000FF 10,0 20,0 10,0", "00FF00 10,20 40,20 10,20"}));
}

TEST_F(DataCurveTest, LinkedFillBetweenTwoCurves) {
  struct Case {
    const char* Name;
    std::vector<CurvePt> Pts;
    bool Reverse;
    std::vector<std::string> Want;
  };
  // Each run is one polygon: back along the first curve from its last point, then forward along
  // the second. The second curve is cut like a single one: from 50,0 to 150,10 it meets the edge
  // at 100,5, and returning to 70,20 at 100,16.
  const Case cases[] = {
      {"one run", {{20, 0, 50}, {30, 10, 60}, {40, 20, 70}}, false, {"F 40 20 30 10 20 0 50 0 60 10 70 20"}},
      {"the second curve leaves the range",
       {{20, 0, 50}, {30, 10, 150}, {40, 20, 70}},
       false,
       {"F 40 20 30 10 20 0 50 0 100 5 100 10 100 16 70 20"}},
      {"a gap splits the runs",
       {{20, 0, 50}, {30, 10, 60}, {0, 15, 0, true}, {30, 20, 60}, {20, 30, 50}},
       false,
       {"F 30 10 20 0 50 0 60 10", "F 20 30 30 20 60 20 50 30"}},
      {"reversed", {{20, 0, 50}, {30, 10, 60}}, true, {"F 80 10 90 0 60 0 50 10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto t = Table(c.Pts);
    TGrfExpRecorder exp;
    DrawCurveLinkedFill(page, nullptr, &exp, opt, c.Reverse, false, false, 1, clip, *t, *so, render);
    EXPECT_EQ(Short(exp), c.Want);
  }
  auto t = Table({{20, 0, 50}, {30, 10, 60}});
  TGrfExpRecorder exp;
  // The third flag alone suppresses the fill; sign and table would otherwise give one polygon.
  DrawCurveLinkedFill(page, nullptr, &exp, opt, false, false, true, 1, clip, *t, *so, render);
  EXPECT_TRUE(exp.Items.empty());
  so->Sign()->SignDefs()->MainSign(1)->SetIndex(0);
  // The flag is off again, so this time the empty sign is the reason for no output. The recorder
  // is reused, and its list stays empty only if neither call adds an item.
  DrawCurveLinkedFill(page, nullptr, &exp, opt, false, false, false, 1, clip, *t, *so, render);
  EXPECT_TRUE(exp.Items.empty());
}

}  // namespace
}  // namespace stavix
