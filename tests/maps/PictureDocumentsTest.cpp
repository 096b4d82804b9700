// Variable pictures showing documents of a project database's archive: the
// documents of a name listed and prepared through the database, a name
// without document, and the map information a map document gets before it
// is prepared.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>

#include "LayoutTestElements.h"
#include "MapsTestSupport.h"
#include "core/StavixMessages.h"
#include "graphics/GfxRecording.h"
#include "graphics/Images.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicDocumentList.h"
#include "graphics/World.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicADCs.h"
#include "maps/TS_DrawVarPicture.h"
#include "maps/TS_PictureDataSource.h"
#include "model/ModelClasses.h"
#include "model/TS_SystemStructures.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

// A frame bound to a database.
class PictureDatabaseFrame : public TestLayoutGroup {
  STAVIX_CLASS(PictureDatabaseFrame, TestLayoutGroup)
 public:
  // Hands out the fixture's database without owning it, so TearDown drops the frame before it
  // drops the database.
  TPJO_Database* GetGroupDataBase() override { return Database; }
  TPJO_Database* Database = nullptr;
};
STAVIX_IMPLEMENT_CLASS(PictureDatabaseFrame, TestLayoutGroup)

namespace {

namespace fs = std::filesystem;

// Each test gets its own SQLite project and one variable picture that looks for documents by name;
// the tests differ in what they store and in the name they ask for.
class PictureDocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mapstest::EnsureMapClasses();
    static std::once_flag once;
    // The class registry outlives a single test while SetUp runs for each one, so the registration
    // is done once per process, ahead of the first CreateRuntime below.
    std::call_once(once, [] {
      RegisterLayoutTestClasses();
      RegisterStavixClass(PictureDatabaseFrame::StaticClassInfo(), 62631);
      AddModelClasses();
      AddDocumentArchiveClasses();
    });
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    CreateSystemStructures();
    SetADCMainObjectTypeDefs(std::make_shared<TADCObjectTypeDefs>());
    // Copied before the registration below can change the shared display services, so that
    // TearDown can put the earlier ones back.
    saved_ = PJO_DocumentDisplayServices();
    RegisterGraphicDocumentDisplay();
    // Process id and test name keep the directories of parallel runs and of different tests apart.
    dir_ = fs::temp_directory_path() / ("stavix-picdocs-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory left by an aborted run with the same process id would bring an old project.db
    // along.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The file is created empty and closed at the end of its block, before the connection opens
    // it; SQLite takes a file of zero length as a new, empty database.
    const fs::path path = dir_ / "project.db";
    { std::ofstream(path, std::ios::binary); }
    db_ = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"Project");
    db_->SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(path.string()), String(), true);
    db_->TABLES_CheckSystemTables(true);
    // Store adds its documents through this database, so the document tables have to exist before
    // a test body runs.
    db_->DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);

    // Built from the outside in, since each object is created with a plain pointer to the one
    // before it: graphic, frame, element.
    frame_ = TS_Stavix::CreateRuntime<PictureDatabaseFrame>(graphic_.get());
    frame_->Database = db_.get();
    element_ = TS_Stavix::CreateRuntime<TSClass_DrawVarPicture>(frame_.get());
    element_->Basic()->SetLayer(1);
    element_->SetElementPosition(100, 100, 400, 300);
    TSClass_PictureDataSource& s = *element_->DataSource();
    s.SetVarPictureSource(gvps_adc);
    s.SetPictureADCLink(gpadcl_database);
  }
  void TearDown() override {
    // Taken down in the reverse order of creation. The database goes after the objects that point
    // to it and before the directory, so its file is closed when it is removed.
    element_.reset();
    frame_.reset();
    graphic_.reset();
    PJO_DocumentDisplayServices() = saved_;
    db_.reset();
    fs::remove_all(dir_);
  }

  // Adds a document under fixed project and inventory ids, so the tests' documents differ only by
  // type, name and content. ADC_SIZE is set by hand and must match the bytes in the stream.
  void Store(const String& type, const String& name, const Bytes& content) {
    TADCObject d;
    d.ADC_PRJID = u"DBDEF";
    d.ADC_INVID = u"DATABASE";
    d.ADC_TYPE = type;
    d.ADC_NAME = name;
    d.ADC_DATA = std::make_unique<TMemoryStream>(content);
    d.ADC_SIZE = int32_t(content.size());
    db_->DOCUMENTS_AddDocument(d, true);
  }

  String Problem() const { return element_->GraphicADCs->ActProblem; }

  fs::path dir_;
  std::unique_ptr<TPJO_Database> db_;
  TPJO_DocumentDisplayServices saved_;
  // Created with the fixture object, so it already exists when SetUp builds the frame on it.
  StavixPtr<TSClass_Graphic> graphic_ = TS_Stavix::CreateRoot<TSClass_Graphic>();
  StavixPtr<PictureDatabaseFrame> frame_;
  StavixPtr<TSClass_DrawVarPicture> element_;
  TWO_System page_ = TWO_System::CreatePage(2100, 2970);
  TSL_DrawOptions options_;
};

TEST_F(PictureDocumentsTest, ADocumentOfTheNameIsPreparedAndDrawn) {
  Store(u"PNG", u"Core photo", SaveBitmapAsPNG(gfx::TBitmap(30, 10, 0xFF112233u), 90, 0));
  element_->DataSource()->SetPictureSourceMacro(u"Core photo");
  // This step only lists the documents: one match gives one page, but the problem text stays set
  // until drawing picks the document of the page.
  element_->CreateElementPictures();
  EXPECT_EQ(element_->DataSource()->PictureType(), gpt_adc);
  ASSERT_EQ(element_->GetPageC(), 1);
  EXPECT_EQ(Problem(), GetMessageFmt(2956, {String(u"Core photo")}));  // until a page finds its document

  gfx::RecordingDC dc{TRect{0, 0, 2100, 2970}};
  element_->DrawToDevice(&dc, nullptr, page_, options_, {});
  EXPECT_TRUE(element_->LastDrawOK);
  EXPECT_EQ(Problem(), u"");
  int bitmaps = 0;
  // The comparison counts as 1 or 0, so the sum is the number of bitmap records.
  for (const gfx::TRecord& r : dc.Recording().Records) bitmaps += r.Kind == gfx::RecordKind::Bitmap;
  EXPECT_EQ(bitmaps, 1);
  int32_t w = 0, h = 0;
  EXPECT_TRUE(element_->DataSource()->GetImageSize(w, h));
  EXPECT_EQ(w, 30);
}

// The archive is not empty here, so the problem comes from the name that does not match and not
// from a lack of documents.
TEST_F(PictureDocumentsTest, ANameWithoutDocumentIsAProblem) {
  Store(u"PNG", u"Core photo", SaveBitmapAsPNG(gfx::TBitmap(3, 3), 90, 0));
  element_->DataSource()->SetPictureSourceMacro(u"Site plan");
  element_->CreateElementPictures();
  EXPECT_EQ(element_->GetPageC(), 0);
  EXPECT_EQ(Problem(), u"No document with the name 'Site plan' could be found.");
  TSL_ProblemInfo info;
  element_->GetProblemInfo(info);
  EXPECT_EQ(info.TheProblem, 1);
  EXPECT_EQ(info.TheLoesung, 3164);
  gfx::RecordingDC dc{TRect{0, 0, 2100, 2970}};
  // Drawing without a document must still return normally and report the failure through
  // LastDrawOK.
  element_->DrawToDevice(&dc, nullptr, page_, options_, {});
  EXPECT_FALSE(element_->LastDrawOK);
}

TEST_F(PictureDocumentsTest, AMapDocumentGetsItsMapInformationBeforeItIsPrepared) {
  // Three bytes are enough, because the test looks at the map information attached to the document
  // and not at a drawn map.
  Store(u"SGM", u"Site map", Bytes{1, 2, 3});
  element_->DataSource()->SetPictureSourceMacro(u"Site map");
  element_->CreateElementPictures();
  element_->PreparePictureElement();
  TADCObject* doc = element_->DataSource()->CurrentADCObject;
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->ADC_EGISMapInfo, nullptr);
  EXPECT_EQ(doc->ADC_EGISMapInfo->FEGIS_MapLayout, element_->GetEGISMapLayout());
  // The element hands out the very object the document owns, not a copy, so the pointer is valid
  // only as long as the document keeps it.
  EXPECT_EQ(element_->EGIS_MapInfo(), doc->ADC_EGISMapInfo.get());
}

}  // namespace
}  // namespace stavix
