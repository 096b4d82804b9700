#pragma once
// The small code dictionaries the demo writes into its system library: each
// made in the demo's table set, written as "<descriptor>.SSD" and registered.

#include "core/TS_OBJ.h"
#include "core/TS_String.h"

namespace stavix {

class TSClass_Dictionary;
class TSClass_DictionaryRegistration;

// A new dictionary of the demo's table set with its descriptor and name.
StavixPtr<TSClass_Dictionary> NewDemoDictionary(const String& descriptor, const String& displayName);

// Writes the dictionary into the system library folder and registers it
// under its descriptor and name with the code delimiters given.
void SaveDemoDictionary(TSClass_Dictionary& dictionary, TSClass_DictionaryRegistration& registration,
                        const String& syslib, const String& delimiters);

}  // namespace stavix
