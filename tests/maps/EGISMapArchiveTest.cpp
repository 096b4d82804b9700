// A map document stored in a project's document archive (SQLite): the
// archive prepares it through the maps area (the stored map loaded and
// prepared with the document's map view) and draws it through the
// document, and the change of a copy rewrites its stored content.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "MapsTestSupport.h"
#include "SDO_TestFixtures.h"
#include "SectionTestSupport.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "graphics/GfxCairo.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/GK_Export.h"
#include "maps/GK_MapView.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISMapLayout.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGISQueryLayer.h"
#include "maps/TS_EGIS_Map.h"
#include "model/ModelClasses.h"
#include "model/TS_SystemStructures.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQTables.h"
#include "queries/TS_SQTemplate.h"

using namespace stavix;
using namespace stavix::mapstest;

namespace {

namespace fs = std::filesystem;

class EGISMapArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMapClasses();
    AddModelClasses();
    AddDocumentArchiveClasses();
    CreateSystemStructures();
    SetADCMainObjectTypeDefs(std::make_shared<TADCObjectTypeDefs>());
    dir_ = sdotest::TempDir() + "/egismap_" + std::to_string(::getpid());
    fs::create_directories(dir_);
    const std::string file = dir_ + "/project.db";
    fs::remove(file);
    auto made = sdotest::OpenSQLite(file, [](TSDO_DataBaseType t, const String& n) {
      return std::unique_ptr<TSDODatabase>(new TPJO_Database(t, n));
    });
    ASSERT_NE(made, nullptr);
    db_.reset(static_cast<TPJO_Database*>(made.release()));
    db_->TABLES_CheckSystemTables(true);
    db_->DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
  }
  void TearDown() override {
    db_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Stores a map of one query layer (all locations of the register, no
  // parameters), in EPSG 31467, packed, with the stream version given.
  int32_t StoreMap(uint8_t version = 4) {
    auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
    map->GetMapSettings()->SetEPSGCode(31467);
    auto* layer = static_cast<TSClass_EGIS_LayerQuery*>(
        map->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerQuery::StaticClassInfo()));
    layer->SetDefaults();
    layer->SetDisplayName(u"Boreholes");
    layer->LayerBasic()->SetActive(true);
    TSClass_SQQuery* query = layer->SQQuery();
    query->SetQueryName(u"Locations");
    query->SetQueryResultType(TSQ_QueryResultType::sqqrt_loc);
    TSClass_SQSingleQuery* single = query->Queries()->UnionQueries()->AddQuery();
    single->SetQueryType(TSQ_SingleQueryType::sqsqt_DefaultJoin);
    single->Tables()->AddTable(u"LOCREG");
    single->ResultFields()->AddResultField(u"LOCREG.SHORTNAME");
    TADCObject doc;
    doc.ADC_PRJID = u"DBDEF";
    doc.ADC_INVID = u"DATABASE";
    doc.ADC_TYPE = u"SGM";
    doc.ADC_NAME = u"Site map";
    doc.ADC_DATA = std::make_unique<TMemoryStream>();
    map->SaveStavixClassToStream(*doc.ADC_DATA);
    doc.ADC_DATA->Data()[4 + std::string("Stavix20-StavixEmbeddedGISMap").size()] = version;
    doc.ADC_SIZE = int32_t(doc.ADC_DATA->Size());
    doc.ZipData();
    db_->DOCUMENTS_AddDocument(doc, true);
    return doc.ADC_ID;
  }

  std::string dir_;
  std::unique_ptr<TPJO_Database> db_;
};

TEST_F(EGISMapArchive, TheArchivePreparesAndDrawsAStoredMap) {
  const int32_t id = StoreMap();
  std::unique_ptr<TADCObject> doc = db_->DOCUMENTS_GetADCObjectByID(id);
  ASSERT_NE(doc, nullptr);
  auto layout = TS_Stavix::CreateRoot<TSClass_EGIS_MapLayout>();
  TADC_EGISMapInfo* info = doc->EGIS_CreateMapInfo(layout.get());
  db_->DOCUMENTS_ADCPrepare(*doc, ADCPrepareBit(TADC_PrepareOption::AdcPo_GraphicDisplay));
  if (const auto* why = dynamic_cast<const TADCInfo*>(doc->ADC_PRDATA.get())) ADD_FAILURE() << ToUtf8(why->ADC_Info);
  ASSERT_TRUE(doc->IsPreparedEGISMap());
  auto* map = doc->PreparedObject()->As<TSClass_EGIS_Map>();
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->IsScreenDumpMap());
  EXPECT_EQ(map->DataBase(), db_.get()) << "the map reads the database of its document";
  EXPECT_EQ(map->CurrentMapADC(), doc.get());
  EXPECT_FALSE(map->ContainsErrorLayer()) << ToUtf8(map->GetMapLoadErrorsText());
  // the stored query came back with its single query (the maps area reads
  // the query classes it stores) and ran over the document's database
  auto* layer = static_cast<TSClass_EGIS_LayerQuery*>(map->GetLayer(0));
  EXPECT_EQ(layer->SQQuery()->Queries()->UnionQueries()->Count(), 1);
  EXPECT_NE(layer->TatukVectorLayer(), nullptr);
  EXPECT_EQ(info->MapUnits, u"metre");
  EXPECT_EQ(layout->MapRuntimeInformation()->FPossiblePortalLinkLayers, (std::vector<String>{u"Boreholes"}));
  gfx::CairoRasterDC page(100, 100, 96);
  TRect target{0, 0, 100, 100};
  EXPECT_TRUE(doc->StrBlt(page, target, 96, true, true, target)) << "a map without failed layers answers true";
}

// The map answers its layers as their host: the version it was read with,
// its loading state and the rebuild a query layer asks for.
TEST_F(EGISMapArchive, TheMapIsTheHostOfItsLayers) {
  const int32_t id = StoreMap(3);
  std::unique_ptr<TADCObject> doc = db_->DOCUMENTS_GetADCObjectByID(id);
  ASSERT_NE(doc, nullptr);
  db_->DOCUMENTS_ReadDocumentData(*doc, true);
  auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  doc->ADC_DATA->SetPosition(0);
  map->LoadStavixClassFromStream(*doc->ADC_DATA);
  map->SetCurrentDB(db_.get());
  const IEGISMapHost& host = *map;
  EXPECT_EQ(host.MapInternalVersion(), 3);
  EXPECT_FALSE(host.MapInLoadSettings());
  // a document layer of an old map cannot show a document id above 16 bits
  auto* plan = static_cast<TSClass_EGIS_LayerADC*>(
      map->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerADC::StaticClassInfo()));
  plan->SetDisplayName(u"Plan");
  plan->LayerBasic()->SetLayerType(lt_SHP);
  plan->SetADC_ID(70000);
  try {
    plan->BuildLayer(UseCompleteLoading);
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 5069);
    EXPECT_NE(e.Message().find(u"format 3.0"), String::npos) << ToUtf8(e.Message());
  }
  map->RemoveEGISLayer(1);

  // a query layer that shows only the visible data is rebuilt by the map
  auto* layer = static_cast<TSClass_EGIS_LayerQuery*>(map->GetLayer(0));
  bool inLoad = false;
  map->OnMapLoadProgress = [&](int32_t, int32_t) { inLoad = host.MapInLoadSettings(); };
  gk::MapView view;
  map->LoadMapSettings(&view, UseCompleteLoading);
  EXPECT_TRUE(inLoad) << "the layers are built while the map loads its settings";
  int rebuilt = 0;
  map->OnMapActiveLayerContentChanged = [&rebuilt](TSClass_EGIS_Map*) { ++rebuilt; };
  layer->LayerBasic()->SetRequestVisibleDataOnly(true);
  layer->OnDoVisibleExtentChange(nullptr);
  EXPECT_EQ(rebuilt, 1);
  EXPECT_FALSE(layer->HasLoadErrors()) << ToUtf8(layer->ErrorText());
  map->LoadMapSettings(nullptr, UseCompleteLoading);
}

// Document layers open the documents of the map's archive: a linked shape
// document from the path its entry stores, a document stored in the
// database from a temporary file of the configured temporary folder.
TEST_F(EGISMapArchive, DocumentLayersOpenTheDocumentsOfTheArchive) {
  gk::GkVectorLayer site;
  site.AddField(u"NAME", gk::GkFieldType::String, 20, 0);
  gk::GkShape& area = site.CreateShape(gk::GkShapeKind::Polygon);
  area.AddPart();
  for (auto [x, y] : {std::pair{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}})
    area.AddPoint({3500000.0 + x, 5800000.0 + y, 0});
  area.SetField(u"NAME", Variant(String(u"Site")));
  site.SetCS(gk::GkCSByEPSG(31467));
  const std::string shapeFile = dir_ + "/site.shp";
  ASSERT_TRUE(gk::GkExportLayer(site, 1152, FromUtf8(shapeFile)));
  TADCObject shape;
  shape.ADC_PRJID = u"DBDEF";
  shape.ADC_INVID = u"DATABASE";
  shape.ADC_TYPE = u"SHP";
  shape.ADC_NAME = u"Site outline";
  shape.ADC_FILE = FromUtf8(shapeFile);
  db_->DOCUMENTS_AddDocument(shape, false);
  const std::string csvText = "WKT,NAME\n\"POINT (3500020 5800020)\",W1\n\"POINT (3500080 5800030)\",W2\n";
  TADCObject wells;
  wells.ADC_PRJID = u"DBDEF";
  wells.ADC_INVID = u"DATABASE";
  wells.ADC_TYPE = u"CSV";
  wells.ADC_NAME = u"Wells";
  wells.ADC_DATA = std::make_unique<TMemoryStream>(Bytes(csvText.begin(), csvText.end()));
  wells.ADC_SIZE = int32_t(csvText.size());
  db_->DOCUMENTS_AddDocument(wells, true);
  const std::string tmp = dir_ + "/tmp";
  fs::create_directories(tmp);
  const char* savedTmp = std::getenv("TMPDIR");
  const std::string restore = savedTmp ? savedTmp : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);

  auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  map->SetCurrentDB(db_.get());
  map->GetMapSettings()->SetEPSGCode(31467);
  std::unique_ptr<TADCObject> shapeDoc = db_->DOCUMENTS_GetADCObjectByID(shape.ADC_ID);
  std::unique_ptr<TADCObject> wellsDoc = db_->DOCUMENTS_GetADCObjectByID(wells.ADC_ID);
  ASSERT_TRUE(shapeDoc && wellsDoc);
  TSClass_EGIS_LayerADC* outline = map->PrepareLayerFromDoc(shapeDoc.get(), String());
  TSClass_EGIS_LayerADC* points = map->PrepareLayerFromDoc(wellsDoc.get(), String());
  if (restore.empty())
    ::unsetenv("TMPDIR");
  else
    ::setenv("TMPDIR", restore.c_str(), 1);
  ASSERT_TRUE(outline && points);
  EXPECT_FALSE(outline->HasLoadErrors()) << ToUtf8(outline->ErrorText());
  EXPECT_EQ(outline->FFileName, FromUtf8(shapeFile)) << "a linked document opens where its entry points";
  ASSERT_NE(outline->TatukVectorLayer(), nullptr);
  EXPECT_EQ(outline->TatukVectorLayer()->ShapeCount(), 1u);
  EXPECT_FALSE(points->HasLoadErrors()) << ToUtf8(points->ErrorText());
  const fs::path local = fs::path(ToUtf8(points->FFileName));
  EXPECT_EQ(local.parent_path(), fs::path(tmp)) << local;
  std::ifstream in(local, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), csvText);
  ASSERT_NE(points->TatukVectorLayer(), nullptr);
  EXPECT_EQ(points->TatukVectorLayer()->ShapeCount(), 2u);

  // a document the archive does not hold reports 2132
  auto* lost = static_cast<TSClass_EGIS_LayerADC*>(
      map->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerADC::StaticClassInfo()));
  lost->SetDisplayName(u"Lost");
  lost->LayerBasic()->SetLayerType(lt_SHP);
  lost->SetADC_ID(999);
  lost->BuildLayer(UseCompleteLoading);
  ASSERT_EQ(lost->ErrorStack().size(), 2u);
  EXPECT_EQ(lost->ErrorStack()[1], GetMessageFmt(2132, {999}));
  EXPECT_EQ(lost->TatukLayer(), nullptr);
}

// A cross-section layer reads its graphic documents from the map's archive:
// the line of section of a stored graphic, drawn from the buffer while the
// document is unchanged.
TEST_F(EGISMapArchive, CrossSectionLayersReadTheGraphicsOfTheArchive) {
  auto graphic = sectiontest::NewGraphicWithSection();
  TSClass_Section* section = sectiontest::MasterSection(*graphic);
  ASSERT_NE(section, nullptr);
  section->LoadSLine({{{3500000, 5800000}, {3500050, 5800020}, {3500100, 5800000}}});
  TADCObject stored;
  stored.ADC_PRJID = u"DBDEF";
  stored.ADC_INVID = u"DATABASE";
  stored.ADC_TYPE = u"SGF";
  stored.ADC_NAME = u"Section A";
  stored.ADC_DATA = std::make_unique<TMemoryStream>();
  graphic->SaveStavixClassToStream(*stored.ADC_DATA);
  stored.ADC_SIZE = int32_t(stored.ADC_DATA->Size());
  stored.ADC_DATETIME = 46000.5;
  db_->DOCUMENTS_AddDocument(stored, true);

  auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  map->SetCurrentDB(db_.get());
  auto* layer = static_cast<TSClass_EGIS_LayerCrossSection*>(
      map->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerCrossSection::StaticClassInfo()));
  layer->SetDisplayName(u"Sections");
  layer->AddDocReference(uint32_t(stored.ADC_ID));
  layer->AddDocReference(999);  // no such document: reported, the others are drawn
  for (int build = 0; build < 2; ++build) {
    SCOPED_TRACE(build);
    layer->BuildLayer(UseCompleteLoading);
    EXPECT_EQ(layer->ErrorStack(), (std::vector<String>{layer->MsgLoadError(), GetMessageFmt(2132, {999})}));
    EXPECT_EQ(layer->LoadedDocuments, build == 0 ? 1 : 0) << "an unchanged document is drawn from its buffer";
    const gk::GkVectorLayer* kit = layer->TatukVectorLayer();
    ASSERT_NE(kit, nullptr);
    ASSERT_EQ(kit->ShapeCount(), 1u);
    const gk::GkShape& line = *kit->Shapes()[0];
    ASSERT_EQ(line.Parts().at(0).size(), 3u);
    EXPECT_EQ(line.Parts()[0][1].X, 3500050);
    EXPECT_EQ(line.Parts()[0][1].Y, 5800020);
    EXPECT_EQ(line.GetField(u"Name").AsString(), u"Section A");
    EXPECT_EQ(line.GetField(u"ADC_ID").AsString(), IntToStr(stored.ADC_ID));
  }
}

TEST_F(EGISMapArchive, ACopiedDatabaseHoldsTheMapRewrittenByTheMapsArea) {
  StoreMap(3);
  const std::string file = dir_ + "/copy.db";
  fs::remove(file);
  auto made = sdotest::OpenSQLite(file, [](TSDO_DataBaseType t, const String& n) {
    return std::unique_ptr<TSDODatabase>(new TPJO_Database(t, n));
  });
  ASSERT_NE(made, nullptr);
  std::unique_ptr<TPJO_Database> copy(static_cast<TPJO_Database*>(made.release()));
  copy->TABLES_CheckSystemTables(true);
  copy->DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
  db_->DOCUMENTS_CopyDataBaseADCs(*copy);

  TADCObjects list;
  list.PRJID = u"DBDEF";
  list.INVID = u"DATABASE";
  copy->DOCUMENTS_GetADCObjects(list);
  ASSERT_EQ(list.Count(), 1);
  std::unique_ptr<TADCObject> doc = copy->DOCUMENTS_GetADCObjectByID(list.At(0)->ADC_ID);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->IsEGISMap());
  copy->DOCUMENTS_ReadDocumentData(*doc, true);
  auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  doc->ADC_DATA->SetPosition(0);
  map->LoadStavixClassFromStream(*doc->ADC_DATA);
  EXPECT_EQ(map->InternalVersion(), 4) << "the maps area wrote the copy's map again";
  EXPECT_EQ(map->GetMapSettings()->EPSGCode(), 31467u);
  ASSERT_EQ(map->EGIS_Layers()->Count(), 1);
  EXPECT_EQ(map->GetLayer(0)->DisplayName(), u"Boreholes");
}

}  // namespace
