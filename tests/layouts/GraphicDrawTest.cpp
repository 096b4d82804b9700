/*
 * Drives a TSClass_Graphic through calculation, drawing, page counting and data binding with
 * elements that record what is asked of them. DrawTestBox counts calls and draws one rectangle,
 * DrawTestFrame logs its data requests as short words, and DrawTestResult plays a query result
 * whose objects can be refused, missing or throwing. The fixture supplies an empty layout with a
 * page of 2100 by 2970. Table-driven tests call SetUp again for a case to get a fresh document,
 * after which element pointers from the earlier one must not be used.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_StringList.h"
#include "projectstore/ADC_OBJ.h"
#include "graphics/GfxRecording.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_Layer.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_PaperSizes.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicDraw.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicOutput.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "LayoutTestElements.h"

namespace stavix {

// An element that records its calculations and draws its box through the world.
class DrawTestBox : public TestLayoutElement {
  STAVIX_CLASS(DrawTestBox, TestLayoutElement)
 public:
  // Counts before it may throw, so a failing call is counted too. The primary flag has to be
  // sampled here, because the document drops it again when the calculation ends.
  void CalcDraw(gfx::DeviceContext* CalcDC) override {
    ++CalcCount;
    SawDevice = CalcDC != nullptr;
    const IGraphicElementDocument* doc = GetParentGraphic();
    SawPrimary = doc && doc->Q4_PrimaryCalc();
    if (Fail) throw std::runtime_error("calculation failed");
  }
  // Notes the clip rectangle the document passed down and lets World turn the box from page units
  // into device units. Without a device the call is still counted but nothing is drawn.
  bool CheckDraw(gfx::DeviceContext* DrawDC, IGrfExpGroup*, const TWO_System& World, TSL_DrawOptions& opt,
                 const TSL_RenderSettings&) override {
    ++DrawCount;
    LastClip = opt.ClipRect;
    if (DrawDC) World.Rectangle(*DrawDC, Box);
    return true;
  }
  void BuildGraphicSubElements() override { ++BuildCount; }
  // Breaking off leaves a copy of the box in the destination.
  bool BreakOff(TS_Stavix* Destination, uint8_t Layer) override {
    if (!CanBreakOff) return false;
    auto* copy = AddTestElement<TestLayoutElement>(*static_cast<TSClass_GraphicObjects*>(Destination), SLOT_ESCText,
                                                   u"Broken", Layer);
    (void)copy;
    return true;
  }
  bool CanBreakOff = false;
  // A box without a link name matches nothing, not even a search for an empty name.
  bool Link_IsLinkedTo(StringView name) const override { return !LinkedTo.empty() && SameText(name, LinkedTo); }
  int CalcCount = 0;
  int BuildCount = 0;
  bool SawDevice = false;
  bool SawPrimary = false;
  bool Fail = false;
  // Covers exactly the fixture's page, so the recorded rectangle shows where the whole page ended
  // up.
  TRect Box{0, 0, 2100, 2970};
  TRect LastClip;
  String LinkedTo;
};
inline STAVIX_IMPLEMENT_CLASS(DrawTestBox, TestLayoutElement)

// A single- or multi-object frame that logs what the document asks of it.
class DrawTestFrame : public TestLayoutGroup, public ILayoutObjectFrame {
  STAVIX_CLASS(DrawTestFrame, TestLayoutGroup)
 public:
  // The plus sign keeps the two kinds of clearing apart in the log: with refresh and without.
  void ClearData(bool Refresh) override { Log.push_back(Refresh ? "clear+" : "clear"); }
  void RefreshData(bool) override { Log.push_back("refresh"); }
  void DataFromSOM(TS_Stavix*) override { Log.push_back("som"); }
  void DataFromSQResult(ILayoutObjectResult& r, TS_Stavix*, bool, TS_Stavix*) override {
    Log.push_back("result " + std::to_string(r.Count()));
  }
  void CheckExecuteMasterFrameQuery() override { Log.push_back("master"); }
  void SetFlexPageCount(int32_t) override {}
  // True stands for a frame bound to its own database, which the document then leaves out when
  // handing out objects.
  bool CheckAssignSOMDB(TS_Stavix*) override { return FixedDatabase; }
  void ConnectToObject(ILayoutObjectResult&, int32_t index, TS_Stavix*) override {
    // Logs the index of the object in the result, not that of the frame, so a log tells which
    // object a frame received.
    Log.push_back("link " + std::to_string(index));
  }
  void SetEmpty() override { Log.push_back("empty"); }
  // The document takes its page count from the largest value its elements report; tests set Pages
  // to steer it.
  int32_t GetPageC() const override { return Pages; }
  std::vector<std::string> Log;
  bool FixedDatabase = false;
  int32_t Pages = 1;
};
inline STAVIX_IMPLEMENT_CLASS(DrawTestFrame, TestLayoutGroup)

namespace {

// A result of named objects; the condition "accept" accepts the listed ones.
class DrawTestResult : public ILayoutObjectResult {
 public:
  explicit DrawTestResult(int32_t n) : count_(n) {}
  int32_t Count() const override { return count_; }
  String ObjectName(int32_t i) const override { return u"B" + FromUtf8(std::to_string(i)); }
  bool OpenObjectProject(int32_t i) override { return !MissingProject.count(i); }
  // The condition text is ignored and the index alone decides. Throws is looked up before Refused,
  // so an index in both sets throws.
  bool EvaluateCondition(int32_t i, const String&) override {
    if (Throws.count(i)) throw std::runtime_error("bad condition");
    return !Refused.count(i);
  }
  std::set<int32_t> MissingProject, Refused, Throws;

 private:
  int32_t count_;
};

class GraphicDrawTest : public ::testing::Test {
 protected:
  // Runs before each test and again inside some loops. Registration therefore sits behind a once
  // flag, while the document is created anew on each call.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterLayoutTestClasses();
    static std::once_flag once;
    std::call_once(once, [] {
      RegisterStavixClass(DrawTestBox::StaticClassInfo(), 62611);
      RegisterStavixClass(DrawTestFrame::StaticClassInfo(), 62612);
    });
    doc_ = TS_Stavix::CreateRoot<TSClass_Graphic>();
    doc_->SetIsLayout(true);
    // The proportion 2100 to 2970 is the basis of the fitted sizes expected further down, such as
    // 707 for a height of 1000.
    Page()->PageParams()->SetPageSizeX(2100);
    Page()->PageParams()->SetPageSizeY(2970);
  }
  TSClass_GraphicPage* Page() const { return doc_->GetGraphicPageClass(); }
  TSClass_GraphicObjects& Objects() const { return *doc_->GraphicObjects(); }
  DrawTestBox* Box(const String& name = u"Box", uint8_t layer = 1) {
    return AddTestElement<DrawTestBox>(Objects(), SLOT_ESCText, name, layer);
  }
  DrawTestFrame* Frame(uint16_t kind, const String& name) {
    return AddTestElement<DrawTestFrame>(Objects(), kind, name, 1);
  }
  StavixPtr<TSClass_Graphic> doc_;
};

// The count is the maximum over the elements, not the sum: pages 1, 3 and 2 give 3.
TEST_F(GraphicDrawTest, PageCountFollowsTheElements) {
  struct Case {
    std::vector<int32_t> ElementPages;
    int32_t ActiveBefore, Count, ActiveAfter;
  };
  const Case cases[] = {
      {{}, 1, 1, 1},         // no elements: one page
      {{1, 3, 2}, 5, 3, 3},  // an active page beyond the count becomes the last
      {{4}, 2, 4, 2},        // an active page inside the count stays
      {{0, -2}, 1, 1, 1},    // never below one page
  };
  for (const Case& c : cases) {
    SetUp();
    for (int32_t pages : c.ElementPages) Box()->Pages = pages;
    Page()->ActiveGraphPage = c.ActiveBefore;
    // Starts on the same page as the active one, so a link map that is not updated shows up when
    // the active page moves.
    doc_->LinkMapItems().PageNumber = c.ActiveBefore;
    doc_->SetGRLPagesC();
    EXPECT_EQ(Page()->PageInformation.PageCount, c.Count);
    EXPECT_EQ(doc_->PageCount(), c.Count);
    EXPECT_EQ(Page()->ActiveGraphPage, c.ActiveAfter);
    // the link map shows the page that became active
    EXPECT_EQ(doc_->LinkMapItems().PageNumber, c.ActiveAfter);
  }
}

TEST_F(GraphicDrawTest, CalculationReachesEveryTopLevelElementAndRecountsPages) {
  DrawTestBox* a = Box(u"A");
  DrawTestBox* b = Box(u"B");
  b->Pages = 2;
  // Preset to something non-empty to show that a calculation resets the area collected for
  // updating.
  doc_->Q4_UpdRectNew = TRect{1, 1, 5, 5};
  doc_->CalcAllDraw();
  EXPECT_EQ(a->CalcCount, 1);
  EXPECT_EQ(b->CalcCount, 1);
  EXPECT_TRUE(a->SawDevice);  // a calculation context stands in for the device
  EXPECT_FALSE(a->SawPrimary);
  EXPECT_EQ(doc_->Q4_UpdRectNew, TRect{});
  EXPECT_EQ(doc_->PageCount(), 2);

  // Calculates again, this time as after loading. The box sees the primary flag during the call,
  // and the flag is gone once the call returns.
  doc_->CALC_Initialization();
  EXPECT_TRUE(a->SawPrimary);  // primary only while calculating after loading
  EXPECT_FALSE(doc_->Q4_PrimaryCalc());
}

// A failing element: the error reaches the caller after the page count is
// recomputed, the primary flag is dropped and the selection cleared.
TEST_F(GraphicDrawTest, FailingCalculationStillFinishes) {
  // Calculated before the failing box. Its three pages reach the page count only if the recount
  // still runs after the exception.
  Box(u"A")->Pages = 3;
  DrawTestBox* bad = Box(u"B");
  bad->Fail = true;
  DrawTestBox* after = Box(u"C");
  doc_->SetAllSelectionFlag(true);
  EXPECT_THROW(doc_->CALC_Initialization(), std::runtime_error);
  // The error ends the pass at the failing element; later ones are not calculated.
  EXPECT_EQ(after->CalcCount, 0);
  EXPECT_EQ(doc_->PageCount(), 3);
  EXPECT_FALSE(doc_->Q4_PrimaryCalc());
  EXPECT_EQ(doc_->CountSelectedOnlyDelAV(), 0);
}

// The page output calculates the document before it draws the pages.
TEST_F(GraphicDrawTest, LoadingCalculationForgetsTheDatabaseChoicesOfTheLayoutBefore) {
  // Remembers whether the application object was made here, so that it is freed at the end only in
  // that case and an existing one stays usable for others.
  const bool created = StavixApplication() == nullptr;
  TSClass_Databases* registry = (created ? CreateStavixApplication() : StavixApplication())->GetDatabases();
  // Both lists are filled so that emptying them is observable; choices made for one layout must
  // not be applied to the next one loaded.
  registry->CancelChooseRenameDatabases = {u"Gone"};
  registry->ChoosedRenameDatabases = {u"Old=New"};
  doc_->CALC_Initialization();
  EXPECT_TRUE(registry->CancelChooseRenameDatabases.empty());
  EXPECT_TRUE(registry->ChoosedRenameDatabases.empty());
  if (created) FreeStavixApplication();
}

TEST_F(GraphicDrawTest, PageOutputCalculatesFirst) {
  DrawTestBox* box = Box();
  box->Pages = 2;
  // The view works on the document it is given. Its calculation reaches the box, and its page
  // count of 2 is the one recounted by that calculation.
  TGraphicDocumentOutput view(*doc_);
  view.CalcAllDraw();
  EXPECT_EQ(box->CalcCount, 1);
  EXPECT_EQ(view.PageCount(), 2);
}


// Stretch drawing maps the page onto the rectangle (stretched, or centred
// with its proportion) and clips to the full page.
TEST_F(GraphicDrawTest, StretchDrawMapsThePageIntoTheRectangle) {
  struct Case {
    TRect Dest;
    bool Fit;
    TRect Device;  // the page box as recorded
  };
  // The recorded box ends one past the target's right and bottom edge, as 310 becoming 311. With
  // kept proportion a 1000 by 1000 target is limited by its height: the width is 1000 * 2100 /
  // 2970 = 707, the left margin (1000 - 707) / 2 = 146, and the right edge 146 + 707 + 1 = 854.
  const Case cases[] = {
      {{100, 100, 310, 397}, false, {100, 100, 311, 398}},
      {{0, 0, 1000, 2000}, false, {0, 0, 1001, 2001}},
      {{0, 0, 1000, 1000}, true, {146, 0, 854, 1001}},
  };
  for (const Case& c : cases) {
    SetUp();
    DrawTestBox* box = Box();
    gfx::RecordingDC dc(c.Dest);
    TSL_ExtendedDrawOptions options;
    options.KeepAspect = c.Fit;
    // A tiny clip that must be replaced by the full page; were it kept, most of the page would be
    // left out.
    options.DrawOptions.ClipRect = TRect{5, 5, 6, 6};
    TRect dest = c.Dest;
    EXPECT_TRUE(doc_->DrawStavixClass(dc, 96, dest, c.Dest, &options));
    EXPECT_EQ(box->LastClip, (TRect{0, 0, 2100, 2970}));
    std::vector<TRect> rects;
    // Picks the rectangles out of the recording, which may also hold records of other kinds.
    for (const gfx::TRecord& r : dc.Recording().Records)
      if (r.Kind == gfx::RecordKind::Rectangle) rects.push_back(TRect{r.I[0], r.I[1], r.I[2], r.I[3]});
    ASSERT_EQ(rects.size(), 1u) << dc.Recording().Dump();
    EXPECT_EQ(rects[0], c.Device) << dc.Recording().Dump();
  }
}

TEST_F(GraphicDrawTest, OtherDrawOptionsDrawNothing) {
  DrawTestBox* box = Box();
  gfx::RecordingDC dc(TRect{0, 0, 100, 100});
  // Options of the general type are no drawing request, and neither is null: both calls return
  // false before an element is asked or anything is recorded.
  TSL_ExtendedOptions other;
  TRect dest{0, 0, 100, 100};
  EXPECT_FALSE(doc_->DrawStavixClass(dc, 96, dest, dest, &other));
  EXPECT_FALSE(doc_->DrawStavixClass(dc, 96, dest, dest, nullptr));
  EXPECT_EQ(box->DrawCount, 0);
  EXPECT_TRUE(dc.Recording().Records.empty());
  // preparing without options is the calculation after loading; with options
  // nothing. A host holds the document as an object base.
  TS_Stavix& asBase = *doc_;
  // The null case has opposite meanings: for drawing it means nothing to do, for preparing it asks
  // for the full calculation.
  asBase.PrepareDrawStavixClass(&other);
  EXPECT_EQ(box->CalcCount, 0);
  asBase.PrepareDrawStavixClass(nullptr);
  EXPECT_EQ(box->CalcCount, 1);
  TSL_ExtendedDrawOptions draw;
  EXPECT_TRUE(asBase.DrawStavixClass(dc, 96, dest, dest, &draw));
  EXPECT_EQ(box->DrawCount, 1);
}

TEST_F(GraphicDrawTest, PageExtents) {
  EXPECT_EQ(doc_->GetFullPageRect(), (TRect{0, 0, 2100, 2970}));
  EXPECT_EQ(doc_->GetMaxExtend(), 2970);
  int32_t W = 0, DPM = 0, H = 0;
  // The longer side gets the given 1000 and the other 1000 * 2100 / 2970 = 707. The third figure
  // is 1000 * 10000 / 2970 = 3367, cut to a whole number.
  doc_->GetMaxExtendSize(1000, W, DPM, H);
  EXPECT_EQ(W, 707);
  EXPECT_EQ(H, 1000);
  EXPECT_EQ(DPM, 3367);
  int32_t l = 0, t = 0, r = 1000, b = 1000;
  // The rectangle passed in is narrowed in place to the page's proportion and centred: 146 on the
  // left and 146 + 707 = 853 on the right, without the extra unit seen when drawing.
  doc_->GetFittedGraphicRect(l, t, r, b);
  EXPECT_EQ((TRect{l, t, r, b}), (TRect{146, 0, 853, 1000}));
}

TEST_F(GraphicDrawTest, LayerCountsIncludeGroupMembers) {
  TSClass_Layers* layers = doc_->GraphicLayers()->Layers();
  layers->LayerNeeded(u"Frame");
  layers->LayerNeeded(u"Text");
  const uint8_t frameNo = layers->FindLayer(u"Frame")->Number();
  const uint8_t textNo = layers->FindLayer(u"Text")->Number();
  Box(u"A", frameNo);
  // A group counts in its own layer as well as its members do in theirs. Text gets G and M1, Frame
  // gets A and M2, so both end at 2.
  auto* group = AddTestElement<TestLayoutGroup>(Objects(), SLOT_EGroup, u"G", textNo);
  AddTestElement(*group->Members(), SLOT_ESCText, u"M1", textNo);
  AddTestElement(*group->Members(), SLOT_ESCText, u"M2", frameNo);
  // A stale figure that must be reset before counting; adding to it would give 101.
  layers->FindLayer(u"Text")->ObjCount = 99;
  doc_->CountLayerElements(doc_->GraphicObjects());
  EXPECT_EQ(layers->FindLayer(u"Frame")->ObjCount, 2);
  EXPECT_EQ(layers->FindLayer(u"Text")->ObjCount, 2);
}

// Distributing a result over single-object frames: tiling figures, the
// answer and the frame each object goes to.
TEST_F(GraphicDrawTest, ResultObjectsGoOnePerSingleFrame) {
  // One row states the result's size, the frames and the start object, then what the objects do,
  // and last the expected answer, logs and page figures.
  struct Case {
    const char* Name;
    int32_t Objects, Frames, Start;
    std::set<int32_t> Missing, Refused, Throws;
    bool StartOnly;
    const char16_t* Answer;
    std::vector<std::string> FrameLogs;  // the last entry of each frame's log
    int32_t MaxPages, CurrentPage, Checked, Valid, FirstValid;
  };
  // In the first row 7 objects over 3 frames need 3 pages, and starting at object 3 is page 3 / 3
  // + 1 = 2. Refused and missing objects use up no frame but count as checked: with object 1
  // refused, 0 and 2 are linked after 3 checks. An error in the condition accepts the object.
  // Frames left over are emptied. With the start object only, the same object fills the frames,
  // and if it is refused the first valid index is -1.
  const Case cases[] = {
      {"tiled", 7, 3, 3, {}, {}, {}, false, u"+B3+B4+B5", {"link 3", "link 4", "link 5"}, 3, 2, 3, 3, 3},
      {"refused passed over", 5, 2, 0, {}, {1}, {}, false, u"+B0+B2", {"link 0", "link 2"}, 3, 1, 3, 2, 0},
      {"missing project", 3, 2, 0, {0}, {}, {}, false, u"+B1+B2", {"link 1", "link 2"}, 2, 1, 3, 2, 1},
      {"evaluation error accepts", 2, 2, 0, {}, {}, {0}, false, u"+B0+B1", {"link 0", "link 1"}, 1, 1, 2, 2, 0},
      {"too few objects", 1, 3, 0, {}, {}, {}, false, u"+B0", {"link 0", "empty", "empty"}, 1, 1, 1, 1, 0},
      {"start object only", 4, 3, 1, {}, {}, {}, true, u"+B1", {"link 1", "link 1", "link 1"}, 2, 1, 1, 1, 1},
      {"start object refused", 4, 2, 1, {}, {1}, {}, true, u"", {"empty", "empty"}, 2, 1, 1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    auto* ext = doc_->GetChild<TSClass_GraphicExtConfig>(11);
    ASSERT_NE(ext, nullptr);
    ext->SetLayoutOverviewConfiguration(true);
    // Some condition has to be set, otherwise the result is never asked to evaluate one. Its
    // wording does not matter to DrawTestResult.
    ext->LayoutOverviewConfig()->SetObjectCondition(u"[DEPTH] > 10");
    std::vector<DrawTestFrame*> frames;
    for (int i = 0; i < c.Frames; ++i) frames.push_back(Frame(SLOT_SObjectFrame, u"F"));
    DrawTestResult result(c.Objects);
    result.MissingProject = c.Missing;
    result.Refused = c.Refused;
    result.Throws = c.Throws;
    // Page 4 on both sides makes the return to page 1 visible after binding.
    Page()->ActiveGraphPage = 4;
    doc_->LinkMapItems().PageNumber = 4;
    doc_->IsBadGraph = false;
    EXPECT_EQ(doc_->AssignSOMObjects(nullptr, result, nullptr, c.Start, c.StartOnly), String(c.Answer));
    for (size_t i = 0; i < frames.size(); ++i) {
      // Must hold before back() is called, which is undefined on an empty log.
      ASSERT_FALSE(frames[i]->Log.empty());
      // Just the last entry counts, since a frame may have logged other requests before it was
      // linked or emptied.
      EXPECT_EQ(frames[i]->Log.back(), c.FrameLogs[i]) << "frame " << i;
    }
    const TSL_PageInformation& info = Page()->PageInformation;
    EXPECT_EQ(info.Tiled_SingleFrameCount, c.Frames);
    EXPECT_EQ(info.Tiled_SOMObjectCount, c.Objects);
    EXPECT_EQ(info.Tiled_ObjectStartIndex, c.Start);
    EXPECT_EQ(info.Tiled_MaxPageCount, c.MaxPages);
    EXPECT_EQ(info.Tiled_CurrentPage, c.CurrentPage);
    EXPECT_EQ(info.QVPrint_CheckedSOMObjects, c.Checked);
    EXPECT_EQ(info.QVPrint_ValidSOMObjects, c.Valid);
    EXPECT_EQ(info.QVPrint_FirstValidSOMObject, c.FirstValid);
    EXPECT_EQ(Page()->ActiveGraphPage, 1);
    EXPECT_EQ(doc_->LinkMapItems().PageNumber, 1);
    // Handing out objects changes what is shown, not the layout itself, so the changed flag stays
    // down.
    EXPECT_FALSE(doc_->IsBadGraph);
  }
}

// Without an overview condition every object is taken; a frame on a fixed
// database keeps its own data; multi-object frames take the whole result.
TEST_F(GraphicDrawTest, ResultBindingVariants) {
  DrawTestFrame* fixed = Frame(SLOT_SObjectFrame, u"Fixed");
  // The frame keeps its data and uses up no object: the free frame behind it still receives object
  // 0, and the fixed one is not even cleared.
  fixed->FixedDatabase = true;
  DrawTestFrame* free = Frame(SLOT_SObjectFrame, u"Free");
  DrawTestResult result(2);
  result.Refused = {0};  // not consulted: no condition
  EXPECT_EQ(doc_->AssignSOMObjects(nullptr, result, nullptr, 0, false), u"+B0");
  EXPECT_TRUE(fixed->Log.empty());
  EXPECT_EQ(free->Log, (std::vector<std::string>{"link 0"}));

  SetUp();
  // With a multi-object frame in the layout the answer is this description and not a list of
  // object names, and the single-object frame is not asked for anything.
  doc_->SetDescription(u"Overview");
  DrawTestFrame* single = Frame(SLOT_SObjectFrame, u"S");
  DrawTestFrame* multi = Frame(SLOT_MObjectFrame, u"M");
  multi->Pages = 4;
  DrawTestResult all(5);
  EXPECT_EQ(doc_->AssignSOMObjects(nullptr, all, nullptr, 0, false), u"Overview");
  // The order matters: the frame has the result before its master query is checked.
  EXPECT_EQ(multi->Log, (std::vector<std::string>{"result 5", "master"}));
  EXPECT_TRUE(single->Log.empty());
  EXPECT_EQ(doc_->PageCount(), 4);
}

// Binding data ends with the page count and does not mark the document changed.
TEST_F(GraphicDrawTest, DataBindingKeepsTheChangedFlag) {
  DrawTestFrame* s1 = Frame(SLOT_SObjectFrame, u"S1");
  DrawTestFrame* s2 = Frame(SLOT_SObjectFrame, u"S2");
  DrawTestFrame* m = Frame(SLOT_MObjectFrame, u"M");
  Box();
  // Both starting values are tried, as a call that sets the flag and one that clears it would each
  // be missed by one of them.
  for (bool bad : {false, true}) {
    for (DrawTestFrame* f : {s1, s2, m}) f->Log.clear();
    doc_->IsBadGraph = bad;
    s2->Pages = 2;
    doc_->SetObjectToFirstFrame(nullptr);
    // Frames are cleared before new data arrives. The object then goes to the first single-object
    // frame and to the multi-object frame, while the second single-object frame stays empty.
    EXPECT_EQ(s1->Log, (std::vector<std::string>{"clear", "som"}));
    EXPECT_EQ(s2->Log, (std::vector<std::string>{"clear"}));
    EXPECT_EQ(m->Log, (std::vector<std::string>{"clear", "som"}));
    EXPECT_EQ(doc_->PageCount(), 2);
    // Lowered before the next call, so the count of 1 proves that clearing recounts the pages.
    s2->Pages = 1;
    // documents read for the old objects are not kept for the next ones
    ASSERT_NE(doc_->GraphADCObjectsCache()->AddDistinctADCObjects(u"PRJ001", u"INV1"), nullptr);
    doc_->DATA_ClearObjects();
    // Clearing on request passes the refresh flag, unlike the clearing before a new assignment
    // above.
    EXPECT_EQ(s2->Log.back(), "clear+");
    EXPECT_EQ(doc_->PageCount(), 1);
    EXPECT_EQ(doc_->GraphADCObjectsCache()->Count(), 0);
    DrawTestResult r(3);
    doc_->SetQueryResultToLayout(r);
    EXPECT_EQ(s1->Log.back(), "result 3");
    // Its last entry is still the earlier clearing: a query result goes to the first single-object
    // frame only.
    EXPECT_EQ(s2->Log.back(), "clear+");
    EXPECT_EQ(m->Log.back(), "result 3");
    EXPECT_EQ(doc_->IsBadGraph, bad);
  }
}

TEST_F(GraphicDrawTest, HooksOfOtherSubsystems) {
  // legends are found among the members of top-level groups only
  DrawTestBox* topLegend = AddTestElement<DrawTestBox>(Objects(), SLOT_Legend, u"L0", 1);
  topLegend->LinkedTo = u"Map";
  auto* group = AddTestElement<TestLayoutGroup>(Objects(), SLOT_EGroup, u"G", 1);
  DrawTestBox* other = AddTestElement<DrawTestBox>(*group->Members(), SLOT_ESCText, u"T", 1);
  other->LinkedTo = u"Map";
  DrawTestBox* legend = AddTestElement<DrawTestBox>(*group->Members(), SLOT_Legend, u"L1", 1);
  legend->LinkedTo = u"Map";
  // The capitals show that the link name is compared without regard to case.
  EXPECT_EQ(doc_->LEGEND_FindLinkedTo(u"MAP"), legend);
  EXPECT_EQ(doc_->LEGEND_FindLinkedTo(u"Chart"), nullptr);

  // sub-elements are built only in a sample-description layout, by every element
  doc_->PEN_BuildGraphicSubElements();
  EXPECT_EQ(legend->BuildCount, 0);
  doc_->SetIsSampleDescriptionLayout(true);
  doc_->PEN_BuildGraphicSubElements();
  EXPECT_EQ(topLegend->BuildCount, 1);
  EXPECT_EQ(legend->BuildCount, 1);
  EXPECT_EQ(other->BuildCount, 1);

  doc_->ExceptionStack = {u"one", u"two"};
  doc_->EXCEPTION_ClearStack();
  EXPECT_TRUE(doc_->ExceptionStack.empty());

  // Depends on a parameter kept in the document's child 11 and is evaluated at the call, so
  // setting the value afterwards takes effect at once.
  EXPECT_FALSE(doc_->AdHocSpecialFunctionVOZEGeothermic());
  auto* ext = doc_->GetChild<TSClass_GraphicExtConfig>(11);
  ext->GraphicExtParameters()->SetValue(u"SpecialFunction", u"dozezodidezozo");
  EXPECT_TRUE(doc_->AdHocSpecialFunctionVOZEGeothermic());

  doc_->IsBadGraph = false;
  // Changing the descriptor counts as a change to the document, unlike binding data.
  doc_->ATTRIBUTES_ChangeLTPDescriptor(u"LGRBSTV2");
  EXPECT_TRUE(doc_->IsBadGraph);
}

TEST_F(GraphicDrawTest, LegendBreakOff) {
  auto* group = AddTestElement<TestLayoutGroup>(Objects(), SLOT_EGroup, u"G", 1);
  DrawTestBox* refuses = AddTestElement<DrawTestBox>(*group->Members(), SLOT_Legend, u"L1", 2);
  DrawTestBox* legend = AddTestElement<DrawTestBox>(*group->Members(), SLOT_Legend, u"L2", 3);
  legend->CanBreakOff = true;
  doc_->IsBadGraph = false;
  // A refusal changes nothing: no changed flag, and the group keeps both members.
  EXPECT_FALSE(doc_->LEGEND_BreakOff(refuses));
  EXPECT_FALSE(doc_->IsBadGraph);
  EXPECT_EQ(group->Members()->Count(), 2);
  // The legend leaves its group here, so its pointer is not used after this call.
  EXPECT_TRUE(doc_->LEGEND_BreakOff(legend));
  EXPECT_TRUE(doc_->IsBadGraph);
  ASSERT_EQ(group->Members()->Count(), 2);  // the legend went, its parts came
  EXPECT_EQ(group->Members()->Element(0), refuses);
  // The new part is appended behind the remaining legend and takes layer 3 from the legend it
  // replaces, not from the group.
  EXPECT_EQ(group->Members()->Element(1)->Basic()->ElementName(), u"Broken");
  EXPECT_EQ(group->Members()->Element(1)->Basic()->Layer(), 3);
  EXPECT_FALSE(doc_->LEGEND_BreakOff(nullptr));
}

// Refreshing data reaches the top-level frames and recounts the pages.
TEST_F(GraphicDrawTest, RefreshingFramesRecountsPages) {
  DrawTestFrame* s = Frame(SLOT_SObjectFrame, u"S");
  DrawTestFrame* m = Frame(SLOT_MObjectFrame, u"M");
  m->Pages = 3;
  doc_->RefreshData();
  EXPECT_EQ(s->Log, (std::vector<std::string>{"refresh"}));
  EXPECT_EQ(m->Log, (std::vector<std::string>{"refresh"}));
  EXPECT_EQ(doc_->PageCount(), 3);
  m->Pages = 1;
  // The full recalculation refreshes the frames once more, giving the second log entry, and the
  // page count drops with the frame's pages.
  doc_->FullReCalculation(true);
  EXPECT_EQ(m->Log.size(), 2u);
  EXPECT_EQ(doc_->PageCount(), 1);
}

TEST_F(GraphicDrawTest, InvalidAreaJoinsOldAndNewRectangles) {
  // Maps 2100 by 2970 page units onto 210 by 297 device units, so device values are a tenth of the
  // page values.
  const TWO_System screen(0, 2970, 2100, 0, 0, 297, 210, 0, false, FitType::UnFit);
  struct Case {
    TRect Old, New, Device;
  };
  // Empty rectangles are left out of the union; otherwise the third row would begin at 0 and not
  // at 100. In the last row the union is (100, 0, 1100, 200), which becomes (10, 0, 110, 20).
  const Case cases[] = {
      {{}, {}, {}},
      {{100, 100, 200, 200}, {}, {10, 10, 20, 20}},
      {{}, {1000, 0, 1100, 50}, {100, 0, 110, 5}},
      {{100, 100, 200, 200}, {1000, 0, 1100, 50}, {10, 0, 110, 20}},
  };
  for (const Case& c : cases) {
    doc_->Q4_UpdRectOld = c.Old;
    doc_->Q4_UpdRectNew = c.New;
    EXPECT_EQ(doc_->CalcInvRgn(screen), c.Device);
  }
}

// Loading a layout calculates its elements as after loading.
TEST_F(GraphicDrawTest, LoadingCalculatesTheLayout) {
  Box(u"A");
  Box(u"B");
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("stavix-draw-" + std::to_string(::getpid()) + ".slo")).string();
  doc_->SaveToFile(FromUtf8(file));
  auto loaded = TS_Stavix::CreateRoot<TSClass_Graphic>();
  loaded->LoadFromFileExt(FromUtf8(file));
  // Deleted before the checks, so a failing assertion leaves no file behind.
  std::filesystem::remove(file);
  ASSERT_EQ(loaded->GraphicObjects()->Count(), 2);
  for (int i = 0; i < 2; ++i) {
    // Works because SetUp registered DrawTestBox; an unregistered class would not come back as a
    // box.
    auto* box = dynamic_cast<DrawTestBox*>(loaded->GraphicObjects()->Element(i));
    ASSERT_NE(box, nullptr);
    // Exactly one pass: loading must neither skip the calculation nor repeat it, and the pass runs
    // with the primary flag set.
    EXPECT_EQ(box->CalcCount, 1);
    EXPECT_TRUE(box->SawPrimary);
  }
  EXPECT_FALSE(loaded->Q4_PrimaryCalc());
  EXPECT_EQ(loaded->PageCount(), 1);
}

}  // namespace
}  // namespace stavix
