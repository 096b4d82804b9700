/*
 * Implements a database table as an object that joins a structure, which names and types the
 * fields, to the data records and an optional class object. Searches by field name first resolve
 * the name to an index through FieldDefs, then let TableData or a loop over the records do the
 * work. In tables where IsDepthNumb holds, one flat record list mixes main records with their
 * sublayers, told apart by an id field and a counter field. Values are stored by field index, so
 * code that changes the fields must remap the records with MapToStructure before the new structure
 * is installed.
 */
#include "model/TS_Table.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/TS_Collections.h"
#include "model/ModelServices.h"
#include "model/TS_SystemStructures.h"

namespace stavix {

namespace {

int CompareOrdinal(const String& a, const String& b) { return a < b ? -1 : (b < a ? 1 : 0); }
// A NaN is neither smaller nor greater, so it compares as equal to whatever it meets.
int CompareReal(double a, double b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Chooses the order by the type letter of the field, because numbers and dates do not sort
// properly as text: as text "10" comes before "9", as type N it comes after. An unknown letter
// gives 0, which makes the records equal under that key.
int CompareTexts(const String& a, const String& b, char16_t type) {
  switch (type) {
    case u'C':
    case u'M':
      return CompareOrdinal(a, b);
    case u'D':
      return CompareReal(Ext_Str::DMYStrToDate(a), Ext_Str::DMYStrToDate(b));
    case u'N':
      return CompareReal(Ext_Str::TextToFloat(a), Ext_Str::TextToFloat(b));
    default:
      return 0;
  }
}

// A field without a type gives a null character, which ends in the default branch of CompareTexts,
// so such a field has no influence on the order.
char16_t TypeLetter(const TSClass_FieldDefs& f, int i) {
  String t = f.Field(i)->Field_Type();
  return t.empty() ? u'\0' : t[0];
}

}  // namespace

int TSortTableData::Compare(const TSClass_Record* const& a, const TSClass_Record* const& b) const {
  switch (SortFieldType) {
    case u'C':
    case u'M':
      return CompareOrdinal(a->GetValue(SortFieldNr), b->GetValue(SortFieldNr));
    case u'D':
      return CompareReal(a->GetValueDate(SortFieldNr), b->GetValueDate(SortFieldNr));
    case u'N':
      return CompareReal(a->GetValueReal(SortFieldNr), b->GetValueReal(SortFieldNr));
    default:
      return 0;
  }
}

int TSortTableData2::Compare(const TSClass_Record* const& a, const TSClass_Record* const& b) const {
  int c = CompareTexts(a->GetValue(SortFieldNr1), b->GetValue(SortFieldNr1), SortFieldType1);
  if (c == 0 && SortFieldNr2 != -1)
    c = CompareTexts(a->GetValue(SortFieldNr2), b->GetValue(SortFieldNr2), SortFieldType2);
  return c;
}

STAVIX_IMPLEMENT_CLASS(TSClass_Table, TS_Stavix)

void TSClass_Table::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_TableStructure>(1);
  InitStavixClass<TSClass_TableData>(2);
  InitVariantStavixClass(3);
}

void TSClass_Table::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  const int kind = Tab_Type();
  if (kind == 1 || kind == 11 || kind == 36) return;
  const bool classDataOnly = kind == 10 || kind == 18;
  for (int i = 0; i < RecordCount(); ++i) {
    TS_Stavix* node = GetRecord(i);
    if (classDataOnly) node = GetRecord(i)->RecordClassData();
    if (!node) continue;
    // The node has to hang in the tree before its own children are made, because the nested call
    // builds below it.
    node->TreeViewUI_AddClass(TreeViewUI_Handler(), TreeViewUI_TreeNode(), nullptr);
    node->TreeViewUI_CreateChildNodes();
  }
}

int32_t TSClass_Table::GetClassImageIndex() const {
  TSClass_TableStructure* s = TableStructure();
  return s ? s->GetClassImageIndex() : 71;
}

StavixPtr<TSClass_Table> TSClass_Table::CreateFromSystemStructure(StringView descriptor) {
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  // Without the global definitions, or with an unknown descriptor, the caller still gets a table,
  // just with the structure it was created with.
  if (TSClass_SystemStructures* sys = SystemStructures())
    if (TSClass_TableStructure* s = sys->GetSystemStructure(descriptor)) t->TableStructure()->AssignClass(s);
  return t;
}

void TSClass_Table::SetTableClassData(StavixPtr<TS_Stavix> data) {
  // Null is replaced by a plain TS_Stavix object as a placeholder, which EmptyTableClassData
  // recognises by its exact class. The release hands ownership to slot 3.
  if (!data) data = TS_Stavix::Create(TS_Stavix::StaticClassInfo());
  SetObject(3, data.release());
}

String TSClass_Table::Descriptor() const { return TableStructure()->Description()->Tab_Desc(); }

String TSClass_Table::DisplayName() const {
  String n = TableStructure()->Description()->DisplayNameCLDefault();
  return n.empty() ? Descriptor() : n;
}

bool TSClass_Table::EmptyTableClassData() const {
  TS_Stavix* d = TableClassData();
  return d && &d->ClassInfo() == &TS_Stavix::StaticClassInfo();
}

// --- records ---

TSClass_Record* TSClass_Table::AppendObjectRecord(bool useDefaults) {
  // The free id is fetched before the record joins the table, so the new record cannot take part
  // in that search. InsertObjectRecord keeps the same order.
  int32_t id = TableData()->RecordIDs_GetFreeRecordID();
  TSClass_Record* r = AppendRecord();
  if (useDefaults) SetDefaultValues(*r);
  r->RecordID = id;
  r->SetRecordState(TRecordState::trst_update);
  return r;
}

TSClass_Record* TSClass_Table::InsertObjectRecord(int insertIndex, bool useDefaults) {
  int32_t id = TableData()->RecordIDs_GetFreeRecordID();
  TSClass_Record* r = TableData()->InsertRecord(insertIndex);
  r->RecordID = id;
  r->SetRecordState(TRecordState::trst_update);
  if (useDefaults) SetDefaultValues(*r);
  return r;
}

// A layerID of -1 creates a main record with a free layer id and counter 0; another value creates
// a sublayer of that layer with a free counter. The record is already in the table when the free
// number is searched, and its defaults may have filled the field in question, so that field is
// emptied first; otherwise the record's own default could count as taken. Tables without depth
// numbering just get the plain record.
TSClass_Record* TSClass_Table::CreateLayerRecord(int position, bool useDefaults, int32_t layerID) {
  TSClass_Record* r = position == -1 ? AppendObjectRecord(useDefaults) : InsertObjectRecord(position, useDefaults);
  if (IsDepthNumb()) {
    int idFld = TableStructure()->GetDepthLayerIDFld();
    int cntFld = TableStructure()->GetDepthLayerCntFld();
    if (layerID == -1) {
      r->SetValue(idFld, String());
      r->SetValueInt(idFld, TableData()->LAYER_GetFreeLayerID(idFld));
      r->SetValueInt(cntFld, 0);
    } else {
      r->SetValue(cntFld, String());
      int32_t cnt = TableData()->LAYER_GetFreeLayerCntr(layerID, idFld, cntFld);
      r->SetValueInt(idFld, layerID);
      r->SetValueInt(cntFld, cnt);
    }
  }
  return r;
}

// Makes sure that a record exists at recordIndex and tells whether records were added. With 3
// records, index 5 appends three, giving the indexes 3 to 5. For an index already in use a record
// is inserted only with doInsert, so false means that the table is unchanged.
bool TSClass_Table::ObjectRecordNeeded(int recordIndex, bool doInsert, bool useDefaults) {
  if (recordIndex < 0) return false;
  if (recordIndex >= RecordCount()) {
    while (RecordCount() <= recordIndex) AppendObjectRecord(useDefaults);
    return true;
  }
  if (!doInsert) return false;
  InsertObjectRecord(recordIndex, useDefaults);
  return true;
}

TSClass_Record* TSClass_Table::AddRecord(const TSClass_Record& sourceRecord) {
  TSClass_Record* r = AppendRecord();
  r->AssignClass(&sourceRecord);
  return r;
}

// Works from the end and stops at the first record with content, so empty records between filled
// ones stay.
void TSClass_Table::DeleteLastEmptyRecords() {
  while (RecordCount() > 0 && GetRecord(RecordCount() - 1)->IsEmpty()) DeleteRecord(RecordCount() - 1);
}

TSClass_Record* TSClass_Table::FindRecord(int aIndex) const {
  return aIndex >= 0 && aIndex < RecordCount() ? GetRecord(aIndex) : nullptr;
}

// Values in fields below first do not count as content: first is 2, or 3 for the listed kinds, and
// a depth table raises it to GetDepthToFldNr if that is larger. In the table LGR2SVST the fields 7
// and 8 are passed over too. A null record counts as empty.
bool TSClass_Table::RecordEmpty(const TSClass_Record* aRecord) const {
  if (!aRecord) return true;
  int kind = Tab_Type();
  int first = (kind == 10 || kind == 11 || kind == 18 || kind == 22 || kind == 23) ? 3 : 2;
  if (IsDepthNumb()) first = std::max(first, TableStructure()->GetDepthToFldNr());
  bool lgr = SameText(Descriptor(), u"LGR2SVST");
  for (const TMEMClass_RecordValue* v : aRecord->MEMValues()) {
    if (v->FieldIndex < first) continue;
    if (lgr && (v->FieldIndex == 7 || v->FieldIndex == 8)) continue;
    if (!v->Value.empty()) return false;
  }
  return true;
}

// --- layer records ---

int TSClass_Table::GetTypeDependedRecordCount(int32_t layerID) const {
  // Without depth numbering layerID is ignored and the plain record count returned. Otherwise -1
  // asks for the main records, another value for the sublayers of that layer without its main
  // record.
  if (!IsDepthNumb()) return RecordCount();
  int idFld = TableStructure()->GetDepthLayerIDFld();
  int cntFld = TableStructure()->GetDepthLayerCntFld();
  int n = 0;
  for (int i = 0; i < RecordCount(); ++i) {
    const TSClass_Record* r = GetRecord(i);
    if (layerID == -1)
      n += IsMain(r, cntFld) ? 1 : 0;
    else
      n += (r->GetValueInt(idFld) == layerID && !IsMain(r, cntFld)) ? 1 : 0;
  }
  return n;
}

// Here aIndex counts matching records, not positions in the table. With main record 1, its two
// sublayers and main record 2 stored in that order, index 1 finds the second sublayer for layerID
// 1 and main record 2 for layerID -1.
TSClass_Record* TSClass_Table::FindRecord(int aIndex, int32_t layerID, int layerIDFld, int layerCntFld) const {
  if (aIndex < 0) return nullptr;
  int n = -1;
  for (int i = 0; i < RecordCount(); ++i) {
    TSClass_Record* r = GetRecord(i);
    bool match = layerID == -1 ? IsMain(r, layerCntFld)
                               : (r->GetValueInt(layerIDFld) == layerID && r->GetValueInt(layerCntFld) > 0);
    if (match && ++n == aIndex) return r;
  }
  return nullptr;
}

TSClass_Record* TSClass_Table::FindTypeDependedRecord(int aIndex) const {
  if (!IsDepthNumb()) return FindRecord(aIndex);
  return FindRecord(aIndex, -1, TableStructure()->GetDepthLayerIDFld(), TableStructure()->GetDepthLayerCntFld());
}

// Returns in aIndex the position among the main records. When no record matches, aIndex is left at
// the last main record passed, or -1 if there was none, so callers must test the returned pointer
// first.
TSClass_Record* TSClass_Table::FindMainRecord(int32_t layerID, int layerIDFld, int layerCntFld, int& aIndex) const {
  aIndex = -1;
  for (int i = 0; i < RecordCount(); ++i) {
    TSClass_Record* r = GetRecord(i);
    if (!IsMain(r, layerCntFld)) continue;
    ++aIndex;
    if (r->GetValueInt(layerIDFld) == layerID) return r;
  }
  return nullptr;
}

TSClass_Record* TSClass_Table::FindMainRecord(TSClass_Record* gRecord, int& mainIndex) const {
  // Without depth numbering a record is its own main record, and mainIndex is its plain table
  // index.
  if (!IsDepthNumb()) {
    mainIndex = gRecord ? TableData()->IndexOfRecord(gRecord) : -1;
    return gRecord;
  }
  int idFld = TableStructure()->GetDepthLayerIDFld();
  int cntFld = TableStructure()->GetDepthLayerCntFld();
  return FindMainRecord(gRecord->GetValueInt(idFld), idFld, cntFld, mainIndex);
}

// Splits a table position into layer id, main position and sublayer position. With main record 1,
// its two sublayers and main record 2 in that order, recordIndex 2 gives layerID 1, mainDS 0 and
// subDS 1, while recordIndex 3 gives layerID 2, mainDS 1 and subDS -1.
bool TSClass_Table::FindLayerRecord(int recordIndex, int layerIDFld, int layerCntFld, int32_t& layerID, int& mainDS,
                                    int& subDS) const {
  layerID = -1;
  mainDS = -1;
  subDS = -1;
  TSClass_Record* r = FindRecord(recordIndex);
  if (!r) return false;
  layerID = r->GetValueInt(layerIDFld);
  TSClass_Record* main = FindMainRecord(layerID, layerIDFld, layerCntFld, mainDS);
  // FindMainRecord may leave a valid-looking position behind when it fails, so it is reset here.
  // The sublayer search below still goes on without a main record.
  if (!main) mainDS = -1;
  if (main == r) return true;
  int n = -1;
  for (int i = 0; i < RecordCount(); ++i) {
    TSClass_Record* x = GetRecord(i);
    if (x->GetValueInt(layerIDFld) != layerID || x->GetValueInt(layerCntFld) <= 0) continue;
    ++n;
    if (x == r) {
      subDS = n;
      return true;
    }
  }
  return false;
}

TSClass_Record* TSClass_Table::FindPreviousMainRecord(int32_t layerID, int layerIDFld, int layerCntFld,
                                                      int& aIndex) const {
  TSClass_Record* main = FindMainRecord(layerID, layerIDFld, layerCntFld, aIndex);
  if (!main) return nullptr;
  // The first main record has no predecessor, which is reported as null together with -1.
  if (aIndex <= 0) {
    aIndex = -1;
    return nullptr;
  }
  --aIndex;
  return FindRecord(aIndex, -1, layerIDFld, layerCntFld);
}

// --- searches ---

TSClass_Record* TSClass_Table::FindRecordByINVID(StringView searchINVID, int& aIndex) const {
  aIndex = -1;
  int f = FieldDefs()->FindFieldIndex(u"INVID");
  if (f < 0) return nullptr;
  aIndex = TableData()->FindRecordIndexByFieldValue(f, searchINVID);
  return aIndex >= 0 ? GetRecord(aIndex) : nullptr;
}

TSClass_Record* TSClass_Table::FindRecordByString(StringView aSearchValue, StringView aFieldName) const {
  int f = FieldDefs()->FindFieldIndex(aFieldName);
  if (f < 0) return nullptr;
  int i = TableData()->FindRecordIndexByFieldValue(f, aSearchValue);
  return i >= 0 ? GetRecord(i) : nullptr;
}

TSClass_Record* TSClass_Table::FindRecordByRecordID(int32_t recordID) const {
  for (int i = 0; i < RecordCount(); ++i)
    if (GetRecord(i)->RecordID == recordID) return GetRecord(i);
  return nullptr;
}

String TSClass_Table::GetRecordFieldData(int recordIndex, int fieldIndex) const {
  TSClass_Record* r = FindRecord(recordIndex);
  return r ? r->GetValue(fieldIndex) : String();
}

void TSClass_Table::ChangeRecordFieldData(int recordIndex, int fieldIndex, const String& newValue) {
  TSClass_Record* r = FindRecord(recordIndex);
  if (!r) return;
  r->ChangeValue(fieldIndex, newValue, true);
  r->SetRecordState(TRecordState::trst_update);
}

String TSClass_Table::GetFieldContentByFieldContent(int aResult, int aField, double aContent) const {
  // The first argument is the field to read, the second the field to search in. A negative index,
  // as a failed field lookup gives, ends in an empty text.
  if (aResult < 0 || aField < 0) return String();
  TSClass_Record* r = TableData()->FindRecordByFieldValue(aField, aContent);
  return r ? r->GetValue(aResult) : String();
}

int TSClass_Table::GetMaxFieldContentLen(StringView fieldName) const {
  int f = FieldDefs()->FindFieldIndex(fieldName);
  return f < 0 ? 0 : TableData()->GetMaxFieldContentLen(f);
}

// --- inventory ids ---

void TSClass_Table::ChangeINVID(const String& newProjectID, int32_t newObjectID) {
  int f = FieldDefs()->FindFieldIndex(u"INVID");
  if (f < 0) return;
  String obj = Ext_Str::IntToStrZeroPad(newObjectID, 4);
  for (int i = 0; i < RecordCount(); ++i) {
    String old = GetRecord(i)->GetValue(f);
    // Characters 11 to 16 of the old id survive, the first ten give way to the project id and the
    // padded object number. With project "GHIJKL" and object 7, "ABCDEF0012XY0003" becomes
    // "GHIJKL0007XY0003". An id of ten characters or fewer has no tail to keep.
    String tail = old.size() > 10 ? old.substr(10, 6) : String();
    GetRecord(i)->SetValue(f, newProjectID + obj + tail);
  }
}

void TSClass_Table::RemoveRecordsNotInINVIDList(const std::vector<String>* invIDList, StringView locationINVID) {
  if (!invIDList) return;
  auto inList = [&](StringView v) { return std::find(invIDList->begin(), invIDList->end(), v) != invIDList->end(); };
  int kind = Tab_Type();
  // A table of kind 1 is judged as a whole by locationINVID: its records stay or go together.
  // Kinds 8 and 9 are judged record by record, and other kinds are left untouched.
  if (kind == 1) {
    if (!inList(locationINVID)) TableData()->ClearRecords();
    return;
  }
  if (kind != 8 && kind != 9) return;
  int f = FieldDefs()->FindFieldIndex(u"INVID");
  // Without an INVID field no record names an inventory id: the table keeps
  // its records rather than losing all of them.
  if (f < 0) return;
  // Runs backwards, because a deletion moves up the records behind it and a forward loop would
  // skip one.
  for (int i = RecordCount() - 1; i >= 0; --i)
    if (!inList(GetRecord(i)->GetValue(f))) DeleteRecord(i);
}

// --- structure changes ---

bool TSClass_Table::AppendTable(TSClass_Table& aTable, bool doStructureCheck) {
  if (doStructureCheck && !TableStructure()->Compare_ClassIdenticalWith(aTable.TableStructure())) return false;
  TableData()->AppendRecords(*aTable.TableData());
  return true;
}

void TSClass_Table::AppendTableByStructure(const TSClass_Table& sourceTable) {
  const TSClass_FieldDefs* src = sourceTable.FieldDefs();
  std::vector<int> map(size_t(src->Count()));
  // Fields are matched by name, so the two tables may order them differently. A source field
  // unknown here maps to a negative index and its values are dropped below, as are records that
  // are empty.
  for (int i = 0; i < src->Count(); ++i) map[size_t(i)] = FieldDefs()->FindFieldIndex(src->Field(i)->Field_Name());
  for (int i = 0; i < sourceTable.RecordCount(); ++i) {
    const TSClass_Record* s = sourceTable.GetRecord(i);
    if (s->IsEmpty()) continue;
    TSClass_Record* r = AppendRecord();
    for (const TMEMClass_RecordValue* v : s->MEMValues()) {
      if (v->FieldIndex >= map.size() || map[v->FieldIndex] < 0) continue;
      r->AddValue(map[v->FieldIndex], v->Value, v->MesValExt.get());
    }
  }
}

// Moves the record values from the present field indexes to those of destinationFieldDefs,
// matching by name. The structure itself is not replaced, so the caller installs the new
// definitions afterwards; doing that earlier would build the map from the wrong indexes.
void TSClass_Table::MapToStructure(const TSClass_FieldDefs& destinationFieldDefs) {
  std::vector<int> map(size_t(FieldDefs()->Count()));
  for (int i = 0; i < FieldDefs()->Count(); ++i)
    map[size_t(i)] = destinationFieldDefs.FindFieldIndex(FieldDefs()->Field(i)->Field_Name());
  for (int i = 0; i < RecordCount(); ++i) GetRecord(i)->MapValues(map);
}

void TSClass_Table::RemoveFields(const std::vector<int>& fields) {
  auto copy = FieldDefs()->CreateCopy();
  auto* defs = static_cast<TSClass_FieldDefs*>(copy.get());
  std::vector<int> sorted(fields);
  std::sort(sorted.begin(), sorted.end());
  // Deletes from the highest index down, so the indexes still to come stay valid. Those out of
  // range are ignored, and a duplicate is found by comparing with the index handled just before:
  // {2, 5, 5} removes 5 once, then 2.
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
    if (*it >= 0 && *it < defs->Count() && (it == sorted.rbegin() || *it != *(it - 1))) defs->AtFree(*it);
  MapToStructure(*defs);
  TableStructure()->SetObject(2, copy.release());
}

// --- sorting ---

void TSClass_Table::RebuildOrder(const std::vector<TSClass_Record*>& order) {
  TSClass_TableData* d = TableData();
  // The vector holds the same record pointers as the collection, so this relies on DeleteAll
  // detaching the records without freeing them; the loop then puts them back in the new order.
  d->DeleteAll();
  for (TSClass_Record* r : order) d->Insert(r);
}

void TSClass_Table::SortByField(int fieldIndex, char16_t fldType) {
  if (RecordCount() == 0) return;
  TSortTableData sorter;
  sorter.SortFieldNr = fieldIndex;
  sorter.SortFieldType = fldType;
  for (int i = 0; i < RecordCount(); ++i) sorter.Insert(GetRecord(i));
  std::vector<TSClass_Record*> order(sorter.begin(), sorter.end());
  RebuildOrder(order);
  // SortID keeps the position reached by this sort, counted from 1; the overload with two fields
  // does not set it.
  for (size_t i = 0; i < order.size(); ++i) order[i]->SortID = int32_t(i + 1);
}

void TSClass_Table::SortByField(int fieldNr1, int fieldNr2, bool downSort) {
  if (RecordCount() == 0 || fieldNr1 < 0 || fieldNr1 >= FieldDefs()->Count()) return;
  TSortTableData2 sorter;
  sorter.SortFieldNr1 = fieldNr1;
  sorter.SortFieldType1 = TypeLetter(*FieldDefs(), fieldNr1);
  // An unusable second field becomes -1, which leaves the sort with one key, whereas an unusable
  // first field has already cancelled it.
  sorter.SortFieldNr2 = fieldNr2 >= 0 && fieldNr2 < FieldDefs()->Count() ? fieldNr2 : -1;
  if (sorter.SortFieldNr2 != -1) sorter.SortFieldType2 = TypeLetter(*FieldDefs(), fieldNr2);
  for (int i = 0; i < RecordCount(); ++i) sorter.Insert(GetRecord(i));
  std::vector<TSClass_Record*> order(sorter.begin(), sorter.end());
  if (downSort) std::reverse(order.begin(), order.end());
  RebuildOrder(order);
}

// --- field-value lists ---

void TSClass_Table::AddDataSequenceBlobString(int32_t sequenceID, const String& blobString) {
  if (blobString.empty()) return;
  int32_t lineNumber = 0;
  size_t from = 0;
  // Makes one row per non-empty line: the part before the first tab goes to field 3, the part up
  // to the next tab to field 4, and the rest is dropped. Empty lines give no row but still advance
  // lineNumber, so if the second line is empty, the third gets RecordID 3. A carriage return
  // before the line feed is cut off.
  while (from <= blobString.size()) {
    size_t end = blobString.find(u'\n', from);
    if (end == String::npos) end = blobString.size();
    StringView line = StringView(blobString).substr(from, end - from);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    ++lineNumber;
    if (!line.empty()) {
      const size_t tab = line.find(u'\t');
      TSClass_Record* row = AppendRecord();
      row->RecordID = lineNumber;
      row->SetValue(2, IntToStr(sequenceID));
      row->SetValue(3, String(line.substr(0, tab)));
      if (tab != StringView::npos) {
        const StringView rest = line.substr(tab + 1);
        row->SetValue(4, String(rest.substr(0, rest.find(u'\t'))));
      }
    }
    // If no line feed was left, end equals the text size, so this step passes it and ends the
    // loop.
    from = end + 1;
  }
}

void TSClass_Table::FieldValuesToStrings(int fieldIndex, std::vector<String>& list,
                                         TFieldContentListOptions o) const {
  for (int i = 0; i < RecordCount(); ++i) {
    String v = GetRecord(i)->GetValue(fieldIndex);
    // Trimming comes before the empty test, so with both options a value of blanks is left out.
    // The list is extended, not cleared first.
    if (o & FCLOpt(fclop_Trim)) v = Ext_Str::Trim(v);
    if ((o & FCLOpt(fclop_IgnoreEmpty)) && v.empty()) continue;
    list.push_back(v);
  }
}

int TSClass_Table::GetFieldContentList(StringView fieldName, std::vector<String>& list,
                                       TSVO_TableFieldContentListOptions listOptions, int startRow,
                                       int endRow) const {
  int f = FieldDefs()->FindFieldIndex(fieldName);
  if (f < 0) return 0;
  return TableData()->GetFieldContentList(f, list, endRow, startRow, listOptions);
}

int TSClass_Table::GetFieldValueCount(int aFieldNr) const {
  int n = 0;
  for (int i = 0; i < RecordCount(); ++i) n += GetRecord(i)->GetValueEmpty(aFieldNr) ? 0 : 1;
  return n;
}

bool TSClass_Table::HasFieldValue(int aFieldNr, StringView aValue) const {
  return TableData()->FindRecordIndexByFieldValue(aFieldNr, aValue) >= 0;
}

void TSClass_Table::GetFieldsWithContent(std::vector<String>& fieldList, int parameterStart) const {
  fieldList.clear();
  for (int f = std::max(0, parameterStart); f < FieldDefs()->Count(); ++f)
    if (GetFieldValueCount(f) > 0) fieldList.push_back(FieldDefs()->Field(f)->Field_Name());
}

void TSClass_Table::GetUsedFieldsValue(std::vector<String>& fieldList, StringView aValue, int parameterStart) const {
  fieldList.clear();
  for (int f = std::max(0, parameterStart); f < FieldDefs()->Count(); ++f)
    if (HasFieldValue(f, aValue)) fieldList.push_back(FieldDefs()->Field(f)->Field_Name());
}

// --- detail records ---

int TSClass_Table::DetailRecordCount(int detailKeyIndex, StringView masterKey) const {
  return TableData()->CountThisFieldValue(detailKeyIndex, masterKey);
}

TSClass_Record* TSClass_Table::FindDetailRecord(int recordIndex, int detailKeyIndex, StringView masterKey) const {
  // Here recordIndex counts the records with this master key, and the counter advances on a match
  // because the key test stands first in the condition. GetDetailRecordIndex is the reverse
  // lookup.
  int n = -1;
  for (int i = 0; i < RecordCount(); ++i)
    if (GetRecord(i)->GetValue(detailKeyIndex) == masterKey && ++n == recordIndex) return GetRecord(i);
  return nullptr;
}

int TSClass_Table::GetDetailRecordIndex(const TSClass_Record* detail, int detailKeyIndex, StringView masterKey) const {
  int n = -1;
  for (int i = 0; i < RecordCount(); ++i) {
    if (GetRecord(i)->GetValue(detailKeyIndex) != masterKey) continue;
    ++n;
    if (GetRecord(i) == detail) return n;
  }
  return -1;
}

// --- free identifiers ---

int32_t TSClass_Table::GetFreeID(StringView groupField, StringView groupValue, StringView idField,
                                 const TSClass_Record* excludeRecord, bool useGap) const {
  int g = FieldDefs()->FindFieldIndex(groupField);
  int idf = FieldDefs()->FindFieldIndex(idField);
  if (g < 0 || idf < 0) return 1;
  TStavixIntegerCollection ids(false);
  for (int i = 0; i < RecordCount(); ++i) {
    const TSClass_Record* r = GetRecord(i);
    // Leaving out excludeRecord lets a record look for an id without its own present one counting
    // as taken.
    if (r == excludeRecord || r->GetValue(g) != groupValue) continue;
    String v = r->GetValue(idf);
    // Of a dotted id the part after the last dot counts, so "12.3.7" is taken as 7. Text that
    // cannot be read as a number is ignored.
    size_t dot = v.rfind(u'.');
    if (dot != String::npos) v = v.substr(dot + 1);
    int32_t n;
    if (Ext_Str::TryTextToInt(v, n)) ids.Add(n);
  }
  return useGap ? ids.GetFirstFreeValue() : ids.GetNextFreeValue();
}

// --- change state ---

void TSClass_Table::STATE_ResetUpdateFlags(bool hasASBVersions, bool dataSeqHasBlobs) {
  TSClass_TableData* d = TableData();
  d->WasUpdateC = false;
  int kind = Tab_Type();
  // Kinds 26 to 32 count as versioned in any case, kinds 3 to 8 and 15 only with hasASBVersions.
  // For these the call of RecordIDs_Create is left out.
  bool versioned = (kind >= 26 && kind <= 32) ||
                   (hasASBVersions && ((kind >= 3 && kind <= 8) || kind == 15));
  if (!versioned) {
    d->RecordIDs_Create();
    if (kind == 11 && dataSeqHasBlobs) d->DuplRecIDsLoaded = false;
  }
  d->ResetUpdateFlags();
}

void TSClass_Table::STATE_SetFullUpdateFlags() { TableData()->RecordIDs_SetAllRecordsAsNewInserted(); }

bool TSClass_Table::STATE_CalculateUpdated() {
  // The result is also stored in WasUpdateC, so the call changes the table data. A table that does
  // not allow editing reports no update, whatever its records hold.
  bool r = TableStructure()->Description()->AllowEdit() && TableData()->RecordIDs_HasDelUpdIns();
  TableData()->WasUpdateC = r;
  return r;
}

void TSClass_Table::ReadFromSHP(const String& AFileName) {
  // A name outside the table-file folders is refused like a missing file.
  const String fileName = ResolveTableFileName(AFileName);
  std::error_code ec;
  // The error_code argument keeps the file check from throwing, so a path that cannot be examined
  // ends in message 3692 like a missing file. The message carries the name as the caller gave it,
  // while the reader gets the resolved one.
  if (fileName.empty() || !std::filesystem::is_regular_file(std::filesystem::path(ToUtf8(fileName)), ec))
    throw EStavixError::CreateResFmt(3692, {AFileName});
  if (!ModelServices().ReadTableFromGISFile)
    throw EStavixError::CreateStr(u"No reader of GIS files is registered; " + AFileName + u" was not read.");
  ModelServices().ReadTableFromGISFile(fileName, *this);
}

}  // namespace stavix
