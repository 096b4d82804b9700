// Units of measurement, object-type codes, Munsell colour codes, key layouts,
// time keys and the reversible encodings of stored passwords and link
// parameters.
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"

namespace stavix::Ext_Str {

namespace {

// The position of a name is its unit code, so this list and the Unit enumeration must keep the
// same order and length. A new unit belongs at the same place in both.
const char16_t* const kUnitNames[kUnitCount] = {u"m",     u"ft",  u"cm",    u"in",  u"mm",     u"kPa",  u"ksf",
                                                u"Nmm/deg", u"in*lb/deg", u"m3", u"in3", u"kN/m3", u"pcf", u"ml",
                                                u"ft3",   u"g/cm", u"g/in", u"cm3", u"Mg/m3", u"lb/ft3", u"MPa"};

enum Unit { M, FT, CM, IN, MM, KPA, KSF, NMMDEG, INLBDEG, M3, IN3, KNM3, PCF, ML, FT3, GCM, GIN, CM3, MGM3, LBFT3, MPA };

// Compares exactly, letter case included. Only when no name fits is one trailing dot dropped and
// the search repeated, so "ft." gives the code of "ft" while "ft.." gives -1.
int UnitCode(StringView name) {
  for (int i = 0; i < kUnitCount; ++i)
    if (name == kUnitNames[i]) return i;
  if (!name.empty() && name.back() == u'.') {
    name.remove_suffix(1);
    for (int i = 0; i < kUnitCount; ++i)
      if (name == kUnitNames[i]) return i;
  }
  return -1;
}

// Converts a value from one unit to another by the factor table; false when
// the pair has no entry.
bool ConvertForward(int from, int to, double& v) {
  auto metricLength = [](int u, double x, double& meters) {
    switch (u) {
      case M: meters = x; return true;
      case CM: meters = x / 100; return true;
      case MM: meters = x / 1000; return true;
      default: return false;
    }
  };
  double m;
  if ((to == FT || to == IN) && metricLength(from, v, m)) {
    // Lengths go through metres: 2.54 cm becomes 0.0254 m, and 0.0254 / 0.3048 * 12 gives 1 in.
    v = to == FT ? m / 0.3048 : m / 0.3048 * 12;
    return true;
  }
  if (from == KPA && to == KSF) { v /= 47.88026; return true; }
  if (from == MPA && to == KSF) { v *= 20.88554; return true; }
  if (from == NMMDEG && to == INLBDEG) { v /= 112.9848; return true; }
  if (from == M3 && to == IN3) { v /= 1.6387064E-5; return true; }
  if (from == KNM3 && to == PCF) { v /= 0.15709; return true; }
  if ((from == ML || from == CM3) && to == IN3) { v *= 0.0610237441; return true; }
  if ((from == ML || from == CM3) && to == FT3) { v /= 28316.846592; return true; }
  if (from == GCM && to == GIN) { v *= 2.54; return true; }
  if (from == MGM3 && to == LBFT3) { v *= 62.42796; return true; }
  return false;
}

// The inverse operation of a table entry (from the second unit to the first).
bool ConvertBackward(int from, int to, double& v) {
  // `to` is the table's "from" unit: find the factor by converting 1.
  double f = 1;
  // Works because every table entry is a plain factor without an offset. For 10 ft to m,
  // converting 1 m forward gives f = 3.28084, and 10 / f is 3.048.
  if (!ConvertForward(to, from, f) || f == 0) return false;
  v /= f;
  return true;
}

// False means that v is unchanged: the units are equal, the pair has no entry in either direction,
// or a code is -1.
bool ConvertUnit(int from, int to, double& v) {
  if (from == to) return false;
  return ConvertForward(from, to, v) || ConvertBackward(from, to, v);
}

// Under the default rounding mode a tie goes to the even neighbour: 0.125 with 2 decimals is
// scaled to 12.5 and gives 0.12. Negative decimals count as 0, and above 15 decimals the value is
// returned as it is.
double RoundHalfEven(double v, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 15) return v;
  double f = std::pow(10.0, decimals);
  return std::nearbyint(v * f) / f;
}

bool InCodes(StringView code, std::initializer_list<const char16_t*> codes) {
  for (const char16_t* c : codes)
    if (SameText(code, c)) return true;
  return false;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// One generator per thread, seeded at its first use there, so concurrent encoders need no lock.
std::mt19937& Rng() {
  thread_local std::mt19937 rng{std::random_device{}()};
  return rng;
}

[[noreturn]] void EncodingError() { throw EStavixError::CreateStr(u"ISERR:RDS"); }

// Key text of the reversible encodings.
constexpr char16_t kEncodingKey[] = u"tS7v!Xq2Lm#9Rz";
constexpr size_t kEncodingKeyLen = sizeof(kEncodingKey) / sizeof(char16_t) - 1;

// ---- stored passwords: every character as four characters, two random
// capital letters and its scrambled high and low byte as letters of the
// range U+0100 to U+01FF.
constexpr char16_t kPasswordFill = u'\u0001';
// Shorter passwords are filled up to this length before encoding, which gives them all 160 encoded
// characters. Longer ones are encoded in full, not cut.
constexpr size_t kPasswordLength = 40;

// Depends on the position as well as the key text, so equal characters at different places are
// scrambled differently. Encoder and decoder both call it; any change to the key text or the
// factors makes texts stored earlier decode to something else.
uint16_t PasswordKey(size_t i) { return uint16_t(kEncodingKey[i % kEncodingKeyLen] * 40503u + i * 2654435761u); }

// ---- link parameters: a marker, then every printable ASCII character
// shifted within that range; other characters stay as they are.
constexpr char16_t kLinkMarker[] = u"SX";

// Yields 0 to 94 from the position and the two marker characters. The encoder and the decoder must
// pass the same i for the same character, or the shift cannot be undone.
int LinkShift(size_t i, char16_t m0, char16_t m1) {
  return int((kEncodingKey[i % kEncodingKeyLen] + m0 + m1 + 3 * i) % 95);
}

bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

// ---------------------------------------------------------------- units

String UnitName(int code) { return code >= 0 && code < kUnitCount ? String(kUnitNames[code]) : String(); }

// Reads a unit name with an optional display format after '@'. An unknown name leaves code as the
// caller set it, which is how the defaults of ParseUnitPair survive; the factor and flags of the
// format are dropped.
void ParseUnitSpec(StringView unitText, int& code, int& digits, int& decimals) {
  size_t at = unitText.find(u'@');
  int c = UnitCode(at == StringView::npos ? unitText : unitText.substr(0, at));
  if (c >= 0) code = c;
  if (at != StringView::npos) {
    double factor;
    int flags;
    ParseDisplayUnit(unitText.substr(at + 1), digits, decimals, factor, flags);
  }
}

// Splits at the first underscore: "cm_in" gives the codes of cm and in, while "cm" alone keeps ft
// as the second unit. Digits and decimals are not preset here, so the caller must initialise them.
void ParseUnitPair(StringView spec, int& code1, int& code2, int& digits1, int& decimals1, int& digits2,
                   int& decimals2) {
  code1 = M;
  code2 = FT;
  if (spec.empty()) return;
  size_t us = spec.find(u'_');
  ParseUnitSpec(us == StringView::npos ? spec : spec.substr(0, us), code1, digits1, decimals1);
  if (us != StringView::npos) ParseUnitSpec(spec.substr(us + 1), code2, digits2, decimals2);
}

// The result is the mode ConvertUnitValue expects: 0 for no conversion, 1 from the first unit to
// the second, 2 from the second to the first. Type 3 converts only when the two flags differ, type
// 1 only away from an imperial first unit, and type 2 only from a metric one.
int UnitConversionMode(bool firstImperial, bool secondImperial, int conversionType) {
  switch (conversionType) {
    case 1: return firstImperial ? 2 : 0;
    case 2: return !firstImperial ? 1 : 0;
    case 3: return firstImperial == secondImperial ? 0 : (firstImperial ? 2 : 1);
    default: return 0;
  }
}

bool ConvertUnitValue(double& value, StringView spec, int mode, int defaultDecimals1, int defaultDecimals2) {
  // A zero stays zero in any of these units, so neither conversion nor rounding is needed, and the
  // caller is told that nothing happened.
  if (mode == 0 || value == 0) return false;
  int code1, code2, digits1 = 16, digits2 = 16, dec1 = defaultDecimals1, dec2 = defaultDecimals2;
  ParseUnitPair(spec, code1, code2, digits1, dec1, digits2, dec2);
  // The target unit decides the decimals. With "m_ft", mode 1 and two decimals, 10 becomes 32.8084
  // and then 32.81. A pair without a factor is still rounded and still reported as true.
  if (mode == 1) {
    ConvertUnit(code1, code2, value);
    value = RoundHalfEven(value, dec2);
  } else {
    ConvertUnit(code2, code1, value);
    value = RoundHalfEven(value, dec1);
  }
  return true;
}

// Only language code 22 gets Cyrillic unit names; other languages, and units not listed here, get
// the given text back.
String LocalizeLengthUnit(StringView unitName, int languageCode) {
  if (languageCode != 22) return String(unitName);
  if (unitName == u"cm") return u"\u0441\u043C";
  if (unitName == u"m") return u"\u043C";
  if (unitName == u"ft" || unitName == u"ft.") return u"\u0444";
  if (unitName == u"in" || unitName == u"in.") return u"\u0434\u044E\u0439\u043C";
  return String(unitName);
}

// ---------------------------------------------------------------- codes

bool IsFullTextLayerType(StringView code) { return InCodes(code, {u"GSASCHS3", u"S3SCHDAT"}); }

bool IsLayerStandardObjectType(StringView code) {
  return InCodes(code, {u"ABDBSEP3", u"KABLOKAT", u"KA5LOKAT", u"SNUISAG", u"ABDBHLUG", u"ADIVOVU", u"G1BORLOG",
                        u"GSANHA", u"LGRBSTV2"});
}

bool IsLayerTemplatePair(StringView code, StringView code2) {
  if (InCodes(code, {u"ABDBSEP3", u"KABLOKAT", u"KA5LOKAT", u"SNUISAG", u"ABDBHLUG", u"ADIVOVU", u"LGRBSTV2"}))
    return true;
  // The second code matters for this one type only; the codes listed above qualify whatever their
  // partner is.
  return SameText(code, u"GSANHA") && SameText(code2, u"GSASCHS3");
}

bool IsDaboObjectType(StringView code) { return InCodes(code, {u"DABOSCHV", u"DABOHYDI", u"DABOINGI"}); }

// The return value says whether the text starts like a colour code, and complete whether all of it
// was understood. "N5.3" therefore returns true with complete false, while "N5" and "N5.5" are
// complete.
bool ParseMunsellColorCode(StringView code, bool& complete) {
  complete = false;
  if (code.size() < 2) return false;
  // Gives a null character past the end, so the tests below fail on a short code instead of
  // reading outside it.
  auto at = [&](size_t i) { return i < code.size() ? code[i] : u'\0'; };
  if (code[0] == u'N') {
    if (!IsDigit(code[1])) return false;
    StringView rest = code.substr(2);
    complete = rest.empty() || rest == u".5";
    return true;
  }
  if (!IsDigit(code.front()) || !IsDigit(code.back())) return false;
  // Two-letter hues must stand before the single letters: "YR" also contains Y and R, and the
  // first match ends the search.
  static const char16_t* hues[] = {u"YR", u"GY", u"BG", u"PB", u"RP", u"Y", u"G", u"B", u"P", u"R"};
  StringView hue;
  for (const char16_t* h : hues)
    if (code.find(h) != StringView::npos) {
      hue = h;
      break;
    }
  if (hue.empty()) return false;
  // Steps over the hue number: one digit, then an optional 0 as in "10YR", then an optional ".5"
  // as in "2.5YR".
  size_t pos = 1;
  if (at(pos) == u'0') ++pos;
  if (at(pos) == u'.' && at(pos + 1) == u'5') pos += 2;
  if (code.substr(pos, hue.size()) != hue) return true;
  pos += hue.size();
  if (!IsDigit(at(pos))) return true;
  ++pos;
  if (at(pos) != u'.') return true;
  ++pos;
  char16_t chroma = at(pos);
  if (!IsDigit(chroma)) return true;
  ++pos;
  StringView rest = code.substr(pos);
  // A 5 after the first point is ambiguous. In "2.5YR2.5.3" it is the half step of the value 2.5
  // and the chroma 3 follows, whereas in "2.5YR2.5" it is the chroma itself. Any other digit can
  // only be the chroma, with at most ".5" behind it.
  if (chroma != u'5') {
    complete = rest.empty() || rest == u".5";
  } else if (rest.empty()) {
    complete = true;
  } else if (rest.size() >= 2 && rest[0] == u'.' && IsDigit(rest[1])) {
    StringView after = rest.substr(2);
    complete = after.empty() || after == u".5";
  }
  return true;
}

// ---------------------------------------------------------------- keys

bool SplitPrefixAndNumber(StringView key, String& prefix, int& number) {
  // The key holds six characters of prefix and then up to four of number: "ABCDEF0012" gives
  // "ABCDEF" and 12. The prefix is handed out even when the result is false, and a number of 0
  // counts as failure.
  prefix = String(key.substr(0, 6));
  number = 0;
  if (prefix.size() < 6) return false;
  int32_t n;
  if (!TryTextToInt(key.substr(6, 4), n)) return false;
  number = n;
  return n != 0;
}

// With a six-character prefix and a number of at most four digits the type starts at index 10,
// where InvTypeFromInvID looks for it. The prefix is not checked or cut here.
String BuildPaddedKey(StringView prefix, int number, StringView type, int number2) {
  return String(prefix) + IntToStrZeroPad(number, 4) + String(type.substr(0, 3)) + IntToStrZeroPad(number2, 3);
}

String InvTypeFromInvID(StringView invID) { return invID.size() > 10 ? String(invID.substr(10, 3)) : String(); }

// With the limits 1 to 5, "AB3" becomes "AB" and 3, but "AB12", "A.3" and "A:3" stay whole,
// because there the digit belongs to a longer number or a subdivision. Without a split, codeOut is
// the full code and digit is 0.
void SplitTrailingDigit(StringView code, int lowDigit, int highDigit, String& codeOut, int& digit) {
  codeOut = String(code);
  digit = 0;
  if (code.size() < 2) return;
  char16_t last = code.back(), before = code[code.size() - 2];
  if (!IsDigit(last)) return;
  int d = last - u'0';
  if (d < lowDigit || d > highDigit || before == u'.' || before == u':' || IsDigit(before)) return;
  digit = d;
  codeOut = String(code.substr(0, code.size() - 1));
}

// Writes the lowest digit first: 37 is 1 * 35 + 2 and gives "21". Zero and negative values give an
// empty text.
String IntToBase35(int64_t value) {
  static const char16_t digits[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXY";
  String r;
  while (value > 0) {
    r += digits[value % 35];
    value /= 35;
  }
  return r;
}

String NewTimeKey() {
  // Milliseconds since 01.01.2000 on the UTC clock, which never runs back at
  // a daylight-saving change.
  using namespace std::chrono;
  int64_t ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() - 946684800000LL;
  String key = IntToBase35(ms).substr(0, 10);
  // The digits run from lowest to highest, so zeros added at the end do not change the number. For
  // the same reason the text order of keys is not their order in time.
  key.resize(10, u'0');
  return key;
}

// Two calls within one millisecond would get equal keys, so this waits until the clock gives
// another. Uniqueness holds only against previousKey, which the caller must keep between calls.
// Messages are handled during the wait, so other application code may run.
String NextUniqueTimeKey(String& previousKey) {
  String key = NewTimeKey();
  while (key == previousKey) {
    ProcessMessages();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    key = NewTimeKey();
  }
  previousKey = key;
  return key;
}

int GWaterSignWidth(int drawingType) { return drawingType == 2 ? 30 : 15; }
int GWaterSignHeight(int drawingType) { return drawingType == 2 ? 20 : 30; }

// ---------------------------------------------------------------- encodings

String EncodeStoredPassword(StringView password) {
  if (password.empty()) return String();
  String padded(password);
  if (padded.size() < kPasswordLength) padded.resize(kPasswordLength, kPasswordFill);
  std::uniform_int_distribution<int> letter(0, 25);
  String r;
  r.reserve(padded.size() * 4);
  for (size_t i = 0; i < padded.size(); ++i) {
    // Each character becomes four. A scrambled value of 0x1234 is written as a random letter,
    // U+0112, another random letter and U+0134. The letters carry no data, but make two encodings
    // of one password differ.
    uint16_t v = uint16_t(padded[i] ^ PasswordKey(i));
    r += char16_t(u'A' + letter(Rng()));
    r += char16_t(0x100 + (v >> 8));
    r += char16_t(u'A' + letter(Rng()));
    r += char16_t(0x100 + (v & 0xFF));
  }
  return r;
}

// Reverses EncodeStoredPassword group by group and strips the fill characters from the end. An
// empty text gives an empty password; a length that is no multiple of 4, or a character outside
// its range, throws.
String DecodeStoredPassword(StringView stored) {
  if (stored.empty()) return String();
  if (stored.size() % 4 != 0) EncodingError();
  String r;
  for (size_t g = 0; g < stored.size() / 4; ++g) {
    char16_t r1 = stored[4 * g], hi = stored[4 * g + 1], r2 = stored[4 * g + 2], lo = stored[4 * g + 3];
    if (r1 < u'A' || r1 > u'Z' || r2 < u'A' || r2 > u'Z' || hi < 0x100 || hi > 0x1FF || lo < 0x100 || lo > 0x1FF)
      EncodingError();
    uint16_t v = uint16_t(((hi - 0x100) << 8) | (lo - 0x100));
    r += char16_t(v ^ PasswordKey(g));
  }
  while (!r.empty() && r.back() == kPasswordFill) r.pop_back();
  return r;
}

String EncodeLinkParam(StringView text) {
  String r(kLinkMarker);
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // A control character has no printable form to travel in a link, and the
    // decoder refuses it: it is refused here already, not passed on undecodable.
    if (IsControl(c)) EncodingError();
    // The remainder keeps the result printable: '~' has offset 94, and a shift of 3 gives 97 % 95
    // = 2, which is '"'. The position counts from the start of the text, without the marker.
    if (c >= 0x20 && c <= 0x7E) c = char16_t(0x20 + (c - 0x20 + LinkShift(i, r[0], r[1])) % 95);
    r += c;
  }
  return r;
}

// Looks at the first two characters only, so true does not promise that DecodeLinkParam will
// accept the rest. Shorter texts give false.
bool HasLinkParamMarker(StringView text) { return text.substr(0, 2) == kLinkMarker; }

String DecodeLinkParam(StringView encoded) {
  if (encoded.size() < 2 || encoded.substr(0, 2) != kLinkMarker) EncodingError();
  String r;
  for (size_t i = 2; i < encoded.size(); ++i) {
    char16_t c = encoded[i];
    if (IsControl(c)) EncodingError();
    // Adding 95 before subtracting the shift of at most 94 keeps the dividend positive, as % would
    // otherwise give a negative remainder. The index i - 2 leaves out the marker, to match the
    // encoder's count.
    if (c >= 0x20 && c <= 0x7E) c = char16_t(0x20 + (c - 0x20 + 95 - LinkShift(i - 2, encoded[0], encoded[1])) % 95);
    r += c;
  }
  return r;
}

}  // namespace stavix::Ext_Str
