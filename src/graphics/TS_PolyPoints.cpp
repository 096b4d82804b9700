/*
 * Keeps lists of polygon points and turns them into drawings, extents, regions, smoothed curves,
 * values read off a curve and ungenerate text. Most methods copy the points with Points() or
 * Vertices() and pass them to free helper functions. Smoothing runs from Spline_NeedPoly, which
 * prepares the vertex list, through Spline_CalculateParts, which cuts it at Unstetig vertices, to
 * Spline_Calculate, which computes a spline or Bezier chain; when it fails, drawing, extent and
 * region use the straight lines. Spline_PrepareMatrix must run before Spline_Point_X and
 * Spline_Point_Y, which read matrix_. That matrix and polyRegion1000_ are derived data and do not
 * follow later point changes by themselves.
 */
#include "graphics/TS_PolyPoints.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_GraphicSign.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_PolyPoint, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_PolyPoints, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_PolyCurve, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UserPolyLine, TS_Stavix)

void AddPolyPointsClasses() {
  // Repeated or concurrent calls register the classes once; a call that throws leaves the flag
  // unset, so the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] {
    AddSignOutLineClasses();  // the fill and outline of user polylines
    AddImplementedClass(TSClass_PolyPoint::StaticClassInfo());
    AddImplementedClass(TSClass_PolyPoints::StaticClassInfo());
    AddImplementedClass(TSClass_PolyCurve::StaticClassInfo());
    AddImplementedClass(TSClass_UserPolyLine::StaticClassInfo());
  });
}

namespace {

// A real in fixed notation with a point as decimal separator.
String PolyFixedText(double v, int decimals) {
  // A double in fixed notation has at most 309 digits before the point, so 400 characters leave
  // room for the sign, the point and the 5 or 6 decimals asked for here. to_chars ignores the
  // locale, which keeps the separator a point.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return u"0";
  return FromUtf8(std::string_view(buf, size_t(res.ptr - buf)));
}

// ---- the spline of a list of points (the vertex index is the parameter)

std::vector<TSpline_MatrixPoint> PolySplineMatrix(const std::vector<TPoint>& p) {
  const size_t n = p.size();
  // Besides the geometry, this guards the index arithmetic below: n - 2 is unsigned and would wrap
  // for a shorter list.
  if (n < 3) throw std::invalid_argument("a spline needs three vertices");
  std::vector<TSpline_MatrixPoint> m(n);
  // The right-hand side is six times the second difference of neighbouring vertices. The first and
  // last rows stay zero, so the curve has no curvature at its ends. For X values 0, 10, 0 the
  // middle wx is 6 * (0 - 20 + 0) = -120, and the loops below give px = -120 / 4 = -30.
  for (size_t i = 1; i + 1 < n; ++i) {
    m[i].wx = 6.0 * (double(p[i + 1].X) - 2.0 * p[i].X + p[i - 1].X);
    m[i].wy = 6.0 * (double(p[i + 1].Y) - 2.0 * p[i].Y + p[i - 1].Y);
  }
  // the system is solved with a constant diagonal of 4
  for (size_t i = 1; i + 2 < n; ++i) {
    m[i + 1].wx -= m[i].wx / 4;
    m[i + 1].wy -= m[i].wy / 4;
  }
  // Back substitution from the last inner vertex, as row i needs px and py of row i + 1. The
  // unsigned index stops at 0 without wrapping because row 0 is not solved.
  for (size_t i = n - 2; i >= 1; --i) {
    m[i].px = (m[i].wx - m[i + 1].px) / 4;
    m[i].py = (m[i].wy - m[i + 1].py) / 4;
  }
  return m;
}

// V runs from 1 at the first vertex to n at the last, and segment k joins vertices k - 1 and k.
// With X values 0, 10, 0 and px = -30 in the middle, V = 1.5 gives k = 1, u = v = 0.5 and (0.125 -
// 0.5) * -30 / 6 + 5 = 6.875. The cubic terms vanish at u = 0 and u = 1, so the curve meets the
// vertices whatever the matrix holds. On false, out is left unchanged.
bool PolySplineValue(const std::vector<TPoint>& p, const std::vector<TSpline_MatrixPoint>& m, double V, bool xAxis,
                     double& out) {
  const size_t n = p.size();
  // A matrix made for a different number of points is refused; points moved without changing their
  // number need a new matrix.
  if (n < 2 || m.size() != n || !std::isfinite(V)) return false;
  const double kd = std::max(1.0, std::ceil(V - 1));
  if (kd > double(n - 1)) return false;
  const size_t k = size_t(kd);
  const double u = V - kd, v = 1 - u;
  const double pk = xAxis ? m[k].px : m[k].py, pk1 = xAxis ? m[k - 1].px : m[k - 1].py;
  const double Pk = xAxis ? p[k].X : p[k].Y, Pk1 = xAxis ? p[k - 1].X : p[k - 1].Y;
  out = ((u * u * u - u) * pk + (v * v * v - v) * pk1) / 6 + u * Pk + v * Pk1;
  return true;
}

void CheckSmoothedSize(size_t vertices, int64_t quality) {
  // Counted in 64 bits so that a large quality cannot overflow the product. 11 vertices at quality
  // 10 give 10 * 10 + 1 = 101 points.
  if (quality > 0 && (int64_t(vertices) - 1) * quality + 1 > kMaxSmoothedPolyPoints) {
    throw std::length_error("too many smoothed points");
  }
}

void PolySplineCurve(const std::vector<TPoint>& p, int32_t Q, std::vector<TPoint>& out) {
  if (Q <= 0) throw std::invalid_argument("spline quality");
  CheckSmoothedSize(p.size(), Q);
  // Throws for fewer than three vertices, before out has been extended.
  const std::vector<TSpline_MatrixPoint> m = PolySplineMatrix(p);
  const int64_t total = int64_t(p.size() - 1) * Q + 1;
  out.reserve(out.size() + size_t(total));
  for (int64_t j = 0; j < total; ++j) {
    // Q steps a segment: with three vertices and Q = 10 there are 21 points, and j = 10 gives V =
    // 2, the second vertex. Repeated points are kept, because Spline_Calculate counts on vertex i
    // standing at i * Q.
    const double V = j == total - 1 ? double(p.size()) : 1 + double(j) / Q;
    double x = 0, y = 0;
    PolySplineValue(p, m, V, true, x);
    PolySplineValue(p, m, V, false, y);
    out.push_back(TPoint{RoundHalfEven(x), RoundHalfEven(y)});
  }
}

// ---- the Bezier chain through a list of points (tension 50 percent)

// The Bezier chain; vertexAt (when given) receives for every vertex the
// index of its output point.
void PolyBezierCurve(const std::vector<TPoint>& p, int32_t Q, std::vector<TPoint>& out,
                     std::vector<size_t>* vertexAt) {
  const int64_t n = int64_t(p.size());
  if (n == 0) return;
  // A quality of 1 or less adds no points between the vertices, so the chain is then the vertex
  // list without repeated neighbours.
  const int32_t S = Q == 0 ? 1 : Q;
  CheckSmoothedSize(p.size(), S);
  // Gives a vertex, or beyond either end a point mirrored through the end vertex, so tangents at
  // the ends need no special case. For X values 10, 20, 40 the index -1 gives 2 * 10 - 20 = 0 and
  // index 3 gives 2 * 40 - 20 = 60. An index whose mirror image is outside the list gives (0, 0).
  auto M = [&](int64_t k) -> TDoublePoint {
    if (k >= 0 && k < n) return TDoublePoint{double(p[size_t(k)].X), double(p[size_t(k)].Y)};
    if (k >= n) {
      const int64_t j = 2 * n - k - 2;
      if (j >= 0 && j < n) {
        return TDoublePoint{2.0 * p[size_t(n - 1)].X - p[size_t(j)].X, 2.0 * p[size_t(n - 1)].Y - p[size_t(j)].Y};
      }
      return TDoublePoint{};
    }
    if (-k < n) return TDoublePoint{2.0 * p[0].X - p[size_t(-k)].X, 2.0 * p[0].Y - p[size_t(-k)].Y};
    return TDoublePoint{};
  };
  // Mixes the direction between the direct neighbours (0.7) with the one between the neighbours
  // two away (0.3). A zero chord is left as zero, which avoids dividing by its length when
  // neighbours coincide.
  auto tangent = [&](int64_t i) -> TDoublePoint {
    const TDoublePoint a = M(i + 1), b = M(i - 1), c = M(i + 2), d = M(i - 2);
    TDoublePoint d1{a.X - b.X, a.Y - b.Y}, d2{c.X - d.X, c.Y - d.Y};
    const double l1 = std::hypot(d1.X, d1.Y), l2 = std::hypot(d2.X, d2.Y);
    if (l1 != 0) d1 = TDoublePoint{d1.X / l1, d1.Y / l1};
    if (l2 != 0) d2 = TDoublePoint{d2.X / l2, d2.Y / l2};
    return TDoublePoint{0.7 * d1.X + 0.3 * d2.X, 0.7 * d1.Y + 0.3 * d2.Y};
  };
  auto append = [&](const TPoint& pt) {
    if (out.empty() || out.back().X != pt.X || out.back().Y != pt.Y) out.push_back(pt);
  };
  const double tau = 50 / 100.0;
  // Pushed without the duplicate test, so entry 0 of vertexAt is exactly the size out had on
  // entry. Spline_Calculate subtracts that size from the entries.
  out.push_back(p[0]);
  if (vertexAt) vertexAt->push_back(out.size() - 1);
  TDoublePoint tNext = tangent(0);
  for (int64_t i = 0; i + 1 < n; ++i) {
    const TPoint& P0 = p[size_t(i)];
    const TPoint& P1 = p[size_t(i + 1)];
    const double L = std::hypot(double(P1.X) - P0.X, double(P1.Y) - P0.Y);
    const TDoublePoint t0 = tNext;
    // The end tangent of one segment is the start tangent of the next, so the pieces meet without
    // a kink and it is computed once.
    tNext = tangent(i + 1);
    // The control points lie a quarter of the segment length along the tangents: for L = 100 and a
    // tangent of length 1, 0.5 * 50 = 25 units from the vertex.
    const TDoublePoint C1{P0.X + tau * (L / 2) * t0.X, P0.Y + tau * (L / 2) * t0.Y};
    const TDoublePoint C2{P1.X - tau * (L / 2) * tNext.X, P1.Y - tau * (L / 2) * tNext.Y};
    // Only the inner points are made here, nine for S = 10; the start is already in out and P1
    // follows after the loop.
    for (int32_t r = 1; r < S; ++r) {
      const double t = double(r) / S, s = 1 - t;
      const double b0 = s * s * s, b1 = 3 * t * s * s, b2 = 3 * t * t * s, b3 = t * t * t;
      append(TPoint{RoundHalfEven(b0 * P0.X + b1 * C1.X + b2 * C2.X + b3 * P1.X),
                    RoundHalfEven(b0 * P0.Y + b1 * C1.Y + b2 * C2.Y + b3 * P1.Y)});
    }
    append(P1);
    // If append dropped P1 as a repeat, the last point is its equal, so the index is still right.
    if (vertexAt) vertexAt->push_back(out.size() - 1);
  }
}

// The closing mode keeps the smoothed part from its fourth vertex to its
// third vertex from the end (the copies before and after the list go): with
// Q points a segment these are the first 3 * Q and the last 2 * Q points.
// vertexAt holds the output index of every vertex of the part, relative to from.
void TrimClosingPoints(std::vector<TPoint>& pts, size_t from, const std::vector<size_t>& vertexAt) {
  const size_t m = vertexAt.size();
  // Protects the unsigned m - 3 below.
  if (m < 3) return;
  // For a closed list of four vertices at Q = 10, the part has 10 vertices and 91 points. Points
  // 30 to 70 are kept, 41 in all, and both ends are the first vertex of the list, so the outline
  // closes.
  const size_t first = from + vertexAt[std::min<size_t>(3, m - 1)];
  const size_t last = from + vertexAt[m - 3];
  // With five vertices at Q = 10 the bounds are 30 and 20: nothing is left between the copies, so
  // the output of this part is removed and earlier parts stay.
  if (last < first) {
    pts.resize(from);
    return;
  }
  // The tail is cut first because erasing the front would shift the index last.
  pts.resize(last + 1);
  pts.erase(pts.begin() + std::ptrdiff_t(from), pts.begin() + std::ptrdiff_t(first));
}

void DrawPolyDevicePoints(gfx::DeviceContext& dc, const TWO_System& w, const std::vector<TPoint>& pts, bool closed) {
  if (pts.size() < 2) return;
  std::vector<TPoint> dev;
  dev.reserve(pts.size());
  for (const TPoint& p : pts) dev.push_back(TPoint{w.ConWX(p.X), w.ConWY(p.Y)});
  if (closed) {
    dc.Polygon(dev);
  } else {
    dc.Polyline(dev);
  }
}

void PolyPointsExtent(const std::vector<TPoint>& pts, TRect& r) {
  if (pts.empty()) {
    r = TRect{};
    return;
  }
  // Starts from the first point and not from zero, as otherwise a list far from the origin would
  // get an extent reaching back to it.
  r = TRect{pts[0].X, pts[0].Y, pts[0].X, pts[0].Y};
  for (const TPoint& p : pts) {
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
  }
}

// Regions hold 16-bit coordinates; a polygon beyond them cannot be created.
bool PolyRegionCreatable(const std::vector<TPoint>& pts) {
  return std::all_of(pts.begin(), pts.end(), [](const TPoint& p) {
    return p.X >= -32768 && p.X <= 32767 && p.Y >= -32768 && p.Y <= 32767;
  });
}

// Retries of a printer region with a growing shade factor.
constexpr int kMaxShadeRegionRetries = 64;

// No value means that no region can be made, while two points give a region without points;
// callers must tell these apart. For printer and HTML output the points are divided by ShadeFactor
// and not converted with World, so the caller needs the returned factor to scale back. Other
// destinations get device coordinates and factor 1.
std::optional<TGraphicRegion> PolyRegionOf(const std::vector<TPoint>& pts, TSL_DestType OutDest,
                                           const TWO_System& World, int32_t& ShadeFactor) {
  ShadeFactor = 1;
  if (pts.empty()) return std::nullopt;
  if (pts.size() == 2) return TGraphicRegion{};
  TGraphicRegion region;
  if (OutDest == SLDT_Printer || OutDest == SLDT_HTML) {
    for (const TPoint& p : pts) {
      CheckShadeFactor(p.X, ShadeFactor);
      CheckShadeFactor(p.Y, ShadeFactor);
    }
    // Begins with the factor CheckShadeFactor left and raises it by one until the coordinates fit
    // 16 bits. An X of 50000 does not fit at factor 1 but does at 2, as 25000. The points are
    // divided anew from pts on each pass, so rounding does not add up.
    for (int attempt = 0; attempt < kMaxShadeRegionRetries; ++attempt) {
      region.Points.clear();
      for (const TPoint& p : pts) region.Points.push_back(TPoint{p.X / ShadeFactor, p.Y / ShadeFactor});
      const TPoint& first = region.Points.front();
      // Once division has merged the points into one, a larger factor cannot separate them again,
      // so the search ends.
      if (std::all_of(region.Points.begin(), region.Points.end(),
                      [&](const TPoint& q) { return q.X == first.X && q.Y == first.Y; })) {
        return std::nullopt;
      }
      if (PolyRegionCreatable(region.Points)) return region;
      ++ShadeFactor;
    }
    return std::nullopt;
  }
  for (const TPoint& p : pts) region.Points.push_back(TPoint{World.ConWX(p.X), World.ConWY(p.Y)});
  return region;
}

}  // namespace

// ----------------------------------------------------------------------------- point

void TSClass_PolyPoint::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyInt32>(1);
  InitProperty<TS_PropertyInt32>(2);
  InitProperty<TS_PropertyReal>(3);
  InitProperty<TS_PropertyReal>(4);
  InitProperty<TS_PropertyByte>(5);
}

String TSClass_PolyPoint::GetUserClassName() const {
  // PolyFixedText writes a point, which is converted here for display; the ungenerate text keeps
  // the point.
  return GetMessage(3460) + u" (" + Ext_Str::DotToDecimalSeparator(PolyFixedText(RX(), 6)) + u"  " +
         Ext_Str::DotToDecimalSeparator(PolyFixedText(RY(), 6)) + u")";
}

// ----------------------------------------------------------------------------- point list

void TSClass_PolyPoints::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_PolyPoint>();
}

void TSClass_PolyPoints::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // Set after the inherited call so that these values win over its own. A minimum of 0 lets the
  // list be empty.
  options.CollectionClass = &TSClass_PolyPoint::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.HintRes = 3256;
  options.MinItemCount = 0;
}

String TSClass_PolyPoints::GetUserClassName() const { return GetMessage(3459); }

void TSClass_PolyPoints::FreeRuntimeFields() {
  // Both fields can be made again from the points, with Spline_PrepareMatrix and
  // CreatePolyRegion1000.
  matrix_.clear();
  polyRegion1000_.reset();
  inherited::FreeRuntimeFields();
}

// The other adding methods end here. X and Y are the integer coordinates used for drawing, RX and
// RY the real ones used by PointInPoly and CreatePolyRegion1000; the two pairs are stored
// separately and neither is computed from the other.
TSClass_PolyPoint* TSClass_PolyPoints::AddPoint(int32_t X, int32_t Y, double RX, double RY, bool Unstetig) {
  auto* p = static_cast<TSClass_PolyPoint*>(AddClassToCollection(TSClass_PolyPoint::StaticClassInfo()));
  p->SetX(X);
  p->SetY(Y);
  p->SetRX(RX);
  p->SetRY(RY);
  p->SetUnstetig(Unstetig);
  return p;
}

TSClass_PolyPoint* TSClass_PolyPoints::AddSimplePoint(int32_t X, int32_t Y, bool Unstetig) {
  // RX and RY become 0, so points added this way carry no position for the methods that work on
  // real coordinates.
  return AddPoint(X, Y, 0, 0, Unstetig);
}

TSClass_PolyPoint* TSClass_PolyPoints::AddSimplePoint(const TPoint& P, bool Unstetig) {
  return AddPoint(P.X, P.Y, 0, 0, Unstetig);
}

TSClass_PolyPoint* TSClass_PolyPoints::AddSimplePointFirst(int32_t X, int32_t Y, bool Unstetig) {
  return AddPointAt(0, X, Y, 0, 0, Unstetig);
}

TSClass_PolyPoint* TSClass_PolyPoints::AddPointCheckPrevDuplicate(int32_t X, int32_t Y, double RX, double RY,
                                                                  bool Unstetig) {
  // Compares X and Y with the last point only; a repeat further back is accepted, and differing
  // RX, RY or Unstetig values of a skipped point are lost. nullptr means skipped, so the result
  // needs a test before use.
  if (Count() > 0) {
    const TSClass_PolyPoint* last = PointAt(Count() - 1);
    if (last->X() == X && last->Y() == Y) return nullptr;
  }
  return AddPoint(X, Y, RX, RY, Unstetig);
}

TSClass_PolyPoint* TSClass_PolyPoints::AddSimplePointCheckPrevDuplicate(int32_t X, int32_t Y) {
  return AddPointCheckPrevDuplicate(X, Y, 0, 0, false);
}

TSClass_PolyPoint* TSClass_PolyPoints::AddPointAt(int Idx, int32_t X, int32_t Y, double RX, double RY,
                                                  bool Unstetig) {
  // Idx equal to Count() is allowed and appends. The test comes before AddPoint, so a bad index
  // leaves the list as it was.
  if (Idx < 0 || Idx > Count()) throw std::out_of_range("List index out of bounds");
  TSClass_PolyPoint* p = AddPoint(X, Y, RX, RY, Unstetig);
  // The point is appended and then moved to its place, after which the sort ids are renumbered to
  // match the new order.
  MoveItem(Count() - 1, Idx);
  SetSortIDsByOrder();
  return p;
}

TSClass_PolyPoint* TSClass_PolyPoints::PointAt(int Idx) const {
  // Throws where the palette-style getters answer nullptr, so loops over 0 to Count() - 1 can use
  // the result directly.
  if (Idx < 0 || Idx >= Count()) throw std::out_of_range("List index out of bounds");
  return static_cast<TSClass_PolyPoint*>(ObjectAt(Idx));
}

TSClass_PolyPoint* TSClass_PolyPoints::HasPoint(int32_t AX, int32_t AY) const {
  // Exact integer comparison; among repeated points the first in list order is returned.
  for (int i = 0; i < Count(); ++i) {
    TSClass_PolyPoint* p = PointAt(i);
    if (p->X() == AX && p->Y() == AY) return p;
  }
  return nullptr;
}

void TSClass_PolyPoints::SwitchXY(int32_t YBasePoint) {
  for (int i = 0; i < Count(); ++i) {
    TSClass_PolyPoint* p = PointAt(i);
    // x is saved because SetX overwrites it before it is needed for the new Y. With YBasePoint 50,
    // (10, 30) becomes (30, 90). The doubling is done in 64 bits to avoid overflow; RX and RY keep
    // their values.
    const int32_t x = p->X();
    p->SetX(p->Y());
    p->SetY(int32_t(2 * int64_t(YBasePoint) - x));
  }
}

// Unlike Points(), this keeps the Unstetig flag, which smoothing needs to find the places to cut.
std::vector<TPolyVertex> TSClass_PolyPoints::Vertices() const {
  std::vector<TPolyVertex> v;
  v.reserve(size_t(Count()));
  for (int i = 0; i < Count(); ++i) {
    const TSClass_PolyPoint* p = PointAt(i);
    v.push_back(TPolyVertex{p->X(), p->Y(), p->Unstetig()});
  }
  return v;
}

std::vector<TPoint> TSClass_PolyPoints::Points() const {
  std::vector<TPoint> v;
  v.reserve(size_t(Count()));
  for (int i = 0; i < Count(); ++i) {
    const TSClass_PolyPoint* p = PointAt(i);
    v.push_back(TPoint{p->X(), p->Y()});
  }
  return v;
}

// ----------------------------------------------------------------------------- drawing and geometry

void TSClass_PolyPoints::Draw(gfx::DeviceContext& DrawDC, const TWO_System& World, bool Closed) const {
  DrawPolyDevicePoints(DrawDC, World, Points(), Closed);
}

void TSClass_PolyPoints::DrawExt(gfx::DeviceContext& DrawDC, const TWO_System& World,
                                 TStavixPolyCurveType CurveType, bool Closed, int32_t Quality) const {
  // Smoothing that fails, for example with two points or too many results, falls back to straight
  // lines. An unknown curve type draws nothing.
  switch (CurveType) {
    case tspdt_linear:
      Draw(DrawDC, World, Closed);
      break;
    case tspdt_spline:
    case tspdt_bezier: {
      std::vector<TPoint> smoothed;
      if (Spline_NeedPoly(Closed, Quality, smoothed, CurveType)) {
        DrawPolyDevicePoints(DrawDC, World, smoothed, Closed);
      } else {
        Draw(DrawDC, World, Closed);
      }
      break;
    }
    default:
      break;
  }
}

void TSClass_PolyPoints::CalculateExtention(TRect& ExtR) const { PolyPointsExtent(Points(), ExtR); }

void TSClass_PolyPoints::CalculateExtentionExt(bool Closed, TStavixPolyCurveType CurveType, int32_t Quality,
                                               TRect& ExtR) const {
  // Makes the same choice as DrawExt, including the fallback, so the extent belongs to the curve
  // that is drawn. For an unknown curve type ExtR is left unchanged.
  if (CurveType == tspdt_linear) {
    CalculateExtention(ExtR);
  } else if (CurveType == tspdt_spline || CurveType == tspdt_bezier) {
    std::vector<TPoint> smoothed;
    if (Spline_NeedPoly(Closed, Quality, smoothed, CurveType)) {
      PolyPointsExtent(smoothed, ExtR);
    } else {
      CalculateExtention(ExtR);
    }
  }
}

std::optional<TGraphicRegion> TSClass_PolyPoints::GetDrawRegion(TSL_DestType OutDest, const TWO_System& World,
                                                                 int32_t& ShadeFactor) const {
  return PolyRegionOf(Points(), OutDest, World, ShadeFactor);
}

std::optional<TGraphicRegion> TSClass_PolyPoints::GetDrawRegionExt(TSL_DestType OutDest, const TWO_System& World,
                                                                    TStavixPolyCurveType CurveType, int32_t Quality,
                                                                    int32_t& ShadeFactor) const {
  // Set before the early return, so the caller gets a usable factor even without a region.
  ShadeFactor = 1;
  if (CurveType > tspdt_bezier) return std::nullopt;
  std::vector<TPoint> pts;
  // A region is an area, so the points are smoothed as closed. Spline_NeedPoly leaves pts empty
  // when it fails, and the plain points take its place.
  if (CurveType == tspdt_linear || !Spline_NeedPoly(true, Quality, pts, CurveType)) pts = Points();
  return PolyRegionOf(pts, OutDest, World, ShadeFactor);
}

void TSClass_PolyPoints::CreatePolyRegion1000() {
  // The old region goes first, so a list that has shrunk below three points does not keep an
  // outdated one.
  polyRegion1000_.reset();
  if (Count() < 3) return;
  auto region = std::make_unique<TGraphicRegion>();
  for (int i = 0; i < Count(); ++i) {
    const TSClass_PolyPoint* p = PointAt(i);
    // Built from the real coordinates in thousandths: an RX of 12.5 is stored as 12500. Test
    // coordinates must be scaled by 1000 as well.
    region->Points.push_back(TPoint{RoundHalfEven(p->RX() * 1000), RoundHalfEven(p->RY() * 1000)});
  }
  polyRegion1000_ = std::move(region);
}

bool TSClass_PolyPoints::PointInPoly(double X, double Y) const {
  bool inside = false;
  const int n = Count();
  // Even-odd test on RX and RY: a ray towards larger X flips the state at each edge it crosses,
  // and j starts at the last point to include the closing edge. In a square from 0 to 10 the point
  // (5, 5) crosses only the edge at 10, so it is inside.
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const TSClass_PolyPoint* a = PointAt(i);
    const TSClass_PolyPoint* b = PointAt(j);
    const double xi = a->RX(), yi = a->RY(), xj = b->RX(), yj = b->RY();
    // The first comparison skips horizontal edges, which also keeps yj - yi from being zero, and
    // counts a vertex shared by two edges consistently.
    if ((yi > Y) != (yj > Y) && X < (xj - xi) * (Y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// ----------------------------------------------------------------------------- smoothing

bool TSClass_PolyPoints::Spline_NeedPoly(bool Closed, int32_t SplineQuality, std::vector<TPoint>& ResultPoints,
                                         TStavixPolyCurveType SplineType) const {
  ResultPoints.clear();
  // Errors from the helpers, such as a quality of 0 for a spline, an unknown curve type or too
  // many points, become false with an empty result, which callers take as the sign to use the
  // straight lines.
  try {
    const std::vector<TPolyVertex> v = Vertices();
    const size_t n = v.size();
    if (n <= 2) return false;
    std::vector<TPolyVertex> copy;
    bool closing = false;
    // Copied vertices lose the Unstetig flag, so that only the originals cut the curve.
    auto plain = [](const TPolyVertex& p) { return TPolyVertex{p.X, p.Y, false}; };
    if (!Closed) {
      copy = v;
    } else if (v[0].Unstetig) {
      // A break at the first vertex makes it a corner, so the outline simply returns to it and
      // needs no smoothing across the start.
      copy = v;
      copy.push_back(plain(v[0]));
    } else {
      // Three vertices are repeated before and after the list so that the curve runs smoothly
      // through the start. For four vertices the copy is 1 2 3, 0 1 2 3, 0 1 2, ten in all; the
      // surplus is trimmed after smoothing.
      copy.reserve(n + 6);
      for (size_t i = n - 3; i < n; ++i) copy.push_back(plain(v[i]));
      copy.insert(copy.end(), v.begin(), v.end());
      for (size_t i = 0; i < 3; ++i) copy.push_back(plain(v[i]));
      closing = true;
    }
    Spline_CalculateParts(copy, closing, SplineQuality, SplineType, ResultPoints);
    return true;
  } catch (const std::exception&) {
    ResultPoints.clear();
    return false;
  }
}

bool TSClass_PolyPoints::Spline_NeedPoly(bool Closed, int32_t SplineQuality, TSClass_PolyPoints& ResultPoints,
                                         TStavixPolyCurveType SplineType) const {
  std::vector<TPoint> pts;
  if (!Spline_NeedPoly(Closed, SplineQuality, pts, SplineType)) return false;
  // The new points are complete before the target is emptied, so a failure leaves its old points
  // alone. The new points have RX and RY of 0.
  ResultPoints.FreeAll();
  ResultPoints.ReserveItems(pts.size());
  for (const TPoint& p : pts) ResultPoints.AddSimplePoint(p);
  return true;
}

// Collects vertices until one is Unstetig or the list ends, then puts that part out and starts the
// next. Each part is smoothed on its own, which leaves a corner at the break.
void TSClass_PolyPoints::Spline_CalculateParts(const std::vector<TPolyVertex>& Copy, bool ClosingMode,
                                               int32_t SplineQuality, TStavixPolyCurveType SplineType,
                                               std::vector<TPoint>& Result) {
  std::vector<TPoint> part;
  const size_t n = Copy.size();
  for (size_t i = 0; i < n; ++i) {
    part.push_back(TPoint{Copy[i].X, Copy[i].Y});
    if (!Copy[i].Unstetig && i + 1 != n) continue;
    // Fewer than three vertices cannot make a spline, so such a part stays a straight line and
    // only its end is added, after the start where that is still missing.
    if (part.size() < 3) {
      // the first vertex of the part was added as the end of the part before
      if (i == 1) Result.push_back(TPoint{Copy[0].X, Copy[0].Y});
      Result.push_back(part.back());
    } else {
      // Only the part that ends the list is trimmed in closing mode.
      Spline_Calculate(part, ClosingMode && i + 1 == n, SplineQuality, SplineType, Result);
    }
    // The breaking vertex ends one part and starts the next, so the curve has no gap there.
    part.assign(1, TPoint{Copy[i].X, Copy[i].Y});
  }
}

void TSClass_PolyPoints::Spline_Calculate(const std::vector<TPoint>& Part, bool ClosingMode, int32_t SplineQuality,
                                          TStavixPolyCurveType SplineType, std::vector<TPoint>& Result) {
  // Result may already hold earlier parts; from marks where this one begins, and the vertex
  // indexes are made relative to it.
  const size_t from = Result.size();
  std::vector<size_t> vertexAt;
  if (SplineType == tspdt_spline) {
    PolySplineCurve(Part, SplineQuality, Result);
    // The spline writes exactly SplineQuality points a segment, so the position of a vertex can be
    // calculated.
    for (size_t i = 0; i < Part.size(); ++i) vertexAt.push_back(i * size_t(SplineQuality));
  } else if (SplineType == tspdt_bezier) {
    // the chain drops repeated points, so its vertices are looked up, not counted
    PolyBezierCurve(Part, SplineQuality, Result, &vertexAt);
    for (size_t& at : vertexAt) at -= from;
  } else {
    throw std::invalid_argument("curve type");
  }
  if (ClosingMode) TrimClosingPoints(Result, from, vertexAt);
}

// Throws for fewer than three points and then keeps the matrix as it was, because the assignment
// comes last.
void TSClass_PolyPoints::Spline_PrepareMatrix() { matrix_ = PolySplineMatrix(Points()); }

bool TSClass_PolyPoints::Spline_Point_X(double V, double& Ergebnis) const {
  // False until Spline_PrepareMatrix has run. V counts from 1 at the first point, as in
  // PolySplineValue.
  return !matrix_.empty() && PolySplineValue(Points(), matrix_, V, true, Ergebnis);
}

bool TSClass_PolyPoints::Spline_Point_Y(double V, double& Ergebnis) const {
  return !matrix_.empty() && PolySplineValue(Points(), matrix_, V, false, Ergebnis);
}

// ----------------------------------------------------------------------------- coordinates on a curve

namespace {

bool PolyLinePoint(const std::vector<TPoint>& p, double Tn, bool xAxis, double& out) {
  const size_t n = p.size();
  if (n < 2 || !std::isfinite(Tn)) return false;
  auto c = [&](size_t i) { return double(xAxis ? p[i].X : p[i].Y); };
  // The last vertex is answered apart because no segment starts there. Otherwise the whole part of
  // Tn names the start vertex, counted from 1, and the fraction the way along the segment: for X
  // values 10 and 30, Tn = 1.25 gives 10 + 20 * 0.25 = 15.
  if (Tn == double(n)) {
    out = c(n - 1);
    return true;
  }
  const double k = std::trunc(Tn);
  if (k < 1 || k > double(n - 1)) return false;
  const size_t ki = size_t(k);
  out = c(ki - 1) + (c(ki) - c(ki - 1)) * (Tn - k);
  return true;
}

// Reads the coordinate `want` of the Bezier chain at parameter Tn, finding
// the output point whose coordinate `along` passes the target.
bool PolyBezierPoint(const std::vector<TPoint>& p, double Tn, int32_t Q, bool readX, double& out) {
  const size_t n = p.size();
  if (n < 2 || !std::isfinite(Tn)) return false;
  std::vector<TPoint> chain;
  std::vector<size_t> vertexAt;
  try {
    // The chain holds rounded points without their parameters, so the position is found through
    // the other axis: the fraction of Tn gives a target between two vertices, and the chain
    // between them is searched for it. vertexAt bounds that search.
    PolyBezierCurve(p, Q, chain, &vertexAt);
  } catch (const std::exception&) {
    return false;
  }
  if (Tn == double(n)) {
    out = readX ? chain.back().X : chain.back().Y;
    return true;
  }
  const double a = Tn - 1;
  if (a < 0) return false;
  const double k = std::trunc(a);
  if (k + 1 > double(n - 1)) return false;
  const size_t ia = vertexAt[size_t(k)], ib = vertexAt[size_t(k) + 1];
  const TPoint A = chain[ia], B = chain[ib];
  const double frac = a - k;
  auto X = [&](size_t i) { return double(chain[i].X); };
  auto Y = [&](size_t i) { return double(chain[i].Y); };
  if (!readX) {
    // With A.X = 100, B.X = 200 and a fraction of 0.25 the target is 125. The scan stops at the
    // first chain point with X above it and interpolates Y from the point before.
    const double target = A.X + RoundHalfEven((double(B.X) - A.X) * frac);
    for (size_t j = ia; j <= ib; ++j) {
      if (X(j) <= target) continue;
      if (j == 0) return false;
      out = X(j) == X(j - 1) ? Y(j) : Y(j - 1) - (Y(j - 1) - Y(j)) * (target - X(j - 1)) / (X(j) - X(j - 1));
      return true;
    }
    return false;
  }
  // Reading X follows Y, which may rise or fall between the two vertices, so both the target and
  // the comparison depend on the direction.
  const bool rising = A.Y < B.Y;
  const double target = rising ? A.Y + RoundHalfEven((double(B.Y) - A.Y) * frac)
                               : A.Y - RoundHalfEven((double(A.Y) - B.Y) * frac);
  for (size_t j = ia; j <= ib; ++j) {
    if (rising ? Y(j) < target : Y(j) > target) continue;
    // A level piece has no slope to divide by; its X counts only when it lies exactly at the
    // target.
    if (j == 0 || Y(j) == Y(j - 1)) {
      if (Y(j) != target) return false;
      out = X(j);
      return true;
    }
    out = X(j - 1) + (X(j) - X(j - 1)) * (target - Y(j - 1)) / (Y(j) - Y(j - 1));
    return true;
  }
  return false;
}

// GetValueX (readX) and GetValueY: the curve is read along one axis and the
// other coordinate returned.
double PolyValueOffCurve(double A, TSClass_PolyPoints& Values, int32_t InterpolType, int32_t AQuality,
                         int32_t SplineQuality, bool readX) {
  const double scale = std::pow(10.0, double(AQuality));
  // The limit lies just below the largest int64_t, since converting a bigger double is undefined.
  // A negative AQuality gives a scale below 1, which truncates to 0 and ends in the next test.
  if (!std::isfinite(scale) || scale >= 9.2e18) return 0;
  const int64_t f = int64_t(std::trunc(scale));
  if (f <= 0) return 0;
  const int n = Values.Count();
  if (n == 0) return 0;
  // the axis read along: y for GetValueX, x for GetValueY
  auto along = [&](int i) { return readX ? Values.PointAt(i)->Y() : Values.PointAt(i)->X(); };
  // This changes the caller's Values: a coordinate equal to the one before is raised by one, so 5,
  // 5, 8 becomes 5, 6, 8 and the segment gets a length to divide by. At the largest int32_t it
  // stays, as adding one would overflow.
  for (int i = 1; i < n; ++i) {
    const int32_t prev = along(i - 1);
    if (along(i) != prev) continue;
    TSClass_PolyPoint* p = Values.PointAt(i);
    const int32_t raised = prev == std::numeric_limits<int32_t>::max() ? prev : prev + 1;
    if (readX) {
      p->SetY(raised);
    } else {
      p->SetX(raised);
    }
  }
  // Values holds integers scaled by f. With AQuality 2, A = 1.5 is looked up as 150, and a curve
  // value of 375 comes back as 3.75.
  const double e = double(f) * A;
  if (!std::isfinite(e) || e > double(along(n - 1))) return 0;
  double Tn = 0;
  // Later matches overwrite earlier ones, so the points should ascend along this axis. For 0, 100,
  // 300 and e = 150 the first segment gives 2.5, then the second replaces it with 2 + 50 / 200 =
  // 2.25. Tn stays 0 when e lies before the first point.
  for (int i = 0; i + 1 < n; ++i) {
    const double a0 = along(i), a1 = along(i + 1);
    if (a0 <= e && a1 != a0) Tn = i + 1 + (e - a0) / (a1 - a0);
  }
  if (Tn == 0) return 0;
  double value = 0;
  bool ok = false;
  switch (InterpolType) {
    case 0:
      ok = readX ? Values.LinePointX(Tn, value) : Values.LinePointY(Tn, value);
      break;
    case 1:
      try {
        Values.Spline_PrepareMatrix();
        ok = readX ? Values.Spline_Point_X(Tn, value) : Values.Spline_Point_Y(Tn, value);
      } catch (const std::exception&) {
        ok = false;
      }
      // Runs after success and after an exception, so no matrix stays behind in Values, not even
      // one prepared before the call.
      Values.Spline_ReleaseMatrix();
      break;
    case 2:
      ok = readX ? Values.BezierPointX(Tn, value, false, SplineQuality)
                 : Values.BezierPointY(Tn, value, false, SplineQuality);
      break;
    default:
      break;
  }
  // Failure is answered as 0, which a caller cannot tell from a curve value of 0.
  if (!ok || !std::isfinite(value)) return 0;
  return double(RoundHalfEven(value)) / double(f);
}

}  // namespace

bool TSClass_PolyPoints::LinePointX(double Tn, double& Ergebnis) const {
  return PolyLinePoint(Points(), Tn, true, Ergebnis);
}

bool TSClass_PolyPoints::LinePointY(double Tn, double& Ergebnis) const {
  return PolyLinePoint(Points(), Tn, false, Ergebnis);
}

bool TSClass_PolyPoints::BezierPointX(double Tn, double& Ergebnis, bool Smooth, int32_t SplineQuality) const {
  (void)Smooth;
  return PolyBezierPoint(Points(), Tn, SplineQuality, true, Ergebnis);
}

bool TSClass_PolyPoints::BezierPointY(double Tn, double& Ergebnis, bool Smooth, int32_t SplineQuality) const {
  (void)Smooth;
  return PolyBezierPoint(Points(), Tn, SplineQuality, false, Ergebnis);
}

double TSClass_PolyPoints::GetValueX(double AY, TSClass_PolyPoints& Values, int32_t InterpolType, int32_t AQuality,
                                     int32_t SplineQuality) {
  return PolyValueOffCurve(AY, Values, InterpolType, AQuality, SplineQuality, true);
}

double TSClass_PolyPoints::GetValueY(double AX, TSClass_PolyPoints& Values, int32_t InterpolType, int32_t AQuality,
                                     int32_t SplineQuality) {
  return PolyValueOffCurve(AX, Values, InterpolType, AQuality, SplineQuality, false);
}

bool TSClass_PolyPoints::GaussLGS(const std::vector<double>& ALeft, const std::vector<double>& ARight, int32_t n,
                                  std::vector<double>& Ergebnis) {
  // The matrix is read row by row, n values to a row, and the arrays may be longer than needed. On
  // false, Ergebnis is left untouched.
  if (n < 1 || n > 100 || ALeft.size() < size_t(n) * size_t(n) || ARight.size() < size_t(n)) return false;
  const size_t N = size_t(n);
  std::vector<double> a(ALeft.begin(), ALeft.begin() + std::ptrdiff_t(N * N));
  std::vector<double> b(ARight.begin(), ARight.begin() + std::ptrdiff_t(N));
  // Elimination works on copies, so the inputs stay as they are. For 2x + y = 5 and x + 3y = 10
  // the factor is 0.5 and the second row becomes 2.5y = 7.5; the loop below then gives y = 3 and x
  // = (5 - 3) / 2 = 1. Rows are not exchanged, so the order of the equations matters.
  for (size_t col = 0; col < N; ++col) {
    const double pivot = a[col * N + col];
    if (pivot == 0) continue;
    for (size_t r = col + 1; r < N; ++r) {
      const double factor = a[r * N + col] / pivot;
      if (factor == 0) continue;
      for (size_t c = col; c < N; ++c) a[r * N + c] -= factor * a[col * N + c];
      b[r] -= factor * b[col];
    }
  }
  Ergebnis.assign(N, 0.0);
  // Counts down to row 0 with an unsigned index: the test comes before the decrement. An unknown
  // whose pivot is zero keeps the value 0, and the result is still true.
  for (size_t r = N; r-- > 0;) {
    const double pivot = a[r * N + r];
    if (pivot == 0) continue;
    double s = b[r];
    for (size_t c = r + 1; c < N; ++c) s -= a[r * N + c] * Ergebnis[c];
    Ergebnis[r] = s / pivot;
  }
  return true;
}

// ----------------------------------------------------------------------------- inserting vertices

int TSClass_PolyPoints::FindBestVerticalIntersection(int32_t X, int32_t Y) const {
  const std::vector<TPoint> p = Points();
  if (p.size() < 2) return -1;
  const TDoublePoint at{double(X), double(Y)};
  int best = -1;
  double bestDistance = 0;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    double fx = 0, fy = 0;
    // Segments for which PerpendicularFoot answers false do not compete, so -1 is possible even
    // for a long list.
    if (!Ext_math::PerpendicularFoot(fx, fy, at, TDoublePoint{double(p[i].X), double(p[i].Y)},
                           TDoublePoint{double(p[i + 1].X), double(p[i + 1].Y)})) {
      continue;
    }
    const double d = std::hypot(at.X - fx, at.Y - fy);
    if (best < 0 || d < bestDistance) {
      // The answer is the insert position for AddPointAt: for the segment between points 0 and 1
      // it is 1. On equal distances the earlier segment stays.
      best = int(i) + 1;
      bestDistance = d;
    }
  }
  return best;
}

// Chooses the insert position from the nearest vertex, for places where no segment has a
// perpendicular foot. An empty list gives 0. Nearest to the first vertex gives 1, nearest to the
// last gives the position just before it, so with two or more points the end vertices stay at the
// ends.
int TSClass_PolyPoints::FindBadAddPolyPoint(int32_t X, int32_t Y) const {
  const std::vector<TPoint> p = Points();
  if (p.empty()) return 0;
  size_t k = 0;
  double nearest = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const double d = std::hypot(double(p[i].X) - X, double(p[i].Y) - Y);
    if (i == 0 || d < nearest) {
      k = i;
      nearest = d;
    }
  }
  if (k == 0) return 1;
  if (k == p.size() - 1) return int(k);
  double fx = 0, fy = 0;
  const bool onSegment = Ext_math::PerpendicularFoot(fx, fy, TDoublePoint{double(X), double(Y)},
                                           TDoublePoint{double(p[k - 1].X), double(p[k - 1].Y)},
                                           TDoublePoint{double(p[k].X), double(p[k].Y)});
  // k puts the new point before the nearest vertex, on the segment leading to it; k + 1 puts it
  // after.
  return onSegment ? int(k) : int(k) + 1;
}

int TSClass_PolyPoints::FindBestAddPolyPoint(int32_t X, int32_t Y) const {
  const int idx = FindBestVerticalIntersection(X, Y);
  return idx >= 0 ? idx : FindBadAddPolyPoint(X, Y);
}

// ----------------------------------------------------------------------------- ungenerate text

void TSClass_PolyPoints::AddToUngenerate(std::vector<String>& List, int32_t Ident, bool UseWorldCoords,
                                         bool Closed) const {
  // Appends to List, so several outlines can be written one after another, each with its own Ident
  // and closing END.
  List.push_back(IntToStr(Ident));
  auto line = [&](const TSClass_PolyPoint& p) {
    const double x = UseWorldCoords ? p.RX() : double(p.X());
    const double y = UseWorldCoords ? p.RY() : double(p.Y());
    List.push_back(PolyFixedText(x, 5) + u" " + PolyFixedText(y, 5));
  };
  for (int i = 0; i < Count(); ++i) line(*PointAt(i));
  // The format has no closing flag, so a closed outline repeats its first point.
  if (Closed && Count() > 0) line(*PointAt(0));
  List.push_back(u"END");
}

void TSClass_PolyPoints::SaveToUngenerate(const String& FileName, bool UseWorldCoords, bool Closed) const {
  std::vector<String> lines;
  AddToUngenerate(lines, 1, UseWorldCoords, Closed);
  // AddToUngenerate has ended the outline with an END; this second one ends the whole text.
  lines.push_back(u"END");
  String text;
  for (const String& l : lines) text += l + u"\r\n";
  Ext_Str::SaveTextFile(FileName, text);
}

void TSClass_PolyPoints::GIS_AddToShape(TGisShape& Shape) const {
  std::vector<TDoublePoint> part;
  part.reserve(size_t(Count()));
  // The list becomes one part of the shape, even when it has no points; the real coordinates RX
  // and RY are not passed on.
  for (const TPoint& p : Points()) part.push_back(TDoublePoint{double(p.X), double(p.Y)});
  Shape.Parts.push_back(std::move(part));
}

int TSClass_PolyPoints::GIS_GetPartsFromShape(const TGisShape* Shape, TS_Stavix& DestinationPolyPoints) {
  if (!Shape) return 0;
  for (const auto& part : Shape->Parts) {
    // Each part becomes a new point list added to the destination, whose existing content stays.
    // Coordinates are rounded to integers, and RX and RY are 0.
    TS_Stavix* added = DestinationPolyPoints.AddClassToCollection(TSClass_PolyPoints::StaticClassInfo());
    auto* list = static_cast<TSClass_PolyPoints*>(added);
    for (const TDoublePoint& p : part) list->AddSimplePoint(RoundHalfEven(p.X), RoundHalfEven(p.Y));
  }
  return int(Shape->Parts.size());
}

// ----------------------------------------------------------------------------- curve settings and user polyline

void TSClass_PolyCurve::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetPolyCurveType(tspdt_linear);
  // The default is set only when InitProperty answers true. As a smoothing quality, 10 means ten
  // steps between two vertices.
  if (InitProperty<TS_PropertyInt32>(2)) SetSplineQuality(10);
}

String TSClass_PolyCurve::GetUserClassName() const { return GetMessage(1205); }

void TSClass_UserPolyLine::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_PolyPoints>(2);
  InitStavixClass<TSClass_SignOutLine>(3);
  InitProperty<TS_PropertyString>(4);
  if (InitProperty<TS_PropertyByte>(5)) SetDecimals(2);
  InitStavixClass<TSClass_PolyCurve>(6);
  InitProperty<TS_PropertyByte>(7);
  InitProperty<TS_PropertyByte>(8);
}

void TSClass_UserPolyLine::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  // Below a parent of this class id the point list gets no node of its own; the other nodes are
  // still added.
  constexpr uint16_t kGrainChartSetupClassId = 724;
  std::vector<TS_Stavix*> nodes;
  if (!GetParentClass(kGrainChartSetupClassId)) nodes.push_back(PolyPoints());
  const TSClass_SignOutLine* pair = SignOutLine();
  // The sign line and its sign may be missing, so the pointers are tested on the way and null
  // nodes are dropped in the last loop. The nodes are added in the order in which they are
  // collected.
  const TSClass_GraphicSign* sign = pair ? pair->Sign() : nullptr;
  if (sign) {
    nodes.push_back(sign->SignDefs());
    nodes.push_back(sign->Colors());
  }
  if (pair) nodes.push_back(pair->OutLine());
  nodes.push_back(PolyCurve());
  for (TS_Stavix* node : nodes)
    if (node) TreeViewUI_AddChildClass(node);
}

String TSClass_UserPolyLine::GetUserClassName() const {
  const String name = Name();
  // The substitute is only shown and not stored, so Name() stays empty.
  return name.empty() ? GetMessage(3458) : name;
}

}  // namespace stavix
