// The report element's drawing on the recording device (heading row, lines,
// separators, frame, placeholders, cell backgrounds and texts), its link
// areas for the portal, its text output and its legend items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <tuple>
#include <map>
#include <string>
#include <vector>

#include "GridTestSupport.h"
#include "OnePageTestDocument.h"
#include "boreholelogs/TS_LegendItems.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/World.h"
#include "reports/TS_DrawReport.h"
#include "reports/TS_DrawReportDraw.h"
#include "reports/TS_GraphicDrawReport.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_SReport.h"

using namespace stavix;
using namespace stavix::gridtest;
namespace dr = stavix::drawreport;

namespace {

// Colours of the line styles, to tell the strokes apart in a recording.
constexpr int32_t kHorColor = 0x000011;
constexpr int32_t kVerColor = 0x000022;
constexpr int32_t kFrameColor = 0x000033;
constexpr int32_t kHeaderLineColor = 0x000044;

void SetLineStyle(TSClass_Line* line, int32_t color) {
  line->SetStyle(1);
  line->SetColor(color);
  line->SetExtendedPen(false);
  line->SetWidth(1);
}

// What a recording drew: strokes by pen colour ("x1,y1 x2,y2"), texts with
// their device position, and rectangles with the brush colour they were
// drawn with.
struct TDrawn {
  std::map<gfx::TColor, std::vector<std::string>> Strokes;
  struct TText {
    std::string Text;
    TPoint At;
    gfx::TColor Color;
    int32_t Align;  // the device's text alignment flags
  };
  std::vector<TText> Texts;
  std::vector<std::pair<TRect, gfx::TColor>> Rectangles;
  // Colour and style of every pen that drew a rectangle.
  std::vector<std::pair<gfx::TColor, gfx::PenStyle>> RectanglePens;

  std::vector<std::string> StrokesOf(gfx::TColor c) const {
    auto it = Strokes.find(c);
    return it == Strokes.end() ? std::vector<std::string>{} : it->second;
  }
  bool HasText(const std::string& t) const {
    return std::any_of(Texts.begin(), Texts.end(), [&](const TText& e) { return e.Text == t; });
  }
  const TText* FindText(const std::string& t) const {
    for (const TText& e : Texts)
      if (e.Text == t) return &e;
    return nullptr;
  }
  TPoint TextAt(const std::string& t) const {
    const TText* e = FindText(t);
    return e ? e->At : TPoint{-1, -1};
  }
};

std::string Pt(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

TDrawn Read(const gfx::TRecording& rec) {
  TDrawn out;
  TPoint pos;
  gfx::TColor pen = 0;
  gfx::PenStyle penStyle = gfx::PenStyle::Solid;
  gfx::TColor brush = 0;
  gfx::TColor textColor = 0;
  int32_t textAlign = 0;
  for (const gfx::TRecord& r : rec.Records) {
    switch (r.Kind) {
      case gfx::RecordKind::SelectPen:
        pen = r.PenObj ? r.PenObj->Color : 0;
        penStyle = r.PenObj ? r.PenObj->Style : gfx::PenStyle::Solid;
        break;
      case gfx::RecordKind::TextColor: textColor = gfx::TColor(r.I[0]); break;
      case gfx::RecordKind::TextAlign: textAlign = r.I[0]; break;
      case gfx::RecordKind::SelectBrush: brush = r.BrushObj ? r.BrushObj->Color : 0; break;
      case gfx::RecordKind::MoveTo: pos = {r.I[0], r.I[1]}; break;
      case gfx::RecordKind::LineTo:
        out.Strokes[pen].push_back(Pt(pos.X, pos.Y) + " " + Pt(r.I[0], r.I[1]));
        pos = {r.I[0], r.I[1]};
        break;
      case gfx::RecordKind::Polyline:
        for (size_t i = 1; i < r.Pts.size(); ++i)
          out.Strokes[pen].push_back(Pt(r.Pts[i - 1].X, r.Pts[i - 1].Y) + " " + Pt(r.Pts[i].X, r.Pts[i].Y));
        break;
      case gfx::RecordKind::Rectangle:
        out.Rectangles.push_back({TRect{r.I[0], r.I[1], r.I[2], r.I[3]}, brush});
        out.RectanglePens.push_back({pen, penStyle});
        break;
      case gfx::RecordKind::FillRect:
        out.Rectangles.push_back({TRect{r.I[0], r.I[1], r.I[2], r.I[3]}, r.BrushObj ? r.BrushObj->Color : brush});
        break;
      case gfx::RecordKind::TextOut: out.Texts.push_back({ToUtf8(r.Text), TPoint{r.I[0], r.I[1]}, textColor, textAlign}); break;
      default: break;
    }
  }
  return out;
}

class DrawReportDrawTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterReportClasses();
    AddLegendItemClasses();
  }

  void SetUp() override {
    document = TS_Stavix::CreateRoot<OnePageTestDocument>();
    element = TS_Stavix::CreateRoot<TSClass_GraphicElementar>();
    element->ParentStavix = document.get();
    definition = TS_Stavix::CreateRoot<TSClass_Report>();
    TSClass_ReportCols* cols = definition->ReportCols();
    cols->FreeAll();
    for (uint16_t w : {200, 400}) {
      TSClass_ReportCol* col = cols->AddCol();
      col->ColParams()->SetColWide(w);
      col->ColParams()->ColWideDynamic = w;
    }
    cols->Col(0)->ColParams()->SetColumnTitle(u"Depth");
    cols->Col(1)->ColParams()->SetColumnTitle(u"Soil");
    TSClass_ReportLayout* layout = definition->ReportLayout();
    layout->SetLeftMargin(10);
    layout->SetTopMargin(5);
    layout->SetRightMargin(10);
    layout->SetBottomMargin(5);
    SetLineStyle(layout->HorLines(), kHorColor);
    SetLineStyle(layout->VerLines(), kVerColor);
    SetLineStyle(layout->Boundaries(), kFrameColor);
    TSClass_SReportHeader* header = definition->ReportHeader();
    header->SetDrawHeader(true);
    header->SetRepeatHeader(false);
    SetLineStyle(header->Lines(), kHeaderLineColor);

    rendered = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
    rendered->RefreshColumnDefaults(*cols);
    rendered->RefreshHeader(header);
    rendered->HeaderHeight1 = 80;
    rendered->HeaderHeight2 = 0;
  }

  // A line of cells of the type with the texts, 50 high.
  TSClass_SReportLine* AddLine(std::initializer_list<const char16_t*> texts, TSReportCellType type = rpct_Simple,
                               int32_t height = 50) {
    TSClass_SReportLine* line = rendered->Lines()->AddLine();
    for (const char16_t* t : texts) {
      TSClass_SReportCell* cell = line->Cells()->AddCell();
      cell->SetCellType(type);
      cell->SetCellText(t);
    }
    line->GraphicLineHeight = height;
    return line;
  }

  // The context of page 1 showing every line, drawn at (100, 200) 600 wide.
  dr::TDrawReportContext Context(gfx::DeviceContext* dc) {
    dr::TDrawReportContext ctx;
    ctx.Element = element.get();
    ctx.DrawDC = dc;
    ctx.World = &world;
    ctx.DrawOpt = &options;
    ctx.X = 100;
    ctx.Y = 200;
    ctx.XW = 600;
    ctx.YW = 1000;
    ctx.Columns = definition->ReportCols();
    ctx.Layout = definition->ReportLayout();
    ctx.Header = definition->ReportHeader();
    ctx.Rendered = rendered.get();
    ctx.CanDraw = true;
    ctx.PageResolved = true;
    ctx.Page = 1;
    ctx.BeginPic = 0;
    ctx.EndPic = rendered->LineCount() - 1;
    return ctx;
  }

  TDrawn Draw(const dr::TDrawReportContext& ctx, gfx::RecordingDC& dc) {
    dr::DrawToDevice(ctx);
    return Read(dc.Recording());
  }

  void TearDown() override { element->ParentStavix = nullptr; }

  StavixPtr<OnePageTestDocument> document;
  StavixPtr<TSClass_GraphicElementar> element;
  StavixPtr<TSClass_Report> definition;
  StavixPtr<TSClass_GraphicDrawReport> rendered;
  TWO_System world = TWO_System::CreatePage(2100, 2970);
  TSL_DrawOptions options;
};

std::unique_ptr<gfx::RecordingDC> NewDC() {
  return std::make_unique<gfx::RecordingDC>(TRect{0, 0, 2100, 2970}, 96, gfx::TextMeasure::FixedAdvance);
}

using Strokes = std::vector<std::string>;

// Page 1 of three lines: heading row with its column line, cell texts,
// vertical separators between the cells, horizontal separators under all
// but the page's last line, and the frame around the lines.
TEST_F(DrawReportDrawTest, PageWithHeaderLinesSeparatorsAndFrame) {
  AddLine({u"2", u"sand"});
  AddLine({u"4", u"clay"});
  AddLine({u"6", u"silt"});
  auto dc = NewDC();
  const TDrawn d = Draw(Context(dc.get()), *dc);

  // Data start below the heading row (Y 200 + H1 80); lines are 50 high.
  EXPECT_EQ(d.StrokesOf(kHeaderLineColor), (Strokes{"300,200 300,280"}));
  EXPECT_EQ(d.StrokesOf(kVerColor), (Strokes{"300,280 300,330", "300,330 300,380", "300,380 300,430"}));
  EXPECT_EQ(d.StrokesOf(kHorColor),
            (Strokes{"100,330 300,330", "300,330 700,330", "100,380 300,380", "300,380 700,380"}));
  EXPECT_EQ(d.StrokesOf(kFrameColor),
            (Strokes{"100,280 700,280", "700,280 700,430", "700,430 100,430", "100,430 100,280"}));
  // Background of the data area and the heading rectangle (the device
  // excludes right and bottom, so boxes are recorded one wider).
  ASSERT_GE(d.Rectangles.size(), 2u);
  EXPECT_EQ(d.Rectangles[0].first, (TRect{100, 280, 701, 431}));
  EXPECT_EQ(d.Rectangles[1].first, (TRect{100, 200, 701, 281}));
  // Titles and cells start at the left and top margins of their cells.
  for (auto [text, x, y] : {std::tuple{"Depth", 110, 205}, {"Soil", 310, 205}, {"2", 110, 285}, {"sand", 310, 285},
                            {"clay", 310, 335}, {"6", 110, 385}}) {
    SCOPED_TRACE(text);
    EXPECT_NEAR(d.TextAt(text).X, x, 1);
    EXPECT_EQ(d.TextAt(text).Y, y);
  }
}

// A column removed as empty takes no room in the heading row or the lines.
TEST_F(DrawReportDrawTest, RemovedEmptyColumnTakesNoRoom) {
  TSClass_ReportCols* cols = definition->ReportCols();
  TSClass_ReportCol* removed = cols->Col(1);
  TSClass_ReportCol* last = cols->AddCol();
  last->ColParams()->ColWideDynamic = 400;
  last->ColParams()->SetColumnTitle(u"Colour");
  removed->ColParams()->ColWideDynamic = 250;
  removed->ColParams()->IsEmptyColumn = true;
  rendered->RefreshColumnDefaults(*cols);
  AddLine({u"2", u"gone", u"brown"});
  AddLine({u"4", u"gone", u"grey"});
  auto dc = NewDC();
  const TDrawn d = Draw(Context(dc.get()), *dc);

  EXPECT_EQ(d.StrokesOf(kHeaderLineColor), (Strokes{"300,200 300,280"}));
  EXPECT_EQ(d.StrokesOf(kVerColor), (Strokes{"300,280 300,330", "300,330 300,380"}));
  EXPECT_EQ(d.StrokesOf(kHorColor), (Strokes{"100,330 300,330", "300,330 700,330"}));
  EXPECT_FALSE(d.HasText("Soil"));
  EXPECT_FALSE(d.HasText("gone"));
  EXPECT_NEAR(d.TextAt("Colour").X, 310, 1);
  EXPECT_NEAR(d.TextAt("brown").X, 310, 1);
}

// Where the heading row and the data of a page stand: later pages start at
// Y + H2 and show the heading row only when the rendered report's heading
// row repeats (the one its H2 was measured from, which for a plug-in report
// need not be the definition's); page 1 moves by the vertical alignment
// offset.
TEST_F(DrawReportDrawTest, HeaderAndDataTopPerPage) {
  struct Case {
    const char* Name;
    int32_t Page;
    bool Repeat;            // the rendered report's heading row
    bool DefinitionRepeat;  // the report definition's heading row
    int32_t H2;
    int32_t VOff;
    int32_t HeaderTop;  // -1: no heading row
    int32_t DataTop;
  } cases[] = {
      {"later page without RepeatHeader", 2, false, false, 0, 0, -1, 200},
      {"later page with RepeatHeader", 2, true, true, 80, 0, 200, 280},
      {"page 1 aligned 100 lower", 1, false, false, 0, 100, 300, 380},
      {"a rendered heading row that does not repeat", 2, false, true, 0, 0, -1, 200},
      {"a rendered heading row that repeats", 2, true, false, 80, 0, 200, 280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    definition->ReportHeader()->SetRepeatHeader(c.Repeat);
    rendered->RefreshHeader(definition->ReportHeader());
    definition->ReportHeader()->SetRepeatHeader(c.DefinitionRepeat);
    rendered->HeaderHeight2 = c.H2;
    AddLine({u"first", u"page"});
    AddLine({u"second", u"page"});
    AddLine({u"third", u"page"});
    auto dc = NewDC();
    dr::TDrawReportContext ctx = Context(dc.get());
    ctx.Page = c.Page;
    ctx.VerticalAlignOffset = c.VOff;
    if (c.Page == 2) ctx.BeginPic = ctx.EndPic = 1;
    const TDrawn d = Draw(ctx, *dc);

    const char* firstText = c.Page == 2 ? "second" : "first";
    EXPECT_EQ(d.TextAt(firstText).Y, c.DataTop + 5);
    ASSERT_FALSE(d.StrokesOf(kFrameColor).empty());
    EXPECT_EQ(d.StrokesOf(kFrameColor)[0], Pt(100, c.DataTop) + " " + Pt(700, c.DataTop));
    if (c.HeaderTop < 0) {
      EXPECT_TRUE(d.StrokesOf(kHeaderLineColor).empty());
      EXPECT_FALSE(d.HasText("Depth"));
    } else {
      EXPECT_EQ(d.StrokesOf(kHeaderLineColor), (Strokes{Pt(300, c.HeaderTop) + " " + Pt(300, c.HeaderTop + 80)}));
      EXPECT_EQ(d.TextAt("Depth").Y, c.HeaderTop + 5);
    }
  }
}

// An element that cannot draw shows only its placeholder, in the colour of
// the cause, and only where the draw options ask for one.
TEST_F(DrawReportDrawTest, PlaceholderColours) {
  auto withLines = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
  withLines->Lines()->AddLine();
  auto empty = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
  struct Case {
    const char* Name;
    bool HasDatabase;
    TSClass_GraphicDrawReport* Rendered;
    bool ShowNoData;
    gfx::TColor Expected;  // 0: nothing drawn
  } cases[] = {
      {"no database: blue", false, withLines.get(), true, gfx::RGB(0, 0, 255)},
      {"lines but not paginated: red", true, withLines.get(), true, gfx::RGB(255, 0, 0)},
      {"no lines: magenta", true, empty.get(), true, gfx::RGB(255, 0, 255)},
      {"no rendered report: magenta", true, nullptr, true, gfx::RGB(255, 0, 255)},
      {"not asked for", true, empty.get(), false, 0},
  };
  element->ExtR = TRect{100, 200, 700, 1200};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto dc = NewDC();
    dr::TDrawReportContext ctx = Context(dc.get());
    ctx.CanDraw = false;
    ctx.Rendered = c.Rendered;
    ctx.Placeholder = dr::PlaceholderCause(c.HasDatabase, c.Rendered);
    options.NoDataScreen = c.ShowNoData;
    const TDrawn d = Draw(ctx, *dc);
    EXPECT_TRUE(d.Texts.empty());
    EXPECT_TRUE(d.StrokesOf(kFrameColor).empty());
    if (c.Expected == 0) {
      EXPECT_TRUE(dc->Recording().Records.empty());
      continue;
    }
    ASSERT_EQ(d.RectanglePens.size(), 1u);
    EXPECT_EQ(d.RectanglePens[0].first, c.Expected);
    EXPECT_EQ(d.RectanglePens[0].second, gfx::PenStyle::Dot);
    EXPECT_EQ(d.Rectangles[0].first, (TRect{100, 200, 701, 1201}));
  }
  options.NoDataScreen = true;
}

// Without data but with HeaderWithoutData the heading row is drawn from a
// rendered report of its own: no background, no lines and no frame.
TEST_F(DrawReportDrawTest, HeaderWithoutData) {
  auto dc = NewDC();
  dr::TDrawReportContext ctx = Context(dc.get());
  ctx.CanDraw = false;
  ctx.Rendered = nullptr;
  ctx.HeadersWithoutData = true;
  const TDrawn d = Draw(ctx, *dc);
  // An 8-point title is 30 high on the measuring device, plus the margins 5 and 5.
  EXPECT_EQ(d.StrokesOf(kHeaderLineColor), (Strokes{"300,200 300,240"}));
  ASSERT_EQ(d.Rectangles.size(), 1u);
  EXPECT_EQ(d.Rectangles[0].first, (TRect{100, 200, 701, 241}));
  EXPECT_TRUE(d.HasText("Depth"));
  EXPECT_TRUE(d.HasText("Soil"));
  EXPECT_TRUE(d.StrokesOf(kFrameColor).empty());
  EXPECT_TRUE(d.StrokesOf(kHorColor).empty());
  EXPECT_TRUE(d.StrokesOf(kVerColor).empty());

  // A report the page does not resolve draws nothing at all.
  auto none = NewDC();
  ctx = Context(none.get());
  ctx.PageResolved = false;
  AddLine({u"2", u"sand"});
  dr::DrawToDevice(ctx);
  EXPECT_TRUE(none->Recording().Records.empty());
}

// Cell backgrounds: one device pixel inside the cell at left and top, also
// at right and bottom when the design's outline is drawn; a full-width cell
// fills its whole box. Empty-line cells show their background but no text,
// line cells both but no separators; a design width of 0 is the column's.
TEST_F(DrawReportDrawTest, CellBackgroundsAndTypes) {
  auto design = [&](TSClass_SReportCell* cell, uint16_t width, bool outline) {
    TSClass_GraphicCellDesign* d = cell->CellDesignNeeded();
    d->SetCellWide(width);
    d->BackGround()->SetSolidSingleColor(gfx::RGB(10, 200, 30));
    d->BackGround()->OutLine()->SetStyle(outline ? 1 : 0);
  };
  TSClass_SReportLine* plain = AddLine({u"a", u"b"});
  design(plain->Cell(0), 0, false);
  design(plain->Cell(1), 0, true);
  TSClass_SReportLine* wide = AddLine({u"full"}, rpct_SimpleBottomWide);
  design(wide->Cell(0), 600, false);
  TSClass_SReportLine* emptyLine = AddLine({u"50"}, rpct_EmptyLine);
  design(emptyLine->Cell(0), 150, false);
  TSClass_SReportLine* textLine = AddLine({u"x", u"y"}, rpct_Line);
  design(textLine->Cell(0), 150, false);
  auto dc = NewDC();
  const TDrawn d = Draw(Context(dc.get()), *dc);

  // After the data background and the heading rectangle come the cells'.
  ASSERT_EQ(d.Rectangles.size(), 7u);
  EXPECT_EQ(d.Rectangles[0].first, (TRect{100, 280, 701, 481}));
  std::vector<TRect> fills;
  for (size_t i = 2; i < d.Rectangles.size(); ++i) fills.push_back(d.Rectangles[i].first);
  EXPECT_EQ(fills, (std::vector<TRect>{TRect{101, 281, 301, 331}, TRect{301, 281, 700, 330},
                                       TRect{100, 330, 701, 381}, TRect{101, 381, 251, 431},
                                       TRect{101, 431, 251, 481}}));
  EXPECT_TRUE(d.HasText("full"));
  EXPECT_FALSE(d.HasText("50"));
  EXPECT_NEAR(d.TextAt("y").X, 260, 1);  // after a cell 150 wide
  // Separators: the plain line's cells, the full-width line's bottom, none for
  // the empty and text lines; the last line has none anyway.
  EXPECT_EQ(d.StrokesOf(kVerColor), (Strokes{"300,280 300,330"}));
  EXPECT_EQ(d.StrokesOf(kHorColor), (Strokes{"100,330 300,330", "300,330 700,330", "100,380 700,380"}));
}

// Text anchors of the column alignments and of a design's special
// alignments: the text is written at its anchor with the device's alignment
// flags. The cell is 200 wide and 100 high at (100, 280); "ab" is 30 high.
TEST_F(DrawReportDrawTest, TextAlignmentAndLinkColour) {
  namespace ta = gfx::TextAlign;
  struct Case {
    const char* Name;
    uint8_t Hor, Ver;
    bool ByDesign;
    int32_t X, Y;  // the anchor
    uint32_t Align;
  } cases[] = {
      {"left top", 0, 0, false, 110, 285, ta::Left | ta::Top},
      {"right", 2, 0, false, 290, 285, ta::Right | ta::Top},
      {"centre", 1, 0, false, 200, 285, ta::Center | ta::Top},
      {"bottom", 0, 2, false, 110, 375, ta::Left | ta::Bottom},
      {"middle: top of the centred text", 0, 1, false, 110, 315, ta::Left | ta::Top},
      {"design: right bottom", 2, 2, true, 290, 375, ta::Right | ta::Bottom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    TSClass_ReportColParams* p = definition->ReportCols()->Col(0)->ColParams();
    p->SetHorAlign(c.ByDesign ? 0 : c.Hor);
    p->SetVerAlign(c.ByDesign ? 0 : c.Ver);
    rendered->RefreshColumnDefaults(*definition->ReportCols());
    TSClass_SReportCell* cell = AddLine({u"ab", u"cd"}, rpct_Simple, 100)->Cell(0);
    if (c.ByDesign) {
      TSClass_Font* font = cell->CellDesignNeeded()->Font();
      font->SetSpecialHorAlign(c.Hor);
      font->SetSpecialVerAlign(c.Ver);
    }
    auto dc = NewDC();
    const TDrawn d = Draw(Context(dc.get()), *dc);
    const TDrawn::TText* text = d.FindText("ab");
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(text->At.X, c.X, 1);
    EXPECT_EQ(text->At.Y, c.Y);
    EXPECT_EQ(uint32_t(text->Align) & (ta::HorizontalMask | ta::Bottom), c.Align);
  }

  SetUp();
  TSClass_SReportLine* line = AddLine({u"linked", u"plain"});
  line->Cell(0)->HasTrueLink = true;
  line->Cell(0)->TrueLinkColor = 0x0000FF;
  auto dc = NewDC();
  const TDrawn d = Draw(Context(dc.get()), *dc);
  ASSERT_NE(d.FindText("linked"), nullptr);
  EXPECT_EQ(d.FindText("linked")->Color, 0x0000FFu);
  EXPECT_EQ(d.FindText("plain")->Color, 0u);
}

// The link map holds the device rectangles of the linked cells of the page,
// laid out as drawn.
TEST_F(DrawReportDrawTest, LinkMapRectangles) {
  TSClass_ReportCols* cols = definition->ReportCols();
  cols->AddCol()->ColParams()->ColWideDynamic = 300;
  cols->Col(1)->ColParams()->IsEmptyColumn = true;  // the 400 wide one goes
  rendered->RefreshColumnDefaults(*cols);
  TSClass_SReportLine* first = AddLine({u"2", u"gone", u"sand"});
  TSClass_SReportLine* second = AddLine({u"4", u"gone", u"clay"});
  AddLine({u"6", u"gone", u"silt"})->Cell(0)->SLLinkParamsNeeded()->SetURLParams(u"LOCID=3");  // not on the page
  TSClass_SLLinkParams* a = first->Cell(2)->SLLinkParamsNeeded();
  a->SetStavixServiceAction(u"/GetImage");
  a->SetURLParams(u"LAYOUT=Layer&LOCID=1");
  a->SetHREFMacro(u"#top");
  a->ClientJumpPageNumber = 3;
  second->Cell(0)->SLLinkParamsNeeded()->SetURLParams(u"LOCID=2");
  second->Cell(2)->SLLinkParamsNeeded()->SetStavixServiceAction(u"/GetImage");  // no parameters: no link
  first->Cell(1)->SLLinkParamsNeeded()->SetURLParams(u"LOCID=9");               // removed column: no link

  // Half size on the device.
  const TWO_System half(0, 2970, 2100, 0, 0, 1485, 1050, 0, false, FitType::UnFit);
  dr::TDrawReportContext ctx = Context(nullptr);
  ctx.World = &half;
  ctx.EndPic = 1;
  auto list = TS_Stavix::CreateRoot<TSClass_LinkMapItems>();
  dr::PORTAL_GetLinkMap(ctx, *list);
  ASSERT_EQ(list->Count(), 2);
  TRect r;
  list->Item(0)->GetRectangle(r);
  EXPECT_EQ(r, (TRect{150, 140, 300, 165}));  // (300, 280)-(600, 330) halved
  EXPECT_EQ(list->Item(0)->StavixServiceAction(), u"/GetImage");
  EXPECT_EQ(list->Item(0)->URLParams(), u"LAYOUT=Layer&LOCID=1");
  EXPECT_EQ(list->Item(0)->HREFMacro(), u"#top");
  EXPECT_EQ(list->Item(0)->HintText(), u"sand");
  EXPECT_EQ(list->Item(0)->ClientJumpPageNumber(), 3);
  list->Item(1)->GetRectangle(r);
  EXPECT_EQ(r, (TRect{50, 165, 150, 190}));  // (100, 330)-(300, 380) halved
  EXPECT_EQ(list->Item(1)->HintText(), u"4");

  // Nothing when the element cannot draw or the page does not resolve.
  for (auto change : {+[](dr::TDrawReportContext& c) { c.CanDraw = false; },
                      +[](dr::TDrawReportContext& c) { c.PageResolved = false; }}) {
    dr::TDrawReportContext other = ctx;
    change(other);
    auto none = TS_Stavix::CreateRoot<TSClass_LinkMapItems>();
    dr::PORTAL_GetLinkMap(other, *none);
    EXPECT_EQ(none->Count(), 0);
  }
}

TEST_F(DrawReportDrawTest, RenderTextSeparatesCellsByTheListSeparator) {
  AddLine({u"a", u"b"});
  AddLine({u"c", u"d"});
  EXPECT_EQ(dr::PORTAL_RenderText(rendered.get(), u';'), u"a;b\r\nc;d\r\n");
  EXPECT_EQ(dr::PORTAL_RenderText(rendered.get(), u','), u"a,b\r\nc,d\r\n");
  // The process's list separator by default.
  const String sep(1, Ext_Str::DefaultLocaleSettings().ListSeparator);
  EXPECT_EQ(dr::PORTAL_RenderText(rendered.get()), u"a" + sep + u"b\r\nc" + sep + u"d\r\n");
  EXPECT_EQ(dr::PORTAL_RenderText(nullptr), u"");
}

// Legend items: basic reports only, one text item per titled column, a
// column removed as empty only when its legend shows always.
TEST_F(DrawReportDrawTest, LegendItemsFromTitledColumns) {
  TSClass_ReportCols* cols = definition->ReportCols();
  cols->Col(0)->ReportColLegendText()->SetLegendText(u"Depth below ground");
  cols->Col(1)->ColParams()->SetUseRTFColumnTitle(true);
  cols->Col(1)->ColParams()->SetColumnTitleRTF(u"{\\rtf1\\ansi Soil\\par type}");
  TSClass_ReportCol* untitled = cols->AddCol();
  untitled->ColParams()->SetColumnTitle(u"");
  TSClass_ReportCol* removed = cols->AddCol();
  removed->ColParams()->SetColumnTitle(u"Colour");
  removed->ColParams()->IsEmptyColumn = true;
  TSClass_ReportCol* kept = cols->AddCol();
  kept->ColParams()->SetColumnTitle(u"Water");
  kept->ColParams()->IsEmptyColumn = true;
  kept->ReportColLegendText()->SetShowAlways(true);
  kept->ReportColLegendText()->SetLegendText(u"Water content");

  auto items = TS_Stavix::CreateRoot<TSClass_LegendItems>();
  items->AddClassToCollection(TSClass_LegendItem::StaticClassInfo());  // an old item goes
  definition->SetReportType(grfrp_basic);
  dr::LEGEND_FinalCalculation(*items, definition.get());
  ASSERT_EQ(items->Count(), 3);
  struct Expected {
    const char16_t* Text;
    const char16_t* Title;
  } expected[] = {{u"Depth below ground", u"Depth"}, {u"", u"Soil\rtype"}, {u"Water content", u"Water"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TSClass_LegendItem* item = items->Item(i);
    EXPECT_EQ(item->Text(), expected[i].Text);
    ASSERT_EQ(item->LegendSymbols()->Count(), 1);
    const auto* symbol = item->LegendSymbols()->ObjectAt(0)->As<TSClass_SymbolText>();
    ASSERT_NE(symbol, nullptr);
    EXPECT_FALSE(symbol->UseRTFText());
    EXPECT_EQ(symbol->SymbolString(), expected[i].Title);
  }

  for (TGrfReportType type : {grfrp_calculated, grfrp_plugin}) {
    definition->SetReportType(type);
    dr::LEGEND_FinalCalculation(*items, definition.get());
    EXPECT_EQ(items->Count(), 0);
  }
  dr::LEGEND_FinalCalculation(*items, nullptr);
  EXPECT_EQ(items->Count(), 0);
}

// Drawing into an export group (no device): everything goes into one block
// of the element on its layer.
TEST_F(DrawReportDrawTest, ExportIntoTheElementsBlock) {
  AddLine({u"2", u"sand"});
  AddLine({u"4", u"clay"});
  element->ExtR = TRect{100, 200, 700, 1200};
  TGrfExpRecorder parent;
  dr::TDrawReportContext ctx = Context(nullptr);
  ctx.ParentClass = &parent;
  ctx.Layer = 3;
  dr::DrawToDevice(ctx);
  ASSERT_EQ(parent.Groups.size(), 1u);
  std::vector<std::string> items;
  std::function<void(const TGrfExpRecorder&)> collect = [&](const TGrfExpRecorder& g) {
    items.insert(items.end(), g.Items.begin(), g.Items.end());
    for (const auto& sub : g.Groups) collect(*sub);
  };
  collect(*parent.Groups[0]);
  auto has = [&](const std::string& item) { return std::find(items.begin(), items.end(), item) != items.end(); };
  EXPECT_TRUE(has("Base L0 100 200 700 1200 "));  // the block spans the element
  for (const char* line : {"Line L3 s1 c68 w1 300 200 300 280", "Line L3 s1 c34 w1 300 280 300 330",
                           "Line L3 s1 c17 w1 100 330 300 330", "Line L3 s1 c17 w1 300 330 700 330",
                           "Line L3 s1 c51 w1 100 280 700 280", "Line L3 s1 c51 w1 700 380 100 380"})
    EXPECT_TRUE(has(line)) << line;
  for (const char* text : {"Depth", "Soil", "2", "sand", "4", "clay"})
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const std::string& i) {
      return i.rfind("Text L3 ", 0) == 0 && i.size() > std::strlen(text) &&
             i.compare(i.size() - std::strlen(text) - 1, std::string::npos, std::string(" ") + text) == 0;
    })) << text;
}

TEST_F(DrawReportDrawTest, ExtentAndDragOutline) {
  EXPECT_EQ(dr::Extent(100, 200, 600, 1000, 40), (TRect{140, 200, 740, 1200}));
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  dr::DrawFaksOutline(dc, world, TRect{140, 200, 740, 1200}, 10, -20);
  const TDrawn d = Read(dc.Recording());
  // Four corner marks of (150, 180)-(750, 1180), two strokes each, running
  // 5 pixels (the device end point excluded) along the edges from the corner.
  const TPoint corners[] = {{150, 180}, {750, 180}, {150, 1180}, {750, 1180}};
  int strokes = 0;
  int perCorner[4] = {0, 0, 0, 0};
  for (const auto& [color, list] : d.Strokes)
    for (const std::string& s : list) {
      ++strokes;
      int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      ASSERT_EQ(std::sscanf(s.c_str(), "%d,%d %d,%d", &x1, &y1, &x2, &y2), 4) << s;
      bool atCorner = false;
      for (int i = 0; i < 4; ++i) {
        const TPoint c = corners[i];
        if ((x1 == c.X && y1 == c.Y) || (x2 == c.X && y2 == c.Y)) {
          ++perCorner[i];
          atCorner = true;
        }
      }
      EXPECT_TRUE(atCorner) << s;
      const int length = std::abs(x2 - x1) + std::abs(y2 - y1);
      EXPECT_TRUE(length == 5 || length == 6) << s;
      EXPECT_TRUE(x1 == x2 || y1 == y2) << s;
    }
  EXPECT_EQ(strokes, 8);
  for (int n : perCorner) EXPECT_EQ(n, 2);

  // The element shows the corner marks while it is moved whole; a dragged
  // corner shows the outline of any element.
  auto report = TS_Stavix::CreateRoot<TSClass_DrawReport>();
  auto plain = TS_Stavix::CreateRoot<TSClass_GraphicElementar>();
  report->ExtR = plain->ExtR = TRect{140, 200, 740, 1200};
  for (uint8_t corner : {0, 2, 4}) {
    SCOPED_TRACE(int(corner));
    gfx::RecordingDC drawn(TRect{0, 0, 2100, 2970}), expected(TRect{0, 0, 2100, 2970});
    report->DrawFaks(drawn, fm_draw, world, corner, 10, -20);
    if (corner == 0)
      dr::DrawFaksOutline(expected, world, report->ExtR, 10, -20);
    else
      plain->DrawFaks(expected, fm_draw, world, corner, 10, -20);
    const TDrawn a = Read(drawn.Recording()), b = Read(expected.Recording());
    EXPECT_EQ(a.Strokes, b.Strokes);
    EXPECT_EQ(a.Rectangles, b.Rectangles);
    EXPECT_FALSE(a.Strokes.empty() && a.Rectangles.empty());
  }
}

}  // namespace
