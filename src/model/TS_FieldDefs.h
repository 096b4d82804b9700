// The ordered list of field definitions of one table, with lookups, name
// and SQL field lists, bulk edits, the leading-column check and the field
// list of a history table.
#pragma once

#include <memory>
#include <vector>

#include "model/TS_FieldDef.h"

namespace stavix {

// The tree and its node are named only by reference and pointer in AddFieldNamesToTree, so a
// forward declaration is enough and the tree header stays out of this one.
class TSClass_StavixTree;
class TSClass_StavixTreeNode;

// Options of field-name lists (bit n = option n).
enum TLTO_BuildFieldListOption : int {
  // The values are bit positions, not masks. These first eight count up from 0 to 7, which is why
  // the explicit values start at 8; inserting a name here would move the ones after it and make
  // lbtvo_PrefixDelCharDD collide with lbtvo_addsingletable.
  lbtvo_FieldNames,
  lbtvo_FieldNamesDollar,
  lbtvo_FieldLongOnly,
  lbtvo_NumberFieldsOnly,
  lbtvo_WithoutReadOnlyField,
  lbtvo_DictionaryFieldsOnly,
  lbtvo_RemoveUGLStyleSheetFields,
  lbtvo_PrefixDelCharDD,
  // What the schema's parameter trees add (beside the field list); bits 16
  // to 20 belong to the query and measurement table trees.
  lbtvo_addsingletable = 8,
  lbtvo_addallheadtables = 9,
  lbtvo_addsummaryheadtable = 10,
  lbtvo_locvars = 11,
  lbtvo_slqlocvars = 12,
  lbtvo_AddInvTables = 13,
  lbtvo_AddHeadTablesForPRBAndFil = 14,
  lbtvo_AddTableLocvars = 15,
  // The order of the lines does not matter because these numbers are explicit. A new option needs
  // a number below 32 to fit the 32-bit set, and one that is neither used here nor kept for the
  // trees named above, such as 23.
  lbtvo_AddBegOffsetField = 22,
  lbtvo_AppendTabDesc = 21,
  // dynamic measurement tables: field names with ">DYM:" and the table descriptor
  lbtvo_DynForXY = 27
};
using TLTO_BuildFieldListOptions = uint32_t;
// Turns one option into its mask, and masks are joined with |. LBOpt(lbtvo_NumberFieldsOnly) is 1
// << 3 = 8. The bare enumerator would also compile as a set, but its value 3 means options 0 and
// 1.
constexpr TLTO_BuildFieldListOptions LBOpt(TLTO_BuildFieldListOption o) { return 1u << o; }

// Bit positions again. The first one is 0, so passing appfo_WithoutDuplicates without AppOpt gives
// an empty set and the option is silently lost.
enum TAppendFieldsOption : int { appfo_WithoutDuplicates, appfo_SetAllowNegative };
using TAppendFieldsOptions = uint32_t;
// Gives 1 for appfo_WithoutDuplicates and 2 for appfo_SetAllowNegative; both together are 3.
constexpr TAppendFieldsOptions AppOpt(TAppendFieldsOption o) { return 1u << o; }

// A field-name list entry: the text and the field it names.
struct TFieldNameEntry {
  String Text;
  // A plain pointer that the entry does not delete. It can be used only as long as the field
  // definition itself exists, so a name list should not outlive the definitions it was built from.
  TSClass_FieldDef* Field = nullptr;
};

// The object is itself the collection: Count and At come from the base class, and a field's index
// is its place in the list. Adding or removing fields can therefore make an index kept from an
// earlier lookup point to another field.
class TSClass_FieldDefs : public TS_Stavix {
  STAVIX_CLASS(TSClass_FieldDefs, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  // The field definitions show no nodes below the list.
  void TreeViewUI_CreateChildNodes() override {}

  // The cast is unchecked, so the list may hold nothing but TSClass_FieldDef objects. The method
  // is const but hands out a pointer through which the field can be changed; a const list protects
  // its make-up, not its fields.
  TSClass_FieldDef* Field(int i) const { return static_cast<TSClass_FieldDef*>(At(i)); }

  // --- lookups ---
  int FindFieldIndex(StringView fieldName) const;
  int FindTableFieldIndex(StringView fieldName) const;
  int FindAnyFieldIndex(StringView fieldName) const;
  TSClass_FieldDef* FindFieldDef(StringView fieldName) const;
  TSClass_FieldDef* FindFieldDef(StringView fieldName, int& fldIndex) const;
  TSClass_FieldDef* FindFieldDefByParamId(uint32_t aParamId) const;
  TSClass_FieldDef* FindFieldDefLong(StringView fieldLong) const;
  int FindFieldIndexLong(StringView fieldLong) const;
  TSClass_FieldDef* FindFieldLongDynUnits(StringView fieldLong) const;
  // Index 0 is a valid hit and a missing name gives a negative index, so the result has to be
  // compared with 0 and not used as a truth value.
  bool HasField(StringView fieldName) const { return FindFieldIndex(fieldName) >= 0; }
  bool HasField(const std::vector<String>& fields) const;
  String GetFieldName(int fieldIndex) const;
  String GetFieldLongName(int fieldIndex) const;
  String GetFieldDictionaryDesc(int fieldIndex) const;
  String GetFieldDictionaryDesc(StringView fieldName) const;
  bool HasDictionaryDesc(StringView descriptor) const;
  void GetDisplayUnits(int fieldIndex, int& len, int& decimals, int& formatNumberOptions) const;
  void GetDisplayUnits(int fieldIndex, int& len, int& decimals) const;
  int GetDisplayDecimals(int fieldIndex) const;
  int GetFirstPrimarySignField() const;
  int GetLastFixedCol() const;
  void RemoveFixedColFlags();
  String GetOffsetFieldName() const;
  int SAMPLES_GetBestZEndField(bool hasOffsets) const;
  bool HasSameFields(const TSClass_FieldDefs& compareFields) const;
  bool FldCntOK() const;
  int GetHighestFieldCnt() const;
  int CheckMaxField(int aMaxField) const;
  int JoinedMemoLength(StringView fieldName) const;
  bool HasRecodeDictionaries() const;
  bool HasFieldUnitConvert() const;
  // Each field definition counts as one parameter, with no filter applied.
  int MES_ParamCount() const { return Count(); }
  bool MES_WithoutValueCount(const std::vector<String>* optionalParameters) const;
  uint32_t PARAMID_GetHighest() const;

  // --- name lists ---
  void GetDescriptorList(std::vector<String>& aList) const;
  void GetNameDescriptorList(std::vector<String>& aList) const;
  void GetFieldNamesExt(std::vector<TFieldNameEntry>& list, TLTO_BuildFieldListOptions options,
                        const String& tabDescPrefix, int startField, int endField) const;
  // Leaves the table prefix empty and passes -1 as endField, the value that stands for no given
  // end.
  void GetFieldNamesExt(std::vector<TFieldNameEntry>& list, TLTO_BuildFieldListOptions options, int startField) const {
    GetFieldNamesExt(list, options, String(), startField, -1);
  }
  // Passes -1 for both bounds, so neither end of the range is given; startField is -1 here and not
  // 0.
  void GetFieldNamesExt(std::vector<TFieldNameEntry>& list, TLTO_BuildFieldListOptions options) const {
    GetFieldNamesExt(list, options, String(), -1, -1);
  }
  void AddFieldNamesToTree(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode,
                           TLTO_BuildFieldListOptions options, const String& prefix) const;
  int GetDictionaryList(std::vector<String>* list) const;
  void GetFieldsWithReservedName(TSClass_FieldDefs& destinationFields) const;
  void GetTableNames(std::vector<String>& list) const;
  void GetFieldNamesByProperty(std::vector<String>& list, const String& aProperty) const;

  // --- SQL ---
  void GetSQLFieldList(int startField, int endField, std::vector<String>& sql) const;
  String GetSQLFieldList(int startField, int endField, const String& optionalTabName) const;
  String SQL_FieldList(bool aWithNames, bool aWithPlaceHolder) const;

  // --- adding, removing, renaming ---
  TSClass_FieldDef* AddField(const String& name, const String& type, int len, int dec, int cnt, uint32_t opt,
                             const String& longName, const String& dic, const String& grp, const String& unit,
                             const String& fmt, const String& def, TPhysicalFieldType physicalDataType = ftUnknown);
  // The short forms all lead to the full AddField. This one sets cnt and opt to 0, uses the name
  // as long name too, leaves the other texts empty and keeps the physical type at ftUnknown.
  TSClass_FieldDef* AddField(const String& name, const String& type, int len, int dec) {
    return AddField(name, type, len, dec, 0, 0, name, u"", u"", u"", u"", u"");
  }
  // Differs from the form above only in taking its own long name.
  TSClass_FieldDef* AddField(const String& name, const String& type, int len, int dec, const String& longName) {
    return AddField(name, type, len, dec, 0, 0, longName, u"", u"", u"", u"", u"");
  }
  // The last argument picks the overload: a text is the long name itself, while a number selects
  // the form below with a resource id.
  TSClass_FieldDef* AddField(const String& name, const String& type, int len, int dec, int cnt, uint32_t opt,
                             const String& longName) {
    return AddField(name, type, len, dec, cnt, opt, longName, u"", u"", u"", u"", u"");
  }
  TSClass_FieldDef* AddField(const String& name, const String& type, int len, int dec, int cnt, uint32_t opt,
                             uint16_t longResId);
  TSClass_FieldDef* AddFieldDef(const String& name, TStavixFieldType type, int len, int cnt, uint32_t opt,
                                const String& longName, const String& dic, const String& grp, const String& unit,
                                const String& fmt, const String& def, TPhysicalFieldType physicalDataType = ftUnknown);
  // Takes the type as an enum value instead of a text and has no argument for decimals; the name
  // again serves as long name.
  TSClass_FieldDef* AddFieldDef(const String& name, TStavixFieldType type, int len) {
    return AddFieldDef(name, type, len, 0, 0, name, u"", u"", u"", u"", u"");
  }
  void AppendFields(const TSClass_FieldDefs& source, int aFrom, int aTo, TAppendFieldsOptions options,
                    const String& prefix);
  // Appends the whole source. aTo is the index of the last field and is included: three fields
  // give the range 0 to 2, and an empty source gives 0 to -1, a range without fields.
  void AppendFields(const TSClass_FieldDefs& source, TAppendFieldsOptions options, const String& prefix) {
    AppendFields(source, 0, source.Count() - 1, options, prefix);
  }
  void RemoveField(StringView fieldName);
  void DeleteByMissingProperty(const String& aProperty);
  void DeleteByNotInFieldDefs(const TSClass_FieldDefs& fieldDefs);
  void DeleteByNotInFieldList(const std::vector<String>& fieldList);
  void MES_RemoveUnselected();
  void Split(const std::vector<String>& selected, TSClass_FieldDefs& notSelected) const;
  void RenameField(StringView fieldName, const String& newFieldName);
  void RenameFieldNames(const std::vector<String>& newFieldNames);
  void RenameDotFieldNames();
  void AddFieldNamePrefix(const String& prefix);
  void SetFldLongFromFldName();
  void RenumberFieldCnt();
  void RenumberFldCntStructureGroups();
  // AssignToDFTabDefWithPrjID has to yield the same columns without changing the list, so a change
  // to the column added here must reach that method as well.
  void AddFieldPrjID();
  void RemoveFieldPrjID();
  void RemoveUniqueIndexes();
  void SetIsNegativeAllowed();
  void SetDateFieldDefToString();
  void SetDisplayLen(StringView fieldName, int displayLen);
  void AssignDefaultValues(const TSClass_FieldDefs& sourceFields);
  void AddStringFields();
  void ExtendPrMgr_ZeruvO();
  // One column stands for the whole extension. A list that has PRJ_GEOPOS from elsewhere also
  // counts as extended, and removing or renaming that field turns the answer to false.
  bool HasExtendPrMgr_ZeruvO() const { return HasField(u"PRJ_GEOPOS"); }
  void MES_ResetValueCount();
  void MES_ChangeSMPDateField(bool changeToTimeStamp);
  void PARAMID_ClearAll();
  void PARAMID_Actualize(uint32_t& paramID);

  // --- unit systems and validation ---
  void SetDynamicUnitFldFmt(TUnitType unitType);
  void SetUnitSystemFldFmt(const String& aUnitSystemGUID);
  void ConvertDynamicUnitToUCSSystem();
  // Field definitions keep no parameter views: nothing changes.
  void CopyUnitSystem(const String& aSourceGUID, const String& aDestGUID) { (void)aSourceGUID, (void)aDestGUID; }
  // The cast to void only marks the parameter as used, so that the empty body compiles without a
  // warning.
  void RemoveUnitSystem(const String& aGUID) { (void)aGUID; }
  void PrepareValidationOptions(TUnitType inputUnitSystem);
  void PrepareZURUVValidateImmediateChange();

  // --- structure check and history ---
  // Raises 1887, 1888, 1916, 1917 or 1918 at the first difference.
  void CompareFieldDefs(const TSClass_FieldDefs& compFieldDefs, int bisFeld) const;
  void PrepareForHistory(const TSClass_FieldDefs& source);

  // --- database layer ---
  void AssignToDFTabDef(TSDO_DF_TabDef& destination) const;
  // The same for the stored columns of a project table: the PRJ_ID column
  // first, then these fields; what a copy given AddFieldPrjID would assign,
  // read from these definitions in place (no copy is made).
  void AssignToDFTabDefWithPrjID(TSDO_DF_TabDef& destination) const;
  void AppendFieldsFromDFTabDef(const TSDO_DF_TabDef& dfTabDef);
  void GetPhysDataTypesFromDFTabDef(const TSDO_DF_TabDef& dfTabDef);
  // Raises with 1901 added when a definition row cannot be read.
  void AssignFromReadCommand(const TSDO_DF_ReadCommand& dfReadCommand, const String& tableName,
                             const String& strDesc);
};

// One import column: a field position and the destination name.
struct TImportCol {
  // Starts at -1, which cannot be a field position, so a column that has not been matched is
  // distinguishable from one at position 0.
  int ImportIdx = -1;
  String DestName;
};

// Owns its columns through unique_ptr. The object can therefore be moved but not copied, and a
// pointer to a column stays valid when Items grows, though not after that column is removed.
class TImportCols {
 public:
  // Lines "destination=source field name".
  void Setup(const std::vector<String>& list, const TSClass_FieldDefs& fieldDefs);
  int HasLONGNAME() const;
  std::vector<std::unique_ptr<TImportCol>> Items;
};

}  // namespace stavix
