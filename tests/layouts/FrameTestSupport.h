#pragma once
// A small system for the object-frame tests: a program-data folder whose
// STAVIX.INI names one SQLite database "Demo" with the project DEMO01, the
// object type TESTLOC (head table TLHEAD) and locations with an elevation,
// opened through the application's database registry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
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

class FrameRegistryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    prjtest::PrepareProjectStore();
    AddObjectManagerClasses();
    AddObjectsClasses();
    RegisterLayoutTestClasses();
    folder_ = sdotest::TempDir() + "/frames_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder_);
    const std::string file = folder_ + "/demo.db";
    prjtest::NewProjectDatabase(file).reset();
    std::ofstream(folder_ + "/STAVIX.INI") << "[SystemDataBases]\n1=Demo\n"
                                           << "[Demo]\nFireDACConnection=DriverID=SQLite;Database=" << file << "\n";
    CreateStavixConfig(FromUtf8(folder_ + "/"));
    PJO_OpenServices().MainConfigFileName = [] { return StavixConfig()->GetStavixIniFileName(); };
    registry_ = CreateStavixApplication()->GetDatabases();
    registry_->InitConfigDataBases();
    auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
    params->SetPrjID(u"DEMO01");
    params->SetPrjName(u"Demo project");
    registry_->DataBaseItemNeed(u"Demo")->PROJECT_Create(*params);
    db_ = registry_->DataBaseNeed(u"Demo");
    AddLocationType(*db_);
    params->SetPrjDatabaseName(u"Demo");
    project_ = registry_->ProjectNeeded(*params);
  }

  void TearDown() override {
    FreeStavixApplication();
    FreeStavixConfig();
    PJO_OpenServices().MainConfigFileName = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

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
