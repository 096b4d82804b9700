// Documents shown in graphics: the document list of a graphic with its
// picture-log pages, the display objects the project store's preparation
// makes for pictures and layouts, and the document links of layouts and
// graphic files copied into another database.
//
// The archive cases run on a SQLite project database holding database-level
// documents only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>

#include <png.h>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/ADC_Pictures.h"
#include "graphics/GfxCairo.h"
#include "graphics/GfxRecording.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicADCs.h"
#include "layouts/TS_GraphicObjects.h"
#include "model/ModelClasses.h"
#include "model/TS_SystemStructures.h"
#include "projectstore/PJO_Database.h"
#include "LayoutTestElements.h"

namespace stavix {

// A frame that follows a document-link change by naming the database and
// location it was moved to (what the real frames do with their binding).
class TestLinkedFrame : public TestLayoutElement {
  STAVIX_CLASS(TestLinkedFrame, TestLayoutElement)
 public:
  // Leaves a trace that survives in the element name, so tests can read from ElementNames which
  // elements were told of a change. Preparing a stored layout gives "moved to Source 0", copying
  // it to another database gives "moved to Destination -1".
  void ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& changeInfo) override {
    Basic()->SetElementName(u"moved to " + changeInfo.DestinationDatabase() + u" " +
                            IntToStr(changeInfo.DestinationLocationID()));
  }
};
inline STAVIX_IMPLEMENT_CLASS(TestLinkedFrame, TestLayoutElement)

// A frame bound to a database, for the documents its picture elements show.
class TestDatabaseFrame : public TestLayoutGroup {
  STAVIX_CLASS(TestDatabaseFrame, TestLayoutGroup)
 public:
  TPJO_Database* GetGroupDataBase() override { return Database; }
  // Borrowed, and null until a test sets it; the database must outlive the use of the frame.
  TPJO_Database* Database = nullptr;
};
inline STAVIX_IMPLEMENT_CLASS(TestDatabaseFrame, TestLayoutGroup)

namespace {

namespace fs = std::filesystem;

// SetUp calls this for each test, but the class registry lasts for the whole process, hence the
// once flag.
void RegisterDocPicClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterLayoutTestClasses();
    // Needed because LayoutContent writes this class to a stream and the tests load it back.
    // TestDatabaseFrame is only created in memory and gets by without a registration here.
    RegisterStavixClass(TestLinkedFrame::StaticClassInfo(), 62621);
    AddModelClasses();
    AddDocumentArchiveClasses();
  });
}

// A raster picture of w x h pixels as PNG bytes.
Bytes PngOf(int32_t w, int32_t h) { return SaveBitmapAsPNG(gfx::TBitmap(w, h, 0xFF336699u), 70, 0); }

// The drawing test relies on these numbers: the recording area is 200 x 100 and the rectangle's
// left edge lies at x = 20.
Bytes EmfOf() {
  gfx::RecordingDC rec(TRect{0, 0, 200, 100});
  rec.Rectangle(20, 20, 100, 80);
  TSMetafile mf;
  mf.AssignFromRecording(*rec.TakeRecording());
  return mf.Image();
}

// The ids DBDEF and DATABASE mark a document that belongs to the database itself; the cache and
// copy tests look documents up by the same pair.
std::unique_ptr<TADCObject> Document(const String& type, const String& name) {
  auto d = std::make_unique<TADCObject>();
  d->ADC_PRJID = u"DBDEF";
  d->ADC_INVID = u"DATABASE";
  d->ADC_TYPE = type;
  d->ADC_NAME = name;
  return d;
}

// Data and size are set together so that they cannot disagree. The document takes its own stream
// over the content.
void SetContent(TADCObject& d, const Bytes& content) {
  d.ADC_DATA = std::make_unique<TMemoryStream>(content);
  d.ADC_SIZE = int32_t(content.size());
}

// A document carrying a decoded raster picture of w x h pixels.
std::unique_ptr<TADCObject> RasterDocument(int32_t w, int32_t h) {
  auto d = Document(u"PNG", u"Picture");
  auto picture = std::make_unique<TADCRasterPicture>();
  // A negative width leaves the picture object in place with nothing loaded into it, which is the
  // "no image" case of RemoveEmptyPictures.
  if (w >= 0) picture->Image.LoadFromStream(PngOf(w, h), TStavixImageFormat::sifmt_png);
  d->ADC_PRDATA = std::move(picture);
  return d;
}

// Keeps the list order, so comparing with an expected vector also checks that filtering does not
// reorder documents.
std::vector<std::string> Names(const TADCObjectList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(ToUtf8(list.At(i)->ADC_NAME));
  return names;
}

// A layout with a plain element and a frame that follows document links,
// both at the top level.
Bytes LayoutContent() {
  auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
  layout->SetIsLayout(true);
  layout->SetDescription(u"Copied");
  AddTestElement(*layout->GraphicObjects(), SLOT_SObjectFrame, u"frame", 0);
  AddTestElement<TestLinkedFrame>(*layout->GraphicObjects(), SLOT_SObjectFrame, u"linked frame", 0);
  // The same class in the text slot. Its name is expected to stay "linked text" after a load or a
  // copy, so having the override is not enough for an element to be told of the change; the slot
  // counts as well.
  AddTestElement<TestLinkedFrame>(*layout->GraphicObjects(), SLOT_Text, u"linked text", 0);
  TMemoryStream s;
  layout->SaveStavixClassToStream(s);
  return s.Data();
}

// Reads the top level only, which is where LayoutContent puts its three elements.
std::vector<std::string> ElementNames(const TSClass_Graphic& g) {
  std::vector<std::string> names;
  for (int i = 0; i < g.GraphicObjects()->Count(); ++i)
    names.push_back(ToUtf8(g.GraphicObjects()->Element(i)->Basic()->ElementName()));
  return names;
}

// ================================================================ the document list

class GraphicADCsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterDocPicClasses();
  }
};

// The type is compared without regard to case: "jpeg" and "bmp" stay just as "PNG" does. The
// metafile types EMF and WMF are pictures but not raster ones and are dropped, as is an empty
// type.
TEST_F(GraphicADCsTest, KeepImagesOnlyKeepsTheRasterFormats) {
  TADCGraphicADCs adcs;
  const std::vector<std::pair<const char16_t*, bool>> cases = {
      {u"PDF", false}, {u"PNG", true},  {u"jpeg", true}, {u"JPG", true}, {u"bmp", true}, {u"TIFF", true},
      {u"TIF", true},  {u"ICO", true},  {u"PCX", true},  {u"EMF", false}, {u"WMF", false}, {u"SLO", false},
      {u"TXT", false}, {u"URL", false}, {u"", false}};
  std::vector<std::string> kept;
  for (const auto& [type, isImage] : cases) {
    adcs.ADCList.Add(Document(type, String(u"doc ") + type));
    // The expected names are gathered in the same order as the documents, so order is checked
    // along with content.
    if (isImage) kept.push_back("doc " + ToUtf8(type));
  }
  adcs.KeepImagesOnly();
  EXPECT_EQ(Names(adcs.ADCList), kept);

  // the case of a PDF and a PNG
  TADCGraphicADCs two;
  two.ADCList.Add(Document(u"PDF", u"Report"));
  two.ADCList.Add(Document(u"PNG", u"Photo"));
  two.KeepImagesOnly();
  EXPECT_EQ(Names(two.ADCList), std::vector<std::string>{"Photo"});
}

// What decides is the prepared object, not the type: of three documents typed PNG, the one without
// a loaded image stays, while the one with an information object and the one with no prepared
// object go. A raster object stays even when its image was never loaded.
TEST_F(GraphicADCsTest, RemoveEmptyPicturesKeepsRasterPicturesWithPixelsOrNoImage) {
  TADCGraphicADCs adcs;
  // RasterDocument gives its documents one and the same name, so each gets its own here to be
  // recognisable in the result.
  auto named = [](std::unique_ptr<TADCObject> d, const char16_t* name) {
    d->ADC_NAME = name;
    return d;
  };
  adcs.ADCList.Add(named(RasterDocument(3, 2), u"picture"));
  adcs.ADCList.Add(named(RasterDocument(-1, -1), u"no image"));
  auto metafile = Document(u"EMF", u"metafile");
  metafile->ADC_PRDATA = std::make_unique<TADCMetafilePicture>();
  adcs.ADCList.Add(std::move(metafile));
  auto info = Document(u"PNG", u"information");
  info->ADC_PRDATA = std::make_unique<TADCInfo>();
  adcs.ADCList.Add(std::move(info));
  // ADC_PRDATA is null here, so the filter has to cope with a document that was never prepared.
  adcs.ADCList.Add(Document(u"PNG", u"unprepared"));
  adcs.RemoveEmptyPictures();
  EXPECT_EQ(Names(adcs.ADCList), (std::vector<std::string>{"picture", "no image"}));
}

TEST_F(GraphicADCsTest, RotateImagesTurnsByTheCalibratedAngle) {
  struct Case {
    bool calibrated;
    int32_t angle;
    // Only the size is compared. A quarter turn either way swaps 4 x 2 into 2 x 4, while 0, 360
    // and a document without picture-log information leave it as it was.
    int32_t width, height;  // after rotating a 4 x 2 picture
  } cases[] = {{true, 90, 2, 4}, {true, -90, 2, 4}, {true, 360, 4, 2}, {true, 0, 4, 2}, {false, 0, 4, 2}};
  TADCGraphicADCs adcs;
  for (const Case& c : cases) {
    auto d = RasterDocument(4, 2);
    if (c.calibrated) {
      d->ADC_PicLogInfo = std::make_unique<TADCPicLogInfo>();
      d->ADC_PicLogInfo->Angle = c.angle;
    }
    adcs.ADCList.Add(std::move(d));
  }
  // A metafile with an angle of 90 has no raster image to turn, and RotateImages must get past it.
  // It is added last so that list index i still matches cases[i].
  auto metafile = Document(u"EMF", u"metafile");
  metafile->ADC_PRDATA = std::make_unique<TADCMetafilePicture>();
  metafile->ADC_PicLogInfo = std::make_unique<TADCPicLogInfo>();
  metafile->ADC_PicLogInfo->Angle = 90;
  adcs.ADCList.Add(std::move(metafile));

  adcs.RotateImages();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TSJPGImage* image = ADCRasterPicture(*adcs.ADCList.At(int(i)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), cases[i].width) << "angle " << cases[i].angle;
    EXPECT_EQ(image->Height(), cases[i].height) << "angle " << cases[i].angle;
  }
}

TEST_F(GraphicADCsTest, PictureLogPagesAreFoundByNumberAndDepths) {
  TADCPictureLogPages pages;
  TADCPictureLogPage* first = pages.AddPage(1, 0.0, 10.0);
  TADCPictureLogPage* second = pages.AddPage(2, 10.0, 20.0);
  // Adding does not look for an existing page: the same number and depths give a second page
  // object. FindPage then returns the earlier one.
  TADCPictureLogPage* again = pages.AddPage(2, 10.0, 20.0);
  EXPECT_EQ(first->Page, 1);
  // The image object exists from the start and is merely empty, so callers can use PageImage
  // without creating it.
  EXPECT_TRUE(first->PageImage->IsEmpty());
  EXPECT_NE(again, second);
  // A page matches when its number and both depths agree. Depths compare with a tolerance: 10 +
  // 1e-12 still equals 10, but 20 + 1e-9 no longer equals 20. The comparison is on the pointer, so
  // a hit on the wrong one of two equal pages would fail.
  struct Case {
    int32_t page;
    double beg, end;
    TADCPictureLogPage* found;
  } cases[] = {
      {1, 0.0, 10.0, first},
      {2, 10.0, 20.0, second},                     // the first of two equal pages
      {2, 10.0 + 10.0 * 1e-13, 20.0, second},      // within the relative tolerance
      {1, 1e-13, 10.0, first},                     // near zero the tolerance is 1e-12
      {2, 10.5, 20.0, nullptr},                    // same number, other begin depth
      {2, 10.0, 20.0 + 1e-9, nullptr},
      {3, 10.0, 20.0, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(pages.FindPage(c.page, c.beg, c.end), c.found) << c.page << " " << c.beg;
}

TEST_F(GraphicADCsTest, ClearKeepsThePictureLogHeaderClearPagesDropsIt) {
  TADCGraphicADCs adcs;
  adcs.ActProblem = u"problem";
  adcs.ActProblemMsgID = 2859;
  adcs.LastLoadedFile = u"a.png";
  adcs.ADCObjectsPRJID = u"PRJ001";
  adcs.ADCObjectsINVID = u"PRJ0010007BRG000";
  adcs.ForeignADCIDs = {u"12"};
  // An entry made from a name alone; it counts as a list entry and must be removed by Clear as
  // well.
  adcs.ADCList.AddADCName(u"name only");
  adcs.PictureLogPages.AddPage(1, 0, 5);
  adcs.PictureLogPages.Header = std::make_unique<TADCPictureLogHeader>();

  EXPECT_EQ(ToUtf8(adcs.ADCList.ADCName(0)), "name only");
  EXPECT_EQ(ToUtf8(adcs.ADCList.ADCName(1)), "") << "out of range";
  adcs.Clear();
  EXPECT_TRUE(adcs.ActProblem.empty() && adcs.LastLoadedFile.empty() && adcs.ADCObjectsPRJID.empty() &&
              adcs.ADCObjectsINVID.empty());
  EXPECT_EQ(adcs.ActProblemMsgID, 0);
  EXPECT_EQ(adcs.ADCList.Count(), 0);
  EXPECT_TRUE(adcs.ForeignADCIDs.empty());
  EXPECT_EQ(adcs.PictureLogPages.Count(), 0);
  EXPECT_NE(adcs.PictureLogPages.Header, nullptr) << "Clear keeps the header";

  // Clear has emptied the pages, so one is added again to give ClearPictureLogPages something to
  // remove besides the header.
  adcs.PictureLogPages.AddPage(1, 0, 5);
  adcs.ClearPictureLogPages();
  EXPECT_EQ(adcs.PictureLogPages.Count(), 0);
  EXPECT_EQ(adcs.PictureLogPages.Header, nullptr);
}

// ================================================================ display objects and copies

class DocumentDisplayTest : public GraphicADCsTest {
 protected:
  // The order matters: the display services are copied before RegisterGraphicDocumentDisplay
  // changes them, and the folder is made before the database file is created in it.
  void SetUp() override {
    GraphicADCsTest::SetUp();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    CreateSystemStructures();
    SetADCMainObjectTypeDefs(std::make_shared<TADCObjectTypeDefs>());
    saved_ = PJO_DocumentDisplayServices();
    RegisterGraphicDocumentDisplay();
    dir_ = fs::temp_directory_path() / ("stavix-docpic-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes what an earlier run with the same process id may have left, so the database starts
    // out empty.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    db = OpenDatabase("source.db", u"Source");
  }
  // Tests swap service callbacks for null or for lambdas over their own locals, so the saved set
  // must come back before anything else uses it. The database is closed before its file is
  // deleted.
  void TearDown() override {
    PJO_DocumentDisplayServices() = saved_;
    db.reset();
    fs::remove_all(dir_);
  }

  // The system tables are created before the document tables. The name given here is what a change
  // record later reports as the database, as in "moved to Source 0".
  std::unique_ptr<TPJO_Database> OpenDatabase(const std::string& file, const String& name) {
    const fs::path path = dir_ / file;
    { std::ofstream(path, std::ios::binary); }  // an empty file is an empty SQLite database
    auto d = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, name);
    d->SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(path.string()), String(), true);
    d->TABLES_CheckSystemTables(true);
    d->DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
    return d;
  }

  // A document stored in the database; read back as the archive gives it.
  std::unique_ptr<TADCObject> Stored(TPJO_Database& in, const String& type, const Bytes& content,
                                     bool zipped = false) {
    auto d = Document(type, u"Document " + type);
    SetContent(*d, content);
    // Packed before it is added, so the archive holds the zipped form and a later prepare has to
    // unpack it.
    if (zipped) d->ZipData();
    // Adding fills in ADC_ID, which the read below uses. The caller gets the object the archive
    // returns, not the one built here, so nothing is carried over in memory.
    in.DOCUMENTS_AddDocument(*d, true);
    return in.DOCUMENTS_GetADCObjectByID(d->ADC_ID);
  }

  fs::path dir_;
  std::unique_ptr<TPJO_Database> db;
  TPJO_DocumentDisplayServices saved_;
};

// Covers what can end up in ADC_PRDATA: a raster picture, a metafile picture, or an information
// object when no picture can be shown. The PNG is stored zipped, so its case also covers
// unpacking.
TEST_F(DocumentDisplayTest, PicturesBecomeRasterAndMetafilePictures) {
  auto png = Stored(*db, u"PNG", PngOf(5, 3), true);
  db->DOCUMENTS_ADCPrepare(*png, 0);
  const TSJPGImage* image = ADCRasterPicture(*png);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Width(), 5);
  EXPECT_EQ(image->Height(), 3);

  auto emf = Stored(*db, u"EMF", EmfOf());
  db->DOCUMENTS_ADCPrepare(*emf, 0);
  const TSMetafile* metafile = ADCMetafilePicture(*emf);
  ASSERT_NE(metafile, nullptr);
  EXPECT_TRUE(metafile->IsEMF());
  EXPECT_EQ(ADCRasterPicture(*emf), nullptr);

  // content that is no picture: the information object of a document that could not be loaded
  auto broken = Stored(*db, u"JPG", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'});
  db->DOCUMENTS_ADCPrepare(*broken, 0);
  auto* info = dynamic_cast<TADCInfo*>(broken->ADC_PRDATA.get());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ADC_MsgID, 2859);
  // Drops the information object first so that the second call prepares again; with the raise
  // option the same content throws instead of leaving an information object.
  broken->UnPrepareData();
  EXPECT_THROW(db->DOCUMENTS_ADCPrepare(*broken, ADCPrepareBit(TADC_PrepareOption::AdcPo_RaiseException)),
               EStavixError);

  // without the graphics area an information object stands for a picture
  PJO_DocumentDisplayServices().CreatePicture = nullptr;
  // A valid 1 x 1 picture, so the different message number comes from the missing callback and not
  // from the content. TearDown puts the callback back.
  auto unshown = Stored(*db, u"PNG", PngOf(1, 1));
  db->DOCUMENTS_ADCPrepare(*unshown, 0);
  info = dynamic_cast<TADCInfo*>(unshown->ADC_PRDATA.get());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ADC_MsgID, 2861);
}

// The page of a raster context decoded by libpng (RGB).
struct DecodedPage {
  // Both sizes stay 0 when decoding fails, so a size check tells a bad page before a pixel is
  // read.
  int W = 0, H = 0;
  std::vector<uint8_t> Rgb;
  // Rows are packed with three bytes per pixel: on a page 100 wide, At(50, 10) starts at byte (10
  // * 100 + 50) * 3 = 3150. The position is not checked, so it must lie inside the page.
  gfx::TColor At(int x, int y) const {
    const uint8_t* p = &Rgb[(size_t(y) * size_t(W) + size_t(x)) * 3];
    return gfx::RGB(p[0], p[1], p[2]);
  }
};
DecodedPage Decode(const Bytes& data) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  DecodedPage out;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return out;
  // Set after the header is read and before the buffer is sized, because the size depends on the
  // format: 100 x 100 in RGB needs 30000 bytes.
  image.format = PNG_FORMAT_RGB;
  out.W = int(image.width);
  out.H = int(image.height);
  out.Rgb.resize(PNG_IMAGE_SIZE(image));
  // The stride argument 0 asks for rows without padding, which DecodedPage::At counts on.
  if (!png_image_finish_read(&image, nullptr, out.Rgb.data(), 0, nullptr)) return DecodedPage();
  return out;
}

// Prepared pictures draw, measure and fill through the registered services;
// an information object writes its text.
TEST_F(DocumentDisplayTest, PreparedPicturesDrawThroughTheDisplayServices) {
  // The blue is the fill colour of PngOf, so a blue pixel means that the picture itself was drawn
  // there.
  const gfx::TColor blue = gfx::RGB(0x33, 0x66, 0x99), white = gfx::RGB(255, 255, 255);
  auto png = Stored(*db, u"PNG", PngOf(20, 10));
  db->DOCUMENTS_ADCPrepare(*png, 0);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(png->GetImageSize(w, h));
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 10);
  {
    // fitted: the picture keeps its 2:1 aspect inside a square, centred
    gfx::CairoRasterDC page(100, 100, 96);
    // Red underneath, so that white in the margins can only come from the preview.
    page.FillRect({0, 0, 100, 100}, gfx::CreateSolidBrush(gfx::RGB(255, 0, 0)));
    EXPECT_TRUE(png->DrawPreview(page, TRect{0, 0, 100, 100}));
    const DecodedPage out = Decode(page.EncodePNG());
    ASSERT_EQ(out.W, 100);
    // The 20 x 10 picture is enlarged five times to 100 x 50 and centred, so it covers rows 25 to
    // 75. Row 50 lies in the picture, rows 10 and 90 in the margins above and below.
    EXPECT_EQ(out.At(50, 50), blue);
    EXPECT_EQ(out.At(50, 10), white) << "the preview fills its box white first";
    EXPECT_EQ(out.At(50, 90), white);
  }
  {
    // stretched: the whole target
    gfx::CairoRasterDC page(100, 100, 96);
    TRect target{0, 0, 100, 100};
    EXPECT_TRUE(png->StrBlt(page, target, 96, true, false, target));
    const DecodedPage out = Decode(page.EncodePNG());
    // Rows 5 and 85 would be margin if the aspect were kept; blue there shows that the picture was
    // stretched over the full height.
    EXPECT_EQ(out.At(50, 5), blue);
    EXPECT_EQ(out.At(50, 85), blue);
  }

  auto emf = Stored(*db, u"EMF", EmfOf());
  db->DOCUMENTS_ADCPrepare(*emf, 0);
  EXPECT_FALSE(emf->GetImageSize(w, h)) << "a metafile has no pixel size";
  {
    // Page and target have the size of the recording, so the metafile is drawn one to one and its
    // recorded coordinates can be used as pixel positions.
    gfx::CairoRasterDC page(200, 100, 96);
    page.FillRect({0, 0, 200, 100}, gfx::CreateSolidBrush(white));
    TRect target{0, 0, 200, 100};
    EXPECT_TRUE(emf->StrBlt(page, target, 96, true, false, target));
    const DecodedPage out = Decode(page.EncodePNG());
    // the recorded rectangle's outline (20, 20)-(100, 80) is drawn in black
    EXPECT_EQ(out.At(20, 50), gfx::RGB(0, 0, 0));
    EXPECT_EQ(out.At(150, 50), white);
  }

  // an information object: its text, word-wrapped, in black from the top left
  auto broken = Stored(*db, u"JPG", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'});
  db->DOCUMENTS_ADCPrepare(*broken, 0);
  ASSERT_NE(dynamic_cast<TADCInfo*>(broken->ADC_PRDATA.get()), nullptr);
  EXPECT_FALSE(broken->GetImageSize(w, h));
  // The page is 20 pixels wider than the text box; that strip, x 100 to 119, shows whether a line
  // runs out of the box.
  gfx::CairoRasterDC page(120, 200, 96);
  page.FillRect({0, 0, 120, 200}, gfx::CreateSolidBrush(white));
  EXPECT_FALSE(broken->DrawPreview(page, TRect{0, 0, 100, 200})) << "the text stands for a picture that did not draw";
  const DecodedPage out = Decode(page.EncodePNG());
  // Counts dark pixels by the red channel alone, which is enough for black text on white; the
  // threshold leaves out the lighter edge pixels of smoothed letters.
  const auto inkInRows = [&out](int top, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < out.W; ++x)
        if (gfx::GetRValue(out.At(x, y)) < 128) ++ink;
    return ink;
  };
  EXPECT_GT(inkInRows(0, 20), 0);
  EXPECT_GT(inkInRows(40, 200), 0) << "the long message wraps onto further lines";
  int inkRight = 0;
  for (int y = 0; y < out.H; ++y)
    for (int x = 100; x < 120; ++x)
      if (gfx::GetRValue(out.At(x, y)) < 128) ++inkRight;
  EXPECT_EQ(inkRight, 0) << "no line runs past the box";
  // unregistered services draw nothing
  PJO_DocumentDisplayServices() = TPJO_DocumentDisplayServices();
  TRect target{0, 0, 100, 100};
  gfx::CairoRasterDC other(100, 100, 96);
  // The picture is still prepared from the start of the test, so the refusal comes from the
  // emptied services.
  EXPECT_FALSE(png->StrBlt(other, target, 96, true, false, target));
  EXPECT_FALSE(png->GetImageSize(w, h));
}

// A loaded layout draws itself into the target through the graphic display.
TEST_F(DocumentDisplayTest, PreparedLayoutsDrawThroughTheGraphicDisplay) {
  auto doc = Stored(*db, u"SLO", LayoutContent());
  db->DOCUMENTS_ADCPrepare(*doc, 0);
  ASSERT_TRUE(doc->IsPreparedStavixGraphic());
  // Borrowed from the document, which keeps the layout alive during the drawing.
  auto* graphic = dynamic_cast<TSClass_Graphic*>(doc->PreparedObject());
  ASSERT_NE(graphic, nullptr);
  // The callbacks hold this counter by reference, so drawing must not happen after the test body
  // has ended.
  int draws = 0;
  for (int i = 0; i < graphic->GraphicObjects()->Count(); ++i)
    if (auto* e = dynamic_cast<TestLayoutElement*>(graphic->GraphicObjects()->Element(i)))
      e->OnDraw = [&draws] { ++draws; };
  gfx::RecordingDC rec(TRect{0, 0, 400, 300});
  TRect target{0, 0, 400, 300};
  EXPECT_TRUE(doc->StrBlt(rec, target, 96, true, true, target));
  EXPECT_GT(draws, 0) << "the layout's elements were drawn";
  // any other prepared object draws nothing
  auto plain = TS_Stavix::CreateRoot<TestLayoutElement>();
  // The object is a valid layout element but no TSClass_Graphic; the service must report false for
  // it.
  EXPECT_FALSE(PJO_DocumentDisplayServices().DrawGraphic(*plain, rec, target, target, 96, true));
}

TEST_F(DocumentDisplayTest, LayoutsAreLoadedAndPreparedUnlessTheFirstCalculationIsLeftOut) {
  int prepared = 0;
  // The original callback is copied before it is replaced, so the wrapper can count the call and
  // still do the work. Reading it from the services inside the wrapper would make the wrapper call
  // itself.
  const auto prepare = PJO_DocumentDisplayServices().PrepareGraphicDisplay;
  PJO_DocumentDisplayServices().PrepareGraphicDisplay = [&](TS_Stavix& g) {
    ++prepared;
    prepare(g);
  };
  // Both layout types are prepared once. With the first calculation left out, the callback is not
  // called, yet the layout is still loaded and its linked frame renamed.
  struct Case {
    const char16_t* type;
    TADC_PrepareOptions options;
    int prepared;
  } cases[] = {{u"SLO", 0, 1}, {u"SGF", 0, 1},
               {u"SLO", ADCPrepareBit(TADC_PrepareOption::AdcPo_WithOutGraphicFirstCalc), 0}};
  for (const Case& c : cases) {
    prepared = 0;
    auto doc = Stored(*db, c.type, LayoutContent());
    db->DOCUMENTS_ADCPrepare(*doc, c.options);
    auto* shown = dynamic_cast<TADCPreparedObject*>(doc->ADC_PRDATA.get());
    ASSERT_NE(shown, nullptr) << ToUtf8(c.type);
    auto* graphic = dynamic_cast<TSClass_Graphic*>(shown->Object.get());
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(ToUtf8(graphic->Description()), "Copied");
    // the change record names this database
    EXPECT_EQ(ElementNames(*graphic), (std::vector<std::string>{"frame", "moved to Source 0", "linked text"}));
    EXPECT_EQ(prepared, c.prepared) << ToUtf8(c.type);
  }

  // Forty equal bytes are no layout; the outcome is the same information object and number as for
  // a picture that cannot be loaded.
  auto damaged = Stored(*db, u"SLO", Bytes(40, 0x5A));
  db->DOCUMENTS_ADCPrepare(*damaged, 0);
  auto* info = dynamic_cast<TADCInfo*>(damaged->ADC_PRDATA.get());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ADC_MsgID, 2859);
}

TEST_F(DocumentDisplayTest, PictureElementsLoadTheDatabaseDocumentsOnceIntoTheDocumentsCache) {
  auto shown = Stored(*db, u"PNG", PngOf(2, 2));
  auto graphic = TS_Stavix::CreateRoot<TSClass_Graphic>();
  // The frame hangs under the document and the picture element under the frame. The element has no
  // database of its own and gets it from the frame's GetGroupDataBase.
  auto frame = TS_Stavix::CreateRuntime<TestDatabaseFrame>(graphic.get());
  frame->Database = db.get();
  auto photo = TS_Stavix::CreateRuntime<TestLayoutElement>(frame.get());
  ASSERT_NE(graphic->GraphADCObjectsCache(), nullptr);
  EXPECT_EQ(graphic->GraphADCObjectsCache(), graphic->GraphADCObjectsCache()) << "one cache per document";

  TADCGraphicADCs adcs;
  ASSERT_TRUE(photo->DOCUMENTS_PrepareADCObjects(2, u"", adcs));
  EXPECT_EQ(adcs.ADCObjectsPRJID, u"DBDEF");
  EXPECT_EQ(adcs.ADCObjectsINVID, u"DATABASE");
  // The cache is keyed by the project and inventory ids, the same pair that the call above
  // reported in adcs.
  const TADCObjects* set = graphic->GraphADCObjectsCache()->FindADCObjects(u"DBDEF", u"DATABASE");
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->Count(), 1);
  EXPECT_TRUE(photo->DOCUMENTS_PrepareADCObjects(2, u"", adcs));
  EXPECT_EQ(graphic->GraphADCObjectsCache()->Count(), 1) << "a second element reuses the loaded set";

  // A document can be asked for by its id or by its name. Both calls append to the same list, so
  // the one stored document appears twice.
  photo->DOCUMENTS_PrepareADCList(u"%ADC_ID=" + IntToStr(shown->ADC_ID), adcs);
  photo->DOCUMENTS_PrepareADCList(shown->ADC_NAME, adcs);
  ASSERT_EQ(adcs.ADCList.Count(), 2);
  EXPECT_EQ(adcs.ADCList.At(0)->ADC_ID, shown->ADC_ID);
  EXPECT_EQ(adcs.ADCList.At(1)->ADC_NAME, shown->ADC_NAME);
}

// A copy of an SGF or SLO is loaded, told of the new database and written again, and a zipped one
// is zipped again afterwards. The TXT case holds the very same layout bytes, which shows that the
// type decides and not the content.
TEST_F(DocumentDisplayTest, CopiedGraphicFilesFollowTheChangeRecord) {
  struct Case {
    const char16_t* type;
    bool zipped;
    bool rewritten;
  } cases[] = {{u"SGF", false, true}, {u"SGF", true, true}, {u"SLO", true, true}, {u"TXT", false, false}};
  const Bytes layout = LayoutContent();
  std::vector<int32_t> ids;
  // The ids are kept in the order of the cases, so ids[1] below is the zipped SGF.
  for (const Case& c : cases) ids.push_back(Stored(*db, c.type, layout, c.zipped)->ADC_ID);
  auto dest = OpenDatabase("destination.db", u"Destination");
  db->DOCUMENTS_CopyDataBaseADCs(*dest);

  TADCObjects copies;
  copies.PRJID = u"DBDEF";
  copies.INVID = u"DATABASE";
  dest->DOCUMENTS_GetADCObjects(copies);
  ASSERT_EQ(copies.Count(), int(std::size(cases)));
  // Relies on the destination listing the copies in the order in which they were stored, since
  // copy i is checked against case i.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    TADCObject& copy = *copies.At(int(i));
    EXPECT_EQ(copy.DataZipped(), c.zipped) << ToUtf8(c.type);
    // Delivers the content unpacked: the zipped cases are loaded as a layout straight afterwards.
    dest->DOCUMENTS_ReadDocumentData(copy, true);
    if (!c.rewritten) {
      EXPECT_EQ(copy.ADC_DATA->Data(), layout) << "other types are copied as stored";
      continue;
    }
    auto graphic = TS_Stavix::CreateRoot<TSClass_Graphic>();
    // Loading starts at the stream's current position, so it is set back to the beginning first.
    copy.ADC_DATA->SetPosition(0);
    graphic->LoadStavixClassFromStream(*copy.ADC_DATA);
    EXPECT_EQ(ElementNames(*graphic), (std::vector<std::string>{"frame", "moved to Destination -1", "linked text"}))
        << ToUtf8(c.type) << (c.zipped ? " zipped" : "");
  }
  // the source keeps its content
  std::unique_ptr<TADCObject> original = db->DOCUMENTS_GetADCObjectByID(ids[1]);
  db->DOCUMENTS_ReadDocumentData(*original, true);
  // The source document is stored zipped, so equality with the plain bytes shows that it was
  // unpacked by the read and not changed by the copy.
  EXPECT_EQ(original->ADC_DATA->Data(), layout);
}

}  // namespace
}  // namespace stavix
