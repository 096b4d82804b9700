// A measurement data type: one kind of measurement record with its
// descriptor, options, parameter groups, formulas, plausibility rules,
// measurement programs, short cut and comparison lists. A data type may own
// sub data types in data-type groups (a complex data type).
#pragma once

#include <memory>
#include <vector>

#include "core/TS_OBJ.h"
#include "core/TS_String.h"
#include "measurements/MeasurementDescriptionAccess.h"
#include "model/TS_FieldDefs.h"

namespace stavix {

class TSClass_CalcFormulas;
class TSClass_CompListGroups;
class TSClass_MeasurementDataTypeGroups;
class TSClass_MeasurementDataTypes;
class TSClass_Plausibilities;
class TSClass_ShortCut;
class TSClass_TableStructure;
class TSClass_LocalizeStrings;
class TSDO_DF_ExecuteCommand;

// Which fields a field-definition list of a data type holds.
enum class TDataTypeFieldListType : uint8_t {
  dtfltp_CompleteTable,
  dtfltp_DatabaseTable,
  dtfltp_UserParameters,
  dtfltp_ParametersOnly
};

// The tables of a data type.
enum class TDataTypeTableType : uint8_t { dttt_tab01, dttt_val, dttt_txt, dttt_dat };

// Conversion of a whole complex data type to one data model.
enum class TMESDataModelConversion : uint8_t { mdmc_toSDM, mdmc_toLDM };

// The join of the data types of a complex data type into one wide structure.
class TComplexDataTypeJoin {
 public:
  TComplexDataTypeJoin();
  ~TComplexDataTypeJoin();
  bool Selected = false;
  bool HasSelectedSubs = false;
  StavixPtr<TSClass_TableStructure> ComplexStructure;
  int32_t DataTypeStart = -1;
  int32_t DataTypeEnd = -1;
  int32_t DataTypeSMPID = -1;
  int32_t DataTypeParentSMPID = -1;
};

class TSClass_MeasurementDataType : public TS_Stavix, public IMeasurementDataType {
  STAVIX_CLASS(TSClass_MeasurementDataType, TS_Stavix)
 public:
  // Option bits of Options.
  enum OptionBit : int {
    kListCompare = 0,
    kLDM = 2,
    kShowIonBalance = 4,
    kWithoutDateTime = 5,
    kWithoutName = 6,
    kHidden = 8,
    kReadOnly = 9,
    kWithoutTime = 10,
    kExtendedParameters = 11,
    kSystem = 12,
    kStavixClass = 13,
    kLabCondition = 14,
    kDescribeStateOrDefaults = 15,
    kQualityCheck = 16,
    kStavixGUID = 17,
    kUseTimeStamp = 18,
    kRecordChangeProtocol = 19,
  };
  // Record index of the first parameter: eight identity fields come first.
  static constexpr int kParameterStart = 8;

  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void InitHelpClassID() override { SetHelpClassID(8083); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 111; }
  int32_t GetLanguageID() const override;
  int32_t GetHiddenResourceLanguage() const override;
  String GetObjectPathCollectionItemIdentifier() const override { return Descriptor(); }
  Variant GetSortValue() const override;
  bool CollectionCompareItemID(String& id) const override;
  void AfterAddCollectionItem() override;
  // 8627 in a database description, else 8083.
  int32_t GetHelpClassID() const { return INFO_HasParentDatabase() ? 8627 : 8083; }

  // --- stored properties ---
  String Descriptor() const { return GetPVString(1); }
  void SetDescriptor(const String& v) { SetPVString(1, v); }
  String DisplayNameCLDefault() const { return GetPVString(2); }
  void SetDisplayNameCLDefault(const String& v) { SetPVString(2, v); }
  uint32_t Options() const { return GetPVWord32(3); }
  void SetOptions(uint32_t v) { SetPVWord32(3, v); }
  TSClass_MeasurementParameterGroups* MeasurementParameterGroups() const;
  TSClass_CalcFormulas* CalcFormulas() const;
  TSClass_Plausibilities* Plausibilities() const;
  TS_Stavix* MesPrograms() const { return GetChild(7); }
  TSClass_ShortCut* ShortCut() const;
  TSClass_CompListGroups* CompareLists() const;
  String GUID() const { return GetPVString(10); }
  void SetGUID(const String& v) { SetPVString(10, v); }
  TSClass_MeasurementDataTypeGroups* MeasurementDataTypeGroups() const;
  String SortField() const { return GetPVString(14); }
  void SetSortField(const String& v) { SetPVString(14, v); }
  bool SortFieldDown() const { return GetPVBoolean(15); }
  void SetSortFieldDown(bool v) { SetPVBoolean(15, v); }
  TSClass_LocalizeStrings* DisplayName_LocalizeStrings() const;

  // --- run-time fields ---
  int32_t RecordCount = -1;
  bool DicsLoaded = false;
  std::unique_ptr<TComplexDataTypeJoin> ComplexDataTypeJoin;

  // --- options ---
  bool HasOption(int bit) const { return (Options() >> bit) & 1u; }
  void SetOption(int bit, bool on);
  bool Option_ListCompare() const { return HasOption(kListCompare); }
  bool Option_LDM() const { return HasOption(kLDM); }
  bool Option_SDM() const { return !Option_LDM(); }
  bool Option_ShowIonBalance() const { return HasOption(kShowIonBalance); }
  bool Option_WithoutDateTime() const { return HasOption(kWithoutDateTime); }
  bool Option_WithDateTime() const { return !Option_WithoutDateTime(); }
  bool Option_WithoutName() const { return HasOption(kWithoutName); }
  bool Option_WithName() const { return !Option_WithoutName(); }
  bool Option_Hidden() const { return HasOption(kHidden); }
  bool Option_ReadOnly() const { return HasOption(kReadOnly); }
  bool Option_WithoutTime() const { return HasOption(kWithoutTime); }
  bool Option_WithTime() const { return !Option_WithoutTime(); }
  bool Option_ExtendedParameters() const { return HasOption(kExtendedParameters); }
  bool Option_System() const override { return HasOption(kSystem); }
  bool Option_StavixClass() const { return HasOption(kStavixClass); }
  bool Option_LabCondition() const { return HasOption(kLabCondition); }
  bool Option_DescribeStateOrDefaults() const { return HasOption(kDescribeStateOrDefaults); }
  bool Option_QualityCheck() const { return HasOption(kQualityCheck); }
  bool Option_StavixGUID() const { return HasOption(kStavixGUID); }
  bool Option_UseTimpStamp() const { return HasOption(kUseTimeStamp); }
  bool Option_RecordChangeProtocol() const { return HasOption(kRecordChangeProtocol); }
  void TABLE_SetLDM() { SetOption(kLDM, true); }
  void TABLE_SetSDM() { SetOption(kLDM, false); }
  // Copies one option bit of the source.
  void OPTIONS_Update(const TSClass_MeasurementDataType& source, int option);
  // Copies the comparison-list and ion-balance bits of the system's data type.
  void OPTIONS_AssignSystemOptionsToDatabase(const TSClass_MeasurementDataType& source);
  String INFO_GetModelName() const;

  // --- information ---
  bool INFO_UseTimeStamp() const;
  bool INFO_IsGrainSize() const { return Descriptor() == u"G78"; }
  bool INFO_IsGeotechnical() const;
  bool INFO_CanImportData() const { return !Option_StavixClass() && !Option_Hidden() && !Option_ReadOnly(); }
  bool INFO_CanChangeDataModell() const { return !Option_System() || GetCanChangeSystemDT(); }
  bool INFO_CanAddParameters() const { return INFO_CanChangeDataModell(); }
  bool INFO_HasParentDatabase() const;
  TMESDescriptionType GetDescriptionType() const;
  TMESDescriptionType DescriptionType() const override { return GetDescriptionType(); }
  bool GetCanChangeSystemDT() const;
  bool CanChangeSystemDT() const override { return GetCanChangeSystemDT(); }
  void SetCanChangeSystemDT(bool v) { SetPVByte(16, v ? 1 : 0); }
  TResourceLanguage INFO_Language() const;
  String GetDisplayNameUILocalized() const;
  String GetDisplayNameIPLocalized() const;
  String GetDisplayNameUIWithDescriptor() const;
  int INFO_FieldCount() const;
  int MESPARAM_DATATYPE_Count() const;
  static int MESPARAM_DATATYPE_ParameterStart() { return kParameterStart; }
  String MESPARAM_DATTYPE_GetOffsetFieldName() const;
  bool MESPARAM_DATTYPE_HasOffsetField() const { return !MESPARAM_DATTYPE_GetOffsetFieldName().empty(); }
  int MESPARAM_DATTYPE_GetOffsetFieldIndex() const;
  bool INFO_HasTimeStampParameter() const;
  String INFO_FindFirstInvTypeDescriptor() const;
  // The inventory types of the owning description that list this data type.
  void INVTYPES_GetList(std::vector<String>& descList) const;
  String INFO_TableTab01() const { return Descriptor() + u"TAB01"; }
  String INFO_TableTab02() const { return Descriptor() + u"TAB02"; }
  String INFO_TableTabVal() const { return Descriptor() + u"VAL01"; }
  String INFO_TableTabTxt() const { return Descriptor() + u"TXT01"; }
  String INFO_TableTabDat() const { return Descriptor() + u"DAT01"; }

  // --- field lookups ---
  // Record index of a field name (case ignored); -1 when none.
  int FIELDDEFS_DATTYPE_FindFieldIndex(StringView fieldName) const;
  TSClass_FieldDef* MESPARAM_DATTYPE_FindFieldDef(StringView fieldName) const;
  bool MESPARAM_DATTYPE_HasField(StringView fieldName) const { return MESPARAM_DATTYPE_FindFieldDef(fieldName); }
  // An identity field's system-structure definition or a parameter; the
  // record index goes to fieldIndex (unchanged when nothing is found).
  TSClass_FieldDef* FIELDDEFS_DATTYPE_FindFieldDef(StringView fieldName, int& fieldIndex) const;
  TSClass_FieldDef* FIELDDEFS_DATTYPE_FindFieldDef(StringView fieldName) const;
  TSClass_FieldDef* MESPARAM_DATTYPE_FindFieldDefByIndex(int fieldIndex) const;
  TSClass_FieldDef* MESPARAM_DATTYPE_FindFieldDefByParamID(uint32_t paramId) const;
  void FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(TSClass_FieldDefs& fieldDefs, TDataTypeFieldListType listType) const;
  void FIELDDEFS_DATTYPE_GetDataTypeTableFieldDefs(TSClass_FieldDefs& fieldDefs, TDataTypeTableType tableType) const;
  // Parameter id -> record index of every field with an id.
  void FIELDDEFS_GetParamIDMap(std::vector<std::pair<uint32_t, int>>& paramIDMap) const;
  // One entry per field with the definition; options as in field-name lists.
  void FIELDDEFS_GetFieldNames(std::vector<TFieldNameEntry>& list, TLTO_BuildFieldListOptions options) const;

  // --- complex data types ---
  TSClass_MeasurementDataType* INFO_GetParentDataType() const;
  bool INFO_HasParentDataType() const { return INFO_GetParentDataType() != nullptr; }
  bool INFO_IsRootDataType() const { return !INFO_HasParentDataType(); }
  bool INFO_IsSubDatType() const { return INFO_HasParentDataType(); }
  TSClass_MeasurementDataType* INFO_GetRootDataType();
  bool INFO_HasSubDataTypes() const;
  TSClass_MeasurementDataType* INFO_FindDirectChildDataType(StringView childDescriptor) const;
  void INFO_COMPLEX_GetDescriptors(std::vector<String>& list) const;
  int INFO_COMPLEX_DataTypeCount() const;
  // Appends this data type and its whole tree in pre-order (not owned).
  void COMPLEX_GetPointer(std::vector<TSClass_MeasurementDataType*>& dataTypes);
  void COMPLEX_GetPointer(std::vector<const TSClass_MeasurementDataType*>& dataTypes) const;
  // Appends copies, in the same order, to a collection that owns them.
  void COMPLEX_GetCopy(TSClass_MeasurementDataTypes& dataTypes) const;
  void MODEL_COMPLEX_Set(TMESDataModelConversion model);
  void COMPLEX_CopyUnitSystem(const String& sourceGUID, const String& destGUID);
  void COMPLEX_RemoveUnitSystem(const String& guid);
  void COMPLEX_ConvertDynamicUnitToUCSSystem();
  // Appends one row per node of the tree to the insert command of the
  // data-type relation table; ids run from startID.
  void COMPLEX_BuildRelations(TSDO_DF_ExecuteCommand& command, int32_t startID) const;

  // --- structure checks and translations of the description's data types ---
  // Raises at the first duplicate group descriptor or parameter name of any
  // data type of the tree; changes nothing.
  void COMPLEX_CheckBasicDataTypeDefs() const;
  // Takes the display-name translations of the source and of its parameter
  // groups of the same descriptors (TS_MeasurementDescriptionLocalize.cpp).
  void PrepareLocalizeStrings(const TSClass_MeasurementDataType* source);

  // --- what the description's small classes ask ---
  void COMPLEX_GetDescriptors(std::vector<String>& list) const override { INFO_COMPLEX_GetDescriptors(list); }
  TSClass_MeasurementParameterGroups* GetMeasurementParameterGroups() const override {
    return MeasurementParameterGroups();
  }
  void BuildFormulaParameters(TSClass_StavixTree& tree) const override;
};

}  // namespace stavix
