/*
 * Implements a single rule: its stored properties with their defaults, the state of its last
 * evaluation and the checks before it is accepted. The condition isn't evaluated here;
 * IsPlausibleCondition merely translates its outcome into a verdict according to the mode. The
 * formula and the message are both searched for macro names and data-type codes, so that a caller
 * learns which values the rule needs.
 */
#include "measurements/TS_Plausibility.h"

#include <algorithm>

#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "core/StavixMessages.h"
#include "measurements/MeasurementDescriptionAccess.h"
#include "measurements/TS_Plausibilities.h"
#include "model/TS_TableStructure.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_Plausibility, TS_Stavix)

namespace {

constexpr uint16_t kClassIdReport = 249;
constexpr uint16_t kClassIdObjectTypeDefinitionsHolder = 1256;

}  // namespace

void TSClass_Plausibility::InitProperties() {
  inherited::InitProperties();
  // A default is set just where InitProperty returns true. A new rule is thus an enabled error
  // whose true condition means a violation, with formula and message left without a default.
  if (InitProperty<TS_PropertyString>(1)) SetName(GetMessage(1042));
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  if (InitProperty<TS_PropertyByte>(5)) SetPlausiType(TPlausiType::pt_Error);
  if (InitProperty<TS_PropertyByte>(6)) SetPlausiMode(TPlausiMode::pm_UnPlausible);
  if (InitProperty<TS_PropertyByte>(9)) SetPlausiEnabled(true);
}

void TSClass_Plausibility::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  macroVars_.clear();
  // Discards an earlier evaluation: RecordConditionTrue stays false until a new one has been made.
  DestFieldIndex = -1;
  IsPlausible = true;
  PlausiState = TPlausiState::pstate_notCalculated;
}

void TSClass_Plausibility::FreeRuntimeFields() {
  macroVars_.clear();
  inherited::FreeRuntimeFields();
}

String TSClass_Plausibility::GetUserClassName() const {
  String n = Name();
  return n.empty() ? GetMessage(7895) : n;
}

bool TSClass_Plausibility::BuildParameterTree(TSClass_StavixTree& tree) const {
  if (HasAsParent(kClassIdObjectTypeDefinitionsHolder)) {
    if (auto* s = dynamic_cast<TSClass_TableStructure*>(GetParentClass(TSClass_TableStructure::StaticClassInfo())))
      s->AddFieldDefsParams(tree);
    // Inside object-type definitions the answer is true even if no table structure was found and
    // the tree got nothing; the data type isn't asked then.
    return true;
  }
  if (IMeasurementDataType* dt = OwningMeasurementDataType(this)) {
    dt->BuildFormulaParameters(tree);
    return true;
  }
  return false;
}

// A sorted list that ignores duplicates, names compared ignoring case: of
// two spellings of one name the first met stays.
const std::vector<String>& TSClass_Plausibility::GetMacroVariables() {
  // The result is a member that is rebuilt here, so a reference from an earlier call shows the new
  // content.
  macroVars_.clear();
  for (const String& text : {Formula(), MessageMacro()}) {
    Ext_Str::StringList names;
    Ext_Str::CollectMacroNames(text, names, nullptr, false, false, true);
    macroVars_.insert(macroVars_.end(), names.begin(), names.end());
  }
  // Removing duplicates compares neighbours only, so the sort must ignore case as well. It is
  // stable, so with ab:ph in the formula and AB:PH in the message the formula's spelling is kept.
  std::stable_sort(macroVars_.begin(), macroVars_.end(),
                   [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  macroVars_.erase(std::unique(macroVars_.begin(), macroVars_.end(),
                               [](const String& a, const String& b) { return SameText(a, b); }),
                   macroVars_.end());
  return macroVars_;
}

void TSClass_Plausibility::GetUsedDatTypes(std::vector<String>& list) const {
  Ext_Str::ExtractDataTypeCodes(Formula(), list);
  Ext_Str::ExtractDataTypeCodes(MessageMacro(), list);
}

bool TSClass_Plausibility::IsPlausibleCondition(bool conditionTrue) const {
  // For the condition "PH > 9" and a value of 10, pm_Plausible gives true and pm_UnPlausible gives
  // false.
  return GetPlausiMode() == TPlausiMode::pm_Plausible ? conditionTrue : !conditionTrue;
}

bool TSClass_Plausibility::IsReportPlausibility() const { return HasAsParent(kClassIdReport); }

bool TSClass_Plausibility::IsDataType() const { return HasAsParent(kClassIdMeasurementDataType); }

bool TSClass_Plausibility::ClassIsValid(TTS_ValidInfo& info) const {
  // The first failed check decides the message. A valid rule leaves the record untouched, so the
  // caller must have initialised it.
  auto fail = [&](uint16_t id) {
    info.IsValid = false;
    info.InvalidClass = const_cast<TSClass_Plausibility*>(this);
    info.ErrorMessage = GetMessage(id);
    return false;
  };
  if (Name().empty()) return fail(7042);
  if (CollectionItemNameDuplicate(1, true)) return fail(1644);
  if (Formula().empty()) return fail(6065);
  return true;
}

}  // namespace stavix
