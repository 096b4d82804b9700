#pragma once
// A small system for the object-frame tests: a program-data folder whose
// STAVIX.INI names one SQLite database "Demo" with the project DEMO01, the
// object type TESTLOC (head table TLHEAD) and locations with an elevation,
// opened through the application's database registry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "LayoutTestElements.h"
#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "core/Ext_Str.h"
#include "core/TS_StringList.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_LocReg.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "service/TS_StavixConfig.h"

namespace stavix::frametest {

inline constexpr const char16_t* kLocType = u"TESTLOC";

// A program-data folder of one test, named after the test and `prefix`,
// whose STAVIX.INI names one SQLite database "Demo" with the project DEMO01,
// opened through the application's database registry. `addTypes` adds the
// object types the test needs before the project is opened.
struct TDemoRegistry {
  std::string Folder;
  TSClass_Databases* Registry = nullptr;
  TPJO_Database* Db = nullptr;
  TSClass_DatabaseProject* Project = nullptr;
};

inline TDemoRegistry OpenDemoRegistry(const std::string& prefix,
                                      const std::function<void(TPJO_Database&)>& addTypes = {}) {
  TDemoRegistry r;
  r.Folder = sdotest::TempDir() + "/" + prefix + "_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(r.Folder);
  const std::string file = r.Folder + "/demo.db";
  prjtest::NewProjectDatabase(file).reset();
  std::ofstream(r.Folder + "/STAVIX.INI") << "[SystemDataBases]\n1=Demo\n"
                                          << "[Demo]\nFireDACConnection=DriverID=SQLite;Database=" << file << "\n";
  CreateStavixConfig(FromUtf8(r.Folder + "/"));
  PJO_OpenServices().MainConfigFileName = [] { return StavixConfig()->GetStavixIniFileName(); };
  r.Registry = CreateStavixApplication()->GetDatabases();
  r.Registry->InitConfigDataBases();
  auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  params->SetPrjID(u"DEMO01");
  params->SetPrjName(u"Demo project");
  r.Registry->DataBaseItemNeed(u"Demo")->PROJECT_Create(*params);
  r.Db = r.Registry->DataBaseNeed(u"Demo");
  if (addTypes) addTypes(*r.Db);
  params->SetPrjDatabaseName(u"Demo");
  r.Project = r.Registry->ProjectNeeded(*params);
  return r;
}

// Frees the registry and the configuration and removes the folder.
inline void CloseDemoRegistry(const TDemoRegistry& r) {
  FreeStavixApplication();
  FreeStavixConfig();
  PJO_OpenServices().MainConfigFileName = nullptr;
  std::error_code ec;
  std::filesystem::remove_all(r.Folder, ec);
}

class FrameRegistryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    prjtest::PrepareProjectStore();
    AddObjectManagerClasses();
    AddObjectsClasses();
    RegisterLayoutTestClasses();
    const TDemoRegistry r = OpenDemoRegistry("frames", AddLocationType);
    folder_ = r.Folder;
    registry_ = r.Registry;
    db_ = r.Db;
    project_ = r.Project;
  }

  void TearDown() override { CloseDemoRegistry({folder_, registry_, db_, project_}); }

  // TESTLOC with its head table TLHEAD (the location head with a long name
  // and an elevation).
  static void AddLocationType(TPJO_Database& db) {
    TSClass_ObjectTypeDefinitions& otd = *db.DatabaseOTD();
    TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(kLocType, u"Test location", 0);
    auto* ts = static_cast<TSClass_TableStructure*>(
        otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(u"LOCHEAD")->FieldDefs());
    ts->FieldDefs()->AddField(u"LONGNAME", u"C", 60, 0);
    ts->FieldDefs()->AddField(u"ZCOORDB", u"N", 10, 2);
    ts->FieldDefs()->RenumberFieldCnt();
    ts->Description()->SetTab_Desc(u"TLHEAD");
    ts->Description()->SetTab_Type(1);
    ts->Description()->SetFlag(0, true);
    ts->Description()->SetTab_InvestigationType(u"LOC");
    type->TableNames()->AddString(u"TLHEAD");
    otd.CheckObjectTypeStructures();
    db.TABLES_CheckObjectTypeLOCTables(kLocType);
  }

  // The inventory id of a location of DEMO01.
  static String LocationINVID(int32_t locationID) {
    return u"DEMO01" + Ext_Str::IntToStrZeroPad(locationID, 4) + u"LOC000";
  }

  // Registers and stores a location of DEMO01 with its elevation.
  void SaveLocation(int32_t locationID, const String& elevation, const String& name) {
    TPJO_LocRegObjectData reg;
    reg.ProjectID = u"DEMO01";
    reg.LocationID = locationID;
    reg.ObjectType = kLocType;
    reg.InvID = LocationINVID(locationID);
    reg.LongName = name;
    reg.ZCoordB = elevation;
    project_->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, reg);
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    o->RUNTIME_InitialisationLoadFromProject(u"Demo", u"DEMO01", locationID, *db_->DatabaseOTD(), kLocType,
                                             u"20240101", 0);
    TSClass_Record* head = o->TABLES_TableNeeded(u"TLHEAD")->AppendObjectRecord(false);
    head->RecordID = 1;
    head->SetValueByFieldName(u"INVID", reg.InvID);
    head->SetValueByFieldName(u"LONGNAME", name);
    head->SetValueByFieldName(u"ZCOORDB", elevation);
    o->TABLES_SetAllUpdStatus();
    o->TABLES_CalculateUpdated();
    project_->OBJECT_Save(*o, 0);
  }

  std::string folder_;
  TSClass_Databases* registry_ = nullptr;
  TPJO_Database* db_ = nullptr;
  TSClass_DatabaseProject* project_ = nullptr;
};

}  // namespace stavix::frametest
