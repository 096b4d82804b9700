/*
 * Brings up the demo's program data in a fixed order and takes it down again in the destructor.
 * Open fills global state (registered classes, configuration, dictionaries and the open services'
 * hook) that the other methods then work on, so it has to return true before they are called.
 * DemoProject creates the application on demand, and DemoSamples builds on DemoProject to collect
 * what the measurement commands read.
 */
#include "DemoSession.h"

#include <cstdio>
#include <filesystem>

#include "DemoQuery.h"
#include "DemoSamples.h"
#include "core/EStavixError.h"
#include "dictionaries/DictionaryClasses.h"
#include "dictionaries/SystemDictionaryRegistration.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/MeasurementServices.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesdataDataType.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_SystemStructures.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/ProjectStoreClasses.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

bool TDevDemoSession::Open(const char* command, const std::string& root) {
  const std::filesystem::path folder = std::filesystem::absolute(root).lexically_normal();
  if (!std::filesystem::is_regular_file(folder / "STAVIX.INI")) {
    std::fprintf(stderr, "stavix-dev %s: %s holds no STAVIX.INI\n", command, folder.string().c_str());
    return false;
  }
  AddProjectStoreClasses();
  AddDictionaryClasses();
  AddObjectsClasses();
  AddObjectManagerClasses();
  CreateSystemStructures();
  CreateStavixConfig(FromUtf8(folder.string() + "/"));
  // The destructor undoes the set-up only when this is set, so a session whose Open returned false
  // frees nothing.
  open_ = true;
  // The dictionaries as the service's start-up loads and registers them.
  LoadSystemDictionaryRegistration(Syslib());
  RegisterSystemDictionaryServices();
  // The measurements of the project databases, as the service registers them.
  RegisterProjectMeasurementServices();
  // The hook asks the configuration at each call instead of keeping a copy of the name, so it must
  // not be called once the configuration is freed.
  PJO_OpenServices().MainConfigFileName = [] { return StavixConfig()->GetStavixIniFileName(); };
  return true;
}

TDevDemoSession::~TDevDemoSession() {
  if (!open_) return;
  // The application goes first, while the dictionaries and the configuration it was created over
  // still exist. The hook is cleared before FreeStavixConfig because it reads that configuration.
  FreeStavixApplication();
  PJO_OpenServices().MainConfigFileName = nullptr;
  FreeSystemDictionaryRegistration();
  FreeStavixConfig();
}

String TDevDemoSession::Syslib() const { return StavixConfig()->GetConfigSystem()->SyslibFolder; }

TSClass_DatabaseProject* TDevDemoSession::DemoProject() {
  TSClass_Databases* registry = CreateStavixApplication()->GetDatabases();
  registry->InitConfigDataBases();
  auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  params->SetPrjID(u"DEMO01");
  params->SetPrjDatabaseName(u"Demo");
  return registry->ProjectNeeded(*params);
}

std::string TDevDemoSession::DemoQueryFile(const char* command) const {
  const std::string file = ToUtf8(StavixConfig()->GetConfigSystem()->QueryDefFolder() + kDemoQueryFileName);
  // The empty string is the failure answer, so callers test for it before using the name.
  if (std::filesystem::is_regular_file(file)) return file;
  std::fprintf(stderr, "stavix-dev %s: the query folder holds no %s\n", command, ToUtf8(kDemoQueryFileName).c_str());
  return std::string();
}

TDevDemoSamples TDevDemoSession::DemoSamples(int32_t locationID) {
  TDevDemoSamples result;
  TSClass_DatabaseProject* project = DemoProject();
  result.Db = project->ProjectDatabase;
  result.Description = MEASUREMENTS_DatabaseINV(*result.Db);
  // A missing description also leaves W01 null, so the one check below covers both cases.
  result.W01 = result.Description ? result.Description->FindDataType(u"W01") : nullptr;
  if (!result.W01) throw EStavixError::CreateStr(u"The demo project has no data type W01.");
  result.Borehole = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  project->OBJECT_LoadByID(*result.Borehole, locationID, TTableTypeSet(), TTableTypeSet());
  // Serials start at 1 and include the bound, so a count of five gives serials 1 to 5.
  for (int serial = 1; serial <= kDemoSampleCount; ++serial)
    result.Samples.push_back(DemoSampleINVID(u"DEMO01", locationID, serial));
  return result;
}

}  // namespace stavix
