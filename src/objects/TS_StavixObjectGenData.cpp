// The head data of a location object (its single-record head tables, read
// and written by field name) and its inventory identifiers.
#include <algorithm>
#include <cmath>

#include "core/Ext_Str.h"
#include "dictionaries/StavixSelections.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_UGLSamples.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

namespace {

// Reads and writes the head values of a location object by field name across its checked type 1
// tables, and composes and rewrites the 16-character inventory identifiers. GENDATA_Structures
// supplies the tables and GENDATA_FindRecord their single record, which it creates when absent, so
// even a read can add one. GENDATA_SetFieldContent is the shared write path that marks changed
// records for update. An identifier joins six characters of project, four of location, three of
// investigation type and three of number, and the INVID methods cut it at these fixed positions.
constexpr uint16_t kMsgInvalidDate = 1645;  // "The date %s is invalid!"

// Characters from..to (1-based, inclusive) of a text, shorter when the text is.
String Chars(StringView s, size_t from, size_t to) {
  // The start must be at least 1, since from - 1 would wrap around at 0. Positions 2 to 4 of
  // "ABCDEF" give "BCD", those of "AB" give "B", and a start beyond the end gives an empty text.
  if (s.size() < from) return String();
  return String(s.substr(from - 1, std::min(s.size(), to) - (from - 1)));
}

String PadNumber(int64_t n, int width) { return Ext_Str::IntToStrZeroPad(n, width); }

}  // namespace

// ================================================================ head data

std::vector<TSClass_TableStructure*> TSClass_StavixObject::GENDATA_Structures() const {
  // The order of the definitions is kept, and it decides which table wins in
  // GENDATA_GetFieldContent and GENDATA_FindField. The list holds plain pointers and does not own
  // the structures.
  std::vector<TSClass_TableStructure*> result;
  TSClass_TableStructures* all = ObjectTypeDefinitions()->TableStructures();
  for (int i = 0; i < all->Count(); ++i)
    if (all->Structure(i)->Description()->Tab_Type() == 1 && all->Structure(i)->ObjectTypeStructureChecked)
      result.push_back(all->Structure(i));
  return result;
}

// A head table is used through record 0 alone. An empty table gets a record with default values,
// so null means that no table could be had.
TSClass_Record* TSClass_StavixObject::GENDATA_FindRecord(StringView descriptor) {
  TSClass_Table* t = TABLES_TableNeeded(String(descriptor));
  if (!t) return nullptr;
  if (t->RecordCount() > 0) return t->GetRecord(0);
  TSClass_Record* r = t->AppendObjectRecord(false);
  t->SetDefaultValues(*r);
  return r;
}

// The first non-empty value wins: if the first table holds "" and the second "Well 7", the result
// is "Well 7". An empty result does not tell an unknown field from an empty one.
String TSClass_StavixObject::GENDATA_GetFieldContent(StringView fieldName) {
  for (TSClass_TableStructure* s : GENDATA_Structures()) {
    const int f = s->FieldDefs()->FindFieldIndex(fieldName);
    if (f < 0) continue;
    TSClass_Record* r = GENDATA_FindRecord(s->Description()->Tab_Desc());
    if (!r) continue;
    String v = r->GetValue(f);
    if (!v.empty()) return v;
  }
  return String();
}

int32_t TSClass_StavixObject::GENDATA_GetFieldContentInteger(StringView fieldName) {
  int32_t n;
  // A missing field, an empty one and unreadable text all give 0, the same as a stored zero.
  return Ext_Str::TryTextToInt(GENDATA_GetFieldContent(fieldName), n) ? n : 0;
}

double TSClass_StavixObject::GENDATA_GetFieldContentReal(StringView fieldName) {
  return Ext_Str::TextToFloat(GENDATA_GetFieldContent(fieldName));
}

double TSClass_StavixObject::GENDATA_GetFieldContentDateTime(StringView fieldName) {
  const String v = GENDATA_GetFieldContent(fieldName);
  // 0 stands for "no date", here and for text that cannot be read.
  if (v.empty()) return 0;
  try {
    return Ext_Str::DMYStrToDateTime(v);
  } catch (const std::exception&) {
    return 0;  // an unreadable stored date reads as none
  }
}

bool TSClass_StavixObject::GENDATA_HasSameFieldContent(StringView fieldName, StringView content) {
  return SameText(GENDATA_GetFieldContent(fieldName), content);
}

// Goes by the definitions only and returns the first head field of that name, whether or not it
// has content. The optional structure is nulled first, so it is not left stale when nothing is
// found.
TSClass_FieldDef* TSClass_StavixObject::GENDATA_FindField(StringView fieldName,
                                                          TSClass_TableStructure** structure) const {
  if (structure) *structure = nullptr;
  for (TSClass_TableStructure* s : GENDATA_Structures())
    if (TSClass_FieldDef* f = s->FieldDefs()->FindFieldDef(fieldName)) {
      if (structure) *structure = s;
      return f;
    }
  return nullptr;
}

// Writes to each head table that has the field, not just the first, because a read may take the
// value from any of them. Without doOverride only empty fields are filled: "B" written over "" and
// "A" leaves "B" and "A". With onlyInChangedRecords, records not yet marked for update are passed
// over.
void TSClass_StavixObject::GENDATA_SetFieldContent(StringView fieldName, const String& content, bool doOverride,
                                                   bool onlyInChangedRecords) {
  bool changed = false;
  for (TSClass_TableStructure* s : GENDATA_Structures()) {
    if (s->FieldDefs()->FindFieldIndex(fieldName) < 0) continue;
    TSClass_Record* r = GENDATA_FindRecord(s->Description()->Tab_Desc());
    if (!r) continue;
    if (onlyInChangedRecords && r->RecordState() != TRecordState::trst_update) continue;
    // the record's own table may carry run-time fields: index by its structure
    TSClass_Table* t = TABLES_FindTable(s->Description()->Tab_Desc());
    const int f = t ? t->FieldDefs()->FindFieldIndex(fieldName) : -1;
    if (f < 0) continue;
    const String old = r->GetValue(f);
    // Skipping equal content keeps an untouched record from being marked for update.
    if (old == content || (!doOverride && !old.empty())) continue;
    r->SetValue(f, content);
    r->SetRecordState(TRecordState::trst_update);
    changed = true;
  }
  // Called once after the loop, however many tables took the value, and not at all when none
  // changed.
  if (changed) TABLES_CheckSetLocRegUpdate(fieldName);
}

void TSClass_StavixObject::GENDATA_SetFieldContentDateTime(StringView fieldName, double content, bool doOverride,
                                                           bool onlyInChangedRecords) {
  // each head structure writes the value the way its field definition does
  for (TSClass_TableStructure* s : GENDATA_Structures()) {
    TSClass_FieldDef* f = s->FieldDefs()->FindFieldDef(fieldName);
    if (!f) continue;
    TSClass_Record* r = GENDATA_FindRecord(s->Description()->Tab_Desc());
    if (!r) continue;
    if (onlyInChangedRecords && r->RecordState() != TRecordState::trst_update) continue;
    const int idx = s->FieldDefs()->FindFieldIndex(fieldName);
    const String text = f->GetDateTimeAsString(content);
    const String old = r->GetValue(idx);
    // The comparison is made on the formatted text, so a time that differs only in parts the field
    // does not show is no change.
    if (old == text || (!doOverride && !old.empty())) continue;
    r->SetValue(idx, text);
    r->SetRecordState(TRecordState::trst_update);
    TABLES_CheckSetLocRegUpdate(fieldName);
  }
}

void TSClass_StavixObject::GENDATA_SetFieldContentReal(StringView fieldName, double content, bool doOverride) {
  GENDATA_SetFieldContent(fieldName, Ext_Str::FloatToDotStr(content), doOverride, false);
}

void TSClass_StavixObject::GENDATA_SetFieldContentInteger(StringView fieldName, int64_t content, bool doOverride) {
  GENDATA_SetFieldContent(fieldName, IntToStr(content), doOverride, false);
}

// The name is held twice, in the head field and in the class data of the head table, and both have
// to be set to stay alike.
void TSClass_StavixObject::GENDATA_SetLongName(const String& name) {
  GENDATA_SetFieldContent(u"LONGNAME", name, true, false);
  if (TSClass_Table* t = GENDATA_GetStavixClassTable())
    if (TS_Stavix* d = t->TableClassData()) d->SObjectClassData_SetName(name);
}

void TSClass_StavixObject::GENDATA_PrepareAllHeadRecords() {
  // The returned records are dropped on purpose: the call is made for its side effect of creating
  // missing ones.
  for (TSClass_TableStructure* s : GENDATA_Structures()) GENDATA_FindRecord(s->Description()->Tab_Desc());
}

// The numbers in fields are positions in the passed table, while the target is found by field
// name, so the two layouts may differ. Positions out of range are skipped. An empty value is
// written too and clears the head field.
void TSClass_StavixObject::GENDATA_UpdateRecord(const TSClass_Table& table, const std::vector<int>& fields) {
  if (table.RecordCount() == 0) return;
  const TSClass_Record* r = table.GetRecord(0);
  for (int f : fields)
    if (f >= 0 && f < table.FieldDefs()->Count())
      GENDATA_SetFieldContent(table.FieldDefs()->Field(f)->Field_Name(), r->GetValue(f), true, false);
}

// The main table named by the definitions comes first, then the first head structure; an object
// type without head tables gives an empty text.
String TSClass_StavixObject::GENDATA_MainTableDescriptor() const {
  String main;
  ObjectTypeDefinitions()->SetTableMainStructureDesc(1, main);
  if (!main.empty()) return main;
  std::vector<TSClass_TableStructure*> heads = GENDATA_Structures();
  return heads.empty() ? String() : heads.front()->Description()->Tab_Desc();
}

void TSClass_StavixObject::GENDATA_BuildTableStructure(TSClass_TableStructure& structure) const {
  ObjectTypeDefinitions()->GeneralDataBuildTableStructure(ObjectDescriptor(), structure);
}

void TSClass_StavixObject::GENDATA_BuildRecord(const TSClass_Table& table, TSClass_Record& record) {
  // Cleared first so that nothing of the earlier content remains; a field unknown to the head data
  // ends up empty.
  record.Clear();
  for (int i = 0; i < table.FieldDefs()->Count(); ++i)
    record.SetValue(i, GENDATA_GetFieldContent(table.FieldDefs()->Field(i)->Field_Name()));
}

// The descriptor is filled for a plain head table as well, although the result is false. Only an
// empty descriptor means that there is no head table.
bool TSClass_StavixObject::GENDATA_IsStavixClass(String& descriptor) const {
  TSClass_TableStructure* s = TABLES_FindGenDataStructure();
  if (!s) {
    descriptor.clear();
    return false;
  }
  descriptor = s->Description()->Tab_Desc();
  return s->Description()->IsClassData();
}

TSClass_Table* TSClass_StavixObject::GENDATA_GetStavixClassTable() const {
  String d;
  return GENDATA_IsStavixClass(d) ? TABLES_FindTable(d) : nullptr;
}

void TSClass_StavixObject::GENDATA_SetStavixClassTableUpdated() {
  if (TSClass_Table* t = GENDATA_GetStavixClassTable()) t->TableData()->WasUpdateC = true;
}

// Relies on the update state that the setters leave on a record. The lookup goes through
// GENDATA_FindRecord, so asking can create missing head records.
bool TSClass_StavixObject::GENDATA_WasChanged() {
  for (TSClass_TableStructure* s : GENDATA_Structures()) {
    TSClass_Record* r = GENDATA_FindRecord(s->Description()->Tab_Desc());
    if (r && r->RecordState() == TRecordState::trst_update) return true;
  }
  return false;
}

bool TSClass_StavixObject::GENDATA_ObjectReadOnly() const {
  if (ObjectReadOnly()) return true;
  TSClass_DatabaseProject* p = ParentProject();
  // Without a project only the object's own flag can block editing.
  if (!p) return false;
  return p->IsReadOnly() || (p->Database() && p->Database()->LocDataReadOnly());
}

bool TSClass_StavixObject::GENDATA_ReadOnly() const {
  if (GENDATA_ObjectReadOnly()) return true;
  // an object type without head structure has no head data to edit
  TSClass_TableStructure* s = TABLES_FindGenDataStructure();
  return !s || !s->Description()->AllowEdit();
}

bool TSClass_StavixObject::GENDATA_MainTableAllowInsertRecord() const {
  TSClass_TableStructure* s = TABLES_FindGenDataStructure();
  // The default is the reverse of GENDATA_ReadOnly: without a head structure inserting is allowed
  // here, while the head data count as read-only there.
  return !s || s->Description()->AllowInsertRecord();
}

bool TSClass_StavixObject::GENDATA_HasUnvisibleTable() const {
  for (TSClass_TableStructure* s : GENDATA_Structures())
    if (s->Description()->UnVisible()) return true;
  return false;
}

// Converts each mapped column to the form of its target field and overwrites what is stored. Empty
// values are skipped, so an import never clears a field. Unreadable numbers are dropped silently,
// whereas a date that does not fit the pattern leaves a line in the protocol, which may be null.
void TSClass_StavixObject::GENDATA_ImportData(const TSClass_Record& importRecord,
                                              const std::vector<TImportCol>& importCols,
                                              const String& importDateFormat, std::vector<String>* protocol) {
  for (const TImportCol& col : importCols) {
    String value = importRecord.GetValue(col.ImportIdx);
    if (value.empty()) continue;
    TSClass_FieldDef* f = GENDATA_FindField(col.DestName);
    if (!f) continue;
    switch (f->FieldTypeType()) {
      case TStavixFieldType::stavft_Small:
      case TStavixFieldType::stavft_Long:
      case TStavixFieldType::stavft_Double: {
        // A decimal comma is accepted: "12,5" is read as 12.5 and, with two display decimals,
        // stored as "12.50".
        const String text = Ext_Str::Trim(Ext_Str::ReplaceChar(value, u',', u'.'));
        if (!Ext_Str::IsFloatText(text)) continue;
        const int dec = f->GetDisplayDecimals();
        value = Ext_Str::FloatToDotStrFixed(dec, Ext_Str::TextToFloat(text));
        break;
      }
      case TStavixFieldType::stavft_Date:
      case TStavixFieldType::stavft_TimeStamp: {
        // Without a pattern the date text is taken over unchanged and unchecked.
        if (importDateFormat.empty()) break;
        const size_t blank = value.find(u' ');
        // Without a blank, find returns npos and substr then takes the whole text as the date.
        const String datePart = value.substr(0, blank);
        const String timePart = blank == String::npos ? String() : value.substr(blank + 1);
        // The separator is read off the pattern, slash before hyphen. A pattern with neither, such
        // as "ddmmyyyy", falls back to the dot.
        const char16_t sep = importDateFormat.find(u'/') != String::npos   ? u'/'
                             : importDateFormat.find(u'-') != String::npos ? u'-'
                                                                          : u'.';
        const String date = Ext_Str::ReformatDateByPattern(datePart, importDateFormat, sep);
        if (date.empty()) {
          if (protocol)
            protocol->push_back(col.DestName + u" : " +
                                GetMessageFmt(kMsgInvalidDate, {Ext_Str::QuoteWith(datePart, u'\'')}));
          // Continues with the next column, so one bad date leaves its own field alone and does
          // not stop the import.
          continue;
        }
        value = date;
        // The time is kept only for a timestamp field and only when valid; otherwise the date is
        // imported without it.
        if (f->FieldTypeType() == TStavixFieldType::stavft_TimeStamp && !timePart.empty() &&
            Ext_Str::IsValidTimeText(timePart))
          value += u" " + timePart;
        break;
      }
      default: break;
    }
    GENDATA_SetFieldContent(col.DestName, value, true, false);
    // Logged for every value handed on, even when the field already held the same text.
    if (protocol) protocol->push_back(col.DestName + u" = " + value);
  }
}

// Takes the defaults from the given definitions, which need not be the object's own. Tables the
// object does not hold are skipped rather than created.
void TSClass_StavixObject::GENDATA_SetDefaults(const TSClass_ObjectTypeDefinitions& source) {
  TSClass_ObjectType* type = source.FindObjectType(ObjectDescriptor(), false);
  if (!type) return;
  for (const String& name : type->GetTableNames()) {
    TSClass_Table* t = TABLES_FindTable(name);
    if (!t || t->Tab_Type() != 1) continue;
    TSClass_Record* r = GENDATA_FindRecord(name);
    TSClass_TableStructure* s = source.TableStructureByDescriptor(name);
    if (!r || !s) continue;
    // Has to come before SetDefaultValues, so that the table works with the new defaults and not
    // its former ones.
    t->FieldDefs()->AssignDefaultValues(*s->FieldDefs());
    if (t->SetDefaultValues(*r)) LocRegUpdate = true;
    // The record is marked in any case, while LocRegUpdate is set only when SetDefaultValues
    // reports true.
    r->SetRecordState(TRecordState::trst_update);
  }
}

int32_t TSClass_StavixObject::GENDATA_CHECK_GETTK25PRJID(StringView projectID) const {
  // Tries the four characters from positions 1, 2 and 3 in turn and takes the first non-zero
  // number. For "AB2543" the pieces "AB25" and "B254" fail and "2543" gives 2543.
  for (size_t start = 1; start <= 3; ++start) {
    int32_t n;
    if (Ext_Str::TryTextToInt(Chars(projectID, start, start + 3), n) && n != 0) return n;
  }
  return 0;
}

bool TSClass_StavixObject::GENDATA_CHECK_TK25PRJID(StringView projectID) {
  const int32_t tk25 = GENDATA_CHECK_GETTK25PRJID(projectID);
  // A project without such a number passes. The comparison is on text, so a field content of
  // "0254" does not match 254.
  return tk25 == 0 || IntToStr(tk25) == GENDATA_GetFieldContent(u"TK25");
}

// True means that no other entry of the project uses the archive number.
bool TSClass_StavixObject::GENDATA_CHECK_HLUGARNUM(const String& registerTable, bool excludeLOCID) {
  TSClass_DatabaseProject* p = ParentProject();
  const String arnum = GENDATA_GetFieldContent(u"ARNUM");
  // Without a database or a number there is nothing to collide with, so the check passes.
  if (!p || !p->Database() || arnum.empty()) return true;
  // the archive number is compared as a bound value, never spliced into the statement
  TSClass_FieldDef* f = GENDATA_FindField(u"ARNUM");
  // The field type decides how the value is compared; text is assumed when the field is not
  // defined.
  const TStavixFieldType type = f ? f->FieldTypeType() : TStavixFieldType::stavft_Text;
  TSDO_SQLCondition condition = TPJO_Database::GetSQLPrjID(ProjectID());
  // The parentheses keep the comparison together as one term when it is joined to the project
  // condition.
  TSDO_SQLCondition same(u"(");
  same.Append(TSDO_SQLCondition::Compare(u"ARNUM", u"=", arnum, type)).Text(u")");
  condition.And(same);
  // Leaves out the object's own row, as a stored object would otherwise be counted as its own
  // duplicate.
  if (excludeLOCID) {
    TSDO_SQLCondition other(u"(");
    other.Append(TSDO_SQLCondition::Compare(u"LOCID", u"<>", int64_t(ObjectID()))).Text(u")");
    condition.And(other);
  }
  return p->Database()->GetDistinctRecordCount(u"LOC_" + registerTable, u"ARNUM", condition) == 0;
}

// ================================================================ inventory ids

String TSClass_StavixObject::INVID_GetLocationInvType() const {
  TSClass_TableStructure* s = TABLES_FindGenDataStructure();
  // The substitute has three characters like a real type, so the number behind it stays at
  // positions 14 to 16.
  return s ? s->Description()->Tab_InvestigationType() : String(u"???");
}

String TSClass_StavixObject::INVID_GetTableInvType(int tableType) const {
  TSClass_TableStructure* s = TABLES_FindStructure(tableType);
  return s ? s->Description()->Tab_InvestigationType() : String();
}

String TSClass_StavixObject::INVID_GetLocationINVID() const {
  // Project "ABC123", object 42 and type "XYZ" give "ABC1230042XYZ000". The number 000 stands for
  // the location itself; TABLES_GetNewInvID starts at 001.
  return ProjectID() + PadNumber(ObjectID(), 4) + INVID_GetLocationInvType() + u"000";
}

// Takes the highest number in use plus one, so gaps are not filled: 001 and 004 lead to 005, and
// an empty table to 001. Identifiers without a readable number are ignored.
String TSClass_StavixObject::TABLES_GetNewInvID(const TSClass_Table& table, int invFieldNr) const {
  int32_t highest = 0;
  for (int i = 0; i < table.RecordCount(); ++i) {
    int32_t n;
    if (Ext_Str::TryTextToInt(Chars(table.GetRecord(i)->GetValue(invFieldNr), 14, 16), n))
      highest = std::max(highest, n);
  }
  return ProjectID() + PadNumber(ObjectID(), 4) + table.TableStructure()->Description()->GetInvTypeDesc() +
         PadNumber(highest + 1, 3);
}

bool TSClass_StavixObject::TABLES_GetInvIdByRecId(int tableType, int32_t recordID, String& invID) const {
  invID.clear();
  TSClass_Table* t = TABLES_FindTableByType(tableType);
  if (!t) return false;
  // The location has one identifier, so recordID plays no part here, but the table must exist.
  if (tableType == 1) {
    invID = INVID_GetLocationINVID();
    return true;
  }
  TSClass_Record* r = t->FindRecordByRecordID(recordID);
  if (!r) return false;
  invID = r->GetValue((tableType == 6 || tableType == 8 || tableType == 9) ? 2 : 0);
  // Text of another length gives false yet remains in invID, so callers must look at the result
  // first.
  return invID.size() == 16;
}

String TSClass_StavixObject::INVID_GetINVIDByDataSourcePosition(int dataSourceType, int position) const {
  if (dataSourceType == 1) return INVID_GetLocationINVID();
  if (dataSourceType != 8 && dataSourceType != 9) return String();
  TSClass_Table* t = TABLES_FindTableByType(dataSourceType);
  // Positions count from 1: position 1 reads record 0, and 0 or a position past the last record
  // gives an empty text.
  if (!t || position < 1 || position > t->RecordCount()) return String();
  return t->GetRecord(position - 1)->GetValue(2);
}

String TSClass_StavixObject::INVID_GetLongName(StringView invID) {
  // The location's name is also the answer for an identifier that neither search below finds.
  String name = GENDATA_GetFieldContent(u"LONGNAME");
  if (invID == INVID_GetLocationINVID()) return name;
  TSClass_Record* r = nullptr;
  TSClass_TableStructure* s = nullptr;
  const String id(invID);
  // Captures r and s by reference and reads what the latest successful search stored, so it may
  // run only after one. Type 31 tables use fields 6, 4 and 5, others 5, 3 and 4.
  auto itemName = [&] {
    // a filter of a version table holds its fields one position later
    const int shift = s && s->Description()->Tab_Type() == 31 ? 1 : 0;
    name = r->GetValue(5 + shift) + u" (" + r->GetValue(3 + shift) + u" - " + r->GetValue(4 + shift) + u")";
  };
  if (WELL_FindFilterByInvID(id, r, s)) itemName();
  // a sample of that id names the item in place of a filter
  if (SAMPLES_FindSampleByInvID(id, r, s)) itemName();
  return name;
}

String TSClass_StavixObject::INVID_GetLongNameByDataSourcePosition(int dataSourceType, int position) {
  const String id = INVID_GetINVIDByDataSourcePosition(dataSourceType, position);
  return id.empty() ? String() : INVID_GetLongName(id);
}

// Appends to the list without clearing it. 1 lists the location, 2 the records of table type 8 and
// 3 those of type 9; other values add nothing.
void TSClass_StavixObject::INVID_GetInvIDList(int whatInvs, std::vector<String>& list) {
  auto line = [](const String& name, const String& id) { return name + u"\t[" + id + u"]"; };
  if (whatInvs == 1) {
    list.push_back(line(GENDATA_GetFieldContent(u"LONGNAME"), INVID_GetLocationINVID()));
    return;
  }
  if (whatInvs != 2 && whatInvs != 3) return;
  TSClass_Table* t = TABLES_FindTableByType(whatInvs == 2 ? 8 : 9);
  for (int i = 0; t && i < t->RecordCount(); ++i) {
    const String id = t->GetRecord(i)->GetValue(2);
    list.push_back(line(INVID_GetLongName(id), id));
  }
}

String TSClass_StavixObject::INVID_ChangeObject(StringView invID, StringView newProjectID,
                                                int32_t newLocationID) const {
  // Type and number are kept: "ABC1230042XYZ007" moved to project "DEF456" and location 5 becomes
  // "DEF4560005XYZ007".
  return String(newProjectID) + PadNumber(newLocationID, 4) + Chars(invID, 11, 16);
}

void TSClass_StavixObject::INVID_ListChangeObject(std::vector<String>& invIDs, StringView newProjectID,
                                                  int32_t newLocationID) const {
  for (String& id : invIDs) id = INVID_ChangeObject(id, newProjectID, newLocationID);
}

// Rewrites the identifiers in all checked tables of one type, where invFieldNr is the position of
// the identifier field. A location of -1 keeps the current one, and an empty type takes that of
// the table structure.
void TSClass_StavixObject::INVID_ChangeTableINVID(int tableType, int invFieldNr, const String& newProjectID,
                                                  const String& newInvType, int32_t newLocationID) {
  TSClass_TableStructures* all = ObjectTypeDefinitions()->TableStructures();
  for (int i = 0; i < all->Count(); ++i) {
    TSClass_TableStructure* s = all->Structure(i);
    if (s->Description()->Tab_Type() != tableType || !s->ObjectTypeStructureChecked) continue;
    TSClass_Table* t = DataTables()->FindTableByDescriptor(s->Description()->Tab_Desc());
    if (!t) continue;
    const String prefix = newProjectID + PadNumber(newLocationID == -1 ? ObjectID() : newLocationID, 4) +
                          (newInvType.empty() ? s->Description()->Tab_InvestigationType() : newInvType);
    for (int r = 0; r < t->RecordCount(); ++r) {
      TSClass_Record* rec = t->GetRecord(r);
      const String old = rec->GetValue(invFieldNr);
      if (old.empty()) continue;
      // Only the number survives from the old text; unlike in INVID_ChangeObject, the type is
      // written anew through the prefix.
      rec->SetValue(invFieldNr, prefix + Chars(old, 14, 16));
      rec->SetRecordState(TRecordState::trst_update);
    }
  }
}

// The identifier is field 2 in types 6 and 8 but field 3 in types 29 and 31. A wrong position
// would overwrite some other field.
void TSClass_StavixObject::INVID_ChangeASBINVID(const String& newProjectID, int32_t newLocationID) {
  INVID_ChangeTableINVID(6, 2, newProjectID, String(), newLocationID);
  INVID_ChangeTableINVID(8, 2, newProjectID, String(), newLocationID);
  INVID_ChangeTableINVID(29, 3, newProjectID, String(), newLocationID);
  INVID_ChangeTableINVID(31, 3, newProjectID, String(), newLocationID);
}

void TSClass_StavixObject::INVID_ChangePRBINVID(const String& newProjectID, int32_t newLocationID) {
  INVID_ChangeTableINVID(9, 2, newProjectID, String(), newLocationID);
  // the sample lists of the ground descriptions follow the sample records
  TSClass_Tables* tables = DataTables();
  for (int i = 0; i < tables->Count(); ++i) {
    TSClass_Table* t = tables->Table(i);
    if (!t->TableStructure()->Description()->IsClassData()) continue;
    if (TS_Stavix* classData = t->TableClassData())
      UGL_ChangeSamplesINVID(*classData, newProjectID, newLocationID == -1 ? ObjectID() : newLocationID);
  }
}

void TSClass_StavixObject::INVID_ChangeINVID(const String& newProjectID, int32_t newLocationID) {
  // Project and location are set before the identifier is composed from them; the other way round
  // the parameters would keep the old one. Links are not changed here and need INVID_ChangeLinks.
  Params()->SetProjectID(newProjectID);
  if (newLocationID != -1) Params()->SetLocationID(uint32_t(newLocationID));
  Params()->SetINVID(INVID_GetLocationINVID());
  INVID_ChangeASBINVID(newProjectID, newLocationID);
  INVID_ChangePRBINVID(newProjectID, newLocationID);
}

void TSClass_StavixObject::INVID_SetLocation(const String& projectID, int32_t locationID) {
  INVID_ChangeINVID(projectID, locationID);
}

// Here newLocationID must be a real number, as -1 has no special meaning.
void TSClass_StavixObject::INVID_ChangeLinks(const String& newProjectID, int16_t newLocationID) {
  TSClass_TableStructures* all = ObjectTypeDefinitions()->TableStructures();
  for (int i = 0; i < all->Count(); ++i) {
    TSClass_TableStructure* s = all->Structure(i);
    if (s->Description()->Tab_Type() != 12 || !s->ObjectTypeStructureChecked) continue;
    TSClass_Table* t = DataTables()->FindTableByDescriptor(s->Description()->Tab_Desc());
    if (!t) continue;
    for (int r = 0; r < t->RecordCount(); ++r) {
      TSClass_Record* rec = t->GetRecord(r);
      const String own = rec->GetValue(2), other = rec->GetValue(3);
      // The own side takes the new project and location, the other side only the project. With
      // "DEF456" and 5, "ABC1230042XYZ001" becomes "DEF4560005XYZ001", while "ABC1230043XYZ002"
      // becomes "DEF4560043XYZ002".
      if (!own.empty()) rec->SetValue(2, newProjectID + PadNumber(newLocationID, 4) + Chars(own, 11, 16));
      if (!other.empty()) rec->SetValue(3, newProjectID + Chars(other, 7, 16));
    }
  }
}

// Appends the identifiers that pass the frame, kind and condition filters, where an empty filter
// lets everything through. The location is entered with a null record, so users of the list must
// expect one.
void TSClass_StavixObject::INVID_PrepareINVIDs(int invIDType, StringView frameINVID, StringView invKinds,
                                               StringView invKindField, bool invKindsExclude,
                                               const String& optionalSelection, TINVIDList& list) {
  TSClass_TableStructure* s = TABLES_FindStructure(invIDType);
  TSClass_Table* t = TABLES_FindTableByType(invIDType);
  if (!s || !t || t->RecordCount() == 0) return;
  std::vector<String> kinds;
  if (!invKinds.empty()) Ext_Str::SplitByChar(invKinds, u',', kinds, false, false);
  auto accepted = [&](const String& kind) {
    // A record without a kind is refused in both modes, even when the listed kinds are to be
    // excluded.
    if (kind.empty()) return false;
    const bool in = std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    return invKindsExclude ? !in : in;
  };
  int kindField = -1;
  // A named field is binding: if it is not found, kindField stays -1. Only without a name does the
  // first field with UseForSign(1) serve.
  if (!invKindField.empty()) {
    kindField = t->FieldDefs()->FindFieldIndex(invKindField);
  } else {
    for (int i = 0; i < t->FieldDefs()->Count() && kindField < 0; ++i)
      if (t->FieldDefs()->Field(i)->UseForSign(1)) kindField = i;
  }
  if (invIDType == 1) {
    const String location = INVID_GetLocationINVID();
    if (!frameINVID.empty() && frameINVID != location) return;
    // Without a kind list or a named kind field the location is taken unchecked; the sign field
    // found above is not used for it.
    if (invKinds.empty() || invKindField.empty()) {
      list.emplace_back(location, nullptr);
    } else if (accepted(GENDATA_GetFieldContent(invKindField))) {
      list.emplace_back(location, nullptr);
    }
    return;
  }
  if (invIDType != 8 && invIDType != 9) return;
  for (int i = 0; i < t->RecordCount(); ++i) {
    TSClass_Record* r = t->GetRecord(i);
    const String value = r->GetValue(2);
    if (value.empty() || (!frameINVID.empty() && value != frameINVID)) continue;
    // An unknown kind field yields an empty kind, so once kinds are given no record gets through.
    if (!invKinds.empty() && !accepted(kindField >= 0 ? r->GetValue(kindField) : String())) continue;
    if (!optionalSelection.empty() && !IsRecordConditionTrueDefault(optionalSelection, r, t->FieldDefs())) continue;
    list.emplace_back(value, r);
  }
}

}  // namespace stavix
