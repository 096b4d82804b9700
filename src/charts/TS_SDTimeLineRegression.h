#pragma once
// The regression series of a time-line chart: one measured series (the
// master) predicted from up to six other series of the chart (the
// influencing factors) and, optionally, from time. Each master time's
// factor values within a time window are merged into one row; the pair
// relation of every factor with the master is fitted; the multiple linear
// regression gives the predicted curve, prediction bands with event checks,
// result values and texts, warnings and optional log files.
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "charts/Ext_CurveFit.h"
#include "charts/Ext_Regression.h"
#include "core/TS_OBJ.h"
#include "core/TimeRangeTypes.h"

namespace stavix {

class TSClass_RegressionTextResults;
class TSClass_RegressionVisualResults;
class TSClass_SDTimeLineSerie;
class TSClass_SDTimeLineSeries;
class TSClass_SDTimeLineRegression;
class TSClass_Table;
class TSClass_ValueAxisParams;
class TPJO_Database;
struct TRegMatrix;

enum TValueType : uint8_t { vt_Ignore, vt_Match, vt_Merge };
enum TRegressionWarningType : uint8_t { ret_unknown, ret_SourceSerie, ret_SourceData, ret_NoResidualStatAvail };
enum TConfidenceCheckType : uint8_t { cvt_ToLow, cvt_ToHigh, cvt_GoodVal };
enum TTimeSlotDirection : uint8_t { tisldir_both, tisldir_backward };

// The most influencing factors a regression takes.
constexpr int kMaxRegressionSources = 6;

struct TFittingResults {
  int BestPolynomGrad = 0;
  double CoeffArray[10] = {};
};

struct TInputValueInfo {
  int FIgnoredValueCount = 0, FMergedValueCount = 0, FMatchingValueCount = 0;
};

struct TSourceObjectInfo {
  String INVID, PRJID, UsedParam, ObjName, ProblemText;
};

using TConfidenceCheckEvent =
    std::function<void(TConfidenceCheckType, int32_t ASMPID, const String& AEventDestField, const String& AEventValue)>;
using TMissingInfluencingParamEvent = std::function<void(int32_t ASMPID, const String& AMissingParamName)>;
using TMergedInfluencingParamValuesEvent =
    std::function<void(int32_t ASMPID, const String& ASourceParam, double AMergedValue, int AMergedCount)>;

// 1 SourceSeriesName, 2 TimeShift, 3 TimeShiftType (days), 4 CurveFitType,
// 5 AutoCurveFit, 6 PolynomGrad (3), 7 MaxPolynomGrad (5), 8 TimeSlot (1),
// 9 TimeSlotType (days), 10 TimeSlotDirection.
class TSClass_RegressionSource : public TS_Stavix {
  STAVIX_CLASS(TSClass_RegressionSource, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 431; }

  String SourceSeriesName() const { return GetPVString(1); }
  void SetSourceSeriesName(const String& v) { SetPVString(1, v); }
  int32_t TimeShift() const { return GetPVInt32(2); }
  void SetTimeShift(int32_t v) { SetPVInt32(2, v); }
  TTimeRange TimeShiftType() const { return TTimeRange(GetPVByte(3)); }
  void SetTimeShiftType(TTimeRange v) { SetPVByte(3, v); }
  TRegressionFitting CurveFitType() const { return TRegressionFitting(GetPVByte(4)); }
  void SetCurveFitType(TRegressionFitting v) { SetPVByte(4, v); }
  bool AutoCurveFit() const { return GetPVBoolean(5); }
  void SetAutoCurveFit(bool v) { SetPVBoolean(5, v); }
  uint8_t PolynomGrad() const { return GetPVByte(6); }
  void SetPolynomGrad(uint8_t v) { SetPVByte(6, v); }
  uint8_t MaxPolynomGrad() const { return GetPVByte(7); }
  void SetMaxPolynomGrad(uint8_t v) { SetPVByte(7, v); }
  int32_t TimeSlot() const { return GetPVInt32(8); }
  void SetTimeSlot(int32_t v) { SetPVInt32(8, v); }
  TTimeRange TimeSlotType() const { return TTimeRange(GetPVByte(9)); }
  void SetTimeSlotType(TTimeRange v) { SetPVByte(9, v); }
  TTimeSlotDirection TimeSlotDirection() const { return TTimeSlotDirection(GetPVByte(10)); }
  void SetTimeSlotDirection(TTimeSlotDirection v) { SetPVByte(10, v); }

  bool IsMasterSource() const;
  TSClass_SDTimeLineRegression* Regression() const;
  TSClass_SDTimeLineSerie* SourceSerie() const;
  void GetAllPossibleSourceSeriesNames(std::vector<String>& AList) const;
  double ShiftDateTime(double AInputDataTime) const;
  void GetTimeFrame(double& AStart, double& AStop, double AMasterDateTime) const;
  // The pair-fit search over the entered pairs; the winner is kept.
  void FitCurve_DoCalculate(const TCurveFit& ACurveFitObject, double& AFitValue, TRegressionFitting& AFitResultType);
  double FitCurve_GetY(double AXValue) const;
  void FitCurve_Formula(String& AText) const;
  double GetFitCurve_Coeff(int AIndex) const;
  int BestPolynomGrad() const { return FFittingResults.BestPolynomGrad; }
  void ClearFitCurveCoeff();
  bool CollectSourceObjectInfo();
  void RegisterInputValue(TValueType t);

  // --- run-time fields ---
  TFittingResults FFittingResults;
  TInputValueInfo FInputValueInfo;
  int FRegrTableFieldIndex = -1;
  double FMultiLinRegrCoeff = std::nan("");
  TSourceObjectInfo FSourceObjectInfo;
};

// The influencing factors: at most six.
class TSClass_RegressionSources : public TS_Stavix {
  STAVIX_CLASS(TSClass_RegressionSources, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 340; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_RegressionSource* Source(int index) const;
  // A new factor; none (nothing added) when the collection is full.
  TSClass_RegressionSource* AddSource();
};

// 1 ErrorType, 2 Description.
class TSClass_RegressionWarning : public TS_Stavix {
  STAVIX_CLASS(TSClass_RegressionWarning, TS_Stavix)
 public:
  void InitProperties() override;
  TRegressionWarningType ErrorType() const { return TRegressionWarningType(GetPVByte(1)); }
  void SetErrorType(TRegressionWarningType v) { SetPVByte(1, v); }
  String Description() const { return GetPVString(2); }
  void SetDescription(const String& v) { SetPVString(2, v); }
};

class TSClass_RegressionLogOptions;

class TSClass_RegressionWarningList : public TS_Stavix {
  STAVIX_CLASS(TSClass_RegressionWarningList, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_RegressionWarning* Warning(int index) const;
  void InitNewCalulation(const TSClass_RegressionLogOptions* ALogOptions);
  void AddError(TRegressionWarningType AErrorType, const String& ADescription);
  void AddPreProcessMessage(const String& AMessage);
  void LogInputValues(const TSClass_Table& ATable);
  void LogInvolvedMeasures(const TSClass_Table& ATable);
  void GetErrorText(String& AText) const;

  String FWarningsLogName, FMatchLogName, FInputLogName, FInvolveLogName;
};

// 1 LogFolder, 2 LogMissingInfluencingParam, 3 LogMergedInfluencingParams,
// 4 LogUsedInputValues, 5 LogWarnings (all true).
class TSClass_RegressionLogOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_RegressionLogOptions, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 203; }
  String LogFolder() const { return GetPVString(1); }
  void SetLogFolder(const String& v) { SetPVString(1, v); }
  bool LogMissingInfluencingParam() const { return GetPVBoolean(2); }
  void SetLogMissingInfluencingParam(bool v) { SetPVBoolean(2, v); }
  bool LogMergedInfluencingParams() const { return GetPVBoolean(3); }
  void SetLogMergedInfluencingParams(bool v) { SetPVBoolean(3, v); }
  bool LogUsedInputValues() const { return GetPVBoolean(4); }
  void SetLogUsedInputValues(bool v) { SetPVBoolean(4, v); }
  bool LogWarnings() const { return GetPVBoolean(5); }
  void SetLogWarnings(bool v) { SetPVBoolean(5, v); }

  // The folder the logs go to: LogFolder inside the service's log folder
  // (a relative path without ".."); empty when it does not resolve there or
  // does not exist. The folder comes from a layout the service renders, so
  // its files are written below the service's own log folder only.
  String ResolvedLogFolder() const;
  bool CanLog() const;
  bool CanLogWarnigns() const { return CanLog() && LogWarnings(); }
  bool CanLogParamEvents() const {
    return CanLog() && (LogMissingInfluencingParam() || LogMergedInfluencingParams());
  }
  bool CanLogInputValues() const { return CanLog() && LogUsedInputValues(); }
  // The base name of this calculation's log files (raises 8212 when
  // CheckNeeded and the folder does not exist).
  void CheckGenerateLogFileName(bool CheckNeeded);

  String FLogFileName;
};

// The root folder of the regression log folders: the one set (tests), else
// the service's log folder; empty: no logs are written.
void SetRegressionLogRoot(const String& Folder);
String RegressionLogRoot();

// Kit wrappers without properties: a matrix and a vector filled from table columns.
class TSClass_SDL_Matrix : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDL_Matrix, TS_Stavix)
 public:
  int32_t GetClassImageIndex() const override { return 71; }
  // One row per record of Table, one column per entry of Fields (the real
  // value of that field), and with AddConstant a last column of 1.
  void InitFromTable(const TSClass_Table& Table, const std::vector<int32_t>& Fields, bool AddConstant);
  TRegMatrix FMatrix;
};
class TSClass_SDL_Vector : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDL_Vector, TS_Stavix)
 public:
  int32_t GetClassImageIndex() const override { return 87; }
  // The real value of Field in every record of Table.
  void InitFromTable(const TSClass_Table& Table, int32_t Field);
  TRegVector FVector;
};

class TRegresionTextResultValues {
 public:
  double FRSquare = std::nan(""), FRSquareAdj = std::nan(""), FFStatistic = std::nan(""), FPValue = std::nan("");
  std::vector<double> FTValues;
  void Clear() {
    FRSquare = FRSquareAdj = FFStatistic = FPValue = std::nan("");
    for (double& v : FTValues) v = std::nan("");
  }
};

// One choice of an editor list of units or directions: its id, its value and
// the message that names it.
struct TRegressionConstEntry {
  int32_t Id;
  int32_t Value;
  uint16_t MessageId;
};
// An editor list: the shown text and the value it stands for.
using TRegressionChoiceList = std::vector<std::pair<String, int32_t>>;

// 2 RegressionMasterSource, 3 RegressionSources, 4 RegressionVisualResults,
// 5 RegressionTextResults, 6 UseTimeAsInput (true), 7 UseDetailProtocol,
// 8 RegressionLogOptions.
class TSClass_SDTimeLineRegression : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeLineRegression, TS_Stavix)
 public:
  ~TSClass_SDTimeLineRegression() override;
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 319; }

  TSClass_RegressionSource* RegressionMasterSource() const { return GetChild<TSClass_RegressionSource>(2); }
  TSClass_RegressionSources* RegressionSources() const { return GetChild<TSClass_RegressionSources>(3); }
  TSClass_RegressionVisualResults* RegressionVisualResults() const;
  TSClass_RegressionTextResults* RegressionTextResults() const;
  bool UseTimeAsInput() const { return GetPVBoolean(6); }
  void SetUseTimeAsInput(bool v) { SetPVBoolean(6, v); }
  bool UseDetailProtocol() const { return GetPVBoolean(7); }
  void SetUseDetailProtocol(bool v) { SetPVBoolean(7, v); }
  TSClass_RegressionLogOptions* RegressionLogOptions() const { return GetChild<TSClass_RegressionLogOptions>(8); }
  // The editor tree: master source, influencing factors, band and text
  // results, and the log options only with the detail protocol.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;

  TSClass_SDTimeLineSerie* Serie() const;
  TSClass_SDTimeLineSeries* SeriesCollection() const;
  void CalcRegression();
  void SetDependentSeriesTimeRanges();
  void ClearGraphicResults();
  void NormiereDisplayXResults(double AxisScale, double StartDTValue);
  void NormiereDisplayYResults(TSClass_ValueAxisParams& YAxis);
  void RegressionFormula(String& AText) const;
  void RegCoefTimeYear(String& AText) const;
  void TValues(String& AText) const;
  void RSquare(String& AText) const;
  void RSquareAdj(String& AText) const;
  void FStatistic(String& AText) const;
  void PValue(String& AText) const;
  int32_t DestDataSourceType() const;
  // The editor lists of time units and window directions: AList takes the
  // entries' message texts with their values; the position of the entry
  // whose value is ACurrentValue, or -1.
  static int ESO_FillListFromTimeConstArray(TRegressionChoiceList& AList,
                                            const std::vector<TRegressionConstEntry>& AConstArray,
                                            int32_t ACurrentValue);
  static int ESO_FillListFromSearchDirectionArray(TRegressionChoiceList& AList,
                                                  const std::vector<TRegressionConstEntry>& AConstArray,
                                                  int32_t ACurrentValue);

  // --- run-time fields ---
  StavixPtr<TSClass_Table> FRegrWorkTable;
  StavixPtr<TSClass_Table> FPairResults;
  StavixPtr<TSClass_RegressionWarningList> FRegressionLOG;
  TRegresionTextResultValues FRegrTextResultValues;
  double FRegrResult_DatumCoeff = std::nan("");
  double FRegrResult_KonstCoeff = std::nan("");
  double FStartDateTime = std::nan("");
  TConfidenceCheckEvent FConfidenceCheckEvent;
  TMissingInfluencingParamEvent FMissingInfluencingParamEvent;
  TMergedInfluencingParamValuesEvent FMergedInfluencingParamValuesEvent;
  // Whether the element's project can give the pair-result structure; set by
  // the chart element before the calculation (false: no pair analysis and no
  // regression run, as without a project database).
  bool FHasProjectDatabase = false;

 private:
  bool CarriesSMPIDs() const;
  void MergeFactor(TSClass_RegressionSource& Factor);
  void RunPairAnalysis();
  void TransformFactorColumns();
  void RunRegression();
};

void AddSDTimeLineRegressionClasses();

}  // namespace stavix
