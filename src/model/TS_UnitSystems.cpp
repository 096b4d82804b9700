/*
 * Keeps the list of unit systems, a block of predefined ones at its head and the user-defined ones
 * behind, inside a holder that lives as one global object. Loading reads the stored list and then
 * inserts the predefined systems in front; storing takes them out and puts them back afterwards,
 * so the positions at the head carry meaning throughout. Duplicating or deleting a system also
 * copies or removes the settings filed under its GUID in the measurement data types and table
 * structures. The GUID of the current unit system is held apart from the list, under its own
 * mutex. The entry class of the update history is implemented here too.
 */
#include "model/TS_UnitSystems.h"
#include "model/TS_Updates.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_String.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDef.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableStructures.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_UnitSystem, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UnitSystems, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UnitSystemsHolder, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Update, TS_Stavix)

namespace {

using RL = TResourceLanguage;

struct TPredefinedUnitSystem {
  const char16_t* GUID;
  uint16_t NameMessage;
};
// The order here is the order at the head of the list: AddPredefinedUnitSystems inserts by it and
// IsPredefinedAt compares position by position.
const TPredefinedUnitSystem kPredefinedUnitSystems[kPredefinedUnitSystemCount] = {
    {u"", 2454}, {kInternationalUnitSystemGUID, 8600}, {kUSCustomaryUnitSystemGUID, 8617}};

// The count is checked first, so a list shorter than the table answers false instead of reading
// past its end.
bool IsPredefinedAt(const TSClass_UnitSystems& list, int index) {
  return index < list.Count() && list.Item(index)->GUID() == kPredefinedUnitSystems[index].GUID;
}

// The unit-system settings kept elsewhere in the system library: the
// measurement data types and the table structures of the global schema.
void CopyUnitSystemSettings(const String& sourceGUID, const String& destGUID) {
  ModelCopyMeasurementUnitSystem(sourceGUID, destGUID);
  // Without global object type definitions only the measurement data types are handled.
  if (TSClass_ObjectTypeDefinitions* defs = GlobalObjectTypeDefinitions())
    defs->TableStructures()->CopyUnitSystem(sourceGUID, destGUID);
}

void RemoveUnitSystemSettings(const String& guid) {
  ModelRemoveMeasurementUnitSystem(guid);
  if (TSClass_ObjectTypeDefinitions* defs = GlobalObjectTypeDefinitions())
    defs->TableStructures()->RemoveUnitSystem(guid);
}

}  // namespace

// ----------------------------------------------------------------------------- one unit system

void TSClass_UnitSystem::InitProperties() {
  inherited::InitProperties();
  // The new GUID is set only when InitProperty answers true; AddPredefinedUnitSystems later
  // overwrites it with the fixed one.
  if (InitProperty<TS_PropertyString>(1)) SetGUID(Ext_Str::NewGUIDString());
  InitStavixClass<TSClass_LocalizeStrings>(2);
}

TSClass_LocalizeStrings* TSClass_UnitSystem::Name() const { return GetChild<TSClass_LocalizeStrings>(2); }

String TSClass_UnitSystem::CurrentName() const { return Name()->GetUIString(RL::sstr_automatic); }

// A system without a name in the current language shows message 8621 instead of an empty caption.
String TSClass_UnitSystem::GetUserClassName() const {
  const String name = CurrentName();
  return name.empty() ? GetMessage(8621) : name;
}

// Runs on the copy, which still carries the GUID of its source. That GUID is needed to find the
// settings to copy, so the new one is set last; set earlier, source and destination would be the
// same.
void TSClass_UnitSystem::AfterUserDuplicateCollectionItem() {
  const String newGUID = Ext_Str::NewGUIDString();
  TSClass_LocalizeStrings* names = Name();
  // Relies on the language values from sstr_german to sstr_swedish being contiguous. Languages
  // without a name are skipped, so they don't end up with the bare prefix of message 2362.
  for (int l = int(RL::sstr_german); l <= int(RL::sstr_swedish); ++l) {
    const String name = names->GetString(RL(l));
    if (!name.empty()) names->SetString(RL(l), GetMessageInLanguage(2362, RL(l)) + u" " + name);
  }
  CopyUnitSystemSettings(GUID(), newGUID);
  SetGUID(newGUID);
}

// ----------------------------------------------------------------------------- the list

void TSClass_UnitSystems::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UnitSystem>();
}

void TSClass_UnitSystems::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_UnitSystem::StaticClassInfo();
  options.CollectionFrameButton = {TCollectionFrameButton::tcfbtn_Duplicate, TCollectionFrameButton::tcfbtn_Delete};
}

TSClass_UnitSystem* TSClass_UnitSystems::Item(int index) const {
  return static_cast<TSClass_UnitSystem*>(ObjectAt(index));
}

// Inserts at position 0 from the last table entry to the first, so the table order results:
// entries 2, 1, 0 go in and stand as 0, 1, 2, with existing systems moved behind them. Nothing
// checks for systems already present, so the list must not contain them when this is called.
void TSClass_UnitSystems::AddPredefinedUnitSystems() {
  for (int i = kPredefinedUnitSystemCount - 1; i >= 0; --i) {
    auto* system = static_cast<TSClass_UnitSystem*>(InsertClassToCollection(0, TSClass_UnitSystem::StaticClassInfo()));
    system->SetGUID(kPredefinedUnitSystems[i].GUID);
    system->Name()->SetupFromResource(kPredefinedUnitSystems[i].NameMessage);
  }
}

// Goes by position and not by the table: the GUID is compared with the first entries of the list,
// which are the predefined systems only after AddPredefinedUnitSystems has run.
bool TSClass_UnitSystems::IsPredefinedUnitSystem(const String& aGUID) const {
  for (int i = 0; i < std::min(Count(), kPredefinedUnitSystemCount); ++i)
    if (Item(i)->GUID() == aGUID) return true;
  return false;
}

TSClass_UnitSystem* TSClass_UnitSystems::FindUnitSystem(const String& aGUID) const {
  const int i = GetIndex(aGUID);
  return i < 0 ? nullptr : Item(i);
}

int TSClass_UnitSystems::GetIndex(const String& aGUID) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->GUID() == aGUID) return i;
  return -1;
}

// Appends to aList without clearing it; the pointers still belong to this list.
void TSClass_UnitSystems::GetAsList(std::vector<std::pair<String, TS_Stavix*>>& aList) const {
  for (int i = 0; i < Count(); ++i) aList.emplace_back(Item(i)->Name()->GetString(UserLanguage()), Item(i));
}

// Answering false forbids the deletion. The settings are removed here because the GUID is still
// readable before the item is freed.
bool TSClass_UnitSystems::BeforeUserDeleteCollectionItem(TS_Stavix* item) {
  auto* system = dynamic_cast<TSClass_UnitSystem*>(item);
  if (!system || IsPredefinedUnitSystem(system->GUID())) return false;
  RemoveUnitSystemSettings(system->GUID());
  return true;
}

bool TSClass_UnitSystems::BeforeUserDuplicateCollectionItem(TS_Stavix* item) {
  auto* system = dynamic_cast<TSClass_UnitSystem*>(item);
  return system && !system->GUID().empty();
}

// The item must belong to this list. The copy starts with the same GUID as its source and becomes
// a system of its own only through AfterUserDuplicateCollectionItem.
TSClass_UnitSystem* TSClass_UnitSystems::UserDuplicate(TSClass_UnitSystem* item) {
  if (!item || IndexOf(item) < 0 || !BeforeUserDuplicateCollectionItem(item)) return nullptr;
  auto* copy = static_cast<TSClass_UnitSystem*>(AddClassCopyToCollection(*item));
  copy->AfterUserDuplicateCollectionItem();
  return copy;
}

bool TSClass_UnitSystems::UserDelete(TSClass_UnitSystem* item) {
  if (!item || IndexOf(item) < 0 || !BeforeUserDeleteCollectionItem(item)) return false;
  FreeCollectionItem(item);
  AfterUserDeleteCollectionItem();
  return true;
}

// ----------------------------------------------------------------------------- the holder

void TSClass_UnitSystemsHolder::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_UnitSystems>(1);
}

TSClass_UnitSystems* TSClass_UnitSystemsHolder::GetUnitSystems() const { return GetChild<TSClass_UnitSystems>(1); }

void TSClass_UnitSystemsHolder::InitPreDefinedUnitSystems() { GetUnitSystems()->AddPredefinedUnitSystems(); }

void TSClass_UnitSystemsHolder::BeforeTSStore() {
  inherited::BeforeTSStore();
  // Only the predefined systems themselves are taken out: a list without
  // them (never completed) keeps its user-defined systems.
  TSClass_UnitSystems* list = GetUnitSystems();
  // The flag survives only if every predefined system stands at its own position. A list of three
  // predefined and two user-defined systems is then stored with two entries and has five again
  // after AfterTSStore.
  predefinedTakenOut_ = true;
  for (int i = 0; i < kPredefinedUnitSystemCount; ++i) predefinedTakenOut_ = predefinedTakenOut_ && IsPredefinedAt(*list, i);
  if (!predefinedTakenOut_) return;
  // Index 0 each time, because the remaining entries move up after every removal.
  for (int i = 0; i < kPredefinedUnitSystemCount; ++i) list->AtFree(0);
}

void TSClass_UnitSystemsHolder::AfterTSStore() {
  // The systems put back are new objects with names from the resources, so pointers to predefined
  // systems obtained before a store must not be used after it.
  if (predefinedTakenOut_) InitPreDefinedUnitSystems();
  predefinedTakenOut_ = false;
  inherited::AfterTSStore();
}

// ----------------------------------------------------------------------------- update history entry

void TSClass_Update::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  // The build updates are a class of the update history; the registry holds
  // its implementation or a generic class that keeps the stored items.
  if (const TS_ClassInfo* buildUpdates = ClassRegistry().FindClassByName(u"TSClass_BuildUpdates"))
    InitStavixClass(*buildUpdates, 2);
}

String TSClass_Update::GetUserClassName() const { return IntToStr(MajorVersion()); }

void TSClass_Update::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  TreeViewUI_AddChildClass(GetBuildUpdates());
}

// Answers nullptr when the registry supplied a generic class for the build updates, since the cast
// then fails.
TS_Stavix* TSClass_Update::GetLastBuildUpdate() const {
  auto* builds = dynamic_cast<TSClass_BuildUpdates*>(GetBuildUpdates());
  return builds ? builds->GetLastUpdateByUpdateFile(kUpdateProgramFile, 0) : nullptr;
}

// ----------------------------------------------------------------------------- the system library's unit systems

namespace {
StavixPtr<TSClass_UnitSystemsHolder> gUnitSystemsHolder;
std::mutex gCurrentUnitSystemLock;
String gCurrentUnitSystemGUID;
}  // namespace

// The global keeps ownership; the pointer is null before loading and after FreeSystemUnitSystems,
// and a new load replaces the object behind it.
TSClass_UnitSystemsHolder* SystemUnitSystemsHolder() { return gUnitSystemsHolder.get(); }

void LoadSystemUnitSystems(const String& syslibFolder) {
  auto holder = TS_Stavix::CreateRoot<TSClass_UnitSystemsHolder>();
  const std::string file = ToUtf8(syslibFolder + kUnitSystemsFileName);
  if (std::filesystem::is_regular_file(file)) holder->LoadStavixClassFromFile(file);
  // Must follow the loading, so that the predefined systems land in front of the stored ones.
  // Without a file they make up the whole list.
  holder->InitPreDefinedUnitSystems();
  // The global is replaced only once the new holder is complete.
  gUnitSystemsHolder = std::move(holder);
}

void FreeSystemUnitSystems() { gUnitSystemsHolder.reset(); }

// Returns a copy made under the lock, so the caller can use it while another thread changes the
// GUID.
String CurrentUnitSystemGUID() {
  std::lock_guard lock(gCurrentUnitSystemLock);
  return gCurrentUnitSystemGUID;
}

void ReadCurrentUnitSystemGUID() {
  // The registry is read before the lock is taken, so readers wait only for the move.
  String guid = ReadRegString(u"UserSettings\\", u"UnitConversion\\", u"UnitSystem", String());
  std::lock_guard lock(gCurrentUnitSystemLock);
  gCurrentUnitSystemGUID = std::move(guid);
}

void ClearCurrentUnitSystemGUID() {
  std::lock_guard lock(gCurrentUnitSystemLock);
  gCurrentUnitSystemGUID.clear();
}

}  // namespace stavix
