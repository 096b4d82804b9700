/*
 * Checks that a colour value holds red in its low byte, then green, then blue.
 */
#include <gtest/gtest.h>

#include "graphics/GfxTypes.h"

namespace stavix::gfx {
namespace {

TEST(GfxColor, StoredWithRedInTheLowByte) {
  constexpr TColor c = RGB(0x12, 0x34, 0x56);
  EXPECT_EQ(c, 0x563412u);
  EXPECT_EQ(GetRValue(c), 0x12);
  EXPECT_EQ(GetGValue(c), 0x34);
  EXPECT_EQ(GetBValue(c), 0x56);
}

}  // namespace
}  // namespace stavix::gfx
