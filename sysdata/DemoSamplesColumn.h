// The samples column of the demo log: the water samples of the borehole
// beside the log, each with its name at its depth.
#pragma once

#include "graphics/TS_GraphicBasic.h"

namespace stavix {

class TSClass_GraphicObjects;

// Where the column stands in the log layout: right of the log's texts and
// the groundwater column, over the log's height.
inline constexpr TElementRectangle kDemoSamplesRectangle{1520, 300, 430, 2100};

// Adds the samples column to the objects of the log's frame: a symbol, a
// tick to the depth and the sample's name ("$INVNAME$") per sample.
void AddDemoSamplesColumn(TSClass_GraphicObjects& objects);

}  // namespace stavix
