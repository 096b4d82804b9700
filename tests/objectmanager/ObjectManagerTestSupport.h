// A small system for the registry tests: a STAVIX.INI naming four databases
// over two SQLite project files, the main configuration read from it and a
// running application root.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ProjectTestSupport.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "service/TS_StavixConfig.h"

namespace stavix::omtest {

// [SystemDataBases] b, A, c, D: b and D (both kinds, so listed twice) on
// the first file, A and c on the second; c hidden; e configured but not
// listed until a test appends it.
class RegistryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    prjtest::PrepareProjectStore();
    AddObjectManagerClasses();
    folder_ = prjtest::TestFileBase("om");
    std::filesystem::create_directories(folder_);
    file1_ = folder_ + "/one.db";
    file2_ = folder_ + "/two.db";
    prjtest::NewProjectDatabase(file1_).reset();
    prjtest::NewProjectDatabase(file2_).reset();
    ini_ = folder_ + "/STAVIX.INI";
    std::ofstream(ini_) << "[SystemDataBases]\n1=b\n2=A\n3=c\n4=D\n"
                        << "[DBHiddenList]\n1=c\n"
                        << "[b]\nFireDACConnection=DriverID=SQLite;Database=" << file1_ << "\n"
                        << "[A]\nFireDACConnection=DriverID=SQLite;Database=" << file2_ << "\n"
                        << "[c]\nADOConnection=Provider=SQLite;Data Source=" << file2_ << "\n"
                        << "[D]\nADOConnection=Provider=SQLite;Data Source=" << file1_ << "\n"
                        << "FireDACConnection=DriverID=SQLite;Database=" << file1_ << "\n"
                        << "[e]\nFireDACConnection=DriverID=SQLite;Database=" << file2_ << "\n";
    CreateStavixConfig(FromUtf8(folder_ + "/"));
    PJO_OpenServices().MainConfigFileName = [] { return StavixConfig()->GetStavixIniFileName(); };
    app_ = CreateStavixApplication();
    registry_ = app_->GetDatabases();
    registry_->InitConfigDataBases();
  }

  void TearDown() override {
    FreeStavixApplication();
    FreeStavixConfig();
    PJO_OpenServices().MainConfigFileName = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Registers a project in the named database.
  void CreateProject(const String& database, const String& id, const String& name) {
    TSClass_Database* item = registry_->DataBaseItemNeed(database);
    auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
    params->SetPrjID(id);
    params->SetPrjName(name);
    item->PROJECT_Create(*params);
  }

  StavixPtr<TSClass_ProjectParams> Params(const String& database, const String& id) {
    auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
    params->SetPrjID(id);
    params->SetPrjName(u"Name of " + id);
    params->SetPrjDatabaseName(database);
    return params;
  }

  std::string folder_, file1_, file2_, ini_;
  TSClass_StavixApplication* app_ = nullptr;
  TSClass_Databases* registry_ = nullptr;
};

// The lines of the error the call raises (empty when it raises none).
inline std::vector<String> ErrorLines(const std::function<void()>& call, uint16_t* number = nullptr) {
  try {
    call();
  } catch (const EStavixError& e) {
    if (number) *number = e.SDError();
    return e.Errors();
  }
  return {};
}

}  // namespace stavix::omtest
