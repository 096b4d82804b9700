/*
 * Backs a raster layer with a GDAL data set: attaching the set fills the size, band count,
 * pixel-to-map transform and extent that the other methods work from. Point queries run the
 * transform backwards to find a pixel and read its values from the data set on demand. Placing the
 * raster changes the transform and extent in memory only, and saving carries that placement into
 * the copy it writes. The static writer needs no layer and builds a file from arrays. Both writers
 * fill a staged output and commit it only after the data set is closed and no error was recorded.
 */
#include "maps/GK_RasterLayer.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include "core/StavixTypes.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_FileLayer.h"
#include "maps/GK_GdalSupport.h"

namespace stavix::gk {

using detail::Describe;
using detail::ImportWkt;
using detail::GdalErrorScope;

// A raster holds at most this many pixels per band when written.
constexpr int64_t kMaxWritePixels = int64_t(1) << 28;

// Keeps the GDAL handle type out of the header and closes the data set together with the layer.
struct GkRasterLayer::Impl {
  GDALDatasetH ds = nullptr;
  ~Impl() {
    if (ds) GDALClose(ds);
  }
};

GkRasterLayer::GkRasterLayer() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
GkRasterLayer::~GkRasterLayer() = default;

// Needs an open, non-null data set, since its size and georeferencing are read at once. From here
// on Impl closes the handle.
void GkRasterLayer::AttachDataset(void* dataset) {
  impl_->ds = static_cast<GDALDatasetH>(dataset);
  width_ = GDALGetRasterXSize(impl_->ds);
  height_ = GDALGetRasterYSize(impl_->ds);
  bands_ = GDALGetRasterCount(impl_->ds);
  double g[6];
  if (GDALGetGeoTransform(impl_->ds, g) == CE_None && g[1] != 0) {
    for (int i = 0; i < 6; ++i) geo_[i] = g[i];
  } else {
    // No georeferencing: pixels are map units, the raster's bottom edge on 0.
    geo_[0] = 0;
    geo_[1] = 1;
    geo_[2] = 0;
    // Rows count downwards while map y grows upwards: with 100 rows, row 0 starts at y 100 and the
    // lower edge of the last row is at y 0.
    geo_[3] = height_;
    geo_[4] = 0;
    geo_[5] = -1;
  }
  GkExtent e;
  // All four corners are included because a rotated transform may put the extreme x or y at any of
  // them.
  for (double px : {0.0, double(width_)})
    for (double py : {0.0, double(height_)})
      e.Include(geo_[0] + px * geo_[1] + py * geo_[2], geo_[3] + px * geo_[4] + py * geo_[5]);
  extent_ = e;
  if (const char* wkt = GDALGetProjectionRef(impl_->ds); wkt && *wkt) SetCS(GkCSFromWKT(wkt));
}

void GkRasterLayer::PlaceAt(const GkExtent& e) {
  if (e.IsEmpty() || width_ <= 0 || height_ <= 0) return;
  geo_[0] = e.XMin;
  // An extent 200 wide and 100 high over 400 x 100 pixels gives steps of 0.5 and -1 map units.
  geo_[1] = (e.XMax - e.XMin) / width_;
  geo_[2] = 0;
  geo_[3] = e.YMax;
  geo_[4] = 0;
  geo_[5] = -(e.YMax - e.YMin) / height_;
  extent_ = e;
}

std::vector<double> GkRasterLayer::ValuesAt(double x, double y) const {
  std::vector<double> out;
  if (!impl_->ds) return out;
  double inv[6];
  if (!GDALInvGeoTransform(const_cast<double*>(geo_), inv)) return out;
  double px = inv[0] + x * inv[1] + y * inv[2];
  double py = inv[3] + x * inv[4] + y * inv[5];
  // Written as a negated test so that NaN coordinates are refused too. The far edges are
  // exclusive: with a width of 10, px = 10 would be column 10, one past the last.
  if (!(px >= 0 && py >= 0 && px < width_ && py < height_)) return out;
  int ix = int(std::floor(px)), iy = int(std::floor(py));
  GdalErrorScope errors;
  for (int b = 1; b <= bands_; ++b) {
    double v = 0;
    GDALRasterBandH band = GDALGetRasterBand(impl_->ds, b);
    // One unreadable band drops the values already gathered, so a non-empty result always has band
    // b at index b - 1.
    if (!band || GDALRasterIO(band, GF_Read, ix, iy, 1, 1, &v, 1, 1, GDT_Float64, 0, 0) != CE_None) return {};
    out.push_back(v);
  }
  return out;
}

std::optional<double> GkRasterLayer::BandValueAt(double x, double y, int32_t band) const {
  auto values = ValuesAt(x, y);
  if (band < 0 || size_t(band) >= values.size()) return std::nullopt;
  return values[size_t(band)];
}

namespace {

void SetProjection(GDALDatasetH ds, const GkCoordSystem& cs) {
  if (cs.IsUnknown()) return;
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  // GDALSetSpatialRef stores its own copy, so the reference is destroyed below in either case.
  if (ImportWkt(srs, cs.WKT()) == OGRERR_NONE) GDALSetSpatialRef(ds, srs);
  OSRDestroySpatialReference(srs);
}

}  // namespace

bool GkRasterLayer::SaveAsGeoTIFF(const String& fileName) const {
  if (!impl_->ds || !GkIsLocalFileName(fileName)) return false;
  detail::EnsureGdal();
  GdalErrorScope errors;
  GDALDriverH drv = GDALGetDriverByName("GTiff");
  if (!drv) return false;
  detail::StagedOutput out(fileName);
  GDALDatasetH copy = GDALCreateCopy(drv, out.StagedName().c_str(), impl_->ds, FALSE, nullptr, nullptr, nullptr);
  if (!copy) return false;
  // Replaces the georeferencing copied from the source, so a raster positioned by PlaceAt keeps
  // that position in the file.
  GDALSetGeoTransform(copy, const_cast<double*>(geo_));
  SetProjection(copy, CS());
  // Closing flushes pending blocks, and a write may fail only then; hence the error check and the
  // commit come after it.
  GDALClose(copy);
  if (!errors.LastMessage().empty()) return false;
  out.Commit();
  return true;
}

void GkRasterLayer::WriteGeoTIFF(const String& fileName, const GkExtent& e, int32_t width, int32_t height,
                                 const std::vector<std::vector<float>>& bands, int32_t epsg) {
  if (!GkIsLocalFileName(fileName)) throw GkError("not a local file name: " + ToUtf8(fileName));
  // The product is taken in 64 bits: 50000 x 50000 is 2.5 billion, which would overflow int32_t
  // before the limit could refuse it.
  if (width <= 0 || height <= 0 || bands.empty() || int64_t(width) * height > kMaxWritePixels)
    throw GkError("bad raster size");
  // GDALRasterIO reads width * height floats straight from each vector, so a shorter one would be
  // read past its end.
  for (const auto& b : bands)
    if (b.size() != size_t(width) * size_t(height)) throw GkError("a band has the wrong number of values");
  detail::EnsureGdal();
  GdalErrorScope errors;
  GDALDriverH drv = GDALGetDriverByName("GTiff");
  if (!drv) throw GkError("GDAL lacks the GTiff driver");
  detail::StagedOutput out(fileName);
  GDALDatasetH ds = GDALCreate(drv, out.StagedName().c_str(), width, height, int(bands.size()), GDT_Float32, nullptr);
  if (!ds) throw GkError(Describe("the raster cannot be created", fileName));
  double g[6] = {e.XMin, (e.XMax - e.XMin) / width, 0, e.YMax, 0, -(e.YMax - e.YMin) / height};
  GDALSetGeoTransform(ds, g);
  SetProjection(ds, GkCSByEPSG(epsg));
  bool ok = true;
  for (size_t b = 0; b < bands.size(); ++b) {
    GDALRasterBandH band = GDALGetRasterBand(ds, int(b + 1));
    // A failed band only clears the flag, so the data set is still closed below before the error
    // is thrown.
    if (GDALRasterIO(band, GF_Write, 0, 0, width, height, const_cast<float*>(bands[b].data()), width, height,
                     GDT_Float32, 0, 0) != CE_None)
      ok = false;
  }
  GDALClose(ds);
  if (!ok || !errors.LastMessage().empty()) throw GkError(Describe("the raster cannot be written", fileName));
  out.Commit();
}

}  // namespace stavix::gk
