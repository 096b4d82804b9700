#pragma once
// Calculated lines of a time-line or XY series: horizontal lines at the
// minimum, mean, maximum, median or time-weighted average of the series or
// at a value taken from the object's data, and trend curves fitted through
// the series' points, with their legend texts and result displays.
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Ext_math.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_Line;
class TSClass_RegressionTextResults;
class TSClass_RegressionVisualResults;
class TSClass_StavixObject;
class TSClass_Table;
class TSClass_ValueAxisParams;

enum TtlsLine : uint8_t {
  tlsl_min,
  tlsl_mean,
  tlsl_max,
  tlsl_macro,
  tlsl_median,
  tlsl_TrendLinear,
  tlsl_TrendExponentiell,
  tlsl_TrendLogarithmisch,
  tlsl_TrendPolynomisch2,
  tlsl_TrendPolynomisch3,
  tlsl_weightedAvarage
};
enum TtlsCOpt : uint8_t { tlslo_show, tlslo_full };

// The texts of the last trend fit.
struct TTrendLineInfo {
  String Formula, CorrCoeff, FitQuality, FStatistic;
};

// 1 SLineType (mean), 2 CalcTimeRange (shown points), 3 Line, 4 Macro,
// 5 LegendText, 6 ShowLine (true), 7 ShowInLegend (true),
// 8 RegressionVisualResults, 9 RegressionTextResults.
class TSClass_SDTimeLineSpecial : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeLineSpecial, TS_Stavix)
 public:
  ~TSClass_SDTimeLineSpecial() override;
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 87; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TtlsLine SLineType() const { return TtlsLine(GetPVByte(1)); }
  void SetSLineType(TtlsLine v) { SetPVByte(1, v); }
  TtlsCOpt CalcTimeRange() const { return TtlsCOpt(GetPVByte(2)); }
  void SetCalcTimeRange(TtlsCOpt v) { SetPVByte(2, v); }
  TSClass_Line* Line() const;
  String Macro() const { return GetPVString(4); }
  void SetMacro(const String& v) { SetPVString(4, v); }
  String LegendText() const { return GetPVString(5); }
  void SetLegendText(const String& v) { SetPVString(5, v); }
  bool ShowLine() const { return GetPVBoolean(6); }
  void SetShowLine(bool v) { SetPVBoolean(6, v); }
  bool ShowInLegend() const { return GetPVBoolean(7); }
  void SetShowInLegend(bool v) { SetPVBoolean(7, v); }
  TSClass_RegressionVisualResults* RegressionVisualResults() const;
  TSClass_RegressionTextResults* RegressionTextResults() const;
  // The editor tree: a trend line of an XY-chart series shows its band and
  // text results.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;

  bool IsTrendLine() const { return SLineType() >= tlsl_TrendLinear && SLineType() <= tlsl_TrendPolynomisch3; }
  // The statistic value of the line (the macro value for a macro line with
  // a value); -1 when the line has none.
  double StatisticValue(const TSummaryStatisticResults& Statistic) const;
  // The normalised value of a horizontal line; -1 when it has none.
  double NormalisedValue(const TSummaryStatisticResults& Statistic) const;
  void CalculateTrends(TSClass_Table& SourcePictures, bool ReSortX, double AMaxXVal, double AMinXVal);
  void CalculateLegendText(const TSClass_Table& SourcePictures, const TSummaryStatisticResults& FullStatisticResults,
                           const TSummaryStatisticResults& RangeStatisticResults);
  void NormiereTrendLine(TSClass_ValueAxisParams& AXAxisParams, TSClass_ValueAxisParams& AYAxisParams);

  // --- run-time fields ---
  TTrendLineInfo FTrendLineInfo;
  String FLegendMakroText;
  double MacroValue = 0;
  double NMacroValue = 0;
  bool MacroValueOK = false;
  TSClass_Table* CalcResultPictures() const { return FCalcResultPictures.get(); }

 private:
  StavixPtr<TSClass_Table> FCalcResultPictures;
};

class TSClass_SDTimeLineSpecials : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeLineSpecials, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 140; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_SDTimeLineSpecial* Line(int index) const;
  TSClass_SDTimeLineSpecial* AddLine();
  void CalculateMacros(TSClass_StavixObject* StavixObject);
  void NormiereMacros(TSClass_ValueAxisParams& ValueAxisParams);
  bool GesamtMacroMinMax(double& AMin, double& AMax) const;
  void CalculateTrends(TSClass_Table& SourcePictures, bool ReSortX, double AMaxXVal, double AMinXVal);
  void NormiereTrendLines(TSClass_ValueAxisParams& AXAxisParams, TSClass_ValueAxisParams& AYAxisParams);
  void CalculateLegendsText(const TSClass_Table& SourcePictures, const TSummaryStatisticResults& FullStatisticResults,
                            const TSummaryStatisticResults& RangeStatisticResults);
  bool HasTimeRangeUser() const;
};

void AddSDTimeLineSpecialClasses();

}  // namespace stavix
