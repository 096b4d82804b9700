#pragma once

namespace stavix {

// Registers every persistent class of the report area (definitions, columns,
// cell designs, data sources, grids, rendered reports and plug-ins).
void AddReportClasses();

}  // namespace stavix
