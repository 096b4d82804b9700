// The back ends of the database tests: a test whose server failed to start
// fails before its body runs, and one whose server is not installed skips.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "SDO_TestFixtures.h"
#include "servers/SDO_TestServers.h"

namespace stavix::sdotest {
namespace {

struct ProbeRun {
  int exitCode = -1;
  std::string output;
};

// Runs the probe program on a servers file that reports both servers as given.
ProbeRun RunProbe(const TestServers& servers) {
  const std::string file = TempDir() + "/probe-servers.env";
  EXPECT_TRUE(WriteServersFile(file, servers));
  const std::string command =
      std::string(kServersFileVariable) + "='" + file + "' '" + SDO_FIXTURE_PROBE + "' 2>&1";
  ProbeRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(TestServerBackends, AServerThatFailedToStartFailsItsTestsBeforeTheirBodies) {
  TestServers servers;
  servers.pg.kind = "pg";
  servers.pg.failed = true;
  servers.pg.reason = "the PostgreSQL test cluster could not be started (pg-reason)";
  servers.mariadb.kind = "mariadb";
  servers.mariadb.failed = true;
  servers.mariadb.reason = "the MariaDB test server did not start:\nmariadb-reason";
  const ProbeRun run = RunProbe(servers);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("pg-reason"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("mariadb-reason"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("2 FAILED TESTS"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("the body ran"), std::string::npos) << run.output;
}

TEST(TestServerBackends, AServerThatIsNotInstalledSkipsItsTests) {
  TestServers servers;
  servers.pg.kind = "pg";
  servers.pg.reason = "PostgreSQL server binaries not installed (package postgresql); PostgreSQL cases skipped";
  servers.mariadb.kind = "mariadb";
  servers.mariadb.reason = "MariaDB server not installed (package mariadb-server); MariaDB cases skipped";
  const ProbeRun run = RunProbe(servers);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("[  SKIPPED ] 2 tests"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("package mariadb-server"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("the body ran"), std::string::npos) << run.output;
}

// ctest runs at once in one build folder: each run's file is named by its
// key, and a run that ended without stopping its servers has them stopped by
// the next start, while the files of runs that go on are left alone.
TEST(TestServerBackends, EachRunHasItsOwnServersFileAndEndedRunsAreCleanedUp) {
  const std::string pattern = TempDir() + "/runs-" + kRunToken + ".env";
  EXPECT_EQ(ServersFileOfRun(pattern), TempDir() + "/runs-" + std::to_string(::getppid()) + ".env");
  EXPECT_EQ(ServersFileOfRun(TempDir() + "/plain.env"), TempDir() + "/plain.env");

  // a process that has ended, and this one, which runs
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  struct Run {
    long key;
    std::string file, dir;
  } ended{long(child), {}, {}}, going{long(::getpid()), {}, {}};
  for (Run* r : {&ended, &going}) {
    TestServers servers;
    servers.dir = MakeServersDir();
    ASSERT_FALSE(servers.dir.empty());
    r->dir = servers.dir;
    r->file = ServersFileOfKey(pattern, r->key);
    ASSERT_TRUE(WriteServersFile(r->file, servers));
  }
  EXPECT_EQ(StopServersOfEndedRuns(pattern), 1);
  EXPECT_FALSE(std::filesystem::exists(ended.file));
  EXPECT_FALSE(std::filesystem::exists(ended.dir)) << "the ended run's servers folder went with it";
  EXPECT_TRUE(std::filesystem::exists(going.file));
  EXPECT_TRUE(std::filesystem::exists(going.dir));
  TestServers read;
  EXPECT_TRUE(ReadServersFile(going.file, read));
  EXPECT_EQ(read.dir, going.dir);
  StopTestServers(read);
  std::filesystem::remove(going.file);
}

}  // namespace
}  // namespace stavix::sdotest
