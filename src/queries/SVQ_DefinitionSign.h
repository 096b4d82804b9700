// The sign child (hatch and colour) that layer classifications, packets and
// sequences declare.
#pragma once

#include <cstdint>

namespace stavix {

class TS_Stavix;

// Declares the sign under the ident with the sort position (-1: none).
// PENDING(graphics): the sign class is not built yet: its stored data is
// kept as read and written back unchanged; once it exists, the definitions'
// defaults step gives its sign-definition and colour children sort id 0.
void SVQ_InitDefinitionSign(TS_Stavix& owner, uint8_t ident, int32_t sortId);

}  // namespace stavix
