// Feeds arbitrary bytes to the picture decoders, chosen by the first byte:
// by signature, JPEG, PNG, BMP, TIFF, GIF, a device-independent bitmap
// (info block and rows), and a metafile (EMF or placeable WMF) measured and
// played onto a small raster page. A decoded picture must stay within the
// raster limit; anything else is refused with the decoder's error.
#include <span>

#include "FuzzInput.h"
#include "graphics/GfxCairo.h"
#include "graphics/MetafilePlay.h"
#include "graphics/PictureDecode.h"

using namespace stavix;
using namespace stavix::gfx;

namespace {

void CheckDecoded(const TRasterPicture& p) {
  STAVIX_FUZZ_CHECK(p.Bitmap.Width >= 0 && p.Bitmap.Height >= 0);
  STAVIX_FUZZ_CHECK(p.Bitmap.Pixels.size() == size_t(p.Bitmap.Width) * size_t(p.Bitmap.Height));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  fuzz::Input in(data, size);
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(in.Rest.data()), in.Rest.size());
  static const PictureCodec codecs[] = {PictureCodec::Unknown, PictureCodec::JPEG, PictureCodec::PNG,
                                        PictureCodec::BMP,     PictureCodec::TIFF, PictureCodec::GIF};
  try {
    const int mode = in.Selector % 8;
    if (mode < 6) {
      (void)DetectPictureCodec(bytes);
      CheckDecoded(DecodePicture(bytes, codecs[mode]));
    } else if (mode == 6) {
      // The info block is the first part, the rows the second (which may be empty).
      const auto parts = in.Parts(2);
      const auto span = [](std::string_view v) {
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(v.data()), v.size());
      };
      CheckDecoded(DecodeDIB(span(parts[0]), span(parts[1])));
    } else {
      int32_t w = 0, h = 0;
      MetafileSize(bytes, w, h);
      CairoRasterDC dc(64, 48);
      PlayMetafile(bytes, dc, TRect{2, 2, 62, 46});
    }
  } catch (const std::exception&) {
  }
  return 0;
}
