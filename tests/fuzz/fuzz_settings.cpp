// Feeds arbitrary texts to the readers of INI and settings texts, chosen by
// the first byte: an INI file's bytes (UTF-8, UTF-16 or ANSI) with its
// section and key look-ups, an INI text read as lines, the main
// configuration file of the program-data folder with its report plug-ins,
// the per-user settings store, and the command text of the text command
// interface (answered by a backend that does no work).
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "FuzzInput.h"
#include "core/EXT_REG.h"
#include "core/ExtIniFile.h"
#include "reports/TS_ReportPlugins.h"
#include "service/ServiceClasses.h"
#include "service/TS_StavixConfig.h"
#include "service/TS_TextCommand.h"
#include "FuzzBackend.h"

using namespace stavix;
namespace fs = std::filesystem;

namespace {

struct IniBytes : TMemIniFile {
  using TMemIniFile::DecodeFileText;
  using TMemIniFile::SplitLines;
};

// Every look-up of an INI content, each bounded by the content read.
void Walk(const TMemIniFile& ini, size_t inputSize) {
  std::vector<String> sections;
  ini.ReadSections(sections);
  STAVIX_FUZZ_CHECK(sections.size() <= inputSize + 1);
  for (size_t i = 0; i < sections.size() && i < 16; ++i) {
    std::vector<String> keys, values;
    ini.ReadSection(sections[i], keys);
    ini.ReadSectionValues(sections[i], values);
    for (size_t k = 0; k < keys.size() && k < 16; ++k) {
      (void)ini.ReadString(sections[i], keys[k], u"");
      (void)ini.ReadInteger(sections[i], keys[k], 0);
      (void)ini.ReadBool(sections[i], keys[k], false);
    }
  }
  std::vector<String> all;
  ini.GetStrings(all);
}


void WriteFile(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    InitServiceClasses();
    AddReportPluginClasses();
    return true;
  }();
  (void)classes;
  fuzz::Input in(data, size);
  try {
    switch (in.Selector % 5) {
      case 0: {  // the bytes of an INI file
        const String text = IniBytes::DecodeFileText(in.RestBytes());
        STAVIX_FUZZ_CHECK(text.size() <= in.Rest.size() * 3 + 1);
        TMemIniFile ini;
        ini.SetStrings(IniBytes::SplitLines(text));
        Walk(ini, in.Rest.size());
        break;
      }
      case 1: {  // an INI text
        TExtMemIniFile ini;
        ini.SetStringsFromString(in.RestText());
        Walk(ini, in.Rest.size());
        (void)ini.GetText();
        std::vector<String> list;
        ini.CheckSectionParams(u"Objects", u"ObjectID", list);
        ini.ReadListOfStrings(u"Query", u"Query", 64, list);
        break;
      }
      case 2: {  // the main configuration file
        const fs::path root = fuzz::ScratchFolder() / "cfg";
        fs::create_directories(root);
        WriteFile(root / "STAVIX.INI", in.Rest);
        CreateStavixConfig(FromUtf8(root.string() + "/"));
        FreeStavixConfig();
        // The report plug-ins it lists: at most one entry per line of "ReportPlugins".
        auto plugins = TS_Stavix::CreateRoot<TSClass_ReportPlugins>();
        try {
          plugins->ReadFromConfig(FromUtf8((root / "STAVIX.INI").string()));
        } catch (const std::exception&) {
        }
        STAVIX_FUZZ_CHECK(size_t(plugins->PluginCount()) <= in.Rest.size() / 3 + 1);
        break;
      }
      case 3: {  // the settings store
        const fs::path file = fuzz::ScratchFolder() / "settings.ini";
        WriteFile(file, in.Rest);
        SetSettingsFileName(file.string());
        std::vector<String> list;
        ReadRegStringList(u"Service", u"Layouts", u"Item", list, 255);
        (void)ReadRegString(u"Service", u"Main", u"Name", u"");
        (void)ReadRegInteger(u"Service", u"Main", u"Port", 0);
        (void)ReadRegBool(u"Service", u"Main", u"On", false);
        Bytes b;
        ReadRegBinary(u"Service", u"Main", u"Data", b);
        STAVIX_FUZZ_CHECK(b.size() <= in.Rest.size());
        (void)RegSectionExists(u"Service", u"Main");
        (void)GetDIN4022FontSize();
        (void)GetDIN4022DepthDecimals();
        break;
      }
      case 4: {  // a command text
        std::vector<String> log;
        TDataResult r;
        TInterface_DataRequest(std::make_shared<FuzzQuietBackend>()).Execute(in.RestText(), log, r);
        break;
      }
    }
  } catch (const std::exception&) {
  }
  return 0;
}
