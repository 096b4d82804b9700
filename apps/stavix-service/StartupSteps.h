// The start-up steps the areas above the service contribute to the core
// start: the object-type definitions and the unit catalogue, unit systems
// and current unit system of the model, the dictionary registration of the
// dictionaries (dictionaries/SystemDictionaryRegistration.h) and the
// input-mask registration of the measurements.
#pragma once

namespace stavix {

void RegisterStartupSteps();

}  // namespace stavix
