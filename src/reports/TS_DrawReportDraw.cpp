#include "reports/TS_DrawReportDraw.h"

#include "graphics/TS_LinkMapItems.h"
#include "reports/TS_GraphicDrawReport.h"

namespace stavix::drawreport {

TPlaceholderCause PlaceholderCause(bool hasDatabase, const TSClass_GraphicDrawReport* rendered) {
  if (!hasDatabase) return TPlaceholderCause::NoDatabase;
  return rendered && rendered->LineCount() > 0 ? TPlaceholderCause::NotPaginated : TPlaceholderCause::Empty;
}

gfx::TColor PlaceholderColor(TPlaceholderCause cause) {
  switch (cause) {
    case TPlaceholderCause::NoDatabase: return kPlaceholderNoDatabase;
    case TPlaceholderCause::NotPaginated: return kPlaceholderNotPaginated;
    case TPlaceholderCause::Empty: break;
  }
  return kPlaceholderEmpty;
}

int32_t TDrawReportContext::DataTop() const { return 0; }
TRect TDrawReportContext::Margins() const { return TRect{}; }
int32_t TDrawReportContext::PagePictEnd() const { return Y; }

int32_t PagePictEnd(const TSClass_GraphicDrawReport*, int32_t y, int32_t, int32_t, int32_t) { return y; }
void DrawToDevice(const TDrawReportContext&) {}
void DrawHeader(const TDrawReportContext&, TSClass_GraphicDrawReport&) {}
void DrawLine(const TDrawReportContext&, TSClass_GraphicDrawReport&, int32_t, int32_t, int32_t, int32_t) {}
TRect Extent(int32_t x, int32_t y, int32_t xw, int32_t yw, int32_t h) { return TRect{x + h, y, x + h + xw, y + yw}; }
void DrawFaksOutline(gfx::DeviceContext&, const TWO_System&, const TRect&, int32_t, int32_t) {}
void PORTAL_GetLinkMap(const TDrawReportContext&, TSClass_LinkMapItems&) {}
String PORTAL_RenderText(const TSClass_GraphicDrawReport*) { return String(); }
String PORTAL_RenderText(const TSClass_GraphicDrawReport*, char16_t) { return String(); }
void LEGEND_FinalCalculation(TSClass_LegendItems&, const TSClass_Report*) {}

}  // namespace stavix::drawreport
