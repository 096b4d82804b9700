#pragma once
// Drawing of the report element: one page of its rendered report (heading
// row, lines with their cell backgrounds, texts and separators, background
// and frame) or the no-data placeholder, the drag outline and extent, the
// link areas of the drawn cells for the portal's image map, the report as
// separated text, and the legend items of its columns.
//
// The element fills a TDrawReportContext with what one drawing pass needs
// (its rectangle and offsets, the resolved page and its line range, the
// rendered report with the report's columns, layout and heading row) and
// calls the functions below. They change nothing in the element or the
// report definition; a temporary rendered report made for the heading row of
// an element without data is their own.
#include <cstdint>
#include <vector>

#include "core/Ext_math.h"
#include "core/StavixTypes.h"
#include "graphics/GfxTypes.h"
#include "graphics/SL_TC.h"

namespace stavix {

namespace gfx {
class DeviceContext;
}
class IGrfExpGroup;
class TWO_System;
class TSClass_GraphicDrawReport;
class TSClass_GraphicElementar;
class TSClass_LegendItems;
class TSClass_LinkMapItems;
class TSClass_Report;
class TSClass_ReportCols;
class TSClass_ReportLayout;
class TSClass_SReportHeader;

namespace drawreport {

// Why an element that cannot be drawn shows a placeholder, and its colour.
enum class TPlaceholderCause : uint8_t {
  NoDatabase,    // the element has no database: blue
  NotPaginated,  // a rendered report with lines that could not be paginated: red
  Empty          // no lines: magenta
};
constexpr gfx::TColor kPlaceholderNoDatabase = gfx::RGB(0, 0, 255);
constexpr gfx::TColor kPlaceholderNotPaginated = gfx::RGB(255, 0, 0);
constexpr gfx::TColor kPlaceholderEmpty = gfx::RGB(255, 0, 255);

// The cause for an element with or without a database and with its rendered
// report (none counts as no lines).
TPlaceholderCause PlaceholderCause(bool hasDatabase, const TSClass_GraphicDrawReport* rendered);
gfx::TColor PlaceholderColor(TPlaceholderCause cause);

// What one drawing pass of the report element needs. Pointers not marked
// optional must be set for the operations that use them.
struct TDrawReportContext {
  // The element: parent of the temporary text and rectangle elements, its
  // placeholder outline and its export block.
  TSClass_GraphicElementar* Element = nullptr;
  // The output: a device context, or none while drawing into an export group.
  gfx::DeviceContext* DrawDC = nullptr;
  IGrfExpGroup* ParentClass = nullptr;  // the parent export group (optional)
  const TWO_System* World = nullptr;
  TSL_DrawOptions* DrawOpt = nullptr;
  TSL_RenderSettings Render;
  uint8_t Layer = 0;  // the element's layer

  // The element's rectangle (page units) and the alignment offsets.
  int32_t X = 0, Y = 0, XW = 0, YW = 0;
  int32_t HorizontalAlignOffset = 0;
  int32_t VerticalAlignOffset = 0;

  // The report definition's parts (its columns, layout and heading row).
  const TSClass_ReportCols* Columns = nullptr;
  const TSClass_ReportLayout* Layout = nullptr;
  const TSClass_SReportHeader* Header = nullptr;

  // The rendered report (optional) and whether the element can draw it
  // (paginated with a rendered report: CanDrawReport).
  TSClass_GraphicDrawReport* Rendered = nullptr;
  bool CanDraw = false;
  // The heading row is drawn even without data (HeaderWithoutData).
  bool HeadersWithoutData = false;
  // The element's placeholder when it cannot draw.
  TPlaceholderCause Placeholder = TPlaceholderCause::Empty;

  // The report page shown on the layout page (CheckDrawReport) and its
  // range of rendered lines (BeginPic to EndPic, inclusive).
  bool PageResolved = false;
  int32_t Page = 1;
  int32_t BeginPic = 0;
  int32_t EndPic = -1;

  // Derived values.
  int32_t X0() const { return X + HorizontalAlignOffset; }
  // Top of the first line of the page: below the first page's heading row
  // and shifted by the vertical offset on page 1, below the reserved heading
  // height on later pages.
  int32_t DataTop() const;
  // (left, top, right, bottom) cell margins of the layout, 0 without one.
  TRect Margins() const;
  // The bottom of the last line of the page (GetPagePictEnd of the page).
  int32_t PagePictEnd() const;
};

// The bottom of the last line from begin to end of a page: y plus the first
// page's heading height on page 1, else the reserved heading height, plus
// the line heights. y alone without a rendered report.
int32_t PagePictEnd(const TSClass_GraphicDrawReport* rendered, int32_t y, int32_t page, int32_t beginPic,
                    int32_t endPic);

// Draws the page (or the placeholder, or nothing) as the element's DrawToDevice.
void DrawToDevice(const TDrawReportContext& ctx);
// The two steps of DrawToDevice on their own (each asks the element for an
// export block of its own when drawing into an export group).
// The heading row of a rendered report (nothing unless it is drawn on this page).
void DrawHeader(const TDrawReportContext& ctx, TSClass_GraphicDrawReport& report);
// One rendered line at (x, y); lastLineOfPage is the index of the page's last line.
void DrawLine(const TDrawReportContext& ctx, TSClass_GraphicDrawReport& report, int32_t line, int32_t x, int32_t y,
              int32_t lastLineOfPage);

// The extent rectangle: (X0, Y, X0 + XW, Y + YW).
TRect Extent(int32_t x, int32_t y, int32_t xw, int32_t yw, int32_t horizontalAlignOffset);
// The drag outline while the whole element moves: the four corner marks of
// extR moved by (byX, byY), each 5 device pixels long, with the pen and
// brush selected on the device.
void DrawFaksOutline(gfx::DeviceContext& faksDC, const TWO_System& world, const TRect& extR, int32_t byX,
                     int32_t byY);

// Appends one link item per cell of the page with link parameters and a
// non-empty URLParams (nothing unless CanDraw and PageResolved).
void PORTAL_GetLinkMap(const TDrawReportContext& ctx, TSClass_LinkMapItems& linkMapItems);
// The report as text: the lines of the rendered report with its cells
// separated by the list separator, each line followed by CR LF; empty
// without a rendered report. The first form uses the process's list separator.
String PORTAL_RenderText(const TSClass_GraphicDrawReport* rendered);
String PORTAL_RenderText(const TSClass_GraphicDrawReport* rendered, char16_t listSeparator);

// Rebuilds the legend items: for a basic report one text item per titled
// column, a column removed as empty only when its legend shows always.
void LEGEND_FinalCalculation(TSClass_LegendItems& items, const TSClass_Report* report);

}  // namespace drawreport
}  // namespace stavix
