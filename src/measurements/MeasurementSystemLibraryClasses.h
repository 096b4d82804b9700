// Start-up of the measurement classes of the system library's extra files:
// value extensions, data-sequence import filters, editor and list-comparison
// options and the grain calculation record.
#pragma once

namespace stavix {

// Adds the classes to the implemented classes (once).
void AddMeasurementSystemLibraryClasses();

}  // namespace stavix
