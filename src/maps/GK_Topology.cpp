/*
 * Answers geometry questions about kit shapes by turning them into GEOS geometries, running a GEOS
 * operation on them and, where the outcome is a shape, reading it back into parts. Each function
 * that needs GEOS makes a local Geos object, which holds the context and frees the geometries
 * handed to Keep when the function returns, so no GEOS pointer may outlive the call. Build sorts a
 * flat list of rings into shells and holes on the way in; Read and Collect flatten the outcome
 * again. A shape without usable points makes Build return null, which each caller turns into its
 * own neutral answer, such as infinity for a distance.
 */
#include "maps/GK_Topology.h"

#include <cmath>
#include <limits>
#include <vector>

#include <geos_c.h>

namespace stavix::gk {

namespace {

// How many earlier rings of a polygon shape a later ring is tested against.
constexpr size_t kMaxShellTests = 256;

// One GEOS context per call: no GEOS state is shared between threads.
class Geos {
 public:
  Geos() : h_(GEOS_init_r()) {}
  // The geometries go first because destroying them needs the context that GEOS_finish_r releases.
  ~Geos() {
    for (auto* g : owned_) GEOSGeom_destroy_r(h_, g);
    GEOS_finish_r(h_);
  }
  // A copy would destroy the same geometries and context a second time.
  Geos(const Geos&) = delete;
  Geos& operator=(const Geos&) = delete;
  GEOSContextHandle_t h() const { return h_; }

  // Takes ownership of a top-level geometry and passes null through, so a GEOS call can be wrapped
  // directly. A geometry handed on to a collection or polygon must not be kept as well: its new
  // parent frees it.
  GEOSGeometry* Keep(GEOSGeometry* g) {
    if (g) owned_.push_back(g);
    return g;
  }

  // Copies x and y into a new sequence, which the geometry built from it then owns. With close
  // set, an open ring gets its first point repeated, as GEOS demands: 4 distinct corners become 5
  // points, while a ring already ending on its first point stays as it is.
  GEOSCoordSequence* Seq(const std::vector<GkPoint>& pts, bool close) {
    size_t n = pts.size();
    bool addClose = close && n > 0 && (pts.front().X != pts.back().X || pts.front().Y != pts.back().Y);
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h_, unsigned(n + (addClose ? 1 : 0)), 2);
    for (size_t i = 0; i < n; ++i) GEOSCoordSeq_setXY_r(h_, s, unsigned(i), pts[i].X, pts[i].Y);
    if (addClose) GEOSCoordSeq_setXY_r(h_, s, unsigned(n), pts[0].X, pts[0].Y);
    return s;
  }

  // The shape as a GEOS geometry owned by this context; nullptr when it has
  // no usable points. Polygon rings are grouped into outer rings and holes.
  GEOSGeometry* Build(GkShapeKind kind, const GkParts& parts) {
    // Items stay out of Keep while they are gathered, because the collection made from them takes
    // them over.
    std::vector<GEOSGeometry*> items;
    switch (kind) {
      case GkShapeKind::Point:
      case GkShapeKind::MultiPoint:
        for (const auto& part : parts)
          for (const auto& p : part) items.push_back(GEOSGeom_createPointFromXY_r(h_, p.X, p.Y));
        if (items.empty()) return nullptr;
        // A single item is returned bare, so a one-point shape is a plain point and not a
        // collection of one.
        if (items.size() == 1) return Keep(items[0]);
        return Keep(GEOSGeom_createCollection_r(h_, GEOS_MULTIPOINT, items.data(), unsigned(items.size())));
      case GkShapeKind::Arc:
        for (const auto& part : parts) {
          // A one-point part cannot form a line, so it is kept as a point. That mix is why several
          // items go into a general geometry collection and not a multi-line.
          if (part.size() == 1) items.push_back(GEOSGeom_createPointFromXY_r(h_, part[0].X, part[0].Y));
          else if (part.size() >= 2) items.push_back(GEOSGeom_createLineString_r(h_, Seq(part, false)));
        }
        if (items.empty()) return nullptr;
        if (items.size() == 1) return Keep(items[0]);
        return Keep(GEOSGeom_createCollection_r(h_, GEOS_GEOMETRYCOLLECTION, items.data(), unsigned(items.size())));
      case GkShapeKind::Polygon: {
        std::vector<const std::vector<GkPoint>*> rings;
        for (const auto& part : parts)
          if (part.size() >= 3) rings.push_back(&part);
        if (rings.empty()) {
          // Fewer than three points: treat what there is as a line or point.
          return Build(GkShapeKind::Arc, parts);
        }
        // Rings nest by containment: a ring inside no earlier ring, or inside
        // a hole, is an outer ring (an island in a hole is an area again); a
        // ring whose innermost container is an outer ring is a hole of it.
        // The innermost container is the containing ring nested deepest.
        struct Ring {
          GEOSGeometry* Area;  // owned by this context, for the containment test
          GkExtent Box;        // the ring's extent: most tests end there
          int Depth;           // 0 for an outer ring inside nothing
          int Poly;            // the polygon the ring belongs to
        };
        struct Poly {
          const std::vector<GkPoint>* Shell;
          std::vector<const std::vector<GkPoint>*> Holes;
        };
        // The polygons refer to their rings by pointer into parts, and Ring::Poly is an index into
        // polys, which stays good while that vector grows.
        std::vector<Ring> seen;
        std::vector<Poly> polys;
        for (const auto* ring : rings) {
          const Ring* container = nullptr;
          // The first vertex stands for the whole ring in the containment test, which relies on
          // rings that do not cross each other.
          const GkPoint& first = (*ring)[0];
          GEOSGeometry* probe = nullptr;
          // The latest rings are asked (at most kMaxShellTests), so a shape of
          // many rings costs time linear in its rings.
          const size_t from = seen.size() > kMaxShellTests ? seen.size() - kMaxShellTests : 0;
          // With 300 rings seen, from is 44 and rings 44 to 299 are tested.
          for (size_t k = from; k < seen.size(); ++k) {
            const Ring& r = seen[k];
            // The cheap checks come before the GEOS call. Skipping rings no deeper than the
            // present container saves tests and leaves the deepest containing ring as the result.
            if (!r.Area || (container && r.Depth <= container->Depth) || !r.Box.Contains(first.X, first.Y)) continue;
            // Made at most once for each ring, and only when some box holds the vertex.
            if (!probe) probe = Keep(GEOSGeom_createPointFromXY_r(h_, first.X, first.Y));
            if (GEOSContains_r(h_, r.Area, probe) == 1) container = &r;
          }
          // Odd depths are holes, even ones shells. Of four squares nested in each other, listed
          // from the outside in, the depths are 0 to 3: the second is a hole of polygon 0, the
          // third starts polygon 1 and the fourth is a hole of that. The container pointer must be
          // used up before the push_back below, which may move the elements of seen.
          const int depth = container ? container->Depth + 1 : 0;
          int poly = 0;
          if (depth % 2 == 1) {
            poly = container->Poly;
            polys[size_t(poly)].Holes.push_back(ring);
          } else {
            poly = int(polys.size());
            polys.push_back({ring, {}});
          }
          GkExtent box;
          for (const GkPoint& pt : *ring) box.Include(pt.X, pt.Y);
          // The test area is the ring filled, without its holes. A ring inside a hole therefore
          // lies in both the hole's area and the outer ring's, and the depth decides between them.
          seen.push_back({Keep(GEOSGeom_createPolygon_r(h_, GEOSGeom_createLinearRing_r(h_, Seq(*ring, true)), nullptr, 0)),
                          box, depth, poly});
        }
        for (const auto& p : polys) {
          // The rings are built afresh here because the polygon takes over its shell and holes,
          // while the test areas remain with the context.
          GEOSGeometry* shell = GEOSGeom_createLinearRing_r(h_, Seq(*p.Shell, true));
          std::vector<GEOSGeometry*> holes;
          for (const auto* hole : p.Holes) holes.push_back(GEOSGeom_createLinearRing_r(h_, Seq(*hole, true)));
          items.push_back(
              GEOSGeom_createPolygon_r(h_, shell, holes.empty() ? nullptr : holes.data(), unsigned(holes.size())));
        }
        if (items.size() == 1) return Keep(items[0]);
        return Keep(GEOSGeom_createCollection_r(h_, GEOS_MULTIPOLYGON, items.data(), unsigned(items.size())));
      }
    }
    return nullptr;
  }

  // The geometry's pieces of its highest dimension as a kit geometry.
  GkGeometry Read(const GEOSGeometry* g) {
    GkGeometry out;
    // GEOSisEmpty_r returns 2 on an exception, so comparing with 0 treats a failed test like an
    // empty geometry.
    if (!g || GEOSisEmpty_r(h_, g) != 0) return out;
    // For a collection this is the highest dimension among its members. An intersection giving an
    // area and a separate line yields 2, and Collect then leaves the line out.
    int dim = GEOSGeom_getDimensions_r(h_, g);
    out.Kind = dim >= 2 ? GkShapeKind::Polygon : dim == 1 ? GkShapeKind::Arc : GkShapeKind::Point;
    Collect(g, dim, out.Parts);
    // Collect puts all points into one part, so the size of that part tells a single point from
    // several.
    if (out.Kind == GkShapeKind::Point && out.Parts.size() == 1 && out.Parts[0].size() > 1)
      out.Kind = GkShapeKind::MultiPoint;
    return out;
  }

 private:
  // Appends to what is there, which lets several points share a part. The third coordinate is set
  // to 0, since the sequences are built with x and y only.
  void ReadSeq(const GEOSCoordSequence* seq, std::vector<GkPoint>& into) {
    unsigned n = 0;
    if (!seq || !GEOSCoordSeq_getSize_r(h_, seq, &n)) return;
    into.reserve(into.size() + n);
    for (unsigned i = 0; i < n; ++i) {
      double x = 0, y = 0;
      GEOSCoordSeq_getX_r(h_, seq, i, &x);
      GEOSCoordSeq_getY_r(h_, seq, i, &y);
      into.push_back({x, y, 0});
    }
  }

  // Walks nested collections down to simple geometries and adds those of dimension dim to parts.
  // The dimension is handed down unchanged, so each level filters by that of the whole outcome.
  void Collect(const GEOSGeometry* g, int dim, GkParts& parts) {
    const int type = GEOSGeomTypeId_r(h_, g);
    if (type == GEOS_MULTIPOINT || type == GEOS_MULTILINESTRING || type == GEOS_MULTIPOLYGON ||
        type == GEOS_GEOMETRYCOLLECTION) {
      const int n = GEOSGetNumGeometries_r(h_, g);
      for (int i = 0; i < n; ++i) Collect(GEOSGetGeometryN_r(h_, g, i), dim, parts);
      return;
    }
    if (GEOSisEmpty_r(h_, g) != 0 || GEOSGeom_getDimensions_r(h_, g) != dim) return;
    switch (type) {
      case GEOS_POINT:
        // All points of a point outcome go into one part.
        if (parts.empty()) parts.emplace_back();
        ReadSeq(GEOSGeom_getCoordSeq_r(h_, g), parts.back());
        break;
      case GEOS_LINESTRING:
      case GEOS_LINEARRING:
        parts.emplace_back();
        ReadSeq(GEOSGeom_getCoordSeq_r(h_, g), parts.back());
        break;
      // The shell is written before its holes, the order Build relies on when it looks for
      // containers among earlier rings, so an outcome can serve as input again. Rings keep their
      // closing point, which Seq does not double.
      case GEOS_POLYGON: {
        parts.emplace_back();
        ReadSeq(GEOSGeom_getCoordSeq_r(h_, GEOSGetExteriorRing_r(h_, g)), parts.back());
        const int holes = GEOSGetNumInteriorRings_r(h_, g);
        for (int i = 0; i < holes; ++i) {
          parts.emplace_back();
          ReadSeq(GEOSGeom_getCoordSeq_r(h_, GEOSGetInteriorRingN_r(h_, g, i)), parts.back());
        }
        break;
      }
      default:
        break;
    }
  }

  GEOSContextHandle_t h_;
  std::vector<GEOSGeometry*> owned_;
};

}  // namespace

// For several polygons the centroid is weighted by area, and it may lie outside a concave shape. A
// GEOS failure gives the same (0, 0) as a shape without points.
GkPoint GkCentroid(GkShapeKind kind, const GkParts& parts) {
  Geos g;
  GEOSGeometry* geom = g.Build(kind, parts);
  if (!geom) return {};
  GEOSGeometry* c = g.Keep(GEOSGetCentroid_r(g.h(), geom));
  double x = 0, y = 0;
  if (!c || GEOSisEmpty_r(g.h(), c) != 0 || !GEOSGeomGetX_r(g.h(), c, &x) || !GEOSGeomGetY_r(g.h(), c, &y)) return {};
  return {x, y, 0};
}

double GkDistance(GkShapeKind kind, const GkParts& parts, double x, double y) {
  Geos g;
  GEOSGeometry* geom = g.Build(kind, parts);
  // Infinity loses every nearest-shape comparison, whereas 0 would claim a hit.
  if (!geom) return std::numeric_limits<double>::infinity();
  GEOSGeometry* p = g.Keep(GEOSGeom_createPointFromXY_r(g.h(), x, y));
  double d = 0;
  if (!GEOSDistance_r(g.h(), geom, p, &d)) return std::numeric_limits<double>::infinity();
  return d;
}

// Holes are subtracted: a 10 x 10 square with a 2 x 2 hole gives 96. A polygon whose parts all
// have fewer than three points is built as lines or points and gives 0.
double GkArea(GkShapeKind kind, const GkParts& parts) {
  if (kind != GkShapeKind::Polygon) return 0;
  Geos g;
  GEOSGeometry* geom = g.Build(kind, parts);
  double a = 0;
  if (!geom || !GEOSArea_r(g.h(), geom, &a)) return 0;
  return a;
}

bool GkIsValid(GkShapeKind kind, const GkParts& parts) {
  Geos g;
  GEOSGeometry* geom = g.Build(kind, parts);
  if (!geom) return false;
  // Build falls back to a line or point when no ring has three points. Such a geometry could pass
  // the validity test below although it is no polygon, so its type is checked first.
  if (kind == GkShapeKind::Polygon && GEOSGeomTypeId_r(g.h(), geom) != GEOS_POLYGON &&
      GEOSGeomTypeId_r(g.h(), geom) != GEOS_MULTIPOLYGON)
    return false;
  // GEOS predicates return 2 on an exception; comparing with 1 turns that into false.
  return GEOSisValid_r(g.h(), geom) == 1;
}

// A geometry may hold parts that are themselves empty, so counting the parts would not be enough.
bool GkGeometry::IsEmpty() const {
  for (const auto& part : Parts)
    if (!part.empty()) return false;
  return true;
}

GkGeometry GkCombine(const GkGeometry& a, const GkGeometry& b, GkCombineType type) {
  Geos g;
  GEOSGeometry* ga = g.Build(a.Kind, a.Parts);
  GEOSGeometry* gb = g.Build(b.Kind, b.Parts);
  if (!ga || !gb) return {};
  GEOSGeometry* r = nullptr;
  switch (type) {
    case GkCombineType::Union: r = GEOSUnion_r(g.h(), ga, gb); break;
    case GkCombineType::Intersection: r = GEOSIntersection_r(g.h(), ga, gb); break;
    case GkCombineType::Difference: r = GEOSDifference_r(g.h(), ga, gb); break;
    case GkCombineType::SymDifference: r = GEOSSymDifference_r(g.h(), ga, gb); break;
  }
  // Null means that GEOS failed. Shapes that merely have nothing in common give an empty geometry,
  // which Read turns into an empty result without an error.
  if (!r) throw GkError("the shapes cannot be combined (invalid geometry)");
  return g.Read(g.Keep(r));
}

GkGeometry GkConvexHull(const GkGeometry& a) {
  Geos g;
  GEOSGeometry* ga = g.Build(a.Kind, a.Parts);
  if (!ga) return {};
  GEOSGeometry* r = GEOSConvexHull_r(g.h(), ga);
  // Thrown with the context still open; the destructor of g releases it and the input geometry.
  if (!r) throw GkError("the convex hull of the shape cannot be computed");
  return g.Read(g.Keep(r));
}

GkGeometry GkBuffer(const GkGeometry& a, double distance) {
  Geos g;
  GEOSGeometry* ga = g.Build(a.Kind, a.Parts);
  if (!ga || !std::isfinite(distance)) return {};
  // The 8 is the number of segments per quarter circle, so a point buffered by 10 becomes a ring
  // of 32 edges.
  GEOSGeometry* r = GEOSBuffer_r(g.h(), ga, distance, 8);
  if (!r) throw GkError("the buffer of the shape cannot be computed");
  return g.Read(g.Keep(r));
}

bool GkIntersects(const GkGeometry& a, const GkGeometry& b) {
  Geos g;
  GEOSGeometry* ga = g.Build(a.Kind, a.Parts);
  GEOSGeometry* gb = g.Build(b.Kind, b.Parts);
  if (!ga || !gb) return false;
  // A failed test returns 2 and so counts as no intersection; unlike GkCombine, nothing is thrown.
  return GEOSIntersects_r(g.h(), ga, gb) == 1;
}

}  // namespace stavix::gk
