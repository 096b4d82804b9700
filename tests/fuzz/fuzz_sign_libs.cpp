// Feeds arbitrary bytes to the readers of sign and symbol libraries, chosen
// by the first byte: a sign library and a symbol library read as stream
// files (and written again), and the text import of each.
#include "FuzzClasses.h"
#include "core/Ext_Str.h"
#include "core/StavixStream.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SymbolLib.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterClassesOnce();
  fuzz::Input in(data, size);
  try {
    const int mode = in.Selector % 4;
    if (mode < 2) {
      StavixPtr<TS_Stavix> lib = mode == 0 ? TS_Stavix::CreateRoot(TSClass_SignLib::StaticClassInfo())
                                           : TS_Stavix::CreateRoot(TSClass_SymbolLib::StaticClassInfo());
      TStavixStream s(in.RestBytes());
      lib->LoadStavixClassFromStream(s);
      TStavixStream out;
      lib->SaveStavixClassToStream(out);
    } else {
      std::vector<String> lines;
      Ext_Str::SplitByChar(in.RestText(), u'\n', lines, false, false);
      for (String& l : lines)
        if (!l.empty() && l.back() == u'\r') l.pop_back();
      int32_t line = 0;
      if (mode == 2) {
        auto lib = TS_Stavix::CreateRoot<TSClass_SignLib>();
        lib->CreateFromASCII(lines, 0, line);
      } else {
        auto lib = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
        lib->CreateFromASCII(lines, line);
      }
      STAVIX_FUZZ_CHECK(line >= 0 && size_t(line) <= lines.size() + 1);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
