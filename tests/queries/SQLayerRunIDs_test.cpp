// The ids of layer-query runs on PostgreSQL, where writers on connections of
// their own read the highest id at the same time: the unique key of SLQ_ID
// refuses a second run under one id, and that run takes the next. The
// project database is one made before the key existed (SLQ_EXECUTE without
// it): the first run adds the key.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QueryTestSupport.h"
#include "SandLayerQuery.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableStructure.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_PrjDefs.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SVQ_Clausel.h"
#include "queries/TS_SVQ_DefinitionCollections.h"
#include "queries/TS_SVQ_Execute.h"
#include "queries/TS_SVQ_Layer.h"
#include "queries/TS_SVQ_LayerQuery.h"

using namespace stavix;

namespace {

class LayerRunIDsOnPostgreSQL : public ::testing::Test {
 protected:
  void SetUp() override {
    sqtest::PrepareQueries();
    RegisterQueryObjectQueryServices();
    AddLayerQueryClasses();
    std::string skip;
    db = sqtest::OpenQueryDatabase("PostgreSQL", std::string(), skip);
    if (!db) GTEST_SKIP() << skip;
    // the run table as a database made before had it: no key on SLQ_ID
    TSDO_DF_DDLCommandSet set;
    db->AddDDLCommand(set, TDDLAction::tddl_Create, u"SLQ_EXECUTE",
                      *SystemStructures()->GetSystemStructure(u"SLQEXEC")->FieldDefs());
    db->SDO_DDLCommandSet(set);
    ASSERT_EQ(KeyIndexes(), "0");

    layerQuery = sqtest::SandLayerQuery(u"KABLOKAT");
  }

  // Another connection to the test's database, as another service has.
  std::unique_ptr<TPJO_Database> Connect() {
    auto made = sdotest::OpenSameDatabase(*db, [](TSDO_DataBaseType t, const String& n) {
      return std::unique_ptr<TSDODatabase>(new TPJO_Database(t, n));
    });
    std::unique_ptr<TPJO_Database> c(static_cast<TPJO_Database*>(made.release()));
    c->TABLES_CheckSystemTables(false);
    return c;
  }

  // One run (of a query without result objects: the run's own rows only).
  uint16_t Run(TPJO_Database& on, TPJO_PrjDefs& definitions) {
    auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    uint16_t id = 0;
    query->DoSLQ(on, kPrjDefDatabaseID, definitions, *layerQuery, TSVQ_Operation::slqo_class, 1, nullptr, String(),
                 0, id);
    return id;
  }

  std::vector<std::string> Column(const String& sql) {
    std::vector<String> values;
    db->ReadFieldValues(sql, &values);
    std::vector<std::string> out;
    for (const String& v : values) out.push_back(ToUtf8(Ext_Str::Trim(v)));
    return out;
  }
  // The unique indexes of SLQ_EXECUTE on SLQ_ID.
  std::string KeyIndexes() {
    auto v = Column(u"SELECT COUNT(*) FROM pg_indexes WHERE tablename = 'stavix_slq_execute' AND "
                    u"indexdef LIKE 'CREATE UNIQUE INDEX %(slq_id)'");
    return v.empty() ? "?" : v.front();
  }

  std::unique_ptr<TPJO_Database> db;
  StavixPtr<TSClass_SVQ_LayerQuery> layerQuery;
};

TEST_F(LayerRunIDsOnPostgreSQL, RunsAtOnceGetIDsOfTheirOwn) {
  // the first run adds the key to the table made before
  TPJO_PrjDefs definitions;
  EXPECT_EQ(Run(*db, definitions), 1);
  EXPECT_EQ(KeyIndexes(), "1");

  // another writer holds the next id in its open transaction: this run reads
  // the same highest id, its row waits for the other's and is refused once
  // that commits, and it takes the next id
  auto other = Connect();
  other->SDO_BeginTransaction();
  other->ExecuteSQL(u"INSERT INTO STAVIX_SLQ_EXECUTE (SLQ_ID, SLQ_NAME) VALUES (2, 'other')");
  std::atomic<int> taken{0};
  std::thread run([&] {
    auto mine = Connect();
    TPJO_PrjDefs own;
    try {
      taken = Run(*mine, own);
    } catch (const std::exception& e) {
      ADD_FAILURE() << ToUtf8(GetErrorTextOneLine(e));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  other->SDO_CommitTransaction();
  run.join();
  EXPECT_EQ(taken.load(), 3);
  EXPECT_EQ(Column(u"SELECT SLQ_NAME FROM STAVIX_SLQ_EXECUTE WHERE SLQ_ID = 2"),
            (std::vector<std::string>{"other"}));

  // writers at once, each on a connection of its own
  constexpr int kWriters = 4;
  constexpr int kEach = 3;
  std::vector<std::unique_ptr<TPJO_Database>> connections;
  for (int w = 0; w < kWriters; ++w) connections.push_back(Connect());
  std::vector<std::vector<uint16_t>> ids(kWriters);
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      TPJO_PrjDefs own;
      try {
        for (int k = 0; k < kEach; ++k) ids[w].push_back(Run(*connections[w], own));
      } catch (const std::exception& e) {
        ADD_FAILURE() << ToUtf8(GetErrorTextOneLine(e));
      }
    });
  for (auto& t : writers) t.join();
  std::set<uint16_t> all;
  for (const auto& v : ids) all.insert(v.begin(), v.end());
  EXPECT_EQ(all.size(), size_t(kWriters * kEach));
  EXPECT_EQ(*all.begin(), 4);
  EXPECT_EQ(*all.rbegin(), 3 + kWriters * kEach);
  EXPECT_EQ(Column(u"SELECT COUNT(DISTINCT SLQ_ID) || '/' || COUNT(*) FROM STAVIX_SLQ_EXECUTE"),
            (std::vector<std::string>{std::to_string(3 + kWriters * kEach) + "/" +
                                      std::to_string(3 + kWriters * kEach)}));
  // each run's result description under its own id
  EXPECT_EQ(Column(u"SELECT COUNT(DISTINCT SLQ_ID) FROM STAVIX_SLQ_RESDESC"),
            (std::vector<std::string>{std::to_string(2 + kWriters * kEach)}));
  connections.clear();
}

}  // namespace
