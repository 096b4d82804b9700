// Measurement values of a record: the display conventions of numeric
// values (reserved codes, below-detection-limit values, qualifier signs),
// their conversion between unit systems, condition codes, edit stamps and
// the change notes written into the value comments.
#include <cmath>
#include <vector>

#include "core/Format.h"
#include "core/StavixMessages.h"
#include "core/TS_IDList.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_SMesImportRecordInfo.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"

namespace stavix {

namespace {

// Accepts both decimal delimiters by turning commas into points first, so "1,5" and "1.5" both
// read as 1.5. A comma is never a thousands separator here: "1,234" is 1.234. The ok flag is what
// tells an unreadable text from a number.
double ReadNumber(const String& text, bool& ok) { return Ext_Str::TextToFloatCheck(Ext_Str::ReplaceChar(text, u',', u'.'), ok); }

// Rounds to the nearest integer so that codes can be used in a switch. In the default rounding
// mode halves go to the even neighbour: -98.6 gives -99, -98.5 gives -98.
int RoundedCode(double n) { return int(std::nearbyint(n)); }

// The unit conversion of a numeric field, with 12 significant digits.
bool ConvertedText(const TSClass_FieldDef& fd, double n, TUnitConversionType conversionType, String& text) {
  // False tells the caller to keep its text: no conversion was asked for, or the field has no unit
  // conversion. The text parameter is untouched in that case.
  if (conversionType == TUnitConversionType::uvc_NoConversion || !fd.UnitConversion()) return false;
  // Changes n in place, which is only the local copy; the caller still holds the unconverted
  // number.
  if (!Ext_Str::ConvertUnitValue(n, fd.Field_Unit(), int(conversionType), 10, 10)) return false;
  text = Ext_Str::ReplaceChar(FloatToStrGeneral(n, 12), u',', u'.');
  return true;
}

}  // namespace

void TSClass_Record::MakeInterpretationAndUnitConvert(const TSClass_FieldDefs& fieldDefs,
                                                      TSVO_InterpretationTypes whatToDo,
                                                      TUnitConversionType conversionType,
                                                      const Ext_Str::TLocaleSettings& ls) {
  auto has = [&](TSVO_InterpretationType o) { return (whatToDo & InterpretOpt(o)) != 0; };
  for (TMEMClass_RecordValue* v : MEMValues()) {
    // Besides skipping empty values, this keeps fieldDefs.Field from being asked for an index
    // beyond the definitions.
    if (v->Value.empty() || v->FieldIndex >= fieldDefs.Count()) continue;
    const TSClass_FieldDef& fd = *fieldDefs.Field(v->FieldIndex);
    const String name = fd.Field_Name();
    // Only numeric fields whose name has a colon as its fourth character are treated: "ABC:X"
    // passes, "ABCD" does not. The length test must stay in front, because name[3] is read right
    // after it.
    if (fd.Field_TypeC() != u"N" || name.size() < 4 || name[3] != u':') continue;
    bool ok;
    const double n = ReadNumber(v->Value, ok);
    if (has(tsvo_DoInterpret)) {
      String t = v->Value;
      if (has(tsvo_ReformatDecimals)) t = Ext_Str::FormatQualifiedNumber(t, fd.GetDisplayDecimals(), false);
      if (has(tsvo_ReplaceDecimalDelimiter)) t = Ext_Str::ReplaceChar(t, u'.', ls.DecimalSeparator);
      // The test uses n, read from the original text, so the reformatting of t above cannot hide a
      // reserved code. Where negative values are allowed, a minus is a real sign and the text
      // stays as it is.
      if (!fd.MesParamNegativeAllowed() && n < 0) {
        const bool toNull = has(tsvo_Make8899ToNull);
        switch (RoundedCode(n)) {
          case -77: t = toNull ? u"0" : GetMessage(5497); break;
          case -88: t = toNull ? u"0" : GetMessage(6771); break;
          case -99: t = toNull ? u"0" : GetMessage(6773); break;
          case -66: t = toNull ? u"0" : String(); break;
          default:
            // Takes precedence over tsvo_KeepNWG. Everything up to and including the first minus
            // is cut off, so "-0.5" becomes "0.5".
            if (has(tsvo_NWGToNull)) {
              size_t p = t.find(u'-');
              if (p != String::npos) t = t.substr(p + 1);
            } else if (!has(tsvo_KeepNWG)) {
              // Only the number's sign becomes '<': the sign of an exponent
              // ("-5E-1") stays, else the text would no longer be a number.
              size_t p = t.find(u'-');
              if (p != String::npos) t[p] = u'<';
            }
        }
      }
      v->Value = t;
      if (v->MesValExt) {
        String sign = v->MesValExt->MesChar();
        // A '>' or '+' kept in the extension goes in front of the interpreted text, so '>' with
        // "5" shows ">5". Other signs are not added here.
        if (!sign.empty() && (sign[0] == u'>' || sign[0] == u'+')) v->Value = sign + t;
      }
    }
    String converted;
    if (has(tsvo_DoUnitConvert) && ConvertedText(fd, n, conversionType, converted)) v->Value = converted;
  }
}

// Covers all numeric fields, without the colon test of MakeInterpretationAndUnitConvert. The steps
// build on each other: unit conversion, exponent form, minus sign for '<' values, then the text
// forms, each working on the text the one before has left.
void TSClass_Record::MakeMesLoadInterpretationAndUnitConvert(const TSClass_FieldDefs& fieldDefs,
                                                             TMESLoadOptions whatToDo,
                                                             TUnitConversionType conversionType) {
  const bool numeric = (whatToDo & MesLoadOpt(mlopt_InterpreteNumeric)) != 0;
  const bool text = (whatToDo & MesLoadOpt(mlopt_InterpreteText)) != 0;
  for (TMEMClass_RecordValue* v : MEMValues()) {
    if (v->Value.empty() || v->FieldIndex >= fieldDefs.Count()) continue;
    const TSClass_FieldDef& fd = *fieldDefs.Field(v->FieldIndex);
    if (fd.Field_TypeC() != u"N") continue;
    bool ok;
    double n = ReadNumber(v->Value, ok);
    String converted;
    if (ConvertedText(fd, n, conversionType, converted)) {
      v->Value = converted;
      // Read again so that the exponent form below is made from the converted number and not from
      // the old one.
      n = ReadNumber(converted, ok);
    }
    // a text that is no number (a symbol, a qualified value) is not written
    // as the exponent form of 0
    if (fd.EditExponent() && ok) v->Value = Ext_Str::FloatToDotStrExponent(n);
    // Where negative values are allowed, a minus is no marker and must not be turned into one, so
    // the value is finished here.
    if (fd.MesParamNegativeAllowed() || !(numeric || text)) continue;
    // A '<' held in the extension is folded into the value as a minus: "0.5" becomes "-0.5". The
    // first character is tested so that a value already negative does not get a second minus.
    if (v->MesValExt && v->MesValExt->MesChar() == u"<" && v->Value[0] != u'-') v->Value = u"-" + v->Value;
    // Numeric interpretation alone stops at the minus form; only the text option goes on to
    // "<0.5".
    if (!text) continue;
    // The symbol test must come before the minus branch, otherwise -99 would end up as "<99".
    if (MES_IsFieldSymbol(v->Value))
      v->Value = MES_GetSymbolString(ReadNumber(v->Value, ok));
    else if (v->Value[0] == u'-')
      v->Value = u"<" + v->Value.substr(1);
  }
}

bool TSClass_Record::MES_IsFieldSymbol(StringView fieldContent) {
  bool ok;
  double n = ReadNumber(String(fieldContent), ok);
  // An exact comparison without rounding: "-88" and "-88,0" match, "-88.2" does not. The codes -77
  // and -66 are not treated as symbols here.
  return ok && (n == -88 || n == -99);
}

String TSClass_Record::MES_GetSymbolString(double value) {
  // Rounds first, unlike MES_IsFieldSymbol, and gives an empty text for any other number. Calls
  // from MakeMesLoadInterpretationAndUnitConvert are limited to -88 and -99 by the preceding
  // symbol test.
  switch (RoundedCode(value)) {
    case -99: return GetMessage(6773);
    case -88: return GetMessage(6771);
    case 0: return GetMessage(6774);
    default: return String();
  }
}

int32_t TSClass_Record::MES_ValueCondition(int fieldIndex) const {
  const TMEMClass_MesValueExtension* e = GetValueExtRead(fieldIndex);
  int32_t c;
  // 0 stands for no extension as well as for a condition that is no integer. c has no start value,
  // so it may be read only after the parse has succeeded.
  return e && Ext_Str::TryTextToInt(Ext_Str::Trim(e->MesCond()), c) ? c : 0;
}

int32_t TSClass_Record::MES_LowestValueCondition() const {
  // Serves as start value and as the sign that nothing was found, so conditions of 99 and above
  // have no effect. Conditions 3 and 2 give 2; a record without any gives 1.
  int32_t lowest = 99;
  for (const TMEMClass_RecordValue* v : MEMValues()) {
    int32_t c;
    if (v->MesValExt && Ext_Str::TryTextToInt(Ext_Str::Trim(v->MesValExt->MesCond()), c) && c < lowest) lowest = c;
  }
  return lowest < 99 ? lowest : 1;
}

// Touches only fields that already have a value and lie at or after parameterStart; it creates no
// entries. The result is true when at least one condition text was really changed.
bool TSClass_Record::MES_SetValueCondition(const TSClass_IDList& fields, int parameterStart, int32_t condition) {
  bool changed = false;
  const String text = SDO_IntText(condition);
  for (int i = 0; i < fields.Count(); ++i) {
    const int f = int(fields.GetID(i));
    TMEMClass_RecordValue* v = f >= parameterStart ? MEMValues().GetRecordValue(f) : nullptr;
    if (!v) continue;
    bool ok;
    // A value of -77 keeps its condition when the new one is 2 or higher, except for 5: setting 3
    // is skipped, setting 1 or 5 goes through.
    if (ReadNumber(v->Value, ok) == -77 && ok && condition >= 2 && condition != 5) continue;
    TMEMClass_MesValueExtension* e = v->MesValueExtensionNeed();
    if (SameText(e->MesCond(), text)) continue;
    e->SetMesCond(text);
    changed = true;
  }
  return changed;
}

void TSClass_Record::MES_ValueSetEditInfo(int fieldIndex) {
  TMEMClass_MesValueExtension* e = GetValueExtWrite(fieldIndex);
  if (!e) return;
  e->SetEditDate(Ext_Str::NowDateTime());
  // the account the service runs as
  e->SetEditUser(Ext_Str::GetWindowsUserName());
  // Conditions are held as text; MES_ValueCondition reads this one back as 2.
  e->SetMesCond(u"2");
}

bool TSClass_Record::MES_IsLabCreated(int fieldIndex) const {
  const TMEMClass_MesValueExtension* e = GetValueExtRead(fieldIndex);
  return e && !e->CreateUser().empty();
}

bool TSClass_Record::MES_EditFrameColor(const TSClass_FieldDef& fieldDef, int fieldIndex, uint32_t& aColor) const {
  String s = GetValue(fieldIndex);
  bool ok;
  double n = ReadNumber(s, ok);
  // Without a readable number there is no frame. aColor is not written when the result is false,
  // so callers must check the result first.
  if (s.empty() || !ok) return false;
  const TMEMClass_MesValueExtension* e = GetValueExtRead(fieldIndex);
  constexpr uint32_t kBlue = 0xFF0000, kMagenta = 0xFF00FF;
  // Negative numbers get the blue frame where the field does not allow them as real values. -77 is
  // left out here but can still get a colour from its sign below.
  if (n < 0 && !fieldDef.MesParamNegativeAllowed() && n != -77) {
    aColor = kBlue;
    return true;
  }
  if (e && e->HasBelowChar()) {
    aColor = kBlue;
    return true;
  }
  if (e && e->MesChar() == u">") {
    aColor = kMagenta;
    return true;
  }
  return false;
}

// Without an original record each value counts as new and gets the first kind of note. Fields
// without a definition, or marked as excluded from the protocol, are passed over.
void TSClass_Record::MES_ChangeProtocol(const TSClass_Record* originalRecord, const String& userName) {
  const String now = Ext_Str::DateTimeToOrderedStr(Ext_Str::NowDateTime());
  for (TMEMClass_RecordValue* v : MEMValues()) {
    TSClass_FieldDef* fd = HasFieldDef(v->FieldIndex);
    if (!fd || fd->WithoutChangeProtocol()) continue;
    const TMEMClass_RecordValue* old = originalRecord ? originalRecord->MEMValues().GetRecordValue(v->FieldIndex) : nullptr;
    if (!old) {
      v->MesValueExtensionNeed()->SetMesComment(GetMessageFmt(6179, {v->Value, userName, now}));
    } else if (!SameText(old->Value, v->Value)) {
      TMEMClass_MesValueExtension* e = v->MesValueExtensionNeed();
      String note = GetMessageFmt(6178, {old->Value, v->Value, userName, now});
      String comment = e->MesComment();
      // Notes pile up in order, the newest on the last line, while a new value above has its
      // comment replaced.
      e->SetMesComment(comment.empty() ? note : comment + u"\r\n" + note);
    }
  }
}

// An entry is enough, even with an empty text. With parameterStart 10, field 10 counts and field 9
// does not.
bool TSClass_Record::MES_HasData(int parameterStart) const {
  for (const TMEMClass_RecordValue* v : MEMValues())
    if (v->FieldIndex >= parameterStart) return true;
  return false;
}

String TSClass_Record::MES_GetMasterRecordKey() const {
  int f = FindFieldIndex(u"PARSMPID");
  return f >= 0 ? GetValue(f) : String();
}

// Derives field 1 from the ID in field 0, so field 0 has to be filled first; an earlier content of
// field 1 is overwritten.
void TSClass_Record::MES_SetINVTYPEFromID() { SetValue(1, Ext_Str::InvTypeFromInvID(GetValue(0))); }

void TSClass_Record::MES_MapMemoryToDatabaseRecord(const TSClass_Record& sourceRecord) {
  AssignValues(sourceRecord);
  // Fields 6 and 7 must be gone before the shift below. After that, an index above 5 is at least
  // 8, so 8 moves to 6 and 9 to 7 without meeting an existing entry, while 0 to 5 stay.
  MEMValues().RemoveRecordValue(6);
  MEMValues().RemoveRecordValue(7);
  for (TMEMClass_RecordValue* v : MEMValues())
    if (v->FieldIndex > 5) v->FieldIndex = uint16_t(v->FieldIndex - 2);
}

void TSClass_Record::RecodeInputCodes(const TSClass_TableStructure& tableStructure) {
  const TSClass_FieldDefs& fds = *tableStructure.FieldDefs();
  if (fds.Count() < 3) return;
  // The fields are only noted during the loop and emptied afterwards, since SetValue works on the
  // same list that is being walked.
  std::vector<int> emptied;
  for (TMEMClass_RecordValue* v : MEMValues()) {
    if (v->FieldIndex < 2 || v->FieldIndex >= fds.Count() || v->Value.empty()) continue;
    const String dic = fds.Field(v->FieldIndex)->Field_Dic();
    if (dic.empty() || !ModelDictionaryRecodes(dic)) continue;
    v->Value = ModelDictionaryRecodeCodes(dic, v->Value, tableStructure.IsSEPCompatible(v->FieldIndex),
                                          tableStructure.GetSEPDefWB(v->FieldIndex));
    if (v->Value.empty()) emptied.push_back(v->FieldIndex);
  }
  // a value recoded to nothing is no value
  for (int f : emptied) SetValue(f, String());
}

bool TSClass_Record::SMesImportStateImport() const {
  auto* info = dynamic_cast<const TSClass_SMesImportRecordInfo*>(RecordClassData());
  // The cast gives null both for missing class data and for class data of another type, and either
  // counts as not to be imported.
  return info && info->StateImport();
}

void TSClass_Record::ClearInvalidValues() {
  auto* info = dynamic_cast<const TSClass_SMesImportRecordInfo*>(RecordClassData());
  if (!info) return;
  const TSClass_SMesImportRecordValueInfos* infos = info->ValueInfos();
  // Walks the import entries and not the value list, so emptying a value cannot disturb the loop.
  for (int i = 0; i < infos->Count(); ++i)
    if (infos->Item(i)->ValidState() == TSMesImportValueValidState::smivs_IsInValid)
      SetValue(infos->Item(i)->FieldIndex(), String());
}

}  // namespace stavix
