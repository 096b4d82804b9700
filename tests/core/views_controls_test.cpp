// The headless controls: check-box trees, list views, the numeric edit and
// its spell-check hook, the tree list with its filter, and the base forms.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/Q3BForm.h"
#include "core/StavixControls.h"
#include "core/StavixCxTreeList.h"
#include "core/TS_OBJ.h"
#include "core/TS_StavixTree.h"
#include "objectmodel_fixtures.h"

namespace stavix::testing {
namespace {

// ----------------------------------------------------------------------------- check-box tree

// root
//   group
//     leaf1
//     leaf2
//   other
struct CheckTree {
  TStavixTreeView view;
  // The nodes belong to the view, so these pointers are valid as long as the struct lives and the
  // nodes are not removed.
  TSE_TreeNode *root, *group, *leaf1, *leaf2, *other;
  CheckTree(int r, int g, int l1, int l2, int o) {
    root = view.AddNode(nullptr, u"root", r);
    group = view.AddNode(root, u"group", g);
    leaf1 = view.AddNode(group, u"leaf1", l1);
    leaf2 = view.AddNode(group, u"leaf2", l2);
    other = view.AddNode(root, u"other", o);
  }
  // The order matches the constructor arguments, so the before and after lists of a case can be
  // compared position by position.
  std::vector<int> States() const {
    return {root->StateIndex, group->StateIndex, leaf1->StateIndex, leaf2->StateIndex, other->StateIndex};
  }
};

// As the cases show, state 1 is checked and 2 unchecked, while 3 and 4 are their disabled
// counterparts. Toggling changes the clicked node first; the options then decide whether its
// descendants and its ancestors follow.
TEST(StavixTreeViewTest, CheckStatesPropagateUpAndDown) {
  const TStavixTraverseTreeOptions both = TraverseOption(stto_TraverseDown) | TraverseOption(stto_TraverseUp);
  struct Case {
    const char* name;
    std::vector<int> before;
    int toggle;  // 0 root, 1 group, 2 leaf1, 3 leaf2, 4 other
    TStavixTraverseTreeOptions options;
    bool allowUncheckDisabled;
    std::vector<int> after;
  };
  // An ancestor is unchecked when none of its children is checked any more. In {1, 1, 1, 2, 1}
  // unchecking leaf1 leaves group without a checked child, so it becomes 2, while root stays 1
  // because other is still checked. Going down, a disabled leaf in state 4 is skipped.
  const std::vector<Case> cases = {
      {"checking a leaf checks every unchecked ancestor", {2, 2, 2, 2, 2}, 2, both, false, {1, 1, 1, 2, 2}},
      {"unchecking the only checked child unchecks the parents", {1, 1, 1, 2, 2}, 2, both, false, {2, 2, 2, 2, 2}},
      {"another checked child keeps the parent", {1, 1, 1, 1, 2}, 2, both, false, {1, 1, 2, 1, 2}},
      {"a checked sibling of the parent keeps the root", {1, 1, 1, 2, 1}, 2, both, false, {1, 2, 2, 2, 1}},
      {"checking a group checks its unchecked leaves", {2, 2, 2, 4, 2}, 1, TraverseOption(stto_TraverseDown), false,
       {2, 1, 1, 4, 2}},
      {"state 3 stays without the permission", {1, 1, 3, 2, 2}, 2, both, false, {1, 1, 3, 2, 2}},
      {"state 3 unchecks with the permission", {1, 1, 3, 2, 2}, 2, both, true, {2, 2, 4, 2, 2}},
      {"state 4 never toggles", {2, 2, 4, 2, 2}, 2, both, true, {2, 2, 4, 2, 2}},
      {"no propagation without options", {2, 2, 2, 2, 2}, 2, 0, false, {2, 2, 1, 2, 2}},
  };
  for (const Case& c : cases) {
    // Each case gets a new tree, since toggling changes several nodes at once.
    CheckTree t(c.before[0], c.before[1], c.before[2], c.before[3], c.before[4]);
    t.view.AutoTraverse = c.options;
    t.view.AllowUncheckDisabled = c.allowUncheckDisabled;
    int events = 0;
    t.view.OnToggleNodeState = [&](TStavixTreeView&, TSE_TreeNode*) { ++events; };
    TSE_TreeNode* nodes[] = {t.root, t.group, t.leaf1, t.leaf2, t.other};
    t.view.ToggleNodeState(nodes[c.toggle]);
    EXPECT_EQ(t.States(), c.after) << c.name;
    // One toggle raises one event however many nodes the propagation changes, and a refused toggle
    // raises none.
    EXPECT_EQ(events, c.before == c.after ? 0 : 1) << c.name;
  }
}

TEST(StavixTreeViewTest, CountsCheckedLeavesAndFindsNodes) {
  CheckTree t(1, 1, 1, 1, 2);
  // Four nodes have state 1, but root and group have children, so leaf1 and leaf2 are counted.
  EXPECT_EQ(t.view.CheckedCount(), 2);  // a checked parent is no leaf
  EXPECT_EQ(t.view.GetStateSelectedCount(t.group), 2);
  t.leaf2->Caption = u"Clay [TON|1]";
  EXPECT_EQ(t.view.GetFullItemName(t.leaf2, u'/'), u"root/group/Clay [TON|1]");
  // The first flag asks for the whole caption and the second ignores case. "LEAF" finds leaf1 as a
  // part of its caption when case is ignored and finds nothing otherwise.
  EXPECT_EQ(t.view.FindNodeByCaption(u"LEAF", false, true), t.leaf1);
  EXPECT_EQ(t.view.FindNodeByCaption(u"LEAF", false, false), nullptr);
  EXPECT_EQ(TStavixTreeView::FindSiblingNodeByCaption(t.leaf1, u"leaf", true, false), nullptr);
  EXPECT_EQ(TStavixTreeView::FindSiblingNodeByCaption(t.leaf1, u"leaf", false, false), t.leaf1);
  EXPECT_EQ(t.view.SearchNode(SearchOption(sso_Descriptor), nullptr, u"TON|1", nullptr, nullptr), t.leaf2);
  // The search is limited to the direct children of root. leaf2 lies one level deeper, below
  // group, and is not found.
  EXPECT_EQ(t.view.SearchNode(SearchOption(sso_Descriptor) | SearchOption(sso_SearchChildsOnly), t.root, u"TON|1",
                              nullptr, nullptr),
            nullptr);
  t.view.TreeViewHandler.Select(t.leaf2, true);
  String text = u"ab";
  int32_t caret = 1;
  t.view.AddSelectedMacroParameter(text, caret);
  // The descriptor of the selected node goes in at the caret between two dollar signs. "$TON|1$"
  // has 7 characters, so the caret moves from 1 to 8, right behind the insertion.
  EXPECT_EQ(text, u"a$TON|1$b");
  EXPECT_EQ(caret, 8);
}

// ----------------------------------------------------------------------------- list view

TEST(StavixListViewTest, SortsByCaptionOrByTheIntegerOfASubItem) {
  TStavixListView v;
  v.AddDescItem(u"ten", u"10", nullptr);
  v.AddDescItem(u"nine", u"9", nullptr);
  v.AddDescItem(u"text", u"x", nullptr);
  // Comparing by integer puts 9 before 10, where a text comparison would do the opposite. The sub
  // item "x" is no number and sorts in front of both.
  v.ExecuteCompareID(1);
  std::vector<String> order;
  for (int i = 0; i < v.Count(); ++i) order.push_back(v.Item(i)->Caption);
  EXPECT_EQ(order, (std::vector<String>{u"text", u"nine", u"ten"}));
  v.ExecuteCompareID(0);
  EXPECT_EQ(v.Item(0)->Caption, u"nine");
}

TEST(StavixListViewTest, SelectionIndexesAndDescriptors) {
  TStavixListView v;
  v.AddDescItems({{u"Layers  [BHLAYERS]", nullptr}, {u"Head\t[BHHEAD]", nullptr}, {u"Plain", nullptr}});
  for (int i = 0; i < 2; ++i) v.AddSimpleItem(u"more");
  // White space before the bracket is cut off, be it two spaces or a tab. An entry without
  // brackets keeps its text as the caption.
  EXPECT_EQ(v.Item(0)->Caption, u"Layers");
  EXPECT_EQ(v.Item(1)->SubItems.front(), u"BHHEAD");
  EXPECT_EQ(v.Item(2)->Caption, u"Plain");
  // There are five items. Dropping on the last one, index 4, gives 5, which means behind the end;
  // an index in the middle stays as it is, and one outside the list gives -1.
  EXPECT_EQ(v.GetDragDropDestinationIndex(4), 5);
  EXPECT_EQ(v.GetDragDropDestinationIndex(2), 2);
  EXPECT_EQ(v.GetDragDropDestinationIndex(7), -1);
  EXPECT_EQ(v.GetItemsDownIndex(), -1);
  EXPECT_EQ(v.FindItemByDesc(u"bhLayers"), v.Item(0));  // descriptors compare ignoring case
  v.TrySelectItemByDesc(u"BHHEAD");
  EXPECT_EQ(v.SelectedDesc(), u"BHHEAD");
  // The search begins behind the last selected item, not at the top: with item 1 selected the
  // answer is 2 although item 0 is free. Once the last item is selected too, nothing follows and
  // the answer is -1.
  EXPECT_EQ(v.GetFirstUnSelectedIndex(), 2);
  v.Item(4)->Selected = true;
  EXPECT_EQ(v.GetFirstUnSelectedIndex(), -1);
  EXPECT_EQ(v.CheckedCount(), 0);
  v.CheckBoxes = true;
  v.CheckAllItems();
  EXPECT_EQ(v.CheckedCount(), 5);
}

// ----------------------------------------------------------------------------- numeric edit

TEST(StavixNumericEditTest, DecimalsRefuseAThirdDecimalAtTheEndAndOverwriteBeforeIt) {
  TStavixCxNumericEdit e;
  e.Properties.Decimals = 2;
  e.SetText(u"1.25");
  // The caret is at the end and both decimals are used, so there is neither room for the digit nor
  // one to overwrite.
  EXPECT_FALSE(e.KeyPress(u'7'));
  EXPECT_EQ(e.Text, u"1.25");
  // Position 3 lies between the 2 and the 5. A typed digit replaces the 5 instead of being
  // inserted, so the number of decimals stays at 2.
  e.SelStart = 3;  // before the last digit
  EXPECT_TRUE(e.KeyPress(u'7'));
  EXPECT_EQ(e.Text, u"1.27");
  e.SelStart = 0;
  EXPECT_TRUE(e.KeyPress(u'3'));  // before the separator: inserted
  EXPECT_EQ(e.Text, u"31.27");
  EXPECT_FALSE(e.KeyPress(u'.'));  // one separator only
  EXPECT_FALSE(e.KeyPress(u'-'));  // not signed
  EXPECT_FALSE(e.KeyPress(u'e'));
  // U+0661 is a digit in Unicode but not one of 0 to 9. A test based on a general digit class
  // would let it through.
  EXPECT_FALSE(e.KeyPress(char16_t(0x0661)));
  EXPECT_TRUE(e.KeyPress(u'\b'));  // control characters pass
  e.Properties.Exponent = true;
  EXPECT_TRUE(e.KeyPress(u'e'));
}

TEST(StavixNumericEditTest, RangeEmptyZeroAndTexts) {
  struct Case {
    double min, max;
    const char16_t* text;
    double value;
  };
  // A range of 0 to 0 counts as no range, so -5 and 1e9 pass. With 1 to 10 the value is clamped:
  // 20 gives 10, -3 gives 1, and the unreadable "x" gives 1 as well.
  const Case cases[] = {{0, 0, u"-5", -5}, {0, 0, u"1e9", 1e9}, {1, 10, u"20", 10},
                        {1, 10, u"-3", 1},  {1, 10, u"x", 1},   {1, 10, u"4.5", 4.5}};
  for (const Case& c : cases) {
    TStavixCxNumericEdit e;
    e.Properties.MinValue = c.min;
    e.Properties.MaxValue = c.max;
    e.SetText(c.text);
    // The message takes the first two characters. For "x" the second one is the terminator, which
    // still lies inside the array.
    EXPECT_DOUBLE_EQ(e.Value(), c.value) << std::string(c.text, c.text + 2);
  }
  TStavixCxNumericEdit e;
  e.Properties.EmptyZero = true;
  e.Properties.Decimals = 2;
  // With EmptyZero a zero is written as an empty text, and AsStavixNumericText passes on the same
  // empty text instead of "0.00".
  e.SetValue(0);
  EXPECT_EQ(e.Text, u"");
  EXPECT_EQ(e.AsStavixNumericText(), u"");
  e.SetValue(2.5);
  EXPECT_EQ(e.Text, u"2.50");
  EXPECT_EQ(e.AsStavixNumericText(), u"2.50");
  e.Properties.Decimals = 0;
  e.SetValue(2.5);
  EXPECT_EQ(e.Text, u"2");  // ties to even
  EXPECT_EQ(e.ValueInt(), 2);

  e.Properties.MinValue = 0;
  e.Properties.MaxValue = 10;
  e.SetText(u"12");
  // Leaving the edit is what corrects the text: 12 lies above the maximum of 10, so it is replaced
  // and the user hears one beep.
  e.Exit();
  EXPECT_EQ(e.Text, u"10");
  EXPECT_EQ(e.BeepCount, 1);
  // This check looks at the form of the text and not at the range: 12 passes although the maximum
  // is 10, and surrounding spaces are accepted. "1.5" fails next because Decimals is 0.
  EXPECT_TRUE(e.Properties.IsDisplayValueValid(u" 12 "));
  EXPECT_FALSE(e.Properties.IsDisplayValueValid(u"1.5"));
  e.Properties.Decimals = 1;
  EXPECT_TRUE(e.Properties.IsDisplayValueValid(u"1.5"));
}

// The general form keeps 16 significant digits; a value whose rounded integer
// does not fit writes an empty text instead of a wrong number.
TEST(StavixNumericEditTest, WrittenFormsOfGeneralAndOutOfRangeIntegers) {
  struct Case {
    bool general;
    int decimals;
    double value;
    const char16_t* text;
  };
  // One third is cut after sixteen digits, and 1234567890.123456 has exactly sixteen and stays
  // whole. Large values such as 1e20 switch to the exponent form, while 0.0001 is still written
  // out.
  const Case cases[] = {{true, 0, 1.0 / 3, u"0.3333333333333333"},
                        {true, 0, 1234567890.123456, u"1234567890.123456"},
                        {true, 0, 2.5, u"2.5"},
                        {true, 0, 1e20, u"1E20"},
                        {true, 0, 0.0001, u"0.0001"},
                        {false, 0, 1e20, u""},
                        {false, 0, -1e20, u""},
                        {false, 0, -2.5, u"-2"}};
  for (const Case& c : cases) {
    TStavixCxNumericEdit e;
    e.Properties.General = c.general;
    e.Properties.Decimals = c.decimals;
    e.SetValue(c.value);
    EXPECT_EQ(e.Text, c.text) << c.value;
  }
  // Reading such a value as an integer is an error, not a wrapped number.
  TStavixCxNumericEdit e;
  e.SetText(u"1e20");
  EXPECT_THROW(e.ValueInt(), std::range_error);
  EXPECT_THROW(e.AsStavixNumericText(), std::range_error);
  e.SetText(u"-3.5");
  // Ties go to the even neighbour for negative values too: -3.5 gives -4, just as -2.5 gives -2 in
  // the table above.
  EXPECT_EQ(e.ValueInt(), -4);
  EXPECT_EQ(e.AsStavixNumericText(), u"-4");
}

TEST(StavixNumericEditTest, FieldOptionsAndTheSpellCheckHook) {
  TStavixCxNumericEdit e;
  e.SetFieldDefProperties({TNumericFieldValidateType::Real, true, true, false, 3, 12});
  EXPECT_TRUE(e.Properties.ReadOnly && e.Properties.Signed && e.Properties.EmptyZero);
  EXPECT_EQ(e.Properties.Decimals, 3);
  EXPECT_EQ(e.Properties.MaxLength, 12);

  std::vector<std::pair<String, int32_t>> seen;
  e.SetText(u"12");
  // Setting the handler runs a first check at once with the text passed in, which explains the
  // entry {"12", 0}. The key press then causes the second check with the new text and the caret
  // behind it.
  e.SpellCheck.SetOnEditSpellCheck(
      [&](void*, TStavixEditSpellChecker& c) {
        seen.emplace_back(c.FContent, c.FCursorPos);
        c.FSpellElements.push_back(std::make_unique<TSpellElement>(0, u"12", 0));
      },
      &e, e.Text);
  e.KeyPress(u'3');
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::pair<String, int32_t>{u"12", 0}));
  EXPECT_EQ(seen[1], (std::pair<String, int32_t>{u"123", 3}));
  EXPECT_EQ(e.SpellCheck.Checker()->FSpellElements.size(), 1u);  // marks cleared before each check
  // Switching the check off drops the checker, so a pointer fetched from Checker() earlier must
  // not be used after this call.
  e.SpellCheck.SpellCheckChanged(false, nullptr, &e, e.Text);
  EXPECT_EQ(e.SpellCheck.Checker(), nullptr);
}

TEST(StavixComboBoxTest, TheNotifierRunsOnlyOnceItExists) {
  TStavixCBDropDown box;
  // This change comes before the first call of Notify(), which creates the notifier. Change must
  // work without one and must not create it.
  box.Change(u"x");
  EXPECT_FALSE(box.HasNotify());
  int calls = 0;
  box.Notify().OnRefreshValidationImage = [&](TStavixEditNotify&, const String& text, int32_t& image, String& hint) {
    ++calls;
    image = text.empty() ? -1 : 420;
    hint = u"bad";
  };
  box.Change(u"y");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(box.Notify().ImageState, 420);
  EXPECT_TRUE(box.Notify().ShowHint);
  box.Left = 10, box.Top = 20, box.Width = 100;
  box.Resize();
  // The image sits 5 to the right of the box and 2 below its top: 10 + 100 + 5 = 115 and 20 + 2 =
  // 22. Resize has to run after the bounds change for this to hold.
  EXPECT_EQ(box.Notify().ImageLeft, 115);
  EXPECT_EQ(box.Notify().ImageTop, 22);
  box.SetStavixHelpText(u"help");
  EXPECT_TRUE(box.DropDownList);
  EXPECT_EQ(box.Text, u"help");
  EXPECT_TRUE(TStavixComboBox().IsEmpty());
}

TEST(StavixPanelTest, StylesSetTheBevels) {
  TStavixPanel p;
  p.SetPanelStyle(sps_Frame);
  EXPECT_EQ(p.BevelInner, TPanelBevel::bvRaised);
  EXPECT_EQ(p.BevelOuter, TPanelBevel::bvLowered);
  // The cast makes a value that has no bevel rule. The bevels set by sps_Frame therefore stay,
  // while the number itself can be read back.
  p.SetPanelStyle(TStavixPanelStyle(20));  // stored, nothing else
  EXPECT_EQ(p.PanelStyle(), 20);
  EXPECT_EQ(p.BevelOuter, TPanelBevel::bvLowered);
}

// ----------------------------------------------------------------------------- tree list

TEST(StavixCxTreeListTest, BracketContentWithoutABarGoesToColumnOne) {
  EnsureTestClasses();
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  TSClass_StavixTreeNode* g = tree->AddNameNode(nullptr, u"Metals", nullptr, 3);
  tree->AddNameNode(g, u"Lead [7439-92-1]", nullptr, 4);
  tree->AddNameNode(g, u"Zinc [Zn|7440-66-6] [x]", nullptr, 4);
  TStavixCxTreeList list;
  // The two options together split the bracket content at the bar: "Zn" goes to column 1 and
  // "7440-66-6" to column 2. Without a bar the whole content goes to column 1 and column 2 stays
  // empty.
  list.BuildFromStavixTree(*tree, TreeBuildOption(stbo_NameDescriptor) | TreeBuildOption(stbo_CASNumber));
  ASSERT_EQ(list.Root.Children.size(), 1u);
  const TStavixCxTreeListNode& metals = *list.Root.Children[0];
  EXPECT_EQ(metals.Text(0), u"Metals");
  EXPECT_EQ(metals.ImageIndex, 3);
  ASSERT_EQ(metals.Children.size(), 2u);
  EXPECT_EQ(metals.Children[0]->Text(0), u"Lead");
  EXPECT_EQ(metals.Children[0]->Text(1), u"7439-92-1");
  EXPECT_EQ(metals.Children[0]->Text(2), u"");
  EXPECT_EQ(metals.Children[1]->Text(0), u"Zinc [Zn|7440-66-6]");  // up to the last "["
  EXPECT_EQ(metals.Children[1]->Text(1), u"Zn");
  EXPECT_EQ(metals.Children[1]->Text(2), u"7440-66-6");

  // Now the name ends at the first "[", and the bar is kept because stbo_CASNumber is not set. The
  // nodes are fetched from Root again, since metals refers to a node of the first build.
  list.BuildFromStavixTree(*tree, TreeBuildOption(stbo_NameDescriptor) | TreeBuildOption(stbo_DescFirstDelimiter));
  EXPECT_EQ(list.Root.Children[0]->Children[1]->Text(0), u"Zinc");
  EXPECT_EQ(list.Root.Children[0]->Children[1]->Text(1), u"Zn|7440-66-6");
}

TEST(StavixCxTreeListTest, FilteringHidesObjectNodesThenGroupsLevelByLevel) {
  EnsureTestClasses();
  auto a = TS_Stavix::CreateRoot<TTestItem>();
  auto b = TS_Stavix::CreateRoot<TTestItem>();
  TStavixCxTreeList list;
  TStavixCxTreeListNode* top = list.AddListBoxText(u"top");
  TStavixCxTreeListNode* group = top->AddChild();
  group->SetText(0, u"group");
  for (TS_Stavix* o : {static_cast<TS_Stavix*>(a.get()), static_cast<TS_Stavix*>(b.get())}) {
    TStavixCxTreeListNode* n = group->AddChild();
    n->SetText(0, u"Sand");
    n->SetText(1, o == a.get() ? u"S1" : u"S2");
    n->Data = o;
    // The flag marks Data as a pointer to an object. It sets these nodes apart from the plain
    // group nodes, which the filter leaves visible.
    n->DataIsObject = true;
  }
  // Both nodes are called "Sand", so column 1 has to decide: "s2" matches "S2" without regard to
  // case and hides "S1".
  list.SetVisibleNodes(u"s2", kIdItem, {1});
  EXPECT_FALSE(group->Children[0]->Visible);
  EXPECT_TRUE(group->Children[1]->Visible);

  list.SetVisibleNodes(u"gravel", kIdItem, {0, 1});
  EXPECT_FALSE(group->Children[0]->Visible);
  EXPECT_FALSE(group->Children[1]->Visible);
  EXPECT_TRUE(group->Visible);  // groups with children stay until the parents are cleaned up
  EXPECT_TRUE(top->Visible);
  // The clean-up works from the bottom up: group has no visible child left and is hidden, after
  // which top has none either.
  list.RemoveUselessParents();
  EXPECT_FALSE(group->Visible);
  EXPECT_FALSE(top->Visible);

  // An empty filter must also bring back the parents that the clean-up has hidden, or the shown
  // items would stay out of sight.
  list.SetVisibleNodes(u"", kIdItem, {0});
  EXPECT_TRUE(top->Visible && group->Visible && group->Children[0]->Visible);
  group->Expanded = top->Expanded = true;
  std::vector<String> expanded;
  list.GetExpandedNodes(expanded);
  EXPECT_EQ(expanded, (std::vector<String>{u"top", u"group"}));
  // Both items carry the same text, and the first one in tree order is returned.
  EXPECT_EQ(list.FindNode(u"SAND", 0, TTreeListSearchType::IgnoreCase), group->Children[0].get());
  EXPECT_EQ(list.FindNode(u"SAND", 0, TTreeListSearchType::CaseSensitive), nullptr);
}

// ----------------------------------------------------------------------------- forms

TEST(StavixFormsTest, PlacementAndPanelsInNestedFrames) {
  TStavixSubForm form;
  form.ShowNearFullScreen(1920, 1080);
  EXPECT_EQ(form.Left, 30);
  EXPECT_EQ(form.Top, 30);
  // The form leaves a margin of 30 on all sides, so 1920 - 60 = 1860 and 1080 - 60 = 1020. The
  // centre is given in screen coordinates, with the left and top offsets added to half the size.
  EXPECT_EQ(form.Width, 1860);
  EXPECT_EQ(form.Height, 1020);
  EXPECT_EQ(form.GetCenterPos().X, 30 + 930);
  EXPECT_EQ(form.GetCenterPos().Y, 30 + 510);

  TStavixPanel inner, last;
  // An entry holds a name, a panel and its nested entries. pnlInner sits inside frame, so
  // FindPanel has to descend; frame itself has no panel and is answered with null.
  form.Components = {{u"frame", nullptr, {{u"pnlInner", &inner, {}}}}, {u"pnlLast", &last, {}}};
  EXPECT_EQ(form.FindPanel(u"pnlInner"), &inner);
  EXPECT_EQ(form.FindPanel(u"pnlLast"), &last);
  EXPECT_EQ(form.FindPanel(u"frame"), nullptr);

  TStavixToolDlg dlg;
  dlg.Visible = true;
  dlg.HideMe();
  // Both marks change together: HideMe clears the visibility and the remembered visibility of the
  // parent form, and ShowMe sets the two again.
  EXPECT_FALSE(dlg.Visible || dlg.FParentFormVisible);
  dlg.ShowMe();
  EXPECT_TRUE(dlg.Visible && dlg.FParentFormVisible);
}

// An editor form that records its operations; its check answers as told
// (or throws) and sees the busy mark.
class RecordingEditorForm : public TStavixObjectEditorForm {
 public:
  enum class Check { Pass, Fail, Throw };
  Check Answer = Check::Pass;
  std::vector<std::string> Calls;
  bool BusyDuringCheck = false;
  bool CheckElement() override {
    // Busy is copied here because it is already reset when ObjectEditorForm_SetElement returns, so
    // a test could not see it afterwards.
    BusyDuringCheck = Busy;
    // The call is recorded before a possible throw, so that a failing check still shows up in
    // Calls.
    Calls.push_back("check");
    if (Answer == Check::Throw) throw std::runtime_error("check failed");
    return Answer == Check::Pass;
  }
  void RefreshElement() override { Calls.push_back("refresh"); }
  // The call is just recorded and Element is left alone, which is why the failing cases still find
  // the new element in the form.
  void ReleaseElement() override { Calls.push_back("release"); }
};

TEST(StavixFormsTest, AnEditorFormTakesANewElementUnlessAnEditIsUnderWay) {
  // Two plain objects are enough, because the test tells the elements apart by address and does
  // not look into them.
  auto beforeObject = TS_Stavix::CreateRoot<TS_Stavix>(), afterObject = TS_Stavix::CreateRoot<TS_Stavix>();
  TS_Stavix* before = beforeObject.get();
  TS_Stavix* after = afterObject.get();
  // An empty Calls list means that the element was refused before the check ran. This happens in
  // states 2 and 4 when the form already has an element; without one, the form takes the new
  // element even in state 3.
  struct Case {
    const char* Name;
    bool HasElement;
    uint8_t State;
    bool Visible;
    RecordingEditorForm::Check Answer;
    bool Result, Throws;
    std::vector<std::string> Calls;
    bool Pending;
    bool TakesElement;
  } const cases[] = {
      {"a visible form refreshes", true, 1, true, RecordingEditorForm::Check::Pass, true, false,
       {"check", "refresh"}, false, true},
      {"a hidden form refreshes later", true, 0, false, RecordingEditorForm::Check::Pass, true, false, {"check"},
       true, true},
      {"an edit under way (state 2) keeps the element", true, 2, true, RecordingEditorForm::Check::Pass, false,
       false, {}, false, false},
      {"state 4 as well", true, 4, true, RecordingEditorForm::Check::Pass, false, false, {}, false, false},
      {"state 5 is no edit", true, 5, true, RecordingEditorForm::Check::Pass, true, false, {"check", "refresh"},
       false, true},
      {"a form without element takes one in any state", false, 3, true, RecordingEditorForm::Check::Pass, true,
       false, {"check", "refresh"}, false, true},
      {"a failed check releases", true, 0, true, RecordingEditorForm::Check::Fail, false, false,
       {"check", "release"}, false, true},
      {"an error releases and passes on", true, 0, false, RecordingEditorForm::Check::Throw, false, true,
       {"check", "release"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RecordingEditorForm form;
    form.Element = c.HasElement ? before : nullptr;
    form.State = c.State;
    form.Visible = c.Visible;
    // The mark starts as true, so an expected false proves that it was cleared. Just the hidden
    // form with a passed check ends with a refresh still pending.
    form.PendingRefresh = true;
    form.Answer = c.Answer;
    // When the call throws, nothing is assigned and this false remains, which matches the Result
    // given in the throwing case.
    bool result = false;
    if (c.Throws)
      EXPECT_THROW(ObjectEditorForm_SetElement(form, after), std::runtime_error);
    else
      result = ObjectEditorForm_SetElement(form, after);
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(form.Calls, c.Calls);
    // The busy mark must be gone on each way out, including the exception; otherwise the form
    // would stay locked after one failed check.
    EXPECT_FALSE(form.Busy);
    // A refused element does not reach the check, so neither the busy copy nor the pending mark
    // says anything in those cases.
    if (!form.Calls.empty()) {
      EXPECT_TRUE(form.BusyDuringCheck);
      EXPECT_EQ(form.PendingRefresh, c.Pending);
    }
    EXPECT_EQ(ObjectEditorForm_IsElement(form, after), c.TakesElement);
  }
}

}  // namespace
}  // namespace stavix::testing
