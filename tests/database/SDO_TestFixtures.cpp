#include "SDO_TestFixtures.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "database/SDO_Driver.h"
#include "servers/SDO_TestServers.h"

// The leak checker of the sanitizer build: the ODBC drivers keep some buffers
// of their own until the process ends (nothing of ours is allocated there).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libmaodbc.so\nleak:psqlodbcw.so\nleak:libsqlite3odbc.so\n";
}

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

std::unique_ptr<TSDODatabase> OpenSQLiteODBC(const std::string& file, std::string& skipReason,
                                             const DatabaseFactory& make) {
  if (!SDO_ODBCDriverInstalled(u"SQLite3")) {
    skipReason = "SQLite ODBC driver not installed (package libsqliteodbc); SQLite ODBC cases skipped";
    return nullptr;
  }
  fs::remove(file);
  { std::ofstream(file, std::ios::binary); }
  auto db = Make(make, TSDO_DataBaseType::ADO_DataBase, u"DB1");
  db->SDO_OpenConnection(u"Provider=MSDASQL;Driver={SQLite3};Database=" + FromUtf8(file), String(), true);
  return db;
}

namespace {

// The servers of the run: those the fixture program started (named by the
// file in STAVIX_TEST_SERVERS), or, for a test program run on its own, those
// it starts itself when a test first asks and stops when it ends.
class ServersOfRun : public ::testing::Environment {
 public:
  static ServersOfRun* instance;

  TestServer& Server(bool postgres) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!loaded_) {
      loaded_ = true;
      const char* file = std::getenv(kServersFileVariable);
      if (file && *file) {
        if (!ReadServersFile(file, servers_)) {
          for (TestServer* s : {&servers_.pg, &servers_.mariadb}) {
            s->failed = true;
            s->reason = "the servers file " + ServersFileOfRun(file) + " of the test run cannot be read";
          }
        }
        shared_ = true;
        pgAsked_ = mariadbAsked_ = true;
      } else {
        servers_.dir = MakeServersDir();
      }
    }
    bool& asked = postgres ? pgAsked_ : mariadbAsked_;
    if (!asked) {
      asked = true;
      if (postgres)
        StartPostgres(servers_);
      else
        StartMariaDB(servers_);
    }
    return postgres ? servers_.pg : servers_.mariadb;
  }
  void TearDown() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (loaded_ && !shared_) StopTestServers(servers_);
    loaded_ = false;
    pgAsked_ = mariadbAsked_ = false;
    std::error_code ec;
    fs::remove_all(TempDir(), ec);
  }

 private:
  std::mutex mutex_;
  TestServers servers_;
  bool loaded_ = false, shared_ = false, pgAsked_ = false, mariadbAsked_ = false;
};
ServersOfRun* ServersOfRun::instance =
    static_cast<ServersOfRun*>(::testing::AddGlobalTestEnvironment(new ServersOfRun));

// "t<pid>_<n>": a database name of this test process, unique on the server.
std::string NewDatabaseName() {
  static std::atomic<int> counter{0};
  return "t" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

// Records a fatal failure: a test whose set-up reports it never runs its body.
void FailFatally(const std::string& reason) { FAIL() << reason; }

// The server when it runs, else null with the reason. A server that should
// have run but failed fails the test fatally, so that neither the test's body
// nor a skip that follows runs it on a missing database.
const TestServer* RunningServer(bool postgres, std::string& reason) {
  const TestServer& s = ServersOfRun::instance->Server(postgres);
  if (s.running) return &s;
  reason = s.reason.empty() ? std::string("the test server does not run") : s.reason;
  if (s.failed) FailFatally(reason);
  return nullptr;
}

std::unique_ptr<TSDODatabase> OpenServerDatabase(bool postgres, std::string& skipReason, const DatabaseFactory& make,
                                                 const String& odbcItems = String()) {
  skipReason.clear();
  const TestServer* s = RunningServer(postgres, skipReason);
  if (!s) return nullptr;
  const String port = IntToStr(s->port);
  const String user = FromUtf8(s->user);
  const String password = FromUtf8(s->password);
  const std::string name = NewDatabaseName();
  {
    // the test's own database, made over the driver directly
    String cs = String(postgres ? u"Driver={PostgreSQL Unicode};Database=postgres;" : u"Driver={MariaDB Unicode};") +
                u"Server=127.0.0.1;Port=" + port + u";UID=" + user + u";PWD=" + password + u";";
    auto conn = SDO_OpenODBCConnection(cs);
    conn->ExecuteDirect(u"CREATE DATABASE " + FromUtf8(name));
  }
  if (!odbcItems.empty()) {
    auto db = Make(make, TSDO_DataBaseType::ADO_DataBase, postgres ? u"PG1" : u"MY1");
    db->SDO_OpenConnection(String(u"Provider=MSDASQL;Driver={") +
                               (postgres ? u"PostgreSQL Unicode" : u"MariaDB Unicode") +
                               u"};Server=127.0.0.1;Port=" + port + u";Database=" + FromUtf8(name) + u";" +
                               odbcItems + u";User ID=" + user + u";Password=" +
                               (password.empty() ? String(u"unused") : password),
                           String(), true);
    return db;
  }
  auto db = Make(make, TSDO_DataBaseType::FDC_DataBase, postgres ? u"PG1" : u"MY1");
  db->SDO_OpenConnection(String(postgres ? u"DriverID=PG" : u"DriverID=MySQL") + u";Server=127.0.0.1;Port=" + port +
                             u";Database=" + FromUtf8(name) + u";User_Name=" + user + u";Password=" +
                             (password.empty() ? String(u"unused") : password),
                         String(), true);
  return db;
}

}  // namespace

std::unique_ptr<TSDODatabase> OpenPostgres(std::string& skipReason, const DatabaseFactory& make,
                                           const String& odbcItems) {
  return OpenServerDatabase(true, skipReason, make, odbcItems);
}

std::unique_ptr<TSDODatabase> OpenMariaDB(std::string& skipReason, const DatabaseFactory& make) {
  return OpenServerDatabase(false, skipReason, make);
}

std::unique_ptr<TSDODatabase> OpenSameDatabase(const TSDODatabase& opened, const DatabaseFactory& make) {
  auto db = Make(make, opened.StavixDBType(), opened.DatabaseName());
  db->SDO_OpenConnection(opened.DatabaseConnectionString(), String(), true);
  return db;
}

}  // namespace stavix::sdotest
