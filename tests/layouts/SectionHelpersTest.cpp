// Fitting the page to section and site-plan drawings, and the section tool's
// polygon over the picked layers.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "LayoutTestElements.h"
#include "core/StavixMessages.h"
#include "graphics/GfxRecording.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/World.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignOutLine.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicSectionTools.h"
#include "layouts/TS_GraphicSections.h"
#include "layouts/TS_ObjectFrameParams.h"
#include "layouts/TS_SObjectFrame.h"
#include "objects/TS_StavixObject.h"

namespace stavix {
namespace {

// Exercises page fitting, the section tool and the loading of section layers on small made-up
// data. Picked rectangles become TSO_SectionToolItem entries, added by hand or by a PickingColumn
// that the document asks, and the tool turns them into polygon points and a connecting sign. The
// section models are reached through a replaceable registration: a test that needs certain answers
// registers FakeSections or null and puts the former models back at its end. SetUp loads the
// message tables and the test classes before a test builds its documents.
class SectionHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterLayoutTestClasses();
  }
  // Flattens the points into x, y pairs in their stored order, so that one comparison covers the
  // whole polygon, including its direction and its closing point.
  static std::vector<std::pair<int32_t, int32_t>> Points(const TSClass_PolyPoints& p) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int i = 0; i < p.Count(); ++i) out.emplace_back(p.PointAt(i)->X(), p.PointAt(i)->Y());
    return out;
  }
  // Fills in only the rectangle. The other fields keep the values of a default item, so a test
  // that needs a sign table or a layer sign sets them afterwards.
  static TSO_SectionToolItem Item(int32_t l, int32_t t, int32_t r, int32_t b) {
    TSO_SectionToolItem item;
    item.RightInfo.RightRect = TRect{l, t, r, b};
    return item;
  }
};

TEST_F(SectionHelpersTest, StandardFormatsHoldTheDrawingPortraitFirst) {
  struct Case {
    int32_t L, H, format;
    bool landscape;
  };
  // The first two cases are one drawing turned, so they share format 1 and differ only in
  // orientation. The square fits either way and takes portrait. 2000 x 2900 is content with format
  // 1 but 2100 x 2970 needs 2, so a drawing exactly as large as the page that the next test gets
  // is already too big for it. Format 7 is the answer for the 120000 long drawing, which the next
  // test sees refused.
  const Case cases[] = {{2000, 2900, 1, false}, {2900, 2000, 1, true},  {1000, 1000, 0, false},
                        {2000, 1000, 0, true},  {9000, 5000, 5, true},  {50000, 10, 6, false},
                        {120000, 10, 7, false}, {2100, 2970, 2, false}};
  for (const Case& c : cases) {
    // Starts as the opposite of the wanted answer, so the comparison passes only when the call
    // really writes its output argument.
    bool landscape = !c.landscape;
    EXPECT_EQ(ChooseStandardPageFormat(c.L, c.H, landscape), c.format) << c.L << " x " << c.H;
    // With format 7 only the returned number counts; the orientation is not compared.
    if (c.format < 7) {
      EXPECT_EQ(landscape, c.landscape) << c.L << " x " << c.H;
    }
  }
}

TEST_F(SectionHelpersTest, FittingThePageTakesTheFormatOrChangesNothing) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  TSClass_PageParams* params = doc->GetGraphicPageClass()->PageParams();
  // The page starts smaller than the first drawing, 1480 x 2100 against 2000 x 2900, so the first
  // call has to change it.
  params->SetPageSizeX(1480);
  params->SetPageSizeY(2100);
  // The result tells whether the page changed, not whether the drawing fits: the same drawing
  // gives false the second time, because 2100 x 2970 is already set.
  EXPECT_TRUE(doc->FitPageToDrawing(2000, 2900));
  EXPECT_EQ(doc->GetPageSizeX(), 2100);
  EXPECT_EQ(doc->GetPageSizeY(), 2970);
  EXPECT_FALSE(doc->FitPageToDrawing(2000, 2900)) << "the page has that size already";
  EXPECT_TRUE(doc->FitPageToDrawing(2900, 2000));
  EXPECT_EQ(doc->GetPageSizeX(), 2970);
  EXPECT_EQ(doc->GetPageSizeY(), 2100);
  // Here false has its other meaning: no format holds a length of 120000, and the landscape size
  // from the call before must still stand.
  EXPECT_FALSE(doc->FitPageToDrawing(120000, 10));
  EXPECT_EQ(doc->GetPageSizeX(), 2970);
  EXPECT_EQ(doc->GetPageSizeY(), 2100);
  EXPECT_FALSE(doc->PrepareSectionPage()) << "no section asks to configure the page";
  EXPECT_FALSE(doc->PrepareSitePlanPage());
}

TEST_F(SectionHelpersTest, SectionPolygonsFollowTheConnectionMode) {
  TSO_SectionTool tool;
  tool.AddItem(Item(500, 110, 600, 210));  // added first, sorted second
  tool.AddItem(Item(100, 100, 200, 200));
  using P = std::vector<std::pair<int32_t, int32_t>>;
  // Each list runs right along the top edges, comes back along the bottom edges and repeats its
  // first point to close. Mode 1 spans the gap between the items, from x 200 to 500. Mode 2 joins
  // the middles, (100 + 200) / 2 = 150 and (500 + 600) / 2 = 550. Mode 3 uses the outer edges, 100
  // and 600. Mode 0 visits all four corners of both rectangles.
  const std::pair<int32_t, P> cases[] = {
      {1, {{200, 100}, {500, 110}, {500, 210}, {200, 200}, {200, 100}}},
      {2, {{150, 100}, {550, 110}, {550, 210}, {150, 200}, {150, 100}}},
      {3, {{100, 100}, {600, 110}, {600, 210}, {100, 200}, {100, 100}}},
      {0,
       {{100, 100}, {200, 100}, {500, 110}, {600, 110}, {600, 210}, {500, 210}, {200, 200}, {100, 200}, {100, 100}}},
  };
  for (const auto& [mode, want] : cases) {
    // A new list for each mode, so that no result can hold points of the mode before.
    auto points = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
    tool.FillPolyPoints(nullptr, *points, mode);
    EXPECT_EQ(Points(*points), want) << "mode " << mode;
  }
  // A middle item adds its top edge going right and its bottom edge coming back.
  tool.AddItem(Item(300, 120, 400, 220));
  auto three = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
  // The middle item was added last yet lies between the others, so the points come out right only
  // if the tool goes by position. Three items give 4 points along the tops, 4 along the bottoms
  // and the closing one, 9 in all.
  tool.FillPolyPoints(nullptr, *three, 1);
  EXPECT_EQ(Points(*three), (P{{200, 100}, {300, 120}, {400, 120}, {500, 110}, {500, 210}, {400, 220}, {300, 220},
                               {200, 200}, {200, 100}}));
  EXPECT_FALSE(tool.CheckAutoConnect2());
}

TEST_F(SectionHelpersTest, TheSectionToolPolygonIsAFixedSelectedPolyline) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  doc->PrepareBackFunction();
  auto so = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  so->SetBrushSign(1, 0x00FF00);
  doc->SectionTool.AddItem(Item(100, 100, 200, 200));
  // The refused call must leave nothing behind; the object count of 1 further down would reveal a
  // leftover.
  EXPECT_FALSE(doc->UI_AddSectionToolPoly(*so)) << "one layer is no polygon";
  doc->SectionTool.AddItem(Item(500, 110, 600, 210));
  ASSERT_TRUE(doc->UI_AddSectionToolPoly(*so));
  const TSClass_GraphicObjects* objects = doc->GraphicObjects();
  ASSERT_EQ(objects->Count(), 1);
  auto* poly = objects->Element(0)->As<TSClass_DrawPolyLine>();
  ASSERT_NE(poly, nullptr);
  EXPECT_TRUE(poly->IsFixed());
  EXPECT_TRUE(poly->Basic()->Selected());
  // Four corners and the repeated first point, as in the two-item lists for modes 1 to 3 above;
  // mode 0 would give 9.
  EXPECT_EQ(poly->PolyPoints()->Count(), 5);
  EXPECT_EQ(poly->SignOutLinePair()->MainSignIndex(), 1);
  EXPECT_TRUE(doc->IsBadGraph);
  EXPECT_EQ(doc->GetBackStepCount(), 2);
  doc->ResetSectionTool();
  EXPECT_TRUE(doc->SectionTool.Items().empty());
}

// A master section with points that projects every point list whose first
// line is not "unprojectable" onto a line at y = 100.
class FakeSections final : public IGraphicSectionModels {
 public:
  // A plain no that leaves the String argument untouched, so a caller has to go by the result and
  // not by the output.
  bool SectionSceneName(const TSClass_Graphic&, const TSClass_GraphicElementar&, String&) const override {
    return false;
  }
  bool MasterSectionScales(const TSClass_Graphic&, double&, String&) const override { return false; }
  bool HasSectionObjects(const TSClass_Graphic&) const override { return false; }
  void RefreshSections(TSClass_Graphic&) override {}
  // Unlike the other refusals this one also clears its outputs, so L and H read 0 x 0 after it.
  bool MasterSectionPageDrawing(const TSClass_Graphic&, int32_t& L, int32_t& H) const override {
    L = H = 0;
    return false;
  }
  bool HasUseFullSubSections(const TSClass_Graphic&) const override { return false; }
  bool MustShowFinishSectionDialog(const TSClass_Graphic&) const override { return false; }
  bool FinishSections(TSClass_Graphic&) override { return true; }
  bool SectionRunning(const TSClass_Graphic&) const override { return false; }
  TS_Stavix* FindSectionByLayer(const TSClass_Graphic&, int32_t) const override { return nullptr; }
  bool FindSectionSceneName(const TSClass_Graphic&, int32_t, int32_t, String&) const override { return false; }
  bool MasterSectionHasPoints(const TSClass_Graphic&) const override { return HasPoints; }
  // Ignores the numbers in the text: line i becomes the point (100 * i, 100), so the three lines
  // of Sand give (0, 100), (100, 100) and (200, 100). A refused list leaves Points as it was.
  bool ProjectSectionLayer(const TSClass_Graphic&, const std::vector<String>& Lines,
                           TSClass_PolyPoints& Points) const override {
    if (Lines.empty() || Lines[0] == u"unprojectable") return false;
    for (size_t i = 0; i < Lines.size(); ++i) Points.AddSimplePoint(int32_t(100 * i), 100);
    return true;
  }
  // The answer of MasterSectionHasPoints, public so that a test can switch it while the fake is
  // registered.
  bool HasPoints = true;
};

TEST_F(SectionHelpersTest, LoadLayersCountsOnlyProjectedLayerSections) {
  FakeSections sections;
  // Kept to be registered again at the end, because the fake is a local object of this test.
  IGraphicSectionModels* before = GraphicSectionModels();
  RegisterGraphicSectionModels(&sections);
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  auto so = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  so->SetBrushSign(4, 0x0000FF);
  // Only Sand and Clay may load. Header has no layer prefix, and layer_lower has it in lower case.
  // The fake would turn One into a single point, which makes no line, so it is LoadLayers that
  // drops it. Bad has two lines, but the fake refuses it for its first one.
  const String data =
      u"[Header]\r\nx=1\r\n"
      u"[LAYER_Sand]\r\n0 0 10\r\n10 0 9\r\n20 0 8\r\n"
      u"[LAYER_One]\r\n0 0 1\r\n"
      u"[layer_lower]\r\n0 0 1\r\n1 1 1\r\n"
      u"[LAYER_Bad]\r\nunprojectable\r\n1 1 1\r\n"
      u"[LAYER_Clay]\r\n0 0 5\r\n5 0 5\r\n";
  // Indexed by the position of a section in the text, skipped ones included: Header is 0, Sand 1,
  // One 2, layer_lower 3, Bad 4 and Clay 5, hence six entries. An entry may come without a sign,
  // as for Clay.
  std::vector<TSClass_Graphic::TSectionLayerInfo> infos(6);
  infos[1] = {u"Sand", so.get()};
  infos[5] = {u"Clay", nullptr};
  EXPECT_EQ(doc->LoadLayers(data, &infos), 2);
  const TSClass_GraphicObjects* objects = doc->GraphicObjects();
  ASSERT_EQ(objects->Count(), 2);
  auto* sand = objects->Element(0)->As<TSClass_DrawPolyLine>();
  auto* clay = objects->Element(1)->As<TSClass_DrawPolyLine>();
  ASSERT_TRUE(sand && clay);
  EXPECT_EQ(sand->Basic()->ElementName(), u"Sand");
  EXPECT_EQ(sand->PolyPoints()->Count(), 3);
  EXPECT_EQ(sand->SignOutLinePair()->MainSignIndex(), 4);
  EXPECT_TRUE(sand->IsFixed());
  EXPECT_EQ(clay->Basic()->ElementName(), u"Clay");

  sections.HasPoints = false;
  EXPECT_EQ(doc->LoadLayers(data, nullptr), 0) << "a section without points loads nothing";
  RegisterGraphicSectionModels(before);
}

// Builds a layer sign with one main sign; MainSignsC is set to 1 to match the single entry filled
// in.
TLayerSign OneSign(int32_t index) {
  TLayerSign sign;
  sign.MainSigns[0].Index = index;
  sign.MainSigns[0].Quantity = 1;
  sign.MainSigns[0].SignColor = 0x102030;
  sign.MainSignsC = 1;
  return sign;
}

TEST_F(SectionHelpersTest, TheConnectionSignFollowsTheEnds) {
  // lastTab and lastSign describe the second item, while the first one has table geo and sign 5 in
  // each case. A merge keeps sign 5 with intensity 3 and puts sign 7 beside it. Otherwise sign 5
  // stands alone with intensity 1, and main2 is 0.
  struct Case {
    const char* name;
    const char16_t* lastTab;
    int32_t lastSign;
    uint16_t main2;
    uint8_t intensity1;
  } const cases[] = {
      {"same table, other sign: merged", u"geo", 7, 7, 3},
      {"same table and sign: the first's", u"GEO", 5, 0, 1},
      {"other table: the first's", u"other", 7, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSO_SectionTool tool;
    auto sign = TS_Stavix::CreateRoot<TSClass_GraphicSign>();
    TSO_SectionToolItem first = Item(100, 100, 200, 200), last = Item(500, 100, 600, 200);
    first.SignTab = u"geo";
    first.LayerSign = OneSign(5);
    last.SignTab = c.lastTab;
    last.LayerSign = OneSign(c.lastSign);
    tool.AddItem(first);
    EXPECT_FALSE(tool.PrepareConnection(*sign)) << "one item";
    tool.AddItem(last);
    // Set beforehand so that the check after the call can tell that PrepareConnection clears it.
    tool.AutoFillOK = true;
    ASSERT_TRUE(tool.PrepareConnection(*sign));
    EXPECT_FALSE(tool.AutoFillOK);
    EXPECT_EQ(sign->SignDefs()->SignTab(), u"geo");
    EXPECT_EQ(sign->SignDefs()->SignType(), FTSL_Vector);
    // MainSign counts from 1, whereas OneSign fills MainSigns from 0, so this is the sign of the
    // first item.
    EXPECT_EQ(sign->SignDefs()->MainSign(1)->Index(), 5);
    EXPECT_EQ(sign->SignDefs()->MainSign(1)->Intensity(), c.intensity1);
    EXPECT_EQ(sign->SignDefs()->MainSign(2)->Index(), c.main2);
  }
}

// A column that picks a layer rectangle when the point lies inside it.
class PickingColumn final : public TestLayoutElement, public ISectionToolLayerPick {
  STAVIX_CLASS(PickingColumn, TestLayoutElement)
 public:
  // Counts the question even when the point misses, so that the test can see who was asked. All
  // four edges belong to the rectangle. On a hit the column itself adds the item to the document's
  // tool, and the result only reports that it did.
  bool FindSectionToolLayer(TSClass_Graphic& Graphic, TPoint P, bool) override {
    ++Asked;
    if (P.X < ExtR.Left || P.X > ExtR.Right || P.Y < ExtR.Top || P.Y > ExtR.Bottom) return false;
    TSO_SectionToolItem item;
    item.GraphicElement = this;
    item.RightInfo.RightRect = ExtR;
    Graphic.SectionTool.AddItem(item);
    return true;
  }
  int Asked = 0;
};
STAVIX_IMPLEMENT_CLASS(PickingColumn, TestLayoutElement)

TSClass_GraphicElementar* AddTestGroup(TSClass_GraphicObjects& to) {
  // The flag is static, so PickingColumn is registered on the first call only and later calls just
  // add a group.
  static std::once_flag once;
  std::call_once(once, [] { RegisterStavixClass(PickingColumn::StaticClassInfo(), 62691); });
  return AddTestElement<TestLayoutGroup>(to, SLOT_EGroup, u"G", 1);
}

TEST_F(SectionHelpersTest, TheSectionToolAsksTheColumnsOfEveryGroup) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  TSClass_GraphicObjects* objects = doc->GraphicObjects();
  std::vector<PickingColumn*> columns;
  // Group 0 covers x 0 to 500 and group 1 covers x 1000 to 1500. A point at x = 100 therefore hits
  // both columns of the first group and none of the second, and x = 700 falls into the gap.
  for (int g = 0; g < 2; ++g) {
    auto* group = AddTestGroup(*objects);
    for (int c = 0; c < 2; ++c) {
      auto* column = static_cast<PickingColumn*>(
          TSClass_GraphicObjects::GroupMembers(group)->AddClassToCollection(PickingColumn::StaticClassInfo()));
      column->SetElementPosition(1000 * g, 0, 500, 500);  // both columns of a group overlap
      // Follows the position, since the pick compares the point with ExtR and not with the
      // position itself.
      column->SetExtention();
      columns.push_back(column);
    }
  }
  // Filled with arbitrary values, so the empty rectangle expected afterwards must have been
  // written by the search.
  TRect update{1, 2, 3, 4};
  EXPECT_TRUE(doc->FindSectionToolLayer(TPoint{100, 100}, false, update));
  EXPECT_EQ(update, TRect{});
  EXPECT_EQ(doc->SectionTool.Items().size(), 1u) << "the first column of the group ends its search";
  // A hit ends the search in its own group only: column 0 hits and column 1 is not asked, yet both
  // columns of the second group are asked and miss.
  EXPECT_EQ((std::vector<int>{columns[0]->Asked, columns[1]->Asked, columns[2]->Asked, columns[3]->Asked}),
            (std::vector<int>{1, 0, 1, 1}));
  // A miss returns false but keeps the earlier pick, which the drawing below still shows.
  EXPECT_FALSE(doc->FindSectionToolLayer(TPoint{700, 100}, false, update));

  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  const TWO_System world = TWO_System::CreatePage(2100, 2970);
  doc->ShowSelectedSectionToolLayers(dc, world);
  // Only rectangle records are counted, and the one picked layer has to give four of them.
  int handles = 0;
  for (const gfx::TRecord& r : dc.Recording().Records) handles += r.Kind == gfx::RecordKind::Rectangle ? 1 : 0;
  EXPECT_EQ(handles, 4) << dc.Recording().Dump();
  doc->ResetSectionTool();
  gfx::RecordingDC none(TRect{0, 0, 2100, 2970});
  doc->ShowSelectedSectionToolLayers(none, world);
  EXPECT_TRUE(none.Recording().Records.empty());
}

TEST_F(SectionHelpersTest, WithoutSectionModelsTheQuestionsAnswerNone) {
  IGraphicSectionModels* before = GraphicSectionModels();
  // With null registered the document has to answer by itself: the questions get a no, and
  // FinishSections succeeds because there is nothing to finish.
  RegisterGraphicSectionModels(nullptr);
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  EXPECT_FALSE(doc->SectionRunning());
  EXPECT_FALSE(doc->HasUseFullSubSections());
  EXPECT_FALSE(doc->MustShowFinishSectionDialog());
  EXPECT_TRUE(doc->FinishSections());
  EXPECT_EQ(doc->FindSectionByLayer(3), nullptr);
  // Preset, because a name that cannot be found has to leave the argument unchanged.
  String name = u"kept";
  doc->CheckElementInSectionSceneName(3, 1, name);
  EXPECT_EQ(name, u"kept");
  EXPECT_FALSE(doc->DATA_JoinLocationFirstFrame(SLSCon_Empty, nullptr, 0, nullptr, String())) << "no frame";
  RegisterGraphicSectionModels(before);
}

TEST_F(SectionHelpersTest, TheLayerPreviewIsABackgroundAndAFrame) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  // Added beforehand to show that the preparation clears the document: two objects are expected
  // below, not three.
  AddTestGroup(*doc->GraphicObjects());
  doc->LayerPreview_Prepare();
  EXPECT_EQ(doc->GetPageSizeX(), 200);
  EXPECT_EQ(doc->GetPageSizeY(), 202);
  const TSClass_GraphicObjects* objects = doc->GraphicObjects();
  ASSERT_EQ(objects->Count(), 2);
  EXPECT_EQ(objects->Element(0)->Basic()->Ident(), SLOT_Rectangle);
  EXPECT_EQ(objects->Element(0)->ExtR, (TRect{0, 0, 200, 200}));
  EXPECT_EQ(objects->Element(1)->Basic()->Ident(), SLOT_SObjectFrame);
  // an object without type definitions gives the frame no location
  auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  doc->LayerPreview_Init(*object, u"LOG", 1);
  auto* frame = objects->Element(1)->As<TSClass_SObjectFrame>();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GroupScaleParams()->Scale(), 100u);
  EXPECT_EQ(frame->FrameParams()->ConnectionType(), SLSCon_Data);
  EXPECT_EQ(doc->DATA_GetLocationFirstFrame(), nullptr);
  // True although the location is null before and after: the result tells that there is a frame to
  // join, unlike in the test above, where the document has none.
  EXPECT_TRUE(doc->DATA_JoinLocationFirstFrame(SLSCon_Empty, nullptr, 0, nullptr, String()));
  EXPECT_EQ(doc->DATA_GetLocationFirstFrame(), nullptr);
  // without a log column (and its location) the change only recalculates
  doc->LayerPreview_Change(*object, u"LAYERS", u"LOG", nullptr, 0, 1);
  // Read after LayerPreview_Change has returned, so it shows that the change leaves no running
  // state behind.
  EXPECT_FALSE(doc->LayerPreviewRunning());
  EXPECT_EQ(doc->LayerPreview_GetMacro(1), String());
}

}  // namespace
}  // namespace stavix
