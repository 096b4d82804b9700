/*
 * Tests how a TSClass_MesdataDataTypeInfo divides a date span into intervals and keeps a record
 * count and a loaded flag for each. The usual path sets the minimum and maximum date and the
 * interval count, then calls PrepareIntervals, which must come before any counting. Records then
 * arrive either as a finished table through AssignLoadedDataInfo, or between PrepareIntervalLoad
 * and FinishIntervalLoad through the object's own IntervalTable. Dates are day numbers with the
 * time of day as fraction, so 0.5 is twelve hours. The fixture supplies a new object for each test
 * and reads counts and flags back as vectors in interval order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Ext_Str.h"
#include "measurements/TS_MesdataDataTypeInfo.h"
#include "model/TS_Table.h"

using namespace stavix;

namespace {

// EXPECT_TRUE is used because a fatal ASSERT cannot stand in a function that returns a value;
// after a failed encoding the test is marked failed but runs on.
double Day(int y, int m, int d) {
  double r = 0;
  EXPECT_TRUE(Ext_Str::TryEncodeDate(y, m, d, r));
  return r;
}

// Gives the fraction of a day, so Time(6, 0) is 0.25. Add it to a day from 30.12.1899 onwards, but
// subtract it from an earlier one.
double Time(int h, int n, int s = 0) {
  double r = 0;
  EXPECT_TRUE(Ext_Str::TryEncodeTime(h, n, s, 0, r));
  return r;
}

constexpr double kMinute = 1.0 / 1440;

class DataTypeLoadInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { info = TS_Stavix::CreateRoot<TSClass_MesdataDataTypeInfo>(); }

  // Four intervals of half a day over 1 and 2 June 2020.
  void PrepareFourHalfDays() {
    // Without time stamps the bounds are rounded to whole days, 1 June 00:00 and 3 June 00:00, so
    // the two days divide into four intervals of 0.5.
    info->SetMinDate(Day(2020, 6, 1) + Time(9, 30));
    info->SetMaxDate(Day(2020, 6, 2) + Time(17, 0));
    info->SetIntervalCount(4);
    info->PrepareIntervals();
    // A failing ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(info->Intervals().Count(), 4);
  }
  // A loaded data-type table: sample date in field 4, time in field 5.
  static void AddSample(TSClass_Table& table, const char16_t* date, const char16_t* time) {
    TSClass_Record* r = table.AppendRecord();
    r->SetValue(4, date);
    r->SetValue(5, time);
  }
  std::vector<int32_t> Counts() const {
    std::vector<int32_t> c;
    for (int i = 0; i < info->Intervals().Count(); ++i) c.push_back(info->Intervals().At(i)->RecordCount);
    return c;
  }
  std::vector<bool> Loaded() const {
    std::vector<bool> l;
    for (int i = 0; i < info->Intervals().Count(); ++i) l.push_back(info->Intervals().At(i)->Loaded);
    return l;
  }

  StavixPtr<TSClass_MesdataDataTypeInfo> info;
};

TEST_F(DataTypeLoadInfoTest, DefaultsOfANewObject) {
  EXPECT_FALSE(info->UseTimeStamp());
  EXPECT_EQ(info->RecordLoadMax(), 5000);
  EXPECT_EQ(info->RecordCount(), 0);
  // The limits start inverted, with the minimum far above the maximum, until real dates are set.
  EXPECT_EQ(info->MinDate(), 2147483647.0);
  EXPECT_EQ(info->MaxDate(), -2147483647.0);
  EXPECT_EQ(info->GetLoadMode(), TDataTypeLoadMode::dtlm_all);
  EXPECT_EQ(info->IntervalCount(), 1000);
  EXPECT_EQ(info->IntervalStep(), 100);
  EXPECT_EQ(info->IntervalPosition(), 0);
  EXPECT_EQ(info->Intervals().Count(), 0);
  EXPECT_FALSE(info->IntervalTable);
  // The mode is moved off its default first, so that the byte read from the copy shows a changed
  // value was carried over.
  info->SetLoadMode(TDataTypeLoadMode::dtlm_timerange);
  auto copy = info->CreateCopy();
  EXPECT_EQ(copy->GetPVByte(6), 1);
}

TEST_F(DataTypeLoadInfoTest, RoundingToDaysOrMinutes) {
  const double t = Time(10, 15, 40);
  struct Case {
    bool timeStamp;
    double value, lower, upper;
  } cases[] = {
      {false, 3.5, 3.0, 4.0},
      {false, 7.25, 7.0, 8.0},
      {false, 7.0, 7.0, 8.0},                // a whole day still gets one more
      {false, -1.25, -1.0, 0.0},             // 29.12.1899 06:00 lies on day -1
      {true, 100 + t, 100 + Time(10, 15), 100 + Time(10, 16)},
      {true, 100 + Time(10, 15), 100 + Time(10, 15), 100 + Time(10, 16)},
      {true, 100 + Time(23, 59, 59), 100 + Time(23, 59), 101.0},
  };
  for (const Case& c : cases) {
    info->SetUseTimeStamp(c.timeStamp);
    // Minutes have no exact binary fraction, so the comparison allows 1e-9 of a day, which is less
    // than a tenth of a millisecond.
    EXPECT_NEAR(info->RoundLowerBound(c.value), c.lower, 1e-9) << c.timeStamp << " " << c.value;
    EXPECT_NEAR(info->RoundUpperBound(c.value), c.upper, 1e-9) << c.timeStamp << " " << c.value;
  }
  info->SetUseTimeStamp(false);
  info->SetLoadMinDate(3.5);
  info->SetLoadMaxDate(7.25);
  info->RoundLoadDates();
  EXPECT_EQ(info->LoadMinDate(), 3.0);
  EXPECT_EQ(info->LoadMaxDate(), 8.0);
}

// Before 30.12.1899 a date-time counts its time of day away from zero
// (29.12.1899 06:00 is -1.25); the bounds and intervals still follow the clock.
TEST_F(DataTypeLoadInfoTest, TimeStampsBefore1900KeepTheirMinutes) {
  const double day = Day(1899, 12, 29);
  ASSERT_EQ(day, -1.0);
  // Subtracting makes 06:00 equal to -1.25, and a later time on that day is a smaller number.
  auto at = [day](int h, int n, int s) { return day - Time(h, n, s); };
  info->SetUseTimeStamp(true);
  EXPECT_NEAR(info->RoundLowerBound(at(6, 0, 40)), at(6, 0, 0), 1e-9);
  EXPECT_NEAR(info->RoundUpperBound(at(6, 0, 40)), at(6, 1, 0), 1e-9);
  EXPECT_NEAR(info->RoundUpperBound(at(23, 59, 30)), 0.0, 1e-9);  // the next day begins
  // The minimum is numerically larger than the maximum here, about -1.2505 against -1.2515, so
  // plain number order would see a reversed span.
  info->SetMinDate(at(6, 0, 40));
  info->SetMaxDate(at(6, 2, 10));
  info->SetIntervalCount(3);  // 06:00 to 06:03: a minute each
  info->PrepareIntervals();
  ASSERT_EQ(info->Intervals().Count(), 3);
  EXPECT_NEAR(info->Intervals().At(1)->IntervalStart, at(6, 1, 0), 1e-9);
  EXPECT_NEAR(info->Intervals().At(2)->IntervalEnd, at(6, 3, 0), 1e-9);
  auto loaded = TS_Stavix::CreateRoot<TSClass_Table>();
  // With loading from 06:01, the first stamp lies before the range, 06:01:30 falls in interval 1,
  // 06:02:10 in interval 2, and 06:03:00 is the excluded end of the last interval.
  for (const char16_t* t : {u"29.12.1899 06:00:40", u"29.12.1899 06:01:30", u"29.12.1899 06:02:10",
                            u"29.12.1899 06:03:00"})
    loaded->AppendRecord()->SetValue(4, t);
  info->SetLoadMode(TDataTypeLoadMode::dtlm_timerange);
  info->SetLoadMinDate(at(6, 1, 0));
  info->AssignLoadedDataInfo(*loaded);
  EXPECT_EQ(info->StartInterval(), 1);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{0, 1, 1}));
  info->PrepareIntervalLoad(1, 2);
  EXPECT_NEAR(info->CountMinDate(), at(6, 1, 0), 1e-9);
  EXPECT_NEAR(info->CountMaxDate(), at(6, 4, 0), 1e-9);  // end of 2 plus one minute
}

TEST_F(DataTypeLoadInfoTest, IntervalsOfOneDaySpanTheRoundedBounds) {
  const double day = Day(2021, 3, 14);
  info->SetMinDate(day + Time(8, 0));
  info->SetMaxDate(day + Time(16, 30));
  info->PrepareIntervals();
  const TMesdataDataTypeIntervals& iv = info->Intervals();
  ASSERT_EQ(iv.Count(), 1000);
  EXPECT_EQ(info->IvDisplayMinDate, day);
  EXPECT_EQ(info->IvDisplayMaxDate, day + 1);
  // The outer edges are compared exactly: the first start and the last end must equal the rounded
  // bounds without error summed up over the steps.
  EXPECT_EQ(iv.At(0)->IntervalStart, day);
  EXPECT_EQ(iv.At(999)->IntervalEnd, day + 1);
  for (int i = 0; i < 1000; ++i) {
    // One day over the default 1000 intervals gives 0.001 day, or 86.4 seconds each.
    EXPECT_NEAR(iv.At(i)->IntervalEnd - iv.At(i)->IntervalStart, 0.001, 1e-9) << i;
    EXPECT_FALSE(iv.At(i)->Loaded);
    EXPECT_EQ(iv.At(i)->RecordCount, 0);
  }
  EXPECT_EQ(info->IntervalPosition(), 999);
  // A second call appends behind the intervals of the first.
  info->SetIntervalCount(2);
  info->PrepareIntervals();
  ASSERT_EQ(iv.Count(), 1002);
  EXPECT_EQ(iv.At(1000)->IntervalStart, day);
  // The position comes from the count of the latest call, 2 - 1, and not from the total of 1002
  // intervals.
  EXPECT_EQ(info->IntervalPosition(), 1);
}

TEST_F(DataTypeLoadInfoTest, NoIntervalsWithoutAPositiveCount) {
  info->SetMinDate(10);
  info->SetMaxDate(12);
  info->SetIntervalCount(0);
  info->PrepareIntervals();
  EXPECT_EQ(info->Intervals().Count(), 0);
  // The same count minus one rule gives -1 for a count of zero.
  EXPECT_EQ(info->IntervalPosition(), -1);
  EXPECT_EQ(info->GetIntervalColor(5, 10), TSClass_MesdataDataTypeInfo::kColorEmpty);
}

TEST_F(DataTypeLoadInfoTest, LoadOfAllRecordsCountsByHalfOpenIntervals) {
  PrepareFourHalfDays();
  auto loaded = TS_Stavix::CreateRoot<TSClass_Table>();
  AddSample(*loaded, u"01.06.2020", u"00:00");  // the first start: interval 0
  AddSample(*loaded, u"01.06.2020", u"11:59");  // interval 0
  AddSample(*loaded, u"01.06.2020", u"12:00");  // the end of 0 belongs to 1
  AddSample(*loaded, u"02.06.2020", u"23:59");  // interval 3
  AddSample(*loaded, u"03.06.2020", u"00:00");  // the last end: nowhere
  AddSample(*loaded, u"05.06.2020", u"");       // after the span: nowhere
  info->AssignLoadedDataInfo(*loaded);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{2, 1, 0, 1}));
  // Interval 2 received no record but is still marked loaded: the flag tells that the load covered
  // it, not that it found anything.
  EXPECT_EQ(Loaded(), (std::vector<bool>{true, true, true, true}));
  // After a load the position is the interval just before the first one loaded, so -1 means
  // loading began at interval 0.
  EXPECT_EQ(info->IntervalPosition(), -1);
}

TEST_F(DataTypeLoadInfoTest, LoadOfATimeRangeStartsInTheIntervalOfItsFirstDate) {
  PrepareFourHalfDays();
  const double from = Day(2020, 6, 2) + Time(6, 0);  // inside interval 2
  info->SetLoadMode(TDataTypeLoadMode::dtlm_timerange);
  info->SetLoadMinDate(from);
  auto loaded = TS_Stavix::CreateRoot<TSClass_Table>();
  AddSample(*loaded, u"01.06.2020", u"08:00");  // before the range: not counted
  AddSample(*loaded, u"02.06.2020", u"06:00");
  AddSample(*loaded, u"02.06.2020", u"13:00");
  info->AssignLoadedDataInfo(*loaded);
  const TMesdataDataTypeIntervals& iv = info->Intervals();
  EXPECT_EQ(info->StartInterval(), 2);
  // The boundary moves to the load date: interval 2 now begins at 06:00 instead of midnight and
  // interval 1 ends there, so the two still meet without a gap.
  EXPECT_EQ(iv.At(2)->IntervalStart, from);
  EXPECT_EQ(iv.At(1)->IntervalEnd, from);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{0, 0, 1, 1}));
  EXPECT_EQ(Loaded(), (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(info->IntervalPosition(), 1);
}

TEST_F(DataTypeLoadInfoTest, TimeRangeOutsideTheSpan) {
  struct Case {
    double from;
    std::vector<bool> loaded;
    int16_t position;
  } cases[] = {
      {Day(2020, 5, 1), {true, true, true, true}, -1},      // before: from the first interval
      {Day(2020, 6, 3), {false, false, false, false}, 3},   // at the end: none covered
  };
  for (const Case& c : cases) {
    // PrepareIntervals appends, so each case needs a new object; reusing the old one would give
    // eight intervals and fail the count of four.
    SetUp();
    PrepareFourHalfDays();
    info->SetLoadMode(TDataTypeLoadMode::dtlm_timerange);
    info->SetLoadMinDate(c.from);
    auto loaded = TS_Stavix::CreateRoot<TSClass_Table>();
    AddSample(*loaded, u"02.06.2020", u"13:00");
    info->AssignLoadedDataInfo(*loaded);
    EXPECT_EQ(Loaded(), c.loaded) << c.from;
    EXPECT_EQ(info->IntervalPosition(), c.position) << c.from;
    // A load date outside the span moves no boundary, so the first interval keeps its start even
    // when loading begins on 1 May.
    EXPECT_EQ(info->Intervals().At(0)->IntervalStart, Day(2020, 6, 1)) << c.from;
  }
}

TEST_F(DataTypeLoadInfoTest, IntervalLoadCountsItsTableAndReportsOnce) {
  info->SetUseTimeStamp(true);
  info->SetMinDate(Day(2020, 6, 1) + Time(9, 30, 20));
  info->SetMaxDate(Day(2020, 6, 1) + Time(9, 37, 50));  // span 9:30 to 9:38: eight minutes
  info->SetIntervalCount(8);
  info->PrepareIntervals();
  ASSERT_EQ(info->Intervals().Count(), 8);
  // Both indexes are inclusive. Interval 2 starts at 9:32 and interval 4 ends at 9:35; the extra
  // minute makes the upper count date 9:36.
  info->PrepareIntervalLoad(2, 4);
  EXPECT_NEAR(info->CountMinDate(), Day(2020, 6, 1) + Time(9, 32), 1e-9);
  EXPECT_NEAR(info->CountMaxDate(), Day(2020, 6, 1) + Time(9, 36), 1e-9);  // end of 4 plus one minute
  ASSERT_TRUE(info->IntervalTable);
  EXPECT_EQ(info->IntervalTable->RecordCount(), 0);
  // Time stamps of a data type that uses them sit whole in the date field.
  for (const char16_t* t : {u"01.06.2020 09:32:30", u"01.06.2020 09:33:10", u"01.06.2020 09:33:50",
                            u"01.06.2020 09:36:30"})
    info->IntervalTable->AppendRecord()->SetValue(0, t);
  int draws = 0;
  info->OnDrawIntervals = [&](TSClass_MesdataDataTypeInfo& i) {
    ++draws;
    EXPECT_EQ(&i, info.get());
  };
  // Finishing counts the table into intervals 2 to 4, marks them loaded, drops the table and calls
  // the draw handler once, passing the object itself.
  info->FinishIntervalLoad();
  EXPECT_EQ(draws, 1);
  EXPECT_FALSE(info->IntervalTable);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{0, 0, 1, 2, 0, 0, 0, 0}));  // 9:36:30 lies beyond interval 4
  EXPECT_EQ(Loaded(), (std::vector<bool>{false, false, true, true, true, false, false, false}));
}

TEST_F(DataTypeLoadInfoTest, IntervalLoadOutsideTheIntervalsIsRefused) {
  PrepareFourHalfDays();
  // The 1 is a marker: it must still be there after both refusals, which shows that the range is
  // checked before any state changes. Valid indexes are 0 to 3, so 4 and -1 each miss by one.
  info->SetCountMinDate(1);
  EXPECT_THROW(info->PrepareIntervalLoad(0, 4), EStavixError);
  EXPECT_THROW(info->PrepareIntervalLoad(-1, 2), EStavixError);
  EXPECT_EQ(info->CountMinDate(), 1);
  EXPECT_FALSE(info->IntervalTable);
}

TEST_F(DataTypeLoadInfoTest, ColourOfTheIntervalUnderABarPosition) {
  EXPECT_EQ(info->GetIntervalColor(3, 10), TSClass_MesdataDataTypeInfo::kColorEmpty);  // no intervals
  PrepareFourHalfDays();
  info->SetLoadMode(TDataTypeLoadMode::dtlm_timerange);
  // Noon on 1 June is exactly the start of interval 1, so interval 0 stays unloaded. With the
  // single record this gives red, white, white, blue.
  info->SetLoadMinDate(Day(2020, 6, 1) + 0.5);  // intervals 1 to 3 loaded
  auto loaded = TS_Stavix::CreateRoot<TSClass_Table>();
  AddSample(*loaded, u"02.06.2020", u"13:00");  // interval 3
  info->AssignLoadedDataInfo(*loaded);
  constexpr uint32_t red = TSClass_MesdataDataTypeInfo::kColorNotLoaded;
  constexpr uint32_t blue = TSClass_MesdataDataTypeInfo::kColorHasRecords;
  constexpr uint32_t white = TSClass_MesdataDataTypeInfo::kColorEmpty;
  // The index is position x interval count / width, halves to even.
  struct Case {
    int32_t position, width;
    uint32_t colour;
  } cases[] = {
      {0, 8, red},    {1, 8, red},   // 0.5 rounds to 0
      {3, 8, white},                 // 1.5 rounds to 2
      {5, 8, white},                 // 2.5 rounds to 2
      {6, 8, blue},   {8, 8, blue},  // 4 is capped at the last interval
      {7, 0, red},                   // no width: the first interval
      {50, 100, white},              // interval 2 of 4, not 500 of 1000
  };
  for (const Case& c : cases)
    EXPECT_EQ(info->GetIntervalColor(c.position, c.width), c.colour) << c.position << "/" << c.width;
}

}  // namespace
