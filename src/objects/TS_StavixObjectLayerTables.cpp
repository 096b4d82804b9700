// The layer tables of a location object: the list of its layer tables and
// run-time layer versions with readable names, the automatic choice of a
// layer table, version names and interpretation groups, whether the
// full-text editor may edit a table, copying a version and the table of the
// SEP export.
#include <algorithm>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "core/TS_StringList.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLGroundDescription.h"

namespace stavix {

namespace {

// Works out which layer tables and layer versions an object has and under which names they are
// known. It draws on the checked structures of the object's type, the stored tables and the
// run-time version tables in CategorieTables. A run-time version is addressed by this prefix plus
// either its number or its interpretation group, as in "SV_V0007" and "SV_VERST", and the version
// lookups turn names, groups and weights into the numbered form. Methods that change run-time
// records write them all first and call TTABS_UpdateTempTables last.
constexpr const char16_t* kVersionPrefix = u"SV_V";
constexpr size_t kRuntimeVersionTables = 2;  // position of the "SV_V" set in CategorieTables

// Version 12 becomes "SV_V0012". LAYERS_GetVersionByIntGruppe cuts four characters after the
// prefix, so the padding width and that cut belong together.
String VersionDesc(int32_t version) { return kVersionPrefix + Ext_Str::IntToStrZeroPad(version, 4); }

// The checked structures of the object's type, in the order of the type.
std::vector<TSClass_TableStructure*> TypeStructures(const TSClass_StavixObject& o) {
  std::vector<TSClass_TableStructure*> out;
  TSClass_ObjectTypeDefinitions* d = o.ObjectTypeDefinitions();
  TSClass_TableStructures* all = d->TableStructures();
  TSClass_ObjectTypes* types = d->ObjectTypes();
  // The first object type's list of names sets the order. A name without a structure, or whose
  // structure is not checked, is dropped without notice.
  if (types->Count() > 0) {
    for (const String& name : types->ObjectType(0)->GetTableNames())
      if (TSClass_TableStructure* s = all->TableStructureByDescriptor(name); s && s->ObjectTypeStructureChecked)
        out.push_back(s);
    return out;
  }
  // With no object type defined, the order of the structure collection is used.
  for (int i = 0; i < all->Count(); ++i)
    if (all->Structure(i)->ObjectTypeStructureChecked) out.push_back(all->Structure(i));
  return out;
}

// The object's type-18 table when it names versions (BOBISTYP, BKBISTYP).
TSClass_Table* VersionNameTable(const TSClass_StavixObject& o, bool& namesVersions) {
  // The table is returned even when it does not name versions. LAYERS_GetVersionNameBySVDesc needs
  // that difference: no table gives an empty name, another type-18 table gives the number.
  TSClass_Table* t = o.TABLES_FindTableByType(18);
  const String d = t ? t->Descriptor() : String();
  namesVersions = SameText(d, u"BOBISTYP") || SameText(d, u"BKBISTYP");
  return t;
}

// The default long text of a code of a dictionary; empty when either is missing.
String DictionaryDefaultLong(const String& dictionaryDesc, const String& code) {
  TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration();
  if (!registration) return String();
  const TSClass_Dictionary* dictionary = UsableDictionary(registration, dictionaryDesc);
  if (!dictionary) return String();
  String fz;
  const TSClass_DictionaryCode* c = dictionary->SEARCH_CODEExt(code, fz, nullptr);
  return c ? c->DefaultLong() : String();
}

}  // namespace

// Appends to the list without clearing it: first the names from the definitions, then one entry
// for each run-time version.
void TSClass_StavixObject::LAYERS_AddTableNames(std::vector<String>& list, bool addUGLDescriptionTypes) const {
  TStringObjectList names;
  // Types 2 and 40 come from the definitions; the run-time versions, type 19 elsewhere in this
  // class, are added by the loop below.
  ObjectTypeDefinitions()->AddTableNames(names, {2, 40},
                                         addUGLDescriptionTypes ? BTLOpt(lbtlo_UGL_AddDescriptionTypes) : 0,
                                         ObjectDescriptor());
  for (const auto& entry : names) list.push_back(entry.first);
  TSClass_Tables* versions = CategorieTables[kRuntimeVersionTables].get();
  const bool sep3 = IsSEP3();
  for (int i = 0; versions && i < versions->Count(); ++i) {
    TSClass_Table* t = versions->Table(i);
    const String displayName = t->TableStructure()->Description()->DisplayNameCLDefault();
    const String plain = displayName + u" [" + t->Descriptor() + u"]";
    // The readable group name needs SEP 3 and at least one record to read the group from;
    // otherwise the table's own descriptor is shown.
    if (!sep3 || t->RecordCount() == 0) {
      list.push_back(plain);
      continue;
    }
    // LAYERS_SetIntGruppe writes field 18 into every record of a version, so the first record can
    // speak for the whole table.
    const String group = t->GetRecord(0)->GetValue(18);
    const String name =
        group.empty() || group == u"ERST" ? displayName : DictionaryDefaultLong(u"S3INTGRP", group);
    // The brackets hold the group, not the version number: group "ERST" gives "<display name>
    // [SV_VERST]", a form LAYERS_GetVersionByIntGruppe can turn back into a numbered descriptor. A
    // group without a dictionary text falls back to the plain entry.
    list.push_back(name.empty() ? plain : name + u" [" + kVersionPrefix + group + u"]");
  }
}

void TSClass_StavixObject::LAYERS_AddTableNamesLV(std::vector<String>& list, bool addUGLDescriptionTypes) const {
  // Only the new lines are sorted, in a list of their own, so entries the caller already has keep
  // their place.
  std::vector<String> lines;
  LAYERS_AddTableNames(lines, addUGLDescriptionTypes);
  std::sort(lines.begin(), lines.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  for (const String& line : lines) list.push_back(u"23\t" + line);
}

// Collects the tables that hold layers, in the order of the type. The result is empty when no
// table has content.
String TSClass_StavixObject::LAYERS_AutoFindTable() const {
  struct Candidate {
    String Descriptor;
    bool Main = false;
  };
  std::vector<Candidate> candidates;
  // The layers of a class-data table live in the borehole object and not in records, so its record
  // count would not show whether it is filled.
  auto counts = [this](TSClass_Table& t) {
    if (t.TableStructure()->Description()->IsClassData()) {
      auto* borehole = dynamic_cast<TSClass_UGL_Borehole*>(TABLES_FindLayerDataClass(t.Descriptor()));
      TSClass_UGL_LayerData* data = borehole ? borehole->LayerData() : nullptr;
      return data && data->UGL_Layers() && data->UGL_Layers()->Count() > 0;
    }
    return t.RecordCount() > 0;
  };
  for (TSClass_TableStructure* s : TypeStructures(*this)) {
    TSClass_TableDescription* d = s->Description();
    if (d->Tab_Type() == 2) {
      if (TSClass_Table* t = DataTables()->FindTableByDescriptor(d->Tab_Desc()); t && counts(*t))
        candidates.push_back({t->Descriptor(), d->IsMainTab()});
    } else if (d->Tab_Type() == 19) {
      // One type-19 structure stands for the whole set of run-time versions. Each filled version
      // becomes a candidate and inherits the structure's main flag.
      TSClass_Tables* versions = CategorieTables[kRuntimeVersionTables].get();
      for (int i = 0; versions && i < versions->Count(); ++i)
        if (counts(*versions->Table(i))) candidates.push_back({versions->Table(i)->Descriptor(), d->IsMainTab()});
    }
  }
  // A main table wins over earlier ones: with A plain, B main and C main the answer is B; with no
  // main table it is A, the first.
  for (const Candidate& c : candidates)
    if (c.Main) return c.Descriptor;
  return candidates.empty() ? String() : candidates.front().Descriptor;
}

// Takes the first compatible structure in type order, whether or not its table has records.
String TSClass_StavixObject::LAYERS_GetSEPTabDesc() const {
  for (TSClass_TableStructure* s : TypeStructures(*this))
    if (s->IsSEPCompatible(-1)) return s->Description()->Tab_Desc();
  return String();
}

bool TSClass_StavixObject::LAYERS_IsDINFormularTabDesc(const String& desc) const {
  TSClass_TableStructure* s = TABLES_FindStructure(desc);
  return s && s->Description()->CanPrintDIN4022();
}

// Returns 0 when the editor may be used, otherwise the code of the first obstacle found, so the
// order of the checks decides which reason is reported. The structure is tested before the
// records, which have to be read one by one.
uint8_t TSClass_StavixObject::LAYERS_CanUseFullEditor(const String& tabDesc) const {
  TSClass_TableStructure* s = TABLES_FindStructure(tabDesc);
  if (!s) return 1;
  TSClass_FieldDefs* fields = s->FieldDefs();
  // The search for read-only fields starts at index 2; a read-only field 0 or 1 does not block the
  // editor.
  for (int i = 2; i < fields->Count(); ++i)
    if (fields->Field(i)->IsReadOnly()) return 6;
  TSClass_TableDescription* d = s->Description();
  // LAYERS_UpdateFullText adds and deletes records until they match the lines, so both rights are
  // needed.
  if (!d->AllowInsertRecord() || !d->AllowDeleteRecord()) return 4;
  const bool sep3Layers = SameText(tabDesc, u"GSASCHS3") || SameText(tabDesc, u"S3SCHDAT");
  if (d->IsDepthNumb() && !sep3Layers) return 5;
  // The full text of the SEP 3 tables ends before INTGRUPPE, so a slash from that field on cannot
  // disturb it. With INTGRUPPE at index 18, fields 0 to 17 are searched.
  int lastEditable = fields->Count() - 1;
  if (sep3Layers) {
    const int group = fields->FindFieldIndex(u"INTGRUPPE");
    if (group >= 0) lastEditable = group - 1;
  }
  // The slash separates the fields of a line. A value such as "a/b" would come back as two pieces
  // and shift all fields after it.
  if (TSClass_Table* t = TABLES_FindTable(tabDesc))
    for (int r = 0; r < t->RecordCount(); ++r)
      for (int f = 0; f <= lastEditable; ++f)
        if (t->GetRecord(r)->GetValue(f).find(u'/') != String::npos) return 3;
  return 0;
}

// With autoTab the group ERST is looked up and grpDesc is ignored. Whenever the result is false,
// versDesc keeps its former value.
bool TSClass_StavixObject::LAYERS_GetVersionByIntGruppe(const String& grpDesc, bool autoTab, String& versDesc) const {
  if (!IsSEP3()) return false;
  const String source = autoTab ? String(u"SV_VERST") : grpDesc;
  if (!StartsWithText(source, kVersionPrefix)) return false;
  // "SV_VERST" gives "ERST" and "SV_V0003" gives "0003".
  const String key = source.substr(4, 4);
  if (TSClass_Table* titles = TABLES_FindTable(u"S3SCHTIT"))
    for (int i = 0; i < titles->RecordCount(); ++i)
      if (SameText(titles->GetRecord(i)->GetValue(11), key)) {
        // Field 11 of the title record holds the group and field 2 the version number. The first
        // matching record wins.
        versDesc = VersionDesc(titles->GetRecord(i)->GetValueInt(2));
        return true;
      }
  // The automatic search accepts only a real title record, never the fallback below.
  if (autoTab) return false;
  int32_t number = 0;
  // A key that is a positive number already names a version, so "SV_V0003" passes unchanged. Any
  // other unmatched key gives "SV_V9999", still with a true result.
  versDesc = Ext_Str::TryTextToInt(key, number) && number > 0 ? grpDesc : VersionDesc(9999);
  return true;
}

String TSClass_StavixObject::LAYERS_GetSVDescByVersionName(const String& svVersionName) const {
  bool namesVersions = false;
  TSClass_Table* t = VersionNameTable(*this, namesVersions);
  if (!t || !namesVersions) return String();
  // Only the name asked for is trimmed, and the comparison is exact. Of several versions with the
  // same name the first is returned.
  const String name = Ext_Str::TrimRight(svVersionName);
  for (int i = 0; i < t->RecordCount(); ++i)
    if (t->GetRecord(i)->GetValue(3) == name) return VersionDesc(t->GetRecord(i)->GetValueInt(2));
  return String();
}

// The way back from LAYERS_GetSVDescByVersionName. Where the type-18 table does not name versions,
// the number itself serves as the name.
String TSClass_StavixObject::LAYERS_GetVersionNameBySVDesc(const String& descriptor) const {
  bool namesVersions = false;
  if (!VersionNameTable(*this, namesVersions)) return String();
  const int32_t version = TTABS_GetTempTabID(descriptor);
  TSClass_Record* r = TTABS_GetGenRecordByVersion(TVersionTableType::vttps_Layer, version);
  if (!r) return String();
  return namesVersions ? r->GetValue(3) : IntToStr(version);
}

// Each record of the type-18 table counts as one version; an object without that table counts as
// having one.
int32_t TSClass_StavixObject::LAYERS_GetSVVersionCount() const {
  TSClass_Table* t = TABLES_FindTableByType(18);
  return t ? t->RecordCount() : 1;
}

// Reads the same field 11 that LAYERS_GetVersionByIntGruppe searches, but compares it exactly. An
// unknown version gives false.
bool TSClass_StavixObject::LAYERS_SEP3SchichtVersionIsERST(int32_t version) const {
  TSClass_Record* r = TTABS_GetGenRecordByVersion(TVersionTableType::vttps_Layer, version);
  return r && r->GetValue(11) == u"ERST";
}

// One record with a value in field 19 is enough; an unknown version gives false.
bool TSClass_StavixObject::LAYERS_TableHasIntKlassen(int32_t svzID) const {
  TSClass_Table* t = TTABS_FindTempTable(CategorieTables[kRuntimeVersionTables].get(), svzID);
  for (int i = 0; t && i < t->RecordCount(); ++i)
    if (!t->GetRecord(i)->GetValue(19).empty()) return true;
  return false;
}

void TSClass_StavixObject::LAYERS_SetIntGruppe(int32_t svzID, const String& intGrp) {
  TSClass_Table* t = TTABS_FindTempTable(CategorieTables[kRuntimeVersionTables].get(), svzID);
  if (!t) return;
  for (int i = 0; i < t->RecordCount(); ++i) t->GetRecord(i)->SetValueCheckUpdate(18, intGrp);
  // Called once after the loop, so that the update sees the new group in all records.
  TTABS_UpdateTempTables(19, CategorieTables[kRuntimeVersionTables]);
}

// Returns the new version number, or -1 on failure, in which case versionRecordIndex is -1 too.
// The title record is copied first, then the layers.
int32_t TSClass_StavixObject::LAYERS_CopyVersion(int32_t actVersion, int32_t& versionRecordIndex) {
  versionRecordIndex = -1;
  constexpr TVersionTableType kLayer = TVersionTableType::vttps_Layer;
  String titDesc, detailDesc;
  int32_t versionField = -1;
  if (!TTABS_GetTITDesc(kLayer, titDesc, versionField, detailDesc)) return -1;
  TSClass_Table* title = TABLES_TableNeeded(titDesc);
  TSClass_Record* source = title ? TTABS_GetGenRecordByVersion(kLayer, actVersion) : nullptr;
  const int32_t newVersion = source ? TTABS_GetNewVersionNumber(kLayer) : -1;
  // All checks come before AddRecord, so a failure up to here leaves no half-made title record
  // behind.
  if (newVersion < 0) return -1;
  TSClass_Record* copy = title->AddRecord(*source);
  versionRecordIndex = title->RecordCount() - 1;
  // The copy gives up its interpretation group, so a search by group keeps leading to the source
  // version.
  if (SameText(titDesc, u"S3SCHTIT")) {
    copy->SetValue(11, String());
    copy->SetValue(13, u"2");
    copy->SetValue(12, u"0");
  }
  // The copied record still carries the source's number until this line replaces it.
  copy->SetValue(versionField, IntToStr(newVersion));
  TSClass_Table* sourceTable = TTABS_FindTempTable(CategorieTables[kRuntimeVersionTables].get(), actVersion);
  // A version without layers is copied as a title record only, and its new number is still
  // returned.
  if (sourceTable && sourceTable->RecordCount() > 0) {
    // the records first: the new version table may join the same set
    std::vector<const TSClass_Record*> records;
    for (int i = 0; i < sourceTable->RecordCount(); ++i) records.push_back(sourceTable->GetRecord(i));
    int32_t titleRecord = -1;
    TSClass_Table* target = TTABS_CreateNewVersion(kLayer, newVersion, titleRecord);
    if (target) {
      // Records the new table may start with are removed, so it holds exactly the copied layers.
      target->TableData()->ClearRecords();
      // Field 2 of each layer record holds its version number and would otherwise still point to
      // the source.
      for (const TSClass_Record* r : records) target->AddRecord(*r)->SetValue(2, IntToStr(newVersion));
      TTABS_UpdateTempTables(19, CategorieTables[kRuntimeVersionTables]);
    }
  }
  return newVersion;
}

// Picks the version with the greatest weight in field 6 of its title record. Without title records
// the SEP table of the type is the answer.
String TSClass_StavixObject::LAYERS_GetBestDOZA2() const {
  String titDesc, detailDesc;
  int32_t versionField = -1;
  TSClass_Table* title =
      TTABS_GetTITDesc(TVersionTableType::vttps_Layer, titDesc, versionField, detailDesc) ? TABLES_FindTable(titDesc)
                                                                                           : nullptr;
  if (!title || title->RecordCount() == 0) return LAYERS_GetSEPTabDesc();
  int best = 0;
  double bestWeight = 0;
  for (int i = 0; i < title->RecordCount(); ++i) {
    const double weight = title->GetRecord(i)->GetValueReal(6);
    // The strict comparison lets the first of equal weights win: 0, 2.5, 2.5 selects the second
    // record. If no weight is positive, the first record stays selected.
    if (weight > 0 && weight > bestWeight) {
      best = i;
      bestWeight = weight;
    }
  }
  return VersionDesc(title->GetRecord(best)->GetValueInt(versionField));
}

}  // namespace stavix
