/*
 * Holds the optional attributes of a measurement value as numbered texts and converts them to
 * typed values on access. One table ties column name, attribute number and read type together, and
 * it drives the emptiness test, the text output, the column map and the stored form. The stored
 * form uses the attribute numbers as property idents, so table, number constants and both assign
 * methods must change together.
 */
#include "model/TS_MesValueExtension.h"

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableStructure.h"

namespace stavix {

using RT = TMesValueExtensionReadType;

// Numbers have gaps (3 and 6 are absent), so an array position is not an attribute number. The
// order fixes the text output and hash. A new entry also needs a higher
// kMesValueExtensionTypeCount; too few entries would leave null column names at the end.
const std::array<TMesValueExtensionType, kMesValueExtensionTypeCount> kMesValueExtensionTypes = {{
    {u"MESCHAR", 2, RT::mvert_string},     {u"MESSENSIB", 4, RT::mvert_float},
    {u"METHODID", 5, RT::mvert_integer},   {u"MESCOMMENT", 7, RT::mvert_string},
    {u"MESLABORAT", 8, RT::mvert_string},  {u"MESLABNR", 9, RT::mvert_string},
    {u"MESEVIDENC", 10, RT::mvert_float},  {u"MESCONFIDE", 11, RT::mvert_float},
    {u"MESMATRIX", 12, RT::mvert_string},  {u"MESEXTRACT", 13, RT::mvert_string},
    {u"MESLABDATE", 14, RT::mvert_date},   {u"MESLABTIME", 15, RT::mvert_string},
    {u"MESPLAUSI", 16, RT::mvert_string},  {u"MESPREPARA", 17, RT::mvert_string},
    {u"MESRESRELA", 18, RT::mvert_string}, {u"MESINTERPR", 19, RT::mvert_string},
    {u"MESCOND", 20, RT::mvert_string},    {u"FIELD_LAB", 21, RT::mvert_string},
    {u"MESMATURE", 22, RT::mvert_date},    {u"MESCREADAT", 23, RT::mvert_datetime},
    {u"MESCREAUSR", 24, RT::mvert_string}, {u"MESEDITDAT", 25, RT::mvert_datetime},
    {u"MESEDITUSR", 26, RT::mvert_string}, {u"QUALI_FLAG", 27, RT::mvert_integer},
    {u"QUALI_TEXT", 28, RT::mvert_string}, {u"QUALI_DATE", 29, RT::mvert_datetime},
    {u"QUALI_USER", 30, RT::mvert_string},
}};

// ---------------------------------------------------------------- in memory

void TMEMClass_MesValueExtension::SetExtensionValue(int number, const String& text) {
  // A changed text keeps its line's position, and an empty text removes the line found. The loop
  // must end right after the erase, which invalidates the iterator.
  for (auto it = lines_.begin(); it != lines_.end(); ++it) {
    if (it->first != number) continue;
    if (text.empty())
      lines_.erase(it);
    else
      it->second = text;
    return;
  }
  // The number is kept in one byte, so only 0 to 255 can be found again under the same number.
  lines_.emplace_back(uint8_t(number), text);
}

String TMEMClass_MesValueExtension::GetExtensionValue(int number) const {
  for (const TLine& l : lines_)
    if (l.first == number) return l.second;
  return String();
}

int32_t TMEMClass_MesValueExtension::GetExtensionValueInt(int number) const {
  int32_t v;
  // A missing line, a text that is no integer and a real zero all come back as 0.
  return Ext_Str::TryTextToInt(Ext_Str::Trim(GetExtensionValue(number)), v) ? v : 0;
}

double TMEMClass_MesValueExtension::GetExtensionValueDate(int number) const {
  String s = GetExtensionValue(number);
  // An exception raised while parsing would reach the caller here; the date-time getter below
  // turns it into 0 instead.
  return s.empty() ? 0 : Ext_Str::DMYStrToDate(s);
}

double TMEMClass_MesValueExtension::GetExtensionValueDateTime(int number) const {
  String s = GetExtensionValue(number);
  if (s.empty()) return 0;
  try {
    return Ext_Str::DMYStrToDateTime(s);
  } catch (const std::exception&) {
    return 0;
  }
}

void TMEMClass_MesValueExtension::SetExtensionValueInt(int number, int32_t value) {
  // Zero is written as a number here, whereas the date setters treat 0 as "no date" and pass an
  // empty text.
  SetExtensionValue(number, SDO_IntText(value));
}

void TMEMClass_MesValueExtension::SetExtensionValueDate(int number, double value) {
  SetExtensionValue(number, value == 0 ? String() : Ext_Str::DateToDMYStr(value));
}

void TMEMClass_MesValueExtension::SetExtensionValueDateTime(int number, double value) {
  String s = value == 0 ? String() : Ext_Str::DateTimeToDMYStr(value);
  // Keeps 10 characters of date, a blank and 8 of time, cutting whatever follows the seconds.
  if (s.size() > 19) s.resize(19);  // DD.MM.YYYY hh:mm:ss
  SetExtensionValue(number, s);
}

String TMEMClass_MesValueExtension::Text() const {
  String r;
  for (const TLine& l : lines_) r += SDO_IntText(l.first) + u"=" + l.second + u"\r\n";
  return r;
}

bool TMEMClass_MesValueExtension::HasData() const {
  // The two integer attributes are tested by value, and the loop skips them, because a stored zero
  // has a non-empty text and would otherwise count as data.
  if (MesMethod() > 0 || QualiFlag() != 0) return true;
  for (const TMesValueExtensionType& t : kMesValueExtensionTypes) {
    switch (t.MVExt_Read) {
      case RT::mvert_integer:
        break;
      case RT::mvert_date:
        if (GetExtensionValueDate(t.MVExt_Value) != 0) return true;
        break;
      case RT::mvert_datetime:
        if (GetExtensionValueDateTime(t.MVExt_Value) != 0) return true;
        break;
      default:
        if (!GetExtensionValue(t.MVExt_Value).empty()) return true;
    }
  }
  return false;
}

String TMEMClass_MesValueExtension::MesCondText() const {
  static constexpr uint16_t kCondMessages[] = {6041, 6068, 6071, 6069, 6070};
  int32_t c;
  // The range test relies on the parse having succeeded, as c is unset otherwise. Code 2 picks the
  // second entry, message 6068; anything outside 1 to 5 gives an empty text.
  if (!Ext_Str::TryTextToInt(Ext_Str::Trim(MesCond()), c) || c < 1 || c > 5) return String();
  return GetMessage(kCondMessages[c - 1]);
}

String TMEMClass_MesValueExtension::GetExtMesValText() const {
  String r;
  for (const TMesValueExtensionType& t : kMesValueExtensionTypes) {
    String v = GetExtensionValue(t.MVExt_Value);
    if (v.empty()) continue;
    // The break goes before each entry but the first, so the result has no trailing CR LF, unlike
    // Text().
    if (!r.empty()) r += u"\r\n";
    r += String(t.MVExt_Type) + u": " + v;
  }
  return r;
}

// Built on the table-ordered text, so two lists with the same attributes hash alike even when
// these were set in a different order.
uint32_t TMEMClass_MesValueExtension::HashCode() const { return Ext_Str::StringHash(GetExtMesValText()); }

// ---------------------------------------------------------------- column map

void TMesValueExtensionItems::PrepareExtensionItems(const TSClass_TableStructure& structure) {
  // Only the attribute columns are rebuilt; the four key column indexes stay as the caller set
  // them.
  Items.clear();
  const TSClass_FieldDefs* fds = structure.FieldDefs();
  for (int i = 0; i < fds->Count(); ++i) {
    const String name = fds->Field(i)->Field_Name();
    for (const TMesValueExtensionType& t : kMesValueExtensionTypes)
      if (SameText(name, t.MVExt_Type)) {
        // Stores the column's position in the structure, so the map must be prepared again when
        // columns are added or moved. Columns that match no attribute are left out.
        Items.push_back({t.MVExt_Value, t.MVExt_Read, i});
        break;
      }
  }
}

// ---------------------------------------------------------------- stored form

STAVIX_IMPLEMENT_CLASS(TSClass_MesValueExtension, TS_Stavix)

void TSClass_MesValueExtension::InitProperties() {
  inherited::InitProperties();
  for (const TMesValueExtensionType& t : kMesValueExtensionTypes) {
    // These two are the table's only integer entries. Float attributes fall through to string
    // properties, so their text is stored unconverted. Both assign methods repeat this choice of
    // type and must match it.
    if (t.MVExt_Value == mvx_MesMethod || t.MVExt_Value == mvx_QualiFlag)
      InitProperty<TS_PropertyInt32>(t.MVExt_Value);
    else if (t.MVExt_Read == RT::mvert_date || t.MVExt_Read == RT::mvert_datetime)
      InitProperty<TS_PropertyDateTime>(t.MVExt_Value);
    else
      InitProperty<TS_PropertyString>(t.MVExt_Value);
  }
}

void TSClass_MesValueExtension::AssignMEM2ClassItems(const TMEMClass_MesValueExtension& list) {
  // Every attribute is written, so one missing in the list overwrites an older stored value with 0
  // or an empty text.
  for (const TMesValueExtensionType& t : kMesValueExtensionTypes) {
    const uint8_t n = t.MVExt_Value;
    if (n == mvx_MesMethod || n == mvx_QualiFlag)
      SetPVInt32(n, list.GetExtensionValueInt(n));
    else if (t.MVExt_Read == RT::mvert_date)
      SetPVTDateTime(n, list.GetExtensionValueDate(n));
    else if (t.MVExt_Read == RT::mvert_datetime)
      SetPVTDateTime(n, list.GetExtensionValueDateTime(n));
    else
      SetPVString(n, list.GetExtensionValue(n));
  }
}

void TSClass_MesValueExtension::AssignClass2MEMItems(TMEMClass_MesValueExtension& list) const {
  // table order is ident order
  for (const TMesValueExtensionType& t : kMesValueExtensionTypes) {
    // The list is not cleared beforehand: a number already in it keeps its place when its new text
    // is not empty, and numbers outside the table stay untouched.
    const uint8_t n = t.MVExt_Value;
    if (n == mvx_MesMethod || n == mvx_QualiFlag)
      list.SetExtensionValueInt(n, GetPVInt32(n));
    else if (t.MVExt_Read == RT::mvert_date)
      list.SetExtensionValueDate(n, GetPVTDateTime(n));
    else if (t.MVExt_Read == RT::mvert_datetime)
      list.SetExtensionValueDateTime(n, GetPVTDateTime(n));
    else
      list.SetExtensionValue(n, GetPVString(n));
  }
}

}  // namespace stavix
