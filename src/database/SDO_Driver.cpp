/*
 * Provides helpers for the driver layer that keep no state between calls. One part rewrites
 * numbered parameters into markers and lists their field numbers for binding; another turns
 * diagnostic lines into a thrown error. The rest converts error codes, UTF-8 bytes and date-time
 * values to or from text. Malformed UTF-8 is replaced, while an unreadable date is reported by a
 * false result.
 */
#include "database/SDO_Driver.h"

#include <stdexcept>

#include "core/EStavixError.h"
#include "database/SDO_DriverUtil.h"
#include "core/Ext_Str.h"

namespace stavix {

// Scans once from left to right, copying whatever is not a parameter. A=:P3 OR B=:P12 OR C=:P3
// becomes A=? OR B=? OR C=? with the numbers 3, 12, 3: a repeated parameter is listed again, so
// entry k belongs to marker k.
void SDO_ParseParameters(const String& sql, String& driverSql, std::vector<int32_t>& fieldNrs) {
  driverSql.clear();
  driverSql.reserve(sql.size());
  fieldNrs.clear();
  const size_t n = sql.size();
  size_t i = 0;
  while (i < n) {
    char16_t c = sql[i];
    if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
      // copy a quoted text or identifier whole ('' and "" stay inside)
      char16_t close = c == u'[' ? u']' : c;
      size_t j = i + 1;
      while (j < n) {
        if (sql[j] == close) {
          if (close != u']' && j + 1 < n && sql[j + 1] == close) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // A quote that is never closed takes the rest of the statement with it, so nothing after it
      // becomes a marker.
      size_t end = j < n ? j + 1 : n;
      driverSql.append(sql, i, end - i);
      i = end;
      continue;
    }
    if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
      // The line break stays outside the copied part and goes through the loop as an ordinary
      // character.
      size_t j = sql.find_first_of(u"\r\n", i);
      if (j == String::npos) j = n;
      driverSql.append(sql, i, j - i);
      i = j;
      continue;
    }
    if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
      size_t j = sql.find(u"*/", i + 2);
      j = j == String::npos ? n : j + 2;
      driverSql.append(sql, i, j - i);
      i = j;
      continue;
    }
    // Both colons are consumed together; otherwise the second one in x::p1 would be taken for the
    // start of a parameter.
    if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
      driverSql.append(u"::");
      i += 2;
      continue;
    }
    if (c == u':' && i + 2 < n && (sql[i + 1] == u'P' || sql[i + 1] == u'p') && sql[i + 2] >= u'0' &&
        sql[i + 2] <= u'9') {
      size_t j = i + 2;
      int64_t nr = 0;
      while (j < n && sql[j] >= u'0' && sql[j] <= u'9') {
        // Growth stops at nine significant digits, at most 999999999, which fits the int32_t
        // below. Further digits are still skipped as part of the parameter.
        if (nr < 100000000) nr = nr * 10 + (sql[j] - u'0');
        ++j;
      }
      bool identChar = j < n && ((sql[j] >= u'A' && sql[j] <= u'Z') || (sql[j] >= u'a' && sql[j] <= u'z') ||
                                 sql[j] == u'_');
      // In :P1x the name goes on after the digits, so the colon is copied as plain text and
      // scanning resumes at the P.
      if (!identChar) {
        fieldNrs.push_back(int32_t(nr));
        driverSql.push_back(u'?');
        i = j;
        continue;
      }
    }
    driverSql.push_back(c);
    ++i;
  }
}

void TSDO_DriverCursor::ExecuteArray(size_t rows) {
  // Without array support a single row is the same as a plain Execute, and zero rows do nothing.
  if (rows > 1) throw std::logic_error("parameter arrays are not supported by this driver");
  if (rows == 1) {
    Execute();
    CloseResult();
  }
}

void SDO_RaiseDriverError(const std::vector<String>& lines) {
  // An empty list is replaced by one "?" line, so the error has an entry to build its message
  // from.
  EStavixError e = EStavixError::CreateList(lines.empty() ? std::vector<String>{u"?"} : lines);
  e.SetMessage(GetErrorText(e, true));
  throw e;
}

namespace SDODriverUtil {

String HexLine(int64_t code, const String& text) {
  static const char16_t* digits = u"0123456789ABCDEF";
  // Negative 32-bit codes are cut to eight digits: -2147467259 gives 80004005. Codes outside the
  // 32-bit range keep all 64 bits.
  uint64_t v = uint64_t(code) & 0xFFFFFFFFull;
  if (code > 0xFFFFFFFFll || code < INT32_MIN) v = uint64_t(code);
  String hex;
  // The loop body runs at least once, so code 0 yields "0" instead of an empty number.
  do {
    hex.insert(hex.begin(), digits[v & 15]);
    v >>= 4;
  } while (v);
  return hex + u": " + text;
}

void AssignUtf8(String& out, const char* text, size_t size) {
  // Unsigned bytes are needed for the comparisons below; where char is signed, bytes from 0x80 up
  // would be negative and pass as ASCII.
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  // a UTF-16 text never has more units than its UTF-8 form has bytes
  out.resize(size);
  char16_t* d = out.data();
  size_t i = 0, k = 0;
  while (i < size) {
    // a run of ASCII bytes
    while (i < size && s[i] < 0x80) d[k++] = char16_t(s[i++]);
    if (i == size) break;
    unsigned char c = s[i];
    uint32_t cp = 0;
    int extra = 0;
    if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1Fu;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0Fu;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07u;
      extra = 3;
    } else {
      d[k++] = u'\uFFFD';
      ++i;
      continue;
    }
    bool ok = true;
    for (int n = 1; n <= extra; ++n) {
      if (i + size_t(n) >= size || (s[i + size_t(n)] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (s[i + size_t(n)] & 0x3Fu);
    }
    // Refuses cut-off sequences, overlong forms such as C0 80, surrogates and values past
    // U+10FFFF. Only the lead byte is skipped, so C3 28 gives U+FFFD followed by the intact "(".
    if (!ok || (extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      d[k++] = u'\uFFFD';
      ++i;
      continue;
    }
    i += size_t(extra) + 1;
    // U+1F600 leaves F600 after the subtraction, which splits into the pair D83D DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      d[k++] = char16_t(0xD800 + (cp >> 10));
      d[k++] = char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      d[k++] = char16_t(cp);
    }
  }
  out.resize(k);
}

// Checks the length itself, so callers may probe past the end of s. After a failure out may hold a
// partial number.
static bool Digits(StringView s, size_t pos, size_t count, int& out) {
  if (pos + count > s.size()) return false;
  out = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    if (s[i] < u'0' || s[i] > u'9') return false;
    out = out * 10 + (s[i] - u'0');
  }
  return true;
}

// Takes YYYY-MM-DD or DD.MM.YYYY, optionally followed by a space or T and a time of at least
// HH:MM. Use value only when the result is true: a bad time fails after the date has been stored.
bool ParseDateTimeText(StringView s, double& value) {
  while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
  int y, m, d;
  double date;
  size_t timePos;
  if (Digits(s, 0, 4, y) && s.size() >= 10 && s[4] == u'-' && Digits(s, 5, 2, m) && s[7] == u'-' &&
      Digits(s, 8, 2, d)) {
    timePos = 10;
  } else if (Digits(s, 0, 2, d) && s.size() >= 10 && s[2] == u'.' && Digits(s, 3, 2, m) && s[5] == u'.' &&
             Digits(s, 6, 4, y)) {
    timePos = 10;
  } else {
    return false;
  }
  if (!Ext_Str::TryEncodeDate(y, m, d, date)) return false;
  value = date;
  if (s.size() <= timePos) return true;
  if (s[timePos] != u' ' && s[timePos] != u'T') return false;
  size_t t = timePos + 1;
  int hh = 0, nn = 0, ss = 0, zzz = 0;
  if (!Digits(s, t, 2, hh) || t + 2 >= s.size() || s[t + 2] != u':' || !Digits(s, t + 3, 2, nn)) return false;
  size_t p = t + 5;
  if (p < s.size() && s[p] == u':') {
    if (!Digits(s, p + 1, 2, ss)) return false;
    p += 3;
    if (p < s.size() && (s[p] == u'.' || s[p] == u',')) {
      size_t q = p + 1;
      // Digits weigh 100, 10, 1 and then 0, so .5 means 500 milliseconds and .1239 is cut to 123.
      int scale = 100;
      while (q < s.size() && s[q] >= u'0' && s[q] <= u'9') {
        zzz += (s[q] - u'0') * scale;
        scale /= 10;
        ++q;
      }
      p = q;
    }
  }
  // With 06:00 as 0.25, day 2 gives 2.25 and day -2 gives -2.25.
  double time;
  if (!Ext_Str::TryEncodeTime(hh, nn, ss, zzz, time)) return false;
  // before 30.12.1899 the day counts down while the time of day counts forward
  value = date < 0 ? date - time : date + time;
  return true;
}

// The value 2.25 gives 1900-01-01 06:00:00.000, or just the date part with dateOnly.
String FormatISODateTime(double value, bool dateOnly) {
  int y, m, d, hh, nn, ss, zzz;
  Ext_Str::DecodeDate(value, y, m, d);
  String out = Ext_Str::IntToStrZeroPad(y, 4) + u"-" + Ext_Str::IntToStrZeroPad(m, 2) + u"-" +
               Ext_Str::IntToStrZeroPad(d, 2);
  if (dateOnly) return out;
  Ext_Str::DecodeTime(value, hh, nn, ss, zzz);
  return out + u" " + Ext_Str::IntToStrZeroPad(hh, 2) + u":" + Ext_Str::IntToStrZeroPad(nn, 2) + u":" +
         Ext_Str::IntToStrZeroPad(ss, 2) + u"." + Ext_Str::IntToStrZeroPad(zzz, 3);
}

}  // namespace SDODriverUtil
}  // namespace stavix
