#pragma once
// The colour table of the DXF export: the RGB value of every AutoCAD colour
// index, adjusted or extended by the site's ACAD_COLORS.TXT in the system
// library, and the mapping of an RGB colour to an index. One table per
// process, made at start-up and only read afterwards.
#include <cstdint>
#include <string_view>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"

namespace stavix {

// The largest part of ACAD_COLORS.TXT read; the rest of a larger file is ignored.
inline constexpr size_t kMaxACADColorsFile = 1 << 20;

// 1 ColorIndex (signed 32-bit), 2 Red, 3 Green, 4 Blue (bytes).
class TSClass_ACADColor : public TS_Stavix {
  STAVIX_CLASS(TSClass_ACADColor, TS_Stavix)
 public:
  void InitProperties() override;
  int32_t ColorIndex() const { return GetPVInt32(1); }
  void SetColorIndex(int32_t v) { SetPVInt32(1, v); }
  uint8_t Red() const { return GetPVByte(2); }
  uint8_t Green() const { return GetPVByte(3); }
  uint8_t Blue() const { return GetPVByte(4); }
};

// The entries in insertion order.
class TSClass_ACADColors : public TS_Stavix {
  STAVIX_CLASS(TSClass_ACADColors, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_ACADColor* Entry(int index) const;
  TSClass_ACADColor* AddColor(int32_t CIndex, uint8_t R, uint8_t G, uint8_t B);
  TSClass_ACADColor* FindColor(uint8_t R, uint8_t G, uint8_t B) const;
  // The 255 built-in entries, index 1 to 255.
  void AddStandardColors();
  // Applies ACAD_COLORS.TXT of the folder (its first kMaxACADColorsFile
  // bytes); nothing when there is none. A file that is there but cannot be
  // read raises 1686 naming it.
  void ReadUserColors(const String& Path);
  // Applies the text of such a file line by line: ";" starts a comment, a
  // used line is "R,G,B=Index" (decimal 0-255 each); other lines are ignored.
  // Work is linear in the text.
  void ApplyUserColors(std::string_view text);
  // The colour index of a colour value (low byte red).
  uint8_t GetDXFColor(int32_t SearchColor) const;
};

// The process's table: the start-up step makes it (built-in entries, then
// ACAD_COLORS.TXT of the system library); a process without that step gets
// the built-in table on first use.
const TSClass_ACADColors& ACADColorTable();
void CreateACADColorTable(const String& syslibFolder);
void FreeACADColorTable();
// The colour index through the process's table.
uint8_t GetDXFColor(int32_t SearchColor);

void AddACADColorClasses();

}  // namespace stavix
