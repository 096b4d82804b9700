/*
 * Checks how a selector builds a filter expression from a macro and a parameter, and how a
 * pre-selection uses its selectors together. Each test starts with an empty pre-selection made by
 * the fixture, fills it through Add and reads the results back. Loop macros take a round trip:
 * GetLOOPSelection writes one line for each value, and SetLOOPSelection puts one such line back
 * into the first selector. Quick view requests reach selectors by name and change parameters, not
 * macros. Some tests replace global service hooks and put them back at their end, because the
 * hooks outlive the fixture.
 */
#include <gtest/gtest.h>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "core/TS_StringList.h"
#include "model/ModelClasses.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "queries/TS_SQQuery.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObjectServices.h"
#include "projectstore/PJO_Database.h"
#include "queries/SQFieldAndSelectorClasses.h"
#include "queries/TS_PreSelection.h"

using namespace stavix;

namespace {

// Holds one root pre-selection for each test. The class tables and the model and query classes are
// registered before CreateRoot makes it.
class Selectors : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllClassTables();
    AddModelClasses();
    AddQueryFieldAndSelectorClasses();
    pre = TS_Stavix::CreateRoot<TSClass_PreSelection>();
  }
  // Appends a selector and sets its properties; the name is not checked, so several selectors may
  // share one. The returned pointer belongs to the collection of pre, so it must not be used after
  // FreeAll.
  TSClass_Selector* Add(const String& name, const String& macro, const String& param = String(),
                        bool quick = false, const String& relation = String()) {
    TSClass_Selector* s = pre->Selectors()->AddSelector();
    s->SetSelectorName(name);
    s->SetExpressionMacro(macro);
    s->SetSelectorDefaultParam(param);
    s->SetAllowQuickConfig(quick);
    s->SetSelectionObject(relation);
    return s;
  }
  // Expands one loop macro and returns the lines it gives. The collection is emptied first, so
  // that the new selector is the first one, which is the one GetLOOPSelection looks at.
  std::vector<String> Loop(const String& macro, const String& param = String()) {
    pre->Selectors()->FreeAll();
    Add(u"loop", macro, param);
    auto list = TS_Stavix::CreateRoot<TSClass_StringList>();
    TSClass_Selector* first = pre->GetLOOPSelection(*list);
    std::vector<String> lines;
    for (int i = 0; i < list->LineCount(); ++i) lines.push_back(list->GetString(i));
    if (!first) lines.push_back(u"<none>");
    return lines;
  }
  StavixPtr<TSClass_PreSelection> pre;
};

// Placeholders are found in either letter case, and each occurrence of the deciding kind is
// replaced. Text and date values are put between apostrophes and numbers are not: "$V$ >
// %NUMERICPARAM" with 1.5 becomes "$V$ > 1.5". Placeholders of the other kinds stay in the
// expression as they are, and a macro without a placeholder ignores its parameter.
TEST_F(Selectors, ExpressionFromMacroAndParameter) {
  struct Case {
    const char16_t* macro;
    const char16_t* param;
    TSelectorParamType type;
    const char16_t* expression;
  } cases[] = {
      {u"$LAB$ = %STRINGPARAM", u"O'Neil", TSelectorParamType::tspt_string, u"$LAB$ = 'O'Neil'"},
      {u"$LAB$ = %stringparam", u"x", TSelectorParamType::tspt_string, u"$LAB$ = 'x'"},
      {u"$V$ > %NUMERICPARAM AND $W$ < %NumericParam", u"1.5", TSelectorParamType::tspt_numeric,
       u"$V$ > 1.5 AND $W$ < 1.5"},
      {u"$D$ >= %DATEPARAM", u"20160809", TSelectorParamType::tspt_date, u"$D$ >= '20160809'"},
      // the first placeholder found in the order number, text, date decides
      {u"$A$ = %STRINGPARAM OR $B$ > %NUMERICPARAM", u"7", TSelectorParamType::tspt_numeric,
       u"$A$ = %STRINGPARAM OR $B$ > 7"},
      {u"$D$ = %DATEPARAM OR $A$ = %STRINGPARAM", u"v", TSelectorParamType::tspt_string,
       u"$D$ = %DATEPARAM OR $A$ = 'v'"},
      {u"$A$ = 'x'", u"ignored", TSelectorParamType::tspt_without, u"$A$ = 'x'"},
      {u"", u"", TSelectorParamType::tspt_without, u""},
  };
  for (const Case& c : cases) {
    // The selectors pile up in pre under the same name; each round tests just the one that Add
    // returned.
    TSClass_Selector* s = Add(u"s", c.macro, c.param);
    EXPECT_EQ(s->ParamType(), c.type) << ToUtf8(c.macro);
    EXPECT_EQ(s->HasParam(), c.type != TSelectorParamType::tspt_without) << ToUtf8(c.macro);
    EXPECT_EQ(s->Expression(), c.expression) << ToUtf8(c.macro);
  }
}

// "%ANY" counts only as the operand of HAS: "$SOIL$ = '%ANY'" is an ordinary comparison. The
// relation is trimmed before it is judged, so " G78 " is a data type and "   " is undefined. An
// undefined relation also counts as a data type selection, whereas LTLAYER and G7 do not.
TEST_F(Selectors, KeywordAndRelationTests) {
  struct Case {
    const char16_t* macro;
    const char16_t* relation;
    bool hasAny, hasLoop, undefined, dataType;
  } cases[] = {
      {u"$SOIL$ has %any", u"LTLAYER", true, false, false, false},
      {u"$SOIL$ HAS 'G'", u" G78 ", false, false, false, true},
      {u"$SOIL$ HASLOOP ('G')", u"   ", false, true, true, true},
      {u"$SOIL$ = '%ANY'", u"", false, false, true, true},
      {u"$SOIL$ HAS %STRINGPARAM", u"G7", false, false, false, false},
  };
  for (const Case& c : cases) {
    TSClass_Selector* s = Add(u"s", c.macro, u"", false, c.relation);
    EXPECT_EQ(s->ContainsHasAny(), c.hasAny) << ToUtf8(c.macro);
    EXPECT_EQ(s->ContainsHasLoop(), c.hasLoop) << ToUtf8(c.macro);
    EXPECT_EQ(s->UndefinedObject(), c.undefined) << ToUtf8(c.macro);
    EXPECT_EQ(s->IsDataTypeSelection(), c.dataType) << ToUtf8(c.macro);
  }
  // the "%ANY" may also come with the parameter
  EXPECT_TRUE(Add(u"p", u"$SOIL$ HAS %STRINGPARAM", u"%ANY")->ContainsHasAny());
}

TEST_F(Selectors, DateAndNumberParameters) {
  TSClass_Selector* s = Add(u"d", u"$DAT$ = %DATEPARAM");
  double date = 0;
  ASSERT_TRUE(Ext_Str::TryEncodeDate(2016, 8, 9, date));
  // The parameter is kept as eight digits, year first, whatever the locale: 9 August 2016 is
  // stored as 20160809. GetParamFrameText turns it into the form for display.
  s->SetParamAsDate(date);
  EXPECT_EQ(s->SelectorDefaultParam(), u"20160809");
  EXPECT_EQ(s->Expression(), u"$DAT$ = '20160809'");
  // Compared without a tolerance, since the date must come back from its eight digits as the same
  // double.
  EXPECT_EQ(s->ParamAsDate(), date);
  EXPECT_EQ(s->GetParamFrameText(), Ext_Str::DateToOrderedStr(date));
  Ext_Str::TLocaleSettings us;
  us.ShortDateFormat = u"mm/dd/yyyy";
  us.DateSeparator = u'/';
  // Called after the format and the separator are set and before the settings are used, because
  // the order of day, month and year is derived from the format.
  Ext_Str::InitDateOrder(us);
  EXPECT_EQ(s->GetParamFrameText(us), u"08/09/2016");
  // Empty text, seven digits, a month 13, separators and a letter in front all give 0 and no
  // exception, so 0 stands for "no date".
  for (const char16_t* bad : {u"", u"2016089", u"20161309", u"2016-08-09", u"x0160809"}) {
    s->SetSelectorDefaultParam(bad);
    EXPECT_EQ(s->ParamAsDate(), 0) << ToUtf8(bad);
  }

  TSClass_Selector* n = Add(u"n", u"$DEPTH$ > %NUMERICPARAM");
  // The stored number has a decimal point, and just the display text follows the locale: 2.25 is
  // shown as "2,25". The value has an exact binary form, so the comparison needs no tolerance.
  n->SetParamAsNumber(2.25);
  EXPECT_EQ(n->SelectorDefaultParam(), u"2.25");
  EXPECT_EQ(n->ParamAsNumber(), 2.25);
  Ext_Str::TLocaleSettings comma;
  comma.DecimalSeparator = u',';
  EXPECT_EQ(n->GetParamFrameText(comma), u"2,25");
  // Unreadable text gives 0 as well, so ParamAsNumber alone cannot tell it from a real zero.
  n->SetSelectorDefaultParam(u"abc");
  EXPECT_EQ(n->ParamAsNumber(), 0);
  // A text parameter is shown unchanged: the point in "a.b" is not taken for a decimal separator.
  EXPECT_EQ(Add(u"t", u"$A$ = %STRINGPARAM", u"a.b")->GetParamFrameText(comma), u"a.b");
}

// Each line is the macro with HASLOOP and its list replaced by "HAS %STRINGPARAM", then a tab and
// one value. Where the comma stands matters: 'A,B' without brackets is split into A and B, but
// ('A,B') is one value, because in brackets the apostrophes delimit the entries. An entry with
// nothing between its commas is skipped.
TEST_F(Selectors, LoopEntries) {
  const String a = u"LAB HAS %STRINGPARAM\tA", b = u"LAB HAS %STRINGPARAM\tB";
  struct Case {
    const char16_t* macro;
    const char16_t* param;
    std::vector<String> lines;
  } cases[] = {
      {u"LAB HASLOOP ('A','B')", u"", {a, b}},
      {u"LAB HASLOOP 'A,B'", u"", {a, b}},
      {u"LAB hasloop  ( 'A' , , 'B' )", u"", {a, b}},
      {u"LAB HASLOOP %STRINGPARAM", u"A, B", {a, b}},
      {u"LAB HASLOOP ('A,B')", u"", {u"LAB HAS %STRINGPARAM\tA,B"}},
      // an entry without apostrophes is empty, one with a closing apostrophe only the text before it
      {u"LAB HASLOOP (X, 'B', 'C')", u"", {u"LAB HAS %STRINGPARAM\t", b, u"LAB HAS %STRINGPARAM\tC"}},
      {u"LAB HASLOOP ('A', B', 'C')", u"", {a, b, u"LAB HAS %STRINGPARAM\tC"}},
      {u"$LAB$ HASLOOP 'A'", u"", {u"$LAB$ HAS %STRINGPARAM\tA"}},
      {u"HASLOOP 'A'", u"", {u" HAS %STRINGPARAM\tA"}},
      // no list, or no closing character: the selector without values
      {u"LAB HASLOOP ('A','B'", u"", {}},
      {u"LAB HASLOOP 'A,B", u"", {}},
      {u"LAB HASLOOP X", u"", {}},
      {u"LAB HASLOOP", u"", {}},
      {u"LAB HAS ('A','B')", u"", {u"<none>"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Loop(c.macro, c.param), c.lines) << ToUtf8(c.macro);

  // without selectors there is no loop selection
  pre->Selectors()->FreeAll();
  auto list = TS_Stavix::CreateRoot<TSClass_StringList>();
  EXPECT_EQ(pre->GetLOOPSelection(*list), nullptr);
}

// Loop processing uses the pre-selection as its own work area: the caller fetches the lines once,
// then sets them one after another and reads the expressions. The other selectors keep theirs.
TEST_F(Selectors, EachLoopEntryBecomesTheFirstSelector) {
  TSClass_Selector* first = Add(u"loop", u"$LAB$ HASLOOP ('A','B')");
  TSClass_Selector* second = Add(u"other", u"$X$ = 1");
  auto list = TS_Stavix::CreateRoot<TSClass_StringList>();
  ASSERT_EQ(pre->GetLOOPSelection(*list), first);
  ASSERT_EQ(list->LineCount(), 2);
  pre->SetLOOPSelection(list->GetString(1));
  EXPECT_EQ(first->Expression(), u"$LAB$ HAS 'B'");
  EXPECT_EQ(second->Expression(), u"$X$ = 1");
  // A line without a tab empties both the macro and the parameter of the first selector; the old
  // values are not kept.
  pre->SetLOOPSelection(u"no tab");
  EXPECT_EQ(first->ExpressionMacro(), u"");
  EXPECT_EQ(first->SelectorDefaultParam(), u"");
  std::vector<String> expressions;
  // A selector with an empty expression is left out of the list, so the cleared first selector
  // adds no blank condition.
  pre->AddSelectorsToList(expressions);
  EXPECT_EQ(expressions, (std::vector<String>{u"$X$ = 1"}));
}

TEST_F(Selectors, QuickViewSetsOnlyParametersOfQuickSelectors) {
  // Six selectors, five of them with quick view. Names repeat in different letter case, because a
  // request addresses every quick selector of that name and not a single one.
  TSClass_Selector* text = Add(u"Soil", u"$SOIL$ = %STRINGPARAM", u"G", true);
  TSClass_Selector* same = Add(u"SOIL", u"$SOIL2$ LIKE %STRINGPARAM", u"S", true);
  TSClass_Selector* hidden = Add(u"Soil", u"$SOIL3$ = %STRINGPARAM", u"U", false);
  TSClass_Selector* fixed = Add(u"Soil", u"$SOIL4$ = 'T'", u"", true);
  TSClass_Selector* depth = Add(u"Depth", u"$DEPTH$ > %NUMERICPARAM", u"1", true);
  TSClass_Selector* depthText = Add(u"depth", u"$NOTE$ = %STRINGPARAM", u"n", true);

  TQVSelectorList offered;
  EXPECT_TRUE(pre->HasQVSelectors(&offered));
  // The five include the selector without a placeholder, although a request cannot change it. The
  // order is that of the collection, so index 1 is the second selector added.
  ASSERT_EQ(offered.size(), 5u);
  EXPECT_EQ(offered[1].first, u"SOIL");
  EXPECT_EQ(offered[1].second, same);

  // both quick-view selectors of the name, apostrophes doubled; the others unchanged
  EXPECT_TRUE(pre->HasChangedQVSelectors(u"soil", u"x' OR '1'='1"));
  EXPECT_EQ(text->SelectorDefaultParam(), u"x'' OR ''1''=''1");
  // The doubling is done once, when the request is stored; Expression adds just the outer pair of
  // apostrophes. The whole input therefore stays one text literal.
  EXPECT_EQ(text->Expression(), u"$SOIL$ = 'x'' OR ''1''=''1'");
  EXPECT_EQ(same->SelectorDefaultParam(), u"x'' OR ''1''=''1");
  EXPECT_EQ(hidden->SelectorDefaultParam(), u"U");
  // a request never replaces a whole expression
  EXPECT_EQ(fixed->ExpressionMacro(), u"$SOIL4$ = 'T'");
  // Requests are matched against selector names, not against the fields in a macro: "soil4" occurs
  // only inside $SOIL4$, so nothing is changed and the result is false.
  EXPECT_FALSE(pre->HasChangedQVSelectors(u"soil4", u"$X$ = 1"));

  // numbers: a comma is read as the decimal point; a text that is no number changes nothing
  EXPECT_TRUE(pre->HasChangedQVSelectors(u"DEPTH", u" 2,5 "));
  // One request serves both selectors named depth, each by its own parameter type. The number is
  // trimmed and normalized from " 2,5 " to 2.5, while the text keeps its blanks and its comma.
  EXPECT_EQ(depth->Expression(), u"$DEPTH$ > 2.5");
  EXPECT_EQ(depthText->Expression(), u"$NOTE$ = ' 2,5 '");
  // The numeric selector stands before the text selector of the same name. After the exception
  // both still hold their former values, so the failed request leaves no partial change.
  EXPECT_THROW(pre->HasChangedQVSelectors(u"Depth", u"1 OR 1=1"), EConvertError);
  EXPECT_EQ(depth->SelectorDefaultParam(), u"2.5");
  EXPECT_EQ(depthText->SelectorDefaultParam(), u" 2,5 ");

  // a name that only selectors without quick view carry
  hidden->SetSelectorName(u"Hidden");
  EXPECT_FALSE(pre->HasChangedQVSelectors(u"hidden", u"Z"));
  EXPECT_EQ(hidden->SelectorDefaultParam(), u"U");

  for (int i = 0; i < pre->Selectors()->Count(); ++i) pre->Selectors()->Selector(i)->SetAllowQuickConfig(false);
  // Emptied here, so that the check below shows that HasQVSelectors added nothing.
  offered.clear();
  EXPECT_FALSE(pre->HasQVSelectors(&offered));
  EXPECT_TRUE(offered.empty());
  EXPECT_FALSE(pre->HasChangedQVSelectors(u"Soil", u"Q"));
}

// The relation is compared without regard to letter case. A blank relation is related to every
// object type, so adding the second selector turns the answer for G78 from false to true.
TEST_F(Selectors, RelatedSelections) {
  Add(u"a", u"$X$=1", u"", false, u"LTLAYER");
  EXPECT_TRUE(pre->HasRelatedSelection(u"ltlayer"));
  EXPECT_FALSE(pre->HasRelatedSelection(u"G78"));
  Add(u"b", u"$Y$=1", u"", false, u"  ");
  EXPECT_TRUE(pre->HasRelatedSelection(u"G78"));
}

TEST_F(Selectors, NamesAndStoredForm) {
  EXPECT_EQ(pre->GetUserClassName(), GetMessage(3320));
  TSClass_Selector* s = Add(u"", u"$A$ = %STRINGPARAM", u"x", true, u"LTLAYER");
  EXPECT_EQ(s->GetUserClassName(), GetMessage(3321));
  s->SetSelectorName(u"Soil");
  s->SetOptions(5);
  s->SetSelectorDictionary(u"SOIL");
  EXPECT_EQ(s->GetUserClassName(), u"Soil");
  EXPECT_EQ(pre->Selectors()->GetUserClassName(), GetMessage(3322));
  EXPECT_EQ(s->StavixClassRegGUID(), 339);
  EXPECT_EQ(pre->StavixClassRegGUID(), 341);

  // inside an object query: the name, or "<untitled>"
  auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  // The pointer named owned keeps the collection alive, and list is only its typed view. The
  // parent has to be given at creation, since the fallback name depends on it: an unnamed
  // pre-selection in a query shows message 1042 in angle brackets, elsewhere message 3320.
  auto owned = TS_Stavix::CreateWithParent(TSClass_PreSelections::StaticClassInfo(), query.get());
  auto* list = static_cast<TSClass_PreSelections*>(owned.get());
  TSClass_PreSelection* named = list->AddPreSelection();
  EXPECT_EQ(named->GetUserClassName(), GetMessageInAngles(1042));
  named->SetSelectionName(u"Sands");
  EXPECT_EQ(named->GetUserClassName(), u"Sands");
  auto elsewhere = TS_Stavix::CreateRoot<TSClass_PreSelections>();
  EXPECT_EQ(elsewhere->AddPreSelection()->GetUserClassName(), GetMessage(3320));

  pre->SetSelectionName(u"Sands");
  TMemoryStream m;
  pre->SaveStavixClassToStream(m);
  // Saving leaves the position behind the written data, so it goes back to the start before
  // loading.
  m.SetPosition(0);
  auto loaded = TS_Stavix::CreateRoot<TSClass_PreSelection>();
  loaded->LoadStavixClassFromStream(m);
  EXPECT_EQ(loaded->SelectionName(), u"Sands");
  ASSERT_EQ(loaded->Selectors()->Count(), 1);
  const TSClass_Selector* l = loaded->Selectors()->Selector(0);
  EXPECT_EQ(l->SelectorName(), u"Soil");
  EXPECT_EQ(l->SelectionObject(), u"LTLAYER");
  EXPECT_EQ(l->ExpressionMacro(), u"$A$ = %STRINGPARAM");
  EXPECT_EQ(l->Options(), 5u);
  EXPECT_EQ(l->SelectorDefaultParam(), u"x");
  EXPECT_TRUE(l->AllowQuickConfig());
  EXPECT_EQ(l->SelectorDictionary(), u"SOIL");
}

TEST_F(Selectors, DictionaryOfTheRegistration) {
  // A reference to the global hook, not a copy, so the assignments below act on the whole program.
  // The old hook is restored at the end; the checks in between are EXPECT, which go on after a
  // failure and so still reach that line.
  auto& has = TPJO_Database::PRJMAN_Services().HasDictionaryRegistrationItem;
  auto saved = has;
  TSClass_Selector* s = Add(u"s", u"$SOIL$ = %STRINGPARAM");
  // Without a hook the answer is false, even when a dictionary name is set.
  has = nullptr;
  s->SetSelectorDictionary(u"SOIL");
  EXPECT_FALSE(s->HasDictionary());
  has = [](const String& d) { return d == u"SOIL"; };
  EXPECT_TRUE(s->HasDictionary());
  s->SetSelectorDictionary(u"ROCK");
  EXPECT_FALSE(s->HasDictionary());
  has = saved;
}

TEST_F(Selectors, ParametersOfDataTypeSelections) {
  auto& services = SelectorMeasurementServices();
  std::vector<String> added;
  // The descriptor is taken from the last pair of brackets: "Water [W[1]] [WAT]" gives WAT. An
  // entry without brackets is skipped.
  services.ComplexDataTypeEntries = [](const TS_Stavix&, std::vector<String>& entries) {
    entries = {u"Grain size [G78]", u"Water [W[1]] [WAT]", u"No descriptor"};
  };
  services.AddDataTypeParameters = [&added](const TS_Stavix&, const String& d, TSClass_StavixTree&,
                                            TSClass_StavixTreeNode*) {
    added.push_back(d);
    return true;
  };
  auto description = TS_Stavix::CreateRoot<TSClass_PreSelections>();  // stands for the description
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  // A blank relation stands for all data types of the description, so both descriptors are added.
  Add(u"all", u"")->BuildParameters(*tree, nullptr, description.get());
  EXPECT_EQ(added, (std::vector<String>{u"G78", u"WAT"}));
  added.clear();
  // A data type relation adds just itself, trimmed. A table relation adds nothing, and neither
  // does a blank one without a description to read the entries from.
  Add(u"one", u"", u"", false, u" G78 ")->BuildParameters(*tree, nullptr, description.get());
  Add(u"table", u"", u"", false, u"LTLAYER")->BuildParameters(*tree, nullptr, description.get());
  Add(u"none", u"")->BuildParameters(*tree, nullptr, nullptr);
  EXPECT_EQ(added, (std::vector<String>{u"G78"}));
  // The hook holds a reference to the local vector, so it has to be dropped before the test
  // returns.
  services = TSelectorMeasurementServices{};
}

TEST_F(Selectors, DepthSelectorsOfTheLocationObject) {
  Add(u"layer", u"$SOIL$ = %STRINGPARAM", u"S", false, u"LTLAYER");
  Add(u"any", u"$SOIL$ HAS %ANY", u"", false, u"LTLAYER");
  Add(u"mes", u"$PH$ > 7", u"", false, u"G78");
  const auto& services = StavixObjectServices();
  ASSERT_TRUE(services.Selectors && services.ExpressionHolds);
  // The infos come in the order of the collection and carry the finished expression, not the
  // macro. Source points back to the selector itself, so it is valid only as long as that selector
  // exists.
  const std::vector<TDepthSelectorInfo> infos = services.Selectors(*pre);
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[0].Relation, u"LTLAYER");
  EXPECT_EQ(infos[0].Expression, u"$SOIL$ = 'S'");
  EXPECT_FALSE(infos[0].DataTypeSelection);
  EXPECT_FALSE(infos[0].HasAnyTest);
  EXPECT_TRUE(infos[1].HasAnyTest);
  EXPECT_TRUE(infos[2].DataTypeSelection);
  EXPECT_EQ(infos[0].Source, pre->Selectors()->Selector(0));
  EXPECT_TRUE(services.Selectors(*TS_Stavix::CreateRoot<TSClass_Selectors>()).empty());

  auto structure = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  structure->FieldDefs()->AddField(u"SOIL", u"C", 10, 0);
  auto record = TS_Stavix::CreateRoot<TSClass_Record>();
  record->SetValue(0, u"S");
  // The expression is evaluated with the structure resolving $SOIL$ to field 0 of the record: the
  // value "S" fulfils $SOIL$ = 'S', the value "G" does not.
  EXPECT_TRUE(services.ExpressionHolds(infos[0], *structure, *record));
  record->SetValue(0, u"G");
  EXPECT_FALSE(services.ExpressionHolds(infos[0], *structure, *record));
}

}  // namespace
