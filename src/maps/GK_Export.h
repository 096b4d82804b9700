#pragma once
// Export of a kit layer by format code: 1105 KML, 1145 TIFF raster, 1152
// shape file, 1153 GML, 1154 MapInfo MIF, 1156 GeoJSON.
#include <cstdint>

#include "core/StavixTypes.h"
#include "maps/GK_Layer.h"

namespace stavix::gk {

// The message id of the file-type filter of a code (8526, 8527, 5756, 8520,
// 8523, 5003), or 0 for any other code.
int32_t GkExportFilterMessage(int32_t formatCode);

// Writes the layer to the local file. A vector target (every code but 1145)
// receives all shapes with their fields and the layer's coordinate system; a
// TIFF target receives the raster of a raster layer (a vector source writes
// nothing there and still answers true). False for an unknown code or an
// empty file name; a refused name or a failed write raises GkError.
bool GkExportLayer(const GkLayer& layer, int32_t formatCode, const String& fileName);

}  // namespace stavix::gk
