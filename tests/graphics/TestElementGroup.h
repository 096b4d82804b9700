#pragma once
// A group for element tests: a plain group of a fixed extent that records
// what its members report. Tests switch on what they need of it: scale
// parameters, a page table, a master of the depth layout and the greatest
// inner offset of its log members.
#include <cstdint>
#include <string>
#include <vector>

#include "core/TS_ClassRegistry.h"
#include "graphics/SL_OBJ.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_ScaleParams.h"

namespace stavix {

class TestElementGroup : public TS_Stavix, public IGraphicElementGroup {
  STAVIX_CLASS(TestElementGroup, TS_Stavix)
 public:
  TRect GroupExtent() const override { return Extent; }
  bool InParentUpdate() const override { return InUpdate; }
  void ParentUpdate(TSClass_GraphicElementar&, TSL_PUType kind) override { Updates.push_back(kind); }
  TSClass_GraphicElementar* SetMasterElementInGroup() override { return Master; }
  void CreateAllPictures() override { Calls.push_back("pictures"); }
  void CheckScaleField() override { Calls.push_back("scale"); }
  // The page count is that of the page table, also while the table is not offered.
  int32_t GroupPageCount() const override { return Pages.PageCount; }
  TSClass_ScaleParams* GroupScaleParams() const override { return HasParams ? Params.get() : nullptr; }
  TSClass_GraphicElementar* GroupMasterElement() const override { return Master; }
  TFlexPages* GroupFlexPages() override { return HasPages ? &Pages : nullptr; }
  int32_t GroupMaxBasePY() const override { return MaxBasePY; }

  TRect Extent{0, 0, 1000, 1000};
  bool InUpdate = false;
  StavixPtr<TSClass_ScaleParams> Params = TS_Stavix::CreateRoot<TSClass_ScaleParams>();
  bool HasParams = false;
  TSClass_GraphicElementar* Master = nullptr;
  TFlexPages Pages;
  bool HasPages = false;
  int32_t MaxBasePY = 0;
  std::vector<TSL_PUType> Updates;
  std::vector<std::string> Calls;

  // A group of a page's size with scale parameters and a page table, as a
  // depth column's group.
  static StavixPtr<TestElementGroup> WithDepthLayout() {
    auto g = TS_Stavix::CreateRoot<TestElementGroup>();
    g->Extent = TRect{0, 0, 2100, 2970};
    g->HasParams = true;
    g->HasPages = true;
    return g;
  }
};
inline STAVIX_IMPLEMENT_CLASS(TestElementGroup, TS_Stavix)

}  // namespace stavix
