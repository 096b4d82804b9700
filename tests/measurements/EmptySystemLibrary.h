// A system library folder that holds an empty measurement description, for
// tests that start from no system data types.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "measurements/TS_MeasurementDescription.h"

namespace stavix::mestest {

// The folder (with its trailing "/"), written once per test process and
// removed when the process ends.
inline String EmptySystemLibraryFolder() {
  namespace fs = std::filesystem;
  struct Folder {
    fs::path Dir = fs::temp_directory_path() / ("stavix-empty-syslib-" + std::to_string(::getpid()));
    Folder() {
      fs::create_directories(Dir);
      AddMeasurementDescriptionClasses();
      TS_Stavix::CreateRoot<TSClass_MeasurementDescription>()->DESCRIPTION_SaveToFolder(FromUtf8((Dir / "").string()));
    }
    ~Folder() {
      std::error_code ec;
      fs::remove_all(Dir, ec);
    }
  };
  static const Folder folder;
  return FromUtf8((folder.Dir / "").string());
}

}  // namespace stavix::mestest
