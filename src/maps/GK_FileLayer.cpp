#include "maps/GK_FileLayer.h"

#include "maps/GK_RasterLayer.h"
#include "maps/GK_VectorLayer.h"

namespace stavix::gk {
bool GkIsLocalFileName(const String&) { return false; }
const std::vector<String>& GkAllowedVectorExtensions() { static const std::vector<String> v; return v; }
const std::vector<String>& GkAllowedRasterExtensions() { static const std::vector<String> v; return v; }
bool GkIsAllowedFile(const String&) { return false; }
std::unique_ptr<GkLayer> GkOpenFileLayer(const String&, const String&) { throw GkError("not built"); }
void GkWriteVectorFile(const GkVectorLayer&, const String&) { throw GkError("not built"); }
}  // namespace stavix::gk
