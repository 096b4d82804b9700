#pragma once

namespace stavix {

// Registers every persistent class of the map area (site plans and
// cross-sections with their parameters, scenes, objects and elements).
void AddMapClasses();

}  // namespace stavix
