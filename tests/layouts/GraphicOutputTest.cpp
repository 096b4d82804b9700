// Page output of a document drawn by a recording double: PNGs decoded with
// libpng, PDFs opened with poppler, EMF and WMF read back with libUEMF and
// converted by the libwmf and libUEMF-based readers (wmf2svg, emf2svg-conv).
#include <gtest/gtest.h>
#include <png.h>
#include <poppler-document.h>
#include <poppler-page.h>
#include <uemf.h>
#include <uemf_safe.h>
#include <uwmf.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "LayoutTestElements.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "graphics/TS_GraphicPage.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "core/StavixIOUtils.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_Line.h"
#include "layouts/TS_GraphicOutput.h"

// POSIX leaves this declaration to the program. RunReader passes it on so that the reader programs
// get the environment of the test.
extern char** environ;

namespace stavix {
namespace {

namespace fs = std::filesystem;
using gfx::TColor;

// Page colours: page 1 red, 2 lime, 3 blue; the placeholder of elements
// without data is black.
constexpr TColor kOutputPageColour[3] = {gfx::clRed, gfx::clLime, gfx::clBlue};

// A document of pages of the given sizes. Each page (unless Empty) fills
// its left half with the page colour and, when placeholders are asked for, its lower
// right quarter black.
class OutputDocDouble : public IPageOutputDocument {
 public:
  // Sizes are taken from Right and Bottom alone, so the rectangles are expected to start at 0, 0.
  explicit OutputDocDouble(std::vector<TRect> pages) : pages_(std::move(pages)) {}
  int32_t PageCount() const override { return int32_t(pages_.size()); }
  int32_t ActivePage() const override { return active_; }
  // Pages count from 1. A number outside the document throws instead of being corrected, so a test
  // notices when the output passes a page on without limiting it first.
  void SetActivePage(int32_t page) override {
    if (page < 1 || page > PageCount()) throw std::out_of_range("page");
    active_ = page;
  }
  int32_t PageWidth() const override { return pages_[size_t(active_ - 1)].Right; }
  int32_t PageHeight() const override { return pages_[size_t(active_ - 1)].Bottom; }
  uint8_t ActLayer() const override { return 3; }
  bool IsQuickViewLayout() const override { return QuickView; }
  void CalcAllDraw() override { ++Calculations; }
  // Order matters here: a failing page throws before it is recorded, so DrawnPages lists only
  // pages that were really drawn, while an Empty page is recorded although nothing reaches the
  // device.
  void DrawAll(gfx::DeviceContext& dc, const TWO_System& world, const TSL_DrawOptions& options) override {
    if (active_ == FailOnPage) throw EStavixError::CreateRes(4201);
    DrawnPages.push_back(active_);
    LastOptions = options;
    if (Empty) return;
    const int32_t PX = PageWidth(), PY = PageHeight();
    // Works in page units and leaves the scaling to world, so the same drawing serves bitmaps,
    // metafiles and printer tiles. The colours repeat after three pages.
    dc.FillRect(TRect{world.ConWX(0), world.ConWY(0), world.ConWX(PX / 2.0), world.ConWY(PY)},
                gfx::CreateSolidBrush(Colour ? *Colour : kOutputPageColour[(active_ - 1) % 3]));
    // Lies inside the filled half, so it does not change the bounds of the picture: on A4 the
    // centre is at 525, 1485 and the circle spans 125 to 925 of the 1050 units filled.
    if (Circle)
      dc.Ellipse(world.ConWX(PX / 4.0 - 400), world.ConWY(PY / 2.0 - 400), world.ConWX(PX / 4.0 + 400),
                 world.ConWY(PY / 2.0 + 400));
    if (options.NoDataOther)
      dc.FillRect(TRect{world.ConWX(PX / 2.0), world.ConWY(PY / 2.0), world.ConWX(PX), world.ConWY(PY)},
                  gfx::CreateSolidBrush(gfx::clBlack));
  }
  // Hands out a reference, so the output counts the running page number directly in PrnPage and
  // the tests can read the final value there.
  int32_t& ActPrnPage() override { return PrnPage; }
  // The return value says whether the sheet replaces the pages. With true the output must not draw
  // the document's pages as well.
  bool PrintDIN4022Sheet(IOutputPrinter&) override {
    if (DIN4022PlaceHolder) ++SheetsPrinted;
    return DIN4022PlaceHolder;
  }

  bool QuickView = false;
  bool DIN4022PlaceHolder = false;
  int32_t SheetsPrinted = 0;
  bool Empty = false;   // draws nothing
  bool Circle = false;  // adds a circle of 40 mm radius in the left half
  std::optional<TColor> Colour;  // the left half's colour instead of the page colour
  int32_t Calculations = 0;
  int32_t PrnPage = 1;
  // Pages start at 1, so 0 makes no page fail.
  int32_t FailOnPage = 0;
  std::vector<int32_t> DrawnPages;
  TSL_DrawOptions LastOptions;

 private:
  std::vector<TRect> pages_;
  int32_t active_ = 1;
};

// Page units are 0.1 mm: 2100 x 2970 is A4 upright.
const TRect kA4{0, 0, 2100, 2970};
const TRect kA3Landscape{0, 0, 4200, 2970};

// A file that cannot be opened gives no bytes rather than an error, so tests check the size or the
// decoded picture before they index into the result.
Bytes OutputReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture of 0 x 0 stands for data that could not be decoded. At does not check its arguments,
// so callers assert the size first. Rows follow one another without padding: in a picture 707
// wide, pixel 5, 5 starts at byte (5 * 707 + 5) * 3 = 10620.
struct OutputPng {
  uint32_t Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
  TColor At(uint32_t x, uint32_t y) const {
    const uint8_t* p = &Rgb[(size_t(y) * Width + x) * 3];
    return gfx::RGB(p[0], p[1], p[2]);
  }
};

OutputPng DecodeOutputPng(const Bytes& data) {
  png_image image;
  // libpng's simplified interface expects a cleared structure with its version set before the
  // first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  OutputPng out;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return out;
  // The format must be set before PNG_IMAGE_SIZE, which works out the buffer from it: three bytes
  // a pixel here.
  image.format = PNG_FORMAT_RGB;
  out.Rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.Rgb.data(), 0, nullptr)) return OutputPng();
  out.Width = image.width;
  out.Height = image.height;
  return out;
}

uint32_t BigEndian32(const Bytes& b, size_t at) {
  // Each byte is widened before the shift, because a promoted int would overflow when a byte of
  // 0x80 or more is moved up by 24 bits.
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The data of the first chunk of the kind, empty when there is none.
Bytes PngChunk(const Bytes& png, const char* kind) {
  // Skips the 8 bytes of the PNG signature. Each chunk then has 12 bytes besides its data: length,
  // kind and checksum. The data starts 8 bytes into the chunk, and the next chunk 12 + n bytes on.
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const uint32_t n = BigEndian32(png, at);
    // A length that reaches past the end stops the search, so a truncated file gives an empty
    // result instead of a read beyond the buffer.
    if (at + 12 + n > png.size()) break;
    if (std::memcmp(&png[at + 4], kind, 4) == 0)
      return Bytes(png.begin() + long(at + 8), png.begin() + long(at + 8 + n));
    at += 12 + n;
  }
  return {};
}

class GraphicOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder lies below GetTempPath because GetImageData refuses to write a file anywhere
    // else. Process number and test name keep parallel runs apart.
    dir_ = fs::path(ToUtf8(GetTempPath())) /
           ("stavix-output-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// The longer side gets Max pixels and the other one follows in proportion, rounded. The pixels per
// metre come from the rounded width: with Max 800 the width is 800 * 2100 / 2970 = 566, and 566
// pixels over 0.21 m give 2695, where the height would have given 2694.
TEST(GraphicOutputSizes, MaxExtendSize) {
  struct Case {
    int32_t PX, PY, Max, W, DPM, H;
  };
  const Case cases[] = {
      {2100, 2970, 1000, 707, 3367, 1000},   // A4 portrait
      {2970, 2100, 1000, 1000, 3367, 707},   // landscape
      {2100, 2970, 800, 566, 2695, 800},
      {1000, 1000, 500, 500, 5000, 500},
      {0, 2970, 1000, 0, 0, 0},              // an empty page gives no pixels
      {2100, 2970, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows whether all three results are really written, also for a page or a
    // limit of zero, where 0 is expected.
    int32_t W = -1, DPM = -1, H = -1;
    GetMaxExtendSize(c.PX, c.PY, c.Max, W, DPM, H);
    EXPECT_EQ(W, c.W) << c.PX << " x " << c.PY << " / " << c.Max;
    EXPECT_EQ(H, c.H) << c.PX << " x " << c.PY << " / " << c.Max;
    EXPECT_EQ(DPM, c.DPM) << c.PX << " x " << c.PY << " / " << c.Max;
  }
}

// Page 1 keeps the plain name; later pages put their number before the last suffix, or at the end
// if there is none. For PNG a higher quality means less compression: 0 gives level 9 and 95 gives
// level 0. Values outside 0 to 100 fall back to level 3 for PNG and to 75 for JPEG, while a JPEG
// quality of 0 is kept.
TEST(GraphicOutputSizes, PageFileNamesQualitiesAndKinds) {
  EXPECT_EQ(PageFileName(u"/t/a.png", 1), u"/t/a.png");
  EXPECT_EQ(PageFileName(u"/t/a.png", 2), u"/t/a (2).png");
  EXPECT_EQ(PageFileName(u"/t/a.b.pdf", 12), u"/t/a.b (12).pdf");
  EXPECT_EQ(PageFileName(u"/t/page", 3), u"/t/page (3)");

  const std::pair<int32_t, int32_t> png[] = {{101, 3}, {-1, 3}, {0, 9}, {5, 9}, {70, 3}, {95, 0}, {100, 0}};
  for (auto [quality, level] : png) EXPECT_EQ(PNGQualityLevel(quality), level) << quality;
  const std::pair<int32_t, int32_t> jpg[] = {{150, 75}, {-3, 75}, {0, 0}, {100, 100}, {40, 40}};
  for (auto [quality, used] : jpg) EXPECT_EQ(JPEGQualityOf(quality), used) << quality;

  struct Kind {
    int32_t Code;
    TPageImageKind Kind;
    bool NoData;
  };
  // The tens digit does not decide alone: 42 is JPEG although 41 is PDF, and the codes 0 and 2 are
  // JPEG too. Placeholders are asked for by 12 and 2 only.
  const Kind kinds[] = {{11, TPageImageKind::PNG, false}, {12, TPageImageKind::PNG, true},
                        {21, TPageImageKind::EMF, false}, {22, TPageImageKind::EMF, false},
                        {31, TPageImageKind::WMF, false}, {32, TPageImageKind::WMF, false},
                        {41, TPageImageKind::PDF, false}, {2, TPageImageKind::JPEG, true},
                        {42, TPageImageKind::JPEG, false}, {0, TPageImageKind::JPEG, false}};
  for (const Kind& k : kinds) {
    EXPECT_EQ(PageImageKindOf(k.Code), k.Kind) << k.Code;
    EXPECT_EQ(PageImageDrawsNoData(k.Code), k.NoData) << k.Code;
  }
}

TEST_F(GraphicOutput, OnlyFilesOfTheTemporaryFolderAreAccepted) {
  const String tmp = GetTempPath();
  EXPECT_TRUE(IsInServiceTempFolder(FromUtf8(File("a.png"))));
  EXPECT_TRUE(IsInServiceTempFolder(tmp + u"x.png"));
  // The folder itself is refused along with paths outside it. The path with sub/../../ starts with
  // the right folder and still leaves it, so comparing the beginning of the text would not be
  // enough.
  for (const String& bad : {String(), tmp, tmp + u"../x.png", tmp + u"sub/../../x.png", String(u"/etc/passwd"),
                            String(u"relative.png")})
    EXPECT_FALSE(IsInServiceTempFolder(bad)) << ToUtf8(bad);
  try {
    CheckServiceTempFile(u"/etc/x.png");
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3692);
  }
}

TEST_F(GraphicOutput, WriteToPngNumbersThePagesAndRestoresTheActivePage) {
  OutputDocDouble doc({kA4, kA4, kA3Landscape});
  // Starts on page 2 to show two things: the output begins with page 1 all the same, and
  // afterwards it returns to the page that was active. PrnPage moves from 1 to 4, one step for
  // each of the three pages.
  doc.SetActivePage(2);
  TSClass_GraphicOutput(doc).WriteToPNG(FromUtf8(File("a.png")));
  EXPECT_EQ(doc.ActivePage(), 2);
  EXPECT_EQ(doc.PrnPage, 4);
  EXPECT_EQ(doc.DrawnPages, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(doc.LastOptions.OutDest, SLDT_Printer);
  EXPECT_FALSE(doc.LastOptions.NoDataOther);

  const char* names[] = {"a.png", "a (2).png", "a (3).png"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    const Bytes data = OutputReadAll(File(names[i]));
    const OutputPng png = DecodeOutputPng(data);
    const uint32_t w = i == 2 ? 1000 : 707, h = i == 2 ? 707 : 1000;
    ASSERT_EQ(png.Width, w);
    ASSERT_EQ(png.Height, h);
    // The samples keep a few pixels away from the edges, where rounding could decide the colour.
    // At a width of 707 the coloured half ends near 353, so 350 must be coloured and 356 white.
    EXPECT_EQ(png.At(5, 5), kOutputPageColour[i]);
    EXPECT_EQ(png.At(w / 2 - 3, h - 3), kOutputPageColour[i]);
    EXPECT_EQ(png.At(w / 2 + 3, 5), gfx::clWhite);
    EXPECT_EQ(png.At(w - 3, h - 3), gfx::clWhite);  // no placeholders
    // quality 70: zlib level 3, and the pixels per metre of the page
    const Bytes phys = PngChunk(data, "pHYs");
    ASSERT_EQ(phys.size(), 9u);
    // Pixels per metre of the page: 707 over 0.21 m is 3367, and 1000 over the 0.42 m of the
    // landscape page is 2381.
    const uint32_t dpm = i == 2 ? 2381 : 3367;
    EXPECT_EQ(BigEndian32(phys, 0), dpm);
    EXPECT_EQ(BigEndian32(phys, 4), dpm);
    EXPECT_EQ(phys[8], 1);  // per metre
  }
  EXPECT_FALSE(fs::exists(File("a (4).png")));
}

// Follows the quality through to the compressed data: 101 is out of range and gives level 3, seen
// as 1 in the header; 0 gives level 9, seen as 3; 95 gives level 0, seen as 0.
TEST_F(GraphicOutput, PngQualitySetsTheZlibLevel) {
  // the zlib header's level field: 0 fastest (0, 1), 1 fast (2..5), 3 best (7..9)
  const std::pair<int32_t, int> cases[] = {{101, 1}, {0, 3}, {95, 0}, {70, 1}};
  OutputDocDouble doc({kA4});
  for (auto [quality, flevel] : cases) {
    const Bytes png = TSClass_GraphicOutput(doc).GetImageData(u"", 11, 200, quality, 1);
    const Bytes idat = PngChunk(png, "IDAT");
    ASSERT_GE(idat.size(), 2u);
    // The second byte of a zlib stream carries the level field in its top two bits. The first IDAT
    // chunk holds the start of the stream, so PngChunk finds the right one.
    EXPECT_EQ(idat[1] >> 6, flevel) << quality;
    EXPECT_EQ(PngChunk(png, "pHYs").size(), 9u);
  }
}

TEST_F(GraphicOutput, ImageDataSelectsFormatAndPlaceholders) {
  struct Case {
    int32_t Code;
    std::vector<uint8_t> Magic;
    bool NoData;
  };
  const Case cases[] = {
      {11, {0x89, 'P', 'N', 'G'}, false}, {12, {0x89, 'P', 'N', 'G'}, true},
      {21, {1, 0, 0, 0}, false},          {22, {1, 0, 0, 0}, false},
      {31, {0xD7, 0xCD, 0xC6, 0x9A}, false}, {32, {0xD7, 0xCD, 0xC6, 0x9A}, false},
      {41, {'%', 'P', 'D', 'F'}, false},  {2, {0xFF, 0xD8, 0xFF}, true},
      {42, {0xFF, 0xD8, 0xFF}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    OutputDocDouble doc({kA4, kA4});
    // An empty file name asks for the bytes alone. The first bytes show which format was really
    // written, whatever the code was mapped to.
    const Bytes data = TSClass_GraphicOutput(doc).GetImageData(u"", c.Code, 300, 80, 1);
    ASSERT_GE(data.size(), c.Magic.size());
    EXPECT_TRUE(std::equal(c.Magic.begin(), c.Magic.end(), data.begin()));
    EXPECT_EQ(doc.LastOptions.NoDataOther, c.NoData);
    EXPECT_FALSE(doc.LastOptions.DrawGroup);
    EXPECT_EQ(doc.LastOptions.OutDest, SLDT_Printer);
    EXPECT_EQ(doc.LastOptions.ActLayer, 3);
    // Only PDF takes in the whole document; the other formats hold one page, here the first.
    EXPECT_EQ(doc.DrawnPages, c.Code == 41 ? (std::vector<int32_t>{1, 2}) : (std::vector<int32_t>{1}));
  }
  // the placeholder is drawn into the PNG of code 12 only
  OutputDocDouble doc({kA4});
  const OutputPng with = DecodeOutputPng(TSClass_GraphicOutput(doc).GetImageData(u"", 12, 1000, 70, 1));
  const OutputPng without = DecodeOutputPng(TSClass_GraphicOutput(doc).GetImageData(u"", 11, 1000, 70, 1));
  ASSERT_EQ(with.Width, 707u);
  ASSERT_EQ(without.Height, 1000u);
  // At 707 x 1000 the pixel 700, 990 lies in the lower right quarter, which the double paints
  // black only when placeholders are asked for.
  EXPECT_EQ(with.At(700, 990), gfx::clBlack);
  EXPECT_EQ(without.At(700, 990), gfx::clWhite);
}

TEST_F(GraphicOutput, ImageDataShowsTheRequestedPageInEveryFormat) {
  for (int32_t code : {11, 42, 21, 31}) {
    SCOPED_TRACE(code);
    OutputDocDouble doc({kA4, kA4, kA4});
    const Bytes data = TSClass_GraphicOutput(doc).GetImageData(u"", code, 200, 80, 2);
    // Exactly the requested page is drawn, and the document is back on page 1 afterwards. The
    // colour is checked in the PNG only, as the one format here that this test decodes.
    EXPECT_EQ(doc.DrawnPages, (std::vector<int32_t>{2}));
    EXPECT_EQ(doc.ActivePage(), 1);
    if (code == 11) {
      EXPECT_EQ(DecodeOutputPng(data).At(2, 2), gfx::clLime);
    }
  }
  // a page beyond the document shows its last page, below 1 the first
  OutputDocDouble doc({kA4, kA4});
  TSClass_GraphicOutput(doc).GetImageData(u"", 11, 100, 80, 9);
  TSClass_GraphicOutput(doc).GetImageData(u"", 11, 100, 80, 0);
  EXPECT_EQ(doc.DrawnPages, (std::vector<int32_t>{2, 1}));
}

TEST_F(GraphicOutput, JpegQualityOutsideTheRangeIsSeventyFive) {
  OutputDocDouble doc({kA4});
  TSClass_GraphicOutput out(doc);
  const Bytes q150 = out.GetImageData(u"", 42, 300, 150, 1);
  // Comparing whole byte streams works because the same picture at the same quality encodes to the
  // same bytes. The comparison with 100 shows that the quality reaches the encoder at all.
  EXPECT_EQ(q150, out.GetImageData(u"", 42, 300, 75, 1));
  EXPECT_NE(q150, out.GetImageData(u"", 42, 300, 100, 1));
}

TEST_F(GraphicOutput, OutFileOnlyInsideTheTemporaryFolder) {
  OutputDocDouble doc({kA4});
  TSClass_GraphicOutput out(doc);
  const Bytes data = out.GetImageData(FromUtf8(File("out.png")), 11, 100, 70, 1);
  // With a file name the bytes are both written and returned, and the two must agree.
  EXPECT_EQ(OutputReadAll(File("out.png")), data);
  const int32_t drawn = int32_t(doc.DrawnPages.size());
  // The second path starts in the test's own folder but climbs out of the temporary folder.
  for (const std::string& bad : {std::string("/etc/stavix-out.png"), File("../../stavix-out.png")}) {
    try {
      out.GetImageData(FromUtf8(bad), 11, 100, 70, 1);
      ADD_FAILURE() << bad << " accepted";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 3692) << bad;
    }
  }
  EXPECT_EQ(int32_t(doc.DrawnPages.size()), drawn);  // refused before drawing
}

TEST_F(GraphicOutput, PdfHasOnePagePerPageAtItsSize) {
  OutputDocDouble doc({kA4, kA3Landscape, kA4});
  doc.SetActivePage(3);
  {
    // Puts an older file in the way, which the export must replace. The inner block closes the
    // stream, so its text is on disk before the PDF is written.
    std::ofstream old(File("doc.pdf"));
    old << "an older file";
  }
  TSClass_GraphicOutput out(doc);
  out.WriteToPDF(FromUtf8(File("doc.pdf")));
  EXPECT_EQ(doc.ActivePage(), 3);
  EXPECT_EQ(doc.PrnPage, 4);
  const Bytes stream = out.WriteToPDFStream();
  // The file and the stream go through the same checks. Poppler reads from the given bytes without
  // copying them, so data has to outlive the document, which it does within one pass of the loop.
  for (const Bytes& data : {OutputReadAll(File("doc.pdf")), stream}) {
    std::unique_ptr<poppler::document> pdf(
        poppler::document::load_from_raw_data(reinterpret_cast<const char*>(data.data()), int(data.size())));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->pages(), 3);
    // PDF sizes are in points of 1/72 inch: 210 mm become 210 * 72 / 25.4 = 595.28.
    const double mm = 72.0 / 25.4;
    const std::pair<double, double> sizes[] = {{210, 297}, {420, 297}, {210, 297}};
    for (int p = 0; p < 3; ++p) {
      std::unique_ptr<poppler::page> page(pdf->create_page(p));
      EXPECT_NEAR(page->page_rect().width(), sizes[p].first * mm, 0.01) << p;
      EXPECT_NEAR(page->page_rect().height(), sizes[p].second * mm, 0.01) << p;
    }
  }
}

TEST_F(GraphicOutput, TheDXFExportWithoutAWriterRefusesClearlyAndWritesNothing) {
  OutputDocDouble doc({kA4});
  TSClass_GraphicOutput out(doc);
  // The factory is global. This precondition fails here if an earlier test has left its writer
  // behind, before the export could use it.
  ASSERT_FALSE(DXFWriterFactory());
  try {
    out.WriteToDXF(FromUtf8(File("doc.dxf")));
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 61050);
  }
  EXPECT_FALSE(std::filesystem::exists(File("doc.dxf")));
}

// A page writer that records what the page output gives it.
struct TDXFWriterLog {
  // The log belongs to the test and outlives the writers, each of which serves one page only.
  std::vector<std::string> Files;
  std::vector<std::pair<double, double>> Worlds;  // world x2 and y1 of each page
  std::vector<int32_t> Groups;
};

class TDXFWriterDouble final : public IDXFPageWriter {
 public:
  // The world is noted when a writer is made, the file only when it exports. So a page may show up
  // in Worlds but not in Files, which is how a test sees that no drawing was written.
  TDXFWriterDouble(TDXFWriterLog& log, const TWO_System& world) : log_(log) {
    log_.Worlds.emplace_back(world.WorldX2, world.WorldY1);
  }
  IGrfExpGroup& RootGroup() override { return root_; }
  void ExportToDXF(const String& fileName) override {
    log_.Files.push_back(ToUtf8(fileName));
    // Counts the groups at the moment of export, when the page has already filled the tree.
    log_.Groups.push_back(int32_t(root_.Items.size()));
  }

 private:
  TDXFWriterLog& log_;
  TGrfExpRecorder root_;
};

// Exports as many groups as the page's number, each with a line, except on
// the pages that export nothing.
class ExportDocDouble final : public OutputDocDouble {
 public:
  using OutputDocDouble::OutputDocDouble;
  void DrawAllToExport(gfx::DeviceContext&, IGrfExpGroup& root, const TWO_System&,
                       const TSL_DrawOptions& options) override {
    // Noted before the check for pages without content, so such a page leaves an entry too.
    ExportOptions.push_back(options.OutDest);
    if (std::find(NothingOnPages.begin(), NothingOnPages.end(), ActivePage()) != NothingOnPages.end()) {
      root.AddGroup();  // an empty group exports nothing
      return;
    }
    // One line object is made when first needed and shared by all groups. Page n gets n groups, so
    // the number in the log tells which page filled a tree.
    if (!line_) line_ = TS_Stavix::CreateRoot<TSClass_Line>();
    for (int32_t i = 0; i < ActivePage(); ++i) root.AddGroup()->AddLine(*line_, 1, 0, 0, 100, 100);
  }
  String DocumentName() const override { return u"Map.slo"; }
  std::vector<TSL_DestType> ExportOptions;
  std::vector<int32_t> NothingOnPages;

 private:
  StavixPtr<TSClass_Line> line_;
};

TEST_F(GraphicOutput, TheDXFExportWritesOneDrawingPerPage) {
  TDXFWriterLog log;
  // The factory keeps a reference to the local log, so it must not stay in place after the test.
  DXFWriterFactory() = [&log](const TSClass_GraphicLayers*, const TWO_System& world) {
    return std::unique_ptr<IDXFPageWriter>(std::make_unique<TDXFWriterDouble>(log, world));
  };
  // Clears the global factory on every way out, a failed ASSERT or an exception included. It is
  // declared after log and so destroyed before it.
  struct Reset {
    ~Reset() { DXFWriterFactory() = nullptr; }
  } reset;
  ExportDocDouble doc({kA4, TRect{0, 0, 4200, 2970}});
  doc.SetActivePage(2);
  TSClass_GraphicOutput out(doc);
  // Nothing is written to this path: the double only records the name it is given, so the folder
  // need not exist.
  out.WriteToDXF(u"/tmp/x/name.dxf");
  EXPECT_EQ(log.Files, (std::vector<std::string>{"/tmp/x/name.dxf", "/tmp/x/name (2).dxf"}));
  EXPECT_EQ(log.Groups, (std::vector<int32_t>{1, 2})) << "each page its own export tree";
  // The second number of each pair is the page height, as y1 is the upper edge of the world: 2970
  // for both pages. The widths 2100 and 4200 show that each page gets a world of its own.
  EXPECT_EQ(log.Worlds, (std::vector<std::pair<double, double>>{{2100, 2970}, {4200, 2970}}));
  EXPECT_EQ(doc.ExportOptions, (std::vector<TSL_DestType>{SLDT_DXF, SLDT_DXF}));
  EXPECT_EQ(doc.ActivePage(), 2) << "the active page restored";
  // The layout is calculated once for the whole export, not once for each page.
  EXPECT_EQ(doc.Calculations, 1);
  EXPECT_EQ(doc.PrnPage, 3);
}

// A page that exports nothing would be an empty drawing, whether it draws
// something on a device (elements that draw only on devices, such as map
// pictures) or nothing at all (a DIN 4022 placeholder, whose frame only
// names the object of its sheet): the export fails naming the layout and the
// page, and writes no file, not even of the pages before it.
TEST_F(GraphicOutput, APageThatExportsNothingFailsTheDXFExport) {
  RegisterLayoutTestClasses();
  TDXFWriterLog log;
  DXFWriterFactory() = [&log](const TSClass_GraphicLayers*, const TWO_System& world) {
    return std::unique_ptr<IDXFPageWriter>(std::make_unique<TDXFWriterDouble>(log, world));
  };
  struct Reset {
    ~Reset() { DXFWriterFactory() = nullptr; }
  } reset;
  struct Case {
    const char* label;
    std::vector<int32_t> nothingOn;
    bool drawsNothing;
    int32_t failingPage;
  };
  // In the first case page 1 does export a line and yet no file may appear, so the export has to
  // check the pages before it writes the first drawing.
  const Case cases[] = {
      {"second page exports nothing", {2}, false, 2},
      {"no page exports anything", {1, 2}, false, 1},
      {"nothing drawn, nothing exported", {1, 2}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Assigning a new value clears the log in place; the factory's reference stays valid.
    log = TDXFWriterLog();
    ExportDocDouble doc({kA4, kA4});
    doc.NothingOnPages = c.nothingOn;
    doc.Empty = c.drawsNothing;
    TSClass_GraphicOutput out(doc);
    String error;
    try {
      out.WriteToDXF(u"/tmp/x/map.dxf");
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 61052);
      error = ExceptionMessage(e);
    }
    // error stays empty when nothing is raised, so this comparison also catches an export that
    // wrongly succeeds.
    EXPECT_EQ(error, GetMessageFmt(61052, {String(u"Map.slo"), c.failingPage}));
    EXPECT_TRUE(log.Files.empty()) << "no drawing written";
    EXPECT_EQ(doc.PrnPage, 1);
  }
}

TEST_F(GraphicOutput, LargePagesKeepMetafileCoordinatesSmall) {
  OutputDocDouble doc({TRect{0, 0, 42000, 29700}});
  TSClass_GraphicOutput out(doc);
  const auto wmfRec = out.GetMetaFile(CrMO_DrawAll | CrMO_CreateWMF, 0);
  // Metafile coordinates in WMF have 16 bits with a sign and end at 32767, which a width of 42000
  // would exceed. The output halves them to 21000 x 14850, so a unit is 0.2 mm and an inch has
  // 25.4 / 0.2 = 127 of them.
  EXPECT_EQ(wmfRec->Frame, (TRect{0, 0, 21000, 14850}));
  EXPECT_EQ(wmfRec->Dpi, kScreenReferenceDpi);
  EXPECT_EQ(wmfRec->Bounds, (TRect{0, 0, 10500, 14850}));  // the left half

  // the WMF written and read back with libUEMF
  const Bytes wmf = out.GetImageData(u"", 31, 0, 0, 1);
  const char* data = reinterpret_cast<const char*>(wmf.data());
  const char* limit = data + wmf.size();
  U_WMRPLACEABLE placeable;
  U_WMRHEADER header;
  const int headerBytes = wmfheader_get(data, limit, &placeable, &header);
  // 22 bytes of placeable header and 18 of the standard one; the records start right after them.
  ASSERT_EQ(headerBytes, 22 + 18);
  // the drawn half's bounds, at 127 units per inch as a unit is 0.2 mm here
  EXPECT_EQ(placeable.Dst.left, 0);
  // The box includes its right and bottom edge, so a width of 10500 ends at 10499.
  EXPECT_EQ(placeable.Dst.right, 10499);
  EXPECT_EQ(placeable.Dst.bottom, 14849);
  EXPECT_EQ(placeable.Inch, 127);
  // Goes from record to record by the size libUEMF reports. A size of 0 means a record that does
  // not hold together, and the ASSERT then also keeps the loop from standing still. Ending exactly
  // at the file size shows there is nothing left over.
  size_t at = size_t(headerBytes);
  while (at < wmf.size()) {
    const size_t n = U_WMRRECSAFE_get(data + at, limit);
    ASSERT_GT(n, 0u) << "record at " << at;
    at += n;
  }
  EXPECT_EQ(at, wmf.size());
}

// Runs a reader program with its arguments (no shell); its exit status, -1
// when it could not run.
int RunReader(const std::vector<std::string>& args, const std::string& outputFile) {
  // The pointers lead into args, which outlives the call, and the list must end with a null
  // pointer. The const_cast only serves the signature of posix_spawnp.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output goes to the file first and error output is then made a copy of it. In the
  // reverse order the messages of the reader would miss the log.
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  // Searches the PATH for the program and returns an error number directly instead of setting
  // errno.
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  // A reader ended by a signal has no exit status and counts as -1, like one that never started,
  // so a caller that expects 0 fails in both cases.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The numbers of an SVG attribute of the first element of the kind.
double SvgNumber(const std::string& svg, const std::string& element, const std::string& attribute) {
  // Takes the first tag that begins with this name. A missing element or attribute gives -1, which
  // is why the callers check for a value above 0.
  const size_t at = svg.find("<" + element);
  if (at == std::string::npos) return -1;
  const std::string tag = svg.substr(at, svg.find('>', at) - at);
  std::smatch m;
  // The white space before the name keeps a search for width from matching stroke-width. Only
  // digits and points are captured, so a unit after the number is dropped.
  if (!std::regex_search(tag, m, std::regex("[ \n\t]" + attribute + "=\"([0-9.]+)"))) return -1;
  return std::stod(m[1]);
}

// The function numbers of a WMF's first records after both headers.
std::vector<uint16_t> WmfFirstFunctions(const Bytes& wmf, size_t count) {
  std::vector<uint16_t> functions;
  // Skips both headers. Each record then begins with its size as four bytes, counted in words of
  // two bytes, and its function number as two bytes.
  size_t at = 22 + 18;
  while (functions.size() < count && at + 6 <= wmf.size()) {
    const uint32_t words = uint32_t(wmf[at] | wmf[at + 1] << 8 | wmf[at + 2] << 16 | wmf[at + 3] << 24);
    functions.push_back(uint16_t(wmf[at + 4] | wmf[at + 5] << 8));
    // A record takes at least the three words of its own beginning. A smaller size would move on
    // too little or not at all, so the walk ends there.
    if (words < 3) break;
    at += size_t(words) * 2;
  }
  return functions;
}

// A page's WMF is the drawn picture at its size: its bounds at 254 units per
// inch, mapped anisotropically onto the window of those bounds, so that a
// reader shows a circle as a circle and an empty page as a blank page of
// the page's proportions.
TEST_F(GraphicOutput, PageWindowsMetafileIsThePictureAtItsSize) {
  struct Case {
    bool Empty;
    TRect Box;  // placeable box, right and bottom inclusive
  };
  // A drawn page is boxed by what was drawn: the left half, 1050 x 2970 units, ends at 1049 and
  // 2969. An empty page has no bounds, so the page itself becomes the box.
  const Case cases[] = {{false, TRect{0, 0, 1049, 2969}}, {true, TRect{0, 0, 2100, 2970}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Empty ? "empty page" : "drawn page");
    OutputDocDouble doc({kA4});
    doc.Empty = c.Empty;
    doc.Circle = !c.Empty;
    TSClass_GraphicOutput out(doc);
    const Bytes wmf = out.GetImageData(u"", 31, 0, 0, 1);
    const char* data = reinterpret_cast<const char*>(wmf.data());
    U_WMRPLACEABLE placeable;
    U_WMRHEADER header;
    ASSERT_EQ(wmfheader_get(data, data + wmf.size(), &placeable, &header), 22 + 18);
    // One unit is 0.1 mm for a page of this size, which gives 254 to the inch.
    EXPECT_EQ(placeable.Inch, 254);
    EXPECT_EQ((TRect{placeable.Dst.left, placeable.Dst.top, placeable.Dst.right, placeable.Dst.bottom}), c.Box);
    EXPECT_EQ(WmfFirstFunctions(wmf, 3),
              (std::vector<uint16_t>{0x0103, 0x020B, 0x020C}));  // map mode, window origin, window extent

    // libwmf draws it at the box's size in points (1/72 inch)
    out.WriteToEMF_WMF(FromUtf8(File("page.wmf")), true);
    EXPECT_EQ(OutputReadAll(File("page.wmf")), wmf);
    // The reader's messages go to a log file, so that a failure can show why the conversion did
    // not work.
    const int rc = RunReader({"wmf2svg", "-o", File("page.svg"), File("page.wmf")}, File("wmf2svg.log"));
    const Bytes log = OutputReadAll(File("wmf2svg.log"));
    ASSERT_EQ(rc, 0) << std::string(log.begin(), log.end());
    const Bytes svgBytes = OutputReadAll(File("page.svg"));
    const std::string svg(svgBytes.begin(), svgBytes.end());
    // wmf2svg fits the picture into its largest size: the proportions count
    const double width = SvgNumber(svg, "svg", "width"), height = SvgNumber(svg, "svg", "height");
    ASSERT_GT(width, 0) << svg.substr(0, 600);
    ASSERT_GT(height, 0) << svg.substr(0, 600);
    const double boxWidth = c.Box.Right - c.Box.Left, boxHeight = c.Box.Bottom - c.Box.Top;
    // The tolerance is one per cent of the expected proportion, about 0.353 for the drawn half and
    // 0.707 for the empty page, so both are held to the same relative accuracy.
    EXPECT_NEAR(width / height, boxWidth / boxHeight, 0.01 * boxWidth / boxHeight) << svg.substr(0, 600);
    if (!c.Empty) {
      // the circle of 40 mm radius stays one
      const double rx = SvgNumber(svg, "ellipse", "rx"), ry = SvgNumber(svg, "ellipse", "ry");
      // Compares the radius with the width of the same SVG, which removes the scale the reader
      // chose: 400 / 1049 = 0.381.
      EXPECT_NEAR(rx / width, 400 / boxWidth, 0.01) << svg;
      EXPECT_NEAR(ry / rx, 1.0, 0.015) << svg;
    }
  }
}

// The page's EMF read by the libUEMF-based converter: its circle comes out
// round at the frame's size.
TEST_F(GraphicOutput, PageEnhancedMetafileIsReadByALibUemfReader) {
  OutputDocDouble doc({kA4});
  doc.Circle = true;
  TSClass_GraphicOutput out(doc);
  out.WriteToEMF_WMF(FromUtf8(File("page.emf")), false);
  const int rc = RunReader({"emf2svg-conv", "-i", File("page.emf"), "-o", File("emf.svg")}, File("emf2svg.log"));
  ASSERT_EQ(rc, 0);
  const Bytes svgBytes = OutputReadAll(File("emf.svg"));
  const std::string svg(svgBytes.begin(), svgBytes.end());
  const double rx = SvgNumber(svg, "ellipse", "rx"), ry = SvgNumber(svg, "ellipse", "ry");
  // Has to come along with the next check: if no ellipse were found, both radii would be -1 and
  // would count as equal.
  EXPECT_GT(rx, 0) << svg.substr(0, 2000);
  EXPECT_NEAR(ry, rx, 0.01 * rx) << svg.substr(0, 2000);
}

TEST_F(GraphicOutput, EnhancedMetafileAtTheRequestedWidth) {
  OutputDocDouble doc({kA4});
  TSClass_GraphicOutput out(doc);
  // the printer reference: 4961 pixels over 210 mm
  const auto full = out.GetMetaFile(CrMO_DrawAll | CrMO_UsePageExtend, 0);
  // The height follows from the width: 4961 * 2970 / 2100 = 7016.
  EXPECT_EQ(full->Frame, (TRect{0, 0, 4961, 7016}));
  EXPECT_EQ(full->Dpi, kPrinterReferenceDpi);

  const Bytes emf = out.GetImageData(u"", 21, 1000, 0, 1);
  ASSERT_GE(emf.size(), sizeof(U_EMRHEADER));
  U_EMRHEADER h;
  // Copied instead of cast, since the bytes in the buffer need not be aligned for the structure.
  std::memcpy(&h, emf.data(), sizeof h);
  EXPECT_EQ(h.dSignature, uint32_t(U_ENHMETA_SIGNATURE));
  EXPECT_EQ(h.nBytes, emf.size());
  EXPECT_EQ(h.rclBounds.right, 499);   // the left half of 1000 pixels
  // The scaled height is 1414 rows, and the bounds include the last one, so they end at 1413;
  // likewise 500 columns end at 499.
  EXPECT_EQ(h.rclBounds.bottom, 1413); // 7016 × 1000 / 4961
  size_t at = 0, records = 0;
  while (at + 8 <= emf.size()) {
    const char* rec = reinterpret_cast<const char*>(emf.data() + at);
    U_EMR head;
    std::memcpy(&head, rec, sizeof head);
    // A record has at least 8 bytes, its type and its size. Checking this and the end of the
    // buffer keeps the walk moving and inside the data before the record itself is examined.
    ASSERT_TRUE(head.nSize >= 8 && at + head.nSize <= emf.size());
    EXPECT_TRUE(U_emf_record_safe(rec)) << head.iType;
    at += head.nSize;
    ++records;
  }
  EXPECT_EQ(at, emf.size());
  // The number of records met has to match the header, which readers rely on.
  EXPECT_EQ(records, h.nRecords);
}

TEST_F(GraphicOutput, MetafileOptions) {
  struct Case {
    TCreateMetaFileOptions Options;
    bool OnlySelected;
    int32_t Calculations;
  };
  // The two flags act independently: without CrMO_DrawAll only the selected elements are drawn,
  // and CrMo_WithOutNewCalsDraw leaves out the calculation beforehand. All four combinations are
  // covered.
  const Case cases[] = {{CrMO_DrawAll, false, 1},
                        {0, true, 1},
                        {CrMO_DrawAll | CrMo_WithOutNewCalsDraw, false, 0},
                        {CrMo_WithOutNewCalsDraw, true, 0}};
  for (const Case& c : cases) {
    // A new document for each case, because Calculations would otherwise add up.
    OutputDocDouble doc({kA4});
    TSClass_GraphicOutput(doc).GetMetaFile(c.Options, 0);
    EXPECT_EQ(doc.LastOptions.DrawOnlySelected, c.OnlySelected) << int(c.Options);
    EXPECT_EQ(doc.Calculations, c.Calculations) << int(c.Options);
    EXPECT_EQ(doc.LastOptions.ClipRect, kA4);
  }
}

TEST_F(GraphicOutput, FailuresRestoreThePageAndPngFailuresRaise4201) {
  OutputDocDouble doc({kA4, kA4, kA4});
  doc.FailOnPage = 2;
  TSClass_GraphicOutput out(doc);
  for (bool asWmf : {false, true}) {
    EXPECT_THROW(out.WriteToEMF_WMF(FromUtf8(File("m.emf")), asWmf), EStavixError);
    EXPECT_EQ(doc.ActivePage(), 1);
  }
  EXPECT_THROW(out.WriteToJPG(FromUtf8(File("p.jpg"))), EStavixError);
  // Pages are written one after another, so the file of page 1 stays behind when page 2 fails. The
  // failing page must not leave a file.
  EXPECT_TRUE(fs::exists(File("p.jpg")));
  EXPECT_FALSE(fs::exists(File("p (2).jpg")));
  EXPECT_EQ(doc.ActivePage(), 1);

  int32_t W = 0, H = 0;
  for (int32_t maxResolution : {0, 100}) {
    try {
      out.GetPNGStream(2, maxResolution == 0 ? 0 : 100, 70, SLDT_HTML, W, H);
      // Reached only when no error came. The failure of the page must arrive as 4201 both with a
      // limit of 0 and with a positive one.
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 4201);
    }
  }
  // The same output object works again once the failure is removed. Page 3 at a limit of 400 is
  // 400 * 2100 / 2970 = 283 wide, and its blue shows that the right page was drawn.
  doc.FailOnPage = 0;
  const Bytes png = out.GetPNGStream(3, 400, 70, SLDT_HTML, W, H);
  EXPECT_EQ(W, 283);
  EXPECT_EQ(H, 400);
  EXPECT_EQ(doc.LastOptions.OutDest, SLDT_HTML);
  EXPECT_EQ(DecodeOutputPng(png).At(1, 1), gfx::clBlue);
}

TEST_F(GraphicOutput, BitmapPixelFormatsAndFiles) {
  OutputDocDouble doc({kA4, kA4});
  TSClass_GraphicOutput out(doc);
  // monochrome: the lime half turns white, nothing but black and white
  auto mono = out.CreateBitmap(kA4, 70, 99, 0, 2, true, SLDT_Printer);
  EXPECT_EQ(mono->Pixel(2, 2), gfx::clWhite);
  // Sampled in the lower right quarter, where the double paints its black placeholder.
  EXPECT_EQ(mono->Pixel(68, 97), gfx::clBlack);
  // 16 bits keep the pure colours
  auto b16 = out.CreateBitmap(kA4, 70, 99, 3, 2, false, SLDT_Printer);
  EXPECT_EQ(b16->Pixel(2, 2), gfx::clLime);
  // the reduced formats: 16 bits hold green in six bits (5-6-5), 8 bits in three
  // (3-3-2), and 4 bits take the nearest of the sixteen standard colours
  struct Case {
    int32_t PixFormat;
    TColor In, Out;
  } cases[] = {{3, gfx::RGB(0, 6, 0), gfx::RGB(0, 4, 0)},
               {3, gfx::RGB(200, 100, 50), gfx::RGB(206, 101, 49)},
               {2, gfx::RGB(200, 100, 50), gfx::RGB(219, 109, 0)},
               {1, gfx::RGB(150, 10, 10), gfx::RGB(128, 0, 0)},
               {0, gfx::RGB(200, 10, 10), gfx::clBlack}};
  // Worked through for 200, 100, 50. With 16 bits, 200 keeps its top five bits, 25, which widen
  // back to 25 * 8 + 6 = 206, and 100 keeps six, also 25, giving 101. With 8 bits, 200 keeps three
  // bits, 6 of 7, which is 219; 100 becomes 3 of 7, which is 109; 50 keeps no bit of its two and
  // becomes 0.
  for (const Case& c : cases) {
    doc.Colour = c.In;
    EXPECT_EQ(out.CreateBitmap(kA4, 70, 99, c.PixFormat, 2, false, SLDT_Printer)->Pixel(2, 2), c.Out)
        << c.PixFormat << " " << std::hex << c.In;
  }
  // Gives the pages their own colours back, as the next check expects the red of page 1.
  doc.Colour.reset();
  auto first = out.CreateBitmap(500);
  // 500 * 2100 / 2970 is 353.5 and is rounded up to 354.
  EXPECT_EQ(first->Width(), 354);
  EXPECT_EQ(first->Height(), 500);
  EXPECT_EQ(first->Pixel(1, 1), gfx::clRed);

  out.WriteToBMP(FromUtf8(File("b.bmp")));
  for (const char* name : {"b.bmp", "b (2).bmp"}) {
    const Bytes bmp = OutputReadAll(File(name));
    // The width stands at byte 18, low byte first, behind the file header and the size field, so
    // 26 bytes cover both width and height.
    ASSERT_GE(bmp.size(), 26u) << name;
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[18] | bmp[19] << 8, 707) << name;
  }
}

TEST_F(GraphicOutput, GraphicDocumentPagesThroughItsElementCollection) {
  EnsureMessageTablesLoaded();
  RegisterLayoutTestClasses();
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  TSClass_GraphicPage* page = doc->GetGraphicPageClass();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->PageParams(), nullptr);
  page->PageParams()->SetPageSizeX(2100);
  page->PageParams()->SetPageSizeY(2970);
  auto* element = AddTestElement(*doc->GraphicObjects(), SLOT_ESCText, u"Title", 1);
  // Makes the element two pages long; SetGRLPagesC then has to run so that the document takes the
  // new number of pages into account, which the view reports as 2.
  element->Pages = 2;
  doc->SetGRLPagesC();
  std::vector<int32_t> pages;
  // Records the active page each time the element is drawn, which shows that the real document
  // turns its pages during output.
  element->OnDraw = [&] { pages.push_back(page->ActiveGraphPage); };
  doc->Q4_ActPrnPage = 1;

  TGraphicDocumentOutput view(*doc);
  EXPECT_EQ(view.PageCount(), 2);
  EXPECT_EQ(view.ActivePage(), 1);
  TSClass_GraphicOutput out(view);
  out.WriteToPNG(FromUtf8(File("doc.png")));
  // Checked before the PDF is made below, since that draws the element again and would add to the
  // list.
  EXPECT_EQ(pages, (std::vector<int32_t>{1, 2}));
  // The running number starts at 1 and moves on by one for each of the two pages.
  EXPECT_EQ(doc->Q4_ActPrnPage, 3);
  EXPECT_LE(page->ActiveGraphPage, 1);
  for (const char* name : {"doc.png", "doc (2).png"}) {
    const OutputPng png = DecodeOutputPng(OutputReadAll(File(name)));
    EXPECT_EQ(png.Width, 707u) << name;
    EXPECT_EQ(png.Height, 1000u) << name;
  }
  const Bytes pdf = out.GetImageData(u"", 41, 0, 0, 1);
  std::unique_ptr<poppler::document> read(
      poppler::document::load_from_raw_data(reinterpret_cast<const char*>(pdf.data()), int(pdf.size())));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->pages(), 2);
}

TEST(GraphicOutputPrint, PageRange) {
  struct Case {
    int32_t Beg, End, Count, First, Last;
  };
  // A start below 1 becomes 1 and one beyond the document becomes the last page. An end of 0 means
  // up to the last page, and an end before the start prints the start page alone: 5 to 2 of 3
  // pages becomes 3 to 3.
  const Case cases[] = {{5, 2, 3, 3, 3}, {0, 0, 3, 1, 3}, {-1, 0, 3, 1, 3}, {2, 1, 3, 2, 2},
                        {2, 9, 3, 2, 3}, {1, 0, 1, 1, 1}, {2, 2, 3, 2, 2}};
  for (const Case& c : cases) {
    int32_t first = 0, last = 0;
    PrintPageRange(c.Beg, c.End, c.Count, first, last);
    EXPECT_EQ(first, c.First) << c.Beg << ".." << c.End << " of " << c.Count;
    EXPECT_EQ(last, c.Last) << c.Beg << ".." << c.End << " of " << c.Count;
  }
}

// An A4 printer: 2000 x 2834 printable (0.1 mm) at 2.4 pixels per 0.1 mm,
// margins 5 mm and 6.8 mm.
TOutputPrinterParams A4Printer() {
  // The figures fit together: 50 + 2000 + 50 is the paper width, 68 + 2834 + 68 its height, and
  // 4800 / 2000 gives the 2.4 pixels a unit that the tile tests calculate with.
  TOutputPrinterParams p;
  p.HorzRes = 4800;
  p.VertRes = 6802;
  p.HorzSize = 2000;
  p.VertSize = 2834;
  p.PaperWidth = 2100;
  p.PaperHeight = 2970;
  p.OffsetX = 50;
  p.OffsetY = 68;
  return p;
}

TEST(GraphicOutputPrint, TilesOfAPage) {
  const TOutputPrinterParams p = A4Printer();
  // the page of the paper's size: one tile shifted by the margins
  auto one = PrintPageTiles(p, 2100, 2970);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FALSE(one[0].Clip);
  EXPECT_EQ((std::vector<int32_t>{one[0].WX1, one[0].WX2, one[0].DX1, one[0].DX2}),
            (std::vector<int32_t>{0, 2100, -120, 4920}));
  EXPECT_EQ((std::vector<int32_t>{one[0].WY1, one[0].WY2, one[0].DY1, one[0].DY2}),
            (std::vector<int32_t>{0, 2970, -163, 6965}));
  // a smaller page is centred on the paper
  auto small = PrintPageTiles(p, 1000, 2970);
  ASSERT_EQ(small.size(), 1u);
  // Half the free width is (2100 - 1000) / 2 = 550. Less the margin of 50 that leaves 500 units,
  // or 1200 pixels, and the page is 2400 pixels wide.
  EXPECT_EQ(small[0].DX1, 1200);
  EXPECT_EQ(small[0].DX2, 3600);
  // 2970 wide on paper 2100 wide, 2000 printable: two columns overlapping by 10 mm
  auto wide = PrintPageTiles(p, 2970, 2100);
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_TRUE(wide[0].Clip);
  EXPECT_EQ((std::vector<int32_t>{wide[0].WX1, wide[0].WX2, wide[0].DX1, wide[0].DX2}),
            (std::vector<int32_t>{0, 2000, 0, 4800}));
  // The second column starts 100 units before the end of the first, at 1900. It keeps the full
  // printable width and so reaches past the page edge at 2970, which leaves the scale unchanged.
  EXPECT_EQ((std::vector<int32_t>{wide[1].WX1, wide[1].WX2, wide[1].DX1, wide[1].DX2}),
            (std::vector<int32_t>{1900, 3900, 0, 4800}));
  EXPECT_EQ(wide[1].WY2, 2100);
  // an A0 page: columns and rows
  EXPECT_EQ(PrintPageTiles(p, 8410, 11890).size(), size_t(5 * 5));
  TOutputPrinterParams none = p;
  // A printer without a printable width must be refused, as no scale can be worked out from it.
  none.HorzSize = 0;
  EXPECT_THROW(PrintPageTiles(none, 2100, 2970), EStavixError);
}

// A printer that records instead of printing. Its canvas has the resolution that A4Printer
// reports, so tile positions in pixels fit it; page breaks are counted and an abort can be timed
// by the number of pages drawn.
class OutputPrinterDouble : public IOutputPrinter {
 public:
  OutputPrinterDouble(int32_t beg, int32_t end, int32_t copies, int32_t driverCopies)
      : beg_(beg), end_(end), copies_(copies), driverCopies_(driverCopies) {}
  TOutputPrinterParams PageParams() const override { return A4Printer(); }
  gfx::DeviceContext& Canvas() override { return dc_; }
  int32_t Copies() const override { return copies_; }
  int32_t DriverCopies() const override { return driverCopies_; }
  int32_t DlgBegPage() const override { return beg_; }
  int32_t DlgEndPage() const override { return end_; }
  void NewPage() override { ++NewPages; }
  // Takes effect only when both AbortAfterDraws and Doc are set. It looks at the document's own
  // list, so the abort shows up after the given number of draws.
  bool Aborted() const override {
    return AbortAfterDraws > 0 && Doc && int32_t(Doc->DrawnPages.size()) >= AbortAfterDraws;
  }
  // Counts the clip rectangles on the canvas, one for each clipped tile; a page that fits the
  // paper leaves none.
  size_t ClipRecords() const {
    return size_t(std::count_if(dc_.Recording().Records.begin(), dc_.Recording().Records.end(),
                                [](const gfx::TRecord& r) { return r.Kind == gfx::RecordKind::ClipRect; }));
  }

  int32_t NewPages = 0;
  int32_t AbortAfterDraws = 0;
  const OutputDocDouble* Doc = nullptr;

 private:
  int32_t beg_, end_, copies_, driverCopies_;
  gfx::RecordingDC dc_{TRect{0, 0, 4800, 6802}, 600};
};

TEST(GraphicOutputPrint, PagesCopiesAndTiles) {
  struct Case {
    int32_t Beg, End, Copies, DriverCopies;
    std::vector<int32_t> Pages;
    int32_t NewPages, PrnPage;
  };
  // NewPages is one less than the sheets printed, since a break comes only between sheets. When
  // the device makes the copies itself, the output draws each page once. The running number moves
  // on for the first copy only: two copies of three pages still end at 4.
  const Case cases[] = {
      {5, 2, 1, 1, {3}, 0, 2},                       // page 3 only
      {0, 0, 2, 1, {1, 2, 3, 1, 2, 3}, 5, 4},        // two copies, counted once
      {0, 0, 2, 2, {1, 2, 3}, 2, 4},                 // the device makes the copies
      {2, 0, 1, 0, {2, 3}, 1, 3},
  };
  for (const Case& c : cases) {
    // Makes one readable number of the four inputs, such as 5211 for the first case, to name the
    // case in a failure message.
    SCOPED_TRACE(c.Beg * 1000 + c.End * 100 + c.Copies * 10 + c.DriverCopies);
    OutputDocDouble doc({kA4, kA4, kA4});
    doc.SetActivePage(2);
    OutputPrinterDouble printer(c.Beg, c.End, c.Copies, c.DriverCopies);
    TSClass_GraphicOutput(doc).PrintGraph(printer);
    EXPECT_EQ(doc.DrawnPages, c.Pages);
    EXPECT_EQ(printer.NewPages, c.NewPages);
    EXPECT_EQ(doc.PrnPage, c.PrnPage);
    EXPECT_EQ(doc.ActivePage(), 2);
    EXPECT_EQ(printer.ClipRecords(), 0u);
    EXPECT_EQ(doc.LastOptions.OutDest, SLDT_Printer);
    EXPECT_TRUE(doc.LastOptions.DrawEmptyFrames);
  }
  // a wide page in two clipped tiles; a quick layout draws no empty frames
  OutputDocDouble wide({TRect{0, 0, 2970, 2100}});
  wide.QuickView = true;
  OutputPrinterDouble printer(0, 0, 1, 1);
  TSClass_GraphicOutput(wide).PrintGraph(printer);
  // The page is drawn once for each tile, the clipping choosing the part that shows, with a single
  // page break between the two sheets.
  EXPECT_EQ(wide.DrawnPages, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(printer.NewPages, 1);
  EXPECT_EQ(printer.ClipRecords(), 2u);
  EXPECT_FALSE(wide.LastOptions.DrawEmptyFrames);
}

// A DIN 4022 placeholder prints its sheet once per copy instead of its pages.
TEST(GraphicOutputPrint, ADIN4022PlaceHolderPrintsItsSheetInsteadOfItsPages) {
  OutputDocDouble doc({kA4, kA4});
  // Makes the double answer true, after which the output must leave the pages alone. The device
  // makes only one copy, so the output itself asks for the sheet twice.
  doc.DIN4022PlaceHolder = true;
  OutputPrinterDouble printer(0, 0, 2, 1);
  TSClass_GraphicOutput(doc).PrintGraph(printer);
  EXPECT_EQ(doc.SheetsPrinted, 2);
  EXPECT_TRUE(doc.DrawnPages.empty());
}

// The graphic document is a placeholder by its description; without a
// sheet printer registered it prints its pages.
TEST(GraphicOutputPrint, TheDocumentIsAPlaceHolderByItsDescription) {
  AddLayoutClasses();
  auto graphic = TS_Stavix::CreateRoot<TSClass_Graphic>();
  TGraphicDocumentOutput doc(*graphic);
  OutputPrinterDouble printer(0, 0, 1, 1);
  std::vector<String> forms;
  // The service is global and the lambda refers to the local list, so it is removed again before
  // the test ends.
  DIN4022PrintServices().Print = [&](TSClass_StavixObject&, const String& form, IOutputPrinter&) {
    forms.push_back(form);
  };
  struct Case {
    const char16_t* Description;
    bool PlaceHolder;
  } cases[] = {{u"Probe", false}, {u"System Print DIN4022:DINFORM", true}, {u"system print din4022", true},
               {u"system print DIN4022 x:y", false}};
  // The words are recognised whatever their case, with or without a form name after a colon. Other
  // text between DIN4022 and the colon makes the description an ordinary one.
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.Description)));
    graphic->SetDescription(c.Description);
    // no single-object frame: nothing to print, but nothing else either
    EXPECT_EQ(doc.PrintDIN4022Sheet(printer), c.PlaceHolder);
  }
  // Although two of the descriptions are placeholders, the service was not called, because the
  // document has no frame that names an object to print.
  EXPECT_TRUE(forms.empty());
  DIN4022PrintServices().Print = nullptr;
  EXPECT_FALSE(doc.PrintDIN4022Sheet(printer));
}

TEST(GraphicOutputPrint, AbortStopsAndTheRunningNumberIsReset) {
  OutputDocDouble doc({kA4, kA4, kA4});
  OutputPrinterDouble printer(0, 0, 1, 1);
  printer.Doc = &doc;
  // The abort shows after the second draw, so page 3 is not drawn.
  printer.AbortAfterDraws = 2;
  TSClass_GraphicOutput out(doc);
  out.PrintGraph(printer);
  EXPECT_EQ(doc.DrawnPages, (std::vector<int32_t>{1, 2}));

  OutputDocDouble two({kA4, kA4});
  OutputPrinterDouble all(0, 0, 1, 1);
  TSClass_GraphicOutput twoOut(two);
  // The given number is used for the first page: two pages from 7 on leave 9 as the next free
  // number, which is returned. The document's own running number goes back to 1.
  EXPECT_EQ(twoOut.PrintLayoutPrintPageNumber(all, 7), 9);
  EXPECT_EQ(two.PrnPage, 1);
  int32_t page = 3;
  // Here the number is passed by reference and moved on from 3 to 5, so that a caller can number
  // several documents in one run.
  twoOut.PrintGraphPrintPage(all, page);
  EXPECT_EQ(page, 5);
  EXPECT_EQ(two.PrnPage, 1);
}

}  // namespace
}  // namespace stavix
