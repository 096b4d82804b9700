// The plausibility rules of a data type, a report or a location object, with
// their "[PLAUSIBILITIES]" text form.
#pragma once

#include "measurements/TS_Plausibility.h"

namespace stavix {

class TSClass_Plausibilities : public TS_Stavix {
  STAVIX_CLASS(TSClass_Plausibilities, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(8075); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 285; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_Plausibility* Rule(int i) const { return static_cast<TSClass_Plausibility*>(At(i)); }
  TSClass_Plausibility* AddRule() {
    return static_cast<TSClass_Plausibility*>(AddClassToCollection(TSClass_Plausibility::StaticClassInfo()));
  }

  // Empties the list, then appends the macro variables of every rule in order.
  void CalcAllMacroVariables(std::vector<String>& macroVarList);
  // Appends the data-type codes of every rule's formula.
  void GetUsedDataTypes(std::vector<String>& list) const;
  // Empties the list, then appends those of every rule's formula and message.
  void GetUsedDatTypes(std::vector<String>& list) const;
  // The number of rules whose name starts with the text (case-sensitive).
  int CountPlausibility(StringView name) const;
  // Replaces the items of the target by copies of the rules of the kinds
  // (all rules for an empty set), enabled or not.
  void GetPlausibilities(TSClass_Plausibilities& target, TPlausiTypes types) const;
  bool HasPlausibilitiesTypes(TPlausiType type) const;
  bool HasActivePlausi() const;
  bool HasReadOnlyConditions() const;
  bool HasValidationConditions() const;

  // Appends the rules of a "[PLAUSIBILITIES]" text file (UTF-8 or
  // Windows-1252); a file with another first line imports nothing. Errors
  // end with the line "The file ... could not be opened.".
  void ImportPlausis(const String& fileName);
  // Writes the text form (UTF-8 with a byte-order mark, CR LF), replacing the file.
  void ExportPlausis(const String& fileName) const;
  // The lines of the text form.
  std::vector<String> ExportLines() const;
  // Appends the rules of the lines of a text form (as the import does).
  void ImportLines(const std::vector<String>& lines);

 private:
  bool HasEnabledRuleOfType(TPlausiType type) const;
};

}  // namespace stavix
