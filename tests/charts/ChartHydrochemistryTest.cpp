// The hydrochemical calculation: the parameter list of the Piper, Durov and
// formation settings, the check of water analyses (levels, estimates,
// carbonate substitution, normalising), its protocol in the three modes,
// the diagram coordinates against hand-computed values, the zero
// denominators that give no point, and the ion balance of the formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "ChartTestSupport.h"
#include "charts/TS_DiagParams.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_SDChartParams.h"
#include "core/StavixMessages.h"
#include "measurements/MesDiagramSeries.h"
#include "measurements/TS_MacroParser.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {
namespace {

using charttest::StreamRoundTrip;
using Analysis = std::map<int, double>;  // parameter number k -> value (mg/l, mmol/l, degrees, pH)

// Parameter numbers.
enum : int { Ca = 1, Mg, Na, K, HCO3, CO3, Cl, SO4, Fe, Mn, NH4, NO3, NO2, PO4, AR, PH, MW, PW, KH, GH };

// A complete analysis; its minor compounds are not analysed.
const Analysis kComplete = {{Ca, 100}, {Mg, 20}, {Na, 30}, {K, 5}, {HCO3, 300}, {Cl, 50}, {SO4, 80}};

Analysis Without(Analysis a, std::initializer_list<int> ks) {
  for (int k : ks) a.erase(k);
  return a;
}
Analysis With(Analysis a, std::initializer_list<std::pair<const int, double>> values) {
  for (const auto& [k, v] : values) a[k] = v;
  return a;
}

String M(uint16_t id) { return GetMessage(id); }

class ChartHydrochemistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::RegisterChartClasses();
    diag = TS_Stavix::CreateRoot<TSClass_DiagParams>();
  }
  // The analysis into the current record's values, then the check.
  void Check(const Analysis& a, int mode = 0) {
    diag->Daten() = Datensatz();
    for (const auto& [k, v] : a) diag->Daten().Param[size_t(k)] = v;
    protocol.clear();
    balance = diag->CheckDaten(mode, &protocol);
  }
  double P(int k) const { return diag->Daten().Param[size_t(k)]; }

  StavixPtr<TSClass_DiagParams> diag;
  std::vector<String> protocol;
  double balance = 0;
};

TEST_F(ChartHydrochemistryTest, TheParameterListIsCompletedAndKeepsWhatWasStored) {
  ASSERT_EQ(diag->Count(), 22);
  EXPECT_EQ(diag->Item(0)->ParameterName(), u"WAS:CA");
  EXPECT_EQ(diag->Item(13)->ParameterName(), u"WAS:PO4");
  EXPECT_EQ(diag->Item(21)->ParameterName(), u"WAS:LEITF");
  EXPECT_EQ(diag->Item(6)->GetUserClassName(), u"Cl");
  EXPECT_EQ(diag->Item(21)->GetUserClassName(), M(3386));
  EXPECT_EQ(diag->GetUserClassName(), M(3700));

  // A stored list with a renamed and a missing item reads back complete.
  diag->ItemByID(6)->SetParameterName(u"LAB:CHLORID");
  diag->AtFree(3);
  ASSERT_EQ(diag->Count(), 21);
  auto back = StreamRoundTrip(*diag);
  ASSERT_EQ(back->Count(), 22);
  EXPECT_EQ(back->ItemByID(6)->ParameterName(), u"LAB:CHLORID");
  EXPECT_EQ(back->ItemByID(3)->ParameterName(), u"WAS:K");

  // An item of an unknown ID and a second item of an ID are kept; the
  // unknown one reads nothing, of the two the later one counts.
  auto* stray = static_cast<TSClass_DiagParam*>(back->AddClassToCollection(TSClass_DiagParam::StaticClassInfo()));
  stray->SetID(99);
  stray->SetParameterName(u"WAS:CA");
  auto* second = static_cast<TSClass_DiagParam*>(back->AddClassToCollection(TSClass_DiagParam::StaticClassInfo()));
  second->SetID(0);
  second->SetParameterName(u"WAS:MG");
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  table->FieldDefs()->AddField(u"WAS:CA", u"N", 10, 3);
  table->FieldDefs()->AddField(u"WAS:MG", u"N", 10, 3);
  TSClass_Record& r = *table->AppendRecord();
  r.SetValue(0, u"40");
  r.SetValue(1, u"12");
  back->SetValuesFromRecord(r, *table->FieldDefs());
  EXPECT_EQ(stray->GetUserClassName(), u"");
  EXPECT_EQ(stray->ParamValue(), 0);
  EXPECT_EQ(back->Daten().Param[1], 12);
  EXPECT_EQ(back->Daten().Param[2], 12);

  // Codes are told apart without regard to case.
  back->ItemByID(2)->SetParameterName(u"lab:NA");
  std::vector<String> types{u"LAB"};
  back->GetUsedDatTypes(types);
  EXPECT_EQ(types, (std::vector<String>{u"LAB", u"WAS"}));
  // By position in the list; none beyond it.
  EXPECT_EQ(back->GetParamValue(0), 40);
  EXPECT_EQ(back->GetParamValue(23), 12);
  EXPECT_TRUE(std::isnan(back->GetParamValue(24)));

  // The three chart settings each own a list; other settings have none.
  auto params = TS_Stavix::CreateRoot<TSClass_SDChartParams>();
  TSClass_SDChart* sd = params->SDChart();
  for (TS_Stavix* s : {sd->PiperChart(), sd->DurovChart(), sd->GeneseChart()}) {
    ASSERT_NE(ChartDiagParams(s), nullptr) << ToUtf8(s->GetUserClassName());
    EXPECT_EQ(ChartDiagParams(s)->Count(), 22);
  }
  EXPECT_EQ(sd->PiperChart()->GetUserClassName(), M(6776));
  EXPECT_EQ(ChartDiagParams(sd->XYChart()), nullptr);
}

TEST_F(ChartHydrochemistryTest, AnalysesGetTheirLevelValuesAndBalance) {
  struct {
    const char* Name;
    Analysis Values;
    int Level;
    double Fehler, TDS;
    int EstimatedK;  // the parameter estimated from the balance, 0 for none
    double Estimate;  // mmol(eq)/l
    const char16_t* MissingMain;
  } const cases[] = {
      {"complete", kComplete, 2, 0.0090904144, 16.06100197, 0, 0, u""},
      {"only Cl missing", Without(kComplete, {Cl}), 1, -999, 16.13400255, Cl, 1.4830005820, u"Cl"},
      // K becomes 0 and Na takes the whole difference
      {"Na and K missing", Without(kComplete, {Na, K}), 1, -999, 15.98800139, Na, 1.3599994180, u"Na, K"},
      // one of Na and K missing counts as one missing main compound
      {"only K missing", Without(kComplete, {K}), 1, -999, 15.98800139, K, 0.0549994180, u"K"},
      {"Ca and Mg missing", Without(kComplete, {Ca, Mg}), 0, -999, -999, 0, 0, u"Ca, Mg"},
      // more cations than anions: the estimate of Na is negative
      {"negative estimate", With(Without(kComplete, {Na}), {{Ca, 400}}), 0, -999, -999, 0, 0, u"Na"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Check(c.Values);
    const Datensatz& d = diag->Daten();
    EXPECT_EQ(d.Durchfuehrbarkeit, c.Level);
    EXPECT_NEAR(d.Fehler, c.Fehler, 1e-8);
    EXPECT_NEAR(d.TDS, c.TDS, 1e-7);
    EXPECT_EQ(diag->LastCheck().fehlend_hauptinhalte, c.MissingMain);
    if (c.EstimatedK) EXPECT_NEAR(P(c.EstimatedK), c.Estimate, 1e-9);
    EXPECT_NEAR(balance, c.Level == 2 ? c.Fehler * 100 : -999, 1e-6);
  }
  // The estimate's name, and K set to 0 when both alkalis are missing.
  Check(Without(kComplete, {Na, K}));
  EXPECT_EQ(diag->LastCheck().substituierter_Hauptinhalt, M(8134));
  EXPECT_EQ(P(K), 0);
  Check(Without(kComplete, {Cl}));
  EXPECT_EQ(diag->LastCheck().substituierter_Hauptinhalt, u"Cl");
  EXPECT_TRUE(diag->LastCheck().subst_Hauptinhalt_plausi);
  // The plausible balance of the complete analysis (TDS above 5: below 2 %).
  Check(kComplete);
  EXPECT_EQ(diag->Daten().Plausibility, 1);
  EXPECT_TRUE(diag->LastCheck().Ionenbilanz_plausi);
  EXPECT_FALSE(diag->LastCheck().Nebeninhalte_vollst);
  EXPECT_NEAR(P(Fe), 1E-05 * 0.0358, 1e-15);  // a missing minor compound counts as 1E-05 mg/l
}

TEST_F(ChartHydrochemistryTest, CarbonateFromTheMAndPValuesAndTheHardness) {
  const Analysis noCarbonate = Without(kComplete, {HCO3});
  struct {
    const char* Name;
    Analysis Extra;
    int Subst;
    double HCO3mp, CO3mp, OH, HCO3m, HCO3KH;
    double HCO3mgl;  // what HCO3 becomes before conversion
  } const cases[] = {
      {"m 2, p 0.5", {{MW, 2}, {PW, 0.5}}, 3, 61, 30.03, 0, -99, -99, 61},
      {"m 2, p 1", {{MW, 2}, {PW, 1}}, 3, 0, 60.06, 0, -99, -99, 0},
      {"m 2, p 1.5", {{MW, 2}, {PW, 1.5}}, 3, 0, 30.03, 1, -99, -99, 0},
      {"m = p = 1", {{MW, 1}, {PW, 1}}, 3, 0, 0, 17, -99, -99, 0},
      {"m 2 only", {{MW, 2}}, 2, -99, -99, -99, 122, -99, 122},
      // the m- and p-values come first, then the hardness, then m alone
      {"hardness", {{KH, 5}}, 1, -99, -99, -99, -99, 109, 109},
      {"m, p and hardness", {{MW, 2}, {PW, 0.5}, {KH, 5}}, 3, 61, 30.03, 0, -99, 109, 61},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Analysis a = noCarbonate;
    for (const auto& [k, v] : c.Extra) a[k] = v;
    Check(a);
    const TDiagramInfoLog& log = diag->LastCheck();
    EXPECT_EQ(log.Karbonat_Subst, c.Subst);
    EXPECT_NEAR(log.HCO3_mp, c.HCO3mp, 1e-9);
    EXPECT_NEAR(log.CO3_mp, c.CO3mp, 1e-9);
    EXPECT_NEAR(log.OH_mp, c.OH, 1e-9);
    EXPECT_NEAR(log.HCO3_m, c.HCO3m, 1e-9);
    EXPECT_NEAR(log.HCO3_KH, c.HCO3KH, 1e-9);
    if (c.HCO3mgl > 0) EXPECT_NEAR(P(HCO3), c.HCO3mgl * 0.0164, 1e-12);
    // without hydrogen carbonate from the values HCO3 is missing and
    // estimated from the balance
    else EXPECT_EQ(log.substituierter_Hauptinhalt, u"HCO3");
  }
  // An analysed HCO3 stays and is checked against the m-value.
  Check(With(kComplete, {{MW, 2}}));
  EXPECT_EQ(diag->LastCheck().Karbonat_Subst, 4);
  EXPECT_FALSE(diag->LastCheck().Karbonat_Subst_Plausi[2][3]);
  EXPECT_NEAR(P(HCO3), 300 * 0.0164, 1e-12);
}

TEST_F(ChartHydrochemistryTest, DetectionLimitsAndThePHValue) {
  struct {
    double Raw, Converted;
  } const values[] = {{-0.2, 0.2 * 0.0282}, {-75, 0}, {-999, -999}, {-50, -50 * 0.0282}};
  for (const auto& v : values) {
    Check(With(kComplete, {{Cl, v.Raw}}));
    EXPECT_NEAR(P(Cl), v.Converted, 1e-12) << v.Raw;
    EXPECT_EQ(diag->Daten().Durchfuehrbarkeit, 2) << v.Raw;  // present values, however unusable
  }
  // pH 7 adds 1E-07 to the cations: the estimate of Cl grows by that much.
  Check(Without(kComplete, {Cl}));
  const double without = P(Cl);
  Check(With(Without(kComplete, {Cl}), {{PH, 7}}));
  EXPECT_NEAR(P(Cl) - without, 1E-07, 1e-13);
  for (double pH : {0.0, 15.0}) {
    Check(With(Without(kComplete, {Cl}), {{PH, pH}}));
    EXPECT_EQ(P(Cl), without) << pH;
  }
}

TEST_F(ChartHydrochemistryTest, TheProtocolInItsThreeModes) {
  const String minors = u"Fe, Mn, NH4, NO3, NO2, PO4(o)";
  Check(kComplete, 0);
  EXPECT_EQ(protocol, (std::vector<String>{M(6974), M(7008) + minors, M(7001) + u" 0.91", M(7002)}));
  Check(kComplete, 1);
  EXPECT_EQ(protocol, (std::vector<String>{M(6975) + u"\t" + M(6974), M(7009) + u"\t" + M(7008) + minors,
                                           M(7001) + u" 0.91", M(7003) + u"\t" + M(7002)}));
  Check(kComplete, 2);
  EXPECT_EQ(protocol, (std::vector<String>{M(7014) + u" " + minors, u""}));

  // Cl estimated from the balance, m-value for the hydrogen carbonate.
  const Analysis estimated = With(Without(kComplete, {Cl, HCO3}), {{MW, 4.9}});
  Check(estimated, 0);
  EXPECT_EQ(protocol, (std::vector<String>{M(7006) + u"Cl", u"Cl" + M(7015) + u"1.50", M(6999) + u"298.90",
                                           M(7008) + minors, M(7012)}));
  Check(estimated, 1);
  EXPECT_EQ(protocol[1], M(7016) + u"\t" + u"Cl" + M(7015) + u"1.50");
  EXPECT_EQ(protocol[2], M(7000) + u"\t" + M(6999) + u"298.90");
  EXPECT_EQ(protocol.back(), M(7013) + u"\t" + M(7012));
  Check(estimated, 2);
  EXPECT_EQ(protocol, (std::vector<String>{M(7014) + u" Cl," + minors, M(6984) + u" Cl"}));

  // A negative estimate.
  Check(With(Without(kComplete, {Na}), {{Ca, 400}}), 0);
  EXPECT_EQ(protocol[1], M(6985) + u"Na\r\n" + M(6986));

  // Contradictions: HCO3 against the m-value, the hardness against Ca and Mg.
  Check(With(kComplete, {{MW, 2}, {GH, 5}}), 0);
  const std::vector<String> tail(protocol.end() - 5, protocol.end());
  EXPECT_EQ(tail, (std::vector<String>{u"_____________________________", M(7027), u" ",
                                       M(7025) + u"\r\n" + M(6993) + u"300.00\r\n" + M(6999) + u"122.00",
                                       M(6991) + u"271.50\r\n" + M(6992)}));
  // Lines added before a check do not survive it.
  diag->AddProtokollHeader(u"Sample 1");
  Check(kComplete, 0);
  EXPECT_EQ(protocol.front(), M(6974));
}

TEST_F(ChartHydrochemistryTest, DiagramCoordinatesAgainstHandComputedValues) {
  // The record read by the chart path: the default field names.
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  TSClass_FieldDefs& f = *table->FieldDefs();
  const char16_t* names[] = {u"WAS:CA", u"WAS:MG", u"WAS:NA", u"WAS:K", u"WAS:HCO3", u"WAS:CL", u"WAS:SO4"};
  for (const char16_t* n : names) f.AddField(n, u"N", 10, 3);
  f.AddField(u"WAS:PH", u"C", 10, 0);
  TSClass_Record& r = *table->AppendRecord();
  const char16_t* values[] = {u"100", u"20", u"30", u"5", u"300", u"50", u"80"};
  for (int i = 0; i < 7; ++i) r.SetValue(f.FindFieldIndex(names[i]), values[i]);
  r.SetValue(f.FindFieldIndex(u"WAS:PH"), u"neutral");  // not a number: absent
  diag->SetValuesFromRecord(r, f);
  EXPECT_EQ(diag->GetParamValue(4), 300);
  EXPECT_EQ(diag->GetParamValue(15), 0);

  diag->CalculatePiper();
  ASSERT_TRUE(diag->Durchfuehrbar());
  const Piper_Parameter& pp = diag->PiperParameter();
  EXPECT_NEAR(pp.x_Kation, -0.7404660720, 1e-9);
  EXPECT_NEAR(pp.y_Kation, 0.1764849107, 1e-9);
  EXPECT_NEAR(pp.x_Anion, 0.3004603556, 1e-9);
  EXPECT_NEAR(pp.y_Anion, 0.1802632298, 1e-9);
  EXPECT_NEAR(pp.x_Vierstoff, -0.2189121194, 1e-9);
  EXPECT_NEAR(pp.y_Vierstoff, 1.0652070165, 1e-9);
  EXPECT_EQ(diag->PiperResults().Vierstoff.y, pp.y_Vierstoff);
  EXPECT_EQ(diag->ProtokollLines().front(), M(6974));

  diag->CalculateDurov();
  ASSERT_TRUE(diag->Durchfuehrbar());
  const TDurovResults dr = diag->DurovResults();
  EXPECT_NEAR(dr.Kation.x, -0.1793356548, 1e-9);
  EXPECT_NEAR(dr.Kation.y, 0.2679178738, 1e-9);
  EXPECT_NEAR(dr.Anion.x, 0.2804603453, 1e-9);
  EXPECT_NEAR(dr.Anion.y, 1.1802684854, 1e-9);

  // S1 + SO4 < Ca + Mg and >= Ca: type 3, formation 4, a certain interpretation.
  diag->CalculateGenese();
  ASSERT_TRUE(diag->Durchfuehrbar());
  const Valjasko_Parameter& g = diag->ValjaskoParameter();
  EXPECT_EQ(g.Typ, 3);
  EXPECT_EQ(g.Genese_typ, 4);
  EXPECT_EQ(g.Interpretation, 1);
  EXPECT_NEAR(g.x, 0.5342866428, 1e-9);
  EXPECT_NEAR(g.y, 0.5180370491, 1e-9);
  const std::vector<String>& lines = diag->ProtokollLines();
  const std::vector<String> genese(lines.end() - 3, lines.end());
  EXPECT_EQ(genese, (std::vector<String>{u"* Typ nach Valjasko/Rechlin/Schirrmeister : Magnesium-Sulfat-Typ",
                                         u"* Genese-Typ nach Rechlin : 4",
                                         u"* Interpretationsicherheit f\u00fcr Valjasko-Diagramm und Genese-Typ "
                                         u"vorhanden"}));
}

TEST_F(ChartHydrochemistryTest, AZeroDenominatorGivesNoPoint) {
  // Every compound at a detection limit that reads as nothing; HCO3 is
  // estimated as 0: the level is 1, but no sum to divide by.
  Analysis zero;
  for (int k : {Ca, Mg, Na, K, Cl, SO4, Fe, Mn, NH4, NO3, NO2, PO4}) zero[k] = -75;
  auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
  TSClass_FieldDefs& f = *rows->FieldDefs();
  for (int k = 1; k <= 14; ++k) f.AddField(diag->ItemByID(k - 1)->ParameterName(), u"N", 10, 3);
  for (const Analysis* a : {&kComplete, const_cast<const Analysis*>(&zero), &kComplete}) {
    TSClass_Record& r = *rows->AppendRecord();
    for (const auto& [k, v] : *a) r.SetValueReal(k - 1, v, 3);
  }
  for (TMesDiagramKind kind : {TMesDiagramKind::Piper, TMesDiagramKind::Durov, TMesDiagramKind::Genese}) {
    SCOPED_TRACE(int(kind));
    Check(zero);
    EXPECT_EQ(diag->Daten().Durchfuehrbarkeit, 1);
    auto result = TS_Stavix::CreateRoot<TSClass_Table>();
    AppendDiagramSerieRows(kind, *rows, {u"WAS"}, nullptr, String(), *diag, *result);
    ASSERT_EQ(result->RecordCount(), 2);
    for (int i = 0; i < 2; ++i) {
      bool ok = false;
      const double x = result->GetRecord(i)->GetValueReal(0, ok);
      EXPECT_TRUE(ok && std::isfinite(x));
    }
  }
}

TEST_F(ChartHydrochemistryTest, InterpretationCertaintyByClassOfTheIonSum) {
  struct {
    double TDS, Fehler;
    int Certain;
  } const cases[] = {
      {4.9, 0.005, 1},  {4.9, -0.0051, 0},
      // exactly 5 belongs to the first class
      {5, 0.005, 1},    {5, 0.006, 0},     {5.01, 0.01, 1},   {7.5, 0.011, 0}, {7.6, 0.02, 1},
      {10, -0.02, 1},   {10.5, 0.03, 1},   {15, 0.031, 0},    {15.1, 0.05, 1}, {40, 0.051, 0},
      {20, -999, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ValjaskoInterpretation(c.TDS, c.Fehler), c.Certain) << c.TDS << " " << c.Fehler;
}

TEST_F(ChartHydrochemistryTest, TheFormulasIonBalance) {
  TIonBalanceFunc ionBalance = GetIonBalanceFunc();
  ASSERT_NE(ionBalance, nullptr);
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  TSClass_FieldDefs& f = *table->FieldDefs();
  for (const char16_t* n : {u"CA", u"MG", u"NA", u"K", u"HCO3", u"CL", u"SO4", u"NH4_N", u"PO4_G"})
    f.AddField(n, u"N", 10, 3);
  auto record = [&](std::initializer_list<std::pair<const char16_t*, const char16_t*>> values) {
    TSClass_Record& r = *table->AppendRecord();
    for (const auto& [n, v] : values) r.SetValue(f.FindFieldIndex(n), v);
    return &r;
  };
  const TSClass_Record* complete = record(
      {{u"CA", u"100"}, {u"MG", u"20"}, {u"NA", u"30"}, {u"K", u"5"}, {u"HCO3", u"300"}, {u"CL", u"50"}, {u"SO4", u"80"}});
  const TSClass_Record* noChloride =
      record({{u"CA", u"100"}, {u"MG", u"20"}, {u"NA", u"30"}, {u"K", u"5"}, {u"HCO3", u"300"}, {u"SO4", u"80"}});
  EXPECT_NEAR(ionBalance(*complete, f), 0.90904144, 1e-6);
  EXPECT_EQ(ionBalance(*noChloride, f), -999);

  // Substitute fields fill what is 0; mode 0 leaves the value alone.
  const TSClass_Record* substitutes = record({{u"NH4_N", u"1"}, {u"PO4_G", u"2"}});
  std::vector<String> lines;
  double value = 12345;
  diag->PVR_GetIonenBilanz(f, *substitutes, &lines, value, 0);
  EXPECT_EQ(value, 12345);
  EXPECT_NEAR(P(NH4), 1.286 * 0.0554, 1e-12);
  EXPECT_NEAR(P(PO4), 2 * 0.0316, 1e-12);
  EXPECT_EQ(lines.front(), M(7006) + u"Ca, Mg, Na, K, HCO3, Cl, SO4");
  diag->PVR_GetIonenBilanz(f, *complete, nullptr, value, 2);
  EXPECT_NEAR(value, 0.90904144, 1e-6);
}

TEST_F(ChartHydrochemistryTest, TheChartElementShowsAndClearsTheProtocol) {
  auto chart = TS_Stavix::CreateRoot<TSClass_DrawSDChart>();
  TSClass_SDChart* sd = chart->SDChart();
  TSClass_DiagParams* piper = ChartDiagParams(sd->PiperChart());
  ASSERT_NE(piper, nullptr);
  piper->AddProtokollHeader(u"first");
  piper->AddProtokollHeader(u"second");
  sd->SetChartType(TCTO_DiagrammTyp::sdtPiper);
  EXPECT_EQ(chart->GetProtokoll(), u"first\r\nsecond");
  sd->SetChartType(TCTO_DiagrammTyp::sdtDurov);
  EXPECT_EQ(chart->GetProtokoll(), u"");
  chart->ClearElementPictures();
  sd->SetChartType(TCTO_DiagrammTyp::sdtPiper);
  EXPECT_EQ(chart->GetProtokoll(), u"");
}

}  // namespace
}  // namespace stavix
