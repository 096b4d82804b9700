/*
 * Works out and draws the time axis of a timeline chart, with times held as doubles that count
 * days and carry the time of day in the fraction. The range settings turn the data's first and
 * last time into a final start and end. CalculateDrawing picks a tick unit for that span and
 * stores it with the step and tick count, and GetBetterTickDate reads these fields to give the
 * date and label of one tick, so it must run second. HandleCalcAndDraw drives both in that order
 * and either draws lines and labels or fills a link map with label areas. Impossible dates travel
 * as NaN and are dropped where a tick would be placed.
 */
#include "charts/TS_SDTimeLineChart.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "charts/TS_ChartText.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_SDChartTemplate.h"
#include "charts/TS_ValueAxis.h"
#include "core/Ext_Str.h"
#include "core/Ext_math.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/GraphicRound.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SLLink.h"
#include "graphics/World.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeAxisRange, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeAxisScale, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeAxisText, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeLineAxis, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeLineYAxis, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeLineChart, TS_Stavix)

// ----------------------------------------------------------------------------- calendar helpers

namespace timeline {

namespace {
// Null means that the system clock is used.
std::atomic<TNowFunction> gNow{nullptr};
constexpr double kMinutesPerDay = 1440.0;
constexpr double kHoursPerDay = 24.0;
// A tolerance below a millisecond for cutting times to their unit.
constexpr double kCutEpsilon = 1e-7;

// The tolerance here is 1e-7 of a minute, so a time that rounding left a hair before midnight
// counts as the day it was meant to reach.
double DatePart(double T) { return std::floor(T + kCutEpsilon / kMinutesPerDay); }
}  // namespace

void SetNowFunction(TNowFunction f) { gNow.store(f); }

// The pointer is loaded once into a local, so the test and the call see the same function even if
// another thread replaces it in between.
double Now() {
  const TNowFunction f = gNow.load();
  return f ? f() : Ext_Str::NowDateTime();
}

// Returns NaN instead of failing for a date outside years 1 to 9999 or one that does not exist.
// The NaN passes through later arithmetic, so callers test the end result with isfinite.
double SafeEncodeDate(int Year, int Month, int Day) {
  double d = 0;
  if (Year < 1 || Year > 9999 || !Ext_Str::TryEncodeDate(Year, Month, Day, d)) return std::nan("");
  return d;
}

namespace {
// February follows the Gregorian leap rule: 29 days in 2000 and 2024, 28 in 1900.
int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kDays[(m - 1) % 12];
}

// Adds calendar months and keeps the time of day. Months are counted from year 0: 31 January 2024
// plus 1 gives 2024 * 12 + 0 + 1 = 24289, which splits into year 2024 and month 2.
double IncMonths(double T, int64_t Months) {
  if (!std::isfinite(T)) return T;
  const double day = std::floor(T);
  const double time = T - day;
  int y, m, d;
  Ext_Str::DecodeDate(day, y, m, d);
  int64_t total = int64_t(y) * 12 + (m - 1) + Months;
  // Rounds toward minus infinity, since plain integer division would cut toward zero and give a
  // month number below 1 for negative totals.
  const int64_t ny = total >= 0 ? total / 12 : -((-total + 11) / 12);
  const int nm = int(total - ny * 12) + 1;
  if (ny < 1 || ny > 9999) return std::nan("");
  // The day is held to the length of the target month, so 31 January 2024 plus one month is 29
  // February. Going back a month then gives 29 January, so steps cannot be undone exactly.
  const int nd = std::min(d, DaysInMonth(int(ny), nm));
  return SafeEncodeDate(int(ny), nm, nd) + time;
}
}  // namespace

// Minutes, hours and days have a fixed length and are simply added; months and years go through
// the calendar and can return NaN. An unlisted unit leaves T unchanged.
double IncTimeRange(double T, int64_t Count, TTimeRange Unit) {
  switch (Unit) {
    case tiaxrt_minutes: return T + double(Count) / kMinutesPerDay;
    case tiaxrt_hours: return T + double(Count) / kHoursPerDay;
    case tiaxrt_days: return T + double(Count);
    case tiaxrt_months: return IncMonths(T, Count);
    case tiaxrt_years: return IncMonths(T, 12 * Count);
    default: return T;
  }
}

// Cuts T down to the start of its unit. The small tolerance before the floor matters because 10:00
// stored as a fraction can come out as 9.9999999999 hours, which would otherwise be cut to 9:00.
double TruncTimeRange(double T, TTimeRange Unit) {
  if (!std::isfinite(T)) return T;
  switch (Unit) {
    case tiaxrt_minutes: return std::floor(T * kMinutesPerDay + kCutEpsilon) / kMinutesPerDay;
    case tiaxrt_hours: return std::floor(T * kHoursPerDay + kCutEpsilon) / kHoursPerDay;
    case tiaxrt_days: return DatePart(T);
    case tiaxrt_months:
    case tiaxrt_years: {
      int y, m, d;
      Ext_Str::DecodeDate(DatePart(T), y, m, d);
      return SafeEncodeDate(y, Unit == tiaxrt_years ? 1 : m, 1);
    }
    default: return T;
  }
}

// Uses average lengths, with 30.4375 being 365.25 / 12, so 2 months give 60.875 days. An unlisted
// unit counts as months here, whereas IncTimeRange and TruncTimeRange leave the time alone for it.
double TimeRangeDays(double Count, TTimeRange Unit) {
  switch (Unit) {
    case tiaxrt_minutes: return Count / kMinutesPerDay;
    case tiaxrt_hours: return Count / kHoursPerDay;
    case tiaxrt_days: return Count;
    case tiaxrt_years: return Count * 365.25;
    default: return Count * 30.4375;
  }
}

}  // namespace timeline

namespace {

// Relies on the order of the enumeration: a unit placed after tiaxrt_years would be treated as
// unknown and leave a relative range end unresolved.
bool RelativeUnitKnown(TTimeRange u) { return u <= tiaxrt_years; }

int YearOf(double T) {
  int y, m, d;
  Ext_Str::DecodeDate(std::floor(T), y, m, d);
  return y;
}

double FirstOfJanuary(int Year) { return timeline::SafeEncodeDate(Year, 1, 1); }

// The year rounded down to a multiple of n (toward minus infinity).
int32_t FloorYearToMultiple(int32_t Year, int n) {
  // For example 1987 with n = 20 gives 99 * 20 = 1980, and -1 with n = 10 gives -10, where plain
  // division would give 0.
  const int32_t q = Year >= 0 ? Year / n : -((-Year + n - 1) / n);
  return q * n;
}

}  // namespace

// ----------------------------------------------------------------------------- range

void TSClass_SDTimeAxisRange::InitProperties() {
  inherited::InitProperties();
  // The absolute defaults run from 1 January of the current year to 1 January of the next, so they
  // span exactly one year.
  const int year = YearOf(timeline::Now());
  InitProperty<TS_PropertyByte>(1);
  if (InitProperty<TS_PropertyDateTime>(2)) SetStartAbsolute(FirstOfJanuary(year));
  if (InitProperty<TS_PropertyByte>(3)) SetStartRelativeType(tiaxrt_months);
  if (InitProperty<TS_PropertyByte>(4)) SetStartRelative(3);
  InitProperty<TS_PropertyByte>(5);
  InitProperty<TS_PropertyByte>(6);
  if (InitProperty<TS_PropertyDateTime>(7)) SetEndAbsolute(FirstOfJanuary(year + 1));
  if (InitProperty<TS_PropertyByte>(8)) SetEndRelativeType(tiaxrt_months);
  if (InitProperty<TS_PropertyByte>(9)) SetEndRelative(3);
  InitProperty<TS_PropertyByte>(10);
}

String TSClass_SDTimeAxisRange::GetUserClassName() const { return GetMessage(3397); }

// Resolves the two ends in dependency order: absolute and "now" ends first, then a relative end
// measured from the other one. Returns true only for finite values with the end after the start.
// After the first check the outputs are written even when the result is false.
bool TSClass_SDTimeAxisRange::FinalStartEnd(double MinTimeStamp, double MaxTimeStamp, double& FinalStart,
                                            double& FinalEnd) const {
  const TTisType st = StartType(), et = EndType();
  // Two relative ends would each need the other as their base, so there is no answer and the
  // outputs stay untouched.
  if (st == tiaxt_relativ && et == tiaxt_relativ) return false;
  double s = MinTimeStamp, e = MaxTimeStamp;
  // A start "now" has no meaning of its own: it takes the data's start.
  if (st == tiaxt_absolut) s = StartAbsolute();
  if (et == tiaxt_absolut) e = EndAbsolute();
  if (et == tiaxt_now) e = timeline::Now();
  // Counts back from the end, which is already settled here. With the end on 15 May and 3 months
  // the start is 15 February, and rounding moves it to 1 February.
  if (st == tiaxt_relativ) {
    const TTimeRange u = StartRelativeType();
    if (RelativeUnitKnown(u)) {
      s = timeline::IncTimeRange(e, -int64_t(StartRelative()), u);
      if (StartRelativeRound()) s = timeline::TruncTimeRange(s, u);
    }
  }
  // Rounding goes outward, so the unit holding the end is shown whole: 10 January plus 3 months is
  // 10 April, cut to 1 April, then moved on to 1 May.
  if (et == tiaxt_relativ) {
    const TTimeRange u = EndRelativeType();
    if (RelativeUnitKnown(u)) {
      e = timeline::IncTimeRange(s, int64_t(EndRelative()), u);
      if (EndRelativeRound()) e = timeline::IncTimeRange(timeline::TruncTimeRange(e, u), 1, u);
    }
  }
  // Data with a single time has no width, so an automatic range is widened to 30 days around it.
  // With other range types equal ends make the range invalid.
  if (e == s && st == tiaxt_auto && et == tiaxt_auto) {
    s -= 15;
    e += 15;
  }
  FinalStart = s;
  FinalEnd = e;
  return std::isfinite(s) && std::isfinite(e) && e > s;
}

// Returns the width of the range in days. The validity result is not used, so a reversed range
// gives a negative number; callers must test for a value above 0.
double TSClass_SDTimeAxisRange::GetOutHorScale(double MinTimeStamp, double MaxTimeStamp) const {
  if (StartType() == tiaxt_relativ && EndType() == tiaxt_relativ) return 0;
  double s = 0, e = 0;
  FinalStartEnd(MinTimeStamp, MaxTimeStamp, s, e);
  const double span = e - s;
  return std::isfinite(span) ? span : 0;
}

bool TSClass_SDTimeAxisRange::CanCalulate(double MinTimeStamp, double MaxTimeStamp) const {
  double s = 0, e = 0;
  return FinalStartEnd(MinTimeStamp, MaxTimeStamp, s, e);
}

// ----------------------------------------------------------------------------- scale and text

void TSClass_SDTimeAxisScale::InitProperties() {
  inherited::InitProperties();
  // Ten main ticks divide the span into nine intervals, and one help division puts a single small
  // tick between two main ones.
  if (InitProperty<TS_PropertyByte>(1)) SetAnzahlHaupt(10);
  if (InitProperty<TS_PropertyByte>(2)) SetAnzahlTeil(1);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyByte>(4);
}

String TSClass_SDTimeAxisScale::GetUserClassName() const { return GetMessage(1281); }

void TSClass_SDTimeAxisText::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDoDraw(true);
  InitProperty<TS_PropertyByte>(2);
  if (InitProperty<TS_PropertyString>(3)) SetDateTimeFormat(u"DD.MM.YYYY");
  if (InitProperty<TS_PropertyByte>(4)) SetDoDrawStartEnd(true);
  if (InitProperty<TS_PropertyByte>(5)) SetRelativeMode(tiaxrt_days);
  InitProperty<TS_PropertyByte>(6);
  // The angle is in tenths of a degree, so labels are slanted at 315 degrees by default.
  if (InitStavixClass<TSClass_Font>(7, 1)) Font()->SetFontAngle(3150);
}

String TSClass_SDTimeAxisText::GetUserClassName() const { return GetMessage(1118); }
TSClass_Font* TSClass_SDTimeAxisText::Font() const { return GetChild<TSClass_Font>(7); }

// The setting belongs to the sibling scale object, so it is reached through the parent axis. A
// text object without a time axis as parent reports false.
bool TSClass_SDTimeAxisText::IsLogScale() const {
  const auto* axis = ParentStavix ? ParentStavix->As<TSClass_SDTimeLineAxis>() : nullptr;
  return axis && axis->AxisScale() && axis->AxisScale()->LogScale();
}

// ----------------------------------------------------------------------------- time axis

namespace {

// Step is the nominal tick distance in days. UsesStepper tells whether several of these steps may
// be joined into one tick distance.
struct TRounderRow {
  double Step;
  bool UsesStepper;
};

// Indexed by TTimeAxisRounder and sorted from coarse to fine. CalculateDrawing takes the first
// step below the wanted interval, so a row out of order would hide finer ones.
constexpr TRounderRow kRounders[] = {
    {36500, false}, {18250, false}, {7300, false}, {3650, false},       {1780, false},     {730, false},
    {365, true},    {30, true},     {15, false},   {1, true},           {0.5, false},      {1.0 / 24, true},
    {1.0 / 48, false}, {1.0 / 1440, true}};
// Stops the build when a rounder is added to the end of the enumeration without a row here.
static_assert(std::size(kRounders) == tar_Minute + 1);

// Year multiples for the rounders from tar_Years100 to tar_Years2, indexed by the rounder itself,
// so the order must follow the enumeration.
constexpr int kYearsOf[] = {100, 50, 20, 10, 5, 2};

// Tick lengths and label distances in page units.
constexpr int32_t kTimeMainTick = 20;
constexpr int32_t kTimeHelpTick = 10;
constexpr int32_t kTimeLabelGap = 30;
constexpr int32_t kTimeLabelRightKeepOff = 40;
// The field of the link-map row that holds a tick's date.
constexpr char16_t kTickDateField[] = u"%PORTAL_TIMEAXIS_TICKDATETIME";
// The most ticks one axis draws: a stored tick count of a fine unit over a
// long range gives no more.
constexpr int32_t kMaxTimeTicks = 5000;

// The sign is dropped, so a tick shortly before the start shows a positive number. Decimals are
// held to 0 to 15.
String ElapsedText(double Value, int Decimals) {
  return Ext_Str::FloatToLocalStrFixed(std::clamp(Decimals, 0, 15), std::fabs(Value));
}

}  // namespace

void TSClass_SDTimeLineAxis::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_SDTimeAxisRange>(2, 1);
  InitStavixClass<TSClass_SDTimeAxisScale>(3, 2);
  InitStavixClass<TSClass_SDTimeAxisText>(4, 3);
  InitProperty<TS_PropertyByte>(5);
  InitStavixClass<TSClass_SLConditionLinks>(6);
}

String TSClass_SDTimeLineAxis::GetUserClassName() const { return GetMessage(3371); }
std::vector<TS_Stavix*> TSClass_SDTimeLineAxis::EditorChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  for (TS_Stavix* child : {static_cast<TS_Stavix*>(AxisRange()), static_cast<TS_Stavix*>(AxisScale()),
                           static_cast<TS_Stavix*>(AxisText())})
    if (child) nodes.push_back(child);
  // Links are offered in the editor only when the graphic element around the axis has the portal
  // enabled.
  const TSClass_GraphicElementar* element = ParentGraphicElementar(*this);
  if (element && element->PortalEnabled())
    if (TS_Stavix* links = ConditionLinks()) nodes.push_back(links);
  return nodes;
}

void TSClass_SDTimeLineAxis::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

TSClass_SLConditionLinks* TSClass_SDTimeLineAxis::ConditionLinks() const {
  return GetChild<TSClass_SLConditionLinks>(6);
}

// Fills the fields that GetBetterTickDate and the drawing read. When a child object is missing or
// the range is invalid, the values of the previous calculation remain.
void TSClass_SDTimeLineAxis::CalculateDrawing(double MinAutoValue, double MaxAutoValue) {
  const TSClass_SDTimeAxisRange* range = AxisRange();
  const TSClass_SDTimeAxisScale* scale = AxisScale();
  const TSClass_SDTimeAxisText* text = AxisText();
  if (!range || !scale || !text) return;
  double s = 0, e = 0;
  if (!range->FinalStartEnd(MinAutoValue, MaxAutoValue, s, e)) return;
  StartValue = s;
  EndValue = e;
  const double span = e - s;
  // One main tick or none: the interval is the whole span.
  const double interval = scale->AnzahlHaupt() > 1 ? span / (scale->AnzahlHaupt() - 1) : span;
  // Minutes also serve as the fallback when the interval is shorter than every step in the table.
  TTimeAxisRounder r = tar_Minute;
  // Relative labels count in the unit the user chose, so that unit fixes the rounder whatever the
  // interval, and Stepper then thins out the ticks.
  if (text->TextMode() == tatm_relative) {
    switch (text->RelativeMode()) {
      case tiaxrt_minutes: r = tar_Minute; break;
      case tiaxrt_hours: r = tar_Hour; break;
      case tiaxrt_months: r = tar_Month; break;
      case tiaxrt_years: r = tar_Year; break;
      default: r = tar_Day; break;
    }
  } else {
    for (int i = 0; i <= tar_Minute; ++i)
      if (kRounders[i].Step < interval) {
        r = TTimeAxisRounder(i);
        break;
      }
  }
  AxisRounder = r;
  const TRounderRow& row = kRounders[r];
  Stepper = 1;
  // A year with 10 main ticks has an interval of 365 / 9 = 40.6 days, so the 30-day step is chosen
  // and Stepper is 1. In relative days the step is 1 and Stepper becomes 41. The lower limit of 1
  // keeps the division for EndCounter away from zero.
  if (row.UsesStepper) Stepper = std::max<int32_t>(1, RoundHalfEven(interval / row.Step));
  // Continuing the example of the year, one help division gives 1 * 30 / 2 = 15 days.
  HelpStep = Stepper * row.Step / (scale->AnzahlTeil() + 1);
  // The count is an estimate from nominal lengths, here 365 / 30 = 12.2, rounded to 12, plus 1.
  // Surplus ticks do no harm because positions beyond the axis are not drawn.
  EndCounter = std::min<int32_t>(RoundHalfEven(span / (Stepper * row.Step)) + 1, kMaxTimeTicks);
}

// Gives the date of main tick I, cut to a natural boundary such as the first of a month, and its
// label. Because of the cut, tick 0 may lie before StartValue. Returns NaN with an empty label for
// a date outside the calendar.
double TSClass_SDTimeLineAxis::GetBetterTickDate(int32_t I, String& TickText) const {
  TickText.clear();
  const TSClass_SDTimeAxisText* text = AxisText();
  const double S = StartValue;
  const int64_t k = Stepper;
  const int32_t h = I / 2;
  const bool odd = (I % 2) != 0;
  double d = std::nan("");
  double elapsed = 0;  // in the label's unit
  bool halfUnit = false;
  switch (AxisRounder) {
    case tar_Years100:
    case tar_Years50:
    case tar_Years20:
    case tar_Years10:
    case tar_Years5:
    case tar_Years2: {
      const int n = kYearsOf[AxisRounder];
      // Calculated in 64 bits so that a high tick number cannot overflow before the year check.
      // With a start in 1987 and n = 20, tick 0 falls on 1980 and tick 1 on 2007 cut to 2000.
      const int64_t y = int64_t(YearOf(S)) + int64_t(n) * k * I;
      if (y >= 1 && y <= 9999) d = FirstOfJanuary(FloorYearToMultiple(int32_t(y), n));
      elapsed = (d - S) / 365.25;
      break;
    }
    case tar_Year: {
      const int64_t y = int64_t(YearOf(S)) + k * I;
      if (y >= 1 && y <= 9999) d = FirstOfJanuary(int32_t(y));
      elapsed = (d - S) / 365.25;
      break;
    }
    case tar_Month:
      // Adding first and cutting afterwards skips no month: from 31 January one month leads to the
      // end of February and then to 1 February.
      d = timeline::TruncTimeRange(timeline::IncTimeRange(S, k * I, tiaxrt_months), tiaxrt_months);
      elapsed = (d - S) / 30.4375;
      break;
    case tar_HalfMonth: {
      const double m = timeline::TruncTimeRange(timeline::IncTimeRange(S, h, tiaxrt_months), tiaxrt_months);
      // Even ticks stand on the 1st and odd ticks on the 15th, since 14 days are added to the
      // first of the month.
      d = odd ? m + 14 : m;
      elapsed = h;
      halfUnit = true;
      break;
    }
    case tar_Day:
      d = std::floor(S + double(k * I));
      elapsed = d - S;
      break;
    case tar_HalfDay: {
      const double day = std::floor(S + h);
      d = odd ? day : day + 0.5;
      elapsed = h;
      halfUnit = true;
      break;
    }
    case tar_Hour:
      d = timeline::TruncTimeRange(S + double(k * I) / 24.0, tiaxrt_hours);
      elapsed = (d - S) * 24;
      break;
    case tar_HalfHour: {
      const double hour = timeline::TruncTimeRange(S + double(h) / 24.0, tiaxrt_hours);
      d = odd ? hour : hour + 1.0 / 48;
      elapsed = h;
      halfUnit = true;
      break;
    }
    case tar_Minute:
      d = timeline::TruncTimeRange(S + double(k * I) / 1440.0, tiaxrt_minutes);
      elapsed = (d - S) * 1440;
      break;
  }
  // Dates beyond the calendar's years are skipped.
  if (!std::isfinite(d) || d >= FirstOfJanuary(9999) + 365 || d < FirstOfJanuary(1)) return std::nan("");
  // The relative label is the distance from the start in the chosen unit; otherwise the date is
  // written in the user's format. Without a text object the label stays empty.
  if (text && text->TextMode() == tatm_relative)
    TickText = halfUnit ? Ext_Str::FloatToDotStrFixed(0, std::abs(h)) : ElapsedText(elapsed, text->Decimals());
  else if (text)
    TickText = Ext_Str::FormatDateTime(text->DateTimeFormat(), d);
  return d;
}

// Measures one sample label to estimate the room labels need, without calculating the ticks. Both
// sizes are 0 when there is no font.
void TSClass_SDTimeLineAxis::GetTextExtend(const TWO_System& World, double MinAutoValue, double MaxAutoValue,
                                           int32_t& AW, int32_t& AH) {
  AW = AH = 0;
  TSClass_SDTimeAxisText* text = AxisText();
  TSClass_Font* font = text ? text->Font() : nullptr;
  if (!font) return;
  String sample;
  if (text->TextMode() == tatm_relative) {
    double s = 0, e = 0;
    if (AxisRange()) AxisRange()->FinalStartEnd(MinAutoValue, MaxAutoValue, s, e);
    const double days = e - s;
    double units = days;
    switch (text->RelativeMode()) {
      case tiaxrt_hours: units = days * 24; break;
      case tiaxrt_months: units = days / 30.4375; break;
      case tiaxrt_years: units = days / 365.25; break;
      case tiaxrt_minutes: units = days * 1440; break;
      default: break;
    }
    // For 365 days in months this is 11.99, cut to 11, and with two decimals the sample becomes
    // "11.00". A range that cannot be resolved may leave a non-finite span, which is measured as
    // 0.
    const double whole = std::isfinite(units) ? std::trunc(units) : 0;
    sample = Ext_Str::FloatToDotStrFixed(0, whole);
    sample += u'.';
    sample += String(text->Decimals(), u'0');
  } else {
    sample = Ext_Str::FormatDateTime(text->DateTimeFormat(), timeline::Now());
  }
  font->GetTextExtendAngle(&World, sample, AW, AH);
}

// Serves two passes. Without LinkMapItems it draws; with them it draws nothing and adds one
// clickable area for each label that has a valid link. Both passes run the same placement code, so
// areas and labels match.
void TSClass_SDTimeLineAxis::HandleCalcAndDraw(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                               const TWO_System& World, const TWO_System& ChartWorld,
                                               TSL_DrawOptions& DrawOpt, TSClass_LinkMapItems* LinkMapItems,
                                               const std::vector<String>* ObjectIDList) {
  TSClass_SLConditionLinks* links = ConditionLinks();
  if (LinkMapItems && (!links || links->Count() == 0)) return;
  auto* chart = static_cast<TSClass_DrawSDChart*>(GetParentClass(TSClass_DrawSDChart::StaticClassInfo()));
  if (!chart || !AxisRange() || !AxisScale() || !AxisText()) return;
  double minStamp = 0, maxStamp = 0;
  chart->TimeLineTimeStamps(minStamp, maxStamp);
  const double span = AxisRange()->GetOutHorScale(minStamp, maxStamp);
  // The span is the divisor for the linear tick positions below, so an empty or reversed range
  // ends here.
  if (!(span > 0)) return;
  CalculateDrawing(minStamp, maxStamp);
  TSClass_SDTimeAxisText& text = *AxisText();
  const TSClass_SDTimeAxisScale& scale = *AxisScale();
  const TSClass_SDChartParams* params = chart->SDChartParams();
  const TSClass_SDChartTemplate* tmpl = params ? params->ChartTemplate() : nullptr;
  const TSClass_Line* contour = tmpl ? tmpl->Contour() : nullptr;
  const TSClass_Line* mainGrid = tmpl ? tmpl->MainDivisions() : nullptr;
  const TSClass_Line* helpGrid = tmpl ? tmpl->HelpDivisions() : nullptr;
  TChartText label(*chart, text.Font());
  const uint8_t layer = chart->Layer();
  const bool linkPass = LinkMapItems != nullptr;
  // Mirroring applies to the logarithmic scale only: a tick at 0.25 is then drawn at 0.75.
  const bool mirror = scale.LogScale() && scale.Spiegel();
  const int32_t yBase = ChartWorld.ConWY(0), yTop = ChartWorld.ConWY(1);
  const int32_t xRight = ChartWorld.ConWX(1);

  // The link of the labels: its portal page gets the request's objects for
  // the pass and loses them afterwards.
  TSClass_SLConditionLink* firstLink = linkPass ? links->Item(0) : nullptr;
  TSClass_SLLink* slLink = firstLink ? firstLink->SLLink() : nullptr;
  TSClass_SLGetPortalPage* portalPage = slLink ? slLink->LinkGetPortalPage() : nullptr;
  if (portalPage && ObjectIDList) portalPage->SetObjectIDsFromList(*ObjectIDList);
  StavixPtr<TSClass_Table> tickRow;
  // One record is enough for the whole pass, as its date is overwritten before each label's link
  // is evaluated.
  if (linkPass) {
    tickRow = TS_Stavix::CreateRoot<TSClass_Table>();
    tickRow->FieldDefs()->AddField(kTickDateField, u"C", 30, 0);
    // Record macros with a leading "%" name calculated variables here: the
    // row carries the date under the name without it too.
    tickRow->FieldDefs()->AddField(String(kTickDateField).substr(1), u"C", 30, 0);
    tickRow->AppendRecord();
  }
  TLTO_CalculatedLocTypeVars vars;
  TSL_PageInformation page;
  TSLLinkContext context;
  if (linkPass) chart->PORTAL_LinkContext(vars, page, context);

  // Takes a position from 0 to 1 along the axis and returns false outside it, which also
  // suppresses the label. A negative length asks for a grid line over the full chart height. In
  // the link pass, or without a line, just the range check takes effect.
  auto tickLine = [&](const TSClass_Line* line, double p, int32_t length) {
    if (p < 0 || p > 1) return false;
    if (linkPass || !line) return true;
    const int32_t x = ChartWorld.ConWX(mirror ? 1 - p : p);
    line->DrawWorld(DrawDC, ParentClass, World, layer, x, yBase, x, length < 0 ? yTop : yBase + length);
    return true;
  };
  // The labels written so far, at their x: an inner label that would cover
  // one of them is left out (the start and end labels come first, so they
  // stay). Labels of a turned font lie parallel: they cover each other only
  // where their rectangles meet and their distance across the text is less
  // than a line.
  std::vector<std::pair<TRect, int32_t>> written;
  TSClass_Font* labelFont = text.Font();
  // Converts tenths of a degree to radians, with acos(-1) as pi.
  const double angle = labelFont ? labelFont->FontAngle() / 10.0 * std::acos(-1.0) / 180.0 : 0;
  const int32_t lineHigh = labelFont && text.DoDraw() ? labelFont->GetLineHighWorld(World) : 0;
  auto coversWritten = [&](const TRect& r, int32_t x) {
    // The corners are ordered before comparing, so the test does not depend on which way the
    // page's axes run. Edges that merely touch do not count as meeting.
    const auto lo = [](int32_t a, int32_t b) { return std::min(a, b); };
    const auto hi = [](int32_t a, int32_t b) { return std::max(a, b); };
    for (const auto& [w, wx] : written) {
      const bool meet = hi(r.Left, r.Right) > lo(w.Left, w.Right) && hi(w.Left, w.Right) > lo(r.Left, r.Right) &&
                        hi(r.Top, r.Bottom) > lo(w.Top, w.Bottom) && hi(w.Top, w.Bottom) > lo(r.Top, r.Bottom);
      // At 315 degrees, labels 50 units apart are 50 * 0.707 = 35 units apart across the text, so
      // they collide with a line height of 40 but not with 30. For level text the sine is 0 and
      // the rectangles alone decide.
      if (meet && std::abs((x - wx) * std::sin(angle)) < lineHigh) return true;
    }
    return false;
  };
  // Places the tick, its label and its main grid line. The inner flag is false for the start and
  // end labels, which exempts them from the checks that leave out a label.
  auto mainTick = [&](double p, double date, const String& t, bool inner) {
    if (!tickLine(contour, p, kTimeMainTick)) return;
    const double drawnP = mirror ? 1 - p : p;
    const int32_t x = ChartWorld.ConWX(drawnP);
    const bool startEndLabelled = text.FinalDrawStartEnd();
    // Inner labels close to the right edge make room for the end label, but only when that label
    // is drawn.
    bool keepOff = inner && startEndLabelled && x > xRight - kTimeLabelRightKeepOff;
    TRect r{};
    if (text.DoDraw() && !keepOff) {
      // This call has no device context and only measures. The rectangle is needed in both passes,
      // for the collision test and as the link area.
      r = label.OutFontAlign(nullptr, nullptr, World, DrawOpt, x, yBase + kTimeLabelGap, t, true);
      keepOff = inner && coversWritten(r, x);
      if (!keepOff) written.emplace_back(r, x);
    }
    if (text.DoDraw() && !keepOff) {
      if (!linkPass) {
        label.OutFontAlign(DrawDC, ParentClass, World, DrawOpt, x, yBase + kTimeLabelGap, t, false);
      } else if (slLink) {
        tickRow->GetRecord(0)->SetValue(0, Ext_Str::DateTimeToDMYStr(date));
        tickRow->GetRecord(0)->SetValue(1, Ext_Str::DateTimeToDMYStr(date));
        TSLLinkParams lp;
        const String objectID = ObjectIDList && !ObjectIDList->empty() ? ObjectIDList->front() : String();
        // The area is added only when the link yields parameters for this date; the first object
        // of the request stands for the whole list.
        if (slLink->GetLinkParams(lp, objectID, tickRow->TableStructure(), tickRow->GetRecord(0), nullptr, context)) {
          TSClass_LinkMapItem* item = LinkMapItems->AddItem(World.ConWX(r.Left), World.ConWY(r.Top),
                                                            World.ConWX(r.Right), World.ConWY(r.Bottom));
          item->SetStavixServiceAction(lp.Action);
          item->SetURLParams(lp.Params);
          item->SetHREFMacro(lp.HREFMacro);
          item->SetHintText(String());
        }
      }
    }
    // Reached even when the label was left out, so the grid stays regular where labels are
    // crowded.
    tickLine(mainGrid, p, -1);
  };

  if (text.FinalDrawStartEnd()) {
    mainTick(0, StartValue, Ext_Str::FormatDateTime(text.DateTimeFormat(), StartValue), false);
    mainTick(1, EndValue, Ext_Str::FormatDateTime(text.DateTimeFormat(), EndValue), false);
  }
  const bool skipEnds = text.FinalDrawStartEnd();
  const uint8_t teil = scale.AnzahlTeil();
  // The offset function gives the distance of help tick j from its main tick, which lets the
  // linear and the logarithmic scale share this loop.
  auto minorTicks = [&](double p, auto&& offset) {
    for (int j = 1; j <= teil; ++j) {
      const double q = p + offset(j);
      tickLine(contour, q, kTimeHelpTick);
      tickLine(helpGrid, q, -1);
    }
  };
  if (!scale.LogScale()) {
    // Main ticks before the start are not drawn, but their help ticks may be: with a start on 15
    // January, the tick of 1 January is outside while its help tick 15 days later falls on the
    // 16th.
    for (int32_t I = -1; I <= EndCounter; ++I) {
      String t;
      const double d = GetBetterTickDate(I, t);
      if (!std::isfinite(d)) continue;
      const double p = (d - StartValue) / span;
      // A tick exactly on an end was already drawn with the start and end labels and must not be
      // drawn twice.
      if (!(skipEnds && (p == 0 || p == 1))) mainTick(p, d, t, true);
      minorTicks(p, [&](int j) { return HelpStep * j / span; });
    }
  } else {
    // Main ticks stand at powers of ten of the days since the start. With 4 main ticks f is 100,
    // so a span of 100 days gives a denominator of log10(10000) = 4, and 0.1, 1, 10 and 100 days
    // land at 0.25, 0.5, 0.75 and 1.
    const double f = scale.AnzahlHaupt() > 2 ? std::pow(10.0, scale.AnzahlHaupt() - 2) : 1.0;
    const double denominator = std::log10(span * f);
    // The denominator is 0 when span * f is exactly 1, and the positions could not be divided by
    // it.
    if (denominator != 0 && std::isfinite(denominator)) {
      // With one help division the tick stands at 5 tenths of the decade, log10(5) / 4 = 0.175 in
      // the example above.
      auto logOffset = [&](int j) { return std::log10(j * 10.0 / (teil + 1)) / denominator; };
      // The loop below starts with the end of the first decade, so the help ticks from the axis
      // start up to there need their own call.
      minorTicks(0, logOffset);
      // High powers may overflow to infinity; their positions are then infinite too and tickLine
      // rejects them.
      for (int32_t i = 1; i <= EndCounter + 1; ++i) {
        const double v = std::pow(10.0, i) / f;
        const double p = std::log10(v * f) / denominator;
        if (!(skipEnds && (p == 0 || p == 1))) mainTick(p, StartValue + v, Ext_Str::FloatToDotStrGeneral(v), true);
        minorTicks(p, logOffset);
      }
    }
  }
  // Nothing returns between setting the objects and this reset. A new early exit in that stretch
  // must clear the list as well.
  if (portalPage && ObjectIDList) portalPage->SetObjectIDsFromList({});
}

// ----------------------------------------------------------------------------- value axes and chart

void TSClass_SDTimeLineYAxis::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawAxis(true);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyString>(3);
  if (InitStavixClass<TSClass_ValueAxisParams>(4)) AxisParams()->PrepareForCharts();
}

String TSClass_SDTimeLineYAxis::GetUserClassName() const {
  // Left and right axis share this class, and only the slot in the parent tells them apart: child
  // 2 is the left one. An axis without a parent takes the name of the right one.
  return GetMessage(ParentStavix && ParentStavix->GetChild(2) == this ? 3372 : 3373);
}

int32_t TSClass_SDTimeLineYAxis::GetClassImageIndex() const {
  return ParentStavix && ParentStavix->GetChild(2) == this ? 7 : 135;
}

TSClass_ValueAxisParams* TSClass_SDTimeLineYAxis::AxisParams() const { return GetChild<TSClass_ValueAxisParams>(4); }

void TSClass_SDTimeLineYAxis::SetForStackPercent(bool AGetOldScale) {
  if (TSClass_ValueAxisParams* p = AxisParams()) p->SetForStackPercent(AGetOldScale);
}

void TSClass_SDTimeLineChart::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SDTimeLineAxis>(1, 1);
  // Only the left axis gets its ticks switched on here; the right one keeps the default of its
  // class.
  if (InitStavixClass<TSClass_SDTimeLineYAxis>(2, 2)) LeftYAxis()->SetDrawTicks(true);
  InitStavixClass<TSClass_SDTimeLineYAxis>(3, 3);
}

String TSClass_SDTimeLineChart::GetUserClassName() const { return GetMessage(6209); }

void TSClass_SDTimeLineChart::SetYAxisScaleForStackPercent(bool AGetOldScale) {
  for (TSClass_SDTimeLineYAxis* y : {LeftYAxis(), RightYAxis()})
    if (y) y->SetForStackPercent(AGetOldScale);
}

void AddSDTimeLineChartClasses() {
  // Repeated or simultaneous calls register the classes a single time, and a concurrent caller
  // waits until registration is complete.
  static std::once_flag once;
  std::call_once(once, [] {
    // The y axes hold a value-axis object as a child, so those classes are registered along with
    // the ones of this chart.
    AddValueAxisClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_SDTimeAxisRange::StaticClassInfo(), &TSClass_SDTimeAxisScale::StaticClassInfo(),
          &TSClass_SDTimeAxisText::StaticClassInfo(), &TSClass_SDTimeLineAxis::StaticClassInfo(),
          &TSClass_SDTimeLineYAxis::StaticClassInfo(), &TSClass_SDTimeLineChart::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

}  // namespace stavix
