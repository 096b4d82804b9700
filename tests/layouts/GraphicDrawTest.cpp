#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/StavixMessages.h"
#include "graphics/GfxRecording.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_Layer.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_PaperSizes.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicDraw.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicOutput.h"
#include "LayoutTestElements.h"

namespace stavix {

// An element that records its calculations and draws its box through the world.
class DrawTestBox : public TestLayoutElement {
  STAVIX_CLASS(DrawTestBox, TestLayoutElement)
 public:
  void CalcDraw(gfx::DeviceContext* CalcDC) override {
    ++CalcCount;
    SawDevice = CalcDC != nullptr;
    const IGraphicElementDocument* doc = GetParentGraphic();
    SawPrimary = doc && doc->Q4_PrimaryCalc();
    if (Fail) throw std::runtime_error("calculation failed");
  }
  bool CheckDraw(gfx::DeviceContext* DrawDC, IGrfExpGroup*, const TWO_System& World, TSL_DrawOptions& opt,
                 const TSL_RenderSettings&) override {
    ++DrawCount;
    LastClip = opt.ClipRect;
    if (DrawDC) World.Rectangle(*DrawDC, Box);
    return true;
  }
  void BuildGraphicSubElements() override { ++BuildCount; }
  bool Link_IsLinkedTo(StringView name) const override { return !LinkedTo.empty() && SameText(name, LinkedTo); }
  int CalcCount = 0;
  int BuildCount = 0;
  bool SawDevice = false;
  bool SawPrimary = false;
  bool Fail = false;
  TRect Box{0, 0, 2100, 2970};
  TRect LastClip;
  String LinkedTo;
};
inline STAVIX_IMPLEMENT_CLASS(DrawTestBox, TestLayoutElement)

// A single- or multi-object frame that logs what the document asks of it.
class DrawTestFrame : public TestLayoutGroup, public ILayoutObjectFrame {
  STAVIX_CLASS(DrawTestFrame, TestLayoutGroup)
 public:
  void ClearData(bool Refresh) override { Log.push_back(Refresh ? "clear+" : "clear"); }
  void RefreshData(bool) override { Log.push_back("refresh"); }
  void DataFromSOM(TS_Stavix*) override { Log.push_back("som"); }
  void DataFromSQResult(ILayoutObjectResult& r, TS_Stavix*, bool, TS_Stavix*) override {
    Log.push_back("result " + std::to_string(r.Count()));
  }
  void CheckExecuteMasterFrameQuery() override { Log.push_back("master"); }
  void SetFlexPageCount(int32_t) override {}
  bool CheckAssignSOMDB(TS_Stavix*) override { return FixedDatabase; }
  void ConnectToObject(ILayoutObjectResult&, int32_t index, TS_Stavix*) override {
    Log.push_back("link " + std::to_string(index));
  }
  void SetEmpty() override { Log.push_back("empty"); }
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
    doc_->SetGRLPagesC();
    EXPECT_EQ(Page()->PageInformation.PageCount, c.Count);
    EXPECT_EQ(doc_->PageCount(), c.Count);
    EXPECT_EQ(Page()->ActiveGraphPage, c.ActiveAfter);
  }
}

TEST_F(GraphicDrawTest, CalculationReachesEveryTopLevelElementAndRecountsPages) {
  DrawTestBox* a = Box(u"A");
  DrawTestBox* b = Box(u"B");
  b->Pages = 2;
  doc_->Q4_UpdRectNew = TRect{1, 1, 5, 5};
  doc_->CalcAllDraw();
  EXPECT_EQ(a->CalcCount, 1);
  EXPECT_EQ(b->CalcCount, 1);
  EXPECT_TRUE(a->SawDevice);  // a calculation context stands in for the device
  EXPECT_FALSE(a->SawPrimary);
  EXPECT_EQ(doc_->Q4_UpdRectNew, TRect{});
  EXPECT_EQ(doc_->PageCount(), 2);

  doc_->CALC_Initialization();
  EXPECT_TRUE(a->SawPrimary);  // primary only while calculating after loading
  EXPECT_FALSE(doc_->Q4_PrimaryCalc());
}

// A failing element: the error reaches the caller after the page count is
// recomputed, the primary flag is dropped and the selection cleared.
TEST_F(GraphicDrawTest, FailingCalculationStillFinishes) {
  Box(u"A")->Pages = 3;
  DrawTestBox* bad = Box(u"B");
  bad->Fail = true;
  DrawTestBox* after = Box(u"C");
  doc_->SetAllSelectionFlag(true);
  EXPECT_THROW(doc_->CALC_Initialization(), std::runtime_error);
  EXPECT_EQ(after->CalcCount, 0);
  EXPECT_EQ(doc_->PageCount(), 3);
  EXPECT_FALSE(doc_->Q4_PrimaryCalc());
  EXPECT_EQ(doc_->CountSelectedOnlyDelAV(), 0);
}

// The page output calculates the document before it draws the pages.
TEST_F(GraphicDrawTest, PageOutputCalculatesFirst) {
  DrawTestBox* box = Box();
  box->Pages = 2;
  TGraphicDocumentOutput view(*doc_);
  view.CalcAllDraw();
  EXPECT_EQ(box->CalcCount, 1);
  EXPECT_EQ(view.PageCount(), 2);
}

}  // namespace
}  // namespace stavix
