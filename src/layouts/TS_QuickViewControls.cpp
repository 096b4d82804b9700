/*
 * Implements the quick-view controls, small objects that each hold one group of display settings,
 * such as a scale, a time range or an axis, and some of which can be filled from the text values
 * of a web request. InitProperties creates a control's numbered items and their defaults,
 * GetPortalParameterInfo tells which request values it takes, and AssignPortalParams reads those
 * values through the shared Request helpers. Text that cannot be read usually ends in a request
 * error. AddQuickViewControlClasses registers the classes and hands out a catalogue object,
 * through which portal links look up a control's name and parameters by class id.
 */
#include "layouts/TS_QuickViewControls.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "core/Variant.h"
#include "graphics/TS_SLQLSettings.h"
#include "model/TS_ObjectTypeDefinitions.h"

namespace stavix {

// The second name is the base recorded in the class information. The axis classes name their
// shared bases here, and InheritsFrom has to reach TSClass_QVC_Elementar through them, or the
// lookups by class id would refuse them. A class added here also belongs in the list in
// AddQuickViewControlClasses.
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_ScaleParamsVerScale, TSClass_QVC_Elementar)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_ScaleParamsHorScale, TSClass_QVC_Elementar)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_MFrameStartElevation, TSClass_QVC_Elementar)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_ListComparison, TSClass_QVC_Elementar)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_MesProgram, TSClass_QVC_Elementar)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_SelectionSelElement, TSClass_QVC_Elementar)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_TimeLineStartRelative, TSClass_QVC_Elementar)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_TimeLineAxisRange, TSClass_QVC_Elementar)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_TimeLineTimeAxisScale, TSClass_QVC_Elementar)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_TimeLine_Wizzard, TSClass_QVC_Elementar)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_AxisParamBase, TSClass_QVC_Elementar)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_TimeLineLeftAxisParam, TSClass_QVC_AxisParamBase)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_TimeLineRightAxisParam, TSClass_QVC_AxisParamBase)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_XAxisParam, TSClass_QVC_AxisParamBase)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_YAxisParam, TSClass_QVC_AxisParamBase)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_AxisRangeBase, TSClass_QVC_Elementar)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_XAxisRange, TSClass_QVC_AxisRangeBase)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_YAxisRange, TSClass_QVC_AxisRangeBase)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_AxisScale, TSClass_QVC_Elementar)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_XAxisScale, TSClass_QVC_AxisScale)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_YAxisScale, TSClass_QVC_AxisScale)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_TimeLineYAxisScaleLeft, TSClass_QVC_AxisScale)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_TimeLineYAxisScaleRight, TSClass_QVC_AxisScale)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_Coordinates, TSClass_QVC_Elementar)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_Layers, TSClass_QVC_Elementar)

namespace {

// The class id of the time-line series collection (its class is built with the charts).
constexpr uint16_t kClassIdSDTimeLineSeries = 381;

// The catalogue of control classes that portal links describe their
// quick-view settings by.
class TQuickViewClassCatalogue final : public ISLQuickViewClassCatalogue {
 public:
  // Info is left untouched when the result is false. The inheritance test is the same as in
  // QVC_GetClassPortalInfo, so its -1 answer for foreign classes does not reach ParamCount. The
  // image index is asked for because the function requires it, and is then dropped.
  bool FindQuickViewClass(uint16_t ClassID, TSLQuickViewClassInfo& Info) const override {
    const TS_ClassInfo* cls = GetStavixClass(ClassID);
    if (!cls || !cls->InheritsFrom(TSClass_QVC_Elementar::StaticClassInfo())) return false;
    std::vector<String> descriptions;
    String name;
    int32_t image = -1;
    Info.ParamCount = QVC_GetClassPortalInfo(ClassID, &descriptions, name, image);
    Info.UserName = name;
    Info.ParamDescriptions = std::move(descriptions);
    return true;
  }
};

}  // namespace

void AddQuickViewControlClasses() {
  // Repeated or simultaneous calls register the classes once; if the registration throws, the next
  // call tries again.
  static std::once_flag once;
  std::call_once(once, [] {
    AddTextQuickViewControlClasses();
    for (const TS_ClassInfo* cls : {&TSClass_QVC_ScaleParamsVerScale::StaticClassInfo(),
                                    &TSClass_QVC_ScaleParamsHorScale::StaticClassInfo(),
                                    &TSClass_QVC_MFrameStartElevation::StaticClassInfo(),
                                    &TSClass_QVC_ListComparison::StaticClassInfo(),
                                    &TSClass_QVC_MesProgram::StaticClassInfo(),
                                    &TSClass_QVC_SelectionSelElement::StaticClassInfo(),
                                    &TSClass_QVC_TimeLineStartRelative::StaticClassInfo(),
                                    &TSClass_QVC_TimeLineAxisRange::StaticClassInfo(),
                                    &TSClass_QVC_TimeLineTimeAxisScale::StaticClassInfo(),
                                    &TSClass_QVC_TimeLine_Wizzard::StaticClassInfo(),
                                    &TSClass_QVC_AxisParamBase::StaticClassInfo(),
                                    &TSClass_QVC_TimeLineLeftAxisParam::StaticClassInfo(),
                                    &TSClass_QVC_TimeLineRightAxisParam::StaticClassInfo(),
                                    &TSClass_QVC_XAxisParam::StaticClassInfo(),
                                    &TSClass_QVC_YAxisParam::StaticClassInfo(),
                                    &TSClass_QVC_AxisRangeBase::StaticClassInfo(),
                                    &TSClass_QVC_XAxisRange::StaticClassInfo(),
                                    &TSClass_QVC_YAxisRange::StaticClassInfo(),
                                    &TSClass_QVC_AxisScale::StaticClassInfo(),
                                    &TSClass_QVC_XAxisScale::StaticClassInfo(),
                                    &TSClass_QVC_YAxisScale::StaticClassInfo(),
                                    &TSClass_QVC_TimeLineYAxisScaleLeft::StaticClassInfo(),
                                    &TSClass_QVC_TimeLineYAxisScaleRight::StaticClassInfo(),
                                    &TSClass_QVC_Coordinates::StaticClassInfo(),
                                    &TSClass_QVC_Layers::StaticClassInfo()})
      AddImplementedClass(*cls);
    // Static because only its address is handed over: the object has to outlive this call.
    static const TQuickViewClassCatalogue catalogue;
    SetSLQuickViewClassCatalogue(&catalogue);
  });
}

// ----------------------------------------------------------------------------- class descriptions

int32_t QVC_GetClassPortalInfo(uint16_t ClassID, std::vector<String>* Descriptions, String& UserClassName,
                               int32_t& ImageIndex) {
  // An id without a class, or with a class that is not a quick-view control, gives -1 and a
  // message text as the name, so callers can tell it from a real parameter count. Descriptions is
  // not touched in that case.
  const TS_ClassInfo* cls = GetStavixClass(ClassID);
  if (!cls || !cls->InheritsFrom(TSClass_QVC_Elementar::StaticClassInfo())) {
    UserClassName = GetMessage(2893);
    ImageIndex = -1;
    return -1;
  }
  // Name, image and parameters are answered by an object, not by the class information, so a
  // temporary one is created and released on return. The static_cast relies on the InheritsFrom
  // test above.
  StavixPtr<TS_Stavix> instance = TS_Stavix::CreateRoot(*cls);
  const auto* control = static_cast<const TSClass_QVC_Elementar*>(instance.get());
  UserClassName = control->GetUserClassName();
  ImageIndex = control->GetClassImageIndex();
  return control->GetPortalParameterInfo(Descriptions);
}

// ----------------------------------------------------------------------------- reading request values

namespace {

// A request value the control cannot read: the request fails as a request error.
[[noreturn]] void RequestValueError(const TSClass_QVC_Elementar& Control, const String& Value) {
  throw EStavixError::CreateResFmt(61144, TStavixErrorCategorie::EC_WebService_URL_Error,
                                   {Value, Control.GetUserClassName()});
}

// For requests with too few values: the message names the control and the number of values it
// needs. Like RequestValueError it does not return, so callers may index the values right after
// their size check.
[[noreturn]] void RequestValueCountError(const TSClass_QVC_Elementar& Control, int32_t Needed) {
  throw EStavixError::CreateResFmt(61145, TStavixErrorCategorie::EC_WebService_URL_Error,
                                   {Control.GetUserClassName(), Variant::FromInt32(Needed)});
}

// The value as a whole number in [Low, High]; a request error otherwise.
int64_t RequestInteger(const TSClass_QVC_Elementar& Control, const String& Value, int64_t Low, int64_t High) {
  // Both bounds are inclusive. With bounds 1 and 65535, " 250 " gives 250 while "0" and "1:100"
  // fail. Reading into 64 bits first means that 4294967297 is refused by the range test instead of
  // wrapping to 1 in a caller's narrower cast. The error quotes the text as it was sent,
  // untrimmed.
  int64_t v = 0;
  if (!TryStrToInt64(Ext_Str::Trim(Value), v) || v < Low || v > High) RequestValueError(Control, Value);
  return v;
}

// A finite number of request text (commas taken as decimal points, blanks trimmed).
bool RequestNumber(const String& Value, double& Number) {
  // Reports failure by its result because callers react differently: RequestDateTime goes on to
  // try a date text, while TSClass_QVC_Coordinates keeps its old value. Number is written on
  // success only, and infinities and NaN count as failures.
  bool ok = false;
  const double v = Ext_Str::TextToFloatCheck(Value, ok);
  if (!ok || !std::isfinite(v)) return false;
  Number = v;
  return true;
}

// The date-time range the date helpers work in: 1 January 1 to 31 December 9999.
constexpr double kFirstDateTime = -693593.0;
// An exclusive bound: day 2958465 is 31 December 9999, so 2958465.99 still passes and 2958466 does
// not.
constexpr double kLastDateTime = 2958466.0;

// A time value: a date-time number, else a date text cut by fixed positions
// ("dd.mm.yyyy", with a time only when longer: " hh:nn:ss.zzz").
double RequestDateTime(const TSClass_QVC_Elementar& Control, const String& Value) {
  // The number is tried first: "45000,5" is day 45000 at noon, that is 15.03.2023 12:00. Anything
  // else goes to the date reader, whose EConvertError is turned into a request error here. The
  // range test below applies to both forms.
  double v = 0;
  if (!RequestNumber(Value, v)) {
    try {
      v = Ext_Str::DMYStrToDateTime(Value);
    } catch (const EConvertError&) {
      RequestValueError(Control, Value);
    }
  }
  if (v < kFirstDateTime || v >= kLastDateTime) RequestValueError(Control, Value);
  return v;
}

// A null list is allowed, for callers that want the parameter count alone; the other
// GetPortalParameterInfo methods here follow the same rule.
void ScaleParameterInfo(const TSClass_QVC_Elementar& Control, std::vector<String>* AList) {
  if (AList) AList->push_back(Control.GetUserClassName());
}

// The vertical scales a request may ask for: 1:1 to 1:1,000,000. Below 1
// nothing can be drawn; at the largest an A4 page already spans 270 km of
// depth, so any larger number draws every borehole as one line.
constexpr int64_t kRequestVerScaleMax = 1000000;
// The horizontal scale of a well drawing is kept in 16 bits.
constexpr int64_t kRequestHorScaleMax = 65535;

// Zero and negative scales are refused by the lower bound 1. Both limits above fit into 32 bits,
// so the cast loses nothing.
uint32_t RequestScale(const TSClass_QVC_Elementar& Control, const String& Value, int64_t Max) {
  return uint32_t(RequestInteger(Control, Value, 1, Max));
}

// Description "A" with a kind message reading "B" gives "A (B)".
String WithKind(const String& Description, uint16_t KindMessage) {
  return Description + u" (" + GetMessage(KindMessage) + u")";
}

}  // namespace

// ----------------------------------------------------------------------------- scales

void TSClass_QVC_ScaleParamsVerScale::InitProperties() {
  inherited::InitProperties();
  // The default is set only when InitProperty returns true, a pattern all controls here follow.
  // The numbers are the keys of the items: GetFreeLines, for example, reads a series by them, so
  // renumbering would change what such readers get.
  if (InitProperty<TS_PropertyWord32>(1)) SetScale(100);
  InitProperty<TS_PropertyString>(2);
}


int32_t TSClass_QVC_ScaleParamsVerScale::GetPortalParameterInfo(std::vector<String>* AList) const {
  ScaleParameterInfo(*this, AList);
  return 1;
}

void TSClass_QVC_ScaleParamsVerScale::AssignPortalParams(const std::vector<String>& Params) {
  // "250" sets 1:250. No value keeps the current scale, further values are ignored, and a bad
  // value throws before SetScale runs, so the old scale stays.
  if (!Params.empty()) SetScale(RequestScale(*this, Params[0], kRequestVerScaleMax));
}

void TSClass_QVC_ScaleParamsHorScale::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyWord32>(1)) SetScale(100);
  InitProperty<TS_PropertyString>(2);
}


int32_t TSClass_QVC_ScaleParamsHorScale::GetPortalParameterInfo(std::vector<String>* AList) const {
  ScaleParameterInfo(*this, AList);
  return 1;
}

void TSClass_QVC_ScaleParamsHorScale::AssignPortalParams(const std::vector<String>& Params) {
  // Differs from the vertical scale in the limit: "70000" is accepted there and refused here.
  if (!Params.empty()) SetScale(RequestScale(*this, Params[0], kRequestHorScaleMax));
}

void TSClass_QVC_MFrameStartElevation::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyReal>(1);
}


// ----------------------------------------------------------------------------- reports

void TSClass_QVC_ListComparison::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
}


void TSClass_QVC_MesProgram::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
}

void TSClass_QVC_MesProgram::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // A plain member, not a numbered item, so it has to be set here for a new object.
  WithDatTypeSelect = true;
}


// ----------------------------------------------------------------------------- selections

void TSClass_QVC_SelectionSelElement::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
}

void TSClass_QVC_SelectionSelElement::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  SelectorInstance = nullptr;
}


// ----------------------------------------------------------------------------- time lines

void TSClass_QVC_TimeLineStartRelative::InitProperties() {
  inherited::InitProperties();
  // Together the two defaults mean ten years. The count is kept in a byte, which is why
  // AssignPortalParams accepts 0 to 255 for it.
  if (InitProperty<TS_PropertyByte>(1)) SetStartRelativeType(TTimeRange(kTimeRangeYears));
  if (InitProperty<TS_PropertyByte>(2)) SetStartRelative(10);
  InitProperty<TS_PropertyString>(3);
}

String TSClass_QVC_TimeLineStartRelative::GetUserClassName() const { return GetMessageEllipsis(3572); }

String TSClass_QVC_TimeLineStartRelative::GetPortalName() const { return GetMessage(3572); }

// The descriptions must stay in the order in which AssignPortalParams reads the values: the count
// first, then the time unit.
int32_t TSClass_QVC_TimeLineStartRelative::GetPortalParameterInfo(std::vector<String>* AList) const {
  if (AList) {
    AList->push_back(GetMessage(10111));
    AList->push_back(GetMessage(5734));
  }
  return 2;
}

void TSClass_QVC_TimeLineStartRelative::AssignPortalParams(const std::vector<String>& Params) {
  // Any number of values other than two is ignored without an error, whereas
  // TSClass_QVC_TimeLineAxisRange throws when fewer than two arrive.
  if (Params.size() != 2) return;
  // Both values are read before either is taken: a bad one changes nothing.
  const auto count = uint8_t(RequestInteger(*this, Params[0], 0, 255));
  const int64_t kind = RequestInteger(*this, Params[1], std::numeric_limits<int32_t>::min(),
                                      std::numeric_limits<int32_t>::max());
  SetStartRelative(count);
  // A whole number that is no known unit becomes years: "3" with "-1" gives three years. The
  // comparison uses the 64-bit value, before the cast to uint8_t, so a number above 255 cannot
  // wrap into a valid unit.
  SetStartRelativeType(TTimeRange(kind >= kTimeRangeMinutes && kind <= kTimeRangeYears ? uint8_t(kind) : kTimeRangeYears));
}

void TSClass_QVC_TimeLineAxisRange::InitProperties() {
  inherited::InitProperties();
  int year = 0, month = 0, day = 0;
  Ext_Str::DecodeDate(Ext_Str::NowDateTime(), year, month, day);
  double date = 0;
  // The default range runs from 1 January of last year to 1 January of next year: created during
  // 2024, it is 01.01.2023 to 01.01.2025. InitProperty has to stay the first operand, so that the
  // item is created even if the date cannot be encoded.
  if (InitProperty<TS_PropertyDateTime>(1) && Ext_Str::TryEncodeDate(year - 1, 1, 1, date)) SetStartAbsolute(date);
  if (InitProperty<TS_PropertyDateTime>(2) && Ext_Str::TryEncodeDate(year + 1, 1, 1, date)) SetEndAbsolute(date);
  InitProperty<TS_PropertyString>(3);
}


int32_t TSClass_QVC_TimeLineAxisRange::GetPortalParameterInfo(std::vector<String>* AList) const {
  if (AList) {
    AList->push_back(WithKind(GetMessage(3393), 3444));
    AList->push_back(WithKind(GetMessage(3396), 3444));
  }
  return 2;
}

void TSClass_QVC_TimeLineAxisRange::AssignPortalParams(const std::vector<String>& Params) {
  if (Params.size() < 2) RequestValueCountError(*this, 2);
  const double start = RequestDateTime(*this, Params[0]);
  const double end = RequestDateTime(*this, Params[1]);
  // an interval that ends where or before it starts holds no reading: the
  // request cannot have its chart
  if (!(start < end))
    throw EStavixError::CreateResFmt(61146, TStavixErrorCategorie::EC_WebService_URL_Error,
                                     {Params[0], Params[1], GetUserClassName()});
  // Set only after both values and their order have been checked, so a refused request leaves the
  // earlier range whole.
  SetStartAbsolute(start);
  SetEndAbsolute(end);
}

namespace {

// A date-time as "dd.mm.yyyy hh:nn:ss" (the day part is the whole-day part,
// the time the fraction, as the date helpers read them).
String DateAndTimeText(double dt) {
  // 45000.5 gives "15.03.2023 12:00:00". Milliseconds are decoded because DecodeTime returns them,
  // but they are not written, so a range passed on as text loses them.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  Ext_Str::DecodeDate(dt, year, month, day);
  Ext_Str::DecodeTime(dt, hour, minute, second, msec);
  return Ext_Str::IntToStrZeroPad(day, 2) + u"." + Ext_Str::IntToStrZeroPad(month, 2) + u"." +
         Ext_Str::IntToStrZeroPad(year, 4) + u" " + Ext_Str::IntToStrZeroPad(hour, 2) + u":" +
         Ext_Str::IntToStrZeroPad(minute, 2) + u":" + Ext_Str::IntToStrZeroPad(second, 2);
}

}  // namespace

// Param1 and Param2 follow the order in which AssignPortalParams takes the values, start before
// end. Whatever Params held before is dropped.
void TSClass_QVC_TimeLineAxisRange::GetPortalParams(std::vector<String>& Params) const {
  Params.clear();
  Params.push_back(u"Param1=" + DateAndTimeText(StartAbsolute()));
  Params.push_back(u"Param2=" + DateAndTimeText(EndAbsolute()));
}

namespace {

// Day-of-week 1 (Monday) to 7 (Sunday) of a whole day.
int IsoDayOfWeek(double day) {
  // 30.12.1899 (day 0) was a Saturday.
  const auto d = int64_t(day);
  // Day 0 gives 5, a Saturday, and so the result 6; day 45000 gives 45005 % 7 = 2, a Wednesday,
  // and so 3. In C++ the remainder of a negative number is not positive, hence the added 7 and
  // second remainder: day -6 gives -1, then 6, a Sunday.
  const int64_t m = ((d + 5) % 7 + 7) % 7;  // 0 Monday .. 6 Sunday
  return int(m) + 1;
}

// A whole day with a time of day: before 30.12.1899 the time counts away from
// zero, as the date helpers read it.
double DayWithTime(double day, double time) { return day < 0 ? day - time : day + time; }

// February has 29 days in 2024 and 2000 but 28 in 1900. A month outside 1 to 12 gives 0 instead of
// reading outside the table.
int DaysInMonth(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

double Encoded(int year, int month, int day) {
  double date = 0;
  Ext_Str::TryEncodeDate(year, month, day, date);
  return date;
}

}  // namespace

void TSClass_QVC_TimeLineAxisRange::AddCalculatedLocTypeVars(TLTO_CalculatedLocTypeVars& CalculatedLocTypeVars) {
  // a stored value outside the calendar (a damaged file) bounds as 30.12.1899
  auto inCalendar = [](double v) { return v >= kFirstDateTime && v < kLastDateTime; };
  // NaN is replaced by 0 as well, since both comparisons with it are false. The whole-day
  // arithmetic and the integer cast in IsoDayOfWeek depend on these bounded values.
  const double start = inCalendar(StartAbsolute()) ? StartAbsolute() : 0;
  const double end = inCalendar(EndAbsolute()) ? EndAbsolute() : 0;
  const double startDay = std::trunc(start);
  const double endDay = std::trunc(end);
  // 23:59:59.999 as a fraction of a day, one millisecond short of midnight, so that adding it
  // stays within the same day.
  const double lastMoment = (24.0 * 3600 * 1000 - 1) / (24.0 * 3600 * 1000);
  int sy = 0, sm = 0, sd = 0, ey = 0, em = 0, ed = 0;
  Ext_Str::DecodeDate(start, sy, sm, sd);
  Ext_Str::DecodeDate(end, ey, em, ed);
  auto add = [&](int32_t id, double value) {
    CalculatedLocTypeVars.Items.push_back(TLTO_CalculatedLocTypeVar{id, Ext_Str::FloatToDotStr(value)});
  };
  // These two pass on the stored values themselves; the entries below are computed from the
  // bounded ones.
  add(55, StartAbsolute());
  add(56, EndAbsolute());
  // Widens the range to whole weeks, Monday to Sunday. For a start and end at 45000.5, a
  // Wednesday, the first value is 45000 - 2 = 44998 (13.03.2023) and the second is 45000 + 4 =
  // 45004 (19.03.2023) at 23:59:59.999.
  add(65, startDay - (IsoDayOfWeek(startDay) - 1));
  add(66, DayWithTime(endDay + (7 - IsoDayOfWeek(endDay)), lastMoment));
  // Widens to whole months and then whole years: the same example gives 01.03.2023 and 31.03.2023,
  // then 01.01.2023 and 31.12.2023. These are plain dates without a time of day, unlike the end of
  // the week above.
  add(57, Encoded(sy, sm, 1));
  add(58, Encoded(ey, em, DaysInMonth(ey, em)));
  add(59, Encoded(sy, 1, 1));
  add(60, Encoded(ey, 12, 31));
}

void TSClass_QVC_TimeLineTimeAxisScale::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyByte>(2);
}


void TSClass_QVC_TimeLine_Wizzard::InitProperties() {
  inherited::InitProperties();
  // Read once, so that items 10 and 11 start with exactly the same moment.
  const double now = Ext_Str::NowDateTime();
  if (InitProperty<TS_PropertyByte>(1)) SetShowSymbols(true);
  if (InitProperty<TS_PropertyByte>(2)) SetBreakCurve(false);
  if (InitProperty<TS_PropertyWord32>(3)) SetBreakValue(60);
  if (InitProperty<TS_PropertyByte>(4)) SetBreakTime(TTimeRange(kTimeRangeDays));
  if (InitProperty<TS_PropertyByte>(5)) SetYScale_UserRange(false);
  if (InitProperty<TS_PropertyReal>(6)) SetYScale_UserStart(0);
  if (InitProperty<TS_PropertyReal>(7)) SetYScale_UserEnd(100);
  if (InitProperty<TS_PropertyReal>(8)) SetYScale_StepValue(2);
  if (InitProperty<TS_PropertyByte>(9)) SetTimeScale_Auto(true);
  if (InitProperty<TS_PropertyDateTime>(10)) SetTimeScale_UserStart(now);
  if (InitProperty<TS_PropertyDateTime>(11)) SetTimeScale_UserEnd(now);
  if (InitProperty<TS_PropertyByte>(12)) SetShowGelaendehoehe(true);
  if (InitProperty<TS_PropertyByte>(13)) SetShowMaximum(true);
  // The time-line series collection by its class id: the chart area
  // registers its class.
  InitStavixClass(RequireStavixClass(kClassIdSDTimeLineSeries), 14);
}

void TSClass_QVC_TimeLine_Wizzard::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  RT_YScaleVon = RT_YScaleBis = RT_YScaleStep = 0;
}


void TSClass_QVC_TimeLine_Wizzard::GetFreeLines(std::vector<std::pair<String, TS_Stavix*>>& AList) const {
  // Emptied first, so the caller gets an empty list when there is no series collection. The
  // pointers handed out refer to the collection's own objects and must not be used after those are
  // gone.
  AList.clear();
  // A series is read by its stored items: 1 its caption, 2 its kind (2: a
  // fixed line).
  const TS_Stavix* series = Series();
  constexpr uint8_t kFixedLineKind = 2;
  for (int i = 0; series && i < series->Count(); ++i) {
    TS_Stavix* s = series->ObjectAt(i);
    if (s && s->GetPVByte(2) == kFixedLineKind) AList.emplace_back(s->GetPVString(1), s);
  }
}

// ----------------------------------------------------------------------------- axis parameters

void TSClass_QVC_AxisParamBase::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // UserRange, UserVon, UserBis and Decimals are items 2 to 5 here but 1 to 4 in
  // TSClass_QVC_AxisRangeBase, so code that reads items by number must not treat the two classes
  // alike.
  if (InitProperty<TS_PropertyByte>(2)) SetUserRange(false);
  if (InitProperty<TS_PropertyReal>(3)) SetUserVon(0);
  if (InitProperty<TS_PropertyReal>(4)) SetUserBis(100);
  if (InitProperty<TS_PropertyByte>(5)) SetDecimals(2);
  InitProperty<TS_PropertyString>(6);
}


int32_t TSClass_QVC_TimeLineLeftAxisParam::GetPortalParameterInfo(std::vector<String>* AList) const {
  if (AList) AList->push_back(WithKind(GetUserClassName(), 3445));
  return 1;
}

void TSClass_QVC_TimeLineLeftAxisParam::AssignPortalParams(const std::vector<String>& Params) {
  // The text is stored as it comes, without trimming or parsing at this point. A missing value
  // keeps the old formula, while an empty one replaces it.
  if (!Params.empty()) SetFormula(Params[0]);
}


int32_t TSClass_QVC_TimeLineRightAxisParam::GetPortalParameterInfo(std::vector<String>* AList) const {
  if (AList) AList->push_back(WithKind(GetUserClassName(), 3445));
  return 1;
}

void TSClass_QVC_TimeLineRightAxisParam::AssignPortalParams(const std::vector<String>& Params) {
  if (!Params.empty()) SetFormula(Params[0]);
}


// ----------------------------------------------------------------------------- axis ranges and scales

void TSClass_QVC_AxisRangeBase::InitProperties() {
  inherited::InitProperties();
  // The bounds 0 and 100 are filled in although UserRange starts as false, so switching the flag
  // on finds a range that is not empty.
  if (InitProperty<TS_PropertyByte>(1)) SetUserRange(false);
  if (InitProperty<TS_PropertyReal>(2)) SetUserVon(0);
  if (InitProperty<TS_PropertyReal>(3)) SetUserBis(100);
  if (InitProperty<TS_PropertyByte>(4)) SetDecimals(2);
}


void TSClass_QVC_AxisScale::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyReal>(4);
}


// ----------------------------------------------------------------------------- layout

void TSClass_QVC_Coordinates::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyReal>(1);
  InitProperty<TS_PropertyReal>(2);
}


int32_t TSClass_QVC_Coordinates::GetPortalParameterInfo(std::vector<String>* AList) const {
  if (AList) {
    AList->push_back(WithKind(GetMessage(3849), 3444));
    AList->push_back(WithKind(GetMessage(3850), 3444));
  }
  return 2;
}

void TSClass_QVC_Coordinates::AssignPortalParams(const std::vector<String>& Params) {
  // Checked before the values are indexed below; values after the second are ignored.
  if (Params.size() < 2) RequestValueCountError(*this, 2);
  double v = 0;
  // Each coordinate is taken on its own, and text that is no number leaves its coordinate
  // unchanged without an error: "12,5" with "abc" sets X to 12.5 and keeps Y.
  if (RequestNumber(Params[0], v)) SetX(v);
  if (RequestNumber(Params[1], v)) SetY(v);
}


}  // namespace stavix
