// Macro texts and their parameters: the scan of references, the formatting
// of values (detection limits, missing values, defaults, signs) and the
// final texts of numeric, text and condition macros.
#include <gtest/gtest.h>

#include "core/Ext_Str.h"
#include "measurements/TS_MacroParser.h"
#include "dictionaries/DictionaryClasses.h"
#include "dictionaries/TS_Dictionary.h"
#include "model/ModelClasses.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"

using namespace stavix;

namespace {

using PType = TMacroParameterType;
using PState = TMacroParameterState;
using PFormat = TMacroParameterFormat;

// gtest builds a new fixture object for each test, so every test here starts with an empty macro
// list of its own. SetUp registers the model classes and the parser classes before it creates the
// root object. A test that needs more classes, as the dictionary test does, registers them itself.
class MacrosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddModelClasses();
    AddMacroParserClasses();
    macros = TS_Stavix::CreateRoot<TSClass_Macros>();
  }
  StavixPtr<TSClass_Macros> macros;
};

TEST_F(MacrosTest, ReferencesAreFoundOnceInOrderWithTheirParts) {
  // The text holds six closed references. The second $AAA:PH$ repeats the first and adds no
  // parameter, while $aaa:ph$ counts as a new one because its spelling differs, which leaves five.
  // The trailing $open has no closing dollar sign and therefore yields nothing.
  TSClass_Macro* m = macros->CheckAddMacro(
      u"$AAA:PH$+$%COND[#X#>1]MAX>SUB:V@B(0.5)$*$AAA:PH$-$aaa:ph$ / $[(]CHE:NO3[)]$ + $BBB:X[<=SMPDATE]$ $open",
      TMacroType::mpmact_Numeric);
  m->PrepareMacroParameters();
  TSClass_MacroParameters* p = m->MacroParameters();
  ASSERT_EQ(p->Count(), 5);
  struct Expect {
    const char16_t* Relation;
    const char16_t* Name;
    const char16_t* Before;
    const char16_t* After;
    const char16_t* Format;
    const char16_t* Condition;
    PFormat ParsedFormat;
  };
  // The rows follow the first appearance in the text. In the second one the part in %COND[...]
  // becomes the condition, with each # turned into a dollar sign (#X#>1 gives $X$>1), and the part
  // after @ becomes the format. A bracket in front of the name fills TextBefore and one behind it
  // fills TextAfter, so [(]CHE:NO3[)] splits into "(", the name and ")".
  const Expect expected[] = {
      {u"$AAA:PH$", u"AAA:PH", u"", u"", u"", u"", PFormat::mpfmt_without},
      {u"$%COND[#X#>1]MAX>SUB:V@B(0.5)$", u"MAX>SUB:V", u"", u"", u"B(0.5)", u"$X$>1", PFormat::mpfmt_CalcDetectionLimit},
      {u"$aaa:ph$", u"aaa:ph", u"", u"", u"", u"", PFormat::mpfmt_without},
      {u"$[(]CHE:NO3[)]$", u"CHE:NO3", u"(", u")", u"", u"", PFormat::mpfmt_without},
      {u"$BBB:X[<=SMPDATE]$", u"BBB:X", u"", u"<=SMPDATE", u"", u"", PFormat::mpfmt_without},
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const TSClass_MacroParameter& q = *p->Item(i);
    EXPECT_EQ(q.ParameterRelation(), expected[i].Relation);
    EXPECT_EQ(q.Parameter(), expected[i].Name);
    EXPECT_EQ(q.TextBefore(), expected[i].Before);
    EXPECT_EQ(q.TextAfter(), expected[i].After);
    EXPECT_EQ(q.Format(), expected[i].Format);
    EXPECT_EQ(q.SubDataTypeCondition(), expected[i].Condition);
    EXPECT_EQ(q.ParameterFormat(), expected[i].ParsedFormat);
    // Preparing only takes the text apart. An index of -1 and the undefined state mark a parameter
    // that has not been resolved yet.
    EXPECT_EQ(q.ParameterIndex(), -1);
    EXPECT_EQ(q.ParameterState(), PState::mpast_undefined);
  }
  // references differing only in letter case are two parameters but one for resolution
  EXPECT_TRUE(p->Item(0)->IsSameMacroParameter(*p->Item(2)));
  // A lookup ignores letter case and returns the first match. The spelling aaa:PH occurs nowhere
  // in the text and still finds item 0, and a search with item 2 itself also ends at item 0.
  EXPECT_EQ(p->FindMacroParameter(u"aaa:PH"), p->Item(0));
  EXPECT_EQ(p->FindMacroParameter(*p->Item(2)), p->Item(0));

  // a system macro keeps its "%"
  TSClass_Macro* s = macros->CheckAddMacro(u"$%USERNAME$", TMacroType::mpmact_Text);
  s->PrepareMacroParameters();
  // Here the percent sign belongs to the name, unlike the %COND[...] prefix above, which is cut
  // off and stored as a condition.
  EXPECT_EQ(s->MacroParameters()->Item(0)->Parameter(), u"%USERNAME");
}

TEST_F(MacrosTest, MacroListAddsOnceAndRemovesByStateAndType) {
  // An empty text is no macro: the caller gets null, so the result must be checked where the text
  // may be empty.
  EXPECT_EQ(macros->CheckAddMacro(u"", TMacroType::mpmact_Text), nullptr);
  TSClass_Macro* a = macros->CheckAddMacro(u"$A:X$+$B$", TMacroType::mpmact_Numeric);
  // The text alone is the key. Asking again with another type returns the existing macro, and the
  // type of the first call stays in force.
  EXPECT_EQ(macros->CheckAddMacro(u"$A:X$+$B$", TMacroType::mpmact_Condition), a);
  EXPECT_EQ(a->MacroType(), TMacroType::mpmact_Numeric);
  EXPECT_EQ(macros->FindMacro(u"$a:x$+$B$"), nullptr);  // texts compare exactly
  TSClass_Macro* b = macros->CheckAddMacro(u"$C$", TMacroType::mpmact_Numeric);
  a->PrepareMacroParameters();
  b->PrepareMacroParameters();
  EXPECT_TRUE(macros->HasMacroParameter(u"a:x"));

  // Of the two parameters of the first macro only $B$ is marked missing, while $A:X$ keeps its
  // state. One such parameter is enough for RemoveMacrosByState to drop the whole macro.
  a->MacroParameters()->Item(1)->SetParameterState(PState::mpast_ParameterMissing);
  b->MacroParameters()->Item(0)->SetParameterType(PType::mpaty_Constant);
  auto refs = TS_Stavix::CreateRoot<TSClass_MacroParameters>();
  for (const char16_t* name : {u"A:X", u"B", u"C"}) refs->AddParameter()->SetParameter(name);

  macros->RemoveMacrosByState(PState::mpast_ParameterMissing);
  ASSERT_EQ(macros->Count(), 1);
  EXPECT_EQ(macros->Item(0), b);
  // This has to follow the removal by state. With the first macro gone, the remaining one uses
  // only C, so A:X and B are dropped from the reference list; before it, all three would still
  // have been in use.
  macros->RemoveUselessParameterReferences(*refs);
  ASSERT_EQ(refs->Count(), 1);
  EXPECT_EQ(refs->Item(0)->Parameter(), u"C");
  macros->RemoveMacrosByType(PType::mpaty_Constant);
  EXPECT_EQ(macros->Count(), 0);
}

// One parameter of a macro with a value, formatted.
struct FormatCase {
  const char16_t* Name;
  TMacroType MacroType;
  PType Type;
  // The text put behind the @ of the reference; an empty one leaves the @ standing with nothing
  // after it.
  const char16_t* Format;
  const char16_t* Value;
  // Marks the value as below the detection limit independently of its sign: a flagged 0.5 is
  // expected to end up as the limit -0.5.
  bool FlaggedBelow;
  PState State;
  // With this set, a negative number is an ordinary value and is not read as a detection limit.
  bool NegativeAllowed;
  const char16_t* FieldType;
  bool EditExponent;
  // expected
  const char16_t* Final;
  PState FinalState;
  bool Below;
  // Keeps the limit in its negative form even where the final text is computed from it, and is 0
  // when the value is no limit.
  double BelowValue;
};

TEST_F(MacrosTest, ValuesAreFormattedByStateFormatAndMacroType) {
  constexpr auto N = TMacroType::mpmact_Numeric, T = TMacroType::mpmact_Text, C = TMacroType::mpmact_Condition;
  constexpr auto DT = PType::mpaty_DataType, REL = PType::mpaty_RelatedDataType, SYS = PType::mpaty_System;
  constexpr auto VAL = PState::mpast_RecordValue, EMPTY = PState::mpast_EmptyValue,
                 MISSING = PState::mpast_ParameterMissing, UNDEF = PState::mpast_undefined;
  // A negative value stands for a detection limit unless the field allows negatives or the
  // parameter is a system one. With B(0.5) the limit -0.5 becomes 0.5 * 0.5 = 0.25; without a
  // readable factor it stays -0.5. Numeric macros put negative numbers in round brackets, so that
  // the sign cannot collide with an operator before it. The values -99 and -999 count as missing,
  // which turns the state to empty and the number to 0. A default D(1,5) gets a decimal point for
  // a numeric field, but stays 1,5 for a text field.
  const FormatCase cases[] = {
      {u"limit times factor", N, DT, u"B(0.5)", u"-0.5", false, VAL, false, u"N", false, u"0.25", VAL, true, -0.5},
      {u"related limit times factor", N, REL, u"B(0.5)", u"-0.5", false, VAL, false, u"N", false, u"0.25", VAL, true, -0.5},
      {u"limit without factor", N, DT, u"B", u"-0.5", false, VAL, false, u"N", false, u"(-0.5)", VAL, true, -0.5},
      {u"unreadable factor", N, DT, u"B(x)", u"-0.5", false, VAL, false, u"N", false, u"(-0.5)", VAL, true, -0.5},
      {u"flagged below", N, DT, u"", u"0.5", true, VAL, false, u"N", false, u"(-0.5)", VAL, true, -0.5},
      {u"flagged below, text", T, DT, u"", u"0.5", true, VAL, false, u"N", false, u"<-0.5>", VAL, true, -0.5},
      {u"missing value -99", N, DT, u"B(0.5)", u"-99", false, VAL, false, u"N", false, u"0", EMPTY, false, 0},
      {u"missing value -999", T, DT, u"", u"-999", false, VAL, false, u"N", false, u"<0>", EMPTY, false, 0},
      {u"negative allowed", N, DT, u"B(0.5)", u"-0.5", false, VAL, true, u"N", false, u"(-0.5)", VAL, false, 0},
      {u"system value not a limit", N, SYS, u"B(0.5)", u"-0.5", false, VAL, false, u"N", false, u"(-0.5)", VAL, false, 0},
      {u"default with comma", N, DT, u"D(1,5)", u"", false, EMPTY, false, u"N", false, u"1.5", EMPTY, false, 0},
      {u"default of a text field", T, DT, u"D( 1,5 )", u"", false, EMPTY, false, u"C", false, u"<1,5>", EMPTY, false, 0},
      {u"default without brackets", N, DT, u"D", u"", false, EMPTY, false, u"N", false, u"", EMPTY, false, 0},
      {u"empty numeric", N, DT, u"", u"", false, EMPTY, false, u"N", false, u"0", EMPTY, false, 0},
      {u"empty text without before and after", T, DT, u"", u"", false, EMPTY, false, u"N", false, u"", EMPTY, false, 0},
      {u"text with before and after", T, DT, u"", u"7", false, VAL, false, u"N", false, u"<7>", VAL, false, 0},
      {u"related, its bracket is the date relation", T, REL, u"", u"7", false, VAL, false, u"N", false, u"<7", VAL, false, 0},
      {u"missing numeric", N, DT, u"", u"5", false, MISSING, false, u"N", false, u"0", MISSING, false, 0},
      {u"missing condition", C, DT, u"", u"5", false, MISSING, false, u"N", false, u"", MISSING, false, 0},
      {u"unresolved text", T, DT, u"", u"5", false, UNDEF, false, u"N", false, u"", UNDEF, false, 0},
      {u"exponent expanded", N, DT, u"", u"1.5E-3", false, VAL, true, u"N", true, u"0.0015", VAL, false, 0},
      {u"exponent kept", N, DT, u"", u"1.5E-3", false, VAL, true, u"N", false, u"1.5E-3", VAL, false, 0},
      {u"condition value plain", C, DT, u"", u"-3", false, VAL, true, u"N", false, u"-3", VAL, false, 0},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Name));
    // Several cases share a format and thus the same macro text. Without clearing, CheckAddMacro
    // would return the macro of an earlier case, with its old type and its old parameter.
    macros->Clear();
    // Every case carries < before and > after the name, so the final text shows whether they were
    // applied: a text macro gives <7>, a numeric one leaves them out.
    TSClass_Macro* m = macros->CheckAddMacro(u"$[<]X@" + String(c.Format) + u"[>]$", c.MacroType);
    m->PrepareMacroParameters();
    TSClass_MacroParameter* p = m->MacroParameters()->Item(0);
    p->SetParameterType(c.Type);
    p->ParameterDef()->SetField_Type(c.FieldType);
    p->ParameterDef()->SetMesParamNegativeAllowed(c.NegativeAllowed);
    p->ParameterDef()->SetEditExponent(c.EditExponent);
    p->SetRecordValueFromValue(c.Value, c.FlaggedBelow);
    // The state is set after the value because storing a value may already determine it; in the
    // other order the state wanted by the case could be lost.
    p->SetParameterState(c.State);
    macros->FormatValues();
    EXPECT_EQ(p->FinalValue(), c.Final);
    EXPECT_EQ(p->ParameterState(), c.FinalState);
    EXPECT_EQ(p->BelowDetectionLimit(), c.Below);
    EXPECT_DOUBLE_EQ(p->BelowDetectionValue(), c.BelowValue);
  }
}

TEST_F(MacrosTest, DictionaryRecodingTakesTheNormTextOrOnePart) {
  AddDictionaryClasses();
  // The service table is global, and the lambda below captures the local dictionary by reference.
  // The copy is put back at the end of the test, so no later test calls into a dictionary that is
  // gone.
  const TModelServices saved = ModelServices();
  auto dictionary = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  dictionary->GetCodes()->AddCode(u"K3")->SetDefaultNormText(u"1,5|2,5|3,5");
  dictionary->GetCodes()->AddCode(u"K1")->SetDefaultNormText(u"7,25");
  dictionary->REFRESH_CodesRuntimes();
  ModelServices().GetDictionary = [&](const String& d) -> TS_Stavix* {
    return d == u"KLASS" ? dictionary.get() : nullptr;
  };
  // Parts of a norm text are separated by | and counted from 1, so R(2) on 1,5|2,5|3,5 gives 2.5.
  // An unreadable number, or R alone, gives the whole text. A norm text with a single part is
  // returned whatever part is asked for, as K1 with R(2) shows, whereas a number beyond several
  // parts gives an empty text. Constants keep their code because recoding does not apply to them.
  struct {
    const char16_t* Code;
    const char16_t* Format;
    PType Type;
    const char16_t* Final;
  } const cases[] = {
      {u"K3", u"R(2)", PType::mpaty_DataType, u"2.5"},
      {u"K3", u"R(4)", PType::mpaty_DataType, u""},  // fewer parts
      {u"K3", u"R(x)", PType::mpaty_DataType, u"1.5|2.5|3.5"},
      {u"K3", u"R", PType::mpaty_RecordStructure, u"1.5|2.5|3.5"},
      {u"K1", u"R(2)", PType::mpaty_StavixObject, u"7.25"},
      {u"K1", u"", PType::mpaty_DataType, u"K1"},  // without the format letter
      {u"K1", u"R", PType::mpaty_Constant, u"K1"},
      {u"ZZ", u"R", PType::mpaty_DataType, u""},  // unknown code
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.Code) + u" " + c.Format));
    macros->Clear();
    TSClass_Macro* m = macros->CheckAddMacro(u"$X@" + String(c.Format) + u"$", TMacroType::mpmact_Text);
    m->PrepareMacroParameters();
    TSClass_MacroParameter* p = m->MacroParameters()->Item(0);
    p->SetParameterType(c.Type);
    p->ParameterDef()->SetField_Type(u"C");
    p->ParameterDef()->SetField_Dic(u"KLASS");
    p->RecordValueFromString(c.Code);
    p->FormatValue();
    EXPECT_EQ(p->FinalValue(), c.Final);
  }
  ModelServices() = saved;
}

TEST_F(MacrosTest, DetectionLimitSummaries) {
  auto list = TS_Stavix::CreateRoot<TSClass_MacroParameters>();
  // The empty list is the edge case: it counts as holding only limits, and both extremes are 0.
  EXPECT_TRUE(list->HasOnlyDetectionLimits());
  EXPECT_EQ(list->GetMinBelowDetectionValue(), 0);
  EXPECT_EQ(list->GetMaxBelowDetectionValue(), 0);
  // No macro text is scanned here, so the format has to be parsed explicitly after it is set;
  // FormatValues would otherwise work without the factor in B(0.5).
  auto add = [&](const char16_t* value, const char16_t* format) {
    TSClass_MacroParameter* p = list->AddParameter();
    p->SetParameterType(PType::mpaty_DataType);
    p->SetFormat(format);
    p->ParseFormatSettings();
    p->SetRecordValueFromValue(value, false);
    return p;
  };
  add(u"-0.5", u"");
  add(u"-2", u"");
  list->FormatValues();
  EXPECT_TRUE(list->HasOnlyDetectionLimits());
  // The comparison is signed, not by size: of -0.5 and -2 the maximum is -0.5 and the minimum is
  // -2.
  EXPECT_DOUBLE_EQ(list->GetMaxBelowDetectionValue(), -0.5);
  EXPECT_DOUBLE_EQ(list->GetMinBelowDetectionValue(), -2);
  // a limit turned into a value by its format is a real value and no limit
  TSClass_MacroParameter* computed = add(u"-4", u"B(0.5)");
  list->FormatValues();
  EXPECT_EQ(computed->FinalValue(), u"2");
  EXPECT_FALSE(list->HasOnlyDetectionLimits());
  // The computed parameter came from -4, yet the minimum stays at -2, so a limit replaced by 4 *
  // 0.5 = 2 no longer takes part in the extremes.
  EXPECT_DOUBLE_EQ(list->GetMinBelowDetectionValue(), -2);
  EXPECT_TRUE(list->HasParametersFormat(PFormat::mpfmt_CalcDetectionLimit));
  list->RemoveParametersByState(PState::mpast_RecordValue);
  EXPECT_EQ(list->Count(), 0);
}

TEST_F(MacrosTest, FinalTextsOfNumericTextAndConditionMacros) {
  TSClass_Macro* n = macros->CheckAddMacro(u"$A:X$*2+$A:X$/$B:Y$", TMacroType::mpmact_Numeric);
  TSClass_Macro* t = macros->CheckAddMacro(u"\u00A7T>Value $A:X$, $B:Y$", TMacroType::mpmact_Text);
  TSClass_Macro* c = macros->CheckAddMacro(u"$CHE:NO3$>50 AND $A:X$<>''", TMacroType::mpmact_Condition);
  for (TSClass_Macro* m : {n, t, c}) m->PrepareMacroParameters();
  // values handed over from resolved references
  auto x = TS_Stavix::CreateRoot<TSClass_MacroParameter>();
  // The lower-case spelling is deliberate in its effect: the value must still reach $A:X$ in all
  // three macros.
  x->SetParameter(u"a:x");
  x->SetParameterType(PType::mpaty_Constant);
  x->RecordValueFromString(u"1,5");
  auto y = TS_Stavix::CreateRoot<TSClass_MacroParameter>();
  y->SetParameter(u"B:Y");
  y->SetParameterType(PType::mpaty_Constant);
  y->RecordValueFromString(u"-2");
  auto no3 = TS_Stavix::CreateRoot<TSClass_MacroParameter>();
  no3->SetParameter(u"CHE:NO3");
  no3->ParameterDef()->SetField_Type(u"N");
  no3->SetParameterType(PType::mpaty_Constant);
  no3->RecordValueFromString(u"60");
  for (auto* p : {x.get(), y.get(), no3.get()}) {
    // Each resolved parameter is offered to the whole list, first its type and field definition,
    // then its value. That is how the field type N set on CHE:NO3 reaches the selection field
    // checked further down.
    macros->SetParsingInfo(*p);
    macros->SetValueInfo(*p);
  }
  macros->FormatValues();
  macros->BuildFinalMacros();
  // The reference $A:X$ is one parameter but is replaced at both places. The final text keeps the
  // decimal comma, the calculation text has a point, and -2 is put in brackets so that it can
  // follow the division sign.
  EXPECT_EQ(n->FinalMacro(), u"1,5*2+1,5/(-2)");
  EXPECT_EQ(n->CalculationMacro(), u"1.5*2+1.5/(-2)");
  EXPECT_EQ(t->CalculationMacro(), u"Value 1,5, -2");
  // A condition keeps references instead of values. Each becomes FLD, a running number from 0 and
  // the parameter name, and the value goes into the selection record at that same number: FLD0
  // holds 60 and FLD1 holds 1,5.
  EXPECT_EQ(c->FinalMacro(), u"$FLD0#CHE:NO3$>50 AND $FLD1#A:X$<>''");
  ASSERT_EQ(c->SelectionFieldDefs()->Count(), 2);
  EXPECT_EQ(c->SelectionFieldDefs()->Field(0)->Field_Name(), u"FLD0#CHE:NO3");
  EXPECT_EQ(c->SelectionFieldDefs()->Field(0)->Field_Type(), u"N");
  EXPECT_EQ(c->SelectionRecord()->GetValue(0), u"60");
  EXPECT_EQ(c->SelectionRecord()->GetValue(1), u"1,5");
  // a second build starts from empty selection fields
  c->BuildFinalMacro();
  EXPECT_EQ(c->SelectionFieldDefs()->Count(), 2);

  macros->ResetValueInfo();
  EXPECT_EQ(n->MacroParameters()->Item(0)->ParameterState(), PState::mpast_undefined);
}

TEST_F(MacrosTest, StatisticNames) {
  auto p = TS_Stavix::CreateRoot<TSClass_MacroParameter>();
  struct {
    const char16_t* Name;
    TMacroStatisticType Expected;
  } const cases[] = {{u"min", TMacroStatisticType::mpstat_Min},
                     {u"VarianceCoeff", TMacroStatisticType::mpstat_VarianceCoeff},
                     {u"COUNT", TMacroStatisticType::mpstat_Count},
                     {u"MEDIAN", TMacroStatisticType::mpstat_Count}};  // unknown: unchanged
  // All cases share one parameter, so their order matters: the unknown name MEDIAN is expected to
  // leave the count set by the case before it. The names match regardless of letter case.
  for (const auto& c : cases) {
    p->DetectStatisticType(c.Name);
    EXPECT_EQ(p->StatisticType(), c.Expected);
  }
}

}  // namespace
