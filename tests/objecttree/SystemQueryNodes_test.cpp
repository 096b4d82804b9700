// System-query nodes under a node: order, doubles, removal of empty ones.
#include <gtest/gtest.h>

#include <filesystem>

#include "ObjectTreeTestSupport.h"
#include "ProjectTestSupport.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_SQConfig.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSystemQueries.h"

namespace stavix {
namespace {

using somtest::TestNode;
using somtest::TestTree;

// Each test fills queries_ through Add, hands the collection over with Publish, and then lets a
// root node build its children from the published set. The database, the node factory and the
// published collection are made anew for each test.
class SystemQueryNodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prjtest::PrepareProjectStore();
    file_ = prjtest::TestFileBase("somsys") + ".db";
    std::filesystem::remove(file_);
    db_ = prjtest::NewProjectDatabase(file_);
    // Stands in for the program's own node factory. The node takes ownership of def through
    // OwnDef, so the definition lives as long as the node and the caller must not free it. The
    // caption comes from Obj_Name, which is what the order test reads back.
    TSOM_Elementar::NodeFactories().ObjectQuery = [](TSOM_Elementar& parent, TPJO_PrjDefObj* def, int32_t image) {
      auto* node = static_cast<TestNode*>(parent.AddClassToCollection(TestNode::StaticClassInfo()));
      node->Kind = TSOMNodeKind::ObjectQuery;
      node->Caption = def->Obj_Name;
      node->StateIndex = image;
      node->OwnDef.reset(def);
      return node;
    };
    queries_ = TS_Stavix::CreateRoot<TSClass_SQSystemQueries>();
  }
  void TearDown() override {
    // The published queries and the factory are global, so they are withdrawn here lest a later
    // test see them. The database is closed before its file is removed.
    SetSystemQueries(nullptr);
    TSOM_Elementar::NodeFactories().ObjectQuery = nullptr;
    db_.reset();
    std::filesystem::remove(file_);
  }
  // Returns the query, still owned by queries_, so that a test can set one more property in the
  // same statement.
  TSClass_SQQuery* Add(const char16_t* name, int32_t order, TSQ_QueryParentNodeType parent) {
    auto* sys = static_cast<TSClass_SQSystemQuery*>(
        queries_->AddClassToCollection(TSClass_SQSystemQuery::StaticClassInfo()));
    sys->FileName = String(u"/q/") + name + u".SSQ";
    TSClass_SQQuery* q = sys->GetSQQuery();
    q->SetQueryName(name);
    q->SetQueryType(TSQ_QueryType::sqsqt_SysExecute);
    q->SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_group);
    q->QueryConfig()->ConfigSysExecute()->SetParentNodeType(parent);
    q->QueryConfig()->ConfigSysExecute()->SetOrderID(order);
    return q;
  }
  // Moves the collection out of queries_, which is null afterwards. Add must therefore not be
  // called again in the same test.
  void Publish() {
    SetSystemQueries(std::shared_ptr<const TSClass_SQSystemQueries>(queries_.release(), StavixDeleter()));
  }
  std::string file_;
  std::unique_ptr<TPJO_Database> db_;
  StavixPtr<TSClass_SQSystemQueries> queries_;
};

TEST_F(SystemQueryNodesTest, OneNodePerSortNumberAndNameInOrder) {
  Add(u"Deep", 1, TSQ_QueryParentNodeType::sqqn_Project);
  Add(u"deep", 1, TSQ_QueryParentNodeType::sqqn_Project);  // same number and name: dropped
  Add(u"Deep", 2, TSQ_QueryParentNodeType::sqqn_Project);
  Add(u"Alpha", 2, TSQ_QueryParentNodeType::sqqn_Project);
  Add(u"Other", 0, TSQ_QueryParentNodeType::sqqn_Database);  // another parent kind
  Add(u"Empty", 0, TSQ_QueryParentNodeType::sqqn_Project)->SetOnlyIfResultsExists(true);
  Add(u"Replacing", 0, TSQ_QueryParentNodeType::sqqn_Project)->SetReplaceDefaultStavixQuery(true);
  Publish();
  TestTree tree;
  tree.Root->Kind = TSOMNodeKind::Database;
  tree.Root->Db = db_.get();
  tree.Root->AddSystemQueriesNodes(TSQ_QueryParentNodeType::sqqn_Project,
                                   ResultTypeBit(TSQ_QueryResultType::sqqrt_loc), String());
  std::vector<std::string> shown;
  for (auto& n : tree.Root->TreeViewUI_TreeNode()->Children) shown.push_back(ToUtf8(n->Caption));
  // Number 1 gives one "Deep". Number 2 gives "Alpha" before "Deep", although "Deep" was added
  // first. "Other", "Empty" and "Replacing" leave no node, despite their lower number 0.
  EXPECT_EQ(shown, (std::vector<std::string>{"Deep", "Alpha", "Deep"}));
  ASSERT_EQ(tree.Root->Count(), 3);
  auto* first = static_cast<TestNode*>(tree.Root->ObjectAt(0));
  EXPECT_EQ(first->StateIndex, 235);
  EXPECT_TRUE(first->GetObjectPrjDef()->Obj_Free);
  // Of the two queries that differ only in letter case, the one added first stays: its path has
  // the capital D.
  EXPECT_EQ(ToUtf8(first->GetObjectPrjDef()->Obj_EnhDesc), "/q/Deep.SSQ");
  EXPECT_EQ(ToUtf8(first->GetQueryName()), "Deep");
}

// The query is the same as one that gives a node above; here the root gets no Db, and the call
// must return without adding children.
TEST_F(SystemQueryNodesTest, NothingWithoutADatabase) {
  Add(u"Deep", 1, TSQ_QueryParentNodeType::sqqn_Project);
  Publish();
  TestTree tree;
  tree.Root->AddSystemQueriesNodes(TSQ_QueryParentNodeType::sqqn_Project,
                                   ResultTypeBit(TSQ_QueryResultType::sqqrt_loc), String());
  EXPECT_EQ(tree.Root->Count(), 0);
}

}  // namespace
}  // namespace stavix
