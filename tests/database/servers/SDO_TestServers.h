// Throw-away database servers for the tests: a PostgreSQL cluster and a
// MariaDB server, each on a free loopback port with its data in a temporary
// folder. One pair serves a whole ctest run (started and stopped by the
// program sdo_test_servers as a test fixture, which writes what it started to
// a file the tests find through STAVIX_TEST_SERVERS); a test program run on
// its own starts the servers it needs itself. Runs at once in one build
// folder each have their own pair and file (see ServersFileOfRun).
#pragma once

#include <string>

namespace stavix::sdotest {

// The environment variable naming the servers file of the run.
inline constexpr const char* kServersFileVariable = "STAVIX_TEST_SERVERS";
// In a servers file's name, the place of the run's key: the process id of the
// ctest run, which starts the fixture and every test program itself (so it is
// their parent process). The name "test-servers-%RUN%.env" thus gives every
// ctest run a file, and servers, of its own.
inline constexpr const char* kRunToken = "%RUN%";

struct TestServer {
  std::string kind;      // "pg" or "mariadb"
  bool running = false;
  // why the server does not run: the binaries are missing (skip), or it
  // failed to start (failed, with the log to read)
  std::string reason;
  bool failed = false;
  int port = 0;
  std::string user, password;
  std::string dataDir;   // the server's own folder
  std::string runAs;     // "runuser -u <user> -- " when started by root
  std::string bin;       // the folder of the server programs
  long pid = 0;          // the server process (MariaDB)
};

struct TestServers {
  std::string dir;  // the temporary folder holding both servers' folders
  TestServer pg, mariadb;
};

// A new temporary folder for the servers; every later step works inside it.
std::string MakeServersDir();
// Start one server in servers.dir; never throws, the outcome is in the server.
// A server that cannot start leaves no process and no folder behind (its
// set-up log stays in servers.dir); each MariaDB keeps its temporary files
// in a folder of its own.
void StartPostgres(TestServers& servers);
void StartMariaDB(TestServers& servers);
// Restarts the running PostgreSQL server on its port, ending every session
// (as an administrator's restart does); false when it did not come back.
bool RestartPostgres(TestServers& servers);
// Stops the servers that run and removes the folder.
void StopTestServers(TestServers& servers);

// The lines of the servers' logs telling of a crash during the run (a
// PostgreSQL PANIC or a server process ended by a signal, a full disk), with
// the free space of the servers' folder; empty when there are none.
std::string ServerTrouble(const TestServers& servers);

// The file of the calling process's run: the name with kRunToken replaced by
// the run's key (the parent process id); a name without it stays as it is.
std::string ServersFileOfRun(const std::string& file);
// The file's name with kRunToken replaced by the given key.
std::string ServersFileOfKey(const std::string& file, long key);
// The servers files of the name's pattern whose run has ended without
// stopping its servers (its ctest process is gone: the run was interrupted):
// their servers are stopped and the files removed. Answers how many.
int StopServersOfEndedRuns(const std::string& file);

// Both take the name as ServersFileOfRun resolves it.
bool WriteServersFile(const std::string& file, const TestServers& servers);
bool ReadServersFile(const std::string& file, TestServers& servers);

}  // namespace stavix::sdotest
