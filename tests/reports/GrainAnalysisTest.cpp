// The sieve, Koehn and hydrometer analyses: recalculation of the sieve
// percentages, the main grain size, the Koehn sieves, the hydrometer's
// temperature correction, Stokes diameter and percentages in sieve,
// hydrometer and combined analyses, and the checks of the input.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_ValidInfo.h"
#include "reports/TS_GrainAnalyses.h"
#include "reports/TS_GrainConfiguration.h"
#include "reports/TS_Reports.h"

using namespace stavix;

namespace {

// A grain-size analysis as the sub-analyses see it: 9 the main sieving, 10
// the hydrometer analysis, 15 the Koehn analysis, 21 the pre-sieving.
class TestGrainOwner : public TS_Stavix, public IGrainAnalysisOwner {
  STAVIX_CLASS(TestGrainOwner, TS_Stavix)
 public:
  // The numbers given here are the keys the getters below pass to GetChild, so the two lists must
  // agree. Main sieving and pre-sieving share one class and differ only by number: 9 against 21.
  // The inherited call comes first, before the children are added.
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_GrainFilterAnalysis>(9);
    InitStavixClass<TSClass_GrainAlluviumAnalysis>(10);
    InitStavixClass<TSClass_GrainKoehnAnalysis>(15);
    InitStavixClass<TSClass_GrainFilterAnalysis>(21);
  }
  // The answers come straight from public fields, so a test can switch the setup in the middle of
  // a run. SieveChecksOfAPreSievedSieveAnalysis does this: the same data passes ClassIsValid
  // before PreSieve is set and fails after it.
  TTrialType GrainAnalysisType() const override { return Type; }
  bool GrainPreSieve() const override { return PreSieve; }
  bool GrainUsesKoehn() const override { return Koehn; }
  TSClass_GrainFilterAnalysis* GrainFilterAnalysis() const override { return GetChild<TSClass_GrainFilterAnalysis>(9); }
  TSClass_GrainFilterAnalysis* GrainPreFilterAnalysis() const override {
    return GetChild<TSClass_GrainFilterAnalysis>(21);
  }
  TSClass_GrainAlluviumAnalysis* Alluvium() const { return GetChild<TSClass_GrainAlluviumAnalysis>(10); }
  TSClass_GrainKoehnAnalysis* KoehnAnalysis() const { return GetChild<TSClass_GrainKoehnAnalysis>(15); }

  // The defaults describe a plain sieve analysis. Hydrometer tests must set Type themselves where
  // it matters, since ClassIsValid of the hydrometer analysis reports nothing for an_Filter.
  TTrialType Type = an_Filter;
  bool PreSieve = false;
  bool Koehn = false;
};
STAVIX_IMPLEMENT_CLASS(TestGrainOwner, TS_Stavix)

class GrainAnalysis : public ::testing::Test {
 protected:
  // Runs before each test on a new fixture object, so sieves, readings and the owner's switches do
  // not carry over from one test to the next. The class tables are registered before the root
  // object is created from them.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddReportClasses();
    owner_ = TS_Stavix::CreateRoot<TestGrainOwner>();
  }
  // MainGrainSize installs a lambda that holds references to its own local variables. The hook
  // outlives the test, so without this reset a later dialog would call into variables that are
  // gone.
  void TearDown() override { MessageDialogHooks().Answer = nullptr; }

  // Sieves (opening, retained mass) from the top, the pan last.
  static void SetSieves(TSClass_GrainFilterAnalysis& a, const std::vector<std::pair<double, double>>& sieves) {
    // Empties the list first, so a test can call this again to replace its sieves. The position in
    // the vector becomes the sieve's index: the first pair is Filter(0), and the last, with
    // opening 0, is the pan.
    TSClass_GrainFilters* filters = a.Filters();
    filters->FreeAll();
    for (const auto& [d, m] : sieves) filters->AddFilter(d, m);
  }
  // Takes a pointer to a getter, so one helper reads whichever column a test names, in sieve order
  // from the top.
  static std::vector<double> Column(const TSClass_GrainFilters& filters, double (TSClass_GrainFilter::*get)() const) {
    std::vector<double> v;
    for (int i = 0; i < filters.Count(); ++i) v.push_back((filters.Filter(i)->*get)());
    return v;
  }
  static void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected) {
    // A fatal assertion leaves only this helper, not the calling test. It is needed here because
    // the loop indexes both vectors by the size of the first.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << "index " << i;
  }

  // A hydrometer analysis ready to calculate: viscosity 0.001 and water
  // density 1 at every temperature, grain density 2.65, a hydrometer with a
  // density scale 0.995-1.03 of length 10 and 1 below it, bulb height 14 and
  // volume 50 over a cylinder cross-section of 25.
  TSClass_GrainAlluviumAnalysis* Hydrometer(double mu = 25) {
    // Returns the child of the current owner_, not a new object. The pointer is good only as long
    // as that owner lives, so a test that replaces owner_ has to call this again.
    TSClass_GrainAlluviumAnalysis* h = owner_->Alluvium();
    TSClass_GrainConfDispersion* agent = h->Dispersion();
    agent->SetName(u"Agent");
    // Multiplying $T$ by 0 still sends the temperature through the formula but keeps the result
    // constant, so expected values can be worked out by hand.
    agent->SetToughness(u"0.001+0*$T$");
    agent->SetDensity(u"1+0*$T$");
    TSClass_GrainConfAreometer* a = h->Areometer();
    a->SetName(u"H1");
    a->SetHeightScale(10);
    a->SetScale(1);
    a->SetHeightBody(14);
    a->SetVolume(50);
    a->SetCrossSectionSurface(25);
    // As densities, these limits span the readings -5 to 30: (0.995 - 1) * 1000 and (1.03 - 1) *
    // 1000. Some tests later enter the same scale as -5 and 30 directly.
    a->SetHeight1(0.995);
    a->SetHeight8(1.03);
    // With the default of 25, a reading of 20 at 20 degrees gives 20 / 25 = 80 %, and a reading of
    // 10 gives 40 %. The percentage tests rest on these two values.
    h->SetMu(mu);
    h->SetMd(50);
    h->SetGrainDensity(2.65);
    h->Readings()->FreeAll();
    return h;
  }
  // Takes the time in seconds and stores it as a fraction of a day, so 60 becomes 60 / 86400. FRho
  // is not set here; tests that need it write it themselves.
  static TSClass_GrainAreometer* AddReading(TSClass_GrainAlluviumAnalysis& h, double seconds, double R, double T) {
    TSClass_GrainAreometer* r = h.Readings()->AddReading();
    r->SetTimeD(seconds / 86400);
    r->SetR(R);
    r->SetT(T);
    return r;
  }

  // Holds the root of the tree. The tests work with raw pointers to its children, which is why
  // they fetch them again after assigning a new root.
  StavixPtr<TestGrainOwner> owner_;
};

// ---------------------------------------------------------------- sieves

TEST_F(GrainAnalysis, SievePercentagesLargestGrainAndPortion) {
  TSClass_GrainFilterAnalysis* a = owner_->GrainFilterAnalysis();
  a->SetNetWeight(200);
  a->SetProbeWeight(200);
  // The masses add up to 200, the net weight, so nothing is left to pass the pan. For the 8 mm
  // sieve: 20 + 40 = 60 retained, 60 / 200 = 30 %, and 70 % passing.
  SetSieves(*a, {{63, 0}, {31.5, 0}, {16, 20}, {8, 40}, {2, 60}, {0.063, 50}, {0, 30}});
  a->RecalcFilterData();
  const TSClass_GrainFilters& f = *a->Filters();
  ExpectNear(Column(f, &TSClass_GrainFilter::RemainderSum), {0, 0, 20, 60, 120, 170, 200});
  ExpectNear(Column(f, &TSClass_GrainFilter::RemainderPercent), {0, 0, 10, 30, 60, 85, 100});
  ExpectNear(Column(f, &TSClass_GrainFilter::PassPercent), {100, 100, 90, 70, 40, 15, 0});
  ExpectNear(Column(f, &TSClass_GrainFilter::PassPercentAll), {100, 100, 90, 70, 40, 15, 0});
  ExpectNear(Column(f, &TSClass_GrainFilter::SingleRemainderPercent), {0, 0, 10, 20, 30, 25, 15});
  EXPECT_DOUBLE_EQ(a->Remainder(), 200);
  EXPECT_DOUBLE_EQ(a->LargestGrain(), 31.5);  // the lowest sieve with nothing above it
  EXPECT_DOUBLE_EQ(a->PortionWeight(), 30);   // the pan, as ProbeWeight equals NetWeight
}

TEST_F(GrainAnalysis, SieveWithoutReferenceWeightKeepsOtherPercentages) {
  TSClass_GrainFilterAnalysis* a = owner_->GrainFilterAnalysis();
  a->SetNetWeight(100);
  SetSieves(*a, {{8, 0}, {2, 10}, {0, 5}});
  // Values other than 0 are entered beforehand to tell a column that is left alone from one that
  // is written. PassPercent goes from 33 to 0, while the 42 and the 17 stay. ProbeWeight is never
  // set in this test.
  a->Filters()->Filter(1)->SetSingleRemainderPercent(42);
  a->Filters()->Filter(1)->SetPassPercentAll(17);
  a->Filters()->Filter(1)->SetPassPercent(33);
  a->RecalcFilterData();
  const TSClass_GrainFilters& f = *a->Filters();
  ExpectNear(Column(f, &TSClass_GrainFilter::PassPercent), {0, 0, 0});
  ExpectNear(Column(f, &TSClass_GrainFilter::RemainderPercent), {0, 0, 0});
  EXPECT_DOUBLE_EQ(f.Filter(1)->SingleRemainderPercent(), 42);
  EXPECT_DOUBLE_EQ(f.Filter(1)->PassPercentAll(), 17);
  EXPECT_DOUBLE_EQ(a->LargestGrain(), 8);
  // Fewer than two sieves: nothing happens.
  SetSieves(*a, {{8, 5}});
  // The one sieve holds 5, yet its running sum stays 0, which shows that the recalculation
  // returned before adding anything up.
  a->RecalcFilterData();
  EXPECT_DOUBLE_EQ(a->Filters()->Filter(0)->RemainderSum(), 0);
}

TEST_F(GrainAnalysis, PreSievingScalesTheMainSievingAndRecalculatesIt) {
  owner_->PreSieve = true;
  TSClass_GrainFilterAnalysis* pre = owner_->GrainPreFilterAnalysis();
  TSClass_GrainFilterAnalysis* main = owner_->GrainFilterAnalysis();
  pre->SetNetWeight(1000);
  pre->SetProbeWeight(1000);
  SetSieves(*pre, {{63, 0}, {31.5, 600}, {0, 400}});
  // The main sieving must have its weights and sieves before the pre-sieving is recalculated,
  // because that call alone brings both up to date. The test never recalculates the main sieving
  // itself.
  main->SetNetWeight(100);
  main->SetProbeWeight(100);
  SetSieves(*main, {{16, 50}, {0, 50}});
  pre->RecalcFilterData();  // the portion becomes the pan's 400 of 1000
  EXPECT_DOUBLE_EQ(pre->PortionWeight(), 400);
  const TSClass_GrainFilters& f = *main->Filters();
  ExpectNear(Column(f, &TSClass_GrainFilter::PassPercent), {50, 0});
  // At 16 mm, 50 % of the main sieving passes. Its material is the 400 of 1000 that reached the
  // pan of the pre-sieving, so the share of the whole is 50 * 0.4 = 20 %.
  ExpectNear(Column(f, &TSClass_GrainFilter::PassPercentAll), {20, 0});
  // The pre-sieving itself is not scaled.
  ExpectNear(Column(*pre->Filters(), &TSClass_GrainFilter::PassPercentAll), {100, 40, 0});
}

TEST_F(GrainAnalysis, MainGrainSize) {
  TSClass_GrainFilterAnalysis* a = owner_->GrainFilterAnalysis();
  a->SetNetWeight(100);
  a->SetProbeWeight(100);
  int questions = 0;
  int answer = mrNo;
  // The hook captures by reference, so assigning to answer further down changes the reply without
  // installing it again. The counter shows whether a dialog came up at all.
  MessageDialogHooks().Answer = [&](const TStavixMessageDialog& d) {
    ++questions;
    EXPECT_EQ(d.Text.find(u"main grain size") != String::npos, true);
    return answer;
  };
  // The standard set with its two exceptions passes without a question.
  std::vector<std::pair<double, double>> standard = {{63, 0}, {31.5, 5}, {16, 5},   {8, 10},     {4, 10},  {2, 10},
                                                     {1, 10}, {0.5, 20}, {0.25, 10}, {0.125, 10}, {0.063, 5}, {0, 5}};
  // Each opening is half the one above it, except for the steps 31.5 to 16 and 0.125 to 0.063 and
  // the pan. RecalcFilterData is not called anywhere in this test, so CalcDg has to manage with
  // the entered masses.
  SetSieves(*a, standard);
  EXPECT_DOUBLE_EQ(a->CalcDg(), (1 + 0.5) / 2);  // the largest fraction, 20 %, lies on the 0.5 sieve
  EXPECT_EQ(questions, 0);
  // Two fractions with the same largest share: the finer one.
  a->Filters()->Filter(9)->SetRemainder(20);  // 0.125
  // Takes back the 10 just added on the 0.125 sieve, so the total stays at 100. Both the 0.5 and
  // the 0.125 sieve now hold 20.
  a->Filters()->Filter(11)->SetRemainder(-5);
  EXPECT_DOUBLE_EQ(a->CalcDg(), (0.25 + 0.125) / 2);
  // A 20 mm sieve in place of the 16 mm one breaks the rule (20 to 8):
  // without a yes the result is 0.
  standard[2] = {20, 5};
  SetSieves(*a, standard);
  EXPECT_EQ(a->CalcDg(), 0);
  EXPECT_EQ(questions, 1);
  // The answer is not remembered: the next call asks again, which brings the count to 2. After a
  // yes the result is the same as for the standard set, because the largest fraction has not
  // moved.
  answer = mrYes;
  EXPECT_DOUBLE_EQ(a->CalcDg(), (1 + 0.5) / 2);
  EXPECT_EQ(questions, 2);
}

TEST_F(GrainAnalysis, SieveChecksOfAPreSievedSieveAnalysis) {
  TSClass_GrainFilterAnalysis* a = owner_->GrainFilterAnalysis();
  a->SetNetWeight(50);
  // The running sums become 10, 30 and 60, and the 60 exceeds the net weight of 50. A new
  // TTS_ValidInfo for every check keeps an earlier error number from showing through.
  SetSieves(*a, {{8, 10}, {2, 20}, {0, 30}});
  a->RecalcFilterData();
  TTS_ValidInfo unchecked;
  EXPECT_TRUE(a->ClassIsValid(unchecked));  // checks only with pre-sieving
  owner_->PreSieve = true;
  TTS_ValidInfo tooMuch;
  EXPECT_FALSE(a->ClassIsValid(tooMuch));
  EXPECT_EQ(tooMuch.ErrorNumber, 5353);
  // Writes the stored sum directly; recalculating afterwards would restore the 30. The sums now
  // read 10, 5, 60. The drop from 10 to 5 is reported although the 60 is still above the net
  // weight.
  a->Filters()->Filter(1)->SetRemainderSum(5);
  TTS_ValidInfo decreasing;
  EXPECT_FALSE(a->ClassIsValid(decreasing));
  EXPECT_EQ(decreasing.ErrorNumber, 5354);
  a->Filters()->FreeAll();
  TTS_ValidInfo none;
  EXPECT_FALSE(a->ClassIsValid(none));
  EXPECT_EQ(none.ErrorNumber, 5367);
}

TEST_F(GrainAnalysis, KoehnSieves) {
  TSClass_GrainKoehnAnalysis* k = owner_->KoehnAnalysis();
  EXPECT_DOUBLE_EQ(k->KoehnPercent(), 1);
  k->SetNetWeight(40);
  TSClass_GrainFilters* filters = k->Filters();
  filters->FreeAll();
  filters->AddFilter(0.063, 4);
  filters->AddFilter(0.02, 12);
  filters->AddFilter(0, 24);
  k->Recalc();
  // The masses 4, 12 and 24 make up the net weight of 40. Retained sums of 4, 16 and 40 are 10, 40
  // and 100 %, which leaves 90, 60 and 0 % passing.
  ExpectNear(Column(*filters, &TSClass_GrainFilter::PassPercent), {90, 60, 0});
  ExpectNear(Column(*filters, &TSClass_GrainFilter::SingleRemainderPercent), {10, 30, 60});
  ExpectNear(Column(*filters, &TSClass_GrainFilter::PassPercentAll), {90, 60, 0});
}

// ---------------------------------------------------------------- hydrometer

TEST_F(GrainAnalysis, TemperatureCorrection) {
  struct Case {
    double T, expected;
  } cases[] = {{20, 0}, {10, -1.27}, {25, 1.03}, {30, 2.32}, {0, -1.49}};
  for (const Case& k : cases) EXPECT_DOUBLE_EQ(TSClass_GrainAlluviumAnalysis::Ct(k.T), k.expected) << k.T;
  // The comparison above treats -0.0 and 0 as equal, so the sign of the zero is tested separately.
  EXPECT_FALSE(std::signbit(TSClass_GrainAlluviumAnalysis::Ct(20)));
}

TEST_F(GrainAnalysis, StokesDiameterOfOneReading) {
  TSClass_GrainAlluviumAnalysis* h = Hydrometer();
  TSClass_GrainAreometer* r = AddReading(*h, 60, 20, 20);
  // Limits are densities: l = (0.995 - 1) * 1000 = -5, g = 35.
  // h = 1 + 10 * (1 - (20 + 5) / 35) + (14 - 50 / 25) * 0.5 = 9.857142857
  // d = sqrt(18.35 * 0.001 / (2.65 - 1) * 9.857142857 / 60) = 0.0427441 mm
  EXPECT_NEAR(h->CalcDiameter(*r), 0.0427441, 1e-6);
  // The full correction counts in the reading: R + 5 lowers the depth by 10/35.
  h->Areometer()->SetFullKorr(5);
  // Correcting 20 to 25 takes 10 * 5 / 35 = 10 / 7 off the depth, which leaves 8.428571. The
  // divisor 1.65 is the grain density 2.65 less the water density 1.
  EXPECT_NEAR(h->CalcDiameter(*r), std::sqrt(18.35 * 0.001 / 1.65 * (9.857142857142858 - 10.0 / 7) / 60), 1e-9);
  // A failing formula gives 0.
  h->Dispersion()->SetToughness(u"0.001*(");
  EXPECT_EQ(h->CalcDiameter(*r), 0);
}

TEST_F(GrainAnalysis, ScaleRepairAndInvalidInterval) {
  TSClass_GrainAlluviumAnalysis* h = Hydrometer();
  TSClass_GrainAreometer* r = AddReading(*h, 60, 20, 20);
  h->Areometer()->SetHeight8(8.4);
  EXPECT_NEAR(h->CalcDiameter(*r), 0.0427441, 1e-6);  // read as 0.995-1.03
  // ReCalc also stores the limits it worked with, so the entered 8.4 is replaced by 1.03.
  h->ReCalc();
  EXPECT_DOUBLE_EQ(h->Areometer()->Height1(), 0.995);
  EXPECT_DOUBLE_EQ(h->Areometer()->Height8(), 1.03);
  // An upper limit below the lower one of 0.995 leaves no usable interval. This raises an
  // exception, unlike a formula that cannot be evaluated, which gives a diameter of 0.
  h->Areometer()->SetHeight8(0.99);
  EXPECT_THROW(h->CalcDiameter(*r), EStavixError);
  // Limits in readings without interval.
  h->Areometer()->SetHeight1(30);
  h->Areometer()->SetHeight8(20);
  EXPECT_THROW(h->CheckinputAreometerReading(*r), EStavixError);
}

TEST_F(GrainAnalysis, ReadingsOutsideTheScaleAreClamped) {
  TSClass_GrainAlluviumAnalysis* h = Hydrometer();
  TSClass_GrainAreometer* r = AddReading(*h, 60, 40, 20);
  // The check corrects the reading in place and returns false when it had to. Both forms of the
  // value are brought to the upper end: 1.04 becomes 1.03, and 40 becomes (1.03 - 1) * 1000 = 30.
  r->FRho = 1.04;
  EXPECT_FALSE(h->CheckinputAreometerReading(*r));
  EXPECT_DOUBLE_EQ(r->FRho, 1.03);
  EXPECT_NEAR(r->R(), 30, 1e-9);
  r->FRho = 1.01;
  r->SetR(10);
  EXPECT_TRUE(h->CheckinputAreometerReading(*r));
  // Limits in readings.
  h->Areometer()->SetHeight1(-5);
  h->Areometer()->SetHeight8(30);
  r->SetR(31);
  // With the limits given as readings, 31 is cut to 30 and the density follows from it: 1 + 30 /
  // 1000 = 1.03, replacing the 1.01 set before.
  EXPECT_FALSE(h->CheckinputAreometerReading(*r));
  EXPECT_DOUBLE_EQ(r->R(), 30);
  EXPECT_DOUBLE_EQ(r->FRho, 1.03);
}

TEST_F(GrainAnalysis, HydrometerPercentagesAloneAndCombined) {
  struct Case {
    const char* name;
    TTrialType type;
    uint8_t singleProbe;
    bool equalDin;
    bool preSieve;
    // The expected shares follow from the inputs: 24 is 80 % of the finest sieve's 30 %, and 6 is
    // a quarter of that. For the single probe, 80 * 1000 / 200 = 400, and 400 * 200 / 1000 = 80.
    double expectedPass, expectedAll;
  };
  // R 20 at 20 deg C (Ct 0) with Mu 25: 80 %. The finest sieve passes 30 %;
  // the sieve analysis's portion is 200 of 1000; the pre-sieving's 1 of 4.
  const Case cases[] = {
      {"hydrometer only", an_Areometer, 0, true, false, 80, 80},
      {"combined, EqualDin", an_Combined, 0, true, false, 80, 24},
      {"combined, EqualDin, pre-sieved", an_Combined, 0, true, true, 80, 6},
      {"combined, EqualDin off", an_Combined, 0, false, false, 80, 30},
      {"combined, single probe", an_Combined, 1, true, false, 400, 80},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new tree for each case keeps results and switches of the previous case out. All child
    // pointers are therefore fetched inside the loop.
    owner_ = TS_Stavix::CreateRoot<TestGrainOwner>();
    owner_->Type = k.type;
    owner_->PreSieve = k.preSieve;
    TSClass_GrainFilterAnalysis* sieve = owner_->GrainFilterAnalysis();
    sieve->SetNetWeight(1000);
    sieve->SetProbeWeight(1000);
    SetSieves(*sieve, {{2, 300}, {0.063, 400}, {0, 300}});
    sieve->RecalcFilterData();
    // Must follow RecalcFilterData, which sets the portion itself: with equal net and probe weight
    // it would be the pan's 300.
    sieve->SetPortionWeight(200);
    ASSERT_DOUBLE_EQ(sieve->Filters()->Filter(1)->PassPercent(), 30);
    TSClass_GrainFilterAnalysis* pre = owner_->GrainPreFilterAnalysis();
    pre->SetProbeWeight(4);
    pre->SetPortionWeight(1);
    TSClass_GrainAlluviumAnalysis* h = Hydrometer();
    h->SetSingleProbe(k.singleProbe);
    h->SetEqualDin(k.equalDin);
    TSClass_GrainAreometer* r = AddReading(*h, 60, 20, 20);
    h->ReCalc();
    EXPECT_NEAR(r->PassPercent(), k.expectedPass, 1e-9);
    EXPECT_NEAR(r->PassPercentAll(), k.expectedAll, 1e-9);
    EXPECT_NEAR(r->Diameter(), 0.0427441, 1e-6);
    // With one reading there is no predecessor, so the difference is taken from 100 %. In the
    // single probe case this is 100 - 400 = -300.
    EXPECT_NEAR(r->SingleRemainderPercent(), 100 - k.expectedPass, 1e-9);
  }
}

TEST_F(GrainAnalysis, EqualDinOffScalesLaterReadingsOnTheFirst) {
  owner_->Type = an_Combined;
  owner_->PreSieve = true;
  TSClass_GrainFilterAnalysis* sieve = owner_->GrainFilterAnalysis();
  sieve->SetProbeWeight(1000);
  sieve->SetNetWeight(1000);
  SetSieves(*sieve, {{2, 300}, {0.063, 400}, {0, 300}});
  sieve->RecalcFilterData();
  TSClass_GrainFilterAnalysis* pre = owner_->GrainPreFilterAnalysis();
  pre->SetProbeWeight(2);
  pre->SetPortionWeight(1);
  TSClass_GrainAlluviumAnalysis* h = Hydrometer();
  // With EqualDin off, the sieve curve fixes the level of the first reading, and the later ones
  // are placed relative to it. The order in which the readings are added therefore matters.
  h->SetEqualDin(false);
  TSClass_GrainAreometer* first = AddReading(*h, 30, 20, 20);   // 80 %
  TSClass_GrainAreometer* second = AddReading(*h, 60, 10, 20);  // 40 %
  h->ReCalc();
  // First: the finest sieve's 30 %, halved by the pre-sieving. Second:
  // 30 - (80 - 40) * 30 / 80 = 15 on the unscaled first reading, halved once.
  EXPECT_NEAR(first->PassPercentAll(), 15, 1e-9);
  EXPECT_NEAR(second->PassPercentAll(), 7.5, 1e-9);
  // This column uses the hydrometer's own percentages, 80 - 40, and not the values scaled to the
  // whole sample.
  EXPECT_NEAR(second->SingleRemainderPercent(), 40, 1e-9);
  // A first reading of 0 % (R 1.27 at 10 deg C, Ct -1.27) divides by
  // nothing: the others take its share.
  first->SetR(1.27);
  first->SetT(10);
  h->ReCalc();
  // Exactly 0 is required, since the next expectation is about the case where the first percentage
  // cannot serve as divisor. The second reading then gets 30 %, halved to 15 by the pre-sieving.
  ASSERT_EQ(first->PassPercent(), 0);
  EXPECT_NEAR(second->PassPercentAll(), 15, 1e-9);
}

TEST_F(GrainAnalysis, SkippedReadingsAndIncompleteInput) {
  TSClass_GrainAlluviumAnalysis* h = Hydrometer();
  owner_->Type = an_Areometer;
  TSClass_GrainAreometer* skipped = AddReading(*h, 0, 30, 20);
  // The reading at time 0 is passed over, so these entered values survive ReCalc. Its 90 % still
  // counts as the predecessor of the next reading.
  skipped->SetPassPercent(90);
  skipped->SetDiameter(7);
  TSClass_GrainAreometer* next = AddReading(*h, 60, 20, 20);
  h->ReCalc();
  EXPECT_DOUBLE_EQ(skipped->Diameter(), 7);
  EXPECT_DOUBLE_EQ(skipped->PassPercent(), 90);
  EXPECT_NEAR(next->SingleRemainderPercent(), 90 - 80, 1e-9);
  // Without a grain density nothing is recalculated.
  next->SetR(10);
  h->SetGrainDensity(0);
  h->ReCalc();
  EXPECT_NEAR(next->PassPercent(), 80, 1e-9);
  h->SetGrainDensity(2.65);
  h->Dispersion()->SetName(u"");
  h->ReCalc();
  EXPECT_NEAR(next->PassPercent(), 80, 1e-9);
}

TEST_F(GrainAnalysis, HydrometerChecksInOrder) {
  owner_->Type = an_Areometer;
  TSClass_GrainAlluviumAnalysis* h = Hydrometer();
  AddReading(*h, 30, 20, 20);
  TSClass_GrainAreometer* second = AddReading(*h, 60, 10, 20);
  // Uses a new info object for each call, so 0 means that this run found nothing.
  auto check = [&] {
    TTS_ValidInfo info;
    h->ClassIsValid(info);
    return info.ErrorNumber;
  };
  EXPECT_EQ(check(), 0);
  // From here on each step adds another error without undoing the earlier ones. The number
  // returned is the newest each time, which pins the order of the checks: a later step here means
  // an earlier check. This first one is a reading that rises from 20 to 25 over time.
  second->SetR(25);
  EXPECT_EQ(check(), 5332);
  second->SetTimeD(10.0 / 86400);
  EXPECT_EQ(check(), 5331);
  h->SetMd(-1);
  EXPECT_EQ(check(), 5430);
  h->SetGrainDensity(0);
  EXPECT_EQ(check(), 5333);
  h->Areometer()->SetName(u"");
  EXPECT_EQ(check(), 5366);
  h->Dispersion()->SetName(u"");
  EXPECT_EQ(check(), 5465);
  // Sieve analyses and analyses over the Koehn sieves accept anything.
  owner_->Koehn = true;
  EXPECT_EQ(check(), 0);
  // Switched off again so that the last expectation depends on Type alone. All the errors entered
  // above are still in place.
  owner_->Koehn = false;
  owner_->Type = an_Filter;
  EXPECT_EQ(check(), 0);
}

TEST_F(GrainAnalysis, ReadingRowAndTimes) {
  TSClass_GrainAlluviumAnalysis* h = Hydrometer();
  h->SetStartTime(45000.5);
  h->Areometer()->SetFullKorr(0.5);
  TSClass_GrainAreometer* r = AddReading(*h, 90, 20, 25);
  // Fills the clock time from the start time and the elapsed time. Readings added after this call
  // have none, and RemoveNullAremoeters relies on that difference below.
  h->ReCalcTime();
  EXPECT_NEAR(r->Time(), 45000.5 + 90.0 / 86400, 1e-9);
  const std::vector<String> row = h->ReadingRow(*r);
  ASSERT_EQ(row.size(), 11u);
  EXPECT_EQ(row[3], u"20");
  // The full correction enters only this column: 20 + 0.5. Column 8 adds the temperature
  // correction for 25 degrees to the plain reading instead: 20 + 1.03 = 21.03.
  EXPECT_EQ(row[4], u"20.5");
  EXPECT_EQ(row[7], u"1.03");
  EXPECT_EQ(row[8], u"21.03");
  // Readings without a clock time are removed.
  AddReading(*h, 120, 10, 25);
  h->Readings()->RemoveNullAremoeters();
  EXPECT_EQ(h->Readings()->Count(), 1);
}

}  // namespace
