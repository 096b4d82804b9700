// A map document stored in a project's document archive (SQLite): the
// archive prepares it through the maps area (the stored map loaded and
// prepared with the document's map view) and draws it through the
// document, and the change of a copy rewrites its stored content.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "MapsTestSupport.h"
#include "SDO_TestFixtures.h"
#include "core/StavixMessages.h"
#include "graphics/GfxCairo.h"
#include "maps/TS_EGISMapLayout.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGISQueryLayer.h"
#include "maps/TS_EGIS_Map.h"
#include "model/ModelClasses.h"
#include "model/TS_SystemStructures.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"

using namespace stavix;
using namespace stavix::mapstest;

namespace {

namespace fs = std::filesystem;

// Takes a GIS map through a real document archive in a SQLite file. StoreMap writes a small map
// into a packed document and adds it to the project database. One test then fetches, prepares and
// draws that document, and the other copies it to a second database and reads the copy. The setup
// registers the map, model and archive classes and creates the tables, without which no document
// could be stored.
class EGISMapArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMapClasses();
    AddModelClasses();
    AddDocumentArchiveClasses();
    CreateSystemStructures();
    SetADCMainObjectTypeDefs(std::make_shared<TADCObjectTypeDefs>());
    // Each process works in its own folder, so tests running side by side do not remove each
    // other's files.
    dir_ = sdotest::TempDir() + "/egismap_" + std::to_string(::getpid());
    fs::create_directories(dir_);
    const std::string file = dir_ + "/project.db";
    fs::remove(file);
    // The callback makes the database object itself, so that OpenSQLite hands back a
    // TPJO_Database. The static cast further down relies on this.
    auto made = sdotest::OpenSQLite(file, [](TSDO_DataBaseType t, const String& n) {
      return std::unique_ptr<TSDODatabase>(new TPJO_Database(t, n));
    });
    // A fatal failure here ends the setup, and Google Test then skips the test body, so no test
    // runs with a null db_.
    ASSERT_NE(made, nullptr);
    db_.reset(static_cast<TPJO_Database*>(made.release()));
    db_->TABLES_CheckSystemTables(true);
    db_->DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
  }
  void TearDown() override {
    // The database is closed before its folder is deleted. The deletion takes an error code and so
    // does not throw if something is left behind.
    db_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Stores a map of one query layer without queries, in EPSG 31467, packed,
  // with the stream version given.
  int32_t StoreMap(uint8_t version = 4) {
    auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
    map->GetMapSettings()->SetEPSGCode(31467);
    auto* layer = static_cast<TSClass_EGIS_LayerQuery*>(
        map->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerQuery::StaticClassInfo()));
    layer->SetDisplayName(u"Boreholes");
    layer->LayerBasic()->SetActive(true);
    TADCObject doc;
    doc.ADC_PRJID = u"DBDEF";
    doc.ADC_INVID = u"DATABASE";
    doc.ADC_TYPE = u"SGM";
    doc.ADC_NAME = u"Site map";
    doc.ADC_DATA = std::make_unique<TMemoryStream>();
    map->SaveStavixClassToStream(*doc.ADC_DATA);
    // Overwrites the major version in the finished stream. It follows four leading bytes and the
    // identifier, so its index is 4 plus the identifier's length. The rest remains as a current
    // map writes it.
    doc.ADC_DATA->Data()[4 + std::string("Stavix20-StavixEmbeddedGISMap").size()] = version;
    // Taken before ZipData, so it records the length of the unpacked stream.
    doc.ADC_SIZE = int32_t(doc.ADC_DATA->Size());
    doc.ZipData();
    db_->DOCUMENTS_AddDocument(doc, true);
    // The id was not set above; it is the one assigned when the document was added.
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
  // Connects the document with the layout before the preparation, which then fills in the map
  // units and the layout's list of layers.
  TADC_EGISMapInfo* info = doc->EGIS_CreateMapInfo(layout.get());
  db_->DOCUMENTS_ADCPrepare(*doc, ADCPrepareBit(TADC_PrepareOption::AdcPo_GraphicDisplay));
  ASSERT_TRUE(doc->IsPreparedEGISMap());
  auto* map = doc->PreparedObject()->As<TSClass_EGIS_Map>();
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->IsScreenDumpMap());
  EXPECT_EQ(map->DataBase(), db_.get()) << "the map reads the database of its document";
  EXPECT_EQ(map->CurrentMapADC(), doc.get());
  EXPECT_FALSE(map->ContainsErrorLayer()) << ToUtf8(map->GetMapLoadErrorsText());
  EXPECT_EQ(info->MapUnits, u"metre");
  EXPECT_EQ(layout->MapRuntimeInformation()->FPossiblePortalLinkLayers, (std::vector<String>{u"Boreholes"}));
  gfx::CairoRasterDC page(100, 100, 96);
  TRect target{0, 0, 100, 100};
  EXPECT_TRUE(doc->StrBlt(page, target, 96, true, true, target)) << "a map without failed layers answers true";
}

// The map is stored as version 3 on purpose. The copy can hold version 4 only if the map was
// loaded and written again on the way; a plain copy of the bytes would still say 3.
TEST_F(EGISMapArchive, ACopiedDatabaseHoldsTheMapRewrittenByTheMapsArea) {
  StoreMap(3);
  const std::string file = dir_ + "/copy.db";
  fs::remove(file);
  auto made = sdotest::OpenSQLite(file, [](TSDO_DataBaseType t, const String& n) {
    return std::unique_ptr<TSDODatabase>(new TPJO_Database(t, n));
  });
  ASSERT_NE(made, nullptr);
  std::unique_ptr<TPJO_Database> copy(static_cast<TPJO_Database*>(made.release()));
  // The target needs its own system and document tables before documents can be copied into it.
  copy->TABLES_CheckSystemTables(true);
  copy->DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
  db_->DOCUMENTS_CopyDataBaseADCs(*copy);

  TADCObjects list;
  // The list is filtered by the same project and inventory ids under which StoreMap filed the
  // document.
  list.PRJID = u"DBDEF";
  list.INVID = u"DATABASE";
  copy->DOCUMENTS_GetADCObjects(list);
  ASSERT_EQ(list.Count(), 1);
  std::unique_ptr<TADCObject> doc = copy->DOCUMENTS_GetADCObjectByID(list.At(0)->ADC_ID);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->IsEGISMap());
  copy->DOCUMENTS_ReadDocumentData(*doc, true);
  auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  // Loading starts at the current position, so the stream is first set back to its beginning.
  doc->ADC_DATA->SetPosition(0);
  map->LoadStavixClassFromStream(*doc->ADC_DATA);
  EXPECT_EQ(map->InternalVersion(), 4) << "the maps area wrote the copy's map again";
  EXPECT_EQ(map->GetMapSettings()->EPSGCode(), 31467u);
  ASSERT_EQ(map->EGIS_Layers()->Count(), 1);
  EXPECT_EQ(map->GetLayer(0)->DisplayName(), u"Boreholes");
}

}  // namespace
