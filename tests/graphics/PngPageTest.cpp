// PNG pages: a page of at most 256 colours is written with a palette, any
// other page as RGB. Every PNG is read back by libpng and compared with the
// page written as plain 8-bit RGB by libpng itself, and checked by pngcheck.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "GfxTestPage.h"
#include "PngReadBack.h"
#include "core/StavixMessages.h"
#include "graphics/GfxCairo.h"
#include "graphics/GfxRecording.h"

extern char** environ;

namespace stavix::gfx {
namespace {

namespace fs = std::filesystem;

// The page as 8-bit RGB through libpng, filter Sub, as pages were written
// before palettes: the reference the new encoding must decode to.
Bytes ReferenceRgbPng(CairoRasterDC& page) {
  const TBitmap b = page.ToBitmap();
  std::vector<uint8_t> rgb(size_t(b.Width) * size_t(b.Height) * 3);
  for (size_t i = 0; i < b.Pixels.size(); ++i) {
    rgb[i * 3] = uint8_t(b.Pixels[i] >> 16);
    rgb[i * 3 + 1] = uint8_t(b.Pixels[i] >> 8);
    rgb[i * 3 + 2] = uint8_t(b.Pixels[i]);
  }
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Bytes();
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, png_uint_32(b.Width), png_uint_32(b.Height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  for (int32_t y = 0; y < b.Height; ++y) png_write_row(png, &rgb[size_t(y) * size_t(b.Width) * 3]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// What libpng reads: the header, the pHYs chunk and the pixels expanded to
// 8-bit RGB (a palette looked up).
using ReadPng = testpng::TPngReadBack;
ReadPng ReadBack(const Bytes& data) { return testpng::ReadPngBack(data); }

// pngcheck's verdict on the PNG (its exit code 0).
bool PngcheckAccepts(const Bytes& data, const std::string& file) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"pngcheck", "-q", file.c_str(), nullptr};
  pid_t pid = 0;
  int status = -1;
  if (posix_spawnp(&pid, "pngcheck", &actions, nullptr, const_cast<char**>(argv), environ) == 0)
    ::waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Colour k of a page of n colours; colour 0 is the background.
TColor NthColour(int k) { return RGB(uint8_t(k * 41 + 3), uint8_t(10 + (k >> 8) * 90), 77); }

// A page of exactly Colours colours: the left half in runs of 13 pixels,
// the right half changing colour at almost every pixel.
void DrawColours(CairoRasterDC& page, int colours) {
  for (int32_t y = 0; y < page.Height(); ++y)
    for (int32_t x = 0; x < page.Width(); ++x) {
      const int k = x < page.Width() / 2 ? (x / 13 + y) % colours : (x * 7 + y * 3) % colours;
      if (k) page.SetPixel(x, y, NthColour(k));
    }
}

size_t DistinctColours(CairoRasterDC& page) {
  const TBitmap b = page.ToBitmap();
  std::set<uint32_t> seen;
  for (uint32_t p : b.Pixels) seen.insert(p & 0xFFFFFF);
  return seen.size();
}

class PngPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    dir_ = fs::temp_directory_path() / ("stavix-pngpage-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }

  // The page at zlib levels 0, 3 and 9 decodes to the reference's pixels,
  // passes pngcheck and keeps its pixels per metre; the header of level 3
  // is returned.
  ReadPng CheckPage(CairoRasterDC& page, const std::string& name) {
    const ReadPng want = ReadBack(ReferenceRgbPng(page));
    EXPECT_TRUE(want.Ok);
    ReadPng level3;
    for (int level : {0, 3, 9}) {
      SCOPED_TRACE(name + " level " + std::to_string(level));
      const Bytes png = page.EncodePNG(level, 3367);
      const ReadPng got = ReadBack(png);
      EXPECT_TRUE(got.Ok);
      EXPECT_EQ(got.Width, want.Width);
      EXPECT_EQ(got.Height, want.Height);
      EXPECT_TRUE(got.Rgb == want.Rgb) << "the pixels differ from the RGB reference";
      EXPECT_EQ(got.PpmX, 3367u);
      EXPECT_EQ(got.PpmY, 3367u);
      EXPECT_EQ(got.Unit, PNG_RESOLUTION_METER);
      EXPECT_TRUE(PngcheckAccepts(png, File(name + ".png"))) << "pngcheck refused the PNG";
      if (level == 3) level3 = got;
    }
    return level3;
  }

  fs::path dir_;
};

TEST_F(PngPageTest, PagesOfFewColoursGetAPaletteAndDecodeToTheirPixels) {
  struct Case {
    int Colours;
    int32_t Width, Height;
    int ColourType, BitDepth;
  } cases[] = {
      {1, 37, 5, PNG_COLOR_TYPE_PALETTE, 1},    {2, 707, 20, PNG_COLOR_TYPE_PALETTE, 1},
      {3, 101, 11, PNG_COLOR_TYPE_PALETTE, 2},  {4, 99, 9, PNG_COLOR_TYPE_PALETTE, 2},
      {5, 61, 7, PNG_COLOR_TYPE_PALETTE, 4},    {16, 63, 30, PNG_COLOR_TYPE_PALETTE, 4},
      {17, 64, 30, PNG_COLOR_TYPE_PALETTE, 8},  {256, 101, 60, PNG_COLOR_TYPE_PALETTE, 8},
      {257, 101, 60, PNG_COLOR_TYPE_RGB, 8},    {600, 131, 70, PNG_COLOR_TYPE_RGB, 8},
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.Colours) + "colours";
    SCOPED_TRACE(name);
    // the background of colour 0, not white, fills the whole page
    CairoRasterDC page(c.Width, c.Height, 96, NthColour(0));
    DrawColours(page, c.Colours);
    ASSERT_EQ(DistinctColours(page), size_t(c.Colours));
    const ReadPng got = CheckPage(page, name);
    EXPECT_EQ(got.ColourType, c.ColourType);
    EXPECT_EQ(got.BitDepth, c.BitDepth);
  }
}

TEST_F(PngPageTest, DrawnPagesDecodeToThePixelsOfTheirRgbEncoding) {
  // the graphics test page at two sizes, text (its shades of grey and of
  // red over yellow) and a page of line art over white
  for (const int32_t w : {kTestPageWidth, 333}) {
    CairoRasterDC page(w, kTestPageHeight * w / kTestPageWidth);
    RecordingDC rec(TRect{0, 0, kTestPageWidth, kTestPageHeight});
    DrawTestPage(rec);
    rec.Recording().PlayInto(page, TRect{0, 0, page.Width(), page.Height()});
    CheckPage(page, "testpage" + std::to_string(w));
  }
  CairoRasterDC text(300, 120);
  text.FillRect(TRect{150, 0, 300, 120}, CreateSolidBrush(RGB(255, 255, 0)));
  text.TextOut(10, 10, u"Sand, gravel, silt and clay");
  text.SetTextColor(RGB(200, 0, 0));
  text.TextOut(160, 60, u"Groundwater 3.20 m");
  CheckPage(text, "text");
  CairoRasterDC lines(707, 1000);
  PenSelection pen(lines, CreatePen(PenStyle::Solid, 0, clBlack));
  lines.Rectangle(40, 40, 667, 960);
  for (int32_t y = 60; y < 960; y += 20) {
    lines.MoveTo(40, y);
    lines.LineTo(y % 100 == 0 ? 70 : 55, y);
  }
  const ReadPng got = CheckPage(lines, "lines");
  EXPECT_EQ(got.ColourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(got.BitDepth, 1);
}

TEST_F(PngPageTest, PagesDrawnOneAfterAnotherOrTogetherKeepTheirOwnPixels) {
  // a page reuses the memory of the page before it on the thread: it starts
  // as its own background only; pages alive together never share memory
  auto uniform = [](CairoRasterDC& page, TColor colour) {
    const TBitmap b = page.ToBitmap();
    const uint32_t want = 0xFF000000u | (uint32_t(GetRValue(colour)) << 16) | (uint32_t(GetGValue(colour)) << 8) |
                          GetBValue(colour);
    return std::all_of(b.Pixels.begin(), b.Pixels.end(), [&](uint32_t p) { return p == want; });
  };
  {
    CairoRasterDC big(900, 700, 96, RGB(0, 0, 255));
    DrawColours(big, 40);
    const Bytes png = big.EncodePNG(3, 3780);
    EXPECT_TRUE(ReadBack(png).Ok);
  }
  CairoRasterDC first(300, 200, 96, RGB(250, 240, 10));
  EXPECT_TRUE(uniform(first, RGB(250, 240, 10)));
  CairoRasterDC second(500, 400, 96, RGB(3, 4, 5));
  EXPECT_TRUE(uniform(second, RGB(3, 4, 5)));
  DrawColours(second, 7);
  EXPECT_TRUE(uniform(first, RGB(250, 240, 10))) << "drawing on one page changed another";
  const ReadPng one = ReadBack(first.EncodePNG(3, 3780));
  ASSERT_TRUE(one.Ok);
  EXPECT_EQ(one.ColourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(one.BitDepth, 1);
  for (size_t i = 0; i < one.Rgb.size(); i += 3)
    ASSERT_TRUE(one.Rgb[i] == 250 && one.Rgb[i + 1] == 240 && one.Rgb[i + 2] == 10) << "pixel " << i / 3;
  CheckPage(second, "second");
}

TEST_F(PngPageTest, TheLevelStillDecidesTheCompression) {
  // level 0 stores the rows (a palette page of 1 bit: 89 bytes a row and
  // the filter byte), higher levels pack them
  CairoRasterDC page(707, 200);
  PenSelection pen(page, CreatePen(PenStyle::Solid, 0, clBlack));
  for (int32_t x = 0; x < 707; x += 9) {
    page.MoveTo(x, 0);
    page.LineTo(706 - x, 199);
  }
  const size_t stored = page.EncodePNG(0, 3780).size();
  const size_t fast = page.EncodePNG(1, 3780).size();
  const size_t best = page.EncodePNG(9, 3780).size();
  EXPECT_GT(stored, size_t(90) * 200);
  EXPECT_LT(fast, stored / 2);
  EXPECT_LE(best, fast);
  // a page set close with text (antialiased: a palette of 8 bits) packs at
  // level 3 about as well as at level 4, though the fast level codes line
  // art by its runs alone
  CairoRasterDC text(707, 400);
  for (int32_t y = 0; y < 400; y += 14)
    text.TextOut(4, y, u"Sand, yellowish brown, moist, with single stones; silt, grey, 12.25 m");
  const ReadPng back = ReadBack(text.EncodePNG(3, 3780));
  ASSERT_TRUE(back.Ok);
  ASSERT_EQ(back.BitDepth, 8);
  EXPECT_LT(double(text.EncodePNG(3, 3780).size()), 1.25 * double(text.EncodePNG(4, 3780).size()));
}

}  // namespace
}  // namespace stavix::gfx
