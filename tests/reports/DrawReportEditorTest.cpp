// The macro parameter trees the report element offers its editor, by the
// kind of its report and the object whose property is edited: the result
// fields of statistics, list comparisons, laboratory reports (with the
// comparison lists) and plausibility reports, the cell text of conditional
// designs and links, and the layout lists, reports, queries and quick-view
// classes of link targets.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "OnePageTestDocument.h"
#include "ReportTestSupport.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicElementarData.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SLLink.h"
#include "graphics/TS_SLQLSettings.h"
#include "graphics/TS_SLQueries.h"
#include "graphics/TS_SLQuery.h"
#include "measurements/MeasurementCompListClasses.h"
#include "measurements/MeasurementDataTypeClasses.h"
#include "measurements/TS_CompListGroup.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_MesUnits.h"
#include "measurements/TS_Plausibility.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_SystemStructures.h"
#include "objects/TS_StavixObject.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_Selector.h"
#include "reports/TS_DrawReport.h"
#include "reports/TS_ListComparison.h"
#include "reports/TS_PlausiCalculator.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportDataSource.h"
#include "reports/TS_ReportLabor.h"

namespace stavix {
namespace {

// A layout document filed as Report.slo in a folder of its own.
class FiledDocument : public OnePageTestDocument {
  STAVIX_CLASS(FiledDocument, OnePageTestDocument)
 public:
  String GraphFullFileName() const override { return FileName; }
  String FileName;
};
STAVIX_IMPLEMENT_CLASS(FiledDocument, OnePageTestDocument)

// Target layouts and layout lists as the layouts area would read them.
class TargetLayouts : public IGraphicLayoutLoader, public ISLQuickViewClassCatalogue {
 public:
  void LayoutFrameQueryNames(const String& FileName, std::vector<String>& Names) override {
    Files.push_back(FileName);
    Names = {u"Samples", u"Layers"};
  }
  void LayoutQuickViewClassIDs(const String& FileName, std::vector<uint16_t>& ClassIDs) override {
    Files.push_back(FileName);
    ClassIDs = {476, 999};
  }
  void LayoutListReportNames(const String& FileName, std::vector<String>& Names) override {
    Files.push_back(FileName);
    Names = {u"Wells", u"Logs"};
  }
  bool FindQuickViewClass(uint16_t ClassID, TSLQuickViewClassInfo& Info) const override {
    Info.UserName = u"Depth range";
    return ClassID == 476;
  }
  std::vector<String> Files;
};

class DrawReportEditorTest : public ::testing::Test {
 protected:
  // The process-wide description holds the data type W01 with the
  // comparison list "Drinking water" / "Limits".
  static void SetUpTestSuite() {
    reporttest::RegisterReportClasses();
    AddObjectsClasses();
    AddMeasurementDataTypeClasses();
    AddMeasurementDescriptionClasses();
    AddMeasurementCompListClasses();
    AddPortalLinkClasses();
    CreateSystemStructures();
    CreateMeasurementUnits();
    folder_ = std::filesystem::temp_directory_path() / ("stavix-report-editor-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    TS_Stavix::CreateRoot<TSClass_MeasurementDescription>()->DESCRIPTION_SaveToFolder(FromUtf8((folder_ / "").string()));
    LoadSystemMeasurementDescription(FromUtf8((folder_ / "").string()));
    TSClass_MeasurementDataType* w01 = GetSystemMeasurementDescription()->GetDataTypes()->AddDataType();
    w01->SetDescriptor(u"W01");
    TSClass_MeasurementParameterGroup* g = w01->MeasurementParameterGroups()->AddGroup();
    g->SetDescriptor(u"W01");
    g->ParamDefs()->AddField(u"LF", u"N", 10, 2, u"Conductivity");
    w01->CompareLists()->AddGroup(u"Drinking water")->AddList(u"Limits", u"L");
    // the layout lists beside the layout
    for (const char* file : {"Demo.SLL", "Wells.sll", "Report.slo"}) std::ofstream(folder_ / file) << "x";
  }
  static void TearDownTestSuite() {
    FreeSystemMeasurementDescription();
    std::filesystem::remove_all(folder_);
  }

  void SetUp() override {
    doc_ = TS_Stavix::CreateRoot<FiledDocument>();
    doc_->FileName = FromUtf8((folder_ / "Report.slo").string());
    element_ = TS_Stavix::CreateRuntime<TSClass_DrawReport>(doc_.get());
    column_ = element_->GetReport()->ReportCols()->Col(0);
  }

  void SetKind(TGrfCalcReportType kind) {
    TSClass_Report* report = element_->GetReport();
    report->SetReportType(grfrp_calculated);
    report->SetCalcReportType(kind);
    if (kind == grfcrp_ListCompare)
      report->ListComparison()->As<TSClass_ListComparison>()->Base()->SetDataType(u"W01");
    if (kind == grfcrp_Plausi) {
      auto* rules = report->PlausiCalculator()->As<TSClass_PlausiCalculator>()->Plausibilities();
      if (rules->Count() == 0) rules->AddRule()->SetName(u"Acid");
    }
  }

  // The texts of the tree's nodes, depth first.
  std::vector<std::string> Tree(TS_Stavix* owner, uint8_t prop = 1) {
    auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
    String hint;
    EXPECT_TRUE(element_->BuildParameterTree(owner, prop, hint, *tree));
    EXPECT_EQ(hint, GetMessage(2715));
    std::vector<std::string> out;
    std::function<void(const TSClass_StavixTreeNodes*)> walk = [&](const TSClass_StavixTreeNodes* nodes) {
      for (int i = 0; nodes && i < nodes->Count(); ++i) {
        out.push_back(ToUtf8(nodes->Node(i)->Text()));
        walk(nodes->Node(i)->GetItems());
      }
    };
    walk(tree->GetItems());
    return out;
  }
  static bool Has(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
  // Each of the parts is (or is not) found in the texts.
  static void Expect(const std::vector<std::string>& texts, const std::vector<std::string>& present,
                     const std::vector<std::string>& absent) {
    for (const std::string& p : present) EXPECT_TRUE(Has(texts, p)) << p << "\n" << ::testing::PrintToString(texts);
    for (const std::string& a : absent) EXPECT_FALSE(Has(texts, a)) << a << "\n" << ::testing::PrintToString(texts);
  }

  static inline std::filesystem::path folder_;
  StavixPtr<FiledDocument> doc_;
  StavixPtr<TSClass_DrawReport> element_;
  TSClass_ReportCol* column_ = nullptr;
};

// The text of a column offers the result fields of the report's kind; a
// laboratory report also the comparison lists of the description, except in
// the text lines of its row definition.
// A rule or a selector inside the report element is edited in the element's
// frame: the element answers the frame's questions; outside an element the
// rule or selector answers them itself.
TEST_F(DrawReportEditorTest, RulesAndSelectorsInTheElementNameItAsFrameInfoHandler) {
  AddGraphicElementClasses();  // the element class is found by its class id
  SetKind(grfcrp_Plausi);
  const TS_Stavix& rule =
      *element_->GetReport()->PlausiCalculator()->As<TSClass_PlausiCalculator>()->Plausibilities()->Rule(0);
  const TS_Stavix& selector = *element_->GetReport()->ReportDataSource()->PreSelection()->Selectors()->AddSelector();
  EXPECT_EQ(rule.GetFrameInfoHandler(), element_.get());
  EXPECT_EQ(selector.GetFrameInfoHandler(), element_.get());

  auto looseRule = TS_Stavix::CreateRoot<TSClass_Plausibility>();
  auto looseSelector = TS_Stavix::CreateRoot<TSClass_Selector>();
  EXPECT_EQ(static_cast<const TS_Stavix&>(*looseRule).GetFrameInfoHandler(), looseRule.get());
  EXPECT_EQ(static_cast<const TS_Stavix&>(*looseSelector).GetFrameInfoHandler(), looseSelector.get());
}

TEST_F(DrawReportEditorTest, AColumnTextOffersTheResultFieldsOfTheReportKind) {
  const std::string rowNumber = "[%ROWNUMBER]", statMean = "[%MESPARAMMID]", weighted = "[%MESPARAMWEIGHTEDAVERAGE]",
                    listValue = "[%LISTVALUE]", sampling = "[W01:SMPNAME]", laborAgs = "%MESPARAMAGS",
                    laborLong = "%MESPARAMDEFAULTMETHCOMMENT", compList = "Limits   [%LCVALUE:Drinking water#Limits]";
  struct Case {
    const char* name;
    TGrfCalcReportType kind;
    bool laborLineText;
    std::vector<std::string> present, absent;
  };
  const std::vector<Case> cases = {
      {"statistics", grfcrp_Statistic, false, {rowNumber, statMean, weighted, "Statistical results"},
       {listValue, laborAgs, compList}},
      {"list comparison", grfcrp_ListCompare, false, {rowNumber, listValue, sampling, "[W01:SMPTIME]"},
       {statMean, laborAgs, compList}},
      {"laboratory", grfcrp_Labor, false, {rowNumber, laborAgs, laborLong, compList, "Comparison lists"},
       {statMean, listValue}},
      {"laboratory text line", grfcrp_Labor, true, {rowNumber}, {laborAgs, compList, statMean}},
      {"plausibility", grfcrp_Plausi, false, {rowNumber, "Acid   [%P0_Acid]"}, {statMean, laborAgs, compList}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetKind(c.kind);
    TS_Stavix* text = column_->TextParams();
    if (c.laborLineText) {
      auto* labor = element_->GetReport()->ReportLabor()->As<TSClass_ReportLabor>();
      text = labor->LaborLines()->AddLine(rplb_Text)->LineText()->TextParams();
    }
    Expect(Tree(text), c.present, c.absent);
  }
}

// A result condition tests the cell's own text, so a design or link with one
// offers the cell text; a record condition offers the report's fields. A
// link without condition offers the cell text and the object count.
TEST_F(DrawReportEditorTest, ConditionalDesignsAndLinksOfferTheCellTextOrTheRecord) {
  SetKind(grfcrp_Statistic);
  const std::string cellText = "[%CELLTEXT]", objectCount = "[%ObjectCount]", record = "[%MESPARAMMID]";
  struct Case {
    const char* name;
    std::function<TS_Stavix*()> owner;
    std::vector<std::string> present, absent;
  };
  const auto design = [this](Tcdtype type) {
    TSClass_SReportCellDesign* d = column_->CellDesigns()->AddCellDesign();
    d->SetCellConditionType(type);
    return d;
  };
  const auto link = [this](Tcltype type) {
    TSClass_SLConditionLink* l = column_->ConditionLinks()->AddConditionLink();
    l->SetConditionLinkType(type);
    return l;
  };
  const std::vector<Case> cases = {
      {"design, result condition", [&] { return design(tcd_resultcondition); }, {cellText}, {record, objectCount}},
      {"design, record condition", [&] { return design(tcd_recordcondition); }, {record}, {cellText}},
      {"design, confidence condition", [&] { return design(tcd_ConfidenceCondition); }, {record}, {cellText}},
      {"link, record condition", [&] { return link(tcl_recordcondition); }, {record}, {cellText, objectCount}},
      {"link, result condition", [&] { return link(tcl_resultcondition); }, {cellText, objectCount}, {record}},
      {"link without condition", [&] { return link(tcl_withoutcondition); }, {cellText, objectCount}, {record}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Expect(Tree(c.owner()), c.present, c.absent);
  }
}

// A report link's first property names a layout list of the layout's
// folder, its second a report of that list; a query of a page link names a
// frame query of the target layout, and a layout setting one of its
// quick-view classes.
TEST_F(DrawReportEditorTest, LinksOfferTheListsReportsQueriesAndQuickViewsOfTheirTargets) {
  SetKind(grfcrp_Statistic);
  TargetLayouts targets;
  SetGraphicLayoutLoader(&targets);
  SetSLQuickViewClassCatalogue(&targets);
  const String folder = FromUtf8((folder_ / "").string());

  TSClass_SLConditionLink* link = column_->ConditionLinks()->AddConditionLink();
  link->SLLink()->SetLinkType(slinkt_GetPortalReport);
  TSClass_SLGetPortalReport* report = link->SLLink()->LinkGetPortalReport();
  // without a list no report can be named
  Expect(Tree(report, 2), {"[%MESPARAMMID]"}, {"Logs"});
  EXPECT_TRUE(targets.Files.empty());
  report->SetLayoutListName(u"Demo");
  Expect(Tree(report, 1), {"[%MESPARAMMID]", ToUtf8(GetMessage(5930)), "Demo   [Demo]", "Wells   [Wells]"},
         {"Report", "Logs"});
  const std::vector<std::string> reports = Tree(report, 2);
  Expect(reports, {"[%MESPARAMMID]", ToUtf8(GetMessage(5944)) + "   [Demo]", "Logs   [Logs]", "Wells   [Wells]"},
         {ToUtf8(GetMessage(5930))});
  ASSERT_EQ(targets.Files.size(), 1u);
  EXPECT_EQ(targets.Files[0], folder + u"Demo.SLL");

  link->SLLink()->SetLinkType(slinkt_GetPortalPage);
  TSClass_SLGetPortalPage* page = link->SLLink()->LinkGetPortalPage();
  page->SetLayoutName(u"Log");
  targets.Files.clear();
  const std::vector<std::string> queries = Tree(page->Queries()->AddQuery(u"Layers"));
  EXPECT_EQ(queries, (std::vector<std::string>{ToUtf8(GetMessage(2991) + u"   [" + folder + u"]"),
                                               "Layers   [Layers]", "Samples   [Samples]"}));
  ASSERT_EQ(targets.Files.size(), 1u);
  EXPECT_EQ(targets.Files[0], folder + u"Log.SLO");

  std::vector<String> list;
  element_->TabList_AddListItems(page->QLSettings()->AddSetting(476), 1, list);
  EXPECT_EQ(list, (std::vector<String>{u"Depth range [476]"}));

  SetGraphicLayoutLoader(nullptr);
  SetSLQuickViewClassCatalogue(nullptr);
}

}  // namespace
}  // namespace stavix
