/*
 * Draws one page of a rendered report by handing positions to text, rectangle and line primitives,
 * which write to a device context or an export group. DrawToDevice paints in a fixed order:
 * background, heading row, lines from top to bottom, then the frame. Heading and cells share one
 * set of temporary elements per pass, so each step sets the text state it depends on. The link map
 * repeats the walk over lines and cells without painting, so a change to cell positions or column
 * skipping has to be made in both. Plain text and legend output need no drawing context.
 */
#include "reports/TS_DrawReportDraw.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "boreholelogs/TS_LegendItems.h"
#include "core/Ext_Str.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/StavixRTF.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/World.h"
#include "reports/TS_GraphicDrawReport.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_SReport.h"

namespace stavix::drawreport {

namespace {

// Anchor flags of the text primitive.
constexpr uint16_t kAnchorLeft = 0;
// The horizontal values stay below 8 and the vertical ones are 0 or 8, so one of each can be
// combined with OR: right and bottom give 2 | 8 = 10, left and top give 0.
constexpr uint16_t kAnchorRight = 2;
constexpr uint16_t kAnchorCentre = 6;
constexpr uint16_t kAnchorTop = 0;
constexpr uint16_t kAnchorBottom = 8;

// Length of the corner marks of the drag outline, device pixels.
constexpr int32_t kFaksEdgeLength = 5;

// A column default of the rendered report removed as an empty column.
bool IsRemovedColumn(const TSClass_GraphicDrawReport& report, int column) {
  // A column without a default or without parameters counts as present; only an explicit flag
  // removes it.
  const TSClass_SReportColumnDefault* def = report.GetColumnDefault(column);
  const TSClass_ReportColParams* p = def ? def->ColParams() : nullptr;
  return p && p->IsEmptyColumn;
}

// The temporary text and rectangle elements of one drawing pass.
struct TDrawTools {
  // One instance serves the heading row and all lines of a pass, so settings such as RTF mode or
  // text width stay on the text element until the next user overwrites them.
  StavixPtr<TSClass_DrawText> Text = TS_Stavix::CreateRoot<TSClass_DrawText>();
  StavixPtr<TSClass_DrawRectangle> Rectangle = TS_Stavix::CreateRoot<TSClass_DrawRectangle>();
};

// The device to measure on: the drawing device, or a measuring context
// while drawing into an export group.
class TMeasureDevice {
 public:
  // The given device is borrowed. The reference from Get may point into this object, so the object
  // has to outlive each use of it.
  explicit TMeasureDevice(gfx::DeviceContext* dc) : dc_(dc) {}
  gfx::DeviceContext& Get() { return dc_ ? *dc_ : measure_; }

 private:
  gfx::DeviceContext* dc_;
  gfx::MeasureDC measure_;
};

void DrawLineStyle(const TDrawReportContext& ctx, IGrfExpGroup* group, const TSClass_Line* line, int32_t x1,
                   int32_t y1, int32_t x2, int32_t y2) {
  // A null line style means that no line is wanted, so callers pass optional styles on without
  // checking them.
  if (!line) return;
  line->DrawWorld(ctx.DrawDC, group, *ctx.World, ctx.Layer, x1, y1, x2, y2, ctx.Render.PrintLineFactor);
}

// Declared ahead because the public entry points call them before their definitions further down.
void DrawHeaderWith(const TDrawReportContext& ctx, IGrfExpGroup* group, TDrawTools& tools,
                    TSClass_GraphicDrawReport& report);
void DrawLineWith(const TDrawReportContext& ctx, IGrfExpGroup* group, TDrawTools& tools,
                  TSClass_GraphicDrawReport& report, int32_t line, int32_t x, int32_t y, int32_t lastLineOfPage);

}  // namespace

// ---------------------------------------------------------------- placeholder

TPlaceholderCause PlaceholderCause(bool hasDatabase, const TSClass_GraphicDrawReport* rendered) {
  // The database test comes first: without a database the cause is NoDatabase even if a rendered
  // report with lines is still there.
  if (!hasDatabase) return TPlaceholderCause::NoDatabase;
  return rendered && rendered->LineCount() > 0 ? TPlaceholderCause::NotPaginated : TPlaceholderCause::Empty;
}

gfx::TColor PlaceholderColor(TPlaceholderCause cause) {
  switch (cause) {
    case TPlaceholderCause::NoDatabase: return kPlaceholderNoDatabase;
    case TPlaceholderCause::NotPaginated: return kPlaceholderNotPaginated;
    case TPlaceholderCause::Empty: break;
  }
  // Empty leaves the switch to end up here, which also gives a value outside the enumeration a
  // colour.
  return kPlaceholderEmpty;
}

// ---------------------------------------------------------------- context

int32_t TDrawReportContext::DataTop() const {
  // With Y = 100, HeaderHeight1 = 30 and an offset of 10, page 1 starts its lines at 140. A later
  // page with HeaderHeight2 = 0 starts them at 100.
  if (Page == 1) return Y + (Rendered ? Rendered->HeaderHeight1 : 0) + VerticalAlignOffset;
  return Y + (Rendered ? Rendered->HeaderHeight2 : 0);
}

TRect TDrawReportContext::Margins() const {
  if (!Layout) return TRect{};
  return TRect{Layout->LeftMargin(), Layout->TopMargin(), Layout->RightMargin(), Layout->BottomMargin()};
}

int32_t TDrawReportContext::PagePictEnd() const {
  // The qualified name is needed: the member of the same name hides the free function. The result
  // leaves out VerticalAlignOffset, which DrawToDevice adds itself.
  return drawreport::PagePictEnd(Rendered, Y, Page, BeginPic, EndPic);
}

int32_t PagePictEnd(const TSClass_GraphicDrawReport* rendered, int32_t y, int32_t page, int32_t beginPic,
                    int32_t endPic) {
  if (!rendered) return y;
  // An empty range (endPic below beginPic) yields the bottom of the heading. A missing line adds
  // no height and does not stop the sum.
  int32_t end = y + (page == 1 ? rendered->HeaderHeight1 : rendered->HeaderHeight2);
  for (int32_t i = beginPic; i <= endPic; ++i)
    if (const TSClass_SReportLine* line = rendered->Line(i)) end += line->GraphicLineHeight;
  return end;
}

// ---------------------------------------------------------------- drawing

void DrawToDevice(const TDrawReportContext& ctx) {
  if (!ctx.Element || !ctx.World || !ctx.DrawOpt) return;
  const bool canDraw = ctx.CanDraw && ctx.Rendered;
  // Without data there are two outcomes: the placeholder, which needs a device and the ShowNoData
  // option, or, with HeadersWithoutData, the heading row alone.
  if (!canDraw && !ctx.HeadersWithoutData) {
    if (ctx.DrawDC && SL_TC::ShowNoData(*ctx.DrawOpt))
      ctx.Element->DrawErrorFaks(*ctx.DrawDC, *ctx.World, PlaceholderColor(ctx.Placeholder));
    return;
  }
  if (!ctx.PageResolved) return;

  // Requested once and passed down, so that background, heading, lines and frame of this pass go
  // into the same export block.
  IGrfExpGroup* group = ctx.ParentClass ? ctx.Element->CheckExportBlock(ctx.ParentClass, String()) : nullptr;
  TDrawTools tools;
  const int32_t x0 = ctx.X0();

  bool framed = false;
  if (canDraw) {
    // On page 1 with Y = 100, a heading of 30, an offset of 10 and two lines of 20, this runs from
    // 140 to 180.
    const TRect background{x0, ctx.DataTop(), x0 + ctx.XW, ctx.PagePictEnd() + ctx.VerticalAlignOffset};
    // A page area without height gets neither background nor frame.
    framed = background.Bottom > background.Top;
    if (framed)
      tools.Rectangle->SimpleBackGroundOut(ctx.Element, ctx.Layer, ctx.DrawDC, group, *ctx.World,
                                           ctx.Layout ? ctx.Layout->BackGround() : nullptr, *ctx.DrawOpt, background,
                                           ctx.Render);
  }

  if (canDraw) {
    DrawHeaderWith(ctx, group, tools, *ctx.Rendered);
  } else if (ctx.Columns) {
    // Without data the heading row comes from a rendered report of its own.
    auto temporary = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
    // Columns and heading row have to be in place before the height is calculated, and the height
    // before drawing, because DrawHeaderWith takes the bottom of the row from HeaderHeight1.
    temporary->RefreshColumnDefaults(*ctx.Columns);
    temporary->RefreshHeader(ctx.Header);
    TMeasureDevice measure(ctx.DrawDC);
    temporary->CalculateHeaderHeight(*tools.Text, *ctx.World, measure.Get(), ctx.Margins());
    DrawHeaderWith(ctx, group, tools, *temporary);
  }
  if (!canDraw) return;

  int32_t y = ctx.DataTop();
  for (int32_t i = ctx.BeginPic; i <= ctx.EndPic; ++i) {
    const TSClass_SReportLine* line = ctx.Rendered->Line(i);
    // A gap in the range ends the page here; y then stays at the bottom of the last line drawn.
    if (!line) break;
    DrawLineWith(ctx, group, tools, *ctx.Rendered, i, x0, y, ctx.EndPic);
    y += line->GraphicLineHeight;
  }

  // Drawn last, so that cell backgrounds cannot cover it. Its lower edge is the y reached by the
  // loop, so it closes directly under the last line drawn.
  if (framed && ctx.Layout) {
    const TSClass_Line* frame = ctx.Layout->Boundaries();
    const int32_t top = ctx.DataTop(), right = x0 + ctx.XW;
    DrawLineStyle(ctx, group, frame, x0, top, right, top);
    DrawLineStyle(ctx, group, frame, right, top, right, y);
    DrawLineStyle(ctx, group, frame, right, y, x0, y);
    DrawLineStyle(ctx, group, frame, x0, y, x0, top);
  }
}

void DrawHeader(const TDrawReportContext& ctx, TSClass_GraphicDrawReport& report) {
  if (!ctx.Element || !ctx.World || !ctx.DrawOpt) return;
  IGrfExpGroup* group = ctx.ParentClass ? ctx.Element->CheckExportBlock(ctx.ParentClass, String()) : nullptr;
  TDrawTools tools;
  DrawHeaderWith(ctx, group, tools, report);
}

void DrawLine(const TDrawReportContext& ctx, TSClass_GraphicDrawReport& report, int32_t line, int32_t x, int32_t y,
              int32_t lastLineOfPage) {
  if (!ctx.Element || !ctx.World || !ctx.DrawOpt) return;
  IGrfExpGroup* group = ctx.ParentClass ? ctx.Element->CheckExportBlock(ctx.ParentClass, String()) : nullptr;
  TDrawTools tools;
  DrawLineWith(ctx, group, tools, report, line, x, y, lastLineOfPage);
}

namespace {

void DrawHeaderWith(const TDrawReportContext& ctx, IGrfExpGroup* group, TDrawTools& tools,
                    TSClass_GraphicDrawReport& report) {
  const TSClass_SReportHeader* header = report.Header();
  if (!header || !header->DrawHeader()) return;
  // The rendered report's own heading row decides, as its HeaderHeight2 was
  // measured from it: a plug-in report brings its own, and the definition's
  // could put a heading row over the data of a later page.
  if (!header->RepeatHeader() && ctx.Page != 1) return;
  const TRect margins = ctx.Margins();
  const int32_t x0 = ctx.X0();
  const int32_t top = ctx.Y + ctx.VerticalAlignOffset;
  const int32_t bottom = top + report.HeaderHeight1;

  tools.Rectangle->SimpleRectangleOut(ctx.Element, ctx.Layer, ctx.DrawDC, group, *ctx.World, header->Design(),
                                      *ctx.DrawOpt, TRect{x0, top, x0 + ctx.XW, bottom}, ctx.Render);

  TSClass_DrawText& text = *tools.Text;
  text.PrepareSimpleText(ctx.Element, ctx.Layer, header->Font());
  TSClass_TextParams* params = text.TextParams();
  TSClass_GraphicBasic* basic = text.Basic();
  // Left already includes the left margin and moves on by whole column widths; Right is set anew
  // for each column.
  TRect title{x0 + margins.Left, top + margins.Top, 0, bottom - margins.Bottom};
  const TSClass_SReportColumnDefaults* defaults = report.ColumnDefaults();
  const int count = defaults ? defaults->DefaultCount() : 0;
  for (int k = 0; k < count; ++k) {
    const TSClass_ReportColParams* p = defaults->Default(k)->ColParams();
    // A removed column does not move title.Left, so the next title closes up to the previous one.
    if (p && p->IsEmptyColumn) continue;
    // With x0 = 0, margins of 2 left and 3 right and a width of 50, the title runs from 2 to 47,
    // the separator stands at 50 and the next title starts at 52.
    const int32_t end = title.Left + (p ? p->ColWideDynamic : 0);
    title.Right = end - margins.Left - margins.Right;
    const String finalTitle = p ? p->FinalTitle() : String();
    if (!finalTitle.empty()) {
      if (params) params->SetAsRTF(p->UseRTFColumnTitle());
      if (basic) basic->SetXWide(title.Right - title.Left);
      // Titles are measured without word breaks (the heading height), so
      // they are written without them.
      text.RectangleTextOutFontAlign(ctx.DrawDC, group, *ctx.World, *ctx.DrawOpt, false, title, finalTitle,
                                     ctx.Render);
    }
    title.Left = end;
    if (k != count - 1) DrawLineStyle(ctx, group, header->Lines(), end - margins.Left, top, end - margins.Left, bottom);
  }
  // The text element lives on in the caller's tools, so the RTF mode of the last title must not
  // stay set.
  if (params) params->SetAsRTF(false);
}

// The text of cell c of a line at (x, y), w wide and h high.
void DrawCellText(const TDrawReportContext& ctx, IGrfExpGroup* group, TDrawTools& tools,
                  const TSClass_GraphicDrawReport& report, const TSClass_SReportCell& cell, int column, int32_t x,
                  int32_t y, int32_t w, int32_t h) {
  const String cellText = cell.CellText();
  if (cellText.empty()) return;
  const TRect margins = ctx.Margins();
  TSClass_DrawText& text = *tools.Text;
  uint8_t horAlign = 0, verAlign = 0;
  // The cell's own design takes precedence over the column default. A design without a font keeps
  // alignment 0 (left, top) and does not fall back to the column's alignment.
  if (const TSClass_GraphicCellDesign* design = cell.CellDesign()) {
    const TSClass_Font* font = design->Font();
    text.PrepareSimpleText(ctx.Element, ctx.Layer, font);
    if (font) {
      horAlign = font->SpecialHorAlign();
      verAlign = font->SpecialVerAlign();
    }
  } else if (const TSClass_SReportColumnDefault* def = report.GetColumnDefault(column)) {
    text.PrepareSimpleText(ctx.Element, ctx.Layer, def->Font());
    if (const TSClass_ReportColParams* p = def->ColParams()) {
      horAlign = p->HorAlign();
      verAlign = p->VerAlign();
    }
  } else {
    text.PrepareSimpleText(ctx.Element, ctx.Layer, nullptr);
  }
  TSClass_TextParams* params = text.TextParams();
  TSClass_GraphicBasic* basic = text.Basic();
  TSClass_Font* font = text.GetFont();
  if (!params || !basic || !font) return;
  // The text element is reused from cell to cell and from the heading, so mode, position and
  // wrapping width are set again for each text.
  params->SetAsRTF(false);
  params->SetWordBreak(true);
  basic->SetXPos(0);
  basic->SetXWide(w - margins.Left - margins.Right);
  if (cell.HasTrueLink) font->SetFontColor(cell.TrueLinkColor);

  int32_t y0 = y + margins.Top;
  uint16_t vertical = kAnchorTop;
  // Middle alignment needs the height of the wrapped text, so it is measured first. With h = 40
  // and a measured height of 16 the text starts 12 below y, still anchored at its top.
  if (verAlign == 1) {
    TMeasureDevice measure(ctx.DrawDC);
    gfx::DeviceContext& dc = measure.Get();
    text.OutPutText = cellText;
    int32_t rx = 0, ry = 0, ml = 0;
    font->SelectFont(ctx.World, dc, true, false);
    // The font has to be released from the device on both paths, or it would stay selected after
    // an exception.
    try {
      text.CalcExtention(dc, *ctx.World, rx, ry, ml);
    } catch (...) {
      font->ReleaseFont(dc);
      throw;
    }
    font->ReleaseFont(dc);
    y0 = y + (h - basic->YWide()) / 2;
    // The centring below reads XWide, so after measuring it must again hold the width between the
    // margins.
    basic->SetXWide(w - margins.Left - margins.Right);
  } else if (verAlign == 2) {
    y0 = y + h - margins.Bottom;
    vertical = kAnchorBottom;
  }
  int32_t x0 = x + margins.Left;
  uint16_t horizontal = kAnchorLeft;
  // The centre lies between the margins, not in the middle of the cell: x = 100, w = 60 and
  // margins of 4 and 6 give 100 + 4 + 25 = 129. Right alignment gives 154.
  if (horAlign == 1) {
    x0 = x + margins.Left + basic->XWide() / 2;
    horizontal = kAnchorCentre;
  } else if (horAlign == 2) {
    x0 = x + w - margins.Right;
    horizontal = kAnchorRight;
  }
  text.AlignedTextOut(ctx.DrawDC, group, *ctx.World, *ctx.DrawOpt, uint16_t(horizontal | vertical), true, x0, y0,
                      cellText, false, ctx.Render);
}

void DrawLineWith(const TDrawReportContext& ctx, IGrfExpGroup* group, TDrawTools& tools,
                  TSClass_GraphicDrawReport& report, int32_t index, int32_t x, int32_t y, int32_t lastLineOfPage) {
  const TSClass_SReportLine* line = report.Line(index);
  if (!line) return;
  const int count = line->CellCount();
  const int32_t h = line->GraphicLineHeight;
  const TSClass_Line* verLines = ctx.Layout ? ctx.Layout->VerLines() : nullptr;
  const TSClass_Line* horLines = ctx.Layout ? ctx.Layout->HorLines() : nullptr;
  for (int k = 0; k < count; ++k) {
    const TSClass_SReportCell* cell = line->Cell(k);
    // Skipped cells take no width, so the following ones move left. k remains the original column
    // index, which the width and default lookups rely on.
    if (!cell || IsRemovedColumn(report, k)) continue;
    const int32_t w = report.GetCellWide(k, cell);
    const TSReportCellType type = cell->CellType();
    if (const TSClass_GraphicCellDesign* design = cell->CellDesign()) {
      // A separate rectangle, so that adjusting the background leaves the position of text and
      // separators unchanged.
      TRect c{x, y, x + w, y + h};
      if (type != rpct_SimpleBottomWide) {
        const TSClass_SignOutLine* background = design->BackGround();
        const TSClass_Line* outline = background ? background->OutLine() : nullptr;
        const int32_t inner = outline && outline->Style() != 0 ? -1 : 0;
        ctx.World->InflateRect(c, 1, 1, inner, inner);
      }
      tools.Rectangle->SimpleRectangleOut(ctx.Element, ctx.Layer, ctx.DrawDC, group, *ctx.World,
                                          design->BackGround(), *ctx.DrawOpt, c, ctx.Render);
    }
    // Written after the background, which would otherwise cover it. An rpct_EmptyLine cell can
    // have a background but gets neither text nor separators.
    if (type != rpct_EmptyLine) DrawCellText(ctx, group, tools, report, *cell, k, x, y, w, h);
    // The last column gets no separator, since its right edge belongs to the frame.
    if ((type == rpct_Simple || type == rpct_SimpleLeft) && k != count - 1)
      DrawLineStyle(ctx, group, verLines, x + w, y, x + w, y + h);
    // The last line of the page is left out because the frame closes the page there.
    if ((type == rpct_Simple || type == rpct_SimpleBottom || type == rpct_SimpleBottomWide) && index < lastLineOfPage)
      DrawLineStyle(ctx, group, horLines, x, y + h, x + w, y + h);
    x += w;
  }
}

}  // namespace

// ---------------------------------------------------------------- extent and drag outline

TRect Extent(int32_t x, int32_t y, int32_t xw, int32_t yw, int32_t horizontalAlignOffset) {
  const int32_t x0 = x + horizontalAlignOffset;
  return TRect{x0, y, x0 + xw, y + yw};
}

void DrawFaksOutline(gfx::DeviceContext& faksDC, const TWO_System& world, const TRect& extR, int32_t byX,
                     int32_t byY) {
  world.RectangleEdges(faksDC, extR.Left + byX, extR.Top + byY, extR.Right + byX, extR.Bottom + byY,
                       kFaksEdgeLength);
}

// ---------------------------------------------------------------- portal

void PORTAL_GetLinkMap(const TDrawReportContext& ctx, TSClass_LinkMapItems& linkMapItems) {
  if (!ctx.CanDraw || !ctx.Rendered || !ctx.PageResolved || !ctx.World) return;
  const TSClass_GraphicDrawReport& report = *ctx.Rendered;
  const TWO_System& world = *ctx.World;
  // Start, line heights, skipped columns and widths must match DrawToDevice and DrawLineWith, or
  // the link areas drift away from the drawn cells.
  int32_t y = ctx.DataTop();
  for (int32_t i = ctx.BeginPic; i <= ctx.EndPic; ++i) {
    const TSClass_SReportLine* line = report.Line(i);
    if (!line) break;
    const int32_t h = line->GraphicLineHeight;
    int32_t x = ctx.X0();
    for (int k = 0; k < line->CellCount(); ++k) {
      const TSClass_SReportCell* cell = line->Cell(k);
      if (!cell || IsRemovedColumn(report, k)) continue;
      const int32_t w = report.GetCellWide(k, cell);
      const TSClass_SLLinkParams* link = cell->SLLinkParams();
      // A cell without a usable link adds no item, but its width still counts for the cells after
      // it.
      if (link && !link->URLParams().empty()) {
        TSClass_LinkMapItem* item =
            linkMapItems.AddItem(world.ConWX(x), world.ConWY(y), world.ConWX(x + w), world.ConWY(y + h));
        item->SetStavixServiceAction(link->StavixServiceAction());
        item->SetURLParams(link->URLParams());
        item->SetHREFMacro(link->HREFMacro());
        item->SetHintText(cell->CellText());
        // Limited before narrowing: 70000 becomes 65535, where a bare cast would wrap to 4464, and
        // -1 becomes 0.
        item->SetClientJumpPageNumber(uint16_t(std::clamp<int32_t>(link->ClientJumpPageNumber, 0, UINT16_MAX)));
      }
      x += w;
    }
    y += h;
  }
}

String PORTAL_RenderText(const TSClass_GraphicDrawReport* rendered) {
  return PORTAL_RenderText(rendered, Ext_Str::DefaultLocaleSettings().ListSeparator);
}

String PORTAL_RenderText(const TSClass_GraphicDrawReport* rendered, char16_t listSeparator) {
  if (!rendered) return String();
  std::vector<String> lines;
  rendered->GetContentSeparated(lines, listSeparator, false);
  String text;
  for (const String& line : lines) {
    text += line;
    text += u"\r\n";
  }
  return text;
}

// ---------------------------------------------------------------- legend

void LEGEND_FinalCalculation(TSClass_LegendItems& items, const TSClass_Report* report) {
  // Cleared before the checks, so a missing or non-basic report leaves an empty legend and no
  // outdated items.
  items.FreeAll();
  if (!report || !report->IsBasic()) return;
  const TSClass_ReportCols* cols = report->ReportCols();
  if (!cols) return;
  for (int c = 0; c < cols->ColCount(); ++c) {
    const TSClass_ReportCol* col = cols->Col(c);
    const TSClass_ReportColParams* p = col ? col->ColParams() : nullptr;
    if (!p) continue;
    const TSClass_ReportColLegendText* legend = col->ReportColLegendText();
    if (p->IsEmptyColumn && !(legend && legend->ShowAlways())) continue;
    // The symbol below is set to plain text, so an RTF title is converted first. The emptiness
    // test then applies to the converted text.
    const String title = p->UseRTFColumnTitle() ? RTFToPlainText(p->ColumnTitleRTF(), true) : p->ColumnTitle();
    if (title.empty()) continue;
    // The cast relies on the class info passed in the same call; both have to name the same class.
    auto* item = static_cast<TSClass_LegendItem*>(items.AddClassToCollection(TSClass_LegendItem::StaticClassInfo()));
    // The column title becomes the symbol and the legend text its explanation, which stays empty
    // for a column without a legend.
    item->SetText(legend ? legend->LegendText() : String());
    auto* symbol = static_cast<TSClass_SymbolText*>(
        item->LegendSymbols()->AddClassToCollection(TSClass_SymbolText::StaticClassInfo()));
    symbol->SetUseRTFText(false);
    symbol->SetSymbolString(title);
  }
}

}  // namespace stavix::drawreport
