// Recording a page of 10,000 lines and 1,000 filled polygons, and replaying
// the recording into a 2480 × 3508 raster page (A4 at 300 dpi) written as PNG.
// Encoding a 707 × 1000 page of line art (a borehole log as a portal shows it:
// a handful of colours) as PNG at the portal's level, and the same page with
// a colour ramp of more than 256 colours, and the page with the log's texts
// at the portal's level and one above; each checks that its PNG decodes
// through libpng to the page's pixels. Measuring the texts of a log page
// (depth labels and layer descriptions) through pango and through the kept
// measurements of the thread.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/GfxCairo.h"
#include "graphics/GfxRecording.h"
#include "graphics/GfxText.h"

// The texts of a log page (below).
std::vector<stavix::String> LogPageTexts();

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

constexpr int32_t kLogW = 707, kLogH = 1000;

// A log column: a frame, depth ticks, layers filled with hatches in black
// and blue, a red water line.
void DrawLogPage(DeviceContext& dc) {
  PenSelection pen(dc, CreatePen(PenStyle::Solid, 0, clBlack));
  dc.Rectangle(40, 40, kLogW - 40, kLogH - 40);
  for (int32_t y = 60; y < kLogH - 40; y += 20) {
    dc.MoveTo(40, y);
    dc.LineTo(y % 100 == 0 ? 70 : 55, y);
  }
  const HatchStyle hatches[] = {HatchStyle::FDiagonal, HatchStyle::Cross, HatchStyle::Horizontal,
                                HatchStyle::DiagCross};
  for (int i = 0; i < 12; ++i) {
    BrushSelection brush(dc, CreateHatchBrush(hatches[i % 4], i % 3 == 0 ? RGB(0, 0, 160) : clBlack));
    dc.Rectangle(200, 60 + i * 75, 400, 60 + (i + 1) * 75);
  }
  PenSelection water(dc, CreatePen(PenStyle::Dash, 0, RGB(200, 0, 0)));
  dc.MoveTo(150, 400);
  dc.LineTo(450, 400);
}

// The decoded pixels of a PNG as 0xRRGGBB (libpng expands palettes); empty
// when libpng refuses it.
std::vector<uint32_t> DecodePng(const Bytes& png, int32_t& w, int32_t& h) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, png.data(), png.size())) return {};
  img.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> px(size_t(img.width) * img.height);
  if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) return {};
  w = int32_t(img.width);
  h = int32_t(img.height);
  for (uint32_t& p : px) p &= 0xFFFFFF;
  return px;
}

bool DecodesToPage(const Bytes& png, CairoRasterDC& page) {
  int32_t w = 0, h = 0;
  const std::vector<uint32_t> px = DecodePng(png, w, h);
  if (px.empty() || w != page.Width() || h != page.Height()) return false;
  const TBitmap want = page.ToBitmap();
  for (size_t i = 0; i < px.size(); ++i)
    if (px[i] != (want.Pixels[i] & 0xFFFFFF)) return false;
  return true;
}

void EncodeBench(benchmark::State& state, CairoRasterDC& page, int level = 3) {
  Bytes png;
  for (auto _ : state) {
    png = page.EncodePNG(level, 3367);
    benchmark::DoNotOptimize(png.data());
  }
  if (!DecodesToPage(png, page)) state.SkipWithError("the PNG does not decode to the page");
  state.counters["png_bytes"] = double(png.size());
}

void BM_EncodeLogPagePng(benchmark::State& state) {
  CairoRasterDC page(kLogW, kLogH, 86);
  DrawLogPage(page);
  EncodeBench(state, page);
}
BENCHMARK(BM_EncodeLogPagePng)->Unit(benchmark::kMillisecond);

void BM_EncodeManyColourPagePng(benchmark::State& state) {
  CairoRasterDC page(kLogW, kLogH, 86);
  // a band of 2 rows per colour: 500 colours
  for (int32_t y = 0; y < kLogH; y += 2)
    page.FillRect(TRect{0, y, kLogW, y + 2}, CreateSolidBrush(RGB(uint8_t(y), uint8_t(y / 4), 90)));
  DrawLogPage(page);
  EncodeBench(state, page);
}
BENCHMARK(BM_EncodeManyColourPagePng)->Unit(benchmark::kMillisecond);

// The log page with its depth labels and layer descriptions beside the
// column: antialiased text gives it a palette of 8 bits. At the portal's
// level 3 the row coder packs it, at level 4 libdeflate's match finder.
void BM_EncodeTextLogPagePng(benchmark::State& state) {
  CairoRasterDC page(kLogW, kLogH, 86);
  DrawLogPage(page);
  const std::vector<String> texts = LogPageTexts();
  for (size_t i = 0; i + 1 < texts.size() && i < 90; i += 2) {
    const int32_t y = 50 + int32_t(i) * 10;
    page.TextOut(75, y, texts[i]);
    page.TextOut(410, y, texts[i + 1]);
  }
  EncodeBench(state, page, int(state.range(0)));
}
BENCHMARK(BM_EncodeTextLogPagePng)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

// The texts of a log page of 100 layers: depth labels and descriptions.
std::vector<String> LogPageTexts() {
  static const char16_t* kSoils[] = {u"Sand", u"Silt", u"Clay", u"Gravel", u"Made ground"};
  static const char16_t* kColours[] = {u"brown", u"grey", u"yellowish brown", u"dark grey"};
  std::vector<String> texts;
  for (int i = 0; i < 100; ++i) {
    char depth[32];
    std::snprintf(depth, sizeof depth, "%d.%02d", i / 4, (i % 4) * 25);
    texts.push_back(FromUtf8(depth));
    texts.push_back(String(kSoils[i % 5]) + u", " + kColours[i % 4] + u", moist, with single stones");
  }
  return texts;
}

template <bool Kept>
void BM_MeasureLogTexts(benchmark::State& state) {
  const std::vector<String> texts = LogPageTexts();
  TFontDesc font;
  font.Height = -11;
  int64_t width = 0;
  for (auto _ : state) {
    width = 0;
    for (const String& t : texts)
      width += Kept ? MeasureText(font, 14.0, t).CX : MeasureTextUncached(font, 14.0, t).CX;
    benchmark::DoNotOptimize(width);
  }
  // every text was really measured: the descriptions alone are wider than 100 px each
  if (width < 100 * 100) state.SkipWithError("the texts measured too narrow");
  state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}
BENCHMARK(BM_MeasureLogTexts<false>)->Name("BM_MeasureLogTexts/pango")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeasureLogTexts<true>)->Name("BM_MeasureLogTexts/kept")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
