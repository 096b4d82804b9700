// The inventory types of the demo's object types for a measurement entry,
// over the demo that the generator writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DemoSession.h"
#include "ObjectTreeTestSupport.h"
#include "objecttree/MEASUREMENTS_InvTypes.h"
#include "objecttree/TS_DataEditNodeInfo.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "objecttree/TS_MESEditInvTypes.h"
#include "projectstore/PJO_Database.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Each test builds its own demo directory and removes it afterwards, so no test sees data changed
// by another.
class DemoInvTypesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart. Tests in one process
    // share the path, which is why leftovers are removed before generating.
    root_ = fs::temp_directory_path() / ("stavix-somdemo-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // The single quotes keep a temporary path with spaces together as one shell argument. Standard
    // output is dropped, while error output still reaches the test log.
    const std::string command = std::string(STAVIX_SYSDATA) + " '" + root_.string() + "' > /dev/null";
    // A fatal failure here makes gtest skip the test body, so no test opens a half-written demo;
    // TearDown still runs.
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(DemoInvTypesTest, BoreholesOfferTheirSamples) {
  TDevDemoSession session;
  ASSERT_TRUE(session.Open("test", root_.string()));
  TDevDemoSamples demo = session.DemoSamples(1);
  ASSERT_NE(demo.Db, nullptr);
  auto list = TS_Stavix::CreateRoot<TSClass_MESEditInvTypes>();
  MEASUREMENTS_GetInvTypes(*demo.Db, u"BOREHOLE", *list);
  // the samples and the filters (their water readings); the sample table has
  // no coded sign field: no sample types
  ASSERT_EQ(list->Count(), 2);
  // The positions are part of the expectation: FIL comes before PRB.
  EXPECT_EQ(ToUtf8(list->Item(0)->InvTypeDesc()), "FIL");
  EXPECT_EQ(ToUtf8(list->Item(0)->InvTypeName()), "Filters");
  EXPECT_EQ(ToUtf8(list->Item(1)->InvTypeDesc()), "PRB");
  EXPECT_EQ(ToUtf8(list->Item(1)->InvTypeName()), "Samples");
  EXPECT_EQ(list->Item(1)->SampleTypeNumber(), 0);
  // A fresh list is used, so the zero below can't be hidden by entries of the first call.
  auto none = TS_Stavix::CreateRoot<TSClass_MESEditInvTypes>();
  MEASUREMENTS_GetInvTypes(*demo.Db, u"NOSUCHTYPE", *none);
  EXPECT_EQ(none->Count(), 0);
}

TEST_F(DemoInvTypesTest, ObjectNodesReadTheirLocationRegisterOnce) {
  TDevDemoSession session;
  ASSERT_TRUE(session.Open("test", root_.string()));
  TDevDemoSamples demo = session.DemoSamples(1);
  somtest::TestTree tree;
  tree.Root->Kind = TSOMNodeKind::Database;
  tree.Root->Db = demo.Db;
  // The object node gets no database itself; the root above it carries the demo's.
  somtest::TestNode* node = tree.Root->AddChild(TSOMNodeKind::Object, u"B1");
  node->OwnDef = std::make_unique<TPJO_PrjDefObj>();
  node->OwnDef->Obj_TSData = TS_Stavix::CreateRoot(TSClass_SQQuery::StaticClassInfo());
  auto* query = static_cast<TSClass_SQQuery*>(node->OwnDef->Obj_TSData.get());
  query->SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_group);
  auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  params->SetPrjID(u"DEMO01");
  params->SetPrjDatabaseName(u"Demo");
  // The project is registered under the same id, DEMO01, that the object added next refers to.
  query->QueryResult()->CheckAddProject(*params);
  node->ResultObject = query->QueryResult()->GetObjects()->AddLocationObject(u"DEMO01", 1, u"B1");
  node->LOCREGInfoNeeded();
  EXPECT_FALSE(node->LocReg_LTDesc.empty());
  // The project id and the number 1 padded to four digits give DEMO01 + 0001. What follows these
  // ten characters is left open.
  EXPECT_EQ(ToUtf8(node->LocReg_INVID).substr(0, 10), "DEMO010001");
  EXPECT_FALSE(node->LocReg_X.empty());
  EXPECT_EQ(node->LocReg_X.find(u','), String::npos);  // a point as decimal separator
  // the data entry's view of the object
  auto info = TS_Stavix::CreateRoot<TSClass_DataEditNodeInfo>();
  node->DataEdit_GetResultObjectNodeInfo(*query, *node->ResultObject, *info);
  EXPECT_EQ(info->ObjectTypeDesc(), node->LocReg_LTDesc);
  ASSERT_EQ(info->NodeInvTypes()->Count(), 1);  // the result object's inventory type
  EXPECT_EQ(ToUtf8(info->NodeInvTypes()->Item(0)->InvTypeDesc()), "???");
}

}  // namespace
}  // namespace stavix
