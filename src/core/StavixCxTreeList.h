// The tree list as a headless model: nodes with column texts, a data pointer
// and an image, list-box and check-list-box modes, code trees built from a
// generic tree, and the search filter that hides nodes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

class TS_Stavix;
struct TS_ClassInfo;
class TSClass_StavixTree;
class TSClass_StavixTreeNode;

enum TStavixTreeBuildOption : uint8_t { stbo_SimpleText, stbo_NameDescriptor, stbo_CASNumber, stbo_DescFirstDelimiter };
using TStavixTreeBuildOptions = uint8_t;
constexpr TStavixTreeBuildOptions TreeBuildOption(TStavixTreeBuildOption o) { return TStavixTreeBuildOptions(1u << o); }

enum class TTreeListSortOrder : uint8_t { None, Ascending, Descending };
enum class TTreeListSearchType : uint8_t { CaseSensitive, IgnoreCase };

struct TStavixCxTreeListColumn {
  String Caption;
  int32_t Width = -1;
  TTreeListSortOrder SortOrder = TTreeListSortOrder::None;
  std::vector<int32_t> ImageIndexes;  // an image column: value i shows the i-th image
};

class TStavixCxTreeListNode {
 public:
  TStavixCxTreeListNode* Parent = nullptr;
  std::vector<std::unique_ptr<TStavixCxTreeListNode>> Children;
  std::vector<String> Texts;  // per column
  void* Data = nullptr;       // a persistent object or the data of a tree node
  bool DataIsObject = false;  // Data is a TS_Stavix
  int32_t ImageIndex = -1;
  bool Visible = true, Expanded = false, Selected = false, CheckBox = false, Checked = false;
  String Text(int column) const { return column >= 0 && size_t(column) < Texts.size() ? Texts[size_t(column)] : String(); }
  void SetText(int column, const String& text);
  bool HasChildren() const { return !Children.empty(); }
  bool HasVisibleChild() const;
  TStavixCxTreeListNode* AddChild();
  TS_Stavix* Object() const { return DataIsObject ? static_cast<TS_Stavix*>(Data) : nullptr; }
};

class TStavixCxTreeList {
 public:
  TStavixCxTreeList() = default;
  std::vector<TStavixCxTreeListColumn> Columns;
  TStavixCxTreeListNode Root;  // the invisible root; top nodes are its children
  bool Enabled = true, ShowRoot = true, ShowImages = true, Editing = true;
  int UpdateCount = 0;

  void SimpleView() { Editing = false; }
  int AddColumn(const String& caption, int32_t width = -1, TTreeListSortOrder sortOrder = TTreeListSortOrder::None);
  int AddColumn(uint16_t captionMsg, int32_t width = -1, TTreeListSortOrder sortOrder = TTreeListSortOrder::None);
  int AddImageColumn(const String& caption, int32_t width, const std::vector<int32_t>& imageIndexes);
  void ChangeColumnName(int column, const String& caption);
  int PrepareAsListBox(uint16_t captionMsg, TTreeListSortOrder sortOrder);
  int PrepareAsCheckListBox(uint16_t captionMsg, TTreeListSortOrder sortOrder);
  void Clear() { Root.Children.clear(); }
  void AddListBoxItems(const TS_Stavix& collection);
  TStavixCxTreeListNode* AddListBoxItem(TS_Stavix* object);
  TStavixCxTreeListNode* AddListBoxText(const String& text);
  TStavixCxTreeListNode* AddItem() { return Root.AddChild(); }
  TStavixCxTreeListNode* AddChildStavixClass(TStavixCxTreeListNode* parent, TS_Stavix* object,
                                             const std::vector<uint8_t>& propertyIds);
  void GetExpandedNodes(std::vector<String>& list) const;
  void SetExpandedNodes(const std::vector<String>& list);
  TStavixCxTreeListNode* Selected() const;
  TStavixCxTreeListNode* FindNode(StringView text, int column, TTreeListSearchType searchType) const;
  void SetFrameEditMode(bool on) { Enabled = on; }
  void BuildFromStavixTree(const TSClass_StavixTree& tree, TStavixTreeBuildOptions options);
  void RemoveUselessParents();
  void SetVisibleNodes(StringView searchText, uint16_t classId, const std::vector<int>& columns);
  // Every node in tree order (depth first).
  void ForEach(const std::function<void(TStavixCxTreeListNode&)>& f);
};

}  // namespace stavix
