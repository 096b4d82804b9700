// Selection and element order of the graphic document: the selection
// recount and its status texts for an attached editor, the drawing order and
// layer of the selected elements, and the alignment to ground level.
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "core/Format.h"
#include "core/StavixMessages.h"
#include "graphics/GraphicRound.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_Layers.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicEditHelpers.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_MultiSelectedObjects.h"
#include "layouts/TS_SObjectFrame.h"

namespace stavix {

using edit::KindOf;
using edit::Selected;

namespace {


// The index of the last (first) unselected element of a list; -1 when none.
int LastUnselected(const TSClass_Graphic& g, const TS_Stavix& list) {
  for (int i = list.Count() - 1; i >= 0; --i)
    if (!Selected(g, dynamic_cast<TSClass_GraphicElementar*>(list.ObjectAt(i)))) return i;
  return -1;
}
int FirstUnselected(const TSClass_Graphic& g, const TS_Stavix& list) {
  for (int i = 0; i < list.Count(); ++i)
    if (!Selected(g, dynamic_cast<TSClass_GraphicElementar*>(list.ObjectAt(i)))) return i;
  return -1;
}

TSClass_GraphicElementar* ElementAt(const TS_Stavix& list, int i) {
  return dynamic_cast<TSClass_GraphicElementar*>(list.ObjectAt(i));
}

// Brings the selected elements below the topmost unselected one above it.
bool ForwardOnList(const TSClass_Graphic& g, TS_Stavix& list) {
  // n starts as the index of the topmost unselected element. At -1 all are selected and at 0
  // nothing lies below it, so there is nothing to move.
  int n = LastUnselected(g, list);
  if (n <= 0) return false;
  bool moved = false;
  int i = 0;
  while (i < list.Count() - 1 && n > 0) {
    if (Selected(g, ElementAt(list, i))) {
      // Taking an element from below shifts the rest down by one. So n drops, and i stays because
      // the next element now stands in its place. With only A selected, [A, B, C] becomes [B, C,
      // A].
      list.MoveItem(i, list.Count() - 1);
      --n;
      moved = true;
    } else {
      ++i;
    }
  }
  // The sort IDs are renumbered only after a real move, since the list order is otherwise
  // unchanged.
  if (moved) list.SetSortIDsByOrder();
  return moved;
}

// Sends the selected elements above the lowest unselected one below it.
bool BackwardOnList(const TSClass_Graphic& g, TS_Stavix& list) {
  const int last = list.Count() - 1;
  // Mirror of ForwardOnList: i is the index of the lowest unselected element. At -1 all are
  // selected, and at the last position nothing lies above it.
  int i = FirstUnselected(g, list);
  if (i < 0 || i >= last) return false;
  bool moved = false;
  int j = last;
  while (j > 0 && i < last) {
    if (Selected(g, ElementAt(list, j))) {
      // Inserting at the front pushes the others up by one, so i grows and j is looked at again.
      // With only C selected, [A, B, C] becomes [C, A, B].
      list.MoveItem(j, 0);
      ++i;
      moved = true;
    } else {
      --j;
    }
  }
  if (moved) list.SetSortIDsByOrder();
  return moved;
}

// A SelectedLayer of -1 hands the decision to the layer list and LayerOption; with another number
// LayerOption is ignored. An element without basic data does not match, and neither does one
// tested by option when there is no layer list.
bool LayerMatches(const TSClass_Graphic& g, const TSClass_GraphicElementar* e, uint8_t LayerOption,
                  int32_t SelectedLayer) {
  const TSClass_GraphicBasic* b = e ? e->Basic() : nullptr;
  if (!b) return false;
  if (SelectedLayer == -1) {
    const TSClass_Layers* layers = g.GraphicLayerList();
    return layers && layers->IsSpecialLayer(b->Layer(), LayerOption);
  }
  return int32_t(b->Layer()) == SelectedLayer;
}

// Moves the matching elements of the list to its end (Forward) or front,
// keeping the order among the moved and among the others.
bool ArrangeMatches(const TSClass_Graphic& g, TS_Stavix& Objects, uint8_t LayerOption, int32_t SelectedLayer,
                    TRect& AInvRect, bool Forward) {
  if (Objects.Count() <= 1) return false;
  std::vector<TS_Object*> matched, others;
  // A rectangle that already has an extent counts as started, so calls for several lists can add
  // up in one AInvRect.
  bool anyRect = AInvRect.Right > AInvRect.Left || AInvRect.Bottom > AInvRect.Top;
  for (TS_Object* item : Objects.Items()) {
    auto* e = dynamic_cast<TSClass_GraphicElementar*>(item);
    if (e && LayerMatches(g, e, LayerOption, SelectedLayer)) {
      matched.push_back(item);
      edit::Widen(AInvRect, e->ExtR, anyRect);
    } else {
      others.push_back(item);
    }
  }
  if (matched.empty()) return false;
  // Two passes over the split lists keep the inner order. With m1 and m2 matching, [a, m1, b, m2]
  // becomes [a, b, m1, m2] forward and [m1, m2, a, b] backward.
  std::vector<TS_Object*> order = Forward ? others : matched;
  const std::vector<TS_Object*>& tail = Forward ? matched : others;
  order.insert(order.end(), tail.begin(), tail.end());
  // The same pointers are inserted again right after, so this relies on DeleteAll dropping the
  // entries without destroying the elements.
  Objects.DeleteAll();
  for (TS_Object* item : order) Objects.Insert(item);
  Objects.SetSortIDsByOrder();
  return true;
}

String LayerNameOf(const TSClass_GraphicElementar& e) {
  int32_t number = 0;
  return e.GetLayerName(number);
}

}  // namespace

// ----------------------------------------------------------------------------- editor messages

void TSClass_Graphic::SendEditorMessage(int32_t Code, int32_t Param) {
  // Delivered at once, inside the caller's own call; without an attached editor the message is
  // dropped.
  if (EditorNotify) EditorNotify->EditorMessage(TGraphicEditorMessage{Code, Param});
}

// Queued until DispatchPostedEditorMessages runs, so the editor does not react in the middle of
// the current operation. Nothing is queued while no editor is attached.
void TSClass_Graphic::PostEditorMessage(int32_t Code, int32_t Param) {
  if (EditorNotify) PostedEditorMessages.push_back(TGraphicEditorMessage{Code, Param});
}

void TSClass_Graphic::DispatchPostedEditorMessages() {
  while (!PostedEditorMessages.empty()) {
    // The message is copied and removed before delivery, so a handler that posts or dispatches
    // again does not meet it a second time. Messages posted by a handler are still delivered in
    // this loop.
    const TGraphicEditorMessage m = PostedEditorMessages.front();
    PostedEditorMessages.pop_front();
    // Checked for each message because a handler may detach the editor; the remaining messages are
    // then discarded.
    if (EditorNotify) EditorNotify->EditorMessage(m);
  }
}

void TSClass_Graphic::ShowEditorMessage(uint16_t CaptionID, const String& Text) {
  if (EditorNotify) EditorNotify->EditorShowMessage(GetMessage(CaptionID), Text);
}

// ----------------------------------------------------------------------------- queries

int32_t TSClass_Graphic::Q4_CountSelectedObjects() {
  TSClass_MultiSelectedObjects* multi = Q4_MultiSelected();
  // The count also rebuilds the multi-selection list as a side effect. Without this clearing,
  // elements from an earlier count would stay in it.
  multi->SelectedObjects.clear();
  int32_t n = 0;
  if (TSClass_GraphicObjects* objects = GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i)
      if (TSClass_GraphicElementar* e = objects->Element(i))
        n += e->CountSelected(ActLayer(), UseAllLayers(), multi->SelectedObjects);
  return n;
}

// Null stands for both no selection and more than one selected element, so callers that must tell
// them apart need the count. The search stops at the second hit.
TSClass_GraphicElementar* TSClass_Graphic::Q4_GetSingleSelectedObject() const {
  TSClass_GraphicElementar* found = nullptr;
  if (const TSClass_GraphicObjects* objects = GraphicObjects())
    for (TSClass_GraphicElementar* e : objects->AllElements())
      if (Selected(*this, e)) {
        if (found) return nullptr;
        found = e;
      }
  return found;
}

TSClass_GraphicElementar* TSClass_Graphic::Q4_GetSingleSelectedGroup() const {
  TSClass_GraphicElementar* found = nullptr;
  if (const TSClass_GraphicObjects* objects = GraphicObjects())
    for (TSClass_GraphicElementar* e : objects->GroupElements())
      if (Selected(*this, e)) {
        if (found) return nullptr;
        found = e;
      }
  return found;
}

bool TSClass_Graphic::Q4_SelectedElementHasType(uint16_t WhatType) const {
  return Q4_SelectedElement && KindOf(Q4_SelectedElement) == WhatType;
}

// Looks only at the top-level list; members of groups are not counted, unlike in
// Q4_CountElementsByType.
int32_t TSClass_Graphic::Q4_CountSelectedGroupsByType(uint16_t WhatType) const {
  int32_t n = 0;
  if (const TSClass_GraphicObjects* objects = GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i)
      if (const TSClass_GraphicElementar* e = objects->Element(i); Selected(*this, e) && KindOf(e) == WhatType) ++n;
  return n;
}

int32_t TSClass_Graphic::Q4_CountElementsByType(uint16_t WhatType) const {
  int32_t n = 0;
  const TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return 0;
  // Object frames are counted on the top level only. For other types a group adds the matches
  // among its members, and counts itself as well when its own kind is the one asked for.
  const bool frameKind = WhatType == SLOT_SObjectFrame || WhatType == SLOT_MObjectFrame;
  for (int i = 0; i < objects->Count(); ++i) {
    const TSClass_GraphicElementar* e = objects->Element(i);
    if (!e) continue;
    if (KindOf(e) == WhatType) ++n;
    if (!frameKind)
      if (const auto* group = dynamic_cast<const TSClass_GraphicGroup*>(e)) n += group->CountElementsByType(WhatType);
  }
  return n;
}

TSClass_GraphicElementar* TSClass_Graphic::Q4_GetFirstGroupByType(const std::set<uint16_t>& ElementTypes) const {
  if (const TSClass_GraphicObjects* objects = GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i)
      if (TSClass_GraphicElementar* e = objects->Element(i); e && ElementTypes.count(KindOf(e))) return e;
  return nullptr;
}

TSClass_GraphicElementar* TSClass_Graphic::GetMinLeftGroup(const std::set<uint16_t>& ElTypes, bool OnlySelected) const {
  TSClass_GraphicElementar* best = nullptr;
  if (const TSClass_GraphicObjects* objects = GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i) {
      TSClass_GraphicElementar* e = objects->Element(i);
      if (!e || !e->Basic() || !ElTypes.count(KindOf(e))) continue;
      if (OnlySelected && !Selected(*this, e)) continue;
      // The strict comparison keeps the element earlier in the list when two have the same x
      // position.
      if (!best || e->Basic()->XPos() < best->Basic()->XPos()) best = e;
    }
  return best;
}

// Appends to Objects without clearing it, so results for several layers can be collected in one
// vector.
void TSClass_Graphic::GetSimpleLayerElements(uint8_t Layer, const std::set<uint16_t>& ElTypes,
                                             std::vector<TSClass_GraphicElementar*>& Objects) const {
  if (const TSClass_GraphicObjects* objects = GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i)
      if (TSClass_GraphicElementar* e = objects->Element(i);
          e && e->Basic() && e->Basic()->Layer() == Layer && ElTypes.count(KindOf(e)))
        Objects.push_back(e);
}

// An empty type set means all types. Without a matching selected element the result is the empty
// rectangle set at the start.
void TSClass_Graphic::GetExtRForSelectedTypes(const std::set<uint16_t>& ElTypes, TRect& AInvRect) const {
  AInvRect = TRect{};
  bool any = false;
  if (const TSClass_GraphicObjects* objects = GraphicObjects())
    for (TSClass_GraphicElementar* e : objects->AllElements())
      if (Selected(*this, e) && (ElTypes.empty() || ElTypes.count(KindOf(e)))) edit::Widen(AInvRect, e->ExtR, any);
}

// LayerNumber is a real number only when the whole selection lies on one layer; it stays -1 for an
// empty or mixed selection. Elements on layers 2, 2 and 5 give the text for several layers, -1,
// and element counts of 2 and 1.
String TSClass_Graphic::GetMultiSelectedLayerName(int32_t& LayerNumber) {
  LayerNumber = -1;
  // Refreshes the multi-selection list that the loops below read; otherwise they would describe an
  // older selection.
  Q4_CountSelectedObjects();
  std::set<int32_t> used;
  for (const TSClass_GraphicElementar* e : Q4_MultiSelected()->SelectedObjects)
    if (const TSClass_GraphicBasic* b = e->Basic()) used.insert(b->Layer());
  // the layers' element counts follow the selection
  if (const TSClass_Layers* layers = GraphicLayerList()) {
    int32_t counts[256] = {};
    for (const TSClass_GraphicElementar* e : Q4_MultiSelected()->SelectedObjects)
      if (const TSClass_GraphicBasic* b = e->Basic()) ++counts[b->Layer()];
    // Writes to each layer in the list, so one without selected elements gets 0 instead of keeping
    // its previous count.
    for (int i = 0; i < layers->Count(); ++i)
      if (TSClass_Layer* layer = layers->Layer(i)) layer->ObjCount = counts[layer->Number()];
  }
  if (used.empty()) return String();
  if (used.size() > 1) return GetMessage(3116);
  LayerNumber = *used.begin();
  const TSClass_Layers* layers = GraphicLayerList();
  return layers ? layers->NameByNumber(LayerNumber) : String();
}

// Null when there is no object list or when all its elements are selected.
TSClass_GraphicElementar* TSClass_Graphic::GetLastUnselectedObject() const {
  const TSClass_GraphicObjects* objects = GraphicObjects();
  const int i = objects ? LastUnselected(*this, *objects) : -1;
  return i >= 0 ? objects->Element(i) : nullptr;
}

TSClass_GraphicElementar* TSClass_Graphic::GetFirstUnselectedObject() const {
  const TSClass_GraphicObjects* objects = GraphicObjects();
  const int i = objects ? FirstUnselected(*this, *objects) : -1;
  return i >= 0 ? objects->Element(i) : nullptr;
}

bool TSClass_Graphic::DisableMFrameObjektListWork() const {
  if (const TSClass_GraphicObjects* objects = GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i)
      if (const TSClass_GraphicElementar* e = objects->Element(i); e && e->DisableMFrameObjektListWork()) return true;
  return false;
}

// ----------------------------------------------------------------------------- selection changes

void TSClass_Graphic::Q4_SelectionChangedToOne() {
  Q4_MultiSelected()->SelectedObjects.clear();
  Q4_CountSelected = 1;
  Q4_OneObjectMessage();
}

// Resets only the document's own record of the selection. The marks on the elements are removed
// separately by SetFullSelection, which the two callers below run first.
void TSClass_Graphic::Q4_SelectionChangedUnselectAll() {
  Q4_CountSelected = 0;
  Q4_SelectedElement = nullptr;
  Q4_MultiSelected()->SelectedObjects.clear();
  Q4_NoObjectMessage();
}

// For changes after which the number of selected elements is not known. It recounts, and then
// keeps Q4_SelectedElement set only for a single selection; with several elements it must be null,
// because the status texts use it to tell the cases apart.
void TSClass_Graphic::Q4_SelectionChangedSelectUnknown() {
  Q4_CountSelected = Q4_CountSelectedObjects();
  if (Q4_CountSelected == 1) {
    Q4_SelectedElement = Q4_GetSingleSelectedObject();
    Q4_OneObjectMessage();
  } else if (Q4_CountSelected > 1) {
    Q4_SelectedElement = nullptr;
    Q4_MoreThenOneObjectMessage();
  } else {
    Q4_SelectedElement = nullptr;
    Q4_NoObjectMessage();
  }
}

void TSClass_Graphic::Q4_ResetAllSelection() {
  SetFullSelection(nullptr, nullptr, false);
  Q4_SelectionChangedUnselectAll();
}

void TSClass_Graphic::UI_UnselectAll() {
  // The screen's coordinate system is passed only together with its device context; without a
  // screen both are null, as in Q4_ResetAllSelection.
  SetFullSelection(UIScreenDC, UIScreenDC ? &UIScreenWorld : nullptr, false);
  Q4_SelectionChangedUnselectAll();
}

void TSClass_Graphic::Q4_SelectEqualObjects(gfx::DeviceContext* DC, const TWO_System* World, uint16_t WhatID) {
  if (TSClass_GraphicObjects* objects = GraphicObjects())
    for (TSClass_GraphicElementar* e : objects->AllElements())
      if (KindOf(e) == WhatID && !Selected(*this, e)) e->SetSelection(DC, World, ActLayer(), UseAllLayers(), true);
  Q4_SelectionChangedSelectUnknown();
}

// SLOT_Null answers three cases: nothing selected, different types selected, or only groups
// selected. CanSelectEqual therefore refuses all three.
uint16_t TSClass_Graphic::Q4_GetEqualSelectedObjects() const {
  uint16_t kind = SLOT_Null;
  bool any = false;
  if (const TSClass_GraphicObjects* objects = GraphicObjects())
    for (const TSClass_GraphicElementar* e : objects->AllElements()) {
      if (!Selected(*this, e)) continue;
      if (any && KindOf(e) != kind) return SLOT_Null;
      kind = KindOf(e);
      any = true;
    }
  return kind == SLOT_EGroup ? uint16_t(SLOT_Null) : kind;
}

bool TSClass_Graphic::CanSelectEqual() const { return CanEdit() && Q4_GetEqualSelectedObjects() != SLOT_Null; }

// ----------------------------------------------------------------------------- status texts

void TSClass_Graphic::Q4_NoObjectMessage() {
  // The tab separates the element name from the layer name, which stays empty here. The text must
  // be set before the message, which carries only a code and no text.
  CurrentElementName = GetMessage(1059) + u"\t";
  SendEditorMessage(gec_StatusText);
  PostEditorMessage(gec_Position, 0);
}

// Position messages carry 1 for a single element, 0 for none and 3 for several. The single case is
// sent at once, while the other two are posted.
void TSClass_Graphic::Q4_OneObjectMessage() {
  if (!Q4_SelectedElement) return;
  Q4_SelectedElement->SetPosPoint(0, 0, 0, 0);
  CurrentElementName = Q4_SelectedElement->GetObjName() + u"\t" + LayerNameOf(*Q4_SelectedElement);
  SendEditorMessage(gec_StatusText);
  SendEditorMessage(gec_Position, 1);
}

void TSClass_Graphic::Q4_OneObjectKoordMessage() {
  if (Q4_SelectedElement) Q4_SelectedElement->SetPosPoint(0, 0, 0, 0);
  SendEditorMessage(gec_Position, 1);
}

void TSClass_Graphic::Q4_CoordChangedUnknown() {
  // Coordinates changed but the selection did not, so only the position is announced and the name
  // text stays as it is.
  if (Q4_CountSelected == 1 && Q4_SelectedElement)
    Q4_OneObjectKoordMessage();
  else
    PostEditorMessage(gec_Position, 3);
}

void TSClass_Graphic::Q4_MoreThenOneObjectMessage() {
  CurrentElementName = GetMessageFmt(1060, {Variant(Q4_CountSelected)}) + u"\t";
  SendEditorMessage(gec_StatusText);
  PostEditorMessage(gec_Position, 3);
}

void TSClass_Graphic::Q4_RefreshSelectedObjName() {
  if (!Q4_SelectedElement) return;
  CurrentElementName = Q4_SelectedElement->GetObjName() + u"\t" + LayerNameOf(*Q4_SelectedElement);
  SendEditorMessage(gec_StatusText);
}

// Chooses the text from the stored selection state without recounting, so that state must be up to
// date.
void TSClass_Graphic::RefreshStatusBarText() {
  if (Q4_SelectedElement)
    Q4_OneObjectMessage();
  else if (Q4_CountSelected != 0)
    Q4_MoreThenOneObjectMessage();
  else
    Q4_NoObjectMessage();
}

String TSClass_Graphic::GetStatusPanelPosText() {
  const TSClass_GraphicPage* page = GetGraphicPageClass();
  if (!page) return String();
  // With nothing selected, as with one element, the page supplies its own position texts; only a
  // real multi-selection uses the united rectangle.
  if (Q4_SelectedElement || Q4_CountSelected < 2) return page->GetPosXTxt() + u"\t" + page->GetPosYTxt();
  TRect r;
  if (!Q4_MultiSelected()->GetExtRSumme(r)) return String();
  // Q4_ActByX and Q4_ActByY shift the corner shown here. The size text leaves them out, since a
  // shift does not change width or height.
  return page->GetPagePosXTxt(r.Left + Q4_ActByX) + u"\t" + page->GetPagePosYTxt(r.Top + Q4_ActByY);
}

String TSClass_Graphic::GetStatusPanelSizeText() {
  const TSClass_GraphicPage* page = GetGraphicPageClass();
  if (!page) return String();
  if (Q4_SelectedElement) return page->GetWideXTxt() + u"\t" + page->GetWideYTxt();
  // Unlike the position, the size is empty when nothing is selected.
  if (Q4_CountSelected < 2) return String();
  TRect r;
  if (!Q4_MultiSelected()->GetExtRSumme(r)) return String();
  return page->GetPageSizeXTxt(r.Right - r.Left) + u"\t" + page->GetPageSizeYTxt(r.Bottom - r.Top);
}

void TSClass_Graphic::DrawTheSelection(gfx::DeviceContext* DC, const TWO_System* World) {
  if (TSClass_GraphicObjects* objects = GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i)
      if (TSClass_GraphicElementar* e = objects->Element(i)) e->DrawSelection(DC, World, ActLayer(), UseAllLayers());
}

// ----------------------------------------------------------------------------- order

void TSClass_Graphic::ArangeForward(TRect& AInvRect) {
  // The empty type set takes in selected elements of all types. ArangeForward reorders without
  // moving anything on the page, so the rectangle stays valid afterwards.
  GetExtRForSelectedTypes({}, AInvRect);
  if (TSClass_GraphicObjects* objects = GraphicObjects()) {
    ForwardOnList(*this, *objects);
    for (int i = 0; i < objects->Count(); ++i) {
      TSClass_GraphicElementar* e = objects->Element(i);
      // A selected group has moved as a whole and keeps its inner order. Only unselected groups
      // are entered, to reorder selected members among their neighbours.
      if (Selected(*this, e)) continue;
      if (TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(e)) ForwardOnList(*this, *members);
    }
  }
  IsBadGraph = true;
  StoreToBackStream(1535);
}

void TSClass_Graphic::ArangeBackward(TRect& AInvRect) {
  GetExtRForSelectedTypes({}, AInvRect);
  if (TSClass_GraphicObjects* objects = GraphicObjects()) {
    BackwardOnList(*this, *objects);
    for (int i = 0; i < objects->Count(); ++i) {
      TSClass_GraphicElementar* e = objects->Element(i);
      if (Selected(*this, e)) continue;
      if (TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(e)) BackwardOnList(*this, *members);
    }
  }
  IsBadGraph = true;
  StoreToBackStream(1536);
}

bool TSClass_Graphic::ArangeElementsForward(TS_Stavix& Objects, uint8_t LayerOption, int32_t SelectedLayer,
                                            TRect& AInvRect) {
  return ArrangeMatches(*this, Objects, LayerOption, SelectedLayer, AInvRect, true);
}

bool TSClass_Graphic::ArangeElementsBackward(TS_Stavix& Objects, uint8_t LayerOption, int32_t SelectedLayer,
                                             TRect& AInvRect) {
  return ArrangeMatches(*this, Objects, LayerOption, SelectedLayer, AInvRect, false);
}

void TSClass_Graphic::ArangeLayerElementsForward(uint8_t LayerOption, TRect& AInvRect) {
  AInvRect = TRect{};
  TSClass_GraphicObjects* objects = GraphicObjects();
  // The -1 makes LayerMatches decide by LayerOption instead of a layer number. Only the top-level
  // list is rearranged; members of groups stay in place.
  IsBadGraph = objects && ArangeElementsForward(*objects, LayerOption, -1, AInvRect);
  if (IsBadGraph) StoreToBackStream(1535);
}

void TSClass_Graphic::ArangeLayerElementsBackward(uint8_t LayerOption, TRect& AInvRect) {
  AInvRect = TRect{};
  TSClass_GraphicObjects* objects = GraphicObjects();
  IsBadGraph = objects && ArangeElementsBackward(*objects, LayerOption, -1, AInvRect);
  if (IsBadGraph) StoreToBackStream(1536);
}

namespace {

// The element variant on the top-level list and every group's list.
bool ArrangeLayer(TSClass_Graphic& g, int32_t LayerNumber, TRect& AInvRect, bool Forward) {
  // Works on the given layer number, so the option argument is passed as 0. AInvRect is widened
  // across the top-level list and the groups' lists.
  TSClass_GraphicObjects* objects = g.GraphicObjects();
  if (!objects) return false;
  bool moved = Forward ? g.ArangeElementsForward(*objects, 0, LayerNumber, AInvRect)
                       : g.ArangeElementsBackward(*objects, 0, LayerNumber, AInvRect);
  for (int i = 0; i < objects->Count(); ++i)
    if (TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(objects->Element(i)))
      moved = (Forward ? g.ArangeElementsForward(*members, 0, LayerNumber, AInvRect)
                       : g.ArangeElementsBackward(*members, 0, LayerNumber, AInvRect)) ||
              moved;
  return moved;
}

int32_t SelectedLayerOf(const TSClass_Graphic& g) {
  const TSClass_GraphicLayers* layers = g.GraphicLayers();
  return layers ? layers->SelectedLayer : 0;
}

}  // namespace

// AInvRect is not cleared here, so the affected area is added to whatever extent the caller passes
// in.
void TSClass_Graphic::ArangeLayerForward(TRect& AInvRect) {
  if (ArrangeLayer(*this, SelectedLayerOf(*this), AInvRect, true)) {
    IsBadGraph = true;
    StoreToBackStream(1535);
  }
}

void TSClass_Graphic::ArangeLayerBackward(TRect& AInvRect) {
  if (ArrangeLayer(*this, SelectedLayerOf(*this), AInvRect, false)) {
    IsBadGraph = true;
    StoreToBackStream(1536);
  }
}

// Reorders silently: it neither sets IsBadGraph nor stores a step, and the affected rectangle is
// discarded.
void TSClass_Graphic::ArangeLayerBackward(int32_t LayerNumber) {
  TRect local;
  ArrangeLayer(*this, LayerNumber, local, false);
}

void TSClass_Graphic::SetNewLayerForSelectedObjects() {
  const TSClass_Layers* layers = GraphicLayerList();
  const uint8_t target = layers ? layers->ChgLayer : 0;
  if (TSClass_GraphicObjects* objects = GraphicObjects()) {
    for (int i = 0; i < objects->Count(); ++i)
      if (TSClass_GraphicElementar* e = objects->Element(i)) e->ChangeLayer(target, true);
    // When not all layers are in use, the changed elements may now lie outside the active layer.
    // Their marks are removed before the recount at the end, which then reports the new state.
    if (!UseAllLayers())
      for (int i = 0; i < objects->Count(); ++i)
        if (TSClass_GraphicElementar* e = objects->Element(i); e && e->Basic()) e->Basic()->SetSelected(false);
  }
  IsBadGraph = true;
  StoreToBackStream(1610);
  Q4_SelectionChangedSelectUnknown();
}

// Shifts the selected object frames vertically so that their levels line up with the leftmost
// selected one, which itself stays put. It needs at least two selected frames on the top level and
// returns true only when one has moved.
bool TSClass_Graphic::DoArangeNN() {
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects || Q4_CountSelectedGroupsByType(SLOT_SObjectFrame) <= 1) return false;
  auto* reference = dynamic_cast<TSClass_SObjectFrame*>(GetMinLeftGroup({SLOT_SObjectFrame}, true));
  if (!reference) return false;
  double nnR = 0;
  int32_t yR = 0;
  // Without a level for the reference there is nothing to align to, so the whole action stops with
  // a message. Another frame without a level is merely skipped further down.
  if (!reference->GetNNGOK(nnR, yR)) {
    ShowEditorMessage(1489, GetMessage(1488));
    return false;
  }
  double s = reference->GetOutScaleFromFrame();
  if (s == 0) s = 1;  // a frame without a scale would shift by an infinite amount
  const int32_t pageHeight = GetPageSizeY();
  bool moved = false;
  for (int i = 0; i < objects->Count(); ++i) {
    auto* frame = dynamic_cast<TSClass_SObjectFrame*>(objects->Element(i));
    // The type is compared as well as cast, because the cast alone would also accept classes
    // derived from the frame class.
    if (!frame || frame == reference || KindOf(frame) != SLOT_SObjectFrame || !Selected(*this, frame)) continue;
    double nnF = 0;
    int32_t yF = 0;
    if (!frame->GetNNGOK(nnF, yF)) continue;
    // The level difference is converted with the reference's scale for all frames. With nnR 100,
    // nnF 90, s 0.5, yR 300 and yF 350 it is 20 + 300 - 350 = -30. The frame then stands at 320,
    // 20 units below the reference, as fits its lower level.
    const double dyReal = RoundHalfEvenReal((nnR - nnF) / s) + double(yR) - double(yF);
    if (dyReal == 0) continue;
    // A shift of more than a page height is reported and skipped, and the other frames are still
    // aligned. The test comes before the cast to int32_t, so an oversized value never reaches the
    // conversion.
    if (std::fabs(dyReal) > double(pageHeight)) {
      ShowEditorMessage(1489, GetMessageFmt(1490, {Variant(frame->GetLocationShortName())}));
      continue;
    }
    frame->MoveBy(0, int32_t(dyReal));
    IsBadGraph = true;
    moved = true;
  }
  // Stored once after the loop, so all shifted frames form a single step.
  if (moved) StoreToBackStream(1538);
  return moved;
}

}  // namespace stavix
