// The time-line chart: the time axis (range from the data, fixed or
// relative dates, tick raster and tick dates) on a fixed clock, the series'
// preparation steps (curve breaks, measurement frequency, aggregations and
// stacks, the fallback time span) and the drawing of bars, stacks, fixed and
// calculated lines and regression texts on the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../graphics/OnePageTestDocument.h"
#include "ChartTestSupport.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_RegressionResults.h"
#include "charts/TS_SDChartAxes.h"
#include "charts/TS_SDChartTemplate.h"
#include "charts/TS_SDTimeLineChart.h"
#include "charts/TS_SDTimeLineRegression.h"
#include "charts/TS_SDTimeLineSerie.h"
#include "charts/TS_SDTimeLineSpecial.h"
#include "charts/TS_ValueAxis.h"
#include "core/Ext_Str.h"
#include "core/TS_IDList.h"
#include "graphics/GfxRecording.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "layouts/TS_Graphic.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {
namespace {

// Dates are doubles counted in days, so the tests add whole days and fractions of a day to them
// directly.
double Date(int y, int m, int d) { return timeline::SafeEncodeDate(y, m, d); }
// A time of day as a fraction of a day: 10:02:30 is 36,150 of 86,400 seconds, about 0.4184. Adding
// it to a date gives the time stamp.
double Time(int h, int n, int s) { return (h * 3600.0 + n * 60.0 + s) / 86400.0; }

// 15 June 2024, 10:02:30.
double FixedNow() { return Date(2024, 6, 15) + Time(10, 2, 30); }

// Holds the clock at 15 June 2024, 10:02:30 for as long as the object lives. The now function is
// shared by the whole process, so the destructor passes a null pointer again; otherwise later
// tests would keep running on this fixed time.
class FixedClock {
 public:
  FixedClock() { timeline::SetNowFunction(&FixedNow); }
  ~FixedClock() { timeline::SetNowFunction(nullptr); }
};

// Time stamps are compared as text down to the second. Sums of days and fractions may differ in
// the last bits, and a direct comparison of the doubles would fail on that.
std::string DateText(double d) { return ToUtf8(Ext_Str::FormatDateTime(u"dd.mm.yyyy hh:nn:ss", d)); }

// ----------------------------------------------------------------------------- time axis

class TimeAxisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::RegisterChartClasses();
    axis = TS_Stavix::CreateRoot<TSClass_SDTimeLineAxis>();
  }
  // Gives the range object inside the axis itself, so settings made through it act on the axis
  // under test.
  TSClass_SDTimeAxisRange& Range() { return *axis->AxisRange(); }
  // Declared before the axis and so destroyed after it: the clock stays fixed until the axis is
  // gone.
  FixedClock clock;
  StavixPtr<TSClass_SDTimeLineAxis> axis;
};

// The unit and the stepper follow from the span divided by its nine intervals. 3 March to 17
// November 2023 are 259 days, about 28.8 per interval, which gives half months. 27 days give 3 per
// interval, so a tick every third day. 0.3 days are 7.2 hours, and the stepper keeps the whole 7.
TEST_F(TimeAxisTest, TheTickUnitFollowsTheIntervalBetweenMainTicks) {
  struct Case {
    double start, end;
    TTimeAxisRounder rounder;
    int stepper;
  } cases[] = {
      {Date(2023, 3, 3), Date(2023, 11, 17), tar_HalfMonth, 1},
      // 1623 days between ten ticks: two years; 1800 days: five (step 1780).
      {Date(1980, 1, 1), Date(1980, 1, 1) + 9 * 1623, tar_Years2, 1},
      {Date(1980, 1, 1), Date(1980, 1, 1) + 9 * 1800, tar_Years5, 1},
      {Date(2023, 1, 1), Date(2023, 1, 1) + 9 * 3.0, tar_Day, 3},
      {Date(2023, 1, 1), Date(2023, 1, 1) + 9 * 0.3, tar_Hour, 7},
  };
  for (const Case& c : cases) {
    // Sets the rounder, the stepper and the end counter together, so the checks must follow this
    // call. The one axis serves the cases in turn, and each call has to replace what the case
    // before left behind.
    axis->CalculateDrawing(c.start, c.end);
    EXPECT_EQ(axis->AxisRounder, c.rounder) << DateText(c.start) << " - " << DateText(c.end);
    EXPECT_EQ(axis->Stepper, c.stepper) << DateText(c.start);
  }
}

// Walks over the ticks of a half-month raster. The start, 3 March, is itself no raster day, so the
// ticks have to be moved onto the 1st or the 15th instead of being counted from the start.
TEST_F(TimeAxisTest, HalfMonthTicksFallOnTheFirstAndFifteenth) {
  axis->CalculateDrawing(Date(2023, 3, 3), Date(2023, 11, 17));
  std::vector<int> days;
  // The tick index runs from 0 up to, but not including, the end counter.
  for (int i = 0; i < axis->EndCounter; ++i) {
    String text;
    // Returns the tick's date and writes its label into the second argument. The label is checked
    // against the same date, so the two cannot drift apart.
    const double d = axis->GetBetterTickDate(i, text);
    int y, m, day;
    Ext_Str::DecodeDate(d, y, m, day);
    days.push_back(day);
    EXPECT_EQ(text, Ext_Str::FormatDateTime(u"DD.MM.YYYY", d));
  }
  // Without this lower bound an axis with no ticks would pass, since the loop below would have
  // nothing to check.
  ASSERT_GE(days.size(), 4u);
  for (int day : days) EXPECT_TRUE(day == 1 || day == 15) << day;
}

// Traces of the bounds: a single instant, 20 January, is widened by 15 days to each side. A
// relative end counts from the start: 10:02:30 plus 5 minutes is 10:07:30, rounded up to 10:08:00.
// A relative start counts back from the end: 15 June less 3 months is 15 March, rounded down to
// the first of that month.
TEST_F(TimeAxisTest, TheRangeComesFromDataFixedDatesOrRelativeSpans) {
  struct Case {
    const char* name;
    TTisType st, et;
    TTimeRange startUnit, endUnit;
    // The count and the unit belong together: 3 with months is three months. For a bound that is
    // not relative they are filled in but have no effect on the expected result.
    uint8_t startCount, endCount;
    bool startRound, endRound;
    double minStamp, maxStamp;
    bool ok;
    double start, end;
  } cases[] = {
      {"one instant spans 30 days", tiaxt_auto, tiaxt_auto, tiaxrt_days, tiaxrt_days, 0, 0, false, false,
       Date(2024, 1, 20), Date(2024, 1, 20), true, Date(2024, 1, 5), Date(2024, 2, 4)},
      {"relative end of 5 minutes, rounded", tiaxt_auto, tiaxt_relativ, tiaxrt_days, tiaxrt_minutes, 0, 5, false,
       true, Date(2024, 1, 1) + Time(10, 2, 30), Date(2024, 2, 1), true, Date(2024, 1, 1) + Time(10, 2, 30),
       Date(2024, 1, 1) + Time(10, 8, 0)},
      {"three months back from now, rounded", tiaxt_relativ, tiaxt_now, tiaxrt_months, tiaxrt_days, 3, 0, true,
       false, 0, 0, true, Date(2024, 3, 1), FixedNow()},
      {"a year back, unrounded", tiaxt_relativ, tiaxt_now, tiaxrt_years, tiaxrt_days, 1, 0, false, false, 0, 0,
       true, Date(2023, 6, 15) + Time(10, 2, 30), FixedNow()},
      {"a month from 31 January ends on the last of February", tiaxt_absolut, tiaxt_relativ, tiaxrt_days,
       tiaxrt_months, 0, 1, false, false, 0, 0, true, Date(2024, 1, 31), Date(2024, 2, 29)},
  };
  for (const Case& c : cases) {
    // The same range object goes through the cases, so each setting is written anew in each of
    // them. A flag left out here would carry over from the case before.
    TSClass_SDTimeAxisRange& r = Range();
    r.SetStartType(c.st);
    r.SetEndType(c.et);
    r.SetStartRelativeType(c.startUnit);
    r.SetEndRelativeType(c.endUnit);
    r.SetStartRelative(c.startCount);
    r.SetEndRelative(c.endCount);
    r.SetStartRelativeRound(c.startRound);
    r.SetEndRelativeRound(c.endRound);
    // Set in each case, but it only shows in the last one, whose start is absolute: 31 January
    // plus one month has no 31 February and ends on the 29th, 2024 being a leap year.
    r.SetStartAbsolute(Date(2024, 1, 31));
    double s = 0, e = 0;
    EXPECT_EQ(r.FinalStartEnd(c.minStamp, c.maxStamp, s, e), c.ok) << c.name;
    EXPECT_EQ(DateText(s), DateText(c.start)) << c.name;
    EXPECT_EQ(DateText(e), DateText(c.end)) << c.name;
  }
}

// A relative start needs a known end and a relative end needs a known start. With both relative
// neither has anything to count from, even though the data have a range, and the scale is given as
// 0.
TEST_F(TimeAxisTest, BothBoundsRelativeCannotBeCalculated) {
  Range().SetStartType(tiaxt_relativ);
  Range().SetEndType(tiaxt_relativ);
  EXPECT_FALSE(Range().CanCalulate(Date(2024, 1, 1), Date(2024, 6, 1)));
  EXPECT_EQ(Range().GetOutHorScale(Date(2024, 1, 1), Date(2024, 6, 1)), 0);
}

TEST_F(TimeAxisTest, ElapsedLabelsCountUnitsFromTheStart) {
  axis->AxisText()->SetTextMode(tatm_relative);
  axis->AxisText()->SetRelativeMode(tiaxrt_days);
  axis->AxisText()->SetDecimals(1);
  axis->AxisScale()->SetAnzahlHaupt(5);
  axis->CalculateDrawing(Date(2024, 1, 1) + 0.5, Date(2024, 1, 9) + 0.5);
  EXPECT_EQ(axis->AxisRounder, tar_Day);
  String text;
  axis->GetBetterTickDate(1, text);
  EXPECT_EQ(text, u"1.5");
}

// The span of about nine years gives ticks roughly a year apart, so fifty more than the end
// counter lie well past the last year that can be encoded. The caller gets NaN and an empty label,
// and has to test with isnan, as NaN equals nothing.
TEST_F(TimeAxisTest, TickDatesBeyondTheYear9999AreSkipped) {
  axis->CalculateDrawing(Date(9990, 1, 1), Date(9999, 6, 1));
  String text;
  EXPECT_TRUE(std::isnan(axis->GetBetterTickDate(axis->EndCounter + 50, text)));
  EXPECT_TRUE(text.empty());
}

// ----------------------------------------------------------------------------- series

class TimeLineSeriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::RegisterChartClasses();
    series = TS_Stavix::CreateRoot<TSClass_SDTimeLineSeries>();
  }
  // Adds a series with one record per point. Values are given as text so that a reading without a
  // value can be entered as an empty string. The series' ids count from 1 in the order of adding;
  // the aggregation tests refer to their sources by these ids.
  TSClass_SDTimeLineSerie* Data(const std::vector<std::pair<double, const char16_t*>>& points) {
    TSClass_SDTimeLineSerie* s = series->AddSerie();
    for (const auto& [t, v] : points) {
      TSClass_Record* r = s->Pictures()->AppendRecord();
      r->SetValueReal(kTLFieldTime, t, 6);
      r->SetValue(kTLFieldValue, v);
    }
    return s;
  }
  // Reads a field as text, which keeps an empty break mark apart from a number; the sibling below
  // reads the same column as numbers.
  static std::vector<std::string> Column(const TSClass_SDTimeLineSerie& s, int field) {
    std::vector<std::string> out;
    for (int i = 0; i < s.Pictures()->RecordCount(); ++i) out.push_back(ToUtf8(s.Pictures()->GetRecord(i)->GetValue(field)));
    return out;
  }
  static std::vector<double> Values(const TSClass_SDTimeLineSerie& s, int field) {
    std::vector<double> out;
    for (int i = 0; i < s.Pictures()->RecordCount(); ++i) out.push_back(s.Pictures()->GetRecord(i)->GetValueReal(field));
    return out;
  }
  FixedClock clock;
  StavixPtr<TSClass_SDTimeLineSeries> series;
};

// The marks: empty inside a run, 1 on the last point of a run, 2 on a point that stands alone.
// With a range of 20 days a gap of 0.5 days keeps points together and one of 3 days parts them.
// Days 0, 0.5 and 10 therefore give empty, 1 and 2.
TEST_F(TimeLineSeriesTest, CurveBreaksMarkTheEndsOfRuns) {
  struct Case {
    std::vector<double> days;
    std::vector<std::string> marks;
  } cases[] = {
      {{0, 3}, {"2", "2"}},
      {{0, 0.5, 10}, {"", "1", "2"}},
      {{0, 0.5, 1}, {"", "", "1"}},
  };
  auto range = TS_Stavix::CreateRoot<TSClass_SDTimeAxisRange>();
  // Both ends are absolute, so the range is 20 days whatever points a case has, and the gaps of
  // the cases are measured against the same span.
  range->SetStartType(tiaxt_absolut);
  range->SetEndType(tiaxt_absolut);
  range->SetStartAbsolute(Date(2024, 1, 1));
  range->SetEndAbsolute(Date(2024, 1, 21));
  for (const Case& c : cases) {
    series->FreeAll();
    std::vector<std::pair<double, const char16_t*>> pts;
    for (double d : c.days) pts.push_back({Date(2024, 1, 1) + d, u"1"});
    TSClass_SDTimeLineSerie* s = Data(pts);
    // Set before the time range is normalised, since the marks are expected after that step.
    s->Graphic()->SetBreakCurve(true);
    // Started the wrong way round, with a huge minimum and a tiny maximum, so that the first time
    // stamp replaces both.
    double mn = 1e9, mx = -1e9;
    s->CalculateSummaryStatistic(mn, mx);
    // Takes the largest time stamp before the smallest, the reverse of the call above. Besides
    // setting the marks it turns the times into fractions of the range: 1 January, the start,
    // becomes 0.
    s->NormiereTimeRange(*range, mx, mn);
    EXPECT_EQ(Column(*s, kTLFieldBreak), c.marks) << c.days.size();
    EXPECT_DOUBLE_EQ(s->Pictures()->GetRecord(0)->GetValueReal(kTLFieldTime), 0);
  }
}

// A reading stays when its distance to a neighbour is at least 1 and at most 2 days. The distances
// here are 1.5, 8.5, 1 and 19 days: 0 and 1.5 form a run, 10 and 11 another, and 30 has no close
// neighbour and is dropped. The last reading of each run gets the break mark 1.
TEST_F(TimeLineSeriesTest, TheFrequencyFilterKeepsRunsOfCloseReadings) {
  TSClass_SDTimeLineSerie* s = Data({{0, u"1"}, {1.5, u"2"}, {10, u"3"}, {11, u"4"}, {30, u"5"}});
  TSClass_SDMesFrequency& f = *s->DataSource()->MesFrequency();
  // The bounds below take effect through this switch together with the flag of each side; both
  // comparisons include the bound itself, so the distance of exactly 1 day between 10 and 11
  // counts.
  f.SetCheckMesFrequency(true);
  f.SetStartGreaterEqual(true);
  f.SetStartValue(1);
  f.SetStartTimeType(tiaxrt_days);
  f.SetStopLessEqual(true);
  f.SetStopValue(2);
  f.SetStopTimeType(tiaxrt_days);
  s->CheckMesFrequency();
  EXPECT_EQ(Values(*s, kTLFieldTime), (std::vector<double>{0, 1.5, 10, 11}));
  EXPECT_EQ(Column(*s, kTLFieldBreak), (std::vector<std::string>{"", "1", "", "1"}));
}

// Records without a value are removed, and the last one before them gets the mark. Two empty ones
// in a row make a single break: the reading at 0 is marked, the one at 3 is not.
TEST_F(TimeLineSeriesTest, AnEmptyValueBreaksTheCurveBeforeIt) {
  TSClass_SDTimeLineSerie* s = Data({{0, u"1"}, {1, u""}, {2, u""}, {3, u"4"}});
  s->CheckLineBreakNULL();
  EXPECT_EQ(Values(*s, kTLFieldTime), (std::vector<double>{0, 3}));
  EXPECT_EQ(Column(*s, kTLFieldBreak), (std::vector<std::string>{"1", ""}));
}

// At time 1 the sources hold 10, 3 and 2. The difference takes the later sources from the first,
// 10 - 3 - 2 = 5, and the mean is 15 / 3 = 5. With equal time stamps only time 1 counts, as it is
// the one time the three share; with all values, times 2 and 3 come in with the single value they
// have.
TEST_F(TimeLineSeriesTest, AggregationsCombineTheValuesOfEachTime) {
  struct Case {
    TStatisticMethod method;
    Ttlaopt option;
    std::vector<double> times, values;
  } cases[] = {
      {tsm_Diff, tlago_EqualTimeStamp, {1}, {5}},
      {tsm_Mean, tlago_EqualTimeStamp, {1}, {5}},
      {tsm_Sum, tlago_AllValues, {1, 2, 3}, {15, 7, 9}},
      {tsm_Min, tlago_AllValues, {1, 2, 3}, {2, 7, 9}},
      {tsm_Stack, tlago_EqualTimeStamp, {1, 1, 1}, {10, 13, 15}},
  };
  for (const Case& c : cases) {
    // Frees the series of the case before; the new ones are numbered from 1 again, on which the
    // source ids below rely.
    series->FreeAll();
    Data({{1, u"10"}, {2, u"7"}});
    Data({{1, u"3"}, {3, u"9"}});
    Data({{1, u"2"}});
    TSClass_SDTimeLineSerie* agg = series->AddSerie();
    agg->SetSerieType(sdtlsAggregation);
    agg->Aggregation()->SetStatisticType(c.method);
    agg->Aggregation()->SetAggregationType(c.option);
    // The order of the sources matters: the difference starts from the first, and the stack adds
    // up in this order, giving 10, 13 and 15 in three records with the same time.
    for (uint32_t id : {1u, 2u, 3u}) agg->Aggregation()->SourceSeries()->AddID(id);
    series->CalcAggregation(*agg);
    EXPECT_EQ(Values(*agg, kTLFieldTime), c.times) << int(c.method);
    EXPECT_EQ(Values(*agg, kTLFieldValue), c.values) << int(c.method);
  }
}

// A stack writes one record per layer with the running total, 2 and then 2 + 3 = 5, and flags its
// sources as being part of a stack.
TEST_F(TimeLineSeriesTest, AStackGivesTheTopsOfItsLayersAndRefusesItself) {
  Data({{1, u"2"}});
  Data({{1, u"3"}});
  TSClass_SDTimeLineSerie* agg = series->AddSerie();
  agg->SetSerieType(sdtlsAggregation);
  agg->Aggregation()->SetStatisticType(tsm_Stack);
  agg->Aggregation()->SourceSeries()->AddID(1);
  agg->Aggregation()->SourceSeries()->AddID(2);
  series->CalcAggregation(*agg);
  EXPECT_EQ(Values(*agg, kTLFieldValue), (std::vector<double>{2, 5}));
  EXPECT_TRUE(series->Serie(0)->IsInStack());

  // The earlier result is cleared first; otherwise the old records would still be there and hide
  // whether the second calculation was refused.
  agg->ClearPictures();
  // Id 3 is the aggregation itself, the third series added. Summing a series that is still being
  // filled has no meaning, so the whole calculation is refused and no partial stack is left.
  agg->Aggregation()->SourceSeries()->AddID(3);
  series->CalcAggregation(*agg);
  EXPECT_FALSE(agg->HasPictures());
}

// The aggregation option is not set, so the test rests on the default, under which a time counts
// when the sources share it. Times 1 and 2 do not meet, and the result stays without records.
TEST_F(TimeLineSeriesTest, EqualTimesOnlyWithoutCommonTimesGiveNothing) {
  Data({{1, u"2"}});
  Data({{2, u"3"}});
  TSClass_SDTimeLineSerie* agg = series->AddSerie();
  agg->SetSerieType(sdtlsAggregation);
  agg->Aggregation()->SourceSeries()->AddID(1);
  agg->Aggregation()->SourceSeries()->AddID(2);
  series->CalcAggregation(*agg);
  EXPECT_FALSE(agg->HasPictures());
}

// There is a series but it has no records. The span is then built from the fixed clock's year
// 2024: from the first day of 2019 to the last day of 2029, whole years on both sides.
TEST_F(TimeLineSeriesTest, WithoutPointsTheSpanIsFiveYearsEachWay) {
  Data({});
  series->CalculateSummaryStatistic();
  EXPECT_EQ(DateText(series->MinTimeStamp), DateText(Date(2019, 1, 1)));
  EXPECT_EQ(DateText(series->MaxTimeStamp), DateText(Date(2029, 12, 31)));
}

// Writes the series to a stream and reads them into a new object, so a setting that is left out of
// the storing or the loading shows up as a default value.
TEST_F(TimeLineSeriesTest, TheSeriesStoreTheirSettings) {
  TSClass_SDTimeLineSerie* s = Data({});
  s->SetUserCaption(u"pH");
  s->Graphic()->SetBarWide(40);
  s->DataSource()->SetFormula(u"$W01:PH$");
  s->CalculatedLines()->AddLine()->SetLegendText(u"Mean $%TRENDFORMULA$");
  auto back = charttest::StreamRoundTrip(*series);
  // An assertion that stops the test, as the lines below take the first series without looking
  // whether it exists.
  ASSERT_EQ(back->Count(), 1);
  const TSClass_SDTimeLineSerie* b = back->Serie(0);
  EXPECT_EQ(b->UserCaption(), u"pH");
  EXPECT_EQ(b->Graphic()->BarWide(), 40);
  // The test sets nothing but the formula; the data source type is expected to be stored along
  // with it.
  EXPECT_EQ(b->DataSource()->DataSourceType(), 8);
  EXPECT_EQ(b->CalculatedLines()->Line(0)->LegendText(), u"Mean $%TRENDFORMULA$");
  std::vector<String> types;
  // The loaded formula must still be readable, not merely equal: its data type W01 is found in it
  // again.
  back->GetUsedDatTypes(types);
  EXPECT_EQ(types, std::vector<String>{u"W01"});
}

// A reference in a formula is written between dollar signs as type and field with a colon, and
// listed in capitals with a dot. The first field of a data type is followed by its sample date and
// time, and these come once: the second field of W01 adds just itself. Bracketed options and the
// part after @ are cut off.
TEST_F(TimeLineSeriesTest, FieldsAndDataTypesASeriesReads) {
  using List = std::vector<String>;
  const struct {
    const char* name;
    TSDTimeLineSerieType type;
    const char16_t* formula;
    const char16_t* labelMacro;
    // The first list holds what other callers have already collected, the second the whole list
    // expected after the call. New names are appended behind the old ones and a name already there
    // is not repeated.
    List listed, fields;
    // Without a value the data types are not compared, while an empty list demands that none is
    // found.
    std::optional<List> types;
  } cases[] = {
      {"two fields of one data type", sdtlsData, u"$w01:ph$ + $W01:LF$", u"", {},
       {u"W01.PH", u"W01.SMPDATE", u"W01.SMPTIME", u"W01.LF"}, std::nullopt},  // the types as written
      {"a field already listed is not added again", sdtlsData, u"$W01:PH$", u"", {u"W01.SMPDATE"},
       {u"W01.SMPDATE", u"W01.PH", u"W01.SMPTIME"}, List{u"W01"}},
      {"options and a format stay out", sdtlsData, u"$[N]W02:T@0.0$ * 2", u"", {},
       {u"W02.T", u"W02.SMPDATE", u"W02.SMPTIME"}, List{u"W02"}},
      {"a name without data type", sdtlsData, u"$DEPTH$", u"", {}, {u"DEPTH"}, List{}},
      {"the labels read their own data types", sdtlsData, u"$W01:PH$", u"$W03:O2$", {},
       {u"W01.PH", u"W01.SMPDATE", u"W01.SMPTIME"}, List{u"W01", u"W03"}},
      {"a fixed line reads nothing", sdtlsFixedLine, u"$W01:PH$", u"$W03:O2$", {}, {}, List{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSClass_SDTimeLineSerie* s = series->AddSerie();
    s->SetSerieType(c.type);
    s->DataSource()->SetFormula(c.formula);
    s->Graphic()->PointLabel()->SetTextMacro(c.labelMacro);
    // The field list starts with the names of the case, so appending and the check for duplicates
    // are both seen; the types start empty.
    List fields = c.listed, types;
    s->GetUsedFieldNames(fields);
    EXPECT_EQ(fields, c.fields);
    s->GetUsedDatTypes(types);
    if (c.types) EXPECT_EQ(types, *c.types);
  }
}

// ----------------------------------------------------------------------------- drawing

struct TShapes {
  // Lines holds each stroke as "x1,y1 x2,y2", Polys the unchanged dump lines of polygons and
  // polylines, and Texts the written strings with their quotation marks.
  std::vector<std::string> Lines, Polys, Texts;
  // Compares the whole stroke including its direction: a line drawn from right to left is not
  // found when asked for from left to right.
  bool HasLine(int x1, int y1, int x2, int y2) const {
    const std::string k = std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) + "," +
                          std::to_string(y2);
    return std::find(Lines.begin(), Lines.end(), k) != Lines.end();
  }
  // Looks for the points as part of a dump line, so it does not matter whether the polygon has
  // further points or is closed by repeating its first one. The order of the points does matter.
  bool HasPolyWith(const std::string& points) const {
    for (const std::string& p : Polys)
      if (p.find(points) != std::string::npos) return true;
    return false;
  }
};

// Reads the recording's dump line by line and sorts the drawing calls into the three lists. Calls
// of other kinds, such as those choosing pens or fonts, are passed over.
TShapes ShapesOf(const std::string& dump) {
  TShapes s;
  std::istringstream in(dump);
  // Keeps the point of the last MoveTo between the lines of the dump, as a stroke comes as two
  // calls and its start would otherwise be lost.
  std::string line, move;
  while (std::getline(in, line)) {
    // Searching backwards from position 0 finds the word only at the very start of the line; the 7
    // below is the length of the word with its blank.
    if (line.rfind("MoveTo ", 0) == 0) {
      std::istringstream p(line.substr(7));
      int x, y;
      p >> x >> y;
      move = std::to_string(x) + "," + std::to_string(y);
    } else if (line.rfind("LineTo ", 0) == 0) {
      std::istringstream p(line.substr(7));
      int x, y;
      p >> x >> y;
      s.Lines.push_back(move + " " + std::to_string(x) + "," + std::to_string(y));
    } else if (line.rfind("PolyPolygon", 0) == 0 || line.rfind("Polyline", 0) == 0) {
      s.Polys.push_back(line);
    } else if (line.rfind("TextOut ", 0) == 0) {
      s.Texts.push_back(line.substr(line.find('"')));
    }
  }
  return s;
}

class TimeLineDrawTest : public ::testing::Test {
 protected:
  // The chart is created inside a one-page document and switched to the time-line type before the
  // tests add series to it.
  void SetUp() override {
    charttest::RegisterChartClasses();
    AddLayoutClasses();
    doc = TS_Stavix::CreateRoot<OnePageTestDocument>();
    chart = TS_Stavix::CreateRuntime<TSClass_DrawSDChart>(doc.get());
    chart->SetElementPosition(0, 0, 2000, 2000);
    chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtTimeLine);
  }
  // Adds a series with its points as they are. The drawing methods are mostly called directly,
  // without the calculation before them, so the values have to be chart fractions from 0 to 1
  // already.
  TSClass_SDTimeLineSerie* AddSerie(const std::vector<std::pair<double, double>>& points) {
    TSClass_SDTimeLineSerie* s = chart->TimeLineSeries()->AddSerie();
    for (const auto& [x, y] : points) {
      TSClass_Record* r = s->Pictures()->AppendRecord();
      r->SetValueReal(kTLFieldTime, x, 6);
      r->SetValueReal(kTLFieldValue, y, 6);
    }
    return s;
  }
  // Runs one drawing call on a fresh recording device and returns the shapes it left. As each call
  // has its own device, two recordings in one test do not mix.
  template <class F>
  TShapes Record(F draw) {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    TSL_DrawOptions opt;
    draw(&dc, opt);
    return ShapesOf(dc.Recording().Dump());
  }
  // Gives a bar or stack layer one solid colour and the outline style asked for, so that it leaves
  // shapes in the recording.
  static void Solid(TSClass_SignOutLine& so, int style) {
    so.SetSolidSingleColor(0x0000FF);
    so.OutLine()->SetStyle(uint8_t(style));
  }
  // Declared before the chart that has it as parent, so the chart is destroyed first.
  StavixPtr<OnePageTestDocument> doc;
  StavixPtr<TSClass_DrawSDChart> chart;
  // The page has the size of the recording device, 2100 by 2970, so page units and the recorded
  // coordinates are the same numbers.
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  // Chart positions 0..1 onto x 100..1100 and y 1100..100.
  const TWO_System cw{0, 0, 1, 1, 100, 1100, 1100, 100, false, FitType::UnFit};
};

// Time 0.5 lies at x 600, and a width of 40 gives 580 to 620. The value 1.3 would reach y -200 and
// is cut at the chart's top, y 100. The cut edge is not the bar's real end, so it gets no outline
// and the two sides are drawn as single strokes, while the fill still reaches the top.
TEST_F(TimeLineDrawTest, ABarAboveTheChartIsCutAndOutlinedOnItsSidesOnly) {
  TSClass_SDTimeLineSerie* s = AddSerie({{0.5, 1.3}, {0.8, 0.5}});
  s->Graphic()->SetBarWide(40);
  Solid(*s->Graphic()->BarSignOutLine(), 1);
  const TShapes shapes =
      Record([&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) { chart->IntDrawBalken(dc, nullptr, page, cw, opt, *s); });
  EXPECT_TRUE(shapes.HasLine(580, 1100, 580, 100));
  EXPECT_TRUE(shapes.HasLine(620, 1100, 620, 100));
  EXPECT_FALSE(shapes.HasLine(580, 100, 620, 100));
  EXPECT_TRUE(shapes.HasPolyWith("580,100 620,100"));
  // The bar inside the chart: its open outline up, across and down.
  EXPECT_TRUE(shapes.HasPolyWith("880,1100 880,600 920,600 920,1100"));
}

// At time 0 the bar's middle stands on the left edge, x 100, and it would run from 80 to 120. The
// half outside the chart is cut, which leaves 100 to 120, until complete bars are asked for.
TEST_F(TimeLineDrawTest, ABarAtTheStartLosesItsLeftHalfUnlessComplete) {
  TSClass_SDTimeLineSerie* s = AddSerie({{0, 0.5}});
  s->Graphic()->SetBarWide(40);
  Solid(*s->Graphic()->BarSignOutLine(), 0);
  TShapes shapes =
      Record([&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) { chart->IntDrawBalken(dc, nullptr, page, cw, opt, *s); });
  EXPECT_TRUE(shapes.HasPolyWith("100,1100 100,600 120,600 120,1100"));
  s->Graphic()->SetBarComplete(true);
  shapes =
      Record([&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) { chart->IntDrawBalken(dc, nullptr, page, cw, opt, *s); });
  EXPECT_TRUE(shapes.HasPolyWith("80,1100 80,600 120,600 120,1100"));
}

// The records hold running totals, 2, 5 and 10. Divided by the largest they become 0.2, 0.5 and 1,
// and each layer reaches from the total before it to its own. The graphic type is not set, so this
// is also the default kind.
TEST_F(TimeLineDrawTest, APercentStackFillsItsSharesOfTheHeight) {
  // The three sources need no points: the drawing takes the totals from the stack's own records
  // and from the sources the colours of the layers.
  TSClass_SDTimeLineSerie* a = AddSerie({});
  TSClass_SDTimeLineSerie* b = AddSerie({});
  TSClass_SDTimeLineSerie* c = AddSerie({});
  for (TSClass_SDTimeLineSerie* src : {a, b, c}) Solid(*src->Graphic()->StackSignOutLine(), 0);
  TSClass_SDTimeLineSerie* stack = AddSerie({{0.5, 2}, {0.5, 5}, {0.5, 10}});
  stack->SetSerieType(sdtlsAggregation);
  stack->Aggregation()->SetStatisticType(tsm_Stack);
  // The ids 1 to 3 belong to a, b and c in the order they were added; the first record of a time
  // goes with the first id.
  for (uint32_t id : {1u, 2u, 3u}) stack->Aggregation()->SourceSeries()->AddID(id);
  stack->StackGraphic()->SetStackWide(40);
  const TShapes shapes = Record(
      [&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) { chart->IntDrawStack(dc, nullptr, page, cw, opt, *stack); });
  // Page y of 0, 0.2, 0.5 and 1 of the height: 1100, 900, 600, 100.
  EXPECT_TRUE(shapes.HasPolyWith("580,1100 580,900 620,900 620,1100"));
  EXPECT_TRUE(shapes.HasPolyWith("580,900 580,600 620,600 620,900"));
  EXPECT_TRUE(shapes.HasPolyWith("580,600 580,100 620,100 620,600"));
}

// On a user range from 0 to 10 the value 5 becomes 0.5 and so y 600. The fixed line is asked for
// from -0.5 to 2 and is cut to the chart's width, x 100 to 1100.
TEST_F(TimeLineDrawTest, FixedAndMeanLinesStandAtTheirValuesOverTheirTimes) {
  TSClass_SDTimeLineChart* tl = chart->TimeLineSettings();
  ASSERT_NE(tl, nullptr);
  TSClass_ValueAxisParams& left = *tl->LeftYAxis()->AxisParams();
  left.SetUserRange(true);
  left.SetUserVon(0);
  left.SetUserBis(10);
  // The overall minimum and maximum are reset and then determined again, so that the normalising
  // below works with the user range just entered.
  left.ResetGesamtMinMax();
  left.CheckGesamtMinMax();
  auto line = TS_Stavix::CreateRoot<TSClass_Line>();
  const TShapes fixed = Record([&](gfx::DeviceContext* dc, TSL_DrawOptions&) {
    chart->IntDrawHorizontalLine(dc, nullptr, page, cw, -0.5, 2, left.NormiereEinzelWert(5), *line);
  });
  EXPECT_TRUE(fixed.HasLine(100, 600, 1100, 600));

  TSClass_SDTimeLineSerie* s = AddSerie({});
  TSClass_SDTimeLineSpecial* mean = s->CalculatedLines()->AddLine();
  // The mean is taken from the statistic over the full time. The test passes the same results for
  // both statistics.
  mean->SetCalcTimeRange(tlslo_full);
  TSummaryStatisticResults st;
  st.NRes_Mean = 0.5;
  // The line spans the times of the data, not the whole chart: 0.25 and 0.75 lie at x 350 and 850.
  st.NSerieMinX = 0.25;
  st.NSerieMaxX = 0.75;
  TShapes shapes = Record([&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) {
    chart->IntDrawLineSpecials(*s->CalculatedLines(), dc, nullptr, page, cw, opt, st, st);
  });
  EXPECT_TRUE(shapes.HasLine(350, 600, 850, 600));
  // Both ends now lie right of the chart. Nothing may be drawn, not even a stroke shrunk to the
  // edge.
  st.NSerieMinX = 1.2;
  st.NSerieMaxX = 1.5;
  shapes = Record([&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) {
    chart->IntDrawLineSpecials(*s->CalculatedLines(), dc, nullptr, page, cw, opt, st, st);
  });
  EXPECT_TRUE(shapes.Lines.empty());
}

// The text stands at 1.2 of the width, so beyond the right edge. With clipping it is left out as a
// whole, and without clipping it is written there. No regression was calculated, so its formula
// reads NaN.
TEST_F(TimeLineDrawTest, AClippedRegressionTextOutsideTheChartIsNotWritten) {
  auto texts = TS_Stavix::CreateRoot<TSClass_RegressionTextResults>();
  TSClass_SDTimeLineSerie* s = AddSerie({});
  s->SetSerieType(sdtlsRegression);
  TSClass_RegressionTextResults* results = s->Regression()->RegressionTextResults();
  TSClass_RegressionTextResult* t = results->AddResult();
  t->SetTextType(rrtt_RegressionFormula);
  t->SetRxPos(1.2);
  t->SetRyPos(0.5);
  t->SetClipText(true);
  TShapes shapes = Record([&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) {
    chart->IntDrawRegressionTexts(*results, dc, nullptr, page, cw, opt);
  });
  EXPECT_TRUE(shapes.Texts.empty());
  t->SetClipText(false);
  shapes = Record([&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) {
    chart->IntDrawRegressionTexts(*results, dc, nullptr, page, cw, opt);
  });
  ASSERT_EQ(shapes.Texts.size(), 1u);
  EXPECT_EQ(shapes.Texts[0], "\"NaN\"");
}

// The formula and statistics of a trend stand only with its curve: a curve
// through the chart writes them; one fitted on readings around the time
// range whose values lie far above the value axis, or none at all, does not.
TEST_F(TimeLineDrawTest, ATrendsTextsStandOnlyWithItsCurve) {
  const struct {
    const char* what;
    std::vector<std::pair<double, double>> curve;  // in chart fractions
    std::vector<std::string> texts;
  } cases[] = {
      {"a curve through the chart", {{-0.2, 0.3}, {1.2, 0.7}}, {"\"y = 0.5x + 0.2\""}},
      {"a curve across the time range above the chart", {{-0.2, 5.9}, {1.2, 5.95}}, {}},
      {"no curve", {}, {}},
  };
  // Each case adds its own series and passes only that one's lines to the drawing, so the earlier
  // cases do not show up in the texts.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSClass_SDTimeLineSerie* s = AddSerie({});
    TSClass_SDTimeLineSpecial* trend = s->CalculatedLines()->AddLine();
    trend->SetSLineType(tlsl_TrendLinear);
    trend->SetCalcTimeRange(tlslo_full);
    // Set directly instead of by a fit, so the text and the curve are independent here and the
    // curve alone decides whether the text is written.
    trend->FTrendLineInfo.Formula = u"y = 0.5x + 0.2";
    for (const auto& [x, y] : c.curve) {
      TSClass_Record* r = trend->CalcResultPictures()->AppendRecord();
      r->SetValueReal(0, x, 6);
      r->SetValueReal(1, y, 6);
    }
    TSClass_RegressionTextResult* formula = trend->RegressionTextResults()->AddResult();
    formula->SetTextType(rrtt_FitFormula);
    // A position well inside the chart: were the text missing in the first case, its own clipping
    // could not be the reason.
    formula->SetRxPos(0.05);
    formula->SetRyPos(0.95);
    formula->SetClipText(true);
    TSummaryStatisticResults st;
    // The trend's times reach past the chart on both sides, as with readings around the time
    // range. The time span therefore covers the chart in all three cases, and the values make the
    // difference.
    st.NSerieMinX = -0.2;
    st.NSerieMaxX = 1.2;
    const TShapes shapes = Record([&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) {
      chart->IntDrawLineSpecials(*s->CalculatedLines(), dc, nullptr, page, cw, opt, st, st);
    });
    EXPECT_EQ(shapes.Texts, c.texts);
  }
}

// Sixteen days on a chart 1,000 units wide: a tick every three days, the
// last (30.12.) 62 units before the end label (31.12.). Side by side, the
// two would cover each other: the inner one is left out. Turned labels lie
// parallel and keep clear of each other: all stay.
TEST_F(TimeLineDrawTest, AnInnerDateLabelThatWouldCoverAnotherIsLeftOut) {
  struct Case {
    uint16_t angle;  // tenths of a degree
    // The order is that of drawing: the two end labels first, then the inner ones from the left.
    // An inner label has to give way because the ends are already placed.
    std::vector<std::string> drawn;
  } const cases[] = {
      {0, {"15.12.2025", "31.12.2025", "18.12.2025", "21.12.2025", "24.12.2025", "27.12.2025"}},
      {3150, {"15.12.2025", "31.12.2025", "18.12.2025", "21.12.2025", "24.12.2025", "27.12.2025", "30.12.2025"}},
  };
  TSClass_SDTimeLineAxis* axis = chart->TimeLineSettings()->TimeAxis();
  axis->AxisRange()->SetStartType(tiaxt_absolut);
  axis->AxisRange()->SetEndType(tiaxt_absolut);
  axis->AxisRange()->SetStartAbsolute(Date(2025, 12, 15));
  axis->AxisRange()->SetEndAbsolute(Date(2025, 12, 31));
  // Six main ticks over 16 days are five intervals of 3.2 days, which become three: 15, 18, 21,
  // 24, 27 and 30 December.
  axis->AxisScale()->SetAnzahlHaupt(6);
  axis->AxisText()->SetDateTimeFormat(u"DD.MM.YYYY");
  axis->AxisText()->Font()->SetFontSize(8);
  for (const Case& c : cases) {
    axis->AxisText()->Font()->SetFontAngle(c.angle);
    const TShapes shapes = Record([&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) {
      chart->DrawTimeLineAxis(dc, nullptr, page, cw, opt);
    });
    std::vector<std::string> drawn;
    // Takes off the quotation marks that the recording puts around a text.
    for (const std::string& t : shapes.Texts) drawn.push_back(t.substr(1, t.size() - 2));
    EXPECT_EQ(drawn, c.drawn) << c.angle;
  }
}

// With both bounds relative the axis has no range, so there is nowhere to place a point. The bars
// are switched on and filled, so an empty polygon list shows that the series were skipped, while
// the bottom and the left edge are still drawn.
TEST_F(TimeLineDrawTest, AnAxisThatCannotBeCalculatedDrawsOnlyTheContour) {
  TSClass_SDTimeLineChart* tl = chart->TimeLineSettings();
  tl->TimeAxis()->AxisRange()->SetStartType(tiaxt_relativ);
  tl->TimeAxis()->AxisRange()->SetEndType(tiaxt_relativ);
  TSClass_SDTimeLineSerie* s = AddSerie({{0.2, 0.2}, {0.8, 0.8}});
  s->Graphic()->SetDrawBar(true);
  Solid(*s->Graphic()->BarSignOutLine(), 1);
  const TShapes shapes = Record([&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) {
    chart->IntDrawTimeLineSeries(dc, nullptr, nullptr, page, cw, opt);
  });
  EXPECT_TRUE(shapes.Polys.empty());
  EXPECT_TRUE(shapes.HasLine(100, 1100, 1100, 1100));
  EXPECT_TRUE(shapes.HasLine(100, 1100, 100, 100));
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

// A stack trend fills the band of each source between two consecutive time
// stamps, from the source below it (the chart's bottom for the first) up to
// its own cumulative value; the percent kind divides each time stamp by its
// largest value. A pair of time stamps with a largest value of 0 is left out.
TEST_F(TimeLineDrawTest, AStackTrendFillsBandsBetweenConsecutiveTimes) {
  // In the percent case the totals 2 and 4 at time 0.2 become 0.5 and 1, and 1 and 5 at time 0.6
  // become 0.2 and 1. The first band thus runs from y 600 to y 900 and the second fills the rest
  // up to y 100. The plain case uses its values as chart fractions directly.
  const struct {
    TSDTimeLineStackGraphicType Type;
    std::vector<std::pair<double, double>> Records;  // two sources per time stamp
    std::vector<std::string> Bands;
  } cases[] = {
      {sdtsPercentTrend,
       {{0.2, 2}, {0.2, 4}, {0.6, 1}, {0.6, 5}, {0.9, 0}, {0.9, 0}},
       {"300,1100 300,600 700,900 700,1100", "300,600 300,100 700,100 700,900"}},
      {sdtsStackTrend,
       {{0.2, 0.2}, {0.2, 0.4}, {0.6, 0.1}, {0.6, 0.5}, {0.9, 0}, {0.9, 0}},
       {"300,1100 300,900 700,1000 700,1100", "300,900 300,700 700,600 700,1000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Type));
    // Removes the series of the case before, so the two sources are ids 1 and 2 again.
    chart->TimeLineSeries()->FreeAll();
    for (int i = 0; i < 2; ++i) Solid(*AddSerie({})->Graphic()->StackSignOutLine(), 0);
    TSClass_SDTimeLineSerie* stack = AddSerie(c.Records);
    stack->SetSerieType(sdtlsAggregation);
    stack->Aggregation()->SetStatisticType(tsm_Stack);
    for (uint32_t id : {1u, 2u}) stack->Aggregation()->SourceSeries()->AddID(id);
    stack->StackGraphic()->SetStackGraphicType(c.Type);
    const TShapes shapes = Record([&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) {
      chart->IntDrawStackFull(dc, nullptr, page, cw, opt, *stack);
    });
    // The number of polygons matters too: a band towards time 0.9, where both totals are 0, would
    // come as an extra one.
    EXPECT_EQ(shapes.Polys.size(), c.Bands.size());
    for (const std::string& band : c.Bands) EXPECT_TRUE(shapes.HasPolyWith(band)) << band;
  }
}

// Over a mirrored left axis the segments of a stack start at the chart's top.
TEST_F(TimeLineDrawTest, AStackOverAMirroredLeftAxisStartsAtTheTop) {
  // The records are chart positions already and are not turned over again: 0.2 stays at y 900 and
  // 0.5 at y 600. Only the base of the first segment moves, from y 1100 to y 100, and the second
  // still begins where the first ends.
  TSClass_SDTimeLineSerie* a = AddSerie({});
  TSClass_SDTimeLineSerie* b = AddSerie({});
  for (TSClass_SDTimeLineSerie* src : {a, b}) Solid(*src->Graphic()->StackSignOutLine(), 0);
  TSClass_SDTimeLineSerie* stack = AddSerie({{0.5, 0.2}, {0.5, 0.5}});
  stack->SetSerieType(sdtlsAggregation);
  stack->Aggregation()->SetStatisticType(tsm_Stack);
  for (uint32_t id : {1u, 2u}) stack->Aggregation()->SourceSeries()->AddID(id);
  stack->StackGraphic()->SetStackGraphicType(sdtsStack);
  stack->StackGraphic()->SetStackWide(40);
  chart->TimeLineSettings()->LeftYAxis()->AxisParams()->SetSpiegel(true);
  const TShapes shapes = Record(
      [&](gfx::DeviceContext* dc, TSL_DrawOptions& opt) { chart->IntDrawStack(dc, nullptr, page, cw, opt, *stack); });
  EXPECT_TRUE(shapes.HasPolyWith("580,100 580,900 620,900 620,100"));
  EXPECT_TRUE(shapes.HasPolyWith("580,900 580,600 620,600 620,900"));
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

// The final calculation puts each point on the time axis and its value on
// the series' axis; when the time axis has no range for the data, nothing
// is normalised and the values stay as loaded.
TEST_F(TimeLineDrawTest, TheFinalCalculationNeedsARangeOfTheTimeAxis) {
  TSClass_SDTimeLineChart* tl = chart->TimeLineSettings();
  TSClass_ValueAxisParams& left = *tl->LeftYAxis()->AxisParams();
  left.SetUserRange(true);
  left.SetUserVon(0);
  left.SetUserBis(10);
  const double t0 = 45000, t1 = 45100;
  // The automatic range is taken from these two stamps, not from the points. The last point lies
  // at 50 of the 100 days and becomes 0.5; a range taken from the points would give 1.
  chart->TimeLineSeries()->MinTimeStamp = t0;
  chart->TimeLineSeries()->MaxTimeStamp = t1;
  TSClass_SDTimeAxisRange& range = *tl->TimeAxis()->AxisRange();
  const struct {
    TTisType Start, End;
    std::vector<double> Times, Values;
  } cases[] = {
      {tiaxt_auto, tiaxt_auto, {0, 0.5}, {0.5, 0.8}},
      {tiaxt_relativ, tiaxt_relativ, {t0, t0 + 50}, {5, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Start));
    // Fresh points for each case, as the calculation overwrites times and values in place and a
    // second run would start from fractions.
    chart->TimeLineSeries()->FreeAll();
    TSClass_SDTimeLineSerie* s = AddSerie({{t0, 5}, {t0 + 50, 8}});
    range.SetStartType(c.Start);
    range.SetEndType(c.End);
    // On the value axis from 0 to 10 the values 5 and 8 become 0.5 and 0.8. In the second case
    // times and values must both stay, not just one of them.
    chart->FinalTimeLineCalculation();
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(s->Pictures()->GetRecord(i)->GetValueReal(kTLFieldTime), c.Times[size_t(i)], 1e-6) << i;
      EXPECT_NEAR(s->Pictures()->GetRecord(i)->GetValueReal(kTLFieldValue), c.Values[size_t(i)], 1e-6) << i;
    }
  }
}

}  // namespace
}  // namespace stavix
