// Section parameters (defaults, the coordinate mode of older sections) and
// the line of section (nodes, extent, look-up, ungenerate line file).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MapsTestSupport.h"
#include "core/StavixStream.h"
#include "graphics/TS_ScaleParams.h"
#include "maps/TS_SectionParams.h"

using namespace stavix;
using namespace stavix::mapstest;
namespace fs = std::filesystem;

namespace {

// Two kinds of object are tested here, the parameters and the line of section. For the parameters,
// LoadParams builds a record from chosen items and loads it, so a test decides which items are
// stored and which are absent. This matters because loading derives the coordinate mode from what
// it finds, while a new object takes plain defaults. The line is filled node by node through
// AddPoint and then asked for its extent, its nodes and its export text. The id below is the one
// the hand-made records carry for the parameter class.
constexpr uint16_t kSectionParamsClassId = 218;

// The stream is built from the finished record and is read from its start, so it needs no
// rewinding as it does after saving.
StavixPtr<TSClass_SectionParams> LoadParams(const std::vector<Bytes>& items) {
  TStavixStream s(ObjRec(0, kSectionParamsClassId, items));
  auto p = TS_Stavix::CreateRoot<TSClass_SectionParams>();
  p->LoadStavixClassFromStream(s);
  return p;
}

class SectionParams : public ::testing::Test {
 protected:
  void SetUp() override { EnsureMapClasses(); }
};

TEST_F(SectionParams, NewParametersHaveTheirDefaults) {
  auto p = TS_Stavix::CreateRoot<TSClass_SectionParams>();
  EXPECT_EQ(p->HorizontalScale(), 1000.0);
  EXPECT_EQ(p->XPosition(), 500);
  EXPECT_EQ(p->YPosition(), 500);
  EXPECT_TRUE(p->KonfigurePage());
  EXPECT_TRUE(p->KonfigureProjection());
  EXPECT_FALSE(p->KonfigureLayers());
  EXPECT_FALSE(p->LinkToObjects());
  EXPECT_EQ(p->CoordFactor(), 1.0);
  EXPECT_EQ(p->GroundLevelScale(), 100u);
  EXPECT_EQ(p->CoordinateHandlingMode(), chm_None);
  EXPECT_EQ(p->EPSG(), 0u);
  ASSERT_NE(p->ScaleParams(), nullptr);
  ASSERT_NE(p->SectionElevationOptions(), nullptr);
  // The nested options point back to the parameters that hold them.
  EXPECT_EQ(p->SectionElevationOptions()->ParentStavix, p.get());
  EXPECT_EQ(p->GetUserClassName(), u"Scales / Position");
  EXPECT_EQ(p->SectionElevationOptions()->GetUserClassName(), u"Elevation adjustment / Inclination");
  // A new section never converts a meridian, even when one is set.
  p->SetMeridian(9);
  // SetDefaults leaves the meridian of 9 alone and derives no mode from it. The same 9 read from a
  // record becomes chm_Meridian9, as the next test shows.
  p->SetDefaults();
  EXPECT_EQ(p->CoordinateHandlingMode(), chm_None);
  EXPECT_EQ(p->Meridian(), 9.0);
}

TEST_F(SectionParams, OlderSectionsTakeTheirModeFromTheMeridian) {
  struct Case {
    double meridian;
    bool withMode;
    TCoordinateHandlingMode storedMode, mode;
    // The meridian expected after loading. It ends as 0 even where no mode fits, as with 10; only
    // the stored chm_UseEPSG keeps its 9. A stored chm_None counts like a missing mode, so 9 still
    // becomes chm_Meridian9.
    double meridianAfter;
  } cases[] = {
      {6, false, chm_None, chm_Meridian6, 0},    {9, false, chm_None, chm_Meridian9, 0},
      {12, false, chm_None, chm_Meridian12, 0},  {15, false, chm_None, chm_Meridian15, 0},
      {10, false, chm_None, chm_None, 0},        {0, false, chm_None, chm_None, 0},
      {9, true, chm_UseEPSG, chm_UseEPSG, 9},    {9, true, chm_None, chm_Meridian9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meridian);
    std::vector<Bytes> items{PReal(3, c.meridian)};
    // Item 19 is left out, not written as chm_None, so that an absent mode and a stored chm_None
    // are separate cases.
    if (c.withMode) items.push_back(PByte(19, uint8_t(c.storedMode)));
    auto p = LoadParams(items);
    EXPECT_TRUE(p->WasLoaded());
    EXPECT_EQ(p->CoordinateHandlingMode(), c.mode);
    EXPECT_EQ(p->Meridian(), c.meridianAfter);
    // Items not stored get their defaults.
    EXPECT_EQ(p->HorizontalScale(), 1000.0);
    EXPECT_EQ(p->GroundLevelScale(), 100u);
  }
  // Without a stored meridian nothing is derived.
  auto p = LoadParams({PByte(19, chm_None)});
  // WasLoaded depends on the meridian item here: a stored 0 sets it in the cases above, a mode
  // alone does not.
  EXPECT_FALSE(p->WasLoaded());
  EXPECT_EQ(p->CoordinateHandlingMode(), chm_None);
}

TEST_F(SectionParams, ParametersRoundTrip) {
  auto p = TS_Stavix::CreateRoot<TSClass_SectionParams>();
  // The values differ from the defaults, so one that is lost on the way cannot pass unnoticed.
  p->SetHorizontalScale(2500);
  p->SetCoordinateHandlingMode(chm_UseEPSG);
  p->SetEPSG(25832);
  p->SetCalculateAbsoluteVar(u"HOEHE");
  p->SetGroundLevelScale(250);
  p->ScaleParams()->SetScale(200);
  TStavixStream s;
  p->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_SectionParams>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(back->HorizontalScale(), 2500.0);
  EXPECT_EQ(back->CoordinateHandlingMode(), chm_UseEPSG);
  EXPECT_EQ(back->EPSG(), 25832u);
  EXPECT_EQ(back->CalculateAbsoluteVar(), u"HOEHE");
  EXPECT_EQ(back->GroundLevelScale(), 250u);
  // The scale belongs to the nested ScaleParams object, so this shows that nested objects are
  // saved too.
  EXPECT_EQ(back->ScaleParams()->Scale(), 200u);
}

TEST_F(SectionParams, NodesExtentAndLookUp) {
  auto line = TS_Stavix::CreateRoot<TSClass_SectionPoints>();
  double minX, minY, maxY, maxX;
  // Without nodes the inverted start values come back, and there is no return value to check as
  // there is with CalcMinMax. Here too maxY comes before maxX.
  line->GetMaxLineKoord(minX, minY, maxY, maxX);
  EXPECT_EQ(minX, 1e27);
  EXPECT_EQ(minY, 1e27);
  EXPECT_EQ(maxX, -1e27);
  EXPECT_EQ(maxY, -1e27);

  auto free = TS_Stavix::CreateRoot<TSClass_SectionPoint>();
  EXPECT_EQ(free->LocationID(), -1);

  // The arguments are page x and y, location id, project id and then the coordinates. A node that
  // belongs to no object passes -1 and an empty project.
  line->AddPoint(10, 20, 3, u"DEMO01", 3500100.5, 5600200.25);
  TSClass_SectionPoint* second = line->AddPoint(0, 0, -1, u"", 3500050, 5600300);
  line->AddPoint(0, 0, -1, u"", 3500050, 5600300);  // the same point again
  // A repeated point is kept as a node of its own and not merged.
  ASSERT_EQ(line->PointCount(), 3);
  EXPECT_EQ(line->Point(0)->PapX, 10);
  EXPECT_EQ(line->Point(0)->PapY, 20);
  EXPECT_EQ(line->Point(0)->LocationID(), 3);
  EXPECT_EQ(line->Point(0)->ProjectID(), u"DEMO01");
  EXPECT_EQ(line->Point(1)->ParentStavix, line.get());
  line->GetMaxLineKoord(minX, minY, maxY, maxX);
  // The extent comes from the coordinates, not from the page positions 10 and 20. The first node
  // gives maxX and minY, the second minX and maxY.
  EXPECT_EQ(minX, 3500050.0);
  EXPECT_EQ(maxX, 3500100.5);
  EXPECT_EQ(minY, 5600200.25);
  EXPECT_EQ(maxY, 5600300.0);
  // The first node at the point.
  EXPECT_EQ(line->FindSectionPoint(3500050, 5600300), second);
  // One unit off in y finds nothing; the look-up does not fall back to the nearest node.
  EXPECT_EQ(line->FindSectionPoint(3500050, 5600301), nullptr);
}

TEST_F(SectionParams, UngenerateLineFileReadsBackLineByLine) {
  auto line = TS_Stavix::CreateRoot<TSClass_SectionPoints>();
  // Coordinates are written with five decimals and rounded: .123456 becomes .12346, and 0.000004
  // below becomes 0.00000.
  line->AddPoint(0, 0, -1, u"", 3500000, 5600000.123456);
  line->AddPoint(0, 0, 2, u"DEMO01", -12.5, 0.000004);
  // The process id keeps test processes that run at the same time from sharing a file.
  const fs::path file = fs::temp_directory_path() / ("stavix_sline_" + std::to_string(::getpid()) + ".lin");
  line->SaveAsUngenerateLin(FromUtf8(file.string()));
  // Binary mode keeps the carriage returns, so the line ends can be checked on any platform.
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    // getline removes only the line feed, so a carriage return must be left at the end. The
    // emptiness check comes first because back() on an empty string is undefined.
    ASSERT_FALSE(l.empty());
    ASSERT_EQ(l.back(), '\r');
    l.pop_back();
    lines.push_back(l);
  }
  fs::remove(file);
  // The id comes first, then one row of x and y per node. The first END closes the line and the
  // second the file; location and project are not written.
  EXPECT_EQ(lines, (std::vector<std::string>{"1", "3500000.00000 5600000.12346", "-12.50000 0.00000", "END", "END"}));

  // An empty line still writes its id and both ENDs.
  auto empty = TS_Stavix::CreateRoot<TSClass_SectionPoints>();
  EXPECT_EQ(empty->UngenerateLinText(), "1\r\nEND\r\nEND\r\n");
}

}  // namespace
