// The well construction drawing on the recording device: the shapes of the
// graphic types, the draw orders, the backfill, the depth marks and data
// texts with their leaders, and the screen's bottom edge. The command
// streams are compared, not pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BoreholeLogTestSetUp.h"
#include "OnePageTestDocument.h"
#include "TempSignRegistry.h"
#include "TestElementGroup.h"
#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_DrawWell.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GfxRecording.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_TranslationTypes.h"

namespace stavix {

// The pictures a prepared location hands the column.
struct DrawWellState {
  std::vector<TSVO_WellPic> Pipes, Specials;
  std::vector<TSVO_BackFillPic> BackFill;
  std::vector<double> Depths;
  std::vector<TSVO_WellTextPic> Texts;
  int32_t MaxDum = 100;
  double MaxT = 10;
};

class DrawWellLocation final : public IWellLocation {
 public:
  explicit DrawWellLocation(std::shared_ptr<DrawWellState> s) : s_(std::move(s)) {}
  double Elevation() const override { return 0; }
  uint8_t WellTranslation() const override { return 0; }
  String DefaultTextMacro(uint8_t, int) const override { return String(); }
  String VersionName(const String& v) const override { return v; }
  void SaveVersion() override {}
  void SelectVersion(const String&) override {}
  void RestoreVersion() override {}
  bool CalcPictures(const TWellPictureRequest&, TWellPictureResult& r) override {
    for (const auto& p : s_->Pipes) r.Pipes->Add(p);
    for (const auto& p : s_->Specials) r.Specials->Add(p);
    for (const auto& p : s_->BackFill) r.BackFill->Add(p);
    for (double d : s_->Depths) r.Depths->Add(d);
    for (const auto& t : s_->Texts) r.Texts->Add(t);
    r.MinT = 0;
    r.MaxT = s_->MaxT;
    r.MaxDum = s_->MaxDum;
    r.RohrBeg = 50;
    r.RohrAbst = 100;
    return true;
  }

 private:
  std::shared_ptr<DrawWellState> s_;
};

class DrawingTestWell : public TSClass_DrawWell {
  STAVIX_CLASS(DrawingTestWell, TSClass_DrawWell)
 public:
  std::unique_ptr<IWellLocation> FrameLocation() const override {
    return std::make_unique<DrawWellLocation>(Location);
  }
  std::shared_ptr<DrawWellState> Location;
};
STAVIX_IMPLEMENT_CLASS(DrawingTestWell, TSClass_DrawWell)

namespace {

// A pipe of sequence 1 from 1 m to 3 m, 60 units wide.
TSVO_WellPic Pipe(uint8_t type, double ws = 0, uint8_t order = 2) {
  TDrawSign sign;
  sign.BackColor = 0x00FF00;
  sign.SignColor = 0x0000FF;
  return TSVO_WellPic(1, 1, 3, 60, 100, ws, sign, type, order, 1, 5);
}

class WellDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareBoreholeLogTests();
    // a group of a page's size on a document page, as a depth column's group
    group_ = TS_Stavix::CreateRuntime<TestElementGroup>(doc_.get());
    group_->Extent = TRect{0, 0, 2100, 2970};
    group_->HasParams = true;
    group_->HasPages = true;
    group_->Params->SetAutoScale(false);
    well_ = TS_Stavix::CreateRuntime<DrawingTestWell>(group_.get());
    well_->SetDefaults();
    well_->SetElementPosition(100, 100, 800, 2000);
    state_ = std::make_shared<DrawWellState>();
    well_->Location = state_;
    group_->Master = well_.get();
    well_->IsMaster = true;
    // Without marks and texts the graphic starts 150 right of the element's left edge.
    Texts()->WellTextOptions()->SetDrawDepth(false);
    Texts()->WellTextOptions()->SetDrawData(false);
  }
  TSClass_WellText* Texts() { return well_->WellParams()->WellText(); }
  TSClass_WellGraphicOptions* Graphic() { return well_->WellParams()->WellGraphicOptions(); }
  void Calculate() {
    gfx::MeasureDC dc;
    well_->CreateElementPictures();
    well_->CalcDraw(&dc);
    ASSERT_TRUE(well_->CalcOK) << int(well_->CalcError);
  }
  // The drawing commands (pens, brushes and shapes) of one page.
  std::vector<std::string> Draw(TSL_DestType dest = SLDT_Printer) {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    TSL_DrawOptions opt;
    opt.OutDest = dest;
    TSL_RenderSettings render;
    well_->DrawToDevice(&dc, nullptr, TWO_System::CreatePage(2100, 2970), opt, render);
    std::vector<std::string> lines;
    std::istringstream in(dc.Recording().Dump());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static std::vector<std::string> Shapes(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.rfind("Select", 0) != 0 && l.rfind("Text", 0) != 0 && l.rfind("Bk", 0) != 0 && l.rfind("Rop", 0) != 0 &&
          l.rfind("SaveDC", 0) != 0 && l.rfind("RestoreDC", 0) != 0 && l.rfind("FillMode", 0) != 0 &&
          l.rfind("ArcDir", 0) != 0)
        out.push_back(l);
    return out;
  }

  StavixPtr<OnePageTestDocument> doc_ = TS_Stavix::CreateRoot<OnePageTestDocument>();
  StavixPtr<TestElementGroup> group_;
  StavixPtr<DrawingTestWell> well_;
  std::shared_ptr<DrawWellState> state_;
};

// "x y" as "x,y".
std::string Comma(std::string xy) {
  xy[xy.find(' ')] = ',';
  return xy;
}

// The shapes of one page in a short form: "R" rectangles and "P" polygons
// with the colour they are filled in (the text colour of the palette brush),
// "L" lines, "A" arcs and "E" ellipses, in drawing order.
std::vector<std::string> Compact(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  std::string fill = "000000", path;
  // a path of MoveTo and LineTo ends with the next record
  auto flush = [&] {
    if (path.find(',') != path.rfind(',')) out.push_back(path);
    path.clear();
  };
  for (const std::string& l : lines) {
    if (l.rfind("LineTo", 0) != 0 && l.rfind("Select", 0) != 0) flush();
    std::istringstream in(l);
    std::string kind;
    in >> kind;
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    if (kind == "TextColor") {
      char b[16];
      std::snprintf(b, sizeof b, "%06X", unsigned(std::stoul(rest)));
      fill = b;
    } else if (kind == "Rectangle") {
      out.push_back("R" + fill + " " + rest);
    } else if (kind == "PolyPolygon") {
      out.push_back("P" + fill + " " + rest.substr(rest.find(']') + 2));
    } else if (kind == "MoveTo") {
      flush();
      path = "L " + Comma(rest);
    } else if (kind == "LineTo") {
      path += " " + Comma(rest);
      continue;
    } else if (kind == "Polyline") {
      out.push_back("L " + rest);
    } else if (kind == "Arc") {
      out.push_back("A " + rest);
    } else if (kind == "Ellipse") {
      out.push_back("E " + rest);
    } else if (kind == "TextOut") {
      out.push_back("T " + rest);
    }
  }
  flush();
  return out;
}

// Every graphic type of a pipe 60 units wide from 1 m to 3 m (page y 200 to
// 400, x 120 to 180 around the pipe axis 150), background 00FF00 and sign
// colour 0000FF (colour values as stored, red in the lowest byte), at scale
// 10 and without widening.
TEST_F(WellDrawingTest, OneRowPerGraphicType) {
  struct Row {
    uint8_t type;
    double ws;
    size_t count;  // the number of shapes
    std::vector<std::string> first;  // the first shapes
    std::string last;                // the last shape ("" when none)
  };
  const Row rows[] = {
      {0, 0, 0, {}, ""},
      // walls of -Ws = 3 units in the wall colour, then the interior
      {1, -3, 2, {"RC8C8C8 120 200 181 401", "R00FF00 123 200 178 401"}, ""},
      {2, 0, 2, {"L 120,200 120,400", "L 180,200 180,400"}, ""},
      // walls of the type's default: 0 without Ws
      {3, 0, 2, {"R00FF00 120 200 121 401", "R00FF00 180 200 181 401"}, ""},
      // the groundwater sign at the pipe's left top in the sign colour
      {4, 0, 2, {"P0000FF 120,200 105,170 135,170"}, ""},
      // trapezoid: bottom Round(60 / 1.25) = 48 wide, in the sign's ground
      {5, 0, 1, {"P00FF00 120,200 180,200 174,400 126,400 120,200"}, ""},
      {6, 0, 1, {"P00FF00 120,200 180,200 150,400 120,200"}, ""},
      // no symbol library: nothing
      {7, 0, 0, {}, ""},
      {8, 0, 3, {"P00FF00 120,200 180,200 174,400 126,400 120,200", "L 120,200 126,400", "L 180,200 174,400"}, ""},
      // teeth of X = 100 / 2 - 30 = 20, b = 5: 8 pairs every 25 units and one at the bottom
      {9, 0, 18, {"P000000 100,205 120,200 120,210", "P000000 200,205 180,200 180,210"},
       "P000000 200,395 180,390 180,400"},
      {10, 0, 15, {"P00FF00 120,369 144,400 180,369 120,369"}, "L 150,200 150,369"},
      {11, 0, 5,
       {"RFFFFFF 120 200 181 401", "L 120,200 180,200", "L 120,400 180,400", "R00FF00 120 200 129 401",
        "R00FF00 172 200 181 401"},
       ""},
      {12, 0, 11, {"A 30 200 181 351 180 275 105 200", "L 180,275 180,400"}, "R00FF00 87 260 96 269"},
      {13, 0, 6,
       {"R00FF00 120 200 123 401", "R00FF00 178 200 181 401", "R00FF00 118 200 183 203", "R00FF00 120 398 181 401",
        "RC8C8C8 150 167 166 268", "PC8C8C8 158,134 143,167 173,167"},
       ""},
      {14, 0, 2, {"RFF0000 120 200 141 401", "R0000FF 160 200 181 401"}, ""},
      {15, 0, 2, {"P000000 150,300 120,200 180,200", "P000000 150,300 120,400 180,400"}, ""},
      // circles of radius 100 do not fit into 60 units: the fill only
      {16, 0, 1, {"R00FF00 120 200 181 401"}, ""},
      // the band from u - 4e to u - 3e (e = 25) with lines every 4 units
      {17, 0, 17, {"R00FF00 120 200 181 401", "R00FF00 120 300 181 326", "L 122,300 122,325"}, "L 178,300 178,325"},
      {18, 0, 1, {"R00FF00 120 200 181 401"}, ""},
      // moved left by Ws = 5
      {19, 5, 1, {"R00FF00 115 200 176 401"}, ""},
      // bands of H = Round(20 / 8) = 2 every 10 units on the left edge, and one at the bottom
      {20, 0, 21, {"R00FF00 90 200 151 203", "R00FF00 90 210 151 213"}, "R00FF00 90 398 151 401"},
      {21, 0, 0, {}, ""},
  };
  Graphic()->SetDrawCasingWall(true);
  for (const Row& row : rows) {
    SCOPED_TRACE("graphic type " + std::to_string(row.type));
    state_->Pipes = {Pipe(row.type, row.ws)};
    Calculate();
    std::vector<std::string> got = Compact(Draw());
    // the groundwater sign's own rectangle is the sign library's business
    if (row.type == 4 && got.size() == 2) got.pop_back();
    const size_t want = row.type == 4 ? 1 : row.count;
    ASSERT_EQ(got.size(), want) << ::testing::PrintToString(got);
    for (size_t i = 0; i < row.first.size(); ++i) EXPECT_EQ(got[i], row.first[i]) << i;
    if (!row.last.empty()) {
      EXPECT_EQ(got.back(), row.last);
    }
  }
}

TEST_F(WellDrawingTest, CasingWallsKeepTheirWidthAtAnyScale) {
  Graphic()->SetDrawCasingWall(true);
  state_->Pipes = {Pipe(1, -3)};
  for (uint16_t scale : {uint16_t(5), uint16_t(10), uint16_t(40)}) {
    SCOPED_TRACE(scale);
    well_->WellParams()->WellHorScale()->SetScale(scale);
    Calculate();
    const std::vector<std::string> got = Compact(Draw());
    ASSERT_EQ(got.size(), 2u);
    int l0, t0, r0, b0, l1, t1, r1, b1;
    ASSERT_EQ(std::sscanf(got[0].c_str(), "RC8C8C8 %d %d %d %d", &l0, &t0, &r0, &b0), 4) << got[0];
    ASSERT_EQ(std::sscanf(got[1].c_str(), "R00FF00 %d %d %d %d", &l1, &t1, &r1, &b1), 4) << got[1];
    EXPECT_EQ(l1 - l0, 3);
    EXPECT_EQ(r0 - r1, 3);
  }
  // Without the switch the wall is not drawn: the interior is the whole pipe.
  Graphic()->SetDrawCasingWall(false);
  well_->WellParams()->WellHorScale()->SetScale(10);
  Calculate();
  EXPECT_EQ(Compact(Draw()), (std::vector<std::string>{"R00FF00 120 200 181 401"}));
}

// A transparent fill sign leaves the interior open only in the types that
// take the sign's transparency (a fill sign without main signs: open is its
// outline, opaque its background 00FF00); the others fill opaque.
TEST_F(WellDrawingTest, TransparentFillSignOpensOnlyTheTypesThatTakeIt) {
  struct Row {
    uint8_t type;
    const char* filled;  // the opaque fill that must be there, or nullptr when it must not
  };
  const Row rows[] = {
      {1, nullptr},
      {10, "R00FF00 120 200 181 370"},  // the body above the tapered end
      {16, "R00FF00 120 200 181 401"},
      {17, "R00FF00 120 200 181 401"},
      {18, nullptr},
      {19, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("graphic type " + std::to_string(row.type));
    TSVO_WellPic pipe = Pipe(row.type);
    pipe.FillSign.Transparent = true;
    state_->Pipes = {pipe};
    Calculate();
    const std::vector<std::string> got = Compact(Draw());
    if (row.filled) {
      EXPECT_NE(std::find(got.begin(), got.end(), row.filled), got.end()) << ::testing::PrintToString(got);
    } else {
      for (const std::string& s : got) EXPECT_NE(s.rfind("R00FF00", 0), 0u) << s;
    }
  }
}

// The shapes filled as a vector fill (the trapezoids, the triangle and the
// tapered end) take the fill sign's ground like a pipe's rectangle does: an
// opaque brush of the sign's background, also for a sign without main signs
// (a sump cap without a sign of its own is white, not open to the backfill
// drawn before it).
TEST_F(WellDrawingTest, VectorFilledShapesTakeTheGroundOfTheFillSign) {
  // the brush and the colour it paints in (the text colour of the palette
  // brush) in effect at the first shape of the kind
  const auto brushAt = [](const std::vector<std::string>& lines, const std::string& kind) {
    std::string brush, colour;
    for (const std::string& l : lines) {
      if (l.rfind("SelectBrush", 0) == 0) brush = l;
      if (l.rfind("TextColor", 0) == 0) colour = l;
      if (l.rfind(kind, 0) == 0) return brush + ", " + colour;
    }
    return std::string("no " + kind);
  };
  for (bool withSign : {true, false}) {
    SCOPED_TRACE(withSign ? "ground 00FF00" : "a fill sign without main signs");
    const auto pipe = [&](uint8_t type) {
      TSVO_WellPic p = Pipe(type);
      if (!withSign) p.FillSign = TDrawSign();
      return p;
    };
    state_->Pipes = {pipe(18)};
    Calculate();
    const std::string ground = brushAt(Draw(), "Rectangle");
    ASSERT_EQ(ground.rfind("SelectBrush", 0), 0u) << ground;
    for (uint8_t type : {5, 6, 8, 10}) {
      SCOPED_TRACE("graphic type " + std::to_string(type));
      state_->Pipes = {pipe(type)};
      Calculate();
      EXPECT_EQ(brushAt(Draw(), "PolyPolygon"), ground);
    }
  }
}

// The pattern of the fill sign is drawn over the ground, inside the shape:
// the line sign's lines of a trapezoid stand between its top and bottom.
TEST_F(WellDrawingTest, VectorFilledShapesDrawTheSignsPatternOverTheGround) {
  const TempSignRegistry signs("stavix_welldrawing_pattern", kTestLineSign);
  // the table sets name the library of the well's signs
  if (!TranslationTypes()) CreateTranslationTypes();
  TSVO_WellPic trapezoid = Pipe(5);
  trapezoid.FillSign.MainSign[0] = {7, 1};
  trapezoid.FillSign.MainSignC = 1;
  state_->Pipes = {trapezoid};
  Calculate();
  const std::vector<std::string> got = Compact(Draw());
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), "P00FF00 120,200 180,200 174,400 126,400 120,200");
  int lines = 0;
  for (size_t i = 1; i < got.size(); ++i) {
    int x1, y1, x2, y2;
    if (std::sscanf(got[i].c_str(), "L %d,%d %d,%d", &x1, &y1, &x2, &y2) != 4) continue;
    ++lines;
    EXPECT_EQ(y1, y2) << got[i];
    EXPECT_GT(y1, 200) << got[i];
    EXPECT_LT(y1, 400) << got[i];
  }
  EXPECT_GT(lines, 0) << ::testing::PrintToString(got);
}

TEST_F(WellDrawingTest, DrawOrdersOneToSevenOnly) {
  state_->Pipes = {Pipe(2, 0, 8), Pipe(2, 0, 0)};
  Calculate();
  EXPECT_TRUE(Compact(Draw()).empty());
  // A later order is drawn after an earlier one whatever the list order.
  TSVO_WellPic late = Pipe(14, 0, 5), early = Pipe(18, 0, 3);
  state_->Pipes = {late, early};
  Calculate();
  const std::vector<std::string> got = Compact(Draw());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "R00FF00 120 200 181 401");
  EXPECT_EQ(got[1], "RFF0000 120 200 141 401");
}

TEST_F(WellDrawingTest, BendWiderThanHighDrawsNothing) {
  TSVO_WellPic bend = Pipe(12);
  bend.LG = 1.2;  // 20 units high, 60 wide
  state_->Pipes = {bend};
  Calculate();
  EXPECT_TRUE(Compact(Draw()).empty());
}

TEST_F(WellDrawingTest, BackfillWithoutDiameterAndPipesCollapsesOnTheAxis) {
  TSVO_BackFillPic fill;
  fill.HG = 4;
  fill.LG = 6;
  fill.Dum = 0;
  fill.FillSign.BackColor = 0x00FFFF;
  state_->BackFill = {fill};
  state_->Pipes = {Pipe(2)};  // 1 m to 3 m: does not meet the backfill
  Calculate();
  const int32_t axis = well_->Basic()->XPos() + well_->WellAxis();
  std::vector<std::string> got = Compact(Draw());
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], "R00FFFF " + std::to_string(axis) + " 500 " + std::to_string(axis + 1) + " 701");
  // With a pipe in its interval it spans the pipes and 10 units more on each side.
  state_->Pipes = {Pipe(2)};
  state_->Pipes[0].LG = 5;
  Calculate();
  got = Compact(Draw());
  EXPECT_EQ(got[0], "R00FFFF 110 500 191 701");
  // A backfill with a diameter is as wide as it, widened by the borehole percentage.
  state_->BackFill[0].Dum = 80;
  well_->WellParams()->WellHorScale()->SetBoreHolePercent(50);
  Calculate();
  got = Compact(Draw());
  const int32_t widened = well_->Basic()->XPos() + well_->WellAxis();
  EXPECT_EQ(got[0], "R00FFFF " + std::to_string(widened - 60) + " 500 " + std::to_string(widened + 61) + " 701");
}

TEST_F(WellDrawingTest, DepthMarksStackALineApartWithSlantingLeaders) {
  Texts()->WellTextOptions()->SetDrawDepth(true);
  state_->Pipes = {Pipe(2)};
  // a boundary several parts share is marked once
  state_->Depths = {1.0, 1.0, 1.01, 3.0, 3.0};
  Calculate();
  ASSERT_GT(well_->ALineHigh, 1);
  const int32_t begin = well_->Basic()->BeginPX();
  std::vector<std::string> texts, leaders;
  for (const std::string& s : Compact(Draw())) {
    if (s[0] == 'T') texts.push_back(s);
    if (s[0] == 'L' && s.find(std::to_string(begin - 10) + "," ) != std::string::npos) leaders.push_back(s);
  }
  ASSERT_EQ(texts.size(), 3u) << ::testing::PrintToString(Compact(Draw()));
  ASSERT_EQ(leaders.size(), 3u) << ::testing::PrintToString(Compact(Draw()));
  const int32_t h = well_->ALineHigh;
  // the first at its depth, the second a line lower, its leader slanting down from y 201
  EXPECT_EQ(leaders[0], "L " + std::to_string(begin - 10) + ",200 " + std::to_string(begin - 30) + ",200 " +
                            std::to_string(begin - 40) + ",200 " + std::to_string(begin - 70) + ",200");
  EXPECT_EQ(leaders[1], "L " + std::to_string(begin - 10) + ",201 " + std::to_string(begin - 30) + ",201 " +
                            std::to_string(begin - 40) + "," + std::to_string(200 + h) + " " +
                            std::to_string(begin - 70) + "," + std::to_string(200 + h));
  EXPECT_NE(texts[1].find("\"1.01\""), std::string::npos) << texts[1];
  EXPECT_NE(texts[2].find("\"3.00\""), std::string::npos) << texts[2];
}

TEST_F(WellDrawingTest, LongDataTextsPushTheFollowingOnesDown) {
  Texts()->WellTextOptions()->SetDrawData(true);
  state_->Pipes = {Pipe(2)};
  TSVO_WellTextPic a, b;
  a.Teufe = 5;
  a.Align = 1;
  a.FolgDum = 1;
  a.Beschrift = u"a long text that needs several lines in the narrow text column of the well beside it";
  b = a;
  b.Teufe = 5.1;
  b.Beschrift = u"next";
  b.DrawMurmel = true;
  state_->Texts = {a, b};
  well_->Basic()->SetXWide(400);
  Calculate();
  const std::vector<std::string> all = Compact(Draw());
  std::vector<std::string> leaders;
  int ellipses = 0;
  for (const std::string& s : all) {
    if (s[0] == 'L' && std::count(s.begin(), s.end(), ',') == 4) leaders.push_back(s);
    if (s[0] == 'E' || s[0] == 'A') ++ellipses;
  }
  ASSERT_EQ(leaders.size(), 2u) << ::testing::PrintToString(all);
  int x0, y0, x1, y1, x2, p2, x3, p3;
  ASSERT_EQ(std::sscanf(leaders[0].c_str(), "L %d,%d %d,%d %d,%d %d,%d", &x0, &y0, &x1, &y1, &x2, &p2, &x3, &p3), 8);
  // The first starts at the pipe axis at 5 m and ends level (the text sits above its depth).
  EXPECT_EQ(x0, 150);
  EXPECT_EQ(y0, 600);
  EXPECT_EQ(p3, 600);
  int q0, z0, q1, z1, q2, r2, q3, r3;
  ASSERT_EQ(std::sscanf(leaders[1].c_str(), "L %d,%d %d,%d %d,%d %d,%d", &q0, &z0, &q1, &z1, &q2, &r2, &q3, &r3), 8);
  // The second still starts at its true depth but ends below the first text.
  EXPECT_EQ(z0, 610);
  EXPECT_GT(r3, 610);
  EXPECT_EQ(ellipses, 1);
}

TEST_F(WellDrawingTest, OnScreenNothingBelowTheBottomEdge) {
  Texts()->WellTextOptions()->SetDrawDepth(true);
  state_->Pipes = {Pipe(2)};
  // the element ends at y 600; ten marks close together near 3.9 m stack
  // down from y 490 past that edge
  well_->Basic()->SetYWide(500);
  state_->Depths.clear();
  for (int k = 0; k < 10; ++k) state_->Depths.push_back(3.9 + k * 0.001);
  Calculate();
  const int32_t h = well_->ALineHigh;
  ASSERT_GT(h, 0);
  auto texts = [&](TSL_DestType dest) {
    int n = 0;
    for (const std::string& s : Compact(Draw(dest))) n += s[0] == 'T';
    return n;
  };
  EXPECT_EQ(texts(SLDT_Screen), (600 - 490) / h + 1);
  EXPECT_EQ(texts(SLDT_Printer), 10);
}

TEST_F(WellDrawingTest, PlaceholderWhenNotCalculated) {
  state_->Pipes = {Pipe(2)};
  Calculate();
  well_->CalcOK = false;
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  TSL_DrawOptions opt;
  opt.OutDest = SLDT_Printer;
  opt.NoDataOther = false;
  TSL_RenderSettings render;
  well_->DrawToDevice(&dc, nullptr, TWO_System::CreatePage(2100, 2970), opt, render);
  EXPECT_TRUE(dc.Recording().Records.empty());
  opt.NoDataOther = true;
  well_->DrawToDevice(&dc, nullptr, TWO_System::CreatePage(2100, 2970), opt, render);
  EXPECT_FALSE(dc.Recording().Records.empty());
}

}  // namespace
}  // namespace stavix
