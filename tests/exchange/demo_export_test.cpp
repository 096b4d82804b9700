// The export methods over the demo: its project DEMO01 with three boreholes
// (and, for the SEP export, a well added without a SEP filter), the service
// core started over it. SEP files and catalogues are read back as text,
// shape and GeoJSON files through OGR.
#include <gtest/gtest.h>

#include <gdal.h>
#include <ogr_api.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DemoCoreFixture.h"
#include "ExportSupport.h"
#include "core/EStavixError.h"
#include "core/StavixIOUtils.h"
#include "exchange/PUB_ExportSEP.h"
#include "exchange/PUB_ExportSHP.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGIS_Map.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_SEPRecords.h"
#include "objects/TS_StavixObject.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableStructure.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"

namespace stavix {
namespace {

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream f(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
    lines.push_back(text.substr(start, p - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

class DemoExportTest : public DemoCoreFixture {
 protected:
  static void SetUpTestSuite() {
    StartDemoCore("exchange");
    if (!failure_.empty()) return;
    try {
      auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
      params->SetPrjID(u"DEMO01");
      params->SetPrjDatabaseName(u"Demo");
      TSClass_Databases* registry = StavixApplication()->GetDatabases();
      registry->InitConfigDataBases();
      project_ = registry->ProjectNeeded(*params);
      // a well: an object type without SEP filter
      well_ = project_->OBJECT_AddNew(u"WELL", TUnitType::tuc_metric, true, -1);
    } catch (const std::exception& e) {
      failure_ = std::string("demo project: ") + e.what();
    }
  }
  static void TearDownTestSuite() {
    project_ = nullptr;
    StopDemoCore();
  }
  void SetUp() override {
    DemoCoreFixture::SetUp();
    out_ = root_ / ("out_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(out_);
    savedFilter_ = SEPRecordServices().FindFilter;
    // the boreholes' filter: the long name on the record's first line
    filter_.HeadDesc = u"BOREHOLE";
    filter_.Entrys.assign(4, TSVO_SEPEntry(1, 1, 40, 0, 0));
    const TSClass_TableStructure* head = project_->ProjectDatabase->TABLES_GetHeadTabStructByOTDescriptor(u"BOREHOLE");
    ASSERT_NE(head, nullptr);
    filter_.Entrys.emplace_back(1, 1, 40, 0, uint8_t(head->FieldDefs()->FindFieldIndex(u"LONGNAME") + 1));
    SEPRecordServices().FindFilter = [this](const String& descriptor) -> const TSVO_SEPFltr* {
      return SameText(descriptor, filter_.HeadDesc) ? &filter_ : nullptr;
    };
  }
  void TearDown() override { SEPRecordServices().FindFilter = savedFilter_; }

  static StavixPtr<TSClass_StavixObject> Borehole(int32_t id) {
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    project_->OBJECT_LoadByID(*o, id, TTableTypeSet(), TTableTypeSet());
    return o;
  }
  // A method of the class owned by a list, offered for the node.
  template <class T>
  T* AddMethod(TSClass_PublicationMethods& list, exporttest::QueryNode& node) {
    auto* m = static_cast<T*>(list.AddClassToCollection(T::StaticClassInfo()));
    m->Database = project_->ProjectDatabase;
    m->SOMClass = node.Node;
    return m;
  }

  static inline TSClass_DatabaseProject* project_ = nullptr;
  static inline int32_t well_ = 0;
  std::filesystem::path out_;
  TSVO_SEPFltr filter_;
  std::function<const TSVO_SEPFltr*(const String&)> savedFilter_;
};

TEST_F(DemoExportTest, ASEPCatalogueLeavesOutObjectsWithoutSEPTypeOrFilter) {
  exporttest::QueryNode node(project_->ProjectDatabase, u"DEMO01", {{u"DEMO01", 1}, {u"DEMO01", well_}, {u"DEMO01", 3}},
                             u"Demo");
  auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
  auto* sep = AddMethod<TSClass_PublicationMethodExportSEP>(*list, node);
  sep->SetExportType(texpst_Catalog);
  sep->OutputDestination = FromUtf8((out_ / "CATALOG.SEP").string());
  std::vector<std::string> progress;
  int ends = 0;
  sep->OnExportProgress = [&](int32_t done, int32_t count, const String& text) {
    progress.push_back(std::to_string(done) + "/" + std::to_string(count) + " " + ToUtf8(text));
  };
  sep->OnExportProgressEnd = [&](TS_Stavix*) { ++ends; };
  sep->Run();
  EXPECT_EQ(progress, (std::vector<std::string>{"1/3 DEMO01/1", "2/3 DEMO01/" + std::to_string(well_), "3/3 DEMO01/3"}));
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(Lines(ReadText(out_ / "CATALOG.NHY")), (std::vector<std::string>{"00001.HY", "00003.HY"}));
  const std::string catalogue = ReadText(out_ / "CATALOG.SEP");
  EXPECT_NE(catalogue.find("Borehole 1"), std::string::npos) << catalogue;
  EXPECT_NE(catalogue.find("Borehole 3"), std::string::npos) << catalogue;
  EXPECT_EQ(catalogue.find("Borehole 2"), std::string::npos) << catalogue;
}

TEST_F(DemoExportTest, SEPSingleFilesAreNamedByPrefixAndPosition) {
  exporttest::QueryNode node(project_->ProjectDatabase, u"DEMO01", {{u"DEMO01", well_}, {u"DEMO01", 2}}, u"Demo");
  auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
  auto* sep = AddMethod<TSClass_PublicationMethodExportSEP>(*list, node);
  EXPECT_EQ(sep->ExportType(), texpst_SingleFiles);
  std::filesystem::create_directories(out_ / "OUT");
  sep->OutputDestination = FromUtf8((out_ / "OUT" / "X").string());
  sep->Run();
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(out_ / "OUT")) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, (std::vector<std::string>{"X00002.HY"}));
  EXPECT_NE(ReadText(out_ / "OUT" / "X00002.HY").find("Borehole 2"), std::string::npos);
}

TEST_F(DemoExportTest, SEPExportWithoutExecutedQueryWritesNothing) {
  auto node = TS_Stavix::CreateRoot<somtest::TestNode>();
  auto sep = TS_Stavix::CreateRoot<TSClass_PublicationMethodExportSEP>();
  sep->SOMClass = node.get();
  sep->SetExportType(texpst_Catalog);
  sep->OutputDestination = FromUtf8((out_ / "NONE.SEP").string());
  int ends = 0;
  sep->OnExportProgressEnd = [&](TS_Stavix*) { ++ends; };
  sep->Run();
  EXPECT_FALSE(std::filesystem::exists(out_ / "NONE.SEP"));
  EXPECT_EQ(ends, 0);
}

// The points of a written GIS file.
int FeatureCount(const std::filesystem::path& file) {
  GDALAllRegister();
  GDALDatasetH ds = GDALOpenEx(file.string().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (!ds) return -1;
  OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
  int n = 0;
  OGR_L_ResetReading(layer);
  while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
    OGRGeometryH g = OGR_F_GetGeometryRef(f);
    if (g && wkbFlatten(OGR_G_GetGeometryType(g)) == wkbPoint) ++n;
    OGR_F_Destroy(f);
  }
  GDALClose(ds);
  return n;
}

TEST_F(DemoExportTest, ShapeExportWritesTheQueryPointsToTheFileTheAutomationCallerNames) {
  struct Case {
    const char* File;
  } cases[] = {{"boreholes.shp"}, {"boreholes.json"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    exporttest::QueryNode node(project_->ProjectDatabase, u"DEMO01", {{u"DEMO01", 1}, {u"DEMO01", 2}, {u"DEMO01", 3}},
                               u"Demo");
    auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
    list->COMParams = u"Other=1\r\nFileName=" + FromUtf8((out_ / c.File).string());
    auto* shp = AddMethod<TSClass_PublicationMethodExportSHP>(*list, node);
    shp->SetProduceMode(TSHPProduceMode::prod_Points);
    shp->CreateLayer();
    ASSERT_NE(shp->ResultLayer(), nullptr);
    EXPECT_EQ(shp->StavixMap()->GetMapLoadErrorsText(), u"");
    shp->Run();
    EXPECT_TRUE(shp->ExportOK);
    EXPECT_EQ(FeatureCount(out_ / c.File), 3);
  }
}

TEST_F(DemoExportTest, ShapeExportWithoutFileNameAsksTheDialog) {
  exporttest::QueryNode node(project_->ProjectDatabase, u"DEMO01", {{u"DEMO01", 1}}, u"Demo");
  auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
  auto* shp = AddMethod<TSClass_PublicationMethodExportSHP>(*list, node);
  shp->SetProduceMode(TSHPProduceMode::prod_Points);
  shp->CreateLayer();
  // no one answers: nothing is written
  shp->Run();
  EXPECT_FALSE(shp->ExportOK);
  // an answered dialog names the file
  String filter;
  const std::filesystem::path chosen = out_ / "chosen.shp";
  FileDialogHooks().Run = [&](TFileDialogRequest& r) {
    filter = r.Filter;
    r.FileName = FromUtf8(chosen.string());
    return true;
  };
  shp->Run();
  FileDialogHooks().Run = nullptr;
  EXPECT_TRUE(shp->ExportOK);
  EXPECT_EQ(filter, u"Shape (*.shp;)|*.shp");
  EXPECT_EQ(FeatureCount(chosen), 1);
}

TEST_F(DemoExportTest, ShapeExportBuildsNothingWithoutModeAndRefusesAFolderWithoutCrossSections) {
  exporttest::QueryNode node(project_->ProjectDatabase, u"DEMO01", {{u"DEMO01", 1}}, u"Demo");
  auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
  auto* shp = AddMethod<TSClass_PublicationMethodExportSHP>(*list, node);
  shp->CreateLayer();
  EXPECT_EQ(shp->ResultLayer(), nullptr);
  shp->Run();
  EXPECT_FALSE(shp->ExportOK);
  // lines: the folder's documents are no cross-section graphics
  shp->SetProduceMode(TSHPProduceMode::prod_Lines);
  shp->ADCIDs = {u"x", u"999999"};
  try {
    shp->CreateLayer();
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 8559);
  }
}

TEST(NormalizeLayerFieldNamesTest, NamesBecomeValidAndUniqueKeepingWidthAndDecimals) {
  gk::GkVectorLayer layer;
  struct Case {
    const char16_t* Name;
    const char16_t* Expected;
  } cases[] = {{u"STAVIX_LOC_LOCREG.SHORTNAME", u"SHORTNAME"}, {u"X-COORD (m)", u"X_COORD__m"},
               {u"1ST", u"F1ST"},  {u"LOCREG.LONGNAMEOFTHEBOREHOLE", u"LONGNAMEOF"},
               {u"B.LONGNAMEOFTHEWELL", u"LONGNAMEO1"}, {u"DELETED", u"DELETED"}, {u"shortname", u"shortname1"}};
  for (const Case& c : cases) layer.AddField(c.Name, gk::GkFieldType::Float, 12, 3);
  layer.DeleteField(5);
  NormalizeLayerFieldNames(layer);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(layer.Fields()[i].Name, cases[i].Expected);
    EXPECT_EQ(layer.Fields()[i].Width, 12);
    EXPECT_EQ(layer.Fields()[i].Decimals, 3);
  }
}

}  // namespace
}  // namespace stavix
