/*
 * Checks how a tree of conditions becomes a WHERE text, a condition with bound values, a preview,
 * a description and a filter for rows already read. MakeTree builds the tree from short case
 * tables: groups hold conditions, the owner says whether the logic is inverted, and the final
 * check runs at the end. The golden cases are used twice, first for their texts and bound values
 * and then on real databases for the rows they find. Further tests cover refused parameter values,
 * INTREE conditions that are evaluated only after reading, the tree display and the copy of a
 * tree.
 */
#include <gtest/gtest.h>

#include "QueryTestSupport.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TSE_ViewHandlers.h"
#include "dictionaries/DictionaryFormulaServices.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"

namespace stavix {

// The macro stands inside namespace stavix but outside the unnamed namespace, as the class belongs
// to stavix::sqtest.
STAVIX_IMPLEMENT_CLASS(sqtest::TestConditionOwner, TS_Stavix)

namespace {

using sqtest::TestConditionOwner;

// One condition of a case: field, condition text, required flag, the
// run-time value (assigned as a parameter value of the type letter) and the
// tolerance of a tolerance search (0: none).
struct Cond {
  const char16_t* field;
  const char16_t* condition;
  bool required = true;
  // Null means that no value is assigned at all, which leaves a ":?" parameter empty.
  const char16_t* value = nullptr;
  // The cases use C for text, N for a number and D for a date. The letter decides how the value is
  // read: "12,5" becomes 12.5 only as N.
  char16_t type = u'C';
  double tolerance = 0;
  // The list cases set IN here beside writing it in the condition; their value is then read as a
  // list with several entries.
  const char16_t* lastOperator = nullptr;
};
using Group = std::vector<Cond>;

// The tree is created with a plain pointer to its owner, so both are kept together. Members are
// released in reverse order: the tree goes before the owner it refers to.
struct Tree {
  StavixPtr<TestConditionOwner> owner;
  StavixPtr<TSClass_SQWhere> where;
};

// Builds one group for each inner vector and one condition for each entry, in the given order,
// which is also the order of the markers and bound values. An empty outer vector gives a tree
// without groups, an empty inner one a group without conditions.
Tree MakeTree(const std::vector<Group>& groups, bool inverted) {
  Tree t;
  t.owner = TS_Stavix::CreateRoot<TestConditionOwner>();
  t.owner->Inverted = inverted;
  t.where = TS_Stavix::CreateRuntime<TSClass_SQWhere>(t.owner.get());
  for (const Group& g : groups) {
    TSClass_SQOr* o = t.where->AddOr();
    for (const Cond& c : g) {
      TSClass_SQAnd* a = o->AddAnd(c.field, c.condition, c.required);
      // Operator and tolerance are set before the value is assigned, so that the condition is
      // complete when its value arrives.
      if (c.lastOperator) a->SetLastOperator(c.lastOperator);
      if (c.tolerance != 0) {
        a->SetToleranceSearch(true);
        a->SetTolerance(c.tolerance);
      }
      if (c.value) a->AssignDefaultValue(c.value, c.type, nullptr);
    }
  }
  // Has to come last, when all groups and values are in place; the tests read final conditions and
  // texts straight from the returned tree.
  t.where->CheckFinalConditions();
  return t;
}

// The bound values of a condition, in order.
std::vector<String> BoundValues(const TSDO_SQLCondition& c) {
  // Reads the values back from a record by their parameter numbers, so the result shows their
  // order and their form as text, for example a date as 2024-02-15.
  TSDO_DF_DataRecord r;
  c.AssignParams(r);
  std::vector<String> v;
  for (int i = 0; i < c.ParamCount(); ++i) v.push_back(r.GetStringValue(kSDOConditionParamBase + i));
  return v;
}

// The marker of the n-th bound value, counted from 0. Built from the constant, so the expected
// texts follow a change of the base.
String P(int n) { return u":P" + IntToStr(kSDOConditionParamBase + n); }

// Condition trees -> the WHERE text with the values written in (as the
// preview and the description show it), the text the database gets, its
// bound values, and the rows of the fixture table it finds.
struct GoldenCase {
  // The first six members serve the text test; the rows are used by the database test alone, which
  // reads the same table.
  const char* name;
  std::vector<Group> groups;
  bool inverted;
  String text;
  String bound;
  std::vector<String> values;
  // Names in ascending order, because the statement that fetches them sorts by T.NAME.
  std::vector<String> rows;
};

// The expected rows come from four records: A 12.5, B 5, C'D 12.9 and E 20. Inverting swaps the
// two operators: conditions within a group are joined by OR and groups by AND. With "<> 'A'" and
// "> 10" in one group the normal tree finds C'D and E, the inverted one all four, as A passes by
// its depth and B by its name. Conditions without a parameter stay in the text and bind nothing.
const std::vector<GoldenCase>& GoldenCases() {
  // The tolerance case searches from 12.5-0.5 to 12.5+0.5, that is 12 to 13, and finds A with 12.5
  // and C'D with 12.9; the value is bound twice, once for each bound, while the tolerance stays in
  // the text. The date 15.02.2024 is written as '20240215' but bound as 2024-02-15. An optional
  // parameter without value takes its emptied group with it, so no OR and no double brackets
  // remain.
  static const std::vector<GoldenCase> cases = {
      {"empty tree", {}, false, u"", u"", {}, {u"A", u"B", u"C'D", u"E"}},
      {"single condition", {{{u"T.NAME", u"= 'A'"}}}, false, u"(T.NAME = 'A')", u"(T.NAME = 'A')", {}, {u"A"}},
      {"one group A and B",
       {{{u"T.NAME", u"<> 'A'"}, {u"T.DEPTH", u"> 10"}}},
       false,
       u"((T.NAME <> 'A') AND (T.DEPTH > 10))",
       u"((T.NAME <> 'A') AND (T.DEPTH > 10))",
       {},
       {u"C'D", u"E"}},
      {"one group inverted: A or B",
       {{{u"T.NAME", u"<> 'A'"}, {u"T.DEPTH", u"> 10"}}},
       true,
       u"((T.NAME <> 'A') OR (T.DEPTH > 10))",
       u"((T.NAME <> 'A') OR (T.DEPTH > 10))",
       {},
       {u"A", u"B", u"C'D", u"E"}},
      {"two groups: A or B",
       {{{u"T.NAME", u"= 'A'"}}, {{u"T.DEPTH", u"> 15"}}},
       false,
       u"((T.NAME = 'A') OR (T.DEPTH > 15))",
       u"((T.NAME = 'A') OR (T.DEPTH > 15))",
       {},
       {u"A", u"E"}},
      {"two groups inverted: A and B",
       {{{u"T.NAME", u"= 'A'"}}, {{u"T.DEPTH", u"> 15"}}},
       true,
       u"((T.NAME = 'A') AND (T.DEPTH > 15))",
       u"((T.NAME = 'A') AND (T.DEPTH > 15))",
       {},
       {}},
      {"text parameter bound, quote kept",
       {{{u"T.NAME", u"= :?", true, u"C'D"}}},
       false,
       u"(T.NAME ='C''D')",
       u"(T.NAME = " + P(0) + u")",
       {u"C'D"},
       {u"C'D"}},
      {"tolerance 12,5 +- 0.5 written with points",
       {{{u"T.DEPTH", u"= :?", true, u"12,5", u'N', 0.5}}},
       false,
       u"((T.DEPTH >= 12.5-0.5) AND (T.DEPTH <= 12.5+0.5))",
       u"((T.DEPTH >= " + P(0) + u"-0.5) AND (T.DEPTH <= " + P(1) + u"+0.5))",
       {u"12.5", u"12.5"},
       {u"A", u"C'D"}},
      {"number parameter with decimal comma",
       {{{u"T.DEPTH", u"< :?", true, u"12,5", u'N'}}},
       false,
       u"(T.DEPTH <12.5)",
       u"(T.DEPTH < " + P(0) + u")",
       {u"12.5"},
       {u"B"}},
      {"IN list split and each entry bound",
       {{{u"T.NAME", u"IN :?", true, u"('A','C''D')", u'C', 0, u"IN"}}},
       false,
       u"(T.NAME IN ('A', 'C''D'))",
       u"(T.NAME IN (" + P(0) + u", " + P(1) + u"))",
       {u"A", u"C'D"},
       {u"A", u"C'D"}},
      {"date parameter read as a date",
       {{{u"T.DRILLED", u">= :?", true, u"15.02.2024", u'D'}}},
       false,
       u"(T.DRILLED >='20240215')",
       u"(T.DRILLED >= " + P(0) + u")",
       {u"2024-02-15"},
       {u"C'D", u"E"}},
      {"optional parameter without value drops out with its group",
       {{{u"T.NAME", u"= :?", false}}, {{u"T.NAME", u"= 'B'"}}},
       false,
       u"(T.NAME = 'B')",
       u"(T.NAME = 'B')",
       {},
       {u"B"}},
      {"parameters and plain conditions in two groups",
       {{{u"T.NAME", u"= :?", true, u"E"}, {u"T.DEPTH", u"> :?", true, u"15", u'N'}}, {{u"T.NAME", u"= 'B'"}}},
       false,
       u"(((T.NAME ='E') AND (T.DEPTH >15)) OR (T.NAME = 'B'))",
       u"(((T.NAME = " + P(0) + u") AND (T.DEPTH > " + P(1) + u")) OR (T.NAME = 'B'))",
       {u"E", u"15"},
       {u"B", u"E"}},
  };
  return cases;
}

class SQWhereTest : public ::testing::Test {
 protected:
  // The preparation is repeated before each test; no tree is shared between tests, each builds its
  // own.
  void SetUp() override { sqtest::PrepareQueries(); }
};

TEST_F(SQWhereTest, GoldenWhereTextsAndBoundValues) {
  for (const GoldenCase& c : GoldenCases()) {
    SCOPED_TRACE(c.name);
    // The tree has to outlive both calls below, which derive the text with written values and the
    // bound condition from the same state.
    Tree t = MakeTree(c.groups, c.inverted);
    EXPECT_EQ(ToUtf8(t.where->GetWhereClausel(false, true, false)), ToUtf8(c.text));
    TSDO_SQLCondition bound = t.where->GetWhereCondition();
    // Both forms are compared because they are meant to express the same condition: a quote is
    // doubled in the written text, as in 'C''D', but bound unchanged as C'D.
    EXPECT_EQ(ToUtf8(bound.Render()), ToUtf8(c.bound));
    EXPECT_EQ(BoundValues(bound), c.values);
  }
}

TEST_F(SQWhereTest, EmptyTreeHasNoWhereAndTheEmptyDescription) {
  Tree t = MakeTree({}, false);
  // An empty text and not "()" or a lone WHERE: callers append the keyword only when there is a
  // condition.
  EXPECT_TRUE(t.where->GetWhereClausel(true, true, false).empty());
  EXPECT_EQ(ToUtf8(SQ_GetConditionDescription(*t.where, {}, nullptr)), "----");
  EXPECT_FALSE(t.where->HasParams());
  EXPECT_FALSE(t.where->UseExtendedSyntax());
}

// A required parameter without value does not reach the database: "field "
// followed by nothing is refused with a clear error; a value that is not of
// its field's type is refused before any SQL runs.
TEST_F(SQWhereTest, ParameterValuesThatCannotRunAreRefused) {
  struct Case {
    const char* name;
    Cond cond;
    uint16_t message;
  } cases[] = {
      {"required without value", {u"T.NAME", u"= :?", true}, kSQMsgParamWithoutValue},
      {"number that is none", {u"T.DEPTH", u"> :?", true, u"5; DROP TABLE X", u'N'}, kSQMsgParamNotNumber},
      {"tolerance value that is none", {u"T.DEPTH", u"= :?", true, u"abc", u'N', 0.5}, kSQMsgParamNotNumber},
      {"date that is none", {u"T.DRILLED", u"> :?", true, u"31.02.2024", u'D'}, kSQMsgParamNotDate},
      {"empty IN list", {u"T.NAME", u"IN :?", true, u"()", u'C', 0, u"IN"}, kSQMsgParamWithoutValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Building the tree stands outside the try block: bad values are accepted here without an
    // error, and the refusal has to come from GetWhereCondition.
    Tree t = MakeTree({{c.cond}}, false);
    try {
      t.where->GetWhereCondition();
      // Reached only when nothing was raised. It records the failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      // The id tells the reasons apart: an empty list "()" counts as a missing value, while
      // 31.02.2024 has the form of a date but is no day of the calendar.
      EXPECT_EQ(e.SDError(), c.message) << ToUtf8(e.Message());
    }
  }
  Tree empty = MakeTree({{{u"T.NAME", u"= :?", true}}}, false);
  // Both queries report the empty parameter by returning true and raise nothing; only building the
  // condition raises the error with the field and its condition text.
  EXPECT_TRUE(empty.where->HasEmptyParams());
  EXPECT_TRUE(empty.where->CheckFinalConditions());
  EXPECT_EQ(ToUtf8(prjtest::ErrorText([&] { empty.where->GetWhereCondition(); })),
            "The parameter of the condition T.NAME = :? has no value.");
}

// The preview writes a parameter as its condition text, but a tolerance
// search as its range around the entered value.
TEST_F(SQWhereTest, PreviewShowsParametersAsWrittenAndTolerancesAsRanges) {
  struct Case {
    const char* name;
    Cond cond;
    const char* preview;
  } cases[] = {
      {"parameter", {u"T.NAME", u"= :?", true, u"E"}, "(T.NAME = :?)"},
      {"tolerance with a decimal comma", {u"T.DEPTH", u"= :?", true, u"12,5", u'N', 0.5},
       "((T.DEPTH >= 12.5-0.5) AND (T.DEPTH <= 12.5+0.5))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t = MakeTree({{c.cond}}, false);
    // The first flag asks for the preview. The assigned value E does not appear in it, whereas the
    // tolerance search shows its value, with the decimal comma turned into a point.
    EXPECT_EQ(ToUtf8(t.where->GetWhereClausel(true, false, false)), c.preview);
  }
}

// INTREE (in any case) leaves the executed SQL without the tree's WHERE;
// the preview still shows it, and the rows are filtered after reading.
TEST_F(SQWhereTest, ExtendedSyntaxIsLeftToTheFilterAfterReading) {
  // One INTREE condition is enough to empty the whole WHERE, the plain T.NAME condition included.
  // The statement then reads more rows than wanted, and the filter has to apply the complete tree.
  Tree t = MakeTree({{{u"T.NAME", u"= 'A'"}, {u"T.SOIL", u"intree ('G')"}}}, false);
  EXPECT_TRUE(t.where->UseExtendedSyntax());
  EXPECT_TRUE(t.where->GetWhereClausel(false, true, false).empty());
  EXPECT_TRUE(t.where->GetWhereCondition().Empty());
  EXPECT_TRUE(t.where->GetWhereClausel(true, true, false).empty());
  EXPECT_EQ(ToUtf8(t.where->GetWhereClausel(true, false, false)), "((T.NAME = 'A') AND (T.SOIL intree ('G')))");
  // With the third flag the field names are set between dollar signs, while operators and values
  // stay as they are.
  EXPECT_EQ(ToUtf8(t.where->GetWhereClausel(false, false, true)), "(($T.NAME$ = 'A') AND ($T.SOIL$ intree ('G')))");

  // the filter renames the read columns to the select list and keeps the rows the tree accepts
  RegisterDictionaryFormulaServices();
  // The tree accepts a row when name is A and depth above 10, or when the soil matches INTREE
  // ('G'). The soil X never does, so the first group decides: A/12 stays, A/5 fails by its depth
  // and B/20 by its name.
  Tree filter = MakeTree({{{u"T.NAME", u"= 'A'"}, {u"T.DEPTH", u"> 10"}}, {{u"T.SOIL", u"INTREE ('G')"}}}, false);
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  // The columns get neutral names on purpose of the check below: the filter matches columns to the
  // select list by position, so the order F1, F2, F3 must be that of the names passed to it.
  table->FieldDefs()->AddField(u"F1", u"C", 20, 0);
  table->FieldDefs()->AddField(u"F2", u"N", 10, 2);
  table->FieldDefs()->AddField(u"F3", u"C", 20, 0);
  for (auto [name, depth] : {std::pair{u"A", u"12"}, {u"A", u"5"}, {u"B", u"20"}}) {
    TSClass_Record* r = table->AppendRecord();
    r->SetValue(0, name);
    r->SetValue(1, depth);
    r->SetValue(2, u"X");
  }
  SQ_FilterExtendedSyntax(*table, *filter.where, {u"T.NAME", u"T.DEPTH", u"T.SOIL"}, nullptr, u"%", u"_");
  // The table itself is changed: its columns now carry the select list's names, and rejected rows
  // are gone.
  EXPECT_EQ(ToUtf8(table->FieldDefs()->Field(0)->Field_Name()), "T.NAME");
  ASSERT_EQ(table->RecordCount(), 1);
  EXPECT_EQ(ToUtf8(table->GetRecord(0)->GetValue(1)), "12");

  // without extended syntax the table stays as read
  Tree plain = MakeTree({{{u"T.NAME", u"= 'B'"}}}, false);
  // The one row left has the name A, which this condition would reject. That it stays shows that a
  // tree without extended syntax is not applied a second time.
  SQ_FilterExtendedSyntax(*table, *plain.where, {u"T.NAME", u"T.DEPTH", u"T.SOIL"}, nullptr, u"%", u"_");
  EXPECT_EQ(table->RecordCount(), 1);
}

// Lists (fixed or a parameter's) and texts with a doubled quote are
// evaluated by the filter after reading, beside an INTREE condition.
TEST_F(SQWhereTest, FilterAfterReadingEvaluatesListsAndQuotes) {
  RegisterDictionaryFormulaServices();
  struct Case {
    const char* name;
    // Each case contains an INTREE condition, because without one the filter would leave the table
    // untouched and the lists would not be evaluated.
    std::vector<Group> groups;
    // The surviving rows as name/depth in table order, which tells the two records named A apart.
    std::vector<std::string> kept;
  } cases[] = {
      {"IN parameter",
       {{{u"T.NAME", u"IN :?", true, u"'A','C'", u'C', 0, u"IN"}, {u"T.DEPTH", u"> 10"}},
        {{u"T.SOIL", u"INTREE ('G')"}}},
       {"A/12", "C/30"}},
      {"text parameter with a quote", {{{u"T.NAME", u"= :?", true, u"O'Brien"}}, {{u"T.SOIL", u"INTREE ('G')"}}},
       {"O'Brien/15"}},
      {"fixed NOT IN with a doubled quote",
       {{{u"T.NAME", u"NOT IN ('A', 'O''Brien')"}, {u"T.SOIL", u"not intree ('G')"}}},
       {"B/20", "C/30"}},
      {"fixed number list", {{{u"T.DEPTH", u"IN (5, 20)"}}, {{u"T.SOIL", u"INTREE ('G')"}}}, {"A/5", "B/20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t = MakeTree(c.groups, false);
    // The filter removes rows from the table it is given, so each case needs a newly filled one.
    auto table = TS_Stavix::CreateRoot<TSClass_Table>();
    table->FieldDefs()->AddField(u"F1", u"C", 20, 0);
    table->FieldDefs()->AddField(u"F2", u"N", 10, 2);
    table->FieldDefs()->AddField(u"F3", u"C", 20, 0);
    for (auto [name, depth] : {std::pair{u"A", u"12"}, {u"A", u"5"}, {u"B", u"20"}, {u"C", u"30"}, {u"O'Brien", u"15"}}) {
      TSClass_Record* r = table->AppendRecord();
      r->SetValue(0, name);
      r->SetValue(1, depth);
      // With soil X, INTREE ('G') is false and "not intree ('G')" is true. In the OR cases only
      // the other group can therefore keep a row; in the NOT IN case the name alone decides,
      // leaving B and C.
      r->SetValue(2, u"X");
    }
    // Stops the test on an error, since a table filtered only halfway would make the comparison
    // below meaningless.
    ASSERT_NO_THROW(
        SQ_FilterExtendedSyntax(*table, *t.where, {u"T.NAME", u"T.DEPTH", u"T.SOIL"}, nullptr, u"%", u"_"));
    std::vector<std::string> kept;
    for (int i = 0; i < table->RecordCount(); ++i)
      kept.push_back(ToUtf8(table->GetRecord(i)->GetValue(0) + u"/" + table->GetRecord(i)->GetValue(1)));
    EXPECT_EQ(kept, c.kept);
  }
}

// The WHERE line for plug-ins writes lists and tolerance values as SQL
// literals of the field's type: a value never changes the condition.
TEST_F(SQWhereTest, PluginWhereLineQuotesListsAndTolerances) {
  // Two entries: 'A' and one literal that runs to the last quote. The doubled quote inside it does
  // not end it, so the bracket and the OR remain part of the text.
  Tree list = MakeTree({{{u"T.NAME", u"IN :?", true, u"'A', 'B'') OR (1=1'", u'C', 0, u"IN"}}}, false);
  EXPECT_EQ(ToUtf8(list.where->GetWhereClausel(false, true, false)), "(T.NAME IN ('A', 'B'') OR (1=1'))");
  // In a list the comma separates: "1,5" gives the numbers 1 and 5. In the tolerance search below
  // the comma of "2,5" is a decimal sign and gives 2.5.
  Tree numbers = MakeTree({{{u"T.DEPTH", u"IN :?", true, u"1,5", u'N', 0, u"IN"}}}, false);
  EXPECT_EQ(ToUtf8(numbers.where->GetWhereClausel(false, true, false)), "(T.DEPTH IN (1, 5))");
  Tree tolerance = MakeTree({{{u"T.DEPTH", u"= :?", true, u"2,5", u'N', 0.5}}}, false);
  EXPECT_EQ(ToUtf8(tolerance.where->GetWhereClausel(false, true, false)),
            "((T.DEPTH >= 2.5-0.5) AND (T.DEPTH <= 2.5+0.5))");
  // Values for a number field are written without quotes, so anything that is not a number is
  // refused here, just as when binding.
  Tree bad = MakeTree({{{u"T.DEPTH", u"= :?", true, u"2) OR (1=1", u'N', 0.5}}}, false);
  EXPECT_THROW(bad.where->GetWhereClausel(false, true, false), EStavixError);
  // A single entry that is no number refuses the whole list; the valid 1 is not kept by itself.
  Tree badList = MakeTree({{{u"T.DEPTH", u"IN :?", true, u"1, x", u'N', 0, u"IN"}}}, false);
  EXPECT_THROW(badList.where->GetWhereClausel(false, true, false), EStavixError);
}

TEST_F(SQWhereTest, DescriptionAndTreeTextsFollowTheLogic) {
  for (bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "inverted" : "normal");
    Tree t = MakeTree({{{u"T.NAME", u"= 'A'"}, {u"T.DEPTH", u"> :?", true, nullptr, u'N'}},
                       {{u"X.PRJ_ID", u"= 'P1'"}}},
                      inverted);
    // Set after the tree was built. The description shows this 7, while the tree node of the same
    // condition keeps the written "> :?".
    t.where->Or(0)->And(1)->SetDefaultValue(u"7");
    // Supplies label and type for one field. On false the label is left alone and the description
    // uses its own name: T.NAME stays as it is, and X.PRJ_ID appears as message 2126.
    auto info = [](const String& field, String& label, char16_t& type) {
      if (field != u"T.DEPTH") return false;
      label = u"Depth";
      type = u'N';
      return true;
    };
    // Messages 2401 and 2402 are the two joining words. Normally 2402 stands between the
    // conditions of a group and 2401 between groups; inverted logic swaps them, as it does in the
    // SQL text.
    const String between = GetMessage(inverted ? 2401 : 2402);
    const String later = GetMessage(inverted ? 2402 : 2401);
    // Message 2400 opens the first group, the joining word each later one. Names in a group are
    // filled up to a common width: "T.NAME" with two blanks and "Depth" with three.
    const String expected = GetMessage(2400) + u"\r\n\r\n    T.NAME  = 'A'\r\n    " + between +
                            u"\r\n    Depth   >    7\r\n\r\n" + later + u"\r\n\r\n    " + GetMessage(2126) +
                            u"  = 'P1'\r\n";
    EXPECT_EQ(ToUtf8(SQ_GetConditionDescription(*t.where, info, nullptr)), ToUtf8(expected));
    // A group's node shows only its first condition, followed by dots. The dots also stand behind
    // the second group, which has no further condition.
    EXPECT_EQ(ToUtf8(t.where->Or(0)->GetUserClassName()), ToUtf8(GetMessage(2400) + u"  T.NAME = 'A'  ..."));
    EXPECT_EQ(ToUtf8(t.where->Or(1)->GetUserClassName()), ToUtf8(later + u"  X.PRJ_ID = 'P1'  ..."));
    EXPECT_EQ(ToUtf8(t.where->Or(0)->And(1)->GetUserClassName()), ToUtf8(between + u" T.DEPTH > :?"));
  }
}

// A group's tree node lists its conditions directly, each with its own text.
TEST_F(SQWhereTest, AGroupShowsItsConditionsAsTreeChildren) {
  // The second group is empty on purpose: it must give no children at all.
  Tree t = MakeTree({{{u"T.NAME", u"= 'A'"}, {u"T.DEPTH", u"> 3"}}, {}}, false);
  for (int g = 0; g < 2; ++g) {
    TSClass_SQOr* group = t.where->Or(g);
    TSE_MemoryTreeViewHandler view;
    group->TreeViewUI_AddRootClassTree(&view);
    std::vector<TS_Stavix*> shown;
    std::vector<std::string> texts;
    // For a view without a root node both lists stay empty, which is the expected result for the
    // empty group.
    if (const TSE_TreeNode* root = view.Root.FirstChild())
      for (const auto& child : root->Children) {
        shown.push_back(child->Data);
        texts.push_back(ToUtf8(child->Caption));
      }
    // The view lives only for this turn of the loop, but the group lives on; the connection is
    // cleared before the view goes. Captions and object pointers were copied before that.
    group->TreeViewUI_ClearConnection();
    std::vector<TS_Stavix*> expected;
    for (int i = 0; i < group->AndCount(); ++i) expected.push_back(group->And(i));
    // Compares pointers, so the nodes must stand for the group's own conditions, in order and
    // without a level between.
    EXPECT_EQ(shown, expected) << "group " << g;
    // Only from the second condition on does the text begin with the joining word.
    if (g == 0)
      EXPECT_EQ(texts, (std::vector<std::string>{"T.NAME = 'A'", ToUtf8(GetMessage(2402) + u" T.DEPTH > 3")}));
  }
}

TEST_F(SQWhereTest, DefaultValuesAndCodeLists) {
  // "$%SYSDATE$-30" is the date thirty days back; with the last operator IN the raw list is used
  Tree t = MakeTree({{{u"T.DRILLED", u">= :?", true, u"$%sysdate$-30", u'D'},
                      {u"T.NAME", u"IN :?", true, u"('A','B')", u'C', 0, u"in"}}},
                    false);
  // Whole days only: the floor cuts off the time of day, so the result is the date at midnight 30
  // days ago. The placeholder is written in lower case in the condition above and is still
  // recognised.
  const double expected = std::floor(Ext_Str::NowDateTime()) - 30;
  TSClass_SQAnd* date = t.where->Or(0)->And(0);
  // The same date in two forms: the parameter keeps the form in which a user enters it, the final
  // condition has the quoted SQL form directly behind the operator.
  EXPECT_EQ(ToUtf8(date->RuntimeParam), ToUtf8(Ext_Str::DateToDMYStr(expected)));
  EXPECT_EQ(ToUtf8(date->FinalCondition), ToUtf8(u">='" + Ext_Str::DateToSQLStr(false, expected) + u"'"));
  // The brackets and quotes come from the value itself; a last operator in lower case works too.
  EXPECT_EQ(ToUtf8(t.where->Or(0)->And(1)->FinalCondition), "IN('A','B')");

  struct Case {
    const char16_t* condition;
    // Codes come from "=" and IN conditions without their quotes. A comma inside a literal does
    // not separate, so 'A, B' is one code, and a comparison such as "> 5" gives none.
    std::vector<String> codes;
  } cases[] = {
      {u"IN ('A','B')", {u"A", u"B"}},
      {u"= 'X'", {u"X"}},
      {u"IN ('A, B')", {u"A, B"}},
      {u"> 5", {}},
  };
  for (const Case& c : cases) {
    Tree one = MakeTree({{{u"T.NAME", c.condition}}}, false);
    std::vector<String> codes;
    one.where->Or(0)->And(0)->GetCodeList(codes);
    EXPECT_EQ(codes, c.codes) << ToUtf8(c.condition);
  }
  Tree lists = MakeTree({{{u"T.B", u"= 1"}, {u"t.a", u"= 2"}}, {{u"T.B", u"= 3"}}}, false);
  // Each field appears once, although T.B stands in both groups, and the order ignores case: t.a
  // comes before T.B.
  EXPECT_EQ(ToUtf8(lists.where->GetFieldList()), "t.a, T.B");
  EXPECT_TRUE(lists.where->HasTable(u"t"));
  EXPECT_FALSE(lists.where->HasTable(u"X"));
}

// The stored tree: defaults, and a stream round trip keeps every property.
TEST_F(SQWhereTest, StoredTreeRoundTrips) {
  // Uses values that differ from the defaults, not required and a tolerance of 0.25, so that the
  // copy can't pass by keeping its own defaults.
  Tree t = MakeTree({{{u"T.NAME", u"= :?", false, nullptr}, {u"T.DEPTH", u"= :?", true, nullptr, u'N', 0.25}}}, false);
  auto fresh = TS_Stavix::CreateRoot<TSClass_SQAnd>();
  EXPECT_TRUE(fresh->Required());
  EXPECT_FALSE(fresh->ToleranceSearch());
  auto copy = TS_Stavix::CreateRoot<TSClass_SQWhere>();
  // The copy is filled from the tree through AssignClass and has no owner, unlike the trees from
  // MakeTree.
  copy->AssignClass(t.where.get());
  ASSERT_EQ(copy->Count(), 1);
  ASSERT_EQ(copy->Or(0)->AndCount(), 2);
  EXPECT_FALSE(copy->Or(0)->And(0)->Required());
  EXPECT_DOUBLE_EQ(copy->Or(0)->And(1)->Tolerance(), 0.25);
  // Equal preview texts show that fields, conditions and their joining survived as well.
  EXPECT_EQ(ToUtf8(copy->GetWhereClausel(true, true, false)), ToUtf8(t.where->GetWhereClausel(true, true, false)));
}

// The golden cases run on the database: the bound text finds the rows.
class SQWhereDatabase : public ::testing::TestWithParam<std::string> {
 protected:
  // Runs for each golden run anew: open the database named by the test parameter, create the table
  // and insert the four records that the expected rows refer to.
  void SetUp() override {
    sqtest::PrepareQueries();
    file_ = sqtest::QueryTestFile();
    db = sqtest::OpenQueryDatabase(GetParam(), file_, skip_);
    // Without a connection the test is skipped with the reason and SetUp ends here, so no table is
    // created. TearDown still runs, then with an empty db.
    if (!db) GTEST_SKIP() << skip_;
    auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
    defs->AddField(u"NAME", u"C", 20, 0);
    defs->AddField(u"DEPTH", u"N", 10, 2);
    defs->AddField(u"DRILLED", u"D", 10, 0);
    db->CreateTableInDB(*defs, u"STAVIX_SQTEST");
    // The rows are pasted in as SQL literals, hence the doubled quote in 'C''D'; the stored name
    // is C'D.
    for (const char16_t* row : {u"'A', 12.5, '2024-01-10'", u"'B', 5, '2024-02-01'", u"'C''D', 12.9, '2024-03-01'",
                                u"'E', 20, '2024-04-01'"})
      db->ExecuteSQL(String(u"INSERT INTO STAVIX_SQTEST (NAME, DEPTH, DRILLED) VALUES (") + row + u")");
  }
  void TearDown() override {
    // The database is closed before its file is removed, as some platforms refuse to delete a file
    // that is still open. Only SQLite uses the file.
    db.reset();
    if (GetParam() == "SQLite") std::filesystem::remove(file_);
  }
  std::string file_, skip_;
  std::unique_ptr<TPJO_Database> db;
};

// Carries the bound condition to a real database, which shows that markers, value types and
// brackets are accepted there and not only look right as text.
TEST_P(SQWhereDatabase, BoundWhereFindsTheRows) {
  for (const GoldenCase& c : GoldenCases()) {
    SCOPED_TRACE(c.name);
    Tree t = MakeTree(c.groups, c.inverted);
    TSDO_SQLCondition where = t.where->GetWhereCondition();
    TSDO_SQLCondition statement(u"SELECT T.NAME FROM STAVIX_SQTEST  T");
    // The empty tree adds no WHERE, since the keyword without a condition would be invalid SQL;
    // the statement then returns all four names.
    if (!where.Empty()) statement.Text(u" WHERE ").Append(where);
    // Without a fixed order a database may return rows in any sequence, and the comparison of the
    // lists would depend on chance.
    statement.Text(u" ORDER BY T.NAME");
    std::vector<String> rows;
    db->GetValueListBoundSQL(statement, &rows);
    EXPECT_EQ(rows, c.rows);
  }
}

// The names reach the fixture through GetParam: they choose the database to open and decide
// whether a file is removed afterwards.
INSTANTIATE_TEST_SUITE_P(Backends, SQWhereDatabase, ::testing::Values("SQLite", "PostgreSQL"));

}  // namespace
}  // namespace stavix
