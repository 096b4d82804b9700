// Start-up of the measurement data types: the data type, its data-type
// groups and the data-type and inventory-type collections.
#pragma once

namespace stavix {

// Adds the classes to the implemented classes (once; the description's
// small classes first) and registers the data type's look-ups for them
// (again on every call; start-up calls it before requests run).
void AddMeasurementDataTypeClasses();

}  // namespace stavix
