/*
 * Converts a tagged value to integer, floating point, boolean or text, compares values of
 * different types, and holds the number and date routines this rests on. Each conversion switches
 * on the stored type and reads the one member that belongs to it: i_ for ordinals, d_ for doubles
 * and dates, s_ for texts. Empty and Null convert to zero, false or an empty text, whereas a text
 * that cannot be read as the wanted type raises EVariantError. Dates are day numbers with the time
 * of day as fraction.
 */
#include "core/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace stavix {

bool Variant::IsOrdinal() const {
  switch (type_) {
    case VarType::Byte: case VarType::Int16: case VarType::Int32: case VarType::Word16:
    case VarType::Word32: case VarType::Int64: case VarType::Boolean:
      return true;
    default:
      return false;
  }
}

bool Variant::IsNumeric() const { return IsOrdinal() || type_ == VarType::Double || type_ == VarType::Date; }

static int64_t RoundBankers(double d) {
  // The bound lies just below the int64_t limit of about 9.22e18, because casting a double outside
  // the range is undefined. After this, 2.5 becomes 2 and 3.5 becomes 4.
  if (!std::isfinite(d) || d > 9.2e18 || d < -9.2e18) throw EVariantError("Invalid variant type conversion");
  return int64_t(std::nearbyint(d));  // default rounding mode: halves to even
}

int64_t Variant::AsInt64() const {
  switch (type_) {
    case VarType::Empty: case VarType::Null: return 0;
    // True counts as -1 in the numeric conversions, so a Boolean true equals an Int32 of -1 and
    // not one of 1.
    case VarType::Boolean: return i_ ? -1 : 0;
    case VarType::Double: case VarType::Date: return RoundBankers(d_);
    case VarType::String: {
      int64_t v;
      // The integer reading comes first because a double holds whole numbers exactly only up to
      // 2^53. A text such as "2,5" fails here and is rounded to 2 below.
      if (TryStrToInt64(s_, v)) return v;
      double d;
      if (TryStrToFloat(s_, d)) return RoundBankers(d);
      throw EVariantError("Could not convert variant of type (String) into type (Integer)");
    }
    default: return i_;
  }
}

double Variant::AsDouble() const {
  switch (type_) {
    case VarType::Empty: case VarType::Null: return 0;
    case VarType::Boolean: return i_ ? -1.0 : 0.0;
    case VarType::Double: case VarType::Date: return d_;
    case VarType::String: {
      double d;
      if (TryStrToFloat(s_, d)) return d;
      throw EVariantError("Could not convert variant of type (String) into type (Double)");
    }
    default: return double(i_);
  }
}

bool Variant::AsBool() const {
  switch (type_) {
    case VarType::Empty: case VarType::Null: return false;
    case VarType::Double: case VarType::Date: return d_ != 0;
    case VarType::String: {
      if (SameText(s_, u"true")) return true;
      if (SameText(s_, u"false")) return false;
      double d;
      if (TryStrToFloat(s_, d)) return d != 0;
      throw EVariantError("Could not convert variant of type (String) into type (Boolean)");
    }
    default: return i_ != 0;
  }
}

String Variant::AsString() const {
  switch (type_) {
    case VarType::Empty: case VarType::Null: return String();
    case VarType::Boolean: return i_ ? u"True" : u"False";
    case VarType::Double: return FloatToStrGeneral(d_);
    case VarType::Date: return DateTimeToStrDefault(d_);
    case VarType::String: return s_;
    default: return IntToStr(i_);
  }
}

bool operator==(const Variant& a, const Variant& b) {
  // Empty equals only Empty and Null only Null; neither equals 0 or an empty text, although both
  // convert to these.
  if (a.type_ == VarType::Empty || b.type_ == VarType::Empty || a.type_ == VarType::Null || b.type_ == VarType::Null)
    return a.type_ == b.type_;
  if (a.IsString() && b.IsString()) return a.s_ == b.s_;
  // Ordinals are compared as integers, since large 64-bit values that differ could become the same
  // double.
  if (a.IsOrdinal() && b.IsOrdinal()) return a.AsInt64() == b.AsInt64();
  if (a.IsNumeric() && b.IsNumeric()) return a.AsDouble() == b.AsDouble();
  // A text against a number: as numbers when the text is one, else as texts.
  const Variant& str = a.IsString() ? a : b;
  const Variant& num = a.IsString() ? b : a;
  double d;
  // "1,0" equals the number 1 this way. The text "True" is no number, so it is compared with the
  // text of the other value and equals a Boolean true.
  if (TryStrToFloat(str.s_, d)) return d == num.AsDouble();
  return str.s_ == num.AsString();
}

String FloatToStrGeneral(double v, int precision) {
  if (std::isnan(v)) return u"NAN";
  if (std::isinf(v)) return v > 0 ? u"INF" : u"-INF";
  // to_chars writes what printf's "%.*g" writes, without its format parsing
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
  std::string s = ec == std::errc() ? std::string(buf, end) : std::string();
  if (s.empty()) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    s = buf;
  }
  // Rewrites the exponent without plus sign and leading zeros: "1e+20" becomes "1E20" and
  // "1.5e-07" becomes "1.5E-7".
  auto e = s.find('e');
  if (e != std::string::npos) {
    std::string mant = s.substr(0, e);
    char sign = s[e + 1];
    std::string digits = s.substr(e + 2);
    while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    s = mant + "E" + (sign == '-' ? "-" : "") + digits;
  }
  if (s == "-0") s = "0";
  return String(s.begin(), s.end());
}

static std::string TrimmedAscii(StringView s, bool& ok) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
  std::string out;
  // False for a text of blanks only, so callers that test ok may read the first character without
  // a length check.
  ok = b < e;
  for (size_t i = b; i < e; ++i) {
    if (s[i] > 127) { ok = false; return out; }
    out.push_back(char(s[i]));
  }
  return out;
}

bool TryStrToFloat(StringView s, double& out) {
  bool ok;
  std::string a = TrimmedAscii(s, ok);
  if (!ok) return false;
  // A comma is taken as decimal point, not as thousands separator: "1,5" is 1.5, while "1.234,5"
  // then has two points and is refused.
  for (auto& c : a)
    if (c == ',') c = '.';
  // Only plain decimal numbers with an optional exponent; no hex, inf or nan.
  size_t i = 0;
  if (a[i] == '+' || a[i] == '-') ++i;
  bool digits = false;
  while (i < a.size() && a[i] >= '0' && a[i] <= '9') { ++i; digits = true; }
  if (i < a.size() && a[i] == '.') {
    ++i;
    while (i < a.size() && a[i] >= '0' && a[i] <= '9') { ++i; digits = true; }
  }
  if (!digits) return false;
  if (i < a.size() && (a[i] == 'e' || a[i] == 'E')) {
    ++i;
    if (i < a.size() && (a[i] == '+' || a[i] == '-')) ++i;
    bool ed = false;
    while (i < a.size() && a[i] >= '0' && a[i] <= '9') { ++i; ed = true; }
    if (!ed) return false;
  }
  if (i != a.size()) return false;
  out = std::strtod(a.c_str(), nullptr);
  // A number too large for a double, such as "1e999", is refused here, but out has already been
  // written.
  return std::isfinite(out);
}

bool TryStrToInt64(StringView s, int64_t& out) {
  bool ok;
  std::string a = TrimmedAscii(s, ok);
  if (!ok) return false;
  size_t i = 0;
  bool neg = false;
  if (a[i] == '+' || a[i] == '-') { neg = a[i] == '-'; ++i; }
  if (i >= a.size()) return false;
  unsigned long long v = 0;
  if (a[i] == '$' || (a[i] == '0' && i + 1 < a.size() && (a[i + 1] == 'x' || a[i + 1] == 'X'))) {
    i += a[i] == '$' ? 1 : 2;
    if (i >= a.size()) return false;
    for (; i < a.size(); ++i) {
      int d;
      char c = a[i];
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return false;
      // A further hex digit needs the top four bits free, or the shift by 16 would lose them.
      if (v > (~0ULL >> 4)) return false;
      v = v * 16 + unsigned(d);
    }
  } else {
    for (; i < a.size(); ++i) {
      if (a[i] < '0' || a[i] > '9') return false;
      // The limit is a tenth of 2^63, so the next step cannot overflow the unsigned value; the
      // exact range is tested after the loop.
      if (v > 922337203685477580ULL) return false;
      v = v * 10 + unsigned(a[i] - '0');
    }
  }
  if (!neg && v > 9223372036854775807ULL) return false;
  if (neg && v > 9223372036854775808ULL) return false;
  // Negating in unsigned arithmetic also covers -9223372036854775808, whose magnitude does not fit
  // into int64_t.
  out = neg ? int64_t(0 - v) : int64_t(v);
  return true;
}

int64_t DayNumberFromDate(int64_t y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the year's end. For 1970-01-01 this gives y 1969, era 4, yoe 369, doy 306 and doe
  // 135080, and the result is 25569.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 25569;
}

void DateFromDayNumber(int64_t days, int& y, int& m, int& d) {
  int64_t z = days - 25569 + 719468;  // days since 0000-03-01
  // Division in C++ truncates toward zero; the shift for negative values makes it round down,
  // which keeps doe between 0 and 146096.
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  // The corrections take out the leap days before dividing by 365. Day 25569 gives doe 135080, yoe
  // 369, doy 306 and mp 10, which is 1 January 1970 again.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

String DateTimeToStrDefault(double dt) {
  double whole = std::floor(dt);
  // So -1.25 is day -1 at 06:00:00, not day -2 at 18:00:00.
  if (dt < 0) whole = std::ceil(dt);  // negative dates count the fraction away from zero
  double frac = std::fabs(dt - whole);
  int64_t ms = int64_t(std::llround(frac * 86400000.0));
  // A fraction that rounds up to a full day stays at 23:59:59, as the date part is already fixed.
  if (ms >= 86400000) ms = 86399999;
  char buf[64];
  std::string out;
  if (whole != 0) {
    int y, m, d;
    DateFromDayNumber(int64_t(whole), y, m, d);
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y);
    out = buf;
  }
  // A whole day prints without a time and day 0 prints only the time: 25569 gives "01.01.1970",
  // 25569.5 gives "01.01.1970 12:00:00" and 0.5 gives "12:00:00".
  if (ms != 0 || whole == 0) {
    int64_t s = ms / 1000;
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(s / 3600), int(s / 60 % 60), int(s % 60));
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return String(out.begin(), out.end());
}

}  // namespace stavix
