#include "maps/GK_CoordSystem.h"

namespace stavix::gk {
bool GkCoordSystem::IsGeographic() const { return false; }
GkCoordSystem GkCSByEPSG(int32_t, const std::filesystem::path&) { return {}; }
GkCoordSystem GkCSFromWKT(const std::string&) { return {}; }
bool GkConvertPoint(const GkCoordSystem&, const GkCoordSystem&, double&, double&, double*) { return false; }
GkCoordSystem GkGeographicOf(const GkCoordSystem&) { return {}; }
GkCoordSystem GkWGS84() { return {}; }
}  // namespace stavix::gk
