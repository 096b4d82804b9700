#pragma once
// Text through pango and fontconfig: measuring (every back end) and drawing
// onto cairo (the cairo back ends). Font heights are given in device pixels;
// the common Windows faces map to the Liberation fonts.
#include "core/StavixTypes.h"
#include "graphics/GfxDeviceContext.h"

typedef struct _cairo cairo_t;

namespace stavix::gfx {

// The fontconfig family of a face name ("Arial" is "Liberation Sans").
std::string FontFamilyFor(StringView face);
// Width and height of one line of text in device pixels. Each thread keeps
// what it measured in a bounded table (4 MB), so a text is shaped once; the
// Uncached forms always ask pango.
TSize MeasureText(const TFontDesc& font, double pixelHeight, StringView text);
TSize MeasureTextUncached(const TFontDesc& font, double pixelHeight, StringView text);
TTextMetrics MeasureFont(const TFontDesc& font, double pixelHeight);
TTextMetrics MeasureFontUncached(const TFontDesc& font, double pixelHeight);
// Draws one line of text with its reference point at device (x, y) aligned
// by the text-alignment flags, rotated by the font's escapement; an opaque
// background fills the text cell with bk first. Each thread keeps the texts
// it laid out (4 MB) with one pango context per state of the cairo context
// (font options of target and context, transformation), so a text drawn
// again is not laid out again; the Uncached form lays it out each time.
void DrawTextCairo(cairo_t* cr, const TFontDesc& font, double pixelHeight, double x, double y, uint32_t align,
                   StringView text, TColor color, bool opaque, TColor bk);
void DrawTextCairoUncached(cairo_t* cr, const TFontDesc& font, double pixelHeight, double x, double y, uint32_t align,
                           StringView text, TColor color, bool opaque, TColor bk);
// How many texts this thread drew from kept masks (DrawTextCairo on a raster
// page draws a text it drew before from the mask of its glyphs).
size_t DrawnFromKeptMasks();

}  // namespace stavix::gfx
