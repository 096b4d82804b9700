#include "maps/GK_Topology.h"

#include <cmath>
#include <limits>
#include <vector>

#include <geos_c.h>

namespace stavix::gk {

namespace {

// One GEOS context per call: no GEOS state is shared between threads.
class Geos {
 public:
  Geos() : h_(GEOS_init_r()) {}
  ~Geos() {
    for (auto* g : owned_) GEOSGeom_destroy_r(h_, g);
    GEOS_finish_r(h_);
  }
  Geos(const Geos&) = delete;
  Geos& operator=(const Geos&) = delete;
  GEOSContextHandle_t h() const { return h_; }

  GEOSGeometry* Keep(GEOSGeometry* g) {
    if (g) owned_.push_back(g);
    return g;
  }

  GEOSCoordSequence* Seq(const std::vector<GkPoint>& pts, bool close) {
    size_t n = pts.size();
    bool addClose = close && n > 0 && (pts.front().X != pts.back().X || pts.front().Y != pts.back().Y);
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h_, unsigned(n + (addClose ? 1 : 0)), 2);
    for (size_t i = 0; i < n; ++i) GEOSCoordSeq_setXY_r(h_, s, unsigned(i), pts[i].X, pts[i].Y);
    if (addClose) GEOSCoordSeq_setXY_r(h_, s, unsigned(n), pts[0].X, pts[0].Y);
    return s;
  }

  // The shape as a GEOS geometry owned by this context; nullptr when it has
  // no usable points. Polygon parts are rings: the first the outer one.
  GEOSGeometry* Build(GkShapeKind kind, const GkParts& parts) {
    std::vector<GEOSGeometry*> items;
    switch (kind) {
      case GkShapeKind::Point:
      case GkShapeKind::MultiPoint:
        for (const auto& part : parts)
          for (const auto& p : part) items.push_back(GEOSGeom_createPointFromXY_r(h_, p.X, p.Y));
        if (items.empty()) return nullptr;
        if (items.size() == 1) return Keep(items[0]);
        return Keep(GEOSGeom_createCollection_r(h_, GEOS_MULTIPOINT, items.data(), unsigned(items.size())));
      case GkShapeKind::Arc:
        for (const auto& part : parts) {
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
        GEOSGeometry* shell = GEOSGeom_createLinearRing_r(h_, Seq(*rings[0], true));
        std::vector<GEOSGeometry*> holes;
        for (size_t i = 1; i < rings.size(); ++i) holes.push_back(GEOSGeom_createLinearRing_r(h_, Seq(*rings[i], true)));
        return Keep(GEOSGeom_createPolygon_r(h_, shell, holes.empty() ? nullptr : holes.data(), unsigned(holes.size())));
      }
    }
    return nullptr;
  }

 private:
  GEOSContextHandle_t h_;
  std::vector<GEOSGeometry*> owned_;
};

}  // namespace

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
  if (!geom) return std::numeric_limits<double>::infinity();
  GEOSGeometry* p = g.Keep(GEOSGeom_createPointFromXY_r(g.h(), x, y));
  double d = 0;
  if (!GEOSDistance_r(g.h(), geom, p, &d)) return std::numeric_limits<double>::infinity();
  return d;
}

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
  if (kind == GkShapeKind::Polygon && GEOSGeomTypeId_r(g.h(), geom) != GEOS_POLYGON) return false;
  return GEOSisValid_r(g.h(), geom) == 1;
}

}  // namespace stavix::gk
