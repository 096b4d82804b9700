// The demo's program data opened for a developer command: the classes, the
// system structures, the configuration of ROOT, the dictionary registration
// of its system library and the database registry. Everything is undone when
// the session goes.
#pragma once

#include <string>

#include "core/StavixTypes.h"

namespace stavix {

class TSClass_DatabaseProject;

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

 private:
  bool open_ = false;
};

}  // namespace stavix
