// The measurement samples of the demo project: five samples of demo
// borehole 1, taken over depth ranges and measured with the water analysis
// W01, written through the project's measurement writers.
#pragma once

#include <cstdint>

#include "core/TS_String.h"

namespace stavix {

class TPJO_Database;
class TSClass_Table;

// The version of the demo the generator writes; raised whenever it writes
// more, so that an older demo is written anew.
inline constexpr int kDemoDataVersion = 32;
inline constexpr int kDemoSampleCount = 5;

// The inventory id of demo sample serial (1 to 5) of the location.
String DemoSampleINVID(const String& projectID, int32_t locationID, int serial);
// Appends the register rows of the five samples (inventory id, top and
// bottom depth, the depth range as name) to the sample table of the location.
void AddDemoSampleRegisterRows(TSClass_Table& samples, const String& projectID, int32_t locationID);
// Adds W01 of the system library's description in syslib to the project
// database and writes the five samples of the location.
void WriteDemoSamples(TPJO_Database& db, const String& syslib, const String& projectID, int32_t locationID);

}  // namespace stavix
