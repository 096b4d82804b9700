// The tree-view and list-view handlers through which persistent objects show
// themselves as nodes and items, and one in-memory implementation of each
// that records what a view would show (the process has no windows).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Ext_math.h"
#include "core/StavixTypes.h"

namespace stavix {

class TS_Stavix;
struct TS_ClassInfo;

// Where a moved node goes relative to a destination node.
enum TStavixNodeAttachMode : uint8_t { snaAdd, snaAddFirst, snaInsert, snaAddChild, snaAddChildFirst };

// A node of a tree view.
struct TSE_TreeNode {
  TSE_TreeNode* Parent = nullptr;
  std::vector<std::unique_ptr<TSE_TreeNode>> Children;
  TS_Stavix* Data = nullptr;  // not owned
  String Caption, Details;
  int32_t ImageIndex = -1, StateIndex = -1;
  bool HasChildren = false, Expanded = false, Selected = false;
  int IndexInParent() const;
  TSE_TreeNode* FirstChild() const { return Children.empty() ? nullptr : Children.front().get(); }
  // The next node in tree order (depth first), nullptr after the last.
  TSE_TreeNode* GetNext() const;
  TSE_TreeNode* GetNextSibling() const;
  int Level() const;
};

// An item of a list view.
struct TSE_ListItem {
  TS_Stavix* Data = nullptr;  // not owned
  String Caption, Details;
  std::vector<String> SubItems;
  int32_t ImageIndex = -1;
  bool Selected = false, Focused = false, Checked = false;
};

// The base of tree-view handlers: all abstract except where a behaviour is given.
class TSE_CustomTreeViewHandler {
 public:
  virtual ~TSE_CustomTreeViewHandler() = default;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void Clear() = 0;
  virtual TSE_TreeNode* Add(TS_Stavix* object, TSE_TreeNode* parent, bool hasChildren, int32_t stateIndex,
                            int32_t imageIndex, const String& details, const String& caption,
                            TSE_TreeNode* sibling) = 0;
  virtual void Delete(TSE_TreeNode* node) = 0;
  virtual void DeleteChildren(TSE_TreeNode* node) = 0;
  virtual int ChildCount(TSE_TreeNode* node) = 0;
  virtual void Expand(TSE_TreeNode* node, bool recursive) = 0;
  virtual void Collapse(TSE_TreeNode* node, bool recursive) = 0;
  virtual void Select(TSE_TreeNode* node, bool selected) = 0;
  virtual TS_Stavix* SelectedObjectClass(const TS_ClassInfo& cls) = 0;
  virtual bool IsSelected(TSE_TreeNode* node) = 0;
  virtual bool IsExpanded(TSE_TreeNode* node) = 0;
  virtual void SetCaption(TSE_TreeNode* node, const String& text) = 0;
  virtual void SetNodeData(TSE_TreeNode* node, TS_Stavix* object) = 0;
  virtual void SetImageIndex(TSE_TreeNode* node, int32_t index) = 0;
  virtual void SetStateIndex(TSE_TreeNode* node, int32_t index) { (void)node; (void)index; }
  virtual int32_t GetStateIndex(TSE_TreeNode* node) { (void)node; return -1; }
  virtual void SetHasChildren(TSE_TreeNode* node, bool value) = 0;
  virtual void AsTopItem(TSE_TreeNode* node) { (void)node; }
  virtual void MoveTo(TSE_TreeNode* node, TSE_TreeNode* destination, TStavixNodeAttachMode mode) = 0;
  virtual TPoint ScreenPosition(TSE_TreeNode* node) { (void)node; return {}; }
};

// The base of list-view handlers.
class TSE_CustomListViewHandler {
 public:
  virtual ~TSE_CustomListViewHandler() = default;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  // insertIndex -1 appends.
  virtual TSE_ListItem* Add(TS_Stavix* object, int insertIndex, int32_t imageIndex, const String& details,
                            const String& caption) = 0;
  virtual void AddSubItems(TSE_ListItem* item, const String& first, const String& second) {
    (void)item; (void)first; (void)second;
  }
  virtual void SetImageIndex(TSE_ListItem* item, int32_t index) = 0;
  virtual void Clear() = 0;
  virtual bool IsSelected(TSE_ListItem* item) = 0;
  virtual void Select(TSE_ListItem* item, bool selected) = 0;
  virtual void GetSelectedClasses(std::vector<TS_Stavix*>& list) = 0;
  virtual void DeleteItems(const std::vector<TSE_ListItem*>& items) = 0;
  virtual void UnSelectAll() = 0;
  virtual bool GetMovedItems(int destIndex, std::vector<int>& indexes) = 0;
  virtual void SelectMovedItems(int destIndex, const std::vector<int>& indexes) = 0;
  virtual void AddDescItem(const String& name, const String& descriptor, TS_Stavix* object) = 0;
  // Lines of "name [descriptor]" with the object of each line.
  virtual void AddDescItems(const std::vector<std::pair<String, TS_Stavix*>>& lines) = 0;
  virtual void AsTopItem(TSE_ListItem* item) { (void)item; }
};

// A tree view held in memory: the nodes and their order are what a control would show.
class TSE_MemoryTreeViewHandler : public TSE_CustomTreeViewHandler {
 public:
  void BeginUpdate() override { ++UpdateLevel; }
  void EndUpdate() override { if (UpdateLevel > 0) --UpdateLevel; }
  void Clear() override;
  TSE_TreeNode* Add(TS_Stavix* object, TSE_TreeNode* parent, bool hasChildren, int32_t stateIndex,
                    int32_t imageIndex, const String& details, const String& caption,
                    TSE_TreeNode* sibling) override;
  void Delete(TSE_TreeNode* node) override;
  void DeleteChildren(TSE_TreeNode* node) override;
  int ChildCount(TSE_TreeNode* node) override { return node ? int(node->Children.size()) : 0; }
  void Expand(TSE_TreeNode* node, bool recursive) override;
  void Collapse(TSE_TreeNode* node, bool recursive) override;
  void Select(TSE_TreeNode* node, bool selected) override;
  TS_Stavix* SelectedObjectClass(const TS_ClassInfo& cls) override;
  bool IsSelected(TSE_TreeNode* node) override { return node && node->Selected; }
  bool IsExpanded(TSE_TreeNode* node) override { return node && node->Expanded; }
  void SetCaption(TSE_TreeNode* node, const String& text) override { if (node) node->Caption = text; }
  void SetNodeData(TSE_TreeNode* node, TS_Stavix* object) override { if (node) node->Data = object; }
  void SetImageIndex(TSE_TreeNode* node, int32_t index) override { if (node) node->ImageIndex = index; }
  void SetStateIndex(TSE_TreeNode* node, int32_t index) override { if (node) node->StateIndex = index; }
  int32_t GetStateIndex(TSE_TreeNode* node) override { return node ? node->StateIndex : -1; }
  void SetHasChildren(TSE_TreeNode* node, bool value) override { if (node) node->HasChildren = value; }
  void AsTopItem(TSE_TreeNode* node) override { TopItem = node; }
  void MoveTo(TSE_TreeNode* node, TSE_TreeNode* destination, TStavixNodeAttachMode mode) override;

  // The top-level nodes (children of an invisible root).
  TSE_TreeNode Root;
  TSE_TreeNode* TopItem = nullptr;
  int UpdateLevel = 0;
  // The node selected last (one selection at a time), nullptr when none.
  TSE_TreeNode* SelectedNode() const { return selected_; }
  int TotalCount() const;

 private:
  TSE_TreeNode* selected_ = nullptr;
};

// A list view held in memory.
class TSE_MemoryListViewHandler : public TSE_CustomListViewHandler {
 public:
  void BeginUpdate() override { ++UpdateLevel; }
  void EndUpdate() override { if (UpdateLevel > 0) --UpdateLevel; }
  TSE_ListItem* Add(TS_Stavix* object, int insertIndex, int32_t imageIndex, const String& details,
                    const String& caption) override;
  void AddSubItems(TSE_ListItem* item, const String& first, const String& second) override;
  void SetImageIndex(TSE_ListItem* item, int32_t index) override { if (item) item->ImageIndex = index; }
  void Clear() override { Items.clear(); }
  bool IsSelected(TSE_ListItem* item) override { return item && item->Selected; }
  void Select(TSE_ListItem* item, bool selected) override { if (item) item->Selected = selected; }
  void GetSelectedClasses(std::vector<TS_Stavix*>& list) override;
  void DeleteItems(const std::vector<TSE_ListItem*>& items) override;
  void UnSelectAll() override;
  bool GetMovedItems(int destIndex, std::vector<int>& indexes) override;
  void SelectMovedItems(int destIndex, const std::vector<int>& indexes) override;
  void AddDescItem(const String& name, const String& descriptor, TS_Stavix* object) override;
  void AddDescItems(const std::vector<std::pair<String, TS_Stavix*>>& lines) override;
  void AsTopItem(TSE_ListItem* item) override { TopIndex = IndexOf(item); }

  int IndexOf(const TSE_ListItem* item) const;
  TSE_ListItem* Item(int index) const { return Items.at(size_t(index)).get(); }
  int Count() const { return int(Items.size()); }

  std::vector<std::unique_ptr<TSE_ListItem>> Items;
  int TopIndex = 0;
  int UpdateLevel = 0;
};

// The descriptor of a "name [descriptor]" line: the text inside its first
// bracket pair, nested brackets counted; empty without one.
String BracketContent(StringView line);

}  // namespace stavix
