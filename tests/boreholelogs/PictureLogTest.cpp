// The composition of calibrated borehole pictures into page images: the
// depth order and page search of the sorted picture log, the column range,
// the placement in the page image, the page image size under the pixel cap,
// the filling of pictures whose pixels name their own row and column, and
// the header image.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BoreholeLogTestSetUp.h"
#include "boreholelogs/TS_LogSettings.h"
#include "boreholelogs/TS_PictureLog.h"
#include "graphics/ADC_Pictures.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/Images.h"
#include "graphics/TS_GraphicDocumentList.h"

namespace stavix {
namespace {

// A pixel that names its column and row.
uint32_t RowColumnPixel(int32_t x, int32_t y) { return 0xFF000000u | (uint32_t(x) << 12) | uint32_t(y); }

// A picture document of the size whose pixels name their row and column,
// calibrated to the depth range.
std::unique_ptr<TADCObject> CalibratedPicture(int32_t width, int32_t height, double top, double bottom) {
  auto doc = std::make_unique<TADCObject>();
  doc->ADC_TYPE = u"PNG";
  auto picture = std::make_unique<TADCRasterPicture>();
  gfx::TBitmap bitmap(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) bitmap.Pixels[size_t(y) * size_t(width) + size_t(x)] = RowColumnPixel(x, y);
  picture->Image.BitmapToImage(std::move(bitmap));
  doc->ADC_PRDATA = std::move(picture);
  doc->ADC_PicLogInfo = std::make_unique<TADCPicLogInfo>();
  doc->ADC_PicLogInfo->DepthTop = top;
  doc->ADC_PicLogInfo->DepthBottom = bottom;
  return doc;
}

class PictureLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareBoreholeLogTests();
    conf_ = TS_Stavix::CreateRoot<TSClass_LogBoreholeDocuments>();
  }
  TADCObject* Add(std::unique_ptr<TADCObject> doc) {
    docs_.push_back(std::move(doc));
    EXPECT_TRUE(log_.Add(docs_.back().get()));
    return docs_.back().get();
  }
  StavixPtr<TSClass_LogBoreholeDocuments> conf_;
  std::vector<std::unique_ptr<TADCObject>> docs_;
  TADCSortedPictureLog log_;
};

TEST_F(PictureLogTest, PicturesSortByBottomThenTopAndUncalibratedOnesAreLeftOut) {
  TADCObject* deep = Add(CalibratedPicture(2, 2, 10, 20));
  TADCObject* shallow = Add(CalibratedPicture(2, 2, 5, 10));
  TADCObject* longer = Add(CalibratedPicture(2, 2, 0, 10));
  TADCObject* sameAsLonger = Add(CalibratedPicture(2, 2, 0, 10));
  ASSERT_EQ(log_.Count(), 4);
  EXPECT_EQ(log_.At(0), longer);
  EXPECT_EQ(log_.At(1), sameAsLonger);
  EXPECT_EQ(log_.At(2), shallow);
  EXPECT_EQ(log_.At(3), deep);
  auto uncalibrated = CalibratedPicture(2, 2, 0, 1);
  uncalibrated->ADC_PicLogInfo.reset();
  EXPECT_FALSE(log_.Add(uncalibrated.get()));
  auto noPicture = CalibratedPicture(2, 2, 0, 1);
  noPicture->ADC_PRDATA.reset();
  EXPECT_FALSE(log_.Add(noPicture.get()));
  EXPECT_EQ(log_.Count(), 4);
}

TEST_F(PictureLogTest, FindPictureWalksDownThePage) {
  TADCObject* first = Add(CalibratedPicture(2, 2, 0, 10));
  TADCObject* second = Add(CalibratedPicture(2, 2, 10, 20));
  Add(CalibratedPicture(2, 2, 30, 30));  // no depth range: never found
  Add(CalibratedPicture(2, 2, 16, 4));   // bottom above top: never found
  double begin = 5;
  EXPECT_EQ(log_.GetFirstPicture(begin, 15), first);
  EXPECT_EQ(begin, 5);
  ASSERT_EQ(log_.FindPicture(begin, 15), first);
  EXPECT_EQ(first->ADC_PicLogInfo->OverFrom, 5);
  EXPECT_EQ(first->ADC_PicLogInfo->OverTo, 10);
  EXPECT_EQ(begin, 10);
  ASSERT_EQ(log_.FindPicture(begin, 15), second);
  EXPECT_EQ(second->ADC_PicLogInfo->OverFrom, 10);
  EXPECT_EQ(second->ADC_PicLogInfo->OverTo, 15);
  EXPECT_EQ(begin, 15);
  EXPECT_EQ(log_.FindPicture(begin, 15), nullptr);
  // A page inside one picture and a page below all of them.
  begin = 12;
  EXPECT_EQ(log_.FindPicture(begin, 13), second);
  begin = 25;
  EXPECT_EQ(log_.FindPicture(begin, 40), nullptr);
}

TEST_F(PictureLogTest, ColumnRangeOfAPicture) {
  struct Case {
    const char* name;
    int32_t pixLeft, pixRight, width;
    bool displayStatic;
    int32_t posLeft, posRight;
    int32_t left, right, storedPixRight;
  };
  const Case cases[] = {
      {"unset right edge is the image width", 0, 0, 100, false, 0, 0, 0, 100, 100},
      {"calibrated columns", 10, 60, 100, false, 0, 0, 10, 60, 60},
      {"left edge beyond the image", 120, 130, 100, false, 0, 0, 0, 100, 130},
      {"empty calibrated range", 50, 50, 100, false, 0, 0, 0, 100, 50},
      {"static margins", 10, 60, 100, true, 5, 15, 15, 45, 60},
      {"margins leaving no columns are ignored", 10, 60, 100, true, 30, 20, 10, 60, 60},
  };
  for (const Case& c : cases) {
    auto doc = CalibratedPicture(2, 2, 0, 1);
    doc->ADC_PicLogInfo->PixLeft = c.pixLeft;
    doc->ADC_PicLogInfo->PixRight = c.pixRight;
    conf_->SetDisplayStatic(c.displayStatic);
    conf_->SetPosLeft(c.posLeft);
    conf_->SetPosRight(c.posRight);
    int32_t left = -1, right = -1;
    conf_->GetLeftRight(*doc, left, right, c.width);
    EXPECT_EQ(left, c.left) << c.name;
    EXPECT_EQ(right, c.right) << c.name;
    EXPECT_EQ(doc->ADC_PicLogInfo->PixRight, c.storedPixRight) << c.name;
  }
}

TEST_F(PictureLogTest, HorizontalPlacementOfAStrip) {
  struct Case {
    const char* name;
    bool maxWidthScale;
    FitType align;
    int32_t height, mainWidth, tempWidth;
    double ratio;
    int32_t left, right;
  };
  const Case cases[] = {
      {"full width by setting", true, FitType::Center, 100, 200, 50, 2.0, 0, 200},
      {"strip wider than the page image", false, FitType::Center, 100, 200, 300, 2.0, 0, 200},
      {"centred", false, FitType::Center, 100, 200, 50, 2.0, 75, 125},
      {"centred and limited to the page width", false, FitType::Center, 1000, 200, 50, 2.0, 0, 200},
      {"right", false, FitType::RightUpper, 100, 200, 50, 2.0, 150, 200},
      {"right, at most the page width", false, FitType::RightUpper, 1000, 200, 50, 2.0, 0, 200},
      {"left", false, FitType::LeftLower, 100, 200, 50, 2.0, 0, 50},
      {"unfitted as left, at most the page width", false, FitType::UnFit, 1000, 200, 50, 2.0, 0, 200},
  };
  for (const Case& c : cases) {
    conf_->SetMaxWidthScale(c.maxWidthScale);
    conf_->SetAlign(c.align);
    TRect r{0, 10, 0, 10 + c.height};
    conf_->FitHorizontal(r, c.mainWidth, c.tempWidth, c.ratio);
    EXPECT_EQ(r.Left, c.left) << c.name;
    EXPECT_EQ(r.Right, c.right) << c.name;
    EXPECT_EQ(r.Top, 10) << c.name;
    EXPECT_EQ(r.Bottom, 10 + c.height) << c.name;
  }
}

TEST_F(PictureLogTest, PageImageSizeAndThePixelCap) {
  int32_t w = 0, h = 0;
  EXPECT_FALSE(log_.PageImageSize(*conf_, 0, 10, w, h));
  // 10 rows per metre over 4 columns (the widest picture wins).
  Add(CalibratedPicture(3, 100, 0, 10));
  Add(CalibratedPicture(4, 100, 10, 20));
  ASSERT_TRUE(log_.PageImageSize(*conf_, 5, 15, w, h));
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 100);
  TSJPGImage page;
  log_.PreparePageImage(page, *conf_, 5, 15);
  EXPECT_EQ(page.Width(), 4);
  EXPECT_EQ(page.Height(), 100);

  // 100 m at 2000 rows per metre over 1000 columns: 200,000,000 pixels are
  // reduced to the cap keeping the proportion of height to image width.
  TADCSortedPictureLog big;
  auto wide = CalibratedPicture(1000, 20, 0, 0.01);
  ASSERT_TRUE(big.Add(wide.get()));
  ASSERT_TRUE(big.PageImageSize(*conf_, 0, 100, w, h));
  EXPECT_EQ(PictureLogMaxPagePixels(), 64 * 1024 * 1024);
  EXPECT_EQ(h, 115852);
  EXPECT_EQ(w, 579);
  EXPECT_LE(int64_t(w) * h, PictureLogMaxPagePixels());
  // The same proportion rule under a smaller cap.
  ASSERT_TRUE(big.PageImageSize(*conf_, 0, 100, w, h, 150'000'000));
  EXPECT_EQ(h, 173205);
  EXPECT_EQ(w, 866);
}

TEST_F(PictureLogTest, FillImageCopiesThePagesRowsOfEachPicture) {
  // Two pictures of 10 rows per metre, 0-10 m and 10-20 m, on a page 5-15 m
  // of 100 rows: the upper half shows rows 50-99 of the first, the lower
  // half rows 0-49 of the second.
  Add(CalibratedPicture(4, 100, 0, 10));
  Add(CalibratedPicture(4, 100, 10, 20));
  TSJPGImage page;
  log_.PreparePageImage(page, *conf_, 5, 15);
  ASSERT_FALSE(page.IsEmpty());
  double begin = 5;
  while (TADCObject* doc = log_.FindPicture(begin, 15)) conf_->FillImage(*doc, page, 5, 15);
  const gfx::TBitmap& b = *page.Bitmap();
  for (int32_t y : {0, 25, 49, 50, 75, 99})
    for (int32_t x : {0, 3}) {
      const int32_t sourceRow = y < 50 ? y + 50 : y - 50;
      EXPECT_EQ(b.At(x, y), RowColumnPixel(x, sourceRow)) << x << "," << y;
    }

  // A calibrated bottom row halves the resolution of a picture of 200 rows;
  // a page of no depth draws nothing.
  auto twice = CalibratedPicture(4, 200, 0, 10);
  twice->ADC_PicLogInfo->PixBottom = 100;
  twice->ADC_PicLogInfo->OverFrom = 0;
  twice->ADC_PicLogInfo->OverTo = 10;
  conf_->SetMaxWidthScale(true);
  TSJPGImage whole;
  whole.BitmapToImage(gfx::TBitmap(4, 10));
  conf_->FillImage(*twice, whole, 0, 10);
  EXPECT_EQ(whole.Bitmap()->At(0, 9), RowColumnPixel(0, 95));
  TSJPGImage untouched;
  untouched.BitmapToImage(gfx::TBitmap(4, 10));
  conf_->FillImage(*twice, untouched, 5, 5);
  EXPECT_EQ(untouched.Bitmap()->At(0, 0), 0xFFFFFFFFu);
}

TEST_F(PictureLogTest, HeaderImageAtThePageScale) {
  // Header rows 0-10 above a core of 100 rows for 0-10 m; the page 0-10 m
  // is 50 rows high, so the header becomes 5 rows of the page width.
  auto doc = CalibratedPicture(4, 110, 0, 10);
  TADCPicLogInfo& info = *doc->ADC_PicLogInfo;
  info.PixHeaderTop = 0;
  info.PixHeaderBottom = 10;
  info.PixTop = 10;
  info.PixBottom = 110;
  ASSERT_TRUE(log_.Add(doc.get()));
  ASSERT_EQ(log_.GetFirstPicture(0, 10), doc.get());
  conf_->SetMaxWidthScale(true);
  TADCPictureLogPages pages;
  conf_->AddHeader(doc.get(), pages, 4, 50, 0, 10);
  ASSERT_TRUE(pages.Header);
  const TSJPGImage& header = *pages.Header->HeaderImage;
  EXPECT_EQ(header.Width(), 4);
  EXPECT_EQ(header.Height(), 5);
  EXPECT_EQ(conf_->LogBoreholeDocumentsHeader()->Pixel, 10);
  EXPECT_EQ(header.Bitmap()->At(3, 0), RowColumnPixel(3, 1));
  EXPECT_EQ(header.Bitmap()->At(0, 4), RowColumnPixel(0, 9));

  // A user selection that leaves no rows, and a header area of no height,
  // make nothing.
  TADCPictureLogPages none;
  conf_->LogBoreholeDocumentsHeader()->SetUserSelection(true);
  conf_->LogBoreholeDocumentsHeader()->SetPosTop(6);
  conf_->LogBoreholeDocumentsHeader()->SetPosBottom(4);
  conf_->AddHeader(doc.get(), none, 4, 50, 0, 10);
  EXPECT_FALSE(none.Header);
  conf_->LogBoreholeDocumentsHeader()->SetUserSelection(false);
  info.PixHeaderBottom = 0;
  conf_->AddHeader(doc.get(), none, 4, 50, 0, 10);
  EXPECT_FALSE(none.Header);
  conf_->AddHeader(nullptr, none, 4, 50, 0, 10);
  EXPECT_FALSE(none.Header);
}

}  // namespace
}  // namespace stavix
