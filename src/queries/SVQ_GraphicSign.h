// The graphic signs of layer-query definitions, legends and result signs:
// the class a sign child is declared with and the reading of the hatch
// number and colours a result sign takes from it.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

// The class of a graphic sign as the class registry holds it. The sign's
// stored form is the graphics area's; until that area registers its class
// the registry's class keeps the stored sign as it was read.
const TS_ClassInfo& SVQ_GraphicSignClass();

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

}  // namespace stavix
