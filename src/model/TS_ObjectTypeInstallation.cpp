/*
 * Adds object types to a schema, removes them, and works out which dictionaries, configurations,
 * masks and libraries a type brings along. A type leads through its table names to table
 * structures, and their field definitions and descriptions yield the names collected. Loading,
 * copying and uninstalling of those names is delegated to a shared table of optional callbacks,
 * which the code tests before each call. Deletion depends on order: names are gathered while the
 * type still exists, the type is removed, and names still needed by the remaining types are
 * dropped from the lists. Schema locks guard the direct walks over the collections, and a separate
 * mutex serialises dictionary loading.
 */
#include "model/TS_ObjectTypeInstallation.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/Variant.h"
#include "core/StavixMessages.h"
#include "core/TS_StringList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"

namespace stavix {

// The single table lives in a function-local static, so it is constructed on first use and shared
// by every schema in the process. The reference is mutable, so that callbacks can be installed
// from outside.
TObjectTypeInstallServices& ObjectTypeInstallServices() {
  static TObjectTypeInstallServices services;
  return services;
}

namespace {

// Const access for the code below, which calls the callbacks but does not replace them.
const TObjectTypeInstallServices& Hooks() { return ObjectTypeInstallServices(); }

// The error_code overload keeps a failed removal from throwing, and a file that does not exist is
// no error at all. Cleanup therefore goes on to the next file.
void RemoveFileQuietly(const String& fileName) {
  std::error_code ec;
  std::filesystem::remove(std::filesystem::path(ToUtf8(fileName)), ec);
}

// Without loadTabsDictionaries both sets are ignored and every table counts. Otherwise an empty
// loadTabs admits all kinds, and skipTabs wins over loadTabs. With loadTabs {1, 2} and skipTabs
// {2}, kind 1 takes part while 2 and 3 do not.
bool TableTakesPart(int kind, bool loadTabsDictionaries, const TTableKinds& loadTabs, const TTableKinds& skipTabs) {
  if (!loadTabsDictionaries) return true;
  if (!loadTabs.empty() && !loadTabs.count(kind)) return false;
  return !skipTabs.count(kind);
}

// The dictionaries some object types need beside those of their tables.
void AddFixedExtraDictionaries(StringView objectType, TSortedNames& dictionaries) {
  if (SameText(objectType, u"DSEEMBRK")) {
    dictionaries.insert(u"DSE2SSG");
  } else if (SameText(objectType, u"SHSTDAGD")) {
    dictionaries.insert(u"SHDGK5R");
  } else if (SameText(objectType, u"ABDBSEP3")) {
    // This pair depends on the callback's answer at the time of the call; an unset callback counts
    // as no.
    if (Hooks().NetworkZAZI && Hooks().NetworkZAZI()) {
      dictionaries.insert(u"SHDGK5");
      dictionaries.insert(u"SHDGK5R");
    }
  } else if (SameText(objectType, u"ABDBHLUG")) {
    dictionaries.insert(u"BL55817");
    dictionaries.insert(u"BL55897");
  }
}

}  // namespace

// ----------------------------------------------------------------- copying and removing

void TSClass_ObjectTypeDefinitions::AddObjectType(const TSClass_ObjectTypeDefinitions& source,
                                                  StringView objectTypeDescriptor, bool updateStructures,
                                                  bool removeSystemData) {
  // Early exit before any lock is taken here. The same question is asked again under the write
  // lock, because another thread may add the type in between.
  if (FindObjectType(objectTypeDescriptor, false)) return;
  {
    // This schema is changed and the source only read, hence the two kinds of lock. Both are held
    // until the block ends, so the pointers taken from the source stay usable during the copy.
    SchemaWriteLock lock(*this);
    SchemaReadLock sourceLock(source);
    if (ObjectTypes()->ObjectTypeByDescriptor(objectTypeDescriptor)) return;
    TSClass_ObjectType* st = source.ObjectTypes()->ObjectTypeByDescriptor(objectTypeDescriptor);
    if (!st) return;
    ObjectTypes()->AddClassCopyToCollection(*st);
    for (const String& name : st->GetTableNames()) {
      TSClass_TableStructure* s = source.TableStructures()->TableStructureByDescriptor(name);
      // A table name without a structure in the source is passed over; the type is still added
      // with its full list of names.
      if (!s) continue;
      if (TSClass_TableStructure* existing = TableStructures()->TableStructureByDescriptor(name)) {
        // A table may already be here because another object type shares it. It keeps its present
        // structure unless the caller asked for an update.
        if (!updateStructures) continue;
        // The old structure goes before its replacement is added, so that the descriptor does not
        // occur twice in the collection.
        TableStructures()->FreeI(existing);
      }
      auto* n = static_cast<TSClass_TableStructure*>(
          TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
      n->Description()->AssignClass(s->Description());
      n->FieldDefs()->AssignClass(s->FieldDefs());
      if (removeSystemData) {
        if (n->Plausibilities()) n->Plausibilities()->FreeAll();
        if (n->CalcFormulas()) n->CalcFormulas()->FreeAll();
      }
    }
  }
  // Runs after the block has released both locks.
  CheckObjectTypeStructures();
}

// Removes the type and then sweeps all structures, freeing those that no remaining type names. If
// A names T1 and T2 and B names T2, removing A frees T1 and keeps T2.
void TSClass_ObjectTypeDefinitions::RemoveObjectType(StringView objectTypeDescriptor) {
  SchemaWriteLock lock(*this);
  TSClass_ObjectType* t = ObjectTypes()->ObjectTypeByDescriptor(objectTypeDescriptor);
  if (!t) return;
  // The type has to go before the sweep, otherwise its own table names would keep its structures
  // alive.
  ObjectTypes()->FreeI(t);
  TSClass_TableStructures* all = TableStructures();
  // Counting down keeps the indexes still to be visited valid when AtFree takes an entry out.
  for (int i = all->Count() - 1; i >= 0; --i) {
    const String desc = all->Structure(i)->Description()->Tab_Desc();
    bool needed = false;
    for (int k = 0; k < ObjectTypes()->Count() && !needed; ++k)
      needed = ObjectTypes()->ObjectType(k)->HasTableName(desc);
    if (!needed) all->AtFree(i);
  }
}

// A mask is needed when it stands in a list whose descriptor is an object type or table structure
// present in this schema. The answer thus changes once a type is removed, which the deletion below
// relies on. Without a MaskLists callback it is false.
bool TSClass_ObjectTypeDefinitions::NeedMask(StringView maskDesc) const {
  if (!Hooks().MaskLists) return false;
  for (const auto& [listDesc, masks] : Hooks().MaskLists()) {
    if (!FindObjectType(listDesc, false) && !HasTableStructureByDescriptor(listDesc)) continue;
    for (const String& m : masks)
      if (SameText(m, maskDesc)) return true;
  }
  return false;
}

void TSClass_ObjectTypeDefinitions::DeleteObjectType(StringView objectTypeDescriptor, bool withFiles,
                                                     const String& path) {
  if (!FindObjectType(objectTypeDescriptor, false)) return;
  // An own copy, because the view passed in might point into the type that is about to be freed.
  const String descriptor(objectTypeDescriptor);
  TSortedNames dics, ugls;
  // Must run before the removal, since the names are found through the type's own tables. The same
  // holds for the mask list below.
  BuildDictionaryList(descriptor, false, {}, {}, dics, &ugls);
  std::vector<String> masks;
  if (Hooks().ObjectTypeMaskList) masks = Hooks().ObjectTypeMaskList(*this, descriptor);
  RemoveObjectType(descriptor);
  std::vector<String> dicList(dics.begin(), dics.end()), uglList(ugls.begin(), ugls.end());
  // With the type gone, only the other types count. If it used dictionaries A and B and another
  // type still uses B, dicList shrinks to A.
  RemoveNeededDicsUGLFromList(dicList, &uglList);
  for (const String& ugl : uglList) {
    if (Hooks().DeleteConfiguration) Hooks().DeleteConfiguration(ugl);
    // The path is joined to the name as it is, so it must end with a separator. These files are
    // removed whatever withFiles says.
    RemoveFileQuietly(path + ugl + u".UGL");
  }
  if (!dicList.empty() && Hooks().UninstallDictionaries) Hooks().UninstallDictionaries(dicList);
  std::vector<String> unneededMasks;
  for (const String& m : masks)
    if (!NeedMask(m)) unneededMasks.push_back(m);
  // Called even with an empty list, unlike the dictionary callback. The function handed over tells
  // whether a list descriptor still exists in this schema after the removal.
  if (Hooks().UninstallMasks)
    Hooks().UninstallMasks(unneededMasks, [this](const String& listDesc) {
      return FindObjectType(listDesc, false) || HasTableStructureByDescriptor(listDesc);
    });
  // Without withFiles the .SSD and .SBM files stay on disk, although their registrations were
  // handed to the uninstall callbacks.
  if (!withFiles) return;
  // the registrations are saved before their files go; the service runs
  // this without a progress run, as nobody watches it or can cancel it
  for (const String& d : dicList) RemoveFileQuietly(path + d + u".SSD");
  for (const String& m : unneededMasks) RemoveFileQuietly(path + m + u".SBM");
}

// A type known to the global definitions needs nothing more. Otherwise the user interface decides,
// and an unset NoUserInterface callback counts as having none, which gives false.
bool TSClass_ObjectTypeDefinitions::CheckInstallObjectType(StringView objectTypeDescriptor) const {
  TSClass_ObjectTypeDefinitions* system = GlobalObjectTypeDefinitions();
  if (system && system->FindObjectType(objectTypeDescriptor, false)) return true;
  const bool noUI = Hooks().NoUserInterface ? Hooks().NoUserInterface() : true;
  if (noUI || !Hooks().UIInstallObjectType) return false;
  TSClass_ObjectType* own = FindObjectType(objectTypeDescriptor, false);
  // The type may be unknown to this schema too, so a placeholder stands in for the display name.
  return Hooks().UIInstallObjectType(String(objectTypeDescriptor),
                                     own ? own->DisplayNameUILocalized() : String(u"???"));
}

bool TSClass_ObjectTypeDefinitions::CheckObjectTypeConditions(const TSClass_StringList& conditions) const {
  std::vector<String> values;
  conditions.GetConditionList(u"LOCTYPE", values);
  // Every listed type must be present; with no LOCTYPE values the conditions are met.
  for (const String& v : values)
    if (!FindObjectType(v, false)) return false;
  return true;
}

// ----------------------------------------------------------------- dictionaries

void TSClass_ObjectTypeDefinitions::BuildDictionaryList(StringView objectTypeDescriptor, bool loadTabsDictionaries,
                                                        const TTableKinds& loadTabs, const TTableKinds& skipTabs,
                                                        TSortedNames& dictionaries,
                                                        TSortedNames* uglConfigs) const {
  std::vector<TSClass_TableStructure*> structures;
  // The result sets are added to and not cleared, so that calls for several types can accumulate.
  // An empty descriptor or a type without candidates leaves them untouched, fixed extras included.
  if (objectTypeDescriptor.empty() || !Candidates(objectTypeDescriptor, structures)) return;
  for (TSClass_TableStructure* s : structures) {
    TSClass_TableDescription* d = s->Description();
    if (!TableTakesPart(d->Tab_Type(), loadTabsDictionaries, loadTabs, skipTabs)) continue;
    std::vector<String> list;
    s->FieldDefs()->GetDictionaryList(&list);
    dictionaries.insert(list.begin(), list.end());
    // Class data tables bring the dictionaries of their configuration as well, and their table
    // descriptor doubles as the configuration name.
    if (d->IsClassData()) {
      if (Hooks().ConfigurationDictionaries)
        for (const String& c : Hooks().ConfigurationDictionaries(d->Tab_Desc())) dictionaries.insert(c);
      if (uglConfigs) uglConfigs->insert(d->Tab_Desc());
    }
  }
  // The fixed extras are added whatever the table kind filter left out.
  AddFixedExtraDictionaries(objectTypeDescriptor, dictionaries);
}

void TSClass_ObjectTypeDefinitions::GetCompleteDictUGLList(TSortedNames& dictList, TSortedNames* uglList) const {
  std::vector<String> types;
  {
    // The descriptors are copied under the lock and the lists built after its release, so the lock
    // is not held while callbacks run.
    SchemaReadLock lock(*this);
    for (int i = 0; i < ObjectTypes()->Count(); ++i) types.push_back(ObjectTypes()->ObjectType(i)->Descriptor());
  }
  for (const String& t : types) BuildDictionaryList(t, false, {}, {}, dictList, uglList);
}

// Strikes out everything the types now in the schema use. A type being deleted must already be
// removed, or its own needs would keep all its entries.
void TSClass_ObjectTypeDefinitions::RemoveNeededDicsUGLFromList(std::vector<String>& dictList,
                                                                std::vector<String>* uglList) const {
  TSortedNames dics, ugls;
  GetCompleteDictUGLList(dics, &ugls);
  std::erase_if(dictList, [&](const String& d) { return dics.count(d) > 0; });
  if (uglList) std::erase_if(*uglList, [&](const String& u) { return ugls.count(u) > 0; });
}

void TSClass_ObjectTypeDefinitions::ListOfObjectTypesUseDictionary(const String& dictionaryDescriptor,
                                                                   bool isUGLDictionary,
                                                                   const String& uglConfigDescriptor,
                                                                   std::vector<String>& objectTypeList,
                                                                   bool addObjectTypeDescriptors) const {
  auto add = [&](const TSClass_ObjectType* t) {
    objectTypeList.push_back(addObjectTypeDescriptors ? t->Descriptor() : t->DisplayNameUILocalized());
  };
  // A configuration dictionary is looked up through its table, so dictionaryDescriptor plays no
  // part and at most one type is added.
  if (isUGLDictionary) {
    if (TSClass_ObjectType* t = FindObjectTypeByTable(uglConfigDescriptor)) add(t);
    return;
  }
  SchemaReadLock lock(*this);
  for (int i = 0; i < ObjectTypes()->Count(); ++i) {
    TSClass_ObjectType* t = ObjectTypes()->ObjectType(i);
    for (const String& name : t->GetTableNames()) {
      TSClass_TableStructure* s = TableStructures()->TableStructureByDescriptor(name);
      if (s && s->FieldDefs()->HasDictionaryDesc(dictionaryDescriptor)) {
        add(t);
        // One matching table is enough; going on would list the same type again.
        break;
      }
    }
  }
}

bool TSClass_ObjectTypeDefinitions::ObjectTypesUseDictionary(const String& dictionaryDescriptor,
                                                             bool isUGLDictionary,
                                                             const String& uglConfigDescriptor) const {
  std::vector<String> list;
  ListOfObjectTypesUseDictionary(dictionaryDescriptor, isUGLDictionary, uglConfigDescriptor, list, true);
  return !list.empty();
}

// Collects only what the field definitions name; configuration dictionaries and fixed extras are
// not included. A table shared by two types is visited twice.
void TSClass_ObjectTypeDefinitions::BuildDictionariesList(std::vector<String>& list) const {
  SchemaReadLock lock(*this);
  for (int i = 0; i < ObjectTypes()->Count(); ++i)
    for (const String& name : ObjectTypes()->ObjectType(i)->GetTableNames())
      if (TSClass_TableStructure* s = TableStructures()->TableStructureByDescriptor(name))
        s->FieldDefs()->GetDictionaryList(&list);
}

void TSClass_ObjectTypeDefinitions::LoadObjectTypeDictionaries(TSDODatabase* inDB, StringView objectTypeDescriptor,
                                                               TDictionaryLoadOptions options,
                                                               const TTableKinds& loadTabs,
                                                               const TTableKinds& skipTabs) {
  // The answer is deliberately discarded: the check gives the chance to install the type in the
  // database schema, while the loading below depends on this schema alone.
  if ((options & DLOpt(dilopt_CheckObjectTypeInstalled)) && inDB && Hooks().DatabaseSchema)
    if (TSClass_ObjectTypeDefinitions* dbSchema = Hooks().DatabaseSchema(inDB))
      (void)dbSchema->CheckInstallObjectType(objectTypeDescriptor);
  TSClass_ObjectType* t = FindObjectType(objectTypeDescriptor, false);
  if (!t) return;
  // one load per object type and schema, also when requests ask at once
  static std::mutex loadLock;
  // The mutex is static and so shared by all schemas, and loads of different types wait for each
  // other too. It is not recursive, so no callback below may call this method again on the same
  // thread.
  std::lock_guard<std::mutex> guard(loadLock);
  // Tested under the mutex, so a request that waited for another's load of the same type returns
  // here.
  if (t->DICSIGNLoaded) return;
  try {
    TSortedNames dics;
    BuildDictionaryList(objectTypeDescriptor, (options & DLOpt(dilopt_LoadTabsDictionaries)) != 0, loadTabs, skipTabs,
                        dics, nullptr);
    if (Hooks().LoadDictionaryList) Hooks().LoadDictionaryList(inDB, std::vector<String>(dics.begin(), dics.end()));
    if ((SameText(objectTypeDescriptor, u"G1GRANLY") || SameText(objectTypeDescriptor, u"G1GRPANL")) &&
        Hooks().PrepareCalculationDictionaries)
      Hooks().PrepareCalculationDictionaries();
    std::vector<TSClass_TableStructure*> structures;
    Candidates(objectTypeDescriptor, structures);
    // Libraries are loaded for all the type's structures; the table kind filter applies to
    // dictionaries only. Tables with the same language id repeat the calls.
    for (TSClass_TableStructure* s : structures) {
      const int32_t id = s->Description()->Tab_LanguageID();
      const String sign = Hooks().SignLibraryName ? Hooks().SignLibraryName(id) : String();
      const String symbol = Hooks().SymbolLibraryName ? Hooks().SymbolLibraryName(id) : String();
      // An empty name, also the result of an unset name callback, means there is no library to
      // load.
      if (!sign.empty() && Hooks().LoadSignLibrary) Hooks().LoadSignLibrary(sign);
      if (!symbol.empty() && Hooks().LoadSymbolLibrary) Hooks().LoadSymbolLibrary(symbol);
      if (id == 1 && Hooks().LoadSymbolLibrary) Hooks().LoadSymbolLibrary(u"SLAYSYMB");
    }
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 2678, -1, {t->DisplayNameUILocalized()});
  }
  // Set only after the loading, so an exception leaving the handler above skips this line and a
  // later call tries again.
  t->DICSIGNLoaded = true;
}

void TSClass_ObjectTypeDefinitions::RefreshDatabaseDictionaries(TSDODatabase* database) const {
  std::vector<String> list;
  BuildDictionariesList(list);
  if (Hooks().CheckNewDatabaseDictionaries) Hooks().CheckNewDatabaseDictionaries(database, list);
}

void TSClass_ObjectTypeDefinitions::CopyObjectTypeDictionaries(StringView objectTypeDescriptor, TS_Stavix* sourceDIC,
                                                               TS_Stavix* destinationDIC, const String& sPath,
                                                               const String& dPath) const {
  if (!FindObjectType(objectTypeDescriptor, false)) return;
  TSortedNames dics;
  BuildDictionaryList(objectTypeDescriptor, false, {}, {}, dics, nullptr);
  if (Hooks().CopyDictionaries)
    Hooks().CopyDictionaries(std::vector<String>(dics.begin(), dics.end()), sourceDIC, destinationDIC, sPath, dPath);
}

void TSClass_ObjectTypeDefinitions::CopyObjectTypeSign(StringView objectTypeDescriptor, const String& sPath,
                                                       const String& dPath) const {
  std::vector<TSClass_TableStructure*> structures;
  if (!FindObjectType(objectTypeDescriptor, false) || !Candidates(objectTypeDescriptor, structures)) return;
  // No progress run: the service has nobody to show it to.
  std::set<String> ids;  // the distinct translation ids as decimal texts, sorted
  // Tables sharing an id collapse into one entry, so ids 1, 2 and 1 lead to two rounds of copying.
  for (TSClass_TableStructure* s : structures) ids.insert(IntToStr(s->Description()->Tab_LanguageID()));
  auto copy = [&](const String& name, const char16_t* extension) {
    // a library name is a plain file name of its folder
    if (name.empty() || name.find_first_of(u"/\\") != String::npos || name.find(u"..") != String::npos) return;
    CopyFileIfNewer(sPath + name + extension, dPath + name + extension, 1);
  };
  for (const String& id : ids) {
    int64_t v = 0;
    if (!TryStrToInt64(id, v)) continue;
    copy(Hooks().SignLibraryName ? Hooks().SignLibraryName(int32_t(v)) : String(), u".SGN");
    copy(Hooks().SymbolLibraryName ? Hooks().SymbolLibraryName(int32_t(v)) : String(), u".SYM");
  }
}

void TSClass_ObjectTypeDefinitions::LoadUGLConfigs(const String& folder) const {
  // Present configurations are dropped first, even when no load callback is set and nothing
  // replaces them.
  if (Hooks().FreeConfigurations) Hooks().FreeConfigurations();
  if (!Hooks().LoadConfiguration) return;
  std::vector<String> tables;
  GetObjectGroundDescriptionStructureDescriptors(tables);
  for (const String& t : tables) {
    // The try stands inside the loop, so a failure ends only the current table's load.
    try {
      Hooks().LoadConfiguration(folder, t);
    } catch (const std::exception&) {
      // a damaged configuration leaves the others loadable
    }
  }
}

}  // namespace stavix
