/*
 * Fills two function tables, one for the installation of object types and one for the project
 * databases, with calls to the dictionary registration and the schema. The dictionary hooks fetch
 * the global registration at each call and do nothing, or answer false, while there is none.
 * CopyDictionaries works on the two registrations it is given instead, and the project database
 * hooks work on the schema passed in or on the one the database holds.
 */
#include "dictionaries/ObjectTypeInstallationServices.h"

#include "core/Variant.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/DictionaryServices.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_ObjectTypeInstallation.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {

// Turns table kinds given as texts into numbers. Texts that are not a number from 0 to 255 are
// dropped without a message: "12", "300" and "x" give only 12.
TTableKinds KindsOf(const std::vector<String>& texts) {
  TTableKinds kinds;
  for (const String& t : texts) {
    int64_t v = 0;
    if (TryStrToInt64(t, v) && v >= 0 && v <= 255) kinds.insert(int(v));
  }
  return kinds;
}

}  // namespace

void RegisterObjectTypeInstallationServices() {
  TObjectTypeInstallServices& s = ObjectTypeInstallServices();
  s.DictionaryDisplayName = [](const String& descriptor, String& displayName) {
    TSClass_DictionaryRegistration* r = GlobalDictionaryRegistration();
    TSClass_DictionaryRegistrationItem* item = r ? r->GetRegistrationItemByDescriptor(descriptor) : nullptr;
    // On false, displayName keeps the caller's value.
    if (!item) return false;
    displayName = item->DisplayNameUILocalized();
    return true;
  };
  s.UninstallDictionaries = [](const std::vector<String>& descriptors) {
    TSClass_DictionaryRegistration* r = GlobalDictionaryRegistration();
    if (!r) return;
    // All items are removed first and the registration is then saved once. Without a system
    // library folder the save is skipped, so the removal is not written by this hook.
    for (const String& d : descriptors) r->RemoveRegistrationItemByDescriptor(d);
    const String folder = DictionarySystemLibraryFolder();
    if (!folder.empty()) r->SaveDictionaryRegistration(false, false, folder);
  };
  s.LoadDictionaryList = [](TSDODatabase* database, const std::vector<String>& descriptors) {
    if (TSClass_DictionaryRegistration* r = GlobalDictionaryRegistration()) r->LoadDictionaryList(descriptors, database);
  };
  s.PrepareCalculationDictionaries = [] {
    if (TSClass_DictionaryRegistration* r = GlobalDictionaryRegistration()) r->TOLVAN_PrepareDictionaries();
  };
  s.CheckNewDatabaseDictionaries = [](TSDODatabase* database, const std::vector<String>& descriptors) {
    if (TSClass_DictionaryRegistration* r = GlobalDictionaryRegistration())
      r->CheckNewDBLocTypeDictionary(database, descriptors);
  };
  s.CopyDictionaries = [](const std::vector<String>& descriptors, TS_Stavix* sourceDIC, TS_Stavix* destinationDIC,
                          const String& sPath, const String& dPath) {
    // The hook passes plain TS_Stavix pointers; a null or an object of another class becomes null
    // here. Without a destination nothing is copied or saved.
    auto* source = dynamic_cast<TSClass_DictionaryRegistration*>(sourceDIC);
    auto* destination = dynamic_cast<TSClass_DictionaryRegistration*>(destinationDIC);
    if (!destination) return;
    // The files go from the source folder into the destination folder the
    // destination registration is saved to, never the other way round.
    destination->CopyDictionariesByList(descriptors, source, sPath, dPath);
    // Saving comes after the copy, so that changes the copy makes to the registration are written
    // too.
    destination->SaveDictionaryRegistration(false, false, dPath);
  };
  s.SystemLibraryFolder = [] { return DictionarySystemLibraryFolder(); };
  s.DatabaseSchema = [](TSDODatabase* database) -> TSClass_ObjectTypeDefinitions* {
    // A null database or one of another class has no schema to offer, and the caller gets null.
    auto* db = dynamic_cast<TPJO_Database*>(database);
    return db ? db->DatabaseOTD() : nullptr;
  };

  TPJO_ObjectTypeServices& pjo = PJO_ObjectTypeServices();
  // The schema's result is dropped on purpose by the cast, so the caller of this hook gets no
  // return value to test.
  pjo.CheckInstallObjectType = [](TSClass_ObjectTypeDefinitions& schema, const String& objectType) {
    (void)schema.CheckInstallObjectType(objectType);
  };
  pjo.AddObjectType = [](TSClass_ObjectTypeDefinitions& schema, const TSClass_ObjectTypeDefinitions& source,
                         const String& objectType) { schema.AddObjectType(source, objectType, false, false); };
  pjo.LoadObjectTypeDictionaries = [](TPJO_Database& db, const String& objectType,
                                      const std::vector<String>& tablesToLoad,
                                      const std::vector<String>& tablesToSkip, bool withTableDictionaries) {
    // The options are combined as bits: the installed check is always requested, the table
    // dictionaries only when the caller wants them.
    TDictionaryLoadOptions options = DLOpt(dilopt_CheckObjectTypeInstalled);
    if (withTableDictionaries) options |= DLOpt(dilopt_LoadTabsDictionaries);
    // Both lists pass through KindsOf, so an entry that is no valid table kind drops out before
    // the schema sees it.
    db.DatabaseOTD()->LoadObjectTypeDictionaries(&db, objectType, options, KindsOf(tablesToLoad),
                                                 KindsOf(tablesToSkip));
  };
}

}  // namespace stavix
