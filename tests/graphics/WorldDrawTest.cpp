/*
 * Checks how TWO_System turns world coordinates into device drawing calls. Each shape is drawn
 * into a gfx::RecordingDC, whose recording is dumped as text, stripped of the selection lines and
 * compared with the expected calls in their order. Apart from the page outline, the checks use two
 * world units per pixel, so expected positions are half the arguments, plus one where the device
 * leaves out the right or bottom edge.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/GfxRecording.h"
#include "graphics/World.h"

namespace stavix {
namespace {

// The dump lines of the records that are no selections.
std::vector<std::string> WorldGeometry(const gfx::TRecording& rec) {
  std::vector<std::string> out;
  const std::string all = rec.Dump();
  size_t at = 0;
  while (at < all.size()) {
    const size_t nl = all.find('\n', at);
    std::string line = all.substr(at, nl - at);
    at = nl + 1;
    if (line.rfind("Select", 0) != 0) out.push_back(line);
  }
  return out;
}

// Two world units per pixel, y down as on a page.
TWO_System HalfScale() { return TWO_System(0, 200, 200, 0, 0, 100, 100, 0, false, FitType::UnFit); }

TEST(WorldDraw, ShapesAreConvertedWithExclusiveRightAndBottom) {
  const TWO_System w = HalfScale();
  struct Case {
    const char* name;
    std::function<void(gfx::DeviceContext&)> draw;
    std::vector<std::string> want;
  };
  // The rectangle 10 20 30 40 halves to 5 10 15 20, and right and bottom grow by one. Corner sizes
  // and the end points of a pie do not get the extra pixel. A radius of 0.9 is 0.45 pixels and
  // becomes a one-pixel line, while a negative radius draws nothing. The two-point stroke ignores
  // the last two points it is given.
  const Case cases[] = {
      {"rectangle", [&](gfx::DeviceContext& dc) { w.Rectangle(dc, 10, 20, 30, 40); }, {"Rectangle 5 10 16 21"}},
      {"integer rectangle", [&](gfx::DeviceContext& dc) { w.Rectangle(dc, TRect{10, 20, 30, 40}); },
       {"Rectangle 5 10 16 21"}},
      {"ellipse", [&](gfx::DeviceContext& dc) { w.Ellipse(dc, 0, 0, 100, 50); }, {"Ellipse 0 0 51 26"}},
      {"round rectangle", [&](gfx::DeviceContext& dc) { w.RoundRectangle(dc, 0, 0, 100, 50, 20, 10); },
       {"RoundRect 0 0 51 26 10 5"}},
      {"line", [&](gfx::DeviceContext& dc) { w.Line(dc, 10, 10, 50, 30); }, {"MoveTo 5 5", "LineTo 25 15"}},
      {"two-point stroke",
       [&](gfx::DeviceContext& dc) { w.Anstrich(dc, 2, 0, 0, 10, 0, 20, 20, 40, 40); },
       {"MoveTo 0 0", "LineTo 5 0"}},
      {"four-point stroke",
       [&](gfx::DeviceContext& dc) { w.Anstrich(dc, 4, 0, 0, 10, 0, 20, 20, 40, 40); },
       {"MoveTo 0 0", "LineTo 5 0", "LineTo 10 10", "LineTo 20 20"}},
      {"pie", [&](gfx::DeviceContext& dc) { w.Pie(dc, 0, 0, 100, 100, 100, 50, 50, 0); },
       {"Pie 0 0 51 51 50 25 25 0"}},
      {"circle", [&](gfx::DeviceContext& dc) { w.Circle(dc, 100, 100, 20); }, {"Ellipse 40 40 61 61"}},
      {"circle below half a pixel", [&](gfx::DeviceContext& dc) { w.Circle(dc, 100, 100, 0.9); },
       {"MoveTo 50 50", "LineTo 51 51"}},
      {"negative circle", [&](gfx::DeviceContext& dc) { w.Circle(dc, 100, 100, -20); }, {}},
      {"half triangle", [&](gfx::DeviceContext& dc) { w.HalfDreieck(dc, 20, 100, 40, 60, true); },
       {"PolyPolygon [3] 10,50 30,20 10,20"}},
      {"open quadrilateral",
       [&](gfx::DeviceContext& dc) { w.Viereck(dc, 0, 0, 20, 0, 20, 20, 0, 20, false); },
       {"Polyline 0,0 10,0 10,10 0,10 0,0"}},
  };
  for (const Case& c : cases) {
    gfx::RecordingDC dc(TRect{0, 0, 100, 100});
    c.draw(dc);
    EXPECT_EQ(WorldGeometry(dc.Recording()), c.want) << c.name;
  }
}

TEST(WorldDraw, DreieckOrientationsInWorldUnits) {
  const TWO_System w = HalfScale();
  struct Case {
    // Tells on which side of the apex the base lies: 1 above, 2 left, 3 below, 4 right; 0 is drawn
    // like 4. For 1, the half width of 20 gives x 50 - 10 and 50 + 10, and the height of 40 gives
    // y 50 - 20.
    int32_t orient;
    bool filled;
    const char* want;
  };
  // apex (100, 100), half width 20, height 40, two world units per pixel
  const Case cases[] = {
      {1, true, "PolyPolygon [3] 50,50 40,30 60,30"},
      {2, true, "PolyPolygon [3] 50,50 30,40 30,60"},
      {3, true, "PolyPolygon [3] 50,50 40,70 60,70"},
      {4, true, "PolyPolygon [3] 50,50 70,40 70,60"},
      {0, true, "PolyPolygon [3] 50,50 70,40 70,60"},
      {1, false, "Polyline 50,50 40,30 60,30 50,50"},
  };
  for (const Case& c : cases) {
    gfx::RecordingDC dc(TRect{0, 0, 100, 100});
    w.Dreieck(dc, 100, 100, 20, 40, c.orient, c.filled);
    EXPECT_EQ(WorldGeometry(dc.Recording()), std::vector<std::string>{c.want}) << c.orient;
  }
}

TEST(WorldDraw, CornerMarksSelectionPointsAndPageOutline) {
  const TWO_System w = HalfScale();
  gfx::RecordingDC dc(TRect{0, 0, 100, 100});
  // The length 5 is in pixels and is not halved. The last line of each mark goes one pixel
  // further, to 16 instead of 15 at the top left, because LineTo leaves out its end point.
  w.RectangleEdges(dc, 20, 40, 220, 180, 5);
  const std::vector<std::string> edges = {"MoveTo 10 25",  "LineTo 10 20",  "LineTo 16 20", "MoveTo 105 20",
                                          "LineTo 110 20", "LineTo 110 26", "MoveTo 110 85", "LineTo 110 90",
                                          "LineTo 104 90", "MoveTo 15 90",  "LineTo 10 90",  "LineTo 10 84"};
  EXPECT_EQ(WorldGeometry(dc.Recording()), edges);

  gfx::RecordingDC sel(TRect{0, 0, 100, 100});
  // The corner 20, 40 is pixel 10, 20; 3 pixels each way give 7 to 13 and 17 to 23, plus one at
  // right and bottom. Corners absent from the mask are not drawn.
  w.DrawSelectionPoints(sel, TRect{20, 40, 120, 100}, 3,
                        SelectionCorner(src_TopLeft) | SelectionCorner(src_BottomRight));
  const std::vector<std::string> squares = {"Rectangle 7 17 14 24", "Rectangle 57 47 64 54"};
  EXPECT_EQ(WorldGeometry(sel.Recording()), squares);

  // One world unit per pixel here, shifted by 10. After the closed outline, two lines each thicken
  // the right edge at x 210 and 211 and the bottom edge at y 110 and 111.
  const TWO_System page(0, 100, 200, 0, 10, 110, 210, 10, false, FitType::UnFit);
  gfx::RecordingDC outline(TRect{0, 0, 300, 300});
  page.DrawWorldPage(outline);
  const std::vector<std::string> frame = {
      "Polyline 10,10 210,10 210,110 10,110 10,10",
      "MoveTo 210 11", "LineTo 210 110", "MoveTo 211 11", "LineTo 211 110",
      "MoveTo 11 110", "LineTo 212 110", "MoveTo 12 111", "LineTo 212 111"};
  EXPECT_EQ(WorldGeometry(outline.Recording()), frame);
}

}  // namespace
}  // namespace stavix
