// The inventory types of the demo's object types for a measurement entry,
// over the demo that the generator writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DemoSession.h"
#include "objecttree/MEASUREMENTS_InvTypes.h"
#include "objecttree/TS_MESEditInvTypes.h"
#include "projectstore/PJO_Database.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

class DemoInvTypesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("stavix-somdemo-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    const std::string command = std::string(STAVIX_SYSDATA) + " '" + root_.string() + "' > /dev/null";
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
  ASSERT_EQ(list->Count(), 1);  // the sample table has no coded sign field: no sample types
  EXPECT_EQ(ToUtf8(list->Item(0)->InvTypeDesc()), "PRB");
  EXPECT_EQ(ToUtf8(list->Item(0)->InvTypeName()), "Samples");
  EXPECT_EQ(list->Item(0)->SampleTypeNumber(), 0);
  auto none = TS_Stavix::CreateRoot<TSClass_MESEditInvTypes>();
  MEASUREMENTS_GetInvTypes(*demo.Db, u"NOSUCHTYPE", *none);
  EXPECT_EQ(none->Count(), 0);
}

}  // namespace
}  // namespace stavix
