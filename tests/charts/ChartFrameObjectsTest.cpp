// The chart element's calculation over the objects of a multi-object frame:
// which objects feed a series, and the circle chart's points built from the
// rows of those objects and turned onto the unit circle.
//
// The frame is a test group of three locations; each location's rows come
// from a user-SQL frame query over a small SQLite table, so every object
// brings values of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ChartTestSupport.h"
#include "core/RequestScope.h"
#include "charts/TS_AngleParam.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_SDChartAxes.h"
#include "charts/TS_SDChartCircle.h"
#include "charts/TS_SDChartParams.h"
#include "charts/TS_LegendMacros.h"
#include "charts/TS_SDTimeLineRegression.h"
#include "charts/TS_SDTimeLineSerie.h"
#include "charts/TS_ValueAxis.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicElementar.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "queries/SQFieldAndSelectorClasses.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQWhere.h"

namespace stavix {

// A multi-object frame of locations: it hands out its objects by number,
// each with its own object id, and keeps the query and the database the
// chart reads through.
class ChartFrameTestGroup : public TSClass_GraphicElementar, public IGraphicElementGroup {
  STAVIX_CLASS(ChartFrameTestGroup, TSClass_GraphicElementar)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_GraphicBasic>(1);
  }
  TRect GroupExtent() const override { return TRect{}; }
  bool InParentUpdate() const override { return false; }
  void ParentUpdate(TSClass_GraphicElementar&, TSL_PUType) override {}
  TSClass_GraphicElementar* SetMasterElementInGroup() override { return nullptr; }
  void CreateAllPictures() override {}
  void CheckScaleField() override {}
  int32_t GroupPageCount() const override { return 1; }

  int32_t GetMFrameObjectCount() const override { return int32_t(ObjectIDs.size()); }
  TSClass_StavixObject* GetObjectFromMFrame(int32_t ObjectIndex, int32_t, TGroupINVIDList& INVIDList, StringView,
                                            StringView, bool, TSQResultObjectType& ActFrameObjectType,
                                            String& ActFrameObjectID) override {
    INVIDList.clear();
    Fetched.push_back(ObjectIndex);
    if (OnFetch) OnFetch(ObjectIndex);
    if (ObjectIndex < 0 || size_t(ObjectIndex) >= Objects.size()) return nullptr;
    ActFrameObjectType = TSQResultObjectType::tmofot_location;
    ActFrameObjectID = ObjectIDs[size_t(ObjectIndex)];
    INVIDList.emplace_back(ActFrameObjectID, nullptr);
    return Objects[size_t(ObjectIndex)].get();
  }
  TSClass_MesdataInvidList* GetGroupMessData() override { return MesData.get(); }
  void LoadGroupMessData(const std::vector<String>& AInvidList, const std::vector<String>&) override {
    LoadedFor.push_back(AInvidList);
  }
  TPJO_Database* GetGroupDataBase() override { return Db; }
  TSClass_SQSingleQuery* GetGroupSourceQuery(const String& SourceName) override {
    return SameText(SourceName, u"-> Points") ? Query : nullptr;
  }

  std::vector<String> ObjectIDs;
  std::vector<StavixPtr<TSClass_StavixObject>> Objects;
  // The object numbers (from 0) the chart asked for, in order.
  std::vector<int32_t> Fetched;
  // The object ids of every measurement load, in order.
  std::vector<std::vector<String>> LoadedFor;
  std::function<void(int32_t)> OnFetch;
  StavixPtr<TSClass_MesdataInvidList> MesData = TS_Stavix::CreateRoot<TSClass_MesdataInvidList>();
  TPJO_Database* Db = nullptr;
  TSClass_SQSingleQuery* Query = nullptr;
};
STAVIX_IMPLEMENT_CLASS(ChartFrameTestGroup, TSClass_GraphicElementar)

namespace {

namespace fs = std::filesystem;

// The rows of the three locations: a running number N, a value V and an
// angle A (degrees).
struct PointRow {
  int Object;  // from 1
  int N;
  double V, A;
};
const PointRow kRows[] = {
    {1, 1, 10, 0}, {1, 2, 11, 90}, {2, 3, 50, 0}, {2, 4, 100, 90}, {2, 5, 25, 180}, {3, 6, 80, 270},
};

class ChartFrameObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::RegisterChartClasses();
    AddQueryConditionClasses();
    AddQueryTableAndResultClasses();
    AddQueryFieldAndSelectorClasses();
    AddQuerySingleQueryListClasses();

    file = fs::temp_directory_path() / ("stavix-chartframe-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
    fs::remove(file);
    { std::ofstream(file, std::ios::binary); }  // an empty file is an empty SQLite database
    db = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"Charts");
    db->SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(file.string()), String(), true);
    db->ExecuteSQL(u"CREATE TABLE PTS (INVID VARCHAR(16), N INTEGER, V REAL, A REAL)");
    for (const PointRow& r : kRows)
      db->ExecuteSQL(u"INSERT INTO PTS VALUES ('" + LocationID(r.Object) + u"', " + IntToStr(r.N) + u", " +
                     IntToStr(int(r.V)) + u", " + IntToStr(int(r.A)) + u")");

    query = TS_Stavix::CreateRoot<TSClass_SQSingleQuery>();
    query->SetName(u"Points");
    query->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
    query->SetUserSQLText(u"SELECT N, V, A FROM PTS WHERE INVID = '$INVID$' ORDER BY N");

    group = TS_Stavix::CreateRoot<ChartFrameTestGroup>();
    group->Basic()->SetIdent(SLOT_MObjectFrame);
    group->Db = db.get();
    group->Query = query.get();
    for (int i = 1; i <= 3; ++i) {
      group->ObjectIDs.push_back(LocationID(i));
      group->Objects.push_back(TS_Stavix::CreateRoot<TSClass_StavixObject>());
    }
    chart = TS_Stavix::CreateRuntime<TSClass_DrawSDChart>(group.get());
  }
  void TearDown() override {
    chart.reset();
    group.reset();
    query.reset();
    db.reset();
    std::error_code ec;
    fs::remove(file, ec);
  }

  static String LocationID(int object) { return u"DEMO01000" + IntToStr(object) + u"LOC000"; }

  // A series fed by the frame query from object number `object` of the
  // frame (0: every object).
  TSClass_SDChartSerie* AddSerie(uint16_t object) {
    TSClass_SDChartSerie* s = chart->SDChartParams()->DrawSeries()->Series()->AddSerie();
    s->DataSource()->SetDataSourceType(0);
    s->DataSource()->SetQueryName(u"-> Points");
    s->DataSource()->SetMFrameObjIndex(object);
    return s;
  }
  static void UserRange(TSClass_ValueAxisParams& axis, double from, double to) {
    axis.SetUserRange(true);
    axis.SetUserVon(from);
    axis.SetUserBis(to);
  }
  // Column c of every point of the series.
  static std::vector<double> Column(const TSClass_SDChartSerie& s, int c) {
    std::vector<double> out;
    for (int i = 0; i < s.Pictures()->RecordCount(); ++i) out.push_back(s.Pictures()->GetRecord(i)->GetValueReal(c));
    return out;
  }

  fs::path file;
  std::unique_ptr<TPJO_Database> db;
  StavixPtr<TSClass_SQSingleQuery> query;
  StavixPtr<ChartFrameTestGroup> group;
  StavixPtr<TSClass_DrawSDChart> chart;
};

// An XY chart of V against A over 0 to 100 on both axes: the X column holds
// V / 100 of the rows that reached the series.
class ChartFrameXYTest : public ChartFrameObjectsTest {
 protected:
  void SetUp() override {
    ChartFrameObjectsTest::SetUp();
    chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtXY);
    TSClass_SDChartXY* xy = chart->SDChart()->XYChartSettings();
    xy->XAxis()->ChartParameter()->SetFormula(u"$V$");
    xy->YAxis()->ChartParameter()->SetFormula(u"$A$");
    UserRange(*xy->XAxis()->AxisParams(), 0, 100);
    UserRange(*xy->YAxis()->AxisParams(), 0, 100);
  }
  static std::vector<double> Values(const TSClass_SDChartSerie& s) {
    std::vector<double> v = Column(s, 0);
    for (double& x : v) x = std::round(x * 100);
    return v;
  }
};

TEST_F(ChartFrameXYTest, TheSecondObjectOnlyFeedsASeriesOfObjectTwo) {
  TSClass_SDChartSerie* second = AddSerie(2);
  chart->CreateElementPictures();
  // The frame is asked for its second object only.
  EXPECT_EQ(group->Fetched, std::vector<int32_t>{1});
  EXPECT_EQ(Values(*second), (std::vector<double>{50, 100, 25}));
}

TEST_F(ChartFrameXYTest, EachSeriesTakesTheObjectsOfItsNumber) {
  struct Case {
    uint16_t Object;
    std::vector<double> Values;
  };
  const Case cases[] = {
      {0, {10, 11, 50, 100, 25, 80}},  // every object, in the frame's order
      {1, {10, 11}},
      {2, {50, 100, 25}},
      {3, {80}},
      {4, {}},  // the frame has no fourth object
  };
  std::vector<TSClass_SDChartSerie*> series;
  for (const Case& c : cases) series.push_back(AddSerie(c.Object));
  chart->CreateElementPictures();
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Values(*series[i]), cases[i].Values) << "object number " << cases[i].Object;
  // Each object is fetched once per series that takes it; never a fourth.
  EXPECT_EQ(group->Fetched, (std::vector<int32_t>{0, 0, 1, 1, 2, 2}));
}

// A series' own X formula replaces the X axis' formula; a series without
// one reads the axis' formula.
TEST_F(ChartFrameXYTest, ASeriesOwnXFormulaReplacesTheAxisFormula) {
  TSClass_SDChartSerie* axisFormula = AddSerie(2);
  TSClass_SDChartSerie* own = AddSerie(2);
  own->XYSeriesParameters()->SetXFormula(u"$A$");
  chart->CreateElementPictures();
  EXPECT_EQ(Values(*axisFormula), (std::vector<double>{50, 100, 25}));  // V
  EXPECT_EQ(Values(*own), (std::vector<double>{0, 90, 180}));           // A, beyond the axis' end too
}

// A request abandoned while the first object loads stops before the second;
// what was loaded is still normalised.
TEST_F(ChartFrameXYTest, ACancelledRequestStopsBeforeTheNextObject) {
  TSClass_SDChartSerie* all = AddSerie(0);
  TRequestScope request;
  group->OnFetch = [&](int32_t) { request.Cancel(); };
  chart->CreateElementPictures();
  EXPECT_EQ(group->Fetched, std::vector<int32_t>{0});
  EXPECT_EQ(Values(*all), (std::vector<double>{10, 11}));
}

// A time-line series of measurement data loads the object of the entry its
// INVObjIndex names in the frame object's id list, counted from 1; an entry
// that is not there loads nothing.
TEST_F(ChartFrameObjectsTest, ATimeLineSeriesLoadsTheObjectOfItsEntryInTheIdList) {
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtTimeLine);
  struct Case {
    uint16_t Entry;
    std::vector<std::vector<String>> Loaded;
  };
  const Case cases[] = {{1, {{LocationID(2)}}}, {0, {}}, {2, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Entry);
    chart->TimeLineSeries()->FreeAll();
    TSClass_SDTimeLineDataSource* ds = chart->TimeLineSeries()->AddSerie()->DataSource();
    ds->SetDataSourceType(8);
    ds->SetMFrameObjIndex(2);
    ds->SetINVObjIndex(c.Entry);
    ds->SetFormula(u"$W01:PH$");
    group->LoadedFor.clear();
    chart->CreateElementPictures();
    EXPECT_EQ(group->LoadedFor, c.Loaded);
  }
}

// A query whose result cannot be prepared for the frame object does not stop
// its time-line series: the series is still built from what the query holds,
// here nothing, and its legend macros are evaluated.
TEST_F(ChartFrameObjectsTest, ATimeLineSeriesGoesOnAfterItsQueryFailed) {
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtTimeLine);
  db->DatabaseINV = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  query->SetUserSQLText(u"SELECT N, V FROM NOWHERE WHERE INVID = '$INVID$'");
  TSClass_SDTimeLineSerie* s = chart->TimeLineSeries()->AddSerie();
  s->DataSource()->SetDataSourceType(0);
  s->DataSource()->SetQueryName(u"-> Points");
  s->DataSource()->SetMFrameObjIndex(1);
  s->DataSource()->SetFormula(u"$V$");
  s->LegendMacros()->AddMacro(u"pH");
  chart->CreateElementPictures();
  EXPECT_FALSE(s->HasPictures());
  EXPECT_EQ(s->LegendMacros()->GetLegendText(0), u"pH");
}

// Without an object to feed it, neither from the frame nor from the group, a
// time-line chart loads nothing: no series is built and no regression is
// calculated (and none complains of missing data).
TEST_F(ChartFrameObjectsTest, ATimeLineWithoutAnObjectLoadsNothing) {
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtTimeLine);
  group->ObjectIDs.clear();
  group->Objects.clear();
  TSClass_SDTimeLineSerie* regression = chart->TimeLineSeries()->AddSerie();
  regression->SetSerieType(sdtlsRegression);
  ASSERT_NE(regression->Regression(), nullptr);
  chart->CreateElementPictures();
  String errors;
  regression->Regression()->FRegressionLOG->GetErrorText(errors);
  EXPECT_EQ(errors, u"");
}

// ----------------------------------------------------------------------------- circle chart

// A circle chart with the radius V over 0 to 100 and the angle A: angle 0
// points to the right, angles turn counter-clockwise (the defaults).
class ChartFrameCircleTest : public ChartFrameObjectsTest {
 protected:
  void SetUp() override {
    ChartFrameObjectsTest::SetUp();
    chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtCircle);
    circle = chart->SDChart()->CircleChart()->As<TSClass_SDChartCircle>();
    ASSERT_NE(circle, nullptr);
    circle->SDChartAxisCircle()->ChartParameter()->As<TSClass_SDChartParameter>()->SetFormula(u"$V$");
    circle->AngleParam()->SetFormula(u"$A$");
  }
  TSClass_ValueAxisParams& Radial() const { return *circle->SDChartAxisCircle()->AxisParams(); }

  TSClass_SDChartCircle* circle = nullptr;
};

TEST_F(ChartFrameCircleTest, PointsOfTheObjectsOnTheUnitCircle) {
  UserRange(Radial(), 0, 100);
  TSClass_SDChartSerie* second = AddSerie(2);
  TSClass_SDChartSerie* first = AddSerie(1);
  TSClass_SDChartSerie* third = AddSerie(3);
  chart->CreateElementPictures();

  struct Point {
    double X, Y;
  };
  struct Case {
    const char* Name;
    TSClass_SDChartSerie* Serie;
    std::vector<Point> Points;
  };
  // x = -1 stands at the right edge of the drawn circle, y = 1 at its top.
  const Case cases[] = {
      {"object 2", second, {{-0.5, 0}, {0, 1}, {0.25, 0}}},
      {"object 1", first, {{-0.1, 0}, {0, 0.11}}},
      {"object 3", third, {{0, -0.8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<double> xs = Column(*c.Serie, 0), ys = Column(*c.Serie, 1);
    ASSERT_EQ(xs.size(), c.Points.size());
    for (size_t i = 0; i < xs.size(); ++i) {
      EXPECT_NEAR(xs[i], c.Points[i].X, 1e-6) << i;
      EXPECT_NEAR(ys[i], c.Points[i].Y, 1e-6) << i;
    }
  }
  // The rows' own values stay in columns 3 and 4.
  EXPECT_EQ(Column(*second, 3), (std::vector<double>{50, 100, 25}));
  EXPECT_EQ(Column(*second, 4), (std::vector<double>{0, 90, 180}));
  // The radial range spans the values of every series.
  EXPECT_DOUBLE_EQ(Radial().GesamtMin, 10);
  EXPECT_DOUBLE_EQ(Radial().GesamtMax, 100);
}

TEST_F(ChartFrameCircleTest, TheSortFieldOrdersThePointsAndAnEmptyValueGivesNone) {
  UserRange(Radial(), 0, 100);
  query->SetUserSQLText(u"SELECT N, V, A FROM PTS WHERE INVID = '$INVID$' ORDER BY N DESC");
  db->ExecuteSQL(u"INSERT INTO PTS VALUES ('" + LocationID(2) + u"', 7, NULL, 45)");
  TSClass_SDChartSerie* s = AddSerie(2);
  s->SDChartLineConnection()->SetSortField(u"N");
  chart->CreateElementPictures();
  // Rows 3, 4, 5 in the order of N; row 7 has no radius.
  EXPECT_EQ(Column(*s, 3), (std::vector<double>{50, 100, 25}));
  EXPECT_EQ(Column(*s, 5), (std::vector<double>{3, 4, 5}));
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

// ----------------------------------------------------------------------------- rose chart

// A rose takes its data types from its angle and value formulas, and its
// series load every object of the frame like any other chart's; the sectors
// are the rose's own calculation, so the chart builds no pictures from them.
TEST_F(ChartFrameObjectsTest, ARoseLoadsItsObjectsButBuildsNoPictures) {
  chart->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtRose);
  auto* rose = chart->SDChart()->RoseChart()->As<TSClass_SDChartRose>();
  ASSERT_NE(rose, nullptr);
  rose->AngleParam()->SetFormula(u"$WND:DIR$");
  rose->ValueParam()->SetFormula(u"$WND:SPD$ * $LAB:F$");
  std::vector<String> types;
  EXPECT_TRUE(chart->ChartDataTypes(types));
  EXPECT_EQ(types, (std::vector<String>{u"WND", u"LAB"}));

  rose->AngleParam()->SetFormula(u"$A$");
  rose->ValueParam()->SetFormula(u"$V$");
  TSClass_SDChartSerie* all = AddSerie(0);
  chart->CreateElementPictures();
  EXPECT_EQ(group->Fetched, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(all->Pictures()->RecordCount(), 0);
}

}  // namespace
}  // namespace stavix
