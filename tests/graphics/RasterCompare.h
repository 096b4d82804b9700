// Pages that the raster page partly writes itself, compared with the same
// pages drawn by cairo alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ios>
#include <string>
#include <utility>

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

// A pen of the tests.
inline Pen MakePen(bool geometric, int32_t width, PenEndCap cap = PenEndCap::Round, PenJoin join = PenJoin::Round,
                   TColor color = RGB(10, 20, 200), PenStyle style = PenStyle::Solid) {
  TPenDesc d;
  d.Style = style;
  d.Geometric = geometric;
  d.Width = width;
  d.Color = color;
  d.EndCap = cap;
  d.Join = join;
  return CreatePen(std::move(d));
}

// How many of a case's shapes the raster page must write itself.
enum class Writes { All, Some, None };

// A case of a table: its name, how many of its shapes the page writes
// itself, and its drawing.
template <class Drawer>
struct TCase {
  std::string Name;
  Writes Expect;
  std::function<void(Drawer&)> Draw;
};

// Draws a case twice between cairo's drawing, once with the page's own
// writing and once by cairo alone, and expects the same pixels and as many
// shapes written by the page as Expect says. `draw` draws the case and gives
// the number of its shapes; `writtenCount` counts the page's own shapes.
inline void ExpectSamePixels(int32_t width, int32_t height, Writes expect,
                             uint64_t (CairoRasterDC::*writtenCount)() const,
                             const std::function<int(CairoRasterDC&)>& draw) {
  int shapes = 0;
  const auto page = [&](bool direct, uint64_t& written) {
    return DrawBetweenCairo(width, height, direct, [&](CairoRasterDC& dc) {
      const uint64_t before = (dc.*writtenCount)();
      shapes = draw(dc);
      written = (dc.*writtenCount)() - before;
    });
  };
  uint64_t written = 0, cairoWritten = 0;
  const TBitmap own = page(true, written);
  const TBitmap cairo = page(false, cairoWritten);
  EXPECT_EQ(cairoWritten, 0u);
  switch (expect) {
    case Writes::All: EXPECT_EQ(written, uint64_t(shapes)); break;
    case Writes::Some:
      EXPECT_GT(written, 0u);
      EXPECT_LT(written, uint64_t(shapes));
      break;
    case Writes::None: EXPECT_EQ(written, 0u); break;
  }
  EXPECT_EQ(DifferingPixels(own, cairo, width, height), 0);
}

// A case of a table through ExpectSamePixels: `prepare` selects the page's
// pen (and brush) before the case draws; the case's Drawer counts its shapes
// in its member `counted`.
template <class Drawer>
void ExpectCase(int32_t width, int32_t height, const TCase<Drawer>& c, uint64_t (CairoRasterDC::*writtenCount)() const,
                int Drawer::*counted, const std::function<void(CairoRasterDC&)>& prepare) {
  SCOPED_TRACE(c.Name);
  ExpectSamePixels(width, height, c.Expect, writtenCount, [&](CairoRasterDC& dc) {
    prepare(dc);
    Drawer d{dc};
    c.Draw(d);
    return d.*counted;
  });
}

}  // namespace stavix::gfx::test
