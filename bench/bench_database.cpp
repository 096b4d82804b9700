// Reading 100,000 rows of a 10-column SQLite table through a read command
// set into data records, beside a bare sqlite3_step loop over the same query.
#include <benchmark/benchmark.h>

#include "platform/ProcessMemory.h"
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "database/SDO_CORE.h"

using namespace stavix;

namespace {

const char* kQuery = "SELECT C0, C1, C2, C3, C4, C5, C6, C7, C8, C9 FROM STAVIX_B";

const std::string& BenchFile() {
  static std::string file = [] {
    std::string f = "/tmp/stavix_bench_database.db";
    std::remove(f.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(f.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE STAVIX_B (C0 INTEGER, C1 INTEGER, C2 VARCHAR(20), C3 FLOAT, C4 VARCHAR(40), "
                 "C5 INTEGER, C6 VARCHAR(10), C7 FLOAT, C8 INTEGER, C9 VARCHAR(30));BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO STAVIX_B VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    for (int i = 0; i < 100000; ++i) {
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_int(st, 2, i % 97);
      sqlite3_bind_text(st, 3, ("BH-" + std::to_string(i)).c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 4, i * 0.25);
      sqlite3_bind_text(st, 5, "sand, gravel, some silt", -1, SQLITE_STATIC);
      sqlite3_bind_int(st, 6, i * 3);
      sqlite3_bind_text(st, 7, "G", -1, SQLITE_STATIC);
      sqlite3_bind_double(st, 8, 12.5 + i);
      sqlite3_bind_int(st, 9, 7);
      sqlite3_bind_text(st, 10, "borehole description", -1, SQLITE_STATIC);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return f;
  }();
  return file;
}

void BM_BareSqliteStep(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(BenchFile().c_str(), &db);
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kQuery, -1, &st, nullptr);
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0; c < 10; ++c) {
        benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        bytes += size_t(sqlite3_column_bytes(st, c));
      }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_BareSqliteStep)->Unit(benchmark::kMillisecond);

void BM_ReadCommandSet(benchmark::State& state) {
  TSDODatabase db(TSDO_DataBaseType::FDC_DataBase, u"BENCH");
  db.SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(BenchFile()), String(), true);
  using FT = TStavixFieldType;
  const FT types[10] = {FT::stavft_Long, FT::stavft_Long, FT::stavft_Text, FT::stavft_Double, FT::stavft_Text,
                        FT::stavft_Long, FT::stavft_Text, FT::stavft_Double, FT::stavft_Long, FT::stavft_Text};
  for (auto _ : state) {
    TSDO_DF_ReadCommandSet set;
    auto* cmd = set.Add();
    cmd->SQLCmd.SQLCmd = FromUtf8(kQuery);
    for (int c = 0; c < 10; ++c) cmd->TabDef.Add(u"C" + IntToStr(c), types[c], 40);
    cmd->ReadColumns = 10;
    cmd->RecIDField = -1;
    db.SDO_ReadCommandSet(set);
    if (cmd->DataRecords.Count() != 100000) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ReadCommandSet)->Unit(benchmark::kMillisecond);

}  // namespace

// Run with the memory policy of the service process.
int main(int argc, char** argv) {
  stavix::platform::ConfigureProcessMemory();
  ::benchmark::Initialize(&argc, argv);
  if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
