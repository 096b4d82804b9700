// The geothermal profile of a point over a SQLite project with three
// boreholes (layer versions with thermal conductivities) and a terrain
// raster written by GDAL: nearest boreholes first, farther ones only while
// an interval has room, distance classes, the log of the intervals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GKTestSupport.h"
#include "MapsTestSupport.h"
#include "VOZETestSupport.h"
#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/TS_IDList.h"
#include "core/TS_StringList.h"
#include "database/SDO_CORE_Trace.h"
#include "layouts/TS_VOZEGeothermic.h"
#include "maps/TS_VOZECalculation.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_LocationObject.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_LogLayerQueryGeothermic.h"

namespace stavix {
namespace {

// A class is the one-based position of the first limit that is not smaller than the distance.
// Limits are inclusive: 500 is still class 1 and 501 moves on to 2, while 1200 lies past 500 and
// 1000 and gets 3. Beyond the last limit the result is the number of limits plus one, here 4 for
// 2500.
TEST(VOZEProfile, DistanceClasses) {
  const std::vector<int32_t> distances = {500, 1000, 2000};
  struct Case {
    double Distance;
    int32_t Class;
  } cases[] = {{400, 1}, {500, 1}, {501, 2}, {1200, 3}, {2000, 3}, {2500, 4}};
  for (const Case& c : cases) EXPECT_EQ(VOZE_DistanceClass(distances, c.Distance), c.Class) << c.Distance;
}

// Gets the intervals from the query class itself, so the tests below fill the same structures that
// its PrepareIntervalls builds from the text. The display kind and the text have to be set before
// that call.
std::vector<std::unique_ptr<TGeothermicIntervall>> Intervals(const char16_t* text) {
  StavixPtr<TSClass_LogLayerQueryGeothermic> g = TS_Stavix::CreateRoot<TSClass_LogLayerQueryGeothermic>();
  g->SetGeothermicDisplay(TLayerQueryGeothermicDisplay::lqgtd_Intervalls);
  g->SetIntervalls(text);
  g->PrepareIntervalls();
  // A member is not moved implicitly on return, and a vector of unique_ptr cannot be copied, so
  // the move has to be written out. The caller then owns the intervals after the query has gone
  // out of scope.
  return std::move(g->CalcIntervalls);
}

// Each entry is the lower end of an interval that starts where the previous accepted one ended.
// 100 gives 0-100, 50 is not deeper than 100 and is dropped, and 200 gives 100-200.
TEST(VOZEProfile, IntervalsSkipEntriesThatAreNotDeeper) {
  const auto intervals = Intervals(u"100,50,200");
  ASSERT_EQ(intervals.size(), 2u);
  EXPECT_EQ(intervals[0]->HG, 0);
  EXPECT_EQ(intervals[0]->LG, 100);
  EXPECT_EQ(intervals[1]->HG, 100);
  EXPECT_EQ(intervals[1]->LG, 200);
}

// A layer of conductivity 0 between two with values goes to the next
// counted layer; a second borehole fills only what is still uncovered.
TEST(VOZEProfile, LayersFillTheUncoveredParts) {
  auto intervals = Intervals(u"30");
  // Depth is the lower boundary of a layer; its top is the Depth of the layer before, or 0 for the
  // first. These are 0-10, 10-20 and 20-25.
  const std::vector<TVOZELayer> first = {{10, 2.0}, {20, 0}, {25, 3.0}};
  EXPECT_EQ(VOZE_FillIntervals(intervals, first, 0), std::vector<bool>{true});
  TGeothermicIntervall& in = *intervals[0];
  // The 10 m without a value count with the 3.0 below them: 2.0 * 10 + 3.0 * (10 + 5) = 65 over 25
  // m. The sum is conductivity times thickness, so dividing it by SummeMaecht gives the weighted
  // mean.
  EXPECT_DOUBLE_EQ(in.SummeEntzug, 2.0 * 10 + 3.0 * 15);
  EXPECT_DOUBLE_EQ(in.SummeMaecht, 25);
  EXPECT_EQ(in.MinDepth, 0);
  EXPECT_EQ(in.MaxDepth, 25);
  EXPECT_FALSE(in.Complete());
  // shifted 5 m down: 5-45 overlaps the uncovered 25-30 only
  EXPECT_EQ(VOZE_FillIntervals(intervals, {{40, 1.0}}, 5), std::vector<bool>{true});
  EXPECT_DOUBLE_EQ(in.SummeMaecht, 30);
  EXPECT_DOUBLE_EQ(in.SummeEntzug, 65 + 5);
  EXPECT_TRUE(in.Complete());
  // The return value holds one flag per interval, telling whether the borehole added anything to
  // it. The interval is full by now, so even a layer that spans all of it reports false.
  EXPECT_EQ(VOZE_FillIntervals(intervals, {{40, 9.0}}, 0), std::vector<bool>{false});
}

TEST(VOZEProfile, DataFilesStayInsideTheirFolders) {
  SetVOZEDataFolders({u"/data/geo"});
  EXPECT_EQ(VOZE_ResolveDataFile(u"dgm/dgm.tif"), u"/data/geo/dgm/dgm.tif");
  EXPECT_EQ(VOZE_ResolveDataFile(u"/data/geo/shape.shp"), u"/data/geo/shape.shp");
  // The third path shares the leading text "/data/geo" with the permitted folder but lies in a
  // different one, so a plain prefix comparison would wrongly accept it.
  for (const char16_t* outside : {u"../etc/passwd", u"/etc/passwd", u"/data/geology/x.tif", u""})
    EXPECT_EQ(VOZE_ResolveDataFile(outside), u"") << ToUtf8(outside);
  // The folder list is shared by the whole process; clearing it keeps this setting out of the
  // tests that follow.
  SetVOZEDataFolders({});
}

// ---------------------------------------------------------------- over a project

class VOZEProject : public ::testing::Test {
 protected:
  // Builds the whole setting in order of dependency: classes, project database, lookup hooks,
  // table definitions, borehole rows, terrain raster, and last the parameters and the object that
  // receives the result. Single tests then change only the parameters or rows they are about.
  void SetUp() override {
    mapstest::EnsureMapClasses();
    prjtest::PrepareProjectStore();
    AddObjectsClasses();
    dir_ = std::filesystem::path(prjtest::TestFileBase("voze"));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    db = prjtest::NewProjectDatabase((dir_ / "project.db").string());
    project = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
    project->ProjectParams()->SetPrjID(u"PRJ001");
    // The project gets a plain pointer, so db has to outlive it; TearDown releases the project
    // first.
    project->ProjectDatabase = db.get();
    LocationObjectServices().FindProject = [this](const String&, const String& id) {
      return id == u"PRJ001" ? project.get() : nullptr;
    };
    // Notes each request before the ID is looked at, so the length of loaded tells how often the
    // calculation asked for a project in order to load a borehole.
    PJO_InventoryServices().VirtualProjectNeeded = [this](TPJO_Database&, const String& id) {
      loaded.push_back(ToUtf8(id));
      return id == u"PRJ001" ? project.get() : nullptr;
    };

    TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
    TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(u"BOREHOLE", u"Borehole", 0);
    auto add = [&](const char16_t* desc, const char16_t* system, int kind,
                   std::initializer_list<std::pair<const char16_t*, int>> fields) {
      vozetest::AddTable(otd, *type, desc, system, kind, fields);
    };
    add(u"BHHEAD", u"LOCHEAD", 1,
        {{u"LONGNAME", 80}, {u"XCOORD", 0}, {u"YCOORD", 0}, {u"ZCOORDB", 0}, {u"S1MAXDEPTH", 0}, {u"GISGW", 20},
         {u"GEOLPOS", 0}});
    add(u"BHVERS", u"LOCSVZN", 18, {});
    add(u"BHLAYV", u"LOCDEPTV", 19, {{u"SLQWLF", 0}});
    // The structures must be complete before the LOC tables are checked, and both steps must
    // precede the SQL below, which writes to STAVIX_LOC_BHHEAD, STAVIX_LOC_BHVERS and
    // STAVIX_LOC_BHLAYV.
    otd.CheckObjectTypeStructures();
    db->TABLES_CheckObjectTypeLOCTables(u"BOREHOLE");

    // the point (1000, 1000) at 100 m; B1 100 m, B2 400 m, B3 1500 m away
    struct Borehole {
      const char16_t* Name;
      double X, Y, Z, MaxDepth;
      std::vector<TVOZELayer> Layers;
    } boreholes[] = {{u"B1", 1100, 1000, 100, 50, {{10, 2.0}, {20, 0}, {50, 3.0}}},
                     {u"B2", 1000, 1400, 100, 50, {{50, 9.0}}},
                     {u"B3", 2500, 1000, 95, 100, {{100, 1.5}}},
                     {u"far", 5000, 5000, 100, 100, {{100, 7.0}}}};
    // "far" is about 5657 m away, outside the largest distance of 2000, so it must not turn up in
    // any result. The surface of B3 is 5 m below the point, which shifts its layers to 5-105 m in
    // the depths of the profile.
    for (const Borehole& b : boreholes) {
      const int32_t id = project->OBJECT_AddNew(u"BOREHOLE", TUnitType::tuc_metric, -1);
      const String loc = IntToStr(id);
      // OBJECT_AddNew has already made the head row, hence an UPDATE. The numbers need a decimal
      // dot, since a comma would split the value in two within the statement.
      db->ExecuteSQL(u"UPDATE STAVIX_LOC_BHHEAD SET LONGNAME = '" + String(b.Name) + u"', XCOORD = " +
                     Ext_Str::FloatToDotStrGeneral(b.X) + u", YCOORD = " + Ext_Str::FloatToDotStrGeneral(b.Y) +
                     u", ZCOORDB = " + Ext_Str::FloatToDotStrGeneral(b.Z) +
                     u", S1MAXDEPTH = " + Ext_Str::FloatToDotStrGeneral(b.MaxDepth) + u" WHERE LOCID = " + loc);
      db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_BHVERS (PRJ_ID, LOCID, RECID, INTV) VALUES ('PRJ001', " + loc +
                     u", 1, 1)");
      int rec = 0;
      for (const TVOZELayer& l : b.Layers)
        db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_BHLAYV (PRJ_ID, LOCID, RECID, INTV, DEPTH, SLQWLF) VALUES "
                       u"('PRJ001', " + loc + u", " + IntToStr(++rec) + u", 1, " +
                       Ext_Str::FloatToDotStrGeneral(l.Depth) + u", " +
                       Ext_Str::FloatToDotStrGeneral(l.Conductivity) + u")");
    }

    // a terrain model of 100 m around the point
    {
      // The enclosing block closes the stream, so the text is written out completely before
      // gdal_translate reads it. The grid runs from 850 to 1150 on both axes, which puts (1000,
      // 1000) in the middle cell.
      std::ofstream asc(dir_ / "dgm.asc");
      asc << "ncols 3\nnrows 3\nxllcorner 850\nyllcorner 850\ncellsize 100\n"
             "100 100 100\n100 100 100\n100 100 100\n";
    }
    gk::test::RunGdalTool("gdal_translate",
                          {"-q", "-of", "GTiff", (dir_ / "dgm.asc").string(), (dir_ / "dgm.tif").string()});
    SetVOZEDataFolders({FromUtf8(dir_.string())});

    params = TS_Stavix::CreateRoot<TSClass_VOZEGeothermic>();
    params->SetSearchTable(u"BHHEAD");
    params->SetSearchXField(u"XCOORD");
    params->SetSearchYField(u"YCOORD");
    params->SetSearchX(1000);
    params->SetSearchY(1000);
    for (uint32_t d : {500u, 1000u, 2000u}) params->CalculationDistances()->AddID(d);
    // 40 is not deeper than 50 and is skipped, leaving the intervals 0-50 and 50-100.
    params->SetDepthIntervals(u"50,40,100");
    params->SetDGMFile(FromUtf8((dir_ / "dgm.tif").string()));

    destination = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    destination->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", 99, otd, u"BOREHOLE", u"20240101", 0);
    // The head record that the calculation fills; the tests read it back as record 0.
    destination->TABLES_TableNeeded(u"BHHEAD")->AppendRecord();
  }
  // Both lambdas capture this fixture and the calculation hook is static, so they are cleared
  // before the members go. The project is released before the database it points to, and the
  // folder is removed last, after the database file in it is no longer in use.
  void TearDown() override {
    SetVOZEDataFolders({});
    LocationObjectServices().FindProject = nullptr;
    PJO_InventoryServices().VirtualProjectNeeded = nullptr;
    TPJO_Database::VOZE_Calculation() = nullptr;
    destination.reset();
    params.reset();
    project.reset();
    db.reset();
    std::filesystem::remove_all(dir_);
  }
  // A missing table gives the row "no table", which keeps it apart from a table that exists but
  // has no rows.
  std::vector<std::string> Rows(const char16_t* table, std::initializer_list<const char16_t*> fields) {
    const TSClass_Table* t = destination->TABLES_FindTable(table);
    if (!t) return {"no table"};
    return vozetest::TableRows(*t, fields);
  }

  std::filesystem::path dir_;
  std::unique_ptr<TPJO_Database> db;
  StavixPtr<TSClass_DatabaseProject> project;
  StavixPtr<TSClass_VOZEGeothermic> params;
  StavixPtr<TSClass_StavixObject> destination;
  std::vector<std::string> loaded;
};

TEST_F(VOZEProject, NearestBoreholesFillTheIntervalsAndFartherOnesStayUnloaded) {
  // through the project store's hook, as the layouts call it
  RegisterVOZECalculation();
  // Started after SetUp, whose INSERT statements also name STAVIX_LOC_BHLAYV and would spoil the
  // count below.
  StartSQLTrace();
  db->VOZE_CalculateGeothermic(*params, *destination);
  const std::string trace = ToUtf8(SQLTraceText());
  StopSQLTrace();
  // B2 covers only what B1 covered already: it is never loaded
  EXPECT_EQ(loaded, (std::vector<std::string>{"PRJ001", "PRJ001"}));
  size_t layerReads = 0;
  for (size_t at = trace.find("STAVIX_LOC_BHLAYV"); at != std::string::npos;
       at = trace.find("STAVIX_LOC_BHLAYV", at + 1))
    ++layerReads;
  // One read of the layer table for each borehole loaded, B1 and B3.
  EXPECT_EQ(layerReads, 2u) << trace.substr(0, 3000);
  EXPECT_EQ(Rows(u"%SEARCHRESULT", {u"LONGNAME", u"Abstand", u"Bereich von", u"Bereich bis", u"Verwendet"}),
            (std::vector<std::string>{"B1|100|0|50|1", "B3|1500|5|105|1"}));
  // B1 fills 0-50 with (2.0 * 10 + 3.0 * 40) / 50 = 2.8, its 10 m of value 0 counting with the
  // layer below. B3 then covers 50-100 with 1.5. The last column is the distance class: 100 m is
  // class 1, 1500 m is class 3.
  EXPECT_EQ(Rows(u"%GEOTHERMICLOG", {u"DEPTH", u"WLF", u"OBJCOUNT", u"MINDEPTH", u"MAXDEPTH", u"DISTANCE"}),
            (std::vector<std::string>{"50|2.8|1|0|50|1", "100|1.5|1|50|100|3"}));
  EXPECT_EQ(destination->GENDATA_GetFieldContent(u"LONGNAME"), u"VOZE Geothermieportal");
  EXPECT_EQ(destination->GENDATA_GetElevation(), 100);
  EXPECT_EQ(destination->GENDATA_GetX(), 1000);
  EXPECT_EQ(Ext_Str::Trim(destination->GENDATA_Table()->GetRecord(0)->GetValue(u"GEOTHCALC")), u"1");
}

// At x = 90000 no borehole lies within 2000 m. Both result tables are still created, though empty,
// the elevation reads -1, and GEOTHCALC is not set to 1.
TEST_F(VOZEProject, WithoutTerrainModelOrBoreholesNothingIsLogged) {
  params->SetDGMFile(String());
  params->SetSearchX(90000);
  VOZE_CalculateGeothermic(*db, *params, *destination);
  EXPECT_TRUE(loaded.empty());
  EXPECT_EQ(destination->GENDATA_GetElevation(), -1);
  EXPECT_EQ(Rows(u"%SEARCHRESULT", {u"LONGNAME"}), std::vector<std::string>{});
  EXPECT_EQ(Rows(u"%GEOTHERMICLOG", {u"DEPTH"}), std::vector<std::string>{});
  EXPECT_EQ(Ext_Str::Trim(destination->GENDATA_Table()->GetRecord(0)->GetValue(u"GEOTHCALC")), u"");
}

// The raster would give 100, so the 95 written to B1 shows which source supplied the height.
TEST_F(VOZEProject, ATerrainModelOutsideTheDataFoldersGivesTheNearestBoreholesHeight) {
  SetVOZEDataFolders({FromUtf8((dir_ / "other").string())});
  params->SetSearchX(1190);  // B1 at 90 m: 95 m up
  db->ExecuteSQL(u"UPDATE STAVIX_LOC_BHHEAD SET ZCOORDB = 95 WHERE LONGNAME = 'B1'");
  VOZE_CalculateGeothermic(*db, *params, *destination);
  EXPECT_EQ(destination->GENDATA_GetElevation(), 95);
}

// Table and field names become part of the SQL text, where they cannot be passed as bound values,
// so a name with a space, semicolon or parenthesis has to raise an error before any borehole is
// loaded.
TEST_F(VOZEProject, NamesOfTablesAndFieldsAreChecked) {
  for (const char16_t* bad : {u"BHHEAD;DROP TABLE X", u"BH HEAD"}) {
    params->SetSearchTable(bad);
    EXPECT_THROW(VOZE_CalculateGeothermic(*db, *params, *destination), EStavixError) << ToUtf8(bad);
  }
  // A valid table name again, so that the next error can only come from the field name.
  params->SetSearchTable(u"BHHEAD");
  params->SetSearchXField(u"XCOORD) OR (1=1");
  EXPECT_THROW(VOZE_CalculateGeothermic(*db, *params, *destination), EStavixError);
  EXPECT_TRUE(loaded.empty());
}

}  // namespace
}  // namespace stavix
