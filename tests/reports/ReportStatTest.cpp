// The statistics report over a small table of measured values: the counts,
// extremes, spread and first and last values of a period as one table of
// cases, the time periods, the empty-value options, the fields a result
// table gets, the parameter list in use, the request's cancel and what the
// report definition asks of its statistics settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "measurements/MesReportStatistics.h"
#include "model/ModelClasses.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportDataSource.h"
#include "reports/TS_ReportStat.h"
#include "reports/TS_Reports.h"
#include "ReportTestSupport.h"

namespace stavix {
namespace {

using reporttest::StreamRoundTrip;

// One measured value: the sample date (dd.mm.yyyy, empty for none) and the value text.
struct Value {
  const char16_t* Date;
  const char16_t* Text;
};

// Expected texts of one result row by statistic field offset.
using Row = std::map<int, std::string>;

// Builds one statistics report with a single manual parameter, CHE:PH, and a source table that the
// tests fill through AddValues. Calculate then runs the collection into a new table, and Rows
// picks out the texts a test names. The raw pointers stat and param refer to objects reached
// through report, so they are usable only while report lives.
class ReportStatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reporttest::RegisterReportClasses();
    AddModelClasses();
    report = TS_Stavix::CreateRoot<TSClass_Report>();
    report->SetReportType(grfrp_calculated);
    // The report and calculation types are set before ReportStat is asked for its settings, which
    // the tests then use as TSClass_ReportStat; the check below confirms that class after the
    // unchecked cast.
    report->SetCalcReportType(grfcrp_Statistic);
    stat = static_cast<TSClass_ReportStat*>(report->ReportStat());
    ASSERT_NE(stat, nullptr);
    ASSERT_TRUE(stat->Is<TSClass_ReportStat>());
    // Makes Params return the manual list, so the parameter added next is the one that is
    // evaluated.
    stat->SetParameterSourceType(pms_Manuell);
    param = stat->ManuellParams()->AddParam(u"CHE:PH");

    source = TS_Stavix::CreateRoot<TSClass_Table>();
    // The order matters, because AddValues writes by index: 0 is the object id, 1 the date, 2 the
    // time and 3 the value.
    TSClass_FieldDefs& f = *source->FieldDefs();
    f.AddField(u"INVID", u"C", 16, 0);
    f.AddField(u"CHE:SMPDATE", u"D", 10, 0);
    f.AddField(u"CHE:SMPTIME", u"C", 5, 0);
    // The long name and the unit given here come back in the result as "pH value" and "-".
    f.AddField(u"CHE:PH", u"N", 10, 2, u"pH value")->SetField_Unit(u"-");
  }

  void AddValues(const std::vector<Value>& values) {
    for (const Value& v : values) {
      TSClass_Record* r = source->AppendRecord();
      // Every record gets the same object id, so the values belong to one object. The time column
      // stays unset.
      r->SetValue(0, u"DEMO010001");
      r->SetValue(1, v.Date);
      r->SetValue(3, v.Text);
    }
  }

  // The master-data statistics of the measurement side over the source table.
  StavixPtr<TSClass_Table> Calculate() {
    // The result starts without fields. After the collection it holds the source's fields followed
    // by the statistic fields, which is why callers use the source's field count, 4 here, as the
    // offset.
    auto result = TS_Stavix::CreateRoot<TSClass_Table>();
    CollectMasterDataStatistic(*source, *stat, false, *result);
    return result;
  }

  // The statistic fields of every result row that the expectation names.
  static std::vector<Row> Rows(const TSClass_Table& result, int s, const std::vector<Row>& expected) {
    std::vector<Row> rows;
    // Runs over the rows that exist rather than those expected, so a surplus row makes the vectors
    // differ.
    for (int i = 0; i < result.RecordCount(); ++i) {
      Row row;
      // A row beyond the expected ones is read with the names of the last expected row: three rows
      // against two expectations use 0, 1 and 1. Without expectations a row stays an empty map,
      // but its presence still fails the comparison.
      const Row& names = expected.empty() ? Row{} : expected[size_t(std::min<int>(i, int(expected.size()) - 1))];
      for (const auto& [offset, text] : names) row[offset] = ToUtf8(result.GetRecord(i)->GetValue(s + offset));
      rows.push_back(row);
    }
    return rows;
  }

  StavixPtr<TSClass_Report> report;
  TSClass_ReportStat* stat = nullptr;
  TSClass_ReportStatParam* param = nullptr;
  StavixPtr<TSClass_Table> source;
};

// The value -99 is reported as "n.d." and counted in rsf_CountNN, and -88 is counted in
// rsf_CountNB; both enter rsf_CountAll but not the mean. For 2, 4 and -99 the mean is 3.00, and
// the variance divides by n - 1: (1 + 1) / 1 = 2.00, with the root 1.41. A single value leaves n -
// 1 = 0, so variance and deviation show "(>lim)".
TEST_F(ReportStatTest, PeriodStatisticsAsOneTableOfCases) {
  struct Case {
    const char* Name;
    // Sets how dates are grouped. Annually, 1 and 5 of 2020 give the mean 3.00 and 2021 gets its
    // own row. In the monthly case the January 2021 value 7 is entered first, yet the rows cover
    // 2020, the year of the earliest date. With repStat_MonthYear the March values of three years
    // share one row.
    TMESTimePeriod Period;
    // With the factor, a value below the detection limit counts as a number: -0.4 becomes 0.4 *
    // 0.5 = 0.20, using the factor 0.5 of a new parameter. Without it, -0.4 is counted in
    // rsf_CountUN and shown as "<0.40".
    bool UseFactor;
    // When set, -0.4 is an ordinary number: together with 0.8 it gives the mean 0.20 and the
    // minimum -0.40, and rsf_CountUN stays 0.
    bool AllowNegative;
    // The weighted average follows the time between samples. For 1, 3 and 3 on 1, 2 and 4 January
    // it is (2 * 1 day + 3 * 2 days) / 3 days = 2.67, while the plain mean is 2.33. Of the two
    // equal maxima the earlier date is reported.
    std::vector<Value> Values;
    // One map per result row, holding just the fields the case is about. An empty vector means
    // that no row may be written, as when all the texts are empty.
    std::vector<Row> Expected;
  };
  const std::vector<Case> cases = {
      {"two values and n.d.", repStat_none, false, false,
       {{u"01.01.2020", u"2"}, {u"01.02.2020", u"4"}, {u"01.03.2020", u"-99"}},
       {{{rsf_Count, "2"}, {rsf_Mean, "3.00"}, {rsf_Max, "4.00"}, {rsf_Min, "2.00"}, {rsf_CountNN, "1"},
         {rsf_CountNB, "0"}, {rsf_CountUN, "0"}, {rsf_CountAll, "3"}, {rsf_Median, "3.00"}, {rsf_Variance, "2.00"},
         {rsf_StdDev, "1.41"}, {rsf_Sum, "6.00"}, {rsf_MaxDate, "01.02.2020"}, {rsf_MinDate, "01.01.2020"},
         {rsf_First, "2.00"}, {rsf_FirstDate, "01.01.2020"}, {rsf_Last, "n.d."}, {rsf_LastDate, "01.03.2020"},
         {rsf_Year, ""}, {rsf_Month, ""}, {rsf_ParamLong, "pH value"}, {rsf_ParamShort, "PH"},
         {rsf_ParamUnit, "-"}}}},
      {"a single value", repStat_none, false, false, {{u"05.05.2020", u"5"}},
       {{{rsf_Count, "1"}, {rsf_StdDev, "(>lim)"}, {rsf_Variance, "(>lim)"}, {rsf_Median, "5.00"},
         {rsf_WeightedAverage, "5.00"}, {rsf_Mean, "5.00"}}}},
      {"time-weighted average", repStat_none, false, false,
       {{u"01.01.2020", u"1"}, {u"02.01.2020", u"3"}, {u"04.01.2020", u"3"}},
       {{{rsf_Mean, "2.33"}, {rsf_WeightedAverage, "2.67"}, {rsf_Median, "3.00"}, {rsf_MaxDate, "02.01.2020"}}}},
      {"monthly keeps the year of the first date", repStat_monthly, false, false,
       {{u"15.01.2021", u"7"}, {u"15.01.2020", u"1"}, {u"20.01.2020", u"3"}, {u"10.02.2020", u"5"}},
       {{{rsf_Year, "2020"}, {rsf_Month, "01"}, {rsf_Count, "2"}, {rsf_Mean, "2.00"}, {rsf_First, "1.00"},
         {rsf_Last, "3.00"}},
        {{rsf_Year, "2020"}, {rsf_Month, "02"}, {rsf_Count, "1"}, {rsf_Mean, "5.00"}}}},
      {"annually", repStat_annually, false, false,
       {{u"15.01.2020", u"1"}, {u"15.06.2021", u"3"}, {u"15.07.2020", u"5"}},
       {{{rsf_Year, "2020"}, {rsf_Month, ""}, {rsf_Count, "2"}, {rsf_Mean, "3.00"}},
        {{rsf_Year, "2021"}, {rsf_Month, ""}, {rsf_Count, "1"}, {rsf_Mean, "3.00"}}}},
      {"March of three years", repStat_MonthYear, false, false,
       {{u"15.03.2019", u"1"}, {u"15.03.2020", u"2"}, {u"15.03.2021", u"3"}},
       {{{rsf_Year, "1"}, {rsf_Month, "03"}, {rsf_Count, "3"}, {rsf_Mean, "2.00"}}}},
      {"detection-limit factor", repStat_none, true, false, {{u"01.01.2020", u"-0.4"}, {u"02.01.2020", u"-99"}},
       {{{rsf_Count, "1"}, {rsf_Mean, "0.20"}, {rsf_CountNN, "1"}, {rsf_CountUN, "0"}, {rsf_First, "0.20"},
         {rsf_Last, "n.d."}}}},
      {"last value below detection", repStat_none, false, false,
       {{u"01.01.2020", u"3"}, {u"02.01.2020", u"-88"}, {u"03.01.2020", u"-0.4"}},
       {{{rsf_Count, "1"}, {rsf_CountUN, "1"}, {rsf_CountNB, "1"}, {rsf_CountAll, "3"}, {rsf_Last, "<0.40"}}}},
      {"negative values allowed", repStat_none, false, true, {{u"01.01.2020", u"-0.4"}, {u"02.01.2020", u"0.8"}},
       {{{rsf_Count, "2"}, {rsf_Mean, "0.20"}, {rsf_Min, "-0.40"}, {rsf_CountUN, "0"}}}},
      {"empty values are dropped", repStat_none, false, false,
       {{u"01.01.2020", u""}, {u"02.01.2020", u"6"}},
       {{{rsf_Count, "1"}, {rsf_CountAll, "1"}, {rsf_First, "6.00"}}}},
      {"all values empty", repStat_none, false, false, {{u"01.01.2020", u""}, {u"02.01.2020", u""}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases share source, stat and param, so the old records must go and the settings below
    // must be set anew; otherwise one case would carry over into the next. The field definitions
    // stay.
    source->TableData()->ClearRecords();
    stat->SetTimePeriod(c.Period);
    param->SetUseDetectionLimitFactor(c.UseFactor);
    // This switch sits on the source field with index 3, the value column, whereas the
    // detection-limit factor belongs to the parameter.
    source->FieldDefs()->Field(3)->SetMesParamNegativeAllowed(c.AllowNegative);
    AddValues(c.Values);
    auto result = Calculate();
    const int s = source->FieldDefs()->Count();
    EXPECT_EQ(Rows(*result, s, c.Expected), c.Expected);
  }
}

// With repStat_NoBlankData the zero option decides: an empty row, a row with zero counters or no
// row. With repStat_InsertBlankData the empty table gives no row here. This differs from records
// whose texts are all empty, which gave no row in the table of cases above.
TEST_F(ReportStatTest, AParameterWithoutValuesFollowsTheBlankDataOption) {
  struct Case {
    TBlankDataType Blank;
    TNoDataDisplayType Zero;
    int RowCount;
    std::string Count;
  };
  const std::vector<Case> cases = {
      {repStat_NoBlankData, repStat_ShowEmpty, 1, ""},
      {repStat_NoBlankData, repStat_ShowZero, 1, "0"},
      {repStat_NoBlankData, repStat_DontShow, 0, ""},
      {repStat_InsertBlankData, repStat_ShowEmpty, 0, ""},
  };
  // The parameter is bound to a table without records.
  for (const Case& c : cases) {
    stat->BlankDataOption()->SetBlankStatistikData(c.Blank);
    stat->BlankDataOption()->SetShowZeroCounter(c.Zero);
    auto result = Calculate();
    const int s = source->FieldDefs()->Count();
    // Has to hold before record 0 is read; cases that expect no row end at the next line.
    ASSERT_EQ(result->RecordCount(), c.RowCount) << int(c.Blank) << "/" << int(c.Zero);
    if (c.RowCount == 0) continue;
    const TSClass_Record& row = *result->GetRecord(0);
    EXPECT_EQ(row.GetValue(s + rsf_ParamShort), u"PH");
    // The four counters follow the option together, either all empty or all "0".
    for (int f : {rsf_Count, rsf_CountNN, rsf_CountNB, rsf_CountUN}) EXPECT_EQ(ToUtf8(row.GetValue(s + f)), c.Count);
    // The mean stays empty even where the counters show "0", since there is nothing to average.
    EXPECT_EQ(row.GetValue(s + rsf_Mean), u"");
  }
}

TEST_F(ReportStatTest, ResultRowsCarryTheMasterDataUnlessAllObjectsAreMerged) {
  AddValues({{u"01.01.2020", u"2"}});
  auto result = Calculate();
  ASSERT_EQ(result->RecordCount(), 1);
  EXPECT_EQ(result->GetRecord(0)->GetValue(u"INVID"), u"DEMO010001");

  // With all objects merged, a row no longer stands for one object, so the id stays empty while
  // the count of 1 is still written.
  stat->SetMergeAllMFrameObjects(true);
  result = Calculate();
  ASSERT_EQ(result->RecordCount(), 1);
  EXPECT_EQ(result->GetRecord(0)->GetValue(u"INVID"), u"");
  EXPECT_EQ(result->GetRecord(0)->GetValue(u"%MESPARAMCOUNT"), u"1");
}

// Each data type among the parameters brings one date and one time field. CHE occurs twice but is
// added once, and NOTYPE has no type prefix and adds none.
TEST_F(ReportStatTest, ResultFieldsFollowTheDateFieldsOfEveryDataType) {
  stat->ManuellParams()->AddParam(u"CHE:NO3");
  stat->ManuellParams()->AddParam(u"BOD:WATER");
  stat->ManuellParams()->AddParam(u"NOTYPE");
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  result->FieldDefs()->AddField(u"INVID", u"C", 16, 0);
  // Returns the index of the first statistic field: 1 existing field plus 2 types * 2 fields = 5.
  // The rsf_ offsets are added to this index.
  const int first = stat->PrepareStatisticFields(*result);
  const TSClass_FieldDefs& f = *result->FieldDefs();
  EXPECT_EQ(first, 5);
  ASSERT_EQ(f.Count(), 5 + kReportStatResultFieldCount);
  EXPECT_EQ(f.Field(1)->Field_Name(), u"CHE:SMPDATE");
  EXPECT_EQ(f.Field(1)->Field_Type(), u"D");
  EXPECT_EQ(f.Field(2)->Field_Name(), u"CHE:SMPTIME");
  EXPECT_EQ(f.Field(3)->Field_Name(), u"BOD:SMPDATE");
  EXPECT_EQ(f.Field(4)->Field_Name(), u"BOD:SMPTIME");
  EXPECT_EQ(f.Field(first + rsf_Mean)->Field_Name(), u"%MESPARAMMID");
  EXPECT_EQ(f.Field(first + rsf_Mean)->Field_Dec(), 4);
  EXPECT_EQ(f.Field(first + rsf_Mean)->Field_Long(), GetMessage(6149));
  EXPECT_EQ(f.Field(first + rsf_LastDate)->Field_Type(), u"D");
  EXPECT_EQ(f.Field(first + rsf_WeightedAverage)->Field_Name(), u"%MESPARAMWEIGHTEDAVERAGE");

  // The parameters' data types and query fields, as the definition asks them.
  std::vector<String> types;
  report->GetUsedDatTypes(types);
  EXPECT_EQ(types, (std::vector<String>{u"CHE", u"BOD"}));
  // The list already holds the field in lower case, so CHE.PH is not added again: the comparison
  // ignores case. New names have the colon replaced by a dot, and NOTYPE passes unchanged.
  std::vector<String> fields{u"che.ph"};
  stat->AddQueryFieldNames(fields);
  EXPECT_EQ(fields, (std::vector<String>{u"che.ph", u"CHE.NO3", u"BOD.WATER", u"NOTYPE"}));
  fields.clear();
  // Asked through the report, the query fields include those of its statistics settings.
  report->AddQueryFieldNames(fields);
  EXPECT_NE(std::find(fields.begin(), fields.end(), u"BOD.WATER"), fields.end());
}

TEST_F(ReportStatTest, TheParameterListInUse) {
  // Puts an entry into the automatic list, whose count is checked again at the end of the test.
  stat->AutoParams()->Params()->AddParam(u"CHE:AUTO");
  // Manual parameters by choice.
  EXPECT_EQ(stat->Params(), stat->ManuellParams());
  // Automatic ones otherwise, except for a statistics report over a query.
  stat->SetParameterSourceType(pms_Auto);
  EXPECT_EQ(stat->Params(), stat->AutoParams()->Params());
  // With this data source the automatic setting still yields the manual list; "->INVREP" below
  // leads back to the automatic one. The stored source type does not change, so callers should ask
  // Params instead of judging by the type.
  report->ReportDataSource()->SetDataSource(u"-> Wells");
  EXPECT_EQ(stat->Params(), stat->ManuellParams());
  report->ReportDataSource()->SetDataSource(u"->INVREP");
  EXPECT_EQ(stat->Params(), stat->AutoParams()->Params());

  // The measurement program goes through the definition, only automatic ones name it.
  EXPECT_TRUE(report->SetMesProgram(u"CHE", u"Standard"));
  String dataType, program;
  bool withSelection = false;
  EXPECT_TRUE(report->GetMesProgram(dataType, program, withSelection));
  EXPECT_EQ(dataType, u"CHE");
  EXPECT_EQ(program, u"Standard");
  stat->SetParameterSourceType(pms_Manuell);
  // The program was set before, but with manual parameters the report no longer gives one.
  EXPECT_FALSE(report->GetMesProgram(dataType, program, withSelection));

  // Without a layout element the automatic parameters stay empty.
  stat->SetParameterSourceType(pms_Auto);
  stat->CheckAutoParams();
  // CHE:AUTO was added at the start of the test, so a count of 0 means that the list has been
  // emptied, not merely left unfilled.
  EXPECT_EQ(stat->AutoParams()->Params()->ParamCount(), 0);
}

TEST_F(ReportStatTest, StoredSettingsReadBack) {
  // The values set here differ from those of new settings, for instance the factor 0.25 instead of
  // 0.5, so a value that is not stored shows up after the round trip.
  stat->SetTimePeriod(repStat_MonthYear);
  stat->SetMergeMethod(repStat_MergeINVsOfLocation);
  param->SetUseDetectionLimitFactor(true);
  param->SetDetectionLimitFactor(0.25);
  stat->BlankDataOption()->SetShowZeroCounter(repStat_DontShow);
  auto back = StreamRoundTrip(*report);
  const auto* s = static_cast<const TSClass_ReportStat*>(back->ReportStat());
  ASSERT_TRUE(s && s->Is<TSClass_ReportStat>());
  EXPECT_EQ(s->TimePeriod(), repStat_MonthYear);
  // The getter answers with a yes or no; merging by location reads as true.
  EXPECT_TRUE(s->GetMergeMethod());
  EXPECT_EQ(s->ParameterSourceType(), pms_Manuell);
  ASSERT_EQ(s->ManuellParams()->ParamCount(), 1);
  EXPECT_EQ(s->ManuellParams()->Param(0)->ParameterName(), u"CHE:PH");
  EXPECT_DOUBLE_EQ(s->ManuellParams()->Param(0)->DetectionLimitFactor(), 0.25);
  EXPECT_EQ(s->BlankDataOption()->ShowZeroCounter(), repStat_DontShow);

  // New settings read their parameters automatically and a new parameter has factor 0.5.
  auto fresh = TS_Stavix::CreateRoot<TSClass_ReportStat>();
  EXPECT_EQ(fresh->ParameterSourceType(), pms_Auto);
  EXPECT_EQ(fresh->BlankDataOption()->BlankStatistikData(), repStat_NoBlankData);
  EXPECT_EQ(fresh->BlankDataOption()->ShowZeroCounter(), repStat_ShowEmpty);
  EXPECT_DOUBLE_EQ(fresh->ManuellParams()->AddParam(u"X:Y")->DetectionLimitFactor(), 0.5);

  // Settings stored before the parameter source existed but merging all
  // objects chose their parameters by hand.
  fresh->SetMergeAllMFrameObjects(true);
  fresh->FreeObject(5);
  auto old = StreamRoundTrip(*fresh);
  // New settings start with pms_Auto, so the manual source seen here results from loading the
  // reduced form with merging switched on.
  EXPECT_EQ(old->ParameterSourceType(), pms_Manuell);
}

TEST_F(ReportStatTest, ACancelledRequestStopsCollecting) {
  AddValues({{u"01.01.2020", u"1"}, {u"02.01.2020", u"2"}, {u"03.01.2020", u"3"}});
  int polls = 0;
  // The callback answers false twice and true from the third call on, so two of the three records
  // are collected. It holds polls by reference and must be removed before that variable ends.
  stat->SetCancel([&polls] { return ++polls > 2; });
  // The steps run one by one here so that the collected values can be counted before results are
  // written. Old run-time values are cleared first, then the parameters are prepared against the
  // source's fields, and then the records are read.
  stat->ClearParameterRunTimeValues();
  stat->PrepareStatParams(*source->FieldDefs());
  stat->AppendValuesFromTable(*source);
  EXPECT_EQ(param->FValueColl.Count(), 2);
  // A cancelled request writes no results.
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  // The fields are added while the arguments are evaluated, so they exist before WriteResults
  // runs. The callback still answers true, and no record is written.
  stat->WriteResults(*result, *source, stat->PrepareStatisticFields(*result), source->GetRecord(0));
  EXPECT_EQ(result->RecordCount(), 0);
  // The cancel of another request (none here) does not touch this one.
  stat->SetCancel({});
  // With the callback gone, the same settings and values give their normal single row.
  EXPECT_EQ(Calculate()->RecordCount(), 1);
}

TEST_F(ReportStatTest, MergedInventoryIdsMakeOneResult) {
  stat->SetMergeMethod(repStat_MergeINVsOfLocation);
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  const int first = stat->PrepareStatisticFields(*result);
  // The dates run on from A to B, so the last value of the merged result must come from B.
  const std::map<String, std::vector<Value>> rows = {{u"A", {{u"01.01.2020", u"2"}, {u"02.01.2020", u"4"}}},
                                                     {u"B", {{u"03.01.2020", u"6"}}}};
  CollectStatistic(
      {u"A", u"B"}, *stat, first,
      [&](const String& id, TSClass_Table& t) {
        // The table handed in needs its fields before records are added; copying the source's
        // definitions keeps the column indexes 0, 1 and 3 used below.
        t.FieldDefs()->AppendFields(*source->FieldDefs(), 0, u"");
        for (const Value& v : rows.at(id)) {
          TSClass_Record* r = t.AppendRecord();
          r->SetValue(0, id);
          r->SetValue(1, v.Date);
          r->SetValue(3, v.Text);
        }
      },
      *result);
  ASSERT_EQ(result->RecordCount(), 1);
  // Both ids feed one row: 2, 4 and 6 give the count 3, the mean 12 / 3 = 4.00 and, by date, the
  // last value 6.00.
  EXPECT_EQ(result->GetRecord(0)->GetValue(first + rsf_Count), u"3");
  EXPECT_EQ(result->GetRecord(0)->GetValue(first + rsf_Mean), u"4.00");
  EXPECT_EQ(result->GetRecord(0)->GetValue(first + rsf_Last), u"6.00");

  stat->SetMergeMethod(repStat_NoMerge);
  auto perId = TS_Stavix::CreateRoot<TSClass_Table>();
  CollectStatistic(
      {u"A", u"B"}, *stat, stat->PrepareStatisticFields(*perId),
      [&](const String& id, TSClass_Table& t) {
        t.FieldDefs()->AppendFields(*source->FieldDefs(), 0, u"");
        for (const Value& v : rows.at(id)) {
          TSClass_Record* r = t.AppendRecord();
          r->SetValue(1, v.Date);
          r->SetValue(3, v.Text);
        }
      },
      *perId);
  // Without merging, the same values are evaluated per id, giving one row for A and one for B.
  EXPECT_EQ(perId->RecordCount(), 2);
}

TEST_F(ReportStatTest, ResultMacrosAreOfferedByLongName) {
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  // Fills the tree with one group node, whose children are the result fields in the order of their
  // long names: "Date of first measurement" comes first and "Year" last.
  stat->BuildReportStatParameters(*tree);
  ASSERT_EQ(tree->GetItems()->Count(), 1);
  TSClass_StavixTreeNode* group = tree->GetItems()->Node(0);
  // A node's text is its caption, three spaces and the macro name in square brackets.
  EXPECT_EQ(group->Text(), GetMessage(3722) + u"   [CALCPARS]");
  EXPECT_EQ(group->FNodeImage, 133);
  // One child per result field, so a new result field also has to appear in this tree.
  ASSERT_EQ(group->GetItems()->Count(), kReportStatResultFieldCount);
  EXPECT_EQ(group->GetItems()->Node(0)->Text(), u"Date of first measurement   [%MESPARAMFIRSTDATE]");
  EXPECT_EQ(group->GetItems()->Node(0)->FNodeImage, 46);
  EXPECT_EQ(group->GetItems()->Node(kReportStatResultFieldCount - 1)->Text(), u"Year   [%MESPARAMYEAR]");
}

// The third member is the sort key and the first serves as a tag for the order of insertion. Keys
// 20, 10, 20, 10 with the tags 1 to 4 must come out as 2, 4, 1, 3: sorted by key, with equal keys
// in the order they were inserted.
TEST(ReportStatValues, EqualPeriodKeysKeepTheirOrder) {
  TSortedDateTimeValues values;
  values.Insert({1, true, 20, 0});
  values.Insert({2, true, 10, 0});
  values.Insert({3, true, 20, 0});
  values.Insert({4, true, 10, 0});
  std::vector<double> order;
  for (const TValObj& v : values.Values()) order.push_back(v.Wert);
  EXPECT_EQ(order, (std::vector<double>{2, 4, 1, 3}));
}

}  // namespace
}  // namespace stavix
