// The picture, its data source and draw options: loading stored pictures
// once, storing picture files by their extension, and drawing into a
// recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "GKTestSupport.h"
#include "MapsTestSupport.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "graphics/ADC_Pictures.h"
#include "graphics/GfxMetafile.h"
#include "graphics/GfxRecording.h"
#include "graphics/Images.h"
#include "graphics/SL_TC.h"
#include "graphics/World.h"
#include "maps/TS_Picture.h"
#include "maps/TS_PictureDataSource.h"
#include "maps/TS_PictureDrawOptions.h"
#include "projectstore/ADC_OBJ.h"

namespace stavix {
namespace {

using gk::test::GkTempDir;

// A 40 x 20 raster: left half red, right half blue.
gfx::TBitmap TwoColours() {
  // Pixels lie row by row, so (x, y) is at y * 40 + x: index 59 is the last blue pixel of row 1
  // and index 60 the first red one of row 2. The highest byte is set to FF in both colours, and
  // red comes before green and blue.
  gfx::TBitmap b(40, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) b.Pixels[size_t(y * 40 + x)] = x < 20 ? 0xFFFF0000u : 0xFF0000FFu;
  return b;
}

// The picture is encoded anew on each call. Tests compare stored bytes with a fresh call, so they
// rely on the encoder giving the same bytes for the same bitmap.
Bytes PngBytes() { return SaveBitmapAsPNG(TwoColours(), 90, 0); }

// A drawing of 200 x 100 with one red box.
Bytes MetafileBytes(gfx::MetafileKind kind) {
  // The null pen leaves the box without an outline, so only the brush colours it. Brush colours
  // carry red in the low byte, the other way round from the bitmap pixels above: red is 0x0000FF
  // here and 0xFFFF0000 there.
  gfx::RecordingDC rec(TRect{0, 0, 200, 100});
  gfx::PenSelection pen(rec, gfx::StockNullPen());
  gfx::BrushSelection brush(rec, gfx::CreateSolidBrush(0x0000FF));
  rec.Rectangle(20, 20, 100, 80);
  return gfx::WriteMetafile(*rec.TakeRecording(), kind);
}

// Binary mode keeps bytes that look like line ends from being translated, which would spoil a PNG
// or a metafile. The stream closes when the function returns, so the file is complete before a
// test reads it.
void WriteFile(const String& name, const Bytes& bytes) {
  std::ofstream f(ToUtf8(name), std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Puts bytes into the source the way a writer must. A new source has no data stream yet
// (PictureData is null), so the stream comes from PictureDataNeeded. ClearPRDATA belongs to the
// protocol: without it the next PreparePictureClass would keep the picture already cached and
// never look at the new bytes.
void StoreBytes(TSClass_PictureDataSource& s, const Bytes& bytes, TGraphPictureType type, TStavixImageFormat sub) {
  TStavixStream& stream = s.PictureDataNeeded();
  stream.Clear();
  stream.Data() = bytes;
  s.SetPictureType(type);
  s.SetPictureSubType(sub);
  s.ClearPRDATA();
}

// The comparison counts as 0 or 1, so the sum is the number of records of that kind.
int CountKind(const gfx::TRecording& rec, gfx::RecordKind kind) {
  int n = 0;
  for (const gfx::TRecord& r : rec.Records) n += r.Kind == kind;
  return n;
}

// Each test gets its own picture, and Source() is the data source belonging to it, so nothing
// stored or cached carries over from one test to the next. The class tables, in contrast, are
// loaded once for the whole process.
class PictureDataSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { mapstest::EnsureMapClasses(); }
  StavixPtr<TSClass_Picture> picture_ = TS_Stavix::CreateRoot<TSClass_Picture>();
  TSClass_PictureDataSource& Source() { return *picture_->PictureDataSource(); }
};

TEST_F(PictureDataSourceTest, ClassesDefaultsAndChildren) {
  for (uint16_t id : {147, 148, 203, 204, 212, 742, 877}) {
    StavixPtr<TS_Stavix> o = TS_Stavix::CreateStavixClassByID(id);
    ASSERT_TRUE(o) << id;
    EXPECT_EQ(o->ClassInfo().RegisteredId, id);
    // A matching id is not enough: the object must also be of a class of its own and not a
    // TS_StavixGeneric.
    EXPECT_EQ(dynamic_cast<TS_StavixGeneric*>(o.get()), nullptr) << id;
  }
  const TSClass_PictureDataSource& s = Source();
  EXPECT_EQ(s.PictureType(), gpt_empty);
  EXPECT_EQ(s.PictureADCLink(), gpadcl_location);
  EXPECT_EQ(s.ADCLinkByte(), 0);
  EXPECT_TRUE(s.ShowSingleDocOnEveryPage());
  EXPECT_EQ(s.PictureData(), nullptr);
  EXPECT_EQ(s.PictureCreateFromURL(), nullptr);
  const TSClass_PictureDrawOptions& o = *picture_->PictureDrawOptions();
  EXPECT_TRUE(o.KeepAspect());
  EXPECT_EQ(o.TransparentColor(), 0xFFFFFF);
  EXPECT_NE(o.StavixObjectLineStyle(), nullptr);
  ASSERT_NE(picture_->SLPortalLink(), nullptr);
  EXPECT_EQ(picture_->SLPortalLink()->MFrameObjIndex(), 1);
  EXPECT_NE(picture_->SLPortalLink()->SLConditionLinks(), nullptr);
  EXPECT_EQ(picture_->PictureEffects(), nullptr);
  EXPECT_EQ(picture_->GetUserClassName(), u"Properties");
  EXPECT_EQ(s.GetUserClassName(), u"Data source");
  EXPECT_EQ(picture_->SLPortalLink()->GetUserClassName(), u"Portal link");

  struct LinkCase {
    TGraphPictureADCLink link;
    uint8_t byte;
  };
  // The stored byte is checked against fixed numbers because files depend on it. The location link
  // is also the default, so it comes after two others: its 0 must then come from the setter and
  // not from the starting state.
  for (const LinkCase& c : {LinkCase{gpadcl_database, 2}, LinkCase{gpadcl_project, 1}, LinkCase{gpadcl_location, 0},
                            LinkCase{gpadcl_invid, 3}}) {
    Source().SetPictureADCLink(c.link);
    EXPECT_EQ(Source().ADCLinkByte(), c.byte);
  }
}

TEST_F(PictureDataSourceTest, ARasterSourcePreparedTwiceLoadsOnceAndAgainAfterNewBytes) {
  StoreBytes(Source(), PngBytes(), gpt_mcm, TStavixImageFormat::sifmt_png);
  Source().PreparePictureClass();
  ASSERT_NE(Source().GetMCMImage(), nullptr);
  // The address of the image is the evidence for the cache: a second load would have to build a
  // new image.
  const TSJPGImage* first = Source().GetMCMImage();
  // Bytes replaced without ClearPRDATA: the cache is reused, nothing is read.
  Source().PictureData()->Data() = Bytes{1, 2, 3};
  // The three bytes are no PNG, so if this call read them it would throw, as the test of the
  // failed preparation shows. The size asked for below still comes from the 40 x 20 image in the
  // cache.
  Source().PreparePictureClass();
  EXPECT_EQ(Source().GetMCMImage(), first);
  int32_t w = 0, h = 0;
  EXPECT_TRUE(Source().GetImageSize(w, h));
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 20);

  // The writers' protocol: new bytes, then ClearPRDATA; the next preparation loads them.
  StoreBytes(Source(), SaveBitmapAsPNG(gfx::TBitmap(7, 5), 90, 0), gpt_mcm, TStavixImageFormat::sifmt_png);
  Source().PreparePictureClass();
  ASSERT_TRUE(Source().GetImageSize(w, h));
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 5);

  // An empty source frees the cache.
  Source().SetPictureType(gpt_empty);
  Source().PreparePictureClass();
  EXPECT_EQ(Source().CurrentPRDATA, nullptr);
  EXPECT_FALSE(Source().GetImageSize(w, h));
  // A failed size query also resets its output: w still held 7 from the successful call before.
  EXPECT_EQ(w, 0);
}

// A preparation that throws must not leave a half-loaded source. The type falls back to gpt_empty,
// so a later preparation takes the empty path instead of failing on the same bytes again. The
// error still reaches the caller, who has to be ready for it.
TEST_F(PictureDataSourceTest, AFailedPreparationEmptiesTheSourceAndPassesTheErrorOn) {
  StoreBytes(Source(), Bytes{'n', 'o', 'p', 'e'}, gpt_mcm, TStavixImageFormat::sifmt_png);
  EXPECT_THROW(Source().PreparePictureClass(), std::exception);
  EXPECT_EQ(Source().PictureType(), gpt_empty);
  EXPECT_EQ(Source().CurrentPRDATA, nullptr);

  // The first failure changed the type, so bytes and type are both stored again before the
  // metafile loader gets its turn.
  StoreBytes(Source(), Bytes{'n', 'o', 'p', 'e'}, gpt_wmf, TStavixImageFormat::sifmt_unknown);
  EXPECT_THROW(Source().PreparePictureClass(), std::exception);
  EXPECT_EQ(Source().PictureType(), gpt_empty);
}

// The copy gets the stored bytes but no cache, so it needs its own PreparePictureClass before it
// can be drawn. The original keeps its cache, which shows that copying neither moves nor clears
// it.
TEST_F(PictureDataSourceTest, ACopyNeverSharesTheCache) {
  StoreBytes(Source(), PngBytes(), gpt_mcm, TStavixImageFormat::sifmt_png);
  Source().PreparePictureClass();
  StavixPtr<TS_Stavix> copy = picture_->CreateCopy();
  auto* copied = dynamic_cast<TSClass_Picture*>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->PictureDataSource()->CurrentPRDATA, nullptr);
  ASSERT_NE(copied->PictureDataSource()->PictureData(), nullptr);
  EXPECT_EQ(copied->PictureDataSource()->PictureData()->Data(), PngBytes());
  EXPECT_NE(Source().CurrentPRDATA, nullptr);
}

// The mixed case of the names shows that the extension is compared without regard to case. For an
// extension that is not known, the bytes decide: e.pic holds a PNG and has to be stored as a
// raster with the PNG subtype.
TEST_F(PictureDataSourceTest, StoringAFileGoesByItsExtension) {
  GkTempDir dir;
  WriteFile(dir.File("a.EMF"), MetafileBytes(gfx::MetafileKind::EMF));
  WriteFile(dir.File("b.emf"), MetafileBytes(gfx::MetafileKind::EMF));
  WriteFile(dir.File("c.Wmf"), MetafileBytes(gfx::MetafileKind::WMF));
  WriteFile(dir.File("d.png"), PngBytes());
  WriteFile(dir.File("e.pic"), PngBytes());  // an unknown extension over raster bytes
  {
    StavixPtr<TS_Stavix> graphic = TS_Stavix::CreateStavixClassByID(135);
    graphic->SaveStavixClassToFile(ToUtf8(dir.File("f.SGF")));
  }
  struct Case {
    const char* file;
    TGraphPictureType type;
    TStavixImageFormat sub;
  };
  const Case cases[] = {
      {"a.EMF", gpt_wmf, TStavixImageFormat::sifmt_unknown},
      {"b.emf", gpt_wmf, TStavixImageFormat::sifmt_unknown},
      {"c.Wmf", gpt_wmf, TStavixImageFormat::sifmt_unknown},
      {"d.png", gpt_mcm, TStavixImageFormat::sifmt_png},
      {"e.pic", gpt_mcm, TStavixImageFormat::sifmt_png},
      {"f.SGF", gpt_stavix, TStavixImageFormat::sifmt_unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Every round starts from a prepared PNG. Only then does a null CurrentPRDATA after
    // NewPictureFromFile prove that the old cache was dropped; on a source never prepared it would
    // be null anyway.
    StoreBytes(Source(), PngBytes(), gpt_mcm, TStavixImageFormat::sifmt_png);
    Source().PreparePictureClass();
    Source().NewPictureFromFile(dir.File(c.file));
    EXPECT_EQ(Source().PictureType(), c.type);
    EXPECT_EQ(Source().PictureSubType(), c.sub);
    EXPECT_EQ(Source().CurrentPRDATA, nullptr);  // the next preparation reads the new bytes
    ASSERT_NE(Source().PictureData(), nullptr);
    EXPECT_GT(Source().PictureData()->Size(), 0u);
    Source().PreparePictureClass();
    ASSERT_NE(Source().CurrentPRDATA, nullptr);
    // The cache holds a metafile or an image according to the type. For the stored graphic
    // document both stay null, and IsStavixGraphic tells it apart.
    EXPECT_EQ(Source().CurrentPRDATA->Metafile != nullptr, c.type == gpt_wmf);
    EXPECT_EQ(Source().CurrentPRDATA->Image != nullptr, c.type == gpt_mcm);
    EXPECT_EQ(Source().IsStavixGraphic(), c.type == gpt_stavix);
  }
  // The raster bytes stored are the file's own.
  Source().NewPictureFromFile(dir.File("d.png"));
  EXPECT_EQ(Source().PictureData()->Data(), PngBytes());
}

TEST_F(PictureDataSourceTest, AFileNoLoaderReadsRaises2816AndStoresNothing) {
  GkTempDir dir;
  WriteFile(dir.File("notes.xyz"), Bytes{'h', 'e', 'l', 'l', 'o'});
  // A good picture is stored first, so that the checks after each error can show that its type and
  // bytes were left as they were. A new file must therefore be read and recognised before the
  // source is touched.
  StoreBytes(Source(), PngBytes(), gpt_mcm, TStavixImageFormat::sifmt_png);
  try {
    Source().NewPictureFromFile(dir.File("notes.xyz"));
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 2816);
    EXPECT_NE(e.Message().find(u"notes.xyz"), String::npos);
  }
  EXPECT_EQ(Source().PictureType(), gpt_mcm);
  EXPECT_EQ(Source().PictureData()->Data(), PngBytes());

  // A file larger than any picture may be is refused before it is read (a sparse file).
  WriteFile(dir.File("huge.png"), PngBytes());
  // The file becomes 268435457 bytes long, one more than 256 MiB. It still begins with a valid
  // PNG, so its length and not its content must be the reason for the refusal.
  std::filesystem::resize_file(dir.Path() / "huge.png", (uint64_t(256) << 20) + 1);
  try {
    Source().NewPictureFromFile(dir.File("huge.png"));
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 2816);
  }
  EXPECT_EQ(Source().PictureData()->Data(), PngBytes());
}

TEST_F(PictureDataSourceTest, SaveFiltersAndExtensions) {
  struct Case {
    TGraphPictureType type;
    const char16_t* ext;
    const char16_t* filterStart;
  };
  const Case cases[] = {
      {gpt_bmp, u".BMP", u"Windows-Bitmap"}, {gpt_wmf, u".WMF", u"Windows-Metafile"},
      {gpt_stavix, u".SGF", u"Stavix-Graphic"}, {gpt_mcm, u".JPG", u"JPG-File"},
      {gpt_adc, u"", u""},
  };
  for (const Case& c : cases) {
    // The cache is dropped first because a prepared raster answers with its own format. Without
    // one, gpt_mcm falls back to .JPG, whatever the stored bytes are.
    Source().ClearPRDATA();
    Source().SetPictureType(c.type);
    EXPECT_EQ(Source().GetSaveFileExtention(), c.ext);
    EXPECT_TRUE(Source().GetSaveFileFilter().starts_with(c.filterStart)) << int(c.type);
  }
  // A prepared raster picture answers with its own format.
  StoreBytes(Source(), PngBytes(), gpt_mcm, TStavixImageFormat::sifmt_png);
  Source().PreparePictureClass();
  // The extension is put into upper case before the comparison, so the test leaves open in which
  // case it is given.
  EXPECT_EQ(UpperCaseAscii(Source().GetSaveFileExtention()), u".PNG");
}

TEST_F(PictureDataSourceTest, AStoredEffectsChildIsDroppedOnReading) {
  picture_->PictureDataSource()->SetDataSourceName(u"kept");
  TStavixStream written;
  picture_->SaveStavixClassToStream(written);
  Bytes b = written.Data();
  // The stream is the root record (tag, ident, class id, item count, items):
  // one more child, the effects (ident 4), appended to its items.
  const size_t root = 0;
  ASSERT_LT(root + 8, b.size());
  ASSERT_EQ(b[root], 1);
  // Offsets 0 to 3 hold tag, ident and class id, and the item count follows as four bytes with the
  // lowest first. Raising the byte at offset 4 adds one item, as long as that byte is below 255.
  // The root record fills the whole stream, so bytes appended at the end become its last item.
  b[root + 4]++;
  const uint16_t effects = GetStavixClassGUID(u"TSClass_PictureEffects");
  ASSERT_NE(effects, 0);
  // The appended record has 11 bytes: 1, 4, the two bytes of the class id, the count 1, 0, 0, 0,
  // and the single item 3, 1, 1. The reader must consume it completely although it keeps nothing
  // of it.
  mapstest::Append(b, mapstest::ObjRec(4, effects, {mapstest::PByte(1, 1)}));
  TStavixStream stored(b);
  auto read = TS_Stavix::CreateRoot<TSClass_Picture>();
  read->LoadStavixClassFromStream(stored);
  EXPECT_EQ(read->PictureEffects(), nullptr);
  EXPECT_EQ(read->GetObject(4), nullptr);
  EXPECT_EQ(read->PictureDataSource()->DataSourceName(), u"kept");
  TStavixStream again;
  read->SaveStavixClassToStream(again);
  // Saving again gives the bytes from before the child was added, so the item count is also back
  // to its old value.
  EXPECT_EQ(again.Data(), written.Data());
}

TEST_F(PictureDataSourceTest, ClearPictureEmptiesEverything) {
  StoreBytes(Source(), PngBytes(), gpt_mcm, TStavixImageFormat::sifmt_png);
  Source().PreparePictureClass();
  TADCObject doc;
  Source().CurrentADCObject = &doc;
  Source().ClearPicture();
  EXPECT_EQ(Source().PictureType(), gpt_empty);
  EXPECT_EQ(Source().CurrentPRDATA, nullptr);
  EXPECT_EQ(Source().CurrentADCObject, nullptr);
  // The stream object stays and is only emptied. A cleared source thus differs from a new one,
  // whose PictureData is null; code that looks for data has to check the size too.
  ASSERT_NE(Source().PictureData(), nullptr);
  EXPECT_EQ(Source().PictureData()->Size(), 0u);
}

// ----------------------------------------------------------------------------- drawing

class PictureDrawTest : public PictureDataSourceTest {
 protected:
  // Page and recording device have the same size, so world and device units agree and the records
  // can be compared with the rectangle passed in. The device collects the records of all draws in
  // a test, which is why some tests use a second one before counting or comparing.
  TWO_System page_ = TWO_System::CreatePage(2100, 2970);
  gfx::RecordingDC dc_{TRect{0, 0, 2100, 2970}};
  TSL_DrawOptions options_;
};

TEST_F(PictureDrawTest, ARasterPictureIsFittedKeepingItsProportions) {
  StoreBytes(Source(), PngBytes(), gpt_mcm, TStavixImageFormat::sifmt_png);
  Source().PreparePictureClass();
  // A 40 x 20 picture into a 400 x 400 square: 400 x 200, centred.
  EXPECT_TRUE(picture_->WorldDrawDC(page_, dc_, options_, TRect{100, 100, 500, 500}));
  // The scale is the smaller of 400 / 40 = 10 and 400 / 20 = 20, so the height is 20 * 10 = 200.
  // The 200 units left over are split evenly, and the top moves from 100 to 200. The record keeps
  // left, top, right and bottom in I[0] to I[3].
  ASSERT_EQ(CountKind(dc_.Recording(), gfx::RecordKind::Bitmap), 1);
  for (const gfx::TRecord& r : dc_.Recording().Records)
    if (r.Kind == gfx::RecordKind::Bitmap) {
      EXPECT_EQ(r.I[0], 100);
      EXPECT_EQ(r.I[1], 200);
      EXPECT_EQ(r.I[2], 500);
      EXPECT_EQ(r.I[3], 400);
    }
  EXPECT_EQ(picture_->LastDrawRectangle, (TRect{100, 200, 500, 400}));

  // Without KeepAspect the picture fills the rectangle.
  picture_->PictureDrawOptions()->SetKeepAspect(false);
  gfx::RecordingDC dc{TRect{0, 0, 2100, 2970}};
  EXPECT_TRUE(picture_->WorldDrawDC(page_, dc, options_, TRect{100, 100, 500, 500}));
  EXPECT_EQ(picture_->LastDrawRectangle, (TRect{100, 100, 500, 500}));
}

TEST_F(PictureDrawTest, APictureReadWithAnEffectsChildDrawsAsOneWithout) {
  StoreBytes(Source(), PngBytes(), gpt_mcm, TStavixImageFormat::sifmt_png);
  TStavixStream written;
  picture_->SaveStavixClassToStream(written);
  Bytes b = written.Data();
  b[4]++;  // one more item of the root record: an effects child with every effect on
  const uint16_t effects = GetStavixClassGUID(u"TSClass_PictureEffects");
  const uint16_t shadow = GetStavixClassGUID(u"TSClass_PictureEffectShadow");
  mapstest::Append(b, mapstest::ObjRec(4, effects, {mapstest::PByte(1, 1),
                                                     mapstest::ObjRec(2, shadow, {mapstest::PByte(1, 1)})}));
  auto plain = TS_Stavix::CreateRoot<TSClass_Picture>();
  auto withEffects = TS_Stavix::CreateRoot<TSClass_Picture>();
  TStavixStream a{Bytes(written.Data())}, c{Bytes(b)};
  plain->LoadStavixClassFromStream(a);
  withEffects->LoadStavixClassFromStream(c);
  gfx::RecordingDC dcPlain{TRect{0, 0, 2100, 2970}}, dcEffects{TRect{0, 0, 2100, 2970}};
  // Loading brings the bytes but no cache, and a picture without one draws nothing, so both are
  // prepared before they are drawn.
  for (auto* p : {plain.get(), withEffects.get()}) p->PictureDataSource()->PreparePictureClass();
  EXPECT_TRUE(plain->WorldDrawDC(page_, dcPlain, options_, TRect{100, 100, 500, 500}));
  EXPECT_TRUE(withEffects->WorldDrawDC(page_, dcEffects, options_, TRect{100, 100, 500, 500}));
  const auto& r1 = dcPlain.Recording().Records;
  const auto& r2 = dcEffects.Recording().Records;
  // The sizes must agree before the loop, since it uses the index of the first list for the second
  // as well. After that, kind and integer values are compared record by record.
  ASSERT_EQ(r1.size(), r2.size());
  for (size_t i = 0; i < r1.size(); ++i) {
    EXPECT_EQ(r1[i].Kind, r2[i].Kind) << i;
    EXPECT_TRUE(std::equal(std::begin(r1[i].I), std::end(r1[i].I), std::begin(r2[i].I))) << i;
  }
}

TEST_F(PictureDrawTest, TransparencySettingsReachTheRasterPicture) {
  StoreBytes(Source(), PngBytes(), gpt_mcm, TStavixImageFormat::sifmt_png);
  Source().PreparePictureClass();
  TSClass_PictureDrawOptions& o = *picture_->PictureDrawOptions();
  o.SetTransparent(true);
  // The options reach the cached image only while it is drawn, so each change needs a draw before
  // the image shows it. The pointer taken below stays good for the second draw, because nothing
  // prepares the source again in between.
  picture_->WorldDrawDC(page_, dc_, options_, TRect{0, 0, 40, 20});
  const TSJPGImage* image = Source().GetMCMImage();
  EXPECT_EQ(image->CopyMode, gfx::BitmapRop::SrcAnd);
  EXPECT_FALSE(image->UseTransparentColor);
  o.SetTransparent(false);
  o.SetTransparentByColor(true);
  o.SetTransparentColor(0x0000FF);
  picture_->WorldDrawDC(page_, dc_, options_, TRect{0, 0, 40, 20});
  EXPECT_TRUE(image->UseTransparentColor);
  EXPECT_EQ(image->TransparentColor, gfx::TColor(0x0000FF));
}

TEST_F(PictureDrawTest, AMetafilePlaysIntoTheRectangle) {
  StoreBytes(Source(), MetafileBytes(gfx::MetafileKind::EMF), gpt_wmf, TStavixImageFormat::sifmt_unknown);
  // Without a cache nothing is drawn.
  EXPECT_FALSE(picture_->WorldDrawDC(page_, dc_, options_, TRect{0, 0, 400, 200}));
  Source().PreparePictureClass();
  EXPECT_TRUE(picture_->WorldDrawDC(page_, dc_, options_, TRect{0, 0, 400, 200}));
  // The recorded box may be played back as any one of these three kinds of record, so their counts
  // are added and one is enough.
  EXPECT_GE(CountKind(dc_.Recording(), gfx::RecordKind::Rectangle) +
                CountKind(dc_.Recording(), gfx::RecordKind::PolyPolygon) +
                CountKind(dc_.Recording(), gfx::RecordKind::FillRect),
            1);
}

TEST_F(PictureDrawTest, AStoredGraphicDocumentDrawsItself) {
  StavixPtr<TS_Stavix> graphic = TS_Stavix::CreateStavixClassByID(135);
  TStavixStream written;
  graphic->SaveStavixClassToStream(written);
  StoreBytes(Source(), written.Data(), gpt_stavix, TStavixImageFormat::sifmt_unknown);
  EXPECT_FALSE(picture_->WorldDrawDC(page_, dc_, options_, TRect{0, 0, 400, 200}));  // not prepared yet
  Source().PreparePictureClass();
  EXPECT_TRUE(Source().IsStavixGraphic());
  const TPicturePRDATA* first = Source().CurrentPRDATA.get();
  Source().PreparePictureClass();
  // The same address after the second preparation means that the stored document was not read
  // again.
  EXPECT_EQ(Source().CurrentPRDATA.get(), first);
  EXPECT_TRUE(picture_->WorldDrawDC(page_, dc_, options_, TRect{0, 0, 400, 200}));
  EXPECT_EQ(Source().GetMCMImage(), nullptr);
}

TEST_F(PictureDrawTest, KindsWithoutPictureDrawNothing) {
  // Device units are half the world's: the rectangle drawn into is given
  // back in world units also when nothing was drawn.
  const TWO_System half(0, 2970, 2100, 0, 0, 1485, 1050, 0, false, FitType::Center);
  // The rectangle of 100 x 100 world units covers 50 x 50 on this device. If the device rectangle
  // were kept by mistake, LastDrawRectangle would end at 50 and not at 100.
  for (TGraphPictureType type : {gpt_empty, gpt_bmp, gpt_classdata, gpt_Layoutlist, gpt_adc}) {
    Source().SetPictureType(type);
    Source().SetDataSourceName(u"missing");
    EXPECT_FALSE(picture_->WorldDrawDC(half, dc_, options_, TRect{0, 0, 100, 100})) << int(type);
    EXPECT_EQ(picture_->LastDrawRectangle, (TRect{0, 0, 100, 100})) << int(type);
  }
  // Records are allowed as long as they mark no area, so a draw that only sets device state still
  // counts as drawing nothing.
  EXPECT_TRUE(dc_.Recording().Records.empty() || !dc_.Recording().HasBounds);
}

TEST_F(PictureDrawTest, ADocumentThatCannotBeShownIsASymbolOnTheScreenOnly) {
  TADCObject doc;
  doc.ADC_TYPE = u"DOCX";
  doc.ADC_NAME = u"Report";
  auto info = std::make_unique<TADCInfo>();
  info->ADC_Info = u"cannot show";
  doc.ADC_PRDATA = std::move(info);
  Source().SetPictureType(gpt_adc);
  Source().CurrentADCObject = &doc;

  EXPECT_TRUE(picture_->WorldDrawDC(page_, dc_, options_, TRect{0, 0, 600, 400}));
  EXPECT_EQ(CountKind(dc_.Recording(), gfx::RecordKind::Rectangle), 1);
  EXPECT_EQ(CountKind(dc_.Recording(), gfx::RecordKind::Bitmap), 1);
  ASSERT_EQ(CountKind(dc_.Recording(), gfx::RecordKind::TextOut), 1);
  for (const gfx::TRecord& r : dc_.Recording().Records) {
    if (r.Kind == gfx::RecordKind::TextOut) {
      EXPECT_EQ(r.Text, u"Report");
    }
    // the symbol: a square of 150 centred in the rectangle
    if (r.Kind == gfx::RecordKind::Bitmap) {
      // Left is (600 - 150) / 2 = 225 and top is (400 - 150) / 2 = 125; adding 150 gives 375 and
      // 275.
      EXPECT_EQ(r.I[0], 225);
      EXPECT_EQ(r.I[1], 125);
      EXPECT_EQ(r.I[2], 375);
      EXPECT_EQ(r.I[3], 275);
    }
  }

  // On a printer only with PrintIcon; the answer is true either way.
  options_.OutDest = SLDT_Printer;
  // A new device starts without records. The first draw must leave the text count at 0, so the 1
  // after the second draw can only come from PrintIcon.
  gfx::RecordingDC printer{TRect{0, 0, 2100, 2970}};
  EXPECT_TRUE(picture_->WorldDrawDC(page_, printer, options_, TRect{0, 0, 600, 400}));
  EXPECT_EQ(CountKind(printer.Recording(), gfx::RecordKind::TextOut), 0);
  Source().SetPrintIcon(true);
  EXPECT_TRUE(picture_->WorldDrawDC(page_, printer, options_, TRect{0, 0, 600, 400}));
  EXPECT_EQ(CountKind(printer.Recording(), gfx::RecordKind::TextOut), 1);
}

TEST_F(PictureDrawTest, ARasterDocumentDrawsItsPicture) {
  TADCObject doc;
  doc.ADC_TYPE = u"PNG";
  doc.ADC_DATA = std::make_unique<TMemoryStream>(PngBytes());
  // The picture data belongs to the document and is built from it, so type and bytes are set
  // first. PreparePictureClass is not called here: for gpt_adc the source draws from the current
  // document, and its size and raster bytes come from there too.
  doc.ADC_PRDATA = ADCCreatePicture(doc, false);
  Source().SetPictureType(gpt_adc);
  Source().CurrentADCObject = &doc;
  EXPECT_TRUE(picture_->WorldDrawDC(page_, dc_, options_, TRect{0, 0, 400, 400}));
  EXPECT_EQ(CountKind(dc_.Recording(), gfx::RecordKind::Bitmap), 1);
  int32_t w = 0, h = 0;
  EXPECT_TRUE(Source().GetImageSize(w, h));
  EXPECT_EQ(w, 40);
  ASSERT_NE(Source().GetMCMPictureData(), nullptr);
  EXPECT_EQ(*Source().GetMCMPictureData(), PngBytes());
}

// ----------------------------------------------------------------------------- picture folders

TEST(PictureFolders, NamesResolveOnlyInsideTheFolders) {
  GkTempDir root;
  GkTempDir outside;
  WriteFile(root.File("logo.JPG"), PngBytes());
  std::filesystem::create_directories(root.Path() / "sub");
  WriteFile(root.File("sub/pic.png"), PngBytes());
  WriteFile(outside.File("secret.png"), PngBytes());
  // The folders are set for the whole process, so the test clears them at the end. With none set,
  // even a name that resolved before no longer does.
  SetPictureRoots({root.File("")});
  // A bare name is completed with a picture extension, here one in upper case. The next lines show
  // that both kinds of slash work and that a full path is accepted when it lies inside a folder.
  EXPECT_EQ(ResolvePictureName(u"logo", String()), root.File("logo.JPG"));
  EXPECT_EQ(ResolvePictureName(u"sub/pic.png", String()), root.File("sub/pic.png"));
  EXPECT_EQ(ResolvePictureName(u"sub\\pic.png", String()), root.File("sub/pic.png"));
  EXPECT_EQ(ResolvePictureName(root.File("logo.JPG"), String()), root.File("logo.JPG"));
  // The path climbs out of the root and down into the neighbouring folder, where the file does
  // exist. It is refused for its place, not because nothing is there.
  const std::string escape = "../" + outside.Path().filename().string() + "/secret.png";
  EXPECT_EQ(ResolvePictureName(FromUtf8(escape), String()), u"");
  EXPECT_EQ(ResolvePictureName(outside.File("secret.png"), String()), u"");
  // One step down and two up ends one level above the root, so the whole path has to be worked out
  // before it is judged; looking at its start would not be enough.
  EXPECT_EQ(ResolvePictureName(u"sub/../../x.png", String()), u"");
  // A second folder given by the caller (the layout's own).
  EXPECT_EQ(ResolvePictureName(u"secret", outside.File("")), outside.File("secret.png"));
  SetPictureRoots({});
  EXPECT_EQ(ResolvePictureName(u"logo", String()), u"");
}

}  // namespace
}  // namespace stavix
