// Over the boreholes of a SQLite project of the registry: the special
// geothermal evaluation of a layout whose single-object frame a portal
// request binds to the database (no objects requested), which shows the
// profile computed there and on the master site plan the boreholes used;
// and a report computed for a document from an object-manager node.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "MapsTestSupport.h"
#include "VOZETestSupport.h"
#include "ProjectTestSupport.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/TS_StringList.h"
#include "graphics/SL_OBJ.h"
#include "graphics/TS_GraphicBasic.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicPortal.h"
#include "layouts/TS_SObjectFrame.h"
#include "maps/TS_SitePlan.h"
#include "maps/TS_SitePlanObjects.h"
#include "maps/TS_SitePlanScenes.h"
#include "maps/TS_VOZECalculation.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_StavixObject.h"
#include "objecttree/TSOM_Elementar.h"
#include "projectstore/PJO_PrjDefs.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "reports/TS_DrawReport.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_LocReg.h"
#include "projectstore/PJO_LocationObject.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {
namespace {

// Sets up a demo registry with four boreholes and a layout whose frame carries the evaluation's
// parameters. Tests adjust the parameters, call Bind, which runs the evaluation before it returns,
// and then read the frame's object or the site plan.
class VOZEFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    mapstest::EnsureMapClasses();
    prjtest::PrepareProjectStore();
    AddObjectManagerClasses();
    AddObjectsClasses();
    // AddTypes is handed over as a callback that defines the object types in the new database; the
    // boreholes below cannot be added without them.
    const frametest::TDemoRegistry r = frametest::OpenDemoRegistry("vozeframe", AddTypes);
    registry_ = r;
    // the calculation and the borehole loading as the service registers them
    RegisterVOZECalculation();
    // The hook is shared by the whole process, so the previous one is kept for TearDown to put
    // back. The replacement goes through the application's databases, so boreholes are loaded from
    // the registry opened above and not from a project held by the fixture.
    oldVirtualProject_ = PJO_InventoryServices().VirtualProjectNeeded;
    PJO_InventoryServices().VirtualProjectNeeded = [](TPJO_Database& db, const String& id) {
      return StavixApplication()->GetDatabases()->VirtualProjectNeeded(db, id);
    };
    // the point (1000, 1000); B1 100 m, B2 400 m, B3 1500 m away, "far" beyond every class
    struct Borehole {
      const char16_t* Name;
      double X, Y, Z, MaxDepth;
      std::vector<TVOZELayer> Layers;
    } boreholes[] = {{u"B1", 1100, 1000, 100, 50, {{10, 2.0}, {20, 0}, {50, 3.0}}},
                     {u"B2", 1000, 1400, 100, 50, {{50, 9.0}}},
                     {u"B3", 2500, 1000, 95, 100, {{100, 1.5}}},
                     {u"far", 5000, 5000, 100, 100, {{100, 7.0}}}};
    TSClass_DatabaseProject& project = *registry_.Project;
    TPJO_Database& db = *registry_.Db;
    for (const Borehole& b : boreholes) {
      const int32_t id = project.OBJECT_AddNew(u"BOREHOLE", TUnitType::tuc_metric, -1);
      const String loc = IntToStr(id);
      // Kept in the order of the array: ids_[0] is B1, ids_[1] is B2, ids_[2] is B3. The site plan
      // and report tests pick their boreholes by these positions.
      ids_.push_back(id);
      db.ExecuteSQL(u"UPDATE STAVIX_LOC_BHHEAD SET LONGNAME = '" + String(b.Name) + u"', XCOORD = " +
                    Ext_Str::FloatToDotStrGeneral(b.X) + u", YCOORD = " + Ext_Str::FloatToDotStrGeneral(b.Y) +
                    u", ZCOORDB = " + Ext_Str::FloatToDotStrGeneral(b.Z) +
                    u", S1MAXDEPTH = " + Ext_Str::FloatToDotStrGeneral(b.MaxDepth) + u" WHERE LOCID = " + loc);
      // the location register places the borehole on a site plan
      TPJO_LocRegObjectData reg;
      reg.ProjectID = u"DEMO01";
      reg.LocationID = id;
      reg.ObjectType = u"BOREHOLE";
      // Project, location ID padded to four digits, then a fixed ending: ID 7 gives
      // DEMO010007LOC000. The report test builds its search key in the same layout, so the two
      // have to stay in step.
      reg.InvID = u"DEMO01" + Ext_Str::IntToStrZeroPad(id, 4) + u"LOC000";
      reg.LongName = b.Name;
      reg.XCoord = Ext_Str::FloatToDotStrGeneral(b.X);
      reg.YCoord = Ext_Str::FloatToDotStrGeneral(b.Y);
      reg.ZCoordB = Ext_Str::FloatToDotStrGeneral(b.Z);
      // The register entry repeats the name and coordinates of the head row. Both must carry the
      // same values, because the calculation searches BHHEAD while the site plan places boreholes
      // by the register.
      project.LOCREG_InsertUpdate(TExeCmdAction::tecmd_update, reg);
      db.ExecuteSQL(u"INSERT INTO STAVIX_LOC_BHVERS (PRJ_ID, LOCID, RECID, INTV) VALUES ('DEMO01', " + loc +
                    u", 1, 1)");
      // RECID restarts at 1 for each borehole, and the layers carry the same INTV of 1 as the
      // version row inserted just before.
      int rec = 0;
      for (const TVOZELayer& l : b.Layers)
        db.ExecuteSQL(u"INSERT INTO STAVIX_LOC_BHLAYV (PRJ_ID, LOCID, RECID, INTV, DEPTH, SLQWLF) VALUES "
                      u"('DEMO01', " + loc + u", " + IntToStr(++rec) + u", 1, " +
                      Ext_Str::FloatToDotStrGeneral(l.Depth) + u", " +
                      Ext_Str::FloatToDotStrGeneral(l.Conductivity) + u")");
    }

    // a layout with one single-object frame carrying the evaluation's parameters
    layout_ = TS_Stavix::CreateRoot<TSClass_Graphic>();
    layout_->SetIsLayout(true);
    layout_->SetNewPage(2100, 2970);
    frame_ = static_cast<TSClass_SObjectFrame*>(
        layout_->GraphicObjects()->AddClassToCollection(TSClass_SObjectFrame::StaticClassInfo()));
    frame_->Basic()->SetIdent(SLOT_SObjectFrame);
    frame_->Basic()->SetLayer(1);
    frame_->Basic()->SetElementRectangle(TElementRectangle{100, 100, 1800, 2700});
    // The parameters live in the layout's child at index 11, not in the frame. Tests fetch the
    // same child to change a value before they call Bind.
    TSClass_StringList* free = layout_->GetChild<TSClass_GraphicExtConfig>(11)->GraphicExtParameters();
    // All values are passed as text, lists separated by commas. No terrain file is among them, so
    // the height of the point has to come from the nearest borehole. The depths give the intervals
    // 0-50 and 50-100.
    const std::pair<const char16_t*, const char16_t*> parameters[] = {
        {u"SpecialFunction", u"DOZEZODIDEZOZO"}, {u"SearchTable", u"BHHEAD"}, {u"SearchXField", u"XCOORD"},
        {u"SearchYField", u"YCOORD"},           {u"SearchX", u"1000"},       {u"SearchY", u"1000"},
        {u"CalculationDistances", u"500,1000,2000"}, {u"DepthIntervals", u"50,100"}};
    for (const auto& [name, value] : parameters) free->SetValue(name, value);
  }

  // The layout goes first, because its frame is bound to the registry's database. The saved hook
  // is put back before the registry closes, so no later call reaches these databases through it.
  void TearDown() override {
    layout_.reset();
    PJO_InventoryServices().VirtualProjectNeeded = oldVirtualProject_;
    frametest::CloseDemoRegistry(registry_);
  }

  // BOREHOLE with its head, layer versions and layers (thermal
  // conductivity), and the type of the computed profile with a head.
  static void AddTypes(TPJO_Database& db) {
    TSClass_ObjectTypeDefinitions& otd = *db.DatabaseOTD();
    auto add = [&](TSClass_ObjectType* type, const char16_t* desc, const char16_t* system, int kind,
                   std::initializer_list<std::pair<const char16_t*, int>> fields) {
      vozetest::AddTable(otd, *type, desc, system, kind, fields);
    };
    TSClass_ObjectType* borehole = otd.ObjectTypes()->AddObjectType(u"BOREHOLE", u"Borehole", 0);
    add(borehole, u"BHHEAD", u"LOCHEAD", 1,
        {{u"LONGNAME", 80}, {u"XCOORD", 0}, {u"YCOORD", 0}, {u"ZCOORDB", 0}, {u"S1MAXDEPTH", 0}, {u"GISGW", 20},
         {u"GEOLPOS", 0}});
    add(borehole, u"BHVERS", u"LOCSVZN", 18, {});
    add(borehole, u"BHLAYV", u"LOCDEPTV", 19, {{u"SLQWLF", 0}});
    // The computed profile needs a type of its own: its LGRBSTV2 is what the frame's object later
    // reports as its descriptor, and the head fields take the name, position and height.
    TSClass_ObjectType* profile = otd.ObjectTypes()->AddObjectType(u"LGRBSTV2", u"Geothermal profile", 0);
    add(profile, u"GTHEAD", u"LOCHEAD", 1, {{u"LONGNAME", 80}, {u"XCOORD", 0}, {u"YCOORD", 0}, {u"ZCOORDB", 0}});
    otd.CheckObjectTypeStructures();
    // Rows are stored for boreholes only, so only that type has its LOC tables checked; the
    // profile is built in memory.
    db.TABLES_CheckObjectTypeLOCTables(u"BOREHOLE");
  }

  // The portal request without objects: the frame takes the database.
  void Bind() {
    TSO_PortalData request;
    // Has to match the name under which the demo registry lists its database. No objects are added
    // to the request, which is what makes the frame connect to the database as a whole.
    request.DataBase = u"Demo";
    TGraphicPortal(*layout_).PORTAL_DataToLayout(request);
  }

  // Looks the table up in an object and passes it to the overload below, which also serves tables
  // that belong to no object, such as the one in the report test.
  std::vector<std::string> Rows(const TSClass_StavixObject& o, const char16_t* table,
                                std::initializer_list<const char16_t*> fields) const {
    const TSClass_Table* t = o.TABLES_FindTable(table);
    if (!t) return {"no table"};
    return Rows(*t, fields);
  }
  static std::vector<std::string> Rows(const TSClass_Table& table, std::initializer_list<const char16_t*> fields) {
    return vozetest::TableRows(table, fields);
  }

  frametest::TDemoRegistry registry_;
  // decltype of a member access yields the member's declared type, not a reference, so this holds
  // a copy that survives the hook being replaced.
  decltype(PJO_InventoryServices().VirtualProjectNeeded) oldVirtualProject_;
  std::vector<int32_t> ids_;
  StavixPtr<TSClass_Graphic> layout_;
  // Points into layout_, which holds the frame among its graphic objects; it must not be used
  // after layout_ is reset.
  TSClass_SObjectFrame* frame_ = nullptr;
};

TEST_F(VOZEFrame, AFrameBoundToTheDatabaseShowsTheComputedProfile) {
  // Cleared beforehand, so that the check after Bind shows the request did not mark the layout as
  // bad.
  layout_->IsBadGraph = false;
  Bind();
  EXPECT_EQ(frame_->ConnectionType(), SLSCon_Database);
  EXPECT_FALSE(layout_->IsBadGraph);
  TSClass_StavixObject* profile = frame_->GetFirstFrameObject();
  ASSERT_NE(profile, nullptr);
  // The profile carries fixed identifiers instead of those of a stored borehole, whose project is
  // DEMO01.
  EXPECT_EQ(profile->ProjectID(), u"030164");
  EXPECT_EQ(profile->ObjectID(), 9999);
  EXPECT_EQ(profile->ObjectDescriptor(), u"LGRBSTV2");
  // B1 fills the upper interval, B2 adds nothing there, B3 the lower one
  EXPECT_EQ(Rows(*profile, u"%SEARCHRESULT", {u"LONGNAME", u"Abstand", u"Verwendet"}),
            (std::vector<std::string>{"B1|100|1", "B3|1500|1"}));
  // Same figures as for the direct calculation: (2.0 * 10 + 3.0 * 40) / 50 = 2.8 from B1 and 1.5
  // from B3. Getting them here shows that the text parameters of the layout reached the
  // calculation intact.
  EXPECT_EQ(Rows(*profile, u"%GEOTHERMICLOG", {u"DEPTH", u"WLF", u"OBJCOUNT", u"MINDEPTH", u"MAXDEPTH", u"DISTANCE"}),
            (std::vector<std::string>{"50|2.8|1|0|50|1", "100|1.5|1|50|100|3"}));
  EXPECT_EQ(profile->GENDATA_GetFieldContent(u"LONGNAME"), u"VOZE Geothermieportal");
  // Without a terrain file this is the ZCOORDB of B1, the nearest borehole.
  EXPECT_EQ(profile->GENDATA_GetElevation(), 100);
  // without the switch for the site plan, the master site plan stays empty
  EXPECT_EQ(layout_->GetChild<TSClass_SitePlan>(9)->SitePlanObjects()->ObjectCount(), 0);
}

TEST_F(VOZEFrame, TheSitePlanShowsTheBoreholesUsedAroundThePoint) {
  // Has to be set before Bind, since the site plan is filled while the request is applied.
  layout_->GetChild<TSClass_GraphicExtConfig>(11)->GraphicExtParameters()->SetValue(u"CreateSitePlan", u"1");
  Bind();
  auto* plan = layout_->GetChild<TSClass_SitePlan>(9);
  const TSClass_SitePlanObjects* objects = plan->SitePlanObjects();
  std::vector<int32_t> shown;
  for (int i = 0; i < objects->ObjectCount(); ++i) shown.push_back(objects->Object(i)->LocationID());
  // The order of the objects on the plan is not part of the expectation, so the IDs are sorted
  // before the comparison. B2 is missing because it added nothing to the profile, and "far"
  // because it lies beyond 2000 m.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<int32_t>{ids_[0], ids_[2]}));
  const TSClass_SitePlanParams* p = plan->SitePlanParams();
  EXPECT_EQ(p->XCoordFieldName(), u"XCOORD");
  EXPECT_EQ(p->YCoordFieldName(), u"YCOORD");
  // the square of the largest distance class around the point
  EXPECT_EQ(p->MinRP(), -1000);
  EXPECT_EQ(p->MaxRP(), 3000);
  EXPECT_EQ(p->MinHP(), -1000);
  EXPECT_EQ(p->MaxHP(), 3000);
}

TEST_F(VOZEFrame, OnlyTheSwitchedOnEvaluationRunsAndAFailedOneLeavesNoObject) {
  TSClass_StringList* free = layout_->GetChild<TSClass_GraphicExtConfig>(11)->GraphicExtParameters();
  // With another function name the frame is still connected to the database, but no profile is
  // computed and the frame stays without an object.
  free->SetValue(u"SpecialFunction", u"none");
  Bind();
  EXPECT_EQ(frame_->ConnectionType(), SLSCon_Database);
  EXPECT_EQ(frame_->GetFirstFrameObject(), nullptr);

  // a search table name that is no identifier is refused before any SQL runs
  free->SetValue(u"SpecialFunction", u"dozezodidezozo");
  free->SetValue(u"SearchTable", u"BHHEAD WHERE 1=1");
  // The error leaves Bind instead of being swallowed, and the frame must not keep a half-filled
  // profile.
  EXPECT_THROW(Bind(), EStavixError);
  EXPECT_EQ(frame_->GetFirstFrameObject(), nullptr);
}

// ----------------------------------------------------------------------------- report results

// An object-manager node of one borehole, as the object tree shows the
// objects of a query.
class BoreholeNode : public TSOM_Elementar {
  STAVIX_CLASS(BoreholeNode, TSOM_Elementar)
 public:
  TSOMNodeKind NodeKind() const override { return TSOMNodeKind::Object; }
  TPJO_PrjDefObj* GetObjectPrjDef() const override { return Def.get(); }
  // Gives the first object of the query's result, or null when there is no definition, no query or
  // an empty result. The cast is unchecked, so Obj_TSData may hold nothing other than a
  // TSClass_SQQuery.
  TSClass_SQResultObject* GetQueryResultObject() const override {
    TSClass_SQQuery* query = Def ? static_cast<TSClass_SQQuery*>(Def->Obj_TSData.get()) : nullptr;
    return query && query->QueryResult()->GetObjects()->Count() > 0 ? query->QueryResult()->GetObjects()->Object(0)
                                                                     : nullptr;
  }
  // Owns the definition and, through its Obj_TSData, the query; the result object returned above
  // is valid only as long as both exist.
  std::unique_ptr<TPJO_PrjDefObj> Def;
};
STAVIX_IMPLEMENT_CLASS(BoreholeNode, TSOM_Elementar)

TEST_F(VOZEFrame, AReportComputedForADocumentAsTextLinesAndAsATable) {
  static std::once_flag once;
  // Class registration lasts for the whole process, so the flag keeps a repeated run of this test
  // from registering the class a second time.
  std::call_once(once, [] { RegisterStavixClass(BoreholeNode::StaticClassInfo(), 62681); });
  // B1's layers: 10 m (2.0), 20 m (0), 50 m (3.0)
  auto node = TS_Stavix::CreateRoot<BoreholeNode>();
  node->Def = std::make_unique<TPJO_PrjDefObj>();
  auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  query->MakeResultFromObjectID(*registry_.Db, u"DEMO01" + Ext_Str::IntToStrZeroPad(ids_[0], 4) + u"???000", true);
  // The node takes over the query; the local pointer must not be used from here on.
  node->Def->Obj_TSData = std::move(query);
  ASSERT_NE(node->GetQueryResultObject(), nullptr);

  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  doc->SetNewPage(2100, 2970);
  std::vector<String> lines;
  TSClass_DrawReport* report =
      REPORT_CalculateResults(*doc, node.get(), u"BHLAYV", {u"$DEPTH$", u"$SLQWLF$;x,y"}, lines);
  ASSERT_NE(report, nullptr);
  // the frame and its report stay in the document
  ASSERT_EQ(doc->GraphicObjects()->Count(), 1);
  // The report hangs two levels below the frame, so its parent's parent is the document's only
  // element.
  EXPECT_EQ(report->ParentStavix->ParentStavix, doc->GraphicObjects()->Element(0));
  std::vector<std::string> text;
  for (const String& l : lines) text.push_back(ToUtf8(l));
  // cells joined by ",", a comma of the cells' texts written as "."
  EXPECT_EQ(text, (std::vector<std::string>{"10.0000,2.000,x.y", "20.0000,0.000,x.y", "50.0000,3.000,x.y"}));

  // into a table of another document: the texts as they are
  auto other = TS_Stavix::CreateRoot<TSClass_Graphic>();
  other->SetNewPage(2100, 2970);
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  // The cells go into the fields by position, the first text into A and the second into B, so the
  // table needs a field for each cell text.
  for (const char16_t* f : {u"A", u"B"}) table->FieldDefs()->AddField(f, u"C", 40, 0);
  REPORT_CalculateResults(*other, node.get(), u"BHLAYV", {u"$DEPTH$", u"$SLQWLF$;x,y"}, *table);
  // The "|" comes from Rows; the semicolon and comma inside the second cell are kept, since a
  // table needs no separators between its cells.
  EXPECT_EQ(Rows(*table, {u"A", u"B"}),
            (std::vector<std::string>{"10.0000|2.000;x,y", "20.0000|0.000;x,y", "50.0000|3.000;x,y"}));
}

}  // namespace
}  // namespace stavix
