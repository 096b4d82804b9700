// Registration of the comparison-list, measurement-unit and formula classes.
#pragma once

namespace stavix {

// Adds the classes to the class registry (once per process).
void AddMeasurementCompListClasses();

}  // namespace stavix
