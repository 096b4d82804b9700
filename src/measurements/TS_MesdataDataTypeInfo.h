// What is known about the records of one data type before and while they are
// loaded: the ids to look at, the record count and date span, the load range,
// and the division of the date span into equal time intervals that records
// which stretches are loaded and how many records each holds.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/TS_Collections.h"
#include "core/TS_OBJ.h"
#include "service/TS_DataTypeLoadMode.h"

namespace stavix {

class TSClass_Table;

// One time interval: start inclusive, end exclusive.
class TMesdataDataTypeInterval {
 public:
  bool Loaded = false;
  double IntervalStart = 0;
  double IntervalEnd = 0;
  int32_t RecordCount = 0;
};

class TMesdataDataTypeIntervals : public TStavixObjectCollection<TMesdataDataTypeInterval> {};

class TSClass_MesdataDataTypeInfo : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesdataDataTypeInfo, TS_Stavix)
 public:
  // Bar colours (0x00BBGGRR).
  static constexpr uint32_t kColorNotLoaded = 0x0000FF;
  static constexpr uint32_t kColorHasRecords = 0xFF0000;
  static constexpr uint32_t kColorEmpty = 0xFFFFFF;

  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;

  bool UseTimeStamp() const { return GetPVBoolean(1); }
  void SetUseTimeStamp(bool v) { SetPVBoolean(1, v); }
  int32_t RecordLoadMax() const { return GetPVInt32(2); }
  void SetRecordLoadMax(int32_t v) { SetPVInt32(2, v); }
  int32_t RecordCount() const { return GetPVInt32(3); }
  void SetRecordCount(int32_t v) { SetPVInt32(3, v); }
  double MinDate() const { return GetPVTDateTime(4); }
  void SetMinDate(double v) { SetPVTDateTime(4, v); }
  double MaxDate() const { return GetPVTDateTime(5); }
  void SetMaxDate(double v) { SetPVTDateTime(5, v); }
  TDataTypeLoadMode GetLoadMode() const { return TDataTypeLoadMode(GetPVByte(6)); }
  void SetLoadMode(TDataTypeLoadMode v) { SetPVByte(6, uint8_t(v)); }
  double LoadMinDate() const { return GetPVTDateTime(7); }
  void SetLoadMinDate(double v) { SetPVTDateTime(7, v); }
  double LoadMaxDate() const { return GetPVTDateTime(8); }
  void SetLoadMaxDate(double v) { SetPVTDateTime(8, v); }
  double CountMinDate() const { return GetPVTDateTime(9); }
  void SetCountMinDate(double v) { SetPVTDateTime(9, v); }
  double CountMaxDate() const { return GetPVTDateTime(10); }
  void SetCountMaxDate(double v) { SetPVTDateTime(10, v); }
  int32_t CountCount() const { return GetPVInt32(11); }
  void SetCountCount(int32_t v) { SetPVInt32(11, v); }
  double CountTime() const { return GetPVTDateTime(12); }
  void SetCountTime(double v) { SetPVTDateTime(12, v); }
  int16_t IntervalCount() const { return GetPVInt16(13); }
  void SetIntervalCount(int16_t v) { SetPVInt16(13, v); }
  int16_t IntervalStep() const { return GetPVInt16(14); }
  void SetIntervalStep(int16_t v) { SetPVInt16(14, v); }
  int16_t IntervalPosition() const { return GetPVInt16(15); }
  void SetIntervalPosition(int16_t v) { SetPVInt16(15, v); }

  // The inventory ids or sample ids whose records are described.
  std::vector<String> IDs;
  // The sample dates of an interval load (date in field 0, time in field 1),
  // between PrepareIntervalLoad and FinishIntervalLoad; none otherwise.
  StavixPtr<TSClass_Table> IntervalTable;
  // The rounded bounds of the whole interval span.
  double IvDisplayMinDate = 0;
  double IvDisplayMaxDate = 0;
  // Called after an interval load has finished.
  std::function<void(TSClass_MesdataDataTypeInfo&)> OnDrawIntervals;

  const TMesdataDataTypeIntervals& Intervals() const { return *intervals_; }
  int32_t StartInterval() const { return startInterval_; }
  int32_t EndInterval() const { return endInterval_; }

  // The date rounded as the lower or upper bound of a range: to the day, or
  // to the minute with time stamps; an upper bound one day (minute) further.
  double RoundLowerBound(double date) const;
  double RoundUpperBound(double date) const;
  // Rounds the load range in place.
  void RoundLoadDates();
  // Appends IntervalCount equal intervals over the rounded span MinDate to
  // MaxDate (nothing when IntervalCount is below 1).
  void PrepareIntervals();
  // Records the intervals a finished load covers and counts the records of
  // the loaded table (sample date in field 4, time in field 5) into them.
  void AssignLoadedDataInfo(const TSClass_Table& loadedData);
  // Sets the count range to the intervals StartInterval to EndInterval and
  // creates an empty IntervalTable for the project store to fill.
  void PrepareIntervalLoad(int32_t startInterval, int32_t endInterval);
  // Counts IntervalTable into the intervals, marks them loaded, frees the table.
  void FinishIntervalLoad();
  // The colour of the interval under a horizontal position of a bar of Width pixels.
  uint32_t GetIntervalColor(int32_t position, int32_t width) const;

 private:
  void CountDate(double date);
  void MarkLoaded();

  std::unique_ptr<TMesdataDataTypeIntervals> intervals_;
  int32_t startInterval_ = 0;
  int32_t endInterval_ = -1;
};

}  // namespace stavix
