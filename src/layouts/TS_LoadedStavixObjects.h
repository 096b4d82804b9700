#pragma once
// The loaded-object cache of a group or object frame: location objects
// loaded once and shared by the elements that draw them, found by project
// identifier and location number. Never stored.
#include <cstdint>

#include "core/TS_OBJ.h"
#include "layouts/TS_LoadedStavixObject.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

class TPJO_Database;
class TSClass_DatabaseProject;
class TSClass_StavixObject;

class TSClass_LoadedStavixObjects : public TS_Stavix {
  STAVIX_CLASS(TSClass_LoadedStavixObjects, TS_Stavix)
 public:
  TSClass_LoadedStavixObject* Item(int index) const;

  // Appends a wrapper that takes over the object; no check for an entry
  // with the same key.
  TSClass_LoadedStavixObject* AddLoadedStavixObject(StavixPtr<TSClass_StavixObject> StavixObject,
                                                    bool PrepareObjectForGraphic);
  // Loads the location of the project (without its data-sequence data, in
  // the units of the location register) and appends it prepared for
  // drawing. A failed load leaves the cache unchanged and passes on.
  TSClass_LoadedStavixObject* AddLStavixObject(TSClass_DatabaseProject& Projekt, int32_t LocationID);
  // The first wrapper whose object belongs to the project (exact
  // comparison) and has the location number.
  TSClass_LoadedStavixObject* FindLStavixObject(StringView PRJID, int32_t LOCID) const;
  // By the key of 6 characters project identifier and up to 4 digits
  // location number; characters beyond the tenth are ignored.
  TSClass_LoadedStavixObject* FindLStavixObject(StringView SVObjectID) const;
  void RemoveStavixObject(StringView PRJID, int32_t LOCID);
  // The cached object of the key, else loaded through a project of the
  // database for the key's prefix (without table 11, with the tables of
  // LoadTabs) and cached unprepared; nullptr for a key that does not split.
  TSClass_StavixObject* FormelStavixObjectNeeded(TPJO_Database& Database, StringView SVObjectID,
                                                 const TTableTypeSet& LoadTabs);

  // Splits a key into project identifier and location number; false for a
  // key that is not one.
  static bool SplitSVObjectID(StringView SVObjectID, String& PrjID, int32_t& LocID);
};

// Adds the loaded-object wrapper and cache to the class registry (once).
void AddLoadedStavixObjectClasses();

}  // namespace stavix
