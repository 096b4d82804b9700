// The report element: pages of its rendered lines (breaks, cut lines,
// repeated captions, the page limit, alignment), the page queries, the
// problem report, and the passes over the objects of a multi-object frame
// with the options handed to the measurement data.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "GridTestSupport.h"
#include "core/RequestScope.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/GfxRecording.h"
#include "graphics/SL_OBJ.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_GraphicBasic.h"
#include "measurements/TS_MesdataInvidList.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_Selector.h"
#include "reports/TS_DrawReport.h"
#include "reports/TS_GraphicDrawReport.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportColsDef.h"
#include "reports/TS_ReportDataSource.h"
#include "reports/TS_ReportParams.h"
#include "core/TS_StringList.h"
#include "measurements/MesReportColumns.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportStat.h"
#include "measurements/TS_MeasurementDescription.h"

using namespace stavix;
using namespace stavix::gridtest;

namespace {

// ----------------------------------------------------------------------------- pagination as a table of heights

struct LineSpec {
  // A line of height 0 still takes an index in the page ranges, which is how a break line can
  // belong to a page without using any of its height.
  int32_t Height = 0;
  bool Break = false;
  bool Caption = false;
};
LineSpec H(int32_t h) { return LineSpec{h, false, false}; }
LineSpec Brk() { return LineSpec{0, true, false}; }
LineSpec Cap(int32_t h) { return LineSpec{h, false, true}; }

// One row of the pagination table: the input lines and header heights, followed by the expected
// result of a page height of 400.
struct PageCase {
  const char* Name;
  std::vector<LineSpec> Lines;
  // Header1 is the height taken on the first page, Header2 the height taken on later pages. With
  // 50 and 80 and two lines of 300, page one uses 350, the second line no longer fits, and page
  // two uses 380, which leaves 20.
  int32_t Header1, Header2;
  // Both ends are inclusive and count from zero. The indices refer to the line list after
  // pagination, so inserted caption copies are counted as well.
  std::vector<std::pair<int, int>> Pages;  // line ranges per page
  // May be negative: a first line of 100 below a header of 350 stays on its page and gives 400 -
  // 450 = -50.
  int32_t Free;                            // height left on the last page
  std::vector<int> InsertedAt;             // lines that are inserted caption copies
};

// Runs PaginateReportLines on a bare rendered report. The heights come from a table instead of
// from text measuring, so the expected page ranges can be worked out by hand.
class ReportPagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterReportClasses(); }

  // Lines of the rendered report, each measured from its spec.
  struct Built {
    StavixPtr<TSClass_GraphicDrawReport> Report;
    // Keyed by the line object and not by its index, because inserted caption copies shift the
    // indices of the lines behind them.
    std::map<const TSClass_SReportLine*, LineSpec> Specs;
    // Handed to PaginateReportLines, which calls it with a line index; it writes the measured
    // values into the line itself.
    std::function<void(int)> Measure;
  };
  // Creates one report line per spec and the callback that measures it. The result lives on the
  // heap because the callback keeps a pointer to it, which stays valid when the unique_ptr is
  // moved; the callback must not outlive it.
  static std::unique_ptr<Built> Build(const std::vector<LineSpec>& lines) {
    auto b = std::make_unique<Built>();
    b->Report = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
    for (const LineSpec& s : lines) b->Specs[b->Report->Lines()->AddLine()] = s;
    // The callback takes the raw pointer since a std::function cannot hold a move-only unique_ptr,
    // and a shared owner stored inside the object itself would never be released.
    Built* raw = b.get();
    b->Measure = [raw](int i) {
      TSClass_SReportLine* line = raw->Report->Line(i);
      // at() throws for a line without a spec, so measuring a copy would end the test with an
      // error instead of quietly giving it height 0.
      const LineSpec& s = raw->Specs.at(line);  // inserted copies are never measured
      line->GraphicLineHeight = s.Height;
      line->GraphicLineWidth = 100 + s.Height;
      line->IsNewPageLine = s.Break;
      // A caption in these tests is also a repeated one; the two flags are set together, so
      // captions that are not repeated are not covered here.
      line->IsDynCaption = line->IsRepeatDynCaption = s.Caption;
    };
    return b;
  }
  // Turns the page table into pairs that can be compared. Pages are numbered from 1, the lines
  // inside the pairs from 0.
  static std::vector<std::pair<int, int>> Ranges(const TFlexPages& pages) {
    std::vector<std::pair<int, int>> r;
    for (int p = 1; p <= pages.PageCount; ++p) r.emplace_back(pages.BeginPic(p), pages.EndPic(p));
    return r;
  }
};

// Runs the table twice per case. The second run starts from a report that already holds caption
// copies, and must give the same ranges.
TEST_F(ReportPagesTest, BreaksCutLinesAndCaptions) {
  // In the caption case the first page holds 50 + 200 = 250 and another 200 would exceed 400.
  // Copies therefore go in at indices 2 and 4, each followed by one line of 200, and the last page
  // keeps 400 - 250 = 150 free.
  const PageCase cases[] = {
      {"all lines fit", {H(100), H(100), H(100)}, 0, 0, {{0, 2}}, 100, {}},
      {"a line that does not fit opens a page", {H(100), H(250), H(100)}, 0, 0, {{0, 1}, {2, 2}}, 300, {}},
      {"a tall line is cut and stands alone", {H(100), H(600), H(100)}, 0, 0, {{0, 0}, {1, 1}, {2, 2}}, 300, {}},
      {"the first line of a page never breaks", {H(100)}, 350, 0, {{0, 0}}, -50, {}},
      {"a break line at the end opens nothing", {H(100), Brk()}, 0, 0, {{0, 1}}, 300, {}},
      {"a break line opens the next page", {H(100), Brk(), H(100)}, 0, 0, {{0, 0}, {1, 2}}, 300, {}},
      {"later pages start below the repeated header", {H(300), H(300)}, 50, 80, {{0, 0}, {1, 1}}, 20, {}},
      {"every later page begins with the caption",
       {Cap(50), H(200), H(200), H(200)},
       0,
       0,
       {{0, 1}, {2, 3}, {4, 5}},
       150,
       {2, 4}},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Built anew for each case, because pagination changes the report by cutting heights and
    // inserting lines.
    auto b = Build(c.Lines);
    TFlexPages pages;
    int32_t maxWidth = 0, free = 0;
    ASSERT_TRUE(PaginateReportLines(*b->Report, 400, c.Header1, c.Header2, b->Measure, pages, maxWidth, free));
    EXPECT_EQ(Ranges(pages), c.Pages);
    EXPECT_EQ(free, c.Free);
    // Collects the final positions of the copies; the original caption at index 0 does not carry
    // the InsertedDynCaption mark and so is not expected in the list.
    std::vector<int> inserted;
    for (int i = 0; i < b->Report->LineCount(); ++i)
      if (b->Report->Line(i)->InsertedDynCaption) inserted.push_back(i);
    EXPECT_EQ(inserted, c.InsertedAt);
    // A line taller than the page must have been cut to the page height: the line of 600 ends up
    // with 400.
    for (int i = 0; i < b->Report->LineCount(); ++i) EXPECT_LE(b->Report->Line(i)->GraphicLineHeight, 400);
    // a new run removes the copies before inserting them anew
    ASSERT_TRUE(PaginateReportLines(*b->Report, 400, c.Header1, c.Header2, b->Measure, pages, maxWidth, free));
    EXPECT_EQ(Ranges(pages), c.Pages);
  }
}

// Lines of 400 fill a page of 400 completely, so the number of lines is the number of pages
// needed. One line above the limit makes the call return false with the page count held at the
// limit; exactly the limit still succeeds.
TEST_F(ReportPagesTest, ThePageLimitStopsAtOneThousandPages) {
  auto b = Build(std::vector<LineSpec>(kReportMaxPages + 1, H(400)));
  TFlexPages pages;
  int32_t maxWidth = 0, free = 0;
  EXPECT_FALSE(PaginateReportLines(*b->Report, 400, 0, 0, b->Measure, pages, maxWidth, free));
  EXPECT_EQ(pages.PageCount, kReportMaxPages);
  auto fits = Build(std::vector<LineSpec>(kReportMaxPages, H(400)));
  EXPECT_TRUE(PaginateReportLines(*fits->Report, 400, 0, 0, fits->Measure, pages, maxWidth, free));
  EXPECT_EQ(pages.PageCount, kReportMaxPages);
}

// ----------------------------------------------------------------------------- a frame around the element

class TestDrawReport;

// A multi-object frame of test objects with a database handle, a group
// cache and a source query.
class FakeReportFrame : public TSClass_GraphicElementar, public IGraphicElementGroup, public IGraphicElementDocument {
  STAVIX_CLASS(FakeReportFrame, TSClass_GraphicElementar)
 public:
  // --- the document: it collects the problem lines ---
  const TSClass_Layers* GraphicLayerList() const override { return nullptr; }
  uint8_t ActLayer() const override { return 0; }
  bool UseAllLayers() const override { return true; }
  bool IsQuickViewLayout() const override { return false; }
  bool Q4_PrimaryCalc() const override { return false; }
  IGraphicElementPage* GraphicPage() override { return nullptr; }
  void AddRectToUpdOld(const TRect&) override {}
  void AddRectToUpdNew(const TRect&) override {}
  void ClearRectUpdNew() override {}
  // Appends, so problems of several calculations add up within one test; a test that expects none
  // or some looks at the whole list.
  void AddExceptionLines(const std::vector<String>& lines) override {
    Problems.insert(Problems.end(), lines.begin(), lines.end());
  }
  bool FaksBufferSave(gfx::DeviceContext&, const TRect&) override { return false; }
  void FaksBufferRestore(gfx::DeviceContext&, TPoint) override {}
  std::vector<String> Problems;

  // Fills the child slots of the frame: 1 holds the basic data, 3 the report element. The fixtures
  // rely on slot 3 when they exchange the element for another class.
  void InitProperties() override {
    TS_Stavix::InitProperties();
    InitStavixClass<TSClass_GraphicBasic>(1, 1);
    InitStavixClass(TSClass_DrawReport::StaticClassInfo(), 3);
  }
  // Reads the slot on each call, so it returns the element that is in place now, also after a test
  // has replaced it.
  TSClass_DrawReport* Element() const { return GetChild<TSClass_DrawReport>(3); }

  TRect GroupExtent() const override { return TRect{}; }
  bool InParentUpdate() const override { return true; }
  void ParentUpdate(TSClass_GraphicElementar&, TSL_PUType) override {}
  TSClass_GraphicElementar* SetMasterElementInGroup() override { return nullptr; }
  void CreateAllPictures() override {}
  void CheckScaleField() override {}
  int32_t GroupPageCount() const override { return 1; }

  int32_t GetMFrameObjectCount() const override { return int32_t(Objects.size()); }
  // Index counts from zero. The id list is emptied first in any case; beyond the last object the
  // result is null and the type and id arguments stay as the caller passed them. Object 0 with the
  // id DEMO010001 yields the one inventory id DEMO010001-P, unless its index is in WithoutINVIDs.
  TSClass_StavixObject* GetObjectFromMFrame(int32_t ObjectIndex, int32_t, TGroupINVIDList& INVIDList, StringView,
                                            StringView, bool, TSQResultObjectType& ActFrameObjectType,
                                            String& ActFrameObjectID) override {
    INVIDList.clear();
    const size_t k = size_t(ObjectIndex);
    if (k >= Objects.size()) return nullptr;
    ActFrameObjectType = TSQResultObjectType::tmofot_location;
    ActFrameObjectID = ObjectIDs[k];
    if (!WithoutINVIDs.count(int(k))) INVIDList.emplace_back(ObjectIDs[k] + u"-P", nullptr);
    return Objects[k].get();
  }
  // Null once a test resets Cache, which is how the case of a group without measurement data is
  // set up.
  TSClass_MesdataInvidList* GetGroupMessData() override { return Cache.get(); }
  TSClass_ScaleParams* GroupScaleParams() const override { return Scale.get(); }
  TPJO_Database* GetGroupDataBase() override { return Db.get(); }
  TSClass_SQSingleQuery* GetGroupSourceQuery(const String&) override { return Query.get(); }
  TSClass_StavixObject* GetDatabaseSV() override { return DatabaseSV.get(); }
  // Does not pass ownership: the pointer refers to an object held elsewhere, in the translation
  // fixture by Objects.
  TSClass_StavixObject* GetFirstFrameObject() override { return FirstObject; }

  // Objects and ObjectIDs run in parallel. The lookup checks its index against Objects alone, so
  // an id must be added for every object and both lists cleared together.
  std::vector<StavixPtr<TSClass_StavixObject>> Objects;
  std::vector<String> ObjectIDs;
  std::set<int> WithoutINVIDs;
  StavixPtr<TSClass_MesdataInvidList> Cache = TS_Stavix::CreateRoot<TSClass_MesdataInvidList>();
  StavixPtr<TSClass_ScaleParams> Scale = TS_Stavix::CreateRoot<TSClass_ScaleParams>();
  // Null until a test creates it, and the same holds for Query; the tests of query reports have to
  // set both.
  std::unique_ptr<TPJO_Database> Db;
  StavixPtr<TSClass_SQSingleQuery> Query;
  StavixPtr<TSClass_StavixObject> DatabaseSV = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  TSClass_StavixObject* FirstObject = nullptr;  // the frame's own object, none by default
};
STAVIX_IMPLEMENT_CLASS(FakeReportFrame, TSClass_GraphicElementar)

// The element whose report of one object is a line naming the object and
// its inventory ids (or no line for the objects listed as empty).
class TestDrawReport : public TSClass_DrawReport {
  STAVIX_CLASS(TestDrawReport, TSClass_DrawReport)
 public:
  // What one call of CreateObjectReport received. The inventory ids are copied, so later changes
  // to the caller's list do not alter the record.
  struct Call {
    int Object;  // index in the frame, -1 for the database object
    std::vector<String> INVIDs;
    String FrameObjectID;
  };
  // Records the call and then builds a grid of one column and at most one line. The object is
  // identified by its address in the frame's list; one that is not found there, such as the
  // database object, is recorded as -1. Empty objects are recorded too, since the call did take
  // place.
  StavixPtr<TSClass_SReport> CreateObjectReport(TSClass_StavixObject* Obj, std::vector<String>& INVIDList,
                                                const String& FrameObjectID, TSQResultObjectType,
                                                TSClass_SQSingleQuery*) override {
    auto* frame = dynamic_cast<FakeReportFrame*>(ParentStavix);
    int index = -1;
    for (size_t k = 0; frame && k < frame->Objects.size(); ++k)
      if (frame->Objects[k].get() == Obj) index = int(k);
    Calls.push_back(Call{index, INVIDList, FrameObjectID});
    auto grid = TS_Stavix::CreateRoot<TSClass_SReport>();
    TSClass_SReportColumn* column = grid->AddColumn();
    // The grid returned here has a column but no cell, hence no lines; the caller gets an existing
    // but empty report, not null.
    if (EmptyObjects.count(index)) return grid;
    // Label is evaluated while the report is being made, so it can show state that holds only
    // during that call, such as the current value of a selector loop.
    String text = !Label ? u"obj" + IntToStr(index) : Label();
    column->Cells()->AddCell()->SetCellText(text);
    return grid;
  }
  std::vector<Call> Calls;
  std::set<int> EmptyObjects;
  std::function<String()> Label;
};
STAVIX_IMPLEMENT_CLASS(TestDrawReport, TSClass_DrawReport)

void RegisterFrameTestClasses() {
  // Both frame fixtures call this before each test, while the test classes are to be registered a
  // single time per process.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterReportClasses();
    RegisterStavixClass(FakeReportFrame::StaticClassInfo(), 62671);
    RegisterStavixClass(TestDrawReport::StaticClassInfo(), 62672);
  });
}

// Puts a recording element into a multi-object frame. Tests set up objects and data source
// options, call CreateElementPictures, and then compare the recorded calls and the rendered lines.
class ReportFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFrameTestClasses();
    frame_ = TS_Stavix::CreateRoot<FakeReportFrame>();
    // Marks the frame as a multi-object frame, so that the element takes its objects through
    // GetObjectFromMFrame.
    frame_->Basic()->SetIdent(SLOT_MObjectFrame);
    // The element that InitProperties created is removed before the recording one takes its slot.
    // release() gives up the smart pointer's ownership, so from then on the element belongs to the
    // frame.
    frame_->FreeObject(3);
    frame_->SetObject(3, TS_Stavix::CreateRoot<TestDrawReport>().release());
    // The cast needs no check because the line above has just put an object of this class into the
    // slot.
    element_ = static_cast<TestDrawReport*>(frame_->Element());
    element_->Basic()->SetYWide(2000);
    report_ = element_->GetReport();
    report_->ReportDataSource()->SetDataSource(u"->SMPREP");
  }
  // Numbering starts at 1 on every call, so index 0 gets DEMO010001. A second call without
  // clearing the lists would repeat ids, and from the tenth object on the id grows by one
  // character.
  void AddObjects(int n) {
    for (int k = 0; k < n; ++k) {
      frame_->Objects.push_back(TS_Stavix::CreateRoot<TSClass_StavixObject>());
      frame_->ObjectIDs.push_back(u"DEMO01000" + IntToStr(k + 1));
    }
  }
  // The texts of the rendered lines, page breaks as "|".
  std::vector<String> Lines() const {
    // Without a rendered report the list is empty, the same as for a report without lines; a test
    // that must tell them apart checks GetGraphicDrawReport itself.
    std::vector<String> out;
    const TSClass_GraphicDrawReport* r = element_->GetGraphicDrawReport();
    for (int i = 0; r && i < r->LineCount(); ++i) {
      const TSClass_SReportLine* line = r->Line(i);
      // The cell count is tested first because a line may have no cells, and Cell(0) is needed to
      // recognise a page break.
      out.push_back(line->CellCount() > 0 && line->Cell(0)->CellType() == rpct_NewPage ? String(u"|")
                                                                                        : r->GetCellText(0, i));
    }
    return out;
  }
  std::vector<int> CalledObjects() const {
    std::vector<int> r;
    for (const auto& c : element_->Calls) r.push_back(c.Object);
    return r;
  }

  // Owns the whole tree. element_ and report_ point into it and mean the element placed by SetUp,
  // so a test that puts another element into slot 3 has to fetch its own pointers.
  StavixPtr<FakeReportFrame> frame_;
  TestDrawReport* element_ = nullptr;
  TSClass_Report* report_ = nullptr;
};

TEST_F(ReportFrameTest, EveryObjectOfTheFrameInOrder) {
  AddObjects(3);
  element_->CreateElementPictures();
  EXPECT_EQ(CalledObjects(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Lines(), (std::vector<String>{u"obj0", u"obj1", u"obj2"}));
  // The ids handed to the second object are its own, which shows that the list does not collect
  // ids over the loop.
  EXPECT_EQ(element_->Calls[1].INVIDs, std::vector<String>{u"DEMO010002-P"});
}

TEST_F(ReportFrameTest, OnlyTheChosenObjectOfTheFrame) {
  AddObjects(5);
  // The option counts from 1 while the recorded index counts from 0, so 2 selects object 1.
  report_->ReportDataSource()->SetMFrameObjIndex(2);
  element_->CreateElementPictures();
  EXPECT_EQ(CalledObjects(), std::vector<int>{1});
  EXPECT_EQ(Lines(), std::vector<String>{u"obj1"});
}

// Object 1 is called but yields no lines, so it gets no break of its own: one break stands between
// obj0 and obj2, and none at the start.
TEST_F(ReportFrameTest, PageBreaksOnlyBeforeObjectsWithLines) {
  AddObjects(4);
  report_->ReportDataSource()->SetPageBreakOnNewObject(true);
  element_->EmptyObjects = {1};
  element_->CreateElementPictures();
  EXPECT_EQ(Lines(), (std::vector<String>{u"obj0", u"|", u"obj2", u"|", u"obj3"}));
}

TEST_F(ReportFrameTest, TheInventoryReportFallsBackOnTheObjectsOwnID) {
  AddObjects(2);
  report_->ReportDataSource()->SetDataSource(u"->INVREP");
  // Object 1 gets an empty inventory list from the frame, so its frame id DEMO010002 is handed on
  // instead; object 0 keeps DEMO010001-P.
  frame_->WithoutINVIDs = {1};
  element_->CreateElementPictures();
  ASSERT_EQ(element_->Calls.size(), 2u);
  EXPECT_EQ(element_->Calls[0].INVIDs, std::vector<String>{u"DEMO010001-P"});
  EXPECT_EQ(element_->Calls[1].INVIDs, std::vector<String>{u"DEMO010002"});
}

// Without the sequence option several objects lead to a single call with the database object,
// recorded as -1. A single object is passed itself, and with the sequence option each object gets
// its own call.
TEST_F(ReportFrameTest, AQueryReportOverSeveralObjectsIsOneReport) {
  frame_->Db = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"Test");
  frame_->Query = TS_Stavix::CreateRoot<TSClass_SQSingleQuery>();
  report_->ReportDataSource()->SetDataSource(u"-> Layers");
  struct Case {
    int Objects;
    bool Sequence;
    std::vector<int> Calls;
  };
  for (const Case& c : {Case{3, false, {-1}}, Case{1, false, {0}}, Case{3, true, {0, 1, 2}}}) {
    SCOPED_TRACE(c.Objects);
    // The frame is reused for all cases, so objects, ids and recorded calls of the previous case
    // must go first; otherwise ids would repeat and the call lists would add up.
    frame_->Objects.clear();
    frame_->ObjectIDs.clear();
    element_->Calls.clear();
    AddObjects(c.Objects);
    report_->ReportDataSource()->SetUseSequenceObjectIDs(c.Sequence);
    element_->CreateElementPictures();
    EXPECT_EQ(CalledObjects(), c.Calls);
    if (c.Calls == std::vector<int>{-1}) {
      // The one report stands for no particular object, so it must carry neither a frame id nor
      // inventory ids.
      EXPECT_TRUE(element_->Calls[0].FrameObjectID.empty());
      EXPECT_TRUE(element_->Calls[0].INVIDs.empty());
    } else {
      // the query result defines the rows: no inventory ids are handed on
      for (const auto& call : element_->Calls) EXPECT_TRUE(call.INVIDs.empty());
    }
  }
}

TEST_F(ReportFrameTest, AFailingFrameQueryIsAProblemAndTheRoadGoesOn) {
  // Takes the real element, because the recording one overrides CreateObjectReport and would not
  // reach the query. The pointers of the fixture are not used in this test.
  frame_->SetObject(3, TS_Stavix::CreateRoot<TSClass_DrawReport>().release());
  auto* element = frame_->Element();
  element->GetReport()->ReportDataSource()->SetDataSource(u"-> Layers");
  frame_->Db = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"Test");
  frame_->Query = TS_Stavix::CreateRoot<TSClass_SQSingleQuery>();
  frame_->Objects.push_back(TS_Stavix::CreateRoot<TSClass_StavixObject>());
  frame_->ObjectIDs.push_back(u"DEMO01'0001");  // no object id: the query refuses it
  // The failure has to be caught inside the element and turned into problem lines of the document;
  // the element is then left without a picture.
  EXPECT_NO_THROW(element->CreateElementPictures());
  EXPECT_FALSE(frame_->Problems.empty());
  EXPECT_FALSE(element->HasPict());
}

// The whole result of the group query forms one report read afresh on every
// calculation: a result cached with no object id (by an earlier calculation
// or another element of the group, with its own field list) is freed first.
TEST_F(ReportFrameTest, AQueryReportOverTheWholeResultReadsTheQueryAfresh) {
  frame_->SetObject(3, TS_Stavix::CreateRoot<TSClass_DrawReport>().release());
  auto* element = frame_->Element();
  TSClass_Report* report = element->GetReport();
  report->ReportDataSource()->SetDataSource(u"-> Values");
  // The text names the field V between dollar signs, so the cell shows the value read by the
  // query.
  report->ReportCols()->Col(0)->TextParams()->SetText(u"$V$");
  // The process id in the name keeps test processes that run at the same time from sharing one
  // database file.
  const std::string file = ::testing::TempDir() + "report_query_" + std::to_string(::getpid()) + ".db";
  // Removes a file that an aborted run with the same process id may have left, since CREATE TABLE
  // would fail if T already existed. The empty file created next is accepted by SQLite as a new
  // database.
  std::filesystem::remove(file);
  { std::ofstream(file, std::ios::binary); }
  frame_->Db = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"Test");
  frame_->Db->SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(file), String(), true);
  frame_->Db->ExecuteSQL(u"CREATE TABLE T (V VARCHAR(10))");
  frame_->Db->ExecuteSQL(u"INSERT INTO T (V) VALUES ('one')");
  frame_->Query = TS_Stavix::CreateRoot<TSClass_SQSingleQuery>();
  frame_->Query->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
  frame_->Query->SetUserSQLText(u"SELECT V FROM T");
  AddObjects(2);
  // Gives a readable text both for a missing grid and for one without lines, so that a failed
  // comparison shows what happened instead of ending in a null access.
  auto firstCell = [&] {
    StavixPtr<TSClass_SReport> grid = element->CreateQueryReport();
    return grid && grid->LineCount() > 0 ? grid->GetCellText(0, 0) : String(u"(none)");
  };
  EXPECT_EQ(firstCell(), u"one");
  // Changes the row behind the element's back and clears nothing. A result kept from the first
  // call would still say 'one'.
  frame_->Db->ExecuteSQL(u"UPDATE T SET V = 'two'");
  EXPECT_EQ(firstCell(), u"two");
  // The database object goes before its file, so that the file is no longer in use when it is
  // removed.
  frame_->Db.reset();
  std::filesystem::remove(file);
}

TEST_F(ReportFrameTest, TheLoopPollsTheRequestsOwnCancel) {
  AddObjects(5);
  int polls = 0;
  // Polls one and two answer false and the third answers true. Since objects 0 and 1 are processed
  // and object 2 is not, the loop asks once before each object.
  frame_->Cache->Cancel = [&polls] { return ++polls > 2; };
  element_->CreateElementPictures();
  EXPECT_EQ(CalledObjects(), (std::vector<int>{0, 1}));

  // without a cancel of the cache, the cancel of the request the thread works for
  frame_->Cache->Cancel = nullptr;
  element_->Calls.clear();
  // Set from the start, so the first poll inside the request already cancels and no object is
  // reached.
  auto flag = std::make_shared<std::atomic<bool>>(true);
  {
    // The time limit is the largest possible one, which leaves the flag as the only reason for the
    // request to cancel.
    TRequestScope request(TRequestScope::TClock::time_point::max(), flag);
    element_->CreateElementPictures();
  }
  EXPECT_TRUE(element_->Calls.empty());
  element_->CreateElementPictures();  // outside the request nothing cancels
  EXPECT_EQ(element_->Calls.size(), 5u);
}

// One object and a loop over three values give three reports, joined into one list of lines.
// During the loop the current value stands in the selector's default parameter, which Label reads.
TEST_F(ReportFrameTest, ALoopSelectorConcatenatesOneReportPerValue) {
  AddObjects(1);
  TSClass_PreSelection* pre = report_->ReportDataSource()->PreSelection();
  TSClass_Selector* selector = pre->Selectors()->AddSelector();
  selector->SetSelectorName(u"Name");
  const String expression = u"SMP:NAME HASLOOP ('A','B','C')";
  selector->SetExpressionMacro(expression);
  // A value that does not occur in the loop, so it would show up in the lines if the loop did not
  // set the parameter, and it proves afterwards that the old value came back.
  selector->SetSelectorDefaultParam(u"before");
  element_->Label = [pre] { return pre->Selectors()->Selector(0)->SelectorDefaultParam(); };
  element_->CreateElementPictures();
  EXPECT_EQ(Lines(), (std::vector<String>{u"A", u"B", u"C"}));
  // the pre-selection is back as it was
  EXPECT_EQ(pre->Selectors()->Selector(0)->ExpressionMacro(), expression);
  EXPECT_EQ(pre->Selectors()->Selector(0)->SelectorDefaultParam(), u"before");
}

// The element stops before the object loop: no call is recorded although two objects exist, and no
// rendered report is created.
TEST_F(ReportFrameTest, WithoutTheGroupCacheThereIsNoContent) {
  AddObjects(2);
  frame_->Cache.reset();
  element_->CreateElementPictures();
  EXPECT_TRUE(element_->Calls.empty());
  EXPECT_EQ(element_->GetGraphicDrawReport(), nullptr);
}

TEST_F(ReportFrameTest, TheGridOfOneTableIsComputedByTheGroupsMeasurementData) {
  auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  table->FieldDefs()->AddField(u"NAME", u"C", 20, 0);
  // The middle record has an empty name, so the number of lines shows whether empty ones were
  // removed.
  for (const char16_t* name : {u"A", u"", u"B"}) table->AppendRecord()->SetValue(0, name);
  report_->ReportCols()->Col(0)->TextParams()->SetText(u"$NAME$");
  // Takes effect for the report's own column, where A, empty, B becomes A, B. With columns taken
  // from the table's fields the empty line stays in the result.
  report_->ReportDataSource()->SetRemoveEmptyLines(true);
  auto texts = [](const TSClass_SReport& grid) {
    std::vector<String> out;
    for (int l = 0; l < grid.LineCount(); ++l) out.push_back(grid.GetCellText(0, l));
    return out;
  };

  // The report's own column, cleaned up by the data source's options.
  StavixPtr<TSClass_SReport> grid = element_->CreateSReportFromTable(object.get(), table.get(), nullptr, 0);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(texts(*grid), (std::vector<String>{u"A", u"B"}));
  // Columns from the table's fields replace the report's columns.
  auto* def = report_->ReportColsDef()->As<TSClass_ReportColsDef>();
  ASSERT_NE(def, nullptr);
  // From here on the computation rewrites the report's column list: afterwards it has a single
  // column, titled after the table's only field.
  def->SetColumDefinitionType(TReportColumDefinitionType::rcdft_DataSource);
  grid = element_->CreateSReportFromTable(object.get(), table.get(), nullptr, 0);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(texts(*grid), (std::vector<String>{u"A", u"", u"B"}));
  ASSERT_EQ(report_->ReportCols()->ColCount(), 1);
  EXPECT_EQ(report_->ReportCols()->Col(0)->ColParams()->ColumnTitle(), u"NAME");

  // No grid without a table, an object, the group's scale or the group's
  // measurement data.
  EXPECT_EQ(element_->CreateSReportFromTable(object.get(), nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(element_->CreateSReportFromTable(nullptr, table.get(), nullptr, 0), nullptr);
  // Takes the scale away for one call and gives it back. The successful call that follows shows
  // that the null result came from the missing scale and from nothing else.
  StavixPtr<TSClass_ScaleParams> scale = std::move(frame_->Scale);
  EXPECT_EQ(element_->CreateSReportFromTable(object.get(), table.get(), nullptr, 0), nullptr);
  frame_->Scale = std::move(scale);
  ASSERT_NE(element_->CreateSReportFromTable(object.get(), table.get(), nullptr, 0), nullptr);
  frame_->Cache.reset();
  EXPECT_EQ(element_->CreateSReportFromTable(object.get(), table.get(), nullptr, 0), nullptr);
}

TEST(ReportObjectIDs, ConsecutiveIDsOfOneLocationFormAGroup) {
  std::vector<std::pair<String, std::vector<String>>> groups;
  // Four of these ids produce no group of their own or join another: the second id in the run of
  // number 1 joins its neighbour, while DEMO0 is too short, 0000 gives the number 0 and ABCD is
  // not a number. DEMO0100030 is read up to its tenth character and gives 3.
  GroupReportObjectIDs({u"DEMO010001???001", u"DEMO010002???001", u"DEMO010001???002", u"DEMO010001???003",
                        u"DEMO0", u"DEMO010000???001", u"DEMO01ABCD", u"DEMO0100030", u"DEMO01  12???001"},
                       [&](const String& prefix, int32_t number, const std::vector<String>& group) {
                         groups.emplace_back(prefix + u"#" + IntToStr(number), group);
                       });
  ASSERT_EQ(groups.size(), 5u);
  EXPECT_EQ(groups[0].first, u"DEMO01#1");
  EXPECT_EQ(groups[1].first, u"DEMO01#2");
  EXPECT_EQ(groups[2].first, u"DEMO01#1");
  EXPECT_EQ(groups[2].second, (std::vector<String>{u"DEMO010001???002", u"DEMO010001???003"}));
  EXPECT_EQ(groups[3].first, u"DEMO01#3");
  // the number is read as the inventory keys are read everywhere: blanks before it are allowed
  EXPECT_EQ(groups[4].first, u"DEMO01#12");
}

// Compares whole bit sets, so an additional bit fails the test just as a missing one does. The
// values depend on the numbering of the options, which callers and measurement data have to share.
TEST(ReportOptions, TheSetsHandedToTheMeasurementData) {
  RegisterReportClasses();
  auto source = TS_Stavix::CreateRoot<TSClass_ReportDataSource>();
  // All three options are set explicitly, so the expected sets do not depend on the defaults of
  // the data source.
  source->SetInterpretSymbolValues(false);
  source->SetRemoveEmptyMeasurementLines(true);
  source->SetSampleGDConnect(sgdc_all);
  EXPECT_EQ(ReportOptionsMergedStatistic(), 0x101u);     // bits 0, 8
  EXPECT_EQ(ReportOptionsQueryLabor(), 0x63u);           // bits 0, 1, 5, 6
  EXPECT_EQ(ReportOptionsPlausi(), 0x1E1u);              // bits 0, 5, 6, 7, 8
  EXPECT_EQ(ReportOptionsLabor(), 0x1E3u);               // and bit 1
  EXPECT_EQ(ReportOptionsMergedQueryStatistic(), 0x2u);  // bit 1
  EXPECT_EQ(ReportOptionsBasicMeasurement(*source), 0x981u);  // bits 0, 7, 8, 11
  EXPECT_EQ(ReportOptionsBasicQuery(*source, false), 0x1u);
  // The three options change together, so the values below show the combined effect: 0x981 plus
  // bits 1, 4 and 10 (0x2 + 0x10 + 0x400) is 0xD93.
  source->SetInterpretSymbolValues(true);
  source->SetRemoveEmptyMeasurementLines(false);
  source->SetSampleGDConnect(sgdc_top);
  EXPECT_EQ(ReportOptionsBasicMeasurement(*source), 0xD93u);   // and bits 1, 4, 10
  EXPECT_EQ(ReportOptionsBasicQuery(*source, true), 0x1013u);  // bits 0, 1, 4, 12
}

// ----------------------------------------------------------------------------- the element's pages

class ReportElementPagesTest : public ReportFrameTest {
 protected:
  // Empty lines of these heights, rendered and paginated in an element 400 high.
  void Paginate(const std::vector<int32_t>& heights) {
    auto grid = TS_Stavix::CreateRoot<TSClass_SReport>();
    TSClass_SReportColumn* column = grid->AddColumn();
    for (int32_t h : heights) {
      TSClass_SReportCell* cell = column->Cells()->AddCell();
      cell->SetCellText(IntToStr(h));
      cell->SetCellType(rpct_EmptyLine);
    }
    // Without a header the full 400 is left for the lines, and the first line starts at the top of
    // the element.
    report_->ReportHeader()->SetDrawHeader(false);
    auto rendered = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
    rendered->GenerateFromSReport(*grid, *report_->ReportCols(), report_->ReportHeader());
    // Replaces the rendered report of an earlier call, so a test may paginate several times with
    // different heights.
    element_->FGraphicDrawReport = std::move(rendered);
    // A position other than zero makes the page bottoms in the tests distinct from plain heights:
    // a page holding 100 ends at 1100.
    element_->Basic()->SetYPos(1000);
    element_->Basic()->SetYWide(400);
    // Measures text by a fixed advance, which keeps the results independent of the fonts of the
    // machine.
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970}, 96, gfx::TextMeasure::FixedAdvance);
    element_->CalcDraw(&dc);
  }
  TSClass_ReportColsDef* ColsDef() const { return ReportColsDefOf(*report_); }
};

// The offset is the height left on the page: 400 - 250 = 150 at the bottom and 400 - 251 = 149,
// halved to 74, in the centre. With more than one page there is no offset, even where the last
// page has room.
TEST_F(ReportElementPagesTest, VerticalAlignmentOfASinglePage) {
  struct Case {
    TReportVerticalAlign Align;
    std::vector<int32_t> Heights;
    int32_t Offset;
  };
  const Case cases[] = {
      {TReportVerticalAlign::rva_Bottom, {100, 150}, 150},
      {TReportVerticalAlign::rva_Center, {100, 151}, 74},  // 149 halved towards zero
      {TReportVerticalAlign::rva_Top, {100, 150}, 0},
      {TReportVerticalAlign::rva_Bottom, {300, 300}, 0},  // two pages
  };
  for (const Case& c : cases) {
    // Set before Paginate, because the offset is worked out during CalcDraw and not when it is
    // read.
    ColsDef()->SetReportVerticalAlign(c.Align);
    Paginate(c.Heights);
    EXPECT_TRUE(element_->CalcOK);
    EXPECT_EQ(element_->VerticalAlignOffset, c.Offset);
  }
}

TEST_F(ReportElementPagesTest, HorizontalAlignmentByTheRemovedColumns) {
  TSClass_ReportCols& cols = *report_->ReportCols();
  while (cols.ColCount() < 3) cols.AddCol();
  // The widths are 100, 200 and 300. The last two columns are marked empty below, so 500 becomes
  // free: aligned right the report moves by all of it, centred by 250, aligned left not at all.
  for (int c = 0; c < 3; ++c) cols.Col(c)->ColParams()->SetColWide(uint16_t(100 * (c + 1)));
  cols.Col(1)->ColParams()->IsEmptyColumn = true;
  cols.Col(2)->ColParams()->IsEmptyColumn = true;
  for (auto [align, offset] : {std::pair{TReportHorizontalAlign::rha_Right, 500},
                               std::pair{TReportHorizontalAlign::rha_Center, 250},
                               std::pair{TReportHorizontalAlign::rha_Left, 0}}) {
    ColsDef()->SetReportHorizontalAlign(align);
    Paginate({100});
    EXPECT_EQ(element_->HorizontalAlignOffset, offset);
  }
  ColsDef()->SetReportHorizontalAlign(TReportHorizontalAlign::rha_Right);
  // With a fixed report width the space of the removed columns is not used for alignment, so the
  // offset is 0 although the report is aligned right.
  ColsDef()->SetUseReportWidthFixed(true);
  Paginate({100});
  EXPECT_EQ(element_->HorizontalAlignOffset, 0);
}

TEST_F(ReportElementPagesTest, PagesAndTheirBottoms) {
  Paginate({100, 600, 100});
  ASSERT_TRUE(element_->CalcOK);
  EXPECT_EQ(element_->GetPageC(), 3);
  EXPECT_EQ(element_->GetGraphicDrawReport()->Line(1)->GraphicLineHeight, 400);  // cut
  // Bottoms are counted from the element's top at 1000: 1000 + 100 for page one and 1000 + 400 for
  // the cut line on page two. A page that the report does not have returns the top itself.
  EXPECT_EQ(element_->GetPagePictEnd(1), 1100);
  EXPECT_EQ(element_->GetPagePictEnd(2), 1400);
  EXPECT_EQ(element_->GetPagePictEnd(4), 1000);  // beyond the report
  // Starts as 0, which is no valid page number; the check sets it to the first page.
  int32_t page = 0;
  EXPECT_TRUE(element_->CheckDrawReport(page));
  EXPECT_EQ(page, 1);
}

TEST_F(ReportElementPagesTest, ASinglePageContinuesOnEveryPage) {
  Paginate({100, 50});
  EXPECT_EQ(element_->GetPagePictEnd(3), 1000);
  // Works without a new pagination: the same call for page 3 now returns 1000 + 150, the bottom of
  // the single page.
  report_->ReportLayout()->SetSinglePageContinue(true);
  EXPECT_EQ(element_->GetPagePictEnd(3), 1150);
  Paginate({300, 300});  // two pages do not continue
  EXPECT_EQ(element_->GetPagePictEnd(3), 1000);
}

// Goes through the problem cases in turn on one element: too many pages, no lines, and a plug-in
// report without lines. The later cases replace the rendered report or the report type of the
// earlier ones.
TEST_F(ReportElementPagesTest, ThePageLimitReportsItsProblemAndNothingIsDrawn) {
  frame_->Db = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"Test");
  Paginate(std::vector<int32_t>(kReportMaxPages + 1, 400));
  EXPECT_FALSE(element_->CalcOK);
  // The error code has to be set along with CalcOK, since the problem report is chosen by it.
  EXPECT_EQ(element_->CalcError, kReportPageLimitError);
  EXPECT_FALSE(element_->CanDrawReport());
  TSL_ProblemInfo info;
  element_->GetProblemInfo(info);
  EXPECT_EQ(info.TheProblem, 1191);
  EXPECT_EQ(info.TheLoesung, 1576);

  // without lines: the data table is empty
  element_->FGraphicDrawReport = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
  // No device context is needed here because the report has no line to measure.
  element_->CalcDraw(nullptr);
  TSL_ProblemInfo empty;
  element_->GetProblemInfo(empty);
  EXPECT_EQ(empty.TheProblem, 2719);
  // a plug-in report without lines tells the plug-in's error
  report_->SetReportType(grfrp_plugin);
  // The plug-in's own text is passed on as the problem string, with a different solution number
  // than in the case of the page limit.
  element_->LastPluginError = u"the plug-in failed";
  TSL_ProblemInfo plugin;
  element_->GetProblemInfo(plugin);
  EXPECT_EQ(plugin.TheProblem, 1);
  EXPECT_EQ(plugin.TheProblemStr, u"the plug-in failed");
  EXPECT_EQ(plugin.TheLoesung, 3549);
}

// ----------------------------------------------------------------------------- translation driver of an object table

// The report of an object's own table translates its cells with the driver
// of that table's structure (not a fixed 0, which would give the object's
// main driver): the layer texts see it.
class ReportTranslationTest : public ::testing::Test {
 protected:
  // Uses the element the frame creates itself, so the real calculation runs. The object type has
  // three tables with different language ids, and a replaced calculator of the layer texts records
  // which one arrives.
  void SetUp() override {
    RegisterFrameTestClasses();
    frame_ = TS_Stavix::CreateRoot<FakeReportFrame>();
    frame_->Basic()->SetIdent(SLOT_MObjectFrame);
    element_ = frame_->Element();
    element_->Basic()->SetYWide(2000);
    report_ = element_->GetReport();
    // The default column is removed first, so $PETRO$ is the only column and one record leads to
    // one translation.
    report_->ReportCols()->FreeAll();
    report_->ReportCols()->AddCol()->TextParams()->SetText(u"$PETRO$");
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    TSClass_ObjectTypeDefinitions& d = *o->ObjectTypeDefinitions();
    TSClass_ObjectType* type = d.ObjectTypes()->AddObjectType(u"TESTRPT", u"Report test", 0);
    // Adds a table structure and lists its name at the object type. The order of the fields
    // matters, because the records below are filled by index: 2 is DEPTH and 3 is PETRO.
    auto add = [&](const char16_t* desc, uint16_t tableType, int32_t language) {
      auto* s = static_cast<TSClass_TableStructure*>(
          d.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
      s->FieldDefs()->AddField(u"LOC_ID", u"N", 10, 0);
      s->FieldDefs()->AddField(u"RECID", u"N", 10, 0);
      s->FieldDefs()->AddField(u"DEPTH", u"N", 10, 2);
      s->FieldDefs()->AddField(u"PETRO", u"C", 40, 0);
      s->FieldDefs()->RenumberFieldCnt();
      s->Description()->SetTab_Desc(desc);
      s->Description()->SetTab_Type(tableType);
      s->Description()->SetTab_LanguageID(language);
      s->ObjectTypeStructureChecked = true;
      type->TableNames()->AddString(desc);
    };
    // The ids 3, 7 and 4 differ from one another, so a driver taken from the wrong table cannot
    // pass for the right one.
    add(u"RHEAD", 1, 3);
    add(u"RLAYER", 2, 7);
    add(u"RLVDET", 19, 4);
    for (const char16_t* table : {u"RLAYER", u"RLVDET"}) {
      TSClass_Record* r = o->TABLES_TableNeeded(table)->AppendRecord();
      r->SetValue(2, u"1.5");
      r->SetValue(3, u"S");
    }
    // Stored before the move: moving the smart pointer into Objects changes the owner but not the
    // address of the object.
    frame_->FirstObject = o.get();
    frame_->Objects.push_back(std::move(o));
    frame_->ObjectIDs.push_back(u"DEMO010001");
    // The calculator is set for the whole process and captures this fixture, so it must be taken
    // back before the fixture is destroyed.
    SetReportLayerTextsCalculator([this](TSClass_StavixObject&, TSClass_Table&, const String&, double,
                                         TSVO_TransOpts, uint8_t trc, std::vector<TReportLayerText>& texts) {
      Drivers.push_back(trc);
      // Supplies a text, so the translated cell has content and the report can be rendered.
      texts.push_back({u"layer", nullptr});
    });
  }
  // Without this, later tests in the same process would call into a fixture that no longer exists.
  void TearDown() override { SetReportLayerTextsCalculator(nullptr); }

  StavixPtr<FakeReportFrame> frame_;
  TSClass_DrawReport* element_ = nullptr;
  TSClass_Report* report_ = nullptr;
  std::vector<uint8_t> Drivers;
};

TEST_F(ReportTranslationTest, AnObjectTableTranslatesWithTheDriverOfItsStructure) {
  struct Case {
    const char16_t* Table;
    uint8_t Driver;
  } const cases[] = {{u"RLAYER", 7}, {u"RLVDET", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Table));
    // Drivers collects over all calculations, so it is emptied to leave the one entry of the
    // current table.
    Drivers.clear();
    report_->ReportDataSource()->SetDataSource(c.Table);
    // Checks the precondition: the data source has to be taken as a table of the object, or the
    // driver below would say nothing about that path.
    ASSERT_TRUE(report_->IsSVDataReport());
    element_->CreateElementPictures();
    EXPECT_EQ(Drivers, std::vector<uint8_t>{c.Driver});
    ASSERT_NE(element_->GetGraphicDrawReport(), nullptr);
  }
}

// ----------------------------------------------------------------------------- statistics over an object table

// Statistics over object tables: a data-sequence register and its values,
// and a plain table, for the object type of the translation fixture; the
// frame object gets a sequence "Cpt 1" (10, 20) and a value (30).
class ReportTableStatisticTest : public ReportTranslationTest {
 protected:
  void SetUp() override {
    // Must come first: the frame, its object and the type TESTRPT that are extended here are
    // created by the base fixture.
    ReportTranslationTest::SetUp();
    object_ = frame_->FirstObject;
    TSClass_ObjectTypeDefinitions& d = *object_->ObjectTypeDefinitions();
    TSClass_ObjectType* type = d.FindObjectType(u"TESTRPT", false);
    ASSERT_NE(type, nullptr);
    // Like the function of the base fixture, but with a variable field list behind LOC_ID and
    // RECID, so the fields passed in start at index 2.
    auto add = [&](const char16_t* desc, uint16_t tableType, std::initializer_list<const char16_t*> fields) {
      auto* s = static_cast<TSClass_TableStructure*>(
          d.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
      s->FieldDefs()->AddField(u"LOC_ID", u"N", 10, 0);
      s->FieldDefs()->AddField(u"RECID", u"N", 10, 0);
      // The String on the right makes this a comparison of texts; two char16_t pointers would be
      // compared by address. SNDNAME becomes a text field, the others numeric.
      for (const char16_t* f : fields) s->FieldDefs()->AddField(f, f == String(u"SNDNAME") ? u"C" : u"N", 10, 2);
      s->FieldDefs()->RenumberFieldCnt();
      s->Description()->SetTab_Desc(desc);
      s->Description()->SetTab_Type(tableType);
      s->ObjectTypeStructureChecked = true;
      type->TableNames()->AddString(desc);
    };
    // The register has no SNDVALUE field while the other two tables do, which is why a statistic
    // of that parameter over RDSREG has no rows.
    add(u"RDSREG", 10, {u"SNDID", u"SNDNAME"});
    add(u"RDSVAL", 11, {u"SNDID", u"DEPTH", u"SNDVALUE"});
    add(u"RVALUES", 3, {u"DEPTH", u"SNDVALUE"});
    TSClass_Table* sequence = object_->DATASEQ_CreateNew(u"Cpt 1");
    ASSERT_NE(sequence, nullptr);
    for (const char16_t* v : {u"10", u"20"}) {
      TSClass_Record* r = sequence->AppendObjectRecord(false);
      // In RDSVAL index 2 is SNDID, 3 is DEPTH and 4 is SNDVALUE. Both records get the depth 1 and
      // the values 10 and 20.
      r->SetValue(3, u"1");
      r->SetValue(4, v);
    }
    // RVALUES has no SNDID, so SNDVALUE stands at index 3 here and not at 4.
    object_->TABLES_TableNeeded(u"RVALUES")->AppendRecord()->SetValue(3, u"30");

    frame_->Db = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"Test");
    frame_->Db->DatabaseINV = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
    report_->SetReportType(grfrp_calculated);
    report_->SetCalcReportType(grfcrp_Statistic);
    auto* stat = static_cast<TSClass_ReportStat*>(report_->ReportStat());
    // The parameters come from the list filled next and not from the data, so rows for SNDVALUE
    // are expected even when the table is empty.
    stat->SetParameterSourceType(pms_Manuell);
    stat->ManuellParams()->AddParam(u"SNDVALUE");
  }
  TSClass_StavixObject* object_ = nullptr;
};

// A statistics report over one object's table reads the table its data
// source names: a data sequence by its name, another table by its final
// descriptor; an object without that table is calculated over an empty
// table of the same structure, so the statistic rows still stand.
TEST_F(ReportTableStatisticTest, OneObjectReadsTheTableItsDataSourceNames) {
  // Lines tells whether the statistic must have rows. The missing sequence still has them, while
  // the register, which lacks the parameter's field, has none.
  struct Case {
    const char16_t* Source;
    bool Lines;
  } const cases[] = {{u">DS:Cpt 1", true}, {u">DS:Missing", true}, {u"RVALUES", true}, {u"RDSREG", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Source));
    report_->ReportDataSource()->SetDataSource(c.Source);
    // The same kind of source would be an object table report in the base fixture; the calculated
    // report type set in SetUp must win.
    ASSERT_FALSE(report_->IsSVDataReport());
    std::vector<String> ids;
    // Called directly and not through the frame's loop, so the test covers the choice of the table
    // for one object. No source query is passed.
    StavixPtr<TSClass_SReport> grid =
        element_->CreateObjectReport(object_, ids, u"DEMO010001", TSQResultObjectType::tmofot_location, nullptr);
    if (!c.Lines) {
      // Both a missing grid and an empty one count as no rows.
      EXPECT_TRUE(!grid || grid->LineCount() == 0);
      continue;
    }
    ASSERT_NE(grid, nullptr);
    EXPECT_GT(grid->LineCount(), 0);
  }
}

// Merged over the frame, the objects holding the table give the results; an
// object without it adds no values and takes none away.
TEST_F(ReportTableStatisticTest, MergedOverTheFrameTheObjectsHoldingTheTableGiveTheResults) {
  // Knows the same table structures as the first object through its type definitions but gets no
  // record, so it is the object without data in the merged report.
  auto second = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  second->FreeObject(2);
  second->ExtObjectTypeDefinitions = object_->ObjectTypeDefinitions();
  frame_->Objects.push_back(std::move(second));
  frame_->ObjectIDs.push_back(u"DEMO010002");
  report_->ReportDataSource()->SetDataSource(u"RVALUES");
  // Visits the objects of the frame itself; with the second one holding no values, the rows come
  // from the single 30 of the first.
  StavixPtr<TSClass_SReport> grid = element_->CreateMergedTableStatisticReport();
  ASSERT_NE(grid, nullptr);
  EXPECT_GT(grid->LineCount(), 0);
}

}  // namespace
