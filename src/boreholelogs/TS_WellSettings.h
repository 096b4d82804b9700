#pragma once
// The settings of a well column (the element TSClass_DrawWell keeps them as
// its child 2): the horizontal scale of the drawing, which object and well
// version it shows, drawing switches, colours and lines, the depth marks and
// texts of the five well tables, and the visibility and offsets of the nine
// pipe sequences. The tree is stored in layout files; it draws nothing.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "objects/TS_LayerPictures.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

class TSClass_Font;
class TSClass_Line;

// How the text macro of a well table text is found: the location object's
// default macro for the table at each calculation, or the stored macro.
enum class TWellTextMacroType : uint8_t { wtmt_default, wtmt_user };

// 1 Scale (10: diameters are divided by Scale / 10), 2 UseConstantWide,
// 3 ConstantWide (100), 4 BoreHolePercent (widening of the borehole, %).
class TSClass_WellHorScale : public TS_Stavix {
  STAVIX_CLASS(TSClass_WellHorScale, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 80; }
  uint16_t GetClassChangeMsg() const override { return 212; }

  uint16_t Scale() const { return GetPVWord16(1); }
  void SetScale(uint16_t v) { SetPVWord16(1, v); }
  bool UseConstantWide() const { return GetPVBoolean(2); }
  void SetUseConstantWide(bool v) { SetPVBoolean(2, v); }
  uint16_t ConstantWide() const { return GetPVWord16(3); }
  void SetConstantWide(uint16_t v) { SetPVWord16(3, v); }
  int16_t BoreHolePercent() const { return GetPVInt16(4); }
  void SetBoreHolePercent(int16_t v) { SetPVInt16(4, v); }

  // 1 + BoreHolePercent / 100.
  double GetBlFactor() const { return 1.0 + double(BoreHolePercent()) / 100.0; }
  // Scale / 10; a scale below 1 counts as 1, so the divisor is never 0.
  double GetOutHorScale() const;

  // The values of identifiers 1 to 4 when the element last applied them.
  uint16_t OldScale = 10;
  bool OldUseConstantWide = false;
  uint16_t OldConstantWide = 100;
  int16_t OldBoreHolePercent = 0;
  // Remembers the current values as the applied ones.
  void RememberApplied();
  // Whether a value differs from the applied one.
  bool DiffersFromApplied() const;
};

// 1 Version (well version; empty: the current one), 2 MFrameObjIndex (1).
class TSClass_WellSourceOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_WellSourceOptions, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 25; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  String Version() const { return GetPVString(1); }
  void SetVersion(const String& v) { SetPVString(1, v); }
  uint16_t MFrameObjIndex() const { return GetPVWord16(2); }
  void SetMFrameObjIndex(uint16_t v) { SetPVWord16(2, v); }
};

// 1 BoreholeLineOptions, 2 CasingLineOptions.
class TSClass_WellGraphicLines : public TS_Stavix {
  STAVIX_CLASS(TSClass_WellGraphicLines, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 31; }
  uint16_t GetClassChangeMsg() const override { return 201; }

  TSClass_Line* BoreholeLineOptions() const;
  TSClass_Line* CasingLineOptions() const;
};

// 1 WellTRC, 2 DrawColors (true), 3 SignPenWidth, 4 DrawCasingWall,
// 5 DrawBorehole (true), 6 DrawSpecialCasing (true), 7 WallColor
// (0xC8C8C8), 8 Lines.
class TSClass_WellGraphicOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_WellGraphicOptions, TS_Stavix)
 public:
  static constexpr int32_t kDefaultWallColor = 0xC8C8C8;
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 70; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  uint8_t WellTRC() const { return GetPVByte(1); }
  void SetWellTRC(uint8_t v) { SetPVByte(1, v); }
  bool DrawColors() const { return GetPVBoolean(2); }
  void SetDrawColors(bool v) { SetPVBoolean(2, v); }
  uint8_t SignPenWidth() const { return GetPVByte(3); }
  void SetSignPenWidth(uint8_t v) { SetPVByte(3, v); }
  bool DrawCasingWall() const { return GetPVBoolean(4); }
  void SetDrawCasingWall(bool v) { SetPVBoolean(4, v); }
  bool DrawBorehole() const { return GetPVBoolean(5); }
  void SetDrawBorehole(bool v) { SetPVBoolean(5, v); }
  bool DrawSpecialCasing() const { return GetPVBoolean(6); }
  void SetDrawSpecialCasing(bool v) { SetPVBoolean(6, v); }
  int32_t WallColor() const { return GetPVInt32(7); }
  void SetWallColor(int32_t v) { SetPVInt32(7, v); }
  TSClass_WellGraphicLines* Lines() const { return GetChild<TSClass_WellGraphicLines>(8); }

  bool HideBorehole() const { return !DrawBorehole(); }
  bool HideSpecialCasing() const { return !DrawSpecialCasing(); }
};

// 1 TextTRC, 2 DrawDepth (true), 3 AbsoluteDepth, 4 DrawData (true),
// 5 UseObjectAngle.
class TSClass_WellTextOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_WellTextOptions, TS_Stavix)
 public:
  void InitProperties() override;

  uint8_t TextTRC() const { return GetPVByte(1); }
  void SetTextTRC(uint8_t v) { SetPVByte(1, v); }
  bool DrawDepth() const { return GetPVBoolean(2); }
  void SetDrawDepth(bool v) { SetPVBoolean(2, v); }
  bool AbsoluteDepth() const { return GetPVBoolean(3); }
  void SetAbsoluteDepth(bool v) { SetPVBoolean(3, v); }
  bool DrawData() const { return GetPVBoolean(4); }
  void SetDrawData(bool v) { SetPVBoolean(4, v); }
  bool UseObjectAngle() const { return GetPVBoolean(5); }
  void SetUseObjectAngle(bool v) { SetPVBoolean(5, v); }
};

// One text kind: 1 DrawText (true), 2 TextType, 3 TextMacro, 4 TickAlign.
class TSClass_WellTableText : public TS_Stavix {
  STAVIX_CLASS(TSClass_WellTableText, TS_Stavix)
 public:
  void InitProperties() override;
  // By the identifier under which it hangs: borehole, backfill, well
  // design, special features, else filter information.
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 34; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  bool DrawText() const { return GetPVBoolean(1); }
  void SetDrawText(bool v) { SetPVBoolean(1, v); }
  TWellTextMacroType TextType() const { return TWellTextMacroType(GetPVByte(2)); }
  void SetTextType(TWellTextMacroType v) { SetPVByte(2, uint8_t(v)); }
  String TextMacro() const { return GetPVString(3); }
  void SetTextMacro(const String& v) { SetPVString(3, v); }
  uint8_t TickAlign() const { return GetPVByte(4); }
  void SetTickAlign(uint8_t v) { SetPVByte(4, v); }

  // The well table kind of the identifier it hangs under: 3..7 give 4..8,
  // anything else 0.
  int TabType() const;
  bool UseText() const { return DrawText() && !TextMacro().empty(); }
  // The enclosing layout element (nullptr outside one).
  TS_Stavix* GetFrameInfoHandler() const override;
};

// 1 WellTextOptions, 2 Schriftart, 3 TextBorehole, 4 TextBackfill,
// 5 TextWellDesign, 6 TextSpecial, 7 TextFilter, 8 TextTicks.
class TSClass_WellText : public TS_Stavix {
  STAVIX_CLASS(TSClass_WellText, TS_Stavix)
 public:
  void InitProperties() override;
  // Base defaults, then the font's Cyrillic check of the five macros.
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 21; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_WellTextOptions* WellTextOptions() const { return GetChild<TSClass_WellTextOptions>(1); }
  TSClass_Font* Schriftart() const;
  TSClass_WellTableText* TextBorehole() const { return GetChild<TSClass_WellTableText>(3); }
  TSClass_WellTableText* TextBackfill() const { return GetChild<TSClass_WellTableText>(4); }
  TSClass_WellTableText* TextWellDesign() const { return GetChild<TSClass_WellTableText>(5); }
  TSClass_WellTableText* TextSpecial() const { return GetChild<TSClass_WellTableText>(6); }
  TSClass_WellTableText* TextFilter() const { return GetChild<TSClass_WellTableText>(7); }
  TSClass_Line* TextTicks() const;
  // Text kind k (0 borehole .. 4 filter), nullptr outside.
  TSClass_WellTableText* TableText(int k) const;

  // DrawData is on and at least one text kind has DrawText on.
  bool DataTextOn() const;
  // The text settings as the location object takes them.
  TWellTextSettings TextSettings() const;
};

// 1 DrawPiezometer (true), 2 PiezometerOffset.
class TSClass_Piezometer : public TS_Stavix {
  STAVIX_CLASS(TSClass_Piezometer, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(1359); }
  // "Piezometer number" and the identifier minus 1.
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 81; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  bool DrawPiezometer() const { return GetPVBoolean(1); }
  void SetDrawPiezometer(bool v) { SetPVBoolean(1, v); }
  int16_t PiezometerOffset() const { return GetPVInt16(2); }
  void SetPiezometerOffset(int16_t v) { SetPVInt16(2, v); }
};

// 1 AutoOffsets (true), 2..10 Piezometer1..Piezometer9.
class TSClass_Piezometers : public TS_Stavix {
  STAVIX_CLASS(TSClass_Piezometers, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 82; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  bool AutoOffsets() const { return GetPVBoolean(1); }
  void SetAutoOffsets(bool v) { SetPVBoolean(1, v); }
  // The settings of pipe sequences 1 to 9 (children 2 to 10).
  TSClass_Piezometer* Piezometer1() const { return GetChild<TSClass_Piezometer>(2); }
  TSClass_Piezometer* Piezometer2() const { return GetChild<TSClass_Piezometer>(3); }
  TSClass_Piezometer* Piezometer3() const { return GetChild<TSClass_Piezometer>(4); }
  TSClass_Piezometer* Piezometer4() const { return GetChild<TSClass_Piezometer>(5); }
  TSClass_Piezometer* Piezometer5() const { return GetChild<TSClass_Piezometer>(6); }
  TSClass_Piezometer* Piezometer6() const { return GetChild<TSClass_Piezometer>(7); }
  TSClass_Piezometer* Piezometer7() const { return GetChild<TSClass_Piezometer>(8); }
  TSClass_Piezometer* Piezometer8() const { return GetChild<TSClass_Piezometer>(9); }
  TSClass_Piezometer* Piezometer9() const { return GetChild<TSClass_Piezometer>(10); }
  // Pipe sequence n: Piezometer1..8 for 1..8, Piezometer9 for every other n.
  TSClass_Piezometer* Piezometer(int n) const;
  // Flag k-1: pipe sequence k is not drawn.
  TSV_ASBHideRT InitHideRT() const;
};

// 2 WellHorScale, 3 WellSourceOptions, 4 WellGraphicOptions, 5 WellText,
// 6 Piezometers.
class TSClass_Well : public TS_Stavix {
  STAVIX_CLASS(TSClass_Well, TS_Stavix)
 public:
  void InitProperties() override;
  // 1330, and the help contexts of the parts.
  void InitHelpClassID() override;
  // The editor's nodes: in a layout first the scale settings of the
  // enclosing element, then the five children in identifier order.
  std::vector<TS_Stavix*> TreeViewUI_ChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_WellHorScale* WellHorScale() const { return GetChild<TSClass_WellHorScale>(2); }
  TSClass_WellSourceOptions* WellSourceOptions() const { return GetChild<TSClass_WellSourceOptions>(3); }
  TSClass_WellGraphicOptions* WellGraphicOptions() const { return GetChild<TSClass_WellGraphicOptions>(4); }
  TSClass_WellText* WellText() const { return GetChild<TSClass_WellText>(5); }
  TSClass_Piezometers* Piezometers() const { return GetChild<TSClass_Piezometers>(6); }

  // With a WellTRC other than 0 the sign and symbol tables of that table
  // set are loaded; a failure is ignored.
  void LoadSgnSymTabs() const;
};

// Registers the well settings classes (once).
void AddWellSettingsClasses();

}  // namespace stavix
