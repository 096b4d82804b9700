// What a user or the engine gave for one input property in one place: a
// single value, a list, a range with increment, a statistic, "no value" or
// "automatic". The number stays as text in the unit it was entered in; the
// value keeps a private copy of its property's definition for the
// unit-dependent bounds, defaults and decimals.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "calculation/TS_InputProperty.h"
#include "core/Ext_Str.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_InputPropertiesValues;
class TSClass_StavixTreeNode;
class TSClass_Table;
class TSClass_Tolvan_Unit;
class TTolvanXmlOut;
class TTS_ValidInfo;

// The input form of a value.
enum class TPropertyValueInputType : uint8_t {
  ipft_numericValue = 0,
  ipft_numericList = 1,
  ipft_numericIncrement = 2,
  ipft_numericStatistic = 3,
  ipft_numericPickup = 4,
  ipft_numericPickupList = 5,
  ipft_stringValue = 6,
  ipft_stringPickup = 7,
  ipft_stringPickupList = 8,
  ipft_stringFileName = 9,
};

// A range counts at most this many values: a step so small against its span
// that the count would run into the millions is treated as that many
// variations (no engine run could handle more anyway), and counting stops.
inline constexpr int kMaxRangeVariations = 100000;
// A profile given as a range lists at most the start and 51 further depths.
inline constexpr int kMaxProfileRangeSteps = 51;

// A pick-list item: its text and, when it stands for a configuration object
// (a norm definition), a copy of that object.
struct TInputPickupItem {
  String Name;
  StavixPtr<TS_Stavix> Object;
};
using TInputPickupItems = std::vector<TInputPickupItem>;

using THandlePossiblePickupItemsEvent = std::function<void(TInputPickupItems& items, TInputPropertyVariationType)>;
using THandlePickupItemsEvent = std::function<void(TInputPickupItems& items)>;
using THandlePropertyValueChange = std::function<void(TS_Stavix* sender, TS_Stavix* selectedObject)>;

// Stored: 1 PropertyGUID, 2 InputValue, 3 VariationType, 4 InputValueList,
// 5 IncrementStart, 6 IncrementEnd, 7 Increment, 8 UseInAnalysisName,
// 9 TolvanUnitGUID, 10 AutomaticValue.
class TSClass_InputPropertyValue : public TS_Stavix {
  STAVIX_CLASS(TSClass_InputPropertyValue, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  Variant GetSortValue() const override { return Variant::FromInt32(InputPropertySortID); }

  // --- stored properties ---
  String PropertyGUID() const { return GetPVString(1); }
  void SetPropertyGUID(const String& v) { SetPVString(1, v); }
  String InputValue() const { return GetPVString(2); }
  void SetInputValue(const String& v) { SetPVString(2, v); }
  TInputPropertyVariationType VariationType() const { return TInputPropertyVariationType(GetPVByte(3)); }
  void SetVariationType(TInputPropertyVariationType v) { SetPVByte(3, uint8_t(v)); }
  String InputValueList() const { return GetPVString(4); }
  void SetInputValueList(const String& v) { SetPVString(4, v); }
  double IncrementStart() const { return GetPVReal(5); }
  void SetIncrementStart(double v) { SetPVReal(5, v); }
  double IncrementEnd() const { return GetPVReal(6); }
  void SetIncrementEnd(double v) { SetPVReal(6, v); }
  double Increment() const { return GetPVReal(7); }
  void SetIncrement(double v) { SetPVReal(7, v); }
  bool UseInAnalysisName() const { return GetPVBoolean(8); }
  void SetUseInAnalysisName(bool v) { SetPVBoolean(8, v); }
  String TolvanUnitGUID() const { return GetPVString(9); }
  void SetTolvanUnitGUID(const String& v) { SetPVString(9, v); }
  bool AutomaticValue() const { return GetPVBoolean(10); }
  void SetAutomaticValue(bool v) { SetPVBoolean(10, v); }

  // --- run-time fields ---
  bool Visible = true;
  int32_t InputPropertySortID = 0;
  bool ShowVariations = true;
  bool ShowUseInAnalysisName = true;
  bool AllowEdit = true;
  bool UseMinMaxAutoCorrect = false;
  bool DependenceUnvisible = false;
  TPropRefSeriesValueCheck SeriesValueCheck = TPropRefSeriesValueCheck::prrsvch_none;
  TPropAutomaticType CurrentAutomaticType = TPropAutomaticType::prautot_without;
  bool ShowAutomaticType = false;
  THandlePossiblePickupItemsEvent OnGetPossiblePickupItems;
  THandlePickupItemsEvent OnGetDefaultPickupItems;
  THandlePickupItemsEvent OnGetCurrentPickupItems;
  THandlePickupItemsEvent OnSetCurrentPickupItems;
  THandlePropertyValueChange OnPropertyValueChange;

  // The private copy of the definition; none until one is assigned.
  TSClass_InputProperty* PropertyDefinitions() const;

  // --- definitions and units ---
  void AssignInputPropertyDefinitions(const TSClass_InputProperty& inputProperty, const String& unitSystemGUID);
  void AssignInputPropertyDefaultVariation(const TSClass_InputProperty& inputProperty);
  void InitializeTolvanUnit();
  void SetupUnitSystem(const String& unitSystemGUID);
  // The numeric definition for the value's unit; none without definitions.
  const TSClass_InputPropertyNumeric* UnitNumericDef() const;
  const TSClass_Tolvan_Unit* GetCurrentTolvanUnit() const;
  String GetCurrentUnitAbbreviation() const;
  String GetCurrentUnitAbbreviationInBrackets() const;

  double UnitDependedDefaultValue() const;
  int UnitDependedDecimals() const;
  double UnitDependedSpinIncrement() const;
  double UnitDependedMinValue() const;
  double UnitDependedMaxValue() const;
  bool UnitDependedMinValueExclude() const;
  bool UnitDependedMaxValueExclude() const;
  double UnitDependedMinValueWarning() const;
  double UnitDependedMaxValueWarning() const;
  bool UnitDependedMinValueWarningExclude() const;
  bool UnitDependedMaxValueWarningExclude() const;
  bool UnitDependedHasWarningRange() const;
  bool UnitDependedHasErrorRange() const;
  String UnitDependedDefaultValueList() const;

  // --- texts and numbers ---
  String ResultValue() const;
  double RealValue() const;
  void SetRealValue(double value);
  String DisplayValue() const;
  String GetDisplayName() const;
  String GetDisplayNameWithoutUnit() const;
  bool CanAddToStructure(const String& fldNamePrefix, String& fldName) const;
  bool HasVisibleReference() const { return Visible && PropertyDefinitions() != nullptr; }
  bool HasUseFullDependencies() const;
  bool HasNoValueAutoAllVariation() const;

  // --- lists and pick lists ---
  int GetNumericValueList(std::vector<String>& list) const;
  int GetNumericValueListCount() const;
  int InputValueListCount() const { return GetNumericValueListCount(); }
  String FirstValueFromList() const;
  std::vector<double> GetSortedNumericValueList() const;
  static bool SameNumericValueList(const String& list1, const String& list2);
  String RoundNumericValueList(const String& list) const;
  String GetCodesForStringValueList() const;
  int NumericValueListOK() const;
  int StringValueListOK() const;
  bool GetMinRealValue(double& value) const;
  bool GetMaxRealValue(double& value) const;
  void GetPossiblePickupItems(TInputPickupItems& items, TInputPropertyVariationType variationType) const;
  void GetDefaultPickupItems(TInputPickupItems& items) const;
  void GetCurrentPickupItems(TInputPickupItems& items) const;
  void SetCurrentPickupItems(TInputPickupItems& items);
  void SelectAllOrDefaultPickupItems(bool defaultItems);
  void CheckAllowVariation();

  // --- range tests ---
  bool ValueOutsideErrorRange(double value, String& lowerQualifier, String& upperQualifier) const;
  bool ValueOutsideWarningRange(double value, String& lowerQualifier, String& upperQualifier) const;

  // --- variation, reading and writing ---
  TPropertyValueInputType PropertyValueInputType() const;
  int VariationCount() const;
  int GetVariationCount() const { return VariationCount(); }
  void InitializeDefaultValue();
  // Reads a value the engine wrote back: the attributes value, values,
  // variation, min-value, max-value and inc-value of the node.
  void ContentFromXMLValue(const TSClass_StavixTreeNode& node);
  // Appends the value's parameter element to the engine input.
  void TolvanXML(TTolvanXmlOut& parentNode) const;
  // The class-is-valid operation: the first failure goes to the record.
  bool ClassIsValid(TTS_ValidInfo& info) const override;

  // --- relations inside the enclosing set ---
  TSClass_InputPropertiesValues* ParentValues() const;
  TSClass_InputPropertyValue* GetProfileValue() const;
  bool IsProfileValue() const;
  void GetProfileDepthValues(std::vector<String>& list) const;
  // The profile grid: field 0 the depth, field 1 the value at that depth.
  void BuildProfileInputTable(TSClass_Table& inputTable) const;
  void GetParameterGroupValues(std::vector<TSClass_InputPropertyValue*>& items) const;
  bool IsParameterGroupValue() const;
  void AdjustParameterGroupValueCount(int newCount);
  // The group grid: field 0 labels the row, then one column per group value
  // (the head first); the members take the head's variation kind.
  void BuildParameterGroupInputTable(TSClass_Table& inputTable);
  void AdjustParameterIncrement(int valueCount);
  void AdjustParameterIncrementEnd(int valueCount);
  void AdjustParameterGroupIncrement(int valueCount);
  void SetSubValuesDependenceUnvisible();
  // The series check against the same property in the previous section.
  bool SeriesValueIsValid(TTS_ValidInfo& info) const;

 private:
  bool IsNumericProperty() const;
  bool IsTextProperty() const;
  String FormatWithDecimals(double v) const;  // decimals of the unit, "."
  StavixPtr<TS_Stavix> propertyDefinitions_;
};

void AddInputPropertyValueClasses();

}  // namespace stavix
