// Straight lines that the raster page writes itself: every case is drawn
// twice, once with the page's own writing and once stroked by cairo, and the
// two pages must agree in every pixel. Each case also states whether the
// page writes its lines itself or leaves all of them to cairo.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "graphics/GfxCairo.h"
#include "graphics/GfxDeviceContext.h"
#include "RasterCompare.h"

namespace stavix::gfx {
namespace {

// Checks straight strokes against cairo for pens, mappings, polylines and clips, and in the last
// test against a fixed picture. A table entry runs through test::ExpectCase once for each page,
// with a new Drawer each time, and Strokes is then compared with the page's DirectDrawCount.
// Drawing code has to raise Strokes once for each line or polyline, whatever its number of
// segments. The expected Writes value belongs to the whole entry, so strokes that the page treats
// differently need separate entries or Writes::Some.
constexpr int32_t kW = 48, kH = 40;

// Draws the strokes of a case and counts them.
struct Drawer {
  DeviceContext& Dc;
  int Strokes = 0;
  // Counts a stroke even when nothing of it can show, as with a null pen or a line off the page.
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Dc.MoveTo(x1, y1);
    Dc.LineTo(x2, y2);
    ++Strokes;
  }
  void Poly(std::initializer_list<TPoint> pts) {
    Dc.Polyline(std::vector<TPoint>(pts));
    ++Strokes;
  }
  // Horizontal and vertical lines both ways, a one-pixel line, lines along
  // and across the page's edges.
  void AxisLines() {
    Line(3, 4, 20, 4);
    Line(20, 8, 3, 8);
    Line(25, 3, 25, 20);
    Line(30, 20, 30, 3);
    // The ends are one unit apart, the shortest line the page is expected to write; with both ends
    // on one point it is cairo's, as in the zero length case.
    Line(6, 12, 7, 12);
    Line(34, 30, 34, 31);
    // This line and the next two run past the page's ends along its first row and last column, and
    // out through its last row.
    Line(-5, 0, 60, 0);
    Line(kW - 1, -3, kW - 1, 50);
    Line(10, kH - 1, 10, kH + 5);
  }
};

using test::MakePen;
using test::Writes;
using Case = test::TCase<Drawer>;

// A cosmetic pen of width 0 is selected first, so cases that choose no pen draw with that one.
void ExpectSamePixels(const Case& c) {
  test::ExpectCase(kW, kH, c, &CairoRasterDC::DirectDrawCount, &Drawer::Strokes,
                   [](CairoRasterDC& dc) { dc.SelectPen(MakePen(false, 0)); });
}

// The reach of a pen's end and corner decides whether the page writes it:
// cosmetic pens always (butt ends, miter corners); geometric ones with
// square ends, flat ends of even widths, round ends up to two pixels.
TEST(RasterLines, PensOfEveryWidthAndEnd) {
  std::vector<Case> cases;
  for (int32_t w : {0, 1, 2, 3, 4}) {
    cases.push_back({"cosmetic width " + std::to_string(w), Writes::All, [w](Drawer& d) {
                       d.Dc.SelectPen(MakePen(false, w));
                       d.AxisLines();
                     }});
    // Width 0 goes with the odd widths for flat ends, since it draws a line one pixel wide. So at
    // 0 square and round ends are the page's and flat ones cairo's, while at 2 all three are the
    // page's.
    const struct {
      PenEndCap Cap;
      const char* Name;
      bool Written;
    } caps[] = {{PenEndCap::Square, "square", true},
                {PenEndCap::Flat, "flat", w % 2 == 0 && w > 0},
                {PenEndCap::Round, "round", w <= 2}};
    for (const auto& cap : caps) {
      // The end is copied into the lambda because the table of ends is gone when the cases run.
      cases.push_back({std::string("geometric ") + cap.Name + " width " + std::to_string(w),
                       cap.Written ? Writes::All : Writes::None, [w, c = cap.Cap](Drawer& d) {
                         d.Dc.SelectPen(MakePen(true, w, c, PenJoin::Miter));
                         d.AxisLines();
                       }});
    }
  }
  for (const Case& c : cases) ExpectSamePixels(c);
}

TEST(RasterLines, LinesLeftToCairo) {
  const Case cases[] = {
      {"slanted", Writes::None, [](Drawer& d) {
         d.Line(2, 3, 30, 20);
         // One unit aside over 27 rows is already slanted: only exactly horizontal or vertical
         // lines are the page's.
         d.Line(30, 3, 29, 30);
       }},
      {"zero length", Writes::None, [](Drawer& d) {
         d.Dc.SelectPen(MakePen(true, 2, PenEndCap::Square));
         d.Line(5, 5, 5, 5);
         d.Dc.SelectPen(MakePen(true, 1, PenEndCap::Round));
         d.Line(9, 9, 9, 9);
         d.Dc.SelectPen(MakePen(false, 1));
         d.Line(12, 12, 12, 12);
       }},
      {"dashed", Writes::None, [](Drawer& d) {
         d.Dc.SelectPen(MakePen(false, 1, PenEndCap::Round, PenJoin::Round, clBlack, PenStyle::Dash));
         d.Line(0, 5, 47, 5);
         // The second dashed pen gives its own dash lengths and has square ends and an even width,
         // which a solid pen would leave to the page; the dashes alone make it cairo's.
         TPenDesc user;
         user.Style = PenStyle::User;
         user.Geometric = true;
         user.Width = 2;
         user.EndCap = PenEndCap::Square;
         user.Dashes = {3, 2};
         d.Dc.SelectPen(CreatePen(user));
         d.Line(2, 10, 2, 38);
       }},
      {"raster operations", Writes::None, [](Drawer& d) {
         for (Rop2 rop : {Rop2::XorPen, Rop2::NotXorPen, Rop2::Not, Rop2::Black, Rop2::White, Rop2::Nop,
                          Rop2::MergePen}) {
           // The operation's number also picks the row and the column, which keeps the parallel
           // lines of different operations apart.
           d.Dc.SetROP2(rop);
           d.Line(1, 3 + int32_t(rop), 40, 3 + int32_t(rop));
           d.Line(2 + 2 * int32_t(rop), 1, 2 + 2 * int32_t(rop), 38);
         }
       }},
      {"null pen", Writes::None, [](Drawer& d) {
         d.Dc.SelectPen(StockNullPen());
         d.Line(1, 5, 40, 5);
       }},
      {"width not whole pixels", Writes::None, [](Drawer& d) {
         // Under a scale of 1.5 the geometric pen of width 1 becomes 1.5 pixels wide.
         d.Dc.SetMapping(TMapping{1.5, 1.5, 0, 0});
         d.Dc.SelectPen(MakePen(true, 1, PenEndCap::Square, PenJoin::Miter));
         d.Line(1, 5, 20, 5);
         d.Line(3, 1, 3, 20);
       }},
      {"points between pixels", Writes::None, [](Drawer& d) {
         d.Dc.SetMapping(TMapping{0.5, 0.5, 0, 0});
         // Halved, the line runs from (1.5, 2.5) to (20.5, 2.5), so neither end is on a whole
         // pixel.
         d.Line(3, 5, 41, 5);
         d.Line(7, 2, 7, 61);
       }},
      {"beyond cairo's coordinates", Writes::None, [](Drawer& d) {
         // Cairo keeps coordinates as 24.8 fixed-point numbers, which end near ±8,388,608. Ten
         // million is past that, so the page must not write the line by its true coordinates while
         // cairo draws something else.
         d.Line(-10'000'000, 5, 10'000'000, 5);
         d.Line(6, -10'000'000, 6, 30);
       }},
  };
  for (const Case& c : cases) ExpectSamePixels(c);
}

TEST(RasterLines, ColoursAndPlaces) {
  const Case cases[] = {
      {"colours", Writes::All, [](Drawer& d) {
         const TColor colours[] = {clBlack, clWhite, RGB(1, 2, 3), RGB(254, 128, 127), RGB(255, 0, 85), RGB(17, 255, 200)};
         int32_t y = 2;
         for (TColor c : colours) {
           d.Dc.SelectPen(MakePen(false, 2, PenEndCap::Round, PenJoin::Round, c));
           d.Line(1, y, 45, y);
           y += 5;
         }
       }},
      {"partly and wholly outside the page", Writes::All, [](Drawer& d) {
         d.Dc.SelectPen(MakePen(false, 3));
         d.Line(-20, 5, 10, 5);
         d.Line(40, 10, 80, 10);
         d.Line(5, -30, 5, 2);
         // Lines wholly off the page count as written too: the page has to take them on and change
         // no pixel.
         d.Line(-20, -5, 70, -5);
         d.Line(60, 3, 60, 30);
         // A hundred thousand is far off the page but within cairo's range, so unlike the ten
         // million in LinesLeftToCairo it stays the page's.
         d.Line(-100'000, 20, 100'000, 20);
         d.Line(44, 100'000, 44, -100'000);
         // The last row is 39, and a pen of width 3 around row 41 reaches up to row 40 only, so
         // this line just misses the page.
         d.Line(3, 41, 30, 41);
       }},
      {"mappings", Writes::All, [](Drawer& d) {
         d.Dc.SetMapping(WindowToViewport({10, 10}, {100, 100}, {2, 3}, {200, 200}));  // scale 2
         // Doubled and moved, the line runs from (2, 5) to (22, 5): a scale is no obstacle as long
         // as the points land on whole pixels.
         d.Line(10, 11, 20, 11);
         d.Line(12, 10, 12, 25);
         d.Dc.SetMapping(TMapping{1, -1, 0, 39});  // y upwards
         d.Dc.SelectPen(MakePen(true, 1, PenEndCap::Round));
         d.Line(25, 2, 40, 2);
         d.Line(44, 2, 44, 30);
         // The base mapping works along with the flipped one; its shift is by whole pixels, so the
         // line stays the page's.
         d.Dc.SetBaseMapping(TMapping{1, 1, -3, 2});
         d.Line(25, 20, 40, 20);
         d.Dc.SetBaseMapping(TMapping{});
       }},
  };
  for (const Case& c : cases) ExpectSamePixels(c);
}

TEST(RasterLines, Polylines) {
  const std::vector<std::vector<TPoint>> shapes = {
      {{3, 3}, {20, 3}, {20, 15}},                      // a corner
      {{30, 30}, {30, 5}, {10, 5}, {10, 30}},          // a U
      {{2, 36}, {8, 36}, {8, 30}, {14, 30}, {14, 24}},  // stairs
      {{4, 20}, {40, 20}, {40, 36}, {4, 36}, {4, 20}},  // a closed box
      {{44, 2}, {46, 2}, {46, 4}, {44, 4}},             // a tiny loop
  };
  // The middle point lies on the run without turning it, so there is a join but no corner.
  const std::vector<std::vector<TPoint>> straightOn = {{{3, 10}, {12, 10}, {30, 10}}, {{40, 2}, {40, 9}, {40, 30}}};
  // The stroke goes back over itself: from 30 to 12 in the first shape, from 20 to 15 in the
  // second.
  const std::vector<std::vector<TPoint>> turnBack = {{{3, 10}, {30, 10}, {12, 10}}, {{3, 10}, {20, 10}, {20, 20}, {20, 15}}};
  // Returns a lambda holding its own copy of the list, since it runs after this call. It raises
  // Strokes itself because it hands whole vectors to Polyline.
  auto drawAll = [](const std::vector<std::vector<TPoint>>& list) {
    return [list](Drawer& d) {
      for (const auto& pts : list) {
        d.Dc.Polyline(pts);
        ++d.Strokes;
      }
    };
  };
  // Takes the pen and the drawing by value into the case, so that nothing refers to the arguments
  // when the case runs, twice, at the end of the test.
  auto withPen = [&](Pen pen, const std::vector<std::vector<TPoint>>& list) {
    return [pen, draw = drawAll(list)](Drawer& d) {
      d.Dc.SelectPen(pen);
      draw(d);
    };
  };
  std::vector<Case> cases;
  for (int32_t w : {0, 1, 2, 3, 4}) {
    const std::string ws = " width " + std::to_string(w);
    cases.push_back({"cosmetic" + ws, Writes::All, withPen(MakePen(false, w), shapes)});
    cases.push_back({"geometric miter" + ws, Writes::All, withPen(MakePen(true, w, PenEndCap::Square, PenJoin::Miter), shapes)});
    // The limit of two pixels is the same as for round ends in PensOfEveryWidthAndEnd.
    cases.push_back({"geometric round" + ws, w <= 2 ? Writes::All : Writes::None,
                     withPen(MakePen(true, w, PenEndCap::Round, PenJoin::Round), shapes)});
    // All the shapes have corners, so a bevel join leaves each of them to cairo even with square
    // ends, which are the page's on single lines.
    cases.push_back({"geometric bevel" + ws, Writes::None, withPen(MakePen(true, w, PenEndCap::Square, PenJoin::Bevel), shapes)});
    cases.push_back({"turning back" + ws, Writes::None, withPen(MakePen(false, w), turnBack)});
    // a point on a straight run lies between pixels at odd widths
    cases.push_back({"straight on" + ws, w % 2 == 0 && w > 0 ? Writes::All : Writes::None,
                     withPen(MakePen(false, w), straightOn)});
  }
  cases.push_back({"flat ends of an even width", Writes::All,
                   withPen(MakePen(true, 2, PenEndCap::Flat, PenJoin::Miter), shapes)});
  for (const Case& c : cases) ExpectSamePixels(c);
}

TEST(RasterLines, Clips) {
  const Case cases[] = {
      {"one rectangle", Writes::All, [](Drawer& d) {
         d.Dc.IntersectClipRect({5, 6, 30, 25});
         d.AxisLines();
       }},
      {"two rectangles", Writes::All, [](Drawer& d) {
         d.Dc.IntersectClipRect({5, 6, 30, 25});
         // What is left of both is {20, 6, 30, 22}.
         d.Dc.IntersectClipRect({20, 2, 60, 22});
         d.AxisLines();
       }},
      {"rectangles that leave nothing", Writes::All, [](Drawer& d) {
         d.Dc.IntersectClipRect({0, 0, 10, 10});
         // Nothing can show, yet the strokes count as written; the ellipses' test expects None for
         // the same clip.
         d.Dc.IntersectClipRect({20, 20, 30, 30});
         d.AxisLines();
       }},
      {"rectangle beyond the page", Writes::All, [](Drawer& d) {
         d.Dc.IntersectClipRect({-50, -50, 200, 30});
         d.AxisLines();
       }},
      {"rectangle under a mapping", Writes::All, [](Drawer& d) {
         d.Dc.SetMapping(WindowToViewport({10, 10}, {100, 100}, {2, 3}, {200, 200}));  // scale 2
         d.Dc.IntersectClipRect({11, 10, 22, 20});
         // The clip covers 4 to 26 across and 3 to 23 down in pixels, and this line, from 2 to 42
         // in row 7, is cut at both ends.
         d.Line(10, 12, 30, 12);
         d.Line(14, 8, 14, 40);
         d.Dc.SetMapping(TMapping{});
         d.AxisLines();
       }},
      {"rectangle under a mapping between pixels", Writes::All, [](Drawer& d) {
         d.Dc.SetMapping(TMapping{0.75, 0.75, 0.5, 0.25});
         // The sides land at 4.25 and 31.25, between pixels, while top and bottom land on 4 and
         // 28. The page must decide as cairo does whether a partly covered column is drawn.
         d.Dc.IntersectClipRect({5, 5, 41, 37});
         d.Dc.SetMapping(TMapping{});
         d.AxisLines();
       }},
      {"after RestoreDC", Writes::All, [](Drawer& d) {
         d.Dc.IntersectClipRect({5, 6, 30, 25});
         // The three lines tell the clip states apart: row 10 is cut to 10 to 30, row 12 after the
         // restore to 5 to 30, and row 14 after the reset is not cut.
         const int32_t level = d.Dc.SaveDC();
         d.Dc.IntersectClipRect({10, 2, 40, 15});
         d.Line(1, 10, 46, 10);
         d.Dc.RestoreDC(level);
         d.Line(1, 12, 46, 12);
         d.Dc.ResetClip();
         d.Line(1, 14, 46, 14);
       }},
      {"polygon", Writes::None, [](Drawer& d) {
         const TPoint tri[] = {{0, 0}, {47, 5}, {10, 39}};
         // A clip that is not a rectangle sends even plain horizontal and vertical lines to cairo.
         d.Dc.IntersectClipPolygon(tri);
         d.AxisLines();
       }},
      {"rectangle beyond cairo's coordinates", Writes::None, [](Drawer& d) {
         // Only the clip's left side is out of cairo's range; the lines are those the page writes
         // under other rectangles.
         d.Dc.IntersectClipRect({-10'000'000, 2, 30, 30});
         d.AxisLines();
       }},
  };
  for (const Case& c : cases) ExpectSamePixels(c);
}

// The lines of every log (layer boundaries, ticks, sign hatches) are written
// by the page: a cosmetic pen of width 0 and a geometric one of width 0 with
// round ends, at the pixels the device model asks for.
TEST(RasterLines, CommonLinesAreWrittenByThePage) {
  // SetDirectDrawing is not called, so the count below also requires that a new page does its own
  // drawing by default.
  CairoRasterDC dc(20, 10);
  {
    PenSelection pen(dc, MakePen(false, 0, PenEndCap::Round, PenJoin::Round, clBlack));
    dc.MoveTo(2, 3);
    dc.LineTo(7, 3);  // the last point is not drawn
  }
  {
    PenSelection pen(dc, MakePen(true, 0, PenEndCap::Round, PenJoin::Round, clBlack));
    dc.MoveTo(2, 6);
    dc.LineTo(7, 6);  // the round ends cover both end points
    dc.MoveTo(12, 1);
    dc.LineTo(12, 4);
  }
  EXPECT_EQ(dc.DirectDrawCount(), 3u);
  std::string rows;
  for (int32_t y = 0; y < 10; ++y) {
    // Only pure black gives '#', so a pixel blended at an end or edge would show as '.' and fail
    // the picture.
    for (int32_t x = 0; x < 20; ++x) rows += dc.Pixel(x, y) == clBlack ? '#' : '.';
    rows += '\n';
  }
  EXPECT_EQ(rows,
            "....................\n"
            "............#.......\n"
            "............#.......\n"
            "..#####.....#.......\n"
            "............#.......\n"
            "....................\n"
            "..######............\n"
            "....................\n"
            "....................\n"
            "....................\n");
}

}  // namespace
}  // namespace stavix::gfx
