// What the query tests share: the classes and messages they need, a project
// database over SQLite or PostgreSQL (the database tests' back ends) with one
// object type, and a test owner of a condition tree.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "core/TS_StringList.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQWhere.h"
#include "service/TS_StavixConfig.h"

namespace stavix::sqtest {

inline void PrepareQueries() {
  prjtest::PrepareProjectStore();
  AddQueryConditionClasses();
}

// Adds the object type TESTLOC with its head table TLHEAD (the location-head
// fields and REMARK) to the database's object-type definitions.
inline void AddTestLocType(TPJO_Database& db) {
  TSClass_ObjectTypeDefinitions& otd = *db.DatabaseOTD();
  TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(u"TESTLOC", u"Test location", 0);
  auto* ts = static_cast<TSClass_TableStructure*>(
      otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(u"LOCHEAD")->FieldDefs());
  ts->FieldDefs()->AddField(u"REMARK", u"C", 40, 0);
  ts->FieldDefs()->RenumberFieldCnt();
  ts->Description()->SetTab_Desc(u"TLHEAD");
  ts->Description()->SetTab_Type(1);
  ts->Description()->SetFlag(0, true);
  ts->Description()->SetTab_InvestigationType(u"LOC");
  type->TableNames()->AddString(u"TLHEAD");
  otd.CheckObjectTypeStructures();
}

// A project database of the back end ("SQLite" or "PostgreSQL") with the
// object type TESTLOC and its head table TLHEAD; null with the reason when
// the back end is not available.
inline std::unique_ptr<TPJO_Database> OpenQueryDatabase(const std::string& backend, const std::string& file,
                                                        std::string& skip) {
  auto make = [](TSDO_DataBaseType t, const String& n) { return std::unique_ptr<TSDODatabase>(new TPJO_Database(t, n)); };
  std::unique_ptr<TSDODatabase> made =
      backend == "SQLite" ? sdotest::OpenSQLite(file, make) : sdotest::OpenPostgres(skip, make);
  if (!made) return nullptr;
  std::unique_ptr<TPJO_Database> db(static_cast<TPJO_Database*>(made.release()));
  std::vector<String> tables;
  db->GetTableNames(tables, false);
  for (const String& t : tables)
    if (StartsWithText(t, u"STAVIX_")) db->DropTableInDB(t);
  db->TABLES_CheckSystemTables(true);
  AddTestLocType(*db);
  return db;
}

// The test file of the running test.
inline std::string QueryTestFile() {
  std::string f = prjtest::TestFileBase("queries");
  for (char& c : f)
    if (c == '/' && &c > &f[f.rfind("queries_")]) c = '_';
  return f + ".db";
}

// A single query as far as the condition tree asks it.
class TestConditionOwner : public TS_Stavix, public ISQConditionTreeOwner {
  STAVIX_CLASS(TestConditionOwner, TS_Stavix)
 public:
  bool Inverted = false;
  bool ConditionsInvertedLogic() const override { return Inverted; }
};

// A program-data folder of the running test (named by prefix, process and
// test) whose STAVIX.INI names one SQLite database "Demo" with the projects
// DEMO01 and DEMO02, opened through the application's database registry.
// The caller frees the application and the configuration and removes folder.
inline TPJO_Database* OpenTwoProjectRegistry(const std::string& prefix, std::string& folder) {
  folder = sdotest::TempDir() + "/" + prefix + "_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/demo.db";
  {
    auto made = sdotest::OpenSQLite(file, [](TSDO_DataBaseType t, const String& n) {
      return std::unique_ptr<TSDODatabase>(new TPJO_Database(t, n));
    });
    static_cast<TPJO_Database&>(*made).TABLES_CheckSystemTables(true);
  }
  std::ofstream(folder + "/STAVIX.INI") << "[SystemDataBases]\n1=Demo\n"
                                        << "[Demo]\nFireDACConnection=DriverID=SQLite;Database=" << file << "\n";
  CreateStavixConfig(FromUtf8(folder + "/"));
  PJO_OpenServices().MainConfigFileName = [] { return StavixConfig()->GetStavixIniFileName(); };
  TSClass_Databases* registry = CreateStavixApplication()->GetDatabases();
  registry->InitConfigDataBases();
  for (const char16_t* id : {u"DEMO01", u"DEMO02"}) {
    auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
    params->SetPrjID(id);
    params->SetPrjName(id);
    registry->DataBaseItemNeed(u"Demo")->PROJECT_Create(*params);
  }
  return registry->DataBaseNeed(u"Demo");
}

}  // namespace stavix::sqtest
