// The plausibility check of a calculated report: the rows of an object's
// measurement summary table are checked against plausibility rules, each
// rule writes its message into a result field of its own, and the table
// keeps all rows, only the implausible or only the plausible ones.
//
// A rule's variables may shift records: NAME(n) is field NAME of the record
// n places further on (negative: earlier), NAME(-~) of the first and
// NAME(~) or NAME(+~) of the last record. The result field of rule i is
// "%P" + i + "_" + the rule's name.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/TS_OBJ.h"
#include "measurements/TS_Plausibilities.h"

namespace stavix {

class TSClass_Record;
class TSClass_StavixObject;
class TSClass_StavixTree;
class TSClass_Table;

// The messages of the violated rules of one record, each with its rule.
using TPlausiMessages = std::vector<std::pair<String, TSClass_Plausibility*>>;

// 1 Plausibilities (the rules, in order), 2 PlausiPresentation
// (pp_ShowImplausible): which records remain.
class TSClass_PlausiCalculator : public TS_Stavix {
  STAVIX_CLASS(TSClass_PlausiCalculator, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 286; }

  TSClass_Plausibilities* Plausibilities() const { return GetChild<TSClass_Plausibilities>(1); }
  TPlausiPresentation PlausiPresentation() const { return TPlausiPresentation(GetPVByte(2)); }
  void SetPlausiPresentation(TPlausiPresentation v) { SetPVByte(2, uint8_t(v)); }

  // The variables of all rules, sorted, each once (ASCII case ignored);
  // filled by the calculations.
  const std::vector<String>& AllMacroVariables() const { return FAllMacroVariables; }

  // The name of the result field of the rule at that index.
  String ResultFieldName(int ruleIndex) const;

  // Adds the shift and result fields to the table, evaluates every rule on
  // every record and keeps the records that the presentation asks for.
  void CalculatePlausis(TSClass_StavixObject& object, TSClass_Table& table);
  // Prepares the table as CalculatePlausis does, then evaluates every rule
  // on the one record (a record of the table): each rule's IsPlausible is
  // set and the messages of the violated rules are listed in rule order.
  void CalculatePlausisOnSingleDS(TSClass_StavixObject& object, TSClass_Table& table, TSClass_Record& record,
                                  TPlausiMessages& messages);
  // Offers the result fields as macro parameters: a group node "CALCPARS"
  // with one node per rule named by the rule, its result field name as
  // descriptor.
  void BuildPlausiCalculatorParameters(TSClass_StavixTree& tree) const;

  // --- the steps of the calculation ---
  void CalcAllMacroVariables();
  // Appends a copy of the base field for every shifted variable that is no
  // field yet, then one result field per rule (setting its DestFieldIndex).
  void PrepareFields(TSClass_Table& table);
  void FillShiftedValues(TSClass_Table& table) const;
  void EvaluateRules(TSClass_StavixObject& object, TSClass_Table& table);
  // True when the record is plausible for the rule with its translated
  // formula; an implausible record gets the rule's message in its result field.
  bool EvaluateRule(TSClass_StavixObject& object, TSClass_Table& table, TSClass_Plausibility& rule,
                    const String& formula, TSClass_Record& record) const;

 private:
  String TranslateFormula(TSClass_StavixObject& object, const TSClass_Plausibility& rule) const;
  void FilterRecords(TSClass_Table& table) const;

  std::vector<String> FAllMacroVariables;
};

// The base field of a variable: its text before the first "(", right-trimmed.
String PlausiVariableBaseField(const String& variable);
// The record offset of a variable at record k of n records; false when the
// variable shifts nothing (no parentheses or nothing between them).
bool PlausiVariableOffset(const String& variable, int k, int n, int& offset);

// Adds the class to the class registry (once).
void AddPlausiCalculatorClasses();

}  // namespace stavix
