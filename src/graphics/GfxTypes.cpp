/*
 * Scales each 8-bit channel by 255, so 255 gives exactly 1.0.
 */
#include "graphics/GfxTypes.h"

namespace stavix::gfx {

TColorF ColorToUnit(TColor c) {
  return TColorF{GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0};
}

}  // namespace stavix::gfx
