// Document layers opened from plain files: vector and raster files of every
// file kind through the kit's drivers (fixtures written by the GDAL tools),
// the PNG image placed by its parameter text, the web map's request, and
// the kinds without a driver reporting the layer's load error.
#include <gtest/gtest.h>

#include <filesystem>
#include <atomic>
#include <fstream>
#include <thread>

#include "GKTestSupport.h"
#include "MapsTestSupport.h"
#include "core/OwnerThreadExecutor.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "maps/GK_VectorLayer.h"
#include "maps/GK_WebLayer.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/TS_EGISQueryLayer.h"

using namespace stavix;
using namespace stavix::mapstest;
using stavix::gk::test::GkTempDir;
using stavix::gk::test::RunGdalTool;

namespace {

// Fixture for all the tests here. gtest builds a new fixture object for each test, so SetUp writes
// the whole set of files again every time and no test sees what another one changed. Tests take a
// path from File, pass it to Layer, and call BuildLayer themselves.
class EGISDocumentLayerFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMapClasses();
    const std::string dir = tmp_.Path().string() + "/";
    {
      // The block ends the stream's life, which flushes and closes the file before ogr2ogr reads
      // it.
      std::ofstream csv(dir + "points.csv");
      // The two rows are the two shapes counted later. The WKT column is quoted and becomes the
      // geometry; INVID is the column that the object id field name is checked against.
      csv << "WKT,INVID,NAME\n\"POINT (3500120 5800240)\",DEMO010001BOH000,B1\n"
             "\"POINT (3500265 5800295)\",DEMO010002BOH000,B2\n";
    }
    // -a_srs only assigns the coordinate system; the coordinates stay as they stand in the CSV.
    RunGdalTool("ogr2ogr", {"-f", "ESRI Shapefile", dir + "points.shp", dir + "points.csv", "-a_srs", "EPSG:31467"});
    RunGdalTool("ogr2ogr", {"-f", "DXF", dir + "points.dxf", dir + "points.csv"});
    RunGdalTool("ogr2ogr", {"-f", "KML", dir + "points.kml", dir + "points.csv", "-a_srs", "EPSG:4326"});
    RunGdalTool("ogr2ogr", {"-f", "MapInfo File", "-dsco", "FORMAT=MIF", dir + "points.mif", dir + "points.csv"});
    {
      std::ofstream asc(dir + "grid.asc");
      // Four columns by three rows of 10 unit cells, so the grid covers 3500000 to 3500040 and
      // 5800000 to 5800030. All raster fixtures are converted from it.
      asc << "ncols 4\nnrows 3\nxllcorner 3500000\nyllcorner 5800000\ncellsize 10\n"
             "1 2 3 4\n5 6 7 8\n9 10 11 12\n";
    }
    RunGdalTool("gdal_translate", {"-q", "-a_srs", "EPSG:31467", "-of", "GTiff", dir + "grid.asc", dir + "grid.tif"});
    RunGdalTool("gdal_translate", {"-q", "-of", "GSBG", dir + "grid.asc", dir + "grid.grd"});
    RunGdalTool("gdal_translate", {"-q", "-of", "HFA", dir + "grid.asc", dir + "grid.img"});
    // JPEG cannot store the grid's integer type, so the values are converted to bytes; 1 to 12 fit
    // without scaling. PNG below gets the same treatment.
    RunGdalTool("gdal_translate", {"-q", "-ot", "Byte", "-of", "JPEG", dir + "grid.asc", dir + "grid.jpg"});
    RunGdalTool("gdal_translate", {"-q", "-ot", "Byte", "-of", "PNG", dir + "grid.asc", dir + "grid.png"});
  }
  String File(const std::string& name) const { return tmp_.File(name); }

  // Returns a configured layer that is not built yet, so a test can still set MapVersion,
  // OwnerThread or the callback before BuildLayer. The display name "Document" is fixed because
  // tests expect it as the kit layer's name and inside the load error message.
  StavixPtr<TSClass_EGIS_LayerADC> Layer(TEGISLayerType kind, const String& file, const String& params = {}) {
    auto layer = TS_Stavix::CreateRoot<TSClass_EGIS_LayerADC>();
    layer->SetDefaults();
    layer->SetDisplayName(u"Document");
    layer->LayerBasic()->SetLayerType(kind);
    layer->FFileName = file;
    layer->SpecialParams()->SetParamString(params);
    return layer;
  }

  // Outlives the layers, which are locals of the test bodies and are destroyed before the fixture.
  GkTempDir tmp_;
};

TEST_F(EGISDocumentLayerFiles, EveryFileKindOpensThroughItsDriver) {
  const struct {
    TEGISLayerType Kind;
    const char* File;
    bool Vector;
  } cases[] = {{lt_SHP, "points.shp", true},   {lt_DXF, "points.dxf", true},  {lt_CSV, "points.csv", true},
               {lt_JPG, "grid.jpg", false},    {lt_TIFF, "grid.tif", false},  {lt_GRD, "grid.grd", false},
               {lt_IMG, "grid.img", false},    {lt_PNG, "grid.png", false},   {lt_KML, "points.kml", true},
               {lt_MIF, "points.mif", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    auto layer = Layer(c.Kind, File(c.File));
    layer->BuildLayer(UseCompleteLoading);
    EXPECT_TRUE(layer->ErrorStack().empty()) << ToUtf8(layer->ErrorText());
    // The lines below dereference the kit layer, so a null one must end the test here; the
    // remaining kinds are then not checked.
    ASSERT_NE(layer->TatukLayer(), nullptr);
    EXPECT_EQ(layer->TatukLayer()->IsVector(), c.Vector);
    EXPECT_EQ(layer->TatukLayer()->Name(), u"Document");
    if (c.Vector) {
      EXPECT_EQ(layer->TatukVectorLayer()->ShapeCount(), 2u);
      EXPECT_FALSE(layer->TatukVectorLayer()->UseSpatialIndex());
    }
  }
  auto shp = Layer(lt_SHP, File("points.shp"));
  shp->BuildLayer(UseCompleteLoading);
  EXPECT_EQ(shp->GetObjIDFieldname(), u"INVID");
  // Made from the same CSV as the shapefile, so the different id field comes from the file kind
  // and not from the data.
  auto dxf = Layer(lt_DXF, File("points.dxf"));
  dxf->BuildLayer(UseCompleteLoading);
  EXPECT_EQ(dxf->GetObjIDFieldname(), u"GIS_UID") << "neither INVID nor ADC_ID";
}

TEST_F(EGISDocumentLayerFiles, APngImageIsPlacedAtTheExtentOfItsParameters) {
  // Mixes a decimal comma (100,5) with a decimal point (400.25); both must be read, whatever the
  // locale. Entries are separated by CRLF.
  auto layer = Layer(lt_PNG, File("grid.png"), u"XMIN=100,5\r\nYMIN=200\r\nXMAX=300\r\nYMAX=400.25");
  layer->BuildLayer(UseCompleteLoading);
  ASSERT_NE(layer->TatukLayer(), nullptr) << ToUtf8(layer->ErrorText());
  const gk::GkExtent e = layer->TatukLayer()->Extent();
  // Exact comparison works because 100.5 and 400.25 have exact binary representations.
  EXPECT_EQ(e.XMin, 100.5);
  EXPECT_EQ(e.YMin, 200);
  EXPECT_EQ(e.XMax, 300);
  EXPECT_EQ(e.YMax, 400.25);
}

TEST_F(EGISDocumentLayerFiles, AWebMapLayerAsksForItsServiceLayer) {
  {
    std::ofstream url(tmp_.Path() / "service.url");
    url << "[InternetShortcut]\r\nURL=https://maps.example.org/wms?map=base\r\n";
  }
  // For this kind the parameter text is the bare service layer name, not a KEY=value list.
  auto layer = Layer(lt_WMS, File("service.url"), u"roads");
  layer->BuildLayer(UseCompleteLoading);
  ASSERT_NE(layer->TatukLayer(), nullptr) << ToUtf8(layer->ErrorText());
  const auto& web = static_cast<const gk::GkWebLayer&>(*layer->TatukLayer());
  EXPECT_EQ(web.ServiceLayers(), (std::vector<String>{u"roads"}));
  const String request = web.BuildGetMapRequest({3500000, 5800000, 3501000, 5801000}, 200, 100);
  // rfind with position 0 can match only at the start, so this is a prefix test. The order of the
  // parameters after the question mark stays open.
  EXPECT_EQ(request.rfind(u"https://maps.example.org/wms?", 0), 0u) << ToUtf8(request);
  EXPECT_NE(request.find(u"LAYERS=roads"), String::npos) << ToUtf8(request);
  EXPECT_NE(request.find(u"REQUEST=GetMap"), String::npos) << ToUtf8(request);
}

// ECW images and MDB tables have no driver here: the layer reports its
// load error; a missing file does too; the layer is left without kit layer.
TEST_F(EGISDocumentLayerFiles, KindsWithoutADriverReportTheLoadError) {
  {
    // The file exists, so this case does not fail merely because of a missing path, as the
    // shapefile case does.
    std::ofstream ecw(tmp_.Path() / "image.ecw");
    ecw << "not read";
  }
  const struct {
    TEGISLayerType Kind;
    String File, Params;
  } cases[] = {{lt_ECW, File("image.ecw"), u""},
               {lt_MDB, u"", u"LAYER=wells\r\nDIALECT=MSJET\r\nADO=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x.mdb"},
               {lt_SHP, File("missing.shp"), u""}};
  for (const auto& c : cases) {
    // Traces the kind and not the file name, which is empty for the MDB case.
    SCOPED_TRACE(int(c.Kind));
    auto layer = Layer(c.Kind, c.File, c.Params);
    layer->BuildLayer(UseCompleteLoading);
    // The message naming the layer comes first and at least one further entry must follow it. The
    // assertion also guards the index below.
    ASSERT_GE(layer->ErrorStack().size(), 2u);
    EXPECT_EQ(layer->ErrorStack()[0], GetMessageFmt(4876, {String(u"Document")}));
    EXPECT_EQ(layer->TatukLayer(), nullptr);
  }
}

// A map of an older internal version: its layers take their document id
// from the 16-bit field, and a document id above 16 bits raises 5069.
class OldMap : public TS_Stavix, public IEGISMapHost {
  STAVIX_CLASS(OldMap, TS_Stavix)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_EGIS_Layers>(1);
  }
  // Must use the same child index, 1, that InitProperties registers.
  TSClass_EGIS_Layers* MapLayers() const override { return GetChild<TSClass_EGIS_Layers>(1); }
  int MapInternalVersion() const override { return Version; }
  // Public and read on every call of MapInternalVersion, so a test can change the version between
  // two builds.
  int Version = 3;
};
STAVIX_IMPLEMENT_CLASS(OldMap, TS_Stavix)

TEST_F(EGISDocumentLayerFiles, AnOldMapRaises5069ForADocumentAbove16Bits) {
  auto layer = Layer(lt_SHP, File("points.shp"));
  layer->MapVersion = 3;
  // 70000 is above 65535, the largest 16-bit value; cut to 16 bits it would become 4464, another
  // document's id.
  layer->SetADC_ID(70000);
  try {
    layer->BuildLayer(UseCompleteLoading);
    // Without this a build that throws nothing would pass the test unnoticed.
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 5069);
  }

  auto map = TS_Stavix::CreateRoot<OldMap>();
  auto* inMap = static_cast<TSClass_EGIS_LayerADC*>(
      map->MapLayers()->AddClassToCollection(TSClass_EGIS_LayerADC::StaticClassInfo()));
  inMap->SetDefaults();
  inMap->LayerBasic()->SetLayerType(lt_SHP);
  inMap->FFileName = File("points.shp");
  inMap->SetADC_ID(70000);
  // MapVersion is not set on this layer, so the 3 can only come from the host map.
  EXPECT_THROW(inMap->BuildLayer(UseCompleteLoading), EStavixError) << "the map's version counts";
  map->Version = 4;
  // The same layer is built again after the failed attempt, so that attempt must leave no errors
  // behind.
  inMap->BuildLayer(UseCompleteLoading);
  EXPECT_TRUE(inMap->ErrorStack().empty()) << ToUtf8(inMap->ErrorText());
  EXPECT_NE(inMap->TatukLayer(), nullptr);
}

// Thread loading opens the file on a worker thread and reports on the owner
// thread, a failed open as well.
TEST_F(EGISDocumentLayerFiles, AThreadLoadReportsOnTheOwnerThreadWhateverHappens) {
  {
    std::ofstream ecw(tmp_.Path() / "image.ecw");
    ecw << "not read";
  }
  // Declared before the layers that point to it, so it is destroyed after them.
  TOwnerThreadExecutor owner;
  const struct {
    TEGISLayerType Kind;
    std::string File;
    bool Opens;
  } cases[] = {{lt_SHP, "points.shp", true}, {lt_TIFF, "grid.tif", true}, {lt_ECW, "image.ecw", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    auto layer = Layer(c.Kind, File(c.File));
    layer->OwnerThread = &owner;
    std::atomic<bool> loaded{false};
    std::thread::id reportedOn;
    layer->FOnLayerLoaded = [&](TSClass_EGIS_LayerElementar*) {
      // Stored before the flag is set, so whoever sees loaded as true also sees the thread id.
      reportedOn = std::this_thread::get_id();
      loaded = true;
    };
    layer->BuildLayer(UseThreadLoading);
    // Holds even if the worker has already finished, because the load is completed only when the
    // owner thread runs its pending work.
    EXPECT_TRUE(layer->Loading());
    // Also keeps the captured locals valid: the callback has run before they go out of scope at
    // the end of the pass.
    owner.RunUntil([&] { return loaded.load(); });
    EXPECT_FALSE(layer->Loading());
    EXPECT_EQ(reportedOn, std::this_thread::get_id());
    if (c.Opens) {
      EXPECT_TRUE(layer->ErrorStack().empty()) << ToUtf8(layer->ErrorText());
      ASSERT_NE(layer->TatukLayer(), nullptr);
      EXPECT_EQ(layer->TatukLayer()->Name(), u"Document");
    } else {
      ASSERT_GE(layer->ErrorStack().size(), 2u);
      EXPECT_EQ(layer->ErrorStack()[0], GetMessageFmt(4876, {String(u"Document")}));
      EXPECT_EQ(layer->TatukLayer(), nullptr);
    }
  }
  // a layer freed while its load runs waits for it and drops the result
  auto layer = Layer(lt_SHP, File("points.shp"));
  layer->OwnerThread = &owner;
  // A plain bool is enough, since the callback would run on this thread.
  bool reported = false;
  layer->FOnLayerLoaded = [&](TSClass_EGIS_LayerElementar*) { reported = true; };
  layer->BuildLayer(UseThreadLoading);
  layer.reset();
  // Runs whatever the load may have queued; without it the check below would pass even if a late
  // report were waiting.
  owner.ProcessPending();
  EXPECT_FALSE(reported);
}

// A tile layer takes the address of its service configuration; an address
// that is no web address is the layer's load error.
TEST_F(EGISDocumentLayerFiles, ATileLayerOpensFromItsServiceConfiguration) {
  auto layer = Layer(lt_TMS, u"", u"URL=https://tiles.example.org/{z}/{x}/{y}.png\r\nMaxZoom=19");
  layer->BuildLayer(UseCompleteLoading);
  ASSERT_NE(layer->TatukLayer(), nullptr) << ToUtf8(layer->ErrorText());
  const auto& tiles = static_cast<const gk::GkWebLayer&>(*layer->TatukLayer());
  EXPECT_EQ(tiles.Kind(), gk::GkLayerKind::TMS);
  // The arguments fill the placeholders in the order z, x, y: 3, 4 and 5 give /3/4/5.png.
  EXPECT_EQ(tiles.TileRequest(3, 4, 5), u"https://tiles.example.org/3/4/5.png");

  auto local = Layer(lt_TMS, u"", u"URL=file:///etc/passwd");
  local->BuildLayer(UseCompleteLoading);
  EXPECT_EQ(local->TatukLayer(), nullptr);
  ASSERT_GE(local->ErrorStack().size(), 1u);
  EXPECT_EQ(local->ErrorStack()[0], GetMessageFmt(4876, {String(u"Document")}));
}

}  // namespace
