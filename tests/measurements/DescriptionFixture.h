// A real measurement description built in code: two inventory types, a
// complex data type and a simple one.
#pragma once

#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementDataTypeGroup.h"
#include "DataTypeFixture.h"

namespace stavix::test {

class DescriptionTest : public DataTypeTest {
 protected:
  void SetUp() override {
    DataTypeTest::SetUp();
    AddMeasurementDescriptionClasses();
    d = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  }
  void TearDown() override {
    FreeSystemMeasurementDescription();
    DataTypeTest::TearDown();
  }

 public:
  TSClass_MeasurementDataType* AddRoot(const String& descriptor, const String& name) {
    TSClass_MeasurementDataType* dt = d->GetDataTypes()->AddDataType();
    dt->SetDescriptor(descriptor);
    dt->SetDisplayNameCLDefault(name);
    return dt;
  }
  TSClass_MeasurementInvType* AddInvType(const String& descriptor, uint32_t regType,
                                         std::initializer_list<const char16_t*> dataTypes) {
    TSClass_MeasurementInvType* t = d->GetInvTypes()->AddInvType();
    t->SetDescriptor(descriptor);
    t->SetOptions(regType);
    for (const char16_t* s : dataTypes) t->DataTypes()->AddString(s);
    return t;
  }
  // PRB (sample register) lists the complex W01 (with the sub data types
  // W02 and W03) and B01; GWM (location register) lists W01 and its subs.
  void BuildStandard() {
    TSClass_MeasurementDataType* w01 = AddRoot(u"W01", u"Water analysis");
    AddParameterGroup(*w01, u"W01", {u"PH", u"LF"});
    TSClass_MeasurementDataTypeGroup* g = AddDataTypeGroup(*w01, u"Ions", {u"W02", u"W03"});
    for (int i = 0; i < 2; ++i) {
      TSClass_MeasurementDataType* sub = g->MeasurementDataTypes()->DataType(i);
      sub->SetDisplayNameCLDefault(i == 0 ? u"Cations" : u"Anions");
      AddParameterGroup(*sub, sub->Descriptor(), {i == 0 ? u"CA" : u"CL"});
    }
    TSClass_MeasurementDataType* b01 = AddRoot(u"B01", u"Soil probe");
    AddParameterGroup(*b01, u"B01", {u"WG"});
    AddInvType(u"PRB", 3, {u"W01", u"W02", u"W03", u"B01"});
    AddInvType(u"GWM", 1, {u"W01", u"W02", u"W03"});
  }
  StavixPtr<TSClass_MeasurementDescription> d;
};

}  // namespace stavix::test
