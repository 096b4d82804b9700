// The sign child (hatch and colour) that layer classifications, packets and
// sequences declare.
#pragma once

#include <cstdint>

namespace stavix {

class TS_Stavix;

// Declares the sign under the ident with the sort position (-1: none).
void SVQ_InitDefinitionSign(TS_Stavix& owner, uint8_t ident, int32_t sortId);
// The defaults step of a definition: the sign-definition and colour
// children of its sign get the sort id 0.
void SVQ_DefinitionSignDefaults(TS_Stavix& owner, uint8_t ident);

}  // namespace stavix
