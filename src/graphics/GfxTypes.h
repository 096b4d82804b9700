#pragma once
// Colours and small value types shared by the gfx device layer.
#include <cstdint>

#include "core/Ext_math.h"

namespace stavix::gfx {

// A colour as the system stores it: 0x00BBGGRR (red in the low byte).
using TColor = uint32_t;

constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) {
  return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
constexpr uint8_t GetRValue(TColor c) { return uint8_t(c & 0xFF); }
constexpr uint8_t GetGValue(TColor c) { return uint8_t((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(TColor c) { return uint8_t((c >> 16) & 0xFF); }

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlue = 0xFF0000;

// The colour with its components in 0..1 for drawing back ends.
struct TColorF {
  double R = 0, G = 0, B = 0;
};
TColorF ColorToUnit(TColor c);

}  // namespace stavix::gfx
