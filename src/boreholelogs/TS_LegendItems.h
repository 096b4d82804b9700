#pragma once
// Legend items: the entries every legend-contributing element collects (a
// text with its symbols and kind), their compaction, the column layout the
// legend element asks for, and the legend settings stored with a legend.
#include <cstdint>

#include "core/StavixMessages.h"
#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_TextFrame.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {

enum class TLegendItemType : uint8_t {
  legit_NotSpecified,
  legit_LayerMainSign,
  legit_LayerSubSign,
  legit_Consistency,
  legit_Samples,
  legit_Groundwater,
  legit_LayerComponent,
  legit_MeasurementPoint
};

// A graphic symbol with its size.
class TSClass_DataSeqSymbol : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqSymbol, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  TSClass_GraphicSymbol* Symbol() const { return GetChild<TSClass_GraphicSymbol>(1); }
  int16_t XWide() const { return GetPVInt16(2); }  // -1: not given
  void SetXWide(int16_t v) { SetPVInt16(2, v); }
  int16_t YWide() const { return GetPVInt16(3); }
  void SetYWide(int16_t v) { SetPVInt16(3, v); }
};

// A text drawn in place of a symbol.
class TSClass_SymbolText : public TS_Stavix {
  STAVIX_CLASS(TSClass_SymbolText, TS_Stavix)
 public:
  void InitProperties() override;
  bool UseRTFText() const { return GetPVBoolean(1); }
  void SetUseRTFText(bool v) { SetPVBoolean(1, v); }
  String SymbolString() const;
  void SetSymbolString(const String& text);
};

// The symbols of an item, drawn in list order (data-sequence symbols, sign
// outlines, lines, text symbols).
class TSClass_LegendSymbols : public TS_Stavix {
  STAVIX_CLASS(TSClass_LegendSymbols, TS_Stavix)
 public:
  void InitProperties() override;
  // True when one of the data-sequence symbols of the list shows that
  // symbol (same symbol table, case ignored, and number).
  bool HasSymbol(const TSClass_SingleSymbol& searchSymbol) const;
};

class TSClass_LegendItem : public TS_Stavix {
  STAVIX_CLASS(TSClass_LegendItem, TS_Stavix)
 public:
  void InitProperties() override;
  // Sorting by sort value orders items by their draw order.
  Variant GetSortValue() const override { return Variant::FromInt32(DrawOrder); }

  String Text() const { return GetPVString(1); }
  void SetText(const String& v) { SetPVString(1, v); }
  TSClass_LegendSymbols* LegendSymbols() const { return GetChild<TSClass_LegendSymbols>(2); }
  TLegendItemType ItemType() const { return TLegendItemType(GetPVByte(3)); }
  void SetItemType(TLegendItemType v) { SetPVByte(3, uint8_t(v)); }

  void AddLineFromSignOutLine(const TSClass_SignOutLine& signOutLine);
  void AddSignOutLineFromSignOutLine(const TSClass_SignOutLine& signOutLine);
  // The line only when the outline's fill is empty, else the whole outline.
  void AddCurveLegendSymbol(const TSClass_SignOutLine& signOutLine);
  void AddSymbolLegendSymbol(const TSClass_DataSeqSymbol& symbol);
  // A copy of the symbol definition in a data-sequence symbol of that size.
  void AddLegendSymbol(const TS_Stavix& symbol, int16_t xWide, int16_t yWide);
  void AddLineLegendSymbol(const TSClass_Line& line);
  // True when the first symbol is a text symbol.
  bool HasTextSymbol() const;

  // Run-time results of measuring and of the column layout.
  int32_t TextSizeX = 0, TextSizeY = 0;
  int32_t SymbolTextSizeX = 0, SymbolTextSizeY = 0;
  int32_t DrawOrder = 0;
  TRectI SymbolRect, TextRect;

 protected:
  void AssignRuntime(const TS_Stavix* source) override;

 private:
  TSClass_DataSeqSymbol* AddDataSeqSymbol(int16_t xWide, int16_t yWide);
  friend class TSClass_LegendItems;
};

class TSClass_GraphicLegend;

class TSClass_LegendItems : public TS_Stavix {
  STAVIX_CLASS(TSClass_LegendItems, TS_Stavix)
 public:
  void InitProperties() override;

  TSClass_LegendItem* Item(int index) const { return ObjectAt(index) ? ObjectAt(index)->As<TSClass_LegendItem>() : nullptr; }
  bool HasTextSymbol() const;
  // Items with identical symbols become the first of them, whose text
  // collects the others' texts joined by the separator.
  void MergeItems(const String& textSeparation);
  // Drops identical items (the last of each group stays), sorts by text and
  // merges items of identical symbols.
  void Compact(const String& textSeparation);
  // Lays the items out in rows and columns within the width sizeX (the
  // width grows to one cell when narrower) and answers the width and height
  // taken; each item gets its symbol and text rectangles.
  // maxSizeX, maxSizeY: the largest measured text size of the items.
  void CalculatePositions(const TSClass_GraphicLegend& legendStructure, int32_t& sizeX, int32_t& sizeY,
                          int32_t maxSizeX, int32_t maxSizeY);
  // True when an item shows that symbol (same symbol table and number).
  bool HasSymbol(const TSClass_SingleSymbol& searchSymbol) const;

  // Typed additions of the contributing elements.
  TSClass_SignOutLine* AddSignOutLineItem(const String& itemText, TLegendItemType itemType, const String& sgnTabDesc,
                                          const TLegendSign& legendSign);
  void AddComponentLegendSymbol(const String& symTabDesc, const String& itemText, int32_t index, int16_t xWide,
                                int16_t yWide, const TSClass_SignOutLine& signOutLine);
  void AddConsistencyLegendSymbol(const TConsistencyRefs& consistency, const String& sgnTabDesc,
                                  const TSClass_Line& lineType);
  void AddFilterLegendSymbol(const TSVO_WellPic& wellPic, const String& sgnTabDesc);
  void AddSampleLegendSymbol(const TSVO_SamplePic& samplePic, const String& sgnTabDesc, const String& symTabDesc,
                             const TSClass_Line& lineType);
  // The text is looked up in the language of the table set `language`.
  void AddGroundwaterLegendSymbol(const TSVO_GWaterPic& gWaterPic, uint16_t language, const TSClass_Line& lineType,
                                  bool symbolColorFromDictionary);

  // Largest text-symbol size of all items (set before CalculatePositions).
  int32_t TextSymbolX = 0, TextSymbolY = 0;

 protected:
  void AssignRuntime(const TS_Stavix* source) override;

 private:
  TSClass_LegendItem* AddItem(const String& text, TLegendItemType type);
};

// The layout of one item: where the text stands against the symbol, the
// symbol size, the font and frame of the texts.
class TSClass_LegendItemStructure : public TS_Stavix {
  STAVIX_CLASS(TSClass_LegendItemStructure, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  // 0 text left of the symbol, 1 symbol left of the text, 2 text above the
  // symbol, 3 symbol above the text.
  uint8_t TextAlign() const { return GetPVByte(1); }
  void SetTextAlign(uint8_t v) { SetPVByte(1, v); }
  int32_t SymbolWidth() const { return GetPVInt32(2); }
  void SetSymbolWidth(int32_t v) { SetPVInt32(2, v); }
  int32_t SymbolHeight() const { return GetPVInt32(3); }
  void SetSymbolHeight(int32_t v) { SetPVInt32(3, v); }
  // The font and frame of the item texts.
  TSClass_Font* Font() const { return GetChild<TSClass_Font>(4); }
  TSClass_TextFrame* TextFrame() const { return GetChild<TSClass_TextFrame>(5); }
};

class TSClass_LegendOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_LegendOptions, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  String SourceElementName() const { return GetPVString(1); }
  void SetSourceElementName(const String& v) { SetPVString(1, v); }
  int32_t ElementSpaceX() const { return GetPVInt32(2); }
  void SetElementSpaceX(int32_t v) { SetPVInt32(2, v); }
  int32_t ElementSpaceY() const { return GetPVInt32(3); }
  void SetElementSpaceY(int32_t v) { SetPVInt32(3, v); }
  // 1 centred, 2 right, anything else left.
  uint8_t Align() const { return GetPVByte(4); }
  void SetAlign(uint8_t v) { SetPVByte(4, v); }
  int32_t BorderSpaceX() const { return GetPVInt32(5); }
  void SetBorderSpaceX(int32_t v) { SetPVInt32(5, v); }
  int32_t BorderSpaceY() const { return GetPVInt32(6); }
  void SetBorderSpaceY(int32_t v) { SetPVInt32(6, v); }
  bool UseFixedWidth() const { return GetPVBoolean(7); }
  void SetUseFixedWidth(bool v) { SetPVBoolean(7, v); }
  uint16_t FixedWidth() const { return GetPVWord16(8); }
  void SetFixedWidth(uint16_t v) { SetPVWord16(8, v); }
};

class TSClass_GraphicLegend : public TS_Stavix {
  STAVIX_CLASS(TSClass_GraphicLegend, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  TSClass_LegendOptions* LegendOptions() const { return GetChild<TSClass_LegendOptions>(1); }
  TSClass_LegendItemStructure* LegendItemStructure() const { return GetChild<TSClass_LegendItemStructure>(2); }
  TSClass_SignOutLine* SignOutline() const { return GetChild<TSClass_SignOutLine>(3); }
  int16_t LegendStartOffsetX() const { return GetPVInt16(4); }
  int16_t LegendEndOffsetX() const { return GetPVInt16(5); }
};

// Draws the symbols of an item into its symbol rectangle, placed relative
// to (originX, originY), the legend block's top-left corner in world units:
// a sign outline fills the rectangle, a line runs through its middle, a
// symbol stands centred in it (a size of -1 taking the rectangle's). On the
// device, or with parent into that export group. The item is left unchanged.
// A text symbol is drawn as a text in textFont (the item font of the
// legend) within the rectangle; without a font it draws nothing.
void DrawLegendItemSymbols(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                           const TSClass_LegendItem& item, int32_t originX = 0, int32_t originY = 0,
                           const TSClass_Font* textFont = nullptr);

// The text of a groundwater reading type in a language ("-" for type 5,
// empty for unknown types). A level struck while drilling (types 1 and 16)
// is named by kGroundwaterStruckMessage.
inline constexpr uint16_t kGroundwaterStruckMessage = 61923;
String GroundwaterLegendText(uint8_t gwType, TResourceLanguage language);

void AddLegendItemClasses();

}  // namespace stavix
