#pragma once
// How the results of a time-line regression and of a trend line are shown:
// band displays (confidence or prediction bands drawn as lines or symbols,
// with event rules for the regression) and result texts (formula, R², F,
// p, chi-square, critical t and F values) with the settings of their tests.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_DataSeqSymbol;
class TSClass_DictionaryCode;
class TSClass_MeasurementDescription;
class TSClass_Font;
class TSClass_Line;
class TSClass_Table;

enum TLevelType : uint8_t { tlt_LowBand, tlt_HighBand, tlt_BothBand };
enum TCalculationMode : uint8_t { clm_ConfidenceTalmark, clm_ConfidenceBand, clm_PredictionBand };
enum TEventTrigger : uint8_t { mvet_OnExceed, mvet_OnBelow, mvet_OnExceedOrBelow, mvet_OnGoodValue };
enum TCuttingType : uint8_t { Calc_OneSided, Calc_TwoSided };
enum TRegrResTextType : uint8_t {
  rrtt_RegressionFormula,
  rrtt_RSquare,
  rrtt_FValue,
  rrtt_AdjRSquare,
  rrtt_PValue,
  rrtt_ChiSquare,
  rrtt_CriticalT,
  rrtt_FitFormula,
  rrtt_FitCorrCoeff,
  rrtt_FitQuality,
  rrtt_FitFValue,
  rrtt_FitRSquare,
  rrtt_CriticalF,
  rrtt_TValues,
  rrtt_RegCoefTimeYear
};

// An editor list of dictionary codes: the shown text and its code.
using TEventCodeList = std::vector<std::pair<String, TSClass_DictionaryCode*>>;

// 1 EventTrigger (exceed or below), 2 EventDestField, 3 EventValue.
class TSClass_RegressionMesValueEvent : public TS_Stavix {
  STAVIX_CLASS(TSClass_RegressionMesValueEvent, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 440; }
  TEventTrigger EventTrigger() const { return TEventTrigger(GetPVByte(1)); }
  void SetEventTrigger(TEventTrigger v) { SetPVByte(1, v); }
  String EventDestField() const { return GetPVString(2); }
  void SetEventDestField(const String& v) { SetPVString(2, v); }
  String EventValue() const { return GetPVString(3); }
  void SetEventValue(const String& v) { SetPVString(3, v); }
  // The codes of the destination field's dictionary (default long text, code)
  // over the measurement description of the chart's project database;
  // AItemIndex is the position of EventValue (case ignored) or -1. False and
  // an empty list without a project database, or when the field, its data
  // type or its dictionary is missing.
  bool GetPossibleEventCodes(TEventCodeList& AList, int& AItemIndex) const;
  // The same over the given measurement description (none: false).
  bool GetPossibleEventCodes(const TSClass_MeasurementDescription* ADescription, TEventCodeList& AList,
                             int& AItemIndex) const;
};

class TSClass_RegressionMesValueEvents : public TS_Stavix {
  STAVIX_CLASS(TSClass_RegressionMesValueEvents, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 441; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_RegressionMesValueEvent* Event(int index) const;
};

// 1 ShowLine (true), 2 ShowSymbol, 3 CurveLine, 4 CurveSymbol, 5 ShowInLegend
// (true), 6 ConfidenceLevel (0.95), 7 LevelType (both), 8 DisplayName
// ("untitled"), 9 MesValueEvents, 10 CalculationMode.
class TSClass_RegressionVisualResult : public TS_Stavix {
  STAVIX_CLASS(TSClass_RegressionVisualResult, TS_Stavix)
 public:
  ~TSClass_RegressionVisualResult() override;
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 437; }

  bool ShowLine() const { return GetPVBoolean(1); }
  void SetShowLine(bool v) { SetPVBoolean(1, v); }
  bool ShowSymbol() const { return GetPVBoolean(2); }
  void SetShowSymbol(bool v) { SetPVBoolean(2, v); }
  TSClass_Line* CurveLine() const;
  TSClass_DataSeqSymbol* CurveSymbol() const;
  bool ShowInLegend() const { return GetPVBoolean(5); }
  void SetShowInLegend(bool v) { SetPVBoolean(5, v); }
  double ConfidenceLevel() const { return GetPVReal(6); }
  void SetConfidenceLevel(double v) { SetPVReal(6, v); }
  TLevelType LevelType() const { return TLevelType(GetPVByte(7)); }
  void SetLevelType(TLevelType v) { SetPVByte(7, v); }
  String DisplayName() const { return GetPVString(8); }
  void SetDisplayName(const String& v) { SetPVString(8, v); }
  TSClass_RegressionMesValueEvents* MesValueEvents() const;
  TCalculationMode CalculationMode() const { return TCalculationMode(GetPVByte(10)); }
  void SetCalculationMode(TCalculationMode v) { SetPVByte(10, v); }

  // Collections of displays sort by the confidence level.
  Variant GetSortValue() const override { return Variant::FromDouble(ConfidenceLevel()); }
  // The editor tree: the line when shown, the symbol when shown, the event
  // rules only inside a time-line regression.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;

  bool ShowHighBand() const { return LevelType() == tlt_HighBand || LevelType() == tlt_BothBand; }
  bool ShowLowBand() const { return LevelType() == tlt_LowBand || LevelType() == tlt_BothBand; }
  // The band table of a side, created when that side is shown; none otherwise.
  TSClass_Table* TABLE_HighBand();
  TSClass_Table* TABLE_LowBand();
  TSClass_Table* HighBand() const { return FHighBand.get(); }
  TSClass_Table* LowBand() const { return FLowBand.get(); }
  void ClearDisplay();

 private:
  StavixPtr<TSClass_Table> FHighBand;
  StavixPtr<TSClass_Table> FLowBand;
};

class TSClass_RegressionVisualResults : public TS_Stavix {
  STAVIX_CLASS(TSClass_RegressionVisualResults, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 421; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_RegressionVisualResult* Result(int index) const;
  TSClass_RegressionVisualResult* AddResult();
  void ClearDisplay();
};

// 1 Signifikanz (0.05), 2 CuttingType (two-sided).
class TSClass_RegressionTTestSettings : public TS_Stavix {
  STAVIX_CLASS(TSClass_RegressionTTestSettings, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  double Signifikanz() const { return GetPVReal(1); }
  void SetSignifikanz(double v) { SetPVReal(1, v); }
  TCuttingType CuttingType() const { return TCuttingType(GetPVByte(2)); }
  void SetCuttingType(TCuttingType v) { SetPVByte(2, v); }
};

// 1 BinCount (5).
class TSClass_RegressionChiTestSettings : public TS_Stavix {
  STAVIX_CLASS(TSClass_RegressionChiTestSettings, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  int16_t BinCount() const { return GetPVInt16(1); }
  void SetBinCount(int16_t v) { SetPVInt16(1, v); }
};

// 1 Probability (0.95).
class TSClass_RegressionFTestSettings : public TS_Stavix {
  STAVIX_CLASS(TSClass_RegressionFTestSettings, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  double Probability() const { return GetPVReal(1); }
  void SetProbability(double v) { SetPVReal(1, v); }
};

// 1 TextType, 2 RxPos, 3 RyPos, 4 ClipText, 5 Font, 6 TTestSettings,
// 7 ChiTestSettings, 8 FTestSettings.
class TSClass_RegressionTextResult : public TS_Stavix {
  STAVIX_CLASS(TSClass_RegressionTextResult, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 21; }

  TRegrResTextType TextType() const { return TRegrResTextType(GetPVByte(1)); }
  void SetTextType(TRegrResTextType v) { SetPVByte(1, v); }
  double RxPos() const { return GetPVReal(2); }
  void SetRxPos(double v) { SetPVReal(2, v); }
  double RyPos() const { return GetPVReal(3); }
  void SetRyPos(double v) { SetPVReal(3, v); }
  bool ClipText() const { return GetPVBoolean(4); }
  void SetClipText(bool v) { SetPVBoolean(4, v); }
  TSClass_Font* Font() const;
  TSClass_RegressionTTestSettings* TTestSettings() const { return GetChild<TSClass_RegressionTTestSettings>(6); }
  TSClass_RegressionChiTestSettings* ChiTestSettings() const {
    return GetChild<TSClass_RegressionChiTestSettings>(7);
  }
  TSClass_RegressionFTestSettings* FTestSettings() const { return GetChild<TSClass_RegressionFTestSettings>(8); }
  // The editor tree: the test settings of its type (critical t, chi-square,
  // critical F), then the font.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;

  // The text the result shows (empty outside the regression or calculated
  // line its type needs).
  void GetDisplayText(String& AText) const;
  void SetBufferedValue(double v) { FBufferedValue = v; }
  double BufferedValue() const { return FBufferedValue; }
  void ClearDisplay() { FBufferedValue = std::nan(""); }

 private:
  double FBufferedValue = std::nan("");
};

class TSClass_RegressionTextResults : public TS_Stavix {
  STAVIX_CLASS(TSClass_RegressionTextResults, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 88; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_RegressionTextResult* Result(int index) const;
  TSClass_RegressionTextResult* AddResult();
  void ClearDisplay();
};

void AddRegressionResultClasses();

}  // namespace stavix
