#include "SDO_TestFixtures.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "database/SDO_Driver.h"

namespace fs = std::filesystem;

namespace stavix::sdotest {

std::string TempDir() {
  static std::string dir = [] {
    std::string t = (fs::temp_directory_path() / "sdo_test_XXXXXX").string();
    char* d = mkdtemp(t.data());
    return std::string(d ? d : "/tmp");
  }();
  return dir;
}

namespace {

std::unique_ptr<TSDODatabase> Make(const DatabaseFactory& make, TSDO_DataBaseType type, const String& name) {
  return make ? make(type, name) : std::make_unique<TSDODatabase>(type, name);
}

}  // namespace

std::unique_ptr<TSDODatabase> OpenSQLite(const std::string& file, const DatabaseFactory& make) {
  fs::remove(file);
  { std::ofstream(file, std::ios::binary); }  // an empty file is an empty SQLite database
  auto db = Make(make, TSDO_DataBaseType::FDC_DataBase, u"DB1");
  db->SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(file), String(), true);
  return db;
}

std::unique_ptr<TSDODatabase> OpenSQLiteODBC(const std::string& file, std::string& skipReason) {
  if (!SDO_ODBCDriverInstalled(u"SQLite3")) {
    skipReason = "SQLite ODBC driver not installed (package libsqliteodbc); SQLite ODBC cases skipped";
    return nullptr;
  }
  fs::remove(file);
  { std::ofstream(file, std::ios::binary); }
  auto db = std::make_unique<TSDODatabase>(TSDO_DataBaseType::ADO_DataBase, u"DB1");
  db->SDO_OpenConnection(u"Provider=MSDASQL;Driver={SQLite3};Database=" + FromUtf8(file), String(), true);
  return db;
}

namespace {

int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  int port = ntohs(a.sin_port);
  close(s);
  return port;
}

std::string PgBin() {
  const fs::path root = "/usr/lib/postgresql";
  std::error_code ec;
  if (!fs::exists(root, ec)) return {};
  for (auto& v : fs::directory_iterator(root, ec))
    if (fs::exists(v.path() / "bin" / "pg_ctl")) return (v.path() / "bin").string();
  return {};
}

// The cluster lives for the whole test run and is stopped at its end.
class PgServer : public ::testing::Environment {
 public:
  static PgServer* instance;
  std::string bin, dir, runAs, skip;
  int port = 0;
  bool started = false;

  void Start() {
    if (started || !skip.empty()) return;
    bin = PgBin();
    if (bin.empty()) {
      skip = "PostgreSQL server binaries not installed (package postgresql); PostgreSQL cases skipped";
      return;
    }
    dir = TempDir() + "/pg";
    fs::create_directories(dir);
    if (geteuid() == 0) {
      runAs = "runuser -u postgres -- ";
      std::system(("chown -R postgres " + TempDir() + " && chmod 755 " + TempDir()).c_str());
    }
    port = FreePort();
    std::string log = dir + "/../pg.log";
    std::string init = runAs + bin + "/initdb -A trust -U postgres -E UTF8 -D " + dir + "/data >" + log + " 2>&1";
    std::string start = runAs + bin + "/pg_ctl -D " + dir + "/data -w -l " + dir + "/server.log -o \"-p " +
                        std::to_string(port) + " -k " + dir + " -c listen_addresses=127.0.0.1\" start >>" + log +
                        " 2>&1";
    if (std::system(init.c_str()) != 0 || std::system(start.c_str()) != 0) {
      skip = "PostgreSQL test cluster could not be started (see " + log + ")";
      return;
    }
    started = true;
  }
  void TearDown() override {
    if (started) std::system((runAs + bin + "/pg_ctl -D " + dir + "/data -m immediate stop >/dev/null 2>&1").c_str());
    started = false;
    std::error_code ec;
    fs::remove_all(TempDir(), ec);
  }
};
PgServer* PgServer::instance = static_cast<PgServer*>(::testing::AddGlobalTestEnvironment(new PgServer));

}  // namespace

std::unique_ptr<TSDODatabase> OpenPostgres(std::string& skipReason, const DatabaseFactory& make) {
  PgServer& pg = *PgServer::instance;
  pg.Start();
  skipReason = pg.skip;
  if (!skipReason.empty()) return nullptr;
  auto db = Make(make, TSDO_DataBaseType::FDC_DataBase, u"PG1");
  db->SDO_OpenConnection(u"DriverID=PG;Server=127.0.0.1;Port=" + IntToStr(pg.port) +
                             u";Database=postgres;User_Name=postgres;Password=secret-pw",
                         String(), true);
  return db;
}

}  // namespace stavix::sdotest
