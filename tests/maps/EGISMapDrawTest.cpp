// The map document with a view: a map built in code over small shape files
// that the test writes through the kit, loaded into a view (reports, order,
// groups) and drawn into a raster page through its hidden view (the page's
// PNG read back with libpng): the narrowed destination, the clip, the bitmap
// cache, the legend square, the north-arrow rotation, a failed layer, the
// portal links and the archive's services for map documents.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GKTestSupport.h"
#include "MapsTestSupport.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "graphics/GfxCairo.h"
#include "maps/GK_Export.h"
#include "maps/GK_MapView.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/TS_EGISMapFurniture.h"
#include "maps/TS_EGISMapLayout.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGISQueryLayer.h"
#include "maps/TS_EGIS_Map.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"
#include "service/RequestNotes.h"

using namespace stavix;
using namespace stavix::mapstest;

namespace stavix {
// A document layer that records the change records handed to it.
class TestRecordingLayer : public TSClass_EGIS_LayerADC {
  STAVIX_CLASS(TestRecordingLayer, TSClass_EGIS_LayerADC)
 public:
  void ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& info) override {
    Received.push_back(info.MapID(5));
  }
  std::vector<int32_t> Received;
};
STAVIX_IMPLEMENT_CLASS(TestRecordingLayer, TSClass_EGIS_LayerADC)

// A layer whose build reports later, as a loader on a worker thread does
// through the owner thread.
class TestDeferredLayer : public TSClass_EGIS_LayerElementar {
  STAVIX_CLASS(TestDeferredLayer, TSClass_EGIS_LayerElementar)
 public:
  void DoBuildLayer(TEGIS_LoadMode) override { ++Builds; }
  void Report() { DoLayerLoaded(this); }
  int Builds = 0;
};
STAVIX_IMPLEMENT_CLASS(TestDeferredLayer, TSClass_EGIS_LayerElementar)
}  // namespace stavix

namespace {

constexpr double kX0 = 3500000, kY0 = 5800000;

struct RgbImage {
  int W = 0, H = 0;
  std::vector<uint8_t> Px;
  gfx::TColor At(int x, int y) const {
    const uint8_t* p = &Px[(size_t(y) * size_t(W) + size_t(x)) * 3];
    return gfx::RGB(p[0], p[1], p[2]);
  }
  bool White(int x, int y) const { return At(x, y) == gfx::RGB(255, 255, 255); }
};

RgbImage ReadPng(const Bytes& png) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&img, png.data(), png.size())) << img.message;
  img.format = PNG_FORMAT_RGB;
  RgbImage out;
  out.W = int(img.width), out.H = int(img.height);
  out.Px.resize(PNG_IMAGE_SIZE(img));
  EXPECT_TRUE(png_image_finish_read(&img, nullptr, out.Px.data(), 0, nullptr)) << img.message;
  return out;
}

bool Near(gfx::TColor a, gfx::TColor b, int tol = 10) {
  return std::abs(gfx::GetRValue(a) - gfx::GetRValue(b)) <= tol &&
         std::abs(gfx::GetGValue(a) - gfx::GetGValue(b)) <= tol &&
         std::abs(gfx::GetBValue(a) - gfx::GetBValue(b)) <= tol;
}

class EGISMapDraw : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureMapClasses();
    dir_ = new gk::test::GkTempDir();
    // the site: a filled square of 100 m; the wells: three points in it
    gk::GkVectorLayer site;
    site.AddField(u"NAME", gk::GkFieldType::String, 20, 0);
    gk::GkShape& area = site.CreateShape(gk::GkShapeKind::Polygon);
    area.AddPart();
    for (auto [x, y] : {std::pair{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}) area.AddPoint({kX0 + x, kY0 + y, 0});
    area.SetField(u"NAME", Variant(String(u"Site")));
    site.SetCS(gk::GkCSByEPSG(31467));
    ASSERT_TRUE(gk::GkExportLayer(site, 1152, dir_->File("site.shp")));
    gk::GkVectorLayer wells;
    wells.AddField(u"INVID", gk::GkFieldType::String, 16, 0);
    for (auto [x, y] : {std::pair{20, 20}, {50, 70}, {80, 30}}) {
      gk::GkShape& p = wells.CreateShape(gk::GkShapeKind::Point);
      p.AddPart();
      p.AddPoint({kX0 + x, kY0 + y, 0});
    }
    wells.SetCS(gk::GkCSByEPSG(31467));
    ASSERT_TRUE(gk::GkExportLayer(wells, 1152, dir_->File("wells.shp")));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override { EnsureMapClasses(); }

  static TSClass_EGIS_LayerADC* AddShapeLayer(TSClass_EGIS_Map& map, const String& name, const std::string& file,
                                              const TS_ClassInfo& cls = TSClass_EGIS_LayerADC::StaticClassInfo()) {
    auto* layer = static_cast<TSClass_EGIS_LayerADC*>(map.EGIS_Layers()->AddClassToCollection(cls));
    layer->SetDisplayName(name);
    layer->LayerBasic()->SetLayerType(lt_SHP);
    layer->LayerBasic()->SetActive(true);
    layer->FFileName = dir_->File(file);
    return layer;
  }

  // A map of the site and the wells in EPSG 31467.
  static StavixPtr<TSClass_EGIS_Map> SiteMap() {
    auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
    map->GetMapSettings()->SetEPSGCode(31467);
    AddShapeLayer(*map, u"Site", "site.shp");
    AddShapeLayer(*map, u"Wells", "wells.shp");
    return map;
  }

  // A document showing the map through a map layout; the display extent is
  // the map's full extent, unrounded.
  struct Shown {
    StavixPtr<TSClass_EGIS_MapLayout> Layout = TS_Stavix::CreateRoot<TSClass_EGIS_MapLayout>();
    TADCObject Doc;
    TADC_EGISMapInfo* Info = nullptr;
    Shown() {
      Info = Doc.EGIS_CreateMapInfo(Layout.get());
      Info->RoundMapLimits = false;
      Info->UseScreenBuffer = false;
    }
  };

  static gk::test::GkTempDir* dir_;
};
gk::test::GkTempDir* EGISMapDraw::dir_ = nullptr;

// ----------------------------------------------------------------------------- loading into a view

TEST_F(EGISMapDraw, AMapWithoutLayersFinishesItsLoadAtOnce) {
  gk::MapView view;  // outlives the map that draws into it
  auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  map->GetMapSettings()->SetEPSGCode(31467);
  int loaded = 0, progress = 0;
  map->OnMapLoaded = [&](TSClass_EGIS_Map*) { ++loaded; };
  map->OnMapLoadProgress = [&](int32_t, int32_t) { ++progress; };
  map->LoadMapSettings(&view, UseThreadLoading);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(progress, 0);
  EXPECT_EQ(view.CS().EPSG(), 31467);
  EXPECT_TRUE(map->ProjectionUsed());
  EXPECT_TRUE(map->WasInitialized());
  EXPECT_FALSE(map->MapInLoadSettings());
  // an empty hierarchy gives the one group, empty here
  ASSERT_EQ(view.Hierarchy().Groups().size(), 1u);
  EXPECT_EQ(view.Hierarchy().Groups()[0]->Name, GetMessage(4998));
}

TEST_F(EGISMapDraw, ALoadReportsEveryLayerAndFiresLoadedOnce) {
  gk::MapView view;  // outlives the map that draws into it
  auto map = SiteMap();
  map->GetMapSettings()->SetCoordDisplayDecimals(2);
  std::vector<std::pair<int32_t, int32_t>> progress;
  int loaded = 0;
  map->OnMapLoaded = [&](TSClass_EGIS_Map*) { ++loaded; };
  map->OnMapLoadProgress = [&](int32_t done, int32_t count) { progress.emplace_back(done, count); };
  map->LoadMapSettings(&view, UseCompleteLoading);
  EXPECT_EQ(loaded, 1) << "the end of a complete load does not fire it again";
  EXPECT_EQ(progress, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 2}}));
  EXPECT_FALSE(map->ContainsErrorLayer()) << ToUtf8(map->GetMapLoadErrorsText());
  ASSERT_EQ(view.ItemCount(), 2u);
  EXPECT_EQ(view.Item(0), map->GetLayer(0)->TatukLayer());
  EXPECT_EQ(view.Item(1), map->GetLayer(1)->TatukLayer());
  // one group "All Layer" with the layers in collection order
  ASSERT_EQ(view.Hierarchy().Groups().size(), 1u);
  const gk::GkLayerGroup& all = *view.Hierarchy().Groups()[0];
  EXPECT_EQ(all.Name, GetMessage(4998));
  EXPECT_EQ(all.Caption, GetMessage(4998));
  EXPECT_EQ(all.Layers, (std::vector<String>{u"Site", u"Wells"}));
  EXPECT_EQ(view.UnitName(), u"metre");
  const String duration = map->GetMapLoadDuration();
  EXPECT_EQ(duration.size(), 12u);
  EXPECT_EQ(duration[2], u':');
  std::vector<TEGISMapLoadInfo> rows(5);
  EXPECT_EQ(map->GetMapLoadInfos(rows), duration);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].Name, u"Wells");
  EXPECT_EQ(rows[1].Kind, u"(SHP)");
  EXPECT_EQ(rows[1].ImageIndex, 210);
  EXPECT_GE(rows[1].Milliseconds, 0);

  // the projected extent is the union of both layers
  const gk::GkExtent e = map->ProjectedExtent();
  EXPECT_NEAR(e.XMin, kX0, 1e-6);
  EXPECT_NEAR(e.YMax, kY0 + 100, 1e-6);
  const TCoordString c = map->GetCenter();
  EXPECT_EQ(c.X, u"3500050.00");
  EXPECT_EQ(c.Y, u"5800050.00");

  // loading again into the same view builds it anew
  map->LoadMapSettings(&view, UseCompleteLoading);
  EXPECT_EQ(loaded, 2);
  EXPECT_EQ(view.ItemCount(), 2u);
}

TEST_F(EGISMapDraw, AThreadLoadFinishesWithTheLastReport) {
  gk::MapView view;  // outlives the map that draws into it
  auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  std::vector<TestDeferredLayer*> layers;
  for (const char16_t* name : {u"A", u"B", u"C"}) {
    layers.push_back(static_cast<TestDeferredLayer*>(
        map->EGIS_Layers()->AddClassToCollection(TestDeferredLayer::StaticClassInfo())));
    layers.back()->SetDisplayName(name);
  }
  std::vector<std::pair<int32_t, int32_t>> progress;
  int loaded = 0;
  map->OnMapLoaded = [&](TSClass_EGIS_Map*) { ++loaded; };
  map->OnMapLoadProgress = [&](int32_t done, int32_t count) { progress.emplace_back(done, count); };
  map->LoadMapSettings(&view, UseThreadLoading);
  EXPECT_EQ(loaded, 0) << "the layers are still loading";
  EXPECT_TRUE(map->WasInitialized());
  for (TestDeferredLayer* l : layers) EXPECT_EQ(l->Builds, 1);
  layers[1]->Report();
  layers[0]->Report();
  EXPECT_EQ(loaded, 0);
  layers[2]->Report();
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(progress, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {2, 3}, {3, 3}}));
  // a late second report of a layer changes nothing
  layers[2]->Report();
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(progress.size(), 3u);
}

TEST_F(EGISMapDraw, AStoredHierarchyIsParsedAndTheViewsGroupsAreStoredBack) {
  gk::MapView view;  // outlives the map that draws into it
  auto map = SiteMap();
  map->GetMapSettings()->SetHierarchy(u"[Base]\r\nCaption=Base map\r\nLayer=Site\r\n[Points]\r\nLayer=Wells\r\n");
  map->LoadMapSettings(&view, UseCompleteLoading);
  ASSERT_EQ(view.Hierarchy().Groups().size(), 2u);
  EXPECT_EQ(view.Hierarchy().Groups()[0]->Caption, u"Base map");
  EXPECT_EQ(view.Hierarchy().GroupOfLayer(u"Wells")->Name, u"Points");

  view.Hierarchy().CreateGroup(u"Extra", u"Extra");
  map->GetCurrentMapSettingsFromGIS(ControlStatusModes({scs_NoLayer}));
  EXPECT_EQ(map->GetMapSettings()->Hierarchy().find(u"[Extra]"), String::npos);
  map->GetCurrentMapSettingsFromGIS(ControlStatusModes({scs_LayerGroup}));
  EXPECT_NE(map->GetMapSettings()->Hierarchy().find(u"[Extra]"), String::npos);
}

TEST_F(EGISMapDraw, TheViewsLayersFollowTheCollectionOrder) {
  gk::MapView view;  // outlives the map that draws into it
  auto map = SiteMap();
  AddShapeLayer(*map, u"Wells 2", "wells.shp");
  map->LoadMapSettings(&view, UseCompleteLoading);
  ASSERT_EQ(view.ItemCount(), 3u);
  view.Move(view.Item(0), 2);
  view.Move(view.Item(0), 1);
  map->SyncLayerOrder();
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(view.Item(i), map->GetLayer(int(i))->TatukLayer()) << i;

  map->RemoveEGISLayer(1);
  EXPECT_EQ(map->EGIS_Layers()->Count(), 2);
  EXPECT_EQ(view.ItemCount(), 2u);
  EXPECT_EQ(view.Hierarchy().GroupOfLayer(u"Wells"), nullptr);
}

TEST_F(EGISMapDraw, ARefreshedLayerIsRebuiltInItsPlaceAndBecomesTheActiveLayer) {
  gk::MapView view;  // outlives the map that draws into it
  auto map = SiteMap();
  map->LoadMapSettings(&view, UseCompleteLoading);
  TSClass_EGIS_LayerElementar* site = map->GetLayer(0);
  map->SetActiveTatukLayer(map->GetLayer(1)->TatukLayer());
  int changed = 0;
  map->OnMapActiveLayerContentChanged = [&](TSClass_EGIS_Map*) { ++changed; };

  // a layer without parameters to refresh refuses a refresh with them
  EXPECT_FALSE(map->RefreshLayer(site, true));
  EXPECT_EQ(changed, 0);

  const gk::GkLayer* before = site->TatukLayer();
  ASSERT_TRUE(map->RefreshLayer(site, false));
  EXPECT_EQ(changed, 1);
  ASSERT_NE(site->TatukLayer(), nullptr);
  EXPECT_NE(site->TatukLayer(), before) << "built anew";
  ASSERT_EQ(view.ItemCount(), 2u);
  EXPECT_EQ(view.Item(0), site->TatukLayer()) << "back at its collection place";
  EXPECT_EQ(view.Item(1), map->GetLayer(1)->TatukLayer());
  EXPECT_EQ(map->GetActiveTatukLayer(), site->TatukLayer());
  EXPECT_FALSE(view.IsLocked());
}

TEST_F(EGISMapDraw, ALayerAddedToAnOpenMapJoinsTheGroupOrLeavesWhenItFails) {
  gk::MapView view;  // outlives the map that draws into it
  auto map = SiteMap();
  map->LoadMapSettings(&view, UseCompleteLoading);
  TADCObject doc;
  doc.ADC_ID = 3;
  doc.ADC_TYPE = u"SHP";
  doc.ADC_NAME = u"More wells";
  // the document has no file here: the layer fails and is taken out again
  EXPECT_EQ(map->PrepareLayerFromDoc(&doc, u""), nullptr);
  EXPECT_EQ(map->EGIS_Layers()->Count(), 2);
  EXPECT_EQ(view.ItemCount(), 2u);
}

// ----------------------------------------------------------------------------- drawing in layouts

TEST_F(EGISMapDraw, PreparingFillsTheMapInformationOnce) {
  auto map = SiteMap();
  int loaded = 0;
  map->OnMapLoaded = [&](TSClass_EGIS_Map*) { ++loaded; };
  Shown shown;
  // a host holds only the object base; options that are no document are ignored
  TS_Stavix& asBase = *map;
  asBase.PrepareDrawStavixClass(nullptr);
  asBase.PrepareDrawStavixClass(shown.Info);
  EXPECT_EQ(map->ScreenDumpView(), nullptr);
  asBase.PrepareDrawStavixClass(&shown.Doc);
  ASSERT_NE(map->ScreenDumpView(), nullptr);
  EXPECT_TRUE(map->IsScreenDumpMap());
  EXPECT_EQ(map->CurrentMapADC(), &shown.Doc);
  EXPECT_NEAR(shown.Info->MapExtentXMin, kX0, 1e-6);
  EXPECT_NEAR(shown.Info->MapExtentYMin, kY0, 1e-6);
  EXPECT_NEAR(shown.Info->MapExtentXMax, kX0 + 100, 1e-6);
  EXPECT_NEAR(shown.Info->MapExtentYMax, kY0 + 100, 1e-6);
  EXPECT_EQ(shown.Info->MapUnits, u"metre");
  EXPECT_EQ(shown.Info->CurrentVXMin, map->PrintExtent().XMin);
  EXPECT_EQ(shown.Info->CurrentVYMax, map->PrintExtent().YMax);
  EXPECT_LE(shown.Info->CurrentVXMin, kX0);
  EXPECT_EQ(loaded, 1);
  gk::MapView* view = map->ScreenDumpView();
  EXPECT_EQ(view->Width(), 100);
  // a second preparation refreshes the information only
  shown.Info->MapUnits.clear();
  map->PrepareDrawStavixClass(&shown.Doc);
  EXPECT_EQ(map->ScreenDumpView(), view);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(shown.Info->MapUnits, u"metre");
}

TEST_F(EGISMapDraw, AWideDestinationIsNarrowedToTheMapAndCentred) {
  auto map = SiteMap();
  Shown shown;
  map->PrepareDrawStavixClass(&shown.Doc);
  gfx::CairoRasterDC page(400, 200, 96);
  TRect dest{0, 0, 400, 200};
  EXPECT_TRUE(map->DrawStavixClass(page, 96, dest, TRect{0, 0, 400, 200}, shown.Info));
  EXPECT_EQ(dest, (TRect{100, 0, 300, 200}));
  const RgbImage png = ReadPng(page.EncodePNG());
  EXPECT_TRUE(png.White(50, 100)) << "left of the map";
  EXPECT_TRUE(png.White(350, 100)) << "right of the map";
  const gk::GkVectorStyle look;
  EXPECT_TRUE(Near(png.At(200, 150), look.AreaColor)) << std::hex << png.At(200, 150);
  // a well (50, 70) is drawn at its marker colour
  EXPECT_TRUE(Near(png.At(200, 200 - 140), look.MarkerColor, 40)) << std::hex << png.At(200, 60);
  EXPECT_FALSE(map->DrawStavixClass(page, 96, dest, dest, nullptr)) << "no map information: nothing";
  // through the object base; the document is no map information
  TS_Stavix& asBase = *map;
  gfx::CairoRasterDC other(400, 200, 96);
  TRect again{0, 0, 400, 200};
  EXPECT_FALSE(asBase.DrawStavixClass(other, 96, again, again, &shown.Doc));
  EXPECT_EQ(again, (TRect{0, 0, 400, 200}));
  EXPECT_TRUE(asBase.DrawStavixClass(other, 96, again, again, shown.Info));
  EXPECT_EQ(again, (TRect{100, 0, 300, 200}));
}

TEST_F(EGISMapDraw, AClipOutsideTheMapDrawsNothing) {
  auto map = SiteMap();
  Shown shown;
  map->PrepareDrawStavixClass(&shown.Doc);
  gfx::CairoRasterDC page(200, 200, 96);
  TRect dest{0, 0, 100, 100};
  EXPECT_TRUE(map->DrawStavixClass(page, 96, dest, TRect{120, 120, 200, 200}, shown.Info));
  EXPECT_EQ(map->ScreenDumpRenderCount(), 0);
  const RgbImage png = ReadPng(page.EncodePNG());
  for (int y = 0; y < 200; y += 5)
    for (int x = 0; x < 200; x += 5) ASSERT_TRUE(png.White(x, y)) << x << "," << y;
}

// A tall destination away from the origin is narrowed in height, the map's
// top (north) above its bottom; a clip over its lower-right quarter draws
// that quarter of the extent there and nothing else.
TEST_F(EGISMapDraw, ATallDestinationKeepsNorthUpAndAClipDrawsItsOwnPartOfTheExtent) {
  auto map = SiteMap();
  Shown shown;
  map->PrepareDrawStavixClass(&shown.Doc);
  gfx::CairoRasterDC page(320, 480, 96);
  // 200 x 400 at (50, 40): the 100 m square becomes 200 x 200 at (50, 140)
  TRect dest{50, 40, 250, 440};
  const TRect clip{150, 240, 300, 480};
  EXPECT_TRUE(map->DrawStavixClass(page, 96, dest, clip, shown.Info));
  EXPECT_EQ(dest, (TRect{50, 140, 250, 340}));
  EXPECT_EQ(map->ScreenDumpRenderCount(), 1);
  const RgbImage png = ReadPng(page.EncodePNG());
  const gk::GkVectorStyle look;
  // map (x, y) lies at device (50 + 2x, 340 - 2y)
  const auto at = [&png](double x, double y) { return png.At(int(std::lround(50 + 2 * x)), int(std::lround(340 - 2 * y))); };
  // the part drawn: x 50..100 m, y 0..50 m, the well (80, 30) on the site
  EXPECT_TRUE(Near(at(60, 10), look.AreaColor)) << std::hex << at(60, 10);
  EXPECT_TRUE(Near(at(97, 47), look.AreaColor)) << std::hex << at(97, 47);
  EXPECT_TRUE(Near(at(80, 30), look.MarkerColor, 40)) << std::hex << at(80, 30);
  // the rest of the map lies outside the clip: the wells (20, 20) and
  // (50, 70) and the site's other quarters stay white
  for (const auto& [x, y] : {std::pair{20.0, 20.0}, {50.0, 70.0}, {25.0, 75.0}, {75.0, 75.0}, {25.0, 25.0}})
    EXPECT_TRUE(png.White(int(std::lround(50 + 2 * x)), int(std::lround(340 - 2 * y)))) << x << "," << y;
  // nothing beyond the narrowed destination inside the clip
  for (int y = 345; y < 480; y += 5) EXPECT_TRUE(png.White(200, y)) << y;
}

TEST_F(EGISMapDraw, TheSameClipAndExtentReuseTheCachedBitmap) {
  auto map = SiteMap();
  Shown shown;
  shown.Info->UseScreenBuffer = true;
  map->PrepareDrawStavixClass(&shown.Doc);
  gfx::CairoRasterDC first(200, 200, 96), second(200, 200, 96);
  TRect dest{0, 0, 200, 200};
  map->DrawStavixClass(first, 96, dest, TRect{0, 0, 200, 200}, shown.Info);
  EXPECT_EQ(map->ScreenDumpRenderCount(), 1);
  dest = TRect{0, 0, 200, 200};
  map->DrawStavixClass(second, 96, dest, TRect{0, 0, 200, 200}, shown.Info);
  EXPECT_EQ(map->ScreenDumpRenderCount(), 1) << "the second draw copies the bitmap";
  EXPECT_EQ(ReadPng(first.EncodePNG()).Px, ReadPng(second.EncodePNG()).Px);
  // another clip renders again, and so does a draw without the cache
  map->DrawStavixClass(second, 96, dest, TRect{0, 0, 100, 200}, shown.Info);
  EXPECT_EQ(map->ScreenDumpRenderCount(), 2);
  shown.Info->UseScreenBuffer = false;
  map->DrawStavixClass(second, 96, dest, TRect{0, 0, 100, 200}, shown.Info);
  map->DrawStavixClass(second, 96, dest, TRect{0, 0, 100, 200}, shown.Info);
  EXPECT_EQ(map->ScreenDumpRenderCount(), 4);
}

TEST_F(EGISMapDraw, ALogicalMappingIsDrawnInDevicePixels) {
  auto map = SiteMap();
  Shown shown;
  map->PrepareDrawStavixClass(&shown.Doc);
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached);
    shown.Info->UseScreenBuffer = cached;
    gfx::CairoRasterDC page(200, 200, 96);
    gfx::TMapping half;
    half.ScaleX = half.ScaleY = 0.5;  // two logical units a pixel
    page.SetMapping(half);
    TRect dest{0, 0, 400, 400};
    EXPECT_TRUE(map->DrawStavixClass(page, 192, dest, dest, shown.Info));
    EXPECT_EQ(dest, (TRect{0, 0, 400, 400}));
    const RgbImage png = ReadPng(page.EncodePNG());
    EXPECT_TRUE(Near(png.At(100, 150), gk::GkVectorStyle().AreaColor)) << std::hex << png.At(100, 150);
    // the well at (50, 70) lies at its device pixel
    EXPECT_TRUE(Near(png.At(100, 60), gk::GkVectorStyle().MarkerColor, 40)) << std::hex << png.At(100, 60);
  }
}

TEST_F(EGISMapDraw, TheLegendGoesIntoItsSquare) {
  auto map = SiteMap();
  Shown shown;
  shown.Info->DrawLegend = true;
  shown.Info->LegendOutX = 10;
  shown.Info->LegendOutY = 20;
  shown.Info->LegendOutWide = 100;
  map->PrepareDrawStavixClass(&shown.Doc);
  gfx::CairoRasterDC page(400, 200, 96);
  TRect dest{200, 0, 400, 200};
  map->DrawStavixClass(page, 96, dest, dest, shown.Info);
  const RgbImage png = ReadPng(page.EncodePNG());
  int inside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool inSquare = x >= 10 && x < 110 && y >= 20 && y < 120;
      if (png.White(x, y)) continue;
      ASSERT_TRUE(inSquare) << "legend ink outside its square at " << x << "," << y;
      ++inside;
    }
  EXPECT_GT(inside, 50) << "the legend draws its rows";
}

TEST_F(EGISMapDraw, TheNorthArrowAngleRotatesTheViewOnce) {
  auto map = SiteMap();
  Shown shown;
  shown.Layout->NorthArrow()->SetAngle(30);
  map->PrepareDrawStavixClass(&shown.Doc);
  gk::MapView* view = map->ScreenDumpView();
  EXPECT_DOUBLE_EQ(view->RotationAngle(), double(-30.0f * float(M_PI) / 180.0f));
  EXPECT_NEAR(view->RotationPoint().X, kX0 + 50, 1e-6) << "about the centre of the full extent";
  EXPECT_NEAR(view->RotationPoint().Y, kY0 + 50, 1e-6);
  const uint64_t updates = view->UpdateCount();
  map->PrepareDrawStavixClass(&shown.Doc);
  EXPECT_EQ(view->UpdateCount(), updates) << "the same angle leaves the view untouched";
  shown.Layout->NorthArrow()->SetAngle(0);
  map->PrepareDrawStavixClass(&shown.Doc);
  EXPECT_EQ(view->RotationAngle(), 0);
  EXPECT_EQ(view->UpdateCount(), updates + 1);
}

TEST_F(EGISMapDraw, AFailedLayerRaises4957AndLaterDrawsAnswerFalse) {
  auto map = SiteMap();
  AddShapeLayer(*map, u"Missing", "missing.shp");
  Shown shown;
  try {
    map->PrepareDrawStavixClass(&shown.Doc);
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 4957);
    EXPECT_EQ(e.Message(), GetMessage(4957));
  }
  EXPECT_NE(map->GetMapLoadErrorsText().find(u"Missing"), String::npos);
  gfx::CairoRasterDC page(200, 200, 96);
  TRect dest{0, 0, 200, 200};
  EXPECT_FALSE(map->DrawStavixClass(page, 96, dest, dest, shown.Info));
  // the layers that loaded are drawn all the same
  EXPECT_TRUE(Near(ReadPng(page.EncodePNG()).At(100, 150), gk::GkVectorStyle().AreaColor));
}

TEST_F(EGISMapDraw, TheQueryLayersGiveThePortalLinkData) {
  auto map = SiteMap();
  auto* query = static_cast<TSClass_EGIS_LayerQuery*>(
      map->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerQuery::StaticClassInfo()));
  query->SetDisplayName(u"Boreholes");
  query->LayerBasic()->SetActive(true);
  Shown shown;
  auto* link = static_cast<TSClass_EGIS_MapObjectLink*>(
      shown.Layout->MapObjectLinks()->AddClassToCollection(TSClass_EGIS_MapObjectLink::StaticClassInfo()));
  link->SetConnectionLayer(u"BOREHOLES");
  // the query layer has no database here: it fails, the others draw
  EXPECT_THROW(map->PrepareDrawStavixClass(&shown.Doc), EStavixError);
  EXPECT_EQ(map->PORTAL_MapObjectLink(query), link);
  const TMapRuntimeInformation& runtime = *shown.Layout->MapRuntimeInformation();
  EXPECT_EQ(runtime.FPossiblePortalLinkLayers, (std::vector<String>{u"Boreholes"}));

  // the features of the loaded layer with their portal fields; one lies
  // outside the shown extent, one has no web action
  auto kit = std::make_unique<gk::GkVectorLayer>();
  kit->AddField(u"%EGIS_URL", gk::GkFieldType::String, 255, 0);
  kit->AddField(u"%EGIS_HREF", gk::GkFieldType::String, 255, 0);
  kit->AddField(u"%EGIS_WebAction", gk::GkFieldType::String, 50, 0);
  struct Feature {
    double X, Y;
    const char16_t* Action;
  } features[] = {{20, 20, u"GetPortalPage"}, {80, 30, u"GetImage"}, {50, 70, u""}, {500, 500, u"GetPortalPage"}};
  for (const Feature& f : features) {
    gk::GkShape& s = kit->CreateShape(gk::GkShapeKind::Point);
    s.AddPart();
    s.AddPoint({kX0 + f.X, kY0 + f.Y, 0});
    s.SetField(u"%EGIS_WebAction", Variant(String(f.Action)));
    s.SetField(u"%EGIS_URL", Variant(String(u"INVID=BH") + String(1, char16_t(u'0' + int(f.X) / 10))));
    s.SetField(u"%EGIS_HREF", Variant(String(u"#")));
  }
  kit->RecalcExtent();
  query->SetTatukLayer(std::move(kit));
  map->UpdateMapInfo(&shown.Doc);
  ASSERT_EQ(runtime.FSimpleLinks.size(), 2u);
  EXPECT_NEAR(runtime.FSimpleLinks[0]->x, kX0 + 20, 1e-6);
  EXPECT_NEAR(runtime.FSimpleLinks[0]->y, kY0 + 20, 1e-6);
  EXPECT_EQ(runtime.FSimpleLinks[0]->WebAction, u"GetPortalPage");
  EXPECT_EQ(runtime.FSimpleLinks[0]->URL, u"INVID=BH2");
  EXPECT_EQ(runtime.FSimpleLinks[0]->HREF, u"#");
  EXPECT_EQ(runtime.FSimpleLinks[1]->WebAction, u"GetImage");
  // a rebuild frees the links it made before
  map->UpdateMapInfo(&shown.Doc);
  EXPECT_EQ(runtime.FSimpleLinks.size(), 2u);
}

// ----------------------------------------------------------------------------- the archive's map documents

TEST_F(EGISMapDraw, TheArchivePreparesAndDrawsAStoredMap) {
  const TPJO_DocumentDisplayServices& display = PJO_DocumentDisplayServices();
  ASSERT_TRUE(display.PrepareEGISMap && display.DrawEGISMap && display.ChangeEGISMapLinks);
  // a stored map without layers over files: an empty map draws nothing and fails nothing
  auto stored = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  stored->GetMapSettings()->SetEPSGCode(31467);
  Shown shown;
  shown.Doc.ADC_DATA = std::make_unique<TMemoryStream>();
  stored->SaveStavixClassToStream(*shown.Doc.ADC_DATA);
  std::unique_ptr<TADCPreparedData> prepared = display.PrepareEGISMap(shown.Doc);
  auto* object = dynamic_cast<TADCPreparedObject*>(prepared.get());
  ASSERT_NE(object, nullptr);
  auto* map = object->Object->As<TSClass_EGIS_Map>();
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->IsScreenDumpMap());
  EXPECT_EQ(shown.Info->MapUnits, u"metre");
  gfx::CairoRasterDC page(100, 100, 96);
  TRect dest{0, 0, 100, 100};
  EXPECT_TRUE(display.DrawEGISMap(*map, page, dest, dest, 96, *shown.Info));
}

// A stored map with a layer that cannot be created is still prepared (its
// other layers draw); why the layer failed becomes a note of the request.
TEST_F(EGISMapDraw, TheArchiveKeepsAMapWithAFailedLayerAndNotesWhy) {
  auto stored = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  stored->GetMapSettings()->SetEPSGCode(31467);
  auto* lost = static_cast<TSClass_EGIS_LayerADC*>(
      stored->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerADC::StaticClassInfo()));
  lost->SetDisplayName(u"Outline");
  lost->LayerBasic()->SetLayerType(lt_SHP);
  lost->LayerBasic()->SetActive(true);
  Shown shown;
  shown.Doc.ADC_NAME = u"Site map";
  shown.Doc.ADC_DATA = std::make_unique<TMemoryStream>();
  stored->SaveStavixClassToStream(*shown.Doc.ADC_DATA);
  TRequestNotes notes;
  std::unique_ptr<TADCPreparedData> prepared = PJO_DocumentDisplayServices().PrepareEGISMap(shown.Doc);
  auto* object = dynamic_cast<TADCPreparedObject*>(prepared.get());
  ASSERT_NE(object, nullptr);
  auto* map = object->Object->As<TSClass_EGIS_Map>();
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->IsScreenDumpMap());
  const std::vector<TRequestNotes::TNote> noted = notes.Notes();
  ASSERT_EQ(noted.size(), 1u);
  EXPECT_EQ(noted[0].Category, TStavixErrorCategorie::EC_LayoutEngine_Error);
  EXPECT_EQ(noted[0].Text, GetMessage(4957) + u" (Site map)\r\n" + map->GetMapLoadErrorsText());
  EXPECT_NE(noted[0].Text.find(u"The layer Outline could not be created."), String::npos) << ToUtf8(noted[0].Text);
}

TEST_F(EGISMapDraw, ACopyHandsTheChangeToEveryLayer) {
  auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  std::vector<TestRecordingLayer*> layers;
  for (int i = 0; i < 2; ++i)
    layers.push_back(static_cast<TestRecordingLayer*>(
        map->EGIS_Layers()->AddClassToCollection(TestRecordingLayer::StaticClassInfo())));
  auto change = TS_Stavix::CreateRoot<TSClass_DocumentLinksChangeInfo>();
  change->AddADCIDMap(5, 9);
  map->ChangeInternalDocumentLinks(*change);
  for (TestRecordingLayer* l : layers) EXPECT_EQ(l->Received, (std::vector<int32_t>{9}));

  // the archive's hook rewrites a stored map: an old map comes back current
  auto old = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  auto* adc = static_cast<TSClass_EGIS_LayerADC*>(
      old->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerADC::StaticClassInfo()));
  adc->SetDisplayName(u"Plan");
  adc->SetPVWord16(2, 5);
  TMemoryStream content;
  old->SaveStavixClassToStream(content);
  const size_t versionAt = 4 + std::string("Stavix20-StavixEmbeddedGISMap").size();
  content.Data()[versionAt] = 3;
  auto other = TS_Stavix::CreateRoot<TSClass_DocumentLinksChangeInfo>();
  other->AddADCIDMap(6, 9);
  PJO_DocumentDisplayServices().ChangeEGISMapLinks(content, *other);
  ASSERT_EQ(content.Data()[versionAt], 4);
  auto copied = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  content.SetPosition(0);
  copied->LoadStavixClassFromStream(content);
  EXPECT_EQ(copied->GetLayer(0)->DisplayName(), u"Plan");
  EXPECT_EQ(dynamic_cast<TSClass_EGIS_LayerADC*>(copied->GetLayer(0))->ADC_ID(), 5u)
      << "the old 16-bit id is carried into the current property";
}

}  // namespace
