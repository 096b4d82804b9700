#pragma once
// Value axes: the scale of one chart or data-sequence axis (automatic or user
// range, rounding, linear or logarithmic, mirrored, divided by a step width or
// a number of main steps), its labelling and the two drawn axis lines with
// their ticks. At drawing time the owner feeds the overall data range in,
// lets the scale compute the visible range, step and tick counters and the
// paper length, and then maps values to the range 0..1 along the axis.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/TS_OBJ.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_Line.h"

namespace stavix {

class TSClass_Table;
class TSClass_PolyPoints;
class TSummaryStatisticResults;
class TSClass_AngleParam;

// Unset overall minimum and maximum of a value range.
inline constexpr double kValueAxisUnsetMin = 1.7e38;
inline constexpr double kValueAxisUnsetMax = -1.7e38;

// How the chart element draws a value axis (a set: bit n = option n).
enum Tvap_DrawOption : uint8_t {
  vapdo_AsLeftYAxis,
  vapdo_AsRightYAxis,
  vapdo_AsTopXAxis,
  vapdo_Outerticks,
  vapdo_Innerticks,
  vapdo_WithoutLabels,
  vapdo_DrawNullMainInnerTick
};
using Tvap_DrawOptions = uint8_t;
constexpr Tvap_DrawOptions VapDrawOpt(Tvap_DrawOption o) { return Tvap_DrawOptions(1u << o); }
constexpr bool HasVapDrawOpt(Tvap_DrawOptions set, Tvap_DrawOption o) { return (set & VapDrawOpt(o)) != 0; }

// How a range limit taken from a series macro is used.
enum class TRangeDataType : uint8_t {
  trdt_MacroAbsolut,  // the limit is the axis end (or start)
  trdt_MacroMax,      // the limit caps the end (or raises the start)
  trdt_Difference     // no effect on the scale
};

// A label of a category axis: its position in category units and its text.
struct TCategorieLabel {
  double LabelPosition = 0;
  String LabelCaption;
};

class TCategorieLabels {
 public:
  void AddLabel(double Position, const String& Caption) { items_.push_back({Position, Caption}); }
  int Count() const { return int(items_.size()); }
  const TCategorieLabel& At(int index) const { return items_.at(size_t(index)); }
  void Clear() { items_.clear(); }

 private:
  std::vector<TCategorieLabel> items_;
};

// The range of an axis taken from the macros of a series, and a minimum
// range width.
class TSClass_ExtValueAxisRange : public TS_Stavix {
  STAVIX_CLASS(TSClass_ExtValueAxisRange, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 213; }
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;

  bool UseMinRange() const { return GetPVBoolean(1); }
  void SetUseMinRange(bool v) { SetPVBoolean(1, v); }
  double MinRange() const { return GetPVReal(2); }
  void SetMinRange(double v) { SetPVReal(2, v); }
  bool RangeData() const { return GetPVBoolean(3); }
  void SetRangeData(bool v) { SetPVBoolean(3, v); }
  int16_t RangeDataSerie() const { return GetPVInt16(4); }
  void SetRangeDataSerie(int16_t v) { SetPVInt16(4, v); }
  TRangeDataType UpperRangeDataType() const { return TRangeDataType(GetPVByte(5)); }
  void SetUpperRangeDataType(TRangeDataType v) { SetPVByte(5, uint8_t(v)); }
  TRangeDataType LowerRangeDataType() const { return TRangeDataType(GetPVByte(6)); }
  void SetLowerRangeDataType(TRangeDataType v) { SetPVByte(6, uint8_t(v)); }
  String UpperRangeMacro() const { return GetPVString(7); }
  void SetUpperRangeMacro(const String& v) { SetPVString(7, v); }
  String LowerRangeMacro() const { return GetPVString(8); }
  void SetLowerRangeMacro(const String& v) { SetPVString(8, v); }

  // Both limits 0, both OK flags false.
  void ResetRangeValues();

  // Run-time: the limits a series' macros gave, and whether they gave numbers.
  double UpperRange = 0;
  double LowerRange = 0;
  bool UpperRangeOK = false;
  bool LowerRangeOK = false;
};

// The scale of one axis.
class TSClass_ValueAxisParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_ValueAxisParams, TS_Stavix)
 public:
  void InitProperties() override;
  // "Axis range"; the third child of a Schoeller chart is its "Y-axis".
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 213; }
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;

  double Step() const { return GetPVReal(1); }
  void SetStep(double v) { SetPVReal(1, v); }
  uint8_t AnzahlTeil() const { return GetPVByte(2); }
  void SetAnzahlTeil(uint8_t v) { SetPVByte(2, v); }
  bool UserRange() const { return GetPVBoolean(3); }
  void SetUserRange(bool v) { SetPVBoolean(3, v); }
  double UserVon() const { return GetPVReal(4); }
  void SetUserVon(double v) { SetPVReal(4, v); }
  double UserBis() const { return GetPVReal(5); }
  void SetUserBis(double v) { SetPVReal(5, v); }
  int16_t UserAbstCMM() const { return GetPVInt16(6); }
  void SetUserAbstCMM(int16_t v) { SetPVInt16(6, v); }
  bool LogScale() const { return GetPVBoolean(7); }
  void SetLogScale(bool v) { SetPVBoolean(7, v); }
  bool Spiegel() const { return GetPVBoolean(8); }
  void SetSpiegel(bool v) { SetPVBoolean(8, v); }
  bool UseAnzahlHaupt() const { return GetPVBoolean(9); }
  void SetUseAnzahlHaupt(bool v) { SetPVBoolean(9, v); }
  uint8_t AnzahlHaupt() const { return GetPVByte(10); }
  void SetAnzahlHaupt(uint8_t v) { SetPVByte(10, v); }
  uint8_t Decimals() const { return GetPVByte(11); }
  void SetDecimals(uint8_t v) { SetPVByte(11, v); }
  bool RoundAuto() const { return GetPVBoolean(12); }
  void SetRoundAuto(bool v) { SetPVBoolean(12, v); }
  uint8_t RoundPercent() const { return GetPVByte(13); }
  void SetRoundPercent(uint8_t v) { SetPVByte(13, v); }
  bool CutDec() const { return GetPVBoolean(14); }
  void SetCutDec(bool v) { SetPVBoolean(14, v); }
  TSClass_ExtValueAxisRange* ExtValueAxisRange() const { return GetChild<TSClass_ExtValueAxisRange>(15); }
  bool UseExponent() const { return GetPVBoolean(16); }
  void SetUseExponent(bool v) { SetPVBoolean(16, v); }
  bool UseThousandSeparator() const { return GetPVBoolean(17); }
  void SetUseThousandSeparator(bool v) { SetPVBoolean(17, v); }
  int16_t YDrawOffset() const { return GetPVInt16(18); }
  void SetYDrawOffset(int16_t v) { SetPVInt16(18, v); }
  bool DrawAxis() const { return GetPVBoolean(19); }
  void SetDrawAxis(bool v) { SetPVBoolean(19, v); }

  // ---- settings presets
  // A new chart axis: no paper scale, automatic range, three main steps with
  // four help divisions.
  void PrepareForCharts();
  // A 0 to 100 percent axis for stacked charts (AGetOldScale false), or the
  // saved settings back (true). Only when DrawAxis is set.
  void SetForStackPercent(bool AGetOldScale);
  // A category scale of CatCount categories.
  void SetAxisCategories(int32_t CatCount, bool StartOnAxis, bool EndOnAxis);
  void PrepareAxisCategories(int32_t CatCount, bool UseRealDistances);
  // Empties the category labels and adds three with empty captions at 0, 1, 2.
  void ClearCategoriesLabels();

  // ---- the overall data range
  void ResetGesamtMinMax();
  void SetGesamtMinMax(double SeriesMin, double SeriesMax);
  void AlignGesamtMinMax(double AMin, double AMax);
  // Repairs a range that is empty or unset.
  void CheckGesamtMinMax();

  // ---- the computed scale
  // The main step for AnzahlHaupt steps over the range; sets RoundToRange.
  void CalcAnzahlHauptStep(double UsedMinValue, double UsedMaxValue, double& UsedStep);
  double CalcAnzahlHauptStep(double UsedMinValue, double UsedMaxValue) {
    double s = 0;
    CalcAnzahlHauptStep(UsedMinValue, UsedMaxValue, s);
    return s;
  }
  // ActGraphicWide and LogMulti. Corrects a zero Step and an AnzahlHaupt
  // below 1 (and a step finer than a hundredth of the range) in the stored
  // settings: call it on the request's own copy of a layout.
  void CalcGraphicParams(double MinSonValue, double MaxSonValue);
  // StartValue, EndValue, StepValue, StartCounter, EndCounter from the
  // overall range (changes the stored settings as CalcGraphicParams does).
  void CalculateDrawing();
  // Data units per paper unit; 1 for a zero width.
  double GetOutHorScale(double MinSonValue, double MaxSonValue, int32_t UsedGraphicWide) const;
  // CalculateDrawing, then the data span of the whole axis.
  double GetOutHorScale01();

  // ---- value to axis fraction (0..1) and back
  double NormiereWert(double AxisScale, double Value) const;
  double ReNormiereWert(double AxisScale, double Value) const;
  double NormiereEinzelWert(double Value);
  double ReNormiereEinzelWert(double Value);
  void NormiereWerte(TSClass_Table& Pictures, int Column);
  void NormiereKreisWerte(TSClass_Table& Pictures, int ColumnRadius, int ColumnAngle,
                          const TSClass_AngleParam& AAngleParam);
  void NormierePolyPointsX(TSClass_PolyPoints& PolyPoints);
  void NormierePolyPointsY(TSClass_PolyPoints& PolyPoints);
  void ReNormierePolyPointsX(TSClass_PolyPoints& PolyPoints);
  void ReNormierePolyPointsY(TSClass_PolyPoints& PolyPoints);
  void NormiereStatisticResults(TSummaryStatisticResults& StatisticResults);

  // The scale belongs to a data-sequence series, or to a time-line chart.
  bool IsOnDataSequenceSerie() const;
  bool IsOnTimeLineChart() const;

  // ---- run-time fields
  StavixPtr<TSClass_ValueAxisParams> FOldAxisParams;  // saved by SetForStackPercent
  int32_t ActGraphicWide = -1;                         // axis length on the paper, -1 = not determined
  double GesamtMin = kValueAxisUnsetMin;
  double GesamtMax = kValueAxisUnsetMax;
  double StartValue = 0;
  double EndValue = 0;
  double StepValue = 0;
  double LogMulti = 1;
  int32_t StartCounter = 0;
  int32_t EndCounter = 0;
  int8_t RoundToRange = 0;
  std::unique_ptr<TCategorieLabels> CategorieLabels;
};

// The labelling of a value axis.
class TSClass_ValueAxisText : public TS_Stavix {
  STAVIX_CLASS(TSClass_ValueAxisText, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 202; }

  bool DrawText() const { return GetPVBoolean(1); }
  void SetDrawText(bool v) { SetPVBoolean(1, v); }
  uint8_t AnzKomma() const { return GetPVByte(2); }
  void SetAnzKomma(uint8_t v) { SetPVByte(2, v); }
  TSClass_Font* Schriftart() const { return GetChild<TSClass_Font>(3); }
  bool CutDec() const { return GetPVBoolean(4); }
  void SetCutDec(bool v) { SetPVBoolean(4, v); }
  bool UseExponent() const { return GetPVBoolean(5); }
  void SetUseExponent(bool v) { SetPVBoolean(5, v); }

  // Inside a data sequence: each series is labelled with its own scale's
  // settings (side by side without the master scale, or an axis per series).
  bool SeparateAxisOnSeries() const;
};

// A tick line with its length.
class TSClass_TickLine : public TS_Stavix {
  STAVIX_CLASS(TSClass_TickLine, TS_Stavix)
 public:
  void InitProperties() override;
  // "Tag line"; in a depth-scale graphic the main or minor help tags.
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 202; }
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;

  TSClass_Line* Line() const { return GetChild<TSClass_Line>(1); }
  uint8_t TickLength() const { return GetPVByte(2); }
  void SetTickLength(uint8_t v) { SetPVByte(2, v); }
  bool AutoLength() const { return GetPVBoolean(3); }
  void SetAutoLength(bool v) { SetPVBoolean(3, v); }

  int32_t DefaultLength = 10;  // run-time
};

// One drawn axis: its line, main ticks and help ticks.
class TSClass_Axis : public TS_Stavix {
  STAVIX_CLASS(TSClass_Axis, TS_Stavix)
 public:
  void InitProperties() override;
  // "Axis"; the top or bottom axis of a value axis, the left or right one of a depth axis.
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 202; }

  TSClass_Line* AxisLine() const { return GetChild<TSClass_Line>(1); }
  TSClass_TickLine* MainTick() const { return GetChild<TSClass_TickLine>(2); }
  TSClass_TickLine* HelpTick() const { return GetChild<TSClass_TickLine>(3); }
};

// The axis on the top or left side and the one on the bottom or right side.
class TSClass_AxisGraphic : public TS_Stavix {
  STAVIX_CLASS(TSClass_AxisGraphic, TS_Stavix)
 public:
  void InitProperties() override;
  uint16_t GetClassChangeMsg() const override { return 202; }

  TSClass_Axis* TopLeft() const { return GetChild<TSClass_Axis>(1); }
  TSClass_Axis* BottomRight() const { return GetChild<TSClass_Axis>(2); }
};

// The value (parameter) axis of a data sequence.
class TSClass_ValueAxis : public TS_Stavix {
  STAVIX_CLASS(TSClass_ValueAxis, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 213; }
  void SetDefaults() override;

  bool UseMasterSkala() const { return GetPVBoolean(1); }
  void SetUseMasterSkala(bool v) { SetPVBoolean(1, v); }
  TSClass_ValueAxisParams* Skala() const { return GetChild<TSClass_ValueAxisParams>(2); }
  TSClass_ValueAxisText* Beschriftung() const { return GetChild<TSClass_ValueAxisText>(3); }
  TSClass_AxisGraphic* Darstellung() const { return GetChild<TSClass_AxisGraphic>(4); }
  bool AllowQuickConfig() const { return GetPVBoolean(5); }
  void SetAllowQuickConfig(bool v) { SetPVBoolean(5, v); }
};

// Registers the value-axis classes (and the line and font classes they hold).
void AddValueAxisClasses();

}  // namespace stavix
