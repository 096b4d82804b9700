// Pages that the raster page partly writes itself, compared with the same
// pages drawn by cairo alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ios>

#include "graphics/GfxCairo.h"
#include "graphics/GfxDeviceContext.h"

namespace stavix::gfx::test {

// A page of Width × Height drawn by `draw` between cairo's own drawing: a
// filled polygon before (the page must take cairo's pixels before it writes
// its own) and a line inverting the pixels across everything after (cairo
// must take the page's pixels). With `direct` off cairo draws everything.
inline TBitmap DrawBetweenCairo(int32_t width, int32_t height, bool direct,
                                const std::function<void(CairoRasterDC&)>& draw) {
  CairoRasterDC dc(width, height, 96, RGB(250, 250, 240));
  dc.SetDirectDrawing(direct);
  {
    PenSelection pen(dc, StockNullPen());
    BrushSelection brush(dc, CreateSolidBrush(RGB(200, 230, 200)));
    const TPoint shape[] = {{2, 2}, {width * 5 / 6, height / 10}, {width / 2, height * 3 / 4}};
    dc.Polygon(shape);
  }
  {
    StateGuard keep(dc);
    draw(dc);
  }
  {
    PenSelection pen(dc, CreatePen(PenStyle::Solid, 1, clWhite));
    Rop2Selection xorPen(dc, Rop2::XorPen);
    const TPoint across[] = {{0, 0}, {width, height}, {width, 0}, {0, height}};
    dc.Polyline(across);
  }
  return dc.ToBitmap();
}

// The number of pixels in which two pages of Width × Height differ; the
// first five are reported as failures.
inline int DifferingPixels(const TBitmap& own, const TBitmap& cairo, int32_t width, int32_t height) {
  int differ = 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (own.At(x, y) == cairo.At(x, y)) continue;
      if (++differ <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << own.At(x, y) << " instead of "
                      << cairo.At(x, y);
    }
  }
  return differ;
}

}  // namespace stavix::gfx::test
