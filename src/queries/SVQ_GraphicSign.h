// The hatch number and colours a result sign takes from a graphic sign of
// a layer-query definition or range legend, read from the sign's stored
// form (the graphic sign's class belongs to the graphics area).
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

// What a result sign takes from a graphic sign.
struct TSVQ_SignStyle {
  int32_t SignNr = 0;          // the index of main sign 1 (0: none)
  uint32_t SignColor = 0;      // sign colour
  uint32_t BackColor = 0xFFFFFF;  // background colour (white by default)
};

// Reads the style of a graphic sign from its stored form: sign definition
// (child 1) with main sign 1 (child 3, its index property 1), and colours
// (child 2: background property 2, sign colour property 3). Missing parts
// keep the defaults above; a missing sign gives the defaults.
TSVQ_SignStyle SVQ_ReadGraphicSign(const TS_Stavix* sign);

// Writes the style into a graphic sign in the same form, creating the parts
// it lacks (fixtures and definitions built in code).
void SVQ_WriteGraphicSign(TS_Stavix& sign, const TSVQ_SignStyle& style);

// Makes the graphic sign a vector sign of the sign table: the sign
// definition cleared, its type "vector" (1), its table, main sign 1 the
// style's number with intensity 1, main sign 2 none; the colours the
// style's, marked as set by the user.
void SVQ_SetVectorSign(TS_Stavix& sign, const String& signTab, const TSVQ_SignStyle& style);

}  // namespace stavix
