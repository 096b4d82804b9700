// Keeping the well-construction tables consistent and filling them from
// other sources: filter records per filter pipe, sections added by imports,
// renumbered inventory ids, a well construction taken from another object.
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "core/Ext_Str.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

namespace {

// Null when the object type describes no table of this type, so each caller tests the result
// before using it.
TSClass_Table* DataTableOfType(const TSClass_StavixObject& o, int type) {
  TSClass_TableStructure* s = o.ObjectTypeDefinitions()->TableStructureByType(type, false);
  return s ? o.TABLES_FindTable(s->Description()->Tab_Desc()) : nullptr;
}

// The table of the type, created through the object type's descriptor of it.
TSClass_Table* DataTableOfTypeNeeded(TSClass_StavixObject& o, int type) {
  TSClass_TableStructure* s = o.ObjectTypeDefinitions()->TableStructureByType(type, false);
  return s ? o.TABLES_TableNeeded(s->Description()->Tab_Desc()) : nullptr;
}

void MarkUpdated(TSClass_Record& r) { r.SetRecordState(TRecordState::trst_update); }

// name=value lines into a map; the first line of a name wins.
std::map<String, String> NameValues(const std::vector<String>& lines) {
  std::map<String, String> m;
  for (const String& l : lines) {
    const size_t eq = l.find(u'=');
    // A line without '=' is skipped. Only the first '=' splits, so "a=b=c" gives the name "a" and
    // the value "b=c".
    if (eq == String::npos) continue;
    m.emplace(l.substr(0, eq), l.substr(eq + 1));
  }
  return m;
}

}  // namespace

// Compares field 2 of the records in the category tables with the id. All three results stay -1
// when nothing matches. The break leaves only the record loop, so with the id in several tables
// the first match of the last such table is answered.
void TSClass_StavixObject::WELL_FindInvIDInRTTabs(const String& searchInvID, int32_t& tabNo, int32_t& row,
                                                  int32_t& recID) const {
  tabNo = row = recID = -1;
  if (!CategorieTables[0]) return;
  TSClass_Tables* cats = CategorieTables[0].get();
  for (int c = 0; c < cats->Count(); ++c) {
    TSClass_Table* t = cats->Table(c);
    for (int i = 0; i < t->RecordCount(); ++i)
      if (t->GetRecord(i)->GetValue(2) == searchInvID) {
        tabNo = c;
        row = i;
        recID = t->GetRecord(i)->RecordID;
        break;
      }
  }
}

// Brings a pipe table (type 6, or 29 with versions) and its filter table (8 or 31) into step in
// three passes: ids off pipes that are no filters, a filter record with equal depths for each
// filter pipe, then removal of filter records no pipe refers to. Answers true when a record was
// changed, added or deleted, and false also for an unknown table or another type.
bool TSClass_StavixObject::WELL_CheckINVIDs(const String& rtDesc, const String& thePrjID) {
  (void)thePrjID;
  TSClass_Table* pipes = TABLES_FindTable(rtDesc);
  if (!pipes) return false;
  const int type = pipes->Tab_Type();
  if (type != 6 && type != 29) return false;
  const bool version = type == 29;
  const int filType = version ? 31 : 8;
  // In the version tables these fields sit one place further on, so the id is in field 3 instead
  // of 2 and the pipe code in field 5 instead of 4. The id field has the same number in the pipe
  // and filter tables, which is why invFld serves both.
  const int codeFld = version ? 5 : 4, invFld = version ? 3 : 2;
  const int pTop = version ? 6 : 5, pBottom = version ? 7 : 6;
  const int fTop = version ? 4 : 3, fBottom = version ? 5 : 4;
  TSClass_Table* fil = DataTableOfType(*this, filType);
  if (!fil) {
    TABLES_CreateSpezialTables(filType);
    // Looked up again because the create call is not asked for the table; if it is still absent
    // there is nothing to keep in step.
    fil = DataTableOfType(*this, filType);
  }
  if (!fil) return false;
  TSClass_DictionaryRegistration* reg = GlobalDictionaryRegistration();
  const String dic = pipes->FieldDefs()->GetFieldDictionaryDesc(codeFld);
  UsableDictionary(reg, dic);
  auto isFilter = [&](const TSClass_Record& r) {
    return reg && reg->CODEIsMeasurementPointCode(r.GetValue(codeFld), dic);
  };
  bool changed = false;
  // This pass has to come first: once the other pipes have lost their ids, the ids left in the
  // pipe table belong to filter pipes, and the last pass can judge filter records by them.
  for (int i = 0; i < pipes->RecordCount(); ++i) {
    TSClass_Record* r = pipes->GetRecord(i);
    const String inv = r->GetValue(invFld);
    if (isFilter(*r) || inv.empty()) continue;
    int at = -1;
    if (fil->FindRecordByINVID(inv, at) && at >= 0) {
      fil->DeleteRecord(at);
      changed = true;
    }
    r->SetValue(invFld, String());
    MarkUpdated(*r);
    changed = true;
  }
  for (int i = 0; i < pipes->RecordCount(); ++i) {
    TSClass_Record* r = pipes->GetRecord(i);
    if (!isFilter(*r)) continue;
    // An id already present is kept, since the filter record is found through it.
    if (r->GetValue(invFld).empty()) {
      r->SetValue(invFld, TABLES_GetNewInvID(*pipes, invFld));
      MarkUpdated(*r);
      changed = true;
    }
    const String inv = r->GetValue(invFld);
    TSClass_Record* f = fil->FindRecordByINVID(inv);
    if (!f) {
      f = fil->AppendObjectRecord(false);
      f->SetValue(invFld, inv);
      // Field 2 is copied only between version tables; in the plain tables field 2 is the id
      // itself, set just above.
      if (version) f->SetValue(2, r->GetValue(2));
      MarkUpdated(*f);
      changed = true;
    }
    // The depths are compared before they are written, so a table already in step has no record
    // marked as updated and the method can answer false.
    if (f->GetValue(fTop) != r->GetValue(pTop)) {
      f->SetValue(fTop, r->GetValue(pTop));
      MarkUpdated(*f);
      changed = true;
    }
    if (f->GetValue(fBottom) != r->GetValue(pBottom)) {
      f->SetValue(fBottom, r->GetValue(pBottom));
      MarkUpdated(*f);
      changed = true;
    }
  }
  // Runs from the end because deleting record i moves the later ones up; going forward would skip
  // the record after each deleted one.
  for (int i = fil->RecordCount() - 1; i >= 0; --i) {
    const String inv = fil->GetRecord(i)->GetValue(invFld);
    bool used = false;
    for (int k = 0; k < pipes->RecordCount() && !used; ++k) used = pipes->GetRecord(k)->GetValue(invFld) == inv;
    if (!used) {
      fil->DeleteRecord(i);
      changed = true;
    }
  }
  return changed;
}

// Appends one borehole section to the table of type 4, with top, bottom and diameter in fields 2
// to 4, where WELL_FindBoreholeDiameter reads them. Nothing happens when the object type has no
// such table.
void TSClass_StavixObject::WELL_AddBohrloch(double von, double bis, int32_t dum) {
  TSClass_Table* t = DataTableOfTypeNeeded(*this, 4);
  if (!t) return;
  TSClass_Record* r = t->AppendObjectRecord(false);
  r->SetValueReal(2, von, 2);
  r->SetValueReal(3, bis, 2);
  r->SetValueInt(4, dum);
}

// Appends one backfill section to the table of type 5. Only 1 and 2 are known values of what; with
// another value the record gets its depths but no code and no type text.
void TSClass_StavixObject::WELL_AddVerfullung(uint8_t what, double von, double bis) {
  TSClass_Table* t = DataTableOfTypeNeeded(*this, 5);
  if (!t) return;
  TSClass_Record* r = t->AppendObjectRecord(false);
  r->SetValueReal(3, von, 2);
  r->SetValueReal(4, bis, 2);
  // VFTYP is looked up by name because not every backfill table has to have it; a negative index
  // leaves the text out.
  const int typFld = t->FieldDefs()->FindFieldIndex(u"VFTYP");
  auto set = [&](const char16_t* code, const char16_t* type) {
    r->SetValue(2, code);
    if (typFld >= 0) r->SetValue(typFld, type);
  };
  if (what == 1) set(u"ts", u"Wassersperre");
  if (what == 2) set(u"fik", u"Kiesschüttung");
}

// Appends a filter pipe and its filter record. Both carry the same new id in field 2 and the same
// depths, the state that WELL_CheckINVIDs also produces.
void TSClass_StavixObject::WELL_AddFilter(int32_t toRT, double von, double bis, double dum, const String& mat) {
  TSClass_Table* t = DataTableOfTypeNeeded(*this, 6);
  if (!t) return;
  // Taken before the append, so the new record with its id still unset is not in the table while
  // the id is being chosen.
  const String inv = TABLES_GetNewInvID(*t, 2);
  TSClass_Record* r = t->AppendObjectRecord(false);
  r->SetValueInt(3, toRT);
  r->SetValue(4, u"fir");
  const int typFld = t->FieldDefs()->FindFieldIndex(u"ELTYP");
  if (typFld >= 0) r->SetValue(typFld, u"Filterrohr");
  const int matFld = t->FieldDefs()->FindFieldIndex(u"ELMAT");
  if (matFld >= 0 && !mat.empty()) r->SetValue(matFld, mat);
  r->SetValueReal(5, von, 2);
  r->SetValueReal(6, bis, 2);
  r->SetValueReal(7, dum, 0);
  r->SetValue(2, inv);
  TSClass_Table* fil = DataTableOfTypeNeeded(*this, 8);
  // Without a filter table the pipe stays in place with its id.
  if (!fil) return;
  TSClass_Record* f = fil->AppendObjectRecord(false);
  f->SetValueReal(3, von, 2);
  f->SetValueReal(4, bis, 2);
  f->SetValue(2, inv);
}

// Replaces the ids in field invFieldNr. values maps old id to new id, while recids maps the new id
// to a record id. With "7=12" in values and "12=340" in recids, a record with id 7 gets id 12 and,
// if restoreRecid is set, RecordID 340.
void TSClass_StavixObject::WELL_ChangeInvids(uint8_t spezTab, int32_t invFieldNr, const std::vector<String>& values,
                                             const std::vector<String>& recids, bool restoreRecid) {
  const std::map<String, String> valueMap = NameValues(values);
  const std::map<String, String> recidMap = NameValues(recids);
  std::vector<TSClass_Table*> tables;
  TSClass_TableStructures* all = ObjectTypeDefinitions()->TableStructures();
  for (int i = 0; i < all->Count(); ++i) {
    TSClass_TableStructure* s = all->Structure(i);
    if (!s->ObjectTypeStructureOK(spezTab)) continue;
    if (TSClass_Table* t = TABLES_FindTable(s->Description()->Tab_Desc()))
      if (std::find(tables.begin(), tables.end(), t) == tables.end()) tables.push_back(t);
  }
  // Every new value and record id is worked out before any record changes,
  // so a record id that cannot be read leaves the tables as they were.
  struct TChange {
    TSClass_Record* Record;
    String Value;
    int32_t RecordID;
  };
  std::vector<TChange> changes;
  for (TSClass_Table* t : tables)
    for (int i = 0; i < t->RecordCount(); ++i) {
      TSClass_Record* r = t->GetRecord(i);
      const String old = r->GetValue(invFieldNr);
      // A record without an id is left alone, its record id included.
      if (old.empty()) continue;
      auto v = valueMap.find(old);
      // An old id that values does not list is replaced by an empty one.
      TChange c{r, v == valueMap.end() ? String() : v->second, r->RecordID};
      if (restoreRecid) {
        auto id = recidMap.find(c.Value);
        const String text = id == recidMap.end() ? String() : id->second;
        int32_t n = 0;
        if (!Ext_Str::TryTextToInt(Ext_Str::Trim(text), n))
          throw EConvertError(u"'" + text + u"' is not a valid integer value");
        c.RecordID = n;
      }
      changes.push_back(c);
    }
  for (const TChange& c : changes) {
    c.Record->SetValue(invFieldNr, c.Value);
    if (restoreRecid) c.Record->RecordID = c.RecordID;
    MarkUpdated(*c.Record);
  }
}

// Pipe tables (6 and 29) only get new ids, filter tables (8 and 31) also get their record ids
// back. The working out before writing in WELL_ChangeInvids covers one call, not the four
// together.
void TSClass_StavixObject::WELL_ChangeInvIds(const std::vector<String>& values, const std::vector<String>& recids) {
  WELL_ChangeInvids(6, 2, values, recids, false);
  WELL_ChangeInvids(8, 2, values, recids, true);
  WELL_ChangeInvids(29, 3, values, recids, false);
  WELL_ChangeInvids(31, 3, values, recids, true);
}

// Replaces the well construction by that of the source. The tables are emptied first, so the
// source must be a different object, and a type the source lacks ends up empty here.
void TSClass_StavixObject::WELL_AssignData(TSClass_StavixObject& sourceObject) {
  static constexpr int kTypes[] = {4, 15, 5, 6, 7, 3, 8};
  for (int type : kTypes)
    if (TSClass_Table* t = DataTableOfType(*this, type)) t->TableData()->ClearRecords();
  TSClass_DictionaryRegistration* reg = GlobalDictionaryRegistration();
  const bool sourceSEP3 = sourceObject.IsSEP3();
  // Coded fields need converting only when exactly one of the two objects is SEP3.
  const bool convert = sourceSEP3 != IsSEP3();
  for (int type : kTypes) {
    TSClass_Table* from = DataTableOfType(sourceObject, type);
    if (!from) continue;
    TSClass_Table* to = DataTableOfTypeNeeded(*this, type);
    if (!to) continue;
    TABLES_AssignDataByFieldName(sourceObject, from->Descriptor(), to->Descriptor());
    // Source and target records are paired by index below, which holds only with equal counts;
    // otherwise the values stay as copied by field name.
    if (!convert || !reg || from->RecordCount() != to->RecordCount()) continue;
    std::vector<std::pair<const char16_t*, const char16_t*>> fields;
    if (type == 4) fields = {{u"BLVERF", u"S3ASBBV"}, {u"BLWERK", u"S3ASBBW"}};
    if (type == 6) fields = {{u"ELMAT", u"S3ASBRM"}};
    for (const auto& [name, dicDesc] : fields) {
      const int sf = from->FieldDefs()->FindFieldIndex(name), df = to->FieldDefs()->FindFieldIndex(name);
      TSClass_Dictionary* dic = reg->GetDictionaryByDescriptor(dicDesc);
      if (sf < 0 || df < 0 || !dic) continue;
      for (int i = 0; i < to->RecordCount(); ++i) {
        // Read from the source record, so the result does not depend on what the copy by name put
        // into the target field.
        const String v = from->GetRecord(i)->GetValue(sf);
        String out;
        // From SEP3 the code is turned into its long text; towards SEP3 the long text is searched
        // for its code, and the field is emptied when there is none.
        if (sourceSEP3)
          out = dic->SEARCH_DefaultLong(v, false);
        else if (!dic->SEARCH_CodeStringByDefaultLong(v, out))
          out.clear();
        to->GetRecord(i)->SetValue(df, out);
      }
    }
  }
  INVID_ChangeASBINVID(ProjectID(), ObjectID());
  // Comes last, when the copied records are in place: the pipe pictures and WELL_FindInvIDInRTTabs
  // read CategorieTables[0], not the pipe table itself.
  TTABS_CreateTempTableSet(6, 6, -1, CategorieTables[0]);
}

// True when each filter id of this object also occurs in the import. Own ids A and B against an
// import with only A give false; own A against A and B gives true, since extra imported filters do
// not matter. An object without filter ids passes at once.
bool TSClass_StavixObject::WELL_CheckFilters(TSClass_StavixObject& importObject) {
  TINVIDList own;
  INVID_PrepareINVIDs(8, u"", u"", u"", false, String(), own);
  if (own.empty()) return true;
  TINVIDList imported;
  importObject.INVID_PrepareINVIDs(8, u"", u"", u"", false, String(), imported);
  std::vector<String> ids;
  for (const auto& e : imported) ids.push_back(e.first);
  // The imported ids are run through this object's project and object id before the comparison,
  // which is by plain equality.
  INVID_ListChangeObject(ids, ProjectID(), ObjectID());
  for (const auto& e : own)
    if (std::find(ids.begin(), ids.end(), e.first) == ids.end()) return false;
  return true;
}

}  // namespace stavix
