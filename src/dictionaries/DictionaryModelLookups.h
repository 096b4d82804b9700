// The data model's look-ups of codes, long texts, code types and map sheets
// in the dictionaries, used by the defaults, editing and validation of table
// contents; answered from the global dictionary registration.
#pragma once

namespace stavix {

// Registers the answers with ModelServices(). Each look-up resolves its
// dictionary in GlobalDictionaryRegistration() (loading it on first use); a
// dictionary that cannot be used gives the hook's "unknown" answer.
void RegisterDictionaryModelLookups();

}  // namespace stavix
