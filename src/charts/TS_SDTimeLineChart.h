#pragma once
// The time-line chart's settings: the time axis (its range from the data or
// fixed or relative dates, its tick raster in calendar units, its labels as
// dates or elapsed time) and the left and right value axes. The chart
// element lays the chart out and draws it through the operations here.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "layouts/TS_QuickViewControls.h"
#include "core/TimeRangeTypes.h"

namespace stavix {

class IGrfExpGroup;
class TSClass_DrawSDChart;
class TSClass_Font;
class TSClass_LinkMapItems;
class TSClass_SLConditionLinks;
class TSClass_ValueAxisParams;
class TWO_System;
struct TSL_DrawOptions;
namespace gfx {
class DeviceContext;
}

// How a bound of the time axis is found: TTisType (tiaxt_auto from the data,
// tiaxt_absolut a fixed date, tiaxt_relativ relative to the other end,
// tiaxt_now the current time), declared with the quick-view controls.
// Tick labels as dates or as elapsed time since the axis start.
enum TtatMode : uint8_t { tatm_absolute, tatm_relative };
// The calendar unit of the ticks.
enum TTimeAxisRounder : uint8_t {
  tar_Years100,
  tar_Years50,
  tar_Years20,
  tar_Years10,
  tar_Years5,
  tar_Years2,
  tar_Year,
  tar_Month,
  tar_HalfMonth,
  tar_Day,
  tar_HalfDay,
  tar_Hour,
  tar_HalfHour,
  tar_Minute
};

namespace timeline {
// The clock of the time-line calculations: the current date and time as a
// date-time value. Tests put a fixed clock in place (nullptr: the system clock).
using TNowFunction = double (*)();
void SetNowFunction(TNowFunction f);
double Now();
// The time moved by Count units (minutes, hours, days, calendar months with
// the day clipped to the month, years as 12 months); other units leave it.
double IncTimeRange(double T, int64_t Count, TTimeRange Unit);
// The time cut down to the start of its unit (whole minute, hour, midnight,
// first of the month, 1 January); other units leave it.
double TruncTimeRange(double T, TTimeRange Unit);
// A span of Count units in days (minutes, hours, days, years of 365.25 days,
// every other unit months of 30.4375 days).
double TimeRangeDays(double Count, TTimeRange Unit);
// A date (midnight); NaN for a day outside the years 1 to 9999.
double SafeEncodeDate(int Year, int Month, int Day);
}  // namespace timeline

// 1 StartType, 2 StartAbsolute, 3 StartRelativeType, 4 StartRelative (3),
// 5 StartRelativeRound, 6 EndType, 7 EndAbsolute, 8 EndRelativeType,
// 9 EndRelative (3), 10 EndRelativeRound.
class TSClass_SDTimeAxisRange : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeAxisRange, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 139; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TTisType StartType() const { return TTisType(GetPVByte(1)); }
  void SetStartType(TTisType v) { SetPVByte(1, v); }
  double StartAbsolute() const { return GetPVTDateTime(2); }
  void SetStartAbsolute(double v) { SetPVTDateTime(2, v); }
  TTimeRange StartRelativeType() const { return TTimeRange(GetPVByte(3)); }
  void SetStartRelativeType(TTimeRange v) { SetPVByte(3, v); }
  uint8_t StartRelative() const { return GetPVByte(4); }
  void SetStartRelative(uint8_t v) { SetPVByte(4, v); }
  bool StartRelativeRound() const { return GetPVBoolean(5); }
  void SetStartRelativeRound(bool v) { SetPVBoolean(5, v); }
  TTisType EndType() const { return TTisType(GetPVByte(6)); }
  void SetEndType(TTisType v) { SetPVByte(6, v); }
  double EndAbsolute() const { return GetPVTDateTime(7); }
  void SetEndAbsolute(double v) { SetPVTDateTime(7, v); }
  TTimeRange EndRelativeType() const { return TTimeRange(GetPVByte(8)); }
  void SetEndRelativeType(TTimeRange v) { SetPVByte(8, v); }
  uint8_t EndRelative() const { return GetPVByte(9); }
  void SetEndRelative(uint8_t v) { SetPVByte(9, v); }
  bool EndRelativeRound() const { return GetPVBoolean(10); }
  void SetEndRelativeRound(bool v) { SetPVBoolean(10, v); }

  // The axis range for the data range; false (bounds as far as found) when
  // both bounds are relative or the end does not lie after the start.
  bool FinalStartEnd(double MinTimeStamp, double MaxTimeStamp, double& FinalStart, double& FinalEnd) const;
  // The length of the axis in days; 0 when both bounds are relative.
  double GetOutHorScale(double MinTimeStamp, double MaxTimeStamp) const;
  bool CanCalulate(double MinTimeStamp, double MaxTimeStamp) const;
};

// 1 AnzahlHaupt (10), 2 AnzahlTeil (1), 3 LogScale, 4 Spiegel.
class TSClass_SDTimeAxisScale : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeAxisScale, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 55; }
  uint16_t GetClassChangeMsg() const override { return 202; }

  uint8_t AnzahlHaupt() const { return GetPVByte(1); }
  void SetAnzahlHaupt(uint8_t v) { SetPVByte(1, v); }
  uint8_t AnzahlTeil() const { return GetPVByte(2); }
  void SetAnzahlTeil(uint8_t v) { SetPVByte(2, v); }
  bool LogScale() const { return GetPVBoolean(3); }
  void SetLogScale(bool v) { SetPVBoolean(3, v); }
  bool Spiegel() const { return GetPVBoolean(4); }
  void SetSpiegel(bool v) { SetPVBoolean(4, v); }
};

// 1 DoDraw (true), 2 TextMode, 3 DateTimeFormat ("DD.MM.YYYY"),
// 4 DoDrawStartEnd (true), 5 RelativeMode (days), 6 Decimals, 7 Font (angle 3150).
class TSClass_SDTimeAxisText : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeAxisText, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 21; }
  uint16_t GetClassChangeMsg() const override { return 202; }

  bool DoDraw() const { return GetPVBoolean(1); }
  void SetDoDraw(bool v) { SetPVBoolean(1, v); }
  TtatMode TextMode() const { return TtatMode(GetPVByte(2)); }
  void SetTextMode(TtatMode v) { SetPVByte(2, v); }
  String DateTimeFormat() const { return GetPVString(3); }
  void SetDateTimeFormat(const String& v) { SetPVString(3, v); }
  bool DoDrawStartEnd() const { return GetPVBoolean(4); }
  void SetDoDrawStartEnd(bool v) { SetPVBoolean(4, v); }
  TTimeRange RelativeMode() const { return TTimeRange(GetPVByte(5)); }
  void SetRelativeMode(TTimeRange v) { SetPVByte(5, v); }
  uint8_t Decimals() const { return GetPVByte(6); }
  void SetDecimals(uint8_t v) { SetPVByte(6, v); }
  TSClass_Font* Font() const;

  bool FinalDrawStartEnd() const { return TextMode() == tatm_absolute && DoDrawStartEnd(); }
  bool IsLogScale() const;
};

// 1 Title, 2 AxisRange, 3 AxisScale, 4 AxisText, 5 DrawUpperAxis,
// 6 ConditionLinks (portal links of the tick labels).
class TSClass_SDTimeLineAxis : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeLineAxis, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 124; }
  uint16_t GetClassChangeMsg() const override { return 202; }

  String Title() const { return GetPVString(1); }
  void SetTitle(const String& v) { SetPVString(1, v); }
  TSClass_SDTimeAxisRange* AxisRange() const { return GetChild<TSClass_SDTimeAxisRange>(2); }
  TSClass_SDTimeAxisScale* AxisScale() const { return GetChild<TSClass_SDTimeAxisScale>(3); }
  TSClass_SDTimeAxisText* AxisText() const { return GetChild<TSClass_SDTimeAxisText>(4); }
  bool DrawUpperAxis() const { return GetPVBoolean(5); }
  void SetDrawUpperAxis(bool v) { SetPVBoolean(5, v); }
  TSClass_SLConditionLinks* ConditionLinks() const;
  // The editor tree: range, scale and labels; the condition links only when
  // the chart element's portal output is enabled.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;

  // The run-time fields for the data range (unchanged when the range cannot
  // be calculated).
  void CalculateDrawing(double MinAutoValue, double MaxAutoValue);
  // The date of main tick I and its label; NaN for a date beyond the year 9999.
  double GetBetterTickDate(int32_t I, String& TickText) const;
  // The extent (in World's units) of the widest label to expect.
  void GetTextExtend(const TWO_System& World, double MinAutoValue, double MaxAutoValue, int32_t& AW, int32_t& AH);
  // Draws ticks, grid lines and labels; with LinkMapItems draws nothing and
  // adds the link-map items of the labels instead.
  void HandleCalcAndDraw(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                         const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt, TSClass_LinkMapItems* LinkMapItems,
                         const std::vector<String>* ObjectIDList);

  // --- run-time fields ---
  double StartValue = 0;
  double EndValue = 0;
  double StepValue = 0;
  double HelpStep = 0;
  TTimeAxisRounder AxisRounder = tar_Day;
  int32_t Stepper = 1;
  int32_t EndCounter = 0;
};

// 1 DrawAxis (true), 2 DrawTicks, 3 Title, 4 AxisParams.
class TSClass_SDTimeLineYAxis : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeLineYAxis, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  uint16_t GetClassChangeMsg() const override { return 202; }

  bool DrawAxis() const { return GetPVBoolean(1); }
  void SetDrawAxis(bool v) { SetPVBoolean(1, v); }
  bool DrawTicks() const { return GetPVBoolean(2); }
  void SetDrawTicks(bool v) { SetPVBoolean(2, v); }
  String Title() const { return GetPVString(3); }
  void SetTitle(const String& v) { SetPVString(3, v); }
  TSClass_ValueAxisParams* AxisParams() const;
  void SetForStackPercent(bool AGetOldScale);
};

// 1 TimeAxis, 2 LeftYAxis (ticks drawn when new), 3 RightYAxis.
class TSClass_SDTimeLineChart : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeLineChart, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 134; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_SDTimeLineAxis* TimeAxis() const { return GetChild<TSClass_SDTimeLineAxis>(1); }
  TSClass_SDTimeLineYAxis* LeftYAxis() const { return GetChild<TSClass_SDTimeLineYAxis>(2); }
  TSClass_SDTimeLineYAxis* RightYAxis() const { return GetChild<TSClass_SDTimeLineYAxis>(3); }
  void SetYAxisScaleForStackPercent(bool AGetOldScale);
};

// Adds the time-line chart's axis classes to the class registry (once).
void AddSDTimeLineChartClasses();

}  // namespace stavix
