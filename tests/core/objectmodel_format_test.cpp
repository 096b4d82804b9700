// The message-text formatter.
#include <gtest/gtest.h>

#include "core/Format.h"

namespace stavix {
namespace {

// Runs message templates through Format and checks the text produced, the templates refused with
// EFormatError and the effect of private separators. The two larger tests are tables of templates
// and arguments, with SCOPED_TRACE naming the template that failed. The expected texts rely on
// default settings with a point for decimals and a comma for thousands.
TEST(FormatTest, Directives) {
  struct Case {
    const char16_t* fmt;
    FormatArgs args;
    const char16_t* expected;
  };
  // An explicit index also moves the position for later directives: in "%1:s %s" the second one
  // takes argument 2, giving "b c". A star takes its width from the arguments, so "%*d" with 5 and
  // 42 pads to five characters.
  const std::vector<Case> cases = {
      {u"%s", {String(u"abc")}, u"abc"},
      {u"[%5s|%-5s]", {String(u"ab"), String(u"cd")}, u"[   ab|cd   ]"},
      {u"%.2s", {String(u"abcd")}, u"ab"},
      {u"%d", {42}, u"42"},
      {u"%d", {-42}, u"-42"},
      {u"%.3d", {7}, u"007"},
      {u"%.3d", {-7}, u"-007"},
      {u"%5d|%-5d|", {42, 42}, u"   42|42   |"},
      {u"%*d", {5, 42}, u"   42"},
      {u"%d", {Variant::FromWord32(4000000000u)}, u"4000000000"},
      {u"%u", {-1}, u"4294967295"},
      {u"%5.2f", {3.14159}, u" 3.14"},
      {u"%8.4f", {3.14159265}, u"  3.1416"},
      {u"%f", {2.5}, u"2.50"},
      {u"%.0f", {2.5}, u"3"},  // halves away from zero
      {u"%.0f", {-2.5}, u"-3"},
      {u"%.2f", {0.125}, u"0.13"},
      {u"%.1f", {-0.04}, u"0.0"},
      {u"%e", {1.0}, u"1.00000000000000E+000"},
      {u"%.3e", {-1234.5}, u"-1.23E+003"},
      {u"%e", {1.5e-120}, u"1.50000000000000E-120"},
      {u"%x", {255}, u"FF"},
      {u"%.4x", {255}, u"00FF"},
      {u"%x", {-1}, u"FFFFFFFF"},
      {u"%g", {0.1}, u"0.1"},
      {u"%g", {1e20}, u"1E20"},
      {u"%g", {1.5e-5}, u"1.5E-5"},
      {u"%g", {0.0001}, u"0.0001"},
      {u"%g", {1234567.0}, u"1234567"},
      {u"%.3g", {3.14159}, u"3.14"},
      {u"%n", {1234567.891}, u"1,234,567.89"},
      {u"%1:s %0:s", {String(u"a"), String(u"b")}, u"b a"},
      {u"%1:s %s", {String(u"a"), String(u"b"), String(u"c")}, u"b c"},
      {u"100%%", {}, u"100%"},
      {u"%s%%%d", {String(u"x"), 1}, u"x%1"},
      {u"no directives", {1}, u"no directives"},
      {u"%D %S", {3, String(u"u")}, u"3 u"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.fmt));
    EXPECT_EQ(Format(c.fmt, c.args), c.expected);
  }
}

TEST(FormatTest, MismatchedArgumentsRaise) {
  struct Case {
    const char16_t* fmt;
    FormatArgs args;
  };
  // Arguments are not converted between kinds: %d refuses 1.5 and true, and %f refuses the integer
  // 1. An index past the list, an unknown letter and a trailing % raise as well.
  const std::vector<Case> cases = {
      {u"%d", {String(u"x")}}, {u"%d", {1.5}},         {u"%s", {1}},    {u"%f", {1}},
      {u"%s %s", {String(u"a")}}, {u"%d", {}},        {u"abc%", {}},   {u"%z", {1}},
      {u"%2:s", {String(u"a")}},  {u"%d", {true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.fmt));
    EXPECT_THROW(Format(c.fmt, c.args), EFormatError);
  }
}

TEST(FormatTest, PrivateSettingsAndDirectiveList) {
  FormatSettings fs;
  fs.DecimalSeparator = u',';
  fs.ThousandSeparator = u'.';
  // 2.25 is exact in binary, so one decimal really rounds a half, away from zero, to 2,3.
  EXPECT_EQ(Format(u"%n|%.1f|%g", {1234.5, 2.25, 0.5}, fs), u"1.234,50|2,3|0,5");
  // The default settings are not changed by a call with private ones.
  EXPECT_EQ(Format(u"%.1f", {2.25}), u"2.3");
  EXPECT_EQ(FormatDirectives(u"%s and %8.4f, 100%% %1:d"), (std::vector<String>{u"s", u"8.4f", u"1:d"}));
}

}  // namespace
}  // namespace stavix
