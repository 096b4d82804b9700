#pragma once
// The rectangle element: a rectangle with a fill sign and an outline. Other
// elements (report headers and cells, log columns, chart and text frames)
// borrow a temporary rectangle to draw a filled and outlined rectangle or a
// plain background through SimpleRectangleOut and SimpleBackGroundOut.
#include <cstdint>

#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_SignOutLine.h"

namespace stavix {

class TSClass_GraphicSign;

// Child 1 the placement block, child 2 the fill sign and outline.
class TSClass_DrawRectangle : public TSClass_GraphicElementar {
  STAVIX_CLASS(TSClass_DrawRectangle, TSClass_GraphicElementar)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 15; }
  String GetObjName() const override;
  // The editor opens on the fill sign's definition.
  TS_Stavix* TreeViewUI_DefaultClass() const override;

  TSClass_SignOutLine* SignOutLine() const { return GetChild<TSClass_SignOutLine>(2); }
  IElementSignOutline* GetSignOutLine() const override { return SignOutLine(); }
  TSClass_Line* GetOutLine() const override;

  // The contour in world units with the pen and brush the caller selected;
  // rounded corners of min(width, height) div 4 when Rounded.
  void DrawObjectContureToDevice(gfx::DeviceContext& DrawDC, const TWO_System& World,
                                 TSL_DrawFillOptions Options) override;
  // Export: the outline as a rectangle (never rounded), the fill as a rectangle hatch.
  void DrawObjectContureToIO(IGrfExpGroup* ParentClass, TSL_DrawFillOptions Options) override;
  void DrawObjectHatchToIO(IGrfExpGroup* ParentClass) override;

  // Draws the rectangle ARect (page units) on behalf of AParentStavix: fill
  // and outline of ASignOutLine when given (else the rectangle's own), on
  // the device or, with ParentClass, into that export group.
  void SimpleRectangleOut(TS_Stavix* AParentStavix, uint8_t Layer, gfx::DeviceContext* DrawDC,
                          IGrfExpGroup* ParentClass, const TWO_System& World, const TSClass_SignOutLine* ASignOutLine,
                          TSL_DrawOptions& DrawOpt, const TRect& ARect, const TSL_RenderSettings& Render = {});
  // The same as a plain background: the fill sign of ABackGround when given, no outline.
  void SimpleBackGroundOut(TS_Stavix* AParentStavix, uint8_t Layer, gfx::DeviceContext* DrawDC,
                           IGrfExpGroup* ParentClass, const TWO_System& World, const TSClass_GraphicSign* ABackGround,
                           TSL_DrawOptions& DrawOpt, const TRect& ARect, const TSL_RenderSettings& Render = {});

  // Run-time: drawn with rounded corners on devices (the log tables' rounded type sets it).
  bool Rounded = false;

 private:
  void PlaceOnBehalfOf(TS_Stavix* AParentStavix, uint8_t Layer, const TRect& ARect);
};

// Registers the rectangle element with the classes it holds.
void AddDrawRectangleClasses();

}  // namespace stavix
