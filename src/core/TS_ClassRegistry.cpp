/*
 * Maps class names and numeric identifiers to class infos. Implementations are collected by name
 * first; running the identifier tables then registers each named row with its implementation, or
 * with a generic info standing in for it. An implementation that arrives later replaces the
 * registered info in place. The registry keeps two sorted indexes, by name and by identifier, over
 * the same entry objects, so a replacement shows in both.
 */
#include "core/TS_ClassRegistry.h"

#include <map>

#include "core/EStavixError.h"
#include "core/StavixTypes.h"
#include "core/TS_ObjectPath.h"
#include "core/TS_String.h"
#include "core/TS_StringResources.h"
#include "core/TS_TranslationType.h"

namespace stavix {

#include "core/ClassIdTable.inc"

namespace {

// A class whose XML name differs from its current one. GetStavixClassGUID goes from the XML name
// to the identifier, ClassXMLNameOf from the current name to the XML name.
struct AliasRow {
  const char16_t* XMLClassName;
  uint16_t CLASS_STM_ID;
  const char16_t* CurrentClassName;
};
const AliasRow kAliases[] = {
    {u"TSClass_TolvanO_Action", 810, u"TSClass_TolvanO_Foundation"},
    {u"TSClass_TolvanO_Actions", 813, u"TSClass_TolvanO_Foundations"},
};

// Orders by CompareText as SearchName does, so the map and the registry agree on which names are
// equal.
struct CaseLess {
  bool operator()(const String& a, const String& b) const { return CompareText(a, b) < 0; }
};

std::mutex gImplMutex;
// The map is built on first use, so it is ready even for a call made while other static objects
// are still being initialised.
std::map<String, const TS_ClassInfo*, CaseLess>& Implemented() {
  static std::map<String, const TS_ClassInfo*, CaseLess> m;
  return m;
}

// Class infos of classes without implementation, kept for the process.
std::mutex gGenericMutex;
std::map<std::pair<uint16_t, String>, std::unique_ptr<TS_ClassInfo>>& GenericInfos() {
  static std::map<std::pair<uint16_t, String>, std::unique_ptr<TS_ClassInfo>> m;
  return m;
}

}  // namespace

// Identifier 1 is taken from the start; registering it again throws.
TS_ClassRegistry::TS_ClassRegistry() { RegisterStavixClass(TS_Stavix::StaticClassInfo(), 1); }

// Both indexes hold the same pointers, so the entries are deleted through one of them only.
TS_ClassRegistry::~TS_ClassRegistry() {
  for (auto* e : byName_) delete e;
}

TS_ClassRegistry& ClassRegistry() {
  static TS_ClassRegistry registry;
  return registry;
}

// Returns the position of the match, or the place where the name would have to be inserted. In A,
// C, E a search for D moves lo to 2, then hi to 1, and returns 2.
int TS_ClassRegistry::SearchName(StringView name, bool& found) const {
  int lo = 0, hi = int(byName_.size()) - 1;
  found = false;
  while (hi >= lo) {
    int mid = (lo + hi) / 2;
    int c = CompareText(byName_[size_t(mid)]->StavixClassName, name);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // With hi already at mid - 1 this ends the loop and returns the match.
        lo = mid;
      }
    }
  }
  return lo;
}

int TS_ClassRegistry::SearchGuid(uint16_t id, bool& found) const {
  auto it = std::lower_bound(byGuid_.begin(), byGuid_.end(), id,
                             [](const TS_ClassRegistryEntry* e, uint16_t v) { return e->StavixClassGUID < v; });
  found = it != byGuid_.end() && (*it)->StavixClassGUID == id;
  return int(it - byGuid_.begin());
}

// A repeated identifier is an error even for the same class, whereas a repeated name is passed
// over and its new identifier stays unregistered.
void TS_ClassRegistry::RegisterStavixClass(const TS_ClassInfo& cls, uint16_t classGuid) {
  bool found;
  int gi = SearchGuid(classGuid, found);
  if (found) throw std::runtime_error("Duplicate Class Registration: " + ToUtf8(cls.Name));
  bool nameFound;
  int ni = SearchName(cls.Name, nameFound);
  // A name registered under another identifier keeps its first entry in both indexes.
  if (nameFound) return;
  auto* e = new TS_ClassRegistryEntry{&cls, cls.Name, classGuid};
  // Both positions were found before either insertion; they stay valid because each belongs to its
  // own vector.
  byName_.insert(byName_.begin() + ni, e);
  byGuid_.insert(byGuid_.begin() + gi, e);
  cls.RegisteredId = classGuid;
}

const TS_ClassInfo* TS_ClassRegistry::GetStavixClass(uint16_t classGuid) const {
  bool found;
  int i = SearchGuid(classGuid, found);
  return found ? byGuid_[size_t(i)]->StavixClass : nullptr;
}

const TS_ClassInfo* TS_ClassRegistry::FindClassByName(StringView className) const {
  bool found;
  int i = SearchName(className, found);
  return found ? byName_[size_t(i)]->StavixClass : nullptr;
}

uint16_t TS_ClassRegistry::GetStavixClassGUID(StringView className) const {
  bool found;
  int i = SearchName(className, found);
  if (found) return byName_[size_t(i)]->StavixClassGUID;
  // Aliases are tried only after the registered names, so a registered class of the same name
  // wins.
  for (const auto& a : kAliases)
    if (SameText(a.XMLClassName, className)) return a.CLASS_STM_ID;
  throw EStavixError::CreateResFmt(3208, {String(className)});
}

String ClassXMLNameOf(StringView className) {
  for (const auto& a : kAliases)
    if (SameText(a.CurrentClassName, className)) return a.XMLClassName;
  return String(className);
}

void TS_ClassRegistry::ReplaceGenericClass(const TS_ClassInfo& cls) {
  bool found;
  int i = SearchName(cls.Name, found);
  // Nothing to replace yet; RunTable will find the implementation when it reaches the row.
  if (!found) return;
  TS_ClassRegistryEntry* e = byName_[size_t(i)];
  // A generic class gives way to any implementation; an implementation only
  // to a class derived from it (a higher area completing a lower one's class).
  if (e->StavixClass == &cls) return;
  if (!e->StavixClass->InheritsFrom(TS_StavixGeneric::StaticClassInfo()) && !cls.InheritsFrom(*e->StavixClass)) return;
  e->StavixClass = &cls;
  cls.RegisteredId = e->StavixClassGUID;
}

void AddImplementedClass(const TS_ClassInfo& cls) {
  {
    std::lock_guard<std::mutex> lock(gImplMutex);
    // A new name creates a null slot, which the assignment below fills.
    const TS_ClassInfo*& slot = Implemented()[cls.Name];
    // a class derived from it has completed this one already
    if (slot && slot != &cls && slot->InheritsFrom(cls)) return;
    slot = &cls;
  }
  ClassRegistry().ReplaceGenericClass(cls);
}

const TS_ClassInfo* FindImplementedClass(StringView name) {
  std::lock_guard<std::mutex> lock(gImplMutex);
  auto it = Implemented().find(String(name));
  return it == Implemented().end() ? nullptr : it->second;
}

// The same identifier and name give the same object, whose address stays valid because the map
// holds it by pointer and never erases it here.
const TS_ClassInfo& GenericClassInfo(const String& name, uint16_t id) {
  std::lock_guard<std::mutex> lock(gGenericMutex);
  auto& slot = GenericInfos()[{id, name}];
  if (!slot) {
    slot = std::make_unique<TS_ClassInfo>();
    slot->Name = name;
    // This parent is what lets ReplaceGenericClass recognise the info as one that any
    // implementation may replace.
    slot->Parent = &TS_StavixGeneric::StaticClassInfo();
    slot->Construct = TS_StavixGeneric::StaticClassInfo().Construct;
    slot->RegisteredId = id;
  }
  return *slot;
}

const std::vector<TClassIdRow>& ClassIdTable(TClassTable table) {
  static const std::vector<TClassIdRow> core(std::begin(kCoreClassIds), std::end(kCoreClassIds));
  static const std::vector<TClassIdRow> service(std::begin(kServiceClassIds), std::end(kServiceClassIds));
  static const std::vector<TClassIdRow> domain(std::begin(kDomainClassIds), std::end(kDomainClassIds));
  static const std::vector<TClassIdRow> egis(std::begin(kEGISClassIds), std::end(kEGISClassIds));
  switch (table) {
    case TClassTable::Core: return core;
    case TClassTable::Service: return service;
    case TClassTable::Domain: return domain;
    default: return egis;
  }
}

static void RunTable(TClassTable table) {
  for (const auto& row : ClassIdTable(table)) {
    // Rows without a name register nothing.
    if (!row.Name) continue;
    const TS_ClassInfo* impl = FindImplementedClass(row.Name);
    RegisterStavixClass(impl ? *impl : GenericClassInfo(row.Name, row.Id), row.Id);
  }
}

void RegisterCoreClasses() { RunTable(TClassTable::Core); }
void RegisterDomainClasses() { RunTable(TClassTable::Domain); }
void RegisterEGISClasses() { RunTable(TClassTable::EGIS); }
void RegisterServiceClasses() { RunTable(TClassTable::Service); }

// Each row is decided by what is in the implementation map when its table runs, so the Add calls
// come first. An implementation added afterwards gets in through ReplaceGenericClass.
void RegisterAllClassTables() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddCoreObjectModelClasses();
    AddCoreHelperClasses();
    AddCoreTreeAndPathClasses();
    AddCoreValueListClasses();
    RegisterCoreClasses();
    RegisterDomainClasses();
    RegisterEGISClasses();
    RegisterServiceClasses();
  });
}

// The tables are registered only when the first lookup misses; an identifier still unknown after
// that raises error 3208.
const TS_ClassInfo& RequireStavixClass(uint16_t classId) {
  const TS_ClassInfo* cls = GetStavixClass(classId);
  if (!cls) {
    RegisterAllClassTables();
    cls = GetStavixClass(classId);
  }
  if (!cls) throw EStavixError::CreateResFmt(3208, {IntToStr(classId)});
  return *cls;
}

}  // namespace stavix
