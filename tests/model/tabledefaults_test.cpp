/*
 * Tests of how a table fills and converts its field values: defaults for new records, the text
 * shown for a stored value and the text read back, and the values that follow when a field
 * changes. A test builds a small table, sets up field definitions and, where needed, validation
 * options, then writes to a record and calls the table's edit methods as an editor would. Formula,
 * dictionary and map sheet lookups go through ModelServices(), shared by the whole process, so
 * tests replace single functions there with small doubles and the fixture puts the old ones back.
 * Results are read from the record, its state, the list of updated field indices and the returned
 * flag.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/ModelClasses.h"
#include "model/ModelServices.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model_test_tables.h"

using namespace stavix;

namespace {

// The position of a name in the list is the field index the tests use. A suffix after the colon,
// as in "DUE:D", is not part of the name: later tests find "XCOORD:N" by "XCOORD".
StavixPtr<TSClass_Table> MakeTable(const char16_t* desc, int kind, std::initializer_list<const char16_t*> fields) {
  return testing_model::MakeTestTable(desc, kind, fields);
}

// Saves the services before each test and restores them afterwards, so a double set in one test
// cannot reach the next.
class TableDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before every test, so the registration has to bear being repeated within one process.
    AddModelClasses();
    saved = ModelServices();
  }
  // GoogleTest calls this after a failed expectation too. It also drops doubles that captured
  // locals of the test body by reference, which are gone by then.
  void TearDown() override { ModelServices() = saved; }
  TModelServices saved;
};

// Field 0 has a default but lies below index two, so it stays empty; field 5 has both a default
// and a value, and the value wins.
TEST_F(TableDefaultsTest, DefaultValuesFillOnlyEmptyFieldsFromIndexTwo) {
  // Test double of the formula evaluator: "a+b" of two numbers only.
  ModelServices().FormulaValue = [](const String& f, double& v) {
    // Without a plus sign the evaluator reports failure and leaves v untouched; "45000+7" gives
    // 45007.
    size_t p = f.find(u'+');
    if (p == String::npos) return false;
    bool ok1, ok2;
    double a = Ext_Str::TextToFloatCheck(f.substr(0, p), ok1), b = Ext_Str::TextToFloatCheck(f.substr(p + 1), ok2);
    v = a + b;
    // Both sides must be numbers, otherwise the sum in v does not count.
    return ok1 && ok2;
  };
  auto t = MakeTable(u"TAB", 1, {u"LOCID", u"RECID", u"DUE:D", u"BAD:D", u"TEXT", u"KEEP", u"RO"});
  auto* fd = t->FieldDefs();
  fd->Field(0)->SetField_Def(u"key");
  // The macro is accepted in lower case. It stands for the current day as a number, so the
  // evaluator can add 7 to it and the date field gets the day a week ahead.
  fd->Field(2)->SetField_Def(u"$%now$+7");
  // This text has no plus sign, so the evaluator double refuses it.
  fd->Field(3)->SetField_Def(u"$%NOW$ days");
  fd->Field(4)->SetField_Def(u"plain");
  fd->Field(5)->SetField_Def(u"new");
  // This macro marks a behaviour and is no value: its text must not end up in the record.
  fd->Field(6)->SetField_Def(u"$%ReadOnlyAfterCreate$");
  // Appended without defaults, so that a value can be set before SetDefaultValues runs. The table
  // keeps the record; the tests use the bare pointer while the table lives and never delete it.
  TSClass_Record* r = t->AppendRecord();
  r->SetValue(5, u"old");
  // The time of day is the fraction of the date number. Cutting it off leaves a whole day, as
  // 45000.75 becomes 45000, to which the 7 days are added.
  double today = std::floor(Ext_Str::NowDateTime());
  t->SetDefaultValues(*r);
  EXPECT_EQ(r->GetValue(0), u"");
  EXPECT_EQ(r->GetValue(2), Ext_Str::DateToDMYStr(today + 7));
  EXPECT_EQ(r->GetValue(3), u"");  // no formula: stays empty
  EXPECT_EQ(r->GetValue(4), u"plain");
  EXPECT_EQ(r->GetValue(5), u"old");
  EXPECT_EQ(r->GetValue(6), u"");
  // records made with defaults take them too
  EXPECT_EQ(t->AppendObjectRecord(true)->GetValue(4), u"plain");
}

TEST_F(TableDefaultsTest, ShownNumbersAndBack) {
  auto t = MakeTable(u"TAB", 1, {u"LOCID", u"RECID", u"VAL:N", u"RNG:N", u"RO:N"});
  // Every test that sets validation options prepares them first and only then asks a field for its
  // ValidateOptions.
  t->FieldDefs()->PrepareValidationOptions(TUnitType::tuc_metric);
  TSClass_FieldValidate* v = t->FieldDefs()->Field(2)->ValidateOptions();
  v->SetValidateType(TVAL_VType::VRealV);
  v->SetValidateFloatMaxDec(3);
  t->FieldDefs()->Field(3)->ValidateOptions()->SetValidateType(TVAL_VType::VRangeV);
  t->FieldDefs()->Field(4)->ValidateOptions()->SetValidateFieldIsReadOnly(true);
  Ext_Str::TLocaleSettings comma;
  comma.DecimalSeparator = u',';
  TSClass_Record* r = t->AppendRecord();
  struct Case {
    int field;
    const char16_t* stored;
    const char16_t* shown;
  } cases[] = {
      {2, u"2.5", u"2,500"}, {2, u"2.12345", u"2,12345"}, {2, u"<0.5", u"<0,500"}, {2, u"abc", u"abc"},
      {3, u"5.0", u"5"},     {3, u"5.5", u"5,5"},
  };
  for (const Case& c : cases) {
    r->SetValue(c.field, c.stored);
    EXPECT_EQ(t->Edit_ContentToControl(*r, c.field, true, comma), c.shown);
  }

  TSClass_IDList updated;
  r->SetValue(2, u"1.5");
  // Starting from the read state makes the later switch to update visible as the work of
  // Edit_ContentFromControl.
  r->SetRecordState(TRecordState::trst_read);
  // "1,50" is the same number as the stored 1.5, so nothing counts as changed and the stored text
  // keeps its own spelling.
  EXPECT_FALSE(t->Edit_ContentFromControl(*r, 2, u"1,50", 0, &updated, comma));
  EXPECT_EQ(r->GetValue(2), u"1.5");
  // The trailing blank is dropped and the comma becomes a point. A real change also sets the
  // record state and puts the field index into the list.
  EXPECT_TRUE(t->Edit_ContentFromControl(*r, 2, u"1,75 ", 0, &updated, comma));
  EXPECT_EQ(r->GetValue(2), u"1.75");
  EXPECT_EQ(r->RecordState(), TRecordState::trst_update);
  EXPECT_TRUE(updated.HasID(2));
  // A read-only field refuses input: the call returns false and the field stays empty.
  EXPECT_FALSE(t->Edit_ContentFromControl(*r, 4, u"9", 0, &updated, comma));
  EXPECT_TRUE(r->GetValueEmpty(4));
}

// Stored numbers may be in exponent form (the unit conversion writes 12
// significant digits in general format): such a value is shown in fixed form
// by its value, and the shown text sent back unedited stores nothing new.
TEST_F(TableDefaultsTest, NumbersInExponentFormShownByValueAndBackUnchanged) {
  auto t = MakeTable(u"TAB", 1, {u"LOCID", u"RECID", u"VAL:N"});
  t->FieldDefs()->PrepareValidationOptions(TUnitType::tuc_metric);
  TSClass_FieldValidate* v = t->FieldDefs()->Field(2)->ValidateOptions();
  v->SetValidateType(TVAL_VType::VRealV);
  v->SetValidateFloatMaxDec(6);
  Ext_Str::TLocaleSettings comma;
  comma.DecimalSeparator = u',';
  TSClass_Record* r = t->AppendRecord();
  struct Case {
    const char16_t* stored;
    const char16_t* shown;
  } cases[] = {
      {u"1.5E-3", u"0,001500"},
      {u"1e-05", u"0,000010"},
      {u"-2.5e-4", u"-0,000250"},
      {u"1.5E+2", u"150,000000"},
      {u"12E0", u"12,000000"},
      {u"<1.5E-3", u"<0,001500"},
      {u">4E-6", u">0,000004"},
      {u"1.23456789012E-5", u"1,23456789012E-5"},  // more decimals than shown: as stored
      {u"2.5", u"2,500000"},
      {u"<0.5", u"<0,500000"},
  };
  for (const Case& c : cases) {
    r->SetValue(2, c.stored);
    r->SetRecordState(TRecordState::trst_read);
    const String shown = t->Edit_ContentToControl(*r, 2, true, comma);
    EXPECT_EQ(ToUtf8(shown), ToUtf8(String(c.shown))) << ToUtf8(String(c.stored));
    // A fresh list for each case, so an index from an earlier case cannot be mistaken for one from
    // this case.
    TSClass_IDList updated;
    EXPECT_FALSE(t->Edit_ContentFromControl(*r, 2, shown, 0, &updated, comma)) << ToUtf8(String(c.stored));
    EXPECT_EQ(ToUtf8(r->GetValue(2)), ToUtf8(String(c.stored)));
    EXPECT_EQ(r->RecordState(), TRecordState::trst_read);
    EXPECT_FALSE(updated.HasID(2));
  }
  // a bound mark that changes is a change
  r->SetValue(2, u"<0.5");
  // The number 0.5 is equal on both sides, so comparing numbers alone would miss this change. The
  // list of updated fields is optional and may be null.
  EXPECT_TRUE(t->Edit_ContentFromControl(*r, 2, u">0,5", 0, nullptr, comma));
  EXPECT_EQ(r->GetValue(2), u">0.5");
}

// A time stamp whose shown date is no valid date is stored empty.
TEST_F(TableDefaultsTest, TimeStampsWithAnInvalidDateAreStoredEmpty) {
  auto t = MakeTable(u"TAB", 1, {u"LOCID", u"RECID", u"STAMP:S"});
  TSClass_Record* r = t->AppendRecord();
  struct Case {
    const char16_t* old;
    const char16_t* entered;
    const char16_t* stored;
    bool changed;
  } cases[] = {
      {u"", u"31.02.2020 10:00", u"", false},
      {u"01.03.2020 08:00", u"31.02.2020 10:00", u"", true},
      {u"01.03.2020 08:00", u"1.3.2020 8:00", u"", true},
      {u"01.03.2020 08:00", u"02.03.2020 09:30", u"02.03.2020 09:30", true},
      {u"01.03.2020 08:00", u"01.03.2020 08:00 ", u"01.03.2020 08:00", false},
      {u"01.03.2020 08:00", u"", u"", true},
  };
  for (const Case& c : cases) {
    r->SetValue(2, c.old);
    EXPECT_EQ(t->Edit_ContentFromControl(*r, 2, c.entered, 0, nullptr), c.changed) << ToUtf8(String(c.entered));
    EXPECT_EQ(ToUtf8(r->GetValue(2)), ToUtf8(String(c.stored))) << ToUtf8(String(c.entered));
  }
}

// The type of a well-design or filling code follows the code: its long text
// in the data-input language, or the text before "[" of an editable code.
TEST_F(TableDefaultsTest, CodeTypeFollowsTheCodeInTheInputLanguage) {
  // Test doubles of the dictionary: the default long text and the input-language long text differ.
  ModelServices().DictionaryDefaultLong = [](const String&, const String& code, bool) { return u"Rohr " + code; };
  ModelServices().DictionaryInputLong = [](const String&, const String& code) {
    return code == u"none" ? String() : u"Pipe " + code;
  };
  auto t = MakeTable(u"WELL", 6, {u"LOCID", u"RECID", u"VFCODE", u"VFTYP", u"ELCODE", u"ELTYP"});
  t->FieldDefs()->Field(2)->SetField_Dic(u"FILLS");
  t->FieldDefs()->Field(4)->SetField_Dic(u"PIPES");
  t->FieldDefs()->PrepareValidationOptions(TUnitType::tuc_metric);
  // The limit belongs to the target field, not to the code field: "Pipe pvc" is cut after six
  // characters to "Pipe p".
  t->FieldDefs()->Field(5)->ValidateOptions()->SetValidateMaxLength(6);
  struct Case {
    int field;
    TVAL_InpFldType input;
    const char16_t* code;
    int target;
    const char16_t* type;
  } cases[] = {
      {2, TVAL_InpFldType::TVQK_Single, u"fik", 3, u"Pipe fik"},
      {4, TVAL_InpFldType::TVQK_Single, u"pvc", 5, u"Pipe p"},  // cut to the target's length
      {2, TVAL_InpFldType::TVKK_EditK, u"Kies [2/8] ", 3, u"Kies"},
      {2, TVAL_InpFldType::TVQK_Single, u"none", 3, u""},  // no long text: nothing stored
  };
  for (const Case& c : cases) {
    TSClass_Record* r = t->AppendRecord();
    r->SetRecordState(TRecordState::trst_read);
    // Set anew for each case because field 2 is used with both input types. With the editable type
    // the dictionary is not asked: "Kies [2/8] " gives "Kies", without the blank before the
    // bracket.
    t->FieldDefs()->Field(c.field)->SetDictionaryInputType(c.input);
    r->SetValue(c.field, c.code);
    TSClass_IDList calc;
    String msg;
    t->Edit_FieldContentChanged(*r, c.field, calc, msg);
    EXPECT_EQ(ToUtf8(r->GetValue(c.target)), ToUtf8(String(c.type))) << ToUtf8(String(c.code));
    // An empty long text stores nothing, so the target index must be missing from the list and the
    // record must stay in the read state.
    const bool set = c.type[0] != 0;
    EXPECT_EQ(calc.HasID(uint32_t(c.target)), set) << ToUtf8(String(c.code));
    EXPECT_EQ(r->RecordState(), set ? TRecordState::trst_update : TRecordState::trst_read);
  }
}

// Lengths and penetration are entered in hundredths of the depth unit. With a depth-from of 2.00,
// a depth-to of 2.35 gives the length 35; a length of 50 gives the depth-to 2.00 + 0.50 = 2.50; a
// penetration of 30 gives 2.00 + 0.30 = 2.30. Each step works on the values left by the one
// before, so their order matters.
TEST_F(TableDefaultsTest, InventoryDepthsFollow) {
  auto t = MakeTable(u"G1SAMPLE", 9,
                     {u"LOCID", u"RECID", u"INVZBEG:N", u"INVZEND:N", u"INVLENGTH:N", u"PENETR:N", u"INVPEN:N"});
  TSClass_Record* r = t->AppendRecord();
  TSClass_IDList calc;
  String msg;
  r->SetValue(2, u"2.00");
  t->Edit_FieldContentChanged(*r, 2, calc, msg);
  EXPECT_EQ(r->GetValue(3), u"2.00");  // copied to the empty depth-to
  EXPECT_EQ(r->GetValue(4), u"0");
  r->SetValue(3, u"2.35");
  t->Edit_FieldContentChanged(*r, 3, calc, msg);
  EXPECT_EQ(r->GetValue(4), u"35");
  r->SetValue(4, u"50");
  t->Edit_FieldContentChanged(*r, 4, calc, msg);
  EXPECT_EQ(r->GetValue(3), u"2.50");
  r->SetValue(5, u"30");
  t->Edit_FieldContentChanged(*r, 5, calc, msg);
  EXPECT_EQ(r->GetValue(6), u"2.30");
  // The list gathers indices over all the calls above; a call adds to it and does not clear it.
  EXPECT_TRUE(calc.HasID(3) && calc.HasID(4) && calc.HasID(6));
  // a depth-to above the depth-from gives no length
  r->SetValue(3, u"1.00");
  // Emptied by hand first, so that the check shows no new length was written for 1.00 against
  // 2.00.
  r->SetValue(4, u"");
  t->Edit_FieldContentChanged(*r, 3, calc, msg);
  EXPECT_EQ(r->GetValue(4), u"");
}

// The result is the yield divided by the difference of the two levels, with six decimals: 10 / (6
// - 2) = 2.500000. When both levels are 2 the divisor is zero, and the earlier result is cleared
// instead of being left standing.
TEST_F(TableDefaultsTest, SpecificCapacityLeavesZeroDrawdownEmpty) {
  auto t = MakeTable(u"ZMBORLOG", 1,
                     {u"LOCID", u"RECID", u"WLBEFPMP:N", u"WADYNAM:N", u"YIELD:N", u"AQSPECCAP:N"});
  TSClass_Record* r = t->AppendRecord();
  TSClass_IDList calc;
  String msg;
  r->SetValue(2, u"2");
  r->SetValue(3, u"6");
  r->SetValue(4, u"10");
  t->Edit_FieldContentChanged(*r, 4, calc, msg);
  EXPECT_EQ(r->GetValue(5), u"2.500000");
  r->SetValue(3, u"2");
  t->Edit_FieldContentChanged(*r, 3, calc, msg);
  EXPECT_EQ(r->GetValue(5), u"");
}

// Numbers are counted within a test group, not within a single type. Group 1 has 1, 2 and 4 from
// types "A" and "B", so 3 is the first gap; the "3" of type "C" belongs to group 2 and does not
// block it, and the name "x" is no number and is passed over.
TEST_F(TableDefaultsTest, NewTestNumberIsFirstFreeOfGroup) {
  // Test doubles of the dictionary: test types "A" and "B" share group 1, "C" is group 2.
  ModelServices().DictionarySampleTypeNumber = [](const String&, const String& code) {
    return code == u"C" ? 2 : 1;
  };
  // Has to agree with the group numbers given by the double above, since one finds the group of
  // the new record and the other picks the records that belong to it.
  ModelServices().DictionaryHasCodeType = [](const String&, const String& code, int32_t group) {
    return (code == u"C" ? 2 : 1) == group;
  };
  auto t = MakeTable(u"G1SAMPLE", 9, {u"LOCID", u"RECID", u"TESTTYPE", u"INVNAME"});
  t->FieldDefs()->Field(2)->SetField_Dic(u"TESTS");
  for (auto [type, name] : {std::pair{u"A", u"1"}, {u"B", u"2"}, {u"A", u"4"}, {u"C", u"3"}, {u"A", u"x"}}) {
    TSClass_Record* r = t->AppendRecord();
    r->SetValue(2, type);
    r->SetValue(3, name);
  }
  TSClass_Record* r = t->AppendRecord();
  r->SetValue(2, u"B");
  EXPECT_EQ(t->Edit_GetNewG1TestID(*r), u"3");
  TSClass_IDList calc;
  String msg;
  // Asking for the number does not need the change handler; here the handler itself stores it in
  // the still empty name field.
  t->Edit_FieldContentChanged(*r, 2, calc, msg);
  EXPECT_EQ(r->GetValue(3), u"3");
  // Without a test type there is no group to count in, so no number is given.
  r->SetValue(2, u"");
  EXPECT_EQ(t->Edit_GetNewG1TestID(*r), u"");
}

// The four leading fields, identifiers and depths, form the fixed columns, and the note is the one
// that scrolls.
TEST_F(TableDefaultsTest, GridFixedColumnsAndDuplicates) {
  auto t = MakeTable(u"SAMPLES", 9, {u"LOCID", u"INVID", u"INVZBEG:N", u"INVZEND:N", u"NOTE"});
  TSClass_IDList grid;
  // Starts at a value that is no column count, so a call that left it unset would be noticed.
  int fixed = -1;
  t->EDIT_PrepareGridFields(grid, fixed);
  EXPECT_EQ(grid.Count(), 5);
  EXPECT_EQ(fixed, 4);
  TSClass_Record* r = t->AppendRecord();
  r->SetValue(1, u"ID");
  // A duplicated record must not carry the identifier of its source, so field 1 is emptied.
  t->Edit_AfterRecordDuplicate(*r);
  EXPECT_TRUE(r->GetValueEmpty(1));
  t->FieldDefs()->Field(4)->SetIsReadOnly(true);
  EXPECT_TRUE(t->EDIT_CanEditField(3));
  EXPECT_FALSE(t->EDIT_CanEditField(4));
  // An index beyond the five fields is answered with false and is not an error.
  EXPECT_FALSE(t->EDIT_CanEditField(9));
}

// The list pairs a long text with a dictionary entry that holds the code. Showing looks up the
// code regardless of case, so "s" gives "Sand", and a code not in the list is shown as stored.
// Reading back goes the other way, from the long text to the code.
TEST_F(TableDefaultsTest, CodesOfTheLongTextListShownAndStored) {
  auto t = MakeTable(u"TAB", 1, {u"LOCID", u"RECID", u"SOIL"});
  TSClass_FieldDef* fd = t->FieldDefs()->Field(2);
  fd->SetField_Dic(u"SOILS");
  fd->SetDictionaryInputType(TVAL_InpFldType::TVKK_NoEditC);
  t->FieldDefs()->PrepareValidationOptions(TUnitType::tuc_metric);
  auto sand = TS_Stavix::CreateRoot(testing_model::TestDictionaryCodeInfo());
  sand->SetPVString(1, u"S");
  // The list gets a bare pointer, so sand is held until the end of the test. "Kies" has no entry
  // behind it, and its text is then stored in place of a code.
  fd->ValidateOptions()->SetDictionaryLongItems({{u"Sand", sand.get()}, {u"Kies", nullptr}});
  TSClass_Record* r = t->AppendRecord();
  struct Case {
    const char16_t* stored;
    const char16_t* shown;
  } shown[] = {{u"S", u"Sand"}, {u"s", u"Sand"}, {u"G", u"G"}, {u"", u""}};
  for (const Case& c : shown) {
    r->SetValue(2, c.stored);
    EXPECT_EQ(t->Edit_ContentToControl(*r, 2, true), c.shown);
  }
  struct Back {
    const char16_t* entered;
    const char16_t* stored;
    bool changed;
  } back[] = {{u"Sand", u"S", true}, {u"Sand ", u"S", false}, {u"Kies", u"Kies", true}, {u"Lehm", u"Lehm", true}};
  // The cases below run on one record without a reset, and each starts from the value the last one
  // stored. That is why "Sand " reports no change: "S" is already there.
  r->SetValue(2, u"G");
  for (const Back& c : back) {
    EXPECT_EQ(t->Edit_ContentFromControl(*r, 2, c.entered, 0, nullptr), c.changed) << int(c.entered[0]);
    EXPECT_EQ(r->GetValue(2), c.stored);
  }
}

}  // namespace

// Edit_BeforeInsertRecord does not touch a record. It writes defaults into the field definitions,
// and SetDefaultValues then carries them into the next record. From a depth-to of 12.4 the next
// record starts at the whole number 13.
TEST_F(TableDefaultsTest, NextCoreRecordStartsBelowTheCurrentOne) {
  // A layer table (kind 2): field 2 holds the depth-to value.
  auto t = MakeTable(u"asfkern", 2, {u"LOCID", u"RECID", u"ZEND:N", u"DEPTH:N", u"DESCR"});
  TSClass_Record* current = t->AppendRecord();
  current->SetValue(2, u"12.4");
  t->Edit_BeforeInsertRecord(nullptr);  // no current record: nothing is prepared
  EXPECT_EQ(t->FieldDefs()->Field(3)->Field_Def(), u"");
  t->Edit_BeforeInsertRecord(current);
  TSClass_Record* next = t->AppendRecord();
  t->SetDefaultValues(*next);
  EXPECT_EQ(next->GetValue(3), u"13");
  EXPECT_EQ(next->GetValue(4), u"KLF");
  // other tables keep their defaults
  auto other = MakeTable(u"ASFKERN2", 2, {u"LOCID", u"RECID", u"ZEND:N", u"DEPTH:N", u"DESCR"});
  other->AppendRecord()->SetValue(2, u"3");
  other->Edit_BeforeInsertRecord(other->GetRecord(0));
  EXPECT_EQ(other->FieldDefs()->Field(3)->Field_Def(), u"");
  EXPECT_EQ(other->FieldDefs()->Field(4)->Field_Def(), u"");
}

// Table and field names are compared without regard to case. The kind is 9 for all three tables
// and the fields are the same, so the table name alone decides: the second table knows test type
// and test number but neither penetration field.
TEST_F(TableDefaultsTest, SampleTestFieldsAreKnownByTableAndName) {
  struct Case {
    const char16_t* table;
    bool penetr, invpen, testType, testID;
  } cases[] = {
      {u"G1SAMPLE", true, true, true, true},
      {u"g2sample", false, false, true, true},
      {u"SAMPLES", false, false, false, false},
  };
  for (const Case& c : cases) {
    auto t = MakeTable(c.table, 9, {u"LOCID", u"INVID", u"penetr", u"INVPEN", u"TestType", u"INVNAME", u"NOTE"});
    const TSClass_FieldDefs& f = *t->FieldDefs();
    EXPECT_EQ(t->Edit_FieldIsG1PENETR(*f.Field(2)), c.penetr) << ToUtf8(String(c.table));
    EXPECT_EQ(t->Edit_FieldIsG1INVPEN(*f.Field(3)), c.invpen) << ToUtf8(String(c.table));
    EXPECT_EQ(t->Edit_FieldIsG1TestType(*f.Field(4)), c.testType) << ToUtf8(String(c.table));
    EXPECT_EQ(t->Edit_FieldIsG1TestID(*f.Field(5)), c.testID) << ToUtf8(String(c.table));
    // another field of the table is none of them
    EXPECT_FALSE(t->Edit_FieldIsG1PENETR(*f.Field(6)) || t->Edit_FieldIsG1INVPEN(*f.Field(6)) ||
                 t->Edit_FieldIsG1TestType(*f.Field(6)) || t->Edit_FieldIsG1TestID(*f.Field(6)));
  }
}

// A stored date or time stamp that is no valid date is shown as stored; the
// first day of the date count is a date like any other.
TEST_F(TableDefaultsTest, ShownDatesKeepTextsThatAreNoDates) {
  auto t = MakeTable(u"TAB", 1, {u"LOCID", u"RECID", u"DAY:D", u"STAMP:S"});
  TSClass_Record* r = t->AppendRecord();
  struct Case {
    int field;
    const char16_t* stored;
    const char16_t* shown;
  } cases[] = {
      {2, u"abc", u"abc"},
      {2, u"31.02.2020", u"31.02.2020"},
      {2, u"30.12.1899", u"30.12.1899"},
      {2, u"01.01.1850", u"01.01.1850"},
      {2, u"01.03.2020 10:00", u"01.03.2020"},
      {3, u"abc", u"abc"},
      {3, u"31.02.2020 10:00", u"31.02.2020 10:00"},
      {3, u"01.03.2020 08:00", u"01.03.2020 08:00"},
  };
  for (const Case& c : cases) {
    r->SetValue(c.field, c.stored);
    String shown;
    EXPECT_NO_THROW(shown = t->Edit_ContentToControl(*r, c.field, true)) << ToUtf8(String(c.stored));
    EXPECT_EQ(ToUtf8(shown), ToUtf8(String(c.shown)));
  }
  // shown and read back, the first day stays
  r->SetValue(2, u"30.12.1899");
  // Nothing is changed by the round trip, although the date number is 0.
  EXPECT_FALSE(t->Edit_ContentFromControl(*r, 2, t->Edit_ContentToControl(*r, 2, true), 0, nullptr));
  EXPECT_EQ(r->GetValue(2), u"30.12.1899");
}

// A number field with dictionary input shows a code the dictionary does not
// know as a number.
TEST_F(TableDefaultsTest, NumberCodesWithoutLongTextAreShownAsNumbers) {
  ModelServices().DictionaryDefaultLong = [](const String&, const String& code, bool) {
    return code == u"1" ? String(u"one") : String();
  };
  auto t = MakeTable(u"TAB", 1, {u"LOCID", u"RECID", u"CLASS:N"});
  TSClass_FieldDef* fd = t->FieldDefs()->Field(2);
  fd->SetField_Dic(u"CLASSES");
  fd->SetDictionaryInputType(TVAL_InpFldType::TVQK_Single);
  t->FieldDefs()->PrepareValidationOptions(TUnitType::tuc_metric);
  fd->ValidateOptions()->SetValidateType(TVAL_VType::VRealV);
  fd->ValidateOptions()->SetValidateFloatMaxDec(2);
  Ext_Str::TLocaleSettings comma;
  comma.DecimalSeparator = u',';
  TSClass_Record* r = t->AppendRecord();
  r->SetValue(2, u"1");
  EXPECT_EQ(t->Edit_ContentToControl(*r, 2, true, comma), u"one");
  r->SetValue(2, u"2.5");
  EXPECT_EQ(t->Edit_ContentToControl(*r, 2, true, comma), u"2,50");
}

// Values that follow a changed field in the tables that have such rules.
TEST_F(TableDefaultsTest, TableRulesSetFollowingValues) {
  // Knows a single pair of coordinates; any other pair has no sheet, which is what triggers the
  // message below.
  ModelServices().MapSheetDGK5 = [](double x, double y) {
    return x == 3500000 && y == 5800000 ? String(u"3500-5800") : String();
  };
  bool ignoredCase = false;
  ModelServices().DictionaryDefaultLong = [&](const String&, const String& code, bool caseSensitive) {
    // Keeps the flag of the latest call, so it is checked right after the lookup it is meant for.
    ignoredCase = !caseSensitive;
    return SameText(code, u"hh") ? String(u"Hamburg") : String();
  };
  TSClass_IDList calc;
  String msg;
  // Does what an editor does: the new value goes into the record first, then the table is told,
  // since the rules read the value from the record.
  auto changed = [&](TSClass_Table& t, TSClass_Record& r, StringView field, const String& value) {
    const int f = t.FieldDefs()->FindFieldIndex(field);
    r.SetValue(f, value);
    t.Edit_FieldContentChanged(r, f, calc, msg);
  };
  auto value = [](TSClass_Table& t, TSClass_Record& r, StringView field) {
    return r.GetValue(t.FieldDefs()->FindFieldIndex(field));
  };

  auto sh = MakeTable(u"shstdagd", 1,
                      {u"LOCID", u"RECID", u"XCOORD:N", u"YCOORD:N", u"DGK5", u"HFINHOEH:N", u"HFINGHOE:N",
                       u"ZCOORDB:N", u"GHOEHE:N"});
  TSClass_Record* r = sh->AppendRecord();
  changed(*sh, *r, u"XCOORD", u"3500000");  // the other coordinate is missing
  EXPECT_EQ(value(*sh, *r, u"DGK5"), u"");
  EXPECT_EQ(msg, u"");
  changed(*sh, *r, u"YCOORD", u"5800000");
  EXPECT_EQ(value(*sh, *r, u"DGK5"), u"3500-5800");
  // Both coordinates are present but no sheet is found, so the user gets a message. With one
  // coordinate missing, as above, there is none.
  changed(*sh, *r, u"YCOORD", u"5900000");
  EXPECT_EQ(msg, GetMessage(2272));
  changed(*sh, *r, u"HFINHOEH", u"12.5");
  EXPECT_EQ(value(*sh, *r, u"HFINGHOE"), u"12.5");
  changed(*sh, *r, u"HFINHOEH", u"13");  // a value present is kept
  EXPECT_EQ(value(*sh, *r, u"HFINGHOE"), u"12.5");
  changed(*sh, *r, u"ZCOORDB", u"40.1");
  EXPECT_EQ(value(*sh, *r, u"GHOEHE"), u"40.1");

  auto ab = MakeTable(u"ABDBSEP3", 1, {u"LOCID", u"RECID", u"GEMEINDESL", u"GEMEINDE"});
  ab->FieldDefs()->Field(2)->SetField_Dic(u"GEMEINDEN");
  r = ab->AppendRecord();
  changed(*ab, *r, u"GEMEINDESL", u"HH");
  EXPECT_EQ(value(*ab, *r, u"GEMEINDE"), u"Hamburg");
  EXPECT_TRUE(ignoredCase);
  // An unknown code clears the name, so the name of the previous code does not stay beside it.
  changed(*ab, *r, u"GEMEINDESL", u"XX");
  EXPECT_EQ(value(*ab, *r, u"GEMEINDE"), u"");

  auto g1 = MakeTable(u"G1BORLOG", 1, {u"LOCID", u"RECID", u"WDMETHOD", u"WLM1:N", u"WLMWLR:N", u"WATERDEPTH:N"});
  r = g1->AppendRecord();
  r->SetValue(3, u"4.5");
  // The method field holds the name of the field whose level counts, compared without regard to
  // case. The depth is taken over when the method changes and again when the named level changes.
  changed(*g1, *r, u"WDMETHOD", u"wlm1");
  EXPECT_EQ(value(*g1, *r, u"WATERDEPTH"), u"4.5");
  changed(*g1, *r, u"WLM1", u"5");
  EXPECT_EQ(value(*g1, *r, u"WATERDEPTH"), u"5");
  // Set directly, without telling the table, so the water depth is still 5 when the next change
  // comes.
  r->SetValue(2, u"WLMWLR");
  changed(*g1, *r, u"WLMWLR", u"7");  // a field naming both levels is not followed
  EXPECT_EQ(value(*g1, *r, u"WATERDEPTH"), u"5");
  changed(*g1, *r, u"WDMETHOD", u"");
  EXPECT_EQ(value(*g1, *r, u"WATERDEPTH"), u"");

  auto zm = MakeTable(u"ZMBORLOG", 1, {u"LOCID", u"RECID", u"AQUPPER:N", u"AQLOWER:N", u"AQTHICK:N"});
  r = zm->AppendRecord();
  r->SetValue(2, u"3.2");
  // The thickness is lower minus upper, rounded to a whole number: 10 - 3.2 = 6.8 gives 7.
  changed(*zm, *r, u"AQLOWER", u"10");
  EXPECT_EQ(value(*zm, *r, u"AQTHICK"), u"7");
  EXPECT_TRUE(calc.HasID(4));
}

// A default that goes into a field the location register has too asks the
// caller to update the register; the user macro gives the login name.
TEST_F(TableDefaultsTest, DefaultsTellWhenTheLocationRegisterFollows) {
  CreateSystemStructures();
  auto t = MakeTable(u"TAB", 1, {u"LOCID", u"RECID", u"XCOORD:N", u"TEXT", u"WHO"});
  t->FieldDefs()->Field(3)->SetField_Def(u"plain");
  t->FieldDefs()->Field(4)->SetField_Def(u"$%wsUserName$");
  TSClass_Record* r = t->AppendRecord();
  EXPECT_FALSE(t->SetDefaultValues(*r));
  EXPECT_EQ(r->GetValue(4), Ext_Str::GetWindowsUserName());
  t->FieldDefs()->Field(2)->SetField_Def(u"$%ReadOnlyAfterCreate$");  // sets nothing, still handled
  // Needs a new record: the flag is raised only while the coordinate field is empty, as the last
  // check shows with a value of 5.
  EXPECT_TRUE(t->SetDefaultValues(*t->AppendRecord()));
  r->SetValue(2, u"5");
  EXPECT_FALSE(t->SetDefaultValues(*r));  // a value present takes no default
}
