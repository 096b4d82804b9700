// The macro parser's resolution of parameter references against a
// measurement record: own and related data types (by sample date or master
// sample), statistics over sub data types, free ids, system values,
// constants, record fields, original values and means.
#include <gtest/gtest.h>

#include "MacroParserFixture.h"
#include "core/Ext_Str.h"
#include "dictionaries/DictionaryFormulaServices.h"
#include "measurements/TS_MacroParser.h"
#include "model/ModelServices.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

using namespace stavix;
using namespace stavix::test;

namespace {

using PType = TMacroParameterType;
using PState = TMacroParameterState;

// Evaluates macros against records of small in-memory tables and compares the final text as well
// as the type and state each reference was given. The fixture's Add stores a record with inventory
// id, sample id, date and time; One and Evaluate run one or several macros for a record, and
// Reference then looks into the references of that last run. A numeric macro turns a missing or
// empty value into 0, while a text macro leaves it blank, so tests that must tell 0 from nothing
// use the text form. The same reference can change its type with the data type of the evaluated
// record.
TEST_F(MacroParserTest, OwnFieldsAndRelatedFieldsOfTheSameSample) {
  Add(u"AAA", kOtherInv, 1, u"10.01.2024", u"12:00", {{u"PH", u"99"}, {u"LF", u"990"}});
  TSClass_Record* own = Add(u"AAA", kInv, 11, u"10.01.2024", u"12:00", {{u"PH", u"7"}, {u"LF", u"70"}});
  TSClass_Record* other = Add(u"BBB", kInv, 21, u"10.01.2024", u"12:00", {{u"X", u"1"}});
  EXPECT_EQ(One(u"AAA", *own, u"$AAA:PH$+$AAA:LF$"), u"7+70");
  EXPECT_EQ(Reference(u"AAA:PH")->ParameterType(), PType::mpaty_DataType);
  EXPECT_EQ(Reference(u"AAA:PH")->ParameterIndex(), Field(u"AAA", u"PH"));
  EXPECT_EQ(One(u"BBB", *other, u"$AAA:PH$+$AAA:LF$"), u"7+70");
  EXPECT_EQ(Reference(u"AAA:PH")->ParameterType(), PType::mpaty_RelatedDataType);
  // descriptors compare ignoring case against the parser's data type
  EXPECT_EQ(One(u"aaa", *own, u"$AAA:PH$"), u"7");
  EXPECT_EQ(Reference(u"AAA:PH")->ParameterType(), PType::mpaty_DataType);
  // unknown data type or field: missing; four characters: no data-type reference
  EXPECT_EQ(Evaluate(u"AAA", *own, {u"$CCC:PH$", u"$AAA:NOPE$", u"$AAAA:PH$"}),
            (std::vector<String>{u"0", u"0", u"0"}));
  EXPECT_EQ(Reference(u"CCC:PH")->ParameterState(), PState::mpast_ParameterMissing);
  EXPECT_EQ(Reference(u"AAA:NOPE")->ParameterState(), PState::mpast_ParameterMissing);
  EXPECT_EQ(Reference(u"AAAA:PH")->ParameterType(), PType::mpaty_undefined);
  // without a description no data-type reference is resolved
  parser->MeasurementDescription = nullptr;
  EXPECT_EQ(One(u"AAA", *own, u"$AAA:PH$"), u"0");
  EXPECT_EQ(Reference(u"AAA:PH")->ParameterType(), PType::mpaty_undefined);
}

// Several samples may satisfy a relation, and the order of the table decides between them, not the
// distance in time. The backward relations take the last fitting row, the forward ones the first.
TEST_F(MacroParserTest, DateRelationChoosesTheRelatedRecordInTableOrder) {
  Add(u"AAA", kInv, 1, u"01.01.2024", u"", {{u"PH", u"6"}});
  Add(u"AAA", kInv, 2, u"10.01.2024", u"12:00", {{u"PH", u"7"}});
  Add(u"AAA", kInv, 3, u"05.01.2024", u"", {{u"PH", u"6.5"}});  // earlier in time, later in the table
  Add(u"AAA", kInv, 4, u"20.01.2024", u"", {{u"PH", u"8"}});
  Add(u"AAA", kInv, 5, u"15.01.2024", u"", {{u"PH", u"7.5"}});
  Add(u"AAA", kOtherInv, 6, u"10.01.2024", u"12:00", {{u"PH", u"99"}});
  TSClass_Record* same = Add(u"BBB", kInv, 21, u"10.01.2024", u"12:00", {});
  // For 12.01. the relation "<=" fits PH 6, 7 and 6.5. The row of 05.01. stands last and gives
  // 6.5, although 10.01. is nearer. Going forward, 20.01. stands before 15.01. and gives 8.
  TSClass_Record* between = Add(u"BBB", kInv, 22, u"12.01.2024", u"", {});
  TSClass_Record* first = Add(u"BBB", kInv, 23, u"01.12.2023", u"", {});
  // Same day as the 12:00 sample but four hours earlier, so the clock decides: "<=" must pass over
  // PH 7 and ">=" must find it.
  TSClass_Record* morning = Add(u"BBB", kInv, 24, u"10.01.2024", u"08:00", {});
  struct {
    // An empty relation means the same sample time, and an unknown one such as "~" finds nothing.
    // With "<=" an equal sample time wins over later rows: the first record gets 7, not the 6.5
    // further down the table.
    TSClass_Record* Record;
    const char16_t* Relation;
    const char16_t* Expected;
  } const cases[] = {
      {same, u"", u"7"},          {same, u"=SMPDATE", u"7"},        {same, u"<SMPDATE", u"6.5"},
      {same, u"<=SMPDATE", u"7"}, {same, u">SMPDATE", u"8"},        {same, u">=smpdate", u"7"},
      {same, u"~SMPDATE", u""},   {between, u"<=SMPDATE", u"6.5"},  {between, u"=SMPDATE", u""},
      {between, u">=SMPDATE", u"8"}, {first, u"<=SMPDATE", u""},    {first, u">SMPDATE", u"6"},
      {morning, u"<=SMPDATE", u"6.5"}, {morning, u">=SMPDATE", u"7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.Relation) + u" on sample " + c.Record->GetValue(2)));
    const String text = u"\u00A7T>$AAA:PH[" + String(c.Relation) + u"]$";
    EXPECT_EQ(One(u"BBB", *c.Record, text, TMacroType::mpmact_Text), c.Expected);
    // A relation without a fitting record leaves the reference empty, not missing, because data
    // type and field are known.
    EXPECT_EQ(Reference(u"AAA:PH")->ParameterState(),
              String(c.Expected).empty() ? PState::mpast_EmptyValue : PState::mpast_RecordValue);
  }
  // before 30.12.1899 the samples of one day still follow the clock
  const char16_t* early = u"PRJ001000500W001";
  // Counted in days from 30.12.1899 with the clock as fraction, 06:00 is -1.25 and 18:00 is -1.75,
  // so comparing the plain numbers would reverse the two samples.
  Add(u"AAA", early, 7, u"29.12.1899", u"06:00", {{u"PH", u"5.1"}});
  Add(u"AAA", early, 8, u"29.12.1899", u"18:00", {{u"PH", u"5.2"}});
  // Noon lies between both samples, so each direction has exactly one right answer. The separate
  // inventory id keeps these rows away from the cases above.
  TSClass_Record* noon = Add(u"BBB", early, 25, u"29.12.1899", u"12:00", {});
  EXPECT_EQ(One(u"BBB", *noon, u"\u00A7T>$AAA:PH[<SMPDATE]$", TMacroType::mpmact_Text), u"5.1");
  EXPECT_EQ(One(u"BBB", *noon, u"\u00A7T>$AAA:PH[>SMPDATE]$", TMacroType::mpmact_Text), u"5.2");
  // nothing loaded for the related data type: empty
  loaded.erase(u"AAA");
  EXPECT_EQ(One(u"BBB", *same, u"\u00A7T>$AAA:PH$", TMacroType::mpmact_Text), u"");
}

// Details have no sample date here; they are tied to their master by PARSMPID, which holds the
// master's sample id.
TEST_F(MacroParserTest, SubDataTypeReadsItsMasterAndMasterReadsStatisticsOfItsDetails) {
  TSClass_Record* master = Add(u"AAA", kInv, 11, u"10.01.2024", u"", {{u"PH", u"7"}});
  Add(u"AAA", kInv, 12, u"11.01.2024", u"", {{u"PH", u"8"}});
  TSClass_Record* detail = Add(u"SUB", kInv, 31, u"", u"", {{u"PARSMPID", u"11"}, {u"V", u"2"}});
  Add(u"SUB", kInv, 32, u"", u"", {{u"PARSMPID", u"11"}, {u"V", u"4"}});
  Add(u"SUB", kInv, 33, u"", u"", {{u"PARSMPID", u"11"}, {u"V", u"-0.5"}});  // below 0.5
  Add(u"SUB", kInv, 34, u"", u"", {{u"PARSMPID", u"11"}, {u"V", u"-99"}});   // missing
  Add(u"SUB", kInv, 35, u"", u"", {{u"PARSMPID", u"12"}, {u"V", u"100"}});
  // PARSMPID 11 leads to the first AAA record and its PH 7, not to the 8 of sample 12.
  EXPECT_EQ(One(u"SUB", *detail, u"$AAA:PH$"), u"7");
  // a master of another data type gives nothing
  EXPECT_EQ(One(u"SUB", *detail, u"$BBB:X$"), u"0");

  struct {
    const char16_t* Macro;
    // The details of master 11 are 2, 4 and -0.5, the last one entering as 0.5; -99 and the 100 of
    // master 12 stay out. That gives a count of 3 and a mean of 6.5 / 3. With @B(2) the 0.5 counts
    // double: 2 + 4 + 1 = 7. The condition "#V#>3" leaves only the 4.
    const char16_t* Expected;
  } const cases[] = {
      {u"$MAX>SUB:V$", u"4"},
      {u"$MIN>SUB:V$", u"0.5"},
      {u"$COUNT>SUB:V$", u"3"},
      {u"$SUM>SUB:V@B(2)$", u"7"},
      {u"$MEAN>SUB:V@B$", u"2.16666666667"},
      {u"$%COND[#V#>3]COUNT>SUB:V$", u"1"},
      {u"$MAX>SUB:NOPE$", u"0"},
      {u"$MAX>BBB:X$", u"0"},  // not a sub data type of AAA
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Macro));
    EXPECT_EQ(One(u"AAA", *master, c.Macro), c.Expected);
  }
  // The statistic alone makes it a sub data type reference; that BBB is no sub data type of AAA
  // shows only in the state.
  EXPECT_EQ(Reference(u"MAX>BBB:X")->ParameterType(), PType::mpaty_SubDataType);
  EXPECT_EQ(Reference(u"MAX>BBB:X")->ParameterState(), PState::mpast_ParameterMissing);
  // a master without details: a count of 0, no mean
  TSClass_Record* lone = Add(u"AAA", kInv, 13, u"12.01.2024", u"", {});
  // The text form is needed here, since a numeric macro would show 0 for the absent mean as well.
  EXPECT_EQ(Evaluate(u"AAA", *lone, {u"\u00A7T>$COUNT>SUB:V$", u"\u00A7T>$MEAN>SUB:V$"}, TMacroType::mpmact_Text),
            (std::vector<String>{u"0", u""}));
}

// The last argument of One switches to evaluation as a rule. The statistic then runs over the
// whole AAA table, across inventory ids.
TEST_F(MacroParserTest, RuleStatisticsOverTheOwnTableLeaveOutTheEditedRecord) {
  Add(u"AAA", kOtherInv, 1, u"", u"", {{u"PH", u"9"}});
  TSClass_Record* edited = Add(u"AAA", kInv, 2, u"", u"", {{u"PH", u"12"}});
  Add(u"AAA", kInv, 3, u"", u"", {{u"PH", u"3"}});
  Add(u"BBB", kInv, 4, u"", u"", {{u"X", u"5"}});
  // Compares as a number, so the way a rule writes its values into the text does not matter.
  auto number = [&](const char16_t* macro) {
    return Ext_Str::TextToFloat(One(u"AAA", *edited, macro, TMacroType::mpmact_Numeric, true));
  };
  // The record is not yet marked as changed, so its own 12 still takes part.
  EXPECT_EQ(number(u"$MAX>AAA:PH$"), 12);
  EXPECT_EQ(Reference(u"MAX>AAA:PH")->ParameterType(), PType::mpaty_DataType);
  // From here the record counts as being edited and its 12 is left out. The maximum becomes 9,
  // which comes from the other inventory id.
  edited->SetRecordState(TRecordState::trst_update);
  EXPECT_EQ(number(u"$MAX>AAA:PH$"), 9);
  EXPECT_EQ(number(u"$MIN>AAA:PH$"), 3);
  // A sum over the own table is not formed, even though other rows have values.
  EXPECT_EQ(One(u"AAA", *edited, u"\u00A7T>$SUM>AAA:PH$", TMacroType::mpmact_Text, true), u"");
  // a related data type ignores the statistic
  EXPECT_EQ(One(u"AAA", *edited, u"$MIN>BBB:X$", TMacroType::mpmact_Numeric, true), u"5");
}

// FIRSTID gives the lowest unused number and NEXTID the highest used one plus 1. The evaluated
// record's own value and those of other inventory ids do not count.
TEST_F(MacroParserTest, FreeIdsOverTheOtherRecordsOfTheSameInventoryId) {
  Add(u"AAA", kInv, 1, u"", u"", {{u"NR", u"1"}});
  // Its own 9 is ignored; otherwise NEXTID would be 10 instead of 6.
  TSClass_Record* current = Add(u"AAA", kInv, 2, u"", u"", {{u"NR", u"9"}});
  Add(u"AAA", kInv, 3, u"", u"", {{u"NR", u"2"}});
  // Only the part after the last point counts, so this is id 4 and the following 1.5 is id 5. A
  // text without a number, like abc, uses up no id.
  Add(u"AAA", kInv, 4, u"", u"", {{u"NR", u"X.4"}});
  Add(u"AAA", kInv, 5, u"", u"", {{u"NR", u"1.5"}});
  Add(u"AAA", kInv, 6, u"", u"", {{u"NR", u"abc"}});
  Add(u"AAA", kOtherInv, 7, u"", u"", {{u"NR", u"3"}});
  TSClass_Record* alone = Add(u"AAA", u"PRJ001000300W001", 8, u"", u"", {{u"NR", u"4"}});
  // An unknown field yields 1, the same as a field without any used id.
  const std::vector<String> macros{u"\u00A7T>$%FIRSTID:NR$", u"\u00A7T>$%NEXTID:NR$", u"\u00A7T>$%nextid:NOPE$"};
  // 1, 2, 4 and 5 (after the last point) are used
  EXPECT_EQ(Evaluate(u"AAA", *current, macros, TMacroType::mpmact_Text), (std::vector<String>{u"3", u"6", u"1"}));
  EXPECT_EQ(Reference(u"%FIRSTID:NR")->ParameterType(), PType::mpaty_System);
  // The result is given as text, whatever the digits suggest.
  EXPECT_EQ(Reference(u"%FIRSTID:NR")->ParameterDef()->Field_Type(), u"C");
  // The only record of its inventory id has no others to look at, so its own 4 does not matter and
  // both ids start at 1.
  EXPECT_EQ(Evaluate(u"AAA", *alone, macros, TMacroType::mpmact_Text), (std::vector<String>{u"1", u"1", u"1"}));
  // 1, 2 and 4 used: the first gap 3, the next 5
  for (const char16_t* nr : {u"1", u"2", u"4"}) Add(u"AAA", u"PRJ001000400W001", 9, u"", u"", {{u"NR", nr}});
  TSClass_Record* fresh = Add(u"AAA", u"PRJ001000400W001", 10, u"", u"", {});
  EXPECT_EQ(Evaluate(u"AAA", *fresh, macros, TMacroType::mpmact_Text), (std::vector<String>{u"3", u"5", u"1"}));
}

// The ion balance a higher area gives the formulas: what it last answered,
// and the PH field of the record it was asked for.
double gIonBalance = 0;
// Kept outside the test because the balance is set as a plain function pointer, which cannot carry
// captured state.
String gIonBalancePH;
// Finding PH through the passed field definitions checks that record and definitions belong
// together.
double FakeIonBalance(const TSClass_Record& record, const TSClass_FieldDefs& fieldDefs) {
  gIonBalancePH = record.GetValue(fieldDefs.FindFieldIndex(u"PH"));
  return gIonBalance;
}

// 0.125 has an exact binary form and is a true tie at two decimals: rounding to even would give
// 0.12, rounding away from zero gives 0.13, and the same on the negative side.
TEST_F(MacroParserTest, TheIonBalanceIsRoundedHalfAwayFromZero) {
  TSClass_Record* r = Add(u"AAA", kInv, 1, u"", u"", {{u"PH", u"7.5"}});
  SetIonBalanceFunc(&FakeIonBalance);
  struct {
    double Balance;
    const char16_t* Text;
  } const cases[] = {{0.125, u"0.13"}, {-0.125, u"-0.13"}, {1.234, u"1.23"}, {-999, u"-999"}};
  for (const auto& c : cases) {
    gIonBalance = c.Balance;
    EXPECT_EQ(One(u"AAA", *r, u"\u00A7T>$%IONB$", TMacroType::mpmact_Text), c.Text) << c.Balance;
    EXPECT_EQ(gIonBalancePH, u"7.5");
  }
  // The function is set for the whole program and not for one parser. Left in place, it would
  // still answer -999 in the following test, which expects an empty ion balance.
  SetIonBalanceFunc(nullptr);
  EXPECT_EQ(One(u"AAA", *r, u"\u00A7T>$%IONB$", TMacroType::mpmact_Text), u"");
}

TEST_F(MacroParserTest, SystemValuesConstantsAndRecordFields) {
  TSClass_Record* r = Add(u"AAA", kInv, 1, u"", u"", {{u"PH", u"7"}});
  r->SetValue(3, u"Sample A");
  // The blanks and lower case are there on purpose: the user name has to come out trimmed and in
  // capitals.
  parser->DataBaseUserName = u" anna ";
  // Values are put into the formula as text and nothing is calculated yet, so PI times 2 stays a
  // product. A constant with a decimal comma is rewritten with a point.
  EXPECT_EQ(Evaluate(u"AAA", *r, {u"$%PI$*2", u"$%ionb$", u"$%NOSUCH$", u"$1,5$+$2$", u"$PH$"}),
            (std::vector<String>{u"3.141592653589793*2", u"0", u"0", u"1.5+2", u"7"}));
  // The two zeros above differ in their state: the ion balance is known but has no value, while
  // the other name is not known at all.
  EXPECT_EQ(Reference(u"%IONB")->ParameterState(), PState::mpast_EmptyValue);
  EXPECT_EQ(Reference(u"%NOSUCH")->ParameterState(), PState::mpast_ParameterMissing);
  EXPECT_EQ(Reference(u"1,5")->ParameterType(), PType::mpaty_Constant);
  EXPECT_EQ(Reference(u"PH")->ParameterType(), PType::mpaty_RecordStructure);
  // The brackets inside the reference hold text to be set before and after the value, here a pair
  // of parentheses.
  EXPECT_EQ(One(u"AAA", *r, u"\u00A7T>$%USERNAME$: $[(]SMPNAME[)]$", TMacroType::mpmact_Text), u"ANNA: (Sample A)");
  parser->DataBaseUserName.clear();
  // With no database user name set, the name of the Windows user takes its place.
  EXPECT_EQ(One(u"AAA", *r, u"\u00A7T>$%USERNAME$", TMacroType::mpmact_Text), Ext_Str::GetWindowsUserName());
  // no comparison-list group without the system description
  EXPECT_EQ(One(u"AAA", *r, u"\u00A7T>$%LCCLASS:Drinking water$", TMacroType::mpmact_Text), u"");
  EXPECT_EQ(Reference(u"%LCCLASS:Drinking water")->ParameterType(), PType::mpaty_System);

  // dropping the missing references drops their macros
  Evaluate(u"AAA", *r, {u"$%NOSUCH$+$PH$", u"$PH$*2"});
  // The first macro also uses PH, but it goes as a whole with its missing reference. PH itself
  // stays, because the second macro still needs it.
  parser->RemoveParametersByState(PState::mpast_ParameterMissing);
  ASSERT_EQ(parser->Macros()->Count(), 1);
  EXPECT_EQ(parser->Macros()->Item(0)->Macro(), u"$PH$*2");
  ASSERT_EQ(parser->ParameterReferences()->Count(), 1);
  EXPECT_EQ(parser->ParameterReferences()->Item(0)->Parameter(), u"PH");
}

TEST_F(MacroParserTest, OriginalValuesComeFromTheStoredRecord) {
  TSClass_Record* r = Add(u"AAA", kInv, 1, u"", u"", {{u"PH", u"7"}});
  // The test keeps ownership of this record; the callback hands out only a plain pointer, so the
  // record must live as long as the callback is in use.
  auto original = TS_Stavix::CreateRoot<TSClass_Record>();
  original->SetValue(Field(u"AAA", u"PH"), u"5");
  int asked = 0;
  parser->OnGetOriginalRecord = [&](TSClass_MacroParser&, const TSClass_Record& current) -> TSClass_Record* {
    EXPECT_EQ(&current, r);
    ++asked;
    return original.get();
  };
  // The suffix @O reads the stored 5, while the same field without it reads the current 7, even
  // within one macro.
  EXPECT_EQ(Evaluate(u"AAA", *r, {u"$AAA:PH@O$-$AAA:PH$", u"$PH@O$"}), (std::vector<String>{u"5-7", u"5"}));
  // Without the callback there is no original to read, and the value stays empty instead of
  // falling back to the current one.
  parser->OnGetOriginalRecord = nullptr;
  EXPECT_EQ(One(u"AAA", *r, u"\u00A7T>[$AAA:PH@O$]", TMacroType::mpmact_Text), u"[]");
}

// A mean is built from items separated by semicolons; items without a value are left out of both
// the sum and the count.
TEST_F(MacroParserTest, MeansOfItemFormulas) {
  // Each operand is wrapped as a reference of its own, including the plain number.
  EXPECT_EQ(TSClass_MacroParser::MeanItemFormula(u"AAA:X*2"), u"$AAA:X$*$2$");
  EXPECT_EQ(TSClass_MacroParser::MeanItemFormula(u"AAA:X"), u"$AAA:X$");
  TSClass_Record* both = Add(u"AAA", kInv, 1, u"", u"", {{u"PH", u"7"}, {u"LF", u"70"}});
  TSClass_Record* onlyPH = Add(u"AAA", kInv, 2, u"", u"", {{u"PH", u"7"}});
  TSClass_Record* none = Add(u"AAA", kInv, 3, u"", u"", {});
  // The middle item is blank and must be skipped. With PH 7 and LF 70 the items are 7 and 140, so
  // the mean is 147 / 2 = 73.5; counting the blank would give 49.
  const String mean = u"\u00A7T>$AAA:PH; ;AAA:LF*2@M$";
  // each item is a complete formula of its own
  EXPECT_EQ(One(u"AAA", *both, mean, TMacroType::mpmact_Text), u"73.5");
  EXPECT_EQ(Reference(u"AAA:PH; ;AAA:LF*2")->ParameterType(), PType::mpaty_Mean);
  // LF is empty here, and the result is 7 and not 3.5, so an empty item does not enter as 0.
  EXPECT_EQ(One(u"AAA", *onlyPH, mean, TMacroType::mpmact_Text), u"7");
  EXPECT_EQ(One(u"AAA", *none, mean, TMacroType::mpmact_Text), u"");
  EXPECT_EQ(Reference(u"AAA:PH; ;AAA:LF*2")->ParameterState(), PState::mpast_EmptyValue);
}

// A refused call must leave both kinds of object reference untouched, the field of the object as
// well as the design profile.
TEST_F(MacroParserTest, ObjectReferencesNeedTheObjectType) {
  TSClass_Record* r = Add(u"AAA", kInv, 1, u"", u"", {});
  parser->Macros()->CheckAddMacro(u"$LOCREG.SHORTNAME$+$%DP_K:P1$", TMacroType::mpmact_Numeric);
  parser->CollectParameterReferences();
  EXPECT_FALSE(parser->ParseObjectParameters(nullptr, kInv, r));
  EXPECT_EQ(Reference(u"LOCREG.SHORTNAME")->ParameterType(), PType::mpaty_undefined);
  EXPECT_EQ(Reference(u"%DP_K:P1")->ParameterType(), PType::mpaty_undefined);
}

// A nested parser works on the same data, so it takes over the data type, the description and the
// callbacks set here. User name and calculation options stay behind.
TEST_F(MacroParserTest, SettingsPassToNestedParsers) {
  parser->SetDataTypeDescriptor(u"AAA");
  parser->DataBaseUserName = u"anna";
  parser->FormulaCalculationOptions = FormulaCalculationOption(TFormulaCalculationOption::trecfcopt_EmptyValuesToZero);
  parser->OnGetStavixObjectDescriptor = [](TSClass_MacroParser&, const String&) { return String(u"BOH"); };
  auto nested = TS_Stavix::CreateRoot<TSClass_MacroParser>();
  parser->AssignSettings(*nested);
  EXPECT_EQ(nested->DataTypeDescriptor(), u"AAA");
  // The pointers are equal: the description is shared between the two parsers, not copied.
  EXPECT_EQ(nested->MeasurementDescription, description.get());
  EXPECT_TRUE(nested->OnGetDataTypeData);
  EXPECT_TRUE(nested->OnGetStavixObjectDescriptor);
  EXPECT_FALSE(nested->OnGetOriginalRecord);
  EXPECT_TRUE(nested->DataBaseUserName.empty());
  EXPECT_EQ(nested->FormulaCalculationOptions, 0);
  ASSERT_NE(nested->CalculatedFields(), nullptr);
}

}  // namespace
