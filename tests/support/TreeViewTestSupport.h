#pragma once
// What a tree view in memory shows of an object: the tests of the classes'
// tree operations compare it with the children they expect.
#include <vector>

#include "core/TSE_ViewHandlers.h"
#include "core/TS_OBJ.h"

namespace stavix::treetest {

// The objects of a node's child nodes, in order; none for no node.
inline std::vector<TS_Stavix*> NodeObjects(const TSE_TreeNode* node) {
  std::vector<TS_Stavix*> list;
  if (node)
    for (const auto& child : node->Children) list.push_back(child->Data);
  return list;
}

// The objects a tree view shows directly below the object's own node. The
// view lives only here, so the object is disconnected from it again.
inline std::vector<TS_Stavix*> ShownBelow(TS_Stavix& object) {
  TSE_MemoryTreeViewHandler view;
  object.TreeViewUI_AddRootClassTree(&view);
  std::vector<TS_Stavix*> list = NodeObjects(view.Root.FirstChild());
  object.TreeViewUI_ClearConnection();
  return list;
}

}  // namespace stavix::treetest
