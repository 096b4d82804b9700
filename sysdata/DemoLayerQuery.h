// The demo layer query over the ground descriptions of the demo boreholes:
// one class per code of the soil property (SOIL dictionary) and a
// generalisation joining the coarse soils (sand, gravel) into one packet and
// the fine soils (silt, clay) into another. Written into the configuration's
// query folder. Beside it the AGS legend query of the system library.
#pragma once

#include "core/StavixTypes.h"

namespace stavix {

// The file of the demo layer query in the query folder.
inline constexpr const char16_t* kDemoLayerQueryFileName = u"DEMOGROUND.SLQ";
// The field of the prepared ground-description layer table that holds the
// soil property of the demo configuration (standard 1, property 1).
inline constexpr const char16_t* kDemoLayerQuerySoilField = u"UGL_0001_0001";

// Writes the demo layer query into the folder.
void WriteDemoLayerQuery(const String& queryFolder);

// The layer query the AGS export classifies the ground-description layers
// with, in the system library: one class per soil, its name the legend text
// and its result the legend number (clay 201, silt 301, sand 401, gravel 501).
inline constexpr const char16_t* kDemoAGSLegendFileName = u"AGSLEGEND.SLQ";
void WriteDemoAGSLegendQuery(const String& syslib);

}  // namespace stavix
