// The picture elements: the picture of the current page, picture files found
// by name inside the picture folders, problems and their markers, and what a
// stored variable picture keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "GKTestSupport.h"
#include "MapsTestSupport.h"
#include "OnePageTestDocument.h"
#include "core/StavixStream.h"
#include "graphics/ADC_Pictures.h"
#include "graphics/GfxMetafile.h"
#include "graphics/GfxRecording.h"
#include "graphics/Images.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicDocumentList.h"
#include "graphics/World.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_LayoutList.h"
#include "maps/TS_DrawVarPicture.h"
#include "maps/TS_Picture.h"
#include "maps/TS_PictureDataSource.h"
#include "maps/TS_PictureDrawOptions.h"
#include "projectstore/ADC_OBJ.h"

namespace stavix {

// A one-page document whose current page and document cache a test sets.
class PictureTestDocument : public OnePageTestDocument {
  STAVIX_CLASS(PictureTestDocument, OnePageTestDocument)
 public:
  // Decides which document of a picture is shown: with Page at 2, the second one in the list.
  int32_t ActiveGraphPage() const override { return Page; }
  // More pages than a test has documents, so page 4 is a real page that lacks a picture.
  int32_t PageCount() const override { return 5; }
  // Returns null until a test sets WithCache, which plays a document that has no cache.
  TADCObjectsCache* GraphADCObjectsCache() override { return WithCache ? &Cache : nullptr; }
  // The caller gets a plain pointer; the list stays owned by this document and is null unless a
  // test fills it.
  TS_Stavix* GraphQVLayoutList() const override { return LayoutList.get(); }
  StavixPtr<TS_Stavix> LayoutList;
  int32_t Page = 1;
  bool WithCache = false;
  TADCObjectsCache Cache;
};
STAVIX_IMPLEMENT_CLASS(PictureTestDocument, OnePageTestDocument)

namespace {

using gk::test::GkTempDir;

Bytes Png(int32_t w, int32_t h) { return SaveBitmapAsPNG(gfx::TBitmap(w, h, 0xFF00FF00u), 90, 0); }

// Writes in binary mode, so the picture bytes reach the disk unchanged on platforms that translate
// line ends.
void WriteFile(const String& name, const Bytes& bytes) {
  std::ofstream f(ToUtf8(name), std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Records one rectangle and converts the recording, which gives a real metafile without a file
// kept beside the tests.
Bytes Wmf() {
  gfx::RecordingDC rec(TRect{0, 0, 100, 100});
  rec.Rectangle(10, 10, 90, 90);
  return gfx::WriteMetafile(*rec.TakeRecording(), gfx::MetafileKind::WMF);
}

// A raster document of w x h pixels, prepared for display.
std::unique_ptr<TADCObject> RasterDocument(int32_t id, int32_t w, int32_t h) {
  auto doc = std::make_unique<TADCObject>();
  doc->ADC_ID = id;
  doc->ADC_TYPE = u"PNG";
  doc->ADC_NAME = u"photo" + IntToStr(id);
  doc->ADC_DATA = std::make_unique<TMemoryStream>(Png(w, h));
  // Made last, when type and bytes are already in the document it is created from.
  doc->ADC_PRDATA = ADCCreatePicture(*doc, false);
  return doc;
}

// Adds up comparisons, each worth 1 or 0.
int CountKind(const gfx::TRecording& rec, gfx::RecordKind kind) {
  int n = 0;
  for (const gfx::TRecord& r : rec.Records) n += r.Kind == kind;
  return n;
}

// The colour of the first pen selected with the dot style (the error marker).
std::optional<gfx::TColor> MarkerColour(const gfx::TRecording& rec) {
  for (const gfx::TRecord& r : rec.Records)
    if (r.Kind == gfx::RecordKind::SelectPen && r.PenObj && r.PenObj->Style == gfx::PenStyle::Dot)
      return r.PenObj->Color;
  // No dotted pen means that no marker was drawn; the tests compare against this empty value.
  return std::nullopt;
}

// Holds a one-page document with one variable picture at 100, 100, sized 400 x 300. Tests reach
// its data source through Source() and read the current problem text, empty if there is none,
// through Problem().
class PictureElementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mapstest::EnsureMapClasses();
    static std::once_flag once;
    // SetUp runs for each test, but the class belongs in the shared registry only once.
    std::call_once(once, [] { AddImplementedClass(PictureTestDocument::StaticClassInfo()); });
    element_ = TS_Stavix::CreateRuntime<TSClass_DrawVarPicture>(doc_.get());
    element_->Basic()->SetLayer(1);
    element_->SetElementPosition(100, 100, 400, 300);
    element_->CalcDrawDC();
  }
  // The picture folders are global, so a test's temporary directory must not stay set for the next
  // test.
  void TearDown() override { SetPictureRoots({}); }

  TSClass_PictureDataSource& Source() { return *element_->DataSource(); }
  String Problem() const { return element_->GraphicADCs->ActProblem; }

  StavixPtr<PictureTestDocument> doc_ = TS_Stavix::CreateRoot<PictureTestDocument>();
  StavixPtr<TSClass_DrawVarPicture> element_;
  TWO_System page_ = TWO_System::CreatePage(2100, 2970);
  TSL_DrawOptions options_;
};

TEST_F(PictureElementTest, NamesIdentsAndChildren) {
  auto picture = TS_Stavix::CreateRoot<TSClass_DrawPicture>();
  EXPECT_EQ(picture->Basic()->Ident(), SLOT_Picture);
  EXPECT_EQ(picture->GetUserClassName(), u"Image");
  EXPECT_EQ(element_->Basic()->Ident(), SLOT_EVarPict);
  EXPECT_EQ(element_->GetUserClassName(), u"Variable image");
  EXPECT_NE(element_->GetEGISMapLayout(), nullptr);
  EXPECT_EQ(Source().GetFrameClass(), u"TSFrame_VarPictureDataSource");
  EXPECT_EQ(picture->DataSource()->GetFrameClass(), u"");
  // Without a map the picture's tree shows the draw options.
  const std::vector<TS_Stavix*> nodes = element_->Picture()->TreeViewChildNodes();
  // Stops the test here if the list is too short, since the next line reads the second node.
  ASSERT_GE(nodes.size(), 2u);
  EXPECT_EQ(nodes[1], static_cast<TS_Stavix*>(element_->Picture()->PictureDrawOptions()));
}

// Page n shows document n. The ids 1 to 3 tell which one was picked, and page 4 shows what happens
// past the end of the list.
TEST_F(PictureElementTest, ThreeDocumentsShowOnePerPage) {
  Source().SetPictureType(gpt_adc);
  for (int i = 1; i <= 3; ++i) element_->GraphicADCs->ADCList.Add(RasterDocument(i, 10 * i, 10 * i));
  EXPECT_EQ(element_->GetPageC(), 3);

  // Nothing is passed to the drawing call about the page number; the element gets it from its
  // document.
  doc_->Page = 2;
  gfx::RecordingDC dc{TRect{0, 0, 2100, 2970}};
  element_->DrawToDevice(&dc, nullptr, page_, options_, {});
  ASSERT_NE(Source().CurrentADCObject, nullptr);
  EXPECT_EQ(Source().CurrentADCObject->ADC_ID, 2);
  EXPECT_TRUE(element_->LastDrawOK);
  EXPECT_EQ(CountKind(dc.Recording(), gfx::RecordKind::Bitmap), 1);
  EXPECT_FALSE(MarkerColour(dc.Recording()));

  doc_->Page = 4;
  // A new recording, so that the bitmap of page 2 is not counted again.
  gfx::RecordingDC dc4{TRect{0, 0, 2100, 2970}};
  element_->DrawToDevice(&dc4, nullptr, page_, options_, {});
  // The document of the earlier draw must be dropped as well, otherwise page 4 would go on showing
  // page 2's picture.
  EXPECT_EQ(Source().CurrentADCObject, nullptr);
  EXPECT_EQ(Problem(), GetMessage(1029));
  EXPECT_FALSE(element_->LastDrawOK);
  EXPECT_EQ(CountKind(dc4.Recording(), gfx::RecordKind::Bitmap), 0);
  EXPECT_EQ(MarkerColour(dc4.Recording()), gfx::TColor(255));
}

// Showing a single document on every page is the default, as the test relies on it before
// switching it off. With it off, the one document belongs to page 1, and page 3 has none.
TEST_F(PictureElementTest, ASingleDocumentShowsOnEveryPageWhenAsked) {
  Source().SetPictureType(gpt_adc);
  element_->GraphicADCs->ADCList.Add(RasterDocument(7, 20, 20));
  doc_->Page = 3;
  element_->PreparePictureElement();
  ASSERT_NE(Source().CurrentADCObject, nullptr);
  EXPECT_EQ(Source().CurrentADCObject->ADC_ID, 7);
  Source().SetShowSingleDocOnEveryPage(false);
  element_->PreparePictureElement();
  EXPECT_EQ(Source().CurrentADCObject, nullptr);
  EXPECT_EQ(Problem(), GetMessage(1029));
}

// A bare name prefers the metafile, a name with extension takes that very file, and a path leading
// out of the folder is reported like a missing file. A file that is found but cannot be read has a
// message of its own.
TEST_F(PictureElementTest, AFileMacroFindsTheMetafileBeforeTheRasterPicture) {
  GkTempDir dir;
  // The content is PNG although the name says JPG; the file must still be accepted as a raster
  // picture.
  WriteFile(dir.File("logo.JPG"), Png(8, 8));
  WriteFile(dir.File("logo.WMF"), Wmf());
  WriteFile(dir.File("broken.png"), Bytes{'x', 'y'});
  // The temporary directory becomes the only picture folder.
  SetPictureRoots({dir.File("")});
  Source().SetVarPictureSource(gvps_file);

  struct Case {
    const char16_t* macro;
    TGraphPictureType type;
    uint16_t problem;  // 0: none
    const char16_t* problemName;
  };
  const Case cases[] = {
      {u"logo", gpt_wmf, 0, u""},
      {u"logo.JPG", gpt_mcm, 0, u""},
      {u"missing", gpt_empty, 2951, u"missing"},
      {u"../logo", gpt_empty, 2951, u"../logo"},
      {u"broken.png", gpt_empty, 2816, u""},
  };
  // The cases share one element, so each also shows that the result before it is replaced:
  // "missing" must clear the type found for "logo.JPG".
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.macro));
    Source().SetPictureSourceMacro(c.macro);
    element_->CreateElementPictures();
    EXPECT_EQ(Source().PictureType(), c.type);
    // This message carries the full path, which is known only at run time and so cannot stand in
    // the table.
    if (c.problem == 2816)
      EXPECT_EQ(Problem(), GetMessageFmt(2816, {dir.File("broken.png")}));
    else if (c.problem)
      EXPECT_EQ(Problem(), GetMessageFmt(c.problem, {String(c.problemName)}));
    else
      EXPECT_EQ(Problem(), u"");
  }

  // The found picture draws.
  Source().SetPictureSourceMacro(u"logo");
  // The unreadable file was the last case, so this also shows that the element recovers from a
  // problem.
  element_->CreateElementPictures();
  gfx::RecordingDC dc{TRect{0, 0, 2100, 2970}};
  element_->DrawToDevice(&dc, nullptr, page_, options_, {});
  EXPECT_TRUE(element_->LastDrawOK);
}

// Creating the pictures only notes the type and the name. The lookup happens when the element is
// prepared, and there the document has no layout list to search.
TEST_F(PictureElementTest, ALayoutListPictureThatIsMissingIsAProblem) {
  Source().SetVarPictureSource(gvps_layoutlist);
  Source().SetPictureSourceMacro(u"North");
  element_->CreateElementPictures();
  EXPECT_EQ(Source().PictureType(), gpt_Layoutlist);
  EXPECT_EQ(Source().DataSourceName(), u"North");
  element_->PreparePictureElement();
  EXPECT_EQ(Problem(), GetMessageFmt(2953, {String(u"North")}));
}

// A layout list (as stored) with one picture named "North" holding the bytes.
StavixPtr<TS_Stavix> LayoutListWithPicture(const Bytes& png) {
  // The picture is saved by its own class and its record is then wrapped by hand: picture in entry
  // 205, entry in collection 206, collection in list 202. Loading the result gives a list as it
  // would come from storage.
  auto picture = TS_Stavix::CreateRoot<TSClass_Picture>();
  TSClass_PictureDataSource& s = *picture->PictureDataSource();
  s.PictureDataNeeded().Data() = png;
  s.SetPictureType(gpt_mcm);
  s.SetPictureSubType(TStavixImageFormat::sifmt_png);
  // The opposite of what the drawing test sets on its element, so that the test can tell whose
  // options were used.
  picture->PictureDrawOptions()->SetKeepAspect(true);
  TStavixStream written;
  picture->SaveStavixClassToStream(written);
  // Copied, because the child number inside the record is patched next.
  Bytes pictureRecord = written.Data();
  pictureRecord[1] = 2;  // the picture is child 2 of its list entry
  Bytes entry = mapstest::ObjRec(0, 205, {mapstest::PStr(1, u"North"), pictureRecord});
  Bytes pictures = mapstest::ObjRec(2, 206, {entry});  // child 2 of the list
  StavixPtr<TS_Stavix> list = TS_Stavix::CreateStavixClassByID(202);
  int16_t oldId = 0;
  // A class with a stream identification expects a header of id, name and version ahead of its
  // first record; without one the data starts with the record itself.
  const TSTMIdf idf = list->GetStmIdf(oldId);
  Bytes bytes = idf.Empty() ? Bytes{} : mapstest::Header(uint16_t(oldId), ToUtf8(idf.STM_ID), idf.STM_SVHi, idf.STM_SVLo);
  mapstest::Append(bytes, mapstest::ObjRec(0, 202, {pictures}));
  TStavixStream stored(bytes);
  list->LoadStavixClassFromStream(stored);
  return list;
}

TEST_F(PictureElementTest, ALayoutListPictureDrawsWithTheElementsDrawOptions) {
  // The document takes over the list and keeps it alive while the element draws from it.
  doc_->LayoutList = LayoutListWithPicture(Png(40, 10));
  Source().SetVarPictureSource(gvps_layoutlist);
  Source().SetPictureSourceMacro(u"North");
  // Keeping the aspect would fit the 40 x 10 picture into the 400 x 300 frame as 400 x 100;
  // without it the picture fills the frame, which makes the two settings easy to tell apart.
  element_->Picture()->PictureDrawOptions()->SetKeepAspect(false);
  element_->CreateElementPictures();
  gfx::RecordingDC dc{TRect{0, 0, 2100, 2970}};
  element_->DrawToDevice(&dc, nullptr, page_, options_, {});
  EXPECT_EQ(Problem(), u"");
  EXPECT_TRUE(element_->LastDrawOK);
  int bitmaps = 0;
  for (const gfx::TRecord& r : dc.Recording().Records)
    if (r.Kind == gfx::RecordKind::Bitmap) {
      // The record holds left, top, right and bottom, so the expected values are 100, 100, 100 +
      // 400 = 500 and 100 + 300 = 400.
      ++bitmaps;
      // not fitted: the element's draw options were copied onto the list picture
      EXPECT_EQ(r.I[0], 100);
      EXPECT_EQ(r.I[1], 100);
      EXPECT_EQ(r.I[2], 500);
      EXPECT_EQ(r.I[3], 400);
    }
  EXPECT_EQ(bitmaps, 1);
  EXPECT_EQ(element_->Picture()->LastDrawRectangle, (TRect{100, 100, 500, 400}));
}

// A copy of a layout that leaves its layout list takes the data of the
// list's picture; a copy that stays in the list keeps naming it.
TEST_F(PictureElementTest, ACopyLeavingItsLayoutListTakesTheListPictureAlong) {
  const Bytes png = Png(40, 10);
  StavixPtr<TS_Stavix> stored = LayoutListWithPicture(png);
  auto* list = stored->As<TSClass_LayoutList>();
  ASSERT_TRUE(list);
  list->AddLayout(TS_Stavix::CreateRoot<TSClass_Graphic>());
  TSClass_Graphic* layout = list->Layout(0);
  // Element 0 names a picture the list has, element 1 one it lacks. Both kinds of reference are
  // needed for the checks on the copies.
  for (const char16_t* name : {u"North", u"South"}) {
    auto* picture = static_cast<TSClass_DrawPicture*>(
        layout->GraphicObjects()->AddClassToCollection(TSClass_DrawPicture::StaticClassInfo()));
    picture->DataSource()->SetPictureType(gpt_Layoutlist);
    picture->DataSource()->SetDataSourceName(name);
  }
  // The cast needs no check, since the layout and its copies hold nothing but the two pictures
  // added above.
  const auto source = [](TSClass_Graphic& g, int i) {
    return static_cast<TSClass_DrawPicture*>(g.GraphicObjects()->Element(i))->DataSource();
  };
  StavixPtr<TSClass_Graphic> kept = layout->GetCopyOfGraphic(true, false);
  EXPECT_EQ(source(*kept, 0)->PictureType(), gpt_Layoutlist);
  // Only the second argument differs from the call before; it marks the copy as leaving the list.
  StavixPtr<TSClass_Graphic> lost = layout->GetCopyOfGraphic(true, true);
  TSClass_PictureDataSource* own = source(*lost, 0);
  EXPECT_EQ(own->PictureType(), gpt_mcm);
  EXPECT_EQ(own->PictureSubType(), TStavixImageFormat::sifmt_png);
  ASSERT_TRUE(own->PictureData());
  EXPECT_EQ(own->PictureData()->Data(), png);
  // With its own bytes the picture no longer refers to the list, so the name has to be gone too.
  EXPECT_EQ(own->DataSourceName(), u"");
  // A name the list has no picture for stays as it is; the layout in the list is unchanged.
  EXPECT_EQ(source(*lost, 1)->PictureType(), gpt_Layoutlist);
  EXPECT_EQ(source(*layout, 0)->PictureType(), gpt_Layoutlist);
}

// Without the cache the picture is still of the document type but has no pages. With the cache the
// next obstacle shows: there is no database to ask.
TEST_F(PictureElementTest, DocumentsNeedTheDocumentCacheAndADatabase) {
  Source().SetVarPictureSource(gvps_adc);
  Source().SetPictureSourceMacro(u"Map");
  element_->CreateElementPictures();
  EXPECT_EQ(Source().PictureType(), gpt_adc);
  EXPECT_EQ(element_->GetPageC(), 0);
  doc_->WithCache = true;
  element_->CreateElementPictures();
  EXPECT_EQ(Problem(), GetMessage(2954));
}

TEST_F(PictureElementTest, NoDataMarkersFollowTheDrawOptions) {
  struct Case {
    TGraphPictureType type;
    bool screen;
    bool noDataScreen;
    bool noDataOther;
    std::optional<gfx::TColor> colour;
  };
  // The output device decides which of the two flags counts: for an empty picture on a printer,
  // NoDataScreen has no effect and NoDataOther draws the marker. The last two cases show that
  // other types without data have their own colours.
  const Case cases[] = {
      {gpt_empty, true, true, false, gfx::TColor(0xFF0000)},
      {gpt_empty, true, false, false, std::nullopt},
      {gpt_empty, false, true, false, std::nullopt},
      {gpt_empty, false, false, true, gfx::TColor(0xFF0000)},
      {gpt_classdata, true, true, false, gfx::TColor(0xFF00FF)},
      {gpt_mcm, true, true, false, gfx::TColor(255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    // Removes what the case before left in the source, so that each type starts without data.
    Source().ClearPicture();
    Source().SetPictureType(c.type);
    options_.OutDest = c.screen ? SLDT_Screen : SLDT_Printer;
    options_.NoDataScreen = c.noDataScreen;
    options_.NoDataOther = c.noDataOther;
    gfx::RecordingDC dc{TRect{0, 0, 2100, 2970}};
    element_->DrawToDevice(&dc, nullptr, page_, options_, {});
    // Holds with and without a marker: leaving it out does not turn the missing picture into a
    // success.
    EXPECT_FALSE(element_->LastDrawOK);
    EXPECT_EQ(MarkerColour(dc.Recording()), c.colour);
  }
}

// A variable picture gets its content anew from its source, so its bytes stay out of the store,
// while a fixed picture has to keep them.
TEST_F(PictureElementTest, AStoredVariablePictureHoldsNoPictureBytes) {
  const Bytes png = Png(30, 30);
  TStavixStream& s = Source().PictureDataNeeded();
  s.Data() = png;
  Source().SetPictureType(gpt_mcm);
  Source().SetPictureSubType(TStavixImageFormat::sifmt_png);

  TStavixStream stored;
  element_->SaveStavixClassToStream(stored);
  const Bytes& bytes = stored.Data();
  // Looks for the first 8 bytes, the PNG signature; a search that ends at end() found nothing.
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), png.begin(), png.begin() + 8), bytes.end());
  // After the store the element is as before.
  EXPECT_EQ(Source().PictureType(), gpt_mcm);
  // Saving must not cost the live element its picture, even though the stored form lacks it.
  ASSERT_NE(Source().PictureData(), nullptr);
  EXPECT_EQ(Source().PictureData()->Data(), png);

  // A picture element stores its bytes.
  auto fixed = TS_Stavix::CreateRoot<TSClass_DrawPicture>();
  // The counterpart with the same bytes: it shows that the search does find the signature where it
  // is stored.
  fixed->DataSource()->PictureDataNeeded().Data() = png;
  TStavixStream fixedStored;
  fixed->SaveStavixClassToStream(fixedStored);
  const Bytes& f = fixedStored.Data();
  EXPECT_NE(std::search(f.begin(), f.end(), png.begin(), png.begin() + 8), f.end());

  // Read back, the variable picture has no bytes.
  stored.SetPosition(0);
  auto read = TS_Stavix::CreateRoot<TSClass_DrawVarPicture>();
  read->LoadStavixClassFromStream(stored);
  const TStavixStream* readData = read->DataSource()->PictureData();
  // No stream and an empty stream both count as having no bytes.
  EXPECT_TRUE(!readData || readData->Size() == 0);
}

// Only a name behind "-> " is a link to a query. A link is put on the list whether or not it is
// renamed, and an empty old name just collects: "-> Q1" stays and is listed.
TEST_F(PictureElementTest, QueryRenamesFollowOnlyLinkedNames) {
  struct Case {
    const char16_t* before;
    const char16_t* oldName;
    const char16_t* after;
    bool listed;
  };
  const Case cases[] = {
      {u"-> Q1", u"Q1", u"-> Q2", true},
      {u"-> Q3", u"Q1", u"-> Q3", true},
      {u"Q1", u"Q1", u"Q1", false},
      {u"-> Q1", u"", u"-> Q1", true},
      // the frame finds its queries in any letter case, so the rename follows
      {u"-> q1", u"Q1", u"-> Q2", true},
  };
  for (const Case& c : cases) {
    Source().SetMacroDataSource(c.before);
    // A new list for each case, so that its size is 1 or 0 for that case alone.
    std::vector<String> list;
    element_->DATA_HandleFrameQueryNames(c.oldName, u"Q2", &list);
    EXPECT_EQ(Source().MacroDataSource(), c.after);
    EXPECT_EQ(list.size(), c.listed ? 1u : 0u);
  }
}

TEST_F(PictureElementTest, ProblemsReportTheirSolution) {
  auto picture = TS_Stavix::CreateRuntime<TSClass_DrawPicture>(doc_.get());
  // Set directly, so the test covers the report alone and needs no failing picture.
  picture->GraphicADCs->ActProblem = u"gone";
  TSL_ProblemInfo info;
  picture->GetProblemInfo(info);
  EXPECT_EQ(info.TheProblem, 1);
  EXPECT_EQ(info.TheProblemStr, u"gone");
  EXPECT_EQ(info.TheLoesung, 3164);
}

TEST_F(PictureElementTest, ARasterPictureScalesToThePortalResolution) {
  auto picture = TS_Stavix::CreateRuntime<TSClass_DrawPicture>(doc_.get());
  TStavixStream& s = picture->DataSource()->PictureDataNeeded();
  s.Data() = Png(105, 297);
  picture->DataSource()->SetPictureType(gpt_mcm);
  picture->DataSource()->SetPictureSubType(TStavixImageFormat::sifmt_png);
  // Decodes the stored bytes, so that the pixel size of 105 x 297 is there for the scaling below.
  picture->DataSource()->PreparePictureClass();
  // Page 2100 x 2970 shown as 210 x 297 pixels: 10 page units per pixel.
  picture->ScaleToPortalResolution(210, 297);
  // 105 pixels x 10 = 1050 page units wide and 297 x 10 = 2970 high.
  EXPECT_EQ(picture->Basic()->XWide(), 1050);
  EXPECT_EQ(picture->Basic()->YWide(), 2970);
  // A width of zero gives no usable scale, so the call must leave the size as it was.
  picture->ScaleToPortalResolution(0, 297);  // nothing
  EXPECT_EQ(picture->Basic()->XWide(), 1050);
  // Ignores the pixel size and takes the page's left edge and its full width of 2100.
  picture->ScaleToPage();
  EXPECT_EQ(picture->Basic()->XPos(), 0);
  EXPECT_EQ(picture->Basic()->XWide(), 2100);
}

}  // namespace
}  // namespace stavix
