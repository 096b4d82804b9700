#pragma once
// Conversion of the previous generation's graphics, layout lists, scene
// lists, sign and symbol libraries and user palettes into current objects,
// in place. The converter keeps no state and writes no file.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/TS_OBJ.h"
#include "legacy/LEG_GraphicRecords.h"

namespace stavix {

class TSClass_Font;
class TSClass_Graphic;
class TSClass_GraphicSign;
class TSClass_GraphicSymbol;
class TSClass_Line;
class TSClass_SectionScenes;
class TSClass_SignLib;
class TSClass_SignOutLine;
class TSClass_SitePlanScenes;
class TSClass_SymbolLib;
class TSClass_TextOut;

// ----------------------------------------------------------------------------- drawing parameter rules

// −MulDiv(height, 72, 96) with halves rounded away from zero.
int32_t LegFontPointSize(int32_t height);
void ConvertLine(const TSLBT_BaseLineParam& p, TSClass_Line& line);
void ConvertFont(const TLegLogFont& f, uint32_t color, TSClass_Font& font);
void ConvertFillSign(const T3SDSign& s, TSClass_GraphicSign& sign);
void ConvertFill(const TSLBT_BaseFillParam& p, TSClass_GraphicSign& sign);
void ConvertFill(const TSLBT_BaseFillParam& p, TSClass_SignOutLine& outline);
void ConvertRasterFill(const TSLBT_RasterFillParam& p, TSClass_SignOutLine& outline);
void ConvertSymbol(const TSLBT_SymbolParam& p, TSClass_GraphicSymbol& symbol);
void ConvertText(const TSLBT_TextParam& p, TSClass_TextOut& text);

// ----------------------------------------------------------------------------- generic trees

// Fills an object by property identifiers: used for the targets whose class
// this program does not build yet (their objects are generic trees).
class TLegTree {
 public:
  explicit TLegTree(TS_Stavix& o) : o_(o) {}
  TS_Stavix& Object() const { return o_; }
  TLegTree& Byte(uint8_t id, uint8_t v);
  TLegTree& Bool(uint8_t id, bool v) { return Byte(id, v ? 1 : 0); }
  TLegTree& Int16(uint8_t id, int16_t v);
  TLegTree& Int32(uint8_t id, int32_t v);
  TLegTree& Word16(uint8_t id, uint16_t v);
  TLegTree& Word32(uint8_t id, uint32_t v);
  TLegTree& Real(uint8_t id, double v);
  TLegTree& DateTime(uint8_t id, double v);
  TLegTree& Text(uint8_t id, const String& v);
  // The child of the identifier, created of the named class when absent.
  TLegTree Child(uint8_t id, StringView className);
  // Appends a new item of the named class to the object (a collection).
  TLegTree Append(StringView className);

 private:
  TS_Stavix& o_;
};
const TS_ClassInfo& LegClass(StringView className);
class TSClass_IDList;
class TSClass_LayoutList;
// Replaces the ids of an id list.
void LegSetIDs(TSClass_IDList& list, const std::vector<int32_t>& ids);

// ----------------------------------------------------------------------------- entry points

// Fill the current object in place from the legacy record.
void ConvertSignLib(const TAllSgn& legacy, TSClass_SignLib& lib);
void ConvertSymbolLib(const TAllSym& legacy, TSClass_SymbolLib& lib);
void ConvertGraphic(const TSL_Coll& legacy, TSClass_Graphic& graphic);
void ConvertSectionScenes(const TSLO_SScenen* legacy, TSClass_SectionScenes& scenes);
void ConvertSitePlanScenes(const TSLO_PScenen* legacy, TSClass_SitePlanScenes& scenes);
// Appends the legacy list's layouts, pictures, groups and reports, in that
// order, to the layout list.
void ConvertLayoutList(const TSL_LayoutList& legacy, TSClass_LayoutList& layoutList);
// User palettes are generic trees of TSClass_UserPalette.
void ConvertUserPalette(const TPALO_UserPals& legacy, TS_Stavix& palette);

// What the data conversion supplies (project parameters, location objects,
// data selections, attribute records), set by its unit at start-up; a
// conversion that is not set leaves its target at its defaults.
struct TLegDataConversionHooks {
  std::function<void(const TPJO_PrjID& project, TS_Stavix& projectParams)> ConvertProjectParams;
  std::function<void(const TSObject& location, TS_Stavix& frame)> ConvertFrameObject;
  std::function<void(const TSObject& selections, TS_Stavix& preSelection)> ConvertDatSelection;
  std::function<void(const TSObject& attributes, TS_Stavix& element)> ConvertAttributeRecord;
};
TLegDataConversionHooks& LegDataConversionHooks();

// Reads the single legacy record that begins at start (text mode 0) in a
// load context of its own (with the scene-file flag when asked) and hands it
// to convert; the tree is freed afterwards.
void LoadLegacyRecord(TStream& s, uint64_t start, bool sceneFile, const std::function<void(TSObject&)>& convert);

// Registers the record classes and installs the converters in the loaders
// of the graphics, layouts and maps areas.
void AddLegacyGraphicClasses();

}  // namespace stavix
