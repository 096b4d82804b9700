#pragma once
// The pictures that layouts show and documents store: TSMetafile holds a
// vector picture (an enhanced metafile or a placeable Windows metafile) as
// its bytes and plays it into a box; TSJPGImage holds a decoded raster
// picture and draws it stretched into a box. Next to them the helpers that
// find a picture file, write bitmaps as PNG and copy bitmaps onto devices.
// Picture input is untrusted: see PictureDecode.h and MetafilePlay.h.
#include <cstdint>
#include <memory>
#include <span>

#include "core/StavixTypes.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/GfxRecording.h"
#include "graphics/StavixImageFormat.h"

namespace stavix {

class TSReader;

class TSMetafile {
 public:
  // The whole byte sequence becomes the picture; an EMF is taken as it is,
  // anything else must start with a placeable header whose key and checksum
  // match, else "Invalid Metafile" is raised and the picture stays as it was.
  void LoadFromStream(std::span<const uint8_t> data);
  void LoadFromFile(const String& fileName);
  // Writes the bytes unchanged (through a temporary file renamed into place).
  void SaveToFile(const String& fileName) const;
  // A 32-bit size and that many bytes from a reader of the previous file
  // generation (a size beyond the bytes left raises the stream's read error).
  void LoadFromReader(TSReader& reader);
  // An enhanced metafile in clipboard form: its bytes are stored and its
  // width and height answered in tenths of a millimetre (truncated).
  void LoadFromClipBoard(std::span<const uint8_t> emf, int32_t& maxX, int32_t& maxY);
  // The picture of a recording, stored as an EMF.
  void AssignFromRecording(const gfx::TRecording& recording);

  const Bytes& Image() const { return image_; }
  int32_t Size() const { return int32_t(image_.size()); }
  bool IsEmpty() const { return image_.empty(); }
  bool IsEMF() const;
  // The picture's width and height in hundredths of a millimetre; raises as
  // gfx::MetafileSize.
  void GetPictureSize(int32_t& width, int32_t& height) const;
  // Plays the picture into the box; with `fit` the box is first reduced to
  // the largest centred box of the picture's aspect. False instead of an
  // error when anything fails.
  bool StrBlt(gfx::DeviceContext& dc, TRect destRect, bool fit) const noexcept;

 private:
  Bytes image_;
};

// "JPEG", "JPG", "BMP", "PNG", "TIFF", "ICO", "PCX", "TIF", "UNKNOWN".
String ImageFormatName(TStavixImageFormat format);

class TSJPGImage {
 public:
  TSJPGImage();
  ~TSJPGImage();
  TSJPGImage(const TSJPGImage&) = delete;
  TSJPGImage& operator=(const TSJPGImage&) = delete;

  TStavixImageFormat Type() const { return type_; }
  bool IsEmpty() const { return !picture_; }
  // Pixels; -1 when empty.
  int32_t Width() const;
  int32_t Height() const;
  // Bits per pixel of the stored picture (0 when empty).
  int32_t PixelFormat() const;
  // The decoded pixels (premultiplied 32-bit), nullptr when empty.
  const gfx::TBitmap* Bitmap() const;
  void Clear();

  // Decodes the file, the type taken from the detected format and the
  // extension; any failure clears the image and raises 2816 with the name.
  void LoadFromFile(const String& fileName);
  // Decodes the bytes with the reader of the type; a type without reader or
  // bytes it cannot decode raise 2816 with the type's name.
  void LoadFromStream(std::span<const uint8_t> data, TStavixImageFormat type);

  // The image takes over the bitmap (32 bits per pixel).
  void BitmapToImage(gfx::TBitmap bitmap);
  // A new bitmap of the image's size with the image in it at scale 1.
  gfx::TBitmap CreateBitmap() const;
  // The image as PNG bytes, with its alpha when it has 32 bits per pixel.
  Bytes ImageToPNG() const;

  String GetSaveFileExt() const;
  String GetSaveFileFilter() const;

  // Rotates clockwise for a positive angle, counter-clockwise for a negative
  // one (1..359 either way),
  // only for 8-bit grey, 24-bit and 32-bit pictures; the result goes into
  // target (or replaces this picture). False and no change otherwise.
  bool RotateImage(int32_t degree, TSJPGImage* target, bool transparent);

  bool UseTransparentColor = false;
  gfx::TColor TransparentColor = 0;
  gfx::BitmapRop CopyMode = gfx::BitmapRop::SrcCopy;
  bool UseEffects = false;
  uint8_t Alpha = 255;

  // The plain draw: the source part (or the whole picture) stretched into
  // the box, fitted to its aspect with `fit`.
  void DrawWithoutEffects(gfx::DeviceContext& dc, TRect destRect, const TRect& sourceRect, bool fit);
  void DrawWithoutEffects(gfx::DeviceContext& dc, TRect destRect, bool fit);
  // With UseEffects: the prepared shadow first (constant alpha ShadowAlpha,
  // moved by ShadowX, ShadowY, widened by its margin), then the transparency,
  // vignette, colouring or decoded picture; a 32-bit picture is blended with
  // constant alpha Alpha, any other drawn as in the plain draw.
  void DrawWithEffects(gfx::DeviceContext& dc, bool fit, TRect destRect);

  // Effect preparation; off frees the prepared image, a prepared image is
  // kept until it is unprepared. pictureData: the picture's stored bytes.
  void PreparePictureEffects(std::span<const uint8_t> pictureData, bool useEffects, bool reset);
  void PrepareShadow(bool drawShadow, gfx::TColor color);
  // hue in degrees (0..359), saturation 0..255, brightness added to the intensity
  void PrepareColoring(bool coloring, int32_t hue, int32_t saturation, int32_t brightness);
  void PrepareVignette(bool vignette, int32_t dimension);
  // Alpha becomes `transparency`; unpreparing sets it back to 255.
  void PrepareTransparency(bool useTransparency, uint8_t transparency);
  void UnPrepareShadow() { PrepareShadow(false, 0); }
  void UnPrepareColoring() { PrepareColoring(false, 0, 0, 0); }
  void UnPrepareVignette() { PrepareVignette(false, 0); }
  void UnPrepareTransparency() { PrepareTransparency(false, 255); }
  // The prepared effect images (nullptr when not prepared).
  const gfx::TBitmap* ShadowImage() const;
  const gfx::TBitmap* ColoringImage() const;
  const gfx::TBitmap* VignetteImage() const;
  const gfx::TBitmap* TransparencyImage() const;

  uint8_t ShadowAlpha = 255;
  int32_t ShadowX = 0;
  int32_t ShadowY = 0;

  // From a reader of the previous file generation: the type byte when the
  // layout's stream version is above 14 (else JPEG), then a 32-bit size and
  // the raw bytes, kept for the converter.
  void LoadFromReader(TSReader& reader, uint8_t layoutStreamVersion);
  const Bytes& V4Stream() const { return v4Stream_; }

 private:
  struct Picture;
  TStavixImageFormat type_ = TStavixImageFormat::sifmt_unknown;
  std::unique_ptr<Picture> picture_;
  Bytes v4Stream_;
  bool pngAlphaChecked_ = false;
  // the prepared effect images
  std::unique_ptr<gfx::TBitmap> shadow_, coloring_, vignette_, transparency_;
};

// The first existing file among the name itself, the name with ".WMF",
// ".EMF", ".SGF", then with allRasterFormats ".JPEG", ".JPG", ".BMP",
// ".PNG", ".TIFF", ".ICO", ".PCX", ".TIF", otherwise ".JPG" and ".BMP"; each
// extension is tried as written and in lower case. Empty when none exists.
String FindPictureFile(const String& fileName, bool allRasterFormats);

// The zlib level of a PNG quality: 3 outside 0..100, else (100 - quality) / 10.
int32_t PNGCompressionLevel(int32_t quality);
// The bitmap as PNG bytes; a pixelsPerUnit other than 0 is written as the
// physical pixel size (pixels per metre).
Bytes SaveBitmapAsPNG(const gfx::TBitmap& bitmap, int32_t quality, uint32_t pixelsPerUnit);
// Converts a bitmap to the colours of a pixel format given by its bits per
// pixel: 1 black and white, 4 the 16 colours of a 4-bit palette, 8 an 8-bit
// palette (3-3-2 bits), 15 RGB15, 16 RGB16, 32 RGBA32 (unchanged), any other
// RGB24. The pixels stay stored with 32 bits; a format without alpha leaves
// them opaque.
void SetBitmapPixelFormat(gfx::TBitmap& bitmap, int32_t bitsPerPixel);
// An enhanced metafile as a placeable Windows metafile: the box of the EMF
// header's bounds, 254 units per inch, the records converted; raises
// "Invalid Metafile" for bytes that are no playable EMF.
Bytes SaveMetafileAsWMF(const TSMetafile& metafile);
void SaveMetafileAsWMFFile(const TSMetafile& metafile, const String& fileName);
// Copies the bitmap unscaled into the box (its width and height from the box).
void BitBltBitmap(gfx::DeviceContext& dc, const gfx::TBitmap& bitmap, const TRect& rect,
                  gfx::BitmapRop rop = gfx::BitmapRop::SrcCopy);

}  // namespace stavix
