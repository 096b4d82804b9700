#pragma once

namespace stavix {

// Registers the classes of the calculation link and the hooks through which
// the lower areas reach them.
void AddCalculationClasses();

}  // namespace stavix
