#pragma once
// The sign registry of the process over a library folder of its own for one
// test: the folder holds the sign library "STAVDEF" made from its text form
// (an empty library without lines). Freed, and the folder removed, when it
// goes out of scope.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "core/TS_String.h"
#include "graphics/TS_SignLib.h"

namespace stavix {

class TempSignRegistry {
 public:
  // name: the start of the folder's name (the process id is appended).
  TempSignRegistry(const std::string& name, const std::vector<String>& signLines)
      : dir_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    auto lib = TS_Stavix::CreateRoot<TSClass_SignLib>();
    int32_t line = 0;
    if (!signLines.empty()) lib->CreateFromASCII(signLines, 0, line);
    lib->SetDescriptor(u"STAVDEF");
    lib->SaveStavixClassToFile((dir_ / "STAVDEF.SGN").string());
    CreateSignRegistry(FromUtf8(dir_.string() + "/"));
  }
  ~TempSignRegistry() {
    FreeSignRegistry();
    std::filesystem::remove_all(dir_);
  }
  TempSignRegistry(const TempSignRegistry&) = delete;
  TempSignRegistry& operator=(const TempSignRegistry&) = delete;

 private:
  std::filesystem::path dir_;
};

// One line sign (number 7), enough for the columns that draw their marks.
inline const std::vector<String> kTestLineSign = {u"[Lines#7]\t[TYP3B]\t[$00FFFF]\t[100,100]",
                                                  u"Line=0,50,100,50"};

}  // namespace stavix
