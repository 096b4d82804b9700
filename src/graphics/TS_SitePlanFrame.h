#pragma once
// The settings of a site plan's or map's frame (borders, coordinate grid,
// grid labels, offset) and of the symbol of a site-plan object (symbol,
// colour and size, each fixed or read from a data field, and the pen).
// They hold data only; the element collection draws the frame and the site
// plan reads the symbols.
#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_Line;

// Properties: 1-4 DrawLeftBorder, DrawRightBorder, DrawTopBorder,
// DrawBottomBorder (true), 5 BorderLine.
class TSClass_SitePlanBorders : public TS_Stavix {
  STAVIX_CLASS(TSClass_SitePlanBorders, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 15; }

  bool DrawLeftBorder() const { return GetPVBoolean(1); }
  void SetDrawLeftBorder(bool v) { SetPVBoolean(1, v); }
  bool DrawRightBorder() const { return GetPVBoolean(2); }
  void SetDrawRightBorder(bool v) { SetPVBoolean(2, v); }
  bool DrawTopBorder() const { return GetPVBoolean(3); }
  void SetDrawTopBorder(bool v) { SetPVBoolean(3, v); }
  bool DrawBottomBorder() const { return GetPVBoolean(4); }
  void SetDrawBottomBorder(bool v) { SetPVBoolean(4, v); }
  TSClass_Line* BorderLine() const;
};

// Properties: 1 DrawHorizontalGrid, 2 DrawVerticalGrid (true), 3 GridStep
// (1000 map units), 4 GridLine, 5 UseStepCount, 6 StepCount (5).
class TSClass_SitePlanGrid : public TS_Stavix {
  STAVIX_CLASS(TSClass_SitePlanGrid, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 10; }

  bool DrawHorizontalGrid() const { return GetPVBoolean(1); }
  void SetDrawHorizontalGrid(bool v) { SetPVBoolean(1, v); }
  bool DrawVerticalGrid() const { return GetPVBoolean(2); }
  void SetDrawVerticalGrid(bool v) { SetPVBoolean(2, v); }
  double GridStep() const { return GetPVReal(3); }
  void SetGridStep(double v) { SetPVReal(3, v); }
  TSClass_Line* GridLine() const;
  bool UseStepCount() const { return GetPVBoolean(5); }
  void SetUseStepCount(bool v) { SetPVBoolean(5, v); }
  int16_t StepCount() const { return GetPVInt16(6); }
  void SetStepCount(int16_t v) { SetPVInt16(6, v); }
};

// Properties 1-6 are the former label settings; 7-14 the labels per side,
// whose new values follow the former ones (top and bottom the vertical,
// left and right the horizontal settings). 4 is the label font.
class TSClass_SitePlanGridText : public TS_Stavix {
  STAVIX_CLASS(TSClass_SitePlanGridText, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 21; }

  bool DrawHorizontalGridText_Deprecated() const { return GetPVBoolean(1); }
  bool DrawVerticalGridText_Deprecated() const { return GetPVBoolean(2); }
  uint8_t TextDecimals() const { return GetPVByte(3); }
  void SetTextDecimals(uint8_t v) { SetPVByte(3, v); }
  // The label font (the font class of the text elements; kept as stored
  // while that class is not registered).
  TS_Stavix* Font() const { return GetChild(4); }
  bool RotateHorizontalGridText_Deprecated() const { return GetPVBoolean(5); }
  bool RotateVerticalGridText_Deprecated() const { return GetPVBoolean(6); }
  bool TopGridText() const { return GetPVBoolean(7); }
  void SetTopGridText(bool v) { SetPVBoolean(7, v); }
  bool TopGridTextRotate() const { return GetPVBoolean(8); }
  void SetTopGridTextRotate(bool v) { SetPVBoolean(8, v); }
  bool BottomGridText() const { return GetPVBoolean(9); }
  void SetBottomGridText(bool v) { SetPVBoolean(9, v); }
  bool BottomGridTextRotate() const { return GetPVBoolean(10); }
  void SetBottomGridTextRotate(bool v) { SetPVBoolean(10, v); }
  bool LeftGridText() const { return GetPVBoolean(11); }
  void SetLeftGridText(bool v) { SetPVBoolean(11, v); }
  bool LeftGridTextRotate() const { return GetPVBoolean(12); }
  void SetLeftGridTextRotate(bool v) { SetPVBoolean(12, v); }
  bool RightGridText() const { return GetPVBoolean(13); }
  void SetRightGridText(bool v) { SetPVBoolean(13, v); }
  bool RightGridTextRotate() const { return GetPVBoolean(14); }
  void SetRightGridTextRotate(bool v) { SetPVBoolean(14, v); }
};

// Children 1 Borders, 2 Grid, 3 GridText; 4 OffsetX, 5 OffsetY: the page
// units by which the frame lies outside the map area.
class TSClass_SitePlanFrame : public TS_Stavix {
  STAVIX_CLASS(TSClass_SitePlanFrame, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 94; }

  TSClass_SitePlanBorders* Borders() const { return GetChild<TSClass_SitePlanBorders>(1); }
  TSClass_SitePlanGrid* Grid() const { return GetChild<TSClass_SitePlanGrid>(2); }
  TSClass_SitePlanGridText* GridText() const { return GetChild<TSClass_SitePlanGridText>(3); }
  int16_t OffsetX() const { return GetPVInt16(4); }
  void SetOffsetX(int16_t v) { SetPVInt16(4, v); }
  int16_t OffsetY() const { return GetPVInt16(5); }
  void SetOffsetY(int16_t v) { SetPVInt16(5, v); }
};

// ----------------------------------------------------------------------------- site-plan symbol

// Properties: 1 SymbTab ("STAVDEF"), 2 Index (17), 3 ReadFromData,
// 4 DataSource, 5 SymbolAngle.
class TSClass_SitePlanSymbolType : public TS_Stavix {
  STAVIX_CLASS(TSClass_SitePlanSymbolType, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 32; }

  String SymbTab() const { return GetPVString(1); }
  void SetSymbTab(const String& v) { SetPVString(1, v); }
  int16_t Index() const { return GetPVInt16(2); }
  void SetIndex(int16_t v) { SetPVInt16(2, v); }
  bool ReadFromData() const { return GetPVBoolean(3); }
  void SetReadFromData(bool v) { SetPVBoolean(3, v); }
  String DataSource() const { return GetPVString(4); }
  void SetDataSource(const String& v) { SetPVString(4, v); }
  int16_t SymbolAngle() const { return GetPVInt16(5); }
  void SetSymbolAngle(int16_t v) { SetPVInt16(5, v); }
  // ReadFromData with a data field named.
  bool MustReadFromData() const { return ReadFromData() && !DataSource().empty(); }
};

// Properties: 1 Color (0), 2 ReadFromData, 3 DataSource, 4 Transparent (true).
class TSClass_SitePlanColorType : public TS_Stavix {
  STAVIX_CLASS(TSClass_SitePlanColorType, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 68; }

  int32_t Color() const { return GetPVInt32(1); }
  void SetColor(int32_t v) { SetPVInt32(1, v); }
  bool ReadFromData() const { return GetPVBoolean(2); }
  void SetReadFromData(bool v) { SetPVBoolean(2, v); }
  String DataSource() const { return GetPVString(3); }
  void SetDataSource(const String& v) { SetPVString(3, v); }
  bool Transparent() const { return GetPVBoolean(4); }
  void SetTransparent(bool v) { SetPVBoolean(4, v); }
  bool MustReadFromData() const { return ReadFromData() && !DataSource().empty(); }
};

// Properties: 1 SizeX, 2 SizeY (20 each), 3 ReadFromData, 4 DataSource.
class TSClass_SitePlanSizeType : public TS_Stavix {
  STAVIX_CLASS(TSClass_SitePlanSizeType, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 24; }

  int16_t SizeX() const { return GetPVInt16(1); }
  void SetSizeX(int16_t v) { SetPVInt16(1, v); }
  int16_t SizeY() const { return GetPVInt16(2); }
  void SetSizeY(int16_t v) { SetPVInt16(2, v); }
  bool ReadFromData() const { return GetPVBoolean(3); }
  void SetReadFromData(bool v) { SetPVBoolean(3, v); }
  String DataSource() const { return GetPVString(4); }
  void SetDataSource(const String& v) { SetPVString(4, v); }
  bool MustReadFromData() const { return ReadFromData() && !DataSource().empty(); }
};

// Children: 1 the pen; 2 LineColorFromSymbol (true).
class TSClass_SitePlanSymbolParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_SitePlanSymbolParams, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 31; }

  TSClass_Line* Line() const;
  bool LineColorFromSymbol() const { return GetPVBoolean(2); }
  void SetLineColorFromSymbol(bool v) { SetPVBoolean(2, v); }
};

// Children: 1 SymbolType, 2 ColorType, 3 SizeType, 4 SymbolParams.
class TSClass_SitePlanSymbol : public TS_Stavix {
  STAVIX_CLASS(TSClass_SitePlanSymbol, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 19; }

  TSClass_SitePlanSymbolType* SymbolType() const { return GetChild<TSClass_SitePlanSymbolType>(1); }
  TSClass_SitePlanColorType* ColorType() const { return GetChild<TSClass_SitePlanColorType>(2); }
  TSClass_SitePlanSizeType* SizeType() const { return GetChild<TSClass_SitePlanSizeType>(3); }
  TSClass_SitePlanSymbolParams* SymbolParams() const { return GetChild<TSClass_SitePlanSymbolParams>(4); }
};

// Registers the site-plan frame and symbol classes (and the line style they use), once.
void AddSitePlanFrameClasses();

}  // namespace stavix
