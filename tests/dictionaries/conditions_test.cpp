// Record and cell conditions: field values, field tests, missing fields,
// values that look like formula text, and a table selection through the
// model's hook.
#include "core/EStavixError.h"
#include "dictionaries/DictionaryFormulaServices.h"
#include "dictionaries/StavixSelections.h"
#include "dictionaries/Stavix_FormelTree.h"
#include "model/ModelClasses.h"
#include "model/ModelServices.h"
#include "model/TS_Table.h"
#include "petrography_fixture.h"

namespace stavix::test {
namespace {

// Evaluates conditions on records and single cells, and filters a table through the model's hook.
// The test class builds a table whose CODE field refers to a small dictionary with a code tree,
// which the conditions reach through the GetDictionary hook. A condition is first prepared, with
// field tests replaced by placeholders, then filled with the record's values and evaluated as a
// formula. The enumerators double as field indexes, so their order must match the AddField calls
// in SetUp.
enum Field { DEPTH, NAME, CODE, DAT, X, STAMP };

class Conditions : public PetrographyFixture {
 protected:
  void SetUp() override {
    // The base comes first, since the dictionary made below relies on its set-up.
    PetrographyFixture::SetUp();
    AddModelClasses();
    petro_ = MakePetrography();
    // The hook lends out a raw pointer and captures this, so it must not stay in place longer than
    // the fixture.
    ModelServices().GetDictionary = [this](const String& d) -> TS_Stavix* {
      return d == u"PETRO" ? petro_.get() : nullptr;
    };
    table_ = TS_Stavix::CreateRoot<TSClass_Table>();
    auto* f = table_->FieldDefs();
    f->AddField(u"DEPTH", u"N", 10, 2);
    f->AddField(u"NAME", u"C", 40, 0);
    // Ties the field to the dictionary in whose tree INTREE looks up codes and classes.
    f->AddField(u"CODE", u"C", 20, 0)->SetField_Dic(u"PETRO");
    f->AddField(u"DAT", u"D", 10, 0);
    f->AddField(u"X", u"C", 10, 0);
    f->AddField(u"STAMP", u"S", 19, 0);
  }
  void TearDown() override {
    // Emptied before the base is torn down and petro_ is destroyed, as the lambda refers to both.
    ModelServices().GetDictionary = nullptr;
    ModelServices().PrepareRecordCondition = nullptr;
    PetrographyFixture::TearDown();
  }
  // Fields that are not listed stay empty, which is how the cases produce missing values.
  TSClass_Record* Add(std::initializer_list<std::pair<Field, const char16_t*>> values) {
    TSClass_Record* r = table_->TableData()->AppendRecord(table_->RecordCount() + 1, false);
    for (auto [i, v] : values) r->SetValue(i, v);
    return r;
  }
  // Owns what the hook hands out; table_ is declared after it and is therefore destroyed first.
  StavixPtr<TSClass_Dictionary> petro_;
  StavixPtr<TSClass_Table> table_;
};

struct RecordCase {
  const char16_t* Condition;
  // The list merely refers to its values. They live as long as the cases array because that is
  // initialized with braces in place; a copy of a row would not keep them alive.
  std::initializer_list<std::pair<Field, const char16_t*>> Values;
  bool Expected;
  // Independent of Expected: an empty DEPTH counts as 0, so "$DEPTH$<2.5" is true and still
  // reports a missing value.
  bool Missing;
};

// HAS splits the field into its codes, so "S, Gr" meets 'g%' through its second code, without
// regard to case. INTREE asks for the place in the code tree: fG lies below G, but gG lies below
// the class Gravel and not below G, so it meets 'Gravel' and fails 'G'.
TEST_F(Conditions, RecordConditionCases) {
  const RecordCase cases[] = {
      {u"$DEPTH$>2.5", {{DEPTH, u"3,0"}}, true, false},
      {u"$depth$ > 2.5", {{DEPTH, u"3.0"}}, true, false},
      {u"$DEPTH$>2.5", {}, false, true},
      {u"$DEPTH$<2.5", {}, true, true},
      {u"$NAME$='Sand'", {{NAME, u"Sand"}}, true, false},
      {u"$NAME$='Sand'", {{NAME, u"sand"}}, false, false},
      {u"$DAT$>'20100101'", {{DAT, u"15.03.2012"}}, true, false},
      {u"$DAT$>'20100101'", {{DAT, u"01.01.2009"}}, false, false},
      // dates before 1900, the day 0 of the date scale included
      {u"$DAT$='18991230'", {{DAT, u"30.12.1899"}}, true, false},
      {u"$DAT$='18500101'", {{DAT, u"01.01.1850"}}, true, false},
      {u"$STAMP$='18991230000000'", {{STAMP, u"30.12.1899 00:00:00"}}, true, false},
      {u"$STAMP$='18500101063000'", {{STAMP, u"01.01.1850 06:30:00"}}, true, false},
      {u"$CODE$ NOT LIKE 'G%'", {{CODE, u"S"}}, true, false},
      {u"$CODE$ NOT LIKE 'G%'", {}, true, true},
      {u"$CODE$ NOT LIKE 'G%'", {{CODE, u"gravel"}}, false, false},
      {u"$CODE$ like 'S_' and $DEPTH$>1", {{CODE, u"Sx"}, {DEPTH, u"2"}}, true, false},
      {u"$CODE$ HAS ('G%')", {{CODE, u"S,Gr"}}, true, false},
      {u"$CODE$ HAS ('G%')", {}, false, true},
      {u"$CODE$ HAS ('G%')", {{CODE, u"S,U"}}, false, false},
      {u"$CODE$ HAS 'X,g%'", {{CODE, u"S, Gr"}}, true, false},
      {u"$CODE$ NOT HAS ('U','T')", {{CODE, u"S,Gr"}}, true, false},
      {u"$CODE$ INTREE ('G')", {{CODE, u"fG"}}, true, false},
      {u"$CODE$ INTREE ('G')", {{CODE, u"G"}}, true, false},
      {u"$CODE$ INTREE ('G')", {{CODE, u"gG"}}, false, false},
      {u"$CODE$ INTREE ('G')", {{CODE, u"S"}}, false, false},
      {u"$CODE$ INTREE ('G')", {}, false, true},
      {u"$CODE$ INTREE ('Sand','Nothing')", {{CODE, u"fS"}}, true, false},
      {u"$CODE$ INTREE 'Gravel'", {{CODE, u"gG"}}, true, false},
      {u"$CODE$ NOT INTREE ('Sand')", {{CODE, u"fG"}}, true, false},
      {u"$X$ =NULL", {}, true, true},
      {u"$X$ =NULL", {{X, u"a"}}, false, false},
      {u"$X$ <>NULL", {{X, u"a"}}, true, false},
      {u"$X$ =null or $DEPTH$>5", {{DEPTH, u"6"}}, true, true},
      // with a blank it is no field test: NULL is no operand
      {u"$X$ = NULL", {}, false, true},
      {u"$X$ = NULL[OnError:Result=true]", {{X, u"a"}}, true, false},
      {u"$NOPE$>1", {{DEPTH, u"2"}}, false, true},
      {u"$NOPE$ LIKE 'a%'", {}, false, true},
      {u"$DEPTH$>%CALC[2*1,5]", {{DEPTH, u"3,5"}}, true, false},
      {u"$DEPTH$>%CALC[2*1,5]", {{DEPTH, u"2,9"}}, false, false},
      {u"%CALC[$DEPTH$*2]>5", {{DEPTH, u"3"}}, true, false},
      // a keyword inside a field name or a text is no field test
      {u"$NAME$='has like'", {{NAME, u"has like"}}, true, false},
      // a record value is one operand, whatever it holds
      {u"$NAME$<>'b'", {{NAME, u"x' or 1=1 or 'a"}}, true, false},
      {u"$NAME$='b'", {{NAME, u"x' or 1=1 or 'a"}}, false, false},
      // written with its quotes doubled, the same text is one literal that equals it
      {u"$NAME$='x'' or 1=1 or ''a'", {{NAME, u"x' or 1=1 or 'a"}}, true, false},
      {u"$NAME$='x'' or 1=1 or ''b'", {{NAME, u"x' or 1=1 or 'a"}}, false, false},
      {u"$DEPTH$=2", {{DEPTH, u"1+1"}}, false, false},
      {u"$NAME$='$X$'", {{NAME, u"$X$"}, {X, u"a"}}, false, false},
      // a literal token written in the condition is a syntax error
      {u"\uE0000\uE001='Sand'", {{NAME, u"Sand"}}, false, false},
  };
  const auto* fields = table_->FieldDefs();
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Condition));
    // A new record for each case, so that no value of an earlier one fills a field meant to be
    // empty.
    TSClass_Record* r = Add(c.Values);
    bool missing = false;
    EXPECT_EQ(IsRecordConditionTrue(c.Condition, r, fields, u'_', u'%', missing, false), c.Expected);
    EXPECT_EQ(missing, c.Missing);
  }
  EXPECT_TRUE(IsRecordConditionTrueDefault(u"$DEPTH$=3", Add({{DEPTH, u"3"}}), fields));
  // Preset to true to show that the call resets it, even for an empty condition, which counts as
  // not met.
  bool missing = true;
  EXPECT_FALSE(IsRecordConditionTrue(u"", Add({}), fields, u'_', u'%', missing, false));
  EXPECT_FALSE(missing);
  // Without a record the result is false, although the condition itself would hold.
  EXPECT_FALSE(IsRecordConditionTrue(u"1=1", nullptr, fields, u'_', u'%', missing, false));
}

TEST_F(Conditions, EmptyNumbersCanStayEmpty) {
  TSClass_Record* r = Add({});
  bool missing;
  // The last argument decides about empty numbers: with false DEPTH is taken as 0 and equals 0,
  // with true it stays empty and the comparison fails.
  EXPECT_TRUE(IsRecordConditionTrue(u"$DEPTH$=0", r, table_->FieldDefs(), u'_', u'%', missing, false));
  EXPECT_FALSE(IsRecordConditionTrue(u"$DEPTH$=0", r, table_->FieldDefs(), u'_', u'%', missing, true));
  // The suffix supplies the result for a condition that cannot be evaluated, here turning the
  // failure above into true.
  EXPECT_TRUE(IsRecordConditionTrue(u"$DEPTH$=0[OnError:Result=true]", r, table_->FieldDefs(), u'_', u'%', missing, true));
}

TEST_F(Conditions, PreparedParametersAndFormulaText) {
  String prepared, formula;
  int_OpParams params;
  PrepareOpParams(table_->FieldDefs(), TStavixFieldType::stavft_Unknown,
                  u"$CODE$ LIKE 'G%' and $NAME$='a' and $name$<>'b' and $Q$=1", prepared, params);
  // The LIKE test becomes one placeholder, while plain comparisons keep their field names for the
  // later replacement by values.
  EXPECT_EQ(prepared, u"$\u00A7OPCODE_1$ and $NAME$='a' and $name$<>'b' and $Q$=1");
  // Three entries for four tests: $NAME$ and $name$ are the same field and share one.
  ASSERT_EQ(params.size(), 3u);
  EXPECT_EQ(params[0]->OpType, Tint_OpParamType::opt_Like);
  EXPECT_EQ(params[0]->OpValue, u"G%");
  EXPECT_EQ(params[0]->FldIndex, int(CODE));
  EXPECT_EQ(params[1]->OpName, u"$NAME$");
  EXPECT_EQ(params[1]->FldType, TStavixFieldType::stavft_Text);
  // -1 marks a field the table does not have; preparing does not fail on it.
  EXPECT_EQ(params[2]->FldIndex, -1);
  // without stopping, the unknown field stays in the formula and fails it
  bool missing;
  TSClass_Record* r = Add({{CODE, u"Gr"}, {NAME, u"a"}});
  EXPECT_THROW(EvaluateOpParams(prepared, params, r, u'_', u'%', missing, false, false, formula, String()),
               EStavixError);
  // The formula is filled in before the error is thrown, so it can be read afterwards. "Gr" meets
  // 'G%' and turns the placeholder into (1=1), and both spellings of the name field received the
  // value.
  EXPECT_EQ(formula, u"(1=1) and 'a'='a' and 'a'<>'b' and $Q$=1");
  EXPECT_TRUE(missing);
}

TEST_F(Conditions, CellConditions) {
  struct Case {
    const char16_t* Cell;
    const char16_t* Condition;
    // Decides how the cell is compared: as a Double "3,5" is read as a number and is greater than
    // 2.
    TStavixFieldType Type;
    bool Expected;
  };
  const Case cases[] = {
      {u"Abc", u"$%CELLTEXT$ LIKE 'A%'", TStavixFieldType::stavft_Text, true},
      {u"xbc", u"$%CELLTEXT$ LIKE 'A%'", TStavixFieldType::stavft_Text, false},
      {u"", u"$%CELLTEXT$ =NULL", TStavixFieldType::stavft_Text, false},
      {u"3,5", u"$%CELLTEXT$>2", TStavixFieldType::stavft_Double, true},
      {u"Abc", u"$%CELLTEXT$='Abc'", TStavixFieldType::stavft_Text, true},
      {u"Abc", u"$%CELLTEXT$ HAS ('A%')", TStavixFieldType::stavft_Text, false},
      {u"Abc", u"$%CELLTEXT$ HAS ('A%') [OnError:Result=true]", TStavixFieldType::stavft_Text, true},
      {u"Abc", u"$%CELLTEXT$ INTREE ('G')", TStavixFieldType::stavft_Text, false},
      {u"Abc", u"$OTHER$='Abc'", TStavixFieldType::stavft_Text, false},
  };
  // Tests that need a dictionary or another field cannot be answered for a lone cell; they give
  // false unless an OnError suffix names another result. An empty cell does not meet =NULL either,
  // unlike an empty record field.
  for (const auto& c : cases)
    EXPECT_EQ(IsCellConditionTrue(c.Cell, c.Condition, c.Type, u'_', u'%', false), c.Expected) << ToUtf8(c.Condition);
}

TEST_F(Conditions, LikePatterns) {
  struct Case {
    const char16_t* Text;
    const char16_t* Pattern;
    bool Expected;
  };
  const Case cases[] = {
      {u"Abc", u"a%", true},   {u"abc", u"A_C", true},  {u"abc", u"a_", false}, {u"", u"%", true},
      {u"", u"_", false},      {u"abc", u"%c", true},   {u"abc", u"%b", false}, {u"a%c", u"a%c", true},
      {u"aXbXc", u"a%b%c", true},
      // many wildcards against a long text that does not match: no blow-up
      {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", u"%a%a%a%a%a%a%a%a%a%a%a%a%c", false},
  };
  // The pattern must cover the whole text, without regard to case: "%b" fails on "abc" because c
  // is left over, and "_" stands for exactly one character, so it fails on an empty text.
  for (const auto& c : cases)
    EXPECT_EQ(MatchesLikePattern(c.Text, c.Pattern, u'_', u'%'), c.Expected) << ToUtf8(c.Text) << " " << ToUtf8(c.Pattern);
}

TEST_F(Conditions, TableSelectionThroughTheModel) {
  // Needed before MakeSelection, which reaches the condition code through the model's hook.
  RegisterDictionaryFormulaServices();
  Add({{CODE, u"S,Gr"}});
  Add({{CODE, u"U"}});
  Add({{CODE, u"fG"}});
  // The wildcard for many characters comes first here, whereas IsRecordConditionTrue takes the one
  // for a single character first. "S,Gr" is kept by HAS and "fG" by INTREE; "U" meets neither.
  table_->TableData()->MakeSelection(*table_->FieldDefs(), u"$CODE$ HAS ('G%') or $CODE$ INTREE ('G')", u"%", u"_");
  ASSERT_EQ(table_->RecordCount(), 2);
  EXPECT_EQ(table_->GetRecord(0)->GetValue(CODE), u"S,Gr");
  EXPECT_EQ(table_->GetRecord(1)->GetValue(CODE), u"fG");
  // the table's own wildcards
  table_->TableData()->MakeSelection(*table_->FieldDefs(), u"$CODE$ LIKE 'f*'", u"*", u"?");
  // The selection removes records from the table, so this one ran on the two left over and kept
  // "fG".
  ASSERT_EQ(table_->RecordCount(), 1);
  // a field the table lacks fails the selection with its message
  try {
    table_->TableData()->MakeSelection(*table_->FieldDefs(), u"$NOPE$='a'", u"%", u"_");
    // Without this line a selection that raises no error would pass unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3291);
    EXPECT_NE(e.Message().find(u"$NOPE$='a'"), String::npos);
  }
  // The failed selection left the table as it was.
  EXPECT_EQ(table_->RecordCount(), 1);
}

}  // namespace
}  // namespace stavix::test
