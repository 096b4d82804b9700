// What the project-store tests share: the classes and messages they need,
// a file name per test, a new SQLite project database and an error's text.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "model/TS_SystemStructures.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/ProjectStoreClasses.h"

namespace stavix::prjtest {

// Classes, English messages and the system structures.
inline void PrepareProjectStore() {
  AddProjectStoreClasses();
  EnsureMessageTablesLoaded();
  SetUserLanguageValue(TResourceLanguage::sstr_english);
  CreateSystemStructures();
}

// "<temp>/<prefix>_<pid>_<test name>": a file name of the running test.
inline std::string TestFileBase(const std::string& prefix) {
  return sdotest::TempDir() + "/" + prefix + "_" + std::to_string(::getpid()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// A new SQLite project database in the file, its system tables created.
inline std::unique_ptr<TPJO_Database> NewProjectDatabase(const std::string& file) {
  auto made = sdotest::OpenSQLite(file, [](TSDO_DataBaseType t, const String& n) {
    return std::unique_ptr<TSDODatabase>(new TPJO_Database(t, n));
  });
  std::unique_ptr<TPJO_Database> db(static_cast<TPJO_Database*>(made.release()));
  db->TABLES_CheckSystemTables(true);
  return db;
}

// The project database in the file, connected without any check.
inline std::unique_ptr<TPJO_Database> ConnectProjectDatabase(const std::string& file, bool readOnly = false) {
  auto db = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"DB1");
  db->SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(file) + (readOnly ? u";ReadOnly=True" : u""),
                         String(), true);
  return db;
}

// The SQLite file behind the database passes its integrity check.
inline void ExpectIntact(TSDOBASDatabase& db) {
  std::vector<String> rows;
  db.GetValueListUserSQL(u"PRAGMA integrity_check", &rows);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(ToUtf8(rows[0]), "ok");
}

// The message of the error the call raises, "<no error>" when it raises none.
inline String ErrorText(const std::function<void()>& call) {
  try {
    call();
  } catch (const EStavixError& e) {
    return e.Message();
  }
  return u"<no error>";
}

}  // namespace stavix::prjtest
