#pragma once
// The graphic column of a borehole log on one page: main layers filled
// with their signs, consistency marks beside the column, the sub-layers of
// interbedding, sequence and merge layers, area and symbol components,
// the filter stripe of the well, and the borders, centre and bottom lines.
// The arithmetic of the sub-layer schemes is kept apart so that it can be
// checked on its own.
#include <cstdint>
#include <vector>

#include "core/Ext_math.h"
#include "core/StavixTypes.h"
#include "graphics/SL_TC.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {

namespace gfx {
class DeviceContext;
}
class IGrfExpGroup;
class TSClass_DrawLog;
class TSClass_GraphicElementar;
class TSClass_Line;
class TSClass_Log;
class TSGN_SgnReg;
class TWO_System;

// ------------------------------------------------------------------ scheme arithmetic

// How often the components of an interbedding layer h page units high are
// repeated with blocks of at least minBlockHeight: h div B, at least 1, one
// more when the rest exceeds half a block. A block height of 0 (or less)
// draws the scheme once.
int32_t LogInterbeddingRepeats(int32_t height, int32_t minBlockHeight);

// One band of a component between two depths.
struct TLogSchemeBand {
  int Component = 0;  // position in the list handed in
  double Top = 0, Bottom = 0;
};

// The bands of an interbedding layer from hg to lg: the shares repeated
// `repeats` times, the last band of each repetition ending exactly at the
// end of the repetition.
std::vector<TLogSchemeBand> LogInterbeddingBands(double hg, double lg, int32_t repeats,
                                                 const std::vector<int32_t>& shares);
// The bands of a sequence layer: each share of the whole height in turn,
// the last band ending at lg.
std::vector<TLogSchemeBand> LogSequenceBands(double hg, double lg, const std::vector<int32_t>& shares);

// One stripe of a merge layer between two x values.
struct TLogMergeStripe {
  int Component = 0;
  int32_t Left = 0, Right = 0;
};
// The stripes of a merge layer side by side from left to right; the last
// ends at right.
std::vector<TLogMergeStripe> LogMergeStripes(int32_t left, int32_t right, const std::vector<int32_t>& shares);

// A band edge closer than 5 page units to the layer's top or bottom is
// moved onto it.
void LogSnapBandEdges(int32_t layerTop, int32_t layerBottom, int32_t& bandTop, int32_t& bandBottom);

// The positions of the components in Folge order (stable for equal values).
std::vector<int> LogComponentsInFolgeOrder(const TSVO_ComponentPicsWeight& components);

// ------------------------------------------------------------------ column

// A filter section of the well: its depth range, fill sign and line type.
struct TLogColumnFilter {
  double HG = 0, LG = 0;
  TDrawSign FillSign;
  uint8_t LineType = 0;
};

// What one page of the column is drawn from. The element answers placement,
// group scale, page table, master role and page y of depths.
struct TLogColumnSource {
  TSClass_GraphicElementar* Element = nullptr;
  const TSGN_SgnReg* Signs = nullptr;  // the fills and marks come from its libraries
  TSClass_Log* Settings = nullptr;  // the request's copy of the settings
  const TSVO_LayerPics* Pictures = nullptr;
  const TSVO_ComponentPics* Components = nullptr;  // null: none
  const std::vector<TLogColumnFilter>* Filters = nullptr;  // null: none
  // With a loaded location: the object type descriptor whose sub-layer
  // scheme applies.
  bool HasLocation = false;
  String ObjectTypeDesc;
  String SignTable, SymbolTable;
  TLayerSignType SignMergeTRC = TLayerSignType::dlogst_auto;
  bool CutAboveTableEnd = false;
  TSL_RenderSettings Render;
};

// Draws the column of one page: the page's end and begin depths, its
// number, the draw options and the page coordinate system.
void DrawLogColumn(const TLogColumnSource& source, gfx::DeviceContext* dc, IGrfExpGroup* exportGroup,
                   double pageEnd, double pageBegin, int32_t page, const TSL_DrawOptions& drawOptions,
                   const TWO_System& world);

}  // namespace stavix
