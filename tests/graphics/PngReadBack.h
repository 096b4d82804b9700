// A PNG read back by libpng for the tests: the header as stored, the pHYs
// chunk and the pixels expanded to 8-bit RGB (a palette looked up, alpha
// and 16-bit samples stripped). Ok is false when the bytes are no PNG.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix::testpng {

struct TPngReadBack {
  bool Ok = false;
  int ColourType = -1, BitDepth = 0;
  png_uint_32 Width = 0, Height = 0, PpmX = 0, PpmY = 0;
  int Unit = -1;
  std::vector<uint8_t> Rgb;
  // Whether the pixel is dark in all three channels.
  bool Dark(uint32_t x, uint32_t y) const {
    const uint8_t* p = &Rgb[(size_t(y) * Width + x) * 3];
    return p[0] < 128 && p[1] < 128 && p[2] < 128;
  }
};

inline TPngReadBack ReadPngBack(const Bytes& data) {
  struct Source {
    const Bytes* Data;
    size_t At = 0;
  } src{&data};
  TPngReadBack r;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return TPngReadBack();
  }
  png_set_read_fn(png, &src, [](png_structp p, png_bytep out, png_size_t n) {
    auto* s = static_cast<Source*>(png_get_io_ptr(p));
    if (s->At + n > s->Data->size()) png_error(p, "short");
    std::memcpy(out, s->Data->data() + s->At, n);
    s->At += n;
  });
  png_read_info(png, info);
  r.Width = png_get_image_width(png, info);
  r.Height = png_get_image_height(png, info);
  r.ColourType = png_get_color_type(png, info);
  r.BitDepth = png_get_bit_depth(png, info);
  png_get_pHYs(png, info, &r.PpmX, &r.PpmY, &r.Unit);
  png_set_expand(png);
  png_set_strip_alpha(png);
  png_set_strip_16(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(r.Width) * 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    return TPngReadBack();
  }
  r.Rgb.resize(size_t(r.Width) * r.Height * 3);
  for (png_uint_32 y = 0; y < r.Height; ++y) png_read_row(png, &r.Rgb[size_t(y) * r.Width * 3], nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  r.Ok = true;
  return r;
}

}  // namespace stavix::testpng
