#pragma once
// What the sign and symbol libraries share: the descriptor rule and the
// library files of the system library folder, the file check of a stored
// library, and the line reader of their text forms with its errors.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/StavixStream.h"
#include "core/TS_OBJ.h"
#include "graphics/TS_BasicVector.h"

namespace stavix {

// True for a descriptor the registries accept: the name of a built-in library
// or up to 8 characters of letters, digits, "_" and "$", so a descriptor
// never names a file outside the system library folder.
bool IsValidLibraryDescriptor(StringView descriptor);

// The names (without folder and extension) of the library files of the
// folder with that extension (".SGN", ".SYM", any case) that are valid
// descriptors, sorted ignoring case, each once.
std::vector<String> ListLibraryFiles(const String& folder, StringView extension);
// The file of a descriptor in the folder, whatever case its name has; the
// exact name when there is none.
std::string LibraryFilePath(const String& folder, const String& descriptor, StringView extension);
// Inside a catch block: raises 1614 naming the descriptor over the error
// being handled.
[[noreturn]] void RaiseLibraryNotLoaded(const String& descriptor);

// Reads a stored library after checking its header (a foreign stream raises
// 1633, a newer version 1627). A file of the previous generation (major
// version 1 or below) raises 1631 with the line legacyMessage (major and
// minor version as its arguments).
void LoadLibraryFromStream(TS_Stavix& lib, TStream& s, const TSTMIdf& idf, uint16_t legacyMessage);

// ----------------------------------------------------------------------------- text forms

// A line error: the message with the line's text and number.
[[noreturn]] void LibraryTextError(uint16_t message, const String& line, int32_t lineNumber);
// A trimmed decimal value; 0 when empty or not a number.
int32_t LibraryTextInt(StringView text);

// A command line "Word=a1,a2,...": the word as it stands before the first
// "=" (an unknown word raises 1621) and the values split at commas (empty
// values kept, read as 0).
struct TLibraryTextCommand {
  const TSymCommandName* Word = nullptr;
  std::vector<int32_t> Values;
};
TLibraryTextCommand ReadLibraryTextCommand(const String& line, int32_t lineNumber);

// Checks the values of a command and appends it to the list: too few values
// raise 1620, a checked value that valueAllowed refuses raises 1618. Lines
// and rectangles and ellipses take 4 values (all 4 checked), polylines 4 or
// more (all checked, an odd last one ignored), arcs, chords and pies 8 (8
// checked), circles 3 (the first 2 checked; the points are the centre and
// (radius, radius)). A line is normalised with RotateLine.
TSClass_BasicDrawCommand* AddLibraryTextCommand(TSClass_BasicDrawCommands& list, const TLibraryTextCommand& command,
                                                const std::function<bool(int32_t)>& valueAllowed,
                                                const String& line, int32_t lineNumber);

}  // namespace stavix
