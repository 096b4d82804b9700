#pragma once
// The abstract kit layer: name, caption, look settings, parameter list,
// coordinate system and extent. Concrete layers: GkVectorLayer (shapes in
// memory), GkRasterLayer (a raster file), GkWebLayer (WMS and tile services).
//
// Threads: a layer belongs to one thread at a time; a layer that holds a GDAL
// handle owns it alone. `Lock` is the layer's own lock for writers that add
// shapes while another thread may read (the loader's shape creation).
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/StavixTypes.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_Types.h"

namespace stavix::gk {

enum class GkLayerKind : uint8_t { Vector, Raster, WMS, TMS };

class GkLayer {
 public:
  virtual ~GkLayer() = default;
  GkLayer(const GkLayer&) = delete;
  GkLayer& operator=(const GkLayer&) = delete;

  virtual GkLayerKind Kind() const = 0;
  bool IsVector() const { return Kind() == GkLayerKind::Vector; }
  bool IsRaster() const { return Kind() == GkLayerKind::Raster; }

  // Name (unique in a viewer) and caption (legend text).
  const String& Name() const { return name_; }
  void SetName(String v) { name_ = std::move(v); }
  const String& Caption() const { return caption_; }
  void SetCaption(String v) { caption_ = std::move(v); }
  // The file or service address the layer was made from (empty for memory
  // layers).
  const String& Path() const { return path_; }

  bool Active() const { return active_; }
  void SetActive(bool v) { active_ = v; }
  bool Collapsed() const { return collapsed_; }
  void SetCollapsed(bool v) { collapsed_ = v; }
  // 0..100 (100 = opaque).
  uint8_t Transparency() const { return transparency_; }
  void SetTransparency(uint8_t v) { transparency_ = v > 100 ? 100 : v; }
  bool LabelsOnTop() const { return labelsOnTop_; }
  void SetLabelsOnTop(bool v) { labelsOnTop_ = v; }
  uint32_t CodePage() const { return codePage_; }
  void SetCodePage(uint32_t v) { codePage_ = v; }

  // The parameter list (look of the layer): Name=Value pairs in order.
  // SaveParamsToText writes one "Name=Value" line each (CR LF between);
  // LoadParamsFromText replaces the list from such lines (lines without "="
  // and empty lines are skipped). Names compare ignoring ASCII case.
  String Param(const String& name) const;
  void SetParam(const String& name, const String& value);
  const std::vector<std::pair<String, String>>& Params() const { return params_; }
  String SaveParamsToText() const;
  void LoadParamsFromText(const String& text);

  const GkCoordSystem& CS() const { return cs_; }
  void SetCS(GkCoordSystem cs) { cs_ = std::move(cs); }

  // The layer's extent in its own coordinates (empty when it has nothing).
  virtual GkExtent Extent() const { return extent_; }
  void SetExtent(const GkExtent& e) { extent_ = e; }

  std::mutex& Lock() const { return lock_; }

 protected:
  GkLayer() = default;
  String path_;
  GkExtent extent_;

 private:
  String name_;
  String caption_;
  bool active_ = true;
  bool collapsed_ = false;
  uint8_t transparency_ = 100;
  bool labelsOnTop_ = true;
  uint32_t codePage_ = 0;
  std::vector<std::pair<String, String>> params_;
  GkCoordSystem cs_;
  mutable std::mutex lock_;
};

}  // namespace stavix::gk
