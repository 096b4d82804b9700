#pragma once
// Symbol libraries and the symbol registry. A symbol library is a named
// collection of point symbols (markers of site plans, sections, charts, data
// sequences, legends and sample marks), each a small vector drawing over the
// 100 by 100 design square, stored as a ".SYM" file of the system library
// folder. The symbol registry of the process owns the loaded libraries and
// the built-in symbol sets whose symbols are drawn by code.
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "core/StavixStream.h"
#include "core/TS_OBJ.h"
#include "graphics/TS_BasicVector.h"
#include "graphics/TS_VectorLibrary.h"

namespace stavix {

inline constexpr const char16_t* kStandardSymbolLib = u"STAVDEF";
// The built-in symbol sets: the empty library and the three sets drawn by code.
inline constexpr const char16_t* kBuiltInSymbolLib = u"$TSISYTB";
inline constexpr const char16_t* kSymbolSetConsistency = u"$Consistency";
inline constexpr const char16_t* kSymbolSetSampletypes = u"$Sampletypes";
inline constexpr const char16_t* kSymbolSetGroundwater = u"$Groundwater";
// The old stream class identifier of a symbol library file.
inline constexpr int16_t kSymbolLibOldStreamClassId = 1605;

class TSClass_SymbolLib : public TS_Stavix {
  STAVIX_CLASS(TSClass_SymbolLib, TS_Stavix)
 public:
  void InitProperties() override;
  // Rebuilds the number index.
  void SetDefaults() override;
  void AssignRuntime(const TS_Stavix* source) override;
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  // Checks the header: a foreign stream raises 1633, a newer version 1627.
  void LoadStavixClassFromStream(TStream& s) override;

  String Descriptor() const { return GetPVString(1); }
  void SetDescriptor(const String& v) { SetPVString(1, v); }
  String DisplayName() const { return GetPVString(2); }
  void SetDisplayName(const String& v) { SetPVString(2, v); }
  TSClass_BasicSymbols* Symbols() const { return GetChild<TSClass_BasicSymbols>(3); }
  int SymbolCount() const;
  // nullptr when there is no symbol at that zero-based position.
  TSClass_BasicSymbol* Symbol(int index) const;

  // nullptr when no symbol has that number.
  TSClass_BasicSymbol* GetSymbolByNumber(uint16_t Number) const;
  // The symbol's zero-based position; 0 when no symbol has that number.
  int GetSymbolIndexByNumber(uint16_t Number) const;
  // -1 when there is no symbol at that position.
  int32_t GetSymbolNumberByIndex(int Index) const;
  // Empty when there is no symbol at that position.
  String GetSymbolNameByIndex(int Index) const;
  // The first symbol with that name ignoring case; -1 when none.
  int GetSymbolIndexByName(StringView AName) const;

  // Rebuilds the number index; with WithExc a repeated number raises 1615,
  // without it the first symbol with a number keeps the entry.
  void CreateNumberIdxTab(bool WithExc);

  // Replaces the symbols with those of the text form; ActZeile is the line
  // number reached, also when the import raises. Symbols read before an
  // error stay in the library.
  void CreateFromASCII(const std::vector<String>& Lines, int32_t& ActZeile);
  // Writes each symbol as the clear-text CGM file RootFolder + Descriptor +
  // "_" + the number in five digits + ".cgm"; RootFolder ends with a
  // delimiter and is created when missing.
  void CreateCGM(const String& RootFolder) const;

 private:
  void ReadASCIILines(const std::vector<String>& Lines, int32_t& ActZeile);

  std::vector<std::pair<uint16_t, int>> numb2Idx_;  // sorted by number
};

// The symbol registry. Libraries are read by every drawing request and loaded
// on demand: the loaded libraries are guarded by a shared mutex and each
// descriptor is read once (TLoadedLibraries). A library or symbol handed out stays
// valid for its holder even when its library is unloaded meanwhile.
class TSGN_SymReg {
 public:
  using LibPtr = std::shared_ptr<const TSClass_SymbolLib>;
  using SymbolPtr = std::shared_ptr<const TSClass_BasicSymbol>;

  // A registry holding the four built-in libraries; libraries are read from
  // the folder (ending with a delimiter).
  explicit TSGN_SymReg(String systemLibraryFolder);
  TSGN_SymReg(const TSGN_SymReg&) = delete;
  TSGN_SymReg& operator=(const TSGN_SymReg&) = delete;

  const String& SystemLibraryFolder() const { return folder_; }
  // Lists the ".SYM" files of the folder whose names have 1 to 8 characters,
  // sorted, followed by the three built-in sets drawn by code.
  void ReadSymbList();
  std::vector<String> SYM_List() const;

  // Loads the library unless one of that descriptor is loaded; a missing,
  // unreadable or refused library raises 1614 unless IgnoreException.
  void LoadSymbolLib(const String& Descriptor, bool IgnoreException);
  void UnLoadSymbolLib(const String& Descriptor);
  // Saves a loaded library with its header; nothing when it is not loaded.
  void StoreSymbolLib(const String& Descriptor, const String& FileName) const;
  // Replaces the library of that descriptor with SymbolLib (which gets the descriptor).
  void RefreshSymbolLib(const String& Descriptor, StavixPtr<TSClass_SymbolLib> SymbolLib);
  LibPtr FindSymbolLib(StringView Descriptor) const;
  std::vector<String> LoadedDescriptors() const;

  // Lookups: a library that is not loaded gives the empty answer named.
  int GetSymbolCount(StringView Descriptor) const;                              // 0
  String GetSymbolName(StringView Descriptor, int Index) const;                 // empty
  int GetSymbolIndexByName(StringView Descriptor, StringView AName) const;      // -1
  int GetSymbolIndexByNumber(StringView Descriptor, uint16_t Number) const;     // -1; 0 when not found
  int32_t GetSymbolNumberByIndex(StringView Descriptor, int Index) const;       // -1
  // The symbol stays valid while the returned holder lives; empty when none.
  SymbolPtr GetSymbolByNumber(StringView Descriptor, uint16_t Number) const;
  SymbolPtr GetSymbolByIndex(StringView Descriptor, int Index) const;

 private:
  const String folder_;
  mutable std::shared_mutex mutex_;  // guards the list
  std::vector<String> symList_;
  TLoadedLibraries<TSClass_SymbolLib> loaded_;
};

// The symbol registry of the process; nullptr before start-up and after stop.
TSGN_SymReg* SymbolRegistry();
// Creates the registry for the system library folder: lists the libraries
// and loads the standard library (raising when it cannot); then registers
// the registry's services.
void CreateSymbolRegistry(const String& syslibFolder);
void FreeSymbolRegistry();
// Lets the table sets load symbol libraries through the registry of the
// process (CreateSymbolRegistry does this).
void RegisterSymbolRegistryServices();
void AddSymbolLibClasses();

}  // namespace stavix
