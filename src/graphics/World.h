#pragma once
// The world coordinate system through which every drawing turns world
// coordinates into device coordinates and back, with the routines for aspect
// fitting, grid steps and the 16-bit coordinate limits of regions and
// metafile records.
//
// A world is a rectangle of real coordinates (a layout page: page units of
// 1/100 cm, origin top left, y down); a device is an integer viewport. By
// convention (WorldX1, WorldY1) is the lower-left world corner placed at the
// viewport's left (WorldVX1) and bottom (WorldVY1) edge, and (WorldX2,
// WorldY2) the upper-right corner at its right (WorldVX2) and top (WorldVY2)
// edge. All conversions to integers round half to even.
//
// A system belongs to one drawing pass: it is created, used and freed by one
// thread. The minimum element size World2 is a value of the system (not of
// the process), so that passes drawing at the same time do not see each
// other's value.
#include <cstdint>
#include <vector>

#include "core/Ext_math.h"

namespace stavix {

namespace gfx {
class DeviceContext;
}

// Where a fitted viewport is placed inside the requested one.
enum class FitType : uint8_t { LeftLower, Center, RightUpper, UnFit };

// The corners of a selection rectangle; a set of them holds bit n for corner n.
enum TSelectionRectangleCorner : uint8_t { src_TopLeft, src_TopRight, src_BottomLeft, src_BottomRight };
using TSelectionRectangleCorners = uint8_t;
constexpr TSelectionRectangleCorners SelectionCorner(TSelectionRectangleCorner c) {
  return TSelectionRectangleCorners(1u << c);
}
constexpr TSelectionRectangleCorners kAllSelectionCorners = 0x0F;

// A point of the 16-bit device range and a list of them.
struct TSGPoint {
  int16_t X = 0;
  int16_t Y = 0;
};
using TSGPolyP = std::vector<TSGPoint>;

// An extent of four reals (device coordinates of a world extent).
struct TGisExtent {
  double XMin = 0;
  double YMin = 0;
  double XMax = 0;
  double YMax = 0;
};

class TWO_System {
 public:
  // A system set up with these arguments (see Setup).
  TWO_System(double X1W, double Y1W, double X2W, double Y2W, int32_t X1V, int32_t Y1V, int32_t X2V, int32_t Y2V,
             bool Fitting, FitType WhatFit);
  // A page system whose world equals its device: world (0, PageFY) is device
  // (0, PageFY), world (PageFX, 0) is device (PageFX, 0); both scales are 1.
  static TWO_System CreatePage(int32_t PageFX, int32_t PageFY);

  // Stores the world and viewport corners and the scales. Degenerate ranges
  // are widened by one unit; with Fitting both axes get the coarser scale and
  // the viewport of the other axis shrinks, placed by WhatFit. Refreshes World2.
  void Setup(double X1W, double Y1W, double X2W, double Y2W, int32_t X1V, int32_t Y1V, int32_t X2V, int32_t Y2V,
             bool Fitting, FitType WhatFit);

  // World to device and back.
  int32_t ConWX(double X) const;
  int32_t ConWY(double Y) const;
  double ConXW(int32_t X) const;
  double ConYW(int32_t Y) const;
  int32_t ConXWR(int32_t X) const;
  int32_t ConYWR(int32_t Y) const;
  // A world length as device length: the smaller of the x and y conversions,
  // saturated to the 32-bit range.
  int32_t ConWS(double S) const;
  // A device length as world length (x scale).
  double ConToW(int32_t S) const { return S * WorldXS; }
  // Corners converted one by one, not reordered.
  TRect ConWRect(const TRect& R) const;
  TRect ConRectWI(const TRect& R) const;
  TGisExtent ConWGisExt(double XMin, double YMin, double XMax, double YMax) const;
  // Left, top, right and bottom of the viewport.
  TRect ViewPortRectangle() const { return TRect{WorldVX1, WorldVY2, WorldVX2, WorldVY1}; }
  // World coordinates as DXF writes them (y up).
  static double ConWXDXF(double X) { return X; }
  static double ConWYDXF(double Y) { return -Y; }

  // The integer world value whose device coordinate (y for Direction != 0,
  // x for 0) first reaches the start's device coordinate plus
  // PixelDifference, walking one world unit at a time. The walk goes the way
  // the device coordinate moves toward the target, also on an axis whose
  // scale is negative, and stops at the end of the 32-bit range.
  int32_t CalulateWorldPix(int32_t WorldValue, int32_t PixelDifference, int32_t Direction) const;
  // Moves each edge of a world rectangle by its own number of device pixels.
  void InflateRect(TRect& Rect, int32_t InflateLeft, int32_t InflateTop, int32_t InflateRight,
                   int32_t InflateBottom) const;

  // Drawing on a device context with the pen, brush, raster operation and
  // background mode already selected on it (nothing is selected here).
  // Coordinates are world values; boxes get their converted right and
  // bottom plus 1, because the device excludes them.
  void Ellipse(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2) const;
  void Rectangle(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2) const;
  void Rectangle(gfx::DeviceContext& ActDC, const TRect& R) const;
  // Corner ellipse ConWS(X3) wide and ConWS(Y3) high.
  void RoundRectangle(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2, double X3,
                      double Y3) const;
  void Line(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2) const;
  // An open line through points 1 and 2, point 3 when C >= 3, point 4 when C > 3.
  void Anstrich(gfx::DeviceContext& ActDC, int32_t C, double X1, double Y1, double X2, double Y2, double X3,
                double Y3, double X4, double Y4) const;
  // Box (point 1, point 2 plus 1) and radial points 3 and 4.
  void Pie(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4,
           double Y4) const;
  void Arc(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4,
           double Y4) const;
  void Chord(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2, double X3, double Y3,
             double X4, double Y4) const;
  // A circle of the device radius ConWS(Radius); one pixel for radius 0;
  // nothing for a negative radius.
  void Circle(gfx::DeviceContext& ActDC, double X, double Y, double Radius) const;
  // The four corner marks of the rectangle, WWide device pixels long.
  void RectangleEdges(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2, int32_t WWide) const;
  // Triangle with apex (X1, Y1), half base width X2 and height Y2; the base
  // lies above the apex for Orient 1, left of it for 2, below it for 3 and
  // right of it otherwise. Voll: filled polygon; else an open polyline back
  // to the apex.
  void Dreieck(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2, int32_t Orient,
               bool Voll) const;
  // Right triangle (X1, Y1), (X1 + X2, Y1 - Y2), (X1, Y1 - Y2).
  void HalfDreieck(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2, bool Voll) const;
  void Viereck(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2, double X3, double Y3,
               double X4, double Y4, bool Voll) const;
  // The viewport outline with a shadow two pixels thick at right and bottom.
  void DrawWorldPage(gfx::DeviceContext& ActDC) const;
  // Filled squares of half size SelRWide around the chosen corners of the
  // integer world rectangle.
  void DrawSelectionPoints(gfx::DeviceContext& DrawDC, const TRect& SelRect, int32_t SelRWide,
                           TSelectionRectangleCorners Corners) const;

  double WorldX1 = 0, WorldY1 = 0, WorldX2 = 0, WorldY2 = 0;
  double WorldXS = 1, WorldYS = 1;
  int32_t WorldVX1 = 0, WorldVY1 = 0, WorldVX2 = 0, WorldVY2 = 0;
  // Round(ConToW(2)), or 2 when that is 0: the minimum width and height of
  // elements drawn in this system.
  int32_t World2 = 2;
};

// Raises Factor to at least Trunc(|Value| / 32000) + 1; never lowers it.
void CheckShadeFactor(int64_t Value, int32_t& Factor);
void CheckShadeFactorRect(const TRect& Rect, int32_t& Factor);
// Replaces a device rectangle by the largest centred sub-rectangle of
// aspect AWidth : AHeight (or placed by WhatFit).
void FitAspectRect(int32_t AHeight, int32_t AWidth, TRect& ARect);
void FitAspectRectMode(int32_t AHeight, int32_t AWidth, FitType WhatFit, TRect& ARect);
// Widens one world range about its centre so that the world rectangle gets
// the aspect of a Width x Height device area; false for an empty range.
bool FitRectToAspect(double XMin, double XMax, double YMin, double YMax, double Width, double Height,
                     double& NewXMin, double& NewXMax, double& NewYMin, double& NewYMax);
// A rounded step for about N intervals of Length, in ten-thousandths of the
// unit of Length.
double NiceGridStep(int32_t N, double Length);

}  // namespace stavix
