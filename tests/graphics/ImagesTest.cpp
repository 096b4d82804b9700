// Raster pictures and metafiles: small pictures written by the tests with
// the format libraries and read back, malformed inputs, pictures played and
// drawn onto recording and raster device contexts.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <magick/api.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "../StavixErrorOf.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "graphics/GfxCairo.h"
#include "graphics/GfxMetafile.h"
#include "graphics/GfxRecording.h"
#include "graphics/Images.h"
#include "graphics/MetafilePlay.h"
#include "graphics/PictureDecode.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;
using gfx::TBitmap;
using gfx::RGB;
using gfx::clLime;
using gfx::clWhite;
using gfx::clBlue;

// Every test works in a temporary directory named after the process id and the test, so tests
// running in parallel processes do not touch each other's files. It is created before the test
// body and removed with its contents afterwards, also when an assertion has failed.
class ImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("stavix-img-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    EnsureMessageTablesLoaded();
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Joins the name to the test directory without creating anything, so it also serves for files
  // that are meant to be missing.
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// Binary mode keeps the bytes free of newline translation. An existing file is truncated, which
// lets a loop reuse one name, and empty data leaves a file of length 0. The stream closes on
// return, so the file is complete for the reader that follows.
void ImgWrite(const std::string& path, const Bytes& data) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}
// Reads through stream buffer iterators, which skip no whitespace, so the bytes compare exactly. A
// file that cannot be opened gives empty Bytes instead of an error.
Bytes ImgRead(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// The test picture: 16 x 8, left half red, right half blue.
constexpr int kImgW = 16, kImgH = 8;
// Channel c counts 0 red, 1 green, 2 blue. Column 7 is the last red one and column 8 the first
// blue one; y plays no part because all rows are alike. The BMP and ICO writers ask for c in the
// order 2, 1, 0, since those formats store blue first.
uint8_t ImgChannel(int x, int c) { return x < kImgW / 2 ? (c == 0 ? 255 : 0) : (c == 2 ? 255 : 0); }
// Rows run top-down and are tightly packed: 16 * 3 = 48 bytes a row and 384 in all. The encoders
// below index rows by that 48, so padding added here would shift their pictures.
std::vector<uint8_t> ImgRgb() {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < kImgH; ++y)
    for (int x = 0; x < kImgW; ++x)
      for (int c = 0; c < 3; ++c) rgb.push_back(ImgChannel(x, c));
  return rgb;
}
// The same picture as 32-bit values with alpha in the top byte, then red, green and blue. Alpha is
// 0xFF throughout, so comparisons with opaque colours hold without blending.
TBitmap ImgBitmap() {
  TBitmap b(kImgW, kImgH);
  for (int y = 0; y < kImgH; ++y)
    for (int x = 0; x < kImgW; ++x) b.Pixels[size_t(y * kImgW + x)] = x < kImgW / 2 ? 0xFFFF0000u : 0xFF0000FFu;
  return b;
}

// JPEG is lossy even at quality 95, so whoever reads this back must compare with a tolerance and
// not for equality.
Bytes ImgJpeg() {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The error manager has to be in place before jpeg_create_compress, which already reports
  // through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  // With buf null the library allocates the memory itself and may replace it as the output grows.
  // Both buf and size are final after jpeg_finish_compress, not earlier.
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = kImgW, c.image_height = kImgH, c.input_components = 3, c.in_color_space = JCS_RGB;
  // The defaults are derived from in_color_space, so the colour space is set first and the
  // quality, which adjusts the default tables, afterwards.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> rgb = ImgRgb();
  // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the row.
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = &rgb[size_t(c.next_scanline) * kImgW * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  // The bytes are copied before the buffer is released. jpeg_destroy_compress does not free memory
  // handed out by jpeg_mem_dest, hence the separate std::free.
  Bytes out(buf, buf + size);
  jpeg_destroy_compress(&c);
  std::free(buf);
  return out;
}

// The tags go in before the first scanline because libtiff fixes the layout when writing starts.
// Eight rows per strip put the whole picture into one strip, and TIFFClose writes the directory
// that makes the file readable.
void ImgTiff(const std::string& path) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kImgW);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, kImgH);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kImgH);
  std::vector<uint8_t> rgb = ImgRgb();
  for (int y = 0; y < kImgH; ++y) TIFFWriteScanline(t, &rgb[size_t(y) * kImgW * 3], uint32_t(y), 0);
  TIFFClose(t);
}

// GIF stores palette indexes: 0 is red and 1 is blue in the two-entry map, so the colours come
// back exactly. The image descriptor passes no map of its own and therefore uses the screen's.
void ImgGif(const std::string& path) {
  int err = 0;
  GifFileType* g = EGifOpenFileName(path.c_str(), false, &err);
  GifColorType colors[2] = {{255, 0, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(2, colors);
  EGifPutScreenDesc(g, kImgW, kImgH, 1, 0, map);
  EGifPutImageDesc(g, 0, 0, kImgW, kImgH, false, nullptr);
  std::vector<GifPixelType> row(kImgW);
  for (int x = 0; x < kImgW; ++x) row[size_t(x)] = x < kImgW / 2 ? 0 : 1;
  for (int y = 0; y < kImgH; ++y) EGifPutLine(g, row.data(), kImgW);
  EGifCloseFile(g, &err);
  // The screen descriptor took a copy of the map, so this one still belongs to the function and is
  // freed here.
  GifFreeMapObject(map);
}

// A 24-bit bottom-up BMP; width and height of the header may be overridden.
Bytes ImgBmp(int32_t w = kImgW, int32_t h = kImgH, uint16_t bits = 24) {
  // Rows are padded to a multiple of 4 bytes: 24 bits give 384 bits or 48 bytes, 16 bits give 32
  // bytes, and 7 bits give 112 bits rounded up to 16 bytes. The stride uses kImgW and not w, so an
  // overridden header size contradicts the data, which stays as long as before.
  const uint32_t stride = ((uint32_t(kImgW) * bits + 31) / 32) * 4;
  Bytes b(54 + stride * kImgH, 0);
  // Writes the low n bytes of v, least significant first, whatever the byte order of the machine.
  auto put = [&b](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put(2, uint32_t(b.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  // The casts keep the two's complement bits, so a width of -4 lands in the header as 0xFFFFFFFC.
  put(18, uint32_t(w), 4);
  put(22, uint32_t(h), 4);
  put(26, 1, 2);
  put(28, bits, 2);
  for (int y = 0; y < kImgH; ++y) {
    // Other bit counts leave the pixel bytes zero; tests using them look at headers, sizes and
    // refusals, not at colours.
    for (int x = 0; x < kImgW && bits == 24; ++x) {
      // Picture row 0 is stored last: with a stride of 48 it starts at 54 + 7 * 48 = 390, and row
      // 7 starts at 54, straight after the headers.
      const size_t at = 54 + size_t(kImgH - 1 - y) * stride + size_t(x) * 3;
      b[at] = ImgChannel(x, 2), b[at + 1] = ImgChannel(x, 1), b[at + 2] = ImgChannel(x, 0);
    }
  }
  return b;
}

// An icon of one 32-bit image (the DIB of doubled height with its AND mask).
Bytes ImgIco() {
  Bytes b;
  auto put = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  // The 40-byte header, 16 * 8 * 4 = 512 bytes of colour and 8 mask rows of 4 bytes make 584. A
  // mask row needs 16 bits but is padded to 4 bytes.
  const uint32_t dib = 40 + kImgW * kImgH * 4 + kImgH * 4;
  put(0, 2), put(1, 2), put(1, 2);
  // The directory entry ends with the length of the image and its offset 22, which is the 6-byte
  // icon header plus this 16-byte entry.
  put(kImgW, 1), put(kImgH, 1), put(0, 1), put(0, 1), put(1, 2), put(32, 2), put(dib, 4), put(22, 4);
  // The height is doubled to 16 because the DIB counts the colour rows and the mask rows together.
  put(40, 4), put(kImgW, 4), put(kImgH * 2, 4), put(1, 2), put(32, 2);
  // Six zero fields fill the header up to the 40 bytes it announces.
  for (int i = 0; i < 6; ++i) put(0, 4);
  for (int y = kImgH - 1; y >= 0; --y)
    for (int x = 0; x < kImgW; ++x) b.push_back(ImgChannel(x, 2)), b.push_back(ImgChannel(x, 1)), b.push_back(ImgChannel(x, 0)), b.push_back(255);
  // Zero mask bits mean opaque, in agreement with the alpha of 255 written for every pixel.
  for (int y = 0; y < kImgH; ++y) put(0, 4);
  return b;
}

// Writes the test picture through GraphicsMagick, for a format the other helpers do not cover.
void ImgMagick(const std::string& path, const char* format) {
  static std::once_flag once;
  // The library is initialised once per process however many pictures are written, and is told to
  // leave the signal handlers alone.
  std::call_once(once, [] {
    ExceptionInfo init;
    GetExceptionInfo(&init);
    InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &init);
    DestroyExceptionInfo(&init);
  });
  ExceptionInfo ex;
  GetExceptionInfo(&ex);
  std::vector<uint8_t> rgb = ImgRgb();
  Image* img = ConstituteImage(kImgW, kImgH, "RGB", CharPixel, rgb.data(), &ex);
  ImageInfo* info = CloneImageInfo(nullptr);
  // The "PCX:" style prefix selects the encoder, so the format does not depend on the extension of
  // the path.
  std::snprintf(img->filename, sizeof img->filename, "%s:%s", format, path.c_str());
  WriteImage(info, img);
  DestroyImage(img);
  DestroyImageInfo(info);
  DestroyExceptionInfo(&ex);
}


// Compares all four bytes, alpha included, and the tolerance is inclusive: with 40 a red of 215
// still matches 255, and 214 does not. A tolerance of 0 demands equality.
bool ImgNear(uint32_t px, uint32_t want, int tolerance) {
  for (int sh = 0; sh < 32; sh += 8)
    if (std::abs(int((px >> sh) & 0xFF) - int((want >> sh) & 0xFF)) > tolerance) return false;
  return true;
}

// a.JPEG and b.jpeg hold identical bytes yet report different types, as do e.TIFF and f.tif, so
// the type follows the spelling of the name, case included. The GIF reports sifmt_unknown although
// its pixels decode.
TEST_F(ImagesTest, RasterFormatsReadBackWithTheirTypeAndPixels) {
  ImgWrite(File("a.JPEG"), ImgJpeg());
  ImgWrite(File("b.jpeg"), ImgJpeg());
  ImgWrite(File("c.png"), SaveBitmapAsPNG(ImgBitmap(), 90, 0));
  ImgWrite(File("d.bmp"), ImgBmp());
  ImgTiff(File("e.TIFF"));
  ImgTiff(File("f.tif"));
  ImgGif(File("g.gif"));
  ImgMagick(File("h.pcx"), "PCX");
  ImgWrite(File("i.ico"), ImgIco());
  struct Case {
    const char* Name;
    TStavixImageFormat Type;
    int Tolerance;
  };
  const Case cases[] = {
      {"a.JPEG", TStavixImageFormat::sifmt_jpeg, 40}, {"b.jpeg", TStavixImageFormat::sifmt_jpg, 40},
      {"c.png", TStavixImageFormat::sifmt_png, 0},    {"d.bmp", TStavixImageFormat::sifmt_bmp, 0},
      {"e.TIFF", TStavixImageFormat::sifmt_tiff, 0},  {"f.tif", TStavixImageFormat::sifmt_tif, 0},
      {"g.gif", TStavixImageFormat::sifmt_unknown, 0}, {"h.pcx", TStavixImageFormat::sifmt_pcx, 0},
      {"i.ico", TStavixImageFormat::sifmt_ico, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSJPGImage img;
    img.LoadFromFile(FromUtf8(File(c.Name)));
    EXPECT_EQ(img.Type(), c.Type);
    // ASSERT guards the pixel reads below against a picture of another size. It ends the whole
    // test, so later cases are not run after such a failure.
    ASSERT_EQ(img.Width(), kImgW);
    ASSERT_EQ(img.Height(), kImgH);
    // The two probes sit well inside the halves, away from the colour edge at x = 8, where JPEG
    // smears red and blue into each other.
    EXPECT_TRUE(ImgNear(img.Bitmap()->At(2, 2), 0xFFFF0000u, c.Tolerance)) << std::hex << img.Bitmap()->At(2, 2);
    EXPECT_TRUE(ImgNear(img.Bitmap()->At(13, 6), 0xFF0000FFu, c.Tolerance)) << std::hex << img.Bitmap()->At(13, 6);
  }
}

// Here the caller names the type and no file name can help. The test follows one image from a good
// load through a PNG round trip to a failed load.
TEST_F(ImagesTest, StreamsDecodeWithTheReaderOfTheirType) {
  TSJPGImage img;
  img.LoadFromStream(ImgBmp(), TStavixImageFormat::sifmt_bmp);
  EXPECT_EQ(img.Width(), kImgW);
  EXPECT_EQ(img.PixelFormat(), 24);
  EXPECT_EQ(img.GetSaveFileExt(), u".BMP");
  // through PNG and back: the same pixels
  TSJPGImage again;
  again.LoadFromStream(img.ImageToPNG(), TStavixImageFormat::sifmt_png);
  EXPECT_EQ(again.Bitmap()->Pixels, img.Bitmap()->Pixels);
  EXPECT_EQ(img.GetSaveFileFilter(), u"Image (*.bmp)|*.bmp");
  // the reader of the type is used: BMP bytes are no PNG
  EXPECT_EQ(StavixErrorOf([&] { img.LoadFromStream(ImgBmp(), TStavixImageFormat::sifmt_png); }), 2816);
  // A failed load does not keep the earlier picture: the image that held the BMP is now empty, and
  // an empty image answers -1 as its width.
  EXPECT_TRUE(img.IsEmpty());
  EXPECT_EQ(img.Width(), -1);
  // The same bytes that loaded as sifmt_bmp are refused when the type is unknown; a stream load
  // does not search for a matching reader.
  const uint16_t id = StavixErrorOf([&] { img.LoadFromStream(ImgBmp(), TStavixImageFormat::sifmt_unknown); });
  EXPECT_EQ(id, 2816);
}

// A little-endian TIFF of 200 x 283 grey pixels in one strip whose samples
// per pixel tag says spp (the strip holds one byte per pixel whatever it says).
Bytes ImgTiffSamples(uint16_t spp) {
  constexpr uint32_t w = 200, h = 283;
  struct Entry {
    uint16_t Tag, Type;
    uint32_t Value;
  };
  // The pixels start at 122: 8 bytes of file header, 2 for the entry count, nine entries of 12
  // bytes, and 4 for the offset of the next directory.
  const uint32_t dataAt = 8 + 2 + 9 * 12 + 4;
  // TIFF wants the tags in ascending order. Entry 277 carries spp, while 279 keeps the strip
  // length at w * h = 56600, so for spp above 1 the two disagree.
  const Entry entries[] = {{256, 3, w}, {257, 3, h},     {258, 3, 8},       {259, 3, 1},    {262, 3, 1},
                           {273, 4, dataAt}, {277, 3, spp}, {278, 3, h}, {279, 4, w * h}};
  Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  put(9, 2);
  for (const Entry& e : entries) {
    put(e.Tag, 2);
    put(e.Type, 2);
    put(1, 4);
    // A 16-bit value may be written as four bytes here, because in little-endian order it occupies
    // the first two and leaves the rest zero.
    put(e.Value, 4);
  }
  // An offset of 0 ends the chain of directories.
  put(0, 4);
  for (uint32_t i = 0; i < w * h; ++i) b.push_back(uint8_t(i));
  return b;
}

// One sample per pixel proves that the handmade file is otherwise valid, so the refusals of 0, 9
// and 65535 are due to that tag alone.
TEST_F(ImagesTest, TiffSamplesPerPixelAreThoseTheDecoderReads) {
  const gfx::TRasterPicture grey = gfx::DecodePicture(ImgTiffSamples(1), gfx::PictureCodec::Unknown);
  EXPECT_EQ(grey.Bitmap.Width, 200);
  EXPECT_EQ(grey.Bitmap.Height, 283);
  EXPECT_TRUE(grey.Grey);
  for (uint16_t spp : {uint16_t(0), uint16_t(9), uint16_t(65535)}) {
    SCOPED_TRACE(spp);
    EXPECT_THROW(gfx::DecodePicture(ImgTiffSamples(spp), gfx::PictureCodec::Unknown), gfx::EPictureDecode);
  }
}

// The limit falls on the pixel count: 8192 * 8192 = 67108864 = 64 << 20 is still allowed, and one
// more row is too much. The 1-pixel-wide case shows that a long side by itself is accepted, and a
// side of 0 is refused like an oversized one.
TEST_F(ImagesTest, DecodedPicturesStayWithinTheByteCap) {
  struct Case {
    int64_t W, H;
    bool Allowed;
  } cases[] = {
      {8192, 8192, true},   {1, 64 << 20, true},         {8192, 8193, false},
      {9000, 8000, false},  {20000, 20000, false},       {0, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
    if (c.Allowed)
      EXPECT_NO_THROW(gfx::CheckRasterSize(c.W, c.H));
    else
      EXPECT_THROW(gfx::CheckRasterSize(c.W, c.H), gfx::EPictureDecode);
  }
}

TEST_F(ImagesTest, MalformedPicturesRaiseTheImageMessageAndStayEmpty) {
  const Bytes png = SaveBitmapAsPNG(ImgBitmap(), 90, 0);
  const Bytes jpeg = ImgJpeg();
  Bytes bmpOffset = ImgBmp();
  // Bytes 10 and 11 are the low half of the pixel offset, which becomes 65535 in a file of 438
  // bytes.
  bmpOffset[10] = 0xFF, bmpOffset[11] = 0xFF;
  const Bytes bmp = ImgBmp();
  // The file stops after the signature and the screen width, before the height.
  Bytes gifHeader = {'G', 'I', 'F', '8', '9', 'a', 0x10, 0x00};
  // The directory offset reads 0x7FFFFFFF in a file of 11 bytes.
  Bytes tiffJunk = {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
  struct Case {
    const char* Name;
    Bytes Data;
  };
  // The cuts leave a recognisable start: 80 bytes of BMP are the 54 header bytes and 26 of the 384
  // pixel bytes. 100000 x 100000 is 10^10 pixels, more than 32 bits can count.
  const Case cases[] = {
      {"empty", {}},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
      {"truncated png", Bytes(png.begin(), png.begin() + long(png.size() / 2))},
      {"truncated jpeg", Bytes(jpeg.begin(), jpeg.begin() + 40)},
      {"bmp pixel offset beyond the file", bmpOffset},
      {"bmp rows missing", Bytes(bmp.begin(), bmp.begin() + 80)},
      {"bmp beyond the pixel limit", ImgBmp(100000, 100000)},
      {"tiff with 65535 samples per pixel", ImgTiffSamples(65535)},
      {"bmp negative width", ImgBmp(-4, 4)},
      {"bmp bit count 7", ImgBmp(kImgW, kImgH, 7)},
      {"gif header only", gifHeader},
      {"tiff directory beyond the file", tiffJunk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case overwrites the same file, whose .png name does not match most of the contents.
    const std::string path = File("bad.png");
    ImgWrite(path, c.Data);
    TSJPGImage img;
    EXPECT_EQ(StavixErrorOf([&] { img.LoadFromFile(FromUtf8(path)); }), 2816);
    EXPECT_TRUE(img.IsEmpty());
  }
  TSJPGImage img;
  // A missing file raises the same message as an undecodable one, so callers cannot tell the two
  // apart by the id.
  EXPECT_EQ(StavixErrorOf([&] { img.LoadFromFile(FromUtf8(File("missing.png"))); }), 2816);
}

// Taken together the cases fix the precedence: WMF before EMF, EMF before JPG, JPG before BMP. PNG
// is found when AllRaster is set and ignored otherwise; no match gives an empty string.
TEST_F(ImagesTest, FindPictureFileTriesTheExtensionsInOrder) {
  struct Case {
    std::vector<std::string> Files;
    bool AllRaster;
    std::string Want;
  };
  const Case cases[] = {
      {{"p.JPG", "p.EMF"}, false, "p.EMF"},
      {{"p.JPG", "p.BMP"}, false, "p.JPG"},
      {{"p.WMF", "p.EMF"}, false, "p.WMF"},
      {{"p.PNG"}, false, ""},
      {{"p.PNG", "p.TIF"}, true, "p.PNG"},
      {{"p.jpg"}, false, "p.jpg"},
      {{"p"}, true, "p"},
      {{}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Want);
    // The directory is emptied before each case, otherwise a file of an earlier case could win the
    // search.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // One byte is no picture of any format, so the search has to succeed on the names without
    // decoding anything.
    for (const std::string& f : c.Files) ImgWrite(File(f), Bytes{1});
    const String found = FindPictureFile(FromUtf8(File("p")), c.AllRaster);
    EXPECT_EQ(found, c.Want.empty() ? String() : FromUtf8(File(c.Want)));
  }
}

// Higher quality means a lower zlib level, from 9 at quality 0 down to 0 at 91 and above in these
// cases. The values outside 0..100 get level 3.
TEST_F(ImagesTest, PngQualityGivesTheCompressionLevelAndThePixelSize) {
  const std::pair<int, int> levels[] = {{101, 3}, {-1, 3}, {0, 9}, {5, 9}, {95, 0}, {100, 0}, {50, 5}, {91, 0}};
  for (auto [quality, level] : levels) EXPECT_EQ(PNGCompressionLevel(quality), level) << quality;
  // the pHYs chunk read back through libpng
  const Bytes png = SaveBitmapAsPNG(ImgBitmap(), 95, 3780);
  ImgWrite(File("p.png"), png);
  FILE* f = std::fopen(File("p.png").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  png_structp rd = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(rd);
  png_init_io(rd, f);
  // Reads the chunks before the image data, which is enough for the size and the resolution; no
  // row is decoded.
  png_read_info(rd, info);
  png_uint_32 rx = 0, ry = 0;
  int unit = 0;
  EXPECT_TRUE(png_get_pHYs(rd, info, &rx, &ry, &unit));
  EXPECT_EQ(rx, 3780u);
  EXPECT_EQ(ry, 3780u);
  EXPECT_EQ(unit, PNG_RESOLUTION_METER);
  EXPECT_EQ(png_get_image_width(rd, info), png_uint_32(kImgW));
  png_destroy_read_struct(&rd, &info, nullptr);
  std::fclose(f);
  const Bytes plain = SaveBitmapAsPNG(ImgBitmap(), 95, 0);
  EXPECT_EQ(std::search(plain.begin(), plain.end(), std::begin("pHYs"), std::end("pHYs") - 1), plain.end());
}

// Each case sends one pixel through SetBitmapPixelFormat, which changes the bitmap in place while
// the pixels stay 32-bit values.
TEST_F(ImagesTest, PixelFormatsReduceTheColoursTheyCannotHold) {
  struct Case {
    int32_t bits;
    uint32_t in, out;
  };
  // For 8 bits the kept bits are repeated to fill the byte: green 0x68 keeps 011 and becomes
  // 01101101 = 0x6D, blue 0xAC keeps 10 and becomes 10101010 = 0xAA. With 5 bits 0x0F drops to
  // 0x08 and 0x07 to 0, while the 6-bit green keeps 0x04. A count of 12 behaves like 24: colours
  // unchanged, alpha forced to 0xFF.
  const Case cases[] = {
      {1, 0xFF303030u, 0xFF000000u},  {1, 0xFFC0C0C0u, 0xFFFFFFFFu},  // black and white
      {4, 0xFF7F0000u, 0xFF800000u},                                  // the 16 colours
      {8, 0xFF2468ACu, 0xFF246DAAu},                                  // 3-3-2 bits
      {15, 0xFF0F070Fu, 0xFF080008u},                                 // 5-5-5 bits
      {16, 0xFF0F070Fu, 0xFF080408u},                                 // 5-6-5 bits
      {24, 0x80402010u, 0xFF402010u},  {12, 0x80402010u, 0xFF402010u},  // no alpha
      {32, 0x80402010u, 0x80402010u},
  };
  for (const Case& c : cases) {
    gfx::TBitmap bmp(1, 1, c.in);
    SetBitmapPixelFormat(bmp, c.bits);
    EXPECT_EQ(bmp.Pixels[0], c.out) << c.bits << " bits";
  }
}

TEST_F(ImagesTest, RotationTurnsClockwiseAndRefusesWhatItCannotTurn) {
  TSJPGImage img;
  img.LoadFromStream(ImgBmp(), TStavixImageFormat::sifmt_bmp);
  // Whole turns in either direction return false, so false also means that there was nothing to
  // do.
  for (int deg : {0, 360, -360, 720}) EXPECT_FALSE(img.RotateImage(deg, nullptr, false)) << deg;
  TSJPGImage turned;
  // With a destination given, the turned picture goes there. With nullptr, as further down, the
  // image itself is turned.
  ASSERT_TRUE(img.RotateImage(90, &turned, false));
  EXPECT_EQ(img.Width(), kImgW);  // the source keeps its picture
  ASSERT_EQ(turned.Width(), kImgH);
  ASSERT_EQ(turned.Height(), kImgW);
  // clockwise: the left (red) half comes to the top
  EXPECT_EQ(turned.Bitmap()->At(2, 1), 0xFFFF0000u);
  // A clockwise turn moves source (x, y) to (7 - y, x). The pixel at (2, 1) comes from (1, 5) in
  // the red half, and the one at (2, 14) from (14, 5) in the blue half.
  EXPECT_EQ(turned.Bitmap()->At(2, kImgW - 2), 0xFF0000FFu);
  ASSERT_TRUE(img.RotateImage(-90, nullptr, true));
  // Counter-clockwise, (x, y) moves to (y, 15 - x), so (2, 1) shows source column 14, which is
  // blue.
  EXPECT_EQ(img.Bitmap()->At(2, 1), 0xFF0000FFu);
  // a 16-bit picture is not turned
  Bytes b16 = ImgBmp(kImgW, kImgH, 16);
  TSJPGImage img16;
  img16.LoadFromStream(b16, TStavixImageFormat::sifmt_bmp);
  // A refused turn reports false and leaves the picture at its old size.
  EXPECT_FALSE(img16.RotateImage(45, nullptr, false));
  EXPECT_EQ(img16.Width(), kImgW);
}

TEST_F(ImagesTest, RasterPicturesDrawStretchedFittedAndTransparent) {
  TSJPGImage img;
  img.LoadFromStream(ImgBmp(), TStavixImageFormat::sifmt_bmp);
  gfx::RecordingDC rec(TRect{0, 0, 1000, 1000});
  // The last argument asks for the proportions to be kept: the scale is 400 / 16 = 25, the height
  // 8 * 25 = 200, and the 200 left over are split into 100 above and 100 below.
  img.DrawWithoutEffects(rec, TRect{0, 0, 400, 400}, true);
  ASSERT_EQ(rec.Recording().Records.size(), 1u);
  const gfx::TRecord& r = rec.Recording().Records[0];
  EXPECT_EQ(r.Kind, gfx::RecordKind::Bitmap);
  // 16 : 8 fitted into a square: full width, half height, centred
  EXPECT_EQ((std::vector<int32_t>{r.I[0], r.I[1], r.I[2], r.I[3]}), (std::vector<int32_t>{0, 100, 400, 300}));
  // the transparent colour drops out on a raster page
  gfx::CairoRasterDC dc(32, 16, 96, clLime);
  // The page starts out lime, so a pixel that was left out differs from one painted white. At
  // double size (4, 8) shows source (2, 4), which is red and drops out, and (28, 8) shows source
  // (14, 4), which is blue and stays.
  img.UseTransparentColor = true;
  img.TransparentColor = RGB(255, 0, 0);
  img.DrawWithoutEffects(dc, TRect{0, 0, 32, 16}, false);
  EXPECT_EQ(dc.Pixel(4, 8), clLime);
  EXPECT_EQ(dc.Pixel(28, 8), RGB(0, 0, 255));
  EXPECT_EQ(img.CopyMode, gfx::BitmapRop::MergeCopy);
}

// ---- metafiles ----------------------------------------------------------------

// A drawing of frame 0..200 x 0..100: a red box (20, 20)-(100, 80) without pen.
std::shared_ptr<const gfx::TRecording> ImgDrawing() {
  // The null pen keeps an outline from covering pixels next to the box edges, so the tests can
  // probe close to them.
  gfx::RecordingDC rec(TRect{0, 0, 200, 100});
  gfx::PenSelection pen(rec, gfx::StockNullPen());
  gfx::BrushSelection brush(rec, gfx::CreateSolidBrush(RGB(255, 0, 0)));
  rec.Rectangle(20, 20, 100, 80);
  return rec.TakeRecording();
}

// Builds the smallest complete placeable file: 22 bytes of placeable header, 18 of metafile header
// and an end record of 6. Left and top stay 0, so right and bottom are the size of the box.
Bytes ImgPlaceable(int16_t right, int16_t bottom, uint16_t inch, bool goodSum = true) {
  Bytes b(22 + 18 + 6, 0);
  auto put = [&b](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  put(0, gfx::kPlaceableKey, 4);
  put(10, uint16_t(right), 2);
  put(12, uint16_t(bottom), 2);
  put(14, inch, 2);
  // The checksum is the XOR of the first ten 16-bit words, so it is computed after the fields it
  // covers. Flipping its lowest bit gives a header that is wrong in the sum alone.
  uint16_t sum = 0;
  for (size_t i = 0; i < 10; ++i) sum ^= uint16_t(b[i * 2] | (b[i * 2 + 1] << 8));
  put(20, goodSum ? sum : uint16_t(sum ^ 1), 2);
  // Sizes in this header count 16-bit words: 9 for the header itself and (46 - 22) / 2 = 12 for
  // the file without its placeable part.
  put(22, 1, 2), put(24, 9, 2), put(26, 0x300, 2), put(28, uint32_t(b.size() - 22) / 2, 4);
  put(40, 3, 4);  // the end record
  return b;
}

TEST_F(ImagesTest, MetafileKindAndSizeFromTheHeader) {
  const Bytes emf = gfx::WriteMetafile(*ImgDrawing(), gfx::MetafileKind::EMF);
  TSMetafile mf;
  mf.LoadFromStream(emf);
  EXPECT_TRUE(mf.IsEMF());
  int32_t w = 0, h = 0;
  mf.GetPictureSize(w, h);
  // 200 * 2540 / 96 = 5291.7, rounded to 5292; the height of 100 gives 2645.8, hence 2646.
  EXPECT_EQ(w, 5292);  // 200 px at 96 dpi in hundredths of a millimetre
  EXPECT_EQ(h, 2646);
  // an EMF header of exactly 108 bytes is no EMF (and no placeable file either)
  Bytes exact(emf.begin(), emf.begin() + 108);
  EXPECT_FALSE(gfx::IsEnhancedMetafile(exact));
  EXPECT_EQ(StavixErrorOf([&] { mf.LoadFromStream(exact); }), 60990);
  // Unlike TSJPGImage, which is empty after a failed load, a metafile refuses the new bytes first
  // and keeps what it had.
  EXPECT_TRUE(mf.IsEMF());  // the picture stays as it was
  // placeable headers: box, units per inch (0 read as 96), halves away from zero
  struct Case {
    int16_t Right, Bottom;
    uint16_t Inch;
    int32_t W, H;
  };
  // The size is box * 2540 / inch: 1 * 2540 / 200 = 12.7 gives 13, 3 * 2540 / 200 = 38.1 gives 38,
  // and 1 * 2540 / 5080 = 0.5 gives 1.
  const Case cases[] = {{96, 48, 0, 2540, 1270}, {96, 48, 96, 2540, 1270}, {254, 127, 254, 2540, 1270},
                        {1, 3, 200, 13, 38}, {1, 1, 5080, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Inch);
    TSMetafile p;
    p.LoadFromStream(ImgPlaceable(c.Right, c.Bottom, c.Inch));
    EXPECT_FALSE(p.IsEMF());
    p.GetPictureSize(w, h);
    EXPECT_EQ(w, c.W);
    EXPECT_EQ(h, c.H);
  }
  TSMetafile bad;
  EXPECT_EQ(StavixErrorOf([&] { bad.LoadFromStream(ImgPlaceable(96, 48, 96, false)); }), 60990);
  EXPECT_TRUE(bad.IsEmpty());
}

// Both formats must place the same drawing alike, so one set of probes serves for EMF and WMF.
TEST_F(ImagesTest, MetafilesPlayIntoTheirBoxOnARasterPage) {
  for (gfx::MetafileKind kind : {gfx::MetafileKind::EMF, gfx::MetafileKind::WMF}) {
    SCOPED_TRACE(kind == gfx::MetafileKind::EMF ? "EMF" : "WMF");
    TSMetafile mf;
    mf.LoadFromStream(gfx::WriteMetafile(*ImgDrawing(), kind));
    // The page is exactly twice the frame of 200 x 100. The probes keep 5 pixels from the edges,
    // which leaves room for rounding when coordinates are converted.
    gfx::CairoRasterDC dc(400, 200);
    ASSERT_TRUE(mf.StrBlt(dc, TRect{0, 0, 400, 200}, false));
    // the red box doubled: (40, 40)-(200, 160)
    EXPECT_EQ(dc.Pixel(45, 45), RGB(255, 0, 0));
    EXPECT_EQ(dc.Pixel(195, 155), RGB(255, 0, 0));
    EXPECT_EQ(dc.Pixel(205, 100), clWhite);
    EXPECT_EQ(dc.Pixel(100, 35), clWhite);
    // fitted into a square: full width, half height, centred
    gfx::CairoRasterDC sq(200, 200);
    ASSERT_TRUE(mf.StrBlt(sq, TRect{0, 0, 200, 200}, true));
    EXPECT_EQ(sq.Pixel(30, 75), RGB(255, 0, 0));   // (20, 20) of the drawing at (20, 70)
    EXPECT_EQ(sq.Pixel(30, 65), clWhite);
    EXPECT_EQ(sq.Pixel(95, 125), RGB(255, 0, 0));  // (100, 80) at (100, 130)
    EXPECT_EQ(sq.Pixel(95, 135), clWhite);
  }
}

// Playing selects pens and brushes and sets a mapping of its own. The caller's pen and mapping are
// made unusual beforehand, so a state that was merely reset to defaults would be noticed.
TEST_F(ImagesTest, PlayedMetafileKeepsTheStateOfTheDevice) {
  TSMetafile mf;
  mf.AssignFromRecording(*ImgDrawing());
  gfx::RecordingDC rec(TRect{0, 0, 1000, 1000});
  const gfx::Pen pen = gfx::CreatePen(gfx::PenStyle::Dash, 0, clBlue);
  rec.SelectPen(pen);
  rec.SetMapping(gfx::TMapping{2, 2, 5, 5});
  ASSERT_TRUE(mf.StrBlt(rec, TRect{100, 100, 300, 200}, false));
  EXPECT_EQ(rec.CurrentPen(), pen);
  EXPECT_EQ(rec.Mapping(), (gfx::TMapping{2, 2, 5, 5}));
  // the box drawn: (20, 20)-(100, 80) of 200 x 100 onto (100, 100)-(300, 200)
  bool found = false;
  for (const gfx::TRecord& r : rec.Recording().Records) {
    if (r.Kind != gfx::RecordKind::Rectangle) continue;
    found = true;
    // The record keeps the coordinates of the drawing: 20 and not the page position 100 + 20 =
    // 120. Placement happens through the mapping set during playback.
    EXPECT_EQ(r.I[0], 20);
    EXPECT_EQ(r.I[2], 100);
  }
  EXPECT_TRUE(found);
  EXPECT_NE(rec.Recording().Dump().find("Rectangle"), std::string::npos);
}

// Malformed records: a valid EMF patched at one record.
TEST_F(ImagesTest, MalformedMetafileRecordsAreRefused) {
  // The sound file has a polyline and a text, the two records whose sizes, counts and offsets are
  // patched below.
  gfx::RecordingDC r(TRect{0, 0, 100, 100});
  const std::vector<TPoint> pts = {{1, 1}, {50, 50}, {90, 10}};
  r.Polyline(pts);
  r.TextOut(10, 10, u"Ab");
  const Bytes emf = gfx::WriteMetafile(*r.TakeRecording(), gfx::MetafileKind::EMF);
  // find records by type
  auto find = [&emf](uint32_t type) {
    size_t pos = 0;
    while (pos + 8 <= emf.size()) {
      uint32_t t = 0, s = 0;
      std::memcpy(&t, &emf[pos], 4);
      std::memcpy(&s, &emf[pos + 4], 4);
      if (t == type) return pos;
      pos += s;
    }
    return size_t(0);
  };
  const size_t poly = find(87 /* POLYLINE16 */), text = find(84 /* EXTTEXTOUTW */);
  ASSERT_GT(poly, 0u);
  ASSERT_GT(text, 0u);
  // Works on a copy, so each case differs from the valid file in a single 4-byte field.
  auto patched = [&emf](size_t at, uint32_t value) {
    Bytes b = emf;
    std::memcpy(&b[at], &value, 4);
    return b;
  };
  struct Case {
    const char* Name;
    Bytes Data;
    uint16_t Error;
  };
  // Within the polyline, +4 is the record size and +24 the point count, after type, size and a
  // 16-byte bounds box. Within the text record, +44 is the length and +48 the offset of the
  // string. Byte 48 of the file is the total size in the header; announcing more than is there has
  // an error id of its own.
  const Case cases[] = {
      {"record size beyond the file", patched(poly + 4, 0x7FFFFFF0u), 60990},
      {"record size not a multiple of 4", patched(poly + 4, 30), 60990},
      {"record size 0", patched(poly + 4, 0), 60990},
      {"point count beyond the record", patched(poly + 24, 100000), 60990},
      {"text offset beyond the record", patched(text + 48, 0xFFFF), 60990},
      {"text length beyond the record", patched(text + 44, 5000), 60990},
      {"header announces more bytes", patched(48, uint32_t(emf.size() + 4)), 60991},
      {"header announces fewer than 108 bytes", patched(48, 100), 60990},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    gfx::RecordingDC out(TRect{0, 0, 100, 100});
    EXPECT_EQ(StavixErrorOf([&] { gfx::PlayMetafile(c.Data, out, TRect{0, 0, 100, 100}); }), c.Error);
    TSMetafile mf;
    // Loading accepts these files because the damage shows up when the records are played. StrBlt
    // then answers false where PlayMetafile raises the error.
    mf.LoadFromStream(c.Data);
    EXPECT_FALSE(mf.StrBlt(out, TRect{0, 0, 100, 100}, false));
  }
  // WMF: a record of size 0 and one beyond the file
  Bytes wmf = gfx::WriteMetafile(*ImgDrawing(), gfx::MetafileKind::WMF);
  for (uint32_t words : {0u, 0x00FFFFFFu}) {
    Bytes b = wmf;
    // The first record starts at 40, after 22 bytes of placeable and 18 of metafile header, and
    // begins with its size in 16-bit words.
    std::memcpy(&b[40], &words, 4);
    gfx::RecordingDC out(TRect{0, 0, 100, 100});
    EXPECT_EQ(StavixErrorOf([&] { gfx::PlayMetafile(b, out, TRect{0, 0, 100, 100}); }), 60990) << words;
  }
}

// A metafile is saved as the bytes it holds, without being written anew, so the file equals
// Image() and loading it gives the same bytes again.
TEST_F(ImagesTest, MetafilesSaveUnchangedAndLoadFromFile) {
  TSMetafile mf;
  mf.AssignFromRecording(*ImgDrawing());
  mf.SaveToFile(FromUtf8(File("m.emf")));
  EXPECT_EQ(ImgRead(File("m.emf")), mf.Image());
  TSMetafile back;
  back.LoadFromFile(FromUtf8(File("m.emf")));
  EXPECT_EQ(back.Image(), mf.Image());
  EXPECT_EQ(back.Size(), int32_t(mf.Image().size()));
}

TEST_F(ImagesTest, EffectImagesArePreparedKeptAndFreed) {
  TSJPGImage img;
  img.LoadFromStream(ImgBmp(), TStavixImageFormat::sifmt_bmp);
  // shadow: 15 pixels of margin on every side, the colour under the picture, nothing far outside
  img.PrepareShadow(true, RGB(0, 0, 0));
  ASSERT_NE(img.ShadowImage(), nullptr);
  // The margin of 15 on both sides makes the shadow 46 x 38, and the picture's own pixel (8, 4)
  // lies at (23, 19) in it.
  EXPECT_EQ(img.ShadowImage()->Width, kImgW + 30);
  EXPECT_EQ(img.ShadowImage()->Height, kImgH + 30);
  EXPECT_GT(img.ShadowImage()->At(15 + kImgW / 2, 15 + kImgH / 2) >> 24, 200u);
  EXPECT_EQ(img.ShadowImage()->At(0, 0), 0u);
  const gfx::TBitmap* kept = img.ShadowImage();
  // Preparing again with another colour changes nothing while an image exists; a new colour takes
  // effect only after UnPrepareShadow.
  img.PrepareShadow(true, RGB(255, 0, 0));
  EXPECT_EQ(img.ShadowImage(), kept);  // prepared images are kept until unprepared
  img.UnPrepareShadow();
  EXPECT_EQ(img.ShadowImage(), nullptr);
  // colouring: hue 120 at full saturation turns the red half green
  img.PrepareColoring(true, 120, 255, 0);
  ASSERT_NE(img.ColoringImage(), nullptr);
  EXPECT_EQ(img.ColoringImage()->At(2, 2), 0xFF00FF00u);
  // vignette from the colouring image: the centre unchanged, the corner transparent, a side band faded
  img.PrepareVignette(true, 2);
  ASSERT_NE(img.VignetteImage(), nullptr);
  EXPECT_EQ(img.VignetteImage()->At(kImgW / 2 - 1, kImgH / 2), img.ColoringImage()->At(kImgW / 2 - 1, kImgH / 2));
  EXPECT_EQ(img.VignetteImage()->At(0, 0) >> 24, 0u);
  // Row 1 of a band 2 pixels deep gets 1 * 255 / 2 = 127 as its alpha, in integer division.
  EXPECT_EQ(img.VignetteImage()->At(6, 1) >> 24, uint32_t(1 * 255 / 2));
  // transparency: Alpha set and reset
  img.PrepareTransparency(true, 128);
  EXPECT_EQ(img.Alpha, 128);
  ASSERT_NE(img.TransparencyImage(), nullptr);
  img.UnPrepareTransparency();
  EXPECT_EQ(img.Alpha, 255);
  EXPECT_EQ(img.TransparencyImage(), nullptr);
  // Clearing the picture also drops the images derived from it, which would otherwise show the old
  // content.
  img.Clear();
  EXPECT_EQ(img.ColoringImage(), nullptr);
  EXPECT_EQ(img.VignetteImage(), nullptr);
}

TEST_F(ImagesTest, DrawingWithEffectsBlendsWithTheConstantAlpha) {
  TSJPGImage img;
  img.LoadFromStream(ImgBmp(), TStavixImageFormat::sifmt_bmp);
  img.UseEffects = true;
  img.PrepareTransparency(true, 128);
  gfx::CairoRasterDC dc(32, 16);
  img.DrawWithEffects(dc, false, TRect{0, 0, 32, 16});
  // half-transparent red over white
  const gfx::TColor c = dc.Pixel(4, 8);
  EXPECT_EQ(gfx::GetRValue(c), 255);
  EXPECT_NEAR(gfx::GetGValue(c), 127, 2);
  // without effects the picture is drawn plainly
  img.UseEffects = false;
  gfx::CairoRasterDC plain(32, 16);
  img.DrawWithEffects(plain, false, TRect{0, 0, 32, 16});
  EXPECT_EQ(plain.Pixel(4, 8), RGB(255, 0, 0));
  // a shadow moved down and right shows beside the picture
  img.UseEffects = true;
  // Without this step the picture would stay half transparent and the shadow would shine through
  // at (14, 14).
  img.UnPrepareTransparency();
  img.PrepareShadow(true, RGB(0, 0, 0));
  img.ShadowX = 10;
  img.ShadowY = 10;
  gfx::CairoRasterDC sh(80, 60);
  img.DrawWithEffects(sh, false, TRect{10, 10, 42, 26});
  EXPECT_EQ(sh.Pixel(14, 14), RGB(255, 0, 0));
  // (40, 32) lies below the picture, which ends at y = 26, but inside the picture's box moved by
  // 10 to (20, 20)-(52, 36). The edge of the shadow is soft, so the test asks for darker than 200
  // and not for black.
  EXPECT_LT(gfx::GetRValue(sh.Pixel(40, 32)), 200);  // under the shadow
  EXPECT_EQ(sh.Pixel(2, 58), clWhite);
}

TEST_F(ImagesTest, LegacyReadersTakeTheSizedBytes) {
  {
    // One byte of type, a little-endian size of 3, then the data. The three letters are no PNG,
    // yet the load raises nothing and V4Stream returns them as read.
    TMemoryStream ms(Bytes{4, 3, 0, 0, 0, 'a', 'b', 'c'});
    TSReader r(ms);
    TSJPGImage img;
    img.LoadFromReader(r, 17);
    EXPECT_EQ(img.Type(), TStavixImageFormat::sifmt_png);
    EXPECT_EQ(img.V4Stream(), (Bytes{'a', 'b', 'c'}));
  }
  {
    // Without a type byte the size comes first, and the type is taken to be sifmt_jpeg.
    TMemoryStream ms(Bytes{2, 0, 0, 0, 'x', 'y'});
    TSReader r(ms);
    TSJPGImage img;
    img.LoadFromReader(r, 14);  // no type byte before version 15
    EXPECT_EQ(img.Type(), TStavixImageFormat::sifmt_jpeg);
    EXPECT_EQ(img.V4Stream(), (Bytes{'x', 'y'}));
  }
  {
    // The size reads 0x7FFFFFFF with two bytes left, and the load has to raise an error and leave
    // the metafile empty.
    TMemoryStream ms(Bytes{0xFF, 0xFF, 0xFF, 0x7F, 1, 2});
    TSReader r(ms);
    TSMetafile mf;
    EXPECT_THROW(mf.LoadFromReader(r), EReadError);  // a size beyond the bytes left
    EXPECT_TRUE(mf.IsEmpty());
  }
}

TEST_F(ImagesTest, EnhancedMetafilesConvertToPlaceableFiles) {
  TSMetafile mf;
  mf.AssignFromRecording(*ImgDrawing());
  const Bytes wmf = SaveMetafileAsWMF(mf);
  gfx::TPlaceableHeader h;
  ASSERT_TRUE(gfx::ReadPlaceableHeader(wmf, h));
  EXPECT_EQ(h.Inch, 254);
  EXPECT_EQ(h.Left, 20);  // the bounds of what the drawing drew
  EXPECT_EQ(h.Top, 20);
  // The box reaches from 20 to 100 with its far edges excluded, so the last pixels drawn are 99
  // and 79.
  EXPECT_EQ(h.Right, 99);
  EXPECT_EQ(h.Bottom, 79);
  TSMetafile back;
  back.LoadFromStream(wmf);
  gfx::CairoRasterDC dc(100, 100);
  ASSERT_TRUE(back.StrBlt(dc, TRect{0, 0, 100, 100}, false));
  EXPECT_EQ(dc.Pixel(50, 50), RGB(255, 0, 0));
  // the clipboard form answers tenths of a millimetre
  int32_t mx = 0, my = 0;
  TSMetafile clip;
  clip.LoadFromClipBoard(mf.Image(), mx, my);
  // The tenths are cut off and not rounded: 5292 gives 529, and 2646 gives 264 instead of 265.
  EXPECT_EQ(mx, 529);
  EXPECT_EQ(my, 264);
  EXPECT_EQ(clip.Image(), mf.Image());
  TSMetafile placeable;
  placeable.LoadFromStream(wmf);
  // Both the clipboard form and the conversion take enhanced metafiles; a file that is already
  // placeable is refused by either.
  EXPECT_EQ(StavixErrorOf([&] { placeable.LoadFromClipBoard(wmf, mx, my); }), 60990);
  EXPECT_EQ(StavixErrorOf([&] { SaveMetafileAsWMF(placeable); }), 60990);
}

// A placeable WMF written record by record: a window of its own, objects in
// the lowest free slots of the object table.
TEST_F(ImagesTest, WindowsMetafileWindowAndObjectTable) {
  Bytes body;
  // Appends one record: its size in words, the function number, then the parameters. The 3 words
  // counted in front are the size itself (two) and the function (one), so a rectangle with four
  // parameters has size 7.
  auto rec = [&body](uint16_t fn, std::vector<uint16_t> params) {
    const uint32_t words = 3 + uint32_t(params.size());
    for (int i = 0; i < 4; ++i) body.push_back(uint8_t(words >> (8 * i)));
    body.push_back(uint8_t(fn)), body.push_back(uint8_t(fn >> 8));
    for (uint16_t p : params) body.push_back(uint8_t(p)), body.push_back(uint8_t(p >> 8));
  };
  rec(0x020B, {100, 100});                // window origin (y, x)
  rec(0x020C, {500, 1000});               // window extent (y, x)
  rec(0x02FC, {0, 0x00FF, 0x0000, 0});    // solid red brush → slot 0
  rec(0x02FA, {5, 0, 0, 0, 0});           // null pen → slot 1
  rec(0x012D, {0});
  rec(0x012D, {1});
  rec(0x041B, {350, 600, 100, 100});      // rectangle: bottom, right, top, left
  rec(0x01F0, {0});                       // delete the red brush: slot 0 is free again
  // The blue brush must land in the freed slot 0. If it were appended behind the pen, selecting
  // slot 0 would not find it and the second rectangle would not turn blue.
  rec(0x02FC, {0, 0x0000, 0x00FF, 0});    // solid blue brush → slot 0
  rec(0x012D, {0});
  rec(0x041B, {600, 1100, 350, 600});
  rec(0x0000, {});
  Bytes wmf = ImgPlaceable(2000, 1000, 1000);
  // Cutting at 40 keeps both headers and drops the end record, as body brings its own.
  wmf.resize(40);
  const uint32_t total = uint32_t(18 + body.size()) / 2;
  // The size at 28 and the object count at 32 lie behind the first 20 bytes, which the placeable
  // checksum covers, so patching them leaves the sum valid.
  for (int i = 0; i < 4; ++i) wmf[28 + size_t(i)] = uint8_t(total >> (8 * i));
  wmf[32] = 2;  // objects
  wmf.insert(wmf.end(), body.begin(), body.end());
  TSMetafile mf;
  mf.LoadFromStream(wmf);
  // The window of 1000 x 500 units on 200 x 100 pixels makes 5 units a pixel. The red rectangle
  // covers pixels (0, 0)-(100, 50) and the blue one (100, 50)-(200, 100), so the other two
  // quarters stay white.
  gfx::CairoRasterDC dc(200, 100);
  ASSERT_TRUE(mf.StrBlt(dc, TRect{0, 0, 200, 100}, false));
  // the window (100, 100)-(1100, 600) fills the box
  EXPECT_EQ(dc.Pixel(50, 25), RGB(255, 0, 0));
  EXPECT_EQ(dc.Pixel(150, 75), RGB(0, 0, 255));
  EXPECT_EQ(dc.Pixel(150, 25), clWhite);
  EXPECT_EQ(dc.Pixel(50, 75), clWhite);
}

TEST_F(ImagesTest, ClipsOfAPictureStayInsideItsBox) {
  gfx::RecordingDC r(TRect{0, 0, 200, 100});
  {
    gfx::PenSelection pen(r, gfx::StockNullPen());
    gfx::BrushSelection red(r, gfx::CreateSolidBrush(RGB(255, 0, 0)));
    r.IntersectClipRect(TRect{0, 0, 50, 100});
    r.Rectangle(0, 0, 201, 101);
    r.ResetClip();
    gfx::BrushSelection blue(r, gfx::CreateSolidBrush(RGB(0, 0, 255)));
    r.Rectangle(150, 0, 300, 101);  // beyond the frame
  }
  TSMetafile mf;
  mf.AssignFromRecording(*r.TakeRecording());
  // The box is as large as the frame, so the drawing is just moved right by 50. Page x = 150 is
  // drawing x = 100, outside the first clip of 50, and page x = 275 is 225, beyond the frame of
  // 200.
  gfx::CairoRasterDC dc(300, 100);
  ASSERT_TRUE(mf.StrBlt(dc, TRect{50, 0, 250, 100}, false));
  EXPECT_EQ(dc.Pixel(75, 50), RGB(255, 0, 0));
  EXPECT_EQ(dc.Pixel(150, 50), clWhite);
  EXPECT_EQ(dc.Pixel(225, 50), RGB(0, 0, 255));
  EXPECT_EQ(dc.Pixel(275, 50), clWhite);  // the reset clip still ends at the box
}

// Every 32-bit field of a small EMF and WMF set to extreme values: the
// picture either plays or is refused with "Invalid Metafile", never more.
TEST_F(ImagesTest, CorruptedMetafileFieldsPlayOrAreRefused) {
  // The drawing mixes points, counts, text and a bitmap, so the sweep also meets counts and
  // offsets on which the size of later reads depends.
  gfx::RecordingDC r(TRect{0, 0, 100, 100});
  const std::vector<TPoint> pts = {{1, 1}, {50, 50}, {90, 10}, {5, 70}};
  const std::vector<int32_t> counts = {2, 2};
  r.Polyline(pts);
  r.PolyPolygon(pts, counts);
  r.TextOut(10, 10, u"Ab");
  r.Ellipse(5, 5, 40, 30);
  r.DrawBitmap(TRect{0, 0, 20, 20}, ImgBitmap(), TRect{0, 0, kImgW, kImgH});
  const auto recording = r.TakeRecording();
  for (gfx::MetafileKind kind : {gfx::MetafileKind::EMF, gfx::MetafileKind::WMF}) {
    const Bytes good = gfx::WriteMetafile(*recording, kind);
    int refused = 0;
    // Steps of 2 are needed because WMF fields are aligned to 16 bits; steps of 4 would miss half
    // of the positions.
    for (size_t at = 0; at + 4 <= good.size(); at += 2) {
      // The values are zero, all bits set (also -1), the largest signed 32-bit number, and 0x8000,
      // which is the most negative number when read as 16 bits.
      for (uint32_t v : {0u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x00008000u}) {
        Bytes b = good;
        std::memcpy(&b[at], &v, 4);
        gfx::RecordingDC out(TRect{0, 0, 100, 100});
        const uint16_t id = StavixErrorOf([&] { gfx::PlayMetafile(b, out, TRect{0, 0, 100, 100}); });
        EXPECT_TRUE(id == 0 || id == 60990 || id == 60991 || id == 60961) << at << " " << v << " " << id;
        refused += id != 0;
      }
    }
    // Guards the sweep itself: if nothing were refused, the patched fields would not be reaching
    // the checks.
    EXPECT_GT(refused, 0);
  }
}

// Every 32-bit field of the bitmap headers set to extreme values: decoded or
// refused with the image message.
TEST_F(ImagesTest, CorruptedBitmapHeadersDecodeOrAreRefused) {
  for (uint16_t bits : {uint16_t(24), uint16_t(16)}) {
    const Bytes good = ImgBmp(kImgW, kImgH, bits);
    // Offsets advance byte by byte, so values also straddle neighbouring fields. The limit of 58
    // covers the 54 header bytes and the first four pixel bytes.
    for (size_t at = 0; at + 4 <= 58; ++at) {
      for (uint32_t v : {0u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x00008000u, 3u}) {
        Bytes b = good;
        std::memcpy(&b[at], &v, 4);
        TSJPGImage img;
        const uint16_t id = StavixErrorOf([&] { img.LoadFromStream(b, TStavixImageFormat::sifmt_bmp); });
        EXPECT_TRUE(id == 0 || id == 2816) << at << " " << v;
        // Ties result and state together: the image holds a picture exactly when the load raised
        // nothing, so a partly decoded picture never remains.
        EXPECT_EQ(id == 0, !img.IsEmpty());
      }
    }
  }
}

}  // namespace
}  // namespace stavix
