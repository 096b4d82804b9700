// The AGS export method over DEMO01's "All objects" query (three boreholes
// with 4, 5 and 6 layers of the ground description BHGROUND) with the demo's
// export definition CONFIG/AGSExport.AED. The written files are read back by
// a CSV reader of the test: every field quoted, quotes inside doubled, CRLF
// line ends, groups separated by an empty line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "../layouts/LayoutTestElements.h"
#include "core/Ext_Str.h"
#include "exchange/PUB_ExportAGS.h"
#include "graphics/SL_TC.h"
#include "layouts/TS_GraphicDraw.h"
#include "layouts/TS_ReportExport.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicQVConfig.h"
#include "layouts/TS_LayoutList.h"
#include "publication_fixture.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"

namespace stavix {

// A report element whose table has one AGS data line per object its frame
// was given; the element's name is the name of the AGS group it writes.
class AGSObjectReport : public TestLayoutElement, public IReportTableElement, public IRenderedReportTable {
  STAVIX_CLASS(AGSObjectReport, TestLayoutElement)
 public:
  // The element name set in WriteFrameDefinition comes back here and in the column title, which
  // ties a layout of the definition to a group in the written file.
  String ReportElementName() const override { return Basic()->ElementName(); }
  bool ReportDrawHeader() const override { return true; }
  std::vector<TReportExportColumn> ReportColumns() const override {
    TReportExportColumn column;
    // One title carries the four header lines of the group, parted by \r, which must arrive in the
    // file as separate lines for ReadAGS4 to find the GROUP line. HEADING, UNIT and TYPE have two
    // fields each, matching the two cells of a data line.
    column.FinalTitle = u"\"GROUP\",\"" + Basic()->ElementName() +
                        u"\"\r\"HEADING\",\"LOCA_ID\"\r\"UNIT\",\"\"\r\"TYPE\",\"ID\"";
    return {column};
  }
  const IRenderedReportTable* GraphicDrawReport() const override { return this; }
  int32_t LineCount() const override { return int32_t(Lines.size()); }
  // A line number outside the table, a negative one included, throws from at() instead of reading
  // past the end.
  const std::vector<TReportTableCell>& LineCells(int32_t Line) const override { return Lines.at(size_t(Line)); }
  bool ColumnDefaultHorAlign(int32_t, uint8_t&) const override { return false; }
  int32_t GetCellFormat(int32_t) const override { return 0; }
  std::vector<std::vector<TReportTableCell>> Lines;
};
inline STAVIX_IMPLEMENT_CLASS(AGSObjectReport, TestLayoutElement)

// A multi-object frame that hands the names of the objects it is given to
// its report elements, and takes them back when it is cleared.
class AGSObjectFrame : public TestLayoutGroup, public ILayoutObjectFrame {
  STAVIX_CLASS(AGSObjectFrame, TestLayoutGroup)
 public:
  void ClearData(bool) override { SetRows(nullptr); }
  // The remaining empty overrides leave the lines alone: they change only when a result is handed
  // over, or through ClearData and SetEmpty.
  void RefreshData(bool) override {}
  void DataFromSOM(TS_Stavix*) override {}
  void DataFromSQResult(ILayoutObjectResult& Result, TS_Stavix*, bool, TS_Stavix*) override { SetRows(&Result); }
  void CheckExecuteMasterFrameQuery() override {}
  void SetFlexPageCount(int32_t) override {}
  bool CheckAssignSOMDB(TS_Stavix*) override { return false; }
  void ConnectToObject(ILayoutObjectResult&, int32_t, TS_Stavix*) override {}
  void SetEmpty() override { SetRows(nullptr); }

 private:
  // The lines are replaced, not added to, so a frame that is given one result after another holds
  // the last one only. Null empties the reports. Members of other classes are skipped.
  void SetRows(ILayoutObjectResult* result) {
    for (int i = 0; i < Members()->Count(); ++i) {
      auto* report = dynamic_cast<AGSObjectReport*>(Members()->Element(i));
      if (!report) continue;
      report->Lines.clear();
      for (int32_t k = 0; result && k < result->Count(); ++k)
        report->Lines.push_back({TReportTableCell{u"\"DATA\""}, TReportTableCell{AGSQuoted(result->ObjectName(k))}});
    }
  }
};
inline STAVIX_IMPLEMENT_CLASS(AGSObjectFrame, TestLayoutGroup)

namespace {

using namespace pubtest;

void RegisterAGSLayoutTestClasses() {
  static std::once_flag once;
  // Several tests of one process may ask for the registration, and call_once lets it happen a
  // single time. The classes need ids because the definition is saved to a file and its elements
  // are created again when the export reads it.
  std::call_once(once, [] {
    RegisterLayoutTestClasses();
    RegisterStavixClass(AGSObjectReport::StaticClassInfo(), 62731);
    RegisterStavixClass(AGSObjectFrame::StaticClassInfo(), 62732);
  });
}

class AGSExportTest : public PublicationFixture {
 protected:
  // This runs once before the first test of the suite, so all its tests share the started demo
  // core.
  static void SetUpTestSuite() { StartDemoCore("ags_export"); }

  // The method belongs to the list, so the list must outlive the returned pointer. UsedConfigFile
  // and UseVersion4 are left at their defaults: a test that sets neither writes AGS 3 style with
  // the demo's definition.
  TSClass_PublicationMethodExportAGS* NewMethod(TSClass_PublicationMethods& list, TSOM_Elementar* element) {
    // The cast is unchecked and relies on class id 1273 being the AGS export method.
    auto* m = static_cast<TSClass_PublicationMethodExportAGS*>(list.AddMethodByClassID(1273));
    m->Database = Db();
    m->SOMClass = element;
    m->DescriptionItemIndex = 0;
    m->DescriptionTypeDesc = u"BHGROUND";
    m->ExportFileName = FromUtf8((folder_ / "out.ags").string());
    return m;
  }

  // The export definition of the tests: a report named reportName whose
  // layouts carry the comment lines given.
  String WriteDefinition(const String& reportName, const std::vector<String>& comments) {
    auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
    auto* report =
        list->Reports()->AddClassToCollection(TSClass_LayoutReport::StaticClassInfo())->As<TSClass_LayoutReport>();
    // The export looks its report up by name. With any name but AGSExport, Run fails with error
    // 3304, which one of the tests uses.
    report->SetName(reportName);
    for (const String& comment : comments) {
      auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
      layout->QVConfig()->SetComments(comment);
      // The list takes the layout over and returns an id, and the report refers to the layout by
      // that id. The ids are added in the order of the comments, which the test of the
      // abbreviations depends on.
      report->AddID(uint32_t(list->AddLayout(std::move(layout))));
    }
    const String file = FromUtf8((folder_ / "Definition.AED").string());
    list->SaveToFileExt(file);
    return file;
  }

  // The export definition of report "AGSExport" with one layout per entry:
  // its comment lines and a multi-object frame holding a report element
  // that writes the AGS group of the given name.
  String WriteFrameDefinition(const std::vector<std::pair<String, String>>& layouts) {
    RegisterAGSLayoutTestClasses();
    auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
    auto* report =
        list->Reports()->AddClassToCollection(TSClass_LayoutReport::StaticClassInfo())->As<TSClass_LayoutReport>();
    report->SetName(u"AGSExport");
    for (const auto& [comment, group] : layouts) {
      auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
      layout->QVConfig()->SetComments(comment);
      // Frame and report element are put in before the layout is moved into the list, since the
      // layout variable is empty afterwards.
      auto* frame = AddTestElement<AGSObjectFrame>(*layout->GraphicObjects(), SLOT_MObjectFrame, u"Frame", 0);
      AddTestElement<AGSObjectReport>(*frame->Members(), SLOT_ELTable, group, 0);
      report->AddID(uint32_t(list->AddLayout(std::move(layout))));
    }
    const String file = FromUtf8((folder_ / "Frames.AED").string());
    list->SaveToFileExt(file);
    return file;
  }
};

// One line of the file split into its fields; false when a field is not
// enclosed in double quotes (a doubled quote inside stands for one).
bool ParseAGSLine(const std::string& line, std::vector<std::string>& fields) {
  fields.clear();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '"') return false;
    std::string field;
    ++i;
    for (;;) {
      // The line ended inside a field, so its closing quote is missing.
      if (i >= line.size()) return false;
      if (line[i] == '"') {
        // A quote followed by another one is content and both are consumed. A quote followed by
        // anything else closes the field, and then only a comma or the end of the line may come.
        if (i + 1 < line.size() && line[i + 1] == '"') {
          field.push_back('"');
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      field.push_back(line[i++]);
    }
    fields.push_back(field);
    if (i == line.size()) break;
    if (line[i] != ',') return false;
    ++i;
  }
  return true;
}

// The groups of an AGS 4 file: name → its lines' fields (HEADING, UNIT, TYPE, DATA...).
using Groups = std::map<std::string, std::vector<std::vector<std::string>>>;

Groups ReadAGS4(const fs::path& file) {
  const std::string text = ReadBytes(file);
  Groups groups;
  std::string current;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    // EXPECT is used because ASSERT needs a function that returns void. The break below is
    // therefore needed: with end at npos, end + 2 would wrap round to 1 and the loop would read
    // the text again from there.
    EXPECT_NE(end, std::string::npos) << "a line without CRLF";
    if (end == std::string::npos) break;
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    if (line.empty()) {
      // An empty line closes the group. A line that follows without a new GROUP line is then
      // reported as outside a group.
      current.clear();
      continue;
    }
    std::vector<std::string> fields;
    EXPECT_TRUE(ParseAGSLine(line, fields)) << line;
    if (fields.size() == 2 && fields[0] == "GROUP") {
      EXPECT_EQ(groups.count(fields[1]), 0u) << "group written twice: " << fields[1];
      current = fields[1];
      // The access alone creates the entry, so a group that has nothing but its GROUP line still
      // counts as written.
      groups[current];
      continue;
    }
    EXPECT_FALSE(current.empty()) << "a line outside a group: " << line;
    groups[current].push_back(fields);
  }
  return groups;
}

// A missing group gives -1 and a group without data lines gives 0, so a comparison with 0 also
// proves that the group was written.
int DataRows(const Groups& groups, const std::string& group) {
  int n = 0;
  auto it = groups.find(group);
  if (it == groups.end()) return -1;
  for (const auto& fields : it->second) n += !fields.empty() && fields[0] == "DATA";
  return n;
}

TEST_F(AGSExportTest, AGS4WritesTRANThenTheLayersOfEveryObject) {
  auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
  auto* ags = NewMethod(*list, AllObjects());
  ags->UseVersion4 = true;
  ASSERT_TRUE(ags->GetExecuteEnabled()) << ToUtf8(ags->UsedConfigFile);
  const String today = Ext_Str::FormatDateTime(u"yyyy-mm-dd", Ext_Str::NowDateTime());
  ags->Run();
  ASSERT_EQ(ags->WrittenFiles, std::vector<String>{ags->ExportFileName});
  const Groups groups = ReadAGS4(folder_ / "out.ags");
  ASSERT_EQ(groups.count("TRAN"), 1u);
  const auto& tran = groups.at("TRAN");
  // HEADING, UNIT and TYPE take the indexes 0 to 2, so index 3 is the single data line.
  ASSERT_EQ(tran.size(), 4u);
  EXPECT_EQ(tran[0][0], "HEADING");
  EXPECT_EQ(tran[3], (std::vector<std::string>{"DATA", "0", ToUtf8(today), "", "", "", "4.0", "", "|", "+", ""}));
  EXPECT_EQ(DataRows(groups, "TRAN"), 1);
  EXPECT_EQ(DataRows(groups, "GEOL"), 4 + 5 + 6);
  EXPECT_EQ(DataRows(groups, "DETL"), 0);  // the demo's layers have no sub-layers
  std::map<std::string, int> perObject;  // LOCA_ID: the object's name
  for (const auto& fields : groups.at("GEOL")) {
    // The width is checked on the header lines as well, so headings and values cannot drift apart.
    EXPECT_EQ(fields.size(), 11u);
    if (fields[0] == "DATA") ++perObject[fields[1]];
  }
  EXPECT_EQ(perObject, (std::map<std::string, int>{{"Borehole 1", 4}, {"Borehole 2", 5}, {"Borehole 3", 6}}));
}

TEST_F(AGSExportTest, ValuesTheMethodQuotesDoubleAnInnerQuote) {
  auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
  auto* ags = NewMethod(*list, AllObjects());
  ags->UseVersion4 = true;
  ags->SetTRANValue(u"TRAN_PROD", u"Site \"North\", 2");
  ags->Run();
  const Groups groups = ReadAGS4(folder_ / "out.ags");
  EXPECT_EQ(groups.at("TRAN")[3][3], "Site \"North\", 2");
}

TEST_F(AGSExportTest, TheDefaultsOperationSetsTheTRANRecordBack) {
  auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
  auto* ags = NewMethod(*list, AllObjects());
  ags->SetTRANValue(u"TRAN_ISNO", u"7");
  ags->SetTRANValue(u"TRAN_PROD", u"Site");
  ags->SetTRANValue(u"TRAN_DLIM", u";");
  // The call goes through the base class pointer, so the reset has to work for a caller that knows
  // only the base type. One record must remain: the defaults replace the changed record instead of
  // adding a second.
  static_cast<TS_Stavix*>(ags)->SetDefaults();
  ASSERT_NE(ags->TRANTable(), nullptr);
  EXPECT_EQ(ags->TRANTable()->RecordCount(), 1);
  EXPECT_EQ(ags->TRANValue(u"TRAN_ISNO"), u"0");
  EXPECT_EQ(ags->TRANValue(u"TRAN_PROD"), u"");
  EXPECT_EQ(ags->TRANValue(u"TRAN_DLIM"), u"|");
  EXPECT_EQ(ags->TRANValue(u"TRAN_AGS"), u"4.0");
}

TEST_F(AGSExportTest, GEOLAndDETLAreWrittenWithoutRowsInAGS4Only) {
  for (const bool version4 : {true, false}) {
    SCOPED_TRACE(version4 ? "AGS 4" : "AGS 3");
    auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
    auto* ags = NewMethod(*list, AllObjects());
    ags->UseVersion4 = version4;
    ags->DescriptionTypeDesc = u"NOSUCHTYPE";  // no object has layers of it
    ags->Run();
    const std::string text = ReadBytes(folder_ / "out.ags");
    if (version4) {
      const Groups groups = ReadAGS4(folder_ / "out.ags");
      EXPECT_EQ(DataRows(groups, "GEOL"), 0);
      EXPECT_EQ(DataRows(groups, "DETL"), 0);
      // The group is present with its three header lines only. In AGS 3 style a group without rows
      // is dropped altogether, so there the name must not occur anywhere in the text.
      EXPECT_EQ(groups.at("GEOL").size(), 3u);  // HEADING, UNIT, TYPE
    } else {
      EXPECT_EQ(text.find("GEOL"), std::string::npos) << text;
      EXPECT_EQ(text.find("DETL"), std::string::npos) << text;
    }
  }
}

TEST_F(AGSExportTest, AnABBRLayoutAppendsTheAbbreviationsOfTheLayersWrittenBeforeIt) {
  std::vector<std::string> abbreviations[2];
  // The abbreviations are collected while the layers are written, and an ABBR layout writes what
  // has been collected up to then. The order of the layouts therefore decides whether the list is
  // filled or empty. The group name may be given with or without the stars.
  const std::vector<String> orders[2] = {{u"AGSEXPORT=GEOL", u"AGSEXPORT=ABBR"}, {u"AGSEXPORT=**ABBR", u"AGSEXPORT=GEOL"}};
  for (int k = 0; k < 2; ++k) {
    auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
    auto* ags = NewMethod(*list, AllObjects());
    ags->UseVersion4 = true;
    ags->UsedConfigFile = WriteDefinition(u"AGSExport", orders[k]);
    ags->Run();
    const std::string text = ReadBytes(folder_ / "out.ags");
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      const std::string line = text.substr(start, end - start);
      // rfind with position 0 can match at the start only, so this asks whether the line begins
      // with the text.
      if (line.rfind("\"DATA\",\"GEOL_LEG\"", 0) == 0 || line.rfind("\"DATA\",\"GEOL_BGS\"", 0) == 0)
        abbreviations[k].push_back(line);
    }
  }
  // after the layers: each legend and code once, sorted
  ASSERT_FALSE(abbreviations[0].empty());
  EXPECT_TRUE(std::is_sorted(abbreviations[0].begin(), abbreviations[0].end()));
  // In a sorted list equal lines are neighbours, so comparing neighbours finds every duplicate.
  EXPECT_EQ(std::adjacent_find(abbreviations[0].begin(), abbreviations[0].end()), abbreviations[0].end());
  // before the layers the list is still empty
  EXPECT_TRUE(abbreviations[1].empty());
}

TEST_F(AGSExportTest, AGS3StyleWritesTheGroupsWithStarredHeadings) {
  auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
  auto* ags = NewMethod(*list, AllObjects());
  // the demo's definition writes AGS 4 groups besides the layers
  ags->UsedConfigFile = WriteDefinition(u"AGSExport", {u"AGSEXPORT=GEOL"});
  ags->Run();
  const std::string text = ReadBytes(folder_ / "out.ags");
  EXPECT_EQ(text.find("TRAN"), std::string::npos);
  // The match at position 0 means that the file begins with an empty line and that GEOL is its
  // first group.
  EXPECT_EQ(text.rfind("\r\n\"**GEOL\"\r\n\"*HOLE_ID\",\"*GEOL_TOP\"", 0), 0u) << text.substr(0, 200);
  // the demo's layers have no sub-layers: without rows DETL is left out
  EXPECT_EQ(text.find("DETL"), std::string::npos);
}

TEST_F(AGSExportTest, SingleFileModeWritesOneFilePerObjectNamedByIt) {
  auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
  auto* ags = NewMethod(*list, AllObjects());
  ags->UseVersion4 = true;
  ags->UseSingleFiles = true;
  // In this mode the name is a prefix: the object's name and .AGS are appended, which gives
  // "DEMO_Borehole 1.AGS" for the first object.
  ags->ExportFileName = FromUtf8((folder_ / "DEMO_").string());
  ags->Run();
  ASSERT_EQ(ags->WrittenFiles.size(), 3u);
  int layers = 0;
  for (int i = 1; i <= 3; ++i) {
    const fs::path file = folder_ / ("DEMO_Borehole " + std::to_string(i) + ".AGS");
    ASSERT_TRUE(fs::exists(file)) << file;
    const int rows = DataRows(ReadAGS4(file), "GEOL");
    // Borehole 1 has 4 layers, borehole 2 has 5 and borehole 3 has 6, which is 3 + i. A file that
    // held the layers of another object as well would have more.
    EXPECT_EQ(rows, 3 + i);  // each file holds its own borehole's layers
    layers += rows;
  }
  EXPECT_EQ(layers, 15);
}

TEST_F(AGSExportTest, ASecondObjectWhoseCleanedNameIsTakenGetsAFileOfItsOwn) {
  // a group of the demo's three boreholes (a group is not run again), the
  // first two named so that their file names clean to the same name
  TPJO_PrjDefObj def;
  // The query is copied because its type and object names are changed below, and the demo's own
  // query must keep them. The node made later only points to def, so def is declared first and
  // outlives it.
  def.Obj_TSData = AllObjects()->ExecutedObjectQueryNeeded()->CreateCopy();
  auto* group = static_cast<TSClass_SQQuery*>(def.Obj_TSData.get());
  group->SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_group);
  ASSERT_EQ(group->ObjectCount(), 3);
  // Neither "/" nor ":" can stay in the file name and both become "_", so the first two objects
  // arrive at B_1. The second then gets " (2)" instead of overwriting the file of the first, and
  // the layer counts below show which object went where.
  group->ObjectAt(0)->SetVisName(u"B/1");
  group->ObjectAt(1)->SetVisName(u"B:1");
  auto node = TS_Stavix::CreateRoot<PubTestNode>();
  node->Def = &def;
  auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
  auto* ags = NewMethod(*list, node.get());
  ags->UseVersion4 = true;
  ags->UseSingleFiles = true;
  ags->ExportFileName = FromUtf8((folder_ / "DEMO_").string());
  ags->Run();
  const struct {
    const char* file;
    int layers;
  } expected[] = {{"DEMO_B_1.AGS", 4}, {"DEMO_B_1 (2).AGS", 5}, {"DEMO_Borehole 3.AGS", 6}};
  ASSERT_EQ(ags->WrittenFiles.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(ToUtf8(ags->WrittenFiles[i]), (folder_ / expected[i].file).string());
    EXPECT_EQ(DataRows(ReadAGS4(folder_ / expected[i].file), "GEOL"), expected[i].layers) << expected[i].file;
  }
}

// In one-file mode a layout marked LOCATIONS=1 is given the first object
// only; the other layouts get the whole result.
TEST_F(AGSExportTest, InOneFileModeALocationsOneLayoutGetsTheFirstObjectOnly) {
  auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
  auto* ags = NewMethod(*list, AllObjects());
  ags->UseVersion4 = true;
  // The comment is compared as a whole value: LOCATIONS=2 does not mean two objects but counts
  // like no entry, so TWO receives all three.
  ags->UsedConfigFile = WriteFrameDefinition({{u"LOCATIONS=1", u"FIRST"}, {u"", u"ALL"}, {u"LOCATIONS=2", u"TWO"}});
  ags->Run();
  ASSERT_EQ(ags->WrittenFiles, std::vector<String>{ags->ExportFileName});
  const Groups groups = ReadAGS4(folder_ / "out.ags");
  const auto ids = [&](const std::string& group) {
    std::vector<std::string> out;
    // A group that was not written gives an empty list and so a readable mismatch, where at()
    // would throw.
    if (!groups.count(group)) return out;
    for (const auto& fields : groups.at(group))
      if (fields.size() == 2 && fields[0] == "DATA") out.push_back(fields[1]);
    return out;
  };
  const std::vector<std::string> all = {"Borehole 1", "Borehole 2", "Borehole 3"};
  EXPECT_EQ(ids("FIRST"), std::vector<std::string>{"Borehole 1"});
  EXPECT_EQ(ids("ALL"), all);
  EXPECT_EQ(ids("TWO"), all);  // only exactly "1" narrows the layout
  // TRAN is written although no layout of this definition names it, whereas GEOL appears only when
  // a layout asks for it.
  EXPECT_EQ(groups.count("TRAN"), 1u);
  EXPECT_EQ(groups.count("GEOL"), 0u);
}

TEST_F(AGSExportTest, ADefinitionWithoutTheReportRaises3304AfterEndingTheProgress) {
  auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
  auto* ags = NewMethod(*list, AllObjects());
  ags->UsedConfigFile = WriteDefinition(u"Other", {u"AGSEXPORT=GEOL"});
  int ends = 0;
  // The end of the progress is counted because Run leaves through an exception here: a caller that
  // shows progress must still be told once that it is over.
  ags->OnExportProgressEnd = [&](TS_Stavix*) { ++ends; };
  try {
    ags->Run();
    // This is reached only when Run returns normally. An exception of another type is not caught
    // here and fails the test as well.
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3304);
    EXPECT_NE(e.Message().find(u"AGSExport"), String::npos);
  }
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(fs::exists(folder_ / "out.ags"));
}

TEST_F(AGSExportTest, AQueryWithoutObjectsWritesNothingAndSays1662) {
  // The node is given no definition and therefore has no query that could supply objects.
  auto node = TS_Stavix::CreateRoot<PubTestNode>();
  auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
  auto* ags = NewMethod(*list, node.get());
  std::vector<String> shown;
  // The hook is shared by the whole process and refers to the local vector. It must be reset
  // before the test ends, or a later message would write to a vector that is gone.
  MessageDialogHooks().Log = [&](const TStavixMessageDialog& d, int) { shown.push_back(d.Caption); };
  ags->Run();
  MessageDialogHooks().Log = nullptr;
  EXPECT_TRUE(ags->WrittenFiles.empty());
  EXPECT_FALSE(fs::exists(folder_ / "out.ags"));
  EXPECT_EQ(shown, std::vector<String>{GetMessage(3189)});
}

TEST_F(AGSExportTest, WithoutADefinitionOrTypeTheMethodCannotRun) {
  auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
  auto* ags = NewMethod(*list, AllObjects());
  // The complete method is checked first, so each later false can be put down to the one setting
  // that was changed.
  EXPECT_TRUE(ags->GetExecuteEnabled());
  ags->DescriptionItemIndex = -1;
  EXPECT_FALSE(ags->GetExecuteEnabled());
  // The index is made valid again so that the missing definition file is the only thing left that
  // can prevent the run.
  ags->DescriptionItemIndex = 0;
  ags->UsedConfigFile = FromUtf8((folder_ / "missing.AED").string());
  EXPECT_FALSE(ags->GetExecuteEnabled());
}

}  // namespace
}  // namespace stavix
