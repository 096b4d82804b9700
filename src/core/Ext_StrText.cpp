// Text and token helpers: cutting, trimming, replacing, quoting, splitting,
// name=value lines, matching, text files and a few environment helpers.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <iconv.h>
#include <random>

#include "core/AtomicFile.h"
#include "core/CodePages.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"

namespace stavix::Ext_Str {

// ---------------------------------------------------------------- case and trimming

char16_t UpperCharLocale(char16_t c) {
  // Every branch returns exactly one character for one character. Callers rely on that, because it
  // keeps offsets in a raised text valid in the original.
  if (c < 0x80) return UpCaseAscii(c);
  // Latin-1 small letters sit 0x20 above their capitals, so 0xE4 becomes 0xC4. 0xF7 is the
  // division sign in the middle of that run and must stay as it is.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 0x20);
  // The capital of this letter lies outside Latin-1, so the fixed distance of 0x20 cannot reach
  // it.
  if (c == 0xFF) return 0x178;
  // The micro sign rises to the Greek capital Mu. LowerCharLocale takes that capital to 0x3BC, so
  // raising and lowering does not always return the starting character.
  if (c == 0xB5) return 0x39C;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A: pairs of capital and small letter, with two runs of odd capitals.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? char16_t(c - 1) : c;
    // Dotless i and long s have plain ASCII capitals, and the odd/even rule below would give them
    // a wrong neighbour.
    if (c == 0x131) return u'I';
    if (c == 0x17F) return u'S';
    // These two have no single-character capital and stay unchanged.
    if (c == 0x138 || c == 0x149) return c;
    // In the rest of the block the capital is even and its small letter is the next odd code:
    // 0x101 gives 0x100, while 0x100 stays.
    return (c % 2 == 1) ? char16_t(c - 1) : c;
  }
  // Greek small letters sit 0x20 above the capitals. Final sigma, 0x3C2, is kept out because the
  // subtraction would land on 0x3A2, which is no letter.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return char16_t(c - 0x20);
  // Final sigma shares the ordinary capital Sigma, so both small forms compare equal once raised.
  if (c == 0x3C2) return 0x3A3;
  // The accented vowels have no constant distance to their capitals, so a table indexed from 0x3AC
  // supplies them: 0x3AD picks entry 1, which is 0x388.
  if (c >= 0x3AC && c <= 0x3AF) {
    static const char16_t map[] = {0x386, 0x388, 0x389, 0x38A};
    return map[c - 0x3AC];
  }
  if (c >= 0x430 && c <= 0x44F) return char16_t(c - 0x20);
  // This Cyrillic run lies 0x50 above its capitals, not 0x20: 0x451 gives 0x401.
  if (c >= 0x450 && c <= 0x45F) return char16_t(c - 0x50);
  // The excluded codes are a number sign and combining marks, which have no case but sit inside
  // the range of letter pairs.
  if (c >= 0x460 && c <= 0x4FF && c != 0x482 && !(c >= 0x483 && c <= 0x489)) {
    // In this run the capitals are odd and the small letters even, the reverse of the pairs around
    // it: 0x4C2 gives 0x4C1.
    if (c >= 0x4C1 && c <= 0x4CE) return (c % 2 == 0) ? char16_t(c - 1) : c;
    // This small letter lies apart from its capital, which stands just before the odd run.
    if (c == 0x4CF) return 0x4C0;
    return (c % 2 == 1) ? char16_t(c - 1) : c;
  }
  return c;
}

// Lowers one character by the same block layout as UpperCharLocale, again one for one. It is not
// an exact inverse: several small letters can share a capital, and a character outside the ranges
// tested here comes back unchanged.
char16_t LowerCharLocale(char16_t c) {
  if (c < 0x80) return LowCaseAscii(c);
  // 0xD7 is the multiplication sign among the capitals and must not be shifted.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 0x20);
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F) {
    // The odd runs again: here the capital is odd and the small letter follows it, so 0x139 gives
    // 0x13A.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? char16_t(c + 1) : c;
    if (c == 0x130) return u'i';
    // These are small letters already, though 0x138 is even and would otherwise be taken for a
    // capital.
    if (c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 0) ? char16_t(c + 1) : c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return char16_t(c + 0x20);
  if (c >= 0x410 && c <= 0x42F) return char16_t(c + 0x20);
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 0x50);
  return c;
}

// Works character by character, so the result has the same length as the input. FindSub and
// ReplaceAllText use positions found in the raised copy to cut the original, and they would cut at
// wrong places if this ever changed the length.
String UpperCaseLocale(StringView s) {
  String r(s);
  for (auto& c : r) c = UpperCharLocale(c);
  return r;
}

String LowerCaseLocale(StringView s) {
  String r(s);
  for (auto& c : r) c = LowerCharLocale(c);
  return r;
}

// Cuts everything up to and including the blank at both ends, which covers tabs, line breaks and
// other control characters but not the no-break space. A text of blanks only gives an empty
// string, since the second loop stops at b.
String Trim(StringView s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return String(s.substr(b, e - b));
}

String TrimRight(StringView s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] <= u' ') --e;
  return String(s.substr(0, e));
}

String TrimLeft(StringView s) {
  size_t b = 0;
  while (b < s.size() && s[b] <= u' ') ++b;
  return String(s.substr(b));
}

// ---------------------------------------------------------------- characters and counting

char16_t FirstChar(StringView text) { return text.empty() ? u'\0' : text.front(); }
// Only ASCII letters are raised here, unlike in UpperFirstChar, so a leading umlaut comes back as
// it stands. An empty text gives the null character.
char16_t FirstCharUpper(StringView text) { return text.empty() ? u'\0' : UpCaseAscii(text.front()); }
char16_t LastChar(StringView text) { return text.empty() ? u'\0' : text.back(); }

// highIndex is the last valid index, not the count: a set of two characters is passed with 1, a
// single character with 0, and -1 means an empty set.
bool CharInSet(char16_t c, const char16_t* chars, int highIndex) {
  for (int i = 0; i <= highIndex; ++i)
    if (chars[i] == c) return true;
  return false;
}

int CountChar(StringView text, char16_t c) { return int(std::count(text.begin(), text.end(), c)); }

// Counts by erasing each hit and searching again from the start, so a hit can also form where the
// two sides close up: "ab" is counted twice in "aabb". An empty sub returns 0 at once, because it
// would be found forever.
int CountSubstring(StringView text, StringView sub, bool ignoreCase) {
  if (text.empty() || sub.empty()) return 0;
  String work = ignoreCase ? UpperCaseLocale(text) : String(text);
  String s = ignoreCase ? UpperCaseLocale(sub) : String(sub);
  int n = 0;
  for (size_t p; (p = work.find(s)) != String::npos;) {
    work.erase(p, s.size());
    ++n;
  }
  return n;
}

// The text to look for comes first and the text to search second. An empty sub is found in every
// text.
bool ContainsText(StringView sub, StringView text) {
  return UpperCaseLocale(text).find(UpperCaseLocale(sub)) != String::npos;
}

// ---------------------------------------------------------------- cutting

String LeftStr(StringView text, int n) { return n <= 0 ? String() : String(text.substr(0, size_t(n))); }

// Cuts at the first occurrence: "a=b=c" with '=' gives "a". wholeIfMissing decides whether a text
// without the character comes back whole or as an empty string.
String TextBeforeChar(StringView text, char16_t c, bool wholeIfMissing) {
  size_t p = text.find(c);
  if (p == StringView::npos) return wholeIfMissing ? String(text) : String();
  return String(text.substr(0, p));
}

// The counterpart of TextBeforeChar at the same first occurrence, so "a=b=c" gives "b=c" and later
// delimiters stay in the result.
String TextAfterChar(StringView text, char16_t c, bool wholeIfMissing) {
  size_t p = text.find(c);
  if (p == StringView::npos) return wholeIfMissing ? String(text) : String();
  return String(text.substr(p + 1));
}

// The position returned without regard to case is found in the raised copies, yet it is valid in
// text because raising keeps the length. An empty sub is found at 0, so callers must test for it
// themselves.
static size_t FindSub(StringView text, StringView sub, bool caseSensitive) {
  if (caseSensitive) return text.find(sub);
  return UpperCaseLocale(text).find(UpperCaseLocale(sub));
}

// A missing or empty sub gives an empty string, whereas TextAfterSubstring gives the whole text in
// that case. Blanks in front of the hit are cut as well.
String TextBeforeSubstring(StringView text, StringView sub, bool caseSensitive) {
  size_t p = FindSub(text, sub, caseSensitive);
  if (p == String::npos || sub.empty()) return String();
  return TrimRight(text.substr(0, p));
}

// The rest behind the hit is returned untrimmed. A missing or empty sub returns the text
// unchanged, so an optional prefix can be removed without testing for it first.
String TextAfterSubstring(StringView text, StringView sub, bool caseSensitive) {
  size_t p = FindSub(text, sub, caseSensitive);
  if (p == String::npos || sub.empty()) return String(text);
  return String(text.substr(p + sub.size()));
}

// Without a dot the whole text is the result, so a caller cannot tell "gz" from "a.gz" by it.
String TextAfterLastDot(StringView text) {
  size_t p = text.rfind(u'.');
  return p == StringView::npos ? String(text) : String(text.substr(p + 1));
}

// trimWhole matters only when the start marker is missing or empty: then the whole text comes back
// trimmed instead of an empty string. A missing or empty end marker gives an empty string in
// either case.
String TextBetween(StringView text, StringView startMarker, StringView endMarker, bool trimWhole) {
  size_t p = startMarker.empty() ? StringView::npos : text.find(startMarker);
  if (p == StringView::npos) return trimWhole ? Trim(text) : String();
  // The end marker is searched only behind the start marker, so both may be the same text: "a|b|c"
  // with "|" twice gives "b".
  StringView rest = text.substr(p + startMarker.size());
  size_t e = endMarker.empty() ? StringView::npos : rest.find(endMarker);
  if (e == StringView::npos) return String();
  return Trim(rest.substr(0, e));
}

// Starts at the last closing character and walks left to the opening one that belongs to it:
// "f(a(b)c)" gives "a(b)c". When none matches, everything before the last closing character is
// returned.
String ExtractBracketed(StringView text, char16_t open, char16_t close) {
  size_t last = text.rfind(close);
  if (last == StringView::npos) return String();
  // Counts brackets still to be opened. The last closing one is already counted, and the loop
  // starts to the left of it.
  int depth = 1;
  for (size_t i = last; i-- > 0;) {
    if (text[i] == close) {
      ++depth;
    } else if (text[i] == open) {
      if (--depth == 0) return String(text.substr(i + 1, last - i - 1));
    }
  }
  return String(text.substr(0, last));
}

// -1 stands for an empty text and for content that does not parse as a number. A bracketed -1
// cannot be told apart from these.
int BracketedInt(StringView text, char16_t open, char16_t close) {
  if (text.empty()) return -1;
  int32_t v;
  return TryTextToInt(ExtractBracketed(text, open, close), v) ? v : -1;
}

// The tab is only a fallback: it is looked for when the delimiter does not occur at all, even if a
// tab stands in front of the delimiter. With firstOccurrence false, "a[1][2]" is cut at the last
// '[' and gives "a[1]".
String TextBeforeDelimiterOrTab(StringView text, char16_t delimiter, bool firstOccurrence) {
  auto find = [&](char16_t c) { return firstOccurrence ? text.find(c) : text.rfind(c); };
  size_t p = find(delimiter);
  if (p == StringView::npos) p = find(u'\t');
  if (p == StringView::npos) return TrimRight(text);
  return TrimRight(text.substr(0, p));
}

// Reads lines of the form number, tab, text: "12", a tab and "Wall" set number to 12 and return
// "Wall". Without a tab the whole text is returned, and number is -1 then as well as when the
// front part is no number.
String SplitTabValue(StringView text, int& number) {
  size_t p = text.find(u'\t');
  if (p == StringView::npos) {
    number = -1;
    return String(text);
  }
  int32_t v;
  number = TryTextToInt(text.substr(0, p), v) ? v : -1;
  return String(text.substr(p + 1));
}

// Splits in place at the first '@'. Without one, text stays untouched and is not trimmed either.
void SplitAtSign(String& text, String& suffix) {
  size_t p = text.find(u'@');
  if (p == String::npos) {
    suffix.clear();
    return;
  }
  // The suffix must be taken first, because the next line overwrites text.
  suffix = text.substr(p + 1);
  text = TrimRight(StringView(text).substr(0, p));
}

// The dots come on top of n, so the result can be n + 3 characters long: "abcdef" with 3 gives
// "abc...". A negative n switches the cut off.
String TruncateWithEllipsis(StringView text, int n) {
  if (n >= 0 && text.size() > size_t(n)) return String(text.substr(0, size_t(n))) + u"...";
  return String(text);
}

// Word wrap of one line at blanks, tabs and "-" (text in quotes is kept
// together); the break characters stay at the end of their line.
static String WrapOneLine(StringView line, int width) {
  auto isBreak = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'-'; };
  auto isQuote = [](char16_t c) { return c == u'\'' || c == u'"'; };
  String result;
  size_t linePos = 0, pos = 0, breakPos = 0;
  bool haveBreak = false;
  int col = 0;
  // A blank means that the scan is outside quotes; otherwise this holds the quote character that
  // must close the run. The other kind of quote inside a run is therefore plain text.
  char16_t quote = u' ';
  while (pos < line.size()) {
    char16_t c = line[pos];
    if (isBreak(c)) {
      // Only breaks outside quotes are remembered, and a later one replaces an earlier one, so the
      // line is cut at the last possible place.
      if (quote == u' ') {
        breakPos = pos;
        haveBreak = true;
      }
    } else if (isQuote(c)) {
      if (c == quote)
        quote = u' ';
      else if (quote == u' ')
        quote = c;
    }
    ++pos;
    ++col;
    // The cut happens only once the width has been exceeded and a break is known; a word longer
    // than the width stays whole. With width 5, "aaa bbb" exceeds it at the second b and is cut
    // behind the blank at index 3, giving "aaa " and "bbb".
    if (quote == u' ' && col > width && haveBreak && breakPos >= linePos) {
      result.append(line.substr(linePos, breakPos - linePos + 1));
      // The scan goes back to just behind the break and reads those characters again for the new
      // line. The quote state needs no repair, because both the break and this point lie outside
      // quotes.
      pos = breakPos + 1;
      while (pos < line.size() && isBreak(line[pos])) ++pos;
      // No line break is written when nothing follows, so a line ending in blanks gains no empty
      // line.
      if (pos < line.size()) result += u"\r\n";
      linePos = pos;
      col = 0;
      haveBreak = false;
    }
  }
  result.append(line.substr(std::min(linePos, line.size())));
  return result;
}

// Wraps each line by itself, so existing line breaks survive and are written as CR LF whatever
// they were before. The result has no line break at its end.
String WrapLines(StringView text, int width) {
  StringList lines;
  size_t start = 0;
  // The index runs one past the end on purpose: that extra step closes a last line without a line
  // break.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u'\r' || text[i] == u'\n') {
      // Empty lines inside the text are kept, but a line break at the very end adds no empty line
      // after it.
      if (i < text.size() || start < text.size()) lines.emplace_back(text.substr(start, i - start));
      // CR LF counts as one break; without this step the LF would produce an extra empty line.
      if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  String r;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) r += u"\r\n";
    r += WrapOneLine(lines[i], width);
  }
  return r;
}

// ---------------------------------------------------------------- trimming, filling, case

String TrimRightChars(StringView text, const char16_t* chars, int highIndex) {
  size_t e = text.size();
  while (e > 0 && CharInSet(text[e - 1], chars, highIndex)) --e;
  return String(text.substr(0, e));
}

String TrimLeftChars(StringView text, const char16_t* chars, int highIndex) {
  size_t b = 0;
  while (b < text.size() && CharInSet(text[b], chars, highIndex)) ++b;
  return String(text.substr(b));
}

// The address of the single character serves as a set whose highest index is 0.
String TrimRightChar(StringView text, char16_t c) { return TrimRightChars(text, &c, 0); }
String TrimLeftChar(StringView text, char16_t c) { return TrimLeftChars(text, &c, 0); }

// width is a minimum: a text that is already as long or longer comes back whole and is never cut.
String PadLeft(StringView text, char16_t c, int width) {
  if (width <= 0 || text.size() >= size_t(width)) return String(text);
  return String(size_t(width) - text.size(), c) + String(text);
}

String RepeatChar(char16_t c, int n) { return n <= 0 ? String() : String(size_t(n), c); }

String UpperFirstChar(StringView text) {
  String r(text);
  if (!r.empty()) r[0] = UpperCharLocale(r[0]);
  return r;
}

String LowerFirstChar(StringView text) {
  String r(text);
  if (!r.empty()) r[0] = LowerCharLocale(r[0]);
  return r;
}

// ---------------------------------------------------------------- replacing and composing

String ReplaceChar(StringView text, char16_t oldChar, char16_t newChar) {
  String r(text);
  std::replace(r.begin(), r.end(), oldChar, newChar);
  return r;
}

String ReplaceChars(StringView text, const char16_t* chars, int highIndex, char16_t newChar) {
  String r(text);
  for (auto& c : r)
    if (CharInSet(c, chars, highIndex)) c = newChar;
  return r;
}

// Searches the original text and continues behind each hit, so inserted text is not searched
// again: replacing "a" by "aa" ends normally. The test for an empty pattern is needed because such
// a pattern would match at the same position without end.
String ReplaceAll(StringView text, StringView pattern, StringView replacement) {
  if (pattern.empty()) return String(text);
  String r;
  size_t pos = 0;
  for (size_t p; (p = text.find(pattern, pos)) != StringView::npos; pos = p + pattern.size()) {
    r.append(text.substr(pos, p - pos));
    r.append(replacement);
  }
  r.append(text.substr(pos));
  return r;
}

// Finds the hits in raised copies but copies the parts between them from the original, so their
// case is kept. This works only because raising leaves all positions unchanged.
String ReplaceAllText(StringView text, StringView pattern, StringView replacement) {
  if (pattern.empty()) return String(text);
  String up = UpperCaseLocale(text), pat = UpperCaseLocale(pattern);
  String r;
  size_t pos = 0;
  for (size_t p; (p = up.find(pat, pos)) != String::npos; pos = p + pat.size()) {
    r.append(text.substr(pos, p - pos));
    r.append(replacement);
  }
  r.append(text.substr(pos));
  return r;
}

// The same seven separators are the full choice in RemoveListedSeparators, so the two lists belong
// together.
String RemoveChars(StringView text) {
  String r;
  for (char16_t c : text)
    if (StringView(u",;-+():").find(c) == StringView::npos) r.push_back(c);
  return r;
}

// format selects which of the seven separators go; its other characters are ignored. With format
// ",x" the text "1,2x(3)" becomes "12x(3)".
String RemoveListedSeparators(StringView text, StringView format) {
  String r(text);
  for (char16_t c : format) {
    if (StringView(u",;-+():").find(c) == StringView::npos) continue;
    r.erase(std::remove(r.begin(), r.end(), c), r.end());
  }
  return r;
}

// Adds a blank only where another character follows and is not a blank already: "a,b; c," becomes
// "a, b; c,".
String SpaceAfterSeparators(StringView text) {
  String r;
  for (size_t i = 0; i < text.size(); ++i) {
    r.push_back(text[i]);
    if ((text[i] == u',' || text[i] == u';') && i + 1 < text.size() && text[i + 1] != u' ') r.push_back(u' ');
  }
  return r;
}

// The suffix %MACRON is a command, not text: it draws a line over the text by combining
// characters. Any other suffix is simply appended.
String AppendSuffixOrMacron(StringView text, StringView suffix) {
  if (suffix.empty()) return String(text);
  if (!SameText(suffix, u"%MACRON")) return String(text) + String(suffix);
  if (text.empty()) return String();
  // One character takes the ordinary combining macron.
  if (text.size() == 1) return String(text) + u"\u0304";
  String r;
  for (size_t i = 0; i < text.size(); ++i) {
    r.push_back(text[i]);
    // The double macron spans the characters before and after it, so it stands between neighbours
    // and none follows the last one: three characters take two marks.
    if (i + 1 < text.size()) r.push_back(u'\u035E');
  }
  return r;
}

String AppendCharIfMissing(StringView text, char16_t c) {
  if (!text.empty() && text.back() == c) return String(text);
  return String(text) + c;
}

String AppendIfNotEmpty(StringView text, StringView separator) {
  return text.empty() ? String() : String(text) + String(separator);
}

// Only text1 decides about the separator. An empty text2 therefore leaves it at the end: "a", ","
// and "" give "a,".
String ConcatWithSeparator(StringView text1, StringView separator, StringView text2) {
  String r(text1);
  if (!text1.empty()) r += separator;
  r += text2;
  return r;
}

String AppendBracketed(StringView text, StringView value) {
  return value.empty() ? String(text) : String(text) + u" [" + String(value) + u"]";
}

String AppendBracketedWide(StringView text, StringView value) {
  return value.empty() ? String(text) : String(text) + u"   [" + String(value) + u"]";
}

// Zero and negative numbers count as not set and add nothing.
String AppendPositiveInt(StringView text, int64_t n) { return n > 0 ? String(text) + IntToStr(n) : String(text); }

// ---------------------------------------------------------------- quoting and escaping

String InParentheses(StringView text) { return u"(" + String(text) + u")"; }
String InBrackets(StringView text) { return u"[" + String(text) + u"]"; }
String InDollars(StringView text) { return u"$" + String(text) + u"$"; }
String QuoteWith(StringView text, char16_t quote) { return String(1, quote) + String(text) + quote; }
String DoubleQuoted(StringView text) { return QuoteWith(text, u'"'); }

// Takes at most one quote from each end, and each end is tested by itself, so an unpaired quote
// goes too. The second test for empty is needed because a text of one quote is empty by then.
String StripQuoteChar(StringView text, char16_t quote) {
  if (!text.empty() && text.front() == quote) text.remove_prefix(1);
  if (!text.empty() && text.back() == quote) text.remove_suffix(1);
  return String(text);
}

// Single quotes are taken off first, so double quotes inside single ones are both removed, while
// single quotes inside double ones remain.
String StripQuotes(StringView text) { return StripQuoteChar(StripQuoteChar(text, u'\''), u'"'); }

// Returns only the escaped content; the surrounding quotes are left to the caller.
String JSONEscape(StringView text) {
  static const char16_t* hex = u"0123456789abcdef";
  String r;
  for (char16_t c : text) {
    switch (c) {
      case u'"': r += u"\\\""; break;
      case u'\\': r += u"\\\\"; break;
      case u'\b': r += u"\\b"; break;
      case u'\f': r += u"\\f"; break;
      case u'\n': r += u"\\n"; break;
      case u'\r': r += u"\\r"; break;
      case u'\t': r += u"\\t"; break;
      default:
        if (c < 0x20) {
          r += u"\\u00";
          r.push_back(hex[c >> 4]);
          r.push_back(hex[c & 15]);
        } else {
          r.push_back(c);  // characters outside ASCII stay unchanged
        }
    }
  }
  return r;
}

String HTMLEncodeUmlauts(StringView text) {
  // The ampersand must stay the first entry, because the replacements run one after another over
  // the whole text. Placed later, it would escape the entities already written and turn "&lt;"
  // into "&amp;lt;".
  static const std::pair<const char16_t*, const char16_t*> reps[] = {
      {u"&", u"&amp;"},   {u"\u00C4", u"&Auml;"}, {u"\u00E4", u"&auml;"}, {u"\u00D6", u"&Ouml;"},
      {u"\u00F6", u"&ouml;"}, {u"\u00DC", u"&Uuml;"}, {u"\u00FC", u"&uuml;"}, {u"\u00DF", u"&#223;"},
      {u"<", u"&lt;"},    {u">", u"&gt;"},        {u"\"", u"&quot;"},     {u"'", u"&apos;"}};
  String r(text);
  for (const auto& [from, to] : reps) r = ReplaceAll(r, from, to);
  return r;
}

// Capital and small umlauts both give small letters, and an umlaut lengthens the name by one
// character. Characters not listed pass unchanged.
String ToSafeFileName(StringView text) {
  String r;
  for (char16_t c : text) {
    switch (c) {
      case u' ': r += u'_'; break;
      case u'\u00E4': case u'\u00C4': r += u"ae"; break;
      case u'\u00F6': case u'\u00D6': r += u"oe"; break;
      case u'\u00FC': case u'\u00DC': r += u"ue"; break;
      case u'\u00E9': case u'\u00C9': case u'\u00E8': case u'\u00C8': r += u'e'; break;
      case u'\u00DF': r += u"ss"; break;
      default: r += c;
    }
  }
  return r;
}

// Limits a name to letters, digits and underscores and to 30 characters. Names that differ only in
// replaced characters come out equal.
String ToDXFName(StringView name) {
  String r(name);
  for (auto& c : r) {
    bool ok = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
              (c >= 0xC0 && c <= 0xFF);
    if (!ok) c = u'_';
  }
  if (r.size() <= 30) return r;
  // A number behind the last underscore is kept when the name is shortened, so numbered names stay
  // distinct. That underscore may also be one put in for a replaced character above.
  size_t us = r.rfind(u'_');
  if (us == String::npos) return r.substr(0, 30);
  String num = r.substr(us + 1);
  int32_t v;
  // With the suffix "_12" the first 27 characters stay, and 27 + 1 + 2 makes 30. The limit of 29
  // for the digits leaves at least one character of the name.
  if (TryTextToInt(num, v) && num.size() < 29) return r.substr(0, 29 - num.size()) + u"_" + num;
  return r.substr(0, 30);
}

// Red is in the lowest byte of color and comes first in the text: 0x0000FF gives "#FF0000". The
// top byte is ignored.
String ColorToHTML(uint32_t color) {
  // Room for '#', six digits and the closing null.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  return FromUtf8(buf);
}

// Swaps the red and blue bytes and raises the top byte by one modulo 256, so 0xFF turns into 0:
// 0xFF112233 gives 0x00332211.
uint32_t AlphaColorToColor(uint32_t alphaColor) {
  uint32_t a = (((alphaColor >> 24) & 0xFF) + 1) & 0xFF;
  uint32_t r = (alphaColor >> 16) & 0xFF, g = (alphaColor >> 8) & 0xFF, b = alphaColor & 0xFF;
  return (a << 24) | (b << 16) | (g << 8) | r;
}

String NewGUIDString() {
  uint8_t bytes[16];
  try {
    // opening the random device costs more than reading it: each thread keeps its own open
    thread_local std::random_device rd;
    // Four draws of 32 bits fill the 16 bytes. A failure to open the device and a failure to read
    // it both end in the same error below.
    for (int i = 0; i < 16; i += 4) {
      uint32_t v = rd();
      for (int k = 0; k < 4; ++k) bytes[i + k] = uint8_t(v >> (8 * k));
    }
  } catch (const std::exception&) {
    throw EStavixError::CreateStr(u"Error creating GUID");
  }
  // Marks the value as a random (version 4) GUID: the high half of byte 6 becomes 4.
  bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);
  // Sets the two top bits of byte 8 to 10, the standard variant, so the fourth group begins with
  // 8, 9, A or B.
  bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  String r;
  // 32 digits, 4 dashes and 2 braces.
  r.reserve(38);
  r += u'{';
  for (int i = 0; i < 16; ++i) {
    // The dashes stand before these bytes, which gives groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) r += u'-';
    r += kHex[bytes[i] >> 4];
    r += kHex[bytes[i] & 0x0F];
  }
  r += u'}';
  return r;
}

// ---------------------------------------------------------------- splitting and joining

int SplitText(StringView text, const char16_t* delimiters, int highIndex, bool trim, bool skipEmpty,
              StringList& list) {
  // The list is emptied before text is read, so text must not be a view into one of its own
  // strings.
  list.clear();
  if (text.empty()) return 0;
  // Trimming comes before the test for empty, so with both options on a part of blanks is dropped
  // too. With both off, "a,,b," gives "a", "", "b" and "".
  auto add = [&](StringView part) {
    String p = trim ? Trim(part) : String(part);
    if (!(p.empty() && skipEmpty)) list.push_back(std::move(p));
  };
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (CharInSet(text[i], delimiters, highIndex)) {
      add(text.substr(start, i - start));
      start = i + 1;
    }
  }
  add(text.substr(start));  // the part after the last delimiter, empty after a trailing one
  return int(list.size());
}

int SplitByChar(StringView text, char16_t delimiter, StringList& list, bool trim, bool skipEmpty) {
  return SplitText(text, &delimiter, 0, trim, skipEmpty, list);
}

// Splits into a list of its own first, because SplitText empties its target and the existing
// entries must stay.
void AddSplitText(StringList& list, StringView text, char16_t delimiter, bool trim, bool skipEmpty) {
  if (text.empty()) return;
  StringList parts;
  SplitByChar(text, delimiter, parts, trim, skipEmpty);
  list.insert(list.end(), parts.begin(), parts.end());
}

// Returns whether the text holds at least one line that is not blank. A null list asks only for
// that answer, and the lines go into a temporary.
bool SplitLines(StringView text, StringList* list) {
  StringList temp;
  StringList& target = list ? *list : temp;
  static const char16_t delims[] = {u'\r', u'\n'};
  // The two characters of CR LF are separate delimiters, which leaves an empty part between them;
  // skipping empty parts removes it together with blank lines.
  return SplitText(text, delims, 1, true, true, target) > 0;
}

// Turns the parts into growing paths: "a/b/c" gives "a", "a/b" and "a/b/c".
void SplitPrefixes(StringView text, char16_t delimiter, StringList& list) {
  SplitByChar(text, delimiter, list, false, false);
  // Must run forward, since each entry builds on the one before it, which is already extended.
  for (size_t i = 1; i < list.size(); ++i) list[i] = list[i - 1] + delimiter + list[i];
}

// The parts of a delimited text; an empty part after a trailing delimiter
// does not count.
static StringList DelimitedParts(StringView text, char16_t delimiter) {
  StringList parts;
  if (text.empty()) return parts;
  SplitByChar(text, delimiter, parts, false, false);
  // "a;b;" splits into three parts and keeps two. Only one empty part is dropped, so "a;;" still
  // has an empty second field.
  if (text.back() == delimiter) parts.pop_back();
  return parts;
}

// The index counts from 0. A field beyond the end gives the same empty string as a field that is
// empty.
String GetDelimitedField(StringView text, char16_t delimiter, int index) {
  StringList parts = DelimitedParts(text, delimiter);
  if (index < 0 || size_t(index) >= parts.size()) return String();
  return parts[size_t(index)];
}

// Missing fields up to the index are added empty: setting index 3 of "a;b" to "v" gives "a;b;;v".
// A delimiter at the end of the text is not written back. A negative index changes nothing.
String SetDelimitedField(StringView text, StringView value, char16_t delimiter, int index) {
  if (index < 0) return String(text);
  StringList parts = DelimitedParts(text, delimiter);
  if (size_t(index) >= parts.size()) parts.resize(size_t(index) + 1);
  parts[size_t(index)] = String(value);
  String r;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) r += delimiter;
    r += parts[i];
  }
  return r;
}

String JoinNonEmpty(const StringList& list, StringView separator) {
  String r;
  bool first = true;
  for (const auto& s : list) {
    if (s.empty()) continue;
    if (!first) r += separator;
    r += s;
    first = false;
  }
  return r;
}

void SplitLineFields(StringView line, char16_t decimalChar, LineFields& fields, bool listSeparatorMode,
                     const TLocaleSettings& ls) {
  // Clears the fields before any return, so no values of the previous line remain when this one is
  // skipped.
  for (auto& f : fields) f.clear();
  if (listSeparatorMode) {
    StringList parts;
    // Empty parts are kept here, so each value stays in its own column. Parts beyond the number of
    // fields are ignored.
    SplitByChar(line, ls.ListSeparator, parts, true, false);
    for (size_t i = 0; i < parts.size() && i < fields.size(); ++i) fields[i] = parts[i];
    return;
  }
  if (line.empty()) return;
  auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  char16_t f = line[0];
  // The first character decides whether the line holds numbers at all; a line that starts with a
  // letter, such as a heading, leaves every field empty.
  if (!(f == u'-' || f == u'+' || isDigit(f) || f == u';' || f == decimalChar || f == u' ' || f == u'\t')) return;
  size_t pos = 0, n = 0;
  while (pos < line.size() && n < fields.size()) {
    char16_t c = line[pos];
    // A plus sign cannot begin a field but may stand inside one: "+1.5" gives "1.5", while "1E+3"
    // stays whole.
    if (c == u'-' || isDigit(c) || c == decimalChar) {
      size_t e = pos;
      while (e < line.size()) {
        char16_t d = line[e];
        // Only capital D and E count as exponent letters. The run is copied as text and not
        // checked as a number.
        if (d == u'-' || d == u'+' || d == u'D' || d == u'E' || isDigit(d) || d == decimalChar)
          ++e;
        else
          break;
      }
      fields[n++] = String(line.substr(pos, e - pos));
      pos = e;
    }
    ++pos;  // the separator behind the run, or a character that cannot begin a field
  }
}

// ---------------------------------------------------------------- name=value lines

static StringView NameOf(StringView line) {
  size_t p = line.find(u'=');
  return p == StringView::npos ? line : line.substr(0, p);
}

// Returns the first matching line. Lines without '=' are passed over, because NameOf would return
// such a line whole and it could pass for a name.
int IndexOfName(const StringList& list, StringView name) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].find(u'=') == String::npos) continue;
    if (SameText(NameOf(list[i]), name)) return int(i);
  }
  return -1;
}

// A missing name and an empty value both give an empty string. The value starts behind the first
// '=', so it may contain further ones.
String GetValue(const StringList& list, StringView name) {
  int i = IndexOfName(list, name);
  return i < 0 ? String() : TextAfterChar(list[size_t(i)], u'=', false);
}

// An empty value deletes the existing line of that name. For a name not yet in the list it appends
// "name=" instead.
void SetNameValue(StringList& list, StringView name, StringView value) {
  int i = IndexOfName(list, name);
  if (i < 0) {
    list.push_back(String(name) + u"=" + String(value));
  } else if (value.empty()) {
    list.erase(list.begin() + i);
  } else {
    list[size_t(i)] = String(name) + u"=" + String(value);
  }
}

// Appends without looking for the name, so duplicates can arise; IndexOfName then finds the
// earliest of them.
void AddNameValue(StringList& list, StringView name, StringView value) {
  list.push_back(String(name) + u"=" + String(value));
}

void DeleteNameLines(StringList& list, StringView name) {
  // Searches again after each erase, because the following lines have moved up; this removes
  // duplicates as well.
  for (int i; (i = IndexOfName(list, name)) >= 0;) list.erase(list.begin() + i);
}

// A line without '=' becomes empty but is not removed, so the line numbers stay the same.
void ReduceToValues(StringList& list) {
  for (auto& line : list) line = TextAfterChar(line, u'=', false);
}

// Only "true" and "1" count as true. ValueIsNotFalse differs on any other text: for "yes" this
// returns false and that returns true. The default applies only to a missing or empty value.
bool ValueIsTrue(const StringList& list, StringView name, bool defaultValue) {
  String v = GetValue(list, name);
  if (v.empty()) return defaultValue;
  return SameText(v, u"true") || v == u"1";
}

bool ValueIsNotFalse(const StringList& list, StringView name, bool defaultValue) {
  String v = GetValue(list, name);
  if (v.empty()) return defaultValue;
  return !(SameText(v, u"false") || v == u"0");
}

// Takes no default: a missing or empty value is not false, so the result is false.
bool ValueIsFalse(const StringList& list, StringView name) {
  String v = GetValue(list, name);
  return SameText(v, u"false") || v == u"0";
}

String GetDelimitedNameValue(StringView text, StringView name, char16_t delimiter) {
  if (text.empty()) return String();
  StringList lines;
  SplitByChar(text, delimiter, lines, true, true);
  return GetValue(lines, name);
}

// Rebuilds the whole text from trimmed, non-empty parts: "a=1; b=2;" with b set to 3 gives
// "a=1;b=3". An empty value removes an existing name, as in SetNameValue.
String SetDelimitedNameValue(StringView text, StringView name, StringView value, char16_t delimiter) {
  StringList lines;
  SplitByChar(text, delimiter, lines, true, true);
  SetNameValue(lines, name, value);
  return JoinNonEmpty(lines, StringView(&delimiter, 1));
}

// ---------------------------------------------------------------- string lists

int IndexOfStr(const StringList& list, StringView text) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == text) return int(i);
  return -1;
}

// Compares the part before the last '[' without the blanks in front of it, so "Wall [3]" is found
// as "Wall". An entry without a bracket is cut at its last tab or compared whole.
int IndexOfNameBeforeBracket(const StringList& list, StringView name, bool caseSensitive) {
  if (list.empty() || name.empty()) return -1;
  for (size_t i = 0; i < list.size(); ++i) {
    String n = TextBeforeDelimiterOrTab(list[i], u'[', false);
    if (caseSensitive ? n == name : SameText(n, name)) return int(i);
  }
  return -1;
}

int IndexOfBracketedText(const StringList& list, StringView text) {
  // Entries without a closing bracket extract to an empty string, so an empty text would match the
  // first of them.
  if (text.empty()) return -1;
  for (size_t i = 0; i < list.size(); ++i)
    if (ExtractBracketed(list[i], u'[', u']') == text) return int(i);
  return -1;
}

// An entry without a tab is compared whole, because SplitTabValue returns it so.
int IndexOfTabValue(const StringList& list, StringView text) {
  if (text.empty()) return -1;
  for (size_t i = 0; i < list.size(); ++i) {
    int n;
    if (SplitTabValue(list[i], n) == text) return int(i);
  }
  return -1;
}

int IndexOfWildcardMatch(const StringList& list, StringView pattern, bool caseSensitive) {
  for (size_t i = 0; i < list.size(); ++i)
    if (MatchesWildcard(list[i], pattern, caseSensitive)) return int(i);
  return -1;
}

void ReverseList(StringList& list) { std::reverse(list.begin(), list.end()); }

std::set<String> CreateSortedList() { return {}; }

int CompareTextPrefix(StringView text1, StringView text2, int n) {
  // Comparing no characters counts as equal; the test also keeps a negative n from becoming a huge
  // length.
  if (n <= 0) return 0;
  return CompareText(text1.substr(0, size_t(n)), text2.substr(0, size_t(n)));
}

// The bytes the list writer saves: the ANSI code page, or, when the text
// holds characters that code page cannot hold, UTF-8 with its preamble so
// that nothing is lost and the reader detects the encoding.
static std::string EncodeListBytes(StringView text) {
  std::string bytes = EncodeCodePage(text, TCodePage::Ansi);
  // Decoding the bytes again and comparing shows any loss, whatever the encoder puts in for a
  // character it cannot hold.
  if (DecodeCodePage(bytes, TCodePage::Ansi) == text) return bytes;
  return "\xEF\xBB\xBF" + ToUtf8(text);
}

// Each line, the last one included, ends with CR LF.
Bytes ListToByteArray(const StringList& list) {
  String text;
  for (const auto& l : list) text += l + u"\r\n";
  std::string s = EncodeListBytes(text);
  return Bytes(s.begin(), s.end());
}

// ---------------------------------------------------------------- matching

static bool MatchRec(StringView t, StringView p, char16_t anyRun, char16_t single) {
  while (!t.empty() && !p.empty()) {
    char16_t pc = p.front();
    if (pc == single) {
      t.remove_prefix(1);
      p.remove_prefix(1);
    } else if (pc == anyRun) {
      p.remove_prefix(1);
      // Tries the rest of the pattern at every remaining position, beginning with a run of no
      // characters. If none fits, the text is used up here and the outer loop ends.
      while (!t.empty()) {
        if (MatchRec(t, p, anyRun, single)) return true;
        t.remove_prefix(1);
      }
    } else if (pc == t.front()) {
      t.remove_prefix(1);
      p.remove_prefix(1);
    } else {
      return false;
    }
  }
  // Both must be used up, except that a single run character may be left over because it also
  // matches nothing: "ab*" matches "ab".
  return (t.empty() && p.empty()) || (t.empty() && p.size() == 1 && p.front() == anyRun);
}

// When case is ignored the pattern is raised but anyRun and single are not, so both must be
// characters without a separate capital.
bool MatchesPattern(StringView text, StringView pattern, char16_t anyRun, bool caseSensitive, char16_t single) {
  if (caseSensitive) return MatchRec(text, pattern, anyRun, single);
  String t = UpperCaseLocale(text), p = UpperCaseLocale(pattern);
  return MatchRec(t, p, anyRun, single);
}

bool MatchesWildcard(StringView text, StringView pattern, bool caseSensitive) {
  return MatchesPattern(text, pattern, u'*', caseSensitive, u'?');
}

// True as soon as one item of the comma list fits one pattern. '%' and '_' are the wildcards, as
// in SQL LIKE, and case counts.
bool MatchesAnyLikePattern(StringView items, const StringList& patterns) {
  StringList parts;
  SplitByChar(items, u',', parts, true, true);
  for (const auto& item : parts)
    for (const auto& p : patterns)
      if (MatchesPattern(item, p, u'%', true, u'_')) return true;
  return false;
}

int LevenshteinDistance(StringView text1, StringView text2) {
  // Two rows replace the full table: prev holds the distances for one character less of text1, cur
  // the row being filled.
  std::vector<int> prev(text2.size() + 1), cur(text2.size() + 1);
  // Reaching the first j characters from an empty text takes j insertions.
  for (size_t j = 0; j <= text2.size(); ++j) prev[j] = int(j);
  for (size_t i = 1; i <= text1.size(); ++i) {
    cur[0] = int(i);
    for (size_t j = 1; j <= text2.size(); ++j) {
      int cost = text1[i - 1] == text2[j - 1] ? 0 : 1;
      // The cheapest of deleting, inserting, and replacing or keeping a character: "cat" and "cut"
      // differ by one replacement, so the result is 1.
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
    }
    std::swap(prev, cur);
  }
  // After the swap the finished row is in prev. With an empty text1 it is still the starting row,
  // which gives the length of text2.
  return prev[text2.size()];
}

uint32_t StringHash(StringView text) {
  uint32_t h = 0;
  // Rotates the 32 bits left by 5 and mixes in the character, so the order of characters matters:
  // "AB" gives 0x41, then 0x820 ^ 0x42 = 0x862.
  for (char16_t c : text) h = ((h << 5) | (h >> 27)) ^ uint32_t(c);
  return h;
}

// ---------------------------------------------------------------- files and encodings

// The text of a string list loaded from bytes: lines split at CR LF, CR or
// LF, each line followed by CR LF.
static String ListText(StringView decoded) {
  String r;
  size_t start = 0;
  for (size_t i = 0; i < decoded.size(); ++i) {
    if (decoded[i] == u'\r' || decoded[i] == u'\n') {
      r.append(decoded.substr(start, i - start));
      r += u"\r\n";
      if (decoded[i] == u'\r' && i + 1 < decoded.size() && decoded[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  // A last line without a line break gets one too, so applying this function to its own result
  // changes nothing.
  if (start < decoded.size()) {
    r.append(decoded.substr(start));
    r += u"\r\n";
  }
  return r;
}

static String DecodeDetected(const Bytes& b, bool utf8Default) {
  std::string_view s(reinterpret_cast<const char*>(b.data()), b.size());
  // A preamble outranks utf8Default, so either loading function reads files that carry one. The
  // preamble itself is cut off.
  if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF") return FromUtf8(s.substr(3));
  if (s.size() >= 2 && (s.substr(0, 2) == "\xFF\xFE" || s.substr(0, 2) == "\xFE\xFF")) {
    bool le = s[0] == '\xFF';
    String r;
    // Starts behind the two preamble bytes; a single byte left over at the end is dropped.
    for (size_t i = 2; i + 1 < s.size(); i += 2) {
      // The casts to unsigned keep bytes from 0x80 up from turning negative before they are
      // joined.
      auto lo = uint8_t(s[le ? i : i + 1]), hi = uint8_t(s[le ? i + 1 : i]);
      r.push_back(char16_t(lo | (hi << 8)));
    }
    return r;
  }
  return utf8Default ? FromUtf8(s) : DecodeCodePage(s, TCodePage::Ansi);
}

String LoadTextFile(const String& fileName) { return ListText(DecodeDetected(ReadWholeFile(ToUtf8(fileName)), false)); }

// Goes through ListText, so the file has CR LF line ends throughout, also after the last line,
// whatever the text used.
void SaveTextFile(const String& fileName, StringView text) {
  WriteFileAtomic(ToUtf8(fileName), EncodeListBytes(ListText(text)));
}

String LoadUTF8TextFile(const String& fileName) {
  return ListText(DecodeDetected(ReadWholeFile(ToUtf8(fileName)), true));
}

void SaveUTF8TextFile(const String& fileName, StringView text) {
  // The preamble is always written, so LoadTextFile recognises the file as UTF-8 as well.
  WriteFileAtomic(ToUtf8(fileName), "\xEF\xBB\xBF" + ToUtf8(ListText(text)));
}

static std::string IconvName(uint16_t codePage) { return "CP" + std::to_string(codePage); }

namespace {

// The table below must stay sorted by base and then mark, because ComposeWithMark searches it by
// halving; an entry out of order could be missed.
struct TMarkComposite {
  char16_t base, mark, composed;
};

// Canonical compositions of a letter and one combining mark for the Latin,
// Greek and Cyrillic letters the 8-bit code pages hold, sorted by letter and mark.
constexpr TMarkComposite kMarkComposites[] = {
  {0x0041, 0x0300, 0x00C0}, {0x0041, 0x0301, 0x00C1}, {0x0041, 0x0302, 0x00C2}, {0x0041, 0x0303, 0x00C3},
  {0x0041, 0x0304, 0x0100}, {0x0041, 0x0306, 0x0102}, {0x0041, 0x0308, 0x00C4}, {0x0041, 0x030A, 0x00C5},
  {0x0041, 0x0328, 0x0104}, {0x0043, 0x0301, 0x0106}, {0x0043, 0x0302, 0x0108}, {0x0043, 0x0307, 0x010A},
  {0x0043, 0x030C, 0x010C}, {0x0043, 0x0327, 0x00C7}, {0x0044, 0x030C, 0x010E}, {0x0045, 0x0300, 0x00C8},
  {0x0045, 0x0301, 0x00C9}, {0x0045, 0x0302, 0x00CA}, {0x0045, 0x0304, 0x0112}, {0x0045, 0x0306, 0x0114},
  {0x0045, 0x0307, 0x0116}, {0x0045, 0x0308, 0x00CB}, {0x0045, 0x030C, 0x011A}, {0x0045, 0x0328, 0x0118},
  {0x0047, 0x0302, 0x011C}, {0x0047, 0x0306, 0x011E}, {0x0047, 0x0307, 0x0120}, {0x0047, 0x0327, 0x0122},
  {0x0048, 0x0302, 0x0124}, {0x0049, 0x0300, 0x00CC}, {0x0049, 0x0301, 0x00CD}, {0x0049, 0x0302, 0x00CE},
  {0x0049, 0x0303, 0x0128}, {0x0049, 0x0304, 0x012A}, {0x0049, 0x0306, 0x012C}, {0x0049, 0x0307, 0x0130},
  {0x0049, 0x0308, 0x00CF}, {0x0049, 0x0328, 0x012E}, {0x004A, 0x0302, 0x0134}, {0x004B, 0x0327, 0x0136},
  {0x004C, 0x0301, 0x0139}, {0x004C, 0x030C, 0x013D}, {0x004C, 0x0327, 0x013B}, {0x004E, 0x0301, 0x0143},
  {0x004E, 0x0303, 0x00D1}, {0x004E, 0x030C, 0x0147}, {0x004E, 0x0327, 0x0145}, {0x004F, 0x0300, 0x00D2},
  {0x004F, 0x0301, 0x00D3}, {0x004F, 0x0302, 0x00D4}, {0x004F, 0x0303, 0x00D5}, {0x004F, 0x0304, 0x014C},
  {0x004F, 0x0306, 0x014E}, {0x004F, 0x0308, 0x00D6}, {0x004F, 0x030B, 0x0150}, {0x0052, 0x0301, 0x0154},
  {0x0052, 0x030C, 0x0158}, {0x0052, 0x0327, 0x0156}, {0x0053, 0x0301, 0x015A}, {0x0053, 0x0302, 0x015C},
  {0x0053, 0x030C, 0x0160}, {0x0053, 0x0327, 0x015E}, {0x0054, 0x030C, 0x0164}, {0x0054, 0x0327, 0x0162},
  {0x0055, 0x0300, 0x00D9}, {0x0055, 0x0301, 0x00DA}, {0x0055, 0x0302, 0x00DB}, {0x0055, 0x0303, 0x0168},
  {0x0055, 0x0304, 0x016A}, {0x0055, 0x0306, 0x016C}, {0x0055, 0x0308, 0x00DC}, {0x0055, 0x030A, 0x016E},
  {0x0055, 0x030B, 0x0170}, {0x0055, 0x0328, 0x0172}, {0x0057, 0x0302, 0x0174}, {0x0059, 0x0301, 0x00DD},
  {0x0059, 0x0302, 0x0176}, {0x0059, 0x0308, 0x0178}, {0x005A, 0x0301, 0x0179}, {0x005A, 0x0307, 0x017B},
  {0x005A, 0x030C, 0x017D}, {0x0061, 0x0300, 0x00E0}, {0x0061, 0x0301, 0x00E1}, {0x0061, 0x0302, 0x00E2},
  {0x0061, 0x0303, 0x00E3}, {0x0061, 0x0304, 0x0101}, {0x0061, 0x0306, 0x0103}, {0x0061, 0x0308, 0x00E4},
  {0x0061, 0x030A, 0x00E5}, {0x0061, 0x0328, 0x0105}, {0x0063, 0x0301, 0x0107}, {0x0063, 0x0302, 0x0109},
  {0x0063, 0x0307, 0x010B}, {0x0063, 0x030C, 0x010D}, {0x0063, 0x0327, 0x00E7}, {0x0064, 0x030C, 0x010F},
  {0x0065, 0x0300, 0x00E8}, {0x0065, 0x0301, 0x00E9}, {0x0065, 0x0302, 0x00EA}, {0x0065, 0x0304, 0x0113},
  {0x0065, 0x0306, 0x0115}, {0x0065, 0x0307, 0x0117}, {0x0065, 0x0308, 0x00EB}, {0x0065, 0x030C, 0x011B},
  {0x0065, 0x0328, 0x0119}, {0x0067, 0x0302, 0x011D}, {0x0067, 0x0306, 0x011F}, {0x0067, 0x0307, 0x0121},
  {0x0067, 0x0327, 0x0123}, {0x0068, 0x0302, 0x0125}, {0x0069, 0x0300, 0x00EC}, {0x0069, 0x0301, 0x00ED},
  {0x0069, 0x0302, 0x00EE}, {0x0069, 0x0303, 0x0129}, {0x0069, 0x0304, 0x012B}, {0x0069, 0x0306, 0x012D},
  {0x0069, 0x0308, 0x00EF}, {0x0069, 0x0328, 0x012F}, {0x006A, 0x0302, 0x0135}, {0x006B, 0x0327, 0x0137},
  {0x006C, 0x0301, 0x013A}, {0x006C, 0x030C, 0x013E}, {0x006C, 0x0327, 0x013C}, {0x006E, 0x0301, 0x0144},
  {0x006E, 0x0303, 0x00F1}, {0x006E, 0x030C, 0x0148}, {0x006E, 0x0327, 0x0146}, {0x006F, 0x0300, 0x00F2},
  {0x006F, 0x0301, 0x00F3}, {0x006F, 0x0302, 0x00F4}, {0x006F, 0x0303, 0x00F5}, {0x006F, 0x0304, 0x014D},
  {0x006F, 0x0306, 0x014F}, {0x006F, 0x0308, 0x00F6}, {0x006F, 0x030B, 0x0151}, {0x0072, 0x0301, 0x0155},
  {0x0072, 0x030C, 0x0159}, {0x0072, 0x0327, 0x0157}, {0x0073, 0x0301, 0x015B}, {0x0073, 0x0302, 0x015D},
  {0x0073, 0x030C, 0x0161}, {0x0073, 0x0327, 0x015F}, {0x0074, 0x030C, 0x0165}, {0x0074, 0x0327, 0x0163},
  {0x0075, 0x0300, 0x00F9}, {0x0075, 0x0301, 0x00FA}, {0x0075, 0x0302, 0x00FB}, {0x0075, 0x0303, 0x0169},
  {0x0075, 0x0304, 0x016B}, {0x0075, 0x0306, 0x016D}, {0x0075, 0x0308, 0x00FC}, {0x0075, 0x030A, 0x016F},
  {0x0075, 0x030B, 0x0171}, {0x0075, 0x0328, 0x0173}, {0x0077, 0x0302, 0x0175}, {0x0079, 0x0301, 0x00FD},
  {0x0079, 0x0302, 0x0177}, {0x0079, 0x0308, 0x00FF}, {0x007A, 0x0301, 0x017A}, {0x007A, 0x0307, 0x017C},
  {0x007A, 0x030C, 0x017E}, {0x0391, 0x0301, 0x0386}, {0x0395, 0x0301, 0x0388}, {0x0397, 0x0301, 0x0389},
  {0x0399, 0x0301, 0x038A}, {0x0399, 0x0308, 0x03AA}, {0x039F, 0x0301, 0x038C}, {0x03A5, 0x0301, 0x038E},
  {0x03A5, 0x0308, 0x03AB}, {0x03A9, 0x0301, 0x038F}, {0x03B1, 0x0301, 0x03AC}, {0x03B5, 0x0301, 0x03AD},
  {0x03B7, 0x0301, 0x03AE}, {0x03B9, 0x0301, 0x03AF}, {0x03B9, 0x0308, 0x03CA}, {0x03BF, 0x0301, 0x03CC},
  {0x03C5, 0x0301, 0x03CD}, {0x03C5, 0x0308, 0x03CB}, {0x03C9, 0x0301, 0x03CE}, {0x03CA, 0x0301, 0x0390},
  {0x03CB, 0x0301, 0x03B0}, {0x0406, 0x0308, 0x0407}, {0x0413, 0x0301, 0x0403}, {0x0415, 0x0300, 0x0400},
  {0x0415, 0x0308, 0x0401}, {0x0418, 0x0300, 0x040D}, {0x0418, 0x0306, 0x0419}, {0x041A, 0x0301, 0x040C},
  {0x0423, 0x0306, 0x040E}, {0x0433, 0x0301, 0x0453}, {0x0435, 0x0300, 0x0450}, {0x0435, 0x0308, 0x0451},
  {0x0438, 0x0300, 0x045D}, {0x0438, 0x0306, 0x0439}, {0x043A, 0x0301, 0x045C}, {0x0443, 0x0306, 0x045E},
  {0x0456, 0x0308, 0x0457},
};

bool IsCombiningMarkChar(char16_t c) { return c >= 0x300 && c <= 0x36F; }

// Returns 0 when the pair has no entry; no entry has 0 as its composed letter. 0x41 with 0x308
// gives 0xC4.
char16_t ComposeWithMark(char16_t base, char16_t mark) {
  const TMarkComposite* end = std::end(kMarkComposites);
  auto before = [](const TMarkComposite& a, const TMarkComposite& b) {
    return a.base != b.base ? a.base < b.base : a.mark < b.mark;
  };
  const TMarkComposite* it = std::lower_bound(std::begin(kMarkComposites), end, TMarkComposite{base, mark, 0}, before);
  // lower_bound returns the first entry not below the pair, which may be a different pair or the
  // end, so both parts are compared again.
  return it != end && it->base == base && it->mark == mark ? it->composed : char16_t(0);
}

// The composite check of the system conversion: a letter followed by a
// combining mark becomes the precomposed letter when the code page holds it;
// a mark that cannot be joined so is discarded.
template <typename Holds>
String ComposeForCodePage(StringView text, Holds holds) {
  String out;
  out.reserve(text.size());
  // Stays false only while the output is empty, which keeps a mark at the very start from reaching
  // out.back().
  bool afterLetter = false;
  for (char16_t c : text) {
    if (!IsCombiningMarkChar(c)) {
      out.push_back(c);
      afterLetter = true;
      continue;
    }
    if (afterLetter) {
      const char16_t composed = ComposeWithMark(out.back(), c);
      // The composed letter replaces the last one, so a second mark can join it in turn: 0x3B9
      // with 0x308 gives 0x3CA, and 0x301 then makes it 0x390, provided the code page holds both.
      if (composed && holds(composed)) out.back() = composed;
    }
  }
  return out;
}

}  // namespace

std::string WideToCodePage(StringView text, uint16_t codePage) {
  if (text.empty()) return std::string();
  if (codePage == 1252 || codePage == 1251) {
    const TCodePage cp = TCodePage(codePage);
    // A character counts as held when it survives encoding and decoding unchanged.
    auto holds = [cp](char16_t c) { return DecodeCodePage(EncodeCodePage(StringView(&c, 1), cp), cp) == StringView(&c, 1); };
    return EncodeCodePage(ComposeForCodePage(text, holds), cp);
  }
  // UTF-8 can hold every combining mark, so nothing is composed or dropped on this path.
  if (codePage == 65001) return ToUtf8(text);
  iconv_t cd = iconv_open(IconvName(codePage).c_str(), "UTF-16LE");
  if (cd == iconv_t(-1)) return std::string();
  // Converts one character per call, so a failure costs only that character and the caller can put
  // something in its place.
  auto convert = [cd](char16_t c, std::string& out) {
    // Low byte first, to match the UTF-16LE named when the converter was opened.
    char in[2] = {char(c & 0xFF), char(c >> 8)};
    char buf[8];
    char* ip = in;
    char* op = buf;
    size_t il = 2, ol = sizeof buf;
    if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1)) {
      // Returns the converter to its starting state, so the failed character does not affect the
      // next one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      return false;
    }
    out.append(buf, size_t(op - buf));
    return true;
  };
  std::string out;
  // Collects the bytes of the trial conversions, which only answer whether a letter is held and
  // are never returned.
  std::string probe;
  const String composed = ComposeForCodePage(text, [&](char16_t c) { return convert(c, probe); });
  for (char16_t c : composed)
    if (!convert(c, out)) out.push_back('?');
  iconv_close(cd);
  return out;
}

String CodePageToWide(std::string_view bytes, uint16_t codePage) {
  if (bytes.empty()) return String();
  if (codePage == 1252 || codePage == 1251) return DecodeCodePage(bytes, TCodePage(codePage));
  if (codePage == 65001) return FromUtf8(bytes);
  // iconv_open takes the target first. Naming the byte order keeps a byte order mark out of the
  // output.
  iconv_t cd = iconv_open("UTF-16LE", IconvName(codePage).c_str());
  if (cd == iconv_t(-1)) return String();
  String out;
  // iconv wants a pointer to writable characters, hence the copy.
  std::string in(bytes);
  std::vector<char> buf(in.size() * 4 + 8);
  char* ip = in.data();
  char* op = buf.data();
  size_t il = in.size(), ol = buf.size();
  // Each failing pass consumes one byte by hand and a successful one consumes the rest. iconv
  // advances the pointers past what it has converted, so the loop resumes at the right place.
  while (il > 0) {
    if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1)) {
      // an unreadable byte becomes U+FFFD
      *op++ = char(0xFD);
      *op++ = char(0xFF);
      // The pointers and counts are shared with iconv, so bytes written or skipped by hand must be
      // booked here too.
      ol -= 2;
      ++ip;
      --il;
    }
  }
  for (char* p = buf.data(); p + 1 < op; p += 2) out.push_back(char16_t(uint8_t(p[0]) | (uint8_t(p[1]) << 8)));
  iconv_close(cd);
  return out;
}

String AnsiToWide(std::string_view bytes, bool cyrillic) { return CodePageToWide(bytes, cyrillic ? 1251 : 1252); }

// Returns the account name of the effective user of the process, at most 40 characters, or an
// empty string when there is no entry.
String GetWindowsUserName() {
  struct passwd pw;
  struct passwd* res = nullptr;
  char buf[4096];
  // A missing account is reported by a zero return with res left null, so both must be tested. The
  // name points into buf and is copied before the function returns.
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &res) != 0 || !res || !res->pw_name) return String();
  return Trim(FromUtf8(res->pw_name).substr(0, 40));
}

String GetWindowsUserNameUpper() { return UpperCaseLocale(GetWindowsUserName()); }

// The service runs headless on a 96-dpi reference device.
double GetScreenScaleFactor() { return 96.0 / 96.0; }

// Atomic because one thread may set it while others call it. ProcessMessages loads it once, so the
// pointer it tests is the one it calls.
static std::atomic<void (*)()> gProcessMessagesHook{nullptr};

void SetProcessMessagesHook(void (*hook)()) { gProcessMessagesHook = hook; }

void ProcessMessages() {
  // Requests run on worker threads, which have no events of their own, and
  // the main loop's handlers (start, stop, reload) never run nested inside one
  // another: a stop run inside start-up would free what start-up uses. So
  // nothing runs here unless a host sets a hook.
  if (auto h = gProcessMessagesHook.load()) h();
}

// Cursor and flag belong to the whole process, not to a thread or request.
static std::atomic<int> gScreenCursor{kCursorDefault};
static std::atomic<bool> gWaitCursorChanged{false};

int ScreenCursor() { return gScreenCursor; }

// Records whether this call switched the cursor. If it already showed waiting, EndWaitCursor
// leaves it alone.
void BeginWaitCursor() {
  bool changed = gScreenCursor != kCursorWait;
  if (changed) gScreenCursor = kCursorWait;
  gWaitCursorChanged = changed;
}

void EndWaitCursor() {
  // Goes back to the default cursor, not to the one shown before BeginWaitCursor.
  if (gWaitCursorChanged) gScreenCursor = kCursorDefault;
}

// The help key of the process (virtual key code); the main configuration sets it at start.
static std::atomic<int> gHelpKey{112};
void SetHelpKeyVirtualCode(int code) { gHelpKey = code; }
static int HelpKeyVirtualCode() { return gHelpKey.load(); }

String GetNotInListMessage(bool helpKey) {
  String r = GetMessage(1636);
  // Function key codes start at 112 for F1, so subtracting 111 gives the key number: 115 names F4.
  // The message text carries "F1" as the place to fill.
  if (helpKey) return r + u" " + ReplaceAll(GetMessage(2788), u"F1", u"F" + IntToStr(HelpKeyVirtualCode() - 111));
  return r + u".";
}

}  // namespace stavix::Ext_Str
