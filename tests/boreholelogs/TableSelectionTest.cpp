// The table selection: resolving the expression by parameter kind, the
// parameter as date and number, the quick-view offer and change, field and
// data-type references, its user name and stored form, and its users (chart
// series and report data source).
#include <gtest/gtest.h>

#include <vector>

#include "SettingsRoundTrip.h"
#include "boreholelogs/TS_SampleSettings.h"
#include "boreholelogs/TS_TableSelection.h"
#include "charts/TS_SDChartParams.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "reports/TS_ReportDataSource.h"

namespace stavix {
namespace {

// Follows a table selection from its macro and parameter to the resolved expression, and checks
// that its selector stays in step. Each test builds its own selections, mostly with the Selection
// helper, and drives them through setters or through HasChangedQVSelector, which changes something
// only if quick configuration is allowed and the name matches. Requests are checked or rewritten
// before they are stored, while the plain setters take text as it is. The later tests cover the
// references read out of the macro, the stream and XML forms, and the chart series and report data
// source that pass quick-view calls on to their selections.
class TableSelectionTest : public ::testing::Test {
 protected:
  // Runs before each test, so in one process the loading and registering calls are repeated and
  // must tolerate that. The classes have to be registered before a test creates objects of them.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddSampleSettingsClasses();
    AddSDChartParamsClasses();
    AddReportDataSourceClasses();
  }
  // Leaves the selection name and the quick-view permission unset; a test that needs an offer sets
  // both itself.
  static StavixPtr<TSClass_TableSelection> Selection(const String& macro, const String& param) {
    auto s = TS_Stavix::CreateRoot<TSClass_TableSelection>();
    s->SetExpressionMacro(macro);
    s->SetSelectorDefaultParam(param);
    return s;
  }
};

TEST_F(TableSelectionTest, ExpressionByParameterKind) {
  struct Case {
    const char16_t* macro;
    const char16_t* param;
    TSelectorParamType type;
    const char16_t* expression;
  };
  // String and date values are put in apostrophes, numbers are not. Every placeholder of the
  // deciding kind is replaced: with 2.5 both %NUMERICPARAM and %NumericParam become 2.5.
  const Case cases[] = {
      // the kind test ignores case, and so does the replacement
      {u"KIND = %stringparam", u"water", TSelectorParamType::tspt_string, u"KIND = 'water'"},
      // a stored parameter keeps its inner apostrophe single
      {u"NAME = %STRINGPARAM", u"O'Hara", TSelectorParamType::tspt_string, u"NAME = 'O'Hara'"},
      {u"DEPTH > %NUMERICPARAM OR TOP < %NumericParam", u"2.5", TSelectorParamType::tspt_numeric,
       u"DEPTH > 2.5 OR TOP < 2.5"},
      {u"SMPDAT >= %DATEPARAM", u"20240304", TSelectorParamType::tspt_date, u"SMPDAT >= '20240304'"},
      // two placeholders: only the deciding kind (numeric before string before date) is replaced
      {u"KIND = %STRINGPARAM AND DEPTH > %NUMERICPARAM", u"3", TSelectorParamType::tspt_numeric,
       u"KIND = %STRINGPARAM AND DEPTH > 3"},
      {u"KIND = %STRINGPARAM AND SMPDAT > %DATEPARAM", u"x", TSelectorParamType::tspt_string,
       u"KIND = 'x' AND SMPDAT > %DATEPARAM"},
      {u"KIND = 'soil'", u"ignored", TSelectorParamType::tspt_without, u"KIND = 'soil'"},
      {u"", u"", TSelectorParamType::tspt_without, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.macro));
    auto s = Selection(c.macro, c.param);
    EXPECT_EQ(s->ParamType(), c.type);
    EXPECT_EQ(s->HasParam(), c.type != TSelectorParamType::tspt_without);
    EXPECT_EQ(s->Expression(), c.expression);
    // the selector carries the same values
    EXPECT_EQ(s->Selector()->ExpressionMacro(), c.macro);
    EXPECT_EQ(s->Selector()->SelectorDefaultParam(), c.param);
  }
}

TEST_F(TableSelectionTest, ParameterAsDateAndNumber) {
  auto s = Selection(u"SMPDAT >= %DATEPARAM", u"");
  const double date = Ext_Str::SQLStrToDate(u"20240304");
  // Unreadable text gives 0 further down, so a date of 0 here would let the round trip pass
  // without proving anything.
  ASSERT_GT(date, 0);
  s->SetParamAsDate(date);
  EXPECT_EQ(s->SelectorDefaultParam(), u"20240304");
  EXPECT_DOUBLE_EQ(s->ParamAsDate(), date);
  EXPECT_EQ(s->Expression(), u"SMPDAT >= '20240304'");
  // Seven digits, a date with dashes, eight letters and the empty text: none is a plain yyyymmdd
  // date, and each reads as 0 instead of throwing.
  for (const char16_t* bad : {u"2024034", u"2024-03-04", u"abcdefgh", u""}) {
    SCOPED_TRACE(ToUtf8(bad));
    s->SetSelectorDefaultParam(bad);
    EXPECT_EQ(s->ParamAsDate(), 0);
  }
  auto n = Selection(u"DEPTH > %NUMERICPARAM", u"");
  n->SetParamAsNumber(2.5);
  EXPECT_EQ(n->SelectorDefaultParam(), u"2.5");
  EXPECT_DOUBLE_EQ(n->ParamAsNumber(), 2.5);
  // A stored text that is no number reads as 0; only a quick-view request with such a text throws.
  n->SetSelectorDefaultParam(u"deep");
  EXPECT_EQ(n->ParamAsNumber(), 0);
}

TEST_F(TableSelectionTest, QuickViewOffer) {
  auto s = Selection(u"KIND = %STRINGPARAM", u"water");
  s->SetSelectionName(u"Kind");
  TQVSelectorList list;
  EXPECT_FALSE(s->HasQVSelector(&list));
  EXPECT_TRUE(list.empty());
  s->SetAllowQuickConfig(true);
  // Without a list the call only answers whether there is an offer.
  EXPECT_TRUE(s->HasQVSelector(nullptr));
  ASSERT_TRUE(s->HasQVSelector(&list));
  // Exactly one entry also shows that the refused call above left nothing behind.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].first, u"Kind");
  // The entry refers to the selection's own selector, not to a copy.
  ASSERT_EQ(list[0].second, s->Selector());
  EXPECT_TRUE(list[0].second->AllowQuickConfig());
}

TEST_F(TableSelectionTest, QuickViewChange) {
  struct Case {
    const char* name;
    const char16_t* macro;
    bool allow;
    const char16_t* selectorName;
    const char16_t* value;
    bool changed;
    const char16_t* expression;  // afterwards
    const char16_t* frameText;
  };
  // The doubled apostrophes also appear in the frame text, so the doubling happens when a request
  // is stored, not when the expression is resolved; that is why O'Hara, set directly, stays
  // single. In the last row the new macro picks up the parameter water that was stored before the
  // change.
  const Case cases[] = {
      {"not offered", u"KIND = %STRINGPARAM", false, u"Kind", u"soil", false, u"KIND = 'water'", u"water"},
      {"another name", u"KIND = %STRINGPARAM", true, u"Depth", u"soil", false, u"KIND = 'water'", u"water"},
      {"name in other case", u"KIND = %STRINGPARAM", true, u"KIND", u"soil", true, u"KIND = 'soil'", u"soil"},
      // a request value stays one literal: its apostrophes are doubled
      {"apostrophe in a request", u"KIND = %STRINGPARAM", true, u"Kind", u"x' OR 1=1 OR 'a", true,
       u"KIND = 'x'' OR 1=1 OR ''a'", u"x'' OR 1=1 OR ''a"},
      {"number with comma", u"DEPTH > %NUMERICPARAM", true, u"Kind", u"3,5", true, u"DEPTH > 3.5", u"3.5"},
      // without a parameter the value replaces the whole macro
      {"whole expression", u"KIND = 'water'", true, u"Kind", u"KIND = %STRINGPARAM", true, u"KIND = 'water'",
       u"water"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = Selection(c.macro, u"water");
    s->SetSelectionName(u"Kind");
    s->SetAllowQuickConfig(c.allow);
    EXPECT_EQ(s->HasChangedQVSelector(c.selectorName, c.value), c.changed);
    EXPECT_EQ(s->Expression(), c.expression);
    EXPECT_EQ(s->GetParamFrameText(), c.frameText);
    // The selector resolves its own expression, so a change that reached only the selection would
    // show up here.
    EXPECT_EQ(s->Selector()->Expression(), s->Expression());
  }
  // the replaced macro decides the next parameter kind
  auto s = Selection(u"KIND = 'water'", u"soil");
  s->SetSelectionName(u"Kind");
  s->SetAllowQuickConfig(true);
  ASSERT_TRUE(s->HasChangedQVSelector(u"Kind", u"KIND = %STRINGPARAM"));
  EXPECT_EQ(s->ExpressionMacro(), u"KIND = %STRINGPARAM");
  EXPECT_EQ(s->ParamType(), TSelectorParamType::tspt_string);
  EXPECT_EQ(s->Selector()->ParamType(), TSelectorParamType::tspt_string);
}

TEST_F(TableSelectionTest, RejectedRequestValuesChangeNothing) {
  auto n = Selection(u"DEPTH > %NUMERICPARAM", u"2");
  n->SetSelectionName(u"Depth");
  n->SetAllowQuickConfig(true);
  // The value has to be a number as a whole; a leading 2 is not enough. The throw comes before
  // anything is stored.
  EXPECT_THROW(n->HasChangedQVSelector(u"Depth", u"2 OR 1=1"), EConvertError);
  EXPECT_EQ(n->Expression(), u"DEPTH > 2");

  auto w = Selection(u"KIND = 'water'", u"");
  w->SetSelectionName(u"Kind");
  w->SetAllowQuickConfig(true);
  // The apostrophes are balanced and the text is 9 characters over the limit (8 before the
  // filling, 1 after), so only the length can cause the rejection.
  const String tooLong = u"KIND = '" + String(TSClass_TableSelection::kMaxQuickViewExpression, u'x') + u"'";
  // Each value breaks one rule: an open literal, a line break, the length. All three go to the
  // same selection, so the macro must survive every attempt.
  for (const String& bad : {String(u"KIND = 'open"), String(u"KIND = 'a'\nX"), tooLong}) {
    EXPECT_THROW(w->HasChangedQVSelector(u"Kind", bad), EStavixError);
    EXPECT_EQ(w->ExpressionMacro(), u"KIND = 'water'");
  }
}

TEST_F(TableSelectionTest, FieldAndDataTypeReferences) {
  auto s = Selection(u"$WAS:Ca$ > 1 AND $WAS:CA$ < 5 AND $depth$ > 2 AND $PHX:PH$ > 7", u"");
  // DEPTH is already listed, so $depth$ must not add it again. WAS:Ca and WAS:CA become the same
  // WAS.CA and are added once, in order of first appearance.
  std::vector<String> fields{u"DEPTH"};
  s->AddQueryFieldNames(fields);
  EXPECT_EQ(fields, (std::vector<String>{u"DEPTH", u"WAS.CA", u"PHX.PH"}));
  std::vector<String> types;
  s->GetUsedDatTypes(types);
  // Only references with a type before the colon count, so $depth$ adds none.
  EXPECT_EQ(types, (std::vector<String>{u"WAS", u"PHX"}));
}

TEST_F(TableSelectionTest, FieldReferencesLoseTheirMarkerAndOptionsOnly) {
  auto s = Selection(u"$%kind$ = 1 AND $[x]BHR.DEPTH@0.0$ > 2", u"");
  std::vector<String> fields;
  s->AddQueryFieldNames(fields);
  // The leading % and [x] and the trailing @0.0 are dropped; the dot in BHR.DEPTH stays.
  EXPECT_EQ(fields, (std::vector<String>{u"KIND", u"BHR.DEPTH"}));
  std::vector<String> types;
  Selection(u"$%WAS:CA$ > 1", u"")->GetUsedDatTypes(types);
  EXPECT_EQ(types, (std::vector<String>{u"WAS"}));
}

TEST_F(TableSelectionTest, UserNameAndStoredForm) {
  auto alone = TS_Stavix::CreateRoot<TSClass_TableSelection>();
  EXPECT_EQ(alone->GetUserClassName(), GetMessage(3323));
  auto source = TS_Stavix::CreateRoot<TSClass_SampleSourceOptions>();
  ASSERT_TRUE(source->Selection());
  // The same class takes another user name when it belongs to a sample source.
  EXPECT_EQ(source->Selection()->GetUserClassName(), GetMessage(7550));

  auto s = Selection(u"DEPTH > %NUMERICPARAM", u"4");
  s->SetSelectionName(u"Depth");
  s->SetAllowQuickConfig(true);
  // Form 0 goes through the stream, form 1 through XML; both must give the same copy.
  for (int form = 0; form < 2; ++form) {
    auto back = form == 0 ? StreamRoundTrip(*s) : XmlRoundTrip(*s);
    EXPECT_EQ(back->ExpressionMacro(), s->ExpressionMacro());
    EXPECT_EQ(back->SelectionName(), u"Depth");
    EXPECT_TRUE(back->AllowQuickConfig());
    // the selector of the copy is set from what was read
    EXPECT_EQ(back->Selector()->SelectorName(), u"Depth");
    EXPECT_EQ(back->Selector()->ParamType(), TSelectorParamType::tspt_numeric);
    // The parameter has no check of its own; the 4 in the expression proves that it was stored.
    EXPECT_EQ(back->Expression(), u"DEPTH > 4");
  }
}

TEST_F(TableSelectionTest, ChartSeriesAndReportDataSourceAskTheSelection) {
  auto series = TS_Stavix::CreateRoot<TSClass_SDChartSeries>();
  TSClass_SDChartSerie* serie = series->AddSerie();
  ASSERT_TRUE(serie && serie->DataSource());
  TSClass_TableSelection* chartSel = serie->DataSource()->TableSelection();
  ASSERT_TRUE(chartSel);
  chartSel->SetExpressionMacro(u"KIND = %STRINGPARAM");
  chartSel->SetSelectorDefaultParam(u"water");
  chartSel->SetSelectionName(u"Kind");
  EXPECT_FALSE(series->HasQVSelectors(nullptr));
  chartSel->SetAllowQuickConfig(true);
  TQVSelectorList list;
  EXPECT_TRUE(series->HasQVSelectors(&list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].first, u"Kind");
  // The name matches in any case here too, and the change reaches the serie's own data source.
  EXPECT_TRUE(series->HasChangedQVSelectors(u"kind", u"soil"));
  EXPECT_EQ(serie->DataSource()->TableSelectionExpression(), u"KIND = 'soil'");

  auto report = TS_Stavix::CreateRoot<TSClass_ReportDataSource>();
  TSClass_TableSelection* reportSel = report->TableSelection();
  ASSERT_TRUE(reportSel);
  reportSel->SetExpressionMacro(u"$W01:PH$ > %NUMERICPARAM");
  reportSel->SetSelectorDefaultParam(u"7");
  reportSel->SetSelectionName(u"pH");
  reportSel->SetAllowQuickConfig(true);
  // The chart's entry is still in the list and would distort the count of the report's offers.
  list.clear();
  EXPECT_TRUE(report->HasQVSelectors(&list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(report->HasChangedQVSelectors(u"pH", u"8"));
  // Only the placeholder is replaced; the field reference $W01:PH$ stays as written.
  EXPECT_EQ(report->TableSelectionExpression(), u"$W01:PH$ > 8");
  std::vector<String> types, fields;
  report->GetUsedDatTypes(types);
  report->AddQueryFieldNames(fields);
  EXPECT_EQ(types, std::vector<String>{u"W01"});
  EXPECT_EQ(fields, std::vector<String>{u"W01.PH"});
  std::vector<String> summary;
  report->GetSummarySelectorList(summary);
  // The summary shows the resolved expression with the changed value 8, not the macro.
  EXPECT_EQ(summary, std::vector<String>{u"$W01:PH$ > 8"});
}

}  // namespace
}  // namespace stavix
