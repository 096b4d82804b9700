#pragma once
// Curve fitting: least-squares fits of one curve through (x, y) pairs
// (straight line, parabola, polynomial, hyperbola, logarithm, exponential),
// the texts that describe a fit, the fitted curve as a point table and the
// confidence or prediction bands of the band displays that ask for them.
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

class TSClass_RegressionVisualResults;
class TSClass_Table;

enum TRegressionFitting : uint8_t {
  rf_LinearFit,
  rf_ParabolFit,
  rf_PolyFit,
  rf_HyperbolFit,
  rf_LogFit,
  rf_Exponential,
  rf_LogFit2,
  rf_Exponential2
};

// A failed fit: its text names the fit and the reason.
class ECurveFitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The entered pairs and the least-squares fits over them. A fit returns its
// coefficients c0, c1, ... and its quality (coefficient of determination, 1
// when y does not vary; for the polynomial the squared correlation between
// fitted and entered y); failures raise ECurveFitError.
class TCurveFit {
 public:
  void EnterXY(double x, double y) {
    X.push_back(x);
    Y.push_back(y);
  }
  int NumberOfPairs() const { return int(X.size()); }
  void Clear() {
    X.clear();
    Y.clear();
  }
  std::vector<double> CalcLinFit(double& Quality) const;
  std::vector<double> CalcParabolFit(double& Quality) const;
  // NearSingular tells a system that could hardly be solved (the result is kept).
  std::vector<double> CalcPolyFit(int Grade, double& Quality, bool& NearSingular) const;
  std::vector<double> CalcHyperbolFit(double& Quality) const;
  std::vector<double> CalcLogFit(double& Quality) const;
  // y = c0 e^(c1 x) over y > 0 (by the straight line through (x, ln y)).
  std::vector<double> CalcExpFit(double& Quality) const;
  // Pearson's r; 0 for at most 2 pairs or x or y without variation.
  double CorrelationCoefficient() const;
  // The straight line's analysis of variance: its F statistic (NaN for
  // fewer than 3 pairs) and residual sum of squares.
  void LinearAnova(double& FStatistic, double& SSE) const;

  std::vector<double> X, Y;
};

class TCurveFitCalculator {
 public:
  // Only points with AMinXVal <= x <= AMaxXVal are used when AUseXRange.
  TCurveFitCalculator(TSClass_Table* ATable, double AMaxXVal, double AMinXVal, bool AUseXRange, int AFieldIdx_Y,
                      int AFieldIdx_X);

  void CalcFit_Linear();
  void CalcFit_Parabol();
  void CalcFit_Polynom(int AGrade);
  void CalcFit_Hyperbol();
  void CalcFit_Log();
  void CalcFit_Exponential();
  void CalcFit_LogWithNegValues();
  void CalcFit_ExponentialWithNegValues();

  double GetResultCoeff(int AIndex) const {
    return AIndex >= 0 && AIndex < int(FResultCoeffs.size()) ? FResultCoeffs[size_t(AIndex)] : 0;
  }
  // The fitted curve into ATable (x, ŷ per entered pair) and the band tables
  // of the band displays.
  void CalcFitResultTable(TSClass_Table& ATable, TSClass_RegressionVisualResults* AVisualResults);
  void Text_Formula(String& AText) const;
  void Text_CorrCoeff(String& AText) const;
  void Text_FitQuality(String& AText) const;
  void Text_FStatistic(String& AText) const;
  double FittedY(double x) const;

  TCurveFit FCurveFit;
  std::vector<double> FResultCoeffs;
  int FCoeffCount = 0;
  TRegressionFitting FFitType = rf_LinearFit;
  double FFitQuality = std::nan("");
  TSClass_Table* FInputTable = nullptr;
  int FFieldIdx_X = 0, FFieldIdx_Y = 1;
  bool FUseXRange = false;
  double FXStart = 0, FXEnd = 0;
  bool FFitError = false;
  String FFitErrorMsg;
  double FFStat = std::nan("");
  double FRedidSqrSum = std::nan("");
  double FStdErrSum = std::nan("");

 private:
  void Prepare(TRegressionFitting type, int coeffCount);
  template <class F>
  void RunFit(F&& fit);
};

}  // namespace stavix
