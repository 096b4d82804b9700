// A plausibility rule: a condition over the values of one measurement
// record, with the message shown when it is violated and its kind.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"

namespace stavix {

class TSClass_StavixTree;

enum class TPlausiType : uint8_t { pt_Error, pt_Message, pt_RecordReadOnly };
// A set of rule kinds (bit n = kind n); empty means every kind where a caller says so.
using TPlausiTypes = uint8_t;
constexpr TPlausiTypes PlausiTypes(TPlausiType t) { return TPlausiTypes(1u << uint8_t(t)); }
enum class TPlausiMode : uint8_t { pm_Plausible, pm_UnPlausible };
enum class TPlausiState : uint8_t { pstate_notCalculated, pstate_Calculated, pstate_CalcException };
enum class TPlausibilityCalculationOption : uint8_t { tplclcopt_DontCalcEmptyParameters };
enum class TPlausiPresentation : uint8_t { pp_ShowAll, pp_ShowPlausible, pp_ShowImplausible };

class TSClass_Plausibility : public TS_Stavix {
  STAVIX_CLASS(TSClass_Plausibility, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void InitHelpClassID() override { SetHelpClassID(8075); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 284; }
  bool CollectionCompareItemID(String& id) const override {
    id = Name();
    return true;
  }
  // Inside a layout element the element answers the frame's questions.
  TS_Stavix* GetFrameInfoHandler() const override {
    if (TS_Stavix* element = GetParentGraphicElementar()) return element;
    return inherited::GetFrameInfoHandler();
  }
  // Adds the parameters a rule may reference: the fields of the nearest
  // table structure inside object-type definitions, else the formula
  // parameters of the owning data type; false without either.
  bool BuildParameterTree(TSClass_StavixTree& tree) const;
  // The editors' entry point: the same tree, no hint.
  bool BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                          TSClass_StavixTree& tree) const override {
    (void)propStavix; (void)propId;
    infoHint.clear();
    return BuildParameterTree(tree);
  }

  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  String Formula() const { return GetPVString(2); }
  void SetFormula(const String& v) { SetPVString(2, v); }
  String MessageMacro() const { return GetPVString(3); }
  void SetMessageMacro(const String& v) { SetPVString(3, v); }
  TPlausiType GetPlausiType() const { return TPlausiType(GetPropertyValueEnum(5).AsInt32()); }
  void SetPlausiType(TPlausiType t) { SetPropertyValueEnum(5, uint8_t(t)); }
  TPlausiMode GetPlausiMode() const { return TPlausiMode(GetPropertyValueEnum(6).AsInt32()); }
  void SetPlausiMode(TPlausiMode m) { SetPropertyValueEnum(6, uint8_t(m)); }
  bool PlausiEnabled() const { return GetPVBoolean(9); }
  void SetPlausiEnabled(bool v) { SetPVBoolean(9, v); }

  // --- run-time state written by the parser ---
  int32_t DestFieldIndex = -1;
  bool IsPlausible = true;
  TPlausiState PlausiState = TPlausiState::pstate_notCalculated;
  // True exactly when the last evaluation found the record implausible.
  bool RecordConditionTrue() const { return PlausiState == TPlausiState::pstate_Calculated && !IsPlausible; }

  // The macro variables of the formula and the message, sorted without duplicates (recomputed).
  const std::vector<String>& GetMacroVariables();
  const std::vector<String>& MacroVariables() { return GetMacroVariables(); }
  // Appends the data-type codes referenced in the formula and the message.
  void GetUsedDatTypes(std::vector<String>& list) const;
  bool IsPlausibleCondition(bool conditionTrue) const;
  bool IsReportPlausibility() const;
  bool IsDataType() const;
  // False with the message in the validation record.
  bool ClassIsValid(TTS_ValidInfo& info) const override;

 private:
  std::vector<String> macroVars_;
};

}  // namespace stavix
