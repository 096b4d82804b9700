#include <gtest/gtest.h>

#include <climits>

#include "graphics/GraphicRound.h"
#include "graphics/World.h"
#include "graphics/WorldCurve.h"

namespace stavix {
namespace {

TEST(WorldRounding, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double v;
    int32_t want;
  };
  const Case cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2},
                        {2.4999, 2}, {2.5001, 3}, {-0.4, 0}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.v), c.want) << c.v;
  // Conversions round the same way.
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  EXPECT_EQ(page.ConWX(2.5), 2);
  EXPECT_EQ(page.ConWX(3.5), 4);
  EXPECT_EQ(page.ConWY(2.5), 2);
}

TEST(WorldSystem, PageSystemMapsPagePointsToThemselves) {
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  EXPECT_DOUBLE_EQ(page.WorldXS, 1);
  EXPECT_DOUBLE_EQ(page.WorldYS, 1);
  EXPECT_EQ(page.World2, 2);
  EXPECT_EQ(page.ConWX(1050.4), 1050);
  EXPECT_EQ(page.ConWY(2970), 2970);
  for (int32_t p : {0, 1, 1049, 2100, 2970, -5}) {
    EXPECT_EQ(page.ConWX(p), p);
    EXPECT_EQ(page.ConWY(p), p);
    EXPECT_DOUBLE_EQ(page.ConXW(p), p);
    EXPECT_DOUBLE_EQ(page.ConYW(p), p);
  }
  EXPECT_EQ(page.ViewPortRectangle(), (TRect{0, 0, 2100, 2970}));
}

TEST(WorldSystem, FittingPlacesTheShrunkViewport) {
  struct Case {
    const char* name;
    double x2w, y1w;  // world 0..x2w wide, y1w..0 high
    FitType fit;
    TRect viewport;
  };
  const Case cases[] = {
      {"wide world, centre", 200, 100, FitType::Center, {0, 250, 1000, 750}},
      {"wide world, left-lower", 200, 100, FitType::LeftLower, {0, 0, 1000, 500}},
      {"wide world, right-upper", 200, 100, FitType::RightUpper, {0, 500, 1000, 1000}},
      {"wide world, unfitted viewport", 200, 100, FitType::UnFit, {0, 0, 1000, 1000}},
      {"tall world, centre", 100, 200, FitType::Center, {250, 0, 750, 1000}},
      {"tall world, left-lower", 100, 200, FitType::LeftLower, {0, 0, 500, 1000}},
      {"tall world, right-upper", 100, 200, FitType::RightUpper, {500, 0, 1000, 1000}},
  };
  for (const Case& c : cases) {
    const TWO_System w(0, c.y1w, c.x2w, 0, 0, 1000, 1000, 0, true, c.fit);
    EXPECT_EQ(w.ViewPortRectangle(), c.viewport) << c.name;
    EXPECT_DOUBLE_EQ(w.WorldXS, 0.2) << c.name;
    EXPECT_DOUBLE_EQ(w.WorldYS, 0.2) << c.name;
  }
  // The centred wide world maps its corners onto the viewport.
  const TWO_System w(0, 100, 200, 0, 0, 1000, 1000, 0, true, FitType::Center);
  EXPECT_EQ(w.ConWX(0), 0);
  EXPECT_EQ(w.ConWX(200), 1000);
  EXPECT_EQ(w.ConWY(100), 750);
  EXPECT_EQ(w.ConWY(0), 250);
  EXPECT_EQ(w.ConWY(50), 500);
}

TEST(WorldSystem, AFittedWorldWhoseYGrowsUpwardStaysInItsViewport) {
  // A chart: world y 0 at the device bottom (1000), 1 at the top (0); the
  // wide world shrinks its height and is centred, like a page world.
  const TWO_System w(0, 0, 2, 1, 0, 1000, 1000, 0, true, FitType::Center);
  EXPECT_EQ(w.ConWY(0), 750);
  EXPECT_EQ(w.ConWY(1), 250);
  EXPECT_EQ(w.ConWX(0), 0);
  EXPECT_EQ(w.ConWX(2), 1000);
  // Left-lower keeps the second corner in place, as for a page world.
  const TWO_System low(0, 0, 2, 1, 0, 1000, 1000, 0, true, FitType::LeftLower);
  EXPECT_EQ(low.ConWY(1), 0);
  EXPECT_EQ(low.ConWY(0), 500);
  // A tall one centres its width.
  const TWO_System tall(0, 0, 1, 2, 0, 1000, 1000, 0, true, FitType::Center);
  EXPECT_EQ(tall.ConWX(0), 250);
  EXPECT_EQ(tall.ConWX(1), 750);
  EXPECT_EQ(tall.ConWY(2), 0);
}

TEST(WorldSystem, DegenerateRangesAreWidenedByOne) {
  // A world without width behaves as one unit wide; a device without height as one pixel high.
  const TWO_System w(5, 10, 5, 0, 0, 100, 100, 0, false, FitType::UnFit);
  EXPECT_DOUBLE_EQ(w.WorldX2, 6);
  EXPECT_DOUBLE_EQ(w.WorldXS, 0.01);
  const TWO_System d(0, 10, 10, 0, 0, 50, 10, 50, false, FitType::UnFit);
  EXPECT_EQ(d.WorldVY2, 49);
  EXPECT_DOUBLE_EQ(d.WorldYS, 10);
}

TEST(WorldSystem, LengthsAndWorld2) {
  // 10 world units per pixel in x, 5 in y.
  const TWO_System w(0, 500, 1000, 0, 0, 100, 100, 0, false, FitType::UnFit);
  EXPECT_DOUBLE_EQ(w.WorldXS, 10);
  EXPECT_DOUBLE_EQ(w.WorldYS, 5);
  EXPECT_EQ(w.World2, 20);
  EXPECT_EQ(w.ConWS(100), 10);  // the smaller of 10 and 20
  EXPECT_EQ(w.ConWS(25), 2);    // 2.5 rounds to 2
  EXPECT_DOUBLE_EQ(w.ConToW(3), 30);
  // A fine scale rounds World2 to 0, which becomes 2.
  const TWO_System fine(0, 10, 10, 0, 0, 100, 100, 0, false, FitType::UnFit);
  EXPECT_EQ(fine.World2, 2);
  // Very long lengths saturate.
  EXPECT_EQ(fine.ConWS(1e12), INT32_MAX);
}

TEST(WorldSystem, RectanglesAreConvertedCornerByCorner) {
  const TWO_System w(0, 200, 200, 0, 0, 100, 100, 0, false, FitType::UnFit);  // 2 world units per pixel
  EXPECT_EQ(w.ConWRect(TRect{20, 40, 10, 30}), (TRect{10, 20, 5, 15}));
  EXPECT_EQ(w.ConRectWI(TRect{10, 20, 5, 15}), (TRect{20, 40, 10, 30}));
  const TGisExtent e = w.ConWGisExt(20, 40, 10, 30);
  EXPECT_DOUBLE_EQ(e.XMin, 10);
  EXPECT_DOUBLE_EQ(e.YMin, 20);
  EXPECT_DOUBLE_EQ(e.XMax, 5);
  EXPECT_DOUBLE_EQ(e.YMax, 15);
  EXPECT_DOUBLE_EQ(TWO_System::ConWYDXF(12.5), -12.5);
  EXPECT_DOUBLE_EQ(TWO_System::ConWXDXF(12.5), 12.5);
}

TEST(WorldSystem, CalculateWorldPixStepsToTheTarget) {
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  // 10 world units per pixel on both axes.
  const TWO_System coarse(0, 10000, 10000, 0, 0, 1000, 1000, 0, false, FitType::UnFit);
  // x falls while the world grows: -10 world units per pixel.
  const TWO_System mirrored(1000, 0, 0, 100, 0, 100, 100, 0, false, FitType::UnFit);
  ASSERT_DOUBLE_EQ(mirrored.WorldXS, -10);
  struct Case {
    const char* name;
    const TWO_System* w;
    int32_t value, pixels, direction, want;
  };
  const Case cases[] = {
      {"no difference", &coarse, 123, 0, 0, 123},
      {"page x", &page, 100, 5, 0, 105},
      {"page y back", &page, 100, -5, 1, 95},
      // device 10.5 rounds to 10, so world 106 is the first at pixel 11
      {"coarse x forward", &coarse, 100, 1, 0, 106},
      {"coarse y back", &coarse, 100, -1, 1, 94},
      {"coarse many pixels", &coarse, 0, 100, 0, 995},
      // negative scale: the walk goes down the world to move the device up
      {"mirrored forward", &mirrored, 500, 1, 0, 494},
      {"mirrored back", &mirrored, 500, -1, 0, 506},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.w->CalulateWorldPix(c.value, c.pixels, c.direction), c.want) << c.name;
  // An unreachable target ends at the end of the 32-bit range.
  const TWO_System fine(0, 1, 1, 0, 0, 1000, 1000, 0, false, FitType::UnFit);  // 1000 pixels per unit
  EXPECT_EQ(fine.CalulateWorldPix(INT32_MAX - 1, 5000, 0), INT32_MAX);
}

TEST(WorldSystem, InflateRectMovesEachEdgeByPixels) {
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  TRect r{100, 100, 200, 200};
  page.InflateRect(r, -1, -2, 3, 4);
  EXPECT_EQ(r, (TRect{99, 98, 203, 204}));
}

TEST(WorldRoutines, ShadeFactorOnlyGrows) {
  struct Case {
    int64_t value;
    int32_t start, want;
  };
  const Case cases[] = {{0, 1, 1}, {31999, 1, 1}, {32000, 1, 2}, {-64000, 1, 3}, {0, 5, 5}, {96000, 2, 4}};
  for (const Case& c : cases) {
    int32_t f = c.start;
    CheckShadeFactor(c.value, f);
    EXPECT_EQ(f, c.want) << c.value;
  }
  int32_t f = 1;
  CheckShadeFactorRect(TRect{0, -40000, 10, 70000}, f);
  EXPECT_EQ(f, 3);
}

TEST(WorldRoutines, AspectFitting) {
  TRect r{0, 0, 1000, 1000};
  FitAspectRect(100, 200, r);
  EXPECT_EQ(r, (TRect{0, 250, 1000, 750}));
  r = TRect{0, 0, 1000, 1000};
  FitAspectRectMode(200, 100, FitType::LeftLower, r);
  EXPECT_EQ(r, (TRect{0, 0, 500, 1000}));

  double x1, x2, y1, y2;
  EXPECT_FALSE(FitRectToAspect(5, 5, 0, 10, 100, 100, x1, x2, y1, y2));
  EXPECT_DOUBLE_EQ(x1, 5);
  EXPECT_FALSE(FitRectToAspect(0, 10, 0, 10, 0, 100, x1, x2, y1, y2));
  ASSERT_TRUE(FitRectToAspect(0, 100, 0, 100, 200, 100, x1, x2, y1, y2));
  EXPECT_DOUBLE_EQ(x1, -50);
  EXPECT_DOUBLE_EQ(x2, 150);
  EXPECT_DOUBLE_EQ(y1, 0);
  EXPECT_DOUBLE_EQ(y2, 100);
  ASSERT_TRUE(FitRectToAspect(0, 100, 0, 100, 100, 300, x1, x2, y1, y2));
  EXPECT_DOUBLE_EQ(y1, -100);
  EXPECT_DOUBLE_EQ(y2, 200);
  ASSERT_TRUE(FitRectToAspect(0, 100, 0, 50, 200, 100, x1, x2, y1, y2));
  EXPECT_DOUBLE_EQ(x1, 0);
  EXPECT_DOUBLE_EQ(y2, 50);
}

TEST(WorldRoutines, NiceGridStep) {
  EXPECT_DOUBLE_EQ(NiceGridStep(10, 5), 5000);
  // c 2500, spread 833: rounded to thousands, 2.5 going to the even 2
  EXPECT_DOUBLE_EQ(NiceGridStep(4, 1), 2000);
}

TEST(WorldSystem, ChartCurvesConvertThroughTheWorldSystem) {
  const TWO_System coarse(0, 10000, 10000, 0, 0, 1000, 1000, 0, false, FitType::UnFit);
  const TWO_CurveWorld curve(coarse);
  const TCurveWorld& world = curve;
  EXPECT_DOUBLE_EQ(world.ConWX(105), 10);  // 10.5 rounds to 10
  EXPECT_DOUBLE_EQ(world.ConWX(106), 11);
  EXPECT_DOUBLE_EQ(world.ConWY(10000), 1000);
}

}  // namespace
}  // namespace stavix
