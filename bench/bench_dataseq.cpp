// Data sequences of a location object over long soundings: the summary
// table joining two sequences by depth, and a design profile filled from its
// three sequences with its area at the deepest depth. Each run checks that
// the tables hold what a chart or a formula would read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstdio>

#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "core/TS_StringList.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectDataSeq.h"

using namespace stavix;

namespace {

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "benchmark check failed: %s\n", what);
    std::abort();
  }
}

StavixPtr<TSClass_StavixObject> NewObject() {
  AddObjectsClasses();
  auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  TSClass_ObjectTypeDefinitions& d = *o->ObjectTypeDefinitions();
  TSClass_ObjectType* type = d.ObjectTypes()->AddObjectType(u"BENCHDS", u"Bench", 0);
  auto add = [&](const char16_t* desc, int kind, std::initializer_list<const char16_t*> fields) {
    auto* s = static_cast<TSClass_TableStructure*>(
        d.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    for (const char16_t* f : fields) s->FieldDefs()->AddField(f, u"C", 20, 0);
    s->FieldDefs()->RenumberFieldCnt();
    s->Description()->SetTab_Desc(desc);
    s->Description()->SetTab_Type(uint16_t(kind));
    s->ObjectTypeStructureChecked = true;
    type->TableNames()->AddString(desc);
  };
  add(u"BDSREG", 10, {u"LOCID", u"RECID", u"SNDID", u"SNDNAME"});
  add(u"BDSVAL", 11, {u"LOCID", u"RECID", u"SNDID", u"DEPTH", u"SNDVALUE"});
  o->DATASEQ_CreateDesignProfileTable();
  return o;
}

// A sequence of n records every 0.01 m from the first depth.
void Fill(TSClass_StavixObject& o, const String& name, int n, int firstStep) {
  TSClass_Table* t = o.DATASEQ_CreateNew(name);
  for (int i = 0; i < n; ++i) {
    TSClass_Record* r = t->AppendObjectRecord(false);
    r->SetValue(3, Ext_Str::FloatToDotStrFixed(2, (firstStep + i) / 100.0));
    r->SetValue(4, IntToStr(i % 97));
  }
}

// Two sequences of n records overlapping by half: the summary holds 1.5 n depths.
void BM_SummaryTable(benchmark::State& state) {
  const int n = int(state.range(0));
  auto o = NewObject();
  Fill(*o, u"a", n, 0);
  Fill(*o, u"b", n, n / 2);
  for (auto _ : state) {
    StavixPtr<TSClass_Table> summary = o->DATASEQ_CreateSummaryTable(true);
    Require(summary->RecordCount() == n + n / 2, "a row per distinct depth");
    Require(summary->GetRecord(n - 1)->GetValue(5) == IntToStr((n / 2 - 1) % 97), "the second sequence's column");
    benchmark::DoNotOptimize(summary.get());
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_SummaryTable)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

// A design profile of three sequences of n records at the same depths.
void BM_DesignProfile(benchmark::State& state) {
  const int n = int(state.range(0));
  auto o = NewObject();
  for (const char16_t* prefix : {kDesignProfileBE, kDesignProfileLE, kDesignProfileHE})
    Fill(*o, prefix + String(u"P"), n, 0);
  const double deepest = (n - 1) / 100.0;
  for (auto _ : state) {
    o->DATASEQ_PrepareDesignProfileTable(u"P");
    Require(o->DesignProfile->RecordCount() == n, "a row per depth");
    const String area = o->DATASEQ_CalculateDesignProfileArea(3, 5, deepest);
    Require(!area.empty(), "the area down to the deepest record");
    benchmark::DoNotOptimize(area);
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_DesignProfile)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

}  // namespace

BENCHMARK_MAIN();
