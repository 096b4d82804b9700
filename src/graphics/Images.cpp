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
#include "graphics/GfxMetafile.h"
#include "graphics/MetafilePlay.h"
#include "graphics/PictureDecode.h"
#include "graphics/World.h"

namespace stavix {

// ---- TSMetafile ---------------------------------------------------------------

void TSMetafile::LoadFromStream(std::span<const uint8_t> data) {
  if (!gfx::IsEnhancedMetafile(data)) {
    gfx::TPlaceableHeader header;
    if (!gfx::ReadPlaceableHeader(data, header)) throw EStavixError::CreateRes(60990);
  }
  image_.assign(data.begin(), data.end());
}

void TSMetafile::LoadFromFile(const String& fileName) { LoadFromStream(FileToVariantBytes(fileName)); }

void TSMetafile::SaveToFile(const String& fileName) const { VariantBytesToFile(image_, fileName); }

void TSMetafile::AssignFromRecording(const gfx::TRecording& recording) {
  image_ = gfx::WriteMetafile(recording, gfx::MetafileKind::EMF);
}

bool TSMetafile::IsEMF() const { return gfx::IsEnhancedMetafile(image_); }

void TSMetafile::GetPictureSize(int32_t& width, int32_t& height) const { gfx::MetafileSize(image_, width, height); }

bool TSMetafile::StrBlt(gfx::DeviceContext& dc, TRect destRect, bool fit) const noexcept {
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

struct TSJPGImage::Picture {
  gfx::TRasterPicture Raster;
  // the prepared transparency image (a copy with constant alpha applied on drawing)
  bool Transparency = false;
};

TSJPGImage::TSJPGImage() = default;
TSJPGImage::~TSJPGImage() = default;

int32_t TSJPGImage::Width() const { return picture_ ? picture_->Raster.Bitmap.Width : -1; }
int32_t TSJPGImage::Height() const { return picture_ ? picture_->Raster.Bitmap.Height : -1; }
int32_t TSJPGImage::PixelFormat() const { return picture_ ? picture_->Raster.BitCount : 0; }
const gfx::TBitmap* TSJPGImage::Bitmap() const { return picture_ ? &picture_->Raster.Bitmap : nullptr; }

void TSJPGImage::Clear() { picture_.reset(); }

void TSJPGImage::LoadFromFile(const String& fileName) {
  Clear();
  try {
    const Bytes data = ReadWholeFile(ToUtf8(fileName));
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
    if (codec == gfx::PictureCodec::Unknown) throw gfx::EPictureDecode("no reader");
    auto pic = std::make_unique<Picture>();
    pic->Raster = gfx::DecodePicture(data, codec);
    picture_ = std::move(pic);
  } catch (const std::exception&) {
    Clear();
    throw EStavixError::CreateResFmt(2816, {ImageFormatName(type)});
  }
}

String TSJPGImage::GetSaveFileExt() const { return u"." + ImageFormatName(type_); }

String TSJPGImage::GetSaveFileFilter() const {
  String ext = ImageFormatName(type_);
  String lower = ext;
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return GetMessage(1200) + u" (*." + lower + u")|*." + lower;
}

bool TSJPGImage::RotateImage(int32_t degree, TSJPGImage* target, bool transparent) {
  if (!picture_ || degree == 0 || degree <= -360 || degree >= 360) return false;
  const gfx::TRasterPicture& src = picture_->Raster;
  const bool grey8 = src.BitCount == 8 && src.Grey;
  if (!grey8 && src.BitCount != 24 && src.BitCount != 32) return false;
  // clockwise on the screen (y down) for a positive angle, counter-clockwise for a negative one
  const double a = degree * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  const int32_t w = src.Bitmap.Width, h = src.Bitmap.Height;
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
      const double sx = dx * c + dy * s + cx, sy = -dx * s + dy * c + cy;
      const int32_t ix = int32_t(std::floor(sx)), iy = int32_t(std::floor(sy));
      if (ix >= 0 && iy >= 0 && ix < w && iy < h) out.Bitmap.Pixels[size_t(y) * size_t(nw) + size_t(x)] = src.Bitmap.At(ix, iy);
    }
  }
  TSJPGImage& dst = target ? *target : *this;
  if (!dst.picture_) dst.picture_ = std::make_unique<Picture>();
  if (target) dst.type_ = type_;
  dst.picture_->Raster = std::move(out);
  return true;
}

void TSJPGImage::DrawWithoutEffects(gfx::DeviceContext& dc, TRect destRect, const TRect& sourceRect, bool fit) {
  if (!picture_) return;
  const gfx::TBitmap& bmp = picture_->Raster.Bitmap;
  if (UseTransparentColor) {
    // pixels of the transparent colour drop out; the whole picture is drawn
    gfx::TBitmap copy = bmp;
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

void TSJPGImage::DrawWithEffects(gfx::DeviceContext& dc, bool fit, TRect destRect) {
  if (!picture_) return;
  if (fit) FitAspectRect(Height(), Width(), destRect);
  if (UseEffects && picture_->Transparency) {
    // constant alpha over the premultiplied pixels
    gfx::TBitmap copy = picture_->Raster.Bitmap;
    for (uint32_t& p : copy.Pixels) {
      uint32_t r = 0;
      for (int sh = 0; sh < 32; sh += 8) r |= ((((p >> sh) & 0xFFu) * Alpha / 255u) & 0xFFu) << sh;
      p = r;
    }
    dc.DrawBitmap(destRect, copy, {0, 0, copy.Width, copy.Height}, gfx::BitmapRop::SrcCopy);
    return;
  }
  DrawWithoutEffects(dc, destRect, {0, 0, Width(), Height()}, false);
}

void TSJPGImage::PrepareTransparency(bool useTransparency, uint8_t transparency) {
  if (!picture_) return;
  if (!useTransparency) {
    picture_->Transparency = false;
    Alpha = 255;
    return;
  }
  if (picture_->Transparency) return;  // kept until unprepared
  picture_->Transparency = true;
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
  return std::clamp((100 - quality) / 10, 0, 9);
}

namespace {

void ImgPngWrite(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void ImgPngFlush(png_structp) {}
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
  if (bitmap.Width <= 0 || bitmap.Height <= 0 || bitmap.Pixels.size() != size_t(bitmap.Width) * size_t(bitmap.Height))
    throw EStavixError::CreateRes(60961);
  // straight (not premultiplied) RGBA rows
  std::vector<uint8_t> rows(bitmap.Pixels.size() * 4);
  for (size_t i = 0; i < bitmap.Pixels.size(); ++i) {
    const uint32_t p = bitmap.Pixels[i];
    const uint32_t a = p >> 24;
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
  png_destroy_write_struct(&png, &info);
  if (!ok) throw EStavixError::CreateResFmt(60963, {u"PNG", u"libpng"});
  return out;
}

void BitBltBitmap(gfx::DeviceContext& dc, const gfx::TBitmap& bitmap, const TRect& rect, gfx::BitmapRop rop) {
  const int32_t w = std::min(rect.Right - rect.Left, bitmap.Width);
  const int32_t h = std::min(rect.Bottom - rect.Top, bitmap.Height);
  if (w <= 0 || h <= 0) return;
  dc.DrawBitmap({rect.Left, rect.Top, rect.Left + w, rect.Top + h}, bitmap, {0, 0, w, h}, rop);
}

}  // namespace stavix
