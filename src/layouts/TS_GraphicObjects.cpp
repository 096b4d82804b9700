/*
 * Keeps an ordered list of graphic elements and answers questions about it: which elements match a
 * kind, name or layer, which one lies under the pointer, and which are shown in the object tree.
 * The list may also hold entries that are not elements, so the loops go through Element() and skip
 * its nulls, while GroupMembers() opens the one level of nesting that groups add. Drawing and bulk
 * changes pass each call on to the elements. The map functions share one walk over the members of
 * object frames, ForEachFrameMember(), and differ only in the actions they hand to it.
 */
#include "layouts/TS_GraphicObjects.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>

#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_GraphicEditHelpers.h"
#include "layouts/TS_GraphicGroup.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_GraphicObjects, TS_Stavix)

namespace {

constexpr uint16_t kGraphicGroupClassId = 117;

// An empty name matches only another empty name, so collecting by an empty name finds the unnamed
// elements.
bool SameElementName(StringView a, StringView b) {
  if (a.empty() || b.empty()) return a.empty() && b.empty();
  return SameText(a, b);
}

using edit::KindOf;

// An element without a Basic() part counts as unnamed.
String NameOf(const TSClass_GraphicElementar* e) {
  const TSClass_GraphicBasic* b = e->Basic();
  return b ? b->ElementName() : String();
}

// Reads the list piece by piece between commas. Spaces are dropped wherever they stand, and an
// empty piece is skipped, so an empty list matches no layer. With "1, 12" and layer 12 the pieces
// become "1" and "12", and the second one matches.
bool LayerInList(uint8_t layer, StringView list) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(u',', start);
    if (end == StringView::npos) end = list.size();
    std::string number;
    for (char16_t c : list.substr(start, end - start))
      if (c != u' ') number.push_back(c < 128 ? char(c) : '?');
    if (!number.empty()) {
      char* stop = nullptr;
      long v = std::strtol(number.c_str(), &stop, 10);
      // The whole piece must be a number: "3a" or "3-5" stops strtol early and matches nothing.
      if (stop && *stop == 0 && v == layer) return true;
    }
    // For the last piece end is list.size(), so start moves past it and the loop ends.
    start = end + 1;
  }
  return false;
}

}  // namespace

// ----------------------------------------------------------------------------- enumerators

bool TAllElementsEnumerator::MoveNext() {
  if (!FGraphicObjects) return false;
  if (FGroupIndex >= -1) {
    ++FGroupIndex;
    const TSClass_GraphicObjects* members =
        TSClass_GraphicObjects::GroupMembers(FGraphicObjects->Element(FElementIndex));
    while (members && FGroupIndex < members->Count()) {
      if (members->Element(FGroupIndex)) return true;
      ++FGroupIndex;
    }
    FGroupIndex = -2;
  }
  while (++FElementIndex < FGraphicObjects->Count()) {
    TSClass_GraphicElementar* e = FGraphicObjects->Element(FElementIndex);
    if (!e) continue;
    // The group itself is yielded first; -1 makes the next call start at its member 0.
    if (TSClass_GraphicObjects::IsGroup(e)) FGroupIndex = -1;
    return true;
  }
  return false;
}

// Valid only after MoveNext() returned true, since neither the element nor the member list is
// checked here.
TSClass_GraphicElementar* TAllElementsEnumerator::Current() const {
  TSClass_GraphicElementar* e = FGraphicObjects->Element(FElementIndex);
  if (FGroupIndex < 0) return e;
  return TSClass_GraphicObjects::GroupMembers(e)->Element(FGroupIndex);
}

bool TGroupElementsEnumerator::MoveNext() {
  if (!FGraphicObjects) return false;
  while (++FElementIndex < FGraphicObjects->Count())
    if (TSClass_GraphicObjects::IsGroup(FGraphicObjects->Element(FElementIndex))) return true;
  return false;
}

TSClass_GraphicElementar* TGroupElementsEnumerator::Current() const {
  return FGraphicObjects->Element(FElementIndex);
}

// ----------------------------------------------------------------------------- collection

void TSClass_GraphicObjects::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TS_Stavix>();
}

void TSClass_GraphicObjects::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  InDrawToDevice = false;
}

// Climbs the chain of parents, so the name depends on where the collection sits: message 3094 at
// any depth inside a group, 3096 elsewhere. The class lookup may yield null; the interface test
// then decides alone.
String TSClass_GraphicObjects::GetUserClassName() const {
  const TS_ClassInfo* group = GetStavixClass(kGraphicGroupClassId);
  for (const TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if ((group && p->InheritsFrom(*group)) || dynamic_cast<const IGraphicElementGroup*>(p)) return GetMessage(3094);
  return GetMessage(3096);
}

void TSClass_GraphicObjects::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TS_Stavix::StaticClassInfo();
}

// An index out of range and an entry of another class both give nullptr. Count() can therefore
// exceed the number of elements, and callers must test each result.
TSClass_GraphicElementar* TSClass_GraphicObjects::Element(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_GraphicElementar>() : nullptr;
}

// A group (the group element, the object frames derived from it) is the
// group of its members and holds them in a child collection.
TSClass_GraphicObjects* TSClass_GraphicObjects::GroupMembers(const TSClass_GraphicElementar* element) {
  if (!element || !dynamic_cast<const IGraphicElementGroup*>(element)) return nullptr;
  for (TS_Object* item : element->Items())
    if (item->Tag() == kTagObject)
      if (auto* members = static_cast<TS_Stavix*>(item)->As<TSClass_GraphicObjects>()) return members;
  return nullptr;
}

// The kind alone is not enough: the group test comes first, so a true result also guarantees that
// GroupMembers() is not null.
bool TSClass_GraphicObjects::IsObjectFrame(const TSClass_GraphicElementar* element) {
  if (!IsGroup(element)) return false;
  const uint16_t kind = KindOf(element);
  return kind == SLOT_SObjectFrame || kind == SLOT_MObjectFrame;
}

// The three special layers are tested first and hide the element even if its layer is visible or,
// for a group, a member's layer is.
bool TSClass_GraphicObjects::ElementShown(const TSClass_GraphicElementar* e) const {
  if (e->ElementInSectionObjectLayer() || e->ElementInSitePlanLayer() || e->ElementInEmbeddedLayoutLayer())
    return false;
  if (e->ElementInVisibleLayer()) return true;
  // A group is shown while a member lies in a visible layer.
  if (const TSClass_GraphicObjects* members = GroupMembers(e))
    for (int i = 0; i < members->Count(); ++i)
      if (const TSClass_GraphicElementar* m = members->Element(i); m && m->ElementInVisibleLayer()) return true;
  return false;
}

// A null item or one that is not an element is refused with the same message as a hidden element.
bool TSClass_GraphicObjects::BeforeUserDeleteCollectionItem(TS_Stavix* item) {
  const TSClass_GraphicElementar* e = item ? item->As<TSClass_GraphicElementar>() : nullptr;
  if (e && ElementShown(e)) return true;
  MessageDlgRes(2059, 1086, TMsgDlgType::mtInformation);
  return false;
}

void TSClass_GraphicObjects::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  // In a comparison every element is listed; otherwise only the shown ones.
  const bool all = Compare_HasCompareInfo();
  for (int i = 0; i < Count(); ++i) {
    TSClass_GraphicElementar* e = Element(i);
    if (!e || !(all || ElementShown(e))) continue;
    TSClass_GraphicObjects* members = GroupMembers(e);
    if (!members) {
      TreeViewUI_AddChildClass(e);
      continue;
    }
    // The group gets its own node first, then its members are added through the group, not through
    // this collection.
    e->TreeViewUI_AddClass(TreeViewUI_Handler(), TreeViewUI_TreeNode(), nullptr);
    for (int k = 0; k < members->Count(); ++k)
      if (TSClass_GraphicElementar* m = members->Element(k); m && (all || ElementShown(m)))
        e->TreeViewUI_AddChildClass(m);
  }
}

// ----------------------------------------------------------------------------- lookups

int32_t TSClass_GraphicObjects::CountByType(uint16_t WhatType) const {
  int32_t n = 0;
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_GraphicElementar* e = Element(i); e && KindOf(e) == WhatType) ++n;
  return n;
}

TSClass_GraphicElementar* TSClass_GraphicObjects::FindByName(uint16_t WhatType, StringView AName) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_GraphicElementar* e = Element(i); e && KindOf(e) == WhatType && SameText(NameOf(e), AName)) return e;
  return nullptr;
}

TSClass_GraphicElementar* TSClass_GraphicObjects::FindByNameAndLayer(uint16_t WhatType, StringView AName,
                                                                     uint8_t ALayer) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_GraphicElementar* e = Element(i);
        e && KindOf(e) == WhatType && e->Layer() == ALayer && SameText(NameOf(e), AName))
      return e;
  return nullptr;
}

void TSClass_GraphicObjects::CollectObjects(TS_Stavix& Destination, uint16_t ObjectType, uint8_t ObjectLayer) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_GraphicElementar* e = Element(i); e && KindOf(e) == ObjectType && e->Layer() == ObjectLayer)
      Destination.Insert(e);
}

void TSClass_GraphicObjects::CollectObjects(TS_Stavix& Destination, const TSL_OTypes& ObjectTypes) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_GraphicElementar* e = Element(i); e && ObjectTypes.count(KindOf(e))) Destination.Insert(e);
}

void TSClass_GraphicObjects::CollectObjects(TS_Stavix& Destination, StringView ObjectName) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_GraphicElementar* e = Element(i); e && SameElementName(NameOf(e), ObjectName)) Destination.Insert(e);
}

void TSClass_GraphicObjects::CollectObjects(TS_Stavix& Destination, StringView ObjectName,
                                            StringView LayerIDList) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_GraphicElementar* e = Element(i);
        e && SameElementName(NameOf(e), ObjectName) && LayerInList(e->Layer(), LayerIDList))
      Destination.Insert(e);
}

// The members need no null check, because GroupElements() yields only elements whose
// GroupMembers() is not null.
void TSClass_GraphicObjects::CollectGroupObjects(TS_Stavix& Destination, uint16_t ObjectType) const {
  for (TSClass_GraphicElementar* group : GroupElements()) {
    const TSClass_GraphicObjects* members = GroupMembers(group);
    for (int i = 0; i < members->Count(); ++i)
      if (TSClass_GraphicElementar* m = members->Element(i); m && KindOf(m) == ObjectType) Destination.Insert(m);
  }
}

// ----------------------------------------------------------------------------- pointer hits

TSClass_GraphicElementar* TSClass_GraphicObjects::GetSelectableGroupByMouse(bool CtrlPress, TPoint MousePos,
                                                                            int32_t ASelWide) const {
  auto inside = [&MousePos](int32_t l, int32_t t, int32_t r, int32_t b) {
    return MousePos.X >= l && MousePos.X < r && MousePos.Y >= t && MousePos.Y < b;
  };
  for (int i = Count() - 1; i >= 0; --i) {
    TSClass_GraphicElementar* e = Element(i);
    if (!e || !IsGroup(e) || !e->ElementInWorkLayer()) continue;
    const TRect& r = e->ExtR;
    if (CtrlPress) {
      if (inside(r.Left, r.Top, r.Right, r.Bottom)) return e;
    } else if (inside(r.Left - ASelWide, r.Top - ASelWide, r.Right + ASelWide, r.Bottom + ASelWide) &&
               !inside(r.Left + ASelWide, r.Top + ASelWide, r.Right - ASelWide, r.Bottom - ASelWide)) {
      return e;
    }
  }
  return nullptr;
}

// Without OnlySubElements a group is never returned itself: its members are tested, last first,
// and a miss moves on to the next element. With it, only entries whose parent is not this
// collection are tested, and groups among them are tested as a whole.
TSClass_GraphicElementar* TSClass_GraphicObjects::GetSelectableElementByMouse(TPoint MousePos, int32_t ASelWide,
                                                                              bool OnlySubElements) const {
  for (int i = Count() - 1; i >= 0; --i) {
    TSClass_GraphicElementar* e = Element(i);
    if (!e) continue;
    if (OnlySubElements && e->ParentStavix == this) continue;
    if (const TSClass_GraphicObjects* members = OnlySubElements ? nullptr : GroupMembers(e)) {
      for (int k = members->Count() - 1; k >= 0; --k)
        if (TSClass_GraphicElementar* m = members->Element(k); m && m->IsSelectableOnPoint(MousePos, ASelWide))
          return m;
      continue;
    }
    if (e->IsSelectableOnPoint(MousePos, ASelWide)) return e;
  }
  return nullptr;
}

// ----------------------------------------------------------------------------- drawing

void TSClass_GraphicObjects::DrawAll(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                                     const TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) {
  if (InDrawToDevice) return;
  InDrawToDevice = true;
  // The destructor clears the flag on every way out, including an exception from an element's
  // CheckDraw; a flag left set would make each later DrawAll return at once.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{InDrawToDevice};
  TSL_DrawOptions opt = DrawOpt;
  for (int i = 0; i < Count(); ++i)
    if (TSClass_GraphicElementar* e = Element(i)) e->CheckDraw(DrawDC, ParentClass, World, opt, Render);
}

// Neither reads nor sets InDrawToDevice, so it also draws while DrawAll is running on the same
// collection.
void TSClass_GraphicObjects::DrawAdHocElements(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                               const TWO_System& World, const TSL_DrawOptions& DrawOpt,
                                               const TSL_RenderSettings& Render) {
  TSL_DrawOptions opt = DrawOpt;
  opt.DrawOnlySelected = false;
  for (int i = 0; i < Count(); ++i)
    if (TSClass_GraphicElementar* e = Element(i)) e->CheckDraw(DrawDC, ParentClass, World, opt, Render);
}

void TSClass_GraphicObjects::ClearScreenBuffers() {
  for (int i = 0; i < Count(); ++i) {
    TSClass_GraphicElementar* e = Element(i);
    if (!e) continue;
    // For a group only the members' buffers are cleared; ClearScreenBuffer is not called on the
    // group itself.
    if (TSClass_GraphicObjects* members = GroupMembers(e)) {
      for (int k = 0; k < members->Count(); ++k)
        if (TSClass_GraphicElementar* m = members->Element(k)) m->ClearScreenBuffer();
    } else {
      e->ClearScreenBuffer();
    }
  }
}

// Reaches only texts that are members of object frames, not top-level texts. The action returns
// false because nobody uses the combined result.
void TSClass_GraphicObjects::RecalcSelectorContentTextElements() {
  ForEachFrameMember(SLOT_ESCText, [](TSClass_GraphicElementar& text) {
    if (text.HasSelectorContent) text.CreateElementPicturesCalcDrawDC();
    return false;
  });
}

// ----------------------------------------------------------------------------- bulk changes

void TSClass_GraphicObjects::ChangeLayer(uint8_t NewLayer) {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_GraphicElementar* e = Element(i)) e->ChangeLayer(NewLayer, false);
}

void TSClass_GraphicObjects::DeleteGraphicSubElements() {
  // Runs downwards so that removing entry i does not shift the entries still to be visited.
  // ObjectAt is used instead of Element so that entries that are not elements are covered too.
  for (int i = Count() - 1; i >= 0; --i)
    if (TS_Stavix* o = ObjectAt(i); o && o->ParentStavix != this) AtFree(i);
}

namespace {

// Null until a reader is registered; atomic, so registering and reading may happen on different
// threads.
std::atomic<TDataSequenceElevationReader> gDataSequenceElevationReader{nullptr};

}  // namespace

void SetDataSequenceElevationReader(TDataSequenceElevationReader Reader) { gDataSequenceElevationReader = Reader; }

void TSClass_GraphicObjects::FindDataSequenceElevationOptions(TSClass_MObjectFrameElevation& Destination) const {
  // Loaded once, so the null test and all calls in the loop use the same reader even if another is
  // registered meanwhile.
  const TDataSequenceElevationReader reader = gDataSequenceElevationReader.load();
  if (!reader) return;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_GraphicElementar* element = Element(i);
    // Declared inside the loop so that each element starts from the defaults and keeps nothing a
    // previous reader call wrote.
    TDataSequenceElevationOptions options;
    if (!element || !reader(*element, options) || !options.AlignElevation) continue;
    Destination.SetAlignElevation(true);
    Destination.SetUserStartElevation(options.UserStartElevation);
    Destination.SetStartElevation(options.StartElevation);
    return;
  }
}

// Works on the decimal text and cuts off instead of rounding. A distance of 1234.5 with 10
// divisions gives "123.45", which becomes "100.00", and the result is 1000; 199 per division also
// becomes 100, and 0.047 becomes 0.04.
double TSClass_GraphicObjects::EGIS_NormalizeDistance(double ADistance, int32_t ADividerCount) {
  // No division, no distance: a count of 0 answers 0 instead of dividing by zero.
  if (ADividerCount == 0) return 0;
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", ADistance / ADividerCount);
  bool firstSeen = false;
  for (char* p = text; *p; ++p) {
    const bool digit = *p >= '0' && *p <= '9';
    if (!digit && *p != '.') {
      // After the first nonzero digit, a character that is neither digit nor point starts an
      // exponent. Its digits must survive: "1.5e+20" becomes "1.0e+20".
      if (firstSeen) break;
      continue;  // a leading sign
    }
    if (!digit) continue;
    if (firstSeen) {
      *p = '0';
    } else if (*p != '0') {
      firstSeen = true;
    }
  }
  return std::strtod(text, nullptr) * ADividerCount;
}

void AddGraphicObjectsClasses() {
  // Repeated or simultaneous calls register the class a single time.
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_GraphicObjects::StaticClassInfo()); });
}

// ----------------------------------------------------------------------------- maps of the frames

bool TSClass_GraphicObjects::ForEachFrameMember(
    uint16_t Kind, const std::function<bool(TSClass_GraphicElementar& Member)>& Action,
    const std::function<void(TSClass_GraphicElementar& Frame, bool AnyTrue)>& FrameDone) {
  bool result = false;
  for (int i = 0; i < Count(); ++i) {
    TSClass_GraphicElementar* frame = Element(i);
    if (!IsObjectFrame(frame)) continue;
    TSClass_GraphicObjects* members = GroupMembers(frame);
    for (int k = 0; k < members->Count(); ++k)
      if (TSClass_GraphicElementar* m = members->Element(k); m && KindOf(m) == Kind) result = Action(*m) || result;
    if (FrameDone) FrameDone(*frame, result);
  }
  return result;
}

bool TSClass_GraphicObjects::EGIS_RefreshMapADC(TS_Stavix& Map, int32_t MapADCID, bool UseMapInstance) {
  return ForEachFrameMember(SLOT_EVarPict, [&](TSClass_GraphicElementar& picture) {
    return picture.EGIS_RefreshMap(Map, MapADCID, UseMapInstance);
  });
}

// Relies on FrameDone running after all pictures of a frame were tried. If only the second of
// three frames takes the map, the second and third reload their data and the first does not.
bool TSClass_GraphicObjects::EGIS_AssignMapADC(TS_Stavix* SOMClass, const TADCObject& MapADC,
                                               TADC_TreeEntryType MapLinkType) {
  return ForEachFrameMember(
      SLOT_EVarPict, [&](TSClass_GraphicElementar& picture) { return picture.EGIS_AssignMap(MapADC, MapLinkType); },
      [&](TSClass_GraphicElementar& frame, bool taken) {
        // Once a map was taken, this frame and every later one reload their data.
        if (!taken) return;
        // A frame that is not a TSClass_GraphicGroup is passed over. For the others, all link
        // types are allowed before the data is taken from SOMClass.
        if (auto* group = dynamic_cast<TSClass_GraphicGroup*>(&frame)) {
          group->DATA_AllowAllLinkTypes();
          group->DATA_DataFromSOM(SOMClass, 0);
        }
      });
}

}  // namespace stavix
