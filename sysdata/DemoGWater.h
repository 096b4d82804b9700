// The groundwater column of the demo's borehole logs: right of the log's
// texts, the water levels of the borehole's head data (borehole 1: 2.75 m
// and 3.20 m) with their symbols, ticks and depths in two decimals.
#pragma once

#include "graphics/TS_GraphicBasic.h"

namespace stavix {

class TSClass_GraphicObjects;

// Where the column stands on the log's page (the log's top and height).
inline constexpr TElementRectangle kDemoGWaterRectangle{1250, 300, 250, 2100};

// Adds the groundwater column to the members of the log's object frame.
void AddDemoGWaterColumn(TSClass_GraphicObjects& members, const String& dataSource);

}  // namespace stavix
