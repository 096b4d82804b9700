/*
 * Answers what can be done with several selected elements (grouping, ungrouping, joining) and
 * applies one anchor setting to them all. The tests walk SelectedObjects, a list of borrowed
 * pointers that must be filled beforehand and whose elements must still be alive. An element is
 * classified by a cast to the group class or, where the exact sort of group matters, by KindOf.
 * The two small node classes only give the property tree something to show.
 */
#include "layouts/TS_MultiSelectedObjects.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicElementar.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicEditHelpers.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MultiSelectedObjects, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MultiObjectsGrp, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MultiAnchorsGrp, TS_Stavix)

namespace {

using edit::KindOf;

// True for a multi-object frame too, since that class derives from the group; a test that must
// tell plain groups from frames needs KindOf.
bool IsGroupElement(const TSClass_GraphicElementar* e) { return dynamic_cast<const TSClass_GraphicGroup*>(e); }

}  // namespace

void TSClass_MultiSelectedObjects::InitProperties() {
  inherited::InitProperties();
  // The child numbers are a contract: the tree code fetches 2 and 3 by number.
  InitStavixClass<TSClass_GraphicObjects>(1);
  InitStavixClass<TSClass_MultiObjectsGrp>(2);
  InitStavixClass<TSClass_MultiAnchorsGrp>(3);
}

String TSClass_MultiSelectedObjects::GetUserClassName() const { return GetMessage(3115); }

void TSClass_MultiSelectedObjects::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  for (int ident : {2, 3})
    if (TS_Stavix* node = GetChild(uint8_t(ident))) TreeViewUI_AddChildClass(node);
}
String TSClass_MultiObjectsGrp::GetUserClassName() const { return GetMessage(3118); }
String TSClass_MultiAnchorsGrp::GetUserClassName() const { return GetMessage(8678); }

bool TSClass_MultiSelectedObjects::CanCreateGroup(int32_t& C) const {
  // Set before any test, so the caller gets the selection size even when the answer is false.
  C = int32_t(SelectedObjects.size());
  if (C <= 1) return false;
  for (const TSClass_GraphicElementar* e : SelectedObjects)
    if (IsGroupElement(e) || e->InGroup()) return false;
  return true;
}

bool TSClass_MultiSelectedObjects::CanDestroyGroup(int32_t& C) const {
  C = 0;
  for (const TSClass_GraphicElementar* e : SelectedObjects) {
    if (!IsGroupElement(e)) continue;
    ++C;
    // One group of another kind vetoes the whole selection, and C then holds the count only up to
    // that element. Elements that are not groups are passed over.
    if (KindOf(e) != SLOT_EGroup) return false;
  }
  return C > 0;
}

bool TSClass_MultiSelectedObjects::CanDisableGrpElements(int32_t& C) const {
  C = 0;
  for (const TSClass_GraphicElementar* e : SelectedObjects)
    if (!IsGroupElement(e) && e->InGroup()) ++C;
  return C > 0;
}

bool TSClass_MultiSelectedObjects::CanEnableGrpElements(int32_t& C) const {
  C = 0;
  for (const TSClass_GraphicElementar* e : SelectedObjects)
    if (IsGroupElement(e)) ++C;
  return C > 0;
}

bool TSClass_MultiSelectedObjects::CanJoinGroups(int32_t& C) const {
  C = 0;
  bool single = false, multi = false;
  for (const TSClass_GraphicElementar* e : SelectedObjects) {
    const uint16_t k = KindOf(e);
    if (k == SLOT_EGroup || k == SLOT_SObjectFrame || k == SLOT_MObjectFrame) ++C;
    single = single || k == SLOT_SObjectFrame;
    multi = multi || k == SLOT_MObjectFrame;
  }
  // A plain group and a multi-object frame give C = 2 and true; adding a single-object frame gives
  // C = 3 but false.
  if (single && multi) return false;
  return C > 1;
}

bool TSClass_MultiSelectedObjects::GetExtRSumme(TRect& ARect) const {
  ARect = TRect{};
  bool any = false;
  // The flag stays false for an empty selection, which is how the caller tells that from a real
  // extent.
  for (const TSClass_GraphicElementar* e : SelectedObjects) edit::Widen(ARect, e->ExtR, any);
  return any;
}

bool TSClass_MultiSelectedObjects::HasElementsInGroup() const {
  for (const TSClass_GraphicElementar* e : SelectedObjects)
    if (e->InGroup()) return true;
  return false;
}

void TSClass_MultiSelectedObjects::SetAnchorType(uint8_t Value, bool ADynamic) {
  for (TSClass_GraphicElementar* e : SelectedObjects) {
    TSClass_GraphicBasic* b = e->Basic();
    if (!b) continue;
    b->SetAnchors(AnchorTypeToAnchors(TGraphicAnchorType(Value)));
    b->SetAnchorDynamic(ADynamic);
  }
}

TSClass_Graphic* TSClass_MultiSelectedObjects::GetParentGraphic() const {
  // Calling front() on an empty vector is undefined, so this test must come first.
  if (SelectedObjects.empty()) return nullptr;
  return dynamic_cast<TSClass_Graphic*>(SelectedObjects.front()->GetParentGraphic());
}

void AddMultiSelectedObjectsClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_MultiSelectedObjects::StaticClassInfo());
    AddImplementedClass(TSClass_MultiObjectsGrp::StaticClassInfo());
    AddImplementedClass(TSClass_MultiAnchorsGrp::StaticClassInfo());
  });
}

}  // namespace stavix
