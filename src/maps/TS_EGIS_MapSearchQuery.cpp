/*
 * Runs attribute searches over a map's vector layers and a threaded collector of shape ids for one
 * layer. For the map search, DoSearch optionally checks the required layers, then branches on the
 * mode; two of the modes share Matches, which applies the condition and the extent filter. The
 * successive mode keeps its match list and cursor between calls, and FFirstSearch decides when
 * that list is rebuilt. The object search is independent of this: Start launches Execute on a
 * thread, which fills the caller's result object, and the owner joins with WaitFor or the
 * destructor before reading it.
 */
#include "maps/TS_EGIS_MapSearchQuery.h"

#include <algorithm>
#include <mutex>

#include "core/EStavixError.h"
#include "core/OwnerThreadExecutor.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/TS_StringList.h"
#include "core/StavixTypes.h"
#include "maps/GK_MapView.h"
#include "maps/GK_Topology.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISLayers.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGIS_Map.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_MapSearchQuery, TS_Stavix)

void AddEGISMapSearchClasses() {
  // Registration happens once per process, however often or from whichever thread this is called.
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_EGIS_MapSearchQuery::StaticClassInfo()); });
}

// ----------------------------------------------------------------------------- stored search

void TSClass_EGIS_MapSearchQuery::InitProperties() {
  // The numbers are the keys the getters and setters use, so the two sides must change together.
  // Property 5 is set up as a byte and read as a boolean by MoveToResults.
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyString>(3);
  InitStavixClass<TSClass_EGIS_MapSearchRequiredLayers>(4);
  InitProperty<TS_PropertyByte>(5);
}

void TSClass_EGIS_MapSearchQuery::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FFirstSearch = true;
  FResultShapes.clear();
  FResultCount = 0;
  // -1 differs from a computed progress of 0, so the first shape of a search is reported even at 0
  // percent.
  FPercentage = -1;
  FResultString.clear();
  FResultExtent = {};
  FCurrentSearchCursor = 0;
}

void TSClass_EGIS_MapSearchQuery::FreeRuntimeFields() {
  FResultShapes.clear();
  // Dropping the handler also releases whatever it captured, before the base class tears down.
  OnStatusChanged = nullptr;
  inherited::FreeRuntimeFields();
}

String TSClass_EGIS_MapSearchQuery::GetUserClassName() const { return GetMessage(kEGISMsgSearch); }

// Like the mode and condition setters, this sets FFirstSearch, so the next successive search
// collects its matches afresh instead of stepping through a list built under other settings.
// SetMoveToResults leaves the flag alone because it affects only how a match is shown, not which
// shapes match.
void TSClass_EGIS_MapSearchQuery::SetSearchExtentType(TMapSearchExtent v) {
  SetPVByte(1, uint8_t(v));
  FFirstSearch = true;
}

void TSClass_EGIS_MapSearchQuery::SetSearchMode(TMapSearchMode v) {
  SetPVByte(2, uint8_t(v));
  FFirstSearch = true;
}

void TSClass_EGIS_MapSearchQuery::SetSearchCondition(const String& v) {
  SetPVString(3, v);
  FFirstSearch = true;
}

TSClass_EGIS_MapSearchRequiredLayers* TSClass_EGIS_MapSearchQuery::RequiredLayers() const {
  return GetChild<TSClass_EGIS_MapSearchRequiredLayers>(4);
}

// Looked up on each call rather than cached; the callers here treat null as "not in a map" and
// return without an error.
TSClass_EGIS_Map* TSClass_EGIS_MapSearchQuery::Map() const {
  TS_Stavix* p = GetParentClass(TSClass_EGIS_Map::StaticClassInfo());
  return p ? p->As<TSClass_EGIS_Map>() : nullptr;
}

gk::MapView* TSClass_EGIS_MapSearchQuery::GIS() const {
  TSClass_EGIS_Map* map = Map();
  return map ? map->GISView() : nullptr;
}

bool TSClass_EGIS_MapSearchQuery::HasActiveFilters() const {
  TSClass_EGIS_Map* map = Map();
  return map && map->HasActiveFilters();
}

// Appends a new entry on each call without looking for an existing one of that name. With an empty
// field list, CheckRequiredLayers tests only that the layer exists.
void TSClass_EGIS_MapSearchQuery::AddRequiredLayer(const String& ALayerName, const std::vector<String>& AFieldList) {
  TSClass_EGIS_MapSearchRequiredLayers* list = RequiredLayers();
  if (!list) return;
  TS_Stavix* item = list->AddClassToCollection(TSClass_EGIS_MapSearchRequiredLayer::StaticClassInfo());
  auto* layer = item ? item->As<TSClass_EGIS_MapSearchRequiredLayer>() : nullptr;
  if (!layer) return;
  layer->SetName(ALayerName);
  if (TSClass_StringList* fields = layer->FieldList())
    for (const String& f : AFieldList) fields->AddString(f);
}

void TSClass_EGIS_MapSearchQuery::AddRequiredLayer(const String& ALayerName, const String& AFieldName) {
  AddRequiredLayer(ALayerName, std::vector<String>{AFieldName});
}

// The search mark lives on each layer, not in this query, so clearing the list means switching the
// mark off on every vector layer. AddSearchLayerByName switches it on again one layer at a time.
void TSClass_EGIS_MapSearchQuery::ClearSearchLayerList() {
  TSClass_EGIS_Map* map = Map();
  if (!map || !map->EGIS_Layers()) return;
  for (TSClass_EGIS_LayerElementar* l : map->EGIS_Layers()->VectorLayers())
    if (auto* v = l->As<TSClass_EGIS_LayerElementarVector>()) v->SwitchUseForSearch(false);
}

void TSClass_EGIS_MapSearchQuery::AddSearchLayerByName(const String& ALayerName) {
  TSClass_EGIS_Map* map = Map();
  if (!map) return;
  TSClass_EGIS_LayerElementar* layer = map->GetStavixLayer(ALayerName);
  if (!layer) throw EStavixError::CreateResFmt(kEGISMsgLayerNotFound, {ALayerName});
  // A layer that exists but is not a vector layer is passed over silently; only an unknown name
  // raises an error.
  if (auto* v = layer->As<TSClass_EGIS_LayerElementarVector>(); v && layer->IsVectorLayer())
    v->SwitchUseForSearch(true);
}

// Returns the first match in VectorLayers order, so with the same field in two layers the earlier
// one wins. A negative FindField result means the field is absent.
TSClass_EGIS_LayerElementarVector* TSClass_EGIS_MapSearchQuery::GetLayerByFieldName(StringView AFieldName) const {
  TSClass_EGIS_Map* map = Map();
  if (!map || !map->EGIS_Layers()) return nullptr;
  for (TSClass_EGIS_LayerElementar* l : map->EGIS_Layers()->VectorLayers()) {
    gk::GkVectorLayer* kit = l->AsVectorLayer();
    auto* v = l->As<TSClass_EGIS_LayerElementarVector>();
    if (kit && v && kit->FindField(String(AFieldName)) >= 0) return v;
  }
  return nullptr;
}

// Throws at the first missing layer or field, and DoSearch wraps that error with the search
// condition. An empty list passes.
void TSClass_EGIS_MapSearchQuery::CheckRequiredLayers(TSClass_EGIS_Map& map) const {
  TSClass_EGIS_MapSearchRequiredLayers* list = RequiredLayers();
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) {
    TSClass_EGIS_MapSearchRequiredLayer* req = list->Layer(i);
    if (!req) continue;
    TSClass_EGIS_LayerElementar* layer = map.GetStavixLayer(req->Name());
    if (!layer) throw EStavixError::CreateResFmt(kEGISMsgLayerNotFound, {req->Name()});
    // Fields are checked on vector layers only; for other kinds, being present in the map is
    // enough.
    if (!layer->IsVectorLayer()) continue;
    gk::GkVectorLayer* kit = layer->AsVectorLayer();
    TSClass_StringList* fields = req->FieldList();
    if (!fields) continue;
    for (int f = 0; f < fields->LineCount(); ++f) {
      const String name = fields->GetString(f);
      if (!kit || kit->FindField(name) < 0)
        throw EStavixError::CreateResFmt(kEGISMsgLayerFieldMissing, {layer->DisplayName(), name});
    }
  }
}

// Returns true and fills extent only when the search is limited to a non-empty visible extent. On
// false, extent is left untouched and Matches applies no filter, which also covers a map without a
// viewer.
bool TSClass_EGIS_MapSearchQuery::SearchExtent(TSClass_EGIS_Map& map, gk::GkExtent& extent) const {
  gk::MapView* view = map.GISView();
  if (SearchExtentType() == mse_VisibleExtent && view && !view->VisibleExtent().IsEmpty()) {
    extent = view->VisibleExtent();
    return true;
  }
  // The map's full extent holds every shape of its layers.
  return false;
}

std::vector<gk::GkShape*> TSClass_EGIS_MapSearchQuery::Matches(TSClass_EGIS_Map& map, gk::GkVectorLayer& layer) const {
  std::vector<gk::GkShape*> shapes = layer.ShapesMatching(SearchCondition());
  gk::GkExtent extent;
  if (!SearchExtent(map, extent)) return shapes;
  std::vector<gk::GkShape*> inside;
  for (gk::GkShape* s : shapes) {
    const gk::GkExtent e = s->Extent();
    // Compares bounding boxes, not outlines, and touching edges count. With a visible X range of 0
    // to 10, a box from 10 to 15 passes the X test and one from 11 to 15 fails. Shapes with an
    // empty extent are dropped.
    if (!e.IsEmpty() && e.XMin <= extent.XMax && e.XMax >= extent.XMin && e.YMin <= extent.YMax &&
        e.YMax >= extent.YMin)
      inside.push_back(s);
  }
  return inside;
}

// Selects the matches of one layer and returns their number. FResultExtent is widened rather than
// reset here, so across the calls from DoSearch it grows to cover the matches of all searched
// layers.
int32_t TSClass_EGIS_MapSearchQuery::SelectMatches(TSClass_EGIS_Map& map, TSClass_EGIS_LayerElementarVector& layer) {
  gk::GkVectorLayer* kit = layer.AsVectorLayer();
  if (!kit) return 0;
  int32_t count = 0;
  map.LockViewer();
  // The status handler runs inside this block with the viewer locked. Whatever throws, the handler
  // included, the lock must be released before the error travels on.
  try {
    int64_t lastUid = 0;
    // The highest uid serves as the 100 percent mark for the progress below.
    for (const auto& s : kit->Shapes()) lastUid = std::max(lastUid, s->Uid());
    for (gk::GkShape* shape : Matches(map, *kit)) {
      if (MoveToResults()) {
        const gk::GkExtent e = shape->Extent();
        // The first match seeds the box; taking the minimum against the unset -1 would pull it
        // towards -1. After that it only grows: X 0 to 10 joined with X 5 to 20 gives 0 to 20.
        if (!FResultExtent.IsSet()) {
          FResultExtent = {e.XMin, e.YMin, e.XMax, e.YMax};
        } else {
          FResultExtent.XMin = std::min(FResultExtent.XMin, e.XMin);
          FResultExtent.YMin = std::min(FResultExtent.YMin, e.YMin);
          FResultExtent.XMax = std::max(FResultExtent.XMax, e.XMax);
          FResultExtent.YMax = std::max(FResultExtent.YMax, e.YMax);
        }
      }
      ++count;
      // Progress is the shape's place in the layer's uid range, not a share of the matches: uid 50
      // with a highest uid of 200 gives 25. The handler is called only when this whole number
      // changes.
      const int32_t percentage = lastUid > 0 ? int32_t(shape->Uid() * 100 / lastUid) : 0;
      if (percentage != FPercentage && OnStatusChanged) {
        FPercentage = percentage;
        OnStatusChanged(this);
      }
      layer.SelectShape(*shape, true);
    }
  } catch (...) {
    map.UnlockViewer();
    throw;
  }
  map.UnlockViewer();
  return count;
}

// Must find a map above the query, otherwise it returns with the earlier results unchanged. A
// failing check ends up in ReRaiseWithMessage.
void TSClass_EGIS_MapSearchQuery::DoSearch(bool DoQueryChecks) {
  TSClass_EGIS_Map* map = Map();
  if (!map) return;
  // Cleared before the checks, so a failed check leaves no text or extent from an earlier search.
  FResultExtent = {};
  FResultString.clear();
  if (DoQueryChecks) {
    try {
      CheckRequiredLayers(*map);
    } catch (const std::exception& e) {
      ReRaiseWithMessage(e, 2, kEGISMsgMapQueryFailed, -1, {SearchCondition()});
    }
  }
  TSClass_EGIS_Layers* layers = map->EGIS_Layers();
  switch (SearchMode()) {
    case msm_SelectAllMatches: {
      map->ClearSelection();
      int32_t sum = 0;
      if (layers)
        for (TSClass_EGIS_LayerElementar* l : layers->VectorLayers())
          if (auto* v = l->As<TSClass_EGIS_LayerElementarVector>(); v && v->UseForSearch())
            sum += SelectMatches(*map, *v);
      // The extent is set only if MoveToResults was on and something matched; otherwise the view
      // stays where it is.
      if (FResultExtent.IsSet())
        map->SetVisibleExtent({FResultExtent.XMin, FResultExtent.YMin, FResultExtent.XMax, FResultExtent.YMax});
      FResultString = GetMessageColonBlank(kEGISMsgMatches) + IntToStr(sum);
      FResultCount = sum;
      break;
    }
    case msm_SelectSuccessively: {
      // The condition is evaluated only on the first call after a reset; later calls just step
      // through the stored pairs. With three matches, the first call shows 1 / 3 and moves the
      // cursor to 1, and the next shows 2 / 3.
      if (FFirstSearch) {
        FFirstSearch = false;
        FResultShapes.clear();
        FCurrentSearchCursor = 0;
        if (layers)
          for (TSClass_EGIS_LayerElementar* l : layers->VectorLayers()) {
            auto* v = l->As<TSClass_EGIS_LayerElementarVector>();
            gk::GkVectorLayer* kit = l->AsVectorLayer();
            if (!v || !kit || !v->UseForSearch()) continue;
            for (gk::GkShape* s : Matches(*map, *kit)) FResultShapes.emplace_back(kit, s->Uid());
          }
      }
      const int32_t total = int32_t(FResultShapes.size());
      // Without matches the result text stays empty, as cleared above.
      if (total > 0) {
        if (FCurrentSearchCursor < total) {
          const auto& [kitLayer, uid] = FResultShapes[size_t(FCurrentSearchCursor)];
          TSClass_EGIS_LayerElementar* owner = map->GetStavixLayerByTatukLayer(kitLayer);
          auto* v = owner ? owner->As<TSClass_EGIS_LayerElementarVector>() : nullptr;
          gk::GkVectorLayer* kit = owner ? owner->AsVectorLayer() : nullptr;
          gk::GkShape* shape = kit ? kit->ShapeByUid(uid) : nullptr;
          // If the layer or the shape has gone since the list was built, this step selects
          // nothing, yet the cursor still moves on.
          if (v && shape) {
            v->SelectShape(*shape, true);
            if (MoveToResults()) {
              map->CenterViewer(shape->Centroid());
              map->FlashShape(*shape);
            }
          }
        }
        FResultString = GetMessageColonBlank(kEGISMsgMatches) + IntToStr(FCurrentSearchCursor + 1) + u" / " +
                        IntToStr(total);
        ++FCurrentSearchCursor;
      }
      FResultCount = total;
      break;
    }
    case msm_HideNotMatching:
      map->ClearSelection();
      if (layers)
        for (TSClass_EGIS_LayerElementar* l : layers->VectorLayers())
          if (auto* v = l->As<TSClass_EGIS_LayerElementarVector>()) v->SetScopeCondition(SearchCondition());
      map->UpdateViewer();
      // Matches are not counted in this mode, and -1 keeps that apart from a search that found 0.
      FResultCount = -1;
      break;
  }
  map->FireMapSelectionChanged();
}

// ----------------------------------------------------------------------------- object search

TThreadResultObj::TThreadResultObj() : FResultUIDs(TS_Stavix::CreateRoot<TSClass_IDList>()) {}

TThreadResultObj::~TThreadResultObj() = default;

// Only stores its arguments: the layers and the result object are kept as plain pointers and stay
// the caller's, while the condition is copied. The worker reads Executor and OnTerminate, so set
// both before Start.
TEGISObjectSearch::TEGISObjectSearch(gk::GkVectorLayer* ALayer, TTSQLayerSourceType ASourceType, bool AUseMergeMode,
                                     gk::GkVectorLayer* ATempResLayer, TThreadResultObj* AThreadResObj,
                                     const String& ACondition)
    : FSourceLayer(ALayer),
      FSourceType(ASourceType),
      FCondition(ACondition),
      FMergeMode(AUseMergeMode),
      FThreadResObj(AThreadResObj),
      FTempResLayer(ATempResLayer) {}

// The explicit join matters although std::jthread joins by itself: FFinished and FError are
// declared after FThread and so are destroyed before it, while a running worker could still write
// to them.
TEGISObjectSearch::~TEGISObjectSearch() {
  if (FThread.joinable()) {
    FThread.request_stop();
    FThread.join();
  }
}

// A second call does nothing until the earlier thread has been joined.
void TEGISObjectSearch::Start() {
  if (FThread.joinable()) return;
  FThread = std::jthread([this](std::stop_token stop) {
    // Execute catches what the search throws and keeps it in FError; an exception leaving a thread
    // function would terminate the process.
    Execute(stop);
    // Set before the notice is queued, so a handler that asks Finished gets true.
    FFinished.store(true);
    if (Executor && OnTerminate) {
      // The notice captures nothing of this object but the handler: the
      // owner may free the search before it processes the notice.
      Executor->Queue(OnTerminate);
    }
  });
  // With an executor the worker takes care of the notice, and this flag stops WaitFor from giving
  // it a second time.
  FNoticeSent = Executor != nullptr;
}

// Only requests the stop and returns at once; Execute notices it between shapes, so WaitFor is
// still needed.
void TEGISObjectSearch::Terminate() {
  if (FThread.joinable()) FThread.request_stop();
}

void TEGISObjectSearch::WaitFor() {
  if (FThread.joinable()) FThread.join();
  if (!FNoticeSent && OnTerminate) {
    // Set before the call, so a handler that itself calls WaitFor, or a later WaitFor, does not
    // run the notice again.
    FNoticeSent = true;
    OnTerminate();
  }
}

// Gathers candidates, narrows them, then writes either their ids or the id of one merged shape.
// Ids are added only after the last stop test, so a stopped search leaves the list empty.
void TEGISObjectSearch::Execute(std::stop_token stop) {
  try {
    // Emptied first, so a shape merged by an earlier run is not taken for a result of this one.
    if (FTempResLayer) FTempResLayer->DeleteAllShapes();
    if (!FThreadResObj) return;
    FThreadResObj->ResultUIDs()->Clear();
    FThreadResObj->HasGeneratedResult = false;
    if (!FSourceLayer) return;
    std::vector<gk::GkShape*> candidates;
    if (FSourceType == lst_Condition) {
      candidates = FSourceLayer->ShapesMatching(FCondition);
    } else {
      candidates.reserve(FSourceLayer->ShapeCount());
      for (const auto& s : FSourceLayer->Shapes()) candidates.push_back(s.get());
    }
    std::vector<gk::GkShape*> found;
    for (gk::GkShape* s : candidates) {
      if (stop.stop_requested()) return;
      // Applies to the selection source only; the other two sources take all their candidates.
      if (FSourceType == lst_activeSelection && !s->Selected()) continue;
      found.push_back(s);
    }
    if (stop.stop_requested()) return;
    // Merging needs at least two shapes. A single find keeps its source uid even in merge mode, so
    // HasGeneratedResult stays false and the id refers to the source layer; when it is true, the
    // id belongs to the temporary layer.
    if (!FMergeMode || found.size() <= 1) {
      for (gk::GkShape* s : found) FThreadResObj->ResultUIDs()->AddID(uint32_t(s->Uid()));
      return;
    }
    // Merged pairwise in id order: the first two, then that with the third ...
    std::sort(found.begin(), found.end(), [](gk::GkShape* a, gk::GkShape* b) { return a->Uid() < b->Uid(); });
    gk::GkGeometry merged = found[0]->Geometry();
    for (size_t i = 1; i < found.size(); ++i) {
      if (stop.stop_requested()) return;
      merged = gk::GkCombine(merged, found[i]->Geometry(), gk::GkCombineType::Union);
    }
    // With no temporary layer to hold the union, or an empty union, the search ends without ids
    // and without an error.
    if (!FTempResLayer || merged.IsEmpty()) return;
    gk::GkShape& shape = FTempResLayer->AddShape(merged);
    FThreadResObj->ResultUIDs()->AddID(uint32_t(shape.Uid()));
    FThreadResObj->HasGeneratedResult = true;
  } catch (...) {
    FError = std::current_exception();
    // An error leaves no ids behind, so the owner has to look at Error to tell a failure from a
    // search that found nothing.
    if (FThreadResObj && FThreadResObj->ResultUIDs()) FThreadResObj->ResultUIDs()->Clear();
  }
}

}  // namespace stavix
