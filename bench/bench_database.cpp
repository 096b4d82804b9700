// Reading 100,000 rows of a 10-column SQLite table through a read command
// set into data records, beside a bare sqlite3_step loop over the same query;
// and inserting 100,000 rows through one execute command on SQLite and on
// PostgreSQL (the server of a ctest run when STAVIX_TEST_SERVERS names it,
// else a throw-away cluster of the benchmark's own).
#include <benchmark/benchmark.h>

#include "platform/ProcessMemory.h"
#include <sqlite3.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "database/SDO_CORE.h"
#include "database/SDO_Driver.h"
#include "servers/SDO_TestServers.h"

using namespace stavix;

namespace {

// Both read benchmarks run this text, so their times differ only by how the rows are fetched. The
// column order is fixed by position: the types array of BM_ReadCommandSet has to follow it.
const char* kQuery = "SELECT C0, C1, C2, C3, C4, C5, C6, C7, C8, C9 FROM STAVIX_B";

// The static is filled on the first call only, so building the table costs one pass however often
// the library calls the benchmarks. The old file is removed first, since CREATE TABLE would fail
// on a table that is already there.
const std::string& BenchFile() {
  static std::string file = [] {
    std::string f = "/tmp/stavix_bench_database.db";
    std::remove(f.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(f.c_str(), &db);
    // BEGIN at the end of this script keeps all the inserts below in one transaction; without it
    // SQLite would commit after every row.
    sqlite3_exec(db,
                 "CREATE TABLE STAVIX_B (C0 INTEGER, C1 INTEGER, C2 VARCHAR(20), C3 FLOAT, C4 VARCHAR(40), "
                 "C5 INTEGER, C6 VARCHAR(10), C7 FLOAT, C8 INTEGER, C9 VARCHAR(30));BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO STAVIX_B VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    for (int i = 0; i < 100000; ++i) {
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_int(st, 2, i % 97);
      // SQLITE_TRANSIENT makes SQLite take its own copy, because the temporary string is gone
      // before sqlite3_step runs. The literals below outlive the statement and can be
      // SQLITE_STATIC.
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
    // The statement has to be finalized before sqlite3_close, which refuses to close a connection
    // that still has one.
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
        // Asking for text makes SQLite convert the integer and float columns too. The byte count
        // is read afterwards, so it is the length of that converted text.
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
    // The set is created inside the timed loop, so setting it up and destroying it count towards
    // the result along with the read.
    TSDO_DF_ReadCommandSet set;
    auto* cmd = set.Add();
    cmd->SQLCmd.SQLCmd = FromUtf8(kQuery);
    for (int c = 0; c < 10; ++c) cmd->TabDef.Add(u"C" + IntToStr(c), types[c], 40);
    cmd->ReadColumns = 10;
    cmd->RecIDField = -1;
    db.SDO_ReadCommandSet(set);
    // The count must equal the number of rows BenchFile inserts; a short read would otherwise pass
    // as a fast one.
    if (cmd->DataRecords.Count() != 100000) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ReadCommandSet)->Unit(benchmark::kMillisecond);

// The PostgreSQL server of the benchmark: a connection string, or empty with the reason.
struct BenchServer {
  sdotest::TestServers servers;
  // True only when this process set up the servers itself. The destructor then stops them, while
  // servers named by the test run are left running.
  bool own = false;
  // Stays empty when no server is running; callers test this and then report the reason.
  String connection;
  std::string reason;
  ~BenchServer() {
    if (own) sdotest::StopTestServers(servers);
  }
};

// The static keeps one server and one database for all calls of the benchmark, and its destructor
// runs when the process exits.
BenchServer& PostgresServer() {
  static BenchServer server = [] {
    BenchServer s;
    const char* file = std::getenv(sdotest::kServersFileVariable);
    // An unset or empty variable and a file that cannot be read all lead to an own cluster.
    if (!(file && *file && sdotest::ReadServersFile(file, s.servers))) {
      s.own = true;
      s.servers.dir = sdotest::MakeServersDir();
      sdotest::StartPostgres(s.servers);
    }
    const auto& pg = s.servers.pg;
    if (!pg.running) {
      s.reason = pg.reason.empty() ? "no PostgreSQL server" : pg.reason;
      return s;
    }
    const String port = IntToStr(pg.port);
    // The connection goes to the postgres database because CREATE DATABASE needs an existing one
    // to be issued from.
    auto admin = SDO_OpenODBCConnection(u"Driver={PostgreSQL Unicode};Database=postgres;Server=127.0.0.1;Port=" + port +
                                        u";UID=" + FromUtf8(pg.user) + u";");
    // The process id keeps runs that share a server apart: process 4711 works in bench4711. Ids
    // come round again, hence the DROP before the CREATE.
    const String name = u"bench" + IntToStr(int(::getpid()));
    admin->ExecuteDirect(u"DROP DATABASE IF EXISTS " + name);
    admin->ExecuteDirect(u"CREATE DATABASE " + name);
    s.connection = u"DriverID=PG;Server=127.0.0.1;Port=" + port + u";Database=" + name + u";User_Name=" +
                   FromUtf8(pg.user) + u";Password=unused";
    return s;
  }();
  return server;
}

// 100,000 rows of ten columns (numbers, texts, a date) into an empty table.
void InsertRows(benchmark::State& state, const String& connection) {
  TSDODatabase db(TSDO_DataBaseType::FDC_DataBase, u"BENCH");
  db.SDO_OpenConnection(connection, String(), true);
  using FT = TStavixFieldType;
  const FT types[10] = {FT::stavft_Long, FT::stavft_Long, FT::stavft_Text, FT::stavft_Double, FT::stavft_Text,
                        FT::stavft_Long, FT::stavft_Text, FT::stavft_Double, FT::stavft_Long, FT::stavft_Date};
  constexpr int kRows = 100000;
  for (auto _ : state) {
    // Creating the table and filling the records are kept out of the measured time; the clock runs
    // for SDO_ExecuteCommandSet.
    state.PauseTiming();
    TSDO_DF_DDLCommandSet ddl;
    // The delete action precedes the create action because from the second iteration on the table
    // of the previous one is still there.
    ddl.Add(TDDLAction::tddl_Delete, u"STAVIX_BI")->CommandOptions = TCheckTableOptions{};
    auto* create = ddl.Add(TDDLAction::tddl_Create, u"STAVIX_BI");
    for (int c = 0; c < 10; ++c) create->TabDef.Add(u"C" + IntToStr(c), types[c], 40);
    db.SDO_DDLCommandSet(ddl);
    TSDO_DF_ExecuteCommandSet set;
    // One INSERT text serves all the rows: each appended record supplies one set of values for the
    // ten parameters.
    auto* cmd = set.Add(u"INSERT INTO STAVIX_BI (C0, C1, C2, C3, C4, C5, C6, C7, C8, C9) "
                        u"VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9)");
    for (int c = 0; c < 10; ++c) cmd->TabDef.Add(u"C" + IntToStr(c), types[c], 40);
    for (int i = 0; i < kRows; ++i) {
      auto* r = cmd->AppendRecord();
      r->SetIntValue(0, i);
      r->SetIntValue(1, i % 97);
      r->SetStringValue(2, u"BH-" + IntToStr(i));
      // Floating-point and date fields are handed over as text, with a decimal point and as
      // day.month.year.
      r->SetStringValue(3, u"12.25");
      r->SetStringValue(4, u"sand, gravel, some silt");
      r->SetIntValue(5, i * 3);
      r->SetStringValue(6, u"G");
      r->SetStringValue(7, u"0.5");
      r->SetIntValue(8, 7);
      r->SetStringValue(9, u"24.12.2020");
    }
    state.ResumeTiming();
    db.SDO_ExecuteCommandSet(set);
    state.PauseTiming();
    TSDO_DF_ReadCommandSet check;
    auto* q = check.Add();
    q->SQLCmd.SQLCmd = u"SELECT COUNT(*) AS N FROM STAVIX_BI";
    q->TabDef.Add(u"N", FT::stavft_Long, 10);
    q->ReadColumns = 1;
    db.SDO_ReadCommandSet(check);
    if (q->DataRecords[0]->GetIntValue(0) != kRows) state.SkipWithError("wrong row count");
    // The clock must run again before the loop ends, as the library stops it itself after the last
    // iteration. Destroying the sets at the end of the body is therefore timed.
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_InsertCommandSetSQLite(benchmark::State& state) {
  const std::string file = "/tmp/stavix_bench_insert.db";
  // SQLite accepts a file of zero bytes as an empty database, so each call starts without tables.
  std::remove(file.c_str());
  { std::ofstream(file, std::ios::binary); }
  InsertRows(state, u"DriverID=SQLite;Database=" + FromUtf8(file));
  // The database object is local to InsertRows and already destroyed here.
  std::remove(file.c_str());
}
BENCHMARK(BM_InsertCommandSetSQLite)->Unit(benchmark::kMillisecond);

void BM_InsertCommandSetPostgreSQL(benchmark::State& state) {
  BenchServer& server = PostgresServer();
  if (server.connection.empty()) {
    state.SkipWithError(server.reason.c_str());
    // After SkipWithError this loop ends without running its body.
    for (auto _ : state) {
    }
    return;
  }
  InsertRows(state, server.connection);
}
BENCHMARK(BM_InsertCommandSetPostgreSQL)->Unit(benchmark::kMillisecond);

}  // namespace

// Run with the memory policy of the service process.
int main(int argc, char** argv) {
  // Called ahead of everything else so that the policy is in force before the library and the
  // benchmarks allocate.
  stavix::platform::ConfigureProcessMemory();
  ::benchmark::Initialize(&argc, argv);
  if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
