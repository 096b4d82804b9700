// Calculation formulas: a macro text that computes one field of a record
// from its other values, with a condition, option flags and the state of the
// last calculation run.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/TS_OBJ.h"
#include "core/TS_StavixTree.h"
#include "core/TS_ValidInfo.h"
#include "model/TS_FieldDef.h"

namespace stavix {

enum class TCalcFormulaAction : int16_t { tcfa_Nothing = 0, tcfa_CopyRecord = 1 };
enum class TCalcFormulaDTL : uint8_t { tcfdtl_max = 0, tcfdtl_min = 1, tcfdtl_zero = 2 };
enum class TFormulaConditionState : uint8_t {
  tfcnds_WithoutCondition = 0,
  tfcnds_ConditionTrue = 1,
  tfcnds_ConditionFalse = 2,
  tfcnds_ConditionNotChanged = 3
};
enum class TFormulaCalculationState : uint8_t {
  tfcalcs_Unknown = 0,
  tfcalcs_NotCalculatedOnlyComplete = 1,
  tfcalcs_NotCalculatedNoRecordValues = 2,
  tfcalcs_NotCalculatedConditionFalse = 3,
  tfcalcs_NotCalculatedConditionNotChanged = 4,
  tfcalcs_CalculatedStarted = 5,
  tfcalcs_Calculated = 6,
  tfcalcs_CalculatedError = 7,
  tfcalcs_CalculatedNoOverwrite = 8,
  tfcalcs_CalculatedNotLastValid = 9
};

// Bits of a formula's options.
enum TCalcFormulaOption : int {
  cfo_Editable = 0,
  cfo_Visible = 1,
  cfo_Active = 2,
  cfo_Overwrite = 3,
  cfo_OnlyComplete = 4,
  cfo_IsSystem = 5,
  cfo_ExecuteOnDuplicate = 6,
  cfo_DTLZero = 7,
  cfo_LastValid = 8,
  cfo_UnitSensitive = 9,
  cfo_FpsUnits = 10,
  cfo_DTLMin = 11
};

// What a formula needs of the measurement data types.
struct TCalcFormulaServices {
  // Adds the formula parameters of the root data type of the given data type to the tree.
  std::function<void(TS_Stavix& dataType, TSClass_StavixTree& tree)> BuildFormulaParameters;
};
TCalcFormulaServices& CalcFormulaServices();

class TSClass_CalcFormula : public TS_Stavix {
  STAVIX_CLASS(TSClass_CalcFormula, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override;
  void BeforeExportStavixClass() override { ForExport = true; }
  void AfterExportStavixClass() override { ForExport = false; }
  bool CollectionCompareItemID(String& id) const override {
    id = Name();
    return true;
  }
  bool ClassIsValid(TTS_ValidInfo& info) const override;

  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  String Formel() const { return GetPVString(2); }
  void SetFormel(const String& v) { SetPVString(2, v); }
  String Condition() const { return GetPVString(3); }
  void SetCondition(const String& v) { SetPVString(3, v); }
  int32_t Options() const { return GetPVInt32(4); }
  void SetOptions(int32_t v) { SetPVInt32(4, v); }
  String Destination() const { return GetPVString(5); }
  void SetDestination(const String& v) { SetPVString(5, v); }
  bool ProvideText() const { return GetPVByte(6) != 0; }
  void SetProvideText(bool v) { SetPVByte(6, v ? 1 : 0); }
  bool ExecOnCondResChange() const { return GetPVByte(7) != 0; }
  void SetExecOnCondResChange(bool v) { SetPVByte(7, v ? 1 : 0); }
  String DestinationDataType() const { return GetPVString(8); }
  void SetDestinationDataType(const String& v) { SetPVString(8, v); }
  TCalcFormulaAction Action() const { return TCalcFormulaAction(GetPVInt16(9)); }
  void SetAction(TCalcFormulaAction v) { SetPVInt16(9, int16_t(v)); }

  bool GetOption(int bit) const { return (uint32_t(Options()) >> bit) & 1u; }
  void SetOption(int bit, bool on);
  bool Active() const { return GetOption(cfo_Active); }
  void SetActive(bool v) { SetOption(cfo_Active, v); }
  bool Overwrite() const { return GetOption(cfo_Overwrite); }
  void SetOverwrite(bool v) { SetOption(cfo_Overwrite, v); }
  bool OnlyComplete() const { return GetOption(cfo_OnlyComplete); }
  void SetOnlyComplete(bool v) { SetOption(cfo_OnlyComplete, v); }
  bool IsSystem() const { return GetOption(cfo_IsSystem); }
  void SetIsSystem(bool v) { SetOption(cfo_IsSystem, v); }
  bool ExecuteOnDuplicate() const { return GetOption(cfo_ExecuteOnDuplicate); }
  void SetExecuteOnDuplicate(bool v) { SetOption(cfo_ExecuteOnDuplicate, v); }
  bool LastValid() const { return GetOption(cfo_LastValid); }
  void SetLastValid(bool v) { SetOption(cfo_LastValid, v); }
  bool UnitSensitive() const { return GetOption(cfo_UnitSensitive); }
  void SetUnitSensitive(bool v) { SetOption(cfo_UnitSensitive, v); }
  bool FpsUnits() const { return GetOption(cfo_FpsUnits); }
  void SetFpsUnits(bool v) { SetOption(cfo_FpsUnits, v); }

  // --- derived properties ---
  TCalcFormulaDTL DTLType() const;
  void SetDTLType(TCalcFormulaDTL v);
  // "§T>" and the formula for a text formula, else the formula.
  String MacroForParser() const;
  // The formula holds "+" and none of "-", "*", "/".
  bool IsSumFormula() const;
  // Empty without an action; else the action's number, "|", the destination data type.
  String ActionIdent() const;
  // 0: any unit system, 1: metric, 2: imperial.
  int UnitsIndex() const;
  void SetUnitsIndex(int index);

  bool HasUnitType(TUnitType unitType) const;
  // The formula belongs to a measurement data type.
  bool IsDataTypeFormula() const;
  // Adds the names a formula can use to the tree: the formula parameters of
  // the data type, or the field definitions of the owning table structure.
  bool BuildParameterTree(TSClass_StavixTree& tree) const;
  // The editors' entry point: the same tree, no hint.
  bool BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                          TSClass_StavixTree& tree) const override {
    (void)propStavix; (void)propId;
    infoHint.clear();
    return BuildParameterTree(tree);
  }
  String GetCalculationStateHint() const;

  // --- run-time fields ---
  bool ForExport = false;
  StavixPtr<TSClass_FieldDef> DestinationField;
  int32_t DestinationFieldIndex = -1;
  String CalculationResult;
  String CalculationError;
  TFormulaCalculationState CalculationState = TFormulaCalculationState::tfcalcs_Unknown;
  TFormulaConditionState ConditionState = TFormulaConditionState::tfcnds_WithoutCondition;
  void* TreeNode = nullptr;
};

class TSClass_CalcFormulas : public TS_Stavix {
  STAVIX_CLASS(TSClass_CalcFormulas, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  // The collection is not imported as a class.
  TS_Stavix* ImportCollectionClass() override { return nullptr; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // "Stavix-CalcFormulas" 1.1 without an old class id; files of version 1.0 read as well.
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;

  TSClass_CalcFormula* Formula(int i) const { return static_cast<TSClass_CalcFormula*>(At(i)); }
  TSClass_CalcFormula* AddFormula(const String& name, const String& formel, const String& destination);
  bool HasActiveFormulas() const;
  // Some active formula for the unit type writes the field (exact name).
  bool HasDestinationActive(StringView fieldName, TUnitType unitType) const;
  void DeaktivateAll();
};

}  // namespace stavix
