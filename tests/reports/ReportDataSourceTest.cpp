// Report data sources: the descriptor forms, the migration of the
// duplicate-line option, and whole definitions written to the binary stream
// and the class XML and read back with their classes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "TreeViewTestSupport.h"
#include "ReportTestSupport.h"
#include "core/StavixTypes.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_Selector.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportDataSource.h"
#include "core/TSE_ViewHandlers.h"
#include "reports/TS_ReportColsDef.h"
#include "reports/TS_ListComparison.h"
#include "reports/TS_ReportStat.h"

namespace stavix {
namespace {

using reporttest::SetStoredProperty;
using reporttest::StreamRoundTrip;
using reporttest::XmlRoundTrip;

// Each test builds objects through TS_Stavix::CreateRoot, changes them through their setters, then
// checks getters, child-node lists or a copy that was written and read back. SetUp runs before
// each test body, so the report classes are registered before the first object is created or read.
// FilledReport and ExpectSameDefinition belong together: the values set in the first are mostly
// written out again as literals in the second, so a change to one needs the same change in the
// other.
class ReportDataSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { reporttest::RegisterReportClasses(); }
};

TEST_F(ReportDataSourceTest, DescriptorForms) {
  // Stored goes into SetDataSource. Read is what DataSource must answer, while FullDataSource must
  // give Stored back unchanged. No row has both Mess and Query set.
  struct Case {
    const char16_t* Stored;
    const char16_t* Read;
    bool Mess, Query;
  };
  // For "->SMPREP:W01" DataSource answers "->SMPREP" and the "W01" remains reachable through
  // FullDataSource. "->SMPREPX" shows that text after the word without a colon makes it a
  // different name. The blank in "-> Boreholes" is what makes it a query; without it the value is
  // neither kind of descriptor.
  const Case cases[] = {
      {u"->SMPREP:W01", u"->SMPREP", true, false},  // any suffix reads as the samples
      {u"->SMPREP:", u"->SMPREP", true, false},
      {u"->SMPREP", u"->SMPREP", true, false},
      {u"->smprep:W01", u"->smprep:W01", false, false},  // lower case: a table of that name
      {u"->smprep", u"->smprep", false, false},
      {u"->SMPREPX", u"->SMPREPX", false, false},
      {u"->FILREP", u"->FILREP", true, false},
      {u"->LOCREP", u"->LOCREP", true, false},
      {u"->INVREP", u"->INVREP", true, false},
      {u"->invrep", u"->invrep", false, false},
      {u"->UTQREP", u"->UTQREP", false, true},
      {u"-> Boreholes", u"-> Boreholes", false, true},
      {u"->Boreholes", u"->Boreholes", false, false},
      {u"", u"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Stored));
    // A fresh object for each row keeps the previous descriptor from influencing the result.
    auto ds = TS_Stavix::CreateRoot<TSClass_ReportDataSource>();
    ds->SetDataSource(c.Stored);
    EXPECT_EQ(ds->DataSource(), c.Read);
    EXPECT_EQ(ds->FullDataSource(), c.Stored);
    EXPECT_EQ(ds->HasMessReportDesc(), c.Mess);
    EXPECT_EQ(ds->HasQueryReportDesc(), c.Query);
  }
}

TEST_F(ReportDataSourceTest, ANewDataSourceTakesItsDefaults) {
  // This data source is a root of its own, with no report above it, which the predicate checks at
  // the end of the test depend on.
  auto ds = TS_Stavix::CreateRoot<TSClass_ReportDataSource>();
  EXPECT_TRUE(ds->UseDistinctInQuery());
  EXPECT_TRUE(ds->InterpretSymbolValues());
  EXPECT_FALSE(ds->RemoveDuplicateLines());
  EXPECT_EQ(ds->SampleGDConnect(), sgdc_all);
  ASSERT_NE(ds->PreSelection(), nullptr);
  ASSERT_NE(ds->TableSelection(), nullptr);
  // Comparing the identifier catches a child of the wrong class, which the null check before it
  // would let through.
  EXPECT_EQ(ds->TableSelection()->StavixClassRegGUID(), 338);
  ASSERT_NE(ds->ReportLineOptions(), nullptr);
  EXPECT_EQ(ds->ReportLineOptions()->GetUserClassName(), u"Line options");
  // The line-options node has no items and is not copied to the clipboard.
  TTS_ClipboardInfo clip;
  ds->ReportLineOptions()->GetClipboardInfo(&TSClass_ReportLineOptions::StaticClassInfo(), clip);
  EXPECT_EQ(clip.ClipboardInfo, 0);
  // Without a report above the report predicates answer false.
  EXPECT_FALSE(ds->IsReportStatistic());
  EXPECT_FALSE(ds->IsReportYearStatistic());
  EXPECT_FALSE(ds->CanUseObjectIDQuery());
}

TEST_F(ReportDataSourceTest, ReportPredicatesOfTheDataSource) {
  auto report = TS_Stavix::CreateRoot<TSClass_Report>();
  // Here the data source belongs to a report, so its predicates can read the kind that is set on
  // the report below.
  TSClass_ReportDataSource* ds = report->ReportDataSource();
  ds->SetDataSource(u"MLAYER");
  EXPECT_TRUE(ds->CanUseObjectIDQuery());
  ds->SetDataSource(u"-> Q");
  EXPECT_FALSE(ds->CanUseObjectIDQuery());
  // The statistics test reads the kind only, not the report type.
  report->SetCalcReportType(grfcrp_Statistic);
  // The report still has the basic type it was created with. TSClass_Report::IsReportStatistic
  // would answer false in this state, so the two predicates are not interchangeable.
  EXPECT_TRUE(ds->IsReportStatistic());
  // The source is still the query "-> Q" from above, which is accepted. The measurement descriptor
  // and the empty source that follow are both refused, although the kind has not changed.
  EXPECT_TRUE(ds->IsReportBaseAndQueryStatistic());
  ds->SetDataSource(u"->SMPREP:W01");
  EXPECT_FALSE(ds->IsReportBaseAndQueryStatistic());
  ds->SetDataSource(u"");
  EXPECT_FALSE(ds->IsReportBaseAndQueryStatistic());
  report->SetReportType(grfrp_calculated);
  report->SetCalcReportType(grfcrp_YearStatistic);
  EXPECT_TRUE(ds->IsReportYearStatistic());
  // A year statistics report offers no nodes below its data source, although the children
  // themselves exist.
  EXPECT_TRUE(ds->EditorChildNodes().empty());
  report->SetCalcReportType(grfcrp_Statistic);
  ds->SetDataSource(u"->SMPREP");
  // The vectors are compared element by element, so the order of the nodes counts too. A
  // measurement source shows the pre-selection node itself; the table source below shows the
  // pre-selection's selector collection in its place.
  EXPECT_EQ(ds->EditorChildNodes(),
            (std::vector<TS_Stavix*>{ds->ReportLineOptions(), ds->PreSelection(), ds->TableSelection()}));
  ds->SetDataSource(u"MLAYER");
  EXPECT_EQ(ds->EditorChildNodes(), (std::vector<TS_Stavix*>{ds->ReportLineOptions(), ds->PreSelection()->Selectors(),
                                                             ds->TableSelection()}));
}

TEST_F(ReportDataSourceTest, SelectorsOfThePreSelection) {
  auto ds = TS_Stavix::CreateRoot<TSClass_ReportDataSource>();
  // The cast is unchecked and relies on the class info passed to AddClassToCollection naming the
  // same class.
  TSClass_Selector* s = static_cast<TSClass_Selector*>(
      ds->PreSelection()->Selectors()->AddClassToCollection(TSClass_Selector::StaticClassInfo()));
  s->SetExpressionMacro(u"$W01:PH$>7");
  std::vector<String> list;
  // One selector must give one entry, with its expression text taken over unchanged.
  ds->GetSummarySelectorList(list);
  EXPECT_EQ(list, std::vector<String>{u"$W01:PH$>7"});
}

// The data types a report reads through its table selection: the codes of
// the "$" references named by a code and a colon, each once, after those
// already listed.
TEST_F(ReportDataSourceTest, DataTypesOfTheTableSelection) {
  // Codes is the complete list expected, including the preset "G78". In the first row W01 is
  // referenced twice but listed once, "w02" keeps its lower case, and $DEPTH$ has no colon and
  // adds nothing. In the third row "A" and "ABCD" add nothing either: the codes accepted in these
  // rows have three characters. The second row refers to G78 again without repeating it, and the
  // "[2]" after the field does not disturb the code.
  struct Case {
    const char16_t* Macro;
    std::vector<String> Codes;
  } cases[] = {
      {u"$W01:PH$>7 AND ($w02:LF$<3 OR $DEPTH$>1) AND $W01:T$>0", {u"G78", u"W01", u"w02"}},
      {u"$W04:PH[2]$ > 1 AND $G78:X$>0", {u"G78", u"W04"}},
      {u"$A:B$>1 AND $ABCD:X$>2", {u"G78"}},
      {u"$W05:NAME$='A' AND $W06:X$>1", {u"G78", u"W05", u"W06"}},
      {u"", {u"G78"}},
  };
  // One data source serves all rows, so the empty macro in the last row also shows that codes from
  // the row before do not linger.
  auto ds = TS_Stavix::CreateRoot<TSClass_ReportDataSource>();
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Macro));
    ds->TableSelection()->SetExpressionMacro(c.Macro);
    // The list is preset anew for each row because GetUsedDatTypes adds to what it is given
    // instead of clearing it.
    std::vector<String> codes{u"G78"};
    ds->GetUsedDatTypes(codes);
    EXPECT_EQ(codes, c.Codes);
  }
}

// A report with two columns whose duplicate-entry options are given, stored
// without the data source's duplicate-line option, read back.
StavixPtr<TSClass_Report> ReadStoredBeforeDuplicateLines(bool first, bool second) {
  auto report = TS_Stavix::CreateRoot<TSClass_Report>();
  TSClass_ReportCols* cols = report->ReportCols();
  // A new report already has one column, so a single AddCol makes the two that are set below.
  cols->AddCol();
  cols->Col(0)->ColParams()->SetRemoveDuplicateEntrys(first);
  cols->Col(1)->ColParams()->SetRemoveDuplicateEntrys(second);
  // Item 10 is removed last, just before writing, so the stream lacks it and the reader has to
  // derive the option from the columns.
  report->ReportDataSource()->FreeObject(10);
  return StreamRoundTrip(*report);
}

TEST_F(ReportDataSourceTest, DuplicateEntriesOnEveryColumnBecomeDuplicateLines) {
  auto both = ReadStoredBeforeDuplicateLines(true, true);
  // The flag tells that the option was missing from the stream and was settled while reading.
  EXPECT_TRUE(both->ReportDataSource()->NewPropertyRemoveDuplicateLines);
  EXPECT_TRUE(both->ReportDataSource()->RemoveDuplicateLines());
  // Once the option has moved to the data source it is cleared on the columns, so it is not in
  // force in both places.
  EXPECT_FALSE(both->ReportCols()->Col(0)->ColParams()->RemoveDuplicateEntrys());
  EXPECT_FALSE(both->ReportCols()->Col(1)->ColParams()->RemoveDuplicateEntrys());

  // One column out of two is not enough: the data source option stays off and the column keeps its
  // own setting.
  auto one = ReadStoredBeforeDuplicateLines(true, false);
  EXPECT_FALSE(one->ReportDataSource()->RemoveDuplicateLines());
  EXPECT_TRUE(one->ReportCols()->Col(0)->ColParams()->RemoveDuplicateEntrys());

  // A data source stored with the option keeps the columns as they are.
  auto report = TS_Stavix::CreateRoot<TSClass_Report>();
  // The only column has the option set, so this report would qualify for the migration. It must
  // not happen here, because item 10 was not removed before writing.
  report->ReportCols()->Col(0)->ColParams()->SetRemoveDuplicateEntrys(true);
  auto back = StreamRoundTrip(*report);
  EXPECT_FALSE(back->ReportDataSource()->NewPropertyRemoveDuplicateLines);
  EXPECT_FALSE(back->ReportDataSource()->RemoveDuplicateLines());
  EXPECT_TRUE(back->ReportCols()->Col(0)->ColParams()->RemoveDuplicateEntrys());
}

// A definition with something set in every part this unit builds.
StavixPtr<TSClass_Report> FilledReport() {
  auto report = TS_Stavix::CreateRoot<TSClass_Report>();
  report->SetReportType(grfrp_calculated);
  report->SetCalcReportType(grfcrp_Plausi);
  // The name holds characters with a special meaning in XML, so the round trip fails if the writer
  // does not escape them or the reader does not restore them.
  report->SetPluginName(u"Plug <&> \"in\"");
  TSClass_ReportDataSource* ds = report->ReportDataSource();
  // The suffix matters: DataSource would drop it, so the check after reading uses FullDataSource.
  ds->SetDataSource(u"->SMPREP:W01");
  ds->SetEmptyCheckCol(2);
  ds->SetMFrameObjIndex(3);
  ds->SetSampleGDConnect(sgdc_top);
  ds->SetInterpretSymbolValues(false);
  // The added column gets index 1, after the one a new report starts with. ExpectSameDefinition
  // therefore expects two columns and reads Col(1).
  TSClass_ReportCol* col = report->ReportCols()->AddCol();
  auto design = TS_Stavix::CreateRoot<TSClass_SReportCellDesign>();
  auto stat = TS_Stavix::CreateRoot<TSClass_ReportStat>();
  auto comparison = TS_Stavix::CreateRoot<TSClass_ListComparison>();
  // An umlaut and the euro sign lie outside ASCII, and the euro sign also outside Latin-1, so a
  // narrowing conversion in either format would show up.
  col->TextParams()->SetText(u"$W01:PH$ \u00e4\u20ac");
  col->ColParams()->SetColumnTitle(u"pH");
  col->ColParams()->SetCellTextFormat(2);
  col->ColParams()->SetRemoveEmptyColumnString(u"-");
  TSClass_SReportCellDesign* d = col->CellDesigns()->AddCellDesign();
  d->SetCellConditionType(tcd_resultcondition);
  d->SetCondition(u"$%CELLTEXT$>7");
  report->ReportLayout()->SetLeftMargin(35);
  report->ReportHeader()->SetHeaderWithoutData(true);
  // The value is stored by item number; ExpectSameDefinition reads the same item 1 back with
  // GetPVInt32. The column-width cases in ReportDefinitionTest use this item as the report width.
  SetStoredProperty<TS_PropertyInt32>(*report->ReportColsDef(), 1, Variant::FromInt32(1200));
  return report;
}

// The object read back is b. Most values are compared with literals and not with a, so a value
// that is already wrong in the source report is noticed as well. An ASSERT that fails leaves this
// function only; the calling test goes on.
void ExpectSameDefinition(const TSClass_Report& a, const TSClass_Report& b) {
  EXPECT_EQ(b.ReportType(), grfrp_calculated);
  EXPECT_EQ(b.CalcReportType(), grfcrp_Plausi);
  EXPECT_EQ(b.PluginName(), a.PluginName());
  EXPECT_EQ(b.ReportDataSource()->FullDataSource(), u"->SMPREP:W01");
  EXPECT_EQ(b.ReportDataSource()->EmptyCheckCol(), 2);
  EXPECT_EQ(b.ReportDataSource()->MFrameObjIndex(), 3);
  EXPECT_EQ(b.ReportDataSource()->SampleGDConnect(), sgdc_top);
  EXPECT_FALSE(b.ReportDataSource()->InterpretSymbolValues());
  // The count is asserted before Col(1) is fetched, because the lines after it dereference that
  // column. The cell designs below are guarded in the same way.
  ASSERT_EQ(b.ReportCols()->Count(), 2);
  const TSClass_ReportCol* col = b.ReportCols()->Col(1);
  EXPECT_EQ(col->TextParams()->Text(), u"$W01:PH$ \u00e4\u20ac");
  EXPECT_EQ(col->ColParams()->ColumnTitle(), u"pH");
  EXPECT_EQ(col->ColParams()->RemoveEmptyColumnString(), u"-");
  ASSERT_EQ(col->CellDesigns()->Count(), 1);
  EXPECT_EQ(col->CellDesigns()->Item(0)->Condition(), u"$%CELLTEXT$>7");
  EXPECT_EQ(col->CellDesigns()->Item(0)->CellConditionType(), tcd_resultcondition);
  EXPECT_EQ(b.ReportLayout()->LeftMargin(), 35);
  EXPECT_TRUE(b.ReportHeader()->HeaderWithoutData());
  EXPECT_EQ(b.ReportColsDef()->GetPVInt32(1), 1200);
  // Every object keeps its class.
  const std::vector<std::pair<const TS_Stavix*, uint16_t>> classes = {
      {&b, 249},
      {b.ReportCols(), 244},
      {col, 243},
      {col->ColParams(), 242},
      {col->TextParams(), 165},
      {col->CellDesigns(), 396},
      {col->CellDesigns()->Item(0), 371},
      {col->ReportColLegendText(), 1263},
      {b.ReportLayout(), 246},
      {b.ReportDataSource(), 245},
      {b.ReportHeader(), 486},
      {b.PlausiCalculator(), 664},
      {b.ReportColsDef(), 1057},
      {b.ReportBottomFooter(), 890},
  };
  // The null check comes before the identifier is read, and its message names the identifier of
  // the child that is missing.
  for (const auto& [object, id] : classes) {
    ASSERT_NE(object, nullptr) << id;
    EXPECT_EQ(object->StavixClassRegGUID(), id);
  }
  // This yields just true or false, so the single checks above are what tells which value differs.
  EXPECT_TRUE(TS_Stavix::PropertiesEqualOneWay(&a, &b));
}

TEST_F(ReportDataSourceTest, DefinitionsRoundTripWithTheirClasses) {
  auto report = FilledReport();
  // The copy is a temporary that lives until the call returns, so passing a reference to it is
  // valid. The same holds for the XML copy on the next line.
  ExpectSameDefinition(*report, *StreamRoundTrip(*report));
  ExpectSameDefinition(*report, *XmlRoundTrip(*report));
  // Written again, the stream is the same.
  TStavixStream first, second;
  report->SaveStavixClassToStream(first);
  // The copy read back is written a second time and the bytes are compared. This also catches
  // values that reading adds, drops or reorders but that ExpectSameDefinition does not name.
  StreamRoundTrip(*report)->SaveStavixClassToStream(second);
  EXPECT_EQ(first.Data(), second.Data());
}

TEST_F(ReportDataSourceTest, TheWrittenClassXmlIsWellFormed) {
  // GTEST_SKIP leaves the test at once, so no file is written on a machine without the tool.
  if (!std::filesystem::exists("/usr/bin/xmllint")) GTEST_SKIP() << "xmllint not installed";
  auto report = FilledReport();
  // The process id in the name keeps test processes that run at the same time from writing to the
  // same file.
  const auto path = std::filesystem::temp_directory_path() / ("report-definition-" + std::to_string(::getpid()) + ".xml");
  report->SaveToClassXMLFile(path.string());
  // With --noout the tool prints no document, and its exit status is what counts. The quotes keep
  // a path with blanks in one piece.
  const std::string cmd = "/usr/bin/xmllint --noout '" + path.string() + "'";
  const int rc = std::system(cmd.c_str());
  auto back = TS_Stavix::CreateRoot<TSClass_Report>();
  back->LoadFromClassXMLFile(path.string());
  // The file is deleted after both readers are done with it but before any result is checked, so a
  // failed check does not leave it behind.
  std::filesystem::remove(path);
  EXPECT_EQ(rc, 0);
  ExpectSameDefinition(*report, *back);
}

using treetest::ShownBelow;

TEST_F(ReportDataSourceTest, TheTreeShowsWhatEachPartOfAReportOffers) {
  auto report = TS_Stavix::CreateRoot<TSClass_Report>();
  report->SetCalcReportType(grfcrp_Statistic);
  TSClass_ReportDataSource* ds = report->ReportDataSource();
  ds->SetDataSource(u"MLAYER");  // only the pre-selection's selectors
  // The tree is compared first with the method that supplies its nodes and then with a written-out
  // list, so an error shared by the tree and the method is still noticed.
  EXPECT_EQ(ShownBelow(*ds), ds->EditorChildNodes());
  EXPECT_EQ(ShownBelow(*ds),
            (std::vector<TS_Stavix*>{ds->ReportLineOptions(), ds->PreSelection()->Selectors(), ds->TableSelection()}));

  auto* def = report->ReportColsDef()->As<TSClass_ReportColsDef>();
  ASSERT_NE(def, nullptr);
  // The columns hang below the column definition node in the tree, not directly below the report.
  EXPECT_EQ(ShownBelow(*def), std::vector<TS_Stavix*>{report->ReportCols()});

  TSClass_ReportCol* col = report->ReportCols()->AddCol();
  // These three objects stand alone, without a report above them. The table below holds plain
  // pointers to them, so they must stay in scope until the loop has finished.
  auto design = TS_Stavix::CreateRoot<TSClass_SReportCellDesign>();
  auto stat = TS_Stavix::CreateRoot<TSClass_ReportStat>();
  auto comparison = TS_Stavix::CreateRoot<TSClass_ListComparison>();
  struct Case {
    const char* name;
    TS_Stavix* object;
    std::vector<TS_Stavix*> expected;
  };
  // The list comparison takes its expected nodes from TreeViewChildNodes; the other rows use
  // EditorChildNodes.
  const Case cases[] = {
      {"report", report.get(), report->EditorChildNodes()},
      {"layout", report->ReportLayout(), report->ReportLayout()->EditorChildNodes()},
      {"header", report->ReportHeader(), report->ReportHeader()->EditorChildNodes()},
      {"column", col, col->EditorChildNodes()},
      {"cell design", design.get(), design->EditorChildNodes()},
      {"statistics", stat.get(), stat->EditorChildNodes()},
      {"list comparison", comparison.get(), comparison->TreeViewChildNodes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this check a row would pass when both lists are empty, and nothing would have been
    // compared.
    EXPECT_FALSE(c.expected.empty());
    EXPECT_EQ(ShownBelow(*c.object), c.expected);
  }
}

// The objects shown below the node of `object` in an open tree view.
std::vector<TS_Stavix*> ShownChildrenOf(const TSE_MemoryTreeViewHandler& view, const TS_Stavix* object) {
  // The search covers the nodes directly below the root and stops at the first match. An object
  // placed deeper, or not shown, gives an empty list, just like a node without children.
  std::vector<TS_Stavix*> list;
  for (TSE_TreeNode* node = view.Root.FirstChild(); node; node = node->GetNext()) {
    if (node->Data != object) continue;
    for (const auto& child : node->Children) list.push_back(child->Data);
    break;
  }
  return list;
}

TEST_F(ReportDataSourceTest, AChangedSourceRebuildsTheStatisticsNodesOfAnOpenTree) {
  // The kind is the one set after the tree has been opened; refreshed tells whether the open tree
  // must follow the new source.
  struct Case {
    const char* name;
    TGrfCalcReportType kind;
    bool refreshed;  // the statistics node shows the parameter list afterwards
  };
  const Case cases[] = {
      {"statistics report", grfcrp_Statistic, true},
      {"list comparison", grfcrp_ListCompare, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto report = TS_Stavix::CreateRoot<TSClass_Report>();
    report->SetReportType(grfrp_calculated);
    // Both rows begin as a statistics report, so the tree is built with a statistics node. The
    // kind of the row is set later, when that node already exists.
    report->SetCalcReportType(grfcrp_Statistic);
    TSClass_ReportDataSource* ds = report->ReportDataSource();
    ds->SetDataSource(u"->SMPREP");  // measurement data: automatic parameters, no parameter list shown
    auto* stat = report->ReportStat()->As<TSClass_ReportStat>();
    ASSERT_NE(stat, nullptr);
    TSE_MemoryTreeViewHandler view;
    report->TreeViewUI_AddRootClassTree(&view);
    // This fixes the starting state. Without it, a parameter list present from the beginning would
    // look like a successful refresh.
    ASSERT_EQ(ShownChildrenOf(view, stat), std::vector<TS_Stavix*>{stat->BlankDataOption()});

    // An object table as source: the statistics use the parameters chosen by hand.
    ds->SetDataSource(u"MLAYER");
    report->SetCalcReportType(c.kind);
    // In the first row the report is still a statistics report, and its node goes from one child
    // to two. In the second the kind is now a list comparison, so the statistics node keeps its
    // single old child although the source has changed.
    ds->CheckRefreshStatisticNodes();
    const std::vector<TS_Stavix*> refreshed{stat->ManuellParams(), stat->BlankDataOption()};
    const std::vector<TS_Stavix*> unchanged{stat->BlankDataOption()};
    EXPECT_EQ(ShownChildrenOf(view, stat), c.refreshed ? refreshed : unchanged);
    // The view is declared after the report and so is destroyed first. The connection is cleared
    // while both still exist.
    report->TreeViewUI_ClearConnection();
  }

  // Without an open tree nothing happens.
  auto report = TS_Stavix::CreateRoot<TSClass_Report>();
  report->SetCalcReportType(grfcrp_Statistic);
  // No tree was attached to this report, so the call must return without making a connection of
  // its own.
  report->ReportDataSource()->CheckRefreshStatisticNodes();
  EXPECT_FALSE(report->ReportStat()->TreeViewUI_HasConnection());
}

}  // namespace
}  // namespace stavix
