// Macro references, query placeholders, value lists and SQL fragments.
#include <gtest/gtest.h>

#include "core/Ext_Str.h"

using namespace stavix;
using namespace stavix::Ext_Str;

// A failed parse still writes its outputs: the row with only a bracket returns false with an empty
// name but delivers the bracket's text as lead. Inside a condition, # stands for $, so #A#>1 comes
// out as $A$>1. Blanks around the name are dropped, but a blank after the unit is kept.
TEST(ExtStrMacros, ParseMacroReferenceTable) {
  struct Case {
    const char16_t* macro;
    bool ok;
    const char16_t *name, *lead, *cond, *unit, *trail;
    // True only when % marks the name itself. The % that opens COND belongs to the condition, so
    // that row expects false.
    bool percent;
  } cases[] = {
      {u"$%NAME@m$", true, u"NAME", u"", u"", u"m", u"", true},
      {u"$[2]DEPTH[x]$", true, u"DEPTH", u"2", u"", u"", u"x", false},
      {u"$%COND[#A#>1][o]VAL@1.2$", true, u"VAL", u"o", u"$A$>1", u"1.2", u"", false},
      {u"$[o]X>DS:Q[1]$", true, u"[o]X>DS:Q[1]", u"", u"", u"", u"", false},
      {u"$ % W @ft $", true, u"W", u"", u"", u"ft ", u"", true},
      {u"$$", false, u"", u"", u"", u"", u"", false},
      {u"$[x]$", false, u"", u"x", u"", u"", u"", false},
  };
  for (const auto& c : cases) {
    // Name and percent start with values that the failing rows do not expect, which shows that the
    // parser resets them even when it returns false.
    String name = u"old", lead, cond, unit, trail;
    bool percent = true;
    EXPECT_EQ(ParseMacroReference(c.macro, name, lead, percent, cond, unit, trail), c.ok) << ToUtf8(c.macro);
    EXPECT_EQ(name, c.name) << ToUtf8(c.macro);
    EXPECT_EQ(lead, c.lead) << ToUtf8(c.macro);
    EXPECT_EQ(cond, c.cond) << ToUtf8(c.macro);
    EXPECT_EQ(unit, c.unit) << ToUtf8(c.macro);
    EXPECT_EQ(trail, c.trail) << ToUtf8(c.macro);
    EXPECT_EQ(percent, c.percent) << ToUtf8(c.macro);
  }
  EXPECT_TRUE(IsDollarMacro(u"$A$"));
  EXPECT_FALSE(IsDollarMacro(u"$A$B$"));
  EXPECT_FALSE(IsDollarMacro(u"A$"));
}

TEST(ExtStrMacros, CollectingAndFilling) {
  StringList names{u"stale"};
  // The old entry is discarded, the delimiters are kept and the qualifier before the dot is
  // dropped.
  ExtractMacroNames(u"A $X$ B $Y.Z$", names);
  EXPECT_EQ(names, (StringList{u"$X$", u"$Z$"}));
  ExtractMacroNames(u"only $ one", names);
  EXPECT_TRUE(names.empty());

  StringList prefixes;
  // With these flags the names lose their delimiters, units and brackets. The qualifier OBJ goes
  // to the prefix list without its index, while the %LCVALUE reference stays whole and adds no
  // prefix.
  CollectMacroNames(u"$%NAME@m$ $[2]DEPTH[x]$ $OBJ(1).F$ $A.%LCVALUE$", names, &prefixes, false, false, true);
  EXPECT_EQ(names, (StringList{u"%NAME", u"DEPTH", u"F", u"A.%LCVALUE"}));
  EXPECT_EQ(prefixes, (StringList{u"OBJ"}));
  CollectMacroNames(u"$OBJ.F$", names, nullptr, true, true, true);
  EXPECT_EQ(names, (StringList{u"$OBJ.F$"}));

  StringList list{u"keep"};
  // Unlike the two collectors above, this one appends to what the list already holds.
  AddMacroNames(u"$a$ $b.c$", list, false);
  EXPECT_EQ(list, (StringList{u"keep", u"a", u"c"}));
  StringList fields;
  // Upper-casing comes before the duplicate check, so the two spellings of the depth field yield
  // one entry, with the colon turned into a dot.
  ExtractFieldNamesUpper(u"$lab:depth$ $x$ $LAB:DEPTH$", fields);
  EXPECT_EQ(fields, (StringList{u"LAB.DEPTH", u"X"}));
  StringList codes;
  ExtractDataTypeCodes(u"$LAB:A$ $LAB:B$ $XY:C$ $GEO:D$", codes);
  EXPECT_EQ(codes, (StringList{u"LAB", u"GEO"}));

  // Keys match without regard to case, % is part of the key and the unit after @ is ignored. The
  // line break is removed, and a macro without an entry stays in the text.
  EXPECT_EQ(FillMacrosFromList(u"Depth $depth$ m\n, $%N@x$ $OBJ.F$ $NONE$",
                               {u"DEPTH=12", u"%N=name", u"F=field"}),
            u"Depth 12 m, name $OBJ.F$ $NONE$");  // qualified macros are not filled
}

TEST(ExtStrMacros, QueryPlaceholdersAreQuotedSafely) {
  // The numeric placeholder decides the kind even though the string one comes first in the text.
  EXPECT_EQ(QueryParamKind(u"a=%STRINGPARAM and b=%numericparam"), 2);
  EXPECT_EQ(QueryParamKind(u"a=%StringParam"), 1);
  EXPECT_EQ(QueryParamKind(u"a=%DATEPARAM"), 3);
  EXPECT_EQ(QueryParamKind(u"a=1"), 0);
  EXPECT_EQ(ReplaceQueryParam(u"N=%stringparam", 1, u"O'Neil"), u"N='O''Neil'");
  EXPECT_EQ(ReplaceQueryParam(u"D=%DATEPARAM", 3, u"20200101"), u"D='20200101'");
  // The value is trimmed, its decimal comma becomes a point, and both placeholders are filled.
  EXPECT_EQ(ReplaceQueryParam(u"V>%NUMERICPARAM OR W<%NUMERICPARAM", 2, u" 1,5 "), u"V>1.5 OR W<1.5");
  // Numbers are inserted without quotes, so text that is not a number has to be refused; otherwise
  // it would become part of the condition.
  EXPECT_THROW(ReplaceQueryParam(u"V>%NUMERICPARAM", 2, u"1 OR 1=1"), EConvertError);
  EXPECT_THROW(ReplaceQueryParam(u"V>%NUMERICPARAM", 2, u""), EConvertError);
  EXPECT_EQ(ReplaceQueryParam(u"V>%NUMERICPARAM", 4, u"x"), u"V>%NUMERICPARAM");

  struct Case {
    const char16_t* text;
    // These numbers are not those of QueryParamKind: a date is 4 here but 3 there.
    int kind;
    bool emptyAsNothing;
    const char16_t* want;
  } cases[] = {
      {u"", 3, false, u"0"},
      {u"", 1, true, u""},
      {u"1,25", 2, false, u"1.25"},
      {u"24.12.2020", 4, false, u"'20201224'"},
      {u"24.12.2020 13:05:09", 5, false, u"'20201224130509'"},
      {u"it's", 0, false, u"'it''s'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueToSQLLiteral(c.text, c.kind, c.emptyAsNothing), c.want) << ToUtf8(c.text);
  EXPECT_THROW(ValueToSQLLiteral(u"1); DROP TABLE X; --", 3, false), EConvertError);
}

TEST(ExtStrMacros, ValueListsAndTokens) {
  EXPECT_EQ(SkipBlanksTo(u"  (a", 0, u'('), 2);
  EXPECT_EQ(SkipBlanksTo(u"  x(", 0, u'('), -1);
  EXPECT_EQ(SkipBlanksTo(u"(", 5, u'('), -1);
  int end;
  String token;
  EXPECT_TRUE(ReadQuotedToken(u" 'ab' x", 0, end, token));
  EXPECT_EQ(token, u"ab");
  // The end position is that of the closing quote itself, not one past it, so a caller continues
  // at end + 1. ReadValueList does the same with its closing parenthesis, at index 12 below.
  EXPECT_EQ(end, 4);
  EXPECT_FALSE(ReadQuotedToken(u" 'ab", 0, end, token));
  StringList l;
  EXPECT_TRUE(ReadValueList(u"IN ('a', 'b') x", 3, end, l));
  EXPECT_EQ(l, (StringList{u"a", u"b"}));
  EXPECT_EQ(end, 12);
  l.clear();
  // Without parentheses, one quoted text is itself split at its commas, with blanks trimmed and
  // the empty last piece dropped. QuotedValuesToList keeps such a comma inside the value.
  EXPECT_TRUE(ReadValueList(u"'a, b,'", 0, end, l));
  EXPECT_EQ(l, (StringList{u"a", u"b"}));
  EXPECT_FALSE(ReadValueList(u"x", 0, end, l));
  l.clear();
  QuotedValuesToList(u"'a,b'", l);
  EXPECT_EQ(l, (StringList{u"a,b"}));
  l.clear();
  // The unquoted item leaves an empty entry, so the later values keep their positions.
  QuotedValuesToList(u"'a', b, 'c'", l);
  EXPECT_EQ(l, (StringList{u"a", u"", u"c"}));

  String quoted, rest;
  SplitQuotedParts(u"'a',x,'b';", quoted, rest);
  EXPECT_EQ(quoted, u"a,b");
  EXPECT_EQ(rest, u"x");
  l.clear();
  // Items inside INTREE are prefixed with that word and placed ahead of the plain ones. Without a
  // closing parenthesis, as below, the text stays a plain item.
  ParseInTreeList(u"a, INTREE(b, c), d", l);
  EXPECT_EQ(l, (StringList{u"INTREEb", u"INTREEc", u"a", u"d"}));
  l.clear();
  ParseInTreeList(u"intree(x", l);
  EXPECT_EQ(l, (StringList{u"intree(x"}));
}

TEST(ExtStrMacros, FragmentsTable) {
  // The second argument picks the side of the underscore: 1 gives m, 2 gives ft.
  EXPECT_EQ(ReplaceDuMacro(u"a $%du:m_ft$ b", 1), u"a m b");
  EXPECT_EQ(ReplaceDuMacro(u"a $%du:m_ft$ b", 2), u"a ft b");
  EXPECT_EQ(ReplaceDuMacro(u"a $%du:cm$ b $x$", 1), u"a cm$ b $x");  // greedy to the last "$"
  EXPECT_EQ(ReplaceDuMacro(u"none", 1), u"none");

  struct Case {
    const char16_t* text;
    bool ok;
    const char16_t *name, *args;
  } cases[] = {
      {u"mean(depth)", true, u"MEAN", u"DEPTH"},
      {u"AVG(x)", false, u"AVG", u"X"},
      {u"count( a )", true, u"COUNT", u"A"},
      {u"Sum", true, u"SUM", u""},
      {u"VARIANCECOEFF(v)", true, u"VARIANCECOEFF", u"V"},
  };
  // Name and arguments are delivered in upper case even for a function that is not accepted, such
  // as AVG. Only the empty text, checked after the loop, leaves the name untouched.
  for (const auto& c : cases) {
    String name, args;
    EXPECT_EQ(SplitFunctionCall(c.text, name, args), c.ok) << ToUtf8(c.text);
    EXPECT_EQ(name, c.name) << ToUtf8(c.text);
    EXPECT_EQ(args, c.args) << ToUtf8(c.text);
  }
  String name = u"keep", args = u"keep";
  EXPECT_FALSE(SplitFunctionCall(u"", name, args));
  EXPECT_EQ(name, u"keep");

  EXPECT_EQ(CellValueKind(2), 3);
  EXPECT_EQ(CellValueKind(4), 4);
  EXPECT_EQ(CellValueKind(8), 5);
  EXPECT_EQ(CellValueKind(1), 0);
  EXPECT_EQ(NormalizeValueText(u"1,5", 3), u"1.5");
  EXPECT_EQ(NormalizeValueText(u"1,5", 1), u"1,5");
  EXPECT_EQ(ParsmpidFilter(17), u"($PARSMPID$=17)");
  // The last argument is the half-width of the window around the point, with both borders
  // included: 10 - 1 = 9 and 10 + 1 = 11.
  EXPECT_EQ(PointWindowCondition(u"X", u"Y", 10, 20, 1), u"(X>=9) AND (X<=11) AND (Y>=19) AND (Y<=21)");
  EXPECT_EQ(PointWindowCondition(u"X", u"Y", 0.5, 0, 0.25), u"(X>=0.25) AND (X<=0.75) AND (Y>=-0.25) AND (Y<=0.25)");
}
