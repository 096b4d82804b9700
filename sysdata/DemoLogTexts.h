// The texts of the demo borehole log: the depth of every layer boundary left
// of the column and each layer's soil and colour in words right of it.
#pragma once

#include <cstdint>

#include "core/TS_String.h"

namespace stavix {

class TSClass_DrawLog;
class TSClass_ObjectTypeDefinitions;

// The layer macro of the description texts: the plain words of the soil and
// colour codes, joined by a comma.
inline constexpr const char16_t* kDemoLogTextMacro = u"$SOIL@T$$[, ]COLOUR@T$";
// The decimals the layer depths are shown with (the field stores four).
inline constexpr int kDemoLayerDepthDecimals = 2;

// The log of the layout "Log" keeps its left edge at x 300 (the depth scale
// stands left of it) with room for the depth texts before the column, and
// reaches to x 1200, leaving the description texts room before the columns
// right of it (from x 1250); layout units.
inline constexpr int32_t kDemoLogTextRoom = 200;
inline constexpr int32_t kDemoLogTextsWidth = 900;

// Gives the depth fields of the layer tables (BHLAYERS and the ground
// description BHGROUND) their display format of two decimals.
void GiveLayerDepthsTwoDecimals(TSClass_ObjectTypeDefinitions& defs);
// The log of the layouts "Log" and "LogGD" takes the room above for its
// texts; over the coded layer table BHLAYERS its description texts are the
// macro above. Depth texts and description texts stand beside the column,
// each block at the top of its layer.
void SetDemoLogTexts(TSClass_DrawLog& log, const String& dataSource);

}  // namespace stavix
