// A map document of 20,000 well points over 400 site polygons (shape files
// written through the kit) drawn into an 800 × 800 part of a layout page:
// rendered through the hidden view each time, and through its bitmap cache
// (the repaint of a layout view: the same part at the same size). Each
// checks that the page shows the map (site fill and well markers in its area).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxCairo.h"
#include "layouts/TS_Graphic.h"
#include "maps/GK_Export.h"
#include "maps/GK_MapView.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/TS_EGISMapLayout.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGIS_Map.h"
#include "maps/TS_Maps.h"
#include "projectstore/ADC_OBJ.h"

namespace {

using namespace stavix;

constexpr double kX0 = 3500000, kY0 = 5800000;

struct BenchMap {
  std::filesystem::path Dir;
  StavixPtr<TSClass_EGIS_Map> Map;
  StavixPtr<TSClass_EGIS_MapLayout> Layout;
  TADCObject Doc;
  TADC_EGISMapInfo* Info = nullptr;

  BenchMap() {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddLayoutClasses();
    AddMapClasses();
    std::random_device rd;
    Dir = std::filesystem::temp_directory_path() / ("bench-maps-" + std::to_string(rd()));
    std::filesystem::create_directories(Dir);
    gk::GkVectorLayer sites;
    for (int i = 0; i < 400; ++i) {
      const double x = kX0 + (i % 20) * 500, y = kY0 + (i / 20) * 500;
      gk::GkShape& s = sites.CreateShape(gk::GkShapeKind::Polygon);
      s.AddPart();
      for (auto [dx, dy] : {std::pair{0, 0}, {0, 480}, {480, 480}, {480, 0}, {0, 0}}) s.AddPoint({x + dx, y + dy, 0});
    }
    gk::GkVectorLayer wells;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 10000);
    for (int i = 0; i < 20000; ++i) {
      gk::GkShape& p = wells.CreateShape(gk::GkShapeKind::Point);
      p.AddPart();
      p.AddPoint({kX0 + u(rng), kY0 + u(rng), 0});
    }
    gk::GkExportLayer(sites, 1152, FromUtf8((Dir / "sites.shp").string()));
    gk::GkExportLayer(wells, 1152, FromUtf8((Dir / "wells.shp").string()));
    Map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
    for (const char* name : {"sites", "wells"}) {
      auto* layer = static_cast<TSClass_EGIS_LayerADC*>(
          Map->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerADC::StaticClassInfo()));
      layer->SetDisplayName(FromUtf8(name));
      layer->LayerBasic()->SetLayerType(lt_SHP);
      layer->LayerBasic()->SetActive(true);
      layer->FFileName = FromUtf8((Dir / (std::string(name) + ".shp")).string());
    }
    Layout = TS_Stavix::CreateRoot<TSClass_EGIS_MapLayout>();
    Info = Doc.EGIS_CreateMapInfo(Layout.get());
    Info->RoundMapLimits = false;
    Map->PrepareDrawStavixClass(&Doc);
  }
  ~BenchMap() {
    Map.reset();
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
};

BenchMap& Shared() {
  static BenchMap map;
  return map;
}

void DrawMap(benchmark::State& state, bool cached) {
  BenchMap& m = Shared();
  m.Info->UseScreenBuffer = cached;
  gfx::CairoRasterDC page(1000, 1000, 96);
  const int32_t before = m.Map->ScreenDumpRenderCount();
  for (auto _ : state) {
    TRect dest{100, 100, 900, 900};
    m.Map->DrawStavixClass(page, 96, dest, TRect{0, 0, 1000, 1000}, m.Info);
  }
  // the page shows the map: site fill or well markers in the map's area,
  // nothing outside it
  const gk::GkVectorStyle look;
  int area = 0, markers = 0;
  for (int y = 100; y < 900; y += 7)
    for (int x = 100; x < 900; x += 7) {
      const gfx::TColor c = page.Pixel(x, y);
      area += c == look.AreaColor;
      markers += c == look.MarkerColor;
    }
  if (area == 0 || markers == 0 || page.Pixel(50, 50) != gfx::clWhite) state.SkipWithError("the map was not drawn");
  state.counters["renders"] = double(m.Map->ScreenDumpRenderCount() - before);
}

void BM_MapDrawRendered(benchmark::State& state) { DrawMap(state, false); }
void BM_MapDrawCached(benchmark::State& state) { DrawMap(state, true); }

BENCHMARK(BM_MapDrawRendered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapDrawCached)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
