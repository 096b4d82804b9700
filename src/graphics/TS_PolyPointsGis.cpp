// The clipping of a point list to a rectangle through GEOS: the list becomes
// a polygon or a line, is intersected with the rectangle, and the parts of
// the intersection come back as point lists.
#include <geos_c.h>

#include <algorithm>
#include <memory>

#include "graphics/TS_PolyPoints.h"

namespace stavix {

namespace {

// A GEOS context of one call (the reentrant API keeps calls of parallel requests apart).
class GisGeosContext {
 public:
  GisGeosContext() : ctx_(GEOS_init_r()) {}
  ~GisGeosContext() {
    if (ctx_) GEOS_finish_r(ctx_);
  }
  GisGeosContext(const GisGeosContext&) = delete;
  GisGeosContext& operator=(const GisGeosContext&) = delete;
  GEOSContextHandle_t get() const { return ctx_; }

 private:
  GEOSContextHandle_t ctx_;
};

struct GisGeomDeleter {
  GEOSContextHandle_t ctx;
  void operator()(GEOSGeometry* g) const {
    if (g) GEOSGeom_destroy_r(ctx, g);
  }
};
using GisGeomPtr = std::unique_ptr<GEOSGeometry, GisGeomDeleter>;

GEOSCoordSequence* GisSequence(GEOSContextHandle_t ctx, const std::vector<TPoint>& pts) {
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, unsigned(pts.size()), 2);
  if (!seq) return nullptr;
  for (unsigned i = 0; i < pts.size(); ++i) GEOSCoordSeq_setXY_r(ctx, seq, i, pts[i].X, pts[i].Y);
  return seq;
}

// The polygon (closed) or line of the points; nullptr when they make none.
GisGeomPtr GisGeometryOf(GEOSContextHandle_t ctx, std::vector<TPoint> pts, bool closed) {
  if (closed) {
    if (pts.size() < 3) return GisGeomPtr(nullptr, GisGeomDeleter{ctx});
    if (pts.front().X != pts.back().X || pts.front().Y != pts.back().Y) pts.push_back(pts.front());
    if (pts.size() < 4) return GisGeomPtr(nullptr, GisGeomDeleter{ctx});
    GEOSCoordSequence* seq = GisSequence(ctx, pts);
    GEOSGeometry* ring = seq ? GEOSGeom_createLinearRing_r(ctx, seq) : nullptr;
    GisGeomPtr polygon(ring ? GEOSGeom_createPolygon_r(ctx, ring, nullptr, 0) : nullptr, GisGeomDeleter{ctx});
    // a self-intersecting outline is made valid before it is clipped
    if (polygon && GEOSisValid_r(ctx, polygon.get()) != 1) {
      polygon.reset(GEOSMakeValid_r(ctx, polygon.get()));
    }
    return polygon;
  }
  if (pts.size() < 2) return GisGeomPtr(nullptr, GisGeomDeleter{ctx});
  GEOSCoordSequence* seq = GisSequence(ctx, pts);
  return GisGeomPtr(seq ? GEOSGeom_createLineString_r(ctx, seq) : nullptr, GisGeomDeleter{ctx});
}

void GisAddSequencePart(GEOSContextHandle_t ctx, const GEOSCoordSequence* seq, bool ring, TGisShape& shape) {
  unsigned size = 0;
  if (!seq || !GEOSCoordSeq_getSize_r(ctx, seq, &size) || size == 0) return;
  std::vector<TDoublePoint> part;
  part.reserve(size);
  for (unsigned i = 0; i < size; ++i) {
    double x = 0, y = 0;
    GEOSCoordSeq_getXY_r(ctx, seq, i, &x, &y);
    part.push_back(TDoublePoint{x, y});
  }
  // a ring is closed by the polygon itself: its repeated first point goes
  if (ring && part.size() > 1 && part.front().X == part.back().X && part.front().Y == part.back().Y) part.pop_back();
  shape.Parts.push_back(std::move(part));
}

void GisCollectParts(GEOSContextHandle_t ctx, const GEOSGeometry* g, TGisShape& shape) {
  if (!g || GEOSisEmpty_r(ctx, g) == 1) return;
  switch (GEOSGeomTypeId_r(ctx, g)) {
    case GEOS_LINESTRING:
      GisAddSequencePart(ctx, GEOSGeom_getCoordSeq_r(ctx, g), false, shape);
      break;
    case GEOS_LINEARRING:
      GisAddSequencePart(ctx, GEOSGeom_getCoordSeq_r(ctx, g), true, shape);
      break;
    case GEOS_POLYGON: {
      GisAddSequencePart(ctx, GEOSGeom_getCoordSeq_r(ctx, GEOSGetExteriorRing_r(ctx, g)), true, shape);
      const int holes = GEOSGetNumInteriorRings_r(ctx, g);
      for (int i = 0; i < holes; ++i) {
        GisAddSequencePart(ctx, GEOSGeom_getCoordSeq_r(ctx, GEOSGetInteriorRingN_r(ctx, g, i)), true, shape);
      }
      break;
    }
    case GEOS_MULTILINESTRING:
    case GEOS_MULTIPOLYGON:
    case GEOS_GEOMETRYCOLLECTION: {
      const int n = GEOSGetNumGeometries_r(ctx, g);
      for (int i = 0; i < n; ++i) GisCollectParts(ctx, GEOSGetGeometryN_r(ctx, g, i), shape);
      break;
    }
    default:  // points of a clipped line that only touches the rectangle
      break;
  }
}

}  // namespace

int TSClass_PolyPoints::GIS_Intersection(const TRect& ClipRect, bool Closed, TS_Stavix& DestinationPolyPoints) const {
  GisGeosContext context;
  GEOSContextHandle_t ctx = context.get();
  if (!ctx) return 0;
  GisGeomPtr shape = GisGeometryOf(ctx, Points(), Closed);
  if (!shape) return 0;
  const int32_t l = std::min(ClipRect.Left, ClipRect.Right), r = std::max(ClipRect.Left, ClipRect.Right);
  const int32_t t = std::min(ClipRect.Top, ClipRect.Bottom), b = std::max(ClipRect.Top, ClipRect.Bottom);
  if (l == r || t == b) return 0;
  GisGeomPtr extent = GisGeometryOf(ctx, {TPoint{l, t}, TPoint{r, t}, TPoint{r, b}, TPoint{l, b}}, true);
  if (!extent) return 0;
  GisGeomPtr clipped(GEOSIntersection_r(ctx, shape.get(), extent.get()), GisGeomDeleter{ctx});
  if (!clipped) return 0;
  // pieces of a line that meet end to end are one part
  if (!Closed && GEOSGeomTypeId_r(ctx, clipped.get()) == GEOS_MULTILINESTRING) {
    if (GEOSGeometry* merged = GEOSLineMergeDirected_r(ctx, clipped.get())) clipped.reset(merged);
  }
  TGisShape parts;
  GisCollectParts(ctx, clipped.get(), parts);
  return GIS_GetPartsFromShape(parts.Parts.empty() ? nullptr : &parts, DestinationPolyPoints);
}

}  // namespace stavix
