// The code tree of a dictionary: the display tree with restrictions, node
// lookups by code and by node data, resetting and clearing, and the flat
// tree of valid keys.
#include <algorithm>
#include <atomic>

#include "core/StavixMessages.h"
#include "core/TS_StavixTree.h"
#include "dictionaries/TS_Dictionary.h"

namespace stavix {

namespace {

// Visits the nodes from the root in depth-first pre-order until the visitor
// returns true; the node it stopped at.
template <class Visit>
TSClass_DictionaryTreeNode* FindPreOrder(TSClass_DictionaryTreeNode* root, Visit&& visit) {
  std::vector<TSClass_DictionaryTreeNode*> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    TSClass_DictionaryTreeNode* n = stack.back();
    stack.pop_back();
    if (visit(n)) return n;
    // Children go onto the stack from last to first, so the first child is popped next: with a
    // root holding A and B, the whole subtree of A is visited before B.
    if (auto* children = n->ChildNodes())
      for (int i = children->Count() - 1; i >= 0; --i)
        if (auto* c = children->NodeAt(i)) stack.push_back(c);
  }
  return nullptr;
}

bool IsClassNode(const TSClass_DictionaryTreeNode* n) { return n->NodeType() == TDictTreeNodeType::dicttn_class; }

}  // namespace

// The visitor returns false even on a match, so the walk covers the whole tree and the last
// matching class node in pre-order wins. FindNodeByName, in contrast, stops at its first match and
// accepts nodes of every type.
TSClass_DictionaryTreeNode* TSClass_DictionaryTree::GetTreeClassEntryByClassData(StringView classData) const {
  TSClass_DictionaryTreeNode* found = nullptr;
  FindPreOrder(RootNode(), [&](TSClass_DictionaryTreeNode* n) {
    if (IsClassNode(n) && n->NodeData() == classData) found = n;
    return false;
  });
  return found;
}

TSClass_DictionaryTreeNode* TSClass_DictionaryTree::FindNodeByName(StringView nodeName) const {
  return FindPreOrder(RootNode(), [&](TSClass_DictionaryTreeNode* n) { return n->NodeName() == nodeName; });
}

// A root on its own does not count as a tree; it needs at least one child.
bool TSClass_Dictionary::TREE_HasTree() const {
  auto* root = GetDictionaryTree()->RootNode();
  return root && root->ChildNodes() && root->ChildNodes()->Count() > 0;
}

String TSClass_Dictionary::TREE_GetTreeNodeName(const TSClass_DictionaryTreeNode* treeNode,
                                                TSClass_DictionaryCode*& anCode) {
  // Cleared before anything else, because callers read a null here as "no code": a null node, a
  // class node, or a name the code list doesn't know.
  anCode = nullptr;
  if (!treeNode) return String();
  if (IsClassNode(treeNode)) return treeNode->NodeName();
  anCode = GetCodes()->SEARCH_SearchCode(treeNode->NodeName(), false);
  if (!anCode) return String();
  const String code = anCode->Code();
  // The widest code shown; display trees may be built by several requests at once.
  std::atomic_ref<int32_t> maxLen(FMaxCodeLen);
  // The stored width only grows here. When the exchange fails, cur is reloaded: with 4 stored and
  // a code of length 6, another thread may write 8 first, and the loop then ends because 6 > 8 is
  // false.
  for (int32_t cur = maxLen.load(); int32_t(code.size()) > cur && !maxLen.compare_exchange_weak(cur, int32_t(code.size()));) {
  }
  const String longText = anCode->DefaultLong();
  // Code "S" with long text "Sand" is shown as "S   [Sand]".
  return longText.empty() ? code : code + u"   [" + longText + u"]";
}

void TSClass_Dictionary::TREE_GenTree(TSClass_StavixTree& tree, const TDictionaryQueryRestriction& restriction) {
  std::atomic_ref<int32_t>(FMaxCodeLen).store(0);
  struct Pending {
    TSClass_DictionaryTreeNode* Node;
    TSClass_StavixTreeNode* Parent;
  };
  // Depth-first with an explicit stack, children pushed in reverse so that
  // they are added in their order.
  std::vector<Pending> stack;
  if (auto* root = GetDictionaryTree()->RootNode()) stack.push_back({root, nullptr});
  while (!stack.empty()) {
    // Copied before the pop, since the later push_back calls may move the stack's storage.
    const Pending p = stack.back();
    stack.pop_back();
    TSClass_DictionaryCode* code = nullptr;
    const String text = TREE_GetTreeNodeName(p.Node, code);
    if (code) {
      const String c = code->Code();
      const String& prefix = restriction.CodeStartsWith;
      // Skipping here also drops the node's children, which are pushed further down. Class nodes
      // and unknown codes have no code and pass unfiltered. An empty prefix matches every code,
      // while a code shorter than the prefix fails: "AB" is left out for "ABC".
      if (!(c.compare(0, prefix.size(), prefix) == 0) || !code->HasInputCategory(restriction.InputCategory)) continue;
    }
    TSClass_StavixTreeNode* shown = tree.GetItems()->AddChild(p.Parent, text);
    // Links the shown node to its dictionary node; TREE_RemoveEmptyClassNodes casts this pointer
    // back, so it must hold nothing else.
    shown->Data = p.Node;
    if (auto* children = p.Node->ChildNodes())
      for (int i = children->Count() - 1; i >= 0; --i)
        if (auto* c = children->NodeAt(i)) stack.push_back({c, shown});
  }
  if (!restriction.CodeStartsWith.empty() || !restriction.InputCategory.empty()) TREE_RemoveEmptyClassNodes(tree);
}

// Each pass deletes at most one node and then starts again from the root, because n is gone after
// Delete and its parent may have become empty. A class K that holds only an empty class L goes in
// the pass after L. Once the root has no children the work stops, so the root itself stays.
void TSClass_Dictionary::TREE_RemoveEmptyClassNodes(TSClass_StavixTree& tree) const {
  for (bool deleted = true; deleted;) {
    deleted = false;
    TSClass_StavixTreeNode* first = tree.RootNode();
    if (!first || !first->HasChildren()) return;
    for (TSClass_StavixTreeNode* n = first; n; n = n->GetNext()) {
      auto* data = static_cast<TSClass_DictionaryTreeNode*>(n->Data);
      if (data && IsClassNode(data) && !n->HasChildren()) {
        n->Delete();
        deleted = true;
        break;
      }
    }
  }
}

// Class nodes are ruled out before the search, so a class whose name happens to equal a code is
// not taken for that code.
TSClass_DictionaryCode* TSClass_Dictionary::TREE_GetTreeNodeCode(const TSClass_DictionaryTreeNode* node) const {
  if (!node || IsClassNode(node)) return nullptr;
  return GetCodes()->SEARCH_SearchCode(node->NodeName(), false);
}

TSClass_DictionaryTreeNode* TSClass_Dictionary::TREE_GetTreeNodeByCode(StringView code) const {
  return FindPreOrder(GetDictionaryTree()->RootNode(), [&](TSClass_DictionaryTreeNode* n) {
    TSClass_DictionaryCode* c = TREE_GetTreeNodeCode(n);
    return c && c->Code() == code;
  });
}

TSClass_DictionaryTreeNode* TSClass_Dictionary::TREE_GetTreeNodeByNodeData(StringView nodeData) const {
  return FindPreOrder(GetDictionaryTree()->RootNode(),
                      [&](TSClass_DictionaryTreeNode* n) { return n->NodeData() == nodeData; });
}

// The visitor returns false for each node, which makes the search a walk over the whole tree.
void TSClass_Dictionary::TREE_ClearNodeData() {
  FindPreOrder(GetDictionaryTree()->RootNode(), [](TSClass_DictionaryTreeNode* n) {
    n->SetNodeData(String());
    return false;
  });
}

// Keeps the root object and only relabels it, so the tree must already have a root. Pointers to
// its former children must not be used afterwards.
void TSClass_Dictionary::TREE_Reset() {
  TSClass_DictionaryTreeNode* root = GetDictionaryTree()->RootNode();
  if (auto* children = root->ChildNodes()) children->FreeAll();
  root->SetNodeType(TDictTreeNodeType::dicttn_class);
  root->SetNodeName(GetDescription()->DisplayName());
  root->SetNodeData(String());
}

String TSClass_Dictionary::TREE_BuildValidKeysTree(const std::vector<String>& list) {
  String result;
  TREE_Reset();
  TSClass_DictionaryTreeNode* root = GetDictionaryTree()->RootNode();
  // Set after TREE_Reset, which empties the root's node data.
  root->SetNodeData(u"%ValidKeys");
  // Unknown keys get no node. The returned text is empty when all keys are known, otherwise it
  // names the last unknown one.
  for (const String& key : list) {
    if (GetCodes()->SEARCH_SearchCode(key, false))
      root->AddChildNode(TDictTreeNodeType::dicttn_code, key);
    else
      result = GetMessageFmt(8539, {key});
  }
  return result;
}

}  // namespace stavix
