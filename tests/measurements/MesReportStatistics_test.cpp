// Statistics for reports: the annual table of a time line (statistical
// years by start month, year captions, the total row), and the order in
// which a statistics definition is driven over inventory ids and over
// master data.
#include <gtest/gtest.h>

#include "core/Ext_Str.h"
#include "measurements/MesReportInterfaces.h"
#include "measurements/MesReportStatistics.h"
#include "model/ModelClasses.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "queries/SQFieldAndSelectorClasses.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_Selector.h"

using namespace stavix;

namespace {

class FakeYearStat : public IReportYearStat {
 public:
  FakeYearStat(uint8_t start, bool jan) : start_(start), jan_(jan) {}
  String Formula() const override { return u"W01:PH"; }
  uint8_t StartMonth() const override { return start_; }
  bool YearCaptionJan() const override { return jan_; }

 private:
  uint8_t start_;
  bool jan_;
};

double Day(int y, int m, int d) {
  double date = 0;
  Ext_Str::TryEncodeDate(y, m, d, date);
  return date;
}

// Column 0 holds the date as a number, column 1 the value; rows keep the order given, so the
// statistics have to group them by themselves.
StavixPtr<TSClass_Table> TimeLine(const std::vector<std::pair<double, double>>& values) {
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  t->FieldDefs()->AddField(u"DATE", u"N", 20, 8);
  t->FieldDefs()->AddField(u"VALUE", u"N", 20, 8);
  for (auto [date, value] : values) {
    TSClass_Record* r = t->AppendRecord();
    r->SetValue(0, Ext_Str::FloatToDotStr(date));
    r->SetValue(1, Ext_Str::FloatToDotStr(value));
  }
  return t;
}

// Column 0 takes the year caption, columns 1 to 12 the months from the start month on, and the
// ystc_ constants address the summary columns.
StavixPtr<TSClass_Table> YearTable() {
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  for (int i = 0; i < kYearStatColumnCount; ++i) t->FieldDefs()->AddField(u"C" + IntToStr(i), u"C", 40, 0);
  return t;
}

class YearStatisticTest : public ::testing::Test {
 protected:
  void SetUp() override { AddModelClasses(); }
  // Values from November 2019 to March 2021, out of date order.
  StavixPtr<TSClass_Table> Values() {
    return TimeLine({{Day(2021, 1, 15), 9},
                     {Day(2019, 11, 15), 1},
                     {Day(2020, 1, 15), 3},
                     {Day(2020, 6, 15), 5},
                     {Day(2020, 11, 15), 7},
                     {Day(2021, 3, 15), 11}});
  }
};

// From November, a month lands in column (month - 11 + 12) % 12 + 1: November 1, January 3, March
// 5, June 8. Means are formed from the single values, not from other means: the total first half
// is (1 + 3 + 7 + 9 + 11) / 5 = 6.2, where averaging the yearly halves 2 and 9 would give 5.5.
TEST_F(YearStatisticTest, StartMonthNovemberShiftsYearsMonthsAndCaptions) {
  struct Cell {
    int Row;
    int Column;
    double Value;
  };
  // Statistical years: 2019 = Nov 2019 .. Oct 2020, 2020 = Nov 2020 .. Oct 2021.
  const std::vector<Cell> cells = {
      {0, 1, 1},  {0, 3, 3},  {0, 8, 5},  {0, ystc_FirstHalf, 2}, {0, ystc_SecondHalf, 5}, {0, ystc_Mean, 3},
      {0, ystc_Min, 1}, {0, ystc_Max, 5},
      {1, 1, 7},  {1, 3, 9},  {1, 5, 11}, {1, ystc_FirstHalf, 9}, {1, ystc_Mean, 9}, {1, ystc_Min, 7},
      {1, ystc_Max, 11},
      {2, 1, 4},  {2, 3, 6},  {2, 5, 11}, {2, 8, 5},  {2, ystc_FirstHalf, 6.2}, {2, ystc_SecondHalf, 5},
      {2, ystc_Mean, 6}, {2, ystc_Min, 1}, {2, ystc_Max, 11},
  };
  // The caption rule changes the labels alone; the cells are the same in both runs.
  for (bool jan : {false, true}) {
    auto timeLine = Values();
    auto result = YearTable();
    YearStatisticFromTimeLine(*timeLine, FakeYearStat(11, jan), *result);
    ASSERT_EQ(result->RecordCount(), 3);
    EXPECT_EQ(result->GetRecord(0)->GetValue(0), jan ? u"2020" : u"2019");
    EXPECT_EQ(result->GetRecord(1)->GetValue(0), jan ? u"2021" : u"2020");
    // The second year starts in 2020 and reaches into 2021, so the total label ends in 2021 under
    // both rules, while its start follows the caption of the first row.
    EXPECT_EQ(result->GetRecord(2)->GetValue(0), jan ? u"2020 - 2021" : u"2019 - 2021");
    for (const Cell& c : cells)
      EXPECT_NEAR(result->GetRecord(c.Row)->GetValueReal(c.Column), c.Value, 1e-9)
          << "row " << c.Row << " column " << c.Column << " jan " << jan;
    // Columns without values stay empty: no value in February of any year.
    EXPECT_TRUE(result->GetRecord(0)->GetValueEmpty(4));
    // The year from November 2020 has no value from May to October 2021, so its second half is
    // blank rather than 0.
    EXPECT_TRUE(result->GetRecord(1)->GetValueEmpty(ystc_SecondHalf));
    EXPECT_EQ(result->GetRecord(0)->GetValueReal(ystc_MinDate), Day(2019, 11, 15));
    EXPECT_EQ(result->GetRecord(2)->GetValueReal(ystc_MaxDate), Day(2021, 3, 15));
  }
}

// With January as start the statistical year is the calendar year, and its January lies in the
// same year, so the caption rule shifts nothing. The values touch 2019, 2020 and 2021, which gives
// three rows and the total.
TEST_F(YearStatisticTest, StartMonthJanuaryKeepsCalendarYearsEvenWithCaptionJan) {
  auto timeLine = Values();
  auto result = YearTable();
  YearStatisticFromTimeLine(*timeLine, FakeYearStat(1, true), *result);
  ASSERT_EQ(result->RecordCount(), 4);
  EXPECT_EQ(result->GetRecord(0)->GetValue(0), u"2019");
  EXPECT_EQ(result->GetRecord(1)->GetValue(0), u"2020");
  EXPECT_EQ(result->GetRecord(2)->GetValue(0), u"2021");
  EXPECT_EQ(result->GetRecord(3)->GetValue(0), u"2019 - 2021");
  EXPECT_NEAR(result->GetRecord(1)->GetValueReal(6), 5, 1e-9);   // June
  // June counts to the first half here, which leaves the 7 of November alone in the second half.
  EXPECT_NEAR(result->GetRecord(1)->GetValueReal(ystc_SecondHalf), 7, 1e-9);
  EXPECT_NEAR(result->GetRecord(3)->GetValueReal(1), 6, 1e-9);   // every January: 3 and 9
}

TEST_F(YearStatisticTest, StartMonthOutOfRangeCountsAsJanuary) {
  for (uint8_t start : {uint8_t(0), uint8_t(13), uint8_t(200)}) {
    SCOPED_TRACE(int(start));
    auto timeLine = Values();
    auto result = YearTable();
    YearStatisticFromTimeLine(*timeLine, FakeYearStat(start, true), *result);
    ASSERT_EQ(result->RecordCount(), 4);
    EXPECT_EQ(result->GetRecord(0)->GetValue(0), u"2019");
    EXPECT_EQ(result->GetRecord(3)->GetValue(0), u"2019 - 2021");
    EXPECT_NEAR(result->GetRecord(1)->GetValueReal(1), 3, 1e-9);  // January 2020 in column 1
    EXPECT_NEAR(result->GetRecord(1)->GetValueReal(6), 5, 1e-9);  // June
  }
}

TEST_F(YearStatisticTest, EmptyTimeLineLeavesTheResultAsItWas) {
  auto timeLine = TimeLine({});
  auto result = YearTable();
  // The existing row shows that the table is not cleared and that no total row is added.
  result->AppendRecord()->SetValue(0, u"kept");
  YearStatisticFromTimeLine(*timeLine, FakeYearStat(11, true), *result);
  ASSERT_EQ(result->RecordCount(), 1);
  EXPECT_EQ(result->GetRecord(0)->GetValue(0), u"kept");
}

// Records the calls of the statistics driver.
class FakeReportStat : public IReportStat {
 public:
  bool Merge = false;
  bool Params = true;
  std::vector<std::string> Log;
  bool HasParams() const override { return Params; }
  int PrepareStatisticFields(TSClass_Table&) override { return 0; }
  bool GetMergeMethod() const override { return Merge; }
  void ClearParameterRunTimeValues() override { Log.push_back("clear"); }
  void PrepareStatParams(const TSClass_FieldDefs& f) override { Log.push_back("prepare " + std::to_string(f.Count())); }
  void AppendValuesFromTable(const TSClass_Table& t) override { Log.push_back("append " + std::to_string(t.RecordCount())); }
  // Adds a field so that the test can see where calculated fields land: behind those of the
  // source.
  void AppendCalculatedFields(TSClass_FieldDefs& f) override {
    Log.push_back("fields");
    f.AddField(u"STAT", u"N", 10, 2);
  }
  // Shows the source handed to the write, which in a merged run is the table of the last id and
  // not the sum of all.
  void WriteResults(TSClass_Table&, const TSClass_Table& source, int first, const TSClass_Record* master) override {
    Log.push_back("write " + std::to_string(source.RecordCount()) + " from " + std::to_string(first) + " master " +
                  (master ? ToUtf8(master->GetValue(0)) : std::string("none")));
  }
};

class StatisticDriverTest : public ::testing::Test {
 protected:
  void SetUp() override { AddModelClasses(); }
  // A has two rows, B one, C none.
  TStatisticRowsReader Reader() {
    // Fields are added even for an id without rows, so C yields a table with one column and no
    // record. Rows are named A1, A2 and B1, which makes the master traceable in the log.
    return [](const String& invID, TSClass_Table& rows) {
      rows.FieldDefs()->AddField(u"INVID", u"C", 16, 0);
      const int n = invID == u"A" ? 2 : invID == u"B" ? 1 : 0;
      for (int i = 0; i < n; ++i) rows.AppendRecord()->SetValue(0, invID + IntToStr(i + 1));
    };
  }
};

TEST_F(StatisticDriverTest, MergedAndPerInventoryId) {
  struct Case {
    bool Merge;
    std::vector<String> Ids;
    std::vector<std::string> Log;
  };
  // An id without rows gets neither prepare nor append. Merged, source and master come from the
  // last id: A, B, C ends with the empty C and writes 0 rows and no master, while C, A ends with A
  // and has master A1. Per id, C still gets its write with 0 rows. No ids at all mean no call, not
  // even clear.
  const std::vector<Case> cases = {
      {true, {u"A", u"B", u"C"}, {"clear", "prepare 1", "append 2", "prepare 1", "append 1", "write 0 from 7 master none"}},
      {true, {u"C", u"A"}, {"clear", "prepare 1", "append 2", "write 2 from 7 master A1"}},
      {false, {u"A", u"C", u"B"},
       {"clear", "prepare 1", "append 2", "write 2 from 7 master A1", "clear", "write 0 from 7 master none", "clear",
        "prepare 1", "append 1", "write 1 from 7 master B1"}},
      {false, {}, {}},
  };
  for (const Case& c : cases) {
    FakeReportStat stat;
    stat.Merge = c.Merge;
    auto result = YearTable();
    // The 7 is handed through to WriteResults as the first statistics column.
    CollectStatistic(c.Ids, stat, 7, Reader(), *result);
    EXPECT_EQ(stat.Log, c.Log) << "merge " << c.Merge << " ids " << c.Ids.size();
  }
  FakeReportStat noParams;
  // Without parameters the driver stops before even clearing, so the log stays empty.
  noParams.Params = false;
  auto result = YearTable();
  CollectStatistic({u"A"}, noParams, 7, Reader(), *result);
  EXPECT_TRUE(noParams.Log.empty());
}

TEST_F(StatisticDriverTest, MasterDataWritesBehindTheSourceFields) {
  auto source = TS_Stavix::CreateRoot<TSClass_Table>();
  Reader()(u"A", *source);
  FakeReportStat stat;
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  // With false, the fields of the source are put into the result first, so INVID is at 0 and the
  // statistics start at 1, where STAT follows.
  CollectMasterDataStatistic(*source, stat, false, *result);
  EXPECT_EQ(stat.Log, (std::vector<std::string>{"clear", "prepare 1", "append 2", "fields", "write 2 from 1 master A1"}));
  ASSERT_EQ(result->FieldDefs()->Count(), 2);
  EXPECT_EQ(result->FieldDefs()->Field(0)->Field_Name(), u"INVID");

  auto empty = TS_Stavix::CreateRoot<TSClass_Table>();
  FakeReportStat none;
  auto result2 = TS_Stavix::CreateRoot<TSClass_Table>();
  result2->FieldDefs()->AddField(u"QUERYFIELD", u"C", 10, 0);
  // With true, the fields already in the result count instead: the one QUERYFIELD makes the
  // statistics start at 1. An empty source still ends in a write, without a master.
  CollectMasterDataStatistic(*empty, none, true, *result2);
  EXPECT_EQ(none.Log.back(), "write 0 from 1 master none");
}

TEST_F(StatisticDriverTest, MasterDataSelectionsPutTheTableSelectionFirst) {
  AddQueryFieldAndSelectorClasses();
  auto pre = TS_Stavix::CreateRoot<TSClass_PreSelection>();
  static_cast<TSClass_Selector*>(pre->Selectors()->AddClassToCollection(TSClass_Selector::StaticClassInfo()))
      ->SetExpressionMacro(u"W01:PH > 7");
  // An empty table selection is left out instead of becoming an empty entry; a null preselection
  // adds nothing.
  EXPECT_EQ(MasterDataSelections(u"", pre.get()), std::vector<String>{u"W01:PH > 7"});
  EXPECT_EQ(MasterDataSelections(u"INVID = 'X'", pre.get()), (std::vector<String>{u"INVID = 'X'", u"W01:PH > 7"}));
  EXPECT_EQ(MasterDataSelections(u"INVID = 'X'", nullptr), std::vector<String>{u"INVID = 'X'"});
}

}  // namespace
