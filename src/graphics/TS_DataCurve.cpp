/*
 * Turns table records into filled areas, outlines, colour bands and two-sided fills, clipped to a
 * rectangle. CurveRecords first copies the table into plain records, where a gap flag ends a run
 * of connected points. The curve drawing feeds a builder that gathers fill and outline points
 * separately and sends them out on Flush; the bands and the linked fill assemble their polygons
 * themselves. All of them end in CurveOutput. Until then x is the value, measured from the left
 * edge as base line, and y the height; turned axes are swapped only at output.
 */
#include "graphics/TS_DataCurve.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <vector>

#include "graphics/GraphicRound.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_SignOutLine.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {

uint8_t CurveDrawFlags(bool MirrorX, bool MirrorY, bool OutlineBase, bool TurnAxes, bool CloseAtGap,
                       bool NoFillLegend, bool NoFillLinked) {
  // Position i becomes bit i, so MirrorX with TurnAxes gives 1 + 8 = 9. The order must agree with
  // the kCurve masks tested below; the logarithmic scale flag has no parameter here.
  const bool bits[7] = {MirrorX, MirrorY, OutlineBase, TurnAxes, CloseAtGap, NoFillLegend, NoFillLinked};
  uint8_t f = 0;
  for (int i = 0; i < 7; ++i)
    if (bits[i]) f = uint8_t(f | (1u << i));
  return f;
}

namespace {

struct TCurveRecord {
  int32_t X = 0, Y = 0, X2 = 0, Color = 0;
  bool Gap = false;
};

std::vector<TCurveRecord> CurveRecords(const TSClass_Table& table) {
  std::vector<TCurveRecord> out;
  const int n = table.RecordCount();
  out.reserve(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    const TSClass_Record* r = table.GetRecord(i);
    TCurveRecord c;
    // A missing record stays in the list as a point of zeros without a gap, so list positions keep
    // matching table positions.
    if (r) {
      c.X = r->GetValueInt(kCurveFieldX);
      c.Y = r->GetValueInt(kCurveFieldY);
      c.X2 = r->GetValueInt(kCurveFieldX2);
      c.Color = r->GetValueInt(kCurveFieldColor);
      const int32_t pen = r->GetValueInt(kCurveFieldPen);
      // Pen values 1 and 2 both mark a gap; the coordinates are still kept, because closing at a
      // gap uses them.
      c.Gap = pen == 1 || pen == 2;
    }
    out.push_back(c);
  }
  return out;
}

// The y where the segment (px, py)-(x, y) meets the line x = X, rounded;
// none for a vertical segment or outside Top..Bottom.
std::optional<int32_t> CurveCrossing(const TRect& clip, int32_t px, int32_t py, int32_t x, int32_t y, int32_t X) {
  double cy = 0;
  // Tested before the vertical case, so two equal points still yield their common y.
  if (py == y) {
    cy = y;
  } else if (px == x) {
    return std::nullopt;
  } else {
    // From (0, 100) to (50, 200) at X = 20 this gives 100 + 100 * 20 / 50 = 140. Whether X lies
    // between the points is not checked; the callers ask only for an edge that does.
    cy = py + double(y - py) * (double(X) - px) / (double(x) - px);
  }
  const int32_t r = RoundHalfEven(cy);
  if (r < clip.Top || r > clip.Bottom) return std::nullopt;
  return r;
}

// Draws one polygon (Closed: a filled area) or open polyline through a
// temporary polyline element with a copy of the sign outline.
void CurveOutput(const TWO_System& World, gfx::DeviceContext* DC, IGrfExpGroup* ExportGroup,
                 TSL_DrawOptions& DrawOpt, uint8_t Layer, const std::vector<TPoint>& pts,
                 const TSClass_SignOutLine& SignOutLine, bool Closed, bool Turn, int32_t TurnBase,
                 const TSL_RenderSettings& Render) {
  auto poly = TS_Stavix::CreateRoot<TSClass_DrawPolyLine>();
  poly->SignOutLinePair()->AssignClass(&SignOutLine);
  poly->Basic()->SetLayer(Layer);
  TSClass_PolyPoints* pp = poly->PolyPoints();
  pp->ReserveItems(pts.size());
  for (const TPoint& p : pts) pp->AddSimplePoint(p);
  // Swapping comes last, so clipping and mirroring can work in unturned coordinates.
  if (Turn) pp->SwitchXY(TurnBase);
  // A closed area asks for the fill without the outline, so the sides along the clip edges get no
  // line; the curve's line is sent separately as an open polyline.
  const TSL_DrawFillOptions options =
      Closed ? TSL_DrawFillOptions(DrawFillOption(SLDT_BackFill) | DrawFillOption(SLDT_ForceClosePoly))
             : TSL_DrawFillOptions(DrawFillOption(SLDT_OutLine) | DrawFillOption(SLDT_ForceOpenPoly));
  poly->SimpleSignOutLineOut(DC, ExportGroup, World, DrawOpt, options, Render);
}

// The fill and outline lists of one curve and their output.
class TCurveBuilder {
 public:
  TCurveBuilder(const TWO_System& world, gfx::DeviceContext* dc, IGrfExpGroup* exp, TSL_DrawOptions& opt,
                uint8_t layer, const TRect& clip, const TSClass_SignOutLine& so, uint8_t flags, bool fill,
                bool outline, double logMax, const TSL_RenderSettings& render)
      : world_(world), dc_(dc), exp_(exp), opt_(opt), layer_(layer), clip_(clip), so_(so), flags_(flags),
        fill_(fill), outline_(outline), logMax_(logMax), render_(render) {
    // Mirroring is done before the axes are swapped in CurveOutput. With turned axes the two
    // mirror flags therefore change places, so that each acts on the coordinate that ends up on
    // its axis.
    const bool turn = (flags & kCurveTurnAxes) != 0;
    mirrorX_ = turn ? (flags & kCurveMirrorY) != 0 : (flags & kCurveMirrorX) != 0;
    mirrorY_ = turn ? (flags & kCurveMirrorX) != 0 : (flags & kCurveMirrorY) != 0;
  }

  bool Base() const { return (flags_ & kCurveOutlineBase) != 0; }
  int32_t L() const { return clip_.Left; }
  int32_t R() const { return clip_.Right; }

  void Fill(int32_t x, int32_t y) {
    const TPoint p = Mirror(x, y);
    // Drops a point equal to the one before it, so neighbouring steps may both add their shared
    // point.
    if (!fillPts_.empty() && fillPts_.back().X == p.X && fillPts_.back().Y == p.Y) return;
    fillPts_.push_back(p);
  }
  void Outline(int32_t x, int32_t y) {
    TPoint p = Mirror(x, y);
    // The scale is applied to the mirrored y and to the outline alone; logMax_ 0 means it is off.
    if (logMax_ > 0) p.Y = LogY(p.Y);
    // A separator is left out of the comparison: its 0, 0 is no position, and a real point at 0, 0
    // after it must be kept.
    if (!outlinePts_.empty() && !outlinePts_.back().Unstetig && outlinePts_.back().X == p.X &&
        outlinePts_.back().Y == p.Y)
      return;
    outlinePts_.push_back(TPolyVertex{p.X, p.Y, false});
  }
  void Both(int32_t x, int32_t y) {
    Fill(x, y);
    Outline(x, y);
  }
  void BothAt(int32_t X, std::optional<int32_t> y) {
    if (y) Both(X, *y);
  }
  // Breaks the outline without ending the area, which may run on along the right edge.
  void Separator() { outlinePts_.push_back(TPolyVertex{0, 0, true}); }

  // The lists are cleared even when they are too short or not wanted, so nothing is carried into
  // the next run. The outline count includes separators, so FlushOutline checks the length of each
  // piece again.
  void Flush() {
    if (fill_ && fillPts_.size() >= 3) FlushFill();
    if (outline_ && outlinePts_.size() >= 2) FlushOutline();
    fillPts_.clear();
    outlinePts_.clear();
  }

 private:
  TPoint Mirror(int32_t x, int32_t y) const {
    // Reflects within the clip rectangle: with Left 10 and Right 110, x = 30 becomes 90.
    if (mirrorX_) x = clip_.Left + clip_.Right - x;
    if (mirrorY_) y = clip_.Top + clip_.Bottom - y;
    return TPoint{x, y};
  }
  // The logarithmic scale of the outline; a degenerate scale leaves y as it is.
  int32_t LogY(int32_t y) const {
    const double h = double(clip_.Bottom) - clip_.Top;
    const double lv = std::log10(logMax_);
    // Leaves y unscaled for a rectangle without height and for a maximum of 1, whose logarithm 0
    // would be a divisor.
    if (h == 0 || !std::isfinite(lv) || lv == 0) return y;
    const double a = (y - clip_.Top) / h * logMax_;
    const double l = a > 0 ? std::log10(a) : 0.0;
    // With Top 0, Bottom 100 and a maximum of 100, y = 50 gives a = 50, l = 1.699 and 100 * 1.699
    // / 2, rounded to 85.
    return RoundHalfEven(clip_.Top + h * l / lv);
  }
  void Output(const std::vector<TPoint>& pts, bool closed) {
    CurveOutput(world_, dc_, exp_, opt_, layer_, pts, so_, closed, (flags_ & kCurveTurnAxes) != 0, clip_.Left,
                render_);
  }
  void FlushFill() {
    // The stored points are already mirrored, so the base line is at the right edge when x is
    // mirrored.
    const int32_t base = mirrorX_ ? clip_.Right : clip_.Left;
    std::vector<TPoint> poly;
    for (size_t i = 0; i < fillPts_.size(); ++i) {
      poly.push_back(fillPts_[i]);
      // Two successive points on the base line mean that one area has come back and the next
      // begins. The polygon ends with the first and the next starts with the second, so the areas
      // are not joined along the base.
      const bool split = i + 1 < fillPts_.size() && fillPts_[i].X == base && fillPts_[i + 1].X == base;
      if (split || i + 1 == fillPts_.size()) {
        if (poly.size() > 2) Output(poly, true);
        poly.clear();
      }
    }
  }
  void FlushOutline() {
    std::vector<TPoint> piece;
    // Runs one step past the end, where the index test acts as a final separator and sends the
    // last piece; it must stand before the element access.
    for (size_t i = 0; i <= outlinePts_.size(); ++i) {
      if (i == outlinePts_.size() || outlinePts_[i].Unstetig) {
        if (piece.size() > 1) Output(piece, false);
        piece.clear();
      } else {
        piece.push_back(TPoint{outlinePts_[i].X, outlinePts_[i].Y});
      }
    }
  }

  const TWO_System& world_;
  gfx::DeviceContext* dc_;
  IGrfExpGroup* exp_;
  TSL_DrawOptions& opt_;
  uint8_t layer_;
  TRect clip_;
  const TSClass_SignOutLine& so_;
  uint8_t flags_;
  bool fill_, outline_;
  double logMax_;
  const TSL_RenderSettings& render_;
  bool mirrorX_ = false, mirrorY_ = false;
  std::vector<TPoint> fillPts_;
  std::vector<TPolyVertex> outlinePts_;
};

// The start of a run (the first record, or the first after a gap).
void CurveRunStart(TCurveBuilder& b, const TCurveRecord& c) {
  // The area begins on the base line at the height of the first point. A start left of the clip
  // adds nothing, because the next step that enters adds the crossing itself.
  if (c.X >= b.L() && c.X <= b.R()) {
    b.Fill(b.L(), c.Y);
    if (b.Base()) b.Outline(b.L(), c.Y);
    b.Both(c.X, c.Y);
  } else if (c.X > b.R()) {
    b.Fill(b.L(), c.Y);
    b.Fill(b.R(), c.Y);
    if (b.Base()) {
      b.Outline(b.L(), c.Y);
      b.Outline(b.R(), c.Y);
      // Keeps the base outline, which ends at the right edge, from being joined to the place where
      // the curve later comes back in.
      b.Separator();
    }
  }
}

// The step from the previous point p to the current point c.
void CurveSegment(TCurveBuilder& b, const TRect& clip, const TCurveRecord& p, const TCurveRecord& c) {
  const int32_t L = b.L(), R = b.R();
  if (c.X >= L && c.X <= R) {
    if (p.X < L) b.BothAt(L, CurveCrossing(clip, p.X, p.Y, c.X, c.Y, L));
    if (p.X > R) b.BothAt(R, CurveCrossing(clip, p.X, p.Y, c.X, c.Y, R));
    b.Both(c.X, c.Y);
  } else if (c.X < L) {
    // Both points are left of the base line, where there is no area and no visible line.
    if (p.X < L) return;
    if (p.X > R) b.BothAt(R, CurveCrossing(clip, p.X, p.Y, c.X, c.Y, R));
    b.BothAt(L, CurveCrossing(clip, p.X, p.Y, c.X, c.Y, L));
    b.Separator();
    // Leaving on the left finishes the area at the base line, so it is sent now; a later entry
    // begins a new one at its own crossing.
    b.Flush();
  } else {
    if (p.X > R) {
      // While the curve stays beyond the right edge, the area follows that edge to the current
      // height and the outline gets nothing.
      b.Fill(R, c.Y);
      return;
    }
    // A step across the whole width adds the left crossing before the right one, since the points
    // must follow the direction of travel.
    if (p.X < L) b.BothAt(L, CurveCrossing(clip, p.X, p.Y, c.X, c.Y, L));
    b.BothAt(R, CurveCrossing(clip, p.X, p.Y, c.X, c.Y, R));
    // Only the outline breaks here. The fill stays open and continues from the right edge until
    // the curve returns or the run ends.
    b.Separator();
  }
}

}  // namespace

void DrawCurveFromTable(const TWO_System& World, gfx::DeviceContext* DC, IGrfExpGroup* ExportGroup,
                        TSL_DrawOptions& DrawOpt, uint8_t Layer, const TRect& ClipRect, TSClass_Table& Table,
                        const TSClass_SignOutLine& SignOutLine, uint8_t Flags, const TSL_RenderSettings& Render) {
  if (Table.RecordCount() < 2) return;
  double logMax = 0;
  if (Flags & kCurveLogScale) {
    const int last = Table.RecordCount() - 1;
    // With the logarithmic scale the last record is no point: its Y holds the maximum. It is
    // removed from the caller's table before the records are copied, so a second call with the
    // same table and flag would take away another record.
    logMax = Table.GetRecord(last)->GetValueReal(kCurveFieldY);
    Table.DeleteRecord(last);
  }
  const TSClass_GraphicSign* sign = SignOutLine.Sign();
  const TSClass_Line* line = SignOutLine.OutLine();
  const bool fill = !(Flags & (kCurveNoFillLegend | kCurveNoFillLinked)) && sign && !sign->IsEmptySign();
  const bool outline = line && line->Style() != 0;
  if (!fill && !outline) return;
  const std::vector<TCurveRecord> recs = CurveRecords(Table);
  if (recs.empty()) return;

  TCurveBuilder b(World, DC, ExportGroup, DrawOpt, Layer, ClipRect, SignOutLine, Flags, fill, outline, logMax,
                  Render);
  // A table that begins with a gap starts no run; the first record after the gap does.
  if (!recs[0].Gap) CurveRunStart(b, recs[0]);
  for (size_t i = 1; i < recs.size(); ++i) {
    const TCurveRecord& p = recs[i - 1];
    const TCurveRecord& c = recs[i];
    if (c.Gap) {
      // Only the first gap record after a run closes it; further ones find nothing open.
      if (p.Gap) continue;
      if (Flags & kCurveCloseAtGap) {
        // Here the gap record's own point still belongs to the run, so the curve is drawn up to it
        // and closed at its height. Without the flag the run closes at the height of the point
        // before.
        CurveSegment(b, ClipRect, p, c);
        b.Fill(b.L(), c.Y);
        if (b.Base()) b.Outline(b.L(), c.Y);
      } else {
        b.Fill(b.L(), p.Y);
        if (b.Base()) b.Outline(b.L(), p.Y);
      }
      b.Separator();
      b.Flush();
    } else if (p.Gap) {
      // A new area starts at the base line at the current height. The record
      // after a gap is also the first point of the new piece, as the first
      // record of the table is: starting only the base line there would drop
      // its value from both the area and the outline.
      CurveRunStart(b, c);
    } else {
      CurveSegment(b, ClipRect, p, c);
    }
  }
  const TCurveRecord& last = recs.back();
  // A gap at the end has already closed and flushed its run.
  if (last.Gap) return;
  // The area is closed along the right edge and back to the base line. A last point left of the
  // clip needs no branch, because the step that left the clip has flushed.
  if (last.X > b.R()) {
    b.Fill(b.R(), last.Y);
    b.Fill(b.L(), last.Y);
    if (b.Base()) {
      b.Outline(b.R(), last.Y);
      b.Outline(b.L(), last.Y);
      b.Separator();
    }
    b.Flush();
  } else if (last.X >= b.L()) {
    b.Fill(b.L(), last.Y);
    if (b.Base()) b.Outline(b.L(), last.Y);
    b.Separator();
    b.Flush();
  }
}

// ----------------------------------------------------------------------------- colour bands

namespace {

class TBandPoints {
 public:
  TBandPoints(const TRect& clip, bool reverse) : clip_(clip), reverse_(reverse) {}
  void Add(int32_t x, int32_t y) {
    // Values are clamped to the edges rather than cut at the crossing. The inner max keeps the
    // bounds ordered when Right is less than Left, as std::clamp requires.
    x = std::clamp(x, clip_.Left, std::max(clip_.Left, clip_.Right));
    if (reverse_) x = clip_.Left + clip_.Right - x;
    if (!pts.empty() && pts.back().X == x && pts.back().Y == y) return;
    pts.push_back(TPoint{x, y});
  }
  std::vector<TPoint> pts;

 private:
  TRect clip_;
  bool reverse_;
};

// The link point of two neighbouring records: their midpoint, or where the
// segment between them crosses the right edge.
TPoint BandLink(const TRect& clip, const TCurveRecord& a, const TCurveRecord& b) {
  // Holds when exactly one of the two points is beyond the right edge. If the crossing lies
  // outside the height of the rectangle, the midpoint is used after all.
  if ((a.X > clip.Right) != (b.X > clip.Right))
    if (auto y = CurveCrossing(clip, a.X, a.Y, b.X, b.Y, clip.Right)) return TPoint{clip.Right, *y};
  // The sums are 64-bit so that two large coordinates cannot overflow; the division truncates, so
  // 3 and 6 give 4.
  return TPoint{int32_t((int64_t(a.X) + b.X) / 2), int32_t((int64_t(a.Y) + b.Y) / 2)};
}

}  // namespace

void DrawCurveColorBands(const TWO_System& World, gfx::DeviceContext* DC, IGrfExpGroup* ExportGroup,
                         TSL_DrawOptions& DrawOpt, bool Reverse, bool Swap, bool Pairs, uint8_t Layer,
                         const TRect& ClipRect, const TSClass_Table& Table, const TSL_RenderSettings& Render) {
  const std::vector<TCurveRecord> recs = CurveRecords(Table);
  const int32_t L = ClipRect.Left;
  auto so = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  auto output = [&](const std::vector<TPoint>& pts, int32_t color) {
    if (pts.size() < 3) return;
    // One outline object serves all bands and is recoloured just before each output.
    so->SetSolidSingleColor(uint32_t(color));
    CurveOutput(World, DC, ExportGroup, DrawOpt, Layer, pts, *so, true, Swap, L, Render);
  };
  const size_t n = recs.size();
  if (Pairs) {
    // Record 0 is skipped and the rest are taken in twos, (1, 2), (3, 4) and so on. Each pair
    // forms one area in the colour of its first record; a record left over is not drawn, and gap
    // marks are not looked at.
    for (size_t i = 1; i + 1 < n; i += 2) {
      const TCurveRecord& a = recs[i];
      const TCurveRecord& b = recs[i + 1];
      TBandPoints p(ClipRect, Reverse);
      p.Add(L, a.Y);
      p.Add(a.X, a.Y);
      p.Add(b.X, b.Y);
      p.Add(L, b.Y);
      output(p.pts, a.Color);
    }
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    const TCurveRecord& c = recs[i];
    if (c.Gap) continue;
    TBandPoints p(ClipRect, Reverse);
    // A band reaches from the link with the previous record to the link with the next. For heights
    // 100, 200 and 300 at equal values inside the clip, the middle band covers 150 to 250. At
    // either end of a run the band stops at the record itself.
    if (i == 0 || recs[i - 1].Gap) {
      p.Add(L, c.Y);
      p.Add(c.X, c.Y);
    } else {
      const TPoint m = BandLink(ClipRect, recs[i - 1], c);
      p.Add(L, m.Y);
      p.Add(m.X, m.Y);
      p.Add(c.X, c.Y);
    }
    if (i + 1 == n || recs[i + 1].Gap) {
      p.Add(c.X, c.Y);
      p.Add(L, c.Y);
    } else {
      // The next record computes its first link from the same two records, so the two bands share
      // this edge without a gap or overlap.
      const TPoint m = BandLink(ClipRect, c, recs[i + 1]);
      p.Add(m.X, m.Y);
      p.Add(L, m.Y);
    }
    output(p.pts, c.Color);
  }
}

// ----------------------------------------------------------------------------- linked fill

namespace {

// The points one side of a linked fill adds for the step from value pv to
// value v (at heights py and y), clipped to Left..Right.
template <class Add>
void LinkedSide(const TRect& clip, int32_t pv, int32_t py, int32_t v, int32_t y, Add add) {
  const int32_t L = clip.Left, R = clip.Right;
  auto cross = [&](int32_t X) {
    if (auto cy = CurveCrossing(clip, pv, py, v, y, X)) add(X, *cy);
  };
  // The crossing with an edge is added before the new point, so the points come in the order of
  // travel.
  if (v >= L && v <= R) {
    if (pv < L) cross(L);
    if (pv > R) cross(R);
    add(v, y);
    return;
  }
  if (v < L) {
    if (pv > R) cross(R);
    // Also true when pv is beyond the right edge: such a step adds both crossings, right then
    // left.
    if (pv >= L) cross(L);
    // A value outside is replaced by the edge at its height, so the side follows the edge until
    // the value comes back.
    add(L, y);
  } else {
    if (pv < L) cross(L);
    if (pv <= R) cross(R);
    add(R, y);
  }
}

}  // namespace

void DrawCurveLinkedFill(const TWO_System& World, gfx::DeviceContext* DC, IGrfExpGroup* ExportGroup,
                         TSL_DrawOptions& DrawOpt, bool Reverse, bool Swap, bool NoFill, uint8_t Layer,
                         const TRect& ClipRect, const TSClass_Table& Table, const TSClass_SignOutLine& SignOutLine,
                         const TSL_RenderSettings& Render) {
  if (Table.RecordCount() < 2 || NoFill) return;
  const TSClass_GraphicSign* sign = SignOutLine.Sign();
  if (!sign || sign->IsEmptySign()) return;
  const std::vector<TCurveRecord> recs = CurveRecords(Table);
  const int32_t L = ClipRect.Left, R = ClipRect.Right;
  auto place = [&](int32_t x, int32_t y) {
    x = std::clamp(x, L, std::max(L, R));
    if (Reverse) x = L + R - x;
    return TPoint{x, y};
  };
  // The X side is pushed to the front and the X2 side to the back, so the list is a ring at any
  // moment: after records A and B it reads X of B, X of A, X2 of A, X2 of B.
  std::deque<TPoint> poly;
  auto flush = [&]() {
    if (poly.size() > 2)
      CurveOutput(World, DC, ExportGroup, DrawOpt, Layer, std::vector<TPoint>(poly.begin(), poly.end()), SignOutLine,
                  true, Swap, L, Render);
    poly.clear();
  };
  bool inRun = false;
  for (size_t i = 0; i < recs.size(); ++i) {
    const TCurveRecord& c = recs[i];
    if (c.Gap) {
      flush();
      inRun = false;
      continue;
    }
    if (!inRun) {
      // The first record of a run has no step to clip, so place moves values outside to the
      // nearest edge.
      poly.push_front(place(c.X, c.Y));
      poly.push_back(place(c.X2, c.Y));
      inRun = true;
      continue;
    }
    // The previous record belongs to the same run, because inRun is set only by a record without a
    // gap and reset by each gap.
    const TCurveRecord& p = recs[i - 1];
    LinkedSide(ClipRect, p.X, p.Y, c.X, c.Y, [&](int32_t x, int32_t y) { poly.push_front(place(x, y)); });
    LinkedSide(ClipRect, p.X2, p.Y, c.X2, c.Y, [&](int32_t x, int32_t y) { poly.push_back(place(x, y)); });
  }
  // Sends the last run, which has no gap after it to do so.
  flush();
}

}  // namespace stavix
