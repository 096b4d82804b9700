// Start-up of the input-mask registration's entries and lists and of the
// dynamic measurement data of location objects.
#pragma once

namespace stavix {

// Adds the classes to the implemented classes and registers the input-mask
// services (once; the data model's classes first).
void AddMeasurementInputMaskClasses();

}  // namespace stavix
