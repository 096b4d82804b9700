/*
 * Fits curves to the x and y columns of a table by least squares and turns the outcome into
 * coefficients, a curve table, confidence bands and texts. TCurveFit does the arithmetic on its
 * pairs X and Y; TCurveFitCalculator feeds it from the table. A CalcFit_ method must run first:
 * Prepare loads the pairs and RunFit stores the coefficients and quality, or an error message.
 * FittedY, CalcFitResultTable and the Text_ methods then read that stored state.
 */
#include "charts/Ext_CurveFit.h"

#include <algorithm>
#include <cmath>

#include <Eigen/Dense>

#include "charts/Ext_Regression.h"
#include "charts/TS_RegressionResults.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"

namespace stavix {

namespace {

// An empty vector gives 0 and not a division by zero.
double Mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / double(v.size());
}

// Coefficient of determination of fitted values; 1 when y does not vary.
double Determination(const std::vector<double>& y, const std::vector<double>& fitted) {
  // Example: y = 1, 2, 3 with fitted 1, 2, 4 has ssTot 2 and ssRes 1, so the result is 0.5. It
  // turns negative when the fitted values lie further from y than the mean does.
  const double m = Mean(y);
  double ssTot = 0, ssRes = 0;
  for (size_t i = 0; i < y.size(); ++i) {
    ssTot += (y[i] - m) * (y[i] - m);
    ssRes += (y[i] - fitted[i]) * (y[i] - fitted[i]);
  }
  return ssTot == 0 ? 1.0 : 1.0 - ssRes / ssTot;
}

// Pearson's r over any number of pairs; 0 when x or y does not vary.
double Correlation(const std::vector<double>& x, const std::vector<double>& y) {
  const double mx = Mean(x), my = Mean(y);
  double sxy = 0, sxx = 0, syy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  if (sxx == 0 || syy == 0) return 0;
  // The raw sums suffice, because the number of pairs cancels out. Example: x = 1, 2, 3 and y = 2,
  // 4, 6 give 4 / sqrt(2 * 8) = 1.
  return sxy / std::sqrt(sxx * syy);
}

// The correlation a fit reports for its entered pairs: 0 for at most 2.
double Pearson(const std::vector<double>& x, const std::vector<double>& y) {
  return x.size() <= 2 ? 0 : Correlation(x, y);
}

// The least-squares coefficients of y on the basis functions of x.
template <class Basis>
std::vector<double> LeastSquares(const std::vector<double>& x, const std::vector<double>& y, int count, Basis basis,
                                 bool* nearSingular) {
  // One row per pair and one column per basis function, so the coefficients come back in the order
  // of the basis index j.
  Eigen::MatrixXd A(Eigen::Index(x.size()), count);
  for (size_t i = 0; i < x.size(); ++i)
    for (int j = 0; j < count; ++j) A(Eigen::Index(i), j) = basis(x[i], j);
  const Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(y.data(), Eigen::Index(y.size()));
  // The normal matrix serves only the singularity test. The coefficients are solved from A itself,
  // since forming the product squares the condition number and loses digits.
  const Eigen::MatrixXd M = A.transpose() * A;
  Eigen::FullPivLU<Eigen::MatrixXd> lu(M);
  if (nearSingular) *nearSingular = !lu.isInvertible();
  const Eigen::VectorXd c = A.colPivHouseholderQr().solve(b);
  std::vector<double> r(static_cast<size_t>(count));
  // A coefficient that is infinite or NaN becomes 0, so callers receive finite numbers but no sign
  // of the replacement.
  for (int j = 0; j < count; ++j) r[size_t(j)] = std::isfinite(c(j)) ? c(j) : 0.0;
  return r;
}

// The curve is passed as a plain function pointer, so only lambdas without a capture fit here; the
// coefficients travel through c.
std::vector<double> Fitted(const std::vector<double>& x, const std::vector<double>& c, double (*f)(double, const std::vector<double>&)) {
  std::vector<double> out;
  for (double v : x) out.push_back(f(v, c));
  return out;
}

// Coefficients run from the constant term upwards, with p holding the current power of x. Example:
// c = 1, 2, 3 at x = 2 gives 1 + 4 + 12 = 17.
double PolyValue(double x, const std::vector<double>& c) {
  double r = 0, p = 1;
  for (double k : c) {
    r += k * p;
    p *= x;
  }
  return r;
}

String Num(double v) { return Ext_Str::FloatToDotStrGeneral(v); }

}  // namespace

// ----------------------------------------------------------------------------- fits

std::vector<double> TCurveFit::CalcLinFit(double& Quality) const {
  // Two pairs are the minimum for two unknowns. The result is intercept, then slope: X = 1, 2, 3
  // with Y = 3, 5, 7 gives 1 and 2.
  if (X.size() < 2) throw ECurveFitError("CalcLinFit: not enough data points");
  const auto c = LeastSquares(X, Y, 2, [](double x, int j) { return j == 0 ? 1.0 : x; }, nullptr);
  Quality = Determination(Y, Fitted(X, c, PolyValue));
  return c;
}

std::vector<double> TCurveFit::CalcParabolFit(double& Quality) const {
  if (X.size() < 3) throw ECurveFitError("CalcParabolFit: not enough data points");
  // std::pow(x, 0) is 1 even for x = 0, so the constant column holds for every pair.
  const auto c = LeastSquares(X, Y, 3, [](double x, int j) { return std::pow(x, j); }, nullptr);
  Quality = Determination(Y, Fitted(X, c, PolyValue));
  return c;
}

std::vector<double> TCurveFit::CalcPolyFit(int Grade, double& Quality, bool& NearSingular) const {
  if (Grade < 1) throw ECurveFitError("CalcPolyFit: the grade must be at least 1");
  if (int(X.size()) < Grade + 1) throw ECurveFitError("CalcPolyFit: not enough data points");
  // NearSingular is only reported to the caller; the fit goes on and returns its coefficients
  // either way.
  const auto c = LeastSquares(X, Y, Grade + 1, [](double x, int j) { return std::pow(x, j); }, &NearSingular);
  // Two pairs fitted by a line correlate as well as more pairs do.
  const double r = Correlation(Y, Fitted(X, c, PolyValue));
  Quality = r * r;
  // Fitted values that reproduce y without variation: a perfect fit.
  double spread = 0;
  // For constant Y, such as 5, 5, 5, Correlation returns 0 and the quality would read as the worst
  // possible. A spread of 0 is therefore set to 1. Y.front() is valid because at least two pairs
  // are required above.
  for (double y : Y) spread = std::max(spread, std::fabs(y - Y.front()));
  if (spread == 0) Quality = 1;
  return c;
}

std::vector<double> TCurveFit::CalcHyperbolFit(double& Quality) const {
  if (X.size() < 2) throw ECurveFitError("CalcHyperbolFit: not enough data points");
  // One x of 0 rejects the whole fit, because the basis 1/x has no finite value there. Example of
  // a fit: X = 1, 2, 4 with Y = 5, 3, 2 gives 1 + 4/x.
  for (double x : X)
    if (x == 0) throw ECurveFitError("CalcHyperbolFit: x values must not be zero");
  const auto c = LeastSquares(X, Y, 2, [](double x, int j) { return j == 0 ? 1.0 : 1.0 / x; }, nullptr);
  Quality = Determination(Y, Fitted(X, c, [](double x, const std::vector<double>& k) { return k[0] + k[1] / x; }));
  return c;
}

std::vector<double> TCurveFit::CalcLogFit(double& Quality) const {
  if (X.size() < 2) throw ECurveFitError("CalcLogFit: not enough data points");
  for (double x : X)
    if (x <= 0) throw ECurveFitError("CalcLogFit: x values must not be negative or zero");
  // The curve is linear in ln(x), so the ordinary solver applies and no iteration is needed.
  const auto c = LeastSquares(X, Y, 2, [](double x, int j) { return j == 0 ? 1.0 : std::log(x); }, nullptr);
  Quality =
      Determination(Y, Fitted(X, c, [](double x, const std::vector<double>& k) { return k[0] + k[1] * std::log(x); }));
  return c;
}

// Fits a line to ln(y) and converts it back, so the squared errors minimised are those of ln(y).
// Quality, in contrast, is measured on the original Y.
std::vector<double> TCurveFit::CalcExpFit(double& Quality) const {
  if (X.size() < 2) throw ECurveFitError("CalcExpFit: not enough data points");
  std::vector<double> lnY;
  for (double y : Y) {
    if (y <= 0) throw ECurveFitError("CalcExpFit: y values must be positive");
    lnY.push_back(std::log(y));
  }
  const auto l = LeastSquares(X, lnY, 2, [](double x, int j) { return j == 0 ? 1.0 : x; }, nullptr);
  // The line's intercept is ln(c0), hence the exp; the slope is the exponent's factor as it
  // stands. An intercept of 0.693 gives c0 of about 2.
  const std::vector<double> c{std::exp(l[0]), l[1]};
  Quality =
      Determination(Y, Fitted(X, c, [](double x, const std::vector<double>& k) { return k[0] * std::exp(k[1] * x); }));
  return c;
}

double TCurveFit::CorrelationCoefficient() const { return Pearson(X, Y); }

void TCurveFit::LinearAnova(double& FStatistic, double& SSE) const {
  FStatistic = std::nan("");
  SSE = std::nan("");
  if (X.size() < 2) return;
  const auto c = LeastSquares(X, Y, 2, [](double x, int j) { return j == 0 ? 1.0 : x; }, nullptr);
  const double m = Mean(Y);
  double ssr = 0, sse = 0;
  for (size_t i = 0; i < X.size(); ++i) {
    const double f = c[0] + c[1] * X[i];
    ssr += (f - m) * (f - m);
    sse += (Y[i] - f) * (Y[i] - f);
  }
  SSE = sse;
  if (X.size() < 3) return;
  // A line without residuals gives infinity; if y does not vary either, the ratio 0/0 is undefined
  // and stays NaN.
  FStatistic = sse == 0 ? (ssr == 0 ? std::nan("") : HUGE_VAL) : ssr / (sse / double(X.size() - 2));
}

// ----------------------------------------------------------------------------- calculator

TCurveFitCalculator::TCurveFitCalculator(TSClass_Table* ATable, double AMaxXVal, double AMinXVal, bool AUseXRange,
                                         int AFieldIdx_Y, int AFieldIdx_X)
    : FInputTable(ATable),
      FFieldIdx_X(AFieldIdx_X),
      FFieldIdx_Y(AFieldIdx_Y),
      FUseXRange(AUseXRange),
      FXStart(AMinXVal),
      FXEnd(AMaxXVal) {}

void TCurveFitCalculator::Prepare(TRegressionFitting type, int coeffCount) {
  // Zeroed coefficients are what remains if the fit throws. The max guards the size: a grade of -3
  // asks for -2 coefficients, and CalcPolyFit rejects such a grade afterwards.
  FResultCoeffs.assign(size_t(std::max(coeffCount, 0)), 0.0);
  FCoeffCount = coeffCount;
  FFitType = type;
  // The table is read only while no pairs are held. The fit type that loads them thus decides
  // whether y is kept plain, as exp(y) or as ln(y).
  if (FCurveFit.NumberOfPairs() > 0 || !FInputTable) return;
  FFitError = false;
  FInputTable->SortByField(0, u'N');
  for (int i = 0; i < FInputTable->RecordCount(); ++i) {
    const TSClass_Record& r = *FInputTable->GetRecord(i);
    const double x = r.GetValueReal(FFieldIdx_X);
    // Both ends of the range belong to it: with 1 to 5, x = 1 and x = 5 are kept.
    if (FUseXRange && (x < FXStart || x > FXEnd)) continue;
    const double y = r.GetValueReal(FFieldIdx_Y);
    // Storing exp(y) makes y = ln(c0 + c1 x) a straight line, and no logarithm of x is taken, so
    // negative x are allowed. A y above about 709 overflows to infinity.
    if (type == rf_LogFit2)
      FCurveFit.EnterXY(x, std::exp(y));
    else if (type == rf_Exponential2) {
      // Pairs with y of 0 or less are left out, whereas CalcExpFit throws on the first one.
      if (y > 0) FCurveFit.EnterXY(x, std::log(y));
    } else
      FCurveFit.EnterXY(x, y);
  }
  if (FCurveFit.NumberOfPairs() > 0) {
    double sse = 0;
    // The F statistic belongs to a straight line through the stored pairs, whatever curve is
    // fitted afterwards.
    FCurveFit.LinearAnova(FFStat, sse);
  }
}

// Members are assigned only after the fit has returned. On an exception the zeros from Prepare
// remain, FFitQuality keeps its earlier value, and the message becomes the text of Text_Formula.
template <class F>
void TCurveFitCalculator::RunFit(F&& fit) {
  try {
    double quality = std::nan("");
    std::vector<double> c = fit(quality);
    c.resize(size_t(FCoeffCount), 0.0);
    FResultCoeffs = std::move(c);
    FFitQuality = quality;
  } catch (const std::exception& e) {
    FFitError = true;
    FFitErrorMsg = FromUtf8(e.what());
  }
}

void TCurveFitCalculator::CalcFit_Linear() {
  Prepare(rf_LinearFit, 2);
  RunFit([&](double& q) { return FCurveFit.CalcLinFit(q); });
}
void TCurveFitCalculator::CalcFit_Parabol() {
  Prepare(rf_ParabolFit, 3);
  RunFit([&](double& q) { return FCurveFit.CalcParabolFit(q); });
}
void TCurveFitCalculator::CalcFit_Polynom(int AGrade) {
  // A polynomial of grade 3 has 4 coefficients, the constant included.
  Prepare(rf_PolyFit, AGrade + 1);
  RunFit([&](double& q) {
    bool nearSingular = false;
    return FCurveFit.CalcPolyFit(AGrade, q, nearSingular);
  });
}
void TCurveFitCalculator::CalcFit_Hyperbol() {
  Prepare(rf_HyperbolFit, 2);
  RunFit([&](double& q) { return FCurveFit.CalcHyperbolFit(q); });
}
void TCurveFitCalculator::CalcFit_Log() {
  Prepare(rf_LogFit, 2);
  RunFit([&](double& q) { return FCurveFit.CalcLogFit(q); });
}
void TCurveFitCalculator::CalcFit_Exponential() {
  Prepare(rf_Exponential, 2);
  RunFit([&](double& q) { return FCurveFit.CalcExpFit(q); });
}
void TCurveFitCalculator::CalcFit_LogWithNegValues() {
  Prepare(rf_LogFit2, 2);
  // Prepare has already transformed y, so a linear fit is enough; the quality refers to the
  // transformed values.
  RunFit([&](double& q) { return FCurveFit.CalcLinFit(q); });
}
void TCurveFitCalculator::CalcFit_ExponentialWithNegValues() {
  Prepare(rf_Exponential2, 2);
  // The first coefficient stays a logarithm here, while CalcFit_Exponential stores c0 itself.
  // FittedY accordingly puts it inside the exponent.
  RunFit([&](double& q) { return FCurveFit.CalcLinFit(q); });
}

double TCurveFitCalculator::FittedY(double x) const {
  const auto c = [&](int i) { return GetResultCoeff(i); };
  switch (FFitType) {
    case rf_LinearFit: return c(0) + c(1) * x;
    case rf_ParabolFit: return c(0) + c(1) * x + c(2) * x * x;
    case rf_PolyFit: return PolyValue(x, FResultCoeffs);
    case rf_HyperbolFit: return c(0) + c(1) / x;
    case rf_LogFit: return c(0) + c(1) * std::log(x);
    // The curve of the fit it comes from: c0 e^(c1 x).
    case rf_Exponential: return c(0) * std::exp(c(1) * x);
    case rf_LogFit2: {
      const double w = c(0) + c(1) * x;
      // A negative w has no logarithm, so the value is mirrored: w = 7.39 gives 2 and w = -7.39
      // gives -2.
      return w >= 0 ? std::log(w) : -std::log(std::fabs(w));
    }
    case rf_Exponential2: return std::exp(c(0) + c(1) * x);
  }
  return std::nan("");
}

void TCurveFitCalculator::CalcFitResultTable(TSClass_Table& ATable, TSClass_RegressionVisualResults* AVisualResults) {
  ATable.TableData()->ClearRecords();
  const int n = FCurveFit.NumberOfPairs();
  // Without pairs the table is left empty and the earlier sums are not touched.
  if (n == 0) return;
  std::vector<std::pair<double, double>> curve;
  const double xMean = Mean(FCurveFit.X);
  double sxx = 0, sse = 0;
  for (int i = 0; i < n; ++i) {
    const double x = FCurveFit.X[size_t(i)];
    const double yh = FittedY(x);
    TSClass_Record* r = ATable.AppendRecord();
    r->SetValueReal(0, x);
    r->SetValueReal(1, yh);
    curve.emplace_back(x, yh);
    // A NaN value still gets its row, but is kept out of the sums, which it would turn into NaN.
    if (std::isnan(yh)) continue;
    sxx += (x - xMean) * (x - xMean);
    sse += (FCurveFit.Y[size_t(i)] - yh) * (FCurveFit.Y[size_t(i)] - yh);
  }
  // Built from the x deviations alone; no residual enters it. The bands below use sxx directly.
  FRedidSqrSum = std::sqrt(sxx);
  // With two points or fewer there is no standard error (no division by N − 2).
  FStdErrSum = n > 2 ? std::sqrt(sse / (n - 2)) : std::nan("");
  if (!AVisualResults) return;
  double sy = 0;
  if (n >= 3) {
    const double my = Mean(FCurveFit.Y);
    for (double y : FCurveFit.Y) sy += (y - my) * (y - my);
    // Sample standard deviation of Y with n - 1: Y = 1, 2, 3 gives sqrt(2 / 2) = 1.
    sy = std::sqrt(sy / (n - 1));
  }
  for (int v = 0; v < AVisualResults->Count(); ++v) {
    TSClass_RegressionVisualResult* display = AVisualResults->Result(v);
    if (!display) continue;
    TSClass_Table* high = display->TABLE_HighBand();
    TSClass_Table* low = display->TABLE_LowBand();
    // Cleared before the check on n, so that bands of an earlier run do not survive. Either table
    // may be absent.
    if (high) high->TableData()->ClearRecords();
    if (low) low->TableData()->ClearRecords();
    // No band without a standard error.
    if (n <= 2) continue;
    const double cl = display->ConfidenceLevel();
    // Two-sided quantiles: a level of 0.95 asks for probability 0.975 in both lines, here with n -
    // 2 degrees of freedom. The level must be a fraction and not a percentage.
    const double t = regstat::TQuantile((1 + cl) / 2, n - 2);
    const double z = regstat::NormalQuantile(1 - (1 - cl) / 2);
    for (const auto& [x, yh] : curve) {
      double h = 0;
      // The first mode has the same half-width at every x; the other two are narrowest at the mean
      // of x and widen away from it. The extra 1 in the prediction band accounts for the scatter
      // of a single new value: at the mean with n = 4 the roots are 0.5 and 1.118.
      switch (display->CalculationMode()) {
        case clm_ConfidenceTalmark: h = z * sy / std::sqrt(double(n)); break;
        case clm_ConfidenceBand: h = t * FStdErrSum * std::sqrt((x - xMean) * (x - xMean) / sxx + 1.0 / n); break;
        case clm_PredictionBand: h = t * FStdErrSum * std::sqrt((x - xMean) * (x - xMean) / sxx + 1.0 / n + 1); break;
      }
      if (high) {
        TSClass_Record* r = high->AppendRecord();
        r->SetValueReal(0, x);
        r->SetValueReal(1, yh + h);
      }
      if (low) {
        TSClass_Record* r = low->AppendRecord();
        r->SetValueReal(0, x);
        r->SetValueReal(1, yh - h);
      }
    }
  }
}

void TCurveFitCalculator::Text_Formula(String& AText) const {
  if (FFitError) {
    AText = FFitErrorMsg;
    return;
  }
  // Sign and magnitude are written apart, so coefficients -3 and 2 read "2x - 3" and not "2x +
  // -3". Only the leading term keeps its own sign.
  auto abs = [&](int i) { return Num(std::fabs(GetResultCoeff(i))); };
  auto sign = [&](int i) { return String(GetResultCoeff(i) < 0 ? u" - " : u" + "); };
  auto lead = [&](int i) { return Num(GetResultCoeff(i)); };
  String t;
  switch (FFitType) {
    case rf_LinearFit: t = lead(1) + u"x" + sign(0) + abs(0); break;
    case rf_ParabolFit: t = lead(2) + u"x\u00B2" + sign(1) + abs(1) + u"x" + sign(0) + abs(0); break;
    case rf_PolyFit: {
      const int g = FCoeffCount - 1;
      // Each pass writes one term and the sign of the next lower one. Example: coefficients 1, -2,
      // 0, 4 give "4x^3 + 0x^2 - 2x + 1"; zero terms are kept. For grade 1 the loop does not run,
      // and the x term leads.
      for (int j = g; j >= 2; --j)
        t += (j == g ? lead(j) : abs(j)) + u"x^" + Ext_Str::FloatToDotStrFixed(0, j) + sign(j - 1);
      t += (g >= 2 ? abs(1) : lead(1)) + u"x" + sign(0) + abs(0);
      break;
    }
    case rf_HyperbolFit: t = lead(1) + u"/x" + sign(0) + abs(0); break;
    case rf_LogFit: t = lead(1) + u" * ln(x)" + sign(0) + abs(0); break;
    // The text of the fit it comes from: c0 e^(c1 x).
    case rf_Exponential: t = lead(0) + u" e^(" + lead(1) + u"x)"; break;
    case rf_LogFit2:
    // These two fits have no formula text; returning here also skips the "y = " prefix.
    case rf_Exponential2: AText.clear(); return;
  }
  AText = u"y = " + t;
}

void TCurveFitCalculator::Text_CorrCoeff(String& AText) const {
  // Computed from the pairs as stored, so after a transform of y it describes the transformed
  // values.
  AText = GetMessage(8467) + u" = " + Num(FCurveFit.CorrelationCoefficient());
}

// The number is a coefficient of determination, except for polynomials, where it is the squared
// correlation of Y and the fitted values.
void TCurveFitCalculator::Text_FitQuality(String& AText) const { AText = u"Fit = " + Num(FFitQuality); }

void TCurveFitCalculator::Text_FStatistic(String& AText) const { AText = GetMessage(8545) + u" = " + Num(FFStat); }

}  // namespace stavix
