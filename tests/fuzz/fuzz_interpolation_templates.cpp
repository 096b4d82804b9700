// Feeds arbitrary bytes to the reader of the interpolation templates
// "InterpolationTemplates.set": from a memory stream (selector bit 0 clear)
// or as the template file through Prepare (bit 0 set). The header check
// refuses foreign and newer files, an old format is declined (the service's
// dialog answers no) and leaves the file as it was; what was read is
// written back and reads again with the same scripts, and the thread's text
// mode is the current one afterwards.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzInput.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "exchange/TS_Exchange.h"
#include "exchange/TS_InterpolationExport.h"
#include "service/TS_ConfigObjects.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    RegisterAllClassTables();
    AddExchangeClasses();
    return true;
  }();
  (void)classes;
  fuzz::Input in(data, size);
  auto settings = TS_Stavix::CreateRoot<TSClass_InterpolationExport>();
  bool read = false;
  try {
    if (in.Selector & 1) {
      const std::filesystem::path file = fuzz::WriteScratchFile("InterpolationTemplates.set", in.Rest);
      settings->SetClassFileName(FromUtf8(file.string()));
      read = settings->Prepare();
      // A file that was not read (declined) is left as it was.
      std::ifstream f(file, std::ios::binary);
      const std::string after((std::istreambuf_iterator<char>(f)), {});
      STAVIX_FUZZ_CHECK(after == in.Rest);
    } else {
      TStavixStream s(in.RestBytes());
      settings->LoadStavixClassFromStream(s);
      read = true;
    }
  } catch (const std::exception&) {
  }
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
  if (!read) return 0;
  const TSClass_SurferScriptContainer* container = settings->ScriptContainer();
  STAVIX_FUZZ_CHECK(container != nullptr && container->Scripts() != nullptr);
  (void)container->ScripterPath();
  TStavixStream out;
  settings->SaveStavixClassToStream(out);
  out.SetPosition(0);
  auto again = TS_Stavix::CreateRoot<TSClass_InterpolationExport>();
  again->LoadStavixClassFromStream(out);
  STAVIX_FUZZ_CHECK(again->ScriptContainer()->Scripts()->Count() == container->Scripts()->Count());
  STAVIX_FUZZ_CHECK(again->ScriptContainer()->ScripterPath() == container->ScripterPath());
  return 0;
}
