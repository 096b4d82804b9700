// What the installation of object types and the loading of their
// dictionaries ask of areas above the schema: the dictionary and input-mask
// registrations, the ground-description configurations, the sign and symbol
// libraries, the system library and the user interface's install event.
// Every hook that is unset gives the interim answer stated beside it.
#pragma once

#include <functional>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSDODatabase;
class TSClass_ObjectTypeDefinitions;

struct TObjectTypeInstallServices {
  // --- dictionary registration ---
  // The display name of a registered dictionary; false when the registration
  // does not know it. Unset: no dictionary is registered.
  std::function<bool(const String& descriptor, String& displayName)> DictionaryDisplayName;
  // Removes the dictionaries from the registration and saves it to the
  // system library. Unset: nothing is registered, nothing is removed.
  std::function<void(const std::vector<String>& descriptors)> UninstallDictionaries;
  // Loads the dictionaries of the list for a database (null: the system
  // library). Unset: nothing is loaded.
  std::function<void(TSDODatabase* inDB, const std::vector<String>& descriptors)> LoadDictionaryList;
  // The registration's check for new database dictionaries of the list.
  // Unset: nothing is checked.
  std::function<void(TSDODatabase* database, const std::vector<String>& descriptors)> CheckNewDatabaseDictionaries;
  // Copies the dictionaries of the list (files from sPath to dPath, items
  // from the source to the destination registration) and saves the
  // destination registration into dPath. Unset: nothing is copied.
  std::function<void(const std::vector<String>& descriptors, TS_Stavix* sourceDIC, TS_Stavix* destinationDIC,
                     const String& sPath, const String& dPath)>
      CopyDictionaries;
  // Prepares the dictionaries of the grain-size calculation. Unset: nothing.
  std::function<void()> PrepareCalculationDictionaries;

  // --- input-mask registration ---
  // The global input-mask registration answers these four
  // (RegisterInputMaskServices of the measurements). Unset, an object type
  // has no masks, so none is listed, kept or removed.
  // The mask descriptors registered for an object type of the schema (the
  // mask lists of its tables and of itself), sorted without duplicates.
  // Unset: none.
  std::function<std::vector<String>(const TSClass_ObjectTypeDefinitions& schema,
                                    const String& objectTypeDescriptor)>
      ObjectTypeMaskList;
  // The mask lists of the registration: descriptor and mask descriptors.
  // Unset: none.
  std::function<std::vector<std::pair<String, std::vector<String>>>()> MaskLists;
  // The display name of a registered mask; false when unknown. Unset: false.
  std::function<bool(const String& maskDescriptor, String& displayName)> MaskDisplayName;
  // Removes the masks, then the mask lists whose descriptor the predicate
  // refuses, and saves the registration to the system library. Unset: nothing.
  std::function<void(const std::vector<String>& masks, const std::function<bool(const String&)>& keepList)>
      UninstallMasks;

  // --- ground-description configurations ---
  // The dictionaries of a table's configuration, its layer-query variables
  // and its translation-style field names, loading and removing
  // configurations; the configurations register them at start-up (unset: no
  // configuration exists).
  std::function<std::vector<String>(const String& tableDescriptor)> ConfigurationDictionaries;
  std::function<bool(const String& tableDescriptor, std::vector<String>& variableNames)> LayerQueryVariableNames;
  std::function<std::vector<String>(const String& objectTypeDescriptor)> StyleFieldNames;
  std::function<void()> FreeConfigurations;
  std::function<void(const String& folder, const String& tableDescriptor)> LoadConfiguration;
  std::function<void(const String& tableDescriptor)> DeleteConfiguration;

  // --- sign and symbol libraries ---
  // The sign-library and symbol-library names of a translation id. Unset: none.
  std::function<String(int32_t languageId)> SignLibraryName;
  std::function<String(int32_t languageId)> SymbolLibraryName;
  // Loads a library into the registry of signs or symbols. Unset: nothing.
  std::function<void(const String& name)> LoadSignLibrary;
  std::function<void(const String& name)> LoadSymbolLibrary;

  // --- configuration and user interface ---
  // The special-function switch NetworkZAZI. Unset: off.
  std::function<bool()> NetworkZAZI;
  // The user interface's install event (descriptor, display name). Unset:
  // no event is assigned. The service has no user interface, so a missing
  // object type is never installed through it.
  std::function<bool(const String& descriptor, const String& displayName)> UIInstallObjectType;
  // The system-library folder (ending with a delimiter). Unset: none.
  std::function<String()> SystemLibraryFolder;
  // Whether the program runs without a user interface. Unset: true (the service).
  std::function<bool()> NoUserInterface;
  // The project-database schema of a database object given to the loading
  // of dictionaries. Unset: none (the installation check is skipped).
  std::function<class TSClass_ObjectTypeDefinitions*(TSDODatabase* inDB)> DatabaseSchema;
};

// The process-wide hooks (set at start-up, only read afterwards).
TObjectTypeInstallServices& ObjectTypeInstallServices();


}  // namespace stavix
