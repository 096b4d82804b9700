#pragma once
// A temporary text element the chart element borrows while it writes or
// measures texts in one font on its own layer.
#include <cstdint>

#include "charts/TS_DrawSDChart.h"
#include "graphics/TS_DrawText.h"

namespace stavix {

// A temporary text element borrowed by the chart while it writes.
class TChartText {
 public:
  TChartText(TSClass_DrawSDChart& chart, const TSClass_Font* font) : chart_(chart) {
    text_ = TS_Stavix::CreateRoot<TSClass_DrawText>();
    Prepare(font);
  }
  ~TChartText() { text_->ParentStavix = nullptr; }
  TChartText(const TChartText&) = delete;
  TChartText& operator=(const TChartText&) = delete;

  void Prepare(const TSClass_Font* font) { text_->PrepareSimpleText(&chart_, chart_.Layer(), font); }
  TSClass_Font* Font() const { return text_->GetFont(); }
  void Out(gfx::DeviceContext* dc, IGrfExpGroup* group, const TWO_System& world, TSL_DrawOptions& opt,
           uint16_t align, int32_t x, int32_t y, const String& t) {
    if (t.empty()) return;
    text_->AlignedTextOut(group ? nullptr : dc, group, world, opt, align, false, x, y, t, false,
                          chart_.FDrawRender);
  }

 private:
  TSClass_DrawSDChart& chart_;
  StavixPtr<TSClass_DrawText> text_;

 public:
  // The rectangle (World's units) the text would take.
  TRect Measure(gfx::DeviceContext* dc, IGrfExpGroup* group, const TWO_System& world, TSL_DrawOptions& opt,
                uint16_t align, int32_t x, int32_t y, const String& t) {
    return text_->AlignedTextOut(group ? nullptr : dc, group, world, opt, align, false, x, y, t, true,
                                 chart_.FDrawRender);
  }
  void PointOut(gfx::DeviceContext* dc, IGrfExpGroup* group, const TWO_System& world, TSL_DrawOptions& opt,
                int32_t x, int32_t y, const String& t) {
    if (t.empty()) return;
    text_->PointTextOut(group ? nullptr : dc, group, world, opt, x, y, t, chart_.FDrawRender);
  }
  // Written (or only measured) with the font's own alignment; the rectangle it takes.
  TRect OutFontAlign(gfx::DeviceContext* dc, IGrfExpGroup* group, const TWO_System& world, TSL_DrawOptions& opt,
                     int32_t x, int32_t y, const String& t, bool measureOnly) {
    if (t.empty()) return TRect{};
    return text_->AlignedTextOutFontAlign(group ? nullptr : dc, group, world, opt, false, x, y, t, measureOnly,
                                          chart_.FDrawRender);
  }
  TSClass_DrawText& Element() { return *text_; }
};

}  // namespace stavix
