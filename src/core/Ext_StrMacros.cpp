// Macro references ($NAME$), query placeholders, value lists, INTREE terms,
// the dictionary macro and small SQL fragments.
#include "core/EStavixError.h"
#include "core/Ext_Str.h"

namespace stavix::Ext_Str {

// ---------------------------------------------------------------- macro references

bool IsDollarMacro(StringView text) {
  // The size test turns away a lone "$", which is both first and last character. The count of
  // exactly two turns away a text such as "$A$+$B$", which also starts and ends with "$". "$$"
  // passes, though ParseMacroReference finds no name in it.
  return text.size() >= 2 && text.front() == u'$' && text.back() == u'$' && CountChar(text, u'$') == 2;
}

// Takes the reference apart from the outside in, each step cutting its piece off inner so that
// what is left at the end is the name. "$[a]%X@u[b]$" gives leadingOptions "a", trailingOptions
// "b", unitSuffix "u", percent true and name "X". The result is false when no name is left; the
// other outputs may be filled even then.
bool ParseMacroReference(StringView macro, String& name, String& leadingOptions, bool& percent, String& condition,
                         String& unitSuffix, String& trailingOptions) {
  name.clear();
  leadingOptions.clear();
  percent = false;
  condition.clear();
  unitSuffix.clear();
  trailingOptions.clear();
  // The first and last characters are dropped unseen, so the caller must pass the text with its
  // dollars.
  if (macro.size() < 3) return false;
  String inner(macro.substr(1, macro.size() - 2));
  // With ">DS:" in the text, square brackets belong to the name and stay in it; only the "@" and
  // "%" steps below still apply.
  if (inner.find(u">DS:") == String::npos) {
    if (StartsWithText(inner, u"%COND")) {
      size_t open = inner.find(u'[');
      size_t close = open == String::npos ? String::npos : inner.find(u']', open);
      if (close != String::npos) {
        // A macro ends at the next "$", so a condition inside it writes its own macros with "#":
        // "#A#=1" comes out as "$A$=1".
        condition = ReplaceChar(StringView(inner).substr(open + 1, close - open - 1), u'#', u'$');
        inner.erase(0, close + 1);
      }
    }
    if (!inner.empty() && inner[0] == u'[') {
      size_t close = inner.find(u']');
      if (close != String::npos) {
        leadingOptions = inner.substr(1, close - 1);
        inner.erase(0, close + 1);
      }
    }
    // The last "[" is taken, so an earlier bracket pair stays in the name.
    if (!inner.empty() && inner.back() == u']') {
      size_t open = inner.rfind(u'[');
      if (open != String::npos) {
        trailingOptions = inner.substr(open + 1, inner.size() - open - 2);
        inner.erase(open);
      }
    }
  }
  // This has to follow the bracket steps: an "@" inside options would otherwise cut the text in
  // the wrong place.
  size_t at = inner.find(u'@');
  if (at != String::npos) {
    unitSuffix = inner.substr(at + 1);
    inner.erase(at);
  }
  inner = Trim(inner);
  if (!inner.empty() && inner[0] == u'%') {
    percent = true;
    inner = Trim(StringView(inner).substr(1));
  }
  name = inner;
  return !name.empty();
}

void CollectMacroNames(StringView text, StringList& names, StringList* prefixes, bool keepQualified,
                       bool withDollars, bool parse) {
  // names starts afresh here while prefixes is only appended to. Names come in text order with
  // duplicates kept.
  names.clear();
  if (text.empty()) return;
  String work(text);
  for (;;) {
    size_t first = work.find(u'$');
    if (first == String::npos) break;
    size_t second = work.find(u'$', first + 1);
    if (second == String::npos) break;
    StringView macro = StringView(work).substr(first, second - first + 1);
    String name, lead, cond, unit, trail;
    bool percent = false;
    // Without parsing, percent stays false and a leading "%", options and unit remain part of the
    // name.
    if (parse)
      ParseMacroReference(macro, name, lead, percent, cond, unit, trail);
    else
      name = String(macro.substr(1, macro.size() - 2));
    if (!name.empty()) {
      String entry;
      if (percent) {
        entry = u"%" + name;
      } else if (keepQualified) {
        entry = name;
      } else if (name.find(u'.') != String::npos && name.find(u"%LCVALUE") == String::npos) {
        entry = TextAfterChar(name, u'.', false);
        // Only a name that loses its qualifier adds a prefix, so the two lists do not run in
        // parallel.
        if (prefixes) prefixes->push_back(TextBeforeChar(TextBeforeChar(name, u'.', true), u'(', true));
      } else {
        entry = name;
      }
      names.push_back(withDollars ? InDollars(entry) : entry);
    }
    // Removing the pair just read moves the search on to the next one; a last "$" without partner
    // ends the loop.
    work.erase(first, second - first + 1);
  }
}

void ExtractMacroNames(StringView text, StringList& names) {
  CollectMacroNames(text, names, nullptr, false, true, false);
}

void AddMacroNames(StringView text, StringList& list, bool parse) {
  // CollectMacroNames clears its target, so a local list is needed to keep what the caller's list
  // already holds.
  StringList names;
  CollectMacroNames(text, names, nullptr, false, false, parse);
  list.insert(list.end(), names.begin(), names.end());
}

void ExtractFieldNamesUpper(StringView text, StringList& list) {
  StringList names;
  CollectMacroNames(UpperCaseAscii(text), names, nullptr, false, false, true);
  for (auto& n : names) {
    // The colon becomes a point only after collecting. "$a:b$" thus gives "A.B", whereas a name
    // written with a point has already lost its qualifier in CollectMacroNames.
    String f = ReplaceChar(n, u':', u'.');
    if (IndexOfStr(list, f) < 0) list.push_back(f);
  }
}

void ExtractDataTypeCodes(StringView text, StringList& list) {
  StringList names;
  CollectMacroNames(text, names, nullptr, false, false, true);
  for (auto& n : names) {
    // A code counts only when the first colon stands at index 3: "abc:x" gives "abc", and "ab:x"
    // or a name without colon is skipped.
    if (n.find(u':') != 3) continue;
    String code = n.substr(0, 3);
    if (IndexOfStr(list, code) < 0) list.push_back(code);
  }
}

String FillMacrosFromList(StringView text, const StringList& values) {
  StringList macros;
  // The macros are listed once from the original text, so one that comes in only through an
  // inserted value is not expanded.
  ExtractMacroNames(text, macros);
  String result(text);
  for (const auto& macro : macros) {
    String name, lead, cond, unit, trail;
    bool percent;
    ParseMacroReference(macro, name, lead, percent, cond, unit, trail);
    // ParseMacroReference splits off the "%", which is part of the key in the value list and is
    // put back here. A macro with no value or an empty one stays in the text.
    String value = GetValue(values, percent ? u"%" + name : name);
    if (!value.empty()) result = ReplaceAllText(result, macro, value);
  }
  // Line feeds are dropped after the replacement, so those inside inserted values go too; carriage
  // returns stay.
  String r;
  for (char16_t c : result)
    if (c != u'\n') r.push_back(c);
  return r;
}

// ---------------------------------------------------------------- query placeholders

int QueryParamKind(StringView text) {
  // The results are the kinds ReplaceQueryParam takes. A text with several placeholders reports
  // one kind, numeric before string before date.
  if (ContainsText(u"%NUMERICPARAM", text)) return 2;
  if (ContainsText(u"%STRINGPARAM", text)) return 1;
  if (ContainsText(u"%DATEPARAM", text)) return 3;
  return 0;
}

// A text as an SQL string literal: in single quotes, embedded quotes doubled,
// and a number refused unless it is one, so that a value taken from a request
// or a record can never end its literal or add SQL of its own.
static String SQLQuoted(StringView value) { return u"'" + ReplaceAll(value, u"'", u"''") + u"'"; }

// A number text for SQL: trimmed, "," read as ".", refused unless it is a number.
static String SQLNumber(StringView value) {
  bool ok;
  TextToFloatCheck(value, ok);
  if (!ok) throw EConvertError(u"'" + String(value) + u"' is not a valid floating point value");
  // The text goes on as written, not reformatted: " 1,50 " becomes "1.50" with its last zero.
  return ReplaceChar(Trim(value), u',', u'.');
}

String ReplaceQueryParam(StringView text, int kind, StringView value) {
  // Only the placeholder of the given kind is filled; a text with two kinds needs two calls. For
  // kind 2 the value is checked first, so a bad number throws even where the placeholder is
  // absent.
  switch (kind) {
    case 1: return ReplaceAllText(text, u"%STRINGPARAM", SQLQuoted(value));
    case 2: return ReplaceAllText(text, u"%NUMERICPARAM", SQLNumber(value));
    case 3: return ReplaceAllText(text, u"%DATEPARAM", SQLQuoted(value));
    default: return String(text);
  }
}

// Gives the index of c when nothing but spaces lies between start and it, otherwise -1. A negative
// start is passed through as -1.
int SkipBlanksTo(StringView text, int start, char16_t c) {
  if (start < 0) return -1;
  size_t p = size_t(start);
  while (p < text.size() && text[p] == u' ') ++p;
  return p < text.size() && text[p] == c ? int(p) : -1;
}

bool ReadQuotedToken(StringView text, int start, int& endPos, String& token) {
  int open = SkipBlanksTo(text, start, u'\'');
  if (open < 0) return false;
  size_t close = text.find(u'\'', size_t(open) + 1);
  if (close == StringView::npos) return false;
  token = String(text.substr(size_t(open) + 1, close - size_t(open) - 1));
  // endPos is the index of the closing quote itself, and it is set only on success.
  endPos = int(close);
  return true;
}

// Reads either "('A','B')" or "'A,B'"; both add A and B to list. On success endPos stands on the
// closing bracket or quote. An opened bracket without an end fails without trying the quoted form.
bool ReadValueList(StringView text, int start, int& endPos, StringList& list) {
  int open = SkipBlanksTo(text, start, u'(');
  if (open >= 0) {
    size_t close = text.find(u')', size_t(open) + 1);
    if (close == StringView::npos) return false;
    QuotedValuesToList(text.substr(size_t(open) + 1, close - size_t(open) - 1), list);
    endPos = int(close);
    return true;
  }
  String token;
  if (!ReadQuotedToken(text, start, endPos, token)) return false;
  AddSplitText(list, token, u',', true, true);
  return true;
}

void QuotedValuesToList(StringView text, StringList& list) {
  // Exactly two quotes mean one value, taken whole so that a comma inside it does not split it.
  if (CountChar(text, u'\'') == 2) {
    size_t a = text.find(u'\''), b = text.rfind(u'\'');
    list.emplace_back(text.substr(a + 1, b - a - 1));
    return;
  }
  StringList parts;
  SplitByChar(text, u',', parts, true, true);
  for (const auto& part : parts) {
    size_t b = part.rfind(u'\'');
    // The test for b == 0 is needed because b - 1 would wrap around and find the same quote again.
    // A part without a quote pair adds an empty entry.
    size_t a = (b == String::npos || b == 0) ? String::npos : part.rfind(u'\'', b - 1);
    list.push_back(a == String::npos ? String() : part.substr(a + 1, b - a - 1));
  }
}

// Sorts the text into what stood in quotes and what did not: "1,'A',2,'B'" gives quoted "A,B" and
// rest "1,2".
void SplitQuotedParts(StringView text, String& quoted, String& rest) {
  quoted.clear();
  rest.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t open = text.find(u'\'', pos);
    size_t close = open == StringView::npos ? StringView::npos : text.find(u'\'', open + 1);
    if (close == StringView::npos) break;
    rest.append(text.substr(pos, open - pos));
    quoted.append(text.substr(open + 1, close - open - 1));
    // The character after the closing quote, normally the separator, goes along with the quoted
    // value, hence the step of two below.
    if (close + 1 < text.size()) quoted.push_back(text[close + 1]);
    pos = close + 2;
  }
  // pos can be one past the end when the text closes with a quote, and substr would throw there.
  // An unpaired quote lands in rest.
  if (pos < text.size()) rest.append(text.substr(pos));
  static const char16_t seps[] = {u',', u';'};
  quoted = TrimRightChars(quoted, seps, 1);
  rest = TrimRightChars(rest, seps, 1);
}

void ParseInTreeList(StringView text, StringList& list) {
  if (text.empty()) return;
  String work(text);
  for (;;) {
    // Searching an upper-case copy accepts any spelling, but p is then used on work, so both must
    // have the same length.
    size_t p = UpperCaseLocale(work).find(u"INTREE");
    if (p == String::npos) break;
    size_t open = work.find(u'(', p);
    size_t close = open == String::npos ? String::npos : work.find(u')', open);
    if (close == String::npos) break;
    StringList parts;
    SplitByChar(StringView(work).substr(open + 1, close - open - 1), u',', parts, true, true);
    // "INTREE(a,b),c" gives "INTREEa", "INTREEb" and "c". These terms precede the plain ones
    // wherever they stood in the text.
    for (const auto& part : parts) list.push_back(u"INTREE" + part);
    work.erase(p, close - p + 1);
  }
  AddSplitText(list, work, u',', true, true);
}

// ---------------------------------------------------------------- other references and fragments

String ReplaceDuMacro(StringView text, int mode) {
  // The match runs from the first "$%du:" to the last "$" of the text.
  size_t start = text.find(u"$%du:");
  if (start == StringView::npos) return String(text);
  size_t lineEnd = text.find_first_of(u"\r\n", start);
  // The closing "$" is sought only up to the first line break after the start.
  size_t last = text.substr(0, lineEnd).rfind(u'$');
  if (last == StringView::npos || last <= start + 4) return String(text);
  String matched(text.substr(start, last - start + 1));
  String inner = TrimRightChar(StringView(matched).substr(5), u'$');
  size_t us = inner.find(u'_');
  // "$%du:a_b$" becomes "a" in mode 1 and "b" in any other mode; without an underscore the whole
  // inner text is used.
  if (us != String::npos) inner = mode == 1 ? inner.substr(0, us) : inner.substr(us + 1);
  return ReplaceAll(text, matched, inner);
}

bool SplitFunctionCall(StringView text, String& name, String& arguments) {
  if (text.empty()) return false;
  static const char16_t* names[] = {u"LASTDATE", u"FIRSTDATE", u"MAXDATE", u"MINDATE", u"LAST",
                                    u"FIRST",    u"MIN",       u"MAX",     u"MEAN",    u"SUM",
                                    u"COUNT",    u"PERCENTIL", u"STDDEV",  u"VARIANCE", u"VARIANCECOEFF"};
  // Name and arguments both come back in upper case, and they are filled even when the function is
  // unknown and the result is false. "sum( a )" gives "SUM" and "A".
  String up = UpperCaseLocale(text);
  size_t open = up.find(u'(');
  if (open != String::npos) {
    size_t close = up.find(u')', open);
    arguments = Trim(StringView(up).substr(open + 1, close == String::npos ? String::npos : close - open - 1));
    name = up.substr(0, open);
  } else {
    name = up;
    arguments.clear();
  }
  for (const char16_t* n : names)
    if (name == n) return true;
  return false;
}

int CellValueKind(int fieldTypeFlag) {
  // Turns a field type flag into the kind that NormalizeValueText and ValueToSQLLiteral switch on:
  // 3 number, 4 date, 5 date with time, 0 plain text.
  switch (fieldTypeFlag) {
    case 2: return 3;
    case 4: return 4;
    case 8: return 5;
    default: return 0;
  }
}

String NormalizeValueText(StringView text, int kind, const TLocaleSettings& ls) {
  switch (kind) {
    case 3: return ReplaceChar(text, u',', u'.');
    case 4: return NormalizeDateText(text, ls);
    case 5: return NormalizeDateTimeText(text, ls);
    default: return String(text);
  }
}

String ValueToSQLLiteral(StringView text, int kind, bool emptyAsNothing) {
  switch (kind) {
    case 1:
    case 2:
    case 3:
      // Blank text has to be caught here because SQLNumber throws on it.
      if (Trim(text).empty()) return emptyAsNothing ? String() : String(u"0");
      return SQLNumber(text);
    case 4: return SQLQuoted(ReformatDateText(text, u"yyyymmdd"));
    case 5: return SQLQuoted(FormatDMYDateTimeText(text, u"yyyymmddhhmmss"));
    default: return SQLQuoted(text);
  }
}

// The macro is left in the result for a later step to fill: 7 gives "($PARSMPID$=7)".
String ParsmpidFilter(int64_t number) { return u"($PARSMPID$=" + IntToStr(number) + u")"; }

String PointWindowCondition(StringView field1, StringView field2, double value1, double value2, double tolerance) {
  String f1(field1), f2(field2);
  // A rectangle with its borders included: x, y, 10, 20 and tolerance 0.5 give "(x>=9.5) AND
  // (x<=10.5) AND (y>=19.5) AND (y<=20.5)". The bounds carry a point whatever the user's locale
  // and are cut to 12 significant digits.
  return u"(" + f1 + u">=" + FloatToDotStrGeneral(value1 - tolerance) + u") AND (" + f1 + u"<=" +
         FloatToDotStrGeneral(value1 + tolerance) + u") AND (" + f2 + u">=" + FloatToDotStrGeneral(value2 - tolerance) +
         u") AND (" + f2 + u"<=" + FloatToDotStrGeneral(value2 + tolerance) + u")";
}

}  // namespace stavix::Ext_Str
