// One column of a table: name, type letter with length and decimals,
// position, option bits, long names, dictionary, group, unit, format,
// default, parameter id and laboratory defaults; with the display-unit,
// dynamic-unit, value-check and validation-option operations of a field.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"
#include "model/TS_FieldValidate.h"
#include "database/SDO_CORE_Records.h"

namespace stavix {

class TSClass_LocalizeStrings;
class TSClass_TableStructure;
class TSClass_TableDescription;

// TStavixFieldType is the database layer's (core of its data-transfer records).
constexpr int kStavixFieldTypeCount = 9;

// One row of the fixed type table. The lengths and decimals are single bytes, so no type can allow
// more than 255 characters. MaxLength is the upper bound that Field_Len_Max hands out for the
// field's present type.
struct TStavixFieldTypeDef {
  char16_t TypeChar;
  uint8_t DefaultLength;
  uint8_t MaxLength;
  uint8_t DefaultDecimals;
};
// The fixed field-type table, indexed by TStavixFieldType.
const TStavixFieldTypeDef& StavixFieldTypeDef(TStavixFieldType t);
// The display name of a field type ("Text", "Integer (Small)" ... "?").
String StavixFieldTypeName(TStavixFieldType t);

// Dictionary input types of a field with a dictionary.
enum class TVAL_InpFldType : uint8_t {
  TV_NoDict,
  TVQC_Single,
  TVQC_Multi,
  TVQK_Single,
  TVQK_SingleNorm,
  TVQK_Multi,
  TVKK_NoEditC,
  TVKK_NoEditK,
  TVKK_EditK
};

enum class TUnitType : uint8_t { tuc_original, tuc_metric, tuc_imperial, tuc_locreg };

// The platform's column type found in the database (0 = unknown).
using TPhysicalFieldType = int32_t;
// A new field starts with this value and with PhysicalIndex -1. Both stay so until something such
// as GetPhysDataTypesFromDFTabDef copies the physical data in.
constexpr TPhysicalFieldType ftUnknown = 0;

// Option bits of Field_Opt.
enum TFieldOptionBit : int {
  // The numbers are bit positions, not masks: bit 0 has the value 1 and bit 1 the value 2, so an
  // option word of 3 means indexed and unique. The bits are part of the stored Field_Opt value, so
  // renumbering one changes the meaning of definitions that are already stored.
  fob_HasIndex = 0,
  fob_HasUniqueIndex = 1,
  // This bit has a second reader: UseForSign(1) tests bit 1 + 1 = 2. Sign uses 2 and 3 read bits 3
  // and 4, which have no enumerator here, so treat those two positions as taken when you add an
  // option.
  fob_IsMesParamOffset = 2,
  fob_IsRequired = 5,
  fob_DictionaryDropDown = 6,
  // Also read and written as DictionaryEditLongText, so the two options cannot differ within one
  // field.
  fob_DictionaryOneCodeOnly = 7,
  fob_MesParamVisible = 8,
  fob_WithoutChangeProtocol = 10,
  fob_MesParamNegativeAllowed = 12,
  fob_MesParamInorganic = 13,
  fob_IsReadOnly = 14,
  fob_MesParamExtern = 15,
  // Also read and written as DictionaryEditLongQuery. Setting or clearing either option does the
  // same to the other.
  fob_DictionaryCodeToDB = 17,
  fob_DictionaryRecodeDefaultText = 18,
  fob_UnitConversion = 19,
  fob_IsLastFixedCol = 20,
  fob_MesParamLastValueDefault = 21,
  fob_EditExponent = 22,
  fob_IsEventField_DatTypDesc = 23,
  fob_IsEventField_Param = 24
};

// The unit system that a field's parameter view gets when it is converted
// to the unit-system form.
extern const char16_t* const kUSCustomaryUnitSystemGUID;

// Describes one column. The stored properties are kept by the base class in slots 1 to 18 and
// reached by number, so a slot number used here must agree with the property registered for it.
// The run-time members are plain fields beside those slots. Much of the behaviour hangs on the
// type letter and on the option bits in slot 6, so set these before you ask the usage tests.
class TSClass_FieldDef : public TS_Stavix {
  STAVIX_CLASS(TSClass_FieldDef, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  // AddFieldNamesToTree passes the same number, 110, for its nodes, so change both together if a
  // field is to get another image.
  int32_t GetClassImageIndex() const override { return 110; }
  String GetObjectPathCollectionItemIdentifier() const override { return Field_Name(); }
  // Sorting goes by the long name. The column position in Field_Cnt and the short Field_Name play
  // no part in it.
  Variant GetSortValue() const override { return Variant(Field_Long()); }
  int32_t GetLanguageID() const override;
  bool CollectionCompareItemID(String& id) const override;
  // The localized long names, only while a comparison result is attached.
  void TreeViewUI_CreateChildNodes() override;

  // --- stored properties ---
  String Field_Name() const { return GetPVString(1); }
  void SetField_Name(const String& v) { SetPVString(1, v); }
  String Field_Type() const { return GetPVString(2); }
  void SetField_Type(const String& v) { SetPVString(2, v); }
  uint8_t Field_Len() const { return GetPVByte(3); }
  // The length is one byte. Callers that hold an int cast it first, and a value of 256 would then
  // arrive as 0, so keep lengths within 0 to 255.
  void SetField_Len(uint8_t v) { SetPVByte(3, v); }
  uint8_t Field_Dec() const { return GetPVByte(4); }
  void SetField_Dec(uint8_t v) { SetPVByte(4, v); }
  // Position of the column, counted from 1 once RenumberFieldCnt has run. Some callers add fields
  // with 0 here, so do not take it for the index in the collection.
  uint16_t Field_Cnt() const { return GetPVWord16(5); }
  void SetField_Cnt(uint16_t v) { SetPVWord16(5, v); }
  uint32_t Field_Opt() const { return GetPVWord32(6); }
  // Replaces the whole option word at once. The single-bit setters work on the same slot 6, so a
  // bit set earlier is lost unless it is part of v. Call the bit setters afterwards.
  void SetField_Opt(uint32_t v) { SetPVWord32(6, v); }
  String Field_Long() const { return GetPVString(7); }
  void SetField_Long(const String& v) { SetPVString(7, v); }
  String Field_Dic() const { return GetPVString(8); }
  void SetField_Dic(const String& v) { SetPVString(8, v); }
  String Field_Grp() const { return GetPVString(9); }
  void SetField_Grp(const String& v) { SetPVString(9, v); }
  String Field_Unit() const { return GetPVString(10); }
  void SetField_Unit(const String& v) { SetPVString(10, v); }
  String Field_Fmt() const { return GetPVString(11); }
  // Stores the given text as the format. The similarly named SetField_Fmt takes no text and is a
  // separate step, which the field-adding methods run after this one.
  void SetField_FmtText(const String& v) { SetPVString(11, v); }
  String Field_Def() const { return GetPVString(12); }
  void SetField_Def(const String& v) { SetPVString(12, v); }
  // The value 0 stands for a field without an id: PARAMID_ClearAll writes it and PARAMID_Actualize
  // gives new ids to just such fields.
  uint32_t Param_ID() const { return GetPVWord32(13); }
  void SetParam_ID(uint32_t v) { SetPVWord32(13, v); }
  String Field_Dtl() const { return GetPVString(14); }
  void SetField_Dtl(const String& v) { SetPVString(14, v); }
  String Field_Met() const { return GetPVString(15); }
  void SetField_Met(const String& v) { SetPVString(15, v); }
  String Field_Lab() const { return GetPVString(16); }
  void SetField_Lab(const String& v) { SetPVString(16, v); }
  String Field_Com() const { return GetPVString(17); }
  void SetField_Com(const String& v) { SetPVString(17, v); }
  String Field_Prp() const { return GetPVString(18); }
  void SetField_Prp(const String& v) { SetPVString(18, v); }
  TSClass_LocalizeStrings* Field_LongLocalizeStrings() const;

  // --- run-time fields ---
  String FUnitUserDefined;
  // Copied from and to the database layer's table definition together with PhysicalIndex.
  TPhysicalFieldType PhysicalDataType = ftUnknown;
  int32_t PhysicalIndex = -1;
  TUnitType CurrentInputUnitSystem = TUnitType::tuc_metric;
  // The value -1 means not counted yet, which differs from a count of 0. MES_WithoutValueCount
  // looks for -1 and MES_ResetValueCount puts it back.
  int32_t ValueCount = -1;
  String ValueS;
  // Can be null, so test the result before use, as PrepareZURUVValidateImmediateChange does.
  TSClass_FieldValidate* ValidateOptions() const;

  // --- option bits ---
  bool GetOption(int bit) const { return GetItemOption(6, bit); }
  void SetOption(int bit, bool on) { SetItemOption(6, bit, on); }
  bool HasIndex() const { return GetOption(fob_HasIndex); }
  void SetHasIndex(bool v) { SetOption(fob_HasIndex, v); }
  bool HasUniqueIndex() const { return GetOption(fob_HasUniqueIndex); }
  void SetHasUniqueIndex(bool v) { SetOption(fob_HasUniqueIndex, v); }
  bool IsMesParamOffset() const { return GetOption(fob_IsMesParamOffset); }
  void SetIsMesParamOffset(bool v) { SetOption(fob_IsMesParamOffset, v); }
  bool IsRequired() const { return GetOption(fob_IsRequired); }
  void SetIsRequired(bool v) { SetOption(fob_IsRequired, v); }
  bool DictionaryDropDown() const { return GetOption(fob_DictionaryDropDown); }
  void SetDictionaryDropDown(bool v) { SetOption(fob_DictionaryDropDown, v); }
  bool DictionaryOneCodeOnly() const { return GetOption(fob_DictionaryOneCodeOnly); }
  void SetDictionaryOneCodeOnly(bool v) { SetOption(fob_DictionaryOneCodeOnly, v); }
  // Second name for bit 7, the one DictionaryOneCodeOnly uses. Which meaning applies depends on
  // the caller, as the bit alone does not tell.
  bool DictionaryEditLongText() const { return GetOption(fob_DictionaryOneCodeOnly); }
  void SetDictionaryEditLongText(bool v) { SetOption(fob_DictionaryOneCodeOnly, v); }
  bool MesParamVisible() const { return GetOption(fob_MesParamVisible); }
  void SetMesParamVisible(bool v) { SetOption(fob_MesParamVisible, v); }
  bool WithoutChangeProtocol() const;
  void SetWithoutChangeProtocol(bool v) { SetOption(fob_WithoutChangeProtocol, v); }
  bool MesParamNegativeAllowed() const { return GetOption(fob_MesParamNegativeAllowed); }
  void SetMesParamNegativeAllowed(bool v) { SetOption(fob_MesParamNegativeAllowed, v); }
  bool MesParamInorganic() const { return GetOption(fob_MesParamInorganic); }
  void SetMesParamInorganic(bool v) { SetOption(fob_MesParamInorganic, v); }
  bool IsReadOnly() const { return GetOption(fob_IsReadOnly); }
  void SetIsReadOnly(bool v) { SetOption(fob_IsReadOnly, v); }
  // Has no setter of its own. The bit arrives with a whole option word or through SetOption.
  bool MesParamExtern() const { return GetOption(fob_MesParamExtern); }
  bool DictionaryCodeToDB() const { return GetOption(fob_DictionaryCodeToDB); }
  void SetDictionaryCodeToDB(bool v) { SetOption(fob_DictionaryCodeToDB, v); }
  // Second name for bit 17, shared with DictionaryCodeToDB.
  bool DictionaryEditLongQuery() const { return GetOption(fob_DictionaryCodeToDB); }
  void SetDictionaryEditLongQuery(bool v) { SetOption(fob_DictionaryCodeToDB, v); }
  bool DictionaryRecodeDefaultText() const { return GetOption(fob_DictionaryRecodeDefaultText); }
  void SetDictionaryRecodeDefaultText(bool v) { SetOption(fob_DictionaryRecodeDefaultText, v); }
  bool UnitConversion() const { return GetOption(fob_UnitConversion); }
  void SetUnitConversion(bool v) { SetOption(fob_UnitConversion, v); }
  bool IsLastFixedCol() const { return GetOption(fob_IsLastFixedCol); }
  void SetIsLastFixedCol(bool v) { SetOption(fob_IsLastFixedCol, v); }
  bool MesParamLastValueDefault() const { return GetOption(fob_MesParamLastValueDefault); }
  void SetMesParamLastValueDefault(bool v) { SetOption(fob_MesParamLastValueDefault, v); }
  bool EditExponent() const { return GetOption(fob_EditExponent); }
  void SetEditExponent(bool v) { SetOption(fob_EditExponent, v); }
  bool IsEventField_DatTypDesc() const { return GetOption(fob_IsEventField_DatTypDesc); }
  void SetIsEventField_DatTypDesc(bool v) { SetOption(fob_IsEventField_DatTypDesc, v); }
  bool IsEventField_Param() const { return GetOption(fob_IsEventField_Param); }
  void SetIsEventField_Param(bool v) { SetOption(fob_IsEventField_Param, v); }
  // Sign use n (1 to 3): option bit n + 1.
  bool UseForSign(int art) const { return art >= 1 && art <= 3 && GetOption(art + 1); }
  bool IsUGLStyleSheetField() const;
  bool SupportSpellChecker() const;

  // --- type ---
  String Field_TypeC() const;
  TStavixFieldType FieldTypeType() const;
  void SetFieldTypeType(TStavixFieldType t);
  String FieldTypeName() const { return StavixFieldTypeName(FieldTypeType()); }
  void SetFieldTypeName(const String& name);
  bool FieldTypeNumeric() const;
  void InitializeFieldType(const TStavixFieldTypeDef& def);
  static void BuildFieldTypesList(std::vector<String>& list);
  String FieldTypeDescription() const;
  // Compares the letter from Field_TypeC. A numeric field need not use decimals: Field_Dec_Used
  // asks for stavft_Double and not for the letter N.
  bool IsNumeric() const { return Field_TypeC() == u"N"; }
  bool IsCharField() const { return Field_TypeC() == u"C"; }
  bool IsDateField() const { return Field_TypeC() == u"D"; }
  bool IsTimeStampField() const { return Field_TypeC() == u"S"; }
  // Tells whether a dictionary is entered. Whether the type allows one is a different question,
  // answered by Field_Dic_Used.
  bool IsDicField() const { return !Field_Dic().empty(); }
  // Compares the whole stored name, a table prefix included: a field stored as "SMP:ID" does not
  // answer to "ID". FindTableFieldIndex and FindAnyFieldIndex serve searches without the prefix.
  bool IsField(StringView fieldName) const { return SameTextPV(1, fieldName); }
  String GetFieldNameAfterDoppelpunkt() const;
  int32_t ParentTableType() const;
  TSClass_TableStructure* ParentTableStructure() const;
  TSClass_TableDescription* ParentTableDescription() const;

  // --- usage tests ---
  bool Field_Len_Used() const { return FieldTypeType() == TStavixFieldType::stavft_Text; }
  int Field_Len_Min() const { return 1; }
  // Depends on the present type, so set the type first when you check a new length against the
  // range from Field_Len_Min to this value.
  int Field_Len_Max() const { return StavixFieldTypeDef(FieldTypeType()).MaxLength; }
  bool Field_Dec_Used() const { return FieldTypeType() == TStavixFieldType::stavft_Double; }
  // Exponent editing and negative values follow the decimals test, so a change to Field_Dec_Used
  // changes these two answers as well.
  bool Field_EditExponent_Used() const { return Field_Dec_Used(); }
  bool Field_NegativeAllowed_Used() const { return Field_Dec_Used(); }
  bool Field_Unit_Used() const;
  bool Field_Fmt_Used() const;
  bool Field_Dic_Used() const { return Field_TypeC() == u"C"; }
  // Says that the type can take part in unit conversion. The UnitConversion option bit says
  // whether the field is marked for it.
  bool Field_UnitConversion_Used() const { return Field_TypeC() == u"N"; }

  // --- checks ---
  // Raises 1896 to 1899, wrapped with 1900.
  void CheckBasicProperties() const;
  bool CheckBasicPropertiesSilent() const;
  bool IsValidFieldName() const;
  static bool IsValidFieldNameText(StringView name);
  bool IsValidFieldLen(int aLength, int aDecimal) const;
  void SetValidFieldLen(int aLength);
  bool HasReservedName() const;
  bool CanAssignData(const TSClass_FieldDef& source) const;
  bool CheckFieldInHeader() const;
  bool MES_DiffSysConfig(const TSClass_FieldDef& sysParam) const;
  bool CanEditField() const;

  // --- long names ---
  String Field_LongDisplay() const;
  String Field_LocalizedLong(TUnitType unitType) const;
  String Field_LocalizedLong() const;
  void PrepareLocalizeStrings(const TSClass_FieldDef* source, TResourceLanguage language);
  void SetupFieldLongFromResource(uint16_t resourceId);
  void MES_SMPDateToTimeStamp();

  // --- dictionary ---
  bool DICT_GetDictDesc(String& dictionaryDesc) const;
  TS_Stavix* DICT_GetDictionary() const;
  bool DICT_HasLoadedDictionary(String& dictionaryDesc) const;
  TVAL_InpFldType GetDictionaryInputType() const;
  void SetDictionaryInputType(TVAL_InpFldType t);
  String DictionaryInputTypeDescription() const { return DictionaryInputTypeText(GetDictionaryInputType()); }
  static String DictionaryInputTypeText(TVAL_InpFldType t);
  static void BuildDictionaryInputTypeList(std::vector<String>& list);
  void SetDictionaryInputTypeFromDescription(const String& description);

  // --- free properties and laboratory ---
  bool HasProperty(const String& aProperty) const { return !GetProperty(aProperty).empty(); }
  String GetProperty(const String& aProperty) const;
  void GetPropertyNames(std::vector<String>& aPropNames) const;
  bool HasLabDefaults() const;
  bool IsAssigned2Lab(const String& aLab) const;
  String GetParamDesc(const String& aDatTypDesc) const;

  // --- display units and dynamic units ---
  void GetDisplayUnits(int& len, int& decimals, int& formatNumberOptions) const;
  void GetDisplayUnits(int& len, int& decimals) const;
  int GetDisplayDecimals() const;
  String GetRealFormatEString(double value,
                              const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings()) const;
  String GetRealFormatIString(double value) const;
  void SetField_Fmt();
  int GetDynamicUnit(TUnitType unitType, int& metricLen, int& metricDecimals, int& imperialLen,
                     int& imperialDecimals) const;
  int GetDynamicUnit(TUnitType unitType) const;
  void GetDynamicDisplayUnits(TUnitType unitType, int& maxVor, int& maxNach) const;
  void SetDynamicUnitFldFmt(TUnitType unitType);
  // Parameter views are not kept by field definitions: nothing changes.
  void SetUnitSystemFldFmt(const String& aUnitSystemGUID) { (void)aUnitSystemGUID; }
  String GetUnitName(TUnitType unitType) const;
  String CheckAddFieldUnit(const String& s, TUnitType unitType) const;
  bool HasUnit() const;
  // Appends to the list without clearing it, and adds an empty entry when the field has no unit.
  void GetUnitSymbols(std::vector<String>& aList) const { aList.push_back(Field_Unit()); }
  void ConvertDynamicUnitToUCSSystem();
  bool ConvertDynamicUnitToUCSRecord(const String& aSourceUnit, const TSClass_FieldDef& aSysFieldDef,
                                     double& aFactor) const;
  String GetDateTimeAsString(double aDateTime) const;
  // Unit-conversion hooks without effect in a field definition.
  bool IsUniqueUnits() const { return true; }
  String GetFirstFreeUnitSymbol() const { return String(); }
  // The four conversion functions return their argument unchanged, so a value passed to the view
  // and back to the database stays the same. The tests below that return false agree with this.
  // Change them together if a field is ever to convert.
  String UnitConvertToView(const String& value) const { return value; }
  double UnitConvertToView(double value) const { return value; }
  String UnitConvertToDB(const String& value) const { return value; }
  double UnitConvertToDB(double value) const { return value; }
  bool NeedUnitConvert() const { return false; }
  bool NeedUnitConvertGraphic() const { return false; }
  bool SupportUnitConvert() const { return false; }
  bool UnitConvert() const { return false; }

  // --- validation ---
  void PrepareValidationOptions(TUnitType inputUnitSystem);
  bool ValidateFloat(const String& content, TTS_ValidInfo& validInfo,
                     const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings()) const;
  bool ValidateRange(const String& content, TTS_ValidInfo& validInfo) const;
  bool CheckValue(const String& aValue, String& errText,
                  const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings()) const;

  // --- database-layer records ---
  // Values 0 to 17: parameter descriptor, name, letter, length, decimals,
  // position, options, long name, dictionary, group, unit, format, default,
  // laboratory defaults and properties.
  void GetDFRecord(const String& dataTypeDesc, TSDO_DF_DataRecord& aDFRecord) const;
  // Values 0 to 12 with the table descriptor as value 0.
  void GetDFRecordLocStrs(const String& tableDesc, TSDO_DF_DataRecord& aDFRecord) const;
  // Reads the values back; runs the basic check (which may raise).
  void SetFromDFRecord(const TSDO_DF_DataRecord& dfRecord);

 private:
  // Held as the base type TS_Stavix, so the getter ValidateOptions has to narrow it to
  // TSClass_FieldValidate. Store no object of another class here.
  StavixPtr<TS_Stavix> validateOptions_;
};

// True when the name equals (ignoring case) a reserved SQL word; with
// withSystemNames also one of the system field names.
bool IsReservedFieldName(StringView name, bool withSystemNames);

}  // namespace stavix
