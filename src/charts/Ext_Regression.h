#pragma once
// Ordinary least-squares regression of a response on the columns of a
// design matrix, with the statistics that describe it on demand: residual
// statistics, a classified chi-square test of the residuals, prediction
// variances and bands, the coefficients' t tests and an analysis of
// variance. Plain objects: the caller owns the regression, the regression
// its statistics. Matrices and vectors are dense, row-major in their use
// (X has one row per observation), indices from 0.
#include <memory>
#include <vector>

namespace stavix {

// A dense matrix of reals (Rows x Cols).
struct TRegMatrix {
  int Rows = 0;
  int Cols = 0;
  std::vector<double> Data;  // row-major
  TRegMatrix() = default;
  TRegMatrix(int r, int c) : Rows(r), Cols(c), Data(size_t(r) * size_t(c), 0.0) {}
  double& operator()(int r, int c) { return Data[size_t(r) * size_t(Cols) + size_t(c)]; }
  double operator()(int r, int c) const { return Data[size_t(r) * size_t(Cols) + size_t(c)]; }
};
using TRegVector = std::vector<double>;

// Distribution functions and quantiles (standard results).
namespace regstat {
double NormalCdf(double z);
double NormalQuantile(double p);
// Student t quantile; 0 for fewer than 1 degree of freedom or p outside (0, 1).
double TQuantile(double p, double dof);
double TCdf(double t, double dof);
double FCdf(double f, double dof1, double dof2);
double FQuantile(double p, double dof1, double dof2);
double ChiSquareQuantile(double p, double dof);
}  // namespace regstat

class TRegression;

class TRegression_ResidualStats;

struct TBinRecord {
  double Left = 0, Center = 0, Right = 0;
};

class TRegression_ClassifiedChiSquareStats {
 public:
  int FBinCount = 0;
  double FBinWidth = 0;
  std::vector<int> FErrorBins;
  std::vector<double> FDistriBins;
  double FBinsMin = 0, FBinsMax = 0, FChiSquare = 0;
  const TRegression_ResidualStats* FOwningResidualStats = nullptr;

  TBinRecord GetBinRecord(int Index) const;
  double CalcCriticalChiSquare(double confidenceLevel) const;
};

class TRegression_ResidualStats {
 public:
  const TRegression* FOwningRegression = nullptr;
  TRegVector FResiduals;
  TRegMatrix FCovarMat;
  double FMean = 0, FVariance = 0, FStdDev = 0, FMin = 0, FMax = 0;
  double FSS_Err = 0, FEstimatedVariance = 0;
  double FSS_total = 0, FSS_Resid = 0, FSS_Estim = 0;
  double FR_Squared = 0, FCorrected_R_Squared = 0;
  int FNrOfVariables = 0;

  double CalcCriticalTOneSided(double confidenceLevel) const;
  double CalcCriticalTTwoSided(double confidenceLevel) const;
  double CalcTTestValue(double assumedMean) const;
  bool TestMeanZero(double confidenceLevel) const;
  // A new classified chi-square test (owned by the caller); none for 0
  // classes or when it cannot be computed.
  std::unique_ptr<TRegression_ClassifiedChiSquareStats> CreateChiSquareStats(int ABinNum) const;
};

class TRegression_PredictionStats {
 public:
  TRegVector MeanPredictionVariances, MeanPredictionErrors, SinglePredictionVariances, SinglePredictionErrors;
  const TRegression* FOwningRegression = nullptr;
  void CalcMeanPredictionConfidenceBand(TRegVector& bands, double confidenceLevel) const;
  void CalcSinglePredictionConfidenceBand(TRegVector& bands, double confidenceLevel) const;
};

class TRegression_ParameterTable {
 public:
  TRegVector FStandardErrors, FTStatistics, FPValues;
  const TRegression* FOwningRegression = nullptr;
};

class TRegression_ANOVA {
 public:
  int FDOF_Model = 0, FDOF_Errors = 0, FDOF_Total = 0;
  double FSumOfSquare_Model = 0, FSumOfSquare_Errors = 0, FSumOfSquare_Total = 0;
  const TRegression* FOwningRegression = nullptr;
  double MeanSquare_Model() const { return FSumOfSquare_Model / FDOF_Model; }
  double MeanSquare_Errors() const { return FSumOfSquare_Errors / FDOF_Errors; }
  double MeanSquare_Total() const { return FSumOfSquare_Total / FDOF_Total; }
  double FStatistic() const { return MeanSquare_Model() / MeanSquare_Errors(); }
  double PValue() const;
  double CalcCriticalFValue(double AProbability) const;
};

class TRegression {
 public:
  // Computed at once; FNearSingular when XᵀX cannot be inverted. The design
  // matrix is referenced: the caller keeps it alive with the regression.
  static std::unique_ptr<TRegression> CreateCustomRegression(const TRegMatrix& DesignMatrix,
                                                             const TRegVector& Response, bool ConstantTerm);

  int NrOfFreeVariables() const { return FConstantTerm ? FNrOfVariables - 1 : FNrOfVariables; }
  // Created on the first call; none when their computation failed.
  TRegression_ResidualStats* ResidualStatistic();
  bool ResidualStatisticAvail() { return ResidualStatistic() != nullptr; }
  TRegression_PredictionStats* PredictionStatistic();
  TRegression_ParameterTable* ParameterTable();
  TRegression_ANOVA* AnovaTable();

  const TRegMatrix* FDesignMatrix = nullptr;
  TRegVector FResponse;
  bool FConstantTerm = false;
  int FNrOfObservations = 0;
  int FNrOfVariables = 0;
  TRegMatrix FSysTTimesSysInv;
  TRegVector FCoefficients;
  TRegVector FPrediction;
  bool FNearSingular = false;

 private:
  bool FResidualTried = false, FAnovaTried = false;
  std::unique_ptr<TRegression_ResidualStats> FResidualStatistic;
  std::unique_ptr<TRegression_PredictionStats> FPredictionStatistic;
  std::unique_ptr<TRegression_ParameterTable> FParameterTable;
  std::unique_ptr<TRegression_ANOVA> FAnovaTable;
};

}  // namespace stavix
