#pragma once
// The ellipse and circle elements: filled and outlined shapes placed by their
// centre (XPos, YPos of the placement block). The ellipse's size is XWide by
// YWide, the circle's radius is XWide (YWide unused).
#include <cstdint>

#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_SignOutLine.h"

namespace stavix {

// Tries before an elliptic region for a vector destination is given up: the
// shade factor grows by one per try.
inline constexpr int32_t kEllipticRegionMaxTries = 64;
// The largest width or height, in region units, of an elliptic region.
inline constexpr int32_t kEllipticRegionMaxSize = 32767;

// The polygon of an ellipse inscribed in the box (l, t)–(r, b); empty when
// the box is larger than kEllipticRegionMaxSize in either direction.
TGraphicRegion EllipticRegion(int32_t l, int32_t t, int32_t r, int32_t b);

// Child 1 the placement block, child 2 the fill sign and outline.
class TSClass_DrawEllipse : public TSClass_GraphicElementar {
  STAVIX_CLASS(TSClass_DrawEllipse, TSClass_GraphicElementar)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 18; }
  String GetObjName() const override;
  // The editor opens on the fill sign's definition.
  TS_Stavix* TreeViewUI_DefaultClass() const override;

  TSClass_SignOutLine* SignOutLine() const { return GetChild<TSClass_SignOutLine>(2); }
  IElementSignOutline* GetSignOutLine() const override { return SignOutLine(); }
  TSClass_Line* GetOutLine() const override;

  // ExtR: the box around the centre with the half sizes XWide div 2, YWide div 2.
  void SetExtention() override;
  void SetPosPoint(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) override;
  void CheckByXByY(uint8_t ActCorner, bool DrawNewPoly, bool ShiftPressed, int32_t World2, int32_t& ByX,
                   int32_t& ByY) override;
  void CornerMove(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed, int32_t ByX, int32_t ByY,
                  int32_t World2) override;
  void ScaleToNewGroupSize(const TRect& ANewRect) override;
  void DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World, uint8_t ActCorner,
                int32_t ByX, int32_t ByY) override;
  void DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) override;
  TGraphicRegion GetObjectContureRegion(TSL_DestType OutDest, const TWO_System& World,
                                        int32_t& ShadeFactor) override;
  void DrawObjectContureToDevice(gfx::DeviceContext& DrawDC, const TWO_System& World,
                                 TSL_DrawFillOptions Options) override;
  void DrawObjectContureToIO(IGrfExpGroup* ParentClass, TSL_DrawFillOptions Options) override;
};

// Child 1 the placement block, child 2 the fill sign and outline.
class TSClass_DrawCircle : public TSClass_GraphicElementar {
  STAVIX_CLASS(TSClass_DrawCircle, TSClass_GraphicElementar)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 16; }
  String GetObjName() const override;
  // The editor opens on the fill sign's definition.
  TS_Stavix* TreeViewUI_DefaultClass() const override;

  TSClass_SignOutLine* SignOutLine() const { return GetChild<TSClass_SignOutLine>(2); }
  IElementSignOutline* GetSignOutLine() const override { return SignOutLine(); }
  TSClass_Line* GetOutLine() const override;

  // The radius is the placement block's XWide, its minimum MinXWide (-1: none),
  // its real-world value RXWide.
  int32_t Radius() const;
  void SetRadius(int32_t v);
  int32_t MinRadius() const;
  void SetMinRadius(int32_t v);
  double RRadius() const;
  void SetRRadius(double v);

  void GetMinXY(int32_t& AMinX, int32_t& AMinY) const override;
  void CalcWorldCoord() override;
  void SetExtention() override;
  void SetPosPoint(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) override;
  // On return ByX, ByY are the move offsets (corner 0) or both the new radius.
  void CheckByXByY(uint8_t ActCorner, bool DrawNewPoly, bool ShiftPressed, int32_t World2, int32_t& ByX,
                   int32_t& ByY) override;
  void CornerMove(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed, int32_t ByX, int32_t ByY,
                  int32_t World2) override;
  void ScaleToNewGroupSize(const TRect& ANewRect) override;
  void DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World, uint8_t ActCorner,
                int32_t ByX, int32_t ByY) override;
  void DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) override;
  TGraphicRegion GetObjectContureRegion(TSL_DestType OutDest, const TWO_System& World,
                                        int32_t& ShadeFactor) override;
  void DrawObjectContureToDevice(gfx::DeviceContext& DrawDC, const TWO_System& World,
                                 TSL_DrawFillOptions Options) override;
  void DrawObjectContureToIO(IGrfExpGroup* ParentClass, TSL_DrawFillOptions Options) override;
};

// Registers the ellipse and circle elements with the classes they hold.
void AddDrawEllipseClasses();

}  // namespace stavix
