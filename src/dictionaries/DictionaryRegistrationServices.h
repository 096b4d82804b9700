// The data model's dictionary look-ups (ModelServices), answered from the
// global dictionary registration, and the dictionary registration of a
// definitions holder.
#pragma once

namespace stavix {

// Registers the answers, resolved in GlobalDictionaryRegistration() at each
// call (none while it is not loaded: nothing is registered then).
void RegisterDictionaryRegistrationServices();

}  // namespace stavix
