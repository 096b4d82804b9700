// A test program for the test of the database tests' back ends: one case per
// server whose set-up opens a database of its own on the run's server, as the
// database tests do, and skips when the server's package is missing. Its body
// says that it ran. The test runs it on a servers file of its own making.
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "SDO_TestFixtures.h"

namespace stavix {
namespace {

class OnTheServer : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    std::string skip;
    db = GetParam() ? sdotest::OpenPostgres(skip) : sdotest::OpenMariaDB(skip);
    if (!db) GTEST_SKIP() << skip;
  }
  std::unique_ptr<TSDODatabase> db;
};

TEST_P(OnTheServer, Body) {
  std::printf("the body ran on %s\n", db ? "a database" : "no database");
}

INSTANTIATE_TEST_SUITE_P(Servers, OnTheServer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "PostgreSQL" : "MariaDB"; });

}  // namespace
}  // namespace stavix
