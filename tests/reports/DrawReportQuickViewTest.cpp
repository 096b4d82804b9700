// The report element's answers to the quick view (list comparison and
// measurement program controls), its calculated location variables and its
// following of renamed frame queries.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "layouts/TS_QuickViewControls.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "graphics/TS_GraphicElementar.h"
#include "reports/TS_DrawReport.h"
#include "reports/TS_ListComparison.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportColsDef.h"
#include "reports/TS_ReportDataSource.h"

namespace stavix {
namespace {

// Counts the recalculations of the element.
class CountingDrawReport : public TSClass_DrawReport {
  STAVIX_CLASS(CountingDrawReport, TSClass_DrawReport)
 public:
  // Replaces the element's picture creation with a counter, so nothing is drawn and a test can
  // read from Pictures how often a change led to a recalculation.
  void CreateElementPictures() override { ++Pictures; }
  int Pictures = 0;
};
STAVIX_IMPLEMENT_CLASS(CountingDrawReport, TSClass_DrawReport)

class DrawReportQuickView : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite creates an element.
  static void SetUpTestSuite() { reporttest::RegisterReportClasses(); }

  // An element whose report is a list comparison of W01, list group G1 and list N1.
  static StavixPtr<CountingDrawReport> ListComparisonElement() {
    // Each call builds a fresh element with its own report and a count of zero, so a test can
    // change the settings without affecting another.
    auto e = TS_Stavix::CreateRoot<CountingDrawReport>();
    TSClass_Report* r = e->GetReport();
    r->SetReportType(grfrp_calculated);
    r->SetCalcReportType(grfcrp_ListCompare);
    TSClass_ListComparisonBase* base = Base(*e);
    base->SetDataType(u"W01");
    base->SetListGroup(u"G1");
    base->SetListname(u"N1");
    return e;
  }
  // Reads the settings from the report itself and not from a control, so a test sees what was
  // really stored after a change.
  static TSClass_ListComparisonBase* Base(const TSClass_DrawReport& e) {
    return e.GetReport()->ListComparison()->As<TSClass_ListComparison>()->Base();
  }
};

TEST_F(DrawReportQuickView, ListComparisonControl) {
  auto e = ListComparisonElement();
  auto basic = TS_Stavix::CreateRoot<CountingDrawReport>();
  auto lc = TS_Stavix::CreateRoot<TSClass_QVC_ListComparison>();
  // The handler is the element itself when its report can serve the control. A report left at its
  // defaults has no list comparison to offer and answers null.
  EXPECT_EQ(e->QView_IAmQVClassHandler(lc.get()), e.get());
  EXPECT_EQ(basic->QView_IAmQVClassHandler(lc.get()), nullptr);

  // Preparing goes from report to control: the control starts out empty-handed here and afterwards
  // shows W01, G1 and N1 from the report's settings.
  ASSERT_TRUE(e->QView_PrepareConfigClass(lc.get()));
  EXPECT_EQ(ToUtf8(lc->DataType + u"|" + lc->ListGroup() + u"|" + lc->Listname()), "W01|G1|N1");

  // The new names are set on the control; QView_DoPropChange is the step that carries them into
  // the report. G1/N1 becomes G2/N2 there, and the two changed names together cost one
  // recalculation.
  lc->SetListGroup(u"G2");
  lc->SetListname(u"N2");
  e->QView_DoPropChange(lc.get(), 0);
  EXPECT_EQ(ToUtf8(Base(*e)->ListGroup() + u"|" + Base(*e)->Listname()), "G2|N2");
  EXPECT_EQ(e->Pictures, 1) << "recalculated";
}

TEST_F(DrawReportQuickView, MeasurementProgramControl) {
  auto e = ListComparisonElement();
  auto mp = TS_Stavix::CreateRoot<TSClass_QVC_MesProgram>();
  // The same list comparison element also serves this control, which takes its data type W01 from
  // the comparison's settings.
  ASSERT_TRUE(e->QView_PrepareConfigClass(mp.get()));
  EXPECT_EQ(ToUtf8(mp->DatType()), "W01");
  mp->SetMesProgram(u"P1");
  e->QView_DoPropChange(mp.get(), 0);
  EXPECT_EQ(e->Pictures, 1) << "the report took the program";

  // a report without a measurement program answers no change: no recalculation
  auto basic = TS_Stavix::CreateRoot<CountingDrawReport>();
  EXPECT_EQ(basic->QView_IAmQVClassHandler(mp.get()), nullptr);
  basic->QView_DoPropChange(mp.get(), 0);
  EXPECT_EQ(basic->Pictures, 0);
  auto other = TS_Stavix::CreateRoot<TSClass_QVC_ListComparison>();
  // True from preparing does not mean that the element handles the control: the basic report
  // returns true here, although it names no handler for a list comparison control. Only the null
  // control is refused in this test.
  EXPECT_TRUE(basic->QView_PrepareConfigClass(other.get()));
  EXPECT_FALSE(basic->QView_PrepareConfigClass(nullptr));
}

TEST_F(DrawReportQuickView, ListVariables) {
  auto e = ListComparisonElement();
  auto basic = TS_Stavix::CreateRoot<CountingDrawReport>();
  struct Case {
    TSClass_DrawReport* element;
    // The kind is a character code: '(' asks for the list group and ')' for the list name. With
    // '[' or with a report that is no list comparison, nothing is appended and the call returns
    // false.
    int32_t kind;
    bool added;
    const char* value;
  };
  for (const Case& c : {Case{e.get(), u'(', true, "G1"}, Case{e.get(), u')', true, "N1"},
                        Case{e.get(), u'[', false, ""}, Case{basic.get(), u'(', false, ""}}) {
    TLTO_CalculatedLocTypeVars vars;
    // The size is taken first so that the check counts what the call appended, whatever the list
    // held before.
    const size_t before = vars.Items.size();
    EXPECT_EQ(c.element->LOCVARS_AddInfoOK(c.kind, vars), c.added) << c.kind;
    // This must stop the test on failure, because back() below needs at least one item.
    ASSERT_EQ(vars.Items.size(), before + (c.added ? 1 : 0));
    if (c.added) {
      EXPECT_EQ(vars.Items.back().ID, c.kind);
      EXPECT_EQ(ToUtf8(vars.Items.back().Value), c.value);
    }
  }
}

TEST_F(DrawReportQuickView, RenamedFrameQueries) {
  struct Case {
    const char16_t* source;
    const char* after;
    bool listed;
  };
  // Renaming A to B turns "-> A" into "-> B" and, as case is ignored, "-> a" as well. "-> AB"
  // keeps its name because the whole name is compared, yet it is still listed: the list collects
  // the frame queries referred to, renamed or not. "->SMPREP" without the blank and a plain "A"
  // are not such references, so they are neither changed nor listed.
  for (const Case& c : {Case{u"-> A", "-> B", true}, Case{u"-> AB", "-> AB", true}, Case{u"->SMPREP", "->SMPREP", false},
                        Case{u"A", "A", false},
                        Case{u"-> a", "-> B", true}}) {
    auto e = TS_Stavix::CreateRoot<CountingDrawReport>();
    e->GetReport()->ReportDataSource()->SetDataSource(c.source);
    std::vector<String> list;
    e->DATA_HandleFrameQueryNames(u"A", u"B", &list);
    EXPECT_EQ(ToUtf8(e->GetReport()->ReportDataSource()->FullDataSource()), c.after) << ToUtf8(c.source);
    EXPECT_EQ(list.size(), c.listed ? 1u : 0u) << ToUtf8(c.source);
    // An empty old name must match nothing, and the list may be null when the caller does not want
    // the names.
    e->DATA_HandleFrameQueryNames(String(), u"C", nullptr);
    EXPECT_EQ(ToUtf8(e->GetReport()->ReportDataSource()->FullDataSource()), c.after) << "an empty old name";
  }
  auto e = TS_Stavix::CreateRoot<CountingDrawReport>();
  EXPECT_EQ(e->TabList_GetInfoHint(1), GetMessage(2715));
}

TEST_F(DrawReportQuickView, TheEditorOpensTheDefinitionOfTheReportsKind) {
  struct Case {
    TGrfReportType type;
    TGrfCalcReportType calc;
    bool byHand;
    // A function and not a pointer, because the expected object belongs to a report that is
    // created only inside the loop.
    std::function<TS_Stavix*(const TSClass_Report&)> expected;
  };
  // For a basic report the column definition type decides between the columns and their
  // definition. Plugin reports and calculated ones of unknown kind open the report itself, year
  // statistics and grain reports their own settings, and list comparison and plausibility the
  // columns.
  const std::vector<Case> cases = {
      {grfrp_basic, grfcrp_unknown, true, [](const TSClass_Report& r) { return (TS_Stavix*)r.ReportCols(); }},
      {grfrp_basic, grfcrp_unknown, false, [](const TSClass_Report& r) { return r.ReportColsDef(); }},
      {grfrp_plugin, grfcrp_unknown, true, [](const TSClass_Report& r) { return (TS_Stavix*)&r; }},
      {grfrp_calculated, grfcrp_unknown, true, [](const TSClass_Report& r) { return (TS_Stavix*)&r; }},
      {grfrp_calculated, grfcrp_YearStatistic, true, [](const TSClass_Report& r) { return r.ReportYearStat(); }},
      {grfrp_calculated, grfcrp_GrainF, true, [](const TSClass_Report& r) { return r.ReportGrainConfigF(); }},
      {grfrp_calculated, grfcrp_GrainA, true, [](const TSClass_Report& r) { return r.ReportGrainConfigA(); }},
      {grfrp_calculated, grfcrp_GrainMain, true, [](const TSClass_Report& r) { return r.ReportGrainConfigMain(); }},
      {grfrp_calculated, grfcrp_GrainFPre, true, [](const TSClass_Report& r) { return r.ReportGrainConfigFPre(); }},
      {grfrp_calculated, grfcrp_ListCompare, true, [](const TSClass_Report& r) { return (TS_Stavix*)r.ReportCols(); }},
      {grfrp_calculated, grfcrp_Plausi, true, [](const TSClass_Report& r) { return (TS_Stavix*)r.ReportCols(); }},
  };
  for (const Case& c : cases) {
    auto e = TS_Stavix::CreateRoot<CountingDrawReport>();
    TSClass_Report* r = e->GetReport();
    r->SetReportType(c.type);
    r->SetCalcReportType(c.calc);
    r->ReportColsDef()->As<TSClass_ReportColsDef>()->SetColumDefinitionType(
        c.byHand ? TReportColumDefinitionType::rcdft_Manually : TReportColumDefinitionType::rcdft_DataSource);
    TS_Stavix* expected = c.expected(*r);
    // Without this check a null expectation would agree with a null answer and the case would
    // pass.
    ASSERT_NE(expected, nullptr) << int(c.type) << "/" << int(c.calc);
    EXPECT_EQ(e->TreeViewUI_DefaultClass(), expected) << int(c.type) << "/" << int(c.calc);
  }
}

TEST_F(DrawReportQuickView, GrainParameterGroups) {
  std::vector<size_t> sizes;
  for (const TGrainParamGroup& g : GrainParameterGroups()) sizes.push_back(g.Items.size());
  // Five groups with 51 parameters in all; a parameter added to a group changes these numbers and
  // those of the tree below.
  EXPECT_EQ(sizes, (std::vector<size_t>{21, 7, 7, 11, 5}));
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  auto e = TS_Stavix::CreateRoot<CountingDrawReport>();
  String hint;
  auto* grainMain = e->GetReport()->ReportGrainConfigMain();
  ASSERT_NE(grainMain, nullptr);
  ASSERT_TRUE(e->BuildParameterTree(grainMain, 1, hint, *tree));
  EXPECT_EQ(hint, GetMessage(2715));
  std::vector<int> children;
  for (int i = 0; i < tree->GetItems()->Count(); ++i) {
    auto* node = tree->GetItems()->ObjectAt(i)->As<TSClass_StavixTreeNode>();
    ASSERT_NE(node, nullptr);
    // A node without children may have no item list at all, which counts as zero.
    children.push_back(node->GetItems() ? node->GetItems()->Count() : 0);
  }
  EXPECT_EQ(children, (std::vector<int>{21, 7, 7, 11, 5}));
  // another owner gets no grain parameters
  auto other = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  // The call still returns true for an owner without grain parameters, so the empty tree is what
  // tells the two apart.
  EXPECT_TRUE(e->BuildParameterTree(e->GetReport(), 1, hint, *other));
  EXPECT_EQ(other->GetItems()->Count(), 0);
}

// The report names a parameter as a measured parameter (without a database:
// the name in brackets), and so do the parameters of its list comparison,
// which ask the element they belong to; other elements keep the names of
// table parameters.
TEST_F(DrawReportQuickView, ParametersAreNamedAsMeasuredParameters) {
  auto e = ListComparisonElement();
  // Held by its base type so that both elements are asked through the same call, and the
  // difference in names comes from the objects.
  const TSClass_GraphicElementar& element = *e;
  auto* lc = e->GetReport()->ListComparison()->As<TSClass_ListComparison>();
  ASSERT_NE(lc, nullptr);
  struct Case {
    const char16_t* Name;
    const char* Report;  // the report's display name
    const char* Other;   // another element's
  };
  // The report puts the whole name in brackets, arrow included, and leaves an empty name empty.
  // The plain element shows "PH" as it is, but moves the name after an arrow to the front and
  // repeats the arrow in the bracket.
  const Case cases[] = {
      {u"", "", "(Automatic)"},
      {u"PH", "[PH]", "PH"},
      {u"-> Water content", "[-> Water content]", "Water content   [-> "},
  };
  auto other = TS_Stavix::CreateRoot<TSClass_GraphicElementar>();
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Name));
    EXPECT_EQ(ToUtf8(element.GetParameterTVName(c.Name)), c.Report);
    EXPECT_EQ(ToUtf8(other->GetParameterTVName(c.Name)), c.Other);
    // The empty name is left out here, so no nameless parameter is added to the comparison.
    if (*c.Name) {
      EXPECT_EQ(ToUtf8(lc->Params()->AddParam(c.Name)->GetUserClassName()), c.Report);
    }
  }
}

}  // namespace
}  // namespace stavix
