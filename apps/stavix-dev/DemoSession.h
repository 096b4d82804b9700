// The demo's program data opened for a developer command: the classes, the
// system structures, the configuration of ROOT, the dictionary registration
// of its system library and the database registry. Everything is undone when
// the session goes.
#pragma once

#include <string>
#include <vector>

#include "core/StavixTypes.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

class TPJO_Database;
class TSClass_DatabaseProject;
class TSClass_MeasurementDataType;
class TSClass_MeasurementDescription;

// The water-analysis samples (data type W01) of a demo borehole, with what
// the measurement commands read them through.
struct TDevDemoSamples {
  TPJO_Database* Db = nullptr;
  const TSClass_MeasurementDescription* Description = nullptr;
  const TSClass_MeasurementDataType* W01 = nullptr;
  StavixPtr<TSClass_StavixObject> Borehole;
  std::vector<String> Samples;
};

class TDevDemoSession {
 public:
  TDevDemoSession() = default;
  TDevDemoSession(const TDevDemoSession&) = delete;
  TDevDemoSession& operator=(const TDevDemoSession&) = delete;
  ~TDevDemoSession();
  // false, with a message naming the command, when ROOT holds no STAVIX.INI.
  bool Open(const char* command, const std::string& root);
  // The system library folder of the configuration.
  String Syslib() const;
  // The demo project DEMO01 of the database "Demo", opened through the registry.
  TSClass_DatabaseProject* DemoProject();
  // The file of the demo query "All boreholes" in the configuration's query
  // folder; empty, with a message naming the command, when it is missing.
  std::string DemoQueryFile(const char* command) const;
  // The measurement classes and services registered, the demo project's
  // measurement description read and the borehole loaded with the inventory
  // ids of its five samples; raises when the project has no data type W01.
  TDevDemoSamples DemoSamples(int32_t locationID);

 private:
  bool open_ = false;
};

}  // namespace stavix
