// The column definition settings of a report: defaults of a new object,
// storing and reading them back with their class ids.
#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "reports/TS_ReportColsDef.h"
#include "reports/TS_Reports.h"

namespace stavix {
namespace {

class ReportColsDefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddReportClasses();
  }
};

TEST_F(ReportColsDefTest, NewDefinitionTakesTheColumnsWrittenByHand) {
  auto def = TS_Stavix::CreateRoot<TSClass_ReportColsDef>();
  EXPECT_EQ(def->ReportWidthFixed(), 1000);
  EXPECT_FALSE(def->UseReportWidthFixed());
  EXPECT_EQ(def->ReportHorizontalAlign(), TReportHorizontalAlign::rha_Left);
  EXPECT_EQ(def->ReportVerticalAlign(), TReportVerticalAlign::rva_Top);
  EXPECT_EQ(def->ColumDefinitionType(), TReportColumDefinitionType::rcdft_Manually);
  const TSClass_ReportColsAutoDef* autoDef = def->ReportColsAutoDef();
  ASSERT_NE(autoDef, nullptr);
  EXPECT_EQ(autoDef->AutoDefHeaderType(), TReportColsAutoDefHeaderType::rpcadh_Short);
  EXPECT_FALSE(autoDef->RemoveTableNames());
  EXPECT_TRUE(autoDef->NumericFormat().empty());
  EXPECT_EQ(def->GetUserClassName(), GetMessage(3224));
  EXPECT_EQ(autoDef->GetUserClassName(), GetMessage(1367));
  EXPECT_EQ(def->GetClassImageIndex(), 71);
  EXPECT_EQ(autoDef->GetClassImageIndex(), 45);
  EXPECT_EQ(GetStavixClassGUID(u"TSClass_ReportColsDef"), 1057);
  EXPECT_EQ(GetStavixClassGUID(u"TSClass_ReportColsAutoDef"), 1179);
}

TEST_F(ReportColsDefTest, StreamRoundTripKeepsEverySetting) {
  auto def = TS_Stavix::CreateRoot<TSClass_ReportColsDef>();
  def->SetReportWidthFixed(1500);
  def->SetUseReportWidthFixed(true);
  def->SetReportHorizontalAlign(TReportHorizontalAlign::rha_Right);
  def->SetReportVerticalAlign(TReportVerticalAlign::rva_Center);
  def->SetColumDefinitionType(TReportColumDefinitionType::rcdft_DataSource);
  TSClass_ReportColsAutoDef& a = *def->ReportColsAutoDef();
  a.SetAutoDefHeaderType(TReportColsAutoDefHeaderType::rpcadh_Long);
  a.SetStringFormat(u"@S");
  a.SetNumericFormat(u"@0.00");
  a.SetDateFormat(u"@dd.mm.yyyy");
  a.SetRemoveTableNames(true);
  a.SetDateTimeFormat(u"@hh:nn");

  TStavixStream s;
  def->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_ReportColsDef>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(back->ReportWidthFixed(), 1500);
  EXPECT_TRUE(back->UseReportWidthFixed());
  EXPECT_EQ(back->ReportHorizontalAlign(), TReportHorizontalAlign::rha_Right);
  EXPECT_EQ(back->ReportVerticalAlign(), TReportVerticalAlign::rva_Center);
  EXPECT_EQ(back->ColumDefinitionType(), TReportColumDefinitionType::rcdft_DataSource);
  const TSClass_ReportColsAutoDef& b = *back->ReportColsAutoDef();
  EXPECT_EQ(b.AutoDefHeaderType(), TReportColsAutoDefHeaderType::rpcadh_Long);
  EXPECT_EQ(b.StringFormat(), u"@S");
  EXPECT_EQ(b.NumericFormat(), u"@0.00");
  EXPECT_EQ(b.DateFormat(), u"@dd.mm.yyyy");
  EXPECT_TRUE(b.RemoveTableNames());
  EXPECT_EQ(b.DateTimeFormat(), u"@hh:nn");
}

}  // namespace
}  // namespace stavix
