// A system library folder that holds an empty measurement description, for
// tests that start from no system data types.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "measurements/TS_MeasurementDescription.h"

namespace stavix::mestest {

// The folder (with its trailing "/"), written once per test process.
inline String EmptySystemLibraryFolder() {
  static const String folder = [] {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("stavix-empty-syslib-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    AddMeasurementDescriptionClasses();
    TS_Stavix::CreateRoot<TSClass_MeasurementDescription>()->DESCRIPTION_SaveToFolder(FromUtf8((dir / "").string()));
    return FromUtf8((dir / "").string());
  }();
  return folder;
}

}  // namespace stavix::mestest
