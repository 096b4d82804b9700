// What the dictionaries use of other areas: the sign and symbol table sets,
// the converters of old-layout files, the ground-description configurations
// and the calculation module's dictionaries.
// The areas that serve them register their implementations at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_Dictionary;
class TSClass_DictionaryRegistration;

// Table sets (translation types): a language id of a dictionary is the id of
// a sign and symbol table set. The table-set list of the graphics registers
// these (RegisterTranslationTypeSteps); unset, or while the list does not
// exist, every table set has the resource language German, no display name
// and no ids are collected for a resource language.
struct TDictionaryTableSetServices {
  std::function<TResourceLanguage(uint16_t tableSetId)> ResourceLanguage;
  std::function<String(uint16_t tableSetId)> TypeName;
  std::function<void(TResourceLanguage language, std::vector<uint16_t>& ids)> PrepareSearchIDs;
};
TDictionaryTableSetServices& DictionaryTableSetServices();
TResourceLanguage TableSetResourceLanguage(uint16_t tableSetId);
String TableSetTypeName(uint16_t tableSetId);
void TableSetSearchIDs(TResourceLanguage language, std::vector<uint16_t>& ids);

// Converters of files of the previous generation (major version below 2, or
// written before the stream header existed): they get the whole stream
// (position 0) and fill the object. The legacy area registers both; unset, a
// file without its header is refused by the file loader's header check
// (1633, 1629, 1686).
struct TDictionaryLegacyConverters {
  std::function<void(TStream& stream, TSClass_Dictionary& dictionary)> ConvertLegacyDictionary;
  std::function<void(TStream& stream, TSClass_DictionaryRegistration& registration)>
      ConvertLegacyDictionaryRegistration;
};
TDictionaryLegacyConverters& DictionaryLegacyConverters();

// Ground-description configurations and the calculation module.
// The ground-description configurations register AddUGLDictionaries and
// UGLDictionary at start-up; unset, none registers dictionaries and a lookup
// reports nothing.
// The calculation module registers its ground-type and ground-behaviour
// dictionaries (none before its configuration is created).
struct TDictionaryNeighbourServices {
  // Asks every loaded configuration to register its dictionaries.
  std::function<void(TSClass_DictionaryRegistration& registration)> AddUGLDictionaries;
  // Whether the configuration is loaded (false: the configuration-missing
  // message is reported) and the dictionary it names for the field.
  std::function<bool(const String& uglDescriptor, const String& fieldName, String& dictionary)> UGLDictionary;
  std::function<const TSClass_Dictionary*()> TolvanGroundType;
  std::function<const TSClass_Dictionary*()> TolvanGroundBehaviour;
};
TDictionaryNeighbourServices& DictionaryNeighbourServices();

// The system-library folder (ending with a path delimiter) of the main
// configuration; empty while there is none.
String DictionarySystemLibraryFolder();

// A descriptor that names a file of its own folder: not empty, no path
// delimiter, no "..", no control character.
bool IsPlainDictionaryDescriptor(StringView descriptor);

}  // namespace stavix
