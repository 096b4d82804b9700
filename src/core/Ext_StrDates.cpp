// Date and time helpers: the storage form DD.MM.YYYY, SQL texts, the user's
// date order, validity checks and durations. Date-time values are days since
// 30.12.1899. Formats and separators come from a settings object; a routine
// that needs other formats for one call works on its own copy.
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/Ext_Str.h"
#include "core/Format.h"
#include "core/StavixMessages.h"

namespace stavix::Ext_Str {

namespace {

constexpr double kMSecsPerDay = 86400000.0;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table directly. TryEncodeDate checks the month
// first in its condition, so the short circuit keeps the index in range.
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Both limits are exclusive, so the last day 31.12.9999, number 2958465, is still accepted with a
// time of day. NaN and infinity fail here before they could reach an integer conversion.
bool ValidDateTime(double dt) { return std::isfinite(dt) && dt > -693594.0 && dt < 2958466.0; }

// The defaults spell day 0, 30.12.1899 00:00, and its weekday. Decode returns them unchanged for a
// value outside the valid range.
struct DateParts {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, msec = 0, dayOfWeek = 7;
};

// The integer part picks the day and the size of the fraction gives the time, also for negative
// values: -1.25 is day -1 with 21600000 ms, which reads as 29.12.1899 06:00.
DateParts Decode(double dt) {
  DateParts p;
  if (!ValidDateTime(dt)) return p;
  double dayPart = std::trunc(dt);
  int64_t ms = std::llround(std::fabs(dt - dayPart) * kMSecsPerDay);
  int64_t day = int64_t(dayPart);
  // Rounding to milliseconds can fill up a whole day, which would show as hour 24. A value such as
  // 1.9999999999 rounds to 86400000 ms and becomes day 2 at 00:00.
  if (ms >= int64_t(kMSecsPerDay)) {
    ms -= int64_t(kMSecsPerDay);
    day += dt < 0 ? -1 : 1;
  }
  DateFromDayNumber(day, p.year, p.month, p.day);
  p.hour = int(ms / 3600000);
  p.minute = int(ms / 60000 % 60);
  p.second = int(ms / 1000 % 60);
  p.msec = int(ms % 1000);
  // 30.12.1899 was a Saturday; 1 is Sunday.
  p.dayOfWeek = int(((day % 7) + 7 + 6) % 7) + 1;
  return p;
}

String Pad(int v, int width) { return IntToStrZeroPad(v, width); }

// Milliseconds follow a colon, not a decimal point, as in 14:05:09:007. HMSStrToTime and
// DMYStrToDateTime read the parts back by position, so the widths must stay fixed.
String TimeHMSZ(const DateParts& p) {
  return Pad(p.hour, 2) + u":" + Pad(p.minute, 2) + u":" + Pad(p.second, 2) + u":" + Pad(p.msec, 3);
}

// The fixed widths put day, month and year at offsets 0, 3 and 6, where DMYStrToDate and
// DMYStrToDateTime look for them.
String DatePartsDMY(const DateParts& p) { return Pad(p.day, 2) + u"." + Pad(p.month, 2) + u"." + Pad(p.year, 4); }

[[noreturn]] void DateEncodeError() { throw EConvertError(u"Invalid argument to date encode"); }
[[noreturn]] void TimeEncodeError() { throw EConvertError(u"Invalid argument to time encode"); }

// An integer part of a fixed-position text; false when it is missing or no integer.
bool PartAt(StringView text, size_t pos, size_t len, int& value) {
  // The value is written on success alone, so a caller can preset a default, as IsValidTimeText
  // does for seconds and milliseconds.
  if (pos >= text.size()) return false;
  int32_t v;
  if (!TryTextToInt(text.substr(pos, len), v)) return false;
  value = v;
  return true;
}

// A missing or unreadable part becomes 0. For a time that is a valid default; for a day, month or
// year it makes TryEncodeDate fail.
int PartOrZero(StringView text, size_t pos, size_t len) {
  int v = 0;
  return PartAt(text, pos, len, v) ? v : 0;
}

// ---- formatting

void AppendFormat(String& out, StringView fmt, double dt, const TLocaleSettings& ls, int depth) {
  // The formats in the settings may themselves hold C, T or long D tokens that lead back to them.
  // The limit ends such a loop: the caller's format is depth 0, and below depth 2 nothing is
  // appended.
  if (depth > 2) return;
  const DateParts p = Decode(dt);
  char16_t lastToken = u' ';
  bool use12 = false;
  size_t i = 0;
  while (i < fmt.size()) {
    char16_t c = fmt[i];
    char16_t token = UpCaseAscii(c);
    if (token >= u'A' && token <= u'Z') {
      // An M means minutes when the last letter token was an hour, and separators in between do
      // not matter. In "dd.mm.yyyy hh:mm" the first mm follows D and is the month, the second
      // follows H and becomes N.
      if (token == u'M' && lastToken == u'H') token = u'N';
      lastToken = token;
    }
    // A run is counted on the raw character, so a change of case starts a new token: "Mm" is two
    // single tokens.
    size_t count = 1;
    while (i + count < fmt.size() && fmt[i + count] == c) ++count;
    switch (token) {
      case u'\'':
      case u'"': {
        // Quoted text is copied as it stands up to the same kind of quote. Without a closing quote
        // the rest of the format is literal and the loop ends.
        size_t e = fmt.find(c, i + 1);
        if (e == StringView::npos) e = fmt.size();
        out.append(fmt.substr(i + 1, e - i - 1));
        i = e + 1;
        continue;
      }
      // The time is added only when it is not midnight. One character is consumed at a time, so
      // "cc" writes the value twice.
      case u'C':
        AppendFormat(out, ls.ShortDateFormat, dt, ls, depth + 1);
        if (p.hour || p.minute || p.second || p.msec) {
          out += u' ';
          AppendFormat(out, ls.LongTimeFormat, dt, ls, depth + 1);
        }
        i += 1;
        continue;
      case u'D':
        // One or two letters give the number, three and four the day names, five the short date
        // format and six or more the long one. The name tables start at Sunday, hence dayOfWeek -
        // 1.
        if (count <= 2)
          out += Pad(p.day, int(count));
        else if (count == 3)
          out += ls.ShortDayNames[size_t(p.dayOfWeek - 1)];
        else if (count == 4)
          out += ls.LongDayNames[size_t(p.dayOfWeek - 1)];
        else if (count == 5)
          AppendFormat(out, ls.ShortDateFormat, dt, ls, depth + 1);
        else
          AppendFormat(out, ls.LongDateFormat, dt, ls, depth + 1);
        break;
      case u'M':
        if (count <= 2)
          out += Pad(p.month, int(count));
        else if (count == 3)
          out += ls.ShortMonthNames[size_t(p.month - 1)];
        else
          out += ls.LongMonthNames[size_t(p.month - 1)];
        break;
      case u'Y':
        // Up to two letters give the year without its century, so 2024 becomes 24; three or more
        // give four digits.
        out += count <= 2 ? Pad(p.year % 100, 2) : Pad(p.year, 4);
        break;
      case u'H': {
        // A 12-hour clock when an am/pm specifier follows before the next hour.
        bool quoted = false;
        for (size_t k = i + count; k < fmt.size(); ++k) {
          char16_t q = fmt[k];
          if (q == u'\'' || q == u'"') quoted = !quoted;
          if (quoted) continue;
          if (q == u'h' || q == u'H') break;
          if (q == u'a' || q == u'A') {
            StringView rest = fmt.substr(k);
            auto starts = [&](StringView w) { return rest.size() >= w.size() && SameText(rest.substr(0, w.size()), w); };
            // The first unquoted A ends the search, whether or not it begins an am/pm mark.
            if (starts(u"AM/PM") || starts(u"A/P") || starts(u"AMPM")) use12 = true;
            break;
          }
        }
        int h = p.hour;
        // On the 12-hour clock 0 becomes 12, 12 stays 12 and 13 becomes 1.
        if (use12) h = h == 0 ? 12 : (h > 12 ? h - 12 : h);
        out += Pad(h, count >= 2 ? 2 : 1);
        break;
      }
      case u'N':
        out += Pad(p.minute, count >= 2 ? 2 : 1);
        break;
      case u'S':
        out += Pad(p.second, count >= 2 ? 2 : 1);
        break;
      case u'Z':
        out += Pad(p.msec, count >= 3 ? 3 : 1);
        break;
      case u'T':
        AppendFormat(out, count == 1 ? ls.ShortTimeFormat : ls.LongTimeFormat, dt, ls, depth + 1);
        break;
      case u'A': {
        StringView rest = fmt.substr(i);
        auto starts = [&](StringView w) { return rest.size() >= w.size() && SameText(rest.substr(0, w.size()), w); };
        if (starts(u"AM/PM")) {
          // The mark is cut out of the format itself, so its letter case is kept: "am/pm" at 15:00
          // takes two characters from offset 3 and gives "pm". AMPM takes the strings from the
          // settings instead.
          out.append(rest.substr(p.hour >= 12 ? 3 : 0, 2));
          i += 5;
        } else if (starts(u"A/P")) {
          out.append(rest.substr(p.hour >= 12 ? 2 : 0, 1));
          i += 3;
        } else if (starts(u"AMPM")) {
          out += p.hour < 12 ? ls.TimeAMString : ls.TimePMString;
          i += 4;
        } else {
          out += c;
          i += 1;
        }
        // The next hour token has to look for its own am/pm mark, so the 12-hour state ends here.
        use12 = false;
        continue;
      }
      // A slash or colon in a format is a placeholder for the separator in the settings. Other
      // punctuation, such as a dot, is copied as it is.
      case u'/':
        out.append(count, ls.DateSeparator);
        break;
      case u':':
        out.append(count, ls.TimeSeparator);
        break;
      default:
        out.append(count, c);
    }
    i += count;
  }
}

// ---- reading

void SkipBlanks(StringView s, size_t& pos) {
  while (pos < s.size() && s[pos] == u' ') ++pos;
}

// Reading stops once the number reaches 1000, which rules out overflow. "20245" gives 2024 and
// leaves the 5 for the caller to reject. The length counts leading zeros too, which ScanDate needs
// to tell a two-digit year.
bool ScanNumber(StringView s, size_t& pos, int& n, int& len) {
  size_t start = pos;
  n = 0;
  while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9' && n < 1000) n = n * 10 + (s[pos++] - u'0');
  len = int(pos - start);
  return len > 0;
}

bool ScanChar(StringView s, size_t& pos, char16_t c) {
  SkipBlanks(s, pos);
  if (pos < s.size() && s[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// An empty word does not match, so an unset AM or PM string in the settings cannot pass as found.
// Leading blanks stay consumed even when the match fails.
bool ScanString(StringView s, size_t& pos, StringView w) {
  SkipBlanks(s, pos);
  if (w.empty() || s.size() - pos < w.size() || !SameText(s.substr(pos, w.size()), w)) return false;
  pos += w.size();
  return true;
}

enum class DateOrderKind { MDY, DMY, YMD };

// The first D, M, Y or E in the format decides alone: "DD.MM.YYYY" is day first, and a leading
// year means year, month, day. A format with none of them counts as month first.
DateOrderKind GetDateOrder(StringView fmt) {
  for (char16_t c : fmt) {
    switch (UpCaseAscii(c)) {
      case u'E':
      case u'Y': return DateOrderKind::YMD;
      case u'M': return DateOrderKind::MDY;
      case u'D': return DateOrderKind::DMY;
      default: break;
    }
  }
  return DateOrderKind::MDY;
}

int CurrentYear() {
  DateParts p = Decode(NowDateTime());
  return p.year;
}

// Reads two or three numbers in the order given by ShortDateFormat. Blanks may stand before a
// separator but not after it. Text left behind the date is not an error here; TryStrToDate checks
// for it.
bool ScanDate(StringView s, size_t& pos, double& date, const TLocaleSettings& ls) {
  DateOrderKind order = GetDateOrder(ls.ShortDateFormat);
  int n1, n2, n3, l1, l2, l3, y, m, d, yearLen = 0;
  SkipBlanks(s, pos);
  if (!(ScanNumber(s, pos, n1, l1) && ScanChar(s, pos, ls.DateSeparator) && ScanNumber(s, pos, n2, l2))) return false;
  // A second separator demands a third number, so "25.12." fails while "25.12" is read with the
  // current year.
  if (ScanChar(s, pos, ls.DateSeparator)) {
    if (!ScanNumber(s, pos, n3, l3)) return false;
    switch (order) {
      case DateOrderKind::MDY: y = n3; yearLen = l3; m = n1; d = n2; break;
      case DateOrderKind::DMY: y = n3; yearLen = l3; m = n2; d = n1; break;
      default: y = n1; yearLen = l1; m = n2; d = n3; break;
    }
  } else {
    y = CurrentYear();
    // The current year is already complete, and a length of 4 keeps it out of the two-digit
    // handling below.
    yearLen = 4;
    if (order == DateOrderKind::DMY) {
      d = n1;
      m = n2;
    } else {
      m = n1;
      d = n2;
    }
  }
  // One separator after a full date is accepted, as in "25.12.2024.".
  ScanChar(s, pos, ls.DateSeparator);
  SkipBlanks(s, pos);
  // The window slides with the current year. In 2024 with a window of 50 the base is 1974: 80
  // becomes 1980, while 30 first becomes 1930 and then moves on to 2030. The digit count matters,
  // so "0005" stays the year 5.
  if (yearLen <= 2 && y < 100) {
    int centuryBase = CurrentYear() - ls.TwoDigitYearCenturyWindow;
    y += centuryBase / 100 * 100;
    if (ls.TwoDigitYearCenturyWindow > 0 && y < centuryBase) y += 100;
  }
  return TryEncodeDate(y, m, d, date);
}

// An am/pm mark may stand before or after the time, and the second place is tried only when the
// first had none. Minutes and smaller parts may be left out, so "14" is 14:00.
bool ScanTime(StringView s, size_t& pos, double& time, const TLocaleSettings& ls) {
  int baseHour = -1, len;
  if (ScanString(s, pos, ls.TimeAMString) || ScanString(s, pos, u"AM"))
    baseHour = 0;
  else if (ScanString(s, pos, ls.TimePMString) || ScanString(s, pos, u"PM"))
    baseHour = 12;
  SkipBlanks(s, pos);
  int hour, minute = 0, second = 0, msec = 0;
  if (!ScanNumber(s, pos, hour, len)) return false;
  if (ScanChar(s, pos, ls.TimeSeparator)) {
    if (!ScanNumber(s, pos, minute, len)) return false;
    if (ScanChar(s, pos, ls.TimeSeparator)) {
      if (!ScanNumber(s, pos, second, len)) return false;
      if (ScanChar(s, pos, ls.DecimalSeparator) && !ScanNumber(s, pos, msec, len)) return false;
    }
  }
  if (baseHour < 0) {
    if (ScanString(s, pos, ls.TimeAMString) || ScanString(s, pos, u"AM"))
      baseHour = 0;
    else if (ScanString(s, pos, ls.TimePMString) || ScanString(s, pos, u"PM"))
      baseHour = 12;
  }
  if (baseHour >= 0) {
    // With an am/pm mark only hours 1 to 12 are allowed. 12 counts as 0 before the base is added,
    // so 12 AM is 0, 12 PM is 12 and 3 PM is 15.
    if (hour == 0 || hour > 12) return false;
    if (hour == 12) hour = 0;
    hour += baseHour;
  }
  SkipBlanks(s, pos);
  return TryEncodeTime(hour, minute, second, msec, time);
}

}  // namespace

// ---------------------------------------------------------------- primitives

bool TryEncodeDate(int year, int month, int day, double& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  date = double(DayNumberFromDate(year, month, day));
  return true;
}

// The result is a fraction from 0 up to but not including 1: 18:00 gives 0.75. Hour 24 and second
// 60 are refused, and the output is left alone on failure.
bool TryEncodeTime(int hour, int minute, int second, int msec, double& time) {
  if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 || msec < 0 || msec >= 1000)
    return false;
  time = (double(hour) * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / kMSecsPerDay;
  return true;
}

void DecodeDate(double date, int& year, int& month, int& day) {
  DateParts p = Decode(date);
  year = p.year;
  month = p.month;
  day = p.day;
}

void DecodeTime(double dt, int& hour, int& minute, int& second, int& msec) {
  DateParts p = Decode(dt);
  hour = p.hour;
  minute = p.minute;
  second = p.second;
  msec = p.msec;
}

String FormatDateTime(StringView format, double dt, const TLocaleSettings& ls) {
  String out;
  AppendFormat(out, format, dt, ls, 0);
  return out;
}

bool TryStrToDate(StringView text, double& date, const TLocaleSettings& ls) {
  size_t pos = 0;
  double d;
  // The whole text has to be used up; anything after the date makes it invalid. The caller's value
  // changes only on success.
  if (!ScanDate(text, pos, d, ls) || pos < text.size()) return false;
  date = d;
  return true;
}

bool TryStrToTime(StringView text, double& time, const TLocaleSettings& ls) {
  size_t pos = 0;
  double t;
  if (!ScanTime(text, pos, t, ls) || pos < text.size()) return false;
  time = t;
  return true;
}

double NowDateTime() {
  using namespace std::chrono;
  auto now = system_clock::now();
  time_t secs = system_clock::to_time_t(now);
  struct tm local;
  localtime_r(&secs, &local);
  int64_t ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  double date, time;
  TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
  // The C library may report second 60 for a leap second. TryEncodeTime would refuse it and leave
  // time without a value, so it is cut to 59.
  TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec < 60 ? local.tm_sec : 59, int(ms), time);
  return date + time;
}

// ---------------------------------------------------------------- locale order

void InitDateOrder(TLocaleSettings& ls) {
  String f = UpperCaseAscii(ls.ShortDateFormat);
  int n = 0;
  for (size_t i = 0; i < f.size() && n < 3; ++i) {
    char16_t c = f[i];
    // Only the first letter of each run counts. The codes 0, 1 and 2 for day, month and year also
    // serve as indexes into the parts arrays of DateToOrderedStr and OrderedStrToDate, so they
    // must change together.
    if ((c == u'D' || c == u'M' || c == u'Y') && (i == 0 || f[i - 1] != c))
      ls.DateOrder[size_t(n++)] = c == u'D' ? 0 : (c == u'M' ? 1 : 2);
  }
  String pattern;
  for (int k = 0; k < 3; ++k) {
    if (k) pattern += u'/';
    int code = ls.DateOrder[size_t(k)];
    pattern += code == 0 ? u"DD" : (code == 1 ? u"MM" : u"YYYY");
  }
  ls.DateOrderPattern = pattern;
}

String DateToOrderedStr(double date, const TLocaleSettings& ls) {
  int parts[3] = {0, 0, 0};  // day, month, year; 0 is written as blanks
  // Day 0 stands for "no date" and leaves all three parts blank, with the separators still in
  // place. The text therefore keeps its length of ten characters.
  if (date != 0 && ValidDateTime(date)) {
    DateParts p = Decode(date);
    parts[0] = p.day;
    parts[1] = p.month;
    parts[2] = p.year;
  }
  String r;
  for (int k = 0; k < 3; ++k) {
    if (k) r += ls.DateSeparator;
    int code = ls.DateOrder[size_t(k)];
    int width = code == 2 ? 4 : 2;
    r += parts[code] == 0 ? String(size_t(width), u' ') : Pad(parts[code], width);
  }
  return r;
}

String DMYToOrderedStr(StringView text, const TLocaleSettings& ls) { return DateToOrderedStr(DMYStrToDate(text), ls); }

String DateTimeToOrderedStr(double dt, const TLocaleSettings& ls) {
  return DateToOrderedStr(dt, ls) + u" " + TimeToHMStr(dt);
}

// Unlike DMYToOrderedStr, this throws EConvertError when the date cannot be read. Empty text gives
// a blank date followed by midnight.
String DMYDateTimeToOrderedStr(StringView text, bool longTime, const TLocaleSettings& ls) {
  double dt = DMYStrToDateTime(text);
  return DateToOrderedStr(dt, ls) + u" " + FormatDateTime(longTime ? ls.LongTimeFormat : ls.ShortTimeFormat, dt, ls);
}

double OrderedStrToDate(StringView text, const TLocaleSettings& ls) {
  int parts[3] = {0, 0, 0};
  size_t pos = 0;
  for (int k = 0; k < 3; ++k) {
    int code = ls.DateOrder[size_t(k)];
    size_t width = code == 2 ? 4 : 2;
    if (!PartAt(text, pos, width, parts[code])) return 0;
    // The step skips one separator without looking at it. With the year first the parts start at
    // 0, 5 and 8, with the day first at 0, 3 and 6.
    pos += width + 1;
  }
  double d;
  return TryEncodeDate(parts[2], parts[1], parts[0], d) ? d : 0;
}

String OrderedStrToDMYStr(StringView text, const TLocaleSettings& ls) {
  return DateToDMYStr(OrderedStrToDate(text, ls));
}

String OrderedDateTimeToDMYStr(StringView text, const TLocaleSettings& ls) {
  // In each order the date takes ten characters, so the time begins at offset 11. A time that
  // cannot be read is dropped and the date is returned alone.
  double d = OrderedStrToDate(text.substr(0, 10), ls);
  if (d == 0) return String();
  String r = DateToDMYStr(d);
  double t;
  if (text.size() > 11 && TryStrToTime(text.substr(11), t, ls)) r += u" " + TimeToHMSZStr(t);
  return r;
}

// ---------------------------------------------------------------- storage form

String DateToDMYStr(double date) { return date == 0 ? String() : DatePartsDMY(Decode(date)); }

String DateTimeToDMYStrShort(double dt) {
  if (dt == 0) return String();
  DateParts p = Decode(dt);
  return DatePartsDMY(p) + u" " + Pad(p.hour, 2) + u":" + Pad(p.minute, 2);
}

// Day 0 is written out here as 30.12.1899 00:00:00:000, whereas DateToDMYStr and
// DateTimeToDMYStrShort return empty text for it.
String DateTimeToDMYStr(double dt) {
  DateParts p = Decode(dt);
  return DatePartsDMY(p) + u" " + TimeHMSZ(p);
}

String DateTimeToISOStr(double dt) {
  DateParts p = Decode(dt);
  return Pad(p.year, 4) + u"-" + Pad(p.month, 2) + u"-" + Pad(p.day, 2) + u" " + TimeHMSZ(p);
}

String TimeToHMStr(double time) {
  DateParts p = Decode(time);
  return Pad(p.hour, 2) + u":" + Pad(p.minute, 2);
}

String TimeToHMSZStr(double time) { return TimeHMSZ(Decode(time)); }
String TimeToLogStr(double dt) { return TimeHMSZ(Decode(dt)); }

// Parts are taken by position, so the separators are not checked and text after the tenth
// character is ignored. Any failure returns 0, the same value as "no date".
double DMYStrToDate(StringView text) {
  int d, m, y;
  double r;
  if (!PartAt(text, 0, 2, d) || !PartAt(text, 3, 2, m) || !PartAt(text, 6, 4, y)) return 0;
  return TryEncodeDate(y, m, d, r) ? r : 0;
}

double MDYStrToDate(StringView text) {
  int d, m, y;
  double r;
  if (!PartAt(text, 0, 2, m) || !PartAt(text, 3, 2, d) || !PartAt(text, 6, 4, y)) return 0;
  return TryEncodeDate(y, m, d, r) ? r : 0;
}

namespace {

// Before 30.12.1899 the day counts down while the time of day still counts
// forward: the time is taken away from a negative date.
double JoinDateAndTime(double date, double time) { return date < 0 ? date - time : date + time; }

}  // namespace

double DMYStrToDateTime(StringView text) {
  if (text.empty()) return 0;
  double date, time = 0;
  if (!TryEncodeDate(PartOrZero(text, 6, 4), PartOrZero(text, 3, 2), PartOrZero(text, 0, 2), date)) DateEncodeError();
  // Parts missing at the end of the time count as 0, so "05.03.2024 14:07" is read with no
  // seconds. Only parts out of range throw.
  if (text.size() > 10 &&
      !TryEncodeTime(PartOrZero(text, 11, 2), PartOrZero(text, 14, 2), PartOrZero(text, 17, 2),
                     PartOrZero(text, 20, 3), time))
    TimeEncodeError();
  return JoinDateAndTime(date, time);
}

double HMSStrToTime(StringView text) {
  if (text.empty()) return 0;
  double t;
  if (!TryEncodeTime(PartOrZero(text, 0, 2), PartOrZero(text, 3, 2), PartOrZero(text, 6, 2), PartOrZero(text, 9, 3),
                     t))
    TimeEncodeError();
  return t;
}

// Turns DDMMYY or DDMMYYYY into the dotted form. Eight characters after joining mean a two-digit
// year: from 20 on it gets 19, below that 20, so "150324" becomes 15.03.1924 and "150319" becomes
// 15.03.2019.
String CompactDateToDMY(StringView text) {
  String r = String(text.substr(0, 2)) + u"." + String(text.substr(std::min<size_t>(2, text.size()), 2)) + u"." +
             String(text.substr(std::min<size_t>(4, text.size())));
  if (r.size() == 8) {
    int32_t y;
    if (TryTextToInt(StringView(r).substr(6), y)) r.insert(6, y >= 20 ? u"19" : u"20");
  }
  return r;
}

// Year, month and day come first so that plain text comparison sorts by time: "05.03.2024" with
// "14:07" gives "20240305 14:07".
String DMYToSortableDateTime(StringView dmy, StringView time) {
  auto part = [&](size_t pos, size_t len) { return pos < dmy.size() ? String(dmy.substr(pos, len)) : String(); };
  String r = part(6, 4) + part(3, 2) + part(0, 2);
  return r + (time.empty() ? String(u" 00:00") : u" " + String(time));
}

String NormalizeDateText(StringView text, const TLocaleSettings& ls) {
  // Turning the user's separator into a dot lets one read accept both kinds. Text that is no date
  // comes back unchanged, so a result need not be in storage form.
  String t = ReplaceChar(text, ls.DateSeparator, u'.');
  TLocaleSettings read = ls;
  read.ShortDateFormat = ls.DateOrderPattern;
  read.DateSeparator = u'.';
  double d;
  if (!TryStrToDate(t, d, read)) return String(text);
  return DateToDMYStr(d);
}

String NormalizeDateTimeText(StringView text, const TLocaleSettings& ls) {
  size_t p = text.find(u' ');
  if (p == StringView::npos) return NormalizeDateText(text, ls);
  return NormalizeDateText(text.substr(0, p), ls) + u" " + String(text.substr(p + 1));
}

// ---------------------------------------------------------------- SQL and patterns

String DateToSQLStr(bool quote, double date) {
  // Date 0 becomes empty text on the way, so the quoted result is then just two quotes. Otherwise
  // 05.03.2024 gives 20240305.
  String r = ReformatDateText(DateToDMYStr(date), u"yyyymmdd");
  return quote ? u"'" + r + u"'" : r;
}

double SQLStrToDate(StringView text) {
  String t = StripQuoteChar(text, u'\'');
  int y, m, d;
  double r;
  if (!PartAt(t, 0, 4, y) || !PartAt(t, 4, 2, m) || !PartAt(t, 6, 2, d)) return 0;
  return TryEncodeDate(y, m, d, r) ? r : 0;
}

String ReformatDateText(StringView text, StringView format, const TLocaleSettings& ls) {
  if (text.empty() || format.size() < 2) return String();
  if (SameText(format, u"NUMERIC")) return FloatToLocalStr(DMYStrToDate(text), ls);
  String fmt(format);
  bool quoted = false;
  // A format that starts with a quote asks for a quoted result. Its own quotes are removed and
  // doubled ones halved before formatting; afterwards the quotes in the result are doubled again
  // and the outer pair is put back.
  if (fmt[0] == u'\'') {
    quoted = true;
    fmt.erase(0, 1);
    if (!fmt.empty() && fmt.back() == u'\'') fmt.pop_back();
    fmt = ReplaceAll(fmt, u"''", u"'");
  }
  TLocaleSettings local = ls;
  local.DateSeparator = u'.';
  // The first character that is not D, M or Y becomes the date separator, because the formatter
  // replaces each slash with that setting. Without this "dd/mm/yyyy" would come out with dots. A
  // leading # is passed over.
  for (size_t i = (!fmt.empty() && fmt[0] == u'#') ? 1 : 0; i < fmt.size(); ++i) {
    char16_t c = UpCaseAscii(fmt[i]);
    if (c != u'D' && c != u'M' && c != u'Y') {
      local.DateSeparator = fmt[i];
      break;
    }
  }
  if (fmt.find(u':') != String::npos) local.TimeSeparator = u':';
  local.ShortDateFormat = fmt;
  String r = FormatDateTime(fmt, DMYStrToDate(text), local);
  if (quoted) r = u"'" + ReplaceAll(r, u"'", u"''") + u"'";
  return r;
}

String FormatDMYDateTimeText(StringView text, StringView format, const TLocaleSettings& ls) {
  if (format.empty()) return String(text);
  return FormatDateTime(format, DMYStrToDateTime(text), ls);
}

String FormatDateText(StringView text, StringView format, const TLocaleSettings& ls) {
  return format.empty() ? DMYToOrderedStr(text, ls) : ReformatDateText(text, format, ls);
}

String FormatTimeText(StringView text, StringView format, const TLocaleSettings& ls) {
  if (format.empty()) return String(text);
  double t;
  if (!TryStrToTime(text, t, ls)) throw EConvertError(Format(u"'%s' is not a valid time", {String(text)}));
  TLocaleSettings local = ls;
  // The "tt" token expands LongTimeFormat, so the requested format is placed there in the copy.
  local.LongTimeFormat = String(format);
  return FormatDateTime(u"tt", t, local);
}

// The pattern supplies only the order of the parts, through its first date letter; the separator
// in the text must match the one passed in. Unreadable text throws, while ReformatDateByPattern
// turns that into empty text.
double StrToDateByPattern(StringView text, StringView pattern, char16_t separator, const TLocaleSettings& ls) {
  TLocaleSettings local = ls;
  local.ShortDateFormat = String(pattern);
  local.DateSeparator = separator;
  double d;
  if (!TryStrToDate(text, d, local)) throw EConvertError(Format(u"'%s' is not a valid date", {String(text)}));
  return d;
}

String ReformatDateByPattern(StringView text, StringView pattern, char16_t separator, const TLocaleSettings& ls) {
  try {
    return DateToDMYStr(StrToDateByPattern(text, pattern, separator, ls));
  } catch (const EConvertError&) {
    return String();
  }
}

char16_t DateSeparatorOfPattern(StringView pattern) {
  if (pattern.find(u'/') != StringView::npos) return u'/';
  if (pattern.find(u'-') != StringView::npos) return u'-';
  return u'.';
}

String DateTextByPattern(StringView text, StringView pattern, const TLocaleSettings& ls) {
  if (pattern.empty()) return String(text);
  return ReformatDateByPattern(text, pattern, DateSeparatorOfPattern(pattern), ls);
}

String ReformatDateTimeText(StringView text, StringView pattern, bool withTime, const TLocaleSettings& ls) {
  size_t p = text.find(u' ');
  String r = DateTextByPattern(p == StringView::npos ? text : text.substr(0, p), pattern, ls);
  if (withTime) {
    StringView time = p == StringView::npos ? StringView() : text.substr(p + 1);
    // The check comes first because HMSStrToTime throws on parts out of range. An invalid time
    // becomes midnight, and so does a missing one, since empty text passes the check and reads as
    // 0.
    r += u" " + (IsValidTimeText(time) ? TimeToHMSZStr(HMSStrToTime(time)) : String(u"00:00:00:000"));
  }
  return r;
}

// A return of 0 is ambiguous, so isDate tells whether a date was read. The time needs hours,
// minutes and seconds after a capital T; otherwise the date is returned alone.
// "2024-03-05T18:00:00" adds 0.75 to the day, and anything after the seconds is ignored.
double ISOStrToDateTime(StringView text, bool& isDate) {
  isDate = false;
  if (text.find(u'-') == StringView::npos) return 0;
  TLocaleSettings iso;
  iso.ShortDateFormat = u"YYYY-MM-DD";
  iso.DateSeparator = u'-';
  double d;
  if (!TryStrToDate(text.substr(0, 10), d, iso)) return 0;
  isDate = true;
  size_t t = text.find(u'T');
  if (t != StringView::npos) {
    StringView rest = text.substr(t + 1);
    int h, m, s;
    double time;
    if (PartAt(rest, 0, 2, h) && PartAt(rest, 3, 2, m) && PartAt(rest, 6, 2, s) && TryEncodeTime(h, m, s, 0, time))
      d = JoinDateAndTime(d, time);
  }
  return d;
}

// ---------------------------------------------------------------- checks

bool IsValidDMYDate(StringView text) {
  // Empty text counts as valid. Short forms such as "5.3.24" pass too, although DMYStrToDate
  // cannot read them by position.
  if (text.empty()) return true;
  TLocaleSettings dmy;
  dmy.ShortDateFormat = u"DD.MM.YYYY";
  dmy.DateSeparator = u'.';
  double d;
  return TryStrToDate(text, d, dmy);
}

bool IsValidTimeText(StringView text) {
  if (text.empty()) return true;
  int h, m, s = 0, ms = 0;
  if (!PartAt(text, 0, 2, h) || !PartAt(text, 3, 2, m)) return false;
  // Hours and minutes are required; seconds and milliseconds are checked only when the text is
  // long enough to hold them.
  if (text.size() > 6 && !PartAt(text, 6, 2, s)) return false;
  if (text.size() > 9 && !PartAt(text, 9, 3, ms)) return false;
  double t;
  return TryEncodeTime(h, m, s, ms, t);
}

bool IsValidDMYDateTime(StringView text) {
  if (text.empty()) return true;
  // Both tests are needed: "5.3.24" passes the scan but has no year at offset 6, and "05-03-2024"
  // has its parts in place but not the dots.
  if (DMYStrToDate(text.substr(0, 10)) == 0 || !IsValidDMYDate(text.substr(0, 10))) return false;
  return IsValidTimeText(text.size() > 11 ? text.substr(11) : StringView());
}

// ---------------------------------------------------------------- arithmetic and durations

double TruncateToMinutes(double dt) {
  // Building the value anew from its parts leaves no rounding remainder of the seconds. Decode
  // rounds to milliseconds first, so 14:07:59.9996 becomes 14:08.
  DateParts p = Decode(dt);
  double date, time;
  if (!TryEncodeDate(p.year, p.month, p.day, date) || !TryEncodeTime(p.hour, p.minute, 0, 0, time)) return dt;
  return JoinDateAndTime(date, time);
}

// Text without a valid hour and minute leaves the date unchanged. Adding "06:00" to day -1 gives
// -1.25, which Decode reads as 06:00 on that day.
double AddHMTextToDate(StringView hm, double date) {
  int h, m;
  double t;
  if (PartAt(hm, 0, 2, h) && PartAt(hm, 3, 2, m) && TryEncodeTime(h, m, 0, 0, t)) return JoinDateAndTime(date, t);
  return date;
}

void YearMonthFromStartMonth(int startMonth, double date, int& year, int& month) {
  DateParts p = Decode(date);
  // Months are counted from startMonth as 1, and the year is the one in which that period began.
  // With a start in April, February 2024 gives 2 - 4 + 1 = -1, so month 11 of 2023.
  month = p.month - startMonth + 1;
  year = p.year;
  if (month <= 0) {
    month += 12;
    --year;
  }
}

namespace {

// Milliseconds since 30.12.1899 00:00 on one straight time line. Before that
// day the day number counts down while the time of day still counts forward,
// so the two values cannot simply be subtracted.
int64_t LinearMilliseconds(double dt) {
  const double day = std::trunc(dt);
  // -1.25 gives -86400000 + 21600000 = -64800000, that is 18 hours before the zero point.
  return int64_t(day) * int64_t(kMSecsPerDay) + std::llround(std::fabs(dt - day) * kMSecsPerDay);
}

}  // namespace

int64_t SecondsBetween(double dt1, double dt2) {
  // Whole milliseconds first, so that a half second is exactly one half.
  const int64_t ms = LinearMilliseconds(dt1) - LinearMilliseconds(dt2);
  // The order of the two values does not matter. In the default rounding mode an exact half goes
  // to the even second: 2500 ms gives 2 and 3500 ms gives 4.
  return int64_t(std::nearbyint(double(ms < 0 ? -ms : ms) / 1000.0));
}

String SecondsToDurationText(int64_t seconds) {
  String r;
  // Days, hours, minutes and seconds must line up with the message ids below. 90061 seconds splits
  // into 1, 1, 1 and 1. Zero parts are left out, so 0 seconds gives empty text, and each part
  // written starts with a blank.
  const int64_t parts[] = {seconds / 86400, seconds % 86400 / 3600, seconds % 3600 / 60, seconds % 60};
  const uint16_t ids[] = {5426, 5425, 5424, 5423};
  for (int i = 0; i < 4; ++i)
    if (parts[i] > 0) r += u" " + IntToStr(parts[i]) + GetMessage(ids[i]);
  return r;
}

String DurationText(double dt1, double dt2) { return SecondsToDurationText(SecondsBetween(dt1, dt2)); }

}  // namespace stavix::Ext_Str
