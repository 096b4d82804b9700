/*
 * Turns the bytes of a picture in one of seven formats into a TRasterPicture: a bitmap of
 * premultiplied 0xAARRGGBB pixels plus its alpha, grey and bit-count facts. DecodePicture chooses
 * the codec, from the leading bytes if the caller names none, and hands the data to one decoder.
 * Most decoders drive a library through memory callbacks or buffers; BMP data is split and parsed
 * by hand in DecodeDIB. The announced size passes CheckRasterSize before the bitmap is allocated,
 * and refused or damaged input ends in EPictureDecode. Local guard structs release the library
 * handles on return and on a throw.
 */
#include "graphics/PictureDecode.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <magick/api.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace stavix::gfx {

namespace {

// 0xAARRGGBB with the colour premultiplied by alpha.
uint32_t PdPremultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // The division rounds down: red 200 at alpha 128 becomes 200 * 128 / 255 = 100. Alpha 0 clears
  // the colour, so a fully transparent pixel is plain 0.
  if (a != 255) {
    r = uint8_t(r * a / 255);
    g = uint8_t(g * a / 255);
    b = uint8_t(b * a / 255);
  }
  return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

// Reads n bytes, lowest first: the bytes 0x10 0x02 give 0x0210, or 528. n may be at most 4, the
// width of the result. A field that runs past the end raises, so the header parsers can read a
// field without a length check of their own.
uint32_t PdLE(std::span<const uint8_t> d, size_t at, int n) {
  if (at + size_t(n) > d.size()) throw EPictureDecode("truncated picture");
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= uint32_t(d[at + size_t(i)]) << (8 * i);
  return v;
}

// ---- JPEG -------------------------------------------------------------------

struct PdJpegError {
  // Mgr has to stay the first member: libjpeg holds only its address, and PdJpegExit casts that
  // back to the whole struct to reach Jump.
  jpeg_error_mgr Mgr;
  std::jmp_buf Jump;
};

// libjpeg requires that error_exit does not return, so this jumps to the setjmp of the step that
// is running, which then answers false. Each step sets Jump anew, because a buffer filled by a
// function that has already returned must not be jumped to.
void PdJpegExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<PdJpegError*>(cinfo->err)->Jump, 1); }
void PdJpegSilent(j_common_ptr, int) {}

// The libjpeg steps run in functions of their own without C++ objects, so
// that the error jump skips no destructor.
bool PdJpegHeader(jpeg_decompress_struct* cinfo, PdJpegError* err, const uint8_t* data, size_t size) {
  if (setjmp(err->Jump)) return false;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(cinfo, TRUE);
  return true;
}

bool PdJpegPixels(jpeg_decompress_struct* cinfo, PdJpegError* err, bool cmyk, uint8_t* row, uint32_t* pixels) {
  if (setjmp(err->Jump)) return false;
  // The output format must be chosen between reading the header and starting to decompress. Both
  // choices take four bytes a pixel, which is what the caller's row buffer is sized for. libjpeg
  // does not convert CMYK to RGB, so that is done by hand below.
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(cinfo);
  // The row buffer and the bitmap were sized from image_width and image_height; any other output
  // size would not fit them.
  if (cinfo->output_width != cinfo->image_width || cinfo->output_height != cinfo->image_height) return false;
  while (cinfo->output_scanline < cinfo->output_height) {
    // The target row is worked out before the read, since jpeg_read_scanlines advances
    // output_scanline.
    uint32_t* out = pixels + size_t(cinfo->output_scanline) * cinfo->output_width;
    JSAMPROW rp = row;
    jpeg_read_scanlines(cinfo, &rp, 1);
    for (size_t x = 0; x < cinfo->output_width; ++x) {
      const uint8_t* p = &row[x * 4];
      if (cmyk) {
        // Adobe writes CMYK inverted: the stored values are 255 - ink
        const int k = p[3];
        // A stored 255 means no ink, so the light left is the product of the colour and black
        // values: 200 with black 128 gives 200 * 128 / 255 = 100.
        out[x] = PdPremultiplied(uint8_t(p[0] * k / 255), uint8_t(p[1] * k / 255), uint8_t(p[2] * k / 255), 255);
      } else {
        out[x] = PdPremultiplied(p[2], p[1], p[0], 255);
      }
    }
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

TRasterPicture PdDecodeJPEG(std::span<const uint8_t> data) {
  jpeg_decompress_struct cinfo{};
  PdJpegError err{};
  cinfo.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = PdJpegExit;
  // Warnings and trace messages are dropped, so data libjpeg can recover from is decoded silently;
  // errors go through PdJpegExit.
  err.Mgr.emit_message = PdJpegSilent;
  jpeg_create_decompress(&cinfo);
  struct Destroy {
    jpeg_decompress_struct* C;
    ~Destroy() { jpeg_destroy_decompress(C); }
  } guard{&cinfo};
  if (!PdJpegHeader(&cinfo, &err, data.data(), data.size())) throw EPictureDecode("the JPEG data is damaged");
  CheckRasterSize(cinfo.image_width, cinfo.image_height);
  // jpeg_color_space is how the file stores its colours. libjpeg can turn YCCK into CMYK, so both
  // kinds take the CMYK path.
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  TRasterPicture pic;
  pic.Grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  pic.BitCount = pic.Grey ? 8 : 24;
  pic.Bitmap = TBitmap(int32_t(cinfo.image_width), int32_t(cinfo.image_height), 0xFF000000);
  std::vector<uint8_t> row(size_t(cinfo.image_width) * 4);
  if (!PdJpegPixels(&cinfo, &err, cmyk, row.data(), pic.Bitmap.Pixels.data()))
    throw EPictureDecode("the JPEG data is damaged");
  return pic;
}

// ---- PNG --------------------------------------------------------------------

TRasterPicture PdDecodePNG(std::span<const uint8_t> data) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // libpng checks the version field set above and reads only the header here; the pixels wait for
  // png_image_finish_read, after the size check.
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
    throw EPictureDecode(std::string("the PNG data is damaged: ") + image.message);
  struct Free {
    png_image* I;
    ~Free() { png_image_free(I); }
  } guard{&image};
  // Keeps the file's own format, because image.format is overwritten with the requested BGRA below
  // and the facts about the picture come from the stored one.
  const png_uint_32 stored = image.format;
  CheckRasterSize(int64_t(image.width), int64_t(image.height));
  TRasterPicture pic;
  pic.HasAlpha = (stored & PNG_FORMAT_FLAG_ALPHA) != 0;
  pic.Grey = (stored & PNG_FORMAT_FLAG_COLOR) == 0;
  const int channels = int(PNG_IMAGE_SAMPLE_CHANNELS(stored));
  // A palette picture counts as 8 bits. Otherwise it is channels times sample size: 16-bit RGBA
  // gives 4 * 16 = 64.
  pic.BitCount = (stored & PNG_FORMAT_FLAG_COLORMAP) ? 8 : channels * ((stored & PNG_FORMAT_FLAG_LINEAR) ? 16 : 8);
  image.format = PNG_FORMAT_BGRA;
  // PNG_IMAGE_SIZE depends on image.format, so the buffer can only be sized after BGRA has been
  // set.
  std::vector<uint8_t> buf(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buf.data(), 0, nullptr))
    throw EPictureDecode(std::string("the PNG data is damaged: ") + image.message);
  pic.Bitmap = TBitmap(int32_t(image.width), int32_t(image.height), 0);
  for (size_t i = 0; i < pic.Bitmap.Pixels.size(); ++i) {
    const uint8_t* p = &buf[i * 4];
    // libpng delivers the bytes as B, G, R, A with the colour not yet multiplied by alpha.
    pic.Bitmap.Pixels[i] = PdPremultiplied(p[2], p[1], p[0], p[3]);
  }
  return pic;
}

// ---- TIFF -------------------------------------------------------------------

struct PdTiffSource {
  std::span<const uint8_t> Data;
  // May lie beyond the end of Data after a seek; PdTiffRead then delivers 0 bytes.
  toff_t Pos = 0;
};

tmsize_t PdTiffRead(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<PdTiffSource*>(h);
  if (n < 0 || s->Pos >= s->Data.size()) return 0;
  // Near the end the count is cut to what is left, and libtiff sees the short read.
  const size_t k = std::min<size_t>(size_t(n), s->Data.size() - size_t(s->Pos));
  std::memcpy(buf, s->Data.data() + s->Pos, k);
  s->Pos += k;
  return tmsize_t(k);
}
tmsize_t PdTiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t PdTiffSeek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<PdTiffSource*>(h);
  const int64_t base = whence == SEEK_CUR ? int64_t(s->Pos) : whence == SEEK_END ? int64_t(s->Data.size()) : 0;
  // toff_t is unsigned, so a step backwards arrives as a huge number and the cast makes it
  // negative again: from 100 with SEEK_CUR, -20 leads to 80. A target before the start is refused
  // and leaves Pos as it was.
  const int64_t p = base + int64_t(off);
  if (p < 0) return toff_t(-1);
  s->Pos = toff_t(p);
  return s->Pos;
}
// The bytes belong to the caller, so there is nothing to release.
int PdTiffClose(thandle_t) { return 0; }
toff_t PdTiffSize(thandle_t h) { return static_cast<PdTiffSource*>(h)->Data.size(); }
// Answering 0 means that no mapping is available, so libtiff fetches its data through PdTiffRead.
int PdTiffMap(thandle_t, void**, toff_t*) { return 0; }
void PdTiffUnmap(thandle_t, void*, toff_t) {}
// A non-zero answer marks the message as handled, which keeps libtiff's global handlers from
// printing it.
int PdTiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TRasterPicture PdDecodeTIFF(std::span<const uint8_t> data) {
  PdTiffSource src{data, 0};
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(opts, PdTiffQuiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, PdTiffQuiet, nullptr);
#if TIFFLIB_VERSION >= 20221213
  // no single allocation of libtiff (strips, tiles, tag arrays) beyond the picture cap
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(kMaxPictureBytes));
#endif
  // The handle keeps a pointer to src, which therefore has to outlive it; guard is declared later
  // than src and so closes the handle first. The "m" in the mode turns memory mapping off.
  TIFF* tif = TIFFClientOpenExt("picture", "rm", &src, PdTiffRead, PdTiffWrite, PdTiffSeek, PdTiffClose, PdTiffSize,
                                PdTiffMap, PdTiffUnmap, opts);
  // libtiff has taken over the settings by now, so the options are freed before the result is
  // tested and do not leak on failure.
  TIFFOpenOptionsFree(opts);
  if (!tif) throw EPictureDecode("the TIFF data is damaged");
  struct Close {
    TIFF* T;
    ~Close() { TIFFClose(T); }
  } guard{tif};
  // A missing width or length tag leaves the 0 here, which CheckRasterSize refuses.
  uint32_t w = 0, h = 0;
  uint16_t bps = 8, spp = 1, extra = 0, photometric = 0;
  uint16_t* extraTypes = nullptr;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
  CheckRasterSize(w, h);
  // The RGBA reader works through every sample of a pixel: a count beyond
  // colour, CMYK and a few extra samples is no picture it can show, and a
  // huge one would cost time and memory per pixel.
  if (spp < 1 || spp > kMaxTiffSamplesPerPixel || extra >= spp)
    throw EPictureDecode("the TIFF picture has " + std::to_string(spp) + " samples per pixel");
  if (bps != 1 && bps != 2 && bps != 4 && bps != 8 && bps != 16)
    throw EPictureDecode("the TIFF picture has " + std::to_string(bps) + " bits per sample");
  // each strip or tile the reader holds is bounded too
  const int64_t chunk = TIFFIsTiled(tif) ? int64_t(TIFFTileSize64(tif)) : int64_t(TIFFStripSize64(tif));
  // An unsigned size too big for int64_t turns negative in the cast and is refused along with 0.
  if (chunk <= 0 || chunk > kMaxPictureBytes) throw EPictureDecode("the TIFF picture's strips are too large");
  std::vector<uint32_t> raster(size_t(w) * size_t(h));
  // TOPLEFT puts the top row first, as the bitmap expects. The final 0 asks libtiff to carry on
  // after a read error instead of stopping at the first one.
  if (!TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0))
    throw EPictureDecode("the TIFF data is damaged");
  TRasterPicture pic;
  pic.HasAlpha = extra > 0;
  pic.Grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
  pic.BitCount = int32_t(bps) * int32_t(spp);
  pic.Bitmap = TBitmap(int32_t(w), int32_t(h), 0);
  // libtiff answers associated (premultiplied) alpha packed as A B G R
  for (size_t i = 0; i < raster.size(); ++i) {
    const uint32_t v = raster[i];
    // Swaps red and blue while alpha and green stay in place: 0xFF112233, with red 0x33 in the low
    // byte, becomes 0xFF332211.
    pic.Bitmap.Pixels[i] = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
  }
  return pic;
}

// ---- GIF --------------------------------------------------------------------

struct PdGifSource {
  std::span<const uint8_t> Data;
  size_t Pos = 0;
};

int PdGifRead(GifFileType* gif, GifByteType* buf, int n) {
  auto* s = static_cast<PdGifSource*>(gif->UserData);
  // At the end of the data the answer is 0; giflib takes any count short of the request as a read
  // error.
  if (n <= 0 || s->Pos >= s->Data.size()) return 0;
  const size_t k = std::min<size_t>(size_t(n), s->Data.size() - s->Pos);
  std::memcpy(buf, s->Data.data() + s->Pos, k);
  s->Pos += k;
  return int(k);
}

// The first image of the file, on the screen's size, with the transparency
// of its graphic control block.
TRasterPicture PdDecodeGIF(std::span<const uint8_t> data) {
  PdGifSource src{data, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, PdGifRead, &error);
  if (!gif) throw EPictureDecode("the GIF data is damaged");
  struct Close {
    GifFileType* G;
    ~Close() {
      int e = 0;
      DGifCloseFile(G, &e);
    }
  } guard{gif};
  CheckRasterSize(gif->SWidth, gif->SHeight);
  // -1 stands for no transparent colour; it can never equal a pixel index, which is 0 to 255.
  int transparent = -1;
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  do {
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) throw EPictureDecode("the GIF data is damaged");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) throw EPictureDecode("the GIF data is damaged");
      // ext[0] is the length of the block and its data starts at ext[1]. A control block comes
      // before the image it applies to, so the last one read before the first image counts.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        GraphicsControlBlock gcb{};
        if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
      }
      // An extension is a chain of sub-blocks. It has to be read to its end, where ext becomes
      // null, before the next record can be asked for.
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) throw EPictureDecode("the GIF data is damaged");
      }
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) throw EPictureDecode("the GIF data is damaged");
      const GifImageDesc& d = gif->Image;
      // Keeps the image inside the screen that CheckRasterSize has accepted. This bounds the rows
      // buffer as well as the pixel writes further down.
      if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0 || d.Left + d.Width > gif->SWidth ||
          d.Top + d.Height > gif->SHeight)
        throw EPictureDecode("the GIF image lies outside its screen");
      // The image's own colour table takes precedence over the one shared by the whole file.
      const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
      if (!map) throw EPictureDecode("the GIF image has no colour table");
      std::vector<GifPixelType> rows(size_t(d.Width) * size_t(d.Height));
      // Interlaced rows arrive in four passes: 0, 8, 16 and so on, then 4, 12, then 2, 6, 10, then
      // 1, 3, 5. Together they fill each row once, and storing them at their final y undoes the
      // interlacing.
      static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
      const int passes = d.Interlace ? 4 : 1;
      for (int pass = 0; pass < passes; ++pass) {
        for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += d.Interlace ? kStep[pass] : 1) {
          if (DGifGetLine(gif, &rows[size_t(y) * size_t(d.Width)], d.Width) == GIF_ERROR)
            throw EPictureDecode("the GIF data is damaged");
        }
      }
      TRasterPicture pic;
      pic.BitCount = 8;
      pic.HasAlpha = transparent >= 0;
      // Screen area the image does not cover stays transparent if there is a transparent colour,
      // and white otherwise.
      pic.Bitmap = TBitmap(gif->SWidth, gif->SHeight, pic.HasAlpha ? 0u : 0xFFFFFFFFu);
      for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
          const int idx = rows[size_t(y) * size_t(d.Width) + size_t(x)];
          // The pixel keeps the 0 of the background.
          if (idx == transparent) continue;
          uint32_t px = 0xFF000000u;
          // An index beyond the colour table gives opaque black instead of a read past its end.
          if (idx < map->ColorCount) {
            const GifColorType& c = map->Colors[idx];
            px = PdPremultiplied(c.Red, c.Green, c.Blue, 255);
          }
          pic.Bitmap.Pixels[size_t(d.Top + y) * size_t(gif->SWidth) + size_t(d.Left + x)] = px;
        }
      }
      // Returning from inside the loop leaves any later frames unread.
      return pic;
    }
  } while (type != TERMINATE_RECORD_TYPE);
  throw EPictureDecode("the GIF file holds no image");
}

// ---- BMP and device-independent bitmaps -------------------------------------

TRasterPicture PdDecodeBMP(std::span<const uint8_t> data) {
  if (data.size() < 14 || data[0] != 'B' || data[1] != 'M') throw EPictureDecode("no BMP file header");
  const uint32_t offBits = PdLE(data, 10, 4);
  // The lower bound keeps offBits - 14 from wrapping around in the next line.
  if (offBits < 14 || offBits > data.size()) throw EPictureDecode("the BMP pixel offset lies outside the file");
  // The headers and colour table lie between the 14-byte file header and the pixels. With an
  // offset of 54, info is the 40 bytes from 14 on and bits starts at 54.
  return DecodeDIB(data.subspan(14, offBits - 14), data.subspan(offBits));
}

// ---- PCX and ICO through GraphicsMagick ----------------------------------------

std::once_flag gPdMagickOnce;

TRasterPicture PdDecodeMagick(std::span<const uint8_t> data, const char* format) {
  // The library set-up is global to the process, so the flag lets it run once even when several
  // threads decode their first picture together.
  std::call_once(gPdMagickOnce, [] {
    // no signal handlers of its own: the service handles its signals
    ExceptionInfo init;
    GetExceptionInfo(&init);
    InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &init);
    DestroyExceptionInfo(&init);
    SetMagickResourceLimit(PixelsResource, magick_int64_t(kMaxRasterPixels));
  });
  ExceptionInfo ex;
  GetExceptionInfo(&ex);
  ImageInfo* info = CloneImageInfo(nullptr);
  // the explicit format prefix keeps the reader to this one coder
  std::snprintf(info->filename, sizeof info->filename, "%s:picture", format);
  std::snprintf(info->magick, sizeof info->magick, "%s", format);
  struct Cleanup {
    ImageInfo* Info;
    ExceptionInfo* Ex;
    Image* Img = nullptr;
    ~Cleanup() {
      if (Img) DestroyImageList(Img);
      DestroyImageInfo(Info);
      DestroyExceptionInfo(Ex);
    }
  } guard{info, &ex};
  // Pinging yields the dimensions without the pixels, so an oversized picture is refused before it
  // is decoded.
  Image* pinged = PingBlob(info, data.data(), data.size(), &ex);
  if (!pinged) throw EPictureDecode("the picture data is damaged");
  const int64_t cols = int64_t(pinged->columns), rowsCount = int64_t(pinged->rows);
  // guard does not own this image, so it must be freed before CheckRasterSize gets a chance to
  // throw.
  DestroyImageList(pinged);
  CheckRasterSize(cols, rowsCount);
  guard.Img = BlobToImage(info, data.data(), data.size(), &ex);
  // An image can come back together with a recorded error, so both are tested; mere warnings are
  // let through.
  if (!guard.Img || ex.severity >= ErrorException) throw EPictureDecode("the picture data is damaged");
  Image* img = guard.Img;
  // The decoded image is measured again, because the buffers below are sized from it and not from
  // the pinged one.
  CheckRasterSize(int64_t(img->columns), int64_t(img->rows));
  TRasterPicture pic;
  pic.HasAlpha = img->matte != 0;
  pic.BitCount = pic.HasAlpha ? 32 : int32_t(std::min<unsigned long>(img->depth, 8)) * 3;
  pic.Bitmap = TBitmap(int32_t(img->columns), int32_t(img->rows), 0);
  // Only the first image of the list is converted; guard frees the whole list.
  std::vector<uint8_t> buf(size_t(img->columns) * size_t(img->rows) * 4);
  if (DispatchImage(img, 0, 0, img->columns, img->rows, "BGRA", CharPixel, buf.data(), &ex) != MagickPass)
    throw EPictureDecode("the picture data is damaged");
  for (size_t i = 0; i < pic.Bitmap.Pixels.size(); ++i) {
    const uint8_t* p = &buf[i * 4];
    // Without a matte channel the fourth byte is ignored and the pixel is made opaque.
    pic.Bitmap.Pixels[i] = PdPremultiplied(p[2], p[1], p[0], pic.HasAlpha ? p[3] : 255);
  }
  return pic;
}

}  // namespace

void CheckRasterSize(int64_t width, int64_t height) {
  // The limits on each side are tested before the product: two sides of at most INT32_MAX multiply
  // to less than 2^62, so int64_t cannot overflow. The last limit is divided by 4 because a pixel
  // takes four bytes.
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX || width * height > kMaxRasterPixels ||
      width * height > kMaxPictureBytes / 4)
    throw EPictureDecode("the picture size " + std::to_string(width) + " x " + std::to_string(height) +
                         " is not allowed");
}

PictureCodec DetectPictureCodec(std::span<const uint8_t> d) {
  auto starts = [&d](std::initializer_list<uint8_t> sig) {
    return d.size() >= sig.size() && std::equal(sig.begin(), sig.end(), d.begin());
  };
  if (starts({0xFF, 0xD8, 0xFF})) return PictureCodec::JPEG;
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return PictureCodec::PNG;
  if (starts({'B', 'M'})) return PictureCodec::BMP;
  if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42})) return PictureCodec::TIFF;
  if (starts({'G', 'I', 'F', '8'})) return PictureCodec::GIF;
  // Four such plain bytes are a weak signature, so the image count at bytes 4 and 5 must not be
  // zero either.
  if (starts({0, 0, 1, 0}) && d.size() >= 6 && (d[4] | d[5]) != 0) return PictureCodec::ICO;
  // PCX: manufacturer 10, a known version, run-length encoding 0 or 1
  if (d.size() >= 128 && d[0] == 0x0A && (d[1] <= 5 && d[1] != 1) && d[2] <= 1) return PictureCodec::PCX;
  return PictureCodec::Unknown;
}

// info holds the header, any colour masks and the colour table; bits holds the pixel rows, or is
// empty when they follow directly in info. pos walks through info past each part, so the order of
// the steps below matters.
TRasterPicture DecodeDIB(std::span<const uint8_t> info, std::span<const uint8_t> bits) {
  const uint32_t hsize = PdLE(info, 0, 4);
  if (hsize < 12 || hsize > info.size()) throw EPictureDecode("the bitmap header is damaged");
  int64_t w = 0, h = 0;
  uint32_t bitCount = 0, compression = 0, clrUsed = 0;
  uint32_t masks[4] = {0, 0, 0, 0};
  // The 12-byte header has 16-bit sizes and no compression or colour-count field, so those two
  // stay 0.
  if (hsize == 12) {
    w = int16_t(PdLE(info, 4, 2));
    h = int16_t(PdLE(info, 6, 2));
    bitCount = PdLE(info, 10, 2);
  } else {
    if (hsize < 40) throw EPictureDecode("the bitmap header is damaged");
    w = int32_t(PdLE(info, 4, 4));
    h = int32_t(PdLE(info, 8, 4));
    bitCount = PdLE(info, 14, 2);
    compression = PdLE(info, 16, 4);
    clrUsed = PdLE(info, 32, 4);
  }
  const bool topDown = h < 0;
  // A negative height means that the rows are stored top first. As h is 64 bits wide, even the
  // lowest 32-bit value can be negated; CheckRasterSize then refuses it.
  if (topDown) h = -h;
  CheckRasterSize(w, h);
  size_t pos = hsize;
  if (compression == 3 /* BI_BITFIELDS */) {
    if (bitCount != 16 && bitCount != 32) throw EPictureDecode("the bitmap's colour masks do not fit its bit count");
    // Headers of 52 bytes or more contain the masks, and from 56 bytes an alpha mask too. Shorter
    // ones have three masks after the header, which pos must step over to reach what follows.
    if (hsize >= 52) {
      for (int i = 0; i < 3; ++i) masks[i] = PdLE(info, 40 + size_t(i) * 4, 4);
      if (hsize >= 56) masks[3] = PdLE(info, 52, 4);
    } else {
      for (int i = 0; i < 3; ++i) masks[i] = PdLE(info, pos + size_t(i) * 4, 4);
      pos += 12;
    }
  } else if (compression != 0 /* BI_RGB */) {
    throw EPictureDecode("compressed bitmaps are not supported");
  } else if (bitCount == 16) {
    // Plain 16-bit pixels have five bits a channel, with red on top.
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  }
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    throw EPictureDecode("the bitmap's bit count is not supported");
  // colour table
  std::vector<uint32_t> palette;
  if (bitCount <= 8) {
    // A colour count of 0 means the full table, 16 entries at 4 bits. A larger count than the bit
    // depth can address is cut down to that.
    const uint32_t n = clrUsed ? std::min<uint32_t>(clrUsed, 1u << bitCount) : (1u << bitCount);
    // The table that goes with the 12-byte header has three bytes an entry; the others have a
    // fourth, which is not used.
    const size_t entry = hsize == 12 ? 3 : 4;
    if (pos + size_t(n) * entry > info.size()) throw EPictureDecode("the bitmap's colour table is truncated");
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* c = &info[pos + size_t(i) * entry];
      palette.push_back(PdPremultiplied(c[2], c[1], c[0], 255));
    }
    pos += size_t(n) * entry;
  }
  if (bits.empty()) bits = info.subspan(std::min(pos, info.size()));
  // Rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
  // = 4 groups, so 16 bytes.
  const size_t stride = ((size_t(w) * bitCount + 31) / 32) * 4;
  if (stride * size_t(h) > bits.size()) throw EPictureDecode("the bitmap's pixel rows are truncated");
  TRasterPicture pic;
  pic.BitCount = int32_t(bitCount);
  pic.Bitmap = TBitmap(int32_t(w), int32_t(h), 0xFF000000u);
  auto channel = [](uint32_t v, uint32_t mask) -> uint8_t {
    // An absent mask has no lowest set bit for the loop below to find.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1u)) ++shift;
    const uint32_t max = mask >> shift;
    // Stretches the field to 0..255: with mask 0x03E0 the shift is 5 and max is 31, so the value
    // 0x0200 gives 16 * 255 / 31 = 131.
    return uint8_t(((v & mask) >> shift) * 255u / max);
  };
  bool anyAlpha = false;
  for (int64_t row = 0; row < h; ++row) {
    const uint8_t* src = &bits[size_t(row) * stride];
    // Without a negative height the first stored row is the bottom one: of 10 rows, row 0 goes to
    // y = 9.
    const int64_t y = topDown ? row : h - 1 - row;
    uint32_t* out = &pic.Bitmap.Pixels[size_t(y) * size_t(w)];
    for (int64_t x = 0; x < w; ++x) {
      uint32_t px = 0xFF000000u;
      switch (bitCount) {
        case 1: case 4: case 8: {
          const size_t bitPos = size_t(x) * bitCount;
          // The leftmost pixel sits in the highest bits. At 4 bits, pixel 1 starts at bit 4 and is
          // shifted by 8 - 4 - 4 = 0, which selects the low half of byte 0.
          const uint32_t idx = (src[bitPos / 8] >> (8 - bitCount - bitPos % 8)) & ((1u << bitCount) - 1);
          px = idx < palette.size() ? palette[idx] : 0xFF000000u;
          break;
        }
        case 16: {
          const uint32_t v = uint32_t(src[x * 2]) | (uint32_t(src[x * 2 + 1]) << 8);
          px = PdPremultiplied(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]), 255);
          break;
        }
        case 24:
          px = PdPremultiplied(src[x * 3 + 2], src[x * 3 + 1], src[x * 3], 255);
          break;
        case 32: {
          const uint8_t* p = &src[x * 4];
          if (compression == 3) {
            const uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
            // Without an alpha mask the pixels are opaque. With one, HasAlpha is set by the mask
            // being there, whatever the pixel values are.
            const uint8_t a = masks[3] ? channel(v, masks[3]) : 255;
            px = PdPremultiplied(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]), a);
            anyAlpha = anyAlpha || masks[3];
          } else {
            // the fourth byte is alpha (premultiplied) unless every pixel leaves it 0
            px = (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
            anyAlpha = anyAlpha || p[3] != 0;
          }
          break;
        }
        default: break;
      }
      out[x] = px;
    }
  }
  // Whether the fourth byte means alpha is known only once every pixel has been seen, hence a
  // second pass. Pixels read through masks were premultiplied already and need none.
  if (bitCount == 32 && compression == 0) {
    if (!anyAlpha) {
      for (uint32_t& p : pic.Bitmap.Pixels) p |= 0xFF000000u;
    } else {
      // keep premultiplication consistent: no colour above its alpha
      for (uint32_t& p : pic.Bitmap.Pixels) {
        const uint8_t a = uint8_t(p >> 24);
        // Caps each channel: red 0xFF at alpha 0x80 becomes 0x80.
        const uint8_t r = std::min<uint8_t>(uint8_t(p >> 16), a), g = std::min<uint8_t>(uint8_t(p >> 8), a),
                      b = std::min<uint8_t>(uint8_t(p), a);
        p = (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
      }
    }
  }
  pic.HasAlpha = bitCount == 32 && anyAlpha;
  return pic;
}

TRasterPicture DecodePicture(std::span<const uint8_t> data, PictureCodec codec) {
  // A codec named by the caller is used as it is; the signature is looked at only for Unknown. If
  // that finds nothing either, the switch falls through to the throw.
  if (codec == PictureCodec::Unknown) codec = DetectPictureCodec(data);
  switch (codec) {
    case PictureCodec::JPEG: return PdDecodeJPEG(data);
    case PictureCodec::PNG: return PdDecodePNG(data);
    case PictureCodec::BMP: return PdDecodeBMP(data);
    case PictureCodec::TIFF: return PdDecodeTIFF(data);
    case PictureCodec::GIF: return PdDecodeGIF(data);
    case PictureCodec::ICO: return PdDecodeMagick(data, "ICO");
    case PictureCodec::PCX: return PdDecodeMagick(data, "PCX");
    case PictureCodec::Unknown: break;
  }
  throw EPictureDecode("the picture format is not supported");
}

}  // namespace stavix::gfx
