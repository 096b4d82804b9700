#pragma once
// The drawing layers of a graphic document, kept sorted by name (letter
// case significant), with the lookup tables by layer number that the
// drawing code of every element consults.
#include <array>
#include <cstdint>

#include "core/TS_OBJ.h"
#include "graphics/TS_Layer.h"

namespace stavix {

// By layer number 0..255; entry 0 never names a layer.
using TSLO_LayerVisible = std::array<bool, 256>;

class TSClass_Layers : public TS_Stavix {
  STAVIX_CLASS(TSClass_Layers, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  // An empty list gets one visible layer 1 named by message 1079; then the
  // list is sorted and the tables rebuilt.
  void SetDefaults() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_Layer* Layer(int index) const {
    TS_Stavix* o = ObjectAt(index);
    return o ? o->As<TSClass_Layer>() : nullptr;
  }

  // The index of the first layer with that number, -1 when there is none.
  int IdxByNumber(int32_t LayerNumber) const;
  TSClass_Layer* ByNumber(int32_t LayerNumber) const;
  String NameByNumber(int32_t LayerNumber) const;
  // Names compared without regard to letter case, first match in list order.
  bool NumberByName(StringView AName, int32_t& LayerNumber) const;
  int32_t NumberByName(StringView AName) const;
  TSClass_Layer* FindLayer(StringView AName) const;
  // The smallest number 1..255 no layer uses; 0 when all are used.
  int32_t GetFirstFree() const;
  void CreateVisTab();
  // Appends a layer with the first free number and the name, re-sorts the
  // list and rebuilds the tables. With all 255 numbers in use it raises
  // message 60970 and adds nothing.
  TSClass_Layer* AddNewLayer(const String& AName);
  TSClass_Layer* LayerNeeded(const String& AName);
  bool IsSectionObjectLayer(int32_t LayerNumber) const;
  bool IsSitePlanLayer(int32_t LayerNumber) const;
  bool IsEmbeddedLayoutLayer(int32_t LayerNumber) const;
  // Bit Option of the layer's Options; false without such a layer.
  bool IsSpecialLayer(int32_t LayerNumber, int32_t Option) const;
  int32_t CountQVCLayers() const;
  bool HasQVCLayers() const { return CountQVCLayers() > 0; }

  // By number: the layer exists and is visible / is not kept off the screen
  // of a quick-view layout / is not kept off the printer.
  TSLO_LayerVisible LayerVisTab{};
  TSLO_LayerVisible LayerScreenTab{};
  TSLO_LayerVisible LayerPrinterTab{};
  // Target layer of the command that moves the selected elements to another layer.
  uint8_t ChgLayer = 0;

 private:
  void SortLayers();
};

}  // namespace stavix
