// The GIS kit's readers: the first byte chooses the reader, the rest is its
// input. 0: a coordinate system definition (".PRJ" text); 1: a WMS
// capabilities document; 2 and above: a file layer of one of the allowed
// single-file kinds, opened through the allowed drivers and read into the
// kit's layer (vector shapes and fields, raster values at its centre).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/StavixTypes.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_FileLayer.h"
#include "maps/GK_RasterLayer.h"
#include "maps/GK_VectorLayer.h"
#include "maps/GK_WebLayer.h"

using namespace stavix;
using namespace stavix::gk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  static const char* kExt[] = {"geojson", "csv", "kml", "gml", "dxf", "tif", "png", "jpg", "grd", "img"};
  switch (data[0]) {
    case 0: {
      GkCoordSystem cs = GkCSFromWKT(input);
      double x = 1, y = 2;
      GkConvertPoint(cs, GkWGS84(), x, y);
      break;
    }
    case 1:
      try {
        GkParseWMSCapabilities(input);
      } catch (const GkError&) {
      }
      break;
    default: {
      const char* ext = kExt[(data[0] - 2) % (sizeof kExt / sizeof kExt[0])];
      auto file = std::filesystem::temp_directory_path() /
                  ("fuzz-gis-" + std::to_string(getpid()) + "." + ext);
      std::ofstream(file, std::ios::binary) << input;
      try {
        auto layer = GkOpenFileLayer(FromUtf8(file.string()), u"fuzz");
        if (layer->IsRaster()) {
          GkExtent e = layer->Extent();
          static_cast<GkRasterLayer&>(*layer).ValuesAt((e.XMin + e.XMax) / 2, (e.YMin + e.YMax) / 2);
        } else if (layer->IsVector()) {
          auto& v = static_cast<GkVectorLayer&>(*layer);
          for (const auto& s : v.Shapes()) s->Centroid();
        }
      } catch (const GkError&) {
      }
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
  }
  return 0;
}
