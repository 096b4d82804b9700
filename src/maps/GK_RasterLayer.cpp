#include "maps/GK_RasterLayer.h"

namespace stavix::gk {
struct GkRasterLayer::Impl {};
GkRasterLayer::~GkRasterLayer() = default;
void GkRasterLayer::PlaceAt(const GkExtent& e) { extent_ = e; }
std::vector<double> GkRasterLayer::ValuesAt(double, double) const { return {}; }
std::optional<double> GkRasterLayer::BandValueAt(double, double, int32_t) const { return {}; }
bool GkRasterLayer::SaveAsGeoTIFF(const String&) const { return false; }
void GkRasterLayer::WriteGeoTIFF(const String&, const GkExtent&, int32_t, int32_t, const std::vector<std::vector<float>>&,
                                 int32_t) {}
}  // namespace stavix::gk
