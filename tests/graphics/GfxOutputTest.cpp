// The output files of the gfx layer read back with independent readers:
// PNG through libpng, PDF through poppler, EMF through libUEMF.
#include <gtest/gtest.h>
#include <png.h>
#include <poppler-document.h>
#include <poppler-page.h>
#include <uemf.h>
#include <uemf_safe.h>
#include <uwmf.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GfxTestPage.h"
#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "graphics/GfxCairo.h"
#include "graphics/GfxMetafile.h"
#include "graphics/GfxRecording.h"

namespace stavix::gfx {
namespace {

namespace fs = std::filesystem;

// Gives a test its own directory under the system's temporary one. The name joins the process id
// and the test's name, so test processes running at the same time do not share output files.
// TearDown removes the directory with everything in it.
class GfxOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("stavix-gfx-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string File(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

struct DecodedPng {
  uint32_t Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
  TColor At(uint32_t x, uint32_t y) const {
    // Pixels are packed three bytes each without row padding, so (x, y) starts at (y * Width + x)
    // * 3. The caller must keep x below Width and y below Height, which is why the size is
    // asserted before the first At().
    const uint8_t* p = &Rgb[(size_t(y) * Width + x) * 3];
    return RGB(p[0], p[1], p[2]);
  }
};

// Uses libpng's simplified interface in two steps: the first call fills in the size, the second
// writes the pixels. A failure in either gives a picture of size 0 x 0, which the caller's size
// assertions turn into a test failure.
DecodedPng DecodePng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  DecodedPng out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  // Has to be set before PNG_IMAGE_SIZE, which derives the buffer size from the format. The row
  // stride of 0 passed below asks for tightly packed rows, as At() expects.
  image.format = PNG_FORMAT_RGB;
  out.Rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.Rgb.data(), 0, nullptr)) return DecodedPng();
  out.Width = image.width;
  out.Height = image.height;
  return out;
}

// Draws the page into a recording, which the tests play to a raster or a PDF or write as a
// metafile, so the outputs start from the same drawing calls.
std::shared_ptr<const TRecording> TestPage() {
  RecordingDC rec(TRect{0, 0, kTestPageWidth, kTestPageHeight});
  DrawTestPage(rec);
  return rec.TakeRecording();
}

TEST_F(GfxOutput, PngDecodesWithTheRectangleEdges) {
  CairoRasterDC dc(kTestPageWidth, kTestPageHeight);
  TestPage()->PlayTo(dc);
  dc.SaveToFile(File("page.png"));
  const DecodedPng png = DecodePng(File("page.png"));
  ASSERT_EQ(png.Width, uint32_t(kTestPageWidth));
  ASSERT_EQ(png.Height, uint32_t(kTestPageHeight));
  const TRect r = kTestPageRectangle;
  // Right and Bottom are exclusive: the last black edge pixel lies at Right - 1 and Bottom - 1,
  // and one pixel further is already white.
  EXPECT_EQ(png.At(r.Left, r.Top), clBlack);
  EXPECT_EQ(png.At(r.Right - 1, r.Bottom - 1), clBlack);
  EXPECT_EQ(png.At(r.Right, r.Bottom - 1), clWhite);
  EXPECT_EQ(png.At(r.Right - 1, r.Bottom), clWhite);
  EXPECT_EQ(png.At(r.Left + 1, r.Top + 1), clRed);
  EXPECT_EQ(png.At((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), clRed);
  // the ellipse's centre is blue, its box corner white
  EXPECT_EQ(png.At(190, 50), clBlue);
  EXPECT_EQ(png.At(141, 21), clWhite);
}

TEST_F(GfxOutput, BmpAndJpegHaveTheirSignatures) {
  CairoRasterDC dc(33, 10);
  const Bytes bmp = dc.EncodeBMP();
  // 14 bytes of file header and 40 bytes of info header come before the pixels.
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  // rows of 33 × 3 bytes padded to 100
  EXPECT_EQ(bmp.size(), 54u + 100u * 10u);
  const Bytes jpg = dc.EncodeJPEG(80);
  ASSERT_GE(jpg.size(), 4u);
  // FF D8 is the start-of-image marker of a JPEG.
  EXPECT_EQ(jpg[0], 0xFF);
  EXPECT_EQ(jpg[1], 0xD8);
  // The .tif extension is refused, and the refusal must not leave a file behind.
  EXPECT_THROW(dc.SaveToFile(File("page.tif")), EStavixError);
  EXPECT_FALSE(fs::exists(File("page.tif")));
}

TEST_F(GfxOutput, RasterSizeIsBounded) {
  EXPECT_THROW(CairoRasterDC(0, 10), EStavixError);
  EXPECT_THROW(CairoRasterDC(30000, 30000), EStavixError);
}

TEST_F(GfxOutput, PdfHasOnePageSizePerPage) {
  CairoVectorDC pdf(File("doc.pdf"), 600);
  EXPECT_THROW(pdf.Rectangle(0, 0, 10, 10), EStavixError);  // no page yet
  // A4 portrait and landscape at 600 dpi
  pdf.StartPage(4961, 7016);
  pdf.Rectangle(100, 100, 2000, 2000);
  pdf.StartPage(7016, 4961);
  TestPage()->PlayTo(pdf);
  // Finish has to come before poppler opens the file, because a PDF's cross-reference data stands
  // at its end.
  pdf.Finish();
  EXPECT_EQ(pdf.PageCount(), 2);

  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(File("doc.pdf")));
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->pages(), 2);
  std::unique_ptr<poppler::page> p1(doc->create_page(0)), p2(doc->create_page(1));
  // A point is 1/72 inch: 4961 pixels at 600 dpi are 595.3 points and 7016 are 841.9. Exchanged
  // sides on the second page show that the size belongs to the page and not to the document.
  EXPECT_NEAR(p1->page_rect().width(), 4961 * 72.0 / 600, 0.5);
  EXPECT_NEAR(p1->page_rect().height(), 7016 * 72.0 / 600, 0.5);
  EXPECT_NEAR(p2->page_rect().width(), 7016 * 72.0 / 600, 0.5);
  EXPECT_NEAR(p2->page_rect().height(), 4961 * 72.0 / 600, 0.5);
}

// The records of an EMF: kinds in order, each checked by libUEMF.
std::vector<uint32_t> EmfRecordKinds(const Bytes& emf) {
  std::vector<uint32_t> kinds;
  size_t at = 0;
  // A record starts with its kind and its size in bytes, four bytes each. Eight bytes must
  // therefore remain before a head can be read, and nSize leads to the next record.
  while (at + 8 <= emf.size()) {
    const char* rec = reinterpret_cast<const char*>(emf.data() + at);
    U_EMR head;
    std::memcpy(&head, rec, sizeof head);
    // A size of 0 would keep the loop on the same record for ever, and one past the end would send
    // the reader outside the buffer, so the walk stops here.
    if (head.nSize < 8 || at + head.nSize > emf.size()) {
      ADD_FAILURE() << "record at " << at << " runs past the end";
      break;
    }
    EXPECT_TRUE(U_emf_record_safe(rec)) << "record kind " << head.iType;
    kinds.push_back(head.iType);
    at += head.nSize;
  }
  // Fewer than eight stray bytes end the loop without a failure of their own; this comparison
  // catches them.
  EXPECT_EQ(at, emf.size());
  return kinds;
}

TEST_F(GfxOutput, EmfRecordsReadBack) {
  const auto page = TestPage();
  SaveMetafile(*page, MetafileKind::EMF, File("page.emf"));
  const Bytes emf = ReadWholeFile(File("page.emf"));
  ASSERT_GE(emf.size(), sizeof(U_EMRHEADER));
  U_EMRHEADER h;
  std::memcpy(&h, emf.data(), sizeof h);
  EXPECT_EQ(h.emr.iType, uint32_t(U_EMR_HEADER));
  EXPECT_EQ(h.dSignature, uint32_t(U_ENHMETA_SIGNATURE));
  EXPECT_EQ(h.nBytes, emf.size());
  // bounds: the drawn pixels, right and bottom inclusive
  EXPECT_EQ(h.rclBounds.left, page->Bounds.Left);
  EXPECT_EQ(h.rclBounds.top, page->Bounds.Top);
  EXPECT_EQ(h.rclBounds.right, page->Bounds.Right - 1);
  EXPECT_EQ(h.rclBounds.bottom, page->Bounds.Bottom - 1);
  // frame: 400 × 300 pixels at 96 dpi in hundredths of a millimetre
  EXPECT_EQ(h.rclFrame.right, 10583);
  // 300 * 2540 / 96 = 7937.5 is rounded to 7938, and 400 * 2540 / 96 = 10583.3 gives the 10583
  // above.
  EXPECT_EQ(h.rclFrame.bottom, 7938);

  const std::vector<uint32_t> kinds = EmfRecordKinds(emf);
  // The header's count includes the header itself and the end record, as the walked list does.
  EXPECT_EQ(h.nRecords, kinds.size());
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds.front(), uint32_t(U_EMR_HEADER));
  EXPECT_EQ(kinds.back(), uint32_t(U_EMR_EOF));
  const std::set<uint32_t> seen(kinds.begin(), kinds.end());
  for (uint32_t k : {U_EMR_RECTANGLE, U_EMR_ELLIPSE, U_EMR_POLYGON16, U_EMR_POLYLINE16, U_EMR_MOVETOEX, U_EMR_LINETO,
                     U_EMR_CREATEPEN, U_EMR_CREATEBRUSHINDIRECT, U_EMR_SELECTOBJECT, U_EMR_DELETEOBJECT})
    EXPECT_TRUE(seen.count(k)) << "record kind " << k;
  // five rectangles: the page's one and the four selection handles
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), uint32_t(U_EMR_RECTANGLE)), 5);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), uint32_t(U_EMR_LINETO)), 8);
}

TEST_F(GfxOutput, EmfTakesCoordinatesBeyondSixteenBitsWmfRefusesThem) {
  RecordingDC dc(TRect{0, 0, 100000, 100});
  const std::vector<TPoint> far = {{0, 0}, {70000, 50}, {90000, 10}};
  dc.Polyline(far);
  // 70000 does not fit a signed 16-bit coordinate, so the EMF must use the 32-bit polyline record
  // instead of POLYLINE16. WMF has 16-bit coordinates only and has to throw rather than cut the
  // value.
  const std::vector<uint32_t> kinds = EmfRecordKinds(WriteMetafile(dc.Recording(), MetafileKind::EMF));
  EXPECT_TRUE(std::find(kinds.begin(), kinds.end(), uint32_t(U_EMR_POLYLINE)) != kinds.end());
  EXPECT_THROW(WriteMetafile(dc.Recording(), MetafileKind::WMF), EStavixError);
}

TEST_F(GfxOutput, PlaceableWmfHeader) {
  const Bytes wmf = WriteMetafile(*TestPage(), MetafileKind::WMF);
  ASSERT_GE(wmf.size(), 22u + 18u);
  // WMF values are little-endian; offsets count bytes from the start of the file.
  auto u16 = [&](size_t at) { return uint16_t(wmf[at] | (wmf[at + 1] << 8)); };
  EXPECT_EQ(uint32_t(u16(0) | (u16(2) << 16)), 0x9AC6CDD7u);
  EXPECT_EQ(u16(10), kTestPageWidth);
  EXPECT_EQ(u16(12), kTestPageHeight);
  EXPECT_EQ(u16(14), 96);
  uint16_t sum = 0;
  // The checksum is the exclusive or of the ten words before it, bytes 0 to 19, and is stored in
  // the word at byte 20.
  for (size_t i = 0; i < 10; ++i) sum ^= u16(2 * i);
  EXPECT_EQ(u16(20), sum);
  // the standard header's size in words covers the rest of the file
  const uint32_t words = uint32_t(u16(22 + 6) | (u16(22 + 8) << 16));
  // The size counts 16-bit words and leaves out the 22 bytes of the placeable header.
  EXPECT_EQ(size_t(words) * 2, wmf.size() - 22);
  // the last record is the end record (3 words, function 0)
  EXPECT_EQ(u16(wmf.size() - 6), 3);
  EXPECT_EQ(u16(wmf.size() - 2), 0);

  // libUEMF reads both headers and walks every record to the end
  const char* data = reinterpret_cast<const char*>(wmf.data());
  const char* limit = data + wmf.size();
  U_WMRPLACEABLE placeable;
  U_WMRHEADER header;
  const int headerBytes = wmfheader_get(data, limit, &placeable, &header);
  ASSERT_EQ(headerBytes, 22 + 18);
  EXPECT_EQ(placeable.Dst.right, kTestPageWidth);
  EXPECT_EQ(placeable.Inch, 96);
  // the anisotropic mapping of the box onto the picture comes first
  U_WMRSETMAPMODE mode;
  std::memcpy(&mode, data + headerBytes, sizeof mode);
  // libUEMF splits the 16-bit function number into two bytes; put together they give 0x0103, the
  // set-map-mode record.
  EXPECT_EQ(mode.iType | mode.xb << 8, 0x0103);
  EXPECT_EQ(mode.Mode, U_MM_ANISOTROPIC);
  size_t at = size_t(headerBytes), records = 0;
  while (at < wmf.size()) {
    // Returns the record's size in bytes, or 0 for a record that does not fit before the limit.
    // The assertion also keeps the loop from standing still.
    const size_t n = U_WMRRECSAFE_get(data + at, limit);
    ASSERT_GT(n, 0u) << "record at " << at;
    at += n;
    ++records;
  }
  EXPECT_EQ(at, wmf.size());
  EXPECT_GT(records, 20u);
}

}  // namespace
}  // namespace stavix::gfx
