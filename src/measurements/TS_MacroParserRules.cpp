// Plausibility rules on one measurement record: each rule's condition macro
// is resolved by the parser's passes, tested with the record-condition
// evaluator against the macro's selection record, and a failed rule adds its
// message to the record's validity message. Read-only rules tell whether a
// record may be changed.
#include <exception>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ValidInfo.h"
#include "dictionaries/StavixSelections.h"
#include "measurements/TS_MacroParser.h"
#include "measurements/TS_Plausibilities.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {

namespace {

// The busy state of the running request: rule evaluations may nest (a
// formula condition inside a formula run), so it is a depth.
thread_local int ruleEvaluationBusyDepth = 0;

// Raises the depth for the lifetime of one evaluation. The destructor lowers it again even when an
// exception leaves the scope; copying is deleted because a copy would lower the depth without
// having raised it.
class RuleEvaluationBusy {
 public:
  RuleEvaluationBusy() { ++ruleEvaluationBusyDepth; }
  ~RuleEvaluationBusy() { --ruleEvaluationBusyDepth; }
  RuleEvaluationBusy(const RuleEvaluationBusy&) = delete;
  RuleEvaluationBusy& operator=(const RuleEvaluationBusy&) = delete;
};

// The field named in square brackets in a rule's name; empty without one.
String RuleDestinationFieldName(const String& ruleName) {
  // A rule named "Check [PH]" gives open = 6 and close = 9, so substr(7, 2) returns "PH".
  const size_t open = ruleName.find(u'[');
  if (open == String::npos) return String();
  // The search starts behind the opening bracket, so a "]" earlier in the name is not taken as its
  // partner.
  const size_t close = ruleName.find(u']', open + 1);
  if (close == String::npos) return String();
  return ruleName.substr(open + 1, close - open - 1);
}

}  // namespace

// The depth is thread-local, so the answer covers evaluations on the calling thread only.
bool MacroParserBusy() { return ruleEvaluationBusyDepth > 0; }

void TSClass_MacroParser::InitializePlausibilities(const TSClass_Plausibilities& sourcePlausibilities,
                                                   TPlausiTypes plausiTypes) {
  // Whatever the parser held before is dropped; a caller that passes in a shared parser loses its
  // earlier rules.
  Clear();
  ruleMessageMacros_.clear();
  TSClass_Plausibilities* rules = Plausibilities();
  for (int i = 0; i < sourcePlausibilities.Count(); ++i) {
    const TSClass_Plausibility& source = *sourcePlausibilities.Rule(i);
    if (!source.PlausiEnabled() || !(plausiTypes & PlausiTypes(source.GetPlausiType()))) continue;
    // The parser works on a copy because the verdict, state and built message are written into the
    // rule, while the source rules stay unchanged.
    auto* rule = static_cast<TSClass_Plausibility*>(rules->AddClassCopyToCollection(source));
    rule->DestFieldIndex = -1;
    rule->IsPlausible = true;
    rule->PlausiState = TPlausiState::pstate_notCalculated;
    // CalculateRecordPlausibilities overwrites the rule's message with the built text, so the
    // original is kept here under the same index as the rule.
    ruleMessageMacros_.push_back(rule->MessageMacro());
    // Rules with the same formula text share one macro, because CheckAddMacro returns an existing
    // one.
    Macros()->CheckAddMacro(rule->Formula(), TMacroType::mpmact_Condition);
    // As a numeric macro, a message shows "0" for an empty value without a default and puts a
    // negative value in brackets.
    Macros()->CheckAddMacro(rule->MessageMacro(), TMacroType::mpmact_Numeric);
  }
  if (rules->Count() > 0) CollectParameterReferences();
}

void TSClass_MacroParser::InitializeSinglePlausibility(const String& singlePlausibility) {
  TSClass_Plausibility* rule = Plausibilities()->AddRule();
  rule->SetPlausiMode(TPlausiMode::pm_Plausible);
  rule->SetPlausiEnabled(true);
  rule->SetFormula(singlePlausibility);
  // Brings the list to the length it must have before the new rule, padding with empty texts if
  // needed, so that the push_back lands at index Count() - 1.
  ruleMessageMacros_.resize(size_t(Plausibilities()->Count() - 1));
  ruleMessageMacros_.push_back(rule->MessageMacro());
  Macros()->CheckAddMacro(singlePlausibility, TMacroType::mpmact_Condition);
  CollectParameterReferences();
}

// Resolves the references in several passes, builds the final macros once, then judges the rules
// one by one. With no rules or no parent table it returns before changing a rule state.
void TSClass_MacroParser::CalculateRecordPlausibilities(TSClass_Record& record,
                                                        TPlausibilityCalculationOptions options) {
  TSClass_Plausibilities* rules = Plausibilities();
  TSClass_Table* table = record.ParentTable();
  if (rules->Count() == 0 || !table) return;
  // Held until the method returns, so MacroParserBusy() is true for code called from the passes
  // and the condition tests.
  RuleEvaluationBusy busy;
  const bool dropEmpty =
      options & PlausibilityCalculationOption(TPlausibilityCalculationOption::tplclcopt_DontCalcEmptyParameters);
  auto removeEmpty = [&] {
    if (dropEmpty) RemoveParametersByState(TMacroParameterState::mpast_EmptyValue);
  };
  ParseDataTypeParameters(false);
  RemoveParametersByState(TMacroParameterState::mpast_ParameterMissing);
  SetDataTypeValues(record, false);
  removeEmpty();
  ParseDataTypeParameters(true);
  RemoveParametersByState(TMacroParameterState::mpast_ParameterMissing);
  SetDataTypeValues(record, true);
  removeEmpty();
  ParseObjectParameters(record.TableStructure(), record.GetValue(0), &record);
  RemoveParametersByState(TMacroParameterState::mpast_ParameterMissing);
  ParseRecordStructureParameters(*table->FieldDefs());
  RemoveParametersByState(TMacroParameterState::mpast_ParameterMissing);
  SetRecordStructureValues(record);
  // A type still undefined after the last pass means that no pass has resolved the reference.
  RemoveParametersByType(TMacroParameterType::mpaty_undefined);
  removeEmpty();

  // Formatting must come first: it computes the final values that BuildFinalMacros puts into the
  // texts and selection records.
  Macros()->FormatValues();
  Macros()->BuildFinalMacros();

  ruleMessageMacros_.resize(size_t(rules->Count()));
  for (int i = 0; i < rules->Count(); ++i) {
    TSClass_Plausibility& rule = *rules->Rule(i);
    // The parser can be run on one record after another, so the state of the previous record must
    // not survive.
    rule.PlausiState = TPlausiState::pstate_notCalculated;
    const TSClass_Macro* condition = Macros()->FindMacro(rule.Formula());
    // A rule whose condition has no macro in the list stays not calculated, and
    // SetPlausibilityValidInfo then passes over it.
    if (!condition) continue;
    try {
      // The condition is prepared and tested here so that a condition that
      // cannot be evaluated raises instead of reading as false.
      String prepared, formulaText;
      int_OpParams params;
      // Commas in the condition text become points, so a constant written 1,5 is read as 1.5.
      PrepareOpParams(condition->SelectionFieldDefs(), TStavixFieldType::stavft_Unknown,
                      Ext_Str::ReplaceChar(condition->FinalMacro(), u',', u'.'), prepared, params);
      bool fieldMissing = false;
      const bool conditionTrue = EvaluateOpParams(prepared, params, condition->SelectionRecord(), u'_', u'%',
                                                  fieldMissing, true, false, formulaText, String());
      // The truth of the condition is not yet the verdict; the rule itself turns one into the
      // other.
      rule.IsPlausible = rule.IsPlausibleCondition(conditionTrue);
      // Set last, so that an exception in the steps above cannot leave the rule marked as
      // calculated.
      rule.PlausiState = TPlausiState::pstate_Calculated;
    } catch (const std::exception&) {
      // The exception ends here, so one condition that cannot be evaluated does not stop the
      // remaining rules.
      rule.PlausiState = TPlausiState::pstate_CalcException;
    }
    // The message is built from the rule's own text for every record.
    const String& messageMacro = ruleMessageMacros_[size_t(i)];
    if (const TSClass_Macro* message = Macros()->FindMacro(messageMacro))
      rule.SetMessageMacro(message->FinalMacro());
    else
      rule.SetMessageMacro(messageMacro);
    const String fieldName = RuleDestinationFieldName(rule.Name());
    // Without a bracketed name the index keeps its value, which is -1 after
    // InitializePlausibilities.
    if (!fieldName.empty()) rule.DestFieldIndex = table->FieldDefs()->FindFieldIndex(fieldName);
  }
}

// Reports failed rules only. IsValid is set to false on a failure but never to true, so without a
// failure the caller's value stands.
void TSClass_MacroParser::SetPlausibilityValidInfo(TTS_ValidInfo& validInfo) const {
  validInfo.ErrorMessage.clear();
  String messages;
  bool any = false;
  const TSClass_Plausibilities* rules = Plausibilities();
  for (int i = 0; i < rules->Count(); ++i) {
    const TSClass_Plausibility& rule = *rules->Rule(i);
    if (rule.PlausiState != TPlausiState::pstate_Calculated || rule.IsPlausible) continue;
    if (any) messages += u"\r\n\r\n";
    messages += rule.MessageMacro();
    // Messages add up, but the field index is overwritten: if rules for fields 3 and 5 fail in
    // that order, both texts appear and the index is 5.
    validInfo.InFieldIndex = rule.DestFieldIndex;
    any = true;
  }
  if (!any) return;
  validInfo.ErrorMessage = GetMessage(7491) + u"\r\n\r\n" + messages;
  validInfo.IsValid = false;
}

bool TSClass_MacroParser::HasPlausibleReadOnlyCondition() const {
  const TSClass_Plausibilities* rules = Plausibilities();
  for (int i = 0; i < rules->Count(); ++i) {
    const TSClass_Plausibility& rule = *rules->Rule(i);
    if (rule.GetPlausiType() == TPlausiType::pt_RecordReadOnly && rule.RecordConditionTrue()) return true;
  }
  return false;
}

// The answer is stored in the record, so the rules run once until RecordReadOnlyType is set back
// to not calculated.
bool MacroParserRecordHasReadOnlyCondition(TSClass_MacroParser& parser, const TSClass_Plausibilities* systemRules,
                                           TSClass_Record& record) {
  if (record.RecordReadOnlyType != TRecordReadOnlyType::rroyt_NotCalculated)
    return record.RecordReadOnlyType == TRecordReadOnlyType::rroyt_ReadOnlyConditionTrue;
  // Stored before the rules run, so both early returns below leave a finished answer, and a nested
  // query on this record gets false instead of starting the rules again.
  record.RecordReadOnlyType = TRecordReadOnlyType::rroyt_ReadOnlyConditionFalse;
  if (!systemRules || !systemRules->HasReadOnlyConditions()) return false;
  parser.InitializePlausibilities(*systemRules, PlausiTypes(TPlausiType::pt_RecordReadOnly));
  parser.CalculateRecordPlausibilities(record, 0);
  if (!parser.HasPlausibleReadOnlyCondition()) return false;
  record.RecordReadOnlyType = TRecordReadOnlyType::rroyt_ReadOnlyConditionTrue;
  return true;
}

}  // namespace stavix
