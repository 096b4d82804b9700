#pragma once
// The line element: one straight line between two points, with its editing
// behaviour (dragging either end point, keeping it horizontal, vertical or
// diagonal with Shift, keeping it inside its group), and the outline holder
// that carries its line style.
//
// A line is stored as its start point (XPos, YPos) and the signed vector
// (XWide, YWide) to its end point, always in the normal form YWide > 0, or
// YWide = 0 and XWide >= 0: start and end are exchanged after every change
// of the rectangle.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_Line.h"

namespace stavix {

class TSClass_GraphicElementAttributes;

// A persistent holder of one line style: child 1 the line.
class TSClass_OutLine : public TS_Stavix {
  STAVIX_CLASS(TSClass_OutLine, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  uint16_t GetClassChangeMsg() const override { return 201; }

  TSClass_Line* Line() const { return GetChild<TSClass_Line>(1); }
};

// Child 1 the placement block (the line), child 2 the line style, child 3
// the object-type attributes (not stored while empty).
class TSClass_DrawLine : public TSClass_GraphicElementar {
  STAVIX_CLASS(TSClass_DrawLine, TSClass_GraphicElementar)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void SetDefaults() override;
  void BeforeTSStore() override;
  void AfterTSStore() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 12; }
  String GetObjName() const override;
  // The editor opens on the line style.
  TS_Stavix* TreeViewUI_DefaultClass() const override;

  TSClass_OutLine* LineOutLine() const { return GetChild<TSClass_OutLine>(2); }
  TSClass_Line* GetOutLine() const override;
  TSClass_GraphicElementAttributes* GetAttributes() const override;
  int32_t ATTRIBUTES_GetType() const override { return 2; }

  // Start and end point in page units.
  TPoint StartPoint() const;
  TPoint EndPoint() const;

  // The line with its style, on the device or into the export group; no fill.
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  // The bounding box, widened across a vertical or horizontal line by the
  // minimum element size.
  void SetExtention() override;
  // Exchanges start and end point when the line is not in its normal form.
  void RotateWell();
  void CalcWorldCoord() override;
  bool CheckSelectableOnPoint(TPoint MousePos, int32_t SelWide) override;
  void SelectionOutline(gfx::DeviceContext& DrawDC, const TWO_System& World, int32_t SelRWide, TPoint PositionPoint,
                        const std::vector<TPoint>& AnchorPoints) override;
  void DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World, uint8_t ActCorner,
                int32_t ByX, int32_t ByY) override;
  void DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) override;
  void SetPosPoint(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) override;
  bool SnapPoint(const IGraphicElementPage* ThePage, TPoint MousePnt, TPoint& SPoint) override;
  // Corner 1 is the start point, corner 4 the end point, corner 0 the whole line.
  void ShiftKorr(uint8_t ActCorner, bool DrawNewPoly, int32_t& ByX, int32_t& ByY) override;
  void CheckByXByY(uint8_t ActCorner, bool DrawNewPoly, bool ShiftPressed, int32_t World2, int32_t& ByX,
                   int32_t& ByY) override;
  void CornerMove(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed, int32_t ByX, int32_t ByY,
                  int32_t World2) override;
  void ScaleToNewGroupSize(const TRect& ANewRect) override;

  // Run-time: the minimum element size of the world the line is edited in
  // (the last one an edit passed; 2 until then).
  int32_t MinElementSize = 2;

 protected:
  void DoSetElementRectangle(const TElementRectangle& value) override;

 private:
  // The attributes taken out while the line is stored.
  StavixPtr<TS_Stavix> FStoredAttributes;
};

// Registers the line element and the outline holder.
void AddDrawLineClasses();

// The child of that ident taken out of its owner, which no longer frees it
// (nullptr when there is none).
StavixPtr<TS_Stavix> DetachChildByIdent(TS_Stavix& owner, uint8_t ident);

}  // namespace stavix
