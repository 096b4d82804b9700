// Plausibility rules on measurement records: the outcome of single rules,
// the validity message of failed rules, the choice of rules by kind, the
// read-only test once per record and the busy state around an evaluation.
#include <gtest/gtest.h>

#include <stdexcept>

#include "MacroParserFixture.h"
#include "core/StavixMessages.h"
#include "core/TS_ValidInfo.h"
#include "measurements/TS_Plausibilities.h"

using namespace stavix;
using namespace stavix::test;

namespace {

using PState = TPlausiState;

// Prepares plausibility rules in a parser, evaluates them on single records and checks the state
// and result each rule is left with. A test fills the rule list with AddRule or gives one
// condition as text; the parser takes up the chosen rules, and CalculateRecordPlausibilities then
// works on the parser's own list. Validity messages and the read-only answer are read from that
// last evaluation, so the order is prepare, calculate, ask. The rule list and the parser belong to
// the fixture and start fresh for each test.
class MacroParserRulesTest : public MacroParserTest {
 protected:
  void SetUp() override {
    MacroParserTest::SetUp();
    // The rules are evaluated here without the helpers that take a data type as argument, so the
    // parser must be told that its records are of type AAA.
    parser->SetDataTypeDescriptor(u"AAA");
  }
  // The defaults describe the common case, an enabled error rule that is violated when its
  // condition is false. The list keeps the rule; the returned pointer is only for further changes.
  TSClass_Plausibility* AddRule(const String& name, const String& condition, const String& message,
                                TPlausiType type = TPlausiType::pt_Error, bool enabled = true,
                                TPlausiMode mode = TPlausiMode::pm_Plausible) {
    TSClass_Plausibility* rule = rules->AddRule();
    rule->SetName(name);
    rule->SetFormula(condition);
    rule->SetMessageMacro(message);
    rule->SetPlausiType(type);
    rule->SetPlausiEnabled(enabled);
    rule->SetPlausiMode(mode);
    return rule;
  }
  StavixPtr<TSClass_Plausibilities> rules = TS_Stavix::CreateRoot<TSClass_Plausibilities>();
};

// Each case prepares a single rule from its condition text and evaluates it on the same AAA
// record, which has PH 7, an empty LF and a BBB record of the same date beside it.
TEST_F(MacroParserRulesTest, SingleRulesOnARecord) {
  TSClass_Record* r = Add(u"AAA", kInv, 1, u"10.01.2024", u"", {{u"PH", u"7"}});
  r->SetValue(3, u"Sample A");
  Add(u"BBB", kInv, 2, u"10.01.2024", u"", {{u"X", u"3"}});
  const auto dontCalcEmpty =
      PlausibilityCalculationOption(TPlausibilityCalculationOption::tplclcopt_DontCalcEmptyParameters);
  struct {
    const char16_t* Condition;
    // With pm_UnPlausible the condition describes the bad case: PH 7 makes "> 8" false, so the
    // record counts as plausible.
    TPlausiMode Mode;
    TPlausibilityCalculationOptions Options;
    PState State;
    bool Plausible;
  } const cases[] = {
      {u"$AAA:PH$ > 6", TPlausiMode::pm_Plausible, 0, PState::pstate_Calculated, true},
      {u"$AAA:PH$ > 8", TPlausiMode::pm_Plausible, 0, PState::pstate_Calculated, false},
      {u"$AAA:PH$ > 8", TPlausiMode::pm_UnPlausible, 0, PState::pstate_Calculated, true},
      {u"$AAA:PH$ > 6,5", TPlausiMode::pm_Plausible, 0, PState::pstate_Calculated, true},
      {u"$PH$ < 5", TPlausiMode::pm_Plausible, 0, PState::pstate_Calculated, false},
      {u"$BBB:X$ = 3", TPlausiMode::pm_Plausible, 0, PState::pstate_Calculated, true},
      {u"$MAX>AAA:PH$ = 7", TPlausiMode::pm_Plausible, 0, PState::pstate_Calculated, true},
      {u"$SMPNAME$ LIKE 'sam_le%'", TPlausiMode::pm_Plausible, 0, PState::pstate_Calculated, true},
      {u"$AAA:LF$ = 0", TPlausiMode::pm_Plausible, 0, PState::pstate_Calculated, true},
      // an empty parameter with the option, an unknown field or data type, no reference at all
      {u"$AAA:LF$ = 0", TPlausiMode::pm_Plausible, dontCalcEmpty, PState::pstate_notCalculated, true},
      {u"$AAA:NOPE$ > 1", TPlausiMode::pm_Plausible, 0, PState::pstate_notCalculated, true},
      {u"$CCC:PH$ > 1", TPlausiMode::pm_Plausible, 0, PState::pstate_notCalculated, true},
      {u"$NOSUCH$ > 1", TPlausiMode::pm_Plausible, 0, PState::pstate_notCalculated, true},
      {u"$AAA:PH$ > (", TPlausiMode::pm_Plausible, 0, PState::pstate_CalcException, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Condition));
    // The rule of the previous case has to go first, as Rule(0) below must be the one just
    // prepared.
    parser->Clear();
    parser->InitializeSinglePlausibility(c.Condition);
    TSClass_Plausibility* rule = parser->Plausibilities()->Rule(0);
    // A rule made from bare text gets its mode here, before the calculation that uses it.
    rule->SetPlausiMode(c.Mode);
    parser->CalculateRecordPlausibilities(*r, c.Options);
    EXPECT_EQ(rule->PlausiState, c.State);
    // IsPlausible has a meaning only for a calculated rule; the true in the other rows of the
    // table is not compared.
    if (c.State == PState::pstate_Calculated) {
      EXPECT_EQ(rule->IsPlausible, c.Plausible);
    }
  }
  // a record without a table is not evaluated
  auto loose = TS_Stavix::CreateRoot<TSClass_Record>();
  parser->Clear();
  parser->InitializeSinglePlausibility(u"$PH$ > 1");
  parser->CalculateRecordPlausibilities(*loose, 0);
  EXPECT_EQ(parser->Plausibilities()->Rule(0)->PlausiState, PState::pstate_notCalculated);
}

// Three error rules run on three records with one preparation. The second rule names an unknown
// field and must add no message, while the message rule would fail on each record and must not be
// taken up at all.
TEST_F(MacroParserRulesTest, FailedRulesMakeTheValidityMessage) {
  TSClass_Record* first = Add(u"AAA", kInv, 1, u"", u"", {{u"PH", u"12"}, {u"LF", u"2000"}});
  TSClass_Record* second = Add(u"AAA", kInv, 2, u"", u"", {{u"PH", u"13"}, {u"LF", u"3000"}});
  TSClass_Record* good = Add(u"AAA", kInv, 3, u"", u"", {{u"PH", u"7"}, {u"LF", u"500"}});
  AddRule(u"pH [PH]", u"$AAA:PH$ <= 9", u"pH $AAA:PH$ above 9");
  AddRule(u"unknown", u"$AAA:NOPE$ > 0", u"never shown");
  AddRule(u"conductivity [LF]", u"$AAA:LF$ < 1000", u"LF $AAA:LF$ too high");
  AddRule(u"message only", u"$AAA:PH$ < 0", u"not an error", TPlausiType::pt_Message);
  // Only the error rules are copied, so index 1 below is the rule with the unknown field.
  parser->InitializePlausibilities(*rules, PlausiTypes(TPlausiType::pt_Error));
  ASSERT_EQ(parser->Plausibilities()->Count(), 3);

  const String heading = GetMessage(7491);
  // An empty heading would let the comparison below pass without showing that a heading is put in
  // front.
  ASSERT_FALSE(heading.empty());
  struct {
    TSClass_Record* Record;
    const char16_t* Messages;
    // Both the PH and the LF rule fail for the first two records, and the expected index is that
    // of LF, the later of the two failed rules. Without a failed rule it is -1.
    int Field;
  } const cases[] = {
      {first, u"pH 12 above 9\r\n\r\nLF 2000 too high", Field(u"AAA", u"LF")},
      // the next record's messages hold its own values
      {second, u"pH 13 above 9\r\n\r\nLF 3000 too high", Field(u"AAA", u"LF")},
      {good, nullptr, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Record->GetValue(2)));
    parser->CalculateRecordPlausibilities(*c.Record, 0);
    EXPECT_EQ(parser->Plausibilities()->Rule(1)->PlausiState, PState::pstate_notCalculated);
    TTS_ValidInfo info;
    // The text set beforehand proves that the message is replaced and not appended to, and that a
    // valid record clears it.
    info.ErrorMessage = u"left over";
    parser->SetPlausibilityValidInfo(info);
    EXPECT_EQ(info.InFieldIndex, c.Field);
    if (c.Messages) {
      // Heading and messages are joined by one blank line each, in the order of the rules.
      EXPECT_EQ(info.ErrorMessage, heading + u"\r\n\r\n" + c.Messages);
      EXPECT_FALSE(info.IsValid);
    } else {
      EXPECT_EQ(info.ErrorMessage, u"");
      EXPECT_TRUE(info.IsValid);
    }
  }
}

// Types is a set of kinds: a rule is taken up when its kind is in the set and it is enabled. An
// empty set takes none.
TEST_F(MacroParserRulesTest, RulesAreChosenByKindAndEnabling) {
  AddRule(u"error", u"$PH$ > 0", u"e");
  AddRule(u"disabled", u"$PH$ > 0", u"d", TPlausiType::pt_Error, false);
  AddRule(u"message", u"$PH$ > 0", u"m", TPlausiType::pt_Message);
  AddRule(u"read-only", u"$PH$ > 0", u"r", TPlausiType::pt_RecordReadOnly);
  struct {
    TPlausiTypes Types;
    std::vector<String> Names;
  } const cases[] = {
      {PlausiTypes(TPlausiType::pt_Error), {u"error"}},
      {TPlausiTypes(PlausiTypes(TPlausiType::pt_Message) | PlausiTypes(TPlausiType::pt_RecordReadOnly)),
       {u"message", u"read-only"}},
      {0, {}},
  };
  for (const auto& c : cases) {
    // No Clear is needed between the cases, because each preparation replaces the rules of the one
    // before; otherwise the names would pile up.
    parser->InitializePlausibilities(*rules, c.Types);
    std::vector<String> names;
    for (int i = 0; i < parser->Plausibilities()->Count(); ++i) names.push_back(parser->Plausibilities()->Rule(i)->Name());
    EXPECT_EQ(names, c.Names);
  }
  // the source rules stay as they were
  EXPECT_EQ(rules->Count(), 4);
  EXPECT_EQ(rules->Rule(0)->PlausiState, PState::pstate_notCalculated);
}

TEST_F(MacroParserRulesTest, ReadOnlyConditionIsEvaluatedOncePerRecord) {
  // a record is read-only once a value of BBB is stored for its sample date
  AddRule(u"locked", u"$BBB:X$ = 0", u"locked", TPlausiType::pt_RecordReadOnly, true, TPlausiMode::pm_Plausible);
  AddRule(u"error", u"$PH$ > 100", u"e");
  int reads = 0;
  // Counts the loads of related data, which shows whether a condition was really evaluated. The
  // lambda refers to a local variable and must not be called after this test body has ended.
  parser->OnGetDataTypeData = [&](TSClass_MacroParser&, const String&, const String& related) -> IMesdataDataType* {
    ++reads;
    auto it = loaded.find(related);
    return it == loaded.end() ? nullptr : &it->second;
  };
  // X is 1 on 10.01.2024, so "X = 0" fails for the record of that date and makes it read-only. The
  // record of 11.01.2024 finds no BBB sample and stays open. The error rule fails for both, with
  // PH 7 against 100, and must have no influence.
  Add(u"BBB", kInv, 10, u"10.01.2024", u"", {{u"X", u"1"}});
  TSClass_Record* locked = Add(u"AAA", kInv, 1, u"10.01.2024", u"", {{u"PH", u"7"}});
  TSClass_Record* open = Add(u"AAA", kInv, 2, u"11.01.2024", u"", {{u"PH", u"7"}});
  struct {
    TSClass_Record* Record;
    bool ReadOnly;
  } const cases[] = {{locked, true}, {open, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Record->GetValue(2)));
    reads = 0;
    EXPECT_EQ(MacroParserRecordHasReadOnlyCondition(*parser, rules.get(), *c.Record), c.ReadOnly);
    // One load per record: only the read-only rule refers to BBB.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(parser->HasPlausibleReadOnlyCondition(), c.ReadOnly);
    // asked again: the kept answer, nothing evaluated
    EXPECT_EQ(MacroParserRecordHasReadOnlyCondition(*parser, rules.get(), *c.Record), c.ReadOnly);
    EXPECT_EQ(reads, 1);
    // The answer is kept in the record itself, which is why the second question above needed no
    // further load.
    EXPECT_EQ(c.Record->RecordReadOnlyType, c.ReadOnly ? TRecordReadOnlyType::rroyt_ReadOnlyConditionTrue
                                                        : TRecordReadOnlyType::rroyt_ReadOnlyConditionFalse);
  }
  // no system data type, or no read-only rule: not read-only, and kept so
  TSClass_Record* fresh = Add(u"AAA", kInv, 3, u"10.01.2024", u"", {});
  EXPECT_FALSE(MacroParserRecordHasReadOnlyCondition(*parser, nullptr, *fresh));
  EXPECT_EQ(fresh->RecordReadOnlyType, TRecordReadOnlyType::rroyt_ReadOnlyConditionFalse);
  // With its only read-only rule disabled the list has nothing to evaluate.
  rules->Rule(0)->SetPlausiEnabled(false);
  // A new record is needed, since the earlier ones already hold their answer. Its date is that of
  // the BBB sample, so an enabled rule would have locked it.
  TSClass_Record* other = Add(u"AAA", kInv, 4, u"10.01.2024", u"", {});
  reads = 0;
  EXPECT_FALSE(MacroParserRecordHasReadOnlyCondition(*parser, rules.get(), *other));
  EXPECT_EQ(reads, 0);
}

// The callback for related data runs in the middle of an evaluation and is therefore the place to
// observe the busy state. The condition must refer to another data type than AAA, or the callback
// would not be reached.
TEST_F(MacroParserRulesTest, BusyWhileRulesAreEvaluated) {
  TSClass_Record* r = Add(u"AAA", kInv, 1, u"10.01.2024", u"", {{u"PH", u"7"}});
  bool busyInside = false;
  bool fail = false;
  parser->OnGetDataTypeData = [&](TSClass_MacroParser&, const String&, const String&) -> IMesdataDataType* {
    busyInside = MacroParserBusy();
    if (fail) throw std::runtime_error("load failed");
    return nullptr;
  };
  parser->InitializeSinglePlausibility(u"$BBB:X$ = 0");
  EXPECT_FALSE(MacroParserBusy());
  parser->CalculateRecordPlausibilities(*r, 0);
  EXPECT_TRUE(busyInside);
  EXPECT_FALSE(MacroParserBusy());
  // The second run uses the same prepared rule, but the load now throws. The exception has to
  // reach the caller, and the busy state must still be taken back.
  fail = true;
  EXPECT_THROW(parser->CalculateRecordPlausibilities(*r, 0), std::runtime_error);
  EXPECT_FALSE(MacroParserBusy());
}

// Evaluation changes the prepared rules: one that is dropped for an empty parameter is not tried
// again on the next record.
TEST_F(MacroParserRulesTest, ADroppedRuleStaysDroppedUntilPreparedAgain) {
  TSClass_Record* empty = Add(u"AAA", kInv, 1, u"", u"", {});
  TSClass_Record* filled = Add(u"AAA", kInv, 2, u"", u"", {{u"LF", u"5"}});
  AddRule(u"lf", u"$AAA:LF$ < 1", u"LF too high");
  const auto dontCalcEmpty =
      PlausibilityCalculationOption(TPlausibilityCalculationOption::tplclcopt_DontCalcEmptyParameters);
  parser->InitializePlausibilities(*rules, PlausiTypes(TPlausiType::pt_Error));
  parser->CalculateRecordPlausibilities(*empty, dontCalcEmpty);
  // LF is 5 here and would violate "< 1", but the rule was already dropped on the empty record.
  parser->CalculateRecordPlausibilities(*filled, dontCalcEmpty);
  EXPECT_EQ(parser->Plausibilities()->Rule(0)->PlausiState, PState::pstate_notCalculated);
  // Preparing again copies the rule afresh from the list, and the same record now fails it.
  parser->InitializePlausibilities(*rules, PlausiTypes(TPlausiType::pt_Error));
  parser->CalculateRecordPlausibilities(*filled, dontCalcEmpty);
  EXPECT_EQ(parser->Plausibilities()->Rule(0)->PlausiState, PState::pstate_Calculated);
  EXPECT_FALSE(parser->Plausibilities()->Rule(0)->IsPlausible);
}

}  // namespace
