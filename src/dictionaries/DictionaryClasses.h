// Start-up of the dictionary classes: adds the persistent classes of this
// area to the implemented classes, then the service's classes and the
// class registration and message tables (once).
#pragma once

namespace stavix {

void AddDictionaryClasses();

}  // namespace stavix
