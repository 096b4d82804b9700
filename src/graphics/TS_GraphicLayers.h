#pragma once
// The drawing layers of a graphic document with its active layer and the
// switch that makes editing act on every visible layer.
#include <cstdint>

#include "core/TS_OBJ.h"
#include "graphics/TS_Layers.h"

namespace stavix {

// Properties: 1 Layers (child), 2 ActLayer (byte, 1 when missing),
// 3 UseAllLayers (boolean).
class TSClass_GraphicLayers : public TS_Stavix {
  STAVIX_CLASS(TSClass_GraphicLayers, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void InitHelpClassID() override { SetHelpClassID(2404); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 11; }

  TSClass_Layers* Layers() const { return GetChild<TSClass_Layers>(1); }
  uint8_t ActLayer() const { return GetPVByte(2); }
  void SetActLayer(uint8_t v) { SetPVByte(2, v); }
  bool UseAllLayers() const { return GetPVBoolean(3); }
  void SetUseAllLayers(bool v) { SetPVBoolean(3, v); }

  // Finds or adds the named layer, sets its visibility, rebuilds the tables
  // and, with Activate, makes it the active layer.
  TSClass_Layer* LayerNeeded(const String& AName, bool Visible, bool Activate);

  bool IsQVC = false;
  int32_t SelectedLayer = 0;
};

// Adds the layer classes to the class registry (once).
void AddGraphicLayerClasses();

}  // namespace stavix
