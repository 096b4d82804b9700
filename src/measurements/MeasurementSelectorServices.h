// What the selectors of the object queries ask of the measurement
// description: the list of its complex data types and the parameter trees
// of single data types.
#pragma once

namespace stavix {

// Registers the description's answers with the selectors.
void RegisterSelectorMeasurementServices();

}  // namespace stavix
