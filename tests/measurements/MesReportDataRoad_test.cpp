// Soundings and statistics on loaded measurement data: the linked rows of
// the samples of a borehole become depth points (intervals from the sample
// register, absolute depths from depth offsets), and the statistics
// definition is driven over the linked rows of each sample.
#include <gtest/gtest.h>

#include "MesSeriesFixture.h"
#include "measurements/MesReportColumns.h"
#include "measurements/MesReportInterfaces.h"
#include "measurements/MesReportStatistics.h"
#include "measurements/MesSoundingTables.h"
#include "queries/SQFieldAndSelectorClasses.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQWhere.h"

using namespace stavix;
using namespace stavix::test;

namespace {

// Joins depth:value pairs in record order, so the string also checks sorting; a record without a
// value ends in the bare colon, as in "2.00:".
std::string SondiItems(const TSClass_Table& t) {
  std::string s;
  for (int i = 0; i < t.RecordCount(); ++i) {
    if (!s.empty()) s += ' ';
    s += ToUtf8(t.GetRecord(i)->GetValue(sondi_Depth)) + ":" + ToUtf8(t.GetRecord(i)->GetValue(sondi_Value));
  }
  return s;
}

// Two samples with CHE rows, PH 7.10 and 6.90, and offset rows for sample 1 alone. The expected
// depths show sample 1 lying at 2.00 to 3.00 and sample 2 at 5.00 to 6.00.
class MesReportDataRoadTest : public MesSeriesTest {
 protected:
  void SetUp() override {
    MesSeriesTest::SetUp();
    series.AddSample(u"CHE", kSample1, u"S1", u"01.02.2020", {{u"PH", u"7.10"}});
    series.AddSample(u"CHE", kSample2, u"S2", u"01.02.2020", {{u"PH", u"6.90"}});
    // The deeper offset is added first, so the ascending result has to come from sorting and not
    // from the order of entry.
    series.AddSample(u"OFS", kSample1, u"S1", u"01.02.2020", {{u"OFFS", u"150"}, {u"VAL", u"4"}});
    series.AddSample(u"OFS", kSample1, u"S1", u"01.02.2020", {{u"OFFS", u"50"}, {u"VAL", u"3"}});
    // Samples added after this call need another UnloadData and Load, as the annual table test
    // does.
    series.Load({kSample1, kSample2}, {u"CHE", u"OFS"});
  }
  // A null object is replaced by the fixture's own, so a run without an object cannot go through
  // this helper and has to call MakeMesSondi directly. Both samples are always requested.
  StavixPtr<TSClass_Table> Sondi(const String& param, const std::vector<String>& dataTypes, uint8_t representation,
                                 const String& label = String(), TSClass_StavixObject* object = nullptr) {
    auto dest = CreateSondiTable();
    MakeMesSondi(*series.list, series.Description(), object ? object : series.object.get(), param, String(),
                 String(), label, dsqsource_MESSamples, {kSample1, kSample2}, dataTypes, nullptr, representation,
                 *dest);
    return dest;
  }
};

TEST_F(MesReportDataRoadTest, SampleIntervalsFromTheRegister) {
  // As steps an interval becomes two points: its top without a value and its bottom with the
  // value. The middle is the mean of both, (2.00 + 3.00) / 2 = 2.5000. As top there is one point a
  // sample.
  EXPECT_EQ(SondiItems(*Sondi(u"CHE:PH", {u"CHE"}, sondipt_Step)), "2.00: 3.00:7.1 5.00: 6.00:6.9");
  EXPECT_EQ(SondiItems(*Sondi(u"CHE:PH", {u"CHE"}, sondipt_Middle)), "2.5000:7.1 5.5000:6.9");
  auto labelled = Sondi(u"CHE:PH", {u"CHE"}, sondipt_Top, u"pH of $SMPNAME$");
  ASSERT_EQ(labelled->RecordCount(), 2);
  EXPECT_EQ(labelled->GetRecord(0)->GetValue(sondi_Label), u"pH of S1");
}

// 2.00 + 0.50 = 2.50 and 2.00 + 1.50 = 3.50. An offset marks a depth and not an interval, so even
// as steps it gives one point, with no empty top before it.
TEST_F(MesReportDataRoadTest, DepthOffsetsArePointsAtTheirAbsoluteDepth) {
  // 50 cm and 150 cm below the top of sample 1 (2.00 m); sample 2 has no rows.
  EXPECT_EQ(SondiItems(*Sondi(u"OFS:VAL", {u"OFS"}, sondipt_Step)), "2.50:3 3.50:4");
}

TEST_F(MesReportDataRoadTest, MissingColumnsLeaveTheDestinationAsItWas) {
  // Two ways to lack a column: a parameter the data type does not have, and OFS:VAL without the
  // object whose sample register would give the depths.
  for (const char16_t* param : {u"CHE:NOPARAM", u"OFS:VAL"}) {
    auto dest = CreateSondiTable();
    // Depth 9 before 1 is out of order on purpose: a sort of the destination would show up, too.
    dest->AppendRecord()->SetValue(sondi_Depth, u"9");
    dest->AppendRecord()->SetValue(sondi_Depth, u"1");
    // Without an object the rows have no sample register columns.
    MakeMesSondi(*series.list, series.Description(), String(param) == u"OFS:VAL" ? nullptr : series.object.get(),
                 param, String(), String(), String(), dsqsource_MESSamples, {kSample1}, {u"CHE", u"OFS"}, nullptr,
                 sondipt_Step, *dest);
    EXPECT_EQ(SondiItems(*dest), "9: 1:") << ToUtf8(param);
  }
  auto dest = CreateSondiTable();
  MakeMesSondi(*series.list, series.Description(), series.object.get(), u"CHE:PH", String(), String(), String(),
               dsqsource_MESSamples, {}, {u"CHE"}, nullptr, sondipt_Step, *dest);
  EXPECT_EQ(dest->RecordCount(), 0);
}

// Writes down the calls in order, so the log shows the sequence the driver keeps: clear, then
// parameters and values, then write.
class LoggingStat : public IReportStat {
 public:
  bool Merge = false;
  std::vector<std::string> Log;
  bool HasParams() const override { return true; }
  // The answered field count is the index of the first statistics column and comes back as first
  // in WriteResults.
  int PrepareStatisticFields(TSClass_Table& result) override {
    Log.push_back("fields " + std::to_string(result.FieldDefs()->Count()));
    return result.FieldDefs()->Count();
  }
  bool GetMergeMethod() const override { return Merge; }
  void ClearParameterRunTimeValues() override { Log.push_back("clear"); }
  void PrepareStatParams(const TSClass_FieldDefs& f) override {
    Log.push_back(std::string("params ") + (f.HasField(u"CHE:PH") ? "CHE:PH" : "-"));
  }
  void AppendValuesFromTable(const TSClass_Table& t) override {
    // front() needs at least one row; the two samples have one CHE row apiece.
    Log.push_back("values " + MesSeries::Column(t, u"CHE:PH").front());
  }
  void AppendCalculatedFields(TSClass_FieldDefs&) override {}
  void WriteResults(TSClass_Table&, const TSClass_Table&, int first, const TSClass_Record* master) override {
    // Joins the sample name from the sample structure with the one from the linked row: S1S1 when
    // both are there, S1 when the run has no object.
    Log.push_back("write " + std::to_string(first) + " " + (master ? ToUtf8(master->GetValue(u"SMPNAME") + master->GetValue(u"CHE:SMPNAME")) : "none"));
  }
};

TEST_F(MesReportDataRoadTest, StatisticsOverTheLinkedRowsOfEachSample) {
  LoggingStat stat;
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  CalcStatistic(*series.list, series.Description(), series.object.get(), 9, {kSample1, kSample2}, {u"CHE"}, nullptr,
                String(), stat, *result);
  // The sample structure (LOC_ID, RECID, INVID, INVZBEG, INVZEND, SMPNAME) comes first.
  EXPECT_EQ(stat.Log, (std::vector<std::string>{"fields 6", "clear", "params CHE:PH", "values 7.1", "write 6 S1S1",
                                                "clear", "params CHE:PH", "values 6.9", "write 6 S2S2"}));
  stat.Log.clear();
  // Merged, both samples feed one clear and one write. The ids are turned round, so 6.9 comes
  // first and the master is S1, from the last id read. Without an object there is no sample
  // structure, hence 0 fields.
  stat.Merge = true;
  auto merged = TS_Stavix::CreateRoot<TSClass_Table>();
  CalcStatistic(*series.list, series.Description(), nullptr, 9, {kSample2, kSample1}, {u"CHE"}, nullptr, String(),
                stat, *merged);
  EXPECT_EQ(stat.Log, (std::vector<std::string>{"fields 0", "clear", "params CHE:PH", "values 6.9", "params CHE:PH",
                                                "values 7.1", "write 0 S1"}));
}

// A formula over one parameter, years from November, labelled by the January inside them.
class PHYearStat : public IReportYearStat {
 public:
  String Formula() const override { return u"$CHE:PH$"; }
  uint8_t StartMonth() const override { return 11; }
  bool YearCaptionJan() const override { return true; }
};

TEST_F(MesReportDataRoadTest, AnnualTableOverTheTimeLinesOfTheIds) {
  series.AddSample(u"CHE", kSample2, u"S2", u"15.01.2021", {{u"PH", u"8.00"}});
  series.AddSample(u"CHE", kSample1, u"S1", u"20.11.2019", {{u"PH", u"6.00"}});
  // The list already holds the data of SetUp; it is unloaded so that the new samples are read as
  // well.
  series.list->UnloadData();
  series.Load({kSample1, kSample2}, {u"CHE"});
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  // The caller provides the columns; CalcYearStatistic fills them by index and adds the rows.
  for (int i = 0; i < kYearStatColumnCount; ++i) result->FieldDefs()->AddField(u"C" + IntToStr(i), u"C", 40, 0);
  CalcYearStatistic(*series.list, series.Description(), 9, {kSample1, kSample2}, {u"CHE"}, nullptr, PHYearStat(),
                    *result);
  // Statistical years from November: 2019 (Nov 2019, Feb 2020 twice) and 2020 (Jan 2021), labelled by their January.
  ASSERT_EQ(result->RecordCount(), 3);
  EXPECT_EQ(MesSeries::Column(*result, u"C0"), (std::vector<std::string>{"2020", "2021", "2020 - 2021"}));
  // Column 1 is the start month November, which makes January 3 and February 4. February holds
  // (7.10 + 6.90) / 2 = 7, and the total row (6 + 7.10 + 6.90 + 8) / 4 = 7.
  EXPECT_NEAR(result->GetRecord(0)->GetValueReal(1), 6, 1e-9);
  EXPECT_NEAR(result->GetRecord(0)->GetValueReal(4), 7, 1e-9);
  EXPECT_NEAR(result->GetRecord(1)->GetValueReal(3), 8, 1e-9);
  EXPECT_NEAR(result->GetRecord(2)->GetValueReal(ystc_Mean), 7, 1e-9);
  EXPECT_NEAR(result->GetRecord(2)->GetValueReal(ystc_Max), 8, 1e-9);

  auto untouched = TS_Stavix::CreateRoot<TSClass_Table>();
  // An id without samples gives no values, so not even a total row appears.
  CalcYearStatistic(*series.list, series.Description(), 9, {u"PRJ0010001PRB009"}, {u"CHE"}, nullptr, PHYearStat(),
                    *untouched);
  EXPECT_EQ(untouched->RecordCount(), 0);
}

// Comparison and its single parameter in one object: Param ignores the index and answers the
// object itself. The setters drop what they are given, so the limit stays 7 whatever a limit
// lookup writes. At sensitivity 100 the threshold is the limit itself.
class OneLimit : public IListComparison, public IListComparisonParam {
 public:
  TListComparisonBase GetBase() const override { return {u"CHE", u"Water", u"Limits"}; }
  int ParamCount() const override { return 1; }
  IListComparisonParam& Param(int) override { return *this; }
  String ParameterName() const override { return u"CHE:PH"; }
  uint8_t Sensitivity() const override { return 100; }
  TListComparisonViewOptList ViewOptListParam() const override { return lcmpExceeding_only; }
  TListComparisonViewOptNIL ViewOptNILParam() const override { return lcmpNoDisplayNILParam; }
  double ListValue() const override { return 7; }
  void SetListValue(double) override {}
  String ListValueUnit() const override { return String(); }
  void SetListValueUnit(const String&) override {}
};

TEST_F(MesReportDataRoadTest, ListComparisonOverTheLinkedRowsOfTheSamples) {
  OneLimit lv;
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  CalcLV(*series.list, series.Description(), series.object.get(), nullptr, TSQResultObjectType::tmofot_location,
         String(), 9, {kSample1, kSample2}, {u"CHE"}, nullptr, String(), lv, *result);
  // Only sample 1 (7.1) exceeds the limit 7; sample 2 (6.9) does not.
  ASSERT_EQ(result->RecordCount(), 1);
  EXPECT_EQ(MesSeries::Column(*result, u"INVID"), std::vector<std::string>{ToUtf8(kSample1)});
  EXPECT_EQ(MesSeries::Column(*result, u"CHE:SMPNAME"), std::vector<std::string>{"S1"});
  EXPECT_EQ(MesSeries::Column(*result, u"%MESPARAMLONG"), std::vector<std::string>{"PH long"});
  EXPECT_EQ(MesSeries::Column(*result, u"%MESVALUE"), std::vector<std::string>{"7.10"});
  // 7.10 / 7 = 1.0143, shown as 101.43.
  EXPECT_EQ(MesSeries::Column(*result, u"%MESPERCENT"), std::vector<std::string>{"101.43"});

  // Without inventory ids and query nothing happens.
  auto none = TS_Stavix::CreateRoot<TSClass_Table>();
  CalcLV(*series.list, series.Description(), series.object.get(), nullptr, TSQResultObjectType::tmofot_location,
         String(), 9, {}, {u"CHE"}, nullptr, String(), lv, *none);
  // The run ends before the fields are appended, so the result has no columns at all.
  EXPECT_EQ(none->FieldDefs()->Count(), 0);
}

// Keeps what WriteResults gets: the row count of the source, the first column and the master. The
// other calls do nothing, so Written stays empty until the driver writes.
class SourceStat : public IReportStat {
 public:
  std::string Written;
  bool HasParams() const override { return true; }
  int PrepareStatisticFields(TSClass_Table&) override { return 0; }
  bool GetMergeMethod() const override { return false; }
  void ClearParameterRunTimeValues() override {}
  void PrepareStatParams(const TSClass_FieldDefs&) override {}
  void AppendValuesFromTable(const TSClass_Table&) override {}
  void AppendCalculatedFields(TSClass_FieldDefs&) override {}
  void WriteResults(TSClass_Table&, const TSClass_Table& source, int first, const TSClass_Record* master) override {
    Written = std::to_string(source.RecordCount()) + " rows from " + std::to_string(first) + " master " +
              (master ? ToUtf8(master->GetValue(u"SMPNAME")) : "none");
  }
};

TEST_F(MesReportDataRoadTest, MasterDataStatisticsOfTheObjectsTable) {
  TSClass_Table& samples = *series.object->TABLES_FindTableByType(9);
  const std::vector<String> second{kSample2};
  // Null ids take in the whole samples table, with its first row as master; a list narrows the
  // source to the rows it names. Index 6 lies right behind the six fields of the sample structure.
  struct Case {
    const std::vector<String>* Ids;
    std::string Written;
  };
  for (const Case& c : {Case{nullptr, "2 rows from 6 master S1"}, Case{&second, "1 rows from 6 master S2"}}) {
    SourceStat stat;
    auto result = TS_Stavix::CreateRoot<TSClass_Table>();
    CalcStammdatenStatistic(series.object.get(), &samples, nullptr, TSQResultObjectType::tmofot_location, String(),
                            c.Ids, nullptr, String(), stat, *result);
    EXPECT_EQ(stat.Written, c.Written);
  }
  SourceStat untouched;
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  CalcStammdatenStatistic(series.object.get(), nullptr, nullptr, TSQResultObjectType::tmofot_location, String(),
                          nullptr, nullptr, String(), untouched, *result);
  EXPECT_EQ(untouched.Written, "");
}

TEST_F(MesReportDataRoadTest, QuerySoundingFromTheFrameResult) {
  AddQueryConditionClasses();
  AddQueryTableAndResultClasses();
  AddQueryFieldAndSelectorClasses();
  AddQuerySingleQueryListClasses();
  auto owner = TS_Stavix::CreateRoot<FrameQueryOwner>();
  auto queries = TS_Stavix::CreateRuntime<TSClass_SQSingleQueries>(owner.get());
  TSClass_SQSingleQuery& q = *queries->AddQuery();
  q.SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
  q.SetUserSQLText(u"SELECT SMPID, SMPNAME FROM STAVIX_MES_MESREG WHERE DAT_TYPE = 'CHE'");
  // The frame result must exist before MakeQuerySondi uses it, so the test stops here if the query
  // fails.
  ASSERT_TRUE(q.ActFrameResultNeeded(*series.db, TSQResultObjectType::tmofot_location, kSeriesLocation, nullptr,
                                     false));
  TMesLegendMacroList legend;
  legend.Add(u"first $SMPNAME$");
  auto dest = CreateSondiTable();
  // SMPNAME is the value column and SMPID the depth column; the ids 1 and 2 simply serve as
  // depths. The label is expanded for each row, the legend entry from the first row, so it reads
  // S1 and is not overwritten by S2.
  MakeQuerySondi(*series.list, series.Description(), series.object.get(), q, TSQResultObjectType::tmofot_location,
                 kSeriesLocation, u"SMPNAME", u"SMPID", u"no. $SMPID$", dsqsource_Query, nullptr, &legend, *dest);
  ASSERT_EQ(dest->RecordCount(), 2);
  EXPECT_EQ(SondiItems(*dest), "1:S1 2:S2");
  EXPECT_EQ(dest->GetRecord(1)->GetValue(sondi_Label), u"no. 2");
  EXPECT_EQ(legend.Item(0).LegendText(), u"first S1");

  // A depth column the result does not have: nothing is added.
  auto none = CreateSondiTable();
  MakeQuerySondi(*series.list, series.Description(), series.object.get(), q, TSQResultObjectType::tmofot_location,
                 kSeriesLocation, u"SMPNAME", u"DEPTH", String(), dsqsource_Query, nullptr, nullptr, *none);
  EXPECT_EQ(none->RecordCount(), 0);
}

}  // namespace
