#pragma once
// Geometry helpers over GEOS for the kit's shapes: centroid, distance,
// containment, area, validity, and the topology of two shapes (union,
// intersection, differences, an intersects test) or one (convex hull,
// buffer). Each call uses its own GEOS context, so calls run in parallel.
//
// Polygon parts are rings, nested by containment among the earlier rings
// (the latest 256): a ring whose innermost container is an outer ring is a
// hole of it; any other ring (inside nothing, or an island inside a hole)
// starts a polygon of its own. So a shape may hold several polygons with
// their holes, whatever the rings' orientation.
#include <vector>

#include "maps/GK_Types.h"

namespace stavix::gk {

using GkParts = std::vector<std::vector<GkPoint>>;

// Centroid of the shape; (0, 0) without points.
GkPoint GkCentroid(GkShapeKind kind, const GkParts& parts);
// Distance from the point to the shape (0 inside a polygon).
double GkDistance(GkShapeKind kind, const GkParts& parts, double x, double y);
// Area of a polygon (0 for other kinds).
double GkArea(GkShapeKind kind, const GkParts& parts);
// True when the shape is a valid geometry of its kind.
bool GkIsValid(GkShapeKind kind, const GkParts& parts);

// A shape's geometry without its attributes.
struct GkGeometry {
  GkShapeKind Kind = GkShapeKind::Polygon;
  GkParts Parts;
  // No point at all.
  bool IsEmpty() const;
};

enum class GkCombineType : uint8_t { Union, Intersection, Difference, SymDifference };

// The combination of a and b (a minus b for the difference). The outcome's
// kind is that of its highest dimension: polygons when it holds an area,
// else lines, else points (lower-dimensional pieces of a mixed outcome are
// left out). An empty geometry when nothing remains or an input has no
// usable point. A failure of the geometry engine raises GkError.
GkGeometry GkCombine(const GkGeometry& a, const GkGeometry& b, GkCombineType type);
// The smallest convex polygon holding the shape (a line or point for
// collinear or single points).
GkGeometry GkConvexHull(const GkGeometry& a);
// The area within `distance` map units of the shape (a negative distance
// shrinks polygons); empty when nothing remains.
GkGeometry GkBuffer(const GkGeometry& a, double distance);
// True when the two shapes share at least one point (touching counts).
bool GkIntersects(const GkGeometry& a, const GkGeometry& b);

}  // namespace stavix::gk
