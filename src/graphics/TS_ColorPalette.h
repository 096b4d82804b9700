#pragma once
// The named colour palette: a list of colours with names, as the sign
// libraries build for their colour tables, and the standard palette of the
// sixteen basic colours that stands in for a library that is not loaded.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_NamedColor : public TS_Stavix {
  STAVIX_CLASS(TSClass_NamedColor, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return EntryName(); }
  // An empty name names the colour "untitled" (message 1042).
  void SetUserClassName(const String& name) override;
  String EntryName() const { return GetPVString(1); }
  void SetEntryName(const String& v) { SetPVString(1, v); }
  // Stored as a 32-bit integer, read as the colour value 0x00BBGGRR.
  uint32_t Color() const { return uint32_t(GetPVInt32(2)); }
  void SetColor(uint32_t v) { SetPVInt32(2, int32_t(v)); }
};

class TSClass_ColorPalette : public TS_Stavix {
  STAVIX_CLASS(TSClass_ColorPalette, TS_Stavix)
 public:
  void InitProperties() override;
  // An empty palette gets one colour "untitled" (value 0); sort ids follow the positions.
  void SetDefaults() override;
  String GetUserClassName() const override;
  // At least two colours inside a coloured segment definition, one elsewhere.
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_NamedColor* AddColor(const String& AName, uint32_t AColor);
  TSClass_NamedColor* Entry(int index) const;
  // 0 (empty text) when there is no such entry.
  uint32_t GetColor(int Index) const;
  String GetColorName(int Index) const;
  // The position of the first entry with that name ignoring case (that
  // colour), or -1.
  int GetColorIndexByName(StringView AName) const;
  int GetColorIndexByColor(uint32_t AColor) const;
  // Replaces the contents by ACount colours graded along the list, named
  // "0x" + six or more upper-case hex digits + "h". A list of fewer than two
  // colours raises "internal Error: 5253/310510" (when ACount >= 1) and leaves
  // the palette empty.
  void AddGradientColors(const std::vector<uint32_t>& colors, int32_t ACount);
};

// The mixed colour of two colours at t (0 to 1), per channel rounded halves to even.
uint32_t MixColors(uint32_t c1, uint32_t c2, double t);
// The colour of the list at x (0 to 1); fewer than two colours raise the error above.
uint32_t GradientColor(const std::vector<uint32_t>& colors, double x);

// The standard palette of the sixteen basic colours, named in the user
// language of the moment it was made. The service's core start makes it (or
// empties and fills it again) with CreateStandardColorPalette and frees it at
// stop; a process without that step builds it on first use. Only read while
// requests run.
const TSClass_ColorPalette& StandardColorPalette();
void CreateStandardColorPalette();
void FreeStandardColorPalette();
// Whether the standard palette is made (at start, or by a first use since);
// asks without making it.
bool StandardColorPaletteExists();

// The palettes of the core start, as one core singleton: the standard colour
// palette, then the pen-style and brush-style palettes; freed in that order.
void CreateCorePalettes();
void FreeCorePalettes();

void AddColorPaletteClasses();

}  // namespace stavix
