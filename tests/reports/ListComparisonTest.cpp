// The list-comparison settings: which values a comparison lists (response
// sensitivity, view options), where its parameters come from (by hand,
// from a measurement program, older stored definitions) and what the
// report definition learns from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "measurements/MesReportColumns.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "reports/TS_ListComparison.h"
#include "reports/TS_Report.h"
#include "reports/TS_Reports.h"
#include "ReportTestSupport.h"

namespace stavix {
namespace {

// Checks which measured values a list comparison reports and how its settings choose the
// parameters to compare. The fixture holds one comparison for data type W01 with manual
// parameters; Listed runs it over a throwaway table and returns the values that made it into the
// result. The manual and automatic parameter lists exist side by side, and the source type in Base
// decides which one the comparison uses. Other tests stream the settings, query them through a
// report definition, or read the macro tree built from the result fields.
class ListComparisonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reporttest::RegisterReportClasses();
    lv = TS_Stavix::CreateRoot<TSClass_ListComparison>();
    lv->Base()->SetDataType(u"W01");
    lv->Base()->SetListGroup(u"Drinking water");
    lv->Base()->SetListname(u"Limits");
    lv->Base()->SetParameterSourceType(pms_Manuell);
  }

  // The measured values listed for one parameter over a source of one value per record.
  std::vector<double> Listed(TSClass_ListComparisonParam& param, const std::vector<std::u16string>& values) {
    auto source = TS_Stavix::CreateRoot<TSClass_Table>();
    source->FieldDefs()->AddField(u"W01:SMPNAME", u"C", 40, 0);
    // The value field takes its name from the parameter, which is how the comparison finds the
    // measured values.
    source->FieldDefs()->AddField(param.ParameterName(), u"N", 20, 4);
    for (const auto& v : values) {
      TSClass_Record* r = source->AppendRecord();
      r->SetValue(0, u"S");
      r->SetValue(1, v);
    }
    auto result = TS_Stavix::CreateRoot<TSClass_Table>();
    // The returned index is where the comparison fields start in the result, so each field is
    // addressed as p plus its lcf_ constant. The fields have to be appended before any rows are
    // written.
    const int p = AppendListComparisonFields(*lv, *source, *result);
    ListComparisonRows(nullptr, *source, *lv, p, *result);
    std::vector<double> listed;
    for (int i = 0; i < result->RecordCount(); ++i) listed.push_back(result->GetRecord(i)->GetValueReal(p + lcf_MesParamValue));
    return listed;
  }

  StavixPtr<TSClass_ListComparison> lv;
};

TEST_F(ListComparisonTest, ExceedingValuesAgainstTheResponseSensitivity) {
  struct Case {
    int Sensitivity;
    double ListValue;
    TListComparisonViewOptList ListOpt;
    TListComparisonViewOptNIL NILOpt;
    std::vector<std::u16string> Values;
    std::vector<double> Listed;
  };
  // The sensitivity is a percentage of the list value, and a value has to lie above the resulting
  // limit, not on it. A list value of -1 means that there is none; the list option then has no
  // effect.
  const Case cases[] = {
      // 80 % of 10 is 8: 8.5 exceeds, 8 does not.
      {80, 10, lcmpExceeding_only, lcmpDisplayNILParam, {u"8.5", u"8"}, {8.5}},
      {80, 10, lcmpExceeding_only, lcmpDisplayNILParam, {u"7.99", u"8.01"}, {8.01}},
      // The full list value is not exceeded by itself.
      {100, 10, lcmpExceeding_only, lcmpDisplayNILParam, {u"10", u"10.5"}, {10.5}},
      // All values of a parameter with a list value, empty ones never.
      {80, 10, lcmpAll, lcmpNoDisplayNILParam, {u"1", u"", u"20"}, {1, 20}},
      // Without a list value the NIL option decides.
      {80, -1, lcmpExceeding_only, lcmpDisplayNILParam, {u"3", u""}, {3}},
      {80, -1, lcmpAll, lcmpNoDisplayNILParam, {u"3"}, {}},
  };
  for (const Case& c : cases) {
    // Clearing leaves one parameter per case. The pointer from the previous pass must not be used
    // after this.
    lv->ManualParams()->Clear();
    TSClass_ListComparisonParam* param = lv->ManualParams()->AddParam(u"W01:NO3");
    param->SetSensitivity(uint8_t(c.Sensitivity));
    param->SetViewOptListParam(c.ListOpt);
    param->SetViewOptNILParam(c.NILOpt);
    param->SetListValue(c.ListValue);
    EXPECT_EQ(Listed(*param, c.Values), c.Listed) << "sensitivity " << c.Sensitivity << " list value " << c.ListValue;
  }
}

TEST_F(ListComparisonTest, ANewParameterComparesAtFullSensitivityWithoutAListValue) {
  TSClass_ListComparisonParam* param = lv->ManualParams()->AddParam(u"W01:NO3");
  EXPECT_EQ(param->Sensitivity(), 100);
  EXPECT_EQ(param->ViewOptListParam(), lcmpAll);
  EXPECT_EQ(param->ViewOptNILParam(), lcmpDisplayNILParam);
  // A missing list value is -1 and not 0.
  EXPECT_EQ(param->ListValue(), -1);
  EXPECT_TRUE(param->ListValueUnit().empty());
  // The list value is run-time only: a stored and re-read comparison has none.
  param->SetListValue(50);
  param->SetListValueUnit(u"mg/l");
  // The round trip gives a separate object, so the original still has its 50 afterwards.
  auto back = reporttest::StreamRoundTrip(*lv);
  ASSERT_EQ(back->ParamCount(), 1);
  EXPECT_EQ(back->Param(0).ParameterName(), u"W01:NO3");
  EXPECT_EQ(back->Param(0).ListValue(), -1);
  EXPECT_EQ(lv->Param(0).ListValue(), 50);
}

TEST_F(ListComparisonTest, TheParameterSourceOfNewAndOlderDefinitions) {
  struct Case {
    const char* Name;
    bool WithDataType;
    bool WithoutSourceType;
    TParameterSourceType Expected;
  };
  // A definition stored without a source type gets one from its data type: manual if there is one,
  // automatic if not. A stored source type is kept, so the third case stays automatic despite its
  // data type.
  const Case cases[] = {
      {"older with data type", true, true, pms_Manuell},
      {"older without data type", false, true, pms_Auto},
      {"stored with automatic", true, false, pms_Auto},
  };
  for (const Case& c : cases) {
    auto base = TS_Stavix::CreateRoot<TSClass_ListComparisonBase>();
    EXPECT_EQ(base->ParameterSourceType(), pms_Auto) << "a new base";
    if (c.WithDataType) base->SetDataType(u"W01");
    // Dropping member 4 before saving gives a stream without the source type, as in an older
    // definition.
    if (c.WithoutSourceType) base->FreeObject(4);
    auto back = reporttest::StreamRoundTrip(*base);
    EXPECT_EQ(back->ParameterSourceType(), c.Expected) << c.Name;
  }
}

TEST_F(ListComparisonTest, ParamsFollowTheParameterSource) {
  lv->ManualParams()->AddParam(u"W01:NO3");
  lv->ManualParams()->AddParam(u"W01:PH");
  lv->AutoParams()->Params()->AddParam(u"W01:LF");
  EXPECT_EQ(lv->ParamCount(), 2);
  EXPECT_EQ(lv->Param(1).ParameterName(), u"W01:PH");
  EXPECT_EQ(lv->TreeViewChildNodes(), std::vector<TS_Stavix*>{lv->ManualParams()});
  // Switching the source only selects the other list. Both keep their parameters, so the count
  // goes from 2 to 1.
  lv->Base()->SetParameterSourceType(pms_Auto);
  EXPECT_EQ(lv->Params(), lv->AutoParams()->Params());
  EXPECT_EQ(lv->TreeViewChildNodes(), std::vector<TS_Stavix*>{lv->AutoParams()});
  EXPECT_EQ(lv->ParamCount(), 1);
  // Index 1 was valid for the manual list but lies past the end of the automatic one, which holds
  // a single parameter.
  EXPECT_THROW(lv->Param(1), std::out_of_range);
}

TEST_F(ListComparisonTest, TheAutomaticViewOptionsReachEveryAutomaticParameter) {
  TSClass_ListComparisonAutoParams& autoParams = *lv->AutoParams();
  autoParams.Params()->AddParam(u"W01:NO3");
  autoParams.Params()->AddParam(u"W01:PH");
  // The parameters are added first, so the setters have to pass the option on to entries that
  // already exist.
  autoParams.SetViewOptListParam(lcmpExceeding_only);
  autoParams.SetViewOptNILParam(lcmpNoDisplayNILParam);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(autoParams.Params()->Param(i)->ViewOptListParam(), lcmpExceeding_only);
    EXPECT_EQ(autoParams.Params()->Param(i)->ViewOptNILParam(), lcmpNoDisplayNILParam);
  }
}

TEST_F(ListComparisonTest, AutomaticParametersOutsideAReportElementStayEmpty) {
  lv->Base()->SetParameterSourceType(pms_Auto);
  lv->Base()->SetParameterSource(u"Standard");
  // This leftover entry shows that the check empties the list when there is no report element to
  // fill it from, instead of keeping old parameters.
  lv->AutoParams()->Params()->AddParam(u"W01:OLD");
  lv->CheckAutoParams();
  EXPECT_EQ(lv->ParamCount(), 0);
}

TEST_F(ListComparisonTest, TheReportDefinitionAsksTheComparisonForDataTypeAndProgram) {
  auto report = TS_Stavix::CreateRoot<TSClass_Report>();
  report->SetReportType(grfrp_calculated);
  report->SetCalcReportType(grfcrp_ListCompare);
  auto* comparison = dynamic_cast<TSClass_ListComparison*>(report->ListComparison());
  ASSERT_NE(comparison, nullptr);
  comparison->Base()->SetDataType(u"W01");
  // The lower-case entry shows that the search for duplicates ignores case and leaves the existing
  // spelling alone.
  std::vector<String> types{u"w01"};
  report->GetUsedDatTypes(types);
  EXPECT_EQ(types, std::vector<String>{u"w01"}) << "the data type once";

  String dataType, program;
  // Starting from true makes sure that the false checked below was set by the call.
  bool withSelection = true;
  // The comparison takes only the program name; its data type remains W01. This report has its own
  // comparison, whose source type is still the automatic default, so the program counts.
  EXPECT_TRUE(report->SetMesProgram(u"ignored", u"Standard"));
  EXPECT_EQ(comparison->Base()->ParameterSource(), u"Standard");
  EXPECT_EQ(comparison->Base()->DataType(), u"W01");
  ASSERT_TRUE(report->GetMesProgram(dataType, program, withSelection));
  EXPECT_EQ(dataType, u"W01");
  EXPECT_EQ(program, u"Standard");
  EXPECT_FALSE(withSelection);
  comparison->Base()->SetParameterSourceType(pms_Manuell);
  EXPECT_FALSE(report->GetMesProgram(dataType, program, withSelection)) << "manual parameters name no program";
}

TEST_F(ListComparisonTest, TheResultFieldsAreOfferedAsMacrosSortedByTheirNames) {
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  lv->BuildListComparisonParameters(*tree);
  ASSERT_EQ(tree->GetItems()->Count(), 1);
  TSClass_StavixTreeNode* group = tree->GetItems()->Node(0);
  EXPECT_EQ(group->Text(), GetMessage(3709) + u"   [CALCPARS]");
  ASSERT_EQ(group->GetItems()->Count(), 14);
  EXPECT_EQ(group->GetItems()->Node(0)->Text(), GetMessage(6153) + u"   [W01:SMPNAME]");
  EXPECT_EQ(group->GetItems()->Node(2)->Text(), GetMessage(6167) + u"   [W01:SMPTIME]");
  std::vector<String> names;
  bool listValue = false;
  // The first three nodes have fixed places, with the sample name at 0 and the time at 2. Only the
  // eleven after them are sorted, by displayed text and not by field name.
  for (int i = 3; i < 14; ++i) {
    const String text = group->GetItems()->Node(i)->Text();
    names.push_back(text);
    listValue |= text == GetMessage(3707) + u"   [%LISTVALUE]";
  }
  EXPECT_TRUE(listValue);
  // The comparison has to be strictly less than 0, since is_sorted requires an ordering in which
  // equal texts do not precede each other.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; }));
}

}  // namespace
}  // namespace stavix
