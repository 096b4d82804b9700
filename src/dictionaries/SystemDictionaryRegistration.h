// The dictionary registration of the system library ("DICREG.SYS") and the
// dictionary services answered from it. The service's start-up and the
// developer tools load and register them through these functions, so both
// translate, check and look up codes the same way.
#pragma once

#include "core/StavixTypes.h"

namespace stavix {

class TSClass_DictionaryRegistration;

// The loaded registration; nullptr before the load and after the free.
TSClass_DictionaryRegistration* SystemDictionaryRegistration();

// Loads <syslibFolder>DICREG.SYS and adds the run-time dictionaries; a
// failure raises the loader's message and leaves the previous registration.
void LoadSystemDictionaryRegistration(const String& syslibFolder);
void FreeSystemDictionaryRegistration();

// Registers every dictionary service over SystemDictionaryRegistration():
// the translation of coded contents and the code types, the model's
// look-ups, formulas and record conditions, the registration of definition
// holders, the installation of object types, the code-tree checks, and the
// project manager's question whether a dictionary is registered. Each asks
// for the registration at its call, so a reload is seen.
void RegisterSystemDictionaryServices();

}  // namespace stavix
