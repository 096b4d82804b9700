#pragma once
// The graphic libraries of the system library: the symbol registry and the
// sign registry, each with its standard library "STAVDEF", and the user palettes.
#include <functional>

#include "core/TS_OBJ.h"

namespace stavix {

// Creates the symbol registry, then the sign registry, for the system library
// folder (ending with a delimiter); each lists its library files and loads
// "STAVDEF", raising 1614 when it cannot. A failure leaves neither registry.
// Then the user palette registry loads the palettes of the settings
// (Directory and Active of "UserPalOpt"); palette files that fail are left out.
void LoadGraphicLibraries(const String& syslibFolder);
// Frees the user palettes, the sign registry, then the symbol registry.
void FreeGraphicLibraries();
// The DXF colour table, made by the export area: made after the sign
// registry (for the system library folder) and freed after it. Unset until
// that area registers it.
struct TGraphicLibraryColorTableStep {
  std::function<void(const String& syslibFolder)> Create;
  std::function<void()> Free;
};
TGraphicLibraryColorTableStep& GraphicLibraryColorTableStep();
// Registers LoadGraphicLibraries and FreeGraphicLibraries as the system-library
// step GraphicLibraries.
void RegisterGraphicLibrarySteps();

}  // namespace stavix
