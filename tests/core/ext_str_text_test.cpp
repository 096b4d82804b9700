// Text and token helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"

using namespace stavix;
using namespace stavix::Ext_Str;

namespace {

// The call is stored and not its result, so a row is evaluated inside the loop, where its label is
// at hand for the failure text.
struct TextCase {
  const char* what;
  std::function<String()> got;
  String want;
};

// Returns the list that SplitByChar fills through a reference, so a table row can be checked in
// one expression. The list is new on each call, so nothing carries over from the row before.
StringList Split(const char16_t* text, char16_t delim, bool trim, bool skip) {
  StringList l;
  SplitByChar(text, delim, l, trim, skip);
  return l;
}

}  // namespace

// What a missing delimiter means differs between the helpers, and callers depend on it.
// TextBeforeChar gives the whole text or nothing depending on its flag, TextBeforeSubstring gives
// nothing, and TextAfterSubstring gives the whole text. TextBetween gives the whole text, trimmed,
// when the start marker is missing, but nothing when only the end marker is.
TEST(ExtStrText, CuttingQuotingReplacingTable) {
  // ToDXFName shortens to 30 characters but keeps a number at the end: 38 letters plus _12 become
  // 27 letters plus _12. The ending _x is no number, so that name is simply cut at 30. Colours
  // hold red in the lowest byte, so 0x00FF8001 is written as 01, 80, FF. Setting a field behind
  // the last one adds the empty fields in between, which turns a;b into a;b;;x for index 3, and
  // setting a named value to empty text removes the entry.
  const std::vector<TextCase> cases = {
      {"before char missing, whole", [] { return TextBeforeChar(u"abc", u'x', true); }, u"abc"},
      {"before char missing, empty", [] { return TextBeforeChar(u"abc", u'x', false); }, u""},
      {"after first char", [] { return TextAfterChar(u"a=b=c", u'=', false); }, u"b=c"},
      {"before substring trimmed, case-insensitive",
       [] { return TextBeforeSubstring(u"Name \t AND x", u"and", false); }, u"Name"},
      {"before substring missing", [] { return TextBeforeSubstring(u"abc", u"x", true); }, u""},
      {"after substring missing gives whole", [] { return TextAfterSubstring(u"abc", u"x", true); }, u"abc"},
      {"after last dot", [] { return TextAfterLastDot(u"a.b.c"); }, u"c"},
      {"between markers trimmed", [] { return TextBetween(u"x( a )y)", u"(", u")", false); }, u"a"},
      {"between without end marker", [] { return TextBetween(u"x(a", u"(", u")", true); }, u""},
      {"between without start marker, whole", [] { return TextBetween(u" ab ", u"(", u")", true); }, u"ab"},
      {"bracketed nested", [] { return ExtractBracketed(u"x[a[b]c]y", u'[', u']'); }, u"a[b]c"},
      {"bracketed unmatched", [] { return ExtractBracketed(u"ab]", u'[', u']'); }, u"ab"},
      {"bracketed none", [] { return ExtractBracketed(u"abc", u'[', u']'); }, u""},
      {"before last delimiter", [] { return TextBeforeDelimiterOrTab(u"Name [m] [x]", u'[', false); }, u"Name [m]"},
      {"before first delimiter", [] { return TextBeforeDelimiterOrTab(u"Name [m] [x]", u'[', true); }, u"Name"},
      {"before tab", [] { return TextBeforeDelimiterOrTab(u"Name \tx", u'[', true); }, u"Name"},
      {"ellipsis", [] { return TruncateWithEllipsis(u"abcdef", 3); }, u"abc..."},
      {"ellipsis short", [] { return TruncateWithEllipsis(u"abc", 3); }, u"abc"},
      {"trim right set", [] { return TrimRightChars(u"ab.;.", u".;", 1); }, u"ab"},
      {"trim left char", [] { return TrimLeftChar(u"00120", u'0'); }, u"120"},
      {"pad left", [] { return PadLeft(u"7", u'0', 3); }, u"007"},
      {"pad left longer", [] { return PadLeft(u"1234", u'0', 3); }, u"1234"},
      {"upper first locale", [] { return UpperFirstChar(u"\u00E4bc"); }, u"\u00C4bc"},
      {"replace all text", [] { return ReplaceAllText(u"aXbxc", u"x", u"-"); }, u"a-b-c"},
      {"replace chars", [] { return ReplaceChars(u"a,b;c", u",;", 1, u'_'); }, u"a_b_c"},
      {"remove chars", [] { return RemoveChars(u"(1,2;3-4+5):"); }, u"12345"},
      {"space after separators", [] { return SpaceAfterSeparators(u"a,b; c;"); }, u"a, b; c;"},
      {"macron one", [] { return AppendSuffixOrMacron(u"x", u"%macron"); }, u"x\u0304"},
      {"macron many", [] { return AppendSuffixOrMacron(u"xyz", u"%MACRON"); }, u"x\u035Ey\u035Ez"},
      {"suffix", [] { return AppendSuffixOrMacron(u"x", u"1"); }, u"x1"},
      {"append char if missing", [] { return AppendCharIfMissing(u"a/", u'/'); }, u"a/"},
      {"concat empty first", [] { return ConcatWithSeparator(u"", u", ", u"b"); }, u"b"},
      {"bracketed append", [] { return AppendBracketed(u"a", u"m"); }, u"a [m]"},
      {"bracketed wide empty", [] { return AppendBracketedWide(u"a", u""); }, u"a"},
      {"positive int", [] { return AppendPositiveInt(u"L", 0); }, u"L"},
      {"strip quotes", [] { return StripQuotes(u"'\"ab\"'"); }, u"ab"},
      {"strip quote one side", [] { return StripQuoteChar(u"'ab", u'\''); }, u"ab"},
      {"json escape", [] { return JSONEscape(u"a\"b\\c\n\x01\u00E4"); }, u"a\\\"b\\\\c\\n\\u0001\u00E4"},
      {"html umlauts", [] { return HTMLEncodeUmlauts(u"a&b<c"); }, u"a&amp;b&lt;c"},
      {"html umlaut entity not re-encoded", [] { return HTMLEncodeUmlauts(u"\u00C4'"); }, u"&Auml;&apos;"},
      {"safe file name", [] { return ToSafeFileName(u"\u00C4rger Stra\u00DFe \u00C9"); }, u"aerger_Strasse_e"},
      {"dxf name chars", [] { return ToDXFName(u"a b-\u00E9\u0100"); }, u"a_b_\u00E9_"},
      {"dxf long numbered", [] { return ToDXFName(String(38, u'a') + u"_12"); }, String(27, u'a') + u"_12"},
      {"dxf long unnumbered", [] { return ToDXFName(String(38, u'a') + u"_x"); }, String(30, u'a')},
      {"dxf long no underscore", [] { return ToDXFName(String(40, u'b')); }, String(30, u'b')},
      {"color to html", [] { return ColorToHTML(0x00FF8001); }, u"#0180FF"},
      {"wrap lines", [] { return WrapLines(u"aaa bbb ccc", 5); }, u"aaa \r\nbbb \r\nccc"},
      {"get delimited past trailing", [] { return GetDelimitedField(u"a;b;", u';', 2); }, u""},
      {"get delimited empty middle", [] { return GetDelimitedField(u"a;;c", u';', 2); }, u"c"},
      {"set delimited behind", [] { return SetDelimitedField(u"a;b", u"x", u';', 3); }, u"a;b;;x"},
      {"set delimited inside", [] { return SetDelimitedField(u"a;b;c", u"x", u';', 1); }, u"a;x;c"},
      {"delimited name value", [] { return GetDelimitedNameValue(u"A=1; b=2 ;;", u"B", u';'); }, u"2"},
      {"set delimited name value",
       [] { return SetDelimitedNameValue(u"A=1;B=2", u"a", u"", u';'); }, u"B=2"},
  };
  // The comparison is made in UTF-8 so that umlauts and combining marks appear as text in the
  // failure output and not as numbers.
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(c.got()), ToUtf8(c.want)) << c.what;
}

TEST(ExtStrText, CharactersCountingAndInts) {
  // Empty text has no first character, so the function answers with the null character.
  EXPECT_EQ(FirstChar(u""), u'\0');
  EXPECT_EQ(FirstCharUpper(u"abc"), u'A');
  EXPECT_EQ(LastChar(u"abc"), u'c');
  EXPECT_TRUE(CharInSet(u'b', u"abc", 2));
  EXPECT_FALSE(CharInSet(u'c', u"abc", 1));  // the highest index bounds the set
  // Reading aabb once from left to right finds ab a single time, at index 1. The expected 2 is
  // what comes out when a found match is cut away and the rest, which closes up to ab, is searched
  // again. The last argument makes the search ignore case.
  EXPECT_EQ(CountSubstring(u"aabb", u"ab", false), 2);
  EXPECT_EQ(CountSubstring(u"AaBb", u"ab", true), 2);
  EXPECT_EQ(CountSubstring(u"", u"ab", false), 0);
  // The text looked for comes first and the text searched second. Ignoring case has to work for
  // umlauts too, not only for ASCII letters.
  EXPECT_TRUE(ContainsText(u"\u00E4B", u"x\u00C4bc"));
  EXPECT_EQ(BracketedInt(u"Layer [12]", u'[', u']'), 12);
  // A bracket without a number and a text without brackets both give -1, so the caller cannot tell
  // the two apart.
  EXPECT_EQ(BracketedInt(u"Layer [x]", u'[', u']'), -1);
  EXPECT_EQ(BracketedInt(u"", u'[', u']'), -1);
  int n;
  // The number in front of the tab goes to n and the rest is returned. Without a tab the whole
  // text comes back and n becomes -1, which replaces the 12 of this call.
  EXPECT_EQ(SplitTabValue(u"12\tName", n), u"Name");
  EXPECT_EQ(n, 12);
  EXPECT_EQ(SplitTabValue(u"Name", n), u"Name");
  EXPECT_EQ(n, -1);
  // SplitAtSign changes its first argument in place and also drops the blanks in front of the
  // sign.
  String t = u"Depth  @m", suffix;
  SplitAtSign(t, suffix);
  EXPECT_EQ(t, u"Depth");
  EXPECT_EQ(suffix, u"m");
  // The alpha byte is dropped and red and blue change places: 10, 20, 30 becomes 30, 20, 10.
  EXPECT_EQ(AlphaColorToColor(0xFF102030u), 0x00302010u);
  // The hash starts at 0, and each character shifts it left by five bits and is then combined by
  // exclusive or. For AB this is 65 * 32 = 2080, then 2080 ^ 66 = 2146.
  EXPECT_EQ(StringHash(u""), 0u);
  EXPECT_EQ(StringHash(u"A"), 65u);
  EXPECT_EQ(StringHash(u"AB"), (65u << 5) ^ 66u);
  // Two letters are replaced, k by s and e by i, and a g is added, which makes three edits. Upper
  // and lower case count as different letters.
  EXPECT_EQ(LevenshteinDistance(u"kitten", u"sitting"), 3);
  EXPECT_EQ(LevenshteinDistance(u"", u"abc"), 3);
  EXPECT_EQ(LevenshteinDistance(u"a", u"A"), 1);
  // The 38 characters are 32 hexadecimal digits, four hyphens and the two braces.
  String guid = NewGUIDString();
  EXPECT_EQ(guid.size(), 38u);
  EXPECT_EQ(guid.front(), u'{');
  EXPECT_EQ(guid.back(), u'}');
  // Leaves out the braces at both ends. Because of the opening brace, the hyphens of the
  // 8-4-4-4-12 grouping stand one place further on, at 9, 14, 19 and 24.
  for (size_t i = 1; i + 1 < guid.size(); ++i) {
    if (i == 9 || i == 14 || i == 19 || i == 24)
      EXPECT_EQ(guid[i], u'-') << i;
    else
      EXPECT_NE(String(u"0123456789ABCDEF").find(guid[i]), String::npos) << i;
  }
  EXPECT_EQ(guid[15], u'4');  // version 4
  EXPECT_NE(String(u"89AB").find(guid[20]), String::npos);  // variant 1
  // Two calls in a row must give different values.
  EXPECT_NE(guid, NewGUIDString());
}

TEST(ExtStrText, SplittingTable) {
  // With trimming and no skipping, a delimiter at either end and two in a row each give an empty
  // field, so the first row has five. Empty text gives no field at all, not one empty field.
  struct Case {
    const char16_t* text;
    bool trim, skip;
    StringList want;
  } cases[] = {
      {u",a,,b,", true, false, {u"", u"a", u"", u"b", u""}},
      {u",a,,b,", true, true, {u"a", u"b"}},
      {u"a, b ,c", false, false, {u"a", u" b ", u"c"}},
      {u"a,b,", false, false, {u"a", u"b", u""}},
      {u"", false, false, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.text, u',', c.trim, c.skip), c.want) << ToUtf8(c.text);

  // The x already in the list shows that AddSplitText adds to the end and does not clear the list
  // first.
  StringList l{u"x"};
  AddSplitText(l, u"a;b", u';', false, false);
  EXPECT_EQ(l, (StringList{u"x", u"a", u"b"}));
  // Here the list is replaced, since the three entries from before are gone. Lines are trimmed,
  // blank ones are dropped, and the result tells whether a line was left.
  EXPECT_TRUE(SplitLines(u"a\r\n\r\n b \n", &l));
  EXPECT_EQ(l, (StringList{u"a", u"b"}));
  // The list may be null when only the yes or no answer is wanted.
  EXPECT_FALSE(SplitLines(u" \r\n", nullptr));
  // Each entry holds everything from the start up to the next delimiter, so the last one is the
  // whole text.
  SplitPrefixes(u"a.b.c", u'.', l);
  EXPECT_EQ(l, (StringList{u"a", u"a.b", u"a.b.c"}));
  EXPECT_EQ(JoinNonEmpty({u"a", u"", u"b"}, u", "), u"a, b");

  LineFields f;
  // Blank and comma both separate fields here, and the sign and exponent stay part of the number.
  SplitLineFields(u"1.5 -2E3,x 7", u'.', f, false);
  EXPECT_EQ(f[0], u"1.5");
  EXPECT_EQ(f[1], u"-2E3");
  EXPECT_EQ(f[2], u"7");  // "x" cannot begin a field and is dropped
  // A character that cannot begin a field at the very start leaves the first field empty. The 1.5
  // from the call before must not survive in the reused f.
  SplitLineFields(u"x 1", u'.', f, false);
  EXPECT_EQ(f[0], u"");
  // With the last argument true, fields may hold any text. The semicolon separates them and the
  // blanks around them are removed.
  SplitLineFields(u" a ; b", u'.', f, true);
  EXPECT_EQ(f[0], u"a");
  EXPECT_EQ(f[1], u"b");
}

TEST(ExtStrText, NameValueAndListLookups) {
  StringList l{u"A=1", u"b=TRUE", u"c=yes", u"d=0", u"e="};
  // The name is found without regard to case, and the line is rewritten with the name as passed
  // in, so A=1 becomes a=2.
  SetNameValue(l, u"a", u"2");
  EXPECT_EQ(l[0], u"a=2");
  SetNameValue(l, u"new", u"x");
  EXPECT_EQ(l.back(), u"new=x");
  // An empty value deletes the line, so a name with nothing behind it cannot be stored this way.
  SetNameValue(l, u"NEW", u"");
  EXPECT_EQ(IndexOfName(l, u"new"), -1);

  // The three questions are not opposites of each other: yes is not true, but it is not false
  // either. Callers must choose the one whose answer suits unexpected text.
  struct BoolCase {
    const char16_t* name;
    bool isTrue, notFalse, isFalse;
  } cases[] = {
      {u"b", true, true, false},    // "TRUE"
      {u"c", false, true, false},   // "yes"
      {u"d", false, false, true},   // "0"
      {u"e", true, true, false},    // empty: defaults (true)
      {u"zz", true, true, false},   // missing: defaults (true)
  };
  for (const auto& c : cases) {
    // The default applies to an empty value as well as to a missing name. ValueIsFalse takes no
    // default and says no in both cases.
    EXPECT_EQ(ValueIsTrue(l, c.name, true), c.isTrue) << ToUtf8(c.name);
    EXPECT_EQ(ValueIsNotFalse(l, c.name, true), c.notFalse) << ToUtf8(c.name);
    EXPECT_EQ(ValueIsFalse(l, c.name), c.isFalse) << ToUtf8(c.name);
  }
  // AddNameValue adds a second line although b=TRUE is still there, so the deletion below has to
  // remove both lines for the name to be gone.
  AddNameValue(l, u"b", u"2");
  DeleteNameLines(l, u"B");
  EXPECT_EQ(IndexOfName(l, u"b"), -1);
  // Only the first equals sign separates name and value, so a=1=2 keeps 1=2. A line without one
  // becomes empty but keeps its place in the list.
  StringList r{u"a=1=2", u"x"};
  ReduceToValues(r);
  EXPECT_EQ(r, (StringList{u"1=2", u""}));

  StringList names{u"Depth [m]", u"Name [x] [y]", u"1\tTab", u"file*.txt"};
  // The flag chooses the bracket where the entry is cut. At the last one Name [x] [y] becomes Name
  // [x] and matches, at the first one only Name is left.
  EXPECT_EQ(IndexOfNameBeforeBracket(names, u"name [x]", false), 1);
  EXPECT_EQ(IndexOfNameBeforeBracket(names, u"name [x]", true), -1);
  EXPECT_EQ(IndexOfBracketedText(names, u"m"), 0);
  EXPECT_EQ(IndexOfTabValue(names, u"Tab"), 2);
  // Unlike the lookups by name, this one compares the exact case.
  EXPECT_EQ(IndexOfStr(names, u"depth [m]"), -1);
  // The wildcard belongs to the text being searched for, and the asterisk in the entry file*.txt
  // is an ordinary character.
  EXPECT_EQ(IndexOfWildcardMatch(names, u"name*", false), 1);
  ReverseList(names);
  EXPECT_EQ(names.front(), u"file*.txt");
  auto sorted = CreateSortedList();
  sorted.insert(u"b");
  sorted.insert(u"a");
  // A repeated entry is dropped, which is why the size below is 2 and not 3.
  sorted.insert(u"b");
  EXPECT_EQ(sorted.size(), 2u);
  // Only the given number of characters is compared, without regard to case. With four, x against
  // y decides and the result is negative.
  EXPECT_EQ(CompareTextPrefix(u"ABCx", u"abcy", 3), 0);
  EXPECT_LT(CompareTextPrefix(u"ABCx", u"abcy", 4), 0);
  // Each entry, the last one included, ends with a carriage return and a line feed, and the umlaut
  // takes one byte.
  Bytes b = ListToByteArray({u"a", u"\u00E4"});
  EXPECT_EQ(b, (Bytes{'a', '\r', '\n', 0xE4, '\r', '\n'}));
}

TEST(ExtStrText, MatchingTable) {
  // The pattern has to cover the whole text, so ab does not match abc. An asterisk may stand for
  // nothing at all, as in ab* against ab or * against empty text.
  struct Case {
    const char16_t *text, *pattern;
    bool caseSensitive, want;
  } cases[] = {
      {u"", u"*", true, true},        {u"abc", u"a?c", true, true},   {u"abc", u"A*", true, false},
      {u"abc", u"A*", false, true},   {u"ab", u"ab*", true, true},    {u"abc", u"a*c", true, true},
      {u"abc", u"a*d", true, false},  {u"abc", u"ab", true, false},   {u"ab", u"abc", true, false},
      {u"axbxc", u"a*x*c", true, true}, {u"\u00E4b", u"\u00C4B", false, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesWildcard(c.text, c.pattern, c.caseSensitive), c.want) << ToUtf8(c.text) << " ~ " << ToUtf8(c.pattern);
  // The text is split at commas before matching. As a whole it starts with x, so only the part abc
  // can fit a%.
  EXPECT_TRUE(MatchesAnyLikePattern(u"x, abc", {u"q", u"a%"}));
  EXPECT_TRUE(MatchesAnyLikePattern(u"abc", {u"a_c"}));
  // Like patterns respect case, and they use % and _ where the wildcard match uses * and ?.
  EXPECT_FALSE(MatchesAnyLikePattern(u"ABC", {u"a%"}));
}

TEST(ExtStrText, TextFilesRoundTrip) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // files.
  auto dir = std::filesystem::temp_directory_path() / ("extstr_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  String ansi = FromUtf8((dir / "ansi.txt").string());
  String utf8 = FromUtf8((dir / "utf8.txt").string());
  SaveTextFile(ansi, u"a\nb\u00E4");
  // The single line feed becomes a carriage return and line feed, and the last line gets an ending
  // too. That makes seven characters: a, two for the line end, b, the umlaut and two more.
  EXPECT_EQ(LoadTextFile(ansi), u"a\r\nb\u00E4\r\n");
  EXPECT_EQ(std::filesystem::file_size(dir / "ansi.txt"), 7u);  // one byte per character in the ANSI code page
  SaveTextFile(ansi, u"\u0416");                                 // not in the ANSI code page: nothing is lost
  // LoadTextFile has to notice by itself that this file is not in the ANSI code page, because the
  // call is the same as for the first file.
  EXPECT_EQ(LoadTextFile(ansi), u"\u0416\r\n");
  SaveUTF8TextFile(utf8, u"\u0416x");
  EXPECT_EQ(LoadUTF8TextFile(utf8), u"\u0416x\r\n");
  // A missing file is an error and must not look like an empty one.
  EXPECT_THROW(LoadTextFile(FromUtf8((dir / "missing.txt").string())), std::exception);
  std::filesystem::remove_all(dir);

  // The literal is in two pieces because a following a would otherwise be read as another digit of
  // the hexadecimal escape.
  EXPECT_EQ(WideToCodePage(u"\u0416a", 1251), std::string("\xC6" "a"));
  // The flag selects the Cyrillic code page, where byte C6 is this letter. Without it the Western
  // one applies.
  EXPECT_EQ(AnsiToWide("\xC6", true), u"\u0416");
  EXPECT_EQ(AnsiToWide("\xE4", false), u"\u00E4");
  EXPECT_EQ(CodePageToWide("\x84", 850), u"\u00E4");
  // A letter and its combining mark become the code page's precomposed
  // letter; a mark the code page cannot join to its letter is discarded.
  struct Composite {
    const char16_t* text;
    uint16_t codePage;
    std::string bytes;
  } composites[] = {
      {u"e\u0301", 1252, "\xE9"},          {u"Cafe\u0301 A\u0308", 1252, "Caf\xE9 \xC4"},
      {u"S\u030C", 1252, "\x8A"},          {u"q\u0301", 1252, "q"},
      {u"o\u030B", 1252, "o"},              {u"\u0415\u0308\u0438\u0306", 1251, "\xA8\xE9"},
      {u"a\u0308", 850, "\x84"},           {u"\u0301x", 1252, "x"},
  };
  // The row with o and the double acute shows that the code page decides: Unicode has a joined
  // letter for it but 1252 does not, so the plain o remains. A mark with no letter before it is
  // dropped too.
  for (const auto& c : composites) EXPECT_EQ(WideToCodePage(c.text, c.codePage), c.bytes) << ToUtf8(c.text);
}

TEST(ExtStrText, EnvironmentHelpers) {
  EnsureMessageTablesLoaded();
  // The account name as the system's own tool reports it.
  std::string expected;
  // If the tool cannot be started or prints nothing, the expected name stays empty and the
  // comparison is left out.
  if (FILE* id = ::popen("id -un 2>/dev/null", "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, id)) expected += buf;
    ::pclose(id);
  }
  while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r')) expected.pop_back();
  // A longer account name is expected to be cut to 40 characters.
  if (!expected.empty()) { EXPECT_EQ(ToUtf8(GetWindowsUserName()), expected.substr(0, 40)); }
  const String upper = GetWindowsUserNameUpper();
  EXPECT_TRUE(SameText(upper, GetWindowsUserName()));
  // Only the ASCII letters are checked for lower case.
  EXPECT_EQ(std::count_if(upper.begin(), upper.end(), [](char16_t c) { return c >= u'a' && c <= u'z'; }), 0);
  EXPECT_DOUBLE_EQ(GetScreenScaleFactor(), 1.0);

  // The hint names the configured help key.
  const TResourceLanguage language = UserLanguage();
  SetUserLanguageValue(TResourceLanguage::sstr_english);
  const String list = u"Entry could not be found in the pre-defined list. Please choose an entry from the list";
  EXPECT_EQ(GetNotInListMessage(false), list + u".");
  EXPECT_EQ(GetNotInListMessage(true),
            list + u" or use the shortcut Ctrl+F1 for more information on this data field.");  // default F1
  // Key codes count up from F1 at 112, so 116 - 111 gives F5 and 123 gives F12.
  for (int key : {116, 123}) {
    SetHelpKeyVirtualCode(key);
    const String hint = GetNotInListMessage(true);
    EXPECT_NE(hint.find(u"Ctrl+F" + IntToStr(key - 111) + u" for"), String::npos) << key;
    // The blank behind F1 matters, because F12 also begins with F1.
    EXPECT_EQ(hint.find(u"F1 "), String::npos) << key;
  }
  SetHelpKeyVirtualCode(112);
  SetUserLanguageValue(language);

  BeginWaitCursor();
  EXPECT_EQ(ScreenCursor(), kCursorWait);
  BeginWaitCursor();  // already set: the inner pair leaves it
  EndWaitCursor();
  EXPECT_EQ(ScreenCursor(), kCursorWait);
}
