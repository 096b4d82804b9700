// The regression engine and the curve fits against the values R computes
// (regression_constants.R writes regression_constants.csv beside this
// file), the calculated lines' values, legend texts and trends, and the
// time-line regression: merging of factor values in time windows, warnings,
// result texts, pair results and the log files read back as bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ChartTestSupport.h"
#include "TestElementGroup.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_SDChartParams.h"
#include "charts/Ext_CurveFit.h"
#include "charts/Ext_Regression.h"
#include "charts/TS_RegressionResults.h"
#include "charts/TS_SDTimeLineChart.h"
#include "charts/TS_SDTimeLineRegression.h"
#include "charts/TS_SDTimeLineSerie.h"
#include "charts/TS_SDTimeLineSpecial.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "dictionaries/DictionaryClasses.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "dictionaries/TS_Dictionary.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectParams.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// The expected values R wrote.
const std::map<std::string, double>& R() {
  // Reads the file once, on the first call, into a map that the later tests share. The first line
  // holds the column names and is skipped. If the file cannot be opened the map stays empty, and
  // each lookup then fails with the name it wanted.
  static const std::map<std::string, double> values = [] {
    std::map<std::string, double> m;
    std::ifstream in(std::string(STAVIX_TEST_DATA) + "/../charts/regression_constants.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      const size_t comma = line.find(',');
      m[line.substr(0, comma)] = std::stod(line.substr(comma + 1));
    }
    return m;
  }();
  return values;
}

// A missing name is reported and gives NaN instead of stopping the test. Any comparison with NaN
// fails as well, so a typing error in a name cannot pass unnoticed.
double Expect(const std::string& name) {
  auto it = R().find(name);
  EXPECT_NE(it, R().end()) << name;
  return it == R().end() ? std::nan("") : it->second;
}

// Allows a relative difference of 1e-9 plus 1e-12 for values near 0, where a purely relative bound
// would shrink to nothing: 200 may differ by about 2e-7. Being a macro, it makes a failure point
// to the line of the check.
#define EXPECT_REL(actual, name)                                                     \
  do {                                                                               \
    const double e_ = Expect(name);                                                  \
    EXPECT_NEAR((actual), e_, std::fabs(e_) * 1e-9 + 1e-12) << (name);               \
  } while (0)

// Each inner list is one row of the design matrix. The width comes from the first row, so there
// has to be at least one row and they must be equally long.
TRegMatrix DesignOf(const std::vector<std::vector<double>>& rows) {
  TRegMatrix m(int(rows.size()), int(rows.front().size()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) m(int(r), int(c)) = rows[r][c];
  return m;
}

// ----------------------------------------------------------------------------- regression engine

TEST(RegressionEngineTest, AgreesWithR) {
  // The first column is x, the second a column of ones for the constant, which the last argument
  // of the regression announces. The coefficients come in the order of the columns: here the slope
  // 1.99 and then the constant 0.05.
  const TRegMatrix X = DesignOf({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}});
  const TRegVector y{2.1, 3.9, 6.2, 7.8, 10.1};
  auto reg = TRegression::CreateCustomRegression(X, y, true);
  ASSERT_FALSE(reg->FNearSingular);
  EXPECT_REL(reg->FCoefficients[0], "reg.b.x");
  // The constant is small, so it is compared with an absolute bound instead of the relative one.
  EXPECT_NEAR(reg->FCoefficients[1], Expect("reg.b.const"), 1e-12);
  TRegression_ResidualStats* res = reg->ResidualStatistic();
  ASSERT_NE(res, nullptr);
  EXPECT_REL(res->FR_Squared, "reg.r2");
  EXPECT_REL(res->FCorrected_R_Squared, "reg.r2adj");
  EXPECT_REL(res->FSS_Resid, "reg.sse");
  // The critical t and chi-square values take the error probability, 0.05, while the critical F
  // value and the prediction bands take the confidence level, 0.95. Five rows and two coefficients
  // leave three degrees of freedom.
  EXPECT_REL(res->CalcCriticalTTwoSided(0.05), "reg.crit.t.two");
  EXPECT_REL(res->CalcCriticalTOneSided(0.05), "reg.crit.t.one");
  TRegression_ANOVA* anova = reg->AnovaTable();
  ASSERT_NE(anova, nullptr);
  EXPECT_REL(anova->FStatistic(), "reg.f");
  EXPECT_REL(anova->PValue(), "reg.p");
  EXPECT_REL(anova->CalcCriticalFValue(0.95), "reg.crit.f");
  TRegression_ParameterTable* table = reg->ParameterTable();
  ASSERT_NE(table, nullptr);
  EXPECT_REL(table->FTStatistics[0], "reg.t.x");
  EXPECT_REL(table->FTStatistics[1], "reg.t.const");
  EXPECT_REL(table->FPValues[0], "reg.p.x");
  TRegression_PredictionStats* pred = reg->PredictionStatistic();
  ASSERT_NE(pred, nullptr);
  TRegVector single, mean;
  // The bands are half widths, one per row of the design: index 0 belongs to x = 1. The first band
  // is for a single new reading, the second for the mean.
  pred->CalcSinglePredictionConfidenceBand(single, 0.95);
  pred->CalcMeanPredictionConfidenceBand(mean, 0.95);
  EXPECT_REL(single[0], "reg.single.half.x1");
  EXPECT_REL(mean[0], "reg.mean.half.x1");
  auto chi = res->CreateChiSquareStats(3);
  ASSERT_NE(chi, nullptr);
  // n − 1 degrees of freedom.
  EXPECT_REL(chi->CalcCriticalChiSquare(0.05), "reg.crit.chi");
  // Adds up the classes to see that no residual is lost, in particular not the smallest and the
  // largest, which lie on the outer borders.
  int observed = 0;
  for (int c : chi->FErrorBins) observed += c;
  EXPECT_EQ(observed, 5);
  // The classes count from 1 here: the centre of the second lies one and a half widths above the
  // lowest border.
  EXPECT_DOUBLE_EQ(chi->GetBinRecord(2).Center, chi->FBinsMin + 1.5 * chi->FBinWidth);
}

// Three borderline systems. The first follows y = 2x + 1 exactly, so its residuals vanish and R
// squared is 1.
TEST(RegressionEngineTest, ExactSingularAndSquareSystems) {
  const TRegMatrix exact = DesignOf({{1, 1}, {2, 1}, {3, 1}, {4, 1}});
  auto reg = TRegression::CreateCustomRegression(exact, {3, 5, 7, 9}, true);
  ASSERT_FALSE(reg->FNearSingular);
  EXPECT_NEAR(reg->FCoefficients[0], 2, 1e-12);
  EXPECT_NEAR(reg->FCoefficients[1], 1, 1e-12);
  ASSERT_NE(reg->ResidualStatistic(), nullptr);
  EXPECT_NEAR(reg->ResidualStatistic()->FR_Squared, 1, 1e-12);
  // Residuals without spread have no chi-square test; no classes neither.
  EXPECT_EQ(reg->ResidualStatistic()->CreateChiSquareStats(3), nullptr);
  EXPECT_EQ(reg->ResidualStatistic()->CreateChiSquareStats(0), nullptr);

  // Two equal columns cannot be told apart, so there is no unique solution. The result object
  // still exists but has no coefficients and no statistics, and a caller has to look at the flag
  // first.
  const TRegMatrix twins = DesignOf({{1, 1}, {2, 2}, {3, 3}});
  auto singular = TRegression::CreateCustomRegression(twins, {1, 2, 3}, false);
  EXPECT_TRUE(singular->FNearSingular);
  EXPECT_TRUE(singular->FCoefficients.empty());
  EXPECT_EQ(singular->ResidualStatistic(), nullptr);

  // As many rows as coefficients: the line meets both points, but no degree of freedom is left to
  // estimate an error from. There are coefficients but neither residual statistics nor a variance
  // table.
  const TRegMatrix square = DesignOf({{1, 1}, {2, 1}});
  auto nEqualsP = TRegression::CreateCustomRegression(square, {1, 3}, true);
  ASSERT_FALSE(nEqualsP->FNearSingular);
  EXPECT_FALSE(nEqualsP->ResidualStatisticAvail());
  EXPECT_EQ(nEqualsP->AnovaTable(), nullptr);
}

// ----------------------------------------------------------------------------- curve fits

StavixPtr<TSClass_Table> Points(const std::vector<std::pair<double, double>>& pts) {
  // The curve fits read a table with x in field 0 and y in field 1.
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  for (const auto& [x, y] : pts) {
    TSClass_Record* r = t->AppendRecord();
    r->SetValueReal(0, x);
    r->SetValueReal(1, y);
  }
  return t;
}

class CurveFitTest : public ::testing::Test {
 protected:
  void SetUp() override { charttest::RegisterChartClasses(); }
};

// Checks the texts of the fits. The points 0, 1 and 2 with 1, 3 and 5 lie on y = 2x + 1, so the
// quality is exactly 1.
TEST_F(CurveFitTest, FormulasOfTheFits) {
  auto line = Points({{0, 1}, {1, 3}, {2, 5}});
  TCurveFitCalculator fit(line.get(), 0, 0, false, 1, 0);
  fit.CalcFit_Linear();
  String text;
  fit.Text_Formula(text);
  EXPECT_EQ(text, u"y = 2x + 1");
  EXPECT_DOUBLE_EQ(fit.FFitQuality, 1);
  fit.Text_FitQuality(text);
  EXPECT_EQ(text, u"Fit = 1");

  // Without a table nothing is fitted; type, count and coefficients are entered by hand to test
  // the text alone.
  TCurveFitCalculator parabola(nullptr, 0, 0, false, 1, 0);
  parabola.FFitType = rf_ParabolFit;
  parabola.FCoeffCount = 3;
  // The coefficients go from the constant upwards, while the formula is written from the highest
  // power down. A negative one is written as a minus between the terms, not as plus and minus.
  parabola.FResultCoeffs = {-1, 0.5, 3};
  parabola.Text_Formula(text);
  EXPECT_EQ(text, u"y = 3x\u00B2 + 0.5x - 1");
  parabola.FFitType = rf_LinearFit;
  parabola.FResultCoeffs = {1.5, -2};
  parabola.Text_Formula(text);
  EXPECT_EQ(text, u"y = -2x + 1.5");

  // A single point cannot fix a line. The error flag is set, and the message takes the place of
  // the formula, so a legend shows the reason.
  auto one = Points({{1, 1}});
  TCurveFitCalculator single(one.get(), 0, 0, false, 1, 0);
  single.CalcFit_Linear();
  EXPECT_TRUE(single.FFitError);
  single.Text_Formula(text);
  EXPECT_EQ(text, u"CalcLinFit: not enough data points");
}

// A polynomial of grade g has g + 1 coefficients, its formula from the
// highest power down, and as quality the squared correlation between fitted
// and entered y, also for as few pairs as it has coefficients.
TEST_F(CurveFitTest, APolynomialFitsItsGrade) {
  // Gives -1, -1.5, 0, 9.5 and 33 at x from 0 to 4. Five points for four coefficients leave one to
  // confirm the cubic.
  auto cubic = [](double x) { return x * x * x - 2 * x * x + 0.5 * x - 1; };
  struct Case {
    const char* name;
    int grade;
    std::vector<std::pair<double, double>> points;
    // Unlike the parabola's text, that of a polynomial writes its powers with a caret, and a
    // factor of 1 is written out.
    const char16_t* formula;
  } cases[] = {
      {"a line through two points", 1, {{0, 1}, {1, 3}}, u"y = 2x + 1"},
      {"a cubic", 3, {{0, cubic(0)}, {1, cubic(1)}, {2, cubic(2)}, {3, cubic(3)}, {4, cubic(4)}},
       u"y = 1x^3 - 2x^2 + 0.5x - 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pts = Points(c.points);
    TCurveFitCalculator fit(pts.get(), 0, 0, false, 1, 0);
    fit.CalcFit_Polynom(c.grade);
    // Stops here on an error and shows the fit's own message, as the checks below would only
    // compare unusable coefficients.
    ASSERT_FALSE(fit.FFitError) << ToUtf8(fit.FFitErrorMsg);
    EXPECT_EQ(fit.FCoeffCount, c.grade + 1);
    EXPECT_NEAR(fit.FFitQuality, 1, 1e-12);
    String text;
    fit.Text_Formula(text);
    EXPECT_EQ(text, c.formula);
  }
}

TEST_F(CurveFitTest, StatisticsAndBandsAgreeWithR) {
  auto pts = Points({{0, 1}, {1, 2.9}, {2, 5.2}, {3, 6.8}, {4, 9.1}});
  TCurveFitCalculator fit(pts.get(), 0, 0, false, 1, 0);
  fit.CalcFit_Linear();
  EXPECT_REL(fit.GetResultCoeff(0), "fit.c0");
  EXPECT_REL(fit.GetResultCoeff(1), "fit.c1");
  EXPECT_REL(fit.FFitQuality, "fit.r2");
  EXPECT_REL(fit.FFStat, "fit.f");
  EXPECT_REL(fit.FCurveFit.CorrelationCoefficient(), "fit.r");
  // Each entry asks for one band around the curve. Calculating the result table fills the band
  // tables of these entries along with the curve.
  auto displays = TS_Stavix::CreateRoot<TSClass_RegressionVisualResults>();
  TSClass_RegressionVisualResult* conf = displays->AddResult();
  conf->SetCalculationMode(clm_ConfidenceBand);
  TSClass_RegressionVisualResult* pred = displays->AddResult();
  pred->SetCalculationMode(clm_PredictionBand);
  TSClass_RegressionVisualResult* talmark = displays->AddResult();
  talmark->SetLevelType(tlt_HighBand);
  auto curve = TS_Stavix::CreateRoot<TSClass_Table>();
  fit.CalcFitResultTable(*curve, displays.get());
  ASSERT_EQ(curve->RecordCount(), 5);
  // The bands are stored as y values, so the half width is the upper band less the curve in the
  // same row. The points stand at x from 0 to 4, so the row number equals x.
  auto half = [&](TSClass_RegressionVisualResult* v, int row) {
    return v->HighBand()->GetRecord(row)->GetValueReal(1) - curve->GetRecord(row)->GetValueReal(1);
  };
  EXPECT_REL(half(conf, 0), "fit.conf.half.x0");
  EXPECT_REL(half(pred, 0), "fit.pred.half.x0");
  EXPECT_REL(half(conf, 2), "fit.conf.half.x2");
  EXPECT_REL(half(pred, 2), "fit.pred.half.x2");
  EXPECT_REL(half(talmark, 3), "fit.talmark.half");
  // A band for single readings has to be wider than the one for the mean, as it adds the scatter
  // of the readings to the uncertainty of the line.
  EXPECT_GT(half(pred, 2), half(conf, 2));
  // This entry asked for the upper side alone, so no table for the lower one is created, and a
  // user of the bands has to expect a null pointer.
  EXPECT_EQ(talmark->TABLE_LowBand(), nullptr);

  TCurveFitCalculator parabola(pts.get(), 0, 0, false, 1, 0);
  parabola.CalcFit_Parabol();
  EXPECT_REL(parabola.GetResultCoeff(2), "fit.parabola.c2");
  EXPECT_REL(parabola.FFitQuality, "fit.parabola.r2");
}

// An exponential fit works on logarithms, which exist for positive y only. The points with y -1
// and 0 are left out, and x 2, 3 and 4 remain.
TEST_F(CurveFitTest, TransformedFitsEnterOnlyTheirPoints) {
  auto pts = Points({{0, -1}, {1, 0}, {2, 1}, {3, std::exp(2.0)}, {4, 5}});
  TCurveFitCalculator fit(pts.get(), 0, 0, false, 1, 0);
  fit.CalcFit_ExponentialWithNegValues();
  EXPECT_EQ(fit.FCurveFit.X, (std::vector<double>{2, 3, 4}));
  String text;
  fit.Text_Formula(text);
  // This kind of fit gives no formula, so the text is empty, and it is no error.
  EXPECT_TRUE(text.empty());

  // With the flag set and the bounds 1 and 0 only the points at x 0 and 1 enter. The result table
  // then has a row for these two as well, not for the whole data.
  TCurveFitCalculator range(pts.get(), 1, 0, true, 1, 0);
  range.CalcFit_Linear();
  EXPECT_EQ(range.FCurveFit.NumberOfPairs(), 2);
  auto curve = TS_Stavix::CreateRoot<TSClass_Table>();
  range.CalcFitResultTable(*curve, nullptr);
  EXPECT_EQ(curve->RecordCount(), 2);
}

// ----------------------------------------------------------------------------- calculated lines

TEST_F(CurveFitTest, CalculatedLinesFillTheirLegendTexts) {
  // The mean of 1, 2 and 6 is 3, and the macro is replaced by that number. It is written in small
  // letters here, so it has to be found whatever the case.
  auto pts = Points({{0, 1}, {1, 2}, {2, 6}});
  TSummaryStatisticResults full;
  // The options are a set of bits. The weighted mean is calculated when its bit is set beforehand;
  // the bit's place is the number of the option.
  full.StatisticOptions = TSummaryStatisticOptions(1u << tsumsto_WeightedAvarage);
  double mn = 0, mx = 0;
  pts->CalculateParameterStatistic(0, 1, full, mn, mx);
  auto lines = TS_Stavix::CreateRoot<TSClass_SDTimeLineSpecials>();
  TSClass_SDTimeLineSpecial* mean = lines->AddLine();
  mean->SetCalcTimeRange(tlslo_full);
  mean->SetLegendText(u"Mean $%trendformula$");
  TSClass_SDTimeLineSpecial* trend = lines->AddLine();
  trend->SetSLineType(tlsl_TrendLinear);
  lines->CalculateLegendsText(*pts, full, full);
  EXPECT_EQ(mean->FLegendMakroText, u"Mean 3");

  // Weighted by time, each pair of readings counts with its mean and its distance: 5 for one unit
  // and 10 for two make 25, divided by the 3 units of time. A plain mean would give 20 / 3.
  auto weighted = Points({{0, 0}, {1, 10}, {3, 10}});
  TSummaryStatisticResults w;
  w.StatisticOptions = TSummaryStatisticOptions(1u << tsumsto_WeightedAvarage);
  weighted->CalculateParameterStatistic(0, 1, w, mn, mx);
  mean->SetSLineType(tlsl_weightedAvarage);
  EXPECT_NEAR(mean->StatisticValue(w), 25.0 / 3, 1e-12);

  auto one = Points({{0.5, 0.5}});
  // A trend on one point cannot be fitted, and the message of the fit is kept as its formula.
  lines->CalculateTrends(*one, false, 1, 0);
  EXPECT_EQ(trend->FTrendLineInfo.Formula, u"CalcLinFit: not enough data points");
}

// ----------------------------------------------------------------------------- time-line regression

class TimeLineRegressionTest : public ::testing::Test {
 protected:
  // The measured series has days 0, 10 and 20, the factor days 1, 9 and 21, so each factor value
  // lies one day from a master time. With a window of 2 they match one to one; the tests change
  // the window or the points from there.
  void SetUp() override {
    charttest::RegisterChartClasses();
    series = TS_Stavix::CreateRoot<TSClass_SDTimeLineSeries>();
    master = Data(u"Level", {{0, 1}, {10, 2}, {20, 3}});
    factor = Data(u"Rain", {{1, 5}, {9, 6}, {21, 8}});
    regression = series->AddSerie();
    regression->SetSerieType(sdtlsRegression);
    // The regression finds its sources by their captions, not by ids, so these names have to equal
    // those given to the series above.
    Reg().RegressionMasterSource()->SetSourceSeriesName(u"Level");
    Source()->SetSourceSeriesName(u"Rain");
    Source()->SetTimeSlot(2);
  }
  // The log root applies to the whole process. It is emptied after each test, or a later one could
  // write into a folder already removed.
  void TearDown() override { SetRegressionLogRoot(String()); }
  TSClass_SDTimeLineSerie* Data(const String& name, const std::vector<std::pair<double, double>>& pts) {
    TSClass_SDTimeLineSerie* s = series->AddSerie();
    s->SetUserCaption(name);
    for (const auto& [t, v] : pts) {
      TSClass_Record* r = s->Pictures()->AppendRecord();
      r->SetValueReal(kTLFieldTime, kDay0 + t, 8);
      r->SetValueReal(kTLFieldValue, v, 8);
    }
    return s;
  }
  TSClass_SDTimeLineRegression& Reg() { return *regression->Regression(); }
  // Gives the first factor and creates it when there is none. The setup has already called it, so
  // the tests get the same one and do not add a second by accident.
  TSClass_RegressionSource* Source() {
    TSClass_RegressionSources* s = Reg().RegressionSources();
    return s->Count() ? s->Source(0) : s->AddSource();
  }
  // The descriptions of the warnings of the last calculation; an empty list means that it ran
  // through.
  std::vector<String> Warnings() {
    std::vector<String> out;
    for (int i = 0; i < Reg().FRegressionLOG->Count(); ++i) out.push_back(Reg().FRegressionLOG->Warning(i)->Description());
    return out;
  }
  // Reads a column of the merged table with one row per master time. Field 0 is the time in days
  // since the first row, field 3 the value of the first factor.
  std::vector<double> WorkColumn(int field) {
    std::vector<double> out;
    for (int i = 0; i < Reg().FRegrWorkTable->RecordCount(); ++i)
      out.push_back(Reg().FRegrWorkTable->GetRecord(i)->GetValueReal(field));
    return out;
  }
  const double kDay0 = timeline::SafeEncodeDate(2024, 3, 1);
  StavixPtr<TSClass_SDTimeLineSeries> series;
  TSClass_SDTimeLineSerie* master = nullptr;
  TSClass_SDTimeLineSerie* factor = nullptr;
  TSClass_SDTimeLineSerie* regression = nullptr;
};

TEST_F(TimeLineRegressionTest, EachMasterTimeFindsItsFactorInTheWindow) {
  Reg().CalcRegression();
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(WorkColumn(0), (std::vector<double>{0, 10, 20}));
  EXPECT_EQ(WorkColumn(3), (std::vector<double>{5, 6, 8}));
  EXPECT_EQ(Source()->FInputValueInfo.FMatchingValueCount, 3);
}

// The factor values lie exactly one day away, on the border of the window, and the border does not
// belong to it. None of the three is used, they are counted as ignored, and a single warning says
// so.
TEST_F(TimeLineRegressionTest, PointsOnTheWindowsEndsDoNotCount) {
  Source()->SetTimeSlot(1);
  Reg().CalcRegression();
  EXPECT_EQ(Warnings(), std::vector<String>{GetMessage(8557)});
  EXPECT_EQ(Source()->FInputValueInfo.FIgnoredValueCount, 3);
}

// Days 9 and 11 both lie in the window around day 10, so 6 and 7 become 6.5. The merging counter
// shows one.
TEST_F(TimeLineRegressionTest, TwoValuesInOneWindowAreAveraged) {
  TSClass_Record* extra = factor->Pictures()->AppendRecord();
  extra->SetValueReal(kTLFieldTime, kDay0 + 11, 8);
  extra->SetValueReal(kTLFieldValue, 7, 8);
  // The new record stands behind day 21, so the table is put back into the order of time before it
  // is merged.
  factor->Pictures()->SortByField(0, u'N');
  Reg().CalcRegression();
  EXPECT_EQ(WorkColumn(3), (std::vector<double>{5, 6.5, 8}));
  EXPECT_EQ(Source()->FInputValueInfo.FMergedValueCount, 1);
}

// Each factor value comes half a day after its master time. Its distance would fit into the
// window, but a backward window looks at earlier points, so nothing matches.
TEST_F(TimeLineRegressionTest, ABackwardWindowSkipsALaterPoint) {
  factor->ClearPictures();
  for (double t : {0.5, 10.5, 20.5}) {
    TSClass_Record* r = factor->Pictures()->AppendRecord();
    r->SetValueReal(kTLFieldTime, kDay0 + t, 8);
    r->SetValueReal(kTLFieldValue, 1, 8);
  }
  Source()->SetTimeSlot(1);
  Source()->SetTimeSlotDirection(tisldir_backward);
  Reg().CalcRegression();
  EXPECT_EQ(Warnings(), std::vector<String>{GetMessage(8557)});
}

TEST_F(TimeLineRegressionTest, MissingSeriesAndSeventhFactorsAreRefused) {
  // Starts at 1 because the setup has already added the first factor. The loop fills up to the
  // limit; the next attempt returns a null pointer and leaves the count unchanged.
  for (int i = 1; i < kMaxRegressionSources; ++i) ASSERT_NE(Reg().RegressionSources()->AddSource(), nullptr);
  EXPECT_EQ(Reg().RegressionSources()->AddSource(), nullptr);
  EXPECT_EQ(Reg().RegressionSources()->Count(), kMaxRegressionSources);
  Reg().CalcRegression();
  // The added factors name no series. The calculation stops at the first of them, so there is one
  // warning and not one for each.
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_EQ(Reg().FRegressionLOG->Warning(0)->ErrorType(), ret_SourceSerie);
}

TEST_F(TimeLineRegressionTest, ThePredictionResultsAndTexts) {
  // A fourth and fifth row so that the regression has residual statistics.
  for (auto [s, t, v] : {std::tuple{master, 30.0, 5.0}, {master, 40.0, 4.0}, {factor, 31.0, 9.0}, {factor, 39.0, 7.0}}) {
    TSClass_Record* r = s->Pictures()->AppendRecord();
    r->SetValueReal(kTLFieldTime, kDay0 + t, 8);
    r->SetValueReal(kTLFieldValue, v, 8);
  }
  // Set by hand, as the test has no project database behind the chart.
  Reg().FHasProjectDatabase = true;
  TSClass_RegressionVisualResult* band = Reg().RegressionVisualResults()->AddResult();
  TSClass_RegressionTextResult* formula = Reg().RegressionTextResults()->AddResult();
  TSClass_RegressionTextResult* critT = Reg().RegressionTextResults()->AddResult();
  critT->SetTextType(rrtt_CriticalT);
  Reg().CalcRegression();
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(regression->Pictures()->RecordCount(), 5);
  ASSERT_NE(band->HighBand(), nullptr);
  EXPECT_EQ(band->HighBand()->RecordCount(), 5);
  // The upper band has to lie above the fitted value of the same row; its exact height is the
  // matter of the engine's own tests.
  EXPECT_GT(band->HighBand()->GetRecord(0)->GetValueReal(1), regression->Pictures()->GetRecord(0)->GetValueReal(1));
  EXPECT_FALSE(std::isnan(Reg().FRegrResult_DatumCoeff));
  String text;
  formula->GetDisplayText(text);
  // The numbers of this fit are not the point here, only that the formula has a term for the time,
  // one for the factor and a constant after it.
  EXPECT_EQ(text.substr(0, 4), u"y = ");
  EXPECT_NE(text.find(u" t +"), String::npos);
  EXPECT_NE(text.find(u"  x1 +  "), String::npos);
  // Five rows, three coefficients: two degrees of freedom.
  EXPECT_NEAR(critT->BufferedValue(), regstat::TQuantile(0.975, 2), 1e-12);
  ASSERT_NE(Reg().FPairResults, nullptr);
  // One record per pair of sources and, with a single factor, just one. Its correlation in field 4
  // is written with four decimals at the most.
  ASSERT_EQ(Reg().FPairResults->RecordCount(), 1);
  const String corr = Reg().FPairResults->GetRecord(0)->GetValue(4);
  EXPECT_LE(corr.size() - corr.find(u'.') - 1, 4u) << ToUtf8(corr);
}

// The coefficients are entered directly, so the layout is tested apart from any calculation. The
// factor's coefficient is written with an exponent, the other two are not, and the blanks belong
// to the text. Without time as input its term disappears as a whole.
TEST_F(TimeLineRegressionTest, TheFormulaTextOfTimeAFactorAndTheConstant) {
  Reg().FRegrResult_DatumCoeff = 0.01;
  Source()->FMultiLinRegrCoeff = 1.5;
  Reg().FRegrResult_KonstCoeff = 2;
  String text;
  Reg().RegressionFormula(text);
  EXPECT_EQ(text, u"y = 0.01 t +1.5E+0  x1 +  2");
  Reg().SetUseTimeAsInput(false);
  Reg().RegressionFormula(text);
  EXPECT_EQ(text, u"y = 1.5E+0  x1 +  2");
}

// Opened as binary so that line ends and a possible byte order mark come back exactly as written.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(TimeLineRegressionTest, LogFilesGoIntoTheLogFolderOnly) {
  // The process id in the name keeps test runs that go on at the same time out of each other's
  // folder.
  const fs::path root = fs::temp_directory_path() / ("stavix-regr-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "regr");
  SetRegressionLogRoot(FromUtf8(root.string()));
  Reg().SetUseDetailProtocol(true);
  // A path leading upwards, an absolute one and a folder that does not exist. The first is refused
  // although it names an existing folder's name, and the third is not created.
  for (const char16_t* bad : {u"../regr", u"/tmp", u"missing"}) {
    Reg().RegressionLogOptions()->SetLogFolder(bad);
    try {
      Reg().CalcRegression();
      // Reached only when the calculation did not throw, which would be the failure.
      ADD_FAILURE() << ToUtf8(bad);
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 8212);
    }
  }
  Reg().RegressionLogOptions()->SetLogFolder(u"regr");
  // The narrow window makes the merging fail, so there is a warning to be written into the second
  // file.
  Source()->SetTimeSlot(1);
  Reg().CalcRegression();
  Reg().CalcRegression();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root / "regr")) names.push_back(entry.path().filename().string());
  // Sorting puts the merge results before the warnings of the same run. The count of four also
  // shows that the refused calculations above left no files behind.
  std::sort(names.begin(), names.end());
  // Two calculations in one second write two sets.
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0].rfind("LOG_", 0), 0u);
  const std::string warnings = ReadBytes(root / "regr" / names[1]);
  EXPECT_EQ(names[1].substr(names[1].size() - 13), "_Warnings.txt");
  // The file starts with the text itself, without the UTF-8 byte order mark, and its line ends
  // with carriage return and line feed.
  EXPECT_NE(warnings.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(warnings, ToUtf8(GetMessage(8557)) + "\r\n");
  const std::string merge = ReadBytes(root / "regr" / names[0]);
  EXPECT_EQ(names[0].substr(names[0].size() - 17), "_MergeResults.txt");
  EXPECT_NE(merge.find("Rain"), std::string::npos);
  EXPECT_EQ(merge.substr(merge.size() - 2), "\r\n");
  fs::remove_all(root);
}

TEST_F(TimeLineRegressionTest, TheMergedRowsAreLoggedAsCsvTables) {
  const fs::path root = fs::temp_directory_path() / ("stavix-regr-csv-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "logs");
  SetRegressionLogRoot(FromUtf8(root.string()));
  Reg().SetUseDetailProtocol(true);
  Reg().RegressionLogOptions()->SetLogFolder(u"logs");
  Reg().CalcRegression();
  fs::path input, involved;
  for (const auto& entry : fs::directory_iterator(root / "logs")) {
    const std::string name = entry.path().filename().string();
    // The length is tested first: for a shorter name the subtraction of unsigned numbers would
    // wrap around, and substr would throw.
    if (name.size() > 16 && name.substr(name.size() - 16) == "_InputValues.csv") input = entry.path();
    if (name.size() > 21 && name.substr(name.size() - 21) == "_InvolvedMeasures.txt") involved = entry.path();
  }
  ASSERT_FALSE(input.empty());
  ASSERT_FALSE(involved.empty());
  // Python's csv module reads the rows (the locale's list separator ";" and
  // so a decimal comma): days since the first row and the factor's values.
  const std::string script =
      "import csv,sys\nrows=list(csv.reader(open(sys.argv[1],newline=''),delimiter=';'))\n"
      "num=lambda t: float(t.replace(',','.'))\n"
      "print(len(rows));print(rows[0][0]);print(num(rows[2][0]));print(num(rows[3][3]));print(',' in rows[2][0])\n";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before Python starts.
  std::ofstream(root / "read.py") << script;
  const std::string command = "python3 " + (root / "read.py").string() + " '" + input.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[256];
  std::string out;
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  ::pclose(pipe);
  // Four rows are the header and three merged ones. Row 2 is the second master time, 10 days after
  // the first, and row 3 holds the factor value 8 of the last.
  EXPECT_EQ(out, "4\nDatum\n10.0\n8.0\nTrue\n") << out;
  // The involved measures keep the dates as day.month.year hours:minutes.
  EXPECT_NE(ReadBytes(involved).find("11.03.2024 00:00"), std::string::npos) << ReadBytes(involved);
  fs::remove_all(root);
}


// ----------------------------------------------------------------------------- event codes and source objects

TEST(RegressionEventCodesTest, TheCodesOfTheDestinationFieldsDictionary) {
  charttest::RegisterChartClasses();
  AddDictionaryClasses();
  // The model services are global. They are copied here and put back at the end, since the
  // function set below refers to variables of this test.
  const TModelServices saved = ModelServices();
  auto dictionary = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  dictionary->GetCodes()->AddCode(u"OK")->SetDefaultLong(u"in order");
  dictionary->GetCodes()->AddCode(u"HI")->SetDefaultLong(u"too high");
  // The codes were added by hand, so the runtime lists used for looking them up have to be built
  // again.
  dictionary->REFRESH_CodesRuntimes();
  std::vector<String> asked;
  // Stands in for loading dictionaries: it knows STATE alone and notes each name asked for, which
  // is checked at the end.
  ModelServices().GetDictionary = [&](const String& d) -> TS_Stavix* {
    asked.push_back(d);
    return d == u"STATE" ? dictionary.get() : nullptr;
  };
  auto description = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  TSClass_MeasurementDataType* w01 = description->GetDataTypes()->AddDataType();
  w01->SetDescriptor(u"W01");
  TSClass_MeasurementParameterGroup* g = w01->MeasurementParameterGroups()->AddGroup();
  g->SetDescriptor(u"W01");
  // Three kinds of field: one without a dictionary, one with a dictionary that can be loaded and
  // one whose dictionary is missing.
  g->ParamDefs()->AddField(u"PH", u"N", 10, 2, u"pH value");
  g->ParamDefs()->AddField(u"STATE", u"C", 10, 0, u"State")->SetField_Dic(u"STATE");
  g->ParamDefs()->AddField(u"NOTE", u"C", 10, 0, u"Note")->SetField_Dic(u"MISSING");

  auto rule = TS_Stavix::CreateRoot<TSClass_RegressionMesValueEvent>();
  const struct {
    const char* Name;
    const char16_t* Dest;
    const char16_t* Value;
    bool WithDescription;
    // Whether the list is filled, which is also the return value. An unknown or empty value still
    // fills it but gives index -1; the other failures leave the list empty.
    bool Filled;
    int Index;
  } cases[] = {
      {"the value found ignoring case", u"W01:STATE", u"hi", true, true, 0},
      {"the second code", u"W01:STATE", u"OK", true, true, 1},
      {"an unknown value", u"W01:STATE", u"XX", true, true, -1},
      {"no value", u"W01:STATE", u"", true, true, -1},
      {"no destination field", u"", u"OK", true, false, -1},
      {"no project database", u"W01:STATE", u"OK", false, false, -1},
      {"an unknown data type", u"W02:STATE", u"OK", true, false, -1},
      {"no colon", u"W01STATE", u"OK", true, false, -1},
      {"an unknown field", u"W01:COLOUR", u"OK", true, false, -1},
      {"a field without dictionary", u"W01:PH", u"OK", true, false, -1},
      {"a dictionary that cannot be loaded", u"W01:NOTE", u"OK", true, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    rule->SetEventDestField(c.Dest);
    rule->SetEventValue(c.Value);
    // List and index start with leftovers, so the failing cases show that both are reset and not
    // merely left alone.
    TEventCodeList list{{u"stale", nullptr}};
    int index = 7;
    EXPECT_EQ(rule->GetPossibleEventCodes(c.WithDescription ? description.get() : nullptr, list, index), c.Filled);
    EXPECT_EQ(index, c.Index);
    if (c.Filled) {
      ASSERT_EQ(list.size(), 2u);
      // The codes in the dictionary's order (sorted by code), each with its text.
      EXPECT_EQ(list[0].first, u"too high");
      EXPECT_EQ(list[0].second->Code(), u"HI");
      EXPECT_EQ(list[1].first, u"in order");
      EXPECT_EQ(list[1].second->Code(), u"OK");
    } else {
      EXPECT_TRUE(list.empty());
    }
  }
  // The missing dictionary was really asked for, so that case failed at the loading and not at an
  // earlier step.
  EXPECT_NE(std::find(asked.begin(), asked.end(), u"MISSING"), asked.end());
  // Outside a chart element there is no project database: nothing listed.
  rule->SetEventDestField(u"W01:STATE");
  TEventCodeList list;
  int index = 0;
  EXPECT_FALSE(rule->GetPossibleEventCodes(list, index));
  EXPECT_EQ(index, -1);
  ModelServices() = saved;
}

TEST_F(TimeLineRegressionTest, SourceObjectInformation) {
  master->DataSource()->SetFormula(u"W01:PH");
  TSClass_RegressionSource* m = Reg().RegressionMasterSource();
  // A leftover from an earlier collection; it has to be gone even when no object is found.
  m->FSourceObjectInfo.INVID = u"stale";
  // Outside a chart element no object is found; the used parameter is known.
  EXPECT_FALSE(m->CollectSourceObjectInfo());
  EXPECT_EQ(m->FSourceObjectInfo.UsedParam, u"W01:PH");
  EXPECT_TRUE(m->FSourceObjectInfo.INVID.empty());
  EXPECT_TRUE(m->FSourceObjectInfo.ProblemText.empty());

  // No series bears this name. The problem text names it in brackets, and the used parameter is
  // empty, as there is no series to take it from.
  Source()->SetSourceSeriesName(u"Wind");
  EXPECT_FALSE(Source()->CollectSourceObjectInfo());
  EXPECT_TRUE(Source()->FSourceObjectInfo.UsedParam.empty());
  EXPECT_NE(Source()->FSourceObjectInfo.ProblemText.find(u"[Wind]"), String::npos);
}

// A group (not a multi-object frame) with one loaded location object.
class OneObjectGroup : public TestElementGroup {
  STAVIX_CLASS(OneObjectGroup, TestElementGroup)
 public:
  TSClass_StavixObject* GetFirstFrameObject() override { return Object; }
  String GetGroupINVID() const override { return u"PRJ1-GROUP"; }
  // A plain pointer that owns nothing: the test keeps the object alive and sets the pointer when
  // the object counts as loaded.
  TSClass_StavixObject* Object = nullptr;
};
STAVIX_IMPLEMENT_CLASS(OneObjectGroup, TestElementGroup)

TEST(RegressionSourceObjectTest, AChartInAGroupTakesTheGroupsObject) {
  charttest::RegisterChartClasses();
  auto group = TS_Stavix::CreateRoot<OneObjectGroup>();
  auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  object->Params()->SetProjectID(u"PRJ1");
  // Differs from the group's inventory id on purpose, so the result shows which of the two was
  // taken.
  object->Params()->SetINVID(u"PRJ1-OBJECT");
  auto chart = TS_Stavix::CreateRuntime<TSClass_DrawSDChart>(group.get());
  ASSERT_NE(chart->SDChartParams(), nullptr);
  ASSERT_NE(chart->SDChartParams()->TimeLineDrawSeries(), nullptr);
  TSClass_SDTimeLineSeries* series = chart->TimeLineSeries();
  ASSERT_NE(series, nullptr);
  // The regression gets its object by way of this series: the master source names it, and its
  // formula gives the used parameter.
  TSClass_SDTimeLineSerie* level = series->AddSerie();
  level->SetUserCaption(u"Level");
  level->DataSource()->SetFormula(u"W01:PH");
  TSClass_SDTimeLineSerie* regression = series->AddSerie();
  regression->SetSerieType(sdtlsRegression);
  TSClass_RegressionSource* master = regression->Regression()->RegressionMasterSource();
  master->SetSourceSeriesName(u"Level");

  // No object loaded yet: nothing found.
  EXPECT_FALSE(master->CollectSourceObjectInfo());
  EXPECT_TRUE(master->FSourceObjectInfo.PRJID.empty());
  EXPECT_EQ(master->FSourceObjectInfo.UsedParam, u"W01:PH");

  // From here on the group has an object, and the same source is asked again, so the result has to
  // be collected anew and not kept from the first call.
  group->Object = object.get();
  EXPECT_TRUE(master->CollectSourceObjectInfo());
  // Outside a multi-object frame the group's inventory id is taken.
  EXPECT_EQ(master->FSourceObjectInfo.INVID, u"PRJ1-GROUP");
  EXPECT_EQ(master->FSourceObjectInfo.PRJID, u"PRJ1");
  EXPECT_EQ(master->FSourceObjectInfo.ObjName, chart->GetLocationShortName());
  EXPECT_EQ(master->FSourceObjectInfo.UsedParam, u"W01:PH");
  EXPECT_TRUE(master->FSourceObjectInfo.ProblemText.empty());
}

// A multi-object frame of two loaded location objects.
class TwoObjectFrame : public TSClass_GraphicElementar, public IGraphicElementGroup {
  STAVIX_CLASS(TwoObjectFrame, TSClass_GraphicElementar)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    // Gives the frame its own basic data, which the test needs to set the frame's identifier.
    InitStavixClass<TSClass_GraphicBasic>(1);
  }
  TRect GroupExtent() const override { return TRect{0, 0, 1000, 1000}; }
  bool InParentUpdate() const override { return false; }
  void ParentUpdate(TSClass_GraphicElementar&, TSL_PUType) override {}
  TSClass_GraphicElementar* SetMasterElementInGroup() override { return nullptr; }
  void CreateAllPictures() override {}
  void CheckScaleField() override {}
  int32_t GroupPageCount() const override { return 1; }
  String GetGroupINVID() const override { return u"FRAME"; }
  int32_t GetMFrameObjectCount() const override { return int32_t(Objects.size()); }
  // Objects from 0 here, names from 1 (0 names the frame itself).
  TSClass_StavixObject* GetObjectFromMFrame(int32_t ObjectIndex, String&, TSQResultObjectType&, String&) override {
    // An index outside the list gives a null pointer instead of reading past its end. The three
    // text arguments are left as they came.
    return ObjectIndex >= 0 && ObjectIndex < int32_t(Objects.size()) ? Objects[ObjectIndex].get() : nullptr;
  }
  String GetMFrameObjectName(int32_t ObjectIndex) override { return u"Well " + IntToStr(ObjectIndex); }
  // The frame owns its objects, unlike the group above.
  std::vector<StavixPtr<TSClass_StavixObject>> Objects;
};
STAVIX_IMPLEMENT_CLASS(TwoObjectFrame, TSClass_GraphicElementar)

TEST(RegressionSourceObjectTest, InAMultiObjectFrameTheSeriesObjectIndexChooses) {
  charttest::RegisterChartClasses();
  auto frame = TS_Stavix::CreateRoot<TwoObjectFrame>();
  // The identifier marks the element as a multi-object frame; the chart below has to recognise it
  // before the object index of a series counts.
  frame->Basic()->SetIdent(SLOT_MObjectFrame);
  for (const char16_t* prj : {u"PRJ1", u"PRJ2"}) {
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    o->Params()->SetProjectID(prj);
    o->Params()->SetINVID(String(prj) + u"-LOC");
    frame->Objects.push_back(std::move(o));
  }
  auto chart = TS_Stavix::CreateRuntime<TSClass_DrawSDChart>(frame.get());
  ASSERT_TRUE(chart->INFO_IsPartOfMFrame());
  TSClass_SDTimeLineSeries* series = chart->TimeLineSeries();
  ASSERT_NE(series, nullptr);
  TSClass_SDTimeLineSerie* level = series->AddSerie();
  level->SetUserCaption(u"Level");
  level->DataSource()->SetFormula(u"W01:PH");
  TSClass_SDTimeLineSerie* regression = series->AddSerie();
  regression->SetSerieType(sdtlsRegression);
  TSClass_RegressionSource* master = regression->Regression()->RegressionMasterSource();
  master->SetSourceSeriesName(u"Level");
  // The index of the series counts from 1, the frame's object list from 0: index 2 is the second
  // object, but its name is asked for with 2 unchanged, giving Well 2.
  const struct {
    uint16_t Index;
    bool Found;
    const char16_t* INVID;
    const char16_t* PRJID;
    const char16_t* Name;
  } cases[] = {
      {2, true, u"PRJ2-LOC", u"PRJ2", u"Well 2"},
      {1, true, u"PRJ1-LOC", u"PRJ1", u"Well 1"},
      {0, false, u"", u"", u""},  // the frame itself, no object
      {3, false, u"", u"", u""},  // beyond the frame's objects
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Index);
    // Series, source and chart stay the same and just the index changes. The cases without an
    // object follow successful ones, so the old ids and names have to be emptied while the used
    // parameter stays.
    level->DataSource()->SetMFrameObjIndex(c.Index);
    EXPECT_EQ(master->CollectSourceObjectInfo(), c.Found);
    EXPECT_EQ(master->FSourceObjectInfo.INVID, c.INVID);
    EXPECT_EQ(master->FSourceObjectInfo.PRJID, c.PRJID);
    EXPECT_EQ(master->FSourceObjectInfo.ObjName, c.Name);
    EXPECT_EQ(master->FSourceObjectInfo.UsedParam, u"W01:PH");
  }
}

// The kit matrix and vector take their columns from a table; the matrix ends
// with a constant column when asked.
TEST(RegressionKitObjectsTest, MatrixAndVectorFromTableColumns) {
  // The rows hold 1, 10, 100 and their multiples, so a value shows at once which column and row it
  // came from.
  charttest::RegisterChartClasses();
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  const double rows[][3] = {{1, 10, 100}, {2, 20, 200}, {3, 30, 300}};
  for (const auto& v : rows) {
    TSClass_Record* r = t->AppendRecord();
    for (int f = 0; f < 3; ++f) r->SetValueReal(f, v[f]);
  }
  auto m = TS_Stavix::CreateRoot<TSClass_SDL_Matrix>();
  // The columns follow the order of the list, not that of the table: the first row becomes 100, 1
  // and the constant 1.
  m->InitFromTable(*t, {2, 0}, true);
  ASSERT_EQ(m->FMatrix.Rows, 3);
  ASSERT_EQ(m->FMatrix.Cols, 3);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(m->FMatrix(r, 0), rows[r][2]);
    EXPECT_EQ(m->FMatrix(r, 1), rows[r][0]);
    EXPECT_EQ(m->FMatrix(r, 2), 1);
  }
  // Filling the same matrix again replaces its size and content; nothing of the earlier three
  // columns remains.
  m->InitFromTable(*t, {1}, false);
  EXPECT_EQ(m->FMatrix.Cols, 1);
  EXPECT_EQ(m->FMatrix(2, 0), 30);
  auto v = TS_Stavix::CreateRoot<TSClass_SDL_Vector>();
  v->InitFromTable(*t, 1);
  EXPECT_EQ(v->FVector, (std::vector<double>{10, 20, 30}));
  // an empty table gives an empty matrix and vector
  auto empty = TS_Stavix::CreateRoot<TSClass_Table>();
  // The constant column is asked for here as well, but without records it brings no row of its
  // own.
  m->InitFromTable(*empty, {0}, true);
  EXPECT_EQ(m->FMatrix.Rows, 0);
  v->InitFromTable(*empty, 0);
  EXPECT_TRUE(v->FVector.empty());
}

}  // namespace
}  // namespace stavix
