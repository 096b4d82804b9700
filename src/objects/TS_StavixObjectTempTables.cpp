// Temporary tables and table versions of the location object: the flat
// detail tables split into sub-tables by category, register record or
// version, merged back after editing; layer, pumping-test and well-design
// versions.
#include <algorithm>
#include <array>

#include "core/Ext_Str.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

namespace {

// The category-table position of a detail or register table type, -1 for others.
int PositionOfDetailType(int subType) {
  // Besides naming the slot, this result tells TTABS_UpdateTempTables whether a table type is
  // split at all; -1 makes it return early.
  switch (subType) {
    case 6: return 0;
    case 11: return 1;
    case 19: return 2;
    case 23: return 3;
    default: return -1;
  }
}

// The register type paired with each detail type above: 10 leads to 11, 18 to 19 and 22 to 23,
// while 6 stands for itself. Both switches must give a pair the same position, since it is the
// index into CategorieTables.
int PositionOfMainType(int mainType) {
  switch (mainType) {
    case 6: return 0;
    case 10: return 1;
    case 18: return 2;
    case 22: return 3;
    default: return -1;
  }
}

// Each prefix has to be exactly four characters long, because TTABS_GetTempTabID reads the number
// from the fifth character on.
const char16_t* PrefixOfDetailType(int subType) {
  switch (subType) {
    case 6: return u"ABRT";
    case 11: return u"SOND";
    case 19: return u"SV_V";
    case 23: return u"HNMT";
    default: return nullptr;
  }
}

// The split field of the detail records.
int SplitFieldOfDetailType(int subType) { return subType == 6 ? 3 : 2; }

// The well-version pairs: version type, base type, base descriptor.
struct TWellVersionPair {
  // The version table holds the rows of all versions with the version number in field 2; the base
  // table holds the same fields without that one.
  int VersionType;
  int BaseType;
  const char16_t* BaseDescriptor;
};
// The first pair is the title table, which is treated differently from the others: its rows are
// copied for every version, not just the chosen one.
constexpr std::array<TWellVersionPair, 7> kWellVersionPairs{{{26, 3, u"$%ABST"},
                                                              {27, 4, u"$%ABBL"},
                                                              {28, 5, u"$%ABVF"},
                                                              {29, 6, u"$%ABRT"},
                                                              {30, 7, u"$%ABSE"},
                                                              {31, 8, u"$%ABFI"},
                                                              {32, 15, u"$%ABSP"}}};

bool IsWellBaseType(int type) {
  return std::any_of(kWellVersionPairs.begin(), kWellVersionPairs.end(),
                     [type](const TWellVersionPair& p) { return p.BaseType == type; });
}

// Only these three kinds have a title table with one row per version; -1 makes TTABS_GetTITDesc
// fail for the rest.
int TitleTypeOf(TVersionTableType k) {
  switch (k) {
    case TVersionTableType::vttps_Layer: return 18;
    case TVersionTableType::vttps_Pumping: return 22;
    case TVersionTableType::vttps_WellDesign: return 26;
    default: return -1;
  }
}

StavixPtr<TSClass_Tables> NewTables() { return TS_Stavix::CreateRoot<TSClass_Tables>(); }

// A copy of the record's values without field 2: later values move one
// index down.
void CopyWithoutVersionField(const TSClass_Record& source, TSClass_Record& dest) {
  for (const TMEMClass_RecordValue* v : source.MEMValues()) {
    if (v->FieldIndex == 2) continue;
    dest.AddValue(v->FieldIndex > 2 ? v->FieldIndex - 1 : v->FieldIndex, v->Value, v->MesValExt.get());
  }
}

}  // namespace

// ---------------------------------------------------------------- helpers of this file

namespace {

TSClass_TableStructure* StructureOfType(const TSClass_StavixObject& o, int type) {
  return o.ObjectTypeDefinitions()->TableStructureByType(type, false);
}

TSClass_Table* TableOfType(const TSClass_StavixObject& o, int type) {
  TSClass_TableStructure* s = StructureOfType(o, type);
  return s ? o.TABLES_FindTable(s->Description()->Tab_Desc()) : nullptr;
}

// Copies the structure only, no records. The descriptor is set after AssignClass so that the copy
// ends up with its own name and not that of the source. The collection owns the new table.
TSClass_Table* AddTableCopy(TSClass_Tables& tables, const TSClass_TableStructure& source, const String& descriptor) {
  auto* t = static_cast<TSClass_Table*>(tables.AddClassToCollection(TSClass_Table::StaticClassInfo()));
  t->TableStructure()->AssignClass(&source);
  t->TableStructure()->Description()->SetTab_Desc(descriptor);
  return t;
}

}  // namespace

// ---------------------------------------------------------------- temporary tables

int32_t TSClass_StavixObject::TTABS_GetTempTabID(const String& descriptor) {
  // characters 5 to 8, as far as the descriptor reaches ("SV_V12" is 12)
  const StringView digits = descriptor.size() > 4 ? StringView(descriptor).substr(4, 4) : StringView();
  // A descriptor of four characters or fewer, or one with a non-digit in this range, is not a
  // temporary table and gives -1; "ABRT0003" gives 3.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) return -1;
  return Ext_Str::TextToInt(digits);
}

// The inverse of TTABS_GetTempTabID: "SV_V" and 12 give "SV_V0012". As only four digits are read
// back, the round trip holds for ids from 0 to 9999.
String TSClass_StavixObject::TTABS_GetTempTabDesc(const String& prefix, int32_t id) {
  return prefix + Ext_Str::IntToStrZeroPad(id, 4);
}

// Compares the parsed number and ignores the prefix, so a set should hold tables of one detail
// type only. The first match wins, and a missing set gives null.
TSClass_Table* TSClass_StavixObject::TTABS_FindTempTable(const TSClass_Tables* tTabs, int32_t id) {
  if (!tTabs) return nullptr;
  for (int i = 0; i < tTabs->Count(); ++i)
    if (TTABS_GetTempTabID(tTabs->Table(i)->Descriptor()) == id) return tTabs->Table(i);
  return nullptr;
}

TSClass_Table* TSClass_StavixObject::TTABS_FindTempTable(const TSClass_Tables* tTabs, const String& descriptor) {
  return TTABS_FindTempTable(tTabs, TTABS_GetTempTabID(descriptor));
}

// Collects the ids that need a sub-table and leaves the building to TTABS_CreateTempTables. The
// split field counts only for the register types; the call for type 6 passes -1.
void TSClass_StavixObject::TTABS_CreateTempTableSet(int mainTableType, int subTableType, int splitID,
                                                    StavixPtr<TSClass_Tables>& tTabs) {
  std::vector<int32_t> ids;
  // Type 6 has a fixed set of nine sub-tables, present even when no row belongs to them.
  if (mainTableType == 6) {
    for (int32_t i = 1; i <= 9; ++i) ids.push_back(i);
  } else if (mainTableType == 10 || mainTableType == 18 || mainTableType == 22) {
    // Without a register table the id list stays empty, and the resulting set has no sub-tables.
    if (TSClass_Table* main = TableOfType(*this, mainTableType))
      for (int i = 0; i < main->RecordCount(); ++i) {
        const String v = main->GetRecord(i)->GetValue(splitID);
        if (!v.empty()) ids.push_back(Ext_Str::TextToInt(v));
      }
    // std::unique removes only neighbouring duplicates, so the sort must come first: 3, 1, 3
    // becomes 1, 3, 3 and then 1, 3. It also puts the sub-tables in ascending order.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  }
  TTABS_CreateTempTables(subTableType, ids, tTabs);
}

// Builds one sub-table per id and fills it with copies of the flat rows. The flat table is left as
// it is until TTABS_UpdateTempTables merges the set back.
void TSClass_StavixObject::TTABS_CreateTempTables(int subTableType, const std::vector<int32_t>& listOfIds,
                                                  StavixPtr<TSClass_Tables>& tTabs) {
  TSClass_TableStructure* source = StructureOfType(*this, subTableType);
  const char16_t* prefix = PrefixOfDetailType(subTableType);
  // Leaving here keeps the caller's present set untouched.
  if (!source || !prefix) return;
  // The former set is replaced, so table pointers taken from it must not be used afterwards.
  tTabs = NewTables();
  for (int32_t id : listOfIds) AddTableCopy(*tTabs, *source, TTABS_GetTempTabDesc(prefix, id));
  if (TSClass_Table* flat = TABLES_FindTable(source->Description()->Tab_Desc())) {
    const int split = SplitFieldOfDetailType(subTableType);
    for (int i = 0; i < flat->RecordCount(); ++i) {
      const TSClass_Record* r = flat->GetRecord(i);
      const String v = r->GetValue(split);
      // A row without a split value belongs to sub-table 1. TTABS_UpdateTempTables applies the
      // same rule when it clears the flat table; if the two differed, rows would be doubled or
      // lost.
      const int32_t id = v.empty() ? 1 : Ext_Str::TextToInt(v);
      // Rows whose id has no sub-table are passed over and exist in the flat table only.
      if (TSClass_Table* t = TTABS_FindTempTable(tTabs.get(), id)) t->AddRecord(*r);
    }
  }
  // Records the ids present at this moment. The merge uses the list to tell rows that came from
  // the flat table from rows added while editing.
  for (int i = 0; i < tTabs->Count(); ++i) tTabs->Table(i)->TableData()->RecordIDs_Create();
}

// Row 0 can't match in the full version, where rows count from 1, so no record is remembered.
void TSClass_StavixObject::TTABS_UpdateTempTables(int spezTabType, StavixPtr<TSClass_Tables>& theTTabs) {
  int32_t ignored = -1;
  TTABS_UpdateTempTables(spezTabType, theTTabs, 0, 0, ignored);
}

// Merges the edited sub-tables into the flat table and then splits them anew, so theTTabs holds
// different tables on return. actInvRecId receives the record id of the row given by sub-table
// number and 1-based row, or -1 if there is no such row.
void TSClass_StavixObject::TTABS_UpdateTempTables(int spezTabType, StavixPtr<TSClass_Tables>& theTTabs,
                                                  int32_t actEditTabNo, int32_t actEditTabRow,
                                                  int32_t& actInvRecId) {
  TSClass_TableStructure* s = StructureOfType(*this, spezTabType);
  if (!s || PositionOfDetailType(spezTabType) < 0) return;
  const int split = SplitFieldOfDetailType(spezTabType);
  const String desc = s->Description()->Tab_Desc();
  TSClass_Table* flat = TABLES_FindTable(desc);
  // A missing flat table is created only if some sub-table has a record to store; otherwise the
  // call ends with the set unchanged.
  if (!flat) {
    bool any = false;
    for (int i = 0; theTTabs && i < theTTabs->Count(); ++i) any = any || theTTabs->Table(i)->RecordCount() > 0;
    if (!any) return;
    flat = TABLES_TableNeeded(desc);
    if (!flat) return;
  }
  // Rows whose id has no temporary table (a category beyond the set) are
  // not shown in any sub-table; they stay in the flat table as they are.
  for (int i = flat->RecordCount() - 1; i >= 0; --i) {
    // Running backwards keeps the indices of the rows still to be checked valid after a deletion.
    const String v = flat->GetRecord(i)->GetValue(split);
    // The sub-tables hold the current copies of these rows, so the flat ones go first. A row
    // deleted in its sub-table disappears this way, since nothing brings it back.
    if (TTABS_FindTempTable(theTTabs.get(), v.empty() ? 1 : Ext_Str::TextToInt(v))) flat->DeleteRecord(i);
  }
  actInvRecId = -1;
  TSClass_Record* remembered = nullptr;
  if (theTTabs) {
    // existing records first, with their record ids
    for (int t = 0; t < theTTabs->Count(); ++t) {
      TSClass_Table* temp = theTTabs->Table(t);
      const int32_t id = TTABS_GetTempTabID(temp->Descriptor());
      TSClass_TableData* data = temp->TableData();
      // Moving a record out closes the gap, so i advances only when the record stays, while row
      // counts on. If row 1 was moved, row 2 is found at i = 0 and still compares as 2.
      for (int i = 0, row = 1; i < data->Count(); ++row) {
        TSClass_Record* r = data->Record(i);
        // The record is remembered rather than its id, because a new record gets its final id only
        // in the second pass.
        if (actEditTabNo == id && row == actEditTabRow) remembered = r;
        // The sub-table decides the category: a row entered in "ABRT0003" gets 3, whatever stood
        // there before, and a row from sub-table 1 with an empty field now gets an explicit 1.
        r->SetValue(split, IntToStr(id));
        // A listed id marks a row that existed at the last split; it moves with its id. The others
        // wait for the second pass.
        if (data->RecordIDs_RecordIdInList(r->RecordID))
          flat->TableData()->MoveCollectionItemFrom(*data, i);
        else
          ++i;
      }
    }
    // Starts above the greatest id now in the flat table, which is why the existing rows had to
    // move first: with ids 4 and 9 the first new record gets 10. An empty table starts at 1.
    int32_t nextID = 1;
    for (int i = 0; i < flat->RecordCount(); ++i) nextID = std::max(nextID, flat->GetRecord(i)->RecordID + 1);
    // then the new records, numbered on
    for (int t = 0; t < theTTabs->Count(); ++t) {
      TSClass_TableData* data = theTTabs->Table(t)->TableData();
      // Each move shortens the sub-table, so index 0 is the next record until none is left.
      while (data->Count() > 0) {
        data->Record(0)->RecordID = nextID++;
        flat->TableData()->MoveCollectionItemFrom(*data, 0);
      }
    }
  }
  if (remembered) actInvRecId = remembered->RecordID;
  // filter pipes get their inventory ids and filter records before the
  // pipe strings are split again; with well versions the version tables
  // hold the ids and the check runs there when the version is written back
  if (spezTabType == 6 && !TABLES_HasWellVersions()) WELL_CheckINVIDs(desc, ProjectID());
  TSClass_TableStructure* fs = flat->TableStructure();
  // The first letter of the field's type tells the sort how to compare; a missing field or an
  // empty type counts as u'C'.
  auto typeLetter = [fs](int field) {
    TSClass_FieldDef* fd = field >= 0 && field < fs->FieldDefs()->Count() ? fs->FieldDefs()->Field(field) : nullptr;
    const String c = fd ? fd->Field_TypeC() : String(u"C");
    return c.empty() ? u'C' : c[0];
  };
  // The merge has emptied the sub-tables, so they are rebuilt here. Sorting comes before the split
  // because the rows are copied in flat order and each sub-table inherits it. Type 6 keeps the
  // order of the merge.
  switch (spezTabType) {
    case 6:
      TTABS_CreateTempTableSet(6, 6, -1, theTTabs);
      break;
    case 11:
      flat->SortByField(3, typeLetter(3));
      TTABS_CreateTempTableSet(10, 11, 2, theTTabs);
      break;
    case 19:
      flat->SortByField(fs->GetDepthToFldNr(), fs->GetDepthLayerCntFld(), false);
      TTABS_CreateTempTableSet(18, 19, 2, theTTabs);
      break;
    case 23:
      flat->SortByField(3, typeLetter(3));
      TTABS_CreateTempTableSet(22, 23, 2, theTTabs);
      break;
    default:
      break;
  }
}

// Returns null for a type without a position, for a set not yet created and for an id without a
// sub-table.
TSClass_Table* TSClass_StavixObject::TTABS_GetDetailTab(int tabType, int32_t anID) const {
  const int pos = PositionOfMainType(tabType);
  return pos < 0 ? nullptr : TTABS_FindTempTable(CategorieTables[size_t(pos)].get(), anID);
}

TSClass_Table* TSClass_StavixObject::TTABS_GetDetailTabByRegisterRecord(int tabType,
                                                                       const TSClass_Record& regDS) const {
  const bool keyed = tabType == 10 || tabType == 18 || tabType == 22;
  // For the keyed types field 2 of the register record is the sub-table number. Type 6 has no such
  // key, and id 0 matches none of its tables 1 to 9.
  return TTABS_GetDetailTab(tabType, keyed ? regDS.GetValueInt(2) : 0);
}

// Types other than 18 and 22 are reported as not empty without looking at the record.
bool TSClass_StavixObject::TTABS_RegisterRecordEmpty(int tabType, const TSClass_Table& regTab,
                                                     const TSClass_Record* regDS) const {
  return (tabType == 18 || tabType == 22) && regTab.RecordEmpty(regDS);
}

bool TSClass_StavixObject::TTABS_DetailTabEmpty(int tabType, const TSClass_Record& regDS) const {
  // As long as the data of type 10 is not loaded, a missing sub-table proves nothing, so the
  // answer is "not empty".
  if (tabType == 10 && !DataSeqDataLoaded) return false;
  TSClass_Table* t = TTABS_GetDetailTabByRegisterRecord(tabType, regDS);
  // A single blank record counts as empty, as does a missing table.
  return !t || t->RecordCount() == 0 || (t->RecordCount() == 1 && t->RecordEmpty(0));
}

// ---------------------------------------------------------------- versions

bool TSClass_StavixObject::TTABS_GetTITDesc(TVersionTableType sType, String& theTitDesc, int32_t& vIntFld,
                                            String& detailTabDesc) const {
  // All outputs are reset first, so a kind without versions returns with empty descriptors and
  // field -1. For well designs the detail descriptor stays empty, as their details lie in several
  // tables.
  theTitDesc.clear();
  detailTabDesc.clear();
  vIntFld = -1;
  const int title = TitleTypeOf(sType);
  if (title < 0) return false;
  vIntFld = 2;
  TSClass_ObjectTypeDefinitions* d = ObjectTypeDefinitions();
  theTitDesc = d->TableStructureDescByType(title, false);
  if (sType == TVersionTableType::vttps_Layer) detailTabDesc = d->TableStructureDescByType(19, false);
  if (sType == TVersionTableType::vttps_Pumping) detailTabDesc = d->TableStructureDescByType(23, false);
  // False also if the object type has no title table; vIntFld is 2 by then.
  return !theTitDesc.empty();
}

// Goes by the table type in the structure, not by the descriptor text; a descriptor without a
// structure gives vttps_NotDefined.
TVersionTableType TSClass_StavixObject::TTABS_GetVersionTableType(const String& tableDescriptor) const {
  TSClass_TableStructure* s = ObjectTypeDefinitions()->TableStructureByDescriptor(tableDescriptor);
  switch (s ? s->Description()->Tab_Type() : -1) {
    case 18: return TVersionTableType::vttps_Layer;
    case 22: return TVersionTableType::vttps_Pumping;
    case 26: return TVersionTableType::vttps_WellDesign;
    default: return TVersionTableType::vttps_NotDefined;
  }
}

int32_t TSClass_StavixObject::TTABS_GetVersionFieldIndex(TVersionTableType versionTableType) const {
  String tit, det;
  int32_t fld = -1;
  TTABS_GetTITDesc(versionTableType, tit, fld, det);
  return fld;
}

// Returns 0 for a table that is not a title table, so 0 alone does not prove that the record
// carries a version.
int32_t TSClass_StavixObject::TTABS_GetRecordVersion(const String& tableDescriptor,
                                                     const TSClass_Record& gRecord) const {
  const int32_t fld = TTABS_GetVersionFieldIndex(TTABS_GetVersionTableType(tableDescriptor));
  return fld < 0 ? 0 : gRecord.GetValueInt(fld);
}

// sep3IntGrpFld depends on the structure only and may be set even when no record of that version
// is found and null is returned.
TSClass_Record* TSClass_StavixObject::TTABS_GetGenRecordByVersion(TVersionTableType sType, int32_t intV,
                                                                  int32_t& sep3IntGrpFld) const {
  sep3IntGrpFld = -1;
  String tit, det;
  int32_t fld = -1;
  if (!TTABS_GetTITDesc(sType, tit, fld, det)) return nullptr;
  if (TSClass_TableStructure* s = ObjectTypeDefinitions()->TableStructureByDescriptor(tit))
    sep3IntGrpFld = s->FieldDefs()->FindFieldIndex(u"INTGRUPPE");
  TSClass_Table* t = TABLES_FindTable(tit);
  for (int i = 0; t && i < t->RecordCount(); ++i)
    if (t->GetRecord(i)->GetValueInt(fld) == intV) return t->GetRecord(i);
  return nullptr;
}

TSClass_Record* TSClass_StavixObject::TTABS_GetGenRecordByVersion(TVersionTableType sType, int32_t intV) const {
  int32_t ignored;
  return TTABS_GetGenRecordByVersion(sType, intV, ignored);
}

// The first version is the one in the first title row, not the lowest number. No title row gives
// -1.
int32_t TSClass_StavixObject::TTABS_GetFirstVersion(TVersionTableType sType) const {
  String tit, det;
  int32_t fld = -1;
  if (!TTABS_GetTITDesc(sType, tit, fld, det)) return -1;
  TSClass_Table* t = TABLES_FindTable(tit);
  return t && t->RecordCount() > 0 ? t->GetRecord(0)->GetValueInt(fld) : -1;
}

// Takes the greatest number plus one and does not fill gaps: versions 1, 2 and 5 give 6. A title
// table without rows gives 1, a missing one -1.
int32_t TSClass_StavixObject::TTABS_GetNewVersionNumber(TVersionTableType sType) const {
  String tit, det;
  int32_t fld = -1;
  if (!TTABS_GetTITDesc(sType, tit, fld, det)) return -1;
  TSClass_Table* t = TABLES_FindTable(tit);
  if (!t) return -1;
  int32_t greatest = 0;
  for (int i = 0; i < t->RecordCount(); ++i) greatest = std::max(greatest, t->GetRecord(i)->GetValueInt(fld));
  return greatest + 1;
}

TSClass_Table* TSClass_StavixObject::TTABS_CreateNewVersion(TVersionTableType sType, int32_t intV, int32_t& titDSNr) {
  String tit, dat;
  return TTABS_CreateNewVersion(sType, intV, tit, dat, titDSNr);
}

// Finds or creates: an existing title row or version table of this number is reused, so a repeated
// call adds no second one. titDSNr returns the index of the title row, and datDesc the name of the
// version's sub-table for layers and pumping tests.
TSClass_Table* TSClass_StavixObject::TTABS_CreateNewVersion(TVersionTableType sType, int32_t intV, String& titDesc,
                                                            String& datDesc, int32_t& titDSNr) {
  int32_t fld = -1;
  if (!TTABS_GetTITDesc(sType, titDesc, fld, datDesc)) return nullptr;
  TSClass_Table* title = TABLES_TableNeeded(titDesc);
  if (!title) return nullptr;
  titDSNr = -1;
  for (int i = 0; i < title->RecordCount() && titDSNr < 0; ++i)
    if (title->GetRecord(i)->GetValueInt(fld) == intV) titDSNr = i;
  // Start values are written for a new title row only; a row found above keeps its contents.
  if (titDSNr < 0) {
    TSClass_Record* r = title->AppendObjectRecord(true);
    r->SetValue(fld, IntToStr(intV));
    titDSNr = title->RecordCount() - 1;
    if (SameText(titDesc, u"S3SCHTIT")) {
      if (intV != 0) {
        r->SetValue(13, u"2");
      } else {
        r->SetValue(11, u"ERST");
        r->SetValue(13, u"1");
      }
      r->SetValue(12, u"0");
    }
    if (SameText(titDesc, u"LGR2SVST")) {
      r->SetValue(8, Ext_Str::DateToDMYStr(Ext_Str::NowDateTime()));
      r->SetValue(7, DatabaseUserName());
    }
  }
  // Must be saved here, because the lambda overwrites datDesc with the sub-table's name while the
  // structure lookup still needs the original descriptor.
  const String detailStructure = datDesc;
  auto versionTable = [&](size_t position, const char16_t* prefix) -> TSClass_Table* {
    datDesc = TTABS_GetTempTabDesc(prefix, intV);
    if (TSClass_Table* t = TTABS_FindTempTable(CategorieTables[position].get(), intV)) return t;
    // The first version of a location may come before any split, so the set is created on demand.
    // The positions passed below must agree with PositionOfMainType.
    if (!CategorieTables[position]) CategorieTables[position] = NewTables();
    return TTABS_CreateNewVersionTable(*CategorieTables[position], detailStructure, datDesc);
  };
  switch (sType) {
    case TVersionTableType::vttps_Layer: return versionTable(2, u"SV_V");
    case TVersionTableType::vttps_Pumping: return versionTable(3, u"HNMT");
    case TVersionTableType::vttps_WellDesign:
      // Well designs have no sub-table per version. The chosen version is copied into the base
      // tables instead, and the base title table is returned.
      TTABS_PrepareWELLVersion(intV);
      return TABLES_FindTable(u"$%ABST");
    default: return nullptr;
  }
}

TSClass_Table* TSClass_StavixObject::TTABS_CreateNewVersionTable(TSClass_Tables& theTTabs, const String& strDesc,
                                                                 const String& tabDesc) {
  TSClass_TableStructure* s = ObjectTypeDefinitions()->TableStructureByDescriptor(strDesc);
  return s ? AddTableCopy(theTTabs, *s, tabDesc) : nullptr;
}

// Returns the first remaining version as the one to go on with, or -1 if none is left. For well
// designs only the title row is removed here and the result is -1.
int32_t TSClass_StavixObject::TTABS_DeleteVersion(TVersionTableType sType, int32_t intV) {
  String tit, det;
  int32_t fld = -1;
  if (!TTABS_GetTITDesc(sType, tit, fld, det)) return -1;
  TSClass_Table* title = TABLES_FindTable(tit);
  if (!title) return -1;
  for (int i = 0; i < title->RecordCount(); ++i)
    if (title->GetRecord(i)->GetValueInt(fld) == intV) {
      // The title row must go before the update below, which rebuilds the sub-tables from the
      // title rows; a row still present would bring the version back as an empty table.
      title->DeleteRecord(i);
      break;
    }
  size_t position;
  int detailType;
  if (sType == TVersionTableType::vttps_Layer) {
    position = 2;
    detailType = 19;
  } else if (sType == TVersionTableType::vttps_Pumping) {
    position = 3;
    detailType = 23;
  } else {
    return -1;
  }
  // Only the records are cleared; the sub-table itself must stay in the set. The update deletes
  // flat rows only if their id has a sub-table, and then finds nothing to move back, so the
  // version's rows are gone.
  if (TSClass_Table* t = TTABS_FindTempTable(CategorieTables[position].get(), intV)) t->TableData()->ClearRecords();
  TTABS_UpdateTempTables(detailType, CategorieTables[position]);
  return TTABS_GetFirstVersion(sType);
}

// Delivers the descriptors and makes sure that the title table exists; the version number has no
// influence.
void TSClass_StavixObject::TTABS_FindVersionTable(TVersionTableType sType, int32_t, String& titDesc,
                                                  String& datDesc) {
  int32_t fld = -1;
  if (TTABS_GetTITDesc(sType, titDesc, fld, datDesc)) TABLES_TableNeeded(titDesc);
}

// Table type 2 takes precedence and type 19 is used only if the object type has no type 2.
// outTabDesc is filled even if the table itself does not exist and the result is false.
bool TSClass_StavixObject::TTABS_HasLayerTab(String& outTabDesc) const {
  outTabDesc = ObjectTypeDefinitions()->TableStructureDescByType(2, false);
  if (outTabDesc.empty()) outTabDesc = ObjectTypeDefinitions()->TableStructureDescByType(19, false);
  return !outTabDesc.empty() && TABLES_FindTable(outTabDesc) != nullptr;
}

// ---------------------------------------------------------------- well versions

void TSClass_StavixObject::TTABS_PrepareTempASBVersionsStructures() {
  if (!TABLES_HasWellVersions()) return;
  TSClass_ObjectTypeDefinitions* d = ObjectTypeDefinitions();
  for (const TWellVersionPair& p : kWellVersionPairs) {
    TSClass_TableStructure* version = StructureOfType(*this, p.VersionType);
    // An existing base structure is left alone, so repeated calls add nothing.
    if (!version || StructureOfType(*this, p.BaseType)) continue;
    auto* s = static_cast<TSClass_TableStructure*>(
        d->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    s->AssignClass(version);
    s->Description()->SetTab_Desc(p.BaseDescriptor);
    // AssignClass has brought along the type of the version table; without the base type
    // StructureOfType would not find the new structure.
    s->Description()->SetTab_Type(uint16_t(p.BaseType));
    s->ObjectTypeStructureChecked = true;
    // Field 2, the version number, has no place in a base table. The later fields move down by
    // one, just as CopyWithoutVersionField moves the values, so field 3 of the version table is
    // field 2 here.
    if (s->FieldDefs()->Count() > 2) {
      s->FieldDefs()->AtFree(2);
      s->FieldDefs()->RenumberFieldCnt();
    }
  }
}

// Fills a base table with the rows of one version. The version table is only read; changes return
// through TTABS_UpdateDataFromTempVersion.
void TSClass_StavixObject::TTABS_PrepareWELLTable(int32_t versionID, int sourceTabType, int destTabType) {
  TSClass_Table* source = TableOfType(*this, sourceTabType);
  if (!source || source->RecordCount() == 0) return;
  TSClass_TableStructure* ds = StructureOfType(*this, destTabType);
  if (!ds) return;
  TSClass_Table* dest = TableOfType(*this, destTabType);
  if (!dest) {
    TABLES_CreateSpezialTables(destTabType);
    dest = TableOfType(*this, destTabType);
  }
  if (!dest) return;
  // Removes the rows of the version prepared before.
  dest->TableData()->ClearRecords();
  for (int i = 0; i < source->RecordCount(); ++i) {
    const TSClass_Record* r = source->GetRecord(i);
    // Title rows are taken for all versions, detail rows for the wanted one only.
    if (sourceTabType != 26 && r->GetValueInt(2) != versionID) continue;
    TSClass_Record* n = dest->AppendRecord();
    // The id is the row's position in the version table, so it is unique but may have gaps: with
    // rows of versions 1, 2, 1, preparing version 1 gives ids 1 and 3.
    n->RecordID = i + 1;
    n->SetRecordState(r->RecordState());
    CopyWithoutVersionField(*r, *n);
    // The copy drops field 2, so a title row keeps its version number in the run-time field, from
    // where it is written back.
    if (sourceTabType == 26) n->SetValue(TTABS_GetWELLVersionFld(), r->GetValue(2));
  }
  dest->TableData()->RecordIDs_Create();
}

void TSClass_StavixObject::TTABS_PrepareWELLVersion(int32_t versionID) {
  if (!TABLES_HasWellVersions()) return;
  for (const TWellVersionPair& p : kWellVersionPairs) TTABS_PrepareWELLTable(versionID, p.VersionType, p.BaseType);
  // The pipe sub-tables are split from the base table of type 6, which the loop has just refilled.
  TTABS_CreateTempTableSet(6, 6, -1, CategorieTables[0]);
}

// The way back from TTABS_PrepareWELLTable: the rows of this version are replaced in the version
// table by those of the base table. versionID must be the version the base tables were prepared
// for, or another version's rows would be replaced.
void TSClass_StavixObject::TTABS_UpdateDataFromTempVersion(int32_t versionID, int asbActTabType) {
  if (!TABLES_HasWellVersions()) return;
  const auto pair = std::find_if(kWellVersionPairs.begin(), kWellVersionPairs.end(),
                                 [asbActTabType](const TWellVersionPair& p) { return p.BaseType == asbActTabType; });
  if (pair == kWellVersionPairs.end()) return;
  TSClass_Table* base = TableOfType(*this, asbActTabType);
  // An unchanged base table leaves its version table untouched.
  if (!base || !base->STATE_CalculateUpdated()) return;
  TSClass_TableStructure* vs = StructureOfType(*this, pair->VersionType);
  if (!vs) return;
  TSClass_Table* version = TABLES_TableNeeded(vs->Description()->Tab_Desc());
  if (!version) return;
  // The base title table holds the rows of all versions, so all are replaced; in the other tables
  // the rows of other versions stay.
  for (int i = version->RecordCount() - 1; i >= 0; --i)
    if (asbActTabType == 3 || version->GetRecord(i)->GetValueInt(2) == versionID) version->DeleteRecord(i);
  for (int i = 0; i < base->RecordCount(); ++i) {
    const TSClass_Record* r = base->GetRecord(i);
    TSClass_Record* n = version->AppendRecord();
    n->RecordID = r->RecordID;
    // the version number of a title row is run-time only and never stored
    for (const TMEMClass_RecordValue* v : r->MEMValues())
      if (v->FieldIndex != TTABS_GetWELLVersionFld())
        n->AddValue(v->FieldIndex >= 2 ? v->FieldIndex + 1 : v->FieldIndex, v->Value, v->MesValExt.get());
    n->SetValue(2, asbActTabType == 3 ? r->GetValue(TTABS_GetWELLVersionFld()) : IntToStr(versionID));
    n->SetRecordState(TRecordState::trst_update);
  }
  version->TableData()->RecordIDs.clear();
  version->TableData()->WasUpdateC = true;
  // The filter versions follow the changed pipe versions: the changed
  // filter version table is saved with the rest, the base filters are
  // reloaded and the base pipes take the inventory ids of their versions.
  if (pair->VersionType != 29 || !WELL_CheckINVIDs(version->Descriptor(), ProjectID())) return;
  if (TSClass_Table* filters = TableOfType(*this, 31)) {
    filters->TableData()->WasUpdateC = true;
    filters->TableData()->RecordIDs.clear();
  }
  // Reloads the base filters from the version table, which the check has just changed.
  TTABS_PrepareWELLTable(versionID, 31, 8);
  for (int i = 0; i < version->RecordCount(); ++i) {
    const TSClass_Record* v = version->GetRecord(i);
    if (v->GetValueInt(2) != versionID) continue;
    for (int k = 0; k < base->RecordCount(); ++k)
      if (base->GetRecord(k)->RecordID == v->RecordID) {
        // Field 3 of the version row is field 2 of the base row, because the base table lacks the
        // version number. The rows match by record id, which the version rows took over from the
        // base rows above.
        base->GetRecord(k)->SetValue(2, v->GetValue(3));
        break;
      }
  }
}

// An empty or unknown name falls back to the version in the first title row; -1 means that there
// are no well versions at all.
int32_t TSClass_StavixObject::WELL_GetVersionByName(const String& versionName) const {
  if (!TABLES_HasWellVersions()) return -1;
  TSClass_Table* t = TableOfType(*this, 26);
  if (!t || t->RecordCount() == 0) return -1;
  for (int i = 0; !versionName.empty() && i < t->RecordCount(); ++i)
    if (t->GetRecord(i)->GetValue(3) == versionName) return t->GetRecord(i)->GetValueInt(2);
  return t->GetRecord(0)->GetValueInt(2);
}

void TSClass_StavixObject::WELL_PrepareVersionByName(const String& versionName) {
  const int32_t v = WELL_GetVersionByName(versionName);
  if (v != -1) TTABS_PrepareWELLVersion(v);
}

// A given descriptor is returned unchanged; only an empty one is replaced by the name in the first
// title row.
String TSClass_StavixObject::WELL_GetVersionNameByDesc(const String& descriptor) const {
  if (!descriptor.empty()) return descriptor;
  TSClass_Table* t = TableOfType(*this, 26);
  return t && t->RecordCount() > 0 ? t->GetRecord(0)->GetValue(3) : String();
}

// Appends to the list without clearing it. A version named "A" with number 2 appears as "A [2]".
void TSClass_StavixObject::WELL_AddVersionNames(std::vector<String>& list) const {
  if (!TABLES_HasWellVersions()) return;
  TSClass_Table* t = TableOfType(*this, 26);
  for (int i = 0; t && i < t->RecordCount(); ++i)
    list.push_back(t->GetRecord(i)->GetValue(3) + u" [" + t->GetRecord(i)->GetValue(2) + u"]");
}

// Parks the base tables in slot 4 and the pipe sub-tables in slot 5, so that another version can
// be prepared in between. The tables are moved, not copied, so the location has no base tables
// until that happens or WELL_RestoreCurentVersion is called.
void TSClass_StavixObject::WELL_SaveCurentVersion() {
  if (!TABLES_HasWellVersions()) return;
  CategorieTables[4] = NewTables();
  TSClass_Tables* tables = DataTables();
  for (int i = 0; i < tables->Count();) {
    // Moving a table out brings the next one to index i, so i advances only when nothing was
    // moved.
    if (IsWellBaseType(tables->Table(i)->Tab_Type()))
      CategorieTables[4]->MoveCollectionItemFrom(*tables, i);
    else
      ++i;
  }
  CategorieTables[5] = std::move(CategorieTables[0]);
  CategorieTables[0].reset();
}

void TSClass_StavixObject::WELL_RestoreCurentVersion() {
  // An empty slot 4 means nothing was saved; going on would delete the base tables without a
  // replacement.
  if (!TABLES_HasWellVersions() || !CategorieTables[4]) return;
  TSClass_Tables* tables = DataTables();
  for (int i = tables->Count() - 1; i >= 0; --i)
    if (IsWellBaseType(tables->Table(i)->Tab_Type())) tables->AtFree(i);
  while (CategorieTables[4]->Count() > 0) tables->MoveCollectionItemFrom(*CategorieTables[4], 0);
  CategorieTables[4].reset();
  CategorieTables[0] = std::move(CategorieTables[5]);
  CategorieTables[5].reset();
}

String TSClass_StavixObject::WELL_GetStmTabDesc() const {
  return ObjectTypeDefinitions()->TableStructureDescByType(TABLES_HasWellVersions() ? 26 : 3, false);
}

String TSClass_StavixObject::WELL_GetFILTabDesc() const {
  return ObjectTypeDefinitions()->TableStructureDescByType(TABLES_HasWellVersions() ? 31 : 8, false);
}

// The caller owns the returned table, which does not belong to the location's tables. It holds the
// rows of all versions and, unlike TTABS_PrepareWELLTable, keeps their record ids. Only the values
// move down; the structure is copied with all its fields.
StavixPtr<TSClass_Table> TSClass_StavixObject::WELL_CreateFILREGTable(const TSClass_Table& sourceTable) const {
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  t->TableStructure()->AssignClass(sourceTable.TableStructure());
  for (int i = 0; i < sourceTable.RecordCount(); ++i) {
    const TSClass_Record* r = sourceTable.GetRecord(i);
    TSClass_Record* n = t->AppendRecord();
    n->RecordID = r->RecordID;
    n->SetRecordState(r->RecordState());
    CopyWithoutVersionField(*r, *n);
  }
  return t;
}

}  // namespace stavix
