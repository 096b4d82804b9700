/*
 * Computes the scale of a value axis and converts data values to positions on it, where 0 is the
 * start and 1 the end. The overall range is collected first, through ResetGesamtMinMax and then
 * SetGesamtMinMax for the series. CalculateDrawing turns that range, or the user's own limits,
 * into start, end, step and counters. GetOutHorScale01 runs this calculation and answers the
 * divisor that NormiereWert needs, so the functions that fetch it change the axis object as well
 * as the data passed in. The remaining classes hold the settings of labels, ticks and axis lines
 * with their defaults.
 */
#include "charts/TS_ValueAxis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>
#include <stdexcept>

#include "charts/TS_AngleParam.h"
#include "core/Ext_math.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_PolyPoints.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ExtValueAxisRange, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ValueAxisParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ValueAxisText, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_TickLine, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Axis, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_AxisGraphic, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ValueAxis, TS_Stavix)

void AddValueAxisClasses() {
  // Repeated or simultaneous calls register the classes once. Line and font classes go first
  // because the InitProperties methods below create objects of them.
  static std::once_flag once;
  std::call_once(once, [] {
    AddLineClasses();
    AddFontClasses();
    AddAngleParamClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_ExtValueAxisRange::StaticClassInfo(), &TSClass_ValueAxisParams::StaticClassInfo(),
          &TSClass_ValueAxisText::StaticClassInfo(), &TSClass_TickLine::StaticClassInfo(),
          &TSClass_Axis::StaticClassInfo(), &TSClass_AxisGraphic::StaticClassInfo(),
          &TSClass_ValueAxis::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

namespace {

// Class ids of the owners a scale or a labelling asks about.
constexpr uint16_t kClassDataSeqSerie = 131;
constexpr uint16_t kClassDataSeq = 134;
constexpr uint16_t kClassSDTimeLineChart = 383;
constexpr uint16_t kClassDepthAxis = 122;
constexpr uint16_t kClassValueAxis = 125;
constexpr uint16_t kClassDepthScaleGraphic = 226;
constexpr uint16_t kClassSDChartSchoeller = 901;

// Looks at the direct owner alone, not further up the chain. An object without an owner gives
// false.
bool ParentIs(const TS_Stavix& o, uint16_t classId) { return o.ParentStavix && o.ParentStavix->IsClassType(classId); }

// Round: to the nearest integer, halves to even.
double RoundHalfEven(double x) { return std::nearbyint(x); }

// Round() into a 32-bit paper length; lengths beyond the range are cut to it.
int32_t RoundToInt32(double x) {
  // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. Not-a-number and values
  // beyond 32 bits must be dealt with before the cast, because converting them to an integer is
  // undefined.
  const double r = RoundHalfEven(x);
  if (std::isnan(r)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  return int32_t(std::clamp(r, lo, hi));
}

double Log10(double x) { return Ext_math::Log10Safe(x); }

bool NearlyEqual(double a, double b) { return Ext_math::SameValueTol(a, b); }

// round(x, d): the nearest multiple of 10^d, halves to the even multiple.
double RoundTo(double x, int d) {
  // A digit of -2 rounds to hundredths and 1 to tens. CalculateDrawing passes RoundToRange, which
  // can hold -128 to 127, so this exception can leave through it and through the normalising
  // functions.
  if (d < -20 || d > 20) throw std::out_of_range("value axis: rounding digit outside -20..20");
  return Ext_math::RoundToDigit(x, d);
}

// Rounding loops walk over at most this many steps: a range far wider than
// its step (a range taken from series macros, a step stored negative) ends
// the walk instead of running on.
constexpr int kMaxStepWalk = 100000;

// Six decimals, as the normalised values are kept.
double Round6(double a) { return RoundHalfEven(a * 1000000.0) / 1000000.0; }

}  // namespace

// ----------------------------------------------------------------------------- extended range

void TSClass_ExtValueAxisRange::InitProperties() {
  inherited::InitProperties();
  // A default is written only when InitProperty answers true for the identifier. Properties 7 and
  // 8 are created without a default text.
  if (InitProperty<TS_PropertyByte>(1)) SetUseMinRange(false);
  if (InitProperty<TS_PropertyReal>(2)) SetMinRange(100);
  if (InitProperty<TS_PropertyByte>(3)) SetRangeData(false);
  if (InitProperty<TS_PropertyInt16>(4)) SetRangeDataSerie(1);
  if (InitProperty<TS_PropertyByte>(5)) SetUpperRangeDataType(TRangeDataType::trdt_MacroAbsolut);
  if (InitProperty<TS_PropertyByte>(6)) SetLowerRangeDataType(TRangeDataType::trdt_MacroAbsolut);
  InitProperty<TS_PropertyString>(7);
  InitProperty<TS_PropertyString>(8);
}

void TSClass_ExtValueAxisRange::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  ResetRangeValues();
}

void TSClass_ExtValueAxisRange::FreeRuntimeFields() { inherited::FreeRuntimeFields(); }

// CalculateDrawing tests the two OK flags before it reads a limit, so the zeros have no effect
// until a flag is set.
void TSClass_ExtValueAxisRange::ResetRangeValues() {
  UpperRange = 0;
  LowerRange = 0;
  UpperRangeOK = false;
  LowerRangeOK = false;
}

// ----------------------------------------------------------------------------- scale: settings

void TSClass_ValueAxisParams::InitProperties() {
  inherited::InitProperties();
  // With these defaults the axis follows the data in fixed steps of 10. Automatic rounding first
  // widens the range by 5 percent at both ends. The main step count of 2 has no influence until
  // UseAnzahlHaupt is switched on.
  if (InitProperty<TS_PropertyReal>(1)) SetStep(10);
  if (InitProperty<TS_PropertyByte>(2)) SetAnzahlTeil(1);
  if (InitProperty<TS_PropertyByte>(3)) SetUserRange(false);
  if (InitProperty<TS_PropertyReal>(4)) SetUserVon(0);
  if (InitProperty<TS_PropertyReal>(5)) SetUserBis(100);
  if (InitProperty<TS_PropertyInt16>(6)) SetUserAbstCMM(0);
  if (InitProperty<TS_PropertyByte>(7)) SetLogScale(false);
  if (InitProperty<TS_PropertyByte>(8)) SetSpiegel(false);
  if (InitProperty<TS_PropertyByte>(9)) SetUseAnzahlHaupt(false);
  if (InitProperty<TS_PropertyByte>(10)) SetAnzahlHaupt(2);
  if (InitProperty<TS_PropertyByte>(11)) SetDecimals(2);
  if (InitProperty<TS_PropertyByte>(12)) SetRoundAuto(true);
  if (InitProperty<TS_PropertyByte>(13)) SetRoundPercent(5);
  if (InitProperty<TS_PropertyByte>(14)) SetCutDec(false);
  InitStavixClass<TSClass_ExtValueAxisRange>(15);
  if (InitProperty<TS_PropertyByte>(16)) SetUseExponent(false);
  if (InitProperty<TS_PropertyByte>(17)) SetUseThousandSeparator(false);
  if (InitProperty<TS_PropertyInt16>(18)) SetYDrawOffset(0);
  if (InitProperty<TS_PropertyByte>(19)) SetDrawAxis(true);
}

void TSClass_ValueAxisParams::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FOldAxisParams.reset();
  // -1 stands for no computed axis length. CalcGraphicParams replaces it only when UserAbstCMM is
  // not zero.
  ActGraphicWide = -1;
  ResetGesamtMinMax();
  StartValue = EndValue = StepValue = 0;
  LogMulti = 1;
  StartCounter = EndCounter = 0;
  RoundToRange = 0;
  CategorieLabels = std::make_unique<TCategorieLabels>();
}

void TSClass_ValueAxisParams::FreeRuntimeFields() {
  FOldAxisParams.reset();
  CategorieLabels.reset();
  inherited::FreeRuntimeFields();
}

// Switches to a range that follows the data and is divided by a main step count instead of a fixed
// step. The limits 0 and 100 are stored but have no effect while the user range is off.
void TSClass_ValueAxisParams::PrepareForCharts() {
  SetUserAbstCMM(0);
  SetUserRange(false);
  SetUserVon(0);
  SetUserBis(100);
  SetUseAnzahlHaupt(true);
  SetAnzahlHaupt(3);
  SetAnzahlTeil(4);
}

// Works as a pair of calls: false saves the settings and sets a 0 to 100 scale, true brings the
// saved settings back. The copy is kept after restoring. A second call with false before the
// restore would save the percent settings in place of the original ones.
void TSClass_ValueAxisParams::SetForStackPercent(bool AGetOldScale) {
  if (!DrawAxis()) return;
  if (AGetOldScale) {
    if (FOldAxisParams) AssignProperties(FOldAxisParams.get());
    return;
  }
  // The copy has to be complete before the setters below run, since they overwrite the settings to
  // be saved.
  FOldAxisParams = TS_Stavix::CreateRoot<TSClass_ValueAxisParams>();
  FOldAxisParams->AssignProperties(this);
  SetUserRange(true);
  SetUserVon(0);
  SetUserBis(100);
  SetLogScale(false);
  SetSpiegel(false);
  SetUseAnzahlHaupt(true);
  SetAnzahlHaupt(2);
  SetDecimals(1);
  SetUseExponent(false);
  SetUseThousandSeparator(false);
}

// Lays the axis out in steps of one category. Five categories give 0 to 6 with 6 main steps, which
// leaves a free step at both ends. Each of the two flags removes one of these steps, so with both
// set the range is 0 to 4.
void TSClass_ValueAxisParams::SetAxisCategories(int32_t CatCount, bool StartOnAxis, bool EndOnAxis) {
  SetAnzahlTeil(0);
  SetLogScale(false);
  SetCutDec(true);
  SetDecimals(0);
  SetUseAnzahlHaupt(true);
  SetSpiegel(false);
  SetUserRange(true);
  SetUserVon(0);
  // Adding in double keeps the largest category count from overflowing.
  double bis = double(CatCount) + 1;
  if (StartOnAxis) bis -= 1;
  if (EndOnAxis) bis -= 1;
  // One category with both flags set would give a range of 0 to 0, so the width is held at 1 or
  // more.
  if (bis < 1) bis = 1;
  SetUserBis(bis);
  // A byte holds the main step count; more categories than that keep 255.
  SetAnzahlHaupt(uint8_t(std::clamp(RoundHalfEven(UserBis()), 0.0, 255.0)));
}

void TSClass_ValueAxisParams::PrepareAxisCategories(int32_t CatCount, bool UseRealDistances) {
  SetAxisCategories(CatCount, false, false);
  // Real distances replace the limits with data values and a margin of 5 percent of the maximum: a
  // maximum of 200 gives -10 to 210. GesamtMax must be collected beforehand. The main step count
  // still comes from the number of categories.
  if (UseRealDistances) {
    SetUserVon(-0.05 * GesamtMax);
    SetUserBis(1.05 * GesamtMax);
  }
}

void TSClass_ValueAxisParams::ClearCategoriesLabels() {
  // The container is missing once FreeRuntimeFields has run, so it is created again on demand.
  // Afterwards it holds three empty labels with the indexes 0 to 2.
  if (!CategorieLabels) CategorieLabels = std::make_unique<TCategorieLabels>();
  CategorieLabels->Clear();
  for (int i = 0; i < 3; ++i) CategorieLabels->AddLabel(i, String());
}

bool TSClass_ValueAxisParams::IsOnDataSequenceSerie() const { return HasAsParent(kClassDataSeqSerie); }

bool TSClass_ValueAxisParams::IsOnTimeLineChart() const { return HasAsParent(kClassSDTimeLineChart); }

// ----------------------------------------------------------------------------- scale: overall range

void TSClass_ValueAxisParams::ResetGesamtMinMax() {
  // CheckGesamtMinMax compares the minimum with this marker to recognise a range that has received
  // no values.
  GesamtMin = kValueAxisUnsetMin;
  GesamtMax = kValueAxisUnsetMax;
}

void TSClass_ValueAxisParams::SetGesamtMinMax(double SeriesMin, double SeriesMax) {
  // A series without values (not-a-number limits) leaves the range as it is.
  if (!std::isnan(SeriesMin) && !(SeriesMin >= GesamtMin)) GesamtMin = SeriesMin;
  // A not-a-number maximum fails this comparison and is skipped without a test of its own. The
  // negated comparison for the minimum would accept one, hence the explicit check there.
  if (SeriesMax > GesamtMax) GesamtMax = SeriesMax;
}

void TSClass_ValueAxisParams::AlignGesamtMinMax(double AMin, double AMax) { SetGesamtMinMax(AMin, AMax); }

void TSClass_ValueAxisParams::CheckGesamtMinMax() {
  // A single value needs some width around it. The maximum is raised by a tenth of the already
  // lowered minimum, so 50 and 50 become 45 and 54.5. With a user range the data limits are not
  // spread.
  if (NearlyEqual(GesamtMin, GesamtMax) && GesamtMin != kValueAxisUnsetMin && !UserRange()) {
    GesamtMin = GesamtMin - std::fabs(GesamtMin) / 10;
    GesamtMax = GesamtMax + std::fabs(GesamtMin) / 10;
  }
  // Catches a range without values and also one where all values are 0, because a tenth of 0 adds
  // no width above. The result is 0 to 1 with a main step count, otherwise 0 to ten steps.
  if (!(GesamtMax > GesamtMin)) {
    GesamtMin = 0;
    GesamtMax = UseAnzahlHaupt() ? 1 : 10 * Step();
  }
}

// ----------------------------------------------------------------------------- scale: computation

void TSClass_ValueAxisParams::CalcAnzahlHauptStep(double UsedMinValue, double UsedMaxValue, double& UsedStep) {
  // The step goes back through the reference, while the exponent is kept in RoundToRange as the
  // digit to which CalculateDrawing rounds the limits. It is clamped to fit the 8-bit field.
  int exponent = 0;
  Ext_math::CalcAxisSteps(AnzahlHaupt(), UsedStep, exponent, UsedMaxValue, UsedMinValue);
  RoundToRange = int8_t(std::clamp(exponent, -128, 127));
}

void TSClass_ValueAxisParams::CalcGraphicParams(double MinSonValue, double MaxSonValue) {
  // Step and count serve as divisors later on, so zero is replaced here. The correction is written
  // to the stored settings and stays there after the calculation.
  if (Step() == 0) SetStep(1);
  if (AnzahlHaupt() < 1) SetAnzahlHaupt(1);
  const double k = UseAnzahlHaupt() ? double(AnzahlHaupt()) - 1 : RoundHalfEven(Step());
  LogMulti = 1;
  ActGraphicWide = -1;
  const double abst = UserAbstCMM();
  if (LogScale()) {
    // The factor shifts small values to logarithms of 0 or more. A main step count of 4 gives k =
    // 3 and a factor of 100, so 0.01 has the logarithm 0.
    if (k > 1) LogMulti = std::pow(10.0, k - 1);
    if (UserAbstCMM() == 0) return;
    if (UserRange())
      ActGraphicWide = RoundToInt32((Log10(UserBis() * LogMulti) - Log10(UserVon() * LogMulti)) * abst);
    else
      ActGraphicWide = RoundToInt32(abst * Log10(MaxSonValue * LogMulti));
    return;
  }
  // The length is the number of main steps times their spacing: 0 to 100 in steps of 10 with a
  // spacing of 50 gives 500.
  if (UserRange()) {
    if (UserAbstCMM() == 0) return;
    double s = Step();
    if (UseAnzahlHaupt()) {
      s = CalcAnzahlHauptStep(UserVon(), UserBis());
      // A step of 0 would make the division below fail, so 1 is used instead.
      if (s == 0) s = 1;
    }
    ActGraphicWide = RoundToInt32((UserBis() - UserVon()) / s * abst);
    return;
  }
  const double span = MaxSonValue - MinSonValue;
  // Limits the axis to about a hundred main steps. A span of 5000 with a step of 10 would need
  // 500, so the step becomes 50. The new step is stored and remains in force if a later range is
  // smaller.
  if (span / Step() > 99) SetStep(span / 100);
  if (UserAbstCMM() == 0) return;
  if (UseAnzahlHaupt()) {
    double s = CalcAnzahlHauptStep(MinSonValue, MaxSonValue);
    if (s == 0) s = 1;
    ActGraphicWide = RoundToInt32(abst * span / s);
  } else {
    ActGraphicWide = RoundToInt32(span / Step() * abst);
  }
}

void TSClass_ValueAxisParams::CalculateDrawing() {
  // Has to come first, because it replaces a zero step and sets LogMulti, both of which are used
  // below.
  CalcGraphicParams(GesamtMin, GesamtMax);
  const bool user = UserRange();
  double start = user ? UserVon() : GesamtMin;
  double end = user ? UserBis() : GesamtMax;
  // Set once a macro limit or the minimum width has changed the range. It turns off the percentage
  // margin, which would otherwise push the limits further out.
  bool adjusted = false;

  // Limits taken from the macros of a series.
  const TSClass_ExtValueAxisRange* ext = ExtValueAxisRange();
  if (!user && ext && ext->RangeData()) {
    if (ext->UpperRangeOK) {
      // An absolute limit replaces the end of the data. The other type only cuts it: with a limit
      // of 100, an end of 120 becomes 100 while 80 stays.
      if (ext->UpperRangeDataType() == TRangeDataType::trdt_MacroAbsolut) {
        end = ext->UpperRange;
        adjusted = true;
      } else if (ext->UpperRangeDataType() == TRangeDataType::trdt_MacroMax && end > ext->UpperRange) {
        end = ext->UpperRange;
        adjusted = true;
      }
    }
    // Mirrors the upper side: the cutting type only raises a start that lies below the limit.
    if (ext->LowerRangeOK) {
      if (ext->LowerRangeDataType() == TRangeDataType::trdt_MacroAbsolut) {
        start = ext->LowerRange;
        adjusted = true;
      } else if (ext->LowerRangeDataType() == TRangeDataType::trdt_MacroMax && start < ext->LowerRange) {
        start = ext->LowerRange;
        adjusted = true;
      }
    }
  }
  // The sign of the range is noted before any widening, so that the steps below can stop at zero
  // and purely positive data gets no negative axis part, nor the reverse.
  const bool allPositive = start >= 0 && end >= 0;
  const bool allNegative = start <= 0 && end <= 0;

  // A minimum range width around the data.
  if (!user && ext && ext->UseMinRange()) {
    // The missing width is split between both ends. Data from 10 to 30 with a minimum width of 100
    // gives h = 40 and thus -30 to 70. Since the data is positive, the 30 below zero moves to the
    // top and the range becomes 0 to 100.
    const double h = (ext->MinRange() - (end - start)) / 2;
    if (h > 0) {
      start -= h;
      end += h;
      adjusted = true;
      if (allPositive && start < 0) {
        end += std::fabs(start);
        start = 0;
      }
      if (allNegative && end > 0) {
        start -= end;
        end = 0;
      }
    }
  }

  // A logarithmic axis keeps its limits unrounded and counts whole decades up to the end. An end
  // of 1000 with a factor of 100 gives 5. Clamping precedes the cast because an out-of-range
  // conversion is undefined.
  if (LogScale()) {
    StartCounter = 0;
    EndCounter = int32_t(std::clamp(std::trunc(Log10(end * LogMulti)), -2147483648.0, 2147483647.0));
    StartValue = start;
    EndValue = end;
    StepValue = Step();
    return;
  }

  double m = 0;
  // The margin is RoundPercent percent of the range: 0 to 200 at 5 percent gives 10. It stays 0
  // for user limits and for limits already adjusted.
  if (!adjusted && !user && RoundAuto() && RoundPercent() > 0) m = (end - start) / (100.0 / RoundPercent());

  if (!UseAnzahlHaupt()) {
    StepValue = Step();
    // A step that is not positive cannot divide the range: the range stays as it is.
    if (!user && RoundAuto() && StepValue > 0 && std::isfinite(start) && std::isfinite(end)) {
      const double s0 = start;
      // Start snaps to a multiple of the step, truncated toward zero. With a margin the walk then
      // goes down until start is no higher than the old start less the margin, or stops at 0 for
      // positive data. For 37 to 98 in steps of 10 the margin is 3.05 and start becomes 30.
      start = std::trunc(start / StepValue) * StepValue;
      if (m != 0) {
        for (int i = 0; i < kMaxStepWalk && s0 - m < start; ++i) {
          start -= StepValue;
          if (allPositive && start < 0) {
            start = 0;
            break;
          }
        }
      }
      const double e0 = end;
      double candidate = e0;  // kept when the walk reaches its bound
      // Finds the first step at or above the old end plus margin. In the example 98 + 3.05 =
      // 101.05 leads to 110. Multiplying from start, instead of adding repeatedly, keeps rounding
      // errors from piling up. Negative data ends at 0.
      for (int i = 0; i < kMaxStepWalk; ++i) {
        const double c = start + i * StepValue;
        if (allNegative && c > 0) {
          candidate = 0;
          break;
        }
        if (!(c < e0 + m)) {
          candidate = c;
          break;
        }
      }
      end = candidate;
    }
    Ext_math::StepIndexRange(StartCounter, EndCounter, start, end, StepValue);
  } else {
    // Here the margin goes straight onto the limits, held at zero where the sign requires it.
    // Clearing m afterwards keeps the walks below from adding it a second time.
    if (m > 0) {
      start -= m;
      if (allPositive && start < 0) start = 0;
      end += m;
      if (allNegative && end > 0) end = 0;
      m = 0;
    }
    // Also sets RoundToRange, which is why the digit is read after this call. The digit is held in
    // a local constant, so both ends are rounded alike.
    StepValue = CalcAnzahlHauptStep(start, end);
    if (!user && (RoundAuto() || adjusted) && StepValue > 0) {
      const int d = RoundToRange;
      const double s0 = start;
      start = RoundTo(start, d);
      for (int i = 0; i < kMaxStepWalk && s0 - m < start; ++i) {
        start = RoundTo(start - StepValue, d);
        if (allPositive && start < 0) {
          start = 0;
          break;
        }
      }
      const double e0 = end;
      double candidate = e0;  // kept when the walk reaches its bound
      for (int i = 0; i < kMaxStepWalk; ++i) {
        const double c = RoundTo(start + i * StepValue, d);
        if (allNegative && c > 0) {
          candidate = 0;
          break;
        }
        if (!(c < e0 + m)) {
          candidate = c;
          break;
        }
      }
      end = candidate;
      // Rounding has changed the range, so the step is computed again and one end is moved to make
      // the main step count fit exactly: 3 steps of 40 from 0 end at 120. For negative data the
      // upper end stays fixed, so an axis ending at 0 keeps its zero.
      StepValue = CalcAnzahlHauptStep(start, end);
      if (allNegative && !allPositive)
        start = end - AnzahlHaupt() * StepValue;
      else
        end = start + AnzahlHaupt() * StepValue;
    }
    // The end counter is the number of whole steps plus one, so 0 to 120 in steps of 40 gives 4.
    // The upper clamp leaves room for the added one, and a step of zero is never used as divisor.
    StartCounter = 0;
    if (StepValue <= 0 || NearlyEqual(StepValue, 0))
      EndCounter = 1;
    else
      EndCounter = int32_t(std::clamp(std::trunc((end - start) / StepValue), -2147483648.0, 2147483646.0)) + 1;
  }
  StartValue = start;
  EndValue = end;
}

double TSClass_ValueAxisParams::GetOutHorScale(double MinSonValue, double MaxSonValue,
                                               int32_t UsedGraphicWide) const {
  // The answer is the amount of value per unit of width, used as a divisor, so neither a zero
  // width nor a zero span may produce 0. On a logarithmic axis LogMulti must already be set.
  if (UsedGraphicWide == 0) return 1;
  double span;
  if (LogScale()) {
    if (UserRange()) {
      span = Log10(UserBis() * LogMulti) - Log10(UserVon() * LogMulti);
    } else {
      const double b = MinSonValue < 0 ? 0 : MinSonValue;
      span = Log10(MaxSonValue * LogMulti) - Log10(b * LogMulti);
    }
  } else {
    span = UserRange() ? UserBis() - UserVon() : MaxSonValue - MinSonValue;
  }
  const double r = span / UsedGraphicWide;
  return r == 0 ? 1 : r;
}

// With a width of 1 the scale equals the whole span, which is what brings normalised values to 0
// to 1. The full calculation runs on each call, so loops should fetch the scale once beforehand.
double TSClass_ValueAxisParams::GetOutHorScale01() {
  CalculateDrawing();
  return GetOutHorScale(StartValue, EndValue, 1);
}

// ----------------------------------------------------------------------------- scale: normalising

double TSClass_ValueAxisParams::NormiereWert(double AxisScale, double Value) const {
  // StartValue and LogMulti must come from the same calculation as the scale. With a start of 0
  // and a scale of 200, the value 50 gives 0.25, or 0.75 when mirrored. Values outside the range
  // are not cut off.
  const double b = UserRange() ? UserVon() : StartValue;
  double a;
  // On a logarithmic axis a value below the start answers -1, which mirroring turns into 2. Both
  // lie outside 0 to 1.
  if (LogScale())
    a = Value < b ? -1 : (Log10(Value * LogMulti) - Log10(b * LogMulti)) / AxisScale;
  else
    a = (Value - b) / AxisScale;
  if (Spiegel()) a = 1 - a;
  return Round6(a);
}

double TSClass_ValueAxisParams::ReNormiereWert(double AxisScale, double Value) const {
  // Mirroring is undone before stretching: at a scale of 200, 0.25 gives 50, or 150 on a mirrored
  // axis.
  const double r = AxisScale * (Spiegel() ? 1 - Value : Value);
  const double c = UserRange() ? UserVon() : GesamtMin;
  if (!LogScale()) return c + r;
  const double v = std::pow(10.0, Log10(c * LogMulti) + r) / LogMulti;
  // Beyond the range of reals the intermediate value is answered.
  return std::isfinite(v) ? v : r;
}

double TSClass_ValueAxisParams::NormiereEinzelWert(double Value) {
  const double scale = GetOutHorScale01();
  return NormiereWert(scale, Value);
}

double TSClass_ValueAxisParams::ReNormiereEinzelWert(double Value) {
  const double scale = GetOutHorScale01();
  return ReNormiereWert(scale, Value);
}

// Overwrites the column with positions rounded to six decimals, so a second call would normalise
// the positions themselves. An empty table returns before the scale is recalculated.
void TSClass_ValueAxisParams::NormiereWerte(TSClass_Table& Pictures, int Column) {
  if (Pictures.RecordCount() == 0) return;
  const double scale = GetOutHorScale01();
  for (int i = 0; i < Pictures.RecordCount(); ++i) {
    TSClass_Record* rec = Pictures.GetRecord(i);
    if (!rec) continue;
    rec->SetValueReal(Column, NormiereWert(scale, rec->GetValueReal(Column)), 6);
  }
}

void TSClass_ValueAxisParams::NormiereKreisWerte(TSClass_Table& Pictures, int ColumnRadius, int ColumnAngle,
                                                 const TSClass_AngleParam& AAngleParam) {
  if (Pictures.RecordCount() == 0) return;
  const double scale = GetOutHorScale01();
  for (int i = 0; i < Pictures.RecordCount(); ++i) {
    TSClass_Record* rec = Pictures.GetRecord(i);
    if (!rec) continue;
    // Both columns are read before either is written, because they change their meaning: the
    // radius column receives the horizontal part and the angle column the vertical part. An angle
    // of 0 degrees gives (0, r) and 90 degrees gives (r, 0).
    const double r = NormiereWert(scale, rec->GetValueReal(ColumnRadius));
    const double t = AAngleParam.Angle(rec->GetValueReal(ColumnAngle)) * std::numbers::pi / 180.0;
    rec->SetValueReal(ColumnRadius, r * std::sin(t), 6);
    rec->SetValueReal(ColumnAngle, r * std::cos(t), 6);
  }
}

// Changes the points in place and leaves their other coordinate alone. The scale is recalculated
// even when there are no points.
void TSClass_ValueAxisParams::NormierePolyPointsX(TSClass_PolyPoints& PolyPoints) {
  const double scale = GetOutHorScale01();
  for (int i = 0; i < PolyPoints.Count(); ++i) {
    TSClass_PolyPoint* p = PolyPoints.PointAt(i);
    p->SetRX(NormiereWert(scale, p->RX()));
  }
}

void TSClass_ValueAxisParams::NormierePolyPointsY(TSClass_PolyPoints& PolyPoints) {
  const double scale = GetOutHorScale01();
  for (int i = 0; i < PolyPoints.Count(); ++i) {
    TSClass_PolyPoint* p = PolyPoints.PointAt(i);
    p->SetRY(NormiereWert(scale, p->RY()));
  }
}

void TSClass_ValueAxisParams::ReNormierePolyPointsX(TSClass_PolyPoints& PolyPoints) {
  const double scale = GetOutHorScale01();
  for (int i = 0; i < PolyPoints.Count(); ++i) {
    TSClass_PolyPoint* p = PolyPoints.PointAt(i);
    // Values brought back from positions are rounded to four decimals.
    p->SetRX(Ext_math::RoundToDigit(ReNormiereWert(scale, p->RX()), -4));
  }
}

void TSClass_ValueAxisParams::ReNormierePolyPointsY(TSClass_PolyPoints& PolyPoints) {
  const double scale = GetOutHorScale01();
  for (int i = 0; i < PolyPoints.Count(); ++i) {
    TSClass_PolyPoint* p = PolyPoints.PointAt(i);
    p->SetRY(Ext_math::RoundToDigit(ReNormiereWert(scale, p->RY()), -4));
  }
}

// Sum and spread figures are mapped as positions on the axis just like the mean, so the start
// value is subtracted from them too. The unnormalised results remain unchanged.
void TSClass_ValueAxisParams::NormiereStatisticResults(TSummaryStatisticResults& S) {
  const double scale = GetOutHorScale01();
  S.NRes_Min = NormiereWert(scale, S.Res_Min);
  S.NRes_Max = NormiereWert(scale, S.Res_Max);
  S.NRes_Sum = NormiereWert(scale, S.Res_Sum);
  S.NRes_Mean = NormiereWert(scale, S.Res_Mean);
  S.NRes_Median = NormiereWert(scale, S.Res_Median);
  S.NRes_StdDev = NormiereWert(scale, S.Res_StdDev);
  S.NRes_Variance = NormiereWert(scale, S.Res_Variance);
  S.NRes_VarianceCoefficient = NormiereWert(scale, S.Res_VarianceCoefficient);
  S.NRes_WeightedAvarage = NormiereWert(scale, double(S.Res_WeightedAvarage));
}

// ----------------------------------------------------------------------------- names in the editor

String TSClass_ExtValueAxisRange::GetUserClassName() const { return GetMessage(1555); }

String TSClass_ValueAxisParams::GetUserClassName() const {
  return FIdent == 3 && ParentIs(*this, kClassSDChartSchoeller) ? GetMessage(1275) : GetMessage(1281);
}

String TSClass_ValueAxisText::GetUserClassName() const { return GetMessage(1118); }

String TSClass_TickLine::GetUserClassName() const {
  if (!HasAsParent(kClassDepthScaleGraphic)) return GetMessage(1467);
  return GetMessage(FIdent == 4 ? 3056 : 3057);
}

String TSClass_Axis::GetUserClassName() const {
  // The owner of the axis graphic selects the pair of names and the identifier picks one of the
  // two. An axis placed elsewhere gets the general name.
  if (ParentStavix && ParentStavix->Is<TSClass_AxisGraphic>()) {
    if (ParentIs(*ParentStavix, kClassValueAxis)) return GetMessage(FIdent == 1 ? 3038 : 3039);
    if (ParentIs(*ParentStavix, kClassDepthAxis)) return GetMessage(FIdent == 1 ? 3040 : 3041);
  }
  return GetMessage(3058);
}

String TSClass_ValueAxis::GetUserClassName() const { return GetMessage(3063); }

// ----------------------------------------------------------------------------- labelling, ticks, axes

void TSClass_ValueAxisText::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawText(true);
  if (InitProperty<TS_PropertyByte>(2)) SetAnzKomma(1);
  InitStavixClass<TSClass_Font>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetCutDec(false);
  if (InitProperty<TS_PropertyByte>(5)) SetUseExponent(false);
}

// With horizontally arranged series the nearest value axis above decides: it is separate when it
// does not use the master scale. Otherwise the series option decides. If the data sequence, its
// options or the axis cannot be found, the answer is false.
bool TSClass_ValueAxisText::SeparateAxisOnSeries() const {
  // The settings of the data sequence are read by their identifiers: series
  // options (ArangeHorizontal 1, ParameterAxisEachSerie 9) under the drawn
  // series (2), the value axis (UseMasterSkala 1) above this labelling.
  const TS_Stavix* dataSeq = GetParentClass(kClassDataSeq);
  if (!dataSeq) return false;
  const TS_Stavix* drawSeries = dataSeq->GetChild(2);
  const TS_Stavix* options = drawSeries ? drawSeries->GetChild(2) : nullptr;
  if (!options) return false;
  if (options->GetPVBoolean(1)) {
    const TSClass_ValueAxis* axis = nullptr;
    for (const TS_Stavix* p = ParentStavix; p; p = p->ParentStavix) {
      if (p->Is<TSClass_ValueAxis>()) {
        axis = static_cast<const TSClass_ValueAxis*>(p);
        break;
      }
    }
    return axis ? !axis->UseMasterSkala() : false;
  }
  return options->GetPVBoolean(9);
}

void TSClass_TickLine::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Line>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetTickLength(10);
  if (InitProperty<TS_PropertyByte>(3)) SetAutoLength(true);
}

void TSClass_TickLine::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  DefaultLength = 10;
}

void TSClass_TickLine::FreeRuntimeFields() { inherited::FreeRuntimeFields(); }

void TSClass_Axis::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Line>(1);
  InitStavixClass<TSClass_TickLine>(2);
  // The length is set only when InitStavixClass answers true, the same condition under which the
  // plain properties receive their defaults.
  if (InitStavixClass<TSClass_TickLine>(3)) HelpTick()->SetTickLength(0);
}

void TSClass_AxisGraphic::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Axis>(1, 1);
  InitStavixClass<TSClass_Axis>(2, 2);
}

void TSClass_ValueAxis::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetUseMasterSkala(true);
  InitStavixClass<TSClass_ValueAxisParams>(2);
  InitStavixClass<TSClass_ValueAxisText>(3);
  // The axis on the bottom or right starts without visible tick lengths, unlike the opposite one,
  // whose main tick keeps the default of 10.
  if (InitStavixClass<TSClass_AxisGraphic>(4)) {
    TSClass_Axis* bottomRight = Darstellung()->BottomRight();
    bottomRight->MainTick()->SetTickLength(0);
    bottomRight->HelpTick()->SetTickLength(0);
  }
  if (InitProperty<TS_PropertyByte>(5)) SetAllowQuickConfig(true);
}

void TSClass_ValueAxis::SetDefaults() {
  inherited::SetDefaults();
  TSClass_AxisGraphic* g = Darstellung();
  if (!g || !g->TopLeft() || !g->BottomRight()) return;
  // Clears the run-time default length of the ticks on both axes, and the line after the loop then
  // gives 10 back to the main tick at the top or left. The order matters, since the loop would
  // otherwise erase that value.
  for (TSClass_Axis* axis : {g->TopLeft(), g->BottomRight()}) {
    if (axis->MainTick()) axis->MainTick()->DefaultLength = 0;
    if (axis->HelpTick()) axis->HelpTick()->DefaultLength = 0;
  }
  if (g->TopLeft()->MainTick()) g->TopLeft()->MainTick()->DefaultLength = 10;
}

}  // namespace stavix
