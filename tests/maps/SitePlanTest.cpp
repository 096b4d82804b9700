// The site plan of a layout over a SQLite project of the registry: objects
// from a query result or a table, the elements it generates on its scene
// layers, storing a layout-overview site plan, the frame of an empty plan,
// the quick-view changes and what the document asks of its site plans.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "FrameTestSupport.h"
#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "SectionTestSupport.h"
#include "SitePlanTestSupport.h"
#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "core/StavixMsg.h"
#include "core/TS_Collections.h"
#include "core/TS_StringList.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawSymbol.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_Layer.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_SitePlanFrame.h"
#include "core/TS_StavixTree.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicEditor.h"
#include "layouts/TS_GraphicQVConfig.h"
#include "layouts/TS_GraphicObjects.h"
#include "maps/TS_SitePlan.h"
#include "maps/TS_SitePlanObjects.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_LocReg.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQResult.h"
#include "service/TS_StavixConfig.h"

using namespace stavix;

namespace {

// The fixture uses this one type name when it defines the type, writes the register entries and
// loads the objects. All three have to agree for a location to be found.
constexpr const char16_t* kLocType = u"TESTLOC";

// Coordinates and elevation are kept as text because the register entry and the record fields are
// both filled from strings. X is the easting and Y the northing.
struct TFixtureLocation {
  int32_t Id;
  const char16_t* Name;
  const char16_t* X;
  const char16_t* Y;
  const char16_t* Elevation;  // empty: none
};

// Four locations: 1 and 2 at one point, 3 without elevation.
constexpr TFixtureLocation kLocations[] = {
    {1, u"L1", u"3500100", u"5800200", u"52.5"},
    {2, u"L2", u"3500100", u"5800200", u"53.0"},
    {3, u"L3", u"3500400", u"5800500", u""},
    {4, u"L4", u"3500700", u"5800300", u"49.75"},
};

// Each test gets its own demo registry with the four locations stored in it, and a fresh layout
// whose site plan already takes part in the layout overview.
class SitePlanProjectTest : public ::testing::Test {
 protected:
  // The order matters: classes are registered before the registry is opened, the locations are
  // saved once the project is there, and the layout comes last. If the assertion on the plan
  // fails, the test body is skipped, but TearDown still runs.
  void SetUp() override {
    sitetest::Prepare();
    prjtest::PrepareProjectStore();
    AddObjectManagerClasses();
    AddObjectsClasses();
    AddLayoutClasses();
    // AddLocationType is passed along so that the opened database knows the location type;
    // SaveLocation then loads its objects through that database's type definitions.
    const frametest::TDemoRegistry r = frametest::OpenDemoRegistry("siteplan", AddLocationType);
    folder_ = r.Folder;
    registry_ = r.Registry;
    db_ = r.Db;
    project_ = r.Project;
    for (const TFixtureLocation& l : kLocations) SaveLocation(l);
    layout_ = TS_Stavix::CreateRoot<TSClass_Graphic>();
    layout_->SetIsLayout(true);
    // Child 9 of the layout is its master site plan; sub site plans live in the collection at
    // child 14. The layout owns the plan, so this pointer is valid only as long as layout_.
    plan_ = layout_->GetChild<TSClass_SitePlan>(9);
    ASSERT_NE(plan_, nullptr);
    plan_->SetSitePlanName(u"Map A");
    plan_->SetUseInLayoutOverview(true);
    // The fixture coordinates are multiples of 100, so rounding the frame outward to this step
    // leaves it unchanged: 3500100 to 3500700 stays as it is. Tests that expect exact frame values
    // depend on this.
    plan_->SitePlanParams()->SetRoundStep(100);
    // WorkStarted is set only around the call that gives the scenes their layers. The test that
    // deletes sub site plans brackets the call the same way for a plan it adds itself.
    plan_->WorkStarted = true;
    plan_->CheckSitePlanLayers(nullptr);
    plan_->WorkStarted = false;
  }

  // The layout goes first, so its site plan no longer exists when the registry and the project it
  // read from are closed. plan_ dangles from here on.
  void TearDown() override {
    layout_.reset();
    frametest::CloseDemoRegistry({folder_, registry_, db_, project_});
  }

  // Builds an object type with a single head table, TLHEAD. Its fields are those of the system
  // structure LOCHEAD plus a short name, a long name, two coordinates and an elevation, which
  // SaveLocation fills by field name.
  static void AddLocationType(TPJO_Database& db) {
    TSClass_ObjectTypeDefinitions& otd = *db.DatabaseOTD();
    TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(kLocType, u"Test location", 1u << 2);
    auto* ts = static_cast<TSClass_TableStructure*>(
        otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(u"LOCHEAD")->FieldDefs());
    ts->FieldDefs()->AddField(u"SHORTNAME", u"C", 15, 0);
    ts->FieldDefs()->AddField(u"LONGNAME", u"C", 60, 0);
    // Four decimals for the coordinates and two for the elevation hold the fixture values without
    // loss, 49.75 being the finest of them.
    ts->FieldDefs()->AddField(u"XCOORD", u"N", 20, 4);
    ts->FieldDefs()->AddField(u"YCOORD", u"N", 20, 4);
    ts->FieldDefs()->AddField(u"ZCOORDB", u"N", 10, 2);
    // Renumbering follows the last AddField, so that the numbering covers the assigned system
    // fields and the added ones alike.
    ts->FieldDefs()->RenumberFieldCnt();
    // The same table name has to appear here, in the type's list of table names and in
    // SaveLocation, which asks the object for its table by this name.
    ts->Description()->SetTab_Desc(u"TLHEAD");
    ts->Description()->SetTab_Type(1);
    ts->Description()->SetFlag(0, true);
    ts->Description()->SetTab_InvestigationType(u"LOC");
    type->TableNames()->AddString(u"TLHEAD");
    // Both checks work on the finished definition, so they come after the structure is described
    // and its table name is entered in the type.
    otd.CheckObjectTypeStructures();
    db.TABLES_CheckObjectTypeLOCTables(kLocType);
  }

  // Project id, location number padded to four digits, and a fixed suffix: location 3 gives
  // DEMO010003LOC000. Query results, stored records and the names of generated elements are all
  // matched through this id.
  static String INVID(int32_t locationID) { return u"DEMO01" + Ext_Str::IntToStrZeroPad(locationID, 4) + u"LOC000"; }

  // Stores a location twice under the same inventory id: as an entry in the project's location
  // register and as a saved object with one head record. The values are written to both, so a test
  // that needs the two to differ must change one of them afterwards.
  void SaveLocation(const TFixtureLocation& l) {
    TPJO_LocRegObjectData reg;
    reg.ProjectID = u"DEMO01";
    reg.LocationID = l.Id;
    reg.ObjectType = kLocType;
    reg.InvID = INVID(l.Id);
    reg.ShortName = l.Name;
    reg.LongName = l.Name;
    reg.XCoord = l.X;
    reg.YCoord = l.Y;
    reg.ZCoordB = l.Elevation;
    // Insert is right here because the project has no entry for this location yet; the section
    // test later changes an existing entry with the update action.
    project_->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, reg);
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    o->RUNTIME_InitialisationLoadFromProject(u"Demo", u"DEMO01", l.Id, *db_->DatabaseOTD(), kLocType, u"20240101",
                                             0);
    TSClass_Record* head = o->TABLES_TableNeeded(u"TLHEAD")->AppendObjectRecord(false);
    head->RecordID = 1;
    head->SetValueByFieldName(u"INVID", reg.InvID);
    head->SetValueByFieldName(u"SHORTNAME", l.Name);
    head->SetValueByFieldName(u"LONGNAME", l.Name);
    head->SetValueByFieldName(u"XCOORD", l.X);
    head->SetValueByFieldName(u"YCOORD", l.Y);
    head->SetValueByFieldName(u"ZCOORDB", l.Elevation);
    // The update status is set and evaluated after the last field is filled and before the save,
    // so the save works on the finished head record.
    o->TABLES_SetAllUpdStatus();
    o->TABLES_CalculateUpdated();
    project_->OBJECT_Save(*o, 0);
  }

  // A query result of the locations, in that order (repeats kept).
  StavixPtr<TSClass_SQResult> ResultOf(std::initializer_list<int32_t> ids) {
    // The caller owns the result. Many tests pass a temporary straight to the plan, and it is
    // destroyed at the end of that statement, so later recalculations run on the plan's own
    // objects and not on the query result.
    auto result = TS_Stavix::CreateRoot<TSClass_SQResult>();
    for (int32_t id : ids) result->MakeResultFromObjectID(u"Demo", INVID(id), false);
    return result;
  }

  // The document's elements generated for the location.
  std::vector<TSClass_GraphicElementar*> ElementsOf(int32_t id) const {
    // A location's elements are recognised by their name, a dollar sign followed by the inventory
    // id, such as $DEMO010003LOC000. The pointers belong to the layout; fetch them again after
    // anything that regenerates or removes elements.
    std::vector<TSClass_GraphicElementar*> found;
    const TSClass_GraphicObjects* elements = layout_->GraphicObjects();
    for (int i = 0; i < elements->Count(); ++i)
      if (TSClass_GraphicElementar* e = elements->Element(i); e && e->Basic()->ElementName() == u"$" + INVID(id))
        found.push_back(e);
    return found;
  }

  // Being a set, the result merges equal numbers, so its size counts distinct layers rather than
  // scenes. A 0 in it means that some scene has no layer.
  std::set<int32_t> SceneLayers() const {
    std::set<int32_t> layers;
    const TSClass_SitePlanScenes* scenes = plan_->SitePlanScenes();
    for (int i = 0; i < scenes->SceneCount(); ++i) layers.insert(scenes->Scene(i)->GraphicLayerID());
    return layers;
  }

  // Also receives the layout file that the storing test writes.
  std::string folder_;
  // The registry, database and project are plain pointers handed back to CloseDemoRegistry in
  // TearDown; the fixture does not delete them itself.
  TSClass_Databases* registry_ = nullptr;
  TPJO_Database* db_ = nullptr;
  TSClass_DatabaseProject* project_ = nullptr;
  StavixPtr<TSClass_Graphic> layout_;
  TSClass_SitePlan* plan_ = nullptr;
};

// ----------------------------------------------------------------------------- objects

TEST_F(SitePlanProjectTest, ADoubledProjectAndLocationNumberYieldsOneObject) {
  auto result = ResultOf({1, 3, 1, 4, 3});
  // The query result still holds the repeats, so the drop from five to three below is the site
  // plan's doing.
  ASSERT_EQ(result->GetObjects()->Count(), 5);
  plan_->ObjectsFromLayoutOverview(result.get());
  const TSClass_SitePlanObjects* objects = plan_->SitePlanObjects();
  ASSERT_EQ(objects->ObjectCount(), 3);
  // placed in the order of descending easting; the project listed once
  std::vector<int> ids;
  // The eastings are 3500700 for location 4, 3500400 for 3 and 3500100 for 1, so the order differs
  // from that of the query result, where 1 comes first.
  for (int i = 0; i < objects->ObjectCount(); ++i) ids.push_back(objects->Object(i)->LocationID());
  EXPECT_EQ(ids, (std::vector<int>{4, 3, 1}));
  EXPECT_EQ(plan_->ProjectList()->Count(), 1);
  EXPECT_DOUBLE_EQ(objects->Object(0)->XCoord(), 3500700);
  EXPECT_EQ(objects->Object(2)->ShortName(), u"L1");
}

TEST_F(SitePlanProjectTest, TwoLocationsAtOnePointAndOneWithoutElevationAreAllPlaced) {
  auto result = ResultOf({1, 2, 3, 4});
  plan_->ObjectsFromLayoutOverview(result.get());
  const TSClass_SitePlanObjects* objects = plan_->SitePlanObjects();
  ASSERT_EQ(objects->ObjectCount(), 4);
  // Location 3, which has no elevation, has to be on the map like the others: a missing height
  // must not keep an object off the plan.
  for (int i = 0; i < objects->ObjectCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(objects->Object(i)->IsInFinalPlan);
  }
  // the two at one point fall on one paper point
  const auto* one = objects->ReturnBrg(u"DEMO01", 1);
  // Objects are looked up by project and location number, so two locations that share a point
  // remain separate objects.
  const auto* two = objects->ReturnBrg(u"DEMO01", 2);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->FinalPapX, two->FinalPapX);
  EXPECT_EQ(one->FinalPapY, two->FinalPapY);
  // the requested frame is the extent of the objects, the final one rounded outward
  const TSClass_SitePlanParams* p = plan_->SitePlanParams();
  // The R values come from the eastings and the H values from the northings. Locations 1 and 2
  // give both minima, location 4 the largest easting and location 3 the largest northing.
  EXPECT_DOUBLE_EQ(p->MinRP(), 3500100);
  EXPECT_DOUBLE_EQ(p->MaxRP(), 3500700);
  EXPECT_DOUBLE_EQ(p->MinHP(), 5800200);
  EXPECT_DOUBLE_EQ(p->MaxHP(), 5800500);
  // Both limits are already whole multiples of the rounding step of 100, so rounding outward does
  // not move them.
  EXPECT_DOUBLE_EQ(p->FinalMinR, 3500100);
  EXPECT_DOUBLE_EQ(p->FinalMaxR, 3500700);
}

TEST_F(SitePlanProjectTest, NoObjectsGiveTheFrameZeroToThousand) {
  plan_->ObjectsFromLayoutOverview(ResultOf({1, 4}).get());
  ASSERT_EQ(plan_->SitePlanObjects()->ObjectCount(), 2);
  // Makes sure there are elements to remove; otherwise the check for none after clearing would
  // pass without proving anything.
  ASSERT_FALSE(ElementsOf(1).empty());
  // clearing the layout's data empties the overview site plan and its elements
  layout_->DATA_ClearObjects();
  EXPECT_EQ(plan_->SitePlanObjects()->ObjectCount(), 0);
  EXPECT_EQ(plan_->ProjectList()->Count(), 0);
  EXPECT_TRUE(ElementsOf(1).empty());
  // The frame does not keep the extent of the removed objects: it falls back to 0 to 1000 in both
  // directions.
  const TSClass_SitePlanParams* p = plan_->SitePlanParams();
  EXPECT_EQ((std::vector<double>{p->MinRP(), p->MaxRP(), p->MinHP(), p->MaxHP()}),
            (std::vector<double>{0, 1000, 0, 1000}));
}

TEST_F(SitePlanProjectTest, ASitePlanOutsideTheLayoutOverviewOnlyDropsItsQuickViewSettings) {
  plan_->ObjectsFromLayoutOverview(ResultOf({1}).get());
  ASSERT_EQ(plan_->SitePlanObjects()->ObjectCount(), 1);
  // With the overview switched off, the next call must ignore its result. The count stays at the 1
  // object loaded before and does not become the 2 of the new result.
  plan_->SetUseInLayoutOverview(false);
  // Both flags are raised by hand, so finding them false afterwards shows that the call cleared
  // them even though it took no objects.
  plan_->SitePlanParams()->QVScaleSetting = plan_->SitePlanParams()->QVStartSetting = true;
  plan_->ObjectsFromLayoutOverview(ResultOf({3, 4}).get());
  EXPECT_EQ(plan_->SitePlanObjects()->ObjectCount(), 1);
  EXPECT_FALSE(plan_->SitePlanParams()->QVScaleSetting);
  EXPECT_FALSE(plan_->SitePlanParams()->QVStartSetting);
}

TEST_F(SitePlanProjectTest, ATableWithoutLocationNumbersLeavesThePlanEmpty) {
  // The plan is filled first, so that a count of 0 shows the table call dropping the earlier
  // object and not merely adding none.
  plan_->ObjectsFromLayoutOverview(ResultOf({1}).get());
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  table->FieldDefs()->AddField(u"PRJ_ID", u"C", 6, 0);
  // LOCNR is not the column the plan reads; the second table below has LOCID and does yield
  // objects.
  table->FieldDefs()->AddField(u"LOCNR", u"N", 4, 0);
  table->AppendRecord()->SetValueByFieldName(u"PRJ_ID", u"DEMO01");
  plan_->ObjectsFromTable(*db_, *table);
  EXPECT_EQ(plan_->SitePlanObjects()->ObjectCount(), 0);

  auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
  rows->FieldDefs()->AddField(u"PRJ_ID", u"C", 6, 0);
  rows->FieldDefs()->AddField(u"LOCID", u"N", 4, 0);
  // Location 3 appears twice, so three rows give two objects, the same merging as for a query
  // result.
  for (const char16_t* id : {u"3", u"4", u"3"}) {
    TSClass_Record* r = rows->AppendRecord();
    r->SetValueByFieldName(u"PRJ_ID", u"DEMO01");
    r->SetValueByFieldName(u"LOCID", id);
  }
  plan_->ObjectsFromTable(*db_, *rows);
  EXPECT_EQ(plan_->SitePlanObjects()->ObjectCount(), 2);
}

TEST_F(SitePlanProjectTest, TheLoopStopsWhenItsRequestIsCancelled) {
  // The scope is never passed to the plan: the loop finds the cancelled request by itself. As it
  // is cancelled before the call, not even the first object is added.
  TRequestScope scope;
  scope.Cancel();
  plan_->ObjectsFromLayoutOverview(ResultOf({1, 3, 4}).get());
  EXPECT_EQ(plan_->SitePlanObjects()->ObjectCount(), 0);
}

// ----------------------------------------------------------------------------- generated elements

TEST_F(SitePlanProjectTest, ElementsNamedByTheInventoryIdAreFixedOnTheSceneLayers) {
  plan_->ObjectsFromLayoutOverview(ResultOf({1, 3, 4}).get());
  const std::set<int32_t> layers = SceneLayers();
  // The set holds distinct numbers, so a size of 4 also shows that these layers are not shared by
  // all scenes.
  ASSERT_EQ(layers.size(), 4u);
  ASSERT_EQ(layers.count(0), 0u) << "every scene has a layer";
  for (int32_t layer : layers) {
    const TSClass_Layer* l = layout_->GraphicLayers()->Layers()->ByNumber(layer);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->SitePlanLayer());
    // The layer name starts with the site plan's name and a colon; the compared prefix is exactly
    // seven characters long.
    EXPECT_EQ(l->Name().substr(0, 7), u"Map A: ");
  }
  for (int32_t id : {1, 3, 4}) {
    SCOPED_TRACE(id);
    const std::vector<TSClass_GraphicElementar*> elements = ElementsOf(id);
    int texts = 0, lines = 0, symbols = 0;
    for (TSClass_GraphicElementar* e : elements) {
      // Bit 32 of the style is the mark of a fixed element.
      EXPECT_TRUE(e->Basic()->Style() & 32);
      EXPECT_EQ(layers.count(e->Basic()->Layer()), 1u);
      // Each type test yields a bool that counts as 0 or 1, so the three sums tell how many
      // elements of each kind the location has.
      texts += e->Is<TSClass_DrawText>();
      lines += e->Is<TSClass_DrawLine>();
      symbols += e->Is<TSClass_DrawSymbol>();
    }
    EXPECT_EQ(symbols, 1);
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(lines, 1);
    // The object's own list of generated elements and the elements found by name in the document
    // must agree, as both are used to reach them.
    EXPECT_EQ(plan_->SitePlanObjects()->ReturnBrg(u"DEMO01", int16_t(id))->GraphicObjects.size(), elements.size());
  }
  // the frame scene drew its frame on its own layer
  int frameLayer = 0;
  // The scene of type SLOT_Rectangle is the one that draws the map frame.
  for (int i = 0; i < plan_->SitePlanScenes()->SceneCount(); ++i)
    if (plan_->SitePlanScenes()->Scene(i)->SceneType() == SLOT_Rectangle)
      frameLayer = plan_->SitePlanScenes()->Scene(i)->GraphicLayerID();
  int frameElements = 0;
  for (int i = 0; i < layout_->GraphicObjects()->Count(); ++i)
    frameElements += layout_->GraphicObjects()->Element(i)->Basic()->Layer() == frameLayer;
  EXPECT_GE(frameElements, 4) << "the four borders";
  // the page projection follows the map
  const TSClass_ProjectionParams* projection = layout_->GetGraphicPageClass()->ProjectionParams();
  EXPECT_TRUE(projection->UseProjection());
  // World positions are stored in hundredths of a coordinate unit: a left edge of 3500100 becomes
  // 350010000.
  EXPECT_DOUBLE_EQ(projection->WorldPosX(), plan_->SitePlanParams()->FinalMinR * 100);
}

TEST_F(SitePlanProjectTest, AHiddenSceneLosesItsElementsAndARecalculationMakesNoCopies) {
  plan_->ObjectsFromLayoutOverview(ResultOf({1, 4}).get());
  // An unchanged total after the recalculation means that the new elements replaced the old ones
  // instead of being added beside them.
  const size_t before = layout_->GraphicObjects()->Count();
  plan_->CheckSitePlanObjects(TSitePlanChangeFlag::sitecfl_CoordFrame);
  EXPECT_EQ(size_t(layout_->GraphicObjects()->Count()), before);
  TSClass_SitePlanScenes* scenes = plan_->SitePlanScenes();
  for (int i = 0; i < scenes->SceneCount(); ++i)
    if (scenes->Scene(i)->SceneType() == SLOT_Text) scenes->Scene(i)->SetVisible(false);
  plan_->CheckSitePlanObjects(TSitePlanChangeFlag::sitecfl_SceneVisibleFlag);
  for (int32_t id : {1, 4}) {
    SCOPED_TRACE(id);
    const std::vector<TSClass_GraphicElementar*> elements = ElementsOf(id);
    // A location has a symbol, a line and a text; hiding the text scenes leaves the symbol and the
    // line. The object's own list must shrink with the document, or it would still refer to a
    // removed text.
    EXPECT_EQ(elements.size(), 2u);
    for (TSClass_GraphicElementar* e : elements) EXPECT_FALSE(e->Is<TSClass_DrawText>());
    EXPECT_EQ(plan_->SitePlanObjects()->ReturnBrg(u"DEMO01", int16_t(id))->GraphicObjects.size(), 2u);
  }
}

TEST_F(SitePlanProjectTest, DeletingASceneRemovesItsElementsAndItsLayer) {
  plan_->ObjectsFromLayoutOverview(ResultOf({1, 4}).get());
  TSClass_SitePlanScenes* scenes = plan_->SitePlanScenes();
  TSClass_SitePlanScene* symbols = nullptr;
  for (int i = 0; i < scenes->SceneCount(); ++i)
    if (scenes->Scene(i)->SceneType() == SLOT_Symbol) symbols = scenes->Scene(i);
  ASSERT_NE(symbols, nullptr);
  // The number has to be noted now, because the call below sets the scene's layer back to 0.
  const int32_t layer = symbols->GraphicLayerID();
  // This hook does the cleaning up but does not delete the scene itself, which is why the scene
  // can still be read afterwards.
  ASSERT_TRUE(plan_->BeforeUserDeleteCollectionItem(symbols));
  EXPECT_EQ(symbols->GraphicLayerID(), 0);
  EXPECT_EQ(layout_->GraphicLayers()->Layers()->ByNumber(layer), nullptr);
  // This pass looks at whatever is left in the layout, not just at elements named after a
  // location.
  for (int i = 0; i < layout_->GraphicObjects()->Count(); ++i)
    EXPECT_NE(layout_->GraphicObjects()->Element(i)->Basic()->Layer(), layer);
  // Checks by type as well, so a symbol that had merely been moved to another layer would be
  // noticed.
  for (int32_t id : {1, 4})
    for (TSClass_GraphicElementar* e : ElementsOf(id)) EXPECT_FALSE(e->Is<TSClass_DrawSymbol>());
}

TEST_F(SitePlanProjectTest, AFrameSceneWithoutLayerAndAScaleOfZeroDrawNothing) {
  plan_->ObjectsFromLayoutOverview(ResultOf({1, 4}).get());
  TSClass_SitePlanScenes* scenes = plan_->SitePlanScenes();
  // Layer 0 stands for no layer, so the frame scene has nowhere to draw.
  for (int i = 0; i < scenes->SceneCount(); ++i)
    if (scenes->Scene(i)->SceneType() == SLOT_Rectangle) scenes->Scene(i)->SetGraphicLayerID(0);
  const int count = layout_->GraphicObjects()->Count();
  plan_->DrawRahmenScenes();
  EXPECT_EQ(layout_->GraphicObjects()->Count(), count);
  // a map scale of 0 gives a map of 0 x 0 and leaves every object off the map
  plan_->SitePlanParams()->SetMapScale(0);
  plan_->CheckSitePlanObjects(TSitePlanChangeFlag::sitecfl_CoordFrame);
  // The map size is normally the frame extent divided by the scale, so a scale of 0 needs its own
  // case: the size becomes 0 instead of the result of a division by zero.
  EXPECT_EQ(plan_->PlanLCMM, 0);
  EXPECT_EQ(plan_->PlanHCMM, 0);
  EXPECT_TRUE(ElementsOf(1).empty());
  EXPECT_FALSE(plan_->SitePlanObjects()->Object(0)->IsInFinalPlan);
}

TEST_F(SitePlanProjectTest, ADuplicatedSitePlanLiesTenMillimetresRightAndBelow) {
  // Positions are in tenths of a millimetre, so ten millimetres add 100: 250 becomes 350 and 400
  // becomes 500.
  plan_->SitePlanParams()->SetXPosition(250);
  plan_->SitePlanParams()->SetYPosition(400);
  auto* subs = layout_->GetChild<TSClass_Siteplans>(14);
  auto* copy = static_cast<TSClass_SitePlan*>(subs->AddClassCopyToCollection(*plan_));
  // Copying alone does not shift the plan; this step, called on the copy after it has joined the
  // collection, does.
  copy->AfterUserDuplicateCollectionItem();
  EXPECT_EQ(copy->SitePlanParams()->XPosition(), 350);
  EXPECT_EQ(copy->SitePlanParams()->YPosition(), 500);
  EXPECT_FALSE(copy->IsMasterSiteplan());
}

// ----------------------------------------------------------------------------- storing

TEST_F(SitePlanProjectTest, ALayoutOverviewSitePlanStoresNoObjectsButKeepsThemInMemory) {
  plan_->ObjectsFromLayoutOverview(ResultOf({1, 3, 4}).get());
  plan_->SitePlanParams()->SetMapScale(5000);
  const String file = FromUtf8(folder_ + "/plan.slo");
  layout_->SaveToFile(file);
  // Leaving the objects out of the file must not disturb the plan in memory: the objects and
  // projects are still there, and child 1 is still the same object collection.
  EXPECT_EQ(plan_->SitePlanObjects()->ObjectCount(), 3);
  EXPECT_EQ(plan_->ProjectList()->Count(), 1);
  EXPECT_EQ(plan_->GetChild(1), plan_->SitePlanObjects());

  auto loaded = TS_Stavix::CreateRoot<TSClass_Graphic>();
  loaded->LoadFromFileExt(file);
  auto* back = loaded->GetChild<TSClass_SitePlan>(9);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->SitePlanObjects()->ObjectCount(), 0);
  EXPECT_EQ(back->ProjectList()->Count(), 0);
  EXPECT_EQ(back->SitePlanName(), u"Map A");
  EXPECT_TRUE(back->UseInLayoutOverview());
  EXPECT_DOUBLE_EQ(back->SitePlanParams()->MapScale(), 5000);
  // The scenes must come back with the same layer numbers, because the stored elements refer to
  // their scene only by layer.
  EXPECT_EQ(back->SitePlanScenes()->GetLayersIDs(), plan_->SitePlanScenes()->GetLayersIDs());
  // the generated elements are ordinary elements of the layout
  EXPECT_EQ(loaded->GraphicObjects()->Count(), layout_->GraphicObjects()->Count());

  // a site plan of its own objects stores them
  plan_->SetUseInLayoutOverview(false);
  layout_->SaveToFile(file);
  auto again = TS_Stavix::CreateRoot<TSClass_Graphic>();
  again->LoadFromFileExt(file);
  EXPECT_EQ(again->GetChild<TSClass_SitePlan>(9)->SitePlanObjects()->ObjectCount(), 3);
  EXPECT_EQ(again->GetChild<TSClass_SitePlan>(9)->ProjectList()->Count(), 1);
}

// ----------------------------------------------------------------------------- quick view

// The quick-view parameters act on a map of fixed size fitted to whole grid steps.
TEST_F(SitePlanProjectTest, QuickViewScaleStartAndReset) {
  // Automatic frame, a defined map size and a grid with a fixed number of steps together let the
  // plan fit its final frame; the assertion on FinalValuesFited below makes sure that this took
  // effect.
  TSClass_SitePlanParams* p = plan_->SitePlanParams();
  p->SetAutoFrame(true);
  p->SetDefineMapSize(true);
  p->SetMapSizeX(1000);
  p->SetMapSizeY(1000);
  for (int i = 0; i < plan_->SitePlanScenes()->SceneCount(); ++i)
    if (TSClass_SitePlanFrame* frame = plan_->SitePlanScenes()->Scene(i)->FrameObject()) {
      frame->Grid()->SetUseStepCount(true);
      frame->Grid()->SetStepCount(5);
    }
  plan_->ObjectsFromLayoutOverview(ResultOf({1, 3, 4}).get());
  ASSERT_TRUE(p->FinalValuesFited);
  EXPECT_FALSE(plan_->AllowRoundCorners());
  // The fitted start is kept because the reset further down has to bring back exactly these
  // values.
  const double minR = p->FinalMinR, minH = p->FinalMinH;
  auto config = TS_Stavix::CreateRoot<TSClass_QVC_SiteplanScale>();
  EXPECT_EQ(plan_->QView_IAmQVClassHandler(config.get()), plan_);
  // Preparing copies the plan's current scale and map start into the control, so the user starts
  // from what is shown.
  ASSERT_TRUE(plan_->QView_PrepareConfigClass(config.get()));
  EXPECT_DOUBLE_EQ(config->MapScale(), p->MapScale());
  EXPECT_DOUBLE_EQ(config->MinX(), minR);
  // Cleared here so that the check after the three actions shows that none of them set it.
  layout_->IsBadGraph = false;

  // any other action takes the scale
  config->SetMapScale(2000);
  plan_->QView_DoPropChange(config.get(), 0);
  EXPECT_DOUBLE_EQ(p->MapScale(), 2000);
  EXPECT_TRUE(p->QVScaleSetting);
  // One coordinate unit is 10000 tenths of a millimetre, divided by the scale. At 1:2000 an extent
  // of 600 would give 600 * 10000 / 2000 = 3000, that is 300 mm.
  EXPECT_EQ(plan_->PlanLCMM, int32_t(std::nearbyint((p->FinalMaxR - p->FinalMinR) * 10000 / 2000)));
  // 246 moves the map start
  config->SetMinX(minR - 300);
  // The two directions are moved by different amounts and in opposite senses, so a mix-up of X and
  // Y would show.
  config->SetMinY(minH + 50);
  plan_->QView_DoPropChange(config.get(), TSClass_SitePlan::kQVMapStartAction);
  EXPECT_TRUE(p->QVStartSetting);
  EXPECT_DOUBLE_EQ(p->FinalMinR, minR - 300);
  EXPECT_DOUBLE_EQ(p->FinalMinH, minH + 50);
  // 245 drops both and fits the frame to the objects again
  plan_->QView_DoPropChange(config.get(), TSClass_SitePlan::kQVResetAction);
  EXPECT_FALSE(p->QVScaleSetting);
  EXPECT_FALSE(p->QVStartSetting);
  EXPECT_DOUBLE_EQ(p->FinalMinR, minR);
  EXPECT_DOUBLE_EQ(p->FinalMinH, minH);
  // none of them marks the layout changed
  EXPECT_FALSE(layout_->IsBadGraph);
  // a scale that is not positive changes nothing
  config->SetMapScale(0);
  // Read after the reset, so the comparison is with the scale then in force and not with the 2000
  // set earlier.
  const double scale = p->MapScale();
  plan_->QView_DoPropChange(config.get(), 0);
  EXPECT_DOUBLE_EQ(p->MapScale(), scale);
  // a sub-site-plan is no handler
  plan_->SetUseInLayoutOverview(false);
  EXPECT_EQ(plan_->QView_IAmQVClassHandler(config.get()), nullptr);
}

// ----------------------------------------------------------------------------- the document's view

TEST_F(SitePlanProjectTest, TheDocumentFindsItsSitePlansByName) {
  auto* subs = layout_->GetChild<TSClass_Siteplans>(14);
  ASSERT_NE(subs, nullptr);
  TSClass_SitePlan* sub = subs->AddSitePlan();
  sub->SetSitePlanName(u"Detail");
  EXPECT_FALSE(sub->IsMasterSiteplan());
  EXPECT_TRUE(plan_->IsMasterSiteplan());
  // Names are compared without regard to case, and an unknown name gives null.
  EXPECT_EQ(layout_->GraphFindSitePlan(u"map a"), plan_);
  EXPECT_EQ(layout_->GraphFindSitePlan(u"DETAIL"), sub);
  EXPECT_EQ(layout_->GraphFindSitePlan(u"none"), nullptr);
  std::vector<String> names;
  layout_->GraphAddSitePlanNames(names);
  // The master's name comes first, followed by those of the sub site plans.
  EXPECT_EQ(names, (std::vector<String>{u"Map A", u"Detail"}));
  plan_->SitePlanParams()->SetMapScale(2500);
  double scale = 0;
  ASSERT_TRUE(layout_->GraphMasterSitePlanMapScale(scale));
  EXPECT_DOUBLE_EQ(scale, 2500);
  // only the master prepares the page, and only while no sub-site-plan has objects
  EXPECT_TRUE(plan_->AllowPreparePage());
  EXPECT_FALSE(sub->AllowPreparePage());
  // The sub site plan must take part in the overview to accept the query result. Once it holds
  // this one object, the master may no longer prepare the page.
  sub->SetUseInLayoutOverview(true);
  sub->ObjectsFromLayoutOverview(ResultOf({4}).get());
  EXPECT_EQ(sub->SitePlanObjects()->ObjectCount(), 1);
  EXPECT_FALSE(plan_->AllowPreparePage());
  // without a user to confirm, a sub-site-plan with objects is not deleted
  EXPECT_FALSE(subs->BeforeUserDeleteCollectionItem(sub));
}

}  // namespace

// The tests from here on stand outside the unnamed namespace; the fixture is still found because
// its name is visible throughout this source file.
TEST_F(SitePlanProjectTest, TheMacroTreeOffersTheObjectTypesOfTheFirstListedProject) {
  String hint;
  auto empty = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  // The call returns true even with nothing to offer, so the tree's first node, not the return
  // value, tells whether there are entries.
  EXPECT_TRUE(plan_->BuildParameterTree(nullptr, 0, hint, *empty));
  EXPECT_EQ(empty->GetItems()->GetFirstNode(), nullptr);  // no project listed

  auto result = ResultOf({1});
  plan_->ObjectsFromLayoutOverview(result.get());
  ASSERT_EQ(plan_->ProjectList()->Count(), 1);
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  EXPECT_TRUE(plan_->BuildParameterTree(nullptr, 0, hint, *tree));
  EXPECT_NE(tree->GetItems()->GetFirstNode(), nullptr);
}

TEST_F(SitePlanProjectTest, PlacingOneObjectPutsItsSymbolBackAtItsPaperPointAndLabelsIt) {
  plan_->ObjectsFromLayoutOverview(ResultOf({1, 4}).get());
  TSClass_SitePlanObject* o = plan_->SitePlanObjects()->ReturnBrg(u"DEMO01", 4);
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(o->IsInFinalPlan);
  TSClass_DrawSymbol* symbol = nullptr;
  int32_t offsetX = 0, offsetY = 0;
  // Picks the symbol out of the object's elements together with the offset of its scene, which is
  // needed to work out the expected position.
  for (const TSitePlanGraphicObject& g : o->GraphicObjects)
    if (auto* s = g.Element->As<TSClass_DrawSymbol>()) {
      symbol = s;
      offsetX = g.SitePlanSceneOffsetX;
      offsetY = g.SitePlanSceneOffsetY;
    }
  ASSERT_NE(symbol, nullptr);
  // Moves the symbol well away from its place, so the position checked below can only come from
  // the new placement.
  symbol->Basic()->SetXPos(-5000);
  symbol->Basic()->SetYPos(-5000);
  // Cleared for the same reason: if it is true afterwards, this call has placed the label.
  o->TextPosCalculated = false;
  plan_->CheckObjectPositions(*o, TSitePlanChangeFlag::sitecfl_OffsetObjects);
  // An element lies at the object's paper point plus the offset of its scene, while its world
  // position is the plain coordinate times 100.
  EXPECT_EQ(symbol->Basic()->XPos(), offsetX + o->FinalPapX);
  EXPECT_EQ(symbol->Basic()->YPos(), offsetY + o->FinalPapY);
  EXPECT_DOUBLE_EQ(symbol->Basic()->RXPos(), o->XCalcCoord() * 100);
  EXPECT_TRUE(o->TextPosCalculated) << "the label found room on the map";
  EXPECT_FALSE(o->HasRemovedGraphicElements);
}

TEST_F(SitePlanProjectTest, TheGeneralDataFieldNamesComeFromTheListedProjects) {
  // The list starts with a leftover entry to show that the call clears it before filling it, even
  // when no project is listed.
  std::vector<String> names{u"stale"};
  plan_->GetGenDataFieldNames(names);
  EXPECT_TRUE(names.empty()) << "no project listed";
  plan_->ObjectsFromLayoutOverview(ResultOf({1}).get());
  plan_->GetGenDataFieldNames(names);
  // Field names are offered enclosed in dollar signs.
  for (const char16_t* expected : {u"$XCOORD$", u"$SHORTNAME$"})
    EXPECT_NE(std::find(names.begin(), names.end(), String(expected)), names.end()) << ToUtf8(expected);
}

// A cross-section's refresh reads the locations of objects without a
// position from their register entries: coordinates and both elevations.
TEST_F(SitePlanProjectTest, ASectionRefreshTakesTheLocationsRegisterEntry) {
  TPJO_LocRegObjectData reg;
  reg.ProjectID = u"DEMO01";
  reg.LocationID = 4;
  reg.ObjectType = kLocType;
  reg.InvID = INVID(4);
  reg.ShortName = u"L4";
  reg.LongName = u"L4";
  // The register now differs by 50 in both directions from the saved object, which still has
  // 3500700 and 5800300. The values checked at the end can therefore only come from the register.
  reg.XCoord = u"3500750";
  reg.YCoord = u"5800350";
  reg.ZCoordB = u"49.75";
  reg.ZCoordE = u"40";  // the end elevation is the register's own value
  project_->LOCREG_InsertUpdate(TExeCmdAction::tecmd_update, reg);

  auto section = sectiontest::NewSection();
  TSectionLocationInfo info;
  // These coordinates are deliberately far from the register's, so they must not turn up in the
  // refreshed object.
  info.HasCoords = true;
  info.X = 1;
  info.Y = 2;
  TSClass_SectionObject* o = section->AddSectionObject(*project_->ProjectParams(), 4, info, u"");
  ASSERT_NE(o, nullptr);
  // The refresh reads the register for objects without a position, so this has to hold first, even
  // though coordinates were passed in.
  ASSERT_FALSE(o->HasPosition());
  section->RefreshSectionObjects();
  EXPECT_DOUBLE_EQ(o->XCoord(), 3500750);
  EXPECT_DOUBLE_EQ(o->YCoord(), 5800350);
  EXPECT_DOUBLE_EQ(o->ZCoordB(), 49.75);
  EXPECT_DOUBLE_EQ(o->ZCoordE(), 40);
}

// The master site plan fits the page to its map through the document, which
// takes the smallest standard format that holds the map, and says so to the
// editor; without KonfigurePage the page keeps its size.
TEST_F(SitePlanProjectTest, ThePageTakesTheStandardFormatThatHoldsTheMap) {
  // The callbacks do nothing; the test reads the messages from the layout's own list of posted
  // messages.
  struct Editor final : IGraphicEditorNotify {
    void EditorMessage(const TGraphicEditorMessage&) override {}
    void EditorShowMessage(const String&, const String&) override {}
  } editor;
  layout_->AttachEditor(&editor);
  // Sizes are in tenths of a millimetre: the page starts as A3, 297 x 420 mm, and the fitted one
  // is A5, 148 x 210 mm.
  struct Case {
    const char* name;
    bool konfigure;
    int32_t width, height;
  } const cases[] = {
      {"the page keeps its size", false, 2970, 4200},
      {"the page is fitted", true, 1480, 2100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSClass_PageParams* page = layout_->GetGraphicPageClass()->PageParams();
    // The size and the message list are reset in each round, so neither case sees what the other
    // left behind.
    page->SetPageSizeX(2970);
    page->SetPageSizeY(4200);
    layout_->PostedEditorMessages.clear();
    plan_->SitePlanParams()->SetKonfigurePage(c.konfigure);
    plan_->ObjectsFromLayoutOverview(ResultOf({1, 3, 4}).get());
    ASSERT_GT(plan_->PlanLCMM, 0);
    EXPECT_EQ(layout_->GetPageSizeX(), c.width);
    EXPECT_EQ(layout_->GetPageSizeY(), c.height);
    const TGraphicEditorMessage fitted{gec_PageFitted, 0};
    const auto& posted = layout_->PostedEditorMessages;
    // The editor is told exactly when the page was fitted.
    EXPECT_EQ(std::find(posted.begin(), posted.end(), fitted) != posted.end(), c.konfigure);
  }
  // The editor is a local object while the layout lives on until TearDown, so it is detached
  // before it goes out of scope.
  layout_->AttachEditor(nullptr);
}

// A sub site plan that holds objects is deleted only when the user confirms
// (without a user the question answers No); deleting it first removes its
// scene layers. One without objects goes without a question.
TEST_F(SitePlanProjectTest, DeletingASubSitePlanAsksOnlyWhenItHoldsObjects) {
  // The hooks are shared by the whole process, which is why they are taken by reference here and
  // cleared again before the test ends.
  auto& hooks = MessageDialogHooks();
  int asked = 0;
  int answer = mrNo;
  // Stands in for the user: it counts the questions, checks the caption and returns whatever
  // answer is set at that moment.
  hooks.Answer = [&](const TStavixMessageDialog& d) {
    ++asked;
    EXPECT_EQ(d.Caption, GetMessage(1732));
    return answer;
  };
  hooks.Log = [](const TStavixMessageDialog&, int) {};
  auto* subs = layout_->GetChild<TSClass_Siteplans>(14);
  ASSERT_NE(subs, nullptr);
  // the list never offers to delete its first entry, the master site plan
  TCollectionOptions options;
  subs->GetCollectionClassInfo(options);
  EXPECT_TRUE(options.CollectionFrameOption.count(TCollectionFrameOption::tcfb_DisableDeleteFirstItem));
  EXPECT_TRUE(options.CollectionFrameButton.count(TCollectionFrameButton::tcfbtn_Delete));
  TSClass_SitePlan* empty = subs->AddSitePlan();
  EXPECT_TRUE(subs->BeforeUserDeleteCollectionItem(empty));
  EXPECT_EQ(asked, 0);

  TSClass_SitePlan* held = subs->AddSitePlan();
  held->WorkStarted = true;
  held->CheckSitePlanLayers(nullptr);
  held->WorkStarted = false;
  // One object is enough to make the plan count as holding objects; only its project id is filled
  // in.
  held->SitePlanObjects()->AddObject()->SetProjectID(u"DEMO01");
  const int16_t layer = held->SitePlanScenes()->Scene(0)->GraphicLayerID();
  // Without a real layer number here, the later check that Yes sets it to 0 would prove nothing.
  ASSERT_NE(layer, 0);
  // No is tried first, because Yes removes the scene layers that the No case expects to find
  // unchanged.
  for (int a : {mrNo, mrYes}) {
    answer = a;
    EXPECT_EQ(subs->BeforeUserDeleteCollectionItem(held), a == mrYes);
    EXPECT_EQ(held->SitePlanScenes()->Scene(0)->GraphicLayerID(), a == mrYes ? 0 : layer);
  }
  EXPECT_EQ(asked, 2);
  // Both lambdas go, since the first refers to local variables of this test. The last check below
  // also needs the answer hook to be gone.
  hooks.Answer = nullptr;
  hooks.Log = nullptr;
  // without a user nothing is deleted
  TSClass_SitePlan* again = subs->AddSitePlan();
  again->SitePlanObjects()->AddObject();
  EXPECT_FALSE(subs->BeforeUserDeleteCollectionItem(again));
}

// Only the master site plan of the layout overview passes a new scale on to
// the document's site-plan scale control, and it tells the editor.
TEST_F(SitePlanProjectTest, OnlyTheOverviewsMasterSitePlanFillsTheScaleControl) {
  struct Editor final : IGraphicEditorNotify {
    void EditorMessage(const TGraphicEditorMessage&) override {}
    void EditorShowMessage(const String&, const String&) override {}
  } editor;
  layout_->AttachEditor(&editor);
  TSClass_QVConfigs* configs = layout_->QVConfig()->GraphicQVClasses()->QVConfigs();
  ASSERT_NE(configs, nullptr);
  // The control belongs to the layout's quick-view configuration, where the master site plan has
  // to find it.
  auto* control = static_cast<TSClass_QVC_SiteplanScale*>(
      configs->AddClassToCollection(TSClass_QVC_SiteplanScale::StaticClassInfo()));
  // A marker value that neither plan uses as its scale: a control still at 1 was not touched.
  control->SetMapScale(1);
  TSClass_SitePlan* sub = layout_->GetChild<TSClass_Siteplans>(14)->AddSitePlan();
  // The sub site plan also takes part in the overview, so the one thing that keeps it from filling
  // the control is that it is not the master.
  sub->SetUseInLayoutOverview(true);
  sub->SitePlanParams()->SetMapScale(5000);
  plan_->SitePlanParams()->SetMapScale(20000);
  const TGraphicEditorMessage changed{26, 10};
  // Held as a reference, so each round looks at the list as it is after that round's call.
  const auto& posted = layout_->PostedEditorMessages;
  struct Case {
    const char* name;
    TSClass_SitePlan* plan;
    bool overview;
    double scale;
  } const cases[] = {
      {"a sub site plan", sub, true, 1},
      {"the master outside the overview", plan_, false, 1},
      {"the master of the overview", plan_, true, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layout_->PostedEditorMessages.clear();
    c.plan->SetUseInLayoutOverview(c.overview);
    c.plan->QView_ParametersChanged();
    EXPECT_DOUBLE_EQ(control->MapScale(), c.scale);
    // An expected scale other than the marker 1 means that the scale was passed on, and then the
    // message must have been posted too.
    EXPECT_EQ(std::find(posted.begin(), posted.end(), changed) != posted.end(), c.scale != 1);
  }
  layout_->AttachEditor(nullptr);
}
