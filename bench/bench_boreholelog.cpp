// The borehole log of a generated borehole with 100 and with 1,000 layers of
// 1 m (signs of the demo's soil codes in turn) drawn as an A4 page into a PNG
// at 96 dpi. The layout (a single-object frame holding the log) is made once;
// each iteration takes the request's copy of it, calculates and draws it and
// encodes the PNG, as an image request does. The location is a prepared one
// that hands the log its layer pictures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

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
      TLayerSign sign;
      sign.MainSigns[0].Index = kDemoSignSand + i % 4;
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
                                    double, bool, TSVO_LayerPics&) override {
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

// Classes, translation types and the demo's sign libraries, once per process.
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
    const fs::path syslib = fs::temp_directory_path() / ("stavix_bench_log_" + std::to_string(::getpid()));
    fs::create_directories(syslib);
    const String folder = FromUtf8(syslib.string() + "/");
    WriteDemoGraphicLibraries(folder);
    LoadGraphicLibraries(folder);
    fs::remove_all(syslib);
    return true;
  }();
  (void)done;
}

// The layout: a portrait A4 page, a single-object frame at a scale that puts
// the whole borehole (Count metres) onto 2000 layout units, and the log.
StavixPtr<TSClass_Graphic> LogLayout(int32_t count) {
  auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
  layout->SetIsLayout(true);
  layout->GetGraphicPageClass()->PageParams()->SetDefaultPageSizes(1, false);
  layout->GraphicLayers()->LayerNeeded(u"Frame", true, false);
  auto* frame = static_cast<TSClass_SObjectFrame*>(
      layout->GraphicObjects()->AddClassToCollection(TSClass_SObjectFrame::StaticClassInfo()));
  frame->Basic()->SetIdent(SLOT_SObjectFrame);
  frame->Basic()->SetLayer(1);
  frame->Basic()->SetElementRectangle(TElementRectangle{100, 100, 1900, 2770});
  TSClass_ScaleParams* scale = frame->GroupScaleParams();
  scale->SetAutoScale(false);
  scale->SetScale(uint32_t(count) * 5);
  scale->SetAutoRange(true);
  auto* log = static_cast<BenchDrawLog*>(frame->GroupObjects()->AddClassToCollection(BenchDrawLog::StaticClassInfo()));
  log->Basic()->SetIdent(SLOT_EDinCol);
  log->Basic()->SetLayer(1);
  log->Basic()->SetElementRectangle(kDemoLogRectangle);
  log->LogParams()->LogDataSource()->SetDataSource(u"BHLAYERS");
  log->LayerCount = count;
  return layout;
}

BenchDrawLog* LogOf(const TSClass_Graphic& layout) {
  auto* frame = static_cast<TSClass_SObjectFrame*>(layout.GraphicObjects()->GetChild(0));
  return static_cast<BenchDrawLog*>(frame->GroupObjects()->GetChild(0));
}

// A4 at 96 dpi: 1123 pixels high.
constexpr int32_t kMaxExtent96 = 1123;

void BM_BoreholeLogToPng(benchmark::State& state) {
  PrepareProcess();
  const int32_t count = int32_t(state.range(0));
  const StavixPtr<TSClass_Graphic> layout = LogLayout(count);
  size_t bytes = 0;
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
    const Bytes png = out.GetPNGStream(1, kMaxExtent96, 70, SLDT_HTML, w, h);
    bytes = png.size();
    pictures = LogOf(*copy)->PictCount();
    benchmark::DoNotOptimize(png.data());
  }
  if (pictures != count) state.SkipWithError("the log did not draw every layer");
  state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_BoreholeLogToPng)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
