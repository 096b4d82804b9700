#pragma once
// The measuring context: a 96-dpi reference device that draws nothing and
// measures text with the fonts, or with a fixed advance for tests.
#include "graphics/GfxDeviceContext.h"

namespace stavix::gfx {

class MeasureDC final : public DeviceContext {
 public:
  static constexpr int32_t kDpi = 96;
  explicit MeasureDC(TextMeasure measure = TextMeasure::Fonts) : DeviceContext(kDpi, kDpi, measure) {}
  // Whether texts are measured with their fonts (the default).
  bool MeasuresFonts() const { return Measure() == TextMeasure::Fonts; }

 protected:
  void OnState(StateChange, int32_t) override {}
  void OnClipRect(const TRect&) override {}
  void OnClipPolygon(std::span<const TPoint>) override {}
  void OnResetClip() override {}
  void DoLine(TPoint, TPoint) override {}
  void DoPolyline(std::span<const TPoint>) override {}
  void DoPolyPolygon(std::span<const TPoint>, std::span<const int32_t>) override {}
  void DoPolyBezier(std::span<const TPoint>) override {}
  void DoRectangle(const TRect&) override {}
  void DoRoundRect(const TRect&, int32_t, int32_t) override {}
  void DoEllipse(const TRect&) override {}
  void DoArc(int, const TRect&, TPoint, TPoint) override {}
  void DoFillRect(const TRect&, const Brush&) override {}
  void DoSetPixel(int32_t, int32_t, TColor) override {}
  void DoTextOut(int32_t, int32_t, StringView) override {}
  void DoBitmap(const TRect&, const TBitmap&, const TRect&, BitmapRop) override {}
};

}  // namespace stavix::gfx
