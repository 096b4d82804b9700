// The run-time initialisation of a location object (loaded from a project,
// created new in one, or made outside any project), its type-specific steps
// after creating, loading and before editing, and its preparation for
// graphics.
#include <cmath>

#include "core/Ext_Str.h"
#include "core/StavixMsg.h"
#include "core/StavixMessages.h"
#include "core/TS_String.h"
#include "core/TS_StringList.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectHemispheres.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

// Ties a location object to its project, location id and object type, and runs type-dependent
// steps at set points of its life. The initialisers that take a database name store the object's
// basic data first and then meet in RUNTIME_Initialisation, which copies the type definition,
// prepares structures and, unless told not to, creates the temporary tables. The steps after
// creating and loading, before editing and after saving work on the head data and mostly branch on
// the type's descriptor. For graphics, project values become extra head fields before the tables'
// class data are prepared. Simple macros are evaluated on an object set up with a type built in
// memory.
constexpr uint16_t kMsgInputControl = 1635;
constexpr uint16_t kMsgWarning = 5950;
constexpr uint16_t kMsgTK25Mismatch = 9117;
constexpr uint16_t kMsgARNUMUsed = 9118;
constexpr uint16_t kMsgEndDepthDeeper = 1846;
constexpr uint16_t kMsgProject = 2084;

// The floor drops the time of day, so just the day number is turned into text.
String RuntimeToday() { return Ext_Str::DateToDMYStr(std::floor(Ext_Str::NowDateTime())); }

// A missing configuration or missing special functions count as switched off.
bool NetworkZAZI() {
  TSClass_StavixConfig* config = StavixConfig();
  return config && config->GetConfigSpecialFunctions() && config->GetConfigSpecialFunctions()->NetworkZAZI;
}

}  // namespace

// The basic data are stored before the unit setting and RUNTIME_Initialisation run, so both work
// on the values of this location and not on those of an earlier one.
void TSClass_StavixObject::RUNTIME_InitialisationLoadFromProject(const String& databaseName, const String& projectID,
                                                                 int32_t locationID,
                                                                 TSClass_ObjectTypeDefinitions& source,
                                                                 const String& objectType, const String& createDate,
                                                                 int32_t regOptions) {
  DatabaseName = databaseName;
  CreateDate = createDate;
  LocRegOptions = regOptions;
  UNITS_SetLocOptionsImperialUnit(UNITS_LocRegOptImperialUnit());
  RUNTIME_Initialisation(projectID, locationID, source, objectType);
}

// Differs from the load variant in the final false: structures are prepared but no temporary
// tables are created. RUNTIME_PrepareTempTables still has to run before anything relies on those
// tables.
void TSClass_StavixObject::RUNTIME_InitialisationBeforeLoad(const String& databaseName, const String& projectID,
                                                            int32_t locationID, TSClass_ObjectTypeDefinitions& source,
                                                            const String& objectType, const String& createDate,
                                                            int32_t regOptions) {
  DatabaseName = databaseName;
  CreateDate = createDate;
  LocRegOptions = regOptions;
  UNITS_SetLocOptionsImperialUnit(UNITS_LocRegOptImperialUnit());
  RUNTIME_Initialisation(projectID, locationID, source, objectType, false);
}

void TSClass_StavixObject::RUNTIME_InitialisationNewInProject(const String& databaseName, const String& projectID,
                                                              int32_t locationID,
                                                              TSClass_ObjectTypeDefinitions& source,
                                                              const String& objectType) {
  const String today = RuntimeToday();  // "DD.MM.YYYY"
  // Turns the day text round into year, month, day: "07.03.2024" becomes "20240307". A new
  // location starts with registration options 0.
  RUNTIME_InitialisationLoadFromProject(databaseName, projectID, locationID, source, objectType,
                                        today.substr(6, 4) + today.substr(3, 2) + today.substr(0, 2), 0);
}

// The source must hold objectType. The definitions are taken over into child 2 of this object, so
// the column removal below leaves the source as it is for other locations.
void TSClass_StavixObject::RUNTIME_Initialisation(const String& projectID, int32_t locationID,
                                                  TSClass_ObjectTypeDefinitions& source, const String& objectType,
                                                  bool withTempTables) {
  Params()->SetProjectID(projectID);
  Params()->SetLocationID(uint32_t(locationID));
  // the object's own copy of its object type, without the project column
  TSClass_ObjectTypeDefinitions* own = GetChild<TSClass_ObjectTypeDefinitions>(2);
  // Emptying both lists first lets an object be initialised again, as RUNTIME_CalcSimpleMacros
  // does on each call, without piling up types and structures.
  own->ObjectTypes()->FreeAll();
  own->TableStructures()->FreeAll();
  own->AddObjectTypeDef(source, objectType);
  // When this throws, the ids are already set and the former definitions are gone, so the object
  // needs another successful initialisation before use.
  if (own->ObjectTypes()->Count() == 0) throw EStavixError::CreateResFmt(1911, {objectType});
  TSClass_TableStructures* all = own->TableStructures();
  for (int i = 0; i < all->Count(); ++i) {
    TSClass_FieldDefs* f = all->Structure(i)->FieldDefs();
    // Only the first field is tested, and the count test keeps Field(0) away from a structure
    // without fields.
    if (f->Count() > 0 && SameText(f->Field(0)->Field_Name(), u"PRJ_ID")) f->RemoveFieldPrjID();
  }
  // Runs after the column removal, so the structures are checked in the form the object will use.
  own->CheckObjectTypeStructures();
  if (withTempTables) {
    RUNTIME_Prepare();
  } else {
    RUNTIME_PrepareStructureData();
  }
  // Comes last, when project id, location id and structures are in place.
  Params()->SetINVID(INVID_GetLocationINVID());
}

// Structures come first and the tables second. RUNTIME_InitialisationBeforeLoad uses just the
// first half.
void TSClass_StavixObject::RUNTIME_Prepare() {
  RUNTIME_PrepareStructureData();
  RUNTIME_PrepareTempTables();
}

void TSClass_StavixObject::RUNTIME_PrepareStructureData() {
  TTABS_PrepareTempASBVersionsStructures();
  DATASEQ_CreateDesignProfileTable();
}

void TSClass_StavixObject::RUNTIME_PrepareTempTables() {
  TTABS_CreateTempTableSet(6, 6, -1, CategorieTables[0]);
  TTABS_CreateTempTableSet(10, 11, 2, CategorieTables[1]);
  // Stands between the second and third table sets; keep this position when adding or moving a
  // set.
  DATASEQ_NameTables();
  TTABS_CreateTempTableSet(18, 19, 2, CategorieTables[2]);
  TTABS_CreateTempTableSet(22, 23, 2, CategorieTables[3]);
}

// Takes a snapshot of head values as they were loaded. It must run once the head data are in and
// before they are edited; a call after an edit would replace the remembered values with the edited
// ones.
void TSClass_StavixObject::RUNTIME_SpecialInitsAfterLoad() {
  REM_LoadTK25 = GENDATA_GetFieldContent(u"TK25");
  REM_LoadARFACH = GENDATA_GetFieldContent(u"ARFACH");
  REM_LoadARNUM = GENDATA_GetFieldContent(u"ARNUM");
  REM_CurrentXCoord = GENDATA_GetX();
  REM_CurrentYCoord = GENDATA_GetY();
  REM_CurrentZCoordB = GENDATA_GetElevation();
  REM_ZURUV_CalcGemError = false;
}

// Most defaults apply to locations that were newly created. With asImport true, what remains is
// the LGRBSTV2 identification and the class data hook at the end, which gets the flag passed on.
void TSClass_StavixObject::RUNTIME_SpecialInitsAfterCreate(bool asImport) {
  TSClass_DatabaseProject* project = ParentProject();
  // Without a project or an open database the owner is empty, and ERFNAME is then written as empty
  // text.
  const String owner = project && project->Database() ? project->Database()->SDO_GetObjOwner() : String();
  const String today = RuntimeToday();
  const String type = ObjectDescriptor();
  auto is = [&](const char16_t* t) { return SameText(type, t); };
  auto set = [&](const char16_t* field, const String& value) { GENDATA_SetFieldContent(field, value, true, false); };
  // An import skips this whole block, so imported head values are not overwritten by calculated or
  // default ones.
  if (!asImport) {
    // The head records are prepared before the calculations and field writes that work on them.
    GENDATA_PrepareAllHeadRecords();
    TABLES_AutoCalculateFields(uint8_t(TPJO_ImportLOCOption::ilo_CalculateNewAutoIDs));
    TABLES_AutoCalculateFormulas(uint8_t(TPJO_ImportLOCOption::ilo_CalculateNewAutoIDs));
    if (is(u"ABDBSEP3")) {
      // Without the network option the number comes from the object id: id 25 gives ARNUM "9025".
      // With it, ARNUM is left alone, the coordinates and HSYS are emptied and fixed codes are
      // entered instead.
      if (!NetworkZAZI()) {
        set(u"ARNUM", IntToStr(ObjectID() + 9000));
      } else {
        set(u"VERTR", u"U");
        set(u"XCOORD", String());
        set(u"YCOORD", String());
        set(u"BLAND", u"SH");
        set(u"HFIND", u"NV");
        set(u"HSYS", String());
        set(u"LOGMESS", u"0");
      }
      set(u"ERFNAME", owner);
      set(u"ERFDATUM", today);
    }
    // The date field is ERFDAT in these types, but ERFDATUM in ABDBSEP3 above.
    if (is(u"ABDBHLUG") || is(u"ADIVOVU") || is(u"KABLOKAT")) set(u"ERFDAT", today);
    if (is(u"GUTAHLUG") || is(u"GDIVOVU")) {
      set(u"ERFDAT", today);
      set(u"LONGNAME", String());
    }
    if (is(u"DABOGEOA")) {
      set(u"B_DATUM", today);
      set(u"S_DATUM", today);
    }
  }
  // This block also runs for imports, provided the database has the DOZA creation option.
  if (is(u"LGRBSTV2") && RUNTIME_LocCreateDOZA()) {
    int32_t tk25;
    const String pid = ProjectID();
    // The sheet number is characters 3 to 6 of the project id: "AB7521" with object id 42 gives
    // TK25 7521 and GA_IDENT 752100042. An id that is too short or has no number there falls back
    // to 9999, giving 999900042. The length test must stay ahead of substr.
    if (pid.size() < 6 || !Ext_Str::TryTextToInt(pid.substr(2, 4), tk25)) tk25 = 9999;
    set(u"TK25", IntToStr(tk25));
    set(u"GA_IDENT", IntToStr(int64_t(ObjectID()) + int64_t(tk25) * 100000));
  }
  // Kept apart from the block above because author and date do not depend on the DOZA option, but
  // are left alone on import.
  if (is(u"LGRBSTV2") && !asImport) {
    set(u"ERFNAME", owner);
    set(u"ERFDAT", today);
  }
  // The last step, so the class data find the head fields already filled.
  if (TSClass_Table* t = GENDATA_GetStavixClassTable()) t->TableClassData()->SObjectClassData_AfterCreate(asImport);
}

void TSClass_StavixObject::RUNTIME_SpecialInitsBeforeEdit() {
  const String type = ObjectDescriptor();
  if (!SameText(type, u"G1BORLOG") && !SameText(type, u"G1GRGRM") && !SameText(type, u"G1GRACTN") &&
      !SameText(type, u"G1GRANLY") && !SameText(type, u"G1GRPANL"))
    return;
  // Turns a signed value into a magnitude plus a hemisphere letter: -12.5 is stored as 12.5, and
  // the entry's letter goes into its hemisphere field.
  for (const THemisphereField& h : kHemisphereFields) {
    const double v = GENDATA_GetFieldContentReal(h.Value);
    // Zero and positive values keep their hemisphere field untouched. A converted value is
    // positive, so a second run before the next edit changes nothing.
    if (v >= 0) continue;
    GENDATA_SetFieldContent(h.Value, Ext_Str::FloatToDotStr(-v), true, false);
    GENDATA_SetFieldContent(h.Hemisphere, h.Letter, true, false);
  }
}

// Returns true when a warning was shown and false when there was nothing to report or the object
// has no project. The first hit ends the checks, so the user sees at most one message per call.
bool TSClass_StavixObject::RUNTIME_SpecialWarningAfterEditAfterSave() {
  TSClass_DatabaseProject* project = ParentProject();
  if (!project) return false;
  TPJO_Database* db = project->Database();
  const String type = ObjectDescriptor();
  auto warn = [](const String& text) { MessageDlg(text, GetMessage(kMsgInputControl), TMsgDlgType::mtWarning); };
  // Both checks depend on the object type and on a matching edit option of the database. The types
  // exclude each other, so hlug alone is enough to choose the table name further down.
  const bool hlug = SameText(type, u"ABDBHLUG") && db && db->LocEditDORA();
  const bool lrlp = SameText(type, u"ADIVOVU") && db && db->LocEditLRLP();
  if (hlug || lrlp) {
    if (!GENDATA_CHECK_TK25PRJID(ProjectID())) {
      warn(GetMessage(kMsgWarning) + u" " + GetMessage(kMsgTK25Mismatch));
      return true;
    }
    if (!GENDATA_CHECK_HLUGARNUM(hlug ? u"HLUGSTM" : u"LRLPSTM", true)) {
      warn(GetMessage(kMsgWarning) + u" " + GetMessage(kMsgARNUMUsed));
      return true;
    }
  }
  if (SameText(type, u"GSANHA")) {
    // Takes the deeper of the two layer tables as the depth that is documented.
    const double d = std::max(TABLES_GetMaxTableDepth(u"GSASCHGE"), TABLES_GetMaxTableDepth(u"GSASCHS3"));
    // A depth of 0 means there is nothing to compare with. With layers down to 12.0, an end depth
    // of 12.5 warns and one of exactly 12.0 does not.
    if (d > 0 && GENDATA_GetEndDepth() > d) {
      warn(GetMessage(kMsgEndDepthDeeper));
      return true;
    }
  }
  return false;
}

// The project fields are added first, because that step replaces the head table's structure; class
// data prepared earlier would have seen the old one.
void TSClass_StavixObject::RUNTIME_PrepareForGraphic() {
  RUNTIME_AddProjectInfoForGraphic();
  TSClass_Tables* tables = DataTables();
  for (int i = 0; i < tables->Count(); ++i)
    if (tables->Table(i)->TableStructure()->Description()->HasClassData())
      tables->Table(i)->TableClassData()->SObjectClassData_PrepareForGraphic();
}

// Returns the field of the structure, or null when the object has no head structure. It does not
// look for an existing field of the same name, so the caller has to.
TSClass_FieldDef* TSClass_StavixObject::RUNTIME_AddGenDataField(const String& name, const String& type,
                                                                uint8_t length, uint8_t decimals,
                                                                const String& longName) {
  TSClass_TableStructure* s = TABLES_FindGenDataStructure();
  if (!s) return nullptr;
  TSClass_FieldDef* f = s->FieldDefs()->AddField(name, type, length, decimals);
  f->SetField_Long(longName);
  s->FieldDefs()->RenumberFieldCnt();
  // The table keeps its own field list. Adding the field to both and renumbering both keeps the
  // field positions alike; without a table the structure alone is extended.
  if (TSClass_Table* t = DataTables()->FindTableByDescriptor(s->Description()->Tab_Desc())) {
    TSClass_FieldDef* tf = t->FieldDefs()->AddField(name, type, length, decimals);
    tf->SetField_Long(longName);
    t->FieldDefs()->RenumberFieldCnt();
  }
  return f;
}

// Works in stages: collect names and values, add the fields still missing from the head structure,
// pass the structure to the head table, then fill the record.
void TSClass_StavixObject::RUNTIME_AddProjectInfoForGraphic() {
  TSClass_DatabaseProject* project = ParentProject();
  TSClass_TableStructure* head = TABLES_FindGenDataStructure();
  if (!project || !head) return;
  TSClass_ProjectParams* pp = project->ProjectParams();
  struct Entry {
    String name;
    uint16_t message;  // 0: the long name is the field name itself
    String value;
  };
  // Date 0 means no date is known and gives empty text, not the calendar day that belongs to
  // number 0.
  const double date = pp->PrjCreateDate();
  std::vector<Entry> entries = {{u"PRJ_ID", 2050, pp->PrjID()},
                                {u"PRJ_NAME", 2051, pp->PrjName()},
                                {u"PRJ_ALIAS", 2052, pp->PrjAlias()},
                                {u"PRJ_USER", 2048, pp->PrjAuthor()},
                                {u"PRJ_DATE", 2053, date == 0 ? String() : Ext_Str::DateToDMYStr(date)}};
  // the project-manager entries from the enhanced project parameters
  const TSClass_StringList* enhanced = pp->EnhancedProjectParams();
  // A missing list or line gives empty text, so the field is still created and just has no
  // content.
  auto enhancedValue = [&](int k) {
    return enhanced && k < enhanced->LineCount() ? enhanced->GetString(k) : String();
  };
  // The outer handler covers the lookups as well. Entries collected before an exception stay in
  // the list and are still written.
  try {
    TPJO_Database& db = project->NeedDatabase();
    try {
      db.PRJMAN_Prepare();
    } catch (const std::exception&) {
      // a project manager that cannot be prepared adds no entries
    }
    const TSClass_TableStructure* manager = db.DatabaseStructures()->TableStructureByDescriptor(u"PRJMGR");
    if (manager && manager->FieldDefs()) {
      const TSClass_FieldDefs& fields = *manager->FieldDefs();
      if (fields.HasExtendPrMgr_ZeruvO()) {
        // The order matters: the position of a name here is the line number of its value in the
        // enhanced parameters.
        const std::pair<const char16_t*, uint16_t> extended[] = {
            {u"PRJ_REPORT", 3362}, {u"PRJ_TITLE", 7742}, {u"PRJ_CLIENT", 7743}, {u"PRJ_GEOPOS", 7744}};
        for (int k = 0; k < 4; ++k) entries.push_back({extended[k].first, extended[k].second, enhancedValue(k)});
      } else {
        // the columns after PRJ_PATH hold the enhanced parameters in order;
        // the GUID column is the row's key, no parameter
        const int path = fields.FindFieldIndex(u"PRJ_PATH");
        int k = 0;
        for (int i = path + 1; path >= 0 && i < fields.Count(); ++i) {
          const String name = fields.Field(i)->Field_Name();
          if (SameText(name, u"STAVIXGUID")) continue;
          entries.push_back({name, 0, enhancedValue(k++)});
        }
      }
    }
  } catch (const std::exception&) {
    // without the project manager the project fields above are all
  }
  for (const Entry& e : entries) {
    const String name = u"%Project_" + e.name;
    // Skipping existing fields lets the preparation run repeatedly without duplicates; the values
    // are still refreshed below.
    if (!head->FieldDefs()->FindFieldDef(name)) {
      TSClass_FieldDef* f = head->FieldDefs()->AddField(name, u"C", 254, 0);
      f->SetField_Long(GetMessage(kMsgProject) + u" " + (e.message ? GetMessage(e.message) : e.name));
      // the long name in every language that has the entry's message
      if (TSClass_LocalizeStrings* names = f->Field_LongLocalizeStrings(); names && e.message) {
        for (int lang = 1; lang <= 11; ++lang) {
          const auto l = TResourceLanguage(lang);
          const String text = GetMessageInLanguage(e.message, l);
          if (!text.empty()) names->SetString(l, GetMessageInLanguage(kMsgProject, l) + u" " + text);
        }
      }
      head->FieldDefs()->RenumberFieldCnt();
    }
  }
  // the head table takes a copy of the extended structure, its records kept
  if (TSClass_Table* t = DataTables()->FindTableByDescriptor(head->Description()->Tab_Desc()))
    t->TableStructure()->AssignClass(head);
  // run-time values, no edit of the stored head data: the record keeps its
  // state, so a loaded object prepared for graphics has nothing to save
  TSClass_Table* t = DataTables()->FindTableByDescriptor(head->Description()->Tab_Desc());
  TSClass_Record* r = GENDATA_FindRecord(head->Description()->Tab_Desc());
  // Without a head record the new fields exist but stay without values.
  if (!t || !r) return;
  for (const Entry& e : entries) {
    const int f = t->FieldDefs()->FindFieldIndex(u"%Project_" + e.name);
    // The position is looked up in the table's own fields, which know the new names only after the
    // structure was assigned above.
    if (f >= 0) r->SetValue(f, e.value);
  }
}

void TSClass_StavixObject::RUNTIME_PrepareBasicMacros() {
  // the system macros: an object type of its own, its variables supplied
  // by the calculated values 7, 8, 11 and 12
  auto holder = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  TSClass_ObjectType* type = holder->ObjectTypes()->AddObjectType(u"%SYSLTPG", u"%SYSLTPG", 1);
  type->AddRuntimeObjectTypeVars();
  struct SystemVar {
    const char16_t* descriptor;
    uint16_t message;
    int32_t value;
  };
  static constexpr SystemVar kSystemVars[] = {
      {u"SYSDATE", 5936, 11}, {u"SYSTIME", 5937, 12}, {u"CURRENTPAGE", 2036, 7}, {u"MAXIMUMPAGE", 2055, 8}};
  for (const SystemVar& v : kSystemVars)
    type->ObjectTypeVars()->AddRuntimeObjectTypeVar(3, v.value, GetMessage(v.message), v.descriptor);
  // The holder may end with this function, because the initialisation takes the type over into the
  // object's own definitions.
  RUNTIME_Initialisation(u"030164", 9999, *holder, u"%SYSLTPG");
}

// Sets the object up afresh on each call, replacing its project id, location id and type
// definitions. Use an object kept for this purpose, not one that holds a loaded location.
String TSClass_StavixObject::RUNTIME_CalcSimpleMacros(const String& macro) {
  RUNTIME_PrepareBasicMacros();
  const double now = Ext_Str::NowDateTime();
  const double today = std::floor(now);
  TLTO_CalculatedLocTypeVars values;
  // The day number and the day fraction are passed apart under the value numbers of SYSDATE and
  // SYSTIME: 45000.25 gives "45000" for 11 and "0.25" for 12. The page variables, 7 and 8, get no
  // value here.
  values.Items.push_back({11, IntToStr(int64_t(today))});
  values.Items.push_back({12, Ext_Str::FloatToDotStrGeneral(now - today)});
  TStavixFieldType type = TStavixFieldType::stavft_Text;
  return TRANSLATE_GeneralDataExtended(macro, &values, type, String(), 0, 0);
}

// Without a project or database the option counts as off.
bool TSClass_StavixObject::RUNTIME_LocCreateDOZA() const {
  TSClass_DatabaseProject* p = ParentProject();
  return p && p->Database() && p->Database()->LocCreateDOZA();
}

// Besides the database option, the object must be of type GSANHA.
bool TSClass_StavixObject::RUNTIME_LocEditZURUV() const {
  TSClass_DatabaseProject* p = ParentProject();
  return SameText(ObjectDescriptor(), u"GSANHA") && p && p->Database() && p->Database()->LocEditZURUV();
}

// The project decides; an object outside any project cannot be deleted this way.
bool TSClass_StavixObject::RUNTIME_CanDeleteFromDatabase() const {
  TSClass_DatabaseProject* p = ParentProject();
  return p && p->CanDelLocation();
}

}  // namespace stavix
