// The export methods over the demo: its project DEMO01 with three boreholes
// (and, for the SEP export, a well added without a SEP filter), the service
// core started over it. SEP files and catalogues are read back as text,
// shape and GeoJSON files through OGR.
#include <gtest/gtest.h>

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>
#include <cpl_conv.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DemoCoreFixture.h"
#include "DemoQuery.h"
#include "ExportSupport.h"
#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/StavixIOUtils.h"
#include "XlsxReader.h"
#include "core/Ext_Str.h"
#include "core/StavixMsg.h"
#include "exchange/PUB_ExportGMS.h"
#include "exchange/PUB_ExportMES.h"
#include "exchange/PUB_ExportSEP.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "exchange/PUB_ExportSHP.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGIS_Map.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_SEPRecords.h"
#include "objects/TS_StavixObject.h"
#include "objecttree/TSOMDB_MesNodes.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableStructure.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_Selector.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

// Binary mode keeps the CR LF pairs that Lines splits at. A file that cannot be opened gives an
// empty string, so a missing file shows up as missing text in the comparison.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream f(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Splits at CR LF and drops the pair. A last line without an ending is kept, but no empty line is
// added after a final ending: "a\r\nb" gives two lines and "a\r\n" gives one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
    lines.push_back(text.substr(start, p - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The demo core, the project and the added well are made once and shared by the tests of a suite.
// Each test gets its own output folder and puts its own SEP filter look-up in place of the
// registered one, which TearDown puts back.
class DemoExportTest : public DemoCoreFixture {
 protected:
  static void SetUpTestSuite() {
    StartDemoCore("exchange");
    // Without a running core the registry below cannot be used. The reason stays in failure_, as
    // does the text of an exception from opening the project.
    if (!failure_.empty()) return;
    try {
      auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
      params->SetPrjID(u"DEMO01");
      params->SetPrjDatabaseName(u"Demo");
      TSClass_Databases* registry = StavixApplication()->GetDatabases();
      // The configured databases have to be in the registry before the project is asked for by its
      // id and database name.
      registry->InitConfigDataBases();
      project_ = registry->ProjectNeeded(*params);
      // a well: an object type without SEP filter
      well_ = project_->OBJECT_AddNew(u"WELL", TUnitType::tuc_metric, true, -1);
    } catch (const std::exception& e) {
      failure_ = std::string("demo project: ") + e.what();
    }
  }
  static void TearDownTestSuite() {
    // The pointer is cleared and not deleted: the project came from the registry, and the pointer
    // must not be used once the core is stopped.
    project_ = nullptr;
    StopDemoCore();
  }
  void SetUp() override {
    DemoCoreFixture::SetUp();
    // The folder carries the name of the running test, so files written by one test cannot satisfy
    // or disturb a check in another.
    out_ = root_ / ("out_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(out_);
    // The look-up belongs to a shared service that outlives this object, so the previous function
    // has to be kept for TearDown.
    savedFilter_ = SEPRecordServices().FindFilter;
    // the boreholes' filter: the long name on the record's first line
    filter_.HeadDesc = u"BOREHOLE";
    filter_.Entrys.assign(4, TSVO_SEPEntry(1, 1, 40, 0, 0));
    const TSClass_TableStructure* head = project_->ProjectDatabase->TABLES_GetHeadTabStructByOTDescriptor(u"BOREHOLE");
    // The head table is needed in the next line to find the position of LONGNAME, so a missing
    // table ends the set-up here.
    ASSERT_NE(head, nullptr);
    // The last value is the index of the field plus one, so an index of 4 is stored as 5. The four
    // entries before it carry 0 there.
    filter_.Entrys.emplace_back(1, 1, 40, 0, uint8_t(head->FieldDefs()->FindFieldIndex(u"LONGNAME") + 1));
    // The function returns the address of a member and captures this, so it may be called only
    // while this test object lives. Any descriptor other than BOREHOLE gives null, which is how
    // the well comes to have no filter.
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
    // The cast holds because the list is given the class information of T itself. The list owns
    // the method, so the pointer is good for as long as the list lives.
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

// The well stands between two boreholes, which shows what a skipped object does to the progress,
// the numbering and the files written.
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
  // The skipped well is still counted and reported, so the progress runs to 3/3 although two
  // objects are written.
  EXPECT_EQ(progress, (std::vector<std::string>{"1/3 DEMO01/1", "2/3 DEMO01/" + std::to_string(well_), "3/3 DEMO01/3"}));
  EXPECT_EQ(ends, 1);
  // The list of record names is written beside the catalogue under the same base name. The well
  // leaves a gap at 00002; the later name does not move up.
  EXPECT_EQ(Lines(ReadText(out_ / "CATALOG.NHY")), (std::vector<std::string>{"00001.HY", "00003.HY"}));
  const std::string catalogue = ReadText(out_ / "CATALOG.SEP");
  EXPECT_NE(catalogue.find("Borehole 1"), std::string::npos) << catalogue;
  EXPECT_NE(catalogue.find("Borehole 3"), std::string::npos) << catalogue;
  // Borehole 2 is not part of the query, so its name must not turn up in the catalogue.
  EXPECT_EQ(catalogue.find("Borehole 2"), std::string::npos) << catalogue;
}

TEST_F(DemoExportTest, SEPSingleFilesAreNamedByPrefixAndPosition) {
  exporttest::QueryNode node(project_->ProjectDatabase, u"DEMO01", {{u"DEMO01", well_}, {u"DEMO01", 2}}, u"Demo");
  auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
  auto* sep = AddMethod<TSClass_PublicationMethodExportSEP>(*list, node);
  // A new method exports single files unless told otherwise, so this test does not set the type.
  EXPECT_EQ(sep->ExportType(), texpst_SingleFiles);
  std::filesystem::create_directories(out_ / "OUT");
  // For single files the destination is a prefix and not a file: the folder OUT and the letter X,
  // to which the five-digit number and .HY are added. The folder itself is created beforehand.
  sep->OutputDestination = FromUtf8((out_ / "OUT" / "X").string());
  sep->Run();
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(out_ / "OUT")) files.push_back(e.path().filename().string());
  // The well in first place produces no file, and the file of the borehole keeps the number 2.
  // With a single expected entry the unspecified order of the directory does not matter.
  EXPECT_EQ(files, (std::vector<std::string>{"X00002.HY"}));
  EXPECT_NE(ReadText(out_ / "OUT" / "X00002.HY").find("Borehole 2"), std::string::npos);
}

TEST_F(DemoExportTest, SEPExportWithoutExecutedQueryWritesNothing) {
  // This node is used as it was created, with no query executed for it, and the method stands on
  // its own without a list.
  auto node = TS_Stavix::CreateRoot<somtest::TestNode>();
  auto sep = TS_Stavix::CreateRoot<TSClass_PublicationMethodExportSEP>();
  sep->SOMClass = node.get();
  sep->SetExportType(texpst_Catalog);
  sep->OutputDestination = FromUtf8((out_ / "NONE.SEP").string());
  int ends = 0;
  sep->OnExportProgressEnd = [&](TS_Stavix*) { ++ends; };
  sep->Run();
  EXPECT_FALSE(std::filesystem::exists(out_ / "NONE.SEP"));
  // The end handler is not called either, so a host cannot count on it to learn that a run is
  // over.
  EXPECT_EQ(ends, 0);
}

// The points of a written GIS file.
int FeatureCount(const std::filesystem::path& file) {
  // Drivers have to be registered before a file can be opened, and calling this again for the next
  // file does no harm.
  GDALAllRegister();
  GDALDatasetH ds = GDALOpenEx(file.string().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  // -1 marks a file that cannot be opened and keeps it apart from a layer without points, which
  // gives 0.
  if (!ds) return -1;
  OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
  int n = 0;
  OGR_L_ResetReading(layer);
  while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
    OGRGeometryH g = OGR_F_GetGeometryRef(f);
    // wkbFlatten takes off the Z and M variants, so a point with an elevation counts as a point
    // too. The geometry belongs to the feature and must be used before the feature is destroyed.
    if (g && wkbFlatten(OGR_G_GetGeometryType(g)) == wkbPoint) ++n;
    OGR_F_Destroy(f);
  }
  GDALClose(ds);
  return n;
}

// True when OGR identifies the coordinate system of the written file's
// layer as that EPSG code (a match it is sure of).
bool LayerHasEPSG(const std::filesystem::path& file, const char* code) {
  GDALAllRegister();
  GDALDatasetH ds = GDALOpenEx(file.string().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (!ds) return false;
  bool found = false;
  // The reference belongs to the layer and is not released here. It also means the data set has to
  // stay open until the matches have been looked at.
  if (OGRSpatialReferenceH have = OGR_L_GetSpatialRef(GDALDatasetGetLayer(ds, 0))) {
    int count = 0;
    int* confidence = nullptr;
    // Two results have to be freed in different ways: the array of matches with OSRFreeSRSArray
    // and the confidence values with CPLFree.
    OGRSpatialReferenceH* matches = OSRFindMatches(have, nullptr, &count, &confidence);
    for (int i = 0; i < count; ++i) {
      const char* authority = OSRGetAuthorityCode(matches[i], nullptr);
      // A match counts from a confidence of 70 out of 100 upwards. A system may have no authority
      // code, so the pointer is tested before it is turned into a string.
      found = found || (confidence[i] >= 70 && authority && std::string(authority) == code);
    }
    if (matches) OSRFreeSRSArray(matches);
    CPLFree(confidence);
  }
  GDALClose(ds);
  return found;
}

// The same export runs once to a shape file and once to a JSON file; the two cases differ in the
// extension and in who builds the layer.
TEST_F(DemoExportTest, ShapeExportWritesTheQueryPointsToTheFileTheAutomationCallerNames) {
  struct Case {
    const char* File;
  } cases[] = {{"boreholes.shp"}, {"boreholes.json"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    exporttest::QueryNode node(project_->ProjectDatabase, u"DEMO01", {{u"DEMO01", 1}, {u"DEMO01", 2}, {u"DEMO01", 3}},
                               u"Demo");
    auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
    // The parameters of the caller are lines of the form name=value. FileName stands second on
    // purpose, so it has to be found by its name and not by its place.
    list->COMParams = u"Other=1\r\nFileName=" + FromUtf8((out_ / c.File).string());
    auto* shp = AddMethod<TSClass_PublicationMethodExportSHP>(*list, node);
    shp->SetProduceMode(TSHPProduceMode::prod_Points);
    // the host builds the layer, or the run does
    if (c.File == std::string("boreholes.shp")) {
      // In the shape case the layer exists before Run, which then has to use it; in the JSON case
      // Run has to build it by itself.
      shp->CreateLayer();
      ASSERT_NE(shp->ResultLayer(), nullptr);
    }
    shp->Run();
    ASSERT_NE(shp->ResultLayer(), nullptr);
    EXPECT_EQ(shp->StavixMap()->GetMapLoadErrorsText(), u"");
    EXPECT_TRUE(shp->ExportOK);
    // One point for each borehole of the query, read back from the file and not from the layer in
    // memory.
    EXPECT_EQ(FeatureCount(out_ / c.File), 3);
    // every demo borehole carries EPSG 31467: the layer has that system
    EXPECT_TRUE(LayerHasEPSG(out_ / c.File, "31467"));
  }
}

TEST_F(DemoExportTest, ShapeExportOfTheDemoQueryRunsItAndALayerThatCannotBeBuiltSaysWhy) {
  // the demo's stored query "All boreholes"
  exporttest::QueryNode node(project_->ProjectDatabase, u"DEMO01", {});
  // The node starts without objects and gets its query from the stored definition file.
  node.Query->LoadStavixClassFromFile(ToUtf8(StavixConfig()->GetConfigSystem()->QueryDefFolder() + kDemoQueryFileName));
  // The query selects by SQL and has not been executed yet, so the three points below show that
  // Run executes it.
  ASSERT_EQ(node.Query->GetQueryExecuteType(), TSQ_QueryExecuteType::sqqet_sqlselect);
  auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
  list->COMParams = u"FileName=" + FromUtf8((out_ / "all.shp").string());
  auto* shp = AddMethod<TSClass_PublicationMethodExportSHP>(*list, node);
  shp->SetProduceMode(TSHPProduceMode::prod_Points);
  shp->Run();
  EXPECT_TRUE(shp->ExportOK);
  EXPECT_EQ(FeatureCount(out_ / "all.shp"), 3);

  // a query without the fields a map layer needs
  exporttest::QueryNode plain(project_->ProjectDatabase, u"DEMO01", {});
  // This query asks for the register by project id alone, so its result cannot be turned into a
  // layer.
  plain.Query->InitSimpleLocQuery(u"STAVIX_LOC_LOCREG", u"STAVIX_LOC_LOCREG.PRJ_ID", u"='DEMO01'", true);
  auto* failing = AddMethod<TSClass_PublicationMethodExportSHP>(*list, plain);
  failing->SetProduceMode(TSHPProduceMode::prod_Points);
  // The method reads the parameters from its list at the time of the run, so a change after
  // AddMethod still counts.
  list->COMParams = u"FileName=" + FromUtf8((out_ / "none.shp").string());
  // The failure reaches the caller as an exception. ExportOK stays false and no file with the
  // given name is left behind.
  EXPECT_THROW(failing->Run(), EStavixError);
  EXPECT_FALSE(failing->ExportOK);
  EXPECT_FALSE(std::filesystem::exists(out_ / "none.shp"));
}

TEST_F(DemoExportTest, ShapeExportWithoutFileNameAsksTheDialog) {
  exporttest::QueryNode node(project_->ProjectDatabase, u"DEMO01", {{u"DEMO01", 1}}, u"Demo");
  auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
  auto* shp = AddMethod<TSClass_PublicationMethodExportSHP>(*list, node);
  shp->SetProduceMode(TSHPProduceMode::prod_Points);
  // The layer is built ahead, so the runs below differ in nothing but the answer of the dialog.
  shp->CreateLayer();
  // no one answers: nothing is written
  shp->Run();
  // Without an answer the run ends quietly: ExportOK is false and there is no exception.
  EXPECT_FALSE(shp->ExportOK);
  // an answered dialog names the file
  String filter;
  const std::filesystem::path chosen = out_ / "chosen.shp";
  // The hook plays the user: it notes the filter it was offered, fills in a file name and returns
  // true for an accepted dialog. It holds references to local variables, so it is removed right
  // after the run.
  FileDialogHooks().Run = [&](TFileDialogRequest& r) {
    filter = r.Filter;
    r.FileName = FromUtf8(chosen.string());
    return true;
  };
  // The same method can run again after a cancelled dialog and still has its layer.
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
  // No produce mode has been set yet, so CreateLayer leaves the result null instead of throwing,
  // and the run after it reports no success.
  shp->CreateLayer();
  EXPECT_EQ(shp->ResultLayer(), nullptr);
  shp->Run();
  EXPECT_FALSE(shp->ExportOK);
  // lines: the folder's documents are no cross-section graphics
  shp->SetProduceMode(TSHPProduceMode::prod_Lines);
  shp->ADCIDs = {u"x", u"999999"};
  try {
    // With lines as the mode, the call throws error 8559 when none of the given entries can be
    // used as a cross-section.
    shp->CreateLayer();
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 8559);
  }
}

// ---------------------------------------------------------------- measurement data

// The CSV lines split at the list separator (no field of the demo holds one).
std::vector<std::vector<std::string>> ReadCSV(const std::filesystem::path& file,
                                              char sep = char(Ext_Str::DefaultLocaleSettings().ListSeparator)) {
  std::vector<std::vector<std::string>> rows;
  std::string text = ReadText(file);
  // A byte order mark would otherwise stick to the first header cell, and a search for that column
  // name would fail.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text = text.substr(3);
  for (std::string line : Lines(text)) {
    // Lines splits at CR LF only, so a bare line feed at the end of the text is still attached to
    // the last line.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::vector<std::string> row;
    size_t start = 0;
    // Cuts at each separator and adds the rest after the loop, so two separators give three cells
    // and a separator at the end gives an empty last cell. Outer quotes are taken off afterwards.
    for (size_t p; (p = line.find(sep, start)) != std::string::npos; start = p + 1) row.push_back(line.substr(start, p - start));
    row.push_back(line.substr(start));
    for (auto& cell : row)
      if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') cell = cell.substr(1, cell.size() - 2);
    rows.push_back(row);
  }
  return rows;
}

bool Has(const std::vector<std::string>& row, const std::string& v) {
  return std::find(row.begin(), row.end(), v) != row.end();
}

// A number cell with either decimal separator.
bool HasNumber(const std::vector<std::string>& row, std::string v) {
  if (Has(row, v)) return true;
  std::replace(v.begin(), v.end(), '.', ',');
  return Has(row, v);
}

// The ids are put together from the project, the four-digit number of the borehole and the name of
// the sample: DEMO01, 0001 and PRB001. The third constant names a sample of borehole 2 that has no
// values of the exported type.
const String kSample1 = u"DEMO010001PRB001";
const String kSample2 = u"DEMO010001PRB002";
const String kNoValues = u"DEMO010002PRB001";

// Adds to the export fixture a settings file for each test, since a run of the measurement export
// stores its options and a new method picks them up again.
class DemoMesExportTest : public DemoExportTest {
 protected:
  // the settings the method stores go to a file of the test
  void SetUp() override {
    // The base set-up has to come first, because it creates out_, where the settings file goes.
    DemoExportTest::SetUp();
    SetSettingsFileName((out_ / "settings.ini").string());
  }
  void TearDown() override {
    // The file name is reset before the base fixture is torn down, so later tests do not go on
    // using the settings of this one.
    SetSettingsFileName(std::string());
    DemoExportTest::TearDown();
  }
  // Builds a method with known options for one format. They are set explicitly because a new
  // method starts with whatever an earlier run has stored. Each call replaces list_, the owner of
  // the method, so a returned pointer is good only until the next call.
  TSClass_PublicationMethodExportMES* Method(exporttest::MesQueryNode& node, TMESExportFileFormat format) {
    list_ = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
    auto* m = static_cast<TSClass_PublicationMethodExportMES*>(
        list_->AddClassToCollection(TSClass_PublicationMethodExportMES::StaticClassInfo()));
    m->Database = project_->ProjectDatabase;
    m->SOMClass = node.Node;
    m->SetDataTypeDescriptor(u"W01");
    m->SetOutputFormat(format);
    m->SetExportIdFields(false);
    // Keeps the run from opening the written file in a spreadsheet program.
    m->ExportOptions_Excel()->SetStartExcel(false);
    m->ExportOptions_Excel()->SetMesPointWorkSheets(false);
    return m;
  }
  StavixPtr<TSClass_PublicationMethods> list_;
};

TEST_F(DemoMesExportTest, CSVStartsWithTheFirstPointWithValuesAndLeavesOutTheIdColumns) {
  // The point without values is put first, so the export cannot take its columns from the first
  // point of the query without looking at the values.
  exporttest::MesQueryNode node(project_->ProjectDatabase, {kNoValues, kSample1, kSample2});
  for (bool ids : {false, true}) {
    SCOPED_TRACE(ids);
    auto* m = Method(node, meff_CSV);
    const std::filesystem::path file = out_ / (ids ? "ids.csv" : "plain.csv");
    m->SetExportIdFields(ids);
    m->ExportOptions_CSV()->SetOutFileName(FromUtf8(file.string()));
    ASSERT_TRUE(m->GetExecuteEnabled());
    m->Run();
    // Three points are asked for and two counted: a point without values does not count as
    // exported.
    EXPECT_EQ(m->ExportCount(), 2);
    const auto rows = ReadCSV(file);
    // One header line and one line for each of the two samples with values. The rows are indexed
    // below, so the size has to be right first.
    ASSERT_EQ(rows.size(), 3u);
    // The id columns go together with the flag: present in the run with ids, absent in the run
    // without.
    for (const char* column : {"PRJ_ID", "LOCID", "INVID", "LOCREG_INVID", "SMPID"})
      EXPECT_EQ(Has(rows[0], column), ids) << column;
    EXPECT_EQ(Has(rows[0], "STAVIXGUID"), ids);
    EXPECT_TRUE(Has(rows[0], "LONGNAME"));
    EXPECT_TRUE(Has(rows[0], "INVZBEG"));
    EXPECT_TRUE(Has(rows[1], "Borehole 1"));
    // The pH value tells the samples apart, as both rows carry the same borehole name.
    EXPECT_TRUE(HasNumber(rows[1], "7.2")) << "the first sample first";
    EXPECT_TRUE(HasNumber(rows[2], "7.4"));
    if (ids) {
      EXPECT_TRUE(Has(rows[1], ToUtf8(kSample1)));
    }
  }
}

TEST_F(DemoMesExportTest, SpreadsheetGivesEachPointWithValuesItsWorksheetWithItsHeader) {
  exporttest::MesQueryNode node(project_->ProjectDatabase, {kNoValues, kSample1, kSample2});
  auto* m = Method(node, meff_Excel);
  const std::filesystem::path file = out_ / "points.xlsx";
  m->ExportOptions_Excel()->SetOutFileName(FromUtf8(file.string()));
  m->ExportOptions_Excel()->SetMesPointWorkSheets(true);
  m->ExportOptions_Excel()->SetHeaderType(meh_Shortname);
  m->Run();
  // The names come from the sample part of the id, and the point without values gets no sheet, so
  // the sheets are numbered 1 and 2 without a gap.
  EXPECT_EQ(xlsxtest::ReadSheet(file.string(), 1).SheetNames, (std::vector<std::string>{"P PRB001", "P PRB002"}));
  // every sheet: the header in row 1, its point's one value row below it
  struct Case {
    int Sheet;
    double PH;
  };
  for (const Case& c : {Case{1, 7.2}, Case{2, 7.4}}) {
    SCOPED_TRACE(c.Sheet);
    const xlsxtest::ReadBook book = xlsxtest::ReadSheet(file.string(), c.Sheet);
    std::map<std::string, std::string> header;  // name -> column letters
    std::set<std::string> rows;
    for (const auto& [ref, cell] : book.Cells) {
      // A cell reference has letters for the column and digits for the row, so "AB12" splits at
      // position 2 into AB and 12.
      const size_t digit = ref.find_first_of("0123456789");
      rows.insert(ref.substr(digit));
      // The header maps each column name to its letters. Appending "2" then addresses the value
      // below it: a PH column at C is read from C2.
      if (ref.substr(digit) == "1") header[cell.Text] = ref.substr(0, digit);
    }
    // Exactly two rows are in use, so neither a second header nor the value of the other sample
    // has slipped into the sheet.
    EXPECT_EQ(rows, (std::set<std::string>{"1", "2"}));
    ASSERT_EQ(header.count("PH"), 1u);
    ASSERT_EQ(header.count("LONGNAME"), 1u);
    EXPECT_EQ(header.count("PRJ_ID"), 0u);
    ASSERT_EQ(book.Cells.count(header["PH"] + "2"), 1u);
    // The numbers are compared without tolerance, so the value must come back from the file as the
    // same double.
    EXPECT_EQ(book.Cells.at(header["PH"] + "2").Number, c.PH);
    EXPECT_EQ(book.Cells.at(header["LONGNAME"] + "2").Text, "Borehole 1");
  }
}

// The same five samples are exported twice, once through a selection below the query node and once
// through the node itself, so that the effect of the selector can be told from that of the query.
TEST_F(DemoMesExportTest, AMeasurementSelectionExportsOnlyTheValuesItsSelectorsKeep) {
  // the five samples of borehole 1 with pH 7.2, 7.4, 7.1, 6.9 and 6.8
  std::vector<String> samples;
  for (int i = 1; i <= 5; ++i) samples.push_back(u"DEMO010001PRB00" + String(1, char16_t(u'0' + i)));
  exporttest::MesQueryNode node(project_->ProjectDatabase, samples);
  // The selection is created as a child of the query node and belongs to it, so it has its samples
  // from there.
  auto* selection = static_cast<TSOMDB_MesSelection*>(
      node.Node->AddClassToCollection(TSOMDB_MesSelection::StaticClassInfo()));
  auto pre = TS_Stavix::CreateRoot<TSClass_PreSelection>();
  pre->SetSelectionName(u"Above 7");
  TSClass_Selector* selector = pre->Selectors()->AddSelector();
  selector->SetSelectionObject(u"W01");
  // The field stands between dollar signs and the parameter is a placeholder. With the default
  // value 7 the condition reads PH > 7: 7.2, 7.4 and 7.1 pass, 6.9 and 6.8 do not.
  selector->SetExpressionMacro(u"$PH$ > %NUMERICPARAM");
  selector->SetSelectorDefaultParam(u"7");
  // A plain pointer is stored here while pre keeps the object, so pre has to live until the last
  // run is over.
  selection->PSelection = pre.get();

  struct Case {
    const char* Name;
    TSOM_Elementar* Node;
    std::vector<std::string> PH;
  };
  for (const Case& c : {Case{"selection", selection, {"7.2", "7.4", "7.1"}},
                        Case{"query", node.Node, {"7.2", "7.4", "7.1", "6.9", "6.8"}}}) {
    SCOPED_TRACE(c.Name);
    auto* m = Method(node, meff_CSV);
    // Replaces the query node set by Method. In the second case it is the query node again, which
    // must ignore the selection hanging below it.
    m->SOMClass = c.Node;
    const std::filesystem::path file = out_ / (std::string(c.Name) + ".csv");
    m->ExportOptions_CSV()->SetOutFileName(FromUtf8(file.string()));
    m->Run();
    EXPECT_EQ(m->ExportCount(), int32_t(c.PH.size()));
    const auto rows = ReadCSV(file);
    ASSERT_EQ(rows.size(), c.PH.size() + 1) << ReadText(file);
    // If there is no PH column the search ends at the end of the row and the index equals its
    // size, which the next check catches before the index is used.
    const size_t ph = size_t(std::find(rows[0].begin(), rows[0].end(), "PH") - rows[0].begin());
    ASSERT_LT(ph, rows[0].size());
    for (size_t r = 0; r < c.PH.size(); ++r) {
      std::string value = rows[r + 1][ph];
      // std::stod stops at a comma under the default C locale and would read "7,2" as 7, so the
      // decimal separator is made a point first.
      std::replace(value.begin(), value.end(), ',', '.');
      EXPECT_DOUBLE_EQ(std::stod(value), std::stod(c.PH[r])) << r;
    }
  }
}

TEST_F(DemoMesExportTest, GMSWritesATopRowAndTwoRowsPerSampleSortedByName) {
  // The samples are passed in reverse order, so the position of the top row cannot come from the
  // order of the query.
  exporttest::MesQueryNode node(project_->ProjectDatabase, {kSample2, kSample1});
  for (bool ids : {true, false}) {
    SCOPED_TRACE(ids);
    auto* m = Method(node, meff_GMS);
    m->SetExportIdFields(ids);
    const TSClass_MeasurementDataType* w01 =
        MEASUREMENTS_DatabaseINV(*project_->ProjectDatabase)->FindDataType(u"W01");
    ASSERT_NE(w01, nullptr);
    // The parameters to export are taken over from the data type as a whole, which is how the PH
    // column gets into the file.
    m->ParameterSelection()->AssignClass(w01);
    const std::filesystem::path file = out_ / (ids ? "gms_ids.csv" : "gms.csv");
    m->ExportOptions_GMS()->SetOutFileName(FromUtf8(file.string()));
    m->Run();
    // This format has a comma between its fields whatever the list separator of the locale is.
    const auto rows = ReadCSV(file, ',');
    // A header, one top row for the borehole and two rows for each of the two samples: 1 + 1 + 2 *
    // 2 = 6.
    ASSERT_EQ(rows.size(), 6u) << ReadText(file);
    ASSERT_GE(rows[0].size(), 5u) << ReadText(file);
    EXPECT_EQ(rows[0][0], "Borehole name");
    EXPECT_EQ(rows[0][1], "X");
    const int ph = int(std::find(rows[0].begin(), rows[0].end(), "PH") - rows[0].begin());
    ASSERT_LT(size_t(ph), rows[0].size());
    std::vector<double> z;
    std::vector<std::string> values;
    for (size_t r = 1; r < rows.size(); ++r) {
      ASSERT_EQ(rows[r].size(), rows[0].size()) << ReadText(file);
      EXPECT_EQ(rows[r][0], "Borehole 1");
      z.push_back(std::stod(rows[r][3]));
      values.push_back(rows[r][size_t(ph)]);
    }
    // the top row of the borehole (its elevation) first, then per sample
    // its top (with the values) and bottom; depths become elevations only
    // when the record is found by its INVID
    const double top = z[0];
    EXPECT_NEAR(top, 52.4, 1e-6);
    std::vector<double> found(z.begin() + 1, z.end());
    std::vector<double> expected;
    // The samples reach from 3.2 to 4.0 and from 4.0 to 5.0. With ids the top of 52.4 turns them
    // into 49.2, 48.4, 48.4 and 47.4; without ids the depths stay as they are.
    for (double d : {3.2, 4.0, 4.0, 5.0}) expected.push_back(ids ? top - d : d);
    // Both lists are sorted because just the set of elevations is checked here, not the order of
    // the sample rows.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(found[i], expected[i], 1e-6);
    EXPECT_EQ(values[0], "0");
    int withValue = 0;
    for (const std::string& v : values) withValue += (v != "0" && std::stod(v) != 0) ? 1 : 0;
    // Each sample has its value in one of its two rows; the other row and the top row hold 0.
    EXPECT_EQ(withValue, 2);
  }
}

TEST_F(DemoMesExportTest, AnAbortWritesNoFileButAnExportTableKeepsItsRows) {
  exporttest::MesQueryNode node(project_->ProjectDatabase, {kSample1, kSample2});
  // The first three formats write a file, the last one a database table, and they behave
  // differently when a run is aborted.
  for (TMESExportFileFormat format : {meff_Excel, meff_CSV, meff_GMS, meff_Access}) {
    SCOPED_TRACE(int(format));
    auto* m = Method(node, format);
    const std::filesystem::path file = out_ / ("abort" + std::to_string(int(format)));
    // The file name is given to the options of all four formats, so the loop needs no case for
    // each of them.
    m->ExportOptions_Excel()->SetOutFileName(FromUtf8(file.string()));
    m->ExportOptions_CSV()->SetOutFileName(FromUtf8(file.string()));
    m->ExportOptions_GMS()->SetOutFileName(FromUtf8(file.string()));
    m->ExportOptions_Access()->SetOutFileName(FromUtf8(file.string()));
    m->ExportOptions_Access()->SetTablename(u"VALUES_W01");
    // Declared inside the loop, so each format starts with the flag down. The method holds its
    // address and has to be done with it by the end of the pass.
    std::atomic<bool> cancel{false};
    m->CancelFlag = &cancel;
    // The first progress report raises the flag, so the run stops after one of the two samples,
    // and ExportCount is 1 for each format.
    m->OnExportProgress = [&](int32_t, int32_t, const String&) { cancel = true; };
    m->Run();
    EXPECT_EQ(m->ExportCount(), 1);
    if (format != meff_Access) {
      EXPECT_FALSE(std::filesystem::exists(file));
    } else {
      // Rows go into the table during the run, so the one written before the abort remains. The
      // file formats leave nothing.
      EXPECT_EQ(exporttest::ReadRows(file.string(), "SELECT COUNT(*) FROM VALUES_W01")[0][0], "1");
    }
  }
}

TEST_F(DemoMesExportTest, AnExistingExportTableStaysUnlessOverwritingIsAllowed) {
  exporttest::MesQueryNode node(project_->ProjectDatabase, {kSample1, kSample2});
  const std::filesystem::path file = out_ / "target.db";
  // Each call works with a new method on the same file and table, so what one call finds there was
  // left by the call before.
  auto run = [&] {
    auto* m = Method(node, meff_Access);
    m->ExportOptions_Access()->SetOutFileName(FromUtf8(file.string()));
    m->ExportOptions_Access()->SetTablename(u"W01VALUES");
    m->Run();
    return m->ExportCount();
  };
  EXPECT_EQ(run(), 2);
  EXPECT_EQ(exporttest::ReadRows(file.string(), "SELECT COUNT(*) FROM W01VALUES")[0][0], "2");
  // The table exists now and nobody has agreed to overwrite it, so nothing is exported.
  EXPECT_EQ(run(), 0);
  // Answers every message dialog with yes until it is reset below, which stands for a user who
  // allows the overwriting.
  MessageDialogHooks().Answer = [](const TStavixMessageDialog&) { return mrYes; };
  EXPECT_EQ(run(), 2);
  MessageDialogHooks().Answer = nullptr;
  // Two rows and not four: the table was replaced, the new rows were not added to the old ones.
  EXPECT_EQ(exporttest::ReadRows(file.string(), "SELECT COUNT(*) FROM W01VALUES")[0][0], "2");
  const auto columns = exporttest::ReadRows(file.string(), "SELECT name FROM pragma_table_info('W01VALUES')");
  bool pH = false, prjID = false;
  for (const auto& c : columns) {
    pH = pH || c[0] == "PH";
    prjID = prjID || c[0] == "PRJ_ID" || c[0] == "INVID" || c[0] == "SMPID";
  }
  EXPECT_TRUE(pH);
  EXPECT_FALSE(prjID) << "the id columns are left out";
}

// The export table carries no unique index: the register columns repeat
// the location's values in every row of its samples.
TEST_F(DemoMesExportTest, AnExportTableWithIdColumnsTakesEverySampleOfALocation) {
  exporttest::MesQueryNode node(project_->ProjectDatabase, {kSample1, kSample2});
  const std::filesystem::path file = out_ / "ids.db";
  auto* m = Method(node, meff_Access);
  m->SetExportIdFields(true);
  m->ExportOptions_Access()->SetOutFileName(FromUtf8(file.string()));
  m->ExportOptions_Access()->SetTablename(u"W01IDS");
  m->Run();
  EXPECT_EQ(m->ExportCount(), 2);
  // The same register id stands in both rows. A unique index on that column would have refused the
  // second sample.
  EXPECT_EQ(exporttest::ReadRows(file.string(), "SELECT COUNT(DISTINCT LOCREG_INVID), COUNT(*) FROM W01IDS")[0],
            (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(exporttest::ReadRows(file.string(),
                                 "SELECT COUNT(*) FROM pragma_index_list('W01IDS') WHERE \"unique\" = 1")[0][0],
            "0");
}

// The settings pass from one method to the next through the file that the fixture has set: a new
// method reads them when it is created, and a run writes them.
TEST_F(DemoMesExportTest, ARunStoresItsSettingsForTheNextMethod) {
  // nothing stored yet: the spreadsheet header type is none
  auto fresh = TS_Stavix::CreateRoot<TSClass_PublicationMethodExportMES>();
  EXPECT_EQ(fresh->DataTypeDescriptor(), u"");
  EXPECT_EQ(fresh->ExportOptions_Excel()->HeaderType(), meh_None);
  exporttest::MesQueryNode node(project_->ProjectDatabase, {kSample1});
  auto* m = Method(node, meff_CSV);
  m->SetExportIdFields(true);
  m->ExportOptions_Excel()->SetHeaderType(meh_LongWithUnit);
  m->ExportOptions_CSV()->SetOutFileName(FromUtf8((out_ / "one.csv").string()));
  m->Run();
  // Created after the run, as a method made earlier, such as fresh, would not show what was stored
  // meanwhile.
  auto next = TS_Stavix::CreateRoot<TSClass_PublicationMethodExportMES>();
  EXPECT_EQ(next->DataTypeDescriptor(), u"W01");
  EXPECT_TRUE(next->ExportIdFields());
  // The spreadsheet options are stored as well, although the run itself wrote a CSV file.
  EXPECT_EQ(next->ExportOptions_Excel()->HeaderType(), meh_LongWithUnit);
  EXPECT_FALSE(next->ExportOptions_Excel()->StartExcel());
}

TEST_F(DemoMesExportTest, AnUnknownDataTypeWritesNothing) {
  exporttest::MesQueryNode node(project_->ProjectDatabase, {kSample1});
  auto* m = Method(node, meff_CSV);
  // Overrides the W01 set by Method with a type the database does not have. The run then ends
  // without an exception and without a file.
  m->SetDataTypeDescriptor(u"NONE");
  m->ExportOptions_CSV()->SetOutFileName(FromUtf8((out_ / "none.csv").string()));
  m->Run();
  EXPECT_EQ(m->ExportCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(out_ / "none.csv"));
  // nor are the settings stored
  EXPECT_FALSE(std::filesystem::exists(out_ / "settings.ini"));
}

// ---------------------------------------------------------------- multi-classification

TEST(MultiClassificationExportTest, TheCalculationIdStandsBetweenTheBrackets) {
  struct Case {
    const char16_t* Entry;
    int32_t Id;
  } cases[] = {{u"Layers by class [12]", 12}, {u"[ 3 ]", 3}, {u"No brackets 12", -1}, {u"Open [12", -1},
               {u"Empty []", -1}, {u"Text [x1]", -1}, {u"Huge [99999999999]", -1}};
  // The text between the brackets is trimmed and read as a number, so "[ 3 ]" gives 3. A missing
  // bracket, an empty pair, other characters or a number beyond the 32-bit limit of 2147483647
  // give -1.
  for (const Case& c : cases) EXPECT_EQ(TSClass_PublicationMethodExportGMS::BracketID(c.Entry), c.Id) << ToUtf8(c.Entry);
}

TEST_F(DemoExportTest, MultiClassificationListsTheLayerQueriesAndExportsNothingWithoutACalculation) {
  exporttest::QueryNode node(project_->ProjectDatabase, u"DEMO01", {{u"DEMO01", 1}, {u"DEMO01", 2}}, u"Demo");
  auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
  auto* gms = AddMethod<TSClass_PublicationMethodExportGMS>(*list, node);
  std::vector<String> queries;
  gms->GetLayerQueriesList(queries);
  // The search below and its failure message both use the list, which has to hold at least one
  // entry for queries[0].
  ASSERT_FALSE(queries.empty());
  String demo;
  for (const String& q : queries)
    if (q.find(u"DEMOGROUND") != String::npos) demo = q;
  ASSERT_FALSE(demo.empty()) << ToUtf8(queries[0]);
  // The lists of calculations and layer tables fetched next depend on the chosen layer query, so
  // it has to be set before they are asked for.
  gms->LayerQuery = demo;
  std::vector<String> calculations;
  gms->InitSLQ2(calculations);
  EXPECT_TRUE(calculations.empty());  // the demo query has no calculation over several classifications
  std::vector<String> tables;
  // Starts as true so that the false expected below has to come from the call.
  bool allTables = true;
  gms->InitSchichtenVerzeichnis(tables, allTables);
  // the object type's layer-query table (a layer table), once for both boreholes
  EXPECT_EQ(tables, (std::vector<String>{u"BHGROUND"}));
  EXPECT_FALSE(allTables);
  // A layer query alone is not enough to run. File name, layer table and calculation are filled in
  // below, and the method then counts as executable.
  EXPECT_FALSE(gms->GetExecuteEnabled());
  const std::filesystem::path file = out_ / "classes.csv";
  gms->FileName = FromUtf8(file.string());
  gms->SchichtenVerzeichnis = u"BHLAYERS";
  // The first entry has no brackets and so no calculation id; the second gives the id 1, for which
  // the demo query has no calculation. GetExecuteEnabled accepts both, and it is the run that ends
  // without a file.
  for (const char16_t* entry : {u"Classes 1", u"Classes [1]"}) {
    gms->SVQuery = entry;
    EXPECT_TRUE(gms->GetExecuteEnabled());
    gms->Run();
    EXPECT_FALSE(std::filesystem::exists(file)) << ToUtf8(entry);
  }
}

TEST(NormalizeLayerFieldNamesTest, NamesBecomeValidAndUniqueKeepingWidthAndDecimals) {
  gk::GkVectorLayer layer;
  // The part up to the dot is dropped, invalid characters become underscores and names end at 10
  // characters, so the closing bracket of "X-COORD (m)" is cut off. A leading digit gets an F in
  // front. A name already taken, without regard to case, gets a number: the second LONGNAMEOF
  // turns into LONGNAMEO1, and shortname into shortname1.
  struct Case {
    const char16_t* Name;
    const char16_t* Expected;
  } cases[] = {{u"STAVIX_LOC_LOCREG.SHORTNAME", u"SHORTNAME"}, {u"X-COORD (m)", u"X_COORD__m"},
               {u"1ST", u"F1ST"},  {u"LOCREG.LONGNAMEOFTHEBOREHOLE", u"LONGNAMEOF"},
               {u"B.LONGNAMEOFTHEWELL", u"LONGNAMEO1"}, {u"DELETED", u"DELETED"}, {u"shortname", u"shortname1"}};
  for (const Case& c : cases) layer.AddField(c.Name, gk::GkFieldType::Float, 12, 3);
  // Position 5 is DELETED. A deleted field stays in the list, so the indexes of the loop below
  // still agree with those of cases.
  layer.DeleteField(5);
  NormalizeLayerFieldNames(layer);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(layer.Fields()[i].Name, cases[i].Expected);
    // Width and decimals were set to 12 and 3 for every field above; renaming must not touch them.
    EXPECT_EQ(layer.Fields()[i].Width, 12);
    EXPECT_EQ(layer.Fields()[i].Decimals, 3);
  }
}

}  // namespace
}  // namespace stavix
