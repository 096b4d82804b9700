// Number formatting and parsing, and display units.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/Ext_Str.h"

using namespace stavix;
using namespace stavix::Ext_Str;

namespace {

// Starts from the default settings and swaps in a decimal comma and a thousands point. With both
// characters changed, a call that ignored the settings passed to it would show up in the expected
// text.
TLocaleSettings CommaSettings() {
  TLocaleSettings s;
  s.DecimalSeparator = u',';
  s.ThousandSeparator = u'.';
  return s;
}

// One table row. The call under test is held as a function, so building the table computes nothing
// and each result is made only when the checking loop asks for it.
struct FormatCase {
  const char* what;
  std::function<String()> got;
  String want;
};

}  // namespace

TEST(ExtStrNumbers, WritingTable) {
  // The row lambdas capture this object by reference, so it has to stay alive until the loop at
  // the end of the test has run them.
  const TLocaleSettings comma = CommaSettings();
  // Fixed output first goes to 15 significant digits and then rounds: 2.675 is stored as a double
  // slightly below 2.675, so rounding the stored value directly would give 2.67 and not 2.68. A
  // negative value that rounds to zero loses its sign, so -0.04 with one decimal is 0.0.
  // ExpandExponent hands back its input unchanged when it finds no exponent, cannot read the
  // number or, as with 1E25, finds it too large.
  const std::vector<FormatCase> cases = {
      {"dot general", [] { return FloatToDotStr(0.1); }, u"0.1"},
      {"dot general small", [] { return FloatToDotStr(1E-5); }, u"1E-5"},
      {"dot general large", [] { return FloatToDotStr(1E15); }, u"1E15"},
      {"local general", [&] { return FloatToLocalStr(-2.5, comma); }, u"-2,5"},
      {"fixed with point under comma locale", [] { return FloatToDotStrFixed(2, 2.5); }, u"2.50"},
      {"fixed rounds half up on 15 digits", [] { return FloatToDotStrFixed(2, 2.675); }, u"2.68"},
      {"fixed negative", [] { return FloatToDotStrFixed(1, -0.04); }, u"0.0"},
      {"fixed local", [&] { return FloatToLocalStrFixed(3, 1.5, comma); }, u"1,500"},
      {"general 12 digits", [] { return FloatToDotStrGeneral(1.0 / 3); }, u"0.333333333333"},
      {"general small expanded", [] { return FloatToDotStrGeneral(0.0000001); }, u"0.0000001"},
      {"general 1.5E-3", [] { return FloatToDotStrGeneral(1.5E-3); }, u"0.0015"},
      {"general integer", [] { return FloatToDotStrGeneral(100); }, u"100"},
      {"general local", [&] { return FloatToLocalStrGeneral(1E-6, comma); }, u"0,000001"},
      {"exponent", [] { return FloatToDotStrExponent(100); }, u"1.0E+2"},
      {"exponent fraction", [] { return FloatToDotStrExponent(-0.00125); }, u"-1.25E-3"},
      {"exponent local", [&] { return FloatToLocalStrExponent(1.5, comma); }, u"1,5E+0"},
      {"exponent of the largest value", [] { return FloatToDotStrExponent(1.7976931348623157E308); },
       u"1.79769313486232E+308"},
      {"exponent of the smallest value", [] { return FloatToDotStrExponent(4.9406564584124654E-324); },
       u"4.94065645841247E-324"},
      {"fixed of a value at 15 digits", [] { return FloatToDotStrFixed(3, 123456789012.3456); }, u"123456789012.346"},
      {"thousands", [&] { return FloatToThousandsStr(2, -1234567.891, comma); }, u"-1.234.567,89"},
      {"expand exponent", [] { return ExpandExponent(u"1.5E-3"); }, u"0.0015"},
      {"expand without exponent", [] { return ExpandExponent(u"abc"); }, u"abc"},
      {"expand unreadable", [] { return ExpandExponent(u"1.5Ex"); }, u"1.5Ex"},
      {"expand too large", [] { return ExpandExponent(u"1E25"); }, u"1E25"},
      {"zero pad", [] { return IntToStrZeroPad(7, 3); }, u"007"},
      {"bool digit", [] { return BoolToDigit(true); }, u"1"},
      {"bytes short", [] { return FormatByteSize(true, 500); }, u"500 B"},
      {"bytes kilo", [] { return FormatByteSize(true, 2048); }, u"2 KB"},
      {"bytes long local", [&] { return FormatByteSize(false, 1536 * 1024, comma); }, u"1,5 MegaByte"},
      {"dot to separator", [&] { return DotToDecimalSeparator(u"1.5", comma); }, u"1,5"},
      {"separator to dot", [&] { return DecimalSeparatorToDot(u"1,5", comma); }, u"1.5"},
  };
  // Both sides are turned into UTF-8 so that a failure prints readable text. EXPECT lets the
  // remaining rows run after a mismatch, and the row's label tells which one failed.
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(c.got()), ToUtf8(c.want)) << c.what;
}

// Two kinds of reading are held apart here. TextToFloat and its relatives accept a decimal comma
// and surrounding blanks, while StrToFloatStrict throws on both. Text with a point and a comma
// together, such as 1.234,5, is no number even for the tolerant kind.
TEST(ExtStrNumbers, ReadingTable) {
  struct Case {
    const char16_t* text;
    bool ok;
    double value;
  } cases[] = {
      {u" 1,5 ", true, 1.5}, {u"1.234,5", false, 0}, {u"", false, 0},     {u"-2e3", true, -2000},
      {u"+.5", true, 0.5},   {u"1e", false, 0},      {u"abc", false, 0},  {u"1 2", false, 0},
  };
  for (const auto& c : cases) {
    // Left without a value because TextToFloatCheck has to set it on success and on failure alike.
    bool ok;
    // An exact comparison is fine here, since 1.5, -2000 and 0.5 have exact binary forms and
    // unreadable text must give exactly 0.
    EXPECT_EQ(TextToFloatCheck(c.text, ok), c.value) << ToUtf8(c.text);
    EXPECT_EQ(ok, c.ok) << ToUtf8(c.text);
    // Without a flag the caller cannot tell unreadable text from a real zero, so IsNumericText has
    // to agree with the flag for the same input.
    EXPECT_EQ(TextToFloat(c.text), c.value) << ToUtf8(c.text);
    EXPECT_EQ(IsNumericText(c.text), c.ok) << ToUtf8(c.text);
  }
  // IsFloatText follows the settings it is given. The comma passes with comma settings and fails
  // in the next call, which passes none.
  EXPECT_TRUE(IsFloatText(u" 1,5", CommaSettings()));
  EXPECT_FALSE(IsFloatText(u"1,5"));
  EXPECT_EQ(StrToFloatStrict(u"1.5"), 1.5);
  try {
    // The leading blank alone must cause the error. Without an exception FAIL ends the test here,
    // so the message check cannot be skipped unnoticed.
    StrToFloatStrict(u" 1.5");
    FAIL() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"' 1.5' is not a valid floating point value");
  }
  EXPECT_THROW(StrToFloatStrict(u"1,5"), EConvertError);
  // Blanks in front are skipped, but one behind the digits makes the text invalid, and invalid
  // text reads as 0.
  EXPECT_EQ(TextToInt(u"  -12"), -12);
  // A dollar sign marks hexadecimal: 1 * 16 + 15 = 31.
  EXPECT_EQ(TextToInt(u"$1F"), 31);
  EXPECT_EQ(TextToInt(u"12 "), 0);
  // The limits are those of a signed 32-bit integer, so 2147483648 is one too many while its
  // negative is the lowest value that still fits.
  EXPECT_FALSE(IsIntText(u"2147483648"));
  EXPECT_TRUE(IsIntText(u"-2147483648"));
  EXPECT_EQ(HexToInt(u"$FF"), 255);
  // A prefix without digits gives 0, and so does a bad digit: 1G must not be read as far as the 1.
  EXPECT_EQ(HexToInt(u"$"), 0);
  EXPECT_EQ(HexToInt(u"1G"), 0);
  int before, after;
  CountDigits(u"123.45", before, after);
  EXPECT_EQ(before, 3);
  EXPECT_EQ(after, 2);
  // The variables still hold 3 and 2 from the call above, so this also proves that empty text
  // resets both.
  CountDigits(u"", before, after);
  EXPECT_EQ(before + after, 0);
  // Zeros at the end do not count: 1.2500 has four decimals, of which 2 and 5 remain.
  EXPECT_EQ(CountSignificantDecimals(u"1.2500"), 2);
  EXPECT_EQ(CountSignificantDecimals(u"12"), 0);
}

TEST(ExtStrNumbers, ComparingTable) {
  // The comma is accepted and the comparison has a tolerance, since these two texts differ by
  // 1E-15 and give different doubles.
  EXPECT_TRUE(SameNumericText(u"1,0", u"1.000000000000001"));
  EXPECT_TRUE(SameNumericText(u"x", u"y"));  // both invalid read as 0
  // The strict form tells empty text from 0 and does not take 1,0 for 1. Two empty texts still
  // count as the same.
  EXPECT_TRUE(SameNumberStrict(u"", u""));
  EXPECT_FALSE(SameNumberStrict(u"", u"0"));
  EXPECT_FALSE(SameNumberStrict(u"1,0", u"1"));
  EXPECT_TRUE(NumberTextEquals(u"2.5", 2.5));
  // The code is recognised with decimals written out too, so -99.0 counts like -99.
  EXPECT_TRUE(IsMissingValueCode(u"-99.0"));
  EXPECT_TRUE(IsMissingValueCode(u"-999"));
  EXPECT_FALSE(IsMissingValueCode(u"-98"));
  // An operand that is no number makes the result false: x read as 0 would be less than 1, yet the
  // row expects false. An unknown operator such as == is false as well, even for equal numbers.
  // 1.0000000000000001 lies closer to 1 than to the next double, so it reads as exactly 1 and the
  // less-than row fails.
  struct OpCase {
    const char16_t *a, *b, *op;
    bool want;
  } ops[] = {
      {u"2", u"1", u">=", true},  {u"1", u"1.0000000000000001", u"<", false}, {u"1", u"2", u"<>", true},
      {u"1", u"1", u"<>", false}, {u"1", u"2", u"<", true},                   {u"1", u"1", u"=", true},
      {u"1", u"1", u"==", false}, {u"x", u"1", u"<", false},
  };
  for (const auto& c : ops)
    EXPECT_EQ(CompareNumberTexts(c.a, c.b, c.op), c.want) << ToUtf8(c.a) << ToUtf8(c.op) << ToUtf8(c.b);
  // The name may differ in case and blanks around the operator are optional. A different name, an
  // operand that is no number or a missing operator gives false and raises no error.
  struct ExprCase {
    const char16_t* expr;
    double value;
    bool want;
  } exprs[] = {
      {u"DEPTH >= 2", 2, true}, {u"DEPTH<>2", 2, false}, {u"depth < 3", 2, true},
      {u"OTHER = 2", 2, false}, {u"DEPTH = x", 2, false}, {u"DEPTH 2", 2, false},
  };
  for (const auto& c : exprs) EXPECT_EQ(EvaluateComparison(c.expr, u"DEPTH", c.value), c.want) << ToUtf8(c.expr);
  // The last argument is the highest index into the set, so 1 covers both characters of 01. Empty
  // text gives false although it holds no wrong character.
  EXPECT_TRUE(AllCharsInSet(u"0101", u"01", 1));
  EXPECT_FALSE(AllCharsInSet(u"", u"01", 1));
}

TEST(ExtStrNumbers, DisplayUnitsTable) {
  int digits, decimals, flags;
  double factor;
  // The leading plus sets one flag, 2 and 3 are the digits around the point, the number behind the
  // asterisk is the factor, and the closing a sets the from-base flag.
  ParseDisplayUnit(u"+2.3*0.001a", digits, decimals, factor, flags);
  EXPECT_EQ(digits, 2);
  EXPECT_EQ(decimals, 3);
  EXPECT_DOUBLE_EQ(factor, 0.001);
  EXPECT_EQ(flags, kDUPlusSign | kDUFromBase);
  // Every output still holds a value from the call before, so an empty unit must write the
  // defaults: zeros and a factor of 1.
  ParseDisplayUnit(u"", digits, decimals, factor, flags);
  EXPECT_EQ(digits + decimals + flags, 0);
  EXPECT_EQ(factor, 1);
  // D and GRD set their flags even though the decimals between them cannot be read.
  ParseDisplayUnitDecimals(u"D1.4GRD", decimals, flags, factor);
  EXPECT_EQ(decimals, 0);  // "4GRD" is no integer
  EXPECT_EQ(flags, kDUUnformatted | kDUAngle);

  const TLocaleSettings comma = CommaSettings();
  // From base subtracts from the last argument: 100 - 2.5 = 97.50. Angles split into degrees,
  // minutes and seconds: for -1.2575, 0.2575 * 60 = 15.45 minutes and 0.45 * 60 = 27.0 seconds,
  // with the sign on the degrees only. A qualifier such as < stays in front of the formatted
  // number, and a requested plus goes before it but is left out for negative values. A blank given
  // as separator lets RemoveTrailingDecimalZeros accept a point or a comma, while a named
  // separator that is absent leaves the text as it is.
  const std::vector<FormatCase> cases = {
      {"one decimal", [] { return FormatWithDisplayUnit(u"12.345", u"1.1", 0); }, u"12.3"},
      {"locale separator", [&] { return FormatWithDisplayUnit(u"12.345", u"1.1", 0, comma); }, u"12,3"},
      {"plus sign", [] { return FormatWithDisplayUnit(u"12.345", u"+1.1", 0); }, u"+12.3"},
      {"absolute", [] { return FormatWithDisplayUnit(u"-0.5", u"p1.1", 0); }, u"0.5"},
      {"empty spec two decimals", [] { return FormatWithDisplayUnit(u"1", u"", 0); }, u"1.00"},
      {"from base", [] { return FormatWithDisplayUnit(u"2.5", u"1.2a", 100); }, u"97.50"},
      {"factor", [] { return FormatWithDisplayUnit(u"1500", u"1.1*0.001", 0); }, u"1.5"},
      {"unformatted", [] { return FormatWithDisplayUnit(u"1.23456", u"d1.2", 0); }, u"1.23456"},
      {"no number unchanged", [] { return FormatWithDisplayUnit(u"n.b.", u"1.2", 0); }, u"n.b."},
      {"exponent unchanged", [] { return FormatDecimals(u"1E5", 2); }, u"1E5"},
      {"qualified in display unit", [] { return FormatDecimals(u"<5", 2); }, u"<5.00"},
      {"angle", [] { return FormatNumberText(u"10.5", 0, kDUAngle, 1, 0); }, u"10\u00B030'0\""},
      {"angle decimals local",
       [&] { return FormatNumberText(u"-1.2575", 1, kDUAngle, 1, 0, comma); }, u"-1\u00B015'27,0\""},
      {"qualified", [] { return FormatQualifiedNumber(u"<5", 2, false); }, u"<5.00"},
      {"qualified plus", [] { return FormatQualifiedNumber(u"<5", 2, true); }, u"+<5.00"},
      {"qualified negative plus", [] { return FormatQualifiedNumber(u"-1,5", 1, true); }, u"-1.5"},
      {"qualified no number", [] { return FormatQualifiedNumber(u"abc", 1, true); }, u"abc"},
      {"trailing zeros", [] { return RemoveTrailingDecimalZeros(u"12.500", u' '); }, u"12.5"},
      {"trailing zeros exponent", [] { return RemoveTrailingDecimalZeros(u"3.000E+2", u' '); }, u"3E+2"},
      {"trailing zeros two dots", [] { return RemoveTrailingDecimalZeros(u"1.2.0", u' '); }, u"1.2.0"},
      {"trailing zeros comma", [] { return RemoveTrailingDecimalZeros(u"4,10", u' '); }, u"4,1"},
      {"trailing zeros given separator missing", [] { return RemoveTrailingDecimalZeros(u"4.10", u','); }, u"4.10"},
      {"cutdec", [&] { return ApplyCutDec(u"2.500", u"cutdec", comma); }, u"2,5"},
      {"cutdec other format", [] { return ApplyCutDec(u"2.500", u"x"); }, u"2.500"},
      {"number format digits", [] { return ApplyNumberFormat(u"2.567", u"1.1", 0); }, u"2.6"},
      {"number format cutdec", [] { return ApplyNumberFormat(u"2.500", u"CUTDEC", 0); }, u"2.5"},
      {"number format empty", [] { return ApplyNumberFormat(u"2.500", u"", 0); }, u"2.500"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(c.got()), ToUtf8(c.want)) << c.what;
}
