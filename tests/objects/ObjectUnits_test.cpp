// Unit conversion of a location object: the conversion type chosen from
// the location-register bits, the conversion of the loaded tables and the
// display formats of the dynamic-unit fields.
#include <gtest/gtest.h>

#include "MacroObjectFixture.h"

namespace stavix {
namespace {

using namespace mactest;

// These two bits of LocRegOptions drive the conversion: kStored marks the stored values as
// imperial, kShown asks for imperial display. With tuc_locreg a conversion is needed only where
// the two bits differ.
constexpr int32_t kStored = 4, kShown = 8;

class ObjectUnits : public MacroObject {
 protected:
  // DEPTH is field 3 of MLAYER and field 2 of MSAMP, hence the two accessors below. Its unit text
  // holds a metric format, 8.3, and an imperial one, 8.1. The layer value 0 is there to show how a
  // zero comes through a conversion.
  void SetUp() override {
    MacroObject::SetUp();
    for (const char16_t* t : {u"MLAYER", u"MSAMP"}) {
      TSClass_FieldDef* fd = Structure(t)->FieldDefs()->FindFieldDef(u"DEPTH");
      fd->SetOption(fob_UnitConversion, true);
      fd->SetField_Unit(u"m@8.3_ft@8.1");
    }
    Record(u"MLAYER", {{3, u"10"}});
    Record(u"MLAYER", {{3, u"0"}});
    Record(u"MSAMP", {{2, u"10"}});
  }
  // Bit 6 of the type options switches dynamic units on. Without it UNITS_CheckConversion leaves
  // the values alone and resets the object to metric.
  void DynamicUnits() { type->SetOptions(type->Options() | (1u << 6)); }
  String Layer(int i) { return o->TABLES_FindTable(u"MLAYER")->GetRecord(i)->GetValue(3); }
  String Sample() { return o->TABLES_FindTable(u"MSAMP")->GetRecord(0)->GetValue(2); }
};

TEST_F(ObjectUnits, ConversionTypeFollowsTheLoadedUnitAndTheRegisterBits) {
  using UT = TUnitType;
  using UC = TUnitConversionType;
  struct Case {
    UT Loaded;
    int32_t Options;
    bool ShowImperial;
    UC Conversion;
  } cases[] = {
      {UT::tuc_original, 0, false, UC::uvc_NoConversion},
      {UT::tuc_original, kStored, true, UC::uvc_NoConversion},
      {UT::tuc_metric, 0, false, UC::uvc_NoConversion},
      {UT::tuc_metric, kStored, false, UC::ucv_Imperial2Metric},
      {UT::tuc_imperial, 0, true, UC::ucv_Metric2Imperial},
      {UT::tuc_imperial, kStored | kShown, true, UC::uvc_NoConversion},
      {UT::tuc_locreg, kShown, true, UC::ucv_Metric2Imperial},
      {UT::tuc_locreg, kStored, false, UC::ucv_Imperial2Metric},
      {UT::tuc_locreg, kStored | kShown, true, UC::uvc_NoConversion},
      {UT::tuc_locreg, 0, false, UC::uvc_NoConversion},
  };
  // A loaded unit of metric or imperial overrides kShown, so only kStored decides whether to
  // convert: metric with kStored set gives Imperial2Metric. The original unit never converts, and
  // its display flag follows kStored.
  for (const Case& c : cases) {
    o->LoadedUnitType = c.Loaded;
    o->LocRegOptions = c.Options;
    o->UNITS_PrepareConversionType();
    EXPECT_EQ(o->ShowImperialUnit, c.ShowImperial) << int(c.Loaded) << " " << c.Options;
    EXPECT_EQ(TUnitConversionType(o->ActConversionType), c.Conversion) << int(c.Loaded) << " " << c.Options;
  }
}

TEST_F(ObjectUnits, WithoutDynamicUnitsTheObjectIsSetToMetric) {
  // The options are 4 + 8 + 1 = 13. The reset clears only the two unit bits, so the 1 must
  // survive.
  o->LocRegOptions = kStored | kShown | 1;
  o->Params()->SetObjectTypeUnits(TStavixObjectTypeUnits::tsotu_imperial);
  o->UNITS_CheckConversion(TUnitType::tuc_imperial, {});
  EXPECT_EQ(o->LocRegOptions, 1);
  EXPECT_EQ(o->Params()->ObjectTypeUnits(), TStavixObjectTypeUnits::tsotu_metric);
  EXPECT_FALSE(o->UnitsConverted);
  EXPECT_EQ(Layer(0), u"10");
}

TEST_F(ObjectUnits, MetricDataLoadedAsImperialAreConvertedAndReadOnly) {
  DynamicUnits();
  o->UNITS_CheckConversion(TUnitType::tuc_imperial, {});
  // 10 m / 0.3048 = 32.808 ft, which the imperial format 8.1 cuts to one decimal. A zero stays a
  // plain 0 without decimals.
  EXPECT_EQ(Layer(0), u"32.8");
  EXPECT_EQ(Layer(1), u"0");
  EXPECT_EQ(Sample(), u"32.8");
  EXPECT_TRUE(o->UnitsConverted);
  EXPECT_TRUE(o->ObjectReadOnly());
  EXPECT_EQ(Structure(u"MLAYER")->FieldDefs()->FindFieldDef(u"DEPTH")->Field_Fmt(), u"8.1");
  // back to metric display
  o->UNITS_PrepareDynamicUnitFldFmt(TUnitType::tuc_metric);
  EXPECT_EQ(Structure(u"MLAYER")->FieldDefs()->FindFieldDef(u"DEPTH")->Field_Fmt(), u"8.3");
}

TEST_F(ObjectUnits, LocRegWithAgreeingBitsConvertsNothing) {
  DynamicUnits();
  o->LocRegOptions = kStored | kShown;
  o->UNITS_CheckConversion(TUnitType::tuc_locreg, {});
  EXPECT_EQ(Layer(0), u"10");
  EXPECT_FALSE(o->ObjectReadOnly());
}

TEST_F(ObjectUnits, ATableSetConvertsOnlyItsTypes) {
  DynamicUnits();
  o->LocRegOptions = kStored;
  // The set names table type 2, so only the layers are converted: 10 ft * 0.3048 = 3.048 m.
  // UnitsConverted is set although the samples keep their value.
  o->UNITS_CheckConversion(TUnitType::tuc_metric, {2});
  EXPECT_EQ(Layer(0), u"3.048");
  EXPECT_EQ(Sample(), u"10");
  EXPECT_TRUE(o->UnitsConverted);
}

TEST_F(ObjectUnits, RegisterOptionsAndPrimaryUnits) {
  // The argument is 4 + 3 = 7, and only the unit bits of it are taken over, which leaves 4.
  o->UNITS_AssignLocRegOpt(kStored | 3);
  EXPECT_EQ(o->LocRegOptions, kStored);
  EXPECT_FALSE(o->ObjectReadOnly());
  EXPECT_TRUE(o->UNITS_LocRegOptImperialUnit());
  EXPECT_FALSE(o->UNITS_ShowLocRegOptImperialUnit());
  EXPECT_EQ(o->Params()->ObjectTypeUnits(), TStavixObjectTypeUnits::tsotu_imperial);
  // Choosing the display unit adds kShown and keeps kStored, while UNITS_SetPrimary below sets or
  // clears both bits together.
  o->UNITS_SetLocRegOptShowUnit(TUnitType::tuc_imperial);
  EXPECT_EQ(o->LocRegOptions, kStored | kShown);
  o->UNITS_SetPrimary(TUnitType::tuc_locreg);
  EXPECT_EQ(o->LocRegOptions, 0);
  EXPECT_EQ(o->Params()->ObjectTypeUnits(), TStavixObjectTypeUnits::tsotu_metric);
  o->UNITS_SetPrimary(TUnitType::tuc_imperial);
  EXPECT_EQ(o->LocRegOptions, kStored | kShown);
}

}  // namespace
}  // namespace stavix
