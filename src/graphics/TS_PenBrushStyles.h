#pragma once
// The pen-style and brush-style palettes: the line styles a line style object
// can take (a Windows pen style with its dash pattern) and the plain brushes
// an area can take (solid, hollow, hatched or a pattern bitmap), one palette
// of each per process, and the brushes made from them.
//
// The palettes are created at start-up with the other program-wide
// singletons and only read afterwards; requests reach them through
// PenStylePalette() and BrushStylePalette().
#include <cstdint>

#include "core/TS_OBJ.h"
#include "graphics/GfxDeviceContext.h"

namespace stavix {

// ----------------------------------------------------------------------------- pen styles

// One dash and the gap after it, in hundredths of a millimetre.
class TSClass_UserPenStyleItem : public TS_Stavix {
  STAVIX_CLASS(TSClass_UserPenStyleItem, TS_Stavix)
 public:
  void InitProperties() override;
  uint32_t DashLen() const { return GetPVWord32(1); }
  void SetDashLen(uint32_t v) { SetPVWord32(1, v); }
  uint32_t SpaceLen() const { return GetPVWord32(2); }
  void SetSpaceLen(uint32_t v) { SetPVWord32(2, v); }
};

// The dash pattern: dashes and gaps in order.
class TSClass_UserPenStyleItems : public TS_Stavix {
  STAVIX_CLASS(TSClass_UserPenStyleItems, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_UserPenStyleItem* AddItem(uint32_t dashLen, uint32_t spaceLen);
  TSClass_UserPenStyleItem* Item(int index) const;
};

class TSClass_NamedPenStyle : public TS_Stavix {
  STAVIX_CLASS(TSClass_NamedPenStyle, TS_Stavix)
 public:
  void InitProperties() override;
  // The entry name; message 1025 while it is empty.
  String GetUserClassName() const override;
  // An empty name stores message 1042.
  void SetUserClassName(const String& name) override;

  String EntryName() const { return GetPVString(1); }
  void SetEntryName(const String& v) { SetPVString(1, v); }
  uint32_t WinPenStyle() const { return GetPVWord32(2); }
  void SetWinPenStyle(uint32_t v) { SetPVWord32(2, v); }
  TSClass_UserPenStyleItems* UserPenStyleItems() const { return GetChild<TSClass_UserPenStyleItems>(3); }
};

// The line styles by index; a line's Style is an index into it.
class TSClass_PenStylePalette : public TS_Stavix {
  STAVIX_CLASS(TSClass_PenStylePalette, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_NamedPenStyle* AddPenStyle(const String& name, uint32_t winStyle);
  // The entry at the index, nullptr when there is none.
  TSClass_NamedPenStyle* PenStyle(int index) const;
  // Empty when there is no entry.
  String GetPenStyleName(int index) const;
  // Ignoring case; -1 when there is none.
  int GetPenStyleIndexByName(StringView name) const;
  // Fills the palette with the six default line styles (none, continuous,
  // dashed, dotted, dash-dot, dash-dot-dot), named in the user language.
  void AddDefaultStyles();
};

// ----------------------------------------------------------------------------- brush styles

// Windows brush styles of the palette entries.
enum : uint32_t { kWinBrushSolid = 0, kWinBrushHollow = 1, kWinBrushHatched = 2, kWinBrushPattern = 3 };

class TSClass_NamedBrushStyle : public TS_Stavix {
  STAVIX_CLASS(TSClass_NamedBrushStyle, TS_Stavix)
 public:
  void InitProperties() override;

  String EntryName() const { return GetPVString(1); }
  void SetEntryName(const String& v) { SetPVString(1, v); }
  uint32_t WinBrushStyle() const { return GetPVWord32(2); }
  void SetWinBrushStyle(uint32_t v) { SetPVWord32(2, v); }
  uint32_t WinBrushHatch() const { return GetPVWord32(3); }
  void SetWinBrushHatch(uint32_t v) { SetPVWord32(3, v); }
  // The name of the pattern bitmap of a pattern brush (empty when not used).
  String HatchResourceName() const { return GetPVString(4); }
  void SetHatchResourceName(const String& v) { SetPVString(4, v); }
};

class TSClass_BrushStylePalette : public TS_Stavix {
  STAVIX_CLASS(TSClass_BrushStylePalette, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_NamedBrushStyle* AddBrushStyle(const String& name, uint32_t winBrushStyle, uint32_t winBrushHatch,
                                         const String& hatchResourceName);
  TSClass_NamedBrushStyle* BrushStyle(int index) const;
  String GetBrushStyleName(int index) const;
  int GetBrushStyleIndexByName(StringView name) const;
  // Fills the palette with the twenty default brushes, named in the user language.
  void AddDefaultStyles();
};

// ----------------------------------------------------------------------------- process-wide palettes

// The palettes of the process; nullptr before start-up and after stop.
TSClass_PenStylePalette* PenStylePalette();
TSClass_BrushStylePalette* BrushStylePalette();
// Creates both palettes with their defaults (replacing earlier ones) and frees
// them; the core start runs them after the standard colour palette
// (CreateCorePalettes).
void CreateStylePalettes();
void FreeStylePalettes();

// The 8 × 8 pattern bitmap of a pattern brush, drawn in signColor over
// backColor; an empty picture for an unknown name (names ignore case).
gfx::TBitmap StylePatternBitmap(StringView name, gfx::TColor signColor, gfx::TColor backColor);

// ----------------------------------------------------------------------------- brushes

// The brush of palette entry brushStyle in signColor: solid, hollow, hatched
// or the entry's pattern bitmap; a hollow brush for an index without entry.
// Sets the device's text colour to signColor and, for indexes 2 and above,
// its background colour to fullColor; answers the colours it replaced
// (oldBkColor is the current background colour for indexes 0 and 1).
gfx::Brush CreateStyleBrush(gfx::DeviceContext& dc, int brushStyle, gfx::TColor fullColor, gfx::TColor signColor,
                            gfx::TColor& oldBkColor, gfx::TColor& oldTextColor);
// Restores the two colours CreateStyleBrush replaced.
void ReleaseStyleBrush(gfx::DeviceContext& dc, gfx::TColor oldBkColor, gfx::TColor oldTextColor);
gfx::Brush CreateHollowBrush();
// A hollow brush for white when whiteToHollow is set (a value of the
// drawing's render settings), else a solid brush of the colour.
gfx::Brush CreateColorBrush(gfx::TColor color, bool whiteToHollow);

}  // namespace stavix
