// The measurement description as object queries reach it.
#pragma once

namespace stavix {

// Registers the queries' access to the measurement description (once).
void RegisterQueryMeasurementDescription();

}  // namespace stavix
