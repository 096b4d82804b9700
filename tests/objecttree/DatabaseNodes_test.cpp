// The database branch and the system nodes of the object-manager tree over
// the demo the generator writes, with a group and two more SQLite databases
// (one in the group, one naming a group that is not configured) added to
// its STAVIX.INI.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cstdio>
#include <algorithm>
#include <string>
#include <memory>
#include <vector>

#include "DemoSession.h"
#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/StavixIOUtils.h"
#include "core/TSE_ViewHandlers.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "core/TS_ObjectPath.h"
#include "core/TS_String.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementInvTypes.h"
#include "measurements/TS_MeasurementInvType.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SQQuery.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objecttree/MEASUREMENTS_InvTypes.h"
#include "objecttree/TS_MESEditInvType.h"
#include "objecttree/TS_MESEditInvTypes.h"
#include "objecttree/TQ3_Methods.h"
#include "objecttree/TSOMDB_Databases.h"
#include "objecttree/TSOMDB_DocumentNodes.h"
#include "objecttree/TSOMDB_MesNodes.h"
#include "objecttree/TSOMDB_ObjectNodes.h"
#include "objecttree/TSOMSY_System.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_PrjDefs.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "objecttree/TS_DataEditNodeInfo.h"
#include "queries/SQResultMap.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSystemQueries.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Gives the child nodes in model order, which can differ from what the view shows. It is a copy:
// after nodes are deleted, the pointers in an older list are no longer valid.
std::vector<TSOM_Elementar*> Children(const TS_Stavix& node) {
  std::vector<TSOM_Elementar*> list;
  for (TS_Object* item : node.Items())
    if (item->IsObject() && static_cast<TS_Stavix*>(item)->Is<TSOM_Elementar>())
      list.push_back(static_cast<TSOM_Elementar*>(item));
  return list;
}

// Reads the nodes of the view, not those of the model. The two differ for databases in a group: in
// the model they are children of the list node, in the view they stand below their group.
std::vector<String> ShownCaptions(const TSE_TreeNode& node) {
  std::vector<String> list;
  for (const auto& child : node.Children) list.push_back(child->Caption);
  return list;
}

// Turns an exception into its text. When nothing is thrown the result is "(no error)", so a search
// for an expected part fails and prints a readable reason.
std::string ErrorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

class DatabaseNodesTest : public ::testing::Test {
 protected:
  // Runs once for the suite, so the tests share the files and a test that changes a database must
  // undo it or choose another one. SECOND and LOOSE are copies of DEMO, and therefore the project
  // DEMO01 exists in all three.
  static void SetUpTestSuite() {
    root_ = new fs::path(fs::temp_directory_path() / ("stavix-somdb-" + std::to_string(::getpid())));
    fs::remove_all(*root_);
    const std::string command = std::string(STAVIX_SYSDATA) + " '" + root_->string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    fs::copy_file(*root_ / "DEMO.db", *root_ / "SECOND.db");
    fs::copy_file(*root_ / "DEMO.db", *root_ / "LOOSE.db");
    std::ifstream in(*root_ / "STAVIX.INI");
    std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t db1 = ini.find("DB1=Demo");
    ASSERT_NE(db1, std::string::npos);
    // "DB1=Demo" has eight characters, so the new entries go in directly behind it and stay in the
    // same section.
    ini.insert(db1 + 8, "\nDB2=Second\nDB3=Loose");
    ini += "\n[SystemDataBasesGroups]\nG1=Archive\n";
    ini += "\n[Second]\nFireDACConnection=DriverID=SQLite;Database=" + (*root_ / "SECOND.db").string() +
           "\nSOMGroup=Archive\n";
    // The group Nowhere has no entry among the groups, so this database must be shown as one
    // without a group.
    ini += "\n[Loose]\nFireDACConnection=DriverID=SQLite;Database=" + (*root_ / "LOOSE.db").string() +
           "\nSOMGroup=Nowhere\n";
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // session reads it.
    std::ofstream(*root_ / "STAVIX.INI") << ini;
  }
  static void TearDownTestSuite() {
    fs::remove_all(*root_);
    delete root_;
  }

  // Classes and system queries are registered before the root is created. Only the root is
  // expanded here, so a test expands the list of databases itself or calls Demo().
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
    databases_ = tree_->Databases();
    ASSERT_NE(databases_, nullptr);
  }
  // The tree is freed while the view, the method host and the session still exist.
  void TearDown() override { tree_.reset(); }

  // Expands the list first, since its nodes exist only after that. The lookup ignores letter case.
  // A failure is recorded but the test goes on, so the callers check the result for null.
  TSOMDB_Database* Demo() {
    EXPECT_TRUE(databases_->ExpandNode());
    TSOMDB_Database* demo = databases_->FindDatabaseByName(u"demo");
    EXPECT_NE(demo, nullptr);
    return demo;
  }

  // Leaves the list of this node in host_, so a test can call it and then ask the host for single
  // methods.
  std::vector<String> Methods(TSOM_Elementar& node) {
    host_.ClearMethodList();
    node.GetMethodList();
    std::vector<String> list;
    for (const auto& m : host_.MethodList) list.push_back(m->MethodName);
    return list;
  }

  // The measuring point of sample DEMO010001PRB001 below the project's query
  // of the samples in its measuring-points folder.
  static TSOMDB_MesPoint* SamplePoint(TSOMDB_Project& project) {
    // Null comes back as soon as a step fails: no folder, no open project, no sample query, or no
    // such sample. The project must be expanded before, because the query definition is taken from
    // its open project.
    auto* points = static_cast<TSOMDB_MesPoints*>(project.GetMesPointsNode());
    TSClass_DatabaseProject* open = project.GetProjekt();
    TPJO_PrjDefObj* def = open && open->PrjDEF ? open->PrjDEF->QUERREL_HasInvTypeQuery(u"PRB") : nullptr;
    if (!points || !def) return nullptr;
    // The query node is added only when the folder does not show it yet, so repeated calls work on
    // the same node.
    TSOM_Elementar* node = points->GetDescMesQuery(u"PRB");
    if (!node) node = points->AddMesQueryKnoten(def, -1);
    if (!node || !node->ExpandNode()) return nullptr;
    for (TSOM_Elementar* child : Children(*node))
      if (auto* p = dynamic_cast<TSOMDB_MesPoint*>(child); p && p->INV_ID() == u"DEMO010001PRB001") return p;
    return nullptr;
  }

  static fs::path* root_;
  TDevDemoSession session_;
  TSOM_MethodHost host_;
  TSOM_MethodHostScope hostScope_{&host_};
  TSE_MemoryTreeViewHandler view_;
  StavixPtr<TSOM_Stavix> tree_;
  TSOMDB_Databases* databases_ = nullptr;
};
fs::path* DatabaseNodesTest::root_ = nullptr;

TEST_F(DatabaseNodesTest, TheRootShowsDatabasesAndSystem) {
  // The order matters as well: the databases come first, then the system node.
  EXPECT_EQ(ShownCaptions(*tree_->TreeViewUI_TreeNode()),
            (std::vector<String>{GetMessage(2424), GetMessage(2425)}));
  EXPECT_EQ(Methods(*tree_), std::vector<String>());
}

TEST_F(DatabaseNodesTest, GroupsComeFirstAndDatabasesShowBelowTheirGroup) {
  ASSERT_TRUE(databases_->ExpandNode());
  const std::vector<TSOM_Elementar*> children = Children(*databases_);
  ASSERT_EQ(children.size(), 4u);  // the group, then the three databases in registry order
  EXPECT_TRUE(children[0]->Is<TSOMDB_DatabaseGroup>());
  EXPECT_EQ(children[0]->GetUserClassName(), u"Archive");
  // shown: the group, then the databases without a known group; Second below the group
  EXPECT_EQ(ShownCaptions(*databases_->TreeViewUI_TreeNode()),
            (std::vector<String>{u"Archive", u"Demo", u"Loose"}));
  EXPECT_EQ(ShownCaptions(*children[0]->TreeViewUI_TreeNode()), std::vector<String>{u"Second"});
  TSOMDB_Database* second = databases_->FindDatabaseByName(u"SECOND");
  ASSERT_NE(second, nullptr);
  // The group is only referred to by the database node, which itself stays a child of the list. An
  // unknown group name leaves the reference null.
  EXPECT_EQ(second->FDatabaseGroup, children[0]);
  EXPECT_EQ(databases_->FindDatabaseByName(u"Loose")->FDatabaseGroup, nullptr);
  // The number counts the databases and not the group, so it is 3 with four child nodes.
  EXPECT_EQ(databases_->GetDetails(), u"3 " + GetMessage(2115));
  // a group node allows its expansion but adds nothing
  EXPECT_TRUE(children[0]->ExpandNode());
  EXPECT_TRUE(Children(*children[0]).empty());
}

TEST_F(DatabaseNodesTest, WithoutATreeViewTheRegistryIsBuiltButNoNodeAdded) {
  auto loose = TS_Stavix::CreateRoot<TSOMDB_Databases>();
  // Empties the registry, so that the count of 3 at the end proves that the expansion filled it
  // again although it returned false.
  CreateStavixApplication()->GetDatabases()->RemoveAllProjects();
  EXPECT_FALSE(loose->ExpandNode());
  EXPECT_TRUE(Children(*loose).empty());
  EXPECT_EQ(loose->FindDatabaseByName(u"Demo"), nullptr);
  EXPECT_EQ(CreateStavixApplication()->GetDatabases()->Count(), 3);
}

TEST_F(DatabaseNodesTest, TheDatabaseListsItsProjectsFoldersAndSystemQueries) {
  TSOMDB_Database* demo = Demo();
  ASSERT_NE(demo, nullptr);
  ASSERT_TRUE(demo->ExpandNode());
  EXPECT_TRUE(demo->IsOpen());
  const std::vector<TSOM_Elementar*> children = Children(*demo);
  ASSERT_GE(children.size(), 3u);
  EXPECT_TRUE(children[0]->Is<TSOMDB_Project>());
  EXPECT_EQ(children[0]->PRJ_ID(), u"DEMO01");
  // The demo has a single project, so the folders for locations and for measuring points follow at
  // positions 1 and 2.
  EXPECT_EQ(demo->GetLocationsNode(), children[1]);
  EXPECT_EQ(demo->GetMesPointsNode(), children[2]);
  // project ids that differ in letter case only are different projects
  EXPECT_EQ(demo->SearchProjektKnoten(u"DEMO01"), children[0]);
  EXPECT_EQ(demo->SearchProjektKnoten(u"demo01"), nullptr);
  EXPECT_EQ(databases_->SearchProjektKnoten(u"DEMO01"), children[0]);
  // The counterpart of SearchProjektKnoten for callers that cannot go on without the project: it
  // throws where the search returns null.
  EXPECT_THROW(demo->ProjektNeeded(u"NOPE01"), EStavixError);
}

TEST_F(DatabaseNodesTest, OpenDatabaseWithAnEmptyLoginSetsBlanks) {
  ASSERT_TRUE(databases_->ExpandNode());
  TSOMDB_Database* demo = databases_->COM_OpenDatabase(u"Demo", String(), String());
  ASSERT_NE(demo, nullptr);
  ASSERT_NE(demo->NodeSDODatabase(), nullptr);
  // An empty user name or password is replaced by one blank, so the connection does not hold an
  // empty text.
  EXPECT_EQ(demo->NodeSDODatabase()->UserName(), u" ");
  EXPECT_EQ(demo->NodeSDODatabase()->Password(), u" ");
  EXPECT_FALSE(demo->IgnoreWhere);
  // The error text must name the database that was asked for.
  EXPECT_NE(ErrorText([&] { databases_->COM_OpenDatabase(u"Nowhere", String(), String()); }).find("Nowhere"),
            std::string::npos);
}

TEST_F(DatabaseNodesTest, OpenDatabaseNeverTakesOverTheConnectionOfAnotherLogin) {
  ASSERT_TRUE(databases_->ExpandNode());
  TSOMDB_Database* demo = databases_->COM_OpenDatabase(u"Demo", String(), String());
  TPJO_Database* first = demo->NodeSDODatabase();
  ASSERT_TRUE(first->IsOpen());
  ASSERT_FALSE(Children(*demo).empty());
  // The same node is opened with another login. It must then hold a different connection object,
  // while the first one stays open for its other users.
  databases_->COM_OpenDatabase(u"Demo", u"alice", u"secret");
  TPJO_Database* second = demo->NodeSDODatabase();
  EXPECT_NE(second, first);
  EXPECT_EQ(second->UserName(), u"alice");
  EXPECT_TRUE(first->IsOpen());  // the other login's connection is left alone
  // the children were read again under the new login
  ASSERT_FALSE(Children(*demo).empty());
  EXPECT_EQ(Children(*demo)[0]->PRJ_ID(), u"DEMO01");
  // the same login again keeps the connection
  databases_->COM_OpenDatabase(u"Demo", u"alice", u"secret");
  // Comparing the pointers shows that nothing was opened again: the login is the same, so the
  // connection is kept.
  EXPECT_EQ(demo->NodeSDODatabase(), second);
}

TEST_F(DatabaseNodesTest, SelectObjectFollowsTheParameterText) {
  ASSERT_TRUE(databases_->ExpandNode());
  struct Case {
    const char16_t* params;
    // A row with neither caption nor error part expects the objects folder, whose caption is a
    // message text and cannot stand in the table.
    const char* selectedCaption;  // nullptr: an error holding errorPart
    const char* errorPart;
  };
  const String objects = GetMessage(2330);
  // The identifier is split by position. DEMO010001BOH000 gives the project DEMO01 and the
  // location 1. With ABCD in place of the number there is no location, so the folder is selected.
  // 0099 is a number without an object, and the error names 99. An unknown project, query or
  // object type is also an error that names the value.
  const Case cases[] = {
      {u"ObjectType=1\nObjectID=DEMO010001BOH000\nParentNode=Project", "Borehole 1", nullptr},
      {u"ObjectType=1\nObjectID=DEMO01ABCDBOH000\nParentNode=Project", nullptr, nullptr},  // the folder
      {u"ObjectType=1\nObjectID=DEMO010003BOH000\nParentNode=projectqueries", "Borehole 3", nullptr},
      {u"ObjectType=0\nObjectID=DEMO010001BOH000\nParentNode=Project", "Demo project", nullptr},
      {u"ObjectType=0\nObjectID=DEMO010001BOH000\nParentNode=ProjectQueries", nullptr, "ProjectQueries"},
      {u"ObjectType=1\nObjectID=DEMO010099BOH000\nParentNode=Project", nullptr, "99"},
      {u"ObjectType=1\nObjectID=DEMO010001BOH000\nParentNode=Project\nQuery=Nope", nullptr, "Nope"},
      {u"ObjectType=5\nObjectID=DEMO010001BOH000\nParentNode=Project", nullptr, "'5'"},
      {u"ObjectType=1\nObjectID=NOPE010001BOH000\nParentNode=Project", nullptr, "NOPE01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.params));
    const String text = u"[Params]\nDatabase=Demo\n" + String(c.params) + u"\n";
    if (c.errorPart) {
      // The whole selection runs inside the error helper, as the parameter text can be refused at
      // several stages.
      const std::string error = ErrorText([&] { databases_->COM_SelectObject(text); });
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
      continue;
    }
    TSOM_Elementar* selected = databases_->COM_SelectObject(text);
    ASSERT_NE(selected, nullptr);
    if (c.selectedCaption) EXPECT_EQ(ToUtf8(selected->GetUserClassName()), c.selectedCaption);
    else EXPECT_EQ(selected->GetUserClassName(), objects);
    // Selecting must also bring the node into the view, not just find it in the model.
    ASSERT_NE(selected->TreeViewUI_TreeNode(), nullptr);
    EXPECT_TRUE(selected->TreeViewUI_NodeIsSelected());
  }
}

TEST_F(DatabaseNodesTest, ANewLastDatabaseIsAppended) {
  ASSERT_TRUE(databases_->ExpandNode());
  TSClass_Databases* registry = CreateStavixApplication()->GetDatabases();
  // Returns the position in the registry, which is sorted by name. "Zeta" comes last there, so its
  // node must be the last child as well.
  const int index = registry->AddDatabase(TSDO_DataBaseType::FDC_DataBase, u"Zeta", true, String());
  TSOMDB_Database* node = databases_->AddNewDB(index);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Children(*databases_).back(), node);
  EXPECT_EQ(ShownCaptions(*databases_->TreeViewUI_TreeNode()).back(), u"Zeta");
  // "Alpha" sorts before every other name. Its node can therefore not be appended, and its place
  // in the view is found from the databases that follow it.
  const int early = registry->AddDatabase(TSDO_DataBaseType::FDC_DataBase, u"Alpha", true, String());
  TSOMDB_Database* first = databases_->AddNewDB(early);
  ASSERT_NE(first, nullptr);
  // before the first ungrouped database (Demo), after the group
  EXPECT_EQ(ShownCaptions(*databases_->TreeViewUI_TreeNode())[1], u"Alpha");
}

TEST_F(DatabaseNodesTest, TheHistoryKeepsFiveProjectsNewestFirst) {
  // A reference to the list of the configuration, so the changes made by the nodes can be seen
  // here directly.
  std::vector<String>& history = StavixConfig()->ProjectHistoryList;
  // Five entries fill the history. Expanding the project puts DEMO01 on top and P5 drops out,
  // which leaves P4 last.
  history = {u"0,Demo,P1,One", u"0,Demo,P2,Two", u"0,Demo,P3,Three", u"0,Demo,P4,Four", u"0,Demo,P5,Five"};
  TSOMDB_Database* demo = Demo();
  ASSERT_TRUE(demo->ExpandNode());
  TSOMDB_Project* project = demo->SearchProjektKnoten(u"DEMO01");
  ASSERT_TRUE(project->ExpandNode());
  ASSERT_EQ(history.size(), 5u);
  EXPECT_NE(history[0].find(u"DEMO01"), String::npos);
  EXPECT_EQ(history[4], u"0,Demo,P4,Four");
  history.push_back(u"1,Demo");  // too few parts: never matches
  // Brings DEMO01 from the top to the third place, so that the next call has something to move.
  std::swap(history[0], history[2]);
  project->AddToHistory();  // present: moved to the top, the count kept
  // The list has six entries after the push above. Moving a present entry neither adds one nor
  // cuts the list back to five.
  EXPECT_EQ(history.size(), 6u);
  EXPECT_NE(history[0].find(u"DEMO01"), String::npos);
  project->DeleteFromHistory();
  EXPECT_EQ(history.size(), 5u);
  for (const String& entry : history) EXPECT_EQ(entry.find(u"DEMO01"), String::npos);
}

TEST_F(DatabaseNodesTest, ObjectWasDeletedRemovesTheProjectsObjectNodes) {
  TSOM_Elementar* selected = nullptr;
  ASSERT_TRUE(databases_->ExpandNode());
  selected = databases_->COM_SelectObject(
      u"[Params]\nDatabase=Demo\nObjectType=1\nObjectID=DEMO010001BOH000\nParentNode=Project\n");
  ASSERT_NE(selected, nullptr);
  // The objects hang below the query node, so the removal is watched there.
  TSOM_Elementar* query = selected->ParentKnoten();
  ASSERT_EQ(Children(*query).size(), 3u);
  TSOMDB_Database* demo = databases_->FindDatabaseByName(u"Demo");
  // Another project's id must leave these nodes alone, even with -1 for all objects.
  demo->ObjectWasDeleted(u"OTHER1", -1);
  EXPECT_EQ(Children(*query).size(), 3u);
  // A location number removes the nodes of that object, here one of three. With -1 in the next
  // call all objects of the project go.
  demo->ObjectWasDeleted(u"DEMO01", 2);
  EXPECT_EQ(Children(*query).size(), 2u);
  demo->ObjectWasDeleted(u"DEMO01", -1);
  EXPECT_TRUE(Children(*query).empty());
  // The nodes of the view are removed together with those of the model.
  EXPECT_TRUE(query->TreeViewUI_TreeNode()->Children.empty());
}

TEST_F(DatabaseNodesTest, URLParametersBuildTheGISSelection) {
  TSOMDB_Database* demo = Demo();
  ASSERT_TRUE(demo->ExpandNode());
  std::vector<TMainWindowRequest> requests;
  TMainWindowRequestReceiver previous =
      SetMainWindowRequestReceiver([&](const TMainWindowRequest& r) { requests.push_back(r); });
  const String group = GetMessage(4867);
  // Searches the whole branch, since the group's position below the database is not part of what
  // is tested.
  auto groupNodes = [&] {
    std::vector<TSOM_Elementar*> found;
    // A std::function, because the lambda has to call itself.
    std::function<void(TSOM_Elementar&)> walk = [&](TSOM_Elementar& n) {
      for (TSOM_Elementar* c : Children(n)) {
        if (c->NodeKind() == TSOMNodeKind::ObjectQuery && c->GetUserClassName() == group) found.push_back(c);
        walk(*c);
      }
    };
    walk(*demo);
    return found;
  };
  // Identifiers are separated by colons. Two of them give a group node whose query holds both
  // objects.
  demo->CallStavixMethodFromURLParams(u"ObjectID=DEMO010001BOH000:DEMO010002BOH000&ObjectType=0");
  std::vector<TSOM_Elementar*> first = groupNodes();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]->QueryObjectCount(), 2);
  // two identifiers again: the group is replaced
  demo->CallStavixMethodFromURLParams(u"ObjectID=DEMO010002BOH000:DEMO010003BOH000&ObjectType=0");
  std::vector<TSOM_Elementar*> second = groupNodes();
  // There is still a single group after the second call, so the old one was replaced and not
  // joined by another.
  ASSERT_EQ(second.size(), 1u);
  // one identifier: into the single node; the group stays
  // the method's parameter text goes with the request, not into the settings store
  const std::string previousSettings = SettingsFileName();
  const fs::path settings = *root_ / "settings-url.ini";
  // Points the settings to a file of this test, so that its content before and after the call can
  // be compared.
  SetSettingsFileName(settings.string());
  auto content = [] {
    std::ifstream in(SettingsFileName());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string before = content();
  // The method parameters are split at the colons and then decoded. "Plug:a%20b:c" gives the
  // plug-in Plug, Param1 "a b" and Param2 "c". The parts become the ini text that
  // LastURLMethodParams holds.
  demo->CallStavixMethodFromURLParams(
      u"ObjectID=DEMO010001BOH000&ObjectType=0&MethodID=14&MethodParams=Plug:a%20b:c");
  EXPECT_EQ(content(), before);
  SetSettingsFileName(previousSettings);
  EXPECT_EQ(groupNodes().size(), 1u);
  // Three calls were made, but only the last one names a method, so one request was sent.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Code, 58);
  EXPECT_EQ(requests[0].Argument, 14);
  EXPECT_EQ(demo->LastURLMethodParams,
            u"[Params]\r\nPlugin=Plug\r\n[PluginParams]\r\nParam1=a b\r\nParam2=c\r\n");
  // only known method ids are taken
  EXPECT_THROW(demo->CallStavixMethodFromURLParams(u"ObjectID=DEMO010001BOH000&MethodID=250"), EStavixError);
  EXPECT_THROW(demo->CallStavixMethodFromURLParams(u"ObjectID=DEMO010001BOH000&MethodID=x"), EStavixError);
  // The refused ids must not have sent a request before the error was raised.
  EXPECT_EQ(requests.size(), 1u);
  // The receiver writes into a local list and must not outlive it.
  SetMainWindowRequestReceiver(previous);
}

TEST_F(DatabaseNodesTest, URLParametersOfDocumentsFillADocumentGroup) {
  TSOMDB_Database* demo = Demo();
  ASSERT_TRUE(demo->ExpandNode());
  const String group = GetMessage(4867);
  auto documentGroups = [&] {
    std::vector<TSOM_Elementar*> found;
    std::function<void(TSOM_Elementar&)> walk = [&](TSOM_Elementar& n) {
      for (TSOM_Elementar* c : Children(n)) {
        // The caption is the same as that of a group of objects, so the class has to tell them
        // apart.
        if (dynamic_cast<TSOMDB_ObjectsSelectionDoc*>(c) && c->GetUserClassName() == group) found.push_back(c);
        walk(*c);
      }
    };
    walk(*demo);
    return found;
  };
  // the demo archive holds the site outline and the GIS map (ids 1 and 2); 99999 is none
  demo->CallStavixMethodFromURLParams(u"ObjectID=1:2:99999&ObjectType=3");
  std::vector<TSOM_Elementar*> groups = documentGroups();
  ASSERT_EQ(groups.size(), 1u);
  std::vector<TSOM_Elementar*> elements = Children(*groups[0]);
  // The id without a document is left out without an error, and the other two keep their order.
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_TRUE(elements[0]->IsDocument());
  EXPECT_EQ(elements[0]->ADC_ID(), 1);
  EXPECT_EQ(elements[1]->ADC_ID(), 2);
}

TEST_F(DatabaseNodesTest, SystemNodesListLibrariesAndQueries) {
  TSClass_StavixConfigSystem* sys = StavixConfig()->GetConfigSystem();
  const fs::path source = ToUtf8(sys->SourceFolder());
  fs::create_directories(source);
  // A name of eight characters is listed and one of nine is not. The extension chooses the node:
  // .SGA files go to the signs, and .sya, here in small letters, to the symbols.
  std::ofstream(source / "ABCDEFGH.SGA") << "x";
  std::ofstream(source / "ABCDEFGHI.SGA") << "x";
  std::ofstream(source / "SHORT.sya") << "x";
  // the system library's object types, as the service loads them at start
  TSClass_ObjectTypeDefinitions* types = CreateGlobalObjectTypeDefinitions();
  types->LoadStavixClassFromFile(ToUtf8(session_.Syslib() + u"LTPDEF.SYS"));
  std::vector<TSOM_Elementar*> top = Children(*tree_);
  ASSERT_EQ(top.size(), 2u);
  TSOM_Elementar* system = top[1];
  ASSERT_TRUE(system->ExpandNode());
  // The children of the system node are looked up by class, so the test does not depend on their
  // order.
  auto* signs = static_cast<TSOMSY_System*>(system)->GetSystemClass(TSOMSY_Signs::StaticClassInfo());
  ASSERT_NE(signs, nullptr);
  ASSERT_TRUE(signs->ExpandNode());
  EXPECT_EQ(ShownCaptions(*signs->TreeViewUI_TreeNode()), std::vector<String>{u"ABCDEFGH"});
  auto* symbols = static_cast<TSOMSY_System*>(system)->GetSystemClass(TSOMSY_Symbols::StaticClassInfo());
  ASSERT_TRUE(symbols->ExpandNode());
  EXPECT_EQ(ShownCaptions(*symbols->TreeViewUI_TreeNode()), std::vector<String>{u"SHORT"});

  auto* queries = static_cast<TSOMSY_System*>(system)->GetSystemClass(TSOMSY_SystemQueries::StaticClassInfo());
  ASSERT_NE(queries, nullptr);
  ASSERT_TRUE(queries->ExpandNode());
  const std::vector<TSOM_Elementar*> folders = Children(*queries);
  ASSERT_FALSE(folders.empty());
  EXPECT_EQ(folders[0]->GetUserClassName(), u"QUERYDEF");
  const std::vector<String> inFolder = ShownCaptions(*folders[0]->TreeViewUI_TreeNode());
  // Only one known query is searched for, so further system queries in the folder do no harm.
  EXPECT_NE(std::find(inFolder.begin(), inFolder.end(), u"ALLBOREHOLES"), inFolder.end());

  // dictionaries and object types: one node per entry, sorted by name
  for (const TS_ClassInfo* cls : {&TSOMSY_Dictionaries::StaticClassInfo(), &TSOMSY_ObjectTypes::StaticClassInfo()}) {
    auto* list = static_cast<TSOMSY_System*>(system)->GetSystemClass(*cls);
    ASSERT_NE(list, nullptr);
    list->ExpandNode();
    const std::vector<String> names = ShownCaptions(*list->TreeViewUI_TreeNode());
    EXPECT_FALSE(names.empty()) << ToUtf8(list->GetUserClassName());
    // The comparison ignores letter case, as the sorting of the nodes does. With a plain
    // comparison a name in small letters would count as misplaced.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                               [](const String& a, const String& b) { return CompareText(a, b) < 0; }))
        << [&] {
             std::string all;
             for (const String& n : names) all += ToUtf8(n) + " ";
             return all;
           }();
    for (const String& name : names) EXPECT_FALSE(name.empty());
  }

  // the calculation configuration once in edit mode: editable, or viewable when its file exists
  std::ofstream(ToUtf8(sys->TolvanConfFile())) << "x";
  for (bool editable : {true, false}) {
    // Edit mode is on in both rounds, so the difference comes from the second switch alone.
    sys->SystemEdit = true;
    sys->EditTolvanConfig = editable;
    const std::vector<String> methods = Methods(*system);
    const String expected = GetMessage(editable ? 4972 : 4981);
    // The counts of both captions are added: one of the two methods must be there, and not both.
    EXPECT_EQ(std::count(methods.begin(), methods.end(), GetMessage(4972)) +
                  std::count(methods.begin(), methods.end(), GetMessage(4981)),
              1);
    EXPECT_NE(std::find(methods.begin(), methods.end(), expected), methods.end());
  }
  fs::remove(ToUtf8(sys->TolvanConfFile()));
  // The definitions were loaded into a global object, which later tests must not find filled.
  FreeGlobalObjectTypeDefinitions();
}

TEST_F(DatabaseNodesTest, ProjectsAreCreatedAndDeletedThroughTheDatabaseNode) {
  ASSERT_TRUE(databases_->ExpandNode());
  // Works on Loose, so that the Demo database keeps its single project for the tests that rely on
  // positions.
  TSOMDB_Database* loose = databases_->FindDatabaseByName(u"Loose");
  ASSERT_TRUE(loose->ExpandNode());
  const size_t before = Children(*loose).size();
  String error;
  // The reason for a refusal comes back in error, so it is printed when the assertion fails.
  ASSERT_TRUE(loose->CreateProject(u"NEW001", u"New project", u"Tester", String(), {}, false, error)) << ToUtf8(error);
  TSOMDB_Project* node = loose->SearchProjektKnoten(u"NEW001");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Children(*loose).size(), before + 1);
  EXPECT_LT(loose->IndexOf(node), loose->IndexOf(loose->GetLocationsNode()));  // before the database's folders
  // Creating a project also opens and selects it, without a further call.
  EXPECT_TRUE(node->IsOpen());
  EXPECT_TRUE(node->TreeViewUI_NodeIsSelected());
  loose->DeleteProject(*node);
  EXPECT_EQ(loose->SearchProjektKnoten(u"NEW001"), nullptr);
  // The project must be gone from the registry too, as its entries are kept apart from the nodes.
  EXPECT_EQ(CreateStavixApplication()->GetDatabases()->FindProject(u"Loose", u"NEW001"), nullptr);
  EXPECT_EQ(Children(*loose).size(), before);
}

// A database that creates its projects through the workflow management
// takes a new project's texts from there: when they cannot be read, the
// project is not created.
TEST_F(DatabaseNodesTest, AWorkflowManagedProjectNeedsItsWorkflowInformation) {
  ASSERT_TRUE(databases_->ExpandNode());
  TSOMDB_Database* loose = databases_->FindDatabaseByName(u"Loose");
  ASSERT_TRUE(loose->ExpandNode());
  // Set on the definitions of the open database, so the file itself does not change.
  loose->NodeSDODatabase()->DatabaseDefs().FProjectCreateProc = u"FIBV_WFM";
  String error;
  // The failure arrives as an exception and not as a false result, so it is caught as a text. The
  // message must name the project number P-17.
  const std::string text =
      ErrorText([&] { loose->CreateProject(u"NEW002", u"New project", u"Tester", u"P-17", {}, false, error); });
  EXPECT_NE(text.find(ToUtf8(GetMessageFmt(4137, {u"P-17"}))), std::string::npos) << text;
  EXPECT_EQ(loose->SearchProjektKnoten(u"NEW002"), nullptr);
  auto list = TS_Stavix::CreateRoot<TSClass_ProjectList>();
  // Reads the list from the database once more. A missing node would not prove that nothing had
  // been written. Finding DEMO01 shows that the reading itself worked.
  loose->NodeSDODatabase()->PRJMAN_ReadProjectList(*list, true, true);
  EXPECT_EQ(list->FindProject(u"NEW002"), nullptr);
  EXPECT_NE(list->FindProject(u"DEMO01"), nullptr);
}

TEST_F(DatabaseNodesTest, TheDatabaseListFiltersByExclusionAndOpenState) {
  ASSERT_TRUE(databases_->ExpandNode());
  // Opens one database of the three, which the filter for open ones needs in order to show a
  // difference.
  ASSERT_TRUE(databases_->FindDatabaseByName(u"Demo")->ExpandNode());
  struct Case {
    // The options are a set of bits, so a case names its option by shifting 1 to its position. An
    // empty set lists every database.
    TSOMDB_DatabasesAddOptions options;
    const char16_t* exclude;
    std::vector<String> names;
  };
  const Case cases[] = {
      {0, u"", {u"Demo", u"Loose", u"Second"}},  // registry order: by name
      {0, u"SECOND", {u"Demo", u"Loose"}},
      {uint8_t(1u << tdbt_OpenDB), u"", {u"Demo"}},
  };
  for (const Case& c : cases) {
    TSE_MemoryListViewHandler list;
    databases_->ListViewUI_AddDatabases(list, c.options, c.exclude);
    std::vector<String> names;
    for (const auto& item : list.Items) names.push_back(item->Caption);
    EXPECT_EQ(names, c.names) << ToUtf8(c.exclude);
  }
}

// A changed system description reaches the open project databases of the list.
TEST_F(DatabaseNodesTest, AChangedSystemDescriptionReachesTheOpenDatabases) {
  LoadSystemMeasurementDescription(session_.Syslib());
  // Frees the description on any way out of the test, including an assertion that fails.
  struct Free {
    ~Free() { FreeSystemMeasurementDescription(); }
  } free;
  TSOMDB_Database* demo = Demo();
  ASSERT_NE(demo, nullptr);
  ASSERT_TRUE(demo->ExpandNode());
  TPJO_Database* db = demo->NodeSDODatabase();
  ASSERT_TRUE(db && db->IsOpen());
  TSClass_MeasurementDescription* inv = MEASUREMENTS_DatabaseINV(*db);
  TSClass_MeasurementDescription* system = GetSystemMeasurementDescription();
  ASSERT_NE(inv, nullptr);
  ASSERT_NE(system, nullptr);
  ASSERT_GT(inv->GetDataTypes()->Count(), 0);
  // Takes a data type that the database really has, so that the changed name has somewhere to
  // arrive.
  const String desc = inv->GetDataTypes()->DataType(0)->Descriptor();
  TSClass_MeasurementDataType* sys = system->FindDataType(desc);
  ASSERT_NE(sys, nullptr) << ToUtf8(desc);
  const String before = sys->DisplayName_LocalizeStrings()->GetString(TResourceLanguage::sstr_english);
  // Puts the original name back. It is declared after the guard that frees the description, so it
  // is destroyed first, while sys is still valid.
  struct Restore {
    TSClass_MeasurementDataType* sys;
    String text;
    ~Restore() { sys->DisplayName_LocalizeStrings()->SetString(TResourceLanguage::sstr_english, text); }
  } restore{sys, before};
  sys->DisplayName_LocalizeStrings()->SetString(TResourceLanguage::sstr_english, u"Renamed in the library");
  // The update must change the description in place. Were the object replaced, pointers such as
  // inv would no longer be valid.
  const TS_Stavix* same = db->DatabaseINV.get();
  databases_->SystemMeasurementDescriptionChanged();
  EXPECT_EQ(db->DatabaseINV.get(), same);
  EXPECT_EQ(inv->FindDataType(desc)->DisplayName_LocalizeStrings()->GetString(TResourceLanguage::sstr_english),
            u"Renamed in the library");
  // a database that is not open is left alone
  TSOMDB_Database* second = databases_->FindDatabaseByName(u"Second");
  ASSERT_NE(second, nullptr);
  // Passing the change on must not open a database by itself.
  EXPECT_FALSE(second->IsOpen());
}

TEST_F(DatabaseNodesTest, ProjectManagerProjectsBecomeQueryNodes) {
  // Demo() is called for its side effect: it expands the list, without which no node can be found.
  TSOMDB_Database* loose = Demo() ? databases_->FindDatabaseByName(u"Loose") : nullptr;
  ASSERT_NE(loose, nullptr);
  ASSERT_TRUE(loose->ExpandNode());
  struct Case {
    int32_t number, option, expectedOption;
  };
  // The limit lies between the two numbers: at 9999 the option 7 is replaced by 1, and from 10000
  // on it is kept.
  for (const Case& c : {Case{9999, 7, 1}, Case{10000, 7, 7}}) {
    TSOM_Elementar* node = loose->AddZODIProject(c.number, c.option, u"Zodi " + IntToStr(c.number));
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->GetObjectPrjDef(), nullptr);
    EXPECT_EQ(node->GetObjectPrjDef()->Obj_Opt, c.expectedOption) << c.number;
    // The project's number is stored as the descriptor text, while the caption passed in names the
    // node.
    EXPECT_EQ(node->GetObjectPrjDef()->Obj_Desc, IntToStr(c.number));
    EXPECT_EQ(node->GetObjectPrjDef()->Obj_EnhDesc, u"$LFUGPRJQUERY");
    EXPECT_EQ(node->GetClassImageIndex(), 7);  // the project image
    EXPECT_EQ(node->GetUserClassName(), u"Zodi " + IntToStr(c.number));
  }
}

TEST_F(DatabaseNodesTest, MethodListsFollowTheDatabaseState) {
  ASSERT_TRUE(databases_->ExpandNode());
  TSOMDB_Database* second = databases_->FindDatabaseByName(u"Second");
  // The database object is there before the database is opened, so its settings can be changed
  // while it is closed.
  TPJO_Database* db = second->NodeSDODatabase();
  ASSERT_FALSE(db->IsOpen());
  const String display = GetMessageEllipsis(2416);
  struct Case {
    bool userConnection;
    std::vector<String> methods;
  };
  // A connection set up by the user has two more methods than a configured one. The rest of the
  // list is equal, and its order is checked too.
  const Case closed[] = {
      {false, {display, GetMessage(2325)}},
      {true, {display, GetMessage(2325), GetMessage(7679), GetMessage(7677)}},
  };
  for (const Case& c : closed) {
    db->SetUserRegistry(c.userConnection);
    std::vector<String> methods = Methods(*second);
    // publishing a closed database depends on its file: not asked here
    methods.erase(std::remove(methods.begin(), methods.end(), GetMessage(2277)), methods.end());
    EXPECT_EQ(methods, c.methods) << c.userConnection;
  }
  db->SetUserRegistry(false);
  ASSERT_TRUE(second->ExpandNode());
  // Only the first three entries have a fixed place here, and the others are searched for, since
  // further methods depend on the database.
  const std::vector<String> open = Methods(*second);
  ASSERT_GE(open.size(), 3u);
  EXPECT_EQ(open[0], display);
  EXPECT_EQ(open[1], GetMessage(3219));
  EXPECT_EQ(open[2], GetMessage(2326));
  EXPECT_NE(std::find(open.begin(), open.end(), GetMessage(2313)), open.end());  // new project
  // a project node offers "Edit project information" under the creation method
  TSOMDB_Project* project = second->SearchProjektKnoten(u"DEMO01");
  ASSERT_TRUE(project->ExpandNode());
  const std::vector<String> projectMethods = Methods(*project);
  EXPECT_NE(std::find(projectMethods.begin(), projectMethods.end(), GetMessage(3295)), projectMethods.end());
  // The display settings come first on a database node and last on a project node.
  EXPECT_EQ(projectMethods.back(), display);
  // Closing drops the child nodes and also removes the database's projects from the registry, so a
  // new expansion has to read both again.
  second->Close();
  EXPECT_FALSE(db->IsOpen());
  EXPECT_TRUE(Children(*second).empty());
  EXPECT_EQ(CreateStavixApplication()->GetDatabases()->FindProject(u"Second", u"DEMO01"), nullptr);
}

TEST_F(DatabaseNodesTest, TodaysNewObjectsHaveOneQueryNode) {
  ASSERT_TRUE(databases_->ExpandNode());
  TSOMDB_Database* loose = databases_->FindDatabaseByName(u"Loose");
  TSOM_Elementar* first = loose->PrepareUniqueAddLocation();
  ASSERT_NE(first, nullptr);
  // Only the beginning of the caption is compared, as what follows the message text is not fixed
  // here.
  EXPECT_EQ(first->GetUserClassName().rfind(GetMessage(1597) + u" ", 0), 0u);
  EXPECT_EQ(first->ParentKnoten(), loose->GetLocationsNode());
  // The second call must find the node of the first, or every new object would bring a query node
  // of its own.
  EXPECT_EQ(loose->PrepareUniqueAddLocation(), first);
}

TEST_F(DatabaseNodesTest, OlderStructuresAndDuplicateNamesAreNotListed) {
  ASSERT_TRUE(databases_->ExpandNode());
  TSOMDB_Database* second = databases_->FindDatabaseByName(u"Second");
  // Makes the database look like one of an older structure. The connection can still be opened,
  // but its projects are not listed.
  second->NodeSDODatabase()->FOneTableSetDB = false;
  std::vector<TStavixMessageDialog> dialogs;
  TMessageDialogHooks saved = MessageDialogHooks();
  // Takes the message boxes as data, so that the test can check them.
  MessageDialogHooks().Log = [&](const TStavixMessageDialog& d, int) { dialogs.push_back(d); };
  EXPECT_FALSE(second->ExpandNode());
  // The hook refers to a local list, so the saved hooks come back at once after the call.
  MessageDialogHooks() = saved;
  EXPECT_TRUE(Children(*second).empty());
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].Caption, GetMessage(2325));
  const std::vector<String> methods = Methods(*second);
  // This method belongs to an open database. The refused expansion has thus left the connection
  // open, and the user can close it.
  EXPECT_NE(std::find(methods.begin(), methods.end(), GetMessage(2326)), methods.end());
  second->NodeSDODatabase()->FOneTableSetDB = true;
  second->Close();

  TSOMDB_Database* loose = databases_->FindDatabaseByName(u"Loose");
  // With a name used twice it is not clear which database is meant, so the expansion throws before
  // anything is opened.
  loose->FDatabase->DuplicateName = true;
  EXPECT_THROW(loose->ExpandNode(), EStavixError);
  EXPECT_FALSE(loose->IsOpen());
  loose->FDatabase->DuplicateName = false;
}

TEST_F(DatabaseNodesTest, AChangedSystemQueryReachesItsNodes) {
  TSOMDB_Database* demo = Demo();
  ASSERT_TRUE(demo->ExpandNode());
  TSOM_Elementar* node = nullptr;
  for (TSOM_Elementar* child : Children(*demo))
    if (child->GetUserClassName() == u"All boreholes") node = child;
  ASSERT_NE(node, nullptr);
  TPJO_PrjDefObj* def = node->GetObjectPrjDef();
  ASSERT_NE(def, nullptr);
  // The file name in this field is what ties the node to its system query. Without it a change
  // could not find the node.
  ASSERT_FALSE(def->Obj_EnhDesc.empty());
  auto changed = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  // Works on a copy of the query, so the new name reaches the node only through RefreshSysQuery.
  changed->AssignClass(def->Obj_TSData.get());
  changed->SetQueryName(u"Boreholes renamed");
  databases_->RefreshSysQuery(*changed, UpperCaseAscii(def->Obj_EnhDesc));  // the file name, letter case ignored
  EXPECT_EQ(node->GetUserClassName(), u"Boreholes renamed");
  // The caption in the view must be renewed with the node's own, as the view keeps a copy.
  EXPECT_EQ(node->TreeViewUI_TreeNode()->Caption, u"Boreholes renamed");
  databases_->RefreshSysQuery(*changed, u"/elsewhere/OTHER.SSQ");
  EXPECT_EQ(node->GetUserClassName(), u"Boreholes renamed");
}

TEST_F(DatabaseNodesTest, PluginDescriptorsOnDatabaseAndProjectNodes) {
  TSOMDB_Database* demo = Demo();
  ASSERT_TRUE(demo->ExpandNode());
  TSOMDB_Project* project = demo->SearchProjektKnoten(u"DEMO01");
  ASSERT_TRUE(project->ExpandNode());
  TQ3_PluginReferenz plugin;
  struct Case {
    int32_t nodeId;
    std::vector<String> params;  // database, open state, project id
    bool onDatabase, onProject;
  };
  // Node id 2 belongs to the database node and 3 to the project node, so no row is accepted by
  // both. An empty parameter does not restrict, and a missing one at the end counts as empty.
  const Case cases[] = {
      {2, {u"", u"1"}, true, false},           // open databases
      {2, {u"", u"2"}, false, false},          // closed databases only
      {2, {u"DEMO"}, true, false},             // that database name, letter case ignored
      {2, {u"Other"}, false, false},           // another database
      {3, {u"2", u"1", u"demo01"}, false, true},  // the project id, letter case ignored
      {3, {u"", u"", u"DEMO02"}, false, false},
      {3, {u"Other"}, false, false},           // the project's database must accept it too
  };
  for (const Case& c : cases) {
    TQ3_PluginNodeDesc desc;
    desc.NodeID = c.nodeId;
    desc.NodeParams = c.params;
    EXPECT_EQ(demo->PluginEnable(plugin, desc), c.onDatabase) << c.nodeId << " " << ToUtf8(c.params[0]);
    EXPECT_EQ(project->PluginEnable(plugin, desc), c.onProject) << c.nodeId << " " << ToUtf8(c.params[0]);
  }
  // the project's execute text ends with the project id in quotes
  const String text = project->GetPluginExecuteParams(1, 2);
  // A blank, a quote, six characters and a quote make the nine characters at the end.
  EXPECT_EQ(text.substr(text.size() - 9), u" \"DEMO01\"");
  // the hint: "ID: ", then the items that are set, joined by CR
  EXPECT_EQ(project->GetHint().rfind(u"ID: DEMO01", 0), 0u);
  EXPECT_EQ(project->GetHint().find(u'\n'), String::npos);
}

// A new object type reaches both folders of an expanded project: the
// measuring-points folder adds the queries of the object type's inventory
// types that the project has queries for, once each. A folder that was never
// expanded is left alone, so that its own expansion still lists its queries.
TEST_F(DatabaseNodesTest, ANewObjectTypeReachesTheMeasuringPointsFolder) {
  TSOMDB_Database* demo = Demo();
  ASSERT_TRUE(demo->ExpandNode());
  TSOMDB_Project* project = demo->SearchProjektKnoten(u"DEMO01");
  ASSERT_TRUE(project->ExpandNode());
  auto* points = static_cast<TSOMDB_MesPoints*>(project->GetMesPointsNode());
  ASSERT_NE(points, nullptr);
  // The definition the project already has. The node added later must refer to this object and not
  // to a copy.
  TPJO_PrjDefObj* samples = project->GetProjekt()->PrjDEF->QUERREL_HasInvTypeQuery(u"PRB");
  ASSERT_NE(samples, nullptr);
  // never expanded: nothing is added, and the expansion then runs
  ASSERT_TRUE(Children(*points).empty());
  // The folder is still empty because it has not been expanded. An addition now would make it look
  // filled, and its own queries would not be listed.
  project->CheckForNewLTP(u"BOREHOLE");
  EXPECT_TRUE(Children(*points).empty());
  ASSERT_TRUE(points->ExpandNode());
  ASSERT_NE(points->GetDescMesQuery(u"PRB"), nullptr);
  // expanded, with a group beside the sample query: the query comes back
  // once when the type appears
  auto* group = new TPJO_PrjDefObj;
  group->Obj_Desc = kPrjDefMesGroup;
  group->Obj_Name = u"Group";
  group->Obj_Free = true;
  ASSERT_NE(points->AddMesQueryKnoten(group, -1), nullptr);
  // Removes the node but not its definition, which makes the state of a project whose query exists
  // and is not shown.
  if (TSOM_Elementar* shown = points->GetDescMesQuery(u"PRB")) points->TreeViewUI_RemoveChildNode(shown);
  ASSERT_EQ(points->GetDescMesQuery(u"PRB"), nullptr);
  project->CheckForNewLTP(u"BOREHOLE");
  TSOM_Elementar* added = points->GetDescMesQuery(u"PRB");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetObjectPrjDef(), samples);
  // a second call adds nothing
  const size_t count = Children(*points).size();
  project->CheckForNewLTP(u"BOREHOLE");
  EXPECT_EQ(Children(*points).size(), count);
}

// A measuring point of an executed query re-checks its detail flags: sample
// DEMO010001PRB001 has measurement values and no documents, so each check
// turns its stale flag round, and a point leaves the flag it was not asked about.
TEST_F(DatabaseNodesTest, AMeasuringPointRechecksItsDetailData) {
  TSOMDB_Database* demo = Demo();
  ASSERT_TRUE(demo->ExpandNode());
  TSOMDB_Project* project = demo->SearchProjektKnoten(u"DEMO01");
  ASSERT_TRUE(project->ExpandNode());
  // The point comes from an executed query, so it has a result object that carries the two flags.
  TSOMDB_MesPoint* point = SamplePoint(*project);
  ASSERT_NE(point, nullptr);
  ASSERT_NE(point->PSQ_TSObject, nullptr);
  struct Case {
    uint8_t checks;
    bool hasINV, hasADC;  // after the call, from the stale INV false, ADC true
  };
  // The start is INV false and ADC true, both wrong for this sample. Checking the measurements
  // alone turns INV to true and leaves ADC wrong. Checking the documents alone does the reverse.
  // Both together correct both.
  const Case cases[] = {
      {chkd_mes, true, true},
      {chkd_adc, false, false},
      {chkd_mes | chkd_adc, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.checks));
    // Set again for each case, as the case before has changed them.
    point->PSQ_TSObject->HasINV = false;
    point->PSQ_TSObject->HasADC = true;
    point->CheckObjectDetailData(c.checks);
    EXPECT_EQ(point->PSQ_TSObject->HasINV, c.hasINV);
    EXPECT_EQ(point->PSQ_TSObject->HasADC, c.hasADC);
  }
}

// The project node's methods that depend on the system library and on a
// special function of the configuration.
TEST_F(DatabaseNodesTest, TheProjectNodeOffersTheMethodsOfItsSwitches) {
  TSOMDB_Database* demo = Demo();
  ASSERT_TRUE(demo->ExpandNode());
  TSOMDB_Project* project = demo->SearchProjektKnoten(u"DEMO01");
  ASSERT_TRUE(project->ExpandNode());
  TSClass_StavixConfig* config = StavixConfig();
  ASSERT_NE(config, nullptr);
  // the system library's object types, as the service loads them at start
  TSClass_ObjectTypeDefinitions* definitions = CreateGlobalObjectTypeDefinitions();
  definitions->LoadStavixClassFromFile(ToUtf8(session_.Syslib() + u"LTPDEF.SYS"));
  TSClass_ObjectTypes* types = definitions->ObjectTypes();
  // The file is looked for in the folder of the system library, so the test creates and removes it
  // there.
  const fs::path pdf = fs::path(ToUtf8(IncludeTrailingPathDelimiter(config->GetConfigSystem()->SyslibFolder))) /
                       "ABVNLFB.PDF";
  TSClass_StavixConfigSpecialFunctions& functions = *config->GetConfigSpecialFunctions();
  struct Case {
    const char* name;
    bool sep3Type, pdfFile, quelmar, quelt;
    bool showPlan, sampleMixer;
  };
  // The plan needs the object type and the file together; the two rows with one of them show that
  // neither is enough. The mixed-sample method follows one regional switch and ignores the other.
  const Case cases[] = {
      {"neither", false, false, false, false, false, false},
      {"SEP3 type and plan file", true, true, false, false, true, false},
      {"plan file without the SEP3 type", false, true, false, false, false, false},
      {"SEP3 type without the plan file", true, false, false, false, false, false},
      {"mixed-sample switch", false, false, true, false, false, true},
      {"the other regional switch", false, false, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.sep3Type) types->AddObjectType(u"ABDBSEP3", u"SEP3", 0);
    if (c.pdfFile) std::ofstream(pdf) << "%PDF-1.4\n";
    functions.NetworkQuelmar = c.quelmar;
    functions.NetworkQuelt = c.quelt;
    host_.ClearMethodList();
    project->GetMethodList();
    // -1 stands for not found. The positions are kept because the place next to the publication
    // method is checked too.
    int publication = -1, plan = -1;
    for (size_t i = 0; i < host_.MethodList.size(); ++i) {
      if (host_.MethodList[i]->MethodIdent == CWT_Publication) publication = int(i);
      if (host_.MethodList[i]->MethodIdent == CWT_ShowABVNLfB) plan = int(i);
    }
    EXPECT_EQ(plan >= 0, c.showPlan);
    if (plan >= 0) {
      EXPECT_EQ(plan, publication + 1);  // right after publishing
      EXPECT_EQ(host_.MethodList[size_t(plan)]->MethodImage, 76);
      EXPECT_EQ(host_.MethodList[size_t(plan)]->MethodName, GetMessage(9001));
    }
    const TQ3_Method* mixer = host_.FindMethod(CWT_SampleMixer);
    EXPECT_EQ(mixer != nullptr, c.sampleMixer);
    if (mixer) {
      EXPECT_EQ(mixer->MethodImage, 57);
    }
    // Takes back the file and the type, so that the next case starts without them.
    fs::remove(pdf);
    // Runs from the end, because freeing an entry moves the later ones down and a forward loop
    // would skip one.
    for (int i = types->Count() - 1; i >= 0; --i)
      if (types->ObjectType(i)->Descriptor() == u"ABDBSEP3") types->AtFree(i);
  }
  // The configuration outlives the test, so the switches are turned off again.
  functions.NetworkQuelmar = functions.NetworkQuelt = false;
  FreeGlobalObjectTypeDefinitions();
}

// The regional special functions of the configuration add their methods to
// object-query, object and measuring-point nodes; methods that must be user
// methods of the database stay away when they are not.
TEST_F(DatabaseNodesTest, SpecialFunctionsAddTheirMethods) {
  ASSERT_TRUE(databases_->ExpandNode());
  auto* object = databases_->COM_SelectObject(
      u"[Params]\nDatabase=Demo\nObjectType=1\nObjectID=DEMO010001BOH000\nParentNode=Project\n");
  ASSERT_NE(object, nullptr);
  TSOM_Elementar* query = object->ParentKnoten();
  TSOMDB_Project* project = databases_->FindDatabaseByName(u"Demo")->SearchProjektKnoten(u"DEMO01");
  // The sample's query stands in the measuring-points folder, so this leaves the object nodes
  // found above as they are.
  TSOMDB_MesPoint* point = SamplePoint(*project);
  ASSERT_NE(point, nullptr);
  TSClass_StavixConfigSpecialFunctions& functions = *StavixConfig()->GetConfigSpecialFunctions();
  enum Node { kQuery, kObject, kPoint };
  struct Case {
    const char* name;
    // A pointer to a data member lets each row name the switch it turns on, and the loop can set
    // any of them in the same way.
    bool TSClass_StavixConfigSpecialFunctions::*function;
    Node node;
    TMethodIdent method;
    bool offered;
  };
  using F = TSClass_StavixConfigSpecialFunctions;
  // The rows with false matter as much as the others: a method stays away when the query is not
  // the one it is meant for, when it is not a user method of the database, or when the node is of
  // another kind.
  const Case cases[] = {
      {"REZAV: data exchange", &F::NetworkREZAV, kQuery, CWT_TasisConnect, true},
      {"ZEZU: SEP conversion", &F::NetworkZEZU, kQuery, CWT_ZIZOV_Sep3Convert, true},
      {"ZEZU: archive import on the query", &F::NetworkZEZU, kQuery, CWT_ZIZOV_ImportExtData, true},
      {"TLUG: archive import on the object", &F::NetworkTLUG, kObject, CWT_ZIZOV_ImportExtData, true},
      {"Quelt on the query", &F::NetworkQuelt, kQuery, CWT_VW_ImportToArchive, true},
      {"Quelt on the object", &F::NetworkQuelt, kObject, CWT_VW_ImportToArchive, true},
      {"Quelmar: only for its own query", &F::NetworkQuelmar, kQuery, CWT_SEP3Import, false},
      {"DORA: not a user method", &F::NetworkDORA, kObject, CWT_DORA_ImportExtData, false},
      {"Vuvar: moving the point", &F::NetworkVuvar, kPoint, CWT_MoveMP, true},
      {"Dromsel: HPLC import", &F::Dromsel, kPoint, CWT_ImportHPLC, true},
      {"Vuvar leaves the object alone", &F::NetworkVuvar, kObject, CWT_MoveMP, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSOM_Elementar& node = c.node == kQuery ? *query : c.node == kObject ? *object : *point;
    Methods(node);
    // If the method were offered without the switch, the check below would prove nothing.
    ASSERT_FALSE(host_.HasMethod(c.method));  // off by default
    functions.*c.function = true;
    Methods(node);
    EXPECT_EQ(host_.HasMethod(c.method), c.offered);
    // Turned off again, so that each case is tested with one switch alone.
    functions.*c.function = false;
  }
}

// Modifying a project writes name, author and alias into the project list
// and the node, and with the enhanced project manager its six further texts;
// values the project list refuses change nothing. Read back with sqlite3.
TEST_F(DatabaseNodesTest, ModifyProjectWritesTheProjectList) {
  const std::string file = (*root_ / "LOOSE.db").string();
  // Runs the sqlite3 program, a process of its own, so it sees only what has been committed to the
  // file. The statement stands in double quotes for the shell and can hold single quotes but no
  // double ones. If the program cannot be started, the result is empty.
  auto sql = [&](const std::string& statement) {
    std::string out;
    if (FILE* p = ::popen(("sqlite3 '" + file + "' \"" + statement + "\"").c_str(), "r")) {
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
      ::pclose(p);
    }
    return out;
  };
  // the enhanced project manager: its columns in the table and its dictionary registered
  sql("ALTER TABLE LOCPRMGR ADD COLUMN PRJ_REPORT VARCHAR(30); ALTER TABLE LOCPRMGR ADD COLUMN PRJ_TITLE VARCHAR(80);"
      " ALTER TABLE LOCPRMGR ADD COLUMN PRJ_CLIENT VARCHAR(80); ALTER TABLE LOCPRMGR ADD COLUMN PRJ_GEOPOS VARCHAR(10);"
      " ALTER TABLE LOCPRMGR ADD COLUMN PRJ_FDCLNT VARCHAR(38); ALTER TABLE LOCPRMGR ADD COLUMN PRJ_FDCONT VARCHAR(38);");
  // A reference to the service itself, so the assignment below replaces it for the whole process.
  auto& hasItem = TPJO_Database::PRJMAN_Services().HasDictionaryRegistrationItem;
  const auto savedHasItem = hasItem;
  // Reports a single dictionary as registered, the one the enhanced project manager asks for.
  hasItem = [](const String& descriptor) { return descriptor == u"G1GEOZON"; };
  // Puts the service back on every way out, a failed assertion included.
  struct Restore {
    std::function<bool(const String&)>& target;
    std::function<bool(const String&)> saved;
    ~Restore() { target = saved; }
  } restore{hasItem, savedHasItem};

  ASSERT_TRUE(databases_->ExpandNode());
  TSOMDB_Database* loose = databases_->FindDatabaseByName(u"Loose");
  ASSERT_TRUE(loose->ExpandNode());
  // The columns and the registration were prepared before the database was opened. This makes sure
  // they were recognised, as the six further texts are written only then.
  ASSERT_TRUE(loose->NodeSDODatabase()->ZERUVOProjectManager());
  TSOMDB_Project* node = loose->SearchProjektKnoten(u"DEMO01");
  ASSERT_NE(node, nullptr);
  ASSERT_TRUE(node->ExpandNode());
  TSClass_DatabaseProject* project = node->GetProjekt();
  ASSERT_NE(project, nullptr);
  const std::string query =
      "SELECT PRJ_NAME, PRJ_USER, PRJ_ALIAS, PRJ_REPORT, PRJ_TITLE, PRJ_CLIENT, PRJ_GEOPOS, PRJ_FDCLNT, PRJ_FDCONT"
      " FROM LOCPRMGR WHERE PRJ_ID = 'DEMO01'";
  const std::string before = sql(query);
  String error;
  // An author made of a blank counts as missing. The call returns false with a message, and
  // neither the table nor the project object has taken the new name.
  EXPECT_FALSE(loose->ModifyProject(*project, u"Renamed", u" ", u"ALIAS", {}, error));
  EXPECT_EQ(error, GetMessage(2008));
  EXPECT_EQ(sql(query), before);
  EXPECT_EQ(project->ProjectParams()->PrjName(), u"Demo project");

  ASSERT_TRUE(loose->ModifyProject(*project, u"Renamed", u"Ann", u"ALIAS",
                                   {u"R1", u"T1", u"C1", u"G1", u"F1", u"F2"}, error))
      << ToUtf8(error);
  // sqlite3 separates the columns by a bar and ends the row with a line feed. The order is that of
  // the query above, so exchanged texts would be noticed.
  EXPECT_EQ(sql(query), "Renamed|Ann|ALIAS|R1|T1|C1|G1|F1|F2\n");
  EXPECT_EQ(node->ProjectParams->PrjName(), u"Renamed");
  // The node's parameters must follow the table without being read again.
  EXPECT_EQ(node->ProjectParams->EnhancedProjectParams()->GetItems(),
            (std::vector<String>{u"R1", u"T1", u"C1", u"G1", u"F1", u"F2"}));
}

// The all-objects query of the demo project, expanded, and its first object.
struct DemoObjects {
  // The three are filled from the top down, so a null means that the search stopped at that level.
  TSOMDB_Objects* Folder = nullptr;
  TSOMDB_ObjectQuery* Query = nullptr;
  TSOMDB_Object* Object = nullptr;
};
// Returns what was found up to the first failing step. Object is set last, so a caller that checks
// it for null has checked the other two as well. The project must be expanded already.
DemoObjects ExpandDemoObjects(TSOMDB_Project& project) {
  DemoObjects found;
  found.Folder = dynamic_cast<TSOMDB_Objects*>(project.GetLocationsNode());
  if (!found.Folder || !found.Folder->ExpandNode()) return found;
  // The empty descriptor stands for the query of all objects, without an object type.
  found.Query = dynamic_cast<TSOMDB_ObjectQuery*>(found.Folder->GetDescLocQuery(String()));
  if (!found.Query || !found.Query->ExpandNode()) return found;
  for (TSOM_Elementar* child : Children(*found.Query))
    if ((found.Object = dynamic_cast<TSOMDB_Object*>(child))) break;
  return found;
}

// A web-map page builder whose page is "MAP:" and the markers.
struct TestMapBuilder : TSQ_MapPageBuilder {
  // 4326 is the EPSG code of WGS 84, the system of longitude and latitude that web maps take for
  // their markers.
  int32_t GetEPSGCode() const override { return 4326; }
  String PrepareGoogleMapHTML(bool& showMessageOnly, std::vector<String>& tempFiles) const override {
    (void)tempFiles;
    showMessageOnly = false;
    // The caller replaces the placeholder by the markers, so whatever follows "MAP:" in a result
    // comes from the node.
    return u"MAP:$%LocationFragment$";
  }
  uint8_t GetMaxConfiguredCount() const override { return 10; }
  // Leaves both coordinates as they are and reports success, so no marker is dropped for a failed
  // conversion.
  bool CoordToGeoCS(int32_t, double&, double&) const override { return true; }
};

TEST_F(DatabaseNodesTest, QueryAndObjectNodesGiveTheirMapPages) {
  TSOMDB_Database* demo = Demo();
  ASSERT_TRUE(demo->ExpandNode());
  TSOMDB_Project* project = demo->SearchProjektKnoten(u"DEMO01");
  ASSERT_TRUE(project->ExpandNode());
  DemoObjects objects = ExpandDemoObjects(*project);
  ASSERT_NE(objects.Object, nullptr);
  // The builder is shared by the whole process and is kept here so that it can be put back.
  const std::shared_ptr<const TSQ_MapPageBuilder> previous = SQ_MapPageBuilder();
  SQ_SetMapPageBuilder(std::make_shared<TestMapBuilder>());
  std::vector<String> files;
  // Set to the opposite of the expected value before each call, so an untouched variable does not
  // pass.
  bool messageOnly = true;
  const String all = objects.Query->GetGoogleMapsHtml(messageOnly, files);
  EXPECT_FALSE(messageOnly);
  EXPECT_EQ(all.rfind(u"MAP:", 0), 0u) << ToUtf8(all);
  messageOnly = true;
  const String one = objects.Object->GetGoogleMapsHtml(messageOnly, files);
  EXPECT_FALSE(messageOnly);
  EXPECT_EQ(one.rfind(u"MAP:", 0), 0u) << ToUtf8(one);
  // The page of one object must contain its name, which shows that the marker belongs to this
  // object.
  EXPECT_NE(one.find(objects.Object->GetUserClassName()), String::npos) << ToUtf8(one);
  SQ_SetMapPageBuilder(previous);
  // a query node without a query has no page
  auto lone = TS_Stavix::CreateRoot<TSOMDB_ObjectQuery>();
  messageOnly = false;
  EXPECT_EQ(lone->GetGoogleMapsHtml(messageOnly, files), u"");
}

// A host with the add-objects module window open.
struct AddObjectsWindowHost : TSOM_MethodHost {
  // Reports this one module as open, without a real window.
  bool ModuleIsOpen(TMethodIdent ident) const override { return ident == CWT_ProjectAddObj; }
};

TEST_F(DatabaseNodesTest, ObjectMethodsFollowTheLayerQueriesAndTheOpenWindows) {
  TSOMDB_Database* demo = Demo();
  ASSERT_TRUE(demo->ExpandNode());
  TSOMDB_Project* project = demo->SearchProjektKnoten(u"DEMO01");
  ASSERT_TRUE(project->ExpandNode());
  DemoObjects objects = ExpandDemoObjects(*project);
  ASSERT_NE(objects.Object, nullptr);
  TPJO_Database* db = demo->NodeSDODatabase();
  auto has = [](const std::vector<String>& list, uint16_t msg) {
    return std::find(list.begin(), list.end(), GetMessage(msg)) != list.end();
  };
  // the layer-query manager with the layer-query tables only
  const bool tables = db->HasSLQTabs;
  db->HasSLQTabs = true;
  EXPECT_TRUE(has(Methods(*objects.Folder), 1145));
  db->HasSLQTabs = false;
  EXPECT_FALSE(has(Methods(*objects.Folder), 1145));
  db->HasSLQTabs = tables;
  // an object is not offered for deletion while objects are being added
  ASSERT_TRUE(has(Methods(*objects.Object), 2331));
  AddObjectsWindowHost windows;
  // From here on nodes add their methods to this host. The Methods() helper reads host_ and would
  // not see them, so GetMethodList is called directly.
  TSOM_MethodHostScope scope(&windows);
  objects.Object->GetMethodList();
  bool offered = false;
  for (const auto& m : windows.MethodList) offered = offered || m->MethodName == GetMessage(2331);
  EXPECT_FALSE(offered);
}

// The data entry's view of a measuring point, of its query and of a
// pre-selection below that query: the sample's object type and inventory type.
TEST_F(DatabaseNodesTest, MeasurementNodesGiveTheirDataEntryInformation) {
  TSOMDB_Database* demo = Demo();
  ASSERT_TRUE(demo->ExpandNode());
  TSOMDB_Project* project = demo->SearchProjektKnoten(u"DEMO01");
  ASSERT_TRUE(project->ExpandNode());
  TSOMDB_MesPoint* point = SamplePoint(*project);
  ASSERT_NE(point, nullptr);
  // The query node above the point. Both must give the same information, although the query stands
  // for many samples.
  auto* query = static_cast<TSOMDB_MesQuery*>(point->GetMesQueryKnoten());
  ASSERT_NE(query, nullptr);
  auto presel = TS_Stavix::CreateRoot<TSClass_PreSelection>();
  // The pre-selection is empty. What the new node reports therefore comes from the query above it.
  TSOM_Elementar* selection = query->AddValQueryNode(*presel);
  // The casts give the list one element type, as the nodes are of different classes.
  for (TSOM_Elementar* node : {static_cast<TSOM_Elementar*>(point), static_cast<TSOM_Elementar*>(query), selection}) {
    SCOPED_TRACE(ToUtf8(node->ClassName()));
    auto info = TS_Stavix::CreateRoot<TSClass_DataEditNodeInfo>();
    node->DataEdit_GetNodeInfo(*info, nullptr);
    EXPECT_EQ(info->ObjectTypeDesc(), u"BOREHOLE");
    ASSERT_GE(info->NodeInvTypes()->Count(), 1);
    EXPECT_NE(info->NodeInvTypes()->FindINVType(String(u"PRB")), nullptr);
  }
  // The selection node was added for this test only and is removed from the query again.
  query->TreeViewUI_RemoveChildNode(selection);

  // the entry is named by the measurement description's name of the type,
  // not by the user's translation of it
  TSClass_MeasurementDescription* inv = MEASUREMENTS_DatabaseINV(*demo->NodeSDODatabase());
  ASSERT_NE(inv, nullptr);
  TSClass_MeasurementInvType* samples = inv->GetInvTypes()->FindInvType(u"PRB");
  ASSERT_NE(samples, nullptr);
  ASSERT_NE(samples->DisplayName_LocalizeStrings(), nullptr);
  const String translated = samples->DisplayName_LocalizeStrings()->GetString(UserLanguage());
  // Gives the type a translated name that differs from its own, because with equal names the two
  // sources could not be told apart.
  samples->DisplayName_LocalizeStrings()->SetString(UserLanguage(), u"Translated samples");
  auto info = TS_Stavix::CreateRoot<TSClass_DataEditNodeInfo>();
  point->DataEdit_GetNodeInfo(*info, nullptr);
  // Set back before the assertions, so that a failing one does not leave the changed name behind.
  samples->DisplayName_LocalizeStrings()->SetString(UserLanguage(), translated);
  ASSERT_NE(info->NodeInvTypes()->FindINVType(String(u"PRB")), nullptr);
  EXPECT_EQ(info->NodeInvTypes()->FindINVType(String(u"PRB"))->InvTypeName(),
            inv->GetInvTypes()->GetInvTypeName(u"PRB"));
}

// An object created on the all-objects query node appears below it, marked
// and selected; a type the node may not create gives nothing. The object is
// deleted again through the node.
TEST_F(DatabaseNodesTest, AQueryNodeCreatesAnObjectAndSelectsIt) {
  TSOMDB_Database* demo = Demo();
  ASSERT_TRUE(demo->ExpandNode());
  TSOMDB_Project* project = demo->SearchProjektKnoten(u"DEMO01");
  ASSERT_TRUE(project->ExpandNode());
  DemoObjects objects = ExpandDemoObjects(*project);
  ASSERT_NE(objects.Object, nullptr);
  const size_t before = Children(*objects.Query).size();
  // The query node refuses this type, so no object is written and no node is added.
  EXPECT_FALSE(objects.Query->CreateNewLocation(u"g1gractn"));
  EXPECT_EQ(Children(*objects.Query).size(), before);
  ASSERT_TRUE(objects.Query->CreateNewLocation(u"BOREHOLE"));
  TSOMDB_Object* created = nullptr;
  // The new object is recognised by its mark, as its number is given by the database and not known
  // beforehand.
  for (TSOM_Elementar* child : Children(*objects.Query))
    if (auto* o = dynamic_cast<TSOMDB_Object*>(child); o && o->JustCreatedLoc) created = o;
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(Children(*objects.Query).size(), before + 1);
  EXPECT_TRUE(created->TreeViewUI_NodeIsSelected());
  EXPECT_EQ(created->PrivPRJID, u"DEMO01");
  // The lookup by project and location number must find the new node, or later changes to the
  // object would not reach it.
  EXPECT_EQ(objects.Query->GetLocationNode(u"DEMO01", created->PrivLOCID), created);
  // Removes the object from the database as well. The tests share the Demo file, and several of
  // them count its objects.
  ASSERT_TRUE(objects.Query->DeleteLocation(*created));
  EXPECT_EQ(Children(*objects.Query).size(), before);
}

// The query an object node prepares finds that object alone, run over the
// whole database as its conditions name the project.
TEST_F(DatabaseNodesTest, AnObjectNodePreparesTheQueryOfItsObject) {
  TSOMDB_Database* demo = Demo();
  ASSERT_TRUE(demo->ExpandNode());
  TSOMDB_Project* project = demo->SearchProjektKnoten(u"DEMO01");
  ASSERT_TRUE(project->ExpandNode());
  DemoObjects objects = ExpandDemoObjects(*project);
  ASSERT_NE(objects.Object, nullptr);
  // With a single object in the project, a query without conditions would also find just one.
  ASSERT_GE(Children(*objects.Query).size(), 2u);
  auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  ASSERT_TRUE(objects.Object->PrepareObjectQuery(*query));
  // No project is passed in, so the result is limited only by the conditions that
  // PrepareObjectQuery has set.
  query->ExecuteQuery(*demo->NodeSDODatabase(), nullptr, 0);
  ASSERT_EQ(query->ObjectCount(), 1);
  EXPECT_EQ(query->ObjectAt(0)->PRJID(), objects.Object->PrivPRJID);
  EXPECT_EQ(query->ObjectAt(0)->LocationID(), objects.Object->PrivLOCID);
}

// A new object type's query comes back into the expanded objects folder
// just after the all-objects query, once.
TEST_F(DatabaseNodesTest, ANewObjectTypeReachesTheObjectsFolder) {
  TSOMDB_Database* demo = Demo();
  ASSERT_TRUE(demo->ExpandNode());
  TSOMDB_Project* project = demo->SearchProjektKnoten(u"DEMO01");
  ASSERT_TRUE(project->ExpandNode());
  auto* folder = dynamic_cast<TSOMDB_Objects*>(project->GetLocationsNode());
  ASSERT_NE(folder, nullptr);
  TPJO_PrjDefObj* def = project->GetProjekt()->PrjDEF->QUERREL_HasObjectTypeQuery(u"BOREHOLE");
  ASSERT_NE(def, nullptr);
  folder->CheckForNewLTP(u"BOREHOLE");  // never expanded: nothing
  EXPECT_TRUE(Children(*folder).empty());
  ASSERT_TRUE(folder->ExpandNode());
  // Takes the node away while its definition stays in the project, so that the next call has a
  // query to bring back.
  if (TSOM_Elementar* shown = folder->GetDescLocQuery(u"BOREHOLE")) folder->TreeViewUI_RemoveChildNode(shown);
  ASSERT_EQ(folder->GetDescLocQuery(u"BOREHOLE"), nullptr);
  TSOM_Elementar* all = folder->GetDescLocQuery(String());
  ASSERT_NE(all, nullptr);
  // The descriptor comes in small letters here and must still match the definition for BOREHOLE.
  folder->CheckForNewLTP(u"borehole");
  TSOM_Elementar* added = folder->GetDescLocQuery(u"BOREHOLE");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetObjectPrjDef(), def);
  // A position directly behind the all-objects query, and not at the end of the folder.
  EXPECT_EQ(folder->IndexOf(added), folder->IndexOf(all) + 1);
  // The query is shown now, so a repeated call for the same type must add nothing.
  const size_t count = Children(*folder).size();
  folder->CheckForNewLTP(u"BOREHOLE");
  EXPECT_EQ(Children(*folder).size(), count);
}

// The document links and object paths of an object and of a measuring point.
TEST_F(DatabaseNodesTest, ObjectsAndMeasuringPointsLinkTheirDocuments) {
  TSOMDB_Database* demo = Demo();
  ASSERT_TRUE(demo->ExpandNode());
  TSOMDB_Project* project = demo->SearchProjektKnoten(u"DEMO01");
  ASSERT_TRUE(project->ExpandNode());
  DemoObjects objects = ExpandDemoObjects(*project);
  ASSERT_NE(objects.Object, nullptr);
  TSOM_ADCLinkInfo link;
  ASSERT_TRUE(objects.Object->GetADCLinkInfo(link));
  EXPECT_EQ(link.PRJID, u"DEMO01");
  EXPECT_EQ(link.INVID, objects.Object->INV_ID());
  // The first six characters of an identifier are its project id, which must agree with the
  // project of the link.
  EXPECT_EQ(link.INVID.substr(0, 6), u"DEMO01");
  EXPECT_EQ(link.LinkObjType, TADC_TreeEntryType::AdcTet_Location);
  EXPECT_EQ(link.Database, demo->NodeSDODatabase());
  // The first ten characters hold the project and the location. The ending LOC000 still means the
  // object itself, while PRB001 means a sample, whose documents belong to the measuring point.
  EXPECT_TRUE(objects.Object->IsADCINVID(link.INVID.substr(0, 10) + u"LOC000"));
  EXPECT_FALSE(objects.Object->IsADCINVID(link.INVID.substr(0, 10) + u"PRB001"));

  TSOMDB_MesPoint* point = SamplePoint(*project);
  ASSERT_NE(point, nullptr);
  // The same structure is filled again, so every field checked below must have been overwritten.
  ASSERT_TRUE(point->GetADCLinkInfo(link));
  EXPECT_EQ(link.PRJID, u"DEMO01");
  EXPECT_EQ(link.INVID, u"DEMO010001PRB001");
  EXPECT_EQ(link.LinkObjType, TADC_TreeEntryType::AdcTet_InvId);

  auto path = TS_Stavix::CreateRoot<TSClass_StavixObjectPath>();
  objects.Object->AddStavixObjectPath(*path);
  ASSERT_GE(path->StepCount(), 1);
  // The path runs from the outside inwards, so the object is its last step and is named there by
  // its identifier.
  const TSClass_StavixObjectPathItem* last = path->Step(path->StepCount() - 1);
  EXPECT_EQ(last->StavixClassName(), u"DatabaseObject");
  EXPECT_EQ(last->StavixObjectIdentifier(), objects.Object->INV_ID());
}

// The measurement lists that data entry, import and export ask of the nodes:
// the samples of a borehole, the measuring points of the sample query with
// their names, and the data types of their inventory type.
TEST_F(DatabaseNodesTest, NodesListTheirMeasuringPointsAndDataTypes) {
  TSOMDB_Database* demo = Demo();
  ASSERT_TRUE(demo->ExpandNode());
  TSOMDB_Project* project = demo->SearchProjektKnoten(u"DEMO01");
  ASSERT_TRUE(project->ExpandNode());
  TSOMDB_MesPoint* point = SamplePoint(*project);
  ASSERT_NE(point, nullptr);
  auto* query = static_cast<TSOMDB_MesQuery*>(point->GetMesQueryKnoten());
  std::vector<String> names;
  query->MESImport_GetInvIDList(names);
  // A line is the identifier, a tab and the caption shown for the point.
  const String line = String(u"DEMO010001PRB001\t") + point->GetUserClassName();
  EXPECT_NE(std::find(names.begin(), names.end(), line), names.end());
  std::vector<String> queryTypes, pointTypes;
  query->MESExport_GetDataTypesList(queryTypes);
  point->MESExport_GetDataTypesList(pointTypes);
  EXPECT_FALSE(pointTypes.empty());
  EXPECT_EQ(queryTypes, pointTypes);  // every point of the query is a sample

  DemoObjects objects = ExpandDemoObjects(*project);
  TSOMDB_Object* borehole = nullptr;
  // Compares ten characters only, project and location, and leaves the kind of identifier open.
  for (TSOM_Elementar* child : Children(*objects.Query))
    if (auto* o = dynamic_cast<TSOMDB_Object*>(child); o && o->INV_ID().substr(0, 10) == u"DEMO010001") borehole = o;
  ASSERT_NE(borehole, nullptr);
  auto invTypes = TS_Stavix::CreateRoot<TSClass_MESEditInvTypes>();
  // Lists the inventory types that a borehole can have. The call further down needs the entry for
  // the samples from it.
  MEASUREMENTS_GetInvTypes(*demo->NodeSDODatabase(), u"BOREHOLE", *invTypes);
  TSClass_MESEditInvType* samples = invTypes->FindINVType(String(u"PRB"));
  ASSERT_NE(samples, nullptr);
  std::vector<String> invids;
  names.clear();
  // Starts out non-null, so that the null checked afterwards must have been set by the call.
  TS_Stavix* selectors = borehole;
  borehole->MESEdit_GetInvIDList(*samples, invids, selectors, names);
  EXPECT_EQ(selectors, nullptr);
  EXPECT_NE(std::find(invids.begin(), invids.end(), u"DEMO010001PRB001"), invids.end());
  // The two lists belong together entry by entry, so they must have the same length.
  EXPECT_EQ(names.size(), invids.size());
  // the boreholes of the query that keep samples
  names.clear();
  // This list holds the boreholes and not their samples, again as an identifier and a caption
  // parted by a tab.
  objects.Query->MESImportSamples_GetInvIDList(u"BHSAMPLE", names);
  EXPECT_NE(std::find(names.begin(), names.end(), borehole->INV_ID() + u"\t" + borehole->GetUserClassName()),
            names.end());
}

// The descriptor is the text in the last pair of brackets at the outer level. In "Odd [A [B] C]"
// the inner pair belongs to the text, which gives "A [B] C"; "Last [X] and [Y]" gives "Y". Without
// a complete pair the result is empty.
TEST(SystemNodeTexts, BracketDescriptors) {
  struct Case {
    const char16_t* entry;
    const char16_t* descriptor;
  };
  const Case cases[] = {
      {u"Borehole [BOREHOLE]", u"BOREHOLE"},
      {u"Odd [A [B] C]", u"A [B] C"},
      {u"Last [X] and [Y]", u"Y"},
      {u"no brackets", u""},
      {u"unopened]", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(SOMBracketDescriptor(c.entry), c.descriptor) << ToUtf8(c.entry);
}

}  // namespace
}  // namespace stavix
