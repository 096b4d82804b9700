#pragma once
// The settings of the charts whose points are placed by formulas and scaled
// by value axes: the chart parameter (a formula with title and axis
// options), the triangle with its three corners, the chart axis (parameter
// and scale), the XY and grain-size charts with an X and a Y axis, the
// Schoeller chart with its ordered parameter list, and the point label of a
// chart series.
#include <cstdint>
#include <vector>

#include "core/Ext_Str.h"
#include "core/TS_OBJ.h"
#include "measurements/MesSeriesParams.h"

namespace stavix {

class TSClass_GraphicElementar;
class TSClass_Font;
class TSClass_GrainConfCurveAreas;
class TSClass_SignOutLine;
class TSClass_TickLine;
class TSClass_ValueAxisParams;

// The data-type codes of a formula appended to a list: the first three
// characters of every macro whose first ":" is its fourth character, each
// code once.
void AddFormulaDataTypeCodes(const String& Formula, std::vector<String>& List);
// Whether a formula is empty once the characters below 33 are cut off both ends.
bool ChartFormulaEmpty(const String& Formula);

// 1 Formula, 2 Title, 3 DrawLeftBottom (true), 4 DrawRightTop,
// 5 RecordsBuildXCategories, 6 CategoriesLabel, 7 DistanceFormula,
// 8 FontAngle.
class TSClass_SDChartParameter : public TS_Stavix, public ISDChartParameter {
  STAVIX_CLASS(TSClass_SDChartParameter, TS_Stavix)
 public:
  void InitProperties() override;
  // Below a triangle the corner's name, else "Parameter"; the title in
  // parentheses after two blanks.
  String GetUserClassName() const override;
  // The layout element that handles the editor frame.
  TS_Stavix* GetFrameInfoHandler() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  String Formula() const override { return GetPVString(1); }
  void SetFormula(const String& v) { SetPVString(1, v); }
  String Title() const { return GetPVString(2); }
  void SetTitle(const String& v) { SetPVString(2, v); }
  bool DrawLeftBottom() const { return GetPVBoolean(3); }
  void SetDrawLeftBottom(bool v) { SetPVBoolean(3, v); }
  bool DrawRightTop() const { return GetPVBoolean(4); }
  void SetDrawRightTop(bool v) { SetPVBoolean(4, v); }
  bool RecordsBuildXCategories() const override { return GetPVBoolean(5); }
  void SetRecordsBuildXCategories(bool v) { SetPVBoolean(5, v); }
  String CategoriesLabel() const override { return GetPVString(6); }
  void SetCategoriesLabel(const String& v) { SetPVString(6, v); }
  String DistanceFormula() const override { return GetPVString(7); }
  void SetDistanceFormula(const String& v) { SetPVString(7, v); }
  uint16_t FontAngle() const { return GetPVWord16(8); }
  void SetFontAngle(uint16_t v) { SetPVWord16(8, v); }

  void GetUsedDatTypes(std::vector<String>& List) const;
  // The names after ">DS:" of the formula's data-sequence macros, each once.
  void GetDataSequenceNames(std::vector<String>& List) const;
  bool IsXAxis() const;
  bool IsYAxis() const;
  bool IsXYChartXAxis() const;
  bool IsCircle() const;
  bool HasAxisDrawOption() const { return IsXAxis() || IsYAxis(); }

 private:
  // The identifier of the nearest enclosing chart axis, 0 without one.
  int AxisIdent() const;
};

// 1 LeftEdge, 2 UpperEdge, 3 RightEdge.
class TSClass_SDChartTriangle : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChartTriangle, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 115; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_SDChartParameter* LeftEdge() const { return GetChild<TSClass_SDChartParameter>(1); }
  TSClass_SDChartParameter* UpperEdge() const { return GetChild<TSClass_SDChartParameter>(2); }
  TSClass_SDChartParameter* RightEdge() const { return GetChild<TSClass_SDChartParameter>(3); }

  bool EdgesDefined() const;
  // Empties the list; the codes of the left, right and upper corner.
  void GetUsedDatTypes(std::vector<String>& List) const;
};

// 1 ChartParameter, 2 AxisParams. Identifier 1 in its chart: the X axis, 2 the Y axis.
class TSClass_SDChartAxis : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChartAxis, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return FIdent == 1 ? 124 : 7; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_SDChartParameter* ChartParameter() const { return GetChild<TSClass_SDChartParameter>(1); }
  TSClass_ValueAxisParams* AxisParams() const;
  // The editor leaves the scale out for the X axis of a category chart.
  bool ShowsAxisParamsInEditor() const;
  // The editor tree: the scale, unless the editor leaves it out.
  void TreeViewUI_CreateChildNodes() override;
};

// 1 XAxis, 2 YAxis.
class TSClass_SDChartXY : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChartXY, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 123; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_SDChartAxis* XAxis() const { return GetChild<TSClass_SDChartAxis>(1); }
  TSClass_SDChartAxis* YAxis() const { return GetChild<TSClass_SDChartAxis>(2); }

  bool AxisDefined() const;
  bool UseDataSequenceData() const;
  bool UseDynamicMeasurementData() const;
  void GetDataSequenceNames(std::vector<String>& List) const;
  void GetUsedDatTypes(std::vector<String>& List) const;
};

// 1 XAxis, 2 YAxis, 3 SignOutLine, 4 DrawCurveArea, 5 CurveArea, 6 DrawSum (true).
class TSClass_SDChartGrain : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChartGrain, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 307; }

  TSClass_SDChartAxis* XAxis() const { return GetChild<TSClass_SDChartAxis>(1); }
  TSClass_SDChartAxis* YAxis() const { return GetChild<TSClass_SDChartAxis>(2); }
  TSClass_SignOutLine* SignOutLine() const;
  uint8_t DrawCurveArea() const { return GetPVByte(4); }
  void SetDrawCurveArea(uint8_t v) { SetPVByte(4, v); }
  TSClass_GrainConfCurveAreas* CurveArea() const;
  bool DrawSum() const { return GetPVBoolean(6); }
  void SetDrawSum(bool v) { SetPVBoolean(6, v); }

  bool AxisDefined() const;
  void GetUsedDatTypes(std::vector<String>& List) const;
};

// 1 Formula, 2 Title.
class TSClass_SchoellerChartParam : public TS_Stavix {
  STAVIX_CLASS(TSClass_SchoellerChartParam, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  String GetUserClassName() const override;
  // The layout element that handles the editor frame.
  TS_Stavix* GetFrameInfoHandler() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  void AfterAddCollectionItem() override;

  String Formula() const { return GetPVString(1); }
  void SetFormula(const String& v) { SetPVString(1, v); }
  String Title() const { return GetPVString(2); }
  void SetTitle(const String& v) { SetPVString(2, v); }
  // The X range of the Schoeller chart above follows the parameter count.
  void ChangeXAxis();

  double RuntimeValue = 0;  // run-time
};

// The ordered Schoeller parameters (may be empty).
class TSClass_SchoellerChartParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_SchoellerChartParams, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  void AfterUserDeleteCollectionItem() override;

  TSClass_SchoellerChartParam* Param(int index) const;
  TSClass_SchoellerChartParam* AddParam(const String& Formula, const String& Title);
  void GetUsedDatTypes(std::vector<String>& AList) const;
};

// 1 SchoellerChartParams, 2 ValueAxisParamsX, 3 ValueAxisParamsY,
// 4 StartOnAxis (true), 5 EndOnAxis (true), 6 XAxisLabel, 7 YAxisLabel.
class TSClass_SDChartSchoeller : public TS_Stavix, public ISDChartSchoeller {
  STAVIX_CLASS(TSClass_SDChartSchoeller, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 355; }

  TSClass_SchoellerChartParams* SchoellerChartParams() const { return GetChild<TSClass_SchoellerChartParams>(1); }
  TSClass_ValueAxisParams* ValueAxisParamsX() const;
  TSClass_ValueAxisParams* ValueAxisParamsY() const;
  bool StartOnAxis() const override { return GetPVBoolean(4); }
  void SetStartOnAxis(bool v) { SetPVBoolean(4, v); }
  bool EndOnAxis() const { return GetPVBoolean(5); }
  void SetEndOnAxis(bool v) { SetPVBoolean(5, v); }
  String XAxisLabel() const { return GetPVString(6); }
  void SetXAxisLabel(const String& v) { SetPVString(6, v); }
  String YAxisLabel() const { return GetPVString(7); }
  void SetYAxisLabel(const String& v) { SetPVString(7, v); }

  // A category scale of one category per parameter.
  void SetXAxis();
  // One label per parameter on the X axis (empty ones for the free ends).
  void PrepareCategoriesLabels();

  // --- ISDChartSchoeller ---
  int ParamCount() const override;
  String ParamFormula(int index) const override;
  void SetParamRuntimeValue(int index, double value) override;
  String Protokoll() const override { return FProtokoll; }
  void SetProtokoll(const String& text) override { FProtokoll = text; }

 private:
  String FProtokoll;  // run-time: the calculation protocol
};

// 1 DrawLabel, 2 TextMacro, 3 Font (size 6), 4 TickLine (length 10).
class TSClass_SDChartPointLabel : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChartPointLabel, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 26; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  bool DrawLabel() const { return GetPVBoolean(1); }
  void SetDrawLabel(bool v) { SetPVBoolean(1, v); }
  String TextMacro() const { return GetPVString(2); }
  void SetTextMacro(const String& v) { SetPVString(2, v); }
  TSClass_Font* Font() const;
  TSClass_TickLine* TickLine() const;
  void GetUsedDatTypes(std::vector<String>& List) const { AddFormulaDataTypeCodes(TextMacro(), List); }
};

// Adds the axis-based chart settings and the point label to the class registry (once).
void AddSDChartAxesClasses();

}  // namespace stavix
