// Start-up of the data model's classes: adds the implemented classes of the
// data-model schema and runs the class registration and message tables once.
#pragma once

namespace stavix {

void AddModelClasses();

}  // namespace stavix
