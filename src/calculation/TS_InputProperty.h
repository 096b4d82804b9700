#pragma once
// The input-property definitions of the calculation-module configuration:
// the parameters that foundations, ground units, analyses and layer-query
// calculations carry values for (numeric, text, date or file name), their
// numeric definitions per unit, the conditions that hide a value, and the
// references through which analyses, norms, ground behaviours and foundation
// types name the properties they use. Values are in TS_InputPropertyValue.h.
//
// Definitions inside the process-wide configuration are only read after
// start-up; requests that need to change one work on a copy.
#include <cstdint>
#include <utility>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TCollectionOptions;
class TTS_ValidInfo;
class TSClass_Dictionary;
class TSClass_Tolvan_Config;
class TSClass_Tolvan_Unit;
class TSClass_Tolvan_UnitSystem;
class TSClass_InputProperty;

// Names with their objects, as pick lists show them (objects are not owned).
using TTolvanNameObjectList = std::vector<std::pair<String, TS_Stavix*>>;
// Owned copies of definitions.
using TTolvanObjectCopies = std::vector<StavixPtr<TS_Stavix>>;

enum TInputPropertyType : uint8_t { iptp_numeric = 0, iptp_text = 1, iptp_date = 2, iptp_filename = 3 };

enum TInputPropertyVariationType : uint8_t {
  ipnt_constant = 0,
  ipnt_list = 1,
  ipnt_increment = 2,
  ipnt_statistic = 3,
  ipnt_novalue = 4,
  ipnt_auto = 5,
  ipnt_listAllButton = 6,
};

enum TInpPropTp : uint8_t { tipt_Simple = 0, tipt_Enum = 1, tipt_Dict = 2 };
enum TInputPropertyFileType : uint8_t { ipfnt_In = 0, ipfnt_Out = 1 };
enum TInputPropertyDependenceType : uint8_t { iptdt_hide = 0 };
enum TPropRefSeriesValueCheck : uint8_t {
  prrsvch_none = 0,
  prrsvch_increase = 1,
  prrsvch_decrease = 2,
  prrsvch_increase_equal = 3,
  prrsvch_decrease_equal = 4,
};
enum TPropAutomaticType : uint8_t { prautot_without = 0, prautot_all = 1, prautot_mixed = 2 };

// The item of a collection at the index as T; none when out of range or of another class.
template <class T>
T* TolvanItemAt(const TS_Stavix& list, int index) {
  if (index < 0 || index >= list.Count()) return nullptr;
  TS_Stavix* item = list.ObjectAt(index);
  return item ? item->As<T>() : nullptr;
}

// Splits a text at line breaks (CR LF, CR or LF), dropping empty lines.
std::vector<String> SplitInputPropertyLines(const String& text);
// Splits a comma-separated list, trimming each entry and dropping empty ones.
std::vector<String> SplitInputPropertyList(const String& text);
// Joins texts with ",".
String JoinInputPropertyList(const std::vector<String>& items);

// The configuration that encloses the object, else the process-wide one
// (none before start-up created it).
const TSClass_Tolvan_Config* EnclosingOrGlobalTolvanConfig(const TS_Stavix& object);
// Only the enclosing configuration (none outside one).
const TSClass_Tolvan_Config* EnclosingTolvanConfig(const TS_Stavix& object);

// ---------------------------------------------------------------- numeric definition (868)

// 1 PropertyUnit, 2 Decimals, 3 MinValue, 4 MaxValue, 5 MinValueWarning,
// 6 MaxValueWarning, 7 DefaultValue, 8 SpinIncrement (1), 9 Enumeration,
// 10 DefaultInputType, 11 AllowInputTypeConstant (true), 12 ..List,
// 13 ..Increment, 14 ..Statistic, 15 StatisticTypes, 16 EditProfile,
// 17 ProfileParam, 18 WithoutDefaultValue, 19 PropertyUnitGUID,
// 20 PropertyUnitSystemGUIDs, 21 AllowInputTypeNoValue, 22 DoNotCountVariations,
// 23 DefaultValueList, 24 AllowInputTypeAuto, 25 MinValueExclude,
// 26 MaxValueExclude, 27 MinValueWarningExclude, 28 MaxValueWarningExclude.
class TSClass_InputPropertyNumeric : public TS_Stavix {
  STAVIX_CLASS(TSClass_InputPropertyNumeric, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  bool ClassIsValid(TTS_ValidInfo& info) const override;

  String PropertyUnit() const { return GetPVString(1); }
  void SetPropertyUnit(const String& v) { SetPVString(1, v); }
  uint8_t Decimals() const { return GetPVByte(2); }
  void SetDecimals(uint8_t v) { SetPVByte(2, v); }
  double MinValue() const { return GetPVReal(3); }
  void SetMinValue(double v) { SetPVReal(3, v); }
  double MaxValue() const { return GetPVReal(4); }
  void SetMaxValue(double v) { SetPVReal(4, v); }
  double MinValueWarning() const { return GetPVReal(5); }
  void SetMinValueWarning(double v) { SetPVReal(5, v); }
  double MaxValueWarning() const { return GetPVReal(6); }
  void SetMaxValueWarning(double v) { SetPVReal(6, v); }
  double DefaultValue() const { return GetPVReal(7); }
  void SetDefaultValue(double v) { SetPVReal(7, v); }
  double SpinIncrement() const { return GetPVReal(8); }
  void SetSpinIncrement(double v) { SetPVReal(8, v); }
  String Enumeration() const { return GetPVString(9); }
  void SetEnumeration(const String& v) { SetPVString(9, v); }
  TInputPropertyVariationType DefaultInputType() const { return TInputPropertyVariationType(GetPVByte(10)); }
  void SetDefaultInputType(TInputPropertyVariationType v) { SetPVByte(10, v); }
  bool AllowInputTypeConstant() const { return GetPVBoolean(11); }
  void SetAllowInputTypeConstant(bool v) { SetPVBoolean(11, v); }
  bool AllowInputTypeList() const { return GetPVBoolean(12); }
  void SetAllowInputTypeList(bool v) { SetPVBoolean(12, v); }
  bool AllowInputTypeIncrement() const { return GetPVBoolean(13); }
  void SetAllowInputTypeIncrement(bool v) { SetPVBoolean(13, v); }
  bool AllowInputTypeStatistic() const { return GetPVBoolean(14); }
  void SetAllowInputTypeStatistic(bool v) { SetPVBoolean(14, v); }
  String StatisticTypes() const { return GetPVString(15); }
  void SetStatisticTypes(const String& v) { SetPVString(15, v); }
  bool EditProfile() const { return GetPVBoolean(16); }
  void SetEditProfile(bool v) { SetPVBoolean(16, v); }
  String ProfileParam() const { return GetPVString(17); }
  void SetProfileParam(const String& v) { SetPVString(17, v); }
  bool WithoutDefaultValue() const { return GetPVBoolean(18); }
  void SetWithoutDefaultValue(bool v) { SetPVBoolean(18, v); }
  String PropertyUnitGUID() const { return GetPVString(19); }
  void SetPropertyUnitGUID(const String& v) { SetPVString(19, v); }
  String PropertyUnitSystemGUIDs() const { return GetPVString(20); }
  void SetPropertyUnitSystemGUIDs(const String& v) { SetPVString(20, v); }
  bool AllowInputTypeNoValue() const { return GetPVBoolean(21); }
  void SetAllowInputTypeNoValue(bool v) { SetPVBoolean(21, v); }
  bool DoNotCountVariations() const { return GetPVBoolean(22); }
  void SetDoNotCountVariations(bool v) { SetPVBoolean(22, v); }
  String DefaultValueList() const { return GetPVString(23); }
  void SetDefaultValueList(const String& v) { SetPVString(23, v); }
  bool AllowInputTypeAuto() const { return GetPVBoolean(24); }
  void SetAllowInputTypeAuto(bool v) { SetPVBoolean(24, v); }
  bool MinValueExclude() const { return GetPVBoolean(25); }
  void SetMinValueExclude(bool v) { SetPVBoolean(25, v); }
  bool MaxValueExclude() const { return GetPVBoolean(26); }
  void SetMaxValueExclude(bool v) { SetPVBoolean(26, v); }
  bool MinValueWarningExclude() const { return GetPVBoolean(27); }
  void SetMinValueWarningExclude(bool v) { SetPVBoolean(27, v); }
  bool MaxValueWarningExclude() const { return GetPVBoolean(28); }
  void SetMaxValueWarningExclude(bool v) { SetPVBoolean(28, v); }

  // The lines of Enumeration; true when there is at least one.
  bool HasEnumerations(std::vector<String>& list) const;
  bool HasEnumerations() const;
  // MinValue or MaxValue differs from 0.
  bool HasErrorRange() const;
  // A recommended range distinct from the valid one and inside it.
  bool HasWarningRange() const;
  // The unit named by PropertyUnitGUID in the enclosing (else the
  // process-wide) configuration; none when not found.
  const TSClass_Tolvan_Unit* GetTolvanUnit() const;
  void GetTolvanUnitSystemGUIDsList(std::vector<String>& guidList) const;
  bool HasTolvanUnitSystemGUID(const String& unitSystemGUID) const;
  // Copies of the configuration's unit systems this definition lists, in list order.
  void GetCurrentTolvanUnitSystems(TTolvanObjectCopies& items) const;
  String GetCurrentTolvanUnitSystemsNames() const;
  void SetCurrentTolvanUnitSystems(const std::vector<const TS_Stavix*>& items);
  void GetPossibleTolvanUnitSystems(TTolvanObjectCopies& items) const;
  void GetTolvanParameters(TTolvanNameObjectList& list) const;
  // The property whose PropertyGUID is ProfileParam in the enclosing configuration.
  const TSClass_InputProperty* GetProfileInputProperty() const;
  // The property that owns this definition (directly or through its numerics); none when free.
  const TSClass_InputProperty* OwnerProperty() const;
};

// Further numeric definitions, one per unit (996).
class TSClass_InputPropertyNumerics : public TS_Stavix {
  STAVIX_CLASS(TSClass_InputPropertyNumerics, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  TSClass_InputPropertyNumeric* Item(int index) const;
  TSClass_InputPropertyNumeric* AddNumeric();
  // Sort positions 2, 3, ... in order.
  void NumberAfterMainDefinition();
  // The tree shows the owning property's main definition first, then the items.
  void TreeViewUI_CreateChildNodes() override;
};

// ---------------------------------------------------------------- text, file name (805, 791)

// 1 Enumeration, 2 PropertyType (tipt_Enum), 3 PropertyLength (80),
// 4 Dictionary, 5 DefaultValue, 6 DefaultInputType, 7 AllowInputTypeConstant
// (true), 8 AllowInputTypeList, 9 AllowInputTypeNoValue, 10 AllowInputTypeAuto.
class TSClass_InputPropertyString : public TS_Stavix {
  STAVIX_CLASS(TSClass_InputPropertyString, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  bool ClassIsValid(TTS_ValidInfo& info) const override;

  String Enumeration() const { return GetPVString(1); }
  void SetEnumeration(const String& v) { SetPVString(1, v); }
  TInpPropTp PropertyType() const { return TInpPropTp(GetPVByte(2)); }
  void SetPropertyType(TInpPropTp v) { SetPVByte(2, v); }
  int32_t PropertyLength() const { return GetPVInt32(3); }
  void SetPropertyLength(int32_t v) { SetPVInt32(3, v); }
  TSClass_Dictionary* Dictionary() const;
  // The tree shows the dictionary of a dictionary property only.
  void TreeViewUI_CreateChildNodes() override;
  String DefaultValue() const { return GetPVString(5); }
  void SetDefaultValue(const String& v) { SetPVString(5, v); }
  TInputPropertyVariationType DefaultInputType() const { return TInputPropertyVariationType(GetPVByte(6)); }
  void SetDefaultInputType(TInputPropertyVariationType v) { SetPVByte(6, v); }
  bool AllowInputTypeConstant() const { return GetPVBoolean(7); }
  void SetAllowInputTypeConstant(bool v) { SetPVBoolean(7, v); }
  bool AllowInputTypeList() const { return GetPVBoolean(8); }
  void SetAllowInputTypeList(bool v) { SetPVBoolean(8, v); }
  bool AllowInputTypeNoValue() const { return GetPVBoolean(9); }
  void SetAllowInputTypeNoValue(bool v) { SetPVBoolean(9, v); }
  bool AllowInputTypeAuto() const { return GetPVBoolean(10); }
  void SetAllowInputTypeAuto(bool v) { SetPVBoolean(10, v); }

  bool HasEnumerations(std::vector<String>& list) const;
};

// 1 FileType, 2 FileExtensions, 3 AllowInputTypeNoValue.
class TSClass_InputPropertyFileName : public TS_Stavix {
  STAVIX_CLASS(TSClass_InputPropertyFileName, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }

  TInputPropertyFileType FileType() const { return TInputPropertyFileType(GetPVByte(1)); }
  void SetFileType(TInputPropertyFileType v) { SetPVByte(1, v); }
  String FileExtensions() const { return GetPVString(2); }
  void SetFileExtensions(const String& v) { SetPVString(2, v); }
  bool AllowInputTypeNoValue() const { return GetPVBoolean(3); }
  void SetAllowInputTypeNoValue(bool v) { SetPVBoolean(3, v); }
};

// ---------------------------------------------------------------- dependences (1005, 1006)

// 1 Name, 2 PropertyDependenceType, 3 Expression (a record condition over the
// value set's fields; when it holds, the value is hidden).
class TSClass_InputPropertyDependence : public TS_Stavix {
  STAVIX_CLASS(TSClass_InputPropertyDependence, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 325; }

  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  TInputPropertyDependenceType PropertyDependenceType() const {
    return TInputPropertyDependenceType(GetPVByte(2));
  }
  String Expression() const { return GetPVString(3); }
  void SetExpression(const String& v) { SetPVString(3, v); }
};

class TSClass_InputPropertyDependencies : public TS_Stavix {
  STAVIX_CLASS(TSClass_InputPropertyDependencies, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 326; }
  TSClass_InputPropertyDependence* Item(int index) const;
  TSClass_InputPropertyDependence* AddDependence(const String& name, const String& expression);
};

// ---------------------------------------------------------------- input property (864, 865)

// 1 PropertyGUID (new GUID), 2 MacroName, 3 Description, 4 PropertyType,
// 5 NumericDefinitions, 6 StringDefinitions, 7 XMLName, 8 FileNameDefinitions,
// 9 NumericsDefinitions, 10 EditParameterGroup, 11 ParameterGroupParams,
// 12 ParameterGroupName, 13 Dependencies, 14 Hint.
class TSClass_InputProperty : public TS_Stavix {
  STAVIX_CLASS(TSClass_InputProperty, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  void AfterAddCollectionItem() override;
  bool ClassIsValid(TTS_ValidInfo& info) const override;
  // The tree shows the definitions of the property's type (numeric: the
  // unit definitions; text; file name; a date none), then the dependencies.
  void TreeViewUI_CreateChildNodes() override;

  String PropertyGUID() const { return GetPVString(1); }
  void SetPropertyGUID(const String& v) { SetPVString(1, v); }
  String MacroName() const { return GetPVString(2); }
  void SetMacroName(const String& v) { SetPVString(2, v); }
  String Description() const { return GetPVString(3); }
  void SetDescription(const String& v) { SetPVString(3, v); }
  TInputPropertyType PropertyType() const { return TInputPropertyType(GetPVByte(4)); }
  void SetPropertyType(TInputPropertyType v) { SetPVByte(4, v); }
  TSClass_InputPropertyNumeric* NumericDefinitions() const { return GetChild<TSClass_InputPropertyNumeric>(5); }
  TSClass_InputPropertyString* StringDefinitions() const { return GetChild<TSClass_InputPropertyString>(6); }
  String XMLName() const { return GetPVString(7); }
  void SetXMLName(const String& v) { SetPVString(7, v); }
  TSClass_InputPropertyFileName* FileNameDefinitions() const { return GetChild<TSClass_InputPropertyFileName>(8); }
  TSClass_InputPropertyNumerics* NumericsDefinitions() const { return GetChild<TSClass_InputPropertyNumerics>(9); }
  bool EditParameterGroup() const { return GetPVBoolean(10); }
  void SetEditParameterGroup(bool v) { SetPVBoolean(10, v); }
  String ParameterGroupParams() const { return GetPVString(11); }
  void SetParameterGroupParams(const String& v) { SetPVString(11, v); }
  String ParameterGroupName() const { return GetPVString(12); }
  void SetParameterGroupName(const String& v) { SetPVString(12, v); }
  TSClass_InputPropertyDependencies* Dependencies() const { return GetChild<TSClass_InputPropertyDependencies>(13); }
  String Hint() const { return GetPVString(14); }
  void SetHint(const String& v) { SetPVString(14, v); }

  // Numeric and its main definition holds profile depths.
  bool ProfileInput() const;
  // Numeric with a unit GUID on its main definition.
  bool HasNumericUnit() const;
  // The numeric definition for a unit (never none).
  TSClass_InputPropertyNumeric* TolvanNumericDef(const String& unitGUID) const;
  // The unit GUID to use in a unit system.
  String FindUnitGUID(const String& unitSystemGUID) const;
  // Turns the property into a text pick list (lists allowed when asked).
  void PrepareStringEnumInput(bool allowList);
  void GetPossibleParameterGroupParams(TTolvanObjectCopies& items) const;
  void GetCurrentParameterGroupParams(TTolvanObjectCopies& items) const;
  void SetCurrentParameterGroupParams(const std::vector<const TS_Stavix*>& items);
  String GetCurrentParameterGroupParamsNames() const;

  // Children shown in a tree: the definition of its kind, then the dependencies.
  std::vector<TS_Stavix*> TreeChildren() const;
};

// The collection; PropertyGUID is unique; loading numbers the items 1, 2, ...
class TSClass_InputProperties : public TS_Stavix {
  STAVIX_CLASS(TSClass_InputProperties, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }

  TSClass_InputProperty* Item(int index) const;
  TSClass_InputProperty* AddProperty(const String& guid, const String& macroName, TInputPropertyType type);
  // By PropertyGUID (exact); none when missing.
  TSClass_InputProperty* FindByGUID(const String& guid) const;
  // By MacroName ignoring case; none when missing.
  TSClass_InputProperty* FindByMacroName(const String& macroName) const;
};

// ---------------------------------------------------------------- references (786, 787)

// 1 GUID (of the property), 2 SeriesValueCheck, 3 AllowAutomaticValue,
// 4 AutomaticValueIsDefault; run-time CurrentAutomaticType.
class TSClass_InputPropertyRef : public TS_Stavix {
  STAVIX_CLASS(TSClass_InputPropertyRef, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 339; }

  String GUID() const { return GetPVString(1); }
  void SetGUID(const String& v) { SetPVString(1, v); }
  TPropRefSeriesValueCheck SeriesValueCheck() const { return TPropRefSeriesValueCheck(GetPVByte(2)); }
  void SetSeriesValueCheck(TPropRefSeriesValueCheck v) { SetPVByte(2, v); }
  bool AllowAutomaticValue() const { return GetPVBoolean(3); }
  void SetAllowAutomaticValue(bool v) { SetPVBoolean(3, v); }
  bool AutomaticValueIsDefault() const { return GetPVBoolean(4); }
  void SetAutomaticValueIsDefault(bool v) { SetPVBoolean(4, v); }

  TPropAutomaticType CurrentAutomaticType = prautot_without;

  // The referenced property in the enclosing configuration; none outside one.
  TSClass_InputProperty* GetInputProperty() const;
  // Display name of the owner of the enclosing reference collection.
  String ParentUserClassName() const;
  void GetTolvanParameters(TTolvanNameObjectList& list) const;
};

class TSClass_InputPropertyRefs : public TS_Stavix {
  STAVIX_CLASS(TSClass_InputPropertyRefs, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 340; }

  TSClass_InputPropertyRef* Item(int index) const;
  TSClass_InputPropertyRef* AddRef(const String& propertyGUID, TPropRefSeriesValueCheck check = prrsvch_none,
                                   bool allowAutomatic = false);
  // By property GUID (exact).
  TSClass_InputPropertyRef* FindByGUID(const String& propertyGUID) const;
  bool HasGUID(const String& propertyGUID) const { return FindByGUID(propertyGUID) != nullptr; }
  // Sets every reference's CurrentAutomaticType from the summary's references
  // to the same properties, and ShouldShowAutoCheckBox.
  void CalculateAutomaticType(const TSClass_InputPropertyRefs& summaryRefs);

  bool ShouldShowAutoCheckBox = false;
};

void AddInputPropertyClasses();

}  // namespace stavix
