// A temporary system-library folder with the main configuration pointing at
// it, and helpers that write dictionary and registration files into it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "dictionaries/DictionaryClasses.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "service/TS_StavixConfig.h"

namespace stavix::test {

// Gives each test its own folder, configuration and system library, and builds dictionaries in
// memory or as files there. SetUp writes the configuration file, loads it and takes the library
// path from the result. Tests pass CodeRow lists to MakeDictionary, which WriteDictionaryFile also
// uses before saving. TearDown undoes both the global configuration and the folder.
struct CodeRow {
  CodeRow(String code, String longText, String norm = String())
      : Code(std::move(code)), Long(std::move(longText)), Norm(std::move(norm)) {}
  String Code, Long, Norm;
};

class DictionaryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    AddDictionaryClasses();
    namespace fs = std::filesystem;
    // Process id and test name keep test processes running in parallel out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("stavix_dic_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "SYSLIB");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the configuration is created from it.
    std::ofstream(dir_ / "STAVIX.INI", std::ios::binary) << "[System]\nSysPath=" << (dir_ / "SYSLIB").string() << "\n";
    CreateStavixConfig(FromUtf8(dir_.string() + "/"));
    // File names are appended to this path directly, so it has to end in a separator.
    syslib_ = StavixConfig()->GetConfigSystem()->SyslibFolder;
  }
  void TearDown() override {
    FreeStavixConfig();
    std::filesystem::remove_all(dir_);
  }

  static StavixPtr<TSClass_Dictionary> MakeDictionary(const String& descriptor, const std::vector<CodeRow>& rows,
                                                      uint16_t language = 1) {
    auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    d->GetDescription()->SetDescriptor(descriptor);
    d->GetDescription()->SetDisplayName(descriptor + u" name");
    d->GetDescription()->SetLanguageID(language);
    for (const auto& r : rows) {
      auto* c = d->GetCodes()->AddCode(r.Code);
      c->CodeDefs()->CheckDefaultItem();
      c->SetDefaultLong(r.Long);
      c->SetDefaultNormText(r.Norm);
    }
    // Runs after the last row, because the look-up indexes are built from the finished codes and
    // their texts.
    d->GetCodes()->PrepareRuntimes();
    return d;
  }

  // Writes <syslib><file>.SSD holding a dictionary stored under storedDescriptor.
  void WriteDictionaryFile(const String& file, const std::vector<CodeRow>& rows, const String& storedDescriptor = String()) {
    auto d = MakeDictionary(storedDescriptor.empty() ? file : storedDescriptor, rows);
    d->SaveStavixClassToFile(ToUtf8(syslib_ + file + u".SSD"));
  }

  std::vector<uint8_t> ReadBytes(const String& file) const {
    std::ifstream in(ToUtf8(file), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  // The error lines of the call's EStavixError (empty when it did not raise).
  template <class F>
  static std::vector<String> ErrorLines(F&& f) {
    // Only EStavixError is turned into lines; another exception type passes through and fails the
    // test.
    try {
      f();
    } catch (const EStavixError& e) {
      return e.Errors();
    }
    return {};
  }

  std::filesystem::path dir_;
  String syslib_;
};

}  // namespace stavix::test
