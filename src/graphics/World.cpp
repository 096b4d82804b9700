#include "graphics/World.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "graphics/GraphicRound.h"

namespace stavix {

namespace {

constexpr int64_t kWorldInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kWorldInt32Max = std::numeric_limits<int32_t>::max();

int32_t WorldClampInt32(int64_t v) { return int32_t(std::clamp(v, kWorldInt32Min, kWorldInt32Max)); }

int32_t WorldSign(double v) { return v < 0 ? -1 : 1; }

// Integer division truncating toward zero, as the viewport placement uses it.
int64_t WorldDiv2(int64_t v) { return v / 2; }

}  // namespace

TWO_System::TWO_System(double X1W, double Y1W, double X2W, double Y2W, int32_t X1V, int32_t Y1V, int32_t X2V,
                       int32_t Y2V, bool Fitting, FitType WhatFit) {
  Setup(X1W, Y1W, X2W, Y2W, X1V, Y1V, X2V, Y2V, Fitting, WhatFit);
}

TWO_System TWO_System::CreatePage(int32_t PageFX, int32_t PageFY) {
  return TWO_System(0, PageFY, PageFX, 0, 0, PageFY, PageFX, 0, false, FitType::UnFit);
}

void TWO_System::Setup(double X1W, double Y1W, double X2W, double Y2W, int32_t X1V, int32_t Y1V, int32_t X2V,
                       int32_t Y2V, bool Fitting, FitType WhatFit) {
  // Degenerate ranges are widened by one unit, so no scale is zero or infinite.
  if (X1V == X2V) X2V = WorldClampInt32(int64_t(X1V) + 1);
  if (Y1V == Y2V) Y2V = WorldClampInt32(int64_t(Y1V) - 1);
  if (X2W == X1W) X2W = X1W + 1;
  if (Y2W == Y1W) Y2W = Y1W - 1;

  WorldX1 = X1W;
  WorldY1 = Y1W;
  WorldX2 = X2W;
  WorldY2 = Y2W;
  WorldVX1 = X1V;
  WorldVY1 = Y1V;
  WorldVX2 = X2V;
  WorldVY2 = Y2V;
  WorldXS = (X2W - X1W) / (double(X2V) - double(X1V));
  WorldYS = (Y2W - Y1W) / (double(Y2V) - double(Y1V));

  if (Fitting && std::fabs(WorldXS) != std::fabs(WorldYS)) {
    if (std::fabs(WorldYS) < std::fabs(WorldXS)) {
      // The y range shrinks to the device length of the world height at the x scale.
      const int64_t v = RoundHalfEven(std::fabs((Y2W - Y1W) * (double(X2V) - double(X1V)) / (X2W - X1W)));
      // +1 when the device y of the world's first corner lies below its second.
      // Taken from the device, not from the sign of the scale: both agree for a
      // page world, but for a world whose y grows upward (a chart) the scale's
      // sign would move the shrunk viewport outside the one asked for.
      const int64_t s = WorldSign(double(Y1V) - double(Y2V));
      switch (WhatFit) {
        case FitType::LeftLower:
          WorldVY1 = WorldClampInt32(WorldVY2 + s * v);
          break;
        case FitType::Center: {
          const int64_t w = (int64_t(Y1V) - Y2V) - s * v;
          WorldVY1 = WorldClampInt32(Y1V - WorldDiv2(w));
          WorldVY2 = WorldClampInt32(WorldVY1 - s * v);
          break;
        }
        case FitType::RightUpper:
          WorldVY2 = WorldClampInt32(WorldVY1 - s * v);
          break;
        case FitType::UnFit:
          break;
      }
      WorldYS = WorldYS < 0 ? -std::fabs(WorldXS) : std::fabs(WorldXS);
    } else {
      const int64_t v = RoundHalfEven(std::fabs((X2W - X1W) * (double(Y2V) - double(Y1V)) / (Y2W - Y1W)));
      // +1 when the device x of the world's second corner lies right of its first
      // (from the device, as for y above).
      const int64_t s = WorldSign(double(X2V) - double(X1V));
      switch (WhatFit) {
        case FitType::LeftLower:
          WorldVX2 = WorldClampInt32(WorldVX1 + s * v);
          break;
        case FitType::Center: {
          const int64_t w = (int64_t(X2V) - X1V) - s * v;
          WorldVX1 = WorldClampInt32(X1V + WorldDiv2(w));
          WorldVX2 = WorldClampInt32(WorldVX1 + s * v);
          break;
        }
        case FitType::RightUpper:
          WorldVX1 = WorldClampInt32(WorldVX2 - s * v);
          break;
        case FitType::UnFit:
          break;
      }
      WorldXS = WorldXS < 0 ? -std::fabs(WorldYS) : std::fabs(WorldYS);
    }
  }

  World2 = RoundHalfEven(ConToW(2));
  if (World2 == 0) World2 = 2;
}

int32_t TWO_System::ConWX(double X) const {
  return WorldClampInt32(int64_t(RoundHalfEven((X - WorldX1) / WorldXS)) + WorldVX1);
}

int32_t TWO_System::ConWY(double Y) const {
  return WorldClampInt32(int64_t(RoundHalfEven((Y - WorldY1) / WorldYS)) + WorldVY1);
}

double TWO_System::ConXW(int32_t X) const { return (double(X) - WorldVX1) * WorldXS + WorldX1; }

double TWO_System::ConYW(int32_t Y) const { return (double(Y) - WorldVY1) * WorldYS + WorldY1; }

int32_t TWO_System::ConXWR(int32_t X) const { return RoundHalfEven(ConXW(X)); }

int32_t TWO_System::ConYWR(int32_t Y) const { return RoundHalfEven(ConYW(Y)); }

int32_t TWO_System::ConWS(double S) const {
  const double x = RoundHalfEvenReal(S / WorldXS);
  const double y = RoundHalfEvenReal(S / WorldYS);
  const double r = std::min(x, y);
  if (std::isnan(r)) return 0;
  if (r > double(kWorldInt32Max)) return int32_t(kWorldInt32Max);
  if (r < double(kWorldInt32Min)) return int32_t(kWorldInt32Min);
  return int32_t(r);
}

TRect TWO_System::ConWRect(const TRect& R) const {
  return TRect{ConWX(R.Left), ConWY(R.Top), ConWX(R.Right), ConWY(R.Bottom)};
}

TRect TWO_System::ConRectWI(const TRect& R) const {
  return TRect{ConXWR(R.Left), ConYWR(R.Top), ConXWR(R.Right), ConYWR(R.Bottom)};
}

TGisExtent TWO_System::ConWGisExt(double XMin, double YMin, double XMax, double YMax) const {
  return TGisExtent{double(ConWX(XMin)), double(ConWY(YMin)), double(ConWX(XMax)), double(ConWY(YMax))};
}

int32_t TWO_System::CalulateWorldPix(int32_t WorldValue, int32_t PixelDifference, int32_t Direction) const {
  if (PixelDifference == 0) return WorldValue;
  const bool yAxis = Direction != 0;
  const double scale = yAxis ? WorldYS : WorldXS;
  auto device = [&](int64_t w) -> int64_t { return yAxis ? ConWY(double(w)) : ConWX(double(w)); };
  const int64_t target = device(WorldValue) + PixelDifference;
  const bool up = PixelDifference > 0;
  auto reached = [&](int64_t w) { return up ? device(w) >= target : device(w) <= target; };
  // One world unit moves the device coordinate by 1 / scale: step the way
  // that brings it toward the target.
  const int64_t step = (up ? 1 : -1) * (scale < 0 ? -1 : 1);
  const int64_t limit = step > 0 ? kWorldInt32Max : kWorldInt32Min;
  const int64_t maxSteps = std::llabs(limit - WorldValue);
  if (maxSteps == 0) return WorldValue;
  // The device coordinate is monotone along the walk: the first world value
  // that reaches the target is found by doubling and halving the number of
  // steps instead of taking them one by one.
  int64_t lo = 0;  // not reached after lo steps
  int64_t hi = 1;
  while (!reached(WorldValue + step * hi)) {
    lo = hi;
    if (hi == maxSteps) return int32_t(WorldValue + step * hi);
    hi = std::min(hi * 2, maxSteps);
  }
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (reached(WorldValue + step * mid))
      hi = mid;
    else
      lo = mid;
  }
  return int32_t(WorldValue + step * hi);
}

void TWO_System::InflateRect(TRect& Rect, int32_t InflateLeft, int32_t InflateTop, int32_t InflateRight,
                             int32_t InflateBottom) const {
  Rect.Left = CalulateWorldPix(Rect.Left, InflateLeft, 0);
  Rect.Top = CalulateWorldPix(Rect.Top, InflateTop, 1);
  Rect.Right = CalulateWorldPix(Rect.Right, InflateRight, 0);
  Rect.Bottom = CalulateWorldPix(Rect.Bottom, InflateBottom, 1);
}

void CheckShadeFactor(int64_t Value, int32_t& Factor) {
  const int64_t needed = std::llabs(Value) / 32000 + 1;
  if (needed > Factor) Factor = WorldClampInt32(needed);
}

void CheckShadeFactorRect(const TRect& Rect, int32_t& Factor) {
  CheckShadeFactor(Rect.Left, Factor);
  CheckShadeFactor(Rect.Top, Factor);
  CheckShadeFactor(Rect.Right, Factor);
  CheckShadeFactor(Rect.Bottom, Factor);
}

void FitAspectRectMode(int32_t AHeight, int32_t AWidth, FitType WhatFit, TRect& ARect) {
  const TWO_System fit(0, AHeight, AWidth, 0, ARect.Left, ARect.Bottom, ARect.Right, ARect.Top, true, WhatFit);
  ARect = fit.ViewPortRectangle();
}

void FitAspectRect(int32_t AHeight, int32_t AWidth, TRect& ARect) {
  FitAspectRectMode(AHeight, AWidth, FitType::Center, ARect);
}

bool FitRectToAspect(double XMin, double XMax, double YMin, double YMax, double Width, double Height,
                     double& NewXMin, double& NewXMax, double& NewYMin, double& NewYMax) {
  NewXMin = XMin;
  NewXMax = XMax;
  NewYMin = YMin;
  NewYMax = YMax;
  const double dx = XMax - XMin;
  const double dy = YMax - YMin;
  // An empty device area has no aspect either.
  if (dx == 0 || dy == 0 || Width == 0 || Height == 0) return false;
  const double rx = Width / dx;
  const double ry = Height / dy;
  if (rx < ry) {
    const double h = dx * Height / Width;
    const double c = YMin + dy / 2;
    NewYMin = c - h / 2;
    NewYMax = c + h / 2;
  } else if (ry < rx) {
    const double w = dy * Width / Height;
    const double c = XMin + dx / 2;
    NewXMin = c - w / 2;
    NewXMax = c + w / 2;
  }
  return true;
}

double NiceGridStep(int32_t N, double Length) {
  const double b = Length * 10000;
  const double c = N > 0 ? RoundHalfEvenReal(b / N) : 1;
  const double d = N < 2 ? c : RoundHalfEvenReal(b / (double(N) - 1));
  // N = -1 would divide by zero: no spread on that side.
  const double e = double(N) + 1 == 0 ? c : RoundHalfEvenReal(b / (double(N) + 1));
  const double g = std::max(RoundHalfEvenReal(std::fabs(d - c)), RoundHalfEvenReal(std::fabs(e - c)));
  if (!std::isfinite(g)) return c;
  const int k = g < 1e18 ? int(std::to_string(int64_t(g)).size()) : int(std::floor(std::log10(g))) + 1;
  const double p = std::pow(10.0, k);
  return RoundHalfEvenReal(c / p) * p;
}

}  // namespace stavix
