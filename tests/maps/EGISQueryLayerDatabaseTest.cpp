// Query layers over a SQLite project: the object query of the layer runs
// over the map's database, each location becomes a point at its register
// coordinates converted from the register's EPSG code into the map's, in
// complete loading and in thread loading (the query on the owner thread,
// the features on a worker, the notification on the owner thread).
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "MapsTestSupport.h"
#include "TreeViewTestSupport.h"
#include "FrameTestSupport.h"
#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "core/OwnerThreadExecutor.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISBehaviours.h"
#include "maps/TS_EGISGeometry.h"
#include "maps/TS_EGISLayerListMap.h"
#include "maps/TS_EGISLayers.h"
#include "maps/TS_SectionTIN.h"
#include "maps/TS_Section.h"
#include "maps/TS_SectionObjects.h"
#include "core/TS_IDList.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQResult.h"
#include "maps/TS_EGISMapLayout.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGISQueryLayer.h"
#include "maps/TS_EGIS_Map.h"
#include "maps/GK_MapView.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "graphics/GfxCairo.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SLLink.h"
#include "projectstore/ADC_OBJ.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "model/TS_FieldDefs.h"
#include "core/TS_StringList.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_LocReg.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQTables.h"
#include "queries/TS_SQTemplate.h"
#include "core/StavixStream.h"
#include "database/SDO_CORE.h"
#include "queries/TS_SQVisuals.h"
#include "queries/TS_SQWhere.h"
#include "service/TS_StavixConfig.h"

using namespace stavix;

namespace {


// Holds one borehole of the fixture: the coordinate and EPSG texts go into the register entry as
// they stand, while Lon and Lat are the expected result that the tests compare the loaded features
// with.
struct Location {
  int32_t Id;
  const char16_t *Name, *X, *Y, *EPSG;
  double Lon, Lat;  // gdaltransform -s_srs EPSG:<code> -t_srs EPSG:4326 -output_xy
};
// The two rows use different source systems, so a layer that applied a single conversion to its
// whole result would fail for one of them. L2 lies at easting 500000, the central meridian of
// EPSG:25832, which is why its longitude is exactly 9.
const Location kLocations[] = {
    {1, u"L1", u"3500120", u"5800240", u"31467", 9.00069693458873, 52.3355497295268},
    {2, u"L2", u"500000", u"5700000", u"25832", 9, 51.4511822067798},
};

// The register entry of a borehole of project DEMO01, without coordinates.
TPJO_LocRegObjectData BoreholeEntry(int32_t id, const String& name) {
  // Coordinates and EPSG code stay unset here, so a caller that needs a point on the map has to
  // fill XCoord, YCoord and EPSG before the insert. The section test inserts the entry without
  // them on purpose.
  TPJO_LocRegObjectData reg;
  reg.ProjectID = u"DEMO01";
  reg.LocationID = id;
  reg.ObjectType = u"BOREHOLE";
  // The id is put together from project, four-digit location number and a fixed ending: location 2
  // gives DEMO01 + 0002 + BOH000 = DEMO010002BOH000. The tests look objects up by this text, so a
  // change here has to be repeated in their literals.
  reg.InvID = u"DEMO01" + Ext_Str::IntToStrZeroPad(id, 4) + u"BOH000";
  reg.ShortName = name;
  return reg;
}

// Fixture that gives each test a demo registry with two boreholes and a map with one query layer
// over the register table. The tests change the layer, its query or the map settings and then
// build; the shared helper checks the features.
class EGISQueryLayerDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    mapstest::EnsureMapClasses();
    prjtest::PrepareProjectStore();
    AddObjectManagerClasses();
    // The system structures are reached through a global accessor, so they are created only when
    // none exist yet.
    if (!SystemStructures()) CreateSystemStructures();
    const frametest::TDemoRegistry r = frametest::OpenDemoRegistry("gisquery");
    folder_ = r.Folder;
    registry_ = r.Registry;
    db_ = r.Db;
    TSClass_DatabaseProject* project = r.Project;
    project_ = project;
    for (const Location& l : kLocations) {
      TPJO_LocRegObjectData reg = BoreholeEntry(l.Id, l.Name);
      reg.XCoord = l.X;
      reg.YCoord = l.Y;
      reg.EPSG = l.EPSG;
      project->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, reg);
    }
    // The map is the root that the fixture owns. The layer added below belongs to the map's
    // collection, so layer_ is a plain pointer that becomes invalid as soon as map_ is reset.
    map_ = TS_Stavix::CreateRoot<TSClass_EGIS_LayerListMap>();
    map_->Database = db_;
    // This is the target system of the conversion; the expected Lon and Lat values hold for 4326
    // only. Tests that want unconverted coordinates set the code to 0 before building.
    map_->MapSettings()->SetEPSGCode(4326);
    map_->MapSettings()->SetUseMasterEPSG(true);
    // The collection creates an object of the class whose class info is passed and returns it as a
    // more general type, so the cast is valid only while both name the same class.
    layer_ = static_cast<TSClass_EGIS_LayerQuery*>(
        map_->MapLayers()->AddClassToCollection(TSClass_EGIS_LayerQuery::StaticClassInfo()));
    layer_->SetDefaults();
    layer_->SetDisplayName(u"Boreholes");
    // Six characters are a complete project id, which limits the query to the project that holds
    // the inserted entries.
    layer_->SetTemplateObjID(u"DEMO01");
    TSClass_SQQuery* query = layer_->SQQuery();
    query->SetQueryName(u"Locations");
    query->SetQueryResultType(TSQ_QueryResultType::sqqrt_loc);
    TSClass_SQSingleQuery* single = query->Queries()->UnionQueries()->AddQuery();
    single->SetQueryType(TSQ_SingleQueryType::sqsqt_DefaultJoin);
    single->Tables()->AddTable(u"LOCREG");
    // The short name is how the helper tells the features apart, so a test that replaces the
    // result fields and still uses the helper has to keep this column.
    single->ResultFields()->AddResultField(u"LOCREG.SHORTNAME");
    single->ResultFields()->AddResultField(u"LOCREG.EPSG");
  }

  void TearDown() override {
    // The map goes first because it still holds a pointer to the database that the next call
    // closes. This also ends the life of layer_.
    map_.reset();
    frametest::CloseDemoRegistry({folder_, registry_, db_, nullptr});
  }

  // Shared check for complete, thread and group loading. Its ASSERT lines leave just this helper
  // and not the calling test, so lines after the call still run when one fails.
  void ExpectLocationsAtTheirMapPoints() {
    EXPECT_TRUE(layer_->ErrorStack().empty()) << ToUtf8(layer_->ErrorText());
    const gk::GkVectorLayer* kit = layer_->TatukVectorLayer();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->CS().EPSG(), 4326);
    ASSERT_EQ(kit->ShapeCount(), 2u);
    // The result column may arrive with or without its table prefix, so both spellings are tried.
    // A negative index means that the field is missing, which the next line rejects before the
    // index is cast to size_t.
    const int32_t name = kit->FindField(u"SHORTNAME") >= 0 ? kit->FindField(u"SHORTNAME") : kit->FindField(u"LOCREG.SHORTNAME");
    ASSERT_GE(name, 0);
    for (const Location& l : kLocations) {
      SCOPED_TRACE(ToUtf8(l.Name));
      // Features are matched by name, so the comparison of coordinates does not depend on the
      // order in which the query returned the records.
      const gk::GkShape* found = nullptr;
      for (const auto& s : kit->Shapes())
        if (s->GetFieldByIndex(size_t(name)).AsString() == l.Name) found = s.get();
      ASSERT_NE(found, nullptr);
      // X is the longitude and Y the latitude; swapped axes would show at once, as L1 would have
      // 52.3 instead of 9.0. The tolerance of 1e-6 degrees is about a tenth of a metre on the
      // ground.
      EXPECT_NEAR(found->Parts()[0][0].X, l.Lon, 1e-6);
      EXPECT_NEAR(found->Parts()[0][0].Y, l.Lat, 1e-6);
    }
    EXPECT_EQ(layer_->INVIDIndex().Count(), 2u);
    // The index returns a zero-based feature position, so 1 means the second feature. Unlike the
    // name lookup above, this line does depend on location 1 being loaded before location 2.
    EXPECT_EQ(layer_->INVIDIndex().Find(u"DEMO010002BOH000"), 1);
  }

  std::string folder_;
  TSClass_Databases* registry_ = nullptr;
  TPJO_Database* db_ = nullptr;
  TSClass_DatabaseProject* project_ = nullptr;
  StavixPtr<TSClass_EGIS_LayerListMap> map_;
  TSClass_EGIS_LayerQuery* layer_ = nullptr;
};

TEST_F(EGISQueryLayerDatabase, CompleteLoadingConvertsEachLocationFromItsOwnSystem) {
  int loaded = 0;
  // The callback refers to a local variable while the layer lives on until TearDown, so no load
  // may still be pending when the test body ends. The same holds for the callbacks of the other
  // tests.
  layer_->FOnLayerLoaded = [&loaded](TSClass_EGIS_LayerElementar*) { ++loaded; };
  auto link = TS_Stavix::CreateRoot<TSClass_EGIS_MapObjectLink>();
  layer_->PORTAL_MapObjectLink = link.get();
  // Complete loading does all its work inside this call, so the counter and the features can be
  // checked straight afterwards without running an executor.
  layer_->BuildLayer(UseCompleteLoading);
  EXPECT_EQ(loaded, 1);
  ExpectLocationsAtTheirMapPoints();
  EXPECT_EQ(map_->Viewer.size(), 1u);
  // a new layer without a configuration of its own gets the default look
  EXPECT_NE(layer_->TatukLayer()->SaveParamsToText().find(u"Marker.Size=-8"), String::npos)
      << ToUtf8(layer_->TatukLayer()->SaveParamsToText());
  // the map-object link receives the result's structure; the features carry the portal fields
  ASSERT_NE(link->SourceLayerTabStruct(), nullptr);
  const TSClass_FieldDefs* handed = link->SourceLayerTabStruct()->FieldDefs();
  EXPECT_TRUE(handed->HasField(u"LOCREG.SHORTNAME") || handed->HasField(u"SHORTNAME"));
  // With n result fields at positions 0 to n-1, the three portal fields take n to n+2 and the web
  // action is the last of them. Five result fields would put it at 7, and 7 - 2 = 5 is the field
  // count again.
  EXPECT_EQ(handed->Count(), layer_->TatukVectorLayer()->FindField(kEGISWebActionField) - 2)
      << "the layer has the result's fields and the three portal fields";
  EXPECT_TRUE(layer_->TatukVectorLayer()->HasField(kEGISWebActionField));
  // The link is a local object that is destroyed at the end of the test, before the fixture
  // releases the layer, so the layer's pointer to it is cleared here.
  layer_->PORTAL_MapObjectLink = nullptr;
}

TEST_F(EGISQueryLayerDatabase, ThreadLoadingReadsOnTheOwnerThreadAndReportsThere) {
  TOwnerThreadExecutor owner;
  layer_->OwnerThread = &owner;
  // Thread loading needs a database that allows several requests at once. Without this flag the
  // build below would run completely inside the call and Loading() would already be false.
  db_->DatabaseDefs().FUseMultiRequest = true;
  std::atomic<bool> loaded{false};
  std::thread::id reportedOn;
  layer_->FOnLayerLoaded = [&](TSClass_EGIS_LayerElementar*) {
    // The thread id is stored before the atomic flag is set, so whoever sees the flag as true also
    // sees the finished id.
    reportedOn = std::this_thread::get_id();
    loaded = true;
  };
  layer_->BuildLayer(UseThreadLoading);
  // The end of the load is reported through the owner thread, and this thread has not run the
  // executor yet. The layer therefore still counts as loading, however fast the worker is.
  EXPECT_TRUE(layer_->Loading());
  // The executor carries out the work queued for this thread until the condition holds. Waiting in
  // any other way would block the worker, whose query has to run here.
  owner.RunUntil([&] { return loaded.load(); });
  EXPECT_FALSE(layer_->Loading());
  EXPECT_EQ(reportedOn, std::this_thread::get_id());
  ExpectLocationsAtTheirMapPoints();

  // a build while a load runs lets that load finish and report first
  int reports = 0;
  layer_->FOnLayerLoaded = [&](TSClass_EGIS_LayerElementar*) { ++reports; };
  layer_->BuildLayer(UseThreadLoading);
  // The second call has to finish the first load before it starts its own, which is why one report
  // is already there before the executor is run again. The second report arrives during RunUntil,
  // giving two in total.
  layer_->BuildLayer(UseThreadLoading);
  EXPECT_EQ(reports, 1);
  owner.RunUntil([&] { return reports == 2; });
  ExpectLocationsAtTheirMapPoints();
}

// A database that does not allow several requests at once loads completely
// even when thread loading is asked for.
TEST_F(EGISQueryLayerDatabase, WithoutMultipleRequestsAThreadLoadRunsComplete) {
  TOwnerThreadExecutor owner;
  // An owner thread is set although the load will not use it, so the database's missing permission
  // for several requests is what makes this build run complete.
  layer_->OwnerThread = &owner;
  int loaded = 0;
  layer_->FOnLayerLoaded = [&loaded](TSClass_EGIS_LayerElementar*) { ++loaded; };
  layer_->BuildLayer(UseThreadLoading);
  EXPECT_FALSE(layer_->Loading());
  EXPECT_EQ(loaded, 1);
  ExpectLocationsAtTheirMapPoints();
}

// A failing thread load still reports on the owner thread, with the load
// error and without kit layer (the layer was not read from a stored map).
TEST_F(EGISQueryLayerDatabase, AFailedThreadLoadStillReports) {
  TOwnerThreadExecutor owner;
  layer_->OwnerThread = &owner;
  db_->DatabaseDefs().FUseMultiRequest = true;
  TSClass_SQSingleQuery* single = layer_->SQQuery()->Queries()->UnionQueries()->Query(0);
  // The table named here does not exist, so the query fails when it is executed during the load
  // and not while the layer is being prepared.
  single->ResultFields()->AddResultField(u"NOTABLE.NOFIELD");
  std::atomic<bool> loaded{false};
  layer_->FOnLayerLoaded = [&](TSClass_EGIS_LayerElementar*) { loaded = true; };
  layer_->BuildLayer(UseThreadLoading);
  owner.RunUntil([&] { return loaded.load(); });
  // In thread loading the whole description arrives as a single entry: the layer's line, an empty
  // line, then the cause. A complete build that fails puts the layer's line and the cause in
  // separate entries, as the open-parameter test shows.
  ASSERT_EQ(layer_->ErrorStack().size(), 1u);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the text begins with this head. The cause after it is left open, since its wording comes
  // from the database.
  EXPECT_EQ(layer_->ErrorStack()[0].rfind(GetMessageFmt(4876, {String(u"Boreholes")}) + u"\r\n\r\n", 0), 0u)
      << ToUtf8(layer_->ErrorText());
  EXPECT_EQ(layer_->TatukLayer(), nullptr);
}

// An open parameter without anyone to ask stops the build with 2511; the
// refresh check answers the same.
TEST_F(EGISQueryLayerDatabase, AnOpenParameterStopsTheBuild) {
  EXPECT_TRUE(layer_->BeforeRefresh()) << "a query without parameters may always refresh";
  EXPECT_TRUE(layer_->QueryAllowsVisibleDataOnly());
  TSClass_SQSingleQuery* single = layer_->SQQuery()->Queries()->UnionQueries()->Query(0);
  // The ":?" in the condition stands for a value that must be asked for. No one can answer here,
  // so the parameter stays open for both the build and the refresh check.
  single->Where()->AddOr()->AddAnd(u"LOCREG.SHORTNAME", u"= :?", true);
  int loaded = 0;
  layer_->FOnLayerLoaded = [&loaded](TSClass_EGIS_LayerElementar*) { ++loaded; };
  layer_->BuildLayer(UseCompleteLoading);
  // A build that stops early still notifies once, so a caller that waits for the notification does
  // not hang on an error.
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(layer_->ErrorStack(),
            (std::vector<String>{GetMessageFmt(4876, {String(u"Boreholes")}), GetMessage(2511)}));
  EXPECT_EQ(layer_->TatukLayer(), nullptr);
  EXPECT_FALSE(layer_->BeforeRefresh());
  EXPECT_FALSE(layer_->SQQuery()->GetNewParams) << "the flag is set only for the check";
  // The same query allowed loading of visible data only before the condition was added; the open
  // parameter alone turns the answer round.
  EXPECT_FALSE(layer_->QueryAllowsVisibleDataOnly());
}

// The later steps of a sequence rule records out: their features stay, with
// "%EGIS_SELECTION" 0, and cannot be selected.
TEST_F(EGISQueryLayerDatabase, ASequenceMarksTheRecordsItsLaterStepsRuledOut) {
  TSClass_SQQueries* queries = layer_->SQQuery()->Queries();
  queries->SetExecuteSequence(true);
  // The empty text means a step without a condition. The first step finds L1 and L2 and the second
  // only L1, so L2 is the record that the sequence rules out.
  for (const char16_t* condition : {u"", u"= 'L1'"}) {
    TSClass_SQSingleQuery* step = queries->SequenceQueries()->AddQuery();
    step->SetQueryType(TSQ_SingleQueryType::sqsqt_DefaultJoin);
    step->Tables()->AddTable(u"LOCREG");
    step->ResultFields()->AddResultField(u"LOCREG.SHORTNAME");
    step->ResultFields()->AddResultField(u"LOCREG.EPSG");
    if (*condition) step->Where()->AddOr()->AddAnd(u"LOCREG.SHORTNAME", condition, true);
  }
  EXPECT_TRUE(layer_->IsSequenceQuery());
  // Loading by visible extent is refused for a sequence, although this query has no open
  // parameter.
  EXPECT_FALSE(layer_->QueryAllowsVisibleDataOnly());
  layer_->BuildLayer(UseCompleteLoading);
  EXPECT_TRUE(layer_->ErrorStack().empty()) << ToUtf8(layer_->ErrorText());
  gk::GkVectorLayer* kit = layer_->TatukVectorLayer();
  ASSERT_NE(kit, nullptr);
  ASSERT_EQ(kit->ShapeCount(), 2u);
  const int32_t name = kit->FindField(u"SHORTNAME") >= 0 ? kit->FindField(u"SHORTNAME") : kit->FindField(u"LOCREG.SHORTNAME");
  ASSERT_GE(name, 0);
  for (const auto& shape : kit->Shapes()) {
    const String n = shape->GetFieldByIndex(size_t(name)).AsString();
    SCOPED_TRACE(ToUtf8(n));
    EXPECT_EQ(shape->GetField(kEGISSelectionField).AsString(), n == u"L1" ? u"1" : u"0");
    // The selection is set on the shape first, as a click would do, and then reported to the
    // layer. The layer takes it back on a ruled-out shape, so L2 ends unselected and its id does
    // not reach the selected ids.
    shape->SetSelected(true);
    layer_->ShapeSelectionChanged(shape.get());
    EXPECT_EQ(shape->Selected(), n == u"L1");
  }
  EXPECT_EQ(layer_->SelectedObjectIDs(), (std::vector<String>{u"DEMO010001BOH000"}));
}

// A group shows its result objects at their register points; a group
// without result objects gives an empty layer and no error.
TEST_F(EGISQueryLayerDatabase, AGroupShowsItsResultObjects) {
  TSClass_SQQuery* query = layer_->SQQuery();
  query->SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_group);
  layer_->BuildLayer(UseCompleteLoading);
  EXPECT_TRUE(layer_->ErrorStack().empty()) << ToUtf8(layer_->ErrorText());
  // An empty group still makes a kit layer with no shapes, which sets it apart from a failed
  // build, where the kit layer is null.
  ASSERT_NE(layer_->TatukVectorLayer(), nullptr);
  EXPECT_EQ(layer_->TatukVectorLayer()->ShapeCount(), 0u);

  query->MakeResultFromObjectIDs(*db_, {u"DEMO010001BOH000", u"DEMO010002BOH000"});
  // The execute type is set again after the result has been filled, so the build runs as a group
  // whatever type the call above leaves behind.
  query->SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_group);
  layer_->BuildLayer(UseCompleteLoading);
  ExpectLocationsAtTheirMapPoints();
}

// A location-type query reads the GIS class data of its object type: the
// class-data table is joined to its one table and its geometry column read.
TEST_F(EGISQueryLayerDatabase, AClassDataTableIsJoinedForLocationTypeQueries) {
  TSClass_ObjectTypeDefinitions* otd = db_->DatabaseOTD();
  ASSERT_NE(otd, nullptr);
  auto* borehole = static_cast<TSClass_ObjectType*>(
      otd->ObjectTypes()->AddClassToCollection(TSClass_ObjectType::StaticClassInfo()));
  borehole->SetDescriptor(u"GISBORE");
  auto* s = static_cast<TSClass_TableStructure*>(
      otd->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  s->Description()->SetTab_Desc(u"BHGIS");
  s->Description()->SetTab_Type(34);
  // The object type is tied to its table structure by this name alone, so it has to equal the
  // description set on the structure above.
  borehole->TableNames()->AddString(u"BHGIS");

  TSClass_SQQuery* query = layer_->SQQuery();
  EXPECT_FALSE(EGIS_AddClassDataJoin(*query, *db_)) << "without an object descriptor";
  TSClass_SQSingleQuery* single = query->Queries()->UnionQueries()->Query(0);
  // The join works on the query's one table, so the fixture's register table is renamed to a
  // location table here. The expected join text below is built on this name.
  single->Tables()->Table(0)->SetTableName(u"LOC_BHHEAD");
  EXPECT_EQ(layer_->GetBlobTableName(), u"");
  query->ObjectDescriptor = borehole->Descriptor();
  ASSERT_TRUE(EGIS_AddClassDataJoin(*query, *db_));
  // The expected name is asked from the database, so the comparisons hold with whatever owner
  // prefix it uses.
  const String cls = Ext_Str::Trim(db_->SDO_GetOwnerPrefixTabName(u"LOC_BHGIS"));
  EXPECT_TRUE(single->Tables()->HasTable(cls));
  // Both the location number and the project id take part in the join, because a location number
  // identifies a borehole only together with its project.
  EXPECT_EQ(single->TemplateDef()->Join()->JoinText(),
            u"LOC_BHHEAD INNER JOIN " + cls + u" ON (LOC_BHHEAD.LOCID = " + cls + u".LOCID) AND (LOC_BHHEAD.PRJ_ID = " +
                cls + u".PRJ_ID)");
  const TSClass_SQResultFields* fields = single->ResultFields();
  // The geometry column is appended behind the existing result fields, so it is found at Count() -
  // 1 and the positions of the earlier fields do not move.
  EXPECT_EQ(fields->ResultField(fields->Count() - 1)->FieldName(), cls + u".EGISCLSDAT");
  EXPECT_EQ(layer_->GetBlobTableName(), cls);
  EXPECT_FALSE(EGIS_AddClassDataJoin(*query, *db_)) << "the query has two tables now";
  // The two definitions were added to the database's own collections, so they are taken out after
  // the last check that uses them. Both pointers are invalid from here on.
  otd->TableStructures()->FreeCollectionItem(s);
  otd->ObjectTypes()->FreeCollectionItem(borehole);
}

// A location-type query over a template reads each location's stored
// geometry from its class-data table: the features are the geometries'
// polygons; the stored query keeps its one table.
TEST_F(EGISQueryLayerDatabase, StoredGeometriesBecomeTheFeaturesOfALocationTypeQuery) {
  TSClass_ObjectTypeDefinitions* otd = db_->DatabaseOTD();
  auto* type = static_cast<TSClass_ObjectType*>(
      otd->ObjectTypes()->AddClassToCollection(TSClass_ObjectType::StaticClassInfo()));
  type->SetDescriptor(u"GISBORE");
  auto* s = static_cast<TSClass_TableStructure*>(
      otd->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  s->Description()->SetTab_Desc(u"BHGIS");
  s->Description()->SetTab_Type(34);
  type->TableNames()->AddString(u"BHGIS");
  const String reg = Ext_Str::Trim(db_->SDO_GetOwnerPrefixTabName(u"LOC_LOCREG"));
  const String cls = Ext_Str::Trim(db_->SDO_GetOwnerPrefixTabName(u"LOC_BHGIS"));
  {
    TSDO_DF_ExecuteCommandSet set;
    // PRJ_ID and LOCID are the columns that the class-data join compares. The inserts below leave
    // the geometry column empty; it is filled afterwards because binary data goes through a
    // separate call.
    set.Add(u"CREATE TABLE " + cls + u" (PRJ_ID VARCHAR(6), LOCID INTEGER, EGISCLSDAT BLOB)");
    for (const Location& l : kLocations)
      set.Add(u"INSERT INTO " + cls + u" (PRJ_ID, LOCID) VALUES ('DEMO01', " + IntToStr(l.Id) + u")");
    db_->SDO_ExecuteCommandSet(set);
  }
  for (const Location& l : kLocations) {
    auto g = TS_Stavix::CreateRoot<TSClass_EGIS_Geometry>();
    // The shapes are kept apart by location: x starts at 3500100 for location 1 and at 3500200 for
    // location 2.
    const double x0 = 3500000 + 100.0 * l.Id;
    // The last point repeats the first and closes the triangle, so the loaded feature is a polygon
    // with four points and not three.
    for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 0.0}})
      g->WorldPoints3D()->AddPoint(x0 + dx, 5800000 + dy, 0);
    TMemoryStream blob;
    g->SaveStavixClassToStream(blob);
    // Saving leaves the stream positioned at its end, so it is set back to the start before it is
    // handed over for reading.
    blob.SetPosition(0);
    // The location number alone picks the row, which is enough because the table holds one project
    // and one row per location.
    db_->SDO_PutBlobData(cls, u"EGISCLSDAT", u"LOCID = " + IntToStr(l.Id), TSDO_FieldType::ftBlob, blob);
  }
  TSClass_SQQuery* query = layer_->SQQuery();
  query->SetQueryType(TSQ_QueryType::sqsqt_LocTypes);
  query->ObjectDescriptor = u"GISBORE";
  TSClass_SQSingleQuery* single = query->Queries()->UnionQueries()->Query(0);
  single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserTemplate);
  single->Tables()->Table(0)->SetTableName(reg);
  // The fields from SetUp name the table LOCREG, which this query no longer has after the
  // renaming, so they are dropped before the prefixed one is added.
  single->ResultFields()->FreeAll();
  single->ResultFields()->AddResultField(reg + u".SHORTNAME");
  // The join names just the register table. The class-data table has to be added by the layer
  // during the build, and this is the behaviour under test.
  single->TemplateDef()->Join()->SetJoinText(reg);
  single->SetDefaultTemplateFieldsToTable(reg, TWhatFields::templateFields_Dest);
  single->SetDefaultTemplateFieldsToTable(reg, TWhatFields::templateFields_Where);
  // no coordinates are needed when the geometries are read
  single->TemplateDef()->DestFields()->SetField(4, u"");
  single->TemplateDef()->DestFields()->SetField(5, u"");
  map_->MapSettings()->SetEPSGCode(0);
  // a template query belongs to an object: the project is its first six characters
  layer_->SetTemplateObjID(u"DEMO010001BOH000");
  // The second build shows that the first left nothing behind: had the class-data table stayed in
  // the stored query, the join would be refused for a query with two tables and the geometries
  // would be missing.
  for (int build = 0; build < 2; ++build) {
    SCOPED_TRACE(build);
    layer_->BuildLayer(UseCompleteLoading);
    EXPECT_TRUE(layer_->ErrorStack().empty()) << ToUtf8(layer_->ErrorText());
    EXPECT_TRUE(layer_->ContainsClassBlob());
    EXPECT_TRUE(layer_->LayerBasic()->DigitizePossible());
    const gk::GkVectorLayer* kit = layer_->TatukVectorLayer();
    ASSERT_NE(kit, nullptr);
    ASSERT_EQ(kit->ShapeCount(), 2u);
    for (const auto& shape : kit->Shapes()) {
      EXPECT_EQ(shape->Kind(), gk::GkShapeKind::Polygon);
      EXPECT_EQ(shape->PointCount(), 4u);
    }
    EXPECT_EQ(layer_->INVIDIndex().Count(), 2u);
    EXPECT_EQ(single->Tables()->Count(), 1) << "the stored query is not changed";
  }
  // a layer that takes digitized objects shows its digitizing object below
  // the query's configuration and layouts
  layer_->LayerBasic()->SetUseForDigitize(true);
  const std::vector<TS_Stavix*> shown = treetest::ShownBelow(*layer_);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2], static_cast<TS_Stavix*>(layer_->LayerBasic()->DigitizeObject()));
  otd->TableStructures()->FreeCollectionItem(s);
  otd->ObjectTypes()->FreeCollectionItem(type);
}

TEST_F(EGISQueryLayerDatabase, WithoutAMapSystemNothingIsConverted) {
  map_->MapSettings()->SetEPSGCode(0);
  layer_->BuildLayer(UseCompleteLoading);
  const gk::GkVectorLayer* kit = layer_->TatukVectorLayer();
  ASSERT_NE(kit, nullptr) << ToUtf8(layer_->ErrorText());
  ASSERT_EQ(kit->ShapeCount(), 2u);
  // The value is compared exactly because no arithmetic touches it: the register text 3500120 is a
  // whole number that a double holds without rounding.
  EXPECT_EQ(kit->Shapes()[0]->Parts()[0][0].X, 3500120);
  // The two records have different codes, 31467 and 25832, so there is no common system that the
  // layer could take over from them either.
  EXPECT_TRUE(kit->CS().IsUnknown());
}

}  // namespace

namespace {

// A map document with the query layer, shown by a map layout whose object
// link is connected to the layer: the prepared map gives each loaded
// borehole its portal link at its map point.
TEST_F(EGISQueryLayerDatabase, APreparedMapGivesTheBoreholesOfItsQueryLayerTheirPortalLinks) {
  // A third borehole close to L1 is added so that links of neighbouring points in the same system
  // must also be told apart.
  TPJO_LocRegObjectData reg = BoreholeEntry(3, u"L3");
  reg.XCoord = u"3500500";
  reg.YCoord = u"5800500";
  reg.EPSG = u"31467";
  project_->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, reg);
  struct Expected {
    const char16_t* Name;
    double Lon, Lat;  // gdaltransform -s_srs EPSG:<code> -t_srs EPSG:4326 -output_xy
  } expected[] = {{kLocations[0].Name, kLocations[0].Lon, kLocations[0].Lat},
                  {kLocations[1].Name, kLocations[1].Lon, kLocations[1].Lat},
                  {u"L3", 9.00627217738353, 52.337886097633}};

  auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  map->GetMapSettings()->SetEPSGCode(4326);
  map->GetMapSettings()->SetUseMasterEPSG(true);
  auto* layer = static_cast<TSClass_EGIS_LayerQuery*>(
      map->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerQuery::StaticClassInfo()));
  layer->SetDefaults();
  // The layer of this map takes over the fixture's query settings, while the fixture's own map and
  // layer are not built in this test.
  layer->SQQuery()->AssignClass(layer_->SQQuery());
  layer->SetTemplateObjID(u"DEMO01");
  layer->SetDisplayName(u"Boreholes");
  layer->LayerBasic()->SetActive(true);

  auto layout = TS_Stavix::CreateRoot<TSClass_EGIS_MapLayout>();
  auto* link = static_cast<TSClass_EGIS_MapObjectLink*>(
      layout->MapObjectLinks()->AddClassToCollection(TSClass_EGIS_MapObjectLink::StaticClassInfo()));
  // The connection name is in capitals while the layer's display name is "Boreholes", so the link
  // is found without regard to case.
  link->SetConnectionLayer(u"BOREHOLES");
  TSClass_SLConditionLink* always = link->SLConditionLinks()->AddConditionLink();
  // A link without a condition applies to every borehole, so the number of links has to equal the
  // number of features.
  always->SetConditionLinkType(tcl_withoutcondition);
  always->SLLink()->SetLinkType(slinkt_GetPortalPage);
  always->SLLink()->LinkGetPortalPage()->SetLayoutName(u"Borehole");
  TADCObject doc;
  doc.ADC_DB = db_;
  TADC_EGISMapInfo* info = doc.EGIS_CreateMapInfo(layout.get());
  info->RoundMapLimits = false;

  // Preparing loads the layers from the document's database and connects the layout's links to
  // them, so it has to come before the drawing call that collects the portal links.
  map->PrepareDrawStavixClass(&doc);
  EXPECT_FALSE(map->ContainsErrorLayer()) << ToUtf8(map->GetMapLoadErrorsText());
  EXPECT_EQ(map->PORTAL_MapObjectLink(layer), link) << "the layer holds the link the layout connected";
  gfx::CairoRasterDC page(200, 200, 96);
  TRect target{0, 0, 200, 200};
  EXPECT_TRUE(map->DrawStavixClass(page, 96, target, target, info));

  const auto& links = layout->MapRuntimeInformation()->FSimpleLinks;
  ASSERT_EQ(links.size(), 3u);
  for (const Expected& e : expected) {
    SCOPED_TRACE(ToUtf8(e.Name));
    // Matches are counted instead of stopping at the first one, so a borehole that received its
    // link twice would fail as well as one without a link.
    int found = 0;
    for (const auto& l : links)
      if (std::fabs(l->x - e.Lon) < 1e-6 && std::fabs(l->y - e.Lat) < 1e-6) {
        ++found;
        EXPECT_EQ(l->WebAction, u"/getportalpage?");
        EXPECT_NE(l->URL.find(u"LAYOUT=Borehole"), String::npos) << ToUtf8(l->URL);
      }
    EXPECT_EQ(found, 1);
  }
}

}  // namespace

namespace {

// The map hands its owner thread to its query and document layers: a thread
// load of the map reads on the owner thread and finishes there.
TEST_F(EGISQueryLayerDatabase, AMapHandsItsOwnerThreadToItsLayers) {
  TOwnerThreadExecutor owner;
  db_->DatabaseDefs().FUseMultiRequest = true;
  gk::MapView view;  // outlives the map that builds into it
  auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  map->SetCurrentDB(db_);
  map->OwnerThread = &owner;
  map->GetMapSettings()->SetEPSGCode(4326);
  map->GetMapSettings()->SetUseMasterEPSG(true);
  auto* query = static_cast<TSClass_EGIS_LayerQuery*>(
      map->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerQuery::StaticClassInfo()));
  query->SetDefaults();
  query->SQQuery()->AssignClass(layer_->SQQuery());
  query->SetTemplateObjID(u"DEMO01");
  query->SetDisplayName(u"Boreholes");
  auto* plan = static_cast<TSClass_EGIS_LayerADC*>(
      map->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerADC::StaticClassInfo()));
  plan->SetDisplayName(u"Plan");
  plan->LayerBasic()->SetLayerType(lt_SHP);
  // The second layer points to a file that does not exist. It shows that one failing layer neither
  // keeps the map from reporting nor disturbs the query layer beside it.
  plan->FFileName = FromUtf8(folder_ + "/missing.shp");
  int loaded = 0;
  map->OnMapLoaded = [&loaded](TSClass_EGIS_Map*) { ++loaded; };
  map->LoadMapSettings(&view, UseThreadLoading);
  EXPECT_EQ(query->OwnerThread, &owner);
  EXPECT_EQ(plan->OwnerThread, &owner);
  EXPECT_TRUE(query->Loading()) << "the query layer loads on a worker";
  // The wait ends at the first report, and the next line then requires exactly one, so a map that
  // reported once per layer within the same run would be noticed.
  owner.RunUntil([&loaded] { return loaded > 0; });
  EXPECT_EQ(loaded, 1);
  EXPECT_FALSE(query->HasLoadErrors()) << ToUtf8(query->ErrorText());
  ASSERT_NE(query->TatukVectorLayer(), nullptr);
  EXPECT_EQ(query->TatukVectorLayer()->ShapeCount(), 2u);
  EXPECT_TRUE(plan->HasLoadErrors()) << "the missing file reports on the owner thread too";
  EXPECT_GE(view.IndexOf(query->TatukLayer()), 0);
}

}  // namespace

namespace {

// A cross-section takes the locations of a query's result from their
// register entries.
TEST_F(EGISQueryLayerDatabase, ASectionAddsEachQueriedLocationOnceAndOnlyWithCoordinates) {
  const TPJO_LocRegObjectData bare = BoreholeEntry(3, u"L3");
  project_->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, bare);
  auto section = TS_Stavix::CreateRoot<TSClass_Section>();
  section->SetDefaults();
  TSClass_SQQuery* query = layer_->SQQuery();

  // before a run the query reads no register entry
  auto idle = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  // This gives the query a result object although it was never executed, so the null answer below
  // is due to the missing register data and not to an empty result.
  idle->QueryResult()->MakeResultFromObjectID(u"Demo", u"DEMO010001BOH000", true);
  ASSERT_EQ(idle->ObjectCount(), 1);
  EXPECT_EQ(section->AddQueryResult(*idle, *idle->ObjectAt(0)), nullptr);

  query->ExecuteQuery(*db_, nullptr, 0);
  // The borehole without coordinates is part of the query result too; leaving it out is the
  // section's decision and not the query's.
  ASSERT_EQ(query->ObjectCount(), 3);
  const auto resultOf = [&](int32_t id) -> const TSClass_SQResultObject& {
    for (int i = 0; i < query->ObjectCount(); ++i)
      if (query->ObjectAt(i)->LocationID() == id) return *query->ObjectAt(i);
    ADD_FAILURE() << "no result for location " << id;
    // The function has to return a reference even after it has recorded a failure, so it falls
    // back to the first object. The count asserted above guarantees that there is one.
    return *query->ObjectAt(0);
  };
  // The cases run in order against the same section, so the second row depends on the first having
  // added location 1.
  struct Case {
    int32_t id;
    bool added;
    const char* why;
  } cases[] = {
      {1, true, "a location with coordinates"},
      {1, false, "the section holds it already"},
      {3, false, "its register entry has no coordinates"},
      {2, true, "another location"},
  };
  for (const Case& c : cases) {
    const TSClass_SQResultObject& r = resultOf(c.id);
    TSClass_SectionObject* o = section->AddQueryResult(*query, r);
    EXPECT_EQ(o != nullptr, c.added) << c.why;
    if (!o) continue;
    EXPECT_EQ(o->ProjectID(), u"DEMO01");
    EXPECT_EQ(o->LocationID(), c.id);
    EXPECT_EQ(o->LongName(), r.VisName()) << "named by the result";
    EXPECT_EQ(o->SceneIDs()->Count(), section->SectionScenes()->Count());
  }
  ASSERT_EQ(section->SectionObjects()->Count(), 2);
  const TSClass_SectionObject* first = section->SectionObjects()->ReturnBrg(u"DEMO01", 1);
  ASSERT_NE(first, nullptr);
  // The section keeps the register's own coordinates together with their EPSG code and does not
  // convert them, unlike the features of the query layer.
  EXPECT_DOUBLE_EQ(first->XCoord(), 3500120);
  EXPECT_DOUBLE_EQ(first->YCoord(), 5800240);
  EXPECT_EQ(first->EPSG(), 31467u);
  EXPECT_EQ(first->ShortName(), u"L1");
  // Both added locations belong to DEMO01, so the project is listed once and not once per object.
  EXPECT_EQ(section->ProjectList()->Count(), 1);
}

}  // namespace
