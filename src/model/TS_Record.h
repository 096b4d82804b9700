// One row of an in-memory table: its values as texts by field index, with
// typed access, a record state for writing back, selection, lock and
// read-only marks and optional attached class data. Live values sit in a
// light list; the persistent child form exists only while storing and
// comparing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Ext_Str.h"
#include "core/TS_Collections.h"
#include "core/TS_OBJ.h"
#include "database/SDO_CORE_Records.h"
#include "model/TS_MesValueExtension.h"

namespace stavix {

class TSClass_Table;
class TSClass_TableStructure;
class TSClass_FieldDef;
class TSClass_FieldDefs;
class TSClass_IDList;

// The position is what SetRecordState writes into byte property 2 and what RecordState casts back,
// so reordering or inserting entries changes the meaning of bytes already written.
enum class TRecordState : uint8_t { trst_read, trst_update, trst_new, trst_delete };
enum class TCombineMethod : uint8_t { trec_comb_ID, trec_comb_Display };
enum class TRecordLockType : uint8_t { rlockt_None, rlockt_HasMeasurements, rlockt_HasDocuments };
enum class TRecordReadOnlyType : uint8_t {
  rroyt_NotCalculated,
  rroyt_ReadOnlyConditionTrue,
  rroyt_ReadOnlyConditionFalse
};

// What the interpretation of measurement values does (bit n = option n).
enum TSVO_InterpretationType : int {
  tsvo_DoUnitConvert,
  tsvo_DoInterpret,
  tsvo_Make8899ToNull,
  tsvo_KeepNWG,
  tsvo_AddEmptyMesDS,
  tsvo_ReplaceDecimalDelimiter,
  tsvo_ReformatDecimals,
  tsvo_AppendExtMesData,
  tsvo_MakeLayerSelection,
  tsvo_NWGToNull,
  tsvo_SampleGroundDescriptionAtTop,
  tsvo_TranslateSpecialStyleSheets,
  tsvo_BuildSMPDATTIM
};
using TSVO_InterpretationTypes = uint32_t;
// The enumerators are bit positions, not masks, and have to pass through here before they are
// combined. tsvo_KeepNWG is option 3, so its mask is 1u << 3 = 8.
constexpr TSVO_InterpretationTypes InterpretOpt(TSVO_InterpretationType o) { return 1u << o; }
// MakeInterpretationAndUnitConvert and its load-time counterpart hand this on as a plain integer
// (0, 1 or 2) to Ext_Str::ConvertUnitValue, so the order of the entries matters.
enum class TUnitConversionType : uint8_t { uvc_NoConversion, ucv_Metric2Imperial, ucv_Imperial2Metric };
// The measurement-load options this model reads (bit n = option n).
enum TMESLoadOption : int { mlopt_InterpreteNumeric, mlopt_InterpreteText };
using TMESLoadOptions = uint32_t;
// These bits are numbered separately from the interpretation options: mlopt_InterpreteNumeric
// gives 1, the same mask as tsvo_DoUnitConvert. Both mask types are uint32_t, so the compiler does
// not notice when one set is passed for the other.
constexpr TMESLoadOptions MesLoadOpt(TMESLoadOption o) { return 1u << o; }

// A record value's field index is stored in 16 bits: indexes 0 to 65535.
inline constexpr int kMaxRecordFieldIndex = 0xFFFF;
// The stored form of a field index; std::out_of_range for any other.
uint16_t RecordFieldIndex(int fieldIndex);


// One live value.
class TMEMClass_RecordValue {
 public:
  uint16_t FieldIndex = 0;
  String Value;
  std::unique_ptr<TMEMClass_MesValueExtension> MesValExt;  // null without extension attributes
  // The unique_ptr member rules out the implicit copy, so contents are taken over from another
  // value through this method and not by plain assignment.
  void AssignClass(const TMEMClass_RecordValue& source);
  // Code that is about to write an attribute calls this and uses the result without a null test,
  // as MES_SetValueCondition and MES_ChangeProtocol do. Code that only reads should test MesValExt
  // instead, so that reading does not attach an extension.
  TMEMClass_MesValueExtension* MesValueExtensionNeed();
  // Destroys the extension, so a pointer taken earlier from MesValExt or through the enumerator
  // must not be used afterwards.
  void MesValueExtensionClear() { MesValExt.reset(); }
};

// A sparse list: a field without a value simply has no entry, and the position in the list says
// nothing about the field index. Code that renumbers fields, such as
// MES_MapMemoryToDatabaseRecord, writes FieldIndex directly and has to keep the indexes distinct
// itself, since lookups go by that number.
class TMEMClass_RecordValues : public TStavixObjectCollection<TMEMClass_RecordValue> {
 public:
  TMEMClass_RecordValue* AppendRecordValue();
  // Null when the field has no entry, which is an ordinary case that callers have to test for.
  TMEMClass_RecordValue* GetRecordValue(int fieldIndex) const;
  TMEMClass_RecordValue* RecordValueNeeded(int fieldIndex);
  void RemoveRecordValue(int fieldIndex);
  void AssignClass(const TMEMClass_RecordValues& source);
};

// Stored form of one value.
class TSClass_RecordValue : public TS_Stavix {
  STAVIX_CLASS(TSClass_RecordValue, TS_Stavix)
 public:
  // The accessors below address their slots by number: 1 is the field index as a 16-bit word, 2
  // the text, 3 the optional extension object. Numbers and slot types set up here must stay in
  // step with them.
  void InitProperties() override;
  uint16_t FieldIndex() const { return GetPVWord16(1); }
  void SetFieldIndex(uint16_t v) { SetPVWord16(1, v); }
  String Value() const { return GetPVString(2); }
  void SetValue(const String& v) { SetPVString(2, v); }
  TSClass_MesValueExtension* MesValExt() const { return GetChild<TSClass_MesValueExtension>(3); }
  TSClass_MesValueExtension* MesValueExtensionNeed();
  void MesValueExtensionClear() { FreeObject(3); }
};

// Persistent counterpart of TMEMClass_RecordValues. It hangs under the record as child 1 and
// mirrors the same lookup methods, but edits belong in the live list, because this form is
// discarded after use.
class TSClass_RecordValues : public TS_Stavix {
  STAVIX_CLASS(TSClass_RecordValues, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_RecordValue* AppendRecordValue();
  TSClass_RecordValue* GetRecordValue(int fieldIndex) const;
  TSClass_RecordValue* RecordValueNeeded(int fieldIndex);
  void RemoveRecordValue(int fieldIndex);
};

// What the value enumerator hands out.
struct TReadGRecValue {
  // Wider than the 16-bit stored index so that -1 can mean that no value has been read; real
  // indexes run from 0 to 65535 and cannot collide with it.
  int FieldIndex = -1;
  String Value;
  TMEMClass_MesValueExtension* ValueExt = nullptr;  // not owned
};

class TSClass_Record;

class TRecordValueEnumerator {
 public:
  // Keeps only the raw pointer, so the record must outlive the enumerator. A range over a
  // temporary record would leave it dangling.
  explicit TRecordValueEnumerator(const TSClass_Record* record) : FRecord(record) {}
  bool MoveNext();
  TReadGRecValue Current() const;
  const TSClass_Record* FRecord;
  // Position in the value list, not a field index. It starts one before the first value, so
  // MoveNext has to be called before the first Current.
  int FValueIndex = -1;
};

// Three numbered slots belong to the record: 1 holds the stored values, 2 the record state, 3 the
// class data. The working values and the run-time fields are ordinary members outside those slots,
// which is why they need the extra hooks for initialising, assigning, storing and comparing.
class TSClass_Record : public TS_Stavix {
  STAVIX_CLASS(TSClass_Record, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  void AssignRuntime(const TS_Stavix* source) override;
  // The live list is no numbered property, so the values have to be put into child 1 before the
  // property-based store can reach them.
  void BeforeTSStore() override { MaterializeValues(); }
  // Must follow every BeforeTSStore. A child left in place would be a second copy of the values
  // that later edits to the live list do not reach.
  void AfterTSStore() override { FreeStoredValues(); }
  // Comparison needs the values in child 1 for the same reason as storing, and AfterCompare has to
  // release them again.
  void BeforeCompare() override { MaterializeValues(); }
  void AfterCompare() override { FreeStoredValues(); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  bool GetDisplayCompareFrame() const override { return true; }
  bool CollectionCompareItemID(String& id) const override;
  // Class data that is a table is shown as one child node; each table of a
  // table list as a child node of its own; nothing else is shown.
  void TreeViewUI_CreateChildNodes() override;

  // --- run-time fields ---
  int32_t RecordID = 0;
  // Plain members like this one are not part of the numbered properties, so a new one needs its
  // own handling in AssignRuntime if it is to follow the record into a copy.
  bool RecordSelected = false;
  TRecordLockType RecordLockType = TRecordLockType::rlockt_None;
  // Three states instead of a bool, so that a condition not evaluated yet can be told from one
  // that was evaluated to false.
  TRecordReadOnlyType RecordReadOnlyType = TRecordReadOnlyType::rroyt_NotCalculated;
  void* StavixTag = nullptr;  // not owned
  // The const stops at the smart pointer: even a const record hands out a list that can be
  // changed. The list is dereferenced without a test, so it must exist before any value is
  // accessed; ValueCount, Clear and IsEmpty depend on the same.
  TMEMClass_RecordValues& MEMValues() const { return *FMEMValues; }

  // --- properties ---
  TRecordState RecordState() const { return TRecordState(GetPVByte(2)); }
  void SetRecordState(TRecordState s) { SetPVByte(2, uint8_t(s)); }
  // Null without class data. The concrete type varies, so users narrow it with dynamic_cast, which
  // also passes a null through; SMesImportStateImport and ClearInvalidValues work this way.
  TS_Stavix* RecordClassData() const { return GetChild(3); }
  // Attaches an object (owned from now on); null removes the class data.
  void SetRecordClassData(StavixPtr<TS_Stavix> data);
  // Counts the entries held, not the fields of the table. A record with values for fields 0, 3 and
  // 7 has a count of 3, so a loop up to this number has to use GetRecordValueAt and not GetValue.
  int ValueCount() const { return FMEMValues->Count(); }
  int GetValueCount() const { return ValueCount(); }
  TSClass_TableStructure* TableStructure() const { return GetTableStructure(); }
  int RecordIndex() const;
  int MainLayerRecordIndex() const;

  // --- live values ---
  void AddValue(int fieldIndex, const String& value, const TMEMClass_MesValueExtension* valueExt = nullptr);
  TMEMClass_RecordValue* ValueNeeded(int fieldIndex);
  // Takes a list position from 0 to ValueCount() - 1. The field it belongs to has to be read from
  // the entry's FieldIndex.
  TMEMClass_RecordValue* GetRecordValueAt(int index) const { return FMEMValues->At(index); }
  void ValuesOffsetFieldIndex(int offset);
  void AssignValues(const TSClass_Record& source);
  // Drops the values together with their extensions but leaves record state, class data and marks
  // as they are. Pointers to entries taken before are invalid afterwards.
  void Clear() { FMEMValues->FreeAll(); }
  void ClearValues(int startField);
  void MapValues(const std::vector<int>& destinationFields);
  // Looks at entries, not at their texts: one entry with an empty text is enough to make the
  // record count as not empty.
  bool IsEmpty() const { return FMEMValues->Count() == 0; }
  TRecordValueEnumerator GetEnumerator() const { return TRecordValueEnumerator(this); }

  // --- reading ---
  String GetValue(int fieldIndex) const;
  String GetValue(StringView fieldName) const;
  String GetValue(const char16_t* fieldName) const { return GetValue(StringView(fieldName)); }
  String GetValue(int fieldIndex, bool& belowDetectionLimit) const;
  // Counts 16-bit units, so a character outside the basic plane counts as two.
  int GetValueLen(int fieldIndex) const { return int(GetValue(fieldIndex).size()); }
  bool GetValueEmpty(int fieldIndex) const { return GetValue(fieldIndex).empty(); }
  int32_t GetValueInt(int fieldIndex) const;
  double GetValueReal(int fieldIndex) const;
  double GetValueReal(int fieldIndex, bool& valueOK) const;
  double GetValueReal(int fieldIndex, int signifikant, bool& valueOK) const;
  double GetValueReal(int fieldIndex, int roundToDecimals) const;
  String GetValueRealDisplay(int fieldIndex,
                             const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings()) const;
  String GetValueRealDisplayFormat(int fieldIndex,
                                   const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings()) const;
  double GetValueDate(int fieldIndex) const;
  String GetValueDateDisplay(int fieldIndex,
                             const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings()) const;
  double GetValueTimeStamp(int fieldIndex) const;
  double GetValueTimeStamp(int dateFieldIndex, int timeFieldIndex) const;
  double GetValueTime(int fieldIndex) const;
  bool GetValueHasCodeType(StringView fieldName, int32_t codeTypeNumber) const;
  String GetValueJoinedByFieldNameToControl(StringView fieldName) const;
  String CalcStatisticValue(int fieldIndex, const String& statisticName, const TSClass_Record* excludeRecord) const;

  // --- writing ---
  void SetValue(int fieldIndex, const String& value);
  void SetValueByFieldName(StringView fieldName, const String& value);
  void SetValueCheckUpdate(int fieldIndex, const String& value);
  bool ChangeValue(int fieldIndex, const String& newValue, bool overwrite);
  void SetValueReal(int fieldIndex, double value, int decimals, char16_t decSeparator);
  void SetValueReal(int fieldIndex, double value, int decimals);
  void SetValueReal(int fieldIndex, double value);
  void SetValueInt(int fieldIndex, int64_t value);
  void SetValueDate(int fieldIndex, double value);
  void SetValueTime(int fieldIndex, double value);
  void SetValueTimeStamp(int fieldIndex, double value);
  void SetValueTimeStamp(int dateFieldIndex, int timeFieldIndex, double value);
  bool SetValueJoinedByFieldNameFromControl(StringView fieldName, const String& value, TSClass_IDList& updateFields);

  // --- value extensions ---
  TMEMClass_MesValueExtension* GetValueExtRead(int fieldIndex) const;
  TMEMClass_MesValueExtension* GetValueExtWrite(int fieldIndex);
  void ValueExtClear(int fieldIndex);

  // --- measurement values (TS_RecordMeasurements.cpp) ---
  void MakeInterpretationAndUnitConvert(const TSClass_FieldDefs& fieldDefs, TSVO_InterpretationTypes whatToDo,
                                        TUnitConversionType conversionType,
                                        const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings());
  void MakeMesLoadInterpretationAndUnitConvert(const TSClass_FieldDefs& aFieldDefs, TMESLoadOptions aWhatToDo,
                                               TUnitConversionType aConversionType);
  static bool MES_IsFieldSymbol(StringView fieldContent);
  bool MES_IsFieldSymbol(int fieldIndex) const { return MES_IsFieldSymbol(GetValue(fieldIndex)); }
  static String MES_GetSymbolString(double value);
  String MES_GetFieldSymbolString(int fieldIndex) const { return MES_GetSymbolString(GetValueReal(fieldIndex)); }
  int32_t MES_ValueCondition(int fieldIndex) const;
  int32_t MES_LowestValueCondition() const;
  bool MES_SetValueCondition(const TSClass_IDList& fields, int parameterStart, int32_t condition);
  void MES_ValueSetEditInfo(int fieldIndex);
  bool MES_IsLabCreated(int fieldIndex) const;
  // RGB colour of the frame (red in the low byte).
  bool MES_EditFrameColor(const TSClass_FieldDef& fieldDef, int fieldIndex, uint32_t& aColor) const;
  void MES_ChangeProtocol(const TSClass_Record* originalRecord, const String& userName);
  bool MES_HasData(int parameterStart) const;
  String MES_GetMasterRecordKey() const;
  void MES_SetINVTYPEFromID();
  void MES_MapMemoryToDatabaseRecord(const TSClass_Record& sourceRecord);
  // Replaces the values of recoding dictionaries (fields from index 2 on) by their recoding.
  void RecodeInputCodes(const TSClass_TableStructure& tableStructure);
  // The record's import information says it is to be imported.
  bool SMesImportStateImport() const;
  // Empties the fields that the import information marks invalid.
  void ClearInvalidValues();

  // --- field lookups through the parent table ---
  TSClass_Table* ParentTable() const;
  // Negative when the name is unknown; the result has to be tested before it is used as an index,
  // as MES_GetMasterRecordKey does.
  int FindFieldIndex(StringView fieldName) const;
  TSClass_FieldDef* FindFieldDef(StringView fieldName) const;
  // Null when there is no definition for the index. MES_ChangeProtocol skips such values, so they
  // get no change note.
  TSClass_FieldDef* HasFieldDef(int fieldIndex) const;
  TSClass_TableStructure* GetTableStructure() const;

  // --- comparison and merging ---
  bool CompareRecord(const TSClass_Record& aRecord, int fromValue, int toValue) const;
  void Compare_GetDifferentFields(const TSClass_Record& aRecord, TStavixIntegerCollection& aDiffList) const;
  void AddValues(const TSClass_Record& aRecord, int sourceCount, int startIndex, bool copyExtMesData);
  void AddValuesByName(const TSClass_Record& source, const TSClass_FieldDefs& sourceFields);
  void CopyValue(const TSClass_Record& sourceRecord, int sourceIndex, int destinationIndex);
  bool CanCombineRecord(const TSClass_Record& combineRecord, int startField) const;
  void CombineRecord(const TSClass_Record& combineRecord, int startField);
  bool HasValueForFieldList(const std::vector<String>& fieldList) const;
  bool FieldsContains(StringView searchString, const TSClass_IDList& fieldList) const;

  // --- database layer ---
  void AssignToDFRecord(TSDO_DF_DataRecord& destination) const;
  void AssignFromDFRecord(const TSDO_DF_DataRecord& source);
  void AssignFromDFRecordOffset(const TSDO_DF_DataRecord& source, int sourceStart, int destinationOffset);
  TSDO_DF_DataRecord* AddDFRecord(TSDO_DF_ExecuteCommand& executeCommand) const;

  // --- keys and display names ---
  void GetValuesByCompareDefaults(const TSClass_TableStructure* aStruc, TCombineMethod aMeth,
                                  std::vector<String>& aList) const;
  static String GenerateDisplayName(int aTabType, const std::vector<String>& aFieldValues);

 private:
  // Forms a pair with FreeStoredValues; the two are called from the store and compare hooks above
  // and should stay balanced.
  void MaterializeValues();
  void FreeStoredValues();
  // Has a result only between MaterializeValues and FreeStoredValues. Everything else should read
  // through MEMValues.
  TSClass_RecordValues* StoredValues() const { return GetChild<TSClass_RecordValues>(1); }
  // Sole owner of the live values; raw pointers handed out by the accessors last only as long as
  // the entry stays in this list.
  std::unique_ptr<TMEMClass_RecordValues> FMEMValues;
};

}  // namespace stavix
