// Start-up of the measurement description's small classes: value methods,
// inventory types, short cuts, plausibility rules and parameter groups.
#pragma once

namespace stavix {

// Adds the classes to the implemented classes (once; the data model's classes first).
void AddMeasurementMethodClasses();

}  // namespace stavix
