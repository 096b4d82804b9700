// Back ends for the command-set tests: a SQLite file made by the test (opened
// directly or through the SQLite ODBC driver), and the throw-away PostgreSQL
// and MariaDB servers of the test run (servers/SDO_TestServers.h), in which
// every test gets a database of its own.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "database/SDO_CORE.h"

namespace stavix::sdotest {

struct Backend {
  std::string name;
  std::unique_ptr<TSDODatabase> db;
  std::string skipReason;
};

// Makes the database object of a connection (a derived class when given).
using DatabaseFactory = std::function<std::unique_ptr<TSDODatabase>(TSDO_DataBaseType, const String&)>;

// A fresh SQLite file database (FireDAC kind, driver id SQLite).
std::unique_ptr<TSDODatabase> OpenSQLite(const std::string& file, const DatabaseFactory& make = {});
// A fresh SQLite file database reached through the SQLite ODBC driver (ADO
// kind, an ODBC connection string handed through); null with the reason when
// the driver is not installed.
std::unique_ptr<TSDODatabase> OpenSQLiteODBC(const std::string& file, std::string& skipReason,
                                             const DatabaseFactory& make = {});
// A new database of its own on the PostgreSQL (MariaDB) server of the test
// run. Null with the reason when the server does not run: the package is
// missing (the caller skips), or it failed to start (the test has failed
// fatally: opened in its set-up, the test's body never runs).
// odbcItems ("Key=Value;..."): the connection goes to the driver as an ODBC
// connection string handed through (the ADO kind) with these items added.
std::unique_ptr<TSDODatabase> OpenPostgres(std::string& skipReason, const DatabaseFactory& make = {},
                                           const String& odbcItems = String());
std::unique_ptr<TSDODatabase> OpenMariaDB(std::string& skipReason, const DatabaseFactory& make = {});
// A further connection to the database another of these calls opened (the
// same file, or the same database on the run's server), e.g. for writers
// that work at once.
std::unique_ptr<TSDODatabase> OpenSameDatabase(const TSDODatabase& opened, const DatabaseFactory& make = {});
// A temporary folder of the test run.
std::string TempDir();

}  // namespace stavix::sdotest
