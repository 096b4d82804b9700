// An empty project database for the measurement tests, on the back end a
// test runs for: a SQLite file named after the test, or a database of the
// PostgreSQL (MariaDB) test server. It has its system tables and its own (empty)
// measurement description.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "projectstore/PJO_Database.h"

namespace stavix::test {

// file receives the SQLite file to remove afterwards; without the server
// the answer is nullptr and skip says why.
inline std::unique_ptr<TPJO_Database> OpenMeasurementTestDatabase(const std::string& backend, const char* name,
                                                                   std::string& file, std::string& skip) {
  auto make = [](TSDO_DataBaseType t, const String& n) {
    return std::unique_ptr<TSDODatabase>(new TPJO_Database(t, n));
  };
  std::unique_ptr<TSDODatabase> made;
  if (backend == "SQLite") {
    file = prjtest::TestFileBase(name);
    std::replace(file.begin() + long(sdotest::TempDir().size()) + 1, file.end(), '/', '_');
    file += ".db";
    std::filesystem::remove(file);
    made = sdotest::OpenSQLite(file, make);
  } else {
    made = backend == "MariaDB" ? sdotest::OpenMariaDB(skip, make) : sdotest::OpenPostgres(skip, make);
    if (!made) return nullptr;
  }
  std::unique_ptr<TPJO_Database> out(static_cast<TPJO_Database*>(made.release()));
  out->TABLES_CheckSystemTables(true);
  MEASUREMENTS_LoadSystemData(*out);
  return out;
}

}  // namespace stavix::test
