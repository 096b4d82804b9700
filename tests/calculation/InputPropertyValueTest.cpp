// Input-property values: variation counts, default and result texts, unit
// systems, reading engine XML values and the validation messages.
#include <gtest/gtest.h>

#include <climits>

#include "calculation/TS_Calculation.h"
#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputProperty.h"
#include "calculation/TS_InputPropertyValue.h"
#include "calculation/TS_TolvanConfig.h"
#include "calculation/TS_TolvanDefinitions.h"
#include "calculation/TS_TolvanEngineXML.h"
#include "core/StavixMessages.h"
#include "core/TS_StavixTree.h"
#include "core/TS_ValidInfo.h"
#include "dictionaries/TS_Dictionary.h"

namespace stavix {
namespace {

using V = TInputPropertyVariationType;

// The tests share one pattern: build a property definition, take a value from it with ValueOf,
// change that value, then compare its texts, numbers or validation message. Failure turns
// validation into a string, so a test can compare it with Prefixed or with a formatted message.
class InputPropertyValueTest : public ::testing::Test {
 protected:
  // Runs before each test, so both calls have to tolerate being repeated within one process. The
  // message tables are needed because expected texts are fetched by number instead of being
  // written out.
  void SetUp() override {
    AddCalculationClasses();
    EnsureMessageTablesLoaded();
  }

  // A numeric property "Phi" in degrees: 2 decimals, default 2.5, valid
  // range 0..45 and a recommended range 10..40.
  static StavixPtr<TSClass_InputProperty> Numeric() {
    auto p = TS_Stavix::CreateRoot<TSClass_InputProperty>();
    p->SetPropertyGUID(u"{P-PHI}");
    p->SetMacroName(u"Phi");
    p->SetDescription(u"Friction angle");
    p->SetPropertyType(iptp_numeric);
    TSClass_InputPropertyNumeric* n = p->NumericDefinitions();
    n->SetPropertyUnit(u"deg");
    n->SetDecimals(2);
    n->SetDefaultValue(2.5);
    n->SetMinValue(0);
    n->SetMaxValue(45);
    // The recommended range is deliberately narrower than the valid one: a 5 lies below 10 but
    // above 0 and is still expected to validate.
    n->SetMinValueWarning(10);
    n->SetMaxValueWarning(40);
    // The two kinds switched on here are what the CheckAllowVariation loop further down relies on;
    // the statistic and no-value kinds are not switched on and fall back to a constant there.
    n->SetAllowInputTypeList(true);
    n->SetAllowInputTypeIncrement(true);
    return p;
  }

  // Assigning the definitions already fills the input with the formatted default, here "2.50". A
  // test that wants another input must therefore set it after this call, and a test that wants an
  // empty one sets it empty or removes the default first.
  static StavixPtr<TSClass_InputPropertyValue> ValueOf(const TSClass_InputProperty& p) {
    auto v = TS_Stavix::CreateRoot<TSClass_InputPropertyValue>();
    v->AssignInputPropertyDefinitions(p, String());
    return v;
  }

  // Returns an empty string for a valid value, so one comparison covers both outcomes.
  static String Failure(const TSClass_InputPropertyValue& v) {
    TTS_ValidInfo info;
    if (v.ClassIsValid(info)) return String();
    // The returned result and the flag in info must agree. EXPECT is used since the ASSERT macros
    // need a function returning void.
    EXPECT_FALSE(info.IsValid);
    return info.ErrorMessage;
  }

  // For the numeric property this gives "Friction angle [deg]:", a blank line and the message.
  // Message 4227 is not built this way, as it takes the display name as a format argument.
  static String Prefixed(const TSClass_InputPropertyValue& v, uint16_t id) {
    return v.GetDisplayName() + u":\r\n\r\n" + GetMessage(id);
  }
};

TEST_F(InputPropertyValueTest, VariationCountsFollowTheKindAndCapAbsurdRanges) {
  // With 0 to 10 in steps of 2.5 the values are 0, 2.5, 5, 7.5 and 10, so five. A zero or negative
  // step and equal bounds count as one. In doubles 0.1 + 0.1 + 0.1 gives slightly more than 0.3,
  // which leaves three values, while ten additions of 0.1 stay just below 1 and leave eleven. Near
  // 1e16 neighbouring doubles are 2 apart, so adding 1 changes nothing and only the cap ends the
  // count.
  const struct {
    V type;
    double start, end, step;
    const char16_t* list;
    // Goes to the definition, not to the value, and brings the count down to 1 for a range and for
    // a list alike.
    bool doNotCount;
    int expected;
  } cases[] = {
      {V::ipnt_increment, 0, 10, 2.5, u"", false, 5},
      {V::ipnt_increment, 0, 10, 0, u"", false, 1},
      {V::ipnt_increment, 5, 5, 1, u"", false, 1},
      {V::ipnt_increment, 0, 10, -1, u"", false, 1},
      // Counted by repeated addition: the third step lands above 0.3.
      {V::ipnt_increment, 0, 1, 0.1, u"", false, 11},
      {V::ipnt_increment, 0, 0.3, 0.1, u"", false, 3},
      {V::ipnt_increment, 0, 1e12, 1e-3, u"", false, kMaxRangeVariations},
      // A step that vanishes against the running value stops at the cap too.
      {V::ipnt_increment, 1e16, 1e16 + 100, 1, u"", false, kMaxRangeVariations},
      {V::ipnt_increment, 0, 10, 2.5, u"", true, 1},
      {V::ipnt_list, 0, 0, 0, u" 1 , ,2,", false, 2},
      {V::ipnt_list, 0, 0, 0, u"", false, 1},
      {V::ipnt_list, 0, 0, 0, u"1,2,3", true, 1},
      {V::ipnt_constant, 0, 10, 2.5, u"1,2,3", false, 1},
  };
  auto p = Numeric();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.start << ".." << c.end << " step " << c.step);
    // The property is shared by the rows, so the flag is written in each pass; otherwise a true
    // from one row would carry over into the next.
    p->NumericDefinitions()->SetDoNotCountVariations(c.doNotCount);
    auto v = ValueOf(*p);
    v->SetVariationType(c.type);
    // Range and list are filled in whatever the kind is. The constant row, with both a usable
    // range and three list entries, thereby shows that only the data of the chosen kind is
    // counted.
    v->SetIncrementStart(c.start);
    v->SetIncrementEnd(c.end);
    v->SetIncrement(c.step);
    v->SetInputValueList(c.list);
    EXPECT_EQ(v->VariationCount(), c.expected);
  }
}

TEST_F(InputPropertyValueTest, ResultAndRealValuesTakeDefaultsAndCommas) {
  auto p = Numeric();
  auto v = ValueOf(*p);
  EXPECT_EQ(v->InputValue(), u"2.50");  // the default became the stored value
  // With the stored text gone, the result falls back to the default of the definition, formatted
  // with its two decimals.
  v->SetInputValue(String());
  EXPECT_EQ(v->ResultValue(), u"2.50");
  EXPECT_DOUBLE_EQ(v->RealValue(), 2.5);
  // The no-value kind suppresses that fallback: the input is still empty and the default still
  // defined, yet the result is empty and the number 0.
  v->SetVariationType(V::ipnt_novalue);
  EXPECT_EQ(v->ResultValue(), u"");
  EXPECT_DOUBLE_EQ(v->RealValue(), 0);
  v->SetVariationType(V::ipnt_constant);
  p->NumericDefinitions()->SetWithoutDefaultValue(true);
  // A fresh value is taken after the switch, because the default is copied into the input when the
  // definitions are assigned.
  auto without = ValueOf(*p);
  EXPECT_EQ(without->ResultValue(), u"");

  const struct {
    const char16_t* text;
    double real;
  } numbers[] = {{u"1,5", 1.5}, {u" 1.5 ", 1.5}, {u"abc", 0}, {u"-3", -3}};
  // Both comma and point are accepted as decimal sign and surrounding blanks are ignored. Text
  // that is no number reads as 0, so a caller cannot tell "abc" from a real zero by RealValue
  // alone.
  for (const auto& n : numbers) {
    v->SetInputValue(n.text);
    EXPECT_DOUBLE_EQ(v->RealValue(), n.real) << ToUtf8(n.text);
  }
  // The number is stored as text with the decimals of the property, so the digits after 3.14 are
  // lost.
  v->SetRealValue(3.14159);
  EXPECT_EQ(v->InputValue(), u"3.14");
  EXPECT_EQ(v->GetDisplayName(), u"Friction angle [deg]");
}

TEST_F(InputPropertyValueTest, ListsAreTrimmedAndRounded) {
  auto p = Numeric();
  auto v = ValueOf(*p);
  // Splitting gives " 1 ", " ", "2" and an empty tail; trimming and dropping the empty entries
  // leaves "1" and "2".
  v->SetInputValueList(u" 1 , ,2,");
  std::vector<String> list;
  EXPECT_EQ(v->GetNumericValueList(list), 2);
  EXPECT_EQ(list, (std::vector<String>{u"1", u"2"}));
  // The sorted list drops "x" and orders the rest as 1, 3, whereas the first value goes by
  // position and stays "3".
  v->SetInputValueList(u"3,x,1");
  EXPECT_EQ(v->GetSortedNumericValueList(), (std::vector<double>{1, 3}));
  EXPECT_EQ(v->FirstValueFromList(), u"3");
  // The double nearest to 1.005 lies slightly below it, so rounding the bare binary value would
  // give 1.00; the expected 1.01 requires the decimal text to be respected. The half in -2.125
  // goes away from zero, and an entry that is no number is passed through unchanged.
  EXPECT_EQ(v->RoundNumericValueList(u"1.005,x,-2.125"), u"1.01,x,-2.13");
  // Entries are compared as numbers, so "2.0" equals "2" and "1" equals "1.00"; a differing number
  // of entries makes the lists unequal.
  EXPECT_TRUE(TSClass_InputPropertyValue::SameNumericValueList(u"1, 2.0", u"1.00,2"));
  EXPECT_FALSE(TSClass_InputPropertyValue::SameNumericValueList(u"1,2", u"1,2,3"));
}

TEST_F(InputPropertyValueTest, AUnitSystemSwitchKeepsNumbersTheUserChanged) {
  auto p = Numeric();
  TSClass_InputPropertyNumeric* main = p->NumericDefinitions();
  main->SetPropertyUnitGUID(u"{U-DEG}");
  main->SetPropertyUnitSystemGUIDs(u"{S-ONE}");
  main->SetDefaultValueList(u"1,2");
  // The second definition has its own unit, decimals and defaults. Its single decimal is why the
  // default 7 is expected as "7.0" and not "7.00".
  TSClass_InputPropertyNumeric* other = p->NumericsDefinitions()->AddNumeric();
  other->SetPropertyUnitGUID(u"{U-GON}");
  other->SetPropertyUnitSystemGUIDs(u"{S-TWO}");
  other->SetDecimals(1);
  other->SetDefaultValue(7);
  other->SetDefaultValueList(u"10,20");

  // Both values start with input "2.50" and list "1,2". This one is left alone, so its texts still
  // match the old defaults when the unit system changes.
  auto atDefault = ValueOf(*p);
  auto changed = ValueOf(*p);
  changed->SetInputValue(u"12.5");
  changed->SetInputValueList(u"3,4");
  for (auto* v : {atDefault.get(), changed.get()}) {
    EXPECT_EQ(v->TolvanUnitGUID(), u"{U-DEG}");
    // A text that still equals the default of the old unit is replaced by the default of the new
    // one. A changed text is kept as typed and not converted: 12.5 stays 12.5 although the unit is
    // now another.
    v->SetupUnitSystem(u"{S-TWO}");
    EXPECT_EQ(v->TolvanUnitGUID(), u"{U-GON}");
  }
  EXPECT_EQ(atDefault->InputValue(), u"7.0");
  EXPECT_EQ(atDefault->InputValueList(), u"10,20");
  EXPECT_EQ(changed->InputValue(), u"12.5");
  EXPECT_EQ(changed->InputValueList(), u"3,4");
  // A unit system the property does not list keeps the main unit.
  changed->SetupUnitSystem(u"{S-NONE}");
  // The value had moved to the second unit before, so the fallback really goes back to the main
  // definition instead of staying with the last unit found.
  EXPECT_EQ(changed->TolvanUnitGUID(), u"{U-DEG}");
}

TEST_F(InputPropertyValueTest, EngineXMLValuesAreReadByTheirVariation) {
  // Keywords match in any letter case, as "AUTO" and "Range" show. A "values" list with one real
  // entry becomes a constant, yet its raw text is stored as the list too: "values=4" gives input
  // "4" and list "4". Two entries stay a list and leave the input alone. Without a variation, an
  // empty "value" falls back to "values". In a range, "1,5" reads as 1.5 and "x" as 0.
  const struct {
    std::vector<const char16_t*> attributes;  // empty: no attribute list at all
    V type;
    const char16_t* input;
    const char16_t* list;
    double start, end, step;
  } cases[] = {
      {{}, V::ipnt_constant, u"9", u"", 0, 0, 0},
      {{u"variation=noValue", u"value=5"}, V::ipnt_novalue, u"9", u"", 0, 0, 0},
      {{u"variation=AUTO"}, V::ipnt_auto, u"9", u"", 0, 0, 0},
      {{u"variation=values", u"values=4"}, V::ipnt_constant, u"4", u"4", 0, 0, 0},
      {{u"variation=values", u"values=4,5"}, V::ipnt_list, u"9", u"4,5", 0, 0, 0},
      {{u"variation=values", u"value=6"}, V::ipnt_constant, u"6", u"6", 0, 0, 0},
      // the one entry of a list padded with a blank and an empty entry
      {{u"variation=values", u"values= 4.5,"}, V::ipnt_constant, u"4.5", u" 4.5,", 0, 0, 0},
      {{u"variation=Range", u"min-value=1,5", u"max-value=3", u"inc-value=x"}, V::ipnt_increment, u"9", u"", 1.5,
       3, 0},
      {{u"value=", u"values=8"}, V::ipnt_constant, u"8", u"", 0, 0, 0},
      {{u"variation=other", u"value=7"}, V::ipnt_constant, u"7", u"", 0, 0, 0},
      {{u"broken line", u"=", u"value"}, V::ipnt_constant, u"", u"", 0, 0, 0},
  };
  auto p = Numeric();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.attributes.size() << " " << ToUtf8(c.input));
    auto v = ValueOf(*p);
    // The input starts as "9" and the other fields cleared, so an expected "9" means that reading
    // did not touch the input. That separates the row without attributes, which keeps "9", from
    // the row with unusable attributes, which empties it.
    v->SetInputValue(u"9");
    v->SetInputValueList(String());
    v->SetIncrementStart(0);
    v->SetIncrementEnd(0);
    v->SetIncrement(0);
    auto node = TS_Stavix::CreateRoot<TSClass_StavixTreeNode>();
    // The call is skipped for the empty row, so that its node reaches the reader exactly as
    // created.
    if (!c.attributes.empty())
      for (const char16_t* a : c.attributes) node->AttributesNeeded().push_back(a);
    v->ContentFromXMLValue(*node);
    EXPECT_EQ(v->VariationType(), c.type);
    EXPECT_EQ(v->InputValue(), c.input);
    EXPECT_EQ(v->InputValueList(), c.list);
    EXPECT_DOUBLE_EQ(v->IncrementStart(), c.start);
    EXPECT_DOUBLE_EQ(v->IncrementEnd(), c.end);
    EXPECT_DOUBLE_EQ(v->Increment(), c.step);
  }
}

TEST_F(InputPropertyValueTest, DictionaryTextsTranslateKnownCodesOnly) {
  auto p = TS_Stavix::CreateRoot<TSClass_InputProperty>();
  p->SetDescription(u"Soil");
  p->SetPropertyType(iptp_text);
  p->StringDefinitions()->SetPropertyType(tipt_Dict);
  p->StringDefinitions()->SetAllowInputTypeList(true);
  TSClass_Dictionary* dictionary = p->StringDefinitions()->Dictionary();
  ASSERT_NE(dictionary, nullptr);
  // The long texts below are stored under this same language number; the two have to be changed
  // together.
  dictionary->GetDescription()->SetLanguageID(1);
  // The pair deduces both members as plain pointers, so literals of different length still give
  // one element type for the braced list.
  for (auto [code, text] : {std::pair{u"fS", u"fine sand"}, std::pair{u"G", u"gravel"}})
    dictionary->GetCodes()->AddCode(code)->CodeDefs()->LanguageCodeDefNeeded(1)->SetLong(text);
  // Done after the last code and text are in and before a value is taken from the property; codes
  // added to this test belong above this line.
  dictionary->REFRESH_CodesRuntimes();

  // A known code is replaced by its long text, while an unknown code is kept as it is, so a value
  // from the engine is not lost.
  const struct {
    const char16_t* code;
    const char16_t* expected;
  } cases[] = {{u"fS", u"fine sand"}, {u"XYZ", u"XYZ"}, {u"", u""}};
  for (const auto& c : cases) {
    auto v = ValueOf(*p);
    auto node = TS_Stavix::CreateRoot<TSClass_StavixTreeNode>();
    node->AttributesNeeded().push_back(String(u"value=") + c.code);
    v->ContentFromXMLValue(*node);
    EXPECT_EQ(v->InputValue(), c.expected) << ToUtf8(c.code);
  }
  // The opposite direction: the list holds long texts and is turned back into codes, with the
  // blank after the comma ignored.
  auto list = ValueOf(*p);
  list->SetVariationType(V::ipnt_list);
  list->SetInputValueList(u"gravel, fine sand");
  EXPECT_EQ(Failure(*list), u"");
  EXPECT_EQ(list->GetCodesForStringValueList(), u"G,fS");
  list->SetInputValueList(u"gravel,clay");
  // A text without a code leaves its place empty instead of vanishing, so "gravel,clay" becomes
  // "G," and positions still match the list.
  EXPECT_EQ(list->GetCodesForStringValueList(), u"G,");
  EXPECT_EQ(Failure(*list), Prefixed(*list, 1866));
}

// The engine gets a dictionary value as its code: a constant by the code
// whose long text it is (in any letter case), a text no code has as itself;
// a list of one entry by the codes of the list.
TEST_F(InputPropertyValueTest, ADictionaryValueIsWrittenForTheEngineByItsCode) {
  auto p = TS_Stavix::CreateRoot<TSClass_InputProperty>();
  p->SetPropertyType(iptp_text);
  p->StringDefinitions()->SetPropertyType(tipt_Dict);
  TSClass_Dictionary* dictionary = p->StringDefinitions()->Dictionary();
  ASSERT_NE(dictionary, nullptr);
  dictionary->GetDescription()->SetLanguageID(1);
  dictionary->GetCodes()->AddCode(u"fS")->CodeDefs()->LanguageCodeDefNeeded(1)->SetLong(u"fine sand");
  dictionary->REFRESH_CodesRuntimes();
  // The lookup ignores letter case for a known text. "clay" belongs to no code and is passed on
  // unchanged instead of being dropped.
  const struct {
    V type;
    const char16_t* value;
    const char16_t* written;
  } cases[] = {{V::ipnt_constant, u"fine sand", u"fS"},
               {V::ipnt_constant, u"Fine Sand", u"fS"},
               {V::ipnt_constant, u"clay", u"clay"},
               {V::ipnt_list, u"fine sand", u"fS"}};
  for (const auto& c : cases) {
    auto v = ValueOf(*p);
    v->SetVariationType(c.type);
    // Input and list get the same text, so the kind alone decides which of the two is written.
    v->SetInputValue(c.value);
    v->SetInputValueList(c.value);
    TTolvanXmlOut parent(u"AnalysisGenerator");
    v->TolvanXML(parent);
    // ASSERT stops the test here if nothing was written, since the next lines read the first
    // child.
    ASSERT_EQ(parent.Children.size(), 1u);
    // The marker tells a missing attribute from one that is present but empty.
    String written = u"(none)";
    for (const auto& [name, value] : parent.Children[0]->Attributes)
      if (name == u"value") written = value;
    EXPECT_EQ(written, c.written) << ToUtf8(c.value);
  }
}

TEST_F(InputPropertyValueTest, NumericValidationReportsTheFirstFailure) {
  // A range is checked for its order first: 10 to 10 and 10 to 5 give 7326. The step comes next:
  // from 5 to 10 the span is 5, so a step of 0 or 6 gives 4225. From 5 to 50 the order and the
  // step are fine, but the end exceeds 45 and gives 4227. The automatic kind ignores its input, so
  // 99 passes.
  const struct {
    V type;
    const char16_t* input;
    const char16_t* list;
    double start, end, step;
    int message;  // 0: valid; 4227 checks the whole range text
    // The bounds carry their surrounding blanks, since they are inserted into the message as they
    // stand. A qualifier for an excluded bound goes between the leading blank and the number.
    const char16_t* lower;
    const char16_t* upper;
  } cases[] = {
      {V::ipnt_constant, u"20", u"", 0, 0, 0, 0, u"", u""},
      {V::ipnt_constant, u"46", u"", 0, 0, 0, 4227, u" 0.00 ", u" 45.00"},
      {V::ipnt_constant, u"-1", u"", 0, 0, 0, 4227, u" 0.00 ", u" 45.00"},
      {V::ipnt_list, u"", u"", 0, 0, 0, 4226, u"", u""},
      {V::ipnt_list, u"", u"1,a", 0, 0, 0, 4226, u"", u""},
      // The check stops at the first failure: the range, before the later non-number.
      {V::ipnt_list, u"", u"50,a", 0, 0, 0, 4227, u" 0.00 ", u" 45.00"},
      // Outside the recommended range only: valid.
      {V::ipnt_list, u"", u"5,20", 0, 0, 0, 0, u"", u""},
      {V::ipnt_increment, u"", u"", 10, 10, 1, 7326, u"", u""},
      {V::ipnt_increment, u"", u"", 10, 5, 1, 7326, u"", u""},
      {V::ipnt_increment, u"", u"", 5, 10, 0, 4225, u"", u""},
      {V::ipnt_increment, u"", u"", 5, 10, 6, 4225, u"", u""},
      {V::ipnt_increment, u"", u"", 5, 10, -1, 0, u"", u""},  // a negative step passes
      {V::ipnt_increment, u"", u"", 5, 50, 5, 4227, u" 0.00 ", u" 45.00"},
      {V::ipnt_novalue, u"", u"", 0, 0, 0, 0, u"", u""},
      {V::ipnt_auto, u"99", u"", 0, 0, 0, 0, u"", u""},
  };
  auto p = Numeric();
  // Without a default, a row that leaves the input empty really tests an empty input.
  p->NumericDefinitions()->SetWithoutDefaultValue(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << " " << ToUtf8(c.input) << " " << ToUtf8(c.list) << " "
                                    << c.start << ".." << c.end);
    auto v = ValueOf(*p);
    v->SetVariationType(c.type);
    v->SetInputValue(c.input);
    v->SetInputValueList(c.list);
    v->SetIncrementStart(c.start);
    v->SetIncrementEnd(c.end);
    v->SetIncrement(c.step);
    const String failure = Failure(*v);
    if (c.message == 0)
      EXPECT_EQ(failure, u"");
    else if (c.message == 4227)
      EXPECT_EQ(failure, GetMessageFmt(4227, {Variant::FromString(v->GetDisplayName()), Variant::FromString(c.lower),
                                              Variant::FromString(c.upper)}));
    else
      EXPECT_EQ(failure, Prefixed(*v, uint16_t(c.message)));
  }
  // An empty single value with no default to fall back on.
  auto empty = ValueOf(*p);
  // Numbers have their own message for a missing single value; text and file name properties
  // report 5908 instead.
  EXPECT_EQ(Failure(*empty), Prefixed(*empty, 4579));
  // Excluded bounds show their qualifiers and are outside themselves.
  p->NumericDefinitions()->SetMinValueExclude(true);
  // With the upper bound excluded, 45 itself fails, although the same number would be inside the
  // range otherwise.
  p->NumericDefinitions()->SetMaxValueExclude(true);
  auto bound = ValueOf(*p);
  bound->SetInputValue(u"45");
  EXPECT_EQ(Failure(*bound), GetMessageFmt(4227, {Variant::FromString(bound->GetDisplayName()),
                                                  Variant::FromString(u" >0.00 "), Variant::FromString(u" <45.00")}));
  // Auto-correction leaves the range to the editor.
  bound->UseMinMaxAutoCorrect = true;
  EXPECT_EQ(Failure(*bound), u"");
}

TEST_F(InputPropertyValueTest, ValuesOutsideTheirEditorAlwaysValidate) {
  auto p = Numeric();
  // An empty input without a default would normally fail, so a pass below can come only from the
  // exemption under test.
  p->NumericDefinitions()->SetWithoutDefaultValue(true);
  auto hidden = ValueOf(*p);
  hidden->DependenceUnvisible = true;
  auto locked = ValueOf(*p);
  locked->AllowEdit = false;
  auto bare = TS_Stavix::CreateRoot<TSClass_InputPropertyValue>();  // no definitions
  auto config = TS_Stavix::CreateRoot<TSClass_Tolvan_Config>();
  // The configuration is the parent of this value. It is declared first, so it is destroyed after
  // the value.
  auto inConfig = TS_Stavix::CreateRuntime<TSClass_InputPropertyValue>(config.get());
  inConfig->AssignInputPropertyDefinitions(*p, String());
  for (auto* v : {hidden.get(), locked.get(), bare.get(), inConfig.get()}) EXPECT_EQ(Failure(*v), u"");
  // The counter-check: the same definition without an exemption must fail, otherwise the loop
  // above would prove nothing.
  auto plain = ValueOf(*p);
  EXPECT_NE(Failure(*plain), u"");
}

TEST_F(InputPropertyValueTest, TextValidationChecksInputsAndPickLists) {
  auto p = TS_Stavix::CreateRoot<TSClass_InputProperty>();
  p->SetDescription(u"Soil");
  p->SetPropertyType(iptp_text);
  p->StringDefinitions()->SetPropertyType(tipt_Enum);
  // Choices are separated by line breaks here, whereas a value list is separated by commas.
  p->StringDefinitions()->SetEnumeration(u"Sand\r\nClay");
  p->StringDefinitions()->SetAllowInputTypeList(true);
  const struct {
    TInpPropTp kind;
    V type;
    const char16_t* input;
    const char16_t* list;
    int message;
  } cases[] = {
      {tipt_Simple, V::ipnt_constant, u"", u"", 5908},
      {tipt_Simple, V::ipnt_constant, u"x", u"", 0},
      {tipt_Enum, V::ipnt_constant, u"", u"", 5908},
      {tipt_Enum, V::ipnt_list, u"", u"", 5908},
      {tipt_Enum, V::ipnt_list, u"", u"Sand, Gravel", 1866},
      {tipt_Enum, V::ipnt_list, u"", u"Clay,Sand", 0},
      // A dictionary without codes offers nothing: any entry fails.
      {tipt_Dict, V::ipnt_list, u"", u"Sand", 1866},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " " << int(c.type) << " " << ToUtf8(c.list));
    // Only the kind changes between rows; the enumeration stays. The dictionary row therefore
    // fails for "Sand" even though the enumeration contains it, and the simple kind accepts "x"
    // although the enumeration does not.
    p->StringDefinitions()->SetPropertyType(c.kind);
    auto v = ValueOf(*p);
    v->SetVariationType(c.type);
    v->SetInputValue(c.input);
    v->SetInputValueList(c.list);
    // "Sand, Gravel" fails for its second entry alone, and "Clay,Sand" shows that the order of the
    // choices does not matter.
    EXPECT_EQ(Failure(*v), c.message ? Prefixed(*v, uint16_t(c.message)) : String());
  }
  // A file name that may stay empty.
  auto f = TS_Stavix::CreateRoot<TSClass_InputProperty>();
  f->SetPropertyType(iptp_filename);
  auto fv = ValueOf(*f);
  EXPECT_EQ(Failure(*fv), Prefixed(*fv, 5908));
  // The permission is set on the definition, and a new value is taken from it for the second
  // check.
  f->FileNameDefinitions()->SetAllowInputTypeNoValue(true);
  auto optional = ValueOf(*f);
  EXPECT_EQ(Failure(*optional), u"");
}

TEST_F(InputPropertyValueTest, SectionsAreCheckedAgainstTheirPredecessor) {
  auto p = Numeric();
  // The strict checks reject equal neighbours, as 5 after 5 shows, and the "equal" variants accept
  // them. The numbers all lie within 0 to 45, so a failure cannot come from the range check.
  const struct {
    TPropRefSeriesValueCheck check;
    const char16_t* first;
    const char16_t* second;
    int message;
  } cases[] = {
      {prrsvch_increase, u"5", u"5", 4324},       {prrsvch_increase, u"5", u"6", 0},
      {prrsvch_decrease, u"5", u"5", 4325},       {prrsvch_decrease, u"5", u"4", 0},
      {prrsvch_increase_equal, u"5", u"4", 4328}, {prrsvch_increase_equal, u"5", u"5", 0},
      {prrsvch_decrease_equal, u"5", u"6", 4329}, {prrsvch_decrease_equal, u"5", u"5", 0},
      {prrsvch_none, u"5", u"1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.check) << " " << ToUtf8(c.first) << " -> " << ToUtf8(c.second));
    // Each section is a set of values holding the same property. The predecessor is the value in
    // the set before it, so the order of adding matters.
    auto sections = TS_Stavix::CreateRoot<TSClass_InputPropertiesValuesCollection>();
    std::vector<TSClass_InputPropertyValue*> values;
    for (const char16_t* text : {c.first, c.second}) {
      // The cast relies on the class info passed in the call, which names the type to create;
      // change both together.
      auto* set = static_cast<TSClass_InputPropertiesValues*>(
          sections->AddClassToCollection(TSClass_InputPropertiesValues::StaticClassInfo()));
      TSClass_InputPropertyValue* v = set->AddProperty(*p, String(), false);
      v->SetInputValue(text);
      v->SeriesValueCheck = c.check;
      // These are plain pointers into the collection and are used only while it lives, within one
      // pass of the loop.
      values.push_back(v);
    }
    EXPECT_EQ(Failure(*values[0]), u"");  // the first section always passes
    EXPECT_EQ(Failure(*values[1]), c.message ? Prefixed(*values[1], uint16_t(c.message)) : String());
  }
}

TEST_F(InputPropertyValueTest, InputTypesFollowKindAndAllowedVariations) {
  using T = TPropertyValueInputType;
  auto numeric = Numeric();
  auto text = TS_Stavix::CreateRoot<TSClass_InputProperty>();
  text->SetPropertyType(iptp_text);
  text->StringDefinitions()->SetPropertyType(tipt_Simple);
  // An enumeration turns a constant into a pick-up field and a list into a pick-up list. The
  // automatic kind follows the constant. Combinations without an input of their own, such as a
  // text with an increment, end up as the plain numeric field.
  const struct {
    TSClass_InputProperty* property;
    const char16_t* enumeration;
    V type;
    T expected;
  } cases[] = {
      {numeric.get(), u"", V::ipnt_constant, T::ipft_numericValue},
      {numeric.get(), u"1\r\n2", V::ipnt_constant, T::ipft_numericPickup},
      {numeric.get(), u"1\r\n2", V::ipnt_auto, T::ipft_numericPickup},
      {numeric.get(), u"", V::ipnt_list, T::ipft_numericList},
      {numeric.get(), u"1\r\n2", V::ipnt_list, T::ipft_numericPickupList},
      {numeric.get(), u"", V::ipnt_increment, T::ipft_numericIncrement},
      {numeric.get(), u"", V::ipnt_statistic, T::ipft_numericStatistic},
      {numeric.get(), u"", V::ipnt_listAllButton, T::ipft_numericValue},
      {text.get(), u"", V::ipnt_constant, T::ipft_stringValue},
      {text.get(), u"", V::ipnt_list, T::ipft_stringPickupList},
      {text.get(), u"", V::ipnt_increment, T::ipft_numericValue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.property->PropertyType()) << " " << int(c.type));
    // Written in each pass because the rows share the two properties and an enumeration would
    // otherwise stay for the next row.
    c.property->NumericDefinitions()->SetEnumeration(c.enumeration);
    auto v = ValueOf(*c.property);
    v->SetVariationType(c.type);
    EXPECT_EQ(v->PropertyValueInputType(), c.expected);
  }
  // A kind the definition does not allow falls back to a constant.
  numeric->NumericDefinitions()->SetEnumeration(String());
  auto v = ValueOf(*numeric);
  for (V kind : {V::ipnt_list, V::ipnt_increment, V::ipnt_statistic, V::ipnt_novalue, V::ipnt_listAllButton}) {
    v->SetVariationType(kind);
    v->CheckAllowVariation();
    // List and increment were allowed in Numeric(). The list-all button is kept as well, although
    // that function sets nothing for it by name.
    const bool allowed = kind == V::ipnt_list || kind == V::ipnt_increment || kind == V::ipnt_listAllButton;
    EXPECT_EQ(v->VariationType(), allowed ? kind : V::ipnt_constant) << int(kind);
  }
  v->SetVariationType(V::ipnt_increment);
  v->SetIncrementStart(1);
  v->SetIncrementEnd(3);
  v->SetIncrement(0.5);
  // The three range numbers are formatted with the decimals of the property, so 0.5 appears as
  // 0.50.
  EXPECT_EQ(v->DisplayValue(), u"Min:1.00 Max:3.00 Inc:0.50");
  v->SetVariationType(V::ipnt_constant);
  // The typed text keeps its comma; the display converts it to a number and formats that.
  v->SetInputValue(u"1,5");
  EXPECT_EQ(v->DisplayValue(), u"1.50");
}

TEST_F(InputPropertyValueTest, AGroundBehaviourMissingInTheDictionaryShowsAQuestionMark) {
  // Nothing is added to this configuration, so the code "zz" cannot be found and the name has to
  // fall back to the question mark.
  auto config = TS_Stavix::CreateRoot<TSClass_Tolvan_Config>();
  auto behaviour = TS_Stavix::CreateRuntime<TSClass_Tolvan_Analyse_GM_GBehaviour>(config.get());
  behaviour->SetGBehaviourCode(u"zz");
  EXPECT_EQ(behaviour->GetUserClassName(), u"?");
}

}  // namespace
}  // namespace stavix
