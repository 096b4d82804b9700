/*
 * Expands a format text in one pass from left to right: literal characters are copied, and a
 * directive is parsed into index, alignment, width and precision, takes its argument and yields a
 * piece that is padded and appended. The helpers before Format turn one number into text or check
 * the type of an argument. A mismatch or a missing argument throws EFormatError, so the caller
 * gets no partial text. FormatDirectives scans the same syntax more loosely and needs no
 * arguments.
 */
#include "core/Format.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include <algorithm>

namespace stavix {

namespace {

[[noreturn]] void Invalid(StringView fmt) {
  throw EFormatError("Format '" + ToUtf8(fmt) + "' invalid or incompatible with argument");
}
[[noreturn]] void NoArg(StringView fmt) { throw EFormatError("No argument for format '" + ToUtf8(fmt) + "'"); }

String Ascii(const std::string& s) { return String(s.begin(), s.end()); }

String GroupThousands(const String& digits, char16_t sep) {
  // digits: optional '-' then integer digits
  size_t start = (!digits.empty() && digits[0] == u'-') ? 1 : 0;
  String out = digits.substr(0, start);
  size_t n = digits.size() - start;
  for (size_t i = 0; i < n; ++i) {
    // A separator goes in front of a digit when the count of digits still to come, this one
    // included, is a multiple of three: 1234567 becomes 1,234,567. A zero separator switches
    // grouping off.
    if (i > 0 && (n - i) % 3 == 0 && sep) out.push_back(sep);
    out.push_back(digits[start + i]);
  }
  return out;
}

// Fixed notation with prec decimals; a value exactly halfway rounds away
// from zero, as the run-time library's formatter does (printf rounds such
// a tie to even). The exact decimal expansion of the double decides.
std::string RoundedFixed(double v, int prec) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  // With 1075 decimals every finite double is written exactly, as the smallest one is 2^-1074. The
  // longest text has a sign, 309 integer digits, the point and the decimals, 1386 characters, so
  // the buffer holds it.
  std::vector<char> buf(1500);
  int n = std::snprintf(buf.data(), buf.size(), "%.1075f", v);
  std::string s(buf.data(), size_t(std::min<int>(n, int(buf.size()) - 1)));
  const bool neg = !s.empty() && s[0] == '-';
  if (neg) s.erase(0, 1);
  const size_t dot = s.find('.');
  std::string digits = s.substr(0, dot) + s.substr(dot + 1, size_t(prec));
  // The expansion is exact, so the first dropped digit alone decides. 9.99 with one decimal gives
  // the digits 99 and drops a 9; the carry turns them into 00, a 1 is put in front, and the result
  // is 10.0.
  if (s[dot + 1 + size_t(prec)] >= '5') {
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0)
      digits.insert(0, "1");
    else
      ++digits[i - 1];
  }
  const size_t intLen = digits.size() - size_t(prec);
  std::string r = (neg ? "-" : "") + digits.substr(0, intLen);
  if (prec > 0) r += "." + digits.substr(intLen);
  return r;
}

String FixedText(double v, int prec, const FormatSettings& fs, bool thousands) {
  // Caps the precision, whereas ExpText and GeneralText fall back to 15 digits when it is above
  // 18.
  if (prec > 18) prec = 18;
  std::string s = RoundedFixed(v, prec);
  if (!std::isfinite(v)) return Ascii(s);
  // A negative value that rounds to zero loses its sign: -0.001 with two decimals gives 0.00.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  auto dot = s.find('.');
  String ip = Ascii(dot == std::string::npos ? s : s.substr(0, dot));
  String fp = dot == std::string::npos ? String() : Ascii(s.substr(dot + 1));
  if (thousands) ip = GroupThousands(ip, fs.ThousandSeparator);
  return fp.empty() ? ip : ip + fs.DecimalSeparator + fp;
}

String ExpText(double v, int prec) {
  // Delphi form: d.ddd...E+ddd, precision = significant digits (default 15)
  if (prec <= 0 || prec > 18) prec = 15;
  char buf[128];
  // The precision counts significant digits but printf counts those after the point, hence one
  // less.
  std::snprintf(buf, sizeof buf, "%.*E", prec - 1, v);
  std::string s(buf);
  auto e = s.find('E');
  std::string mant = s.substr(0, e), ex = s.substr(e + 1);
  // printf writes at least two exponent digits; they are filled up to three, so E+02 becomes
  // E+002.
  char sign = ex[0];
  std::string digits = ex.substr(1);
  while (digits.size() < 3) digits = "0" + digits;
  return Ascii(mant + "E" + sign + digits);
}

String GeneralText(double v, int prec, const FormatSettings& fs) {
  if (prec <= 0 || prec > 18) prec = 15;
  String s = FloatToStrGeneral(v, prec);
  if (fs.DecimalSeparator != u'.')
    for (auto& c : s)
      if (c == u'.') c = fs.DecimalSeparator;
  return s;
}

double FloatArg(const Variant& a, StringView fmt) {
  if (a.Type() == VarType::Double || a.Type() == VarType::Date) return a.RawDouble();
  Invalid(fmt);
}

int64_t IntArg(const Variant& a, StringView fmt) {
  // A Boolean is refused even where it counts as ordinal.
  if (a.IsOrdinal() && a.Type() != VarType::Boolean) return a.RawInt();
  Invalid(fmt);
}

}  // namespace

String Format(StringView fmt, const FormatArgs& args, const FormatSettings& fs) {
  String out;
  out.reserve(fmt.size() + 16);
  size_t argIndex = 0;
  size_t i = 0;
  const size_t n = fmt.size();
  auto nextArg = [&]() -> const Variant& {
    if (argIndex >= args.size()) NoArg(fmt);
    return args[argIndex++];
  };
  while (i < n) {
    char16_t c = fmt[i];
    if (c != u'%') {
      out.push_back(c);
      ++i;
      continue;
    }
    ++i;
    if (i >= n) Invalid(fmt);
    if (fmt[i] == u'%') {
      out.push_back(u'%');
      ++i;
      continue;
    }
    // [index ":"] ["-"] [width] ["." prec] type
    auto readNumber = [&](int& value) -> bool {
      if (i < n && fmt[i] == u'*') {
        const Variant& a = nextArg();
        value = int(IntArg(a, fmt));
        ++i;
        return true;
      }
      bool any = false;
      value = 0;
      while (i < n && fmt[i] >= u'0' && fmt[i] <= u'9') {
        // The limit keeps the value at 999999 or below: further digits are consumed but cannot
        // overflow the int.
        if (value < 100000) value = value * 10 + (fmt[i] - u'0');
        ++i;
        any = true;
      }
      return any;
    };
    // An index is digits followed by ":" ("*" takes no argument here).
    size_t j = i;
    size_t index = 0;
    while (j < n && fmt[j] >= u'0' && fmt[j] <= u'9') {
      if (index < 100000) index = index * 10 + size_t(fmt[j] - u'0');
      ++j;
    }
    if (j > i && j < n && fmt[j] == u':') {
      // The index moves the running position itself: after %1:s a plain %s takes argument 2,
      // counted from zero.
      argIndex = index;
      i = j + 1;
    }
    bool left = false;
    if (i < n && fmt[i] == u'-') {
      left = true;
      ++i;
    }
    // A precision of -1 means none was given, which lets each type choose its own default.
    int width = 0, prec = -1;
    readNumber(width);
    if (i < n && fmt[i] == u'.') {
      ++i;
      int p = 0;
      // A point without digits leaves p at 0, so %.f prints no decimals and %.s prints nothing.
      readNumber(p);
      prec = p;
    }
    if (i >= n) Invalid(fmt);
    char16_t t = LowCaseAscii(fmt[i]);
    ++i;
    String piece;
    switch (t) {
      case u'd': {
        int64_t v = IntArg(nextArg(), fmt);
        // Negating after the cast to unsigned also gives the right magnitude for the lowest int64
        // value, whose signed negation would overflow.
        std::string s = std::to_string(v < 0 ? -(unsigned long long)v : (unsigned long long)v);
        // Precision is a minimum count of digits and the sign comes on top: -5 with %.3d gives
        // -005.
        if (prec > 0 && int(s.size()) < prec) s = std::string(size_t(prec) - s.size(), '0') + s;
        if (v < 0) s = "-" + s;
        piece = Ascii(s);
        break;
      }
      case u'u': {
        int64_t v = IntArg(nextArg(), fmt);
        std::string s = std::to_string(uint64_t(v < 0 ? uint32_t(v) : uint64_t(v)));
        if (prec > 0 && int(s.size()) < prec) s = std::string(size_t(prec) - s.size(), '0') + s;
        piece = Ascii(s);
        break;
      }
      case u'x': {
        int64_t v = IntArg(nextArg(), fmt);
        char buf[32];
        // A negative value that fits 32 bits is shown in that width, so -1 gives FFFFFFFF; a lower
        // one takes all 16 digits.
        std::snprintf(buf, sizeof buf, "%llX", (unsigned long long)(v < 0 && v >= INT32_MIN ? uint32_t(v) : uint64_t(v)));
        std::string s(buf);
        if (prec > 0 && int(s.size()) < prec) s = std::string(size_t(prec) - s.size(), '0') + s;
        piece = Ascii(s);
        break;
      }
      case u'e': piece = ExpText(FloatArg(nextArg(), fmt), prec < 0 ? 15 : prec); break;
      case u'f': piece = FixedText(FloatArg(nextArg(), fmt), prec < 0 ? 2 : prec, fs, false); break;
      case u'g': piece = GeneralText(FloatArg(nextArg(), fmt), prec < 0 ? 15 : prec, fs); break;
      case u'n': piece = FixedText(FloatArg(nextArg(), fmt), prec < 0 ? 2 : prec, fs, true); break;
      case u'm': piece = FixedText(FloatArg(nextArg(), fmt), prec < 0 ? 2 : prec, fs, true) + fs.CurrencyString; break;
      case u's': {
        const Variant& a = nextArg();
        if (!a.IsString()) Invalid(fmt);
        piece = a.RawString();
        // For text the precision is a maximum length: %.3s of abcdef gives abc.
        if (prec >= 0 && size_t(prec) < piece.size()) piece.resize(size_t(prec));
        break;
      }
      default:
        Invalid(fmt);
    }
    // Width is a minimum and never cuts a piece. The comparison is done in int so that a negative
    // width taken from an argument adds no padding.
    if (int(piece.size()) < width) {
      String pad(size_t(width) - piece.size(), u' ');
      piece = left ? piece + pad : pad + piece;
    }
    out += piece;
  }
  return out;
}

std::vector<String> FormatDirectives(StringView fmt) {
  std::vector<String> out;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != u'%') continue;
    size_t j = i + 1;
    if (j < fmt.size() && fmt[j] == u'%') {
      i = j;
      continue;
    }
    while (j < fmt.size() && (fmt[j] == u'-' || fmt[j] == u'.' || fmt[j] == u':' || fmt[j] == u'*' ||
                              (fmt[j] >= u'0' && fmt[j] <= u'9')))
      ++j;
    if (j < fmt.size()) {
      char16_t t = LowCaseAscii(fmt[j]);
      if (t == u'd' || t == u'u' || t == u'x' || t == u'e' || t == u'f' || t == u'g' || t == u'n' ||
          t == u'm' || t == u's') {
        // Keeps everything after the percent sign, so %-8.4f is stored as -8.4f. An unknown type
        // letter adds nothing, and the scan goes on right behind its percent sign instead of
        // throwing.
        out.push_back(String(fmt.substr(i + 1, j - i)));
        i = j;
      }
    }
  }
  return out;
}

}  // namespace stavix
