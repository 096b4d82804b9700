/*
 * Checks the statistics a table computes over a column: single macros, values per time period,
 * selection by measurement frequency and normalising. The fixture supplies six fixed columns, and
 * Row fills value, text and date by index, so the numbers passed in the tests depend on that
 * order. Period statistics go into a second table that starts with the same columns and gets its
 * result columns behind them. Several cases use dates on or before 30.12.1899, whose numbers are
 * zero or negative.
 */
#include <gtest/gtest.h>

#include "model/ModelClasses.h"
#include "model/TS_Table.h"

using namespace stavix;

namespace {

// Measurement rows: 0 INVID, 1 SMPID, 2 VAL:A, 3 TXT, 4 SMPDATE, 5 SMPTIME.
class TableStatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddModelClasses();
    table = TS_Stavix::CreateRoot<TSClass_Table>();
    auto* f = table->FieldDefs();
    f->AddField(u"INVID", u"C", 16, 0);
    f->AddField(u"SMPID", u"N", 10, 0);
    f->AddField(u"VAL:A", u"N", 10, 2);
    f->AddField(u"TXT", u"C", 10, 0);
    f->AddField(u"SMPDATE", u"D", 10, 0);
    f->AddField(u"SMPTIME", u"C", 5, 0);
  }
  void Row(const char16_t* value, const char16_t* date, const char16_t* text = u"") {
    TSClass_Record* r = table->AppendRecord();
    r->SetValue(2, value);
    r->SetValue(3, text);
    r->SetValue(4, date);
  }
  String Macro(const char16_t* name, const String& format = String()) {
    return table->CalculateStatisticMacro(*table->FieldDefs()->Field(2), 2, name, format, nullptr);
  }
  StavixPtr<TSClass_Table> table;
};

TEST_F(TableStatisticsTest, MacrosWithoutValues) {
  Row(u"", u"01.01.2020");
  EXPECT_EQ(Macro(u"count"), u"0");
  EXPECT_EQ(Macro(u"MEAN"), u"");
  // With nothing to evaluate, the percentile gives 0 while the mean gives an empty text.
  EXPECT_EQ(Macro(u"PERCENTIL", u"50"), u"0");
}

TEST_F(TableStatisticsTest, NoValueCodesAndBelowLimit) {
  // The code -99 is left out, and -5 counts as 5, a value below the limit. The sum is therefore 5
  // + 3 = 8.00 and the count 2.
  Row(u"-99", u"03.01.2020", u"a");
  Row(u"-5", u"01.01.2020");
  Row(u"3", u"02.01.2020", u"z");
  struct Case {
    const char16_t* name;
    const char16_t* result;
  } cases[] = {{u"COUNT", u"2"},       {u"SUM", u"8.00"},          {u"MIN", u"3.00"},
               {u"MAX", u"5.00"},      {u"FIRST", u"5.00"},        {u"LAST", u"3.00"},
               {u"FIRSTDATE", u"01.01.2020"}, {u"MAXDATE", u"01.01.2020"}, {u"NONSENSE", u""}};
  for (const Case& c : cases) EXPECT_EQ(Macro(c.name), c.result) << int(c.name[0]);
  // LAST goes by record order, not by date: z stands in the third row, although the row with a has
  // the later date.
  EXPECT_EQ(table->CalculateStatisticMacro(*table->FieldDefs()->Field(3), 3, u"LAST", u"", nullptr), u"z");
  // a record's own statistic leaves the record out
  EXPECT_EQ(table->GetRecord(1)->CalcStatisticValue(2, u"COUNT", table->GetRecord(1)), u"1");
}

TEST_F(TableStatisticsTest, FirstAndLastOfADateField) {
  const TSClass_FieldDef& date = *table->FieldDefs()->Field(4);
  for (const char16_t* d : {u"30.12.1899", u"", u"02.03.1850"}) Row(u"", d);
  EXPECT_EQ(table->CalculateStatisticMacro(date, 4, u"FIRST", u"dd.mm.yyyy", nullptr), u"30.12.1899");
  EXPECT_EQ(table->CalculateStatisticMacro(date, 4, u"LAST", u"dd.mm.yyyy", nullptr), u"02.03.1850");
  // An emptied last record makes LAST empty; the search does not fall back to 30.12.1899 in the
  // first record.
  table->GetRecord(2)->SetValue(4, u"");
  EXPECT_EQ(table->CalculateStatisticMacro(date, 4, u"LAST", u"dd.mm.yyyy", nullptr), u"");
}

TEST_F(TableStatisticsTest, MonthlyStatisticKeysOnThe15th) {
  struct {
    const char16_t* date;
    const char16_t* value;
  } rows[] = {{u"03.01.2020", u"2"}, {u"20.01.2020", u"2"}, {u"28.01.2020", u"5"}, {u"02.02.2020", u"7"}};
  for (auto& r : rows) {
    double d = Ext_Str::DMYStrToDate(r.date);
    Row(r.value, u"");
    // Dates are stored as day numbers with eight decimals, the form in which the statistic reads
    // and returns them.
    table->GetRecord(table->RecordCount() - 1)->SetValue(4, Ext_Str::FloatToDotStrFixed(8, d));
  }
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  result->FieldDefs()->AppendFields(*table->FieldDefs(), 0, u"");
  // The six copied columns take 0 to 5, so MEAN, MIN and MINDATE are 6, 7 and 8. In the call
  // below, -1 stands for a result column that isn't wanted.
  for (const char16_t* n : {u"MEAN", u"MIN", u"MINDATE"}) result->FieldDefs()->AddField(n, u"C", 20, 0);
  table->CalculateTimeStatistic(StatisticMethod(tsm_Mean) | StatisticMethod(tsm_Min), 3, true, 0, *result, 4, 2, 6,
                                -1, 7, 8, -1, -1);
  ASSERT_EQ(result->RecordCount(), 2);
  EXPECT_EQ(Ext_Str::DateToDMYStr(result->GetRecord(0)->GetValueReal(4)), u"15.01.2020");
  // January holds 2, 2 and 5, so the mean is 9 / 3 = 3. The minimum 2 occurs on two dates, hence
  // "2 x" instead of a date; February has one value and returns its date.
  EXPECT_EQ(result->GetRecord(0)->GetValue(6), u"3.00000000");
  EXPECT_EQ(result->GetRecord(0)->GetValue(8), u"2 x");
  EXPECT_EQ(Ext_Str::DateToDMYStr(result->GetRecord(1)->GetValueReal(4)), u"15.02.2020");
  EXPECT_EQ(result->GetRecord(1)->GetValue(8), table->GetRecord(3)->GetValue(4));
}

TEST_F(TableStatisticsTest, TimeStatisticPeriodsBefore1900) {
  // the keys of these months are negative date-times
  for (const char16_t* date : {u"03.01.1850", u"20.01.1850", u"02.02.1850"}) {
    Row(u"1", u"");
    table->GetRecord(table->RecordCount() - 1)->SetValue(4, Ext_Str::FloatToDotStrFixed(8, Ext_Str::DMYStrToDate(date)));
  }
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  result->FieldDefs()->AppendFields(*table->FieldDefs(), 0, u"");
  result->FieldDefs()->AddField(u"SUM", u"C", 20, 0);
  table->CalculateTimeStatistic(StatisticMethod(tsm_Sum), 3, false, 0, *result, 4, 2, -1, 6, -1, -1, -1, -1);
  ASSERT_EQ(result->RecordCount(), 2);
  // With the middle option off, the key is the first day of the month. Rounding a negative number
  // towards zero would land on a later day.
  EXPECT_EQ(Ext_Str::DateToDMYStr(result->GetRecord(0)->GetValueReal(4)), u"01.01.1850");
  EXPECT_EQ(result->GetRecord(0)->GetValue(6), u"2.00000000");
  EXPECT_EQ(Ext_Str::DateToDMYStr(result->GetRecord(1)->GetValueReal(4)), u"01.02.1850");

  // minute, hour and day keys of times on a day before 30.12.1899 (sorted by
  // their numbers, the later time of such a day comes first)
  table->TableData()->ClearRecords();
  for (const char16_t* stamp : {u"15.03.1850 06:40:00", u"15.03.1850 06:10:20"}) {
    Row(u"1", u"");
    table->GetRecord(table->RecordCount() - 1)->SetValue(4, Ext_Str::FloatToDotStrFixed(8, Ext_Str::DMYStrToDateTime(stamp)));
  }
  // Range 0 keys on the minute, 1 on the hour and 2 on the day, where the middle option gives
  // noon. For 06:40 that means 06:40, 06:00, 12:00 or 00:00.
  struct {
    int range;
    bool middle;
    const char16_t* first;
  } const keys[] = {{0, false, u"15.03.1850 06:40:00:000"},
                   {1, false, u"15.03.1850 06:00:00:000"},
                   {2, true, u"15.03.1850 12:00:00:000"},
                   {2, false, u"15.03.1850 00:00:00:000"}};
  for (const auto& k : keys) {
    // Clears the results of the previous range, so record 0 belongs to the current one.
    result->TableData()->ClearRecords();
    table->CalculateTimeStatistic(StatisticMethod(tsm_Sum), k.range, k.middle, 0, *result, 4, 2, -1, 6, -1, -1, -1, -1);
    ASSERT_GE(result->RecordCount(), 1);
    EXPECT_EQ(Ext_Str::DateTimeToDMYStr(result->GetRecord(0)->GetValueReal(4)), k.first) << k.range;
  }
}

TEST_F(TableStatisticsTest, SelectionByMeasurementFrequency) {
  for (const char16_t* v : {u"0", u"1", u"2", u"7", u"8"}) Row(v, u"");
  table->SelectByMesFrequency(2, true, 0, true, 2);
  ASSERT_EQ(table->RecordCount(), 5);
  std::vector<String> marks;
  for (int i = 0; i < 5; ++i) marks.push_back(table->GetRecord(i)->GetValue(4));
  // The mark sits on the last record of each run: 0, 1, 2 ends at 2 and, after a gap of 5, 7, 8
  // ends at 8.
  EXPECT_EQ(marks, (std::vector<String>{u"", u"", u"1", u"", u"1"}));
  Row(u"20", u"");
  table->SelectByMesFrequency(2, true, 0, true, 2);
  EXPECT_EQ(table->RecordCount(), 5);  // the far record goes
}

TEST_F(TableStatisticsTest, NormaliseConstantField) {
  Row(u"4", u"");
  Row(u"4", u"");
  // Both start at -1, a value neither result takes, so the checks prove that the call wrote them.
  double scale = -1, minimum = -1;
  table->Normiere(2, scale, minimum);
  // Equal values leave no range to divide by: the scale is 0 and the values stay unchanged.
  EXPECT_EQ(scale, 0);
  EXPECT_EQ(minimum, 4);
  EXPECT_EQ(table->GetRecord(0)->GetValue(2), u"4");
  // The column now holds 4, 4 and 6, so 6 becomes (6 - 4) / (6 - 4) = 1.
  Row(u"6", u"");
  table->Normiere(2);
  EXPECT_EQ(table->GetRecord(2)->GetValue(2), u"1");
}

}  // namespace
