// The query layer's loader rules: project id of the template object, the
// destination-field checks of user joins and templates, the id index, the
// point features of a result table with their per-record conversion, the
// loader's error text, and the owner-thread executor of thread loading.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "MapsTestSupport.h"
#include "TreeViewTestSupport.h"
#include "core/OwnerThreadExecutor.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "maps/GK_VectorLayer.h"
#include "maps/GK_CoordSystem.h"
#include "maps/TS_EGISConverter.h"
#include "maps/TS_EGISLayerConfig.h"
#include "maps/TS_EGISMapLayout.h"
#include "maps/TS_EGISQueryLayer.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQTemplate.h"

using namespace stavix;
using namespace stavix::mapstest;

namespace {

class EGISQueryLayer : public ::testing::Test {
 protected:
  void SetUp() override { EnsureMapClasses(); }

  // A result table of the register's columns with one record per row
  // (INVID, XCOORD, YCOORD, EPSG, SHORTNAME).
  static StavixPtr<TSClass_Table> ResultTable(const std::vector<std::vector<const char16_t*>>& rows) {
    auto table = TS_Stavix::CreateRoot<TSClass_Table>();
    table->TableStructure()->Description()->SetTab_Desc(u"LOCREG");
    for (const char16_t* f : {u"INVID", u"XCOORD", u"YCOORD", u"EPSG", u"SHORTNAME"})
      table->FieldDefs()->AddField(f, f == String(u"XCOORD") || f == String(u"YCOORD") || f == String(u"EPSG") ? u"N" : u"C",
                                   20, f == String(u"EPSG") ? 0 : 4);
    int32_t id = 1;
    for (const auto& row : rows) {
      TSClass_Record* r = table->TableData()->AppendRecord(id++, false);
      for (size_t i = 0; i < row.size(); ++i) r->SetValue(int(i), row[i]);
    }
    return table;
  }
};

TEST_F(EGISQueryLayer, TheProjectIdIsTheTemplateObjectsPrefixOrANewOne) {
  EXPECT_EQ(EGIS_QueryLayerProjectID(u"DEMO010001????000"), u"DEMO01");
  EXPECT_EQ(EGIS_QueryLayerProjectID(u"DEMO01"), u"DEMO01");
  const String fresh = EGIS_QueryLayerProjectID(u"DEMO0");
  EXPECT_EQ(fresh.size(), 6u);
  EXPECT_NE(fresh, u"DEMO0 ");
  EXPECT_NE(fresh.substr(0, 5), u"DEMO0") << "five characters are no project id";
  EXPECT_EQ(EGIS_QueryLayerProjectID(u"").size(), 6u);
}

TEST_F(EGISQueryLayer, UserJoinsAndTemplatesNeedTheirDestinationFields) {
  struct Case {
    TSQ_SingleQueryType Type;
    const char16_t *OID, *X, *Y;
    bool Coordinates;
    uint16_t Error;
    const char16_t* Named;
  };
  const Case cases[] = {
      {TSQ_SingleQueryType::sqsqt_UserJoin, u"T.INVID", u"T.XCOORD", u"T.YCOORD", true, 0, nullptr},
      {TSQ_SingleQueryType::sqsqt_UserJoin, u"T.INVID", u"", u"T.YCOORD", false, 3762, nullptr},
      {TSQ_SingleQueryType::sqsqt_UserJoin, u"", u"T.XCOORD", u"T.YCOORD", true, 3762, nullptr},
      {TSQ_SingleQueryType::sqsqt_UserTemplate, u"", u"T.XCOORD", u"T.YCOORD", true, 4875, u"OID"},
      {TSQ_SingleQueryType::sqsqt_UserTemplate, u"T.INVID", u"", u"T.YCOORD", true, 4875, u"XCOORD"},
      {TSQ_SingleQueryType::sqsqt_UserTemplate, u"T.INVID", u"T.XCOORD", u" ", true, 4875, u"YCOORD"},
      {TSQ_SingleQueryType::sqsqt_UserTemplate, u"T.INVID", u"", u"", false, 0, nullptr},
      {TSQ_SingleQueryType::sqsqt_DefaultJoin, u"", u"", u"", true, 0, nullptr},
      {TSQ_SingleQueryType::sqsqt_UserSQL, u"", u"", u"", true, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Type));
    SCOPED_TRACE(ToUtf8(String(c.OID) + u"|" + c.X + u"|" + c.Y));
    auto q = TS_Stavix::CreateRoot<TSClass_SQSingleQuery>();
    q->SetQueryType(c.Type);
    TSClass_SQTemplateDestFields* dest = q->TemplateDef()->DestFields();
    dest->SetField(6, c.OID);
    dest->SetField(4, c.X);
    dest->SetField(5, c.Y);
    try {
      EGIS_CheckQueryLayerTemplateFields(*q, c.Coordinates);
      EXPECT_EQ(c.Error, 0);
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), c.Error);
      if (c.Named) EXPECT_EQ(e.Message(), GetMessageFmt(4875, {String(c.Named)}));
    }
  }
}

TEST_F(EGISQueryLayer, DuplicateObjectIdsGiveTwoFeaturesAndTheFirstIsIndexed) {
  auto table = ResultTable({{u"DEMO010001????000", u"10", u"20", u"", u"B1"},
                            {u"DEMO010002????000", u"11", u"21", u"", u"B2"},
                            {u"demo010001????000", u"12", u"22", u"", u"B1 again"}});
  TEGISQueryIDIndex index;
  const auto points = EGIS_QueryTablePoints(*table, {u"XCOORD", u"YCOORD", u"INVID", u"EPSG"}, 0, nullptr, index);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_TRUE(points[0].Indexed);
  EXPECT_TRUE(points[1].Indexed);
  EXPECT_FALSE(points[2].Indexed);
  EXPECT_EQ(index.Count(), 2u);
  EXPECT_EQ(index.Find(u"DEMO010001????000"), 0);
  EXPECT_EQ(index.Find(u"DEMO010002????000"), 1);
  EXPECT_EQ(index.Find(u"DEMO019999????000"), -1);
  EXPECT_EQ(points[2].X, 12);
  EXPECT_EQ(points[2].Y, 22);
}

// Each record converts from its own code; codes 0 and 1, a missing code and
// the map's own code are left as they are; without a map code nothing converts.
TEST_F(EGISQueryLayer, EachRecordConvertsFromItsOwnEPSGCode) {
  auto table = ResultTable({{u"A", u"3500000", u"5800000", u"31467", u"GK"},
                            {u"B", u"500000", u"5700000", u"25832", u"UTM"},
                            {u"C", u"7", u"8", u"0", u"none"},
                            {u"D", u"7", u"8", u"1", u"local"},
                            {u"E", u"7", u"8", u"", u"empty"},
                            {u"F", u"7", u"8", u"4326", u"map's own"},
                            {u"G", u"", u"8", u"31467", u"no x"},
                            {u"H", u"7,5", u"8", u"31467", u"comma"}});
  std::vector<uint32_t> asked;
  const TEGISPointTransform shift = [&asked](uint32_t from, uint32_t to, double& x, double& y) {
    EXPECT_EQ(to, 4326u);
    asked.push_back(from);
    x = from, y = -double(from);
    return true;
  };
  TEGISQueryIDIndex index;
  const auto points = EGIS_QueryTablePoints(*table, {u"XCOORD", u"YCOORD", u"INVID", u"EPSG"}, 4326, shift, index);
  ASSERT_EQ(points.size(), 7u) << "the record without x makes no feature";
  EXPECT_EQ(asked, (std::vector<uint32_t>{31467, 25832, 31467}));
  EXPECT_EQ(points[0].X, 31467);
  EXPECT_EQ(points[1].Y, -25832);
  for (int i = 2; i <= 5; ++i) EXPECT_EQ(points[size_t(i)].X, 7) << ToUtf8(points[size_t(i)].ObjectID);
  EXPECT_EQ(points[6].ObjectID, u"H");
  EXPECT_EQ(points[6].X, 31467);

  asked.clear();
  TEGISQueryIDIndex second;
  const auto unconverted = EGIS_QueryTablePoints(*table, {u"XCOORD", u"YCOORD", u"INVID", u"EPSG"}, 0, shift, second);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(unconverted[0].X, 3500000);
  TEGISQueryIDIndex third;
  EGIS_QueryTablePoints(*table, {u"XCOORD", u"YCOORD", u"INVID", u""}, 4326, shift, third);
  EXPECT_TRUE(asked.empty()) << "without an EPSG column nothing converts";
  // a failed conversion keeps the record's coordinates
  TEGISQueryIDIndex fourth;
  const auto kept = EGIS_QueryTablePoints(*table, {u"XCOORD", u"YCOORD", u"INVID", u"EPSG"}, 4326,
                                          [](uint32_t, uint32_t, double& x, double&) { x = -1; return false; }, fourth);
  EXPECT_EQ(kept[0].X, 3500000);
}

// A layer whose points keep their own coordinates has their system when
// they all share one; records without a system do not count.
TEST_F(EGISQueryLayer, TheCommonEPSGCodeOfTheRecordsIsTheLayersSystem) {
  struct Case {
    const char* Name;
    std::vector<const char16_t*> Codes;
    const char16_t* Column;
    uint32_t Expected;
  } cases[] = {
      {"all alike", {u"31467", u"31467"}, u"EPSG", 31467},
      {"without a system beside them", {u"", u"0", u"1", u"31467"}, u"EPSG", 31467},
      {"two systems", {u"31467", u"25832"}, u"EPSG", 0},
      {"none", {u"", u"0"}, u"EPSG", 0},
      {"no such column", {u"31467"}, u"NOEPSG", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::vector<const char16_t*>> rows;
    for (const char16_t* code : c.Codes) rows.push_back({u"A", u"1", u"2", code, u""});
    auto table = ResultTable(rows);
    EXPECT_EQ(EGIS_CommonEPSGCode(*table, c.Column), c.Expected);
  }
}

TEST_F(EGISQueryLayer, RecordsASequenceRuledOutAreNotSelectable) {
  auto table = ResultTable({{u"A", u"1", u"2", u"", u""}, {u"B", u"3", u"4", u"", u""}});
  table->GetRecord(0)->RecordSelected = true;
  table->GetRecord(1)->RecordSelected = false;
  TEGISQueryIDIndex index;
  const auto points = EGIS_QueryTablePoints(*table, {u"XCOORD", u"YCOORD", u"INVID", u""}, 0, nullptr, index);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_TRUE(points[0].Selected);
  EXPECT_FALSE(points[1].Selected);
  EXPECT_TRUE(EGIS_ShapeSelectable(points[0].Selected ? u"1" : u"0"));
  EXPECT_FALSE(EGIS_ShapeSelectable(points[1].Selected ? u"1" : u"0"));
  EXPECT_TRUE(EGIS_ShapeSelectable(u""));
}

TEST_F(EGISQueryLayer, TheLoaderErrorNamesTheLayerThenTheLinesNewestFirst) {
  EStavixError e = EStavixError::CreateStr(u"inner");
  EStavixError outer = EStavixError::CreateEResFmt(e, 4860, {String(u"Boreholes")});
  const String text = EGIS_LoaderErrorDescription(u"Boreholes", outer);
  const String head = GetMessageFmt(4876, {String(u"Boreholes")}) + u"\r\n\r\n";
  ASSERT_EQ(text.substr(0, head.size()), head);
  const String rest = text.substr(head.size());
  EXPECT_LT(rest.find(GetMessageFmt(4860, {String(u"Boreholes")})), rest.find(u"inner")) << ToUtf8(rest);
  EXPECT_EQ(EGIS_LoaderErrorDescription(u"L", std::runtime_error("plain")), GetMessageFmt(4876, {String(u"L")}) + u"\r\n\r\nplain");
}

// A loader on a worker thread runs its database read and viewer changes on
// the owner thread; an exception there reaches the worker; the end
// notification runs on the owner thread.
TEST_F(EGISQueryLayer, AThreadLoadRunsItsSynchronisedWorkOnTheOwnerThread) {
  TOwnerThreadExecutor owner;
  const std::thread::id ownerId = std::this_thread::get_id();
  std::vector<std::thread::id> ranOn;
  std::atomic<bool> finished{false};
  bool failurePassed = false;
  std::thread worker([&] {
    owner.Synchronize([&] { ranOn.push_back(std::this_thread::get_id()); });
    try {
      owner.Synchronize([] { throw EStavixError::CreateRes(4876); });
    } catch (const EStavixError& e) {
      failurePassed = e.SDError() == 4876;
    }
    owner.Queue([&] {
      ranOn.push_back(std::this_thread::get_id());
      finished = true;
    });
  });
  owner.RunUntil([&] { return finished.load(); });
  worker.join();
  EXPECT_TRUE(failurePassed);
  ASSERT_EQ(ranOn.size(), 2u);
  for (const auto& id : ranOn) EXPECT_EQ(id, ownerId);
  // on the owner thread itself the work runs at once
  int direct = 0;
  owner.Synchronize([&] { ++direct; });
  EXPECT_EQ(direct, 1);
}

StavixPtr<TSClass_EGIS_LayerQuery> NewQueryLayer() {
  auto layer = TS_Stavix::CreateRoot<TSClass_EGIS_LayerQuery>();
  layer->SetDefaults();
  layer->SetDisplayName(u"Boreholes");
  return layer;
}

TEST_F(EGISQueryLayer, ANewQueryLayerIsOfKindQuery) {
  auto layer = NewQueryLayer();
  EXPECT_EQ(layer->LayerType(), lt_StavixQuery);
  ASSERT_NE(layer->SQQuery(), nullptr);
  EXPECT_EQ(layer->LayerEPSGCode(), 0u);
  EXPECT_EQ(layer->TemplateObjID(), u"");
}

// The tree below a query layer shows its query's layer configuration and
// favoured layouts; the digitizing object only once a load found class data
// (see the class-data test of the database layer tests).
TEST_F(EGISQueryLayer, TheTreeShowsTheQuerysConfigurationAndLayouts) {
  auto layer = NewQueryLayer();
  ASSERT_NE(layer->QueryLayerConfig(), nullptr);
  const std::vector<TS_Stavix*> expected = {layer->QueryLayerConfig(), layer->SQQuery()->FavouredQueryLayouts()};
  EXPECT_EQ(treetest::ShownBelow(*layer), expected);
  layer->LayerBasic()->SetUseForDigitize(true);
  EXPECT_EQ(treetest::ShownBelow(*layer), expected) << "no class data was loaded";
}

// Without a map and its database the build reports 2729 after the layer's
// load-error line and makes no kit layer.
TEST_F(EGISQueryLayer, ABuildWithoutADatabaseReportsIt) {
  auto layer = NewQueryLayer();
  layer->BuildLayer(UseCompleteLoading);
  ASSERT_GE(layer->ErrorStack().size(), 2u);
  EXPECT_EQ(layer->ErrorStack()[0], GetMessageFmt(4876, {String(u"Boreholes")}));
  EXPECT_EQ(layer->ErrorStack()[1], GetMessageFmt(2729, {String()}));
  EXPECT_EQ(layer->TatukLayer(), nullptr);
}

TEST_F(EGISQueryLayer, TheObjectIdFieldIsExactOrTheFirstThatContainsIt) {
  struct Case {
    std::vector<const char16_t*> Fields;
    const char16_t* Expected;
  };
  const Case cases[] = {{{u"NAME", u"INVID"}, u"INVID"},
                        {{u"NAME", u"Loc.invid", u"INVID2"}, u"LOC.INVID"},
                        {{u"NAME", u"XCOORD"}, u""}};
  for (const Case& c : cases) {
    auto layer = NewQueryLayer();
    auto kit = std::make_unique<gk::GkVectorLayer>();
    for (const char16_t* f : c.Fields) kit->AddField(f, gk::GkFieldType::String, 20, 0);
    layer->SetTatukLayer(std::move(kit));
    layer->FObjIDFldName = u"INVID";
    EXPECT_EQ(layer->GetObjIDFieldname(), c.Expected);
  }
}

// A feature a sequence ruled out ("%EGIS_SELECTION" 0) cannot be selected;
// the others add and remove their id in the selected ids.
TEST_F(EGISQueryLayer, ClickingAFeatureTheSequenceRuledOutLeavesItUnselected) {
  auto layer = NewQueryLayer();
  auto kit = std::make_unique<gk::GkVectorLayer>();
  kit->AddField(u"INVID", gk::GkFieldType::String, 20, 0);
  kit->AddField(kEGISSelectionField, gk::GkFieldType::Number, 1, 0);
  gk::GkShape& kept = kit->CreateShape(gk::GkShapeKind::Point);
  kept.SetField(u"INVID", Variant(u"A"));
  kept.SetField(kEGISSelectionField, Variant(1));
  gk::GkShape& out = kit->CreateShape(gk::GkShapeKind::Point);
  out.SetField(u"INVID", Variant(u"B"));
  out.SetField(kEGISSelectionField, Variant(0));
  layer->SetTatukLayer(std::move(kit));
  layer->FObjIDFldName = u"INVID";
  kept.SetSelected(true);
  layer->ShapeSelectionChanged(&kept);
  out.SetSelected(true);
  layer->ShapeSelectionChanged(&out);
  EXPECT_FALSE(out.Selected());
  EXPECT_EQ(layer->SelectedObjectIDs(), (std::vector<String>{u"A"}));
  kept.SetSelected(false);
  layer->ShapeSelectionChanged(&kept);
  EXPECT_TRUE(layer->SelectedObjectIDs().empty());
}

// Date and time-stamp values go to the shape as dates, the others as texts;
// empty values are left unset.
TEST_F(EGISQueryLayer, DateFieldsAreWrittenAsDates) {
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  table->FieldDefs()->AddField(u"INVID", u"C", 16, 0);
  table->FieldDefs()->AddField(u"DRILLED", u"D", 8, 0);
  table->FieldDefs()->AddField(u"DEPTH", u"N", 8, 2);
  table->FieldDefs()->AddField(u"REMARK", u"C", 20, 0);
  TSClass_Record* r = table->TableData()->AppendRecord(1, false);
  r->SetValue(0, u"DEMO010001BOH000");
  r->SetValueDate(1, 45000.0);
  r->SetValue(2, u"12.5");
  gk::GkVectorLayer layer;
  TEGISFormatConverter().CreateStructureFromTable(*table, layer);
  gk::GkShape& shape = layer.CreateShape(gk::GkShapeKind::Point);
  String errors;
  EGIS_SetQueryShapeAttributes(*table, *r, shape, u"DEMO010001BOH000", errors);
  EXPECT_TRUE(errors.empty()) << ToUtf8(errors);
  const Variant drilled = shape.GetField(u"DRILLED");
  EXPECT_EQ(drilled.Type(), VarType::Date);
  EXPECT_EQ(drilled.AsDouble(), 45000.0);
  EXPECT_EQ(shape.GetField(u"INVID").AsString(), u"DEMO010001BOH000");
  EXPECT_EQ(shape.GetField(u"DEPTH").AsDouble(), 12.5);
  EXPECT_TRUE(shape.GetField(u"REMARK").IsEmpty());
}

// Features with a web action inside the extent give the portal's links at
// their centroids; the others give none.
TEST_F(EGISQueryLayer, ThePortalLinksAreTheFeaturesWithAWebAction) {
  auto layer = NewQueryLayer();
  auto kit = std::make_unique<gk::GkVectorLayer>();
  TEGISFormatConverter::AddPortalLinkFields(*kit);
  const struct {
    double X, Y;
    const char16_t* Action;
  } shapes[] = {{10, 20, u"Open"}, {11, 21, u""}, {500, 500, u"Open"}};
  for (const auto& s : shapes) {
    gk::GkShape& shape = kit->CreateShape(gk::GkShapeKind::Point);
    shape.AddPoint({s.X, s.Y, 0});
    shape.SetField(kEGISWebActionField, Variant::FromString(s.Action));
    shape.SetField(u"%EGIS_URL", Variant::FromString(u"url" + IntToStr(int(s.X))));
    shape.SetField(u"%EGIS_HREF", Variant::FromString(u"href" + IntToStr(int(s.X))));
  }
  kit->RecalcExtent();
  layer->SetTatukLayer(std::move(kit));
  std::vector<std::unique_ptr<TSimpleLink>> links;
  layer->PORTAL_GetLinkMap(links, {0, 0, 100, 100});
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0]->x, 10);
  EXPECT_EQ(links[0]->y, 20);
  EXPECT_EQ(links[0]->WebAction, u"Open");
  EXPECT_EQ(links[0]->URL, u"url10");
  EXPECT_EQ(links[0]->HREF, u"href10");
  // a layer without portal fields gives nothing
  auto plain = NewQueryLayer();
  plain->SetTatukLayer(std::make_unique<gk::GkVectorLayer>());
  plain->PORTAL_GetLinkMap(links, {0, 0, 100, 100});
  EXPECT_EQ(links.size(), 1u);
}

// A new layer's query configuration offers the query-layer methods: the
// first of them is the hot-link method.
TEST_F(EGISQueryLayer, TheFirstConfiguredMethodIsTheHotlink) {
  auto layer = NewQueryLayer();
  ASSERT_NE(layer->QueryLayerConfig(), nullptr);
  TSClass_EGIS_SingleObjectMethods* methods = layer->QueryLayerConfig()->SingleObjectMethods();
  ASSERT_GT(methods->Count(), 0);
  EXPECT_EQ(layer->CurrentHotlinkMethodID(), methods->Method(0)->MethodID());
  EXPECT_EQ(layer->FCurrentHotlinkCursorID, methods->Method(0)->CursorID());
  // a hot-link chosen before stays
  auto chosen = TS_Stavix::CreateRoot<TSClass_EGIS_LayerQuery>();
  chosen->SetCurrentHotlinkMethodID(3);
  chosen->SetDefaults();
  EXPECT_EQ(chosen->CurrentHotlinkMethodID(), 3);
}

// The query's layer configuration styles a new layer's kit layer and is
// kept in the settings; reading back stores the kit layer's parameters and
// coordinate system in the query and the layer.
TEST_F(EGISQueryLayer, TheQueryConfigurationStylesTheKitLayerAndReadsBack) {
  auto layer = NewQueryLayer();
  layer->QueryLayerConfig()->SetLayerConfigString(u"Marker.Size=12");
  auto kit = std::make_unique<gk::GkVectorLayer>();
  kit->SetCaption(u"old");
  layer->SetTatukLayer(std::move(kit));
  layer->AssignLayerParams();
  EXPECT_EQ(layer->TatukLayer()->SaveParamsToText(), u"Marker.Size=12");
  EXPECT_EQ(layer->LayerBasic()->LayerConfigString(), u"Marker.Size=12");
  EXPECT_EQ(layer->TatukLayer()->Caption(), u"Boreholes");

  layer->TatukLayer()->LoadParamsFromText(u"Marker.Size=20");
  layer->TatukLayer()->SetCS(gk::GkCSByEPSG(31467));
  layer->GetLayerParamsFromGIS();
  EXPECT_EQ(layer->QueryLayerConfig()->LayerConfigString(), u"Marker.Size=20");
  EXPECT_EQ(layer->LayerEPSGCode(), 31467u);
}

// A map that counts the refreshes of its layers.
class RefreshMap : public TS_Stavix, public IEGISMapHost {
  STAVIX_CLASS(RefreshMap, TS_Stavix)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_EGIS_Layers>(1);
  }
  TSClass_EGIS_Layers* MapLayers() const override { return GetChild<TSClass_EGIS_Layers>(1); }
  void RefreshLayer(TSClass_EGIS_LayerElementar& layer, bool withParams) override {
    ++Refreshes;
    EXPECT_TRUE(withParams);
    // a refresh that changes the extent again is not followed
    layer.OnDoVisibleExtentChange(nullptr);
  }
  int Refreshes = 0;
};
STAVIX_IMPLEMENT_CLASS(RefreshMap, TS_Stavix)

// A visible-extent change reloads a layer that asks for visible data only,
// never while it is being rebuilt.
TEST_F(EGISQueryLayer, AVisibleExtentChangeRefreshesOnlyLayersThatAskForIt) {
  auto map = TS_Stavix::CreateRoot<RefreshMap>();
  auto* layer = static_cast<TSClass_EGIS_LayerQuery*>(
      map->MapLayers()->AddClassToCollection(TSClass_EGIS_LayerQuery::StaticClassInfo()));
  layer->SetDefaults();
  layer->OnDoVisibleExtentChange(nullptr);
  EXPECT_EQ(map->Refreshes, 0);
  layer->LayerBasic()->SetRequestVisibleDataOnly(true);
  layer->OnDoVisibleExtentChange(nullptr);
  EXPECT_EQ(map->Refreshes, 1);
}

}  // namespace
