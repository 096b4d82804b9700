// Formula calculation on measurement records: calculation states and the
// write-back of one formula, detection limits in sums, several formulas on
// one destination, the choice of formulas, actions and import states,
// exceptions per formula, conditions against the stored record, and single
// formulas over the fields of a record.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "MacroParserFixture.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_IDList.h"
#include "core/TS_StringList.h"
#include "core/TS_ValidInfo.h"
#include "measurements/TS_CalcFormula.h"
#include "measurements/TS_Plausibilities.h"
#include "model/TS_SMesImportRecordInfo.h"

using namespace stavix;
using namespace stavix::test;

namespace {

using FCalc = TFormulaCalculationState;

// What a formula is, for a table of cases.
struct FormulaSpec {
  // The table rows fill these fields by position and four of them are bool, so another order would
  // compile and silently change the meaning of the cases.
  const char16_t* Formel;
  const char16_t* Destination;
  bool Overwrite = false;
  // Takes the formula as text with its references replaced, without evaluating it: pH $AAA:PH$
  // becomes pH 7.
  bool ProvideText = false;
  // Refuses to calculate when a reference has no value. Without it an unknown reference counts as
  // 0, so $AAA:PH$+$NOSUCH$ gives 7.00 for PH 7.
  bool OnlyComplete = false;
  const char16_t* Condition = u"";
  // Holds the result back until the later formulas on the same destination have run; it is written
  // when none of them delivers.
  bool LastValid = false;
};

// Runs the source list through the parser on records of AAA. The parser works on formula objects
// of its own, so states and results are read through Result and not from the source list.
class MacroParserFormulasTest : public MacroParserTest {
 protected:
  void SetUp() override {
    MacroParserTest::SetUp();
    parser->SetDataTypeDescriptor(u"AAA");
  }
  // Names follow the count, F1, F2 and so on, and start again at F1 after Clear. The returned
  // pointer lets a test set further options before the run.
  TSClass_CalcFormula* AddFormula(const FormulaSpec& spec) {
    TSClass_CalcFormula* f = formulas->AddFormula(u"F" + IntToStr(formulas->Count() + 1), spec.Formel,
                                                  spec.Destination);
    f->SetActive(true);
    f->SetOverwrite(spec.Overwrite);
    f->SetProvideText(spec.ProvideText);
    f->SetOnlyComplete(spec.OnlyComplete);
    f->SetCondition(spec.Condition);
    f->SetLastValid(spec.LastValid);
    return f;
  }
  // Calculates the formulas on the record; the save options start with the
  // register update left out.
  uint8_t Calculate(TSClass_Record& record, TUnitType unitType = TUnitType::tuc_original) {
    // The parser takes the options by reference and may drop the flag; the return value shows the
    // test what is left.
    uint8_t options = TSClass_MacroParser::kSaveOptionWithOutMESREGUpdate;
    parser->CalculateRecordFormulas(*formulas, unitType, record, options);
    return options;
  }
  // The index counts the formulas picked for the last run, not those in the source list: with
  // metric units F3 stands at 1 because the inactive F2 is left out.
  TSClass_CalcFormula* Result(int i) { return parser->Formulas()->Formula(i); }
  TSClass_Record* Sample(std::initializer_list<std::pair<const char16_t*, const char16_t*>> values) {
    TSClass_Record* r = Add(u"AAA", kInv, ++lastSample, u"10.01.2024", u"", values);
    // Set after the values, so a later trst_update comes from the calculation and not from filling
    // the record.
    r->SetRecordState(TRecordState::trst_read);
    return r;
  }

  StavixPtr<TSClass_CalcFormulas> formulas = TS_Stavix::CreateRoot<TSClass_CalcFormulas>();
  int lastSample = 0;
};

// Runs one formula per row on a new record. A written number gets two decimals: (7+0,5)/2 gives
// 3.75 and 7*2 gives 14.00. A destination that already equals the result is not rewritten, so 14
// stays 14, and the state is calculated even without overwrite.
TEST_F(MacroParserFormulasTest, OneFormulaOnARecord) {
  struct {
    FormulaSpec Formula;
    const char16_t* PH;
    const char16_t* LF;
    FCalc State;
    const char16_t* LFAfter;  // the destination LF afterwards
  } const cases[] = {
      {{u"$AAA:PH$*2", u"LF"}, u"7", u"", FCalc::tfcalcs_Calculated, u"14.00"},
      {{u"($AAA:PH$+0,5)/2", u"LF"}, u"7", u"", FCalc::tfcalcs_Calculated, u"3.75"},
      {{u"$PH$+$1,5$", u"LF"}, u"7", u"", FCalc::tfcalcs_Calculated, u"8.50"},
      // a filled destination: kept without overwrite, replaced with it, left alone when equal
      {{u"$AAA:PH$*2", u"LF"}, u"7", u"3", FCalc::tfcalcs_CalculatedNoOverwrite, u"3"},
      {{u"$AAA:PH$*2", u"LF", true}, u"7", u"3", FCalc::tfcalcs_Calculated, u"14.00"},
      {{u"$AAA:PH$*2", u"LF"}, u"7", u"14", FCalc::tfcalcs_Calculated, u"14"},
      // NULL empties the destination (when it may be overwritten)
      {{u"NULL", u"LF", true}, u"7", u"3", FCalc::tfcalcs_Calculated, u""},
      {{u"null", u"LF"}, u"7", u"3", FCalc::tfcalcs_CalculatedNoOverwrite, u"3"},
      // incomplete parameters, no value at all, unknown references
      {{u"$AAA:PH$+$AAA:NR$", u"LF", false, false, true}, u"7", u"", FCalc::tfcalcs_NotCalculatedOnlyComplete, u""},
      {{u"$AAA:PH$+$NOSUCH$", u"LF", false, false, true}, u"7", u"", FCalc::tfcalcs_NotCalculatedOnlyComplete, u""},
      {{u"$AAA:PH$+$NOSUCH$", u"LF"}, u"7", u"", FCalc::tfcalcs_Calculated, u"7.00"},
      {{u"$AAA:NR$*2", u"LF"}, u"7", u"", FCalc::tfcalcs_NotCalculatedNoRecordValues, u""},
      // conditions
      {{u"$AAA:PH$*2", u"LF", false, false, false, u"$AAA:PH$ > 8"}, u"7", u"", FCalc::tfcalcs_NotCalculatedConditionFalse, u""},
      {{u"$AAA:PH$*2", u"LF", false, false, false, u"$AAA:PH$ > 6"}, u"7", u"", FCalc::tfcalcs_Calculated, u"14.00"},
      // an evaluator error writes nothing
      {{u"sqrt(0-$AAA:PH$)", u"LF"}, u"7", u"", FCalc::tfcalcs_CalculatedError, u""},
      {{u"$AAA:PH$*", u"LF"}, u"7", u"", FCalc::tfcalcs_CalculatedError, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.Formula.Formel) + u" on LF=" + c.LF));
    formulas->Clear();
    AddFormula(c.Formula);
    TSClass_Record* r = Sample({{u"PH", c.PH}, {u"LF", c.LF}});
    Calculate(*r);
    ASSERT_EQ(parser->Formulas()->Count(), 1);
    EXPECT_EQ(Result(0)->CalculationState, c.State);
    EXPECT_EQ(r->GetValue(Field(u"AAA", u"LF")), c.LFAfter);
    // A write is recognised by the changed text: the NULL row with overwrite counts as one, 3
    // becoming empty, and the row with 14 does not.
    const bool written = String(c.LFAfter) != String(c.LF);
    EXPECT_EQ(r->RecordState(), written ? TRecordState::trst_update : TRecordState::trst_read);
    // The parser is reused over the rows, so this also demands that an unwritten row does not show
    // the field of the row before.
    EXPECT_EQ(parser->CalculatedFields()->HasID(uint32_t(Field(u"AAA", u"LF"))), written);
    // the source formula keeps no state of the run
    EXPECT_EQ(formulas->Formula(0)->CalculationState, FCalc::tfcalcs_Unknown);
  }
  // the evaluator's message is kept
  formulas->Clear();
  AddFormula({u"sqrt(0-$AAA:PH$)", u"LF"});
  Calculate(*Sample({{u"PH", u"7"}}));
  EXPECT_EQ(Result(0)->CalculationError, GetMessage(7526));
}

// Text formulas put values in as stored, 7 rather than 7.00, and follow the same overwrite rule as
// numbers. NULL still empties the destination instead of writing the word.
TEST_F(MacroParserFormulasTest, TextFormulas) {
  struct {
    FormulaSpec Formula;
    const char16_t* NameBefore;
    const char16_t* NameAfter;
    FCalc State;
  } const cases[] = {
      {{u"pH $AAA:PH$", u"SMPNAME", false, true}, u"", u"pH 7", FCalc::tfcalcs_Calculated},
      {{u"pH $AAA:PH$", u"SMPNAME", false, true}, u"old", u"old", FCalc::tfcalcs_CalculatedNoOverwrite},
      {{u"pH $AAA:PH$", u"SMPNAME", true, true}, u"old", u"pH 7", FCalc::tfcalcs_Calculated},
      {{u"NULL", u"SMPNAME", true, true}, u"old", u"", FCalc::tfcalcs_Calculated},
      // an unknown reference enters a text formula as empty
      {{u"[$NOSUCH$]", u"SMPNAME", true, true}, u"old", u"[]", FCalc::tfcalcs_Calculated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.Formula.Formel) + u" on " + c.NameBefore));
    formulas->Clear();
    AddFormula(c.Formula);
    TSClass_Record* r = Sample({{u"PH", u"7"}});
    r->SetValue(3, c.NameBefore);
    Calculate(*r);
    EXPECT_EQ(Result(0)->CalculationState, c.State);
    EXPECT_EQ(r->GetValue(3), c.NameAfter);
  }
}

// A negative value means below the limit of that size, -0.5 for below 0.5. When a sum has nothing
// but such values, the DTL type chooses the result: the largest limit, the smallest or 0. With the
// B format a limit counts by its factor: 0.5*0.5 + 0.2*0.5 = 0.35.
TEST_F(MacroParserFormulasTest, SumsOfValuesBelowTheDetectionLimit) {
  struct {
    const char16_t* PH;
    const char16_t* LF;
    TCalcFormulaDTL DTL;
    const char16_t* Formel;
    const char16_t* Result;
  } const cases[] = {
      {u"-0.5", u"-0.2", TCalcFormulaDTL::tcfdtl_max, u"$AAA:PH$+$AAA:LF$", u"-0.5"},
      {u"-0.5", u"-0.2", TCalcFormulaDTL::tcfdtl_min, u"$AAA:PH$+$AAA:LF$", u"-0.2"},
      {u"-0.5", u"-0.2", TCalcFormulaDTL::tcfdtl_zero, u"$AAA:PH$+$AAA:LF$", u"0"},
      {u"-0.5", u"", TCalcFormulaDTL::tcfdtl_max, u"$AAA:PH$+$AAA:LF$", u"-0.5"},
      // one real value: an ordinary sum; not a sum formula: calculated as written
      {u"-0.5", u"3", TCalcFormulaDTL::tcfdtl_max, u"$AAA:PH$+$AAA:LF$", u"2.5"},
      {u"-0.5", u"-0.2", TCalcFormulaDTL::tcfdtl_max, u"$AAA:PH$*$AAA:LF$", u"0.1"},
      // the B format turns the limits into values
      {u"-0.5", u"-0.2", TCalcFormulaDTL::tcfdtl_max, u"$AAA:PH@B(0.5)$+$AAA:LF@B(0.5)$", u"0.35"},
      // a missing-value mark is no limit
      {u"-99", u"-0.2", TCalcFormulaDTL::tcfdtl_max, u"$AAA:PH$+$AAA:LF$", u"-0.2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.Formel) + u" with " + c.PH + u", " + c.LF));
    formulas->Clear();
    AddFormula({c.Formel, u"NR"})->SetDTLType(c.DTL);
    Calculate(*Sample({{u"PH", c.PH}, {u"LF", c.LF}}));
    EXPECT_EQ(Result(0)->CalculationState, FCalc::tfcalcs_Calculated);
    // This is the result before it takes the two-decimal form of a destination field, hence 0.1
    // and not 0.10.
    EXPECT_EQ(Result(0)->CalculationResult, c.Result);
  }
}

// Formulas run in list order on the same record. With PH 7 the first gives 14 and the second,
// where it also targets LF, 21; last-valid, condition and a filled destination decide which one
// stays. In the row starting with LF 3 the second may not overwrite, so the held-back first one,
// which may, writes 14.
TEST_F(MacroParserFormulasTest, SeveralFormulasOnOneDestination) {
  const String lf = u"LF";
  struct {
    const char16_t* Case;
    std::vector<FormulaSpec> Formulas;
    std::vector<FCalc> States;
    const char16_t* LFAfter;
    const char16_t* LFBefore = u"";
  } const cases[] = {
      {u"a later calculated formula wins over a last-valid one",
       {{u"$AAA:PH$*2", u"LF", false, false, false, u"", true}, {u"$AAA:PH$*3", u"LF"}},
       {FCalc::tfcalcs_CalculatedNotLastValid, FCalc::tfcalcs_Calculated},
       u"21.00"},
      {u"a last-valid formula is written when the later one is not calculated",
       {{u"$AAA:PH$*2", u"LF", false, false, false, u"", true},
        {u"$AAA:PH$*3", u"LF", false, false, false, u"$AAA:PH$ > 100"}},
       {FCalc::tfcalcs_Calculated, FCalc::tfcalcs_NotCalculatedConditionFalse},
       u"14.00"},
      {u"the last of two last-valid formulas",
       {{u"$AAA:PH$*2", u"LF", false, false, false, u"", true},
        {u"$AAA:PH$*3", u"LF", false, false, false, u"", true}},
       {FCalc::tfcalcs_CalculatedNotLastValid, FCalc::tfcalcs_Calculated},
       u"21.00"},
      {u"without last-valid the first result stays, the second may not overwrite",
       {{u"$AAA:PH$*2", u"LF"}, {u"$AAA:PH$*3", u"LF"}},
       {FCalc::tfcalcs_Calculated, FCalc::tfcalcs_CalculatedNoOverwrite},
       u"14.00"},
      {u"a later formula refused by the filled destination leaves the last-valid one to write",
       {{u"$AAA:PH$*2", u"LF", true, false, false, u"", true}, {u"$AAA:PH$*3", u"LF"}},
       {FCalc::tfcalcs_Calculated, FCalc::tfcalcs_CalculatedNoOverwrite},
       u"14.00",
       u"3"},
      {u"a formula reads what an earlier one wrote",
       {{u"$AAA:PH$*2", u"LF"}, {u"$AAA:LF$+1", u"NR"}},
       {FCalc::tfcalcs_Calculated, FCalc::tfcalcs_Calculated},
       u"14.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Case));
    formulas->Clear();
    for (const FormulaSpec& f : c.Formulas) AddFormula(f);
    TSClass_Record* r = Sample({{u"PH", u"7"}, {u"LF", c.LFBefore}});
    Calculate(*r);
    ASSERT_EQ(parser->Formulas()->Count(), int(c.States.size()));
    for (size_t i = 0; i < c.States.size(); ++i) EXPECT_EQ(Result(int(i))->CalculationState, c.States[i]) << i;
    EXPECT_EQ(r->GetValue(Field(u"AAA", u"LF")), c.LFAfter);
  }
  // Reads the run of the last row, where the second formula adds 1 to the freshly written 14.00. A
  // row appended to the table would change what is read here.
  EXPECT_EQ(parser->Formulas()->Formula(1)->CalculationResult, u"15");
}

// Selection comes before calculation. The inactive F2, the empty F6 and F7 without a known
// destination take part in no row, and F5 needs the duplicate option. Original units let both
// unit-bound formulas through. The laboratory condition leaves F3, whose destination NR holds the
// value with a creating user.
TEST_F(MacroParserFormulasTest, WhichFormulasAreCalculated) {
  struct {
    const char16_t* Case;
    TUnitType UnitType;
    TFormulaCalculationOptions Options;
    // Names of the formulas picked for the run, whatever their state afterwards: F3 meets a filled
    // NR without overwrite and is still listed.
    std::vector<const char16_t*> Calculated;  // formula names
  } const cases[] = {
      {u"original units", TUnitType::tuc_original, 0, {u"F1", u"F3", u"F4"}},
      {u"metric", TUnitType::tuc_metric, 0, {u"F1", u"F3"}},
      {u"imperial", TUnitType::tuc_imperial, 0, {u"F1", u"F4"}},
      {u"on duplicate", TUnitType::tuc_metric,
       FormulaCalculationOption(TFormulaCalculationOption::trecfcopt_OnRecordDuplicate),
       {u"F1", u"F3", u"F5"}},
      {u"laboratory condition", TUnitType::tuc_metric,
       FormulaCalculationOption(TFormulaCalculationOption::trecfcopt_DataTypeLabCondition),
       {u"F3"}},
  };
  // The position gives the name, so a formula inserted here shifts the expected names.
  AddFormula({u"$AAA:PH$", u"LF"});                            // F1
  AddFormula({u"$AAA:PH$", u"LF"})->SetActive(false);          // F2
  AddFormula({u"$AAA:PH$", u"NR"})->SetUnitsIndex(1);          // F3 metric
  AddFormula({u"$AAA:PH$", u"LF"})->SetUnitsIndex(2);          // F4 imperial
  AddFormula({u"$AAA:PH$", u"LF"})->SetExecuteOnDuplicate(true);  // F5
  AddFormula({u"", u"LF"});                                    // F6 empty
  AddFormula({u"$AAA:PH$", u"NOFIELD"});                       // F7 no destination
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Case));
    // The options belong to the parser and outlive a run, so they are set anew for each row.
    parser->FormulaCalculationOptions = c.Options;
    TSClass_Record* r = Sample({{u"PH", u"7"}, {u"NR", u"1"}});
    // a laboratory value carries its creating user
    r->GetValueExtWrite(Field(u"AAA", u"NR"))->SetCreateUser(u"LAB");
    Calculate(*r, c.UnitType);
    std::vector<String> names, expected;
    for (int i = 0; i < parser->Formulas()->Count(); ++i) names.push_back(Result(i)->Name());
    for (const char16_t* n : c.Calculated) expected.push_back(n);
    EXPECT_EQ(names, expected);
  }
}

// Checks what a run leaves behind besides values. The first formula writes 14 into LF, the second
// finds it equal, and the third puts 21 into NR.
TEST_F(MacroParserFormulasTest, ActionsRegisterFieldsAndImportStates) {
  TSClass_CalcFormula* copy = AddFormula({u"$AAA:PH$*2", u"LF"});
  copy->SetAction(TCalcFormulaAction::tcfa_CopyRecord);
  copy->SetDestinationDataType(u"BBB");
  TSClass_CalcFormula* again = AddFormula({u"$AAA:PH$*2", u"LF", true});
  again->SetAction(TCalcFormulaAction::tcfa_CopyRecord);
  again->SetDestinationDataType(u"bbb");
  AddFormula({u"$AAA:PH$*3", u"NR"});
  TSClass_Record* r = Sample({{u"PH", u"7"}});
  auto info = TS_Stavix::CreateRoot<TSClass_SMesImportRecordInfo>();
  // The record takes the object over and info is empty afterwards, so it is read back through
  // RecordClassData.
  r->SetRecordClassData(std::move(info));
  EXPECT_EQ(Calculate(*r), TSClass_MacroParser::kSaveOptionWithOutMESREGUpdate);
  // one action (letter case ignored), each changed field once
  ASSERT_EQ(parser->FormulaActions()->LineCount(), 1);
  EXPECT_EQ(parser->FormulaActions()->GetString(0), u"1|BBB");
  EXPECT_EQ(parser->CalculatedFields()->GetSeparatedIDs(u','),
            IntToStr(Field(u"AAA", u"LF")) + u"," + IntToStr(Field(u"AAA", u"NR")));
  auto* import = static_cast<TSClass_SMesImportRecordInfo*>(r->RecordClassData());
  for (const char16_t* field : {u"LF", u"NR"}) {
    ASSERT_NE(import->ValueInfos()->FindValueInfo(Field(u"AAA", field)), nullptr) << ToUtf8(field);
    EXPECT_EQ(import->ValueInfos()->FindValueInfo(Field(u"AAA", field))->UpdateState(),
              TSMesImportValueUpdateState::smius_Calculate);
  }
  EXPECT_EQ(import->ValueInfos()->FindValueInfo(Field(u"AAA", u"PH")), nullptr);
  auto list = TS_Stavix::CreateRoot<TSClass_StringList>();
  list->AddString(u"0|AAA");
  list->AddString(u"1|bbb");
  // Adds the parser's actions to a list that may hold some already. 1|bbb equals 1|BBB without
  // regard to case, so two lines remain.
  parser->AddActions(*list);
  EXPECT_EQ(list->LineCount(), 2);

  // a formula into a register field needs the register updated, even when nothing changes
  formulas->Clear();
  AddFormula({u"$AAA:PH$", u"SMPDATE", false, false, false, u"$AAA:PH$ > 100"});
  TSClass_Record* dated = Sample({{u"PH", u"7"}});
  // The condition 7 > 100 is false and nothing is written; having SMPDATE as destination is enough
  // to clear the flag.
  EXPECT_EQ(Calculate(*dated), 0);
  EXPECT_EQ(dated->RecordState(), TRecordState::trst_read);
}

// F1 asks for data of BBB and runs into the throwing callback; F2 reads AAA from the record itself
// and must still give 14.00.
TEST_F(MacroParserFormulasTest, AnExceptionEndsOnlyItsOwnFormula) {
  AddFormula({u"$BBB:X$+1", u"LF"});
  AddFormula({u"$AAA:PH$*2", u"NR"});
  bool throwOther = false;
  // Replaces the fixture's callback and captures throwOther by reference, so the switch further
  // down takes effect without setting it again.
  parser->OnGetDataTypeData = [&](TSClass_MacroParser&, const String&, const String&) -> IMesdataDataType* {
    if (throwOther) throw 42;
    throw EStavixError::CreateList({u"first line", u"second line"});
  };
  TSClass_Record* r = Sample({{u"PH", u"7"}});
  Calculate(*r);
  EXPECT_EQ(Result(0)->CalculationState, FCalc::tfcalcs_CalculatedError);
  // The lines arrive joined by a line break, with the last one first.
  EXPECT_EQ(Result(0)->CalculationError, u"second line\r\nfirst line");
  EXPECT_EQ(Result(1)->CalculationState, FCalc::tfcalcs_Calculated);
  EXPECT_EQ(r->GetValue(Field(u"AAA", u"NR")), u"14.00");
  // what is not an exception of the program passes through
  throwOther = true;
  EXPECT_THROW(Calculate(*Sample({{u"PH", u"7"}})), int);
}

// With the option set, the formula runs when its condition has another result on the stored record
// than on the current one. PH is 7 now, so PH > 6 holds. Stored 8 gives true as well and nothing
// runs; stored 5 gives false and the formula is calculated.
TEST_F(MacroParserFormulasTest, ConditionAgainstTheStoredRecord) {
  auto original = TS_Stavix::CreateRoot<TSClass_Record>();
  parser->OnGetOriginalRecord = [&](TSClass_MacroParser&, const TSClass_Record&) { return original.get(); };
  TSClass_CalcFormula* f = AddFormula({u"$AAA:PH$*2", u"LF", true, false, false, u"$AAA:PH$ > 6"});
  f->SetExecOnCondResChange(true);
  struct {
    const char16_t* StoredPH;
    FCalc State;
    TFormulaConditionState Condition;
  } const cases[] = {
      {u"8", FCalc::tfcalcs_NotCalculatedConditionNotChanged, TFormulaConditionState::tfcnds_ConditionNotChanged},
      {u"5", FCalc::tfcalcs_Calculated, TFormulaConditionState::tfcnds_ConditionTrue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.StoredPH));
    original->SetValue(Field(u"AAA", u"PH"), c.StoredPH);
    Calculate(*Sample({{u"PH", u"7"}}));
    EXPECT_EQ(Result(0)->CalculationState, c.State);
    EXPECT_EQ(Result(0)->ConditionState, c.Condition);
    // the stored record is handed back as it was
    EXPECT_EQ(original->ParentTable(), nullptr);
  }
  // without the option the stored record is not asked
  f->SetExecOnCondResChange(false);
  original->SetValue(Field(u"AAA", u"PH"), u"8");
  // Stored 8 would stop the formula as in the first row, so ConditionTrue shows that the current
  // record alone decided.
  Calculate(*Sample({{u"PH", u"7"}}));
  EXPECT_EQ(Result(0)->ConditionState, TFormulaConditionState::tfcnds_ConditionTrue);
}

// These formulas have no destination and answer a number and a success flag. An unknown name
// counts as 0, but an empty field fails the calculation unless empty values are turned to 0. D(3)
// supplies 3 for an empty field, 7+3 = 10. On failure the number is 0.
TEST_F(MacroParserFormulasTest, SingleFormulasOverTheFieldsOfARecord) {
  const auto emptyToZero = FormulaCalculationOption(TFormulaCalculationOption::trecfcopt_EmptyValuesToZero);
  TSClass_Record* r = Sample({{u"PH", u"7"}});
  const TSClass_FieldDefs& fields = *tables[u"AAA"]->FieldDefs();
  struct {
    const char16_t* Formel;
    TFormulaCalculationOptions Options;
    bool OK;
    double Value;
  } const cases[] = {
      {u"$PH$*2", 0, true, 14},
      {u"$PH$+$NOSUCH$", 0, true, 7},  // not a field: 0
      {u"$PH$+$LF$", 0, false, 0},     // empty
      {u"$PH$+$LF$", emptyToZero, true, 7},
      {u"$PH$+$LF@D(3)$", emptyToZero, true, 10},
      {u"$PH$/0", 0, false, 0},
      {u"", 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Formel));
    // Starts with the opposite of the expected flag, so a call that leaves ok alone fails the
    // test.
    bool ok = !c.OK;
    EXPECT_DOUBLE_EQ(MacroParserCalculateFormula(c.Formel, *r, fields, c.Options, ok), c.Value);
    EXPECT_EQ(ok, c.OK);
  }
  // one prepared formula over several records
  parser->InitializeRecordFormula(u"$PH$*$LF$", fields, emptyToZero);
  bool ok = false;
  EXPECT_DOUBLE_EQ(parser->CalculateRecordFormula(*Sample({{u"PH", u"2"}, {u"LF", u"3"}}), ok), 6);
  EXPECT_TRUE(ok);
  // LF is empty here: 4*0 = 0 with ok true, unlike a failure, which also answers 0. A value kept
  // from the record before would give 4*3 = 12.
  EXPECT_DOUBLE_EQ(parser->CalculateRecordFormula(*Sample({{u"PH", u"4"}}), ok), 0);
  EXPECT_TRUE(ok);
  EXPECT_DOUBLE_EQ(parser->CalculateRecordFormula(*Sample({{u"PH", u"4"}, {u"LF", u"0.5"}}), ok), 2);
}

TEST_F(MacroParserFormulasTest, SingleFormulaOfAChart) {
  TSClass_Record* r = Sample({{u"PH", u"7"}});
  // LF is empty, so the product is 0 while incomplete references are allowed; the second formula
  // below asks for complete ones and is refused.
  TSClass_CalcFormula* f = parser->InitializeSingleFormula(u"$AAA:PH$*$AAA:LF$", false);
  EXPECT_EQ(f->DestinationFieldIndex, -1);
  parser->CalculateFormulaOnRecord(*f, *r);
  EXPECT_EQ(f->CalculationState, FCalc::tfcalcs_Calculated);
  EXPECT_EQ(f->CalculationResult, u"0");
  TSClass_CalcFormula* complete = parser->InitializeSingleFormula(u"$AAA:PH$*$AAA:LF$", true);
  parser->CalculateFormulaOnRecord(*complete, *r);
  EXPECT_EQ(complete->CalculationState, FCalc::tfcalcs_NotCalculatedOnlyComplete);
  // nothing is written by a single formula
  EXPECT_EQ(r->RecordState(), TRecordState::trst_read);
}

TEST_F(MacroParserFormulasTest, RequestsShareTheDescriptionsFormulasAndRules) {
  // Each request has its parser and its records; the data type's formulas
  // and rules are only read.
  AddFormula({u"$AAA:PH$*2", u"LF"});
  // Reads the LF written by the first formula, and runs for PH above 3; thread 3 therefore keeps
  // NR empty.
  AddFormula({u"$AAA:LF$+1", u"NR", false, false, false, u"$AAA:PH$ > 3"});
  auto rules = TS_Stavix::CreateRoot<TSClass_Plausibilities>();
  TSClass_Plausibility* rule = rules->AddRule();
  rule->SetName(u"pH [PH]");
  // In pm_Plausible mode the formula describes the good case: PH 5 passes and PH 6 makes the
  // record invalid.
  rule->SetFormula(u"$AAA:PH$ <= 5");
  rule->SetMessageMacro(u"pH $AAA:PH$");
  rule->SetPlausiMode(TPlausiMode::pm_Plausible);
  auto* dataType = static_cast<TSClass_MeasurementDataType*>(description->DATATYPE_COMPLEX_FindDataType(u"AAA"));
  constexpr int kThreads = 8;
  // Sized up front, so each thread writes a slot of its own and no lock is needed.
  std::vector<String> outcome(kThreads);
  std::vector<std::thread> threads;
  // The thread number is captured by value because t goes on counting while the threads run; the
  // rest is captured by reference and lives until the join.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      auto table = TS_Stavix::CreateRoot<TSClass_Table>();
      dataType->FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*table->FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
      auto own = TS_Stavix::CreateRoot<TSClass_MacroParser>();
      parser->AssignSettings(*own);
      const int ph = table->FieldDefs()->FindFieldIndex(u"PH");
      const int lf = table->FieldDefs()->FindFieldIndex(u"LF");
      const int nr = table->FieldDefs()->FindFieldIndex(u"NR");
      String text;
      for (int i = 0; i < 50; ++i) {
        TSClass_Record* r = table->AppendRecord();
        r->SetValue(0, kInv);
        // PH is the thread number, so a value leaking from one thread to another would change the
        // outcome text.
        r->SetValue(ph, IntToStr(t));
        uint8_t options = 0;
        own->CalculateRecordFormulas(*formulas, TUnitType::tuc_original, *r, options);
        own->InitializePlausibilities(*rules, PlausiTypes(TPlausiType::pt_Error));
        own->CalculateRecordPlausibilities(*r, 0);
        TTS_ValidInfo info;
        own->SetPlausibilityValidInfo(info);
        const String line = r->GetValue(lf) + u"|" + r->GetValue(nr) + u"|" + (info.IsValid ? u"valid" : u"invalid");
        // The first round sets the text and the other 49 must repeat it; after a difference the
        // text is no result line and fails the comparison below.
        if (i == 0) text = line;
        if (line != text) text = u"differs at " + IntToStr(i);
      }
      outcome[size_t(t)] = text;
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    // Thread 3 expects 6.00||valid, thread 4 expects 8.00|9.00|valid and thread 6 expects
    // 12.00|13.00|invalid.
    const String lf = Ext_Str::FloatToDotStrFixed(2, 2.0 * t);
    const String nr = t > 3 ? Ext_Str::FloatToDotStrFixed(2, 2.0 * t + 1) : String();
    EXPECT_EQ(outcome[size_t(t)], lf + u"|" + nr + u"|" + (t <= 5 ? u"valid" : u"invalid")) << t;
  }
  // The shared objects must look as before the runs: no state, and the message still with its
  // macro instead of a number.
  EXPECT_EQ(formulas->Formula(0)->CalculationState, FCalc::tfcalcs_Unknown);
  EXPECT_EQ(rules->Rule(0)->PlausiState, TPlausiState::pstate_notCalculated);
  EXPECT_EQ(rules->Rule(0)->MessageMacro(), u"pH $AAA:PH$");
}

}  // namespace
