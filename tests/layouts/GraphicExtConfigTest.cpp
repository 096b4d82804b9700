/*
 * Checks the extended configuration of a graphic document: its defaults, its switches, its stored
 * form and the macro or template trees it offers for parameters. The plain fixture registers the
 * classes and tests configurations that stand alone as roots; the document fixture adds a
 * temporary folder for tests that save a layout or list the files beside it. Document tests reach
 * the configuration as child 11 of the graphic, so a value set there can be followed through the
 * document and its file. Tree tests pass an empty tree to BuildParameterTree and then compare the
 * node texts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "core/TS_StringList.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_LoadedStavixObjects.h"
#include "layouts/TS_SObjectFrame.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/ModelClasses.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"

namespace stavix {
namespace {

class GraphicExtConfigTest : public ::testing::Test {
 protected:
  // Runs before each test, so within one process these registrations are repeated and have to
  // tolerate that. Tests create objects by class right away and therefore rely on this having run.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    AddModelClasses();
    RegisterAllClassTables();
    AddGraphicExtConfigClasses();
    AddLayoutClasses();
  }
};

// A layout saved in a folder of its own, with its additional properties.
class GraphicExtConfigDocumentTest : public GraphicExtConfigTest {
 protected:
  void SetUp() override {
    // The override replaces the base version, so the registrations must be called for explicitly
    // before a test creates a document.
    GraphicExtConfigTest::SetUp();
    // Process id and test name together keep parallel runs and neighbouring tests out of each
    // other's folders. A folder left behind under the same name is removed first, since stray
    // files would change the list of offered templates.
    dir_ = std::filesystem::temp_directory_path() /
           ("stavix-extconfig-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    // Opening an output stream does not create directories, so the subfolder has to exist before
    // Touch can write "sub/inner.html".
    std::filesystem::create_directories(dir_ / "sub");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // An empty name yields the folder itself with a trailing separator, which the template test
  // needs for its expected node text.
  String PathOf(const std::string& name) const { return FromUtf8((dir_ / name).string()); }
  // The temporary stream is closed at the end of the statement, so the file is complete on disk
  // when Touch returns.
  void Touch(const std::string& name) const { std::ofstream(dir_ / name) << "x"; }
  static TSClass_GraphicExtConfig* ExtConfigOf(const TSClass_Graphic& doc) {
    return doc.GetChild<TSClass_GraphicExtConfig>(11);
  }
  std::filesystem::path dir_;
};

TEST_F(GraphicExtConfigTest, ClassesAreRegisteredUnderTheirIdsWithTheirNames) {
  auto ext = TS_Stavix::CreateRoot<TSClass_GraphicExtConfig>();
  // Each row ties a registered id to a live object and to the message that holds its class name.
  // Class infos are compared by address, so a second info with equal contents would not pass.
  struct Row {
    uint16_t id;
    const TS_Stavix* object;
    uint16_t name;
  };
  const Row rows[] = {
      {519, ext.get(), 5912},
      {518, ext->SLGraphicPortalConfig(), 5913},
      {508, ext->WebConfig(), 5915},
      {1148, ext->LayoutOverviewConfig(), 8876},
  };
  for (const Row& r : rows) {
    // A missing child ends the test here, before the next two checks dereference the pointer.
    ASSERT_NE(r.object, nullptr) << r.id;
    EXPECT_EQ(GetStavixClass(r.id), &r.object->ClassInfo()) << r.id;
    EXPECT_EQ(r.object->GetUserClassName(), GetMessage(r.name)) << r.id;
  }
  EXPECT_EQ(ext->HelpClassID(), 8766);
  EXPECT_EQ(ext->LayoutOverviewConfig()->HelpClassID(), 8772);
  ASSERT_NE(ext->GraphicExtParameters(), nullptr);
  // The embedded layouts keep their stored list in their registered class.
  ASSERT_NE(ext->EmbeddedLayoutsConfig(), nullptr);
  EXPECT_EQ(ext->EmbeddedLayoutsConfig()->StavixClassRegGUID(), 1177);
}

TEST_F(GraphicExtConfigTest, NewConfigurationHasPortalOffAndTheDefaultPage) {
  auto ext = TS_Stavix::CreateRoot<TSClass_GraphicExtConfig>();
  EXPECT_FALSE(ext->EnablePortalFunctions());
  EXPECT_FALSE(ext->LayoutOverviewConfiguration());
  EXPECT_FALSE(ext->EnableEmbeddedLayouts());
  const TSClass_SLGraphicWebConfig* web = ext->WebConfig();
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->Resolution(), 800);
  EXPECT_EQ(web->RefreshIntervall(), 0);
  EXPECT_EQ(web->BKColor(), 0xFFFFFF);
  EXPECT_EQ(web->HTMLTemplateFile(), u"");
  EXPECT_EQ(web->PortalImageType(), spimt_png);
  EXPECT_EQ(web->ImageAlign(), 2);
  // An empty condition is expected while the overview is switched off, whatever the child has
  // stored; OverviewConditionAppliesOnlyWhileSwitchedOn separates the two cases.
  EXPECT_EQ(ext->OverviewObjectCondition(), u"");
  EXPECT_FALSE(ext->GeothermalProfileEnabled());
}

// The new resolution is the old one times the longest new side divided by the longest old side,
// rounded to the nearest integer. From A4 to A3 this is 800 * 4200 / 2970 = 1131.3, so 1131; on
// the way back 565.7 becomes 566, which plain truncation would miss. In the last row 30000 * 1000
// / 100 = 300000 is limited to 32767.
TEST_F(GraphicExtConfigTest, PageSizeChangedKeepsPixelsPerPageLength) {
  struct Case {
    int16_t resolution;
    int32_t oldX, oldY, newX, newY;
    int16_t expected;
  };
  const Case cases[] = {
      {800, 2100, 2970, 2970, 4200, 1131},   // A4 to A3
      {800, 2970, 4200, 2100, 2970, 566},    // A3 to A4: 2970 * 800 / 4200 = 565.7
      {800, 2100, 2970, 2970, 2100, 800},    // turned: the longest side stays
      {1000, 2000, 1000, 3000, 500, 1500},   // the longest side of each page counts
      {800, 0, 2970, 2970, 4200, 800},       // any size 0 changes nothing
      {800, 2100, 0, 2970, 4200, 800},
      {800, 2100, 2970, 0, 4200, 800},
      {800, 2100, 2970, 2970, 0, 800},
      {30000, 100, 100, 1000, 1000, 32767},  // beyond the stored range: the largest it holds
  };
  for (const Case& c : cases) {
    // A fresh object for each row keeps one result from becoming the starting resolution of the
    // next.
    auto web = TS_Stavix::CreateRoot<TSClass_SLGraphicWebConfig>();
    web->SetResolution(c.resolution);
    web->PageSizeChanged(c.oldX, c.oldY, c.newX, c.newY);
    EXPECT_EQ(web->Resolution(), c.expected)
        << c.resolution << " " << c.oldX << "x" << c.oldY << " -> " << c.newX << "x" << c.newY;
  }
}

TEST_F(GraphicExtConfigTest, OverviewConditionAppliesOnlyWhileSwitchedOn) {
  auto ext = TS_Stavix::CreateRoot<TSClass_GraphicExtConfig>();
  // The text is set while the switch is off: it is stored but not reported. Turning the switch on
  // later must bring it out without setting it again.
  ext->LayoutOverviewConfig()->SetObjectCondition(u"$DEPTH$>10");
  EXPECT_EQ(ext->OverviewObjectCondition(), u"");
  ext->SetLayoutOverviewConfiguration(true);
  EXPECT_EQ(ext->OverviewObjectCondition(), u"$DEPTH$>10");
}

TEST_F(GraphicExtConfigTest, GeothermalProfileIsSwitchedByTheSpecialFunctionParameter) {
  struct Case {
    const char16_t* lines;
    bool expected;
  };
  // Both name and value have to match. The second row finds the entry on a later line, and the
  // fourth shows that "Function" does not count although "SpecialFunction" ends with it.
  const Case cases[] = {
      {u"SpecialFunction=DOZEZODIDEZOZO", true},
      {u"Depth=100\r\nSpecialFunction=DOZEZODIDEZOZO", true},
      {u"SpecialFunction=OTHER", false},
      {u"Function=DOZEZODIDEZOZO", false},
      {u"", false},
  };
  for (const Case& c : cases) {
    auto ext = TS_Stavix::CreateRoot<TSClass_GraphicExtConfig>();
    ext->GraphicExtParameters()->SetText(c.lines);
    EXPECT_EQ(ext->GeothermalProfileEnabled(), c.expected) << ToUtf8(c.lines);
  }
}

TEST_F(GraphicExtConfigTest, ObjectTreeShowsSwitchedChildrenOnlyWhileOn) {
  auto ext = TS_Stavix::CreateRoot<TSClass_GraphicExtConfig>();
  // Children 2, 5 and 7 are hidden in a new configuration, while child 3 is shown without any
  // switch. The three switches are then turned on together, so the second loop checks them as a
  // group.
  for (uint8_t ident : {2, 5, 7}) EXPECT_FALSE(ext->TreeViewUI_ShowsChild(ident)) << int(ident);
  EXPECT_TRUE(ext->TreeViewUI_ShowsChild(3));
  ext->SetEnablePortalFunctions(true);
  ext->SetLayoutOverviewConfiguration(true);
  ext->SetEnableEmbeddedLayouts(true);
  for (uint8_t ident : {2, 5, 7}) EXPECT_TRUE(ext->TreeViewUI_ShowsChild(ident)) << int(ident);
}

TEST_F(GraphicExtConfigTest, ConfigurationReadsBackEqual) {
  auto ext = TS_Stavix::CreateRoot<TSClass_GraphicExtConfig>();
  ext->SetEnablePortalFunctions(true);
  TSClass_SLGraphicWebConfig* web = ext->WebConfig();
  // The values set here differ from the defaults of a new configuration, so a field lost in saving
  // or loading would show up as its default.
  web->SetResolution(1200);
  web->SetRefreshIntervall(30);
  web->SetBKColor(0x00FF00);
  web->SetHTMLTemplateFile(u"Page.html");
  web->SetPortalImageType(spimt_jpg);
  web->SetImageAlign(3);
  ext->GraphicExtParameters()->SetValue(u"SpecialFunction", u"DOZEZODIDEZOZO");
  ext->SetLayoutOverviewConfiguration(true);
  ext->LayoutOverviewConfig()->SetObjectCondition(u"$PRJID$=DEMO01");

  TStavixStream s;
  ext->SaveStavixClassToStream(s);
  // Writing leaves the position behind the saved data, so it goes back to the start before the
  // same stream is read.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_GraphicExtConfig>();
  back->LoadStavixClassFromStream(s);

  EXPECT_TRUE(back->EnablePortalFunctions());
  const TSClass_SLGraphicWebConfig* w = back->WebConfig();
  EXPECT_EQ(w->Resolution(), 1200);
  EXPECT_EQ(w->RefreshIntervall(), 30);
  EXPECT_EQ(w->BKColor(), 0x00FF00);
  EXPECT_EQ(w->HTMLTemplateFile(), u"Page.html");
  EXPECT_EQ(w->PortalImageType(), spimt_jpg);
  EXPECT_EQ(w->ImageAlign(), 3);
  EXPECT_TRUE(back->GeothermalProfileEnabled());
  // This covers two stored items at once: the text comes back only if the overview switch was
  // restored as well.
  EXPECT_EQ(back->OverviewObjectCondition(), u"$PRJID$=DEMO01");
}

TEST_F(GraphicExtConfigTest, ParameterTreesOutsideADocumentOfferNothing) {
  auto ext = TS_Stavix::CreateRoot<TSClass_GraphicExtConfig>();
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  String hint;
  // The call returns true even though no node is added, so the result alone does not tell whether
  // there is anything to choose from.
  EXPECT_TRUE(ext->WebConfig()->BuildParameterTree(ext->WebConfig(), 4, hint, *tree));
  EXPECT_TRUE(ext->LayoutOverviewConfig()->BuildParameterTree(ext->LayoutOverviewConfig(), 1, hint, *tree));
  EXPECT_EQ(tree->GetItems()->Count(), 0);
}

TEST_F(GraphicExtConfigDocumentTest, DocumentCarriesTheConfigurationAndReadsItBack) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  doc->SetIsLayout(true);
  TSClass_GraphicExtConfig* ext = ExtConfigOf(*doc);
  ASSERT_NE(ext, nullptr);
  EXPECT_FALSE(doc->PortalEnabled());
  ext->SetEnablePortalFunctions(true);
  // The document follows the switch of its child at once, without being saved or reloaded.
  EXPECT_TRUE(doc->PortalEnabled());
  ext->WebConfig()->SetResolution(640);
  ext->WebConfig()->SetHTMLTemplateFile(u"Page.html");
  ext->SetLayoutOverviewConfiguration(true);
  ext->LayoutOverviewConfig()->SetObjectCondition(u"$DEPTH$>5");
  doc->SaveToFile(PathOf("Probe.SLO"));

  // Reading into a second document makes sure that the values come from the file and not from the
  // object that was saved.
  auto back = TS_Stavix::CreateRoot<TSClass_Graphic>();
  back->LoadFromFileExt(PathOf("Probe.SLO"));
  const TSClass_GraphicExtConfig* read = ExtConfigOf(*back);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->EnablePortalFunctions());
  EXPECT_TRUE(back->PortalEnabled());
  EXPECT_EQ(read->WebConfig()->Resolution(), 640);
  EXPECT_EQ(read->WebConfig()->HTMLTemplateFile(), u"Page.html");
  // The alignment was never set before saving, so this checks that an untouched default survives
  // the file too.
  EXPECT_EQ(read->WebConfig()->ImageAlign(), 2);
  EXPECT_EQ(read->OverviewObjectCondition(), u"$DEPTH$>5");
}

TEST_F(GraphicExtConfigDocumentTest, TemplateFilesOfTheLayoutsFolderAreOffered) {
  // The set mixes accepted extensions, one of them in capitals, with a text file, an image and a
  // page in a subfolder. The last three must not be offered.
  for (const char* name : {"Page.html", "b.HTM", "x.php", "c.aspx", "d.cshtml", "e.vbhtml", "f.asp", "note.txt",
                           "Probe.png", "sub/inner.html"})
    Touch(name);
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  doc->SetIsLayout(true);
  // Saving gives the document its folder, and the template list is taken from there; without a
  // file the node has no children, as UnsavedDocumentOffersItsNodeWithoutFiles shows.
  doc->SaveToFile(PathOf("Probe.SLO"));
  TSClass_SLGraphicWebConfig* web = ExtConfigOf(*doc)->WebConfig();

  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  String hint;
  EXPECT_TRUE(web->BuildParameterTree(web, 4, hint, *tree));
  ASSERT_EQ(tree->GetItems()->Count(), 1);
  TSClass_StavixTreeNode* folder = tree->GetItems()->Node(0);
  // The folder is the node's descriptor, shown behind its name.
  EXPECT_EQ(folder->Text(), GetMessage(3538) + u"   [" + PathOf("") + u"]");
  std::vector<String> offered;
  for (TSClass_StavixTreeNode* n = folder->GetFirstChild(); n; n = folder->GetNextChild(n)) offered.push_back(n->Text());
  // The order ignores case: "Page.html" stands between "f.asp" and "x.php", whereas a comparison
  // by character code would put its capital P first.
  const std::vector<String> expected = {u"b.HTM", u"c.aspx", u"d.cshtml", u"e.vbhtml", u"f.asp", u"Page.html",
                                        u"x.php"};
  EXPECT_EQ(offered, expected);
}

// A document without a file still gets the node, but with no folder in brackets and no children. A
// configuration outside any document gets no node at all.
TEST_F(GraphicExtConfigDocumentTest, UnsavedDocumentOffersItsNodeWithoutFiles) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  TSClass_SLGraphicWebConfig* web = ExtConfigOf(*doc)->WebConfig();
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  String hint;
  EXPECT_TRUE(web->BuildParameterTree(web, 4, hint, *tree));
  ASSERT_EQ(tree->GetItems()->Count(), 1);
  EXPECT_EQ(tree->GetItems()->Node(0)->Text(), GetMessage(3538));
  EXPECT_FALSE(tree->GetItems()->Node(0)->HasChildren());
}

// A single-object frame holding a location object of its own.
class OverviewTestFrame : public TSClass_SObjectFrame {
  STAVIX_CLASS(OverviewTestFrame, TSClass_SObjectFrame)
 public:
  TSClass_StavixObject* GetFirstFrameObject() override { return Object; }
  // Borrowed, not owned: the class never deletes it. The test declares the object before the
  // document, so it is destroyed after the document whose frame points to it.
  TSClass_StavixObject* Object = nullptr;
};
STAVIX_IMPLEMENT_CLASS(OverviewTestFrame, TSClass_SObjectFrame)

// The macros of the overview condition: every head table of the frame
// object's type, then its location variables.
TEST_F(GraphicExtConfigTest, TheOverviewConditionOffersTheHeadTablesAndVariablesOfTheFrameObject) {
  static std::once_flag once;
  // The fixture does not register this test class, so it is done here, once per process even if
  // the test is repeated.
  std::call_once(once, [] { RegisterStavixClass(OverviewTestFrame::StaticClassInfo(), 62781); });
  auto otd = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  TSClass_ObjectType* type = otd->ObjectTypes()->AddObjectType(u"TESTLOC", u"Test location", 0);
  // Both tables share LOCID and NAME and differ in their third field: DEPTH for TLHEAD, OWNER for
  // TLMORE. That makes it visible which table a listed field came from.
  for (const char16_t* desc : {u"TLHEAD", u"TLMORE"}) {
    auto* head = static_cast<TSClass_TableStructure*>(
        otd->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    head->FieldDefs()->AddField(u"LOCID", u"N", 10, 0);
    head->FieldDefs()->AddField(u"NAME", u"C", 20, 0);
    // Wrapping one side in String compares the text; two plain literals would be compared by
    // address.
    head->FieldDefs()->AddField(desc == String(u"TLHEAD") ? u"DEPTH" : u"OWNER", u"C", 20, 0);
    head->FieldDefs()->RenumberFieldCnt();
    head->Description()->SetTab_Desc(desc);
    head->Description()->SetDisplayNameCLDefault(desc);
    head->Description()->SetTab_Type(1);
    head->Description()->SetFlag(0, true);
    head->Description()->SetTab_InvestigationType(u"LOC");
    type->TableNames()->AddString(desc);
  }
  type->ObjectTypeVars()->AddVar(u"TOPDEPTH", u"Top depth", 1, u"1");
  auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  object->ObjectTypeDefinitions()->AddObjectTypeDef(*otd, u"TESTLOC");
  // the head tables count as checked, as for an object loaded from its project
  TSClass_TableStructures* heads = object->ObjectTypeDefinitions()->TableStructures();
  for (int i = 0; i < heads->Count(); ++i) heads->Structure(i)->ObjectTypeStructureChecked = true;

  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  auto* frame = static_cast<OverviewTestFrame*>(
      doc->GraphicObjects()->AddClassToCollection(OverviewTestFrame::StaticClassInfo()));
  frame->Object = object.get();
  TSClass_GraphicLayoutOverviewConfig* overview = doc->GetChild<TSClass_GraphicExtConfig>(11)->LayoutOverviewConfig();
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  String hint;
  EXPECT_TRUE(overview->BuildParameterTree(overview, 1, hint, *tree));
  std::vector<String> shown;
  // Flattens the two tree levels into one list, with children indented by two spaces, so a single
  // comparison covers texts, nesting and order.
  for (TSClass_StavixTreeNode* n = tree->GetItems()->GetFirstNode(); n; n = n->GetNextSibling()) {
    shown.push_back(n->Text());
    for (TSClass_StavixTreeNode* c = n->GetFirstChild(); c; c = n->GetNextChild(c)) shown.push_back(u"  " + c->Text());
  }
  // LOCID and NAME are not offered, which leaves one field under each table. The variable TOPDEPTH
  // appears by its display name, with its macro in brackets led by a percent sign, in a group
  // after the tables.
  EXPECT_EQ(shown, (std::vector<String>{u"TLHEAD   [TLHEAD]", u"  DEPTH   [DEPTH]", u"TLMORE   [TLMORE]",
                                        u"  OWNER   [OWNER]",
                                        GetMessage(3308) + u"   [CALCPARS]", u"  Top depth   [%TOPDEPTH]"}));
}

}  // namespace
}  // namespace stavix
