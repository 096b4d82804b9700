// Lets the location objects read sets of calculation input properties (head
// fields and profile sequences of calculation results).
#pragma once

namespace stavix {

// Registers the input-property answers of StavixObjectServices(); runs once.
void RegisterInputPropertiesObjectServices();

}  // namespace stavix
