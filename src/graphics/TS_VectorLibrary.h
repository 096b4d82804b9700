#pragma once
// What the sign and symbol libraries share: the descriptor rule and the
// library files of the system library folder, the file check of a stored
// library, and the line reader of their text forms with its errors.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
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
// exact name when there is none. A descriptor that is not valid raises 3692,
// so no path leaves the folder.
std::string LibraryFilePath(const String& folder, const String& descriptor, StringView extension);
// The descriptor a library file gives its library: its name without folder and extension.
String LibraryFileDescriptor(const std::string& path);
// Inside a catch block: raises 1614 naming the descriptor over the error
// being handled.
[[noreturn]] void RaiseLibraryNotLoaded(const String& descriptor);

// The loaded libraries of a registry. Libraries are read by every drawing
// request and loaded on demand, so the list is guarded by a shared mutex:
// lookups hold it shared, changes exclusively; reading a file runs outside
// it, serialised by its own mutex so that each descriptor is read once. A
// load that failed is remembered with its error until a library of that
// descriptor is put or removed (or the registry is made anew when the
// libraries reload), so a drawing that asks for a missing library does not
// look for its file again. A library handed out stays valid for its holder
// even when it is unloaded meanwhile. Lib has Descriptor().
template <class Lib>
class TLoadedLibraries {
 public:
  std::shared_ptr<Lib> Find(StringView descriptor) const {
    std::shared_lock lock(mutex_);
    for (const auto& lib : libs_)
      if (SameText(lib->Descriptor(), descriptor)) return lib;
    return nullptr;
  }
  std::vector<String> Descriptors() const {
    std::shared_lock lock(mutex_);
    std::vector<String> names;
    for (const auto& lib : libs_) names.push_back(lib->Descriptor());
    return names;
  }
  // Adds the library, first removing one of the same descriptor.
  void Put(std::shared_ptr<Lib> lib) {
    std::unique_lock lock(mutex_);
    EraseLocked(lib->Descriptor());
    libs_.push_back(std::move(lib));
  }
  void Remove(StringView descriptor) {
    std::unique_lock lock(mutex_);
    EraseLocked(descriptor);
  }
  // Adds what read gives unless a library of that descriptor is there;
  // read runs at most once at a time and its errors pass on. A descriptor
  // whose read failed raises that error again without reading.
  void LoadOnce(StringView descriptor, const std::function<std::shared_ptr<Lib>()>& read) {
    if (FindOrFailed(descriptor)) return;
    std::lock_guard load(loadMutex_);
    if (FindOrFailed(descriptor)) return;  // loaded by another request meanwhile
    std::shared_ptr<Lib> lib;
    try {
      lib = read();
    } catch (...) {
      std::unique_lock lock(mutex_);
      // at most kMaxFailed remembered, the oldest forgotten first
      if (failed_.size() >= kMaxFailed) failed_.erase(failed_.begin());
      failed_.emplace_back(String(descriptor), std::current_exception());
      throw;
    }
    std::unique_lock lock(mutex_);
    libs_.push_back(std::move(lib));
  }

 private:
  // True when loaded; raises the remembered error of a failed load.
  bool FindOrFailed(StringView descriptor) const {
    std::shared_lock lock(mutex_);
    for (const auto& lib : libs_)
      if (SameText(lib->Descriptor(), descriptor)) return true;
    for (const auto& [name, error] : failed_)
      if (SameText(name, descriptor)) std::rethrow_exception(error);
    return false;
  }
  void EraseLocked(StringView descriptor) {
    auto it = std::find_if(libs_.begin(), libs_.end(),
                           [descriptor](const auto& lib) { return SameText(lib->Descriptor(), descriptor); });
    if (it != libs_.end()) libs_.erase(it);
    std::erase_if(failed_, [descriptor](const auto& f) { return SameText(f.first, descriptor); });
  }

  static constexpr size_t kMaxFailed = 64;
  mutable std::shared_mutex mutex_;  // guards libs_ and failed_
  std::vector<std::shared_ptr<Lib>> libs_;
  std::vector<std::pair<String, std::exception_ptr>> failed_;
  std::mutex loadMutex_;  // one file read at a time
};

// Saves a copy of a loaded library with its header (the readers' library
// stays untouched).
template <class Lib>
void StoreLibraryCopy(const Lib& lib, const String& fileName) {
  auto copy = TS_Stavix::CreateRoot<Lib>();
  copy->AssignClass(&lib);
  copy->SaveStavixClassToFile(ToUtf8(fileName));
}

// Loads the library file of the descriptor from the folder unless a library
// of that descriptor is loaded; a missing, unreadable or refused file raises
// 1614 over its own error unless ignoreException.
template <class Lib>
void LoadLibraryFile(TLoadedLibraries<Lib>& libs, const String& folder, StringView extension,
                     const String& descriptor, bool ignoreException) {
  try {
    libs.LoadOnce(descriptor, [&] {
      const std::string path = LibraryFilePath(folder, descriptor, extension);
      auto lib = TS_Stavix::CreateRoot<Lib>();
      lib->LoadStavixClassFromFile(path);
      // The library is known by its file name.
      lib->SetDescriptor(LibraryFileDescriptor(path));
      return std::shared_ptr<Lib>(std::move(lib));
    });
  } catch (const std::exception&) {
    if (!ignoreException) RaiseLibraryNotLoaded(descriptor);
  }
}

// Reads a stored library after checking its header (a foreign stream raises
// 1633, a newer version 1627). A file of the previous generation (major
// version 1 or below) raises 1631 with the line legacyMessage (major and
// minor version as its arguments).
void LoadLibraryFromStream(TS_Stavix& lib, TStream& s, const TSTMIdf& idf, uint16_t legacyMessage);

// Converts a sign or symbol library of the previous generation (major
// version 1 or below; its stored record begins at start) into the library,
// in place; set by the legacy area at start-up. Without it such a file is
// refused as LoadLibraryFromStream says.
struct TLegacyLibraryServices {
  std::function<void(TStream& s, uint64_t start, TS_Stavix& lib)> ConvertLibrary;
};
TLegacyLibraryServices& LegacyLibraryServices();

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
