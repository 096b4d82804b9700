/*
 * Checks the records of a table against a list of rules by turning everything a rule needs into
 * ordinary fields. The variables of all rules are collected, fields for shifted variables and for
 * rule results are added, neighbouring values are copied in, and then each rule can be evaluated
 * by looking at one record alone. The steps build on each other: FAllMacroVariables must be
 * current before PrepareFields and FillShiftedValues, and PrepareFields must have set each
 * DestFieldIndex before rules are evaluated or records filtered. The single-record path shares
 * these steps but deletes no records.
 */
#include "reports/TS_PlausiCalculator.h"

#include <algorithm>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "core/TS_StavixTree.h"
#include "dictionaries/StavixSelections.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_PlausiCalculator, TS_Stavix)

namespace {

bool LessText(const String& a, const String& b) { return CompareText(a, b) < 0; }

// The text between the first "(" and its matching ")", nesting counted;
// empty without parentheses or without a matching ")".
String ShiftText(const String& variable) {
  const size_t open = variable.find(u'(');
  if (open == String::npos) return String();
  // Depth finds the matching parenthesis: for "A(B(1))" it runs 1, 2, 1, 0, so the result is
  // "B(1)" and not "B(1".
  int depth = 0;
  for (size_t i = open; i < variable.size(); ++i) {
    if (variable[i] == u'(') {
      ++depth;
    } else if (variable[i] == u')' && --depth == 0) {
      return variable.substr(open + 1, i - open - 1);
    }
  }
  return String();
}

}  // namespace

// A variable without parentheses is its own base field; "Depth (2)" gives "Depth", the blank
// before the parenthesis being trimmed.
String PlausiVariableBaseField(const String& variable) {
  const size_t open = variable.find(u'(');
  return open == String::npos ? variable : Ext_Str::TrimRight(StringView(variable).substr(0, open));
}

// The caller adds offset to k. With n = 10 and k = 2, "~" gives 7 (record 9) and "-~" gives -2
// (record 0). A numeric shift may point outside the table, so the caller checks the range; on
// false, offset is left untouched.
bool PlausiVariableOffset(const String& variable, int k, int n, int& offset) {
  const String shift = ShiftText(variable);
  if (shift.empty()) return false;
  if (shift == u"+~" || shift == u"~") {
    offset = n - k - 1;
  } else if (shift == u"-~") {
    offset = -k;
  } else {
    int32_t v = 0;
    // Text that is no integer counts as shift 0, so the variable takes the base value of its own
    // record.
    offset = Ext_Str::TryTextToInt(shift, v) ? v : 0;
  }
  return true;
}

void TSClass_PlausiCalculator::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Plausibilities>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetPlausiPresentation(TPlausiPresentation::pp_ShowImplausible);
}

void TSClass_PlausiCalculator::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FAllMacroVariables.clear();
}

void TSClass_PlausiCalculator::FreeRuntimeFields() {
  FAllMacroVariables.clear();
  inherited::FreeRuntimeFields();
}

String TSClass_PlausiCalculator::GetUserClassName() const { return GetMessage(5767); }

// The index counts from 0: a rule "Depth" at index 2 gives "%P2_Depth". PrepareFields and
// BuildPlausiCalculatorParameters both take the name from here, so the offered descriptors match
// the table's fields. Moving or renaming a rule changes its field name.
String TSClass_PlausiCalculator::ResultFieldName(int ruleIndex) const {
  const TSClass_Plausibility* rule = Plausibilities()->Rule(ruleIndex);
  return u"%P" + IntToStr(ruleIndex) + u"_" + (rule ? rule->Name() : String());
}

void TSClass_PlausiCalculator::CalcAllMacroVariables() {
  std::vector<String> all;
  Plausibilities()->CalcAllMacroVariables(all);
  // Sorting puts spellings that differ in case side by side, which std::unique needs. Being
  // stable, it lets the spelling collected first survive.
  std::stable_sort(all.begin(), all.end(), LessText);
  all.erase(std::unique(all.begin(), all.end(), [](const String& a, const String& b) { return SameText(a, b); }),
            all.end());
  FAllMacroVariables = std::move(all);
}

void TSClass_PlausiCalculator::PrepareFields(TSClass_Table& table) {
  TSClass_FieldDefs& fields = *table.FieldDefs();
  for (const String& variable : FAllMacroVariables) {
    // Unshifted variables that name a table field end here, as do shifted ones that already have a
    // field.
    if (fields.HasField(variable)) continue;
    const TSClass_FieldDef* base = fields.FindFieldDef(PlausiVariableBaseField(variable));
    // Without a base field no copy is made; FillShiftedValues then finds no index for the variable
    // and leaves it out.
    if (!base) continue;
    auto* copy = static_cast<TSClass_FieldDef*>(fields.AddClassCopyToCollection(*base));
    copy->SetField_Name(variable);
  }
  TSClass_Plausibilities& rules = *Plausibilities();
  for (int i = 0; i < rules.Count(); ++i) {
    fields.AddField(ResultFieldName(i), u"C", 254, 0);
    // The index is taken right after appending, when the new field is the last one. EvaluateRule
    // writes to it and FilterRecords reads it.
    rules.Rule(i)->DestFieldIndex = fields.Count() - 1;
  }
}

// Copies values between records up front, so that evaluating a formula needs just the fields of
// one record.
void TSClass_PlausiCalculator::FillShiftedValues(TSClass_Table& table) const {
  if (FAllMacroVariables.empty()) return;
  const TSClass_FieldDefs& fields = *table.FieldDefs();
  // Field indexes once per variable: -1 where the variable cannot be filled.
  struct Shift {
    // Points into FAllMacroVariables, which must not change while the shifts are in use.
    const String* Variable;
    int Base;
    int Dest;
  };
  std::vector<Shift> shifts;
  for (const String& variable : FAllMacroVariables) {
    const int base = fields.FindFieldIndex(PlausiVariableBaseField(variable));
    const int dest = fields.FindFieldIndex(variable);
    if (base >= 0 && dest >= 0) shifts.push_back({&variable, base, dest});
  }
  const int n = table.RecordCount();
  for (int k = 0; k < n; ++k) {
    for (const Shift& s : shifts) {
      int offset = 0;
      // Drops variables without a shift, whose base and destination are the same field.
      if (!PlausiVariableOffset(*s.Variable, k, n, offset)) continue;
      // Added in 64 bits, since k plus a large shift could overflow an int.
      const int64_t source = int64_t(k) + offset;
      // Shifts beyond either end copy nothing: with n = 10, NAME(1) at k = 9 would need record 10.
      if (source < 0 || source >= n) continue;
      table.GetRecord(k)->SetValue(s.Dest, table.GetRecord(int(source))->GetValue(s.Base));
    }
  }
}

String TSClass_PlausiCalculator::TranslateFormula(TSClass_StavixObject& object,
                                                  const TSClass_Plausibility& rule) const {
  return object.TRANSLATE_GeneralData(rule.Formula(), TransOpt(to_WithOutReformat) | TransOpt(to_StringInApostroph),
                                      0);
}

bool TSClass_PlausiCalculator::EvaluateRule(TSClass_StavixObject& object, TSClass_Table& table,
                                            TSClass_Plausibility& rule, const String& formula,
                                            TSClass_Record& record) const {
  bool fieldEmpty = false;
  const bool holds = IsRecordConditionTrue(formula, &record, table.FieldDefs(), u'_', u'%', fieldEmpty, false);
  // In pm_UnPlausible mode the formula describes the bad case, so a true result is the violation.
  // Otherwise it describes the good case, and a false result counts as a violation just when no
  // empty field was reported.
  const bool implausible = rule.GetPlausiMode() == TPlausiMode::pm_UnPlausible
                               ? holds
                               : !holds && !fieldEmpty;
  if (!implausible) return true;
  // The message is translated in two passes, first with the object's data and then with the values
  // of this record.
  const String objectText = object.TRANSLATE_GeneralData(rule.MessageMacro(), 0, 0);
  record.SetValue(rule.DestFieldIndex, object.TRANSLATE_RecordData(objectText, &record, table.TableStructure(), 0, 0));
  return false;
}

void TSClass_PlausiCalculator::EvaluateRules(TSClass_StavixObject& object, TSClass_Table& table) {
  TSClass_Plausibilities& rules = *Plausibilities();
  for (int i = 0; i < rules.Count(); ++i) {
    TSClass_Plausibility& rule = *rules.Rule(i);
    // The formula does not depend on the record, so it is translated once per rule and reused for
    // all rows.
    const String formula = TranslateFormula(object, rule);
    for (int r = 0; r < table.RecordCount(); ++r) EvaluateRule(object, table, rule, formula, *table.GetRecord(r));
  }
}

void TSClass_PlausiCalculator::FilterRecords(TSClass_Table& table) const {
  const TPlausiPresentation presentation = PlausiPresentation();
  if (presentation != TPlausiPresentation::pp_ShowPlausible &&
      presentation != TPlausiPresentation::pp_ShowImplausible)
    return;
  const TSClass_Plausibilities& rules = *Plausibilities();
  // A record counts as implausible as soon as one rule's result field holds text.
  auto implausible = [&](const TSClass_Record& record) {
    for (int i = 0; i < rules.Count(); ++i)
      if (!record.GetValue(rules.Rule(i)->DestFieldIndex).empty()) return true;
    return false;
  };
  const bool keepImplausible = presentation == TPlausiPresentation::pp_ShowImplausible;
  // Runs backwards because deleting a record moves the later ones down; the indexes still to be
  // visited stay valid.
  for (int r = table.RecordCount() - 1; r >= 0; --r)
    if (implausible(*table.GetRecord(r)) != keepImplausible) table.DeleteRecord(r);
}

void TSClass_PlausiCalculator::CalculatePlausis(TSClass_StavixObject& object, TSClass_Table& table) {
  CalcAllMacroVariables();
  PrepareFields(table);
  FillShiftedValues(table);
  EvaluateRules(object, table);
  // Filtering comes last: shifted values are taken from neighbouring records, which must still be
  // present when they are copied.
  FilterRecords(table);
}

void TSClass_PlausiCalculator::CalculatePlausisOnSingleDS(TSClass_StavixObject& object, TSClass_Table& table,
                                                          TSClass_Record& record, TPlausiMessages& messages) {
  messages.clear();
  CalcAllMacroVariables();
  PrepareFields(table);
  // Fills the whole table, although one record is evaluated; no record is removed afterwards.
  FillShiftedValues(table);
  TSClass_Plausibilities& rules = *Plausibilities();
  for (int i = 0; i < rules.Count(); ++i) {
    TSClass_Plausibility& rule = *rules.Rule(i);
    rule.IsPlausible = EvaluateRule(object, table, rule, TranslateFormula(object, rule), record);
    // The list holds plain pointers to the rules, so it must not be used after the rules are gone.
    if (!rule.IsPlausible) messages.emplace_back(record.GetValue(rule.DestFieldIndex), &rule);
  }
}

void TSClass_PlausiCalculator::BuildPlausiCalculatorParameters(TSClass_StavixTree& tree) const {
  TSClass_StavixTreeNode* group = tree.AddNameDescriptorNode(nullptr, uint16_t(5766), nullptr, 285, u"CALCPARS");
  const TSClass_Plausibilities& rules = *Plausibilities();
  for (int i = 0; i < rules.Count(); ++i)
    tree.AddNameDescriptorNode(group, rules.Rule(i)->Name(), nullptr, 284, ResultFieldName(i));
}

// May be called repeatedly and from several threads; call_once lets one registration through.
void AddPlausiCalculatorClasses() {
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_PlausiCalculator::StaticClassInfo()); });
}

}  // namespace stavix
