/*
 * Turns calls on a device context into a list of records and plays that list back. The context's
 * hooks append a record through Add, and the drawing hooks also widen the recording's bounds
 * through Touch, in device pixels under the mapping in force. Record coordinates stay logical, so
 * the mapping records among them must be replayed in their place for the drawing to land where it
 * did. Replay walks the list in order, either straight onto a context or with the frame fitted
 * into a box. A new record kind has to be handled alike in the name table, the integer count, the
 * hook that writes it and the replay.
 */
#include "graphics/GfxRecording.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <cstdio>

namespace stavix::gfx {
namespace {

// The enumerator's value is the index, so the names must stand in the exact order of RecordKind;
// LineTo, for instance, is value 17 and the 18th name.
const char* RecordName(RecordKind k) {
  static const char* const names[] = {
      "SelectPen", "SelectBrush", "SelectFont", "TextColor", "BkColor", "BkMode", "TextAlign", "Rop2", "FillMode",
      "ArcDir", "Mapping", "ClipRect", "ClipPolygon", "ResetClip", "SaveDC", "RestoreDC", "MoveTo", "LineTo",
      "Polyline", "PolyPolygon", "PolyBezier", "Rectangle", "RoundRect", "Ellipse", "Arc", "Pie", "Chord",
      "FillRect", "SetPixel", "TextOut", "Bitmap"};
  return names[size_t(k)];
}

// How many of I a record kind uses.
int IntCount(RecordKind k) {
  switch (k) {
    case RecordKind::TextColor: case RecordKind::BkColor: case RecordKind::BkMode: case RecordKind::TextAlign:
    case RecordKind::Rop2: case RecordKind::FillMode: case RecordKind::ArcDir: case RecordKind::RestoreDC:
      return 1;
    case RecordKind::MoveTo: case RecordKind::LineTo: case RecordKind::TextOut:
      return 2;
    case RecordKind::SetPixel:
      return 3;
    case RecordKind::ClipRect: case RecordKind::Rectangle: case RecordKind::Ellipse: case RecordKind::FillRect:
      return 4;
    case RecordKind::RoundRect:
      return 6;
    case RecordKind::Arc: case RecordKind::Pie: case RecordKind::Chord: case RecordKind::Bitmap:
      return 8;
    // The remaining kinds keep their arguments in objects, points or the mapping, or have none, so
    // Dump prints no integers for them.
    default:
      return 0;
  }
}

// The mask drops the top byte, so 0xFF0000FF gives "0000FF" and the text is six digits long for
// any value.
std::string Hex6(uint32_t c) {
  char b[16];
  std::snprintf(b, sizeof b, "%06X", c & 0xFFFFFFu);
  return b;
}

std::string DescribePen(const TPenDesc& p) {
  std::string s = "style=" + std::to_string(int(p.Style)) + (p.Geometric ? " geometric" : " cosmetic") +
                  " width=" + std::to_string(p.Width) + " color=" + Hex6(p.Color);
  if (!p.Dashes.empty()) {
    s += " dashes=";
    for (size_t i = 0; i < p.Dashes.size(); ++i) s += (i ? "," : "") + std::to_string(p.Dashes[i]);
  }
  return s;
}
// A pattern shows only its size, so two different patterns of 8x8 pixels read the same in a dump.
std::string DescribeBrush(const TBrushDesc& b) {
  std::string s = "style=" + std::to_string(int(b.Style)) + " color=" + Hex6(b.Color);
  if (b.Style == BrushStyle::Hatched) s += " hatch=" + std::to_string(int(b.Hatch));
  if (b.Style == BrushStyle::Pattern && b.Pattern)
    s += " pattern=" + std::to_string(b.Pattern->Width) + "x" + std::to_string(b.Pattern->Height);
  return s;
}

// Restores the base mapping of a device context when a replay ends.
class BaseMappingGuard {
 public:
  // Takes a copy of the base mapping before the replay changes it; copying the guard itself is
  // barred because each copy would restore the mapping once more.
  explicit BaseMappingGuard(DeviceContext& dc) : dc_(dc), old_(dc.BaseMapping()) {}
  ~BaseMappingGuard() { dc_.SetBaseMapping(old_); }
  BaseMappingGuard(const BaseMappingGuard&) = delete;
  BaseMappingGuard& operator=(const BaseMappingGuard&) = delete;
 private:
  DeviceContext& dc_;
  TMapping old_;
};

}  // namespace

// Pen, brush and font are dereferenced here, so records that select one must hold an object. The
// brush of a FillRect and the raster operation of a Bitmap do not appear in the text.
std::string TRecording::Dump() const {
  std::string out;
  for (const TRecord& r : Records) {
    out += RecordName(r.Kind);
    const int n = IntCount(r.Kind);
    for (int i = 0; i < n; ++i) out += " " + std::to_string(r.I[i]);
    switch (r.Kind) {
      case RecordKind::SelectPen: out += " " + DescribePen(*r.PenObj); break;
      case RecordKind::SelectBrush: out += " " + DescribeBrush(*r.BrushObj); break;
      case RecordKind::SelectFont:
        out += " " + ToUtf8(r.FontObj->Face) + " " + std::to_string(r.FontObj->Height) + " " +
               std::to_string(r.FontObj->Weight) + " " + std::to_string(r.FontObj->Escapement);
        break;
      case RecordKind::Mapping: {
        // Four numbers in %g form take at most 13 characters each and a space, 56 in all, well
        // within the buffer.
        char b[128];
        std::snprintf(b, sizeof b, " %g %g %g %g", r.Map.ScaleX, r.Map.ScaleY, r.Map.OffsetX, r.Map.OffsetY);
        out += b;
        break;
      }
      case RecordKind::TextOut: out += " \"" + ToUtf8(r.Text) + "\""; break;
      default: break;
    }
    // The counts come in brackets ahead of the points, as in "PolyPolygon [3 4]" followed by seven
    // points, so that the split into polygons can be read.
    if (r.Kind == RecordKind::PolyPolygon) {
      out += " [";
      for (size_t i = 0; i < r.Counts.size(); ++i) out += (i ? " " : "") + std::to_string(r.Counts[i]);
      out += "]";
    }
    for (const TPoint& p : r.Pts) out += " " + std::to_string(p.X) + "," + std::to_string(p.Y);
    out += "\n";
  }
  return out;
}

// The casts undo those made when recording. State set by the records stays on dc afterwards;
// PlayInto adds the guards for callers who want it back.
void TRecording::PlayTo(DeviceContext& dc) const {
  for (const TRecord& r : Records) {
    const int32_t* a = r.I;
    switch (r.Kind) {
      case RecordKind::SelectPen: dc.SelectPen(r.PenObj); break;
      case RecordKind::SelectBrush: dc.SelectBrush(r.BrushObj); break;
      case RecordKind::SelectFont: dc.SelectFont(r.FontObj); break;
      case RecordKind::TextColor: dc.SetTextColor(TColor(a[0])); break;
      case RecordKind::BkColor: dc.SetBkColor(TColor(a[0])); break;
      case RecordKind::BkMode: dc.SetBkMode(BkMode(a[0])); break;
      case RecordKind::TextAlign: dc.SetTextAlign(uint32_t(a[0])); break;
      case RecordKind::Rop2: dc.SetROP2(Rop2(a[0])); break;
      case RecordKind::FillMode: dc.SetPolyFillMode(PolyFillMode(a[0])); break;
      case RecordKind::ArcDir: dc.SetArcDirection(ArcDirection(a[0])); break;
      case RecordKind::Mapping: dc.SetMapping(r.Map); break;
      case RecordKind::ClipRect: dc.IntersectClipRect({a[0], a[1], a[2], a[3]}); break;
      case RecordKind::ClipPolygon: dc.IntersectClipPolygon(r.Pts); break;
      case RecordKind::ResetClip: dc.ResetClip(); break;
      case RecordKind::SaveDC: dc.SaveDC(); break;
      // The recorded number is played back negated: a record of 1 becomes RestoreDC(-1). In the
      // GDI convention a negative number counts back from the latest save, so it does not depend
      // on how many saves dc already had.
      case RecordKind::RestoreDC: dc.RestoreDC(-a[0]); break;
      case RecordKind::MoveTo: dc.MoveTo(a[0], a[1]); break;
      case RecordKind::LineTo: dc.LineTo(a[0], a[1]); break;
      case RecordKind::Polyline: dc.Polyline(r.Pts); break;
      case RecordKind::PolyPolygon: dc.PolyPolygon(r.Pts, r.Counts); break;
      case RecordKind::PolyBezier: dc.PolyBezier(r.Pts); break;
      case RecordKind::Rectangle: dc.Rectangle(a[0], a[1], a[2], a[3]); break;
      case RecordKind::RoundRect: dc.RoundRect(a[0], a[1], a[2], a[3], a[4], a[5]); break;
      case RecordKind::Ellipse: dc.Ellipse(a[0], a[1], a[2], a[3]); break;
      case RecordKind::Arc: dc.Arc({a[0], a[1], a[2], a[3]}, {a[4], a[5]}, {a[6], a[7]}); break;
      case RecordKind::Pie: dc.Pie({a[0], a[1], a[2], a[3]}, {a[4], a[5]}, {a[6], a[7]}); break;
      case RecordKind::Chord: dc.Chord({a[0], a[1], a[2], a[3]}, {a[4], a[5]}, {a[6], a[7]}); break;
      case RecordKind::FillRect: dc.FillRect({a[0], a[1], a[2], a[3]}, r.BrushObj); break;
      case RecordKind::SetPixel: dc.SetPixel(a[0], a[1], TColor(a[2])); break;
      case RecordKind::TextOut: dc.TextOut(a[0], a[1], r.Text); break;
      case RecordKind::Bitmap:
        // The raster operation travels as the single entry of Counts, since the two boxes fill all
        // eight integers; at() throws if the entry is absent.
        dc.DrawBitmap({a[0], a[1], a[2], a[3]}, *r.Picture, {a[4], a[5], a[6], a[7]}, BitmapRop(r.Counts.at(0)));
        break;
    }
  }
}

void TRecording::PlayInto(DeviceContext& dc, const TRect& box) const {
  // Guards end in reverse order, so the state guard finishes first and the base mapping is put
  // back last.
  BaseMappingGuard base(dc);
  StateGuard state(dc);
  const int32_t fw = Frame.Right - Frame.Left, fh = Frame.Bottom - Frame.Top;
  TMapping m;
  // A frame from 200 to 1200 put into a box from 100 to 600 gives scale 0.5 and offset 100 - 200 ×
  // 0.5 = 0, so 200 lands on 100 and 1200 on 600. A frame of no width or height takes scale 1
  // instead of dividing by zero.
  m.ScaleX = fw ? double(box.Right - box.Left) / fw : 1.0;
  m.ScaleY = fh ? double(box.Bottom - box.Top) / fh : 1.0;
  m.OffsetX = box.Left - Frame.Left * m.ScaleX;
  m.OffsetY = box.Top - Frame.Top * m.ScaleY;
  // the recording's own drawing starts from a fresh logical mapping inside the box
  dc.SetBaseMapping(dc.Effective().After(m));
  // The effective mapping had to be read above, before this reset, because the box is given in
  // dc's old logical coordinates. Mapping records in the replay then replace only this logical
  // mapping and leave the fit to the box alone.
  dc.SetMapping(TMapping());
  // Clipping follows the mapping change because Frame is in the recording's coordinates.
  dc.IntersectClipRect(Frame);
  PlayTo(dc);
}

RecordingDC::RecordingDC(const TRect& frame, int32_t dpi, TextMeasure measure)
    : DeviceContext(dpi, dpi, measure) {
  rec_.Frame = frame;
  rec_.Dpi = dpi;
}

// Assigning a fresh recording clears what the move leaves behind, such as HasBounds, and the frame
// and resolution are then copied back. No state is written into the new recording: pens, fonts or
// mappings selected earlier are not among its records.
std::shared_ptr<const TRecording> RecordingDC::TakeRecording() {
  auto out = std::make_shared<TRecording>(std::move(rec_));
  rec_ = TRecording();
  rec_.Frame = out->Frame;
  rec_.Dpi = out->Dpi;
  return out;
}

TRecord& RecordingDC::Add(RecordKind k) {
  rec_.Records.emplace_back();
  rec_.Records.back().Kind = k;
  return rec_.Records.back();
}

// Maps the box to device pixels and adds it to the bounds. A mapping may flip an axis, so the
// corners are sorted first; rounding goes outwards, 10.2 to 20.7 becoming 10 to 21.
void RecordingDC::Touch(const TRect& b) {
  const TMapping e = Effective();
  const double x1 = e.DevX(b.Left), x2 = e.DevX(b.Right), y1 = e.DevY(b.Top), y2 = e.DevY(b.Bottom);
  // Device coordinates saturate at the 32-bit range.
  auto clamp = [](double v) {
    // Written as a negated test so that a NaN also ends here; converting a NaN or an out-of-range
    // double to int32_t would be undefined.
    if (!(v > double(std::numeric_limits<int32_t>::min()))) return std::numeric_limits<int32_t>::min();
    if (v >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(v);
  };
  TRect d{clamp(std::floor(std::min(x1, x2))), clamp(std::floor(std::min(y1, y2))), clamp(std::ceil(std::max(x1, x2))),
          clamp(std::ceil(std::max(y1, y2)))};
  // A box that shrinks to nothing still counts as one pixel, except at the very edge of the range,
  // where adding one would overflow.
  if (d.Right == d.Left && d.Right < std::numeric_limits<int32_t>::max()) ++d.Right;
  if (d.Bottom == d.Top && d.Bottom < std::numeric_limits<int32_t>::max()) ++d.Bottom;
  // The first box replaces the bounds; a union with the initial ones would use coordinates nothing
  // was drawn at.
  if (!rec_.HasBounds) {
    rec_.Bounds = d;
    rec_.HasBounds = true;
    return;
  }
  rec_.Bounds.Left = std::min(rec_.Bounds.Left, d.Left);
  rec_.Bounds.Top = std::min(rec_.Bounds.Top, d.Top);
  rec_.Bounds.Right = std::max(rec_.Bounds.Right, d.Right);
  rec_.Bounds.Bottom = std::max(rec_.Bounds.Bottom, d.Bottom);
}

// Points (2,3) and (8,3) give the box 2,3,9,4: the right and bottom are exclusive, so even a level
// line has height. An empty list leaves the bounds alone.
void RecordingDC::TouchPoints(std::span<const TPoint> pts) {
  if (pts.empty()) return;
  TRect b{pts[0].X, pts[0].Y, pts[0].X, pts[0].Y};
  for (const TPoint& p : pts) {
    b.Left = std::min(b.Left, p.X);
    b.Top = std::min(b.Top, p.Y);
    b.Right = std::max(b.Right, p.X);
    b.Bottom = std::max(b.Bottom, p.Y);
  }
  // The extent ends one past the points, saturated at the 32-bit edge.
  if (b.Right < std::numeric_limits<int32_t>::max()) ++b.Right;
  if (b.Bottom < std::numeric_limits<int32_t>::max()) ++b.Bottom;
  Touch(b);
}

// The new value is read from State(), so this relies on being called after the state has changed;
// only RestoreDC takes its number from arg.
void RecordingDC::OnState(StateChange what, int32_t arg) {
  const TDCState& s = State();
  switch (what) {
    case StateChange::Pen: Add(RecordKind::SelectPen).PenObj = s.CurPen; break;
    case StateChange::Brush: Add(RecordKind::SelectBrush).BrushObj = s.CurBrush; break;
    case StateChange::Font: Add(RecordKind::SelectFont).FontObj = s.CurFont; break;
    case StateChange::TextColor: Add(RecordKind::TextColor).I[0] = int32_t(s.TextColor); break;
    case StateChange::BkColor: Add(RecordKind::BkColor).I[0] = int32_t(s.BkColor); break;
    case StateChange::BkMode: Add(RecordKind::BkMode).I[0] = int32_t(s.Background); break;
    case StateChange::TextAlign: Add(RecordKind::TextAlign).I[0] = int32_t(s.Align); break;
    case StateChange::Rop2: Add(RecordKind::Rop2).I[0] = int32_t(s.Rop); break;
    case StateChange::FillMode: Add(RecordKind::FillMode).I[0] = int32_t(s.FillMode); break;
    case StateChange::ArcDir: Add(RecordKind::ArcDir).I[0] = int32_t(s.ArcDir); break;
    case StateChange::Mapping: Add(RecordKind::Mapping).Map = s.Mapping; break;
    case StateChange::SaveDC: Add(RecordKind::SaveDC); break;
    case StateChange::RestoreDC: Add(RecordKind::RestoreDC).I[0] = arg; break;
  }
}
// Moves and clips add nothing to the bounds, which grow by drawing alone and are not cut to the
// clip.
void RecordingDC::OnMoveTo(TPoint p) {
  TRecord& r = Add(RecordKind::MoveTo);
  r.I[0] = p.X;
  r.I[1] = p.Y;
}
void RecordingDC::OnClipRect(const TRect& c) {
  TRecord& r = Add(RecordKind::ClipRect);
  r.I[0] = c.Left, r.I[1] = c.Top, r.I[2] = c.Right, r.I[3] = c.Bottom;
}
void RecordingDC::OnClipPolygon(std::span<const TPoint> logical) {
  Add(RecordKind::ClipPolygon).Pts.assign(logical.begin(), logical.end());
}
void RecordingDC::OnResetClip() { Add(RecordKind::ResetClip); }

// Only the end point is recorded, since a replayed LineTo starts at the current position; the
// start serves the bounds.
void RecordingDC::DoLine(TPoint from, TPoint to) {
  TRecord& r = Add(RecordKind::LineTo);
  r.I[0] = to.X;
  r.I[1] = to.Y;
  const TPoint pts[2] = {from, to};
  TouchPoints(pts);
}
// The points are copied because the span refers to the caller's memory, while the record outlives
// the call.
void RecordingDC::DoPolyline(std::span<const TPoint> pts) {
  Add(RecordKind::Polyline).Pts.assign(pts.begin(), pts.end());
  TouchPoints(pts);
}
void RecordingDC::DoPolyPolygon(std::span<const TPoint> pts, std::span<const int32_t> counts) {
  TRecord& r = Add(RecordKind::PolyPolygon);
  r.Pts.assign(pts.begin(), pts.end());
  r.Counts.assign(counts.begin(), counts.end());
  TouchPoints(pts);
}
// A Bézier curve stays within the hull of its control points, so their box covers it, though it
// may be larger than the curve.
void RecordingDC::DoPolyBezier(std::span<const TPoint> pts) {
  Add(RecordKind::PolyBezier).Pts.assign(pts.begin(), pts.end());
  TouchPoints(pts);
}
void RecordingDC::DoRectangle(const TRect& b) {
  TRecord& r = Add(RecordKind::Rectangle);
  r.I[0] = b.Left, r.I[1] = b.Top, r.I[2] = b.Right, r.I[3] = b.Bottom;
  Touch(b);
}
void RecordingDC::DoRoundRect(const TRect& b, int32_t w, int32_t h) {
  TRecord& r = Add(RecordKind::RoundRect);
  r.I[0] = b.Left, r.I[1] = b.Top, r.I[2] = b.Right, r.I[3] = b.Bottom, r.I[4] = w, r.I[5] = h;
  Touch(b);
}
void RecordingDC::DoEllipse(const TRect& b) {
  TRecord& r = Add(RecordKind::Ellipse);
  r.I[0] = b.Left, r.I[1] = b.Top, r.I[2] = b.Right, r.I[3] = b.Bottom;
  Touch(b);
}
// Kind 0 is an arc, 1 a pie and any other value a chord. The bounds take the whole ellipse's box,
// however small the part drawn.
void RecordingDC::DoArc(int kind, const TRect& b, TPoint start, TPoint end) {
  TRecord& r = Add(kind == 0 ? RecordKind::Arc : kind == 1 ? RecordKind::Pie : RecordKind::Chord);
  r.I[0] = b.Left, r.I[1] = b.Top, r.I[2] = b.Right, r.I[3] = b.Bottom;
  r.I[4] = start.X, r.I[5] = start.Y, r.I[6] = end.X, r.I[7] = end.Y;
  Touch(b);
}
// The brush comes with the call and is kept in the record, so replay fills with it without
// selecting it.
void RecordingDC::DoFillRect(const TRect& b, const Brush& brush) {
  TRecord& r = Add(RecordKind::FillRect);
  r.I[0] = b.Left, r.I[1] = b.Top, r.I[2] = b.Right, r.I[3] = b.Bottom;
  r.BrushObj = brush;
  Touch(b);
}
void RecordingDC::DoSetPixel(int32_t x, int32_t y, TColor c) {
  TRecord& r = Add(RecordKind::SetPixel);
  r.I[0] = x, r.I[1] = y, r.I[2] = int32_t(c);
  Touch({x, y, x + 1, y + 1});
}
void RecordingDC::DoTextOut(int32_t x, int32_t y, StringView text) {
  TRecord& r = Add(RecordKind::TextOut);
  r.I[0] = x, r.I[1] = y;
  r.Text = String(text);
  // the bounds take the unrotated text cell at its alignment
  const TSize ext = GetTextExtent(text);
  const uint32_t a = State().Align;
  int32_t left = x, top = y;
  // With text 40 wide at x = 100, right alignment starts the cell at 60 and centring at 80; on the
  // baseline, y = 50 with an ascent of 12 puts the top at 38. Other alignments keep x or y as the
  // cell's left or top.
  if ((a & TextAlign::HorizontalMask) == TextAlign::Right) left = x - ext.CX;
  if ((a & TextAlign::HorizontalMask) == TextAlign::Center) left = x - ext.CX / 2;
  if ((a & TextAlign::VerticalMask) == TextAlign::Bottom) top = y - ext.CY;
  if ((a & TextAlign::VerticalMask) == TextAlign::Baseline) top = y - GetTextMetrics().Ascent;
  // An empty text still marks a cell of at least one unit each way.
  Touch({left, top, left + std::max(ext.CX, 1), top + std::max(ext.CY, 1)});
}
void RecordingDC::DoBitmap(const TRect& dest, const TBitmap& bmp, const TRect& src, BitmapRop rop) {
  TRecord& r = Add(RecordKind::Bitmap);
  r.I[0] = dest.Left, r.I[1] = dest.Top, r.I[2] = dest.Right, r.I[3] = dest.Bottom;
  r.I[4] = src.Left, r.I[5] = src.Top, r.I[6] = src.Right, r.I[7] = src.Bottom;
  r.Counts = {int32_t(rop)};
  // The record owns its own copy of the bitmap, so the caller may change or free the original
  // before the replay.
  r.Picture = std::make_shared<const TBitmap>(bmp);
  Touch(dest);
}

}  // namespace stavix::gfx
