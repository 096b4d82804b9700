// Editing a record of a location object: which version of a versioned table
// is edited, whether the content is valid, which fields follow a change and
// whether a field may be edited. Validation results go into TTS_ValidInfo;
// they are never raised.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/Ext_Str.h"
#include "core/Ext_math.h"
#include "core/Variant.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_IDList.h"
#include "core/TS_ValidInfo.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/DictionaryCutServices.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_GaussKrueger.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectServices.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

// The coordinate fields a ZAZI location keeps in further systems.
struct TCoordTransformItm {
  // Target system handed to the converter; its number is also written as text into KSysField.
  int32_t DestEPSG;
  const char16_t* XField;
  const char16_t* YField;
  // Decimals of the text written to XField and YField.
  int DecimalX, DecimalY;
  const char16_t* KSysField;
  double Min, Max;
};
// EPSG 4326 is in degrees and takes seven decimals, about a centimetre on the ground; the two
// metric systems reach the same with two.
constexpr TCoordTransformItm kCoordTransformItems[] = {
    {4326, u"LAENGE", u"BREITE", 7, 7, u"KSYS_LB", 0, 360},
    {4647, u"OST", u"NORD", 2, 2, u"KSYS_ON", 1, 10000},
    {31467, u"RECHTS", u"HOCH", 2, 2, u"KSYS_RH", 1, 10000},
};

// Null without a configuration. The three network tests below then answer false, so
// network-specific rules stay off.
const TSClass_StavixConfigSpecialFunctions* SpecialFunctions() {
  const TSClass_StavixConfig* config = StavixConfig();
  return config ? config->GetConfigSpecialFunctions() : nullptr;
}
bool ZAZI() { return SpecialFunctions() && SpecialFunctions()->NetworkZAZI; }
bool DORA() { return SpecialFunctions() && SpecialFunctions()->NetworkDORA; }
bool ZORUV() { return SpecialFunctions() && SpecialFunctions()->NetworkZORUV; }

// Empty for a record without a structure, so comparisons with a table name simply fail and the
// table-specific rules are passed over.
String TableDescOf(const TSClass_Record& record) {
  const TSClass_TableStructure* s = record.GetTableStructure();
  return s ? s->Description()->Tab_Desc() : String();
}
// -1 stands for a record without a structure.
int TableTypeOf(const TSClass_Record& record) {
  const TSClass_TableStructure* s = record.GetTableStructure();
  return s ? s->Description()->Tab_Type() : -1;
}
// Empty if the record has no definition at this index, so no rule bound to a field name applies.
String FieldNameOf(const TSClass_Record& record, int fieldIndex) {
  const TSClass_FieldDef* d = record.HasFieldDef(fieldIndex);
  return d ? d->Field_Name() : String();
}
// True only if the record has the field and the field is among those to be checked. After a true
// result the index of the same name can be looked up again without a test.
bool InFields(const TSClass_Record& record, const TSClass_IDList& fields, StringView name) {
  const int i = record.FindFieldIndex(name);
  return i >= 0 && fields.HasID(uint32_t(i));
}
bool IsDABOTable(StringView desc) {
  return SameText(desc, u"DABOSCHV") || SameText(desc, u"DABOHYDI") || SameText(desc, u"DABOINGI");
}
// Marks the info as failed and ties the message to one field. Callers return right after it, so
// the first failure is the one reported.
void Invalid(TTS_ValidInfo& info, int fieldIndex, const String& message) {
  info.IsValid = false;
  info.InFieldIndex = fieldIndex;
  info.ErrorMessage = message;
}
// Sets a field of the record by name and notes it; false without the field.
bool SetCalculated(TSClass_Record& record, StringView name, const String& value, TSClass_IDList& calculated) {
  const int i = record.FindFieldIndex(name);
  if (i < 0) return false;
  record.SetValue(i, value);
  calculated.AddNotExistingID(uint32_t(i));
  return true;
}
// The code type of a dictionary code held in a field (0 when unknown).
bool HasCodeType(const TSClass_Record& record, StringView field, int32_t codeType) {
  // The index is tested first, so tables without the field answer false.
  return record.FindFieldIndex(field) >= 0 && record.GetValueHasCodeType(field, codeType);
}

}  // namespace

// ---------------------------------------------------------------- versions

TSClass_Table* TSClass_StavixObject::EDIT_PrepareVersion(TVersionTableType sType, int32_t& version,
                                                         int32_t& versionRecordIndex, String& masterTableDesc,
                                                         String& detailTableDesc) {
  // The master table, its version field and the detail table all follow from the version type; a
  // type without them ends here with null.
  int32_t field = -1;
  if (!TTABS_GetTITDesc(sType, masterTableDesc, field, detailTableDesc)) return nullptr;
  // -1 asks for a default: the first version there is, or, if there is none, 1 for LGRBSTV2 and 0
  // for other objects. The number chosen goes back to the caller through the reference.
  if (version == -1) {
    version = TTABS_GetFirstVersion(sType);
    if (version == -1) version = SameText(ObjectDescriptor(), u"LGRBSTV2") ? 1 : 0;
  }
  return TTABS_CreateNewVersion(sType, version, masterTableDesc, detailTableDesc, versionRecordIndex);
}

// For callers that need only the table and the version; the record index and the two table names
// are dropped.
TSClass_Table* TSClass_StavixObject::EDIT_PrepareVersion(TVersionTableType sType, int32_t& version) {
  int32_t index = -1;
  String master, detail;
  return EDIT_PrepareVersion(sType, version, index, master, detail);
}

// Turns a navigation step into a version number and prepares that version. The result is -1 if
// there is nothing to go to.
int32_t TSClass_StavixObject::EDIT_NavigateVersion(TVersionTableType sType, TEditorNavigation navigation,
                                                   int32_t& versionRecordIndex) {
  int32_t version = -1;
  if (navigation == TEditorNavigation::engd_Create) {
    version = TTABS_GetNewVersionNumber(sType);
  } else {
    String tit, detail;
    int32_t field = -1;
    const TSClass_Table* t = TTABS_GetTITDesc(sType, tit, field, detail) ? TABLES_FindTable(tit) : nullptr;
    if (t) {
      // Previous and next count from the caller's record index, not from a version number, so gaps
      // in the numbering don't matter.
      int index = -1;
      switch (navigation) {
        case TEditorNavigation::engd_GotoFirst: index = 0; break;
        case TEditorNavigation::engd_GotoLast: index = t->RecordCount() - 1; break;
        case TEditorNavigation::engd_GotoPrev: index = versionRecordIndex - 1; break;
        case TEditorNavigation::engd_GotoNext: index = versionRecordIndex + 1; break;
        default: break;
      }
      // Steps past either end leave version at -1. From record 0, going to the previous one gives
      // index -1; in an empty table, going to the last one does too.
      if (index >= 0 && index < t->RecordCount()) version = t->GetRecord(index)->GetValueInt(field);
    }
  }
  // This must be caught before EDIT_PrepareVersion, which reads -1 as a request for the default
  // version and would open that one instead of reporting that the step failed.
  if (version == -1) return -1;
  String master, detail;
  return EDIT_PrepareVersion(sType, version, versionRecordIndex, master, detail) ? version : -1;
}

// ---------------------------------------------------------------- record content

void TSClass_StavixObject::Edit_ValidateRecordContent(TSClass_Record& validateRecord, const TSClass_IDList& fields,
                                                      TTS_ValidInfo& validInfo) {
  // Runs the checks in a fixed order and stops at the first failure, so later checks can count on
  // earlier ones having passed. Checks bound to a field run only if that field is listed in
  // fields. This method doesn't set IsValid to true itself; the caller passes an info that starts
  // out valid.
  validInfo.InLayerValidType = TTS_ValidLayerType::rt_standard;
  const TSClass_TableStructure* structure = validateRecord.GetTableStructure();
  if (!structure) return;
  const String desc = structure->Description()->Tab_Desc();
  const int type = structure->Description()->Tab_Type();
  // 1. layer tables: depths, then the syntax of the layer queries
  if (type == 2 || type == 19) {
    Edit_ValidateLayerDepths(*structure, validateRecord, fields, validInfo);
    if (!validInfo.IsValid) return;
    TSClass_Table* table = TABLES_FindTable(desc);
    // -1 means that no query syntax belongs to this layer table, so there is nothing to check.
    if (table && SVQ_GetSyntaxSLS(desc) != -1) {
      const String message = SVQ_CheckSchichtSyntaxSLS(desc, *table, validateRecord);
      if (!message.empty()) {
        // The syntax check reports by text only; the field it concerns is taken out of that text.
        Edit_SyntaxMessageToValidInfo(validateRecord, message, validInfo);
        return;
      }
    }
  }
  // 2. the DABO layer tables
  if (IsDABOTable(desc)) {
    // A false result and an info marked invalid both count as failure; setting IsValid again
    // brings the two into line.
    if (!LAYERS_DABOValidation(*structure, validateRecord, fields, validInfo) || !validInfo.IsValid) {
      validInfo.IsValid = false;
      return;
    }
  }
  // 3. the head table of a location created in the DOZA network
  if (SameText(desc, u"LGRBSTV2") && RUNTIME_LocCreateDOZA() && InFields(validateRecord, fields, u"XCOORD")) {
    // The sheet worked out from the coordinates must be the one held in REM_LoadTK25. A mismatch
    // is reported at XCOORD, although YCOORD takes part as well.
    const String sheet = TK25Number(validateRecord.GetValueReal(validateRecord.FindFieldIndex(u"XCOORD")),
                                    validateRecord.GetValueReal(validateRecord.FindFieldIndex(u"YCOORD")));
    if (sheet != REM_LoadTK25) {
      Invalid(validInfo, validateRecord.FindFieldIndex(u"XCOORD"),
              GetMessageFmt(9011, {sheet}) + GetMessage(9013));
      return;
    }
  }
  // Both pointers may be null; the checks that query the database are then skipped, and the
  // remaining ones still run.
  TSClass_DatabaseProject* project = ParentProject();
  TPJO_Database* db = project ? project->Database() : nullptr;
  // 4. locations edited by the ZURUV procedure
  if (RUNTIME_LocEditZURUV() && project) {
    // D can't be entered by hand here; Edit_CanEditField in turn locks the field once it holds D.
    if (InFields(validateRecord, fields, u"HFIND") && validateRecord.GetValue(u"HFIND") == u"D") {
      Invalid(validInfo, validateRecord.FindFieldIndex(u"HFIND"), GetMessage(1908));
      return;
    }
    // The number is looked up together with sheet and ARFACH, so the same ARNUM may occur again
    // under another sheet or ARFACH.
    if (InFields(validateRecord, fields, u"ARNUM") && db &&
        db->LOCATION_HasARNUM(desc, Params()->INVID(), validateRecord.GetValue(u"TK25"),
                              validateRecord.GetValue(u"ARFACH"),
                              validateRecord.GetValueInt(validateRecord.FindFieldIndex(u"ARNUM")))) {
      Invalid(validInfo, validateRecord.FindFieldIndex(u"ARNUM"), GetMessage(9129));
      return;
    }
    if (InFields(validateRecord, fields, u"XCOORD") && db) {
      String longName;
      // The query also fills in the long name of the location found, which the message shows to
      // the user.
      if (db->LOCATION_HasDuplicateCoordinates(Params()->INVID(),
                                               validateRecord.GetValueReal(validateRecord.FindFieldIndex(u"XCOORD")),
                                               validateRecord.GetValueReal(validateRecord.FindFieldIndex(u"YCOORD")),
                                               longName)) {
        Invalid(validInfo, validateRecord.FindFieldIndex(u"XCOORD"), GetMessageFmt(1625, {longName}));
        return;
      }
    }
    if (InFields(validateRecord, fields, u"TK25")) {
      // The sheet entered must agree with the one the coordinates give. If they give none, the
      // entry is accepted as it is.
      const String sheet = TK25FromGK(validateRecord.GetValueReal(validateRecord.FindFieldIndex(u"XCOORD")),
                                      validateRecord.GetValueReal(validateRecord.FindFieldIndex(u"YCOORD")));
      if (!sheet.empty() && sheet != validateRecord.GetValue(u"TK25")) {
        Invalid(validInfo, validateRecord.FindFieldIndex(u"TK25"), GetMessageFmt(9011, {sheet}));
        return;
      }
    }
  }
  // 5. statement numbers
  if (SameText(desc, u"EPRTXTBL") && project && db && InFields(validateRecord, fields, u"LFDNR")) {
    // LFDNR is checked together with EINWANDNR, so it has to be unique only within one EINWANDNR.
    if (db->LOCATION_HasENWNR(desc, Params()->INVID(), validateRecord.GetValue(u"EINWANDNR"),
                              validateRecord.GetValueInt(validateRecord.FindFieldIndex(u"LFDNR")))) {
      Invalid(validInfo, validateRecord.FindFieldIndex(u"LFDNR"), GetMessage(6222));
      return;
    }
  }
  // 6. the plausibilities of the system structure
  Edit_ValidateObjectPlausibilities(validateRecord, validInfo);
}

// Splits a message that ends in a field name in brackets into field and text. "Unknown code
// [HBS1]" becomes the field HBS1 and the text "Unknown code".
void TSClass_StavixObject::Edit_SyntaxMessageToValidInfo(const TSClass_Record& record, const String& message,
                                                         TTS_ValidInfo& validInfo) const {
  // Set before any parsing: a message without brackets or with an unknown field name still makes
  // the record invalid and is shown in full.
  validInfo.IsValid = false;
  validInfo.ErrorMessage = message;
  // The last opening bracket is taken, since the text before it may contain brackets of its own.
  const size_t open = message.rfind(u'[');
  if (open == String::npos) return;
  const size_t close = message.find(u']', open);
  if (close == String::npos) return;
  const int field = record.FindFieldIndex(StringView(message).substr(open + 1, close - open - 1));
  if (field < 0) return;
  validInfo.InFieldIndex = field;
  validInfo.ErrorMessage = Ext_Str::TrimRight(StringView(message).substr(0, open));
}

// Finds the counterpart of the record's table in the global definitions, where plausibilities and
// formulas are kept.
TSClass_TableStructure* TSClass_StavixObject::Edit_FindObjectSystemStructure(const TSClass_Record& aRecord) const {
  const TSClass_ObjectTypeDefinitions* system = GlobalObjectTypeDefinitions();
  const TSClass_TableStructure* own = aRecord.GetTableStructure();
  if (!system || !own) return nullptr;
  TSClass_TableStructure* s = system->TableStructureByDescriptor(own->Description()->Tab_Desc());
  // A type 1 table not found by its descriptor is looked up again by its type and the object's
  // descriptor.
  if (!s && own->Description()->Tab_Type() == 1) s = system->TableStructureByType(1, false, ObjectDescriptor());
  return s;
}

// An empty list counts as none, so callers have to test only one pointer.
const TS_Stavix* TSClass_StavixObject::Edit_FindObjectPlausibilities(const TSClass_Record& validateRecord) const {
  const TSClass_TableStructure* s = Edit_FindObjectSystemStructure(validateRecord);
  const TS_Stavix* p = s ? s->Plausibilities() : nullptr;
  return p && p->Count() > 0 ? p : nullptr;
}

void TSClass_StavixObject::Edit_ValidateObjectPlausibilities(TSClass_Record& validateRecord,
                                                             TTS_ValidInfo& validInfo) const {
  const TS_Stavix* p = Edit_FindObjectPlausibilities(validateRecord);
  const auto& hook = StavixObjectServices().ValidateRecordPlausibilities;
  // The check itself is a service that has to be registered; without it the record passes and the
  // info stays as it was.
  if (p && hook) hook(*p, validateRecord, validInfo);
}

// Follows the same rule as the plausibilities: null also stands for an empty formula list.
const TS_Stavix* TSClass_StavixObject::Edit_FindObjectFormulas(const TSClass_Record& editRecord) const {
  const TSClass_TableStructure* s = Edit_FindObjectSystemStructure(editRecord);
  const TS_Stavix* f = s ? s->CalcFormulas() : nullptr;
  return f && f->Count() > 0 ? f : nullptr;
}

void TSClass_StavixObject::Edit_CalculateObjectFormulas(TSClass_Record& editRecord, TSClass_IDList& calculatedFields,
                                                        uint8_t formulaCalculationOptions) const {
  const TS_Stavix* f = Edit_FindObjectFormulas(editRecord);
  const auto& hook = StavixObjectServices().CalculateRecordFormulas;
  if (!f || !hook) return;
  std::vector<int32_t> fields;
  // The service calculates on the record directly and reports the indexes of the fields it set;
  // negative ones are dropped before they are cast to unsigned.
  hook(*f, editRecord, formulaCalculationOptions, fields);
  for (int32_t i : fields)
    if (i >= 0) calculatedFields.AddNotExistingID(uint32_t(i));
}

// ---------------------------------------------------------------- field changes

void TSClass_StavixObject::Edit_FieldContentChanged(TSClass_Record& editRecord, int fieldIndex,
                                                    TSClass_IDList& calculatedFields,
                                                    TSClass_IDList& dictionaryRefreshFields,
                                                    String& calculationMessage) {
  // Works through the consequences of one changed field in order; a later step may read what an
  // earlier one wrote to the record. Fields set here are noted in calculatedFields, fields whose
  // choice list has to be reloaded in dictionaryRefreshFields.
  const String field = FieldNameOf(editRecord, fieldIndex);
  const String desc = TableDescOf(editRecord);
  // 1. the formulas of the system structure
  Edit_CalculateObjectFormulas(editRecord, calculatedFields, 0);
  // 2. ZAZI: the coordinates in further systems
  if (ZAZI() && (SameText(field, u"XCOORD") || SameText(field, u"YCOORD") || SameText(field, u"KSYS")))
    Edit_ZAZI_TransformCoordinates(editRecord, calculatedFields, calculationMessage);
  // 3. DORA: Gauss-Krueger and UTM into each other
  if (DORA() && (SameText(field, u"XCOORD") || SameText(field, u"YCOORD") || SameText(field, u"XUTM32N") ||
                 SameText(field, u"YUTM32N"))) {
    const double x = GENDATA_GetFieldContentReal(u"XCOORD"), y = GENDATA_GetFieldContentReal(u"YCOORD");
    const double ux = GENDATA_GetFieldContentReal(u"XUTM32N"), uy = GENDATA_GetFieldContentReal(u"YUTM32N");
    // A coordinate of 0 counts as not entered, so a pair is converted only if both of its values
    // are there.
    if (x != 0 && y != 0) {
      double e = 0, n = 0;
      Ext_math::GK3ToUTM32(e, n, y, x);
      SetCalculated(editRecord, u"XUTM32N", Ext_Str::FloatToDotStrFixed(3, e), calculatedFields);
      SetCalculated(editRecord, u"YUTM32N", Ext_Str::FloatToDotStrFixed(3, n), calculatedFields);
      // EPSG notes which pair was the source: 31467 for Gauss-Krueger, 25832 for UTM. For
      // ABDBHLUG, Edit_CanEditField uses it to lock the other pair.
      SetCalculated(editRecord, u"EPSG", u"31467", calculatedFields);
    } else if (ux != 0 && uy != 0) {
      double e = 0, n = 0;
      Ext_math::UTM32ToGK3(e, n, uy, ux);
      SetCalculated(editRecord, u"XCOORD", Ext_Str::FloatToDotStrFixed(2, e), calculatedFields);
      SetCalculated(editRecord, u"YCOORD", Ext_Str::FloatToDotStrFixed(2, n), calculatedFields);
      SetCalculated(editRecord, u"EPSG", u"25832", calculatedFields);
    }
  }
  // 4. the map sheet from the coordinates
  const TSClass_TableStructure* structure = editRecord.GetTableStructure();
  const TSClass_StavixConfig* config = StavixConfig();
  if ((SameText(field, u"XCOORD") || SameText(field, u"YCOORD") || SameText(field, u"XUTM32N") ||
       SameText(field, u"YUTM32N")) &&
      structure && structure->FieldDefs()->FindFieldIndex(u"TK25") >= 0 &&
      !(SameText(desc, u"LGRBSTV2") && RUNTIME_LocCreateDOZA()) && !ZAZI() && config &&
      config->GetConfigDatabase() && config->GetConfigDatabase()->CalculateTK25(desc)) {
    // Read from the record, not from the head data, so coordinates that the conversion above has
    // just written are used.
    const double x = editRecord.GetValueReal(editRecord.FindFieldIndex(u"XCOORD"));
    const double y = editRecord.GetValueReal(editRecord.FindFieldIndex(u"YCOORD"));
    const String sheet = TK25FromGK(x, y);
    // Without a sheet the old TK25 stays. Only ABDBSEP3 gets a message, and only if both
    // coordinates are there, so a half-finished entry isn't reported.
    if (sheet.empty()) {
      if (SameText(desc, u"ABDBSEP3") && x != 0 && y != 0) calculationMessage = GetMessage(2592);
    } else {
      // Fetched before the new sheet is set, because the message names both the old and the new
      // one.
      const String old = GENDATA_GetFieldContent(u"TK25");
      SetCalculated(editRecord, u"TK25", sheet, calculatedFields);
      if (SameText(desc, u"ABDBSEP3") && old != sheet) calculationMessage = GetMessageFmt(2594, {old, sheet});
    }
  }
  // 5. the interpretation group of a layer version
  if (SameText(desc, u"S3SCHTIT") && SameText(field, u"INTGRUPPE")) {
    LAYERS_SetIntGruppe(editRecord.GetValueInt(2), editRecord.GetValue(11));
    const String f13 = editRecord.GetValue(13);
    // Field 13 is raised to 2 only if it is empty or starts with 0 and the group isn't ERST; a
    // value such as 1 or 3 is kept.
    if (editRecord.GetValue(11) != u"ERST" && (f13.empty() || f13[0] == u'0')) {
      editRecord.SetValue(13, u"2");
      calculatedFields.AddNotExistingID(13);
    }
  }
  // 6. the DABO layer tables
  if (IsDABOTable(desc)) {
    // The preset QHO goes only into an empty CHRSTRAT; an entry already there is never replaced.
    if (SameText(field, u"HBS1") && HasCodeType(editRecord, u"HBS1", 9) && editRecord.GetValue(u"CHRSTRAT").empty())
      SetCalculated(editRecord, u"CHRSTRAT", u"QHO", calculatedFields);
    if (SameText(field, u"ABFOLGE")) {
      double from = 0, to = 0;
      // Without a layer ID field the main layer can't be found, and the depths stay as they are.
      const int idField = structure ? structure->GetDepthLayerIDFld() : -1;
      if (idField >= 0) {
        // The record takes over the depth range that LAYERS_GetMainFromTo gives for its layer ID.
        LAYERS_GetMainFromTo(desc, editRecord.GetValueInt(idField), String(), from, to);
        SetCalculated(editRecord, u"DEPTHFROM", Ext_Str::FloatToDotStrFixed(2, from), calculatedFields);
        SetCalculated(editRecord, u"DEPTHTO", Ext_Str::FloatToDotStrFixed(2, to), calculatedFields);
      }
    }
  }
  // 7. the dependent choice lists of the borehole log
  if (SameText(desc, u"ZMBORLOG")) {
    // Each source lists all levels below it, not just the next: a new PROVINCE reloads DISTRICT,
    // CONSTITNCY and WARD. The pairs must fit the parent table in Edit_GetDictionaryRestriction,
    // which filters those lists.
    static const std::vector<std::pair<const char16_t*, std::vector<const char16_t*>>> kDependent = {
        {u"PROVINCE", {u"DISTRICT", u"CONSTITNCY", u"WARD"}},
        {u"DISTRICT", {u"CONSTITNCY", u"WARD"}},
        {u"CONSTITNCY", {u"WARD"}},
        {u"DRAINAREA", {u"CATCHMENT", u"SUBDRAIN"}},
        {u"CATCHMENT", {u"SUBDRAIN"}}};
    for (const auto& [source, targets] : kDependent) {
      if (!SameText(field, source)) continue;
      for (const char16_t* t : targets)
        if (const int i = editRecord.FindFieldIndex(t); i >= 0) dictionaryRefreshFields.AddNotExistingID(uint32_t(i));
    }
  }
}

// Coordinates count as valid if both are finite and not 0 and KSYS is a whole number other than 0.
// The values come from the head data, not from a record being edited.
bool TSClass_StavixObject::Edit_ZAZI_HasValidCoordinates() {
  const double x = GENDATA_GetFieldContentReal(u"XCOORD"), y = GENDATA_GetFieldContentReal(u"YCOORD");
  int32_t ksys = 0;
  return std::isfinite(x) && std::isfinite(y) && x != 0 && y != 0 &&
         Ext_Str::TryTextToInt(Ext_Str::Trim(GENDATA_GetFieldContent(u"KSYS")), ksys) && ksys != 0;
}

void TSClass_StavixObject::Edit_ZAZI_TransformCoordinates(TSClass_Record& editRecord, TSClass_IDList& calculatedFields,
                                                          String& calculationMessage) {
  const bool valid = Edit_ZAZI_HasValidCoordinates();
  const double x = GENDATA_GetFieldContentReal(u"XCOORD"), y = GENDATA_GetFieldContentReal(u"YCOORD");
  int32_t ksys = 0;
  // The result needs no test: ksys is used only if valid is true, and that already required the
  // same text to be a number.
  Ext_Str::TryTextToInt(Ext_Str::Trim(GENDATA_GetFieldContent(u"KSYS")), ksys);
  const TStavixObjectServices& services = StavixObjectServices();
  if (valid) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The range check runs only if the service is there and knows the system. A value outside ends
    // the method with a message, and the fields of the further systems keep their content.
    if (services.CoordinateSystemExtent && services.CoordinateSystemExtent(ksys, minX, minY, maxX, maxY)) {
      if (x < minX || x > maxX) {
        calculationMessage = GetMessageFmt(8306, {IntToStr(int64_t(std::trunc(minX))), IntToStr(int64_t(std::trunc(maxX)))});
        return;
      }
      if (y < minY || y > maxY) {
        calculationMessage = GetMessageFmt(8307, {IntToStr(int64_t(std::trunc(minY))), IntToStr(int64_t(std::trunc(maxY)))});
        return;
      }
    }
    // A missing key only produces a message; the conversion below still runs.
    if (!Edit_PrepareZAZI_DictionaryBPKART()) calculationMessage = GetMessage(9317);
  }
  for (const TCoordTransformItm& item : kCoordTransformItems) {
    // Without valid coordinates or without a converter the target fields are emptied, so they
    // don't go on showing a position that no longer belongs to the input.
    if (valid && services.ConvertCoordinate2D) {
      double ox = 0, oy = 0;
      services.ConvertCoordinate2D(ksys, item.DestEPSG, x, y, ox, oy);
      SetCalculated(editRecord, item.XField, Ext_Str::FloatToDotStrFixed(item.DecimalX, ox), calculatedFields);
      SetCalculated(editRecord, item.YField, Ext_Str::FloatToDotStrFixed(item.DecimalY, oy), calculatedFields);
      SetCalculated(editRecord, item.KSysField, IntToStr(item.DestEPSG), calculatedFields);
    } else {
      SetCalculated(editRecord, item.XField, String(), calculatedFields);
      SetCalculated(editRecord, item.YField, String(), calculatedFields);
    }
  }
}

// Collects the keys allowed for BOHRPUNKTK at the current position from the configured map files.
// The result says whether the field can be offered for editing.
bool TSClass_StavixObject::Edit_PrepareZAZI_DictionaryBPKART() {
  // Cleared before any return, so keys of an earlier position can't survive.
  EDIT_ZAZIValidKeys.clear();
  if (!SameText(ObjectDescriptor(), u"ABDBSEP3") || !ZAZI()) return false;
  const TSClass_Dictionary* dictionary = UsableDictionary(GlobalDictionaryRegistration(), u"SHBPKART");
  if (!dictionary) return false;
  // Without a position there is nothing to narrow down: the list stays empty and the result is
  // still true.
  if (!Edit_ZAZI_HasValidCoordinates()) return true;
  const TSClass_StavixConfigSpecialFunctions* f = SpecialFunctions();
  const auto& read = StavixObjectServices().GISPointValue;
  if (!f || !read) return false;
  const double x = GENDATA_GetFieldContentReal(u"XCOORD"), y = GENDATA_GetFieldContentReal(u"YCOORD");
  int32_t ksys = 0;
  Ext_Str::TryTextToInt(Ext_Str::Trim(GENDATA_GetFieldContent(u"KSYS")), ksys);
  // Pairs of a map file and the attribute to read from it. They point into the configuration
  // instead of copying its strings.
  const std::pair<const String*, const String*> files[] = {
      {&f->ZAZISettings.GISTK25, &f->ZAZISettings.GISTK25Field},
      {&f->ZAZISettings.GISDGK5, &f->ZAZISettings.GISDGK5Field},
      {&f->ZAZISettings.GISTK2, &f->ZAZISettings.GISTK2Field}};
  for (const auto& [file, attribute] : files) {
    if (file->empty()) continue;
    // a configured file is used where the configuration puts it; a relative
    // name is looked up below the table-file folders
    const String resolved = ResolveTableFileName(*file);
    // If the lookup finds nothing, the name is used as configured.
    const String& path = resolved.empty() ? *file : resolved;
    const String value = read(x, y, path, {*attribute}, ksys).AsString();
    // Both an empty answer and 0 mean that the file gives no key at this point. With answers of 0,
    // 123 and an empty text, the list holds just 123.
    if (!value.empty() && value != u"0") EDIT_ZAZIValidKeys.push_back(value);
  }
  return !EDIT_ZAZIValidKeys.empty();
}

// ---------------------------------------------------------------- dictionary restrictions

bool TSClass_StavixObject::Edit_GetDictionaryRestriction(const TSClass_Record& editRecord, int fieldIndex,
                                                         const String& defaultClassName,
                                                         TDictionaryQueryRestriction& restriction) {
  // Cleared first, so nothing from a previous field carries over. The input category of the object
  // type is then filled in whatever the field; the branches below add what holds for a single
  // field.
  restriction.Clear();
  if (const TSClass_ObjectTypeDefinitions* system = GlobalObjectTypeDefinitions())
    system->ObjectTypeInputCategoryInfo(ObjectDescriptor(), restriction.InputCategory, restriction.InputCategoryName);
  const String desc = TableDescOf(editRecord);
  const String field = FieldNameOf(editRecord, fieldIndex);
  if (SameText(desc, u"S3SCHDAT") && SameText(field, u"INTKLASSE")) {
    // Limits the choice to codes that begin with the content of field 18. Edit_CanEditField keeps
    // INTKLASSE locked while that field is empty or ERST.
    restriction.CodeStartsWith = editRecord.GetValue(18);
  } else if (IsDABOTable(desc) && SameText(field, u"REG")) {
    // The classes offered for REG depend on the CHRSTRAT of the same record, read with the help of
    // that field's own dictionary.
    const TSClass_FieldDef* d = editRecord.FindFieldDef(u"CHRSTRAT");
    const TSClass_Dictionary* chrono = d ? UsableDictionary(GlobalDictionaryRegistration(), d->Field_Dic()) : nullptr;
    int32_t count = 0;
    bool alterOK = false;
    restriction.ClassNodes = LAYERS_GetDABORegStratClassData(editRecord.GetValue(u"CHRSTRAT"), chrono, count, alterOK);
  } else if (TABLES_TableIsClassData(desc) && TableTypeOf(editRecord) >= 0 &&
             TABLES_FindTableClassData(desc, uint16_t(1270))) {
    restriction.ClassNodes = defaultClassName;
    const TSClass_FieldDef* d = editRecord.HasFieldDef(fieldIndex);
    const TSClass_Dictionary* dic = d ? UsableDictionary(GlobalDictionaryRegistration(), d->Field_Dic()) : nullptr;
    // Class nodes make sense only in a dictionary with a tree, so the default class is dropped for
    // a flat or unusable one.
    if (!dic || !const_cast<TSClass_Dictionary*>(dic)->TREE_HasTree()) restriction.ClassNodes.clear();
  } else if (SameText(desc, u"ZMBORLOG")) {
    // Each field is paired with its direct parent only. For DISTRICT the filter is "U", a tab and
    // the current PROVINCE.
    static const std::pair<const char16_t*, const char16_t*> kParents[] = {{u"DISTRICT", u"PROVINCE"},
                                                                          {u"CONSTITNCY", u"DISTRICT"},
                                                                          {u"WARD", u"CONSTITNCY"},
                                                                          {u"CATCHMENT", u"DRAINAREA"},
                                                                          {u"SUBDRAIN", u"CATCHMENT"}};
    for (const auto& [child, parent] : kParents)
      if (SameText(field, child)) restriction.ClassNodes = u"U\t" + GENDATA_GetFieldContent(parent);
  } else if (SameText(desc, u"ABDBSEP3") && ZAZI() && SameText(field, u"BOHRPUNKTK") &&
             Edit_ZAZI_HasValidCoordinates()) {
    // The placeholder is passed on literally; the keys themselves are collected by
    // Edit_PrepareZAZI_DictionaryBPKART.
    restriction.ClassNodes = u"U\t%ValidKeys";
  }
  // An input category alone is enough for true, even if no branch above matched the field.
  return !restriction.ClassNodes.empty() || !restriction.CodeStartsWith.empty() || !restriction.InputCategory.empty();
}

// ---------------------------------------------------------------- editability

bool TSClass_StavixObject::Edit_CanEditField(const TSClass_Record& editRecord, int fieldIndex) {
  // Goes through the rules in order, and the first one that locks the field ends the method. Some
  // rules look at the head data, others at the record itself. A field without a definition isn't
  // locked.
  const TSClass_FieldDef* def = editRecord.HasFieldDef(fieldIndex);
  if (!def) return true;
  const String field = def->Field_Name();
  const String desc = TableDescOf(editRecord);
  auto is = [&](StringView name) { return SameText(field, name); };
  auto oneOf = [&](std::initializer_list<const char16_t*> names) {
    for (const char16_t* n : names)
      if (is(n)) return true;
    return false;
  };
  // 1. read-only once the head data hold a value
  if (def->Field_Def() == u"$%ReadOnlyAfterCreate$" && !GENDATA_GetFieldContent(field).empty()) return false;
  // 2.
  if (SameText(desc, u"ABDBSEP3")) {
    // Pairs of a name and its key field. Once the key is filled the name can't be typed over: with
    // GEMEINDESL set, GEMEINDE is locked.
    static const std::pair<const char16_t*, const char16_t*> kKeyed[] = {
        {u"GEMEINDE", u"GEMEINDESL"}, {u"PROJEKT", u"PROJEKTSL"}, {u"AUFGEB", u"AUFGEBSL"}, {u"BFIRMA", u"BFIRMASL"}};
    for (const auto& [name, key] : kKeyed)
      if (is(name) && !GENDATA_GetFieldContent(key).empty()) return false;
  }
  // 3.
  if (SameText(desc, u"S3SCHTIT") && is(u"INTGRUPPE")) {
    // Locked for the group ERST and for a field 13 of 3; the next test locks the group as soon as
    // the table has interpretation classes that depend on it.
    if (editRecord.GetValue(11) == u"ERST" || editRecord.GetValue(13) == u"3") return false;
    if (LAYERS_TableHasIntKlassen(editRecord.GetValueInt(2))) return false;
  }
  // 4.
  if (SameText(desc, u"S3SCHDAT") && is(u"INTKLASSE")) {
    // Field 18 supplies the start of the codes on offer, so without it there would be nothing to
    // choose by.
    const String v = editRecord.GetValue(18);
    if (v.empty() || v == u"ERST") return false;
  }
  // 5. a main record: its layer counter is 0 (a table without sub-records has no counter field)
  if (SameText(desc, u"HLUGSD") || SameText(desc, u"LRLPSD")) {
    const TSClass_TableStructure* s = editRecord.GetTableStructure();
    const int counterFld = s ? s->GetDepthLayerCntFld() : -1;
    // For a main record with field 7 filled, only DEPTHTO and PETBEM stay open.
    if (editRecord.GetValueInt(counterFld) == 0 && !editRecord.GetValue(7).empty() &&
        !oneOf({u"DEPTHTO", u"PETBEM"}))
      return false;
  }
  // 6.
  if (SameText(desc, u"ABDBHLUG")) {
    // Only the pair that EPSG names as the source stays open, since the other is calculated from
    // it. While EPSG is empty both are open.
    const String epsg = GENDATA_GetFieldContent(u"EPSG");
    if (oneOf({u"XUTM32N", u"YUTM32N"}) && !(epsg.empty() || epsg == u"25832")) return false;
    if (oneOf({u"XCOORD", u"YCOORD"}) && !(epsg.empty() || epsg == u"31467")) return false;
  }
  // 7.
  if (SameText(desc, u"LGRBSTV2") && RUNTIME_LocCreateDOZA() && is(u"TK25")) return false;
  // 8.
  if (ZORUV() && SameText(desc, u"LGR2SVST") && oneOf({u"ERFNAME", u"ERFDAT"})) return false;
  // 9.
  if (IsDABOTable(desc)) {
    // The rules of this block add up. With code type 1 and field 44 filled, only BEMERKUNG passes
    // both lists.
    if (HasCodeType(editRecord, u"HBS1", 1) && !oneOf({u"DEPTHTO", u"HBS1", u"BEMERKUNG"})) return false;
    if (HasCodeType(editRecord, u"HBS1", 2) &&
        !oneOf({u"DEPTHTO", u"HBS1", u"BEMERKUNG", u"CHRSTRAT", u"REG", u"KOPP"}))
      return false;
    // With field 44 filled, ABFOLGE stays open; changing it makes Edit_FieldContentChanged set
    // both depths.
    if (!editRecord.GetValue(44).empty() && !oneOf({u"ABFOLGE", u"BEMERKUNG"})) return false;
  }
  // 10.
  if (RUNTIME_LocEditZURUV()) {
    // Matches the validation, which refuses D as a new entry: a D already stored can't be changed
    // here either.
    if (is(u"HFIND") && GENDATA_GetFieldContent(u"HFIND") == u"D") return false;
    if (is(u"GEMSCHL") && StartsWithText(GENDATA_GetFieldContent(u"GEMSCHL"), u"15")) return false;
    // GEMARKUNG opens only while REM_ZURUV_CalcGemError is set.
    if (is(u"GEMARKUNG") && !REM_ZURUV_CalcGemError) return false;
  }
  // 11.
  if (ZAZI() && is(u"BOHRPUNKTK") && Edit_ZAZI_HasValidCoordinates()) return Edit_PrepareZAZI_DictionaryBPKART();
  // No rule has locked the field.
  return true;
}

}  // namespace stavix
