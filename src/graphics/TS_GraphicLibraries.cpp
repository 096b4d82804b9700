#include "graphics/TS_GraphicLibraries.h"

#include "graphics/TS_SignLib.h"
#include "graphics/TS_SymbolLib.h"
#include "graphics/TS_UserPalette.h"
#include "service/TS_StavixService.h"

namespace stavix {

void LoadGraphicLibraries(const String& syslibFolder) {
  CreateSymbolRegistry(syslibFolder);
  try {
    CreateSignRegistry(syslibFolder);
  } catch (...) {
    // A step that fails is not freed by the start-up: leave nothing behind.
    FreeSymbolRegistry();
    throw;
  }
  if (const auto& create = GraphicLibraryColorTableStep().Create) {
    try {
      create(syslibFolder);
    } catch (...) {
      FreeSignRegistry();
      FreeSymbolRegistry();
      throw;
    }
  }
  // The user palettes load the libraries their entries name into the two registries.
  CreateUserPalettes();
}

void FreeGraphicLibraries() {
  FreeUserPalettes();
  FreeSignRegistry();
  if (const auto& free = GraphicLibraryColorTableStep().Free) free();
  FreeSymbolRegistry();
}

TGraphicLibraryColorTableStep& GraphicLibraryColorTableStep() {
  static TGraphicLibraryColorTableStep step;
  return step;
}

void RegisterGraphicLibrarySteps() {
  AddSignLibClasses();
  AddSymbolLibClasses();
  AddUserPaletteClasses();
  AddSystemLibraryStep(TSystemLibraryStep::GraphicLibraries, u"Symbol and sign libraries", LoadGraphicLibraries,
                       FreeGraphicLibraries);
}

}  // namespace stavix
