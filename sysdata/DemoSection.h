// The demo cross-section: the layout "Section", a line of section through
// the three demo boreholes with a log of their layer table BHLAYERS each,
// every log at its distance along the line and with its top at the
// borehole's ground elevation.
#pragma once

#include <cstdint>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

// The section's scales and paper origin (the end-to-end test places the
// columns by them).
inline constexpr double kDemoSectionHorizontalScale = 2000;
inline constexpr uint32_t kDemoSectionScale = 100;
inline constexpr int32_t kDemoSectionXPosition = 400;
inline constexpr int32_t kDemoSectionYPosition = 600;

// Writes the layout; the boreholes are the location ids of boreholes 1 to 3
// of the project.
void WriteSectionLayout(const String& fileName, const String& projectID, const std::vector<int32_t>& boreholes);

}  // namespace stavix
