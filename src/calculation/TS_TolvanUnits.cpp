/*
 * Builds and searches the configuration's lists of units and unit systems.
 * TSClass_Tolvan_UnitConfig holds one collection of each, and every item carries a generated GUID
 * unless the Add methods put the caller's in its place. The Find methods walk a collection from
 * the start and return the first match or null, so callers must test the result.
 * AddTolvanUnitClasses enters the classes in the class registry.
 */
#include "calculation/TS_TolvanUnits.h"

#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"

namespace stavix {


STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_Unit, TS_Stavix)

void TSClass_Tolvan_Unit::InitProperties() {
  inherited::InitProperties();
  // The GUID is drawn only when InitProperty returns true. Drawing it on every call would change
  // the identity that other objects store.
  if (InitProperty<TS_PropertyString>(1)) SetGUID(Ext_Str::NewGUIDString());
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
}

String TSClass_Tolvan_Unit::GetUserClassName() const {
  const String name = LongName().empty() ? GetMessage(3469) : LongName();
  return name + (ShortName().empty() ? String(u" [???]") : u" [" + ShortName() + u"]");
}

void TSClass_Tolvan_Unit::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  // Replaces whatever GUID the item had before. Code that needs a particular GUID must therefore
  // set it after this has run.
  SetGUID(Ext_Str::NewGUIDString());
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_Units, TS_Stavix)

void TSClass_Tolvan_Units::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Tolvan_Unit>();
}

void TSClass_Tolvan_Units::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_Tolvan_Unit::StaticClassInfo();
  // Property 1 is the GUID, so the names are not the unique key.
  options.CheckUniqueProperty = 1;
}

String TSClass_Tolvan_Units::GetUserClassName() const { return GetMessage(4583); }

TSClass_Tolvan_Unit* TSClass_Tolvan_Units::Item(int index) const { return TolvanItemAt<TSClass_Tolvan_Unit>(*this, index); }

TSClass_Tolvan_Unit* TSClass_Tolvan_Units::AddUnit(const String& guid, const String& longName,
                                                   const String& shortName) {
  auto* u = static_cast<TSClass_Tolvan_Unit*>(AddClassToCollection(TSClass_Tolvan_Unit::StaticClassInfo()));
  // Set after the add, so that a GUID drawn while adding cannot replace the caller's. An empty
  // guid keeps the generated one.
  if (!guid.empty()) u->SetGUID(guid);
  u->SetLongName(longName);
  u->SetShortName(shortName);
  return u;
}

TSClass_Tolvan_Unit* TSClass_Tolvan_Units::FindByGUID(const String& guid) const {
  if (guid.empty()) return nullptr;
  for (int i = 0; i < Count(); ++i)
    if (TSClass_Tolvan_Unit* u = Item(i); u && u->GUID() == guid) return u;
  return nullptr;
}

// The comparison is case-sensitive: "kn" does not find "kN". If units share a short name, the
// first stored one wins.
TSClass_Tolvan_Unit* TSClass_Tolvan_Units::FindByShortName(const String& shortName) const {
  if (shortName.empty()) return nullptr;
  for (int i = 0; i < Count(); ++i)
    if (TSClass_Tolvan_Unit* u = Item(i); u && u->ShortName() == shortName) return u;
  return nullptr;
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_UnitSystem, TS_Stavix)

void TSClass_Tolvan_UnitSystem::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetGUID(Ext_Str::NewGUIDString());
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  // Properties 4 to 6 are bytes that the getters read as booleans; GetValidUnitSystems filters on
  // them.
  for (uint8_t i = 4; i <= 6; ++i) InitProperty<TS_PropertyByte>(i);
}

String TSClass_Tolvan_UnitSystem::GetUserClassName() const { return Name().empty() ? GetMessage(3469) : Name(); }

void TSClass_Tolvan_UnitSystem::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  SetGUID(Ext_Str::NewGUIDString());
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_UnitSystems, TS_Stavix)

void TSClass_Tolvan_UnitSystems::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Tolvan_UnitSystem>();
}

void TSClass_Tolvan_UnitSystems::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_Tolvan_UnitSystem::StaticClassInfo();
  options.CheckUniqueProperty = 1;
}

String TSClass_Tolvan_UnitSystems::GetUserClassName() const { return GetMessage(4587); }

TSClass_Tolvan_UnitSystem* TSClass_Tolvan_UnitSystems::Item(int index) const {
  return TolvanItemAt<TSClass_Tolvan_UnitSystem>(*this, index);
}

TSClass_Tolvan_UnitSystem* TSClass_Tolvan_UnitSystems::AddUnitSystem(const String& guid, const String& name) {
  auto* u = static_cast<TSClass_Tolvan_UnitSystem*>(AddClassToCollection(TSClass_Tolvan_UnitSystem::StaticClassInfo()));
  // As in AddUnit, the GUID follows the add. No validity flag is set here, so the caller has to
  // set those the system serves.
  if (!guid.empty()) u->SetGUID(guid);
  u->SetName(name);
  return u;
}

TSClass_Tolvan_UnitSystem* TSClass_Tolvan_UnitSystems::FindByGUID(const String& guid) const {
  if (guid.empty()) return nullptr;
  for (int i = 0; i < Count(); ++i)
    if (TSClass_Tolvan_UnitSystem* u = Item(i); u && u->GUID() == guid) return u;
  return nullptr;
}

// Unlike the GUID search, an empty name is not turned away: it matches the first system without a
// name.
TSClass_Tolvan_UnitSystem* TSClass_Tolvan_UnitSystems::FindByName(const String& name) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_Tolvan_UnitSystem* u = Item(i); u && SameText(u->Name(), name)) return u;
  return nullptr;
}

// Appends without clearing, so entries already in the list stay. The pointers refer to the stored
// items and not to copies.
void TSClass_Tolvan_UnitSystems::GetValidUnitSystems(TTolvanNameObjectList& list, int validFor) const {
  // The list is filled in one go (begin-update and end-update of a list control).
  for (int i = 0; i < Count(); ++i) {
    TSClass_Tolvan_UnitSystem* u = Item(i);
    if (!u) continue;
    bool valid = false;
    // Each code looks at one flag: code 2 takes a system with ValidForFoundation, whatever its
    // other two flags say.
    switch (validFor) {
      case tusv_Groundmass: valid = u->ValidForGroundmass(); break;
      case tusv_Foundation: valid = u->ValidForFoundation(); break;
      case tusv_Analysis: valid = u->ValidForAnalysis(); break;
      default: break;
    }
    if (valid) list.emplace_back(u->GetUserClassName(), u);
  }
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_UnitConfig, TS_Stavix)

void TSClass_Tolvan_UnitConfig::InitProperties() {
  inherited::InitProperties();
  // The indexes 1 and 2 must agree with those that TolvanUnits() and TolvanUnitSystems() pass to
  // GetChild.
  InitStavixClass<TSClass_Tolvan_Units>(1, 1);
  InitStavixClass<TSClass_Tolvan_UnitSystems>(2, 2);
}

String TSClass_Tolvan_UnitConfig::GetUserClassName() const { return GetMessage(4584); }

void AddTolvanUnitClasses() {
  static std::once_flag once;
  // Repeated or concurrent calls register the classes just once; a concurrent caller waits until
  // the first has finished.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_Tolvan_Unit::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_Units::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_UnitSystem::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_UnitSystems::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_UnitConfig::StaticClassInfo());
  });
}

}  // namespace stavix
