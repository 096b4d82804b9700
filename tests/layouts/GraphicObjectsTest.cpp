/*
 * Exercises a graphic collection as the hub for its elements: walking, finding, collecting,
 * drawing, hit testing, bulk changes, selection through the document, and the tree view. Most
 * tests run on one small document with groups and two layers, and the expected results follow from
 * insertion order, layer and group membership. Later elements lie on top of earlier ones, so
 * drawing runs forwards and pointer hits are resolved backwards. The closing tests build single
 * objects and check which part each one opens first and which nodes it puts into a tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "TreeViewTestSupport.h"
#include "LayoutTestElements.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/TSE_ViewHandlers.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_DrawSymbol.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/World.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicQVConfig.h"
#include "layouts/TS_MObjectFrame.h"
#include "layouts/TS_MultiSelectedObjects.h"
#include "graphics/TS_QuickViewControl.h"
#include "layouts/TS_SObjectFrame.h"

namespace stavix {
namespace {

// A document holding: Title (text, layer 1), frame group Box (layer 1) with
// members a, b (layers 1, 2), Title2 (text, layer 2), an empty group Empty,
// and a symbol without name (layer 1).
class GraphicObjectsTest : public ::testing::Test {
 protected:
  // The second layer is created before elements are placed on it. Insertion order matters to many
  // tests: Title is drawn first, and the nameless symbol comes last and so lies on top.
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

  // Lets the callback fill a temporary list and returns plain pointers to what it gathered. The
  // list has to be emptied before it goes out of scope, because the elements in it still belong to
  // the document.
  static std::vector<TS_Object*> Collected(const std::function<void(TS_Stavix&)>& collect) {
    auto list = TS_Stavix::CreateRoot<TS_Stavix>();
    collect(*list);
    std::vector<TS_Object*> r(list->Items().begin(), list->Items().end());
    list->DeleteAll();  // references only
    return r;
  }

  StavixPtr<TSClass_Graphic> doc_;
  // The pointers from here on do not own anything; they refer to objects held by doc_ and are
  // valid as long as it is.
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
  // Only groups at the top level are yielded: inner is missing although it is a group too, while
  // Empty appears although it has no members.
  EXPECT_EQ(groups, (std::vector<TSClass_GraphicElementar*>{box_, empty_}));

  auto none = TS_Stavix::CreateRoot<TSClass_GraphicObjects>();
  // An empty collection has to give an immediate end, so a range loop over it never runs its body.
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
  // Kind, name and, if given, layer must all match. Text a exists but is a group member, so the
  // lookup by name does not reach it. An empty name is an ordinary key that finds the symbol
  // without a name.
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
  // The result follows the order of the collection, not that of the requested kinds: Empty comes
  // before the symbol although the symbol kind is listed first.
  EXPECT_EQ(Collected([&](TS_Stavix& d) { objects_->CollectObjects(d, TSL_OTypes{SLOT_Symbol, SLOT_MObjectFrame}); }),
            (V{empty_, symbol_}));
  EXPECT_EQ(Collected([&](TS_Stavix& d) { objects_->CollectObjects(d, u""); }), V{symbol_});
  EXPECT_EQ(Collected([&](TS_Stavix& d) { objects_->CollectObjects(d, u"BOX"); }), V{box_});
  // The layer list is text, and the blank after the comma must not prevent layer 2 from matching.
  EXPECT_EQ(Collected([&](TS_Stavix& d) { objects_->CollectObjects(d, u"title2", u"1, 2"); }), V{title2_});
  // Layer numbers are compared as whole entries. A plain substring search would find the 2 inside
  // 12 and wrongly return Title2.
  EXPECT_EQ(Collected([&](TS_Stavix& d) { objects_->CollectObjects(d, u"title2", u"1,12"); }), V{});
  // This variant looks inside groups only: it finds b in Box and leaves out the symbol at the top
  // level.
  EXPECT_EQ(Collected([&](TS_Stavix& d) { objects_->CollectGroupObjects(d, SLOT_Symbol); }), V{b_});
  // Inner and outer collections are separate owners, so gathering must not have moved any of the
  // five top-level elements.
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
  // One draw shows that the nested call did nothing; otherwise Title would be drawn again from
  // within its own drawing. The outer loop still goes on to the symbol.
  EXPECT_EQ(title_->DrawCount, 1);
  EXPECT_EQ(symbol_->DrawCount, 1);
  EXPECT_TRUE(symbol_->SawOnlySelected);
  EXPECT_FALSE(objects_->InDrawToDevice);

  title_->OnDraw = [] { throw std::runtime_error("element failed"); };
  EXPECT_THROW(objects_->DrawAll(nullptr, nullptr, world, opt, render), std::runtime_error);
  // The guard flag has to be cleared on the exception path as well. If it stayed set, later calls
  // would take themselves for nested ones and return without drawing.
  EXPECT_FALSE(objects_->InDrawToDevice);
  EXPECT_EQ(symbol_->DrawCount, 1);  // the exception passed, the loop stopped
  // Removes the throwing callback, so the next pass can get beyond Title and reach the symbol a
  // second time.
  title_->OnDraw = nullptr;
  objects_->DrawAll(nullptr, nullptr, world, opt, render);
  EXPECT_EQ(symbol_->DrawCount, 2);

  // Ad hoc drawing shows elements whether selected or not. The symbol sees the option switched
  // off, while the caller's own options keep it on.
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
  // One expected hit is b on layer 2, so all layers are switched on rather than just the active
  // one.
  doc_->GraphicLayers()->SetUseAllLayers(true);
  struct GroupCase {
    bool ctrl;
    TPoint at;
    bool hit;
  };
  // Without ctrl a group is hit only near its edge, with ctrl anywhere inside. With a tolerance of
  // 10 the left edge at 1000 accepts 995 and 1005, while 1011 is already too far in. The right end
  // is exclusive: 2010 misses the widened frame, and 2000 misses the plain one.
  for (const GroupCase& c : {GroupCase{false, {1500, 1500}, false}, GroupCase{true, {1500, 1500}, true},
                             GroupCase{false, {995, 1500}, true}, GroupCase{false, {1005, 1500}, true},
                             GroupCase{false, {1011, 1500}, false}, GroupCase{false, {2010, 1500}, false},
                             GroupCase{true, {2000, 1500}, false}}) {
    SCOPED_TRACE(std::to_string(c.at.X) + (c.ctrl ? " ctrl" : ""));
    EXPECT_EQ(objects_->GetSelectableGroupByMouse(c.ctrl, c.at, 10), c.hit ? box_ : nullptr);
  }
  // The point lies in both Title (0 to 500) and the symbol (100 to 300); the symbol was added
  // later and wins. At 1250 the same rule picks b over a inside the group.
  EXPECT_EQ(objects_->GetSelectableElementByMouse(TPoint{150, 150}, 2, false), symbol_);
  EXPECT_EQ(objects_->GetSelectableElementByMouse(TPoint{50, 50}, 2, false), title_);
  EXPECT_EQ(objects_->GetSelectableElementByMouse(TPoint{1250, 1250}, 2, false), b_);
  EXPECT_EQ(objects_->GetSelectableElementByMouse(TPoint{1150, 1150}, 2, false), a_);
  // This point is inside Box but outside both members. The element search does not return the
  // group itself; that is left to GetSelectableGroupByMouse.
  EXPECT_EQ(objects_->GetSelectableElementByMouse(TPoint{1500, 1500}, 2, false), nullptr);
  EXPECT_EQ(objects_->GetSelectableElementByMouse(TPoint{150, 150}, 2, true), nullptr);
}

TEST_F(GraphicObjectsTest, BulkChangesAndNames) {
  objects_->ChangeLayer(2);
  for (int i = 0; i < objects_->Count(); ++i) EXPECT_EQ(objects_->Element(i)->Layer(), 2);
  EXPECT_EQ(objects_->GetUserClassName(), GetMessage(3096));
  // The name depends on where the collection sits: the document's own collection and the one
  // inside a group use different messages.
  EXPECT_EQ(box_->Members()->GetUserClassName(), GetMessage(3094));

  // Elements generated into the collection by another element go; the rest keep their order.
  auto generated = TS_Stavix::CreateRuntime<TestLayoutElement>(box_);
  // Ownership passes to the collection with release(). The element takes index 1 and pushes Box to
  // 2, so finding Box at 1 afterwards proves that exactly the generated one was removed.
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
  // The distance is divided, cut to its first significant digit and multiplied back: 987654 / 2 =
  // 493827 becomes 400000, then 800000. Cutting goes towards zero, so -57 becomes -50. The method
  // works for very small values too, and 0 dividers give 0 instead of a division by zero.
  for (const Case& c : {Case{750, 4, 400}, Case{123.45, 1, 100}, Case{0.0345, 1, 0.03}, Case{987654, 2, 800000},
                        Case{-57, 1, -50}, Case{1.5e-7, 1, 1e-7}, Case{5, 0, 0}}) {
    EXPECT_DOUBLE_EQ(TSClass_GraphicObjects::EGIS_NormalizeDistance(c.distance, c.dividers), c.expected)
        << c.distance << " / " << c.dividers;
  }
}

TEST_F(GraphicObjectsTest, SelectionHelpersOfTheDocument) {
  doc_->GraphicLayers()->SetActLayer(1);
  doc_->SetFullSelection(nullptr, nullptr, true);
  // Only top-level elements of the active layer: Title, Box, Empty, the symbol.
  EXPECT_TRUE(title_->Basic()->Selected());
  EXPECT_FALSE(title2_->Basic()->Selected());
  EXPECT_FALSE(a_->Basic()->Selected());
  // Box counts as one selected object, and its unselected members add nothing: Title, Box, Empty
  // and the symbol make 4.
  EXPECT_EQ(doc_->CountSelectedOnlyDelAV(), 4);

  // Members of an unselected group count one by one.
  doc_->SetAllSelectionFlag(false);
  a_->SetSelectionFlag(true);
  b_->SetSelectionFlag(true);  // layer 2: not selected for layer 1
  title_->SetSelectionFlag(true);
  // Title and a are counted on active layer 1. Once all layers are in use, b on layer 2 joins them
  // and the count becomes 3.
  EXPECT_EQ(doc_->CountSelectedOnlyDelAV(), 2);
  doc_->GraphicLayers()->SetUseAllLayers(true);
  EXPECT_EQ(doc_->CountSelectedOnlyDelAV(), 3);

  // Cleared first so that the check after fixing shows a real change of the flag.
  doc_->IsBadGraph = false;
  doc_->FixSelectedObjects(false);
  EXPECT_TRUE(doc_->IsBadGraph);
  EXPECT_TRUE(title_->IsFixed());
  // b is fixed although it lies on layer 2 and inside a group, because all layers are still in
  // use.
  EXPECT_TRUE(b_->IsFixed());
  EXPECT_FALSE(symbol_->IsFixed());
  doc_->UnFixSelectedObjects(false);
  EXPECT_FALSE(title_->IsFixed());
  EXPECT_FALSE(a_->IsFixed());
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

using treetest::NodeObjects;

// Searches direct children only and compares by object identity. Null means that the object has no
// node at this level, which the polyline test uses to show that something is not listed.
TSE_TreeNode* NodeOf(const TSE_TreeNode& root, const TS_Stavix* object) {
  for (TSE_TreeNode* n = root.FirstChild(); n; n = n->GetNext())
    if (n->Data == object) return n;
  return nullptr;
}

TEST_F(GraphicObjectsTest, TheTreeListsShownElementsOrAllOfThemInAComparison) {
  doc_->GraphicLayers()->LayerNeeded(u"Second", false, false);  // layer 2 hidden
  struct Case {
    bool comparison;
    std::vector<TS_Stavix*> top;
    std::vector<TS_Stavix*> members;
  };
  const Case cases[] = {
      {false, {title_, box_, empty_, symbol_}, {a_}},
      {true, {title_, box_, title2_, empty_, symbol_}, {a_, b_}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comparison);
    // The plain case runs first because the comparison state stays on the collection until it is
    // cleared after the loop. With it on, Title2 and b are listed despite their hidden layer.
    if (c.comparison) objects_->Compare_StavixCompareNeeded();
    TSE_MemoryTreeViewHandler view;
    objects_->TreeViewUI_AddRootClassTree(&view);
    ASSERT_EQ(view.Root.Children.size(), 1u);
    const TSE_TreeNode* root = view.Root.FirstChild();
    EXPECT_EQ(root->Data, objects_);
    EXPECT_EQ(NodeObjects(root), c.top);
    EXPECT_EQ(NodeObjects(NodeOf(*root, box_)), c.members);
    EXPECT_TRUE(NodeObjects(NodeOf(*root, empty_)).empty());
    // The view is local to this pass while the collection lives on, so the connection is cut
    // before the view goes away.
    objects_->TreeViewUI_ClearConnection();
  }
  objects_->Compare_StavixCompareClear();
}

TEST_F(GraphicObjectsTest, OnlyShownElementsMayBeDeleted) {
  doc_->GraphicLayers()->LayerNeeded(u"Second", false, false);
  std::vector<TStavixMessageDialog> shown;
  TMessageDialogHooks saved = MessageDialogHooks();
  // Recording the dialogs lets the test tell a silent approval from a refusal that is announced to
  // the user.
  MessageDialogHooks().Log = [&](const TStavixMessageDialog& d, int) { shown.push_back(d); };
  EXPECT_TRUE(objects_->BeforeUserDeleteCollectionItem(title_));
  EXPECT_TRUE(objects_->BeforeUserDeleteCollectionItem(box_));  // member a lies in a visible layer
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(objects_->BeforeUserDeleteCollectionItem(title2_));
  ASSERT_EQ(shown.size(), 1u);
  // The dialog carries its text already wrapped, so the expected message goes through the same
  // wrapping at 60 before the comparison.
  EXPECT_EQ(shown[0].Text, WrapDialogText(GetMessage(2059), 60));
  EXPECT_EQ(shown[0].Caption, GetMessage(1086));
  MessageDialogHooks() = saved;
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

TEST(ElementTreeDefaults, EachKindOpensItsOwnSettingsFirst) {
  RegisterLayoutTestClasses();
  auto text = TS_Stavix::CreateRoot<TSClass_DrawText>();
  auto symbol = TS_Stavix::CreateRoot<TSClass_DrawSymbol>();
  auto polyline = TS_Stavix::CreateRoot<TSClass_DrawPolyLine>();
  auto group = TS_Stavix::CreateRoot<TSClass_GraphicGroup>();
  auto single = TS_Stavix::CreateRoot<TSClass_SObjectFrame>();
  auto multi = TS_Stavix::CreateRoot<TSClass_MObjectFrame>();
  auto graphic = TS_Stavix::CreateRoot<TSClass_Graphic>();
  struct Case {
    const char* name;
    const TS_Stavix* object;
    const TS_Stavix* expected;
  };
  // The objects above stay alive for the whole test, since this table holds plain pointers to them
  // and to their parts.
  const Case cases[] = {
      {"text", text.get(), text->TextParams()},
      {"symbol", symbol.get(), symbol->Symbol()->SymbolDefs()},
      {"polyline", polyline.get(), polyline->SignOutLinePair()->Sign()->SignDefs()},
      {"group", group.get(), group->GroupObjects()},
      {"single-object frame", single.get(), single->FrameParams()},
      {"multi-object frame", multi.get(), multi->FrameParams()},
      {"document", graphic.get(), graphic->GraphicLayers()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this check a missing part and a missing default would both be null and compare as
    // equal.
    ASSERT_NE(c.expected, nullptr);
    EXPECT_EQ(c.object->TreeViewUI_DefaultClass(), c.expected);
  }
}

TEST(ElementTreeDefaults, AnEditableDocumentListsItsPartsAndAQuickLayoutNone) {
  RegisterLayoutTestClasses();
  auto graphic = TS_Stavix::CreateRoot<TSClass_Graphic>();
  TSE_MemoryTreeViewHandler view;
  EXPECT_EQ(graphic->TreeViewUI_AddRootClassTree(&view), graphic->GraphicLayers());
  const std::vector<TS_Stavix*> nodes = NodeObjects(view.Root.FirstChild());
  // Only the first two nodes and the last one have fixed places, so further parts may be listed
  // between the layers and the elements without breaking the test.
  ASSERT_GE(nodes.size(), 3u);
  EXPECT_EQ(nodes.front(), graphic->GetGraphicPageClass()->PageParams());
  EXPECT_EQ(nodes[1], graphic->GraphicLayers());
  EXPECT_EQ(nodes.back(), graphic->GraphicObjects());
  graphic->TreeViewUI_ClearConnection();

  graphic->SetIsQuickLayout(true);
  TSE_MemoryTreeViewHandler quick;
  graphic->TreeViewUI_AddRootClassTree(&quick);
  // A quick layout still gets its own root node; just the children below it are left out.
  EXPECT_TRUE(NodeObjects(quick.Root.FirstChild()).empty());
  graphic->TreeViewUI_ClearConnection();
}

TEST(ElementTreeDefaults, TheMultipleSelectionAndTheOfferedControlsShowTheirParts) {
  RegisterLayoutTestClasses();
  auto selection = TS_Stavix::CreateRoot<TSClass_MultiSelectedObjects>();
  TSE_MemoryTreeViewHandler view;
  // Building the tree returns the object to open first, here child 2, which is also the first of
  // the two nodes listed.
  EXPECT_EQ(selection->TreeViewUI_AddRootClassTree(&view), selection->GetChild(2));
  EXPECT_EQ(NodeObjects(view.Root.FirstChild()), (std::vector<TS_Stavix*>{selection->GetChild(2), selection->GetChild(3)}));
  selection->TreeViewUI_ClearConnection();

  auto graphic = TS_Stavix::CreateRoot<TSClass_Graphic>();
  TSClass_GraphicQVClasses* offered = graphic->QVConfig()->GraphicQVClasses();
  TS_Stavix* control = offered->QVConfigs()->AddClassToCollection(TSClass_QVC_TextSelElement::StaticClassInfo());
  TSE_MemoryTreeViewHandler controls;
  offered->TreeViewUI_AddRootClassTree(&controls);
  // The node for the offered controls leads straight to the control just added; the QVConfigs
  // collection that holds it gets no node of its own at this level.
  EXPECT_EQ(NodeObjects(controls.Root.FirstChild()), (std::vector<TS_Stavix*>{control}));
  offered->TreeViewUI_ClearConnection();
}

TEST(ElementTreeDefaults, APolylineShowsItsCurveUnderItsSignAndOutline) {
  RegisterLayoutTestClasses();
  auto polyline = TS_Stavix::CreateRoot<TSClass_DrawPolyLine>();
  TSE_MemoryTreeViewHandler view;
  polyline->TreeViewUI_AddRootClassTree(&view);
  const TSE_TreeNode* root = view.Root.FirstChild();
  TSClass_SignOutLine* pair = polyline->SignOutLinePair();
  EXPECT_EQ(NodeObjects(root), (std::vector<TS_Stavix*>{polyline->Basic(), pair}));
  const std::vector<TS_Stavix*> under = NodeObjects(NodeOf(*root, pair));
  // The curve is a part of the polyline but is shown one level down, beneath the outline pair. It
  // is searched for rather than compared as a full list because the pair may show parts of its own
  // there.
  EXPECT_NE(std::find(under.begin(), under.end(), polyline->PolyCurve()), under.end());
  EXPECT_EQ(NodeOf(*root, polyline->PolyPoints()), nullptr);
  polyline->TreeViewUI_ClearConnection();
}

}  // namespace
}  // namespace stavix
