// Tree-view and list-view binding of persistent objects and the presentation
// hooks editors ask every object for.
#include <algorithm>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"

namespace stavix {

namespace {

// Runs the handler's EndUpdate when the scope ends.
template <class H>
struct UpdateScope {
  H* h;
  explicit UpdateScope(H* handler) : h(handler) { h->BeginUpdate(); }
  ~UpdateScope() { h->EndUpdate(); }
  // A copied scope would call EndUpdate twice for a single BeginUpdate, so copying is ruled out.
  UpdateScope(const UpdateScope&) = delete;
  UpdateScope& operator=(const UpdateScope&) = delete;
};

// The child objects with a sort id other than 0, in sort-id order.
std::vector<TS_Stavix*> ShownChildren(const TS_Stavix& o) {
  // The vector borrows its pointers: it stays valid only as long as no child is freed while it is
  // in use.
  std::vector<TS_Stavix*> list;
  // ObjectAt can give null for a position, so it is tested before SortID is read. Sort id 0 marks
  // a child as hidden from the views.
  for (int i = 0; i < o.Count(); ++i)
    if (TS_Stavix* c = o.ObjectAt(i); c && c->SortID != 0) list.push_back(c);
  // The stable sort keeps children with equal sort ids in collection order: ids 2, 1 (a), 1 (b)
  // come out as a, b, 2.
  std::stable_sort(list.begin(), list.end(), [](TS_Stavix* a, TS_Stavix* b) { return a->SortID < b->SortID; });
  return list;
}

// Visits each object before its own children and leaves out o itself. Callers that want the start
// object handled too call f on it first, as TreeViewUI_GetStateIndexes does.
void ForEachDescendant(TS_Stavix& o, const std::function<void(TS_Stavix&)>& f) {
  for (int i = 0; i < o.Count(); ++i)
    if (TS_Stavix* c = o.ObjectAt(i)) {
      f(*c);
      ForEachDescendant(*c, f);
    }
}

// Clears the binding of the children and their descendants (their nodes are gone).
void ClearChildConnections(TS_Stavix& o) {
  ForEachDescendant(o, [](TS_Stavix& c) {
    c.FTreeViewHandler = nullptr;
    c.FTreeNodeUI = nullptr;
  });
}

// Only the direct children are reset, because a list view shows a single level. Their
// FListViewHandler is left as it is.
void ClearChildListItems(TS_Stavix& o) {
  for (int i = 0; i < o.Count(); ++i)
    if (TS_Stavix* c = o.ObjectAt(i)) c->FListItemUI = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- presentation hooks

TResourceLanguage TS_Stavix::ResourceLanguage() const {
  // Without an installed hook the language falls back to German, whatever GetLanguageID returns.
  const auto& hook = ObjectModelHooks().TableSetResourceLanguage;
  return hook ? hook(GetLanguageID()) : TResourceLanguage::sstr_german;
}

// Checks this object first and then, if recursive, the objects below it depth-first, stopping at
// the first invalid one. After a failure info.InvalidClass points to the object that failed. After
// success it still holds the last object checked, so callers must go by the return value.
bool TS_Stavix::CheckClassValid(TTS_ValidInfo& info, bool recursive) {
  info.Clear();
  // A std::function is needed because the lambda calls itself by name, which a plain auto lambda
  // cannot do.
  std::function<bool(TS_Stavix&)> check = [&](TS_Stavix& o) {
    // Set before ClassIsValid runs, so the culprit is already recorded when the check returns
    // false.
    info.InvalidClass = &o;
    if (!o.ClassIsValid(info)) {
      info.IsValid = false;
      return false;
    }
    if (recursive)
      for (int i = 0; i < o.Count(); ++i)
        if (TS_Stavix* c = o.ObjectAt(i); c && !check(*c)) return false;
    return true;
  };
  return check(*this);
}

bool TS_Stavix::BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                                   TSClass_StavixTree& tree) const {
  (void)propStavix; (void)propId; (void)tree;
  // The default offers no parameter tree: the hint is emptied so that no old text stays with the
  // caller, and false is returned.
  infoHint.clear();
  return false;
}

void TS_Stavix::TabList_AddListItem(std::vector<String>& list, const String& caption, int32_t imageIndex) {
  // An entry is the image index, a tab and the caption, for example "3\tName". TabList_BuildList
  // relies on this form when it looks for a caption behind the tab.
  list.push_back(IntToStr(imageIndex) + u"\t" + caption);
}

// Fills the list through TabList_AddListItems, finds the entry that belongs to dataSource and
// returns its index, with the whole entry in text. The result is -1 only for a search by name that
// finds nothing, since a failed bracket search appends an entry instead.
int TS_Stavix::TabList_BuildList(TS_Stavix* propStavix, uint8_t ident, String& text, const String& dataSource,
                                 std::vector<String>* list, TSelectTableOptions options,
                                 int32_t defaultImageIndex) const {
  std::vector<String> own;
  // Without a list from the caller the entries go into a local one and only text and index
  // survive. With one, new entries are added behind those it already holds, and the search covers
  // both.
  std::vector<String>& l = list ? *list : own;
  TabList_AddListItems(propStavix, ident, l);
  int index = -1;
  if (dataSource.empty()) {
    // An empty data source selects the first entry. The index is 0 even if the list is empty, and
    // the range check at the end then gives an empty text.
    index = 0;
  } else if (options & (1u << tselt_ByName)) {
    for (size_t i = 0; i < l.size() && index < 0; ++i) {
      // Only the part behind the first tab is compared, so "3\tName" matches "Name". An entry
      // without a tab is compared as a whole.
      const size_t tab = l[i].find(u'\t');
      if ((tab == String::npos ? l[i] : l[i].substr(tab + 1)) == dataSource) index = int(i);
    }
  } else {
    // Here the data source is matched against the bracketed part of an entry. Entries without a
    // bracket are passed over before BracketContent is asked.
    for (size_t i = 0; i < l.size() && index < 0; ++i)
      if (l[i].find(u'[') != String::npos && BracketContent(l[i]) == dataSource) index = int(i);
    if (index < 0) {
      // An unknown data source is kept selectable as a new last entry: "X" with image index -1
      // becomes "-1\t[X]". A list passed in by the caller receives this entry too.
      TabList_AddListItem(l, u"[" + dataSource + u"]", defaultImageIndex);
      index = int(l.size()) - 1;
    }
  }
  text = index >= 0 && size_t(index) < l.size() ? l[size_t(index)] : String();
  return index;
}

// Name and image come from instance methods, so a temporary root object of the class is created,
// asked and released when the smart pointer leaves scope.
void TS_Stavix::GetRegisteredClassInfo(uint16_t classId, String& userClassName, int32_t& imageIndex) {
  const TS_ClassInfo* cls = GetStavixClass(classId);
  // An unknown id and a class that cannot be constructed are treated alike: a message text as the
  // name and -1 as the image.
  if (!cls || !cls->Construct) {
    userClassName = GetMessage(2893);
    imageIndex = -1;
    return;
  }
  StavixPtr<TS_Stavix> o = CreateRoot(*cls);
  userClassName = o->GetUserClassName();
  imageIndex = o->GetClassImageIndex();
}

// ---------------------------------------------------------------- tree view

TS_Stavix* TS_Stavix::TreeViewUI_AddRootClassTree(TSE_CustomTreeViewHandler* handler) {
  if (!handler) return nullptr;
  {
    // The scope closes before TreeViewUI_DefaultClass is called, so the handler has finished its
    // update by then.
    UpdateScope<TSE_CustomTreeViewHandler> u(handler);
    TreeViewUI_AddClass(handler, nullptr, nullptr);
    TreeViewUI_CreateChildNodes();
  }
  return TreeViewUI_DefaultClass();
}

void TS_Stavix::TreeViewUI_AddRootClassNode(TSE_CustomTreeViewHandler* handler) {
  TreeViewUI_AddClass(handler, nullptr, nullptr);
}

void TS_Stavix::TreeViewUI_AddClass(TSE_CustomTreeViewHandler* handler, TSE_TreeNode* parentNode,
                                    TSE_TreeNode* siblingNode) {
  // The handler is stored even when it is null, so a call with null takes this object off its
  // former handler without adding a node.
  FTreeViewHandler = handler;
  if (!handler) return;
  FTreeNodeUI = handler->Add(this, parentNode, TreeViewUI_NodeHasChildren(), StateIndex, GetClassImageIndex(),
                             GetDetails(), GetUserClassName(), siblingNode);
}

void TS_Stavix::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  // Builds the whole subtree at once. A child with sort id 0 is skipped together with everything
  // below it.
  for (TS_Stavix* c : ShownChildren(*this)) {
    // The child's node has to exist before the recursion, because it becomes the parent node of
    // the grandchildren.
    c->TreeViewUI_AddClass(FTreeViewHandler, FTreeNodeUI, nullptr);
    c->TreeViewUI_CreateChildNodes();
  }
}

// Rebuilds the nodes below this one from the current objects. The objects themselves are kept, and
// so is this object's own node.
void TS_Stavix::TreeViewUI_RefreshChildNodes(bool expand) {
  if (!TreeViewUI_HasConnection()) return;
  UpdateScope<TSE_CustomTreeViewHandler> u(FTreeViewHandler);
  // The old nodes must go first, otherwise every shown child would appear twice.
  TreeViewUI_DeleteChildNodes();
  TreeViewUI_CreateChildNodes();
  if (expand) FTreeViewHandler->Expand(FTreeNodeUI, false);
}

void TS_Stavix::TreeViewUI_RebuildParentClass(uint16_t classId) {
  // GetParentClass starts at the parent, so this object is never the one refreshed, even if it has
  // the class itself. Without such an ancestor nothing happens.
  if (TS_Stavix* p = GetParentClass(classId)) p->TreeViewUI_RefreshChildNodes(true);
}

// Adds the child together with its shown descendants. The child's own sort id is not tested here,
// so even a child with sort id 0 gets a node.
void TS_Stavix::TreeViewUI_AddChildClass(TS_Stavix* child) {
  if (!child || !TreeViewUI_HasConnection()) return;
  child->TreeViewUI_AddClass(FTreeViewHandler, FTreeNodeUI, nullptr);
  child->TreeViewUI_CreateChildNodes();
}

void TS_Stavix::TreeViewUI_AddChildClasses(const std::vector<TS_Stavix*>& children) {
  if (!TreeViewUI_HasConnection()) return;
  for (TS_Stavix* child : children) TreeViewUI_AddChildClass(child);
}

// Adds a single node without descendants, unlike TreeViewUI_AddChildClass. The view parent lets
// the node hang below another object than its owner in the object tree.
void TS_Stavix::TreeViewUI_AddChildNode(TS_Stavix* child, TS_Stavix* viewParent) {
  if (!child || !TreeViewUI_HasConnection()) return;
  // A view parent that is null or has no node falls back to this object's node.
  TSE_TreeNode* parent = viewParent && viewParent->FTreeNodeUI ? viewParent->FTreeNodeUI : FTreeNodeUI;
  child->TreeViewUI_AddClass(FTreeViewHandler, parent, nullptr);
}

void TS_Stavix::TreeViewUI_InsertChildNode(TS_Stavix* sibling, TS_Stavix* child) {
  if (!child || !TreeViewUI_HasConnection()) return;
  // A sibling without a node cannot give a position, so the handler then gets null, just as when a
  // child is added normally.
  TSE_TreeNode* before = sibling && sibling->TreeViewUI_HasConnection() ? sibling->FTreeNodeUI : nullptr;
  child->TreeViewUI_AddClass(FTreeViewHandler, FTreeNodeUI, before);
}

void TS_Stavix::TreeViewUI_AddChildNodes(TS_Stavix* viewParent) {
  if (!TreeViewUI_HasConnection()) return;
  UpdateScope<TSE_CustomTreeViewHandler> u(FTreeViewHandler);
  // Goes through the children in collection order and includes those with sort id 0, in contrast
  // to TreeViewUI_CreateChildNodes.
  for (int i = 0; i < Count(); ++i)
    if (TS_Stavix* c = ObjectAt(i)) TreeViewUI_AddChildNode(c, viewParent);
}

void TS_Stavix::TreeViewUI_RemoveChildNode(TS_Stavix* child) {
  if (!child) return;
  // The node is deleted first, while the child still holds the handler and node needed for it.
  // FreeI then takes the object itself, so the caller must not use the pointer afterwards.
  if (child->TreeViewUI_HasConnection()) child->FTreeViewHandler->Delete(child->FTreeNodeUI);
  FreeI(child);
}

// Removes the child objects as well as their nodes, whereas TreeViewUI_DeleteChildNodes keeps the
// objects. FreeAll also runs when there is no connection.
void TS_Stavix::TreeViewUI_RemoveChildNodes() {
  if (TreeViewUI_HasConnection()) {
    FTreeViewHandler->DeleteChildren(FTreeNodeUI);
    // Set after the deletion, so the node goes on showing that it has children although none are
    // loaded.
    FTreeViewHandler->SetHasChildren(FTreeNodeUI, true);
  }
  FreeAll();
}

void TS_Stavix::TreeViewUI_DeleteChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  FTreeViewHandler->DeleteChildren(FTreeNodeUI);
  // Without this the objects would keep pointers to nodes the handler has just deleted, and later
  // calls on them would use those.
  ClearChildConnections(*this);
}

void TS_Stavix::TreeViewUI_RemoveClass() {
  if (!TreeViewUI_HasConnection()) return;
  FTreeViewHandler->Delete(FTreeNodeUI);
  // The node's descendants disappear with it, so the bindings of the whole subtree are cleared.
  // The objects live on.
  TreeViewUI_ClearConnection();
}

// Only forgets the binding and does not touch the handler, so it can also be used when the nodes
// are already gone.
void TS_Stavix::TreeViewUI_ClearConnection() {
  FTreeViewHandler = nullptr;
  FTreeNodeUI = nullptr;
  ClearChildConnections(*this);
}

void TS_Stavix::TreeViewUI_RefreshNodeName() {
  if (TreeViewUI_HasConnection()) FTreeViewHandler->SetCaption(FTreeNodeUI, GetUserClassName());
}

void TS_Stavix::TreeViewUI_RefreshNodeNames() {
  TreeViewUI_RefreshNodeName();
  ForEachDescendant(*this, [](TS_Stavix& c) { c.TreeViewUI_RefreshNodeName(); });
}

void TS_Stavix::TreeViewUI_RefreshImage() {
  if (TreeViewUI_HasConnection()) FTreeViewHandler->SetImageIndex(FTreeNodeUI, GetClassImageIndex());
}

void TS_Stavix::TreeViewUI_GetStateIndexes() {
  auto read = [](TS_Stavix& o) {
    // Copies the state back from the node into the object. An object whose StateIndex is -1 keeps
    // that value and its node is not asked.
    if (o.TreeViewUI_HasConnection() && o.StateIndex != -1) o.StateIndex = o.FTreeViewHandler->GetStateIndex(o.FTreeNodeUI);
  };
  read(*this);
  ForEachDescendant(*this, read);
}

void TS_Stavix::TreeViewUI_SelectNode() {
  if (TreeViewUI_HasConnection()) FTreeViewHandler->Select(FTreeNodeUI, true);
}

void TS_Stavix::TreeViewUI_ReSelectNode() {
  if (!TreeViewUI_HasConnection()) return;
  // Unselecting first turns the second call into a real change of selection even if the node was
  // selected before.
  FTreeViewHandler->Select(FTreeNodeUI, false);
  FTreeViewHandler->Select(FTreeNodeUI, true);
}

bool TS_Stavix::TreeViewUI_NodeIsSelected() const {
  return TreeViewUI_HasConnection() && FTreeViewHandler->IsSelected(FTreeNodeUI);
}

void TS_Stavix::TreeViewUI_ExpandNode() {
  if (TreeViewUI_HasConnection()) FTreeViewHandler->Expand(FTreeNodeUI, true);
}

void TS_Stavix::TreeViewUI_CollapseNode() {
  if (TreeViewUI_HasConnection()) FTreeViewHandler->Collapse(FTreeNodeUI, true);
}

bool TS_Stavix::TreeViewUI_NodeIsExpanded() const {
  return TreeViewUI_HasConnection() && FTreeViewHandler->IsExpanded(FTreeNodeUI);
}

void TS_Stavix::TreeViewUI_AsTopItem() {
  if (TreeViewUI_HasConnection()) FTreeViewHandler->AsTopItem(FTreeNodeUI);
}

void TS_Stavix::TreeViewUI_SetStateIndex(int32_t index) {
  if (TreeViewUI_HasConnection()) FTreeViewHandler->SetStateIndex(FTreeNodeUI, index);
}

void TS_Stavix::TreeViewUI_SetHasChildren(bool value) {
  if (TreeViewUI_HasConnection()) FTreeViewHandler->SetHasChildren(FTreeNodeUI, value);
}

void TS_Stavix::TreeViewUI_BeginUpdate() {
  // Each call needs a matching TreeViewUI_EndUpdate while the connection still exists, since
  // without one that method does nothing. UpdateScope avoids this by holding the handler itself.
  if (TreeViewUI_HasConnection()) FTreeViewHandler->BeginUpdate();
}

void TS_Stavix::TreeViewUI_EndUpdate() {
  if (TreeViewUI_HasConnection()) FTreeViewHandler->EndUpdate();
}

int TS_Stavix::TreeViewUI_ChildCount() const {
  return TreeViewUI_HasConnection() ? FTreeViewHandler->ChildCount(FTreeNodeUI) : 0;
}

TS_Stavix* TS_Stavix::TreeViewUI_FindVisibleClass() const {
  // The search begins with this object and climbs to the nearest one with a node, so an object
  // that is not displayed is represented by a displayed ancestor.
  for (const TS_Stavix* o = this; o; o = o->ParentStavix)
    if (o->TreeViewUI_HasConnection()) return const_cast<TS_Stavix*>(o);
  return nullptr;
}

TS_Stavix* TS_Stavix::TreeViewUI_SelectedObjectClass(const TS_ClassInfo& cls) const {
  // The selection asked for is that of the whole handler and need not lie below this object, which
  // only supplies the handler.
  return TreeViewUI_HasConnection() ? FTreeViewHandler->SelectedObjectClass(cls) : nullptr;
}

void TS_Stavix::TreeViewUI_MoveTo(TS_Stavix* destination, TStavixNodeAttachMode mode) {
  // Both objects need a node, and this object's handler moves the one relative to the other, so
  // both must belong to the same tree view. Only the node moves here; ParentStavix and the
  // collections stay unchanged.
  if (!TreeViewUI_HasConnection() || !destination || !destination->TreeViewUI_HasConnection()) return;
  FTreeViewHandler->MoveTo(FTreeNodeUI, destination->FTreeNodeUI, mode);
}

TPoint TS_Stavix::TreeViewUI_ScreenPosition() const {
  return TreeViewUI_HasConnection() ? FTreeViewHandler->ScreenPosition(FTreeNodeUI) : TPoint{};
}

// ---------------------------------------------------------------- list view

void TS_Stavix::ListViewUI_AddClasses(std::vector<TS_Object*>& container) const {
  // The container only borrows the children. Its element type is TS_Object because
  // ListViewUI_Build also accepts properties in it.
  for (TS_Stavix* c : ShownChildren(*this)) container.push_back(c);
}

void TS_Stavix::ListViewUI_SelectNewClass(std::vector<const TS_ClassInfo*>& newClasses, String& name) const {
  (void)newClasses;
  // The default names the new entry but adds no class to choose from.
  name = GetMessage(1084);
}

void TS_Stavix::ListViewUI_AddListItem(TSE_CustomListViewHandler* handler, int insertIndex) {
  FListViewHandler = handler;
  if (!handler) return;
  FListItemUI = handler->Add(this, insertIndex, GetClassImageIndex(), GetDetails(), GetUserClassName());
}

// Fills the list anew from ListViewUI_AddClasses. The handler is remembered even if null, as the
// editing methods below work through it.
void TS_Stavix::ListViewUI_Build(TSE_CustomListViewHandler* handler) {
  FListViewHandler = handler;
  if (!handler) return;
  UpdateScope<TSE_CustomListViewHandler> u(handler);
  // The children drop their item pointers before Clear destroys the rows, so none is left pointing
  // to a deleted row.
  ClearChildListItems(*this);
  handler->Clear();
  std::vector<TS_Object*> container;
  ListViewUI_AddClasses(container);
  for (TS_Object* item : container) {
    // A property has no item binding, so its row carries no object and no image, just the value as
    // text.
    if (item->IsObject())
      static_cast<TS_Stavix*>(item)->ListViewUI_AddListItem(handler, -1);
    else
      handler->Add(nullptr, -1, -1, String(), static_cast<TS_Property*>(item)->GetVariantValue().AsString());
  }
}

// Lists the children with one property value as a sub-item, filtered by the search text. It uses
// collection order and also shows children with sort id 0, unlike ListViewUI_Build.
void TS_Stavix::ListViewUI_BuildDesc(TSE_CustomListViewHandler* handler, uint8_t ident, const String& searchText) {
  FListViewHandler = handler;
  if (!handler) return;
  UpdateScope<TSE_CustomListViewHandler> u(handler);
  ClearChildListItems(*this);
  handler->Clear();
  const String search = Ext_Str::UpperCaseLocale(searchText);
  for (int i = 0; i < Count(); ++i) {
    TS_Stavix* c = ObjectAt(i);
    if (!c) continue;
    const String value = c->GetPVString(ident);
    // Both sides are put in upper case, so "ab" finds "Cable". An empty search text lets every
    // child through.
    if (!search.empty() && Ext_Str::UpperCaseLocale(value).find(search) == String::npos) continue;
    c->ListViewUI_AddListItem(handler, -1);
    // FListItemUI was set by the call just above, so the value lands in the new row.
    handler->AddSubItems(c->FListItemUI, value, String());
  }
}

void TS_Stavix::ListViewUI_SetImageIndex(int32_t index) {
  if (ListViewUI_HasConnection()) FListViewHandler->SetImageIndex(FListItemUI, index);
}

bool TS_Stavix::ListViewUI_ItemIsSelected() const {
  return ListViewUI_HasConnection() && FListViewHandler->IsSelected(FListItemUI);
}

void TS_Stavix::ListViewUI_SelectItem() {
  if (ListViewUI_HasConnection()) FListViewHandler->Select(FListItemUI, true);
}

void TS_Stavix::ListViewUI_AsTopItem() {
  if (ListViewUI_HasConnection()) FListViewHandler->AsTopItem(FListItemUI);
}

// The handler works out which rows move, ExchangeList reorders the objects accordingly, and the
// list is then rebuilt from them. False means that nothing was rebuilt.
bool TS_Stavix::ListViewUI_MoveItems(int destIndex) {
  TSE_CustomListViewHandler* h = FListViewHandler;
  if (!h) return false;
  std::vector<int> moved;
  if (!h->GetMovedItems(destIndex, moved)) return false;
  int movedIdx = 0;
  if (!ExchangeList(destIndex, moved, movedIdx)) return false;
  // Must come before the rebuild, because ListViewUI_Build orders by sort id and would otherwise
  // show the old order.
  SetSortIDsByOrder();
  ListViewUI_Build(h);
  // The rebuild replaced all rows, so the moved ones have to be selected again.
  h->SelectMovedItems(movedIdx, moved);
  return true;
}

bool TS_Stavix::ListViewUI_UpItems(int firstSelectedIndex) {
  // The target is the row above the first selected one: 3 gives 2. At 0 there is no room, and -1
  // for no selection is refused as well.
  return firstSelectedIndex > 0 && ListViewUI_MoveItems(firstSelectedIndex - 1);
}

bool TS_Stavix::ListViewUI_DownItems(int firstUnselectedIndex) {
  // The target lies one behind the first unselected row, so 4 gives 5. With -1 there is no such
  // row and nothing moves.
  return firstUnselectedIndex != -1 && ListViewUI_MoveItems(firstUnselectedIndex + 1);
}

bool TS_Stavix::ListViewUI_DragItems(int dropIndex) { return dropIndex != -1 && ListViewUI_MoveItems(dropIndex); }

TS_Stavix* TS_Stavix::ListViewUI_AddItem(const TS_ClassInfo& cls, int insertIndex, const TS_Stavix* source) {
  TSE_CustomListViewHandler* h = FListViewHandler;
  if (!h) return nullptr;
  // The new child gets the sort id Count() + 1 and is then taken from the end of the collection.
  InitStavixClass(cls, 0, Count() + 1);
  TS_Stavix* item = ObjectAt(Count() - 1);
  if (source) {
    // AssignClass may overwrite the sort id with the source's, so it is saved and put back. The
    // ident is reset to 0 so the copy does not share that of the source.
    const int32_t sortId = item->SortID;
    item->AssignClass(source);
    item->FIdent = 0;
    item->SortID = sortId;
  }
  if (item->GetUserClassName().empty()) item->SetUserClassName(String());
  const int last = IndexOf(item);
  // With -1 the item stays last unless ListViewUI_AddFirst asks for the front. An index within the
  // collection moves it there, and one outside leaves it at the end.
  if (insertIndex == -1) {
    if (ListViewUI_AddFirst()) MoveItem(last, 0);
  } else if (insertIndex >= 0 && insertIndex < Count()) {
    MoveItem(last, insertIndex);
  }
  SetSortIDsByOrder();
  const int at = IndexOf(item);
  // The last place is passed as -1, which appends: with 5 children, position 4 gives -1 and
  // position 2 stays 2.
  item->ListViewUI_AddListItem(h, at == Count() - 1 ? -1 : at);
  // The hooks run when the item has its final place, sort id and row, so they can use all three.
  item->AfterAddCollectionItem();
  item->AfterNewUserCollectionItem();
  h->UnSelectAll();
  h->Select(item->FListItemUI, true);
  return item;
}

TS_Stavix* TS_Stavix::ListViewUI_DuplicateItem(const TS_Stavix* source, bool select) {
  TSE_CustomListViewHandler* h = FListViewHandler;
  if (!h || !source) return nullptr;
  InitStavixClass(source->ClassInfo(), 0, Count() + 1);
  TS_Stavix* item = ObjectAt(Count() - 1);
  item->AssignClass(source);
  item->FIdent = 0;
  // Last with the sort id count: the other items keep theirs. Put first, it
  // is inserted at 0 and the items are renumbered.
  item->SortID = Count();
  const bool first = ListViewUI_AddFirst();
  if (first) {
    MoveItem(IndexOf(item), 0);
    SetSortIDsByOrder();
  }
  // The row goes where the object went: in front at 0 or at the end with -1.
  item->ListViewUI_AddListItem(h, first ? 0 : -1);
  item->AfterAddCollectionItem();
  item->AfterNewUserCollectionItem();
  AfterUserDuplicateCollectionItem();
  if (select) {
    h->UnSelectAll();
    h->Select(item->FListItemUI, true);
  }
  return item;
}

bool TS_Stavix::ListViewUI_DeleteItems() {
  TSE_CustomListViewHandler* h = FListViewHandler;
  if (!h) return false;
  // The selection is fetched before anything is deleted, since the loop changes the rows' data and
  // frees objects.
  std::vector<TS_Stavix*> selected;
  h->GetSelectedClasses(selected);
  std::vector<TSE_ListItem*> gone;
  bool any = false;
  for (TS_Stavix* o : selected) {
    // BeforeUserDeleteCollectionItem can refuse an item, which then keeps its row and its object.
    if (!o || !BeforeUserDeleteCollectionItem(o)) continue;
    any = true;
    if (o->FListItemUI) {
      gone.push_back(o->FListItemUI);
      // The row outlives the object until DeleteItems runs, so its link to the object is cut
      // before the object is freed.
      o->FListItemUI->Data = nullptr;
      o->FListItemUI = nullptr;
    }
    // Only direct children are freed here. A selected object that belongs elsewhere merely loses
    // its row.
    if (IndexOf(o) >= 0) FreeI(o);
  }
  h->DeleteItems(gone);
  if (any) {
    // Renumbering and the after-delete hook run once for the whole selection, and only if at least
    // one item was accepted.
    SetSortIDsByOrder();
    AfterUserDeleteCollectionItem();
  }
  return any;
}

void TS_Stavix::ListViewUI_ExportItems() {
  TSE_CustomListViewHandler* h = FListViewHandler;
  if (!h) return;
  std::vector<TS_Stavix*> selected;
  h->GetSelectedClasses(selected);
  // The two hooks enclose the whole export, not each object, and run even when nothing is
  // selected.
  BeforeExportStavixClass();
  for (TS_Stavix* o : selected)
    if (o) o->ExportStavixClass();
  AfterExportStavixClass();
}

}  // namespace stavix
