/*
 * Fills target objects by class name and property ident, creating what is missing on the way. The
 * Put functions declare an absent property with its kind and then set it, while items and children
 * get their class through LegacyTargetClass. What already exists under an ident is reused and not
 * declared again, so values can be put repeatedly.
 */
#include "legacy/LEG_ConvertHelpers.h"

#include "core/EStavixError.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StringList.h"

namespace stavix {

// An implemented class wins over a registered id. Id 0 means the name is unknown and raises 3208
// with that name, so a caller never gets a null class.
const TS_ClassInfo& LegacyTargetClass(StringView className) {
  if (const TS_ClassInfo* cls = FindImplementedClass(className)) return *cls;
  const uint16_t id = GetStavixClassGUID(className);
  if (id == 0) throw EStavixError::CreateResFmt(3208, {String(className)});
  return RequireStavixClass(id);
}

TS_Stavix* AddLegacyTargetItem(TS_Stavix& collection, StringView className) {
  // The collection's own item class when it is the one asked for (its
  // implementation is then known even where it was not added by name).
  if (const TS_ClassInfo* item = collection.CollectionClassType(); item && item->Name == className)
    return collection.AddClassToCollection(*item);
  return collection.AddClassToCollection(LegacyTargetClass(className));
}

// The class name counts only when the child is missing; an existing child is returned whatever its
// class, so callers needing a certain type must check it.
TS_Stavix* LegacyTargetChild(TS_Stavix& object, uint8_t ident, StringView className) {
  if (TS_Stavix* child = object.GetChild(ident)) return child;
  object.InitStavixClass(LegacyTargetClass(className), ident);
  return object.GetChild(ident);
}

namespace {

// An existing property keeps its kind, even when another one is asked for here.
void Declare(TS_Stavix& object, uint8_t ident, TS_PropertyClass kind) {
  if (!object.GetProperty(ident)) object.InitProperty(kind, ident);
}

}  // namespace

void PutString(TS_Stavix& object, uint8_t ident, const String& value) {
  Declare(object, ident, kTagString);
  object.SetPVString(ident, value);
}
void PutByte(TS_Stavix& object, uint8_t ident, uint8_t value) {
  Declare(object, ident, kTagByte);
  object.SetPVByte(ident, value);
}
// Booleans share the byte kind, stored as 1 or 0.
void PutBool(TS_Stavix& object, uint8_t ident, bool value) { PutByte(object, ident, value ? 1 : 0); }
void PutInt16(TS_Stavix& object, uint8_t ident, int16_t value) {
  Declare(object, ident, kTagInt16);
  object.SetPVInt16(ident, value);
}
void PutWord16(TS_Stavix& object, uint8_t ident, uint16_t value) {
  Declare(object, ident, kTagWord16);
  object.SetPVWord16(ident, value);
}
void PutInt32(TS_Stavix& object, uint8_t ident, int32_t value) {
  Declare(object, ident, kTagInt32);
  object.SetPVInt32(ident, value);
}
void PutWord32(TS_Stavix& object, uint8_t ident, uint32_t value) {
  Declare(object, ident, kTagWord32);
  object.SetPVWord32(ident, value);
}
void PutReal(TS_Stavix& object, uint8_t ident, double value) {
  Declare(object, ident, kTagReal);
  object.SetPVReal(ident, value);
}

// Hands the whole vector to the list in one call. A child of another class under the ident fails
// the cast and is left untouched.
void PutStringList(TS_Stavix& object, uint8_t ident, const std::vector<String>& lines) {
  auto* list = dynamic_cast<TSClass_StringList*>(LegacyTargetChild(object, ident, u"TSClass_StringList"));
  if (list) list->SetItems(lines);
}

}  // namespace stavix
