/*
 * Keeps the measurement editor's settings for one data type and applies the colour rules and the
 * time step among them. ReadFromRegistry fills the numbered properties, the time step and the rule
 * list from the data type's section; GetGraphicPageIndex, GetColorByExpr and AddTimeSpan then work
 * from those stored values. The helpers in the unnamed namespace parse rule text and do the date
 * arithmetic without keeping state. The time step and the default record are plain members outside
 * the numbered properties, so they have their own creation, release and copy steps.
 */
#include "measurements/TS_MesEdit_DatTypOptions.h"

#include <array>
#include <cmath>
#include <vector>

#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_Property.h"
#include "measurements/TS_MeasurementDataType.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MesEdit_DatTypOptions, TS_Stavix)

namespace {

constexpr const char16_t* kMesEditRegKey = u"ChildWindows\\MesEdit";
constexpr uint16_t kMesEditMsgAllParameters = 6568;

// The position in this array is the page index, while the property and the settings hold the text.
// Moving an entry changes the index of a stored page.
const std::array<const char16_t*, 6> kMesEditGraphicPages{u"ColumnChart", u"RowChart",    u"Plausibilities",
                                                   u"Formulas",    u"ListCompare", u"IonBalance"};

struct TMesEditRuleColor {
  const char16_t* Name;
  uint32_t Value;
};
// Red is the lowest byte and blue the highest of the three, so 0x0000FF is red and 0xFF0000 is
// blue.
const std::array<TMesEditRuleColor, 4> kMesEditRuleColors{{
    {u"RED", 0x0000FF},
    {u"GREEN", 0x008000},
    {u"BLUE", 0xFF0000},
    {u"YELLOW", 0x00FFFF},
}};

// An unknown name gives 0, which is black; the rule that used it still applies.
uint32_t MesEditRuleColor(StringView name) {
  for (const TMesEditRuleColor& c : kMesEditRuleColors)
    if (SameText(name, c.Name)) return c.Value;
  return 0;
}

// Capital letters count in any order and other characters are ignored: "BU" gives 1 | 4 = 5, "b"
// gives 0.
TMesValueFontStyles MesEditStyleLetters(StringView letters) {
  TMesValueFontStyles style = 0;
  if (letters.find(u'B') != StringView::npos) style |= mvfs_Bold;
  if (letters.find(u'I') != StringView::npos) style |= mvfs_Italic;
  if (letters.find(u'U') != StringView::npos) style |= mvfs_Underline;
  if (letters.find(u'S') != StringView::npos) style |= mvfs_StrikeOut;
  return style;
}

// Whether a condition "field op number" names the field and holds for the value.
bool MesEditConditionHolds(StringView condition, StringView fieldName, double value) {
  // The two-character operators must come first. If "=" were tried before ">=", "pH>=7" would be
  // cut into the field "pH>" and the number 7, and would never match pH. The switch below depends
  // on these positions.
  static const std::array<const char16_t*, 5> kOperators{u">=", u"<=", u"=", u">", u"<"};
  for (size_t op = 0; op < kOperators.size(); ++op) {
    const StringView o = kOperators[op];
    const size_t at = condition.find(o);
    if (at == StringView::npos) continue;
    // The first operator found decides the split; when the name to its left is another field, no
    // further operator is tried.
    if (!SameText(Ext_Str::Trim(condition.substr(0, at)), fieldName)) return false;
    bool ok = false;
    const double number = Ext_Str::TextToFloatCheck(Ext_Str::Trim(condition.substr(at + o.size())), ok);
    if (!ok) return false;
    switch (op) {
      case 0: return value >= number;
      case 1: return value <= number;
      case 2: return value == number;
      case 3: return value > number;
      default: return value < number;
    }
  }
  return false;
}

// The date advanced by whole calendar months, the day clamped to the target
// month's length, the time of day kept.
double MesEditIncMonths(double d, int32_t months) {
  if (months == 0) return d;
  const double day = std::trunc(d);
  // Before day 0 the fraction is the time of day as an absolute value
  // (-1.25 is 1899-12-29 06:00), so its sign is dropped here.
  const double time = std::fabs(d - day);
  int y = 0, m = 0, dd = 0;
  Ext_Str::DecodeDate(day, y, m, dd);
  // Months are counted from year 0 with January as 0, so year changes need no special case:
  // 2024-01 less one month is 24288 - 1 = 24287, which is year 2023, remainder 11, month 12.
  int64_t total = int64_t(y) * 12 + (m - 1) + months;
  int ny = int(total / 12), nm = int(total % 12) + 1;
  // C++ division truncates toward zero, so a negative total can leave a negative remainder; this
  // moves it back into 1 to 12 and takes one year off.
  if (nm <= 0) {
    nm += 12;
    --ny;
  }
  // The day is lowered until the date exists, 2024-01-31 plus one month becoming 2024-02-29. The
  // loop stops at 28, a day found in every month, so a failure after it is not due to the day and
  // the date is returned unchanged.
  double result = 0;
  while (dd > 28 && !Ext_Str::TryEncodeDate(ny, nm, dd, result)) --dd;
  if (!Ext_Str::TryEncodeDate(ny, nm, dd, result)) return d;
  // The time takes the sign of the new day, as the step may cross day 0: -1.25 plus one month is
  // 1900-01-29 06:00, that is 30.25.
  return result + (result >= 0 ? time : -time);
}

// A date-time as days on a straight time line and back: before day 0 the
// fraction counts forward from midnight, so hours added to -1.25 (1899-12-29
// 06:00) must go to the time of day, not against it.
double MesEditTimeLineDays(double d) {
  // For -1.25 this gives -1 + 0.25 = -0.75, a quarter of a day after the midnight at -1.
  const double day = std::trunc(d);
  return d >= 0 ? d : day + std::fabs(d - day);
}

double MesEditDateTimeOfDays(double t) {
  // Floor, not truncation, finds the midnight before a negative value: -0.75 gives day -1 and time
  // 0.25, so the result is -1.25 again.
  const double day = std::floor(t);
  const double time = t - day;
  return day >= 0 ? t : day - time;
}

}  // namespace

// The numbers are the slots that the accessors in the class read and write, so both must change
// together. A default is set only where InitProperty returns true.
void TSClass_MesEdit_DatTypOptions::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetMesProgram(u"NULL");
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyByte>(5);
  InitProperty<TS_PropertyString>(6);
  InitProperty<TS_PropertyByte>(7);
  InitProperty<TS_PropertyByte>(8);
  InitProperty<TS_PropertyString>(9);
  InitProperty<TS_PropertyByte>(10);
  if (InitProperty<TS_PropertyInt16>(11)) SetRecordDefault(1);
  InitStavixClass<TSClass_StringList>(12);
}

void TSClass_MesEdit_DatTypOptions::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  DataDefaults = TS_Stavix::CreateRoot<TSClass_Record>();
}

void TSClass_MesEdit_DatTypOptions::FreeRuntimeFields() {
  DataDefaults.reset();
  inherited::FreeRuntimeFields();
}

// Copies the members that are not numbered properties. A source of another class gets only the
// inherited part. The default record is copied into this object's own record, so the two objects
// do not share one.
void TSClass_MesEdit_DatTypOptions::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  const auto* s = dynamic_cast<const TSClass_MesEdit_DatTypOptions*>(source);
  if (!s) return;
  TimeSpanYear = s->TimeSpanYear;
  TimeSpanMonth = s->TimeSpanMonth;
  TimeSpanDay = s->TimeSpanDay;
  TimeSpanHour = s->TimeSpanHour;
  TimeSpanMinute = s->TimeSpanMinute;
  if (DataDefaults && s->DataDefaults) DataDefaults->AssignClass(s->DataDefaults.get());
}

int TSClass_MesEdit_DatTypOptions::GetGraphicPageIndex() const {
  const String page = GraphicsPage();
  for (size_t i = 0; i < kMesEditGraphicPages.size(); ++i)
    if (SameText(page, kMesEditGraphicPages[i])) return int(i);
  return 0;
}

void TSClass_MesEdit_DatTypOptions::SetGraphicPageIndex(int value) {
  SetGraphicsPage(value >= 0 && size_t(value) < kMesEditGraphicPages.size() ? kMesEditGraphicPages[size_t(value)] : kMesEditGraphicPages[0]);
}

void TSClass_MesEdit_DatTypOptions::ReadFromRegistry(const TSClass_MeasurementDataType& dataType) {
  // Ad hoc options keep the values their creator gave them, so this test must come before anything
  // is overwritten.
  if (MesProgram() == kAdHoc) return;
  const String section = dataType.Descriptor();
  auto str = [&](const char16_t* ident, const String& def) { return ReadRegString(kMesEditRegKey, section, ident, def); };
  auto flag = [&](const char16_t* ident, bool def) { return ReadRegBool(kMesEditRegKey, section, ident, def); };
  auto integer = [&](const char16_t* ident, int32_t def) { return ReadRegInteger(kMesEditRegKey, section, ident, def); };

  String program = str(u"MesProg", u"NULL");
  // The text of this message stands for no particular program and is stored as "NULL", so later
  // code has one value to test for.
  if (program == GetMessage(kMesEditMsgAllParameters)) program = u"NULL";
  SetMesProgram(program);
  SetParameterGroup(str(u"ParameterGroup", String()));
  SetShowParameterGroups(flag(u"ShowStfGrp", true));
  SetShowGraphics(flag(u"ShowGraphics", false));
  SetGraphicsPage(str(u"GraphicPage", u"ColumnChart"));
  SetShowExtMesValues(flag(u"ShowExtMesValues", false));
  SetBelowLimitColor(flag(u"BelowLimitColor", false));
  SetCompListName(str(u"CompareList", String()));
  SetFastInput(flag(u"FastInput", false));
  TimeSpanYear = integer(u"FastInput_Year", 0);
  TimeSpanMonth = integer(u"FastInput_Month", 0);
  TimeSpanDay = integer(u"FastInput_Day", 0);
  TimeSpanHour = integer(u"FastInput_Hour", 0);
  TimeSpanMinute = integer(u"FastInput_Minute", 0);
  int32_t defaults = integer(u"Defaults", 0);
  // Only 0 to 3 are accepted; a stored 7 becomes 0. A missing entry also gives 0, unlike the 1 set
  // in InitProperties.
  if (defaults < 0 || defaults > 3) defaults = 0;
  SetRecordDefault(int16_t(defaults));
  // The default values are read for mode 1 alone; in the other modes DataDefaults keeps what it
  // held.
  if (defaults == 1) {
    Ext_Str::StringList lines;
    Ext_Str::SplitLines(str(u"DefaultValues", String()), &lines);
    if (!lines.empty() && DataDefaults) dataType.EDIT_SetDefaultRecordText(*DataDefaults, lines);
  }
  TSClass_StringList* colors = GetColorList();
  // The list is emptied first so that reading again does not append to the old rules. A missing
  // entry is still added as an empty line, at which GetColorByExpr stops, so rules after it have
  // no effect.
  colors->FreeAll();
  for (const char16_t* ident : {u"Color0", u"Color1", u"Color2"}) colors->AddString(str(ident, String()));
}

// Rules look like "RED;pH>7@B": a colour, then conditions, each with optional style letters after
// "@". There is no stop at the first match, so the last condition that holds wins. With
// "RED;pH>7@B" followed by "BLUE;pH>8@I", a pH of 9 ends up blue and italic, no longer bold.
// Without a match AFontColor is left as it was.
bool TSClass_MesEdit_DatTypOptions::GetColorByExpr(StringView AFieldName, double AValue, uint32_t& AFontColor,
                                                   TMesValueFontStyles& AStyle) const {
  // Clears just the four known style bits; other bits of the caller's value survive.
  AStyle &= TMesValueFontStyles(~(mvfs_Bold | mvfs_Italic | mvfs_Underline | mvfs_StrikeOut));
  bool result = false;
  const TSClass_StringList* rules = GetColorList();
  for (int i = 0; rules && i < rules->LineCount(); ++i) {
    Ext_Str::StringList fields;
    Ext_Str::SplitByChar(rules->GetString(i), u';', fields, false, false);
    // A rule without a condition ends the examination.
    if (fields.size() < 2) break;
    const uint32_t color = MesEditRuleColor(fields[0]);
    for (size_t f = 1; f < fields.size(); ++f) {
      const StringView field = fields[f];
      const size_t at = field.find(u'@');
      const StringView condition = at == StringView::npos ? field : field.substr(0, at);
      const StringView letters = at == StringView::npos ? StringView() : field.substr(at + 1);
      if (!MesEditConditionHolds(condition, AFieldName, AValue)) continue;
      result = true;
      AFontColor = color;
      AStyle = TMesValueFontStyles((AStyle & ~(mvfs_Bold | mvfs_Italic | mvfs_Underline | mvfs_StrikeOut)) |
                                   MesEditStyleLetters(letters));
    }
  }
  return result;
}

// Years and months go first because they follow the calendar; days, hours and minutes are then
// added as fixed lengths. Years and months are separate steps, and the day may be clamped in
// between: 2024-02-29 plus one year and one month goes through 2025-02-28 to 2025-03-28.
double TSClass_MesEdit_DatTypOptions::AddTimeSpan(double D) const {
  double r = MesEditIncMonths(D, TimeSpanYear * 12);
  r = MesEditIncMonths(r, TimeSpanMonth);
  double t = MesEditTimeLineDays(r);
  t += TimeSpanDay * 24 / 24.0;
  // Hours become a part of a day by way of minutes: 6 hours are 360 / 1440 = 0.25.
  t += TimeSpanHour * 60 / 1440.0;
  t += TimeSpanMinute * 60 / 86400.0;
  return MesEditDateTimeOfDays(t);
}

}  // namespace stavix
