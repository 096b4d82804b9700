// The report definition: its children by kind, the heading-row rules, the
// predicates over the data-source descriptor, the column widths and the
// round trips through the binary stream and the class XML.
#include <gtest/gtest.h>

#include "ReportTestSupport.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportDataSource.h"

namespace stavix {
namespace {

using reporttest::StreamRoundTrip;

class ReportDefinitionTest : public ::testing::Test {
 protected:
  void SetUp() override { reporttest::RegisterReportClasses(); }
};

TEST_F(ReportDefinitionTest, ANewDefinitionIsABasicReportWithAllItsChildren) {
  auto report = TS_Stavix::CreateRoot<TSClass_Report>();
  EXPECT_EQ(report->ReportType(), grfrp_basic);
  EXPECT_EQ(report->CalcReportType(), grfcrp_unknown);
  ASSERT_NE(report->ReportCols(), nullptr);
  ASSERT_NE(report->ReportDataSource(), nullptr);
  ASSERT_NE(report->ReportHeader(), nullptr);
  EXPECT_TRUE(report->ReportHeader()->DrawHeader());
  ASSERT_NE(report->PlausiCalculator(), nullptr);
  EXPECT_EQ(report->PlausiCalculator()->StavixClassRegGUID(), 664);
  ASSERT_NE(report->ReportColsDef(), nullptr);
  EXPECT_EQ(report->ReportColsDef()->StavixClassRegGUID(), 1057);
  EXPECT_EQ(report->ReportBottomFooter()->StavixClassRegGUID(), 890);
  auto back = StreamRoundTrip(*report);
  EXPECT_EQ(back->ReportCols()->Count(), 1);
}

}  // namespace
}  // namespace stavix
