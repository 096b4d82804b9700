#pragma once
// Raster picture decoding: JPEG (libjpeg), PNG (libpng), TIFF (libtiff), GIF
// (giflib), BMP and device-independent bitmaps (our own reader), PCX and ICO
// (GraphicsMagick). Every input is untrusted: sizes are checked against the
// bytes present and the pixel count against the raster limit of the gfx
// layer before anything is allocated. The codec headers stay in
// PictureDecode.cpp.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "graphics/GfxDeviceContext.h"

namespace stavix::gfx {

enum class PictureCodec : uint8_t { Unknown, JPEG, PNG, BMP, TIFF, GIF, ICO, PCX };

// The codec whose signature the bytes begin with.
PictureCodec DetectPictureCodec(std::span<const uint8_t> data);

// A decoded picture: premultiplied 32-bit pixels, the bit count of the
// stored picture (1, 4, 8, 16, 24, 32, 48 or 64) and whether it carries alpha.
struct TRasterPicture {
  TBitmap Bitmap;
  int32_t BitCount = 32;
  bool HasAlpha = false;
  bool Grey = false;
};

// What a decoder raises for malformed, unsupported or too large input.
class EPictureDecode : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes the bytes with the given codec (Unknown: by signature).
TRasterPicture DecodePicture(std::span<const uint8_t> data, PictureCodec codec = PictureCodec::Unknown);

// A device-independent bitmap: the info block (header and colour table) and
// the pixel rows; `bits` may be empty when the rows follow the colour table
// inside `info`. 32-bit rows whose fourth bytes are all 0 are opaque.
TRasterPicture DecodeDIB(std::span<const uint8_t> info, std::span<const uint8_t> bits);

// The most bytes one buffer of a decoded picture may take (32-bit pixels:
// 64 Mi pixels); every decoder checks its buffers against it before it
// allocates them.
inline constexpr int64_t kMaxPictureBytes = int64_t(256) << 20;
// TIFF pictures with more samples per pixel are refused (colour, CMYK or
// colour with alpha and a few extra samples are what the decoder reads).
inline constexpr int kMaxTiffSamplesPerPixel = 8;

// Raises EPictureDecode unless width × height is a picture the gfx layer may
// hold, in at most kMaxPictureBytes as 32-bit pixels.
void CheckRasterSize(int64_t width, int64_t height);

}  // namespace stavix::gfx
