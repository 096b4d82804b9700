/*
 * Fills and edits a tree of text nodes held in memory under one hidden root: flat lists from a
 * collection, single texts, or a copy of a generic tree. New nodes come from AddChild, and the
 * parent owns them. Work on the whole tree, such as finding the selected node, goes through
 * ForEach, which visits a parent before its children. Filtering changes only the Visible flags, so
 * nodes and their data survive it; SetVisibleNodes sets the flags first, and RemoveUselessParents
 * can then hide parents left without a visible child.
 */
#include "core/StavixCxTreeList.h"

#include <algorithm>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_OBJ.h"
#include "core/TS_StavixTree.h"

namespace stavix {

// Texts grows on demand, so setting column 2 on a new node leaves columns 0 and 1 as empty
// strings. A negative column is ignored.
void TStavixCxTreeListNode::SetText(int column, const String& text) {
  if (column < 0) return;
  if (Texts.size() <= size_t(column)) Texts.resize(size_t(column) + 1);
  Texts[size_t(column)] = text;
}

bool TStavixCxTreeListNode::HasVisibleChild() const {
  return std::any_of(Children.begin(), Children.end(), [](const auto& c) { return c->Visible; });
}

// The returned pointer stays valid as long as the child exists: when Children grows, the
// unique_ptrs move but the nodes do not.
TStavixCxTreeListNode* TStavixCxTreeListNode::AddChild() {
  Children.push_back(std::make_unique<TStavixCxTreeListNode>());
  Children.back()->Parent = this;
  return Children.back().get();
}

int TStavixCxTreeList::AddColumn(const String& caption, int32_t width, TTreeListSortOrder sortOrder) {
  Columns.push_back({caption, width, sortOrder, {}});
  return int(Columns.size()) - 1;
}

int TStavixCxTreeList::AddColumn(uint16_t captionMsg, int32_t width, TTreeListSortOrder sortOrder) {
  return AddColumn(GetMessage(captionMsg), width, sortOrder);
}

int TStavixCxTreeList::AddImageColumn(const String& caption, int32_t width, const std::vector<int32_t>& imageIndexes) {
  const int c = AddColumn(caption, width);
  Columns[size_t(c)].ImageIndexes = imageIndexes;
  return c;
}

void TStavixCxTreeList::ChangeColumnName(int column, const String& caption) {
  if (column >= 0 && size_t(column) < Columns.size()) Columns[size_t(column)].Caption = caption;
}

// Replaces the columns but leaves existing nodes alone. As the column list was just cleared, the
// index returned is 0.
int TStavixCxTreeList::PrepareAsListBox(uint16_t captionMsg, TTreeListSortOrder sortOrder) {
  Columns.clear();
  const int c = AddColumn(captionMsg, -1, sortOrder);
  ShowRoot = false;
  ShowImages = false;
  SimpleView();
  return c;
}

int TStavixCxTreeList::PrepareAsCheckListBox(uint16_t captionMsg, TTreeListSortOrder sortOrder) {
  const int c = PrepareAsListBox(captionMsg, sortOrder);
  // The flag on the root serves as the template that AddListBoxItem and AddListBoxText copy; nodes
  // added before this call keep their own setting.
  Root.CheckBox = true;
  return c;
}

void TStavixCxTreeList::AddListBoxItems(const TS_Stavix& collection) {
  ++UpdateCount;
  Clear();
  for (int i = 0; i < collection.Count(); ++i)
    if (TS_Stavix* o = collection.ObjectAt(i)) AddListBoxItem(o);
  --UpdateCount;
}

TStavixCxTreeListNode* TStavixCxTreeList::AddListBoxItem(TS_Stavix* object) {
  TStavixCxTreeListNode* n = Root.AddChild();
  n->SetText(0, object ? object->GetCollectionItemListBoxText() : String());
  n->Data = object;
  n->DataIsObject = object != nullptr;
  n->CheckBox = Root.CheckBox;
  return n;
}

TStavixCxTreeListNode* TStavixCxTreeList::AddListBoxText(const String& text) {
  TStavixCxTreeListNode* n = Root.AddChild();
  n->SetText(0, text);
  n->CheckBox = Root.CheckBox;
  return n;
}

// The column is the position in propertyIds, not the id itself: ids {7, 3} put property 7 in
// column 0 and property 3 in column 1. A null parent means the root.
TStavixCxTreeListNode* TStavixCxTreeList::AddChildStavixClass(TStavixCxTreeListNode* parent, TS_Stavix* object,
                                                              const std::vector<uint8_t>& propertyIds) {
  TStavixCxTreeListNode* n = (parent ? parent : &Root)->AddChild();
  for (size_t i = 0; i < propertyIds.size(); ++i)
    n->SetText(int(i), object ? object->GetPVString(propertyIds[i]) : String());
  n->Data = object;
  n->DataIsObject = object != nullptr;
  n->ImageIndex = object ? object->GetClassImageIndex() : -1;
  return n;
}

// Calls f on a node before walking its children, so children that f adds to that node are visited
// too. f must not add or remove siblings of the node it is given, since that would invalidate the
// running loop.
void TStavixCxTreeList::ForEach(const std::function<void(TStavixCxTreeListNode&)>& f) {
  std::function<void(TStavixCxTreeListNode&)> walk = [&](TStavixCxTreeListNode& p) {
    for (auto& c : p.Children) {
      f(*c);
      walk(*c);
    }
  };
  walk(Root);
}

void TStavixCxTreeList::GetExpandedNodes(std::vector<String>& list) const {
  list.clear();
  std::function<void(const TStavixCxTreeListNode&)> walk = [&](const TStavixCxTreeListNode& p) {
    for (const auto& c : p.Children) {
      // Nodes are identified by their column 0 text, so one without text cannot be recorded.
      // Expanded nodes below a collapsed parent are listed as well.
      if (c->Expanded && c->HasChildren() && !c->Text(0).empty()) list.push_back(c->Text(0));
      walk(*c);
    }
  };
  walk(Root);
}

// The order of the list matters: a parent has to come before its children, as GetExpandedNodes
// delivers them, because the search enters only nodes that are already expanded. Texts that cannot
// be reached or have no children are skipped.
void TStavixCxTreeList::SetExpandedNodes(const std::vector<String>& list) {
  for (const String& text : list) {
    // among the nodes reachable through expanded parents
    std::function<TStavixCxTreeListNode*(TStavixCxTreeListNode&)> find = [&](TStavixCxTreeListNode& p)
        -> TStavixCxTreeListNode* {
      for (auto& c : p.Children) {
        if (c->Text(0) == text) return c.get();
        if (c->Expanded)
          if (TStavixCxTreeListNode* f = find(*c)) return f;
      }
      return nullptr;
    };
    if (TStavixCxTreeListNode* n = find(Root); n && n->HasChildren()) n->Expanded = true;
  }
}

TStavixCxTreeListNode* TStavixCxTreeList::Selected() const {
  TStavixCxTreeListNode* found = nullptr;
  int count = 0;
  const_cast<TStavixCxTreeList*>(this)->ForEach([&](TStavixCxTreeListNode& n) {
    if (n.Selected) {
      found = &n;
      ++count;
    }
  });
  // With several nodes selected the answer is null, just as with none.
  return count == 1 ? found : nullptr;
}

TStavixCxTreeListNode* TStavixCxTreeList::FindNode(StringView text, int column, TTreeListSearchType searchType) const {
  TStavixCxTreeListNode* found = nullptr;
  const_cast<TStavixCxTreeList*>(this)->ForEach([&](TStavixCxTreeListNode& n) {
    // ForEach cannot be stopped early, so this check keeps the first match in tree order.
    if (found) return;
    const String t = n.Text(column);
    if (searchType == TTreeListSearchType::CaseSensitive ? t == text : SameText(t, text)) found = &n;
  });
  return found;
}

namespace {

// Column 0 of a "name [descriptor]" text.
String NamePart(const String& text, bool firstDelimiter) {
  // For "A [b] [c]" the first delimiter gives "A" and the last gives "A [b]". A tab counts only
  // when the text has no bracket at all; with neither, the whole text is kept.
  size_t end = firstDelimiter ? text.find(u'[') : text.rfind(u'[');
  if (end == String::npos) end = firstDelimiter ? text.find(u'\t') : text.rfind(u'\t');
  return Ext_Str::TrimRight(StringView(text).substr(0, end == String::npos ? text.size() : end));
}

// The text inside the first bracket pair.
String FirstBracket(const String& text) {
  const size_t open = text.find(u'[');
  if (open == String::npos) return String();
  const size_t close = text.find(u']', open + 1);
  // Without a closing bracket the rest of the text is taken.
  return text.substr(open + 1, close == String::npos ? String::npos : close - open - 1);
}

void AddTreeNodes(TStavixCxTreeListNode& parent, TSClass_StavixTreeNode* first, TStavixTreeBuildOptions options) {
  for (TSClass_StavixTreeNode* t = first; t; t = t->GetNextSibling()) {
    TStavixCxTreeListNode* n = parent.AddChild();
    const String text = t->Text();
    if (options & TreeBuildOption(stbo_NameDescriptor)) {
      n->SetText(0, NamePart(text, options & TreeBuildOption(stbo_DescFirstDelimiter)));
      const String content = FirstBracket(text);
      if (options & TreeBuildOption(stbo_CASNumber)) {
        // "Name [x|y]" puts x in column 1 and y in column 2; without a bar the whole content goes
        // to column 1 and column 2 is empty.
        const size_t bar = content.find(u'|');
        n->SetText(1, content.substr(0, bar));
        n->SetText(2, bar == String::npos ? String() : content.substr(bar + 1));
      } else {
        n->SetText(1, content);
      }
    } else {
      n->SetText(0, text);
    }
    n->ImageIndex = t->GetClassImageIndex();
    // DataIsObject stays false here, so Object() returns null for these nodes and the pointer is
    // never cast to a TS_Stavix.
    n->Data = t->Data;
    AddTreeNodes(*n, t->GetFirstChild(), options);
  }
}

}  // namespace

void TStavixCxTreeList::BuildFromStavixTree(const TSClass_StavixTree& tree, TStavixTreeBuildOptions options) {
  ++UpdateCount;
  Clear();
  AddTreeNodes(Root, tree.RootNode(), options);
  --UpdateCount;
}

// Hiding a node can leave its own parent without a visible child, so passes repeat until one hides
// nothing. In A > B > C with C hidden, the first pass hides B, the second A, and the third ends
// the loop. Nodes without children are left alone.
void TStavixCxTreeList::RemoveUselessParents() {
  bool hid = true;
  while (hid) {
    hid = false;
    std::vector<TStavixCxTreeListNode*> toHide;
    ForEach([&](TStavixCxTreeListNode& n) {
      if (n.Visible && n.HasChildren() && !n.HasVisibleChild()) toHide.push_back(&n);
    });
    for (TStavixCxTreeListNode* n : toHide) n->Visible = false;
    hid = !toHide.empty();
  }
}

void TStavixCxTreeList::SetVisibleNodes(StringView searchText, uint16_t classId, const std::vector<int>& columns) {
  if (searchText.empty()) {
    ForEach([](TStavixCxTreeListNode& n) { n.Visible = true; });
    return;
  }
  const String search = Ext_Str::UpperCaseLocale(searchText);
  std::function<void(TStavixCxTreeListNode&)> treat = [&](TStavixCxTreeListNode& parent) {
    for (auto& c : parent.Children) {
      TS_Stavix* o = c->Object();
      // Objects of the wanted class are judged by their own texts; their children are not visited
      // and keep their flags.
      if (o && o->IsClassType(classId)) {
        c->Visible = std::any_of(columns.begin(), columns.end(), [&](int col) {
          return Ext_Str::UpperCaseLocale(c->Text(col)).find(search) != String::npos;
        });
      } else {
        treat(*c);
        // Any child is enough here, even a hidden one.
        c->Visible = c->HasChildren();
      }
    }
  };
  treat(Root);
}

}  // namespace stavix
