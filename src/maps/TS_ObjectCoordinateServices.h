// Lets the location objects transform coordinates between EPSG systems and
// read the validity extent of a system.
#pragma once

namespace stavix {

// Registers the coordinate answers of StavixObjectServices(); runs once.
void AddObjectCoordinateServices();

}  // namespace stavix
