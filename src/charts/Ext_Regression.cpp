/*
 * Solves least squares through the normal equations and derives further statistics on request from
 * that one solution. CreateCustomRegression inverts XᵀX and keeps the inverse, the coefficients
 * and the fitted values; ResidualStatistic turns them into residuals, sums of squares and a
 * covariance matrix, on which the prediction errors, t tests and analysis of variance build. A
 * regression flagged FNearSingular gives null for these statistics, so callers test the pointer.
 * The statistics point back to their regression and read its counts later, so it has to outlive
 * them.
 */
#include "charts/Ext_Regression.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <Eigen/Dense>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

namespace stavix {

namespace regstat {

namespace {
// Excludes 0 and 1, where a quantile can be infinite, and also NaN, for which both comparisons are
// false.
bool ValidP(double p) { return p > 0 && p < 1; }
}  // namespace

double NormalCdf(double z) {
  if (std::isnan(z)) return z;
  if (std::isinf(z)) return z > 0 ? 1.0 : 0.0;
  return boost::math::cdf(boost::math::normal_distribution<double>(), z);
}

double NormalQuantile(double p) {
  if (!ValidP(p)) return 0;
  return boost::math::quantile(boost::math::normal_distribution<double>(), p);
}

double TQuantile(double p, double dof) {
  // The negated comparison refuses a NaN dof as well. A 0 returned here becomes a half-width of 0
  // in the band methods.
  if (!(dof >= 1) || !ValidP(p)) return 0;
  return boost::math::quantile(boost::math::students_t_distribution<double>(dof), p);
}

double TCdf(double t, double dof) {
  // NaN is answered here because Boost's default error policy throws on it. ParameterTable can
  // pass NaN when a coefficient and its standard error are both 0.
  if (!(dof > 0) || std::isnan(t)) return std::nan("");
  if (std::isinf(t)) return t > 0 ? 1.0 : 0.0;
  return boost::math::cdf(boost::math::students_t_distribution<double>(dof), t);
}

double FCdf(double f, double dof1, double dof2) {
  if (!(dof1 > 0) || !(dof2 > 0) || std::isnan(f)) return std::nan("");
  // A ratio of mean squares has no probability below 0. Infinity arises when only the error mean
  // square is 0, and the 1 returned for it makes PValue 0.
  if (f <= 0) return 0;
  if (std::isinf(f)) return 1;
  return boost::math::cdf(boost::math::fisher_f_distribution<double>(dof1, dof2), f);
}

double FQuantile(double p, double dof1, double dof2) {
  if (!(dof1 > 0) || !(dof2 > 0) || !ValidP(p)) return std::nan("");
  return boost::math::quantile(boost::math::fisher_f_distribution<double>(dof1, dof2), p);
}

double ChiSquareQuantile(double p, double dof) {
  if (!(dof > 0) || !ValidP(p)) return std::nan("");
  return boost::math::quantile(boost::math::chi_squared_distribution<double>(dof), p);
}

}  // namespace regstat

namespace {

// Compensated summation.
class TKahanSum {
 public:
  // c_ carries the rounding error of the last addition into the next one. With sum_ at 1e16,
  // adding 1 leaves sum_ unchanged but sets c_ to -1; the next 1 is then added as 2 and gives 1e16
  // + 2. Reordering these operations algebraically would cancel c_ to 0.
  void Add(double v) {
    const double y = v - c_;
    const double t = sum_ + y;
    c_ = (t - sum_) - y;
    sum_ = t;
  }
  double Sum() const { return sum_; }

 private:
  double sum_ = 0, c_ = 0;
};

double MeanOf(const TRegVector& v) {
  TKahanSum s;
  // Dividing before adding keeps the running sum in the range of the values, so large ones don't
  // overflow it. An empty vector gives 0.
  for (double x : v) s.Add(x / double(v.size()));
  return s.Sum();
}

// The exception ends in the catch block of ResidualStatistic, which turns it into a null result.
void Require(bool ok) {
  if (!ok) throw std::domain_error("regression statistic not defined");
}

using EMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

EMatrix ToEigen(const TRegMatrix& m) {
  EMatrix e(m.Rows, m.Cols);
  for (int r = 0; r < m.Rows; ++r)
    for (int c = 0; c < m.Cols; ++c) e(r, c) = m(r, c);
  return e;
}

}  // namespace

// ----------------------------------------------------------------------------- regression

std::unique_ptr<TRegression> TRegression::CreateCustomRegression(const TRegMatrix& DesignMatrix,
                                                                 const TRegVector& Response, bool ConstantTerm) {
  auto r = std::make_unique<TRegression>();
  r->FDesignMatrix = &DesignMatrix;
  r->FConstantTerm = ConstantTerm;
  r->FNrOfObservations = DesignMatrix.Rows;
  r->FNrOfVariables = DesignMatrix.Cols;
  const int n = DesignMatrix.Rows, p = DesignMatrix.Cols;
  if (n == 0 || p == 0 || int(Response.size()) != n) {
    // Unusable dimensions are reported like a singular system: the object is still returned, but
    // its coefficients, predictions and copy of the response stay empty.
    r->FNearSingular = true;
    return r;
  }
  const EMatrix X = ToEigen(DesignMatrix);
  const Eigen::MatrixXd M = X.transpose() * X;
  // Full pivoting determines the rank, so linearly dependent columns, or fewer rows than columns,
  // are caught before the inverse is taken.
  Eigen::FullPivLU<Eigen::MatrixXd> lu(M);
  if (!lu.isInvertible()) {
    r->FNearSingular = true;
    return r;
  }
  const Eigen::MatrixXd inv = lu.inverse();
  if (!inv.allFinite()) {
    r->FNearSingular = true;
    return r;
  }
  r->FResponse = Response;
  r->FSysTTimesSysInv = TRegMatrix(p, p);
  for (int i = 0; i < p; ++i)
    for (int j = 0; j < p; ++j) r->FSysTTimesSysInv(i, j) = inv(i, j);
  const Eigen::VectorXd y = Eigen::Map<const Eigen::VectorXd>(Response.data(), n);
  const Eigen::VectorXd b = inv * (X.transpose() * y);
  const Eigen::VectorXd yHat = X * b;
  r->FCoefficients.assign(b.data(), b.data() + p);
  r->FPrediction.assign(yHat.data(), yHat.data() + n);
  return r;
}

TRegression_ResidualStats* TRegression::ResidualStatistic() {
  if (FResidualTried) return FResidualStatistic.get();
  // Set before the work starts, so a failed computation is not repeated and later calls return
  // null at once.
  FResidualTried = true;
  if (FNearSingular || !FDesignMatrix) return nullptr;
  try {
    auto s = std::make_unique<TRegression_ResidualStats>();
    s->FOwningRegression = this;
    const int n = FNrOfObservations, p = FNrOfVariables;
    s->FNrOfVariables = p;
    // Both n - 1 and n - p are divisors below. Two observations with two coefficients leave no
    // degree of freedom and so have no statistics.
    Require(n - 1 > 0 && n - p > 0);
    s->FResiduals.resize(size_t(n));
    for (int i = 0; i < n; ++i) s->FResiduals[size_t(i)] = FResponse[size_t(i)] - FPrediction[size_t(i)];
    s->FMean = MeanOf(s->FResiduals);
    TKahanSum var, sse;
    for (double e : s->FResiduals) {
      var.Add((e - s->FMean) * (e - s->FMean));
      sse.Add(e * e);
    }
    // FVariance is the spread about the residuals' own mean, over n - 1. FEstimatedVariance below
    // is the error variance of the model, over n - p, and it is the one that scales the covariance
    // matrix.
    s->FVariance = var.Sum() / (n - 1);
    s->FStdDev = std::sqrt(s->FVariance);
    s->FMin = *std::min_element(s->FResiduals.begin(), s->FResiduals.end());
    s->FMax = *std::max_element(s->FResiduals.begin(), s->FResiduals.end());
    s->FSS_Err = sse.Sum();
    s->FEstimatedVariance = s->FSS_Err / (n - p);
    s->FCovarMat = TRegMatrix(p, p);
    for (int i = 0; i < p; ++i)
      for (int j = 0; j < p; ++j) s->FCovarMat(i, j) = s->FEstimatedVariance * FSysTTimesSysInv(i, j);
    const double yMean = MeanOf(FResponse);
    TKahanSum total, resid, estim;
    for (int i = 0; i < n; ++i) {
      const double y = FResponse[size_t(i)], yh = FPrediction[size_t(i)];
      total.Add((y - yMean) * (y - yMean));
      resid.Add((y - yh) * (y - yh));
      estim.Add((yh - yMean) * (yh - yMean));
    }
    s->FSS_total = total.Sum();
    s->FSS_Resid = resid.Sum();
    s->FSS_Estim = estim.Sum();
    // A response without variation would make R² divide by zero; the statistics are dropped as a
    // whole then.
    Require(s->FSS_total != 0);
    s->FR_Squared = 1 - s->FSS_Resid / s->FSS_total;
    // Charges for the number of coefficients: with n = 10, p = 2, residual sum 20 and total 100,
    // R² is 0.8 and the corrected value 1 - 2.5 / 11.11 = 0.775.
    s->FCorrected_R_Squared = 1 - (s->FSS_Resid / (n - p)) / (s->FSS_total / (n - 1));
    FResidualStatistic = std::move(s);
  } catch (const std::exception&) {
    FResidualStatistic.reset();
  }
  return FResidualStatistic.get();
}

TRegression_PredictionStats* TRegression::PredictionStatistic() {
  if (FPredictionStatistic) return FPredictionStatistic.get();
  TRegression_ResidualStats* res = ResidualStatistic();
  if (!res || !FDesignMatrix) return nullptr;
  auto s = std::make_unique<TRegression_PredictionStats>();
  s->FOwningRegression = this;
  const int n = FNrOfObservations, p = FNrOfVariables;
  for (int i = 0; i < n; ++i) {
    // The variance of the fitted mean at row i is the quadratic form x·Cov·xᵀ. A single new
    // observation scatters about that mean too, hence the error variance added further down.
    double v = 0;
    for (int a = 0; a < p; ++a)
      for (int b = 0; b < p; ++b) v += (*FDesignMatrix)(i, a) * res->FCovarMat(a, b) * (*FDesignMatrix)(i, b);
    s->MeanPredictionVariances.push_back(v);
    s->MeanPredictionErrors.push_back(std::sqrt(v));
    s->SinglePredictionVariances.push_back(v + res->FEstimatedVariance);
    s->SinglePredictionErrors.push_back(std::sqrt(v + res->FEstimatedVariance));
  }
  FPredictionStatistic = std::move(s);
  return FPredictionStatistic.get();
}

TRegression_ParameterTable* TRegression::ParameterTable() {
  if (FParameterTable) return FParameterTable.get();
  TRegression_ResidualStats* res = ResidualStatistic();
  if (!res) return nullptr;
  auto t = std::make_unique<TRegression_ParameterTable>();
  t->FOwningRegression = this;
  const double dof = FNrOfObservations - FNrOfVariables;
  for (int j = 0; j < FNrOfVariables; ++j) {
    const double se = std::sqrt(res->FCovarMat(j, j));
    const double tv = FCoefficients[size_t(j)] / se;
    t->FStandardErrors.push_back(se);
    t->FTStatistics.push_back(tv);
    // Two-sided: both tails beyond |t| count. An infinite t, from a standard error of 0, gives 0.
    t->FPValues.push_back(2 * (1 - regstat::TCdf(std::fabs(tv), dof)));
  }
  FParameterTable = std::move(t);
  return FParameterTable.get();
}

TRegression_ANOVA* TRegression::AnovaTable() {
  if (FAnovaTried) return FAnovaTable.get();
  FAnovaTried = true;
  TRegression_ResidualStats* res = ResidualStatistic();
  if (!res) return nullptr;
  auto a = std::make_unique<TRegression_ANOVA>();
  a->FOwningRegression = this;
  a->FSumOfSquare_Model = res->FSS_Estim;
  a->FSumOfSquare_Errors = res->FSS_Resid;
  a->FSumOfSquare_Total = res->FSS_total;
  // One column counts as the constant: two columns over 10 rows give 1, 8 and 9 degrees of
  // freedom.
  a->FDOF_Model = FNrOfVariables - 1;
  a->FDOF_Errors = FNrOfObservations - FNrOfVariables;
  a->FDOF_Total = FNrOfObservations - 1;
  // Without a degree of freedom for the model (a constant only) or for the
  // errors the mean squares and the F test divide by zero: no table then.
  if (a->FDOF_Model <= 0 || a->FDOF_Errors <= 0 || a->FDOF_Total <= 0) return nullptr;
  FAnovaTable = std::move(a);
  return FAnovaTable.get();
}

double TRegression_ANOVA::PValue() const { return 1 - regstat::FCdf(FStatistic(), FDOF_Model, FDOF_Errors); }

double TRegression_ANOVA::CalcCriticalFValue(double AProbability) const {
  return regstat::FQuantile(AProbability, FDOF_Model, FDOF_Errors);
}

// ----------------------------------------------------------------------------- residual statistics

double TRegression_ResidualStats::CalcCriticalTOneSided(double confidenceLevel) const {
  const TRegression& r = *FOwningRegression;
  // The argument is used as the tail probability, so 0.05 selects the 0.95 quantile. The two-sided
  // variant halves it first and selects 0.975, whereas the band methods expect 0.95 for that same
  // quantile.
  return regstat::TQuantile(1 - confidenceLevel, r.FNrOfObservations - r.FNrOfVariables);
}

double TRegression_ResidualStats::CalcCriticalTTwoSided(double confidenceLevel) const {
  const TRegression& r = *FOwningRegression;
  return regstat::TQuantile(1 - confidenceLevel / 2, r.FNrOfObservations - r.FNrOfVariables);
}

double TRegression_ResidualStats::CalcTTestValue(double assumedMean) const {
  return std::sqrt(double(FOwningRegression->FNrOfObservations)) * (FMean - assumedMean) / FStdDev;
}

bool TRegression_ResidualStats::TestMeanZero(double confidenceLevel) const {
  return std::fabs(CalcTTestValue(0)) > CalcCriticalTTwoSided(confidenceLevel);
}

std::unique_ptr<TRegression_ClassifiedChiSquareStats> TRegression_ResidualStats::CreateChiSquareStats(
    int ABinNum) const {
  // The classes are compared with a normal curve of the residuals' mean and deviation, so a
  // deviation of 0 leaves nothing to standardize by.
  if (ABinNum <= 0 || !(FStdDev > 0) || !std::isfinite(FStdDev)) return nullptr;
  auto c = std::make_unique<TRegression_ClassifiedChiSquareStats>();
  c->FOwningResidualStats = this;
  const int k = ABinNum;
  const double n = double(FResiduals.size());
  c->FBinCount = k;
  // With residuals from -2 to 3 and 5 classes, the limits become -2.002 and 3.003 and the width
  // 1.001. The largest residual then falls inside class 5 and not on its upper edge.
  c->FBinsMin = 1.001 * FMin;
  c->FBinsMax = 1.001 * FMax;
  c->FBinWidth = (c->FBinsMax - c->FBinsMin) / k;
  const double w = c->FBinWidth;
  if (!(w > 0) || !std::isfinite(w)) return nullptr;
  auto z = [&](double v) { return (v - FMean) / FStdDev; };
  c->FDistriBins.assign(size_t(k), 0.0);
  c->FErrorBins.assign(size_t(k), 0);
  for (int j = 1; j <= k; ++j) {
    double expected;
    // The outer classes take in the whole tails of the normal curve, so with two or more classes
    // the expected counts add up to n.
    if (j == k)
      expected = n * (1 - regstat::NormalCdf(z(c->FBinsMin + (k - 1) * w)));
    else if (j == 1)
      expected = n * regstat::NormalCdf(z(c->FBinsMin + w));
    else
      expected = n * (regstat::NormalCdf(z(c->FBinsMin + j * w)) - regstat::NormalCdf(z(c->FBinsMin + (j - 1) * w)));
    c->FDistriBins[size_t(j - 1)] = expected;
  }
  for (double e : FResiduals) {
    const double q = (e - c->FBinsMin) / w;
    // The clamp comes before the conversion because casting a double beyond the range of int is
    // undefined. The second clamp puts strays into the first or last class.
    int cls = std::isfinite(q) ? int(std::clamp(std::trunc(q), -1.0, double(k))) + 1 : 1;
    cls = std::clamp(cls, 1, k);
    ++c->FErrorBins[size_t(cls - 1)];
  }
  double chi = 0;
  for (int j = 0; j < k; ++j) {
    const double ex = c->FDistriBins[size_t(j)];
    // An expected count can underflow to 0 far out in a tail; such a class is left out of the sum.
    if (ex != 0) chi += (ex - c->FErrorBins[size_t(j)]) * (ex - c->FErrorBins[size_t(j)]) / ex;
  }
  c->FChiSquare = chi;
  return c;
}

TBinRecord TRegression_ClassifiedChiSquareStats::GetBinRecord(int Index) const {
  TBinRecord r;
  // Index counts from 1, while FErrorBins and FDistriBins count from 0. With FBinsMin = -2 and
  // width 1, Index 1 gives -2, -1.5 and -1.
  r.Left = FBinsMin + (Index - 1) * FBinWidth;
  r.Center = FBinsMin + (Index - 0.5) * FBinWidth;
  r.Right = FBinsMin + Index * FBinWidth;
  return r;
}

double TRegression_ClassifiedChiSquareStats::CalcCriticalChiSquare(double confidenceLevel) const {
  // n − 1 degrees of freedom, as the statistic has always reported it.
  const double n = FOwningResidualStats ? double(FOwningResidualStats->FResiduals.size()) : 0;
  return regstat::ChiSquareQuantile(1 - confidenceLevel, n - 1);
}

// ----------------------------------------------------------------------------- prediction bands

void TRegression_PredictionStats::CalcMeanPredictionConfidenceBand(TRegVector& bands, double confidenceLevel) const {
  const TRegression& r = *FOwningRegression;
  // A level of 0.95 leaves 0.025 in each tail, hence the 0.975 quantile. The results are
  // half-widths, one per observation, to be laid on both sides of FPrediction.
  const double t = regstat::TQuantile((confidenceLevel + 1) / 2, r.FNrOfObservations - r.FNrOfVariables);
  bands.clear();
  for (double e : MeanPredictionErrors) bands.push_back(t * e);
}

void TRegression_PredictionStats::CalcSinglePredictionConfidenceBand(TRegVector& bands,
                                                                     double confidenceLevel) const {
  const TRegression& r = *FOwningRegression;
  const double t = regstat::TQuantile((confidenceLevel + 1) / 2, r.FNrOfObservations - r.FNrOfVariables);
  bands.clear();
  for (double e : SinglePredictionErrors) bands.push_back(t * e);
}

}  // namespace stavix
