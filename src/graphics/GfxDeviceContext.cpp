/*
 * Keeps the state and the argument checks of a GDI-like device context and leaves the drawing to
 * the back end. A setter stores the new value in st_ first and then calls an On... hook, so the
 * hook already reads the new state. Primitives pass logical coordinates on to the Do... hooks,
 * after a check where bad input could reach the back end. Clip shapes are the exception in st_:
 * they are stored in device pixels, while their hooks still get the logical ones. The creators and
 * stock objects at the top supply the shared pens, brushes and fonts, and the shape helpers at the
 * end draw through the public primitives alone.
 */
#include "graphics/GfxDeviceContext.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/EStavixError.h"
#include "graphics/GfxText.h"

namespace stavix::gfx {

// A negative side counts as 0 for the buffer, but Width and Height keep the value given, which
// DrawBitmap rejects. Both sides are widened to size_t before the product, so large pictures do
// not overflow 32 bits.
TBitmap::TBitmap(int32_t w, int32_t h, uint32_t fill)
    : Width(w), Height(h), Pixels(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), fill) {}

// Geometric stays false, so pens made this way have their width in device pixels and do not scale
// with the mapping.
Pen CreatePen(PenStyle style, int32_t width, TColor color) {
  TPenDesc d;
  d.Style = style;
  d.Width = width;
  d.Color = color;
  return CreatePen(std::move(d));
}
Pen CreatePen(TPenDesc desc) {
  if (desc.Width < 0) desc.Width = 0;
  return std::make_shared<const TPenDesc>(std::move(desc));
}
Brush CreateSolidBrush(TColor color) {
  TBrushDesc d;
  d.Color = color;
  return CreateBrush(std::move(d));
}
Brush CreateHatchBrush(HatchStyle hatch, TColor color) {
  TBrushDesc d;
  d.Style = BrushStyle::Hatched;
  d.Hatch = hatch;
  d.Color = color;
  return CreateBrush(std::move(d));
}
Brush CreatePatternBrush(std::shared_ptr<const TBitmap> pattern) {
  TBrushDesc d;
  d.Style = BrushStyle::Pattern;
  d.Pattern = std::move(pattern);
  // a pattern without pixels fills nothing
  if (!d.Pattern || d.Pattern->Width <= 0 || d.Pattern->Height <= 0) d.Style = BrushStyle::Hollow;
  return CreateBrush(std::move(d));
}
Brush CreateBrush(TBrushDesc desc) { return std::make_shared<const TBrushDesc>(std::move(desc)); }
Font CreateFont(TFontDesc desc) { return std::make_shared<const TFontDesc>(std::move(desc)); }

// Stock objects are never changed. Each thread has its own: one shared by
// all would have its use count changed by every thread at each selection.
Pen StockBlackPen() {
  // Built at the first call in a thread and returned again by later calls there. Two threads get
  // different pointers, so compare the description, not the pointer, across threads.
  thread_local const Pen p = CreatePen(PenStyle::Solid, 0, clBlack);
  return p;
}
Pen StockNullPen() {
  thread_local const Pen p = CreatePen(PenStyle::Null, 0, clBlack);
  return p;
}
Brush StockWhiteBrush() {
  thread_local const Brush b = CreateSolidBrush(clWhite);
  return b;
}
Brush StockHollowBrush() {
  thread_local const Brush b = [] {
    TBrushDesc d;
    d.Style = BrushStyle::Hollow;
    return CreateBrush(d);
  }();
  return b;
}
Font StockDefaultFont() {
  thread_local const Font f = CreateFont(TFontDesc());
  return f;
}

// Multiplies out outer(inner(x)). With inner scale 2, offset 3 and this scale 10, offset 5, the
// result has scale 20 and offset 35: x = 1 gives 55, the same as 1 to 5 to 55 in two steps.
TMapping TMapping::After(const TMapping& inner) const {
  TMapping m;
  m.ScaleX = inner.ScaleX * ScaleX;
  m.ScaleY = inner.ScaleY * ScaleY;
  m.OffsetX = inner.OffsetX * ScaleX + OffsetX;
  m.OffsetY = inner.OffsetY * ScaleY + OffsetY;
  return m;
}

// The offset is chosen so that the window origin lands on the viewport origin. Window origin 100,
// extent 1000 onto viewport origin 10, extent 500 gives scale 0.5 and offset -40, so 100 maps to
// 10 and 1100 to 510. A zero window extent gives scale 1 instead of a division by zero; extents of
// opposite sign flip the axis.
TMapping WindowToViewport(TPoint windowOrg, TPoint windowExt, TPoint viewportOrg, TPoint viewportExt) {
  TMapping m;
  m.ScaleX = windowExt.X ? double(viewportExt.X) / windowExt.X : 1.0;
  m.ScaleY = windowExt.Y ? double(viewportExt.Y) / windowExt.Y : 1.0;
  m.OffsetX = viewportOrg.X - windowOrg.X * m.ScaleX;
  m.OffsetY = viewportOrg.Y - windowOrg.Y * m.ScaleY;
  return m;
}

DeviceContext::DeviceContext(int32_t dpiX, int32_t dpiY, TextMeasure measure)
    : dpiX_(dpiX), dpiY_(dpiY), measure_(measure) {
  st_.CurPen = StockBlackPen();
  st_.CurBrush = StockWhiteBrush();
  st_.CurFont = StockDefaultFont();
}

// A null pen selects the stock one, so CurPen is never null; SelectBrush and SelectFont keep the
// same rule, and GetTextExtent relies on it when it dereferences CurFont.
Pen DeviceContext::SelectPen(Pen pen) {
  if (!pen) pen = StockBlackPen();
  Pen old = std::exchange(st_.CurPen, std::move(pen));
  OnState(StateChange::Pen, 0);
  return old;
}
Brush DeviceContext::SelectBrush(Brush brush) {
  if (!brush) brush = StockWhiteBrush();
  Brush old = std::exchange(st_.CurBrush, std::move(brush));
  OnState(StateChange::Brush, 0);
  return old;
}
Font DeviceContext::SelectFont(Font font) {
  if (!font) font = StockDefaultFont();
  Font old = std::exchange(st_.CurFont, std::move(font));
  OnState(StateChange::Font, 0);
  return old;
}
TColor DeviceContext::SetTextColor(TColor c) {
  // Only the low 24 bits are kept, so the returned old colour never carries a high byte.
  TColor old = std::exchange(st_.TextColor, c & 0xFFFFFF);
  OnState(StateChange::TextColor, 0);
  return old;
}
TColor DeviceContext::SetBkColor(TColor c) {
  TColor old = std::exchange(st_.BkColor, c & 0xFFFFFF);
  OnState(StateChange::BkColor, 0);
  return old;
}
BkMode DeviceContext::SetBkMode(BkMode m) {
  BkMode old = std::exchange(st_.Background, m);
  OnState(StateChange::BkMode, 0);
  return old;
}
uint32_t DeviceContext::SetTextAlign(uint32_t flags) {
  uint32_t old = std::exchange(st_.Align, flags);
  OnState(StateChange::TextAlign, 0);
  return old;
}
Rop2 DeviceContext::SetROP2(Rop2 r) {
  Rop2 old = std::exchange(st_.Rop, r);
  OnState(StateChange::Rop2, 0);
  return old;
}
PolyFillMode DeviceContext::SetPolyFillMode(PolyFillMode m) {
  PolyFillMode old = std::exchange(st_.FillMode, m);
  OnState(StateChange::FillMode, 0);
  return old;
}
ArcDirection DeviceContext::SetArcDirection(ArcDirection d) {
  ArcDirection old = std::exchange(st_.ArcDir, d);
  OnState(StateChange::ArcDir, 0);
  return old;
}
// Clip shapes already stored stay where they are on the device. The current position keeps its
// logical numbers and so moves with the new mapping.
void DeviceContext::SetMapping(const TMapping& m) {
  st_.Mapping = m;
  OnState(StateChange::Mapping, 0);
}

// The corners are mapped now, with the mapping in force at this call, so a later SetMapping does
// not move the clip.
void DeviceContext::IntersectClipRect(const TRect& r) {
  const TMapping e = Effective();
  auto rx = [&](int32_t x) { return int32_t(std::lround(e.DevX(x))); };
  auto ry = [&](int32_t y) { return int32_t(std::lround(e.DevY(y))); };
  // A negative scale swaps the edges; min and max put them back in order, so Left <= Right and Top
  // <= Bottom hold in the list.
  TRect d{std::min(rx(r.Left), rx(r.Right)), std::min(ry(r.Top), ry(r.Bottom)),
          std::max(rx(r.Left), rx(r.Right)), std::max(ry(r.Top), ry(r.Bottom))};
  st_.ClipRects.push_back(d);
  OnClipRect(r);
}
void DeviceContext::IntersectClipPolygon(std::span<const TPoint> pts) {
  const TMapping e = Effective();
  std::vector<TPoint> d;
  d.reserve(pts.size());
  for (const TPoint& p : pts) d.push_back({int32_t(std::lround(e.DevX(p.X))), int32_t(std::lround(e.DevY(p.Y)))});
  st_.ClipPolygons.push_back(std::move(d));
  OnClipPolygon(pts);
}
void DeviceContext::ResetClip() {
  st_.ClipRects.clear();
  st_.ClipPolygons.clear();
  OnResetClip();
}

// The level is the depth after the push, so the first save answers 1. StateGuard hands it back to
// RestoreDC, which also drops states saved above it and left open.
int32_t DeviceContext::SaveDC() {
  saved_.push_back(st_);
  OnState(StateChange::SaveDC, 0);
  return int32_t(saved_.size());
}
void DeviceContext::RestoreDC(int32_t level) {
  // negative: that many states back; positive: back to the state saved at that level
  const int32_t depth = int32_t(saved_.size());
  // With three states saved, -1 gives target 3 and pops one, while level 1 gives target 1 and pops
  // three. Level 0 and -4 both give target 0 and are ignored.
  const int32_t target = level < 0 ? depth + level + 1 : level;
  if (target < 1 || target > depth) return;  // nothing saved there: the state stays
  // Copied before the resize, which destroys the saved entry.
  st_ = saved_[size_t(target - 1)];
  saved_.resize(size_t(target - 1));
  OnState(StateChange::RestoreDC, depth - target + 1);
}

void DeviceContext::MoveTo(int32_t x, int32_t y) {
  st_.Position = {x, y};
  OnMoveTo(st_.Position);
}
void DeviceContext::LineTo(int32_t x, int32_t y) {
  const TPoint from = st_.Position;
  // The position moves before the hook runs, so the back end must take the start from the
  // argument, not from State().
  st_.Position = {x, y};
  DoLine(from, st_.Position);
}
void DeviceContext::Polyline(std::span<const TPoint> pts) {
  if (pts.size() < 2) return;
  DoPolyline(pts);
}
void DeviceContext::Polygon(std::span<const TPoint> pts) {
  if (pts.size() < 2) return;
  const int32_t n = int32_t(pts.size());
  DoPolyPolygon(pts, std::span<const int32_t>(&n, 1));
}
// Tests the sign before the cast, as a negative count would wrap to a huge size_t. The sum must
// match exactly so that a back end can walk pts by counts without running past the end. Single
// counts of 0 are passed on.
void DeviceContext::PolyPolygon(std::span<const TPoint> pts, std::span<const int32_t> counts) {
  size_t total = 0;
  for (int32_t c : counts) {
    if (c < 0) throw EStavixError::CreateRes(60960);
    total += size_t(c);
  }
  if (total != pts.size()) throw EStavixError::CreateRes(60960);
  if (total == 0) return;
  DoPolyPolygon(pts, counts);
}
void DeviceContext::PolyBezier(std::span<const TPoint> pts) {
  // One start point and three more per curve: 4, 7, 10 and so on. The size test must come first,
  // since for an empty span size() - 1 wraps to a multiple of 3 with a 64-bit size_t and would
  // pass the second test.
  if (pts.size() < 4 || (pts.size() - 1) % 3 != 0) throw EStavixError::CreateRes(60960);
  DoPolyBezier(pts);
}
void DeviceContext::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) { DoRectangle({l, t, r, b}); }
void DeviceContext::RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h) {
  DoRoundRect({l, t, r, b}, w, h);
}
void DeviceContext::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) { DoEllipse({l, t, r, b}); }
void DeviceContext::Arc(const TRect& box, TPoint start, TPoint end) { DoArc(0, box, start, end); }
void DeviceContext::Pie(const TRect& box, TPoint start, TPoint end) { DoArc(1, box, start, end); }
void DeviceContext::Chord(const TRect& box, TPoint start, TPoint end) { DoArc(2, box, start, end); }
void DeviceContext::FillRect(const TRect& r, const Brush& brush) { DoFillRect(r, brush ? brush : StockWhiteBrush()); }
void DeviceContext::SetPixel(int32_t x, int32_t y, TColor c) { DoSetPixel(x, y, c & 0xFFFFFF); }
void DeviceContext::TextOut(int32_t x, int32_t y, StringView text) {
  if (text.empty()) return;
  DoTextOut(x, y, text);
}
void DeviceContext::DrawBitmap(const TRect& dest, const TBitmap& bmp, const TRect& src, BitmapRop rop) {
  // Pixels is a public member, so its length is compared with the sides before a back end indexes
  // it.
  if (bmp.Width <= 0 || bmp.Height <= 0 || size_t(bmp.Width) * size_t(bmp.Height) != bmp.Pixels.size())
    throw EStavixError::CreateRes(60961);
  // The source part must be non-empty and lie wholly inside the bitmap; the destination box is
  // passed on unchecked.
  if (src.Left < 0 || src.Top < 0 || src.Right > bmp.Width || src.Bottom > bmp.Height || src.Left >= src.Right ||
      src.Top >= src.Bottom)
    throw EStavixError::CreateRes(60961);
  DoBitmap(dest, bmp, src, rop);
}

TSize DeviceContext::GetTextExtent(StringView text) {
  const TFontDesc& f = *st_.CurFont;
  const int32_t h = std::abs(f.Height);
  // Integer halves: Height -13 makes each code unit 6 wide, so five units measure 30 by 13.
  if (measure_ == TextMeasure::FixedAdvance) return {int32_t(text.size()) * (h / 2), h};
  const TMapping e = Effective();
  // Measures at the device size and scales back: Height -12 at scale 2 is measured at 24 pixels,
  // and a result 28 pixels high is returned as 14. The sign is dropped because a flipped axis does
  // not change a size, and a zero scale counts as 1 to keep the division valid.
  const double sy = std::abs(e.ScaleY) > 0 ? std::abs(e.ScaleY) : 1.0;
  const double sx = std::abs(e.ScaleX) > 0 ? std::abs(e.ScaleX) : 1.0;
  const TSize px = DoTextExtent(f, h * sy, text);
  return {int32_t(std::lround(px.CX / sx)), int32_t(std::lround(px.CY / sy))};
}
TTextMetrics DeviceContext::GetTextMetrics() {
  const TFontDesc& f = *st_.CurFont;
  const int32_t h = std::abs(f.Height);
  if (measure_ == TextMeasure::FixedAdvance) {
    const int32_t descent = h / 5;
    // The ascent is the remainder, so both parts add up to h despite the integer division: h = 12
    // gives descent 2 and ascent 10.
    return TTextMetrics{h, h - descent, descent, 0, h / 2};
  }
  const TMapping e = Effective();
  const double sy = std::abs(e.ScaleY) > 0 ? std::abs(e.ScaleY) : 1.0;
  TTextMetrics m = DoTextMetrics(f, h * sy);
  auto back = [&](int32_t v) { return int32_t(std::lround(v / sy)); };
  return TTextMetrics{back(m.Height), back(m.Ascent), back(m.Descent), back(m.ExternalLeading), back(m.AveCharWidth)};
}
TSize DeviceContext::DoTextExtent(const TFontDesc& font, double pixelHeight, StringView text) {
  return MeasureText(font, pixelHeight, text);
}
TTextMetrics DeviceContext::DoTextMetrics(const TFontDesc& font, double pixelHeight) {
  return MeasureFont(font, pixelHeight);
}

// ---- shapes ---------------------------------------------------------------

std::vector<TPoint> DreieckPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t orient) {
  // Orientations 1 and 3 spread the base along x, the others along y, so x2 and y2 change axes.
  // Apex (100, 50) with x2 = 4, y2 = 10 and orientation 2 has its base from (90, 46) to (90, 54).
  switch (orient) {
    case 1:
      return {{x1, y1}, {x1 - x2, y1 - y2}, {x1 + x2, y1 - y2}};
    case 2:
      return {{x1, y1}, {x1 - y2, y1 - x2}, {x1 - y2, y1 + x2}};
    case 3:
      return {{x1, y1}, {x1 - x2, y1 + y2}, {x1 + x2, y1 + y2}};
    default:
      return {{x1, y1}, {x1 + y2, y1 - x2}, {x1 + y2, y1 + x2}};
  }
}

void Dreieck(DeviceContext& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t orient, bool filled) {
  std::vector<TPoint> pts = DreieckPoints(x1, y1, x2, y2, orient);
  if (filled) {
    dc.Polygon(pts);
  } else {
    // A polyline does not close itself, so the apex is added again as the last point.
    pts.push_back(pts.front());
    dc.Polyline(pts);
  }
}

// Each LineTo starts where the call before it ended, so the order matters. The extra pixel makes
// up for the undrawn end point: with x = 10 and w = 5 the top-left mark runs to 16 and covers 10
// to 15. The current position is left at (x, b - w - 1).
void RectangleEdges(DeviceContext& dc, int32_t x, int32_t y, int32_t r, int32_t b, int32_t w) {
  dc.MoveTo(x, y + w);
  dc.LineTo(x, y);
  dc.LineTo(x + w + 1, y);
  dc.MoveTo(r - w, y);
  dc.LineTo(r, y);
  dc.LineTo(r, y + w + 1);
  dc.MoveTo(r, b - w);
  dc.LineTo(r, b);
  dc.LineTo(r - w - 1, b);
  dc.MoveTo(x + w, b);
  dc.LineTo(x, b);
  dc.LineTo(x, b - w - 1);
}

void DrawSelectionPoints(DeviceContext& dc, const TRect& box, int32_t w, uint8_t corners) {
  // The order must match the bits of SelectionCorner, as index i is tested against bit i.
  const TPoint c[4] = {{box.Left, box.Top}, {box.Right, box.Top}, {box.Left, box.Bottom}, {box.Right, box.Bottom}};
  for (int i = 0; i < 4; ++i) {
    // The + 1 offsets the exclusive right and bottom edges and keeps the square centred: w = 2
    // around 10 gives the box 8 to 13, which covers pixels 8 to 12.
    if (corners & (1u << i)) dc.Rectangle(c[i].X - w, c[i].Y - w, c[i].X + w + 1, c[i].Y + w + 1);
  }
}

}  // namespace stavix::gfx
