// The node base: expansion, refresh, folders, query nodes and images.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ObjectTreeTestSupport.h"
#include "core/Ext_Str.h"
#include "model/TS_SQQuery.h"
#include "queries/TS_SQConfig.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQWhere.h"
#include "objecttree/TS_DataEditNodeInfo.h"
#include "ProjectTestSupport.h"

namespace stavix {
namespace {

using somtest::TestNode;
using somtest::TestTree;

// Converts to UTF-8 so that gtest can compare the value with plain literals and print it readably
// on failure.
std::string S(const String& s) { return ToUtf8(s); }

// Existing children are enough for the expansion to succeed: the hook that would add children is
// not called, yet the node is still shown as expanded.
TEST(NodeExpansionTest, NodeWithChildrenExpandsWithoutAsking) {
  TestTree tree;
  tree.Root->AddChild(TSOMNodeKind::Other, u"present");
  EXPECT_TRUE(tree.Root->ExpandNode());
  EXPECT_EQ(tree.Root->ExpandCalls, 0);
  EXPECT_TRUE(tree.Root->TreeViewUI_TreeNode()->Expanded);
}

// With 0 children added the expansion returns false and the node loses its expandable mark; with 2
// it returns true and both marks are set.
TEST(NodeExpansionTest, ExpansionAddsChildrenOrRefusesAndTurnsChildless) {
  struct Case {
    int children;
    bool allowed;
  } cases[] = {{0, false}, {2, true}};
  for (const Case& c : cases) {
    TestTree tree;
    // Starting from true makes the childless case meaningful: the false seen later must have been
    // set by the expansion.
    tree.View.SetHasChildren(tree.Root->TreeViewUI_TreeNode(), true);
    tree.Root->ChildrenToAdd = c.children;
    EXPECT_EQ(tree.Root->ExpandNode(), c.allowed) << c.children;
    EXPECT_EQ(tree.Root->ExpandCalls, 1);
    TSE_TreeNode* shown = tree.Root->TreeViewUI_TreeNode();
    EXPECT_EQ(shown->HasChildren, c.allowed);
    EXPECT_EQ(shown->Expanded, c.allowed);
    EXPECT_EQ(int(shown->Children.size()), c.children);
    // Back at zero, each begun update of the view has been ended again, whether the expansion was
    // allowed or refused.
    EXPECT_EQ(tree.View.UpdateLevel, 0);
  }
}

// An exception passes through to the caller, but the node has to stay expandable, or the user
// could not try again.
TEST(NodeExpansionTest, FailedExpansionKeepsTheNodeExpandable) {
  TestTree tree;
  // Starting from false shows that the failing expansion itself sets the mark to true.
  tree.View.SetHasChildren(tree.Root->TreeViewUI_TreeNode(), false);
  tree.Root->ThrowOnExpand = true;
  EXPECT_THROW(tree.Root->ExpandNode(), std::runtime_error);
  EXPECT_TRUE(tree.Root->TreeViewUI_TreeNode()->HasChildren);
  // The update of the view is closed on the exception path too; otherwise the count would stay
  // above zero.
  EXPECT_EQ(tree.View.UpdateLevel, 0);
  tree.Root->ThrowOnExpand = false;
  tree.Root->ChildrenToAdd = 1;
  EXPECT_TRUE(tree.Root->ExpandNode());  // a later expansion tries again
}

TEST(NodeRefreshTest, RemovesTheChildrenAndRebuildsThemWhenExpanded) {
  TestTree tree;
  tree.Root->ChildrenToAdd = 2;
  ASSERT_TRUE(tree.Root->ExpandNode());
  // A different number tells a rebuild from other outcomes: kept children would give 2, added ones
  // 5, and a true rebuild gives 3.
  tree.Root->ChildrenToAdd = 3;
  tree.Root->Refresh(false, false);  // expanded before: expanded again
  EXPECT_EQ(tree.Root->Count(), 3);
  EXPECT_EQ(tree.Root->TreeViewUI_TreeNode()->Children.size(), 3u);
  tree.Root->Refresh(false, true);  // no expansion: children gone until the next one
  EXPECT_EQ(tree.Root->Count(), 0);
  EXPECT_TRUE(tree.Root->TreeViewUI_TreeNode()->HasChildren);
  EXPECT_TRUE(tree.Root->TreeViewUI_TreeNode()->Children.empty());
}

// Positions count from 1. DEMO010001BOH000 has BOH at 11 to 13; with 11 or 12 characters the rest
// that exists is returned (B, BO), and with ten or fewer the result is empty, not an error.
TEST(NodeBaseTest, InventoryTypeIsCharacters11To13) {
  struct Case {
    const char16_t* invid;
    const char* type;
  } cases[] = {{u"DEMO010001BOH000", "BOH"}, {u"DEMO010001", ""}, {u"DEMO01000", ""},
               {u"DEMO010001B", "B"},        {u"DEMO010001BO", "BO"}, {u"", ""}};
  TestTree tree;
  for (const Case& c : cases) {
    tree.Root->InvId = c.invid;
    EXPECT_EQ(S(tree.Root->INV_TYPE()), c.type) << S(c.invid);
  }
}

TEST(NodeBaseTest, FindFolderIgnoresTheCaseOfAToZOnly) {
  TestTree tree;
  TestNode* a = tree.Root->AddChild(TSOMNodeKind::Folder, u"a");
  a->Folder = u"Queries/";
  // This folder lies two levels below the root, so finding it shows that the search goes down
  // through the whole branch.
  TestNode* b = a->AddChild(TSOMNodeKind::Folder, u"b");
  b->Folder = u"Größe/";
  EXPECT_EQ(tree.Root->FindFolder(u"queries/"), a);
  // Two things differ here: the capital Ö, and SS in place of ß. Neither is treated as equal.
  EXPECT_EQ(tree.Root->FindFolder(u"GRÖSSE/"), nullptr);
  // G, R and E differ in case and are folded, while ö and ß are the same characters, so the folder
  // is found.
  EXPECT_EQ(tree.Root->FindFolder(u"gRößE/"), b);
  // With ö matching, the ss alone prevents the match: ß is not expanded.
  EXPECT_EQ(tree.Root->FindFolder(u"GRöSSE/"), nullptr);
  EXPECT_EQ(tree.Root->FindFolder(u"GRößE/"), b);
  EXPECT_EQ(tree.Root->FindFolder(u"GRÖßE/"), nullptr);  // Ö and ö differ
  EXPECT_EQ(tree.Root->FindFolder(u"missing/"), nullptr);
}

// An identifier of -1 decides by the configuration flag, with no description given. Otherwise the
// system flag picks the pair 224/225 or 90/193, and the description picks the order: LOCQUERY and
// MESQUERY swap the two images between the views, and LOCGROUP shows the same one in both.
TEST(NodeBaseTest, DefaultQueryImages) {
  struct Case {
    int32_t ident;
    bool config, system;
    const char16_t* desc;
    int32_t object, mes;
  } cases[] = {
      {-1, true, false, u"", 235, 236},      {-1, false, false, u"", 222, 226},
      {5, false, true, u"LOCQUERY", 224, 225}, {5, false, false, u"LOCQUERY", 90, 193},
      {5, false, true, u"MESQUERY", 225, 224}, {5, false, false, u"MESQUERY", 193, 90},
      {5, false, true, u"LOCGROUP", 225, 225}, {5, false, false, u"LOCGROUP", 193, 193},
  };
  for (const Case& c : cases) {
    TPJO_PrjDefObj def;
    def.Obj_Ident = c.ident;
    def.Obj_Config = c.config;
    def.Obj_System = c.system;
    def.Obj_Desc = c.desc;
    // The second argument selects the view, so each definition is asked twice and checked against
    // its own column of the table.
    EXPECT_EQ(TSOM_Elementar::DefaultQueryImage(def, false), c.object) << S(c.desc) << c.system;
    EXPECT_EQ(TSOM_Elementar::DefaultQueryImage(def, true), c.mes) << S(c.desc) << c.system;
  }
}

// A query node with its own definition holding the query.
TSClass_SQQuery* GiveQuery(TestNode& node, TSQ_QueryExecuteType executeType, bool onlyWithResults) {
  node.OwnDef = std::make_unique<TPJO_PrjDefObj>();
  // The object is created from the class info of TSClass_SQQuery, which is what makes the static
  // cast below valid.
  node.OwnDef->Obj_TSData = TS_Stavix::CreateRoot(TSClass_SQQuery::StaticClassInfo());
  auto* query = static_cast<TSClass_SQQuery*>(node.OwnDef->Obj_TSData.get());
  query->SetQueryExecuteType(executeType);
  query->QueryConfig()->ConfigSysExecute()->SetOnlyIfResultsExists(onlyWithResults);
  // The node's definition keeps ownership. The returned pointer is borrowed and must not be used
  // after OwnDef is replaced or the node is gone.
  return query;
}

// Without the restriction to queries with results, the node is shown at once. With it, a query
// with parameters is shown unexecuted, and the others are shown if execution leaves at least one
// object.
TEST(NodeQueryTest, ShowOnlyWithResultsExecutesTheQuery) {
  struct Case {
    bool onlyWithResults;
    TSQ_QueryExecuteType type;
    int objects;
    bool shown;
    bool params = false;
  } cases[] = {
      {true, TSQ_QueryExecuteType::sqqet_sqlselect, 0, true, true},  // parameters: shown unexecuted
      {false, TSQ_QueryExecuteType::sqqet_sqlselect, 0, true},
      {true, TSQ_QueryExecuteType::sqqet_sqlselect, 0, false},  // no database: nothing found
      {true, TSQ_QueryExecuteType::sqqet_group, 0, false},
      {true, TSQ_QueryExecuteType::sqqet_group, 1, true},
  };
  for (const Case& c : cases) {
    TestTree tree;
    TestNode* node = tree.Root->AddChild(TSOMNodeKind::ObjectQuery, u"query");
    TSClass_SQQuery* query = GiveQuery(*node, c.type, c.onlyWithResults);
    // The condition "= :?" has an open value, which is what makes HasParams return true below.
    if (c.params) query->Queries()->UnionQueries()->AddQuery()->Where()->AddOr()->AddAnd(u"LOCID", u"= :?", true);
    for (int i = 0; i < c.objects; ++i)
      query->QueryResult()->GetObjects()->AddLocationObject(String(u"DEMO010001BOH000"), u"B1");
    EXPECT_EQ(query->HasParams(), c.params);
    // A group with one object added by hand is shown, so that object must survive the check, while
    // the empty group is hidden.
    EXPECT_EQ(node->CheckAddQueryToSOM(*query), c.shown) << c.onlyWithResults << int(c.type) << c.objects;
    if (c.params) EXPECT_FALSE(query->IsExecuted());
    // A query that was not executed counts as zero objects.
    EXPECT_EQ(node->QueryObjectCount(), query->IsExecuted() ? c.objects : 0);
  }
}

// GetObjectQuery also writes the template id into the query. The ids SELF, OBJECT and PROJECT
// differ so that the result reveals which node supplied it.
TEST(NodeQueryTest, TemplateObjectFromTheNearestObjectAncestor) {
  TestTree tree;
  tree.Root->Kind = TSOMNodeKind::Project;
  TestNode* object = tree.Root->AddChild(TSOMNodeKind::Object, u"object");
  TestNode* query = object->AddChild(TSOMNodeKind::ObjectQuery, u"query");
  TSClass_SQQuery* q = GiveQuery(*query, TSQ_QueryExecuteType::sqqet_group, false);
  tree.Root->TemplateId = u"PROJECT";
  object->TemplateId = u"OBJECT";
  query->TemplateId = u"SELF";
  EXPECT_EQ(query->GetObjectQuery(), q);
  // The node's own id SELF is passed over; the search starts at its parent.
  EXPECT_EQ(ToUtf8(q->TemplateObjID), "OBJECT");
  // As kind Other, the parent no longer counts, and the search goes on to the project node. The
  // next call replaces OBJECT by PROJECT, so the id is determined anew on each call.
  object->Kind = TSOMNodeKind::Other;
  query->GetObjectQuery();
  EXPECT_EQ(ToUtf8(q->TemplateObjID), "PROJECT");
  object->Kind = TSOMNodeKind::Object;
  EXPECT_EQ(query->GetProjektKnoten(), tree.Root.get());
  // Unlike the template search, this lookup starts with the node itself.
  EXPECT_EQ(query->GetLocQueryKnoten(), query);
  EXPECT_EQ(query->GetDataBaseKnoten(), nullptr);
  EXPECT_FALSE(query->IsChildInTableSetDB());
  EXPECT_TRUE(query->CanModifyQuery());  // a user query outside any database
  // The same node was modifiable a line earlier; changing the query type alone takes that away.
  q->SetQueryType(TSQ_QueryType::sqsqt_AllObjects);
  EXPECT_FALSE(query->CanModifyQuery());
  TestNode* plain = tree.Root->AddChild(TSOMNodeKind::Other, u"plain");
  EXPECT_TRUE(plain->CanModifyQuery());  // no definition
}

TEST(NodeQueryTest, QueryNodesCollectTheirObjects) {
  TestTree tree;
  TestNode* node = tree.Root->AddChild(TSOMNodeKind::ObjectQuery, u"query");
  TSClass_SQQuery* query = GiveQuery(*node, TSQ_QueryExecuteType::sqqet_group, false);
  auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  params->SetPrjID(u"DEMO01");
  query->QueryResult()->CheckAddProject(*params);
  query->QueryResult()->GetObjects()->AddLocationObject(String(u"DEMO010001BOH000"), u"B1");
  query->QueryResult()->GetObjects()->AddLocationObject(String(u"DEMO010002BOH000"), u"B2");
  auto result = TS_Stavix::CreateRoot<TSClass_SQResult>();
  // With false as second argument the result is cleared before the objects are collected, and with
  // true they are appended.
  EXPECT_TRUE(node->AddObjectsToQueryResult(*result, false));
  EXPECT_EQ(result->GetObjects()->Count(), 2);
  // Both objects are already in the result. Duplicates are not added again, so the count stays 2,
  // and the return value reports that nothing was added.
  EXPECT_FALSE(node->AddObjectsToQueryResult(*result, true));  // nothing new to append
  EXPECT_EQ(result->GetObjects()->Count(), 2);
  TestNode* other = tree.Root->AddChild(TSOMNodeKind::Other, u"other");
  EXPECT_TRUE(other->AddObjectsToQueryResult(*result, false));  // cleared, nothing added
  EXPECT_EQ(result->GetObjects()->Count(), 0);
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

using somtest::TestNode;
using somtest::TestTree;

// A host that records what the nodes tell it and may refuse refreshes.
struct RecordingHost : TSOM_MethodHost {
  // These pointers are recorded, not owned. Entries in Freed may refer to destroyed nodes, so
  // compare their addresses and don't dereference them.
  std::vector<TSOM_Elementar*> Freed, Expanding;
  bool Refuse = false;
  void NodeFreed(TSOM_Elementar* node) override { Freed.push_back(node); }
  void NodeExpands(TSOM_Elementar* node) override { Expanding.push_back(node); }
  bool MayRefresh(TMethodIdent* refusing) override {
    // The out parameter is optional and is written on refusal alone; callers may pass null.
    if (Refuse && refusing) *refusing = CWT_GrfMain;
    return !Refuse;
  }
};

TEST(NodeHostTest, FreeingExpandingAndRefusedRefreshReachTheHost) {
  RecordingHost host;
  // The host and its scope are declared before the tree. Locals are destroyed in reverse order, so
  // the tree goes first, and its nodes can still reach a living host.
  TSOM_MethodHostScope scope(&host);
  TestTree tree;
  tree.Root->ChildrenToAdd = 1;
  ASSERT_TRUE(tree.Root->ExpandNode());
  EXPECT_EQ(host.Expanding, (std::vector<TSOM_Elementar*>{tree.Root.get()}));
  // The address is taken while the child exists. After the second refresh it serves for comparison
  // only.
  TSOM_Elementar* child = static_cast<TSOM_Elementar*>(tree.Root->ObjectAt(0));
  host.Refuse = true;
  tree.Root->Refresh(true, false);
  EXPECT_EQ(tree.Root->Count(), 1);  // refused: nothing changed
  EXPECT_TRUE(host.Freed.empty());
  host.Refuse = false;
  // This refresh is permitted and does not expand again, so the one child is freed and reported
  // exactly once.
  tree.Root->Refresh(false, true);
  EXPECT_EQ(host.Freed, (std::vector<TSOM_Elementar*>{child}));
}

// Export as XML is open to object queries and objects, unzipping to object queries alone. The
// other three answers are false for each kind in the table.
TEST(NodeBaseTest, PublicationTestsByNodeKind) {
  struct Case {
    TSOMNodeKind kind;
    bool xml, unzip;
  } cases[] = {{TSOMNodeKind::ObjectQuery, true, true},
               {TSOMNodeKind::Object, true, false},
               {TSOMNodeKind::MesQuery, false, false},
               {TSOMNodeKind::Project, false, false}};
  for (const Case& c : cases) {
    TestTree tree;
    tree.Root->Kind = c.kind;
    EXPECT_EQ(tree.Root->Publication_CanXMLExport(), c.xml) << int(c.kind);
    EXPECT_EQ(tree.Root->Publication_CanUnzipDataSequences(), c.unzip) << int(c.kind);
    EXPECT_FALSE(tree.Root->Publication_CanMesExport());  // no database
    EXPECT_FALSE(tree.Root->Publication_CanAGSExport());
    EXPECT_FALSE(tree.Root->Publication_CanSendData());
  }
  TSOM_MethodHost host;
  TSOM_MethodHostScope scope(&host);
  // The definition links the method to number 159, and the hook below is asked by this number, not
  // by the method's identifier. An object query, allowed above, is therefore refused.
  host.AddDefinition(CWT_XMLExport, 159);
  SOMServices().SolutionHidesMethod = [](int32_t n) { return n == 159; };
  TestTree tree;
  tree.Root->Kind = TSOMNodeKind::ObjectQuery;
  EXPECT_FALSE(tree.Root->Publication_CanXMLExport());  // hidden
  // The services are shared by the whole process, so a hook left in place would hide the method in
  // later tests. The check above is an EXPECT, which lets this line run even when it fails.
  SOMServices().SolutionHidesMethod = nullptr;
}

// Adding PRB twice leaves one entry, and BOH follows at index 1: duplicates are dropped and the
// order of first addition is kept.
TEST(NodeBaseTest, DataEntryInventoryTypesOnce) {
  TestTree tree;
  auto info = TS_Stavix::CreateRoot<TSClass_DataEditNodeInfo>();
  tree.Root->DataEdit_CheckAddMESEditInvType(nullptr, u"PRB", *info);
  tree.Root->DataEdit_CheckAddMESEditInvType(nullptr, u"PRB", *info);
  tree.Root->DataEdit_CheckAddMESEditInvType(nullptr, u"BOH", *info);
  ASSERT_EQ(info->NodeInvTypes()->Count(), 2);
  EXPECT_EQ(ToUtf8(info->NodeInvTypes()->Item(1)->InvTypeDesc()), "BOH");
}

TEST(NodeBaseTest, TheBaseAnswersItsDefaults) {
  prjtest::PrepareProjectStore();
  TestTree tree;
  bool messageOnly = false;
  std::vector<String> files;
  EXPECT_EQ(ToUtf8(tree.Root->GetGoogleMapsHtml(messageOnly, files)),
            "For the selected object no map can be created.");
  EXPECT_TRUE(messageOnly);
  EXPECT_EQ(ToUtf8(tree.Root->GetDetails()), "...");
  TSOM_ADCLinkInfo link;
  // The field is filled beforehand to show that the call empties it even though it returns false.
  link.PRJID = u"X";
  EXPECT_FALSE(tree.Root->GetADCLinkInfo(link));
  EXPECT_TRUE(link.PRJID.empty());
  EXPECT_EQ(tree.Root->DefaultMethod, CWT_Unknown);
  EXPECT_EQ(tree.Root->GetSDODatabase(), nullptr);
  EXPECT_EQ(tree.Root->GetProjekt(), nullptr);
  // Even the variant that needs a project returns null here instead of throwing.
  EXPECT_EQ(tree.Root->NeedProjekt(), nullptr);
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

TEST(NodeFolderTest, FolderNodesMirrorTheSubFolders) {
  namespace fs = std::filesystem;
  const fs::path base = fs::temp_directory_path() / ("stavix-somfolders-" + std::to_string(::getpid()));
  fs::remove_all(base);
  // Creating b before a lets the later check of the order tell sorting by name from the order of
  // creation.
  fs::create_directories(base / "b" / "inner");
  fs::create_directories(base / "a");
  // A plain file must not become a node; the total at the end would reveal it.
  std::ofstream(base / "file.ssq") << "x";
  // The link points back to the base folder, so following it would descend without end.
  fs::create_directory_symlink(base, base / "a" / "loop");  // not followed
  somtest::TestTree tree;
  tree.Root->Folder = FromUtf8(base.string() + "/");
  // The factories are shared, so the registered one is kept and put back right after use, before
  // the first ASSERT that could leave the test early.
  const auto registered = TSOM_Elementar::NodeFactories().Folder;
  TSOM_Elementar::NodeFactories().Folder = [](TSOM_Elementar& parent, const String& folderName) -> TSOM_Elementar* {
    // The parent's collection creates and holds the node; the returned pointer is borrowed.
    auto* node = static_cast<somtest::TestNode*>(parent.AddClassToCollection(somtest::TestNode::StaticClassInfo()));
    node->Kind = TSOMNodeKind::Folder;
    node->Folder = folderName;
    node->Caption = folderName;
    return node;
  };
  tree.Root->AddFolders();
  TSOM_Elementar::NodeFactories().Folder = registered;
  const String root = FromUtf8(base.string());
  // The folder itself is the one child, its sub-folders below it.
  ASSERT_EQ(tree.Root->Count(), 1);
  auto* top = static_cast<TSOM_Elementar*>(tree.Root->ObjectAt(0));
  EXPECT_EQ(top->GetFolderName(), root + u"/");
  ASSERT_EQ(top->Count(), 2);
  // The root and its one child carry the same folder name. The root is returned, so a node is
  // compared before its children.
  EXPECT_EQ(tree.Root->FindFolder(root + u"/"), tree.Root.get());
  TSOM_Elementar* a = tree.Root->FindFolder(root + u"/a/");
  TSOM_Elementar* inner = tree.Root->FindFolder(root + u"/b/inner/");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(a, top->ObjectAt(0));  // by name
  EXPECT_EQ(a->Count(), 0);       // the link back is not followed
  // The five are the root, the base folder below it, a, b and inner. The file and the link add
  // nothing.
  EXPECT_EQ(tree.View.TotalCount(), 5);
  fs::remove_all(base);
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

// A busy host refuses without a message, while a refusing method is reported to the main window.
// The second half checks that queued startup methods come out in order and once.
TEST(MethodHostTest, RefreshHandshakeAndStartupQueue) {
  struct Refusing : TSOM_MethodHost {
    bool Refuse = false;
    bool MayRefresh(TMethodIdent* refusing) override {
      if (Refuse && refusing) *refusing = CWT_GrfMain;
      return !Refuse;
    }
  } host;
  std::vector<TMainWindowRequest> posted;
  // The receiver refers to the local vector, so the previous one must be restored before this test
  // ends. That happens ahead of the ASSERT, which could return early.
  auto previous = SetMainWindowRequestReceiver([&](const TMainWindowRequest& r) { posted.push_back(r); });
  EXPECT_TRUE(host.RefreshHandshake(nullptr, false, false));
  host.Busy = true;
  EXPECT_FALSE(host.RefreshHandshake(nullptr, false, false));
  EXPECT_TRUE(posted.empty());
  host.Busy = false;
  host.Refuse = true;
  EXPECT_FALSE(host.RefreshHandshake(nullptr, false, false));
  SetMainWindowRequestReceiver(previous);
  ASSERT_EQ(posted.size(), 1u);
  // The one request comes from the refusal, not from the busy case, and its argument names the
  // method that refused.
  EXPECT_EQ(posted[0].Code, 2);
  EXPECT_EQ(posted[0].Argument, CWT_GrfMain);

  (void)TakeStartupMethods();
  // The queue was emptied just before, so entries left by other tests can't disturb the size of 2
  // expected below.
  QueueStartupMethod(2, CWT_EGIS_ChooseMap);
  QueueStartupMethod(2, CWT_XMLExportAutomation);
  const std::vector<TQ3_StartupMethod> queued = TakeStartupMethods();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0].MethodParam, 171);
  EXPECT_EQ(queued[1].MethodParam, 189);
  // Taking the methods also removes them, so a second call finds nothing.
  EXPECT_TRUE(TakeStartupMethods().empty());
}

TEST(MethodHostTest, MethodListLookupAndInsertion) {
  TSOM_MethodHost host;
  auto method = [](TMethodIdent id) {
    return std::make_unique<TQ3_Method>(id, MCT_Popup, 0, -1, -1, true, u"m", u"");
  };
  host.AppendMethod(method(CWT_Refresh));
  host.InsertMethod(0, method(CWT_EditData));
  // An index past the end appends, and so does the negative one below. The list grows from Refresh
  // to EditData, Refresh, then gains GrfMain and EGIS at the end.
  host.InsertMethod(7, method(CWT_GrfMain));
  host.InsertMethod(-1, method(CWT_EGIS));
  std::vector<int> order;
  for (const auto& m : host.MethodList) order.push_back(m->MethodIdent);
  EXPECT_EQ(order, (std::vector<int>{CWT_EditData, CWT_Refresh, CWT_GrfMain, CWT_EGIS}));
  EXPECT_EQ(host.FindMethod(CWT_GrfMain), host.MethodList[2].get());
  EXPECT_FALSE(host.HasMethod(CWT_Shutdown));
  // The same method is defined twice on purpose: lookup returns the first entry, number 11 at
  // index 0, and the later 12 doesn't replace it.
  host.AddDefinition(CWT_Refresh, 11);
  host.AddDefinition(CWT_Refresh, 12);
  int index = -1;
  ASSERT_NE(host.FindMethodDefinition(CWT_Refresh, &index), nullptr);
  EXPECT_EQ(host.FindMethodDefinition(CWT_Refresh)->Number, 11);
  EXPECT_EQ(index, 0);
  // GrfMain is in the method list but has no definition; the two lists are searched separately.
  EXPECT_EQ(host.FindMethodDefinition(CWT_GrfMain), nullptr);
}

}  // namespace
}  // namespace stavix
