#include <gtest/gtest.h>

#include "core/EStavixError.h"
#include "model/ModelClasses.h"
#include "model/ModelServices.h"
#include "model/TS_Table.h"

using namespace stavix;

namespace {

class TableSelectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddModelClasses();
    // Copied before a test can change a callback; TearDown writes this copy back, so no
    // replacement reaches another test.
    saved = ModelServices();
    table = TS_Stavix::CreateRoot<TSClass_Table>();
    for (const char16_t* n : {u"INVID", u"SMPID", u"SMPNAME", u"SMPDATE", u"SMPTIME", u"VAL"})
      table->FieldDefs()->AddField(n, n == String(u"SMPDATE") ? u"D" : n == String(u"VAL") ? u"N" : u"C", 20, 0);
  }
  void TearDown() override { ModelServices() = saved; }
  TSClass_Record* Row(std::initializer_list<const char16_t*> values) {
    TSClass_Record* r = table->AppendRecord();
    int i = 0;
    for (const char16_t* v : values) r->SetValue(i++, v);
    return r;
  }
  TModelServices saved;
  StavixPtr<TSClass_Table> table;
};

TEST_F(TableSelectionsTest, SelectionsByPositionAndCondition) {
  TSClass_Record* a = Row({u"L1", u"1", u"", u"", u"", u"1"});
  TSClass_Record* b = Row({u"L1", u"2", u"", u"", u"", u"5"});
  TSClass_Record* c = Row({u"L1", u"3", u"", u"", u"", u"9"});
  std::vector<TSClass_Record*> selected;
  table->GetSelection(u"%LAST", selected, u"%", u"_");
  EXPECT_EQ(selected, (std::vector<TSClass_Record*>{c}));
  // The offset counts from the first record, so +1 means the second. Keywords match in either
  // case, and the result replaces the previous selection instead of adding to it.
  table->GetSelection(u"%first+1", selected, u"%", u"_");
  EXPECT_EQ(selected, (std::vector<TSClass_Record*>{b}));

  // Test double of the condition evaluator: "VAL>n" only; anything else fails to build.
  ModelServices().PrepareRecordCondition = [](const TSClass_FieldDefs& defs, const String& sel, const String&,
                                              const String&) -> std::function<bool(const TSClass_Record&, String&)> {
    // rfind with start 0 matches only at the beginning. "VAL >>" has a blank after VAL and
    // therefore throws.
    if (sel.rfind(u"VAL>", 0) != 0) throw EStavixError(1, u"syntax");
    double limit = Ext_Str::TextToFloat(sel.substr(4));
    int f = defs.FindFieldIndex(u"VAL");
    // Captures by value, because the returned function is called after limit and f have gone out
    // of scope.
    return [=](const TSClass_Record& r, String&) { return r.GetValueReal(f) > limit; };
  };
  table->GetSelection(u"VAL>2", selected, u"%", u"_");
  EXPECT_EQ(selected, (std::vector<TSClass_Record*>{b, c}));
  EXPECT_EQ(table->RecordCount(), 3);  // the records stay in the table
  try {
    table->GetSelection(u"VAL >>", selected, u"%", u"_");
    FAIL();
  } catch (const EStavixError& e) {
    // The message quotes the condition; the evaluator's own text "syntax" does not appear.
    EXPECT_EQ(String(e.Message()), u"Logical condition error:\r\n\r\nVAL >>");
  }
  // TryMakeSelection swallows the error and leaves the table as it was. MakeSelection below really
  // removes records: of 1, 5 and 9 the last two stay.
  table->TryMakeSelection(u"VAL >>", u"%", u"_");
  EXPECT_EQ(table->RecordCount(), 3);
  table->MakeSelection(u"VAL>4", u"%", u"_");
  EXPECT_EQ(table->RecordCount(), 2);
  (void)a;
}

TEST_F(TableSelectionsTest, SampleTimeStampReplacesDateAndTime) {
  Row({u"L1", u"1", u"", u"05.03.2024", u"10:30", u"1"});
  Row({u"L1", u"2", u"", u"", u"", u"2"});
  // 30.12.1899 is day zero of the date-time numbers, so it must not be mistaken for a missing
  // date.
  Row({u"L1", u"3", u"", u"30.12.1899", u"", u"3"});
  table->BuildSMPDATTIM();
  EXPECT_EQ(table->GetRecord(1)->GetValue(3), u"");  // no date, no time stamp
  EXPECT_EQ(table->GetRecord(2)->GetValue(3), u"30.12.1899 00:00:00");
  std::vector<String> names;
  for (int i = 0; i < table->FieldDefs()->Count(); ++i) names.push_back(table->FieldDefs()->Field(i)->Field_Name());
  EXPECT_EQ(names, (std::vector<String>{u"INVID", u"SMPID", u"SMPNAME", u"SMPDATTIM", u"VAL"}));
  EXPECT_EQ(table->FieldDefs()->Field(3)->Field_TypeC(), u"S");
  EXPECT_EQ(table->GetRecord(0)->GetValue(3), u"05.03.2024 10:30:00");
  // Two columns became one, so VAL moved from index 5 to 4.
  EXPECT_EQ(table->GetRecord(0)->GetValue(4), u"1");
  table->FieldDefs()->RemoveField(u"SMPDATTIM");
  table->BuildSMPDATTIM();  // no date and time: unchanged
  EXPECT_EQ(table->FieldDefs()->Count(), 4);
}

TEST_F(TableSelectionsTest, SpreadsheetDates) {
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  t->FieldDefs()->AddField(u"STAMP", u"S", 20, 0);
  t->FieldDefs()->AddField(u"DAY", u"D", 10, 0);
  t->AppendRecord()->SetValue(0, u"05.03.2024 00:00:00");
  t->AppendRecord()->SetValue(0, u"05.03.2024 12:30:00");
  t->AppendRecord()->SetValue(0, u"unknown");
  t->AppendRecord()->SetValue(0, u"30.12.1899 00:00:00");
  t->AppendRecord()->SetValue(0, u"15.03.1850 00:00:00");
  // Midnight stamps shrink to the date, while 12:30 keeps its time. Both date columns become text,
  // even DAY, which has no values.
  t->ConvertXLSDates();
  EXPECT_EQ(t->GetRecord(3)->GetValue(0), u"30.12.1899");
  EXPECT_EQ(t->GetRecord(4)->GetValue(0), u"15.03.1850");
  EXPECT_EQ(t->GetRecord(2)->GetValue(0), u"unknown");  // no time stamp, no date
  EXPECT_EQ(t->GetRecord(0)->GetValue(0), u"05.03.2024");
  EXPECT_EQ(t->GetRecord(1)->GetValue(0), u"05.03.2024 12:30:00");
  EXPECT_EQ(t->FieldDefs()->Field(0)->Field_Type(), u"C");
  EXPECT_EQ(t->FieldDefs()->Field(1)->Field_Type(), u"C");
}

TEST_F(TableSelectionsTest, FormulaAndMeasurementGroups) {
  // Test double of the formula evaluator: "a*b" of two numbers only.
  ModelServices().FormulaValue = [](const String& f, double& v) {
    size_t p = f.find(u'*');
    bool ok1 = false, ok2 = false;
    // Without a '*' both flags stay false, so the formula counts as not computable and v is left
    // alone.
    if (p != String::npos) v = Ext_Str::TextToFloatCheck(f.substr(0, p), ok1) * Ext_Str::TextToFloatCheck(f.substr(p + 1), ok2);
    return ok1 && ok2;
  };
  Row({u"L1", u"1", u"", u"05.03.2024", u"10:30", u"1.5"});
  Row({u"L1", u"2", u"", u"05.03.2024", u"10:30", u"n.d."});
  Row({u"L1", u"3", u"", u"05.03.2024", u"10:30", u""});
  Row({u"L1", u"4", u"", u"06.03.2024", u"", u"2"});
  // The value takes the place of $param$: 1.5*2 gives 3. "n.d.*2" can't be computed, so that text
  // stays.
  table->CalculateSimpleParamFormel(u"$param$*2", 5);
  EXPECT_EQ(table->GetRecord(0)->GetValue(5), u"3");
  EXPECT_EQ(table->GetRecord(1)->GetValue(5), u"n.d.");
  std::vector<String> list, names;
  // The first three rows share place, date and time and form one group; the fourth stands alone
  // and is not listed.
  table->FindMultipleMesRecords(list, names, false);
  EXPECT_EQ(list, (std::vector<String>{u"1|2|3"}));
  EXPECT_EQ(names, (std::vector<String>{u" 05.03.2024 10:30\t(3)"}));
  TSClass_Record *before, *exact, *after;
  table->FindBoundRecords(table->GetRecord(0)->GetValueTimeStamp(3, 4), u"L1", before, exact, after);
  EXPECT_EQ(before, nullptr);
  // Three records match the time exactly and the last of them is returned.
  EXPECT_EQ(exact, table->GetRecord(2));
  EXPECT_EQ(after, table->GetRecord(3));
}

}  // namespace
