#pragma once
// The groundwater column: a narrow depth column beside a borehole log that
// marks each groundwater level of a location with a symbol of the chosen
// standard, a tick leading to the level's true depth, the depth and data
// texts, and the arrows and connecting lines between a level and the level
// it belongs to. It always follows the master of its graphic group.
//
// The element owns two children: 1 the placement block, 2 the settings
// (TSClass_GWater). The levels are run-time data of the request's copy of
// the layout: every picture construction rebuilds them from the location,
// and drawing only reads them.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/TS_OBJ.h"
#include "graphics/TS_GraphicElementar.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {

class TSClass_DrawText;
class TSClass_Font;
class TSClass_Line;
class TSClass_SignOutLine;
class TSClass_StavixObject;

// ----------------------------------------------------------------------------- settings

// Where the levels come from: 1 DataSource (the layer or groundwater table),
// 2 MFrameObjIndex (the object of a multi-object frame, from 1).
class TSClass_GWaterSource : public TS_Stavix {
  STAVIX_CLASS(TSClass_GWaterSource, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 25; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  String DataSource() const { return GetPVString(1); }
  void SetDataSource(const String& v) { SetPVString(1, v); }
  uint16_t MFrameObjIndex() const { return GetPVWord16(2); }
  void SetMFrameObjIndex(uint16_t v) { SetPVWord16(2, v); }
};

// The texts of the levels: 1 DrawDepth, 2 AbsoluteDepth, 3 Decimals,
// 4 DrawData, 5 DrawDataExt, 6 Schriftart, 7 UseObjectAngle.
class TSClass_GWaterTextOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_GWaterTextOptions, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 21; }
  uint16_t GetClassChangeMsg() const override { return 202; }
  // Besides the generic answer a font on the clipboard can be pasted
  // (the target then named "Font").
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  // A pasted font becomes the text font (its simple parameters reset); a
  // pasted object of this class replaces the whole object. Other insert
  // options go to the base.
  void ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) override;

  bool DrawDepth() const { return GetPVBoolean(1); }
  void SetDrawDepth(bool v) { SetPVBoolean(1, v); }
  bool AbsoluteDepth() const { return GetPVBoolean(2); }
  void SetAbsoluteDepth(bool v) { SetPVBoolean(2, v); }
  uint8_t Decimals() const { return GetPVByte(3); }
  void SetDecimals(uint8_t v) { SetPVByte(3, v); }
  bool DrawData() const { return GetPVBoolean(4); }
  void SetDrawData(bool v) { SetPVBoolean(4, v); }
  bool DrawDataExt() const { return GetPVBoolean(5); }
  void SetDrawDataExt(bool v) { SetPVBoolean(5, v); }
  TSClass_Font* Schriftart() const;
  bool UseObjectAngle() const { return GetPVBoolean(7); }
  void SetUseObjectAngle(bool v) { SetPVBoolean(7, v); }
  // Some text is written: the depth, the data or the extra text.
  bool DrawAText() const { return DrawDepth() || DrawData() || DrawDataExt(); }
};

// Symbols, ticks and connections: 1 DrawTicks, 2 AutoXWide, 3 Symbols,
// 4 Ticks, 5 DrawSymbol, 6 DrawToLeft, 7 SymbolColorFromDictionary,
// 8 TickColorFromDictionary, 9 TextColorFromDictionary, 10 Language (the
// symbol set; 0 the location's), 11 ShowInLegend.
class TSClass_GWaterGraphicOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_GWaterGraphicOptions, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 79; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  bool DrawTicks() const { return GetPVBoolean(1); }
  void SetDrawTicks(bool v) { SetPVBoolean(1, v); }
  bool AutoXWide() const { return GetPVBoolean(2); }
  void SetAutoXWide(bool v) { SetPVBoolean(2, v); }
  TSClass_Line* Symbols() const;
  TSClass_Line* Ticks() const;
  bool DrawSymbol() const { return GetPVBoolean(5); }
  void SetDrawSymbol(bool v) { SetPVBoolean(5, v); }
  bool DrawToLeft() const { return GetPVBoolean(6); }
  void SetDrawToLeft(bool v) { SetPVBoolean(6, v); }
  bool SymbolColorFromDictionary() const { return GetPVBoolean(7); }
  void SetSymbolColorFromDictionary(bool v) { SetPVBoolean(7, v); }
  bool TickColorFromDictionary() const { return GetPVBoolean(8); }
  void SetTickColorFromDictionary(bool v) { SetPVBoolean(8, v); }
  bool TextColorFromDictionary() const { return GetPVBoolean(9); }
  void SetTextColorFromDictionary(bool v) { SetPVBoolean(9, v); }
  uint8_t Language() const { return GetPVByte(10); }
  void SetLanguage(uint8_t v) { SetPVByte(10, v); }
  bool ShowInLegend() const { return GetPVBoolean(11); }
  void SetShowInLegend(bool v) { SetPVBoolean(11, v); }
};

// The settings root: 1 GWaterDataSource, 2 TextOptions, 3 GraphicOptions.
class TSClass_GWater : public TS_Stavix {
  STAVIX_CLASS(TSClass_GWater, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_GWaterSource* GWaterDataSource() const { return GetChild<TSClass_GWaterSource>(1); }
  TSClass_GWaterTextOptions* TextOptions() const { return GetChild<TSClass_GWaterTextOptions>(2); }
  TSClass_GWaterGraphicOptions* GraphicOptions() const { return GetChild<TSClass_GWaterGraphicOptions>(3); }
};

// ----------------------------------------------------------------------------- element

// What the column asks of the location object of its frame. The element
// wraps the loaded location object in it; tests hand prepared ones.
class IGWaterLocation {
 public:
  virtual ~IGWaterLocation() = default;
  virtual double Elevation() const = 0;
  // The location's symbol set (its main translation set).
  virtual uint8_t LanguageSet() const = 0;
  // Fills the levels of the resolved data source; false when there are none.
  virtual bool CalculatePictures(const String& DataSourceDesc, TSVO_GWaterPics& Pics) = 0;
};

// The adapter of a loaded location object (nullptr for none).
std::unique_ptr<IGWaterLocation> MakeGWaterLocation(TSClass_StavixObject* Location);

// Positions of one level relative to XPos: symbol, connection and text x.
struct TGWaterColumnX {
  int32_t Symbol = 0, Connection = 0, Text = 0;
};
// The positions of a symbol set (DrawTRC) with or without DrawToLeft.
TGWaterColumnX GWaterColumnX(bool DrawToLeft, uint8_t DrawTRC);
// The symbol size of a symbol set: 30 × 20 for set 2, else 15 × 30.
int32_t GWaterSignWidth(uint8_t DrawTRC);
int32_t GWaterSignHeight(uint8_t DrawTRC);

class TSClass_DrawGWater : public TSClass_GraphicElementar {
  STAVIX_CLASS(TSClass_DrawGWater, TSClass_GraphicElementar)
 public:
  ~TSClass_DrawGWater() override;
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 78; }
  // Nothing can be copied or pasted.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  TS_Stavix* TreeViewUI_DefaultClass() const override;

  TSClass_GWater* GWaterParams() const { return GetChild<TSClass_GWater>(2); }

  // --- element operations ---
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  void DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World, uint8_t ActCorner,
                int32_t ByX, int32_t ByY) override;
  bool GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) override;
  void CalcDraw(gfx::DeviceContext* CalcDC) override;
  bool KeepInSectionBreakOff() const override { return CalcOK; }
  void CheckStyle() override;
  String GetObjName() const override;
  void GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const override;
  TSClass_StavixObject* GetLoadedFrameObject() const override;
  void ClearElementPictures() override;
  void CreateElementPictures() override;
  bool HasPict() const override { return GWPics != nullptr; }
  bool UseAbsoluteTiefenText() const override;
  bool UseAngleTiefenText() const override;
  void LEGEND_AddItems(uint32_t ItemTypes, TS_Stavix* DestinationItems) override;
  void MFrameGetUsedObjects(std::vector<String>& Items) override;

  // The colour of the no-data placeholder; false when none is drawn.
  bool NoDataPlaceholderColor(gfx::TColor& Color) const;
  // The location of the frame as the column reads it (nullptr: none loaded).
  virtual std::unique_ptr<IGWaterLocation> FrameLocation() const;

  // --- run-time fields (never stored) ---
  std::unique_ptr<TSVO_GWaterPics> GWPics;
  uint8_t DrawTRC = 0;
  int32_t ATextHigh = 0;
  double NNHoehe = 0;

 private:
  // The depth text of a level as the text measure counts it.
  String MeasureDepthText(const TSVO_GWaterPic& Pic) const;
  void DrawLevels(gfx::DeviceContext* DC, IGrfExpGroup* Group, const TWO_System& World, TSL_DrawOptions& DrawOpt,
                  const TSL_RenderSettings& Render, double PageBegin, double PageEnd, double ElevationOffset);
};

// Adds the groundwater column and its settings classes to the class registry (once).
void AddGWaterClasses();

}  // namespace stavix
