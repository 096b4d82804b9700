// Chart series computed from measurement rows: triangle points, XY points
// (categories, depth columns of data sequences, sorting, cancellation),
// circle points, Schoeller rows and their protocol, the Piper, Durov and
// genesis rows with the diagram protocol, the single-chart values and the
// stored grain-size analysis of a sample. Each series is checked as its
// golden result table.
#include <gtest/gtest.h>

#include <map>

#include "MacroParserFixture.h"
#include "core/StavixMessages.h"
#include "measurements/MesChartSeries.h"
#include "measurements/MesDiagramSeries.h"
#include "measurements/TS_MesdataData.h"
#include "measurements/TS_MesdataDataType.h"
#include "measurements/TS_MesdataDataTypes.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_FieldDefs.h"

using namespace stavix;
using namespace stavix::test;

namespace {

using Rows = std::vector<std::vector<String>>;

// Tests the steps that turn a table of source rows into chart points, without a database. Row
// fills the source table rows, a test calls one Append function with formulas and options, and
// Result gives back the leading columns of the result table for comparison. Stub classes take the
// place of axes, diagrams and parameters; they record what they are asked to do or return simple
// numbers that can be traced to a column. GrainSeriesTest extends the fixture with loaded "G78"
// records, to check how a stored analysis is found and read.
class ChartSeriesTest : public MacroParserTest {
 protected:
  void SetUp() override {
    MacroParserTest::SetUp();
    rows = TS_Stavix::CreateRoot<TSClass_Table>();
    TSClass_FieldDefs& f = *rows->FieldDefs();
    f.AddField(u"INVID", u"C", 16, 0);
    f.AddField(u"X", u"N", 10, 3);
    f.AddField(u"Y", u"N", 10, 3);
    f.AddField(u"DEPTH", u"N", 10, 2);
    f.AddField(u"NAME", u"C", 20, 0);
    // These names carry the data type as a prefix. The diagram protocol builds its headings from
    // them when it is given the type "W01".
    f.AddField(u"W01:SMPNAME", u"C", 20, 0);
    f.AddField(u"W01:SMPDATE", u"D", 10, 0);
    result = TS_Stavix::CreateRoot<TSClass_Table>();
  }
  // A source row: values by field name.
  void Row(std::initializer_list<std::pair<const char16_t*, const char16_t*>> values) {
    // A field that is not named stays empty. The tests use this for a value that was not measured,
    // which is treated differently from 0.
    TSClass_Record* r = rows->AppendRecord();
    r->SetValue(0, kInv);
    for (const auto& [name, value] : values) r->SetValue(rows->FieldDefs()->FindFieldIndex(name), value);
  }
  // The result table, columns 0 to count - 1 of each row.
  Rows Result(int count) const {
    // The cells are compared as text, so the number of decimals is part of each expectation.
    Rows out;
    for (int i = 0; i < result->RecordCount(); ++i) {
      std::vector<String> line;
      for (int c = 0; c < count; ++c) line.push_back(result->GetRecord(i)->GetValue(c));
      out.push_back(line);
    }
    return out;
  }

  StavixPtr<TSClass_Table> rows;
  StavixPtr<TSClass_Table> result;
};

// --- triangle charts ---

TEST(TriangleSeriePoint, SharesOfThreeValues) {
  // With S = L + U + R the point is x = R / S + 0.866 * (U / S) / 1.732 and y = 0.866 * U / S. The
  // corners follow from one share being 1 and the others 0. Only a sum of 0 has no point, so
  // single values of 0 are fine.
  struct {
    double L, U, R;
    bool OK;
    double X, Y;
  } const cases[] = {
      {1, 1, 2, true, 0.625, 0.2165},  // S = 4: 0.5 + 0.866 * 0.25 / 1.732
      {0, 0, 0, false, 0, 0},          // nothing to share
      {3, 0, 0, true, 0, 0},           // all left: the left corner
      {0, 0, 5, true, 1, 0},           // all right: the right corner
      {0, 2, 0, true, 0.5, 0.866},     // all upper: the chart's own apex
      {-1, 0, 1, false, 0, 0},         // a sum of 0 from opposite values
  };
  for (const auto& c : cases) {
    // Gives each case its own number in a failure message, such as 211 for the first and 99 for
    // the last.
    SCOPED_TRACE(c.L + 10 * c.U + 100 * c.R);
    double x = -1, y = -1;
    EXPECT_EQ(TriangleSeriePoint(c.L, c.U, c.R, x, y), c.OK);
    // For a refused point only the return value counts, and x and y are not looked at.
    if (c.OK) {
      EXPECT_NEAR(x, c.X, 1e-12);
      EXPECT_NEAR(y, c.Y, 1e-12);
    }
  }
}

TEST_F(ChartSeriesTest, TriangleRowsWithoutASumOrAValueGiveNoPoint) {
  Row({{u"X", u"1"}, {u"Y", u"1"}, {u"DEPTH", u"2"}});
  Row({{u"X", u"0"}, {u"Y", u"0"}, {u"DEPTH", u"0"}});  // sum 0
  Row({{u"X", u"1"}, {u"DEPTH", u"2"}});                // Y empty
  Row({{u"X", u"2"}, {u"Y", u"2"}, {u"DEPTH", u"4"}});
  // single field macros go through the parser as well; formulas are allowed
  AppendTriangleSeriePoints(*rows, nullptr, u"$X$", u"$Y$", u"$DEPTH$", u"label", *result);
  // The values 1, 1, 2 and 2, 2, 4 have equal shares, so two rows give the same point. Column 2
  // stays empty although a label text is passed.
  EXPECT_EQ(Result(3), (Rows{{u"0.625000", u"0.216500", u""}, {u"0.625000", u"0.216500", u""}}));
  result = TS_Stavix::CreateRoot<TSClass_Table>();
  // The last row becomes 4, 4, 2 with S = 10 and so falls on the same point as the first. The row
  // with an empty Y gives no point inside a formula either.
  AppendTriangleSeriePoints(*rows, nullptr, u"$X$*2", u"$Y$*2", u"$DEPTH$/2", u"", *result);
  // (2, 2, 1): S = 5, x = 0.2 + 0.866 * 0.4 / 1.732, y = 0.3464
  EXPECT_EQ(Result(2), (Rows{{u"0.400000", u"0.346400"}, {u"0.400000", u"0.346400"}}));
}

// --- XY charts ---

class StubAxis : public ISDChartParameter {
 public:
  // Returns whatever a test has stored in the members below, so one axis can be changed between
  // two calls.
  String Formula() const override { return formula; }
  bool RecordsBuildXCategories() const override { return categories; }
  String CategoriesLabel() const override { return categoriesLabel; }
  String DistanceFormula() const override { return distance; }
  String formula, categoriesLabel, distance;
  // With false the x value comes from the x formula; with true the record is a category and the
  // distance formula gives its position.
  bool categories = false;
};

TEST_F(ChartSeriesTest, XYPointsFromFieldsAndFormulas) {
  // The X values come as 3, 1, 2, so source order and sorted order can be told apart, and NAME
  // runs parallel to X.
  Row({{u"X", u"3"}, {u"Y", u"30"}, {u"NAME", u"c"}});
  Row({{u"X", u"1"}, {u"Y", u"10"}, {u"NAME", u"a"}});
  Row({{u"Y", u"99"}, {u"NAME", u"x"}});  // X empty: a single field macro fails
  Row({{u"X", u"2"}, {u"Y", u"20"}, {u"NAME", u"b"}});
  TXYSeriePointOptions o;
  o.XFormula = u"$X$";
  // The division shows that y goes through the formula parser: 30 becomes 3.000000.
  o.YFormula = u"$Y$/10";
  AppendXYSeriePoints(*rows, o, *result);
  // source order; no sort field: column 6 stays empty
  EXPECT_EQ(Result(7), (Rows{{u"3.000000", u"3.000000", u"", u"", u"", u"", u""},
                             {u"1.000000", u"1.000000", u"", u"", u"", u"", u""},
                             {u"2.000000", u"2.000000", u"", u"", u"", u"", u""}}));

  // sorted by the sort field's text column 6
  result = TS_Stavix::CreateRoot<TSClass_Table>();
  // The sort key is copied to column 6 and the points are ordered by it: a, b, c puts the X values
  // into the order 1, 2, 3.
  o.SortField = u"NAME";
  AppendXYSeriePoints(*rows, o, *result);
  EXPECT_EQ(Result(7), (Rows{{u"1.000000", u"1.000000", u"", u"", u"", u"", u"a"},
                             {u"2.000000", u"2.000000", u"", u"", u"", u"", u"b"},
                             {u"3.000000", u"3.000000", u"", u"", u"", u"", u"c"}}));

  // a sort field the source lacks: source order, column 6 empty
  result = TS_Stavix::CreateRoot<TSClass_Table>();
  o.SortField = u"NOSUCH";
  AppendXYSeriePoints(*rows, o, *result);
  // Stops the test before a record is read from a table that may be empty. The first point is
  // again the one with X = 3, the first of the source.
  ASSERT_EQ(result->RecordCount(), 3);
  EXPECT_EQ(result->GetRecord(0)->GetValue(0), u"3.000000");
  EXPECT_EQ(result->GetRecord(0)->GetValue(6), u"");
}

TEST_F(ChartSeriesTest, XYCategoryRecordsTakeXFromTheDistanceFormula) {
  Row({{u"X", u"3"}, {u"Y", u"30"}});
  Row({{u"X", u"1"}, {u"Y", u"10"}});
  StubAxis axis;
  axis.categories = true;
  TXYSeriePointOptions o;
  // The options keep a pointer to the axis. The axis must therefore outlive them, and a distance
  // changed in the loop takes effect at the next call.
  o.XAxis = &axis;
  // Has no effect on the expected rows: with categories, X = 3 lands at 0 without a distance
  // formula and at 3 * 10 = 30 with one.
  o.XFormula = u"$X$";
  o.YFormula = u"$Y$";
  struct {
    const char16_t* Distance;
    Rows Expected;
  } const cases[] = {
      {u"", {{u"0.000000", u"30.000000"}, {u"0.000000", u"10.000000"}}},  // every point at 0
      {u"$X$*10", {{u"30.000000", u"30.000000"}, {u"10.000000", u"10.000000"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Distance));
    axis.distance = c.Distance;
    result = TS_Stavix::CreateRoot<TSClass_Table>();
    AppendXYSeriePoints(*rows, o, *result);
    EXPECT_EQ(Result(2), c.Expected);
  }
}

TEST_F(ChartSeriesTest, XYDataSequenceRepeatsDepthAndValues) {
  Row({{u"X", u"1.5"}, {u"Y", u"2"}, {u"DEPTH", u"4.25"}});
  // Has a depth and an x value, but that is not enough: without y the whole row is left out.
  Row({{u"X", u"2.5"}, {u"DEPTH", u"5"}});  // no y
  TXYSeriePointOptions o;
  o.XFormula = u"$X$";
  o.YFormula = u"$Y$";
  o.DataSequence = true;
  AppendXYSeriePoints(*rows, o, *result);
  // Column 3 holds the depth with the two decimals of its field, while the computed values have
  // six. Columns 4 and 5 repeat x and y.
  EXPECT_EQ(Result(6), (Rows{{u"1.500000", u"2.000000", u"", u"4.25", u"1.500000", u"2.000000"}}));
}

TEST_F(ChartSeriesTest, XYAndCircleStopAtACancelledRowAndKeepTheirPoints) {
  Row({{u"X", u"3"}, {u"Y", u"30"}, {u"NAME", u"c"}});
  Row({{u"X", u"1"}, {u"Y", u"10"}, {u"NAME", u"a"}});
  Row({{u"X", u"2"}, {u"Y", u"20"}, {u"NAME", u"b"}});
  int polls = 0;
  TXYSeriePointOptions o;
  o.XFormula = u"$X$";
  o.YFormula = u"$Y$";
  o.SortField = u"NAME";
  // Says no twice and yes from the third poll on. There is one poll for each row before its point
  // is made, so two of the three rows come through. Sorting by NAME would have put X = 1 first;
  // the expected order 3, 1 shows that a stopped series skips the sort.
  o.Cancel = [&polls] { return ++polls > 2; };
  AppendXYSeriePoints(*rows, o, *result);
  // two points, not sorted
  EXPECT_EQ(Result(1), (Rows{{u"3.000000"}, {u"1.000000"}}));

  // The same counter serves the circle series. Left at 3, it would stop that series at its first
  // row.
  polls = 0;
  result = TS_Stavix::CreateRoot<TSClass_Table>();
  AppendCircleSeriePoints(*rows, nullptr, u"$X$", u"$Y$", u"", u"NAME", o.Cancel, *result);
  EXPECT_EQ(Result(1), (Rows{{u"3.000000"}, {u"1.000000"}}));
}

// --- circle charts ---

TEST_F(ChartSeriesTest, CirclePointsRepeatValueAndAngleAndSortByColumnFive) {
  // The first row has the larger DEPTH and so must end up second, which shows that the points are
  // sorted.
  Row({{u"X", u"3"}, {u"Y", u"90"}, {u"DEPTH", u"2"}});
  Row({{u"X", u"1"}, {u"Y", u"45"}, {u"DEPTH", u"1"}});
  Row({{u"X", u"2"}, {u"DEPTH", u"3"}});  // no angle
  // The angle is a formula: 45 * 2 = 90 for the first point and 90 * 2 = 180 for the second.
  // Columns 3 and 4 repeat value and angle, and column 5 holds the sort key DEPTH.
  AppendCircleSeriePoints(*rows, nullptr, u"$X$", u"$Y$*2", u"", u"DEPTH", {}, *result);
  EXPECT_EQ(Result(6), (Rows{{u"1.000000", u"90.000000", u"", u"1.000000", u"90.000000", u"1"},
                             {u"3.000000", u"180.000000", u"", u"3.000000", u"180.000000", u"2"}}));
}

// --- Schoeller charts ---

class StubSchoeller : public ISDChartSchoeller {
 public:
  int ParamCount() const override { return int(formulas.size()); }
  // at() throws for an index outside the list, so a wrong parameter index fails the test at once.
  String ParamFormula(int index) const override { return formulas.at(size_t(index)); }
  void SetParamRuntimeValue(int index, double value) override { runtime[index] = value; }
  bool StartOnAxis() const override { return startOnAxis; }
  String Protokoll() const override { return protokoll; }
  // Replaces the text instead of adding to it, so only the last text that was set can be seen.
  void SetProtokoll(const String& text) override { protokoll = text; }
  std::vector<String> formulas;
  std::map<int, double> runtime;
  bool startOnAxis = true;
  String protokoll;
};

TEST_F(ChartSeriesTest, SchoellerPositionsFollowStartOnAxis) {
  // The three formulas give 1, 2 * 2 = 4 and 3 + 1 = 4.
  Row({{u"X", u"1"}, {u"Y", u"2"}, {u"DEPTH", u"3"}});
  StubSchoeller chart;
  chart.formulas = {u"$X$", u"$Y$*2", u"$DEPTH$+1"};
  struct {
    bool StartOnAxis;
    // Each parameter takes two columns, its position and its value. The positions count from 0
    // when the chart starts on the axis and from 1 otherwise; the values stay the same.
    Rows Expected;
  } const cases[] = {
      {true, {{u"0", u"1.000000", u"1", u"4.000000", u"2", u"4.000000"}}},
      {false, {{u"1", u"1.000000", u"2", u"4.000000", u"3", u"4.000000"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.StartOnAxis);
    chart.startOnAxis = c.StartOnAxis;
    result = TS_Stavix::CreateRoot<TSClass_Table>();
    AppendSchoellerSerieRows(*rows, chart, {}, *result);
    EXPECT_EQ(Result(6), c.Expected);
    EXPECT_EQ(chart.protokoll, u"");
  }
}

TEST_F(ChartSeriesTest, SchoellerFormulaFailureLeavesTheRowOutAndIsNamedForTheLastRowOnly) {
  Row({{u"X", u"1"}, {u"Y", u"2"}});
  Row({{u"X", u"5"}, {u"Y", u"0"}});  // divides by 0
  Row({{u"X", u"7"}, {u"Y", u"7"}});
  StubSchoeller chart;
  // The second formula gives 2 / (1 - 5) = -0.5 for the first row and 7 / (7 - 5) = 3.5 for the
  // third. The row with X = 5 has a divisor of 0, and one failed formula drops the whole row, even
  // though the first formula worked.
  chart.formulas = {u"$X$", u"$Y$/($X$-5)"};
  AppendSchoellerSerieRows(*rows, chart, {}, *result);
  // the last row was usable: its protocol is empty
  EXPECT_EQ(Result(4), (Rows{{u"0", u"1.000000", u"1", u"-0.500000"}, {u"0", u"7.000000", u"1", u"3.500000"}}));
  EXPECT_EQ(chart.protokoll, u"");
  // a failing row is the last: the protocol names its formula
  Row({{u"X", u"5"}, {u"Y", u"1"}});
  result = TS_Stavix::CreateRoot<TSClass_Table>();
  AppendSchoellerSerieRows(*rows, chart, {}, *result);
  // Two of the four rows have X = 5, so the same two usable rows remain.
  EXPECT_EQ(result->RecordCount(), 2);
  EXPECT_EQ(chart.protokoll, GetMessageFmt(6016, {String(u"$Y$/($X$-5)")}) + u"\r\n");
}

// --- Piper, Durov and genesis diagrams ---

class StubDiagram : public IDiagParams {
 public:
  // Whether the diagram can be made depends on X alone. An empty X makes the row infeasible, while
  // an empty Y does not.
  void SetValuesFromRecord(const TSClass_Record& record, const TSClass_FieldDefs& fieldDefs) override {
    bool ok = false;
    a = record.GetValueReal(fieldDefs.FindFieldIndex(u"X"), ok);
    feasible = ok;
    b = record.GetValueReal(fieldDefs.FindFieldIndex(u"Y"), ok);
  }
  // Keeps every line in the order it arrives, so the tests can check the empty lines between the
  // headings too.
  void AddProtokollHeader(const String& text) override { protocol.push_back(text); }
  void CalculatePiper() override { calculated.push_back(u"Piper"); }
  void CalculateDurov() override { calculated.push_back(u"Durov"); }
  void CalculateGenese() override { calculated.push_back(u"Genese"); }
  bool Durchfuehrbar() const override { return feasible; }
  // The three points differ by 1 in each coordinate, so a mixed-up point or column shows in the
  // result. With a = 1 and b = 2 they are (1, 2), (2, 3) and (3, 4).
  TPiperResults PiperResults() const override { return {{a, b}, {a + 1, b + 1}, {a + 2, b + 2}}; }
  // Only two points are given. The third one in a Durov row has to be put together from them: x =
  // 2 from the second and y = 2 from the first.
  TDurovResults DurovResults() const override { return {{a, b}, {a + 1, b + 1}}; }
  TDiagPoint GeneseResults() const override { return {a * 10, b * 10}; }
  double a = 0, b = 0;
  bool feasible = false;
  std::vector<String> protocol, calculated;
};

TEST_F(ChartSeriesTest, DiagramRowsPerKind) {
  Row({{u"X", u"1"}, {u"Y", u"2"}, {u"W01:SMPNAME", u"S1"}, {u"W01:SMPDATE", u"01.02.2020"}});
  Row({{u"Y", u"5"}, {u"W01:SMPNAME", u"S2"}, {u"W01:SMPDATE", u"03.04.2021"}});  // infeasible
  // Column 2 is the label. It stays empty because the rows have no NAME.
  struct {
    TMesDiagramKind Kind;
    const char16_t* Calculation;
    Rows Expected;
  } const cases[] = {
      {TMesDiagramKind::Piper,
       u"Piper",
       {{u"1.000000", u"2.000000", u"", u"2.000000", u"3.000000", u"3.000000", u"4.000000"}}},
      // the central square: the anion point's x, the cation point's y
      {TMesDiagramKind::Durov,
       u"Durov",
       {{u"1.000000", u"2.000000", u"", u"2.000000", u"3.000000", u"2.000000", u"2.000000"}}},
      {TMesDiagramKind::Genese, u"Genese", {{u"10.000000", u"20.000000", u"", u"", u"", u"", u""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Calculation));
    // A new diagram for each kind, because the stub collects its calls and protocol lines and
    // would carry them over.
    StubDiagram diagram;
    result = TS_Stavix::CreateRoot<TSClass_Table>();
    AppendDiagramSerieRows(c.Kind, *rows, {u"W01"}, nullptr, u"$NAME$", diagram, *result);
    EXPECT_EQ(Result(7), c.Expected);
    // The calculation appears twice, once for each row. Feasibility only decides whether a result
    // row is written, so the infeasible row is calculated as well.
    EXPECT_EQ(diagram.calculated, (std::vector<String>{c.Calculation, c.Calculation}));
    // the infeasible row's header is in the protocol
    EXPECT_EQ(diagram.protocol, (std::vector<String>{u"", u"S1 / 01.02.2020", u"", u"S2 / 03.04.2021"}));
  }
}

// --- single charts ---

class StubSingleCharts : public ISingleChartParams {
 public:
  // A return value of true means that the table has been filled here and that the step through the
  // single rows is to be left out.
  bool PrepareStatisticTable(TSClass_Table& source, TSClass_Table& result) override {
    prepared = source.RecordCount();
    if (fillsItself) result.AppendRecord()->SetValue(0, u"statistic");
    return fillsItself;
  }
  void SetValuesFromRecord(const TSClass_Record& record, const TSClass_FieldDefs& fieldDefs) override {
    // Remembered only until the results are attached. The two calls have to come in pairs, row by
    // row, or the result would show the X of another row.
    last = record.GetValue(fieldDefs.FindFieldIndex(u"X"));
  }
  void AttachResultsToRecord(TSClass_Record& resultRecord) override { resultRecord.SetValue(0, u"x=" + last); }
  bool fillsItself = false;
  // -1 means that the preparation was never called, which is different from a call with 0 rows.
  int prepared = -1;
  String last;
};

TEST_F(ChartSeriesTest, SingleChartValuesRowByRowUnlessTheParametersFillTheTable) {
  StubSingleCharts params;
  AppendSingleChartsValues(*rows, params, *result);  // no rows: not even prepared
  EXPECT_EQ(params.prepared, -1);
  EXPECT_EQ(result->RecordCount(), 0);
  Row({{u"X", u"1"}});
  Row({{u"X", u"2"}});
  AppendSingleChartsValues(*rows, params, *result);
  // Each result carries the X of its own source row, which shows that setting and attaching
  // alternate.
  EXPECT_EQ(Result(1), (Rows{{u"x=1"}, {u"x=2"}}));
  params.fillsItself = true;
  result = TS_Stavix::CreateRoot<TSClass_Table>();
  AppendSingleChartsValues(*rows, params, *result);
  // One row for two source rows: after the table was filled as a whole, no values of single rows
  // are added.
  EXPECT_EQ(Result(1), (Rows{{u"statistic"}}));
}

// --- grain-size analyses ---

class StubGrain : public IGrainMain {
 public:
  const TS_Stavix* CurveAreas() const override { return nullptr; }
  const TS_Stavix* PolyCurve() const override { return nullptr; }
  void GetMessVals(TSClass_Table& resultTable, bool summation) override {
    // The marker shows that the summation flag arrives unchanged.
    resultTable.AppendRecord()->SetValue(0, summation ? u"sum" : u"single");
  }
  void CalculateGrainCalcsLegendMacros(std::vector<String>&) override {}
  void CalculateLegendMacros(std::vector<String>&) override {}
};

class GrainSeriesTest : public ChartSeriesTest {
 protected:
  void SetUp() override {
    ChartSeriesTest::SetUp();
    AddMesdataDataTypeClasses();
    AddMesdataClasses();
    // The result field is not the only one in its group, so its index has to be looked up by name,
    // as ResultIndex does.
    AddParameterGroup(*description->AddRoot(u"G78"), u"G9", {u"GRZTYPE", u"GRZRESULT"});
    list = TS_Stavix::CreateRoot<TSClass_MesdataInvidList>();
    // an analysis reads from its own text only
    SetGrainMainReader([](const String& text) -> std::unique_ptr<IGrainMain> {
      if (text != u"<grain/>") return nullptr;
      return std::make_unique<StubGrain>();
    });
  }
  void TearDown() override {
    // The reader is shared by the whole process, so it is removed before the next test starts.
    SetGrainMainReader(nullptr);
    ChartSeriesTest::TearDown();
  }
  TSClass_MeasurementDataType& G78() {
    return *static_cast<TSClass_MeasurementDataType*>(description->DATATYPE_COMPLEX_FindDataType(u"G78"));
  }
  int ResultIndex() { return G78().FIELDDEFS_DATTYPE_FindFieldIndex(u"GRZRESULT"); }
  // The loaded "G78" records of the sample, one per text.
  void Load(const std::vector<const char16_t*>& texts) {
    // Puts the records in place by hand, so no database is needed. An empty list of texts still
    // leaves a loaded entry for the sample, just one without records.
    auto data = TS_Stavix::CreateRoot<TSClass_MesdataData>();
    data->SetMesdataDataINVID(kInv);
    TSClass_MesdataDataType& m = *data->GetMesdataDataTypes()->NeedMesdataDataType(G78(), true);
    for (const char16_t* text : texts) {
      TSClass_Record* r = m.LoadedDataTypeTable->AppendRecord();
      r->SetValue(0, kInv);
      r->SetValue(ResultIndex(), text);
    }
    // Marks the table as loaded, since its records were written here directly. This happens before
    // the entry is handed over to the list.
    m.StateLoaded = true;
    list->Invids().Insert(std::move(data));
  }
  StavixPtr<TSClass_MesdataInvidList> list;
};

TEST_F(GrainSeriesTest, TheAnalysisOfTheFirstRecordOrNone) {
  // The list has no entry for the sample yet, and the answer is null rather than an error.
  EXPECT_EQ(GetGrainMain(*list, kInv, ResultIndex()), nullptr);  // nothing loaded
  struct {
    std::vector<const char16_t*> Texts;
    bool Read;
  } const cases[] = {
      {{}, false},                        // no record
      {{u""}, false},                     // an empty analysis: no curve
      {{u"<grain/>"}, true},
      {{u"<grain"}, false},               // damaged
      {{u"", u"<grain/>"}, false},        // only the first record counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Texts.size());
    // Removes the entry of the case before. Otherwise there would be two entries for the same
    // sample, and an earlier text could decide the result.
    list->UnloadData();
    Load(c.Texts);
    result = TS_Stavix::CreateRoot<TSClass_Table>();
    std::unique_ptr<IGrainMain> grain = GetGrainMain(*list, kInv, ResultIndex());
    EXPECT_EQ(grain != nullptr, c.Read);
    if (grain) {
      // A call on the returned object shows that it is the one made by the reader: its marker row
      // appears in the result table.
      grain->GetMessVals(*result, true);
      EXPECT_EQ(Result(1), (Rows{{u"sum"}}));
    }
  }
  // without a reader nothing is read
  SetGrainMainReader(nullptr);
  EXPECT_EQ(GetGrainMain(*list, kInv, ResultIndex()), nullptr);
}

}  // namespace
