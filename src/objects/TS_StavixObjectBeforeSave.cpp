// What a location object computes before it is written: empty version
// records removed, the fixed rules of some object types, the layer rules,
// and the computed fields the object-type variables declare.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <mutex>
#include <set>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/Variant.h"
#include "dictionaries/Stavix_FormelTree.h"
#include "model/TS_GaussKrueger.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectHemispheres.h"
#include "objects/TS_StavixObjectServices.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

using Opt = TPJO_ImportLOCOption;
bool Has(uint8_t options, Opt o) { return (options & uint8_t(o)) != 0; }

// The flag is passed as a pointer to member, so one function serves every special function.
// Without a configuration each of them counts as off.
bool SpecialFunction(bool TSClass_StavixConfigSpecialFunctions::*flag) {
  TSClass_StavixConfig* config = StavixConfig();
  TSClass_StavixConfigSpecialFunctions* f = config ? config->GetConfigSpecialFunctions() : nullptr;
  return f && f->*flag;
}

// The whole part of the date value is the day, and floor drops the time of day.
String SaveToday() { return Ext_Str::DateToDMYStr(std::floor(Ext_Str::NowDateTime())); }

String Left(const String& s, size_t n) { return s.substr(0, std::min(n, s.size())); }

// A new automatic character id: the milliseconds since 01.01.2000 in base
// 35, least significant digit first, cut or padded with "0" to 10; never
// the same as the last one the process made.
String NewAutoCharID() {
  static std::mutex guard;
  static String last;
  static const char16_t digits[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXY";
  // The lock is held through the whole loop, so two threads can't read the same last id. A second
  // call within one millisecond spins here until the clock moves on.
  std::lock_guard<std::mutex> lock(guard);
  for (;;) {
    const auto epoch = std::chrono::sys_days{std::chrono::year{2000} / 1 / 1};
    uint64_t ms = uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now() - epoch).count());
    String id;
    do {
      // A count of 36 gives digit 1, then 36 / 35 = 1 gives digit 1 again, so the id is
      // "1100000000". The fastest digit comes first, so ids don't sort by time.
      id += digits[ms % 35];
      ms /= 35;
    } while (ms > 0);
    // 35 to the power of 10 milliseconds is far beyond any real date, so in practice ids are
    // padded and not cut.
    id = Left(id, 10);
    while (id.size() < 10) id += u'0';
    if (id != last) {
      last = id;
      return id;
    }
  }
}

struct TVarTarget {
  String table, field;  // table empty for a head field
};
TVarTarget SplitTarget(const String& target) {
  // Upper case makes the names comparable. "lgr2filt.m_ident" gives table LGR2FILT and field
  // M_IDENT; only the first dot separates.
  const String upper = Ext_Str::UpperCaseLocale(target);
  const size_t dot = upper.find(u'.');
  if (dot == String::npos) return {String(), upper};
  return {upper.substr(0, dot), upper.substr(dot + 1)};
}

bool RecordChangedOrNew(const TSClass_Record& r) {
  return r.RecordState() == TRecordState::trst_update || r.RecordState() == TRecordState::trst_new;
}

}  // namespace

// The layer rules and the macros that count records, look for depths or run layer queries ask this
// first and stay out when it is true.
bool TSClass_StavixObject::TABLES_ObjectHasOnlyGeneralData(uint8_t options) {
  return Has(options, Opt::ilo_ObjectQueryEdit) || Has(options, Opt::ilo_ImportGeneralData);
}

void TSClass_StavixObject::TABLES_CheckSetLocRegUpdate(StringView fieldName) {
  TSClass_DatabaseProject* p = ParentProject();
  if (!p || !p->Database()) return;
  // The project's own definition of LOCREG goes before the system structure. The flag is only ever
  // set here, never taken back, so an earlier reason for the register update survives.
  TSClass_TableStructure* locreg = p->Database()->DatabaseOTD()->TableStructureByDescriptor(u"LOCREG");
  if (!locreg && SystemStructures()) locreg = SystemStructures()->GetSystemStructure(u"LOCREG");
  if (locreg && locreg->FieldDefs()->FindFieldIndex(fieldName) >= 0) LocRegUpdate = true;
}

void TSClass_StavixObject::TABLES_ClearAutoCharIDs(const TSClass_TableStructure& structure,
                                                   TSClass_Record& record) const {
  TSClass_ObjectTypeVars* vars = ObjectTypeDefinitions()->FindObjectTypeVars(ObjectDescriptor());
  if (!vars) return;
  // The index i serves for the structure and for the record, so the record has to be built on this
  // structure. An emptied id is filled anew by the automatic id step of
  // TABLES_AutoCalculateFields. The record state is left to the caller.
  const String desc = structure.Description()->Tab_Desc();
  for (int i = 0; i < structure.FieldDefs()->Count(); ++i)
    if (vars->IsAutoCharIDField(desc, structure.FieldDefs()->Field(i)->Field_Name())) record.SetValue(i, String());
}

// ---------------------------------------------------------------- before save

void TSClass_StavixObject::TABLES_SpecialCalcBeforeSave(uint8_t options) {
  // Without a project nothing below runs, the declared computed fields included. The order of the
  // steps matters: the type rules write head fields first, so the macros and formulas of the later
  // steps read the new values.
  TSClass_DatabaseProject* project = ParentProject();
  if (!project) return;
  TPJO_Database* db = project->Database();
  const String type = ObjectDescriptor();
  auto is = [&](const char16_t* t) { return SameText(type, t); };
  // The two flags are the overwrite and the only-if-changed switch, as in
  // TABLES_AutoCalculateFields: these rules replace existing content and do so whether or not the
  // object was changed.
  auto set = [&](const char16_t* field, const String& value) { GENDATA_SetFieldContent(field, value, true, false); };
  auto get = [&](const char16_t* field) { return GENDATA_GetFieldContent(field); };

  // 1. empty version records
  for (int kind : {10, 22, 18}) {
    TSClass_Table* reg = TABLES_FindTableByType(kind);
    if (!reg) continue;
    // Counting down keeps the remaining indexes valid when a record is deleted.
    for (int i = reg->RecordCount() - 1; i >= 0; --i) {
      TSClass_Record* r = reg->GetRecord(i);
      // only register records of types 18 and 22 can be empty
      if (kind == 10 || !reg->RecordEmpty(r)) continue;
      const int pos = kind == 18 ? 2 : 3;
      // Inside this loop set is the table group of the version kind and hides the function of the
      // same name above.
      TSClass_Tables* set = CategorieTables[size_t(pos)].get();
      TSClass_Table* detail = nullptr;
      for (int k = 0; set && k < set->Count() && !detail; ++k) {
        int32_t id;
        const String d = set->Table(k)->Descriptor();
        // The version number stands in characters 5 to 8 of the descriptor and has to equal field
        // 2 of the register record: a descriptor ending in 0012 after four characters belongs to
        // version 12.
        if (d.size() >= 8 && Ext_Str::TryTextToInt(d.substr(4, 4), id) && id == r->GetValueInt(2))
          detail = set->Table(k);
      }
      // A version whose detail table is missing counts as empty too. The register record goes only
      // when both it and its details hold nothing.
      const bool emptyDetail =
          !detail || detail->RecordCount() == 0 || (detail->RecordCount() == 1 && detail->RecordEmpty(0));
      if (emptyDetail) reg->DeleteRecord(i);
    }
  }

  // 2. the rules of the object types
  if (is(u"LGRBSTV2") && db && db->LocCreateDOZA()) {
    const double x = GENDATA_GetX(), y = GENDATA_GetY();
    // Both start with the untransformed values, which are stored if the transformation leaves them
    // alone.
    double x4 = x, y4 = y;
    TGaussKrueger().TransformGKToStrip(12, y, x, x4, y4);
    set(u"XCOORD_4", Ext_Str::FloatToDotStr(x4));
    set(u"YCOORD_4", Ext_Str::FloatToDotStr(y4));
    // The depth limits belong to the deeper class: 19.9 gives "1", 20 gives "3", 50 gives "10" and
    // 100 gives "14". The date parts are padded so that the text has a fixed width: 1998, 3 and 7
    // give "19980307".
    const double end = GENDATA_GetEndDepth();
    set(u"LP_SYMCOL", end < 20 ? u"1" : end < 50 ? u"3" : end < 100 ? u"10" : u"14");
    set(u"LP_SYMNR", TABLES_GetRecordCount(u"LGR2SVDA") == 0 ? u"17" : u"56");
    set(u"BOHRZ_VON", Ext_Str::PadLeft(get(u"BZEITA_J"), u'0', 4) + Ext_Str::PadLeft(get(u"BZEITA_M"), u'0', 2) +
                          Ext_Str::PadLeft(get(u"BZEITA_T"), u'0', 2));
    // The count check guards field 8, which is addressed by its fixed position below.
    if (TSClass_Table* filters = TABLES_FindTable(u"LGR2FILT"); filters && filters->FieldDefs()->Count() > 8) {
      // every new record gets an id of its own: the database's next free id,
      // then counting on past the ids this save has already handed out
      int32_t next = 0;
      for (int i = 0; i < filters->RecordCount(); ++i) {
        TSClass_Record* r = filters->GetRecord(i);
        if (!r->GetValue(8).empty()) continue;
        // The database is asked once, at the first record without an id, so a save without new
        // records costs no query.
        if (next == 0) {
          int32_t last = 0;
          // The free id is raised above every id in the table, saved or not. If the database
          // answers 100 and a record here already has 103, counting starts at 104.
          next = db->GetFreeID(project->OBJECT_TableName(u"LOC_LGR2FILT"), u"M_IDENT", TSDO_SQLCondition(), last);
          for (int k = 0; k < filters->RecordCount(); ++k)
            next = std::max(next, filters->GetRecord(k)->GetValueInt(8) + 1);
        }
        r->SetValue(8, IntToStr(next++));
        r->SetRecordState(TRecordState::trst_update);
      }
    }
  }
  if ((is(u"LGRBSTV2") && SpecialFunction(&TSClass_StavixConfigSpecialFunctions::NetworkZORUV)) || is(u"KABLOKAT")) {
    // A name of more than 12 characters becomes its first 12 and three dots, 15 in all; one of
    // exactly 12 is kept whole.
    const String longName = get(u"LONGNAME");
    set(u"SHORTNAME", longName.size() > 12 ? longName.substr(0, 12) + u"..." : longName);
  }
  auto clearIfFirstEmpty = [&](const char16_t* table) {
    // The first record alone decides, and then the whole table is emptied from the back, any later
    // records included.
    TSClass_Table* t = TABLES_FindTable(table);
    if (t && t->RecordCount() > 0 && t->RecordEmpty(0))
      for (int i = t->RecordCount() - 1; i >= 0; --i) t->DeleteRecord(i);
  };
  if (is(u"LFWBGWMB")) clearIfFirstEmpty(u"LFWBGMBE");
  if (is(u"LFWBQUEL")) clearIfFirstEmpty(u"LFWBQLSE");
  if (is(u"SHSTDAGD")) {
    // An empty part leaves out its slash as well. With number 7 and subject AB the name ends in
    // "/0007/AB", without a number only in "/AB".
    String name = get(u"BPKTKARTE");
    if (String n = get(u"LFD_ARNUM"); !n.empty()) name += u"/" + Ext_Str::PadLeft(n, u'0', 4);
    if (String f = get(u"ARFACH"); !f.empty()) name += u"/" + f;
    set(u"LONGNAME", name);
  }
  // The end date moves only when the head data were changed, so saving an untouched object keeps
  // the old date.
  if ((is(u"ABDBHLUG") || is(u"GUTAHLUG") || is(u"ADIVOVU") || is(u"GDIVOVU")) && GENDATA_WasChanged())
    set(u"DATAEND", SaveToday());
  if (is(u"SABISGEO")) set(u"LONGNAME", get(u"SHORTNAME"));
  if (is(u"ABDBSEP3")) {
    // The id is built once and then kept, even if its parts change later. The number is brought to
    // four digits, so 12 enters as "0012".
    if (get(u"BID").empty())
      set(u"BID", get(u"TK25") + get(u"ARFACH") + Ext_Str::IntToStrZeroPad(Ext_Str::TextToInt(get(u"ARNUM")), 4));
    set(u"SHORTNAME", Left(get(u"AKBEZ"), 15));
    if (SpecialFunction(&TSClass_StavixConfigSpecialFunctions::NetworkZAZI)) {
      // The full name goes to ANAME, and LONGNAME takes its first 40 characters.
      String name = get(u"BOHRPUNKTK");
      if (String n = get(u"ARNUM"); !n.empty()) name += u"/" + Ext_Str::PadLeft(n, u'0', 4);
      if (String f = get(u"ARFACH"); !f.empty()) name += u"/" + f;
      set(u"ANAME", name);
      set(u"LONGNAME", Left(name, 40));
    }
  }
  if (is(u"G1SPRING")) {
    // One date is written in two forms. With SETID A, SPRINGID 7 and 5 March 2021 the short name
    // is "A7210305" and the long name "A/7 - 2021-03-05".
    const double calib = GENDATA_GetFieldContentDateTime(u"CALIBDATE");
    const String dmy = Ext_Str::DateToDMYStr(calib);
    set(u"SHORTNAME", get(u"SETID") + get(u"SPRINGID") + Ext_Str::ReformatDateText(dmy, u"YYMMDD"));
    set(u"LONGNAME", get(u"SETID") + u"/" + get(u"SPRINGID") + u" - " + Ext_Str::ReformatDateText(dmy, u"YYYY-MM-DD"));
    LocRegUpdate = true;
  }
  auto coordinateSigns = [&] {
    for (const THemisphereField& h : kHemisphereFields) {
      const double v = GENDATA_GetFieldContentReal(h.Value);
      // The hemisphere letter makes the value negative: 71.5 becomes -71.5. Only positive values
      // are turned, so a second save does not flip the sign back.
      if (get(h.Hemisphere) == h.Letter && v > 0) set(h.Value, Ext_Str::FloatToDotStr(-v));
    }
  };
  if (is(u"G1BORLOG")) {
    const String first = Left(get(u"LONGNAME"), 15);
    // The comparison comes before the write, so the register is updated only when the short name
    // really changes.
    if (get(u"SHORTNAME") != first) {
      set(u"SHORTNAME", first);
      LocRegUpdate = true;
    }
    coordinateSigns();
  }
  if (is(u"G1GRGRM") || is(u"G1GRACTN") || is(u"G1GRANLY") || is(u"G1GRPANL")) {
    coordinateSigns();
    // With this option the version of the class data stays as it was delivered.
    if (!Has(options, Opt::ilo_KeepOriginalData))
      if (TSClass_Table* t = GENDATA_GetStavixClassTable()) t->TableClassData()->SObjectClassData_SetVersion();
  }

  // 3. to 5.
  if (!TABLES_ObjectHasOnlyGeneralData(options)) TABLES_SpecialCalcLayersBeforeSave(options);
  // Plain fields are filled before the formulas, so a formula can use a value that was set in this
  // same save.
  TABLES_AutoCalculateFields(options);
  TABLES_AutoCalculateFormulas(options);
  // These fields come last and need two things: one of the three options and an object whose data
  // count as updated.
  if ((Has(options, Opt::ilo_ImportGeneralData) || Has(options, Opt::ilo_BaseEdit) ||
       Has(options, Opt::ilo_ObjectQueryEdit)) &&
      TABLES_CalculateUpdated())
    TABLES_AutoCalculateOnChangeFields(options);
}

void TSClass_StavixObject::TABLES_SpecialCalcLayersBeforeSave(uint8_t) {
  auto store = [](TSClass_Record& r, int field, const String& value) {
    // Equal values are left alone, so a record that already fits keeps its state and is not marked
    // for writing.
    if (r.GetValue(field) == value) return;
    r.SetValue(field, value);
    r.SetRecordState(TRecordState::trst_update);
  };
  if (SameText(ObjectDescriptor(), u"LGRBSTV2")) {
    // The fields are addressed by fixed positions up to 20, so a table with fewer fields is passed
    // over.
    if (TSClass_Table* t = TABLES_FindTable(u"LGR2SVDA"); t && t->FieldDefs()->Count() > 20) {
      for (int i = 0; i < t->RecordCount(); ++i) {
        TSClass_Record& r = *t->GetRecord(i);
        // fields 16 to 18: the long texts of the first three main components
        // of the description in field 5
        TWBO_GAnteile parts;
        TConsistencyRefs marks;
        LAYERS_CalulateFieldSignParts(r, *t->TableStructure(), 5, parts, marks, t->FieldDefs()->Field(5)->Field_Dic(),
                                      1);
        // Only parts with an intensity from 10 to 14 count as main components, and a fourth is
        // dropped. With two of them fields 16 and 17 are filled and the loop after this one
        // empties 18, so no old text stays behind.
        int main = 16;
        for (const TWBO_GA& part : parts.Anteile())
          if (main <= 18 && part.Intensity >= 10 && part.Intensity <= 14) store(r, main++, part.SignLong);
        while (main <= 18) store(r, main++, String());
        std::vector<String> items;
        // Hyphen and comma both separate here: "A-B" and "A,B" each give A in field 19 and B in
        // field 20. Further items are not stored, and a missing one empties its field.
        String text = Ext_Str::ReplaceChar(r.GetValue(4), u'-', u',');
        Ext_Str::SplitByChar(text, u',', items, true, true);
        store(r, 19, items.size() > 0 ? items[0] : String());
        store(r, 20, items.size() > 1 ? items[1] : String());
      }
    }
  }
  if (SameText(ObjectDescriptor(), u"DABOGEOA")) {
    for (const char16_t* desc : {u"DABOSCHV", u"DABOHYDI", u"DABOINGI"}) {
      TSClass_Table* t = TABLES_FindTable(desc);
      if (!t) continue;
      for (int i = 0; i < t->RecordCount(); ++i) {
        TSClass_Record& r = *t->GetRecord(i);
        for (int k = 1; k <= 5; ++k) {
          const int nbs = t->FieldDefs()->FindFieldIndex(u"NBS" + IntToStr(k));
          const int a = t->FieldDefs()->FindFieldIndex(u"A" + IntToStr(k));
          // A filled NBS field with an empty A field beside it gets the default "3"; an A value
          // that was entered is kept.
          if (nbs >= 0 && a >= 0 && !r.GetValue(nbs).empty() && r.GetValue(a).empty()) store(r, a, u"3");
        }
        bool isW = false, isK = false, isABF = false, hasReg = false;
        // The flags are read once, before any clearing, so the fields emptied below can't change
        // which of the rules apply.
        LAYERS_GetDABOSchichtInfo(r, *t->TableStructure(), isW, isK, isABF, hasReg);
        const TSClass_FieldDefs& f = *t->FieldDefs();
        // Clearing works by field order, from first to the end of the table, except for the names
        // to keep. A field added behind HBS1 is therefore emptied too unless it is listed.
        auto clearFrom = [&](int first, std::initializer_list<const char16_t*> keep) {
          for (int k = first; k >= 0 && k < f.Count(); ++k) {
            const String name = f.Field(k)->Field_Name();
            if (std::any_of(keep.begin(), keep.end(), [&](const char16_t* n) { return SameText(name, n); })) continue;
            store(r, k, String());
          }
        };
        const int hbs1 = f.FindFieldIndex(u"HBS1");
        // The rules are not exclusive: if several flags are set, a field survives only if each
        // rule that applies keeps it. The first two start behind HBS1 and leave it filled, while
        // the ABFOLGE rule empties HBS1 itself.
        if (hbs1 >= 0) {
          if (isW) clearFrom(hbs1 + 1, {u"BEMERKUNG"});
          if (isK) clearFrom(hbs1 + 1, {u"BEMERKUNG", u"CHRSTRAT", u"REG", u"KOPP"});
          if (f.FindFieldIndex(u"ABFOLGE") >= 0 && isABF) {
            const int bes = f.FindFieldIndex(u"BES");
            // BES is emptied by name, so it goes wherever it stands in the table.
            if (bes >= 0) store(r, bes, String());
            clearFrom(hbs1, {u"BEMERKUNG", u"ABFOLGE"});
          }
        }
        const int kopp = f.FindFieldIndex(u"KOPP");
        if (f.FindFieldIndex(u"REG") >= 0 && !hasReg && kopp >= 0) store(r, kopp, String());
      }
    }
  }
}

// ---------------------------------------------------------------- computed fields

void TSClass_StavixObject::TABLES_AutoCalculateFields(uint8_t options) {
  // In these edit modes a record that was not touched must not be changed by a computed field,
  // apart from variables of type 28.
  const bool onlyChanged = Has(options, Opt::ilo_BaseEdit) || Has(options, Opt::ilo_ObjectQueryEdit);
  const bool newIDs = Has(options, Opt::ilo_CalculateNewAutoIDs);
  TSClass_ObjectTypeVars* vars = ObjectTypeDefinitions()->FindObjectTypeVars(ObjectDescriptor());
  for (int vi = 0; vars && vi < vars->Count(); ++vi) {
    TSClass_ObjectTypeVar* v = vars->Var(vi);
    const int vt = v->VarType();
    // The three types differ in two switches. Type 15 overwrites and respects the restriction to
    // changed records, type 24 fills only empty fields, and type 28 overwrites in all records.
    if ((vt != 15 && vt != 24 && vt != 28) || v->VarValue().empty()) continue;
    const bool overwrite = vt != 24;
    const bool restrict = onlyChanged && vt != 28;
    const TLocVarCalcMacroType kind = v->GetCalcMacroType();
    const TVarTarget target = SplitTarget(v->DisplayNameCLDefault());
    // The field definition is needed only for the time, which is formatted to suit the field.
    // Kinds with a branch of their own never get here, and an unknown one gives an empty text.
    auto kindValue = [&](const TSClass_FieldDef* fd) -> String {
      switch (kind) {
        case TLocVarCalcMacroType::cmt_dbusername:
          return DatabaseUserName();
        case TLocVarCalcMacroType::cmt_WUserName:
          return Ext_Str::Trim(Ext_Str::GetWindowsUserName());
        case TLocVarCalcMacroType::cmt_now:
          return fd ? fd->GetDateTimeAsString(Ext_Str::NowDateTime()) : String();
        default:
          return String();
      }
    };
    if (!target.table.empty()) {
      TSClass_Table* t = TABLES_FindTable(target.table);
      const int f = t ? t->FieldDefs()->FindFieldIndex(target.field) : -1;
      if (f < 0) continue;
      for (int i = 0; i < t->RecordCount(); ++i) {
        TSClass_Record& r = *t->GetRecord(i);
        // New records pass as well as updated ones; the restriction leaves out only records this
        // edit did not touch.
        if (restrict && !RecordChangedOrNew(r)) continue;
        const String old = r.GetValue(f);
        String value;
        if (kind == TLocVarCalcMacroType::cmt_autocharid) {
          // An existing id is kept unless new ids are asked for, whatever the type of the variable
          // says about overwriting.
          if (!newIDs && !old.empty()) continue;
          value = NewAutoCharID();
        } else if (kind == TLocVarCalcMacroType::cmt_clear) {
          // Clearing belongs to the run that makes new ids; in an ordinary save the field keeps
          // its content. The value stays empty and is written below.
          if (!newIDs || old.empty()) continue;
        } else {
          if (kind == TLocVarCalcMacroType::cmt_macro) {
            bool error = false;
            // The special macros between dollar signs are resolved first, and the result is then
            // translated with the record's data. If a macro fails, the old value stays.
            const String text = TABLES_LOCVARS_SpecialMacros(options, v->VarValue(), t, &r, false, error);
            if (error) continue;
            value = TRANSLATE_RecordData(text, &r, t->TableStructure(), 0, 0);
          } else {
            value = kindValue(t->FieldDefs()->Field(f));
          }
          // An equal value is no change, so the record is not marked as updated. A fill-only
          // variable stops at any existing content.
          if (value == old || (!overwrite && !old.empty())) continue;
        }
        r.SetValue(f, value);
        r.SetRecordState(TRecordState::trst_update);
      }
      continue;
    }
    // head field
    switch (kind) {
      case TLocVarCalcMacroType::cmt_autocharid:
        // The switches of the variable are passed over here, because only an empty id or a request
        // for new ids counts.
        if (newIDs || GENDATA_GetFieldContent(target.field).empty())
          GENDATA_SetFieldContent(target.field, NewAutoCharID(), true, false);
        break;
      case TLocVarCalcMacroType::cmt_dbusername:
      // No field definition is needed, since both user names are plain texts. The setter itself
      // applies the two switches.
      case TLocVarCalcMacroType::cmt_WUserName:
        GENDATA_SetFieldContent(target.field, kindValue(nullptr), overwrite, restrict);
        break;
      case TLocVarCalcMacroType::cmt_now:
        GENDATA_SetFieldContentDateTime(target.field, Ext_Str::NowDateTime(), overwrite, restrict);
        break;
      case TLocVarCalcMacroType::cmt_clear:
        if (newIDs) GENDATA_SetFieldContent(target.field, String(), true, false);
        break;
      case TLocVarCalcMacroType::cmt_macro: {
        // The head data are the first record of the table of type 1. Without one the macros get no
        // record, and those that need it report an error.
        TSClass_Table* head = TABLES_FindTableByType(1);
        bool error = false;
        const String text = TABLES_LOCVARS_SpecialMacros(
            options, v->VarValue(), head, head && head->RecordCount() > 0 ? head->GetRecord(0) : nullptr, false, error);
        // This leaves the switch only, so the field keeps its value and the next variable follows.
        if (error) break;
        GENDATA_SetFieldContent(target.field, TRANSLATE_GeneralData(text, 0, 0), overwrite, restrict);
        break;
      }
    }
  }
  // GUIDs of the tables and their records
  TSClass_Tables* tables = DataTables();
  for (int i = 0; i < tables->Count(); ++i) {
    TSClass_Table* t = tables->Table(i);
    // The GUID of the class data is renewed only when new ids are asked for; here an empty one is
    // not filled in.
    if (newIDs)
      if (TS_Stavix* classData = t->TableClassData()) classData->GUID_GenerateNew();
    const int g = t->FieldDefs()->FindFieldIndex(u"STAVIXGUID");
    if (g < 0) continue;
    for (int k = 0; k < t->RecordCount(); ++k) {
      TSClass_Record& r = *t->GetRecord(k);
      if (!(newIDs || r.GetValue(g).empty())) continue;
      // In tables of type 10 only records already marked as updated get a GUID, so this step does
      // not turn untouched ones into changed ones.
      if (t->Tab_Type() == 10 && r.RecordState() != TRecordState::trst_update) continue;
      r.SetValue(g, Ext_Str::NewGUIDString());
      r.SetRecordState(TRecordState::trst_update);
    }
  }
}

void TSClass_StavixObject::TABLES_AutoCalculateFormulas(uint8_t options) {
  const bool onlyChanged = Has(options, Opt::ilo_BaseEdit) || Has(options, Opt::ilo_ObjectQueryEdit);
  TSClass_ObjectTypeVars* vars = ObjectTypeDefinitions()->FindObjectTypeVars(ObjectDescriptor());
  for (int vi = 0; vars && vi < vars->Count(); ++vi) {
    TSClass_ObjectTypeVar* v = vars->Var(vi);
    const int vt = v->VarType();
    // These types mirror 15, 24 and 28 of the plain fields: 18 overwrites within the restriction,
    // 25 fills only empty fields, and 29 takes in all records.
    if ((vt != 18 && vt != 25 && vt != 29) || v->VarValue().empty()) continue;
    const TVarTarget target = SplitTarget(v->DisplayNameCLDefault());
    if (target.table.empty()) continue;  // head fields are not computed by formulas
    TSClass_Table* t = TABLES_FindTable(target.table);
    const int f = t ? t->FieldDefs()->FindFieldIndex(target.field) : -1;
    if (f < 0) continue;
    const bool overwrite = vt != 25;
    const bool restrict = onlyChanged && vt != 29;
    for (int i = 0; i < t->RecordCount(); ++i) {
      TSClass_Record& r = *t->GetRecord(i);
      if (restrict && !RecordChangedOrNew(r)) continue;
      try {
        bool error = false;
        // The true tells the macros that the text goes into a calculation, so a value read from a
        // map comes back with a dot as decimal separator.
        const String text = TABLES_LOCVARS_SpecialMacros(options, v->VarValue(), t, &r, true, error);
        if (error) continue;
        double result = 0;
        // the record's values as stored, never reformatted for display
        const String formula = TRANSLATE_RecordData(text, &r, t->TableStructure(), TransOpt(to_WithOutReformat), 0);
        // A text that can't be calculated leaves the field as it is.
        if (!CalcFormulaValue(formula, result)) continue;
        // a division by zero or an overflow gives no value rather than "inf"
        if (!std::isfinite(result)) continue;
        // The comparison uses the formatted text, so a difference below the field's precision is
        // no change: with two decimals a result of 1.234 equals a stored "1.23".
        const String value = t->FieldDefs()->Field(f)->GetRealFormatIString(result);
        if (value == r.GetValue(f) || (!overwrite && !r.GetValue(f).empty())) continue;
        r.SetValue(f, value);
        r.SetRecordState(TRecordState::trst_update);
        // A formula may compute a field that the register also holds, and then the register has to
        // be written again.
        TABLES_CheckSetLocRegUpdate(target.field);
      } catch (const std::exception&) {
        // an error of one record: the next one follows
      }
    }
  }
}

void TSClass_StavixObject::TABLES_AutoCalculateOnChangeFields(uint8_t options) {
  TSClass_ObjectTypeVars* vars = ObjectTypeDefinitions()->FindObjectTypeVars(ObjectDescriptor());
  for (int vi = 0; vars && vi < vars->Count(); ++vi) {
    TSClass_ObjectTypeVar* v = vars->Var(vi);
    // Type 30 belongs to this step alone. Table fields are filled only when empty, whereas head
    // fields are overwritten at each change.
    if (v->VarType() != 30 || v->VarValue().empty()) continue;
    const TLocVarCalcMacroType kind = v->GetCalcMacroType();
    const TVarTarget target = SplitTarget(v->DisplayNameCLDefault());
    const bool simple = kind == TLocVarCalcMacroType::cmt_dbusername || kind == TLocVarCalcMacroType::cmt_now ||
                        kind == TLocVarCalcMacroType::cmt_WUserName;
    if (!target.table.empty()) {
      TSClass_Table* t = TABLES_FindTable(target.table);
      const int f = t ? t->FieldDefs()->FindFieldIndex(target.field) : -1;
      // A table field accepts only the user names and the time; variables of other kinds are
      // passed over.
      if (f < 0 || !simple) continue;
      for (int i = 0; i < t->RecordCount(); ++i) {
        TSClass_Record& r = *t->GetRecord(i);
        if (!r.GetValue(f).empty()) continue;
        r.SetValue(f, kind == TLocVarCalcMacroType::cmt_now
                          ? t->FieldDefs()->Field(f)->GetDateTimeAsString(Ext_Str::NowDateTime())
                      : kind == TLocVarCalcMacroType::cmt_dbusername ? DatabaseUserName()
                                                                     : Ext_Str::Trim(Ext_Str::GetWindowsUserName()));
        r.SetRecordState(TRecordState::trst_update);
      }
      continue;
    }
    if (kind == TLocVarCalcMacroType::cmt_dbusername) {
      GENDATA_SetFieldContent(target.field, DatabaseUserName(), true, false);
    } else if (kind == TLocVarCalcMacroType::cmt_WUserName) {
      GENDATA_SetFieldContent(target.field, Ext_Str::Trim(Ext_Str::GetWindowsUserName()), true, false);
    } else if (kind == TLocVarCalcMacroType::cmt_now) {
      GENDATA_SetFieldContentDateTime(target.field, Ext_Str::NowDateTime(), true, false);
    } else {
      // Every other kind ends up here and has its value run as a macro over the head record, in
      // the same way as the macro kind of TABLES_AutoCalculateFields.
      TSClass_Table* head = TABLES_FindTableByType(1);
      TSClass_Record* r = head && head->RecordCount() > 0 ? head->GetRecord(0) : nullptr;
      bool error = false;
      const String text = TABLES_LOCVARS_SpecialMacros(options, v->VarValue(), head, r, false, error);
      if (error) continue;
      GENDATA_SetFieldContent(target.field, TRANSLATE_GeneralData(text, 0, 0), true, false);
    }
  }
}

bool TSClass_StavixObject::GISPointValueMacro(const std::vector<String>& parameters, const TSClass_Table* table,
                                              const TSClass_Record* record, bool formulaCalculation,
                                              String& value) const {
  // Names are compared without regard to case, and blanks around name and value are dropped. A
  // parameter that is not given yields an empty text, and the first one wins if a name appears
  // twice.
  auto param = [&](StringView name) {
    for (const String& s : parameters) {
      const size_t eq = s.find(u'=');
      if (eq != String::npos && SameText(Ext_Str::Trim(s.substr(0, eq)), name)) return Ext_Str::Trim(s.substr(eq + 1));
    }
    return String();
  };
  // Each false in this method becomes a parameter error in TABLES_LOCVARS_SpecialMacros, and the
  // callers then leave the target field untouched.
  if (!table || !record || !table->TableStructure()) return false;
  const TSClass_FieldDefs* fields = table->FieldDefs();
  // X, Y and EPSG name fields of the table, not values; the numbers come from the record further
  // down.
  const int xField = fields->FindFieldIndex(param(u"X"));
  const int yField = fields->FindFieldIndex(param(u"Y"));
  if (xField < 0 || yField < 0) return false;
  const String epsgName = param(u"EPSG");
  const int epsgField = epsgName.empty() ? -1 : fields->FindFieldIndex(epsgName);
  const String source = param(u"Source");
  TSClass_DatabaseProject* project = ParentProject();
  TPJO_Database* db = project ? project->Database() : nullptr;
  if (source.empty() || !db) return false;
  const Ext_Str::StringList& config = db->DatabaseDefs().ConfigParams;
  // Source is a key of the database configuration. For a source MAP the file stands under MAP and
  // the attribute to read under MAPFIELD, and both are needed.
  String fileName = Ext_Str::GetValue(config, source);
  if (TSClass_StavixConfig* c = StavixConfig()) fileName = c->ExpandRootPath(fileName);
  const String attribute = Ext_Str::GetValue(config, source + u"FIELD");
  if (fileName.empty() || attribute.empty()) return false;
  const auto& read = StavixObjectServices().GISPointValue;
  if (!read) return false;
  const double x = record->GetValueReal(xField), y = record->GetValueReal(yField);
  // EPSG is optional: without the parameter or its field the reader is given 0.
  const int32_t epsg = epsgField >= 0 ? record->GetValueInt(epsgField) : 0;
  const bool zazi = SpecialFunction(&TSClass_StavixConfigSpecialFunctions::NetworkZAZI) && SameText(attribute, u"TK25");
  try {
    if (zazi) {
      const int tk25Field = fields->FindFieldIndex(u"TK25");
      const String current = tk25Field >= 0 ? record->GetValue(tk25Field) : String();
      // The current value is the fallback. It stays when a coordinate is 0 and when the map
      // answers nothing or "0", so an entered value is not lost for lack of a hit.
      value = current;
      if (x != 0 && y != 0) {
        String read25 = read(x, y, fileName, {attribute}, epsg).AsString();
        if (read25 == u"0") read25.clear();
        if (!read25.empty()) value = read25;
      }
      // Only a real change is reported, with the old and the new value. This opens a dialog in the
      // middle of the save.
      if (!SameText(value, current))
        MessageDlg(GetMessageFmt(10050, {u"TK25", current, value}), GetMessage(1635), TMsgDlgType::mtWarning);
    } else {
      value = read(x, y, fileName, {attribute}, epsg).AsString();
    }
  } catch (const std::exception&) {
    return false;
  }
  // The map may deliver "3,5", but the formula needs "3.5".
  if (formulaCalculation) value = Ext_Str::DecimalSeparatorToDot(value);
  return true;
}

bool TSClass_StavixObject::LayerQueryVariableMacro(uint8_t options, const String& key, const TSClass_Table* table,
                                                  const TSClass_Record* record, String& value) {
  const auto& variable = StavixObjectServices().LayerQueryVariable;
  // Without a registered layer-query service, or when only general data are in use, the macro
  // fails and does not yield an empty value.
  if (key.empty() || !table || !variable || TABLES_ObjectHasOnlyGeneralData(options)) return false;
  TSClass_DatabaseProject* project = ParentProject();
  TPJO_Database* db = project ? project->Database() : nullptr;
  if (!db) return false;
  const Ext_Str::StringList& config = db->DatabaseDefs().ConfigParams;
  String fileName = Ext_Str::GetValue(config, key);
  if (TSClass_StavixConfig* c = StavixConfig()) fileName = c->ExpandRootPath(fileName);
  int64_t operation = 0, operationID = 0;
  // A key Q needs three entries in the configuration: Q for the file, QOPERATION and QOPERATIONID.
  // A missing or non-numeric number makes the macro fail.
  if (fileName.empty() || !TryStrToInt64(Ext_Str::Trim(Ext_Str::GetValue(config, key + u"OPERATION")), operation) ||
      !TryStrToInt64(Ext_Str::Trim(Ext_Str::GetValue(config, key + u"OPERATIONID")), operationID))
    return false;
  try {
    // the run reads the table and the record; it changes neither
    value = variable(*this, fileName, int32_t(operation), int32_t(operationID), const_cast<TSClass_Table&>(*table),
                     const_cast<TSClass_Record*>(record));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

String TSClass_StavixObject::TABLES_LOCVARS_SpecialMacros(uint8_t options, const String& sourceMacro,
                                                          const TSClass_Table* table, const TSClass_Record* record,
                                                          bool formulaCalculation, bool& parameterError) {
  // One failed macro is enough to set this, and no later success takes it back. The remaining
  // macros are still resolved, so callers have to check the flag before they use the text.
  parameterError = false;
  String text = sourceMacro;
  size_t p = text.find(u'$');
  while (p != String::npos) {
    const size_t q = text.find(u'$', p + 1);
    // A single dollar sign without a partner is ordinary text and ends the search.
    if (q == String::npos) break;
    const String macro = text.substr(p + 1, q - p - 1);
    // The value starts as the macro itself with both dollar signs, so a macro unknown here is put
    // back unchanged for the translation that follows.
    String value = text.substr(p, q - p + 1);
    auto startsWith = [&](const char16_t* prefix) {
      const String pre(prefix);
      return macro.size() >= pre.size() && SameText(StringView(macro).substr(0, pre.size()), pre);
    };
    auto params = [&](size_t skip) {
      std::vector<String> parts;
      // The number of characters to skip has to equal the length of the prefix: 20 for
      // "%EGIS_GETPOINTVALUE:" and 17 for "%CHECKTABLECOUNT:".
      Ext_Str::SplitByChar(StringView(macro).substr(skip), u';', parts, true, true);
      return parts;
    };
    auto param = [](const std::vector<String>& parts, StringView name) {
      for (const String& s : parts) {
        const size_t eq = s.find(u'=');
        // The value is returned with its blanks, so a replacement text may begin or end with one.
        if (eq != String::npos && SameText(Ext_Str::Trim(s.substr(0, eq)), name)) return s.substr(eq + 1);
      }
      return String();
    };
    if (startsWith(u"%EGIS_GETPOINTVALUE:")) {
      if (!GISPointValueMacro(params(20), table, record, formulaCalculation, value)) parameterError = true;
    } else if (startsWith(u"%CHECKTABLECOUNT:")) {
      if (TABLES_ObjectHasOnlyGeneralData(options)) {
        parameterError = true;
      } else {
        const std::vector<String> parts = params(17);
        // One table with records is enough. With TABLES=A,B;VALUETRUE=1;VALUEFALSE=0 and records
        // only in B the value is 1; if both are empty it stays 0. Semicolons part the parameters,
        // so the table names are parted by commas.
        value = param(parts, u"VALUEFALSE");
        std::vector<String> tables;
        Ext_Str::SplitByChar(param(parts, u"TABLES"), u',', tables, true, true);
        for (const String& t : tables)
          if (TABLES_GetRecordCount(t) > 0) value = param(parts, u"VALUETRUE");
      }
    } else if (startsWith(u"%MAXDEPTH:")) {
      if (TABLES_ObjectHasOnlyGeneralData(options))
        parameterError = true;
      else
        value = Ext_Str::FloatToDotStr(TABLES_GetMaxTableDepth(StringView(macro).substr(10)));
    } else if (startsWith(u"%SLQ=")) {
      if (!LayerQueryVariableMacro(options, Ext_Str::Trim(StringView(macro).substr(5)), table, record, value))
        parameterError = true;
    }
    text.replace(p, q - p + 1, value);
    // The search goes on behind the inserted value. A dollar sign inside it is not read as a new
    // macro, and a macro that was put back can't hold up the loop.
    p = text.find(u'$', p + value.size());
  }
  return text;
}

}  // namespace stavix
