// A generic tree of named nodes with name=value attribute lines, built in
// code or read from any XML document, walked depth-first and searched by name.
#pragma once

#include <memory>
#include <vector>

#include "core/TS_OBJ.h"

struct _xmlDoc;  // an XML document of the XML library

namespace stavix {

class TSClass_StavixTree;
class TSClass_StavixTreeNodes;

// Search options: a bit set, bit n = option n.
enum TStavixNodeSearchOption : uint8_t { sns_SearchInChilds, sns_SearchRecursive, snc_NodeName, snc_Attribute };
using TStavixNodeSearchOptions = uint8_t;
constexpr TStavixNodeSearchOptions NodeSearchOption(TStavixNodeSearchOption o) {
  return TStavixNodeSearchOptions(1u << o);
}

// A tree view a tree is shown in; the tree-view binding implements it.
class TStavixTreeViewHandler {
 public:
  virtual ~TStavixTreeViewHandler() = default;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void Clear() = 0;
  // A new view node below the parent view node (nullptr: top level).
  virtual void* TreeViewUI_AddClass(void* parentViewNode, const String& caption, int32_t imageIndex) = 0;
  virtual void SetNodeData(void* viewNode, void* data) = 0;
};

class TSClass_StavixTreeNode : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixTreeNode, TS_Stavix)
 public:
  using TS_Stavix::Delete;
  using TS_Stavix::HasAsParent;

  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override { return Text(); }
  int32_t GetClassImageIndex() const override { return FNodeImage; }

  // The child nodes (child ident 1).
  TSClass_StavixTreeNodes* GetItems() const;
  String Text() const { return GetPVString(2); }
  void SetText(const String& v) { SetPVString(2, v); }

  // Run-time fields.
  void* Data = nullptr;  // not owned
  int32_t FNodeImage = 0;
  std::unique_ptr<std::vector<String>> Attributes;  // name=value lines; none until needed
  std::vector<String>& AttributesNeeded();

  TSClass_StavixTreeNode* ParentNode() const;
  int NodeIndex() const { return SortID - 1; }
  TSClass_StavixTreeNode* GetFirstChild() const;
  TSClass_StavixTreeNode* GetLastChild() const;
  TSClass_StavixTreeNode* GetNextChild(const TSClass_StavixTreeNode* node) const;
  TSClass_StavixTreeNode* GetPrevChild(const TSClass_StavixTreeNode* node) const;
  TSClass_StavixTreeNode* GetNextSibling() const;
  TSClass_StavixTreeNode* GetPrevSibling() const;
  TSClass_StavixTreeNode* GetNext() const;
  TSClass_StavixTreeNode* GetPrev() const;
  void MoveTo(TSClass_StavixTreeNode* destination, TStavixNodeAttachMode mode);
  // The node is one of this node's ancestors.
  bool HasAsParent(const TSClass_StavixTreeNode* node) const;
  int Level() const;
  bool HasChildren() const;
  // Removes and frees the node with its subtree.
  void Delete();
  int GetIndex() const;
  // The collection that holds the node and its siblings.
  TSClass_StavixTreeNodes* SiblingCollection() const;
};

class TSClass_StavixTreeNodes : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixTreeNodes, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_StavixTreeNode* Node(int index) const;
  TSClass_StavixTreeNode* GetFirstNode() const { return Node(0); }
  TSClass_StavixTreeNode* AddChild(TSClass_StavixTreeNode* parent, const String& text);
  TSClass_StavixTreeNode* AddNodeMode(TSClass_StavixTreeNode* destination, const String& text,
                                      TStavixNodeAttachMode mode);
  TSClass_StavixTreeNode* GetIndexNode(int index) const;
};

class TSClass_StavixTree : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixTree, TS_Stavix)
 public:
  void InitProperties() override;
  // The top-level nodes (child ident 1).
  TSClass_StavixTreeNodes* GetItems() const;
  TSClass_StavixTreeNode* RootNode() const;

  void LoadXML(_xmlDoc* document);
  void LoadXMLFile(const std::string& fileName);
  void LoadXMLStream(TStream& s);

  static TSClass_StavixTreeNode* FindNode(TSClass_StavixTreeNode* start, TStavixNodeSearchOptions options,
                                          StringView value);
  static TSClass_StavixTreeNode* CheckFindNode(TSClass_StavixTreeNode* start, TStavixNodeSearchOptions options,
                                               StringView value);
  TSClass_StavixTreeNode* AddNameDescriptorNode(TSClass_StavixTreeNode* parent, const String& name, void* data,
                                                int32_t imageIndex, const String& descriptor);
  TSClass_StavixTreeNode* AddNameDescriptorNode(TSClass_StavixTreeNode* parent, uint16_t nameMessageId, void* data,
                                                int32_t imageIndex, const String& descriptor);
  TSClass_StavixTreeNode* AddNameNode(TSClass_StavixTreeNode* parent, const String& name, void* data,
                                      int32_t imageIndex);
  void ItemsToTreeView(TStavixTreeViewHandler* handler, bool nodeIsData);
  TStavixTreeViewHandler* FItemsViewHandler = nullptr;  // the view ItemsToTreeView filled last
};

}  // namespace stavix
