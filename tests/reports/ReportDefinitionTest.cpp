// The report definition: its children by kind, the heading-row rules, the
// predicates over the data-source descriptor and the column widths.
#include <gtest/gtest.h>

#include <vector>

#include "ReportTestSupport.h"
#include "core/StavixMsg.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SignOutLine.h"
#include "objects/TS_StavixObject.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportDataSource.h"
#include "reports/TS_ReportFooter.h"

namespace stavix {
namespace {

using reporttest::SetStoredProperty;
using reporttest::StreamRoundTrip;
using reporttest::XmlRoundTrip;

// The tests create a definition, often through the Report helper, set its type, kind and data
// source, and check the predicates, child lists and computed widths that follow from these three
// values. SetUp registers the report classes before each test, because the definition builds many
// of its children by class identifier. Several tests write stored items by number or remove them
// before a stream round trip, to reach states that the named setters do not produce. The sign
// library test at the end stands outside the fixture and registers the classes itself.
class ReportDefinitionTest : public ::testing::Test {
 protected:
  void SetUp() override { reporttest::RegisterReportClasses(); }

  // The kind defaults to unknown, which suits the basic and plugin reports. For a calculated
  // report the kind has to be passed, since it decides which predicates answer true.
  static StavixPtr<TSClass_Report> Report(TGrfReportType type, const String& dataSource,
                                          TGrfCalcReportType calc = grfcrp_unknown) {
    auto report = TS_Stavix::CreateRoot<TSClass_Report>();
    report->SetReportType(type);
    report->SetCalcReportType(calc);
    report->ReportDataSource()->SetDataSource(dataSource);
    return report;
  }
};

TEST_F(ReportDefinitionTest, ANewDefinitionIsABasicReportWithAllItsChildren) {
  auto report = TS_Stavix::CreateRoot<TSClass_Report>();
  EXPECT_EQ(report->ReportType(), grfrp_basic);
  EXPECT_EQ(report->CalcReportType(), grfcrp_unknown);
  EXPECT_TRUE(report->ReportHeader()->DrawHeader());
  EXPECT_TRUE(report->ReportHeader()->RepeatHeader());
  EXPECT_EQ(report->ReportLayout()->TopMargin(), 20);
  EXPECT_EQ(report->ReportLayout()->RightMargin(), 20);
  EXPECT_EQ(report->ReportLayout()->HorLines()->SortID, 2);
  // Many tests use Col(0) without adding a column and depend on this first one.
  ASSERT_EQ(report->ReportCols()->Count(), 1);
  // The children of the other units are built by their class identifiers.
  const std::vector<std::pair<TS_Stavix*, uint16_t>> byId = {
      {report->ListComparison(), 353},        {report->ReportStat(), 357},
      {report->ReportYearStat(), 431},        {report->ReportLabor(), 504},
      {report->PlausiCalculator(), 664},      {report->ReportGrainConfigA(), 716},
      {report->ReportGrainConfigF(), 725},    {report->ReportGrainConfigMain(), 726},
      {report->ReportBottomFooter(), 890},    {report->ReportTopFooter(), 890},
      {report->ReportGrainConfigFPre(), 725}, {report->ReportColsDef(), 1057},
  };
  // Identifiers 725 and 890 stand twice, because two children share each of these classes. The
  // loop therefore proves the class and the parent link of a child, but not that two children of
  // one class are not mixed up.
  for (const auto& [child, id] : byId) {
    ASSERT_NE(child, nullptr) << id;
    EXPECT_EQ(child->StavixClassRegGUID(), id);
    EXPECT_EQ(child->ParentStavix, report.get());
  }
}

TEST_F(ReportDefinitionTest, HeadingRowRules) {
  // Stored with columns but without a heading row: no heading row is drawn.
  auto old = TS_Stavix::CreateRoot<TSClass_Report>();
  // Item 10 of the report is the heading row. It is removed from the source object, so the stream
  // has columns but no heading row, and the reader must decide on its own.
  old->FreeObject(10);
  EXPECT_FALSE(StreamRoundTrip(*old)->ReportHeader()->DrawHeader());
  // Stored without columns either: a new heading row is drawn.
  old->FreeObject(2);
  EXPECT_TRUE(StreamRoundTrip(*old)->ReportHeader()->DrawHeader());

  // A grain-size report never draws the heading row, even when it was stored true.
  for (TGrfCalcReportType t : {grfcrp_GrainF, grfcrp_GrainA, grfcrp_GrainMain, grfcrp_GrainFPre}) {
    auto grain = Report(grfrp_calculated, u"", t);
    EXPECT_FALSE(grain->ReportHeader()->DrawHeader()) << int(t);
    // The setter is called after the kind is fixed, so the stream carries true. Reading has to
    // override it on account of the kind.
    grain->ReportHeader()->SetDrawHeader(true);
    EXPECT_FALSE(StreamRoundTrip(*grain)->ReportHeader()->DrawHeader()) << int(t);
  }
  // A calculated report of another kind keeps its heading row, which shows that the rule hangs on
  // the grain-size kinds and not on the calculated type.
  auto stat = Report(grfrp_calculated, u"", grfcrp_Statistic);
  EXPECT_TRUE(StreamRoundTrip(*stat)->ReportHeader()->DrawHeader());
}

TEST_F(ReportDefinitionTest, PredicatesOverTheDataSource) {
  // Source and Type are the input; the flags are the expected answers of the predicates. In the
  // rows of basic type exactly one of Mess, Query and SVData is set.
  struct Case {
    const char16_t* Source;
    TGrfReportType Type;
    bool Mess, Query, SVData, DataSeq, DataSeqSummary, Dynamic;
  };
  // The same source can change sides with the type: ">DS:Depth" is SVData in a basic report and
  // Mess in a calculated one, and a data sequence in both. "%dssumtab" is a summary only in the
  // basic report. A plugin report over "MLAYER" answers none of the flags, whereas over "->SMPREP"
  // it still counts as Mess.
  const Case cases[] = {
      {u">DS:Depth", grfrp_basic, false, false, true, true, false, false},
      {u">ds:Depth", grfrp_basic, false, false, true, false, false, false},  // prefix is case-sensitive
      {u">DS:Depth", grfrp_calculated, true, false, false, true, false, false},
      {u"%dssumtab", grfrp_basic, false, false, true, false, true, false},  // whole value, any case
      {u"%DSSUMTAB", grfrp_calculated, true, false, false, false, false, false},
      {u"->SMPREP:x", grfrp_basic, true, false, false, false, false, false},
      {u"->SMPREP", grfrp_basic, true, false, false, false, false, false},
      {u"->smprep", grfrp_basic, false, false, true, false, false, false},  // a table of that name
      {u"->FILREP", grfrp_basic, true, false, false, false, false, false},
      {u"->LOCREP", grfrp_basic, true, false, false, false, false, false},
      {u"->INVREP", grfrp_basic, true, false, false, false, false, false},
      {u"->UTQREP", grfrp_basic, false, true, false, false, false, false},
      {u"-> Q", grfrp_basic, false, true, false, false, false, false},
      {u"->Q", grfrp_basic, false, false, true, false, false, false},  // no blank: no query
      {u">DYM:x", grfrp_basic, false, false, true, false, false, true},
      {u">dym:x", grfrp_basic, false, false, true, false, false, false},
      {u"MLAYER", grfrp_basic, false, false, true, false, false, false},
      {u"", grfrp_basic, false, false, true, false, false, false},
      {u"->SMPREP", grfrp_plugin, true, false, false, false, false, false},
      {u"MLAYER", grfrp_plugin, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Source) + " type " + std::to_string(int(c.Type)));
    auto r = Report(c.Type, c.Source, c.Type == grfrp_calculated ? grfcrp_Statistic : grfcrp_unknown);
    const bool messDesc = r->ReportDataSource()->HasMessReportDesc();
    EXPECT_EQ(r->IsMessReport(), c.Mess);
    EXPECT_EQ(r->IsBasicMessReport(), c.Type == grfrp_basic && c.Mess);
    // The expectation comes from the descriptor and not from c.Mess, because c.Mess also depends
    // on the report type.
    EXPECT_EQ(r->CanUseLayerSelections(), messDesc);
    EXPECT_EQ(r->IsReportQuery(), c.Query);
    EXPECT_EQ(r->IsSVDataReport(), c.SVData);
    EXPECT_EQ(r->IsDataSequenceReport(), c.DataSeq);
    EXPECT_EQ(r->IsDataSequenceSummaryReport(), c.DataSeqSummary);
    // This predicate joins the two sequence forms, so it must be true when either of them is.
    EXPECT_EQ(r->HandleDataSequences(), c.DataSeq || c.DataSeqSummary);
    EXPECT_EQ(r->IsDynamicMeasurementReport(), c.Dynamic);
    EXPECT_EQ(r->IsReportPlugin(), c.Type == grfrp_plugin);
  }
}

TEST_F(ReportDefinitionTest, KindPredicates) {
  // A row sets at most one of the flags, so a predicate that answers for a neighbouring kind as
  // well fails in that neighbour's row.
  struct Case {
    TGrfReportType Type;
    TGrfCalcReportType Calc;
    bool ListCompare, Statistic, YearStatistic, Labor, Plausi, Grain;
  };
  const Case cases[] = {
      {grfrp_calculated, grfcrp_ListCompare, true, false, false, false, false, false},
      {grfrp_calculated, grfcrp_Statistic, false, true, false, false, false, false},
      {grfrp_calculated, grfcrp_YearStatistic, false, false, true, false, false, false},
      {grfrp_calculated, grfcrp_Labor, false, false, false, true, false, false},
      {grfrp_calculated, grfcrp_Plausi, false, false, false, false, true, false},
      {grfrp_calculated, grfcrp_GrainMain, false, false, false, false, false, true},
      {grfrp_calculated, grfcrp_unknown, false, false, false, false, false, false},
      // the kind counts only in a calculated report
      {grfrp_basic, grfcrp_Statistic, false, false, false, false, false, false},
      {grfrp_plugin, grfcrp_GrainF, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.Type)) + "/" + std::to_string(int(c.Calc)));
    auto r = Report(c.Type, u"->SMPREP", c.Calc);
    EXPECT_EQ(r->IsListComparison(), c.ListCompare);
    EXPECT_EQ(r->IsReportStatistic(), c.Statistic);
    EXPECT_EQ(r->IsReportYearStatistic(), c.YearStatistic);
    EXPECT_EQ(r->IsLaborReport(), c.Labor);
    EXPECT_EQ(r->IsPlausiReport(), c.Plausi);
    EXPECT_EQ(r->IsReportGrain(), c.Grain);
    // The merged statistics stays off even in the statistics row, because item 1 of the statistics
    // settings has not been set there. The check below sets it.
    EXPECT_FALSE(r->IsReportGesamtStatistic());
  }
  // The merged statistics follows the statistics settings' first item.
  auto stat = Report(grfrp_calculated, u"->SMPREP", grfcrp_Statistic);
  SetStoredProperty<TS_PropertyByte>(*stat->ReportStat(), 1, Variant::FromByte(1));
  EXPECT_TRUE(stat->IsReportGesamtStatistic());
  EXPECT_TRUE(stat->UseMergedMFrameStatistic());
  // Item 1 remains set here and just the type changes, so both answers turning false shows that
  // the type is tested as well as the item.
  stat->SetReportType(grfrp_basic);
  EXPECT_FALSE(stat->IsReportGesamtStatistic());
  EXPECT_FALSE(stat->UseMergedMFrameStatistic());
  // Several analyses of a laboratory report: shown and more than one.
  auto labor = Report(grfrp_calculated, u"->SMPREP", grfcrp_Labor);
  SetStoredProperty<TS_PropertyByte>(*labor->ReportLabor(), 2, Variant::FromByte(1));
  SetStoredProperty<TS_PropertyWord16>(*labor->ReportLabor(), 3, Variant::FromWord16(1));
  // Item 3 is 1 at this point, and one analysis is not several. Raising it to 2 while item 2 stays
  // at 1 turns the answer, which places the limit between 1 and 2.
  EXPECT_FALSE(labor->IsLaborReportMultiAnalyses());
  labor->ReportLabor()->SetPVWord16(3, 2);
  EXPECT_TRUE(labor->IsLaborReportMultiAnalyses());
}

TEST_F(ReportDefinitionTest, DataSequenceNames) {
  struct Case {
    const char16_t* Source;
    const char16_t* Name;
  };
  // Dropping the four characters ">DS:" from ">DS:Depth profile" leaves "Depth profile". An empty
  // name can mean a sequence without a name or no sequence at all, so it cannot be used to tell
  // the two apart.
  const Case cases[] = {
      {u">DS:Depth profile", u"Depth profile"},
      {u">DS:", u""},
      {u">ds:Depth", u""},
      {u"->SMPREP", u""},
  };
  for (const Case& c : cases) {
    auto r = Report(grfrp_basic, c.Source);
    EXPECT_EQ(r->GetReportDataSourceSequenceName(), c.Name) << ToUtf8(c.Source);
    // Without a location the name comes back as stored, so a null pointer is a valid argument
    // here.
    EXPECT_EQ(r->GetDataSequenceName(nullptr), c.Name) << ToUtf8(c.Source);
  }
  // A name that begins with "$" is a text macro translated for the location
  // (here its alternatives); any other name is taken as it is.
  auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  // From "$X$ {Depth|Level}" the translation takes the first alternative and gives "$X$ Depth";
  // "$X$" itself stays in the text. The next line has the same braces but no leading "$", so they
  // are left alone. In the last, the lower-case prefix already means that there is no sequence.
  EXPECT_EQ(Report(grfrp_basic, u">DS:$X$ {Depth|Level}")->GetDataSequenceName(location.get()), u"$X$ Depth");
  EXPECT_EQ(Report(grfrp_basic, u">DS:Seq {Depth|Level}")->GetDataSequenceName(location.get()), u"Seq {Depth|Level}");
  EXPECT_EQ(Report(grfrp_basic, u">ds:$X$ {Depth|Level}")->GetDataSequenceName(location.get()), u"");
}

TEST_F(ReportDefinitionTest, FootersAreThereWhenEitherFooterHasARow) {
  // Items 16 and 17 are the two footers. Each gets a new report, so a row in one footer cannot
  // hide that the other is not looked at.
  for (int ident : {16, 17}) {
    auto r = Report(grfrp_basic, u"->SMPREP");
    EXPECT_FALSE(r->HasFooters());
    // The cast is unchecked and holds only while both item numbers lead to footers.
    static_cast<TSClass_ReportFooter*>(r->GetChild(uint8_t(ident)))->FooterLines()->AddRow(trfoolt_text, u"Sum");
    EXPECT_TRUE(r->HasFooters()) << ident;
  }
}

TEST_F(ReportDefinitionTest, ColumnWidthsForAFixedReportWidth) {
  // Widths holds one entry per column and Empty the indexes of the columns marked empty. Expected
  // also covers the empty columns, since these get a width too.
  struct Case {
    bool Fixed;
    int32_t ReportWidth;
    std::vector<uint16_t> Widths;
    std::vector<int> Empty;
    std::vector<int32_t> Expected;
  };
  // A fixed width scales each column by report width over the sum of the non-empty ones. For 400
  // and 200 the sum is 600, so 1000 gives 666.7 and 333.3, rounded to 667 and 333. With column 1
  // empty the sum stays 600 and its 300 becomes 500. Rounding can miss the report width: 2.5 twice
  // gives 2 + 2 = 4 for 5, and 3.5 twice gives 4 + 4 = 8 for 7. If all columns are empty the sum
  // is zero and the widths become 0.
  const Case cases[] = {
      {true, 1000, {400, 200}, {}, {667, 333}},
      {true, 1000, {400, 300, 200}, {1}, {667, 500, 333}},  // an empty column is scaled but not summed
      {true, 5, {1, 1}, {}, {2, 2}},                         // halves go to the even neighbour
      {true, 7, {2, 2}, {}, {4, 4}},
      {true, 1000, {400, 200}, {0, 1}, {0, 0}},              // nothing to scale
      {false, 1000, {400, 200}, {}, {400, 200}},
  };
  for (const Case& c : cases) {
    auto r = Report(grfrp_basic, u"->SMPREP");
    TSClass_ReportCols* cols = r->ReportCols();
    // The column a new report starts with is removed, so that the indexes in Widths, Empty and
    // Expected match the columns.
    cols->FreeAll();
    for (uint16_t w : c.Widths) cols->AddCol()->ColParams()->SetColWide(w);
    for (int i : c.Empty) cols->Col(i)->ColParams()->IsEmptyColumn = true;
    // Item 1 holds the report width and item 2 whether it is fixed. Both must be in place before
    // PrepareColWide, which works from them.
    SetStoredProperty<TS_PropertyInt32>(*r->ReportColsDef(), 1, Variant::FromInt32(c.ReportWidth));
    SetStoredProperty<TS_PropertyByte>(*r->ReportColsDef(), 2, Variant::FromByte(c.Fixed ? 1 : 0));
    r->PrepareColWide();
    std::vector<int32_t> got;
    // The result is read from ColWideDynamic, apart from the width given to SetColWide. Without a
    // fixed report width it simply equals that width.
    for (int i = 0; i < cols->Count(); ++i) got.push_back(cols->Col(i)->ColParams()->ColWideDynamic);
    EXPECT_EQ(got, c.Expected) << c.ReportWidth;
  }
}

TEST_F(ReportDefinitionTest, UsedDataTypesAndFields) {
  auto r = Report(grfrp_basic, u"->SMPREP");
  TSClass_ReportCols* cols = r->ReportCols();
  // The text holds one reference with a data type and one without. Only the first adds to the
  // types: W01 from this column, then B02 from the next.
  cols->Col(0)->TextParams()->SetText(u"$W01:PH$ $SMPNAME$");
  cols->AddCol()->TextParams()->SetText(u"$B02:LF$");
  std::vector<String> types;
  r->GetUsedDatTypes(types);
  EXPECT_EQ(types, (std::vector<String>{u"W01", u"B02"}));
  std::vector<String> fields;
  r->AddQueryFieldNames(fields);
  // In a field name the colon of the reference becomes a point, so "$W01:PH$" gives "W01.PH". A
  // reference without a data type keeps its plain name.
  EXPECT_EQ(fields, (std::vector<String>{u"W01.PH", u"SMPNAME", u"B02.LF"}));
  // A list comparison adds none of its columns, only its base's data type
  // (none yet), and a new one names the program of its automatic parameters.
  auto lv = Report(grfrp_calculated, u"->SMPREP", grfcrp_ListCompare);
  // The column refers to W01 on purpose: if the list comparison did look at its columns, the list
  // of types would not stay empty.
  lv->ReportCols()->Col(0)->TextParams()->SetText(u"$W01:PH$");
  types.clear();
  lv->GetUsedDatTypes(types);
  EXPECT_TRUE(types.empty());
  // The values are preset to something a new list comparison does not answer, so the checks show
  // that GetMesProgram overwrites the data type and the selection flag instead of leaving them.
  String dataType = u"keep", program = u"keep";
  bool withSelection = true;
  EXPECT_TRUE(lv->GetMesProgram(dataType, program, withSelection));
  EXPECT_EQ(dataType, u"");
  EXPECT_FALSE(withSelection);
  // r is the basic report from above, which has no program to set, so the call must answer false.
  EXPECT_FALSE(r->SetMesProgram(u"W01", u"P"));
}

TEST_F(ReportDefinitionTest, ASelectedDataSourceIsRequired) {
  std::vector<String> shown;
  // The hook collects the captions of the dialogs shown. It captures the local list by reference,
  // so it has to be taken out again before this test ends, or a later dialog would write to a list
  // that no longer exists.
  MessageDialogHooks().Log = [&shown](const TStavixMessageDialog& d, int) { shown.push_back(d.Caption); };
  auto none = Report(grfrp_basic, u"");
  EXPECT_FALSE(none->HasSelectedDataSource());
  EXPECT_TRUE(Report(grfrp_basic, u"MLAYER")->HasSelectedDataSource());
  MessageDialogHooks().Log = nullptr;
  // A count of exactly one shows that the report without a source gave one message and that the
  // "MLAYER" report gave none.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], u"Unknown data source");
}

TEST_F(ReportDefinitionTest, TheEditorShowsTheChildrenOfTheKind) {
  auto basic = Report(grfrp_basic, u"->SMPREP");
  // The order is part of the check. A basic report reaches its columns through ReportColsDef,
  // whereas the plausibility report below shows ReportCols directly and leaves out both footers.
  EXPECT_EQ(basic->EditorChildNodes(),
            (std::vector<TS_Stavix*>{basic->ReportDataSource(), basic->ReportColsDef(), basic->ReportHeader(),
                                     basic->ReportTopFooter(), basic->ReportBottomFooter(), basic->ReportLayout()}));
  auto plausi = Report(grfrp_calculated, u"->SMPREP", grfcrp_Plausi);
  EXPECT_EQ(plausi->EditorChildNodes(),
            (std::vector<TS_Stavix*>{plausi->ReportDataSource(), plausi->PlausiCalculator(), plausi->ReportCols(),
                                     plausi->ReportHeader(), plausi->ReportLayout()}));
  // Without a known kind a calculated report shows no children, and neither does a plugin report,
  // even though the child objects have been created.
  EXPECT_TRUE(Report(grfrp_calculated, u"", grfcrp_unknown)->EditorChildNodes().empty());
  EXPECT_TRUE(Report(grfrp_plugin, u"")->EditorChildNodes().empty());
  auto grain = Report(grfrp_calculated, u"", grfcrp_GrainMain);
  EXPECT_EQ(grain->EditorChildNodes(),
            (std::vector<TS_Stavix*>{grain->ReportGrainConfigMain(), grain->ReportLayout()}));
  // What the layout shows depends on the report it belongs to: two nodes under a grain-size
  // report, four under the basic one.
  EXPECT_EQ(grain->ReportLayout()->EditorChildNodes(),
            (std::vector<TS_Stavix*>{grain->ReportLayout()->BackGround(), grain->ReportLayout()->Boundaries()}));
  EXPECT_EQ(basic->ReportLayout()->EditorChildNodes().size(), 4u);
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

TEST(ReportSignLibraries, ANamedLibraryBecomesTheLibraryOfEveryFill) {
  // This test uses no fixture, so it registers the classes itself before it creates the report.
  reporttest::RegisterReportClasses();
  auto report = TS_Stavix::CreateRoot<TSClass_Report>();
  TSClass_SReportCellDesign* design = report->ReportCols()->Col(0)->CellDesigns()->AddCellDesign();
  // An empty name is loaded once before the value is remembered, so the comparison shows that a
  // repeated call with an empty name changes nothing.
  report->ReportLayout()->LoadSgnSymTabs(u"");
  const String before = report->ReportLayout()->BackGround()->SignDefs()->SignTab();
  report->ReportLayout()->LoadSgnSymTabs(u"");
  EXPECT_EQ(report->ReportLayout()->BackGround()->SignDefs()->SignTab(), before);  // no name: kept

  // Without a sign registry nothing is loaded; only the names change.
  ASSERT_EQ(SignRegistry(), nullptr);
  // The layout, the heading row and the columns are each given the name by a call of their own.
  // The last call goes down to the cell designs of the columns, which is why a design was added at
  // the start.
  report->ReportLayout()->LoadSgnSymTabs(u"GEO");
  report->ReportHeader()->LoadSgnSymTabs(u"GEO");
  report->ReportCols()->LoadSgnSymTabs(u"GEO");
  EXPECT_EQ(report->ReportLayout()->BackGround()->SignDefs()->SignTab(), u"GEO");
  EXPECT_EQ(report->ReportHeader()->Design()->Sign()->SignDefs()->SignTab(), u"GEO");
  EXPECT_EQ(design->BackGround()->Sign()->SignDefs()->SignTab(), u"GEO");
}

}  // namespace
}  // namespace stavix
