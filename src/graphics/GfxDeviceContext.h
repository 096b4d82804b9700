#pragma once
// The gfx device layer: a GDI-like device context that every drawing of the
// layouts goes through. Back ends: the recording display list (GfxRecording.h),
// cairo raster and PDF surfaces (GfxCairo.h) and the measuring context
// (GfxMeasure.h).
//
// Geometry follows the GDI rules: coordinates are integers of the logical
// space; a box (Left, Top, Right, Bottom) covers the pixels from Left to
// Right - 1 and from Top to Bottom - 1 (right and bottom edges exclusive); a
// line ends before its last point; a pen of width 0 is one device pixel wide;
// the null pen strokes nothing and the hollow brush fills nothing.
//
// Pens, brushes and fonts are immutable device objects shared by pointer, so
// a recording can keep them and several drawings can use the same one. A
// selection returns the object it replaced; the guards below put it back when
// they leave their scope, also when a primitive throws.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/Ext_math.h"
#include "core/StavixTypes.h"
#include "graphics/GfxTypes.h"

namespace stavix::gfx {

// ---- device objects -------------------------------------------------------

enum class PenStyle : uint8_t { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5, InsideFrame = 6, User = 7 };
enum class PenEndCap : uint8_t { Round = 0, Square = 1, Flat = 2 };
enum class PenJoin : uint8_t { Round = 0, Bevel = 1, Miter = 2 };

// A pen. A cosmetic pen (Geometric false) has its width in device pixels, 0
// meaning one pixel, and dashes of fixed device length; a geometric pen has
// its width in logical units and scales with the mapping. Style User takes
// the dash and gap lengths (logical units) of Dashes in turn.
struct TPenDesc {
  PenStyle Style = PenStyle::Solid;
  bool Geometric = false;
  int32_t Width = 0;
  TColor Color = clBlack;
  PenEndCap EndCap = PenEndCap::Round;
  PenJoin Join = PenJoin::Round;
  std::vector<uint32_t> Dashes;
};

enum class BrushStyle : uint8_t { Solid = 0, Hollow = 1, Hatched = 2, Pattern = 3 };
// The six hatches: horizontal, vertical, forward diagonal, backward
// diagonal, cross, diagonal cross.
enum class HatchStyle : uint8_t { Horizontal = 0, Vertical = 1, FDiagonal = 2, BDiagonal = 3, Cross = 4, DiagCross = 5 };

// ---- raster limit: the most pixels a page or a decoded picture may have
inline constexpr int64_t kMaxRasterPixels = 400'000'000;

// A raster picture of 32-bit pixels 0xAARRGGBB (premultiplied alpha, rows
// top down); used for pattern brushes and for pictures copied onto a device.
struct TBitmap {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint32_t> Pixels;
  TBitmap() = default;
  TBitmap(int32_t w, int32_t h, uint32_t fill = 0xFFFFFFFF);
  uint32_t At(int32_t x, int32_t y) const { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
};

// A brush. Hatched brushes draw their lines in Color over the background
// colour in opaque background mode; Pattern brushes tile Pattern.
struct TBrushDesc {
  BrushStyle Style = BrushStyle::Solid;
  TColor Color = clWhite;
  HatchStyle Hatch = HatchStyle::Horizontal;
  std::shared_ptr<const TBitmap> Pattern;
};

// A font. Height in logical units: negative is the character (em) height,
// positive the cell height; Escapement the angle of the base line in tenths
// of a degree, counter-clockwise. Face names of the common Windows faces map
// to the Liberation fonts.
struct TFontDesc {
  String Face = u"Arial";
  int32_t Height = -12;
  int32_t Weight = 400;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  int32_t Escapement = 0;
  uint8_t CharSet = 1;
};

using Pen = std::shared_ptr<const TPenDesc>;
using Brush = std::shared_ptr<const TBrushDesc>;
using Font = std::shared_ptr<const TFontDesc>;

Pen CreatePen(PenStyle style, int32_t width, TColor color);
Pen CreatePen(TPenDesc desc);
Brush CreateSolidBrush(TColor color);
Brush CreateHatchBrush(HatchStyle hatch, TColor color);
Brush CreatePatternBrush(std::shared_ptr<const TBitmap> pattern);
Brush CreateBrush(TBrushDesc desc);
Font CreateFont(TFontDesc desc);
// The stock objects every device context starts with.
Pen StockBlackPen();
Pen StockNullPen();
Brush StockWhiteBrush();
Brush StockHollowBrush();
Font StockDefaultFont();

// ---- modes ----------------------------------------------------------------

enum class BkMode : uint8_t { Transparent = 1, Opaque = 2 };
// Raster operations of pens and brushes: the values of the device model.
enum class Rop2 : uint8_t { Black = 1, NotMergePen = 2, MaskNotPen = 3, NotCopyPen = 4, MaskPenNot = 5, Not = 6, XorPen = 7, NotMaskPen = 8, MaskPen = 9, NotXorPen = 10, Nop = 11, MergeNotPen = 12, CopyPen = 13, MergePenNot = 14, MergePen = 15, White = 16 };
enum class PolyFillMode : uint8_t { Alternate = 1, Winding = 2 };
enum class ArcDirection : uint8_t { CounterClockwise = 1, Clockwise = 2 };

// Text alignment flags, combined by or.
namespace TextAlign {
constexpr uint32_t Left = 0, Top = 0, UpdateCP = 1, Right = 2, Center = 6, Bottom = 8, Baseline = 24;
constexpr uint32_t HorizontalMask = 6, VerticalMask = 24;
}  // namespace TextAlign

// Bit masks of the image copy raster operations used with DrawBitmap.
enum class BitmapRop : uint32_t { SrcCopy = 0x00CC0020, SrcAnd = 0x008800C6, SrcPaint = 0x00EE0086, MergeCopy = 0x00C000CA };

// Logical to device mapping: device = logical × Scale + Offset, per axis.
struct TMapping {
  double ScaleX = 1, ScaleY = 1;
  double OffsetX = 0, OffsetY = 0;
  double DevX(double x) const { return x * ScaleX + OffsetX; }
  double DevY(double y) const { return y * ScaleY + OffsetY; }
  // This mapping applied after `inner`.
  TMapping After(const TMapping& inner) const;
  bool operator==(const TMapping&) const = default;
};
// The anisotropic mapping of a window (origin and extent, logical) onto a
// viewport (origin and extent, device).
TMapping WindowToViewport(TPoint windowOrg, TPoint windowExt, TPoint viewportOrg, TPoint viewportExt);

struct TSize {
  int32_t CX = 0;
  int32_t CY = 0;
  bool operator==(const TSize&) const = default;
};
// Text metrics of the selected font in logical units.
struct TTextMetrics {
  int32_t Height = 0, Ascent = 0, Descent = 0, ExternalLeading = 0, AveCharWidth = 0;
};

// How a context measures text: with the fonts (pango at the context's
// resolution) or with a fixed advance (tests): every code unit is
// |height| / 2 wide, the ascent 4/5 and the descent 1/5 of |height|.
enum class TextMeasure : uint8_t { Fonts, FixedAdvance };

// The device state that SaveDC keeps and RestoreDC brings back.
struct TDCState {
  Pen CurPen;
  Brush CurBrush;
  Font CurFont;
  TColor TextColor = clBlack;
  TColor BkColor = clWhite;
  BkMode Background = BkMode::Opaque;
  uint32_t Align = 0;
  Rop2 Rop = Rop2::CopyPen;
  PolyFillMode FillMode = PolyFillMode::Alternate;
  ArcDirection ArcDir = ArcDirection::CounterClockwise;
  TPoint Position;
  TMapping Mapping;
  // clipping, in device coordinates: the intersection of rectangles and
  // polygons; empty lists mean no clipping
  std::vector<TRect> ClipRects;
  std::vector<std::vector<TPoint>> ClipPolygons;  // device points
};

// ---- the device context ---------------------------------------------------

class DeviceContext {
 public:
  virtual ~DeviceContext() = default;
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  // Pixels per inch of the device (fixed per back end, never read from the machine).
  int32_t DpiX() const { return dpiX_; }
  int32_t DpiY() const { return dpiY_; }

  // Selections answer the object they replaced.
  Pen SelectPen(Pen pen);
  Brush SelectBrush(Brush brush);
  Font SelectFont(Font font);
  const Pen& CurrentPen() const { return st_.CurPen; }
  const Brush& CurrentBrush() const { return st_.CurBrush; }
  const Font& CurrentFont() const { return st_.CurFont; }

  TColor SetTextColor(TColor c);
  TColor SetBkColor(TColor c);
  BkMode SetBkMode(BkMode m);
  uint32_t SetTextAlign(uint32_t flags);
  Rop2 SetROP2(Rop2 r);
  PolyFillMode SetPolyFillMode(PolyFillMode m);
  ArcDirection SetArcDirection(ArcDirection d);
  TColor TextColor() const { return st_.TextColor; }
  TColor BkColor() const { return st_.BkColor; }
  BkMode GetBkMode() const { return st_.Background; }
  uint32_t GetTextAlign() const { return st_.Align; }
  Rop2 GetROP2() const { return st_.Rop; }

  // Mapping of logical coordinates to the device.
  void SetMapping(const TMapping& m);
  const TMapping& Mapping() const { return st_.Mapping; }
  // The mapping the device puts after the logical one (a recording played
  // into a box); the effective mapping to device pixels is base after current.
  const TMapping& BaseMapping() const { return base_; }
  void SetBaseMapping(const TMapping& m) { base_ = m; }
  TMapping Effective() const { return base_.After(st_.Mapping); }

  // Clipping: rectangles and polygons in logical coordinates.
  void IntersectClipRect(const TRect& r);
  void IntersectClipPolygon(std::span<const TPoint> pts);
  void ResetClip();

  // SaveDC answers the level; RestoreDC(-1) restores the last saved state.
  int32_t SaveDC();
  void RestoreDC(int32_t level = -1);

  // Primitives (logical coordinates).
  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  TPoint CurrentPosition() const { return st_.Position; }
  void Polyline(std::span<const TPoint> pts);
  void Polygon(std::span<const TPoint> pts);
  void PolyPolygon(std::span<const TPoint> pts, std::span<const int32_t> counts);
  void PolyBezier(std::span<const TPoint> pts);
  void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h);
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b);
  void Arc(const TRect& box, TPoint start, TPoint end);
  void Pie(const TRect& box, TPoint start, TPoint end);
  void Chord(const TRect& box, TPoint start, TPoint end);
  // Fills the box with the brush, without pen (the current brush is kept).
  void FillRect(const TRect& r, const Brush& brush);
  void SetPixel(int32_t x, int32_t y, TColor c);
  void TextOut(int32_t x, int32_t y, StringView text);
  // Copies (a part of) a bitmap stretched into the box.
  void DrawBitmap(const TRect& dest, const TBitmap& bmp, const TRect& src, BitmapRop rop = BitmapRop::SrcCopy);

  // Text measuring with the selected font, in logical units.
  TSize GetTextExtent(StringView text);
  TTextMetrics GetTextMetrics();

 protected:
  DeviceContext(int32_t dpiX, int32_t dpiY, TextMeasure measure);

  // What the back ends do. The state (pen, brush, modes, clip, mapping) is
  // current when they are called; every call is in logical coordinates.
  // OnState(RestoreDC, n) tells that n saved states were popped.
  enum class StateChange : uint8_t { Pen, Brush, Font, TextColor, BkColor, BkMode, TextAlign, Rop2, FillMode, ArcDir, Mapping, SaveDC, RestoreDC };
  virtual void OnState(StateChange what, int32_t arg) = 0;
  virtual void DoLine(TPoint from, TPoint to) = 0;
  virtual void DoPolyline(std::span<const TPoint> pts) = 0;
  virtual void DoPolyPolygon(std::span<const TPoint> pts, std::span<const int32_t> counts) = 0;
  virtual void DoPolyBezier(std::span<const TPoint> pts) = 0;
  virtual void DoRectangle(const TRect& r) = 0;
  virtual void DoRoundRect(const TRect& r, int32_t w, int32_t h) = 0;
  virtual void DoEllipse(const TRect& r) = 0;
  // kind 0 arc, 1 pie, 2 chord
  virtual void DoArc(int kind, const TRect& box, TPoint start, TPoint end) = 0;
  virtual void DoFillRect(const TRect& r, const Brush& brush) = 0;
  virtual void DoSetPixel(int32_t x, int32_t y, TColor c) = 0;
  virtual void DoTextOut(int32_t x, int32_t y, StringView text) = 0;
  virtual void DoBitmap(const TRect& dest, const TBitmap& bmp, const TRect& src, BitmapRop rop) = 0;

  virtual void OnMoveTo(TPoint) {}
  virtual void OnClipRect(const TRect& logical) = 0;
  virtual void OnClipPolygon(std::span<const TPoint> logical) = 0;
  virtual void OnResetClip() = 0;
  // Text measuring of the back end in device pixels at its resolution; the
  // base converts to logical units.
  virtual TSize DoTextExtent(const TFontDesc& font, double pixelHeight, StringView text);
  virtual TTextMetrics DoTextMetrics(const TFontDesc& font, double pixelHeight);

  const TDCState& State() const { return st_; }
  TextMeasure Measure() const { return measure_; }

 private:
  int32_t dpiX_, dpiY_;
  TextMeasure measure_;
  TDCState st_;
  TMapping base_;
  std::vector<TDCState> saved_;
};

// ---- selection guards -----------------------------------------------------

// Selects a pen, brush or font for its scope and puts the previous one back.
class PenSelection {
 public:
  PenSelection(DeviceContext& dc, Pen pen) : dc_(dc), old_(dc.SelectPen(std::move(pen))) {}
  ~PenSelection() { dc_.SelectPen(std::move(old_)); }
  PenSelection(const PenSelection&) = delete;
  PenSelection& operator=(const PenSelection&) = delete;
 private:
  DeviceContext& dc_;
  Pen old_;
};
class BrushSelection {
 public:
  BrushSelection(DeviceContext& dc, Brush brush) : dc_(dc), old_(dc.SelectBrush(std::move(brush))) {}
  ~BrushSelection() { dc_.SelectBrush(std::move(old_)); }
  BrushSelection(const BrushSelection&) = delete;
  BrushSelection& operator=(const BrushSelection&) = delete;
 private:
  DeviceContext& dc_;
  Brush old_;
};
class FontSelection {
 public:
  FontSelection(DeviceContext& dc, Font font) : dc_(dc), old_(dc.SelectFont(std::move(font))) {}
  ~FontSelection() { dc_.SelectFont(std::move(old_)); }
  FontSelection(const FontSelection&) = delete;
  FontSelection& operator=(const FontSelection&) = delete;
 private:
  DeviceContext& dc_;
  Font old_;
};
// Keeps the whole state (modes, clipping, mapping, selections) for its scope.
class StateGuard {
 public:
  explicit StateGuard(DeviceContext& dc) : dc_(dc), level_(dc.SaveDC()) {}
  ~StateGuard() { dc_.RestoreDC(level_); }
  StateGuard(const StateGuard&) = delete;
  StateGuard& operator=(const StateGuard&) = delete;
 private:
  DeviceContext& dc_;
  int32_t level_;
};
// Sets a raster operation for its scope.
class Rop2Selection {
 public:
  Rop2Selection(DeviceContext& dc, Rop2 rop) : dc_(dc), old_(dc.SetROP2(rop)) {}
  ~Rop2Selection() { dc_.SetROP2(old_); }
  Rop2Selection(const Rop2Selection&) = delete;
  Rop2Selection& operator=(const Rop2Selection&) = delete;
 private:
  DeviceContext& dc_;
  Rop2 old_;
};

// ---- shapes in device integers ---------------------------------------------
// The point lists of the shapes that the world system draws; callers pass
// converted (logical) coordinates.

// The triangle with its apex at (x1, y1), half base width x2 and height y2;
// orientation 1 base above the apex (at y1 - y2), 2 base left of it (at
// x1 - y2), 3 base below it (at y1 + y2), any other value base right of it
// (at x1 + y2). Filled: a polygon of the three points; otherwise an open
// polyline of four points back to the apex.
void Dreieck(DeviceContext& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t orient, bool filled);
std::vector<TPoint> DreieckPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t orient);
// The four corner marks of the box (x, y, r, b), each mark w long: three-point
// open lines whose last segment ends one pixel beyond the mark.
void RectangleEdges(DeviceContext& dc, int32_t x, int32_t y, int32_t r, int32_t b, int32_t w);
// Corners of a selection rectangle, bits 0..3: top-left, top-right,
// bottom-left, bottom-right.
enum SelectionCorner : uint8_t { src_TopLeft = 1, src_TopRight = 2, src_BottomLeft = 4, src_BottomRight = 8 };
// A filled square (x - w, y - w, x + w + 1, y + w + 1) around each chosen
// corner of the box, with the current pen and brush.
void DrawSelectionPoints(DeviceContext& dc, const TRect& box, int32_t w, uint8_t corners);

}  // namespace stavix::gfx
