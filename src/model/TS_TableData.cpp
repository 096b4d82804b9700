/*
 * Keeps the records of one table and does the bulk work on them: adding and copying, searching,
 * collecting field values, selecting or deleting by content, and exchanging rows with the database
 * layer. Change tracking compares the id set RecordIDs with the records now present and their
 * states, so RecordIDs_Create has to run after loading and before changes are evaluated. Loading
 * can take two stages: AssignDataFromSDO appends the records, then the two sample-based
 * assignments fill further fields of records found through an id-to-index collection. The
 * collection of tables at the end adds lookup and deletion by name.
 */
#include "model/TS_TableData.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/EStavixError.h"
#include "core/Format.h"
#include "core/SDAction.h"
#include "core/StavixMessages.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"

namespace stavix {

// Polled once per row by MakeSelection and the two sample-based assignments; on true they stop
// early and keep what was done up to then.
bool ModelUserAborted() { return SDAction().CheckShowHandCancel(true); }

namespace {

// The text form of an id as RecordIDs holds it. Inserting and looking up must both use it, or
// equal ids would not match.
String IdText(int32_t id) { return SDO_IntText(id); }

}  // namespace

STAVIX_IMPLEMENT_CLASS(TSClass_TableData, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Tables, TS_Stavix)

void TSClass_TableData::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Record>();
}

void TSClass_TableData::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  RecordIDs.clear();
  DuplRecIDsLoaded = WasUpdateC = WasDeleted = false;
}

// The copy takes over the id set, so it can still tell inserted records from updated ones.
// WasUpdateC and WasDeleted are not taken over here.
void TSClass_TableData::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  auto* s = dynamic_cast<const TSClass_TableData*>(source);
  if (!s) return;
  DuplRecIDsLoaded = s->DuplRecIDsLoaded;
  RecordIDs = s->RecordIDs;
}

void TSClass_TableData::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_Record::StaticClassInfo();
  options.OrderImportant = false;
}

String TSClass_TableData::GetUserClassName() const { return GetMessage(5210); }

// --- record list ---

TSClass_Record* TSClass_TableData::AppendRecord() {
  return static_cast<TSClass_Record*>(AddClassToCollection(TSClass_Record::StaticClassInfo()));
}

// With aRecordUpdated the record counts as updated when its id is in RecordIDs and as inserted
// when it is not; the id is stored as given, without a check for duplicates.
TSClass_Record* TSClass_TableData::AppendRecord(int32_t aRecordID, bool aRecordUpdated) {
  TSClass_Record* r = AppendRecord();
  r->RecordID = aRecordID;
  if (aRecordUpdated) r->SetRecordState(TRecordState::trst_update);
  return r;
}

TSClass_Record* TSClass_TableData::InsertRecord(int insertIndex) {
  return static_cast<TSClass_Record*>(InsertClassToCollection(insertIndex, TSClass_Record::StaticClassInfo()));
}

void TSClass_TableData::AppendRecords(const TSClass_TableData& source) {
  for (int i = 0; i < source.Count(); ++i) AddClassCopyToCollection(*source.Record(i));
}

// Each copy ends up with the given tag, whatever tag its source record had.
void TSClass_TableData::AppendRecords(const TSClass_TableData& source, void* aStavixTag) {
  for (int i = 0; i < source.Count(); ++i)
    static_cast<TSClass_Record*>(AddClassCopyToCollection(*source.Record(i)))->StavixTag = aStavixTag;
}

void TSClass_TableData::SetFieldContent(int column, const String& newContent) {
  for (int i = 0; i < Count(); ++i) Record(i)->SetValue(column, newContent);
}

void TSClass_TableData::CopyFieldValues(int sourceFieldIndex, int destinationFieldIndex) {
  for (int i = 0; i < Count(); ++i) Record(i)->SetValue(destinationFieldIndex, Record(i)->GetValue(sourceFieldIndex));
}

// Handles the one transformation from number to short date text; other types leave the table
// unchanged. A value that reads as zero becomes empty, not the text of day zero.
void TSClass_TableData::TransformFieldValues(int fieldIndex, TValueTransformType aTransformType) {
  if (aTransformType != TValueTransformType::vtt_RealToDateTime) return;
  for (int i = 0; i < Count(); ++i) {
    double v = Record(i)->GetValueReal(fieldIndex);
    Record(i)->SetValue(fieldIndex, v == 0 ? String() : Ext_Str::DateTimeToDMYStrShort(v));
  }
}

// Converts between a combined time stamp in field 4 and separate date and time in fields 4 and 5.
// Equal formats need no work.
void TSClass_TableData::CheckTransformMeasurementTimeStamp(bool sourceTimeStamp, bool destinationTimeStamp) {
  if (sourceTimeStamp == destinationTimeStamp) return;
  for (int i = 0; i < Count(); ++i) {
    TSClass_Record* r = Record(i);
    // Read before either field is written, since both branches overwrite the fields it comes from.
    double ts = r->GetValueTimeStamp(4, 5);
    if (destinationTimeStamp) {
      // Keeps at most 19 characters, the length of dd.mm.yyyy hh:mm:ss, so any finer part of the
      // time is dropped. Field 5 is emptied because field 4 now carries the time too.
      r->SetValue(4, ts == 0 ? String() : Ext_Str::DateTimeToDMYStr(ts).substr(0, 19));
      r->SetValue(5, String());
    } else {
      r->SetValueTimeStamp(4, 5, ts);
      // A zero stamp means no date, so the date field is emptied after the split.
      if (ts == 0) r->SetValue(4, String());
    }
  }
}

// The count is read again at each step: records appended by the callback are visited as well,
// while deleting the current record would make the loop pass over its successor.
void TSClass_TableData::WorkAllRecords(const TRecordEvent& aTargetProc) {
  if (!aTargetProc) return;
  for (int i = 0; i < Count(); ++i) aTargetProc(*Record(i));
}

// --- searches ---

int TSClass_TableData::FindRecordIndexByFieldValue(int fieldIndex, StringView value) const {
  // The first match in record order counts, and letter case matters;
  // FindRecordIndexBySameFieldValue is the variant that ignores case.
  for (int i = 0; i < Count(); ++i)
    if (Record(i)->GetValue(fieldIndex) == value) return i;
  return -1;
}

int TSClass_TableData::FindRecordIndexBySameFieldValue(int fieldIndex, StringView value) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Record(i)->GetValue(fieldIndex), value)) return i;
  return -1;
}

TSClass_Record* TSClass_TableData::FindRecordByFieldValue(int fieldIndex, StringView value) const {
  int i = FindRecordIndexByFieldValue(fieldIndex, value);
  return i >= 0 ? Record(i) : nullptr;
}

// Compares numbers, not texts, so a search for 1.5 also finds the text "1.50". There is no
// tolerance: a value that differs only by rounding is not found.
TSClass_Record* TSClass_TableData::FindRecordByFieldValue(int fieldIndex, double value) const {
  for (int i = 0; i < Count(); ++i)
    if (Record(i)->GetValueReal(fieldIndex) == value) return Record(i);
  return nullptr;
}

TSClass_Record* TSClass_TableData::FindRecordByFieldValue(int fieldIndex, StringView value, int endRow,
                                                          int startRow) const {
  // Both bounds are inclusive, -1 leaves a side open, and values outside the table are clamped.
  // With 10 records, startRow -1 and endRow 20 search the indexes 0 to 9; a start beyond the end
  // searches nothing.
  int from = startRow == -1 ? 0 : std::max(0, startRow);
  int to = endRow == -1 ? Count() - 1 : std::min(endRow, Count() - 1);
  for (int i = from; i <= to; ++i)
    if (Record(i)->GetValue(fieldIndex) == value) return Record(i);
  return nullptr;
}

TSClass_Record* TSClass_TableData::FindSelectedRecordByFieldValue(int fieldIndex, StringView value) const {
  for (int i = 0; i < Count(); ++i)
    if (Record(i)->RecordSelected && Record(i)->GetValue(fieldIndex) == value) return Record(i);
  return nullptr;
}

// Walks backwards and returns the last record whose date is not after basisDate. That is the
// nearest date only when the records are in ascending order: for the days 10, 20 and 30 and a
// basis of 25 it yields 20.
TSClass_Record* TSClass_TableData::FindRecordByOrBeforeDate(int fieldIndex, double basisDate) const {
  for (int i = Count() - 1; i >= 0; --i)
    if (Record(i)->GetValueDate(fieldIndex) <= basisDate) return Record(i);
  return nullptr;
}

int TSClass_TableData::CountThisFieldValue(int fieldIndex, StringView aValue) const {
  int n = 0;
  for (int i = 0; i < Count(); ++i)
    if (Record(i)->GetValue(fieldIndex) == aValue) ++n;
  return n;
}

// Both values are widened, not set, so the caller must give them starting values. Several calls
// can then accumulate one range, and without a numeric value they come back unchanged.
void TSClass_TableData::GetMinMaxValue(int fieldIndex, double& minValue, double& maxValue) const {
  // Every record is read (the table need not be sorted); empty and
  // non-numeric values are not numbers and are left out.
  for (int i = 0; i < Count(); ++i) {
    bool ok;
    double v = Record(i)->GetValueReal(fieldIndex, ok);
    if (!ok) continue;
    minValue = std::min(minValue, v);
    maxValue = std::max(maxValue, v);
  }
}

int TSClass_TableData::GetMaxFieldContentLen(int fieldIndex) const {
  int n = 0;
  for (int i = 0; i < Count(); ++i) n = std::max(n, Record(i)->GetValueLen(fieldIndex));
  return n;
}

bool TSClass_TableData::HasUsedMesINV() const {
  for (int i = 0; i < Count(); ++i)
    if (Record(i)->RecordLockType == TRecordLockType::rlockt_HasMeasurements) return true;
  return false;
}

// --- content lists ---

int TSClass_TableData::GetFieldContentList(int fldNr, std::vector<String>& list, int endRow, int startRow,
                                           TSVO_TableFieldContentListOptions o) const {
  // The range follows the same rules as in FindRecordByFieldValue: inclusive, with -1 for an open
  // side.
  int from = startRow == -1 ? 0 : std::max(0, startRow);
  int to = endRow == -1 ? Count() - 1 : std::min(endRow, Count() - 1);
  int added = 0;
  for (int i = from; i <= to; ++i) {
    String v = Record(i)->GetValue(fldNr);
    // Trimming comes first so that the next two tests see the trimmed text: a value of blanks only
    // is then dropped as empty, and " A" counts as a duplicate of "A".
    if (o & TFCLOpt(tfclo_trim)) v = Ext_Str::Trim(v);
    if ((o & TFCLOpt(tfclo_ignoreempty)) && v.empty()) continue;
    // Compared with the whole list, including entries the caller put there before. Each test scans
    // the list, so the time grows with records times distinct values.
    if ((o & TFCLOpt(tfclo_distinct)) && std::find(list.begin(), list.end(), v) != list.end()) continue;
    list.push_back(v);
    ++added;
  }
  return added;
}

// Returns the number of selected records, not of entries added: three selected records with A, A
// and B add two entries when distinct is set, yet the result is 3.
int TSClass_TableData::GetSelectedFieldContentList(int fieldIndex, std::vector<String>& list, bool distinct) const {
  int n = 0;
  for (int i = 0; i < Count(); ++i) {
    if (!Record(i)->RecordSelected) continue;
    ++n;
    String v = Record(i)->GetValue(fieldIndex);
    if (distinct && std::find(list.begin(), list.end(), v) != list.end()) continue;
    list.push_back(v);
  }
  return n;
}

// The numbers are written with a dot, which leaves the comma free as the separator, as in
// "1.5,2,3.25".
String TSClass_TableData::GetRealContentList(int fieldIndex, int decimals) const {
  String r;
  for (int i = 0; i < Count(); ++i) {
    if (i) r += u',';
    r += Ext_Str::FloatToDotStrGeneral(Record(i)->GetValueReal(fieldIndex, decimals));
  }
  return r;
}

// --- selection flags ---

void TSClass_TableData::SelectAll() {
  for (int i = 0; i < Count(); ++i) Record(i)->RecordSelected = true;
}

void TSClass_TableData::UnSelectAll() {
  for (int i = 0; i < Count(); ++i) Record(i)->RecordSelected = false;
}

int TSClass_TableData::SelectedCount() const {
  int n = 0;
  for (int i = 0; i < Count(); ++i) n += Record(i)->RecordSelected ? 1 : 0;
  return n;
}

// Clears the flag of records whose value does not occur in sel and never sets one, so successive
// calls narrow a selection. An index of -1, a field that was not found, leaves everything as it
// is.
void TSClass_TableData::UnselectRecordsByContent(const TSClass_TableData& sel, int fieldIndex, int selFieldIndex) {
  if (fieldIndex == -1 || selFieldIndex == -1) return;
  for (int i = 0; i < Count(); ++i)
    if (sel.FindRecordIndexByFieldValue(selFieldIndex, Record(i)->GetValue(fieldIndex)) < 0)
      Record(i)->RecordSelected = false;
}

// The deleting counterpart of UnselectRecordsByContent. It runs from the end because a deletion
// moves the later records down by one.
void TSClass_TableData::RemoveRecordsByContent(const TSClass_TableData& sel, int fieldIndex, int selFieldIndex) {
  if (fieldIndex == -1 || selFieldIndex == -1) return;
  for (int i = Count() - 1; i >= 0; --i)
    if (sel.FindRecordIndexByFieldValue(selFieldIndex, Record(i)->GetValue(fieldIndex)) < 0) DeleteRecord(i);
}

// Ignores case, unlike RemoveRecordsByContent, and runs backwards for the same reason.
void TSClass_TableData::DeleteRecordsByFieldValue(int fieldIndex, StringView value) {
  for (int i = Count() - 1; i >= 0; --i)
    if (SameText(Record(i)->GetValue(fieldIndex), value)) DeleteRecord(i);
}

// --- selections by text ---

bool TSClass_TableData::IsPositionSelection(StringView selection) {
  return StartsWithText(selection, u"%FIRST") || StartsWithText(selection, u"%LAST");
}

// With 10 records "%FIRST+2" gives 2, "%LAST" gives 9 and "%LAST-1" gives 8. The result is not
// checked against the table, so the caller must test the range as MakeSelection does.
int TSClass_TableData::CalculateFirstLastRecordIndex(StringView selection) const {
  // The number after the first '+' of "%FIRST" stands as it reads, a
  // negative one too (that index selects no record); no number counts as 0.
  if (StartsWithText(selection, u"%FIRST")) {
    size_t p = selection.find(u'+');
    if (p == StringView::npos) return 0;
    int32_t n;
    return Ext_Str::TryTextToInt(selection.substr(p + 1), n) ? n : 0;
  }
  if (StartsWithText(selection, u"%LAST")) {
    size_t p = selection.find(u'-');
    if (p == StringView::npos) return Count() - 1;
    int32_t m;
    if (!Ext_Str::TryTextToInt(selection.substr(p + 1), m)) m = 0;
    return Count() - 1 - m;
  }
  // Not a position selection.
  return -1;
}

void TSClass_TableData::MakeSelection(const TSClass_FieldDefs& fieldDefs, const String& aSelection,
                                      const String& multiJoker, const String& singleJoker) {
  // An empty selection keeps all records.
  if (aSelection.empty() || Count() == 0) return;
  TSAction& action = SDAction();
  action.Start(2370, Count() + 1, {TSDActionOption::sdaOpt_AllowCancel});
  // Stops the action from its destructor, so that the early return, a cancel and an exception all
  // end the progress display started above.
  struct StopAction {
    TSAction& a;
    ~StopAction() { a.Stop(); }
  } stop{action};
  if (IsPositionSelection(aSelection)) {
    int index = CalculateFirstLastRecordIndex(aSelection);
    StavixPtr<TS_Stavix> keep;
    // Copied before ClearRecords removes the original. A position outside the table leaves keep
    // empty, and the table then ends up with no records.
    if (index >= 0 && index < Count()) keep = Record(index)->CreateCopy();
    ClearRecords();
    if (keep) AddClassCopyToCollection(*keep);
    return;
  }
  // Declared outside the try block so that the handler can quote the formula as far as the
  // condition has filled it in.
  String formula;
  try {
    auto& prepare = ModelServices().PrepareRecordCondition;
    // Raised inside the try block on purpose of one path: the handler below adds the selection
    // text to this error too.
    if (!prepare) throw EStavixError::CreateRes(3291);
    // The selection is prepared once against the field definitions; the loop then only evaluates
    // the result per record.
    auto condition = prepare(fieldDefs, aSelection, multiJoker, singleJoker);
    const int initial = Count();
    // Counts the records examined, while i moves on only past kept ones. With four records of
    // which the second is deleted, running reaches 4 and i ends at 3.
    int running = 0;
    for (int i = 0; i < Count();) {
      ++running;
      action.ActionTxt = GetMessageFmt(3293, {running, initial});
      // After a cancel the records not yet examined stay in the table.
      if (ModelUserAborted()) break;
      if (!condition(*Record(i), formula))
        DeleteRecord(i);
      else
        ++i;
    }
  } catch (const std::exception& e) {
    // The new error carries the selection and, when known, the formula. Records deleted before the
    // failure are not restored.
    String text = GetMessage(3291) + u":\r\n\r\n" + aSelection;
    if (!formula.empty()) text += u"\r\n\r\n" + GetMessage(3292) + u":\r\n\r\n" + formula;
    (void)e;
    throw EStavixError(3291, text);
  }
}

// --- change tracking ---

void TSClass_TableData::RecordIDs_Create() {
  // Takes the present ids as the loaded state. A set drops duplicates, so fewer entries than
  // records means that ids repeat: 5, 5, 7 gives two entries for three records. The records are
  // then renumbered 1, 2, 3 and the set stays empty, because the old ids no longer identify
  // anything.
  RecordIDs.clear();
  for (int i = 0; i < Count(); ++i) RecordIDs.insert(IdText(Record(i)->RecordID));
  if (int(RecordIDs.size()) < Count()) {
    DuplRecIDsLoaded = true;
    RecordIDs.clear();
    RecordIDs_RecountIDs();
  }
}

// Replaces the ids by the 1-based record position; RecordIDs is not adjusted, so an id set taken
// earlier no longer fits.
void TSClass_TableData::RecordIDs_RecountIDs() {
  for (int i = 0; i < Count(); ++i) Record(i)->RecordID = i + 1;
}

// Emptying the id set is what turns the update state into "inserted", as no id can be found in it
// any more. It also means that no record is reported as deleted.
void TSClass_TableData::RecordIDs_SetAllRecordsAsNewInserted() {
  for (int i = 0; i < Count(); ++i) Record(i)->SetRecordState(TRecordState::trst_update);
  WasUpdateC = true;
  RecordIDs.clear();
}

// The state says that a record changed, the id set says whether it was loaded. With loaded ids 1
// and 2, a record 3 in update state was inserted, a record 2 in that state was updated, and a
// record still in read state is neither.
bool TSClass_TableData::RecordIDs_RecordWasInserted(const TSClass_Record& r) const {
  return r.RecordState() == TRecordState::trst_update && !RecordIDs_RecordIdInList(r.RecordID);
}

bool TSClass_TableData::RecordIDs_RecordWasUpdated(const TSClass_Record& r) const {
  return r.RecordState() == TRecordState::trst_update && RecordIDs_RecordIdInList(r.RecordID);
}

bool TSClass_TableData::RecordIDs_HasInsertedRecords() const {
  for (int i = 0; i < Count(); ++i)
    if (RecordIDs_RecordWasInserted(*Record(i))) return true;
  return false;
}

bool TSClass_TableData::RecordIDs_HasUpdatedRecords() const {
  for (int i = 0; i < Count(); ++i)
    if (RecordIDs_RecordWasUpdated(*Record(i))) return true;
  return false;
}

// A loaded id without a present record means a deletion: loaded 1, 2, 3 and present 1, 3 leaves 2
// missing. The present ids are gathered first so that each loaded id needs a set lookup instead of
// a pass over the records.
bool TSClass_TableData::RecordIDs_HasDeletedRecords() const {
  std::set<String> present;
  for (int i = 0; i < Count(); ++i) present.insert(IdText(Record(i)->RecordID));
  for (const String& id : RecordIDs)
    if (!present.count(id)) return true;
  return false;
}

bool TSClass_TableData::RecordIDs_HasDelUpdIns() const {
  return RecordIDs_HasDeletedRecords() || RecordIDs_HasUpdatedRecords() || RecordIDs_HasInsertedRecords();
}

// Asks the ids taken at loading, whereas RecordIDs_RecordExists asks the records present now; the
// answers differ once records are added or deleted.
bool TSClass_TableData::RecordIDs_RecordIdInList(int32_t id) const { return RecordIDs.count(IdText(id)) > 0; }

bool TSClass_TableData::RecordIDs_RecordExists(int32_t id) const {
  for (int i = 0; i < Count(); ++i)
    if (Record(i)->RecordID == id) return true;
  return false;
}

void TSClass_TableData::RecordIDs_ToValues(int fieldIndex) {
  for (int i = 0; i < Count(); ++i) Record(i)->SetValueInt(fieldIndex, Record(i)->RecordID);
}

// Nothing is reserved: the id must be assigned to a record before the next call, or that call sees
// the same ids in use.
int32_t TSClass_TableData::RecordIDs_GetFreeRecordID() const {
  TStavixIntegerCollection ids;
  for (int i = 0; i < Count(); ++i) ids.Add(Record(i)->RecordID);
  return ids.GetFirstFreeValue();
}

// Resets the states only. The id set stays, so deletions can still be reported, while no record
// counts as inserted or updated.
void TSClass_TableData::ResetUpdateFlags() {
  for (int i = 0; i < Count(); ++i) Record(i)->SetRecordState(TRecordState::trst_read);
}

// --- layer ids ---

int32_t TSClass_TableData::LAYER_GetFreeLayerID(int layerIDFld) const {
  // One above the highest id, with gaps left unused: ids 0, 1 and 4 give 5. Starting at -1 makes
  // an empty table yield 0.
  int32_t highest = -1;
  for (int i = 0; i < Count(); ++i) highest = std::max(highest, Record(i)->GetValueInt(layerIDFld));
  return std::max(0, highest + 1);
}

// The next counter within one layer: counters 0, 1 and 2 give 3. A layer without records gets 0,
// the counter that marks a main record in TSClass_Table.
int32_t TSClass_TableData::LAYER_GetFreeLayerCntr(int32_t layerID, int layerIDFld, int layerCntFld) const {
  bool any = false;
  int32_t highest = INT32_MIN;
  for (int i = 0; i < Count(); ++i) {
    if (Record(i)->GetValueInt(layerIDFld) != layerID) continue;
    any = true;
    highest = std::max(highest, Record(i)->GetValueInt(layerCntFld));
  }
  return any ? highest + 1 : 0;
}

// --- database layer ---

void TSClass_TableData::AssignDataToSDO(TSDO_DF_DataRecords& dataRecords) const {
  // The target is replaced, not extended.
  dataRecords.Clear();
  for (int i = 0; i < Count(); ++i) {
    TSDO_DF_DataRecord* d = dataRecords.Add();
    d->RecID = 0;
    Record(i)->AssignToDFRecord(*d);
  }
}

void TSClass_TableData::AssignDataFromSDO(const TSDO_DF_DataRecords& dataRecords, bool appendData) {
  if (!appendData) ClearRecords();
  // Runs after the optional clearing, so Count() is the number of records that remain and the sum
  // is the final size.
  ReserveItems(size_t(Count() + dataRecords.Count()));
  for (int i = 0; i < dataRecords.Count(); ++i) AppendRecord()->AssignFromDFRecord(*dataRecords[i]);
}

void TSClass_TableData::AssignDataFromSDOOffset(const TSDO_DF_DataRecords& dataRecords, int sourceStart,
                                                int destinationOffset, bool appendData) {
  if (!appendData) ClearRecords();
  for (int i = 0; i < dataRecords.Count(); ++i)
    AppendRecord()->AssignFromDFRecordOffset(*dataRecords[i], sourceStart, destinationOffset);
}

// Adds values to records that already exist and appends none. smpIDColl gives the record index for
// a sample id, so the record order must not change between building it and this call. Rows with an
// unknown sample or an index outside the table are passed over.
void TSClass_TableData::AssignDataFromSDOSDMDataTable(const TSDO_DF_DataRecords& dataRecords,
                                                      const TStavixSortedIDIndexCollection& smpIDColl) {
  for (int i = 0; i < dataRecords.Count(); ++i) {
    Ext_Str::ProcessMessages();
    if (ModelUserAborted()) return;
    const TSDO_DF_DataRecord& row = *dataRecords[i];
    int k;
    if (!smpIDColl.Search(row.GetIntValue(2), k)) continue;
    int recIndex = smpIDColl.At(k)->Index;
    if (recIndex < 0 || recIndex >= Count()) continue;
    TSClass_Record* r = Record(recIndex);
    // Columns up to 5 are not copied; from 6 on, a column goes to the field two places further, so
    // column 6 fills field 8. Empty cells are left out.
    for (const TSDO_DF_ColEntry& e : row.Data)
      if (e.Idx > 5 && !e.HDat.empty()) r->AddValue(e.Idx + 2, e.HDat);
  }
}

// Here each row carries one value of one sample. The parameter id leads to the field through
// paramIDMap, the sample id to the record through smpIDColl, and the value goes to where both
// meet.
void TSClass_TableData::AssignDataFromSDOLDMDataTable(const TSDO_DF_DataRecords& dataRecords,
                                                      const TStavixSortedIDIndexCollection& smpIDColl,
                                                      int& foundedSMPIds, bool loadExtMesVal,
                                                      const TMesValueExtensionItems& ext,
                                                      const TStavixSortedIDIndexCollection& paramIDMap) {
  foundedSMPIds = 0;
  int32_t lastSample = 0;
  TSClass_Record* current = nullptr;
  for (int i = 0; i < dataRecords.Count(); ++i) {
    Ext_Str::ProcessMessages();
    if (ModelUserAborted()) return;
    const TSDO_DF_DataRecord& row = *dataRecords[i];
    String desc = row.GetStringValue(ext.PARAMDESCIndex);
    // The id is read from up to five characters after the first three: "abc00042" gives "00042",
    // thus 42. The length test keeps substr from starting beyond the end of a short text.
    String idText = desc.size() > 3 ? desc.substr(3, 5) : String();
    int32_t paramID;
    // Text that is no number stops the whole import with an error, while a number that is not
    // positive or not mapped only skips its row.
    if (!Ext_Str::TryTextToInt(idText, paramID))
      throw EConvertError(Format(u"'%s' is not a valid integer value", {idText}));
    if (paramID <= 0) continue;
    int k;
    if (!paramIDMap.Search(paramID, k)) continue;
    int fieldIndex = paramIDMap.At(k)->Index;
    int32_t sample = row.GetIntValue(1);
    // The record is looked up only when the sample changes, which relies on the rows of a sample
    // standing together. A sample that returns after another one is looked up and counted again in
    // foundedSMPIds. Samples whose rows were all skipped above are not counted.
    if (sample != lastSample) {
      lastSample = sample;
      current = nullptr;
      int s;
      if (smpIDColl.Search(sample, s)) {
        int recIndex = smpIDColl.At(s)->Index;
        if (recIndex >= 0 && recIndex < Count()) {
          current = Record(recIndex);
          ++foundedSMPIds;
        }
      }
    }
    if (!current) continue;
    // The first non-empty value stands; later rows for the same sample and parameter do not
    // replace it.
    if (current->GetValueEmpty(fieldIndex)) current->SetValue(fieldIndex, row.GetStringValue(ext.VALUEIndex));
    if (!loadExtMesVal || ext.Empty()) continue;
    TMEMClass_MesValueExtension* e = current->GetValueExtWrite(fieldIndex);
    if (!e) continue;
    bool stored = false;
    for (const TMesValueExtensionItem& item : ext.Items) {
      String text = row.GetStringValue(item.MVExt_Index);
      // An integer item of "0" counts as no content, the same as an empty text.
      if (text.empty() || (item.MVExt_Read == TMesValueExtensionReadType::mvert_integer && text == u"0")) continue;
      e->SetExtensionValue(item.MVExt_Value, text);
      stored = true;
    }
    // Without any stored item the extension is cleared, so that the value does not carry an empty
    // one.
    if (!stored) current->ValueExtClear(fieldIndex);
  }
}

// ---------------------------------------------------------------- tables

void TSClass_Tables::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Table>();
}

void TSClass_Tables::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_Table::StaticClassInfo();
  options.OrderImportant = false;
}

// The cast rests on the item class set in InitProperties and GetCollectionClassInfo.
TSClass_Table* TSClass_Tables::Table(int i) const { return static_cast<TSClass_Table*>(At(i)); }

// Ignores case and returns the first match, or null when there is none.
TSClass_Table* TSClass_Tables::FindTableByDescriptor(StringView descriptor) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Table(i)->Descriptor(), descriptor)) return Table(i);
  return nullptr;
}

TSClass_Table* TSClass_Tables::FindTableByDisplayName(StringView displayName) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Table(i)->DisplayName(), displayName)) return Table(i);
  return nullptr;
}

void TSClass_Tables::DeleteTableByDescriptor(StringView descriptor) {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Table(i)->Descriptor(), descriptor)) {
      // Frees the table, which makes pointers to it invalid. Only the first match goes; returning
      // at once also avoids continuing with indexes that have shifted.
      AtFree(i);
      return;
    }
}

}  // namespace stavix
