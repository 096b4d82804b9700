/*
 * Holds, draws and converts pictures. A metafile is kept as its bytes and replayed into a device
 * context, while a raster picture is decoded into 32-bit pixels with premultiplied alpha. The
 * effects leave those pixels alone: coloring, vignette and transparency are cached bitmaps that
 * build on one another and must be prepared in that order, and the shadow is made from the picture
 * itself. A prepared bitmap stays until its Prepare method is called with false or Clear runs, and
 * DrawWithEffects shows the last one of the chain. The free functions find picture files, write
 * PNG, reduce colours and turn EMF into WMF.
 */
#include "graphics/Images.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "graphics/GfxMetafile.h"
#include "graphics/MetafilePlay.h"
#include "graphics/PictureDecode.h"
#include "graphics/World.h"

namespace stavix {

// ---- TSMetafile ---------------------------------------------------------------

void TSMetafile::LoadFromStream(std::span<const uint8_t> data) {
  // Two kinds of data are accepted: an enhanced metafile, or a Windows metafile with a placeable
  // header. The check comes before the assignment, so rejected data leaves the former image in
  // place.
  if (!gfx::IsEnhancedMetafile(data)) {
    gfx::TPlaceableHeader header;
    if (!gfx::ReadPlaceableHeader(data, header)) throw EStavixError::CreateRes(60990);
  }
  image_.assign(data.begin(), data.end());
}

void TSMetafile::LoadFromFile(const String& fileName) { LoadFromStream(FileToVariantBytes(fileName)); }

void TSMetafile::SaveToFile(const String& fileName) const { VariantBytesToFile(image_, fileName); }

void TSMetafile::LoadFromReader(TSReader& reader) {
  const uint32_t size = reader.ReadU32();
  // The length is checked against the rest of the stream before the buffer is allocated, so a
  // damaged length cannot ask for a huge block. The bytes go to a local buffer first, and image_
  // changes only after a complete read. A length of 0 gives an empty image.
  if (size > reader.Remaining()) throw EReadError();
  Bytes data(size);
  if (size) reader.Read(data.data(), size);
  image_ = std::move(data);
}

void TSMetafile::LoadFromClipBoard(std::span<const uint8_t> emf, int32_t& maxX, int32_t& maxY) {
  if (!gfx::IsEnhancedMetafile(emf)) throw EStavixError::CreateRes(60990);
  int32_t w = 0, h = 0;
  gfx::MetafileSize(emf, w, h);
  image_.assign(emf.begin(), emf.end());
  // The caller gets a tenth of the size that MetafileSize reports, cut toward zero: 1234 gives
  // 123. When the data is no enhanced metafile, the exception above leaves both outputs and the
  // image as they were.
  maxX = w / 10;
  maxY = h / 10;
}

void TSMetafile::AssignFromRecording(const gfx::TRecording& recording) {
  image_ = gfx::WriteMetafile(recording, gfx::MetafileKind::EMF);
}

bool TSMetafile::IsEMF() const { return gfx::IsEnhancedMetafile(image_); }

void TSMetafile::GetPictureSize(int32_t& width, int32_t& height) const { gfx::MetafileSize(image_, width, height); }

bool TSMetafile::StrBlt(gfx::DeviceContext& dc, TRect destRect, bool fit) const noexcept {
  // The method is noexcept, so whatever the size query or the replay throws must end here and
  // becomes the result false. Parts of the picture may already be drawn by then. destRect is a
  // copy, so fitting it does not change the caller's rectangle.
  try {
    if (fit) {
      int32_t w = 0, h = 0;
      GetPictureSize(w, h);
      FitAspectRect(h, w, destRect);
    }
    gfx::PlayMetafile(image_, dc, destRect);
    return true;
  } catch (...) {
    return false;
  }
}

// ---- TSJPGImage ---------------------------------------------------------------

String ImageFormatName(TStavixImageFormat format) {
  // These names serve as more than display text: GetSaveFileExt and GetSaveFileFilter build the
  // file extension from them, and LoadFromStream puts them into its error message. Changing one
  // changes the suggested file names too.
  switch (format) {
    case TStavixImageFormat::sifmt_jpeg: return u"JPEG";
    case TStavixImageFormat::sifmt_jpg: return u"JPG";
    case TStavixImageFormat::sifmt_bmp: return u"BMP";
    case TStavixImageFormat::sifmt_png: return u"PNG";
    case TStavixImageFormat::sifmt_tiff: return u"TIFF";
    case TStavixImageFormat::sifmt_ico: return u"ICO";
    case TStavixImageFormat::sifmt_pcx: return u"PCX";
    case TStavixImageFormat::sifmt_tif: return u"TIF";
    case TStavixImageFormat::sifmt_unknown: break;
  }
  return u"UNKNOWN";
}

// Defined here, so the header needs no more than a declaration of the type. The constructor and
// destructor follow this definition because the unique_ptr must see the complete type to delete
// it.
struct TSJPGImage::Picture {
  gfx::TRasterPicture Raster;
};

TSJPGImage::TSJPGImage() = default;
TSJPGImage::~TSJPGImage() = default;

// Without a decoded picture the size is -1, the pixel format 0 and the bitmap null. That is also
// the state after LoadFromReader, which stores bytes but decodes nothing.
int32_t TSJPGImage::Width() const { return picture_ ? picture_->Raster.Bitmap.Width : -1; }
int32_t TSJPGImage::Height() const { return picture_ ? picture_->Raster.Bitmap.Height : -1; }
int32_t TSJPGImage::PixelFormat() const { return picture_ ? picture_->Raster.BitCount : 0; }
const gfx::TBitmap* TSJPGImage::Bitmap() const { return picture_ ? &picture_->Raster.Bitmap : nullptr; }

// Drops the picture, the stored stream bytes and the four effect bitmaps, which would otherwise
// still show the previous picture. type_, Alpha and pngAlphaChecked_ keep their values.
void TSJPGImage::Clear() {
  picture_.reset();
  v4Stream_.clear();
  shadow_.reset();
  coloring_.reset();
  vignette_.reset();
  transparency_.reset();
}

const gfx::TBitmap* TSJPGImage::ShadowImage() const { return shadow_.get(); }
const gfx::TBitmap* TSJPGImage::ColoringImage() const { return coloring_.get(); }
const gfx::TBitmap* TSJPGImage::VignetteImage() const { return vignette_.get(); }
const gfx::TBitmap* TSJPGImage::TransparencyImage() const { return transparency_.get(); }

void TSJPGImage::LoadFromReader(TSReader& reader, uint8_t layoutStreamVersion) {
  Clear();
  type_ = TStavixImageFormat::sifmt_jpeg;
  // Streams above version 14 carry a format byte before the length; older ones have none and count
  // as JPEG. The byte must be consumed here, or the length would be read one byte off. A value
  // beyond sifmt_tif becomes sifmt_unknown.
  if (layoutStreamVersion > 14) {
    const uint8_t t = reader.ReadByte();
    type_ = t <= uint8_t(TStavixImageFormat::sifmt_tif) ? TStavixImageFormat(t) : TStavixImageFormat::sifmt_unknown;
  }
  const uint32_t size = reader.ReadU32();
  if (size > reader.Remaining()) throw EReadError();
  v4Stream_.resize(size);
  if (size) reader.Read(v4Stream_.data(), size);
}

void TSJPGImage::LoadFromFile(const String& fileName) {
  Clear();
  try {
    const Bytes data = ReadWholeFile(ToUtf8(fileName));
    // The content of the file chooses the decoder, not its extension, so a PNG named photo.jpg
    // loads as PNG. The extension matters further down for JPEG and TIFF, where photo.jpeg in
    // lower case gives sifmt_jpg.
    const gfx::PictureCodec codec = gfx::DetectPictureCodec(data);
    auto pic = std::make_unique<Picture>();
    pic->Raster = gfx::DecodePicture(data, codec);
    // the extension decides between the two names of JPEG and TIFF (case-sensitive)
    const String ext = FileExtNoDot(fileName);
    switch (codec) {
      case gfx::PictureCodec::JPEG:
        type_ = ext == u"JPEG" ? TStavixImageFormat::sifmt_jpeg : TStavixImageFormat::sifmt_jpg;
        break;
      case gfx::PictureCodec::TIFF:
        type_ = ext == u"TIFF" ? TStavixImageFormat::sifmt_tiff : TStavixImageFormat::sifmt_tif;
        break;
      case gfx::PictureCodec::PNG: type_ = TStavixImageFormat::sifmt_png; break;
      case gfx::PictureCodec::ICO: type_ = TStavixImageFormat::sifmt_ico; break;
      case gfx::PictureCodec::BMP: type_ = TStavixImageFormat::sifmt_bmp; break;
      case gfx::PictureCodec::PCX: type_ = TStavixImageFormat::sifmt_pcx; break;
      default: type_ = TStavixImageFormat::sifmt_unknown; break;
    }
    // The picture is stored last, after decoding has succeeded. A failure in reading or decoding
    // clears the object and is reported as one message with the file name, so callers need not
    // know the exceptions of the decoders.
    picture_ = std::move(pic);
  } catch (const std::exception&) {
    Clear();
    throw EStavixError::CreateResFmt(2816, {fileName});
  }
}

void TSJPGImage::LoadFromStream(std::span<const uint8_t> data, TStavixImageFormat type) {
  Clear();
  type_ = type;
  gfx::PictureCodec codec = gfx::PictureCodec::Unknown;
  // Here the caller's type chooses the decoder and the data is not examined for its format, unlike
  // in LoadFromFile. The two names of JPEG share one codec, as do those of TIFF.
  switch (type) {
    case TStavixImageFormat::sifmt_jpeg: case TStavixImageFormat::sifmt_jpg: codec = gfx::PictureCodec::JPEG; break;
    case TStavixImageFormat::sifmt_bmp: codec = gfx::PictureCodec::BMP; break;
    case TStavixImageFormat::sifmt_png: codec = gfx::PictureCodec::PNG; break;
    case TStavixImageFormat::sifmt_tiff: case TStavixImageFormat::sifmt_tif: codec = gfx::PictureCodec::TIFF; break;
    case TStavixImageFormat::sifmt_ico: codec = gfx::PictureCodec::ICO; break;
    case TStavixImageFormat::sifmt_pcx: codec = gfx::PictureCodec::PCX; break;
    case TStavixImageFormat::sifmt_unknown: break;
  }
  try {
    // Thrown inside the try block on purpose: a type without a codec then takes the same way as a
    // failed decode, with a cleared object and the message that names the format.
    if (codec == gfx::PictureCodec::Unknown) throw gfx::EPictureDecode("no reader");
    auto pic = std::make_unique<Picture>();
    pic->Raster = gfx::DecodePicture(data, codec);
    picture_ = std::move(pic);
  } catch (const std::exception&) {
    Clear();
    throw EStavixError::CreateResFmt(2816, {ImageFormatName(type)});
  }
}

void TSJPGImage::BitmapToImage(gfx::TBitmap bitmap) {
  Clear();
  auto pic = std::make_unique<Picture>();
  pic->Raster.Bitmap = std::move(bitmap);
  // Depth 32 and the alpha flag must go together with the bitmap: ImageToPNG then keeps its alpha,
  // DrawWithEffects applies Alpha to it, and PrepareShadow follows its outline instead of the full
  // rectangle.
  pic->Raster.BitCount = 32;
  pic->Raster.HasAlpha = true;
  picture_ = std::move(pic);
}

gfx::TBitmap TSJPGImage::CreateBitmap() const { return picture_ ? picture_->Raster.Bitmap : gfx::TBitmap(); }

Bytes TSJPGImage::ImageToPNG() const {
  if (!picture_) throw EStavixError::CreateRes(60961);
  // A 32-bit picture is written with its own alpha. For the other depths a copy gets alpha 255, so
  // the file is opaque and SaveBitmapAsPNG leaves the colours unchanged. Quality -1 selects the
  // default compression, and 0 leaves out the resolution.
  if (picture_->Raster.BitCount == 32) return SaveBitmapAsPNG(picture_->Raster.Bitmap, -1, 0);
  gfx::TBitmap opaque = picture_->Raster.Bitmap;
  for (uint32_t& p : opaque.Pixels) p |= 0xFF000000u;
  return SaveBitmapAsPNG(opaque, -1, 0);
}

String TSJPGImage::GetSaveFileExt() const { return u"." + ImageFormatName(type_); }

String TSJPGImage::GetSaveFileFilter() const {
  String ext = ImageFormatName(type_);
  String lower = ext;
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  // Builds the text and the pattern of a file dialog filter, separated by a bar. For PNG the part
  // after the message text is " (*.png)|*.png".
  return GetMessage(1200) + u" (*." + lower + u")|*." + lower;
}

bool TSJPGImage::RotateImage(int32_t degree, TSJPGImage* target, bool transparent) {
  // Refused calls return false before anything changes: no picture, an angle of 0, or one of a
  // full turn or more. The next check admits 8-bit grey, 24-bit and 32-bit pictures.
  if (!picture_ || degree == 0 || degree <= -360 || degree >= 360) return false;
  const gfx::TRasterPicture& src = picture_->Raster;
  const bool grey8 = src.BitCount == 8 && src.Grey;
  if (!grey8 && src.BitCount != 24 && src.BitCount != 32) return false;
  // clockwise on the screen (y down) for a positive angle, counter-clockwise for a negative one
  const double a = degree * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  const int32_t w = src.Bitmap.Width, h = src.Bitmap.Height;
  // Removes the rounding dust of sine and cosine at right angles before the size is computed. A
  // 100 x 50 picture turned by 90 degrees gives 50 x 100; turned by 30 degrees it gives 86.6 + 25,
  // rounded to 112, by 50 + 43.3, rounded to 93.
  auto clean = [](double v) { return std::abs(v) < 1e-9 ? 0.0 : v; };
  const int32_t nw = int32_t(std::lround(std::abs(clean(w * c)) + std::abs(clean(h * s))));
  const int32_t nh = int32_t(std::lround(std::abs(clean(w * s)) + std::abs(clean(h * c))));
  try {
    gfx::CheckRasterSize(nw, nh);
  } catch (const gfx::EPictureDecode&) {
    return false;
  }
  gfx::TRasterPicture out;
  out.BitCount = src.BitCount;
  out.Grey = src.Grey;
  out.HasAlpha = transparent;
  out.Bitmap = gfx::TBitmap(nw, nh, transparent ? 0u : 0xFFFFFFFFu);
  const double cx = w / 2.0, cy = h / 2.0, ncx = nw / 2.0, ncy = nh / 2.0;
  for (int32_t y = 0; y < nh; ++y) {
    for (int32_t x = 0; x < nw; ++x) {
      // the source point of the target pixel's centre (inverse rotation)
      const double dx = x + 0.5 - ncx, dy = y + 0.5 - ncy;
      // Going from target to source gives each target pixel one value, so no holes appear. In the
      // 100 x 50 picture turned by 90 degrees, target pixel (49, 0) has dx 24.5 and dy -49.5,
      // which leads to source point (0.5, 0.5), pixel (0, 0): the top left corner moves to the top
      // right. Targets outside the source keep the background.
      const double sx = dx * c + dy * s + cx, sy = -dx * s + dy * c + cy;
      const int32_t ix = int32_t(std::floor(sx)), iy = int32_t(std::floor(sy));
      if (ix >= 0 && iy >= 0 && ix < w && iy < h) out.Bitmap.Pixels[size_t(y) * size_t(nw) + size_t(x)] = src.Bitmap.At(ix, iy);
    }
  }
  TSJPGImage& dst = target ? *target : *this;
  if (!dst.picture_) dst.picture_ = std::make_unique<Picture>();
  if (target) dst.type_ = type_;
  // The result is built apart and moved in last, because without a target, src refers to the very
  // picture that is replaced here.
  dst.picture_->Raster = std::move(out);
  return true;
}

void TSJPGImage::DrawWithoutEffects(gfx::DeviceContext& dc, TRect destRect, const TRect& sourceRect, bool fit) {
  if (!picture_) return;
  const gfx::TBitmap& bmp = picture_->Raster.Bitmap;
  if (UseTransparentColor) {
    // pixels of the transparent colour drop out; the whole picture is drawn
    gfx::TBitmap copy = bmp;
    // The key has alpha 255, so a pixel must be fully opaque and match the colour exactly to drop
    // out. Red 255, green 0 and blue 255 give 0xFFFF00FF. Matching pixels become 0, which is full
    // transparency in premultiplied form.
    const uint32_t key = 0xFF000000u | (uint32_t(gfx::GetRValue(TransparentColor)) << 16) |
                         (uint32_t(gfx::GetGValue(TransparentColor)) << 8) | gfx::GetBValue(TransparentColor);
    for (uint32_t& p : copy.Pixels)
      if (p == key) p = 0;
    CopyMode = gfx::BitmapRop::MergeCopy;
    if (fit) FitAspectRect(bmp.Height, bmp.Width, destRect);
    dc.DrawBitmap(destRect, copy, {0, 0, bmp.Width, bmp.Height}, CopyMode);
    return;
  }
  if (fit) FitAspectRect(sourceRect.Bottom - sourceRect.Top, sourceRect.Right - sourceRect.Left, destRect);
  dc.DrawBitmap(destRect, bmp, sourceRect, CopyMode);
}

void TSJPGImage::DrawWithoutEffects(gfx::DeviceContext& dc, TRect destRect, bool fit) {
  if (!picture_) return;
  DrawWithoutEffects(dc, destRect, {0, 0, Width(), Height()}, fit);
}

namespace {

// Every channel of the premultiplied pixels scaled by a constant alpha.
gfx::TBitmap ImgConstantAlpha(const gfx::TBitmap& src, uint8_t alpha) {
  gfx::TBitmap out = src;
  if (alpha == 255) return out;
  for (uint32_t& p : out.Pixels) {
    uint32_t r = 0;
    // Alpha is scaled along with the colours, as premultiplied pixels require. With alpha 128 the
    // pixel 0x80800000 becomes 0x40400000, since 128 * 128 / 255 is 64.
    for (int sh = 0; sh < 32; sh += 8) r |= ((((p >> sh) & 0xFFu) * alpha / 255u) & 0xFFu) << sh;
    p = r;
  }
  return out;
}

// The premultiplication table of the effects: a x c / 255, integer division.
uint32_t ImgPremultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return (uint32_t(a) << 24) | (uint32_t(r * a / 255) << 16) | (uint32_t(g * a / 255) << 8) | uint32_t(b * a / 255);
}

void ImgUnpremultiply(uint32_t p, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) {
  a = uint8_t(p >> 24);
  // Alpha 0 holds no colour, so it gives 0 instead of a division by zero, and the limit of 255
  // catches a channel larger than its alpha. Both directions cut: 200 at alpha 128 is stored as
  // 100 and comes back as 199.
  auto un = [a](uint32_t c) { return uint8_t(a == 0 ? 0 : std::min<uint32_t>(255, c * 255 / a)); };
  r = un((p >> 16) & 0xFF), g = un((p >> 8) & 0xFF), b = un(p & 0xFF);
}

// One pass of a 3 x 3 Gaussian blur (1 2 1 by rows and columns), edges repeated.
void ImgBlur(std::vector<uint8_t>& m, int32_t w, int32_t h) {
  // The row pass writes to a second buffer, so it reads unblurred neighbours, and the column pass
  // works on its result. The 2 rounds the division by 4: a single 255 among zeros becomes 128 with
  // 64 on both sides, and an even area of 255 stays 255.
  std::vector<uint8_t> t(m.size());
  auto at = [w, h](const std::vector<uint8_t>& v, int32_t x, int32_t y) {
    return int(v[size_t(std::clamp(y, 0, h - 1)) * size_t(w) + size_t(std::clamp(x, 0, w - 1))]);
  };
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      t[size_t(y) * size_t(w) + size_t(x)] = uint8_t((at(m, x - 1, y) + 2 * at(m, x, y) + at(m, x + 1, y) + 2) / 4);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      m[size_t(y) * size_t(w) + size_t(x)] = uint8_t((at(t, x, y - 1) + 2 * at(t, x, y) + at(t, x, y + 1) + 2) / 4);
}

// Border around the shadow bitmap in picture pixels. Ten blur passes reach one pixel farther each,
// so the soft edge ends within 10 of these 15 pixels. PrepareShadow and DrawWithEffects must use
// the same value, or the shadow would not line up with the picture.
constexpr int32_t kImgShadowMargin = 15;

}  // namespace

void TSJPGImage::DrawWithEffects(gfx::DeviceContext& dc, bool fit, TRect destRect) {
  if (!picture_) return;
  if (fit) FitAspectRect(Height(), Width(), destRect);
  const gfx::TBitmap* pic = &picture_->Raster.Bitmap;
  bool rgba = picture_->Raster.BitCount == 32;
  if (UseEffects) {
    if (shadow_) {
      // Scales the shadow border like the picture: one 300 pixels wide drawn 600 wide gets 15 *
      // 600 / 300 = 30 on each side. The shadow is drawn first, so the picture covers it.
      const int32_t m = (destRect.Right - destRect.Left) * kImgShadowMargin / std::max(Width(), 1);
      const TRect box{destRect.Left + ShadowX - m, destRect.Top + ShadowY - m, destRect.Right + ShadowX + m,
                      destRect.Bottom + ShadowY + m};
      const gfx::TBitmap shadow = ImgConstantAlpha(*shadow_, ShadowAlpha);
      dc.DrawBitmap(box, shadow, {0, 0, shadow.Width, shadow.Height}, gfx::BitmapRop::SrcCopy);
    }
    // The first bitmap found wins, searched from the end of the chain: transparency is a copy of
    // the vignette or coloring result, and the vignette already contains the coloring. They are
    // therefore not combined here.
    for (const auto* effect : {&transparency_, &vignette_, &coloring_}) {
      if (*effect) {
        pic = effect->get();
        rgba = true;
        break;
      }
    }
  }
  if (UseEffects && rgba) {
    const gfx::TBitmap blended = ImgConstantAlpha(*pic, Alpha);
    dc.DrawBitmap(destRect, blended, {0, 0, blended.Width, blended.Height}, gfx::BitmapRop::SrcCopy);
    return;
  }
  if (pic == &picture_->Raster.Bitmap) {
    // The rectangle was already fitted above, so fit is passed as false.
    DrawWithoutEffects(dc, destRect, {0, 0, Width(), Height()}, false);
  } else {
    dc.DrawBitmap(destRect, *pic, {0, 0, pic->Width, pic->Height}, CopyMode);
  }
}

void TSJPGImage::PreparePictureEffects(std::span<const uint8_t> pictureData, bool useEffects, bool reset) {
  (void)useEffects;  // our PNG reader always keeps the alpha channel
  if (reset) pngAlphaChecked_ = false;
  if (type_ != TStavixImageFormat::sifmt_png || pngAlphaChecked_ || pictureData.empty()) return;
  // Set before decoding, so data that fails is not tried again at the next call; reset allows
  // another attempt. Since the effect bitmaps are built from picture_ and then kept, this call
  // belongs before the other Prepare methods.
  pngAlphaChecked_ = true;
  try {
    auto pic = std::make_unique<Picture>();
    pic->Raster = gfx::DecodePicture(pictureData, gfx::PictureCodec::PNG);
    picture_ = std::move(pic);
  } catch (const std::exception&) {
    // errors of the second reading are ignored: the picture stays as it was
  }
}

void TSJPGImage::PrepareShadow(bool drawShadow, gfx::TColor color) {
  if (!drawShadow) {
    shadow_.reset();
    return;
  }
  // An existing shadow is kept, so a new colour takes effect only after a call with drawShadow
  // false.
  if (shadow_ || !picture_) return;
  const gfx::TBitmap& src = picture_->Raster.Bitmap;
  const int32_t w = src.Width + 2 * kImgShadowMargin, h = src.Height + 2 * kImgShadowMargin;
  // the mask: 255 around, the inverted alpha (opaque is 0) inside
  std::vector<uint8_t> mask(size_t(w) * size_t(h), 255);
  const bool alpha = picture_->Raster.HasAlpha;
  for (int32_t y = 0; y < src.Height; ++y)
    for (int32_t x = 0; x < src.Width; ++x)
      mask[size_t(y + kImgShadowMargin) * size_t(w) + size_t(x + kImgShadowMargin)] =
          alpha ? uint8_t(255 - (src.At(x, y) >> 24)) : 0;
  for (int i = 0; i < 10; ++i) ImgBlur(mask, w, h);
  auto out = std::make_unique<gfx::TBitmap>(w, h, 0u);
  const uint8_t r = gfx::GetRValue(color), g = gfx::GetGValue(color), b = gfx::GetBValue(color);
  for (size_t i = 0; i < mask.size(); ++i) {
    // grey below 250 takes the shadow colour, the rest is white with alpha 0
    out->Pixels[i] = mask[i] < 250 ? ImgPremultiply(r, g, b, uint8_t(255 - mask[i])) : 0u;
  }
  shadow_ = std::move(out);
}

void TSJPGImage::PrepareColoring(bool coloring, int32_t hue, int32_t saturation, int32_t brightness) {
  if (!coloring) {
    coloring_.reset();
    return;
  }
  if (coloring_ || !picture_) return;
  const gfx::TBitmap& src = picture_->Raster.Bitmap;
  const bool keepAlpha = picture_->Raster.BitCount == 32;
  auto out = std::make_unique<gfx::TBitmap>(src.Width, src.Height, 0u);
  // Brings the hue into 0 to 359 and then into six sectors of 60 degrees; the double modulo
  // handles negative values. Hue -30 becomes 330, which is 5.5: sector 5 and fraction 0.5.
  const double hh = double(((hue % 360) + 360) % 360) / 60.0;
  const double sat = std::clamp(saturation, 0, 255) / 255.0;
  const int sector = int(hh);
  const double f = hh - sector;
  for (size_t i = 0; i < src.Pixels.size(); ++i) {
    uint8_t r, g, b, a;
    ImgUnpremultiply(src.Pixels[i], r, g, b, a);
    // the intensity raised (or lowered) by the brightness
    const int v = std::clamp(int(std::max({r, g, b})) + brightness, 0, 255);
    // Conversion from hue, saturation and value, where the value is the pixel's largest channel
    // after the brightness is added. For hue 30, saturation 255 and v = 200, p is 0 and t is 100,
    // which gives the colour (200, 100, 0).
    const double p = v * (1 - sat), q = v * (1 - sat * f), t = v * (1 - sat * (1 - f));
    double rr = v, gg = v, bb = v;
    switch (sector) {
      case 0: rr = v, gg = t, bb = p; break;
      case 1: rr = q, gg = v, bb = p; break;
      case 2: rr = p, gg = v, bb = t; break;
      case 3: rr = p, gg = q, bb = v; break;
      case 4: rr = t, gg = p, bb = v; break;
      default: rr = v, gg = p, bb = q; break;
    }
    out->Pixels[i] = ImgPremultiply(uint8_t(std::lround(rr)), uint8_t(std::lround(gg)), uint8_t(std::lround(bb)),
                                    keepAlpha ? a : 255);
  }
  coloring_ = std::move(out);
}

void TSJPGImage::PrepareVignette(bool vignette, int32_t dimension) {
  if (!vignette) {
    vignette_.reset();
    return;
  }
  if (vignette_ || !picture_ || dimension <= 0) return;
  // Starts from the coloured bitmap if there is one, so PrepareColoring must run first; a later
  // coloring would not reach a vignette that already exists.
  const gfx::TBitmap& src = coloring_ ? *coloring_ : picture_->Raster.Bitmap;
  auto out = std::make_unique<gfx::TBitmap>(src);
  const int32_t w = src.Width, h = src.Height, d = dimension;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int32_t row = std::min(y, h - 1 - y), col = std::min(x, w - 1 - x);
      int32_t alpha = 255;
      // Near a corner the alpha falls with the distance from the inner corner of the border, which
      // rounds it off; along an edge it falls in a straight line. For d = 10, column 3 at
      // mid-height gives 76, while row 5 and column 5 have distance 7 and give 255 - 178 = 77.
      if (row < d && col < d) {
        const double dist = std::hypot(double(d - row), double(d - col));
        alpha = 255 - int32_t(std::lround(dist)) * 255 / d;
      } else if (row < d) {
        alpha = row * 255 / d;
      } else if (col < d) {
        alpha = col * 255 / d;
      }
      // In the outer corner the distance exceeds d: at row 0 and column 0 with d = 10 it is 14,
      // which gives -102 and is cut to 0.
      if (alpha < 0) alpha = 0;
      if (alpha != 255 && alpha > 254) alpha = 254;
      if (alpha == 255) continue;
      uint32_t& p = out->Pixels[size_t(y) * size_t(w) + size_t(x)];
      uint32_t r = 0;
      for (int sh = 0; sh < 32; sh += 8) r |= ((((p >> sh) & 0xFFu) * uint32_t(alpha) / 255u) & 0xFFu) << sh;
      p = r;
    }
  }
  vignette_ = std::move(out);
}

void TSJPGImage::PrepareTransparency(bool useTransparency, uint8_t transparency) {
  if (!useTransparency) {
    transparency_.reset();
    Alpha = 255;
    return;
  }
  if (transparency_ || !picture_) return;  // kept until unprepared
  const gfx::TBitmap& src = vignette_ ? *vignette_ : coloring_ ? *coloring_ : picture_->Raster.Bitmap;
  // The copy itself is not changed. The value goes into Alpha, which DrawWithEffects applies while
  // drawing, with 255 leaving the pixels as they are and 0 clearing them. While the copy exists, a
  // different value is ignored until a call with false.
  transparency_ = std::make_unique<gfx::TBitmap>(src);
  Alpha = transparency;
}

// ---- helpers ---------------------------------------------------------------------

String FindPictureFile(const String& fileName, bool allRasterFormats) {
  if (fileName.empty()) return {};
  if (FileExists(fileName)) return fileName;
  std::vector<String> exts = {u".WMF", u".EMF", u".SGF"};
  if (allRasterFormats) {
    for (const char16_t* e : {u".JPEG", u".JPG", u".BMP", u".PNG", u".TIFF", u".ICO", u".PCX", u".TIF"}) exts.push_back(e);
  } else {
    exts.push_back(u".JPG");
    exts.push_back(u".BMP");
  }
  // The order of the list decides when several files exist: metafile extensions come before raster
  // ones, and upper case before lower case. Mixed case such as .Jpg is found only as the exact
  // name given. An empty result means nothing was found.
  for (const String& ext : exts) {
    String lower = ext;
    for (char16_t& c : lower)
      if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    for (const String& e : {ext, lower}) {
      const String candidate = ChangeExt(fileName, e);
      if (FileExists(candidate)) return candidate;
    }
  }
  return {};
}

int32_t PNGCompressionLevel(int32_t quality) {
  if (quality < 0 || quality > 100) return 3;
  // High quality means little compression; PNG loses nothing either way. 100 gives level 0, 75
  // gives 2, and 0 would give 10 and is limited to 9. Values outside 0 to 100, such as -1, select
  // level 3.
  return std::clamp((100 - quality) / 10, 0, 9);
}

namespace {

void ImgPngWrite(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void ImgPngFlush(png_structp) {}
// libpng requires that an error handler does not return. The jump lands at the setjmp in
// ImgPngEncode, which then returns false.
void ImgPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ImgPngWarning(png_structp, png_const_charp) {}

// The libpng steps in a function without C++ objects, so that the error
// jump skips no destructor.
bool ImgPngEncode(png_structp png, png_infop info, const uint8_t* rows, int32_t width, int32_t height, int level,
                  uint32_t ppu, Bytes* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, ImgPngWrite, ImgPngFlush);
  png_set_compression_level(png, level);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (ppu != 0) png_set_pHYs(png, info, ppu, ppu, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) png_write_row(png, rows + size_t(y) * size_t(width) * 4);
  png_write_end(png, info);
  return true;
}

}  // namespace

Bytes SaveBitmapAsPNG(const gfx::TBitmap& bitmap, int32_t quality, uint32_t pixelsPerUnit) {
  // The pixel count must match the size, because the encoder reads width * height * 4 bytes from
  // the rows built here.
  if (bitmap.Width <= 0 || bitmap.Height <= 0 || bitmap.Pixels.size() != size_t(bitmap.Width) * size_t(bitmap.Height))
    throw EStavixError::CreateRes(60961);
  // straight (not premultiplied) RGBA rows
  std::vector<uint8_t> rows(bitmap.Pixels.size() * 4);
  for (size_t i = 0; i < bitmap.Pixels.size(); ++i) {
    const uint32_t p = bitmap.Pixels[i];
    const uint32_t a = p >> 24;
    // PNG stores straight colours, so the premultiplication is undone, here with rounding: 50 at
    // alpha 128 gives 100, where plain division would give 99. Alpha 0 gives black.
    auto un = [a](uint32_t c) { return uint8_t(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
    rows[i * 4] = un((p >> 16) & 0xFF);
    rows[i * 4 + 1] = un((p >> 8) & 0xFF);
    rows[i * 4 + 2] = un(p & 0xFF);
    rows[i * 4 + 3] = uint8_t(a);
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ImgPngError, ImgPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  Bytes out;
  const bool ok = png && info &&
                  ImgPngEncode(png, info, rows.data(), bitmap.Width, bitmap.Height, PNGCompressionLevel(quality),
                               pixelsPerUnit, &out);
  // Runs on success and on failure before the exception is thrown, so the libpng structures do not
  // leak; it also copes with null pointers when creating them failed.
  png_destroy_write_struct(&png, &info);
  if (!ok) throw EStavixError::CreateResFmt(60963, {u"PNG", u"libpng"});
  return out;
}

namespace {

// The 16 colours of a 4-bit palette.
constexpr uint32_t kImgPalette16[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                        0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                        0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

uint32_t ImgNearest16(uint32_t c) {
  const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
  uint32_t best = 0;
  int bestD = 1 << 30;
  for (uint32_t p : kImgPalette16) {
    const int dr = r - int((p >> 16) & 0xFF), dg = g - int((p >> 8) & 0xFF), db = b - int(p & 0xFF);
    const int d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the earlier palette entry when two are equally near.
    if (d < bestD) {
      bestD = d;
      best = p;
    }
  }
  return best;
}

// A channel of `bits` bits spread back over the 8-bit range.
uint32_t ImgChannel(uint32_t v, int bits) {
  // Keeps the upper bits and repeats them downwards, so 0 stays 0 and 255 stays 255. With 3 bits,
  // 0xB5 is cut to 0xA0, and 0xA0, 0x14 and 0x02 combine to 0xB6.
  v &= (0xFFu << (8 - bits)) & 0xFFu;
  uint32_t out = 0;
  for (int shift = 0; shift < 8; shift += bits) out |= v >> shift;
  return out & 0xFFu;
}

}  // namespace

void SetBitmapPixelFormat(gfx::TBitmap& bitmap, int32_t bitsPerPixel) {
  // At 32 bits the pixels stay as they are, alpha included. For other depths the colours are
  // reduced in place and the pixels become opaque; a depth without a case below, such as 24,
  // changes only the alpha.
  if (bitsPerPixel == 32) return;
  for (uint32_t& px : bitmap.Pixels) {
    uint32_t c = px & 0xFFFFFFu;
    const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    auto rgb = [](uint32_t rr, uint32_t gg, uint32_t bb) { return (rr << 16) | (gg << 8) | bb; };
    switch (bitsPerPixel) {
      // Weighted brightness in thousandths with the limit at 128: pure green gives 149 and turns
      // white, pure red gives 76 and turns black.
      case 1: c = (299 * r + 587 * g + 114 * b) / 1000 >= 128 ? 0xFFFFFFu : 0u; break;
      case 4: c = ImgNearest16(c); break;
      case 8: c = rgb(ImgChannel(r, 3), ImgChannel(g, 3), ImgChannel(b, 2)); break;
      case 15: c = rgb(ImgChannel(r, 5), ImgChannel(g, 5), ImgChannel(b, 5)); break;
      case 16: c = rgb(ImgChannel(r, 5), ImgChannel(g, 6), ImgChannel(b, 5)); break;
      default: break;
    }
    px = 0xFF000000u | c;
  }
}

Bytes SaveMetafileAsWMF(const TSMetafile& metafile) {
  const Bytes& emf = metafile.Image();
  if (!gfx::IsEnhancedMetafile(emf)) throw EStavixError::CreateRes(60990);
  // the records replayed in the device units of the EMF's bounds
  auto le32 = [&emf](size_t at) {
    return int32_t(uint32_t(emf[at]) | (uint32_t(emf[at + 1]) << 8) | (uint32_t(emf[at + 2]) << 16) |
                   (uint32_t(emf[at + 3]) << 24));
  };
  // The bounds in the EMF header include their last row and column, while the rectangle excludes
  // them, hence the + 1. Bounds from 0 to 999 give a right side of 1000; the box for the header
  // below takes the 1 off again.
  const TRect bounds{le32(8), le32(12), le32(16) + 1, le32(20) + 1};
  gfx::RecordingDC rec(bounds);
  gfx::PlayMetafile(emf, rec, bounds);
  // the placeable header: the bounds at 254 units per inch
  const TRect box{bounds.Left, bounds.Top, bounds.Right - 1, bounds.Bottom - 1};
  // The placeable header stores the corners as 16-bit numbers, so larger bounds are refused
  // instead of being cut off.
  for (int32_t v : {box.Left, box.Top, box.Right, box.Bottom})
    if (v < INT16_MIN || v > INT16_MAX) throw EStavixError::CreateRes(60990);
  return gfx::WriteWindowsMetafile(rec.Recording(), box, 254);
}

void SaveMetafileAsWMFFile(const TSMetafile& metafile, const String& fileName) {
  VariantBytesToFile(SaveMetafileAsWMF(metafile), fileName);
}

void BitBltBitmap(gfx::DeviceContext& dc, const gfx::TBitmap& bitmap, const TRect& rect, gfx::BitmapRop rop) {
  // Draws without scaling from the top left corner: the smaller of rectangle and bitmap decides
  // the size. A bitmap 100 wide in a rectangle 60 wide shows its first 60 columns, and an empty or
  // inverted rectangle draws nothing.
  const int32_t w = std::min(rect.Right - rect.Left, bitmap.Width);
  const int32_t h = std::min(rect.Bottom - rect.Top, bitmap.Height);
  if (w <= 0 || h <= 0) return;
  dc.DrawBitmap({rect.Left, rect.Top, rect.Left + w, rect.Top + h}, bitmap, {0, 0, w, h}, rop);
}

}  // namespace stavix
