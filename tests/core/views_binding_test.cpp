// Tree and list views bound to persistent objects, the presentation hooks
// and the object clipboard, with in-memory handlers recording what a view shows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/StavixStream.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_Collections.h"
#include "core/TS_IDList.h"
#include "core/TS_OBJ.h"
#include "core/TS_String.h"
#include "core/TS_ValidInfo.h"
#include "objectmodel_fixtures.h"
#include "platform/Clipboard.h"

namespace stavix::testing {
namespace {

// An item that counts the calls a paste or a new item makes.
class TViewItem : public TS_Stavix {
  STAVIX_CLASS(TViewItem, TS_Stavix)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    // Property 1 is the string behind both GetUserClassName and SetUserClassName, so an item's
    // name lives in the property system and is carried along when the item is copied or written to
    // a stream.
    InitProperty<TS_PropertyString>(1);
  }
  String GetUserClassName() const override { return GetPVString(1); }
  void SetUserClassName(const String& n) override { SetPVString(1, n); }
  // The value differs from the -1 that the base answers, so the tree test can tell that a node
  // took its image from this override.
  int32_t GetClassImageIndex() const override { return 7; }
  void AfterAddCollectionItem() override { ++AfterAdd; }
  void AfterUserAddCollectionItem() override { ++AfterNewUser; }
  // The counters are static because a paste creates its items itself and a test has no pointer to
  // them beforehand. They are shared by all instances and outlive a test, so SetUp sets them back
  // to zero.
  static int AfterAdd, AfterNewUser;
};
int TViewItem::AfterAdd = 0;
int TViewItem::AfterNewUser = 0;
STAVIX_IMPLEMENT_CLASS(TViewItem, TS_Stavix)

// A collection of TViewItem with a configurable limit and delete veto.
class TViewItems : public TS_Stavix {
  STAVIX_CLASS(TViewItems, TS_Stavix)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    LoadClassCollection<TViewItem>();
  }
  void GetCollectionClassInfo(TCollectionOptions& o) const override {
    inherited::GetCollectionClassInfo(o);
    o.CollectionClass = &TViewItem::StaticClassInfo();
    // A maximum of 0 means no limit: the clipboard test is offered new items at 0 and loses that
    // offer when the maximum is 3 and three items exist.
    o.MaxItemCount = MaxItems;
    o.MinItemCount = MinItems;
    // This number comes back as ItemsChangeMsg in the clipboard info of the collection, where a
    // test compares it.
    o.PropsMsg = 1084;
  }
  String GetUserClassName() const override { return u"items"; }
  // Returning false refuses the deletion. The parameter is ignored, so the flag holds for
  // whichever item is asked about.
  bool BeforeUserDeleteCollectionItem(TS_Stavix*) override { return !RefuseDelete; }
  // This runs once for a whole delete operation, not once per item: removing two selected items
  // raises the counter by 1.
  void AfterUserDeleteCollectionItem() override { ++AfterDelete; }
  void AfterUserAddCollectionItem() override { ++AfterNewUser; }
  // The order of the two calls fixes the result indexes: Layers is 0 and Head is 1. The last
  // argument is the image number, which TabList_BuildList writes in front of the text with a tab,
  // as in "4\tHead [BHHEAD]".
  void TabList_AddListItems(TS_Stavix*, uint8_t, std::vector<String>& list) const override {
    if (!WithTabs) return;
    TabList_AddListItem(list, u"Layers [BHLAYERS]", 3);
    TabList_AddListItem(list, u"Head [BHHEAD]", 4);
  }
  uint16_t MaxItems = 0, MinItems = 0;
  bool RefuseDelete = false, WithTabs = false;
  int AfterDelete = 0, AfterNewUser = 0;
};
STAVIX_IMPLEMENT_CLASS(TViewItems, TS_Stavix)

enum : uint16_t { kIdViewItem = 60101, kIdViewItems = 60102 };

// Fixture that gives each test a fresh, empty root collection, not yet bound to a view. Tests fill
// it with Add, bind a memory handler to it and then compare the collection, read with Names,
// against the view, read with Captions.
class ViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestClasses();
    static std::once_flag once;
    // SetUp runs before each test, but class registration belongs to the whole process, so the
    // once flag keeps the two ids from being registered a second time.
    std::call_once(once, [] {
      RegisterStavixClass(TViewItem::StaticClassInfo(), kIdViewItem);
      RegisterStavixClass(TViewItems::StaticClassInfo(), kIdViewItems);
    });
    TViewItem::AfterAdd = TViewItem::AfterNewUser = 0;
    items_ = TS_Stavix::CreateRoot<TViewItems>();
  }
  // The item is created inside the collection and named afterwards, so hooks that run during the
  // insertion still see an empty name. The result is a plain pointer to an item held by the
  // collection; do not use it after the item has been deleted.
  TViewItem* Add(const String& name) {
    auto* i = static_cast<TViewItem*>(items_->AddClassToCollection(TViewItem::StaticClassInfo()));
    i->SetUserClassName(name);
    return i;
  }
  // The names come in collection order, whatever the sort ids say. A view orders by sort id, so
  // the two sequences may differ.
  std::vector<String> Names() const {
    std::vector<String> r;
    for (int i = 0; i < items_->Count(); ++i) r.push_back(items_->ObjectAt(i)->GetUserClassName());
    return r;
  }
  // Reads the captions in the order the view shows them. Comparing this with Names proves that a
  // move or an insertion changed the collection and the view alike.
  static std::vector<String> Captions(const TSE_MemoryListViewHandler& h) {
    std::vector<String> r;
    for (const auto& i : h.Items) r.push_back(i->Caption);
    return r;
  }
  StavixPtr<TViewItems> items_;
};

// No handler is bound here, so the operations have to return early: nodes stay null, queries
// answer false, 0 or null, and the collection keeps its items.
TEST_F(ViewsTest, AnUnconnectedObjectDoesNothingInAnyViewOperation) {
  TViewItem* a = Add(u"a");
  TViewItem* b = Add(u"b");
  // The name goes into the failure message, because all cases share the same two expectations in
  // the loop below.
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"CreateChildNodes", [&] { items_->TreeViewUI_CreateChildNodes(); }},
      {"RefreshChildNodes", [&] { items_->TreeViewUI_RefreshChildNodes(true); }},
      {"AddChildClass", [&] { items_->TreeViewUI_AddChildClass(a); }},
      {"AddChildNode", [&] { items_->TreeViewUI_AddChildNode(a, nullptr); }},
      {"InsertChildNode", [&] { items_->TreeViewUI_InsertChildNode(a, b); }},
      {"AddChildNodes", [&] { items_->TreeViewUI_AddChildNodes(nullptr); }},
      {"RefreshNodeNames", [&] { items_->TreeViewUI_RefreshNodeNames(); }},
      {"ExpandNode", [&] { items_->TreeViewUI_ExpandNode(); }},
      {"MoveTo", [&] { a->TreeViewUI_MoveTo(b, snaAddChild); }},
      {"RemoveClass", [&] { a->TreeViewUI_RemoveClass(); }},
      {"ListSelectItem", [&] { a->ListViewUI_SelectItem(); }},
  };
  // The cases run one after another on the same objects without a reset, so a node left behind by
  // one case would also fail those after it.
  for (const Case& c : cases) {
    c.run();
    EXPECT_EQ(a->FTreeNodeUI, nullptr) << c.name;
    EXPECT_EQ(b->FTreeNodeUI, nullptr) << c.name;
  }
  EXPECT_FALSE(items_->TreeViewUI_NodeIsSelected());
  EXPECT_FALSE(items_->TreeViewUI_NodeIsExpanded());
  EXPECT_EQ(items_->TreeViewUI_ChildCount(), 0);
  EXPECT_EQ(items_->TreeViewUI_SelectedObjectClass(TViewItem::StaticClassInfo()), nullptr);
  EXPECT_EQ(items_->TreeViewUI_FindVisibleClass(), nullptr);
  EXPECT_EQ(items_->TreeViewUI_ScreenPosition().X, 0);
  EXPECT_FALSE(a->ListViewUI_ItemIsSelected());
  EXPECT_FALSE(items_->ListViewUI_MoveItems(0));
  EXPECT_FALSE(items_->ListViewUI_DeleteItems());
  EXPECT_EQ(items_->ListViewUI_AddItem(TViewItem::StaticClassInfo(), -1, nullptr), nullptr);
  EXPECT_EQ(items_->ListViewUI_DuplicateItem(a, true), nullptr);
  // Some of the calls above would remove, duplicate or insert items if a view were bound. A count
  // of 2 shows that none of them touched the collection.
  EXPECT_EQ(items_->Count(), 2);
}

TEST_F(ViewsTest, ChildNodesFollowTheSortIdAndLeaveOutSortIdZero) {
  Add(u"a");
  // A sort id of 0 hides the item from views while it stays in the collection, so "b" keeps index
  // 1 but gets no node.
  Add(u"b")->SortID = 0;
  Add(u"c");
  items_->ObjectAt(0)->SortID = 9;  // "a" goes last
  TSE_MemoryTreeViewHandler view;
  // The call answers null although it builds the tree, so the nodes are reached through view.Root
  // from here on.
  EXPECT_EQ(items_->TreeViewUI_AddRootClassTree(&view), nullptr);
  ASSERT_EQ(view.Root.Children.size(), 1u);
  TSE_TreeNode* root = view.Root.FirstChild();
  EXPECT_EQ(root->Caption, u"items");
  ASSERT_EQ(root->Children.size(), 2u);
  EXPECT_EQ(root->Children[0]->Caption, u"c");
  EXPECT_EQ(root->Children[1]->Caption, u"a");
  EXPECT_EQ(root->Children[1]->ImageIndex, 7);
  // The node points back to its object. "a" is the second node but still index 0 in the
  // collection, because changing a sort id does not move the item.
  EXPECT_EQ(root->Children[1]->Data, items_->ObjectAt(0));
  // Level 0 shows that each start of an update was matched by its end, so the view is not left in
  // update mode.
  EXPECT_EQ(view.UpdateLevel, 0);
  EXPECT_EQ(items_->TreeViewUI_ChildCount(), 2);

  // a validation error below a shown node is shown at the nearest connected object
  TTS_ValidInfo info;
  // The search starts at "b", finds no node there and goes up to the parent, which is connected.
  // Without that step an error in a hidden item could not be shown anywhere.
  info.InvalidClass = items_->ObjectAt(1);  // "b" has no node
  EXPECT_EQ(info.FindVisibleInvalidClass(), items_.get());

  // refreshing rebuilds the nodes; removing a child takes node and object
  items_->ObjectAt(2)->SetUserClassName(u"c2");
  items_->TreeViewUI_RefreshChildNodes(true);
  // The child is fetched from view.Root again because the refresh has replaced the child nodes.
  // Pointers taken before it must not be used.
  EXPECT_EQ(view.Root.FirstChild()->Children[0]->Caption, u"c2");
  EXPECT_TRUE(items_->TreeViewUI_NodeIsExpanded());
  items_->TreeViewUI_RemoveChildNode(items_->ObjectAt(2));
  // The collection drops from three items to two, "a" and the hidden "b", while the view drops
  // from two child nodes to one, since "b" had none.
  EXPECT_EQ(items_->Count(), 2);
  EXPECT_EQ(view.Root.FirstChild()->Children.size(), 1u);
  items_->TreeViewUI_RemoveClass();
  EXPECT_EQ(view.TotalCount(), 0);
  // The nodes are gone but items_ is still held by the fixture. Its child must have lost its node
  // pointer too, or it would point to a deleted node.
  EXPECT_EQ(items_->ObjectAt(0)->FTreeNodeUI, nullptr);
}

TEST_F(ViewsTest, NodesMoveBySelectAndKeepTheirStates) {
  // The state is set before the tree is built, because the node takes it over when it is created.
  // An item without a state gives a node with -1, as "b" shows.
  Add(u"a")->StateIndex = 2;
  Add(u"b");
  TSE_MemoryTreeViewHandler view;
  items_->TreeViewUI_AddRootClassTree(&view);
  TS_Stavix* a = items_->ObjectAt(0);
  TS_Stavix* b = items_->ObjectAt(1);
  EXPECT_EQ(a->FTreeNodeUI->StateIndex, 2);
  EXPECT_EQ(b->FTreeNodeUI->StateIndex, -1);

  // snaAddChild hangs "a" below "b". The following snaInsert takes it out again and puts it in
  // front of "b" on the same level, so "a" becomes child 0 of the root node.
  a->TreeViewUI_MoveTo(b, snaAddChild);
  EXPECT_EQ(a->FTreeNodeUI->Parent, b->FTreeNodeUI);
  a->TreeViewUI_MoveTo(b, snaInsert);
  EXPECT_EQ(view.Root.FirstChild()->Children[0].get(), a->FTreeNodeUI);

  // The change is made on the node alone. The object still has state 2 until
  // TreeViewUI_GetStateIndexes copies the node states back to the objects.
  view.SetStateIndex(a->FTreeNodeUI, 1);  // the user checked it
  items_->TreeViewUI_GetStateIndexes();
  EXPECT_EQ(a->StateIndex, 1);
  EXPECT_EQ(b->StateIndex, -1);  // no state stays without

  a->TreeViewUI_SelectNode();
  EXPECT_EQ(items_->TreeViewUI_SelectedObjectClass(TViewItem::StaticClassInfo()), a);
  // The selected node belongs to a TViewItem, so asking for a TViewItems gives null: the class
  // passed in acts as a filter on the selection.
  EXPECT_EQ(items_->TreeViewUI_SelectedObjectClass(TViewItems::StaticClassInfo()), nullptr);
  b->TreeViewUI_ReSelectNode();
  EXPECT_FALSE(a->TreeViewUI_NodeIsSelected());
  EXPECT_TRUE(b->TreeViewUI_NodeIsSelected());

  items_->TreeViewUI_ClearConnection();
  EXPECT_FALSE(a->TreeViewUI_HasConnection());
  // The three nodes are the collection, "a" and "b". The objects drop their links, and emptying
  // the view is left to its owner.
  EXPECT_EQ(view.TotalCount(), 3);  // clearing the binding leaves the view as it is
}

TEST_F(ViewsTest, DescriptionListsFilterIgnoringCase) {
  Add(u"Sand");
  Add(u"Clay");
  TSE_MemoryListViewHandler list;
  // The filter "sA" finds "Sand" and drops "Clay". An empty filter, used further down, lists both
  // again and replaces the earlier content instead of adding to it.
  items_->ListViewUI_BuildDesc(&list, 1, u"sA");
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Item(0)->Caption, u"Sand");
  EXPECT_EQ(list.Item(0)->SubItems, (std::vector<String>{u"Sand"}));
  items_->ListViewUI_BuildDesc(&list, 1, u"");
  EXPECT_EQ(list.Count(), 2);
  // The descriptor runs from the first "[" to the last "]", so the inner brackets survive: caption
  // "Silt", sub item "U [fine]". The item is appended behind the two already listed and gets index
  // 2.
  list.AddDescItems({{u"Silt [U [fine]]", nullptr}});
  EXPECT_EQ(list.Item(2)->Caption, u"Silt");
  EXPECT_EQ(list.Item(2)->SubItems.front(), u"U [fine]");
}

TEST_F(ViewsTest, ListItemsMoveUpAndDownAndRenumber) {
  for (const char16_t* n : {u"a", u"b", u"c", u"d"}) Add(n);
  TSE_MemoryListViewHandler list;
  items_->ListViewUI_Build(&list);
  EXPECT_EQ(Captions(list), (std::vector<String>{u"a", u"b", u"c", u"d"}));
  // Nothing is selected yet, and the indexes passed leave no room to move, so the three calls
  // report false and change nothing.
  EXPECT_FALSE(items_->ListViewUI_UpItems(0));
  EXPECT_FALSE(items_->ListViewUI_DownItems(-1));
  EXPECT_FALSE(items_->ListViewUI_DragItems(-1));

  list.Item(2)->Selected = true;  // "c"
  // With "c" selected at index 2, the move puts it in front of "b" at index 1. The selection
  // travels with the item, which lets a user press the button repeatedly.
  EXPECT_TRUE(items_->ListViewUI_UpItems(2));
  EXPECT_EQ(Names(), (std::vector<String>{u"a", u"c", u"b", u"d"}));
  EXPECT_EQ(Captions(list), Names());
  EXPECT_TRUE(list.Item(1)->Selected);
  // A move renumbers the sort ids to 1, 2, 3, 4 in the new order. Without that, a view rebuilt by
  // sort id would fall back to the old order.
  for (int i = 0; i < items_->Count(); ++i) EXPECT_EQ(items_->ObjectAt(i)->SortID, i + 1);

  // "c" is at index 1 and selected. Moving down with destination 2 puts it behind "b" and restores
  // the original order.
  EXPECT_TRUE(items_->ListViewUI_DownItems(2));
  EXPECT_EQ(Names(), (std::vector<String>{u"a", u"b", u"c", u"d"}));
  EXPECT_FALSE(items_->ListViewUI_MoveItems(2));  // the destination is selected itself
}

TEST_F(ViewsTest, DeletingAsksTheCollectionForEachItem) {
  for (const char16_t* n : {u"a", u"b", u"c"}) Add(n);
  TSE_MemoryListViewHandler list;
  items_->ListViewUI_Build(&list);
  // The two selected items are not neighbours, so removing the first shifts the index of the
  // second. The deletion has to cope with that and leave "b" alone.
  list.Item(0)->Selected = list.Item(2)->Selected = true;

  items_->RefuseDelete = true;
  // A refused deletion reports false, keeps both the item and its row, and does not run the hook
  // that follows a deletion.
  EXPECT_FALSE(items_->ListViewUI_DeleteItems());
  EXPECT_EQ(items_->Count(), 3);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(items_->AfterDelete, 0);

  items_->RefuseDelete = false;
  EXPECT_TRUE(items_->ListViewUI_DeleteItems());
  EXPECT_EQ(Names(), (std::vector<String>{u"b"}));
  EXPECT_EQ(Captions(list), (std::vector<String>{u"b"}));
  // The survivor had the second place and is renumbered to 1, so no gap is left in the sort ids.
  EXPECT_EQ(items_->ObjectAt(0)->SortID, 1);
  EXPECT_EQ(items_->AfterDelete, 1);
}

TEST_F(ViewsTest, NewAndDuplicatedItemsAreListedAndSelected) {
  Add(u"a");
  Add(u"b");
  TSE_MemoryListViewHandler list;
  items_->ListViewUI_Build(&list);
  // The last argument is the template: the new item is inserted at index 1 as a copy of "a", which
  // is why the name "a" appears twice.
  TS_Stavix* n = items_->ListViewUI_AddItem(TViewItem::StaticClassInfo(), 1, items_->ObjectAt(0));
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(Names(), (std::vector<String>{u"a", u"a", u"b"}));
  EXPECT_EQ(items_->IndexOf(n), 1);
  EXPECT_EQ(Captions(list), Names());
  EXPECT_TRUE(n->ListViewUI_ItemIsSelected());
  EXPECT_EQ(TViewItem::AfterNewUser, 1);

  // The false asks for no selection. The copy goes last and takes the new count, 4, as its sort
  // id.
  TS_Stavix* d = items_->ListViewUI_DuplicateItem(items_->ObjectAt(2), false);
  EXPECT_EQ(d->GetUserClassName(), u"b");
  EXPECT_EQ(d->SortID, 4);
  EXPECT_EQ(list.Item(3)->Data, d);
  EXPECT_FALSE(d->ListViewUI_ItemIsSelected());
}

// A duplicate goes last with the sort id count; the other items keep their
// sort ids: a hidden item (sort id 0) stays hidden, an order by sort id stays.
TEST_F(ViewsTest, ADuplicateLeavesTheOtherSortIDs) {
  TViewItem* a = Add(u"a");
  TViewItem* b = Add(u"b");
  TViewItem* c = Add(u"c");
  a->SortID = 3;
  b->SortID = 0;
  c->SortID = 1;
  TSE_MemoryListViewHandler list;
  items_->ListViewUI_Build(&list);
  // The view skips "b" with sort id 0 and shows "c" (1) before "a" (3), although the collection
  // order is a, b, c.
  EXPECT_EQ(Captions(list), (std::vector<String>{u"c", u"a"}));
  TS_Stavix* d = items_->ListViewUI_DuplicateItem(a, true);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(items_->IndexOf(d), 3);
  EXPECT_EQ(d->SortID, 4);
  EXPECT_EQ(a->SortID, 3);
  EXPECT_EQ(b->SortID, 0);
  EXPECT_EQ(c->SortID, 1);
  EXPECT_EQ(Captions(list), (std::vector<String>{u"c", u"a", u"a"}));
  EXPECT_TRUE(d->ListViewUI_ItemIsSelected());
  // The row was first inserted singly. A full rebuild has to give the same order, which shows that
  // the single insertion and the sort ids agree.
  items_->ListViewUI_Build(&list);
  EXPECT_EQ(Captions(list), (std::vector<String>{u"c", u"a", u"a"}));
}

TEST_F(ViewsTest, TabListAppendsAnUnknownSourceWithTheDefaultImage) {
  String text;
  std::vector<String> list;
  EXPECT_EQ(items_->TabList_BuildList(nullptr, 0, text, u"", &list, 0, 9), 0);
  EXPECT_EQ(text, u"");
  // An unknown source is not an error: it is appended in brackets with the default image 9 and its
  // index is returned. That index is 0 here, since no tabs are listed, and 2 below, where two tabs
  // come first.
  EXPECT_EQ(items_->TabList_BuildList(nullptr, 0, text, u"SAMPLES", &list, 0, 9), 0);
  EXPECT_EQ(text, u"9\t[SAMPLES]");
  EXPECT_EQ(list, (std::vector<String>{u"9\t[SAMPLES]"}));
  items_->WithTabs = true;
  // The output list may be null when the caller wants just the index and the text.
  EXPECT_EQ(items_->TabList_BuildList(nullptr, 0, text, u"SAMPLES", nullptr, 0, 9), 2);
  EXPECT_EQ(text, u"9\t[SAMPLES]");
}

TEST_F(ViewsTest, TabListSearchesByDescriptorOrByName) {
  TViewItems& tabs = *items_;
  tabs.WithTabs = true;
  String text;
  EXPECT_EQ(tabs.TabList_BuildList(nullptr, 0, text, u"BHHEAD", nullptr, 0, 9), 1);
  EXPECT_EQ(text, u"4\tHead [BHHEAD]");
  EXPECT_EQ(tabs.TabList_BuildList(nullptr, 0, text, u"Layers [BHLAYERS]", nullptr, 1u << tselt_ByName, 9), 0);
  // With tselt_ByName the whole text is compared, so the bare descriptor matches nothing. This
  // mode appends nothing either: the answer is -1 and the text is emptied.
  EXPECT_EQ(tabs.TabList_BuildList(nullptr, 0, text, u"BHLAYERS", nullptr, 1u << tselt_ByName, 9), -1);
  EXPECT_EQ(text, u"");
}

TEST_F(ViewsTest, RegisteredClassInfoComesFromATemporaryInstance) {
  String name;
  int32_t image = 0;
  TS_Stavix::GetRegisteredClassInfo(kIdViewItems, name, image);
  EXPECT_EQ(name, u"items");
  // TViewItems does not override the image index, so the base value -1 arrives. It overwrites the
  // 0 set above, which shows that the method writes the result.
  EXPECT_EQ(image, -1);
  TS_Stavix::GetRegisteredClassInfo(kIdUnregistered, name, image);
  EXPECT_EQ(name, u"unknown");
  EXPECT_EQ(image, -1);
  // a given text, or the message when the text is empty
  EXPECT_EQ(GetTextOrMessage(u"Well", 2893), u"Well");
  EXPECT_EQ(GetTextOrMessage(u"", 2893), u"unknown");
}

TEST_F(ViewsTest, HooksOfTheBaseAnswerTheirDefaults) {
  TViewItem* a = Add(u"a");
  EXPECT_EQ(a->GetLanguageID(), -1);
  EXPECT_EQ(a->ResourceLanguage(), TResourceLanguage::sstr_german);
  EXPECT_EQ(a->GetFrameMainCaption(), u"a");
  EXPECT_EQ(a->GetCollectionItemListBoxText(), u"a");
  TTS_ValidInfo info;
  // The error number is set beforehand so that the 0 below can come from nothing but the check
  // itself.
  info.ErrorNumber = 5;
  EXPECT_TRUE(items_->CheckClassValid(info, true));
  EXPECT_EQ(info.ErrorNumber, 0);
  std::vector<const TS_ClassInfo*> classes;
  String newName;
  items_->ListViewUI_SelectNewClass(classes, newName);
  EXPECT_EQ(newName, u"New");
}

// ----------------------------------------------------------------------------- clipboard

TEST_F(ViewsTest, IdentifierListsAndGeneralCollectionsCannotBeCopied) {
  auto ids = TS_Stavix::CreateRoot<TSClass_IDList>();
  auto general = TS_Stavix::CreateRoot<TSClass_StavixCollection>();
  for (const TS_ClassInfo* clip : {&TSClass_IDList::StaticClassInfo(), &TSClass_StavixCollection::StaticClassInfo(),
                                   &TViewItem::StaticClassInfo(), static_cast<const TS_ClassInfo*>(nullptr)}) {
    TTS_ClipboardInfo info;
    // All bits are set first. A result of 0 then proves that GetClipboardInfo writes the field for
    // each clip class, including the null one.
    info.ClipboardInfo = 0xFFFF;
    ids->GetClipboardInfo(clip, info);
    EXPECT_EQ(info.ClipboardInfo, 0);
    general->GetClipboardInfo(clip, info);
    EXPECT_EQ(info.ClipboardInfo, 0);
  }
}

TEST_F(ViewsTest, ClipboardInfoOfCollectionsAndItems) {
  const TS_ClassInfo* own = &TViewItems::StaticClassInfo();
  const TS_ClassInfo* item = &TViewItem::StaticClassInfo();
  const auto set = [](std::initializer_list<TClipInsertOption> o) {
    TClipInsertOptions s = 0;
    for (auto x : o) s |= ClipOption(x);
    return s;
  };
  TTS_ClipboardInfo info;
  items_->GetClipboardInfo(own, info);
  // A collection of the same class on the clipboard can replace the items or be added to them. A
  // single item, checked next, can just be added, so tclpo_ReplaceItems is missing there.
  EXPECT_EQ(info.ClipboardInfo, set({tclpo_CopyClass, tclpo_ReplaceItems, tclpo_AddItems, tclpo_AddNewElement}));
  EXPECT_EQ(info.ItemsChangeMsg, 1084);
  items_->GetClipboardInfo(item, info);
  EXPECT_EQ(info.ClipboardInfo, set({tclpo_CopyClass, tclpo_AddItems, tclpo_AddNewElement}));

  items_->MaxItems = 3;
  for (const char16_t* n : {u"a", u"b", u"c"}) Add(n);
  items_->GetClipboardInfo(item, info);
  // Three items reach the maximum of 3, so pasting and adding are no longer offered and copying
  // alone remains.
  EXPECT_EQ(info.ClipboardInfo, set({tclpo_CopyClass}));
  EXPECT_EQ(info.ItemClassName, u"");

  // an item whose collection is shown may be inserted beside and deleted
  TViewItem* a = static_cast<TViewItem*>(items_->ObjectAt(0));
  a->GetClipboardInfo(item, info);
  EXPECT_EQ(info.ClipboardInfo, set({tclpo_CopyClass, tclpo_PasteClass}));
  TSE_MemoryTreeViewHandler view;
  // Binding the collection to a view is what makes the deletion of an item available. Before this
  // line the same call does not offer tclpo_DeleteElement.
  items_->TreeViewUI_AddRootClassNode(&view);
  a->GetClipboardInfo(item, info);
  EXPECT_EQ(info.ClipboardInfo, set({tclpo_CopyClass, tclpo_PasteClass, tclpo_DeleteElement}));
  items_->MaxItems = 0;
  items_->MinItems = 3;
  // Lifting the maximum brings inserting and adding back, and a minimum of 3 with three items
  // blocks deleting. Pasting over the item is gone too, because a collection is on the clipboard
  // instead of an item.
  a->GetClipboardInfo(own, info);
  EXPECT_EQ(info.ClipboardInfo, set({tclpo_CopyClass, tclpo_InsertNewElement, tclpo_AddNewElement}));
  EXPECT_EQ(info.ItemClassName, u"a");
}

TEST_F(ViewsTest, PastingItemsAppendsCopiesWithTheNextSortIds) {
  Add(u"x");
  auto clip = TS_Stavix::CreateRoot<TViewItems>();
  for (const char16_t* n : {u"p", u"q"})
    static_cast<TViewItem*>(clip->AddClassToCollection(TViewItem::StaticClassInfo()))->SetUserClassName(n);
  // The counters are reset after both collections have been filled, so the two counts below
  // measure the paste alone.
  TViewItem::AfterAdd = TViewItem::AfterNewUser = 0;
  items_->ExecutePasteFromClipboard(clip.get(), tclpo_AddItems);
  EXPECT_EQ(Names(), (std::vector<String>{u"x", u"p", u"q"}));
  EXPECT_EQ(items_->ObjectAt(1)->SortID, 2);
  EXPECT_EQ(items_->ObjectAt(2)->SortID, 3);
  // The identifier of a pasted copy is 0, so it is not mistaken for the object it was copied from.
  EXPECT_EQ(items_->ObjectAt(1)->FIdent, 0);
  EXPECT_EQ(TViewItem::AfterAdd, 2);
  EXPECT_EQ(TViewItem::AfterNewUser, 2);
  EXPECT_EQ(clip->Count(), 2);  // the clipboard object keeps its items

  // a single item of the item class
  items_->ExecutePasteFromClipboard(clip->ObjectAt(0), tclpo_AddItems);
  EXPECT_EQ(Names().back(), u"p");
  EXPECT_EQ(items_->Count(), 4);
}

TEST_F(ViewsTest, ReplacingSkipsTheNewItemHookAndPastingOverCallsIt) {
  Add(u"x");
  auto clip = TS_Stavix::CreateRoot<TViewItems>();
  clip->AddClassToCollection(TViewItem::StaticClassInfo());
  items_->ExecutePasteFromClipboard(clip.get(), tclpo_ReplaceItems);
  EXPECT_EQ(items_->AfterNewUser, 0);
  EXPECT_EQ(items_->Count(), 1);
  // The item on the clipboard was never named. The empty name therefore shows that "x" was
  // replaced and not kept beside the new item.
  EXPECT_EQ(items_->ObjectAt(0)->GetUserClassName(), u"");
  items_->ExecutePasteFromClipboard(clip.get(), tclpo_PasteClass);
  EXPECT_EQ(items_->AfterNewUser, 1);
  items_->ExecutePasteFromClipboard(clip.get(), tclpo_DeleteElement);  // nothing
  EXPECT_EQ(items_->AfterNewUser, 1);
}

TEST_F(ViewsTest, ACopyOnTheClipboardReadsBackAsTheSameObject) {
  Add(u"one");
  Add(u"two");
  items_->CopyToClipboard();
  std::vector<uint8_t> bytes;
  // The bytes are read straight from the platform clipboard, so the test covers what another
  // reader would get under this format, not a shortcut through the object in memory.
  ASSERT_TRUE(platform::Clipboard::Instance().GetData(kStavixObjectClipboardFormat, bytes));
  TStavixStream s(Bytes(bytes.begin(), bytes.end()));
  auto back = TS_Stavix::CreateRoot<TViewItems>();
  back->LoadStavixClassFromStream(s);
  ASSERT_EQ(back->Count(), 2);
  EXPECT_EQ(back->ObjectAt(1)->GetUserClassName(), u"two");
}

// A class that follows the refresh, help-id and rich-text slots of the base.
class THookedItem : public TS_Stavix {
  STAVIX_CLASS(THookedItem, TS_Stavix)
 public:
  void TreeViewUI_RefreshChildNodes(bool expand) override { Calls.push_back(expand ? u"children+" : u"children"); }
  void TreeViewUI_RefreshNodeName() override { Calls.push_back(u"name"); }
  // The answer depends on whether the object has a parent. The test creates it as a root and
  // therefore expects 8505.
  int32_t GetHelpClassID() const override { return ParentStavix ? 8630 : 8505; }
  String GetRTFText() const override { return Rtf; }
  // The added braces make the override visible: text that comes back as "{\b x}" must have passed
  // through this method.
  void SetRTFText(const String& text) override { Rtf = u"{" + text + u"}"; }
  std::vector<String> Calls;
  String Rtf;
};
STAVIX_IMPLEMENT_CLASS(THookedItem, TS_Stavix)

TEST(PresentationSlots, ClassesAreReachedThroughTheObjectBase) {
  auto plain = TS_Stavix::CreateRoot<TViewItem>();
  const TS_Stavix& plainBase = *plain;
  plain->SetHelpClassID(4711);
  EXPECT_EQ(plainBase.GetHelpClassID(), 4711);  // base: the help field
  EXPECT_EQ(plainBase.GetRTFText(), u"");        // base: no rich text
  plain->SetRTFText(u"ignored");
  EXPECT_EQ(plainBase.GetRTFText(), u"");
  EXPECT_EQ(plainBase.GetFrameInfoHandler(), plain.get());  // base: the object itself
  EXPECT_FALSE(plainBase.HasClassEditPreview());

  auto hooked = TS_Stavix::CreateRoot<THookedItem>();
  // The calls go through a base reference on purpose. They reach THookedItem only if the slots are
  // virtual with exactly these signatures.
  TS_Stavix& base = *hooked;
  base.TreeViewUI_RefreshChildNodes(true);
  base.TreeViewUI_RefreshNodeName();
  base.TreeViewUI_RefreshChildNodes(false);
  EXPECT_EQ(hooked->Calls, (std::vector<String>{u"children+", u"name", u"children"}));
  EXPECT_EQ(base.GetHelpClassID(), 8505);
  base.SetRTFText(u"\\b x");
  EXPECT_EQ(base.GetRTFText(), u"{\\b x}");
}

TEST(ValidInfo, ClearAndAssignLeaveTheWarningsAlone) {
  TTS_ValidInfo info;
  EXPECT_FALSE(info.IsWarning);
  // The fields are moved away from their defaults first, so that a value found after Clear shows
  // whether Clear touched it.
  info.IsWarning = true;
  info.IsValid = false;
  info.InFieldIndex = 4;
  info.InFieldLayerSEP1Dict = 7;
  info.WithShowMessage = false;
  info.ErrorChar = u';';
  info.InFieldDictionaryRestriction.ClassNodes = u"N";
  info.Clear();
  EXPECT_TRUE(info.IsWarning);  // not reset
  EXPECT_TRUE(info.IsValid);
  EXPECT_EQ(info.InFieldIndex, -1);
  EXPECT_EQ(info.InFieldLayerSEP1Dict, 2);
  EXPECT_TRUE(info.WithShowMessage);
  EXPECT_EQ(info.ErrorChar, 0);
  EXPECT_EQ(info.InFieldDictionaryRestriction.ClassNodes, u"");

  TDictionaryQueryRestriction from, to;
  from.ClassNodes = u"A";
  from.CodeStartsWith = u"B";
  from.InputCategory = u"C";
  from.InputCategoryName = u"D";
  from.EmptyClass = true;
  from.InputCategoryWarning = true;
  to.Assign(from);
  // The four letters differ, so a field that was left out or swapped in Assign would change the
  // joined text "ABCD".
  EXPECT_EQ(to.ClassNodes + to.CodeStartsWith + to.InputCategory + to.InputCategoryName, u"ABCD");
  EXPECT_TRUE(to.EmptyClass);
  EXPECT_FALSE(to.InputCategoryWarning);  // not copied
}

// Each spell mark is underlined one pixel below the top of the bounds, from
// the width of the text before it over the width of the marked word.
TEST(ValidInfo, SpellMarksAreUnderlinedBelowTheirWord) {
  struct Context : TSpellDrawContext {
    std::vector<std::vector<int32_t>> lines;
    // A fixed width of 10 for each character replaces real font metrics, so the expected line ends
    // can be worked out by hand.
    int32_t TextWidth(StringView text) override { return int32_t(text.size()) * 10; }
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t rgb) override {
      lines.push_back({x1, y1, x2, y2, int32_t(rgb)});
    }
  } dc;
  TStavixEditSpellChecker checker;
  checker.FContent = u"Sand und Kies";
  checker.FSpellElements.push_back(std::make_unique<TSpellElement>(0, u"Sand", 0));
  checker.FSpellElements.push_back(std::make_unique<TSpellElement>(9, u"Kies", 1));
  checker.DrawSpellElements(dc, TRectI{5, 20, 300, 40});
  // "Sand" starts at 5 and is 40 wide, giving 5 to 45. "Kies" follows nine characters, so it
  // starts at 5 + 90 = 95 and ends at 135. Both lines lie at 20 + 1 = 21, and the last constructor
  // argument of the mark selects the colour.
  EXPECT_EQ(dc.lines, (std::vector<std::vector<int32_t>>{{5, 21, 45, 21, 0xFF0000}, {95, 21, 135, 21, 0x4BACC6}}));
}

}  // namespace
}  // namespace stavix::testing
