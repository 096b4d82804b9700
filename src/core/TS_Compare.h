// Object comparison: two persistent objects of the same kind are compared item
// by item into two result trees (one per side) whose nodes carry a comparison
// state and links to their counterpart and to the compared objects.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

enum class TClassCompareState : uint8_t {
  ccmpst_Unknown,                    // no comparison information
  ccmpst_SameClass,                  // equal to its counterpart
  ccmpst_SameClassChildsDifferent,   // own properties equal, some child differs
  ccmpst_SameClassPropsDifferent,    // own properties differ
  ccmpst_NewClass,                   // exists only on this side
  ccmpst_NewChildClass,              // below a node that exists only on this side
  ccmpst_MissingClass,               // placeholder: exists only on the other side
  ccmpst_MissingChildClass,          // below such a placeholder
  ccmpst_DifferentItemsOrder         // same items in another order, where the order matters
};

// The comparison information of one object, owned by the object.
class TS_StavixCompare {
 public:
  // Result node: the compared object on the other side (for a placeholder the
  // compared object that exists; nil for a new node and its descendants).
  // Compared object during a run: its matched compared object on the other side.
  TS_Stavix* FCompareClass = nullptr;
  // The counterpart node in the other result tree (compared object during a
  // run: its result node on the other side).
  TS_Stavix* FCompareResultClass = nullptr;
  // Compared object during a run: its own result node.
  TS_Stavix* FMyCompareResultClass = nullptr;
  TClassCompareState FCompareState = TClassCompareState::ccmpst_Unknown;

  void Assign(const TS_StavixCompare& source);
};

// The root of one result tree; it holds the result node of the compared object.
class TSClass_StavixCompareResult : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixCompareResult, TS_Stavix)
 public:
  // The result node (the first child object), nil when the root is empty.
  TS_Stavix* ResultNode() const;
};

}  // namespace stavix
