// One grain-size analysis: merging the sub-analyses into the curve and the
// result table, the combined scaling seen through the analysis, the analysis
// macros, the add-on, the stored minutes and the reader of stored analyses.
// (The temperature correction's cases are in GrainAnalysisTest.)
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ReportTestSupport.h"
#include "core/Ext_Str.h"
#include "core/TSE_ViewHandlers.h"
#include "graphics/TS_PolyPoints.h"
#include "measurements/MesReportInterfaces.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "reports/TS_GrainAnalyses.h"
#include "reports/TS_GrainCalcs.h"
#include "reports/TS_GrainConfiguration.h"
#include "reports/TS_GrainMain.h"

namespace stavix {
namespace {

using Points = std::vector<std::pair<double, double>>;

// Builds one analysis by hand and checks what it hands on: the result table that GetMessVals
// fills, the curve the same call leaves in GrainCalcs, and the texts, stored forms and tree made
// from the analysis. Some tests store percentages directly through the helpers, to see the merging
// alone; others give masses and weights and let the analysis calculate. CurveValues therefore
// means something only after a call that has rebuilt the curve. Sieves are added from coarse to
// fine with diameter 0 for the pan, while the tables run from fine to coarse.
class GrainMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reporttest::RegisterReportClasses();
    grain = TS_Stavix::CreateRoot<TSClass_GrainMain>();
    // A new analysis brings a reading of its own, which would otherwise mix with the readings the
    // tests add.
    grain->AlluviumAnalysis()->Readings()->Clear();
  }

  // A sieve with stored percentages.
  static TSClass_GrainFilter* AddSieve(TSClass_GrainFilterAnalysis* a, double d, double passAll, double single) {
    // The remainder of 1 is a filler: the percentages are set directly and hold as long as nothing
    // recalculates the sieving. Tests that need real masses set the remainder afterwards.
    TSClass_GrainFilter* f = a->Filters()->AddFilter(d, 1);
    f->SetPassPercent(passAll);
    f->SetPassPercentAll(passAll);
    f->SetSingleRemainderPercent(single);
    return f;
  }
  TSClass_GrainAreometer* AddReading(double d, double passAll, double single) {
    TSClass_GrainAreometer* r = grain->AlluviumAnalysis()->Readings()->AddReading();
    r->SetDiameter(d);
    r->SetPassPercentAll(passAll);
    r->SetSingleRemainderPercent(single);
    return r;
  }
  static Points Rows(const TSClass_Table& t) {
    Points rows;
    // The cells hold formatted text, column 0 the diameter and column 1 the percentage, so the
    // comparison is against the values as the table shows them.
    for (int i = 0; i < t.RecordCount(); ++i)
      rows.emplace_back(Ext_Str::TextToFloat(t.GetRecord(i)->GetValue(0)),
                        Ext_Str::TextToFloat(t.GetRecord(i)->GetValue(1)));
    return rows;
  }
  Points CurveValues() const {
    Points values;
    // Reads the points in stored order, unsorted, so the tests also see how the merge arranged
    // them.
    const TSClass_PolyPoints* v = grain->GrainCalcs()->Values();
    for (int i = 0; i < v->Count(); ++i) values.emplace_back(v->PointAt(i)->RX(), v->PointAt(i)->RY());
    return values;
  }
  // A hydrometer copy and dispersing agent that make the readings count.
  void CompleteHydrometer(double mu) {
    TSClass_GrainAlluviumAnalysis* h = grain->AlluviumAnalysis();
    // Passing 0 here leaves the hydrometer incomplete, and the stored readings are then not
    // recalculated.
    h->SetMu(mu);
    h->SetMd(50);
    h->SetGrainDensity(2.65);
    h->Areometer()->SetName(u"H1");
    h->Dispersion()->SetName(u"D1");
  }

  StavixPtr<TSClass_GrainMain> grain;
};

TEST_F(GrainMainTest, NewAnalysisDefaults) {
  EXPECT_EQ(grain->AnalysisType(), an_None);
  EXPECT_EQ(grain->GrainChartSetup()->Quality(), 6);
  EXPECT_EQ(grain->GrainChartSetup()->StorageTypeBeyer(), 1);
  EXPECT_NE(grain->GrainChartSetup()->Ident(), nullptr);
  EXPECT_EQ(grain->GetUserClassName(), u"Analysis");
  EXPECT_EQ(grain->GrainAddon()->GetUserClassName(), u"Additional information");
  EXPECT_EQ(grain->Portion()->GetUserClassName(), u"Fine fraction");
  EXPECT_EQ(grain->GrainChartSetup()->GetUserClassName(), u"Preferences");
}

TEST_F(GrainMainTest, TheAnalysisAndItsSettingsNameTheirHelpTopics) {
  const std::pair<const TS_Stavix*, int32_t> cases[] = {
      {grain.get(), 7760},
      {grain->GrainChartSetup(), 7777},
      {grain->GrainAddon(), 7782},
      {grain->FilterAnalysis(), 7771},
      {grain->AlluviumAnalysis(), 7773},
  };
  for (const auto& [object, help] : cases) {
    ASSERT_NE(object, nullptr) << help;
    EXPECT_EQ(object->HelpClassID(), help);
  }
}

TEST_F(GrainMainTest, CompletedIsKeptToWholeMinutes) {
  double day = 0, time = 0;
  ASSERT_TRUE(Ext_Str::TryEncodeDate(2024, 3, 5, day));
  ASSERT_TRUE(Ext_Str::TryEncodeTime(10, 37, 45, 0, time));
  grain->SetCompleted(day + time);
  auto back = reporttest::XmlRoundTrip(*grain);
  // The seconds are cut off, not rounded: 45 s past 10:37 would otherwise give 10:38.
  EXPECT_EQ(Ext_Str::FormatDateTime(u"dd.mm.yyyy hh:nn:ss", back->Completed()), u"05.03.2024 10:37:00");
}

// A minute already whole stays that minute however often it is set and
// stored: every minute of a day, entered on the minute, half a minute later
// and a millisecond before the next, set again as a store does, and every
// fifth minute also after two class-XML round trips.
TEST_F(GrainMainTest, CompletedMinuteIsStableOverRepeatedStores) {
  double day = 0;
  ASSERT_TRUE(Ext_Str::TryEncodeDate(2024, 3, 5, day));
  struct Offset {
    int Seconds, MSecs;
  };
  // The last offset is one millisecond before the next minute, where rounding instead of cutting
  // would move the time on.
  const Offset offsets[] = {{0, 0}, {30, 0}, {59, 999}};
  const auto text = [](double dt) { return ToUtf8(Ext_Str::FormatDateTime(u"dd.mm.yyyy hh:nn:ss", dt)); };
  int wrong = 0;
  for (int minute = 0; minute < 1440; ++minute) {
    const int h = minute / 60, n = minute % 60;
    double whole = 0;
    ASSERT_TRUE(Ext_Str::TryEncodeTime(h, n, 0, 0, whole));
    const std::string want = text(day + whole);
    for (const Offset& o : offsets) {
      double time = 0;
      ASSERT_TRUE(Ext_Str::TryEncodeTime(h, n, o.Seconds, o.MSecs, time));
      grain->SetCompleted(day + time);
      const std::string set = text(grain->Completed());
      // Feeding the value back in catches a drift: a whole minute is rarely an exact binary
      // fraction of a day, and if it were stored slightly too low, cutting would lose a minute at
      // each store.
      grain->SetCompleted(grain->Completed());
      const std::string again = text(grain->Completed());
      std::string stored = want;
      if (minute % 5 == 0) {
        auto once = reporttest::XmlRoundTrip(*grain);
        stored = text(reporttest::XmlRoundTrip(*once)->Completed());
      }
      // one line for the first few cases that go wrong, not hundreds
      if ((set != want || again != want || stored != want) && ++wrong <= 5)
        ADD_FAILURE() << want << " +" << o.Seconds << "." << o.MSecs << "s: set " << set << ", again " << again
                      << ", stored " << stored;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(GrainMainTest, CombinedTableDropsHydrometerRowsAboveTheFinestSieve) {
  grain->SetAnalysisType(an_Combined);
  TSClass_GrainFilterAnalysis* sieve = grain->FilterAnalysis();
  AddSieve(sieve, 2, 90, 10);
  AddSieve(sieve, 0.063, 30, 60);
  AddSieve(sieve, 0, 0, 30);  // pan
  // 0.08 mm is coarser than the finest sieve, 0.063 mm, so the table leaves this reading out. The
  // curve keeps it between 0.05 and 0.063, out of diameter order.
  AddReading(0.08, 32, 5);
  AddReading(0.05, 25, 7);
  AddReading(0.01, 10, 15);
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  grain->GetMessVals(table.get(), true);
  EXPECT_EQ(Rows(*table), (Points{{0.01, 10}, {0.05, 25}, {0.063, 30}, {2, 90}}));
  EXPECT_EQ(CurveValues(), (Points{{0.01, 10}, {0.05, 25}, {0.08, 32}, {0.063, 30}, {2, 90}}));
  EXPECT_EQ(table->GetRecord(2)->GetValue(0), u"0.063000");

  // per fraction: the single percentages (the stored values, as nothing recalculates them)
  auto single = TS_Stavix::CreateRoot<TSClass_Table>();
  CompleteHydrometer(0);  // an incomplete hydrometer keeps its stored readings
  sieve->SetProbeWeight(0);
  grain->GetMessVals(single.get(), false);
  EXPECT_EQ(single->RecordCount(), 4);
  // 15 is the reading's single percentage; the cumulative table had 10 in the same place.
  EXPECT_EQ(Rows(*single)[0], (std::pair<double, double>{0.01, 15}));
}

TEST_F(GrainMainTest, PreSievingAddsItsSievesAboveTheMainSievingDroppingCoarserRows) {
  grain->SetAnalysisType(an_Filter);
  grain->SetPreSieve(true);
  TSClass_GrainFilterAnalysis* sieve = grain->FilterAnalysis();
  AddSieve(sieve, 2, 40, 10);
  AddSieve(sieve, 0.063, 5, 35);
  AddSieve(sieve, 0, 0, 5);
  TSClass_GrainFilterAnalysis* pre = grain->PreFilterAnalysis();
  // SetRemainder replaces the helper's filler with masses of 10, 30 and 60, which the
  // recalculation per fraction needs further down.
  AddSieve(pre, 16, 90, 10)->SetRemainder(10);
  AddSieve(pre, 1, 60, 30)->SetRemainder(30);
  AddSieve(pre, 0, 0, 60)->SetRemainder(60);
  // The pre-sieving's finest sieve (1 mm) drops the table's 2 mm row; the curve keeps it.
  const Points curve{{0.063, 5}, {2, 40}, {1, 60}, {16, 90}};
  auto cumulative = TS_Stavix::CreateRoot<TSClass_Table>();
  grain->GetMessVals(cumulative.get(), true);
  EXPECT_EQ(Rows(*cumulative), (Points{{0.063, 5}, {1, 60}, {16, 90}}));
  EXPECT_EQ(CurveValues(), curve);

  // Per fraction the pre-sieving is recalculated first.
  pre->SetProbeWeight(200);
  pre->SetNetWeight(200);
  auto single = TS_Stavix::CreateRoot<TSClass_Table>();
  grain->GetMessVals(single.get(), false);
  EXPECT_EQ(Rows(*single), (Points{{0.063, 35}, {1, 15}, {16, 5}}));
  EXPECT_DOUBLE_EQ(pre->PortionWeight(), 60);  // the pan's mass
}

TEST_F(GrainMainTest, SieveTableRecalculatesPerFraction) {
  grain->SetAnalysisType(an_Filter);
  TSClass_GrainFilterAnalysis* sieve = grain->FilterAnalysis();
  sieve->SetProbeWeight(100);
  sieve->SetNetWeight(100);
  sieve->Filters()->AddFilter(2, 10);
  sieve->Filters()->AddFilter(0.063, 30);
  sieve->Filters()->AddFilter(0, 60);
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  // Of 100, 10 and 30 are held back, which are the table's single percentages. The curve is
  // cumulative even for this table: 100 - 10 = 90 passes 2 mm and 90 - 30 = 60 passes 0.063 mm.
  // The pan gets no row.
  grain->GetMessVals(table.get(), false);
  EXPECT_EQ(Rows(*table), (Points{{0.063, 30}, {2, 10}}));
  EXPECT_EQ(CurveValues(), (Points{{0.063, 60}, {2, 90}}));
}

TEST_F(GrainMainTest, PanOnlyGivesNoCurveAndKoehnTopSieveGivesHundred) {
  grain->SetAnalysisType(an_Filter);
  AddSieve(grain->FilterAnalysis(), 0, 0, 0);
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  grain->GetMessVals(table.get(), true);
  EXPECT_EQ(table->RecordCount(), 0);
  EXPECT_TRUE(CurveValues().empty());

  grain->SetAnalysisType(an_Areometer);
  // With this set, the hydrometer type takes its points from the Koehn analysis instead of the
  // readings.
  grain->SetKoehn(1);
  TSClass_GrainKoehnAnalysis* koehn = grain->KoehnAnalysis();
  // No passing percentage is stored for this sieve; the 100 follows from nothing being held back
  // on it.
  koehn->Filters()->AddFilter(0.2, 0);  // top sieve holds nothing
  TSClass_GrainFilter* f = koehn->Filters()->AddFilter(0.1, 5);
  f->SetPassPercent(70);
  koehn->Filters()->AddFilter(0, 20);  // pan
  grain->GetMessVals(table.get(), true);
  EXPECT_EQ(Rows(*table), (Points{{0.1, 70}, {0.2, 100}}));
  EXPECT_EQ(CurveValues(), (Points{{0.1, 70}, {0.2, 100}}));
}

TEST_F(GrainMainTest, CombinedHydrometerScaledByTheFinestSieve) {
  grain->SetAnalysisType(an_Combined);
  TSClass_GrainFilterAnalysis* sieve = grain->FilterAnalysis();
  sieve->SetProbeWeight(100);
  sieve->SetNetWeight(100);
  sieve->Filters()->AddFilter(2, 20);
  sieve->Filters()->AddFilter(0.063, 50);
  sieve->Filters()->AddFilter(0, 30);
  // 20 + 50 of 100 are held back, so 30 % passes 0.063 mm, the share by which the reading's 80 %
  // is scaled below.
  sieve->RecalcFilterData();  // finest sieve: 30 % passing
  CompleteHydrometer(100);
  TSClass_GrainAreometer* r = grain->AlluviumAnalysis()->Readings()->AddReading();
  r->SetR(80);
  r->SetT(20);
  r->SetTimeD(1.0 / 1440);
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  grain->GetMessVals(table.get(), false);
  EXPECT_DOUBLE_EQ(r->PassPercent(), 80);
  EXPECT_DOUBLE_EQ(r->PassPercentAll(), 24);  // 30 % of 80
  // The front of the curve is the finest point, hence the hydrometer reading, and it carries the
  // scaled percentage, not the 80.
  EXPECT_EQ(CurveValues().front().second, 24);
}

TEST_F(GrainMainTest, WithoutEqualDinAFirstReadingOfZeroDividesNothing) {
  grain->SetAnalysisType(an_Combined);
  TSClass_GrainFilterAnalysis* sieve = grain->FilterAnalysis();
  AddSieve(sieve, 0.063, 30, 0)->SetPassPercent(30);
  AddSieve(sieve, 0, 0, 0);
  CompleteHydrometer(100);
  TSClass_GrainAlluviumAnalysis* h = grain->AlluviumAnalysis();
  h->SetEqualDin(false);
  // The correction of -5 turns the readings 5 and 45 into 0 and 40, so the first passing
  // percentage is zero.
  h->Areometer()->SetFullKorr(-5);
  for (double R : {5.0, 45.0}) {  // passing 0 % and 40 %
    TSClass_GrainAreometer* r = h->Readings()->AddReading();
    r->SetR(R);
    r->SetT(20);
    r->SetTimeD(1.0 / 1440);
  }
  h->ReCalc();
  for (int i = 0; i < 2; ++i) {
    const double all = h->Readings()->Reading(i)->PassPercentAll();
    EXPECT_TRUE(std::isfinite(all));
    // Both readings end at the finest sieve's 30 %; multiplying by the share, as in the combined
    // test before, would give 0 and 12.
    EXPECT_DOUBLE_EQ(all, 30);
  }
}

TEST_F(GrainMainTest, AnalysisMacrosInLegendsAndReports) {
  grain->SetAnalysisType(an_Filter);
  grain->SetNumber(u"A-7");
  grain->SetPerson(u"Lab");
  grain->SetRates(u"S,g");
  double day = 0;
  ASSERT_TRUE(Ext_Str::TryEncodeDate(2024, 3, 5, day));
  grain->SetCompleted(day + 0.5);
  grain->GrainAddon()->SetDg(0.3);
  grain->GrainAddon()->SetFg(7.456);
  grain->GrainAddon()->SetDIN18196(u"SE");
  grain->FilterAnalysis()->SetNetWeight(812.5);
  grain->AlluviumAnalysis()->Areometer()->SetName(u"H1");
  // One macro is in lower case: names are matched without regard to case. The noon in the date
  // doesn't show, and 7.456 is rounded to 7.46.
  std::vector<String> texts{u"$%GRAINExNr$ by $%grainexperson$ on $%GRAINAccDate$",
                            u"Dg $%GRAINDg$ Fg $%GRAINFg$ $%GRAINDIN18196$ $%GRAINKeyName$"};
  grain->CalculateLegendMacroTexts(texts);
  EXPECT_EQ(texts[0], u"A-7 by Lab on 05.03.2024");
  EXPECT_EQ(texts[1], u"Dg 0.30 Fg 7.46 SE S,g");

  AddSieve(grain->FilterAnalysis(), 1, 60, 0);
  // Exactly 10 % passes 0.2 mm, so d10 is this sieve's own diameter and prints as 0.2000.
  AddSieve(grain->FilterAnalysis(), 0.2, 10, 0);
  AddSieve(grain->FilterAnalysis(), 0, 0, 0);
  EXPECT_EQ(grain->CalculateReportValues(u"$%GRAINDryMassF$|$%GRAINAreometerName$|$%GRAINd10$|$%GRAINLossFPre$"),
            u"812.5|H1|0.2000|0");
}

TEST_F(GrainMainTest, AddonComputesFromTheCumulativeCurve) {
  auto lonely = TS_Stavix::CreateRoot<TSClass_GrainAddon>();
  lonely->SetFg(3);
  lonely->CalcFg();  // outside an analysis: nothing
  EXPECT_EQ(lonely->Fg(), 3);

  grain->SetAnalysisType(an_Filter);
  AddSieve(grain->FilterAnalysis(), 2, 100, 0);
  // 60 % passes 1 mm and 10 % passes 0.25 mm, so U is 1 / 0.25 = 4.
  AddSieve(grain->FilterAnalysis(), 1, 60, 0);
  AddSieve(grain->FilterAnalysis(), 0.25, 10, 0);
  AddSieve(grain->FilterAnalysis(), 0, 0, 0);
  TSClass_GrainAddon* addon = grain->GrainAddon();
  addon->CalcFg();
  EXPECT_DOUBLE_EQ(addon->Fg(), 9);  // U = 4
  addon->CalcDIN18196();
  EXPECT_EQ(addon->DIN18196(), u"SE");
}

TEST_F(GrainMainTest, TheReaderOfStoredAnalyses) {
  grain->SetAnalysisType(an_Filter);
  AddSieve(grain->FilterAnalysis(), 2, 90, 10);
  AddSieve(grain->FilterAnalysis(), 0, 0, 90);
  grain->GrainChartSetup()->CurveAreas()->SetName(u"band");
  const String xml = grain->SaveToClassXMLString();
  // The caller owns the result and reaches it only through the IGrainMain interface. It is rebuilt
  // from the text alone, so its table must agree with the sieves stored above; the pan again gives
  // no row.
  std::unique_ptr<IGrainMain> read = ReadGrainMainFromClassXML(xml);
  ASSERT_NE(read, nullptr);
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  read->GetMessVals(*table, true);
  EXPECT_EQ(Rows(*table), (Points{{2, 90}}));
  ASSERT_NE(read->CurveAreas(), nullptr);
  EXPECT_EQ(read->CurveAreas()->GetPVString(1), u"band");

  // Text that can't be read gives a null pointer, not an exception: empty, malformed, or one
  // character above the permitted length.
  EXPECT_EQ(ReadGrainMainFromClassXML(u""), nullptr);
  EXPECT_EQ(ReadGrainMainFromClassXML(u"<not xml"), nullptr);
  EXPECT_EQ(ReadGrainMainFromClassXML(String(kMaxGrainResultChars + 1, u' ')), nullptr);
}

TEST_F(GrainMainTest, TreeChildrenByKind) {
  grain->SetAnalysisType(an_Combined);
  grain->SetPreSieve(true);
  // The order matters: pre-sieving, main sieving, the hydrometer part, and the additional
  // information at the end. Setting Koehn exchanges the third node in place.
  std::vector<TS_Stavix*> nodes = grain->TreeViewUI_ChildNodes();
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_EQ(nodes[0], grain->PreFilterAnalysis());
  EXPECT_EQ(nodes[1], grain->FilterAnalysis());
  EXPECT_EQ(nodes[2], grain->AlluviumAnalysis());
  grain->SetKoehn(1);
  EXPECT_EQ(grain->TreeViewUI_ChildNodes()[2], grain->KoehnAnalysis());
  EXPECT_EQ(grain->TreeViewUI_ChildNodes().back(), grain->GrainAddon());

  // A tree view bound to the analysis shows exactly those children.
  TSE_MemoryTreeViewHandler view;
  grain->TreeViewUI_AddRootClassTree(&view);
  ASSERT_EQ(view.Root.Children.size(), 1u);
  const TSE_TreeNode* root = view.Root.FirstChild();
  // Fetched again because SetKoehn has changed the list since the first call.
  nodes = grain->TreeViewUI_ChildNodes();
  ASSERT_EQ(root->Children.size(), nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(root->Children[i]->Data, nodes[i]) << i;
}

}  // namespace
}  // namespace stavix
