// Value axes: the settings tree of a data sequence's value axis, the visible
// range, step and tick counters computed from the data, the paper length,
// normalising values to the axis and back, and the presets for stacked and
// category axes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "charts/TS_AngleParam.h"
#include "charts/TS_Charts.h"
#include "charts/TS_ValueAxis.h"
#include "core/Ext_math.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_PolyPoints.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {
namespace {

// Checks the value axis settings and the arithmetic behind them, from defaults and a stream round
// trip to the computed range, normalised values and presets. Most tests build a parameter object
// without an owner, change a few settings and compare the fields that the calculation fills. Where
// the range has to come from data, Computed applies the settings first, then collects the data
// range, repairs it and calculates the drawing values, each step working on the fields left by the
// one before. Tables of cases hold the worked numbers, and each failure prints the name of its
// case.
class ValueAxisTest : public ::testing::Test {
 protected:
  // Runs before each test, so the registration calls must stand being repeated. The language is
  // fixed to English because the first test compares class names with English texts.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddChartClasses();
    AddPolyPointsClasses();
  }

  // A scale fed with the data range and computed as the owning element does.
  static StavixPtr<TSClass_ValueAxisParams> Computed(double dataMin, double dataMax,
                                                    const std::function<void(TSClass_ValueAxisParams&)>& setup) {
    auto p = TS_Stavix::CreateRoot<TSClass_ValueAxisParams>();
    // Settings go in before any range is collected, since the repair and the calculation both
    // depend on them: user range, step, rounding and limits all change the outcome.
    setup(*p);
    p->ResetGesamtMinMax();
    p->SetGesamtMinMax(dataMin, dataMax);
    // The repair has to come before the calculation. Equal or missing data values would otherwise
    // reach it as a span of zero or an inverted one.
    p->CheckGesamtMinMax();
    p->CalculateDrawing();
    return p;
  }
};

// Writes the object, rewinds and reads it into a newly created one. The target starts with its own
// defaults, so a setting that was not stored shows up as a default value in the comparison.
template <class C>
StavixPtr<C> StreamRoundTrip(C& source) {
  TStavixStream s;
  source.SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<C>();
  back->LoadStavixClassFromStream(s);
  return back;
}

TEST_F(ValueAxisTest, ANewValueAxisHasItsDefaultsAndTickLengths) {
  auto axis = TS_Stavix::CreateRoot<TSClass_ValueAxis>();
  EXPECT_TRUE(axis->UseMasterSkala());
  EXPECT_TRUE(axis->AllowQuickConfig());
  const TSClass_ValueAxisParams& s = *axis->Skala();
  EXPECT_EQ(s.Step(), 10);
  EXPECT_EQ(s.AnzahlTeil(), 1);
  EXPECT_FALSE(s.UserRange());
  EXPECT_EQ(s.UserBis(), 100);
  EXPECT_EQ(s.AnzahlHaupt(), 2);
  EXPECT_EQ(s.Decimals(), 2);
  EXPECT_TRUE(s.RoundAuto());
  EXPECT_EQ(s.RoundPercent(), 5);
  EXPECT_TRUE(s.DrawAxis());
  EXPECT_EQ(s.ExtValueAxisRange()->MinRange(), 100);
  EXPECT_EQ(s.ExtValueAxisRange()->RangeDataSerie(), 1);
  // The empty range is inverted, with the minimum far above the maximum, so the first real value
  // replaces both ends. CheckGesamtMinMax recognises the same pair as "no data".
  EXPECT_EQ(s.GesamtMin, 1.7e38);
  EXPECT_EQ(s.GesamtMax, -1.7e38);
  // -1 stands for "no paper length"; CalcGraphicParams puts a real length here only when a paper
  // scale is set.
  EXPECT_EQ(s.ActGraphicWide, -1);
  EXPECT_TRUE(axis->Beschriftung()->DrawText());
  EXPECT_EQ(axis->Beschriftung()->AnzKomma(), 1);
  ASSERT_NE(axis->Beschriftung()->Schriftart(), nullptr);

  const TSClass_AxisGraphic& g = *axis->Darstellung();
  // Stored tick lengths: only the top-left main tick is drawn long.
  EXPECT_EQ(g.TopLeft()->MainTick()->TickLength(), 10);
  EXPECT_EQ(g.TopLeft()->HelpTick()->TickLength(), 0);
  EXPECT_EQ(g.BottomRight()->MainTick()->TickLength(), 0);
  EXPECT_EQ(g.BottomRight()->HelpTick()->TickLength(), 0);
  EXPECT_TRUE(g.TopLeft()->MainTick()->AutoLength());
  // Run-time default lengths.
  EXPECT_EQ(g.TopLeft()->MainTick()->DefaultLength, 10);
  EXPECT_EQ(g.TopLeft()->HelpTick()->DefaultLength, 0);
  EXPECT_EQ(g.BottomRight()->MainTick()->DefaultLength, 0);
  EXPECT_EQ(g.BottomRight()->HelpTick()->DefaultLength, 0);
  EXPECT_EQ(g.TopLeft()->SortID, 1);
  EXPECT_EQ(g.BottomRight()->SortID, 2);

  // Names in the editor tree.
  EXPECT_EQ(axis->GetUserClassName(), u"Parameter axis");
  EXPECT_EQ(s.GetUserClassName(), u"Axis range");
  EXPECT_EQ(g.TopLeft()->GetUserClassName(), u"Top axis");
  EXPECT_EQ(g.BottomRight()->GetUserClassName(), u"Bottom axis");
  EXPECT_EQ(g.TopLeft()->MainTick()->GetUserClassName(), u"Tag line");
}

TEST_F(ValueAxisTest, StoredSettingsWinOverTheDefaultsWhenRead) {
  auto axis = TS_Stavix::CreateRoot<TSClass_ValueAxis>();
  // The values compared with defaults in the first test differ from them here, so a setting lost
  // in the stream cannot pass unnoticed.
  axis->SetUseMasterSkala(false);
  axis->Skala()->SetStep(0.25);
  axis->Skala()->SetLogScale(true);
  axis->Skala()->SetRoundAuto(false);
  axis->Skala()->ExtValueAxisRange()->SetUpperRangeMacro(u"$MAX$");
  axis->Darstellung()->BottomRight()->MainTick()->SetTickLength(7);
  // A stored 0 must survive although the default for this tick is 10: zero is a setting of its own
  // and not a sign for "use the default".
  axis->Darstellung()->TopLeft()->MainTick()->SetTickLength(0);
  axis->Beschriftung()->SetAnzKomma(4);

  auto back = StreamRoundTrip(*axis);
  EXPECT_FALSE(back->UseMasterSkala());
  EXPECT_EQ(back->Skala()->Step(), 0.25);
  EXPECT_TRUE(back->Skala()->LogScale());
  EXPECT_FALSE(back->Skala()->RoundAuto());
  EXPECT_EQ(back->Skala()->ExtValueAxisRange()->UpperRangeMacro(), u"$MAX$");
  EXPECT_EQ(back->Darstellung()->BottomRight()->MainTick()->TickLength(), 7);
  EXPECT_EQ(back->Darstellung()->TopLeft()->MainTick()->TickLength(), 0);
  EXPECT_EQ(back->Beschriftung()->AnzKomma(), 4);
  EXPECT_TRUE(back->Compare_ClassIdenticalWith(axis.get()));
}

TEST_F(ValueAxisTest, TheOverallRangeWidensWithEachSeries) {
  auto p = TS_Stavix::CreateRoot<TSClass_ValueAxisParams>();
  p->ResetGesamtMinMax();
  // Traced: 4..9 is taken over, 6..7 lies inside and changes nothing, then -1..8 lowers the
  // minimum to -1 while the maximum stays at 9.
  p->SetGesamtMinMax(4, 9);
  p->SetGesamtMinMax(6, 7);
  p->AlignGesamtMinMax(-1, 8);
  EXPECT_EQ(p->GesamtMin, -1);
  EXPECT_EQ(p->GesamtMax, 9);
  // A series without values leaves the range.
  p->SetGesamtMinMax(std::nan(""), std::nan(""));
  EXPECT_EQ(p->GesamtMin, -1);
  EXPECT_EQ(p->GesamtMax, 9);
}

TEST_F(ValueAxisTest, CheckGesamtMinMaxRepairsDegenerateRanges) {
  // Equal values are spread by a tenth of their size at the start, then by a tenth of the new
  // start at the end. For 5 this gives 5 - 0.5 = 4.5 and 5 + 0.45 = 5.45; for -5 it gives -5.5 and
  // -5 + 0.55 = -4.45. Zeros have no size to take a tenth of, so they get a fixed range: 0..100,
  // or 0..1 when main steps are used.
  struct Case {
    const char* Name;
    double Min, Max;
    bool UseAnzahlHaupt, UserRange;
    double ExpectMin, ExpectMax;
  } cases[] = {
      {"all values 5", 5, 5, false, false, 4.5, 5.45},
      {"all values -5: the end grows by a tenth of the new start", -5, -5, false, false, -5.5, -4.45},
      {"all values 0", 0, 0, false, false, 0, 100},
      {"all values 0, main steps", 0, 0, true, false, 0, 1},
      {"no data at all", 1.7e38, -1.7e38, false, false, 0, 100},
      {"a user range leaves equal values to the second rule", 5, 5, false, true, 0, 100},
      {"a proper range stays", 1, 2, false, false, 1, 2},
  };
  for (const Case& c : cases) {
    auto p = TS_Stavix::CreateRoot<TSClass_ValueAxisParams>();
    p->SetUseAnzahlHaupt(c.UseAnzahlHaupt);
    p->SetUserRange(c.UserRange);
    // The fields are written directly, so that the inverted "no data" pair reaches the repair
    // exactly as listed.
    p->GesamtMin = c.Min;
    p->GesamtMax = c.Max;
    p->CheckGesamtMinMax();
    EXPECT_DOUBLE_EQ(p->GesamtMin, c.ExpectMin) << c.Name;
    EXPECT_DOUBLE_EQ(p->GesamtMax, c.ExpectMax) << c.Name;
  }
}

TEST_F(ValueAxisTest, TheVisibleRangeAndTicksFollowTheData) {
  // With rounding on, a margin of five percent of the span is added and the ends move outwards to
  // whole steps. For 3..97 the margin is 4.7: the end goes from 101.7 to 110, while the start of
  // -1.7 is held at 0 because the data has no negative values. With rounding off, the counters
  // cover only ticks inside the range: 3..97 has its first at 10 and its last at 90, hence 1 and
  // 9.
  struct Case {
    const char* Name;
    double DataMin, DataMax;
    std::function<void(TSClass_ValueAxisParams&)> Setup;
    double Start, End, Step;
    int32_t StartCounter, EndCounter;
  } cases[] = {
      {"data 3..97, step 10, margin 4.7", 3, 97, [](auto&) {}, 0, 110, 10, 0, 11},
      {"data 0.5..13, step 2: never below 0", 0.5, 13, [](auto& p) { p.SetStep(2); }, 0, 14, 2, 0, 7},
      {"data 0.62..0.7, step 0.1, margin 0.004", 0.62, 0.7, [](auto& p) { p.SetStep(0.1); }, 0.6, 0.8, 0.1, 6, 8},
      {"data -97..-3 mirrors 3..97 and stays at 0", -97, -3, [](auto&) {}, -110, 0, 10, -11, 0},
      {"minimum range 1000 on 120..480: 0..1000 without margin", 120, 480,
       [](auto& p) {
         // The flag is needed as well as the number. The default minimum range is 100, yet the
         // case with data 0.5..13 ends at 14 because the flag was not set there.
         p.ExtValueAxisRange()->SetUseMinRange(true);
         p.ExtValueAxisRange()->SetMinRange(1000);
       },
       0, 1000, 10, 0, 100},
      {"rounding off keeps the data range", 3, 97, [](auto& p) { p.SetRoundAuto(false); }, 3, 97, 10, 1, 9},
      {"user range 10..60 as given", 3, 97,
       [](auto& p) {
         // A user range replaces the data range altogether: 3..97 plays no part, and neither
         // margin nor rounding moves 10 and 60.
         p.SetUserRange(true);
         p.SetUserVon(10);
         p.SetUserBis(60);
       },
       10, 60, 10, 1, 6},
      {"upper limit from a series macro, absolute", 3, 97,
       [](auto& p) {
         // By default the limit is absolute and becomes the end even when data lies beyond it: 50
         // cuts off values up to 97.
         p.ExtValueAxisRange()->SetRangeData(true);
         p.ExtValueAxisRange()->UpperRange = 50;
         p.ExtValueAxisRange()->UpperRangeOK = true;
       },
       0, 50, 10, 0, 5},
      {"upper limit from a series macro caps only a larger end", 3, 97,
       [](auto& p) {
         p.ExtValueAxisRange()->SetRangeData(true);
         // As a maximum the limit only lowers the end. The computed 110 is already below 200, so
         // it stays; an absolute limit would have stretched the axis to 200.
         p.ExtValueAxisRange()->SetUpperRangeDataType(TRangeDataType::trdt_MacroMax);
         p.ExtValueAxisRange()->UpperRange = 200;
         p.ExtValueAxisRange()->UpperRangeOK = true;
       },
       0, 110, 10, 0, 11},
      {"a limit without a number is not used", 3, 97,
       [](auto& p) {
         // UpperRangeOK is left unset, so the 50 is ignored and the result equals that of the
         // first case.
         p.ExtValueAxisRange()->SetRangeData(true);
         p.ExtValueAxisRange()->UpperRange = 50;
       },
       0, 110, 10, 0, 11},
      {"three main steps over 3..97", 3, 97, [](auto& p) { p.PrepareForCharts(); }, 0, 150, 50, 0, 4},
  };
  for (const Case& c : cases) {
    auto p = Computed(c.DataMin, c.DataMax, c.Setup);
    // The ends and the step allow a small tolerance because multiples of 0.1 are not exact in
    // binary; the counters are integers and must match exactly.
    EXPECT_NEAR(p->StartValue, c.Start, 1e-9) << c.Name;
    EXPECT_NEAR(p->EndValue, c.End, 1e-9) << c.Name;
    EXPECT_NEAR(p->StepValue, c.Step, 1e-9) << c.Name;
    EXPECT_EQ(p->StartCounter, c.StartCounter) << c.Name;
    EXPECT_EQ(p->EndCounter, c.EndCounter) << c.Name;
  }
}

TEST_F(ValueAxisTest, ACorruptStepNeverHangsTheRangeComputation) {
  // A negative step read from a layout cannot divide the range: the range stays.
  auto p = Computed(3, 97, [](auto& s) { s.SetStep(-10); });
  // The ends are the bare data values: neither margin nor rounding has been applied.
  EXPECT_EQ(p->StartValue, 3);
  EXPECT_EQ(p->EndValue, 97);
  // A range far wider than its step (a limit from a series macro) ends its walk.
  auto q = Computed(0, 10, [](auto& s) {
    // Walking from 0 to 1e12 in steps of 1 would take 1e12 rounds, more than an int32_t counter
    // can hold. Only the end value is compared; that the test finishes at all is the other half of
    // the check.
    s.SetStep(1);
    s.ExtValueAxisRange()->SetRangeData(true);
    s.ExtValueAxisRange()->UpperRange = 1e12;
    s.ExtValueAxisRange()->UpperRangeOK = true;
  });
  EXPECT_EQ(q->EndValue, 1e12);
}

TEST_F(ValueAxisTest, CalcGraphicParamsCorrectsTheStoredStepAndGivesThePaperLength) {
  auto p = TS_Stavix::CreateRoot<TSClass_ValueAxisParams>();
  p->SetStep(0);
  p->SetAnzahlHaupt(0);
  // The call writes its corrections back into the stored settings, so the getters afterwards
  // return the repaired values. Zero steps become 1, which keeps later divisions by them defined.
  p->CalcGraphicParams(0, 10);
  EXPECT_EQ(p->Step(), 1);
  EXPECT_EQ(p->AnzahlHaupt(), 1);
  EXPECT_EQ(p->ActGraphicWide, -1);  // no paper scale

  // More than 99 steps over the data: a hundredth of the range becomes the step.
  p->SetStep(1);
  p->CalcGraphicParams(0, 1000);
  EXPECT_EQ(p->Step(), 10);

  // The paper length is the number of steps times the length per step: 100 / 10 * 50 = 500 and 40
  // / 10 * 30 = 120. On a log axis decades count instead: 1..1000 has three, so 3 * 200 = 600.
  // Cases with a user range pass 0, 0 as data, which shows that the data is not used there.
  struct Case {
    const char* Name;
    std::function<void(TSClass_ValueAxisParams&)> Setup;
    double MinSon, MaxSon;
    int32_t Wide;
    double LogMulti;
  } cases[] = {
      {"linear user range 0..100, step 10, 50 per step",
       [](auto& s) {
         s.SetUserRange(true);
         s.SetUserAbstCMM(50);
       },
       0, 0, 500, 1},
      {"linear data 0..40, step 10, 30 per step", [](auto& s) { s.SetUserAbstCMM(30); }, 0, 40, 120, 1},
      {"log user range 1..1000, step 1, 200 per decade",
       [](auto& s) {
         s.SetLogScale(true);
         s.SetStep(1);
         s.SetUserRange(true);
         s.SetUserVon(1);
         s.SetUserBis(1000);
         s.SetUserAbstCMM(200);
       },
       0, 0, 600, 1},
      {"log axis with step 3", [](auto& s) {
         s.SetLogScale(true);
         s.SetStep(3);
       },
       1, 10, -1, 100},
  };
  for (const Case& c : cases) {
    auto s = TS_Stavix::CreateRoot<TSClass_ValueAxisParams>();
    c.Setup(*s);
    s->CalcGraphicParams(c.MinSon, c.MaxSon);
    EXPECT_EQ(s->ActGraphicWide, c.Wide) << c.Name;
    EXPECT_EQ(s->LogMulti, c.LogMulti) << c.Name;
  }
}

TEST_F(ValueAxisTest, ValuesNormaliseToTheAxisAndBack) {
  // A mirrored user range 0..200: 50 lies at three quarters.
  auto p = TS_Stavix::CreateRoot<TSClass_ValueAxisParams>();
  p->SetUserRange(true);
  p->SetUserVon(0);
  p->SetUserBis(200);
  p->SetSpiegel(true);
  // Mirroring takes the complement: 50 / 200 = 0.25 becomes 0.75, and the way back undoes it with
  // (1 - 0.75) * 200 = 50.
  EXPECT_DOUBLE_EQ(p->NormiereEinzelWert(50), 0.75);
  EXPECT_DOUBLE_EQ(p->ReNormiereEinzelWert(0.75), 50);
  p->SetSpiegel(false);
  EXPECT_DOUBLE_EQ(p->NormiereEinzelWert(50), 0.25);
  // 1/3 divided by 200 is 0.0016666..., rounded to 0.001667. Converting back therefore gives a
  // value close to the original, not always the same one.
  EXPECT_DOUBLE_EQ(p->NormiereEinzelWert(1.0 / 3.0), 0.001667);  // six decimals

  // A log axis of three decades: values below the start lie at -1 (2 mirrored).
  auto l = TS_Stavix::CreateRoot<TSClass_ValueAxisParams>();
  l->SetLogScale(true);
  l->SetStep(3);
  l->SetUserRange(true);
  l->SetUserVon(1);
  l->SetUserBis(1000);
  // The position is the share of decades: log10(10) = 1 of 3 gives 0.333333. Going back, two
  // thirds of three decades is 10 to the power 2, or 100.
  EXPECT_DOUBLE_EQ(l->NormiereEinzelWert(10), 0.333333);
  EXPECT_DOUBLE_EQ(l->NormiereEinzelWert(1000), 1);
  EXPECT_DOUBLE_EQ(l->NormiereEinzelWert(0.5), -1);
  EXPECT_NEAR(l->ReNormiereEinzelWert(2.0 / 3.0), 100, 1e-9);
  l->SetSpiegel(true);
  // The marker for "below the start" is mirrored like any other position: 1 - (-1) = 2, again
  // outside 0..1.
  EXPECT_DOUBLE_EQ(l->NormiereEinzelWert(0.5), 2);

  // Without a user range the base is the computed start going there and the
  // overall minimum coming back.
  auto a = Computed(3, 97, [](auto&) {});
  // The scale is the span divided by the width. With a width of 1 it is the span itself, 110 - 0,
  // and 55 / 110 then gives 0.5.
  const double scale = a->GetOutHorScale(a->StartValue, a->EndValue, 1);
  EXPECT_DOUBLE_EQ(scale, 110);
  EXPECT_DOUBLE_EQ(a->NormiereWert(scale, 55), 0.5);
  // The two directions use different bases here: 55 went to 0.5, but 0.5 comes back as 58, since
  // the minimum of 3 is added and not the start of 0.
  EXPECT_DOUBLE_EQ(a->ReNormiereWert(scale, 0.5), 3 + 55);

  // With no width or no span the scale falls back to 1, so callers can still divide by it.
  EXPECT_EQ(a->GetOutHorScale(0, 100, 0), 1);  // zero width
  EXPECT_EQ(a->GetOutHorScale(5, 5, 10), 1);   // zero span
  EXPECT_DOUBLE_EQ(a->GetOutHorScale(0, 100, 400), 0.25);
}

TEST_F(ValueAxisTest, TablesPointListsAndStatisticsAreNormalisedInPlace) {
  auto p = TS_Stavix::CreateRoot<TSClass_ValueAxisParams>();
  p->SetUserRange(true);
  p->SetUserVon(0);
  p->SetUserBis(200);

  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  for (const char16_t* v : {u"0", u"50", u"200", u"300"}) table->AppendRecord()->SetValue(1, v);
  // Replaces the text in column 1 of each record by its normalised value with six decimals. Values
  // outside the range are not clamped: 300 on 0..200 becomes 1.5.
  p->NormiereWerte(*table, 1);
  std::vector<String> got;
  for (int i = 0; i < table->RecordCount(); ++i) got.push_back(table->GetRecord(i)->GetValue(1));
  EXPECT_EQ(got, (std::vector<String>{u"0.000000", u"0.250000", u"1.000000", u"1.500000"}));

  // Polar: radius 100 (0.5) at the angle 0 of a data sequence's angle
  // parameter (drawing angle 0): the radius column takes r·sin 0, the angle
  // column r·cos 0.
  auto polar = TS_Stavix::CreateRoot<TSClass_Table>();
  TSClass_Record* rec = polar->AppendRecord();
  rec->SetValue(0, u"100");
  rec->SetValue(1, u"0");
  auto angle = TS_Stavix::CreateRoot<TSClass_AngleParam>();
  angle->SetZeroPosition(0);
  angle->SetDirection(TRotationDir::rot_positiv);
  // Both columns are overwritten, and each result needs the radius and the angle together, so a
  // second call on the same table would treat coordinates as polar values.
  p->NormiereKreisWerte(*polar, 0, 1, *angle);
  EXPECT_EQ(rec->GetValue(0), u"0.000000");
  EXPECT_EQ(rec->GetValue(1), u"0.500000");

  auto points = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
  points->AddPoint(0, 0, 100, 20, false);
  // Only X is scaled, 100 / 200 = 0.5; Y keeps its 20 because it belongs to another axis. The
  // reverse call restores X in the same point list.
  p->NormierePolyPointsX(*points);
  EXPECT_DOUBLE_EQ(points->PointAt(0)->RX(), 0.5);
  EXPECT_DOUBLE_EQ(points->PointAt(0)->RY(), 20);
  p->ReNormierePolyPointsX(*points);
  EXPECT_DOUBLE_EQ(points->PointAt(0)->RX(), 100);

  TSummaryStatisticResults stats;
  stats.Res_Min = 20;
  stats.Res_Max = 180;
  stats.Res_Mean = 100;
  stats.Res_WeightedAvarage = 40;
  // Reads the Res_ fields and writes the NRes_ fields beside them, so the original figures stay
  // available: 20 / 200 = 0.1 for the minimum.
  p->NormiereStatisticResults(stats);
  EXPECT_DOUBLE_EQ(stats.NRes_Min, 0.1);
  EXPECT_DOUBLE_EQ(stats.NRes_Max, 0.9);
  EXPECT_DOUBLE_EQ(stats.NRes_Mean, 0.5);
  EXPECT_DOUBLE_EQ(stats.NRes_WeightedAvarage, 0.2);
}

TEST_F(ValueAxisTest, PresetsForStackedAndCategoryAxes) {
  auto p = TS_Stavix::CreateRoot<TSClass_ValueAxisParams>();
  // The end depends on the flags: three categories give 3 - 1 = 2 here, while four with both flags
  // off give 4 + 1 = 5 below.
  p->SetAxisCategories(3, true, true);
  EXPECT_EQ(p->UserBis(), 2);
  EXPECT_EQ(p->AnzahlHaupt(), 2);
  EXPECT_TRUE(p->UserRange());
  EXPECT_TRUE(p->CutDec());
  EXPECT_EQ(p->Decimals(), 0);
  EXPECT_EQ(p->AnzahlTeil(), 0);
  p->SetAxisCategories(0, true, true);
  EXPECT_EQ(p->UserBis(), 1);  // at least one
  p->SetAxisCategories(4, false, false);
  EXPECT_EQ(p->UserBis(), 5);

  p->GesamtMax = 40;
  // GesamtMax must be set beforehand, as the range is built around it: 0..40 gets a margin of 2 on
  // both sides.
  p->PrepareAxisCategories(4, true);
  EXPECT_DOUBLE_EQ(p->UserVon(), -2);
  EXPECT_DOUBLE_EQ(p->UserBis(), 42);

  // Clearing leaves a list of blank entries, each of which can be addressed by its index, not an
  // empty list.
  p->ClearCategoriesLabels();
  ASSERT_EQ(p->CategorieLabels->Count(), 3);
  EXPECT_EQ(p->CategorieLabels->At(2).LabelPosition, 2);
  EXPECT_TRUE(p->CategorieLabels->At(2).LabelCaption.empty());

  // Stacked to 100 percent and back.
  auto s = TS_Stavix::CreateRoot<TSClass_ValueAxisParams>();
  s->SetLogScale(true);
  s->SetUserBis(5000);
  s->SetDecimals(3);
  // False applies the percent preset and true takes it back. The former end, log setting, decimals
  // and user range flag are kept in between, so the values set above return after the second call.
  s->SetForStackPercent(false);
  EXPECT_TRUE(s->UserRange());
  EXPECT_EQ(s->UserBis(), 100);
  EXPECT_FALSE(s->LogScale());
  EXPECT_EQ(s->Decimals(), 1);
  EXPECT_EQ(s->AnzahlHaupt(), 2);
  s->SetForStackPercent(true);
  EXPECT_FALSE(s->UserRange());
  EXPECT_EQ(s->UserBis(), 5000);
  EXPECT_TRUE(s->LogScale());
  EXPECT_EQ(s->Decimals(), 3);
  // An axis that is not drawn keeps its scale.
  s->SetDrawAxis(false);
  s->SetForStackPercent(false);
  EXPECT_EQ(s->UserBis(), 5000);
}

// Objects created as roots have no owner to search, and the queries must then answer false instead
// of failing.
TEST_F(ValueAxisTest, OwnersAreFoundByTheirClass) {
  auto p = TS_Stavix::CreateRoot<TSClass_ValueAxisParams>();
  EXPECT_FALSE(p->IsOnDataSequenceSerie());
  EXPECT_FALSE(p->IsOnTimeLineChart());
  auto axis = TS_Stavix::CreateRoot<TSClass_ValueAxis>();
  EXPECT_FALSE(axis->Beschriftung()->SeparateAxisOnSeries());  // outside a data sequence
}

}  // namespace
}  // namespace stavix
