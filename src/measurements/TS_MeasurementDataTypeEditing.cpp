// Editing the records of a measurement data type: the identity columns of an
// editing table, the INVID column bound to the dictionary of measurement
// points, default values, the sample time stamp and the "[MESDEFAULTS]" text
// of a record's values.
#include <cmath>

#include "core/Ext_Str.h"
#include "core/TS_IDList.h"
#include "core/TS_String.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "model/TS_Record.h"
#include "model/TS_TableStructure.h"

namespace stavix {

namespace {

// Positions of the identity columns in a record, used for reading and writing record values.
// Parameter values start later, at kParameterStart.
constexpr int kIndexINVID = 0;
constexpr int kIndexSMPNAME = 3;
constexpr int kIndexSMPDATE = 4;
constexpr int kIndexSMPTIME = 5;

const char16_t* const kDefaultsHeader = u"[MESDEFAULTS]";

// Pads to two digits, so 7 becomes "07" and 12 stays "12".
String TwoDigits(int v) { return Ext_Str::PadLeft(IntToStr(v), u'0', 2); }

// The value of the first line "name=value" of that name (case ignored); empty when none.
String DefaultTextValue(const std::vector<String>& list, StringView name) {
  // The name ends at the first "=", so the value may itself contain more of them: "SMPNAME=a=b"
  // gives "a=b".
  for (const String& line : list) {
    const size_t eq = line.find(u'=');
    if (eq != String::npos && SameText(StringView(line).substr(0, eq), name)) return line.substr(eq + 1);
  }
  return String();
}

// Cuts the text at each "=" and keeps empty parts. Two signs give three parts, and even an empty
// text gives one empty part, so callers can read parts[0] without checking the size.
std::vector<String> SplitDefaultTextParts(StringView text) {
  std::vector<String> parts;
  size_t start = 0;
  for (size_t eq = text.find(u'='); eq != StringView::npos; eq = text.find(u'=', start)) {
    parts.emplace_back(text.substr(start, eq - start));
    start = eq + 1;
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

}  // namespace

// ---------------------------------------------------------------- editing columns

int TSClass_MeasurementDataType::EDIT_GetFixedCol() const {
  // Finds the rightmost identity column in use, or -1 without one. The order of the tests matters:
  // with a time stamp the date column carries the time as well, so it wins over the separate time
  // column.
  if (Option_UseTimpStamp()) return kIndexSMPDATE;
  if (Option_WithTime()) return kIndexSMPTIME;
  if (Option_WithDateTime()) return kIndexSMPDATE;
  if (Option_WithName()) return kIndexSMPNAME;
  return -1;
}

// Each column is inserted at the front, so the code runs from right to left. With every option on
// and no time stamp, the list begins 0, 3, 4, 5: INVID, name, date, time, followed by the ids it
// held before.
void TSClass_MeasurementDataType::EDIT_CheckAddIdentFields(TSClass_IDList& gridIDs, bool showINVID) const {
  if (Option_WithDateTime()) {
    if (Option_WithTime() && !Option_UseTimpStamp()) gridIDs.AtInsertID(0, kIndexSMPTIME);
    gridIDs.AtInsertID(0, kIndexSMPDATE);
  }
  if (Option_WithName() && !INFO_IsGeotechnical()) gridIDs.AtInsertID(0, kIndexSMPNAME);
  if (showINVID) gridIDs.AtInsertID(0, kIndexINVID);
}

// Unlike EDIT_CheckAddIdentFields, this goes by field names and appends the positions the fields
// have in the given table structure. A field not named in the tests below is shown.
void TSClass_MeasurementDataType::EDIT_PrepareSubDataTypeFields(const TSClass_TableStructure& tableStructure,
                                                                TSClass_IDList& gridIDs) const {
  const TSClass_FieldDefs* defs = tableStructure.FieldDefs();
  if (!defs) return;
  for (int i = 0; i < defs->Count(); ++i) {
    const TSClass_FieldDef* f = defs->Field(i);
    bool shown = true;
    // Key and link columns stay hidden here whatever the options say.
    if (f->IsField(u"INVID") || f->IsField(u"INVTYPE") || f->IsField(u"SMPID") || f->IsField(u"PARSMPID") ||
        f->IsField(u"STAVIXGUID"))
      shown = false;
    else if (f->IsField(u"SMPNAME"))
      shown = Option_WithName() && !INFO_IsGeotechnical();
    else if (f->IsField(u"SMPDATE"))
      shown = Option_WithDateTime();
    else if (f->IsField(u"SMPTIME"))
      shown = Option_WithDateTime() && Option_WithTime();
    if (shown) gridIDs.AddID(uint32_t(i));
  }
}

// Binds INVID to the dictionary, chooses how a point is entered and marks the last fixed column. A
// structure without an INVID field is left unchanged.
void TSClass_MeasurementDataType::EDIT_PrepareINVIDField(TSClass_TableStructure& tableStructure,
                                                         const String& dictionaryDesc, bool readOnlyINVID) const {
  TSClass_FieldDefs* defs = tableStructure.FieldDefs();
  int invidIndex = -1;
  TSClass_FieldDef* invid = defs ? defs->FindFieldDef(u"INVID", invidIndex) : nullptr;
  if (!invid) return;
  invid->SetField_Dic(dictionaryDesc);
  bool uniqueCoded = false;
  // Without a usable dictionary uniqueCoded stays false, and the column falls back to the
  // drop-down list.
  if (const TSClass_Dictionary* dictionary = UsableDictionary(GlobalDictionaryRegistration(), dictionaryDesc)) {
    bool codesEmpty = false;
    const bool unique = dictionary->SEARCH_UniqueDinCodes(codesEmpty);
    // The dictionary is shared by all requests and stays as loaded: the
    // column's title is the INVID field's own long name.
    uniqueCoded = unique && !codesEmpty;
    // Widens the column to the longest long text plus 3: a length of 20 gives the format text
    // "23".
    if (dictionary->MaxLongLen > 0) invid->SetField_FmtText(IntToStr(dictionary->MaxLongLen + 3));
  }
  invid->SetIsRequired(true);
  invid->SetDictionaryCodeToDB(true);
  // A typed code can stand for a point when codes are unique and none is missing. Otherwise the
  // user has to pick from the list, because a code could be ambiguous or absent.
  if (uniqueCoded) {
    invid->SetDictionaryDropDown(false);
    invid->SetDictionaryOneCodeOnly(true);
    invid->SetDictionaryRecodeDefaultText(true);
  } else {
    invid->SetDictionaryDropDown(true);
    invid->SetDictionaryEditLongText(false);
  }
  // A read-only INVID is itself the last fixed column, so the return keeps the code below from
  // marking a second one.
  if (readOnlyINVID) {
    invid->SetIsReadOnly(true);
    invid->SetIsLastFixedCol(true);
    return;
  }
  const int fixedCol = EDIT_GetFixedCol();
  // Without other identity columns INVID closes the fixed part. The comparison with Count() guards
  // against a structure that has fewer fields than the standard positions expect.
  if (fixedCol == -1)
    invid->SetIsLastFixedCol(true);
  else if (fixedCol < defs->Count())
    defs->Field(fixedCol)->SetIsLastFixedCol(true);
}

// ---------------------------------------------------------------- record values

void TSClass_MeasurementDataType::EDIT_GetDefaultRecordText(const TSClass_Record& record,
                                                            std::vector<String>& list) const {
  // Appends to the list without clearing it. The two bracketed lines contain no "=" of their own,
  // so EDIT_SetDefaultRecordText can pass over them as headings.
  list.push_back(kDefaultsHeader);
  list.push_back(u"[" + Descriptor() + u"]");
  list.push_back(u"SMPNAME=" + record.GetValue(kIndexSMPNAME));
  // A stamp of 0 means no date: the date line is then written empty and the time as "00:00", which
  // reads back as 0 again. Seconds are decoded but not written, so they are lost in the text.
  const double timeStamp = record.GetValueTimeStamp(kIndexSMPDATE, kIndexSMPTIME);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  if (timeStamp != 0) {
    Ext_Str::DecodeDate(timeStamp, year, month, day);
    Ext_Str::DecodeTime(timeStamp, hour, minute, second, msec);
  }
  list.push_back(u"SMPDATE=" +
                 (timeStamp == 0 ? String() : TwoDigits(day) + u"." + TwoDigits(month) + u"." +
                                                  Ext_Str::PadLeft(IntToStr(year), u'0', 4)));
  list.push_back(u"SMPTIME=" + TwoDigits(hour) + u":" + TwoDigits(minute));
  TRecordValueEnumerator values = record.GetEnumerator();
  while (values.MoveNext()) {
    const TReadGRecValue v = values.Current();
    if (v.FieldIndex < kParameterStart) continue;
    const TSClass_FieldDef* f = MESPARAM_DATTYPE_FindFieldDefByIndex(v.FieldIndex);
    if (!f) continue;  // a value without a parameter of this data type has no name to write
    String line = f->Field_Name() + u"=" + v.Value;
    // Numeric parameters carry extra parts in a fixed order: value, unit, sensitivity, method, as
    // in "X=7=mg/l=0.5=12". Without a value extension the line ends after the unit.
    if (f->Field_TypeC() == u"N") {
      line += u"=" + f->Field_Unit();
      if (v.ValueExt) line += u"=" + v.ValueExt->MesSensib() + u"=" + IntToStr(v.ValueExt->MesMethod());
    }
    list.push_back(line);
  }
}

void TSClass_MeasurementDataType::EDIT_SetDefaultRecordText(TSClass_Record& record,
                                                            const std::vector<String>& list) const {
  // A missing SMPNAME line clears the name, since the lookup then returns an empty text. Likewise,
  // missing date and time lines set the stamp to 0.
  record.SetValue(kIndexSMPNAME, DefaultTextValue(list, u"SMPNAME"));
  const String dateText = DefaultTextValue(list, u"SMPDATE");
  const String timeText = DefaultTextValue(list, u"SMPTIME");
  // An unreadable date or time raises the conversion error before anything else changes.
  const double date = dateText.empty() ? 0 : std::floor(Ext_Str::DMYStrToDateTime(dateText));
  const double time = timeText.empty() ? 0 : Ext_Str::HMSStrToTime(timeText);
  // Before 30.12.1899 the time of day lies below the day's value, so a plain
  // sum would move such a day to the next one (29.12.1899 06:00 is -1.25).
  EDIT_SetRecordTimeStamp(record, date < 0 ? date - time : date + time);
  for (const String& line : list) {
    const size_t eq = line.find(u'=');
    if (eq == String::npos) continue;  // no "name=" part: the line names no field
    const StringView name = StringView(line).substr(0, eq);
    int index = -1;
    // Identity lines such as SMPNAME were handled above and lie below kParameterStart, so they are
    // skipped here, as are names this data type does not know.
    const TSClass_FieldDef* f = FIELDDEFS_DATTYPE_FindFieldDef(name, index);
    if (!f || index < kParameterStart) continue;
    const std::vector<String> parts = SplitDefaultTextParts(StringView(line).substr(eq + 1));
    // The text's value replaces a value the record already holds at that index.
    record.SetValue(index, parts[0]);
    TMEMClass_MesValueExtension* ext = record.GetValueExtWrite(index);
    if (!ext) continue;
    // parts[1] is the unit, which is not taken over because it belongs to the field definition.
    // The sensitivity is cut to the field's length. A line with fewer parts leaves the extension's
    // sensitivity and method as they were.
    if (parts.size() > 2) ext->SetMesSensib(parts[2].substr(0, f->Field_Len()));
    if (parts.size() > 3) {
      const String method = parts[3].substr(0, 5);
      int32_t value = 0;
      // A method that is empty or not a number keeps the present one instead of raising an error.
      if (!method.empty() && Ext_Str::TryTextToInt(method, value)) ext->SetMesMethod(value);
    }
  }
  // Set even when no parameter line matched, because name and time stamp have been written in any
  // case.
  record.SetRecordState(TRecordState::trst_update);
}

// Writes each parameter's default value into the record, replacing what is there. Parameters that
// take the last value as their default are left alone.
void TSClass_MeasurementDataType::EDIT_SetRecordDefaults(TSClass_Record& record) const {
  const TSClass_MeasurementParameterGroups* groups = MeasurementParameterGroups();
  if (!groups) return;
  // The index runs on across groups and also counts skipped parameters, since it must match the
  // record's field positions. After a first group of two, the second group starts at
  // kParameterStart + 2.
  int index = kParameterStart;
  for (int g = 0; g < groups->Count(); ++g) {
    const TSClass_FieldDefs* defs = groups->Group(g)->ParamDefs();
    for (int i = 0; i < defs->Count(); ++i, ++index)
      if (!defs->Field(i)->MesParamLastValueDefault()) record.SetValue(index, defs->Field(i)->Field_Def());
  }
}

// With a time stamp, date and time share the date column; otherwise the value is spread over the
// date and time columns.
void TSClass_MeasurementDataType::EDIT_SetRecordTimeStamp(TSClass_Record& record, double timeStamp) const {
  if (INFO_UseTimeStamp())
    record.SetValueTimeStamp(kIndexSMPDATE, timeStamp);
  else
    record.SetValueTimeStamp(kIndexSMPDATE, kIndexSMPTIME, timeStamp);
}

}  // namespace stavix
