// stavix-dev ROOT samples [INVID ...]
// The samples of the water analysis W01 in the demo project DEMO01, loaded
// by inventory id through the project's measurement reader (the five
// samples of demo borehole 1 unless ids are given): one line a sample with
// its inventory id, name, date and the values of its parameters.
#include <cstdio>
#include <filesystem>

#include "DemoSamples.h"
#include "DevCommands.h"
#include "core/EStavixError.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDescription.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "objectmanager/TS_Databases.h"
#include "objects/TS_StavixObject.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/ProjectStoreClasses.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

// "INVID NAME DATE: PH=7.2 LF=512 TEMP=10.5"
String SampleLine(const TSClass_Table& table, const TSClass_Record& record) {
  // The columns are taken by position: 0 is the inventory id, 3 the name and 4 the date. A change
  // in the field order of the loaded table must be followed here.
  String line = record.GetValue(0) + u" " + record.GetValue(3) + u" " + record.GetValue(4) + u":";
  const TSClass_FieldDefs& fields = *table.FieldDefs();
  // Parameters begin at field 8, the offset the sounding command uses too. Empty values are left
  // out, so a sample without any value ends at the colon.
  for (int i = 8; i < fields.Count(); ++i)
    if (!record.GetValueEmpty(i)) line += u" " + fields.GetFieldName(i) + u"=" + record.GetValue(i);
  return line;
}

}  // namespace

int RunSamplesCommand(const std::string& root, const std::vector<std::string>& args) {
  const std::filesystem::path folder = std::filesystem::absolute(root).lexically_normal();
  // Tested before any global object is created, so this return has nothing to release.
  if (!std::filesystem::is_regular_file(folder / "STAVIX.INI")) {
    std::fprintf(stderr, "stavix-dev samples: %s holds no STAVIX.INI\n", folder.string().c_str());
    return 1;
  }
  AddProjectStoreClasses();
  AddObjectsClasses();
  AddObjectManagerClasses();
  AddMeasurementDescriptionClasses();
  RegisterDatabaseMeasurementServices();
  CreateSystemStructures();
  CreateStavixConfig(FromUtf8(folder.string() + "/"));
  // The hook looks up the configuration at each call, so it must not outlive it; it is cleared
  // below before FreeStavixConfig.
  PJO_OpenServices().MainConfigFileName = [] { return StavixConfig()->GetStavixIniFileName(); };
  int result = 0;
  try {
    // Created inside the try block, so that a failure here is printed and still reaches the
    // release steps at the end.
    TSClass_Databases* registry = CreateStavixApplication()->GetDatabases();
    registry->InitConfigDataBases();
    auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
    params->SetPrjID(u"DEMO01");
    params->SetPrjDatabaseName(u"Demo");
    TSClass_DatabaseProject* project = registry->ProjectNeeded(*params);
    TPJO_Database& db = *project->ProjectDatabase;
    const TSClass_MeasurementDescription* description = MEASUREMENTS_DatabaseINV(db);
    // A missing description also gives a null w01, so both cases end in the same error.
    const TSClass_MeasurementDataType* w01 = description ? description->FindDataType(u"W01") : nullptr;
    if (!w01) throw EStavixError::CreateStr(u"The demo project has no data type W01.");
    std::vector<String> ids;
    for (const std::string& a : args) ids.push_back(FromUtf8(a));
    // The default list is built only when no id was given; a single argument replaces all of it.
    // Serials count from 1 up to and including kDemoSampleCount.
    if (ids.empty())
      for (int serial = 1; serial <= kDemoSampleCount; ++serial) ids.push_back(DemoSampleINVID(u"DEMO01", 1, serial));
    auto table = TS_Stavix::CreateRoot<TSClass_Table>();
    MEASUREMENTS_LoadDataType(db, ids, *w01, nullptr, nullptr, 0, 0, *table);
    for (int i = 0; i < table->RecordCount(); ++i)
      std::printf("%s\n", ToUtf8(SampleLine(*table, *table->GetRecord(i))).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-dev samples: %s\n", ToUtf8(GetErrorTextOneLine(e)).c_str());
    result = 1;
  }
  // Reached after success and failure alike. The locals of the try block are gone by now, and the
  // configuration goes last because the hook reads it.
  FreeStavixApplication();
  PJO_OpenServices().MainConfigFileName = nullptr;
  FreeStavixConfig();
  return result;
}

}  // namespace stavix
