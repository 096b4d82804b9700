// The records of one in-memory table with the record-id change tracking
// that tells inserted, updated and deleted rows apart, the plain record-list
// operations, searches, selections, content lists and the filling from the
// database layer's data-transfer records; and the plain list of tables.
#pragma once

#include <functional>
#include <set>
#include <vector>

#include "core/TS_Collections.h"
#include "model/TS_Record.h"

namespace stavix {

// Keeps the rows of a table as the elements of an inherited collection and, beside them, a set of
// record ids against which the rows can be compared. Callers address a row by its position in the
// collection and a column by its field index. The searches and content lists are const and read
// the rows, while the list and selection operations change them in place. The change-tracking
// queries are const too, so RecordIDs must be filled by a non-const call before their answers mean
// anything. A second collection holds the tables themselves and finds them by descriptor or
// display name.
class TSClass_FieldDefs;

enum class TValueTransformType : uint8_t { vtt_RealToDateTime };
using TRecordEvent = std::function<void(TSClass_Record&)>;

// The values are bit positions, not masks, so they must pass through TFCLOpt before being
// combined. Reordering them changes the bits.
enum TSVO_TableFieldContentListOption : int { tfclo_distinct, tfclo_trim, tfclo_ignoreempty };
using TSVO_TableFieldContentListOptions = uint32_t;
// Shifts 1 by the option's position: tfclo_distinct (0) gives 1, tfclo_trim (1) gives 2 and
// tfclo_ignoreempty (2) gives 4, so distinct together with ignoreempty is 5.
constexpr TSVO_TableFieldContentListOptions TFCLOpt(TSVO_TableFieldContentListOption o) { return 1u << o; }

class TSClass_TableData : public TS_Stavix {
  STAVIX_CLASS(TSClass_TableData, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;

  // --- run-time fields ---
  std::set<String> RecordIDs;  // decimal id texts, sorted, no duplicates
  bool DuplRecIDsLoaded = false;
  bool WasUpdateC = false;
  bool WasDeleted = false;

  int RecordCount() const { return Count(); }
  // The cast is not checked at run time, so each element put into this collection has to be a
  // TSClass_Record.
  TSClass_Record* Record(int i) const { return static_cast<TSClass_Record*>(At(i)); }
  int IndexOfRecord(const TSClass_Record* r) const { return IndexOf(r); }

  // --- record list ---
  TSClass_Record* AppendRecord();
  TSClass_Record* AppendRecord(int32_t aRecordID, bool aRecordUpdated);
  TSClass_Record* InsertRecord(int insertIndex);
  // Goes straight to the collection; this body updates neither RecordIDs nor WasDeleted.
  void DeleteRecord(int index) { AtFree(index); }
  void ClearRecords() { FreeAll(); }
  void AppendRecords(const TSClass_TableData& source);
  void AppendRecords(const TSClass_TableData& source, void* aStavixTag);
  void SetFieldContent(int column, const String& newContent);
  // Both indexes refer to columns of this same table, source first; swapped arguments still
  // compile.
  void CopyFieldValues(int sourceFieldIndex, int destinationFieldIndex);
  void TransformFieldValues(int fieldIndex, TValueTransformType aTransformType);
  void CheckTransformMeasurementTimeStamp(bool sourceTimeStamp, bool destinationTimeStamp);
  // The callback receives each record by non-const reference, so it may change the record it is
  // given.
  void WorkAllRecords(const TRecordEvent& aTargetProc);

  // --- searches ---
  int FindRecordIndexByFieldValue(int fieldIndex, StringView value) const;
  int FindRecordIndexBySameFieldValue(int fieldIndex, StringView value) const;
  TSClass_Record* FindRecordByFieldValue(int fieldIndex, StringView value) const;
  // A numeric argument selects this overload and a text selects the one above: the number 5 comes
  // here, the text "5" does not.
  TSClass_Record* FindRecordByFieldValue(int fieldIndex, double value) const;
  // The end row comes before the start row, as in GetFieldContentList. Both are int, so the
  // compiler does not notice a swap.
  TSClass_Record* FindRecordByFieldValue(int fieldIndex, StringView value, int endRow, int startRow) const;
  TSClass_Record* FindSelectedRecordByFieldValue(int fieldIndex, StringView value) const;
  // The date is a day count with 0 at 30.12.1899; a fraction is the time of day.
  TSClass_Record* FindRecordByOrBeforeDate(int fieldIndex, double basisDate) const;
  int CountThisFieldValue(int fieldIndex, StringView aValue) const;
  void GetMinMaxValue(int fieldIndex, double& minValue, double& maxValue) const;
  int GetMaxFieldContentLen(int fieldIndex) const;
  bool HasUsedMesINV() const;

  // --- content lists ---
  int GetFieldContentList(int fldNr, std::vector<String>& list, int endRow, int startRow,
                          TSVO_TableFieldContentListOptions listOptions) const;
  // Takes a plain bool where GetFieldContentList takes an option mask; a mask passed here would
  // turn into true for any nonzero value.
  int GetSelectedFieldContentList(int fieldIndex, std::vector<String>& list, bool distinct) const;
  String GetRealContentList(int fieldIndex, int decimals) const;

  // --- selection flags ---
  void SelectAll();
  void UnSelectAll();
  int SelectedCount() const;
  void UnselectRecordsByContent(const TSClass_TableData& selectionTableData, int fieldIndex, int selectionFieldIndex);
  void RemoveRecordsByContent(const TSClass_TableData& selectionTableData, int fieldIndex, int selectionFieldIndex);
  void DeleteRecordsByFieldValue(int fieldIndex, StringView value);

  // --- selections by text ---
  // "%FIRST" or "%LAST" at the start (any letter case): a record by position.
  static bool IsPositionSelection(StringView selection);
  int CalculateFirstLastRecordIndex(StringView selection) const;
  void MakeSelection(const TSClass_FieldDefs& fieldDefs, const String& aSelection, const String& multiJoker,
                     const String& singleJoker);

  // --- change tracking ---
  void RecordIDs_Create();
  // The ids are held as texts, so the set sorts "10" before "9"; its last element need not be the
  // highest id.
  void RecordIDs_RecountIDs();
  void RecordIDs_SetAllRecordsAsNewInserted();
  bool RecordIDs_RecordWasInserted(const TSClass_Record& aRecord) const;
  bool RecordIDs_RecordWasUpdated(const TSClass_Record& aRecord) const;
  bool RecordIDs_HasInsertedRecords() const;
  bool RecordIDs_HasUpdatedRecords() const;
  bool RecordIDs_HasDeletedRecords() const;
  bool RecordIDs_HasDelUpdIns() const;
  // Takes a number although the set holds decimal texts, so the text form matters: "42" and "042"
  // would be two different entries.
  bool RecordIDs_RecordIdInList(int32_t id) const;
  bool RecordIDs_RecordExists(int32_t id) const;
  void RecordIDs_ToValues(int fieldIndex);
  // Being const, it reserves nothing: a second call before the id is put to use can return the
  // same number.
  int32_t RecordIDs_GetFreeRecordID() const;
  void ResetUpdateFlags();

  // --- layer ids ---
  int32_t LAYER_GetFreeLayerID(int layerIDFld) const;
  int32_t LAYER_GetFreeLayerCntr(int32_t layerID, int layerIDFld, int layerCntFld) const;

  // --- database layer ---
  void AssignDataToSDO(TSDO_DF_DataRecords& dataRecords) const;
  void AssignDataFromSDO(const TSDO_DF_DataRecords& dataRecords, bool appendData);
  void AssignDataFromSDOOffset(const TSDO_DF_DataRecords& dataRecords, int sourceStart, int destinationOffset,
                               bool appendData);
  void AssignDataFromSDOSDMDataTable(const TSDO_DF_DataRecords& dataRecords, const TStavixSortedIDIndexCollection& smpIDColl);
  void AssignDataFromSDOLDMDataTable(const TSDO_DF_DataRecords& dataRecords,
                                     const TStavixSortedIDIndexCollection& smpIDColl, int& foundedSMPIds,
                                     bool loadExtMesVal, const TMesValueExtensionItems& mesValueExtensionItems,
                                     const TStavixSortedIDIndexCollection& paramIDMap);
};

class TSClass_Table;

class TSClass_Tables : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tables, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // TSClass_Table is just forward-declared here, so the downcast cannot be written inline as in
  // Record(); it needs the full class.
  TSClass_Table* Table(int i) const;
  TSClass_Table* FindTableByDescriptor(StringView descriptor) const;
  TSClass_Table* FindTableByDisplayName(StringView displayName) const;
  void DeleteTableByDescriptor(StringView descriptor);
};

// Whether the user cancelled the running work (the process-wide abort flag).
bool ModelUserAborted();

}  // namespace stavix
