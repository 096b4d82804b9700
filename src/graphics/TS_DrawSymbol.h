#pragma once
// The symbol element: one graphic symbol placed by its centre (XPos, YPos)
// with the size XWide by YWide; moved and resized like an ellipse.
#include <cstdint>

#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicSymbol.h"

namespace stavix {

// Child 1 the placement block, child 2 the graphic symbol.
class TSClass_DrawSymbol : public TSClass_GraphicElementar {
  STAVIX_CLASS(TSClass_DrawSymbol, TSClass_GraphicElementar)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 19; }
  String GetObjName() const override;

  TSClass_GraphicSymbol* Symbol() const { return GetChild<TSClass_GraphicSymbol>(2); }
  IElementSignOutline* GetSignOutLine() const override;
  TSClass_Line* GetOutLine() const override;
  IElementSymbol* GetSymbol() const override { return Symbol(); }
  // The symbol definition is the node opened first.
  TS_Stavix* TreeViewUI_DefaultClass() const override;

  // The element's export block (into an export group), then the symbol in
  // the rectangle around the centre.
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  void DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World, uint8_t ActCorner,
                int32_t ByX, int32_t ByY) override;
  void DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) override;
  // The rectangle of the size around the centre.
  void SetExtention() override;
  void CheckByXByY(uint8_t ActCorner, bool DrawNewPoly, bool ShiftPressed, int32_t World2, int32_t& ByX,
                   int32_t& ByY) override;
  void CornerMove(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed, int32_t ByX, int32_t ByY,
                  int32_t World2) override;
  void ScaleToNewGroupSize(const TRect& ANewRect) override;
  void SetPosPoint(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) override;
  bool GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) override;
  // Snaps to the centre of the extent.
  bool SnapPoint(const IGraphicElementPage* ThePage, TPoint MousePnt, TPoint& SPoint) override;
};

// Registers the symbol element with the graphic symbol.
void AddDrawSymbolClasses();

}  // namespace stavix
