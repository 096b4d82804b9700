// Starts and stops the database servers of a ctest run (a test fixture):
//   sdo_test_servers start FILE   starts PostgreSQL and MariaDB, writes FILE
//   sdo_test_servers stop FILE    stops what FILE names, removes it; fails
//                                 when a server crashed meanwhile
// FILE may hold the run's key (kRunToken): each run then has its own file;
// a start also stops the servers of runs that were interrupted.
// A server that cannot start is noted in FILE with the reason; its test cases
// then fail (or skip when its package is missing) with that reason, while the
// other cases run.
#include <cstdio>
#include <cstring>
#include <string>

#include "SDO_TestServers.h"

using namespace stavix::sdotest;

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "start") != 0 && std::strcmp(argv[1], "stop") != 0)) {
    std::fprintf(stderr, "usage: %s start|stop FILE\n", argv[0]);
    return 2;
  }
  const std::string file = ServersFileOfRun(argv[2]);
  TestServers servers;
  if (std::strcmp(argv[1], "stop") == 0) {
    // a server that crashed during the run fails the stop with its log lines
    std::string trouble;
    if (ReadServersFile(file, servers)) {
      trouble = ServerTrouble(servers);
      StopTestServers(servers);
    }
    std::remove(file.c_str());
    if (trouble.empty()) return 0;
    std::fprintf(stderr, "a test server crashed during the run:\n%s", trouble.c_str());
    return 1;
  }
  // files of interrupted runs: their servers go first (so do those of a file
  // under this run's key, left by an earlier run of the same process id)
  StopServersOfEndedRuns(argv[2]);
  if (ReadServersFile(file, servers)) StopTestServers(servers);
  servers = TestServers{};
  servers.dir = MakeServersDir();
  if (servers.dir.empty()) {
    std::fprintf(stderr, "no temporary folder for the test servers\n");
    return 1;
  }
  StartPostgres(servers);
  StartMariaDB(servers);
  if (!WriteServersFile(file, servers)) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    StopTestServers(servers);
    return 1;
  }
  std::printf("servers file: %s\n", file.c_str());
  for (const TestServer* s : {&servers.pg, &servers.mariadb})
    std::printf("%s: %s\n", s->kind.c_str(),
                s->running ? ("running on 127.0.0.1:" + std::to_string(s->port)).c_str() : s->reason.c_str());
  return 0;
}
