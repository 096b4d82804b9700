// The start-up steps the areas above the service contribute to the core
// start: the object-type definitions and the unit catalogue, unit systems
// and current unit system of the model, and the dictionary registration of
// the dictionaries.
#pragma once

namespace stavix {

class TSClass_DictionaryRegistration;

void RegisterStartupSteps();

// The dictionary registration of the system library; nullptr while the core is stopped.
TSClass_DictionaryRegistration* SystemDictionaryRegistration();

}  // namespace stavix
