// Time lines of a parameter or formula, legend macros and the statistics
// references of graph texts, over the series fixture.
#include <gtest/gtest.h>

#include "MesSeriesFixture.h"
#include "core/Ext_Str.h"
#include "core/RichTextServices.h"
#include "dictionaries/DictionaryFormulaServices.h"
#include "measurements/MesChartParams.h"
#include "measurements/TS_MacroParser.h"
#include "model/ModelServices.h"
#include "queries/SQFieldAndSelectorClasses.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix::test {

namespace {

// The date as the plain number the TIME column holds. Two of them can be compared exactly, and a
// time of day can be added to one, as the frame result test does for 10:30.
double Day(int y, int m, int d) {
  double v = 0;
  Ext_Str::TryEncodeDate(y, m, d, v);
  return v;
}

// Runs CalcDataTimeLine and its relatives on the samples each test adds, and collects the rows in
// a table of its own. The tests address that table by column number: 0 is the time, 1 the value, 2
// the label and 5 the sample id.
class TimeLines : public MesSeriesTest {
 protected:
  void SetUp() override {
    MesSeriesTest::SetUp();
    // The model services are shared by the whole program, so they are copied before the
    // registrations below and put back in TearDown. Without that, a later test would start with
    // whatever this fixture left there.
    savedModel = ModelServices();
    RegisterDictionaryFormulaServices();
    AddMacroParserClasses();
    result = TS_Stavix::CreateRoot<TSClass_Table>();
    // The order of these fields fixes the column numbers used by the tests. SMPID is added after
    // the loop and so becomes column 5; a field inserted before it would shift the numbers passed
    // to Texts and Reals.
    for (const char16_t* f : {u"TIME", u"VALUE", u"LABEL", u"F3", u"F4"}) result->FieldDefs()->AddField(f, u"C", 40, 0);
    result->FieldDefs()->AddField(u"SMPID", u"N", 10, 0);
  }
  void TearDown() override {
    ModelServices() = savedModel;
    MesSeriesTest::TearDown();
  }
  // The chemistry of sample 1: four dates, the second without a pH.
  void AddChemistry() {
    series.AddSample(u"CHE", kSample1, u"P1", u"01.02.2020", {{u"PH", u"7.1"}});
    // Only LF is measured here. This sample therefore shows what a pH time line does with a
    // missing value: it drops the point, keeps it as an empty one, or counts it as zero, depending
    // on the options.
    series.AddSample(u"CHE", kSample1, u"P2", u"01.03.2020", {{u"LF", u"500"}});
    series.AddSample(u"CHE", kSample1, u"P3", u"01.04.2020", {{u"PH", u"7.3"}});
    series.AddSample(u"CHE", kSample1, u"P4", u"01.05.2020", {{u"PH", u"7.4"}});
  }
  // Loads sample 1 for the given data types and writes its time line into the result table. The
  // limits, 15.02.2020 to 15.04.2020, are passed on each call but take effect only when range is
  // true. No query is passed, so the points come from the loaded data. Tests that call this more
  // than once clear the records in between, so that each expectation covers one run.
  void TimeLine(const String& formula, TTimeLineCalculationOptions options, bool range = false,
                const String& label = String(), const std::vector<String>& types = {u"CHE"},
                IMesLegendMacros* legend = nullptr) {
    series.Load({kSample1}, types);
    series.list->CalcDataTimeLine(series.Description(), series.object.get(), nullptr,
                                  TSQResultObjectType::tmofot_mespoint, 9, kSample1, types, nullptr, range,
                                  Day(2020, 2, 15), Day(2020, 4, 15), formula, label, legend, nullptr, *result,
                                  options);
  }
  // One column as numbers, in record order. Comparing the whole vector therefore checks the number
  // and the order of the rows together with their values.
  std::vector<double> Reals(int column) const {
    std::vector<double> out;
    for (int i = 0; i < result->RecordCount(); ++i) out.push_back(result->GetRecord(i)->GetValueReal(column));
    return out;
  }
  std::vector<std::string> Texts(int column) const {
    std::vector<std::string> out;
    for (int i = 0; i < result->RecordCount(); ++i) out.push_back(ToUtf8(result->GetRecord(i)->GetValue(column)));
    return out;
  }

  // Holds the services as they were before this fixture's registrations; set in SetUp and read
  // only in TearDown.
  TModelServices savedModel;
  StavixPtr<TSClass_Table> result;
};

// ================================================================ time lines

TEST_F(TimeLines, PointsPerSampleWithRangeAndEmptyValues) {
  AddChemistry();
  struct Case {
    const char* what;
    bool range;
    TTimeLineCalculationOptions options;
    std::vector<double> times;
    std::vector<std::string> values;
  };
  // Without a range the three dates with a pH come back. The range cuts off 01.02. and 01.05.,
  // which leaves 01.04. With tlcop_AddNULLValuePoints the sample of 01.03. joins it as a time with
  // an empty value, but the dates outside the range stay out.
  const std::vector<Case> cases = {
      {"all rows", false, 0, {Day(2020, 2, 1), Day(2020, 4, 1), Day(2020, 5, 1)}, {"7.1", "7.3", "7.4"}},
      {"in the range", true, 0, {Day(2020, 4, 1)}, {"7.3"}},
      {"time-only points", true, TimeLineOpt(tlcop_AddNULLValuePoints), {Day(2020, 3, 1), Day(2020, 4, 1)}, {"", "7.3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    result->TableData()->ClearRecords();
    TimeLine(u"$CHE:PH$", c.options, c.range);
    EXPECT_EQ(Reals(0), c.times);
    std::vector<std::string> values;
    for (int i = 0; i < result->RecordCount(); ++i) {
      // The text is looked at first because a number alone could not tell an empty value from a
      // zero. Values that are present are printed with one decimal, so the comparison does not
      // depend on how the field stores 7.1.
      const String v = result->GetRecord(i)->GetValue(1);
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.1f", result->GetRecord(i)->GetValueReal(1));
      values.push_back(v.empty() ? "" : buf);
    }
    EXPECT_EQ(values, c.values);
  }
}

TEST_F(TimeLines, FieldDirectlyOrThroughTheFormula) {
  AddChemistry();
  struct Case {
    const char16_t* formula;
    TTimeLineCalculationOptions options;
    std::vector<double> values;
  };
  // A bare field and a formula around it both skip the sample without a pH, giving three values.
  // With tlcop_NULLNumericToZero the missing pH counts as 0, so "+1" yields 0 + 1 = 1 in second
  // place and the line has four points.
  const std::vector<Case> cases = {
      {u"$CHE:PH$", 0, {7.1, 7.3, 7.4}},
      {u"$CHE:PH$*2", 0, {14.2, 14.6, 14.8}},
      {u"$CHE:PH$+1", TimeLineOpt(tlcop_NULLNumericToZero), {8.1, 1, 8.3, 8.4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.formula));
    result->TableData()->ClearRecords();
    TimeLine(c.formula, c.options);
    // A wrong number of points has to end the test here, since the loop below indexes the values
    // by the expected count.
    ASSERT_EQ(Reals(1).size(), c.values.size());
    // The products and sums are computed in floating point, so 7.1 * 2 need not equal the literal
    // 14.2 bit for bit.
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_NEAR(Reals(1)[i], c.values[i], 1e-9);
  }
}

TEST_F(TimeLines, SampleIdsLabelsAndOrderByTime) {
  // The later date gets the greater offset, 150 against 50, and is added first. Neither insertion
  // order nor id order can then be mistaken for the depth order expected below.
  const int32_t late = series.AddSample(u"OFS", kSample1, u"O1", u"01.02.2020", {{u"OFFS", u"150"}, {u"VAL", u"1"}});
  const int32_t early = series.AddSample(u"OFS", kSample1, u"O2", u"01.01.2020", {{u"OFFS", u"50"}, {u"VAL", u"2"}});
  // the summary rows stand in depth order: the shallow, early sample first
  TimeLine(u"$OFS:VAL$", TimeLineOpt(tlcop_AddSMPIDs), false, u"$OFS:SMPNAME$", {u"OFS"});
  EXPECT_EQ(Texts(5), (std::vector<std::string>{std::to_string(early), std::to_string(late)}));
  EXPECT_EQ(Texts(2), (std::vector<std::string>{"O2", "O1"}));
  // the offset moves O1 below O2: reversed order of dates ...
  series.AddSample(u"OFS", kSample1, u"O3", u"15.01.2020", {{u"OFFS", u"10"}, {u"VAL", u"3"}});
  // The list still holds the rows of the first run. They are dropped so that the load inside
  // TimeLine reads the series again and finds O3.
  series.list->UnloadData();
  result->TableData()->ClearRecords();
  TimeLine(u"$OFS:VAL$", 0, false, String(), {u"OFS"});
  // Unsorted, the points follow the offsets 10, 50 and 150, that is O3, O2 and O1, so the dates
  // run 15.01., 01.01., 01.02.
  EXPECT_EQ(Reals(0), (std::vector<double>{Day(2020, 1, 15), Day(2020, 1, 1), Day(2020, 2, 1)}));
  // ... sorted by time on request
  result->TableData()->ClearRecords();
  TimeLine(u"$OFS:VAL$", TimeLineOpt(tlcop_SortResultByTime), false, String(), {u"OFS"});
  EXPECT_EQ(Reals(0), (std::vector<double>{Day(2020, 1, 1), Day(2020, 1, 15), Day(2020, 2, 1)}));
}

// The samples are loaded before the calls, so an empty result can only come from the arguments:
// first an empty id with a data type, then a valid id with no data types.
TEST_F(TimeLines, NothingWithoutIdOrDataTypes) {
  AddChemistry();
  series.Load({kSample1}, {u"CHE"});
  for (const String& id : {String(), String(kSample1)}) {
    const std::vector<String> types = id.empty() ? std::vector<String>{u"CHE"} : std::vector<String>{};
    series.list->CalcDataTimeLine(series.Description(), series.object.get(), nullptr,
                                  TSQResultObjectType::tmofot_mespoint, 9, id, types, nullptr, false, 0, 0,
                                  u"$CHE:PH$", String(), nullptr, nullptr, *result, 0);
    EXPECT_EQ(result->RecordCount(), 0);
  }
}

// With a query passed in, the rows come from its frame result instead of the loaded samples. That
// is why the empty list of data types, which gives nothing in the test above, still gives points
// here.
TEST_F(TimeLines, RowsOfTheFrameResultOfASingleQuery) {
  AddQueryTableAndResultClasses();
  AddQueryFieldAndSelectorClasses();
  AddQuerySingleQueryListClasses();
  auto owner = TS_Stavix::CreateRoot<FrameQueryOwner>();
  auto queries = TS_Stavix::CreateRuntime<TSClass_SQSingleQueries>(owner.get());
  TSClass_SQSingleQuery& q = *queries->AddQuery();
  q.SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
  // The later date is selected first, so the expected order can only come from sorting. The second
  // row has an empty time and counts from the start of its day.
  q.SetUserSQLText(
      u"SELECT '01.03.2020' AS SMPDATE, '10:30' AS SMPTIME, 7.5 AS PH, 11 AS SMPID WHERE '$INVID$' <> '' "
      u"UNION ALL SELECT '01.02.2020', '', 7.7, 12 WHERE '$INVID$' <> ''");
  // The same call is made before and after the query is read, so the only difference between the
  // two results is the state of the query.
  const auto run = [&] {
    series.list->CalcDataTimeLine(series.Description(), series.object.get(), &q, TSQResultObjectType::tmofot_mespoint,
                                  9, kSample1, {}, nullptr, false, 0, 0, u"$PH$", String(), nullptr, nullptr,
                                  *result, TimeLineOpt(tlcop_AddSMPIDs) | TimeLineOpt(tlcop_SortResultByTime));
  };
  run();  // nothing read for the object yet: no rows
  EXPECT_EQ(result->RecordCount(), 0);
  // Reads the frame result for this object. CalcDataTimeLine does not do this by itself, as the
  // empty first run shows, so the call must come before the second run.
  ASSERT_TRUE(q.ActFrameResultNeeded(*series.db, TSQResultObjectType::tmofot_mespoint, kSample1, nullptr, false));
  run();
  double half = 0;
  Ext_Str::TryEncodeTime(10, 30, 0, 0, half);
  EXPECT_EQ(Reals(0), (std::vector<double>{Day(2020, 2, 1), Day(2020, 3, 1) + half}));
  EXPECT_EQ(Reals(1), (std::vector<double>{7.7, 7.5}));
  // The ids move with their rows when these are sorted: 12 belongs to 01.02. and comes first.
  EXPECT_EQ(Texts(5), (std::vector<std::string>{"12", "11"}));
}

// ================================================================ legend macros

TEST_F(TimeLines, LegendMacrosNameTheParametersOfTheFormulas) {
  series.AddSample(u"PHY", kSample1, u"P1", u"01.02.2020", {{u"TEMP", u"11.5"}});
  series.AddSample(u"CHE", kSample1, u"P1", u"01.02.2020", {{u"PH", u"7.1"}});
  series.Load({kSample1}, {u"CHE", u"PHY"});
  TMesLegendMacroList legend;
  // The macros are written in mixed case on purpose, as the names are matched without regard to
  // it. The axis macros take their parameter from the x or the y formula, while MESPARAMUNIT here
  // follows the x formula.
  for (const char16_t* m : {u"Temperature [$%MESPARAMUNIT$]", u"$%xaxisparamlong$ / $%XAXISPARAMSHORT$",
                            u"Y: $%YAXISPARAMSHORT$ in $%YAXISPARAMUNIT$", u"$%YAXISPARAMLONG$ at $SMPNAME$"})
    legend.Add(m);
  auto temp = TS_Stavix::CreateRoot<TSClass_Table>();
  const std::vector<String> types = {u"CHE", u"PHY"};
  // The blanks around the first formula do not keep its field from being found.
  series.list->CalculateLegendMacros(series.Description(), series.object.get(), nullptr, 9, kSample1, &types, nullptr,
                                     u" $PHY:TEMP$ ", u"$CHE:PH$", &legend, nullptr, *temp);
  std::vector<std::string> texts;
  for (int i = 0; i < legend.Count(); ++i) texts.push_back(ToUtf8(legend.Item(i).LegendText()));
  // the summary table is made before the first macro, which finds its field too
  EXPECT_EQ(texts[0], "Temperature [°C]");
  EXPECT_EQ(texts[1], "TEMP long / TEMP");
  // The pH has no unit, so its macro is replaced by nothing and does not stay in the text.
  EXPECT_EQ(texts[2], "Y: PH in ");
  // A parameter macro and an ordinary field can stand in one legend. The bare $SMPNAME$ gives S1
  // here, not the name P1 under which the samples were added.
  EXPECT_EQ(texts[3], "PH long at S1");
  EXPECT_EQ(temp->RecordCount(), 1);
  // without an object nothing happens
  TMesLegendMacroList untouched;
  untouched.Add(u"$%MESPARAMUNIT$");
  series.list->CalculateLegendMacros(series.Description(), nullptr, nullptr, 9, kSample1, &types, nullptr,
                                     u"$PHY:TEMP$", String(), &untouched, nullptr, *temp);
  // The legend text stays empty; the raw macro is not handed back as a substitute.
  EXPECT_EQ(untouched.Item(0).LegendText(), u"");
}

TEST_F(TimeLines, TimeLineFillsTheLegendFromItsSourceRows) {
  // The legend is filled during the time line calculation itself, without a separate call to
  // CalculateLegendMacros, and the point is still written to the result.
  series.AddSample(u"PHY", kSample1, u"P1", u"01.02.2020", {{u"TEMP", u"11.5"}});
  TMesLegendMacroList legend;
  legend.Add(u"$%MESPARAMLONG$ [$%MESPARAMUNIT$] of $SMPNAME$");
  TimeLine(u"$PHY:TEMP$", 0, false, String(), {u"PHY"}, &legend);
  EXPECT_EQ(legend.Item(0).LegendText(), u"TEMP long [°C] of S1");
  EXPECT_EQ(result->RecordCount(), 1);
}

// ================================================================ graph texts

TEST_F(TimeLines, GraphTextStatisticsReferences) {
  AddChemistry();
  series.AddSample(u"CHE", kSample2, u"Q1", u"01.02.2020", {{u"PH", u"6.0"}});
  // The third object is loaded but has no samples. It stands for a known object without values,
  // which is treated differently from a reference that cannot be understood.
  series.Load({kSample1, kSample2, u"PRJ0010001PRB003"}, {u"CHE"});
  struct Case {
    const char16_t* text;
    const char16_t* invID;
    const char16_t* expected;
  };
  // The mean is (7.1 + 7.3 + 7.4) / 3 = 7.27 and the count is 3, since the sample without a pH
  // does not count. Text in square brackets inside the reference is printed only along with a
  // value. SMP(2) takes the second loaded object. A reference with no object number, an unknown
  // type, field or statistic, or no closing $ stays as written, and the search goes on behind it.
  const std::vector<Case> cases = {
      {u"pH $[(]CHE:PH@MEAN()[)]$ end", kSample1, u"pH (7.27) end"},
      {u"pH $[(]CHE:PH@MEAN()[)]$ end", u"PRJ0010001PRB003", u"pH  end"},  // no data: the reference disappears
      {u"n=$CHE:PH@COUNT()$, max $CHE:PH@MAX()$", kSample1, u"n=3, max 7.40"},
      {u"second $SMP(2).che:ph@MIN()$", kSample1, u"second 6.00"},
      {u"keep $SMP.CHE:PH@MIN()$", kSample1, u"keep $SMP.CHE:PH@MIN()$"},
      {u"keep $XYZ.CHE:PH@MIN()$", kSample1, u"keep $XYZ.CHE:PH@MIN()$"},
      {u"keep $CHE:NOPE@MIN()$ and $CHE:PH@MEDIAN()$", kSample1, u"keep $CHE:NOPE@MIN()$ and $CHE:PH@MEDIAN()$"},
      {u"keep $CHE:PH$ then $CHE:PH@MIN()$", kSample1, u"keep $CHE:PH$ then 7.10"},
      {u"costs 5 $ and $CHE:PH@MIN()", kSample1, u"costs 5 $ and $CHE:PH@MIN()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    // MakeGrfText changes the text in place, so each case works on a copy.
    String text = c.text;
    series.list->MakeGrfText(&series.Description(), series.object.get(), nullptr, u"NO DATABASE", c.invID, false,
                             text);
    EXPECT_EQ(ToUtf8(text), ToUtf8(c.expected));
  }
}

// With a table passed in, the reference names just the field, without a data type, and no object
// or id is needed. The sum 1 + 2 + 6 appears as 9.0, and the reference to a field the table lacks
// is left alone.
TEST_F(TimeLines, GraphTextOverAGivenTable) {
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  table->FieldDefs()->AddField(u"VAL", u"N", 10, 1);
  for (const char16_t* v : {u"1", u"2", u"6"}) table->AppendRecord()->SetValue(0, v);
  String text = u"$[<]VAL@SUM()[>]$ $OTHER@SUM()$";
  series.list->MakeGrfText(&series.Description(), nullptr, table.get(), String(), String(), false, text);
  EXPECT_EQ(text, u"<9.0> $OTHER@SUM()$");
}

// A stand-in rich text: the control word "\b " is formatting, the braces
// frame the document; the rest is visible.
class BoldMarkupText : public IRichTextDocument {
 public:
  // Cuts off the first and last character as the braces and then removes the marks, so the input
  // needs at least two characters. "{a\b b}" becomes "ab".
  explicit BoldMarkupText(StringView rtf) : text_(Ext_Str::ReplaceAll(rtf.substr(1, rtf.size() - 2), u"\\b ", u"")) {}
  const String& Text() const override { return text_; }
  // Position and length count in the visible text, not in the marked-up source.
  void Replace(size_t position, size_t length, StringView replacement) override {
    text_.replace(position, length, replacement);
  }
  // Puts the braces back but not the marks, which are lost once the document is opened. This is
  // why the expected text below has no "\b " even outside the reference.
  String RTFString() const override { return u"{" + text_ + u"}"; }

 private:
  String text_;
};

TEST_F(TimeLines, GraphTextInRichTextIsReadInItsVisibleText) {
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  table->FieldDefs()->AddField(u"VAL", u"N", 10, 1);
  for (const char16_t* v : {u"1", u"2", u"6"}) table->AppendRecord()->SetValue(0, v);
  // The opener is one shared hook. The old one is put back before the result is checked, so other
  // tests do not get this simplified document.
  const auto saved = RichTextServices().Open;
  RichTextServices().Open = [](StringView rtf) -> std::unique_ptr<IRichTextDocument> {
    return std::make_unique<BoldMarkupText>(rtf);
  };
  // the formatting inside the reference is no part of it
  String text = u"{sum \\b $VAL@S\\b UM()$ $}";
  series.list->MakeGrfText(&series.Description(), nullptr, table.get(), String(), String(), true, text);
  RichTextServices().Open = saved;
  EXPECT_EQ(text, u"{sum 9.0 $}");
}

}  // namespace

}  // namespace stavix::test
