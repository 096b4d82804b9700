// Number formatting and parsing: numbers are written with a point (or the
// separator of the given settings) and read with a point or a comma.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

#include "core/Ext_Str.h"
#include "core/Format.h"
#include "core/Variant.h"

namespace stavix::Ext_Str {

const TLocaleSettings& DefaultLocaleSettings() {
  // Built on the first call, once even when several threads arrive together, then shared by all
  // callers. The reference stays valid for the rest of the program.
  static const TLocaleSettings settings = [] {
    TLocaleSettings s;
    InitDateOrder(s);
    return s;
  }();
  return settings;
}

// ---------------------------------------------------------------- decimal digits

namespace {

// A value as decimal digits: value = 0.d1d2d3... * 10^exp (no trailing zeros).
struct DecDigits {
  // The sign is kept apart; digits and exp describe the magnitude.
  bool neg = false;
  // Empty means zero.
  std::string digits;
  // Place of the point relative to the first digit: 12.5 is "125" with exp 2, 0.05 is "5" with exp
  // -1.
  int exp = 0;
};

// Rounds to precision significant digits and strips trailing zeros: 1234.5 at precision 3 gives
// "123" with exp 4. Precision must be at least 1 and v finite, because the exponent is found by
// its "e"; the callers deal with infinities and NaN first.
DecDigits ToDigits(double v, int precision) {
  DecDigits d;
  // Negative zero loses its sign here.
  d.neg = std::signbit(v) && v != 0;
  if (v == 0) return d;
  // to_chars writes what printf's "%.*e" writes, without its format parsing
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, precision - 1);
  std::string s = ec == std::errc() ? std::string(buf, end) : std::string();
  if (s.empty()) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));
    s = buf;
  }
  size_t e = s.find('e');
  for (size_t i = 0; i < e; ++i)
    if (s[i] != '.') d.digits.push_back(s[i]);
  // The text has one digit before the point, DecDigits has none, hence the added 1.
  d.exp = std::atoi(s.c_str() + e + 1) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.exp = 0;
  return d;
}

// Rounds the digits half away from zero so that `decimals` digits follow the point.
void RoundDigits(DecDigits& d, int decimals) {
  // The number of leading digits that stay. "12345" with exp 2 is 12.345; for 2 decimals keep is
  // 4, the fifth digit 5 rounds up and "1235" remains.
  int keep = d.exp + decimals;
  // Below zero even the first digit lies beyond the rounding place, as with 0.004 at 1 decimal, so
  // the value becomes zero. At exactly zero the first digit can still round up: 0.6 at 0 decimals
  // becomes 1.
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  if (size_t(keep) >= d.digits.size()) return;
  bool up = d.digits[size_t(keep)] >= '5';
  d.digits.resize(size_t(keep));
  if (up) {
    // Carries through nines: 9.96 at 1 decimal keeps "99", which turns to "00", gets a "1" in
    // front and a higher exp, and so reads 10.
    int i = keep - 1;
    while (i >= 0 && d.digits[size_t(i)] == '9') {
      d.digits[size_t(i)] = '0';
      --i;
    }
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exp;
    } else {
      ++d.digits[size_t(i)];
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.exp = 0;
}

String ExponentText(int exp, bool plusSign, int minDigits) {
  // minDigits pads the number alone, not the sign: 5 with minDigits 4 gives "0005", and with 0
  // nothing is padded.
  std::string s = exp < 0 ? "-" : (plusSign ? "+" : "");
  std::string n = std::to_string(std::abs(exp));
  while (int(n.size()) < minDigits) n.insert(n.begin(), '0');
  s += n;
  return FromUtf8(s);
}

String SpecialText(double v) {
  if (std::isnan(v)) return u"NAN";
  return v > 0 ? u"INF" : u"-INF";
}

// Scientific form "d.ddddE+x" with `precision` digits in the mantissa.
String ExponentForm(double v, int precision, int expDigits, char16_t sep) {
  if (!std::isfinite(v)) return SpecialText(v);
  DecDigits d = ToDigits(v, precision);
  String r = d.neg ? u"-" : u"";
  std::string digits = d.digits.empty() ? "0" : d.digits;
  // ToDigits dropped the trailing zeros, and this form shows them again: 1.5 at precision 15 has a
  // mantissa of 15 digits.
  digits.resize(size_t(precision), '0');
  r += char16_t(digits[0]);
  r += sep;
  for (size_t i = 1; i < digits.size(); ++i) r += char16_t(digits[i]);
  // One digit stands before the separator, so the shown exponent is exp - 1. Zero needs its own
  // case, as its exp of 0 would show as -1.
  r += u"E" + ExponentText(d.digits.empty() ? 0 : d.exp - 1, true, expDigits);
  return r;
}

// Fixed-point form with `decimals` decimals of the value taken to `precision`
// significant digits; values with more integer digits than that go to the
// scientific form. Thousands separator when `thousands` is not 0.
String FixedForm(double v, int precision, int decimals, char16_t sep, char16_t thousands = 0) {
  if (!std::isfinite(v)) return SpecialText(v);
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;
  DecDigits d = ToDigits(v, precision);
  // Beyond this the last integer digits would be invented zeros. At precision 15, 1E14 is still
  // written out and 1E15 goes to the scientific form.
  if (d.exp > precision) return ExponentForm(v, precision, 0, sep);
  RoundDigits(d, decimals);
  String intPart, decPart;
  // Places past the last stored digit are zeros: "1" with exp 3 gives "100".
  for (int i = 0; i < d.exp; ++i) intPart += char16_t(size_t(i) < d.digits.size() ? d.digits[size_t(i)] : '0');
  if (intPart.empty()) intPart = u"0";
  for (int i = 0; i < decimals; ++i) {
    // A negative index is a zero between the point and the first digit: 0.05 has exp -1, so the
    // first decimal is 0 and the second 5.
    int idx = d.exp + i;
    decPart += char16_t(idx >= 0 && size_t(idx) < d.digits.size() ? d.digits[size_t(idx)] : '0');
  }
  if (thousands) {
    String grouped;
    for (size_t i = 0; i < intPart.size(); ++i) {
      // Counting the digits still to come puts the groups right from the end: "1234567" is split
      // before 234 and before 567.
      if (i > 0 && (intPart.size() - i) % 3 == 0) grouped += thousands;
      grouped += intPart[i];
    }
    intPart = grouped;
  }
  // The sign is dropped when rounding left no digits, so -0.001 with 2 decimals is "0.00" and not
  // "-0.00".
  String r = (d.neg && !d.digits.empty()) ? u"-" : u"";
  r += intPart;
  if (decimals > 0) r += sep + decPart;
  return r;
}

// General form with `precision` significant digits: fixed unless the
// exponent lies outside -4 .. precision, then scientific without "+".
String GeneralForm(double v, int precision, int expDigits, char16_t sep) {
  if (!std::isfinite(v)) return SpecialText(v);
  DecDigits d = ToDigits(v, precision);
  if (d.digits.empty()) return u"0";
  String r = d.neg ? u"-" : u"";
  // exp is one above the scientific exponent. 0.0001 has exp -3 and is written out; 0.00001 has
  // exp -4 and becomes "1E-5".
  if (d.exp > precision || d.exp < -3) {
    r += char16_t(d.digits[0]);
    if (d.digits.size() > 1) {
      r += sep;
      for (size_t i = 1; i < d.digits.size(); ++i) r += char16_t(d.digits[i]);
    }
    r += u"E" + ExponentText(d.exp - 1, false, expDigits);
    return r;
  }
  if (d.exp <= 0) {
    r += u"0";
    r += sep;
    // Zeros between the point and the first digit: none for 0.5, one for 0.05.
    r += String(size_t(-d.exp), u'0');
    for (char c : d.digits) r += char16_t(c);
    return r;
  }
  for (int i = 0; i < d.exp; ++i) r += char16_t(size_t(i) < d.digits.size() ? d.digits[size_t(i)] : '0');
  if (d.digits.size() > size_t(d.exp)) {
    r += sep;
    for (size_t i = size_t(d.exp); i < d.digits.size(); ++i) r += char16_t(d.digits[i]);
  }
  return r;
}

// The locale-free number syntax: optional sign, digits with one optional
// decimal separator (at least one digit), optional exponent.
bool ParseNumber(StringView s, char16_t sep, double& out) {
  // The text must match from first to last character, blanks included, so callers that allow
  // blanks trim first. An ASCII copy with "." as separator is built for strtod. out is set only on
  // success.
  if (s.empty()) return false;
  std::string a;
  size_t i = 0;
  if (s[i] == u'+' || s[i] == u'-') a.push_back(char(s[i++]));
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c >= u'0' && c <= u'9') {
      a.push_back(char(c));
      digits = true;
    } else if (c == sep && !point) {
      a.push_back('.');
      point = true;
    } else {
      break;
    }
  }
  // Turns away a lone sign or separator, while ".5" and "5." pass.
  if (!digits) return false;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    a.push_back('e');
    ++i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) a.push_back(char(s[i++]));
    bool expDigits = false;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
      a.push_back(char(s[i]));
      expDigits = true;
    }
    if (!expDigits) return false;
  }
  if (i != s.size()) return false;
  errno = 0;
  // strtod expects the decimal point of the C numeric locale, so the "." in the copy needs that
  // locale to use a point, as the default one does.
  double v = std::strtod(a.c_str(), nullptr);
  // A number too large for a double is refused; one too small passes as zero or a tiny value.
  if (errno == ERANGE && std::isinf(v)) return false;
  out = v;
  return true;
}

bool NearlyEqual(double a, double b) {
  // Relative to the smaller magnitude but at least 1E-12: about 1E-6 is allowed around 1000000,
  // and 1E-12 around 0.5.
  double tol = std::max(std::min(std::fabs(a), std::fabs(b)) * 1E-12, 1E-12);
  return std::fabs(a - b) <= tol;
}

bool IsNumberChar(char16_t c) {
  // Lets through the qualifiers "<" and ">" as well as signs and exponents. This is a filter on
  // characters only; "1-2" passes it and is no number.
  return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'<' || c == u'>' || c == u'.' || c == u',' ||
         c == u'e' || c == u'E';
}

bool AllNumberChars(StringView s) {
  if (s.empty()) return false;
  for (char16_t c : s)
    if (!IsNumberChar(c)) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- writing

String FloatToDotStr(double value) { return GeneralForm(value, 15, 0, u'.'); }
// At most 15 significant digits, without trailing zeros; very large and very small values come out
// with an exponent.
String FloatToLocalStr(double value, const TLocaleSettings& ls) {
  return GeneralForm(value, 15, 0, ls.DecimalSeparator);
}
// Rounding starts from 15 significant digits, so 1.005 with 2 decimals gives "1.01" although the
// binary value lies slightly below 1.005.
String FloatToDotStrFixed(int decimals, double value) { return FixedForm(value, 15, decimals, u'.'); }
String FloatToLocalStrFixed(int decimals, double value, const TLocaleSettings& ls) {
  return FixedForm(value, 15, decimals, ls.DecimalSeparator);
}

String FloatToDotStrGeneral(double value) {
  TLocaleSettings dot;
  // GeneralForm may answer with an exponent, which is then written out: 0.00001 first reads
  // "1E-0005" and ends as "0.00001". From 1E18 upwards the exponent stays.
  return ExpandExponent(GeneralForm(value, 12, 4, u'.'), dot);
}

String FloatToLocalStrGeneral(double value, const TLocaleSettings& ls) {
  return DotToDecimalSeparator(FloatToDotStrGeneral(value), ls);
}

static String TrimmedExponentForm(double value, char16_t sep) {
  String s = ExponentForm(value, 15, 0, sep);
  size_t e = s.find(u'E');
  // "INF" and "NAN" contain no "E" and go out as they are.
  if (e == String::npos) return s;
  String mant = s.substr(0, e);
  while (!mant.empty() && mant.back() == u'0') mant.pop_back();
  // One decimal is kept after the separator: 2 gives "2.0E+0" and 1.5 gives "1.5E+0".
  if (!mant.empty() && mant.back() == sep) mant += u'0';
  return mant + s.substr(e);
}

String FloatToDotStrExponent(double value) { return TrimmedExponentForm(value, u'.'); }
String FloatToLocalStrExponent(double value, const TLocaleSettings& ls) {
  return TrimmedExponentForm(value, ls.DecimalSeparator);
}

String FloatToThousandsStr(int decimals, double value, const TLocaleSettings& ls) {
  // With 20 digits, longer integer parts are still written out, but the binary value shows
  // through: 1.005 with 2 decimals gives "1.00" here and "1.01" in FloatToLocalStrFixed.
  return FixedForm(value, 20, decimals, ls.DecimalSeparator, ls.ThousandSeparator);
}

String ExpandExponent(StringView text, const TLocaleSettings& ls) {
  if (text.find(u'E') == StringView::npos && text.find(u'e') == StringView::npos) return String(text);
  // Lets the text use either a point or the local separator.
  String local = ReplaceChar(text, u'.', ls.DecimalSeparator);
  double v;
  // Text that holds an "E" but is no number comes back unchanged.
  if (!ParseNumber(Trim(local), ls.DecimalSeparator, v)) return String(text);
  if (std::fabs(v) >= 1E18) return String(text);  // too large for the fixed form
  // The result has a point whatever separator ls holds. Eighteen decimals are the limit of
  // FixedForm, so 1E-20 ends as "0".
  String r = FixedForm(v, 18, 18, u'.');
  if (r.find(u'.') != String::npos) {
    while (!r.empty() && r.back() == u'0') r.pop_back();
    if (!r.empty() && r.back() == u'.') r.pop_back();
  }
  if (r == u"-0") r = u"0";
  return r;
}

String DotToDecimalSeparator(StringView text, const TLocaleSettings& ls) {
  return ReplaceChar(text, u'.', ls.DecimalSeparator);
}

String DecimalSeparatorToDot(StringView text, const TLocaleSettings& ls) {
  return ReplaceChar(text, ls.DecimalSeparator, u'.');
}

String IntToStrZeroPad(int64_t value, int width) {
  String digits = IntToStr(value < 0 ? -value : value);
  // The width counts digits only and the sign comes on top: -5 with width 3 gives "-005".
  if (width > 0 && digits.size() < size_t(width)) digits.insert(0, size_t(width) - digits.size(), u'0');
  return value < 0 ? u"-" + digits : digits;
}

String BoolToDigit(bool value) { return value ? u"1" : u"0"; }

String FormatByteSize(bool shortNames, int64_t count, const TLocaleSettings& ls) {
  static const char16_t* shortUnits[] = {u"B", u"KB", u"MB", u"GB", u"TB", u"PB", u"EB", u"ZB", u"YB"};
  static const char16_t* longUnits[] = {u"Byte",     u"KiloByte", u"MegaByte",  u"GigaByte", u"TeraByte",
                                        u"PetaByte", u"ExaByte",  u"ZettaByte", u"YottaByte"};
  // The loop stops at the first power of 1024 above count, and the unit is the one below it. 1536
  // stops at i = 2 and gives 1536 / 1024, "1.5 KB".
  int i = 1;
  while (i <= 8 && !(std::ldexp(1.0, 10 * i) > double(count))) ++i;
  double v = double(count) / std::ldexp(1.0, 10 * (i - 1));
  // Rounds to two decimals; GeneralForm then leaves out trailing zeros, so 2048 reads "2 KB".
  v = std::nearbyint(v * 100) / 100;
  return GeneralForm(v, 15, 0, ls.DecimalSeparator) + u" " + (shortNames ? shortUnits : longUnits)[i - 1];
}

// ---------------------------------------------------------------- reading

double TextToFloat(StringView text) {
  // Unreadable text gives 0, the same as a real zero. Callers that must tell them apart use
  // TextToFloatCheck.
  bool ok;
  return TextToFloatCheck(text, ok);
}

double TextToFloatCheck(StringView text, bool& success) {
  double v = 0;
  // Comma and point both count as decimal separator and grouping is not understood: "1.234,5" ends
  // up with two points and fails.
  success = ParseNumber(Trim(ReplaceChar(text, u',', u'.')), u'.', v);
  return success ? v : 0;
}

bool IsNumericText(StringView text) {
  bool ok;
  TextToFloatCheck(text, ok);
  return ok;
}

bool IsFloatText(StringView text, const TLocaleSettings& ls) {
  double v;
  // Accepts only the separator of ls, unlike IsNumericText: with a comma set there, "1.5" is
  // refused.
  return ParseNumber(Trim(text), ls.DecimalSeparator, v);
}

double StrToFloatStrict(StringView text) {
  double v;
  // No trimming and no comma here, so " 1.5" and "1,5" both throw.
  if (!ParseNumber(text, u'.', v))
    throw EConvertError(Format(u"'%s' is not a valid floating point value", {String(text)}));
  return v;
}

// Reads leading spaces, a sign and then decimal digits, or hexadecimal ones after "$" or "0x".
// Anything behind the digits, even a blank, fails. value is set only on success.
bool TryTextToInt(StringView text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) neg = text[i++] == u'-';
  int base = 10;
  if (i < text.size() && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    int d;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (base == 16 && c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    else if (base == 16 && c >= u'a' && c <= u'f')
      d = c - u'a' + 10;
    else
      return false;
    v = v * base + d;
    // Checking after each digit keeps v far from overflowing 64 bits. The decimal limit is one
    // above the largest int32 so that "-2147483648" can pass; without the minus it fails at the
    // range check below.
    if (v > (base == 16 ? 0xFFFFFFFFLL : 0x80000000LL)) return false;
  }
  if (base == 16) {
    // Hexadecimal text is a 32-bit pattern, so "$FFFFFFFF" gives -1.
    int32_t r = int32_t(uint32_t(v));
    value = neg ? int32_t(-int64_t(r)) : r;
    return true;
  }
  if (neg) v = -v;
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) return false;
  value = int32_t(v);
  return true;
}

int32_t TextToInt(StringView text) {
  int32_t v;
  // Unreadable or out-of-range text gives 0; ParseDisplayUnit relies on this for specs that start
  // with a letter.
  return TryTextToInt(text, v) ? v : 0;
}

bool IsIntText(StringView text) {
  int32_t v;
  return TryTextToInt(text, v);
}

int32_t HexToInt(StringView text) {
  // The "$" is optional: "$1F" and "1F" both give 31. Lower-case letters are not accepted and give
  // 0, and so does an empty text.
  if (!text.empty() && text[0] == u'$') text.remove_prefix(1);
  uint32_t v = 0;
  for (char16_t c : text) {
    int d;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    else
      return 0;  // no hexadecimal text
    // Only the last eight digits count, as higher ones are shifted out.
    v = (v << 4) | uint32_t(d);
  }
  return int32_t(v);
}

// Counts characters on either side of the first point, so a sign counts as well: "-12.50" gives 3
// and 2.
void CountDigits(StringView text, int& before, int& after) {
  size_t p = text.find(u'.');
  if (p == StringView::npos) {
    before = int(text.size());
    after = 0;
  } else {
    before = int(p);
    after = int(text.size() - p - 1);
  }
}

// Trailing zeros do not count: "1.2500" gives 2 and "3.00" gives 0.
int CountSignificantDecimals(StringView text) {
  size_t p = text.find(u'.');
  if (p == StringView::npos) return 0;
  StringView dec = text.substr(p + 1);
  while (!dec.empty() && dec.back() == u'0') dec.remove_suffix(1);
  return int(dec.size());
}

// ---------------------------------------------------------------- comparing

bool SameNumericText(StringView text1, StringView text2) { return NearlyEqual(TextToFloat(text1), TextToFloat(text2)); }

bool SameNumberStrict(StringView text1, StringView text2) {
  // Unlike SameNumericText, which reads unreadable text as 0, this treats an empty text as equal
  // only to another empty one, and text that is no number as equal to nothing.
  if (text1.empty() && text2.empty()) return true;
  if (text1.empty() || text2.empty()) return false;
  double a, b;
  if (!ParseNumber(text1, u'.', a) || !ParseNumber(text2, u'.', b)) return false;
  return NearlyEqual(a, b);
}

// Text that is no number reads as 0 and therefore equals a value of 0.
bool NumberTextEquals(StringView text, double value) { return NearlyEqual(TextToFloat(text), value); }

bool IsMissingValueCode(StringView text) {
  bool ok;
  double v = TextToFloatCheck(text, ok);
  if (!ok) return false;
  // Compared as numbers within the tolerance, so "-99", "-99.0" and "-99,0" all match.
  for (double code : {-66.0, -77.0, -88.0, -99.0, -999.0})
    if (NearlyEqual(v, code)) return true;
  return false;
}

bool CompareNumberTexts(StringView text1, StringView text2, StringView op) {
  bool ok1, ok2;
  double a = TextToFloatCheck(text1, ok1), b = TextToFloatCheck(text2, ok2);
  if (!ok1 || !ok2) return false;
  // Equality is settled first and all operators use it: two values within the tolerance satisfy
  // ">=" and "<=" but neither ">" nor "<". Text that is no number makes every comparison false,
  // "<>" included.
  bool eq = NearlyEqual(a, b);
  if (op == u">=") return eq || a > b;
  if (op == u"<=") return eq || a < b;
  if (op == u"<>") return !eq;
  if (op == u">") return !eq && a > b;
  if (op == u"<") return !eq && a < b;
  if (op == u"=") return eq;
  return false;
}

bool EvaluateComparison(StringView expression, StringView name, double value) {
  // The two-character operators must come first. Otherwise "x>=5" would be split at "=", leaving
  // "x>" as the name.
  for (StringView op : {StringView(u">="), StringView(u"<="), StringView(u"="), StringView(u">"), StringView(u"<")}) {
    size_t p = expression.find(op);
    if (p == StringView::npos) continue;
    // The expression must be about the given name; one about another name is false, not an error.
    if (!SameText(Trim(expression.substr(0, p)), name)) return false;
    bool ok;
    double n = TextToFloatCheck(expression.substr(p + op.size()), ok);
    if (!ok) return false;
    // These comparisons are exact, without the tolerance CompareNumberTexts uses.
    if (op == u">=") return value >= n;
    if (op == u"<=") return value <= n;
    if (op == u"=") return value == n;
    if (op == u">") return value > n;
    return value < n;
  }
  return false;
}

bool AllCharsInSet(StringView text, const char16_t* chars, int highIndex) {
  if (text.empty()) return false;
  for (char16_t c : text)
    if (!CharInSet(c, chars, highIndex)) return false;
  return true;
}

// ---------------------------------------------------------------- display formats

void ParseDisplayUnit(StringView spec, int& digits, int& decimals, double& factor, int& flags) {
  // Defaults first, so an empty spec means no scaling and no flags. "+2.3*0.001a" gives digits 2,
  // decimals 3, factor 0.001 and the flags for plus sign and base value.
  digits = 0;
  decimals = 0;
  factor = 1;
  flags = 0;
  if (spec.empty()) return;
  String s(spec);
  auto takeBaseFlag = [&] {
    if (!s.empty() && (s.back() == u'a' || s.back() == u'A')) {
      flags |= kDUFromBase;
      s.pop_back();
    }
  };
  takeBaseFlag();  // the letter may also follow the factor ("+2.3*0.001a")
  // The factor is cut off before the point is looked for, as it usually holds a point of its own.
  size_t star = s.rfind(u'*');
  if (star != String::npos) {
    factor = TextToFloat(StringView(s).substr(star + 1));
    s.resize(star);
  }
  // Catches the letter in front of the factor, as in "2.3a*0.001".
  takeBaseFlag();
  size_t dot = s.find(u'.');
  if (dot != String::npos) {
    // TextToInt accepts the leading "+". After a letter, as in "p2.3", digits reads as 0 while
    // decimals is still 3.
    digits = TextToInt(StringView(s).substr(0, dot));
    decimals = TextToInt(StringView(s).substr(dot + 1));
    if (!s.empty() && s[0] == u'+') flags |= kDUPlusSign;
  }
  if (!s.empty() && (s[0] == u'd' || s[0] == u'D')) flags |= kDUUnformatted;
  if (!s.empty() && (s[0] == u'p' || s[0] == u'P')) flags |= kDUAbsolute;
  if (ContainsText(u"grd", s)) flags |= kDUAngle;
}

void ParseDisplayUnitDecimals(StringView spec, int& decimals, int& flags, double& factor) {
  int digits;
  ParseDisplayUnit(spec, digits, decimals, factor, flags);
}

String FormatWithDisplayUnit(StringView text, StringView spec, double baseValue, const TLocaleSettings& ls) {
  // Two decimals apply only when there is no spec; ParseDisplayUnit overwrites them otherwise.
  int digits = 0, decimals = 2, flags = 0;
  double factor = 1;
  if (!spec.empty()) ParseDisplayUnit(spec, digits, decimals, factor, flags);
  return FormatNumberText(text, decimals, flags, factor, baseValue, ls);
}

String FormatNumberText(StringView text, int decimals, int flags, double factor, double baseValue,
                        const TLocaleSettings& ls) {
  // Empty text or text with other characters is returned as it came, without any formatting.
  if (!AllNumberChars(text)) return String(text);
  if (flags & kDUAngle) {
    double v = TextToFloat(text);
    if (flags & kDUAbsolute) v = std::fabs(v);
    if (!std::isfinite(v)) return u"GRD Convert Error";
    // Minutes and seconds come from the magnitude, so the sign appears on the degrees alone.
    // 12.5125 leaves 0.5125 * 60 = 30.75 minutes, and 0.75 * 60 = 45 seconds.
    double a = std::fabs(v);
    double deg = std::trunc(v);
    double minutesAll = (a - std::trunc(a)) * 60;
    double minutes = std::trunc(minutesAll);
    double seconds = (minutesAll - minutes) * 60;
    String r = FixedForm(deg, 15, 0, u'.') + u"\u00B0" + FixedForm(minutes, 15, 0, u'.') + u"'" +
               FloatToDotStrFixed(decimals, seconds) + u"\"";
    return DotToDecimalSeparator(r, ls);
  }
  String cur(text);
  // Each step writes rounded text that the next one reads, so the order matters. Text "1", base
  // 1.26, factor 10 and 1 decimal: 0.26 becomes "0.3", and times 10 gives "3.0".
  if (flags & kDUFromBase) cur = FloatToDotStrFixed(decimals, baseValue - TextToFloat(cur));
  if (factor != 1) cur = FloatToDotStrFixed(decimals, factor * TextToFloat(cur));
  if (flags & kDUAbsolute) cur = FloatToDotStrFixed(decimals, std::fabs(TextToFloat(cur)));
  // A number in exponent form, or one flagged as unformatted, skips the final formatting and only
  // has its separator changed.
  if (cur.find(u'E') == String::npos && cur.find(u'e') == String::npos && !(flags & kDUUnformatted))
    cur = FormatQualifiedNumber(cur, decimals, (flags & kDUPlusSign) != 0);
  return DotToDecimalSeparator(cur, ls);
}

String FormatDecimals(StringView text, int decimals, const TLocaleSettings& ls) {
  // Flags 0 and factor 1 switch off all steps but the last, so a leading "<" or ">" is kept.
  return FormatNumberText(text, decimals, 0, 1, 0, ls);
}

String FormatQualifiedNumber(StringView text, int decimals, bool plus) {
  if (text.empty()) return String();
  String qualifier;
  StringView rest = text;
  // The qualifier is set aside for parsing and put back afterwards: "<0,5" with 2 decimals gives
  // "<0.50", or "+<0.50" with plus.
  if (rest[0] == u'<' || rest[0] == u'>') {
    qualifier = String(1, rest[0]);
    rest.remove_prefix(1);
  }
  double v;
  // Text such as "1-2" passes the character filter in FormatNumberText but is no number; it comes
  // back unchanged.
  try {
    v = StrToFloatStrict(ReplaceChar(rest, u',', u'.'));
  } catch (const EConvertError&) {
    return String(text);
  }
  String num = FloatToDotStrFixed(decimals, v);
  // Zero counts as positive and gets the plus sign.
  if (!plus || v < 0) return qualifier + num;
  return u"+" + qualifier + num;
}

String RemoveTrailingDecimalZeros(StringView text, char16_t separator) {
  char16_t sep = separator;
  // A blank means that the separator is to be found: a point that occurs exactly once, otherwise a
  // comma that does. "1,234.50" therefore becomes "1,234.5".
  if (sep == u' ') {
    if (CountChar(text, u'.') == 1)
      sep = u'.';
    else if (CountChar(text, u',') == 1)
      sep = u',';
    else
      return String(text);
  } else if (CountChar(text, sep) != 1) {
    return String(text);
  }
  size_t p = text.find(sep);
  StringView intPart = text.substr(0, p), dec = text.substr(p + 1);
  StringView expPart;
  // The exponent is set aside so that its zeros are not trimmed: "1.500E+10" gives "1.5E+10".
  size_t e = dec.find_first_of(u"Ee");
  if (e != StringView::npos) {
    expPart = dec.substr(e);
    dec = dec.substr(0, e);
  }
  while (!dec.empty() && dec.back() == u'0') dec.remove_suffix(1);
  String r(intPart);
  // The separator goes together with the last decimal, so "2.00" becomes "2".
  if (!dec.empty()) r += sep + String(dec);
  r += expPart;
  return r;
}

String ApplyCutDec(StringView text, StringView format, const TLocaleSettings& ls) {
  if (!SameText(format, u"CUTDEC") || !AllNumberChars(text) || CountChar(text, u'.') > 1) return String(text);
  // The trimmed number still has its own separator, and a point is then changed to the local one:
  // with a comma set, "1.50" gives "1,5".
  return DotToDecimalSeparator(RemoveTrailingDecimalZeros(text, u' '), ls);
}

String ApplyNumberFormat(StringView text, StringView format, double baseValue, const TLocaleSettings& ls) {
  if (format.empty()) return String(text);
  String r = ApplyCutDec(text, format, ls);
  // A format made up only of digits, "+", "." and "," is a display unit spec. Any other goes to
  // ApplyCutDec, which changes the text for "CUTDEC" alone, so a spec with a factor or letters
  // leaves it as it is.
  bool plainFormat = true;
  for (char16_t c : format)
    if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'.' || c == u',')) plainFormat = false;
  if (plainFormat) return FormatWithDisplayUnit(text, format, baseValue, ls);
  return r;
}

}  // namespace stavix::Ext_Str
