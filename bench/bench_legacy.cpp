// The reader of the previous generation's record streams: a dictionary of n
// codes with long texts in the default language and four language tables and
// sign data per code (the largest system file of that generation), and the
// worst cases of a crafted stream (collections of nil items, nesting at the
// depth cap). Each benchmark checks what it read (the codes found, the error
// raised) and reports the process's peak memory.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "LegacyBytes.h"
#include "core/EStavixError.h"
#include "legacy/LEG_RecordsDictionaries.h"

using namespace stavix;
using namespace stavix::legacytest;

namespace {

double PeakMB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

std::string Code(int i) { return "C" + std::to_string(100000 + i); }

LegacyBytes Dictionary(int codes) {
  LegacyBytes b;
  b.Top(2049, "Stavix20-DICSTM", 2, 2).Desc("BIG").IdText("Big").I32(0).I16(1).Str("+", 16);
  b.Id(2042).Count(uint32_t(codes));
  for (int i = 0; i < codes; ++i) b.Id(2040).Text(Code(i)).Text(Code(i)).I32(0).I16(int16_t(i));
  b.Bool(false);
  b.Id(2043).Count(uint32_t(codes));
  for (int i = 0; i < codes; ++i) b.Id(2041).Text("long text of " + Code(i)).I16(int16_t(i));
  b.Bool(false);
  for (int lng = 1; lng <= 32; ++lng) {
    if (lng > 4) {
      b.Nil();
      continue;
    }
    b.Id(2044).Count(uint32_t(codes));
    for (int i = 0; i < codes; ++i) b.Id(2041).Text("text " + std::to_string(lng) + " " + Code(i)).I16(int16_t(i));
    b.Bool(false);
  }
  b.Coll(0).Id(2048).Count(uint32_t(codes));
  for (int i = 0; i < codes; ++i) {
    b.Id(2047).Text(Code(i)).Coll(1);
    b.Id(2046).U8(1).I32(0).I32(0).I32(0).Text("norm").I16(1).I16(2).U32(0).U32(0xFFFFFF).U32(0).U8(100).Text("");
    b.U16(0);
  }
  b.Bool(false).Coll(0).SortedList({}).Nil().Nil();
  return b;
}

void BM_LegacyDictionary(benchmark::State& state) {
  EnsureLegacyStreamClasses();
  const int codes = int(state.range(0));
  const Bytes bytes = Dictionary(codes).Data();
  for (auto _ : state) {
    TStavixStream s(bytes);
    TSReader r(s, 0);
    std::unique_ptr<TSObject> o = r.Get();
    const auto* d = dynamic_cast<const TWBO_DIC*>(o.get());
    if (!d || d->CodeTab->Count() != size_t(codes) || !d->CODE_GetSignDefs(FromUtf8(Code(codes / 2))))
      state.SkipWithError("the dictionary was not read whole");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  state.counters["codes"] = codes;
  state.counters["peak_MB"] = PeakMB();
}
BENCHMARK(BM_LegacyDictionary)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A collection of n nil items (the most records per byte), and one that
// claims 2^31 items in a few bytes.
void BM_LegacyNilItems(benchmark::State& state) {
  EnsureLegacyStreamClasses();
  const uint32_t n = uint32_t(state.range(0));
  LegacyBytes b;
  b.Coll(n);
  for (uint32_t i = 0; i < n; ++i) b.Nil();
  LegacyBytes claim;
  claim.Coll(0x80000000u).Nil();
  for (auto _ : state) {
    TStavixStream s(b.Data());
    TSReader r(s, 0);
    auto o = r.Get();
    if (!o || static_cast<TColl*>(o.get())->Count() != n) state.SkipWithError("the items were not read");
    TStavixStream c(claim.Data());
    TSReader rc(c, 0);
    try {
      rc.Get();
      state.SkipWithError("an over-counted collection loaded");
    } catch (const EStavixError&) {
    }
  }
  state.counters["peak_MB"] = PeakMB();
}
BENCHMARK(BM_LegacyNilItems)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// Collections nested far beyond the depth cap: refused at the cap.
void BM_LegacyDeepNesting(benchmark::State& state) {
  EnsureLegacyStreamClasses();
  LegacyBytes b;
  for (int i = 0; i < 100000; ++i) b.Coll(1);
  b.Nil();
  for (auto _ : state) {
    TStavixStream s(b.Data());
    TSReader r(s, 0);
    try {
      r.Get();
      state.SkipWithError("a stream nested beyond the cap loaded");
    } catch (const EStavixError& e) {
      if (e.SDError() != 1631) state.SkipWithError("the cap raised another error");
    }
  }
}
BENCHMARK(BM_LegacyDeepNesting)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
