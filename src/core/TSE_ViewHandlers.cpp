/*
 * Keeps a tree and a list of view entries in memory, with the selection, top entry and order a
 * control would have. A tree node is owned by its parent's Children, while Parent, selected_ and
 * TopItem are plain pointers into the same tree. Additions and moves therefore go through
 * InsertAt, which sets the back pointer, and removals also reset selected_ and TopItem when they
 * point into what goes away. List items are owned by Items in display order, and callers work with
 * raw pointers or indexes into it.
 */
#include "core/TSE_ViewHandlers.h"

#include <algorithm>

#include "core/Ext_Str.h"
#include "core/TS_OBJ.h"

namespace stavix {

// ---------------------------------------------------------------- nodes

int TSE_TreeNode::IndexInParent() const {
  if (!Parent) return -1;
  for (size_t i = 0; i < Parent->Children.size(); ++i)
    if (Parent->Children[i].get() == this) return int(i);
  return -1;
}

TSE_TreeNode* TSE_TreeNode::GetNextSibling() const {
  if (!Parent) return nullptr;
  const int i = IndexInParent();
  return size_t(i + 1) < Parent->Children.size() ? Parent->Children[size_t(i + 1)].get() : nullptr;
}

// With top-level nodes A (children A1, A2) and B the order is A, A1, A2, B: A2 has no next
// sibling, so the loop climbs to A and finds B there. From B it climbs to the root, which has no
// sibling, and ends with nullptr.
TSE_TreeNode* TSE_TreeNode::GetNext() const {
  if (!Children.empty()) return Children.front().get();
  for (const TSE_TreeNode* n = this; n; n = n->Parent)
    if (TSE_TreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

int TSE_TreeNode::Level() const {
  // Starts at -1 so that the children of the invisible root come out as level 0; the root itself
  // gives -1.
  int l = -1;
  for (const TSE_TreeNode* p = Parent; p; p = p->Parent) ++l;
  return l;
}

String BracketContent(StringView line) {
  const size_t open = line.find(u'[');
  if (open == StringView::npos) return String();
  // For "x [b[c]d] e" the depth runs 1, 2, 1, 0, so the inner bracket does not end the text and
  // the result is "b[c]d".
  int depth = 0;
  for (size_t i = open; i < line.size(); ++i) {
    if (line[i] == u'[') {
      ++depth;
    } else if (line[i] == u']' && --depth == 0) {
      return String(line.substr(open + 1, i - open - 1));
    }
  }
  // An unclosed bracket yields everything after it up to the end of the line.
  return String(line.substr(open + 1));
}

// ---------------------------------------------------------------- tree handler

namespace {

// Climbs from n upwards, so a node contains itself and a null n is contained in nothing.
bool Contains(const TSE_TreeNode* root, const TSE_TreeNode* n) {
  for (const TSE_TreeNode* p = n; p; p = p->Parent)
    if (p == root) return true;
  return false;
}

// Requires a node that hangs under a parent; both callers test Parent first. Ownership passes to
// the caller, and dropping the result destroys the whole subtree.
std::unique_ptr<TSE_TreeNode> Unlink(TSE_TreeNode* node) {
  TSE_TreeNode* parent = node->Parent;
  auto it = std::find_if(parent->Children.begin(), parent->Children.end(),
                         [&](const std::unique_ptr<TSE_TreeNode>& c) { return c.get() == node; });
  std::unique_ptr<TSE_TreeNode> owned = std::move(*it);
  parent->Children.erase(it);
  owned->Parent = nullptr;
  return owned;
}

void InsertAt(TSE_TreeNode* parent, size_t index, std::unique_ptr<TSE_TreeNode> node) {
  node->Parent = parent;
  // SIZE_MAX is cut down to the child count here, which is how callers ask for an append.
  index = std::min(index, parent->Children.size());
  parent->Children.insert(parent->Children.begin() + std::ptrdiff_t(index), std::move(node));
}

int CountAll(const TSE_TreeNode& n) {
  int c = 0;
  for (const auto& k : n.Children) c += 1 + CountAll(*k);
  return c;
}

}  // namespace

void TSE_MemoryTreeViewHandler::Clear() {
  Root.Children.clear();
  selected_ = nullptr;
  TopItem = nullptr;
}

TSE_TreeNode* TSE_MemoryTreeViewHandler::Add(TS_Stavix* object, TSE_TreeNode* parent, bool hasChildren,
                                             int32_t stateIndex, int32_t imageIndex, const String& details,
                                             const String& caption, TSE_TreeNode* sibling) {
  auto node = std::make_unique<TSE_TreeNode>();
  node->Data = object;
  node->HasChildren = hasChildren;
  node->StateIndex = stateIndex;
  node->ImageIndex = imageIndex;
  node->Details = details;
  node->Caption = caption;
  TSE_TreeNode* raw = node.get();
  // A sibling that has a parent wins over the parent argument, and the new node goes directly
  // before it. Otherwise the node is appended to parent, or to the top level when parent is null.
  if (sibling && sibling->Parent)
    InsertAt(sibling->Parent, size_t(sibling->IndexInParent()), std::move(node));
  else
    InsertAt(parent ? parent : &Root, SIZE_MAX, std::move(node));
  return raw;
}

void TSE_MemoryTreeViewHandler::Delete(TSE_TreeNode* node) {
  if (!node || !node->Parent) return;
  // A selection anywhere in the subtree counts, since discarding Unlink's result frees all of it.
  if (Contains(node, selected_)) selected_ = nullptr;
  if (Contains(node, TopItem)) TopItem = nullptr;
  Unlink(node);
}

void TSE_MemoryTreeViewHandler::DeleteChildren(TSE_TreeNode* node) {
  if (!node) return;
  // The node itself stays, so a selection or top position on it is kept and only one on a
  // descendant is dropped.
  if (selected_ && selected_ != node && Contains(node, selected_)) selected_ = nullptr;
  if (TopItem && TopItem != node && Contains(node, TopItem)) TopItem = nullptr;
  node->Children.clear();
}

void TSE_MemoryTreeViewHandler::Expand(TSE_TreeNode* node, bool recursive) {
  if (!node) return;
  node->Expanded = true;
  if (recursive)
    for (auto& c : node->Children) Expand(c.get(), true);
}

void TSE_MemoryTreeViewHandler::Collapse(TSE_TreeNode* node, bool recursive) {
  if (!node) return;
  node->Expanded = false;
  if (recursive)
    for (auto& c : node->Children) Collapse(c.get(), true);
}

void TSE_MemoryTreeViewHandler::Select(TSE_TreeNode* node, bool selected) {
  if (!node) return;
  if (selected) {
    // The old node loses its flag first and the new flag is set last, so selecting the selected
    // node again leaves it selected.
    if (selected_) selected_->Selected = false;
    selected_ = node;
  } else if (selected_ == node) {
    selected_ = nullptr;
  }
  node->Selected = selected;
}

TS_Stavix* TSE_MemoryTreeViewHandler::SelectedObjectClass(const TS_ClassInfo& cls) {
  return selected_ && selected_->Data && selected_->Data->InheritsFrom(cls) ? selected_->Data : nullptr;
}

void TSE_MemoryTreeViewHandler::MoveTo(TSE_TreeNode* node, TSE_TreeNode* destination, TStavixNodeAttachMode mode) {
  // Moving a node into its own subtree would cut the branch off from the root, hence the Contains
  // test, which also covers a node moved onto itself.
  if (!node || !destination || !node->Parent || Contains(node, destination)) return;
  std::unique_ptr<TSE_TreeNode> owned = Unlink(node);
  switch (mode) {
    case snaAdd: InsertAt(destination->Parent ? destination->Parent : &Root, SIZE_MAX, std::move(owned)); break;
    case snaAddFirst: InsertAt(destination->Parent ? destination->Parent : &Root, 0, std::move(owned)); break;
    case snaAddChild: InsertAt(destination, SIZE_MAX, std::move(owned)); break;
    case snaAddChildFirst: InsertAt(destination, 0, std::move(owned)); break;
    default:
      // The index is read after the unlink: in A, B, C, moving A to C leaves B, C with C at 1,
      // which gives B, A, C. The root as destination has index -1, raised to 0.
      InsertAt(destination->Parent ? destination->Parent : &Root, size_t(std::max(0, destination->IndexInParent())),
               std::move(owned));
  }
}

int TSE_MemoryTreeViewHandler::TotalCount() const { return CountAll(Root); }

// ---------------------------------------------------------------- list handler

TSE_ListItem* TSE_MemoryListViewHandler::Add(TS_Stavix* object, int insertIndex, int32_t imageIndex,
                                             const String& details, const String& caption) {
  auto item = std::make_unique<TSE_ListItem>();
  item->Data = object;
  item->ImageIndex = imageIndex;
  item->Details = details;
  item->Caption = caption;
  TSE_ListItem* raw = item.get();
  if (insertIndex < 0 || insertIndex >= Count())
    Items.push_back(std::move(item));
  else
    Items.insert(Items.begin() + insertIndex, std::move(item));
  return raw;
}

void TSE_MemoryListViewHandler::AddSubItems(TSE_ListItem* item, const String& first, const String& second) {
  if (!item) return;
  item->SubItems.push_back(first);
  if (!second.empty()) item->SubItems.push_back(second);
}

void TSE_MemoryListViewHandler::GetSelectedClasses(std::vector<TS_Stavix*>& list) {
  list.clear();
  for (const auto& i : Items)
    if (i->Selected && i->Data) list.push_back(i->Data);
}

void TSE_MemoryListViewHandler::DeleteItems(const std::vector<TSE_ListItem*>& items) {
  BeginUpdate();
  // Data is cleared through the caller's pointers, so they must still be alive here; those of
  // erased items dangle afterwards.
  for (TSE_ListItem* i : items)
    if (i) i->Data = nullptr;
  std::erase_if(Items, [&](const std::unique_ptr<TSE_ListItem>& i) {
    return std::find(items.begin(), items.end(), i.get()) != items.end();
  });
  EndUpdate();
}

void TSE_MemoryListViewHandler::UnSelectAll() {
  for (auto& i : Items) i->Selected = i->Focused = false;
}

// Refuses a drop onto a selected item. With items 1 and 3 selected, destIndex 2 gives 1, 3 and
// true, while destIndex 3 gives false with 1 already in indexes, so the list counts only when the
// result is true.
bool TSE_MemoryListViewHandler::GetMovedItems(int destIndex, std::vector<int>& indexes) {
  indexes.clear();
  for (int i = 0; i < Count(); ++i) {
    if (!Items[size_t(i)]->Selected) continue;
    if (i == destIndex) return false;
    indexes.push_back(i);
  }
  return !indexes.empty();
}

// Uses only the number of indexes, not their values, and takes the moved items to stand in one
// run: three indexes with destIndex 4 select 4, 5 and 6, skipping positions outside the list.
void TSE_MemoryListViewHandler::SelectMovedItems(int destIndex, const std::vector<int>& indexes) {
  UnSelectAll();
  for (int k = 0; k < int(indexes.size()); ++k)
    if (destIndex + k >= 0 && destIndex + k < Count()) Items[size_t(destIndex + k)]->Selected = true;
  TopIndex = destIndex;
}

void TSE_MemoryListViewHandler::AddDescItem(const String& name, const String& descriptor, TS_Stavix* object) {
  TSE_ListItem* item = Add(object, -1, -1, String(), name);
  // Added directly, not through AddSubItems, so an empty descriptor still gets its column.
  item->SubItems.push_back(descriptor);
}

void TSE_MemoryListViewHandler::AddDescItems(const std::vector<std::pair<String, TS_Stavix*>>& lines) {
  BeginUpdate();
  for (const auto& [line, object] : lines) {
    // A tab ends the name only in a line without a bracket; the text after it is then dropped, and
    // the descriptor is empty.
    size_t end = line.find(u'[');
    if (end == String::npos) end = line.find(u'\t');
    AddDescItem(Ext_Str::TrimRight(StringView(line).substr(0, end == String::npos ? line.size() : end)),
                BracketContent(line), object);
  }
  EndUpdate();
}

int TSE_MemoryListViewHandler::IndexOf(const TSE_ListItem* item) const {
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i].get() == item) return int(i);
  return -1;
}

}  // namespace stavix
