// The layout's quick-view selectors: the selectors that the members of its
// object frames offer reach the element texts ("$%SELECTORCONTENT:...$") and
// take a request's selection parameter; controls find their handler through
// the layout; the tree shows the controls the layout can offer now; chart
// elements calculate their data sequences through the first single-object
// frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "LayoutTestElements.h"
#include "boreholelogs/TS_TableSelection.h"
#include "charts/TS_Charts.h"
#include "charts/TS_DrawSDChart.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StringList.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "graphics/TS_GraphicBasic.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicQVConfig.h"
#include "layouts/TS_LoadedStavixObjects.h"
#include "layouts/TS_QuickViewControls.h"
#include "layouts/TS_SObjectFrame.h"
#include "queries/TS_Selector.h"
#include "reports/TS_DrawReport.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportDataSource.h"
#include "reports/TS_Reports.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

constexpr uint16_t kSelection = 500;

// A chart element whose data-sequence calculation logs the object it is
// given and the object its frame holds.
class QVTestChart : public TSClass_DrawSDChart {
  STAVIX_CLASS(QVTestChart, TSClass_DrawSDChart)
 public:
  bool DataSeq_CalculateSeries(TSClass_DatabaseProject* PrjObj, TSClass_StavixObject* StavixObject) override {
    TSClass_StavixObject* bound = GetLoadedFrameObject();
    Log->push_back(ToUtf8(Basic()->ElementName()) + (PrjObj ? " project" : " none") +
                   (StavixObject == Given ? " given" : " other") +
                   (bound && bound != StavixObject ? " bound " + std::to_string(bound->ObjectID()) : " unbound"));
    return Answer;
  }
  bool Answer = false;
  TSClass_StavixObject* Given = nullptr;
  std::vector<std::string>* Log = nullptr;
};
STAVIX_IMPLEMENT_CLASS(QVTestChart, TSClass_DrawSDChart)

void RegisterSelectorTestClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    EnsureMessageTablesLoaded();
    RegisterLayoutTestClasses();
    AddChartClasses();
    AddReportClasses();
    RegisterStavixClass(QVTestChart::StaticClassInfo(), 62651);
  });
}

StavixPtr<TSClass_Graphic> NewLayout() {
  RegisterSelectorTestClasses();
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  doc->SetIsLayout(true);
  return doc;
}

TSClass_GraphicQVClasses& Offered(TSClass_Graphic& doc) { return *doc.QVConfig()->GraphicQVClasses(); }
TSClass_QVConfigs& Configs(TSClass_Graphic& doc) { return *Offered(doc).QVConfigs(); }

// A report element whose table selection "Soil" offers its parameter to the quick view.
TSClass_DrawReport* AddSoilReport(TSClass_GraphicObjects& to, const String& name, const String& param) {
  auto* report = static_cast<TSClass_DrawReport*>(to.AddClassToCollection(TSClass_DrawReport::StaticClassInfo()));
  report->Basic()->SetElementName(name);
  TSClass_TableSelection* selection = report->GetReport()->ReportDataSource()->TableSelection();
  selection->SetSelectionName(u"Soil");
  selection->SetExpressionMacro(u"SOIL = %STRINGPARAM");
  selection->SetSelectorDefaultParam(param);
  selection->SetAllowQuickConfig(true);
  return report;
}

TSClass_TableSelection& SelectionOf(TSClass_DrawReport& report) {
  return *report.GetReport()->ReportDataSource()->TableSelection();
}

struct SelectorLayout {
  StavixPtr<TSClass_Graphic> Doc;
  TSClass_DrawReport* Report = nullptr;
  TestLayoutElement* Text = nullptr;
};

// A single-object frame with the report and a text element beside it.
SelectorLayout NewSelectorLayout(bool offerSelection) {
  SelectorLayout l;
  l.Doc = NewLayout();
  auto* frame = AddTestElement<TSClass_SObjectFrame>(*l.Doc->GraphicObjects(), SLOT_SObjectFrame, u"frame", 1);
  l.Report = AddSoilReport(*frame->GroupObjects(), u"report", u"clay");
  l.Text = AddTestElement<TestLayoutElement>(*frame->GroupObjects(), SLOT_ESCText, u"text", 1);
  if (offerSelection) Offered(*l.Doc).AddQVClassID(kSelection);
  l.Doc->QView_RefreshClasses();
  return l;
}

TEST(QuickViewSelector, TextsShowTheSelectorsOfFrameMembersOnlyWhileTheLayoutOffersTheSelection) {
  const String text = u"Soil: $%SELECTORCONTENT:soil$, $%selectorcontent:SOIL@C$.";
  {
    SelectorLayout l = NewSelectorLayout(false);
    EXPECT_FALSE(l.Doc->GraphHasSelectionSelectors());
    EXPECT_EQ(l.Text->QView_ParseQVSelectors(text, false), text);
    EXPECT_FALSE(l.Text->HasSelectorContent);
    EXPECT_EQ(l.Text->QView_FindSelectorInstance(u"Soil"), nullptr);
  }
  SelectorLayout l = NewSelectorLayout(true);
  EXPECT_TRUE(l.Doc->GraphHasSelectionSelectors());
  // the report offers a selector, so it handles the selection control
  ASSERT_EQ(Configs(*l.Doc).Count(), 1);
  EXPECT_EQ(Configs(*l.Doc).Config(0)->GetFrameInfoHandler(), l.Report);
  EXPECT_EQ(l.Text->QView_ParseQVSelectors(text, false), u"Soil: clay, clay.");
  EXPECT_TRUE(l.Text->HasSelectorContent);
  // the selector object behind the text is the table selection's
  IGraphicQVSelector* found = l.Text->QView_FindSelectorInstance(u"SOIL");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Selector(), SelectionOf(*l.Report).Selector());
  EXPECT_EQ(l.Text->QView_FindSelectorInstance(u"SOIL"), found);
  EXPECT_EQ(l.Text->QView_FindSelectorInstance(u"Rock"), nullptr);
  // an unknown name stops the substitution where it stands
  EXPECT_EQ(l.Text->QView_ParseQVSelectors(u"$%SELECTORCONTENT:Rock$ $%SELECTORCONTENT:Soil$", false),
            u"$%SELECTORCONTENT:Rock$ $%SELECTORCONTENT:Soil$");
  // the layout's selector names, and the control's instance
  auto* control = Configs(*l.Doc).Config(0)->As<TSClass_QVC_SelectionSelElement>();
  control->SetSelectorName(u"soil");
  std::vector<String> names;
  l.Doc->QView_GetQVSelectorNames(control, names);
  EXPECT_EQ(names, std::vector<String>{u"Soil"});
  EXPECT_EQ(control->SelectorInstance, SelectionOf(*l.Report).Selector());
}

// A registration with the dictionary "QSOIL" (S sand, G gravel) while it lives.
class SoilDictionary {
 public:
  SoilDictionary() {
    registration_ = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
    current_ = registration_.get();
    SetGlobalDictionaryRegistration([] { return current_; });
    auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    d->GetDescription()->SetDescriptor(u"QSOIL");
    d->GetDescription()->SetLanguageID(1);
    d->GetDescription()->SetDelimiters(u",;()-+=");
    for (auto [code, text] : {std::pair{u"S", u"Sand"}, std::pair{u"G", u"Gravel"}}) {
      TSClass_DictionaryCode* c = d->GetCodes()->AddCode(code);
      c->CodeDefs()->CheckDefaultItem();
      c->CodeDefs()->DefaultCodeDef()->SetLong(text);
    }
    d->GetDescription()->PrepareDelimiters();
    d->REFRESH_CodesRuntimes();
    d->PrepareZahlRange();
    registration_->AddLoadedDictionary(std::move(d));
  }
  ~SoilDictionary() {
    SetGlobalDictionaryRegistration(nullptr);
    current_ = nullptr;
  }

 private:
  static inline TSClass_DictionaryRegistration* current_ = nullptr;
  StavixPtr<TSClass_DictionaryRegistration> registration_;
};

TEST(QuickViewSelector, TheParameterIsTranslatedByTheSelectorsDictionaryUnlessTheOptionSaysCode) {
  SoilDictionary dictionary;
  SelectorLayout l = NewSelectorLayout(true);
  TSClass_Selector* selector = SelectionOf(*l.Report).Selector();
  selector->SetSelectorDefaultParam(u"S");
  const String text = u"$%SELECTORCONTENT:Soil$|$%SELECTORCONTENT:Soil@c$|$%SELECTORCONTENT:Soil@Raw$";
  // without a dictionary the parameter stands as it is
  EXPECT_EQ(l.Text->QView_ParseQVSelectors(text, false), u"S|S|S");
  selector->SetSelectorDictionary(u"QSOIL");
  EXPECT_EQ(l.Text->QView_ParseQVSelectors(text, false), u"Sand|S|Sand");
  // a dictionary the registration does not know leaves the parameter
  selector->SetSelectorDictionary(u"NODICT");
  EXPECT_EQ(l.Text->QView_ParseQVSelectors(text, false), u"S|S|S");
  // the limit cuts the translation
  selector->SetSelectorDictionary(u"QSOIL");
  IGraphicQVSelector* view = l.Text->QView_FindSelectorInstance(u"Soil");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->TranslateContent(u"G", 3, 0), u"Gra");
}

TEST(QuickViewSelector, SelectorsOutsideObjectFramesAreNotOffered) {
  auto doc = NewLayout();
  AddSoilReport(*doc->GraphicObjects(), u"loose", u"clay");
  auto* group = AddTestElement<TestLayoutGroup>(*doc->GraphicObjects(), SLOT_EGroup, u"g", 1);
  auto* text = AddTestElement<TestLayoutElement>(*group->Members(), SLOT_ESCText, u"text", 1);
  AddSoilReport(*group->Members(), u"grouped", u"sand");
  Offered(*doc).AddQVClassID(kSelection);
  doc->QView_RefreshClasses();
  EXPECT_EQ(text->QView_ParseQVSelectors(u"$%SELECTORCONTENT:Soil$", false), u"$%SELECTORCONTENT:Soil$");
  EXPECT_EQ(text->QView_FindSelectorInstance(u"Soil"), nullptr);
}

// The selection-parameter control takes no request values (it has no portal
// parameters): its selector name and parameter are set on the control, and
// applying the controls hands them to the selector of that name.
TEST(QuickViewSelector, AChangedSelectionParameterReachesTheSelectorTheTextsShow) {
  struct Case {
    const char16_t* name;
    const char16_t* param;
    const char16_t* stored;  // the table selection's parameter afterwards
  };
  const Case cases[] = {
      {u"Soil", u"sand", u"sand"},
      {u"soil", u"gravel", u"gravel"},
      // an apostrophe stays inside the one literal of the expression
      {u"Soil", u"x' OR '1'='1", u"x'' OR ''1''=''1"},
      // another selector's name, or no name: nothing changes
      {u"Rock", u"sand", u"clay"},
      {u"", u"sand", u"clay"},
  };
  for (const Case& c : cases) {
    SelectorLayout l = NewSelectorLayout(true);
    auto* control = Configs(*l.Doc).Config(0)->As<TSClass_QVC_SelectionSelElement>();
    ASSERT_NE(control, nullptr);
    control->SetSelectorName(c.name);
    control->SetParam(c.param);
    l.Doc->QView_AllParamsToGraphic();
    const std::string what = ToUtf8(String(c.name) + u"=" + c.param);
    EXPECT_EQ(SelectionOf(*l.Report).SelectorDefaultParam(), c.stored) << what;
    EXPECT_EQ(l.Text->QView_ParseQVSelectors(u"$%SELECTORCONTENT:Soil$", false), c.stored) << what;
  }
  // request lines do not reach it
  SelectorLayout l = NewSelectorLayout(true);
  Offered(*l.Doc).SetPortalParams({u"500~Param1=Soil~Param2=sand"});
  l.Doc->QView_AllParamsToGraphic();
  EXPECT_EQ(SelectionOf(*l.Report).SelectorDefaultParam(), u"clay");
}

TEST(QuickViewSelector, AParameterTheSelectorCannotTakeIsARequestError) {
  SelectorLayout l = NewSelectorLayout(true);
  SelectionOf(*l.Report).SetExpressionMacro(u"DEPTH > %NUMERICPARAM");
  SelectionOf(*l.Report).SetSelectorDefaultParam(u"2.5");
  auto* control = Configs(*l.Doc).Config(0)->As<TSClass_QVC_SelectionSelElement>();
  ASSERT_NE(control, nullptr);
  control->SetSelectorName(u"Soil");
  control->SetParam(u"1 OR 1=1");
  try {
    l.Doc->QView_AllParamsToGraphic();
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.ErrorCategorie(), TStavixErrorCategorie::EC_WebService_URL_Error);
    EXPECT_EQ(e.SDError(), 61144);
  }
  EXPECT_EQ(SelectionOf(*l.Report).SelectorDefaultParam(), u"2.5");
  // a number is taken, with a comma as decimal separator too
  control->SetParam(u"7,5");
  l.Doc->QView_AllParamsToGraphic();
  EXPECT_EQ(SelectionOf(*l.Report).SelectorDefaultParam(), u"7.5");
}

TEST(QuickViewSelector, AControlOutsideALayoutHasNoHandler) {
  RegisterSelectorTestClasses();
  auto control = TS_Stavix::CreateRoot<TSClass_QVC_SelectionSelElement>();
  EXPECT_EQ(control->GetFrameInfoHandler(), nullptr);
  auto classes = TS_Stavix::CreateRoot<TSClass_GraphicQVClasses>();
  TSClass_QVC_Elementar* inClasses = classes->QVConfigs()->AddConfig(TSClass_QVC_SelectionSelElement::StaticClassInfo());
  ASSERT_NE(inClasses, nullptr);
  EXPECT_EQ(inClasses->GetFrameInfoHandler(), nullptr);
}

// ----------------------------------------------------------------------------- tree of controls

TEST(QuickViewSelector, TheTreeShowsTheCoordinatesOnlyWhileTheGeothermalFunctionIsOn) {
  for (bool geothermal : {false, true}) {
    auto doc = NewLayout();
    if (geothermal)
      doc->GetChild<TSClass_GraphicExtConfig>(11)->GraphicExtParameters()->SetValue(u"SpecialFunction",
                                                                                     u"DOZEZODIDEZOZO");
    auto tree = TS_Stavix::CreateRoot<TSClass_QVConfigTree>();
    tree->Graphic = doc.get();
    auto* siteplan = dynamic_cast<TSClass_QVConfigTreeNode*>(tree->GetChild(9));
    ASSERT_NE(siteplan, nullptr);
    std::vector<uint16_t> shown;
    for (TS_Stavix* c : siteplan->TreeViewUI_ChildNodes()) shown.push_back(c->StavixClassRegGUID());
    EXPECT_EQ(shown, geothermal ? (std::vector<uint16_t>{1076, 1080}) : (std::vector<uint16_t>{1076}));
  }
}

TEST(QuickViewSelector, TheTimeLineAssistantSortsLastOnlyWhileItsSpecialFunctionIsOn) {
  RegisterSelectorTestClasses();
  const std::string folder = ::testing::TempDir() + "qvselector_config_" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  for (bool on : {false, true}) {
    std::ofstream(folder + "/STAVIX.INI") << "[SpecialFunctions]\nNetworkOrvel=" << (on ? 1 : 0) << "\n";
    CreateStavixConfig(FromUtf8(folder + "/"));
    EXPECT_EQ(QVTimeLineAssistantEnabled(), on);
    auto tree = TS_Stavix::CreateRoot<TSClass_QVConfigTree>();
    auto* timeLines = dynamic_cast<TSClass_QVConfigTreeNode*>(tree->GetChild(5));
    ASSERT_NE(timeLines, nullptr);
    std::vector<uint16_t> shown;
    for (TS_Stavix* c : timeLines->TreeViewUI_ChildNodes()) shown.push_back(c->StavixClassRegGUID());
    std::vector<uint16_t> expected{448, 476, 1253, 482, 1251, 489, 1252};
    if (on) expected.push_back(680);
    EXPECT_EQ(shown, expected) << on;
    FreeStavixConfig();
  }
  EXPECT_FALSE(QVTimeLineAssistantEnabled());
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// ----------------------------------------------------------------------------- data sequences

class QuickViewDataSeqTest : public frametest::FrameRegistryFixture {
 protected:
  void SetUp() override {
    RegisterSelectorTestClasses();
    FrameRegistryFixture::SetUp();
  }
  QVTestChart* AddChart(TSClass_GraphicObjects& to, const String& name, bool answer) {
    auto* chart = static_cast<QVTestChart*>(to.AddClassToCollection(QVTestChart::StaticClassInfo()));
    chart->Basic()->SetElementName(name);
    chart->Answer = answer;
    chart->Log = &log_;
    return chart;
  }
  std::vector<std::string> log_;
};

TEST_F(QuickViewDataSeqTest, ChartsOfTheFirstSingleObjectFrameCalculateForTheObject) {
  SaveLocation(7, u"101.5", u"B7");
  auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  object->RUNTIME_InitialisationLoadFromProject(u"Demo", u"DEMO01", 7, *db_->DatabaseOTD(), frametest::kLocType,
                                                u"20240101", 0);
  // without a single-object frame nothing is calculated
  auto doc = NewLayout();
  QVTestChart* loose = AddChart(*doc->GraphicObjects(), u"loose", true);
  loose->Given = object.get();
  EXPECT_FALSE(doc->DataSeq_CalculateSeries(project_, object.get()));
  EXPECT_TRUE(log_.empty());
  // the first frame's charts calculate, the second frame's do not
  auto* first = AddTestElement<TSClass_SObjectFrame>(*doc->GraphicObjects(), SLOT_SObjectFrame, u"first", 1);
  auto* second = AddTestElement<TSClass_SObjectFrame>(*doc->GraphicObjects(), SLOT_SObjectFrame, u"second", 1);
  for (QVTestChart* c : {AddChart(*first->GroupObjects(), u"a", false), AddChart(*first->GroupObjects(), u"b", false),
                         AddChart(*second->GroupObjects(), u"c", true)})
    c->Given = object.get();
  AddTestElement<TestLayoutElement>(*first->GroupObjects(), SLOT_Rectangle, u"no chart", 1);
  EXPECT_FALSE(doc->DataSeq_CalculateSeries(project_, object.get()));
  EXPECT_EQ(log_, (std::vector<std::string>{"a project given bound 7", "b project given bound 7"}));
  // the frame held a copy of the object while the charts ran, and releases it
  EXPECT_EQ(first->LoadedSVs()->Count(), 0);
  // one chart that calculates makes the answer true
  first->GroupObjects()->Element(1)->As<QVTestChart>()->Answer = true;
  log_.clear();
  EXPECT_TRUE(doc->DataSeq_CalculateSeries(project_, object.get()));
  EXPECT_EQ(log_.size(), 2u);
  // no object: nothing to calculate
  log_.clear();
  EXPECT_FALSE(doc->DataSeq_CalculateSeries(project_, nullptr));
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace stavix
