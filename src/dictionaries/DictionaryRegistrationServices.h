// The data model's dictionary look-ups (ModelServices), answered from the
// global dictionary registration, and the dictionary registration of a
// definitions holder.
#pragma once

#include <functional>

namespace stavix {

class TSClass_DictionaryRegistration;

// Registers the answers; globalRegistration gives the registration the
// running system uses (none while it is not loaded: nothing is registered then).
void RegisterDictionaryRegistrationServices(std::function<TSClass_DictionaryRegistration*()> globalRegistration);

}  // namespace stavix
