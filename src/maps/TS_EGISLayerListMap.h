#pragma once

#include <memory>
#include <vector>

#include "core/TS_OBJ.h"
#include "maps/GK_Layer.h"
#include "maps/TS_EGISLayers.h"
#include "maps/TS_EGISMapSettings.h"

namespace stavix {

class TSDODatabase;

// A map without a view: its layers (child 1), its settings (child 2) and
// the database its query layers read; the kit layers it is handed are kept
// in a plain list. Layers built outside a map document (the developer tool's
// exports) use it as their host.
class TSClass_EGIS_LayerListMap : public TS_Stavix, public IEGISMapHost {
  STAVIX_CLASS(TSClass_EGIS_LayerListMap, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_EGIS_Layers* MapLayers() const override { return GetChild<TSClass_EGIS_Layers>(1); }
  TSClass_EGIS_MapSettings* MapSettings() const override { return GetChild<TSClass_EGIS_MapSettings>(2); }
  TSDODatabase* MapDatabase() const override { return Database; }
  bool HasGISView() const override { return true; }
  void AddLayerToViewer(std::unique_ptr<gk::GkLayer> layer) override { Viewer.push_back(std::move(layer)); }

  TSDODatabase* Database = nullptr;
  std::vector<std::unique_ptr<gk::GkLayer>> Viewer;
};

}  // namespace stavix
