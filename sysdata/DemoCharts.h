// The charts of the demo: the water analysis WAS of the main ions, measured
// for each sample of borehole 1, and the layout "Charts" bound to the
// requested borehole with an XY chart of W01 (pH against electrical
// conductivity) and a Piper diagram of WAS.
#pragma once

#include <cstdint>

#include "core/TS_String.h"

namespace stavix {

class TPJO_Database;
class TSClass_MeasurementDescription;

// The unit of the electrical conductivity LF of the water analysis W01, which
// the conductivity axis of the layout "Charts" names.
inline constexpr const char16_t* kDemoConductivityUnit = u"\u00B5S/cm";

// Adds the data type WAS (Ca, Mg, Na, K, HCO3, Cl and SO4 in mg/l) to the
// description and to the data types of its sample inventory type PRB.
void AddDemoWaterAnalysisType(TSClass_MeasurementDescription& description);
// Adds WAS of the system library's description in syslib to the project
// database and writes a complete analysis for each demo sample of the location.
void WriteDemoWaterAnalyses(TPJO_Database& db, const String& syslib, const String& projectID, int32_t locationID);
// The layout "Charts".
void WriteChartsLayout(const String& fileName);

}  // namespace stavix
