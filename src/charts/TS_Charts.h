#pragma once

namespace stavix {

// Registers every persistent class of the chart area (data sequences, value
// axes, segment and angle settings, chart settings and elements).
void AddChartClasses();

}  // namespace stavix
