// The stored thumbnail of a layout: a PNG (zlib level 3) in the picture of
// its quick-view configuration, read back with libpng, kept through a store
// and reload, and used instead of drawing the page anew.
#include <gtest/gtest.h>

#include <png.h>

#include <string>
#include <vector>

#include "MapsTestSupport.h"
#include "core/StavixStream.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_SignOutLine.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicQVConfig.h"
#include "maps/TS_Picture.h"
#include "maps/TS_PictureDataSource.h"

namespace stavix {
namespace {

struct TDecodedPng {
  uint32_t Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
  uint32_t At(uint32_t x, uint32_t y) const {
    const uint8_t* p = &Rgb[(size_t(y) * Width + x) * 3];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
};

TDecodedPng DecodePng(const Bytes& data) {
  TDecodedPng out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return out;
  image.format = PNG_FORMAT_RGB;
  out.Rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.Rgb.data(), 0, nullptr)) return TDecodedPng();
  out.Width = image.width;
  out.Height = image.height;
  return out;
}

// A dark pixel within 2 pixels left or right of (x, y).
bool DarkNear(const TDecodedPng& image, uint32_t x, uint32_t y) {
  for (uint32_t i = x - 2; i <= x + 2; ++i)
    if (i < image.Width && (image.At(i, y) & 0xFF) < 0x80) return true;
  return false;
}

TEST(QuickViewThumb, TheStoredThumbnailIsAPngOfThePage) {
  mapstest::EnsureMapClasses();
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  doc->SetIsLayout(true);
  doc->GetGraphicPageClass()->PageParams()->SetPageSizeX(2970);
  doc->GetGraphicPageClass()->PageParams()->SetPageSizeY(2100);
  doc->GraphicLayers()->LayerNeeded(u"Frame", true, true);
  // a rectangle over the left half of the page: its right edge runs down the middle
  auto* r = static_cast<TSClass_DrawRectangle*>(
      doc->GraphicObjects()->AddClassToCollection(TSClass_DrawRectangle::StaticClassInfo()));
  r->Basic()->SetIdent(SLOT_Rectangle);
  r->Basic()->SetLayer(1);
  r->Basic()->SetElementRectangle(TElementRectangle{0, 0, 1485, 2100});
  doc->CalcAllDraw();

  EXPECT_FALSE(doc->QView_HasStoredThumbNeeded());
  doc->QView_MakeStoredThumb();
  ASSERT_TRUE(doc->QView_HasStoredThumbNeeded());
  const auto* source = doc->QVConfig()->Thumb()->As<TSClass_Picture>()->PictureDataSource();
  EXPECT_EQ(source->PictureType(), gpt_mcm);
  EXPECT_EQ(source->PictureSubType(), TStavixImageFormat::sifmt_png);
  const Bytes png = doc->QVConfig()->StoredThumbPNG();
  // zlib level 3 sets the level field of the deflate header to 1 (fast)
  const std::string text(png.begin(), png.end());
  const size_t idat = text.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  ASSERT_LT(idat + 5, png.size());
  EXPECT_EQ(png[idat + 5] >> 6, 1);
  const TDecodedPng image = DecodePng(png);
  // a landscape page fills the width of the 225 × 190 box: 225 × 159, plus 5 pixels around
  EXPECT_NEAR(image.Width, 235, 1);
  EXPECT_NEAR(image.Height, 169, 1);
  ASSERT_EQ(image.Rgb.size(), size_t(image.Width) * image.Height * 3);
  EXPECT_EQ(image.At(0, 0), 0xFFFFFFu);                                  // the margin
  EXPECT_EQ(image.At(image.Width / 4, image.Height / 2), 0xFFFFFFu);      // inside the rectangle
  EXPECT_EQ(image.At(image.Width * 3 / 4, image.Height / 2), 0xFFFFFFu);  // the empty half
  EXPECT_TRUE(DarkNear(image, image.Width / 2, image.Height / 2));       // the rectangle's edge
  EXPECT_TRUE(DarkNear(image, 5, image.Height / 2));                     // the page outline

  // the stored thumbnail travels with the layout and is shown instead of a new one
  TMemoryStream s;
  doc->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_Graphic>();
  back->LoadStavixClassFromStream(s);
  ASSERT_TRUE(back->QView_HasStoredThumbNeeded());
  back->GraphicObjects()->FreeAll();
  const auto edge = [&](const gfx::TBitmap& b) {
    for (int32_t i = int32_t(image.Width / 2) - 2; i <= int32_t(image.Width / 2) + 2; ++i)
      if ((b.At(i, int32_t(image.Height / 2)) & 0xFF) < 0x80) return true;
    return false;
  };
  const gfx::TBitmap* shown = back->QView_ThumbNeeded();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(uint32_t(shown->Width), image.Width);
  EXPECT_TRUE(edge(*shown));
  // clearing it fully makes the next thumbnail from the page (now empty)
  back->QView_ClearThumbFull();
  EXPECT_FALSE(back->QView_HasStoredThumbNeeded());
  EXPECT_FALSE(edge(*back->QView_ThumbNeeded()));
}

}  // namespace
}  // namespace stavix
