#pragma once
// Pie and bar charts of one record each (single charts): their settings
// (data source, parameter list, chart type and pie frame), the parameters
// with their value formulas and fills, the shares and angles of one record,
// the result record, the pie and bar coordinates and the chart built from
// the statistics of a whole table; and the user symbol a chart design places.
#include <cstdint>
#include <vector>

#include "core/Ext_Str.h"
#include "core/TS_OBJ.h"
#include "measurements/MesSeriesParams.h"

namespace stavix {

class TSClass_FieldDefs;
class TSClass_GraphicSymbol;
class TSClass_Record;
class TSClass_SDChartDataSource;
class TSClass_SDChartTemplateSingleCharts;
class TSClass_SignOutLine;
class TSClass_Table;
class TSClass_ColorPalette;

enum class TSDChartType : uint8_t { sdbar, sdpie };

// One sector or bar: 1 Formula, 2 Title, 3 SignOutLine. The value, share,
// angle and end points are run-time values of the last calculation.
class TSClass_SingleChartParam : public TS_Stavix {
  STAVIX_CLASS(TSClass_SingleChartParam, TS_Stavix)
 public:
  void InitProperties() override;
  // Title, else Formula, else "Parameter".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }

  String Formula() const { return GetPVString(1); }
  void SetFormula(const String& v) { SetPVString(1, v); }
  String Title() const { return GetPVString(2); }
  void SetTitle(const String& v) { SetPVString(2, v); }
  TSClass_SignOutLine* SignOutLine() const;
  // A parameter added to the collection takes its fill colour from the
  // palette entry its position picks.
  void AfterAddCollectionItem() override;
  // The editor tree: the sign outline.
  void TreeViewUI_CreateChildNodes() override;

  // --- run-time values (never stored) ---
  double Value = 0;
  double PercentValue = 0;
  double Angle = 0;
  int32_t xp1 = 0, yp1 = 0, xp2 = 0, yp2 = 0;
};

// The ordered parameters of a single chart (may be empty).
class TSClass_SingleChartParams : public TS_Stavix, public ISingleChartParams {
  STAVIX_CLASS(TSClass_SingleChartParams, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_SingleChartParam* Param(int index) const;
  TSClass_SingleChartParam* AddParam(const String& formula);
  // The fill colour of the parameter at position p from the palette entry
  // that position picks; nothing when the palette lacks that entry.
  void AssignPaletteColor(int p, const TSClass_ColorPalette& palette);
  // The palette index of position p (from 0): 9, 10, ... 14, 8, 7, ... 1, repeating.
  static int PaletteIndexOfPosition(int p);

  // Shares and angles of the current values: the angles of the positive
  // values sum to 360 degrees (the remainder of the rounding is spread one
  // degree per item over the largest sectors); without a positive value
  // every angle is 0.
  void CalculateAngles();

  // --- ISingleChartParams ---
  void SetValuesFromRecord(const TSClass_Record& ADS, const TSClass_FieldDefs& AFieldDefs) override;
  void AttachResultsToRecord(TSClass_Record& ARecord) override;
  // One record of the table statistics named by the formulas ("$FIELD@MEAN()$");
  // false, writing nothing, when the first formula names no field statistic.
  bool PrepareStatisticTable(TSClass_Table& InTable, TSClass_Table& OutTable) override;

  // Sector boundary points, counter-clockwise from the top of the circle.
  void RecalcCoordinatesPie(const TSClass_Record& ARecord, int32_t midx, int32_t midy, int32_t r);
  // Bar rectangles with heights in proportion to the angles; false (no bars)
  // when no angle is above 0 or there are no parameters.
  bool RecalcCoordinatesBar(const TSClass_Record& ARecord, int32_t x, int32_t y, int32_t dx, int32_t dy);
  void GetUsedDatTypes(Ext_Str::StringList& AList) const;
};

// 1 SDChartDataSource, 2 SingleChartParams, 3 ChartType (sdpie),
// 4 ChartTemplateSingleCharts; the result records are a run-time table.
class TSClass_SDSingleCharts : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDSingleCharts, TS_Stavix)
 public:
  ~TSClass_SDSingleCharts() override;
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return GetImageIndex(); }
  int32_t GetImageIndex() const { return ChartType() == TSDChartType::sdpie ? 261 : 262; }

  TSClass_SDChartDataSource* SDChartDataSource() const;
  TSClass_SingleChartParams* SingleChartParams() const { return GetChild<TSClass_SingleChartParams>(2); }
  TSDChartType ChartType() const { return TSDChartType(GetPVByte(3)); }
  void SetChartType(TSDChartType v) { SetPVByte(3, uint8_t(v)); }
  TSClass_SDChartTemplateSingleCharts* ChartTemplateSingleCharts() const;

  TSClass_Table* ResultTable() const { return FResultTable.get(); }

  // The editor tree: data source and parameters; the pie's frame only for a
  // pie chart.
  void TreeViewUI_CreateChildNodes() override;

 private:
  StavixPtr<TSClass_Table> FResultTable;
};

// A symbol placed in a chart: 1 Name, 2 RXPos, 3 RYPos, 4 RXWide, 5 RYWide
// (0.5 each), 6 the symbol, 7 AbsoluteCoords, 8 ClipSymbol.
class TSClass_UserSymbol : public TS_Stavix {
  STAVIX_CLASS(TSClass_UserSymbol, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 19; }
  uint16_t GetClassChangeMsg() const override { return 201; }

  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  double RXPos() const { return GetPVReal(2); }
  void SetRXPos(double v) { SetPVReal(2, v); }
  double RYPos() const { return GetPVReal(3); }
  void SetRYPos(double v) { SetPVReal(3, v); }
  double RXWide() const { return GetPVReal(4); }
  void SetRXWide(double v) { SetPVReal(4, v); }
  double RYWide() const { return GetPVReal(5); }
  void SetRYWide(double v) { SetPVReal(5, v); }
  TSClass_GraphicSymbol* Symbol() const;
  // The editor tree: the symbol's definitions and outline.
  void TreeViewUI_CreateChildNodes() override;
  bool AbsoluteCoords() const { return GetPVBoolean(7); }
  void SetAbsoluteCoords(bool v) { SetPVBoolean(7, v); }
  bool ClipSymbol() const { return GetPVBoolean(8); }
  void SetClipSymbol(bool v) { SetPVBoolean(8, v); }
};

// Adds the single-chart classes and the user symbol to the class registry (once).
void AddSDSingleChartsClasses();

}  // namespace stavix
