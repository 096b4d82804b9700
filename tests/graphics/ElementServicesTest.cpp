// The element's services of its surroundings: group and frame information,
// document information, parameter names, quick-view selectors, calculated
// variables, problem texts and the links between elements.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OnePageTestDocument.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "core/Variant.h"
#include "database/SDO_CORE.h"
#include "graphics/StavixRTF.h"
#include "graphics/TS_GraphicDocumentList.h"
#include "graphics/TS_GraphicElementarData.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/TS_SLQLSettings.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SLLink.h"
#include "graphics/TS_SLObjectID.h"
#include "graphics/TS_SLQueries.h"
#include "graphics/TS_SLQuery.h"
#include "core/TS_StringList.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQTables.h"

namespace stavix {

// ----------------------------------------------------------------------------- fixtures

// An element of a given kind with a link target name; records its recalculations.
class ServicesTestElement : public TSClass_GraphicElementar {
  STAVIX_CLASS(ServicesTestElement, TSClass_GraphicElementar)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    // Puts the basic data in place after the inherited properties; Add later writes the kind and
    // the name through Basic().
    InitStavixClass<TSClass_GraphicBasic>(1);
  }
  String GetLink_LinkToName() const override { return LinkTo; }
  // An element without a link name is linked to nothing, not even to an empty name. Without the
  // first test, unnamed elements would count as linked to each other.
  bool Link_IsLinkedTo(StringView name) const override { return !LinkTo.empty() && SameText(LinkTo, name); }
  void CalcDraw(gfx::DeviceContext*) override { Calls.push_back("calc"); }
  void PropertyChangeCalcDrawPict(gfx::DeviceContext*) override { Calls.push_back("pict"); }
  void LEGEND_FinalCalculation() override { Calls.push_back("legend-final"); }
  bool LOCVARS_AddInfoOK(int32_t type, TLTO_CalculatedLocTypeVars& vars) override {
    // The call is recorded before the answer is decided, so a test can tell a member that was
    // asked and declined from one that was never asked.
    Calls.push_back("locvars");
    if (AnswerLocVars) vars.Items.push_back(TLTO_CalculatedLocTypeVar{type, u"x"});
    return AnswerLocVars;
  }
  bool MFrameElevation(double& e) const override {
    // The output is written even when the answer is false, so a caller has to go by the return
    // value and not by a changed number.
    e = Elevation;
    return UseElevation;
  }
  String MFrameCurrentSelectedObjectINVID() const override { return u"SELECTED"; }
  // A value no test link uses as its colour, so a result of 0x123456 can only come from the
  // element's own font colour.
  int32_t PORTAL_FontColor() const override { return 0x123456; }
  String LinkTo;
  bool AnswerLocVars = false;
  bool UseElevation = false;
  double Elevation = 0;
  std::vector<std::string> Calls;
};
STAVIX_IMPLEMENT_CLASS(ServicesTestElement, TSClass_GraphicElementar)

// A group element whose members are its run-time children; its data answers are settable.
class ServicesTestGroup : public TSClass_GraphicElementar, public IGraphicElementGroup {
  STAVIX_CLASS(ServicesTestGroup, TSClass_GraphicElementar)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_GraphicBasic>(1);
  }
  TRect GroupExtent() const override { return ExtR; }
  bool InParentUpdate() const override { return false; }
  void ParentUpdate(TSClass_GraphicElementar&, TSL_PUType) override {}
  TSClass_GraphicElementar* SetMasterElementInGroup() override { return nullptr; }
  void CreateAllPictures() override {}
  void CheckScaleField() override {}
  int32_t GroupPageCount() const override { return 1; }

  int32_t GroupMemberCount() const override { return int32_t(Members.size()); }
  // Hands out a plain pointer while Members keeps ownership. The index is not checked, so it must
  // lie below GroupMemberCount.
  TSClass_GraphicElementar* GroupMember(int32_t i) const override { return Members[size_t(i)].get(); }
  int32_t GetGroupObjectCount() const override { return ObjectCount; }
  String GetGroupObjectINVID() const override { return ObjectINVID; }
  String GetGroupINVID() const override { return GroupINVID; }
  TSClass_StavixObject* GetFirstFrameObject() override { return FrameObject; }
  TPJO_Database* GetGroupDataBase() override { return Database; }
  TSClass_SQSingleQuery* GetGroupSourceQuery(const String& name) override {
    // The null test has to come first, since the query's name is read only when a query is set.
    // Every other name, and every name while no query is set, gives null.
    return SourceQuery && SameText(name, SourceQuery->Name()) ? SourceQuery : nullptr;
  }
  // Keeps the flag of each call in order, so a test sees both how often data was refreshed and
  // whether it was to be cleared first.
  void RefreshData(bool clear) override { Refreshes.push_back(clear); }
  bool Explose(int32_t zugabe) override { return zugabe > 0; }
  String GetMFrameObjectName(int32_t i) override { return u"object " + IntToStr(i); }
  bool MFrameElevation(double& e) const override {
    e = Elevation;
    return UseElevation;
  }
  bool UseElevation = false;
  double Elevation = 0;

  ServicesTestElement* Add(uint16_t kind, const String& name, const String& linkTo = String()) {
    // The group is passed as the run-time parent, which is how the member later finds its group
    // and, above that, the document.
    auto m = TS_Stavix::CreateRuntime<ServicesTestElement>(this);
    m->Basic()->SetIdent(kind);
    m->Basic()->SetElementName(name);
    m->LinkTo = linkTo;
    // The plain pointer is taken before the move empties m. It stays valid when Members grows,
    // because the vector moves only the owning pointers and not the elements.
    ServicesTestElement* raw = m.get();
    Members.push_back(std::move(m));
    return raw;
  }
  ServicesTestGroup* AddGroup(uint16_t kind) {
    // A nested group gets the same parent link as an element, so chains such as frame, inner group
    // and element can be built to test how far up a question travels.
    auto g = TS_Stavix::CreateRuntime<ServicesTestGroup>(this);
    g->Basic()->SetIdent(kind);
    ServicesTestGroup* raw = g.get();
    Members.push_back(std::move(g));
    return raw;
  }

  std::vector<StavixPtr<TSClass_GraphicElementar>> Members;
  int32_t ObjectCount = 0;
  String ObjectINVID;
  String GroupINVID;
  // This object, the database and the source query are borrowed, not owned. Tests that point them
  // at local objects set them back to null at their end, before those locals are destroyed.
  TSClass_StavixObject* FrameObject = nullptr;
  TPJO_Database* Database = nullptr;
  TSClass_SQSingleQuery* SourceQuery = nullptr;
  std::vector<bool> Refreshes;
};
STAVIX_IMPLEMENT_CLASS(ServicesTestGroup, TSClass_GraphicElementar)

// A quick-view selector with fixed texts; translations are marked with their mode.
class ServicesTestSelector : public IGraphicQVSelector {
 public:
  bool HasParameter() const override { return Parameter; }
  String GetParamFrameText() const override { return u"clay"; }
  String SelectorDictionary() const override { return Dictionary; }
  String ExpressionMacro() const override { return Macro; }
  String TranslateContent(const String& text, int32_t limit, uint8_t mode) const override {
    // Writes every argument into the result: text "clay" with limit 2048 and mode 2 becomes
    // "T2(clay,2048)". An expected string thus shows whether the translation ran and with which
    // settings.
    return u"T" + IntToStr(mode) + u"(" + text + u"," + IntToStr(limit) + u")";
  }
  bool Parameter = true;
  String Dictionary = u"SEP3";
  String Macro = u"%MACRO%";
};

// A document with a file, two site plans, selectors and its calculated-variable values.
class ServicesTestDocument : public OnePageTestDocument {
  STAVIX_CLASS(ServicesTestDocument, OnePageTestDocument)
 public:
  void AddRectToUpdNew(const TRect& r) override { UpdNew.push_back(r); }
  // The active page (2), the page count (5) and the print page (4) all differ, and so does the
  // count in the page information (3). A caller that reads the wrong one is noticed.
  int32_t ActiveGraphPage() const override { return 2; }
  int32_t PageCount() const override { return 5; }

  String GraphFullFileName() const override { return FileName; }
  String GraphDescription() const override { return u"Probe layout"; }
  int32_t GraphActPrnPage() const override { return 4; }
  String GraphBoreholeVersionName() const override { return u"SV1"; }
  String GraphWellVersionName() const override { return u"AB1"; }
  TS_Stavix* GraphFindSitePlan(const String& name) override {
    // Only "Map A" is known, in any letter case. The answer is still null for it until a test sets
    // SitePlan.
    return SameText(name, u"Map A") ? SitePlan : nullptr;
  }
  void GraphAddSitePlanNames(std::vector<String>& names) override {
    // The names are added in reverse order, so a sorted list in a test proves that the caller did
    // the sorting.
    names.push_back(u"Map B");
    names.push_back(u"Map A");
  }
  bool GraphSectionSceneName(const TSClass_GraphicElementar&, String& name) override {
    // An empty Scenes means the document knows no section scene, and the name argument stays as it
    // was.
    if (Scenes.empty()) return false;
    name = Scenes;
    return true;
  }
  bool GraphHasSelectionSelectors() const override { return !Selectors.empty(); }
  IGraphicQVSelector* GraphFindSelector(const String& name) override {
    // Walks through the map instead of using find, because the map's own order respects letter
    // case and selectors are looked up without it. The returned pointer refers to the map's entry
    // and stays valid while that entry exists.
    for (auto& [n, s] : Selectors)
      if (SameText(n, name)) return &s;
    return nullptr;
  }
  bool GraphPortalEnabled() const override { return Portal; }
  bool GraphPageInformation(TSL_PageInformation& info) const override {
    info.PageCount = Pages;
    return true;
  }
  TSClass_LinkMapItems* GraphLinkMapItems() override { return LinkMap.get(); }
  TADCObjectsCache* GraphADCObjectsCache() override { return Cache; }
  String GraphCOMSVVersionName() const override { return SVVersionName; }
  bool GraphMasterSectionScales(double& horizontal, String& scale) const override {
    horizontal = Horizontal;
    scale = u"1:500";
    return true;
  }
  bool GraphMasterSitePlanMapScale(double& mapScale) const override {
    mapScale = MapScale;
    // A scale of 0, the start value, is reported as absent, so a document without a site plan
    // scale yields no scale variable.
    return MapScale > 0;
  }

  TSClass_GraphicElementar* SitePlan = nullptr;
  double Horizontal = 1250.6;
  double MapScale = 0;
  bool Portal = true;
  int32_t Pages = 3;
  String FileName = u"/data/layouts/Probe.SLO";
  StavixPtr<TSClass_LinkMapItems> LinkMap;
  String Scenes;
  std::map<String, ServicesTestSelector> Selectors;
  std::vector<TRect> UpdNew;
  TADCObjectsCache* Cache = nullptr;
  String SVVersionName;
};
STAVIX_IMPLEMENT_CLASS(ServicesTestDocument, OnePageTestDocument)

namespace {

class ElementServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddGraphicElementClasses();
    AddPortalLinkClasses();
    // The document is created first because the group takes it as its run-time parent, and
    // elements reach the document through that chain. The link map is created here too, since
    // tests write its page number and request directly.
    doc_ = TS_Stavix::CreateRoot<ServicesTestDocument>();
    doc_->LinkMap = TS_Stavix::CreateRoot<TSClass_LinkMapItems>();
    group_ = TS_Stavix::CreateRuntime<ServicesTestGroup>(doc_.get());
  }

  // A root object has no parent, so neither a group nor a document can be reached from it.
  static StavixPtr<ServicesTestElement> Lone() { return TS_Stavix::CreateRoot<ServicesTestElement>(); }
  static String Value(const TLTO_CalculatedLocTypeVars& vars, int32_t id) {
    for (const auto& v : vars.Items)
      if (v.ID == id) return v.Value;
    // The marker separates a variable that was never added from one that was added with an empty
    // value.
    return u"<none>";
  }

  // Declared before group_ so that it is destroyed after it; members are destroyed in reverse
  // order, and the group refers to this document as its parent.
  StavixPtr<ServicesTestDocument> doc_;
  StavixPtr<ServicesTestGroup> group_;
};

// ----------------------------------------------------------------------------- answers without surroundings

TEST_F(ElementServicesTest, AnElementOutsideGroupAndDocumentAnswersTheFixedDefaults) {
  auto e = Lone();
  EXPECT_EQ(e->INFO_GetGraphicGroup(), nullptr);
  EXPECT_EQ(e->INFO_GetDatabase(), nullptr);
  EXPECT_EQ(e->INFO_GetProject(), nullptr);
  EXPECT_EQ(e->INFO_GetOTD(), nullptr);
  EXPECT_EQ(e->INFO_GetINV(), nullptr);
  EXPECT_EQ(e->INFO_GetLTPDesc(), u"");
  EXPECT_EQ(e->INFO_GetDataBaseSV(), nullptr);
  EXPECT_EQ(e->INFO_GetElementOrDataBaseSV(), nullptr);
  EXPECT_EQ(e->GetLoadedFrameObject(), nullptr);
  EXPECT_EQ(e->GetLoadedFrameObject(3), nullptr);
  EXPECT_EQ(e->GetLoadedMFrameObject(1), nullptr);
  EXPECT_EQ(e->ObjectCountFromGroup(), 0);
  EXPECT_EQ(e->GetSourceQueryFromGroup(u"->UTQREP"), nullptr);
  EXPECT_EQ(e->GetINVIDFromGroup(), u"");
  EXPECT_EQ(e->GetObjectINVIDFromGroup(), u"");
  // The existing entry shows that the list is left alone when there is no group, not cleared.
  std::vector<String> ids{u"kept"};
  e->GetObjectIDsFromGroup(ids);
  EXPECT_EQ(ids, std::vector<String>{u"kept"});
  EXPECT_EQ(e->LoadMessDataToGroup({u"X"}, {u"Y"}), nullptr);
  EXPECT_EQ(e->GetMessDataFromGroup(), nullptr);
  EXPECT_EQ(e->InvObjectNameHint(1, 1, 1), u"");
  EXPECT_EQ(e->MFrameObjectCount(), 0);
  EXPECT_EQ(e->MFrameObjectName(1), u"");
  EXPECT_EQ(e->MFrameObjectNameHint(1), u"");
  EXPECT_EQ(e->FrameTryLoadLocation(u"DEMO01", 1), nullptr);
  EXPECT_FALSE(e->PARENTGROUP_Explose(20));
  EXPECT_FALSE(e->INFO_IsPartOfMFrame());
  EXPECT_FALSE(e->INFO_IsPartOfSFrame());
  // Only the false result matters here, and the starting value of -1 is not checked afterwards.
  double elevation = -1;
  EXPECT_FALSE(e->MFrameUseElevation(elevation));
  EXPECT_EQ(e->MFrameGetCurrentSelectedObjectINVID(), u"");
  EXPECT_EQ(e->GetFirstNNHoehe(), 0);
  EXPECT_EQ(e->GetOverAllNNHoehe(), 0);
  EXPECT_EQ(e->GetLocationShortName(), u"???");
  EXPECT_EQ(e->GetObjectINVIDTypeFromGroup(), 0);
  // Without an object identifier the kind falls back to a measuring point, not to a location.
  EXPECT_EQ(e->GetObjectTypeFromGroup(), TSQResultObjectType::tmofot_mespoint);
  // Has no result to compare; the call only has to return quietly when there is no group whose
  // data could be refreshed.
  e->DATA_RefreshFrameData();
  // document information
  EXPECT_EQ(e->GetGraphFullFileName(), u"");
  EXPECT_EQ(e->GetGraphSourceFileName(), u"");
  EXPECT_EQ(e->GetGraphSourceFolder(), u"");
  EXPECT_EQ(e->GetGraphDescription(), u"");
  EXPECT_EQ(e->GetGraphActPrnPage(), 1);
  EXPECT_FALSE(e->GetGraphUseDrawEdits());
  EXPECT_EQ(e->GetGraphLayerNumber(u"L1"), -1);
  EXPECT_EQ(e->GetGraphCOMSVVersionName(), u"");
  EXPECT_EQ(e->GetGraphCOMASBVersionName(), u"");
  EXPECT_FALSE(e->IsInLayout());
  EXPECT_FALSE(e->PortalEnabled());
  e->SetGraphBad();
  // links, calculated variables, selectors
  EXPECT_EQ(e->Link_GetLinkTo(), nullptr);
  EXPECT_FALSE(e->Link_HasDependingElements(nullptr));
  TLTO_CalculatedLocTypeVars vars;
  vars.Items.clear();
  e->CALCVARS_AddGraphicInfo(vars, 3);
  EXPECT_TRUE(vars.Items.empty());
  EXPECT_EQ(e->LOCVARS_AddInfo(40, vars), 0);
  // Without a document the text comes back with its placeholder intact, and the flag on the next
  // line stays false.
  EXPECT_EQ(e->QView_ParseQVSelectors(u"a $%SELECTORCONTENT:S1$ b", false), u"a $%SELECTORCONTENT:S1$ b");
  EXPECT_FALSE(e->HasSelectorContent);
  EXPECT_EQ(e->QView_FindSelectorInstance(u"S1"), nullptr);
}

TEST_F(ElementServicesTest, APlainGroupAnswersTheDefaultsOfAGroupWithoutData) {
  ServicesTestElement* m = group_->Add(SLOT_EDinCol, u"Log");
  IGraphicElementGroup* g = m->INFO_GetGraphicGroup();
  ASSERT_EQ(g, group_.get());
  TGroupINVIDList list;
  // Both outputs start with other values than expected, so the location kind and the empty
  // identifier must have been written by the call. The next call behaves differently: it leaves
  // its first output, "kept", unchanged.
  TSQResultObjectType kind = TSQResultObjectType::tmofot_mespoint;
  String id = u"old";
  g->GetGroupINVIDList(1, list, u"", u"", false, kind, id);
  EXPECT_EQ(kind, TSQResultObjectType::tmofot_location);
  EXPECT_EQ(id, u"");
  String mpoint = u"kept";
  EXPECT_EQ(g->GetObjectFromMFrame(1, mpoint, kind, id), nullptr);
  EXPECT_EQ(mpoint, u"kept");
  EXPECT_EQ(g->GetFirstFrameObject(), nullptr);
  EXPECT_EQ(g->GetDatabaseSV(), nullptr);
  EXPECT_EQ(g->DATA_TryLoadLocation(u"DEMO01", 1), nullptr);
  EXPECT_EQ(g->GetInvObjectNameHint(0, 0, 0), u"");
}

// ----------------------------------------------------------------------------- group and frame information

TEST_F(ElementServicesTest, AGroupIsItsOwnGroupAndItsMembersReachItsData) {
  // A group asked for its group answers itself and not an enclosing one, so the same request works
  // on a group and on its members.
  EXPECT_EQ(group_->INFO_GetGraphicGroup(), group_.get());
  ServicesTestElement* m = group_->Add(SLOT_EDinCol, u"Log");
  group_->ObjectCount = 7;
  EXPECT_EQ(m->ObjectCountFromGroup(), 7);
  EXPECT_EQ(m->MFrameObjectName(2), u"object 2");
  EXPECT_TRUE(m->PARENTGROUP_Explose(20));
  m->DATA_RefreshFrameData();
  // One entry with true: the member's request reached the group exactly once and asked for the old
  // data to be cleared.
  EXPECT_EQ(group_->Refreshes, std::vector<bool>{true});
}

TEST_F(ElementServicesTest, GetObjectTypeFromGroupReadsCharacters14To16OfTheObjectINVID) {
  struct Case {
    const char16_t* INVID;
    TSQResultObjectType Expected;
  };
  // Counted from 1, characters 14 to 16 must be exactly "000" to mean a location: "DEMO010001ASB"
  // fills the first 13 and "000" follows. Another ending, an ending of only two zeros, or none at
  // all gives a measuring point.
  const Case cases[] = {
      {u"DEMO010001ASB000", TSQResultObjectType::tmofot_location},
      {u"DEMO010001ASB001", TSQResultObjectType::tmofot_mespoint},
      {u"DEMO010001ASB", TSQResultObjectType::tmofot_mespoint},
      {u"DEMO010001ASB00", TSQResultObjectType::tmofot_mespoint},
      {u"", TSQResultObjectType::tmofot_mespoint},
  };
  ServicesTestElement* m = group_->Add(SLOT_EDinCol, u"Log");
  for (const Case& c : cases) {
    group_->ObjectINVID = c.INVID;
    EXPECT_EQ(m->GetObjectTypeFromGroup(), c.Expected) << ToUtf8(c.INVID);
  }
}

TEST_F(ElementServicesTest, FrameKindsOfTheEnclosingGroups) {
  struct Case {
    uint16_t Outer, Inner;
    bool PartOfMFrame, PartOfSFrame;
  };
  // The element always sits in the inner group. A multi-object frame counts when it is that direct
  // group, but not one level further out, as the last row shows. A single-object frame is also
  // recognised as the outer group.
  const Case cases[] = {
      {SLOT_EGroup, SLOT_EGroup, false, false},
      {SLOT_SObjectFrame, SLOT_EGroup, false, true},
      {SLOT_EGroup, SLOT_MObjectFrame, true, false},
      {SLOT_MObjectFrame, SLOT_EGroup, false, false},
  };
  for (const Case& c : cases) {
    group_->Basic()->SetIdent(c.Outer);
    // Each row adds a further inner group and leaves the earlier ones in place. That does no harm,
    // because only the newest element is asked, while the outer group's kind is set anew for each
    // row.
    ServicesTestGroup* inner = group_->AddGroup(c.Inner);
    ServicesTestElement* m = inner->Add(SLOT_EDinCol, u"Log");
    EXPECT_EQ(m->INFO_IsPartOfMFrame(), c.PartOfMFrame) << c.Outer << " " << c.Inner;
    EXPECT_EQ(m->INFO_IsPartOfSFrame(), c.PartOfSFrame) << c.Outer << " " << c.Inner;
    EXPECT_EQ(m->MFrameGetCurrentSelectedObjectINVID(), c.PartOfMFrame ? u"SELECTED" : u"");
  }
}

TEST_F(ElementServicesTest, TheMultiObjectFrameElevationOverridesTheFirstObjectsElevation) {
  ServicesTestGroup* frame = group_->AddGroup(SLOT_MObjectFrame);
  // An ordinary group stands between the frame and the element, so the elevation hook has to be
  // found two levels up, farther than the direct-group test for being part of a frame reaches.
  ServicesTestGroup* inner = frame->AddGroup(SLOT_EGroup);
  ServicesTestElement* m = inner->Add(SLOT_EDinCol, u"Log");
  double e = 0;
  EXPECT_FALSE(m->MFrameUseElevation(e));
  EXPECT_EQ(m->GetOverAllNNHoehe(), 0);  // no frame object
  frame->UseElevation = true;
  frame->Elevation = 102.5;
  EXPECT_TRUE(m->MFrameUseElevation(e));
  EXPECT_EQ(e, 102.5);
  EXPECT_EQ(m->GetOverAllNNHoehe(), 102.5);
  // a single-object frame's own hook is not asked
  group_->Basic()->SetIdent(SLOT_SObjectFrame);
  group_->UseElevation = true;
  frame->UseElevation = false;
  EXPECT_FALSE(m->MFrameUseElevation(e));
}

// ----------------------------------------------------------------------------- document information

TEST_F(ElementServicesTest, DocumentInformationComesFromTheDocument) {
  ServicesTestElement* m = group_->Add(SLOT_EDinCol, u"Log");
  EXPECT_EQ(m->GetGraphFullFileName(), u"/data/layouts/Probe.SLO");
  EXPECT_EQ(m->GetGraphSourceFileName(), u"/data/layouts/Probe.SLO");
  // The folder keeps its closing slash, so a file name can be appended to it directly.
  EXPECT_EQ(m->GetGraphSourceFolder(), u"/data/layouts/");
  EXPECT_EQ(m->GetGraphDescription(), u"Probe layout");
  EXPECT_EQ(m->GetGraphActPrnPage(), 4);
}

// ----------------------------------------------------------------------------- parameter names

TEST_F(ElementServicesTest, ParameterNamesAndTheirDisplayNames) {
  auto e = Lone();
  struct Case {
    const char16_t* Stored;
    String Display;
  };
  // The stored prefix decides where the name is split. After "-}  " and "-:  " five characters
  // belong to the source, so "-}  LAYERFIELD" splits into LAYER and FIELD. After "-|  " and "-+  "
  // the colon splits, and blanks behind it are dropped. A name without a prefix is shown as it is.
  const Case cases[] = {
      {u"", u"(" + GetMessage(1038) + u")"},
      {u"-> DEPTH", u"DEPTH   [-> "},
      {u"-}  LAYERFIELD", u"FIELD   [-}  LAYER"},
      {u"-:  ABCDEVALUE", u"VALUE   [-:  ABCDE"},
      {u"-|  TABLE: FIELD", u"FIELD   [-|  TABLE"},
      {u"-+  T:F", u"F   [-+  T"},
      {u"PLAIN", u"PLAIN"},
  };
  for (const Case& c : cases) EXPECT_EQ(e->GetParameterTVName(c.Stored), c.Display) << ToUtf8(c.Stored);

  struct Back {
    const char16_t* Display;
    const char16_t* Stored;
  };
  const Back back[] = {
      {u"DEPTH   [-> ]", u"-> DEPTH"},
      {u"FIELD   [-}  LAYER]", u"-}  LAYE FIELD"},
      {u"FIELD   [-|  TABLE:x]", u"-|  TABLE: FIELD"},
      // the first "]" and its "[": the innermost pair
      {u"Name [-> [nested] part]", u"Name"},
      {u"Name [-> x]", u"-> Name"},
      {u"No bracket", u""},
      {u"Name []", u""},
  };
  // The way back is a static function: it works on the display text alone, finds the bracketed
  // part and puts its prefix in front of the name. Text without a bracket, or with an empty one,
  // gives an empty name.
  for (const Back& b : back) EXPECT_EQ(TSClass_GraphicElementar::GetTVParameterName(b.Display), b.Stored) << ToUtf8(b.Display);

  EXPECT_EQ(e->GetMESParameterTVName(u""), u"");
  EXPECT_EQ(e->GetMESParameterTVName(u"PH"), u"[PH]");
}

TEST_F(ElementServicesTest, SeriesParameterNodesOfANameTree) {
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  TSClass_GraphicElementar::AddMesParam(*tree);
  TSClass_StavixTreeNode* node = tree->GetItems()->GetFirstNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Text(), GetMessage(3598) + u"   [CALCPARS]");
  EXPECT_EQ(node->FNodeImage, 125);
  std::vector<String> children;
  // The children are walked through their parent: GetNextChild takes the current child and gives
  // null after the last, which ends the loop.
  for (TSClass_StavixTreeNode* c = node->GetFirstChild(); c; c = node->GetNextChild(c)) {
    children.push_back(c->Text());
    EXPECT_EQ(c->FNodeImage, 110);
  }
  EXPECT_EQ(children, (std::vector<String>{GetMessage(3712) + u"   [%MESPARAMLONG]",
                                           GetMessage(3713) + u"   [%MESPARAMSHORT]",
                                           GetMessage(7090) + u"   [%MESPARAMUNIT]"}));
}

TEST_F(ElementServicesTest, WithoutLayoutListOrFrameObjectTheDataSourceHelpersAnswerNothing) {
  ServicesTestElement* m = group_->Add(SLOT_EText, u"Text");
  EXPECT_EQ(m->GetPictureLayoutList(), nullptr);
  EXPECT_EQ(m->GetLayoutListPictureByName(u"Logo"), nullptr);
  EXPECT_EQ(m->GetSignLevelFieldNames(u"SV_VERST", 1), u"");
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  // The old entry shows that the list is emptied even when nothing can be read, so a caller never
  // sees parameters of an earlier request. The second request names a program but fails for want
  // of a database, with the same result.
  std::vector<String> params{u"old"};
  m->GetParamsFromMesProg(u"", u"", params, false);
  EXPECT_TRUE(params.empty());
  params = {u"old"};
  m->GetParamsFromMesProg(u"BOD", u"", params, true);  // no database
  EXPECT_TRUE(params.empty());
  m->AddDataSourceQueryParams(u"-> Q1", *tree);
  EXPECT_EQ(tree->GetItems()->GetFirstNode(), nullptr);
}

// ----------------------------------------------------------------------------- quick-view selectors

TEST_F(ElementServicesTest, SelectorPlaceholdersAreReplacedByTheSelectorsValues) {
  ServicesTestElement* m = group_->Add(SLOT_EText, u"Text");
  doc_->Selectors[u"Soil"] = ServicesTestSelector{};
  ServicesTestSelector macro;
  // A selector without a parameter is answered with its expression macro, while one without a
  // dictionary gives its frame text untranslated. These two and the default selector cover the
  // branches in the table below.
  macro.Parameter = false;
  doc_->Selectors[u"Where"] = macro;
  ServicesTestSelector plain;
  plain.Dictionary.clear();
  doc_->Selectors[u"Free"] = plain;
  struct Case {
    const char16_t* Text;
    const char16_t* Expected;
    bool Replaced;
  };
  // The part after "@" picks the form: "C" gives the plain text and "Raw" the translation with
  // mode 0. No suffix or an unknown one gives mode 2. Letter case does not matter in the keyword,
  // the selector name or the suffix.
  const Case cases[] = {
      {u"no placeholders", u"no placeholders", false},
      {u"[$%SELECTORCONTENT:soil$]", u"[T2(clay,2048)]", true},
      {u"[$%selectorcontent:Soil@c$]", u"[clay]", true},
      {u"[$%SELECTORCONTENT:Soil@Raw$]", u"[T0(clay,2048)]", true},
      {u"[$%SELECTORCONTENT:Soil@x$]", u"[T2(clay,2048)]", true},
      {u"[$%SELECTORCONTENT:Free$]", u"[clay]", true},
      {u"$%SELECTORCONTENT:Where$ and $%SELECTORCONTENT:Soil@C$", u"%MACRO% and clay", true},
      // an unknown name or a missing closing "$" stops; earlier replacements stay
      {u"$%SELECTORCONTENT:Soil@C$ $%SELECTORCONTENT:Other$ $%SELECTORCONTENT:Soil$",
       u"clay $%SELECTORCONTENT:Other$ $%SELECTORCONTENT:Soil$", true},
      {u"x $%SELECTORCONTENT:Soil", u"x $%SELECTORCONTENT:Soil", false},
  };
  for (const Case& c : cases) {
    // The flag starts with the opposite of the expected value, so the test fails if the call does
    // not set it in both directions.
    m->HasSelectorContent = !c.Replaced;
    EXPECT_EQ(m->QView_ParseQVSelectors(c.Text, false), c.Expected) << ToUtf8(c.Text);
    EXPECT_EQ(m->HasSelectorContent, c.Replaced) << ToUtf8(c.Text);
  }
  EXPECT_NE(m->QView_FindSelectorInstance(u"SOIL"), nullptr);
  EXPECT_EQ(m->QView_FindSelectorInstance(u"Other"), nullptr);
}

TEST_F(ElementServicesTest, TheSearchContinuesAfterTheInsertedValue) {
  ServicesTestElement* m = group_->Add(SLOT_EText, u"Text");
  ServicesTestSelector loop;
  loop.Parameter = false;
  // The inserted value is itself a placeholder for the same selector. If the search went on at the
  // start of the inserted text it would never end; because it goes on behind it, each placeholder
  // is replaced exactly once.
  loop.Macro = u"$%SELECTORCONTENT:Loop$";
  doc_->Selectors[u"Loop"] = loop;
  EXPECT_EQ(m->QView_ParseQVSelectors(u"$%SELECTORCONTENT:Loop$-$%SELECTORCONTENT:Loop$", false),
            u"$%SELECTORCONTENT:Loop$-$%SELECTORCONTENT:Loop$");
  EXPECT_TRUE(m->HasSelectorContent);
}

TEST_F(ElementServicesTest, RichTextPlaceholdersAreReplacedKeepingTheirFormat) {
  ServicesTestElement* m = group_->Add(SLOT_EText, u"Text");
  doc_->Selectors[u"Soil"] = ServicesTestSelector{};
  ServicesTestSelector macro;
  macro.Parameter = false;
  doc_->Selectors[u"Where"] = macro;
  // The first placeholder stands inside a bold group and the second in plain text with small
  // letters and no suffix. Together they check that the format is taken over and that names are
  // matched without case in rich text too.
  const String rich =
      u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Soil: {\\b $%SELECTORCONTENT:Soil@C$} end\\par "
      u"second $%selectorcontent:where$}";
  const String result = m->QView_ParseQVSelectors(rich, true);
  EXPECT_TRUE(m->HasSelectorContent);
  ASSERT_TRUE(IsRTFText(result)) << ToUtf8(result);
  // The paragraph mark becomes a carriage return and line feed in the plain text, and both values
  // are in place.
  EXPECT_EQ(RTFToPlainText(result, false), u"Soil: clay end\r\nsecond %MACRO%");
  // The value takes the bold format of the placeholder; its neighbours keep theirs.
  TStavixRTF doc;
  doc.SetRTFString(result);
  // Formats are held per character, so the position of the value in the text is also its position
  // in the formats. Offset 3 is the last letter of "clay" and must be bold; offset 4 is the blank
  // behind it and must not be.
  const size_t at = doc.Text().find(u"clay");
  ASSERT_NE(at, String::npos);
  EXPECT_TRUE(doc.Formats()[at].Bold);
  EXPECT_TRUE(doc.Formats()[at + 3].Bold);
  EXPECT_FALSE(doc.Formats()[at + 4].Bold);
  EXPECT_FALSE(doc.Formats()[0].Bold);

  // Rich text without placeholders comes back as it was given.
  const String none = u"{\\rtf1\\ansi\\f0 no placeholders}";
  // Compared with the exact input: without a replacement the text is not rewritten, even though
  // another spelling of the same rich text would look alike.
  EXPECT_EQ(m->QView_ParseQVSelectors(none, true), none);
  EXPECT_FALSE(m->HasSelectorContent);
}

// ----------------------------------------------------------------------------- calculated variables

TEST_F(ElementServicesTest, GraphicCalculatedVariablesOfTheDocument) {
  ServicesTestElement* m = group_->Add(SLOT_EText, u"Text");
  TLTO_CalculatedLocTypeVars vars;
  vars.Items.clear();
  // The number passed in comes back as variable 69; the rest is read from the document. The
  // horizontal scale of 1250.6 is rounded to 1251 for variable 72.
  m->CALCVARS_AddGraphicInfo(vars, 6);
  EXPECT_EQ(Value(vars, 7), u"2");
  EXPECT_EQ(Value(vars, 8), u"5");
  EXPECT_EQ(Value(vars, 33), u"4");
  EXPECT_EQ(Value(vars, 13), u"Probe.SLO");
  EXPECT_EQ(Value(vars, 14), u"/data/layouts/");
  EXPECT_EQ(Value(vars, 39), u"Probe layout");
  EXPECT_EQ(Value(vars, 69), u"6");
  EXPECT_EQ(Value(vars, 72), u"1251");
  EXPECT_EQ(Value(vars, 73), u"1:500");
  // The map scale is still 0, so the document reports none and the variable is left out
  // altogether, not added as empty or zero.
  EXPECT_EQ(Value(vars, 71), u"<none>");
  EXPECT_EQ(Value(vars, 76), u"SV1");
  EXPECT_EQ(Value(vars, 77), u"AB1");
  int64_t day = 0;
  EXPECT_TRUE(TryStrToInt64(Value(vars, 11), day));
  EXPECT_GT(day, 40000);
}

TEST_F(ElementServicesTest, GraphicScaleVariablesRoundHalvesToEven) {
  ServicesTestElement* m = group_->Add(SLOT_EText, u"Text");
  // Both values lie exactly between two whole numbers with an even one below, so they go down to
  // 2500 and 1000. Rounding halves upwards would give 2501 and 1001.
  doc_->Horizontal = 2500.5;
  doc_->MapScale = 1000.5;
  TLTO_CalculatedLocTypeVars vars;
  vars.Items.clear();
  m->CALCVARS_AddGraphicInfo(vars, 0);
  EXPECT_EQ(Value(vars, 72), u"2500");
  EXPECT_EQ(Value(vars, 71), u"1000");
}

TEST_F(ElementServicesTest, LocationVariablesAskTheMembersUntilOneAnswers) {
  ServicesTestElement* a = group_->Add(SLOT_EText, u"A");
  ServicesTestElement* b = group_->Add(SLOT_EText, u"B");
  ServicesTestElement* c = group_->Add(SLOT_EText, u"C");
  b->AnswerLocVars = true;
  group_->ObjectCount = 3;
  TLTO_CalculatedLocTypeVars vars;
  vars.Items.clear();
  // The question goes through the members in order, including the asking element itself: A
  // declines, B answers and C is no longer asked. The result is the group's object count of 3, not
  // the number of variables added.
  EXPECT_EQ(a->LOCVARS_AddInfo(41, vars), 3);
  EXPECT_EQ(a->Calls, std::vector<std::string>{"locvars"});
  EXPECT_EQ(b->Calls, std::vector<std::string>{"locvars"});
  EXPECT_TRUE(c->Calls.empty());
  ASSERT_EQ(vars.Items.size(), 1u);
  EXPECT_EQ(vars.Items[0].ID, 41);
}

// ----------------------------------------------------------------------------- problem texts

TEST_F(ElementServicesTest, ProblemReportsOfFrameElements) {
  ServicesTestElement* m = group_->Add(SLOT_EDinCol, u"Log");
  TSL_ProblemInfo info;
  // The group has no database yet, and this is reported before the calculation state is looked at.
  m->GetProblemInfoFrameObjects(info);
  EXPECT_EQ(info.TheProblem, 1184);
  EXPECT_EQ(info.TheLoesung, 3253);
  EXPECT_EQ(info.TheProblemStr, GetMessage(1184));

  TPJO_Database db(TSDO_DataBaseType::FDC_DataBase, u"DB1");
  group_->Database = &db;
  struct Case {
    bool CalcOK;
    uint8_t CalcError;
    uint16_t Problem, Solution;
  };
  // A successful calculation hides a leftover error number: the first row has error 4 but gets the
  // general text 1180. Errors 0 and 2 have no text of their own and fall back to it as well, with
  // 0 for no solution.
  const Case cases[] = {{true, 4, 1180, 0},     {false, 0, 1180, 0},    {false, 1, 1194, 1195},
                        {false, 2, 1180, 0},    {false, 3, 1189, 1190}, {false, 4, 1191, 1188},
                        {false, 5, 1192, 1190}, {false, 7, 1235, 1236}, {false, 10, 1312, 1313},
                        {false, 11, 1588, 1589}};
  for (const Case& c : cases) {
    m->CalcOK = c.CalcOK;
    m->CalcError = c.CalcError;
    m->GetProblemInfoFrameObjects(info);
    EXPECT_EQ(info.TheProblem, c.Problem) << int(c.CalcError);
    EXPECT_EQ(info.TheLoesung, c.Solution) << int(c.CalcError);
  }
  // Still holds the result of the last row, error 11, whose solution is 1589.
  EXPECT_EQ(info.TheLoesungStr, GetMessage(1589));
  group_->Database = nullptr;
}

// ----------------------------------------------------------------------------- links between elements

TEST_F(ElementServicesTest, ALinkFindsAMemberByItsNameIgnoringCaseElseTheSitePlan) {
  ServicesTestElement* log = group_->Add(SLOT_EDinCol, u"Log One");
  ServicesTestElement* legend = group_->Add(SLOT_Legend, u"Legend", u"LOG ONE");
  ServicesTestElement* map = group_->Add(SLOT_Legend, u"Legend 2", u"map a");
  ServicesTestElement* lost = group_->Add(SLOT_Legend, u"Legend 3", u"nowhere");
  auto sitePlan = TS_Stavix::CreateRuntime<ServicesTestElement>(doc_.get());
  // The site plan is not a member of the group, so it can only be reached through the document,
  // after no member's name has matched.
  doc_->SitePlan = sitePlan.get();
  EXPECT_EQ(legend->Link_GetLinkTo(), log);
  EXPECT_EQ(legend->Link_GetLinkToElementar(), log);
  EXPECT_EQ(map->Link_GetLinkTo(), sitePlan.get());
  EXPECT_EQ(lost->Link_GetLinkTo(), nullptr);
  EXPECT_EQ(log->Link_GetLinkTo(), nullptr);  // no link name
}

TEST_F(ElementServicesTest, ASectionSceneNumberIsAddressedByTheScenesName) {
  ServicesTestElement* numbered = group_->Add(SLOT_EDinCol, u"12");
  ServicesTestElement* named = group_->Add(SLOT_EDinCol, u"Log");
  doc_->Scenes = u"Scene North";
  // The document would give the scene name for any element it is asked about. That "Log" keeps its
  // own name shows that the element asks only when its name is a number.
  EXPECT_EQ(numbered->GetLink_CompareName(), u"Scene North");
  EXPECT_EQ(named->GetLink_CompareName(), u"Log");
  ServicesTestElement* legend = group_->Add(SLOT_Legend, u"Legend", u"scene north");
  EXPECT_EQ(legend->Link_GetLinkTo(), numbered);
}

TEST_F(ElementServicesTest, PossibleLinkTargetsAreSortedNamesOfTheWantedKinds) {
  ServicesTestElement* legend = group_->Add(SLOT_Legend, u"Legend");
  group_->Add(SLOT_EDinCol, u"zeta");
  group_->Add(SLOT_EDinCol, u"Alpha");
  group_->Add(SLOT_EDinCol, u"");
  group_->Add(SLOT_ESondi, u"Sounding");
  // New names are sorted among themselves and appended. The existing "first" stays in front of
  // "Alpha", so it is not sorted in. Members with an empty name or another kind are skipped.
  std::vector<String> items{u"first"};
  legend->Link_GetLinkToList(items, {SLOT_EDinCol});
  EXPECT_EQ(items, (std::vector<String>{u"first", u"Alpha", u"zeta"}));
  items.clear();
  // Asking for site plans adds the names known to the document, and these are sorted together with
  // the matching members of the group.
  legend->Link_GetLinkToList(items, {SLOT_ESondi, SLOT_SitePlan});
  EXPECT_EQ(items, (std::vector<String>{u"Map A", u"Map B", u"Sounding"}));
}

TEST_F(ElementServicesTest, DependingElementsAreRefreshedByTheirKind) {
  ServicesTestElement* log = group_->Add(SLOT_EDinCol, u"Log");
  ServicesTestElement* sounding = group_->Add(SLOT_ESondi, u"S", u"log");
  ServicesTestElement* legend = group_->Add(SLOT_Legend, u"L", u"LOG");
  ServicesTestElement* text = group_->Add(SLOT_EText, u"T", u"Log");
  // The rectangles differ so that the document's update list shows which element each redraw
  // request came from.
  sounding->ScreenRefreshRectangle = TRect{1, 2, 3, 4};
  legend->ScreenRefreshRectangle = TRect{5, 6, 7, 8};

  EXPECT_TRUE(log->Link_HasDependingElements(nullptr));
  std::vector<TSClass_GraphicElementar*> list;
  EXPECT_TRUE(log->Link_HasDependingElements(&list));
  // The members appear in group order and their link names match without letter case. The element
  // itself is not in the list.
  EXPECT_EQ(list, (std::vector<TSClass_GraphicElementar*>{sounding, legend, text}));
  EXPECT_FALSE(sounding->Link_HasDependingElements(&list));

  // A sounding redraws its picture, a legend is calculated anew, and a text is left alone although
  // it is linked. Only the first two hand their rectangles to the document.
  log->Link_RefreshDependingElements();
  EXPECT_EQ(sounding->Calls, std::vector<std::string>{"pict"});
  EXPECT_EQ(legend->Calls, std::vector<std::string>{"calc"});
  EXPECT_TRUE(text->Calls.empty());
  EXPECT_EQ(doc_->UpdNew, (std::vector<TRect>{TRect{1, 2, 3, 4}, TRect{5, 6, 7, 8}}));
}

TEST_F(ElementServicesTest, ASampleColumnMakesTheLayerColumnsLegendDepend) {
  ServicesTestElement* samples = group_->Add(SLOT_EProben, u"Samples");
  ServicesTestElement* layers = group_->Add(SLOT_EDinCol, u"Layers");
  ServicesTestElement* legend = group_->Add(SLOT_Legend, u"Legend", u"Layers");
  // without a list the search answers from the links only
  EXPECT_FALSE(samples->Link_HasDependingElements(nullptr));
  std::vector<TSClass_GraphicElementar*> list;
  EXPECT_TRUE(samples->Link_HasDependingElements(&list));
  EXPECT_EQ(list, std::vector<TSClass_GraphicElementar*>{legend});
  // Building the list also makes the layer column finish its legend calculation. The single entry
  // shows that the earlier search without a list did not trigger it.
  EXPECT_EQ(layers->Calls, std::vector<std::string>{"legend-final"});
}

// ----------------------------------------------------------------------------- portal links

class ElementPortalTest : public ElementServicesTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because the element is added to the group it creates.
    ElementServicesTest::SetUp();
    links_ = TS_Stavix::CreateRoot<TSClass_SLConditionLinks>();
    element_ = group_->Add(SLOT_EText, u"Text");
    // The extent is set by hand because no drawing takes place; the link map item is placed over
    // this rectangle.
    element_->ExtR = TRect{10, 20, 110, 70};
  }
  TSClass_SLConditionLink* AddLink(TSLinkType type, int32_t color) {
    TSClass_SLConditionLink* l = links_->AddConditionLink();
    // The type is set before the tests fill in the details, which they reach through the part of
    // the link that belongs to that type.
    l->SLLink()->SetLinkType(type);
    l->SetFontColor(color);
    return l;
  }
  static TWO_System World() { return TWO_System::CreatePage(2000, 1000); }
  StavixPtr<TSClass_SLConditionLinks> links_;
  ServicesTestElement* element_ = nullptr;
};

TEST_F(ElementPortalTest, PageInformationCarriesTheLinkMapsPageAndRequest) {
  TSL_PageInformation info;
  // An element without a document cannot give any page information and says so by its result.
  EXPECT_FALSE(Lone()->PORTAL_GetGraphicPageInfo(info));
  doc_->LinkMap->PageNumber = 2;
  doc_->LinkMap->ServiceQuery = u"LAYOUT=Probe";
  ASSERT_TRUE(element_->PORTAL_GetGraphicPageInfo(info));
  EXPECT_EQ(info.PageCount, 3);
  EXPECT_EQ(info.LinkMapItemsPageNumber, 2);
  EXPECT_EQ(info.PortalServiceQuery, u"LAYOUT=Probe");
  // Clears the request in the document's own link map, so it is gone for every element of that
  // document.
  element_->PORTAL_ResetServiceQuery();
  EXPECT_EQ(doc_->LinkMap->ServiceQuery, u"");
}

TEST_F(ElementPortalTest, AGoToPageLinkAddsALinkMapItemOverTheElement) {
  TSClass_SLConditionLink* next = AddLink(slinkt_GoToPage, 0xFF);
  next->SLLink()->LinkGoToPage()->SetGoToPageAction(gotopa_next);
  AddLink(slinkt_GetPortalPage, 0x11);  // no go-to-page link: not part of the basic link map
  const TWO_System w = World();
  std::optional<TSLLinkParams> params;
  int32_t color = -1;
  element_->PORTAL_BasicLinkMap(*links_, u"next page", w, *doc_->LinkMap, params, color);
  ASSERT_TRUE(params.has_value());
  // The link map still stands on its first page and the document has three, so "next" leads to
  // page 2.
  EXPECT_EQ(params->ClientJumpPageNumber, 2);
  EXPECT_EQ(color, 0xFF);
  ASSERT_EQ(doc_->LinkMap->Count(), 1);
  TSClass_LinkMapItem* item = doc_->LinkMap->Item(0);
  TRect r;
  item->GetRectangle(r);
  // The element's corners (10, 20) and (110, 70) are converted one by one with the same page
  // system that was passed in, so the item lies in output coordinates.
  EXPECT_EQ(r, (TRect{w.ConWX(10), w.ConWY(20), w.ConWX(110), w.ConWY(70)}));
  EXPECT_EQ(item->StavixServiceAction(), params->Action);
  EXPECT_EQ(item->URLParams(), params->Params);
  EXPECT_EQ(item->HintText(), u"next page");
  EXPECT_EQ(item->ClientJumpPageNumber(), 2);
}

TEST_F(ElementPortalTest, AGoToPageLinkThatLeadsNowhereTakesTheFontColourAndAddsNoItem) {
  AddLink(slinkt_GoToPage, 0xFF)->SLLink()->LinkGoToPage()->SetGoToPageAction(gotopa_next);
  doc_->LinkMap->PageNumber = 3;  // the last page
  // Filled on purpose, so that the empty value afterwards proves that the call removes old
  // parameters.
  std::optional<TSLLinkParams> params = TSLLinkParams{};
  int32_t color = -1;
  element_->PORTAL_BasicLinkMap(*links_, u"", World(), *doc_->LinkMap, params, color);
  EXPECT_FALSE(params.has_value());
  // The link's 0xFF is not used, because that colour would mark a link that works; the element's
  // own font colour takes its place.
  EXPECT_EQ(color, 0x123456);
  EXPECT_EQ(doc_->LinkMap->Count(), 0);
}

TEST_F(ElementPortalTest, WithoutGoToPageLinksOrWithoutPortalNothingIsAdded) {
  AddLink(slinkt_GetPortalPage, 0x11)->SLLink()->LinkGetPortalPage()->SetLayoutName(u"Probe");
  std::optional<TSLLinkParams> params;
  int32_t color = -1;
  element_->PORTAL_BasicLinkMap(*links_, u"", World(), *doc_->LinkMap, params, color);
  EXPECT_EQ(doc_->LinkMap->Count(), 0);
  // With only a link of another kind present, the colour variable is not even written, unlike the
  // case of a go-to-page link that leads nowhere.
  EXPECT_EQ(color, -1);
  // The second half has a link that could lead to page 2. With the portal switched off, both ways
  // of working out a link must still leave everything untouched.
  doc_->Portal = false;
  AddLink(slinkt_GoToPage, 0xFF)->SLLink()->LinkGoToPage()->SetGoToPageAction(gotopa_next);
  element_->PORTAL_BasicLinkMap(*links_, u"", World(), *doc_->LinkMap, params, color);
  element_->PORTAL_CalculateLink(u"", 0, *links_, u"", params, color);
  EXPECT_EQ(doc_->LinkMap->Count(), 0);
  EXPECT_FALSE(params.has_value());
  EXPECT_EQ(color, -1);
}

TEST_F(ElementPortalTest, TheFirstApplyingConditionalLinkGivesTheParameters) {
  AddLink(slinkt_GetPortalPage, 0x22)->SLLink()->LinkGetPortalPage()->SetLayoutName(u"Probe");
  AddLink(slinkt_GetPortalPage, 0x33)->SLLink()->LinkGetPortalPage()->SetLayoutName(u"Other");
  std::optional<TSLLinkParams> params = TSLLinkParams{};
  // The old text must be replaced by the parameters of the new link, not merged with them.
  params->Params = u"stale";
  int32_t color = -1;
  element_->PORTAL_CalculateLink(u"", 0, *links_, u"", params, color);
  ASSERT_TRUE(params.has_value());
  EXPECT_EQ(params->Action, u"/getportalpage?");
  EXPECT_EQ(params->Params, u"LAYOUT=Probe");
  EXPECT_EQ(color, 0x22);
  // a link that produces no parameters leaves none
  links_->Item(0)->SLLink()->LinkGetPortalPage()->SetLayoutName(u"");
  element_->PORTAL_CalculateLink(u"", 0, *links_, u"", params, color);
  EXPECT_FALSE(params.has_value());
}

TEST_F(ElementPortalTest, LinkEditorsListTheLayoutsAndLayoutListsOfTheDocumentsFolder) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("stavix-links-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
  std::filesystem::create_directories(dir);
  // The names mix capital and small letters in both name and extension, and one file is of an
  // unrelated type. The content does not matter, since only the folder is listed.
  for (const char* f : {"b.SLO", "A.slo", "Probe.SLO", "c.sll", "x.txt"}) std::ofstream(dir / f) << "x";
  doc_->FileName = FromUtf8((dir / "Probe.SLO").string());
  auto texts = [](const TSClass_StavixTree& tree) {
    std::vector<String> out;
    TSClass_StavixTreeNode* root = tree.GetItems()->GetFirstNode();
    if (!root) return out;
    out.push_back(root->Text());
    for (TSClass_StavixTreeNode* c = root->GetFirstChild(); c; c = root->GetNextChild(c)) out.push_back(c->Text());
    return out;
  };
  const String folder = FromUtf8(dir.string()) + u"/";
  auto layouts = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  element_->PORTAL_AddPortalInformation(*layouts, 1);
  // Sorted without letter case: "b" comes before "Probe", which a plain character comparison would
  // put first. "A.slo" is listed in spite of its small extension, and "c.sll" belongs to the other
  // list.
  EXPECT_EQ(texts(*layouts), (std::vector<String>{GetMessage(3511) + u"   [" + folder + u"]", u"A   [A]", u"b   [b]",
                                                  u"Probe   [Probe]"}));
  auto lists = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  element_->PORTAL_AddPortalInformation(*lists, 2);
  EXPECT_EQ(texts(*lists), (std::vector<String>{GetMessage(5930) + u"   [" + folder + u"]", u"c   [c]"}));
  // Without a file name there is no folder to list, so not even the heading node is added.
  doc_->FileName.clear();
  auto none = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  element_->PORTAL_AddPortalInformation(*none, 1);
  EXPECT_TRUE(texts(*none).empty());
  std::filesystem::remove_all(dir);
}

// The parameter tree of a link editor: which parts each class of link
// property gets, and in which order, for an element whose frame holds an
// object and a data-source query.
TEST_F(ElementPortalTest, TheLinkParameterTreeFollowsTheClassOfTheLinkProperty) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("stavix-linkparams-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
  std::filesystem::create_directories(dir);
  for (const char* f : {"Probe.SLO", "Other.SLO", "Reports.SLL"}) std::ofstream(dir / f) << "x";
  doc_->FileName = FromUtf8((dir / "Probe.SLO").string());
  const String folder = FromUtf8(dir.string()) + u"/";

  // The database knows the object type TESTLOC with its head table TLHEAD
  // and one location variable; the frame's object is of that type and its
  // query "Q1" reads TLHEAD.
  TPJO_Database db(TSDO_DataBaseType::FDC_DataBase, u"DB1");
  // The definitions belong to the database, so everything added here disappears with it at the end
  // of the test.
  TSClass_ObjectTypeDefinitions& otd = *db.DatabaseOTD();
  TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(u"TESTLOC", u"Test location", 0);
  auto* head = static_cast<TSClass_TableStructure*>(
      otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  head->FieldDefs()->AddField(u"LOCID", u"N", 10, 0);
  head->FieldDefs()->AddField(u"NAME", u"C", 20, 0);
  head->FieldDefs()->AddField(u"DEPTH", u"N", 10, 2);
  head->FieldDefs()->RenumberFieldCnt();
  head->Description()->SetTab_Desc(u"TLHEAD");
  head->Description()->SetDisplayNameCLDefault(u"Head");
  head->Description()->SetTab_Type(1);
  head->Description()->SetFlag(0, true);
  head->Description()->SetTab_InvestigationType(u"LOC");
  // Connects the type with its head table by name; the name must equal the one set in the table's
  // description.
  type->TableNames()->AddString(u"TLHEAD");
  type->ObjectTypeVars()->AddVar(u"TOPDEPTH", u"Top depth", 1, u"1");
  auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  object->ObjectTypeDefinitions()->AddObjectTypeDef(otd, u"TESTLOC");
  // the head table counts as checked, as for an object loaded from its project
  object->ObjectTypeDefinitions()->TableStructures()->Structure(0)->ObjectTypeStructureChecked = true;
  auto query = TS_Stavix::CreateRoot<TSClass_SQSingleQuery>();
  query->SetName(u"Q1");
  query->SetQueryType(TSQ_SingleQueryType::sqsqt_DefaultJoin);
  query->Tables()->AddTable(u"TLHEAD");
  group_->Database = &db;
  group_->SourceQuery = query.get();

  struct Loader : IGraphicLayoutLoader {
    void LayoutFrameQueryNames(const String&, std::vector<String>& Names) override { Names = {u"Wells", u"Heads"}; }
    void LayoutQuickViewClassIDs(const String&, std::vector<uint16_t>&) override {}
    void LayoutListReportNames(const String&, std::vector<String>& Names) override { Names = Reports; }
    std::vector<String> Reports = {u"Summary"};
  } loader;
  // The registration is global and points at a local object, so it has to be removed before the
  // test returns.
  SetGraphicLayoutLoader(&loader);

  // the top-level nodes of a tree with their children
  auto texts = [](const TSClass_StavixTree& tree) {
    std::vector<String> out;
    // Goes over all top-level nodes, because one call can add several parts side by side. Children
    // are indented by two blanks, which makes a node at the wrong level show up as a different
    // string.
    for (TSClass_StavixTreeNode* n = tree.GetItems()->GetFirstNode(); n; n = n->GetNextSibling()) {
      out.push_back(n->Text());
      for (TSClass_StavixTreeNode* c = n->GetFirstChild(); c; c = n->GetNextChild(c)) out.push_back(u"  " + c->Text());
    }
    return out;
  };
  auto cellLink = TS_Stavix::CreateRoot<TSClass_SLConditionLink>();
  auto recordLink = TS_Stavix::CreateRoot<TSClass_SLConditionLink>();
  recordLink->SetConditionLinkType(tcl_recordcondition);
  auto page = TS_Stavix::CreateRoot<TSClass_SLGetPortalPage>();
  auto data = TS_Stavix::CreateRoot<TSClass_SLGetPortalData>();
  // Created under the element and not as a root, so this link property has a way up to the element
  // and its document.
  auto report = TS_Stavix::CreateRuntime<TSClass_SLGetPortalReport>(element_);
  report->SetLayoutListName(u"Reports");
  auto objectID = TS_Stavix::CreateRoot<TSClass_SLObjectID>();
  auto url = TS_Stavix::CreateRoot<TSClass_SLGoToURL>();
  auto link = TS_Stavix::CreateRoot<TSClass_SLLink>();
  link->SetLinkType(slinkt_GetPortalPage);
  link->LinkGetPortalPage()->SetLayoutName(u"Other");
  // The query sits inside a link whose target is the layout "Other". The names offered for it are
  // those of the target layout, not of the element's own frame.
  auto* linkQuery = static_cast<TSClass_SLQuery*>(
      link->LinkGetPortalPage()->Queries()->AddClassToCollection(TSClass_SLQuery::StaticClassInfo()));
  auto other = TS_Stavix::CreateRoot<TSClass_SLConditionLinks>();

  auto join = [](std::initializer_list<std::vector<String>> parts) {
    std::vector<String> all;
    for (const std::vector<String>& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // the query's tables with the fields named by table, the object type's
  // head tables, and its location variables
  const std::vector<String> source = {u"Head   [TLHEAD]", u"  " + GetMessage(2126) + u" [TLHEAD:PRJ_ID]",
                                      u"  LOCID [TLHEAD:LOCID]", u"  NAME [TLHEAD:NAME]", u"  DEPTH [TLHEAD:DEPTH]"};
  // This part names fields without their table and offers only DEPTH; the LOCID and NAME fields of
  // the same table are left out.
  const std::vector<String> headTables = {u"Head   [TLHEAD]", u"  DEPTH   [DEPTH]"};
  const std::vector<String> locVars = {GetMessage(3308) + u"   [CALCPARS]", u"  Top depth   [%TOPDEPTH]"};
  const std::vector<String> layouts = {GetMessage(3511) + u"   [" + folder + u"]", u"  Other   [Other]",
                                       u"  Probe   [Probe]"};
  const std::vector<String> lists = {GetMessage(5930) + u"   [" + folder + u"]", u"  Reports   [Reports]"};
  const std::vector<String> reports = {GetMessage(5944) + u"   [Reports]", u"  Summary   [Summary]"};
  const std::vector<String> cellText = {GetMessage(3308) + u"   [CALCPARS]", u"  " + GetMessage(3439) + u"   [%CELLTEXT]",
                                        u"  " + GetMessage(4133) + u"   [%ObjectCount]"};
  const std::vector<String> queryNames = {GetMessage(2991) + u"   [" + folder + u"]", u"  Heads   [Heads]",
                                          u"  Wells   [Wells]"};
  struct Case {
    const char* name;
    TS_Stavix* prop;
    uint8_t propID;
    std::vector<String> expected;
  };
  // Class and property number together choose the parts: the report link offers layout lists for
  // property 1 and report names for property 2. The order counts as well: an object identifier
  // gets the location variables before the query tables, a URL gets them last.
  const Case cases[] = {
      {"cell condition", cellLink.get(), 1, cellText},
      {"record condition", recordLink.get(), 1, source},
      {"portal page", page.get(), 1, join({source, layouts})},
      {"portal data", data.get(), 2, join({source, layouts})},
      {"report list", report.get(), 1, join({source, lists})},
      {"report names", report.get(), 2, join({source, reports})},
      {"object id", objectID.get(), 1, join({locVars, source})},
      {"URL", url.get(), 1, join({headTables, source, locVars})},
      {"plain link", link.get(), 1, join({headTables, source, locVars})},
      {"query of a link", linkQuery, 1, queryNames},
      {"no link class", other.get(), 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The parts are added to the tree that is passed in, so each row needs a new one to keep the
    // nodes of earlier rows out.
    auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
    element_->PORTAL_BuildLinkParameters(object.get(), u"Q1", c.prop, c.propID, *tree);
    EXPECT_EQ(texts(*tree), c.expected);
  }
  // without an object the object's parts are left out
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  // Of the three parts of a URL only the query tables remain, since the head table and the
  // variables come from the object.
  element_->PORTAL_BuildLinkParameters(nullptr, u"Q1", url.get(), 1, *tree);
  EXPECT_EQ(texts(*tree), source);
  // a list without reports still shows its node, with nothing below it
  loader.Reports.clear();
  auto noReports = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  element_->PORTAL_BuildLinkParameters(object.get(), u"Q1", report.get(), 2, *noReports);
  EXPECT_EQ(texts(*noReports), join({source, {GetMessage(5944) + u"   [Reports]"}}));

  // The loader, the database and the query are local objects that are still referred to from
  // outside, so all links to them are cut before they are destroyed.
  SetGraphicLayoutLoader(nullptr);
  group_->Database = nullptr;
  group_->SourceQuery = nullptr;
  doc_->FileName.clear();
  std::filesystem::remove_all(dir);
}

// ----------------------------------------------------------------------------- documents of picture elements

// A cached document set of a location: two documents in the folder Reports below the root, one in the root.
std::unique_ptr<TADCObject> ServicesDocument(int32_t id, const String& name, const String& folder) {
  auto d = std::make_unique<TADCObject>();
  d->ADC_ID = id;
  d->ADC_NAME = name;
  d->ADC_TYPE = u"PNG";
  // The folder has to bring its own closing backslash, since the two parts are simply joined:
  // "Reports\" and "log.png" give "Reports\log.png". An empty folder puts the document in the
  // root.
  d->ADC_FILE = folder + name;
  return d;
}

TEST_F(ElementServicesTest, DocumentsArePreparedOnlyWithCacheDatabaseAndDocumentTables) {
  ServicesTestElement* m = group_->Add(SLOT_EDinCol, u"Photo");
  group_->GroupINVID = u"DEMO010001???000";
  TADCGraphicADCs adcs;
  EXPECT_FALSE(m->DOCUMENTS_PrepareADCObjects(0, u"DEMO010001???000", adcs));
  EXPECT_EQ(adcs.ActProblem, u"") << "without a cache nothing is tried";

  TADCObjectsCache cache;
  doc_->Cache = &cache;
  // The requirements are tested in a fixed order: cache, database, document tables. Only the
  // missing cache leaves the problem text empty; the two later ones each have their own message.
  EXPECT_FALSE(m->DOCUMENTS_PrepareADCObjects(0, u"DEMO010001???000", adcs));
  EXPECT_EQ(adcs.ActProblem, GetMessage(2954));

  TPJO_Database db(TSDO_DataBaseType::FDC_DataBase, u"DB1");
  group_->Database = &db;
  db.HasADCTabs = false;
  EXPECT_FALSE(m->DOCUMENTS_PrepareADCObjects(0, u"DEMO010001???000", adcs));
  EXPECT_EQ(adcs.ActProblem, GetMessage(2955));

  // the sets are cached already, so the database is not asked again
  db.HasADCTabs = true;
  // The link type selects whose documents are wanted: 0 the location's, 1 the project's, 2 the
  // database's. For the first two the project is the first six characters of the location
  // identifier, here DEMO01.
  struct Case {
    uint8_t LinkType;
    const char16_t* PrjID;
    const char16_t* INVID;
  } cases[] = {{0, u"DEMO01", u"DEMO010001???000"}, {1, u"DEMO01", u"PROJECT"}, {2, u"DBDEF", u"DATABASE"}};
  for (const Case& c : cases) {
    cache.AddDistinctADCObjects(c.PrjID, c.INVID);
    // Counted after the set was added by hand, so an equal count afterwards means that the call
    // found that set and made no second one.
    const int before = cache.Count();
    EXPECT_TRUE(m->DOCUMENTS_PrepareADCObjects(c.LinkType, u"DEMO010001???000", adcs)) << int(c.LinkType);
    EXPECT_EQ(adcs.ADCObjectsPRJID, c.PrjID);
    EXPECT_EQ(adcs.ADCObjectsINVID, c.INVID);
    EXPECT_EQ(cache.Count(), before);
  }
  group_->Database = nullptr;
  doc_->Cache = nullptr;
}

TEST_F(ElementServicesTest, DocumentListsSelectFoldersIdentifiersAndNames) {
  ServicesTestElement* m = group_->Add(SLOT_EDinCol, u"Photo");
  TADCObjectsCache cache;
  TADCObjects* set = cache.AddDistinctADCObjects(u"DEMO01", u"DEMO010001???000");
  set->RootFolderName = u"Documents";
  // Runs before any folder is added, because the folders below go into the document structure of
  // this set.
  set->CheckTree(nullptr);
  TSClass_DocumentStructureNode* reports = set->DocumentStructure->AddFolder(nullptr, u"Reports");
  // The set takes over the document and returns a pointer to it, which is then also entered in the
  // folder tree. A null folder means the root.
  set->AddDocument(reports, *set->Add(ServicesDocument(7, u"core box.png", u"Reports\\")));
  set->AddDocument(reports, *set->Add(ServicesDocument(8, u"log.png", u"Reports\\")));
  set->AddDocument(nullptr, *set->Add(ServicesDocument(9, u"site.png", u"")));

  struct Case {
    const char16_t* Name;
    std::vector<std::string> Documents;
    // A path lists only the documents directly in that folder: the root gives "site.png" but none
    // from Reports. An identifier that is not in the set is passed on as foreign, while a missing
    // or unreadable number gives nothing. A plain name is searched in the whole set, without
    // letter case.
    std::vector<String> Foreign;
  } cases[] = {
      {u"\\\\Documents\\Reports\\", {"core box.png", "log.png"}, {}},
      {u"\\\\documents\\", {"site.png"}, {}},
      {u"\\\\Documents\\Reports\\*.PNG", {"core box.png", "log.png"}, {}},
      {u"%adc_id = 8", {"log.png"}, {}},
      {u"%ADC_ID=99", {}, {u"99"}},
      {u"%ADC_ID", {}, {}},
      {u"%ADC_ID=eight", {}, {}},
      {u"SITE.png", {"site.png"}, {}},
      {u"missing.png", {}, {}},
  };
  // without the document's cache nothing is added
  TADCGraphicADCs adcs;
  adcs.ADCObjectsPRJID = u"DEMO01";
  adcs.ADCObjectsINVID = u"DEMO010001???000";
  m->DOCUMENTS_PrepareADCList(u"site.png", adcs);
  EXPECT_EQ(adcs.ADCList.Count(), 0);

  doc_->Cache = &cache;
  for (const Case& c : cases) {
    // Results are appended, so both lists are emptied before each row.
    adcs.ADCList.Clear();
    adcs.ForeignADCIDs.clear();
    m->DOCUMENTS_PrepareADCList(c.Name, adcs);
    std::vector<std::string> names;
    for (int i = 0; i < adcs.ADCList.Count(); ++i) {
      names.push_back(ToUtf8(adcs.ADCList.At(i)->ADC_NAME));
      // The entry must be another object than the one in the set, so the list can be cleared
      // without touching the cache.
      EXPECT_NE(adcs.ADCList.At(i), set->FindADCObjectByID(adcs.ADCList.At(i)->ADC_ID)) << "a copy is added";
    }
    EXPECT_EQ(names, c.Documents) << ToUtf8(c.Name);
    EXPECT_EQ(adcs.ForeignADCIDs, c.Foreign) << ToUtf8(c.Name);
  }
  // a set the cache does not hold adds nothing
  adcs.ADCList.Clear();
  adcs.ADCObjectsINVID = u"OTHER";
  m->DOCUMENTS_PrepareADCList(u"site.png", adcs);
  EXPECT_EQ(adcs.ADCList.Count(), 0);
  doc_->Cache = nullptr;
}

TEST_F(ElementServicesTest, DocumentContentIsSharedThroughTheCache) {
  ServicesTestElement* m = group_->Add(SLOT_EDinCol, u"Photo");
  TADCObjectsCache cache;
  TADCObjects* set = cache.AddDistinctADCObjects(u"DEMO01", u"X");
  // A plain pointer to the document now owned by the set, kept to watch whether its content
  // changes.
  TADCObject* cached = set->Add(ServicesDocument(7, u"core box.png", u""));

  auto loaded = ServicesDocument(7, u"core box.png", u"");
  loaded->ADC_DATA = std::make_unique<TMemoryStream>(Bytes{1, 2, 3});
  m->DOCUMENTS_CacheADCDATA(*loaded);
  EXPECT_EQ(cached->ADC_DATA, nullptr) << "without the document's cache nothing happens";

  doc_->Cache = &cache;
  m->DOCUMENTS_CacheADCDATA(*loaded);
  ASSERT_NE(cached->ADC_DATA, nullptr);
  EXPECT_EQ(cached->ADC_DATA->Data(), (Bytes{1, 2, 3}));
  // a cached document that has content keeps it
  loaded->ADC_DATA = std::make_unique<TMemoryStream>(Bytes{9});
  m->DOCUMENTS_CacheADCDATA(*loaded);
  EXPECT_EQ(cached->ADC_DATA->Data(), (Bytes{1, 2, 3}));

  // A document with the same identifier but no content, as a second element would have it; it must
  // receive the bytes that the first one left in the cache.
  auto fresh = ServicesDocument(7, u"core box.png", u"");
  m->DOCUMENTS_FindCachedADCDATA(*fresh);
  ASSERT_NE(fresh->ADC_DATA, nullptr);
  EXPECT_EQ(fresh->ADC_DATA->Data(), (Bytes{1, 2, 3}));
  auto unknown = ServicesDocument(8, u"other.png", u"");
  m->DOCUMENTS_FindCachedADCDATA(*unknown);
  EXPECT_EQ(unknown->ADC_DATA, nullptr);
  doc_->Cache = nullptr;
}

// ----------------------------------------------------------------------------- target layouts of the link editors

class ServicesTestLayoutLoader : public IGraphicLayoutLoader {
 public:
  void LayoutFrameQueryNames(const String& FileName, std::vector<String>& Names) override {
    // Each request is recorded, which shows both the full path that was asked for and whether the
    // loader was asked at all.
    Files.push_back(FileName);
    Names = {u"Samples", u"layers", u"Heads"};
  }
  void LayoutQuickViewClassIDs(const String& FileName, std::vector<uint16_t>& ClassIDs) override {
    Files.push_back(FileName);
    // The middle number is the one the test catalogue does not know, so a caller has to skip it
    // and go on to the last.
    ClassIDs = {476, 999, 477};
  }
  std::vector<String> Files;
};

class ServicesTestCatalogue : public ISLQuickViewClassCatalogue {
 public:
  bool FindQuickViewClass(uint16_t ClassID, TSLQuickViewClassInfo& Info) const override {
    if (ClassID == 999) return false;
    Info.UserName = ClassID == 476 ? u"Depth range" : u"Selection";
    return true;
  }
};

TEST_F(ElementServicesTest, TargetLayoutsAreReadThroughTheRegisteredLoader) {
  ServicesTestElement* m = group_->Add(SLOT_EDinCol, u"Log");
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  std::vector<String> qvc;
  // without a loader nothing can be read
  m->PORTAL_AddLayoutQueryNames(u"Borehole", *tree);
  m->PORTAL_AddLayoutQVCNames(u"Borehole", qvc);
  EXPECT_EQ(tree->GetItems()->GetFirstNode(), nullptr);
  EXPECT_TRUE(qvc.empty());

  ServicesTestLayoutLoader loader;
  ServicesTestCatalogue catalogue;
  SetGraphicLayoutLoader(&loader);
  SetSLQuickViewClassCatalogue(&catalogue);
  m->PORTAL_AddLayoutQueryNames(u"Borehole", *tree);
  ASSERT_EQ(loader.Files.size(), 1u);
  // The layout name is completed with the folder of the current document and the extension ".SLO".
  EXPECT_EQ(loader.Files[0], u"/data/layouts/Borehole.SLO");
  std::vector<String> texts;
  TSClass_StavixTreeNode* queries = tree->GetItems()->GetFirstNode();
  ASSERT_NE(queries, nullptr);
  texts.push_back(queries->Text());
  for (TSClass_StavixTreeNode* c = queries->GetFirstChild(); c; c = queries->GetNextChild(c)) texts.push_back(c->Text());
  // Sorted without letter case, so "layers" stands between "Heads" and "Samples"; the loader gave
  // the names in another order.
  EXPECT_EQ(texts, (std::vector<String>{GetMessage(2991) + u"   [/data/layouts/]", u"Heads   [Heads]",
                                        u"layers   [layers]", u"Samples   [Samples]"}));

  m->PORTAL_AddLayoutQVCNames(u"Borehole", qvc);
  // Each class is shown with its name and its number in brackets, in the loader's order. The
  // number the catalogue does not know is left out.
  EXPECT_EQ(qvc, (std::vector<String>{u"Depth range [476]", u"Selection [477]"}));

  // a layout without a file reads nothing
  doc_->FileName.clear();
  loader.Files.clear();
  m->PORTAL_AddLayoutQueryNames(u"Borehole", *tree);
  EXPECT_TRUE(loader.Files.empty());
  SetGraphicLayoutLoader(nullptr);
  SetSLQuickViewClassCatalogue(nullptr);
}

// ----------------------------------------------------------------------------- layer tables of log columns

class ServicesTestLayerTables : public IElementLayerTables {
 public:
  String GetSVDescByVersionName(TSClass_StavixObject&, const String& name) override {
    return name == u"Interpretation 2" ? String(u"SV_V0002:2") : String();
  }
  bool GetVersionByIntGruppe(TSClass_StavixObject&, const String& group, bool autoTab, String& version) override {
    // The automatic search ignores the group and answers only when a test has set a version.
    // Without it only the group "SV_VGEOL" is known.
    if (autoTab) {
      version = AutoVersion;
      return !AutoVersion.empty();
    }
    if (group != u"SV_VGEOL") return false;
    version = u"SV_V0007";
    return true;
  }
  String AutoFindTable(TSClass_StavixObject&) override { return u"SEP3:main"; }
  void LayerTableNames(TSClass_StavixObject&, std::vector<String>& names) override {
    names = {u"Strata [SEP3]", u"Geology [SV_V0002]"};
  }
  void WellVersionNames(TSClass_StavixObject&, std::vector<String>& names) override {
    names = {u"Well B [AB2]", u"Well A [AB1]"};
  }
  String AutoVersion;
};

TEST_F(ElementServicesTest, LogDataSourcesFollowVersionNameGroupAndAutomaticTable) {
  ServicesTestElement* m = group_->Add(SLOT_EDinCol, u"Log");
  TElementDropDown cb;
  EXPECT_EQ(m->GetFinalLogDataSourceDesc(u""), u"");
  EXPECT_EQ(m->GetLogDataTabName(cb, u""), GetMessage(3142));
  // No layer tables are available yet, so the chosen table is not among the items. It is added in
  // brackets behind the entry for "none" and selected, so a stored choice is not lost.
  m->SetLogDataTabName(cb, u"SEP3");
  EXPECT_EQ(cb.Items, (std::vector<String>{u"(" + GetMessage(1038) + u")", u"[SEP3]"}));
  EXPECT_EQ(cb.ItemIndex, 1);

  auto otd = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  auto fo = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  // The object needs its type definitions in place before the group offers it as its frame object.
  fo->ExtObjectTypeDefinitions = otd.get();
  group_->FrameObject = fo.get();
  // without the location's layer lookups only the named source remains
  EXPECT_EQ(m->GetFinalLogDataSourceDesc(u""), u"");
  EXPECT_EQ(m->GetFinalLogDataSourceDesc(u"SV_VGEOL"), u"SV_VGEOL");

  ServicesTestLayerTables layers;
  SetElementLayerTables(&layers);
  struct Case {
    const char16_t* VersionName;
    const char16_t* AutoVersion;
    const char16_t* Source;
    const char16_t* Desc;
    const char16_t* Table;
  } cases[] = {
      {u"Interpretation 2", u"", u"SV_VGEOL", u"SV_V0002:2", u"SV_V0002"},
      {u"Unknown", u"", u"", u"", u""},
      {u"", u"SV_V0003", u"", u"SV_V0003", u"SV_V0003"},
      {u"", u"", u"", u"SEP3:main", u"SEP3"},
      {u"", u"", u"SV_VGEOL", u"SV_V0007", u"SV_V0007"},
      {u"", u"", u"OTHER", u"OTHER", u"OTHER"},
  };
  for (const Case& c : cases) {
    doc_->SVVersionName = c.VersionName;
    layers.AutoVersion = c.AutoVersion;
    EXPECT_EQ(m->GetFinalLogDataSourceDesc(c.Source), c.Desc) << ToUtf8(c.VersionName) << "/" << ToUtf8(c.Source);
    // The table is the part of the description before the colon: "SV_V0002:2" gives "SV_V0002" and
    // "SEP3:main" gives "SEP3". A description without a colon is used whole.
    EXPECT_EQ(m->GetFinalLogDataTableDesc(c.Source), c.Table) << ToUtf8(c.VersionName) << "/" << ToUtf8(c.Source);
  }
  doc_->SVVersionName.clear();
  layers.AutoVersion.clear();

  // the table chooser: sorted names, the bracketed part selects
  m->SetLogDataTabName(cb, u"SV_V0002");
  EXPECT_EQ(cb.Items,
            (std::vector<String>{u"(" + GetMessage(1038) + u")", u"Geology [SV_V0002]", u"Strata [SEP3]"}));
  EXPECT_EQ(cb.ItemIndex, 1);
  EXPECT_EQ(m->GetLogDataTabName(cb, u"SV_V0002"), u"Geology [SV_V0002]");
  m->SetLogDataTabName(cb, u"");
  EXPECT_EQ(cb.ItemIndex, 0);
  // no name: the item of the automatic table ("SEP3:main" is no item)
  EXPECT_EQ(m->GetLogDataTabName(cb, u""), u"");
  // The automatic version now matches the bracketed part of an item, so that item is shown
  // although no name was given.
  layers.AutoVersion = u"SV_V0002";
  EXPECT_EQ(m->GetLogDataTabName(cb, u""), u"Geology [SV_V0002]");

  // the well chooser compares the text before "[" with letter case
  struct WellCase {
    const char16_t* Name;
    int32_t Index;
    size_t Count;
  } wells[] = {{u"Well A ", 1, 3}, {u"well a ", 3, 4}, {u"", 0, 3}};
  // The compared text includes the blank before the bracket, which is why the names end with one.
  // "Well A " is found at 1; "well a " differs in case and is added as a fourth entry at 3; an
  // empty name selects the first entry.
  for (const WellCase& w : wells) {
    m->SetWellDataTabName(cb, w.Name);
    EXPECT_EQ(cb.ItemIndex, w.Index) << ToUtf8(w.Name);
    EXPECT_EQ(cb.Items.size(), w.Count) << ToUtf8(w.Name);
  }
  // Checked after the last row, whose list was filled anew: the wells are sorted by name, although
  // the lookup gave "Well B" first.
  EXPECT_EQ(cb.Items[1], u"Well A [AB1]");
  SetElementLayerTables(nullptr);
  group_->FrameObject = nullptr;
}

}  // namespace
}  // namespace stavix
