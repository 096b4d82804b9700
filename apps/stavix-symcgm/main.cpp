// stavix-symcgm SYSLIB OUTDIR
// Loads the standard symbol library STAVDEF.SYM of the system library folder
// SYSLIB and writes each of its symbols as a clear-text CGM file into OUTDIR
// (created when missing): STAVDEF_ and the symbol number in five digits.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_SymbolLib.h"

int main(int argc, char** argv) {
  using namespace stavix;
  namespace fs = std::filesystem;
  if (argc != 3) {
    std::fprintf(stderr, "usage: stavix-symcgm SYSLIB OUTDIR\n");
    return 2;
  }
  try {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddSymbolLibClasses();
    const auto folder = [](const char* arg) {
      return FromUtf8((fs::absolute(arg).lexically_normal() / "").string());
    };
    TSGN_SymReg registry(folder(argv[1]));
    registry.LoadSymbolLib(kStandardSymbolLib, false);
    const TSGN_SymReg::LibPtr lib = registry.FindSymbolLib(kStandardSymbolLib);
    lib->CreateCGM(folder(argv[2]));
    std::printf("%d\n", lib->SymbolCount());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-symcgm: %s\n", e.what());
    return 1;
  }
}
