#include "measurements/TS_MesdataDataTypeInfo.h"

#include <algorithm>
#include <cmath>

#include "core/Ext_Str.h"
#include "model/TS_Table.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MesdataDataTypeInfo, TS_Stavix)

namespace {

constexpr double kMSecsPerDayDTI = 86400000.0;
constexpr int64_t kMSecsPerMinuteDTI = 60000;
constexpr int64_t kMSecsPerDayIntDTI = 86400000;

// A date-time before 30.12.1899 keeps its day in the integer part and counts
// its time of day away from zero (29.12.1899 06:00 is -1.25), so there the
// numbers run against the clock within a day. The bounds and intervals are
// worked out on a scale that follows the clock on every day (day + time of
// day) and given back as date-times; from 30.12.1899 on both scales agree.
double ClockScaleDTI(double date) {
  if (date >= 0) return date;
  const double day = std::trunc(date);
  return day + (day - date);
}

double FromClockScaleDTI(double value) {
  if (value >= 0) return value;
  const double day = std::floor(value);
  return day - (value - day);
}

// The clock-scale value down to its whole minute, in exact milliseconds.
double FloorToMinuteDTI(double value) {
  int64_t ms = std::llround(value * kMSecsPerDayDTI);
  int64_t minutes = ms / kMSecsPerMinuteDTI;
  if (ms % kMSecsPerMinuteDTI < 0) --minutes;
  ms = minutes * kMSecsPerMinuteDTI;
  const int64_t days = ms / kMSecsPerDayIntDTI;
  return double(days) + double(ms - days * kMSecsPerDayIntDTI) / kMSecsPerDayDTI;
}

// start <= date < end, by the clock.
bool InIntervalDTI(double start, double date, double end) {
  const double d = ClockScaleDTI(date);
  return ClockScaleDTI(start) <= d && d < ClockScaleDTI(end);
}

// Rounds to the nearest integer, halves to the even neighbour.
int64_t RoundHalfEvenDTI(double v) {
  const double lower = std::floor(v);
  const double diff = v - lower;
  if (diff > 0.5) return int64_t(lower) + 1;
  if (diff < 0.5) return int64_t(lower);
  const int64_t l = int64_t(lower);
  return l % 2 == 0 ? l : l + 1;
}

[[noreturn]] void IntervalIndexErrorDTI(int32_t index) {
  throw EStavixError::CreateStr(u"List index out of bounds (" + IntToStr(index) + u")");
}

}  // namespace

void TSClass_MesdataDataTypeInfo::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetUseTimeStamp(false);
  if (InitProperty<TS_PropertyInt32>(2)) SetRecordLoadMax(5000);
  if (InitProperty<TS_PropertyInt32>(3)) SetRecordCount(0);
  // The defaults lie after and before every real date.
  if (InitProperty<TS_PropertyDateTime>(4)) SetMinDate(2147483647.0);
  if (InitProperty<TS_PropertyDateTime>(5)) SetMaxDate(-2147483647.0);
  if (InitProperty<TS_PropertyByte>(6)) SetLoadMode(TDataTypeLoadMode::dtlm_all);
  if (InitProperty<TS_PropertyDateTime>(7)) SetLoadMinDate(0);
  if (InitProperty<TS_PropertyDateTime>(8)) SetLoadMaxDate(0);
  if (InitProperty<TS_PropertyDateTime>(9)) SetCountMinDate(0);
  if (InitProperty<TS_PropertyDateTime>(10)) SetCountMaxDate(0);
  if (InitProperty<TS_PropertyInt32>(11)) SetCountCount(0);
  if (InitProperty<TS_PropertyDateTime>(12)) SetCountTime(0);
  if (InitProperty<TS_PropertyInt16>(13)) SetIntervalCount(1000);
  if (InitProperty<TS_PropertyInt16>(14)) SetIntervalStep(100);
  if (InitProperty<TS_PropertyInt16>(15)) SetIntervalPosition(0);
}

void TSClass_MesdataDataTypeInfo::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  IDs.clear();
  intervals_ = std::make_unique<TMesdataDataTypeIntervals>();
}

void TSClass_MesdataDataTypeInfo::FreeRuntimeFields() {
  IntervalTable.reset();
  intervals_.reset();
  IDs.clear();
  inherited::FreeRuntimeFields();
}

double TSClass_MesdataDataTypeInfo::RoundLowerBound(double date) const {
  const double clock = ClockScaleDTI(date);
  return FromClockScaleDTI(UseTimeStamp() ? FloorToMinuteDTI(clock) : std::floor(clock));
}

double TSClass_MesdataDataTypeInfo::RoundUpperBound(double date) const {
  const double clock = ClockScaleDTI(date);
  return FromClockScaleDTI(UseTimeStamp() ? FloorToMinuteDTI(clock) + 1.0 / 1440 : std::floor(clock) + 1);
}

void TSClass_MesdataDataTypeInfo::RoundLoadDates() {
  SetLoadMinDate(RoundLowerBound(LoadMinDate()));
  SetLoadMaxDate(RoundUpperBound(LoadMaxDate()));
}

void TSClass_MesdataDataTypeInfo::PrepareIntervals() {
  IvDisplayMinDate = RoundLowerBound(MinDate());
  IvDisplayMaxDate = RoundUpperBound(MaxDate());
  const int count = IntervalCount();
  if (count < 1) {
    SetIntervalPosition(-1);
    return;
  }
  const double first = ClockScaleDTI(IvDisplayMinDate);
  const double step = (ClockScaleDTI(IvDisplayMaxDate) - first) / count;
  for (int i = 0; i < count; ++i) {
    auto iv = std::make_unique<TMesdataDataTypeInterval>();
    const double start = first + i * step;
    iv->IntervalStart = i == 0 ? IvDisplayMinDate : FromClockScaleDTI(start);
    iv->IntervalEnd = i == count - 1 ? IvDisplayMaxDate : FromClockScaleDTI(start + step);
    intervals_->Insert(iv.release());
  }
  SetIntervalPosition(int16_t(count - 1));
}

void TSClass_MesdataDataTypeInfo::CountDate(double date) {
  for (int32_t i = std::max(startInterval_, 0); i <= endInterval_ && i < intervals_->Count(); ++i) {
    TMesdataDataTypeInterval* iv = intervals_->At(i);
    if (InIntervalDTI(iv->IntervalStart, date, iv->IntervalEnd)) ++iv->RecordCount;
  }
}

void TSClass_MesdataDataTypeInfo::MarkLoaded() {
  for (int32_t i = std::max(startInterval_, 0); i <= endInterval_ && i < intervals_->Count(); ++i)
    intervals_->At(i)->Loaded = true;
}

void TSClass_MesdataDataTypeInfo::AssignLoadedDataInfo(const TSClass_Table& loadedData) {
  const int32_t n = intervals_->Count();
  startInterval_ = 0;
  endInterval_ = n - 1;
  if (GetLoadMode() == TDataTypeLoadMode::dtlm_timerange && n > 0) {
    const double from = LoadMinDate();
    int32_t found = -1;
    for (int32_t i = n - 1; i >= 0; --i) {
      const TMesdataDataTypeInterval* iv = intervals_->At(i);
      if (InIntervalDTI(iv->IntervalStart, from, iv->IntervalEnd)) {
        found = i;
        break;
      }
    }
    if (found >= 0) {
      startInterval_ = found;
      TMesdataDataTypeInterval* iv = intervals_->At(found);
      if (ClockScaleDTI(from) > ClockScaleDTI(iv->IntervalStart)) {
        iv->IntervalStart = from;
        if (found > 0) intervals_->At(found - 1)->IntervalEnd = from;
      }
    } else if (ClockScaleDTI(from) >= ClockScaleDTI(intervals_->At(n - 1)->IntervalEnd)) {
      // The load range starts after the whole span: it covers no interval.
      startInterval_ = n;
    }
  }
  for (int i = 0; i < loadedData.RecordCount(); ++i) CountDate(loadedData.GetRecord(i)->GetValueTimeStamp(4, 5));
  MarkLoaded();
  SetIntervalPosition(int16_t(startInterval_ - 1));
}

void TSClass_MesdataDataTypeInfo::PrepareIntervalLoad(int32_t startInterval, int32_t endInterval) {
  const int32_t n = intervals_->Count();
  if (startInterval < 0 || startInterval >= n) IntervalIndexErrorDTI(startInterval);
  if (endInterval < 0 || endInterval >= n) IntervalIndexErrorDTI(endInterval);
  startInterval_ = startInterval;
  endInterval_ = endInterval;
  SetCountMinDate(RoundLowerBound(intervals_->At(startInterval)->IntervalStart));
  SetCountMaxDate(RoundUpperBound(intervals_->At(endInterval)->IntervalEnd));
  IntervalTable = TS_Stavix::CreateRoot<TSClass_Table>();
}

void TSClass_MesdataDataTypeInfo::FinishIntervalLoad() {
  if (IntervalTable)
    for (int i = 0; i < IntervalTable->RecordCount(); ++i)
      CountDate(IntervalTable->GetRecord(i)->GetValueTimeStamp(0, 1));
  MarkLoaded();
  IntervalTable.reset();
  if (OnDrawIntervals) OnDrawIntervals(*this);
}

uint32_t TSClass_MesdataDataTypeInfo::GetIntervalColor(int32_t position, int32_t width) const {
  const int32_t n = intervals_->Count();
  if (n == 0) return kColorEmpty;
  const int32_t count = IntervalCount();
  // The position is scaled by the interval count, not by a fixed 1000: with
  // fewer intervals a fixed factor would paint most of the bar in the colour
  // of the last interval, with more it would never reach the later ones.
  int64_t index = width > 0 ? RoundHalfEvenDTI(double(position) * count / width) : 0;
  // Never beyond the last interval built, nor before the first.
  index = std::clamp<int64_t>(index, 0, std::max<int64_t>(std::min<int64_t>(count, n) - 1, 0));
  const TMesdataDataTypeInterval* iv = intervals_->At(int(index));
  if (!iv->Loaded) return kColorNotLoaded;
  return iv->RecordCount > 0 ? kColorHasRecords : kColorEmpty;
}

}  // namespace stavix
