// The depth scale of the demo log: left of the log column, labelled in
// metres below the top with one decimal.
#pragma once

#include "graphics/TS_GraphicElementar.h"

namespace stavix {

class TSClass_GraphicObjects;

// Where the scale stands: left of the log (its width follows its labels).
inline constexpr TElementRectangle kDemoDepthScaleRectangle{120, 100, 170, 2770};
inline constexpr int kDemoDepthScaleDecimals = 1;

// Adds the depth scale to the elements of the log's frame.
void AddDemoDepthScale(TSClass_GraphicObjects& groupObjects);

}  // namespace stavix
