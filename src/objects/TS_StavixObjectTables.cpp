// The tables of a location object: lookup of structures and tables by
// descriptor and by table type, creation of tables with their class data,
// record and depth questions, and the update flags of the tables.
#include <algorithm>

#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLGroundDescription.h"

namespace stavix {

namespace {

// Class ids of the class data a new table can get.
constexpr uint16_t kClassIdUGLBorehole = 539;
constexpr uint16_t kClassIdGroundMass = 804;
constexpr uint16_t kClassIdFoundation = 810;
constexpr uint16_t kClassIdAnalyseExecute = 811;
constexpr uint16_t kClassIdDynamicMeasurementData = 897;
constexpr uint16_t kClassIdEGISGeometry = 1011;
constexpr uint16_t kClassIdObjectGroundDescription = 1270;

// The class id of the class data a new table of that description gets; 0 for none.
uint16_t NewTableClassDataID(const TSClass_TableDescription& d) {
  // A description that is not class data can get only the EGIS geometry, whatever its name is. For
  // class data the ground description flag is tested before the names, so it wins over a name that
  // would match below.
  if (!d.IsClassData()) return d.IsEGISClassData() ? kClassIdEGISGeometry : 0;
  if (d.IsObjectGroundDescription()) return kClassIdObjectGroundDescription;
  const String desc = d.Tab_Desc();
  // Searching backwards from position 0 can only match at the start of the text, so this is a
  // prefix test: "%G1SMPGD2" gives 539 too. The names below are compared as a whole.
  if (desc.rfind(u"%G1SMPGD", 0) == 0) return kClassIdUGLBorehole;  // letter case counts
  if (SameText(desc, u"G1GRGRM")) return kClassIdGroundMass;
  if (SameText(desc, u"G1GRACTN")) return kClassIdFoundation;
  if (SameText(desc, u"G1GRANLY") || SameText(desc, u"G1GRPANL")) return kClassIdAnalyseExecute;
  if (SameText(desc, u"G1GRDYDA")) return kClassIdDynamicMeasurementData;
  return 0;
}

// For these types TABLES_GetMaxTableDepth reads the depth from the last main record instead of
// searching for the largest value.
bool IsLayerTableType(int type) { return type == 2 || type == 19 || type == 40; }

}  // namespace

// ---------------------------------------------------------------- structures

TSClass_TableStructure* TSClass_StavixObject::TABLES_FindStructure(StringView descriptor) const {
  TSClass_ObjectTypeDefinitions* otd = ObjectTypeDefinitions();
  TSClass_TableStructure* s = otd->TableStructureByDescriptorExt(descriptor);
  if (!s) {
    // The full descriptor comes first; only if it is unknown does the part before the first colon
    // get a try. "A:B" is looked up again as "A", while ":B" and "A:" are not, because both sides
    // of the colon must have text.
    const size_t colon = descriptor.find(u':');
    if (colon != StringView::npos && colon > 0 && colon + 1 < descriptor.size())
      s = otd->TableStructureByDescriptorExt(descriptor.substr(0, colon));
  }
  // A structure that exists but is not checked for this object type counts as not found. The
  // methods that look up by descriptor rely on this, so a null result does not prove that the
  // descriptor is unknown.
  return s && s->ObjectTypeStructureChecked ? s : nullptr;
}

// The structure that the definitions prefer for the type wins if it is checked; otherwise the
// order of the structure list decides. Null means that no checked structure of that type was
// found.
TSClass_TableStructure* TSClass_StavixObject::TABLES_FindStructure(int tableType) const {
  TSClass_TableStructure* s = ObjectTypeDefinitions()->TableStructureByType(tableType, false);
  if (s && s->ObjectTypeStructureChecked) return s;
  // the preferred structure is not checked: the first checked one of that type
  TSClass_TableStructures* all = ObjectTypeDefinitions()->TableStructures();
  for (int i = 0; i < all->Count(); ++i)
    if (all->Structure(i)->Description()->Tab_Type() == tableType && all->Structure(i)->ObjectTypeStructureChecked)
      return all->Structure(i);
  return nullptr;
}

String TSClass_StavixObject::TABLES_GetLongTabNameIPLocalized(StringView descriptor) const {
  TSClass_TableStructure* s = TABLES_FindStructure(descriptor);
  return s ? s->Description()->DisplayNameIPLocalized() : String();
}

bool TSClass_StavixObject::TABLES_TableIsClassData(StringView descriptor) const {
  TSClass_TableStructure* s = TABLES_FindStructure(descriptor);
  return s && s->Description()->IsClassData();
}

// An unknown descriptor and a field number outside 0 to Count() - 1 both give an empty string.
String TSClass_StavixObject::TABLES_GetFieldDictDesc(StringView descriptor, int fieldNr) const {
  TSClass_TableStructure* s = TABLES_FindStructure(descriptor);
  if (!s || fieldNr < 0 || fieldNr >= s->FieldDefs()->Count()) return String();
  return s->FieldDefs()->Field(fieldNr)->Field_Dic();
}

// ---------------------------------------------------------------- tables

TSClass_Table* TSClass_StavixObject::TABLES_FindTable(const String& descriptor) const {
  // The prefix picks the table set: SV_V uses set 2, HNMT set 3 and ABRT set 0. These lookups
  // return before the structure check below, so they need no checked structure.
  // TABLES_CreateObjectTable refuses the same three prefixes, and the two lists must stay in step.
  if (StartsWithText(descriptor, u"SV_V")) return TTABS_FindTempTable(CategorieTables[2].get(), descriptor);
  if (StartsWithText(descriptor, u"HNMT")) return TTABS_FindTempTable(CategorieTables[3].get(), descriptor);
  if (StartsWithText(descriptor, u"ABRT")) return TTABS_FindTempTable(CategorieTables[0].get(), descriptor);
  // The tables of the data sequences ("SOND" + id) and the design profile
  // are reached through the data-sequence operations, never by this lookup.
  if (!TABLES_FindStructure(descriptor)) return nullptr;
  // The collection is asked for the full descriptor, even if the structure was found through the
  // part before a colon. TABLES_FindLayerDataClass therefore splits such a text itself.
  return DataTables()->FindTableByDescriptor(descriptor);
}

// Walks the structures, not the tables: if several tables have this type, the first checked
// structure that has a table decides, whatever the order of the tables is.
TSClass_Table* TSClass_StavixObject::TABLES_FindTableByType(int tableType) const {
  TSClass_TableStructures* all = ObjectTypeDefinitions()->TableStructures();
  for (int i = 0; i < all->Count(); ++i) {
    TSClass_TableStructure* s = all->Structure(i);
    if (s->Description()->Tab_Type() != tableType || !s->ObjectTypeStructureChecked) continue;
    if (TSClass_Table* t = DataTables()->FindTableByDescriptor(s->Description()->Tab_Desc())) return t;
  }
  return nullptr;
}

// Can still return null: a missing temporary table is not created, and a descriptor without a
// checked structure has nothing to create a table from.
TSClass_Table* TSClass_StavixObject::TABLES_TableNeeded(const String& descriptor) {
  if (TSClass_Table* t = TABLES_FindTable(descriptor)) return t;
  return TABLES_CreateObjectTable(StringView(descriptor));
}

TSClass_Table* TSClass_StavixObject::TABLES_TableNeeded(int tableType) {
  // The type is narrowed to one structure first, and only the table of that structure is looked
  // for or created. A table of the same type under another descriptor does not count.
  TSClass_TableStructure* s = TABLES_FindStructure(tableType);
  return s ? TABLES_TableNeeded(s->Description()->Tab_Desc()) : nullptr;
}

// Adds a table without looking for one with the same descriptor; TABLES_TableNeeded makes that
// check. The new table is part of DataTables() from the first step on, and the returned pointer
// does not hand over ownership.
TSClass_Table* TSClass_StavixObject::TABLES_CreateObjectTable(const TSClass_TableStructure& structure) {
  auto* t = static_cast<TSClass_Table*>(DataTables()->AddClassToCollection(TSClass_Table::StaticClassInfo()));
  t->TableStructure()->AssignClass(&structure);
  TSClass_FieldDefs* f = t->FieldDefs();
  // Only the first field is tested, so a PRJ_ID at another position stays. The count is checked
  // first because a structure may have no fields.
  if (f->Count() > 0 && SameText(f->Field(0)->Field_Name(), u"PRJ_ID")) f->RemoveFieldPrjID();
  const uint16_t classId = NewTableClassDataID(*structure.Description());
  // With id 0 the table gets an empty class data pointer, which is why the readers of
  // TableClassData() test for null.
  t->SetTableClassData(classId ? TS_Stavix::CreateStavixClassByID(classId) : StavixPtr<TS_Stavix>());
  return t;
}

TSClass_Table* TSClass_StavixObject::TABLES_CreateObjectTable(StringView descriptor) {
  // a temporary table is never made here: it belongs to its table set
  if (StartsWithText(descriptor, u"SV_V") || StartsWithText(descriptor, u"HNMT") || StartsWithText(descriptor, u"ABRT"))
    return nullptr;
  TSClass_TableStructure* s = TABLES_FindStructure(descriptor);
  return s ? TABLES_CreateObjectTable(*s) : nullptr;
}

// Builds the table through the normal creation, so that it gets the same fields and class data,
// and then takes it out of the collection again. The caller becomes the owner, and the object's
// own tables are as before.
StavixPtr<TSClass_Table> TSClass_StavixObject::TABLES_CreateEmptyObjectTable(StringView descriptor) {
  TSClass_Table* t = TABLES_CreateObjectTable(descriptor);
  if (!t) return nullptr;
  TSClass_Tables* tables = DataTables();
  // AtDelete takes the entry out, whereas AtFree is used elsewhere to get rid of a table. The
  // table must survive this step because the returned StavixPtr takes it over.
  tables->AtDelete(tables->IndexOf(t));
  return StavixPtr<TSClass_Table>(t);
}

// Creates one table for each checked structure of the type. Existing tables are not looked for, so
// a caller that wants a fresh set removes the old one with TABLES_DeleteSpezialTabs first.
void TSClass_StavixObject::TABLES_CreateSpezialTables(int tableType) {
  TSClass_TableStructures* all = ObjectTypeDefinitions()->TableStructures();
  for (int i = 0; i < all->Count(); ++i)
    if (all->Structure(i)->Description()->Tab_Type() == tableType && all->Structure(i)->ObjectTypeStructureChecked)
      TABLES_CreateObjectTable(*all->Structure(i));
}

void TSClass_StavixObject::TABLES_DeleteSpezialTabs(int tableType) {
  TSClass_Tables* tables = DataTables();
  // Runs from the end, because freeing entry i moves the later ones down; a forward loop would
  // skip the table after each freed one.
  for (int i = tables->Count() - 1; i >= 0; --i)
    if (tables->Table(i)->Tab_Type() == tableType) tables->AtFree(i);
}

void TSClass_StavixObject::TABLES_RemoveEmptyTables() {
  TSClass_Tables* tables = DataTables();
  for (int i = tables->Count() - 1; i >= 0; --i) {
    TSClass_Table* t = tables->Table(i);
    // Having no records is not enough: a table may hold its content in the class data alone, so
    // both must be empty before it is freed.
    if (t->RecordCount() == 0 && t->EmptyTableClassData()) tables->AtFree(i);
  }
}

// ---------------------------------------------------------------- class data

TS_Stavix* TSClass_StavixObject::TABLES_FindTableClassData(StringView descriptor, uint16_t classId) const {
  TSClass_Table* t = TABLES_FindTable(String(descriptor));
  TS_Stavix* d = t ? t->TableClassData() : nullptr;
  return d && d->IsClassType(classId) ? d : nullptr;
}

// Only the table that TABLES_FindTableByType picks is examined. If its class data is of another
// class the result is null, and no further table of that type is tried.
TS_Stavix* TSClass_StavixObject::TABLES_FindTableClassDataByType(int tableType, uint16_t classId) const {
  TSClass_Table* t = TABLES_FindTableByType(tableType);
  TS_Stavix* d = t ? t->TableClassData() : nullptr;
  return d && d->IsClassType(classId) ? d : nullptr;
}

// Returns the first match in table order. The descriptor is cleared at the start, so it is empty
// when nothing is found. Unlike the lookups by descriptor, this one does not ask whether the
// structure is checked.
TS_Stavix* TSClass_StavixObject::TABLES_FindTableClassData(uint16_t classId, String& descriptor) const {
  descriptor.clear();
  TSClass_Tables* tables = DataTables();
  for (int i = 0; i < tables->Count(); ++i) {
    TS_Stavix* d = tables->Table(i)->TableClassData();
    if (d && d->IsClassType(classId)) {
      descriptor = tables->Table(i)->Descriptor();
      return d;
    }
  }
  return nullptr;
}

TS_Stavix* TSClass_StavixObject::TABLES_FindTableClassData(uint16_t classId) const {
  String unused;
  return TABLES_FindTableClassData(classId, unused);
}

// Resolves a data source to the object that holds the layers: the table itself for a plain table,
// otherwise a borehole from its class data. The full text is tried as a table first; only then is
// "A:B" split into table "A" and sub-name "B".
TS_Stavix* TSClass_StavixObject::TABLES_FindLayerDataClass(StringView dataSource) const {
  String sub;
  TSClass_Table* t = TABLES_FindTable(String(dataSource));
  if (!t) {
    const size_t colon = dataSource.find(u':');
    if (colon == StringView::npos || colon == 0 || colon + 1 >= dataSource.size()) return nullptr;
    sub = String(dataSource.substr(colon + 1));
    t = TABLES_FindTable(String(dataSource.substr(0, colon)));
    if (!t) return nullptr;
  }
  // A plain table has no parts to choose from, so a sub-name makes the source invalid here.
  if (!t->TableStructure()->Description()->IsClassData()) return sub.empty() ? t : nullptr;
  TS_Stavix* d = t->TableClassData();
  // Class data that is itself a borehole is returned whether or not a sub-name was given.
  if (d && d->IsClassType(kClassIdUGLBorehole)) return d;
  if (auto* gd = dynamic_cast<TSClass_UGL_ObjectGroundDescription*>(d)) {
    TSClass_UGL_Boreholes* boreholes = gd->UGL_Boreholes();
    // Without a sub-name the first borehole stands for the whole ground description; with one, the
    // sub-name selects it.
    if (sub.empty()) return boreholes->Count() > 0 ? boreholes->Item(0) : nullptr;
    return boreholes->FindByDescriptionTypeMacro(sub);
  }
  return nullptr;
}

// Appends to the list without clearing it, and leaves out class data that has no edit preview.
void TSClass_StavixObject::TABLES_AddStavixDrawClasses(std::vector<TStavixDrawClassItem>& list) const {
  TSClass_Tables* tables = DataTables();
  for (int i = 0; i < tables->Count(); ++i) {
    TSClass_Table* t = tables->Table(i);
    if (!t->TableStructure()->Description()->HasClassData()) continue;
    TS_Stavix* data = t->TableClassData();
    if (!data || !data->HasClassEditPreview()) continue;
    list.push_back({t->TableStructure()->Description()->DisplayNameUILocalized(), data->GetClassImageIndex(), data});
  }
}

// True means that the drawing call was made. A missing device context, table, class data or
// preview gives false, with nothing drawn.
bool TSClass_StavixObject::TABLES_DrawStavixClass(StringView source, gfx::DeviceContext* drawDC,
                                                  const TRect& destination) const {
  if (!drawDC) return false;
  TSClass_Table* t = TABLES_FindTable(String(source));
  if (!t || !t->TableStructure()->Description()->HasClassData()) return false;
  TS_Stavix* data = t->TableClassData();
  if (!data || !data->HasClassEditPreview()) return false;
  // the graphic option alone
  data->DrawClassEditPreview(*drawDC, destination, TStavixClassPreviewOptions(1u << tscpro_Graphic));
  return true;
}

// ---------------------------------------------------------------- records

int TSClass_StavixObject::TABLES_GetRecordCount(StringView descriptor) const {
  TSClass_Table* t = TABLES_FindTable(String(descriptor));
  return t ? t->RecordCount() : 0;
}

int TSClass_StavixObject::TABLES_GetRecordCountByDescriptor(StringView descriptor) const {
  return TABLES_GetRecordCount(descriptor);
}

bool TSClass_StavixObject::TABLES_HasDataInSepzTable(int tableType) const {
  TSClass_Table* t = TABLES_FindTableByType(tableType);
  return t && t->RecordCount() > 0;
}

int TSClass_StavixObject::TABLES_GetTypeDependedRecordCount(StringView descriptor, int32_t layerID) const {
  TSClass_Table* t = TABLES_FindTable(String(descriptor));
  return t ? t->GetTypeDependedRecordCount(layerID) : 0;
}

TSClass_Record* TSClass_StavixObject::TABLES_GetRecord(StringView descriptor, int recordNr, int32_t layerID) const {
  TSClass_Table* t = TABLES_FindTable(String(descriptor));
  if (!t || recordNr < 0) return nullptr;
  // Without depth numbering recordNr is the plain index in the table, and layerID is ignored.
  if (!t->TableStructure()->Description()->IsDepthNumb())
    return recordNr < t->RecordCount() ? t->GetRecord(recordNr) : nullptr;
  TSClass_TableStructure* s = t->TableStructure();
  // With depth numbering recordNr counts within the layer given by layerID, so it can differ from
  // the index in the table. The two field numbers tell FindRecord where the layer id and the
  // sub-record count are stored.
  return t->FindRecord(recordNr, layerID, s->GetDepthLayerIDFld(), s->GetDepthLayerCntFld());
}

// Removes at most one trailing record of the layer, plus the sub-records if it is a main record
// (layerID -1). A last record with content stops the call before anything is deleted.
void TSClass_StavixObject::TABLES_DeleteLastEmptyRecord(StringView descriptor, int32_t layerID) {
  TSClass_Table* t = TABLES_FindTable(String(descriptor));
  if (!t) return;
  const int n = t->GetTypeDependedRecordCount(layerID);
  if (n == 0) return;
  TSClass_Record* last = TABLES_GetRecord(descriptor, n - 1, layerID);
  if (!last || !t->RecordEmpty(last)) return;
  if (t->TableStructure()->Description()->IsDepthNumb() && layerID == -1) {
    // a main record goes with its sub-records
    TSClass_TableStructure* s = t->TableStructure();
    const int idFld = s->GetDepthLayerIDFld(), cntFld = s->GetDepthLayerCntFld();
    // The id is read before the loop starts deleting, and the loop runs backwards so that a
    // deletion does not shift records still to be visited.
    const int32_t id = last->GetValueInt(idFld);
    for (int i = t->RecordCount() - 1; i >= 0; --i)
      if (t->GetRecord(i)->GetValueInt(idFld) == id && t->GetRecord(i)->GetValueInt(cntFld) > 0) t->DeleteRecord(i);
  }
  // The index is asked for only now, because sub-records deleted before this record would have
  // changed it.
  t->DeleteRecord(last->RecordIndex());
}

bool TSClass_StavixObject::TABLES_RecordWasInserted(StringView descriptor, int recordIndex) const {
  TSClass_Table* t = TABLES_FindTable(String(descriptor));
  if (!t || recordIndex < 0 || recordIndex >= t->RecordCount()) return false;
  return t->TableData()->RecordIDs_RecordWasInserted(*t->GetRecord(recordIndex));
}

// Gives 0 for a missing table, an empty one and one without a "depth to" field, so 0 does not
// prove that a depth was stored.
double TSClass_StavixObject::TABLES_GetMaxTableDepth(const TSClass_Table* table) const {
  if (!table || table->RecordCount() == 0) return 0;
  const int toFld = table->TableStructure()->GetDepthToFldNr();
  if (toFld < 0) return 0;
  if (IsLayerTableType(table->Tab_Type())) {
    // Layer id -1 counts the main records. The last one is taken to be the deepest, without a
    // comparison, so this result depends on the records being in depth order.
    const int n = table->GetTypeDependedRecordCount(-1);
    TSClass_Record* last = n > 0 ? table->FindTypeDependedRecord(n - 1) : nullptr;
    return last ? last->GetValueReal(toFld) : 0;
  }
  // The search starts at 0, so negative depths cannot become the result.
  double depth = 0;
  for (int i = 0; i < table->RecordCount(); ++i) depth = std::max(depth, table->GetRecord(i)->GetValueReal(toFld));
  return depth;
}

double TSClass_StavixObject::TABLES_GetMaxTableDepth(StringView descriptor) const {
  return TABLES_GetMaxTableDepth(TABLES_FindTable(String(descriptor)));
}

double TSClass_StavixObject::TABLES_GetMaxTableDepth(int tableType) const {
  return TABLES_GetMaxTableDepth(TABLES_FindTableByType(tableType));
}

// Splits a macro such as "TAB(3)" into table name and record number. The structure is returned
// even if the table or the record is missing, so the caller has to check recordNo separately.
TSClass_TableStructure* TSClass_StavixObject::TABLES_FindMacroTable(const String& macro, StringView predefinedINVID,
                                                                    String& tableName, int& recordNo) const {
  // The value -2 stays if there is no parameter, or if the table or the search field it needs is
  // missing.
  recordNo = -2;
  String param;
  if (const size_t open = macro.find(u'('); open != String::npos) {
    tableName = macro.substr(0, open);
    param = Ext_Str::ExtractBracketed(macro, u'(', u')');
  } else {
    tableName = macro;
  }
  TSClass_TableStructure* structure = TABLES_FindStructure(tableName);
  TSClass_Table* table = TABLES_FindTable(tableName);
  if (param.empty()) return structure;
  if (param == u"~") {
    // Index of the last main record: five records give 4, and an existing table without records
    // gives -1, not -2.
    if (table) recordNo = table->GetTypeDependedRecordCount(-1) - 1;
  } else if (SameText(param, u"%INVID")) {
    if (!predefinedINVID.empty() && table) table->FindRecordByINVID(predefinedINVID, recordNo);
  } else if (StartsWithText(param, u"%Find:")) {
    if (structure && table) {
      // The prefix "%Find:" is six characters long. "%Find:NAME=x" searches field NAME for "x";
      // without an equals sign the whole rest is the field name and the value is empty.
      const String rest = param.substr(6);
      const size_t eq = rest.find(u'=');
      const String field = rest.substr(0, eq);
      const String value = eq == String::npos ? String() : rest.substr(eq + 1);
      const int f = table->FieldDefs()->FindFieldIndex(field);
      if (f >= 0) recordNo = table->TableData()->FindRecordIndexByFieldValue(f, value);
    }
  } else {
    // Macros count from 1 and records from 0, so "3" gives 2. The number is not compared with the
    // record count here.
    recordNo = Ext_Str::TextToInt(param) - 1;
  }
  return structure;
}

// Fills the list from the first source that yields something. Settings in the object type
// variables replace the sample layout, and the default by table type applies only if the list is
// still empty.
void TSClass_StavixObject::TABLES_SetGridFldIndexes(const TSClass_TableStructure& structure,
                                                    std::vector<int>& fieldIndexes) const {
  fieldIndexes.clear();
  const String desc = structure.Description()->Tab_Desc();
  const int fields = structure.FieldDefs()->Count();
  if (SameText(desc, u"$DPSTRUC")) {
    // The design profile brings its own fields, so its definitions are used instead of those of
    // the structure. Without a profile, or with no more than three fields, the list stays empty
    // and no default is applied.
    if (DesignProfile && DesignProfile->FieldDefs()->Count() > 3)
      for (int i = 3; i < DesignProfile->FieldDefs()->Count(); ++i) fieldIndexes.push_back(i);
    return;
  }
  // a sample table edited in the G12 manner
  if (SAMPLES_EditG12Sample(desc)) {
    const TSClass_FieldDefs* f = structure.FieldDefs();
    const int length = f->FindFieldIndex(u"INVLENGTH");
    // The fixed sample layout needs INVLENGTH; without it the default is left to apply. The
    // further fields keep the order of the names given here, and those the structure lacks are
    // skipped.
    if (length >= 0) {
      fieldIndexes = {3, 4, length};
      for (const char16_t* name : {u"PENETR", u"INVPEN", u"BLOWCOUNT", u"RETFLUSH", u"TESTTYPE", u"SAMPCOND",
                                   u"SAMPDIAM", u"SAMPROBE", u"INVNAME", u"SMPDATE", u"COMMENTS"}) {
        const int i = f->FindFieldIndex(name);
        if (i >= 0) fieldIndexes.push_back(i);
      }
    }
  }
  if (TSClass_ObjectTypeVars* vars = ObjectTypeDefinitions()->FindObjectTypeVars(ObjectDescriptor())) {
    for (int i = 0; i < vars->Count(); ++i) {
      TSClass_ObjectTypeVar* v = vars->Var(i);
      if (v->VarType() != 16 || v->VarValue().empty() || !SameText(v->DisplayNameCLDefault(), desc)) continue;
      // A matching variable discards the sample layout even if none of its numbers turns out to be
      // usable; the default then fills the list.
      fieldIndexes.clear();
      std::vector<String> parts;
      Ext_Str::SplitByChar(v->VarValue(), u',', parts, true, false);
      for (const String& p : parts) {
        int32_t n;
        // The setting counts fields from 1, the list from 0. With ten fields, "3,5,12" gives 2 and
        // 4: 12 is out of range, and 1 and 2 would be refused because the first two fields cannot
        // be chosen.
        if (Ext_Str::TryTextToInt(Ext_Str::Trim(p), n) && n > 2 && n <= fields) fieldIndexes.push_back(n - 1);
      }
      break;
    }
  }
  if (!fieldIndexes.empty()) return;
  const int type = structure.Description()->Tab_Type();
  // The number of leading fields left out depends on the table type: four, three or otherwise two.
  const int first = (type == 6 || type == 12 || type == 13 || type == 14) ? 4
                    : (type == 9 || type == 11 || type == 23)             ? 3
                                                                          : 2;
  for (int i = first; i < fields; ++i)
    if (!SameText(structure.FieldDefs()->Field(i)->Field_Name(), u"STAVIXGUID")) fieldIndexes.push_back(i);
}

void TSClass_StavixObject::TABLES_SetGridFldIndexes(StringView descriptor, std::vector<int>& fieldIndexes) const {
  TSClass_TableStructure* s = TABLES_FindStructure(descriptor);
  if (!s) {
    fieldIndexes.clear();
    return;
  }
  TABLES_SetGridFldIndexes(*s, fieldIndexes);
}

// ---------------------------------------------------------------- update flags

void TSClass_StavixObject::TABLES_ResetUpdateFlags() {
  // Both answers concern the object as a whole, so they are fetched once and passed to each table
  // alike.
  const bool versions = TABLES_HasWellVersions();
  const bool blobs = DATASEQ_HasBlobs();
  TSClass_Tables* tables = DataTables();
  for (int i = 0; i < tables->Count(); ++i) tables->Table(i)->STATE_ResetUpdateFlags(versions, blobs);
  LocRegUpdate = false;
}

// Marks the tables and the object's own LocRegUpdate as changed; TABLES_ResetUpdateFlags is the
// counterpart.
void TSClass_StavixObject::TABLES_SetAllUpdStatus() {
  TSClass_Tables* tables = DataTables();
  for (int i = 0; i < tables->Count(); ++i) tables->Table(i)->STATE_SetFullUpdateFlags();
  LocRegUpdate = true;
}

// The order matters: the full flags must be set before the calculation reads them. Its result is
// not needed here, only the state it leaves in the tables.
void TSClass_StavixObject::TABLES_SetUpdateFlagsBeforeImport() {
  TABLES_SetAllUpdStatus();
  TABLES_CalculateUpdated();
}

// Visits the whole collection even after a change is found, because the calculation also updates
// the state of the individual tables. LocRegUpdate is not part of the result.
bool TSClass_StavixObject::TABLES_CalculateUpdated() {
  bool changed = false;
  TSClass_Tables* tables = DataTables();
  for (int i = 0; i < tables->Count(); ++i) {
    TSClass_Table* t = tables->Table(i);
    TSClass_TableData* data = t->TableData();
    const int type = t->Tab_Type();
    // For tables with class data and for types 26 to 32 nothing is calculated: WasUpdateC is taken
    // as it stands, so whoever changes such data has to set it.
    if (t->TableStructure()->Description()->HasClassData() || (type >= 26 && type <= 32)) {
      changed |= data->WasUpdateC;
      continue;
    }
    if (t->STATE_CalculateUpdated()) changed = true;
    // Loaded duplicate record ids force an update even if the calculation found no change. This
    // has to follow the calculation, so that the flag set here is the one that remains.
    if (data->DuplRecIDsLoaded) {
      data->WasUpdateC = true;
      changed = true;
    }
  }
  return changed;
}

}  // namespace stavix
