/*
 * Draws a fixed picture on whatever device context the caller passes. One pen selection lasts for
 * the whole page, while each brush selection ends with its own block, so no two of these brush
 * selections overlap.
 */
#include "GfxTestPage.h"

namespace stavix::gfx {

void DrawTestPage(DeviceContext& dc) {
  PenSelection pen(dc, CreatePen(PenStyle::Solid, 0, clBlack));
  {
    BrushSelection red(dc, CreateSolidBrush(clRed));
    dc.Rectangle(kTestPageRectangle);
  }
  {
    BrushSelection blue(dc, CreateSolidBrush(clBlue));
    dc.Ellipse(140, 20, 240, 80);
  }
  {
    BrushSelection green(dc, CreateSolidBrush(clLime));
    Dreieck(dc, 60, 150, 20, 30, 1, true);
    Dreieck(dc, 150, 130, 20, 30, 2, true);
    Dreieck(dc, 220, 120, 20, 30, 3, false);
    Dreieck(dc, 270, 130, 20, 30, 4, false);
  }
  RectangleEdges(dc, 20, 200, 120, 280, 8);
  {
    BrushSelection black(dc, CreateSolidBrush(clBlack));
    DrawSelectionPoints(dc, TRect{160, 200, 260, 280}, 3, src_TopLeft | src_TopRight | src_BottomLeft | src_BottomRight);
  }
}

}  // namespace stavix::gfx
