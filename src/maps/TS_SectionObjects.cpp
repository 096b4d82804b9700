/*
 * Holds a section's objects together with the scenes each one shows and the positions stored for
 * those scenes. Stored values are set up by property id in InitProperties, while map and paper
 * coordinates, distance and frame pointer are runtime fields reset on their own. An object belongs
 * to the drawn section when HasPosition() holds; code that reads its data also needs
 * CanUsedForConstruction(), which asks for a frame with a loaded object. The searches walk the
 * list from one end and return the first match or null. Scene ids and scene positions are cleared
 * and deleted together, so no position outlives its scene.
 */
#include "maps/TS_SectionObjects.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_IDList.h"
#include "core/TS_Property.h"
#include "layouts/TS_SObjectFrame.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SectionObjectScenePosition, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SectionObjectScenePositions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SectionObject, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SectionObjects, TS_Stavix)

void AddSectionObjectClasses() {
  // Repeated or concurrent calls register the classes once, and a caller that arrives during
  // registration waits until it is done.
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TS_ClassInfo* cls :
         {&TSClass_IDList::StaticClassInfo(), &TSClass_SectionObjectScenePosition::StaticClassInfo(),
          &TSClass_SectionObjectScenePositions::StaticClassInfo(), &TSClass_SectionObject::StaticClassInfo(),
          &TSClass_SectionObjects::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

namespace {

// An index out of range, an empty place and an item of another class all give null, so the loops
// below just skip null instead of checking bounds.
template <class T>
T* ListItem(const TS_Stavix& list, int index) {
  if (index < 0 || index >= list.Count()) return nullptr;
  TS_Stavix* item = list.ObjectAt(index);
  return item ? item->As<T>() : nullptr;
}

}  // namespace

// ----------------------------------------------------------------------------- scene positions

void TSClass_SectionObjectScenePosition::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord32>(1);
  InitProperty<TS_PropertyInt32>(2);
  InitProperty<TS_PropertyInt32>(3);
}

void TSClass_SectionObjectScenePositions::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SectionObjectScenePosition>();
}

void TSClass_SectionObjectScenePositions::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SectionObjectScenePosition::StaticClassInfo();
}

TSClass_SectionObjectScenePosition* TSClass_SectionObjectScenePositions::Position(int index) const {
  return ListItem<TSClass_SectionObjectScenePosition>(*this, index);
}

TSClass_SectionObjectScenePosition* TSClass_SectionObjectScenePositions::FindPosition(uint32_t sceneId) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SectionObjectScenePosition* p = Position(i); p && p->SceneID() == sceneId) return p;
  return nullptr;
}

// Finds the scene's entry or adds one. Adding through here keeps a single entry per scene, which
// is what lets DeletePosition stop after the first match.
TSClass_SectionObjectScenePosition* TSClass_SectionObjectScenePositions::PositionNeed(uint32_t sceneId) {
  if (TSClass_SectionObjectScenePosition* p = FindPosition(sceneId)) return p;
  auto* p = static_cast<TSClass_SectionObjectScenePosition*>(
      AddClassToCollection(TSClass_SectionObjectScenePosition::StaticClassInfo()));
  p->SetSceneID(sceneId);
  return p;
}

// A scene without an entry gives 0, 0, which the caller cannot tell apart from a stored position
// of 0, 0.
void TSClass_SectionObjectScenePositions::GetPosition(uint32_t sceneId, int32_t& x, int32_t& y) const {
  x = y = 0;
  if (const TSClass_SectionObjectScenePosition* p = FindPosition(sceneId)) {
    x = p->X();
    y = p->Y();
  }
}

void TSClass_SectionObjectScenePositions::DeletePosition(uint32_t sceneId) {
  if (TSClass_SectionObjectScenePosition* p = FindPosition(sceneId)) FreeCollectionItem(p);
}

// ----------------------------------------------------------------------------- object

void TSClass_SectionObject::InitProperties() {
  inherited::InitProperties();
  for (uint8_t id = 7; id <= 12; ++id) InitProperty<TS_PropertyReal>(id);
  if (InitProperty<TS_PropertyInt16>(13)) SetLineSection(-1);
  InitProperty<TS_PropertyByte>(14);
  InitStavixClass<TSClass_IDList>(15);
  InitProperty<TS_PropertyInt16>(16);
  InitStavixClass<TSClass_SectionObjectScenePositions>(17);
  InitProperty<TS_PropertyWord32>(18);
}

void TSClass_SectionObject::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  MapPapX = MapPapY = MapVIX = MapVIY = 0;
  Abstand = -1.0;
  AnyUse = false;
  NNHoehe = 0;
  BegT = 0;
  PapX = PapY = 0;
  MaxYWide = 0;
  PapYWide = 0;
  DrawEgo = false;
  ObjectHorPosition = sohp_left;
  ObjectFrame = nullptr;
}

void TSClass_SectionObject::FreeRuntimeFields() {
  // The frame belongs to the graphic.
  ObjectFrame = nullptr;
  inherited::FreeRuntimeFields();
}

// Sorting goes by Abstand, so it has to be worked out beforehand. An object still at its start
// value of -1.0 sorts ahead of those at 0 or more in ascending order.
Variant TSClass_SectionObject::GetSortValue() const { return Variant::FromDouble(Abstand); }

TSClass_IDList* TSClass_SectionObject::SceneIDs() const { return GetChild<TSClass_IDList>(15); }

TSClass_SectionObjectScenePositions* TSClass_SectionObject::ScenePositions() const {
  return GetChild<TSClass_SectionObjectScenePositions>(17);
}

// Stricter than HasPosition(): the frame must exist and hold an object. The tests run from left to
// right, so a null frame is not followed, and callers may use ObjectFrame directly after a true
// result.
bool TSClass_SectionObject::CanUsedForConstruction() const {
  return HasPosition() && ObjectFrame && ObjectFrame->GetFirstFrameObject() != nullptr;
}

// ----------------------------------------------------------------------------- object list

void TSClass_SectionObjects::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SectionObject>();
}

void TSClass_SectionObjects::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SectionObject::StaticClassInfo();
}

void TSClass_SectionObjects::SetDefaults() {
  inherited::SetDefaults();
  // A snapshot of the number of positioned objects at this moment; later changes to the list do
  // not alter it here.
  LoadedUsedObjectCount = SchnittBrgC();
}

String TSClass_SectionObjects::GetUserClassName() const { return GetMessage(1408); }

TSClass_SectionObject* TSClass_SectionObjects::Object(int index) const {
  return ListItem<TSClass_SectionObject>(*this, index);
}

TSClass_SectionObject* TSClass_SectionObjects::AddObject() {
  return static_cast<TSClass_SectionObject*>(AddClassToCollection(TSClass_SectionObject::StaticClassInfo()));
}

// Takes in objects without a position as well. With no object the result is false and the limits
// stay at plus and minus 1e27, so callers have to test the result first.
bool TSClass_SectionObjects::CalcMinMax(double& minX, double& minY, double& maxY, double& maxX) const {
  minX = minY = 1e27;
  maxX = maxY = -1e27;
  bool any = false;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SectionObject* o = Object(i);
    if (!o) continue;
    any = true;
    const double x = o->XCalcCoord(), y = o->YCalcCoord();
    if (x < minX) minX = x;
    if (x > maxX) maxX = x;
    if (y < minY) minY = y;
    if (y > maxY) maxY = y;
  }
  if (!any) return false;
  // One object, or several with the same x, would give a width of zero. Widening by 50 on both
  // sides turns 200 to 200 into 150 to 250, so the extent can be divided by.
  if (minX == maxX) {
    minX -= 50;
    maxX += 50;
  }
  if (minY == maxY) {
    minY -= 50;
    maxY += 50;
  }
  return true;
}

// The left and top edges count as inside, the right and bottom ones do not: with x = 100 and a
// half width of 5, 95 matches and 105 does not. A half width of 0 matches nothing.
TSClass_SectionObject* TSClass_SectionObjects::FirstInRect(int32_t x, int32_t y, int32_t halfWidth) const {
  // 64-bit so that the rectangle of a point near the integer limits stays exact.
  const int64_t left = int64_t(x) - halfWidth, right = int64_t(x) + halfWidth;
  const int64_t top = int64_t(y) - halfWidth, bottom = int64_t(y) + halfWidth;
  for (int i = 0; i < Count(); ++i) {
    TSClass_SectionObject* o = Object(i);
    if (o && o->MapPapX >= left && o->MapPapX < right && o->MapPapY >= top && o->MapPapY < bottom) return o;
  }
  return nullptr;
}

// Project and location have to match together, since the same location number may occur in two
// projects.
TSClass_SectionObject* TSClass_SectionObjects::ReturnBrg(const String& projectId, int16_t locationId) const {
  for (int i = 0; i < Count(); ++i) {
    TSClass_SectionObject* o = Object(i);
    if (o && o->LocationID() == locationId && o->ProjectID() == projectId) return o;
  }
  return nullptr;
}

// Compares with a tolerance because calculated coordinates are seldom exactly equal. An object at
// 10.0 is found for 10.005 but not for 10.01, and x and y must both be close.
TSClass_SectionObject* TSClass_SectionObjects::FirstOnPnt(double x, double y) const {
  constexpr double kTolerance = 0.009;
  for (int i = 0; i < Count(); ++i) {
    TSClass_SectionObject* o = Object(i);
    if (!o) continue;
    const double ox = o->XCalcCoord(), oy = o->YCalcCoord();
    if (ox - kTolerance < x && x < ox + kTolerance && oy - kTolerance < y && y < oy + kTolerance) return o;
  }
  return nullptr;
}

// SceneTakesPart uses this count to give a lone object the right-hand scene too.
int32_t TSClass_SectionObjects::SchnittBrgC() const {
  int32_t n = 0;
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_SectionObject* o = Object(i); o && o->HasPosition()) ++n;
  return n;
}

void TSClass_SectionObjects::ResetSceneIDs() {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SectionObject* o = Object(i)) {
      o->SceneIDs()->Clear();
      o->ScenePositions()->Clear();
    }
}

// Ids already present are not added again, so calling this twice for a scene changes nothing.
void TSClass_SectionObjects::AddSceneID(uint32_t id) {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SectionObject* o = Object(i)) o->SceneIDs()->AddNotExistingID(id);
}

void TSClass_SectionObjects::DeleteSceneID(uint32_t id) {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SectionObject* o = Object(i)) {
      // One call of DeleteID may leave a further entry with the same id, so it is repeated until
      // it reports nothing more to delete.
      while (o->SceneIDs()->DeleteID(id)) {
      }
      o->ScenePositions()->DeletePosition(id);
    }
}

bool TSClass_SectionObjects::HasObjectsWithTableClassData() const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SectionObject* o = Object(i);
    if (!o || !o->CanUsedForConstruction()) continue;
    const TSClass_StavixObject* dbObject = o->ObjectFrame->GetFirstFrameObject();
    // An object without type definitions is passed over and does not end the search.
    const TSClass_ObjectTypeDefinitions* defs = dbObject ? dbObject->ObjectTypeDefinitions() : nullptr;
    if (defs && defs->HasTableStructureWithTableClassData()) return true;
  }
  return false;
}

// A projected object whose frame holds no loaded object does not count.
bool TSClass_SectionObjects::HasProjectedObjects() const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_SectionObject* o = Object(i);
        o && o->CanUsedForConstruction() && o->PositionType() == spt_projection)
      return true;
  return false;
}

// Layer 0 means that an object has no layer, so a search for 0 would return the first positioned
// object without one.
TSClass_SectionObject* TSClass_SectionObjects::FindSectionObjectByLayer(int16_t layer) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SectionObject* o = Object(i); o && o->HasPosition() && o->GraphicLayerID() == layer) return o;
  return nullptr;
}

// The index need not be a valid place: in a list of 5, index 9 starts the search at 4, and index 0
// or less gives null.
TSClass_SectionObject* TSClass_SectionObjects::FindPreviousObjectInSection(int index) const {
  for (int i = std::min(index, Count()) - 1; i >= 0; --i)
    if (TSClass_SectionObject* o = Object(i); o && o->HasPosition()) return o;
  return nullptr;
}

// A negative index starts at the first entry, so -1 finds the first positioned object.
TSClass_SectionObject* TSClass_SectionObjects::FindNextObjectInSection(int index) const {
  for (int i = std::max(index + 1, 0); i < Count(); ++i)
    if (TSClass_SectionObject* o = Object(i); o && o->HasPosition()) return o;
  return nullptr;
}

// Takes PapX from the first and last positioned objects in list order, not the smallest and
// largest value, so the list has to be in section order. One such object gives start and end the
// same value; none gives 0 and 0.
void TSClass_SectionObjects::GetObjectsStartEnd(int32_t& start, int32_t& end) const {
  start = end = 0;
  bool first = true;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SectionObject* o = Object(i);
    if (!o || !o->HasPosition()) continue;
    if (first) start = o->PapX;
    first = false;
    end = o->PapX;
  }
}

}  // namespace stavix
