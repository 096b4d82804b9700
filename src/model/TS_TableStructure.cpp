/*
 * Describes the structure of one data table and answers questions about its columns. The
 * description, field definitions, plausibilities and formulas sit in property slots 1 to 4, and
 * many answers depend on the table type number in the description. The column look-ups build on
 * each other: the depth-to index sets the start for the break percentage, and the SEP look-ups
 * feed validation and display. The same field definitions also yield the insert and update
 * commands, where a field's index is its parameter number. Check flags and cached definitions are
 * runtime state, reset and copied separately from the properties.
 */
#include "model/TS_TableStructure.h"

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "core/TS_String.h"
#include "database/SDO_CORE_Defs.h"
#include "model/TS_ObjectTypeDefinitions.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_TableStructure, TS_Stavix)

namespace {

// Ids for the class registry: the first three are resolved to classes at run time, while the last
// one is used to recognise the parent in SetDefaults.
constexpr uint16_t kClassIdPlausibilities = 663;
constexpr uint16_t kClassIdCalcFormulas = 823;
constexpr uint16_t kClassIdInputMasksRef = 1261;
constexpr uint16_t kClassIdObjectTypeDefinitions = 951;

const char16_t* const kLineBreak = u"\r\n";

bool IsOneOf(StringView s, std::initializer_list<const char16_t*> names) {
  for (const char16_t* n : names)
    if (SameText(s, n)) return true;
  return false;
}

}  // namespace

// Falls back to the base class for an id that is not registered, so callers get a class to create
// in either case.
const TS_ClassInfo& ModelClassOfId(uint16_t classId) {
  const TS_ClassInfo* c = GetStavixClass(classId);
  return c ? *c : TS_Stavix::StaticClassInfo();
}

// The slot numbers are fixed positions that other code relies on: TSClass_Table::BuildSMPDATTIM
// replaces the field definitions through slot 2.
void TSClass_TableStructure::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_TableDescription>(1);
  InitStavixClass<TSClass_FieldDefs>(2);
  InitStavixClass(ModelClassOfId(kClassIdPlausibilities), 3);
  InitStavixClass(ModelClassOfId(kClassIdCalcFormulas), 4);
}

// Puts the object into the state where nothing has been checked yet, so the cached definitions for
// history and class tables are dropped together with their flags.
void TSClass_TableStructure::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  ObjectTypeStructureChecked = StructurePhysicalChecked = DefaultTableChecked = HistoryTableChecked = false;
  ClassTableChecked = false;
  HistoryTableFieldDefs.reset();
  ClassTableFieldDefs.reset();
  HistoryLastID = 0;
  // The input-masks reference of the table (its class is registered with
  // the model's classes).
  inputMasksRef_ = TS_Stavix::CreateRuntime(ModelClassOfId(kClassIdInputMasksRef), nullptr);
}

void TSClass_TableStructure::FreeRuntimeFields() {
  HistoryTableFieldDefs.reset();
  ClassTableFieldDefs.reset();
  inputMasksRef_.reset();
  inherited::FreeRuntimeFields();
}

// Copies the check results along with the definitions they belong to. From a source of another
// class only the inherited part is taken. The input-masks reference is not copied; this object
// keeps its own.
void TSClass_TableStructure::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  auto* s = dynamic_cast<const TSClass_TableStructure*>(source);
  if (!s) return;
  ObjectTypeStructureChecked = s->ObjectTypeStructureChecked;
  StructurePhysicalChecked = s->StructurePhysicalChecked;
  DefaultTableChecked = s->DefaultTableChecked;
  HistoryTableChecked = s->HistoryTableChecked;
  CheckAssignRuntimeClass(s->HistoryTableFieldDefs.get(), HistoryTableFieldDefs);
  HistoryLastID = s->HistoryLastID;
  ClassTableChecked = s->ClassTableChecked;
  CheckAssignRuntimeClass(s->ClassTableFieldDefs.get(), ClassTableFieldDefs);
}

void TSClass_TableStructure::SetDefaults() {
  inherited::SetDefaults();
  // The reference was created without a parent and gets one only where the table belongs to object
  // type definitions.
  if (inputMasksRef_ && HasAsParent(kClassIdObjectTypeDefinitions)) inputMasksRef_->ParentStavix = this;
}

String TSClass_TableStructure::GetUserClassName() const {
  TSClass_TableDescription* d = Description();
  return d ? d->DisplayNameCLDefault() : String();
}

String TSClass_TableStructure::GetObjectPathCollectionItemIdentifier() const {
  TSClass_TableDescription* d = Description();
  return d ? d->Tab_Desc() : String();
}

// Adds child nodes only when a tree is connected and the table lies below an object type
// definitions holder. The display names need a description, so that node may be absent while the
// others are still added.
void TSClass_TableStructure::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection() || !HasAsParent(TSClass_ObjectTypeDefinitionsHolder::StaticClassInfo())) return;
  if (TSClass_TableDescription* d = Description()) TreeViewUI_AddChildClass(d->DisplayName_LocalizeStrings());
  TreeViewUI_AddChildClass(FieldDefs());
  TreeViewUI_AddChildClass(InputMasksRef());
  TreeViewUI_AddChildClass(Plausibilities());
  TreeViewUI_AddChildClass(CalcFormulas());
}

// The type number decides first, and the table name counts only for types not listed: a table of
// type 16 gets 34 whatever its name. Without a description, type 0 and an empty name lead to 132.
int32_t TSClass_TableStructure::GetClassImageIndex() const {
  TSClass_TableDescription* d = Description();
  const int k = d ? d->Tab_Type() : 0;
  switch (k) {
    case 1: case 16: case 18: return 34;
    case 2: case 19: return 23;
    case 3: case 4: case 5: case 6: case 7: case 15: case 26: case 27: case 28: case 29: case 30: case 32: return 83;
    case 8: case 31: return 41;
    case 9: return 77;
    case 10: return 8;
    case 11: return 9;
    case 12: case 13: case 14: return 112;
    case 22: return 43;
    case 23: return 44;
    case 33: return 157;
    case 36: return 111;
    default: break;
  }
  const String desc = d ? d->Tab_Desc() : String();
  if (IsOneOf(desc, {u"LOCREG", u"FILREG", u"PRBREG"})) return 34;
  if (IsOneOf(desc, {u"SLQLAYER", u"SLQEXEC", u"SLQDESC"})) return 23;
  if (IsOneOf(desc, {u"ADCALIAS", u"ADCDATA", u"ADCDESC", u"ADCLINK", u"ADCSTRUC"})) return 157;
  return 132;
}

// ---------------------------------------------------------------- depth and layer fields

int TSClass_TableStructure::GetDepthFromFldNr() const {
  // Finds the column of the upper depth, or -1 if there is none. Layer tables have one only with
  // numbered depths. The description is used without a test here and in the following look-ups, so
  // the table must have one.
  TSClass_TableDescription* d = Description();
  const bool dn = d->IsDepthNumb();
  switch (d->Tab_Type()) {
    case 2: case 40: return dn ? 4 : -1;
    case 19: return dn ? 5 : -1;
    case 4: case 15: return 2;
    case 5: case 7: case 8: case 9: return 3;
    case 6: return 5;
    default: return -1;
  }
}

// For layer tables the column depends on the numbering: type 2 has its lower depth in column 5
// with numbered depths, right after the upper one in 4, and otherwise in column 2. Type 11 and the
// table ONGRUNDW have a lower depth although GetDepthFromFldNr gives -1 for them.
int TSClass_TableStructure::GetDepthToFldNr() const {
  TSClass_TableDescription* d = Description();
  const bool dn = d->IsDepthNumb();
  switch (d->Tab_Type()) {
    case 2: case 40: return dn ? 5 : 2;
    case 19: return dn ? 6 : 3;
    case 4: case 15: return 3;
    case 5: case 7: case 8: case 9: return 4;
    case 6: return 6;
    case 11: return 3;
    case 16: return SameText(d->Tab_Desc(), u"ONGRUNDW") ? 3 : -1;
    default: return -1;
  }
}

// With numbered depths the layer columns follow one another: in type 2 the layer id is 2, the
// layer count 3, the upper depth 4 and the lower depth 5; in type 19 each lies one further on. A
// change here has to fit the other three methods.
int TSClass_TableStructure::GetDepthLayerIDFld() const {
  TSClass_TableDescription* d = Description();
  if (!d->IsDepthNumb()) return -1;
  return d->Tab_Type() == 2 ? 2 : d->Tab_Type() == 19 ? 3 : -1;
}

int TSClass_TableStructure::GetDepthLayerCntFld() const {
  TSClass_TableDescription* d = Description();
  if (!d->IsDepthNumb()) return -1;
  return d->Tab_Type() == 2 ? 3 : d->Tab_Type() == 19 ? 4 : -1;
}

int TSClass_TableStructure::GetPlotLayerFld() const {
  if (IsOneOf(Description()->Tab_Desc(), {u"G1SRCLAS", u"G3SRCLAS", u"R1SRCLAS", u"MESRCLAS"}))
    return FieldDefs()->FindFieldIndex(u"PLOTLAYER");
  return -1;
}

// ---------------------------------------------------------------- SEP layer format

int TSClass_TableStructure::GetSEPDefWB(int i) const {
  // Translates a field index into a SEP column from 1 to 9. In type 2 the fields 3 to 7 give 1 to
  // 5 and the fields 9 to 12 give 6 to 9; field 8 between them has no column of its own. Type 19
  // has the same pattern, moved by one field, or by five with numbered depths.
  TSClass_TableDescription* d = Description();
  int r = 0;
  if (d->Tab_Type() == 2) {
    if (i >= 3 && i <= 7) r = i - 2;
    else if (i >= 9 && i <= 12) r = i - 3;
  } else if (d->Tab_Type() == 19) {
    if (d->IsDepthNumb()) {
      if (i >= 8 && i <= 12) r = i - 7;
      else if (i >= 14 && i <= 17) r = i - 8;
    } else {
      if (i >= 4 && i <= 8) r = i - 3;
      else if (i >= 10 && i <= 13) r = i - 4;
    }
  }
  // A field without a column of its own gets 2, so the result alone does not show whether the
  // field is a SEP field; IsSEPCompatible must be asked for that.
  return r >= 1 && r <= 9 ? r : 2;
}

// An index of -1 asks about the table as a whole. Otherwise the fields up to 12 in type 2 and up
// to 17 in type 19 qualify, provided that the description is marked as compatible.
bool TSClass_TableStructure::IsSEPCompatible(int fieldIndex) const {
  TSClass_TableDescription* d = Description();
  const int k = d->Tab_Type();
  if (fieldIndex == -1) return (k == 2 || k == 19) && d->IsSEP1Compatible();
  if (!d->IsSEP1Compatible()) return false;
  if (k == 2) return fieldIndex < 13;
  if (k == 19) return fieldIndex < 18;
  return false;
}

bool TSClass_TableStructure::HasDictionarySEP3() const {
  TSClass_FieldDefs* f = FieldDefs();
  for (int i = 0; i < f->Count(); ++i) {
    const String d = f->Field(i)->Field_Dic();
    if (!d.empty() && ModelIsSEP3Dictionary(d)) return true;
  }
  return false;
}

// ---------------------------------------------------------------- options and kind

bool TSClass_TableStructure::HasTableOption(int flag) const {
  TSClass_TableDescription* d = Description();
  // This table has option 4 whatever its description says.
  if (flag == 4 && SameText(d->Tab_Desc(), u"G1GRWAER")) return true;
  return d->Flag(flag);
}

bool TSClass_TableStructure::ObjectTypeStructureOK(int whatTab) const {
  // The flag is tested first, so the description is not touched before the structure has been
  // checked.
  return ObjectTypeStructureChecked && Description()->Tab_Type() == whatTab;
}

int TSClass_TableStructure::ShouldCreateINVID() const {
  switch (Description()->Tab_Type()) {
    case 1: return 0;
    case 6: case 8: case 9: return 2;
    default: return -1;
  }
}

// The texts are shown in German. Types without a text, such as 36 and 40, give an empty string
// even though other methods here know them.
String TSClass_TableStructure::GetTabTypeAsString(int aType) {
  switch (aType) {
    case 1: return u"Stammdatentabelle";
    case 2: return u"Schichtdatentabelle";
    case 3: return u"Ausbau Stammdaten";
    case 4: return u"Ausbau Bohrloch";
    case 5: return u"Ausbau Verf\u00FCllung";
    case 6: return u"Ausbau Rohre und Einbau";
    case 7: return u"Ausbau Sondereinbauten";
    case 8: return u"Ausbau Filterangaben";
    case 9: return u"Sedimentproben";
    case 10: return u"Sondierungsregistratur";
    case 11: return u"Sondierungsdaten";
    case 12: return u"Link von LOC";
    case 13: return u"Link von FIL";
    case 14: return u"Link von PRB";
    case 15: return u"Ausbau Sp\u00FClung";
    case 16: return u"undifferenzierte Datentabelle 1:n zu Objekt";
    case 18: return u"Titeldaten versionierter Schichtdaten";
    case 19: return u"Schichtdaten versionierter Schichtdaten";
    case 22: return u"Datentabelle 1:n zu Objekt mit SUBID";
    case 23: return u"Datentabelle 1:n zu Objekt mit SUBID zu CLTO_HNMTab";
    case 25: return u"Grafikattribute (nur Objektarttyp Attribute)";
    case 26: return u"Ausbau Titeldaten Versionen (nur ZORIDO)";
    case 27: return u"Ausbau Bohrloch Versionen (nur ZORIDO)";
    case 28: return u"Ausbau Verf\u00FCllung Versionen (nur ZORIDO)";
    case 29: return u"Ausbau Rohre und Einbau Versionen (nur ZORIDO)";
    case 30: return u"Ausbau Sondereinbauten Versionen (nur ZORIDO)";
    case 31: return u"Ausbau Filterangaben Versionen (nur ZORIDO)";
    case 32: return u"Ausbau Sp\u00FClung Versionen (nur ZORIDO)";
    case 33: return u"Dokumentbeschreibung Stammdaten -  Objektart (nur Objektarttyp Dokumente)";
    case 34: return u"EGIS-Geometrien";
    case 37: return u"Stavix-Klasse an Objektart";
    default: return String();
  }
}

// ---------------------------------------------------------------- dictionaries and validation

TS_Stavix* TSClass_TableStructure::GetFieldDictionary(int fldIndex) const {
  const String d = FieldDefs()->GetFieldDictionaryDesc(fldIndex);
  // Null means that the field has no dictionary, so callers must test the result.
  return d.empty() ? nullptr : ModelGetDictionary(d);
}

TS_Stavix* TSClass_TableStructure::GetFieldDictionary(StringView fldName) const {
  return GetFieldDictionary(FieldDefs()->FindFieldIndex(fldName));
}

// The index is stored even when it is out of range; the other entries then keep what the caller
// had in them. InFieldLayerSEP1Dict is 2 for fields without a SEP column and has meaning only
// together with InFieldLayerSEP1.
void TSClass_TableStructure::PrepareValidationInfo(int fieldIndex, TTS_ValidInfo& validInfo) const {
  validInfo.InFieldIndex = fieldIndex;
  TSClass_FieldDefs* f = FieldDefs();
  if (fieldIndex < 0 || fieldIndex >= f->Count()) return;
  TSClass_FieldDef* fd = f->Field(fieldIndex);
  validInfo.InFieldLongName = fd->Field_LocalizedLong();
  validInfo.InFieldMaxLen = fd->Field_Len();
  validInfo.InFieldDictionary = fd->Field_Dic();
  validInfo.InFieldLayerSEP1 = IsSEPCompatible(fieldIndex);
  validInfo.InFieldLayerSEP1Dict = GetSEPDefWB(fieldIndex);
}

// Returns the highest break percentage among the dictionaries of the fields below the depth
// columns, but at least 60: dictionaries with 40 and 75 give 75, one with 40 alone gives 60. A
// whatSignUse of 0 accepts a field used for one of the signs 1 to 3.
int TSClass_TableStructure::CalcBreakProz(int whatSignUse) const {
  int result = 60;
  TSClass_FieldDefs* f = FieldDefs();
  const int start = GetDepthToFldNr() + 1;  // 0 when there is no depth-to field
  for (int i = start; i < f->Count(); ++i) {
    TSClass_FieldDef* fd = f->Field(i);
    const String d = fd->Field_Dic();
    if (d.empty()) continue;
    bool uses = whatSignUse == 0 ? (fd->UseForSign(1) || fd->UseForSign(2) || fd->UseForSign(3))
                                 : fd->UseForSign(whatSignUse);
    if (!uses) continue;
    int32_t p = 0;
    if (ModelDictionaryBreakProz(d, p)) result = std::max(result, int(p));
  }
  return result;
}

// ---------------------------------------------------------------- display

String TSClass_TableStructure::FormatFieldData(StringView fieldName, const String& fieldData,
                                               const String& formatString, int32_t atrcDrv, double absDatum,
                                               TSVO_TransOpts transOpts, const Ext_Str::TLocaleSettings& ls) const {
  // Empty content and unknown fields come back unchanged. The number branch below reads the first
  // character and depends on this test.
  if (fieldData.empty()) return fieldData;
  int idx = -1;
  TSClass_FieldDef* fd = FieldDefs()->FindFieldDef(fieldName, idx);
  if (!fd) return fieldData;
  // Switches off number and date formatting but not the translation of dictionary codes.
  const bool reformat = (transOpts & TransOpt(to_WithOutReformat)) == 0;
  const String t = fd->Field_TypeC();
  String r = fieldData;
  if (t == u"C" || t == u"M") {
    if (!fd->Field_Dic().empty()) {
      // The first letter of the format chooses the display: C leaves the codes and just spaces
      // them, K asks for plain texts only, R for the DIN text, and anything else gives the plain
      // text.
      const char16_t first = formatString.empty() ? 0 : UpCaseAscii(formatString[0]);
      if (first == u'C') {
        r = Ext_Str::SpaceAfterSeparators(r);
      } else {
        TFieldTranslateRequest q;
        q.Content = r;
        q.DictionaryDesc = fd->Field_Dic();
        q.TransOpts = transOpts | TransOpt(to_AppendBlanks);
        q.WhatText = TWB_WhatText::Klartext;
        if (first == u'K') q.TransOpts |= TransOpt(to_OnlyKlarTexte);
        if (first == u'R') q.WhatText = TWB_WhatText::DIN;
        q.Language = atrcDrv;
        q.SEPColumn = GetSEPDefWB(idx);
        q.SEPCompatible = IsSEPCompatible(idx);
        r = ModelTranslateContent(q);
      }
      // The format string serves a second time here, as the list of separators to remove from the
      // finished text.
      if (!formatString.empty()) r = Ext_Str::RemoveListedSeparators(r, formatString);
    } else if (reformat) {
      r = Ext_Str::ApplyNumberFormat(r, formatString, absDatum, ls);
    }
    if (transOpts & TransOpt(to_StringInApostroph)) r = Ext_Str::QuoteWith(r, u'\'');
    return r;
  }
  if (!reformat) return r;
  if (t == u"D") {
    if (transOpts & TransOpt(to_DateToFloat)) return Ext_Str::FloatToDotStr(Ext_Str::DMYStrToDate(r));
    return Ext_Str::FormatDateText(r, formatString, ls);
  }
  if (t == u"S") {
    // Unlike the date type, this expects text that is already a number; other text is returned as
    // it is.
    if (transOpts & TransOpt(to_DateToFloat)) {
      bool ok = false;
      double v = Ext_Str::TextToFloatCheck(Ext_Str::DecimalSeparatorToDot(r, ls), ok);
      return ok ? Ext_Str::FloatToDotStr(v) : r;
    }
    if (!formatString.empty()) {
      // A text that is no date and time is shown unformatted instead of failing the whole display.
      try {
        return Ext_Str::FormatDMYDateTimeText(r, formatString, ls);
      } catch (const EConvertError&) {
        return r;
      }
    }
    return r;
  }
  if (t != u"N") return r;

  String fmt = formatString;
  char16_t dsSep = 0;
  {
    const String up = UpperCaseAscii(fmt);
    size_t p = up.find(u"DS");
    if (p != String::npos && p + 2 < up.size()) {
      // DS and the character after it set the decimal separator of the output: from DS,CUTDEC the
      // comma is kept and CUTDEC remains as the format. The three characters must go before the
      // rest is interpreted. A DS at the very end has no character to use and is ignored.
      dsSep = fmt[p + 2];
      fmt.erase(p, 3);
    }
  }
  if (UpperCaseAscii(fmt).find(u"CUTDEC") != String::npos) {
    r = Ext_Str::ApplyCutDec(r, u"CUTDEC", ls);
  } else if (fmt.size() >= 2 && UpCaseAscii(fmt[0]) == u'B' && fmt[1] == u'(') {
    int dec = 0, flags = 0;
    double factor = 1;
    Ext_Str::ParseDisplayUnitDecimals(fmt, dec, flags, factor);
    r = Ext_Str::FormatNumberText(r, dec, flags, factor, absDatum, ls);
  } else {
    int len = 0, dec = 0, flags = 0;
    fd->GetDisplayUnits(len, dec, flags);
    // Where negative values are not allowed, a leading - or < is a mark and not a sign. It is cut
    // off and the number multiplied by the factor in the format's brackets: <0.5 with (0.5) gives
    // 0.25. If either part is no number, the text stays unchanged.
    if ((r[0] == u'-' || r[0] == u'<') && !fd->MesParamNegativeAllowed()) {
      bool ok1 = false, ok2 = false;
      double v = Ext_Str::TextToFloatCheck(StringView(r).substr(1), ok1);
      double m = Ext_Str::TextToFloatCheck(Ext_Str::ExtractBracketed(fmt, u'(', u')'), ok2);
      if (ok1 && ok2) r = Ext_Str::FloatToLocalStrFixed(dec, v * m, ls);
    } else {
      r = Ext_Str::FormatNumberText(r, dec, flags, 1, absDatum, ls);
    }
  }
  // Comes last because the formatting above writes the separator of the locale, which is what gets
  // replaced.
  if (dsSep != 0) r = Ext_Str::ReplaceChar(r, ls.DecimalSeparator, dsSep);
  return r;
}

// ---------------------------------------------------------------- statement texts

namespace {

// The field list limited to MaxField, which must reach at least minField;
// the table name and every field name of the command are checked.
int LocationCommandFields(const TSClass_FieldDefs& f, const String& finalTableName, int maxField, int minField) {
  // The names become part of the statement text itself and cannot be passed as parameters, hence
  // the check before the text is built. Field indexes start at 0, so the error message adds 1 to
  // show counts.
  SDO_CheckTableName(finalTableName);
  maxField = f.CheckMaxField(maxField);
  if (maxField < minField) throw EStavixError::CreateResFmt(1887, {maxField + 1, minField + 1});
  for (int i = 0; i <= maxField; ++i) SDO_CheckIdentifier(f.Field(i)->Field_Name());
  return maxField;
}

}  // namespace

// Builds an update in which parameter :Pi carries field i. Fields 0 and 1 are not set; field 1
// identifies the record. With maxField 3 the statement sets fields 2 and 3 from :P2 and :P3 and
// ends with RECID = :P1.
std::unique_ptr<TSDO_DF_ExecuteCommand> TSClass_TableStructure::LOCATION_CreateUpdateCmd(
    const String& finalTableName, const String& whereClausel, int maxField) const {
  const TSClass_FieldDefs* f = FieldDefs();
  // At least field 2 must be included, or the SET list would be empty.
  maxField = LocationCommandFields(*f, finalTableName, maxField, 2);
  String s = u"UPDATE " + finalTableName + u" SET " + kLineBreak;
  for (int i = 2; i <= maxField; ++i)
    s += f->Field(i)->Field_Name() + u" = :P" + IntToStr(i) + (i < maxField ? u"," : u"") + kLineBreak;
  s += u" WHERE " + whereClausel + u" AND (RECID = :P1)" + kLineBreak;
  auto cmd = std::make_unique<TSDO_DF_ExecuteCommand>();
  cmd->SQLCmd.SQLCmd = std::move(s);
  f->AssignToDFTabDef(cmd->TabDef);
  return cmd;
}

// Builds an insert that takes the location id, and the project id for a shared table, from extra
// parameters behind the field list. With 10 fields these are :P10 and :P11, and the values read
// :P11, :P10, :P1 and so on. Parameter :P0 does not occur, because :P10 supplies field 0.
std::unique_ptr<TSLocationInsertCommand> TSClass_TableStructure::LOCATION_CreateInsertCmd(
    const String& finalTableName, const String& prjID, bool oneTableSet, int32_t locID, int maxField) const {
  const TSClass_FieldDefs* f = FieldDefs();
  maxField = LocationCommandFields(*f, finalTableName, maxField, 1);
  const int32_t locParam = f->Count();
  // The -1 tells TSLocationInsertCommand that there is no project parameter to fill.
  const int32_t prjParam = oneTableSet ? locParam + 1 : -1;
  String s = u"INSERT INTO " + finalTableName + u" (" + kLineBreak;
  if (oneTableSet) s += String(u"PRJ_ID,") + kLineBreak;
  for (int i = 0; i <= maxField; ++i) s += f->Field(i)->Field_Name() + (i < maxField ? u"," : u")") + kLineBreak;
  s += String(u" VALUES (") + kLineBreak;
  if (oneTableSet) s += u":P" + IntToStr(prjParam) + u"," + kLineBreak;
  // The value list has to follow the column list: project id first if present, then the location
  // id for field 0, then the remaining fields.
  s += u":P" + IntToStr(locParam) + u"," + kLineBreak;
  for (int i = 1; i <= maxField; ++i) s += u":P" + IntToStr(i) + (i < maxField ? u"," : u")") + kLineBreak;
  auto cmd = std::make_unique<TSLocationInsertCommand>(locParam, locID, prjParam, prjID);
  cmd->SQLCmd.SQLCmd = std::move(s);
  f->AssignToDFTabDef(cmd->TabDef);
  // the two shared values follow the field list: field 0's kind for the
  // location id, a text for the project id
  const TSDO_DF_FldEntry* loc = cmd->TabDef[0];
  // The order of these additions fixes the parameter numbers: the location entry lands at
  // f->Count() and the project entry one after it, matching locParam and prjParam.
  cmd->TabDef.Add(loc->FldName, loc->FldType, loc->FldLen);
  if (oneTableSet) cmd->TabDef.Add(u"PRJ_ID", TStavixFieldType::stavft_Text, uint16_t(prjID.size()));
  return cmd;
}

// Fills the location and project ids into each new record, so callers set just the fields from 1
// on.
TSDO_DF_DataRecord* TSLocationInsertCommand::AppendRecord() {
  TSDO_DF_DataRecord* r = TSDO_DF_ExecuteCommand::AppendRecord();
  r->SetIntValue(FLocIDParam, FLocID);
  if (FPrjIDParam >= 0) r->SetStringValue(FPrjIDParam, FPrjID);
  return r;
}

// ---------------------------------------------------------------- parameter trees

void TSClass_TableStructure::AddFieldDefsParams(TSClass_StavixTree& tree, bool macroInDollar) const {
  // Lists the fields under one root node by their short names. With macroInDollar the node's value
  // is the name between dollar signs, such as $SMPDATE$, and otherwise the bare name.
  TSClass_StavixTreeNode* root = tree.AddNameNode(nullptr, GetMessage(1119), nullptr, 275);
  TSClass_FieldDefs* f = FieldDefs();
  for (int i = 0; i < f->Count(); ++i) {
    const String n = f->Field(i)->Field_Name();
    tree.AddNameDescriptorNode(root, n, f->Field(i), 274, macroInDollar ? u"$" + n + u"$" : n);
  }
}

// Shows the long field names instead, while the value behind a node is still the short name
// without dollar signs.
void TSClass_TableStructure::AddFieldDefsParams(TSClass_StavixTree& tree) const {
  TSClass_StavixTreeNode* root = tree.AddNameNode(nullptr, GetMessage(1119), nullptr, 275);
  TSClass_FieldDefs* f = FieldDefs();
  for (int i = 0; i < f->Count(); ++i)
    tree.AddNameDescriptorNode(root, f->Field(i)->Field_Long(), f->Field(i), 274, f->Field(i)->Field_Name());
}

}  // namespace stavix
