// The data sequences of a location object: the register (table type 10),
// the value table (type 11) split into one run-time table per sequence,
// their names, ids and BLOB texts, and their loading on demand.
#include <algorithm>
#include <set>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/SDAction.h"
#include "core/StavixTypes.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectDataSeq.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

// Sequences are held in two linked places: register records pair a numeric id with a name, and
// CategorieTables[1] holds the run-time tables, found by the id in their descriptor. A lookup by
// name therefore goes through the register to the id and from there to the table. Loading either
// reads the value table as a whole and splits it, or, for objects with BLOBs, reads one text per
// register record. DataSeqDataLoaded remembers the first way, RecordSelected of the register
// record the second. After a rebuild of the run-time set, DATASEQ_NameTables must run to give the
// tables their register names.
TDataSeqServices& DataSeqServices() {
  static TDataSeqServices services;
  return services;
}

namespace {

constexpr const char16_t* kSndPrefix = u"SOND";
// A parameter description that begins with this mark carries a header text and is kept out of the
// status line.
constexpr const char16_t* kTolvanDepthName = u"TolvanDepthName:";

TSClass_TableStructure* DataSeqStructureByType(const TSClass_StavixObject& o, int type) {
  return o.ObjectTypeDefinitions()->TableStructureByType(type, false);
}

// Builds the run-time table of one sequence and creates the collection on first use. There is no
// check for an existing table of the same id, so callers look for one first.
TSClass_Table* AddSequenceTable(TSClass_StavixObject& o, const TSClass_TableStructure& values, const String& desc,
                                const String& name) {
  if (!o.CategorieTables[1]) o.CategorieTables[1] = TS_Stavix::CreateRoot<TSClass_Tables>();
  auto* t = static_cast<TSClass_Table*>(o.CategorieTables[1]->AddClassToCollection(TSClass_Table::StaticClassInfo()));
  // The value structure is taken over first; the descriptor and name set afterwards replace what
  // it brought along. With an empty name the display name of the value structure stays.
  t->TableStructure()->AssignClass(&values);
  t->TableStructure()->Description()->SetTab_Desc(desc);
  if (!name.empty()) t->TableStructure()->Description()->SetDisplayNameCLDefault(name);
  t->TableData()->RecordIDs_Create();
  return t;
}

}  // namespace

// Matches register records and run-time tables by id. A record whose table does not exist is
// passed over, so this can run before the data is loaded.
void TSClass_StavixObject::DATASEQ_NameTables() {
  TSClass_Table* reg = DATASEQ_RegisterTable();
  if (!reg) return;
  for (int i = 0; i < reg->RecordCount(); ++i)
    if (TSClass_Table* t = DATASEQ_GetTable(reg->GetRecord(i)->GetValueInt(kDataSeqRegIDField)))
      t->TableStructure()->Description()->SetDisplayNameCLDefault(reg->GetRecord(i)->GetValue(kDataSeqRegNameField));
}

TSClass_Table* TSClass_StavixObject::DATASEQ_RegisterTable() const { return TABLES_FindTableByType(10); }

TSClass_Table* TSClass_StavixObject::DATASEQ_ValuesTable() const { return TABLES_FindTableByType(11); }

// Writes one line per record, depth, tab, value and line end: depth 1.5 with value 20 gives "1.5",
// a tab, "20" and CR LF. A record without a depth is left out, while one without a value keeps its
// line.
String TSClass_StavixObject::DATASEQ_CreateSndBlobString(const TSClass_Table& theTab) const {
  String text;
  for (int i = 0; i < theTab.RecordCount(); ++i) {
    const TSClass_Record* r = theTab.GetRecord(i);
    const String depth = r->GetValue(kDataSeqDepthField);
    if (depth.empty()) continue;
    text += depth;
    text += u'\t';
    text += r->GetValue(kDataSeqValueField);
    text += u"\r\n";
  }
  return text;
}

// Loads BLOB sequences that have not been read yet; an empty name stands for all of them, another
// name is compared without regard to case.
void TSClass_StavixObject::DATASEQ_CheckLoadGraphicData(bool addToDataTable, const String& dateSequenceName) {
  if (!DATASEQ_HasBlobs()) {
    // Without BLOBs the values cannot be fetched singly, so the whole value table is loaded and
    // both arguments have no effect.
    DATASEQ_CheckLoadData();
    return;
  }
  TSClass_DatabaseProject* project = ParentProject();
  TSClass_Table* reg = DATASEQ_RegisterTable();
  if (!project || !reg) return;
  TSClass_TableStructure* valuesStructure = DataSeqStructureByType(*this, 11);
  if (!valuesStructure) return;
  for (int i = 0; i < reg->RecordCount(); ++i) {
    TSClass_Record* regRecord = reg->GetRecord(i);
    // RecordSelected serves as the "already read" mark here. A marked sequence is passed over, so
    // addToDataTable takes effect only in the call that actually reads the sequence.
    if (regRecord->RecordSelected) continue;
    if (!dateSequenceName.empty() && !SameText(regRecord->GetValue(kDataSeqRegNameField), dateSequenceName)) continue;
    TSClass_Table* values = TABLES_TableNeeded(11);
    if (!values) return;
    const int32_t id = regRecord->GetValueInt(kDataSeqRegIDField);
    TSClass_Table* seq = DATASEQ_GetTable(id);
    // An existing table is emptied and used again, so the text read below does not add to old
    // records and the id keeps a single table.
    if (seq)
      seq->TableData()->ClearRecords();
    else
      seq = AddSequenceTable(*this, *valuesStructure, TTABS_GetTempTabDesc(kSndPrefix, id),
                             regRecord->GetValue(kDataSeqRegNameField));
    const String text =
        project->NeedDatabase().LOCATION_ReadDataSequenceBlob(ProjectID(), ObjectID(), id, reg->Descriptor());
    seq->AddDataSequenceBlobString(id, text);
    // The conversion comes before the copy into the value table, so both tables hold the same
    // units. A conversion type of 0 leaves the values as read.
    if (ActConversionType != 0) seq->UnitConvert(LoadedUnitType, TUnitConversionType(ActConversionType));
    if (addToDataTable)
      for (int r = 0; r < seq->RecordCount(); ++r) values->AddRecord(*seq->GetRecord(r));
    // Set as the last step: if reading or converting throws, the record stays unmarked and the
    // next call tries again.
    regRecord->RecordSelected = true;
  }
}

void TSClass_StavixObject::DATASEQ_CheckLoadGraphicData(bool addToDataTable,
                                                        const std::vector<String>& dateSequenceNames) {
  // Each name is a pass of its own over the register. An empty list loads nothing, but an empty
  // name inside the list loads every unread sequence.
  for (const String& name : dateSequenceNames) DATASEQ_CheckLoadGraphicData(addToDataTable, name);
}

// Reads the value table once; later calls return at once until DATASEQ_UnloadData resets the flag.
// Without a project nothing is loaded and the flag stays false, so a later call can still succeed.
void TSClass_StavixObject::DATASEQ_CheckLoadData() {
  if (DataSeqDataLoaded) return;
  TSClass_DatabaseProject* project = ParentProject();
  if (!project) return;
  TSAction& action = SDAction();
  action.Start(2364, 0, {});
  action.ActionTxt = GetMessage(2171) + u"...";
  TTableTypeSet load;
  load.set(11);
  project->OBJECT_LoadFromDatabase(*this, load, u"LOC_", TTableTypeSet());
  if (TSClass_Table* values = DATASEQ_ValuesTable())
    values->STATE_ResetUpdateFlags(false, DATASEQ_HasBlobs());
  // Units are converted in the value table before it is split, so that the sequence tables receive
  // converted values and need no conversion of their own.
  UNITS_CheckConversion(LoadedUnitType, {11});
  TTABS_CreateTempTableSet(10, 11, 2, CategorieTables[1]);
  DATASEQ_NameTables();
  action.Stop();
  DataSeqDataLoaded = true;
}

// Frees the values but keeps the register, so names and ids stay known and DATASEQ_CheckLoadData
// can read the data again. The value table is emptied before the set is rebuilt, otherwise the old
// values would be split into it once more.
void TSClass_StavixObject::DATASEQ_UnloadData() {
  if (TSClass_Table* values = DATASEQ_ValuesTable()) values->TableData()->ClearRecords();
  TTABS_CreateTempTableSet(10, 11, 2, CategorieTables[1]);
  DATASEQ_NameTables();
  DataSeqDataLoaded = false;
}

// Compares names without regard to case. An empty name counts as not registered, even if a
// register record has no name.
bool TSClass_StavixObject::DATASEQ_IsRegistered(const String& dsName) const {
  if (dsName.empty()) return false;
  TSClass_Table* reg = DATASEQ_RegisterTable();
  if (!reg) return false;
  for (int i = 0; i < reg->RecordCount(); ++i)
    if (SameText(reg->GetRecord(i)->GetValue(kDataSeqRegNameField), dsName)) return true;
  return false;
}

// Appends a register record with the id taken from the descriptor; the run-time table is not made
// here. Duplicates are not looked for, which is why DATASEQ_CheckRegister and DATASEQ_CreateNew
// test the name first.
bool TSClass_StavixObject::DATASEQ_Register(const String& aDesc, const String& aName) {
  TSClass_TableStructure* values = DataSeqStructureByType(*this, 11);
  TSClass_TableStructure* regStructure = DataSeqStructureByType(*this, 10);
  // Both structures are required before anything is changed, so a failure here leaves no half-made
  // entry.
  if (!values || !regStructure) return false;
  TSClass_Table* reg = DATASEQ_RegisterTable();
  if (!reg) reg = TABLES_TableNeeded(regStructure->Description()->Tab_Desc());
  if (!reg) return false;
  TSClass_Record* r = reg->AppendObjectRecord(false);
  if (!r) return false;
  r->SetValue(kDataSeqRegIDField, IntToStr(TTABS_GetTempTabID(aDesc)));
  r->SetValue(kDataSeqRegNameField, aName);
  return true;
}

// The name decides: if it is registered already, the result is true and aDesc is ignored, even if
// it stands for another id.
bool TSClass_StavixObject::DATASEQ_CheckRegister(const String& aDesc, const String& aName) {
  return DATASEQ_IsRegistered(aName) || DATASEQ_Register(aDesc, aName);
}

String TSClass_StavixObject::DATASEQ_GetFirstName() const {
  TSClass_Table* reg = DATASEQ_RegisterTable();
  return reg && reg->RecordCount() > 0 ? reg->GetRecord(0)->GetValue(kDataSeqRegNameField) : String();
}

// The first register record of that name decides. Null can mean an unknown name or a registered
// one whose table does not exist yet; DATASEQ_TableNeeded tells the two apart.
TSClass_Table* TSClass_StavixObject::DATASEQ_FindTableByName(const String& aSondiName) const {
  if (Ext_Str::Trim(aSondiName).empty()) return nullptr;
  TSClass_Table* reg = DATASEQ_RegisterTable();
  if (!reg) return nullptr;
  for (int i = 0; i < reg->RecordCount(); ++i) {
    const TSClass_Record* r = reg->GetRecord(i);
    if (SameText(r->GetValue(kDataSeqRegNameField), aSondiName)) return DATASEQ_GetTable(r->GetValueInt(kDataSeqRegIDField));
  }
  return nullptr;
}

// altDesc selects the sequence and altName is the name it receives. Register record and run-time
// table both store the name, so both are changed; id and descriptor stay.
void TSClass_StavixObject::DATASEQ_RenameSndTable(const String& altDesc, const String& altName) {
  if (TSClass_Record* r = DATASEQ_ReturnSndRegRecord(altDesc)) {
    r->SetValue(kDataSeqRegNameField, altName);
    r->SetRecordState(TRecordState::trst_update);
  }
  if (TSClass_Table* t = DATASEQ_GetTable(altDesc)) t->TableStructure()->Description()->SetDisplayNameCLDefault(altName);
}

// Removes the first register record with the id and empties the run-time tables of that id. The
// tables themselves stay in the collection, so DATASEQ_CreateDataTable can meet them again.
void TSClass_StavixObject::DATASEQ_DeleteSndTable(const String& altDesc) {
  const int32_t id = TTABS_GetTempTabID(altDesc);
  if (TSClass_Table* reg = DATASEQ_RegisterTable())
    for (int i = 0; i < reg->RecordCount(); ++i)
      if (reg->GetRecord(i)->GetValueInt(kDataSeqRegIDField) == id) {
        reg->DeleteRecord(i);
        break;
      }
  if (TSClass_Tables* set = CategorieTables[1].get())
    for (int i = 0; i < set->Count(); ++i)
      if (TTABS_GetTempTabID(set->Table(i)->Descriptor()) == id) set->Table(i)->TableData()->ClearRecords();
}

// Sequences without a run-time table count as empty and lose their register record, so the data
// must be loaded before this is called.
void TSClass_StavixObject::DATASEQ_DeleteEmptySndTables() {
  TSClass_Table* reg = DATASEQ_RegisterTable();
  if (!reg) return;
  int i = 0;
  while (i < reg->RecordCount()) {
    const int32_t id = reg->GetRecord(i)->GetValueInt(kDataSeqRegIDField);
    TSClass_Table* t = DATASEQ_GetTable(id);
    bool empty = !t || t->RecordCount() == 0;
    // A single record with neither depth nor value is treated as empty. A depth alone keeps the
    // sequence, and so do two or more records, whatever they contain.
    if (t && t->RecordCount() == 1) {
      const TSClass_Record* r = t->GetRecord(0);
      empty = r->GetValue(kDataSeqDepthField).empty() && r->GetValue(kDataSeqValueField).empty();
    }
    if (!empty) {
      ++i;
      continue;
    }
    // the record itself is removed, not the first one a descriptor names:
    // an id no descriptor can carry (negative, above 9999) names none, and
    // the same position would be visited for ever
    reg->DeleteRecord(i);  // the same position again
    if (TSClass_Tables* set = CategorieTables[1].get())
      for (int k = 0; k < set->Count(); ++k)
        if (TTABS_GetTempTabID(set->Table(k)->Descriptor()) == id) set->Table(k)->TableData()->ClearRecords();
  }
}

// Register and value table are emptied before the rebuild, so the new set has nothing to take
// over. DataSeqDataLoaded is left alone: after an earlier load, the removed values are not read
// back by DATASEQ_CheckLoadData.
void TSClass_StavixObject::DATASEQ_RemoveAll() {
  if (TSClass_Table* reg = DATASEQ_RegisterTable()) reg->TableData()->ClearRecords();
  if (TSClass_Table* values = DATASEQ_ValuesTable()) values->TableData()->ClearRecords();
  TTABS_CreateTempTableSet(10, 11, 2, CategorieTables[1]);
  DATASEQ_NameTables();
}

// Prefers a record that has a value: with depth 2 stored first blank and then with value 5, asking
// for 2 returns the second. If no record at that depth has a value, the last of them is returned,
// and null if the depth does not occur.
TSClass_Record* TSClass_StavixObject::DATASEQ_GetRecordByLG(const TSClass_Table& table, double lg) {
  TSClass_Record* last = nullptr;
  for (int i = 0; i < table.RecordCount(); ++i) {
    TSClass_Record* r = table.GetRecord(i);
    bool ok = false;
    const double depth = r->GetValueReal(kDataSeqDepthField, ok);
    // The depths are compared exactly, without tolerance; a depth that is not a number is passed
    // over.
    if (!ok || depth != lg) continue;
    if (!r->GetValue(kDataSeqValueField).empty()) return r;
    last = r;
  }
  return last;
}

// Takes the highest registered id plus one and leaves gaps unused: ids 3 and 7 give 8, an empty
// register gives 1.
String TSClass_StavixObject::DATASEQ_ReturnFreeSndDesc() const {
  int32_t maxID = 0;
  if (TSClass_Table* reg = DATASEQ_RegisterTable())
    for (int i = 0; i < reg->RecordCount(); ++i) maxID = std::max(maxID, reg->GetRecord(i)->GetValueInt(kDataSeqRegIDField));
  return TTABS_GetTempTabDesc(kSndPrefix, maxID + 1);
}

void TSClass_StavixObject::DATASEQ_UpdatedTempTables() { TTABS_UpdateTempTables(11, CategorieTables[1]); }

TSClass_Table* TSClass_StavixObject::DATASEQ_GetTable(const String& tabDesc) const {
  return DATASEQ_GetTable(TTABS_GetTempTabID(tabDesc));
}

TSClass_Table* TSClass_StavixObject::DATASEQ_GetTable(int32_t id) const {
  return TTABS_FindTempTable(CategorieTables[1].get(), id);
}

// Registers the sequence and returns an empty table for it, or null if a structure is missing or
// registering fails. The name is not tested for duplicates here.
TSClass_Table* TSClass_StavixObject::DATASEQ_CreateDataTable(const String& aDesc, const String& aName) {
  TSClass_TableStructure* values = DataSeqStructureByType(*this, 11);
  if (!values || !DATASEQ_Register(aDesc, aName)) return nullptr;
  // A table of this id may be left over from DATASEQ_DeleteSndTable, which empties without
  // removing; using it again avoids two tables with one id.
  if (TSClass_Table* t = DATASEQ_GetTable(aDesc)) {
    t->TableData()->ClearRecords();
    return t;
  }
  return AddSequenceTable(*this, *values, aDesc, aName);
}

TSClass_Table* TSClass_StavixObject::DATASEQ_CreateNew(const String& aName) {
  // Tested before a descriptor is chosen, so a name already in use throws without changing the
  // register.
  if (DATASEQ_IsRegistered(aName)) throw EStavixError::CreateResFmt(2081, {aName});
  return DATASEQ_CreateDataTable(DATASEQ_ReturnFreeSndDesc(), aName);
}

TSClass_Table* TSClass_StavixObject::DATASEQ_TableNeeded(const String& sndName) {
  if (TSClass_Table* t = DATASEQ_FindTableByName(sndName)) return t;
  // registered, but without a table yet (not loaded): the table is made for its id
  if (TSClass_Table* reg = DATASEQ_RegisterTable())
    for (int i = 0; i < reg->RecordCount(); ++i)
      if (SameText(reg->GetRecord(i)->GetValue(kDataSeqRegNameField), sndName)) {
        TSClass_TableStructure* values = DataSeqStructureByType(*this, 11);
        if (!values) return nullptr;
        const int32_t id = reg->GetRecord(i)->GetValueInt(kDataSeqRegIDField);
        // The registered id is used again, so the sequence gets its table without a second
        // register record.
        return AddSequenceTable(*this, *values, TTABS_GetTempTabDesc(kSndPrefix, id), sndName);
      }
  // The name is unknown here, so it is registered under a free id and gets an empty table.
  return DATASEQ_CreateDataTable(DATASEQ_ReturnFreeSndDesc(), sndName);
}

TSClass_Record* TSClass_StavixObject::DATASEQ_ReturnSndRegRecord(const String& tabDesc) const {
  TSClass_Table* reg = DATASEQ_RegisterTable();
  if (!reg) return nullptr;
  const int32_t id = TTABS_GetTempTabID(tabDesc);
  for (int i = 0; i < reg->RecordCount(); ++i)
    if (reg->GetRecord(i)->GetValueInt(kDataSeqRegIDField) == id) return reg->GetRecord(i);
  return nullptr;
}

// The field is looked up by name because its position is not fixed here. A missing structure,
// field or register record each give an empty text.
String TSClass_StavixObject::DATASEQ_GetUniplotParamDescription(const String& sndDesc) const {
  TSClass_TableStructure* s = DataSeqStructureByType(*this, 10);
  if (!s) return String();
  const int field = s->FieldDefs()->FindFieldIndex(u"PARDESC");
  if (field < 0) return String();
  const TSClass_Record* r = DATASEQ_ReturnSndRegRecord(sndDesc);
  return r ? r->GetValue(field) : String();
}

// Returns the trimmed text behind the mark, wherever the mark stands: "TolvanDepthName: Level"
// gives "Level". Without the mark the result is empty.
String TSClass_StavixObject::DATASEQ_GetUniplotParamDescriptionHeader(const String& sndDesc) const {
  const String d = DATASEQ_GetUniplotParamDescription(sndDesc);
  const size_t at = d.find(kTolvanDepthName);
  if (at == String::npos) return String();
  return Ext_Str::Trim(StringView(d).substr(at + String(kTolvanDepthName).size()));
}

// Counterpart of the header: a description starting with the mark gives an empty text, another one
// is returned whole.
String TSClass_StavixObject::DATASEQ_GetUniplotParamDescriptionStatusLine(const String& sndDesc) const {
  const String d = DATASEQ_GetUniplotParamDescription(sndDesc);
  return StringView(d).substr(0, String(kTolvanDepthName).size()) == kTolvanDepthName ? String() : d;
}

String TSClass_StavixObject::DATASEQ_SetUniplotParamDescription(const String& sndDesc, const String& description) {
  TSClass_TableStructure* s = DataSeqStructureByType(*this, 10);
  if (!s) return String();
  const int field = s->FieldDefs()->FindFieldIndex(u"PARDESC");
  if (field < 0) return String();
  if (TSClass_Record* r = DATASEQ_ReturnSndRegRecord(sndDesc)) r->SetValue(field, description);
  return String();
}

String TSClass_StavixObject::DATASEQ_GetNamesDictionary() const {
  TSClass_TableStructure* s = DataSeqStructureByType(*this, 10);
  if (!s) return String();
  return s->FieldDefs()->GetFieldDictionaryDesc(StringView(u"SNDNAME"));
}

}  // namespace stavix
