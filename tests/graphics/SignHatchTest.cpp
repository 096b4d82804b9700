// The sign hatch fill: placement of main, sub and additional signs in the
// pattern tiles, partial tiles at the region's edge, wide tiles, compression,
// export groups, the tile bitmap and the code-edit preview.
#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/EXT_REG.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxCairo.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_PenBrushStyles.h"
#include "graphics/TS_SignHatch.h"
#include "graphics/TS_SignOutLine.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// A small library with one sign of each kind the fill places.
const std::vector<String> kHatchText = {
    u"[Dot#1]\t[TYP1A]\t[$FFFFFF]",
    u"Rectangle=-2,-2,2,2",
    u"[Quad#2]\t[TYP3A]\t[$00FFFF]",
    u"Line=0,0,100,0",
    u"FullRectangle=10,10,20,20",
    u"[Wide#3]\t[TYP4A]\t[$FFFFFF]\t[200,150]",
    u"Rectangle=0,0,200,150",
    u"[AddA#4]\t[TYP5A]",
    u"Circle=0,0,3",
    u"[AddB#5]\t[TYP5B]",
    u"Symbol1:",
    u"Rectangle=-1,-1,1,1",
    u"Symbol2:",
    u"Ellipse=-1,-1,1,1",
    u"[Sub#6]\t[TYP1C]",
    u"Symbol1:",
    u"Rectangle=-1,-1,1,1",
    u"Symbol2:",
    u"Ellipse=-1,-1,1,1",
    u"Symbol3:",
    u"FullRectangle=-1,-1,1,1",
    u"[Over#7]\t[TYP3B]",
    u"Line=0,50,100,50",
    u"[Diag#8]\t[TYP3B]",
    u"Line=0,0,100,100",
    u"Line=100,0,0,100",
    u"[Steep#9]\t[TYP3B]",
    u"Line=0,0,10,100",
    u"[Medium#10]\t[TYP2]",
    u"Rectangle=-5,-5,5,5",
    u"[Scatter#11]\t[TYP1A]",
    u"Ellipse=-3,-3,3,3",
    u"[Twin#12]\t[TYP1B]",
    u"Symbol1:",
    u"Rectangle=-1,-1,1,1",
    u"Symbol2:",
    u"Ellipse=-1,-1,1,1",
};

// Set B of no additional signs, as the placement tables give it.
const std::vector<TPoint> kSetB0 = {{15, 8},  {75, 36}, {22, 83}, {45, 92}, {22, 36}, {50, 15},
                                    {15, 59}, {85, 59}, {48, 43}, {85, 8},  {60, 66}, {80, 85}};
// The order of rows B1-B4.
const std::vector<int> kRowsB = {1, 6, 11, 3, 8, 9, 2, 7, 12, 4, 5, 10};

TDrawSign Sign(std::initializer_list<TDrawSignEntry> mains, uint32_t back = 0xFFFFFF, uint32_t color = 0x0000FF) {
  TDrawSign d;
  size_t i = 0;
  for (const TDrawSignEntry& e : mains) d.MainSign[i++] = e;
  d.MainSignC = uint8_t(mains.size());
  d.BackColor = back;
  d.SignColor = color;
  return d;
}

std::string Rect(int32_t l, int32_t t, int32_t r, int32_t b) {
  return "Rectangle " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
         std::to_string(b);
}
// The device record of the design rectangle (-h,-h)-(h,h) placed at p on a page world.
std::string PlacedBox(TPoint p, int32_t h, const char* kind = "Rectangle") {
  return std::string(kind) + " " + std::to_string(p.X - h) + " " + std::to_string(p.Y - h) + " " +
         std::to_string(p.X + h + 1) + " " + std::to_string(p.Y + h + 1);
}

class SignHatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddSignLibClasses();
    AddSignOutLineClasses();
    CreateStylePalettes();
    lib = TS_Stavix::CreateRoot<TSClass_SignLib>();
    int32_t line = 0;
    lib->CreateFromASCII(kHatchText, 0, line);
    lib->SetDescriptor(u"HATCH");
  }
  void TearDown() override { FreeStylePalettes(); }

  // The drawing records of a fill of the region on a page world (world
  // units are device pixels); selections are left out unless asked for.
  std::vector<std::string> Fill(const TGraphicRegion& region, const TDrawSign& ds, int32_t maxXWide = 100,
                                bool autoScale = false, bool withSelections = false, int32_t sh = 1) {
    gfx::RecordingDC dc(TRect{0, 0, 2000, 2000});
    THatchFillParams p;
    p.DrawDC = &dc;
    p.World = &page;
    p.FiRgn = &region;
    p.AutoScaleSign = autoScale;
    p.MaxXWide = maxXWide;
    p.SHFactor = sh;
    FillWithHatch(*lib, p, ds);
    std::vector<std::string> out;
    std::istringstream in(dc.Recording().Dump());
    for (std::string l; std::getline(in, l);)
      if (withSelections || l.rfind("Select", 0) != 0) out.push_back(l);
    return out;
  }
  std::vector<std::string> Fill(const TRect& r, const TDrawSign& ds, int32_t maxXWide = 100, bool autoScale = false) {
    return Fill(HatchRectRegion(r), ds, maxXWide, autoScale);
  }

  StavixPtr<TSClass_SignLib> lib;
  TWO_System page = TWO_System::CreatePage(2000, 2000);
};

// ----------------------------------------------------------------------------- placement

TEST_F(SignHatchTest, OneSmallSignAtTheTwelveSetBPositions) {
  const std::vector<std::string> got = Fill(HatchRectRegion({0, 0, 100, 100}), Sign({{1, 1}}), 100, false, true);
  // The sign-coloured pen and the background brush for the outline pass ...
  std::vector<std::string> want = {"SelectPen style=0 cosmetic width=0 color=0000FF",
                                   "SelectBrush style=0 color=FFFFFF"};
  for (int pos : kRowsB) want.push_back(PlacedBox(kSetB0[size_t(pos - 1)], 2));
  // ... the sign-coloured brush for the fill pass (the sign has no fill
  // list), then the device's own brush and pen are back.
  want.insert(want.end(), {"SelectBrush style=0 color=FFFFFF", "SelectBrush style=0 color=0000FF",
                           "SelectBrush style=0 color=FFFFFF", "SelectPen style=0 cosmetic width=0 color=000000"});
  EXPECT_EQ(got, want);
  // The second tile of a wider region repeats the pattern 100 units to the right.
  const std::vector<std::string> two = Fill(TRect{0, 0, 200, 100}, Sign({{1, 1}}));
  ASSERT_EQ(two.size(), 24u);
  EXPECT_EQ(two[12], PlacedBox(TPoint{115, 8}, 2));
}

TEST_F(SignHatchTest, MixedSignsShareTheTile) {
  struct Case {
    const char* Name;
    TDrawSign Ds;
    std::vector<std::string> Want;
  };
  // A quarter of Quad: its line (0,0)-(50,0) and its filled box (5,5)-(10,10) moved by the quarter.
  const auto quarterLine = [](int32_t qx, int32_t qy) {
    return std::vector<std::string>{"MoveTo " + std::to_string(qx) + " " + std::to_string(qy),
                                    "LineTo " + std::to_string(qx + 50) + " " + std::to_string(qy)};
  };
  std::vector<std::string> quarters;
  for (TPoint q : {TPoint{0, 0}, TPoint{50, 0}, TPoint{0, 50}})
    for (const std::string& l : quarterLine(q.X, q.Y)) quarters.push_back(l);
  // Row A4 of set A: positions 4, 8, 12.
  for (TPoint p : {TPoint{60, 66}, TPoint{85, 59}, TPoint{80, 85}}) quarters.push_back(PlacedBox(p, 2));
  for (TPoint q : {TPoint{0, 0}, TPoint{50, 0}, TPoint{0, 50}}) quarters.push_back(Rect(q.X + 5, q.Y + 5, q.X + 11, q.Y + 11));

  // Three signs, one an overlay: the other two get quantity 3 (codes 3 and 4:
  // quarters top-left and bottom-right, and rows A2, A3), the overlay the whole tile.
  std::vector<std::string> overlay;
  for (const std::string& l : quarterLine(0, 0)) overlay.push_back(l);
  for (const std::string& l : quarterLine(50, 50)) overlay.push_back(l);
  for (TPoint p : {TPoint{72, 37}, TPoint{64, 15}, TPoint{85, 8}, TPoint{13, 75}, TPoint{38, 89}, TPoint{35, 60}})
    overlay.push_back(PlacedBox(p, 2));
  overlay.insert(overlay.end(), {"MoveTo 0 50", "LineTo 100 50"});
  overlay.push_back(Rect(5, 5, 11, 11));
  overlay.push_back(Rect(55, 55, 61, 61));

  // Medium signs at their points: with a scatter sign of quantity 3, codes 3 and 4.
  std::vector<std::string> medium = {PlacedBox({25, 25}, 5), PlacedBox({75, 75}, 5)};
  for (TPoint p : {TPoint{72, 37}, TPoint{64, 15}, TPoint{85, 8}, TPoint{13, 75}, TPoint{38, 89}, TPoint{35, 60}})
    medium.push_back(PlacedBox(p, 3, "Ellipse"));

  // A two-variant sign alone: rows B1-B4 with list 1 or 2 at each position.
  std::vector<std::string> twin;
  for (std::pair<int, bool> p : std::vector<std::pair<int, bool>>{{1, false}, {6, false}, {11, true}, {8, false},
                                                                  {3, true}, {9, true}, {7, false}, {2, true},
                                                                  {12, true}, {5, false}, {4, false}, {10, true}})
    twin.push_back(PlacedBox(kSetB0[size_t(p.first - 1)], 1, p.second ? "Ellipse" : "Rectangle"));

  const std::vector<Case> cases = {
      {"quarters and row A4", Sign({{2, 2}, {1, 1}}), quarters},
      {"two variants", Sign({{12, 1}}), twin},
      {"quantities 1 and 1 draw no main sign", Sign({{2, 1}, {1, 1}}), {}},
      {"overlay among three", Sign({{2, 1}, {7, 2}, {1, 1}}), overlay},
      {"medium sign points", Sign({{10, 3}, {11, 1}}), medium},
      {"a missing main sign draws nothing", Sign({{1, 1}, {99, 1}}), {}},
      {"a quantity outside 1-4 draws nothing", Sign({{1, 5}}), {}},
      {"three scattered signs of quantity 1 draw nothing", Sign({{1, 1}, {11, 1}, {1, 1}}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> got = Fill(TRect{0, 0, 100, 100}, c.Ds);
    EXPECT_EQ(got, c.Want);
  }
}

TEST_F(SignHatchTest, WideSignMakesASingleSignFillOfItsTiles) {
  // The wide sign among two main signs: alone, quantity 1, tiles 200 by 150.
  const std::vector<std::string> got = Fill(TRect{0, 0, 400, 300}, Sign({{1, 2}, {3, 2}}));
  const std::vector<std::string> want = {Rect(0, 0, 201, 151), Rect(200, 0, 401, 151), Rect(0, 150, 201, 301),
                                         Rect(200, 150, 401, 301)};
  EXPECT_EQ(got, want);
}

TEST_F(SignHatchTest, AdditionalSignsAndTheirSetBRow) {
  TDrawSign ds = Sign({{1, 1}});
  ds.AddSign = {4, 5, 0, 0};
  ds.AddSignC = 2;
  const std::vector<std::string> got = Fill(TRect{0, 0, 100, 100}, ds);
  // Set B of two additional signs, rows B1-B4.
  const std::vector<TPoint> setB2 = {{15, 8},  {75, 38}, {18, 86}, {45, 92}, {14, 31}, {57, 30},
                                     {11, 59}, {90, 90}, {37, 40}, {68, 10}, {60, 56}, {65, 80}};
  std::vector<std::string> want;
  for (int pos : kRowsB) want.push_back(PlacedBox(setB2[size_t(pos - 1)], 2));
  // AddA: list 1 at both of its positions; AddB: list 1 then list 2.
  want.push_back(PlacedBox({90, 19}, 3, "Ellipse"));
  want.push_back(PlacedBox({37, 66}, 3, "Ellipse"));
  want.push_back(PlacedBox({40, 15}, 1));
  want.push_back(PlacedBox({85, 59}, 1, "Ellipse"));
  EXPECT_EQ(got, want);

  // Only additional signs: drawn without any main sign.
  TDrawSign only;
  only.AddSign = {5, 0, 0, 0};
  only.AddSignC = 1;
  EXPECT_EQ(Fill(TRect{0, 0, 100, 100}, only),
            (std::vector<std::string>{PlacedBox({90, 19}, 1), PlacedBox({37, 66}, 1, "Ellipse")}));
}

TEST_F(SignHatchTest, SubSignMovesLeftInNarrowColumns) {
  struct Case {
    int32_t MaxXWide;
    int32_t Shift;
  };
  for (const Case& c : std::vector<Case>{{100, 0}, {50, 40}, {10, 60}}) {
    SCOPED_TRACE(c.MaxXWide);
    TDrawSign ds;
    ds.SubSign = {6, 2};  // code 17: row C1, lists 1, 2, 3 at positions 1, 2, 3
    const std::vector<std::string> got = Fill(TRect{0, 0, 100, 100}, ds, c.MaxXWide);
    const std::vector<std::string> want = {PlacedBox({69 - c.Shift, 15}, 1),
                                           PlacedBox({85 - c.Shift, 46}, 1, "Ellipse"),
                                           PlacedBox({69 - c.Shift, 92}, 1)};
    EXPECT_EQ(got, want);
  }
  // Quantity 1 (code 16) draws rows C1 and C2.
  TDrawSign ds;
  ds.SubSign = {6, 1};
  EXPECT_EQ(Fill(TRect{0, 0, 100, 100}, ds).size(), 6u);
}

// ----------------------------------------------------------------------------- the region's edge

TEST_F(SignHatchTest, PartialTilesLeaveSymbolsOutAndClipLines) {
  // Half a tile: only the placed symbols whose extent lies inside stay (positions 1, 3, 9, 7, 4, 5).
  {
    const std::vector<std::string> got = Fill(TRect{0, 0, 50, 100}, Sign({{1, 1}}));
    std::vector<std::string> want;
    for (int pos : {1, 3, 9, 7, 4, 5}) want.push_back(PlacedBox(kSetB0[size_t(pos - 1)], 2));
    EXPECT_EQ(got, want);
  }
  struct Case {
    const char* Name;
    uint16_t Sign;
    TRect Region;
    std::vector<std::string> Want;
  };
  const std::vector<Case> cases = {
      // A run ends at the first point of the walk outside the region (x 50
      // of a region 50 wide). Horizontal lines shift by one pixel to the
      // right; the box of the filled rectangle (8..22 with its margin) lies inside.
      {"tile pattern", 2, {0, 0, 50, 100}, {"MoveTo 1 0", "LineTo 51 0", Rect(10, 10, 21, 21)}},
      {"its rectangle at the edge is left out", 2, {0, 0, 21, 100}, {"MoveTo 1 0", "LineTo 22 0"}},
      {"overlay line", 7, {0, 0, 50, 100}, {"MoveTo 1 50", "LineTo 51 50"}},
      // Down to the right: the end (50, 50) moves by (+1, +1); down to the
      // left by (-1, +1), from (0, 100), the walk's last point.
      {"diagonals", 8, {0, 0, 50, 100}, {"MoveTo 0 0", "LineTo 51 51", "MoveTo 49 51", "LineTo -1 101"}},
      // A steep line walks down its column to the first point below the region.
      {"steep line", 9, {0, 0, 100, 50}, {"MoveTo 0 0", "LineTo 6 51"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Fill(c.Region, Sign({{c.Sign, 1}})), c.Want);
  }
}

TEST_F(SignHatchTest, TilesOutsideAPolygonRegionAreSkipped) {
  TGraphicRegion triangle;
  triangle.Points = {{0, 0}, {200, 0}, {0, 200}};
  const std::vector<std::string> got = Fill(triangle, Sign({{1, 1}}));
  int upperLeft = 0;
  for (const std::string& l : got) {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_EQ(std::sscanf(l.c_str(), "Rectangle %d %d %d %d", &left, &top, &right, &bottom), 4) << l;
    // Every symbol lies wholly inside the triangle.
    EXPECT_LE(right - 1 + bottom - 1, 200) << l;
    if (right <= 100 && bottom <= 100) ++upperLeft;
  }
  // The first tile lies wholly inside: all twelve symbols; the tile at (100, 100) is never drawn.
  EXPECT_EQ(upperLeft, 12);
  EXPECT_GT(got.size(), 12u);
}

TEST_F(SignHatchTest, NarrowRegionCompressesThePattern) {
  // 20 units across with AutoScaleSign: compressed by 2 across, not down.
  const std::vector<std::string> got = Fill(TRect{0, 0, 20, 100}, Sign({{1, 1}}), 100, true);
  // Positions whose compressed extent lies inside: x 15 and 22 (set B 1, 3, 5, 7).
  const std::vector<std::string> want = {"Rectangle 6 6 9 11", "Rectangle 10 81 13 86", "Rectangle 6 57 9 62",
                                         "Rectangle 10 34 13 39"};
  EXPECT_EQ(got, want);
  // Without AutoScaleSign the same region keeps full size.
  EXPECT_EQ(Fill(TRect{0, 0, 20, 100}, Sign({{1, 1}})),
            (std::vector<std::string>{PlacedBox({15, 8}, 2), PlacedBox({15, 59}, 2)}));
}

TEST_F(SignHatchTest, ScaleFactorAndDegenerateTiles) {
  // Region units are world units divided by SHFactor: the tile of 100 world
  // units is 50 region units; drawing stays in world units.
  const std::vector<std::string> got = Fill(HatchRectRegion({0, 0, 50, 50}), Sign({{1, 1}}), 100, false, false, 2);
  ASSERT_EQ(got.size(), 12u);
  EXPECT_EQ(got[0], PlacedBox({15, 8}, 2));
  // A scale factor larger than the tile: tiles of 0 region units step by one
  // unit, and a region of too many of them draws nothing instead of looping.
  EXPECT_TRUE(Fill(HatchRectRegion({0, 0, 30000, 30000}), Sign({{1, 1}}), 100, false, false, 200).empty());
  // An empty region draws nothing.
  EXPECT_TRUE(Fill(TGraphicRegion{}, Sign({{1, 1}})).empty());
}

// ----------------------------------------------------------------------------- export and registry

TEST_F(SignHatchTest, ExportGroupReceivesShapesOnItsLayer) {
  TGrfExpRecorder group;
  group.SetBaseInfo(0, 0, 50, 100, 3, u"STAVIXSIGN");
  const TGraphicRegion region = HatchRectRegion({0, 0, 50, 100});
  THatchFillParams p;
  p.World = &page;
  p.FiRgn = &region;
  p.ParentIO = &group;
  FillWithHatch(*lib, p, Sign({{2, 1}}, 0xFFFFFF, 0x00FF00));
  ASSERT_EQ(group.Items.size(), 4u);
  // The clipped line as one line of its run, in world units up to the first
  // point outside; the filled box as hatch and outline.
  EXPECT_EQ(group.Items[1].rfind("Line L3 ", 0), 0u) << group.Items[1];
  EXPECT_TRUE(group.Items[1].ends_with(" 0 0 50 0")) << group.Items[1];
  EXPECT_NE(group.Items[2].find("Hatch"), std::string::npos) << group.Items[2];
  EXPECT_NE(group.Items[3].find("Rectangle"), std::string::npos) << group.Items[3];
}

class SignHatchRegistryTest : public SignHatchTest {
 protected:
  void SetUp() override {
    SignHatchTest::SetUp();
    dir_ = fs::temp_directory_path() / ("stavix-hatch-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    reg = std::make_unique<TSGN_SgnReg>(FromUtf8(dir_.string() + "/"));
    auto copy = TS_Stavix::CreateRoot<TSClass_SignLib>();
    int32_t line = 0;
    copy->CreateFromASCII(kHatchText, 0, line);
    reg->RefreshSignLib(u"HATCH", std::move(copy));
  }
  void TearDown() override {
    reg.reset();
    fs::remove_all(dir_);
    SignHatchTest::TearDown();
  }
  fs::path dir_;
  std::unique_ptr<TSGN_SgnReg> reg;
};

TEST_F(SignHatchRegistryTest, UnloadedLibraryGivesNothingOrAPlainTile) {
  gfx::RecordingDC dc(TRect{0, 0, 200, 200});
  const TGraphicRegion region = HatchRectRegion({0, 0, 100, 100});
  THatchFillParams p;
  p.DrawDC = &dc;
  p.World = &page;
  p.FiRgn = &region;
  FillWithHatch(*reg, u"NOTLOADED", p, Sign({{1, 1}}));
  EXPECT_TRUE(dc.Recording().Records.empty());
  FillWithHatch(*reg, u"hatch", p, Sign({{1, 1}}));
  EXPECT_FALSE(dc.Recording().Records.empty());

  int32_t w = 0, h = 0;
  const gfx::TBitmap plain = CreateSignBitmap(*reg, page, u"NOTLOADED", Sign({{3, 1}}, 0x00FFFF), false, false, 100, w, h);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 100);
  ASSERT_EQ(plain.Width, 100);
  ASSERT_EQ(plain.Height, 100);
  for (int32_t y = 0; y < 100; y += 9)
    for (int32_t x = 0; x < 100; x += 9) ASSERT_EQ(plain.At(x, y) & 0xFFFFFF, 0xFFFF00u) << x << "," << y;

  // A loaded wide sign gives its own tile size, hatched.
  const gfx::TBitmap wide = CreateSignBitmap(*reg, page, u"HATCH", Sign({{3, 1}}, 0x00FFFF), false, false, 100, w, h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 150);
  EXPECT_EQ(wide.Width, 200);
}

TEST_F(SignHatchRegistryTest, CodeEditPreviewPlacesAdditionalOrMainSigns) {
  struct Case {
    const char* Name;
    int32_t Nr1, Nr2;
    std::vector<std::string> Contains;
  };
  const std::vector<Case> cases = {
      // AddA at (90, 19) and (37, 66)
      {"additional sign", 4, 0, {"Ellipse 95 24 102 31", "Ellipse 42 71 49 78"}},
      {"one main sign", 1, 0, {"Rectangle 21 14 26 19"}},  // Dot at (15, 8)
      // Scattered codes 7 and 8: Dot in row B1, Scatter in row B2 from (22, 83).
      {"two main signs of quantity 3", 1, 11, {"Rectangle 21 14 26 19", "Ellipse 27 88 34 95"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    gfx::RecordingDC dc(TRect{0, 0, 200, 200});
    TCodeEditSign s;
    s.SignNr1 = c.Nr1;
    s.SignNr2 = c.Nr2;
    s.BackCol = 0x00FFFF;
    // The rectangle shrunk by 8 is 101 pixels for 101 world units: one unit a pixel.
    ShowCodeEditSign(*reg, dc, TRect{0, 0, 117, 117}, 100, u"HATCH", s);
    const std::string dump = dc.Recording().Dump();
    EXPECT_NE(dump.find("Rectangle 8 8 109 109"), std::string::npos) << dump;
    for (const std::string& want : c.Contains) EXPECT_NE(dump.find(want), std::string::npos) << dump;
  }
}

TEST_F(SignHatchRegistryTest, CairoRenderingHatchesInsideOnly) {
  gfx::CairoRasterDC dc(300, 300, 96, gfx::clWhite, gfx::TextMeasure::FixedAdvance);
  const TWO_System world = TWO_System::CreatePage(300, 300);
  const TGraphicRegion region = HatchRectRegion({50, 50, 250, 250});
  THatchFillParams p;
  p.DrawDC = &dc;
  p.World = &world;
  p.FiRgn = &region;
  // Background yellow, quarters of Quad with their filled boxes in blue.
  {
    gfx::PenSelection pen(dc, gfx::StockNullPen());
    gfx::BrushSelection brush(dc, gfx::CreateSolidBrush(0x00FFFF));
    dc.Rectangle(TRect{50, 50, 251, 251});
  }
  FillWithHatch(*reg, u"HATCH", p, Sign({{2, 1}}, 0x00FFFF, 0xFF0000));
  const Bytes png = dc.EncodePNG();
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  const auto at = [&](int x, int y) {
    const uint8_t* q = &rgb[(size_t(y) * image.width + size_t(x)) * 3];
    return (uint32_t(q[0]) << 16) | (uint32_t(q[1]) << 8) | q[2];  // 0xRRGGBB
  };
  EXPECT_EQ(at(65, 65), 0x0000FFu);   // inside the filled box of the first tile (60..70)
  EXPECT_EQ(at(165, 165), 0x0000FFu); // and of the tile at (150, 150)
  EXPECT_EQ(at(90, 90), 0xFFFF00u);   // background inside the region
  EXPECT_EQ(at(52, 50), 0x0000FFu);   // the tile's top line in the sign colour
  EXPECT_EQ(at(20, 20), 0xFFFFFFu);   // outside the region
  EXPECT_EQ(at(270, 150), 0xFFFFFFu);
}

TEST_F(SignHatchRegistryTest, ElementFillsAndPreviewsReachTheFill) {
  // The registry of the process with the library as its standard library.
  {
    auto stavdef = TS_Stavix::CreateRoot<TSClass_SignLib>();
    int32_t line = 0;
    stavdef->CreateFromASCII(kHatchText, 0, line);
    stavdef->SetDescriptor(u"STAVDEF");
    stavdef->SaveStavixClassToFile((dir_ / "STAVDEF.SGN").string());
  }
  SetSettingsFileName((dir_ / "settings.ini").string());
  CreateSignRegistry(FromUtf8(dir_.string() + "/"));
  ASSERT_NE(ElementSignFills(), nullptr);

  auto so = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  so->Sign()->SignDefs()->SetSignType(FTSL_Vector);
  so->Sign()->SignDefs()->SetSignTab(u"STAVDEF");
  so->Sign()->SignDefs()->MainSign(1)->SetIndex(1);
  so->Sign()->SignDefs()->MainSign(1)->SetIntensity(1);
  so->Sign()->Colors()->SetSignColor(0x0000FF);

  // The element base's request: the hatch of a region.
  gfx::RecordingDC dc(TRect{0, 0, 200, 200});
  const TGraphicRegion region = HatchRectRegion({0, 0, 100, 100});
  TElementHatchRequest r;
  r.DC = &dc;
  r.World = &page;
  r.Region = &region;
  r.SignTab = so->SignTab();
  r.Sign = so.get();
  ElementSignFills()->FillWithHatch(r);
  EXPECT_NE(dc.Recording().Dump().find(PlacedBox({15, 8}, 2)), std::string::npos) << dc.Recording().Dump();
  // Its tile bitmap: one world unit a pixel.
  const gfx::TBitmap tile = ElementSignFills()->CreateSignBitmap(*so, 100, false, false);
  EXPECT_EQ(tile.Width, 100);
  EXPECT_EQ(tile.Height, 100);

  // A sign preview hatches the rectangle.
  gfx::RecordingDC preview(TRect{0, 0, 200, 200});
  so->Sign()->DrawVectorPreview(preview, TRect{0, 0, 101, 101}, 100);
  EXPECT_NE(preview.Recording().Dump().find(PlacedBox({15, 8}, 2)), std::string::npos)
      << preview.Recording().Dump();

  FreeSignRegistry();
  SetSettingsFileName(std::string());
  EXPECT_EQ(ElementSignFills(), nullptr);
  EXPECT_FALSE(bool(SignRegistryServices().FillRect));
}

}  // namespace
}  // namespace stavix
