// The column definition settings of a report: defaults of a new object,
// storing and reading them back with their class ids, inside a report
// definition too (binary stream and class XML, read back by xmllint).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "measurements/MeasurementMethodClasses.h"
#include "reports/TS_PlausiCalculator.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportColsDef.h"
#include "reports/TS_Reports.h"

namespace stavix {
namespace {

// Checks that the settings which define a report's columns survive being stored. The tests change
// a definition, write it to a stream or a class XML file, load it into a newly created object and
// compare the two. A TSClass_ReportColsDef brings its automatic settings along as a child, and
// inside a report it is reached through ReportColsDefOf, next to the plausibility calculator found
// by PlausiCalculatorOf. Classes are registered before any object is created.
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
  // The fixed width holds a value even while UseReportWidthFixed is off; the number and its switch
  // are stored separately.
  EXPECT_EQ(def->ReportWidthFixed(), 1000);
  EXPECT_FALSE(def->UseReportWidthFixed());
  EXPECT_EQ(def->ReportHorizontalAlign(), TReportHorizontalAlign::rha_Left);
  EXPECT_EQ(def->ReportVerticalAlign(), TReportVerticalAlign::rva_Top);
  EXPECT_EQ(def->ColumDefinitionType(), TReportColumDefinitionType::rcdft_Manually);
  const TSClass_ReportColsAutoDef* autoDef = def->ReportColsAutoDef();
  // The child exists as soon as the definition is created. The assertion stops the test here if it
  // does not, since the lines below read through the pointer.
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

// The values set here differ from the defaults checked in the test above, so a setting that is
// lost on the way comes back as its default and fails the comparison. The string, date and
// date-time formats are all different, which would also reveal two formats read in the wrong
// order.
TEST_F(ReportColsDefTest, StreamRoundTripKeepsEverySetting) {
  auto def = TS_Stavix::CreateRoot<TSClass_ReportColsDef>();
  def->SetReportWidthFixed(1500);
  def->SetUseReportWidthFixed(true);
  def->SetReportHorizontalAlign(TReportHorizontalAlign::rha_Right);
  def->SetReportVerticalAlign(TReportVerticalAlign::rva_Center);
  def->SetColumDefinitionType(TReportColumDefinitionType::rcdft_DataSource);
  // The reference points into the definition, so saving the definition is enough to store these
  // settings too.
  TSClass_ReportColsAutoDef& a = *def->ReportColsAutoDef();
  a.SetAutoDefHeaderType(TReportColsAutoDefHeaderType::rpcadh_Long);
  a.SetStringFormat(u"@S");
  a.SetNumericFormat(u"@0.00");
  a.SetDateFormat(u"@dd.mm.yyyy");
  a.SetRemoveTableNames(true);
  a.SetDateTimeFormat(u"@hh:nn");

  TStavixStream s;
  def->SaveStavixClassToStream(s);
  // Loading starts at the current position, which is at the end after saving.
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

TEST_F(ReportColsDefTest, ReportDefinitionKeepsBothChildrenThroughClassXML) {
  // Registered in addition to the classes of SetUp, and before the report is created, because here
  // a whole report with all its children is stored.
  AddMeasurementMethodClasses();
  auto report = TS_Stavix::CreateRoot<TSClass_Report>();
  ReportColsDefOf(*report)->SetColumDefinitionType(TReportColumDefinitionType::rcdft_DataSource);
  // The characters < and & have a meaning of their own in XML. They must be escaped in the file,
  // and the reader must turn them back into the same text; the formula below adds another < and
  // single quotes.
  ReportColsDefOf(*report)->ReportColsAutoDef()->SetNumericFormat(u"@0.0 <&>");
  TSClass_PlausiCalculator& calc = *PlausiCalculatorOf(*report);
  calc.SetPlausiPresentation(TPlausiPresentation::pp_ShowAll);
  TSClass_Plausibility* rule = calc.Plausibilities()->AddRule();
  rule->SetName(u"Low");
  rule->SetFormula(u"$PH$ < 6 AND $NAME$ LIKE 'S%'");

  // The process id in the name keeps test runs that go on at the same time from using the same
  // file.
  const auto path =
      std::filesystem::temp_directory_path() / ("reportcolsdef_" + std::to_string(::getpid()) + ".xml");
  report->SaveToClassXMLFile(path.string());
  // The outside check is optional: where xmllint is not installed the test goes on with its own
  // reader. With --noout the tool prints no document, and its exit status is 0 only when the file
  // could be parsed. The path is quoted for the shell.
  if (std::filesystem::exists("/usr/bin/xmllint")) {
    const std::string cmd = "/usr/bin/xmllint --noout '" + path.string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  auto back = TS_Stavix::CreateRoot<TSClass_Report>();
  back->LoadFromClassXMLFile(path.string());
  // Removed before the first assertion, because a failed ASSERT leaves the test at once and the
  // file would stay behind.
  std::filesystem::remove(path);

  const TSClass_ReportColsDef* def = ReportColsDefOf(*back);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->ColumDefinitionType(), TReportColumDefinitionType::rcdft_DataSource);
  EXPECT_EQ(def->ReportColsAutoDef()->NumericFormat(), u"@0.0 <&>");
  const TSClass_PlausiCalculator* calcBack = PlausiCalculatorOf(*back);
  ASSERT_NE(calcBack, nullptr);
  EXPECT_EQ(calcBack->PlausiPresentation(), TPlausiPresentation::pp_ShowAll);
  ASSERT_EQ(calcBack->Plausibilities()->Count(), 1);
  // The rule is stored below the calculator, which is itself a child of the report, so this value
  // has passed through several levels of the file.
  EXPECT_EQ(calcBack->Plausibilities()->Rule(0)->Formula(), u"$PH$ < 6 AND $NAME$ LIKE 'S%'");
}

}  // namespace
}  // namespace stavix
