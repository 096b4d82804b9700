#include "legacy/LEG_SelectorCondition.h"

#include <cstddef>

#include "core/Ext_Str.h"

namespace stavix {

namespace {

constexpr size_t npos = StringView::npos;

// A value in single quotes; quotes inside it are doubled, so that the value
// cannot end the literal early.
String Quoted(StringView value) {
  String out = u"'";
  for (char16_t c : value) {
    out += c;
    if (c == u'\'') out += u'\'';
  }
  return out + u"'";
}

}  // namespace

bool SplitSelectorLine(StringView line, TSelectorLine& parts) {
  // The start: each test finds the first occurrence; a later match overrides.
  static constexpr const char16_t* kStartTests[] = {u"=", u">", u"<", u" LIKE ", u" HAS ", u"IS NULL", u"IS NOT NULL"};
  size_t start = npos;
  for (const char16_t* t : kStartTests)
    if (size_t p = line.find(t); p != npos) start = p;
  if (start == npos) return false;
  // The end, by its own order of tests, each again overriding.
  struct TEndTest {
    const char16_t* Text;
    size_t Length;  // what belongs to the operator from the match on
  };
  static constexpr TEndTest kEndTests[] = {{u"<", 1},      {u">", 1},       {u"=", 1},          {u" LIKE ", 6},
                                           {u" HAS ", 5}, {u"IS NULL", 3}, {u"IS NOT NULL", 7}};
  size_t end = npos;
  for (const TEndTest& t : kEndTests)
    if (size_t p = line.find(t.Text); p != npos) end = p + t.Length;
  if (end == npos || end < start) end = start;
  size_t first = 0;
  while (first < start && (line[first] == u' ' || line[first] == u'(')) ++first;
  parts.Field = Ext_Str::Trim(line.substr(first, start - first));
  parts.Operator = String(line.substr(start, end - start));
  String value = Ext_Str::Trim(line.substr(end));
  while (!value.empty() && (value.back() == u')' || value.back() == u' ')) value.pop_back();
  parts.Value = value;
  return true;
}

String ConvertSelectorCondition(const std::vector<String>& filterLines, const TSelectorFieldType& fieldType) {
  String condition;
  if (!fieldType) return condition;  // no data type: no condition, connectors included
  const bool parenthesised = filterLines.size() > 1;
  for (size_t i = 0; i < filterLines.size(); ++i) {
    const String& line = filterLines[i];
    if (i % 2 == 1) {
      condition += line;
      continue;
    }
    TSelectorLine parts;
    String type;
    if (!SplitSelectorLine(line, parts) || !fieldType(parts.Field, type)) continue;
    String value = parts.Value;
    if (type == u"D") {
      // DD.MM.YYYY becomes YYYYMMDD in single quotes.
      auto part = [&](size_t from, size_t n) { return from < value.size() ? value.substr(from, n) : String(); };
      value = Quoted(part(6, 4) + part(3, 2) + part(0, 2));
    } else if (type == u"C") {
      if (parts.Operator == u" LIKE ") {
        for (char16_t& c : value) {
          if (c == u'*') c = u'%';
          else if (c == u'?') c = u'_';
        }
        value = Quoted(value);
      } else if (parts.Operator == u" HAS ") {
        if (value.find(u',') == String::npos) {
          value = Quoted(value);
        } else {
          String list = u"(";
          size_t from = 0;
          for (;;) {
            const size_t comma = value.find(u',', from);
            list += Quoted(StringView(value).substr(from, comma == String::npos ? String::npos : comma - from));
            if (comma == String::npos) break;
            list += u",";
            from = comma + 1;
          }
          value = list + u")";
        }
      } else {
        value = Quoted(value);
      }
    }
    String converted = u"$" + parts.Field + u"$" + parts.Operator + value;
    condition += parenthesised ? u"(" + converted + u")" : converted;
  }
  return condition;
}

}  // namespace stavix
