#pragma once
// The raster formats of pictures, shared by the graphic types and the pictures.
#include <cstdint>

namespace stavix {

enum class TStavixImageFormat : uint8_t {
  sifmt_unknown,
  sifmt_jpeg,
  sifmt_jpg,
  sifmt_bmp,
  sifmt_png,
  sifmt_tiff,
  sifmt_ico,
  sifmt_pcx,
  sifmt_tif
};

}  // namespace stavix
