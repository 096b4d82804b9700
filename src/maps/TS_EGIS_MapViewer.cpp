// The map document's operations for an interactive viewer: click and
// rectangle selection, the tools with their viewer modes and cursors, the
// object ids of the selection, layer groups edited from the legend, removing
// and refreshing the active layer with confirmation, the coordinates under
// the mouse, the current scale and the search for an object id.
#include <algorithm>
#include <functional>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "maps/GK_Layer.h"
#include "maps/GK_MapView.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISBehaviours.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGISQueryLayer.h"
#include "maps/TS_EGIS_Map.h"
#include "model/TS_SQQuery.h"
#include "objectmanager/TS_FavouredLayouts.h"
#include "objectmanager/TS_FavouredQueryLayouts.h"
#include "queries/TS_SQQuery.h"

namespace stavix {

namespace {

// Yes is the only answer that yields true; closing the dialog any other way counts as a refusal.
// The callers ask before they change anything, so a false result lets them return with the map as
// it was.
bool AskYesNo(const String& text, const TEGISScreenPoint& at) {
  // Without a user the question answers No: nothing changes.
  return ShowMessageDialogButtons(text, String(), TMsgDlgType::mtConfirmation, 1, at.X, at.Y, 0, TMsgDlgBtn::mbNo,
                                  {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) == mrYes;
}

// The first group (depth first, in order) that passes the test.
gk::GkLayerGroup* FindGroupIf(const std::vector<std::unique_ptr<gk::GkLayerGroup>>& groups,
                              const std::function<bool(const gk::GkLayerGroup&)>& test) {
  // A group is tested before its subgroups, and a whole branch is searched before the next
  // sibling. If a parent and a nested group both pass, the parent is returned. The pointer belongs
  // to the hierarchy and must not be kept across changes to it.
  for (const auto& g : groups) {
    if (test(*g)) return g.get();
    if (gk::GkLayerGroup* sub = FindGroupIf(g->Groups, test)) return sub;
  }
  return nullptr;
}

// Each caption is followed directly by those of its subgroups, so the flat list keeps the tree
// order but not the depth. Equal captions appear as often as they occur.
void CollectCaptions(const std::vector<std::unique_ptr<gk::GkLayerGroup>>& groups, std::vector<String>& list) {
  for (const auto& g : groups) {
    list.push_back(g->Caption);
    CollectCaptions(g->Groups, list);
  }
}

}  // namespace

// Reads the number after the first colon: "1:25000" gives 25000. The rest must be digits only, so
// "1:25 000" or a decimal part gives -1, as does text with no colon or nothing after it.
int32_t EGIS_ScaleFromText(StringView scaleText) {
  const size_t colon = scaleText.find(u':');
  if (colon == StringView::npos) return -1;
  const StringView number = scaleText.substr(colon + 1);
  // Ten digits are enough for every int32_t value, and the limit keeps the sum below far inside
  // int64_t. The range check can therefore wait until after the loop: "1:2147483648" passes here
  // and is turned into -1 at the end.
  if (number.empty() || number.size() > 10) return -1;
  int64_t v = 0;
  for (char16_t c : number) {
    if (c < u'0' || c > u'9') return -1;
    v = v * 10 + (c - u'0');
  }
  return v > INT32_MAX ? -1 : int32_t(v);
}

// ----------------------------------------------------------------------------- selection

bool TSClass_EGIS_Map::GetSelectionFlag(gk::GkShape& shp) const {
  // Gives the selected state a hit shape should get. Remove and add modes ignore Shift; in new
  // mode Shift toggles, so an already selected shape becomes unselected, while without Shift the
  // shape is always selected.
  switch (FSelectionMode) {
    case selModeRem: return false;
    case selModeAdd: return true;
    case selModeNew: return FShift ? !shp.Selected() : true;
  }
  return true;
}

// Deselects without telling anyone: neither the viewer nor OnMapSelectionChanged is triggered
// here. A caller that wants both must follow up with FireMapSelectionChanged.
void TSClass_EGIS_Map::ClearSelection() {
  if (TSClass_EGIS_Layers* layers = EGIS_Layers())
    for (TSClass_EGIS_LayerElementar* l : layers->VectorLayers())
      if (auto* v = l->As<TSClass_EGIS_LayerElementarVector>()) v->DeselectAll();
}

// Unlike ClearSelection, this leaves the decision to each layer. DoSelect uses it in the modes
// where one layer alone handles the click, since the other layers would otherwise not be asked
// about their old selection.
void TSClass_EGIS_Map::ClearSelectionIfNessesary() {
  if (TSClass_EGIS_Layers* layers = EGIS_Layers())
    for (TSClass_EGIS_LayerElementar* l : layers->VectorLayers())
      if (auto* v = l->As<TSClass_EGIS_LayerElementarVector>()) v->DeselectIfNessesary();
}

// The viewer is updated before the handler runs, so a handler that changes the selection again has
// to request its own update.
void TSClass_EGIS_Map::FireMapSelectionChanged() {
  UpdateViewer();
  if (OnMapSelectionChanged) OnMapSelectionChanged(this);
}

void TSClass_EGIS_Map::DoSelect(int32_t Button, bool Shift, int32_t X, int32_t Y) {
  (void)Button;
  // Position and Shift state are stored before the dispatch because OnDoSelect receives only the
  // map, not the click. GetSelectionFlag also reads FShift, so a stale value would turn a plain
  // click into a toggle.
  FMouseDownPos = {X, Y};
  FShift = Shift;
  TSClass_EGIS_Layers* layers = EGIS_Layers();
  if (layers) {
    // Only three tools react to a click here. For the others, such as zoom or pan, no layer is
    // called, but the selection notice at the end is still sent.
    switch (FCurrentMethod) {
      case methHotlink:
        if (TSClass_EGIS_LayerElementar* active = ActiveStavixLayer())
          if (auto* v = active->As<TSClass_EGIS_LayerElementarVector>()) v->OnDoSelect(this);
        break;
      case methShowCrossSection:
        for (TSClass_EGIS_LayerElementar* l : layers->CrossSectionLayers())
          if (auto* v = l->As<TSClass_EGIS_LayerElementarVector>()) v->OnDoSelect(this);
        break;
      case methSelect: {
        // Without user settings or a selection behaviour the click goes to all vector layers.
        const TTargetModeEnum mode = FUserSettings && FUserSettings->EGIS_BehaviorSelection()
                                         ? FUserSettings->EGIS_BehaviorSelection()->TargetMode()
                                         : tm_AllLayers;
        if (mode == tm_AllLayers) {
          for (TSClass_EGIS_LayerElementar* l : layers->VectorLayers())
            if (auto* v = l->As<TSClass_EGIS_LayerElementarVector>()) v->OnDoSelect(this);
        } else if (mode == tm_ActiveOnly) {
          ClearSelectionIfNessesary();
          TSClass_EGIS_LayerElementar* active = ActiveStavixLayer();
          if (active && active->IsVectorLayer())
            if (auto* v = active->As<TSClass_EGIS_LayerElementarVector>()) v->OnDoSelect(this);
        } else {
          // Every remaining mode means the topmost vector layer, which is found by skipping
          // non-vector layers above it.
          ClearSelectionIfNessesary();
          if (TSClass_EGIS_LayerElementar* top = layers->TopVectorLayer())
            if (auto* v = top->As<TSClass_EGIS_LayerElementarVector>()) v->OnDoSelect(this);
        }
        break;
      }
      default:
        break;
    }
  }
  FireMapSelectionChanged();
}

void TSClass_EGIS_Map::DoSelectRect(bool Shift, const TEGISScreenRect& ARect) {
  // Stored before the size check, so even a rejected rectangle replaces the previous one and the
  // Shift state.
  FShift = Shift;
  FMouseSelRect = ARect;
  // A rectangle without width or height, for example Left and Right both 120, selects nothing and
  // sends no notice. Reversed corners pass, since only equality is tested.
  if (ARect.Left == ARect.Right || ARect.Top == ARect.Bottom) return;
  TSClass_EGIS_Layers* layers = EGIS_Layers();
  if (layers) {
    const TTargetModeEnum mode = FUserSettings && FUserSettings->EGIS_BehaviorSelection()
                                     ? FUserSettings->EGIS_BehaviorSelection()->TargetMode()
                                     : tm_AllLayers;
    if (mode == tm_AllLayers) {
      // Walks from the highest index down to 0 over the whole collection, so empty slots and
      // non-vector layers have to be filtered out in the loop.
      for (int i = layers->Count() - 1; i >= 0; --i)
        if (TSClass_EGIS_LayerElementar* l = layers->Layer(i); l && l->IsVectorLayer())
          if (auto* v = l->As<TSClass_EGIS_LayerElementarVector>()) v->OnDoSelectRect(this);
    } else if (mode == tm_ActiveOnly) {
      TSClass_EGIS_LayerElementar* active = ActiveStavixLayer();
      if (active && active->IsVectorLayer())
        if (auto* v = active->As<TSClass_EGIS_LayerElementarVector>()) v->OnDoSelectRect(this);
    } else if (layers->Count() > 0) {
      // The layer with the highest index is the only candidate. If it is not a vector layer
      // nothing is selected, but the notice below is still sent.
      TSClass_EGIS_LayerElementar* last = layers->Layer(layers->Count() - 1);
      if (last && last->IsVectorLayer())
        if (auto* v = last->As<TSClass_EGIS_LayerElementarVector>()) v->OnDoSelectRect(this);
    }
  }
  FireMapSelectionChanged();
}

void TSClass_EGIS_Map::GetSelectedObjectIDs(std::vector<String>& ALocList, std::vector<String>& AMesList,
                                            std::vector<String>& AADCIDList) {
  // Cleared before the layers are checked, so the caller gets empty lists rather than old ids when
  // the map has no layers.
  ALocList.clear();
  AMesList.clear();
  AADCIDList.clear();
  TSClass_EGIS_Layers* layers = EGIS_Layers();
  if (!layers) return;
  int32_t withLayouts = 0;
  for (TSClass_EGIS_LayerElementar* l : layers->VectorLayers()) {
    auto* v = l->As<TSClass_EGIS_LayerElementarVector>();
    if (!v) continue;
    const std::vector<String>& ids = v->SelectedObjectIDs();
    // The query test comes first because the kind of result, not the id field, decides the list
    // for a query layer. A query layer without a query adds nothing.
    if (auto* q = l->As<TSClass_EGIS_LayerQuery>()) {
      TSClass_SQQuery* query = q->SQQuery();
      if (query) {
        auto& target = query->GetQueryResultType() == TSQ_QueryResultType::sqqrt_mes ? AMesList : ALocList;
        target.insert(target.end(), ids.begin(), ids.end());
        const TSClass_FavouredQueryLayouts* fav = query->FavouredQueryLayouts();
        const TSClass_FavouredLayouts* results = fav ? fav->ResultLayouts() : nullptr;
        // Only layers that have both selected ids and at least one result layout count. The
        // message below needs two of them, because one such layer leaves no doubt about which
        // layouts apply.
        if (!ids.empty() && results && results->Count() > 0) ++withLayouts;
      }
    } else if (l->IsCrossSectionLayer()) {
      AADCIDList.insert(AADCIDList.end(), ids.begin(), ids.end());
    } else {
      // For plain layers the id field decides: ADC_ID goes to the ADC list, GIS_UID is left out
      // altogether, and any other field name is taken as a location id.
      const String field = v->ObjIDFldName();
      if (SameText(field, u"ADC_ID"))
        AADCIDList.insert(AADCIDList.end(), ids.begin(), ids.end());
      else if (!SameText(field, u"GIS_UID"))
        ALocList.insert(ALocList.end(), ids.begin(), ids.end());
    }
    if (withLayouts > 1 && OnMapMessage) OnMapMessage(GetMessage(kEGISMsgSeveralLayouts));
  }
}

// ----------------------------------------------------------------------------- tools

void TSClass_EGIS_Map::SetCurrentMethod(TEGIS_CurrentMethod AMethod) {
  // Kept even without a view, because DoSelect dispatches on this field and not on the viewer
  // mode.
  FCurrentMethod = AMethod;
  if (!FGISView) return;
  // Tools that set no mode of their own stay in Select mode and differ by cursor alone; telling
  // them apart on a click is left to FCurrentMethod.
  gk::GkViewerMode mode = gk::GkViewerMode::Select;
  int32_t cursor = 0;
  switch (AMethod) {
    case methSelect: cursor = 0; break;
    case methInfo: cursor = 3436; break;
    case methZoom: mode = gk::GkViewerMode::Zoom; cursor = 3435; break;
    case methDigitize: mode = gk::GkViewerMode::Edit; cursor = -3; break;
    case methPan: mode = gk::GkViewerMode::Drag; cursor = 3424; break;
    // The cursor is read from the layer active at this moment, with 0 if there is none. The value
    // is copied to the view, so it does not follow a later change of the active layer by itself.
    case methHotlink: {
      TSClass_EGIS_LayerElementar* active = ActiveStavixLayer();
      cursor = active ? active->FCurrentHotlinkCursorID : 0;
      break;
    }
    case methDistance: cursor = 3437; break;
    case methShowCrossSection: cursor = 3439; break;
  }
  FGISView->SetMode(mode);
  FGISView->SetCursorID(cursor);
}

// ----------------------------------------------------------------------------- layer groups

void TSClass_EGIS_Map::Hierarchy_GetGroupNames(std::vector<String>& AList) const {
  AList.clear();
  if (FGISView) CollectCaptions(FGISView->Hierarchy().Groups(), AList);
}

// The match runs over captions, not over object identity: the group's layer names are resolved to
// kit layers and their captions compared with the display name. Of two layers with the same
// caption, the one in the first group found decides the answer. Names that resolve to no layer are
// skipped.
String TSClass_EGIS_Map::Hierarchy_GetGroupName(const TSClass_EGIS_LayerElementar* ALayer) const {
  if (!FGISView || !ALayer) return String();
  const String name = ALayer->DisplayName();
  gk::GkLayerGroup* g = FindGroupIf(FGISView->Hierarchy().Groups(), [&](const gk::GkLayerGroup& group) {
    for (const String& layerName : group.Layers)
      if (const gk::GkLayer* kit = FGISView->FindLayer(layerName); kit && SameText(kit->Caption(), name)) return true;
    return false;
  });
  return g ? g->Caption : String();
}

bool TSClass_EGIS_Map::Hierarchy_MoveLayerToGroup(TSClass_EGIS_LayerElementar* ALayer, const String& AGroupName,
                                                  bool CreateGroupIfNotExists) {
  if (!FGISView || !ALayer || !ALayer->TatukLayer()) return false;
  String groupName = AGroupName;
  // Ampersands are dropped before any comparison or creation, so "A&B" finds or creates the group
  // "AB".
  std::erase(groupName, u'&');
  // False here means that nothing had to change, the same result as for a missing group or layer.
  // Callers cannot tell these cases apart.
  if (SameText(Hierarchy_GetGroupName(ALayer), groupName)) return false;
  gk::GkHierarchy& h = FGISView->Hierarchy();
  gk::GkLayerGroup* group = h.FindGroup(groupName);
  if (!group && CreateGroupIfNotExists) group = &h.CreateGroup(groupName, groupName);
  if (!group) return false;
  // The hierarchy stores the kit layer's name, not its caption; FindLayer needs that name when the
  // group is read back.
  h.AddLayer(*group, ALayer->TatukLayer()->Name());
  return true;
}

bool TSClass_EGIS_Map::Hierarchy_RemoveActiveLayerGroup() {
  if (!FGISView) return false;
  gk::GkHierarchy& h = FGISView->Hierarchy();
  gk::GkLayerGroup* group = h.FindGroup(LegendSelectedGroup);
  if (!group) return false;
  // Copied because the group is looked up again by name during the removal and the pointer may no
  // longer be valid by then.
  const String name = group->Name;
  // An empty group is deleted without a question, since no layer is lost with it.
  if (!group->Layers.empty() || !group->Groups.empty()) {
    if (!AskYesNo(GetMessageFmt(kEGISMsgConfirmRemoveGroup, {group->Caption}), PopupPoint)) return false;
    // Bounded by the group's layers: each round removes one.
    for (size_t guard = group->Layers.size() + 1; guard > 0 && !group->Layers.empty(); --guard) {
      // A copy, not a reference: the entry is erased from the group further down while the name is
      // still needed.
      const String layerName = group->Layers.front();
      const gk::GkLayer* kit = FGISView->FindLayer(layerName);
      // An index of -1 means that no map layer belongs to the name. Only the hierarchy entry is
      // then dropped, so the loop still advances.
      const int index = kit ? GetStavixLayerIndexByTatukLayer(kit) : -1;
      if (index >= 0) RemoveEGISLayer(index);
      h.RemoveLayer(layerName);
      // Removing a layer can change the hierarchy, so the pointer is fetched afresh before the
      // loop condition reads it.
      group = h.FindGroup(name);
      if (!group) break;
    }
  }
  h.DeleteGroup(name);
  LegendSelectedGroup.clear();
  UpdateViewer();
  return true;
}

// Recognises a kit layer that merely represents a group: its caption equals that of a group at any
// depth and no map layer stands behind it. The second condition keeps a real layer that happens to
// share a group's caption from being taken for one.
bool TSClass_EGIS_Map::IsGroupLayer(const gk::GkLayer* ALayer) const {
  if (!FGISView || !ALayer) return false;
  const String caption = ALayer->Caption();
  const bool isGroup = FindGroupIf(FGISView->Hierarchy().Groups(),
                                   [&](const gk::GkLayerGroup& g) { return SameText(g.Caption, caption); }) != nullptr;
  return isGroup && GetStavixLayerByTatukLayer(ALayer) == nullptr;
}

// ----------------------------------------------------------------------------- active layer

bool TSClass_EGIS_Map::RemoveActiveLayer() {
  if (!FActiveLayer) return false;
  if (!AskYesNo(GetMessageFmt(kEGISMsgConfirmRemoveLayer, {FActiveLayer->Caption()}), PopupPoint)) return false;
  // The index is looked up after the question. If the kit layer has no map layer, nothing is
  // removed from the collection, but the active layer is still reset below and the result is true.
  const int index = GetStavixLayerIndexByTatukLayer(FActiveLayer);
  if (index >= 0) RemoveEGISLayer(index);
  // FActiveLayer would otherwise keep pointing at the layer just removed.
  SetActiveTatukLayer(nullptr);
  // The view's full extent is recalculated from the layers left (the view
  // computes it from them); the visible extent the user chose stays.
  UpdateViewer();
  return true;
}

bool TSClass_EGIS_Map::RefreshActiveLayer(bool DoParamRefresh) {
  TSClass_EGIS_LayerElementar* layer = ActiveStavixLayer();
  if (!layer) return false;
  // A failed refresh leaves the visible extent alone, so the user keeps the current view.
  if (!RefreshLayer(layer, DoParamRefresh)) return false;
  if (FGISView && layer->TatukLayer()) {
    const gk::GkExtent e = FGISView->ProjectedExtent(*layer->TatukLayer());
    // A layer without shapes can have an empty extent; zooming to it would lose the view, so the
    // refresh then counts as done without moving the map.
    if (!e.IsEmpty()) FGISView->SetVisibleExtent(e);
  }
  return true;
}

// ----------------------------------------------------------------------------- coordinates and search

TCoordString TSClass_EGIS_Map::GetMouse(int32_t AX, int32_t AY) const {
  const gk::GkPoint p = ScreenToMap({AX, AY});
  // Eight decimals apply when the map has no settings.
  const int decimals = GetMapSettings() ? GetMapSettings()->CoordDisplayDecimals() : 8;
  return {Ext_Str::FloatToDotStrFixed(decimals, p.X), Ext_Str::FloatToDotStrFixed(decimals, p.Y)};
}

// Returns -1 both without a view and when the scale text cannot be read, so a caller has one value
// to test.
int32_t TSClass_EGIS_Map::CurrentScale() const {
  if (!FGISView) return -1;
  return EGIS_ScaleFromText(FGISView->ScaleAsText());
}

void TSClass_EGIS_Map::FlashShape(gk::GkShape& shape) {
  if (FGISView && shape.Layer()) FGISView->Flash(*shape.Layer(), shape.Uid());
}

// Stops at the first query layer whose index knows the id; later layers holding the same id are
// not flashed.
bool TSClass_EGIS_Map::DoFullSearch(StringView AINVID) {
  TSClass_EGIS_Layers* layers = EGIS_Layers();
  if (!layers) return false;
  for (TSClass_EGIS_LayerElementar* l : layers->StavixQueryLayers()) {
    auto* q = l->As<TSClass_EGIS_LayerQuery>();
    if (!q) continue;
    const int32_t feature = q->INVIDIndex().Find(AINVID);
    if (feature < 0) continue;
    gk::GkVectorLayer* kit = q->AsVectorLayer();
    // The index entry is used as a position in the shape list, so it is checked against the
    // current count. The id still counts as found when there is no shape to flash.
    if (kit && size_t(feature) < kit->ShapeCount()) FlashShape(*kit->Shapes()[size_t(feature)]);
    return true;
  }
  return false;
}

// All layers are told, not just vector layers.
void TSClass_EGIS_Map::DoVisibleExtentChanged() {
  if (TSClass_EGIS_Layers* layers = EGIS_Layers())
    for (int i = 0; i < layers->Count(); ++i)
      if (TSClass_EGIS_LayerElementar* l = layers->Layer(i)) l->OnDoVisibleExtentChange(this);
}

}  // namespace stavix
