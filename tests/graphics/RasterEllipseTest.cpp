// Whole ellipses that the raster page writes from kept stamps: every case is
// drawn twice, once with the page's own writing and once drawn by cairo, and
// the two pages must agree in every pixel. Each case also states whether
// the page writes its ellipses itself or leaves all of them to cairo.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graphics/GfxCairo.h"
#include "graphics/GfxDeviceContext.h"
#include "RasterCompare.h"

namespace stavix::gfx {
namespace {

// Runs tables of named drawings through test::ExpectCase, which makes a new Drawer for each of the
// two pages, calls the entry's lambda on it and compares Count with the page's DirectEllipseCount.
// A lambda therefore runs twice and must draw the same shapes both times. Shapes have to go
// through Drawer::Ellipse, or the count no longer matches. The page is high enough for a whole
// Sizes(): its last row starts at y = 228 and its tallest ellipse ends at 262.
constexpr int32_t kW = 160, kH = 300;

using test::MakePen;
using test::Writes;

// Draws the ellipses of a case and counts them.
struct Drawer {
  DeviceContext& Dc;
  int Count = 0;
  // Counts the call, not its effect: an empty box or a shape off the page adds one too, so
  // Writes::All means that no call went to cairo.
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) {
    Dc.Ellipse(l, t, r, b);
    ++Count;
  }
  // Sizes from one pixel up, each drawn at several places on the page: the
  // same stamp serves them all.
  void Sizes() {
    int32_t x = 12, y = 12;
    for (int32_t s = 1; s <= 22; ++s) {
      for (int k = 0; k < 3; ++k) {
        // Starts a new row when the shape would end less than 12 pixels from the right edge: s = 8
        // at x = 141 gives 161 > 160 and moves to x = 12, 24 pixels down.
        if (x + s + 12 > kW) {
          x = 12;
          y += 24;
        }
        // Integer division gives heights of 12, 23 and 34 for s = 22. The added 1 keeps the box
        // from being empty at s = 1, k = 0, where 1 / 2 is 0. Shapes higher than 24 can reach into
        // the next row.
        Ellipse(x, y, x + s, y + s * (k + 1) / 2 + 1);
        x += s + 8;
      }
    }
  }
};

using Case = test::TCase<Drawer>;

// Every case starts from a black cosmetic pen of width 0 and a solid white brush, so a case
// selects only what it wants to differ.
void ExpectSamePixels(const Case& c) {
  test::ExpectCase(kW, kH, c, &CairoRasterDC::DirectEllipseCount, &Drawer::Count, [](CairoRasterDC& dc) {
    dc.SelectPen(MakePen(false, 0, PenEndCap::Round, PenJoin::Round, clBlack));
    dc.SelectBrush(CreateSolidBrush(RGB(255, 255, 255)));
  });
}

TEST(RasterEllipses, PensAndBrushes) {
  std::vector<Case> cases;
  for (int32_t w : {0, 1, 2, 3, 5}) {
    // The width is captured by value because the lambda runs after the loop has ended.
    cases.push_back({"cosmetic pen width " + std::to_string(w), Writes::All, [w](Drawer& d) {
                       d.Dc.SelectPen(MakePen(false, w));
                       d.Sizes();
                     }});
    for (PenJoin join : {PenJoin::Miter, PenJoin::Round, PenJoin::Bevel})
      cases.push_back({"geometric pen width " + std::to_string(w) + " join " + std::to_string(int(join)), Writes::All,
                       [w, join](Drawer& d) {
                         d.Dc.SelectPen(MakePen(true, w, PenEndCap::Round, join));
                         d.Sizes();
                       }});
  }
  // With the null pen only the fill is left to draw, and the page is still expected to write it.
  cases.push_back({"no pen", Writes::All, [](Drawer& d) {
                     d.Dc.SelectPen(StockNullPen());
                     d.Dc.SelectBrush(CreateSolidBrush(RGB(255, 0, 85)));
                     d.Sizes();
                   }});
  cases.push_back({"no brush", Writes::All, [](Drawer& d) {
                     d.Dc.SelectBrush(StockHollowBrush());
                     d.Sizes();
                   }});
  cases.push_back({"inside-frame pen and pen and brush colours changing between the same shapes", Writes::All,
                   [](Drawer& d) {
                     const TColor colours[] = {clBlack, clWhite, RGB(1, 2, 3), RGB(254, 128, 127)};
                     // All twelve boxes are 10 × 12, so whatever is kept for that size must not
                     // carry over the colours of the shape before. Pen and brush take neighbouring
                     // entries: i = 3 has the fourth colour as its pen and the first as its brush.
                     for (int i = 0; i < 12; ++i) {
                       d.Dc.SelectPen(MakePen(false, 1, PenEndCap::Round, PenJoin::Round, colours[i % 4], PenStyle::InsideFrame));
                       d.Dc.SelectBrush(CreateSolidBrush(colours[(i + 1) % 4]));
                       d.Ellipse(4 + i * 12, 10, 14 + i * 12, 22);
                     }
                   }});
  for (const Case& c : cases) ExpectSamePixels(c);
}

TEST(RasterEllipses, EllipsesLeftToCairo) {
  // The cases that call Sizes() draw shapes which PensAndBrushes expects the page to write, so
  // here the pen, brush, raster operation or clip alone sends them to cairo.
  const Case cases[] = {
      {"dashed pen", Writes::None, [](Drawer& d) {
         d.Dc.SelectPen(MakePen(false, 1, PenEndCap::Round, PenJoin::Round, clBlack, PenStyle::Dash));
         d.Sizes();
       }},
      {"hatched brush", Writes::None, [](Drawer& d) {
         d.Dc.SelectBrush(CreateHatchBrush(HatchStyle::Cross, RGB(200, 0, 0)));
         d.Sizes();
       }},
      {"xor", Writes::None, [](Drawer& d) {
         d.Dc.SetROP2(Rop2::XorPen);
         d.Sizes();
       }},
      {"larger than a stamp", Writes::None, [](Drawer& d) {
         // The boxes are 75 × 55 and 65 × 105 pixels, against at most 22 × 34 in Sizes().
         d.Ellipse(5, 5, 80, 60);
         d.Ellipse(90, 10, 155, 115);
       }},
      {"wide pen", Writes::None, [](Drawer& d) {
         // The pen adds to the size: a box of 40 × 40 with a pen of 20 is about 60 pixels across.
         d.Dc.SelectPen(MakePen(true, 20));
         d.Ellipse(20, 20, 60, 60);
       }},
      {"clip polygon", Writes::None, [](Drawer& d) {
         const TPoint clip[] = {{0, 0}, {150, 10}, {60, 110}};
         d.Dc.IntersectClipPolygon(clip);
         d.Sizes();
       }},
      {"empty boxes", Writes::None, [](Drawer& d) {
         // One box has no width, the other no height; both count as shapes, and the page must
         // write neither.
         d.Ellipse(10, 10, 10, 30);
         d.Ellipse(20, 10, 40, 10);
       }},
  };
  for (const Case& c : cases) ExpectSamePixels(c);
}

TEST(RasterEllipses, ClipsAndMappings) {
  const Case cases[] = {
      {"clip rectangles (shapes reaching beyond them are cairo's)", Writes::Some, [](Drawer& d) {
         d.Dc.IntersectClipRect({7, 9, 120, 70});
         // Together the two rectangles leave {30, 9, 120, 70}.
         d.Dc.IntersectClipRect({30, 0, 150, 100});
         d.Sizes();
       }},
      {"clip that leaves nothing", Writes::None, [](Drawer& d) {
         d.Dc.IntersectClipRect({0, 0, 10, 10});
         d.Dc.IntersectClipRect({20, 20, 30, 30});
         d.Sizes();
       }},
      {"clip after a restore", Writes::Some, [](Drawer& d) {
         {
           // This clip ends with the guard's scope, so the second Sizes() is drawn without it.
           // Some accepts any count from 1 to 131 of the 132 shapes.
           StateGuard inner(d.Dc);
           d.Dc.IntersectClipRect({0, 0, 30, 30});
           d.Sizes();
         }
         d.Sizes();
       }},
      {"partly and wholly outside the page (cairo's)", Writes::None, [](Drawer& d) {
         d.Ellipse(-10, -10, 10, 10);
         d.Ellipse(-1, 50, 10, 60);
         // This box ends at 159 on a page 160 wide and is still cairo's: lying inside the page is
         // not enough for the page to write a shape.
         d.Ellipse(158, 50, 159, 60);
         d.Ellipse(150, 110, 175, 130);
         d.Ellipse(-500, 20, -480, 40);
         d.Ellipse(40, 5000, 60, 5020);
       }},
      {"scaled mapping between pixels", Writes::Some, [](Drawer& d) {
         // The scale is 96 / 254, about 0.378: x = 9 lands near 3.40, and the widths of 31 to 35
         // units become about 11.7 to 13.2 pixels.
         d.Dc.SetMapping(WindowToViewport({0, 0}, {254, 254}, {0, 0}, {96, 96}));
         for (int32_t i = 0; i < 40; ++i) d.Ellipse(i * 9, 13 + i * 7, i * 9 + 31 + i % 5, 13 + i * 7 + 25);
       }},
      {"flipped and moved mappings", Writes::All, [](Drawer& d) {
         // 299 is the last row, so y = 12 lands on 287 and y = 262 on 37: the flipped shapes stay
         // on the page.
         d.Dc.SetMapping(TMapping{1, -1, 0, 299});
         d.Sizes();
         d.Dc.SetBaseMapping(TMapping{0.5, 0.5, 3.25, -2.75});
         d.Sizes();
       }},
  };
  for (const Case& c : cases) ExpectSamePixels(c);
}

// Shapes of random sizes at random places under a mapping that puts their
// boxes anywhere within a pixel: the stamps' pixels are cairo's everywhere.
TEST(RasterEllipses, RandomShapesUnderAFractionalMapping) {
  for (unsigned seed : {1u, 2u, 3u}) {
    ExpectSamePixels({"seed " + std::to_string(seed), Writes::Some, [seed](Drawer& d) {
                        // The generator is seeded inside the lambda so that both runs get the same
                        // shapes; one shared between the runs would give the second page other
                        // ellipses.
                        std::mt19937 random(seed);
                        std::uniform_int_distribution<int32_t> place(-40, 460), size(1, 120), width(0, 3);
                        d.Dc.SetMapping(TMapping{0.3779527559, 0.3779527559, 0.125, 0.5});
                        for (int i = 0; i < 400; ++i) {
                          // A new pen every 50 shapes, geometric at 0, 100, 200 and 300 and
                          // cosmetic at the others.
                          if (i % 50 == 0) d.Dc.SelectPen(MakePen(i % 100 == 0, width(random)));
                          // x runs from -40 to 460, about -15 to 174 in pixels, so some shapes
                          // cross or miss the page's sides.
                          const int32_t x = place(random), y = place(random) * 3 / 4;
                          d.Ellipse(x, y, x + size(random), y + size(random));
                        }
                      }});
  }
}

}  // namespace
}  // namespace stavix::gfx
