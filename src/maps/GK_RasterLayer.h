#pragma once
// Raster layers of the kit over GDAL (GeoTIFF, JPEG, PNG, Surfer grid, ERDAS
// image): extent from the file's georeferencing (or set by the caller, as for
// a placed PNG), band values at a map point.
//
// Threads: the layer owns its GDAL data set handle alone; it is opened by the
// thread that opens the layer and closed in the destructor. Never share a
// raster layer between threads.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/StavixTypes.h"
#include "maps/GK_Layer.h"
#include "maps/GK_Types.h"

namespace stavix::gk {

class GkRasterLayer : public GkLayer {
 public:
  ~GkRasterLayer() override;
  GkLayerKind Kind() const override { return GkLayerKind::Raster; }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t BandCount() const { return bands_; }

  // Places the raster on the map: the file's pixels fill the extent (used
  // for a file without georeferencing).
  void PlaceAt(const GkExtent& e);

  // The values of every band of the pixel at the map point (empty when the
  // point is outside the raster).
  std::vector<double> ValuesAt(double x, double y) const;
  // The value of one band (0-based) at the map point, or nothing.
  std::optional<double> BandValueAt(double x, double y, int32_t band) const;

  // Writes the raster (all bands) as a GeoTIFF with the layer's extent and
  // coordinate system. False when it cannot be written.
  bool SaveAsGeoTIFF(const String& fileName) const;

  // Creates a GeoTIFF file of float bands (row-major, top row first, one
  // vector per band) covering the extent; for test fixtures and exports.
  static void WriteGeoTIFF(const String& fileName, const GkExtent& e, int32_t width, int32_t height,
                           const std::vector<std::vector<float>>& bands, int32_t epsg);

 private:
  friend std::unique_ptr<GkLayer> GkOpenFileLayer(const String&, const String&);
  GkRasterLayer();
  // Takes the opened GDAL data set (a GDALDatasetH) over.
  void AttachDataset(void* dataset);
  struct Impl;
  std::unique_ptr<Impl> impl_;  // the GDAL data set
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t bands_ = 0;
  double geo_[6] = {0, 1, 0, 0, 0, -1};  // pixel to map transform
};

}  // namespace stavix::gk
