// The graphic export model, the DXF writer and the AutoCAD colour table:
// trees built in code, written files compared group by group and read back
// by outside readers (OGR's DXF driver, ezdxf's audit where installed).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gdal.h>
#include <ogr_api.h>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_OBJ.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/World.h"
#include "legacy/TS_ACADColors.h"
#include "legacy/TS_GraphicIO.h"
#include "legacy/TS_GrfExpModel.h"

namespace stavix {
namespace {

using Pair = std::pair<int, std::string>;

// The file's groups; every line must end with CR LF.
std::vector<Pair> Groups(const std::string& text) {
  // Cuts the text into lines first and pairs them afterwards. Failures are recorded with EXPECT,
  // not ASSERT, because a gtest ASSERT returns without a value and this function returns one.
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t e = text.find("\r\n", pos);
    EXPECT_NE(e, std::string::npos) << "a line without CR LF at " << pos;
    // A tail without CR LF is dropped here. Going on would set pos to npos + 2, which wraps round
    // to 1 and starts the scan again.
    if (e == std::string::npos) break;
    const std::string line = text.substr(pos, e - pos);
    // A bare LF left inside a line means that some line was ended with LF alone.
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    lines.push_back(line);
    pos = e + 2;
  }
  // A DXF group is a code line followed by a value line, so an odd count means that codes and
  // values have come out of step.
  EXPECT_EQ(lines.size() % 2, 0u);
  std::vector<Pair> out;
  // An unpaired last line is left out. std::stoi throws when a code line is no number, which fails
  // the test that called.
  for (size_t i = 0; i + 1 < lines.size(); i += 2) out.emplace_back(std::stoi(lines[i]), lines[i + 1]);
  return out;
}

// The groups of the entity that starts at the index (up to the next group 0).
std::vector<Pair> EntityAt(const std::vector<Pair>& g, size_t i) {
  // The first group goes in before the loop, since the loop stops at a group 0 and the entity
  // itself begins with one.
  std::vector<Pair> out{g[i]};
  for (size_t j = i + 1; j < g.size() && g[j].first != 0; ++j) out.push_back(g[j]);
  return out;
}

// Matches group 0 alone, so the table header {2, "LAYER"} is not taken for a layer entry. The
// input may be the whole file or one section; file order is kept.
std::vector<std::vector<Pair>> Entities(const std::vector<Pair>& g, const std::string& type) {
  std::vector<std::vector<Pair>> out;
  for (size_t i = 0; i < g.size(); ++i)
    if (g[i].first == 0 && g[i].second == type) out.push_back(EntityAt(g, i));
  return out;
}

std::string Value(const std::vector<Pair>& entity, int code) {
  for (const Pair& p : entity)
    if (p.first == code) return p.second;
  return "<none>";
}

// The groups of one section.
std::vector<Pair> Section(const std::vector<Pair>& g, const std::string& name) {
  for (size_t i = 0; i + 1 < g.size(); ++i) {
    // A section opens with two groups, 0 SECTION and 2 with its name. Copying starts behind both
    // and stops before ENDSEC, so an empty section gives an empty list.
    if (g[i] == Pair{0, "SECTION"} && g[i + 1] == Pair{2, name}) {
      std::vector<Pair> out;
      for (size_t j = i + 2; j < g.size() && g[j] != Pair{0, "ENDSEC"}; ++j) out.push_back(g[j]);
      return out;
    }
  }
  // Tells a missing section from an empty one, since both return an empty list.
  ADD_FAILURE() << "no section " << name;
  return {};
}

// Gives each test its own model, pen, page and temporary folder. Tests build a tree under Root(),
// then either parse the text in memory with Write() or produce a real file with WriteFile().
class DXFExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registrations come before the first CreateRoot and run again for each test, so they have
    // to bear being repeated within one process.
    AddLineClasses();
    AddFontClasses();
    AddGraphicSignClasses();
    AddGraphicLayerClasses();
    AddPolyPointsClasses();
    AddGraphicIOClasses();
    io = TS_Stavix::CreateRoot<TSClass_GraphicIO>();
    io->World = &world;
    io->GraphicLayers()->Layers()->FreeAll();  // no default layer
    line = TS_Stavix::CreateRoot<TSClass_Line>();
    // The style must not be 0 here: a line of style 0 produces no entity, as the end of the
    // outline test checks.
    line->SetStyle(1);
    // Colours hold red in the lowest byte and blue in the third, so 0x0000FF is red.
    line->SetColor(0x0000FF);
    line->SetExtendedPen(false);
    // The process id and the test name keep folders apart when several test processes run at once.
    dir = std::filesystem::temp_directory_path() /
          ("stavix-dxf-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  TSClass_GrfExpGroup& Root() { return *io->GrfExpGroup(); }
  std::vector<Pair> Write() { return Groups(io->DXFText()); }
  // Goes through ExportToDXF and returns the narrow path, which the outside readers and
  // std::ifstream take as it is.
  std::string WriteFile(const std::string& name) {
    const std::string path = (dir / name).string();
    io->ExportToDXF(FromUtf8(path));
    return path;
  }

  // io keeps the address of this member. Members are destroyed in reverse order, so world must
  // stay declared before io to outlive it.
  TWO_System world = TWO_System::CreatePage(2100, 2970);
  StavixPtr<TSClass_GraphicIO> io;
  StavixPtr<TSClass_Line> line;
  std::filesystem::path dir;
};

// ----------------------------------------------------------------------------- export model

TEST_F(DXFExport, ModelPointsAndBuildingOperations) {
  // The same two points serve a fill and an outline: they enclose no area, so the fill is refused,
  // while the outline is accepted.
  auto pts = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
  pts->AddSimplePoint(1, 2);
  pts->AddSimplePoint(3, 4);
  auto sign = TS_Stavix::CreateRoot<TSClass_GraphicSign>();
  Root().AddPolylineHatchI(*sign, 1, *pts);
  EXPECT_EQ(Root().Elements()->Count(), 0) << "a fill of two points adds nothing";
  Root().AddPolylineI(*line, 1, *pts, false);
  ASSERT_EQ(Root().Elements()->Count(), 1);
  auto* e = Root().Elements()->ObjectAt(0)->As<TSClass_GrfExpOutLine>();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->XYPointsCount(), 2);
  // PointValue indexes the flat list x1, y1, x2, y2, here 1, 2, 3, 4. Index 2 is therefore the x
  // of the second point.
  EXPECT_EQ(e->PointValue(2), 3);
  EXPECT_EQ(e->PointValue(4), 0) << "a missing point reads 0";
  EXPECT_EQ(e->PointValue(-1), 0);
  // AddPoint appends a single coordinate, not a pair. The point count is the number of values
  // halved and rounded down: 5 values give 2.
  e->AddPoint(9);
  EXPECT_EQ(e->XYPointsCount(), 2) << "five values are two points";

  struct Mid {
    int32_t a, b, expected;
  };
  // The expected values fit the first value plus half the difference, with halves rounded to the
  // even number: 3 and 6 give 3 + 1.5, so 3 + 2 = 5, while 6 and 3 give 6 - 2 = 4. The order of
  // the arguments therefore matters.
  for (const Mid& m : {Mid{3, 6, 5}, Mid{3, 8, 5}, Mid{0, 7, 4}, Mid{6, 3, 4}}) {
    TSClass_GrfExpOutLine* o = Root().AddOutLine(*line, 0, exolt_linepoly);
    o->AddPoint(m.a);
    o->AddPoint(m.b);
    EXPECT_EQ(o->MiddlePointValue(0, 1), m.expected) << m.a << " " << m.b;
  }
  // the copies are the model's own
  line->SetColor(0x00FF00);
  // e was added while the pen was still red; changing the pen afterwards must not reach elements
  // already in the model.
  EXPECT_EQ(e->Line()->Color(), 0x0000FF);
}

TEST_F(DXFExport, ModelContours) {
  struct Case {
    const char* name;
    std::function<void(TSClass_GrfExpGroup&)> add;
    std::vector<int32_t> points;
  };
  auto sign = TS_Stavix::CreateRoot<TSClass_GraphicSign>();
  // The triangles start at the tip (10, 20) with half base 5 and height 8. Direction 1 puts the
  // base at y 20 - 8 = 12 with x 10 + 5 and 10 - 5; direction 2 puts it at x 10 - 8 = 2 with y 15
  // and 25. The half triangle keeps one side on x 10. In the last case 0.5 becomes 0 and 1.5
  // becomes 2, so halves go to the even number.
  const std::vector<Case> cases = {
      {"rectangle", [&](TSClass_GrfExpGroup& g) { g.AddRectangle(*line, 0, 1, 2, 3, 4); }, {1, 2, 3, 2, 3, 4, 1, 4}},
      {"triangle up", [&](TSClass_GrfExpGroup& g) { g.AddDreieck(*line, 0, 10, 20, 5, 8, 1); },
       {10, 20, 15, 12, 5, 12}},
      {"triangle side", [&](TSClass_GrfExpGroup& g) { g.AddDreieckHatch(*sign, 0, 10, 20, 5, 8, 2); },
       {10, 20, 2, 15, 2, 25}},
      {"half triangle", [&](TSClass_GrfExpGroup& g) { g.AddHalfDreieck(*line, 0, 10, 20, 5, 8); },
       {10, 20, 15, 12, 10, 12}},
      {"rounded", [&](TSClass_GrfExpGroup& g) { g.AddLine(*line, 0, 0.5, 1.5, 2.4, -2.6); }, {0, 2, 2, -3}},
  };
  for (const Case& c : cases) {
    // A model of its own for each case makes the added shape element 0. No World is set, as the
    // points are read from the model and nothing is written.
    auto io2 = TS_Stavix::CreateRoot<TSClass_GraphicIO>();
    c.add(*io2->GrfExpGroup());
    auto* e = io2->GrfExpGroup()->Elements()->ObjectAt(0)->As<TSClass_GrfExpElement>();
    ASSERT_NE(e, nullptr) << c.name;
    std::vector<int32_t> got;
    // Reads whole points, two values for each, so the comparison also checks the number and order
    // of the corners.
    for (int i = 0; i < e->XYPointsCount() * 2; ++i) got.push_back(e->PointValue(i));
    EXPECT_EQ(got, c.points) << c.name;
  }
}

// ----------------------------------------------------------------------------- DXF file

TEST_F(DXFExport, AnEmptyPageIsACompleteFile) {
  TSClass_Layers* layers = io->GraphicLayers()->Layers();
  layers->AddNewLayer(u"Borehole log");
  layers->AddNewLayer(u"Texte");
  const std::vector<Pair> g = Write();
  ASSERT_GE(g.size(), 10u);
  const std::vector<Pair> header = Section(g, "HEADER");
  // Page y runs downwards and drawing y upwards, so the page lies between y -2970 and 0. The
  // handle seed is hexadecimal: 162 is A2.
  const std::vector<Pair> expectedHeader = {{9, "$ACADVER"}, {1, "AC1014"},    {9, "$HANDSEED"}, {5, "A2"},
                                            {9, "$LIMMIN"},  {10, "0.000"},    {20, "-2970.000"}, {9, "$LIMMAX"},
                                            {10, "2100.000"}, {20, "0.000"}};
  EXPECT_EQ(header, expectedHeader) << "100 + 2 layers + 60 = 0xA2";
  // the first handle is the VPORT table's, then one by one
  const std::vector<Pair> tables = Section(g, "TABLES");
  ASSERT_GE(tables.size(), 4u);
  EXPECT_EQ(tables[0], (Pair{0, "TABLE"}));
  EXPECT_EQ(tables[1], (Pair{2, "VPORT"}));
  // Handles are written in hexadecimal, so 64 is the decimal 100 at which counting starts.
  EXPECT_EQ(tables[2], (Pair{5, "64"}));
  int expectedHandle = 100;
  // The BLOCKS groups are put behind the TABLES groups because the handles run on from one section
  // to the next without a gap.
  std::vector<Pair> handled = tables;
  for (const Pair& p : Section(g, "BLOCKS")) handled.push_back(p);
  for (const Pair& p : handled) {
    if (p.first == 5) {
      // Parsed in base 16. The post-increment demands the exact next number, so both a repeated
      // and a skipped handle fail.
      EXPECT_EQ(std::stoi(p.second, nullptr, 16), expectedHandle++);
    }
  }
  std::vector<std::string> ltypes, layerNames, tableOrder, blocks;
  for (const auto& e : Entities(tables, "LTYPE")) ltypes.push_back(Value(e, 2));
  for (const auto& e : Entities(tables, "LAYER")) layerNames.push_back(Value(e, 2));
  for (size_t i = 0; i + 1 < tables.size(); ++i)
    if (tables[i] == Pair{0, "TABLE"}) tableOrder.push_back(tables[i + 1].second);
  EXPECT_EQ(ltypes, (std::vector<std::string>{"BYBLOCK", "BYLAYER", "CONTINUOUS", "DASH", "DOT", "DASHDOT",
                                               "DASHDOTDOT"}));
  // Layer "0" comes first although the test did not add it, and the blank in "Borehole log" is
  // written as an underscore.
  EXPECT_EQ(layerNames, (std::vector<std::string>{"0", "Borehole_log", "Texte"}));
  EXPECT_EQ(tableOrder, (std::vector<std::string>{"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID",
                                                   "DIMSTYLE", "BLOCK_RECORD"}));
  // Index 5 is DASHDOT in the list checked above; a new line type placed before it would shift
  // this index.
  const auto dashdot = Entities(tables, "LTYPE")[5];
  // Skips the first eight groups to reach the pattern: 73 is the number of parts and 40 their
  // total length, 30 + 20 + 10 + 20 = 80. In DXF a negative 49 is a gap, so it counts with its
  // absolute length.
  const std::vector<Pair> dashdotTail(dashdot.begin() + 8, dashdot.end());
  EXPECT_EQ(dashdotTail, (std::vector<Pair>{{73, "4"}, {40, "80.000"}, {49, "30.000"}, {74, "0"}, {49, "-20.000"},
                                            {74, "0"}, {49, "10.000"}, {74, "0"}, {49, "-20.000"}, {74, "0"}}));
  for (const auto& e : Entities(Section(g, "BLOCKS"), "BLOCK")) blocks.push_back(Value(e, 2));
  EXPECT_EQ(blocks, (std::vector<std::string>{"*MODEL_SPACE", "*PAPER_SPACE"}));
  EXPECT_TRUE(Section(g, "ENTITIES").empty());
  const std::vector<Pair> objects = Section(g, "OBJECTS");
  EXPECT_EQ(Value(objects, 3), "ACAD_GROUP");
  const auto dictionaries = Entities(objects, "DICTIONARY");
  ASSERT_EQ(dictionaries.size(), 3u);
  // the named-object dictionary owns its two entries
  EXPECT_EQ(Value(dictionaries[0], 330), "0");
  // Group 330 names the owner and group 5 the entity's own handle, so both further dictionaries
  // must point back to the first.
  for (size_t i = 1; i < dictionaries.size(); ++i) EXPECT_EQ(Value(dictionaries[i], 330), Value(dictionaries[0], 5));
  EXPECT_EQ(g.back(), (Pair{0, "EOF"}));
}

TEST_F(DXFExport, GroupsBecomeNestedBlocks) {
  io->GraphicLayers()->Layers()->AddNewLayer(u"Log");
  auto* log = static_cast<TSClass_GrfExpGroup*>(Root().AddGroup());
  log->SetBaseInfo(0, 0, 100, 100, 1, u"Log 1");
  log->AddLine(*line, 1, 0, 0, 10, 10);
  auto* inner = static_cast<TSClass_GrfExpGroup*>(log->AddGroup());
  // This group has no name, so its block gets a substitute name, STAVIXGRP_ and the running
  // number.
  inner->SetBaseInfo(0, 0, 10, 10, 1, String());
  inner->AddLine(*line, 1, 1, 1, 2, 2);
  // A group without children gets neither a block nor an insert, and it adds nothing to the handle
  // seed below.
  auto* empty = static_cast<TSClass_GrfExpGroup*>(Root().AddGroup());
  empty->SetBaseInfo(0, 0, 10, 10, 1, u"Nothing");
  const std::vector<Pair> g = Write();
  // 100 + 2 elements + 2 blocks * 4 + 1 layer + 60 = 171
  EXPECT_EQ(Value(Section(g, "HEADER"), 5), "AB");
  const std::vector<Pair> blocksSec = Section(g, "BLOCKS");
  std::vector<std::string> names;
  for (const auto& e : Entities(blocksSec, "BLOCK")) names.push_back(Value(e, 2));
  // The running number is appended to the cleaned name: "Log 1" becomes Log_1 and then Log_1_1 as
  // the first block. The nested group is numbered second.
  EXPECT_EQ(names, (std::vector<std::string>{"*MODEL_SPACE", "*PAPER_SPACE", "Log_1_1", "STAVIXGRP_2"}));
  // Log_1_1 holds its line and the insert of STAVIXGRP_2
  size_t begin = 0;
  // begin lands on the name group, behind the block's own group 0, so the loop below collects the
  // contents without the BLOCK itself.
  for (size_t i = 0; i < blocksSec.size(); ++i)
    if (blocksSec[i] == Pair{2, "Log_1_1"}) begin = i;
  std::vector<std::string> inLog;
  for (size_t i = begin; i < blocksSec.size() && blocksSec[i] != Pair{0, "ENDBLK"}; ++i)
    if (blocksSec[i].first == 0) inLog.push_back(blocksSec[i].second);
  EXPECT_EQ(inLog, (std::vector<std::string>{"LINE", "INSERT"}));
  // Searches the whole file. BLOCKS comes before ENTITIES, so the insert nested in Log_1_1 is
  // found first and the one on the page second.
  const auto inserts = Entities(g, "INSERT");
  ASSERT_EQ(inserts.size(), 2u) << "no insert of the childless group";
  EXPECT_EQ(Value(inserts[0], 2), "STAVIXGRP_2");
  EXPECT_EQ(Value(inserts[0], 8), "Log");
  EXPECT_EQ(Value(inserts[1], 2), "Log_1_1");
  const auto entities = Section(g, "ENTITIES");
  EXPECT_EQ(Entities(entities, "INSERT").size(), 1u);
  // Index 2 is Log_1_1, behind the model space and paper space blocks. Group 8 is the layer, here
  // layer 1 of the group's base info.
  EXPECT_EQ(Value(Entities(blocksSec, "BLOCK")[2], 8), "Log");
}

TEST_F(DXFExport, OutlinesAsLinesPolylinesAndCircles) {
  line->SetColor(0x0000FF);  // red
  Root().AddLine(*line, 0, 100, 250, 300, 400);
  // Three points left open give an LWPOLYLINE with count 3 and flag 0. The rectangle gives count 4
  // and flag 1, closed, without repeating its first corner.
  const std::vector<TDoublePoint> three = {{0, 0}, {10, 0}, {10, 10}};
  Root().AddPolyline(*line, 0, three, false);
  Root().AddRectangle(*line, 0, 0, 0, 20, 30);
  // The radius 0 is written as 1.000, so the circle still appears in the file.
  Root().AddCircle(*line, 0, 5, 6, 0);
  // The box of 100 by 100 has its centre at (50, 50) and radius 50. The arc runs from the right
  // side (100, 50) to the top (50, 0), which is 0 to 90 degrees once y points upwards.
  Root().AddArc(*line, 0, 0, 0, 100, 100, 100, 50, 50, 0);
  // The box gives the centre (50, 20), written with y -20, a half axis of 50 and the axis ratio 40
  // / 100 = 0.4. The next ellipse has no size, and its ratio is expected as 1 where 0 / 0 would
  // have no value.
  Root().AddEllipse(*line, 0, 0, 0, 100, 40);
  Root().AddEllipse(*line, 0, 7, 7, 7, 7);
  const std::vector<Pair> g = Write();
  const auto lines = Entities(g, "LINE");
  ASSERT_EQ(lines.size(), 1u);
  // Compares the whole entity, the order of its groups included. The handle is taken from the
  // result itself, as it depends on what was written before.
  EXPECT_EQ(lines[0], (std::vector<Pair>{{0, "LINE"},
                                         {5, lines[0][1].second},
                                         {100, "AcDbEntity"},
                                         {8, "0"},
                                         {62, "10"},
                                         {100, "AcDbLine"},
                                         {6, "CONTINUOUS"},
                                         {10, "100.000"},
                                         {20, "-250.000"},
                                         {11, "300.000"},
                                         {21, "-400.000"}}));
  const auto polys = Entities(g, "LWPOLYLINE");
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(Value(polys[0], 90), "3");
  EXPECT_EQ(Value(polys[0], 70), "0");
  EXPECT_EQ(Value(polys[1], 90), "4");
  EXPECT_EQ(Value(polys[1], 70), "1");
  const auto circles = Entities(g, "CIRCLE");
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(Value(circles[0], 40), "1.000");
  const auto arcs = Entities(g, "ARC");
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(Value(arcs[0], 40), "50.000");
  EXPECT_EQ(Value(arcs[0], 50), "0.000");
  EXPECT_EQ(Value(arcs[0], 51), "90.000");
  const auto ellipses = Entities(g, "ELLIPSE");
  ASSERT_EQ(ellipses.size(), 2u);
  EXPECT_EQ(Value(ellipses[0], 10), "50.000");
  EXPECT_EQ(Value(ellipses[0], 20), "-20.000");
  EXPECT_EQ(Value(ellipses[0], 11), "50.000");
  EXPECT_EQ(Value(ellipses[0], 40), "0.400");
  EXPECT_EQ(Value(ellipses[1], 40), "1.000") << "a zero-size ellipse";
  // no style: nothing
  line->SetStyle(0);
  // A fresh model is needed because io still holds the earlier shapes, and the pen must be changed
  // before AddLine, which copies it.
  auto io2 = TS_Stavix::CreateRoot<TSClass_GraphicIO>();
  io2->World = &world;
  io2->GrfExpGroup()->AddLine(*line, 0, 0, 0, 1, 1);
  EXPECT_TRUE(Section(Groups(io2->DXFText()), "ENTITIES").empty());
}

TEST_F(DXFExport, LineweightsOfExtendedPens) {
  struct Case {
    bool extended;
    uint16_t width;
    const char* expected;
  };
  // The width goes to the nearest of the fixed DXF lineweights: 52 to 53, 51 to 50. 7 lies midway
  // between 5 and 9 and takes the larger. 300 is held at the largest, 211. Without the extended
  // pen there is no group 370 at all.
  for (const Case& c : {Case{true, 52, "53"}, Case{true, 51, "50"}, Case{true, 7, "9"}, Case{true, 3, "5"},
                        Case{true, 300, "211"}, Case{true, 106, "106"}, Case{false, 52, "<none>"}}) {
    auto io2 = TS_Stavix::CreateRoot<TSClass_GraphicIO>();
    io2->World = &world;
    // The pen is set up before AddLine, since the model keeps a copy and later changes would not
    // show in the file.
    line->SetExtendedPen(c.extended);
    line->SetWidthHMM(c.width);
    io2->GrfExpGroup()->AddLine(*line, 0, 0, 0, 1, 1);
    const auto lines = Entities(Groups(io2->DXFText()), "LINE");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Value(lines[0], 370), c.expected) << c.width;
  }
}

TEST_F(DXFExport, HatchesAndTexts) {
  auto sign = TS_Stavix::CreateRoot<TSClass_GraphicSign>();
  sign->SignDefs()->SetSignType(FTSL_Brush);
  // Both colours are set so that the result shows which one counts: group 62 is 50, the yellow of
  // the sign, not the blue of the background.
  sign->Colors()->SetSignColor(0x00FFFF);  // yellow
  sign->Colors()->SetBackColor(0xFF0000);  // blue
  Root().AddRectangleHatch(*sign, 0, 0, 0, 10, 20);
  auto transparent = TS_Stavix::CreateRoot<TSClass_GraphicSign>();
  transparent->Colors()->SetTransparent(true);
  Root().AddRectangleHatch(*transparent, 0, 0, 0, 10, 20);
  auto font = TS_Stavix::CreateRoot<TSClass_Font>();
  font->SetFontName(u"Arial");
  font->SetFontSize(10);
  font->SetFontBold(true);
  Root().AddText(*font, 0, u"", 5, 5);
  // One string covers a line break, which becomes \P, two characters that fit one byte, E4 and 80,
  // and one that does not fit and is written as \U+4E2D.
  Root().AddText(*font, 0, u"2.00\r\nm \u00e4\u20ac\u4e2d", 100, 200);
  const std::vector<Pair> g = Write();
  const auto hatches = Entities(g, "HATCH");
  ASSERT_EQ(hatches.size(), 1u) << "a transparent fill is not written";
  EXPECT_EQ(Value(hatches[0], 62), "50");
  EXPECT_EQ(Value(hatches[0], 93), "4");
  const auto texts = Entities(g, "MTEXT");
  ASSERT_EQ(texts.size(), 1u) << "an empty text is not written";
  // Windows-1252 holds the umlaut and the euro sign, not the CJK character
  EXPECT_EQ(Value(texts[0], 1), "\\fArial|b1|i0|c0|p0;2.00\\Pm \xe4\x80\\U+4E2D");
  EXPECT_EQ(Value(texts[0], 71), "1");
  EXPECT_EQ(Value(texts[0], 50), "0");
  EXPECT_EQ(Value(texts[0], 10), "100.000");
  // Only the direction of the shift is checked: page y 200 is -200 in the file, and moving down
  // makes it smaller still.
  EXPECT_LT(std::stod(Value(texts[0], 20)), -200.0) << "top aligned: moved down by a third of the height";
}

TEST_F(DXFExport, NumbersAndFiles) {
  struct Case {
    double v;
    const char* text;
  };
  // Three decimals, but about seven significant digits: 1234567.4 loses its .4, and 123456789
  // changes to exponent form. A negative value that rounds to zero must not keep its minus sign.
  for (const Case& c : {Case{12.5, "12.500"}, Case{-3, "-3.000"}, Case{0.0004, "0.000"}, Case{-0.0001, "0.000"},
                        Case{1234567.4, "1234567.000"}, Case{2.0 / 3, "0.667"}, Case{123456789, "1.234568e+08"}})
    EXPECT_EQ(DXFReal(c.v), c.text) << c.v;
  Root().AddLine(*line, 0, 0, 0, 10, 10);
  const std::string path = WriteFile("page.dxf");
  // Binary mode keeps the CR LF pairs as they are on every platform.
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // DXFText runs a second time on the same model, so this also shows that handles and block
  // numbers start afresh with each run.
  EXPECT_EQ(text, io->DXFText());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1)
      << "no temporary file left";
  // The folder "missing" is not created on the way; the export has to throw.
  EXPECT_ANY_THROW(io->ExportToDXF(FromUtf8((dir / "missing" / "x.dxf").string())));
}

TEST_F(DXFExport, OutsideReadersReadTheFile) {
  io->GraphicLayers()->Layers()->AddNewLayer(u"Log");
  auto* log = static_cast<TSClass_GrfExpGroup*>(Root().AddGroup());
  log->SetBaseInfo(0, 0, 100, 100, 1, u"Log 1");
  log->AddLine(*line, 1, 0, 0, 10, 10);
  log->AddRectangle(*line, 1, 0, 0, 20, 30);
  log->AddCircle(*line, 1, 50, 50, 10);
  log->AddArc(*line, 1, 0, 0, 100, 100, 100, 50, 50, 0);
  log->AddEllipse(*line, 1, 0, 0, 100, 40);
  auto sign = TS_Stavix::CreateRoot<TSClass_GraphicSign>();
  log->AddRectangleHatch(*sign, 1, 0, 0, 10, 20);
  auto font = TS_Stavix::CreateRoot<TSClass_Font>();
  font->SetFontName(u"Arial");
  font->SetFontSize(10);
  log->AddText(*font, 1, u"2.00", 100, 200);
  // This line stays outside the group, so the reader must show it as a feature of its own beside
  // those from the block.
  Root().AddLine(*line, 0, 5, 5, 6, 6);
  const std::string path = WriteFile("read.dxf");

  GDALAllRegister();
  GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  ASSERT_NE(ds, nullptr) << CPLGetLastErrorMsg();
  OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
  ASSERT_NE(layer, nullptr);
  // OGR reads an insert as one feature holding the block's geometries
  std::map<std::string, int> kinds;
  int blockParts = 0;
  OGR_L_ResetReading(layer);
  while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
    // The reader joins the subclass markers with colons, as in "AcDbEntity:AcDbLine"; this text is
    // the key for counting.
    const std::string sub = OGR_F_GetFieldAsString(f, OGR_F_GetFieldIndex(f, "SubClasses"));
    ++kinds[sub];
    // The geometry belongs to the feature, so it is counted before OGR_F_Destroy and not kept.
    if (sub.find("AcDbBlockReference") != std::string::npos && OGR_F_GetGeometryRef(f))
      blockParts = OGR_G_GetGeometryCount(OGR_F_GetGeometryRef(f));
    if (sub.find("AcDbMText") != std::string::npos) {
      // The font prefix written in front of the text must have been understood as formatting,
      // leaving the bare characters.
      EXPECT_EQ(std::string(OGR_F_GetFieldAsString(f, OGR_F_GetFieldIndex(f, "Text"))), "2.00");
      EXPECT_EQ(std::string(OGR_F_GetFieldAsString(f, OGR_F_GetFieldIndex(f, "Layer"))), "Log");
    }
    OGR_F_Destroy(f);
  }
  GDALClose(ds);
  // The text of the block comes as a separate feature, so the group yields two features and the
  // loose line the third.
  EXPECT_EQ(kinds, (std::map<std::string, int>{{"AcDbEntity:AcDbBlockReference", 1},
                                               {"AcDbEntity:AcDbMText", 1},
                                               {"AcDbEntity:AcDbLine", 1}}));
  EXPECT_EQ(blockParts, 6) << "line, rectangle, circle, arc, ellipse and fill";

  // Tries the python3 on the path and then the system's own. The skip comes after the GDAL checks,
  // so those have already run and counted.
  if (std::system("python3 -c 'import ezdxf' >/dev/null 2>&1") != 0 &&
      std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ezdxf is not installed";
  const std::string py = std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0 ? "/usr/bin/python3"
                                                                                                : "python3";
  const std::string script = (dir / "audit.py").string();
  // The stream is a temporary that closes at the end of this statement, so the script is complete
  // on disk before Python starts. Repairs made by the audit count as failures just like errors.
  std::ofstream(script) << "import sys, ezdxf\n"
                           "doc = ezdxf.readfile(sys.argv[1])\n"
                           "a = doc.audit()\n"
                           "for e in a.errors: print('error', e.code, e.message)\n"
                           "for e in a.fixes: print('fixed', e.code, e.message)\n"
                           "sys.exit(1 if a.has_errors or a.has_fixes or doc.loaded_dxfversion != 'AC1014' else 0)\n";
  EXPECT_EQ(std::system((py + " " + script + " " + path).c_str()), 0);
}

// ----------------------------------------------------------------------------- colours

TEST_F(DXFExport, ColourIndexesOfTheBuiltInTable) {
  auto t = TS_Stavix::CreateRoot<TSClass_ACADColors>();
  t->AddStandardColors();
  // One entry for each of the indexes 1 to 255; index 0 has no entry.
  ASSERT_EQ(t->Count(), 255);
  auto rgb = [](int r, int g, int b) { return int32_t(r | (g << 8) | (b << 16)); };
  struct Case {
    int32_t color;
    int expected;
  };
  // Pure red gives 10, not 1, although both indexes hold that colour: the later of equal entries
  // wins. The last case is a bare 3, which comes back as 3.
  for (const Case& c : {Case{rgb(255, 0, 0), 10}, Case{rgb(255, 255, 0), 50}, Case{rgb(0, 255, 0), 90},
                        Case{rgb(0, 255, 255), 130}, Case{rgb(0, 0, 255), 170}, Case{rgb(255, 0, 255), 210},
                        Case{0, 7}, Case{rgb(255, 255, 255), 255}, Case{rgb(128, 128, 128), 8}, Case{3, 3}})
    EXPECT_EQ(int(t->GetDXFColor(c.color)), c.expected) << std::hex << c.color;
  struct Entry {
    int index, r, g, b;
  };
  for (const Entry& e : {Entry{11, 255, 127, 127}, Entry{21, 255, 159, 127}, Entry{36, 127, 63, 0},
                         Entry{249, 76, 38, 47}, Entry{53, 204, 204, 127}, Entry{57, 127, 127, 53},
                         Entry{65, 133, 153, 176}, Entry{66, 95, 127, 127}, Entry{67, 111, 127, 163},
                         Entry{250, 51, 51, 51}, Entry{9, 192, 192, 192}}) {
    // Entries are counted from 0 and colour indexes from 1, hence the shift by one.
    const TSClass_ACADColor* c = t->Entry(e.index - 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ColorIndex(), e.index);
    EXPECT_EQ((std::vector<int>{c->Red(), c->Green(), c->Blue()}), (std::vector<int>{e.r, e.g, e.b})) << e.index;
  }
}

TEST_F(DXFExport, SiteColoursFile) {
  auto rgb = [](int r, int g, int b) { return int32_t(r | (g << 8) | (b << 16)); };
  struct Case {
    const char* name;
    std::string file;
    int32_t color;
    int expected;
    int count;
  };
  // A new colour adds entry 256, while a colour already in the table changes that entry and leaves
  // the count at 255. In "changed index" the first entry now carries 12, and asking for 12 gives
  // 1, the place of that entry counted from 1. The ignored lines have a leading semicolon, no
  // equals sign, a part above 255, a part that is no number, too few parts or an index out of
  // range.
  const std::vector<Case> cases = {
      {"new entry", "200,100,50=42\n", rgb(200, 100, 50), 42, 256},
      {"nearer colour", "200,100,50=42\r\n", rgb(201, 101, 51), 42, 256},
      // (204, 102, 0) of index 32 lies as far from (202, 101, 25) as entry 42 does: the later entry wins
      {"tie", "200,100,50=42\n", rgb(202, 101, 25), 42, 256},
      {"existing red", "255,0,0=1\n", rgb(255, 0, 0), 10, 255},
      {"changed index", "255,0,0=12\n", 12, 1, 255},
      {"ignored lines", ";200,100,50=42\n200 100 50\n300,100,50=42\n2x0,100,50=42\n200,100=42\n200,100,50=999\n",
       rgb(200, 100, 50), 32, 255},
  };
  for (const Case& c : cases) {
    auto t = TS_Stavix::CreateRoot<TSClass_ACADColors>();
    t->AddStandardColors();
    const std::filesystem::path folder = dir / c.name;
    // The file name is fixed, so each case gets a folder of its own; ReadUserColors takes the
    // folder, not the file.
    std::filesystem::create_directories(folder);
    // Binary mode writes the line ends exactly as given, so both LF and CR LF files are covered.
    std::ofstream(folder / "ACAD_COLORS.TXT", std::ios::binary) << c.file;
    t->ReadUserColors(FromUtf8(folder.string()));
    EXPECT_EQ(t->Count(), c.count) << c.name;
    EXPECT_EQ(int(t->GetDXFColor(c.color)), c.expected) << c.name;
  }
  auto t = TS_Stavix::CreateRoot<TSClass_ACADColors>();
  t->AddStandardColors();
  t->ReadUserColors(FromUtf8((dir / "none").string()));
  EXPECT_EQ(t->Count(), 255) << "no file, no change";
  // Takes the text directly, here without a line end. The first entry is red, so its index changes
  // from 1 to 12.
  t->ApplyUserColors("255,0,0=12");
  EXPECT_EQ(t->Entry(0)->ColorIndex(), 12);
}

// A site file that is there but cannot be read stops the start-up with the
// system's error naming the file; the table keeps its entries.
TEST_F(DXFExport, SiteColoursFileThatCannotBeRead) {
  // Done before anything can throw, since the text of the error message is checked below.
  EnsureMessageTablesLoaded();
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
  };
  // On Linux a folder can often be opened as a stream and fails at the first read, while a file
  // without permission fails at opening. The two cases therefore cover both steps.
  const std::vector<Case> cases = {
      {"a folder of that name", [](const std::filesystem::path& f) { std::filesystem::create_directories(f); }},
      {"no read permission",
       [](const std::filesystem::path& f) {
         std::ofstream(f, std::ios::binary) << "200,100,50=42\n";
         std::filesystem::permissions(f, std::filesystem::perms::none);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder = dir / c.name;
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "ACAD_COLORS.TXT";
    // The probe that follows reads a byte rather than testing the opening alone: a folder that
    // opens gives no byte and stays in the test, and a file that can be read after all skips the
    // case.
    c.make(file);
    // the superuser reads every file
    if (std::ifstream probe(file, std::ios::binary); probe && probe.get() != EOF) continue;
    auto t = TS_Stavix::CreateRoot<TSClass_ACADColors>();
    t->AddStandardColors();
    try {
      t->ReadUserColors(FromUtf8(folder.string()));
      // Records a failure without throwing, so the checks behind the try block still run.
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 1686);
      EXPECT_NE(e.Message().find(FromUtf8(file.string())), String::npos) << ToUtf8(e.Message());
    }
    // The error must come before the table is changed; a half-read file would show in the count.
    EXPECT_EQ(t->Count(), 255);
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  }
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

TEST(DXFWriterGroups, HandlesAndScaledPoints) {
  TDXFText out;
  TSClass_GraphicIO::DXF_Write_SoftHandle(out);
  TSClass_GraphicIO::DXF_Write_SoftHandle350(out);
  // A new TDXFText starts at handle 100. Each call writes the current handle in hexadecimal and
  // moves on by one: 64 under group 5, 65 under group 350, and 102 is next.
  EXPECT_EQ(out.Out, "5\r\n64\r\n350\r\n65\r\n");
  EXPECT_EQ(out.Handle, 102);
  TDXFText points;
  // The y value gets the x code plus 10, so code 10 also writes 20. The -3 keeps its sign: these
  // helpers do not turn the y axis.
  TSClass_GrfExpElement::DXF_WritePoint2DScaled(points, 10, 12.5, -3);
  TSClass_GrfExpElement::DXF_WritePoint1DScaled(points, 40, 2.25);
  EXPECT_EQ(points.Out, "10\r\n12.500\r\n20\r\n-3.000\r\n40\r\n2.250\r\n");
}

TEST(DXFWriterGroups, AGroupWritesTheInsertOfItsBlock) {
  StavixPtr<TSClass_GrfExpGroup> group = TS_Stavix::CreateRoot<TSClass_GrfExpGroup>();
  // The block name is set by hand, as no complete file is written here. The group has no children,
  // yet its DXF_Write still gives the insert.
  group->DXFBlockName = u"Log_1_1";
  TDXFText out;
  // A start value with a letter in it shows that handles are written with capital hexadecimal
  // digits.
  out.Handle = 0x1A;
  group->DXF_Write(u"Log", out);
  // The insert stands at 0, 0, 0 because the block's contents keep their page coordinates. These
  // zeros are plain "0", not the three-decimal form of DXFReal.
  EXPECT_EQ(out.Out,
            "0\r\nINSERT\r\n5\r\n1A\r\n100\r\nAcDbEntity\r\n8\r\nLog\r\n100\r\nAcDbBlockReference\r\n"
            "2\r\nLog_1_1\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n");
  EXPECT_EQ(out.Handle, 0x1B);
}

}  // namespace
}  // namespace stavix
