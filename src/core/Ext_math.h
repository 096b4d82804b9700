// Numeric helpers of the system: bit operations on option words, minimum and
// maximum, depth intervals, plane geometry on world and device coordinates,
// complex numbers in extended precision, axis steps, array statistics, the
// statistical summary of a series of measured values (with the confidence
// statistics of soil test results after GOST 20522) and the conversion
// between Gauss-Krueger zone 3 and UTM zone 32N grid coordinates.
//
// All routines are re-entrant. Comparisons "with tolerance" treat two values
// as equal within max(min(|a|, |b|) * 1E-12, 1E-12).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

using extended = long double;
using TSD_ValueArray = std::vector<double>;
using TIntegerDynArray = std::vector<int32_t>;

// Integer points and rectangles of device coordinates.
struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
};
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};
inline bool operator==(const TRect& a, const TRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}
// A point of world coordinates.
struct TDoublePoint {
  double X = 0;
  double Y = 0;
};

// A complex number in extended precision.
struct TComplex {
  extended Re = 0;
  extended Im = 0;
};

// How the chart subsystems combine several series: a bit set, bit n = method n.
enum TStatisticMethod : uint8_t { tsm_Mean, tsm_Sum, tsm_Diff, tsm_Min, tsm_Max, tsm_Stack };
using TStatisticMethods = uint8_t;
constexpr TStatisticMethods StatisticMethod(TStatisticMethod m) { return TStatisticMethods(1u << m); }

// What the summary statistics compute besides the basic values: a bit set
// (bit values 1, 2, 4, 8).
enum TSummaryStatisticOption : uint8_t {
  tsumsto_alphastatistic,
  tsumsto_confidence_gost,
  tsumsto_WeightedAvarage,
  tsumsto_NormiereWeightedAvarage
};
using TSummaryStatisticOptions = uint8_t;
constexpr TSummaryStatisticOptions SummaryStatisticOption(TSummaryStatisticOption o) {
  return TSummaryStatisticOptions(1u << o);
}

// One-sided confidence probabilities 0.85, 0.90, 0.95, 0.975, 0.98, 0.99.
enum TAlphaTypes : uint8_t { talpha85, talpha90, talpha95, talpha975, talpha98, talpha99 };
constexpr int kAlphaTypeCount = 6;
using TAlphaResults = std::array<extended, kAlphaTypeCount>;

// The statistical summary of a series of values. Filled by
// Ext_math::CalcValueStatistics (the Res_, ResConf_ and weighted-average
// results) and by its callers (the normalised series, dates, first and last
// values); owned and read by one caller.
class TSummaryStatisticResults {
 public:
  // Options empty, results reset.
  TSummaryStatisticResults();

  // HasException false, every result 0, WeightedAvarageX emptied,
  // FirstValueDate 1.1.9999 and LastValueDate 1.1.1000 (so that any real date
  // is earlier or later). RemovedConfidenceValues is kept.
  void ResetValues();

  // "MIN", "MAX", "SUM", "COUNT", "MEAN", "STDDEV", "VARIANCE",
  // "VARIANCECOEFF" (ASCII case ignored): the Res_ value as a number text with
  // a point; any other name gives an empty text.
  String GetCalculatedValue(StringView operatorName) const;

  TSummaryStatisticOptions StatisticOptions = 0;
  bool HasException = false;

  int32_t Res_Count = 0;
  double Res_Min = 0, Res_Max = 0, Res_Sum = 0, Res_Mean = 0, Res_Median = 0, Res_StdDev = 0, Res_Variance = 0,
         Res_VarianceCoefficient = 0;
  double NRes_Min = 0, NRes_Max = 0, NRes_Sum = 0, NRes_Mean = 0, NRes_Median = 0, NRes_StdDev = 0,
         NRes_Variance = 0, NRes_VarianceCoefficient = 0;
  // Accuracy index, safety factor and design value per confidence probability.
  TAlphaResults Res_PAlpha{}, Res_Yg{}, Res_GroundX{};

  int32_t ResConf_Count = 0;
  double ResConf_Min = 0, ResConf_Max = 0, ResConf_Sum = 0, ResConf_Mean = 0, ResConf_Median = 0,
         ResConf_StdDev = 0, ResConf_Variance = 0, ResConf_VarianceCoefficient = 0;
  TAlphaResults ResConf_PAlpha{}, ResConf_Yg{}, ResConf_GroundX{};
  // Indices of the values left out by the confidence exclusion.
  TIntegerDynArray RemovedConfidenceValues;

  // The x positions of the values for the weighted average (set by the caller).
  TSD_ValueArray WeightedAvarageX;
  extended Res_WeightedAvarage = 0;

  double NRes_WeightedAvarage = 0, SerieMinX = 0, SerieMaxX = 0, NSerieMinX = 0, NSerieMaxX = 0;
  double FirstValueDate = 0, LastValueDate = 0, MinValueDate = 0, MaxValueDate = 0;
  double FirstValue = 0, LastValue = 0;
};

namespace Ext_math {

// ======================================================= bits and bytes
// Bit numbers outside the word (0 to 7 for a byte, 0 to 31 otherwise) are
// never set: tests answer false, changes leave the value.

bool ByteBitSet(uint8_t value, int bit);
bool BitIsSet(uint32_t value, int bit);
void SetBit(uint32_t& value, int bit);
void ClearBit(uint32_t& value, int bit);
// The target with the bit taken from the source.
uint32_t CopyBit(uint32_t target, uint32_t source, int bit);
bool SameBit(uint32_t value1, uint32_t value2, int bit);
// Bits 0 to 3 as a number from 0 to 15.
uint8_t LowNibble(uint32_t value);
// The value as bytes b1 (highest) to b4 (lowest); the byte at index 1 to 4 is
// replaced (any other index changes nothing), and the value is written back
// with the byte order reversed (b4 becomes the highest byte).
void SetByteOfLong(uint32_t& value, int index, uint8_t b);

// ======================================================= numbers and intervals

double MaxFloat(double a, double b);
double MinFloat(double a, double b);
int32_t MaxInt(int32_t a, int32_t b);
int32_t MinInt(int32_t a, int32_t b);
double MidValue(double a, double b);
// -1 for a negative value, else 1.
int SignOf(double value);
int SignOfInt(int64_t value);
// Decimal logarithm; 0 for values of 0 or less.
double Log10Safe(double value);
double Power10(double x);
double CosDeg(double angle);
// True when a and b are equal within the tolerance described above.
bool SameValueTol(double a, double b);
// The value rounded to the power of ten (digit -2: hundredths, 1: tens),
// halves to even.
double RoundToDigit(double value, int digit);
// The value rounded to the power of ten with halves away from zero, computed
// with the rounding mode of the calling thread set to upward and restored.
double SimpleRoundToUp(double value, int digit);
// For the steps 2, 5, 10, 20, 50 and 100 the largest multiple of the step not
// above the value (0 to 65535); any other step leaves the value.
int32_t FloorToStep(int32_t value, int32_t step);

// Overlap of two depth intervals (top above bottom): false when interval 2
// has zero length or the intervals only touch; on overlap the larger top and
// the smaller bottom.
bool RangeOverlap(double& top, double& bottom, double top1, double bottom1, double top2, double bottom2);
bool RangesOverlap(double top1, double bottom1, double top2, double bottom2);
// Depth 0: true when the top is 0; otherwise top < depth <= bottom (with tolerance).
bool DepthInInterval(double depth, double top, double bottom);
// True when the value lies outside the range; the qualifiers are ">" for an
// exclusive lower limit and "<" for an exclusive upper limit, else empty.
bool CheckValueRange(bool lowerExclusive, bool upperExclusive, String& lowerQualifier, double value,
                     double lowerLimit, double upperLimit, String& upperQualifier);
// The position of the first significant digit of the value written with 8
// decimals: 123.4 gives 2, 1 gives 0, 0.05 gives -2 (the sign is ignored;
// values below 1E-8 give -9).
int DecimalExponent(double value);
// A round step dividing minimum..maximum into about `parts` parts, and the
// decimal exponent of the step. A minimum above the maximum (or no parts)
// gives step 1 and exponent 1.
void CalcAxisSteps(int parts, double& step, int& exponent, double maximum, double minimum);
// The smallest i with i * step >= lower and the largest j with j * step <= upper.
// A step of 0 or less gives the empty range 0, -1; indices are limited to
// the 32-bit range.
void StepIndexRange(int32_t& first, int32_t& last, double lower, double upper, double step);

// ======================================================= geometry

double PointDistance(const TPoint& p1, const TPoint& p2);
bool PointNear(const TPoint& point, const TPoint& centre, int32_t tolerance);
// True when rectangle 1 lies within rectangle 2.
bool RectInRect(const TRect& r1, const TRect& r2);
void ExtendBoundsBySegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TRect& bounds);
void ExtendBoundsByRect(int32_t left, int32_t top, int32_t right, int32_t bottom, TRect& bounds);
void ExtendBoundsByCircle(int32_t x, int32_t y, int32_t radius, TRect& bounds);
// The foot of the perpendicular from the point onto the line through p1 and
// p2; true when it lies within the coordinate ranges of p1 and p2 (a
// horizontal line tests x only, a vertical line y only).
bool PerpendicularFoot(double& footX, double& footY, const TDoublePoint& point, const TDoublePoint& p1,
                       const TDoublePoint& p2);
// The y of the line through p1 and p2 at x; true when it lies between the
// limits. A vertical line gives false (y 0).
bool SegmentValueAt(double& y, double limit1, double limit2, double x, const TDoublePoint& p1,
                    const TDoublePoint& p2);
// The intersection of the line through p1, p2 with the line through p3, p4.
// Raises EStavixError 6082 for two vertical lines or lines of equal slope.
void LineIntersection(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                      const TDoublePoint& p4, TDoublePoint& result);
// The intersection of the lines through the segments a1-a2 and b1-b2; true
// when it lies within the bounding boxes of both segments. False for parallel
// and for two vertical segments.
bool SegmentsIntersect(double& x, double& y, const TDoublePoint& a1, const TDoublePoint& a2,
                       const TDoublePoint& b1, const TDoublePoint& b2);
// Direction from point 1 to point 2 in whole degrees (0 to 360),
// counter-clockwise from the x axis with the y axis pointing down.
int AngleDegrees(double x1, double y1, double x2, double y2);
// The point rotated about the origin and then shifted; an angle of 0 returns
// the point unchanged, without the shift.
void RotatePoint(double& xOut, double& yOut, double x, double y, double shiftX, double shiftY, double angle);
// Gauss-Krueger zone 3 (EPSG 31467) to UTM zone 32N (EPSG 25832) and back,
// as fixed affine formulas; UTM rounded to millimetres, GK to centimetres.
void GK3ToUTM32(double& easting, double& northing, double gkNorthing, double gkEasting);
void UTM32ToGK3(double& easting, double& northing, double utmNorthing, double utmEasting);

// ======================================================= complex numbers and arrays

void ComplexInit(TComplex& c, extended re, extended im);
void ComplexMul(const TComplex& a, const TComplex& b, TComplex& result);
void ComplexAdd(const TComplex& a, const TComplex& b, TComplex& result);
void ComplexMulParts(const TComplex& a, extended factor, TComplex& result);
void SwapInt(int32_t& a, int32_t& b);
// The smallest (largest) value and the index of its first occurrence; the
// array must not be empty (std::out_of_range otherwise).
double MinOfArray(const TSD_ValueArray& values, int32_t& index);
double MaxOfArray(const TSD_ValueArray& values, int32_t& index);
// How many elements equal the value (with tolerance).
int32_t CountEqual(const TSD_ValueArray& values, double value);
// Middle value, the mean of the two middle values for an even count, 0 for none.
double MedianOfArray(const TSD_ValueArray& values);
// The first count values scaled to 0..1 by the array's minimum and maximum
// (nothing for a count below 2 or an array of equal values).
void NormalizeArray(TSD_ValueArray& values, int32_t count);
// The average of the first count values weighted by their x positions
// (trapezoids); 0 for no values. std::out_of_range when x has fewer than
// count positions where they are needed.
extended WeightedAverage(const TSD_ValueArray& values, const TSD_ValueArray& x, int32_t count);

// ======================================================= statistics

// Fills the statistics object from the values: the basic statistics, and as
// its options ask the alpha statistics, the weighted average and the
// confidence exclusion. A failed calculation sets HasException; the results
// computed before it remain.
void CalcValueStatistics(const TSD_ValueArray& values, TSummaryStatisticResults& stats);

}  // namespace Ext_math
}  // namespace stavix
