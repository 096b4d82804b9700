#pragma once
// The multi-selection object of a graphic document: the references to the
// selected elements (filled by the selection recount) and the group and
// anchor nodes shown for a multiple selection in the property tree.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "graphics/TS_GraphicBasic.h"

namespace stavix {

class TSClass_Graphic;
class TSClass_GraphicElementar;

// Children: 1 SelectedObjects (an element collection kept empty: the
// references live in the run-time list below and are never owned), 2
// GroupFunctions, 3 GroupAnchors.
class TSClass_MultiSelectedObjects : public TS_Stavix {
  STAVIX_CLASS(TSClass_MultiSelectedObjects, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(2419); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 20; }
  // The group functions and the common anchors; the group functions open first.
  void TreeViewUI_CreateChildNodes() override;
  TS_Stavix* TreeViewUI_DefaultClass() const override { return GetChild(2); }

  // C receives the count each test is made over.
  bool CanCreateGroup(int32_t& C) const;
  bool CanDestroyGroup(int32_t& C) const;
  bool CanDisableGrpElements(int32_t& C) const;
  bool CanEnableGrpElements(int32_t& C) const;
  bool CanJoinGroups(int32_t& C) const;
  // The union of the selected extents; false (and an empty rectangle) when
  // nothing is selected.
  bool GetExtRSumme(TRect& ARect) const;
  bool HasElementsInGroup() const;
  void SetAnchorType(uint8_t Value, bool ADynamic);
  // The document of the first selected element; nullptr when none.
  TSClass_Graphic* GetParentGraphic() const;

  // The selected elements (not owned).
  std::vector<TSClass_GraphicElementar*> SelectedObjects;
};

class TSClass_MultiObjectsGrp : public TS_Stavix {
  STAVIX_CLASS(TSClass_MultiObjectsGrp, TS_Stavix)
 public:
  void InitHelpClassID() override { SetHelpClassID(2417); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 62; }
};

class TSClass_MultiAnchorsGrp : public TS_Stavix {
  STAVIX_CLASS(TSClass_MultiAnchorsGrp, TS_Stavix)
 public:
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 408; }
};

// Adds the multi-selection classes to the class registry (once).
void AddMultiSelectedObjectsClasses();

}  // namespace stavix
