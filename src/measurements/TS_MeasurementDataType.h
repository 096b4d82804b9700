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
class TSClass_MeasurementDataTypeDiffs;
class TSClass_MeasurementDataTypeGroups;
class TSClass_MeasurementDataTypes;
class TSClass_Plausibilities;
class TSClass_ShortCut;
class TSClass_TableStructure;
class TSClass_LocalizeStrings;
class TSDO_DF_ExecuteCommand;
class TSClass_IDList;
class TSClass_MeasurementParameterGroup;
class TSClass_MesProgram;
class TSClass_MesPrograms;
class TSClass_Record;
class TSClass_StavixTreeNode;
class TTS_ValidInfo;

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
  // The parameter groups; for a system data type also the programs, the
  // comparison lists (with the list-comparison option), the formulas and the
  // plausibilities; then the data-type groups (see the cpp).
  void TreeViewUI_CreateChildNodes() override;
  // 8627 in a database description, else 8083.
  int32_t GetHelpClassID() const override { return INFO_HasParentDatabase() ? 8627 : 8083; }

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
  TSClass_MesPrograms* MesPrograms() const;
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
  void BuildFormulaParameters(TSClass_StavixTree& tree) const override { BuildFormulaParameters(tree, nullptr); }

  // --- parameter operations, record editing and measurement programs ---
  // (TS_MeasurementDataTypeParams.cpp, TS_MeasurementDataTypeEditing.cpp,
  // TS_MeasurementPrograms.cpp)
  // A copy of the field goes to the group named by its group descriptor (exact); none without such a group.
  void MESPARAM_DATTYPE_AddFieldDef(const TSClass_FieldDef* fieldDef);
  void MESPARAM_DATTYPE_AddFieldDefs(const TSClass_FieldDefs& fieldDefs);
  void MESPARAM_DATTYPE_ClearAllParameters();
  // Frees the parameters named in dropFields, then the groups left empty.
  void MESPARAM_DATATYPE_DropFields(const TSClass_FieldDefs& dropFields);
  void MESPARAM_RemoveUnselected();
  // The group descriptors with their groups, in group order.
  void PARAMS_GetNames(std::vector<std::pair<String, TSClass_MeasurementParameterGroup*>>& nameList) const;
  // Appends copies of the parameters named in fieldList, in parameter order; the number appended.
  int MESPARAM_DATATYPE_FieldDefsByFieldList(TSClass_FieldDefs& fieldDefs, const std::vector<String>& fieldList) const;
  void MESPARAM_DATTYPE_ReduceOnFieldDefs(const TSClass_FieldDefs& fieldDefs);
  void MESPARAM_DATTYPE_ReduceOnFieldList(const std::vector<String>& fieldList);
  void MESPARAM_DATTYPE_ReduceOnProperty(const String& aProperty);
  void MESPARAM_DATTYPE_GetByProperty(std::vector<String>& fieldList, const String& aProperty) const;
  // Keeps the names of parameters assigned to the laboratory, in their order.
  void MESPARAM_DATATYPE_ReduceListByLabor(std::vector<String>& fieldList, const String& labor) const;
  void MESPARAM_DATTYPE_BuildGridFields(const std::vector<String>& fieldNames, TSClass_IDList& gridFields,
                                        StringView parameterGroupDescriptor) const;
  bool DICT_Need(StringView dictionaryDescriptor) const;
  // Gives ids to parameters with id 0 or a repeated id, from lastUsedParamID + 1; true when none changed.
  bool MESPARAM_DATATYPE_CheckParamIDs(uint32_t lastUsedParamID);
  // Answered from the system description's data type of the same descriptor.
  bool MESPARAM_DATTYPE_HasProperty(const String& aProperty) const;
  bool MESPARAM_DATTYPE_PropertyIsUnique(const String& aProperty, const String& aPropertyValue,
                                         const String& aFieldName) const;
  bool MESPARAM_DATTYPE_FieldLongIsUnique(const String& aLongName, const String& aFieldName) const;
  int MESPARAM_COMPLEX_Count() const;
  uint32_t MESPARAM_COMPLEX_PARAMID_GetHighest() const;
  void MESPARAM_COMPLEX_PARAMID_ClearAll();
  // Numbers the parameters without id over the whole tree, above 50000 at the lowest.
  void MESPARAM_COMPLEX_PARAMID_Actualize(uint32_t highestParamID);
  void MESPARAM_COMPLEX_ResetValueCount();
  void MESPARAM_COMPLEX_SetStateIndexes(int32_t value);
  int MESPARAM_COMPLEX_CountStateIndexes(int32_t value) const;
  void MESPARAM_COMPLEX_RemoveUnselected();
  // The display name of the first data type of the tree without parameters; empty when none.
  String MESPARAM_COMPLEX_WithoutParameters() const;
  void DICT_COMPLEX_GetList(std::vector<String>& dictionaries) const;
  void MESPARAM_COMPLEX_GetFieldsWithReservedName(TSClass_FieldDefs& destinationFields) const;
  void MESPARAM_COMPLEX_BuildFieldListWithReservedName(std::vector<String>& list) const;
  String MESPARAM_COMPLEX_BuildFieldListWithReservedNameMessage() const;
  // Editing columns: the last fixed column (-1 for none) and the identity columns shown.
  int EDIT_GetFixedCol() const;
  void EDIT_CheckAddIdentFields(TSClass_IDList& gridIDs, bool showINVID) const;
  void EDIT_PrepareSubDataTypeFields(const TSClass_TableStructure& tableStructure, TSClass_IDList& gridIDs) const;
  void EDIT_PrepareINVIDField(TSClass_TableStructure& tableStructure, const String& dictionaryDesc,
                              bool readOnlyINVID) const;
  // The "[MESDEFAULTS]" text of a record's values, and reading it back.
  void EDIT_GetDefaultRecordText(const TSClass_Record& record, std::vector<String>& list) const;
  void EDIT_SetDefaultRecordText(TSClass_Record& record, const std::vector<String>& list) const;
  void EDIT_SetRecordDefaults(TSClass_Record& record) const;
  void EDIT_SetRecordTimeStamp(TSClass_Record& record, double timeStamp) const;
  // Measurement programs.
  TSClass_MesProgram* MESPROGRAM_Get(StringView name) const;
  TSClass_MesProgram* MESPROGRAM_GetStandard() const;
  void MESPROGRAMS_GetList(std::vector<String>& names) const;
  void MESPROGRAMS_GetFieldDefs(StringView programName, TSClass_FieldDefs& fieldDefs) const;
  // Adds the programs of a "[FIELDLISTS]" file; errors come with message 1044.
  void MESPROGRAMS_Import(const String& fileName);
  void MESPROGRAMS_ImportLines(const std::vector<String>& lines);
  // Writes the programs as a "[FIELDLISTS]" file (UTF-8 with a byte-order mark).
  void MESPROGRAMS_Export(const String& fileName) const;
  std::vector<String> MESPROGRAMS_ExportLines() const;
  // Parameter trees.
  void BuildParameters(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode, const String& prefix,
                       TLTO_BuildFieldListOptions options) const;
  bool BuildParameterTree(TSClass_StavixTree& tree, String& infoHint) const;
  // The editors' entry point: the same tree.
  bool BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                          TSClass_StavixTree& tree) const override {
    (void)propStavix; (void)propId;
    return BuildParameterTree(tree, infoHint);
  }
  bool ParameterTreeWithCAS() const override { return MESPARAM_DATTYPE_HasProperty(u"CAS"); }
  void BuildFormulaParameters(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode) const;
  // --- validity, warning and comparison with another description's data type
  // (TS_MeasurementDataTypeChecks.cpp) ---
  // Name, three-character descriptor unique in the owning description, an
  // inventory type holding a root data type, a valid short cut; the first
  // failure's message goes to info. A valid root data type's sub data types
  // are added to the inventory types that hold it, useless entries removed.
  bool ClassIsValid(TTS_ValidInfo& info);
  // The check tidies what it checks (sorting, inventory-type lists), so the
  // base's const entry point runs it on the object itself.
  bool ClassIsValid(TTS_ValidInfo& info) const override {
    return const_cast<TSClass_MeasurementDataType*>(this)->ClassIsValid(info);
  }
  // False with a caption and a text when parameters have reserved field names.
  bool CheckClassWarning(String& caption, String& text) const override;
  // Appends the differences of the source's parameters against this data
  // type's (missing, unit, field type, long name) and sorts the collection.
  void CalculateDataTypeDiffs(const TSClass_MeasurementDataType& source, TSClass_MeasurementDataTypeDiffs& diffs) const;
  // ---- database field names of new parameters
  // Raises message 5222 with every parameter of the tree whose field name a
  // supported database reserves; such a column could not be created.
  void MESPARAM_COMPLEX_CheckDatabaseFieldNames() const;
};

// Raises message 5222 with every parameter of the list whose field name a
// supported database reserves.
void MESPARAM_CheckDatabaseFieldNames(const TSClass_FieldDefs& params);

}  // namespace stavix
