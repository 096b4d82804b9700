// What the converters of the previous generation share: walking a legacy
// collection by item class, and filling current objects by property ident
// (also objects of classes read as generic trees, whose properties and
// children are declared as they are filled).
#pragma once

#include <cstdint>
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
