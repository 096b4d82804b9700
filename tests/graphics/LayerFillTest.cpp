// Layer fills by the merge rules of the layer standards, sample marks and
// consistency marks: the strips of a layer, the blocks of consistency marks,
// and what the three drawings send to a device or an export group.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/EXT_REG.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/Q3_TC.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_LayerFill.h"
#include "graphics/TS_PenBrushStyles.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_SymbolLib.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Colours keep red in the low byte, so 0x0000FF is red and 0x00FFFF yellow; the dumps and the
// exported items below have to be read that way.
constexpr uint32_t kWhite = 0xFFFFFF;

// The default colours, a yellow ground and a red sign, let cases that are not about colour leave
// them out. Percent and start stay 0 unless a case works with shares; a share of 0 is itself an
// input that the mainprozent and firstmainprozent cases test.
TCodeSignRef Ref(int32_t index, uint8_t quantity, uint32_t back = 0x00FFFF, uint32_t sign = 0x0000FF,
                 uint8_t percent = 0, uint8_t start = 0) {
  TCodeSignRef r;
  r.Index = index;
  r.Quantity = quantity;
  r.BackColor = back;
  r.SignColor = sign;
  r.Percent = percent;
  r.StartPercent = start;
  return r;
}

// Each count serves as the next free index and is raised after use, so the signs keep the order of
// the lists and the counts match the filled entries. The lists must not be longer than the arrays
// of TLayerSign, and the counts must start at 0 in a new object.
TLayerSign Layer(std::vector<TCodeSignRef> mains, std::vector<TCodeSignRef> subs = {}) {
  TLayerSign s;
  for (const TCodeSignRef& m : mains) s.MainSigns[size_t(s.MainSignsC++)] = m;
  for (const TCodeSignRef& m : subs) s.SubSigns[size_t(s.SubSignsC++)] = m;
  return s;
}

// One strip as text: "left-right main signs (number x quantity) / sub sign
// @ back/sign colour, column width".
std::string StripText(const TLayerFillStrip& s) {
  // 64 bytes are enough for the tail: two colours of at most 8 hex digits, a width of at most 11
  // characters and the fixed text stay below 40.
  char buf[64];
  std::string out = std::to_string(s.Rect.Left) + "-" + std::to_string(s.Rect.Right);
  for (int i = 0; i < s.Sign.MainSignC; ++i)
    out += " " + std::to_string(s.Sign.MainSign[size_t(i)].Sign) + "x" +
           std::to_string(s.Sign.MainSign[size_t(i)].Quantity);
  // Sign number 0 means that the strip has no sub sign, and then no part with a slash is written.
  // Main signs go by their count instead, so a main sign of number 0 would still show as "0x1".
  if (s.Sign.SubSign.Sign != 0)
    out += " /" + std::to_string(s.Sign.SubSign.Sign) + "x" + std::to_string(s.Sign.SubSign.Quantity);
  std::snprintf(buf, sizeof buf, " @%06X/%06X w%d", unsigned(s.Sign.BackColor), unsigned(s.Sign.SignColor),
                int(s.MaxXWide));
  return out + buf;
}

// Besides turning a plan into text, this checks that each strip keeps the full height from 0 to
// 100. A rectangle passed to PlanLayerFill for this helper must therefore run from 0 to 100
// vertically; only its left and right sides may vary.
std::vector<std::string> PlanText(const TLayerFillPlan& plan) {
  std::vector<std::string> out;
  for (const TLayerFillStrip& s : plan.Strips) {
    out.push_back(StripText(s));
    EXPECT_EQ(s.Rect.Top, 0);
    EXPECT_EQ(s.Rect.Bottom, 100);
  }
  // The flag is added as an entry of its own, so a plan without strips but with a left edge
  // differs from a plan that draws nothing at all, which gives an empty list.
  if (plan.LeftEdgeOnly) out.push_back("left edge");
  return out;
}

// ----------------------------------------------------------------------------- strips

TEST(LayerFillPlanTest, MergeRulesSplitTheRectangle) {
  // A row is one call of PlanLayerFill. BreakProz matters to the nen rows, where it is the limit
  // for the summed percentages of the sub signs; the other rows pass 0. Expected holds the strips
  // from left to right in the form of StripText.
  struct Case {
    const char* Name;
    TRect OP;
    TLayerSign Sign;
    TLayerSignType Rule;
    int32_t BreakProz;
    std::vector<std::string> Expected;
  };
  const uint32_t red = 0x0000FF, grey = 0x808080, green = 0x00FF00;
  // Shares are relative to their sum: 30 and 10 over a width of 200 give 200 * 30 / 40 = 150 and
  // the rest. For firstmainprozent both values count from the left side: start 20 and percent 60
  // over 100 to 300 give 100 + 40 = 140 and 100 + 120 = 220. The width after the "w" is that of
  // the whole rectangle even for narrow strips, except in the right half of "halves", where it is
  // 50, the integer half of 101.
  const std::vector<Case> cases = {
      // 20 <= 30 is taken, 20 + 15 > 30 is not: 80 % main part, 20 % sub sign
      {"nen", {0, 0, 200, 100},
       Layer({Ref(7, 1, 0x00FFFF, red)}, {Ref(11, 20, grey, green), Ref(12, 15, grey, green)}),
       TLayerSignType::dlogst_nen, 30,
       {"0-160 7x1 @00FFFF/0000FF w200", "160-200 11x1 @808080/00FF00 w200"}},
      {"nen without sub signs", {0, 0, 200, 100}, Layer({Ref(7, 1)}), TLayerSignType::dlogst_nen, 30,
       {"0-200 7x1 @00FFFF/0000FF w200"}},
      // thirds of 200 are rounded to 67; the last ends at the right edge
      {"maincols", {0, 0, 200, 100}, Layer({Ref(7, 3, 1, 2), Ref(8, 3, 3, 4), Ref(9, 4, 5, 6)}),
       TLayerSignType::dlogst_maincols, 0,
       {"0-67 7x1 @000001/000002 w200", "67-134 8x1 @000003/000004 w200", "134-200 9x1 @000005/000006 w200"}},
      {"maincols without main sign", {0, 0, 200, 100}, Layer({}), TLayerSignType::dlogst_maincols, 0,
       {"0-200 @FFFFFF/000000 w200"}},
      {"mainprozent", {0, 0, 200, 100},
       Layer({Ref(7, 3, 1, 2, 30), Ref(8, 3, 3, 4, 10)}), TLayerSignType::dlogst_mainprozent, 0,
       {"0-150 7x1 @000001/000002 w200", "150-200 8x1 @000003/000004 w200"}},
      // shares summing to 0 give no strip widths: nothing is drawn
      {"mainprozent of no share", {0, 0, 200, 100}, Layer({Ref(7, 3), Ref(8, 3)}),
       TLayerSignType::dlogst_mainprozent, 0, {}},
      {"firstmainprozent", {100, 0, 300, 100}, Layer({Ref(7, 1, 1, 2, 60, 20)}),
       TLayerSignType::dlogst_firstmainprozent, 0, {"140-220 7x1 @000001/000002 w200"}},
      {"firstmainprozent without share", {100, 0, 300, 100}, Layer({Ref(7, 1)}),
       TLayerSignType::dlogst_firstmainprozent, 0, {"left edge"}},
      // quantity 5: the left half alone, the right half the other main signs and the sub sign
      {"halves", {0, 0, 101, 100}, Layer({Ref(7, 5, 1, 2), Ref(8, 1, 3, 4)}, {Ref(11, 12)}),
       TLayerSignType::dlogst_auto, 0, {"0-50 7x1 @000001/000002 w101", "50-101 8x1 /11x2 @000003/000004 w50"}},
      {"merge adds the sub sign", {0, 0, 200, 100}, Layer({Ref(7, 3, 1, 2), Ref(8, 3)}, {Ref(11, 30)}),
       TLayerSignType::dlogst_merge, 0, {"0-200 7x3 8x3 /11x1 @000001/000002 w200"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The third argument switches the colours on. The name in the trace tells which row failed,
    // and as the check is not fatal the remaining rows still run.
    EXPECT_EQ(PlanText(PlanLayerFill(c.OP, c.Sign, true, c.Rule, c.BreakProz)), c.Expected);
  }
}

TEST(LayerFillPlanTest, WithoutColoursEveryStripIsWhiteWithBlackSigns) {
  // None of the colours given here is white or black, so a strip that took over a colour of its
  // sign would be noticed. Quantity 5 makes the automatic rule split into halves, which brings the
  // colours of the second main sign into play as well.
  const TLayerSign sign = Layer({Ref(7, 5, 0x123456, 0x654321), Ref(8, 1, 0x0000FF, 0x00FF00)}, {Ref(11, 20)});
  for (TLayerSignType rule : {TLayerSignType::dlogst_auto, TLayerSignType::dlogst_nen,
                              TLayerSignType::dlogst_maincols, TLayerSignType::dlogst_mainprozent}) {
    const TLayerFillPlan plan = PlanLayerFill(TRect{0, 0, 100, 100}, sign, false, rule, 30);
    for (const TLayerFillStrip& s : plan.Strips) {
      EXPECT_EQ(s.Sign.BackColor, kWhite) << StripText(s);
      EXPECT_EQ(s.Sign.SignColor, 0u) << StripText(s);
    }
  }
}

// ----------------------------------------------------------------------------- consistency geometry

TEST(ConsistencyMarkTest, BlocksOfTypes20And21) {
  // Type selects the pattern and Y2 its lower end; the upper end is 0 in each row. Type 21 repeats
  // every 20 with blocks of 15, type 20 every 10 with blocks of 3 that start 3 below the beginning
  // of the period.
  struct Case {
    uint8_t Type;
    int32_t Y2;
    std::vector<std::pair<int32_t, int32_t>> Expected;  // top and bottom of each block
  };
  // For type 21 a rest shorter than 15 still gives a block, cut at the end: 45 is two periods and
  // a rest of 5, hence 40 to 45. A length of exactly 20 leaves no rest and so no second block.
  // Type 20 needs a whole period: 25 gives two blocks and its rest of 5 none. A negative length
  // and a type without blocks give an empty list.
  const std::vector<Case> cases = {
      {21, 57, {{0, 15}, {20, 35}, {40, 55}}},  // remainder 17 gives a block of 15
      {21, 45, {{0, 15}, {20, 35}, {40, 45}}},
      {21, 36, {{0, 15}, {20, 35}}},            // remainder 16
      {21, 20, {{0, 15}}},
      {21, -5, {}},
      {20, 9, {}},
      {20, 25, {{3, 6}, {13, 16}}},
      {22, 57, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Type) + " over " + std::to_string(c.Y2));
    std::vector<std::pair<int32_t, int32_t>> got;
    // The width 31 is halved as an integer to 15, so the blocks around X 100 reach from 85 to 115
    // and are 30 wide, not 31.
    for (const TRect& r : KonsBlocks(c.Type, 100, 0, c.Y2, 31)) {
      EXPECT_EQ(r.Left, 85);
      EXPECT_EQ(r.Right, 115);
      got.emplace_back(r.Top, r.Bottom);
    }
    EXPECT_EQ(got, c.Expected);
  }
}

TEST(ConsistencyMarkTest, SpecialLinesOfTheTypes) {
  // Has is the return value expected from KonsSpecialLine. The other three fields count only where
  // it is true; in rows with false they are placeholders and are not compared.
  struct Case {
    uint8_t Type;
    bool Has;
    int32_t Special;
    bool Doppelt, Welle;
  };
  const std::vector<Case> cases = {{1, true, 3, true, false},   {2, true, 3, false, false}, {4, true, 1, false, false},
                                   {9, true, 6, true, false},   {15, true, 10, true, false},
                                   {19, true, 14, false, false}, {44, true, 3, true, true},  {0, false, 0, false, false},
                                   {20, false, 0, false, false}, {43, false, 0, false, false}};
  for (const Case& c : cases) {
    TKonsSpecialLine l;
    // Fatal on purpose of the checks below: they read the fields of l, which say something only
    // when the function has reported a special line. A new l for each row keeps values of the row
    // before from passing a check.
    ASSERT_EQ(KonsSpecialLine(c.Type, l), c.Has) << int(c.Type);
    if (c.Has) {
      EXPECT_EQ(l.SpecialType, c.Special) << int(c.Type);
      EXPECT_EQ(l.Doppelt, c.Doppelt) << int(c.Type);
      EXPECT_EQ(l.WelleDash, c.Welle) << int(c.Type);
    }
  }
}

// ----------------------------------------------------------------------------- drawing

// Two signs over the whole tile (a horizontal line through the middle and
// one at 30) and three small signs: a dash, a bar and a slash.
const std::vector<String> kFillText = {
    u"[Lines#7]\t[TYP3B]\t[$00FFFF]\t[100,100]",
    u"Line=0,50,100,50",
    u"[Dots#8]\t[TYP3B]\t[$C0C0C0]\t[100,100]",
    u"Line=0,30,100,30",
    u"[Dash#9]\t[TYP1A]\t[$FFFFFF]",
    u"Line=-5,0,5,0",
    u"[Bar#10]\t[TYP1A]\t[$FFFFFF]",
    u"Line=0,-5,0,5",
    u"[Slash#11]\t[TYP1A]\t[$FFFFFF]",
    u"Line=-3,-3,3,3",
};

// Supplies the sign library NEN, a visible red line and a line of style 0 that draws nothing.
// Passing noLine for one pair of edges lets a test see the other pair, or the fill alone. reg,
// page and the line pointers are members, so they are destroyed after TearDown has already freed
// the palettes.
class LayerFillDrawTest : public ::testing::Test {
 protected:
  // The class tables and the pen and brush palettes are set up before the first object is created.
  // The language is fixed to English so that texts taken from the message tables do not depend on
  // the machine.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddPolyPointsClasses();
    AddGraphicElementClasses();
    AddSignLibClasses();
    AddSymbolLibClasses();
    AddGraphicSymbolClasses();
    CreateStylePalettes();
    auto lib = TS_Stavix::CreateRoot<TSClass_SignLib>();
    int32_t line = 0;
    lib->CreateFromASCII(kFillText, 0, line);
    // The library is moved into the registry and lib must not be used afterwards. Tests reach it
    // through the name NEN; a name such as NONE finds no library.
    reg.RefreshSignLib(u"NEN", std::move(lib));
    line1 = TS_Stavix::CreateRoot<TSClass_Line>();
    line1->SetStyle(1);
    line1->SetColor(0x0000FF);
    noLine = TS_Stavix::CreateRoot<TSClass_Line>();
    noLine->SetStyle(0);
  }
  void TearDown() override {
    // The palettes belong to the process and not to the fixture. Freeing them here and creating
    // them in SetUp gives each test the same initial styles.
    FreeStylePalettes();
  }

  // The directory does not exist, so no library can come from disk; what reg offers is what SetUp
  // puts into it.
  TSGN_SgnReg reg{u"/nonexistent/"};
  // One world unit is one device pixel and a tenth of a millimetre. The default line width of 10
  // hundredths therefore becomes a pen of width 1 in the device dumps, while exported items keep
  // the 10.
  TWO_System page = TWO_System::CreatePage(2100, 2970);
  StavixPtr<TSClass_Line> line1, noLine;
};

// The records of a recording without the mapping, one per line.
std::string Records(const gfx::RecordingDC& dc) { return dc.Recording().Dump(); }

TEST_F(LayerFillDrawTest, BackgroundAndEdgesOfAStrip) {
  // An unknown library hatches nothing: background and edges remain.
  const TLayerSign sign = Layer({Ref(7, 1, 0x808080, 0)});
  // Transparent and Back are what varies. Together they decide whether the background is skipped,
  // painted over the page or mixed with it; the edges are the same in the three rows.
  struct Case {
    const char* Name;
    bool Transparent;
    uint32_t Back;
    std::string Expected;
  };
  const std::vector<Case> cases = {
      {"opaque", false, 0x808080,
       "SelectPen style=5 cosmetic width=0 color=000000\n"
       "SelectBrush style=0 color=808080\n"
       "PolyPolygon [5] 10,20 110,20 110,70 10,70 10,20\n"
       "SelectBrush style=0 color=FFFFFF\n"
       "SelectPen style=0 cosmetic width=0 color=000000\n" "SelectPen style=0 geometric width=1 color=0000FF\n"
       "MoveTo 10 20\nLineTo 10 70\n"
       "SelectPen style=0 cosmetic width=0 color=000000\n"
       "SelectPen style=0 geometric width=1 color=0000FF\n"
       "MoveTo 110 20\nLineTo 110 70\n"
       "SelectPen style=0 cosmetic width=0 color=000000\n"},
      // nothing painted: only the edges
      {"transparent white", true, kWhite, "SelectPen style=0 geometric width=1 color=0000FF\n"
       "MoveTo 10 20\nLineTo 10 70\n"
       "SelectPen style=0 cosmetic width=0 color=000000\n"
       "SelectPen style=0 geometric width=1 color=0000FF\n"
       "MoveTo 110 20\nLineTo 110 70\n"
       "SelectPen style=0 cosmetic width=0 color=000000\n"},
      // the background mixes with the page and the raster operation is put back
      {"transparent grey", true, 0x808080,
       "SelectPen style=5 cosmetic width=0 color=000000\n"
       "SelectBrush style=0 color=808080\n"
       "Rop2 10\n"
       "PolyPolygon [5] 10,20 110,20 110,70 10,70 10,20\n"
       "Rop2 13\n"
       "SelectBrush style=0 color=FFFFFF\n"
       "SelectPen style=0 cosmetic width=0 color=000000\n" "SelectPen style=0 geometric width=1 color=0000FF\n"
       "MoveTo 10 20\nLineTo 10 70\n"
       "SelectPen style=0 cosmetic width=0 color=000000\n"
       "SelectPen style=0 geometric width=1 color=0000FF\n"
       "MoveTo 110 20\nLineTo 110 70\n"
       "SelectPen style=0 cosmetic width=0 color=000000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    gfx::RecordingDC dc(TRect{0, 0, 500, 500});
    TLayerSign s = sign;
    s.MainSigns[0].BackColor = c.Back;
    // line1 is passed for the left and right edges and noLine for top and bottom, so vertical
    // lines at 10 and 110 appear and horizontal ones do not. The device is given and the export
    // group is null.
    DINFillRect(reg, &dc, nullptr, page, 0, u"", false, TRect{10, 20, 110, 70}, u"NONE", s, 0, *line1, *noLine, true,
                c.Transparent, false, TLayerSignType::dlogst_merge, 0);
    // The whole dump is compared, so order counts as well: the background comes first with a null
    // pen, to have no outline of its own, and each edge selects its pen and puts the previous one
    // back.
    EXPECT_EQ(Records(dc), c.Expected);
  }
}

TEST_F(LayerFillDrawTest, ExportGroupGetsABlockPerFill) {
  TGrfExpRecorder root;
  // Under the nen rule with a limit of 30 the sub sign takes its 20 % of the width 200, which puts
  // the border between the strips at 160.
  const TLayerSign sign = Layer({Ref(7, 1, 0x00FFFF, 0x00FF00)}, {Ref(8, 20, 0xC0C0C0, 0)});
  // The line arguments are swapped against the test before: noLine for the sides and line1 for top
  // and bottom, so only horizontal edges are exported. With a null device the output goes to root
  // alone.
  DINFillRect(reg, nullptr, &root, page, 3, u"LAYER1", false, TRect{0, 0, 200, 100}, u"NEN", sign, 0, *noLine, *line1,
              true, false, false, TLayerSignType::dlogst_nen, 30);
  // Both strips share one group. The parent holds just a reference to it, "Group 1", and the
  // contents stand in Groups[0], which may be indexed only after this check.
  ASSERT_EQ(root.Groups.size(), 1u);
  EXPECT_EQ(root.Items, std::vector<std::string>{"Group 1"});
  // per strip: background, top and bottom edge, then the hatch of the
  // strip's sign in its colour, lines clipped to reach the strip's edge
  EXPECT_EQ(root.Groups[0]->Items,
            (std::vector<std::string>{"Base L3 0 0 200 100 LAYER1", "RectangleHatch L3 0 0 160 100",
                                      "Line L3 s1 c255 w10 0 0 160 0", "Line L3 s1 c255 w10 0 100 160 100",
                                      "Line L3 s1 c65280 w10 0 50 100 50", "Line L3 s1 c65280 w10 100 50 160 50",
                                      "RectangleHatch L3 160 0 200 100", "Line L3 s1 c255 w10 160 0 200 0",
                                      "Line L3 s1 c255 w10 160 100 200 100", "Line L3 s1 c0 w10 160 30 200 30"}));
}

TEST_F(LayerFillDrawTest, ConsistencyMarksIntoAnExportGroup) {
  // Type0 and Type1 are the types of the first two marks of a layer, and Y2 is the lower end of
  // the column that starts at 0. A 0 stands for no mark.
  struct Case {
    const char* Name;
    uint8_t Type0, Type1;
    int32_t Y2;
    std::vector<std::string> Expected;
  };
  const std::vector<Case> cases = {
      {"blocks every 20 over 57", 21, 0, 57,
       {"RectangleHatch L2 85 0 115 15", "Rectangle L2 s1 c255 w10 85 0 115 15", "RectangleHatch L2 85 20 115 35",
        "Rectangle L2 s1 c255 w10 85 20 115 35", "RectangleHatch L2 85 40 115 55",
        "Rectangle L2 s1 c255 w10 85 40 115 55"}},
      {"blocks every 10 over 9", 20, 0, 9, {}},
      {"brush bar", 0, 25, 80, {"RectangleHatch L2 85 0 115 80", "Rectangle L2 s1 c255 w10 85 0 115 80"}},
      {"nothing", 0, 99, 80, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The braces set all entries to zero, so marks that a row does not name have type 0 and add
    // nothing to the items.
    TConsistencyRefs kons{};
    kons[0].DrType = c.Type0;
    kons[1].DrType = c.Type1;
    TGrfExpRecorder root;
    // As in KonsBlocks, X 100 and the width 31 give bars from 85 to 115. A filled bar is exported
    // as two items, first its hatch and then its outline in the colour of line1. Type 20 over 9
    // stays empty because its period of 10 does not fit.
    DrawKons(reg, nullptr, &root, page, 2, u"", false, 100, 0, c.Y2, 31, 40, kons, u"", u"NEN", *line1);
    EXPECT_EQ(root.Items, c.Expected);
  }
}

TEST_F(LayerFillDrawTest, ConsistencySpecialLinesAndFills) {
  TConsistencyRefs kons{};
  kons[0].DrType = 2;  // a straight special line
  kons[1].DrType = 43;
  kons[1].FillSign.MainSign[0] = TDrawSignEntry{7, 1};
  // The count has to be set together with the entry; it tells the fill how many main signs are
  // valid.
  kons[1].FillSign.MainSignC = 1;
  TGrfExpRecorder root;
  DrawKons(reg, nullptr, &root, page, 2, u"K", false, 100, 0, 80, 32, 40, kons, u"", u"NEN", *line1);
  ASSERT_FALSE(root.Items.empty());
  // mark 0 runs at X1; the fill of mark 1 lies right of the column
  EXPECT_EQ(root.Items[0].rfind("Line L2 s1 c255 w10 100 0 100 ", 0), 0u) << root.Items[0];
  ASSERT_EQ(root.Groups.size(), 1u);
  // The fill of mark 1 gets a group of its own, and the name K given to DrawKons appears in the
  // group's first item together with the rectangle of the fill.
  EXPECT_EQ(root.Groups[0]->Items[0], "Base L2 120 0 148 80 K");
}

TEST_F(LayerFillDrawTest, SymbolsOfMarksAreGraphicSymbols) {
  // A symbol registry of the process with a library of one filled box.
  const fs::path dir = fs::temp_directory_path() / ("stavix-layerfill-" + std::to_string(::getpid()));
  // The process number in the directory name keeps test programs that run at the same time from
  // writing into each other's files.
  fs::create_directories(dir);
  SetSettingsFileName((dir / "settings.ini").string());  // the default sign library is written there
  // Builds a new library on each call, because two are needed: one is saved to disk as the default
  // library, the other is moved into the registry.
  auto symbols = [] {
    auto lib = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
    int32_t line = 0;
    lib->CreateFromASCII({u"[Box#5]", u"FullRectangle=0,0,100,100"}, line);
    return lib;
  };
  auto standard = symbols();
  standard->SetDescriptor(u"STAVDEF");
  // The default library is written before the registry is created on this directory. The path is
  // handed over with a slash at its end, as for the reg of the fixture.
  standard->SaveStavixClassToFile((dir / "STAVDEF.SYM").string());
  CreateSymbolRegistry(FromUtf8(dir.string() + "/"));
  SymbolRegistry()->RefreshSymbolLib(u"SYMS", symbols());

  TConsistencyRefs kons{};
  kons[0].DrType = 42;
  kons[0].SymbolNr = 5;
  kons[1].DrType = 42;
  kons[1].SymbolNr = 5;
  TGrfExpRecorder marks;
  // With a width of 40 the squares have sides of 20 and are centred on the column's foot at height
  // 80: mark 0 around X 100, from 90 to 110, and mark 1 one width further right around 140, from
  // 130 to 150.
  DrawKons(reg, nullptr, &marks, page, 0, u"", false, 100, 0, 80, 40, 0, kons, u"SYMS", u"NEN", *line1);
  TSVO_SamplePic sample;
  sample.DrawType = 8;
  sample.SymbolNr = 9;  // not in the library: its first symbol
  // Draws into the same recorder as the marks, so its two items follow theirs. The symbol's box of
  // 100 by 100 is stretched to the sample's rectangle.
  DrawSample(reg, nullptr, &marks, page, 0, false, sample, *line1, TRect{10, 20, 50, 120}, u"NEN", u"SYMS", true);
  // squares of half the width at the column's foot, left and right of it, then the sample's rectangle
  EXPECT_EQ(marks.Items, (std::vector<std::string>{
                             "RectangleHatch L0 90 70 110 90", "Rectangle L0 s1 c255 w10 90 70 110 90",
                             "RectangleHatch L0 130 70 150 90", "Rectangle L0 s1 c255 w10 130 70 150 90",
                             "RectangleHatch L0 10 20 50 120", "Rectangle L0 s1 c255 w10 10 20 50 120"}));

  // The sign registry of the process lets the built-in sets draw their marks.
  auto signs = TS_Stavix::CreateRoot<TSClass_SignLib>();
  int32_t line = 0;
  signs->CreateFromASCII(kFillText, 0, line);
  signs->SetDescriptor(u"STAVDEF");
  signs->SaveStavixClassToFile((dir / "STAVDEF.SGN").string());
  CreateSignRegistry(FromUtf8(dir.string() + "/"));
  auto symbol = TS_Stavix::CreateRoot<TSClass_GraphicSymbol>();
  // The table name picks a built-in set instead of a library, and index 1 selects the sample type
  // whose frame and two diagonals SampleMarksIntoAnExportGroup expects for type 1.
  symbol->SymbolDefs()->SetSymbTab(u"$Sampletypes");
  symbol->SymbolDefs()->SetIndex(1);
  symbol->SignOutLine()->OutLine()->AssignClass(line1.get());
  TGrfExpRecorder sampleType;
  // The last two numbers are width and height, not a corner: 10 + 40 = 50 and 20 + 100 = 120, the
  // rectangle that DrawSample above received as corners.
  symbol->DrawSymbolToWorld(nullptr, &sampleType, page, 0, 10, 20, 40, 100);
  // Registries, settings name and directory outlast the test unless they are removed, so this is
  // done before the last comparison. sampleType keeps its items and can still be checked
  // afterwards.
  FreeSignRegistry();
  FreeSymbolRegistry();
  SetSettingsFileName(std::string());
  fs::remove_all(dir);
  EXPECT_EQ(sampleType.Items, (std::vector<std::string>{"Rectangle L0 s1 c255 w10 10 20 50 120",
                                                        "Line L0 s1 c255 w10 10 20 50 120",
                                                        "Line L0 s1 c255 w10 50 20 10 120"}));
}

TEST_F(LayerFillDrawTest, SampleMarksIntoAnExportGroup) {
  // R is part of the row because some types depend on the proportions of the rectangle and need a
  // second shape to show both branches.
  struct Case {
    uint8_t Type;
    TRect R;
    std::vector<std::string> Expected;
  };
  // Outline of the rectangle used by most rows. The rows of types 10 and 22 do not contain a
  // frame.
  const std::string frame = "Rectangle L1 s1 c255 w10 10 20 50 120";
  // Type 4 places its points at quarters of the height: 20 + 25 = 45, 70 and 95. Type 10 limits
  // its height to 1.5 times the width: for 40 by 100 that is 60, so the top moves to 120 - 60 =
  // 60, while a height of 50 is used in full. The circle of type 20 has half the shorter side as
  // radius, 30 / 2 = 15, around the centre 40, 35.
  const std::vector<Case> cases = {
      {1, {10, 20, 50, 120}, {frame, "Line L1 s1 c255 w10 10 20 50 120", "Line L1 s1 c255 w10 50 20 10 120"}},
      {3, {10, 20, 50, 120}, {frame, "Line L1 s1 c255 w10 30 20 30 120"}},
      // a = max(top, bottom - 100)
      {2, {10, 20, 50, 150},
       {"Rectangle L1 s1 c255 w10 10 20 50 150", "Line L1 s1 c255 w10 30 20 30 150", "Line L1 s1 c255 w10 10 50 50 50",
        "Line L1 s1 c255 w10 10 50 30 150", "Line L1 s1 c255 w10 50 50 30 150"}},
      {4, {10, 20, 50, 120}, {frame, "Line L1 s1 c255 w10 10 45 50 70", "Line L1 s1 c255 w10 10 95 50 70"}},
      // k = max(10, (40 - 10) / 2) = 15
      {5, {10, 20, 50, 120},
       {frame, "Line L1 s1 c255 w10 30 20 30 120", "DreieckHatch L1 30 120 15 30 1",
        "Dreieck L1 s1 c255 w10 30 120 15 30 1"}},
      // height below 1.5 x width: d = top and c = h
      {10, {10, 20, 50, 70}, {"Dreieck L1 s1 c255 w10 30 20 20 50 3"}},
      {10, {10, 20, 50, 120}, {"Dreieck L1 s1 c255 w10 30 60 20 60 3"}},
      {11, {10, 20, 50, 120},
       {frame, "Line L1 s1 c255 w10 30 20 30 120", "RectangleHatch L1 10 80 50 120",
        "Rectangle L1 s1 c255 w10 10 80 50 120"}},
      {12, {10, 20, 50, 120},
       {frame, "Line L1 s1 c255 w10 30 20 30 120", "RectangleHatch L1 10 110 50 120",
        "Rectangle L1 s1 c255 w10 10 110 50 120"}},
      {18, {10, 20, 50, 120}, {frame, "Line L1 s1 c255 w10 10 20 50 120"}},
      {19, {10, 20, 50, 120}, {frame, "Line L1 s1 c255 w10 50 20 10 120"}},
      {20, {10, 20, 70, 50}, {"Rectangle L1 s1 c255 w10 10 20 70 50", "Circle L1 s1 c255 w10 40 35 15"}},
      {22, {10, 20, 50, 120}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Type));
    TGrfExpRecorder root;
    TSVO_SamplePic sample;
    sample.DrawType = c.Type;
    DrawSample(reg, nullptr, &root, page, 1, false, sample, *line1, c.R, u"NEN", u"", true);
    EXPECT_EQ(root.Items, c.Expected);
  }
}

TEST_F(LayerFillDrawTest, SampleLayerFillTakesTheLineColour) {
  // Brush of the background polygon of the fill of a type 0 sample.
  auto background = [&](uint16_t sign, uint32_t back, bool useColors) {
    // Library NONE supplies no hatch, so the sample is reduced to its background and its lines.
    // The sign colour is 0, which is the condition for the line's colour to step in.
    TSVO_SamplePic sample;
    sample.DrawType = 0;
    sample.FillSign.MainSign[0] = TDrawSignEntry{sign, 1};
    sample.FillSign.MainSignC = 1;
    sample.FillSign.BackColor = back;
    sample.FillSign.SignColor = 0;
    gfx::RecordingDC dc(TRect{0, 0, 500, 500});
    DrawSample(reg, &dc, nullptr, page, 0, false, sample, *line1, TRect{10, 20, 50, 120}, u"NONE", u"", useColors);
    // The background is painted before anything else that uses a brush, so the first brush
    // selected is the one wanted.
    for (const gfx::TRecord& r : dc.Recording().Records)
      if (r.Kind == gfx::RecordKind::SelectBrush && r.BrushObj) return r.BrushObj->Color;
    // Returned when no brush was selected. The value differs from the three expected colours, so a
    // missing background fails the test.
    return gfx::TColor(0x123456);
  };
  // no sign number, no sign colour, white: the background takes the line's colour
  EXPECT_EQ(background(0, kWhite, true), 0x0000FFu);
  // a sign keeps its background (the sign colour becomes the line's)
  EXPECT_EQ(background(7, 0x00FFFF, true), 0x00FFFFu);
  // without colours every fill is white
  EXPECT_EQ(background(0, kWhite, false), kWhite);
}

TEST_F(LayerFillDrawTest, BitmapFillTilesTheStripClipped) {
  for (bool transparent : {false, true}) {
    SCOPED_TRACE(transparent);
    gfx::RecordingDC dc(TRect{0, 0, 500, 500});
    // The argument after the name is true here and asks for the fill by bitmaps. Both lines have
    // style 0, so no edge records mix with the tiles.
    DINFillRect(reg, &dc, nullptr, page, 0, u"", true, TRect{10, 20, 260, 140}, u"NEN", Layer({Ref(7, 1)}), 0,
                *noLine, *noLine, true, transparent, false, TLayerSignType::dlogst_merge, 0);
    std::vector<std::string> got;
    for (const gfx::TRecord& r : dc.Recording().Records) {
      // The clip goes into the same list as the tiles, which proves that it is set before the
      // first of them. It is needed because whole tiles overshoot the strip: they end at 310 and
      // 220, the strip at 260 and 140.
      if (r.Kind == gfx::RecordKind::ClipRect)
        got.push_back("clip " + std::to_string(r.I[0]) + "," + std::to_string(r.I[1]) + " " + std::to_string(r.I[2]) +
                      "," + std::to_string(r.I[3]));
      if (r.Kind == gfx::RecordKind::Bitmap) {
        // The first entry of Counts holds the raster operation of a bitmap record. A transparent
        // fill combines the tile with what is already on the page, an opaque one replaces it.
        EXPECT_EQ(r.Counts.at(0), int32_t(transparent ? gfx::BitmapRop::SrcAnd : gfx::BitmapRop::SrcCopy));
        got.push_back(std::to_string(r.I[0]) + "," + std::to_string(r.I[1]) + " " + std::to_string(r.I[2]) + "," +
                      std::to_string(r.I[3]));
      }
    }
    // 100 x 100 tiles from the strip's top-left corner: 3 columns and 2 rows
    EXPECT_EQ(got, (std::vector<std::string>{"clip 10,20 260,140", "10,20 110,120", "110,20 210,120", "210,20 310,120",
                                             "10,120 110,220", "110,120 210,220", "210,120 310,220"}));
    // Calling back() on an empty vector is undefined, hence the fatal check first. Ending with
    // RestoreDC means that the clip of the strip does not affect later drawing.
    ASSERT_FALSE(dc.Recording().Records.empty());
    EXPECT_EQ(dc.Recording().Records.back().Kind, gfx::RecordKind::RestoreDC);
  }
}

TEST_F(LayerFillDrawTest, HalvesGoldenOnADevice) {
  // Main sign 1 of quantity 5: the left half shows it alone, the right half
  // main sign 2 in its own colours.
  gfx::RecordingDC dc(TRect{0, 0, 500, 500});
  // The automatic rule halves the width of 200 at 100. Sign 7 draws its line at height 50 and sign
  // 8 at 30, so the heights in the dump show which sign filled which half.
  const TLayerSign sign = Layer({Ref(7, 5, 0x00FFFF, 0x00FF00), Ref(8, 1, 0xC0C0C0, 0xFF0000)});
  DINFillRect(reg, &dc, nullptr, page, 0, u"", false, TRect{0, 0, 200, 100}, u"NEN", sign, 0, *noLine, *noLine, true,
              false, false, TLayerSignType::dlogst_auto, 0);
  // Each half runs through the same steps: ground polygon with a null pen, then the lines of the
  // sign with a cosmetic pen in the sign colour. Before the right half begins, the white brush and
  // the black pen are back, so nothing of the left half's colours carries over.
  EXPECT_EQ(Records(dc),
            "SelectPen style=5 cosmetic width=0 color=000000\n"
            "SelectBrush style=0 color=00FFFF\n"
            "PolyPolygon [5] 0,0 100,0 100,100 0,100 0,0\n"
            "SelectBrush style=0 color=FFFFFF\n"
            "SelectPen style=0 cosmetic width=0 color=000000\n"
            "SelectPen style=0 cosmetic width=0 color=00FF00\n"
            "SelectBrush style=0 color=00FFFF\n"
            "MoveTo 0 50\n"
            "LineTo 100 50\n"
            "SelectBrush style=0 color=FFFFFF\n"
            "SelectBrush style=0 color=00FF00\n"
            "SelectBrush style=0 color=FFFFFF\n"
            "SelectPen style=0 cosmetic width=0 color=000000\n"
            "SelectPen style=5 cosmetic width=0 color=000000\n"
            "SelectBrush style=0 color=C0C0C0\n"
            "PolyPolygon [5] 100,0 200,0 200,100 100,100 100,0\n"
            "SelectBrush style=0 color=FFFFFF\n"
            "SelectPen style=0 cosmetic width=0 color=000000\n"
            "SelectPen style=0 cosmetic width=0 color=FF0000\n"
            "SelectBrush style=0 color=C0C0C0\n"
            "MoveTo 100 30\n"
            "LineTo 200 30\n"
            "SelectBrush style=0 color=FFFFFF\n"
            "SelectBrush style=0 color=FF0000\n"
            "SelectBrush style=0 color=FFFFFF\n"
            "SelectPen style=0 cosmetic width=0 color=000000\n");
}

TEST_F(LayerFillDrawTest, ThreeSignMixLeavesOutTheSignWithoutPlacement) {
  // Quantities 3, 1 and 4: the sign of quantity 1 has no placement in a mix
  // of three and is left out; the other two are drawn.
  TGrfExpRecorder root;
  // The three signs can be told apart by direction: sign 9 is a horizontal dash, 10 a vertical bar
  // and 11 a slash. That allows the count below without fixing the positions of the signs.
  const TLayerSign sign = Layer({Ref(9, 3), Ref(10, 1), Ref(11, 4)});
  DINFillRect(reg, nullptr, &root, page, 0, u"", false, TRect{0, 0, 100, 100}, u"NEN", sign, 0, *noLine, *noLine,
              true, false, false, TLayerSignType::dlogst_merge, 0);
  ASSERT_EQ(root.Groups.size(), 1u);
  int dashes = 0, bars = 0, slashes = 0;
  for (const std::string& item : root.Groups[0]->Items) {
    double x1, y1, x2, y2;
    // The fields with a star are read but not counted, so a line item gives exactly 4. Other
    // items, such as the base or the hatch of the rectangle, fail at the first letters and are
    // skipped.
    if (std::sscanf(item.c_str(), "Line L0 s%*u c%*d w%*u %lf %lf %lf %lf", &x1, &y1, &x2, &y2) != 4) continue;
    if (y1 == y2) ++dashes;
    else if (x1 == x2) ++bars;
    else ++slashes;
  }
  // Only presence and absence are tested. How often a sign is repeated over the area is left open,
  // so a different spacing does not break this test.
  EXPECT_GT(dashes, 0);
  EXPECT_EQ(bars, 0);
  EXPECT_GT(slashes, 0);
}

}  // namespace
}  // namespace stavix
