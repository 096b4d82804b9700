// The database and project nodes over the demo the generator writes: the
// document level they name and the removal of deleted objects' nodes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DemoSession.h"
#include "core/StavixMessages.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objecttree/TQ3_Methods.h"
#include "objecttree/TSOMDB_Databases.h"
#include "objecttree/TSOMDB_MesNodes.h"
#include "objecttree/TSOMSY_System.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_PrjDefs.h"
#include "projectstore/TS_DatabaseProject.h"
#include "core/TSE_ViewHandlers.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSystemQueries.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Returns a copy holding the child nodes that are tree nodes. After nodes are removed an older
// copy still has their pointers, so only its size may be used and the list must be taken again.
std::vector<TSOM_Elementar*> Children(const TS_Stavix& node) {
  std::vector<TSOM_Elementar*> list;
  for (TS_Object* item : node.Items())
    if (item->IsObject() && static_cast<TS_Stavix*>(item)->Is<TSOM_Elementar>())
      list.push_back(static_cast<TSOM_Elementar*>(item));
  return list;
}

class DatabaseBranchTest : public ::testing::Test {
 protected:
  // The generator runs once for the whole suite. The process id in the folder name keeps test
  // processes that run at the same time apart.
  static void SetUpTestSuite() {
    root_ = new fs::path(fs::temp_directory_path() / ("stavix-sombranch-" + std::to_string(::getpid())));
    fs::remove_all(*root_);
    const std::string command = std::string(STAVIX_SYSDATA) + " '" + root_->string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*root_);
    delete root_;
  }

  // Nodes are created when their parent is expanded, so each level is expanded before a node below
  // it is looked up. The query classes, system queries and tree classes are registered before the
  // tree root is created.
  void SetUp() override {
    ASSERT_TRUE(session_.Open("test", root_->string()));
    AddQueryObjectQueryClasses();
    RegisterQuerySystemQueryServices();
    LoadSystemQueries(String());
    AddObjectTreeClasses();
    CreateStavixApplication();
    tree_ = TS_Stavix::CreateRoot<TSOM_Stavix>();
    tree_->TreeViewUI_AddRootClassNode(&view_);
    ASSERT_TRUE(tree_->ExpandNode());
    ASSERT_NE(tree_->Databases(), nullptr);
    ASSERT_TRUE(tree_->Databases()->ExpandNode());
    demo_ = tree_->Databases()->FindDatabaseByName(u"Demo");
    ASSERT_NE(demo_, nullptr);
    ASSERT_TRUE(demo_->ExpandNode());
    project_ = demo_->SearchProjektKnoten(u"DEMO01");
    ASSERT_NE(project_, nullptr);
    ASSERT_TRUE(project_->ExpandNode());
  }
  // Frees the nodes while the view, the method host and the session are still there.
  void TearDown() override { tree_.reset(); }

  static fs::path* root_;
  TDevDemoSession session_;
  TSOM_MethodHost host_;
  TSOM_MethodHostScope hostScope_{&host_};
  TSE_MemoryTreeViewHandler view_;
  StavixPtr<TSOM_Stavix> tree_;
  TSOMDB_Database* demo_ = nullptr;
  TSOMDB_Project* project_ = nullptr;
};
fs::path* DatabaseBranchTest::root_ = nullptr;

TEST_F(DatabaseBranchTest, DatabaseAndProjectNodesNameTheLevelOfTheirDocumentLink) {
  // the level by which a node's documents are refreshed is that of its link
  for (TSOM_Elementar* node : {static_cast<TSOM_Elementar*>(demo_), static_cast<TSOM_Elementar*>(project_)}) {
    // Filled by the node. Its level must agree with the one that GetADCLinkObjType names on its
    // own.
    TSOM_ADCLinkInfo link;
    ASSERT_TRUE(node->GetADCLinkInfo(link));
    EXPECT_EQ(node->GetADCLinkObjType(), link.LinkObjType) << ToUtf8(node->GetUserClassName());
  }
  EXPECT_EQ(demo_->GetADCLinkObjType(), TADC_TreeEntryType::AdcTet_Database);
  EXPECT_EQ(project_->GetADCLinkObjType(), TADC_TreeEntryType::AdcTet_Project);
}

TEST_F(DatabaseBranchTest, ADeletedLocationTakesAllItsMeasuringPointNodes) {
  // the samples' query of the project's measuring-points folder, expanded
  auto* points = static_cast<TSOMDB_MesPoints*>(project_->GetMesPointsNode());
  ASSERT_NE(points, nullptr);
  TSClass_DatabaseProject* open = project_->GetProjekt();
  ASSERT_TRUE(open && open->PrjDEF);
  // The node may be shown already, and it is added only if it is not.
  TSOM_Elementar* query = points->GetDescMesQuery(u"PRB");
  if (!query) query = points->AddMesQueryKnoten(open->PrjDEF->QUERREL_HasInvTypeQuery(u"PRB"), -1);
  ASSERT_NE(query, nullptr);
  ASSERT_TRUE(query->ExpandNode());
  size_t ofFirst = 0;
  const size_t before = Children(*query).size();
  for (TSOM_Elementar* child : Children(*query)) ofFirst += child->LOC_ID() == 1;
  // With a single sample at location 1, removing just the first match would pass as well.
  ASSERT_GE(ofFirst, 2u);
  // every sample of location 1 goes, each with its own result object only
  demo_->ObjectWasDeleted(u"DEMO01", 1);
  const std::vector<TSOM_Elementar*> after = Children(*query);
  EXPECT_EQ(after.size(), before - ofFirst);
  for (TSOM_Elementar* child : after) EXPECT_NE(child->LOC_ID(), 1);
  // The objects of the query's result go along with the nodes, so both counts must stay equal.
  EXPECT_EQ(query->GetObjectQuery()->QueryResult()->GetObjects()->Count(), int(before - ofFirst));
}

TEST_F(DatabaseBranchTest, TheGeothermalPortalFollowsTheDatabasesConfigurationParameter) {
  TPJO_Database* db = demo_->NodeSDODatabase();
  ASSERT_TRUE(db && db->IsOpen());
  // The parameter is a name and value pair that may stand anywhere in the list, in any letter
  // case. Only the value 1 offers the method; 0 or a missing entry does not.
  struct Case {
    std::vector<String> params;
    bool offered;
  } cases[] = {{{u"Depth=100", u"DOZEZODIDEZOZO=1"}, true},
               {{u"dozezodidezozo=1"}, true},
               {{u"DOZEZODIDEZOZO=0"}, false},
               {{}, false}};
  for (const Case& c : cases) {
    db->DatabaseDefs().ConfigParams = c.params;
    host_.ClearMethodList();
    demo_->GetMethodList();
    EXPECT_EQ(host_.HasMethod(CWT_VOZE_Geothermie), c.offered) << c.params.size();
  }
}

// The first six characters name the project and up to four more the location. "DEMO011" leaves "1"
// and selects location 1, "DEMO01002" leaves "002" and selects location 2. "DEMO01" leaves
// nothing, and the query node itself is selected.
TEST_F(DatabaseBranchTest, ASelectionTakesTheLocationNumberFromWhatCharacters7To10Hold) {
  struct Case {
    const char16_t* objectId;
    const char* selectedCaption;  // nullptr: the all-objects query
  } cases[] = {{u"DEMO011", "Borehole 1"}, {u"DEMO01002", "Borehole 2"}, {u"DEMO01", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.objectId));
    TSOM_Elementar* selected = tree_->Databases()->COM_SelectObject(
        u"[Params]\nDatabase=Demo\nObjectType=1\nParentNode=ProjectQueries\nObjectID=" + String(c.objectId) + u"\n");
    ASSERT_NE(selected, nullptr);
    if (c.selectedCaption) EXPECT_EQ(ToUtf8(selected->GetUserClassName()), c.selectedCaption);
    else EXPECT_EQ(selected->NodeKind(), TSOMNodeKind::ObjectQuery);
  }
}

TEST_F(DatabaseBranchTest, ListingTheProjectsShowsItsProgress) {
  // Puts captions and steps into one list, so their order is checked too.
  struct Recorder : TSOM_Progress {
    std::vector<String> texts;
    int finished = 0;
    void Start(const String& caption, int64_t, bool) override { texts.push_back(caption); }
    void Step(const String& text) override { texts.push_back(text); }
    void Finish() override { ++finished; }
  } recorder;
  // SetUp has expanded the node already. It is closed so that the projects are read again with the
  // recorder in place.
  demo_->Close();
  TSOM_Progress* previous = SetSOMProgress(&recorder);
  const bool expanded = demo_->ExpandNode();
  // The recorder is a local, so the previous progress is put back before an assertion can leave
  // the test.
  SetSOMProgress(previous);
  ASSERT_TRUE(expanded);
  EXPECT_EQ(recorder.texts, (std::vector<String>{GetMessage(2368), GetMessage(1997)}));
  EXPECT_EQ(recorder.finished, 1);
}

}  // namespace
}  // namespace stavix
