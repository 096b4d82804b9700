#include "maps/GK_Export.h"

namespace stavix::gk {
int32_t GkExportFilterMessage(int32_t) { return 0; }
bool GkExportLayer(const GkLayer&, int32_t, const String&) { return false; }
}  // namespace stavix::gk
