#pragma once
// The section tool of a graphic document (the layers picked in log columns,
// joined into a section-layer polygon) and the choice of a standard page
// format for a section or site-plan drawing.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/StavixTypes.h"
#include "graphics/SL_TC.h"

namespace stavix {

class TSClass_GraphicElementar;
class TSClass_PolyPoints;
class IGraphicElementPage;

// The first standard format (the paper-size table: A5 to A0, then the large
// user format) that holds a drawing of length L and height H: portrait
// when L < width and H < height, else landscape when L < height and H < width.
// 7 when none holds it.
int32_t ChooseStandardPageFormat(int32_t L, int32_t H, bool& Landscape);

// A layer picked in a log column: the column, the layer's index, text and page rectangle.
struct TSO_SectionToolItem {
  TSClass_GraphicElementar* GraphicElement = nullptr;
  TSL_RightInfo RightInfo;
  String SignTab;
  int32_t BreakProz = 0;
};

class TSO_SectionTool {
 public:
  // Connection modes: 1 between facing edges, 2 through the middles, 3 from
  // the outer edge of the first to that of the last, any other the full rectangles.
  static constexpr int32_t kConnectionMode = 1;
  static constexpr bool kAutoConnectTwoLayers = false;
  static constexpr bool kFillSameSigns = false;

  // Inserts an item keeping the items sorted by the left edge of their rectangles.
  void AddItem(const TSO_SectionToolItem& Item);
  const std::vector<TSO_SectionToolItem>& Items() const { return SectionToolItems; }
  void Reset();
  // True with the automatic connection on and exactly two items.
  bool CheckAutoConnect2() const;
  // The outline of the polygon over the items in the mode (page points and,
  // with a page, their world positions); nothing with fewer than two items.
  void FillPolyPoints(const IGraphicElementPage* GraphicPage, TSClass_PolyPoints& PolyPoints,
                      int32_t Mode = kConnectionMode) const;

  std::vector<TSO_SectionToolItem> SectionToolItems;
  bool ToolStarted = false;
  bool AutoFillOK = false;
};

}  // namespace stavix
