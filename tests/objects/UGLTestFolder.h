// The set-up the ground-description tests share: English messages, the class
// tables and the configuration classes, a folder of its own with a system
// library and a main configuration naming it, and the system structures.
// Freed (folder removed) with the object.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_String.h"
#include "model/TS_SystemStructures.h"
#include "objects/TS_UGLConfig.h"
#include "service/TS_StavixConfig.h"

namespace stavix::ugltest {

struct TUGLTestFolder {
  std::filesystem::path Dir;
  String SysLib;  // with a trailing separator

  explicit TUGLTestFolder(const std::string& tag) {
    namespace fs = std::filesystem;
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddUGLConfigClasses();
    Dir = fs::temp_directory_path() / ("stavix_" + tag + "_" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir / "SYSLIB");
    std::ofstream(Dir / "STAVIX.INI", std::ios::binary) << "[System]\nSysPath=" << (Dir / "SYSLIB").string() << "\n";
    CreateStavixConfig(FromUtf8(Dir.string() + "/"));
    SysLib = FromUtf8((Dir / "SYSLIB").string() + "/");
    CreateSystemStructures();
  }
  ~TUGLTestFolder() {
    FreeSystemStructures();
    FreeStavixConfig();
    std::filesystem::remove_all(Dir);
  }
  TUGLTestFolder(const TUGLTestFolder&) = delete;
  TUGLTestFolder& operator=(const TUGLTestFolder&) = delete;
};

}  // namespace stavix::ugltest
