#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "LayoutTestElements.h"
#include "core/StavixMessages.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/World.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {
namespace {

// A document holding: Title (text, layer 1), frame group Box (layer 1) with
// members a, b (layers 1, 2), Title2 (text, layer 2), an empty group Empty,
// and a symbol without name (layer 1).
class GraphicObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterLayoutTestClasses();
    doc_ = TS_Stavix::CreateRoot<TSClass_Graphic>();
    doc_->GraphicLayers()->LayerNeeded(u"Second", true, false);
    objects_ = doc_->GraphicObjects();
    title_ = AddTestElement(*objects_, SLOT_ESCText, u"Title", 1);
    box_ = AddTestElement<TestLayoutGroup>(*objects_, SLOT_SObjectFrame, u"Box", 1);
    a_ = AddTestElement(*box_->Members(), SLOT_ESCText, u"a", 1);
    b_ = AddTestElement(*box_->Members(), SLOT_Symbol, u"b", 2);
    title2_ = AddTestElement(*objects_, SLOT_ESCText, u"TITLE2", 2);
    empty_ = AddTestElement<TestLayoutGroup>(*objects_, SLOT_MObjectFrame, u"Empty", 1);
    symbol_ = AddTestElement(*objects_, SLOT_Symbol, u"", 1);
  }

  static std::vector<TS_Object*> Collected(const std::function<void(TS_Stavix&)>& collect) {
    auto list = TS_Stavix::CreateRoot<TS_Stavix>();
    collect(*list);
    std::vector<TS_Object*> r(list->Items().begin(), list->Items().end());
    list->DeleteAll();  // references only
    return r;
  }

  StavixPtr<TSClass_Graphic> doc_;
  TSClass_GraphicObjects* objects_ = nullptr;
  TestLayoutElement *title_ = nullptr, *a_ = nullptr, *b_ = nullptr, *title2_ = nullptr, *symbol_ = nullptr;
  TestLayoutGroup *box_ = nullptr, *empty_ = nullptr;
};

TEST_F(GraphicObjectsTest, WalksYieldGroupMembersOneLevelDeep) {
  // A group inside a group: the inner group is yielded, its members are not.
  auto* inner = AddTestElement<TestLayoutGroup>(*box_->Members(), SLOT_SObjectFrame, u"inner", 1);
  AddTestElement(*inner->Members(), SLOT_ESCText, u"deep", 1);
  std::vector<TSClass_GraphicElementar*> all;
  for (TSClass_GraphicElementar* e : objects_->AllElements()) all.push_back(e);
  EXPECT_EQ(all, (std::vector<TSClass_GraphicElementar*>{title_, box_, a_, b_, inner, title2_, empty_, symbol_}));
  std::vector<TSClass_GraphicElementar*> groups;
  for (TSClass_GraphicElementar* e : objects_->GroupElements()) groups.push_back(e);
  EXPECT_EQ(groups, (std::vector<TSClass_GraphicElementar*>{box_, empty_}));

  auto none = TS_Stavix::CreateRoot<TSClass_GraphicObjects>();
  EXPECT_FALSE(none->AllElements().begin() != none->AllElements().end());
  EXPECT_FALSE(none->GroupElements().begin() != none->GroupElements().end());
  EXPECT_EQ(none->CountByType(SLOT_ESCText), 0);
  EXPECT_EQ(none->FindByName(SLOT_ESCText, u"Title"), nullptr);
}

TEST_F(GraphicObjectsTest, LookupsByKindNameAndLayerIgnoreCase) {
  EXPECT_EQ(objects_->CountByType(SLOT_ESCText), 2);  // members of groups do not count
  EXPECT_EQ(objects_->CountByType(SLOT_Symbol), 1);
  struct Case {
    uint16_t kind;
    const char16_t* name;
    int layer;  // -1: by name only
    TSClass_GraphicElementar* expected;
  };
  for (const Case& c : {Case{SLOT_ESCText, u"title", -1, title_}, Case{SLOT_ESCText, u"Title2", -1, title2_},
                        Case{SLOT_Symbol, u"Title", -1, nullptr}, Case{SLOT_ESCText, u"a", -1, nullptr},
                        Case{SLOT_ESCText, u"TITLE", 1, title_}, Case{SLOT_ESCText, u"title2", 1, nullptr},
                        Case{SLOT_ESCText, u"title2", 2, title2_}, Case{SLOT_Symbol, u"", 1, symbol_}}) {
    SCOPED_TRACE(ToUtf8(c.name));
    if (c.layer < 0) {
      EXPECT_EQ(objects_->FindByName(c.kind, c.name), c.expected);
    } else {
      EXPECT_EQ(objects_->FindByNameAndLayer(c.kind, c.name, uint8_t(c.layer)), c.expected);
    }
  }
}

TEST_F(GraphicObjectsTest, CollectingLeavesTheElementsOwnedHere) {
  using V = std::vector<TS_Object*>;
  EXPECT_EQ(Collected([&](TS_Stavix& d) { objects_->CollectObjects(d, SLOT_ESCText, 2); }), V{title2_});
  EXPECT_EQ(Collected([&](TS_Stavix& d) { objects_->CollectObjects(d, TSL_OTypes{SLOT_Symbol, SLOT_MObjectFrame}); }),
            (V{empty_, symbol_}));
  EXPECT_EQ(Collected([&](TS_Stavix& d) { objects_->CollectObjects(d, u""); }), V{symbol_});
  EXPECT_EQ(Collected([&](TS_Stavix& d) { objects_->CollectObjects(d, u"BOX"); }), V{box_});
  EXPECT_EQ(Collected([&](TS_Stavix& d) { objects_->CollectObjects(d, u"title2", u"1, 2"); }), V{title2_});
  EXPECT_EQ(Collected([&](TS_Stavix& d) { objects_->CollectObjects(d, u"title2", u"1,12"); }), V{});
  EXPECT_EQ(Collected([&](TS_Stavix& d) { objects_->CollectGroupObjects(d, SLOT_Symbol); }), V{b_});
  EXPECT_EQ(objects_->Count(), 5);
}

TEST_F(GraphicObjectsTest, DrawAllGuardsAgainstReentryAndResetsAfterAFailure) {
  const TWO_System world = TWO_System::CreatePage(2100, 2970);
  TSL_DrawOptions opt;
  opt.DrawOnlySelected = true;
  const TSL_RenderSettings render;
  // A nested DrawAll on the same collection returns at once.
  title_->OnDraw = [&] { objects_->DrawAll(nullptr, nullptr, world, opt, render); };
  objects_->DrawAll(nullptr, nullptr, world, opt, render);
  EXPECT_EQ(title_->DrawCount, 1);
  EXPECT_EQ(symbol_->DrawCount, 1);
  EXPECT_TRUE(symbol_->SawOnlySelected);
  EXPECT_FALSE(objects_->InDrawToDevice);

  title_->OnDraw = [] { throw std::runtime_error("element failed"); };
  EXPECT_THROW(objects_->DrawAll(nullptr, nullptr, world, opt, render), std::runtime_error);
  EXPECT_FALSE(objects_->InDrawToDevice);
  EXPECT_EQ(symbol_->DrawCount, 1);  // the exception passed, the loop stopped
  title_->OnDraw = nullptr;
  objects_->DrawAll(nullptr, nullptr, world, opt, render);
  EXPECT_EQ(symbol_->DrawCount, 2);

  objects_->DrawAdHocElements(nullptr, nullptr, world, opt, render);
  EXPECT_FALSE(symbol_->SawOnlySelected);
  EXPECT_TRUE(opt.DrawOnlySelected);
}

TEST_F(GraphicObjectsTest, PointerHitsRunFromTheTopElementDown) {
  box_->ExtR = TRect{1000, 1000, 2000, 2000};
  a_->ExtR = TRect{1100, 1100, 1300, 1300};
  b_->ExtR = TRect{1200, 1200, 1400, 1400};
  title_->ExtR = TRect{0, 0, 500, 500};
  symbol_->ExtR = TRect{100, 100, 300, 300};
  doc_->GraphicLayers()->SetUseAllLayers(true);
  struct GroupCase {
    bool ctrl;
    TPoint at;
    bool hit;
  };
  for (const GroupCase& c : {GroupCase{false, {1500, 1500}, false}, GroupCase{true, {1500, 1500}, true},
                             GroupCase{false, {995, 1500}, true}, GroupCase{false, {1005, 1500}, true},
                             GroupCase{false, {1011, 1500}, false}, GroupCase{false, {2010, 1500}, false},
                             GroupCase{true, {2000, 1500}, false}}) {
    SCOPED_TRACE(std::to_string(c.at.X) + (c.ctrl ? " ctrl" : ""));
    EXPECT_EQ(objects_->GetSelectableGroupByMouse(c.ctrl, c.at, 10), c.hit ? box_ : nullptr);
  }
  EXPECT_EQ(objects_->GetSelectableElementByMouse(TPoint{150, 150}, 2, false), symbol_);
  EXPECT_EQ(objects_->GetSelectableElementByMouse(TPoint{50, 50}, 2, false), title_);
  EXPECT_EQ(objects_->GetSelectableElementByMouse(TPoint{1250, 1250}, 2, false), b_);
  EXPECT_EQ(objects_->GetSelectableElementByMouse(TPoint{1150, 1150}, 2, false), a_);
  EXPECT_EQ(objects_->GetSelectableElementByMouse(TPoint{1500, 1500}, 2, false), nullptr);
  EXPECT_EQ(objects_->GetSelectableElementByMouse(TPoint{150, 150}, 2, true), nullptr);
}

TEST_F(GraphicObjectsTest, BulkChangesAndNames) {
  objects_->ChangeLayer(2);
  for (int i = 0; i < objects_->Count(); ++i) EXPECT_EQ(objects_->Element(i)->Layer(), 2);
  EXPECT_EQ(objects_->GetUserClassName(), GetMessage(3096));
  EXPECT_EQ(box_->Members()->GetUserClassName(), GetMessage(3094));

  // Elements generated into the collection by another element go; the rest keep their order.
  auto generated = TS_Stavix::CreateRuntime<TestLayoutElement>(box_);
  objects_->AtInsert(1, generated.release());
  objects_->DeleteGraphicSubElements();
  EXPECT_EQ(objects_->Count(), 5);
  EXPECT_EQ(objects_->Element(1), box_);
}

TEST(GraphicObjectsDistance, NormalizeKeepsTheFirstDigit) {
  struct Case {
    double distance;
    int32_t dividers;
    double expected;
  };
  for (const Case& c : {Case{750, 4, 400}, Case{123.45, 1, 100}, Case{0.0345, 1, 0.03}, Case{987654, 2, 800000},
                        Case{-57, 1, -50}, Case{1.5e-7, 1, 1e-7}, Case{5, 0, 0}}) {
    EXPECT_DOUBLE_EQ(TSClass_GraphicObjects::EGIS_NormalizeDistance(c.distance, c.dividers), c.expected)
        << c.distance << " / " << c.dividers;
  }
}

}  // namespace
}  // namespace stavix
