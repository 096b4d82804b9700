#include "graphics/GfxCairo.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "graphics/GfxPng.h"
#include "graphics/GfxText.h"

namespace stavix::gfx {

// Pages up to this many pixels (16 MB) leave their memory to the next page
// drawn on the same thread, so that a page is not newly mapped and faulted in
// for every request; a larger page gives its memory back.
constexpr size_t kKeptPagePixels = size_t(1) << 22;

// Device coordinates (and widths) up to this size are written into a raster
// page directly; beyond it cairo draws, whose fixed-point numbers end at
// about ±8 million.
constexpr int32_t kDirectLimit = int32_t(1) << 22;

// The memory of a raster page: taken from the thread's kept page when that is
// free and large enough, else newly allocated; on release kept for the next
// page on the releasing thread when it is small enough and none is kept yet.
class TPageMemory {
 public:
  TPageMemory() = default;
  TPageMemory(const TPageMemory&) = delete;
  TPageMemory& operator=(const TPageMemory&) = delete;
  ~TPageMemory() { Release(); }

  // Memory for Pixels pixels (contents undefined); null when none can be had.
  uint32_t* Take(size_t pixels) {
    Release();
    Kept& k = ThreadKept();
    if (k.Data && k.Capacity >= pixels) {
      data_ = std::move(k.Data);
      capacity_ = k.Capacity;
      k.Capacity = 0;
    } else {
      data_.reset(new (std::nothrow) uint32_t[pixels]);
      capacity_ = data_ ? pixels : 0;
    }
    return data_.get();
  }

 private:
  struct Kept {
    std::unique_ptr<uint32_t[]> Data;
    size_t Capacity = 0;
  };
  static Kept& ThreadKept() {
    thread_local Kept kept;
    return kept;
  }
  void Release() {
    if (!data_) return;
    Kept& k = ThreadKept();
    if (capacity_ <= kKeptPagePixels && (!k.Data || k.Capacity < capacity_)) {
      k.Data = std::move(data_);
      k.Capacity = capacity_;
    }
    data_.reset();
    capacity_ = 0;
  }

  std::unique_ptr<uint32_t[]> data_;
  size_t capacity_ = 0;
};

struct CairoTarget {
  cairo_surface_t* Surface = nullptr;
  cairo_t* Cr = nullptr;
  double ToUser = 1.0;  // device pixels to cairo user units (PDF points)
  // a raster page's pixels (ARGB32, rows of Width pixels), which straight
  // lines are written into directly; null for the PDF page
  uint32_t* Direct = nullptr;
  int32_t Width = 0, Height = 0;
  // the pixels of a raster page (the surface only borrows them; released
  // after the surface, as members go after the destructor's body)
  TPageMemory Pixels;
  ~CairoTarget() {
    if (Cr) cairo_destroy(Cr);
    if (Surface) cairo_surface_destroy(Surface);
  }
};

namespace {

struct DevPt {
  double X, Y;
};

// The cairo source colour and operator of a pen or brush colour under a
// raster operation; false when the operation draws nothing.
bool CairoSetColor(cairo_t* cr, TColor c, Rop2 rop) {
  cairo_operator_t op = CAIRO_OPERATOR_OVER;
  switch (rop) {
    case Rop2::Nop: return false;
    case Rop2::Black: c = clBlack; break;
    case Rop2::White: c = clWhite; break;
    case Rop2::Not: c = clWhite; op = CAIRO_OPERATOR_DIFFERENCE; break;
    case Rop2::XorPen: op = CAIRO_OPERATOR_DIFFERENCE; break;
    case Rop2::NotXorPen: c = ~c & 0xFFFFFF; op = CAIRO_OPERATOR_DIFFERENCE; break;
    default: break;
  }
  const TColorF f = ColorToUnit(c);
  cairo_set_operator(cr, op);
  cairo_set_source_rgb(cr, f.R, f.G, f.B);
  return true;
}

// An 8 × 8 tile of a hatch in the colour over the background (or clear).
cairo_pattern_t* HatchPattern(HatchStyle h, TColor color, bool opaque, TColor bk) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_surface_flush(s);
  auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  const int stride = cairo_image_surface_get_stride(s) / 4;
  auto argb = [](TColor c) { return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); };
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool on = false;
      switch (h) {
        case HatchStyle::Horizontal: on = y == 4; break;
        case HatchStyle::Vertical: on = x == 4; break;
        case HatchStyle::FDiagonal: on = x == y; break;
        case HatchStyle::BDiagonal: on = x == 7 - y; break;
        case HatchStyle::Cross: on = x == 4 || y == 4; break;
        case HatchStyle::DiagCross: on = x == y || x == 7 - y; break;
      }
      px[y * stride + x] = on ? argb(color) : opaque ? argb(bk) : 0u;
    }
  }
  cairo_surface_mark_dirty(s);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
  cairo_surface_destroy(s);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  return p;
}

cairo_surface_t* SurfaceOf(const TBitmap& b) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.Width, b.Height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int32_t y = 0; y < b.Height; ++y)
    std::memcpy(data + size_t(y) * size_t(stride), &b.Pixels[size_t(y) * size_t(b.Width)], size_t(b.Width) * 4);
  cairo_surface_mark_dirty(s);
  return s;
}

// Sets the brush as source; false when it fills nothing.
bool CairoSetBrush(cairo_t* cr, const TBrushDesc& b, const TDCState& st) {
  switch (b.Style) {
    case BrushStyle::Hollow: return false;
    case BrushStyle::Solid: return CairoSetColor(cr, b.Color, st.Rop);
    case BrushStyle::Hatched: {
      if (st.Rop == Rop2::Nop) return false;
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      cairo_pattern_t* p = HatchPattern(b.Hatch, b.Color, st.Background == BkMode::Opaque, st.BkColor);
      cairo_set_source(cr, p);
      cairo_pattern_destroy(p);
      return true;
    }
    case BrushStyle::Pattern: {
      if (st.Rop == Rop2::Nop || !b.Pattern) return false;
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      cairo_surface_t* s = SurfaceOf(*b.Pattern);
      cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
      cairo_surface_destroy(s);
      cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
      cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
      cairo_set_source(cr, p);
      cairo_pattern_destroy(p);
      return true;
    }
  }
  return false;
}

}  // namespace

// ---- CairoDC ----------------------------------------------------------------

// The pixels of a whole ellipse as cairo draws it with a solid pen and
// brush, relative to the whole pixel left of and above its box: the same
// shape at another whole-pixel position covers the same pixels moved along
// (cairo works on the path's fixed-point coordinates, which move by whole
// pixels). Kept per thread by the ellipse's size, its box's position within
// a pixel, the pen and the brush.
struct CairoDC::TEllipseStamp {
  struct TKey {
    double W, H, FracX, FracY;
    TPenDesc Pen;
    double PenWidth;  // in device pixels
    bool Filled;
    TColor Fill;
    bool operator==(const TKey& o) const {
      return W == o.W && H == o.H && FracX == o.FracX && FracY == o.FracY && Filled == o.Filled &&
             (!Filled || Fill == o.Fill) && Pen.Style == o.Pen.Style &&
             (Pen.Style == PenStyle::Null ||
              (Pen.Color == o.Pen.Color && PenWidth == o.PenWidth && Pen.Geometric == o.Pen.Geometric &&
               Pen.Join == o.Pen.Join && Pen.EndCap == o.Pen.EndCap));
    }
  };
  // A run of one colour on one row: x from X to X + N - 1.
  struct TRun {
    int32_t X, Y, N;
    uint32_t Argb;
  };
  TKey Key;
  bool Usable = false;  // false: cairo's pixels were not all opaque or clear
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;  // the box of the runs
  std::vector<TRun> Runs;
};

CairoDC::CairoDC(int32_t dpi, TextMeasure measure) : DeviceContext(dpi, dpi, measure) {}
CairoDC::~CairoDC() = default;

void CairoDC::SetTarget(std::unique_ptr<CairoTarget> t) {
  target_ = std::move(t);
  clipDirty_ = true;
}

CairoTarget& CairoDC::Ready() {
  if (!target_ || !target_->Cr) throw EStavixError::CreateRes(60964);
  cairo_t* cr = target_->Cr;
  if (clipDirty_) {
    cairo_reset_clip(cr);
    const TDCState& st = State();
    for (const TRect& r : st.ClipRects) {
      cairo_rectangle(cr, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
      cairo_clip(cr);
    }
    for (const auto& poly : st.ClipPolygons) {
      if (poly.empty()) continue;
      cairo_move_to(cr, poly[0].X, poly[0].Y);
      for (size_t i = 1; i < poly.size(); ++i) cairo_line_to(cr, poly[i].X, poly[i].Y);
      cairo_close_path(cr);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_clip(cr);
    }
    DeriveDirectClip();
    clipDirty_ = false;
  }
  return *target_;
}

// The raster page's clip as one box of device pixels: the page intersected
// with the clip rectangles, applied above in the page's device units (the
// raster context keeps cairo's identity matrix outside its own drawing
// calls). Rectangles far beyond the page are left to cairo (its fixed-point
// coordinates end at about ±8 million), and so is any clip polygon.
void CairoDC::DeriveDirectClip() {
  directClipOk_ = false;
  const CairoTarget& t = *target_;
  if (!t.Direct) return;
  const TDCState& st = State();
  for (const auto& poly : st.ClipPolygons)
    if (!poly.empty()) return;
  TRect c{0, 0, t.Width, t.Height};
  for (const TRect& r : st.ClipRects) {
    for (int32_t v : {r.Left, r.Top, r.Right, r.Bottom})
      if (v < -kDirectLimit || v > kDirectLimit) return;
    c.Left = std::max(c.Left, std::min(r.Left, r.Right));
    c.Right = std::min(c.Right, std::max(r.Left, r.Right));
    c.Top = std::max(c.Top, std::min(r.Top, r.Bottom));
    c.Bottom = std::min(c.Bottom, std::max(r.Top, r.Bottom));
  }
  if (c.Right < c.Left) c.Right = c.Left;
  if (c.Bottom < c.Top) c.Bottom = c.Top;
  directClip_ = c;
  directClipOk_ = true;
}

void CairoDC::OnState(StateChange what, int32_t) {
  if (what == StateChange::RestoreDC) clipDirty_ = true;
}
void CairoDC::OnClipRect(const TRect&) { clipDirty_ = true; }
void CairoDC::OnClipPolygon(std::span<const TPoint>) { clipDirty_ = true; }
void CairoDC::OnResetClip() { clipDirty_ = true; }

namespace {

// The mean scale of a mapping, by which geometric pens grow.
double PenScale(const TMapping& e) { return (std::abs(e.ScaleX) + std::abs(e.ScaleY)) / 2; }

// The device width of the pen's stroke and the half-pixel shift that puts
// odd widths on pixel centres.
double PenDeviceWidth(const TPenDesc& p, const TMapping& e, double* offset) {
  double w = p.Geometric ? p.Width * PenScale(e) : double(p.Width);
  if (w < 1) w = 1;  // width 0 and thin geometric pens: one device pixel
  *offset = std::fmod(std::round(w), 2.0) == 1.0 ? 0.5 : 0.0;
  return w;
}

// The stroke of the current pen: false for the null pen. Sets width, dashes,
// caps and joins; *offset is the half-pixel shift that puts odd widths on
// pixel centres.
bool CairoSetPen(cairo_t* cr, const TPenDesc& p, const TDCState& st, const TMapping& e, double* offset) {
  if (p.Style == PenStyle::Null) return false;
  if (!CairoSetColor(cr, p.Color, st.Rop)) return false;
  const double scale = PenScale(e);
  const double w = PenDeviceWidth(p, e, offset);
  cairo_set_line_width(cr, w);
  // cosmetic dashes have fixed device lengths; geometric ones grow with the width
  std::vector<double> d;
  auto pattern = [&](std::initializer_list<double> cosmetic, double perWidth) {
    for (double v : cosmetic) d.push_back(p.Geometric ? v * w / perWidth : v);
  };
  switch (p.Style) {
    case PenStyle::Dash: pattern({18, 6}, 6); break;
    case PenStyle::Dot: pattern({3, 3}, 3); break;
    case PenStyle::DashDot: pattern({9, 6, 3, 6}, 3); break;
    case PenStyle::DashDotDot: pattern({9, 3, 3, 3, 3, 3}, 3); break;
    case PenStyle::User:
      for (uint32_t v : p.Dashes) d.push_back(std::max(p.Geometric ? v * scale : double(v), 0.0));
      break;
    default: break;
  }
  double total = 0;
  for (double v : d) total += v;
  if (total > 0) cairo_set_dash(cr, d.data(), int(d.size()), 0);
  else cairo_set_dash(cr, nullptr, 0, 0);
  if (p.Geometric) {
    cairo_set_line_cap(cr, p.EndCap == PenEndCap::Round ? CAIRO_LINE_CAP_ROUND
                           : p.EndCap == PenEndCap::Square ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, p.Join == PenJoin::Round ? CAIRO_LINE_JOIN_ROUND
                            : p.Join == PenJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER);
  } else {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  }
  return true;
}

// The box of a shape in device pixels, ordered, right and bottom exclusive.
struct DevBox {
  double L, T, R, B;
};
DevBox BoxOf(const TRect& r, const TMapping& e) {
  const double x1 = e.DevX(r.Left), x2 = e.DevX(r.Right), y1 = e.DevY(r.Top), y2 = e.DevY(r.Bottom);
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Fills the current path with the brush and strokes it with the pen; the
// stroke path is made by `strokePath` with the pen's half-pixel offset.
template <class Path>
void FillAndStroke(cairo_t* cr, const TDCState& st, const TMapping& e, bool fill, Path strokePath) {
  cairo_new_path(cr);
  if (fill && CairoSetBrush(cr, *st.CurBrush, st)) {
    cairo_set_fill_rule(cr, st.FillMode == PolyFillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    strokePath(0.5, true);
    cairo_fill(cr);
  }
  double off = 0;
  if (CairoSetPen(cr, *st.CurPen, st, e, &off)) {
    cairo_new_path(cr);
    strokePath(off, false);
    cairo_stroke(cr);
  }
  cairo_new_path(cr);
}

// A polyline's points in device pixels as cairo strokes them: shifted by
// the pen's offset; for cosmetic pens of odd width both ends move back half
// a pixel along their segment, so that the first pixel is drawn and the last
// one is not. Short lines keep their points on the stack.
class TDevPolyline {
 public:
  TDevPolyline(std::span<const TPoint> pts, const TMapping& e, double off, bool pullEnds) {
    if (pts.size() > kInline) more_.resize(pts.size());
    DevPt* d = pts.size() > kInline ? more_.data() : inline_;
    n_ = pts.size();
    for (size_t i = 0; i < n_; ++i) d[i] = {e.DevX(pts[i].X) + off, e.DevY(pts[i].Y) + off};
    if (pullEnds && n_ >= 2) {
      auto pull = [](DevPt& p, const DevPt& toward, double by) {
        const double dx = toward.X - p.X, dy = toward.Y - p.Y, len = std::hypot(dx, dy);
        if (len > 0) p = {p.X + dx / len * by, p.Y + dy / len * by};
      };
      pull(d[0], d[1], -0.5);
      pull(d[n_ - 1], d[n_ - 2], 0.5);
    }
  }
  std::span<const DevPt> Points() const { return {n_ > kInline ? more_.data() : inline_, n_}; }

 private:
  static constexpr size_t kInline = 8;
  DevPt inline_[kInline];
  std::vector<DevPt> more_;
  size_t n_ = 0;
};

// A box of device pixels, right and bottom exclusive.
struct PixBox {
  int32_t L, T, R, B;
};

// Whether v is a whole number of device pixels that the page writes itself.
bool WholeWithin(double v) { return v == std::floor(v) && v >= -kDirectLimit && v <= kDirectLimit; }

// The boxes of whole pixels that cairo's stroke of the polyline covers with
// a solid pen of device width w, or false when that is not certain. Every
// segment must be horizontal or vertical and not empty; then the stroke is
// the union of one box per segment, its width across, along it from point to
// point, each end of the line grown by `capExt` and each corner by `joinExt`
// (the square a miter join fills), and every edge of the boxes must fall on
// a pixel edge, so that no pixel centre lies on the stroke's outline. A
// straight run through a point adds nothing there; a turn back is left to
// cairo.
bool StrokeBoxes(std::span<const DevPt> d, double w, double capExt, double joinExt, std::vector<PixBox>& out) {
  const size_t n = d.size();
  if (n < 2 || !(w >= 1 && w <= kDirectLimit)) return false;
  const double h = w / 2;
  // the direction of segment i (from d[i - 1] to d[i]): 0 +x, 1 -x, 2 +y, 3 -y
  auto dir = [&](size_t i) {
    const DevPt& a = d[i - 1];
    const DevPt& b = d[i];
    if (a.Y == b.Y && a.X != b.X) return a.X < b.X ? 0 : 1;
    if (a.X == b.X && a.Y != b.Y) return a.Y < b.Y ? 2 : 3;
    return -1;  // slanted or empty
  };
  // the reach at the point between segments of directions a and b
  auto corner = [&](int a, int b) {
    if ((a >> 1) == (b >> 1)) return a == b ? 0.0 : -1.0;
    return joinExt;
  };
  out.clear();
  int before = -1, cur = dir(1);
  for (size_t i = 1; i < n; ++i) {
    const bool last = i + 1 == n;
    const int next = last ? 0 : dir(i + 1);
    if (cur < 0 || next < 0) return false;
    const double startExt = i == 1 ? capExt : corner(before, cur);
    const double endExt = last ? capExt : corner(cur, next);
    if (startExt < 0 || endExt < 0) return false;
    const DevPt& a = d[i - 1];
    const DevPt& b = d[i];
    double l, t, r, bb;
    if (cur < 2) {
      l = cur == 0 ? a.X - startExt : b.X - endExt;
      r = cur == 0 ? b.X + endExt : a.X + startExt;
      t = a.Y - h;
      bb = a.Y + h;
    } else {
      t = cur == 2 ? a.Y - startExt : b.Y - endExt;
      bb = cur == 2 ? b.Y + endExt : a.Y + startExt;
      l = a.X - h;
      r = a.X + h;
    }
    if (!WholeWithin(l) || !WholeWithin(t) || !WholeWithin(r) || !WholeWithin(bb)) return false;
    out.push_back({int32_t(l), int32_t(t), int32_t(r), int32_t(bb)});
    before = cur;
    cur = next;
  }
  return true;
}

}  // namespace

void CairoDC::DoLine(TPoint from, TPoint to) {
  const TPoint pts[2] = {from, to};
  DoPolyline(pts);
}

void CairoDC::DoPolyline(std::span<const TPoint> pts) {
  cairo_t* cr = Ready().Cr;
  if (DirectPolyline(pts)) return;
  const TDCState& st = State();
  const TMapping e = Effective();
  double off = 0;
  if (!CairoSetPen(cr, *st.CurPen, st, e, &off)) return;
  const TDevPolyline dev(pts, e, off, !st.CurPen->Geometric && off > 0);
  const std::span<const DevPt> d = dev.Points();
  cairo_new_path(cr);
  cairo_move_to(cr, d[0].X, d[0].Y);
  for (size_t i = 1; i < d.size(); ++i) cairo_line_to(cr, d[i].X, d[i].Y);
  cairo_stroke(cr);
}

bool CairoDC::DirectPolyline(std::span<const TPoint> pts) {
  if (!direct_ || !directClipOk_) return false;
  const TDCState& st = State();
  const TPenDesc& p = *st.CurPen;
  // a solid pen copied onto the page: an opaque colour over the pixels
  if (st.Rop != Rop2::CopyPen || (p.Style != PenStyle::Solid && p.Style != PenStyle::InsideFrame)) return false;
  const TMapping e = Effective();
  double off = 0;
  const double w = PenDeviceWidth(p, e, &off);
  // How far the stroke reaches beyond a line's end and around a corner.
  // Cosmetic pens have butt ends (pulled back half a pixel at odd widths)
  // and miter joins. A round end or join of a stroke one or two pixels wide
  // covers the pixels of a square one (its disc holds the centres of those
  // pixels and no other); wider ones, and bevel joins, are cairo's. A
  // negative reach means "leave it to cairo".
  const double h = w / 2;
  double capExt = 0, joinExt = h;
  if (p.Geometric) {
    capExt = p.EndCap == PenEndCap::Flat ? 0 : p.EndCap == PenEndCap::Square ? h : w <= 2 ? h : -1;
    joinExt = p.Join == PenJoin::Miter ? h : p.Join == PenJoin::Round && w <= 2 ? h : -1;
  }
  if (capExt < 0) return false;
  const TDevPolyline dev(pts, e, off, !p.Geometric && off > 0);
  thread_local std::vector<PixBox> boxes;
  if (!StrokeBoxes(dev.Points(), w, capExt, joinExt, boxes)) return false;

  CairoTarget& t = *target_;
  const TRect& c = directClip_;
  const uint32_t argb = 0xFF000000u | (uint32_t(GetRValue(p.Color)) << 16) | (uint32_t(GetGValue(p.Color)) << 8) |
                        GetBValue(p.Color);
  bool flushed = false;
  PixBox dirty{c.Right, c.Bottom, c.Left, c.Top};
  for (const PixBox& b : boxes) {
    const int32_t l = std::max(b.L, c.Left), r = std::min(b.R, c.Right);
    const int32_t top = std::max(b.T, c.Top), bottom = std::min(b.B, c.Bottom);
    if (l >= r || top >= bottom) continue;
    if (!flushed) {
      cairo_surface_flush(t.Surface);  // cairo's drawing so far is in the pixels
      flushed = true;
    }
    for (int32_t y = top; y < bottom; ++y)
      std::fill_n(t.Direct + size_t(y) * size_t(t.Width) + size_t(l), size_t(r - l), argb);
    dirty = {std::min(dirty.L, l), std::min(dirty.T, top), std::max(dirty.R, r), std::max(dirty.B, bottom)};
  }
  if (flushed) cairo_surface_mark_dirty_rectangle(t.Surface, dirty.L, dirty.T, dirty.R - dirty.L, dirty.B - dirty.T);
  ++directCount_;
  return true;
}

void CairoDC::DoPolyPolygon(std::span<const TPoint> pts, std::span<const int32_t> counts) {
  cairo_t* cr = Ready().Cr;
  const TMapping e = Effective();
  FillAndStroke(cr, State(), e, true, [&](double off, bool) {
    size_t at = 0;
    for (int32_t c : counts) {
      if (c <= 0) continue;
      cairo_move_to(cr, e.DevX(pts[at].X) + off, e.DevY(pts[at].Y) + off);
      for (int32_t i = 1; i < c; ++i) cairo_line_to(cr, e.DevX(pts[at + i].X) + off, e.DevY(pts[at + i].Y) + off);
      cairo_close_path(cr);
      at += size_t(c);
    }
  });
}

void CairoDC::DoPolyBezier(std::span<const TPoint> pts) {
  cairo_t* cr = Ready().Cr;
  const TDCState& st = State();
  const TMapping e = Effective();
  double off = 0;
  if (!CairoSetPen(cr, *st.CurPen, st, e, &off)) return;
  cairo_new_path(cr);
  cairo_move_to(cr, e.DevX(pts[0].X) + off, e.DevY(pts[0].Y) + off);
  for (size_t i = 1; i + 2 < pts.size(); i += 3)
    cairo_curve_to(cr, e.DevX(pts[i].X) + off, e.DevY(pts[i].Y) + off, e.DevX(pts[i + 1].X) + off,
                   e.DevY(pts[i + 1].Y) + off, e.DevX(pts[i + 2].X) + off, e.DevY(pts[i + 2].Y) + off);
  cairo_stroke(cr);
}

void CairoDC::DoRectangle(const TRect& r) {
  cairo_t* cr = Ready().Cr;
  const TMapping e = Effective();
  const DevBox b = BoxOf(r, e);
  FillAndStroke(cr, State(), e, true, [&](double off, bool fill) {
    if (fill) cairo_rectangle(cr, b.L, b.T, b.R - b.L, b.B - b.T);
    else cairo_rectangle(cr, b.L + off, b.T + off, b.R - b.L - 1, b.B - b.T - 1);
  });
}

void CairoDC::DoRoundRect(const TRect& r, int32_t w, int32_t h) {
  cairo_t* cr = Ready().Cr;
  const TMapping e = Effective();
  const DevBox b = BoxOf(r, e);
  const double rx = std::min(std::abs(w * e.ScaleX) / 2, (b.R - b.L) / 2);
  const double ry = std::min(std::abs(h * e.ScaleY) / 2, (b.B - b.T) / 2);
  FillAndStroke(cr, State(), e, true, [&](double off, bool fill) {
    const double l = fill ? b.L : b.L + off, t = fill ? b.T : b.T + off;
    const double rr = fill ? b.R : b.R - 1 + off, bb = fill ? b.B : b.B - 1 + off;
    if (rx <= 0 || ry <= 0) {
      cairo_rectangle(cr, l, t, rr - l, bb - t);
      return;
    }
    auto corner = [&](double cx, double cy, double a1, double a2) {
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_scale(cr, rx, ry);
      cairo_arc(cr, 0, 0, 1, a1, a2);
      cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    corner(rr - rx, t + ry, -M_PI / 2, 0);
    corner(rr - rx, bb - ry, 0, M_PI / 2);
    corner(l + rx, bb - ry, M_PI / 2, M_PI);
    corner(l + rx, t + ry, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
  });
}

void CairoDC::DoEllipse(const TRect& r) { DoArc(3, r, {}, {}); }

namespace {

// Fills (for every kind but the open arc) and strokes an arc of the ellipse
// in the box of device pixels b on cr; kind 0 arc, 1 pie, 2 chord, 3 whole
// ellipse.
void ArcFillAndStroke(cairo_t* cr, const TDCState& st, const TMapping& e, int kind, const DevBox& b, TPoint start,
                      TPoint end) {
  const double cx = (b.L + b.R) / 2, cy = (b.T + b.B) / 2;
  auto angle = [&](TPoint p, double rx, double ry) {
    return std::atan2((e.DevY(p.Y) - cy) / std::max(ry, 1e-9), (e.DevX(p.X) - cx) / std::max(rx, 1e-9));
  };
  auto path = [&](double off, bool fill) {
    const double rx = std::max((b.R - b.L) / 2 - (fill ? 0 : 0.5), 0.0);
    const double ry = std::max((b.B - b.T) / 2 - (fill ? 0 : 0.5), 0.0);
    (void)off;
    if (rx <= 0 || ry <= 0) return;
    const double a1 = angle(start, rx, ry), a2 = angle(end, rx, ry);
    if (kind == 1) cairo_move_to(cr, cx, cy);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    if (kind == 3) cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // counter-clockwise on a y-down device is the falling angle
    else if (st.ArcDir == ArcDirection::CounterClockwise) cairo_arc_negative(cr, 0, 0, 1, a1, a1 == a2 ? a1 - 2 * M_PI : a2);
    else cairo_arc(cr, 0, 0, 1, a1, a1 == a2 ? a1 + 2 * M_PI : a2);
    cairo_restore(cr);
    if (kind != 0) cairo_close_path(cr);
  };
  FillAndStroke(cr, st, e, kind != 0, path);
}

// Ellipses up to this size in device pixels are kept as stamps.
constexpr double kStampMaxSize = 64;
// Stamps a thread keeps.
constexpr size_t kStampMaxCount = 128;
// and pens up to this width in device pixels
constexpr double kStampMaxPen = 16;

}  // namespace

bool CairoDC::DirectEllipse(const TRect& box) {
  if (!direct_ || !directClipOk_) return false;
  const TDCState& st = State();
  const TPenDesc& pen = *st.CurPen;
  const TBrushDesc& brush = *st.CurBrush;
  if (st.Rop != Rop2::CopyPen) return false;
  if (pen.Style != PenStyle::Solid && pen.Style != PenStyle::InsideFrame && pen.Style != PenStyle::Null) return false;
  if (brush.Style != BrushStyle::Solid && brush.Style != BrushStyle::Hollow) return false;
  const TMapping e = Effective();
  const DevBox b = BoxOf(box, e);
  const double w = b.R - b.L, h = b.B - b.T;
  if (!(w > 0 && h > 0 && w <= kStampMaxSize && h <= kStampMaxSize)) return false;
  if (!(b.L >= -kDirectLimit && b.T >= -kDirectLimit && b.R <= kDirectLimit && b.B <= kDirectLimit)) return false;
  const double originX = std::floor(b.L), originY = std::floor(b.T);
  double penOffset = 0;
  const double penWidth = pen.Style == PenStyle::Null ? 0 : PenDeviceWidth(pen, e, &penOffset);
  if (penWidth > kStampMaxPen) return false;
  // Only a shape wholly inside the clip, with room to spare: cairo cuts the
  // outline of a shape that reaches beyond its clip or page before it fills
  // it, which moves pixels along that edge.
  const int32_t pad = int32_t(std::ceil(penWidth)) + 2;
  const TRect& clip = directClip_;
  if (originX - pad < clip.Left || originY - pad < clip.Top || originX + std::ceil(w) + pad + 1 > clip.Right ||
      originY + std::ceil(h) + pad + 1 > clip.Bottom)
    return false;
  const TEllipseStamp::TKey key{w, h, b.L - originX, b.T - originY, pen, penWidth, brush.Style == BrushStyle::Solid,
                                brush.Color};
  // the stamps are the thread's, for every page it draws; a full set starts again
  thread_local std::vector<TEllipseStamp> stamps;
  TEllipseStamp* stamp = nullptr;
  for (TEllipseStamp& s : stamps)
    if (s.Key == key) {
      stamp = &s;
      break;
    }
  if (!stamp) {
    if (stamps.size() >= kStampMaxCount) stamps.clear();
    stamp = &stamps.emplace_back();
    stamp->Key = key;
    // drawn by cairo on a clear surface, the box moved to `pad` whole pixels
    // from its corner: subtracting whole numbers keeps every coordinate exact
    const int32_t sw = int32_t(std::ceil(w)) + 2 * pad + 1, sh = int32_t(std::ceil(h)) + 2 * pad + 1;
    const double shiftX = originX - pad, shiftY = originY - pad;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sw, sh);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    ArcFillAndStroke(cr, st, e, 3, DevBox{b.L - shiftX, b.T - shiftY, b.R - shiftX, b.B - shiftY}, {}, {});
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    bool usable = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    stamp->Left = stamp->Top = INT32_MAX;
    stamp->Right = stamp->Bottom = INT32_MIN;
    for (int32_t y = 0; usable && y < sh; ++y) {
      const unsigned char* row = data + size_t(y) * size_t(stride);
      for (int32_t x = 0; x < sw;) {
        uint32_t v;
        std::memcpy(&v, row + size_t(x) * 4, 4);
        const uint32_t alpha = v >> 24;
        if (alpha == 0) {
          ++x;
          continue;
        }
        if (alpha != 0xFF) {
          usable = false;
          break;
        }
        int32_t end = x + 1;
        for (uint32_t next; end < sw; ++end) {
          std::memcpy(&next, row + size_t(end) * 4, 4);
          if (next != v) break;
        }
        const int32_t px = x + int32_t(shiftX), py = y + int32_t(shiftY);
        stamp->Runs.push_back({px - int32_t(originX), py - int32_t(originY), end - x, v});
        stamp->Left = std::min(stamp->Left, px - int32_t(originX));
        stamp->Right = std::max(stamp->Right, end + int32_t(shiftX) - int32_t(originX));
        stamp->Top = std::min(stamp->Top, py - int32_t(originY));
        stamp->Bottom = std::max(stamp->Bottom, py + 1 - int32_t(originY));
        x = end;
      }
    }
    cairo_surface_destroy(surface);
    stamp->Usable = usable;
    if (!usable) stamp->Runs.clear();
  }
  if (!stamp->Usable) return false;

  CairoTarget& t = *target_;
  const TRect& c = directClip_;
  const int32_t ox = int32_t(originX), oy = int32_t(originY);
  const int32_t dl = std::max(c.Left, stamp->Left + ox), dr = std::min(c.Right, stamp->Right + ox);
  const int32_t dt = std::max(c.Top, stamp->Top + oy), db = std::min(c.Bottom, stamp->Bottom + oy);
  if (dl < dr && dt < db) {
    cairo_surface_flush(t.Surface);  // cairo's drawing so far is in the pixels
    for (const TEllipseStamp::TRun& r : stamp->Runs) {
      const int32_t y = r.Y + oy;
      if (y < c.Top || y >= c.Bottom) continue;
      const int32_t l = std::max(r.X + ox, c.Left), rr = std::min(r.X + ox + r.N, c.Right);
      if (l < rr) std::fill_n(t.Direct + size_t(y) * size_t(t.Width) + size_t(l), size_t(rr - l), r.Argb);
    }
    cairo_surface_mark_dirty_rectangle(t.Surface, dl, dt, dr - dl, db - dt);
  }
  ++ellipseCount_;
  return true;
}

void CairoDC::DoArc(int kind, const TRect& box, TPoint start, TPoint end) {
  cairo_t* cr = Ready().Cr;
  if (kind == 3 && DirectEllipse(box)) return;
  ArcFillAndStroke(cr, State(), Effective(), kind, BoxOf(box, Effective()), start, end);
}

void CairoDC::DoFillRect(const TRect& r, const Brush& brush) {
  cairo_t* cr = Ready().Cr;
  const DevBox b = BoxOf(r, Effective());
  cairo_new_path(cr);
  TDCState st = State();
  st.Rop = Rop2::CopyPen;
  if (!CairoSetBrush(cr, *brush, st)) return;
  cairo_rectangle(cr, b.L, b.T, b.R - b.L, b.B - b.T);
  cairo_fill(cr);
}

void CairoDC::DoSetPixel(int32_t x, int32_t y, TColor c) {
  cairo_t* cr = Ready().Cr;
  const TMapping e = Effective();
  CairoSetColor(cr, c, Rop2::CopyPen);
  cairo_new_path(cr);
  cairo_rectangle(cr, std::floor(e.DevX(x)), std::floor(e.DevY(y)), 1, 1);
  cairo_fill(cr);
}

void CairoDC::DoTextOut(int32_t x, int32_t y, StringView text) {
  cairo_t* cr = Ready().Cr;
  const TDCState& st = State();
  const TMapping e = Effective();
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  DrawTextCairo(cr, *st.CurFont, std::abs(st.CurFont->Height * e.ScaleY), e.DevX(x), e.DevY(y), st.Align, text,
                st.TextColor, st.Background == BkMode::Opaque, st.BkColor);
}

void CairoDC::DoBitmap(const TRect& dest, const TBitmap& bmp, const TRect& src, BitmapRop rop) {
  cairo_t* cr = Ready().Cr;
  const DevBox b = BoxOf(dest, Effective());
  if (b.R - b.L <= 0 || b.B - b.T <= 0) return;
  cairo_surface_t* s = SurfaceOf(bmp);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, b.L, b.T, b.R - b.L, b.B - b.T);
  cairo_clip(cr);
  cairo_translate(cr, b.L, b.T);
  cairo_scale(cr, (b.R - b.L) / (src.Right - src.Left), (b.B - b.T) / (src.Bottom - src.Top));
  cairo_set_source_surface(cr, s, -src.Left, -src.Top);
  cairo_set_operator(cr, rop == BitmapRop::SrcAnd ? CAIRO_OPERATOR_MULTIPLY
                         : rop == BitmapRop::SrcPaint ? CAIRO_OPERATOR_LIGHTEN : CAIRO_OPERATOR_OVER);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(s);
}

// ---- CairoRasterDC ----------------------------------------------------------

CairoRasterDC::CairoRasterDC(int32_t width, int32_t height, int32_t dpi, TColor background, TextMeasure measure)
    : CairoDC(dpi, measure), width_(width), height_(height) {
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxRasterPixels)
    throw EStavixError::CreateResFmt(60962, {width, height});
  auto t = std::make_unique<CairoTarget>();
  // the page is filled with the background once, not cleared first
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  if (stride != width * 4) throw EStavixError::CreateResFmt(60962, {width, height});
  const size_t pixels = size_t(width) * size_t(height);
  uint32_t* const data = t->Pixels.Take(pixels);
  if (!data) throw EStavixError::CreateResFmt(60962, {width, height});
  const uint32_t bg = 0xFF000000u | (uint32_t(GetRValue(background)) << 16) |
                      (uint32_t(GetGValue(background)) << 8) | GetBValue(background);
  // a background of four equal bytes (white, black) is one memset; any
  // other is one row pixel by pixel, then the page in copies of what is
  // filled so far
  if (bg == (bg & 0xFFu) * 0x01010101u) {
    std::memset(data, int(bg & 0xFFu), pixels * sizeof(uint32_t));
  } else {
    const size_t first = std::min(pixels, size_t(width));
    std::fill_n(data, first, bg);
    for (size_t done = first; done < pixels;) {
      const size_t n = std::min(done, pixels - done);
      std::memcpy(data + done, data, n * sizeof(uint32_t));
      done += n;
    }
  }
  t->Surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(data),
                                                   CAIRO_FORMAT_ARGB32, width, height, stride);
  if (cairo_surface_status(t->Surface) != CAIRO_STATUS_SUCCESS) throw EStavixError::CreateResFmt(60962, {width, height});
  t->Cr = cairo_create(t->Surface);
  t->Direct = data;
  t->Width = width;
  t->Height = height;
  // shapes are drawn without antialiasing, as the device model draws them;
  // text keeps the antialiasing of its font options
  cairo_set_antialias(t->Cr, CAIRO_ANTIALIAS_NONE);
  SetTarget(std::move(t));
}

TColor CairoRasterDC::Pixel(int32_t x, int32_t y) {
  cairo_surface_t* s = Target()->Surface;
  cairo_surface_flush(s);
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clWhite;
  const unsigned char* row = cairo_image_surface_get_data(s) + size_t(y) * size_t(cairo_image_surface_get_stride(s));
  uint32_t v;
  std::memcpy(&v, row + size_t(x) * 4, 4);
  return RGB(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
}

TBitmap CairoRasterDC::ToBitmap() {
  cairo_surface_t* s = Target()->Surface;
  cairo_surface_flush(s);
  TBitmap b(width_, height_, 0);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int32_t y = 0; y < height_; ++y)
    std::memcpy(&b.Pixels[size_t(y) * size_t(width_)], data + size_t(y) * size_t(stride), size_t(width_) * 4);
  return b;
}

namespace {

// Rows of 8-bit RGB from the page (the page is opaque: cleared at creation).
std::vector<uint8_t> RgbRows(cairo_surface_t* s, int32_t w, int32_t h) {
  cairo_surface_flush(s);
  std::vector<uint8_t> out(size_t(w) * size_t(h) * 3);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int32_t y = 0; y < h; ++y) {
    const unsigned char* row = data + size_t(y) * size_t(stride);
    uint8_t* o = &out[size_t(y) * size_t(w) * 3];
    for (int32_t x = 0; x < w; ++x) {
      uint32_t v;
      std::memcpy(&v, row + size_t(x) * 4, 4);
      o[x * 3] = uint8_t(v >> 16);
      o[x * 3 + 1] = uint8_t(v >> 8);
      o[x * 3 + 2] = uint8_t(v);
    }
  }
  return out;
}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
void JpegFail(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  std::longjmp(e->jump, 1);
}

void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

}  // namespace

Bytes CairoRasterDC::EncodePNG() { return EncodePNG(3, uint32_t(std::lround(DpiX() / 0.0254))); }

Bytes CairoRasterDC::EncodePNG(int zlibLevel, uint32_t pixelsPerMetre) {
  cairo_surface_t* s = Target()->Surface;
  cairo_surface_flush(s);
  const TPixelRows rows{cairo_image_surface_get_data(s), size_t(cairo_image_surface_get_stride(s)), width_, height_};
  return EncodeOpaquePNG(rows, zlibLevel, pixelsPerMetre);
}

Bytes CairoRasterDC::EncodeBMP() {
  const std::vector<uint8_t> rgb = RgbRows(Target()->Surface, width_, height_);
  const uint32_t rowBytes = (uint32_t(width_) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * uint32_t(height_);
  Bytes b;
  b.reserve(54 + imageBytes);
  b.push_back('B');
  b.push_back('M');
  Put32(b, 54 + imageBytes);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, uint32_t(width_));
  Put32(b, uint32_t(height_));  // bottom-up rows
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);
  Put32(b, imageBytes);
  const uint32_t ppm = uint32_t(std::lround(DpiX() / 0.0254));
  Put32(b, ppm);
  Put32(b, ppm);
  Put32(b, 0);
  Put32(b, 0);
  for (int32_t y = height_ - 1; y >= 0; --y) {
    const uint8_t* row = &rgb[size_t(y) * size_t(width_) * 3];
    for (int32_t x = 0; x < width_; ++x) {
      b.push_back(row[x * 3 + 2]);
      b.push_back(row[x * 3 + 1]);
      b.push_back(row[x * 3]);
    }
    for (uint32_t p = uint32_t(width_) * 3; p < rowBytes; ++p) b.push_back(0);
  }
  return b;
}

Bytes CairoRasterDC::EncodeJPEG(int quality) {
  const std::vector<uint8_t> rgb = RgbRows(Target()->Surface, width_, height_);
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    throw EStavixError::CreateResFmt(60963, {u"JPEG", u"libjpeg"});
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &mem, &memSize);
  cinfo.image_width = JDIMENSION(width_);
  cinfo.image_height = JDIMENSION(height_);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
  cinfo.density_unit = 1;
  cinfo.X_density = UINT16(DpiX());
  cinfo.Y_density = UINT16(DpiY());
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(cinfo.next_scanline) * size_t(width_) * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(mem, mem + memSize);
  std::free(mem);
  return out;
}

void CairoRasterDC::SaveToFile(const std::string& path, int jpegQuality) {
  std::string ext;
  const size_t dot = path.find_last_of('.');
  if (dot != std::string::npos) ext = path.substr(dot + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "png") WriteFileAtomic(path, EncodePNG());
  else if (ext == "bmp") WriteFileAtomic(path, EncodeBMP());
  else if (ext == "jpg" || ext == "jpeg") WriteFileAtomic(path, EncodeJPEG(jpegQuality));
  else throw EStavixError::CreateResFmt(60963, {FromUtf8(ext), FromUtf8(path)});
}

// ---- CairoVectorDC ----------------------------------------------------------

struct CairoVectorDC::Doc {
  Bytes Out;
  cairo_surface_t* Surface = nullptr;
  cairo_t* Cr = nullptr;
  ~Doc() {
    if (Cr) cairo_destroy(Cr);
    if (Surface) cairo_surface_destroy(Surface);
  }
  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int n) {
    auto* d = static_cast<Doc*>(closure);
    d->Out.insert(d->Out.end(), data, data + n);
    return CAIRO_STATUS_SUCCESS;
  }
};

CairoVectorDC::CairoVectorDC(std::string path, int32_t dpi, TextMeasure measure)
    : CairoDC(dpi, measure), doc_(std::make_unique<Doc>()), path_(std::move(path)) {}

CairoVectorDC::~CairoVectorDC() {
  SetTarget(nullptr);  // the page target only borrows the document's surface
}

void CairoVectorDC::StartPage(int32_t width, int32_t height) {
  if (inPage_) EndPage();
  if (width <= 0 || height <= 0) throw EStavixError::CreateResFmt(60962, {width, height});
  const double wPt = width * 72.0 / DpiX(), hPt = height * 72.0 / DpiY();
  if (!doc_->Surface) {
    doc_->Surface = cairo_pdf_surface_create_for_stream(&Doc::Write, doc_.get(), wPt, hPt);
    doc_->Cr = cairo_create(doc_->Surface);
  } else {
    cairo_pdf_surface_set_size(doc_->Surface, wPt, hPt);
  }
  // the page target borrows surface and context: it holds its own references
  auto t = std::make_unique<CairoTarget>();
  t->Surface = cairo_surface_reference(doc_->Surface);
  t->Cr = cairo_reference(doc_->Cr);
  t->ToUser = 72.0 / DpiX();
  cairo_identity_matrix(t->Cr);
  cairo_scale(t->Cr, 72.0 / DpiX(), 72.0 / DpiY());
  SetTarget(std::move(t));
  inPage_ = true;
  ++pages_;
}

void CairoVectorDC::EndPage() {
  if (!inPage_) return;
  cairo_reset_clip(doc_->Cr);
  cairo_show_page(doc_->Cr);
  SetTarget(nullptr);
  inPage_ = false;
}

void CairoVectorDC::Finish() {
  EndPage();
  if (!doc_->Surface) throw EStavixError::CreateRes(60964);
  cairo_destroy(doc_->Cr);
  doc_->Cr = nullptr;
  cairo_surface_finish(doc_->Surface);
  const cairo_status_t status = cairo_surface_status(doc_->Surface);
  cairo_surface_destroy(doc_->Surface);
  doc_->Surface = nullptr;
  if (status != CAIRO_STATUS_SUCCESS) throw EStavixError::CreateResFmt(60963, {u"PDF", FromUtf8(cairo_status_to_string(status))});
  WriteFileAtomic(path_, doc_->Out);
}

}  // namespace stavix::gfx
