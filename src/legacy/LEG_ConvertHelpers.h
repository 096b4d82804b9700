// What the converters of the previous generation share: walking a legacy
// collection by item class, and filling current objects by property ident
// (also objects of classes read as generic trees, whose properties and
// children are declared as they are filled).
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "core/TS_Property.h"

namespace stavix {

// Every item of a legacy collection (a pointer-like member that may be null)
// that is of class T, in stored order.
template <class T, class C, class F>
void ForEachLegacyItem(const C& collection, F&& f) {
  if (!collection) return;
  const auto n = collection->Count();
  for (decltype(collection->Count()) i = 0; i < n; ++i)
    if (const T* item = dynamic_cast<const T*>(collection->At(i))) f(*item);
}

// A tree stored as entries with EntryID, ParentID and SortID: the children
// of every parent, each list ordered by SortID (stable), built in one pass so
// that a walk over the tree stays linear in the number of entries.
template <class Entry>
class TLegacyTreeIndex {
 public:
  template <class C>
  explicit TLegacyTreeIndex(const C& entries) {
    ForEachLegacyItem<Entry>(entries, [&](const Entry& e) {
      if (!byId_.count(e.EntryID)) byId_[e.EntryID] = &e;
      if (e.ParentID != e.EntryID) children_[e.ParentID].push_back(&e);
    });
    for (auto& [parent, list] : children_)
      std::stable_sort(list.begin(), list.end(), [](const Entry* a, const Entry* b) { return a->SortID < b->SortID; });
  }
  const Entry* ByID(uint32_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
  }
  const std::vector<const Entry*>& Children(uint32_t id) const {
    static const std::vector<const Entry*> kNone;
    auto it = children_.find(id);
    return it == children_.end() ? kNone : it->second;
  }
  // Marks an entry as placed; false when it was placed before (a stored
  // cycle or an id given twice), so that no entry is placed twice.
  bool Visit(const Entry& e) { return visited_.insert(&e).second; }

 private:
  std::unordered_map<uint32_t, const Entry*> byId_;
  std::unordered_map<uint32_t, std::vector<const Entry*>> children_;
  std::unordered_set<const Entry*> visited_;
};

// The deepest stored tree a conversion walks; a deeper one is a damaged file
// (1631), so that a crafted tree cannot exhaust the stack.
inline constexpr int kMaxLegacyTreeDepth = 256;

// The class of that name: the implemented one, else the registered generic one.
const TS_ClassInfo& LegacyTargetClass(StringView className);

// A new item of the class appended to the collection (sort id = count + 1).
TS_Stavix* AddLegacyTargetItem(TS_Stavix& collection, StringView className);
// The child under the ident, declared with the class when missing.
TS_Stavix* LegacyTargetChild(TS_Stavix& object, uint8_t ident, StringView className);

// Sets a property by ident, declaring it with its kind first when the object
// lacks it (a generic object declares nothing by itself).
void PutString(TS_Stavix& object, uint8_t ident, const String& value);
void PutByte(TS_Stavix& object, uint8_t ident, uint8_t value);
void PutBool(TS_Stavix& object, uint8_t ident, bool value);
void PutInt16(TS_Stavix& object, uint8_t ident, int16_t value);
void PutWord16(TS_Stavix& object, uint8_t ident, uint16_t value);
void PutInt32(TS_Stavix& object, uint8_t ident, int32_t value);
void PutWord32(TS_Stavix& object, uint8_t ident, uint32_t value);
void PutReal(TS_Stavix& object, uint8_t ident, double value);
// The lines of a string-list child (TSClass_StringList, items by ident 0).
void PutStringList(TS_Stavix& object, uint8_t ident, const std::vector<String>& lines);

}  // namespace stavix
