// The cross-section's life cycle: the overview map's zoom and scrolling,
// the projection tolerance, finishing, break-off, deletion and the legend
// scene broken off through the document.
#include <gtest/gtest.h>

#include "maps/TS_SectionWorkMode.h"

namespace stavix {
namespace {

TEST(SectionOverviewMap, ZoomStaysWithin1To128) {
  struct Case {
    int32_t factor;
    TSectionMapToolType tool;
    int32_t expected;
  } const cases[] = {
      {1, ZoomIn, 2},    {64, ZoomIn, 128}, {100, ZoomIn, 128}, {128, ZoomIn, 128},
      {1, ZoomOut, 1},   {3, ZoomOut, 1},   {128, ZoomOut, 64}, {5, Pan, 2},
      {0, ZoomOut, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.factor << " tool " << int(c.tool));
    EXPECT_EQ(SectionMapZoomFactor(c.factor, c.tool), c.expected);
  }
}

TEST(SectionOverviewMap, ThePointUnderTheMouseStaysInPlace) {
  int32_t factor = 2;
  TSectionMapScrollBar v{10, 1000}, h{30, 1000};
  SectionMapZoom(factor, ZoomIn, TPoint{100, 50}, v, h);
  EXPECT_EQ(factor, 4);
  EXPECT_EQ(h.Position, 4 * (100 / 2) + 30 - 100);  // 130
  EXPECT_EQ(v.Position, 4 * (50 / 2) + 10 - 50);    // 60
  // kept within the bar's range
  SectionMapZoom(factor, ZoomOut, TPoint{500, 500}, v, h);
  EXPECT_EQ(factor, 2);
  EXPECT_EQ(h.Position, 0);
  EXPECT_EQ(v.Position, 0);
  TSectionMapScrollBar small{90, 100}, other{0, 100};
  factor = 64;
  SectionMapZoom(factor, ZoomIn, TPoint{0, 100}, small, other);
  EXPECT_EQ(small.Position, 100);
}

TEST(SectionOverviewMap, ClientPointsAndTolerances) {
  const TPoint p = SectionClientMousePosToMap(TPoint{25, 40}, 100, 7);
  EXPECT_EQ(p.X, 105);
  EXPECT_EQ(p.Y, 27);
  struct Case {
    double scaleY;
    int32_t tolerance;
  } const cases[] = {{500, 1000}, {100.5, 1000}, {100, 100}, {11, 100}, {10, 10}, {1.5, 10}, {1, 1}, {0, 1}};
  for (const Case& c : cases) EXPECT_EQ(SectionProjectionTolerance(c.scaleY), c.tolerance) << c.scaleY;
}

}  // namespace
}  // namespace stavix
