#pragma once
// The gfx test page: a rectangle, an ellipse, the four triangle
// orientations, corner marks and selection handles on a 400 × 300 pixel page.
#include "graphics/GfxDeviceContext.h"

namespace stavix::gfx {

constexpr int32_t kTestPageWidth = 400;
constexpr int32_t kTestPageHeight = 300;
// The rectangle of the page (black one-pixel pen, red fill).
constexpr TRect kTestPageRectangle{20, 20, 120, 80};

void DrawTestPage(DeviceContext& dc);

}  // namespace stavix::gfx
