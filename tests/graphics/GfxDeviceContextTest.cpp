#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GfxTestPage.h"
#include "core/EStavixError.h"
#include "graphics/GfxCairo.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GfxRecording.h"
#include "graphics/GfxText.h"

namespace stavix::gfx {
namespace {

// The dump lines of the records that are no selections (the geometry).
std::vector<std::string> Geometry(const TRecording& rec) {
  std::vector<std::string> out;
  std::string all = rec.Dump();
  size_t at = 0;
  while (at < all.size()) {
    const size_t nl = all.find('\n', at);
    std::string line = all.substr(at, nl - at);
    at = nl + 1;
    if (line.rfind("Select", 0) != 0) out.push_back(line);
  }
  return out;
}

TEST(GfxShapes, DreieckOrientations) {
  struct Case {
    int32_t orient;
    bool filled;
    const char* expected;
  };
  // apex (100, 100), half width 20, height 30
  const Case cases[] = {
      {1, true, "PolyPolygon [3] 100,100 80,70 120,70"},
      {2, true, "PolyPolygon [3] 100,100 70,80 70,120"},
      {3, true, "PolyPolygon [3] 100,100 80,130 120,130"},
      {4, true, "PolyPolygon [3] 100,100 130,80 130,120"},
      {0, true, "PolyPolygon [3] 100,100 130,80 130,120"},
      {1, false, "Polyline 100,100 80,70 120,70 100,100"},
      {3, false, "Polyline 100,100 80,130 120,130 100,100"},
  };
  for (const Case& c : cases) {
    RecordingDC dc(TRect{0, 0, 200, 200});
    Dreieck(dc, 100, 100, 20, 30, c.orient, c.filled);
    EXPECT_EQ(Geometry(dc.Recording()), std::vector<std::string>{c.expected}) << "orientation " << c.orient;
  }
}

// Shapes reaching the 32-bit edge are recorded with extents that end there.
TEST(GfxShapes, ExtentsSaturateAtThe32BitEdge) {
  RecordingDC dc(TRect{0, 0, 200, 200});
  const int32_t max = std::numeric_limits<int32_t>::max();
  const TPoint pts[] = {{10, 10}, {max, 10}, {max, max}};
  dc.Polygon(pts);
  ASSERT_TRUE(dc.Recording().HasBounds);
  EXPECT_EQ(dc.Recording().Bounds.Left, 10);
  EXPECT_EQ(dc.Recording().Bounds.Right, max);
  EXPECT_EQ(dc.Recording().Bounds.Bottom, max);
}

TEST(GfxShapes, RectangleEdgesDrawsFourCornerMarks) {
  RecordingDC dc(TRect{0, 0, 200, 200});
  RectangleEdges(dc, 10, 20, 110, 90, 5);
  const std::vector<std::string> expected = {
      "MoveTo 10 25", "LineTo 10 20", "LineTo 16 20",     // top left
      "MoveTo 105 20", "LineTo 110 20", "LineTo 110 26",  // top right
      "MoveTo 110 85", "LineTo 110 90", "LineTo 104 90",  // bottom right
      "MoveTo 15 90", "LineTo 10 90", "LineTo 10 84",     // bottom left
  };
  EXPECT_EQ(Geometry(dc.Recording()), expected);
}

TEST(GfxShapes, SelectionPointsOnChosenCorners) {
  RecordingDC dc(TRect{0, 0, 200, 200});
  DrawSelectionPoints(dc, TRect{10, 20, 110, 90}, 3, src_TopRight | src_BottomLeft);
  const std::vector<std::string> expected = {"Rectangle 107 17 114 24", "Rectangle 7 87 14 94"};
  EXPECT_EQ(Geometry(dc.Recording()), expected);

  // a 7 × 7 pixel square centred on the corner
  CairoRasterDC ras(40, 40);
  BrushSelection black(ras, CreateSolidBrush(clBlack));
  DrawSelectionPoints(ras, TRect{20, 20, 30, 30}, 3, src_TopLeft);
  EXPECT_EQ(ras.Pixel(17, 17), clBlack);
  EXPECT_EQ(ras.Pixel(23, 23), clBlack);
  EXPECT_EQ(ras.Pixel(16, 20), clWhite);
  EXPECT_EQ(ras.Pixel(24, 20), clWhite);
  EXPECT_EQ(ras.Pixel(20, 24), clWhite);
}

TEST(GfxRecording, TestPageRecordsTheStreamItPaints) {
  RecordingDC first(TRect{0, 0, kTestPageWidth, kTestPageHeight});
  DrawTestPage(first);
  const auto page = first.TakeRecording();
  ASSERT_FALSE(page->Records.empty());

  // replaying the recording records the same stream again
  RecordingDC second(TRect{0, 0, kTestPageWidth, kTestPageHeight});
  page->PlayTo(second);
  EXPECT_EQ(second.Recording().Dump(), page->Dump());
  EXPECT_EQ(second.Recording().Bounds, page->Bounds);

  // and paints the same pixels as drawing the page directly
  CairoRasterDC direct(kTestPageWidth, kTestPageHeight);
  DrawTestPage(direct);
  CairoRasterDC replayed(kTestPageWidth, kTestPageHeight);
  page->PlayTo(replayed);
  EXPECT_TRUE(direct.ToBitmap().Pixels == replayed.ToBitmap().Pixels);

  // every selection of the page is undone at its end
  EXPECT_EQ(page->Dump().substr(0, 9), "SelectPen");
  EXPECT_NE(page->Dump().find("SelectPen style=0 cosmetic width=0 color=000000\n"), std::string::npos);
  EXPECT_TRUE(page->HasBounds);
  EXPECT_EQ(page->Bounds, (TRect{20, 20, 301, 284}));
}

TEST(GfxRecording, PlayIntoMapsTheFrameOntoTheBox) {
  RecordingDC src(TRect{0, 0, 100, 100});
  {
    PenSelection none(src, StockNullPen());
    BrushSelection black(src, CreateSolidBrush(clBlack));
    src.Rectangle(0, 0, 100, 100);
  }
  CairoRasterDC ras(80, 80);
  src.Recording().PlayInto(ras, TRect{10, 10, 60, 60});
  EXPECT_EQ(ras.Pixel(10, 10), clBlack);
  EXPECT_EQ(ras.Pixel(59, 59), clBlack);
  EXPECT_EQ(ras.Pixel(60, 60), clWhite);
  EXPECT_EQ(ras.Pixel(9, 30), clWhite);
  // the target's state and mapping are as before
  EXPECT_EQ(ras.BaseMapping(), TMapping());
  EXPECT_EQ(ras.CurrentPen(), StockBlackPen());
}

TEST(GfxGuards, SelectionsAreRestoredWhenAPrimitiveThrows) {
  RecordingDC dc(TRect{0, 0, 100, 100});
  const Pen pen0 = dc.CurrentPen();
  const Brush brush0 = dc.CurrentBrush();
  const Font font0 = dc.CurrentFont();
  const std::vector<TPoint> badBezier = {{0, 0}, {10, 10}};
  try {
    PenSelection pen(dc, CreatePen(PenStyle::Dash, 3, clRed));
    BrushSelection brush(dc, CreateHatchBrush(HatchStyle::Cross, clBlue));
    FontSelection font(dc, CreateFont(TFontDesc()));
    Rop2Selection rop(dc, Rop2::NotXorPen);
    StateGuard state(dc);
    dc.IntersectClipRect(TRect{0, 0, 10, 10});
    dc.PolyBezier(badBezier);
    FAIL() << "a curve of two points is refused";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 60960);
  }
  EXPECT_EQ(dc.CurrentPen(), pen0);
  EXPECT_EQ(dc.CurrentBrush(), brush0);
  EXPECT_EQ(dc.CurrentFont(), font0);
  EXPECT_EQ(dc.GetROP2(), Rop2::CopyPen);
  // the clip rectangle left with the saved state: drawing reaches the whole page again
  CairoRasterDC ras(20, 20);
  {
    StateGuard state(ras);
    ras.IntersectClipRect(TRect{0, 0, 5, 5});
    EXPECT_THROW(ras.DrawBitmap(TRect{0, 0, 5, 5}, TBitmap(), TRect{0, 0, 1, 1}), EStavixError);
  }
  BrushSelection black(ras, CreateSolidBrush(clBlack));
  PenSelection none(ras, StockNullPen());
  ras.Rectangle(0, 0, 20, 20);
  EXPECT_EQ(ras.Pixel(15, 15), clBlack);
}

TEST(GfxRaster, RectangleEdgesAreExclusiveAtRightAndBottom) {
  CairoRasterDC dc(kTestPageWidth, kTestPageHeight);
  DrawTestPage(dc);
  const TRect r = kTestPageRectangle;
  struct Probe {
    int32_t x, y;
    TColor expected;
  };
  const Probe probes[] = {
      {r.Left, r.Top, clBlack},              {r.Right - 1, r.Bottom - 1, clBlack},
      {r.Right - 1, (r.Top + r.Bottom) / 2, clBlack}, {(r.Left + r.Right) / 2, r.Bottom - 1, clBlack},
      {r.Right, (r.Top + r.Bottom) / 2, clWhite},     {(r.Left + r.Right) / 2, r.Bottom, clWhite},
      {r.Left - 1, r.Top, clWhite},          {r.Left + 1, r.Top + 1, clRed},
      {r.Right - 2, r.Bottom - 2, clRed},
  };
  for (const Probe& p : probes) EXPECT_EQ(dc.Pixel(p.x, p.y), p.expected) << p.x << "," << p.y;
}

TEST(GfxRaster, CosmeticPenIsOnePixelAndLinesEndBeforeTheirLastPoint) {
  CairoRasterDC dc(60, 20);
  dc.MoveTo(10, 5);
  dc.LineTo(50, 5);
  EXPECT_EQ(dc.Pixel(10, 5), clBlack);
  EXPECT_EQ(dc.Pixel(49, 5), clBlack);
  EXPECT_EQ(dc.Pixel(50, 5), clWhite);
  EXPECT_EQ(dc.Pixel(30, 4), clWhite);
  EXPECT_EQ(dc.Pixel(30, 6), clWhite);
  EXPECT_EQ(dc.Pixel(9, 5), clWhite);
}

TEST(GfxRaster, NullPenAndHollowBrushDrawNothing) {
  CairoRasterDC dc(50, 50);
  {
    PenSelection pen(dc, StockNullPen());
    BrushSelection brush(dc, StockHollowBrush());
    dc.Rectangle(5, 5, 45, 45);
    dc.Ellipse(5, 5, 45, 45);
    dc.MoveTo(0, 0);
    dc.LineTo(50, 50);
    const std::vector<TPoint> tri = {{10, 10}, {40, 10}, {25, 40}};
    dc.Polygon(tri);
  }
  const TBitmap b = dc.ToBitmap();
  for (uint32_t px : b.Pixels) ASSERT_EQ(px & 0xFFFFFF, 0xFFFFFFu);
  // a geometric pen scales with the mapping: 2 units at scale 5 are 10 pixels
  TMapping m;
  m.ScaleX = m.ScaleY = 5;
  dc.SetMapping(m);
  TPenDesc wide;
  wide.Geometric = true;
  wide.Width = 2;
  wide.EndCap = PenEndCap::Flat;
  PenSelection pen(dc, CreatePen(wide));
  dc.MoveTo(1, 5);
  dc.LineTo(9, 5);
  EXPECT_EQ(dc.Pixel(25, 21), clBlack);
  EXPECT_EQ(dc.Pixel(25, 29), clBlack);
  EXPECT_EQ(dc.Pixel(25, 19), clWhite);
  EXPECT_EQ(dc.Pixel(25, 30), clWhite);
}

TEST(GfxRaster, NotXorPenDrawnTwiceRestoresThePage) {
  CairoRasterDC dc(30, 30);
  {
    BrushSelection red(dc, CreateSolidBrush(clRed));
    dc.Rectangle(0, 0, 15, 30);
  }
  const TBitmap before = dc.ToBitmap();
  Rop2Selection rop(dc, Rop2::NotXorPen);
  BrushSelection black(dc, CreateSolidBrush(clBlack));
  dc.Rectangle(5, 5, 25, 25);
  EXPECT_NE(dc.Pixel(20, 20), clWhite);
  dc.Rectangle(5, 5, 25, 25);
  EXPECT_TRUE(dc.ToBitmap().Pixels == before.Pixels);
}

TEST(GfxMeasure, FixedAdvanceAndFonts) {
  MeasureDC fixed(TextMeasure::FixedAdvance);
  EXPECT_EQ(fixed.DpiX(), 96);
  TFontDesc f;
  f.Height = -20;
  FontSelection sel(fixed, CreateFont(f));
  EXPECT_EQ(fixed.GetTextExtent(u"abcd"), (TSize{40, 20}));
  EXPECT_EQ(fixed.GetTextMetrics().Ascent, 16);
  EXPECT_EQ(fixed.GetTextMetrics().Descent, 4);

  MeasureDC fonts;
  FontSelection sel2(fonts, CreateFont(f));
  const TSize one = fonts.GetTextExtent(u"W");
  const TSize four = fonts.GetTextExtent(u"WWWW");
  EXPECT_GT(one.CX, 5);
  EXPECT_NEAR(four.CX, 4 * one.CX, 4);
  EXPECT_GE(one.CY, 18);
  EXPECT_LE(one.CY, 30);
  // logical units at a mapping of 2 device pixels per unit: the same text in half the units
  TMapping m;
  m.ScaleX = m.ScaleY = 2;
  fonts.SetMapping(m);
  TFontDesc f10 = f;
  f10.Height = -10;
  FontSelection sel3(fonts, CreateFont(f10));
  EXPECT_NEAR(fonts.GetTextExtent(u"WWWW").CX * 2, four.CX, 2);
}

}  // namespace
}  // namespace stavix::gfx

namespace stavix::gfx {
namespace {

TEST(GfxMapping, WindowOntoViewport) {
  struct Case {
    TPoint wOrg, wExt, vOrg, vExt;
    double x, y, devX, devY;
  };
  const Case cases[] = {
      {{0, 0}, {2100, 2970}, {0, 0}, {210, 297}, 1050, 2970, 105, 297},
      {{100, 100}, {200, 100}, {10, 20}, {400, -100}, 300, 150, 410, -30},
      {{0, 0}, {0, 0}, {5, 5}, {10, 10}, 3, 4, 8, 9},  // an empty window keeps scale 1
  };
  for (const Case& c : cases) {
    const TMapping m = WindowToViewport(c.wOrg, c.wExt, c.vOrg, c.vExt);
    EXPECT_DOUBLE_EQ(m.DevX(c.x), c.devX);
    EXPECT_DOUBLE_EQ(m.DevY(c.y), c.devY);
  }
  // a mapping after another: the inner one first
  TMapping inner, outer;
  inner.ScaleX = 2, inner.OffsetX = 3;
  outer.ScaleX = 10, outer.OffsetX = 1;
  EXPECT_DOUBLE_EQ(outer.After(inner).DevX(5), outer.DevX(inner.DevX(5)));
}

}  // namespace
}  // namespace stavix::gfx

namespace stavix::gfx {
namespace {

TEST(GfxRaster, BrushesAndClipping) {
  // hatch lines lie on device rows 4, 12, 20, ...; between them the page
  // shows through in transparent mode and the background colour in opaque mode
  struct Case {
    BkMode mode;
    TColor between;
  };
  for (const Case& c : {Case{BkMode::Transparent, clWhite}, Case{BkMode::Opaque, clBlue}}) {
    CairoRasterDC dc(32, 32);
    dc.SetBkMode(c.mode);
    dc.SetBkColor(clBlue);
    PenSelection none(dc, StockNullPen());
    BrushSelection hatch(dc, CreateHatchBrush(HatchStyle::Horizontal, clRed));
    dc.Rectangle(0, 0, 32, 32);
    EXPECT_EQ(dc.Pixel(10, 12), clRed);
    EXPECT_EQ(dc.Pixel(10, 13), c.between);
  }
  // a pattern brush tiles its bitmap from the device origin
  auto checker = std::make_shared<TBitmap>(2, 2, 0xFFFFFFFF);
  checker->Pixels[0] = checker->Pixels[3] = 0xFF000000;
  CairoRasterDC dc(20, 20);
  {
    PenSelection none(dc, StockNullPen());
    BrushSelection pattern(dc, CreatePatternBrush(checker));
    dc.Rectangle(0, 0, 20, 20);
  }
  EXPECT_EQ(dc.Pixel(4, 6), clBlack);
  EXPECT_EQ(dc.Pixel(5, 6), clWhite);
  // a clip polygon keeps the fill inside the triangle
  CairoRasterDC clip(40, 40);
  const std::vector<TPoint> tri = {{0, 0}, {40, 0}, {0, 40}};
  clip.IntersectClipPolygon(tri);
  clip.FillRect(TRect{0, 0, 40, 40}, CreateSolidBrush(clBlack));
  EXPECT_EQ(clip.Pixel(5, 5), clBlack);
  EXPECT_EQ(clip.Pixel(35, 35), clWhite);
  clip.ResetClip();
  clip.FillRect(TRect{30, 30, 40, 40}, CreateSolidBrush(clBlack));
  EXPECT_EQ(clip.Pixel(35, 35), clBlack);
}

}  // namespace
}  // namespace stavix::gfx

// The kept measurements answer exactly what pango answers: texts with
// accents, long words and line breaks in two fonts and styles, measured
// cached twice (the second from the table) and uncached.
TEST(GfxMeasure, KeptTextMeasurementsAgreeWithPango) {
  using stavix::gfx::MeasureFont;
  using stavix::gfx::MeasureFontUncached;
  using stavix::gfx::MeasureText;
  using stavix::gfx::MeasureTextUncached;
  const std::vector<stavix::String> texts = {
      u"",
      u"W",
      u"Silt, grey",
      u"Gr\u00F6\u00DFe \u00C4nderung \u00E9t\u00E9 \u0141\u00F3d\u017A",
      u"Donaudampfschifffahrtsgesellschaftskapit\u00E4nswitwenrentenversicherung",
      u"line one\r\nline two\nline three",
      u"  leading and trailing  ",
      u"0.00-2.00 m",
  };
  stavix::gfx::TFontDesc sans;
  stavix::gfx::TFontDesc serif;
  serif.Face = u"Times New Roman";
  serif.Height = 17;
  serif.Weight = 700;
  serif.Italic = true;
  for (const stavix::gfx::TFontDesc& font : {sans, serif}) {
    for (const double px : {9.0, 13.5, 40.0}) {
      const auto metrics = MeasureFontUncached(font, px);
      for (int round = 0; round < 2; ++round) {
        const auto kept = MeasureFont(font, px);
        EXPECT_EQ(kept.Ascent, metrics.Ascent);
        EXPECT_EQ(kept.Descent, metrics.Descent);
        EXPECT_EQ(kept.Height, metrics.Height);
        EXPECT_EQ(kept.AveCharWidth, metrics.AveCharWidth);
      }
      for (const stavix::String& text : texts) {
        const stavix::gfx::TSize direct = MeasureTextUncached(font, px, text);
        for (int round = 0; round < 2; ++round)
          EXPECT_EQ(MeasureText(font, px, text), direct) << stavix::ToUtf8(text) << " at " << px << " px";
      }
    }
  }
  // A style the key must tell apart: the bold text is wider than the plain one.
  stavix::gfx::TFontDesc bold = sans;
  bold.Weight = 700;
  EXPECT_GT(MeasureText(bold, 20, u"Made ground").CX, MeasureText(sans, 20, u"Made ground").CX);
}

namespace {

// A font of the text-drawing tests.
stavix::gfx::TFontDesc TextFont(const char16_t* face, int32_t height, int32_t weight, bool italic, bool underline,
                                int32_t escapement) {
  return stavix::gfx::TFontDesc{.Face = face,
                                .Height = height,
                                .Weight = weight,
                                .Italic = italic,
                                .Underline = underline,
                                .Escapement = escapement};
}

}  // namespace

// Text drawn from the kept layouts gives the pixels of text laid out anew:
// one text in several states of the cairo context (transformation, font
// options of the context), fonts, alignments, a rotation and an opaque
// cell, each drawn twice through the kept layouts (the second from the
// table, after the other states were drawn) and once uncached.
TEST(GfxMeasure, KeptTextLayoutsDrawTheSamePixels) {
  using stavix::gfx::DrawTextCairo;
  using stavix::gfx::DrawTextCairoUncached;
  namespace TA = stavix::gfx::TextAlign;
  struct TState {
    double Scale;
    cairo_hint_metrics_t Metrics;
  };
  const TState states[] = {{1.0, CAIRO_HINT_METRICS_DEFAULT}, {1.37, CAIRO_HINT_METRICS_DEFAULT},
                           {1.0, CAIRO_HINT_METRICS_OFF}};
  struct TCase {
    const char16_t* Face;
    int32_t Height;
    int32_t Weight;
    bool Italic, Underline;
    int32_t Escapement;
    uint32_t Align;
    bool Opaque;
    const char16_t* Text;
  };
  const TCase cases[] = {
      {u"Arial", 12, 400, false, false, 0, TA::Left | TA::Top, false, u"Silt, grey"},
      {u"Arial", -11, 700, false, true, 0, TA::Right | TA::Baseline, false, u"0.00-2.00 m"},
      {u"Times New Roman", 17, 400, true, false, 900, TA::Center | TA::Bottom, true, u"Gr\u00F6\u00DFe \u00E9t\u00E9"},
      {u"Courier New", 9, 400, false, false, 450, TA::Center | TA::Baseline, true, u"W"},
  };
  auto draw = [&](const TState& state, const TCase& c, bool kept) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 160, 120);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, state.Scale, state.Scale);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, state.Metrics);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
    const stavix::gfx::TFontDesc font = TextFont(c.Face, c.Height, c.Weight, c.Italic, c.Underline, c.Escapement);
    const double px = std::abs(c.Height * 1.3);
    (kept ? DrawTextCairo : DrawTextCairoUncached)(cr, font, px, 60.3, 50.6, c.Align, c.Text,
                                                   stavix::gfx::TColor(0x203040), c.Opaque,
                                                   stavix::gfx::TColor(0xC0E0F0));
    cairo_surface_flush(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    std::string pixels(reinterpret_cast<const char*>(d), size_t(stride) * 120);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return pixels;
  };
  for (int round = 0; round < 2; ++round) {
    for (const TState& state : states) {
      for (const TCase& c : cases) {
        const std::string fresh = draw(state, c, false);
        EXPECT_NE(fresh, draw(states[0], TCase{c.Face, c.Height, c.Weight, c.Italic, c.Underline, c.Escapement,
                                               c.Align, c.Opaque, u""}, false));
        EXPECT_EQ(draw(state, c, true), fresh)
            << "round " << round << ", scale " << state.Scale << ", " << stavix::ToUtf8(c.Text);
      }
    }
  }
}

// Text drawn again on a raster page comes from the kept mask of its glyphs and
// has the pixels of text drawn by pango: fonts, sizes, overlapping and
// accented glyphs, every alignment (centred texts fall on half pixels), an
// opaque cell, clip rectangles that cut the text, pages of both formats over
// stripes of colour, and the cases that must go back to pango (a rotation, an
// underline, glyphs the font lacks, a point between pixels, a clip between
// pixels, a scaled page), each drawn twice from the table and once anew.
TEST(GfxMeasure, KeptTextMasksDrawTheSamePixels) {
  using stavix::gfx::DrawTextCairo;
  using stavix::gfx::DrawTextCairoUncached;
  namespace TA = stavix::gfx::TextAlign;
  struct TFont {
    const char16_t* Face;
    int32_t Height, Weight;
    bool Italic, Underline;
    int32_t Escapement;
  };
  const TFont fonts[] = {{u"Arial", 12, 400, false, false, 0},     {u"Times New Roman", -23, 700, true, false, 0},
                         {u"Courier New", 7, 400, false, false, 0}, {u"Arial", 14, 400, false, true, 0},
                         {u"Arial", 14, 400, false, false, 900}};
  const char16_t* texts[] = {u"Silt, grey", u"ffffiiAVAVAWAf/", u"Gr\u00F6\u00DFe \u00E9t\u00E9 \u00C5", u"W",
                             u"\uE000\uE001 private", u"Ton \u03C3' = 12 kN/m\u00B2"};
  const uint32_t aligns[] = {TA::Left | TA::Top, TA::Center | TA::Baseline, TA::Right | TA::Bottom,
                             TA::Center | TA::Top};
  struct TPage {
    cairo_format_t Format;
    double X, Y;           // the text's point
    double ClipX, ClipW;   // a clip rectangle across the text (width 0: none)
    double Scale;
  };
  const TPage pages[] = {{CAIRO_FORMAT_RGB24, 80, 40, 0, 0, 1},   {CAIRO_FORMAT_ARGB32, 81, 47, 0, 0, 1},
                         {CAIRO_FORMAT_RGB24, 80, 40, 70, 23, 1}, {CAIRO_FORMAT_RGB24, 80.5, 40, 0, 0, 1},
                         {CAIRO_FORMAT_RGB24, 80, 40, 70.5, 23, 1}, {CAIRO_FORMAT_RGB24, 60, 30, 0, 0, 1.25}};
  auto draw = [&](const TPage& page, const TFont& f, const char16_t* text, uint32_t align, bool opaque, bool kept) {
    cairo_surface_t* s = cairo_image_surface_create(page.Format, 170, 90);
    cairo_t* cr = cairo_create(s);
    for (int i = 0; i < 17; ++i) {  // stripes, translucent on the ARGB page
      cairo_set_source_rgba(cr, (i % 3) / 2.0, (i % 5) / 4.0, (i % 7) / 6.0, 0.6 + (i % 2) * 0.4);
      cairo_rectangle(cr, i * 10, 0, 10, 90);
      cairo_fill(cr);
    }
    cairo_translate(cr, 3, -2);
    cairo_scale(cr, page.Scale, page.Scale);
    if (page.ClipW > 0) {
      cairo_rectangle(cr, page.ClipX, 0, page.ClipW, 90);
      cairo_clip(cr);
    }
    const stavix::gfx::TFontDesc font = TextFont(f.Face, f.Height, f.Weight, f.Italic, f.Underline, f.Escapement);
    (kept ? DrawTextCairo : DrawTextCairoUncached)(cr, font, std::abs(f.Height * 1.3), page.X, page.Y, align, text,
                                                   stavix::gfx::TColor(0x3070A0), opaque,
                                                   stavix::gfx::TColor(0xC0E0F0));
    cairo_surface_flush(s);
    std::string pixels(reinterpret_cast<const char*>(cairo_image_surface_get_data(s)),
                       size_t(cairo_image_surface_get_stride(s)) * 90);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return pixels;
  };
  const size_t before = stavix::gfx::DrawnFromKeptMasks();
  size_t plain = 0;  // draws that must come from a mask
  for (const TPage& page : pages)
    for (const TFont& f : fonts)
      for (const char16_t* text : texts)
        for (const uint32_t align : aligns)
          for (const bool opaque : {false, true}) {
            const std::string fresh = draw(page, f, text, align, opaque, false);
            for (int round = 0; round < 2; ++round)
              EXPECT_EQ(draw(page, f, text, align, opaque, true), fresh)
                  << stavix::ToUtf8(text) << ", font " << stavix::ToUtf8(f.Face) << " " << f.Height << ", align "
                  << align << ", page at " << page.X << "," << page.Y << " clip " << page.ClipX << ", round "
                  << round;
            const bool maskable = page.X == std::floor(page.X) && page.ClipX == std::floor(page.ClipX) &&
                                  page.Scale == 1 && !f.Underline && f.Escapement == 0 && text[0] != u'\uE000';
            if (maskable && text[0] != u'T') plain += 2;  // the Greek letters may come from a second font
          }
  EXPECT_GE(stavix::gfx::DrawnFromKeptMasks() - before, plain) << "the texts that may come from masks did";
}
