// The time line of the demo: the filter of borehole 1 measures the water
// analysis W01 on twelve dates of one year, and the layout "TimeLine" draws
// its pH over time with a mean line, a linear trend and a legend, offers the
// time interval (476) in its quick view and links each time-axis label to
// the same page starting at the first day of the label's month.
#pragma once

#include <cstdint>

#include "core/TS_String.h"

namespace stavix {

class TPJO_Database;
class TSClass_MeasurementDescription;

inline constexpr int kDemoFilterReadingCount = 12;
// The dates of the first and last reading.
inline constexpr const char16_t* kDemoFirstReading = u"15.01.2025";
inline constexpr const char16_t* kDemoLastReading = u"15.12.2025";
// The end of the interval that the time axis' date labels link to: the end
// of the month of the last reading, so that every label's interval, from the
// first day of its month, holds a reading.
inline constexpr const char16_t* kDemoLinkedIntervalEnd = u"31.12.2025";

// The inventory type FIL of the filters, measuring W01.
void AddDemoFilterInvType(TSClass_MeasurementDescription& description);
// The twelve readings of the filter (its inventory id) with W01.
void WriteDemoFilterReadings(TPJO_Database& db, const String& syslib, const String& filterINVID);
void WriteTimeLineLayout(const String& fileName);

}  // namespace stavix
