#include "maps/GK_Topology.h"

namespace stavix::gk {
GkPoint GkCentroid(GkShapeKind, const GkParts&) { return {}; }
double GkDistance(GkShapeKind, const GkParts&, double, double) { return 1e300; }
double GkArea(GkShapeKind, const GkParts&) { return 0; }
bool GkIsValid(GkShapeKind, const GkParts&) { return false; }
}  // namespace stavix::gk
