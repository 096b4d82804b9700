#pragma once
// The named colour palette: a list of colours with names, as the sign
// libraries build for their colour tables, and the standard palette of the
// sixteen basic colours that stands in for a library that is not loaded.
#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_NamedColor : public TS_Stavix {
  STAVIX_CLASS(TSClass_NamedColor, TS_Stavix)
 public:
  void InitProperties() override;
  String EntryName() const { return GetPVString(1); }
  void SetEntryName(const String& v) { SetPVString(1, v); }
  uint32_t Color() const { return GetPVWord32(2); }
  void SetColor(uint32_t v) { SetPVWord32(2, v); }
};

class TSClass_ColorPalette : public TS_Stavix {
  STAVIX_CLASS(TSClass_ColorPalette, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_NamedColor* AddColor(const String& AName, uint32_t AColor);
  TSClass_NamedColor* Entry(int index) const;
  // 0 (empty text) when there is no such entry.
  uint32_t GetColor(int Index) const;
  String GetColorName(int Index) const;
  // The position of the first entry with that name ignoring case (that
  // colour), or -1.
  int GetColorIndexByName(StringView AName) const;
  int GetColorIndexByColor(uint32_t AColor) const;
};

// The standard palette of the sixteen basic colours, built once and only read.
const TSClass_ColorPalette& StandardColorPalette();

void AddColorPaletteClasses();

}  // namespace stavix
