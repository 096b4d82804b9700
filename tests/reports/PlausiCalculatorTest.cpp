// The plausibility check of a calculated report over a small table: record
// shifts of the rule variables, the two rule modes with empty and missing
// values, the result fields of rules named alike, the record filter, the
// check of a single record and the parameters offered to report columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "measurements/MeasurementMethodClasses.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "reports/TS_PlausiCalculator.h"
#include "reports/TS_Reports.h"

namespace stavix {
namespace {

// Runs the plausibility calculator over a small table and reads the outcome back from that table.
// AddRecord fills rows and AddRule adds rules; CalculatePlausis then writes the message of a
// violated rule into a result field named from the rule's position and name, such as %P0_Low, and
// Column reads that field down the records that are left. Rules and records must be in place
// before the calculation. The default presentation drops records that no rule flags, so tests that
// expect one value per record switch to pp_ShowAll first.
class PlausiCalculatorTest : public ::testing::Test {
 protected:
  // The class tables are filled before the first object is created. PresentationFiltersTheRecords
  // calls this method again for each of its cases, so the registration calls have to bear
  // repetition, and the assignments replace the objects of the previous round with new ones.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddObjectsClasses();
    AddMeasurementMethodClasses();
    AddReportClasses();
    object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    calc = TS_Stavix::CreateRoot<TSClass_PlausiCalculator>();
    table = TS_Stavix::CreateRoot<TSClass_Table>();
    table->FieldDefs()->AddField(u"NAME", u"C", 20, 0);
    table->FieldDefs()->AddField(u"DEPTH", u"N", 10, 2);
    table->FieldDefs()->AddField(u"PH", u"N", 10, 2);
  }

  // Values go in by position, so 0, 1 and 2 must match the order in which SetUp adds NAME, DEPTH
  // and PH. Numbers are passed as text with a decimal point, and an empty string stands for an
  // empty value.
  void AddRecord(const char16_t* name, const char16_t* depth, const char16_t* ph) {
    TSClass_Record* r = table->AppendRecord();
    r->SetValue(0, name);
    r->SetValue(1, depth);
    r->SetValue(2, ph);
  }

  // The order of the calls matters, because the position of a rule becomes the number in its
  // result field: the first rule writes to %P0_, the second to %P1_. The rule belongs to the
  // calculator's list; the returned pointer lets a test read what the calculation leaves in it,
  // such as DestFieldIndex or IsPlausible.
  TSClass_Plausibility* AddRule(const char16_t* name, const char16_t* formula, TPlausiMode mode,
                                const char16_t* message = u"$NAME$ fails") {
    TSClass_Plausibility* rule = calc->Plausibilities()->AddRule();
    rule->SetName(name);
    rule->SetFormula(formula);
    rule->SetPlausiMode(mode);
    rule->SetMessageMacro(message);
    return rule;
  }

  // The field has to exist, since its index is looked up once and then used for each record. The
  // length of the result also tells how many records the presentation filter has left.
  std::vector<std::string> Column(StringView field) const {
    std::vector<std::string> values;
    const int index = table->FieldDefs()->FindFieldIndex(field);
    for (int i = 0; i < table->RecordCount(); ++i) values.push_back(ToUtf8(table->GetRecord(i)->GetValue(index)));
    return values;
  }

  StavixPtr<TSClass_StavixObject> object;
  StavixPtr<TSClass_PlausiCalculator> calc;
  StavixPtr<TSClass_Table> table;
};

using Values = std::vector<std::string>;

TEST_F(PlausiCalculatorTest, NewCalculatorShowsTheImplausibleRecords) {
  EXPECT_EQ(calc->PlausiPresentation(), TPlausiPresentation::pp_ShowImplausible);
  EXPECT_EQ(calc->Plausibilities()->Count(), 0);
  EXPECT_EQ(calc->GetUserClassName(), GetMessage(5767));
  EXPECT_EQ(GetStavixClassGUID(u"TSClass_PlausiCalculator"), 664);
}

TEST_F(PlausiCalculatorTest, ShiftedVariablesTakeTheValuesOfOtherRecords) {
  AddRecord(u"S1", u"1.5", u"7");
  AddRecord(u"S2", u"2.5", u"7");
  AddRecord(u"S3", u"4", u"7");
  struct Case {
    const char16_t* Variable;
    Values Expected;
  };
  // With the depths 1.5, 2.5 and 4, a signed number counts from the current record, and a target
  // outside the table gives an empty value: -1 has nothing before the first record, 5 is beyond
  // the end for all three. The tilde is absolute: with plus or no sign it means the last record
  // (4), with minus the first (1.5). Text that is no number, as in (x), leaves the record's own
  // value, and a space before the bracket is allowed.
  const Case cases[] = {
      {u"DEPTH(-1)", {"", "1.5", "2.5"}},  {u"DEPTH(1)", {"2.5", "4", ""}},  {u"DEPTH(+~)", {"4", "4", "4"}},
      {u"DEPTH(~)", {"4", "4", "4"}},      {u"DEPTH(-~)", {"1.5", "1.5", "1.5"}},
      {u"DEPTH(x)", {"1.5", "2.5", "4"}},  {u"DEPTH (-2)", {"", "", "1.5"}}, {u"DEPTH(5)", {"", "", ""}},
  };
  String message;
  // The shifted variables stand in the message alone, while the formula uses plain DEPTH. The test
  // therefore also shows that variables of the message get their fields, even when the rule is
  // never violated.
  for (const Case& c : cases) message += u"$" + String(c.Variable) + u"$ ";
  // A base field that does not exist gets no field.
  message += u"$NODEPTH(-1)$";
  AddRule(u"Shifts", u"$DEPTH$ > 0", TPlausiMode::pm_Plausible, message.c_str());
  calc->SetPlausiPresentation(TPlausiPresentation::pp_ShowAll);
  calc->CalculatePlausis(*object, *table);

  for (const Case& c : cases) {
    ASSERT_TRUE(table->FieldDefs()->HasField(c.Variable)) << ToUtf8(c.Variable);
    EXPECT_EQ(Column(c.Variable), c.Expected) << ToUtf8(c.Variable);
  }
  EXPECT_FALSE(table->FieldDefs()->HasField(u"NODEPTH(-1)"));
  // The shifted field is a copy of its base field under the variable's name.
  const TSClass_FieldDef* shifted = table->FieldDefs()->FindFieldDef(u"DEPTH(-1)");
  EXPECT_EQ(shifted->Field_TypeC(), u"N");
  EXPECT_EQ(shifted->Field_Dec(), 2);
  // All depths are above 0, so the formula holds for each record and the long message is not
  // written anywhere.
  EXPECT_EQ(Column(u"%P0_Shifts"), (Values{"", "", ""}));
}

TEST_F(PlausiCalculatorTest, ShiftOffsets) {
  struct Case {
    const char16_t* Variable;
    int K, N;
    bool Shifts;
    int Offset;
  };
  // K is the index of the current record, counted from 0, and N the number of records; the offset
  // is what must be added to K. In a table of 3, (~) seen from record 0 gives 2, and (-~) seen
  // from record 2 gives -2. Empty or unclosed brackets are no shift at all, whereas closed
  // brackets around something that is no number, such as (x) or ((1)), count as a shift by 0.
  const Case cases[] = {
      {u"DEPTH", 0, 3, false, 0},     {u"DEPTH()", 0, 3, false, 0},   {u"DEPTH(-1)", 2, 3, true, -1},
      {u"DEPTH(~)", 0, 3, true, 2},   {u"DEPTH(+~)", 2, 3, true, 0},  {u"DEPTH(-~)", 2, 3, true, -2},
      {u"DEPTH(x)", 1, 3, true, 0},   {u"DEPTH((1))", 0, 3, true, 0}, {u"DEPTH(-1", 1, 3, false, 0},
      {u"DEPTH(+2)", 0, 3, true, 2},
  };
  for (const Case& c : cases) {
    // Starts at a value that no case expects, so an offset left unset would show. It is compared
    // only when the variable is a shift; otherwise the test makes no demand on it.
    int offset = 99;
    EXPECT_EQ(PlausiVariableOffset(c.Variable, c.K, c.N, offset), c.Shifts) << ToUtf8(c.Variable);
    if (c.Shifts) {
      EXPECT_EQ(offset, c.Offset) << ToUtf8(c.Variable);
    }
  }
  // The base field is the name before the bracket without the blanks in between, and a variable
  // without brackets is its own base field.
  EXPECT_EQ(PlausiVariableBaseField(u"DEPTH  (-1)"), u"DEPTH");
  EXPECT_EQ(PlausiVariableBaseField(u"DEPTH"), u"DEPTH");
}

// A pm_Plausible rule flags a record when its formula is false, a pm_UnPlausible rule when it is
// true. Low and Below thus state the same limit from opposite sides, agree on S1 (7) and S2 (5),
// and differ only on S3, whose pH is empty.
TEST_F(PlausiCalculatorTest, EmptyAndMissingValuesByRuleMode) {
  AddRecord(u"S1", u"1", u"7");
  AddRecord(u"S2", u"2", u"5");
  AddRecord(u"S3", u"3", u"");
  // Plausible records have a pH of at least 6: an empty value does not flag.
  AddRule(u"Low", u"$PH$ >= 6", TPlausiMode::pm_Plausible, u"$NAME$ low");
  // Implausible records have a pH below 6: the empty value counts as 0.
  AddRule(u"Below", u"$PH$ < 6", TPlausiMode::pm_UnPlausible, u"$NAME$ below");
  // A field that does not exist sets the empty flag: nothing is flagged.
  AddRule(u"Missing", u"$NOFIELD(-1)$ > 1", TPlausiMode::pm_Plausible);
  calc->SetPlausiPresentation(TPlausiPresentation::pp_ShowAll);
  calc->CalculatePlausis(*object, *table);

  EXPECT_EQ(Column(u"%P0_Low"), (Values{"", "S2 low", ""}));
  EXPECT_EQ(Column(u"%P1_Below"), (Values{"", "S2 below", "S3 below"}));
  EXPECT_EQ(Column(u"%P2_Missing"), (Values{"", "", ""}));
}

// The position in the field name keeps the two rules apart; with the name alone, both messages
// would go to one field. A pH of 5 is below 6 and below 8, so both rules flag the record and both
// fields must be filled.
TEST_F(PlausiCalculatorTest, RulesNamedAlikeGetResultFieldsOfTheirOwn) {
  AddRecord(u"S1", u"1", u"5");
  TSClass_Plausibility* first = AddRule(u"pH", u"$PH$ < 6", TPlausiMode::pm_UnPlausible, u"first $NAME$");
  TSClass_Plausibility* second = AddRule(u"pH", u"$PH$ < 8", TPlausiMode::pm_UnPlausible, u"second $NAME$");
  calc->CalculatePlausis(*object, *table);

  const int p0 = table->FieldDefs()->FindFieldIndex(u"%P0_pH");
  const int p1 = table->FieldDefs()->FindFieldIndex(u"%P1_pH");
  ASSERT_GE(p0, 0);
  ASSERT_GE(p1, 0);
  // DestFieldIndex is the link from a rule to its column in the table, set during the calculation.
  EXPECT_EQ(first->DestFieldIndex, p0);
  EXPECT_EQ(second->DestFieldIndex, p1);
  const TSClass_FieldDef* field = table->FieldDefs()->Field(p0);
  EXPECT_EQ(field->Field_TypeC(), u"C");
  EXPECT_EQ(field->Field_Len(), 254);
  EXPECT_EQ(field->Field_Dec(), 0);
  // The record survives the default filter because it is flagged.
  ASSERT_EQ(table->RecordCount(), 1);
  EXPECT_EQ(table->GetRecord(0)->GetValue(p0), u"first S1");
  EXPECT_EQ(table->GetRecord(0)->GetValue(p1), u"second S1");
}

TEST_F(PlausiCalculatorTest, PresentationFiltersTheRecords) {
  struct Case {
    TPlausiPresentation Presentation;
    const char16_t* Formula;
    Values Names;
  };
  // The rule is pm_UnPlausible, so of the values 7, 5 and 9 the formula below 6 flags just S2, and
  // the formula below 0 flags none. The two filtering presentations complement each other: what
  // one keeps, the other removes.
  const Case cases[] = {
      {TPlausiPresentation::pp_ShowAll, u"$PH$ < 6", {"S1", "S2", "S3"}},
      {TPlausiPresentation::pp_ShowImplausible, u"$PH$ < 6", {"S2"}},
      {TPlausiPresentation::pp_ShowPlausible, u"$PH$ < 6", {"S1", "S3"}},
      // Without violations nothing is implausible.
      {TPlausiPresentation::pp_ShowImplausible, u"$PH$ < 0", {}},
      {TPlausiPresentation::pp_ShowPlausible, u"$PH$ < 0", {"S1", "S2", "S3"}},
  };
  for (const Case& c : cases) {
    // A calculation adds result fields to the table and may remove records, so each case needs a
    // new table and a new calculator without rules.
    SetUp();
    AddRecord(u"S1", u"1", u"7");
    AddRecord(u"S2", u"2", u"5");
    AddRecord(u"S3", u"3", u"9");
    AddRule(u"Low", c.Formula, TPlausiMode::pm_UnPlausible);
    calc->SetPlausiPresentation(c.Presentation);
    calc->CalculatePlausis(*object, *table);
    EXPECT_EQ(Column(u"NAME"), c.Names) << ToUtf8(c.Formula) << " " << int(c.Presentation);
  }
}

// Record S2 has depth 2 and pH 5. Low is violated because 5 is below 6. Deeper holds, because the
// shifted depth comes from S1 and 2 is greater than 1, so a single record is still checked against
// its neighbours. High is not violated, as 5 is not above 6.
TEST_F(PlausiCalculatorTest, SingleRecordListsTheMessagesOfTheViolatedRules) {
  AddRecord(u"S1", u"1", u"7");
  AddRecord(u"S2", u"2", u"5");
  TSClass_Plausibility* low = AddRule(u"Low", u"$PH$ < 6", TPlausiMode::pm_UnPlausible, u"$NAME$ low");
  TSClass_Plausibility* deeper = AddRule(u"Deeper", u"$DEPTH$ > $DEPTH(-1)$", TPlausiMode::pm_Plausible);
  TSClass_Plausibility* high = AddRule(u"High", u"$PH$ > 6", TPlausiMode::pm_UnPlausible, u"$NAME$ high");
  // The list starts with an entry of its own to show that the call empties it before adding
  // messages.
  TPlausiMessages messages{{u"stale", nullptr}};
  calc->CalculatePlausisOnSingleDS(*object, *table, *table->GetRecord(1), messages);

  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, u"S2 low");
  EXPECT_EQ(messages[0].second, low);
  EXPECT_FALSE(low->IsPlausible);
  EXPECT_TRUE(deeper->IsPlausible);
  EXPECT_TRUE(high->IsPlausible);
  // The other record is not evaluated and nothing is filtered.
  EXPECT_EQ(table->RecordCount(), 2);
  // S1 with its pH of 7 would violate High, so an empty value in its row proves that it was left
  // out.
  EXPECT_EQ(Column(u"%P2_High"), (Values{"", ""}));
}

// Variables are gathered from the formulas and the messages of both rules, without a table.
// DEPTH(-1) and NAME occur twice and PH in two spellings, yet each is listed once. A shifted
// variable keeps its brackets.
TEST_F(PlausiCalculatorTest, AllMacroVariablesAreSortedOnce) {
  AddRule(u"A", u"$PH$ < $ph$", TPlausiMode::pm_UnPlausible, u"$NAME$ $DEPTH(-1)$");
  AddRule(u"B", u"$DEPTH(-1)$ > 0", TPlausiMode::pm_UnPlausible, u"$NAME$");
  calc->CalcAllMacroVariables();
  ASSERT_EQ(calc->AllMacroVariables().size(), 3u);
  EXPECT_EQ(calc->AllMacroVariables()[0], u"DEPTH(-1)");
  EXPECT_EQ(calc->AllMacroVariables()[1], u"NAME");
  // Compared without regard to case, because either spelling, PH or ph, may be the one that is
  // kept.
  EXPECT_TRUE(SameText(calc->AllMacroVariables()[2], u"PH"));
}

// The nodes are built from the rules alone, before any calculation. Each descriptor equals the
// name of the result field that the rule will fill, so two rules that are both called Low can
// still be told apart.
TEST_F(PlausiCalculatorTest, ParametersOfferTheResultFields) {
  AddRule(u"Low", u"$PH$ < 6", TPlausiMode::pm_UnPlausible);
  AddRule(u"Low", u"$PH$ < 5", TPlausiMode::pm_UnPlausible);
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  calc->BuildPlausiCalculatorParameters(*tree);

  ASSERT_EQ(tree->GetItems()->Count(), 1);
  TSClass_StavixTreeNode* group = tree->GetItems()->Node(0);
  // A node reads "name   [descriptor]".
  EXPECT_EQ(group->Text(), GetMessage(5766) + u"   [CALCPARS]");
  EXPECT_EQ(group->FNodeImage, 285);
  ASSERT_EQ(group->GetItems()->Count(), 2);
  EXPECT_EQ(group->GetItems()->Node(0)->Text(), u"Low   [%P0_Low]");
  EXPECT_EQ(group->GetItems()->Node(1)->Text(), u"Low   [%P1_Low]");
  EXPECT_EQ(group->GetItems()->Node(1)->FNodeImage, 284);
}

TEST_F(PlausiCalculatorTest, StreamRoundTripKeepsRulesAndPresentation) {
  AddRule(u"Low", u"$PH$ < 6", TPlausiMode::pm_Plausible, u"msg");
  calc->SetPlausiPresentation(TPlausiPresentation::pp_ShowPlausible);
  TStavixStream s;
  calc->SaveStavixClassToStream(s);
  // Saving leaves the position behind the written data, so it goes back to the start before
  // reading. The presentation set above is not the default, so a value that was not read would
  // show up.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_PlausiCalculator>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(back->PlausiPresentation(), TPlausiPresentation::pp_ShowPlausible);
  ASSERT_EQ(back->Plausibilities()->Count(), 1);
  EXPECT_EQ(back->Plausibilities()->Rule(0)->Formula(), u"$PH$ < 6");
  EXPECT_EQ(back->Plausibilities()->Rule(0)->GetPlausiMode(), TPlausiMode::pm_Plausible);
}

}  // namespace
}  // namespace stavix
