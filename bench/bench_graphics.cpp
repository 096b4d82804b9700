// Recording a page of 10,000 lines and 1,000 filled polygons, and replaying
// the recording into a 2480 × 3508 raster page (A4 at 300 dpi) written as PNG.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "graphics/GfxCairo.h"
#include "graphics/GfxRecording.h"

namespace {

using namespace stavix;
using namespace stavix::gfx;

constexpr int32_t kW = 2480, kH = 3508;

// A fixed pseudo-random walk so that every run draws the same page.
uint32_t Next(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 8;
}

void DrawBenchPage(DeviceContext& dc) {
  uint32_t seed = 12345;
  const Pen thin = CreatePen(PenStyle::Solid, 0, clBlack);
  TPenDesc wide;
  wide.Geometric = true;
  wide.Width = 3;
  wide.Color = RGB(0, 0, 128);
  const Pen thick = CreatePen(wide);
  PenSelection pen(dc, thin);
  for (int i = 0; i < 10000; ++i) {
    if (i % 100 == 0) dc.SelectPen(i % 200 == 0 ? thin : thick);
    dc.MoveTo(int32_t(Next(seed) % kW), int32_t(Next(seed) % kH));
    dc.LineTo(int32_t(Next(seed) % kW), int32_t(Next(seed) % kH));
  }
  dc.SelectPen(thin);
  std::vector<TPoint> pts(6);
  for (int i = 0; i < 1000; ++i) {
    BrushSelection brush(dc, CreateSolidBrush(RGB(uint8_t(Next(seed)), uint8_t(Next(seed)), uint8_t(Next(seed)))));
    const int32_t cx = int32_t(Next(seed) % kW), cy = int32_t(Next(seed) % kH);
    for (TPoint& p : pts) p = {cx + int32_t(Next(seed) % 200) - 100, cy + int32_t(Next(seed) % 200) - 100};
    dc.Polygon(pts);
  }
}

void BM_RecordPage(benchmark::State& state) {
  for (auto _ : state) {
    RecordingDC rec(TRect{0, 0, kW, kH}, 300);
    DrawBenchPage(rec);
    benchmark::DoNotOptimize(rec.Recording().Records.size());
  }
}
BENCHMARK(BM_RecordPage)->Unit(benchmark::kMillisecond);

void BM_ReplayPageToPng(benchmark::State& state) {
  RecordingDC rec(TRect{0, 0, kW, kH}, 300);
  DrawBenchPage(rec);
  const auto page = rec.TakeRecording();
  for (auto _ : state) {
    CairoRasterDC ras(kW, kH, 300);
    page->PlayTo(ras);
    const Bytes png = ras.EncodePNG();
    benchmark::DoNotOptimize(png.size());
  }
}
BENCHMARK(BM_ReplayPageToPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
