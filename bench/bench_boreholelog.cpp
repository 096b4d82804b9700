// The borehole log of a generated borehole with 100 and with 1,000 layers of
// 1 m (signs of the demo's soil codes in turn, each layer's one main sign as
// the layer-sign calculation makes it) drawn into a PNG at 96 dpi. Every
// layer is on the page: the scale is 1:250, so each layer is a band of 4 mm,
// 15 pixels, tall enough for the rows of every sign of the demo, and the page
// is a roll 120 mm wide as long as the log (457 mm for 100 layers, 4.06 m for
// 1,000), as a long log is printed. The layout (a single-object frame holding
// the log) is made once; each iteration takes the request's copy of it,
// calculates and draws it and encodes the PNG, as an image request does. The
// location is a prepared one that hands the log its layer pictures. After the
// run the PNG is decoded with libpng and every layer's band must be hatched:
// dark sign pixels on the white background inside it (the benchmark reports
// an error otherwise). STAVIX_BENCH_PNG=PREFIX keeps the last page as
// PREFIX_<layers>.png.
#include <benchmark/benchmark.h>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DemoSigns.h"
#include "boreholelogs/TS_DrawLog.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicLibraries.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_TranslationTypes.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicOutput.h"
#include "layouts/TS_SObjectFrame.h"

namespace stavix {

// A borehole of Count layers of 1 m each, filled in turn with the signs of
// sand, gravel, silt and clay.
class BenchLocation final : public ILogLocation {
 public:
  explicit BenchLocation(int32_t count) : count_(count) {}
  String ObjectType() const override { return u"BOREHOLE"; }
  bool HasLayerDataClass(const String&) const override { return true; }
  bool HasTableStructure(const String&) const override { return true; }
  uint8_t DefaultTranslation(const String&, const String&) const override { return uint8_t(kDemoTableSet); }
  bool TableNullBased(const String&) const override { return false; }
  int32_t DepthToDecimals(const String&) const override { return 2; }
  String DefaultLayerMacro(const String&, uint8_t, TWB_WhatText) const override { return String(); }
  double MaxLayerDepth(const String&) const override { return count_; }
  double Elevation() const override { return 0; }
  String LayerVersionName(const String&) const override { return String(); }
  bool CalculateMergedTablePictures(const String&, TSVO_LayerPics& pics) override {
    for (int32_t i = 0; i < count_; ++i) {
      // one main component: the whole column, white background, black sign
      TLayerSign sign;
      sign.MainSigns[0] = TCodeSignRef{kDemoSignSand + i % 4, 1, 0xFFFFFF, 0x000000, 0, 0};
      sign.MainSignsC = 1;
      pics.Add(std::make_unique<TSVO_LayerPic>(double(i), double(i + 1), sign, TConsistencyRefs{}));
    }
    return true;
  }
  bool ComponentsDORA_Z1(const String&, const String&, TSVO_ComponentPics&) override { return true; }
  bool ComponentsG1(const String&, TSVO_ComponentPics&) override { return true; }
  bool CalcFILPics(uint8_t, TSVO_WellPics&) override { return false; }
  bool CalculateMacroTexts(const String&, const TLayerTextRequest&, TSVO_LayerTexts&, TSVO_SubLayerTexts*) override {
    return true;
  }
  bool CalculateQueryTexts(const TSVO_LayerPics&, const String&, TSVO_LayerTexts&) override { return false; }
  TSVQ_ClassError ClassifySingle(const String&, const TSingleQuery&, double, double, bool,
                                 TSVO_LayerPics&) override {
    return TSVQ_ClassError::slqce_OK;
  }
  TSVQ_ClassError ClassifyOperation(const String&, const TSClass_SVQ_LayerQuery&, TSVQ_Operation, int16_t, double,
                                    double, bool, TSVO_LayerPics&, const TSVQ_FormelParams*,
                                    const TSClass_LogLayerQueryGeothermic*) override {
    return TSVQ_ClassError::slqce_OK;
  }

 private:
  int32_t count_;
};

// A log element that reads the generated borehole instead of its frame's location.
class BenchDrawLog : public TSClass_DrawLog {
  STAVIX_CLASS(BenchDrawLog, TSClass_DrawLog)
 public:
  std::unique_ptr<ILogLocation> FrameLocation() const override {
    return std::make_unique<BenchLocation>(LayerCount);
  }
  int32_t LayerCount = 0;
};
STAVIX_IMPLEMENT_CLASS(BenchDrawLog, TSClass_DrawLog)

}  // namespace stavix

namespace {

using namespace stavix;
namespace fs = std::filesystem;

// Classes, translation types and the demo's sign libraries, once per
// process. The library folder stays until the process ends: the log's table
// set loads its library from it on the first draw.
void PrepareProcess() {
  static const bool done = [] {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddScaleParamsClasses();
    AddGraphicLayerClasses();
    AddGraphicPageClasses();
    AddLayoutClasses();
    AddBoreholeLogClasses();
    AddImplementedClass(BenchDrawLog::StaticClassInfo());
    if (!TranslationTypes()) CreateTranslationTypes();
    static const fs::path syslib = fs::temp_directory_path() / ("stavix_bench_log_" + std::to_string(::getpid()));
    fs::create_directories(syslib);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(syslib, ec);
    });
    const String folder = FromUtf8(syslib.string() + "/");
    WriteDemoGraphicLibraries(folder);
    LoadGraphicLibraries(folder);
    return true;
  }();
  (void)done;
}

// The page of a log of Count layers: the log element where the demo puts it,
// as long as the layers at the scale of 1:250, on a roll 120 mm wide that
// leaves the demo's margins around the log.
constexpr uint32_t kLogScale = 250;
constexpr double kMetre = 10000.0 / kLogScale;  // layout units (0.1 mm) per metre of depth
constexpr int32_t kRollWidth = 1200;
constexpr int32_t kBottomMargin = 2970 - kDemoLogRectangle.YPos - kDemoLogRectangle.YWide;

struct LogPage {
  explicit LogPage(int32_t count)
      : log{kDemoLogRectangle.XPos, kDemoLogRectangle.YPos, kDemoLogRectangle.XWide, int32_t(count * kMetre)},
        height(log.YPos + log.YWide + kBottomMargin),
        // 96 dpi: the longest side in pixels
        pixels(int32_t(height * 96 / 254.0 + 0.5)) {}
  TElementRectangle log;
  int32_t height;
  int32_t pixels;
};

// The layout: the page, a single-object frame over it at the fixed scale,
// and the log.
StavixPtr<TSClass_Graphic> LogLayout(int32_t count) {
  const LogPage page(count);
  auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
  layout->SetIsLayout(true);
  TSClass_PageParams* params = layout->GetGraphicPageClass()->PageParams();
  params->SetPageSizeX(kRollWidth);
  params->SetPageSizeY(page.height);
  layout->GraphicLayers()->LayerNeeded(u"Frame", true, false);
  auto* frame = static_cast<TSClass_SObjectFrame*>(
      layout->GraphicObjects()->AddClassToCollection(TSClass_SObjectFrame::StaticClassInfo()));
  frame->Basic()->SetIdent(SLOT_SObjectFrame);
  frame->Basic()->SetLayer(1);
  frame->Basic()->SetElementRectangle(TElementRectangle{100, 100, kRollWidth - 200, page.height - 200});
  TSClass_ScaleParams* scale = frame->GroupScaleParams();
  scale->SetAutoScale(false);
  scale->SetScale(kLogScale);
  scale->SetAutoRange(true);
  auto* log = static_cast<BenchDrawLog*>(frame->GroupObjects()->AddClassToCollection(BenchDrawLog::StaticClassInfo()));
  log->Basic()->SetIdent(SLOT_EDinCol);
  log->Basic()->SetLayer(1);
  log->Basic()->SetElementRectangle(page.log);
  log->LogParams()->LogDataSource()->SetDataSource(u"BHLAYERS");
  log->LayerCount = count;
  return layout;
}

BenchDrawLog* LogOf(const TSClass_Graphic& layout) {
  auto* frame = static_cast<TSClass_SObjectFrame*>(layout.GraphicObjects()->GetChild(0));
  return static_cast<BenchDrawLog*>(frame->GroupObjects()->GetChild(0));
}

// The number of layers whose band is not hatched (a band is hatched when
// more than 1 % and less than half of its inside, the band without a pixel
// and a half at its top and bottom, is dark), or -1 when the PNG does not
// decode to the page or shows no column.
int32_t UnhatchedBands(const Bytes& data, int32_t count) {
  const LogPage page(count);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return -1;
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr) || image.height != uint32_t(page.pixels))
    return -1;
  const auto dark = [&](int32_t x, int32_t y) { return grey[size_t(y) * image.width + size_t(x)] < 96; };
  const double scale = double(image.height) / page.height;  // pixels per layout unit
  const auto px = [&](double units) { return units * scale; };
  const TElementRectangle r = page.log;
  const int32_t top = int32_t(px(r.YPos)), bottom = int32_t(px(r.YPos + count * kMetre));
  if (bottom >= int32_t(image.height)) return -1;
  // the column: its side borders are dark over all the bands
  int32_t left = -1, right = -1;
  for (int32_t x = std::max(0, int32_t(px(r.XPos)) - 5); x <= int32_t(px(r.XPos + r.XWide)) && x < int32_t(image.width);
       ++x) {
    int32_t n = 0;
    for (int32_t y = top; y <= bottom; ++y) n += dark(x, y);
    if (n >= (bottom - top) * 9 / 10) {
      if (left < 0) left = x;
      right = x;
    }
  }
  if (left < 0 || right - left < 20) return -1;
  int32_t unhatched = 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t n = 0, all = 0;
    const int32_t y0 = int32_t(std::ceil(px(r.YPos + i * kMetre) + 1.5));
    const int32_t y1 = int32_t(px(r.YPos + (i + 1) * kMetre) - 1.5);
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = left + 3; x <= right - 3; ++x, ++all) n += dark(x, y);
    if (all == 0 || n * 100 <= all || n * 2 >= all) ++unhatched;
  }
  return unhatched;
}

void BM_BoreholeLogToPng(benchmark::State& state) {
  PrepareProcess();
  const int32_t count = int32_t(state.range(0));
  const StavixPtr<TSClass_Graphic> layout = LogLayout(count);
  const LogPage page(count);
  Bytes png;
  int32_t pictures = 0;
  for (auto _ : state) {
    auto copy = TS_Stavix::CreateRoot<TSClass_Graphic>();
    copy->AssignClass(layout.get());
    LogOf(*copy)->LayerCount = count;
    // what the frame does once the request's location is loaded
    static_cast<TSClass_SObjectFrame*>(copy->GraphicObjects()->GetChild(0))->SetElementParams();
    TGraphicDocumentOutput doc(*copy);
    TSClass_GraphicOutput out(doc);
    int32_t w = 0, h = 0;
    png = out.GetPNGStream(1, page.pixels, 70, SLDT_HTML, w, h);
    pictures = LogOf(*copy)->PictCount();
    benchmark::DoNotOptimize(png.data());
  }
  if (pictures != count) state.SkipWithError("the log did not draw every layer");
  const int32_t unhatched = UnhatchedBands(png, count);
  if (unhatched != 0) state.SkipWithError("the page does not show every layer's band hatched");
  state.counters["png_bytes"] = double(png.size());
  if (const char* keep = std::getenv("STAVIX_BENCH_PNG")) {
    if (FILE* f = std::fopen((std::string(keep) + "_" + std::to_string(count) + ".png").c_str(), "wb")) {
      std::fwrite(png.data(), 1, png.size(), f);
      std::fclose(f);
    }
  }
}
BENCHMARK(BM_BoreholeLogToPng)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
