#pragma once

namespace stavix {

// Registers the classes of the project store (and those it builds on) once.
void AddProjectStoreClasses();

}  // namespace stavix
