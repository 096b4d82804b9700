#pragma once
// Geometry helpers over GEOS for the kit's shapes: centroid, distance,
// containment, area, validity. Each call uses its own GEOS context, so calls
// run in parallel.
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

}  // namespace stavix::gk
