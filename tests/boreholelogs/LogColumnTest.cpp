// The graphic column of a borehole log: the arithmetic of the sub-layer
// schemes, and one page of the column drawn from small prepared picture
// lists onto the recording device and into an export group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "boreholelogs/TS_DrawLogColumn.h"
#include "boreholelogs/TS_LogSettings.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/SL_OBJ.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PenBrushStyles.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SignLib.h"
#include "graphics/World.h"

namespace stavix {

// A group with scale parameters and a page table, as the column's group.
class LogColumnTestGroup : public TS_Stavix, public IGraphicElementGroup {
  STAVIX_CLASS(LogColumnTestGroup, TS_Stavix)
 public:
  TRect GroupExtent() const override { return TRect{0, 0, 2100, 2970}; }
  bool InParentUpdate() const override { return false; }
  void ParentUpdate(TSClass_GraphicElementar&, TSL_PUType) override {}
  TSClass_GraphicElementar* SetMasterElementInGroup() override { return nullptr; }
  void CreateAllPictures() override {}
  void CheckScaleField() override {}
  int32_t GroupPageCount() const override { return Pages.PageCount; }
  // Clearing HasParams makes this return null while Params stays alive, so a test can present a
  // group without scale parameters and leave the rest of the setup intact.
  TSClass_ScaleParams* GroupScaleParams() const override { return HasParams ? Params.get() : nullptr; }
  TSClass_GraphicElementar* GroupMasterElement() const override { return nullptr; }
  // Returns the group's own page table. It starts without page ranges; the master element test
  // fills PagePictures to choose which pictures a page visits.
  TFlexPages* GroupFlexPages() override { return &Pages; }
  int32_t GroupMaxBasePY() const override { return 0; }

  StavixPtr<TSClass_ScaleParams> Params = TS_Stavix::CreateRoot<TSClass_ScaleParams>();
  bool HasParams = true;
  TFlexPages Pages;
};
STAVIX_IMPLEMENT_CLASS(LogColumnTestGroup, TS_Stavix)

// A column element with only its placement block.
class LogColumnTestElement : public TSClass_GraphicElementar {
  STAVIX_CLASS(LogColumnTestElement, TSClass_GraphicElementar)
 public:
  // The inherited properties are set up before the placement block is added, so the block joins an
  // already initialised element.
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_GraphicBasic>(1);
  }
};
STAVIX_IMPLEMENT_CLASS(LogColumnTestElement, TSClass_GraphicElementar)

namespace {

// ------------------------------------------------------------------ scheme arithmetic

TEST(LogSchemeArithmetic, InterbeddingRepeatsPerBlockHeight) {
  // The rule under test is whole blocks plus one more when the rest is above half a block, with a
  // minimum of one. For 301 and 200 that is one block with rest 101, which is above 100, so 2.
  struct Case {
    int32_t height, block, repeats;
  } cases[] = {
      {37, 10, 4},  // 3 blocks, rest 7 > 5
      {34, 10, 3},  // rest 4
      {35, 10, 3},  // rest 5 is not more than half
      {6, 10, 1},   // less than a block: once
      {0, 10, 1},
      {37, 0, 1},   // no block height: once instead of dividing by zero
      {200, 200, 1},
      {301, 200, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LogInterbeddingRepeats(c.height, c.block), c.repeats) << c.height << " / " << c.block;
}

TEST(LogSchemeArithmetic, BandsOfInterbeddingAndSequence) {
  // Two repetitions split 1.0 to 2.0 into halves of 0.5. In the first, 30 percent is 0.15, so
  // component 0 ends at 1.15 and component 1 fills up to 1.5; the second repeats this from 1.5.
  const std::vector<TLogSchemeBand> ib = LogInterbeddingBands(1.0, 2.0, 2, {30, 70});
  ASSERT_EQ(ib.size(), 4u);
  const double expected[][3] = {{0, 1.0, 1.15}, {1, 1.15, 1.5}, {0, 1.5, 1.65}, {1, 1.65, 2.0}};
  for (size_t i = 0; i < ib.size(); ++i) {
    EXPECT_EQ(ib[i].Component, int(expected[i][0]));
    EXPECT_NEAR(ib[i].Top, expected[i][1], 1e-12);
    EXPECT_NEAR(ib[i].Bottom, expected[i][2], 1e-12);
  }
  // The last band of a repetition ends at the repetition's end even when
  // the shares do not add up to 100.
  const std::vector<TLogSchemeBand> short_ = LogInterbeddingBands(0, 3, 3, {20, 20});
  EXPECT_DOUBLE_EQ(short_[1].Bottom, 1.0);
  EXPECT_DOUBLE_EQ(short_[5].Bottom, 3.0);

  // In a sequence the shares refer to the whole layer height of 2: 25 percent is 0.5, giving edges
  // at 2.5 and 3.0. Ten percent more would end at 3.2, but the last band is extended to 4.
  const std::vector<TLogSchemeBand> seq = LogSequenceBands(2, 4, {25, 25, 10});
  ASSERT_EQ(seq.size(), 3u);
  EXPECT_DOUBLE_EQ(seq[0].Bottom, 2.5);
  EXPECT_DOUBLE_EQ(seq[1].Bottom, 3.0);
  EXPECT_DOUBLE_EQ(seq[2].Bottom, 4.0);  // the last reaches the layer's bottom
  // A layer without components yields an empty list, so no band is made up to cover its height.
  EXPECT_TRUE(LogSequenceBands(0, 1, {}).empty());
}

TEST(LogSchemeArithmetic, MergeStripesAndBandSnapping) {
  const std::vector<TLogMergeStripe> m = LogMergeStripes(100, 200, {60, 40});
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].Left, 100);
  EXPECT_EQ(m[0].Right, 160);
  EXPECT_EQ(m[1].Left, 160);
  EXPECT_EQ(m[1].Right, 200);
  // Half units round to the even neighbour; the last stripe ends at the right.
  const std::vector<TLogMergeStripe> h = LogMergeStripes(0, 25, {50, 30, 30});
  EXPECT_EQ(h[0].Right, 12);
  EXPECT_EQ(h[1].Right, 20);
  EXPECT_EQ(h[2].Right, 25);

  // An edge is pulled onto the layer's edge when it lies less than 5 units away, from either side:
  // 197 and 204 become 200, 96 and 104 become 100, while 105 and 195 stay as they are.
  struct Case {
    int32_t top, bottom, wantTop, wantBottom;
  } cases[] = {{100, 197, 100, 200}, {104, 150, 100, 150}, {105, 195, 105, 195}, {96, 204, 100, 200}};
  for (const Case& c : cases) {
    // LogSnapBandEdges changes its last two arguments in place, so it works on copies and the
    // constant case row keeps the inputs for the failure message.
    int32_t t = c.top, b = c.bottom;
    LogSnapBandEdges(100, 200, t, b);
    EXPECT_EQ(t, c.wantTop) << c.top;
    EXPECT_EQ(b, c.wantBottom) << c.bottom;
  }
}

TEST(LogSchemeArithmetic, ComponentsInFolgeOrder) {
  TSVO_ComponentPicsWeight w;
  // The result lists component indices, not Folge values. Indices 1 and 3 share Folge 1 and come
  // first in index order, then index 2 with Folge 2, then index 0 with Folge 3. The falling shares
  // set below would give 0, 1, 2, 3 and so must not decide the order.
  const int32_t folge[] = {3, 1, 2, 1};
  for (int i = 0; i < 4; ++i) {
    TSVO_ComponentPic c;
    c.Anteil = 40 - i * 10;
    c.Folge = folge[i];
    w.Add(c);
  }
  EXPECT_EQ(LogComponentsInFolgeOrder(w), (std::vector<int>{1, 3, 2, 0}));
}

// ------------------------------------------------------------------ column

TLayerSign ColourSign(uint32_t colour) {
  TLayerSign s;
  SetLayerSignBackColor(s, colour);
  return s;
}

// An export group's block names and boxes.
struct Block {
  std::string Name;
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
// Reads the text item that starts with "Base": a layer word, four numbers, then the name up to the
// next blank. The loop does not stop at a match, so the last such item counts. A group without one
// gives an empty name and a zero box, which matches none of the names searched for.
Block BaseOf(const TGrfExpRecorder& g) {
  Block b;
  for (const std::string& item : g.Items) {
    if (item.rfind("Base", 0) != 0) continue;
    std::istringstream in(item.substr(4));
    std::string layer;
    in >> layer >> b.X1 >> b.Y1 >> b.X2 >> b.Y2 >> b.Name;
  }
  return b;
}
struct LineItem {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
// Looks at g's own items and does not descend into g.Groups. Lines recorded inside a nested group
// must therefore be read from that group, as the filter and plasticity tests do.
std::vector<LineItem> LinesOf(const TGrfExpRecorder& g) {
  std::vector<LineItem> lines;
  for (const std::string& item : g.Items) {
    if (item.rfind("Line", 0) != 0) continue;
    // The item is cut after its four-letter keyword. The four words that follow are read just to
    // step over them and reach the coordinates, whose start and end keep the order in which they
    // were drawn.
    std::istringstream in(item.substr(4));
    std::string layer, style, colour, width;
    LineItem l;
    in >> layer >> style >> colour >> width >> l.X1 >> l.Y1 >> l.X2 >> l.Y2;
    lines.push_back(l);
  }
  return lines;
}

// Sets up a page of 20 m at 100 units per metre, so a depth in metres times 100 is the expected
// page y; a layer from 1 to 2.5 lies at 100 to 250. Tests add pictures and change settings, draw,
// then read the recorder. Members are destroyed in reverse order, so the element goes before the
// group it was created under.
class LogColumnTest : public ::testing::Test {
 protected:
  // Messages, class tables and style palettes are prepared before the first object is created.
  // Keep new registrations in that leading block, ahead of the CreateRoot calls.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddScaleParamsClasses();
    AddGraphicElementClasses();
    AddPolyPointsClasses();
    AddSignLibClasses();
    AddLogSettingsClasses();
    CreateStylePalettes();
    group_ = TS_Stavix::CreateRoot<LogColumnTestGroup>();
    group_->Params->SetScale(100);  // 1 m is 100 page units
    element_ = TS_Stavix::CreateRuntime<LogColumnTestElement>(group_.get());
    element_->SetElementPosition(100, 0, 100, 2000);
    element_->InnerRight = 100;  // the column runs from 100 to 200
    // The extent covers the same column: 100 wide and 2000 high, which is the 20 m that DrawExport
    // asks for at this scale.
    element_->ExtR = TRect{100, 0, 200, 2000};
    settings_ = TS_Stavix::CreateRoot<TSClass_Log>();
    // The source refers to the fixture's members by address. Later changes to pics_ or settings_
    // are therefore seen by the next draw without setting the source up again.
    source_.Element = element_.get();
    source_.Signs = &signs_;
    source_.Settings = settings_.get();
    source_.Pictures = &pics_;
  }
  // Pairs with CreateStylePalettes in SetUp. It runs before the fixture's members are destroyed,
  // so the group, element and settings still exist when the palettes are freed.
  void TearDown() override { FreeStylePalettes(); }

  // The limits hg and lg are depths in metres. The picture is owned by pics_, so the returned
  // reference serves to add components or marks and ends with pics_.Clear().
  TSVO_LayerPic& AddLayer(double hg, double lg, uint32_t colour,
                          TSVO_LayerDrawType type = TSVO_LayerDrawType::svoldt_mainlayer) {
    TSVO_LayerPic& p = pics_.Add(std::make_unique<TSVO_LayerPic>(hg, lg, ColourSign(colour), TConsistencyRefs{}));
    p.DrawType = type;
    return p;
  }
  // The share is a percentage of the layer's height or width, depending on the scheme, and folge
  // is the component's rank. Components may be added in a different order from their ranks.
  static void AddComponent(TSVO_LayerPic& layer, int32_t share, int32_t folge, uint32_t colour) {
    TSVO_ComponentPic c;
    c.Anteil = share;
    c.Folge = folge;
    c.FillSign = ColourSign(colour);
    layer.SubPicsNeeded().Add(c);
  }
  // A ZORIDO location whose sub-layers are drawn.
  void UseZorido(uint16_t minBlockHeight) {
    source_.HasLocation = true;
    source_.ObjectTypeDesc = u"BOZORIDO";
    TSClass_SubLayers* sub = settings_->LogLayers()->SubLayers();
    sub->SetDrawSubLayers(true);
    // The block height is in page units, not metres: with 10, a layer of 0.37 m counts as 37 units
    // and is repeated 4 times.
    sub->SubLayersZORIDO()->SubLayersZORIDOParams()->SetMinBlockHeight(minBlockHeight);
  }
  // Draws page 1 (0 to 20 m) into the export recorder.
  void DrawExport() {
    TSL_DrawOptions opt;
    opt.OutDest = SLDT_DXF;
    // The device is null, so output goes to the recorder alone. The recorder is not emptied here;
    // a test that draws again first assigns a fresh one, otherwise its counts could include the
    // earlier drawing.
    DrawLogColumn(source_, nullptr, &export_, 20, 0, 1, opt, world_);
  }
  // Searches the top level of the recorder and returns the first group with that name, or null.
  // The pointer belongs to export_ and must not be kept across a reassignment of it.
  const TGrfExpRecorder* Group(const std::string& name) const {
    for (const auto& g : export_.Groups)
      if (BaseOf(*g).Name == name) return g.get();
    return nullptr;
  }
  // Lists the direct children of the "BoreholeLog" group whose name starts with the prefix, in
  // recorded order. A missing parent group also gives an empty list, so an empty result alone does
  // not show that the log was drawn.
  std::vector<Block> Fills(const std::string& prefix) const {
    std::vector<Block> out;
    if (const TGrfExpRecorder* log = Group("BoreholeLog")) {
      for (const auto& g : log->Groups) {
        Block b = BaseOf(*g);
        if (b.Name.rfind(prefix, 0) == 0) out.push_back(b);
      }
    }
    return out;
  }

  StavixPtr<LogColumnTestGroup> group_;
  StavixPtr<LogColumnTestElement> element_;
  StavixPtr<TSClass_Log> settings_;
  TSVO_LayerPics pics_;
  TSGN_SgnReg signs_{u"/nonexistent/"};
  TLogColumnSource source_;
  TGrfExpRecorder export_;
  TWO_System world_ = TWO_System::CreatePage(2100, 2970);
};

TEST_F(LogColumnTest, MainLayersAreFilledAndNumberedSkippingGapFillers) {
  // The expected y values below rest on this scale: 0.01 m per page unit is the inverse of 100
  // units per metre.
  ASSERT_DOUBLE_EQ(group_->Params->GraphicOutScale(), 0.01);
  AddLayer(0, 1, 0x0000FF, TSVO_LayerDrawType::svoldt_nodraw);  // gap filler of an elevation shift
  AddLayer(1, 2.5, 0x00FF00);
  AddLayer(2.5, 4, 0xFF0000);
  AddLayer(30, 31, 0x00FFFF);  // below the page

  // On the recording device: one background polygon per drawn layer at its page y.
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  TSL_DrawOptions opt;
  opt.OutDest = SLDT_Printer;
  DrawLogColumn(source_, &dc, nullptr, 20, 0, 1, opt, world_);
  std::vector<std::vector<int32_t>> fills;
  for (const gfx::TRecord& r : dc.Recording().Records) {
    // Records without points are skipped because the box below starts from the first point.
    if (r.Kind != gfx::RecordKind::PolyPolygon || r.Pts.empty()) continue;
    // Starting from a real point instead of zeros matters: with zeros, the minimum would leave
    // Left and Top at 0 for a column that begins at 100.
    TRect box{r.Pts[0].X, r.Pts[0].Y, r.Pts[0].X, r.Pts[0].Y};
    for (const TPoint& p : r.Pts) {
      box.Left = std::min(box.Left, p.X);
      box.Top = std::min(box.Top, p.Y);
      box.Right = std::max(box.Right, p.X);
      box.Bottom = std::max(box.Bottom, p.Y);
    }
    fills.push_back({box.Left, box.Top, box.Right, box.Bottom});
  }
  // Depths 1, 2.5 and 4 m become 100, 250 and 400. The comparison covers the order and the number
  // of polygons, so a fill for the gap filler or for the layer at 30 m would fail here.
  EXPECT_EQ(fills, (std::vector<std::vector<int32_t>>{{100, 100, 200, 250}, {100, 250, 200, 400}}));

  DrawExport();
  const TGrfExpRecorder* log = Group("BoreholeLog");
  ASSERT_NE(log, nullptr);
  const Block lb = BaseOf(*log);
  EXPECT_EQ(lb.X1, 100);
  EXPECT_EQ(lb.X2, 200);
  // The log's box spans the whole page of 20 m and does not stop at the last drawn layer, which
  // ends at 400.
  EXPECT_EQ(lb.Y2, 2000);
  EXPECT_NE(Group("Plasticity"), nullptr);
  const std::vector<Block> main = Fills("MAINLAYER");
  ASSERT_EQ(main.size(), 2u);
  // Number 1 goes to the layer at 1 m, the second picture in the list. The gap filler before it
  // takes no number.
  EXPECT_EQ(main[0].Name, "MAINLAYER1");
  EXPECT_EQ(main[0].Y1, 100);
  EXPECT_EQ(main[1].Name, "MAINLAYER2");
  EXPECT_EQ(main[1].Y2, 400);
}

TEST_F(LogColumnTest, SettingsSwitchOffFillsAndGroups) {
  AddLayer(0, 1, 0x00FF00);
  settings_->LogGraphic()->LogSpecialElements()->LogPlasticity()->SetDrawPlasticity(false);
  settings_->LogLayers()->MainLayers()->SetDrawMainLayers(false);
  DrawExport();
  // The log group is still expected with the main layers off, which shows that the empty fill list
  // below comes from the switch and not from a missing group.
  EXPECT_NE(Group("BoreholeLog"), nullptr);
  EXPECT_EQ(Group("Plasticity"), nullptr);
  EXPECT_TRUE(Fills("MAINLAYER").empty());

  // Without scale parameters nothing is drawn.
  export_ = TGrfExpRecorder();
  // From here GroupScaleParams returns null. The recorder was replaced just before, so items of
  // the first drawing cannot hide a failure.
  group_->HasParams = false;
  DrawExport();
  EXPECT_TRUE(export_.Items.empty());
}

TEST_F(LogColumnTest, InterbeddingRepeatsComponentsPerLayerHeight) {
  // The band count is repetitions times two components. A height of 0.37 m is 37 units, with block
  // 10 that is 4 repetitions and 8 bands; 0.34 m gives 3 and 6. A block height of 0 falls back to
  // one repetition.
  struct Case {
    double height;  // metres: page units / 100
    uint16_t block;
    size_t bands;   // two components per repetition
  } cases[] = {{0.37, 10, 8}, {0.34, 10, 6}, {0.06, 10, 2}, {0.37, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    // The fixture is shared by all rows of the table, so the layer and the output of the previous
    // row are removed before the next one is built.
    pics_.Clear();
    export_ = TGrfExpRecorder();
    UseZorido(c.block);
    TSVO_LayerPic& layer = AddLayer(1, 1 + c.height, 0xFFFFFF, TSVO_LayerDrawType::svoldt_interbedding);
    AddComponent(layer, 50, 2, 0x00FF00);
    AddComponent(layer, 50, 1, 0xFF0000);
    DrawExport();
    const std::vector<Block> bands = Fills("SUBLAYER");
    ASSERT_EQ(bands.size(), c.bands);
    EXPECT_EQ(bands.front().Y1, 100);
    // Rounding removes the floating-point error of the product before it is compared with a page
    // coordinate; for 0.37 the expected bottom is 137. First top and last bottom together show
    // that the repetitions fill the layer without overrun.
    EXPECT_EQ(bands.back().Y2, 100 + std::lround(c.height * 100));
    for (const Block& b : bands) {
      EXPECT_EQ(b.X1, 100);
      EXPECT_EQ(b.X2, 200);
    }
  }
}

TEST_F(LogColumnTest, SequenceBandNearTheBottomReachesIt) {
  UseZorido(10);
  settings_->LogLayers()->SubLayers()->SubLayersZORIDO()->SubLayersZORIDOLines()->Abfolge()->SetStyle(1);
  // The layer covers 100 to 200, so shares of 60, 37 and 3 put the inner edges at 160 and 197.
  TSVO_LayerPic& layer = AddLayer(1, 2, 0xFFFFFF, TSVO_LayerDrawType::svoldt_sequence);
  AddComponent(layer, 60, 1, 0x00FF00);
  AddComponent(layer, 37, 2, 0xFF0000);  // ends 3 units above the bottom
  AddComponent(layer, 3, 3, 0x0000FF);   // the last 3 units
  DrawExport();
  const std::vector<Block> bands = Fills("SUBLAYER");
  ASSERT_EQ(bands.size(), 3u);
  EXPECT_EQ(bands[0].Y2, 160);
  // The calculated edge 197 is 3 units from the layer's bottom, inside the snapping distance, so
  // the second band's box ends at 200.
  EXPECT_EQ(bands[1].Y2, 200);
  // The sequence line at the top of every band below the layer's top.
  int separators = 0;
  for (const LineItem& l : LinesOf(export_))
    if (l.Y1 == l.Y2 && l.X1 == 100 && l.X2 == 200 && (l.Y1 == 160 || l.Y1 == 197)) ++separators;
  EXPECT_EQ(separators, 2);
}

TEST_F(LogColumnTest, MergeLayerStandsSideBySideWithOneMergeLine) {
  UseZorido(10);
  TSVO_LayerPic& layer = AddLayer(1, 2, 0xFFFFFF, TSVO_LayerDrawType::svoldt_merge);
  AddComponent(layer, 60, 1, 0x00FF00);
  AddComponent(layer, 40, 2, 0xFF0000);
  DrawExport();
  const std::vector<Block> stripes = Fills("SUBLAYER");
  ASSERT_EQ(stripes.size(), 2u);
  // The shares divide the width of 100 here, not the height: 60 percent puts the common edge at
  // 160, and the second stripe ends at the column's right.
  EXPECT_EQ(stripes[0].X1, 100);
  EXPECT_EQ(stripes[0].X2, 160);
  EXPECT_EQ(stripes[1].X1, 160);
  EXPECT_EQ(stripes[1].X2, 200);
  // Two stripes have one inner edge, hence one line. Its points run from the layer's bottom at 200
  // up to its top at 100, and the checks depend on that direction.
  int vertical = 0;
  for (const LineItem& l : LinesOf(export_))
    if (l.X1 == 160 && l.X2 == 160) {
      ++vertical;
      EXPECT_EQ(l.Y1, 200);
      EXPECT_EQ(l.Y2, 100);
    }
  EXPECT_EQ(vertical, 1);
}

TEST_F(LogColumnTest, SubLayersNeedTheSchemeAndItsSwitch) {
  struct Case {
    const char16_t* desc;
    bool hasLocation, drawSubLayers;
    size_t bands;
  } cases[] = {
      {u"BOZORIDO", true, true, 2},
      {u"BOZORIDO", true, false, 0},   // ZORIDO only when sub-layers are drawn
      {u"G1BORLOG", true, false, 2},   // G1 draws its schemes anyway
      {u"BOZORIDO", false, true, 0},   // no location loaded
      {u"UNKNOWN", true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.desc));
    pics_.Clear();
    export_ = TGrfExpRecorder();
    source_.HasLocation = c.hasLocation;
    source_.ObjectTypeDesc = c.desc;
    // The switch is set directly because UseZorido would turn it on for every row. Location, type
    // and switch are all written on each pass, so no row inherits a value from the one before.
    settings_->LogLayers()->SubLayers()->SetDrawSubLayers(c.drawSubLayers);
    TSVO_LayerPic& layer = AddLayer(1, 2, 0xFFFFFF, TSVO_LayerDrawType::svoldt_sequence);
    AddComponent(layer, 50, 1, 0x00FF00);
    AddComponent(layer, 50, 2, 0xFF0000);
    DrawExport();
    // The layer has two components in a sequence, so a working scheme gives 2 bands and a missing
    // condition gives none.
    EXPECT_EQ(Fills("SUBLAYER").size(), c.bands);
  }
}

TEST_F(LogColumnTest, BordersCentreAndBottomLines) {
  TSClass_LogLines* lines = settings_->LogGraphic()->LogSpecialElements()->LogLines();
  lines->SetDrawLines(true);
  lines->CenterLine()->SetStyle(1);
  lines->BottomLine()->SetStyle(1);
  AddLayer(0, 1, 0x00FF00);
  AddLayer(1, 2, 0xFF0000);

  // Matches both end points exactly, direction included, so a line drawn from bottom to top would
  // not be counted by a top to bottom query.
  auto count = [&](double y1, double y2, double x1, double x2) {
    int n = 0;
    for (const LineItem& l : LinesOf(export_))
      if (l.X1 == x1 && l.X2 == x2 && l.Y1 == y1 && l.Y2 == y2) ++n;
    return n;
  };
  // Without sub-layers the second pass draws centre lines and the bottom line only.
  DrawExport();
  // The centre of a column from 100 to 200 is 150. Each layer has its own centre line, so two
  // layers of 1 m give separate lines from 0 to 100 and from 100 to 200.
  EXPECT_EQ(count(0, 100, 150, 150), 1);
  EXPECT_EQ(count(100, 200, 150, 150), 1);
  EXPECT_EQ(count(200, 200, 100, 200), 1);
  EXPECT_EQ(count(0, 100, 100, 100), 0);  // no side border of the first pass's own

  // The table reaches deeper than the last picture: no bottom line.
  export_ = TGrfExpRecorder();
  source_.CutAboveTableEnd = true;
  DrawExport();
  EXPECT_EQ(count(200, 200, 100, 200), 0);
  EXPECT_EQ(count(100, 200, 150, 150), 1);

  // The last picture runs past the page's end: no bottom line on this page.
  export_ = TGrfExpRecorder();
  source_.CutAboveTableEnd = false;
  TSL_DrawOptions opt;
  // The page ends at 1.5 m, which is 150 units, so the second layer's centre line is cut there.
  // The missing line at 150 shows that a page cut is not treated as the end of the log.
  DrawLogColumn(source_, nullptr, &export_, 1.5, 0, 1, opt, world_);
  EXPECT_EQ(count(150, 150, 100, 200), 0);
  EXPECT_EQ(count(100, 150, 150, 150), 1);
}

TEST_F(LogColumnTest, MainBordersAreDrawnAgainOverSubLayers) {
  UseZorido(10);
  TSClass_LayerBorders* borders = settings_->LogLayers()->MainLayers()->LayerBorders();
  borders->Sides()->SetStyle(1);
  borders->Boundaries()->SetStyle(1);
  AddLayer(0, 1, 0x00FF00);
  TSVO_LayerPic& layer = AddLayer(1, 2, 0xFFFFFF, TSVO_LayerDrawType::svoldt_sequence);
  AddComponent(layer, 50, 1, 0x00FF00);
  AddComponent(layer, 50, 2, 0xFF0000);
  DrawExport();
  // Sides are counted at both column edges whatever their y. Boundaries are counted per layer, so
  // the shared depth at 100 appears twice: 0 and 100 for the first layer, 100 and 200 for the
  // second.
  int sides = 0, boundaries = 0;
  for (const LineItem& l : LinesOf(export_)) {
    if (l.X1 == l.X2 && (l.X1 == 100 || l.X1 == 200)) ++sides;
    if (l.Y1 == l.Y2 && l.X1 == 100 && l.X2 == 200) ++boundaries;
  }
  EXPECT_EQ(sides, 4);       // left and right of both layers
  EXPECT_EQ(boundaries, 4);  // top and bottom of both layers

  // With the first-main-percent sign type they are not drawn again.
  export_ = TGrfExpRecorder();
  settings_->LogLayers()->MainLayers()->LayerSign()->SetSignType(TLayerSignType::dlogst_firstmainprozent);
  DrawExport();
  EXPECT_TRUE(LinesOf(export_).empty());
}

TEST_F(LogColumnTest, FiltersAreACentredFifthOfTheColumn) {
  std::vector<TLogColumnFilter> filters(3);
  filters[0].HG = 1;
  filters[0].LG = 2;
  filters[1].HG = 30;  // below the page: numbered, not drawn
  filters[1].LG = 31;
  filters[2].HG = 3;
  filters[2].LG = 4;
  filters[2].LineType = 1;
  // The source keeps the address of this local list, so the list has to outlive each draw in the
  // test.
  source_.Filters = &filters;
  DrawExport();
  EXPECT_TRUE(Fills("FILTER").empty());  // filters are off by default

  export_ = TGrfExpRecorder();
  settings_->LogGraphic()->LogSpecialElements()->LogFilters()->SetDrawFilters(true);
  DrawExport();
  const std::vector<Block> f = Fills("FILTER");
  ASSERT_EQ(f.size(), 2u);
  // The number follows the position in the list: the filter at 30 m is not drawn but still uses up
  // number 2, so the next one is FILTER3.
  EXPECT_EQ(f[0].Name, "FILTER1");
  // A fifth of the width 100 is 20, placed around the centre 150, which gives 140 to 160.
  EXPECT_EQ(f[0].X1, 140);
  EXPECT_EQ(f[0].X2, 160);
  EXPECT_EQ(f[1].Name, "FILTER3");
  const TGrfExpRecorder* log = Group("BoreholeLog");
  ASSERT_NE(log, nullptr);
  // The line type of the third filter draws its stripe's outline.
  EXPECT_EQ(LinesOf(*log->Groups.back()).size(), 4u);
  EXPECT_TRUE(LinesOf(*log->Groups.front()).empty());
}

TEST_F(LogColumnTest, AreaAndSymbolComponentsOfTheScheme) {
  TSVO_ComponentPics comps;
  auto add = [&](TSVO_ComponentDrawType type, double hg, double lg, double mitte, int32_t nr) {
    TSVO_ComponentPic c;
    c.DrawType = type;
    c.HG = hg;
    c.LG = lg;
    c.Mitte = mitte;
    c.SymbolNr = nr;
    c.FillSign = ColourSign(0x00FF00);
    comps.Add(c);
  };
  add(TSVO_ComponentDrawType::svocdt_layer, 1, 2, 1.5, 0);
  add(TSVO_ComponentDrawType::svocdt_layer, 30, 31, 30.5, 0);  // below the page
  // The page takes depths above its begin and up to its end. With that rule a symbol exactly on a
  // page break belongs to the earlier page and is not drawn on both.
  add(TSVO_ComponentDrawType::svocdt_symbol, 0, 0, 0, 3);      // at the page's begin: not on it
  add(TSVO_ComponentDrawType::svocdt_symbol, 1, 2, 1.5, 4);
  add(TSVO_ComponentDrawType::svocdt_symbol, 19, 20, 20, 5);   // at the page's end: on it
  source_.Components = &comps;
  source_.HasLocation = true;
  source_.ObjectTypeDesc = u"ABDBHLUG";
  TSClass_SubLayers* sub = settings_->LogLayers()->SubLayers();
  sub->SubLayersDORA()->SubLayersDORALayers()->SetXOffset(10);

  // Symbol blocks: the export groups of the temporary symbol element.
  auto symbols = [&] {
    std::vector<Block> out;
    for (const auto& g : export_.Groups) {
      const Block b = BaseOf(*g);
      if (b.Name != "BoreholeLog" && b.Name != "Plasticity") out.push_back(b);
    }
    return out;
  };
  DrawExport();
  EXPECT_TRUE(Fills("SUBLAYER").empty());  // sub-layers are off by default
  EXPECT_TRUE(symbols().empty());

  export_ = TGrfExpRecorder();
  sub->SetDrawSubLayers(true);
  DrawExport();
  const std::vector<Block> areas = Fills("SUBLAYER");
  ASSERT_EQ(areas.size(), 1u);
  // The offset of 10 moves both edges, 100 to 110 and 200 to 210, so the area keeps the column's
  // width and leaves its right edge.
  EXPECT_EQ(areas[0].X1, 110);
  EXPECT_EQ(areas[0].X2, 210);
  EXPECT_EQ(areas[0].Y1, 100);
  EXPECT_EQ(areas[0].Y2, 200);
  const std::vector<Block> placed = symbols();
  ASSERT_EQ(placed.size(), 2u);
  // Around x = C + 80 and the page y of Mitte, 40 by 40.
  EXPECT_EQ((placed[0].X1 + placed[0].X2) / 2, 230);
  EXPECT_EQ((placed[0].Y1 + placed[0].Y2) / 2, 150);
  EXPECT_EQ(placed[0].X2 - placed[0].X1, 40);
  EXPECT_EQ((placed[1].Y1 + placed[1].Y2) / 2, 2000);
}

TEST_F(LogColumnTest, MasterVisitsThePicturesOfItsPageTable) {
  for (int i = 0; i < 4; ++i) AddLayer(i, i + 1, 0x00FF00);
  element_->IsMaster = true;
  // Picture indices count from zero, so the range 1 to 2 means the second and third of the four
  // layers. It is the table's first entry and serves page 1.
  group_->Pages.PagePictures.push_back(std::make_unique<TPagePictRange>(1, 2));
  struct Case {
    bool autoBreak;
    std::vector<double> tops;  // page y of the filled layers
  } cases[] = {{false, {100, 200}}, {true, {0, 100, 200, 300}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.autoBreak);
    export_ = TGrfExpRecorder();
    group_->Params->SetAutoBreak(c.autoBreak);
    DrawExport();
    std::vector<double> tops;
    for (const Block& b : Fills("MAINLAYER")) tops.push_back(b.Y1);
    EXPECT_EQ(tops, c.tops);
  }
  // A page whose last picture lies before its first visits none.
  export_ = TGrfExpRecorder();
  group_->Params->SetAutoBreak(false);
  // First index 2 and last index 1 describe an empty range. It must lead to no visits, not to a
  // range with swapped ends.
  group_->Pages.PagePictures[0] = std::make_unique<TPagePictRange>(2, 1);
  DrawExport();
  EXPECT_TRUE(Fills("MAINLAYER").empty());
}

TEST_F(LogColumnTest, ConsistencyMarksGoIntoThePlasticityGroup) {
  TSVO_LayerPic& marked = AddLayer(0, 1, 0x00FF00);
  AddLayer(1, 2, 0x00FF00);
  // The reference is used after another layer was added. The pictures are handed over as
  // unique_ptr, so a growing list does not move them.
  marked.Konsistenz[0].DrType = 1;
  settings_->LogGraphic()->LogSpecialElements()->LogPlasticity()->LineType()->SetStyle(1);
  DrawExport();
  const TGrfExpRecorder* plasticity = Group("Plasticity");
  ASSERT_NE(plasticity, nullptr);
  const std::vector<LineItem> lines = LinesOf(*plasticity);
  // Without this check the loop below would also pass when no marks were drawn.
  ASSERT_FALSE(lines.empty());
  for (const LineItem& l : lines) {
    // The column ends at x 200 and the marked layer at y 100. The unmarked second layer would lie
    // below 100, so a line there fails the second check.
    EXPECT_GE(std::min(l.X1, l.X2), 200);  // beside the column
    EXPECT_LE(std::max(l.Y1, l.Y2), 100);  // over the marked layer only
  }
  EXPECT_TRUE(LinesOf(*Group("BoreholeLog")).empty());
}

}  // namespace
}  // namespace stavix
