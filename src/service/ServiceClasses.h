// Start-up of the service's classes: adds the service area's implemented
// classes and runs the class registration tables and the message tables once.
#pragma once

namespace stavix {

void InitServiceClasses();

}  // namespace stavix
