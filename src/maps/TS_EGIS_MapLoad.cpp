// The map document and its view: building the layers into a view, the
// counting of loaded layers, the layer order and groups, the layers added,
// refreshed and removed while the map is open, and the extent of the map.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_Layer.h"
#include "maps/GK_MapView.h"
#include "maps/TS_EGISConverter.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/TS_EGISQueryLayer.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGIS_Map.h"
#include "maps/TS_EGIS_MapSearchQuery.h"
#include "graphics/GfxDeviceContext.h"

namespace stavix {

namespace {

// Resets a flag when it leaves its scope, also on failure.
struct FlagScope {
  bool& flag;
  explicit FlagScope(bool& f) : flag(f) { flag = true; }
  ~FlagScope() { flag = false; }
};

}  // namespace

TSClass_EGIS_Map::~TSClass_EGIS_Map() = default;

void TSClass_EGIS_Map::FreeRuntimeFields() {
  if (FGISView) FGISView->Hierarchy().Clear();
  // the kit layers of the hidden view go with it: the layers forget them first
  if (FScreenDumpGIS) {
    if (TSClass_EGIS_Layers* layers = EGIS_Layers())
      for (int i = 0; i < layers->Count(); ++i)
        if (TSClass_EGIS_LayerElementar* l = layers->Layer(i); l && FScreenDumpGIS->IndexOf(l->TatukLayer()) >= 0)
          l->ForgetTatukLayer();
    if (FGISView == FScreenDumpGIS.get()) FGISView = nullptr;
    FScreenDumpGIS.reset();
  }
  FScreenBuffer.reset();
  FMapSearchQuery.reset();
  FWebMapTemplate.reset();
  inherited::FreeRuntimeFields();
}

// ----------------------------------------------------------------------------- loading

void TSClass_EGIS_Map::LoadMapSettings(gk::MapView* AGISView, TEGIS_LoadMode ALoadMode) {
  FlagScope loading(FMapInLoadSettings);
  TSClass_EGIS_Layers* layers = EGIS_Layers();
  // the view drops its items: the layers forget the kit layers it held
  if (FGISView || AGISView) {
    for (int i = 0; i < layers->Count(); ++i) {
      TSClass_EGIS_LayerElementar* l = layers->Layer(i);
      if (!l || !l->TatukLayer()) continue;
      if ((FGISView && FGISView->IndexOf(l->TatukLayer()) >= 0) ||
          (AGISView && AGISView->IndexOf(l->TatukLayer()) >= 0))
        l->ForgetTatukLayer();
    }
  }
  FGISView = AGISView;
  FActiveLayer = nullptr;
  if (FGISView) {
    FGISView->Clear();
    FGISView->SetCS(gk::GkCoordSystem());
  }
  {
    std::lock_guard<std::mutex> lock(FLock);
    FActiveLoaders = 0;
    FLoadedLayers = 0;
    FMapLoadedFired = false;
  }
  // No progress maximum or per-layer progress text is set: the service has
  // no one to show them to, and the process-wide progress object is shared
  // by requests that load maps at the same time.
  StartBuildTimeStamp = Ext_Str::NowDateTime();
  FinalizeBuildTimeStamp = 0;
  PORTAL_ConnectMapObjectLinks(FCurrentMapADC);

  const int count = layers->Count();
  for (int i = 0; i < count; ++i) {
    TSClass_EGIS_LayerElementar* layer = layers->Layer(i);
    if (!layer) continue;
    {
      std::lock_guard<std::mutex> lock(FLock);
      ++FActiveLoaders;
    }
    ConnectLayer(layer);
    layer->FOnLayerLoaded = [this](TSClass_EGIS_LayerElementar* l) { OnMapLayerLoaded(l); };
    layer->StartBuildTimeStamp = Ext_Str::NowDateTime();
    try {
      layer->BuildLayer(ALoadMode);
    } catch (const std::exception& e) {
      // a layer that raises still reports, with the reason in its errors
      std::vector<String> lines;
      GetErrorsReversed(e, lines);
      layer->ErrorStackRef().push_back(layer->MsgLoadError());
      layer->ErrorStackRef().insert(layer->ErrorStackRef().end(), lines.begin(), lines.end());
      OnMapLayerLoaded(layer);
    }
  }
  FWasInitialized = true;
  if (count == 0 || ALoadMode == UseCompleteLoading) {
    // layers that were not built (inactive layers of a hidden map) never
    // report: the groups are built here then
    if (FinalizeBuildTimeStamp == 0) {
      Hierarchy_Build();
      FinalizeBuildTimeStamp = Ext_Str::NowDateTime();
    }
    FinishMapLoad();
  }
}

void TSClass_EGIS_Map::OnMapLayerLoaded(TSClass_EGIS_LayerElementar* layer) {
  if (layer) layer->FinalizeBuildTimeStamp = Ext_Str::NowDateTime();
  const int count = EGIS_Layers()->Count();
  int32_t active, loaded;
  bool report = false;
  {
    std::lock_guard<std::mutex> lock(FLock);
    if (FActiveLoaders > 0) {
      ++FLoadedLayers;
      --FActiveLoaders;
      report = true;
    }
    active = FActiveLoaders;
    loaded = FLoadedLayers;
  }
  // the event fires after the lock is released
  if (report && OnMapLoadProgress) OnMapLoadProgress(loaded, count);
  if (active == 0 && loaded == count) {
    if (FGISView && FGISView->ItemCount() == size_t(loaded)) SyncLayerOrder();
    Hierarchy_Build();
    FinalizeBuildTimeStamp = Ext_Str::NowDateTime();
    FinishMapLoad();
  }
}

void TSClass_EGIS_Map::FinishMapLoad() {
  const TSClass_EGIS_MapSettings* settings = GetMapSettings();
  if (FGISView && settings && settings->EPSGCode() != 0)
    FGISView->SetCS(TEGISFormatConverter::GetCSByEPSG(int32_t(settings->EPSGCode())));
  {
    // a complete load finishes after the last report and at its end: the
    // event fires once per load
    std::lock_guard<std::mutex> lock(FLock);
    if (FMapLoadedFired) return;
    FMapLoadedFired = true;
  }
  if (OnMapLoaded) OnMapLoaded(this);
}

// ----------------------------------------------------------------------------- order and groups

void TSClass_EGIS_Map::SyncLayerOrder() {
  if (!FGISView) return;
  // Each move puts one item at its collection index; the walk starts again
  // after a move. Bounded: n moves per item at most.
  const size_t n = FGISView->ItemCount();
  size_t moves = 0;
  size_t i = 0;
  while (i < FGISView->ItemCount() && moves <= n * n) {
    const gk::GkLayer* item = FGISView->Item(i);
    const int target = GetStavixLayerIndexByTatukLayer(item);
    if (target >= 0 && size_t(target) != i && size_t(target) < FGISView->ItemCount()) {
      FGISView->Move(item, size_t(target));
      ++moves;
      i = 0;
      continue;
    }
    ++i;
  }
}

void TSClass_EGIS_Map::Hierarchy_Build() {
  if (!FGISView) return;
  gk::GkHierarchy& groups = FGISView->Hierarchy();
  const String stored = GetMapSettings() ? GetMapSettings()->Hierarchy() : String();
  if (!stored.empty()) {
    try {
      groups.ParseHierarchy(stored);
      FGISView->Update();
      return;
    } catch (const std::exception& e) {
      // a stored text the view cannot read leaves the layers in one group
      if (OnMapMessage) OnMapMessage(ExceptionMessage(e));
    }
  }
  groups.Clear();
  const String name = GetMessage(kEGISMsgAllLayerGroup);
  gk::GkLayerGroup& all = groups.CreateGroup(name, name);
  const TSClass_EGIS_Layers* layers = EGIS_Layers();
  for (int i = 0; i < layers->Count(); ++i)
    if (const TSClass_EGIS_LayerElementar* l = layers->Layer(i);
        l && l->TatukLayer() && FGISView->IndexOf(l->TatukLayer()) >= 0)
      groups.AddLayer(all, l->TatukLayer()->Name());
  FGISView->Update();
}

// ----------------------------------------------------------------------------- layers of an open map

void TSClass_EGIS_Map::OnDragDropLayerLoaded(TSClass_EGIS_LayerElementar* layer) {
  // Without a view (a layer made for an export) a layer that failed stays
  // in the map with its errors, so that its caller can say why it failed.
  if (!layer || !FGISView) return;
  if (layer->HasLoadErrors()) {
    // a layer that failed is taken out again without a message
    if (layer->TatukLayer() && FGISView->IndexOf(layer->TatukLayer()) >= 0) {
      FGISView->Remove(layer->TatukLayer());
      layer->ForgetTatukLayer();
    }
    EGIS_Layers()->FreeCollectionItem(layer);
    return;
  }
  gk::GkLayer* kit = layer->TatukLayer();
  if (!kit) return;
  if (!WebLayerTypes.Contains(layer->LayerType())) {
    const gk::GkExtent e = FGISView->ProjectedExtent(*kit);
    if (!e.IsEmpty()) FGISView->SetVisibleExtent(e);
  }
  FGISView->Update();
  const String name = GetMessage(kEGISMsgAllLayerGroup);
  gk::GkHierarchy& groups = FGISView->Hierarchy();
  gk::GkLayerGroup* group = groups.FindGroup(name);
  if (!group) group = &groups.CreateGroup(name, name);
  groups.AddLayer(*group, kit->Name());
}

void TSClass_EGIS_Map::OnRefreshLayerLoaded(TSClass_EGIS_LayerElementar* layer) {
  FActiveLayer = layer ? layer->TatukLayer() : nullptr;
  SyncLayerOrder();
  if (FGISView) FGISView->Update();
  if (OnMapActiveLayerContentChanged) OnMapActiveLayerContentChanged(this);
}

void TSClass_EGIS_Map::RemoveEGISLayer(int AIndex) {
  TSClass_EGIS_LayerElementar* layer = GetLayer(AIndex);
  if (!layer) return;
  if (FGISView && layer->TatukLayer()) {
    if (FActiveLayer == layer->TatukLayer()) FActiveLayer = nullptr;
    FGISView->Hierarchy().RemoveLayer(layer->TatukLayer()->Name());
    FGISView->Remove(layer->TatukLayer());
  }
  layer->ForgetTatukLayer();
  EGIS_Layers()->FreeCollectionItem(layer);
}

bool TSClass_EGIS_Map::RefreshLayer(TSClass_EGIS_LayerElementar* ALayer, bool DoParamRefresh) {
  if (!ALayer) return false;
  GetCurrentMapSettingsFromGIS(ControlStatusModes({scs_ActiveLayer}));
  if (DoParamRefresh && !ALayer->BeforeRefresh()) return false;
  LockViewer();
  try {
    if (FGISView && ALayer->TatukLayer()) {
      if (FActiveLayer == ALayer->TatukLayer()) FActiveLayer = nullptr;
      FGISView->Remove(ALayer->TatukLayer());
    }
    ALayer->ForgetTatukLayer();
    ConnectLayer(ALayer);
    ALayer->FOnLayerLoaded = [this](TSClass_EGIS_LayerElementar* l) { OnRefreshLayerLoaded(l); };
    ALayer->BuildLayer(UseCompleteLoading);
  } catch (...) {
    UnlockViewer();
    throw;
  }
  UnlockViewer();
  return true;
}

void TSClass_EGIS_Map::GetCurrentMapSettingsFromGIS(TEGIS_ControlStatusModes ARefreshMode) {
  if (!FWasInitialized || FMapInLoadSettings) return;
  const TSClass_EGIS_Layers* layers = EGIS_Layers();
  if (ARefreshMode & (1u << scs_AllLayers)) {
    for (int i = 0; i < layers->Count(); ++i)
      if (TSClass_EGIS_LayerElementar* l = layers->Layer(i); l && l->TatukLayer()) l->GetLayerParamsFromGIS();
  }
  if (ARefreshMode & (1u << scs_ActiveLayer)) {
    if (TSClass_EGIS_LayerElementar* active = ActiveStavixLayer(); active && active->TatukLayer())
      active->GetLayerParamsFromGIS();
  }
  if ((ARefreshMode & (1u << scs_LayerGroup)) && FGISView) {
    const String text = FGISView->Hierarchy().GetHierarchy();
    if (!text.empty()) GetMapSettings()->SetHierarchy(text);
  }
}

// ----------------------------------------------------------------------------- extent

gk::GkExtent TSClass_EGIS_Map::ProjectedExtent() const {
  gk::GkExtent result = gk::GkExtent::World();
  bool first = true;
  const TSClass_EGIS_Layers* layers = EGIS_Layers();
  for (int i = 0; layers && i < layers->Count(); ++i) {
    const TSClass_EGIS_LayerElementar* l = layers->Layer(i);
    if (!l || !l->TatukLayer() || WebLayerTypes.Contains(l->LayerType())) continue;
    const gk::GkExtent e = FGISView ? FGISView->ProjectedExtent(*l->TatukLayer()) : l->TatukLayer()->Extent();
    // a layer without shapes has no extent to give
    if (e.IsEmpty()) continue;
    if (first) {
      result = e;
      first = false;
    } else {
      result.XMin = std::min(result.XMin, e.XMin);
      result.YMin = std::min(result.YMin, e.YMin);
      result.XMax = std::max(result.XMax, e.XMax);
      result.YMax = std::max(result.YMax, e.YMax);
    }
  }
  return result;
}

void TSClass_EGIS_Map::FullExtent() {
  if (FGISView && !FGISView->IsEmpty()) FGISView->SetVisibleExtent(ProjectedExtent());
}

TCoordString TSClass_EGIS_Map::GetCenter() const {
  const gk::GkExtent e = ProjectedExtent();
  const int decimals = GetMapSettings() ? GetMapSettings()->CoordDisplayDecimals() : 2;
  return {Ext_Str::FloatToDotStrFixed(decimals, e.XMin + (e.XMax - e.XMin) / 2),
          Ext_Str::FloatToDotStrFixed(decimals, e.YMin + (e.YMax - e.YMin) / 2)};
}

bool TSClass_EGIS_Map::ProjectionUsed() const { return FGISView && FGISView->CS().EPSG() != 0; }

// ----------------------------------------------------------------------------- the map as host of its layers

gk::GkCoordSystem TSClass_EGIS_Map::ViewerCS() const { return FGISView ? FGISView->CS() : gk::GkCoordSystem(); }

void TSClass_EGIS_Map::SetVisibleExtent(const gk::GkExtent& e) {
  if (FGISView) FGISView->SetVisibleExtent(e);
}

void TSClass_EGIS_Map::LockViewer() {
  if (FGISView) FGISView->Lock();
}

void TSClass_EGIS_Map::UnlockViewer() {
  if (FGISView) FGISView->Unlock();
}

void TSClass_EGIS_Map::UpdateViewer() {
  if (FGISView) FGISView->Update();
}

void TSClass_EGIS_Map::AddLayerToViewer(std::unique_ptr<gk::GkLayer> layer) {
  if (!layer) return;
  if (FGISView) {
    FGISView->Add(std::move(layer));
    return;
  }
  // without a view the layer that made it keeps it
  if (TSClass_EGIS_LayerElementar* owner = GetStavixLayerByTatukLayer(layer.get())) owner->SetTatukLayer(std::move(layer));
}

gk::GkPoint TSClass_EGIS_Map::ScreenToMap(const TEGISScreenPoint& p) const {
  return FGISView ? FGISView->ScreenToMap(p.X, p.Y) : IEGISMapHost::ScreenToMap(p);
}

gk::GkExtent TSClass_EGIS_Map::ScreenRectToMap(const TEGISScreenRect& r) const {
  return FGISView ? FGISView->ScreenRectToMap(TRect{r.Left, r.Top, r.Right, r.Bottom})
                  : IEGISMapHost::ScreenRectToMap(r);
}

double TSClass_EGIS_Map::ViewerZoom() const { return FGISView ? FGISView->Zoom() : 1; }

void TSClass_EGIS_Map::SetViewerZoom(double zoom) {
  if (FGISView && zoom > 0) FGISView->SetZoom(zoom);
}

void TSClass_EGIS_Map::CenterViewer(const gk::GkPoint& p) {
  if (FGISView) FGISView->CenterOn(p);
}

}  // namespace stavix
