#pragma once
// The two charts that place data on a circle. The circle chart plots the
// points of its series in a unit circle with a radial value axis, division
// circles and angle sectors. The rose chart counts directional records (an
// angle and a value each) into angle sectors and value classes and turns
// the counts into stacked bars along each sector, with rings for the
// percentages; it is calculated, not drawn.
//
// Both live in the chart coordinates -1 to 1 of the chart element, centre
// (0, 0); angles are degrees, counter-clockwise from the positive x axis.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Ext_math.h"
#include "core/TS_OBJ.h"
#include "graphics/SL_TC.h"

namespace stavix {

namespace gfx {
class DeviceContext;
}

class IGrfExpGroup;
class TSClass_AngleParam;
class TSClass_Font;
class TSClass_GraphicElementar;
class TSClass_GraphicBasic;
class TSClass_Record;
class TSClass_SDChartDataSource;
class TSClass_SDChartSeries;
class TSClass_SegmentDef;
class TSClass_StavixObject;
class TSClass_Table;
class TSClass_ValueAxisParams;
class TWO_System;

// 1 Formula, 2 Title, 3 SegmentDef (the value classes).
class TSClass_ValueParam : public TS_Stavix {
  STAVIX_CLASS(TSClass_ValueParam, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  // The layout element that handles the editor frame.
  TS_Stavix* GetFrameInfoHandler() const override;
  int32_t GetClassImageIndex() const override { return 110; }

  String Formula() const { return GetPVString(1); }
  void SetFormula(const String& v) { SetPVString(1, v); }
  String Title() const { return GetPVString(2); }
  void SetTitle(const String& v) { SetPVString(2, v); }
  TSClass_SegmentDef* SegmentDef() const;
  // The editor tree: the coloured segment definition.
  void TreeViewUI_CreateChildNodes() override;
};

// The legend of the value classes: 1 DrawLegend (true), 2 XOffset (12),
// 3 YOffset, 4 XWidth (30), 5 YHeight (300), 6 Decimals (1), 7 Align (2),
// 8 LegendText (sort id 1).
class TSClass_Chart_ValueLegend : public TS_Stavix {
  STAVIX_CLASS(TSClass_Chart_ValueLegend, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 400; }

  bool DrawLegend() const { return GetPVBoolean(1); }
  void SetDrawLegend(bool v) { SetPVBoolean(1, v); }
  int16_t XOffset() const { return GetPVInt16(2); }
  int16_t YOffset() const { return GetPVInt16(3); }
  int16_t XWidth() const { return GetPVInt16(4); }
  int16_t YHeight() const { return GetPVInt16(5); }
  uint8_t Decimals() const { return GetPVByte(6); }
  uint8_t Align() const { return GetPVByte(7); }
  TSClass_Font* LegendText() const;
};

// The radial axis of a circle chart: 1 ChartParameter (formula and title),
// 2 AxisParams (sort id 1, prepared for charts when created).
class TSClass_SDChartAxisCircle : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChartAxisCircle, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  // The layout element that handles the editor frame.
  TS_Stavix* GetFrameInfoHandler() const override;
  int32_t GetClassImageIndex() const override { return 6; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TS_Stavix* ChartParameter() const { return GetChild(1); }
  // The radial parameter's formula and title (empty without one).
  String Formula() const;
  String Title() const;
  TSClass_ValueAxisParams* AxisParams() const;
};

// The ray ends of N sectors: the point (AX, AY) turned by i * 360 / N
// degrees, i = 0 ... N - 1 (none for N = 0).
std::vector<TDoublePoint> ChartSectorRayEnds(int N, double AX, double AY);

// 1 SDChartAxisCircle (sort id 1), 2 AngleParam (sort id 2).
class TSClass_SDChartCircle : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChartCircle, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 433; }

  TSClass_SDChartAxisCircle* SDChartAxisCircle() const { return GetChild<TSClass_SDChartAxisCircle>(1); }
  TSClass_AngleParam* AngleParam() const;

  // The outer circle in the template's contour and the sector rays in its
  // main divisions; the ray ends are computed anew.
  void DrawCircleTemplate(gfx::DeviceContext* DrawDC, IGrfExpGroup* TemplateBlock, const TWO_System& World,
                          const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt, const TSClass_GraphicBasic& AGraphicBasic);
  // The value labels, division circles, sector rays and every series.
  void IntDrawCircleChart(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                          const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt, const TSClass_GraphicBasic& AGraphicBasic,
                          const TSClass_SDChartSeries& Series);
  TDoublePoint GetAngleSemgentPoint(int AIndex) const;
  double GetCircleRadius(int AIndex) const;
  String GetCircleRadiusName(int AIndex) const;
  void GetUsedDatTypes(std::vector<String>& List) const;
  // The sector ray ends from the angle's segment count and zero position.
  void CalcSegmentPoints();

  // Run-time: the ends of the sector rays (chart coordinates).
  std::vector<TDoublePoint> FSegmentPoints;
};

// 1 DataSource (sort id 1), 2 AngleParam (sort id 2), 3 ValueParam (sort
// id 3), 4 Legend (sort id 4). The results are run-time fields.
class TSClass_SDChartRose : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChartRose, TS_Stavix)
 public:
  ~TSClass_SDChartRose() override;
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 386; }

  TSClass_SDChartDataSource* DataSource() const;
  TSClass_AngleParam* AngleParam() const;
  TSClass_ValueParam* ValueParam() const { return GetChild<TSClass_ValueParam>(3); }
  TSClass_Chart_ValueLegend* Legend() const { return GetChild<TSClass_Chart_ValueLegend>(4); }
  // N, the number of sectors, and n, the number of value classes.
  uint8_t AngleSegmentCount() const;
  int32_t ValueSegmentCount() const;
  TSClass_Table* ResultTable() const { return FResultTable.get(); }
  uint8_t CircleCount() const { return FCircleCount; }

  // A formula translated for one input record into a text read as a number.
  using TFormulaTranslator = std::function<String(const String& Formula, TSClass_Record& Row)>;

  void ConnectInputData(TSClass_Table* AInputTable) { FInputTable = AInputTable; }
  // The result bars from the input table, the formulas translated by the
  // location object's record macros (by the records' own texts without one).
  void Calculate(TSClass_StavixObject* ALocObj);
  void Calculate(const TFormulaTranslator& Translate);
  void ClearResults();
  void CalcSegmentPoints(double AX, double AY);
  TDoublePoint GetAngleSemgentPoint(int AIndex) const;
  double GetCircleRadius(int AIndex) const;
  String GetCircleRadiusName(int AIndex) const;
  double GetBorderValue(int AIndex) const;
  void GetUsedDatTypes(std::vector<String>& AList) const;
  // The sector of an angle in degrees for N sectors; -1 for none.
  static int SectorOfAngle(double Angle, int N);

  // --- run-time fields (never stored) ---
  std::vector<TDoublePoint> FSegmentPoints;
  TSClass_Table* FInputTable = nullptr;  // not owned
  std::vector<std::vector<double>> FSegmentValues;  // the values of each sector
  double FMin = 0, FMax = 0;
  double FMaxPercent = 0, FEchtMaxPercent = 0;
  uint8_t FCircleCount = 0;
  int32_t FValue_MESCount = 0;
  std::vector<int32_t> FValueCountsPerValRange;

 private:
  StavixPtr<TSClass_Table> FResultTable;
};

// Adds the circle and rose classes to the class registry (once).
void AddSDChartCircleClasses();

}  // namespace stavix
