// Chart series over the linked summary table of a small project: the rows
// of the inventory ids reach the XY and triangle points and the legend
// macros, nothing is computed without ids or a query, and the grain-size
// curve of a sample comes from its stored "G78" analysis.
#include <gtest/gtest.h>

#include "MesSeriesFixture.h"
#include "measurements/MesChartSeries.h"
#include "measurements/MesDiagramSeries.h"
#include "core/EStavixError.h"
#include "measurements/MeasurementInputMaskClasses.h"
#include "measurements/TS_DynamicMeasurementData.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "model/ModelServices.h"
#include "queries/TS_SQWhere.h"
#include "queries/SQFieldAndSelectorClasses.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"

using namespace stavix;
using namespace stavix::test;


namespace {

using Rows = std::vector<std::vector<String>>;

// Tests the series functions from the stored measurements up to the result table. The inherited
// fixture supplies a project with samples; a test adds samples and usually loads them, describes
// the source of the rows in src, calls one of the Make functions and compares the result table as
// text through Result. Besides the summary table, src can name a frame query or lead to tables
// kept in the object itself. GrainCurveData adds the data type "G78" and a stub reader, so that a
// stored analysis text becomes a curve with known values.
class ChartSeriesData : public MesSeriesTest {
 protected:
  void SetUp() override {
    MesSeriesTest::SetUp();
    result = TS_Stavix::CreateRoot<TSClass_Table>();
    // The description is handed out as const while the source structure takes a plain pointer,
    // hence the cast. This pointer and the object pointer below refer to parts of series, which
    // has to stay alive while src is used.
    src.MeasurementDescription = const_cast<TSClass_MeasurementDescription*>(&series.Description());
    src.StavixObject = series.object.get();
    src.INVIDType = 9;
    src.INVIDList = {kSample1};
    src.DATTYPESList = {u"CHE"};
  }
  // Reads the first count columns of each row as text, so the expected rows also fix the number
  // format: a computed 1 has to appear as "1.000000".
  Rows Result(int count) const {
    Rows out;
    for (int i = 0; i < result->RecordCount(); ++i) {
      std::vector<String> line;
      for (int c = 0; c < count; ++c) line.push_back(result->GetRecord(i)->GetValue(c));
      out.push_back(line);
    }
    return out;
  }
  TMesSeriesSource src;
  StavixPtr<TSClass_Table> result;
};

// The samples are added against their date order, so the expected order cannot come from the order
// of insertion. P1 has the shares 1, 1 and 2 of S = 4, which gives x = 0.5 + 0.25 / 2 = 0.625 and
// y = 0.866 * 0.25 = 0.2165.
TEST_F(ChartSeriesData, TriangleAndXYPointsFromTheSummaryTable) {
  series.AddSample(u"CHE", kSample1, u"P3", u"01.04.2020", {{u"PH", u"0"}, {u"LF", u"0"}});
  series.AddSample(u"CHE", kSample1, u"P2", u"01.03.2020", {{u"PH", u"3"}, {u"LF", u"1"}});
  series.AddSample(u"CHE", kSample1, u"P1", u"01.02.2020", {{u"PH", u"1"}, {u"LF", u"1"}});
  series.Load({kSample1}, {u"CHE"});

  TMesLegendMacroList legend;
  legend.Add(u"$CHE:SMPNAME$");
  MakeTriangleSerie(*series.list, src, u"$CHE:PH$", u"$CHE:LF$", u"$CHE:PH$+$CHE:LF$", u"$CHE:SMPNAME$", &legend,
                    *result);
  // rows in date order; P2: S = 8, x = 0.5 + 0.866 * 0.125 / 1.732; P3 sums to 0: no point
  EXPECT_EQ(Result(3), (Rows{{u"0.625000", u"0.216500", u"P1"}, {u"0.562500", u"0.108250", u"P2"}}));
  // P1 is the first row by date although it was added last.
  EXPECT_EQ(legend.Item(0).LegendText(), u"P1");  // the first source row

  // The series functions append to the table they are given, so a fresh one keeps the triangle
  // points out of the XY result.
  result = TS_Stavix::CreateRoot<TSClass_Table>();
  // sorted numerically by the sort field, against the date order of the rows
  MakeXYSerie(*series.list, src, false, false, nullptr, u"$CHE:PH$", u"$CHE:LF$*2", u"$CHE:SMPNAME$",
              u"CHE:PH", nullptr, *result);
  // Column 1 is LF * 2, column 2 the label and column 6 the sort key as the source holds it.
  // Columns 3 to 5 stay empty because this is no data sequence. P3 gives a point here although its
  // values are 0: only the triangle needs a sum.
  EXPECT_EQ(Result(7), (Rows{{u"0.000000", u"0.000000", u"P3", u"", u"", u"", u"0"},
                             {u"1.000000", u"2.000000", u"P1", u"", u"", u"", u"1"},
                             {u"3.000000", u"2.000000", u"P2", u"", u"", u"", u"3"}}));
}

TEST_F(ChartSeriesData, PointsFromTheFrameResultOfAQuery) {
  AddQueryConditionClasses();
  AddQueryTableAndResultClasses();
  AddQueryFieldAndSelectorClasses();
  AddQuerySingleQueryListClasses();
  // The second sample has other values and the query filters by INVID, so a row of the wrong
  // sample would show up in the result.
  series.AddSample(u"CHE", kSample1, u"P1", u"01.02.2020", {{u"PH", u"1"}, {u"LF", u"1"}});
  series.AddSample(u"CHE", kSample2, u"P9", u"01.02.2020", {{u"PH", u"9"}, {u"LF", u"9"}});
  const TSClass_MeasurementDataType& che = series.Type(u"CHE");
  // The parameters lie in a table whose name depends on the data type and the field, so the query
  // text asks for the name instead of fixing it. PH and LF are read from the same table.
  const String table = MEASUREMENTS_ParameterTableName(*series.db, che, *che.MESPARAM_DATTYPE_FindFieldDef(u"PH"));
  auto owner = TS_Stavix::CreateRoot<FrameQueryOwner>();
  owner->ResultType = TSQ_QueryResultType::sqqrt_mes;
  // The list of queries gets a plain pointer to its owner. The owner is declared first and so is
  // destroyed last.
  auto queries = TS_Stavix::CreateRuntime<TSClass_SQSingleQueries>(owner.get());
  TSClass_SQSingleQuery& q = *queries->AddQuery();
  q.SetName(u"Frame");
  q.SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
  q.SetUserSQLText(u"SELECT PH, LF FROM " + table + u" WHERE INVID = '$INVID$'");
  // The frame result has to be read before the series is made, since the series takes the rows
  // kept for this object type and id and does not run the query for another id.
  ASSERT_TRUE(q.ActFrameResultNeeded(*series.db, TSQResultObjectType::tmofot_mespoint, kSample1, nullptr, false));
  src.SourceSingleQuery = &q;
  // Type and id must match those passed to ActFrameResultNeeded above; otherwise there are no
  // rows, as the end of this test shows.
  src.ActFrameObjectType = TSQResultObjectType::tmofot_mespoint;
  src.ActFrameObjectID = kSample1;
  src.INVIDList.clear();  // a query alone is a source
  // The macros carry no data type prefix here, because the columns are those of the SELECT. The
  // values 1, 1 and 2 give the same point as P1 in the summary table test. The label may be empty
  // and the legend null.
  MakeTriangleSerie(*series.list, src, u"$PH$", u"$LF$", u"$PH$+$LF$", u"", nullptr, *result);
  EXPECT_EQ(Result(2), (Rows{{u"0.625000", u"0.216500"}}));
  // another frame object that was never read: no rows
  result = TS_Stavix::CreateRoot<TSClass_Table>();
  // This sample has stored values, but no frame result was read for it.
  src.ActFrameObjectID = kSample2;
  MakeTriangleSerie(*series.list, src, u"$PH$", u"$LF$", u"$PH$+$LF$", u"", nullptr, *result);
  EXPECT_EQ(result->RecordCount(), 0);
}

TEST_F(ChartSeriesData, NothingWithoutIdsOrQuery) {
  series.AddSample(u"CHE", kSample1, u"P1", u"01.02.2020", {{u"PH", u"1"}, {u"LF", u"1"}});
  series.Load({kSample1}, {u"CHE"});
  // The sample is loaded and would give a point, so the empty result comes from the empty id list
  // alone. No query is set in src either.
  src.INVIDList.clear();
  TMesLegendMacroList legend;
  legend.Add(u"$CHE:SMPNAME$");
  // A marker that differs from what the macro would give. It shows that the legend is neither
  // computed nor cleared.
  legend.Item(0).SetLegendText(u"as it was");
  MakeTriangleSerie(*series.list, src, u"$CHE:PH$", u"$CHE:LF$", u"$CHE:PH$", u"", &legend, *result);
  MakeXYSerie(*series.list, src, false, false, nullptr, u"$CHE:PH$", u"$CHE:LF$", u"", u"", &legend, *result);
  // Both calls write to the same table, so this one count covers the triangle and the XY series.
  EXPECT_EQ(result->RecordCount(), 0);
  EXPECT_EQ(legend.Item(0).LegendText(), u"as it was");
}

// The legend macros are computed over the rows of the series, also when a
// data-sequence chart finds no row; a request stopped while the points are
// computed ends the series before them.
TEST_F(ChartSeriesData, LegendMacrosUnlessTheRequestStops) {
  series.AddSample(u"CHE", kSample1, u"P1", u"01.02.2020", {{u"PH", u"1"}, {u"LF", u"2"}});
  series.Load({kSample1}, {u"CHE"});
  // Axis and angle for the circle chart: the value comes from PH and the angle from LF, both
  // filled in the only row, so an undisturbed run gives exactly one point.
  class ValueAxis final : public ISDChartParameter {
   public:
    String Formula() const override { return u"$CHE:PH$"; }
    bool RecordsBuildXCategories() const override { return false; }
    String CategoriesLabel() const override { return {}; }
    String DistanceFormula() const override { return {}; }
  } axis;
  class Angle final : public IAngleParam {
   public:
    String Formula() const override { return u"$CHE:LF$"; }
  } angle;
  enum TChart { XY, DataSequenceXY, Circle };
  // Legend tells whether the legend was computed. The entry "pH chart" holds no macro, so
  // computing it gives the entry itself, while "as it was" means the step was never reached.
  struct {
    const char* Name;
    TChart Chart;
    bool Stop;
    int Points;
    const char16_t* Legend;
  } const cases[] = {
      {"xy", XY, false, 1, u"pH chart"},
      {"xy stopped", XY, true, 0, u"as it was"},
      {"data sequences without rows", DataSequenceXY, false, 0, u"pH chart"},
      {"circle", Circle, false, 1, u"pH chart"},
      {"circle stopped", Circle, true, 0, u"as it was"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMesLegendMacroList legend;
    legend.Add(u"pH chart");
    legend.Item(0).SetLegendText(u"as it was");
    // the first poll is that of the summary table for the one inventory id;
    // the request stops at the first point
    int polls = 0;
    // Without Stop nothing is counted and the answer is false. With Stop the first poll passes and
    // the second one stops. The function refers to the local polls, so it must be replaced before
    // that variable goes: the next case sets a new one, and the last is dropped after the loop.
    series.list->Cancel = [&polls, stop = c.Stop] { return stop && ++polls > 1; };
    result = TS_Stavix::CreateRoot<TSClass_Table>();
    // The data sequence case uses a prefix for which this object has no rows. It ends without
    // points, yet its legend is still expected to be computed.
    if (c.Chart == Circle)
      MakeCircleSerie(*series.list, src, axis, angle, u"", u"", &legend, *result);
    else if (c.Chart == DataSequenceXY)
      MakeXYSerie(*series.list, src, true, false, nullptr, u"$>DS:PH$", u"$>DS:LF$", u"", u"", &legend, *result);
    else
      MakeXYSerie(*series.list, src, false, false, nullptr, u"$CHE:PH$", u"$CHE:LF$", u"", u"", &legend, *result);
    EXPECT_EQ(result->RecordCount(), c.Points);
    EXPECT_EQ(legend.Item(0).LegendText(), c.Legend);
  }
  // The function stored by the last case refers to a variable that no longer exists here.
  series.list->Cancel = nullptr;
}

TEST_F(ChartSeriesData, DynamicMeasurementDataOfTheObject) {
  AddMeasurementInputMaskClasses();
  // the object's result tables as class data of its table of type 37
  auto* s = static_cast<TSClass_TableStructure*>(series.object->ObjectTypeDefinitions()->TableStructures()
                                                      ->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  s->FieldDefs()->AddField(u"LOC_ID", u"N", 10, 0);
  s->Description()->SetTab_Desc(u"G1GRDYDA");
  s->Description()->SetTab_Type(37);
  s->ObjectTypeStructureChecked = true;
  // The holder table carries the result tables as attached data; its own records play no part in
  // this test.
  TSClass_Table* holder = series.object->TABLES_CreateObjectTable(*s);
  auto data = TS_Stavix::CreateRoot<TSClass_DynamicMeasurementData>();
  // res stays usable after data has been moved into the holder, since the move hands over
  // ownership and leaves the table where it is. The checks at the end rely on this.
  auto* res = static_cast<TSClass_Table*>(data->GetDataTables()->AddClassToCollection(TSClass_Table::StaticClassInfo()));
  res->TableStructure()->Description()->SetTab_Desc(u"RES");
  for (const char16_t* f : {u"DEPTH", u"VALUE"}) res->FieldDefs()->AddField(f, u"N", 10, 2);
  // The third row has a depth but an empty value, which must lead to no point rather than to a
  // point at 0.
  for (const auto& [depth, value] : {std::pair{u"1.00", u"10"}, {u"2.00", u"20"}, {u"3.00", u""}}) {
    TSClass_Record* r = res->AppendRecord();
    r->SetValue(0, depth);
    r->SetValue(1, value);
  }
  holder->SetTableClassData(std::move(data));

  // Test double of the condition evaluator: "<field>=<value>" over the
  // prepared field names; anything else fails to build.
  const TModelServices saved = ModelServices();
  // The selection is split at "=": ">DYM:RES.DEPTH=2" looks up the field ">DYM:RES.DEPTH" and
  // compares its number with 2. A name that is not among the definitions throws, and the series is
  // then expected to go on unfiltered, as the case "DEPTH=2" shows. The returned function holds
  // copies of the field index and the value, so it stays valid after this call.
  ModelServices().PrepareRecordCondition = [](const TSClass_FieldDefs& defs, const String& sel, const String&,
                                              const String&) -> std::function<bool(const TSClass_Record&, String&)> {
    const size_t eq = sel.find(u'=');
    const int f = eq == String::npos ? -1 : defs.FindFieldIndex(StringView(sel).substr(0, eq));
    if (f < 0) throw EStavixError(1, u"syntax");
    const double v = Ext_Str::TextToFloat(sel.substr(eq + 1));
    return [=](const TSClass_Record& r, String&) { return r.GetValueReal(f) == v; };
  };
  struct {
    const char16_t* Selection;
    Rows Expected;
  } const cases[] = {
      {u"", {{u"1.000000", u"10.000000"}, {u"2.000000", u"20.000000"}}},  // the row without value: no point
      {u">DYM:RES.DEPTH=2", {{u"2.000000", u"20.000000"}}},                // names as the chart uses them
      {u"DEPTH=2", {{u"1.000000", u"10.000000"}, {u"2.000000", u"20.000000"}}},  // unusable: unfiltered
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Selection));
    src.TableSelectionString = c.Selection;
    result = TS_Stavix::CreateRoot<TSClass_Table>();
    MakeXYSerie(*series.list, src, false, true, nullptr, u"$>DYM:RES.DEPTH$", u"$>DYM:RES.VALUE$", u"", u"", nullptr,
                *result);
    EXPECT_EQ(Result(2), c.Expected);
  }
  // The services are shared by the whole process, so the test evaluator has to be taken out again
  // for the tests that follow.
  ModelServices() = saved;
  // the object's own table is left as it was
  EXPECT_EQ(res->FieldDefs()->Field(0)->Field_Name(), u"DEPTH");
  EXPECT_EQ(res->RecordCount(), 3);
  // a macro naming no table of the object: no points
  result = TS_Stavix::CreateRoot<TSClass_Table>();
  // Only the x macro names an unknown table. The valid y macro alone is not enough for a point.
  MakeXYSerie(*series.list, src, false, true, nullptr, u"$>DYM:XYZ.DEPTH$", u"$>DYM:RES.VALUE$", u"", u"", nullptr,
              *result);
  EXPECT_EQ(result->RecordCount(), 0);
}

// --- grain-size curves ---

class StubGrainCurve : public IGrainMain {
 public:
  const TS_Stavix* CurveAreas() const override { return nullptr; }
  const TS_Stavix* PolyCurve() const override { return nullptr; }
  // Writes a single marker row that tells which of the two kinds of curve was asked for.
  void GetMessVals(TSClass_Table& resultTable, bool summation) override {
    resultTable.AppendRecord()->SetValue(0, summation ? u"sum" : u"single");
  }
  // Each of the two legend steps appends its own word, so the final text also fixes their order:
  // "S1" becomes "S1 calcs" and then "S1 calcs main".
  void CalculateGrainCalcsLegendMacros(std::vector<String>& texts) override {
    for (String& t : texts) t += u" calcs";
  }
  void CalculateLegendMacros(std::vector<String>& texts) override {
    for (String& t : texts) t += u" main";
  }
};

class GrainCurveData : public ChartSeriesData {
 protected:
  void SetUp() override {
    ChartSeriesData::SetUp();
    TSClass_MeasurementDataType* g78 = series.source->GetDataTypes()->AddDataType();
    g78->SetDescriptor(u"G78");
    TSClass_MeasurementParameterGroup* g = g78->MeasurementParameterGroups()->AddGroup();
    g->SetDescriptor(u"G01");
    g->ParamDefs()->AddField(u"GRZRESULT", u"C", 200, 0)->SetField_Grp(u"G01");
    // The type has to exist in the database before a test can add samples of it. The assertion
    // stops the set-up if it could not be created.
    ASSERT_TRUE(MEASUREMENTS_ROOT_AddDataType(*series.db, *g78, 0, nullptr, {u"PRB"}));
    // Only the exact text "<grain/>" gives a curve. Other texts return null, which stands for an
    // analysis that cannot be read.
    SetGrainMainReader([](const String& text) -> std::unique_ptr<IGrainMain> {
      if (text != u"<grain/>") return nullptr;
      return std::make_unique<StubGrainCurve>();
    });
  }
  void TearDown() override {
    // The reader is set for the whole process and would otherwise stay in use for later tests.
    SetGrainMainReader(nullptr);
    ChartSeriesData::TearDown();
  }
};

TEST_F(GrainCurveData, TheCurveAndLegendOfTheStoredAnalysis) {
  series.AddSample(u"G78", kSample1, u"P1", u"01.02.2020", {{u"GRZRESULT", u"<grain/>"}});
  // The sample is there and has a record, but its analysis text is empty. This differs from the
  // unknown id in the last case, though both end without a curve.
  series.AddSample(u"G78", kSample2, u"P1", u"01.02.2020", {{u"GRZRESULT", u""}});
  series.Load({kSample1, kSample2}, {u"G78"});
  // The legend expects "S1" and not the "P1" given with the measurement. A case without a curve
  // must leave the legend text alone.
  struct {
    const char16_t* InvID;
    bool DrawSum;
    Rows Curve;
    const char16_t* Legend;
  } const cases[] = {
      {kSample1, true, {{u"sum"}}, u"S1 calcs main"},  // the sample record gives the name
      {kSample1, false, {{u"single"}}, u"S1 calcs main"},
      {kSample2, true, {}, u"as it was"},                // an empty analysis: no curve
      {u"PRJ0010001PRB009", true, {}, u"as it was"},     // not a sample of the object
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.InvID));
    TMesLegendMacroList legend;
    legend.Add(u"$SMPNAME$");
    legend.Item(0).SetLegendText(u"as it was");
    result = TS_Stavix::CreateRoot<TSClass_Table>();
    // The calls are given a database name that does not exist, so the expected curves have to come
    // from the rows loaded above.
    StavixPtr<TS_Stavix> areas, curve;
    MakeGrainSerie(*series.list, &series.Description(), series.object.get(), u"no such database", c.InvID, u"",
                   &legend, *result, areas, curve, c.DrawSum);
    EXPECT_EQ(Result(1), c.Curve);
    EXPECT_EQ(legend.Item(0).LegendText(), c.Legend);
  }
  // without an object nothing happens
  TMesLegendMacroList legend;
  legend.Add(u"$SMPNAME$");
  result = TS_Stavix::CreateRoot<TSClass_Table>();
  StavixPtr<TS_Stavix> areas, curve;
  MakeGrainSerie(*series.list, &series.Description(), nullptr, u"", kSample1, u"", &legend, *result, areas, curve,
                 true);
  EXPECT_EQ(result->RecordCount(), 0);
  // Its text was never set here, so the empty string shows that the macro was not computed.
  EXPECT_EQ(legend.Item(0).LegendText(), u"");
}

}  // namespace
