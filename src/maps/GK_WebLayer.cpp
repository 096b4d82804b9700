#include "maps/GK_WebLayer.h"

namespace stavix::gk {
GkWebLayer::GkWebLayer(GkLayerKind kind, const String& address, GkWebOptions options)
    : kind_(kind), options_(options) { path_ = address; }
String GkWebLayer::BuildGetMapRequest(const GkExtent&, int32_t, int32_t) const { return {}; }
String GkWebLayer::BuildGetCapabilitiesRequest() const { return {}; }
GkWebAnswer GkWebLayer::GetMap(const GkExtent&, int32_t, int32_t) const { return {}; }
std::vector<GkWMSSubLayer> GkWebLayer::GetSubLayers() const { return {}; }
String GkWebLayer::TileRequest(int32_t, int32_t, int32_t) const { return {}; }
GkWebAnswer GkHttpGet(const String&, const GkWebOptions&) { return {}; }
}  // namespace stavix::gk
