// The time-line regression's calculation run: time shifts and windows of the
// influencing factors, the points a regression takes, the warnings that end
// a calculation, the automatic pair fit and the transformed factor columns,
// the pair-result table, the prediction bands' event checks with their
// notification hooks, and the residual-statistics warnings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "ChartTestSupport.h"
#include "TreeViewTestSupport.h"
#include "charts/TS_RegressionResults.h"
#include "charts/TS_SDTimeLineChart.h"
#include "charts/TS_SDTimeLineRegression.h"
#include "charts/TS_SDTimeLineSerie.h"
#include "charts/TS_SDTimeLineSpecial.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"

namespace stavix {
namespace regressionrun {
namespace {

namespace fs = std::filesystem;

// Times are doubles counted in days, which is why the cases below add 2.0 / 24 for two hours and
// the fixture adds plain whole numbers for days.
double Day(int y, int m, int d) { return timeline::SafeEncodeDate(y, m, d); }

// Holds a series with master curve "Level" (days 0, 10, 20), factor curve "Rain" (days 1, 9, 21)
// and a regression that finds both by caption. The members are public because the warning cases
// reach them through a RegressionRunTest&, which protected access from the derived test classes
// would not allow.
class RegressionRunTest : public ::testing::Test {
 public:
  void SetUp() override {
    charttest::RegisterChartClasses();
    series = TS_Stavix::CreateRoot<TSClass_SDTimeLineSeries>();
    master = Data(u"Level", {{0, 1}, {10, 2}, {20, 3}});
    factor = Data(u"Rain", {{1, 5}, {9, 6}, {21, 8}});
    regression = series->AddSerie();
    regression->SetSerieType(sdtlsRegression);
    Reg().RegressionMasterSource()->SetSourceSeriesName(u"Level");
    Factor()->SetSourceSeriesName(u"Rain");
    // With a slot of 2 each rain point meets one master point: day 1 joins day 0, day 9 joins day
    // 10 and day 21 joins day 20. Tests that need a missing row move a point further away than
    // this.
    Factor()->SetTimeSlot(2);
  }
  // Also called by hand in the warnings test, so it has to stand being run more than once.
  // Removing a folder that is already gone is no error, and an empty logRoot means that no folder
  // was made.
  void TearDown() override {
    SetRegressionLogRoot(String());
    if (!logRoot.empty()) fs::remove_all(logRoot);
  }
  // Times are given as day offsets from kDay0. The caption matters: it is the name by which a
  // regression source looks up its series.
  TSClass_SDTimeLineSerie* Data(const String& name, const std::vector<std::pair<double, double>>& pts) {
    TSClass_SDTimeLineSerie* s = series->AddSerie();
    s->SetUserCaption(name);
    for (const auto& [t, v] : pts) Add(s, t, v);
    return s;
  }
  // Appends at the end without sorting, so a caller that adds a time between existing ones must
  // sort the pictures itself. An smpid of 0 leaves the sample id field unset.
  void Add(TSClass_SDTimeLineSerie* s, double t, double v, int smpid = 0) {
    TSClass_Record* r = s->Pictures()->AppendRecord();
    r->SetValueReal(kTLFieldTime, kDay0 + t, 8);
    r->SetValueReal(kTLFieldValue, v, 8);
    if (smpid) r->SetValueInt(kTLFieldSMPID, smpid);
  }
  TSClass_SDTimeLineRegression& Reg() { return *regression->Regression(); }
  // Adds the source on the first call and returns that same one afterwards. Once a test has freed
  // source 0, another call would make a new source without a series name.
  TSClass_RegressionSource* Factor() {
    TSClass_RegressionSources* s = Reg().RegressionSources();
    return s->Count() ? s->Source(0) : s->AddSource();
  }
  std::vector<String> Warnings() {
    std::vector<String> out;
    for (int i = 0; i < Reg().FRegressionLOG->Count(); ++i) out.push_back(Reg().FRegressionLOG->Warning(i)->Description());
    return out;
  }
  // Reads one column of the merged rows behind the fit. The tests rely on column 0 for days since
  // the first row, 1 for the master's value, 2 for the sample id and 3 for the factor's value
  // after its transformation.
  std::vector<double> WorkColumn(int field) {
    std::vector<double> out;
    for (int i = 0; i < Reg().FRegrWorkTable->RecordCount(); ++i)
      out.push_back(Reg().FRegrWorkTable->GetRecord(i)->GetValueReal(field));
    return out;
  }
  // Detailed logging into a folder of its own (the detail protocol also
  // carries the sample ids).
  void DetailProtocol() {
    // The process id keeps test processes that run at the same time out of each other's folder;
    // the removal below clears what an earlier process with the same id may have left.
    logRoot = fs::temp_directory_path() / ("stavix-regrrun-" + std::to_string(::getpid()));
    fs::remove_all(logRoot);
    fs::create_directories(logRoot / "logs");
    // The log folder set below is relative to this root, so the files land in logRoot/logs.
    // TearDown sets the root back to empty, since it is not part of the fixture's objects.
    SetRegressionLogRoot(FromUtf8(logRoot.string()));
    Reg().SetUseDetailProtocol(true);
    Reg().RegressionLogOptions()->SetLogFolder(u"logs");
  }
  const double kDay0 = Day(2024, 3, 1);
  StavixPtr<TSClass_SDTimeLineSeries> series;
  // These three point to entries of the series above and are set anew by each SetUp, so a pointer
  // copied before a repeated SetUp must not be used after it.
  TSClass_SDTimeLineSerie* master = nullptr;
  TSClass_SDTimeLineSerie* factor = nullptr;
  TSClass_SDTimeLineSerie* regression = nullptr;
  fs::path logRoot;
};

// ----------------------------------------------------------------------------- shift and window

TEST_F(RegressionRunTest, TheShiftAndTheWindowOfAMasterTime) {
  // T is the master's time, and the window is laid around the shifted time, not around T. In the
  // first case midnight moves to 02:00 and 30 minutes to both sides give 01:30 to 02:30. A
  // backward window ends at the shifted time: March 10 less three days is March 7, so it runs from
  // March 6 to March 7.
  struct Case {
    int32_t shift;
    TTimeRange shiftType;
    int32_t slot;
    TTimeRange slotType;
    TTimeSlotDirection direction;
    double T, shifted, start, stop;
  } cases[] = {
      {2, tiaxrt_hours, 30, tiaxrt_minutes, tisldir_both, Day(2024, 3, 1), Day(2024, 3, 1) + 2.0 / 24,
       Day(2024, 3, 1) + 1.5 / 24, Day(2024, 3, 1) + 2.5 / 24},
      {-3, tiaxrt_days, 1, tiaxrt_days, tisldir_backward, Day(2024, 3, 10), Day(2024, 3, 7), Day(2024, 3, 6),
       Day(2024, 3, 7)},
      // Calendar months: the day is clipped to the month's length.
      {1, tiaxrt_months, 1, tiaxrt_months, tisldir_both, Day(2024, 1, 31), Day(2024, 2, 29), Day(2024, 1, 29),
       Day(2024, 3, 29)},
      {1, tiaxrt_years, 1, tiaxrt_years, tisldir_both, Day(2024, 2, 29), Day(2025, 2, 28), Day(2024, 2, 28),
       Day(2026, 2, 28)},
      // Other units leave the time where it is.
      {5, tiaxrt_halfyears, 2, tiaxrt_allyears, tisldir_both, Day(2024, 3, 1), Day(2024, 3, 1), Day(2024, 3, 1),
       Day(2024, 3, 1)},
  };
  // One source serves all the cases, so each case has to set all five values or it would inherit
  // those of the case before.
  TSClass_RegressionSource* f = Factor();
  for (const Case& c : cases) {
    f->SetTimeShift(c.shift);
    f->SetTimeShiftType(c.shiftType);
    f->SetTimeSlot(c.slot);
    f->SetTimeSlotType(c.slotType);
    f->SetTimeSlotDirection(c.direction);
    double start = 0, stop = 0;
    // Takes the unshifted time and applies the shift itself; passing the result of ShiftDateTime
    // would shift twice. Month windows count from the clipped day: January 31 becomes February 29,
    // and one month back from there is January 29, not January 31.
    f->GetTimeFrame(start, stop, c.T);
    // The tolerance of 1e-9 days is less than a tenth of a millisecond.
    EXPECT_NEAR(f->ShiftDateTime(c.T), c.shifted, 1e-9) << c.shift << " " << int(c.shiftType);
    EXPECT_NEAR(start, c.start, 1e-9) << c.shift << " " << int(c.shiftType);
    EXPECT_NEAR(stop, c.stop, 1e-9) << c.shift << " " << int(c.shiftType);
  }
}

// ----------------------------------------------------------------------------- rows and warnings

TEST_F(RegressionRunTest, OnlyMasterPointsInsideTheRegressionsTimeRangeMakeRows) {
  // Puts a master point exactly on the end of the range set below, so that the test covers both
  // limits.
  Add(master, 30, 4);
  // Day 31 lies beyond the range, yet its value 9 is expected in the row of day 30: the range
  // picks the master points, while the factor is still searched through its own window.
  Add(factor, 31, 9);
  TSClass_SDTimeLineSerieTimeRange* range = regression->TimeRange();
  range->SetUseTimeRange(true);
  range->SetStartAbsolute(kDay0 + 10);
  range->SetEndAbsolute(kDay0 + 30);
  // Hands the regression's range on to the factor series, which the next three checks read before
  // any calculation has run.
  Reg().SetDependentSeriesTimeRanges();
  EXPECT_TRUE(factor->FUseRegressionTimeRange);
  EXPECT_EQ(factor->FRegressionTimeRange->StartAbsolute(), kDay0 + 10);
  EXPECT_FALSE(master->FUseRegressionTimeRange);  // the master is no influencing factor
  Reg().CalcRegression();
  EXPECT_TRUE(Warnings().empty());
  // Both ends belong to the range; days count from the first row.
  EXPECT_EQ(WorkColumn(0), (std::vector<double>{0, 10, 20}));
  // The rows store only day distances, so this start is needed to get back to a date: row 1 holds
  // 10, which stands for day 20 after kDay0.
  EXPECT_EQ(Reg().FStartDateTime, kDay0 + 10);
  // The 5 measured on day 1 is gone, because its only partner was the master point of day 0, which
  // lies before the range.
  EXPECT_EQ(WorkColumn(3), (std::vector<double>{6, 8, 9}));
}

TEST_F(RegressionRunTest, AMasterPointWithoutAValueMakesNoRow) {
  // A break mark of the master's curve is a point without a value.
  master->Pictures()->AppendRecord()->SetValueReal(kTLFieldTime, kDay0 + 15, 8);
  // The point of day 15 was appended behind day 20, so the curve has to be put back into time
  // order before the calculation.
  master->Pictures()->SortByField(0, u'N');
  // Gives day 15 a factor value, so that the row can be missing only for want of the master's
  // value.
  Add(factor, 15, 7);
  factor->Pictures()->SortByField(0, u'N');
  Reg().CalcRegression();
  EXPECT_EQ(WorkColumn(0), (std::vector<double>{0, 10, 20}));
  EXPECT_EQ(WorkColumn(1), (std::vector<double>{1, 2, 3}));
}

TEST_F(RegressionRunTest, ASourceNamesTheFirstSeriesOfItsNameWhenThatIsADataSeries) {
  // Shares the caption "Rain" with the factor but is a fixed line, not a data series.
  TSClass_SDTimeLineSerie* line = series->AddSerie();
  line->SetSerieType(sdtlsFixedLine);
  line->SetUserCaption(u"Rain");
  // Puts the factor behind the fixed line. The lookup stops at the first series of that name and
  // does not go on to a later one that would fit, hence the null below.
  series->MoveItem(series->IndexOf(factor), series->Count() - 1);
  EXPECT_EQ(Factor()->SourceSerie(), nullptr);
  EXPECT_EQ(Reg().RegressionMasterSource()->SourceSerie(), master);
  // Moving the factor to the front is enough for the source to find it again; the answer follows
  // the current order of the series.
  series->MoveItem(series->IndexOf(factor), 0);
  EXPECT_EQ(Factor()->SourceSerie(), factor);
}

TEST_F(RegressionRunTest, TheWarningsThatEndACalculation) {
  // Each setUp spoils one thing in a fresh fixture; type and text describe the single warning that
  // must result.
  struct Case {
    const char* name;
    std::function<void(RegressionRunTest&)> setUp;
    TRegressionWarningType type;
    String text;
  } cases[] = {
      {"no influencing factor", [](RegressionRunTest& t) { t.Reg().RegressionSources()->AtFree(0); }, ret_SourceData,
       GetMessage(8558)},
      {"no master series", [](RegressionRunTest& t) { t.Reg().RegressionMasterSource()->SetSourceSeriesName(u"Flow"); },
       ret_SourceSerie, GetMessageFmt(8556, {u"Flow"})},
      {"a factor without a series", [](RegressionRunTest& t) { t.Factor()->SetSourceSeriesName(u"Snow"); },
       ret_SourceSerie, GetMessageFmt(8556, {u"Snow"})},
      {"two common rows", [](RegressionRunTest& t) { t.factor->Pictures()->GetRecord(2)->SetValueReal(0, t.kDay0 + 30, 8); },
       ret_SourceData, GetMessageFmt(10109, {u"2"})},
      {"one common row",
       [](RegressionRunTest& t) {
         // Day 15 is five days from the master's days 10 and 20, outside the slot of 2, and day 30
         // is ten days from day 20. Only the row of day 0 is left, so the message reports 1.
         t.factor->Pictures()->GetRecord(1)->SetValueReal(0, t.kDay0 + 15, 8);
         t.factor->Pictures()->GetRecord(2)->SetValueReal(0, t.kDay0 + 30, 8);
       },
       ret_SourceData, GetMessageFmt(10109, {u"1"})},
  };
  for (const Case& c : cases) {
    // The framework ran SetUp only once for the whole test. Without a rebuild here the damage of
    // one case would carry over into the next.
    TearDown();
    SetUp();
    c.setUp(*this);
    Reg().FHasProjectDatabase = true;
    Reg().CalcRegression();
    // Compares the whole list, so a second warning would fail too. It has to be an ASSERT, since
    // the next line reads warning 0, which an empty list does not have.
    ASSERT_EQ(Warnings(), std::vector<String>{c.text}) << c.name;
    EXPECT_EQ(Reg().FRegressionLOG->Warning(0)->ErrorType(), c.type) << c.name;
    EXPECT_EQ(regression->Pictures()->RecordCount(), 0) << c.name;
  }
}

// ----------------------------------------------------------------------------- pair analysis

TEST_F(RegressionRunTest, ThePairFitChoosesTheTransformationOfTheFactor) {
  // The factor grows with the square of the master: a parabola fits exactly.
  factor->ClearPictures();
  master->ClearPictures();
  std::vector<double> fourths;
  for (int i = 1; i <= 6; ++i) {
    Add(master, 10 * i, i);
    // Traced for i = 3: the master is 3, the factor is 9, and squaring the factor gives the 81
    // expected in the work table.
    Add(factor, 10 * i, i * i);
    fourths.push_back(std::pow(i, 4));
  }
  struct Case {
    const char* name;
    bool automatic;
    TRegressionFitting kind;
  } cases[] = {
      // The search tries line, parabola, hyperbola and logarithm (no
      // polynomial below grade 3) and keeps the best; the parabola maps x to x².
      {"search", true, rf_ParabolFit},
      // A polynomial of grade 2 maps x to c1 x + c2 x² (no constant).
      {"polynomial", false, rf_PolyFit},
  };
  Reg().FHasProjectDatabase = true;
  for (const Case& c : cases) {
    Factor()->SetAutoCurveFit(c.automatic);
    // The search starts from the linear fit, so finding the parabola afterwards proves that the
    // search chose it and wrote it back to the source.
    Factor()->SetCurveFitType(c.automatic ? rf_LinearFit : c.kind);
    // A maximum grade of 2 keeps the polynomial out of the search, where it could match the data
    // as well as the parabola does.
    Factor()->SetMaxPolynomGrad(2);
    Factor()->SetPolynomGrad(2);
    Reg().CalcRegression();
    EXPECT_EQ(Factor()->CurveFitType(), c.kind) << c.name;
    ASSERT_EQ(Reg().FPairResults->RecordCount(), 1);
    const TSClass_Record& pair = *Reg().FPairResults->GetRecord(0);
    EXPECT_EQ(pair.GetValueReal(3), double(c.kind)) << c.name;
    EXPECT_EQ(pair.GetValueReal(7), 1.0) << c.name;
    // Coefficient 2 belongs to the squared term in both cases. It must be 1, because the factor is
    // exactly the square of the master.
    EXPECT_NEAR(Factor()->GetFitCurve_Coeff(2), 1.0, 1e-9) << c.name;
    const std::vector<double> column = WorkColumn(3);
    ASSERT_EQ(column.size(), fourths.size());
    for (size_t i = 0; i < column.size(); ++i) EXPECT_NEAR(column[i], fourths[i], 1e-6) << c.name << " " << i;
  }
}

TEST_F(RegressionRunTest, ThePairResultsHaveTheSystemStructureOfRegressionPairs) {
  CreateSystemStructures();
  Reg().FHasProjectDatabase = true;
  Reg().CalcRegression();
  // The second run changes nothing in the input; if the pair were merely appended again, the count
  // below would be 2.
  Reg().CalcRegression();
  ASSERT_NE(Reg().FPairResults, nullptr);
  const TSClass_Table& pairs = *Reg().FPairResults;
  EXPECT_EQ(pairs.Descriptor(), u"REGRPAIR");
  EXPECT_EQ(pairs.RecordCount(), 1);  // emptied before each analysis
  const TSClass_FieldDefs& defs = *pairs.FieldDefs();
  ASSERT_EQ(defs.Count(), 8);
  // This is the column the pair fit test reads by its number 3, so moving a field in the structure
  // breaks that test as well.
  EXPECT_EQ(defs.Field(3)->Field_Name(), u"FITCURVE");
  EXPECT_EQ(defs.Field(1)->Field_Long(), GetMessage(4240));
}

// ----------------------------------------------------------------------------- bands and events

TEST_F(RegressionRunTest, TheEventRulesCheckTheMeasuredValuesAgainstTheBands) {
  // Needed for the ids 100 to 106, which the hook has to receive with each value.
  DetailProtocol();
  master->ClearPictures();
  factor->ClearPictures();
  const double values[] = {1, 4, 2, 6, 3, 9, 5};
  for (int i = 0; i < 7; ++i) {
    Add(master, 10 * i, values[i], 100 + i);
    Add(factor, 10 * i, i % 3);
  }
  // Leaves the factor and the constant as the only coefficients, so the seven rows leave residuals
  // over.
  Reg().SetUseTimeAsInput(false);
  Reg().FHasProjectDatabase = true;
  TSClass_RegressionVisualResult* band = Reg().RegressionVisualResults()->AddResult();
  band->SetConfidenceLevel(0.2);
  const TEventTrigger triggers[] = {mvet_OnExceed, mvet_OnBelow, mvet_OnExceedOrBelow, mvet_OnGoodValue};
  TSClass_RegressionMesValueEvents* events = band->MesValueEvents();
  for (TEventTrigger trigger : triggers) {
    // The cast holds because the class info passed in is that of the very type cast to.
    auto* rule = static_cast<TSClass_RegressionMesValueEvent*>(
        events->AddClassToCollection(TSClass_RegressionMesValueEvent::StaticClassInfo()));
    rule->SetEventTrigger(trigger);
    rule->SetEventDestField(u"GWM:STATE");
    // Each rule carries its own trigger number as its value, so a recorded call tells which rule
    // caused it.
    rule->SetEventValue(Ext_Str::IntToStrZeroPad(int(trigger), 1));
  }
  using Call = std::tuple<TConfidenceCheckType, int32_t, String, String>;
  for (TLevelType level : {tlt_BothBand, tlt_HighBand, tlt_LowBand}) {
    band->SetLevelType(level);
    // Lives for one pass of the loop only, which is why each pass installs a new hook on it before
    // calculating.
    std::vector<Call> calls;
    Reg().FConfidenceCheckEvent = [&](TConfidenceCheckType k, int32_t smpid, const String& field, const String& value) {
      calls.emplace_back(k, smpid, field, value);
    };
    Reg().CalcRegression();
    ASSERT_EQ(regression->Pictures()->RecordCount(), 7);
    std::vector<Call> expected;
    int above = 0, below = 0, good = 0;
    for (int i = 0; i < 7; ++i) {
      const double yh = regression->Pictures()->GetRecord(i)->GetValueReal(kTLFieldValue);
      const bool high = band->ShowHighBand(), low = band->ShowLowBand();
      // NAN stands in for a side that is not shown. Comparisons with it are false, and the high
      // and low flags guard the tests as well.
      const double hi = high ? band->HighBand()->GetRecord(i)->GetValueReal(1) : NAN;
      const double lo = low ? band->LowBand()->GetRecord(i)->GetValueReal(1) : NAN;
      const double m = values[i];
      if (high) EXPECT_GT(hi, yh);
      if (low) EXPECT_LT(lo, yh);
      // Strict on both sides: a value lying exactly on a band neither exceeds it nor counts as
      // good.
      const bool exceeds = high && m > hi, falls = low && m < lo;
      above += exceeds;
      below += falls;
      // A good value needs both bands, so with only the high or only the low band shown the rule
      // for good values is never expected to fire.
      good += high && low && lo < m && m < hi;
      auto call = [&](TConfidenceCheckType k, TEventTrigger t) {
        expected.emplace_back(k, 100 + i, u"GWM:STATE", Ext_Str::IntToStrZeroPad(int(t), 1));
      };
      // These four lines follow the order in which the rules were added. A value above the high
      // band yields two calls, one for OnExceed and one for OnExceedOrBelow, both with cvt_ToHigh.
      if (exceeds) call(cvt_ToHigh, mvet_OnExceed);
      if (falls) call(cvt_ToLow, mvet_OnBelow);
      if (exceeds || falls) call(exceeds ? cvt_ToHigh : cvt_ToLow, mvet_OnExceedOrBelow);
      if (high && low && lo < m && m < hi) call(cvt_GoodVal, mvet_OnGoodValue);
    }
    // The order counts too: calls come row by row and, within a row, rule by rule.
    EXPECT_EQ(calls, expected) << int(level);
    const bool high = band->ShowHighBand(), low = band->ShowLowBand();
    // The fixture has values on every side of the bands.
    if (level == tlt_BothBand) {
      // Keeps the comparison above from passing on empty lists: the values and the confidence
      // level must give at least one hit of each kind.
      EXPECT_GT(above, 0);
      EXPECT_GT(below, 0);
      EXPECT_GT(good, 0);
    }
    // A side not shown keeps no band points.
    for (auto [shown, table] : {std::pair{high, band->HighBand()}, {low, band->LowBand()}})
      EXPECT_EQ(table ? table->RecordCount() : 0, shown ? 7 : 0) << int(level);
  }
}

TEST_F(RegressionRunTest, TheMergeHooksHearOfMissingAndAveragedFactorValues) {
  DetailProtocol();
  master->ClearPictures();
  factor->ClearPictures();
  for (int i = 0; i < 5; ++i) Add(master, 10 * i, i + 1, 200 + i);
  // Row 2 finds no value, row 3 two of them.
  for (auto [t, v] : {std::pair{0.0, 1.0}, {10.0, 2.0}, {29.0, 3.0}, {31.0, 5.0}, {40.0, 6.0}}) Add(factor, t, v);
  std::vector<std::tuple<int32_t, String>> missing;
  std::vector<std::tuple<int32_t, String, double, int>> merged;
  // The hooks must be in place before CalcRegression, since they are called while the rows are
  // being merged.
  Reg().FMissingInfluencingParamEvent = [&](int32_t smpid, const String& name) { missing.emplace_back(smpid, name); };
  Reg().FMergedInfluencingParamValuesEvent = [&](int32_t smpid, const String& name, double mean, int count) {
    merged.emplace_back(smpid, name, mean, count);
  };
  Reg().CalcRegression();
  // Id 202 is the master point of day 20. The nearest rain values lie on days 10 and 29, both
  // outside the slot of 2.
  EXPECT_EQ(missing, (std::vector<std::tuple<int32_t, String>>{{202, u"Rain"}}));
  // Day 30 finds the values 3 and 5 on days 29 and 31, so the mean is 4.0 from a count of 2. Rows
  // with a single value do not trigger this hook.
  EXPECT_EQ(merged, (std::vector<std::tuple<int32_t, String, double, int>>{{203, u"Rain", 4.0, 2}}));
  // The row without a factor value is dropped from the work table, while the averaged one stays as
  // one row.
  EXPECT_EQ(WorkColumn(2), (std::vector<double>{200, 201, 203, 204}));
}

// ----------------------------------------------------------------------------- result texts

TEST_F(RegressionRunTest, WithoutResidualStatisticsEveryTextResultWarns) {
  // Three rows and three coefficients (time, factor, constant): no residuals.
  Reg().FHasProjectDatabase = true;
  TSClass_RegressionTextResults* texts = Reg().RegressionTextResults();
  TSClass_RegressionTextResult* chi = texts->AddResult();
  chi->SetTextType(rrtt_ChiSquare);
  texts->AddResult()->SetTextType(rrtt_CriticalF);
  Reg().CalcRegression();
  // The fit itself succeeds and the curve gets its points; unlike the warnings that end a
  // calculation, these only concern the texts.
  EXPECT_EQ(regression->Pictures()->RecordCount(), 3);
  // One warning for each text result, in the order the results were added, naming the figure that
  // could not be given.
  EXPECT_EQ(Warnings(), (std::vector<String>{GetMessageFmt(10106, {GetMessage(8536)}),
                                             GetMessageFmt(10106, {GetMessage(10077)})}));
  EXPECT_EQ(Reg().FRegressionLOG->Warning(1)->ErrorType(), ret_NoResidualStatAvail);
  // A figure that is not available is NaN rather than 0, which could be mistaken for a result.
  EXPECT_TRUE(std::isnan(chi->BufferedValue()));
  EXPECT_TRUE(std::isnan(Reg().FRegrTextResultValues.FRSquare));
  String text;
  Reg().TValues(text);
  EXPECT_EQ(text, u"");
}

TEST_F(RegressionRunTest, TheTimeCoefficientPerYearAndTheTValues) {
  // The results are written in directly and no calculation runs, so the texts depend on these
  // numbers alone. The coefficient is per day: 0.01 times 365.25 days gives the 3.6525 per year
  // expected below.
  Reg().FRegrResult_DatumCoeff = 0.01;
  Reg().FRegrTextResultValues.FTValues = {1500, -0.25, 0};
  String text;
  Reg().RegCoefTimeYear(text);
  EXPECT_EQ(text, GetMessage(10093) + u" = 3.6525 t");
  Reg().TValues(text);
  // Numbers are written with one decimal and an exponent, 1500 as 1.5E+3, and each entry ends in a
  // blank, the last one included.
  EXPECT_EQ(text, u"T(x1)=1.5E+3 T(x2)=-2.5E-1 T(x3)=0.0E+0 ");
  Reg().SetUseTimeAsInput(false);
  Reg().RegCoefTimeYear(text);
  EXPECT_EQ(text, u"");
  Reg().RegressionSources()->AtFree(0);
  // The T values are still stored, but without a factor a message text takes their place.
  Reg().TValues(text);
  EXPECT_EQ(text, GetMessage(2893));
  Reg().RegressionFormula(text);
  EXPECT_EQ(text, u"NaN");
}

// ----------------------------------------------------------------------------- editor tree

TEST_F(RegressionRunTest, TheEditorTreeShowsTheLogOptionsOnlyWithTheDetailProtocol) {
  TSClass_SDTimeLineRegression& r = Reg();
  std::vector<TS_Stavix*> nodes = {r.RegressionMasterSource(), r.RegressionSources(), r.RegressionVisualResults(),
                                   r.RegressionTextResults()};
  // Compares pointers in order, so the nodes must be the regression's own objects and appear in
  // exactly this sequence.
  EXPECT_EQ(treetest::ShownBelow(r), nodes);
  r.SetUseDetailProtocol(true);
  nodes.push_back(r.RegressionLogOptions());
  EXPECT_EQ(treetest::ShownBelow(r), nodes);
}

TEST_F(RegressionRunTest, TheEditorListsOfUnitsAndDirections) {
  const std::vector<TRegressionConstEntry> units = {
      {1, tiaxrt_hours, 8535}, {2, tiaxrt_days, 8540}, {3, tiaxrt_months, 3730}};
  // The stale entry shows that filling replaces what the list held before.
  TRegressionChoiceList list = {{u"stale", 9}};
  // Returns the position of the current value in the list, here 1 for days, the second entry. Each
  // list entry pairs the text of the message number with the unit's value.
  EXPECT_EQ(TSClass_SDTimeLineRegression::ESO_FillListFromTimeConstArray(list, units, tiaxrt_days), 1);
  EXPECT_EQ(list, (TRegressionChoiceList{
                      {GetMessage(8535), tiaxrt_hours}, {GetMessage(8540), tiaxrt_days}, {GetMessage(3730), tiaxrt_months}}));
  const std::vector<TRegressionConstEntry> directions = {{1, tisldir_both, 8535}, {2, tisldir_backward, 8540}};
  EXPECT_EQ(TSClass_SDTimeLineRegression::ESO_FillListFromSearchDirectionArray(list, directions, tisldir_backward), 1);
  EXPECT_EQ(list.size(), 2u);
  // The value 7 is not among the directions, so there is no position to return and the answer is
  // -1.
  EXPECT_EQ(TSClass_SDTimeLineRegression::ESO_FillListFromSearchDirectionArray(list, directions, 7), -1);
}

// ----------------------------------------------------------------------------- result texts by place

TEST_F(RegressionRunTest, AResultTextShowsWhatItsPlaceCanGive) {
  TSClass_RegressionTextResult* inRegression = Reg().RegressionTextResults()->AddResult();
  TSClass_SDTimeLineSpecial* line = master->CalculatedLines()->AddLine();
  line->SetSLineType(tlsl_TrendLinear);
  // Filled in by hand, like FRSquare below, so the displayed texts can be checked without
  // calculating a line or a regression.
  line->FTrendLineInfo = {u"y = 2x + 1", u"r = 0.9", u"R² = 0.81", u"F = 12"};
  TSClass_RegressionTextResult* inLine = line->RegressionTextResults()->AddResult();
  Reg().FRegrTextResultValues.FRSquare = 0.5;
  // The same text type is asked in both places. Regression figures are empty under a line and fit
  // figures are empty under a regression; chi square, never set here, shows as NAN.
  struct Case {
    TRegrResTextType type;
    String underRegression, underLine, nameUnderRegression;
  } cases[] = {
      {rrtt_RSquare, GetMessage(8573) + u" = 0.5", u"", GetMessage(8573)},
      {rrtt_ChiSquare, GetMessage(8536) + u" = NAN", u"", GetMessage(8536)},
      {rrtt_FitFormula, u"", u"y = 2x + 1", u""},
      {rrtt_FitQuality, u"", u"R² = 0.81", u""},
      {rrtt_FitFValue, u"", u"F = 12", u""},
      {rrtt_FitRSquare, u"", u"", u""},
  };
  for (const Case& c : cases) {
    // One string serves both calls, so GetDisplayText has to overwrite it: after the R square text
    // of the regression, the line must leave it empty.
    String text;
    inRegression->SetTextType(c.type);
    inRegression->GetDisplayText(text);
    EXPECT_EQ(text, c.underRegression) << int(c.type);
    EXPECT_EQ(inRegression->GetUserClassName(), c.nameUnderRegression) << int(c.type);
    inLine->SetTextType(c.type);
    inLine->GetDisplayText(text);
    EXPECT_EQ(text, c.underLine) << int(c.type);
  }
  inLine->SetTextType(rrtt_FitQuality);
  // Under a line the fit quality has a name of its own, whereas under the regression the same type
  // gave an empty one.
  EXPECT_EQ(inLine->GetUserClassName(), GetMessage(1230));
}

// ----------------------------------------------------------------------------- log names

double CalculationTime() { return Day(2024, 3, 3) + (14 * 3600 + 5 * 60 + 9) / 86400.0; }

TEST_F(RegressionRunTest, TheLogFilesAreNamedByTheTimeOfTheCalculation) {
  DetailProtocol();
  // Fixes the clock at 14:05:09 on 3 March 2024 before the run, since the file names are built
  // from the time of the calculation.
  timeline::SetNowFunction(&CalculationTime);
  Reg().CalcRegression();
  // The replacement is global to the timeline functions; left in place, it would give later tests
  // the fixed time.
  timeline::SetNowFunction(nullptr);
  const fs::path base = logRoot / "logs" / "LOG_03.03.2024 (14.05.09)";
  // Holds only the common start of the names. Each log appends its own ending, as the loop below
  // checks.
  EXPECT_EQ(ToUtf8(Reg().RegressionLogOptions()->FLogFileName), base.string());
  for (const char* suffix : {"_Warnings.txt", "_MergeResults.txt", "_InvolvedMeasures.txt", "_InputValues.csv"})
    EXPECT_TRUE(fs::exists(base.string() + suffix)) << suffix;
  // Without the detail protocol nothing is logged.
  Reg().SetUseDetailProtocol(false);
  // The names are checked after a further run, which must leave them empty instead of keeping
  // those of the logged run.
  Reg().CalcRegression();
  EXPECT_TRUE(Reg().RegressionLogOptions()->FLogFileName.empty());
  EXPECT_TRUE(Reg().FRegressionLOG->FWarningsLogName.empty());
}

}  // namespace
}  // namespace regressionrun
}  // namespace stavix
