// The quick-view configuration of a layout: which controls are kept, how a
// request's lines reach them, which elements prepare and take their values,
// the frames' vertical scale and start elevation, the thumbnail's size.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "LayoutTestElements.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_Layer.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/World.h"
#include "core/TS_StringList.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicQVConfig.h"
#include "layouts/TS_MObjectFrame.h"
#include "layouts/TS_ObjectFrameParams.h"
#include "layouts/TS_QuickViewControls.h"
#include "layouts/TS_SObjectFrame.h"
#include "service/RequestNotes.h"

namespace stavix {
namespace {

// Exercises how quick-view controls come into being and carry values: control class ids are
// offered on a layout document, QView_RefreshClasses turns those that something in the document
// handles into run-time controls, SetPortalParams writes request text into the controls, and
// QView_AllParamsToGraphic passes their values on to the elements. The order matters, because
// lines read before a refresh find no control, and values set on a control stay there until they
// are passed on. Recording handlers write the document's calls into a log owned by the test, so
// both the calls and their order can be compared. Other tests use real frames, the configuration
// tree, the hit search and the thumbnail, and read the resulting state directly.
constexpr uint16_t kVerScale = 447;
constexpr uint16_t kHorScale = 467;
constexpr uint16_t kAxisRange = 476;
constexpr uint16_t kStartElevation = 913;
constexpr uint16_t kLayers = 1054;

// An element that handles the controls of the listed classes and logs what
// the document asks of it.
class QVTestHandler : public TestLayoutElement {
  STAVIX_CLASS(QVTestHandler, TestLayoutElement)
 public:
  // Returning itself marks this element as handler of the control, which is decided purely by
  // class id. An empty Handles list therefore handles nothing, and a null Config gets nullptr.
  TS_Stavix* QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) override {
    for (uint16_t id : Handles)
      if (Config && Config->StavixClassRegGUID() == id) return this;
    return nullptr;
  }
  // The result steers the document's search: false sends it on to the next handler, true ends it.
  bool QView_PrepareConfigClass(TSClass_QVC_Elementar*) override {
    Log->push_back(Name + ":prepare");
    return Prepares;
  }
  // Action becomes part of the entry, so a call with 0 is logged as "h:change0" for a handler
  // named "h".
  void QView_DoPropChange(TSClass_QVC_Elementar*, int32_t Action) override {
    Log->push_back(Name + ":change" + std::to_string(Action));
  }
  String GetUserClassName() const override { return Basic()->ElementName(); }
  // The attempt is logged even when Selects is false; only a true result makes the document ask
  // for new pictures afterwards.
  bool QView_SelectorParamChange(const String& SelectorName, const String& SelectorParam) override {
    Log->push_back(Name + ":selector " + ToUtf8(SelectorName) + "=" + ToUtf8(SelectorParam));
    return Selects;
  }
  void CreateElementPictures() override { Log->push_back(Name + ":pictures"); }
  // Fills in 7 and the element's own name, values that differ from the preset 3 and from the -1
  // left by a miss, so a test can tell who answered.
  void GetRightInfo(const IGraphicElementPage*, TPoint, TSL_RightInfo& Info) override {
    Info.RightIParam = 7;
    Info.RightDParam = FromUtf8(Name);
  }
  bool Selects = false;
  std::vector<uint16_t> Handles;
  bool Prepares = true;
  std::string Name;
  // Borrowed from the test, not owned. The logging methods use it without a null check, so it has
  // to be set before the document calls the element; AddHandler does that.
  std::vector<std::string>* Log = nullptr;
};
STAVIX_IMPLEMENT_CLASS(QVTestHandler, TestLayoutElement)

void RegisterQVTestClasses() {
  // Every layout creation comes through here, so any test can run alone or in any order, while the
  // registration itself happens once per process.
  static std::once_flag once;
  std::call_once(once, [] {
    EnsureMessageTablesLoaded();
    RegisterLayoutTestClasses();
    // The same id is offered in the first test as a registered class that is not a control, so
    // both places have to change together.
    RegisterStavixClass(QVTestHandler::StaticClassInfo(), 62617);
  });
}

// Registration comes before the document is created, so a test needs no setup of its own. The page
// size can be chosen because the thumbnail's proportions depend on it.
StavixPtr<TSClass_Graphic> NewLayout(int32_t w = 2100, int32_t h = 2970) {
  RegisterQVTestClasses();
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  doc->SetIsLayout(true);
  doc->GetGraphicPageClass()->PageParams()->SetPageSizeX(w);
  doc->GetGraphicPageClass()->PageParams()->SetPageSizeY(h);
  return doc;
}

// Both helpers return references into the document, so they are valid only while the document
// lives.
TSClass_GraphicQVClasses& Offered(TSClass_Graphic& doc) { return *doc.QVConfig()->GraphicQVClasses(); }
TSClass_QVConfigs& Configs(TSClass_Graphic& doc) { return *Offered(doc).QVConfigs(); }

// Keeps the address of log, so the vector must still exist whenever the document calls the
// handler. Handlers are created as SLOT_Rectangle, the kind by which the handler names are
// filtered later.
QVTestHandler* AddHandler(TSClass_GraphicObjects& to, const std::string& name, std::vector<uint16_t> handles,
                          std::vector<std::string>& log) {
  auto* h = AddTestElement<QVTestHandler>(to, SLOT_Rectangle, FromUtf8(name), 1);
  h->Name = name;
  h->Handles = std::move(handles);
  h->Log = &log;
  return h;
}

// ----------------------------------------------------------------------------- assigning

TEST(QuickViewConfig, ControlsAreKeptOnlyForHandledRegisteredControlClasses) {
  auto doc = NewLayout();
  std::vector<std::string> log;
  AddHandler(*doc->GraphicObjects(), "h", {kVerScale, kAxisRange}, log);
  // The casts give the braced list a single element type; mixing uint16_t constants with plain int
  // literals would not compile. Five ids are offered, but the handler answers for 447 and 476
  // only.
  for (uint16_t id : {kVerScale, kHorScale, kAxisRange, uint16_t(62617), uint16_t(64999)})
    Offered(*doc).AddQVClassID(id);
  doc->QView_RefreshClasses();
  // the horizontal scale nobody handles, the element class that is no
  // control and the unknown identifier make no control
  ASSERT_EQ(Configs(*doc).Count(), 2);
  // Controls follow the order in which their classes were offered: 447 was added before 476, and
  // the ids dropped in between leave no gap.
  EXPECT_TRUE(Configs(*doc).Config(0)->Is<TSClass_QVC_ScaleParamsVerScale>());
  EXPECT_TRUE(Configs(*doc).Config(1)->Is<TSClass_QVC_TimeLineAxisRange>());
  EXPECT_EQ(Configs(*doc).FindConfigByClassID(kHorScale), nullptr);
  // refreshing again starts from scratch
  doc->QView_RefreshClasses();
  EXPECT_EQ(Configs(*doc).Count(), 2);
  // the offered classes survive a store and reload; the controls are run-time
  TMemoryStream s;
  doc->SaveStavixClassToStream(s);
  // Writing left the position at the end of the stream, so without the rewind loading would find
  // no data.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_Graphic>();
  back->LoadStavixClassFromStream(s);
  // All five ids return in their order, including those that made no control, so index 2 is again
  // 476. The control count below is 0 because nothing has refreshed the loaded document.
  ASSERT_EQ(Offered(*back).Count(), 5);
  EXPECT_EQ(Offered(*back).QVClass(2)->QVClassID(), kAxisRange);
  EXPECT_EQ(Configs(*back).Count(), 0);
}

TEST(QuickViewConfig, RequestLinesReachTheirControls) {
  struct Case {
    std::vector<String> lines;
    uint32_t scale;
    double start, end;  // date-time numbers
    std::vector<String> leftOut;  // what the notes of lines left out name
  };
  // Day numbers counted from 30 December 1899. 2015 has 365 days, so its last day is 42005 + 364 =
  // 42369 and the next year starts at 42370.
  constexpr double k2015 = 42005, kLast2015 = 42369, k2016 = 42370;
  // A line is split at "~" or "+". The first part picks the control by class id or name, and the
  // parts after it fill the control's values by position. In the third case X is therefore taken
  // as the start and Param1 as the end, which gives 42005 and 42370.
  const Case cases[] = {
      {{u"TimeLineAxisRange~Param1=01.01.2015~Param2=31.12.2015"}, 100, k2015, kLast2015, {}},
      {{u"476+A=01.01.2015+B=31.12.2015"}, 100, k2015, kLast2015, {}},
      // names before "=" are not looked at; the portal name ignores case; blanks around parts go
      {{u"timelineaxisrange~X=01.01.2015~Param1=01.01.2016"}, 100, k2015, k2016, {}},
      {{u" 447 ~ Param1=250 "}, 250, 0, 0, {}},
      // empty parts are dropped before counting
      {{u"447~~~Param1=300"}, 300, 0, 0, {}},
      // a class id alone, a name alone, an unknown name or id, a control not
      // kept: ignored, each with a note in the request's log that names it
      {{u"447", u"447~", u"TimeLineAxisRange", u"Nothing~Param1=5", u"999~Param1=5", u"467~Param1=5"}, 100, 0, 0,
       {u"447", u"447~", u"TimeLineAxisRange", u"Nothing", u"999", u"467"}},
      // with blanks between the parts the line is one part: no value
      {{u"447 Param1=5"}, 100, 0, 0, {u"447 Param1=5"}},
      // later lines win
      {{u"447~Param1=120", u"447+Param1=130"}, 130, 0, 0, {}},
  };
  for (const Case& c : cases) {
    auto doc = NewLayout();
    std::vector<std::string> log;
    // The horizontal scale, 467, is offered below but not handled here, so it gets no control and
    // a line addressed to it has nowhere to go.
    AddHandler(*doc->GraphicObjects(), "h", {kVerScale, kAxisRange}, log);
    for (uint16_t id : {kVerScale, kAxisRange, kHorScale}) Offered(*doc).AddQVClassID(id);
    doc->QView_RefreshClasses();
    auto* scale = Configs(*doc).FindConfigByClassID(kVerScale)->As<TSClass_QVC_ScaleParamsVerScale>();
    auto* range = Configs(*doc).FindConfigByClassID(kAxisRange)->As<TSClass_QVC_TimeLineAxisRange>();
    // Known starting values, set after the refresh because preparing may fill the controls. An
    // expected scale of 100 or a date of 0 thus means that the line changed nothing.
    scale->SetScale(100);
    range->SetStartAbsolute(0);
    range->SetEndAbsolute(0);
    // The collector is not passed to SetPortalParams, so it has to exist before the lines are read
    // in order to receive their notes.
    TRequestNotes notes;
    Offered(*doc).SetPortalParams(c.lines);
    const std::string what = ToUtf8(c.lines.front());
    EXPECT_EQ(scale->Scale(), c.scale) << what;
    EXPECT_DOUBLE_EQ(range->StartAbsolute(), c.start) << what;
    EXPECT_DOUBLE_EQ(range->EndAbsolute(), c.end) << what;
    const std::vector<TRequestNotes::TNote> noted = notes.Notes();
    // This must be an ASSERT: the loop below indexes leftOut by the number of notes, and a surplus
    // note would read past its end.
    ASSERT_EQ(noted.size(), c.leftOut.size()) << what;
    for (size_t i = 0; i < noted.size(); ++i) {
      EXPECT_EQ(noted[i].Category, TStavixErrorCategorie::EC_WebService_URL_Error);
      // The surrounding quotes pin the whole name: a note quoting "447~" does not satisfy a search
      // for "447" in quotes. Notes are expected in the order of the lines.
      EXPECT_NE(noted[i].Text.find(u"\"" + c.leftOut[i] + u"\""), String::npos) << ToUtf8(noted[i].Text);
      EXPECT_NE(noted[i].Text.find(u"left out"), String::npos) << ToUtf8(noted[i].Text);
    }
  }
}

TEST(QuickViewConfig, ScaleNamesCountInTheUserLanguageWhileTheClassIdAlwaysWorks) {
  struct Case {
    TResourceLanguage language;
    const char16_t* line;
    uint32_t scale;
  };
  // 100 is the scale set before the line is read, so it marks a name that was not recognised. The
  // German name fails under English and the English one under German, while 447 works regardless
  // of the name.
  const Case cases[] = {
      {TResourceLanguage::sstr_english, u"Vertical scale~Param1=250", 250},
      {TResourceLanguage::sstr_english, u"Vertikalmaßstab~Param1=250", 100},
      {TResourceLanguage::sstr_german, u"Vertikalmaßstab~Param1=250", 250},
      {TResourceLanguage::sstr_german, u"Vertical scale~Param1=250", 100},
      {TResourceLanguage::sstr_german, u"447~Param1=250", 250},
  };
  // The language is state outside the document and would carry over into later tests. The loop
  // uses only EXPECT checks, because a failing ASSERT would return before the language is
  // restored.
  const TResourceLanguage saved = UserLanguage();
  for (const Case& c : cases) {
    SetUserLanguageValue(c.language);
    auto doc = NewLayout();
    std::vector<std::string> log;
    AddHandler(*doc->GraphicObjects(), "h", {kVerScale}, log);
    Offered(*doc).AddQVClassID(kVerScale);
    doc->QView_RefreshClasses();
    auto* scale = Configs(*doc).Config(0)->As<TSClass_QVC_ScaleParamsVerScale>();
    scale->SetScale(100);
    Offered(*doc).SetPortalParams({c.line});
    EXPECT_EQ(scale->Scale(), c.scale) << ToUtf8(c.line) << " " << int(c.language);
  }
  SetUserLanguageValue(saved);
}

TEST(QuickViewConfig, PreparingStopsAtTheFirstHandlerWhileChangesReachEveryHandler) {
  auto doc = NewLayout();
  std::vector<std::string> log;
  // Comes first in the document but handles only the axis range, so it must be missing from both
  // logs and from the handler names.
  AddHandler(*doc->GraphicObjects(), "other", {kAxisRange}, log);
  auto* group = AddTestElement<TestLayoutGroup>(*doc->GraphicObjects(), SLOT_EGroup, u"g", 1);
  // Refusing to prepare only passes that one step on. This member still receives the change and is
  // still returned as the control's handler.
  AddHandler(*group->Members(), "member", {kVerScale}, log)->Prepares = false;
  AddHandler(*group->Members(), "member2", {kVerScale}, log);
  AddHandler(*doc->GraphicObjects(), "top", {kVerScale}, log);
  Offered(*doc).AddQVClassID(kVerScale);
  doc->QView_RefreshClasses();
  // the group's members come right after the group, before later top-level elements;
  // the first member does not prepare, so the search goes on to the second
  EXPECT_EQ(log, (std::vector<std::string>{"member:prepare", "member2:prepare"}));
  // Removes the entries of the refresh, so the next comparison sees only what passing on the
  // values causes.
  log.clear();
  doc->QView_AllParamsToGraphic();
  EXPECT_EQ(log, (std::vector<std::string>{"member:change0", "member2:change0", "top:change0"}));
  // the handler is the first in that order
  EXPECT_EQ(doc->QView_GetQVClassHandler(Configs(*doc).Config(0))->As<QVTestHandler>()->Name, "member");
  // names of the handlers of chosen kinds, sorted
  std::vector<std::pair<String, TSClass_GraphicElementar*>> names;
  doc->QView_GetQVClassHandlerNames(Configs(*doc).Config(0), {SLOT_Rectangle}, names);
  // The three are member, member2 and top. An ASSERT is needed because names[2] is read below.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].first, u"member");
  EXPECT_EQ(names[2].first, u"top");
}

TEST(QuickViewConfig, LayersControlIsHandledByTheLayerCollectionWithQuickViewLayers) {
  auto doc = NewLayout();
  Offered(*doc).AddQVClassID(kLayers);
  doc->QView_RefreshClasses();
  // Offering the class is not enough: as long as no layer has the quick setting, nothing handles
  // the control.
  EXPECT_EQ(Configs(*doc).Count(), 0);
  // The new setting takes effect on the controls only with the next refresh.
  doc->GraphicLayers()->Layers()->AddNewLayer(u"quick")->SetQuickSetting(true);
  doc->QView_RefreshClasses();
  ASSERT_EQ(Configs(*doc).Count(), 1);
  // The handler here is the document's layer collection, not an element placed on the page.
  EXPECT_EQ(doc->QView_GetQVClassHandler(Configs(*doc).Config(0)), doc->GraphicLayers());
}

TEST(QuickViewConfig, TreeStatesAndToggling) {
  auto doc = NewLayout();
  std::vector<std::string> log;
  AddHandler(*doc->GraphicObjects(), "h", {kVerScale}, log);
  Offered(*doc).AddQVClassID(kHorScale);
  Offered(*doc).AddQVClassID(kAxisRange);
  auto tree = TS_Stavix::CreateRoot<TSClass_QVConfigTree>();
  // The tree reads offered classes and handlers through this pointer, so it is set before the
  // first SetCheckState. The document is declared first and therefore outlives the tree.
  tree->Graphic = doc.get();
  // Leaf states combine two facts: 1 is offered and handled, 2 handled only, 3 offered only, 4
  // neither. The test calls no refresh, as no controls are needed for this.
  tree->SetCheckState();
  auto* scales = tree->GetChild(1);
  ASSERT_NE(scales, nullptr);
  // A branch that only groups controls has no state of its own.
  EXPECT_EQ(scales->StateIndex, -1);
  EXPECT_EQ(scales->GetChild(1)->StateIndex, 2);  // vertical scale: handled, not offered
  EXPECT_EQ(scales->GetChild(2)->StateIndex, 3);  // horizontal scale: offered, not handled
  EXPECT_EQ(tree->GetChild(5)->GetChild(4)->StateIndex, 3);  // time interval
  EXPECT_EQ(tree->GetChild(5)->GetChild(1)->StateIndex, 4);  // last period: neither
  // The second argument is the state asked for: 1 offers the class, 4 withdraws it, 3 leaves
  // things alone. The list starts as 467, 476; 447 is appended once although it is asked for
  // twice, then 467 is removed, leaving 476, 447.
  tree->TreeViewUI_ToggleNodeState(scales->GetChild(1), 1);
  tree->TreeViewUI_ToggleNodeState(scales->GetChild(1), 1);
  tree->TreeViewUI_ToggleNodeState(scales->GetChild(2), 4);
  tree->TreeViewUI_ToggleNodeState(tree->GetChild(5)->GetChild(4), 3);  // changes nothing
  ASSERT_EQ(Offered(*doc).Count(), 2);
  EXPECT_EQ(Offered(*doc).QVClass(0)->QVClassID(), kAxisRange);
  EXPECT_EQ(Offered(*doc).QVClass(1)->QVClassID(), kVerScale);
  // Computes the states anew from the changed list. The horizontal scale moves from 3 to 4 because
  // it is no longer offered and still has no handler.
  tree->SetCheckState();
  EXPECT_EQ(scales->GetChild(1)->StateIndex, 1);
  EXPECT_EQ(scales->GetChild(2)->StateIndex, 4);
}

TEST(QuickViewConfig, CoordinatesGoIntoTheFreeParametersWhileTheGeothermalFunctionIsOn) {
  for (bool geothermal : {false, true}) {
    auto doc = NewLayout();
    // The free parameters are name and text pairs, so the coordinates are stored as strings and
    // converted on the way in and out.
    TSClass_StringList* params = doc->GetChild<TSClass_GraphicExtConfig>(11)->GraphicExtParameters();
    params->SetValue(u"SearchX", u"3500000.25");
    params->SetValue(u"SearchY", u"5600000");
    // This entry is the only difference between the two runs. Without it the search point alone
    // does not make the document a handler of the coordinates.
    if (geothermal) params->SetValue(u"SpecialFunction", u"DOZEZODIDEZOZO");
    Offered(*doc).AddQVClassID(1080);
    doc->QView_RefreshClasses();
    if (!geothermal) {
      EXPECT_EQ(Configs(*doc).Count(), 0);
      continue;
    }
    ASSERT_EQ(Configs(*doc).Count(), 1);
    auto* c = Configs(*doc).Config(0)->As<TSClass_QVC_Coordinates>();
    // The document itself is the handler, as the values belong to its own parameters and not to an
    // element.
    EXPECT_EQ(doc->QView_GetQVClassHandler(c), doc.get());
    // prepared from the geothermal search point of the free parameters
    EXPECT_DOUBLE_EQ(c->X(), 3500000.25);
    EXPECT_DOUBLE_EQ(c->Y(), 5600000);
    // "12,5" is read with a decimal comma and written back with a point as "12.5". "abc" is no
    // number, so Y keeps the 5600000 it was prepared with.
    Offered(*doc).SetPortalParams({u"Coordinates~X=12,5~Y=abc"});
    doc->QView_AllParamsToGraphic();
    EXPECT_EQ(params->GetValue(u"SearchX"), u"12.5");
    EXPECT_EQ(params->GetValue(u"SearchY"), u"5600000");
  }
}

TEST(QuickViewConfig, CommentParametersByName) {
  auto doc = NewLayout();
  // One parameter per line, split at the first "=", so the value of AUTHOR is "me=you". Names are
  // compared without regard to case. An empty value, a line without "=" and a missing name all
  // give an empty string, so a caller cannot tell them apart.
  doc->QVConfig()->SetComments(u"Title=Log\r\nAUTHOR=me=you\r\nempty=\r\nnoequals");
  EXPECT_EQ(doc->QVConfig()->GetCommentParam(u"author"), u"me=you");
  EXPECT_EQ(doc->QVConfig()->GetCommentParam(u"Title"), u"Log");
  EXPECT_EQ(doc->QVConfig()->GetCommentParam(u"empty"), u"");
  EXPECT_EQ(doc->QVConfig()->GetCommentParam(u"noequals"), u"");
  EXPECT_EQ(doc->QVConfig()->GetCommentParam(u"missing"), u"");
}

TEST(QuickViewConfig, ASelectionParameterReachesTheMembersOfObjectFramesOnly) {
  auto doc = NewLayout();
  std::vector<std::string> log;
  // the report that offers the selector sits in a frame; a member of a plain
  // group and a top-level element do not take the parameter
  AddHandler(*doc->GraphicObjects(), "top", {500}, log)->Selects = true;
  auto* frame = AddTestElement<TSClass_SObjectFrame>(*doc->GraphicObjects(), SLOT_SObjectFrame, u"frame", 1);
  AddHandler(*frame->GroupObjects(), "report", {500}, log)->Selects = true;
  // Handles no control at all, yet is still offered the selector because it sits in the frame. It
  // returns false, so no pictures are requested from it.
  AddHandler(*frame->GroupObjects(), "unchanged", {}, log);
  auto* group = AddTestElement<TestLayoutGroup>(*doc->GraphicObjects(), SLOT_EGroup, u"g", 1);
  AddHandler(*group->Members(), "grouped", {500}, log)->Selects = true;
  Offered(*doc).AddQVClassID(500);
  doc->QView_RefreshClasses();
  ASSERT_EQ(Configs(*doc).Count(), 1);
  // The refresh has already logged preparing; clearing leaves only the entries of the selection.
  log.clear();
  auto* selection = Configs(*doc).Config(0)->As<TSClass_QVC_SelectionSelElement>();
  selection->SetSelectorName(u"Depth");
  selection->SetParam(u"12");
  doc->QView_AllParamsToGraphic();
  // No change entry appears: this control reaches the elements through QView_SelectorParamChange,
  // not through QView_DoPropChange.
  EXPECT_EQ(log, (std::vector<std::string>{"report:selector Depth=12", "report:pictures",
                                           "unchanged:selector Depth=12"}));
}

TEST(QuickViewConfig, RightInfoLooksAtEveryLayerAndRestoresTheSwitch) {
  auto doc = NewLayout();
  std::vector<std::string> log;
  TSClass_Layers* layers = doc->GraphicLayers()->Layers();
  layers->AddNewLayer(u"one");
  const uint8_t other = uint8_t(layers->AddNewLayer(u"two")->Number());
  layers->CreateVisTab();
  // The active layer is "one" while the element lies on "two", so a search limited to the active
  // layer would miss it.
  doc->GraphicLayers()->SetActLayer(uint8_t(layers->NumberByName(u"one")));
  QVTestHandler* e = AddHandler(*doc->GraphicObjects(), "hit", {}, log);
  e->Basic()->SetLayer(other);  // not the active layer
  // The hit area in page coordinates: the point at 300 falls inside 100 to 500, the one at 800
  // outside.
  e->ExtR = TRect{100, 100, 500, 500};
  const TWO_System world = TWO_System::CreatePage(2100, 2970);
  TSL_RightInfo info;
  // A value that neither a hit nor a miss produces, so the -1 below shows that a failed search
  // resets the field.
  info.RightIParam = 3;
  EXPECT_FALSE(doc->Q4_RightInfoOK(world, TPoint{world.ConWX(800), world.ConWY(800)}, info));
  EXPECT_EQ(info.RightIParam, -1);
  ASSERT_TRUE(doc->Q4_RightInfoOK(world, TPoint{world.ConWX(300), world.ConWY(300)}, info));
  EXPECT_EQ(info.RightIParam, 7);
  EXPECT_EQ(info.RightDParam, u"hit");
  // The search has to look beyond the active layer, but the switch for that belongs to the
  // document and must be off again for later users.
  EXPECT_FALSE(doc->GraphicLayers()->UseAllLayers());
}

// ----------------------------------------------------------------------------- frames

template <class Frame>
Frame* AddFrameWithColumn(TSClass_Graphic& doc, uint16_t kind, uint16_t memberKind) {
  // Frame and kind must describe the same frame type. The member is a plain test element in either
  // case, so only its memberKind can make the frame a handler of the vertical scale.
  auto* frame = AddTestElement<Frame>(*doc.GraphicObjects(), kind, u"frame", 1);
  AddTestElement<TestLayoutElement>(*frame->GroupObjects(), memberKind, u"column", 1);
  return frame;
}

TEST(QuickViewConfig, FrameWithVerticalScaleElementsTakesTheScaleAndScalesItsUserBreak) {
  auto doc = NewLayout();
  auto* frame = AddFrameWithColumn<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, SLOT_EDinCol);
  TSClass_ScaleParams* p = frame->GetGroupScaleProperties();
  ASSERT_NE(p, nullptr);
  p->SetScale(100);
  p->SetUserBreak(true);
  // The break is tied to the scale: going from 100 to 200 doubles it, 10 * 200 / 100 = 20.
  p->SetUserBreakBy(10);
  Offered(*doc).AddQVClassID(kVerScale);
  doc->QView_RefreshClasses();
  ASSERT_EQ(Configs(*doc).Count(), 1);
  auto* scale = Configs(*doc).Config(0)->As<TSClass_QVC_ScaleParamsVerScale>();
  // The refresh prepared the control from the frame, so it starts with the frame's 100.
  EXPECT_EQ(scale->Scale(), 100u);
  EXPECT_EQ(scale->ScaleUnitFactorName, p->ScaleUnitFactorName());
  Offered(*doc).SetPortalParams({u"447~Param1=200"});
  doc->QView_AllParamsToGraphic();
  EXPECT_EQ(p->Scale(), 200u);
  EXPECT_DOUBLE_EQ(p->UserBreakBy(), 20);
  // without a user break the break value stays
  p->SetUserBreak(false);
  Offered(*doc).SetPortalParams({u"447~Param1=400"});
  doc->QView_AllParamsToGraphic();
  EXPECT_EQ(p->Scale(), 400u);
  // Going from 200 to 400 would have made the break 40 if it still followed the scale.
  EXPECT_DOUBLE_EQ(p->UserBreakBy(), 20);
}

TEST(QuickViewConfig, OnlyFramesWithVerticalScaleElementsHandleTheScale) {
  struct Case {
    uint16_t frameKind, memberKind;
    bool handled;
  };
  // Each frame type appears once with a member kind that counts and once with one that does not,
  // so neither result can come from the frame type alone.
  const Case cases[] = {
      {SLOT_SObjectFrame, SLOT_EDinCol, true},  {SLOT_MObjectFrame, SLOT_EAusbau, true},
      {SLOT_SObjectFrame, SLOT_Rectangle, false}, {SLOT_MObjectFrame, SLOT_ESCText, false},
  };
  for (const Case& c : cases) {
    auto doc = NewLayout();
    // The frame class is a template argument and must be known at compile time, hence a branch
    // instead of passing the kind alone.
    if (c.frameKind == SLOT_SObjectFrame)
      AddFrameWithColumn<TSClass_SObjectFrame>(*doc, c.frameKind, c.memberKind);
    else
      AddFrameWithColumn<TSClass_MObjectFrame>(*doc, c.frameKind, c.memberKind);
    Offered(*doc).AddQVClassID(kVerScale);
    doc->QView_RefreshClasses();
    EXPECT_EQ(Configs(*doc).Count(), c.handled ? 1 : 0) << c.frameKind << " " << c.memberKind;
  }
}

TEST(QuickViewConfig, MultiObjectFrameTakesTheStartElevationOnlyWhenItAlignsToAUserElevation) {
  for (bool user : {false, true}) {
    auto doc = NewLayout();
    auto* frame = AddFrameWithColumn<TSClass_MObjectFrame>(*doc, SLOT_MObjectFrame, SLOT_Rectangle);
    TS_Stavix* elevation = frame->FrameProperties()->FrameElevation();
    ASSERT_NE(elevation, nullptr);
    elevation->SetPVBoolean(1, true);
    // Property 1 is true in both runs, so property 2 alone decides whether the frame handles the
    // control. The start elevation is also set both times, which shows that having a value is not
    // enough.
    elevation->SetPVBoolean(2, user);
    frame->FrameProperties()->SetStartElevation(12.5);
    Offered(*doc).AddQVClassID(kStartElevation);
    doc->QView_RefreshClasses();
    if (!user) {
      EXPECT_EQ(Configs(*doc).Count(), 0);
      continue;
    }
    ASSERT_EQ(Configs(*doc).Count(), 1);
    auto* control = Configs(*doc).Config(0)->As<TSClass_QVC_MFrameStartElevation>();
    EXPECT_DOUBLE_EQ(control->StartElevation(), 12.5);
    // Set directly on the control instead of through a request line; the frame gets the value with
    // the next call.
    control->SetStartElevation(48.25);
    doc->QView_AllParamsToGraphic();
    EXPECT_DOUBLE_EQ(frame->FrameProperties()->StartElevation(), 48.25);
  }
}

// ----------------------------------------------------------------------------- thumbnail

TEST(QuickViewConfig, ThumbnailFitsThePageIntoItsBoxKeepingProportions) {
  struct Case {
    int32_t w, h;
    int32_t bw, bh;  // the bitmap: the fitted page plus 5 pixels on every side
  };
  // the box is 225 × 190 pixels
  const Case cases[] = {
      {2100, 2970, 134 + 10, 190 + 10}, {2970, 2100, 225 + 10, 159 + 10}, {1000, 1000, 190 + 10, 190 + 10}};
  for (const Case& c : cases) {
    auto doc = NewLayout(c.w, c.h);
    // The document keeps the bitmap, so this pointer is only borrowed and must not be used after
    // QView_ClearThumb.
    const gfx::TBitmap* bmp = doc->QView_ThumbNeeded();
    ASSERT_NE(bmp, nullptr);
    // One pixel of tolerance covers the rounding of the fitted side.
    EXPECT_NEAR(bmp->Width, c.bw, 1) << c.w << "x" << c.h;
    EXPECT_NEAR(bmp->Height, c.bh, 1) << c.w << "x" << c.h;
    // the page outline is drawn at the margin, the corner outside it stays white
    EXPECT_EQ(bmp->At(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    doc->QView_ClearThumb();
    EXPECT_EQ(doc->ThumbBitmap, nullptr);
  }
}

}  // namespace
}  // namespace stavix
