#pragma once
// Registration of the exchange area's classes.

namespace stavix {

// The dictionary and layer-description code transformers and the object
// conversion configuration.
void AddExchangeClasses();

}  // namespace stavix
