// List comparisons: the limits taken from a comparison list, which values
// are shown (exceeding, all, parameters without a limit), the list fields
// of a shown row, and the unit conversion of the measured value.
#include <gtest/gtest.h>

#include "DescriptionFixture.h"
#include "measurements/MeasurementCompListClasses.h"
#include "measurements/MesReportColumns.h"
#include "measurements/MesReportInterfaces.h"
#include "measurements/TS_CompList.h"
#include "measurements/TS_CompListGroup.h"
#include "measurements/TS_MesUnits.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

using namespace stavix;
using namespace stavix::test;

namespace {

// Comparison parameter held in memory. The limit and its unit can be written because
// SetListComparisonLimits stores what it finds through these setters; name, sensitivity and
// display options stay as constructed.
class FakeLVParam : public IListComparisonParam {
 public:
  FakeLVParam(String name, uint8_t sensitivity, TListComparisonViewOptList list, TListComparisonViewOptNIL nil,
              double limit, String unit = String())
      : name_(std::move(name)), sensitivity_(sensitivity), list_(list), nil_(nil), limit_(limit), unit_(std::move(unit)) {}
  String ParameterName() const override { return name_; }
  uint8_t Sensitivity() const override { return sensitivity_; }
  TListComparisonViewOptList ViewOptListParam() const override { return list_; }
  TListComparisonViewOptNIL ViewOptNILParam() const override { return nil_; }
  double ListValue() const override { return limit_; }
  void SetListValue(double v) override { limit_ = v; }
  String ListValueUnit() const override { return unit_; }
  void SetListValueUnit(const String& u) override { unit_ = u; }

 private:
  String name_;
  uint8_t sensitivity_;
  TListComparisonViewOptList list_;
  TListComparisonViewOptNIL nil_;
  double limit_;
  String unit_;
};

// The comparison under test: a plain vector of parameters plus the base that names data type,
// group and list. Param answers a reference into the vector, so adding to Params can invalidate
// references taken before; an index out of range throws from at().
class FakeLV : public IListComparison {
 public:
  std::vector<FakeLVParam> Params;
  TListComparisonBase GetBase() const override { return {u"W01", u"Drinking water", u"Limits"}; }
  int ParamCount() const override { return int(Params.size()); }
  IListComparisonParam& Param(int i) override { return Params.at(size_t(i)); }
};

class ListComparisonTest : public DescriptionTest {
 protected:
  // The order matters: the base SetUp comes first, and LF is looked up in W01 after BuildStandard
  // has run, since the result of the lookup is dereferenced without a check. The unit mg/l is the
  // measuring unit that the conversion starts from.
  void SetUp() override {
    DescriptionTest::SetUp();
    AddMeasurementCompListClasses();
    CreateMeasurementUnits();
    BuildStandard();
    d->FindDataType(u"W01")->FIELDDEFS_DATTYPE_FindFieldDef(u"LF")->SetField_Unit(u"mg/l");
  }
  // A source with the sample fields and the parameters PH and LF of W01.
  StavixPtr<TSClass_Table> Source(const std::vector<std::pair<String, String>>& values) {
    // Values are later set by position: 0 name, 1 date, 2 time (left empty), 3 PH, 4 LF. The order
    // of the names below fixes these positions.
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    for (const char16_t* name : {u"W01:SMPNAME", u"W01:SMPDATE", u"W01:SMPTIME", u"W01:PH", u"W01:LF"})
      t->FieldDefs()->AddField(name, u"C", 20, 0);
    for (auto& [ph, lf] : values) {
      TSClass_Record* r = t->AppendRecord();
      r->SetValue(0, u"P1");
      r->SetValue(1, u"01.02.2020");
      r->SetValue(3, ph);
      r->SetValue(4, lf);
    }
    return t;
  }
  // Runs the rows into a result with the comparison's fields; answers p.
  int Run(const TSClass_MeasurementDescription* description, const TSClass_Table& source, FakeLV& lv,
          TSClass_Table& result) {
    // The fields must exist before rows are written. p is the index of the first list field, and
    // the lcf_ constants are offsets added to it.
    const int p = AppendListComparisonFields(lv, source, result);
    ListComparisonRows(description, source, lv, p, result);
    return p;
  }
};

TEST_F(ListComparisonTest, WhichValuesAreShownAndWhatTheyRead) {
  // A limit of -1 stands for no limit, while 0 is a real limit. Fields stays empty for values that
  // are not shown.
  struct Case {
    const char* Name;
    double Limit;
    uint8_t Sensitivity;
    TListComparisonViewOptList List;
    TListComparisonViewOptNIL NIL;
    const char16_t* Value;
    bool Shown;
    // %LISTVALUE %MESVALUE %MESPERCENT %MESFACTOR %LISTVALUESENS %SENSITIVITY %MESPARAMVALUE
    std::vector<String> Fields;
  };
  // The threshold is limit times sensitivity: 10 at 80 % gives 8.00, so 9 exceeds it and 8 does
  // not. Percentage and factor refer to the full limit, 9 / 10 = 90.00 and 0.90. A limit or
  // measured value of 0 leaves both blank, and without a limit the list value, the share and the
  // sensitivity are blank too.
  const std::vector<Case> cases = {
      {"exceeding 80 % of 10", 10, 80, lcmpExceeding_only, lcmpNoDisplayNILParam, u"9", true,
       {u"10.0000", u"9.0000", u"90.00", u"0.90", u"8.00", u"80", u"9.0000"}},
      {"at the share: not exceeding", 10, 80, lcmpExceeding_only, lcmpDisplayNILParam, u"8", false, {}},
      {"not exceeding, all shown", 10, 80, lcmpAll, lcmpNoDisplayNILParam, u"4", true,
       {u"10.0000", u"4.0000", u"40.00", u"0.40", u"8.00", u"80", u"4.0000"}},
      {"measured 0: the text read, no percentage", 10, 80, lcmpAll, lcmpNoDisplayNILParam, u"0.00", true,
       {u"10.0000", u"0.00", u"", u"", u"8.00", u"80", u"0.00"}},
      {"no limit, displayed", -1, 80, lcmpExceeding_only, lcmpDisplayNILParam, u"7.5", true,
       {u"", u"7.5000", u"", u"", u"", u"", u"7.5000"}},
      {"no limit, not displayed", -1, 80, lcmpAll, lcmpNoDisplayNILParam, u"7.5", false, {}},
      {"empty value", 10, 80, lcmpAll, lcmpDisplayNILParam, u"", false, {}},
      {"limit 0: exceeding, no percentage", 0, 50, lcmpExceeding_only, lcmpNoDisplayNILParam, u"2", true,
       {u"0.0000", u"2.0000", u"", u"", u"0.00", u"50", u"2.0000"}},
  };
  for (const Case& c : cases) {
    FakeLV lv;
    lv.Params.emplace_back(u"W01:PH", c.Sensitivity, c.List, c.NIL, c.Limit);
    auto source = Source({{c.Value, u""}});
    auto result = TS_Stavix::CreateRoot<TSClass_Table>();
    // Without a description there are no field definitions to ask, so long and short name are both
    // expected as the qualified W01:PH.
    const int p = Run(nullptr, *source, lv, *result);
    ASSERT_EQ(result->RecordCount(), c.Shown ? 1 : 0) << c.Name;
    if (!c.Shown) continue;
    const TSClass_Record& r = *result->GetRecord(0);
    EXPECT_EQ(r.GetValue(0), u"P1") << c.Name;
    EXPECT_EQ(r.GetValue(p + lcf_MesParamLong), u"W01:PH") << c.Name;
    EXPECT_EQ(r.GetValue(p + lcf_MesParamShort), u"W01:PH") << c.Name;
    // These offsets follow the order of the texts in Case::Fields; both are read with the same
    // index.
    const int fields[] = {lcf_ListValue, lcf_MesValue, lcf_MesPercent, lcf_MesFactor,
                          lcf_ListValueSens, lcf_Sensitivity, lcf_MesParamValue};
    for (size_t i = 0; i < c.Fields.size(); ++i)
      EXPECT_EQ(r.GetValue(p + fields[i]), c.Fields[i]) << c.Name << " field " << i;
  }
}

TEST_F(ListComparisonTest, FieldsAppendedInOrder) {
  FakeLV lv;
  auto source = Source({});
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  result->FieldDefs()->AddField(u"LOCNAME", u"C", 20, 0);
  const int p = AppendListComparisonFields(lv, *source, *result);
  // LOCNAME takes index 0 and the three sample fields 1 to 3, which puts the first list field at
  // 4. The 15 fields in total leave 11 for the list, although lv has no parameters.
  EXPECT_EQ(p, 4);
  const TSClass_FieldDefs& f = *result->FieldDefs();
  ASSERT_EQ(f.Count(), 15);
  EXPECT_EQ(f.Field(1)->Field_Name(), u"W01:SMPNAME");
  EXPECT_EQ(f.Field(2)->Field_Type(), u"D");
  EXPECT_EQ(f.Field(p + lcf_MesValue)->Field_Name(), u"%MESVALUE");
  EXPECT_EQ(f.Field(p + lcf_MesValue)->Field_Fmt(), u"D");
  EXPECT_EQ(f.Field(p + lcf_MesParamUnit)->Field_Name(), u"%MESPARAMUNIT");

  // A date column of type S is carried over with its type and its length of 20 instead of becoming
  // D.
  source->FieldDefs()->FindFieldDef(u"W01:SMPDATE")->SetField_Type(u"S");
  auto stamped = TS_Stavix::CreateRoot<TSClass_Table>();
  AppendListComparisonFields(lv, *source, *stamped);
  EXPECT_EQ(stamped->FieldDefs()->Field(1)->Field_Type(), u"S");
  EXPECT_EQ(stamped->FieldDefs()->Field(1)->Field_Len(), 20);
}

TEST_F(ListComparisonTest, LimitsFromTheListAndUnitConversion) {
  // The list holds LF in µg/l; PH is not in it.
  auto* groups = d->FindDataType(u"W01")->CompareLists();
  ASSERT_NE(groups, nullptr);
  // Group and list carry the names that FakeLV::GetBase answers, by which the limits are looked
  // up.
  TSClass_CompList* list = groups->AddGroup(u"Drinking water")->AddList(u"Limits", u"L");
  // The list gets its own copy of LF, so the change to µg/l leaves the definition in W01 at mg/l.
  auto lfMicro = TS_Stavix::CreateRoot<TSClass_FieldDef>();
  lfMicro->AssignClass(d->FindDataType(u"W01")->FIELDDEFS_DATTYPE_FindFieldDef(u"LF"));
  lfMicro->SetField_Unit(u"µg/l");
  list->AddField(*lfMicro, 1000);

  FakeLV lv;
  lv.Params.emplace_back(u"W01:PH", 80, lcmpAll, lcmpNoDisplayNILParam, -1);
  lv.Params.emplace_back(u"w01:LF", 100, lcmpAll, lcmpNoDisplayNILParam, -1);  // letter case counts
  lv.Params.emplace_back(u"W01:LF", 100, lcmpExceeding_only, lcmpNoDisplayNILParam, -1);
  SetListComparisonLimits(d.get(), lv);
  EXPECT_EQ(lv.Params[0].ListValue(), -1);
  EXPECT_EQ(lv.Params[1].ListValue(), -1);
  EXPECT_EQ(lv.Params[2].ListValue(), 1000);
  EXPECT_EQ(lv.Params[2].ListValueUnit(), u"µg/l");

  // 2 mg/l = 2000 µg/l exceeds 1000 µg/l; 0.5 mg/l does not.
  auto source = Source({{u"7", u"2"}, {u"7", u"0.5"}});
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  FakeLV only;
  // Copied after the limits were set, so it carries 1000 and µg/l into the run.
  only.Params.push_back(lv.Params[2]);
  const int p = Run(d.get(), *source, only, *result);
  ASSERT_EQ(result->RecordCount(), 1);
  const TSClass_Record& r = *result->GetRecord(0);
  EXPECT_EQ(r.GetValue(p + lcf_MesParamLong), u"LF long");
  EXPECT_EQ(r.GetValue(p + lcf_MesParamShort), u"LF");
  EXPECT_EQ(r.GetValue(p + lcf_ListParamUnit), u"µg/l");
  EXPECT_EQ(r.GetValue(p + lcf_ListValue), u"1000.00");
  EXPECT_EQ(r.GetValue(p + lcf_MesValue), u"2000.00");
  // The value in its measuring unit is kept beside the converted one; the percentage is formed
  // from the converted value, 2000 / 1000 = 200.00.
  EXPECT_EQ(r.GetValue(p + lcf_MesParamValue), u"2.00");
  EXPECT_EQ(r.GetValue(p + lcf_MesParamUnit), u"mg/l");
  EXPECT_EQ(r.GetValue(p + lcf_MesPercent), u"200.00");
  EXPECT_EQ(r.GetValue(p + lcf_MesFactor), u"2.00");
}

}  // namespace
