/*
 * Keeps location objects in a collection of owning wrappers so that a location already loaded is
 * found again instead of being read twice. Lookups go by project identifier and location number,
 * either given separately or split from a combined key. One load path serves drawing, another
 * serves formulas and loads through a project found for the key's prefix. The registration at the
 * end also installs a factory that gives depth calculations a private cache of the same kind.
 */
#include "layouts/TS_LoadedStavixObjects.h"

#include <memory>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "measurements/TS_MesdataDataType.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_LoadedStavixObjects, TS_Stavix)

namespace {

// The table type of the data-sequence values; a load without them skips it.
constexpr int kLoadedDataSequenceTableType = 11;

StavixPtr<TSClass_StavixObject> NewEmptyLocationObject() {
  return TS_Stavix::CreateRoot<TSClass_StavixObject>();
}

}  // namespace

TSClass_LoadedStavixObject* TSClass_LoadedStavixObjects::Item(int index) const {
  TS_Stavix* o = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return o ? o->As<TSClass_LoadedStavixObject>() : nullptr;
}

// The plain pointer is taken before release, because Insert receives the wrapper and the local
// owner is empty afterwards. The search for an existing key is left to the caller.
TSClass_LoadedStavixObject* TSClass_LoadedStavixObjects::AddLoadedStavixObject(
    StavixPtr<TSClass_StavixObject> StavixObject, bool PrepareObjectForGraphic) {
  auto wrapper = TS_Stavix::CreateRuntime<TSClass_LoadedStavixObject>(this);
  wrapper->Initialize(std::move(StavixObject), PrepareObjectForGraphic);
  TSClass_LoadedStavixObject* result = wrapper.get();
  Insert(wrapper.release());
  return result;
}

TSClass_LoadedStavixObject* TSClass_LoadedStavixObjects::AddLStavixObject(TSClass_DatabaseProject& Projekt,
                                                                          int32_t LocationID) {
  // The object stays in a local owner until the load has succeeded, so an exception destroys it
  // before anything is inserted.
  StavixPtr<TSClass_StavixObject> object = NewEmptyLocationObject();
  Projekt.OBJECT_LoadByID(*object, LocationID, 0, TableTypes({kLoadedDataSequenceTableType}), TTableTypeSet(),
                          TUnitType::tuc_locreg);
  // the load ends with the object's preparation for graphics
  return AddLoadedStavixObject(std::move(object), false);
}

TSClass_LoadedStavixObject* TSClass_LoadedStavixObjects::FindLStavixObject(StringView PRJID, int32_t LOCID) const {
  for (int i = 0; i < Count(); ++i) {
    TSClass_LoadedStavixObject* w = Item(i);
    const TSClass_StavixObject* o = w ? w->LoadedObject() : nullptr;
    if (o && o->ProjectID() == PRJID && o->ObjectID() == LOCID) return w;
  }
  return nullptr;
}

// LocID is written only on success. A key such as "PRJ0010042" splits into "PRJ001" and 42.
bool TSClass_LoadedStavixObjects::SplitSVObjectID(StringView SVObjectID, String& PrjID, int32_t& LocID) {
  int number = 0;
  if (!Ext_Str::SplitPrefixAndNumber(SVObjectID, PrjID, number)) return false;
  LocID = number;
  return true;
}

TSClass_LoadedStavixObject* TSClass_LoadedStavixObjects::FindLStavixObject(StringView SVObjectID) const {
  String prjID;
  int32_t locID = 0;
  if (!SplitSVObjectID(SVObjectID, prjID, locID)) return nullptr;
  return FindLStavixObject(prjID, locID);
}

// Freeing the wrapper also destroys the object it owns, so pointers obtained earlier for this
// location must no longer be used. Without a match nothing happens.
void TSClass_LoadedStavixObjects::RemoveStavixObject(StringView PRJID, int32_t LOCID) {
  if (TSClass_LoadedStavixObject* w = FindLStavixObject(PRJID, LOCID)) FreeI(w);
}

TSClass_StavixObject* TSClass_LoadedStavixObjects::FormelStavixObjectNeeded(TPJO_Database& Database,
                                                                           StringView SVObjectID,
                                                                           const TTableTypeSet& LoadTabs) {
  String prjID;
  int32_t locID = 0;
  if (!SplitSVObjectID(SVObjectID, prjID, locID)) return nullptr;
  // A hit is returned whatever tables it was loaded with; LoadTabs counts only for the call that
  // really loads the location.
  if (TSClass_LoadedStavixObject* w = FindLStavixObject(prjID, locID)) return w->LoadedObject();
  // The project lookup is a replaceable service that may not be set; without it an uncached
  // location gives nullptr.
  const auto& virtualProject = PJO_InventoryServices().VirtualProjectNeeded;
  TSClass_DatabaseProject* project = virtualProject ? virtualProject(Database, prjID) : nullptr;
  if (!project) return nullptr;
  StavixPtr<TSClass_StavixObject> object = NewEmptyLocationObject();
  project->OBJECT_LoadByID(*object, locID, TableTypes({kLoadedDataSequenceTableType}), LoadTabs);
  return AddLoadedStavixObject(std::move(object), false)->LoadedObject();
}

namespace {

// The location objects that a depth calculation of measurement values asks
// for, held by a loaded-object cache of its own: each is loaded once with
// its measurement points (table type 9).
class TLoadedMesdataLocations final : public IMesdataLocationObjects {
 public:
  explicit TLoadedMesdataLocations(TPJO_Database& db)
      : db_(db), cache_(TS_Stavix::CreateRoot<TSClass_LoadedStavixObjects>()) {}
  TSClass_StavixObject* FormelStavixObjectNeeded(const String& invID) override {
    try {
      return cache_->FormelStavixObjectNeeded(db_, invID, TableTypes({9}));
    } catch (const std::exception&) {
      return nullptr;  // a location that cannot be loaded offers no measurement points
    }
  }

 private:
  TPJO_Database& db_;
  StavixPtr<TSClass_LoadedStavixObjects> cache_;
};

}  // namespace

// The call_once guard lets several callers ask for the registration, even from different threads,
// while the classes and the factory are set up a single time.
void AddLoadedStavixObjectClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_LoadedStavixObject::StaticClassInfo());
    AddImplementedClass(TSClass_LoadedStavixObjects::StaticClassInfo());
    MesdataDataTypeServices().CreateLocationObjects = [](TPJO_Database& db) -> std::unique_ptr<IMesdataLocationObjects> {
      return std::make_unique<TLoadedMesdataLocations>(db);
    };
  });
}

}  // namespace stavix
