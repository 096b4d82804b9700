#pragma once
// The settings of a samples column: where the samples come from (kinds,
// row selection, depth fields, object of a multi-object frame), how they are
// drawn (symbols with texts, or a table of texts; symbol, tick and table
// lines) and how their texts are made (macro, options, font). The tree is
// stored in layout files; it draws nothing itself.
#include <cstdint>
#include <vector>

#include "boreholelogs/TS_TableSelection.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_Font;
class TSClass_GraphicElementar;
class TSClass_Line;

enum class TSampleDrawType : uint8_t { dsmpdt_graphic, dsmpdt_table };
enum class TSampleSymbolPosition : uint8_t { dsmpsp_center, dsmpsp_top, dsmpsp_bottom };
enum class TSampleTextMacroType : uint8_t { dstmt_default, dstmt_user };

// 1 TextTRC (0: the set of the sample table), 2 DrawData (true),
// 3 TextAlignTRC (3: 1 top, 2 centre, 3 bottom), 4 AllowOverlapping.
class TSClass_SampleTextOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_SampleTextOptions, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 21; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  uint8_t TextTRC() const { return GetPVByte(1); }
  void SetTextTRC(uint8_t v) { SetPVByte(1, v); }
  bool DrawData() const { return GetPVBoolean(2); }
  void SetDrawData(bool v) { SetPVBoolean(2, v); }
  uint8_t TextAlignTRC() const { return GetPVByte(3); }
  void SetTextAlignTRC(uint8_t v) { SetPVByte(3, v); }
  bool AllowOverlapping() const { return GetPVBoolean(4); }
  void SetAllowOverlapping(bool v) { SetPVBoolean(4, v); }
};

// 1 TextType (dstmt_default: the object's default sample text at each
// calculation), 2 TextMacro.
class TSClass_SampleTextMacro : public TS_Stavix {
  STAVIX_CLASS(TSClass_SampleTextMacro, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 50; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override;

  TSampleTextMacroType TextType() const { return TSampleTextMacroType(GetPVByte(1)); }
  void SetTextType(TSampleTextMacroType v) { SetPVByte(1, uint8_t(v)); }
  String TextMacro() const { return GetPVString(2); }
  void SetTextMacro(const String& v) { SetPVString(2, v); }
};

// 1 SampleTextOptions, 2 SampleTextMacro (sort id 1), 3 Schriftart (sort id 2).
class TSClass_SampleText : public TS_Stavix {
  STAVIX_CLASS(TSClass_SampleText, TS_Stavix)
 public:
  void InitProperties() override;
  // A macro read as 8-bit text under a Cyrillic font is decoded as such.
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 21; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_SampleTextOptions* SampleTextOptions() const { return GetChild<TSClass_SampleTextOptions>(1); }
  TSClass_SampleTextMacro* SampleTextMacro() const { return GetChild<TSClass_SampleTextMacro>(2); }
  TSClass_Font* Schriftart() const;
};

// Lines of the table presentation: 1 Boundaries, 2 Sides, 3 Ticks (sort ids 1-3).
class TSClass_SampleTable : public TS_Stavix {
  STAVIX_CLASS(TSClass_SampleTable, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 71; }
  uint16_t GetClassChangeMsg() const override { return 201; }

  TSClass_Line* Boundaries() const;
  TSClass_Line* Sides() const;
  TSClass_Line* Ticks() const;
};

// 1 SampleTRC (0: the set of the sample table), 2 DrawColors (true),
// 3 DrawTicks (true), 4 DrawIntervall, 5 RectangleWidth (20; 0 = no
// symbol), 6 RectangleHeight (25), 7 UseIntervallHeight, 8 SymbolField,
// 9 SymbolPosition (kept, not drawn by), 10 ShowInLegend (true).
class TSClass_SampleGraphic : public TS_Stavix {
  STAVIX_CLASS(TSClass_SampleGraphic, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 76; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  uint8_t SampleTRC() const { return GetPVByte(1); }
  void SetSampleTRC(uint8_t v) { SetPVByte(1, v); }
  bool DrawColors() const { return GetPVBoolean(2); }
  void SetDrawColors(bool v) { SetPVBoolean(2, v); }
  bool DrawTicks() const { return GetPVBoolean(3); }
  void SetDrawTicks(bool v) { SetPVBoolean(3, v); }
  bool DrawIntervall() const { return GetPVBoolean(4); }
  void SetDrawIntervall(bool v) { SetPVBoolean(4, v); }
  uint16_t RectangleWidth() const { return GetPVWord16(5); }
  void SetRectangleWidth(uint16_t v) { SetPVWord16(5, v); }
  uint16_t RectangleHeight() const { return GetPVWord16(6); }
  void SetRectangleHeight(uint16_t v) { SetPVWord16(6, v); }
  bool UseIntervallHeight() const { return GetPVBoolean(7); }
  void SetUseIntervallHeight(bool v) { SetPVBoolean(7, v); }
  String SymbolField() const { return GetPVString(8); }
  void SetSymbolField(const String& v) { SetPVString(8, v); }
  TSampleSymbolPosition SymbolPosition() const { return TSampleSymbolPosition(GetPVByte(9)); }
  void SetSymbolPosition(TSampleSymbolPosition v) { SetPVByte(9, uint8_t(v)); }
  bool ShowInLegend() const { return GetPVBoolean(10); }
  void SetShowInLegend(bool v) { SetPVBoolean(10, v); }
};

// 1 SampleGraphic, 2 SymbolLine, 3 BottomTick (its colour fills the
// interval bar), 4 DepthTick (sort ids 1-3 for the lines).
class TSClass_SampleGraphicOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_SampleGraphicOptions, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 76; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_SampleGraphic* SampleGraphic() const { return GetChild<TSClass_SampleGraphic>(1); }
  TSClass_Line* SymbolLine() const;
  TSClass_Line* BottomTick() const;
  TSClass_Line* DepthTick() const;
};

// 1 DrawType, 2 AutoXWide (widen to the widest text), 3 SampleGraphicOptions, 4 SampleTable.
class TSClass_SampleDrawType : public TS_Stavix {
  STAVIX_CLASS(TSClass_SampleDrawType, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 27; }
  uint16_t GetClassChangeMsg() const override { return 202; }

  // The editor shows the table lines for a table, else the graphic options.
  std::vector<TS_Stavix*> TreeViewUI_ChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;

  TSampleDrawType DrawType() const { return TSampleDrawType(GetPVByte(1)); }
  void SetDrawType(TSampleDrawType v) { SetPVByte(1, uint8_t(v)); }
  bool AutoXWide() const { return GetPVBoolean(2); }
  void SetAutoXWide(bool v) { SetPVBoolean(2, v); }
  TSClass_SampleGraphicOptions* SampleGraphicOptions() const { return GetChild<TSClass_SampleGraphicOptions>(3); }
  TSClass_SampleTable* SampleTable() const { return GetChild<TSClass_SampleTable>(4); }
};

// 1 Probenarten (comma-separated kinds; empty: every kind), 2 ProbenartenExl
// (the kinds are excluded), 3 ProbenartenField (empty: the first primary
// sign field), 4 Selection (sort id 1), 5 MFrameObjIndex (1),
// 6 SampleBeginField ("INVZBEG"), 7 SampleEndField ("INVZEND").
class TSClass_SampleSourceOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_SampleSourceOptions, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 25; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  String Probenarten() const { return GetPVString(1); }
  void SetProbenarten(const String& v) { SetPVString(1, v); }
  bool ProbenartenExl() const { return GetPVBoolean(2); }
  void SetProbenartenExl(bool v) { SetPVBoolean(2, v); }
  String ProbenartenField() const { return GetPVString(3); }
  void SetProbenartenField(const String& v) { SetPVString(3, v); }
  TSClass_TableSelection* Selection() const { return GetChild<TSClass_TableSelection>(4); }
  uint16_t MFrameObjIndex() const { return GetPVWord16(5); }
  void SetMFrameObjIndex(uint16_t v) { SetPVWord16(5, v); }
  String SampleBeginField() const { return GetPVString(6); }
  void SetSampleBeginField(const String& v) { SetPVString(6, v); }
  String SampleEndField() const { return GetPVString(7); }
  void SetSampleEndField(const String& v) { SetPVString(7, v); }
};

// The root: 2 SampleSourceOptions, 3 SampleDrawType, 4 SampleText.
class TSClass_Samples : public TS_Stavix {
  STAVIX_CLASS(TSClass_Samples, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override;
  // The editor's nodes: in a layout first the scale settings of the
  // enclosing element, then source, draw type and text.
  std::vector<TS_Stavix*> TreeViewUI_ChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_SampleSourceOptions* SampleSourceOptions() const { return GetChild<TSClass_SampleSourceOptions>(2); }
  TSClass_SampleDrawType* SampleDrawType() const { return GetChild<TSClass_SampleDrawType>(3); }
  TSClass_SampleText* SampleText() const { return GetChild<TSClass_SampleText>(4); }

  // Shortcuts of the tree.
  TSClass_SampleGraphic* SampleGraphic() const { return SampleDrawType()->SampleGraphicOptions()->SampleGraphic(); }
  TSClass_SampleTextOptions* TextOptions() const { return SampleText()->SampleTextOptions(); }
  bool IsTable() const { return SampleDrawType()->DrawType() == TSampleDrawType::dsmpdt_table; }

  // Loads the sign and symbol tables of SampleTRC when it is set; a failing
  // load is ignored (the column draws with what is there).
  void LoadSgnSymTabs() const;
};

// Registers the samples settings classes (once).
void AddSampleSettingsClasses();

}  // namespace stavix
