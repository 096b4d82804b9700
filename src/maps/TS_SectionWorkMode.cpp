#include "maps/TS_SectionWorkMode.h"

#include <algorithm>
#include <cstdint>

#include "graphics/GraphicRound.h"

namespace stavix {

int32_t SectionMapZoomFactor(int32_t Factor, TSectionMapToolType Tool) {
  if (Tool == ZoomIn) return int32_t(std::min<int64_t>(int64_t(Factor) * 2, 128));
  return std::max<int32_t>(Factor / 2, 1);
}

void SectionMapZoom(int32_t& Factor, TSectionMapToolType Tool, TPoint Mouse, TSectionMapScrollBar& Vertical,
                    TSectionMapScrollBar& Horizontal) {
  const int32_t old = std::max<int32_t>(Factor, 1);
  const int32_t now = SectionMapZoomFactor(old, Tool);
  Factor = now;
  auto move = [old, now](TSectionMapScrollBar& bar, int32_t mouse) {
    const double position = RoundHalfEvenReal(double(now) * (double(mouse) / old)) + bar.Position - double(mouse);
    bar.Position = int32_t(std::clamp<double>(position, 0, std::max<int32_t>(bar.Max, 0)));
  };
  move(Vertical, Mouse.Y);
  move(Horizontal, Mouse.X);
}

TPoint SectionClientMousePosToMap(TPoint Client, int32_t ScrollX, int32_t ScrollY) {
  return TPoint{AddSaturated(AddSaturated(Client.X, ScrollX), -20), AddSaturated(AddSaturated(Client.Y, ScrollY), -20)};
}

int32_t SectionProjectionTolerance(double ScaleY) {
  if (ScaleY > 100) return 1000;
  if (ScaleY > 10) return 100;
  if (ScaleY <= 1) return 1;
  return 10;
}

}  // namespace stavix
