#pragma once
// Sign libraries and the sign registry. A sign library is a named collection
// of fill signs stored as a ".SGN" file of the system library folder; the
// sign registry of the process owns the loaded libraries and answers every
// drawing code's questions about signs and their colours.
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "core/StavixStream.h"
#include "core/TS_OBJ.h"
#include "graphics/TS_BasicVector.h"
#include "graphics/TS_ColorPalette.h"
#include "graphics/TS_VectorLibrary.h"

namespace stavix {

// The built-in library that every registry holds: one empty sign number 0.
inline constexpr const char16_t* kBuiltInSignLib = u"$TSISYTB";
inline constexpr const char16_t* kStandardSignLib = u"STAVDEF";
// The old stream class identifier of a sign library file.
inline constexpr int16_t kSignLibOldStreamClassId = 1607;

class TSClass_SignLib : public TS_Stavix {
  STAVIX_CLASS(TSClass_SignLib, TS_Stavix)
 public:
  void InitProperties() override;
  // Rebuilds the number index and the colour tables.
  void SetDefaults() override;
  void AssignRuntime(const TS_Stavix* source) override;
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  // Checks the header: a foreign stream raises 1633, a newer version 1627.
  void LoadStavixClassFromStream(TStream& s) override;

  String Descriptor() const { return GetPVString(1); }
  void SetDescriptor(const String& v) { SetPVString(1, v); }
  String DisplayName() const { return GetPVString(2); }
  void SetDisplayName(const String& v) { SetPVString(2, v); }
  TSClass_BasicSigns* Signs() const { return GetChild<TSClass_BasicSigns>(3); }
  int SignCount() const;
  TSClass_BasicSign* Sign(int index) const;

  // nullptr when no sign has that number.
  TSClass_BasicSign* GetSignByNumber(uint16_t Number) const;
  // The sign's zero-based position; 0 when no sign has that number.
  int GetSignIndexByNumber(uint16_t Number) const;
  // -1 when there is no sign at that position.
  int32_t GetSignNumberByIndex(int Index) const;
  // Empty when there is no sign at that position.
  String GetSignNameByIndex(int Index) const;
  // The first sign with that name ignoring case; -1 when none.
  int GetSignIndexByName(StringView AName) const;

  // Rebuilds the number index; with WithExc a repeated number raises 1616,
  // without it the first sign with a number keeps the entry.
  void CreateNumberIdxTab(bool WithExc);
  // One entry per sign: its name and background colour.
  void CreateColorTab();
  // One entry per distinct background colour, named after its first sign.
  void CreateUniqueColorTab();
  void RebuildRuntimeTables();

  const TSClass_ColorPalette& Colors() const { return *colors_; }
  const TSClass_ColorPalette& UniqueColors() const { return *uniqueColors_; }

  // Replaces the signs with those of the text form; ActZeile is the line
  // number reached, also when the import raises. Signs read before an error
  // stay in the library.
  void CreateFromASCII(const std::vector<String>& Lines, int32_t Off, int32_t& ActZeile);

 private:
  void ReadASCIILines(const std::vector<String>& Lines, int32_t Off, int32_t& ActZeile);

  std::vector<std::pair<uint16_t, int>> numb2Idx_;  // sorted by number
  StavixPtr<TSClass_ColorPalette> colors_;
  StavixPtr<TSClass_ColorPalette> uniqueColors_;
};

// The sign registry. Libraries are read by every drawing request and loaded
// on demand: the loaded libraries are guarded by a shared mutex and each
// descriptor is read once (TLoadedLibraries). A library handed out stays
// valid for its holder even when its library is unloaded meanwhile.
class TSGN_SgnReg {
 public:
  using LibPtr = std::shared_ptr<const TSClass_SignLib>;

  // A registry holding only the built-in library; libraries are read from
  // the folder (ending with a delimiter).
  explicit TSGN_SgnReg(String systemLibraryFolder);
  TSGN_SgnReg(const TSGN_SgnReg&) = delete;
  TSGN_SgnReg& operator=(const TSGN_SgnReg&) = delete;

  const String& SystemLibraryFolder() const { return folder_; }
  // Lists the ".SGN" files of the folder whose names have 1 to 8 characters.
  void ReadSignList();
  std::vector<String> SGN_List() const;
  // Chooses the default library from the user setting or the table set of
  // the user language, falling back to the standard library.
  void InitializeDefaultSignTable();
  String DefaultSignTable() const;

  // Loads the library unless one of that descriptor is loaded; a missing,
  // unreadable or refused library raises 1614 unless IgnoreException.
  void LoadSignLib(const String& Descriptor, bool IgnoreException);
  void UnLoadSignLib(const String& Descriptor);
  // Saves a loaded library with its header; nothing when it is not loaded.
  void StoreSignLib(const String& Descriptor, const String& FileName) const;
  // Replaces the library of that descriptor with SignLib (which gets the descriptor).
  void RefreshSignLib(const String& Descriptor, StavixPtr<TSClass_SignLib> SignLib);
  LibPtr FindSignLib(StringView Descriptor) const;
  std::vector<String> LoadedDescriptors() const;

  // Lookups: a library that is not loaded gives the empty answer named.
  int GetSignCount(StringView Descriptor) const;                                   // 0
  std::shared_ptr<const TSClass_ColorPalette> GetColorTable(StringView Descriptor) const;        // standard palette
  std::shared_ptr<const TSClass_ColorPalette> GetUniqueColorTable(StringView Descriptor) const;  // standard palette
  int GetColorCount(StringView Descriptor) const;
  int GetUniqueColorCount(StringView Descriptor) const;
  String GetColorName(StringView Descriptor, int Index) const;
  uint32_t GetColorByIndex(StringView Descriptor, int Index) const;
  int GetColorIndexByName(StringView Descriptor, StringView ColorName) const;
  int GetColorIndexByColor(StringView Descriptor, uint32_t AColor) const;
  uint32_t GetUniqueColorByIndex(StringView Descriptor, int Index) const;
  int GetUniqueColorIndexByColor(StringView Descriptor, uint32_t AColor) const;
  String GetSignName(StringView Descriptor, int Index) const;                     // empty
  int GetSignIndexByName(StringView Descriptor, StringView SignName) const;       // -1
  int GetSignIndexByNumber(StringView Descriptor, uint16_t Number) const;         // 0
  // The sign stays valid while the returned holder lives; empty when none.
  std::shared_ptr<const TSClass_BasicSign> GetSignByNumber(StringView Descriptor, uint16_t Number) const;
  int32_t GetSignNumberByIndex(StringView Descriptor, int Index) const;           // -1
  TSgnDrawType GetSignType(StringView Descriptor, int Index) const;               // SgnNull
  TSgnDrawType GetSignTypeByNumber(StringView Descriptor, uint16_t Number) const;

 private:
  const String folder_;
  mutable std::shared_mutex mutex_;  // guards the list and the default library
  std::vector<String> sgnList_;
  String defaultSignTable_;
  TLoadedLibraries<TSClass_SignLib> loaded_;
};

// The sign registry of the process; nullptr before start-up and after stop.
TSGN_SgnReg* SignRegistry();
// Creates the registry for the system library folder: lists the libraries,
// loads the standard library (raising when it cannot) and chooses the
// default library; then registers the registry's services.
void CreateSignRegistry(const String& syslibFolder);
void FreeSignRegistry();
// Lets the table sets, dictionary signs, layer signs and sign descriptions
// ask the registry of the process (CreateSignRegistry does this).
void RegisterSignRegistryServices();
void AddSignLibClasses();

}  // namespace stavix
