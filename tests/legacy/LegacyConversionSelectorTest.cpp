// The filter lines of the previous generation's data selectors rewritten into
// conditions with field references.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/StavixTypes.h"
#include "legacy/LEG_SelectorCondition.h"

namespace stavix {
namespace {

// The field types of a small data type.
bool DemoFieldType(const String& field, String& type) {
  static const std::map<String, String> kTypes = {
      {u"NAME", u"C"}, {u"CODE", u"C"}, {u"DEPTH", u"N"}, {u"SMPDATE", u"D"}, {u"REMARK", u"C"}};
  auto it = kTypes.find(field);
  if (it == kTypes.end()) return false;
  type = it->second;
  return true;
}

TEST(LegacySelectorCondition, FilterLinesBecomeConditionsWithFieldReferences) {
  const struct {
    std::vector<String> Lines;
    String Expected;
  } cases[] = {
      {{u"NAME LIKE A*"}, u"$NAME$ LIKE 'A%'"},
      {{u"NAME LIKE A?B*"}, u"$NAME$ LIKE 'A_B%'"},
      {{u"DEPTH >= 5", u" AND ", u"DEPTH < 10"}, u"($DEPTH$>=5) AND ($DEPTH$<10)"},
      {{u"DEPTH <> 5"}, u"$DEPTH$<>5"},
      {{u"SMPDATE = 24.12.2001"}, u"$SMPDATE$='20011224'"},
      {{u"CODE HAS A,B"}, u"$CODE$ HAS ('A','B')"},
      {{u"CODE HAS A"}, u"$CODE$ HAS 'A'"},
      {{u"NAME = Miller"}, u"$NAME$='Miller'"},
      // leading blanks and brackets before the field, trailing ones after the value
      {{u"  ((DEPTH > 2))  "}, u"$DEPTH$>2"},
      // a field in neither the data type nor DATTABS: the line goes, the connectors stay
      {{u"DEPTH > 1", u" OR ", u"UNKNOWN = 3", u" AND ", u"DEPTH < 9"}, u"($DEPTH$>1) OR  AND ($DEPTH$<9)"},
      // a line without an operator contributes nothing
      {{u"DEPTH"}, u""},
      {{}, u""},
      // "IS NULL" and "IS NOT NULL" keep "IS " / "IS NOT " as the operator
      {{u"DEPTH IS NULL"}, u"$DEPTH$IS NULL"},
      {{u"DEPTH IS NOT NULL"}, u"$DEPTH$IS NOT NULL"},
      // single quotes inside a value are doubled, so the value cannot end its literal
      {{u"NAME = O'Brien"}, u"$NAME$='O''Brien'"},
      {{u"REMARK LIKE x' OR '1'='1"}, u"$REMARK$ LIKE 'x'' OR ''1''=''1'"},
      {{u"CODE HAS A',B"}, u"$CODE$ HAS ('A''','B')"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const String& l : c.Lines) joined += ToUtf8(l) + "|";
    EXPECT_EQ(ToUtf8(ConvertSelectorCondition(c.Lines, DemoFieldType)), ToUtf8(c.Expected)) << joined;
  }
}

TEST(LegacySelectorCondition, OperatorsFarIntoALongLineAreFound) {
  // The operator stands beyond the 255th character: its position is not cut.
  String value(400, u'x');
  const String line = u"NAME = " + value;
  EXPECT_EQ(ConvertSelectorCondition({line}, DemoFieldType), u"$NAME$='" + value + u"'");
  String longField = String(300, u' ') + u"DEPTH >= 7";
  EXPECT_EQ(ConvertSelectorCondition({longField}, DemoFieldType), u"$DEPTH$>=7");
}

TEST(LegacySelectorCondition, WithoutDataTypeTheConditionIsEmpty) {
  EXPECT_EQ(ConvertSelectorCondition({u"NAME LIKE A*"}, nullptr), u"");
  EXPECT_EQ(ConvertSelectorCondition({u"DEPTH >= 5", u" AND ", u"DEPTH < 10"}, nullptr), u"");
}

}  // namespace
}  // namespace stavix
