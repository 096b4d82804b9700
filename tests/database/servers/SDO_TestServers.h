// Throw-away database servers for the tests: a PostgreSQL cluster and a
// MariaDB server, each on a free loopback port with its data in a temporary
// folder. One pair serves a whole ctest run (started and stopped by the
// program sdo_test_servers as a test fixture, which writes what it started to
// a file the tests find through STAVIX_TEST_SERVERS); a test program run on
// its own starts the servers it needs itself.
#pragma once

#include <string>

namespace stavix::sdotest {

// The environment variable naming the servers file of the run.
inline constexpr const char* kServersFileVariable = "STAVIX_TEST_SERVERS";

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
// Stops the servers that run and removes the folder.
void StopTestServers(TestServers& servers);

// The lines of the servers' logs telling of a crash during the run (a
// PostgreSQL PANIC or a server process ended by a signal, a full disk), with
// the free space of the servers' folder; empty when there are none.
std::string ServerTrouble(const TestServers& servers);

bool WriteServersFile(const std::string& file, const TestServers& servers);
bool ReadServersFile(const std::string& file, TestServers& servers);

}  // namespace stavix::sdotest
