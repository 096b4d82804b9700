// The sample shapes of a fill-pattern document inside a picture: a picture
// element on the preview layer that holds a graphic document shows the
// pattern on that document's shapes (top level on any layer and members of
// its groups).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "MapsTestSupport.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawEllipse.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SignOutLine.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_GraphicObjects.h"
#include "maps/TS_DrawPicture.h"
#include "maps/TS_PictureDataSource.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Checks that refreshing a fill-pattern document also puts its pattern on the shapes of a document
// held in a preview picture. Setup writes a small sign library to a folder and creates the sign
// registry on it. The tests then build a document with the named pattern layers, add pictures and
// call SIG_Change, which makes the pattern library and prepares the preview picture. The results
// are read from the picture's prepared data, and a document that was refreshed takes its library
// out of the shared registry at the end.
class FillPatternPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mapstest::EnsureMapClasses();
    dir_ = fs::temp_directory_path() / ("stavix-patternpicture-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    auto signs = TS_Stavix::CreateRoot<TSClass_SignLib>();
    int32_t line = 0;
    signs->CreateFromASCII({u"[Lines#7]\t[TYP3B]\t[$00FFFF]\t[100,100]", u"Line=0,50,100,50"}, 0, line);
    signs->SetDescriptor(u"STAVDEF");
    // The library goes to disk under the same name as its descriptor, before the registry is
    // created on the folder. The folder is passed with a trailing slash.
    signs->SaveStavixClassToFile((dir_ / "STAVDEF.SGN").string());
    CreateSignRegistry(FromUtf8(dir_.string() + "/"));
  }
  void TearDown() override {
    // The registry goes first, then the folder it was created on.
    FreeSignRegistry();
    fs::remove_all(dir_);
  }

  template <class T>
  static T* Add(TSClass_GraphicObjects& to, uint8_t layer, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* e = static_cast<T*>(to.AddClassToCollection(T::StaticClassInfo()));
    e->Basic()->SetLayer(layer);
    e->SetElementPosition(x, y, w, h);
    return e;
  }
  static uint8_t Layer(TSClass_Graphic& doc, const String& name) {
    // The layer must already have been added under this name.
    return uint8_t(doc.GraphicLayers()->Layers()->NumberByName(name));
  }
  // A picture element on the layer holding the document's bytes.
  static TSClass_DrawPicture* AddPicture(TSClass_Graphic& doc, uint8_t layer, TSClass_Graphic& shown) {
    auto* picture = Add<TSClass_DrawPicture>(*doc.GraphicObjects(), layer, 0, 0, 500, 500);
    TStavixStream written;
    shown.SaveStavixClassToStream(written);
    TSClass_PictureDataSource* source = picture->DataSource();
    // The picture receives the document as bytes and builds a document of its own from them when
    // it is prepared. The pattern therefore appears on the document Held returns, not on the one
    // passed in.
    source->PictureDataNeeded().Data() = written.Data();
    source->SetPictureType(gpt_stavix);
    return picture;
  }
  static TSClass_Graphic* Held(TSClass_DrawPicture& picture) {
    const TSClass_PictureDataSource* source = picture.DataSource();
    // Gives null both for a picture that was not prepared and for one whose graphic is of another
    // class, so callers test the result first.
    return source->CurrentPRDATA ? dynamic_cast<TSClass_Graphic*>(source->CurrentPRDATA->Graphic.get()) : nullptr;
  }
  static bool HasPattern(const TSClass_GraphicElementar& e, const String& library) {
    const auto* so = dynamic_cast<const TSClass_SignOutLine*>(e.GetSignOutLine());
    const TSClass_GraphicSign* sign = so ? so->Sign() : nullptr;
    // Follows outline, sign and sign definitions and answers false at the first missing link. A
    // vector sign from another library does not count either.
    return sign && sign->HasVectorSign() && sign->SignDefs()->SignTab() == library;
  }

  fs::path dir_;
};

TEST_F(FillPatternPictureTest, APictureOnThePreviewLayerShowsThePatternOnItsDocumentsShapes) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  TSClass_Layers* layers = doc->GraphicLayers()->Layers();
  for (const char16_t* name : {u"fill pattern rectangle", u"fill pattern symbols", u"fill pattern preview", u"other"})
    layers->AddNewLayer(name);
  Add<TSClass_DrawRectangle>(*doc->GraphicObjects(), Layer(*doc, u"fill pattern rectangle"), 1000, 1000, 300, 200);
  Add<TSClass_DrawLine>(*doc->GraphicObjects(), Layer(*doc, u"fill pattern symbols"), 1000, 1000, 300, 200);

  // the document in the pictures: an ellipse and a line on layers of their
  // own, and a group with a rectangle
  auto shown = TS_Stavix::CreateRoot<TSClass_Graphic>();
  shown->GraphicLayers()->Layers()->AddNewLayer(u"drawing");
  // This element and the ones below sit on layers 7, 1 and 3, because inside the shown document
  // the layer must not matter.
  Add<TSClass_DrawEllipse>(*shown->GraphicObjects(), 7, 100, 100, 200, 100);
  Add<TSClass_DrawLine>(*shown->GraphicObjects(), 1, 100, 100, 200, 100);
  auto* group = Add<TSClass_GraphicGroup>(*shown->GraphicObjects(), 1, 0, 0, 800, 800);
  group->Basic()->SetIdent(SLOT_EGroup);
  Add<TSClass_DrawRectangle>(*group->GroupObjects(), 3, 50, 50, 100, 100);

  TSClass_DrawPicture* preview = AddPicture(*doc, Layer(*doc, u"fill pattern preview"), *shown);
  // Same document on another layer, so a difference between the two pictures can come from the
  // layer alone.
  TSClass_DrawPicture* elsewhere = AddPicture(*doc, Layer(*doc, u"other"), *shown);
  // Runs once the elements are in place; the library and the prepared picture checked below exist
  // as a result of this call.
  doc->SIG_Change();

  const String library = doc->SignLibraryName();
  ASSERT_TRUE(SignRegistry()->FindSignLib(library));
  TSClass_Graphic* held = Held(*preview);
  ASSERT_NE(held, nullptr) << "the preview's picture is prepared";
  const TSClass_GraphicObjects* objects = held->GraphicObjects();
  // The indexes below follow the order of adding: ellipse, line, group.
  ASSERT_EQ(objects->Count(), 3);
  EXPECT_TRUE(HasPattern(*objects->Element(0), library)) << "the ellipse, on any layer";
  EXPECT_FALSE(HasPattern(*objects->Element(1), library)) << "a line is no sample shape";
  const auto* heldGroup = objects->Element(2)->As<TSClass_GraphicGroup>();
  ASSERT_TRUE(heldGroup && heldGroup->MemberCount() == 1);
  EXPECT_TRUE(HasPattern(*heldGroup->Member(0), library)) << "the group's rectangle";
  EXPECT_EQ(Held(*elsewhere), nullptr) << "a picture on another layer is left alone";
  doc->UnregisterSignLibrary();
}

// A picture without a graphic document adds no shapes; one whose stored
// document cannot be read fails the refresh with its error.
TEST_F(FillPatternPictureTest, OtherPicturesAddNothing) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  TSClass_Layers* layers = doc->GraphicLayers()->Layers();
  for (const char16_t* name : {u"fill pattern rectangle", u"fill pattern symbols", u"fill pattern preview"})
    layers->AddNewLayer(name);
  Add<TSClass_DrawRectangle>(*doc->GraphicObjects(), Layer(*doc, u"fill pattern rectangle"), 1000, 1000, 300, 200);
  Add<TSClass_DrawLine>(*doc->GraphicObjects(), Layer(*doc, u"fill pattern symbols"), 1000, 1000, 300, 200);
  const uint8_t preview = Layer(*doc, u"fill pattern preview");
  auto* empty = Add<TSClass_DrawPicture>(*doc->GraphicObjects(), preview, 0, 0, 500, 500);
  // Runs before the unreadable picture is added, so it shows that a picture without data lets the
  // refresh pass and stays unprepared.
  doc->SIG_Change();
  EXPECT_EQ(empty->DataSource()->CurrentPRDATA, nullptr);

  auto* broken = Add<TSClass_DrawPicture>(*doc->GraphicObjects(), preview, 0, 0, 500, 500);
  // Three bytes are no stored document, but the picture type set next says they are one, so the
  // refresh tries to read them and its error reaches the caller.
  broken->DataSource()->PictureDataNeeded().Data() = Bytes{1, 2, 3};
  broken->DataSource()->SetPictureType(gpt_stavix);
  EXPECT_ANY_THROW(doc->SIG_Change());
  doc->UnregisterSignLibrary();
}

}  // namespace
}  // namespace stavix
