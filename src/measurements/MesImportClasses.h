// Start-up of the measurement import's classes: the import, its stored
// definitions and the older import definitions it takes over.
#pragma once

namespace stavix {

// Adds the classes to the implemented classes (once; the data model's classes first).
void AddMesImportClasses();

}  // namespace stavix
