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
