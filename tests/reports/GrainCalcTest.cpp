// The derived values of a grain-size curve: characteristic diameters,
// uniformity, conductivity estimates and their validity texts, the fraction
// key number, the soil key name, the DIN 18196 group, Fg, the number forms
// and the macro substitution.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ReportTestSupport.h"
#include "graphics/TS_PolyPoints.h"
#include "measurements/MesChartParams.h"
#include "reports/TS_GrainCalcs.h"
#include "reports/TS_GrainConfiguration.h"
#include "reports/TS_GrainMain.h"

namespace stavix {
namespace {

using Curve = std::vector<std::pair<double, double>>;  // (diameter mm, passing %)

// Holds the calculation object and the chart setup that the tests share. Results arrive as texts
// in the m_ fields of calcs, so most expectations compare formatted strings, not numbers.
class GrainCalcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reporttest::RegisterReportClasses();
    calcs = TS_Stavix::CreateRoot<TSClass_GrainCalcs>();
    setup = TS_Stavix::CreateRoot<TSClass_GrainChartSetup>();
    // Straight lines between the points make characteristic diameters easy to check by hand.
    // Between (0.1, 20) and (1, 100), for example, d50 is 0.1 + 0.9 * 30 / 80 = 0.4375.
    setup->PolyCurve()->SetPolyCurveType(tspdt_linear);
  }
  // Clears the old points first, so the tests can load one curve after another into the same
  // object. This alone is enough for functions that work from the points, such as CalcDIN18196 and
  // CalcKeyName.
  void Fill(const Curve& curve) {
    calcs->ClearValues();
    for (const auto& [d, p] : curve) calcs->AddValue(d, p);
  }
  void Calculate(const Curve& curve) {
    // Loads the curve, then fills the m_ texts. The setup is handed over on each call, so a
    // changed setting takes effect at the next Calculate.
    Fill(curve);
    calcs->CalculateGrainParams(tspdt_linear, 10, setup.get());
  }
  // A curve through (d10, 10) and (d60, 60), from 0 % at d10 / 2 to 100 % at 2 * d60.
  static Curve Through(double d10, double d60) { return {{d10 / 2, 0}, {d10, 10}, {d60, 60}, {d60 * 2, 100}}; }

  StavixPtr<TSClass_GrainCalcs> calcs;
  StavixPtr<TSClass_GrainChartSetup> setup;
};

TEST_F(GrainCalcTest, AnEmptyCurveLeavesEveryTextEmpty) {
  // A leftover text is put in first, to show that calculating without points overwrites results of
  // an earlier curve.
  calcs->m_Hazen = u"old";
  Calculate({});
  for (const String* text : {&calcs->m_KeyNumber, &calcs->m_U, &calcs->m_C, &calcs->m_Hazen, &calcs->m_Seelheim,
                             &calcs->m_Beyer, &calcs->m_BeyerLagerung, &calcs->m_USBR, &calcs->m_d10, &calcs->m_d30,
                             &calcs->m_d50, &calcs->m_d60, &calcs->m_d90})
    EXPECT_EQ(*text, u"");
  EXPECT_EQ(calcs->CalcDIN18196(6, 10, 0, 40, 20), u"");
  EXPECT_EQ(calcs->CalcFg(6, 10, 0), 0);
}

TEST_F(GrainCalcTest, ConductivityEstimatesFollowUniformityAndD10) {
  struct Case {
    double d10, d60;
    const char16_t* U;
    const char16_t* hazen;
    const char16_t* beyer;
    // Tests the packing formula with the setup as created. For d10 0.2 and d60 0.5 it gives the
    // same 4.017E-02 as storage type 1 in BeyerByPackingTakesTheStorageType.
    const char16_t* beyerMediumDense;
    // The values fit 5 + U with a ceiling of 10: U = 2.5 gives 7.5, U = 4 gives 9, and U = 30
    // stays at 10.
    double fg;
  };
  const Case cases[] = {
      // U = 5 exactly still uses 0.0116
      {0.2, 1.0, u"5.0000", u"4.640E-04", u"3.200E-04", u"3.476E-02", 10},
      {0.2, 1.002, u"5.0100", u"U>5", u"3.200E-04", u"3.475E-02", 10},
      {0.2, 0.5, u"2.5000", u"5.560E-04", u"4.000E-04", u"4.017E-02", 7.5},
      {0.05, 0.2, u"4.0000", u"D10<0,1", u"D10<0,06", u"D10<0,06", 9},
      {4, 8, u"2.0000", u"D10>3", u"D10>0,6", u"D10>0,6", 7},
      {0.01, 0.3, u"30.0000", u"U>5", u"D10<0,06", u"U>20", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d60);
    // The last row breaks several limits at once and so fixes which text wins: with d10 0.01 and U
    // 30, Hazen and the packing formula name U, while the plain Beyer estimate names D10.
    Calculate(Through(c.d10, c.d60));
    EXPECT_EQ(calcs->m_U, c.U);
    EXPECT_EQ(calcs->m_Hazen, c.hazen);
    EXPECT_EQ(calcs->m_Beyer, c.beyer);
    EXPECT_EQ(calcs->m_BeyerLagerung, c.beyerMediumDense);
    EXPECT_DOUBLE_EQ(calcs->CalcFg(6, 10, 0), c.fg);
  }
}

TEST_F(GrainCalcTest, ACurveNotReachingTenPercentHasNoUniformity) {
  // The curve starts at 20 %, so there is no point at which 10 % passes: d10 reads 0.0000 and no U
  // can be formed. Diameters within the curve are still found.
  Calculate({{0.1, 20}, {1, 100}});
  EXPECT_EQ(calcs->m_U, u"");
  EXPECT_EQ(calcs->m_Hazen, u"U=0");
  EXPECT_EQ(calcs->m_Beyer, u"U=0");
  EXPECT_EQ(calcs->m_BeyerLagerung, u"U=0");
  EXPECT_EQ(calcs->m_d10, u"0.0000");
  EXPECT_EQ(calcs->m_d50, u"0.4375");
  EXPECT_EQ(calcs->CalcFg(6, 10, 0), 0);
}

TEST_F(GrainCalcTest, BeyerByPackingTakesTheStorageType) {
  const std::pair<uint8_t, const char16_t*> cases[] = {
      {0, u"5.223E-02"}, {1, u"4.017E-02"}, {2, u"3.231E-02"}, {7, u"4.017E-02"}};
  for (const auto& [storage, expected] : cases) {
    // Has to be set before Calculate, which reads it. The value 7 gives the same result as 1, so a
    // number outside the listed ones is treated like that type.
    setup->SetStorageTypeBeyer(storage);
    Calculate(Through(0.2, 0.5));
    EXPECT_EQ(calcs->m_BeyerLagerung, expected) << int(storage);
  }
}

TEST_F(GrainCalcTest, CharacteristicDiametersCurvatureSeelheim) {
  // d10 0.25, d30 0.75, d50 1.25, d60 1.5, d90 2.5
  Calculate({{0.05, 0}, {0.25, 10}, {0.75, 30}, {1.25, 50}, {1.5, 60}, {2.5, 90}, {4, 100}});
  // All five diameters are points of the curve itself, so these expectations do not depend on how
  // the curve runs between its points.
  EXPECT_EQ(calcs->m_d10, u"0.2500");
  EXPECT_EQ(calcs->m_d30, u"0.7500");
  EXPECT_EQ(calcs->m_d50, u"1.2500");
  EXPECT_EQ(calcs->m_d60, u"1.5000");
  EXPECT_EQ(calcs->m_d90, u"2.5000");
  EXPECT_EQ(calcs->m_U, u"6.0000");
  EXPECT_EQ(calcs->m_C, u"1.5000");  // 0.75^2 / (0.25 * 1.5)
  EXPECT_EQ(calcs->m_Seelheim, u"5.578E-03");  // 0.00357 * 1.25^2
}

TEST_F(GrainCalcTest, USBROnlyForFineD10AndD20) {
  Calculate({{0.03, 0}, {0.06, 10}, {0.11, 20}, {1, 100}});
  EXPECT_EQ(calcs->m_USBR, u"2.246E-05");  // 0.0036 * 0.11^2.3
  // Only d10 moves, from 0.06 to 0.0601, while d20 stays at 0.11. The limit for d10 therefore
  // still includes 0.06 itself.
  Calculate({{0.03, 0}, {0.0601, 10}, {0.11, 20}, {1, 100}});
  EXPECT_EQ(calcs->m_USBR, u"");
}

TEST_F(GrainCalcTest, FractionKeyNumber) {
  const std::pair<Curve, const char16_t*> cases[] = {
      // last point 100 % at 40 mm: no stones, the gravel digit closes the sum at 10
      {{{0.001, 2}, {0.002, 5}, {0.063, 20}, {2, 50}, {40, 100}}, u"11350"},
      // sieves only, more than 15 % at 0.063 mm: no key number
      {{{0.063, 20}, {2, 60}, {63, 100}}, u""},
      // sieves only with 15 %: clay 0, the share below the curve's end closes at 10
      {{{0.063, 15}, {2, 60}, {63, 100}}, u"02431"},
      // gravel only: a digit may read 10
      {{{2, 0}, {60, 100}}, u"000100"},
  };
  for (const auto& [curve, expected] : cases) {
    Calculate(curve);
    // The digits stand for clay, silt, sand, gravel and stones and add up to 10, as in 0 + 2 + 4 +
    // 3 + 1. When gravel takes the whole sum, its 10 makes the text six characters long.
    EXPECT_EQ(calcs->m_KeyNumber, expected);
  }
}

// Adds a table of named grain ranges to the curve fixture. It starts empty, so a key name can
// contain only what the test itself adds.
class GrainKeyNameTest : public GrainCalcTest {
 protected:
  void SetUp() override {
    // Must run first: it registers the report classes and creates calcs, which KeyName uses.
    GrainCalcTest::SetUp();
    ident = TS_Stavix::CreateRoot<TSClass_GrainConfIdent>();
    ident->GrainConfIdentRanges()->Clear();
  }
  // The range's values are set by property number: 1 and 2 are its lower and upper diameter, 4 its
  // short name.
  void AddRange(double from, double to, const String& shortName) {
    TS_Stavix* range = ident->GrainConfIdentRanges()->AddClassToCollection(TSClass_GrainConfIdentRange::StaticClassInfo());
    range->SetPVReal(1, from);
    range->SetPVReal(2, to);
    range->SetPVString(4, shortName);
  }
  String KeyName(const Curve& curve) {
    Fill(curve);
    return calcs->CalcKeyName(*ident, 6, 10, 0);
  }
  StavixPtr<TSClass_GrainConfIdent> ident;
};

TEST_F(GrainKeyNameTest, SharesSortedLargestFirstWithSigns) {
  AddRange(0, 0.002, u"T");
  AddRange(0.002, 0.063, u"U");
  AddRange(0.063, 2, u"S");
  // Each share is the difference of the passing percentages at the range's two ends: sand 100 -
  // 40, silt 40 - 10, clay 10 - 0. The largest keeps its capital letter, the others are written
  // small.
  EXPECT_EQ(KeyName({{0.001, 0}, {0.002, 10}, {0.063, 40}, {2, 100}}), u"S(60%),u(30%),t(10%)");
  // a share below 5 % is left out
  EXPECT_EQ(KeyName({{0.001, 0}, {0.002, 3}, {0.063, 40}, {2, 100}}), u"S(60%),u(37%)");
  // Properties 3 and 4 set a threshold and the sign for large shares, 5 and 6 those for small
  // ones. The 60 % lies above 50 and gets the star, the 10 % lies below 15 and gets the
  // apostrophe, and the 30 % gets neither.
  ident->SetPVInt32(3, 50);
  ident->SetPVString(4, u"*");
  ident->SetPVInt32(5, 15);
  ident->SetPVString(6, u"'");
  EXPECT_EQ(KeyName({{0.001, 0}, {0.002, 10}, {0.063, 40}, {2, 100}}), u"S*(60%),u(30%),t'(10%)");
  // the curve ends before the sand range's upper diameter
  ident->SetPVInt32(3, 0);
  // With both thresholds at 0 no sign is added, although the sign texts are still set.
  ident->SetPVInt32(5, 0);
  EXPECT_EQ(KeyName({{0.001, 0}, {0.002, 10}, {0.063, 40}, {1, 90}}), u"S(50%),u(30%),t(10%)");
  EXPECT_EQ(KeyName({}), u"");
}

TEST_F(GrainKeyNameTest, FourEqualSharesListAllNames) {
  AddRange(0, 0.002, u"T");
  AddRange(0.002, 0.063, u"U");
  AddRange(0.063, 2, u"S");
  AddRange(2, 63, u"G");
  // Equal shares keep the order in which the ranges were added, and only the first one is written
  // with a capital.
  EXPECT_EQ(KeyName({{0.001, 0}, {0.002, 25}, {0.063, 50}, {2, 75}, {63, 100}}),
            u"T(25%),u(25%),s(25%),g(25%)");
}

TEST_F(GrainCalcTest, SoilGroupAfterDIN18196) {
  // With 60 % passing at 0.063 mm, the group is decided by the two limits passed in, not by the
  // shape of the curve.
  const Curve fine{{0.001, 10}, {0.063, 60}, {2, 90}, {63, 100}};
  struct Case {
    Curve curve;
    // Ip is flow less roll, and the A quoted in the rows is 0.73 * (flow - 20). For 40 and 20 that
    // gives Ip 20 against A 14.6.
    double flow, roll;
    const char16_t* group;
  };
  const Case cases[] = {
      {fine, 40, 20, u"TM"},    // Ip 20 above A 14.6
      {fine, 40, 38, u"UM"},    // Ip 2
      {fine, 60, 20, u"TA"},    // Ip 40 above A 29.2
      {fine, 60, 45, u"OT"},    // Ip 15 below A 29.2, liquid limit above 50
      {fine, 45, 36, u"OU"},    // Ip 9 below A 18.25
      {fine, 30, 25, u"UL"},    // Ip 5 below A 7.3
      {fine, 25, 20, u""},      // Ip 5 above A 3.65: between the groups
      {fine, 0, 20, u""},       // no liquid limit
      {{{0.063, 2}, {0.25, 10}, {0.75, 30}, {1.5, 60}, {2, 70}, {63, 100}}, 0, 0, u"SW"},
      {{{0.063, 2}, {0.25, 10}, {0.5, 30}, {1.5, 60}, {2, 70}, {63, 100}}, 0, 0, u"SI"},
      {{{0.063, 2}, {0.25, 10}, {0.75, 30}, {1.0, 60}, {2, 70}, {63, 100}}, 0, 0, u"SE"},
      {{{0.063, 10}, {2, 50}, {63, 100}}, 0, 0, u"G U oder T"},
      {{{0.063, 30}, {2, 70}, {63, 100}}, 0, 0, u"S U* oder T*"},
  };
  // The three sand rows differ in U and C: 6 and 1.5 give SW, a d30 of 0.5 lowers C to 0.67 and
  // gives SI, and a d60 of 1.0 lowers U to 4 and gives SE. In the last two rows the fines rise
  // from 10 to 30 %, which adds the stars.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flow << "/" << c.roll);
    Fill(c.curve);
    EXPECT_EQ(calcs->CalcDIN18196(6, 10, 0, c.flow, c.roll), c.group);
  }
}

TEST(GrainNumberForms, ExponentFormHasThreeDecimalsAndTwoExponentDigits) {
  const std::pair<double, const char16_t*> cases[] = {{4.64e-4, u"4.640E-04"},
                                                      {1.5, u"1.500E00"},
                                                      {12346, u"1.235E04"},
                                                      {-0.00216, u"-2.160E-03"},
                                                      {1e-100, u"1.000E-100"}};
  // Unlike printf's %E, a positive exponent has no plus sign. Two exponent digits are the minimum,
  // so 1e-100 keeps all three.
  for (const auto& [value, text] : cases) EXPECT_EQ(GrainFormatExp(value), text);
  // This form drops trailing zeros, while GrainFormatFixed keeps them: 10 stays "10", but 0.3
  // becomes "0.30".
  EXPECT_EQ(GrainFormatUpTo2(7.5), u"7.5");
  EXPECT_EQ(GrainFormatUpTo2(10), u"10");
  EXPECT_EQ(GrainFormatUpTo2(7.456), u"7.46");
  EXPECT_EQ(GrainFormatFixed(0.3, 2), u"0.30");
}

TEST_F(GrainCalcTest, MacrosAreReplacedIgnoringCaseInReportsAndLegends) {
  Fill(Through(0.2, 1.0));
  // Only Fill has run, so GetReportparams has to calculate the values itself. A macro it does not
  // know stays in the text unchanged.
  EXPECT_EQ(calcs->GetReportparams(u"U=$%grain_u$ k=$%GRAINKf_Hazen$ $%GRAIN_U$ $%GRAINExNr$", setup.get()),
            u"U=5.0000 k=4.640E-04 5.0000 $%GRAINExNr$");
  TMesLegendMacroList legend;
  legend.Add(u"m1");
  legend.Add(u"m2");
  legend.Item(0).SetLegendText(u"d60 $%GRAINd60$");
  legend.Item(1).SetLegendText(u"$%GRAININDICATORS$");
  // Replaces the macros in the legend entries themselves, so the results are read back from the
  // same items.
  calcs->CalculateLegendMacros(legend, setup.get());
  EXPECT_EQ(legend.Item(0).LegendText(), u"d60 1.0000");
  EXPECT_EQ(legend.Item(1).LegendText(), calcs->m_KeyNumber);
}

TEST(GrainMacroTables, ChartAndReportOfferTheGrainMacros) {
  const auto& chart = GrainChartLegendMacros();
  ASSERT_EQ(chart.size(), 26u);
  // The tables hold the names with the percent sign but without the enclosing dollar signs that
  // mark a macro in a text.
  EXPECT_EQ(String(chart.front().Macro), u"%GRAININDICATORS");
  EXPECT_EQ(String(chart.back().Macro), u"%GRAINDIN18196");
  EXPECT_EQ(chart.back().CaptionMsg, 9245);
  const auto& groups = GrainReportParameterGroups();
  // Fatal on purpose, because the loop below uses the group index to read the five expected sizes.
  ASSERT_EQ(groups.size(), 5u);
  const size_t sizes[] = {21, 7, 7, 11, 5};
  for (size_t i = 0; i < groups.size(); ++i) EXPECT_EQ(groups[i].Macros.size(), sizes[i]);
}

}  // namespace
}  // namespace stavix
