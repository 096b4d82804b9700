#pragma once
// The quick-view controls (layout interfaces) of layouts: scales, time line
// settings, axis parameters, ranges and scales, reports, selections,
// coordinates and drawing layers. Each carries the values of one kind of
// setting; the elements that handle a control fill it and take its values
// (the element base's QView_ operations); a portal request gives new values
// through AssignPortalParams. The controls of text elements are in
// graphics/TS_QuickViewControl.h, the site plan's scale in the maps and the
// data-sequence range in the charts.
#include <cstdint>
#include <utility>
#include <vector>

#include "core/TS_OBJ.h"
#include "graphics/TS_QuickViewControl.h"

namespace stavix {

class IGraphicQVSelector;

// The kind of a time period (declared with the main configuration's time
// settings): 0 minutes, 1 hours, 2 days, 3 months, 4 years.
enum TTimeRange : uint8_t;
constexpr uint8_t kTimeRangeMinutes = 0;
constexpr uint8_t kTimeRangeDays = 2;
constexpr uint8_t kTimeRangeYears = 4;

// ----------------------------------------------------------------------------- scales

// Vertical scale (447): 1 Scale (100), 2 FrameHTML; run-time ScaleUnitFactorName.
class TSClass_QVC_ScaleParamsVerScale : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_ScaleParamsVerScale, TSClass_QVC_Elementar)
 public:
  void InitProperties() override;
  int32_t GetPortalParameterInfo(std::vector<String>* AList) const override;
  String GetPortalName() const override { return GetUserClassName(); }
  void AssignPortalParams(const std::vector<String>& Params) override;
  String GetPortalFrameHTML() const override { return GetPVString(2); }
  void SetPortalFrameHTML(const String& AValue) override { SetPVString(2, AValue); }

  uint32_t Scale() const { return GetPVWord32(1); }
  void SetScale(uint32_t v) { SetPVWord32(1, v); }

  String ScaleUnitFactorName;
};

// Horizontal scale (467): 1 Scale (100), 2 FrameHTML.
class TSClass_QVC_ScaleParamsHorScale : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_ScaleParamsHorScale, TSClass_QVC_Elementar)
 public:
  void InitProperties() override;
  int32_t GetPortalParameterInfo(std::vector<String>* AList) const override;
  String GetPortalName() const override { return GetUserClassName(); }
  void AssignPortalParams(const std::vector<String>& Params) override;
  String GetPortalFrameHTML() const override { return GetPVString(2); }
  void SetPortalFrameHTML(const String& AValue) override { SetPVString(2, AValue); }

  uint32_t Scale() const { return GetPVWord32(1); }
  void SetScale(uint32_t v) { SetPVWord32(1, v); }
};

// Align to elevation (913): 1 StartElevation (0).
class TSClass_QVC_MFrameStartElevation : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_MFrameStartElevation, TSClass_QVC_Elementar)
 public:
  void InitProperties() override;

  double StartElevation() const { return GetPVReal(1); }
  void SetStartElevation(double v) { SetPVReal(1, v); }
};

// ----------------------------------------------------------------------------- reports

// List comparison (450): 1 ListGroup, 2 Listname; run-time DataType.
class TSClass_QVC_ListComparison : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_ListComparison, TSClass_QVC_Elementar)
 public:
  void InitProperties() override;

  String ListGroup() const { return GetPVString(1); }
  void SetListGroup(const String& v) { SetPVString(1, v); }
  String Listname() const { return GetPVString(2); }
  void SetListname(const String& v) { SetPVString(2, v); }

  String DataType;
};

// Measurement program (1070): 1 DatType, 2 MesProgram; run-time WithDatTypeSelect (true).
class TSClass_QVC_MesProgram : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_MesProgram, TSClass_QVC_Elementar)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;

  String DatType() const { return GetPVString(1); }
  void SetDatType(const String& v) { SetPVString(1, v); }
  String MesProgram() const { return GetPVString(2); }
  void SetMesProgram(const String& v) { SetPVString(2, v); }

  bool WithDatTypeSelect = true;
};

// ----------------------------------------------------------------------------- selections

// Selection parameter (500): 1 SelectorName, 2 Param, 3 FrameHTML; run-time SelectorInstance.
class TSClass_QVC_SelectionSelElement : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_SelectionSelElement, TSClass_QVC_Elementar)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  String GetPortalFrameHTML() const override { return GetPVString(3); }
  void SetPortalFrameHTML(const String& AValue) override { SetPVString(3, AValue); }

  String SelectorName() const { return GetPVString(1); }
  void SetSelectorName(const String& v) { SetPVString(1, v); }
  String Param() const { return GetPVString(2); }
  void SetParam(const String& v) { SetPVString(2, v); }

  // The selector listed under SelectorName (the layout's selector search sets it).
  TS_Stavix* SelectorInstance = nullptr;
};

// ----------------------------------------------------------------------------- time lines

// Time line presentation for the last period (448): 1 StartRelativeType
// (years), 2 StartRelative (10), 3 FrameHTML.
class TSClass_QVC_TimeLineStartRelative : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_TimeLineStartRelative, TSClass_QVC_Elementar)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetPortalParameterInfo(std::vector<String>* AList) const override;
  String GetPortalName() const override;
  // Exactly two values: the number of periods (0 to 255), then the period
  // kind (0 minutes to 4 years; any other number years).
  void AssignPortalParams(const std::vector<String>& Params) override;
  String GetPortalFrameHTML() const override { return GetPVString(3); }
  void SetPortalFrameHTML(const String& AValue) override { SetPVString(3, AValue); }

  TTimeRange StartRelativeType() const { return TTimeRange(GetPVByte(1)); }
  void SetStartRelativeType(TTimeRange v) { SetPVByte(1, uint8_t(v)); }
  uint8_t StartRelative() const { return GetPVByte(2); }
  void SetStartRelative(uint8_t v) { SetPVByte(2, v); }
};

// Time interval (476): 1 StartAbsolute (1 January of last year), 2
// EndAbsolute (1 January of next year), 3 FrameHTML.
class TSClass_QVC_TimeLineAxisRange : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_TimeLineAxisRange, TSClass_QVC_Elementar)
 public:
  void InitProperties() override;
  // 55 start, 56 end, 65 start of its week, 66 end of its week, 57 first
  // day of its month, 58 last day of its month, 59 1 January, 60 31 December.
  void AddCalculatedLocTypeVars(TLTO_CalculatedLocTypeVars& CalculatedLocTypeVars) override;
  int32_t GetPortalParameterInfo(std::vector<String>* AList) const override;
  String GetPortalName() const override { return u"TimeLineAxisRange"; }
  // Two values, each a date-time number or a date text "dd.mm.yyyy[ hh:nn:ss.zzz]".
  void AssignPortalParams(const std::vector<String>& Params) override;
  // "Param1=<start>", "Param2=<end>" (date and time).
  void GetPortalParams(std::vector<String>& Params) const override;
  String GetPortalFrameHTML() const override { return GetPVString(3); }
  void SetPortalFrameHTML(const String& AValue) override { SetPVString(3, AValue); }

  double StartAbsolute() const { return GetPVTDateTime(1); }
  void SetStartAbsolute(double v) { SetPVTDateTime(1, v); }
  double EndAbsolute() const { return GetPVTDateTime(2); }
  void SetEndAbsolute(double v) { SetPVTDateTime(2, v); }
};

// The time-axis scale of a time line (1253): 1 MainTick, 2 HelpTick.
class TSClass_QVC_TimeLineTimeAxisScale : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_TimeLineTimeAxisScale, TSClass_QVC_Elementar)
 public:
  void InitProperties() override;

  uint8_t MainTick() const { return GetPVByte(1); }
  void SetMainTick(uint8_t v) { SetPVByte(1, v); }
  uint8_t HelpTick() const { return GetPVByte(2); }
  void SetHelpTick(uint8_t v) { SetPVByte(2, v); }
};

// How the time axis of the assistant is scaled.
enum TTisType : uint8_t { tiaxt_auto, tiaxt_absolut, tiaxt_relativ, tiaxt_now };

// Time line assistant (680): 1 ShowSymbols, 2 BreakCurve, 3 BreakValue, 4
// BreakTime, 5 YScale_UserRange, 6 YScale_UserStart, 7 YScale_UserEnd, 8
// YScale_StepValue, 9 TimeScale_Auto, 10 TimeScale_UserStart, 11
// TimeScale_UserEnd, 12 ShowGelaendehoehe, 13 ShowMaximum, child 14 Series.
class TSClass_QVC_TimeLine_Wizzard : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_TimeLine_Wizzard, TSClass_QVC_Elementar)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;

  bool ShowSymbols() const { return GetPVBoolean(1); }
  void SetShowSymbols(bool v) { SetPVBoolean(1, v); }
  bool BreakCurve() const { return GetPVBoolean(2); }
  void SetBreakCurve(bool v) { SetPVBoolean(2, v); }
  uint32_t BreakValue() const { return GetPVWord32(3); }
  void SetBreakValue(uint32_t v) { SetPVWord32(3, v); }
  TTimeRange BreakTime() const { return TTimeRange(GetPVByte(4)); }
  void SetBreakTime(TTimeRange v) { SetPVByte(4, uint8_t(v)); }
  bool YScale_UserRange() const { return GetPVBoolean(5); }
  void SetYScale_UserRange(bool v) { SetPVBoolean(5, v); }
  double YScale_UserStart() const { return GetPVReal(6); }
  void SetYScale_UserStart(double v) { SetPVReal(6, v); }
  double YScale_UserEnd() const { return GetPVReal(7); }
  void SetYScale_UserEnd(double v) { SetPVReal(7, v); }
  double YScale_StepValue() const { return GetPVReal(8); }
  void SetYScale_StepValue(double v) { SetPVReal(8, v); }
  bool TimeScale_Auto() const { return GetPVBoolean(9); }
  void SetTimeScale_Auto(bool v) { SetPVBoolean(9, v); }
  double TimeScale_UserStart() const { return GetPVTDateTime(10); }
  void SetTimeScale_UserStart(double v) { SetPVTDateTime(10, v); }
  double TimeScale_UserEnd() const { return GetPVTDateTime(11); }
  void SetTimeScale_UserEnd(double v) { SetPVTDateTime(11, v); }
  bool ShowGelaendehoehe() const { return GetPVBoolean(12); }
  void SetShowGelaendehoehe(bool v) { SetPVBoolean(12, v); }
  bool ShowMaximum() const { return GetPVBoolean(13); }
  void SetShowMaximum(bool v) { SetPVBoolean(13, v); }
  // The time-line series (child 14).
  TS_Stavix* Series() const { return GetChild(14); }

  // tiaxt_auto with TimeScale_Auto, else tiaxt_absolut.
  TTisType TimeScaleType() const { return TimeScale_Auto() ? tiaxt_auto : tiaxt_absolut; }
  // Clears the list and appends the name and object of every fixed-line series.
  void GetFreeLines(std::vector<std::pair<String, TS_Stavix*>>& AList) const;

  double RT_YScaleVon = 0;
  double RT_YScaleBis = 0;
  double RT_YScaleStep = 0;
};

// ----------------------------------------------------------------------------- axis parameters

// The family of axis parameters (542): 1 Formula, 2 UserRange, 3 UserVon (0),
// 4 UserBis (100), 5 Decimals (2), 6 AxisLabel.
class TSClass_QVC_AxisParamBase : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_AxisParamBase, TSClass_QVC_Elementar)
 public:
  void InitProperties() override;
  // The caption of the control's editing frame: its shown name.
  virtual String GetFrameCaption() const { return GetUserClassName(); }

  String Formula() const { return GetPVString(1); }
  void SetFormula(const String& v) { SetPVString(1, v); }
  bool UserRange() const { return GetPVBoolean(2); }
  void SetUserRange(bool v) { SetPVBoolean(2, v); }
  double UserVon() const { return GetPVReal(3); }
  void SetUserVon(double v) { SetPVReal(3, v); }
  double UserBis() const { return GetPVReal(4); }
  void SetUserBis(double v) { SetPVReal(4, v); }
  uint8_t Decimals() const { return GetPVByte(5); }
  void SetDecimals(uint8_t v) { SetPVByte(5, v); }
  String AxisLabel() const { return GetPVString(6); }
  void SetAxisLabel(const String& v) { SetPVString(6, v); }
};

// Parameter for the left axis of a time line (482).
class TSClass_QVC_TimeLineLeftAxisParam : public TSClass_QVC_AxisParamBase {
  STAVIX_CLASS(TSClass_QVC_TimeLineLeftAxisParam, TSClass_QVC_AxisParamBase)
 public:
  int32_t GetPortalParameterInfo(std::vector<String>* AList) const override;
  String GetPortalName() const override { return u"TimeLineLeftAxisParam"; }
  // At least one value: the first is the formula.
  void AssignPortalParams(const std::vector<String>& Params) override;
};

// Parameter for the right axis of a time line (489).
class TSClass_QVC_TimeLineRightAxisParam : public TSClass_QVC_AxisParamBase {
  STAVIX_CLASS(TSClass_QVC_TimeLineRightAxisParam, TSClass_QVC_AxisParamBase)
 public:
  int32_t GetPortalParameterInfo(std::vector<String>* AList) const override;
  String GetPortalName() const override { return u"TimeLineRightAxisParam"; }
  void AssignPortalParams(const std::vector<String>& Params) override;
};

// X-axis parameter of an XY chart (479).
class TSClass_QVC_XAxisParam : public TSClass_QVC_AxisParamBase {
  STAVIX_CLASS(TSClass_QVC_XAxisParam, TSClass_QVC_AxisParamBase)
 public:
};

// Y-axis parameter of an XY chart (480).
class TSClass_QVC_YAxisParam : public TSClass_QVC_AxisParamBase {
  STAVIX_CLASS(TSClass_QVC_YAxisParam, TSClass_QVC_AxisParamBase)
 public:
};

// ----------------------------------------------------------------------------- axis ranges

// The family of axis ranges (593): 1 UserRange, 2 UserVon (0), 3 UserBis (100), 4 Decimals (2).
class TSClass_QVC_AxisRangeBase : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_AxisRangeBase, TSClass_QVC_Elementar)
 public:
  void InitProperties() override;
  virtual String GetFrameCaption() const { return GetUserClassName(); }

  bool UserRange() const { return GetPVBoolean(1); }
  void SetUserRange(bool v) { SetPVBoolean(1, v); }
  double UserVon() const { return GetPVReal(2); }
  void SetUserVon(double v) { SetPVReal(2, v); }
  double UserBis() const { return GetPVReal(3); }
  void SetUserBis(double v) { SetPVReal(3, v); }
  uint8_t Decimals() const { return GetPVByte(4); }
  void SetDecimals(uint8_t v) { SetPVByte(4, v); }
};

// X-axis range (594).
class TSClass_QVC_XAxisRange : public TSClass_QVC_AxisRangeBase {
  STAVIX_CLASS(TSClass_QVC_XAxisRange, TSClass_QVC_AxisRangeBase)
 public:
};

// Y-axis range (595).
class TSClass_QVC_YAxisRange : public TSClass_QVC_AxisRangeBase {
  STAVIX_CLASS(TSClass_QVC_YAxisRange, TSClass_QVC_AxisRangeBase)
 public:
};

// ----------------------------------------------------------------------------- axis scales

// The family of axis scales (1058): 1 MainTick, 2 HelpTick, 3 UseMainTick, 4 Step.
class TSClass_QVC_AxisScale : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_AxisScale, TSClass_QVC_Elementar)
 public:
  void InitProperties() override;
  virtual String GetFrameCaption() const { return GetUserClassName(); }

  uint8_t MainTick() const { return GetPVByte(1); }
  void SetMainTick(uint8_t v) { SetPVByte(1, v); }
  uint8_t HelpTick() const { return GetPVByte(2); }
  void SetHelpTick(uint8_t v) { SetPVByte(2, v); }
  bool UseMainTick() const { return GetPVBoolean(3); }
  void SetUseMainTick(bool v) { SetPVBoolean(3, v); }
  double Step() const { return GetPVReal(4); }
  void SetStep(double v) { SetPVReal(4, v); }
};

// Axis scale of the X axis (1059).
class TSClass_QVC_XAxisScale : public TSClass_QVC_AxisScale {
  STAVIX_CLASS(TSClass_QVC_XAxisScale, TSClass_QVC_AxisScale)
 public:
};

// Axis scale of the Y axis (1060).
class TSClass_QVC_YAxisScale : public TSClass_QVC_AxisScale {
  STAVIX_CLASS(TSClass_QVC_YAxisScale, TSClass_QVC_AxisScale)
 public:
};

// Axis range of the left Y axis of a time line (1251).
class TSClass_QVC_TimeLineYAxisScaleLeft : public TSClass_QVC_AxisScale {
  STAVIX_CLASS(TSClass_QVC_TimeLineYAxisScaleLeft, TSClass_QVC_AxisScale)
 public:
};

// Axis range of the right Y axis of a time line (1252).
class TSClass_QVC_TimeLineYAxisScaleRight : public TSClass_QVC_AxisScale {
  STAVIX_CLASS(TSClass_QVC_TimeLineYAxisScaleRight, TSClass_QVC_AxisScale)
 public:
};

// ----------------------------------------------------------------------------- layout

// Coordinates (1080): 1 X, 2 Y.
class TSClass_QVC_Coordinates : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_Coordinates, TSClass_QVC_Elementar)
 public:
  void InitProperties() override;
  int32_t GetPortalParameterInfo(std::vector<String>* AList) const override;
  String GetPortalName() const override { return u"Coordinates"; }
  // Two values; each that reads as a number sets its coordinate.
  void AssignPortalParams(const std::vector<String>& Params) override;

  double X() const { return GetPVReal(1); }
  void SetX(double v) { SetPVReal(1, v); }
  double Y() const { return GetPVReal(2); }
  void SetY(double v) { SetPVReal(2, v); }
};

// Drawing layer (1054), handled by the layer collection; no values.
class TSClass_QVC_Layers : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_Layers, TSClass_QVC_Elementar)
 public:
};

// ----------------------------------------------------------------------------- class descriptions

// Describes the control class registered under the id, for link editing: the
// number of its portal parameters (-1: none), their descriptions (appended to
// Descriptions when given), its shown name and image index. An id without a
// registered control class answers -1, message 2893 "unknown" and -1.
int32_t QVC_GetClassPortalInfo(uint16_t ClassID, std::vector<String>* Descriptions, String& UserClassName,
                               int32_t& ImageIndex);

// Registers the quick-view controls (with those of text elements) and the
// catalogue of control classes that portal links describe their settings by (once).
void AddQuickViewControlClasses();

}  // namespace stavix
