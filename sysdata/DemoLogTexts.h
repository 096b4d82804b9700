// The texts of the demo borehole log: the depth of every layer boundary left
// of the column and each layer's soil and colour in words right of it.
#pragma once

namespace stavix {

class TSClass_DrawLog;
class TSClass_ObjectTypeDefinitions;

// The layer macro of the description texts: the plain words of the soil and
// colour codes, joined by a comma.
inline constexpr const char16_t* kDemoLogTextMacro = u"$SOIL@T$$[, ]COLOUR@T$";
// The decimals the layer depths are shown with (the field stores four).
inline constexpr int kDemoLayerDepthDecimals = 2;

// Gives the depth field of BHLAYERS its display format of two decimals.
void GiveLayerDepthsTwoDecimals(TSClass_ObjectTypeDefinitions& defs);
// Depth texts and description texts (the macro above) beside the column,
// each block at the top of its layer.
void SetDemoLogTexts(TSClass_DrawLog& log);

}  // namespace stavix
