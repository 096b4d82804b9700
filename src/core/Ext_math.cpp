/*
 * Computes the statistics of a series of values and offers helpers for bits, rounding, intervals,
 * axis steps, plane geometry, coordinates and arrays. CalcValueStatistics fills one
 * TSummaryStatisticResults owned by the caller: first the basic values, then on request the
 * figures per confidence probability, a weighted average, and the statistics without outliers. The
 * later steps read fields that the first has written, so their order matters. Results that are not
 * finite become exceptions in Checked, which CalcValueStatistics catches and reports through
 * HasException. The other functions keep no state between calls.
 */
#include "core/Ext_math.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/TS_Collections.h"

namespace stavix {

namespace {

constexpr uint16_t kMsgNoIntersection = 6082;  // There is no intersection point!

// Values of the one-sided Student t distribution for the alpha statistics:
// rows 3 to 20 for 3 to 20 degrees of freedom, rows 21 to 24 for 25, 30, 40
// and 60; columns in the order of TAlphaTypes.
constexpr int kFirstAlphaRow = 3;
constexpr double kAlphaT[][kAlphaTypeCount] = {
    {1.25, 1.64, 2.35, 3.18, 3.45, 4.54},  // 3
    {1.19, 1.53, 2.13, 2.78, 3.02, 3.75},  // 4
    {1.16, 1.48, 2.01, 2.57, 2.74, 3.36},  // 5
    {1.13, 1.44, 1.94, 2.45, 2.63, 3.14},  // 6
    {1.12, 1.41, 1.90, 2.37, 2.54, 3.00},  // 7
    {1.11, 1.40, 1.86, 2.31, 2.49, 2.90},  // 8
    {1.10, 1.38, 1.83, 2.26, 2.44, 2.82},  // 9
    {1.10, 1.37, 1.81, 2.23, 2.40, 2.76},  // 10
    {1.09, 1.36, 1.80, 2.20, 2.36, 2.72},  // 11
    {1.08, 1.36, 1.78, 2.18, 2.33, 2.68},  // 12
    {1.08, 1.35, 1.77, 2.16, 2.30, 2.65},  // 13
    {1.08, 1.34, 1.76, 2.15, 2.28, 2.62},  // 14
    {1.07, 1.34, 1.75, 2.13, 2.27, 2.60},  // 15
    {1.07, 1.34, 1.75, 2.12, 2.26, 2.58},  // 16
    {1.07, 1.33, 1.74, 2.11, 2.25, 2.57},  // 17
    {1.07, 1.33, 1.73, 2.10, 2.24, 2.55},  // 18
    {1.07, 1.33, 1.73, 2.09, 2.23, 2.54},  // 19
    {1.06, 1.32, 1.72, 2.09, 2.22, 2.53},  // 20
    {1.06, 1.32, 1.71, 2.06, 2.19, 2.49},  // 21: 25 degrees of freedom
    {1.05, 1.31, 1.70, 2.04, 2.17, 2.46},  // 22: 30
    {1.05, 1.30, 1.68, 2.02, 2.14, 2.42},  // 23: 40
    {1.05, 1.30, 1.67, 2.00, 2.12, 2.39},  // 24: 60
};

// The exclusion criterion of the confidence statistics for 3 to 50 values;
// more values use 3.16.
constexpr int kFirstNuCount = 3;
// The index is the count minus 3, so 3 values use 1.41, 10 values use 2.41 and 50 values use the
// last entry.
constexpr double kNu[] = {1.41, 1.71, 1.92, 2.07, 2.18, 2.27, 2.35, 2.41, 2.47, 2.52, 2.56, 2.60,
                          2.64, 2.67, 2.70, 2.73, 2.75, 2.78, 2.80, 2.82, 2.84, 2.86, 2.88, 2.90,
                          2.91, 2.93, 2.94, 2.96, 2.97, 2.98, 3.00, 3.01, 3.02, 3.03, 3.04, 3.05,
                          3.06, 3.07, 3.08, 3.09, 3.10, 3.11, 3.12, 3.13, 3.14, 3.14, 3.15, 3.16};
constexpr double kNuAbove50 = 3.16;

// The table row for n values.
int AlphaRow(int64_t n) {
  if (n >= 1 && n <= 4) return 3;
  if (n >= 5 && n <= 21) return int(n - 1);
  if (n >= 22 && n <= 25) return 20;
  if (n >= 26 && n <= 30) return 21;
  if (n >= 31 && n <= 40) return 22;
  if (n >= 41 && n <= 60) return 23;
  return 24;  // more than 60, and no values
}

// Needs n of 3 or more, since a smaller count would wrap the unsigned index; ConfidenceExclusion
// handles those counts before it calls this.
double NuOf(size_t n) {
  if (n > 50) return kNuAbove50;
  return kNu[n - kFirstNuCount];
}

// A statistics step that met an overflow or an invalid operation.
struct StatisticFailure : std::runtime_error {
  StatisticFailure() : std::runtime_error("statistics: result out of range") {}
};

// Used around a value before it is stored: the throw comes before the assignment, so the target
// field keeps its former content instead of an infinity or NaN.
template <class T>
T Checked(T v) {
  if (!std::isfinite(v)) throw StatisticFailure();
  return v;
}

// The limits may come in either order, which lets callers pass segment ends unsorted. Both limits
// belong to the range.
bool InClosedRange(double v, double limit1, double limit2) {
  return v >= std::min(limit1, limit2) && v <= std::max(limit1, limit2);
}

// Where the line through a1, a2 meets the line through b1, b2; false for two
// vertical lines and for lines of equal slope.
bool IntersectLines(const TDoublePoint& a1, const TDoublePoint& a2, const TDoublePoint& b1,
                    const TDoublePoint& b2, double& x, double& y) {
  // Vertical lines are handled apart because the slope divides by the difference of the X values.
  const bool verticalA = a1.X == a2.X;
  const bool verticalB = b1.X == b2.X;
  if (verticalA && verticalB) return false;
  if (verticalA) {
    const double m = (b2.Y - b1.Y) / (b2.X - b1.X);
    x = a1.X;
    y = m * x + (b1.Y - m * b1.X);
    return true;
  }
  const double mA = (a2.Y - a1.Y) / (a2.X - a1.X);
  const double cA = a1.Y - mA * a1.X;
  if (verticalB) {
    x = b1.X;
    y = mA * x + cA;
    return true;
  }
  const double mB = (b2.Y - b1.Y) / (b2.X - b1.X);
  // Equal slopes would divide by zero below. Lines that coincide end here too, as they have no
  // single common point.
  if (mA == mB) return false;
  const double cB = b1.Y - mB * b1.X;
  // Sets both line equations equal. For y = x and y = -x + 4 this is (4 - 0) / (1 + 1) = 2, and y
  // is 2 as well.
  x = (cB - cA) / (mA - mB);
  y = mA * x + cA;
  return true;
}

// The basic statistics of a series, written field by field so that the
// values computed before a failure remain. Variance and coefficient of
// variation need two values or more.
void FillBasicStatistics(const TSD_ValueArray& v, int32_t& count, double& min, double& max, double& sum,
                         double& mean, double& median, double& stdDev, double& variance, double& varCoeff) {
  // The series must not be empty, because the iterators below are dereferenced; both callers
  // return before that.
  const size_t n = v.size();
  count = int32_t(std::min<size_t>(n, size_t(std::numeric_limits<int32_t>::max())));
  min = Checked(*std::min_element(v.begin(), v.end()));
  max = Checked(*std::max_element(v.begin(), v.end()));
  double s = 0;
  for (double x : v) s += x;
  sum = Checked(s);
  mean = Checked(s / double(n));
  double squares = 0;
  // Reads the mean field, so it must be stored first. For 2, 4, 6 the mean is 4, the squares add
  // up to 8, the variance is 8 / 2 = 4, the standard deviation 2 and the coefficient of variation
  // 0.5.
  for (double x : v) squares += (x - mean) * (x - mean);
  const double var = n > 1 ? squares / double(n - 1) : 0;
  stdDev = Checked(std::sqrt(var));
  median = Ext_math::MedianOfArray(v);
  if (n > 1) {
    variance = Checked(var);
    // With a mean of 0 there is no quotient, and the coefficient keeps the value it had before the
    // call.
    if (mean != 0) varCoeff = Checked(stdDev / mean);
  }
}

// Accuracy index, safety factor and design value of n values with the
// coefficient of variation vc and the mean m, per confidence probability.
void FillAlphaStatistics(int64_t n, double vc, double m, TAlphaResults& pAlpha, TAlphaResults& yg,
                         TAlphaResults& groundX) {
  const int row = AlphaRow(n) - kFirstAlphaRow;
  const extended root = std::sqrt(extended(n));
  for (int a = 0; a < kAlphaTypeCount; ++a) {
    // For 9 values, row 8 holds 1.86 in its third column. With vc = 0.3 the index is 1.86 * 0.3 /
    // 3 = 0.186, the factor 1 / 1.186 = 0.843, and a mean of 10 gives the design value 11.86.
    const extended p = Checked(extended(kAlphaT[row][a]) * vc / root);
    pAlpha[size_t(a)] = p;
    // The index can reach -1, because a negative mean makes the coefficient of variation negative;
    // the division below would then be by zero.
    if (1 + p == 0) throw StatisticFailure();
    const extended g = Checked(1 / (1 + p));
    yg[size_t(a)] = g;
    groundX[size_t(a)] = Checked(m / g);
  }
}

void ConfidenceExclusion(const TSD_ValueArray& values, TSummaryStatisticResults& s) {
  const size_t n = values.size();
  // The indices describe this series only.
  s.RemovedConfidenceValues.clear();
  // One or two values are too few for the criterion table, so nothing is excluded and the full
  // results are copied.
  if (n <= 2) {
    s.ResConf_Count = s.Res_Count;
    s.ResConf_Min = s.Res_Min;
    s.ResConf_Max = s.Res_Max;
    s.ResConf_Sum = s.Res_Sum;
    s.ResConf_Mean = s.Res_Mean;
    s.ResConf_Median = s.Res_Median;
    s.ResConf_StdDev = s.Res_StdDev;
    s.ResConf_Variance = s.Res_Variance;
    s.ResConf_VarianceCoefficient = s.Res_VarianceCoefficient;
    s.ResConf_PAlpha = s.Res_PAlpha;
    s.ResConf_Yg = s.Res_Yg;
    s.ResConf_GroundX = s.Res_GroundX;
    return;
  }
  // Mean and standard deviation are those of the full series, and the test runs once, not again on
  // the remainder. For 10 values with mean 20 and deviation 2 the limit is 2.41 * 2 = 4.82, so
  // values from 15.18 to 24.82 stay. The removed ones are noted by their zero-based index in the
  // original series.
  const double limit = NuOf(n) * s.Res_StdDev;
  TSD_ValueArray remaining;
  remaining.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (std::fabs(s.Res_Mean - values[i]) <= limit)
      remaining.push_back(values[i]);
    else
      s.RemovedConfidenceValues.push_back(int32_t(i));
  }
  s.ResConf_Count = int32_t(remaining.size());
  // FillBasicStatistics cannot take an empty series, so only the count of 0 is recorded.
  if (remaining.empty()) return;
  FillBasicStatistics(remaining, s.ResConf_Count, s.ResConf_Min, s.ResConf_Max, s.ResConf_Sum, s.ResConf_Mean,
                      s.ResConf_Median, s.ResConf_StdDev, s.ResConf_Variance, s.ResConf_VarianceCoefficient);
  FillAlphaStatistics(s.ResConf_Count, s.ResConf_VarianceCoefficient, s.ResConf_Mean, s.ResConf_PAlpha,
                      s.ResConf_Yg, s.ResConf_GroundX);
}

// Sets the rounding mode of the calling thread and restores it on leaving.
class RoundingModeGuard {
 public:
  explicit RoundingModeGuard(int mode) : old_(std::fegetround()) { std::fesetround(mode); }
  ~RoundingModeGuard() { std::fesetround(old_); }
  // A copy would restore the rounding mode a second time when it ends.
  RoundingModeGuard(const RoundingModeGuard&) = delete;
  RoundingModeGuard& operator=(const RoundingModeGuard&) = delete;

 private:
  int old_;
};

}  // namespace

// ======================================================= summary object

TSummaryStatisticResults::TSummaryStatisticResults() { ResetValues(); }

// StatisticOptions is left alone, so chosen options survive a reset. CalcValueStatistics does not
// call this itself: when an object is reused without a reset, fields that the new run does not
// write, HasException among them, keep their old content.
void TSummaryStatisticResults::ResetValues() {
  HasException = false;
  Res_Count = 0;
  Res_Min = Res_Max = Res_Sum = Res_Mean = Res_Median = Res_StdDev = Res_Variance = Res_VarianceCoefficient = 0;
  NRes_Min = NRes_Max = NRes_Sum = NRes_Mean = NRes_Median = NRes_StdDev = NRes_Variance =
      NRes_VarianceCoefficient = 0;
  Res_PAlpha.fill(0);
  Res_Yg.fill(0);
  Res_GroundX.fill(0);
  ResConf_Count = 0;
  ResConf_Min = ResConf_Max = ResConf_Sum = ResConf_Mean = ResConf_Median = ResConf_StdDev = ResConf_Variance =
      ResConf_VarianceCoefficient = 0;
  ResConf_PAlpha.fill(0);
  ResConf_Yg.fill(0);
  ResConf_GroundX.fill(0);
  WeightedAvarageX.clear();
  Res_WeightedAvarage = 0;
  NRes_WeightedAvarage = SerieMinX = SerieMaxX = NSerieMinX = NSerieMaxX = 0;
  // Any real date lies before the first and after the last of these.
  Ext_Str::TryEncodeDate(9999, 1, 1, FirstValueDate);
  Ext_Str::TryEncodeDate(1000, 1, 1, LastValueDate);
  MinValueDate = MaxValueDate = 0;
  FirstValue = LastValue = 0;
}

// Finds only the results of the full series, not those after the exclusion of outliers. An unknown
// name gives an empty text.
String TSummaryStatisticResults::GetCalculatedValue(StringView operatorName) const {
  struct Entry {
    const char16_t* name;
    double value;
  };
  const Entry entries[] = {
      {u"MIN", Res_Min},
      {u"MAX", Res_Max},
      {u"SUM", Res_Sum},
      {u"COUNT", double(Res_Count)},
      {u"MEAN", Res_Mean},
      {u"STDDEV", Res_StdDev},
      {u"VARIANCE", Res_Variance},
      {u"VARIANCECOEFF", Res_VarianceCoefficient},
  };
  for (const Entry& e : entries)
    if (SameText(operatorName, e.name)) return Ext_Str::FloatToDotStrGeneral(e.value);
  return String();
}

namespace Ext_math {

// ======================================================= bits and bytes

bool ByteBitSet(uint8_t value, int bit) { return bit >= 0 && bit < 8 && ((value >> bit) & 1u) != 0; }

// A bit outside 0 to 31 reads as not set; the range test also avoids a shift by 32 or more, which
// is undefined. SetBit and ClearBit ignore such a bit for the same reason.
bool BitIsSet(uint32_t value, int bit) { return bit >= 0 && bit < 32 && ((value >> bit) & 1u) != 0; }

void SetBit(uint32_t& value, int bit) {
  if (bit >= 0 && bit < 32) value |= uint32_t(1) << bit;
}

void ClearBit(uint32_t& value, int bit) {
  if (bit >= 0 && bit < 32) value &= ~(uint32_t(1) << bit);
}

// For a bit outside 0 to 31 the target comes back unchanged, since neither branch touches it.
uint32_t CopyBit(uint32_t target, uint32_t source, int bit) {
  if (BitIsSet(source, bit))
    SetBit(target, bit);
  else
    ClearBit(target, bit);
  return target;
}

// A bit outside 0 to 31 counts as equal, as it reads as not set in both values.
bool SameBit(uint32_t value1, uint32_t value2, int bit) { return BitIsSet(value1, bit) == BitIsSet(value2, bit); }

uint8_t LowNibble(uint32_t value) { return uint8_t(value & 0x0Fu); }

// Index 1 is the highest byte of the incoming value, and the four bytes are put back in reverse
// order. Setting byte 1 of 0x11223344 to 0xAA gives 0x443322AA. An index outside 1 to 4 replaces
// nothing, but the order is still reversed.
void SetByteOfLong(uint32_t& value, int index, uint8_t b) {
  uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  if (index >= 1 && index <= 4) bytes[index - 1] = b;
  value = uint32_t(bytes[3]) << 24 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[1]) << 8 | uint32_t(bytes[0]);
}

// ======================================================= numbers and intervals

double MaxFloat(double a, double b) { return a > b ? a : b; }
double MinFloat(double a, double b) { return a < b ? a : b; }
int32_t MaxInt(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t MinInt(int32_t a, int32_t b) { return a < b ? a : b; }
// Halves the difference, because the sum of two very large values of the same sign could overflow.
double MidValue(double a, double b) { return a + (b - a) / 2; }
// Zero counts as positive; there is no result 0.
int SignOf(double value) { return value < 0 ? -1 : 1; }
int SignOfInt(int64_t value) { return value < 0 ? -1 : 1; }
// Zero and negative values give 0, the same result as for 1, so a caller who must tell them apart
// has to test the value first.
double Log10Safe(double value) { return value <= 0 ? 0 : std::log10(value); }
double Power10(double x) { return std::pow(10.0, x); }
double CosDeg(double angle) { return std::cos(angle * std::numbers::pi / 180.0); }

// The tolerance is 1E-12 of the smaller magnitude, but at least 1E-12. Two values near 1000 are
// equal up to a difference of 1E-9, two values near 0 up to 1E-12.
bool SameValueTol(double a, double b) {
  const double eps = std::max(std::min(std::fabs(a), std::fabs(b)) * 1E-12, 1E-12);
  return a > b ? a - b <= eps : b - a <= eps;
}

// The digit is a power of ten: 1234.567 gives 1200 for digit 2 and 1234.57 for digit -2. Under the
// default rounding mode ties go to the even neighbour, so 250 with digit 2 gives 200. Values that
// are not finite, or that would overflow while scaled, come back unchanged.
double RoundToDigit(double value, int digit) {
  if (!std::isfinite(value) || digit > 308 || digit < -308) return value;
  if (digit >= 0) {
    const double f = std::pow(10.0, digit);
    const double r = std::nearbyint(value / f) * f;
    return std::isfinite(r) ? r : value;
  }
  // Scales by 100 and divides again instead of using 0.01, which has no exact binary form.
  const double f = std::pow(10.0, -digit);
  const double scaled = value * f;
  if (!std::isfinite(scaled)) return value;
  return std::nearbyint(scaled) / f;
}

// Rounds to the nearest step with halves away from zero, not always upward: with digit 2, 250
// gives 2.5 + 0.5 = 3 and so 300, -250 gives -300, but 240 gives 200.
double SimpleRoundToUp(double value, int digit) {
  if (!std::isfinite(value) || digit > 308 || digit < -308) return value;
  // Rounded on the magnitude, so that upward rounding of the inexact
  // factor pushes halves away from zero for either sign. The operands pass
  // through volatile variables so that every operation runs between setting
  // and restoring the rounding mode.
  const bool negative = value < 0;
  volatile double v = std::fabs(value);
  volatile double result;
  {
    RoundingModeGuard upward(FE_UPWARD);
    volatile double power = 1;
    for (int i = 0; i < std::abs(digit); ++i) power = power * 10.0;
    volatile double factor = digit >= 0 ? double(power) : 1.0 / power;
    volatile double quotient = v / factor;
    volatile double shifted = quotient + 0.5;
    volatile double whole = std::trunc(double(shifted));
    result = whole * factor;
  }
  if (!std::isfinite(double(result))) return value;
  return negative ? -double(result) : double(result);
}

int32_t FloorToStep(int32_t value, int32_t step) {
  // Only these steps are rounded to. Any other, 0 included, returns the value unchanged, so the
  // division never meets a zero.
  switch (step) {
    case 2: case 5: case 10: case 20: case 50: case 100: {
      int32_t q = value / step;
      // Integer division cuts towards zero, so negative values need one step more: -7 with step 5
      // gives q = -1, corrected to -2, and the result is -10.
      if (value < 0 && q * step != value) --q;
      return q * step;
    }
    default:
      return value;
  }
}

// Tops are expected to be smaller than bottoms. Ranges that merely touch do not overlap, and
// neither does a second range without thickness. For 0 to 5 and 3 to 8 the common part is 3 to 5.
// When the result is false, top and bottom are not written.
bool RangeOverlap(double& top, double& bottom, double top1, double bottom1, double top2, double bottom2) {
  if (SameValueTol(top2, bottom2)) return false;
  const bool overlap = (top1 >= top2 && top1 < bottom2) || (bottom1 > top2 && bottom1 <= bottom2) ||
                       (top1 <= top2 && bottom1 >= bottom2);
  if (!overlap) return false;
  top = std::max(top1, top2);
  bottom = std::min(bottom1, bottom2);
  return true;
}

bool RangesOverlap(double top1, double bottom1, double top2, double bottom2) {
  double top, bottom;
  return RangeOverlap(top, bottom, top1, bottom1, top2, bottom2);
}

// The top is excluded and the bottom included, so with intervals 0 to 2 and 2 to 4 a depth of 2
// belongs to the first alone. Depth 0 would then belong nowhere, so it is given to the interval
// that starts at 0.
bool DepthInInterval(double depth, double top, double bottom) {
  if (depth == 0) return SameValueTol(top, 0);
  const bool belowTop = depth > top && !SameValueTol(depth, top);
  const bool aboveBottom = depth < bottom || SameValueTol(depth, bottom);
  return belowTop && aboveBottom;
}

// True means that the value lies outside the limits. An exclusive limit counts as outside itself:
// a value of 5 with an exclusive lower limit of 5 gives true. The qualifiers follow from the flags
// alone, whatever the value is.
bool CheckValueRange(bool lowerExclusive, bool upperExclusive, String& lowerQualifier, double value,
                     double lowerLimit, double upperLimit, String& upperQualifier) {
  lowerQualifier = lowerExclusive ? u">" : u"";
  upperQualifier = upperExclusive ? u"<" : u"";
  const bool belowLower = lowerExclusive ? value <= lowerLimit : value < lowerLimit;
  const bool aboveUpper = upperExclusive ? value >= upperLimit : value > upperLimit;
  return belowLower || aboveUpper;
}

// Counts places in the text with 8 decimals instead of taking a logarithm: 250 gives 2, and 0.004,
// written as "0.00400000", gives -3. Anything that prints as zero gives -9, and infinity or NaN
// gives 0.
int DecimalExponent(double value) {
  const double a = std::fabs(value);
  if (!std::isfinite(a)) return 0;
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, 8);
  const std::string_view text(buf, size_t(res.ptr - buf));
  const size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  if (whole != "0") return int(whole.size()) - 1;
  int zeros = 0;
  for (size_t i = dot + 1; i < text.size() && text[i] == '0'; ++i) ++zeros;
  return -1 - zeros;
}

// Finds a rounded step with which the parts cover the range. For 5 parts from 0 to 12 the raw step
// 2.4 rounds to 2, which covers only 10, so 12 / 4 = 3 is taken. Invalid input leaves step and
// exponent at 1.
void CalcAxisSteps(int parts, double& step, int& exponent, double maximum, double minimum) {
  step = 1;
  exponent = 1;
  if (minimum > maximum || parts <= 0 || !std::isfinite(minimum) || !std::isfinite(maximum)) return;
  const double range = maximum - minimum;
  const double g = range / parts;
  exponent = DecimalExponent(g);
  step = RoundToDigit(g, exponent);
  // Equal limits end here with step 0, a step for which StepIndexRange returns an empty range.
  if (step == 0) return;
  // Rounding down can leave the parts too short for the range, so the range is divided by ever
  // fewer parts until the step is large enough. When no part is left, the raw step plus 1 is used.
  for (int h = 1; double(parts) * step < range; ++h) {
    if (parts - h <= 0) {
      step = RoundToDigit(g + 1, exponent);
      break;
    }
    step = RoundToDigit(range / (parts - h), exponent);
  }
  // The step as the distance of two neighbouring rounded grid values from the
  // minimum on; a grid too fine for the minimum's precision keeps the step.
  const double m0 = RoundToDigit(minimum, exponent);
  for (int o = 1; o <= 1000; ++o) {
    const double d = RoundToDigit(minimum + o * step, exponent) - m0;
    if (d > 0) {
      step = RoundToDigit(d, exponent);
      break;
    }
  }
  // Taken again from the final step, because rounding can add a place: 48 in 5 parts has the raw
  // step 9.6 with exponent 0, but the step 10 with exponent 1.
  exponent = DecimalExponent(step);
}

// Gives the indices i for which i * step lies within the limits: from 3 to 11 with step 2.5 these
// are 2 to 4, for 5, 7.5 and 10. Unusable input gives 0 and -1, so a loop from first to last does
// not run.
void StepIndexRange(int32_t& first, int32_t& last, double lower, double upper, double step) {
  first = 0;
  last = -1;
  // Written as a negation so that a NaN step is refused along with zero and negative ones.
  if (!(step > 0) || !std::isfinite(step) || std::isnan(lower) || std::isnan(upper)) return;
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  // The quotient can be off by one unit of the last place: the products decide.
  double i = std::clamp(std::ceil(lower / step), lo, hi);
  if (i > lo && (i - 1) * step >= lower) i -= 1;
  if (i < hi && i * step < lower) i += 1;
  // Clamped before the cast below, since converting a double outside the int32_t range is
  // undefined. Infinite limits are brought into range this way.
  double j = std::clamp(std::floor(upper / step), lo, hi);
  if (j < hi && (j + 1) * step <= upper) j += 1;
  if (j > lo && j * step > upper) j -= 1;
  first = int32_t(i);
  last = int32_t(j);
}

// ======================================================= geometry

double PointDistance(const TPoint& p1, const TPoint& p2) {
  return std::hypot(double(p2.X) - p1.X, double(p2.Y) - p1.Y);
}

bool PointNear(const TPoint& point, const TPoint& centre, int32_t tolerance) {
  // The tolerance spans a square around the centre, not a circle. The differences are taken in 64
  // bits, as two distant 32-bit coordinates would overflow.
  return std::llabs(int64_t(point.X) - centre.X) <= tolerance && std::llabs(int64_t(point.Y) - centre.Y) <= tolerance;
}

// The first rectangle lies inside the second when their common part equals it, so shared edges are
// allowed. A first rectangle without area counts as inside only if it equals a default TRect.
bool RectInRect(const TRect& r1, const TRect& r2) {
  TRect cut{std::max(r1.Left, r2.Left), std::max(r1.Top, r2.Top), std::min(r1.Right, r2.Right),
            std::min(r1.Bottom, r2.Bottom)};
  if (cut.Right <= cut.Left || cut.Bottom <= cut.Top) cut = TRect{};
  return cut == r1;
}

// The bounds only grow, so they need a meaningful start: from an all-zero rectangle the origin
// always stays included. Left and top must not exceed right and bottom, which
// ExtendBoundsBySegment ensures by sorting.
void ExtendBoundsByRect(int32_t left, int32_t top, int32_t right, int32_t bottom, TRect& bounds) {
  bounds.Left = std::min(bounds.Left, left);
  bounds.Top = std::min(bounds.Top, top);
  bounds.Right = std::max(bounds.Right, right);
  bounds.Bottom = std::max(bounds.Bottom, bottom);
}

void ExtendBoundsBySegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TRect& bounds) {
  ExtendBoundsByRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), bounds);
}

void ExtendBoundsByCircle(int32_t x, int32_t y, int32_t radius, TRect& bounds) {
  ExtendBoundsByRect(x - radius, y - radius, x + radius, y + radius, bounds);
}

bool PerpendicularFoot(double& footX, double& footY, const TDoublePoint& point, const TDoublePoint& p1,
                       const TDoublePoint& p2) {
  // Horizontal and vertical lines are treated first, because the general case divides by the
  // difference of the X values.
  if (p1.Y == p2.Y) {
    footX = point.X;
    footY = p1.Y;
    return InClosedRange(footX, p1.X, p2.X);
  }
  if (p1.X == p2.X) {
    footX = p1.X;
    footY = point.Y;
    return InClosedRange(footY, p1.Y, p2.Y);
  }
  const double m = (p2.Y - p1.Y) / (p2.X - p1.X);
  const double c = p1.Y - m * p1.X;
  // For the line from (0,0) to (4,4) and the point (4,0), m is 1 and c is 0, so the foot is (4 +
  // 0) / 2 = 2 in both coordinates. The foot is handed out even when it lies beyond the segment
  // and the result is false.
  footX = (point.X + m * (point.Y - c)) / (1 + m * m);
  footY = m * footX + c;
  return InClosedRange(footX, p1.X, p2.X) && InClosedRange(footY, p1.Y, p2.Y);
}

bool SegmentValueAt(double& y, double limit1, double limit2, double x, const TDoublePoint& p1,
                    const TDoublePoint& p2) {
  if (p1.X == p2.X) {
    y = 0;
    return false;
  }
  // The limits apply to y. The position x is not compared with the segment ends, so y may be
  // extrapolated: from (0,0) to (10,20), x = 5 gives 10 and x = 15 gives 30.
  y = p1.Y == p2.Y ? p1.Y : p1.Y + (x - p1.X) * (p2.Y - p1.Y) / (p2.X - p1.X);
  return InClosedRange(y, limit1, limit2);
}

// Treats both pairs as endless lines. For parallel or coinciding lines it throws and leaves the
// result unwritten.
void LineIntersection(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                      const TDoublePoint& p4, TDoublePoint& result) {
  double x, y;
  if (!IntersectLines(p1, p2, p3, p4, x, y)) throw EStavixError::CreateRes(kMsgNoIntersection);
  result = TDoublePoint{x, y};
}

bool SegmentsIntersect(double& x, double& y, const TDoublePoint& a1, const TDoublePoint& a2,
                       const TDoublePoint& b1, const TDoublePoint& b2) {
  if (!IntersectLines(a1, a2, b1, b2, x, y)) return false;
  // The lines may meet outside the segments, so the point is tested against both. It stays in x
  // and y even when this test fails. Parallel segments have returned false before, even if they
  // overlap.
  return InClosedRange(x, a1.X, a2.X) && InClosedRange(y, a1.Y, a2.Y) && InClosedRange(x, b1.X, b2.X) &&
         InClosedRange(y, b1.Y, b2.Y);
}

// Counts counter-clockwise from the positive x direction: from (0,0) to (0,-10) is 90. Because
// rounding comes last, an angle just below a full turn, such as 359.7, gives 360 and not 0.
int AngleDegrees(double x1, double y1, double x2, double y2) {
  // Screen coordinates: y grows downward, so up is the positive direction.
  double a = std::atan2(y1 - y2, x2 - x1) * 180.0 / std::numbers::pi;
  if (a < 0) a += 360;
  return int(std::nearbyint(a));
}

void RotatePoint(double& xOut, double& yOut, double x, double y, double shiftX, double shiftY, double angle) {
  if (angle == 0) {
    xOut = x;
    yOut = y;
    return;
  }
  const double r = angle * std::numbers::pi / 180.0;
  const double c = std::cos(r);
  const double s = std::sin(r);
  // Turns about the origin and shifts afterwards. The input coordinates are copies, so a caller
  // may pass the same variables for input and output.
  xOut = x * c - y * s + shiftX;
  yOut = x * s + y * c + shiftY;
}

// The outputs come easting first, the inputs northing first. A leading 3000000 in the easting is
// removed, so 3500000 and 500000 give the same result. The conversion is linear and rounded to
// three decimals.
void GK3ToUTM32(double& easting, double& northing, double gkNorthing, double gkEasting) {
  const double e = gkEasting > 3000000 ? gkEasting - 3000000 : gkEasting;
  easting = RoundToDigit(e * 0.999602387 + 85.099 + gkNorthing * 7.001E-6, -3);
  northing = RoundToDigit(gkNorthing * 0.99960273 + 428.115 - e * 7.223E-6, -3);
}

// Always puts the leading 3000000 back on the easting. It has coefficients of its own and rounds
// to two decimals, so a conversion there and back need not return the exact start value.
void UTM32ToGK3(double& easting, double& northing, double utmNorthing, double utmEasting) {
  easting = RoundToDigit(utmEasting * 1.000397771 - 85.127 - utmNorthing * 7.007E-6 + 3000000, -2);
  northing = RoundToDigit(utmNorthing * 1.000397428 - 428.287 + utmEasting * 7.229E-6, -2);
}

// ======================================================= complex numbers and arrays

void ComplexInit(TComplex& c, extended re, extended im) {
  c.Re = re;
  c.Im = im;
}

void ComplexMul(const TComplex& a, const TComplex& b, TComplex& result) {
  // Computed into a local value first, so that result may be the same object as a or b.
  const TComplex r{a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re};
  result = r;
}

void ComplexAdd(const TComplex& a, const TComplex& b, TComplex& result) {
  const TComplex r{a.Re + b.Re, a.Im + b.Im};
  result = r;
}

void ComplexMulParts(const TComplex& a, extended factor, TComplex& result) {
  const TComplex r{a.Re * factor, a.Im * factor};
  result = r;
}

void SwapInt(int32_t& a, int32_t& b) { std::swap(a, b); }

// Of several equal minima the first one gives the index, which counts from 0; MaxOfArray does the
// same for maxima. An empty array throws, as there is no value to return.
double MinOfArray(const TSD_ValueArray& values, int32_t& index) {
  if (values.empty()) throw std::out_of_range("MinOfArray: empty array");
  const auto it = std::min_element(values.begin(), values.end());
  index = int32_t(it - values.begin());
  return *it;
}

double MaxOfArray(const TSD_ValueArray& values, int32_t& index) {
  if (values.empty()) throw std::out_of_range("MaxOfArray: empty array");
  const auto it = std::max_element(values.begin(), values.end());
  index = int32_t(it - values.begin());
  return *it;
}

int32_t CountEqual(const TSD_ValueArray& values, double value) {
  int32_t n = 0;
  for (double v : values)
    if (SameValueTol(v, value)) ++n;
  return n;
}

double MedianOfArray(const TSD_ValueArray& values) {
  TStavixRealCollection c;
  // Works on a copy in the collection, so the order of the caller's values is not affected.
  c.Values() = values;
  return c.Median();
}

// Scales to the range 0 to 1: 2, 4, 6 become 0, 0.5, 1. The extremes come from the whole array,
// while only the first count values are changed. If all values are equal, nothing is changed.
void NormalizeArray(TSD_ValueArray& values, int32_t count) {
  const size_t n = std::min(values.size(), size_t(std::max(count, 0)));
  if (n <= 1) return;
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  // Copied out of the array, because the loop overwrites the elements that the iterators point to.
  const double min = *lo, max = *hi;
  if (max == min) return;
  for (size_t i = 0; i < n; ++i) values[i] = (values[i] - min) / (max - min);
}

extended WeightedAverage(const TSD_ValueArray& values, const TSD_ValueArray& x, int32_t count) {
  const size_t n = std::min(values.size(), size_t(std::max(count, 0)));
  if (n == 0) return 0;
  if (n == 1) return values[0];
  // With two values the area formula reduces to their plain mean, so the positions are not needed
  // and may be missing up to this point.
  if (n == 2) return (extended(values[0]) + values[1]) / 2;
  if (x.size() < n) throw std::out_of_range("WeightedAverage: fewer positions than values");
  // No width to divide by, so the plain mean is used.
  if (x[0] == x[n - 1]) {
    extended s = 0;
    for (size_t i = 0; i < n; ++i) s += values[i];
    return s / extended(n);
  }
  if (std::all_of(values.begin(), values.begin() + std::ptrdiff_t(n), [&](double v) { return v == values[0]; }))
    return values[0];
  extended s = 0;
  // Adds the trapezoid areas between neighbouring positions and divides by the total width. Values
  // 2, 4, 6 at 0, 1, 4 give (3 * 1 + 5 * 3) / 4 = 4.5, against a plain mean of 4. The positions
  // are expected in ascending order.
  for (size_t i = 0; i + 1 < n; ++i) s += (extended(values[i]) + values[i + 1]) / 2 * (extended(x[i + 1]) - x[i]);
  return s / (extended(x[n - 1]) - x[0]);
}

// ======================================================= statistics

void CalcValueStatistics(const TSD_ValueArray& values, TSummaryStatisticResults& stats) {
  const size_t n = values.size();
  // An empty series returns without touching the results, so earlier values stay in place.
  if (n == 0) return;
  TSummaryStatisticResults& s = stats;
  try {
    FillBasicStatistics(values, s.Res_Count, s.Res_Min, s.Res_Max, s.Res_Sum, s.Res_Mean, s.Res_Median,
                        s.Res_StdDev, s.Res_Variance, s.Res_VarianceCoefficient);
    // A single value has no coefficient of variation, on which these figures are based.
    if (n > 1 && (s.StatisticOptions & SummaryStatisticOption(tsumsto_alphastatistic)))
      FillAlphaStatistics(int64_t(n), s.Res_VarianceCoefficient, s.Res_Mean, s.Res_PAlpha, s.Res_Yg,
                          s.Res_GroundX);
  } catch (const std::exception&) {
    // Ends the calculation, because the steps below build on the basic values. Fields written
    // before the failure keep their new content.
    s.HasException = true;
    return;
  }
  if (s.StatisticOptions & SummaryStatisticOption(tsumsto_WeightedAvarage)) {
    try {
      // Overwrites the stored positions. The average stays the same apart from rounding, since
      // areas and total width shrink by the same factor.
      if (s.StatisticOptions & SummaryStatisticOption(tsumsto_NormiereWeightedAvarage))
        NormalizeArray(s.WeightedAvarageX, int32_t(s.WeightedAvarageX.size()));
      s.Res_WeightedAvarage = Checked(WeightedAverage(values, s.WeightedAvarageX, int32_t(n)));
    } catch (const std::exception&) {
      // Too few positions for the values also end up here. The exclusion below still runs, as it
      // does not need the weighted average.
      s.HasException = true;
    }
  }
  if (s.StatisticOptions & SummaryStatisticOption(tsumsto_confidence_gost)) {
    try {
      ConfidenceExclusion(values, s);
    } catch (const std::exception&) {
      s.HasException = true;
    }
  }
}

}  // namespace Ext_math
}  // namespace stavix
