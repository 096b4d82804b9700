// The TIN point lists: reading ungenerate TIN files written by the tests
// (limit, line rules, cancel), the plain point list, the written text read
// back line by line, and the geometry of the line of section (back-projection
// and the line as TIN points).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SectionTestSupport.h"
#include "core/EStavixError.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_PolyPoints.h"
#include "core/RequestScope.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "maps/TS_Maps.h"
#include "maps/TS_SectionTIN.h"

namespace stavix {
namespace {

class SectionTinTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureMessageTablesLoaded();
    sectiontest::RegisterSectionClasses();
  }
  void SetUp() override {
    // The process id and the test name in the path keep tests that run at the same time from
    // sharing files, so TearDown can remove the whole directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("stavix_tin_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  String Write(const std::string& name, const std::string& text) const {
    const auto path = dir_ / name;
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // its path is returned. Binary mode keeps the line ends as the test wrote them.
    std::ofstream(path, std::ios::binary) << text;
    return FromUtf8(path.string());
  }
  static std::vector<std::string> ReadLines(const String& file) {
    std::ifstream in(ToUtf8(file), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  std::filesystem::path dir_;
};

TEST_F(SectionTinTest, AFileOf8200LinesGives8193PointsAndTheLimitMark) {
  std::string text;
  for (int i = 1; i <= 8200; ++i)
    text += std::to_string(i) + " " + std::to_string(1000 + i) + ".5 " + std::to_string(2000 - i) + " 12.25\r\n";
  text += "END\r\n";
  auto points = TS_Stavix::CreateRoot<TSClass_WorldPoints3D>();
  TSLU_UngResult0 result;
  points->LoadFromUngenerateTin(Write("big.tin", text), result);
  EXPECT_EQ(points->Count(), 8193);
  EXPECT_TRUE(result.OverMaxPP);
  // The count and the bounds cover the 8193 points kept, not the 8200 lines with points in the
  // file; OverMaxPP is the sign that there was more.
  EXPECT_EQ(result.PntC, 8193);
  EXPECT_EQ(result.PolyC, 0);
  EXPECT_DOUBLE_EQ(result.MinX, 1001.5);
  EXPECT_DOUBLE_EQ(result.MaxX, 1000 + 8193 + 0.5);
  EXPECT_DOUBLE_EQ(result.MinY, 2000 - 8193);
  EXPECT_DOUBLE_EQ(result.MaxY, 1999);
  EXPECT_DOUBLE_EQ(points->Point(8192)->Z(), 12.25);

  // exactly 8193 points: all taken, no mark
  text.clear();
  for (int i = 1; i <= 8193; ++i) text += std::to_string(i) + " 1 2 3\n";
  // The same list and result are used again: the count stays at 8193 instead of doubling, and the
  // mark set by the first file is gone, so a load resets both.
  points->LoadFromUngenerateTin(Write("edge.tin", text), result);
  EXPECT_EQ(points->Count(), 8193);
  EXPECT_FALSE(result.OverMaxPP);
}

// A line gives a point when it begins with four numbers. The first is a running number and is
// dropped, the next three are x, y and z: 3;4;5;6 gives 4, 5, 6, while 1 2 3 has one number too
// few. A line that does not fit is skipped without an error.
TEST_F(SectionTinTest, LineRules) {
  struct Case {
    const char* line;
    bool taken;
    double x, y, z;
  };
  const Case cases[] = {
      {"1 10.5 20.25 -3", true, 10.5, 20.25, -3},
      {"7\t1.5D2 2E1 3.0", true, 150, 20, 3},   // a D exponent reads like E
      {"  2 1 2 3 99", true, 1, 2, 3},          // leading blanks, extra fields
      {"3;4;5;6", true, 4, 5, 6},               // any separator between the numbers
      {"END", false, 0, 0, 0},                  // no number
      {"1 2 3", false, 0, 0, 0},                // no fourth field
      {"1 2 3-4 5", false, 0, 0, 0},            // a field that is no number
      {"x 1 2 3 4", false, 0, 0, 0},            // a line must begin with a number
      {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto points = TS_Stavix::CreateRoot<TSClass_WorldPoints3D>();
    TSLU_UngResult0 result;
    points->LoadFromUngenerateTinText(std::string(c.line) + "\n", result);
    ASSERT_EQ(points->Count(), c.taken ? 1 : 0);
    EXPECT_EQ(result.PntC, c.taken ? 1 : 0);
    if (!c.taken) {
      // Without a point the bounds keep their start values, with the minimum far above the
      // maximum, so code that uses them has to look at PntC first.
      EXPECT_DOUBLE_EQ(result.MinX, 1e27);
      EXPECT_DOUBLE_EQ(result.MaxY, -1e27);
      continue;
    }
    EXPECT_DOUBLE_EQ(points->Point(0)->X(), c.x);
    EXPECT_DOUBLE_EQ(points->Point(0)->Y(), c.y);
    EXPECT_DOUBLE_EQ(points->Point(0)->Z(), c.z);
  }
}

TEST_F(SectionTinTest, LineEndsAndALastLineWithoutEnd) {
  auto points = TS_Stavix::CreateRoot<TSClass_WorldPoints3D>();
  TSLU_UngResult0 result;
  // CR, CR LF and LF each end a line, the empty line gives no point, and the last line counts
  // although nothing ends it.
  points->LoadFromUngenerateTinText("1 1 1 1\r2 2 2 2\r\n3 3 3 3\n\n4 4 4 4", result);
  ASSERT_EQ(points->Count(), 4);
  EXPECT_DOUBLE_EQ(points->Point(3)->X(), 4);
}

TEST_F(SectionTinTest, ReadingReplacesTheListAndAMissingFileIsAClearError) {
  auto points = TS_Stavix::CreateRoot<TSClass_WorldPoints3D>();
  points->AddPoint(9, 9, 9);
  TSLU_UngResult0 result;
  points->LoadFromUngenerateTinText("1 1 2 3\n", result);
  ASSERT_EQ(points->Count(), 1);
  EXPECT_DOUBLE_EQ(points->Point(0)->X(), 1);

  const String missing = FromUtf8((dir_ / "missing.tin").string());
  try {
    // The error comes before the old list is emptied, so the point read earlier is still there and
    // a caller can go on with the list.
    points->LoadFromUngenerateTin(missing, result);
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1686);
    EXPECT_NE(e.Message().find(missing), String::npos);
  }
  EXPECT_EQ(points->Count(), 1);  // nothing lost
}

TEST_F(SectionTinTest, CancellingLeavesTheListEmpty) {
  std::string text;
  for (int i = 1; i <= 100; ++i) text += std::to_string(i) + " 1 2 3\n";
  const String file = Write("cancel.tin", text);
  auto points = TS_Stavix::CreateRoot<TSClass_WorldPoints3D>();
  TSLU_UngResult0 result;
  int polls = 0;
  // The condition becomes true at the 51st call. By then 50 lines have been read, and their points
  // are dropped, so a cancelled load leaves no partial list.
  points->LoadFromUngenerateTin(file, result, [&polls] { return ++polls > 50; });
  EXPECT_EQ(points->Count(), 0);
  EXPECT_EQ(polls, 51);  // one poll per line, stopped at once

  // without a cancel of its own the reader polls that of the request
  TRequestScope scope;
  points->LoadFromUngenerateTin(file, result);
  EXPECT_EQ(points->Count(), 100);
  // The list holds 100 points at this moment, so the next load shows that a cancel also removes
  // what an earlier read left, unlike a missing file, which keeps it.
  scope.Cancel();
  points->LoadFromUngenerateTin(file, result);
  EXPECT_EQ(points->Count(), 0);
}

TEST_F(SectionTinTest, ALongLineIsCutAndReadingStaysLinear) {
  // a line far beyond the kept length: its first numbers still count
  std::string text = "1 2 3 4 " + std::string(1 << 20, '5') + "\n2 5 6 7\n";
  auto points = TS_Stavix::CreateRoot<TSClass_WorldPoints3D>();
  TSLU_UngResult0 result;
  points->LoadFromUngenerateTinText(text, result);
  // The rest of the long line, over a million digits, is skipped up to its line end and not taken
  // for further lines, so the second point comes from the second line.
  ASSERT_EQ(points->Count(), 2);
  EXPECT_DOUBLE_EQ(points->Point(1)->X(), 5);
}

TEST_F(SectionTinTest, PlainPointList) {
  auto points = TS_Stavix::CreateRoot<TSClass_WorldPoints3D>();
  // These lines have no running number, so x is the first number: 7 8 9 10 gives 7, 8, 9, where
  // the TIN reader would give 8, 9, 10. Three of the six are taken; the second has two numbers,
  // the third begins with a letter and the last has no number in the middle.
  points->AddFromASCII({u"1.5 2.5 3.5", u"4 5", u"a 1 2 3", u"7 8 9 10", u"1D1 2 3", u"1 - 3"});
  ASSERT_EQ(points->Count(), 3);
  EXPECT_DOUBLE_EQ(points->Point(0)->Z(), 3.5);
  EXPECT_DOUBLE_EQ(points->Point(1)->X(), 7);  // the first three numbers
  EXPECT_DOUBLE_EQ(points->Point(1)->Z(), 9);
  EXPECT_DOUBLE_EQ(points->Point(2)->X(), 10);
}

TEST_F(SectionTinTest, TheWrittenTextReadsBackLineByLine) {
  auto points = TS_Stavix::CreateRoot<TSClass_WorldPoints3D>();
  points->AddPoint(3500000.125, 5700000, -12.5);
  // A third is written as 0.33333 and does not come back exactly, so it is not compared after
  // reading. 3500000.125 needs three decimals, fits into the five written and returns unchanged.
  points->AddPoint(1.0 / 3, 0, 1e6);
  Ext_Str::StringList lines;
  points->SaveToUngenerateTin(lines, true);
  const String file = FromUtf8((dir_ / "out.tin").string());
  TinSaveLines(file, lines);
  EXPECT_EQ(ReadLines(file), (std::vector<std::string>{"1 3500000.12500 5700000.00000 -12.50000",
                                                        "2 0.33333 0.00000 1000000.00000", "END"}));
  // and the reader takes back what the writer wrote
  auto back = TS_Stavix::CreateRoot<TSClass_WorldPoints3D>();
  TSLU_UngResult0 result;
  back->LoadFromUngenerateTin(file, result);
  ASSERT_EQ(back->Count(), 2);
  EXPECT_DOUBLE_EQ(back->Point(0)->X(), 3500000.125);
  EXPECT_DOUBLE_EQ(back->Point(1)->Z(), 1e6);

  lines.clear();
  // Without the running number a line has three fields, and LoadFromUngenerateTin would skip it,
  // as it needs four. AddFromASCII takes lines of this form.
  points->SaveToUngenerateTin(lines, false);
  EXPECT_EQ(lines, (Ext_Str::StringList{u"3500000.12500 5700000.00000 -12.50000", u"0.33333 0.00000 1000000.00000", u"END"}));
}

TEST_F(SectionTinTest, TheLineOfSectionAsTinPoints) {
  // three nodes 100 m apart
  const std::vector<TSectionTinNode> nodes{{0, 0, 0}, {100, 0, 100}, {100, 100, 100}};
  Ext_Str::StringList lines;
  TinSectionLineLines(nodes, lines);
  const String file = FromUtf8((dir_ / "line.tin").string());
  TinSaveLines(file, lines);
  // The third member of a node is its distance in metres from the node before. The z column adds
  // these up in centimetres: 100 m gives 10000, and the second segment brings it to 20000.
  EXPECT_EQ(ReadLines(file), (std::vector<std::string>{"1 0.00000 0.00000 0.00000", "2 100.00000 0.00000 10000.00000",
                                                        "3 100.00000 100.00000 20000.00000", "END"}));
  lines.clear();
  TinSectionLineLines({}, lines);
  EXPECT_TRUE(lines.empty());
}

TEST_F(SectionTinTest, BackProjection) {
  // an L: 100 m east, then 50 m north
  const std::vector<TSectionTinNode> nodes{{1000, 2000, 0}, {1100, 2000, 100}, {1100, 2050, 50}};
  struct Case {
    // px is the distance along the line and py the height, both in centimetres. 12500 is 125 m:
    // the first segment uses up 100 m, the other 25 m go north from the bend to y 2025, and a py
    // of -500 becomes z -5.
    double px, py;
    double x, y, z;
  } const cases[] = {
      {2500, 1234, 1025, 2000, 12.34},     // on the first segment
      {10000, 0, 1100, 2000, 0},           // at the bend: the second segment
      {12500, -500, 1100, 2025, -5},       // on the second segment
      {15000, 0, 1100, 2050, 0},           // at the end
      {20000, 0, 1100, 2100, 0},           // beyond the end: the last segment extended
      {-5000, 0, 950, 2000, 0},            // before the start: the first segment extended
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.px);
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(TinCalcWorldVertex(nodes, c.px, c.py, x, y, z));
    EXPECT_NEAR(x, c.x, 1e-9);
    EXPECT_NEAR(y, c.y, 1e-9);
    EXPECT_NEAR(z, c.z, 1e-9);
  }
  double x = 0, y = 0, z = 0;
  // One node or none makes no segment, so there is no direction to follow or extend and the answer
  // is false; callers have to check it before using x, y and z.
  EXPECT_FALSE(TinCalcWorldVertex({{1, 1, 0}}, 0, 0, x, y, z));
  EXPECT_FALSE(TinCalcWorldVertex({}, 0, 0, x, y, z));
  // two nodes at one place: no direction, no division by zero
  EXPECT_FALSE(TinCalcWorldVertex({{1, 1, 0}, {1, 1, 0}}, 50, 0, x, y, z));
}

TEST_F(SectionTinTest, PagePointOfATinPoint) {
  TSectionTinProjection p;
  p.PaperPosX = 100;
  p.PaperPosY = 200;
  p.WorldPosY = 5000;  // 50 m
  p.ScaleY = 10;       // 1:1000
  p.HorizontalScale = 1000;
  int32_t x = 0, y = 0;
  // 25 m at 1:1000 are 25 mm, or 250 page units of a tenth of a millimetre, added to 100. The
  // height of 40 m is 4000 cm, 1000 below WorldPosY; divided by ScaleY that is 100, added to 200
  // because page y grows downwards.
  ASSERT_TRUE(TinPagePoint(p, 25, 40, x, y));
  EXPECT_EQ(x, 100 + 250);
  EXPECT_EQ(y, 200 + 100);
  p.ScaleY = 0;
  EXPECT_FALSE(TinPagePoint(p, 25, 40, x, y));
  // Set back first, so that the horizontal scale of 0 is the only cause of the next refusal.
  p.ScaleY = 10;
  p.HorizontalScale = 0;
  EXPECT_FALSE(TinPagePoint(p, 25, 40, x, y));
}

TEST_F(SectionTinTest, ThreeDObjectsKeepTheirType) {
  auto objects = TS_Stavix::CreateRoot<TSClass_World3DObjects>();
  TSClass_World3DObject* o = objects->AddObject(11);
  o->WorldPoints3D()->AddPoint(1, 2, 3);
  EXPECT_EQ(objects->Object(0)->ObjectType(), 11);
  EXPECT_NE(o->AttributeRecord(), nullptr);
  EXPECT_EQ(objects->LineObjectCount, 0);
}

}  // namespace
}  // namespace stavix

// ----------------------------------------------------------------------------- the section's side


namespace stavix {
namespace {

TEST(SectionTin, TerrainPointsProjectOntoTheLineInListOrder) {
  auto section = sectiontest::NewSection();
  section->LoadSLine({{{0, 0}, {100, 0}}});
  section->SectionParams()->SetHorizontalScale(1000);
  auto projection = TS_Stavix::CreateRoot<TSClass_ProjectionParams>();
  projection->SetPaperPosX(100);
  projection->SetPaperPosY(200);
  projection->SetWorldPosY(5000);
  projection->SetScaleY(10);
  auto tin = TS_Stavix::CreateRoot<TSClass_WorldPoints3D>();
  tin->AddPoint(50, -5, 45);   // page x 600
  tin->AddPoint(150, 0, 1);    // its foot lies beyond the line: nothing
  tin->AddPoint(25, 10, 40);   // page x 350, kept after the first
  auto poly = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
  // Points drop at a right angle onto the line, so (50, -5) lands at 50 m, which is 100 + 500 =
  // 600 on the page. Its height of 45 m lies 500 cm below 5000, giving 200 + 50. The result is
  // true here although one point was left out.
  ASSERT_TRUE(section->LoadTin(*projection, *tin, *poly));
  ASSERT_EQ(poly->Count(), 2);
  EXPECT_EQ(poly->PointAt(0)->X(), 600);
  EXPECT_EQ(poly->PointAt(0)->Y(), 200 + 50);
  EXPECT_EQ(poly->PointAt(1)->X(), 350);
  EXPECT_EQ(poly->PointAt(1)->Y(), 200 + 100);

  auto outside = TS_Stavix::CreateRoot<TSClass_WorldPoints3D>();
  outside->AddPoint(-10, 0, 0);
  auto empty = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
  EXPECT_FALSE(section->LoadTin(*projection, *outside, *empty));
  // a vertical scale of 0 places nothing instead of dividing by it
  projection->SetScaleY(0);
  EXPECT_FALSE(section->LoadTin(*projection, *tin, *empty));
  EXPECT_EQ(empty->Count(), 0);
}

TEST(SectionTin, BackProjectionAndTheLineAsTinFile) {
  auto section = sectiontest::NewSection();
  section->LoadSLine({{{0, 0}, {100, 0}, {100, 100}}});
  section->CalcLenDistanz();
  double x = 0, y = 0, z = 0;
  // 250 m along a line of 200 m: 150 m go past the bend in the direction of the second segment, so
  // y is 150 although the last node lies at 100.
  ASSERT_TRUE(section->CalcWorldVertex(25000, 1500, x, y, z));  // beyond the end
  EXPECT_DOUBLE_EQ(x, 100);
  EXPECT_DOUBLE_EQ(y, 150);
  EXPECT_DOUBLE_EQ(z, 15);

  const auto file = std::filesystem::temp_directory_path() / ("stavix_tin_line_" + std::to_string(::getpid()));
  section->SaveSectionLineAsUngenerateTin(FromUtf8(file.string()));
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find('\r')));
  std::filesystem::remove(file);
  EXPECT_EQ(lines, (std::vector<std::string>{"1 0.00000 0.00000 0.00000", "2 100.00000 0.00000 10000.00000",
                                             "3 100.00000 100.00000 20000.00000", "END"}));
}

TEST(SectionTin, DrawnLinesBecome3DObjects) {
  auto section = sectiontest::NewSection();
  section->LoadSLine({{{0, 0}, {100, 0}}});
  auto poly = TS_Stavix::CreateRoot<TSClass_DrawPolyLine>();
  poly->PolyPoints()->AddPoint(0, 0, 1000, -200, false);
  poly->PolyPoints()->AddPoint(0, 0, 3000, -400, false);
  auto single = TS_Stavix::CreateRoot<TSClass_DrawPolyLine>();
  single->PolyPoints()->AddPoint(0, 0, 1000, 0, false);  // one point: no object
  auto line = TS_Stavix::CreateRoot<TSClass_DrawLine>();
  line->Basic()->SetRXPos(5000);
  line->Basic()->SetRYPos(100);
  line->Basic()->SetRXWide(1000);
  // Position and extent are in centimetres: the line runs from (5000, 100) to (6000, 50), which
  // gives x 50 m and 60 m, and z 0.5 m at its end.
  line->Basic()->SetRYWide(-50);
  auto text = TS_Stavix::CreateRoot<TSClass_DrawText>();
  auto objects = TS_Stavix::CreateRoot<TSClass_World3DObjects>();
  section->Create3DObjects({poly.get(), single.get(), line.get(), text.get()}, *objects);
  // Two of the four elements come through. The text gives no object, like the polyline with one
  // point, and neither is counted.
  ASSERT_EQ(objects->Count(), 2);
  EXPECT_EQ(objects->LineObjectCount, 2);
  EXPECT_EQ(objects->PolyLineObjectCount, 0);
  EXPECT_EQ(objects->AttrLineObjectCount, 0);
  const TSClass_World3DObject* a = objects->Object(0);
  EXPECT_EQ(a->ObjectType(), SLOT_ELine);
  EXPECT_EQ(a->GraphicDrawElement, poly.get());
  ASSERT_EQ(a->WorldPoints3D()->Count(), 2);
  EXPECT_DOUBLE_EQ(a->WorldPoints3D()->Point(1)->X(), 30);
  EXPECT_DOUBLE_EQ(a->WorldPoints3D()->Point(1)->Z(), -4);
  const TSClass_World3DObject* b = objects->Object(1);
  ASSERT_EQ(b->WorldPoints3D()->Count(), 2);
  EXPECT_DOUBLE_EQ(b->WorldPoints3D()->Point(0)->X(), 50);
  EXPECT_DOUBLE_EQ(b->WorldPoints3D()->Point(1)->X(), 60);
  EXPECT_DOUBLE_EQ(b->WorldPoints3D()->Point(1)->Z(), 0.5);

  // fewer than two nodes: nothing, counters reset
  auto noLine = sectiontest::NewSection();
  // The list still carries a counter of 2 from the first call; the 0 below shows that the counters
  // are reset even when there is no line to project from.
  noLine->Create3DObjects({poly.get()}, *objects);
  EXPECT_EQ(objects->LineObjectCount, 0);
}

}  // namespace
}  // namespace stavix
