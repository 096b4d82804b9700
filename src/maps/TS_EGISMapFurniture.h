#pragma once
// The furniture of a map shown in a layout: the north arrow (and the point
// the map turns about), the legend position, and the scale bar with its
// divisions, alignment, bar colours and label font. The settings draw
// nothing themselves; EGIS_AddMapFurniture adds the scale bar and north arrow
// as run-time elements over the map.
#include <cstdint>

#include "core/TS_OBJ.h"
#include "core/Ext_math.h"
#include "maps/TS_EGISMapLayout.h"

namespace stavix {

class TSClass_Font;
class TSClass_SignOutLine;
class TSClass_GraphicObjects;
class TSClass_ScaleBarParams;
class TSClass_ScaleBar;
class TSClass_ScaleBarText;

enum class TRotationPointType : uint8_t { rpt_CurrentViewCenter = 0, rpt_UserPoint = 1 };
enum class TAlignment : uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// ----------------------------------------------------------------------------- north arrow

// Properties: 1 DrawNorthArrow, 2 X1 (50), 3 Y1 (50), 4 Width (70),
// 5 Height (70), 6 Angle, 7 RotationType, 8 UserRotationPointX,
// 9 UserRotationPointY.
class TSClass_EGIS_MapNorthArrow : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_MapNorthArrow, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 494; }

  bool DrawNorthArrow() const { return GetPVBoolean(1); }
  void SetDrawNorthArrow(bool v) { SetPVBoolean(1, v); }
  int16_t X1() const { return GetPVInt16(2); }
  void SetX1(int16_t v) { SetPVInt16(2, v); }
  int16_t Y1() const { return GetPVInt16(3); }
  void SetY1(int16_t v) { SetPVInt16(3, v); }
  int16_t Width() const { return GetPVInt16(4); }
  void SetWidth(int16_t v) { SetPVInt16(4, v); }
  int16_t Height() const { return GetPVInt16(5); }
  void SetHeight(int16_t v) { SetPVInt16(5, v); }
  int32_t Angle() const { return GetPVInt32(6); }
  void SetAngle(int32_t v) { SetPVInt32(6, v); }
  // A stored value outside the enumeration reads as the view centre.
  TRotationPointType RotationType() const;
  void SetRotationType(TRotationPointType v) { SetPVByte(7, uint8_t(v)); }
  double UserRotationPointX() const { return GetPVReal(8); }
  void SetUserRotationPointX(double v) { SetPVReal(8, v); }
  double UserRotationPointY() const { return GetPVReal(9); }
  void SetUserRotationPointY(double v) { SetPVReal(9, v); }

  // The point the map turns about: the centre of the full extent, or the
  // user point.
  void GetRotationPoint(const TEGISExtent& fullExtent, double& x, double& y) const;
};

// ----------------------------------------------------------------------------- legend

// Properties: 1 DrawLegend, 2 XOffset (-500), 3 YOffset.
class TSClass_EGIS_MapLegend : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_MapLegend, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 186; }

  bool DrawLegend() const { return GetPVBoolean(1); }
  void SetDrawLegend(bool v) { SetPVBoolean(1, v); }
  int16_t XOffset() const { return GetPVInt16(2); }
  void SetXOffset(int16_t v) { SetPVInt16(2, v); }
  int16_t YOffset() const { return GetPVInt16(3); }
  void SetYOffset(int16_t v) { SetPVInt16(3, v); }
};

// ----------------------------------------------------------------------------- scale bar

// Properties: 1 DrawScaleBar, 2 X1, 3 Y1, 4 ScaleBarHeight (20),
// 5 ScaleBarParams, 6 ScaleBarWidthPercent (20).
class TSClass_EGIS_MapScaleBar : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_MapScaleBar, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 6; }

  bool DrawScaleBar() const { return GetPVBoolean(1); }
  void SetDrawScaleBar(bool v) { SetPVBoolean(1, v); }
  int16_t X1() const { return GetPVInt16(2); }
  void SetX1(int16_t v) { SetPVInt16(2, v); }
  int16_t Y1() const { return GetPVInt16(3); }
  void SetY1(int16_t v) { SetPVInt16(3, v); }
  int16_t ScaleBarHeight() const { return GetPVInt16(4); }
  void SetScaleBarHeight(int16_t v) { SetPVInt16(4, v); }
  TSClass_ScaleBarParams* ScaleBarParams() const;
  int16_t ScaleBarWidthPercent() const { return GetPVInt16(6); }
  void SetScaleBarWidthPercent(int16_t v) { SetPVInt16(6, v); }

  // The children shown in the tree: the scale bar, text, first and second bar.
  std::vector<TS_Stavix*> TreeViewChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
};

// Children: 1 ScaleBar, 2 ScaleBarText, 3 FirstBar, 4 SecondBar.
class TSClass_ScaleBarParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_ScaleBarParams, TS_Stavix)
 public:
  void InitProperties() override;
  // New bars are black and white with black outlines; loaded ones keep theirs.
  void SetDefaults() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_ScaleBar* ScaleBar() const;
  TSClass_ScaleBarText* ScaleBarText() const;
  TSClass_SignOutLine* FirstBar() const;
  TSClass_SignOutLine* SecondBar() const;

  // The bars were created new by the declaration (not read).
  bool InitFirstBar = false;
  bool InitSecondBar = false;
};

// Properties: 1 Dividers (4), 2 MapUnits ("m"), 3 Alignment.
class TSClass_ScaleBar : public TS_Stavix {
  STAVIX_CLASS(TSClass_ScaleBar, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 55; }

  uint8_t Dividers() const { return GetPVByte(1); }
  void SetDividers(uint8_t v) { SetPVByte(1, v); }
  String MapUnits() const { return GetPVString(2); }
  void SetMapUnits(const String& v) { SetPVString(2, v); }
  // A stored value outside the enumeration reads as left-justified.
  TAlignment Alignment() const;
  void SetAlignment(TAlignment v) { SetPVByte(3, uint8_t(v)); }
};

// Child 1 Font.
class TSClass_ScaleBarText : public TS_Stavix {
  STAVIX_CLASS(TSClass_ScaleBarText, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 21; }
  uint16_t GetClassChangeMsg() const override { return 202; }
  TSClass_Font* Font() const;
};

// ----------------------------------------------------------------------------- drawing

// Where the furniture goes: the picture element and the map on the page
// (page units), the shown map extent and the unit name of the map's
// coordinate system.
struct TEGISFurniturePlacement {
  TRect Element;
  TRect Map;
  TEGISExtent Shown;
  String UnitName;
};

// Appends the scale bar and the north arrow of the layout (each when it is
// switched on) to the collection on the layer. A map without width, extent
// or bar length gets no scale bar.
void EGIS_AddMapFurniture(TSClass_GraphicObjects& objects, uint8_t layer, const TSClass_EGIS_MapLayout& layout,
                          const TEGISFurniturePlacement& placement);

// The legend's top-left corner for a map whose top-left corner is given.
TPoint EGIS_LegendPosition(const TSClass_EGIS_MapLegend& legend, const TPoint& mapTopLeft);

void AddEGISMapFurnitureClasses();

}  // namespace stavix
