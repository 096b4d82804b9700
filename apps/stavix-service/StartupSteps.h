// The start-up steps the areas above the service contribute to the core
// start: the object-type definitions and the unit catalogue, unit systems
// and current unit system of the model, the dictionary registration of the
// dictionaries (dictionaries/SystemDictionaryRegistration.h) and the
// input-mask registration of the measurements.
#pragma once

namespace stavix {

void RegisterStartupSteps();

// The class tables of the areas, their start-up steps, the service's classes
// and the stream classes of the previous file generation, registered as the
// service program registers them before its core starts (for tests and
// benchmarks that start the core over a root of their own).
void RegisterServiceProgramClasses();

}  // namespace stavix
