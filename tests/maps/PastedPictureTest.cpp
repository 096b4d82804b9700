// A metafile picture pasted into a graphic document becomes a picture
// element holding the metafile.
#include <gtest/gtest.h>

#include <vector>

#include "MapsTestSupport.h"
#include "core/StavixStream.h"
#include "graphics/GfxMetafile.h"
#include "graphics/GfxRecording.h"
#include "graphics/SL_TC.h"
#include "graphics/StavixImageFormat.h"
#include "graphics/TS_GraphicBasic.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "maps/TS_DrawPicture.h"
#include "maps/TS_PictureDataSource.h"
#include "platform/Clipboard.h"

namespace stavix {
namespace {

// A 200 x 100 drawing is recorded, written out as WMF bytes and put on the clipboard, and a new
// graphic document pastes it. The clipboard is a single shared instance, so it is emptied before
// the data goes in and again at the end, to keep other tests from pasting this picture.
TEST(PastedPictureTest, PlaceableMetafileBecomesAThousandUnitPictureElement) {
  mapstest::EnsureMapClasses();
  gfx::RecordingDC dc(TRect{0, 0, 200, 100});
  dc.Rectangle(10, 10, 190, 90);
  const Bytes wmf = gfx::WriteMetafile(*dc.TakeRecording(), gfx::MetafileKind::WMF);
  platform::Clipboard& clipboard = platform::Clipboard::Instance();
  clipboard.Empty();
  clipboard.SetData(u"CF_METAFILEPICT", std::vector<uint8_t>(wmf.begin(), wmf.end()));

  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  // The back function is prepared before the paste, because the back steps are counted at the end.
  doc->PrepareBackFunction();
  ASSERT_TRUE(doc->UI_PasteFromClipboard());
  ASSERT_EQ(doc->GraphicObjects()->Count(), 1);
  auto* picture = dynamic_cast<TSClass_DrawPicture*>(doc->GraphicObjects()->Element(0));
  ASSERT_NE(picture, nullptr);
  // The element is square although the drawing is twice as wide as high: its rectangle does not
  // follow the picture's proportions.
  EXPECT_EQ(picture->ElementRectangle(), (TElementRectangle{0, 0, 1000, 1000}));
  EXPECT_EQ(picture->Basic()->Layer(), doc->ActLayer());
  TSClass_PictureDataSource* source = picture->DataSource();
  EXPECT_EQ(source->PictureType(), gpt_wmf);
  EXPECT_EQ(source->PictureSubType(), TStavixImageFormat::sifmt_unknown);
  ASSERT_NE(source->PictureData(), nullptr);
  EXPECT_EQ(source->PictureData()->Data(), wmf);
  EXPECT_EQ(doc->Q4_SelectedElement, picture);
  EXPECT_EQ(doc->GetBackStepCount(), 2);
  clipboard.Empty();
}

}  // namespace
}  // namespace stavix
