// The installation of object types in the schema and the project databases,
// answered from the global dictionary registration.
#pragma once

namespace stavix {

// Registers the dictionary answers of the object-type installation and the
// project databases' installation check, installation and loading of an
// object type's dictionaries.
void RegisterObjectTypeInstallationServices();

}  // namespace stavix
