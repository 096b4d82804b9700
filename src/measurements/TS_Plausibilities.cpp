/*
 * Holds plausibility rules as a typed collection, answers questions about them by running through
 * the items, and converts them to and from lines of text. Export and import share one header line
 * and one layout: a bracketed name, then formula and message separated by a bar. An import adds to
 * the rules already present and changes names that would clash. The text carries neither kind,
 * mode nor enabled state of a rule.
 */
#include "measurements/TS_Plausibilities.h"

#include "core/AtomicFile.h"
#include "core/CodePages.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "measurements/MeasurementTextFiles.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_Plausibilities, TS_Stavix)

namespace {

// Written as the first line by the export and compared exactly, case included, by the import;
// changing it makes existing files import nothing.
const char16_t* const kPlausibilitiesHeader = u"[PLAUSIBILITIES]";

}  // namespace

void TSClass_Plausibilities::InitProperties() {
  inherited::InitProperties();
  // Rule() casts the items without a check, so the collection must hold no other class than this
  // one.
  LoadClassCollection<TSClass_Plausibility>();
}

String TSClass_Plausibilities::GetUserClassName() const { return GetMessage(5766) + u" / " + GetMessage(2147); }

void TSClass_Plausibilities::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_Plausibility::StaticClassInfo();
  options.PropsMsg = 203;
  options.MinItemCount = 0;
  options.OrderImportant = false;
  const TSClass_StavixConfig* config = StavixConfig();
  // A missing configuration counts as no system editing, which hides the buttons altogether.
  const TSClass_StavixConfigSystem* system = config ? config->GetConfigSystem() : nullptr;
  options.CollectionFrameOption.insert(system && system->SystemEdit ? TCollectionFrameOption::tcfb_hideworkbutton
                                                                    : TCollectionFrameOption::tcfb_hidebuttons);
}

// The list of a single rule is free of duplicates, the joined one is not: a variable used by two
// rules appears twice.
void TSClass_Plausibilities::CalcAllMacroVariables(std::vector<String>& macroVarList) {
  macroVarList.clear();
  for (int i = 0; i < Count(); ++i) {
    const std::vector<String>& vars = Rule(i)->GetMacroVariables();
    macroVarList.insert(macroVarList.end(), vars.begin(), vars.end());
  }
}

void TSClass_Plausibilities::GetUsedDataTypes(std::vector<String>& list) const {
  for (int i = 0; i < Count(); ++i) Ext_Str::ExtractDataTypeCodes(Rule(i)->Formula(), list);
}

void TSClass_Plausibilities::GetUsedDatTypes(std::vector<String>& list) const {
  list.clear();
  for (int i = 0; i < Count(); ++i) Rule(i)->GetUsedDatTypes(list);
}

// A name shorter than the text can't match, and an empty text counts all rules.
int TSClass_Plausibilities::CountPlausibility(StringView name) const {
  int n = 0;
  for (int i = 0; i < Count(); ++i)
    if (StringView(Rule(i)->Name()).substr(0, name.size()) == name) ++n;
  return n;
}

// The target must be another object, since it is emptied before the copying starts. The set is a
// bit mask: pt_Error is 1 and pt_RecordReadOnly is 4, so 5 selects these two kinds.
void TSClass_Plausibilities::GetPlausibilities(TSClass_Plausibilities& target, TPlausiTypes types) const {
  target.FreeAll();
  for (int i = 0; i < Count(); ++i)
    if (types == 0 || (types & PlausiTypes(Rule(i)->GetPlausiType())) != 0) target.AddClassCopyToCollection(*Rule(i));
}

// Disabled rules count here too, unlike in HasEnabledRuleOfType.
bool TSClass_Plausibilities::HasPlausibilitiesTypes(TPlausiType type) const {
  for (int i = 0; i < Count(); ++i)
    if (Rule(i)->GetPlausiType() == type) return true;
  return false;
}

bool TSClass_Plausibilities::HasActivePlausi() const {
  for (int i = 0; i < Count(); ++i)
    if (Rule(i)->PlausiEnabled()) return true;
  return false;
}

bool TSClass_Plausibilities::HasEnabledRuleOfType(TPlausiType type) const {
  for (int i = 0; i < Count(); ++i)
    if (Rule(i)->PlausiEnabled() && Rule(i)->GetPlausiType() == type) return true;
  return false;
}

bool TSClass_Plausibilities::HasReadOnlyConditions() const {
  return HasEnabledRuleOfType(TPlausiType::pt_RecordReadOnly);
}

bool TSClass_Plausibilities::HasValidationConditions() const { return HasEnabledRuleOfType(TPlausiType::pt_Error); }

std::vector<String> TSClass_Plausibilities::ExportLines() const {
  std::vector<String> lines{kPlausibilitiesHeader};
  for (int i = 0; i < Count(); ++i) {
    lines.push_back(u"[" + Rule(i)->Name() + u"]");
    // A rule without a formula is written as its name line alone, and its message is left out.
    if (!Rule(i)->Formula().empty()) lines.push_back(Rule(i)->Formula() + u"|" + Rule(i)->MessageMacro());
  }
  return lines;
}

void TSClass_Plausibilities::ExportPlausis(const String& fileName) const {
  WriteMeasurementTextFile(fileName, ExportLines());
}

void TSClass_Plausibilities::ImportLines(const std::vector<String>& lines) {
  if (lines.empty() || lines[0] != kPlausibilitiesHeader) return;
  TSClass_Plausibility* current = nullptr;
  for (size_t i = 1; i < lines.size(); ++i) {
    const String& line = lines[i];
    if (!line.empty() && line[0] == u'[') {
      current = AddRule();
      String name = Ext_Str::ExtractBracketed(line, u'[', u']');
      // The name is made distinct by counting the names that begin with it. If "Limit" exists, the
      // next one becomes "Limit (2)"; both then match, so a third becomes "Limit (3)". A rule
      // "Limits" counts as well.
      const int n = CountPlausibility(name);
      if (n > 0) name += u" (" + IntToStr(n + 1) + u")";
      current->SetName(name);
      continue;
    }
    // A line other than a bracketed name needs a rule to belong to, so one directly after the
    // header is an error.
    if (!current) throw EStavixError::CreateRes(7537);
    const size_t bar = line.find(u'|');
    current->SetFormula(line.substr(0, bar));
    if (bar == String::npos) {
      current->SetMessageMacro(String());
    } else {
      // In "a>5|Too high|x" the formula is a>5 and the message is "Too high"; what follows the
      // second bar is dropped.
      const size_t second = line.find(u'|', bar + 1);
      current->SetMessageMacro(line.substr(bar + 1, second == String::npos ? String::npos : second - bar - 1));
    }
  }
}

void TSClass_Plausibilities::ImportPlausis(const String& fileName) {
  try {
    ImportLines(SplitMeasurementTextLines(ReadMeasurementTextFile(fileName)));
  } catch (const std::exception& e) {
    // Rules appended before the error stay in the collection.
    ReRaiseWithMessage(e, 2, 1044, -1, {fileName});
  }
}

}  // namespace stavix
