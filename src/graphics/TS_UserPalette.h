#pragma once
// User palettes: named collections of ready-made styles (fill signs, colours,
// lines, fonts and symbols), one "*.PAL" file each in the palette folder, and
// the process-wide registry that loads them at start and names the active one.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/TS_OBJ.h"
#include "graphics/SL_TC.h"

namespace stavix {

class TSClass_ColorPalette;
class TSClass_Font;
class TSClass_GraphicSign;
class TSClass_GraphicSymbol;
class TSClass_Line;

// Kinds of style entry a palette answers for.
enum TSignStyle : uint8_t {
  sbsBrush,
  sbsVector,
  sbsSymbol,
  sbsColor,
  sbsLine,
  sbsUsrFill,
  sbsUsrLine,
  sbsUsrFont,
  sbsUsrSymb,
  sbsUsrColor,
};

// A named entry: ident 1 its name, ident 2 its style object.
class TSClass_NamedPaletteEntry : public TS_Stavix {
  STAVIX_CLASS(TSClass_NamedPaletteEntry, TS_Stavix)
 public:
  void InitProperties() override;
  String EntryName() const { return GetPVString(1); }
  void SetEntryName(const String& v) { SetPVString(1, v); }
  // An empty name stores the text of "untitled" (message 1042).
  void SetUserClassName(const String& name) override;
};

class TSClass_NamedGraphicSign : public TSClass_NamedPaletteEntry {
  STAVIX_CLASS(TSClass_NamedGraphicSign, TSClass_NamedPaletteEntry)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 84; }
  // The sign's definition and colours.
  void TreeViewUI_CreateChildNodes() override;
  TSClass_GraphicSign* GraphicSign() const;
};

class TSClass_NamedLine : public TSClass_NamedPaletteEntry {
  STAVIX_CLASS(TSClass_NamedLine, TSClass_NamedPaletteEntry)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 87; }
  TSClass_Line* Line() const;
};

class TSClass_NamedFont : public TSClass_NamedPaletteEntry {
  STAVIX_CLASS(TSClass_NamedFont, TSClass_NamedPaletteEntry)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 26; }
  TSClass_Font* Font() const;
};

class TSClass_NamedSymbol : public TSClass_NamedPaletteEntry {
  STAVIX_CLASS(TSClass_NamedSymbol, TSClass_NamedPaletteEntry)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return EntryName(); }
  int32_t GetClassImageIndex() const override { return 19; }
  // The symbol's definition and sign outline.
  void TreeViewUI_CreateChildNodes() override;
  TSClass_GraphicSymbol* Symbol() const;
};

// A collection of named entries of one kind; at least one entry (an empty
// palette gets one named "untitled" when its defaults are set).
class TSClass_PaletteEntries : public TS_Stavix {
  STAVIX_CLASS(TSClass_PaletteEntries, TS_Stavix)
 public:
  void SetDefaults() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_NamedPaletteEntry* Entry(int Index) const;
  std::vector<String> EntryNames() const;
  // The position of the first entry of that name ignoring case, or -1.
  int IndexOfName(StringView AName) const;

 protected:
  virtual const TS_ClassInfo& EntryClass() const { return TSClass_NamedPaletteEntry::StaticClassInfo(); }
};

class TSClass_GraphicSignPalette : public TSClass_PaletteEntries {
  STAVIX_CLASS(TSClass_GraphicSignPalette, TSClass_PaletteEntries)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 30; }

 protected:
  const TS_ClassInfo& EntryClass() const override { return TSClass_NamedGraphicSign::StaticClassInfo(); }
};

class TSClass_LinePalette : public TSClass_PaletteEntries {
  STAVIX_CLASS(TSClass_LinePalette, TSClass_PaletteEntries)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 31; }

 protected:
  const TS_ClassInfo& EntryClass() const override { return TSClass_NamedLine::StaticClassInfo(); }
};

class TSClass_FontPalette : public TSClass_PaletteEntries {
  STAVIX_CLASS(TSClass_FontPalette, TSClass_PaletteEntries)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 88; }

 protected:
  const TS_ClassInfo& EntryClass() const override { return TSClass_NamedFont::StaticClassInfo(); }
};

class TSClass_SymbolPalette : public TSClass_PaletteEntries {
  STAVIX_CLASS(TSClass_SymbolPalette, TSClass_PaletteEntries)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 32; }

 protected:
  const TS_ClassInfo& EntryClass() const override { return TSClass_NamedSymbol::StaticClassInfo(); }
};

// The entry of every palette kind that applying a palette takes.
inline constexpr int kUserPaletteSelectionIndex = 0;

class TSClass_UserPalette : public TS_Stavix {
  STAVIX_CLASS(TSClass_UserPalette, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 85; }
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  // Version 1 or lower: a palette of the previous generation, converted by
  // the legacy area; version 2: 8-bit texts; then the sign and symbol
  // libraries the entries name are loaded.
  void LoadStavixClassFromStream(TStream& s) override;

  String PaletteName() const { return GetPVString(1); }
  void SetPaletteName(const String& v) { SetPVString(1, v); }
  TSClass_GraphicSignPalette* SignPalette() const { return GetChild<TSClass_GraphicSignPalette>(2); }
  TSClass_ColorPalette* ColorPalette() const;
  TSClass_LinePalette* LinePalette() const { return GetChild<TSClass_LinePalette>(4); }
  TSClass_FontPalette* FontPalette() const { return GetChild<TSClass_FontPalette>(5); }
  TSClass_SymbolPalette* SymbolPalette() const { return GetChild<TSClass_SymbolPalette>(6); }
  bool AssignSignColor() const { return GetPVBoolean(7); }
  void SetAssignSignColor(bool v) { SetPVBoolean(7, v); }
  bool AssignSymbolOutLine() const { return GetPVBoolean(8); }
  void SetAssignSymbolOutLine(bool v) { SetPVBoolean(8, v); }
  // Stored in the byte at identifier 9 (default false).
  bool AssignBackColor() const { return GetPVBoolean(9); }
  void SetAssignBackColor(bool v) { SetPVBoolean(9, v); }

  // Run-time: the file the palette was loaded from or is saved to.
  String PaletteFileName;

  void CheckLoadSgnSymTabs() const;
  // An empty palette of the kind gets one default entry named "untitled".
  void CheckMinOneSign();
  void CheckMinOneLine();
  void CheckMinOneFont();
  void CheckMinOneSymbol();
  // Saves to PaletteFileName as an object stream file.
  void SaveChanges();

  int PaletteCount(TSignStyle ASgnStyle) const;
  void GetPaletteEntryNames(TSignStyle ASgnStyle, std::vector<String>& List) const;
  String GetEntryNameByIdx(TSignStyle ASgnStyle, int Index) const;
  int GetEntryIndexByName(TSignStyle ASgnStyle, StringView AName) const;

  TSClass_GraphicSign* SelectedGraphicSign() const;
  TSClass_Line* SelectedLine() const;
  TSClass_Font* SelectedFont() const;
  TSClass_GraphicSymbol* SelectedSymbol() const;
  // White (0xFFFFFF) when there is no selected colour.
  uint32_t SelectedColor() const;
  // Applies the selected fill to DestSign (a symbol element, ObjType
  // SLOT_Symbol, takes only brush signs); true when anything was taken.
  bool SelectedGraphicSignToSign(TSClass_GraphicSign& DestSign, TSL_OType ObjType) const;

 private:
  const TSClass_PaletteEntries* EntriesOf(TSignStyle ASgnStyle) const;
};

// The palette registry of the process: an owning list of palettes and the
// active one. Created and loaded at start, freed at stop; requests only read it.
class TSRF_UserPalettesREG {
 public:
  // Loads every "*.PAL" file of SearchPath (a file that fails to load is left
  // out, the failure logged); the active palette is the last one named
  // ActivePal ignoring case, else the first. Without any palette one empty
  // palette with the file name SearchPath + "USER.PAL" is made (not saved).
  void LoadPalettes(const String& SearchPath, const String& ActivePal);
  int Count() const;
  TSClass_UserPalette* Palette(int Index) const;
  TSClass_UserPalette* ActivePalette() const;
  int ActiveIndex() const;

 private:
  mutable std::mutex mutex_;
  std::vector<StavixPtr<TSClass_UserPalette>> palettes_;
  int active_ = -1;
};

// The registry of the process; nullptr before start and after stop.
TSRF_UserPalettesREG* UserPalettes();
// Creates the registry and loads the palettes of the settings' "UserPalOpt"
// values Directory and Active (key "ChildWindows\GRFMAIN").
void CreateUserPalettes();
void FreeUserPalettes();

void AddUserPaletteClasses();

}  // namespace stavix
