// Writing and reading back a stream of 1,000,000 properties in 10,000
// objects (schema-on-read included), with the peak heap of each step.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_OBJ.h"

// ---- heap accounting: current and peak bytes of the whole program
static std::atomic<int64_t> gHeapNow{0}, gHeapPeak{0};
// Adds d, which is negative on release, and raises the peak if the new total tops it. A failed
// exchange reloads peak with the value another thread stored, so the loop ends once that value is
// at least as high.
static void Account(int64_t d) {
  int64_t now = gHeapNow.fetch_add(d) + d;
  int64_t peak = gHeapPeak.load();
  while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {
  }
}
void* operator new(size_t n) {
  // One byte is asked for when n is 0, because malloc(0) may answer null, which would be taken
  // here for a lack of memory.
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  Account(int64_t(malloc_usable_size(p)));
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  // The usable size is what was added on allocation, so no size needs to be stored beside the
  // block. It has to be read before free, while the block still exists.
  Account(-int64_t(malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void* operator new(size_t n, std::align_val_t a) {
  // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes at 64 become (100 +
  // 63) / 64 * 64 = 128.
  void* p = std::aligned_alloc(size_t(a), (n + size_t(a) - 1) / size_t(a) * size_t(a));
  if (!p) throw std::bad_alloc();
  Account(int64_t(malloc_usable_size(p)));
  return p;
}
void operator delete(void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { operator delete(p); }

namespace stavix {
namespace {

constexpr int kObjects = 10000;
constexpr int kPropsPerObject = 100;

// One object of 100 properties: 40 texts, 30 integers, 20 reals, 10 bytes.
class BenchItem : public TS_Stavix {
  STAVIX_CLASS(BenchItem, TS_Stavix)
 public:
  void InitProperties() override {
    // The last digit of the index picks the type, so the types alternate within an object.
    // MakeRoot uses the same switch to set the values, and the two must stay in step.
    for (int i = 1; i <= kPropsPerObject; ++i) {
      switch (i % 10) {
        case 0: case 3: case 6: case 8: InitProperty<TS_PropertyString>(uint8_t(i)); break;
        case 1: case 4: case 7: InitProperty<TS_PropertyInt32>(uint8_t(i)); break;
        case 2: case 5: InitProperty<TS_PropertyReal>(uint8_t(i)); break;
        default: InitProperty<TS_PropertyByte>(uint8_t(i));
      }
    }
  }
};
STAVIX_IMPLEMENT_CLASS(BenchItem, TS_Stavix)

class BenchRoot : public TS_Stavix {
  STAVIX_CLASS(BenchRoot, TS_Stavix)
 public:
  void InitProperties() override { LoadClassCollection<BenchItem>(); }
};
STAVIX_IMPLEMENT_CLASS(BenchRoot, TS_Stavix)

void Setup() {
  // A static initialiser runs once per program, so each benchmark can call MakeRoot without
  // registering the classes again.
  static bool done = [] {
    EnsureMessageTablesLoaded();
    RegisterStavixClass(BenchItem::StaticClassInfo(), 65001);
    RegisterStavixClass(BenchRoot::StaticClassInfo(), 65002);
    return true;
  }();
  (void)done;
}

StavixPtr<BenchRoot> MakeRoot() {
  Setup();
  auto root = TS_Stavix::CreateRoot<BenchRoot>();
  for (int o = 0; o < kObjects; ++o) {
    TS_Stavix* item = root->AddClassToCollection(BenchItem::StaticClassInfo());
    for (int i = 1; i <= kPropsPerObject; ++i) {
      switch (i % 10) {
        case 0: case 3: case 6: case 8:
          item->SetPVString(uint8_t(i), u"Layer " + IntToStr(o) + u" sand, gravelly, moist " + IntToStr(i));
          break;
        // Object 3 gets 3014 in property 14. The largest value is 9999 * 1000 + 97, well within 32
        // bits.
        case 1: case 4: case 7: item->SetPVInt32(uint8_t(i), o * 1000 + i); break;
        case 2: case 5: item->SetPVReal(uint8_t(i), o * 0.25 + i); break;
        default: item->SetPVByte(uint8_t(i), uint8_t(i));
      }
    }
  }
  return root;
}

void BM_WriteStream(benchmark::State& state) {
  auto root = MakeRoot();
  size_t bytes = 0;
  int64_t peak = 0;
  for (auto _ : state) {
    int64_t base = gHeapNow.load();
    // The peak starts again from the present level, so the difference taken below is what this one
    // write added, without the object tree.
    gHeapPeak = base;
    // A new stream for each pass puts the growth of its memory into the time and the peak.
    TStavixStream s;
    root->SaveStavixClassToStream(s);
    bytes = s.Size();
    peak = gHeapPeak.load() - base;
    benchmark::DoNotOptimize(s.Memory());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["stream_MB"] = double(bytes) / 1e6;
  // A peak of 30 MB for a stream of 20 MB shows as 1.5. The value is that of the last pass.
  state.counters["peak_over_stream"] = double(peak) / double(bytes);
}
BENCHMARK(BM_WriteStream)->Unit(benchmark::kMillisecond);

// The same into a stream whose memory is kept from one write to the next.
void BM_WriteStreamReused(benchmark::State& state) {
  auto root = MakeRoot();
  TStavixStream s;
  // This first write stands outside the timed loop, so that the stream has its memory before
  // timing starts.
  root->SaveStavixClassToStream(s);
  const size_t bytes = s.Size();
  for (auto _ : state) {
    s.Clear();
    root->SaveStavixClassToStream(s);
    benchmark::DoNotOptimize(s.Memory());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_WriteStreamReused)->Unit(benchmark::kMillisecond);

void BM_ReadStream(benchmark::State& state) {
  TStavixStream s;
  // The tree built here is a temporary that is gone after this statement, so its objects do not
  // count in the base of the reading.
  MakeRoot()->SaveStavixClassToStream(s);
  const size_t bytes = s.Size();
  int64_t peak = 0;
  for (auto _ : state) {
    int64_t base = gHeapNow.load();  // the stream itself is part of the base
    gHeapPeak = base;
    // The write and each earlier pass leave the position behind the data, so every read has to go
    // back to the start.
    s.SetPosition(0);
    auto root = TS_Stavix::CreateRoot<BenchRoot>();
    root->LoadStavixClassFromStream(s);
    peak = gHeapPeak.load() - base;
    if (root->Count() != kObjects) state.SkipWithError("wrong object count");
    // Taking down the objects is kept out of the read time. It also brings the heap back before
    // the next pass takes its base.
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["stream_MB"] = double(bytes) / 1e6;
  // Heap the reading adds (the objects it builds included), and with the stream itself.
  state.counters["peak_over_stream"] = double(peak) / double(bytes);
  state.counters["peak_incl_stream"] = double(peak + int64_t(bytes)) / double(bytes);
}
BENCHMARK(BM_ReadStream)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace stavix

BENCHMARK_MAIN();
