#pragma once
// The section tool of a graphic document (the layers picked in log columns,
// joined into a section-layer polygon) and the choice of a standard page
// format for a section or site-plan drawing.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/StavixTypes.h"
#include "graphics/SL_TC.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {

class TSClass_Graphic;
class TSClass_GraphicElementar;
class TSClass_GraphicSign;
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
  TLayerSign LayerSign;
  String SignTab;
  TLayerSignType SignMergeTRC = TLayerSignType::dlogst_auto;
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
  // The fill of the polygon: a vector sign of the first item's sign table
  // from its layer sign; when the last item uses the same table with a
  // different single main sign, the two main signs merged (intensity 3
  // each). AutoFillOK tells whether equal signs at both ends may fill at
  // once. False with fewer than two items or when building the sign fails.
  bool PrepareConnection(TSClass_GraphicSign& ResSign);

  std::vector<TSO_SectionToolItem> SectionToolItems;
  bool ToolStarted = false;
  bool AutoFillOK = false;
};

// A column element that lets the section tool pick its layers (the log
// column: its layer under the point, its rectangle, text and signs).
class ISectionToolLayerPick {
 public:
  virtual ~ISectionToolLayerPick() = default;
  // Adds an item for the layer under the page point to the document's
  // section tool, or with Shift extends or shrinks this column's item;
  // true when the element handled the point.
  virtual bool FindSectionToolLayer(TSClass_Graphic& Graphic, TPoint WorldMousePos, bool ShiftPress) = 0;
};

// The log column of the layer preview (its preparation from a template log,
// its layer text's translation option and macro).
class ILayerPreviewLog {
 public:
  virtual ~ILayerPreviewLog() = default;
  // Prepares the column for the preview of the object type's draw table,
  // from a template log (nullptr: none).
  virtual void LayerPreview_Init(const String& ObjectDescriptor, const String& DrawTableDescriptor,
                                 TSClass_GraphicElementar* TemplateLog, int32_t TranslationID) = 0;
  // The translation option of the layer text.
  virtual void SetLayerTextTranslation(int32_t TranslationID) = 0;
  // Prepares the calculation and answers the layer text's macro.
  virtual String LayerTextMacro() = 0;
};

}  // namespace stavix
