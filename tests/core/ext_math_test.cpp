// Bits, intervals, geometry, axis steps, grid coordinates and the summary
// statistics of measured values.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <numeric>
#include <thread>

#include "core/EStavixError.h"
#include "core/Ext_math.h"
#include "core/StavixMessages.h"

using namespace stavix;
using namespace stavix::Ext_math;

namespace {

// Combines the options into one bit set. An empty list gives 0, which is also what a new result
// object starts with.
TSummaryStatisticOptions Opts(std::initializer_list<TSummaryStatisticOption> list) {
  TSummaryStatisticOptions o = 0;
  for (auto x : list) o |= SummaryStatisticOption(x);
  return o;
}

}  // namespace

// ---------------------------------------------------------------- bits

TEST(ExtMathBits, SetClearCopyAndOutOfRangeBits) {
  uint32_t v = 0;
  SetBit(v, 0);
  SetBit(v, 31);
  SetBit(v, 31);  // already set: unchanged
  EXPECT_EQ(v, 0x80000001u);
  EXPECT_TRUE(BitIsSet(v, 31));
  EXPECT_FALSE(BitIsSet(v, 30));
  ClearBit(v, 0);
  ClearBit(v, 0);
  EXPECT_EQ(v, 0x80000000u);
  // Shifting a 32-bit word by 32 or by a negative count is undefined in C++, so the functions have
  // to test the index before they shift.
  SetBit(v, 32);  // outside the word
  SetBit(v, -1);
  EXPECT_EQ(v, 0x80000000u);
  EXPECT_FALSE(BitIsSet(0xFFFFFFFFu, 32));
  EXPECT_TRUE(ByteBitSet(0x80, 7));
  EXPECT_FALSE(ByteBitSet(0xFF, 8));
  // The bit is taken from the second argument and put into the first: 0x0F is 1111, and with bit 2
  // cleared it becomes 1011, which is 0x0B.
  EXPECT_EQ(CopyBit(0x0F, 0x00, 2), 0x0Bu);
  EXPECT_EQ(CopyBit(0x00, 0x04, 2), 0x04u);
  // Only the chosen bit counts: 0x04 and 0x0C agree in bit 2 although the numbers differ.
  EXPECT_TRUE(SameBit(0x04, 0x0C, 2));
  EXPECT_FALSE(SameBit(0x04, 0x08, 2));
  EXPECT_EQ(LowNibble(0xABCDu), 0x0D);
}

TEST(ExtMathBits, SetByteOfLongReplacesThenReversesByteOrder) {
  // The index runs from 1 to 4, starting at the highest byte. With index 1 the value 0x11223344
  // first becomes 0xAA223344 and is then reversed to 0x443322AA. An index outside this range
  // replaces nothing, but the bytes are still reversed.
  struct Case {
    uint32_t value;
    int index;
    uint8_t b;
    uint32_t want;
  } cases[] = {
      {0x11223344u, 1, 0xAA, 0x443322AAu},
      {0x11223344u, 4, 0xAA, 0xAA332211u},
      {0x11223344u, 2, 0xAA, 0x4433AA11u},
      {0x11223344u, 0, 0xAA, 0x44332211u},  // no such byte: only reversed
      {0x11223344u, 5, 0xAA, 0x44332211u},
  };
  for (const Case& c : cases) {
    uint32_t v = c.value;
    SetByteOfLong(v, c.index, c.b);
    EXPECT_EQ(v, c.want) << "index " << c.index;
  }
}

// ---------------------------------------------------------------- numbers

TEST(ExtMathNumbers, SmallHelpers) {
  EXPECT_EQ(MaxFloat(1.5, -2), 1.5);
  EXPECT_EQ(MinFloat(1.5, -2), -2);
  EXPECT_EQ(MaxInt(3, 7), 7);
  EXPECT_EQ(MinInt(3, 7), 3);
  EXPECT_EQ(MidValue(2, 6), 4);
  EXPECT_EQ(SignOf(-0.1), -1);
  // Zero counts as positive, so the result is never 0 here and can be used as a factor.
  EXPECT_EQ(SignOf(0), 1);
  EXPECT_EQ(SignOfInt(-5), -1);
  // Zero and negative numbers have no real logarithm and give 0 instead of infinity or NaN. Since
  // 1 has the logarithm 0 too, a result of 0 does not show which case it was.
  EXPECT_EQ(Log10Safe(0), 0);
  EXPECT_EQ(Log10Safe(-10), 0);
  EXPECT_DOUBLE_EQ(Log10Safe(1000), 3);
  EXPECT_DOUBLE_EQ(Power10(-2), 0.01);
  EXPECT_NEAR(CosDeg(60), 0.5, 1e-15);
  // The tolerance grows with the size of the numbers: near a million a difference of 1e-7 is
  // accepted and 1e-5 is not.
  EXPECT_TRUE(SameValueTol(1e6, 1e6 + 1e-7));
  EXPECT_FALSE(SameValueTol(1e6, 1e6 + 1e-5));
  // Near zero a purely relative tolerance would shrink to nothing, so a fixed smallest tolerance
  // applies, lying between 1e-13 and 1e-11.
  EXPECT_TRUE(SameValueTol(0, 1e-13));
  EXPECT_FALSE(SameValueTol(0, 1e-11));
}

TEST(ExtMathNumbers, SimpleRoundToUpHalvesAwayFromZero) {
  // The digit is a power of ten: 2 rounds to hundreds and -2 to hundredths. The value 1.005 is
  // stored slightly below its decimal form, yet it has to give 1.01, so the tie must not be judged
  // on the bare binary value.
  struct Case {
    double value;
    int digit;
    double want;
  } cases[] = {
      {2.5, 0, 3},       {-2.5, 0, -3},        {2.4, 0, 2},         {1250, 2, 1300}, {1249, 2, 1200},
      {0.125, -2, 0.13}, {-0.125, -2, -0.13}, {1.005, -2, 1.01},   {0, -2, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(SimpleRoundToUp(c.value, c.digit), c.want, 1e-12) << c.value;
}

TEST(ExtMathNumbers, SimpleRoundToUpRestoresTheThreadsRoundingMode) {
  // An unusual mode is set first, so that a function leaving its own mode behind would be caught.
  // The result must not depend on the caller's mode either: 2.5 still gives 3.
  ASSERT_EQ(std::fesetround(FE_TOWARDZERO), 0);
  EXPECT_NEAR(SimpleRoundToUp(2.5, 0), 3, 1e-12);
  EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
  // The mode belongs to the thread and would otherwise stay in force for the tests that run after
  // this one.
  std::fesetround(FE_TONEAREST);
  // Another thread's calls leave this thread's mode alone.
  std::thread t([] {
    for (int i = 0; i < 1000; ++i) SimpleRoundToUp(i + 0.5, 0);
  });
  // These checks are made while the other thread may still be rounding; the many repetitions on
  // both sides give the two a chance to overlap.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  t.join();
}

TEST(ExtMathNumbers, RoundToDigitHalvesToEven) {
  // The tie 2.5 goes to the even 2 and the tie 3.5 to the even 4, which gives 20 and 40.
  // SimpleRoundToUp would turn such ties away from zero.
  EXPECT_EQ(RoundToDigit(25, 1), 20);
  EXPECT_EQ(RoundToDigit(35, 1), 40);
  EXPECT_EQ(RoundToDigit(1234.5678, -2), 1234.57);
  EXPECT_EQ(RoundToDigit(0.25, -1), 0.2);
}

TEST(ExtMathNumbers, FloorToStep) {
  // The result is the largest multiple of the step that does not exceed the value: 149 holds 50
  // twice, which gives 100. A step of 0 would divide by zero, so the value is returned as it is.
  struct Case {
    int32_t value, step, want;
  } cases[] = {{149, 50, 100}, {17, 20, 0}, {7, 3, 7}, {100, 100, 100}, {65535, 2, 65534},
               {9, 5, 5},      {0, 10, 0},  {99, 0, 99}};
  for (const Case& c : cases) EXPECT_EQ(FloorToStep(c.value, c.step), c.want) << c.value << " / " << c.step;
}

TEST(ExtMathNumbers, DecimalExponent) {
  // The result is the decimal logarithm of the absolute value, rounded down: 0.05 gives about -1.3
  // and so -2. The value 0.999999999 lies just below 1 but counts as 1, so a small tolerance is
  // involved. Zero and tiny values end at -9.
  struct Case {
    double value;
    int want;
  } cases[] = {{123.4, 2}, {0.05, -2}, {1, 0}, {9.99, 0}, {10, 1}, {0.999999999, 0},
               {0.5, -1},  {-123.4, 2}, {0, -9}, {1e-12, -9}};
  for (const Case& c : cases) EXPECT_EQ(DecimalExponent(c.value), c.want) << c.value;
}

// ---------------------------------------------------------------- intervals

TEST(ExtMathIntervals, RangeOverlap) {
  struct Case {
    // The overlap runs from the larger top to the smaller bottom: 0 to 3 and 2 to 4 share 2 to 3.
    // The two intervals are not interchangeable: a zero-length interval counts when it is the
    // first one inside the second, but not the other way round.
    double t1, b1, t2, b2;
    bool overlap;
    double top, bottom;
  } cases[] = {
      {0, 2, 2, 4, false, 0, 0},  // only touching
      {2, 4, 0, 2, false, 0, 0},
      {0, 3, 2, 4, true, 2, 3},
      {3, 5, 2, 4, true, 3, 4},
      {1, 1, 0, 2, true, 1, 1},   // interval 2 contains interval 1
      {0, 2, 1, 1, false, 0, 0},  // interval 2 has zero length
      {0, 10, 2, 4, true, 2, 4},  // interval 1 contains interval 2
      {2, 4, 2, 4, true, 2, 4},
      {5, 6, 0, 2, false, 0, 0},
  };
  for (const Case& c : cases) {
    // The value -99 occurs in no interval, so finding it afterwards proves that the outputs were
    // not written when there is no overlap.
    double top = -99, bottom = -99;
    EXPECT_EQ(RangeOverlap(top, bottom, c.t1, c.b1, c.t2, c.b2), c.overlap) << c.t1 << "-" << c.b1;
    // The variant without outputs must come to the same verdict in each case.
    EXPECT_EQ(RangesOverlap(c.t1, c.b1, c.t2, c.b2), c.overlap);
    if (c.overlap) {
      EXPECT_EQ(top, c.top);
      EXPECT_EQ(bottom, c.bottom);
    } else {
      EXPECT_EQ(top, -99);  // untouched
    }
  }
}

TEST(ExtMathIntervals, DepthInInterval) {
  struct Case {
    // The top is excluded and the bottom included, so a depth of 0.5 belongs to the interval
    // ending there and not to the one starting there. A top of 0 is the exception: otherwise depth
    // 0 would belong to no interval.
    double depth, top, bottom;
    bool want;
  } cases[] = {
      {0, 0, 1, true},   {1, 0, 1, true},  {0.0, 0.5, 1, false}, {0.5, 0.5, 1, false},
      {0.7, 0.5, 1, true}, {1.0000000000001, 0, 1, true},          {1.1, 0, 1, false},
      {0.1 + 0.2, 0.3, 1, false},  // equal to the top within the tolerance
  };
  for (const Case& c : cases)
    EXPECT_EQ(DepthInInterval(c.depth, c.top, c.bottom), c.want) << c.depth << " in " << c.top << "-" << c.bottom;
}

TEST(ExtMathIntervals, CheckValueRange) {
  struct Case {
    // The function returns true when the value is outside. The marks depend on the limits alone
    // and not on the value: an excluded lower limit gives ">" and an excluded upper one "<", even
    // for 5, which lies well inside 0 to 10.
    bool lowEx, upEx;
    double value;
    bool outside;
    const char16_t *lowQ, *upQ;
  } cases[] = {
      {false, false, 0, false, u"", u""},  {false, false, 10, false, u"", u""},
      {true, false, 0, true, u">", u""},   {false, true, 10, true, u"", u"<"},
      {true, true, 5, false, u">", u"<"},  {false, false, -0.1, true, u"", u""},
      {false, false, 10.1, true, u"", u""},
  };
  for (const Case& c : cases) {
    // Both strings start with a text, so the empty marks expected for included limits must have
    // been written by the function.
    String lq = u"x", uq = u"x";
    EXPECT_EQ(CheckValueRange(c.lowEx, c.upEx, lq, c.value, 0, 10, uq), c.outside) << c.value;
    EXPECT_EQ(lq, c.lowQ);
    EXPECT_EQ(uq, c.upQ);
  }
}

TEST(ExtMathIntervals, CalcAxisSteps) {
  struct Case {
    // The range is divided by the parts and brought to one leading digit: 1000 / 5 gives 200 with
    // exponent 2, and 1 / 4 = 0.25 gives 0.3 with exponent -1. If the limits are reversed or there
    // are no parts, step and exponent are both 1.
    int parts;
    double max, min, step;
    int exponent;
  } cases[] = {
      {5, 100, 0, 20, 1},
      {5, 124, 0, 30, 1},      // 20 is too small for five parts: four parts of 30
      {5, 2234, 1234, 200, 2},
      {4, 1, 0, 0.3, -1},
      {10, 1.3, 0.3, 0.1, -1},
      {5, 0, 10, 1, 1},        // minimum above maximum
      {0, 100, 0, 1, 1},       // no parts
  };
  for (const Case& c : cases) {
    double step = -1;
    int exponent = -99;
    CalcAxisSteps(c.parts, step, exponent, c.max, c.min);
    EXPECT_NEAR(step, c.step, 1e-12) << c.min << ".." << c.max << " / " << c.parts;
    EXPECT_EQ(exponent, c.exponent) << c.min << ".." << c.max << " / " << c.parts;
  }
  double step = -1;
  int exponent = 0;
  // An empty range gives a step of 0, unlike reversed limits, which give 1. StepIndexRange turns
  // such a step into an empty index range.
  CalcAxisSteps(5, step, exponent, 10, 10);  // empty range
  EXPECT_EQ(step, 0);
}

TEST(ExtMathIntervals, StepIndexRange) {
  struct Case {
    // The first index is lower / step rounded up and the last one upper / step rounded down: -1.5
    // gives -1 and 2.5 gives 2. If no multiple lies within the limits, or the step is not
    // positive, last is smaller than first and a loop over the indices does not run.
    double lower, upper, step;
    int32_t first, last;
  } cases[] = {
      {-15, 25, 10, -1, 2}, {0, 30, 10, 0, 3}, {0.3, 0.9, 0.1, 3, 9}, {5, 6, 10, 1, 0},
      {0, 10, 0, 0, -1},    {0, 10, -1, 0, -1},
  };
  for (const Case& c : cases) {
    int32_t first = 99, last = 99;
    StepIndexRange(first, last, c.lower, c.upper, c.step);
    EXPECT_EQ(first, c.first) << c.lower << ".." << c.upper << " step " << c.step;
    EXPECT_EQ(last, c.last) << c.lower << ".." << c.upper << " step " << c.step;
    if (c.step > 0) {
      // No tolerance is used here: a multiple just outside the limits because of rounding would
      // fail. Steps that are not positive are left out, as their indices mean nothing.
      EXPECT_GE(first * c.step, c.lower);
      EXPECT_LE(last * c.step, c.upper);
    }
  }
}

// ---------------------------------------------------------------- geometry

TEST(ExtMathGeometry, PointsAndRectangles) {
  EXPECT_DOUBLE_EQ(PointDistance({0, 0}, {3, 4}), 5);
  // The two axes are tested separately, with the limit included. The point is 2 away on both axes
  // and about 2.83 away in a straight line, yet it counts as near.
  EXPECT_TRUE(PointNear({12, 8}, {10, 10}, 2));
  EXPECT_FALSE(PointNear({13, 10}, {10, 10}, 2));
  EXPECT_TRUE(RectInRect({1, 1, 5, 5}, {0, 0, 10, 10}));
  // Shared edges count as inside, so a rectangle lies within itself.
  EXPECT_TRUE(RectInRect({0, 0, 10, 10}, {0, 0, 10, 10}));
  EXPECT_FALSE(RectInRect({5, 5, 15, 15}, {0, 0, 10, 10}));
  EXPECT_FALSE(RectInRect({20, 20, 30, 30}, {0, 0, 10, 10}));

  TRect r{0, 0, 10, 10};
  // The bounds can only grow, and r is carried on from call to call. The end points (12, 5) and
  // (-3, 20) move the left, right and bottom sides; the top stays at 0.
  ExtendBoundsBySegment(12, 5, -3, 20, r);
  EXPECT_EQ(r, (TRect{-3, 0, 12, 20}));
  ExtendBoundsByRect(1, -4, 2, 3, r);
  EXPECT_EQ(r, (TRect{-3, -4, 12, 20}));
  // The circle reaches from -5 to 5 on both axes. It moves the left and top sides, while the right
  // and bottom ones already lie further out.
  ExtendBoundsByCircle(0, 0, 5, r);
  EXPECT_EQ(r, (TRect{-5, -5, 12, 20}));
}

TEST(ExtMathGeometry, PerpendicularFootAndSegmentValue) {
  double fx = 0, fy = 0;
  EXPECT_TRUE(PerpendicularFoot(fx, fy, {0, 2}, {0, 0}, {2, 2}));
  EXPECT_DOUBLE_EQ(fx, 1);
  EXPECT_DOUBLE_EQ(fy, 1);
  // The foot is written even when the result is false; it then lies on the line extended beyond
  // the segment.
  EXPECT_FALSE(PerpendicularFoot(fx, fy, {5, 5}, {0, 0}, {2, 2}));  // beyond the end
  EXPECT_DOUBLE_EQ(fx, 5);
  EXPECT_TRUE(PerpendicularFoot(fx, fy, {3, 7}, {0, 1}, {3, 1}));  // horizontal, end included
  EXPECT_EQ(fx, 3);
  EXPECT_EQ(fy, 1);
  // The foot on the vertical line is (2, 7), which is outside the y range 0 to 5.
  EXPECT_FALSE(PerpendicularFoot(fx, fy, {1, 7}, {2, 0}, {2, 5}));  // vertical, y outside
  EXPECT_EQ(fx, 2);
  EXPECT_EQ(fy, 7);

  double y = 0;
  // The value limits come first, then the position, then the two points of the line. At position 5
  // the line through (0, 0) and (10, 10) has the value 5, which lies within 0 to 10.
  EXPECT_TRUE(SegmentValueAt(y, 0, 10, 5, {0, 0}, {10, 10}));
  EXPECT_DOUBLE_EQ(y, 5);
  // The limits may be given in either order. The value 12 is outside them, so the result is false,
  // but it is still written.
  EXPECT_FALSE(SegmentValueAt(y, 10, 0, 12, {0, 0}, {10, 10}));
  EXPECT_DOUBLE_EQ(y, 12);
  // Position 99 lies far beyond the two points, yet the result is true: the value limits decide,
  // not the extent of the segment.
  EXPECT_TRUE(SegmentValueAt(y, 3, 3, 99, {0, 3}, {1, 3}));  // horizontal, limits included
  // A vertical line has no single value at a position, so the result is false even though position
  // 1 is on the line.
  EXPECT_FALSE(SegmentValueAt(y, -100, 100, 1, {1, 0}, {1, 5}));  // vertical
}

TEST(ExtMathGeometry, LineIntersection) {
  // The message text is compared below, so the tables it comes from must be loaded first.
  EnsureMessageTablesLoaded();
  struct Case {
    // Each pair of points describes an endless line. A vertical one has no slope and needs its own
    // way of calculation, whichever of the two lines it is. In the last case y = x and y = 10 - x
    // meet at (5, 5), far from the second pair.
    TDoublePoint p1, p2, p3, p4;
    double x, y;
  } cases[] = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, 1},
      {{1, -5}, {1, 5}, {0, 0}, {2, 2}, 1, 1},      // first line vertical
      {{0, 3}, {4, 3}, {2, -1}, {2, 9}, 2, 3},      // second line vertical
      {{0, 0}, {1, 1}, {10, 0}, {11, -1}, 5, 5},    // outside both segments
  };
  for (const Case& c : cases) {
    TDoublePoint r;
    LineIntersection(c.p1, c.p2, c.p3, c.p4, r);
    EXPECT_NEAR(r.X, c.x, 1e-12);
    EXPECT_NEAR(r.Y, c.y, 1e-12);
  }
  TDoublePoint r;
  for (auto [a1, a2, b1, b2] : {std::array<TDoublePoint, 4>{{{0, 0}, {0, 1}, {1, 0}, {1, 1}}},     // two vertical
                                std::array<TDoublePoint, 4>{{{0, 0}, {1, 1}, {0, 1}, {1, 2}}}}) {  // parallel
    try {
      LineIntersection(a1, a2, b1, b2, r);
      // This is reached when no error was raised. It records the failure and lets the second pair
      // of lines run as well.
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 6082);
      EXPECT_EQ(e.Message(), u"There is no intersection point!");
    }
  }
}

TEST(ExtMathGeometry, SegmentsIntersect) {
  struct Case {
    // Parallel lines simply give false here, where LineIntersection raises an error; an exception
    // would fail the test. Two vertical segments give false even when they lie on top of each
    // other, as in the last case.
    TDoublePoint a1, a2, b1, b2;
    bool want;
  } cases[] = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
      {{0, 0}, {1, 1}, {10, 0}, {11, -1}, false},  // lines meet outside the segments
      {{0, 0}, {10, 0}, {10, -5}, {10, 5}, true},  // meeting at an end point
      {{0, 0}, {1, 1}, {0, 1}, {1, 2}, false},     // parallel
      {{0, 0}, {0, 1}, {0, 0}, {0, 2}, false},     // two vertical
  };
  for (const Case& c : cases) {
    double x = 0, y = 0;
    EXPECT_EQ(SegmentsIntersect(x, y, c.a1, c.a2, c.b1, c.b2), c.want) << c.a1.X << "," << c.a1.Y;
  }
}

TEST(ExtMathGeometry, AngleDegrees) {
  struct Case {
    // The y axis points downwards, so a target with a smaller y lies above: (1, -1) seen from the
    // origin is at 45 degrees, and (0, 1) is at 270. Two equal points have no direction and give
    // 0.
    double x1, y1, x2, y2;
    int want;
  } cases[] = {{0, 0, 1, -1, 45}, {0, 0, 1, 0, 0},    {0, 0, 0, -1, 90}, {0, 0, -1, 0, 180},
               {0, 0, 0, 1, 270}, {5, 5, 6, 6, 315},  {0, 0, 0, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(AngleDegrees(c.x1, c.y1, c.x2, c.y2), c.want) << c.x2 << "," << c.y2;
}

TEST(ExtMathGeometry, RotatePoint) {
  double x = 0, y = 0;
  // The point is turned about the origin and then shifted: (1, 0) becomes (0, 1) and, with the
  // shift (10, 0), ends at (10, 1). The second pair of numbers is therefore a shift and not the
  // centre of rotation.
  RotatePoint(x, y, 1, 0, 10, 0, 90);
  EXPECT_NEAR(x, 10, 1e-12);
  EXPECT_NEAR(y, 1, 1e-12);
  RotatePoint(x, y, 1, 2, 10, 20, 0);  // no rotation: no shift either
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  RotatePoint(x, y, 1, 1, 0, 0, 180);
  EXPECT_NEAR(x, -1, 1e-12);
  EXPECT_NEAR(y, -1, 1e-12);
}

TEST(ExtMathGeometry, GaussKruegerAndUTM) {
  struct Case {
    double gkE, gkN, utmE, utmN;
  } cases[] = {
      {3456789.12, 5512345.67, 456731.186, 5510580.596},
      {456789.12, 5512345.67, 456731.186, 5510580.596},  // easting without the zone digit
  };
  for (const Case& c : cases) {
    double e = 0, n = 0;
    // The results are given easting first, but the inputs northing first. Both are plain doubles,
    // so the compiler does not notice when they are swapped.
    GK3ToUTM32(e, n, c.gkN, c.gkE);
    EXPECT_NEAR(e, c.utmE, 1e-6);
    EXPECT_NEAR(n, c.utmN, 1e-6);
  }
  double e = 0, n = 0;
  // The way back restores the first point and always puts the zone digit 3 in front of the
  // easting, even if it was left out on the way there.
  UTM32ToGK3(e, n, 5510580.596, 456731.186);
  EXPECT_NEAR(e, 3456789.12, 1e-6);
  EXPECT_NEAR(n, 5512345.67, 1e-6);
  UTM32ToGK3(e, n, 5510557.5, 456658.32);
  EXPECT_NEAR(e, 3456716.23, 1e-6);
  EXPECT_NEAR(n, 5512322.56, 1e-6);
}

// ---------------------------------------------------------------- complex numbers and arrays

TEST(ExtMathArrays, ComplexNumbers) {
  TComplex a, b, r;
  ComplexInit(a, 1, 2);
  ComplexInit(b, 3, -1);
  // (1 + 2i)(3 - i) = 3 - i + 6i + 2 = 5 + 5i.
  ComplexMul(a, b, r);
  EXPECT_EQ(r.Re, 5);
  EXPECT_EQ(r.Im, 5);
  ComplexAdd(a, b, r);
  EXPECT_EQ(r.Re, 4);
  EXPECT_EQ(r.Im, 1);
  // Here the result is also both factors. If the real part were stored before the imaginary one is
  // calculated, the latter would use -3 in place of 1 and give -12 instead of 4.
  ComplexMul(a, a, a);  // result may be an argument
  EXPECT_EQ(a.Re, -3);
  EXPECT_EQ(a.Im, 4);
  ComplexMulParts(b, 2, r);
  EXPECT_EQ(r.Re, 6);
  EXPECT_EQ(r.Im, -2);
  int32_t i = 1, j = 2;
  SwapInt(i, j);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(j, 1);
}

TEST(ExtMathArrays, MinMaxCountMedianNormalize) {
  // The smallest and the largest value both occur twice, so the expected indices 1 and 5 show that
  // the first occurrence is reported.
  TSD_ValueArray v{3, 1, 4, 1, 5, 9, 2, 9};
  int32_t idx = -1;
  EXPECT_EQ(MinOfArray(v, idx), 1);
  EXPECT_EQ(idx, 1);
  EXPECT_EQ(MaxOfArray(v, idx), 9);
  EXPECT_EQ(idx, 5);
  // An empty array has no smallest value and no valid index, so this raises an error, whereas the
  // median of an empty array is 0.
  EXPECT_THROW(MinOfArray({}, idx), std::out_of_range);
  EXPECT_EQ(CountEqual(v, 1), 2);
  // The comparison uses a tolerance: 0.1 + 0.2 is not exactly 0.3 in binary but is counted.
  EXPECT_EQ(CountEqual({0.1 + 0.2, 0.3, 0.31}, 0.3), 2);
  // Sorted, the values are 1, 1, 2, 3, 4, 5, 9, 9; with an even count the median is the mean of
  // the middle two, 3 and 4.
  EXPECT_EQ(MedianOfArray(v), 3.5);
  EXPECT_EQ(v[0], 3);  // the array itself stays as it was
  EXPECT_EQ(MedianOfArray({5, 1, 3}), 3);
  EXPECT_EQ(MedianOfArray({}), 0);

  TSD_ValueArray n{2, 4, 6, 10};
  // The smallest value is subtracted and the result divided by the span: (4 - 2) / 8 = 0.25.
  NormalizeArray(n, 4);
  EXPECT_EQ(n, (TSD_ValueArray{0, 0.25, 0.5, 1}));
  TSD_ValueArray same{3, 3, 3};
  // With equal values the span is 0 and cannot be divided by, so the array stays as it is.
  NormalizeArray(same, 3);
  EXPECT_EQ(same, (TSD_ValueArray{3, 3, 3}));
  TSD_ValueArray one{7};
  // The count 5 is larger than the array; a single value is left alone and nothing is read beyond
  // it.
  NormalizeArray(one, 5);
  EXPECT_EQ(one, (TSD_ValueArray{7}));
}

TEST(ExtMathArrays, WeightedAverage) {
  struct Case {
    // The values come first, then their positions; without positions the plain mean is used. In
    // the trapezoid case the areas are (1 + 3) / 2 * 1 = 2 and (3 + 2) / 2 * 2 = 5, together 7
    // over a length of 3. If the first and last positions are equal the length is 0, so the mean
    // is used as well.
    TSD_ValueArray y, x;
    long double want;
  } cases[] = {
      {{4}, {}, 4},
      {{4, 6}, {}, 5},
      {{1, 2, 6}, {5, 7, 5}, 3},          // first and last position equal: mean
      {{2, 2, 2}, {0, 1, 5}, 2},
      {{1, 3, 2}, {0, 1, 3}, 7.0L / 3},   // trapezoids
      {{}, {}, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(double(WeightedAverage(c.y, c.x, int32_t(c.y.size()))), double(c.want), 1e-12);
  EXPECT_THROW(WeightedAverage({1, 2, 3}, {0, 1}, 3), std::out_of_range);
}

// ---------------------------------------------------------------- statistics

TEST(ExtMathStatistics, ResetValuesAndCalculatedValues) {
  TSummaryStatisticResults s;
  EXPECT_EQ(s.StatisticOptions, 0);
  // The starting dates are the wrong way round on purpose of comparison: the first date lies far
  // after the last one until real dates are set.
  EXPECT_EQ(s.FirstValueDate, 2958101);  // 1.1.9999
  EXPECT_EQ(s.LastValueDate, -328716);   // 1.1.1000
  s.StatisticOptions = Opts({tsumsto_alphastatistic});
  s.RemovedConfidenceValues = {4};
  s.WeightedAvarageX = {1, 2};
  s.Res_Mean = 3;
  s.HasException = true;
  // Options and the list of removed values survive a reset, whereas the positions and the results
  // are emptied. Anyone reusing the object for a new series must therefore supply the positions
  // again.
  s.ResetValues();
  EXPECT_EQ(s.StatisticOptions, Opts({tsumsto_alphastatistic}));
  EXPECT_EQ(s.RemovedConfidenceValues, TIntegerDynArray{4});
  EXPECT_TRUE(s.WeightedAvarageX.empty());
  EXPECT_EQ(s.Res_Mean, 0);
  EXPECT_FALSE(s.HasException);

  Ext_math::CalcValueStatistics({1, 2, 3, 4}, s);
  // The names are looked up without regard to case.
  EXPECT_EQ(s.GetCalculatedValue(u"count"), u"4");
  EXPECT_EQ(s.GetCalculatedValue(u"Mean"), u"2.5");
  EXPECT_EQ(s.GetCalculatedValue(u"SUM"), u"10");
  EXPECT_EQ(s.GetCalculatedValue(u"MIN"), u"1");
  EXPECT_EQ(s.GetCalculatedValue(u"MAX"), u"4");
  // The squared deviations add up to 5 and are divided by n - 1 = 3. The text shows twelve
  // significant digits.
  EXPECT_EQ(s.GetCalculatedValue(u"VARIANCE"), u"1.66666666667");
  // The median is not available by name, so the text is empty, as it is for an empty name.
  EXPECT_EQ(s.GetCalculatedValue(u"MEDIAN"), u"");
  EXPECT_EQ(s.GetCalculatedValue(u""), u"");
}

TEST(ExtMathStatistics, SingleValue) {
  TSummaryStatisticResults s;
  s.StatisticOptions = Opts({tsumsto_alphastatistic, tsumsto_confidence_gost});
  CalcValueStatistics({5}, s);
  EXPECT_FALSE(s.HasException);
  EXPECT_EQ(s.Res_Count, 1);
  EXPECT_EQ(s.Res_Min, 5);
  EXPECT_EQ(s.Res_Max, 5);
  EXPECT_EQ(s.Res_Sum, 5);
  EXPECT_EQ(s.Res_Mean, 5);
  EXPECT_EQ(s.Res_Median, 5);
  // With one value the divisor n - 1 would be 0, so the measures of spread are set to 0 instead of
  // being calculated.
  EXPECT_EQ(s.Res_StdDev, 0);
  EXPECT_EQ(s.Res_Variance, 0);
  EXPECT_EQ(s.Res_VarianceCoefficient, 0);
  EXPECT_EQ(s.Res_PAlpha[talpha95], 0);  // alpha statistics need two values
  EXPECT_EQ(s.ResConf_Count, 1);         // copied
  EXPECT_EQ(s.ResConf_Mean, 5);
}

TEST(ExtMathStatistics, EmptySeriesChangesNothing) {
  TSummaryStatisticResults s;
  // The preset 42 must survive: an empty series does not even clear old results. Only ResetValues
  // does that.
  s.Res_Mean = 42;
  CalcValueStatistics({}, s);
  EXPECT_EQ(s.Res_Mean, 42);
  EXPECT_EQ(s.Res_Count, 0);
  EXPECT_FALSE(s.HasException);
}

TEST(ExtMathStatistics, BasicValuesAndAlpha) {
  TSummaryStatisticResults s;
  s.StatisticOptions = Opts({tsumsto_alphastatistic});
  CalcValueStatistics({2, 4, 4, 4, 5, 5, 7, 9}, s);
  EXPECT_EQ(s.Res_Count, 8);
  EXPECT_EQ(s.Res_Mean, 5);
  EXPECT_EQ(s.Res_Median, 4.5);
  // The mean is 40 / 8 = 5 and the squared deviations add up to 32, which is divided by n - 1 = 7.
  EXPECT_NEAR(s.Res_Variance, 32.0 / 7, 1e-12);
  EXPECT_NEAR(s.Res_StdDev, std::sqrt(32.0 / 7), 1e-12);
  EXPECT_NEAR(s.Res_VarianceCoefficient, std::sqrt(32.0 / 7) / 5, 1e-12);
  // eight values use row 7
  const double vr = s.Res_VarianceCoefficient / std::sqrt(8.0);
  const double t7[] = {1.12, 1.41, 1.90, 2.37, 2.54, 3.00};
  // The three results build on one product, the table factor times vr. With vr at about 0.151 the
  // factor 1.90 gives about 0.287, so the upper value is 5 * 1.287, or about 6.44.
  for (int a = 0; a < kAlphaTypeCount; ++a) {
    EXPECT_NEAR(double(s.Res_PAlpha[a]), t7[a] * vr, 1e-12) << a;
    EXPECT_NEAR(double(s.Res_Yg[a]), 1 / (1 + t7[a] * vr), 1e-12) << a;
    EXPECT_NEAR(double(s.Res_GroundX[a]), 5 * (1 + t7[a] * vr), 1e-12) << a;
  }
}

TEST(ExtMathStatistics, AlphaRowChosenByCount) {
  struct Case {
    int n;
    // The counts lie on both sides of the places where the table changes rows. Up to 21 values the
    // row is the count less one, but 2 values use the same factor as 4. Above that one row serves
    // a whole group, for example 26 to 30 values.
    double t95;
  } cases[] = {{2, 2.35},  {4, 2.35},  {5, 2.13},  {6, 2.01},  {21, 1.72}, {22, 1.72}, {25, 1.72},
               {26, 1.71}, {30, 1.71}, {31, 1.70}, {40, 1.70}, {41, 1.68}, {60, 1.68}, {61, 1.67}};
  for (const Case& c : cases) {
    TSD_ValueArray v(size_t(c.n));
    std::iota(v.begin(), v.end(), 1.0);
    TSummaryStatisticResults s;
    s.StatisticOptions = Opts({tsumsto_alphastatistic});
    CalcValueStatistics(v, s);
    const double vr = s.Res_VarianceCoefficient / std::sqrt(double(c.n));
    // Dividing the result by vr gives back the table factor that was used, so the test does not
    // depend on the values themselves.
    EXPECT_NEAR(double(s.Res_PAlpha[talpha95]) / vr, c.t95, 1e-9) << c.n << " values";
  }
}

TEST(ExtMathStatistics, ConfidenceExclusionRemovesOutlier) {
  TSummaryStatisticResults s;
  s.StatisticOptions = Opts({tsumsto_confidence_gost});
  const TSD_ValueArray v{10, 11, 12, 10, 11, 12, 10, 11, 12, 1000};
  CalcValueStatistics(v, s);
  EXPECT_FALSE(s.HasException);
  EXPECT_EQ(s.Res_Count, 10);
  // The list holds positions in the series, not values: 9 is the index of 1000.
  EXPECT_EQ(s.RemovedConfidenceValues, TIntegerDynArray{9});
  EXPECT_EQ(s.ResConf_Count, 9);
  EXPECT_EQ(s.ResConf_Max, 12);
  EXPECT_EQ(s.ResConf_Mean, 11);
  EXPECT_EQ(s.ResConf_Median, 11);
  // Six of the nine remaining values are 1 away from the mean 11, so the variance is 6 / 8.
  EXPECT_NEAR(s.ResConf_Variance, 0.75, 1e-12);
  EXPECT_NEAR(s.ResConf_VarianceCoefficient, std::sqrt(0.75) / 11, 1e-12);
  // nine remaining values use row 8
  EXPECT_NEAR(double(s.ResConf_PAlpha[talpha95]), 1.86 * s.ResConf_VarianceCoefficient / 3, 1e-12);
  EXPECT_EQ(s.Res_PAlpha[talpha95], 0);  // not asked for on all values

  // A second series on the same object lists only its own removed values.
  s.ResetValues();
  // ResetValues keeps the list of removed values, so the calculation itself has to empty it;
  // otherwise index 9 would still be listed for a series of three values.
  CalcValueStatistics({10, 11, 12}, s);
  EXPECT_TRUE(s.RemovedConfidenceValues.empty());
  EXPECT_EQ(s.ResConf_Count, 3);
}

TEST(ExtMathStatistics, ConfidenceOfTwoValuesCopiesResults) {
  TSummaryStatisticResults s;
  s.StatisticOptions = Opts({tsumsto_confidence_gost, tsumsto_alphastatistic});
  // Two values are too few to call one of them an outlier, so 1000 stays and the results for all
  // values are copied.
  CalcValueStatistics({1, 1000}, s);
  EXPECT_EQ(s.ResConf_Count, 2);
  EXPECT_EQ(s.ResConf_Max, 1000);
  EXPECT_EQ(s.ResConf_StdDev, s.Res_StdDev);
  EXPECT_EQ(s.ResConf_GroundX, s.Res_GroundX);
  // Without this check the comparison above would also hold if both arrays contained nothing but
  // zeros.
  EXPECT_NE(s.ResConf_GroundX[talpha99], 0);
  EXPECT_TRUE(s.RemovedConfidenceValues.empty());
}

TEST(ExtMathStatistics, WeightedAverageStep) {
  TSummaryStatisticResults s;
  s.StatisticOptions = Opts({tsumsto_WeightedAvarage, tsumsto_NormiereWeightedAvarage});
  s.WeightedAvarageX = {0, 10, 30};
  CalcValueStatistics({1, 3, 2}, s);
  EXPECT_FALSE(s.HasException);
  EXPECT_NEAR(double(s.Res_WeightedAvarage), 7.0 / 3, 1e-12);
  // The positions 0, 10, 30 become 0, 1/3, 1. The average stays 7 / 3, because the scale of the
  // positions cancels out.
  EXPECT_NEAR(s.WeightedAvarageX[1], 1.0 / 3, 1e-15);  // normalised in place

  // Too few positions: the step fails alone, the other results remain.
  TSummaryStatisticResults f;
  f.StatisticOptions = Opts({tsumsto_WeightedAvarage, tsumsto_confidence_gost});
  // There are two positions for three values. WeightedAverage raises an error for this, which the
  // statistics turn into HasException while the confidence step still runs.
  f.WeightedAvarageX = {0, 1};
  CalcValueStatistics({1, 3, 2}, f);
  EXPECT_TRUE(f.HasException);
  EXPECT_EQ(f.Res_Mean, 2);
  EXPECT_EQ(f.Res_WeightedAvarage, 0);
  EXPECT_EQ(f.ResConf_Count, 3);
}

TEST(ExtMathStatistics, OverflowSetsHasExceptionAndKeepsEarlierResults) {
  TSummaryStatisticResults s;
  s.StatisticOptions = Opts({tsumsto_confidence_gost});
  // Twice 1e308 exceeds the largest double. The count and the largest value are set before the sum
  // and therefore remain, while the mean and the confidence results keep their starting value of
  // 0.
  CalcValueStatistics({1e308, 1e308, 1}, s);
  EXPECT_TRUE(s.HasException);
  EXPECT_EQ(s.Res_Count, 3);
  EXPECT_EQ(s.Res_Max, 1e308);
  EXPECT_EQ(s.Res_Mean, 0);      // the sum overflowed before the mean
  EXPECT_EQ(s.ResConf_Count, 0);  // the calculation ended
}
