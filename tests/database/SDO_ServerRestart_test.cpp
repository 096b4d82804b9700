// Pooled connections to a PostgreSQL server that restarts while they are
// idle: the server ends their sessions, and the driver learns of it only at
// the next statement. The test runs a server of its own (the run's server
// serves other tests at the same time).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/EStavixError.h"
#include "core/RequestScope.h"
#include "core/StavixMessages.h"
#include "database/SDO_CORE.h"
#include "servers/SDO_TestServers.h"

namespace stavix {
namespace {

using FT = TStavixFieldType;

class ServerRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    servers_.dir = sdotest::MakeServersDir();
    ASSERT_FALSE(servers_.dir.empty());
    sdotest::StartPostgres(servers_);
    const sdotest::TestServer& pg = servers_.pg;
    if (!pg.running) {
      ASSERT_FALSE(pg.failed) << pg.reason;
      GTEST_SKIP() << pg.reason;
    }
    db_ = std::make_unique<TSDODatabase>(TSDO_DataBaseType::FDC_DataBase, u"PG1");
    db_->SDO_OpenConnection(u"DriverID=PG;Server=127.0.0.1;Port=" + IntToStr(pg.port) +
                                u";Database=postgres;User_Name=postgres;Password=unused",
                            String(), true);
    SetConnectionPoolSize(2);
  }
  void TearDown() override {
    SetConnectionPoolSize(0);
    SetConnectionCheckAfterIdle(kDefaultConnectionCheckAfterIdle);
    db_.reset();
    sdotest::StopTestServers(servers_);
  }

  // The server's answer to a trivial query, read in a request of its own;
  // the error text when it fails.
  std::string Request() {
    TRequestScope request;
    try {
      TSDO_DF_ReadCommandSet rs;
      auto* q = rs.Add();
      q->SQLCmd.SQLCmd = u"SELECT 42 AS V";
      q->TabDef.Add(u"V", FT::stavft_Long, 10);
      q->ReadColumns = 1;
      db_->SDO_ReadCommandSet(rs);
      return q->DataRecords.Count() == 1 ? std::to_string(q->DataRecords[0]->GetIntValue(0)) : "no row";
    } catch (const std::exception& e) {
      request.MarkFailed();
      return "error: " + ToUtf8(GetErrorTextOneLine(e));
    }
  }

  sdotest::TestServers servers_;
  std::unique_ptr<TSDODatabase> db_;
};

TEST_F(ServerRestart, AnIdleConnectionTheServerClosedIsReplacedBeforeARequestUsesIt) {
  ASSERT_EQ(Request(), "42");
  ASSERT_EQ(db_->IdleConnections(), 1);

  // without the check the driver hands out the closed connection: the fault
  // this guards against shows on this server (the first request fails, and
  // the connection is dropped with it)
  SetConnectionCheckAfterIdle(std::chrono::hours(1));
  ASSERT_TRUE(sdotest::RestartPostgres(servers_));
  EXPECT_EQ(Request().rfind("error: ", 0), 0u);
  EXPECT_EQ(Request(), "42") << "the failed connection was not kept";

  // with it, a connection idle for the check time is tried first, and no
  // request fails after the restart
  SetConnectionCheckAfterIdle(std::chrono::milliseconds(50));
  ASSERT_TRUE(sdotest::RestartPostgres(servers_));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Request(), "42");
  EXPECT_EQ(db_->PooledConnections(), 1);
  EXPECT_EQ(Request(), "42");
}

}  // namespace
}  // namespace stavix
