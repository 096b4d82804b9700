#pragma once
// The settings tree of a chart element: the root (series, chart type,
// template, time-line series, design), the chart type root with one settings
// child per chart type, the chart series with their data sources, XY
// formulas and connection lines, and the run-time point table of each series
// that the element fills when it calculates and reads when it draws.
//
// Children are created by their class id, so the registry gives each chart
// kind its own settings class; a class id it does not know gives the generic
// class, which keeps whatever a layout stored.
#include <cstdint>
#include <vector>

#include "core/Ext_math.h"
#include "core/TS_OBJ.h"
#include "boreholelogs/TS_TableSelection.h"
#include "queries/TS_PreSelection.h"

namespace stavix {

class TSClass_GraphicElementar;
class TSClass_DataSeqSymbol;
class TSClass_GrainConfCurveAreas;
class TSClass_LegendMacros;
class TSClass_Line;
class TSClass_PolyCurve;
class TSClass_PreSelection;
class TSClass_SDChartDesign;
class TSClass_SDChartTemplate;
class TSClass_SDChartXY;
class TSClass_SDTimeLineSeries;
class TSClass_SDSingleCharts;
class TSClass_Table;
class TSClass_ValueAxisParams;

// The chart types; the value names are those of the class XML form.
enum class TCTO_DiagrammTyp : uint8_t {
  sdtUnknown,
  sdtTri,
  sdtXY,
  sdtTimeLine,
  sdtGeneseBbg,  // formation chart
  sdtPiper,
  sdtDurov,
  sdtSingleCharts,
  sdtGrain,
  sdtSchoeller,
  sdtRose,
  sdtCircle
};
// The value name of a chart type ("sdtXY"); empty for a value out of range.
String DiagrammTypName(TCTO_DiagrammTyp t);

enum class TSDChartLineConnectionType : uint8_t { sdc_lct_direct };

// Class ids of the chart classes this tree holds before they are built.
namespace chartclass {
constexpr uint16_t kSDChartTriangle = 311;
constexpr uint16_t kSDChartPointLabel = 337;
constexpr uint16_t kSDChartXY = 348;
constexpr uint16_t kSDChartPiper = 362;
constexpr uint16_t kSDChartDurov = 363;
constexpr uint16_t kSDChartGenese = 364;
constexpr uint16_t kSDTimeLineSeries = 381;
constexpr uint16_t kSDTimeLineChart = 383;
constexpr uint16_t kSDTimeLineSpecials = 393;
constexpr uint16_t kSDChartDesign = 405;
constexpr uint16_t kSDChartGrain = 722;
constexpr uint16_t kSDChartSchoeller = 901;
constexpr uint16_t kSDChartRose = 964;
constexpr uint16_t kSDChartCircle = 1152;
}  // namespace chartclass

// 1 XFormula, 2 YFormula.
class TSClass_SDChartXYSeriesParameters : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChartXYSeriesParameters, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  // The layout element that handles the editor frame.
  TS_Stavix* GetFrameInfoHandler() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  String XFormula() const { return GetPVString(1); }
  void SetXFormula(const String& v) { SetPVString(1, v); }
  String YFormula() const { return GetPVString(2); }
  void SetYFormula(const String& v) { SetPVString(2, v); }
};

// 1 DrawConnection, 2 SortField, 3 LineConnectionType, 4 Line (sort id 1),
// 5 PolyCurve (sort id 2), 6 ShowInLegend.
class TSClass_SDChartLineConnection : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChartLineConnection, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  // The layout element that handles the editor frame.
  TS_Stavix* GetFrameInfoHandler() const override;
  int32_t GetClassImageIndex() const override { return 125; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  bool DrawConnection() const { return GetPVBoolean(1); }
  void SetDrawConnection(bool v) { SetPVBoolean(1, v); }
  String SortField() const { return GetPVString(2); }
  void SetSortField(const String& v) { SetPVString(2, v); }
  TSDChartLineConnectionType LineConnectionType() const { return TSDChartLineConnectionType(GetPVByte(3)); }
  void SetLineConnectionType(TSDChartLineConnectionType v) { SetPVByte(3, uint8_t(v)); }
  TSClass_Line* Line() const;
  TSClass_PolyCurve* PolyCurve() const;
  bool ShowInLegend() const { return GetPVBoolean(6); }
  void SetShowInLegend(bool v) { SetPVBoolean(6, v); }
};

// 1 DataSourceType (8), 2 INVArtenField, 3 INVArten, 4 INVArtenExcl,
// 5 MFrameObjIndex, 6 PreSelection, 7 TableSelection, 8 QueryName
// ("->UTQREP"), 9 reserved string, 10 SampleNumber (1), 11 reserved byte (1).
class TSClass_SDChartDataSource : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChartDataSource, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  // The layout element that handles the editor frame.
  TS_Stavix* GetFrameInfoHandler() const override;
  int32_t GetClassImageIndex() const override { return 25; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  uint8_t DataSourceType() const { return GetPVByte(1); }
  void SetDataSourceType(uint8_t v) { SetPVByte(1, v); }
  String INVArtenField() const { return GetPVString(2); }
  void SetINVArtenField(const String& v) { SetPVString(2, v); }
  String INVArten() const { return GetPVString(3); }
  void SetINVArten(const String& v) { SetPVString(3, v); }
  bool INVArtenExcl() const { return GetPVBoolean(4); }
  void SetINVArtenExcl(bool v) { SetPVBoolean(4, v); }
  uint16_t MFrameObjIndex() const { return GetPVWord16(5); }
  void SetMFrameObjIndex(uint16_t v) { SetPVWord16(5, v); }
  TSClass_PreSelection* PreSelection() const;
  TSClass_TableSelection* TableSelection() const { return GetChild<TSClass_TableSelection>(7); }
  // The editor tree: pre-selection and table selection, nothing in a
  // grain-size chart (whose own data-source frame edits them).
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  // The resolved expression of the table selection (empty without one).
  String TableSelectionExpression() const;
  String QueryName() const { return GetPVString(8); }
  void SetQueryName(const String& v) { SetPVString(8, v); }
  uint16_t SampleNumber() const { return GetPVWord16(10); }
  void SetSampleNumber(uint16_t v) { SetPVWord16(10, v); }
};

// The default query of a data source: the result of the element's frame.
inline constexpr char16_t kChartDefaultQueryName[] = u"->UTQREP";
// The prefix of a query of the element's object frame.
inline constexpr char16_t kChartFrameQueryPrefix[] = u"-> ";

// One series: 1 UserCaption, 2 DataSource, 3 Symbol, 4 PointLabel,
// 5 LegendMacros, 6 SDChartLineConnection, 7 CurveAreas, 8 CalculatedLines,
// 9 ShowInLegend (true), 10 XYSeriesParameters. Its point table and
// statistics are run-time fields.
class TSClass_SDChartSerie : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChartSerie, TS_Stavix)
 public:
  ~TSClass_SDChartSerie() override;
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 125; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  // The editor tree by chart type: data source; XY formulas (XY); symbol;
  // connection line and calculated lines (XY), connection line (circle), the
  // connection's pen (grain size, Schoeller); point labels (all but grain
  // size and Schoeller); legend macros.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;

  String UserCaption() const { return GetPVString(1); }
  void SetUserCaption(const String& v) { SetPVString(1, v); }
  TSClass_SDChartDataSource* DataSource() const { return GetChild<TSClass_SDChartDataSource>(2); }
  TSClass_DataSeqSymbol* Symbol() const;
  TS_Stavix* PointLabel() const { return GetChild(4); }
  TSClass_LegendMacros* LegendMacros() const;
  TSClass_SDChartLineConnection* SDChartLineConnection() const {
    return GetChild<TSClass_SDChartLineConnection>(6);
  }
  TSClass_GrainConfCurveAreas* CurveAreas() const;
  TS_Stavix* CalculatedLines() const { return GetChild(8); }
  bool ShowInLegend() const { return GetPVBoolean(9); }
  void SetShowInLegend(bool v) { SetPVBoolean(9, v); }
  TSClass_SDChartXYSeriesParameters* XYSeriesParameters() const {
    return GetChild<TSClass_SDChartXYSeriesParameters>(10);
  }

  // --- run-time operations ---
  // Minimum and maximum of the reals of a column over all points (0 and 0
  // without points).
  void CalculateDataMinMax(int Column);
  // The same over the columns Column, Column + 2, ... of ParamCount values.
  void CalculateDataMinMaxSchoeller(int Column, int ParamCount);
  // 1, 2, 3, ... into column 0, in row order.
  void CalculateXRecordCategories();
  // Empties the legend texts of the series' legend macros.
  void ResetLegendTexts();
  // A new empty point table in place of the old one.
  void ClearPictures();
  // The curve areas and curve settings a grain-size series computed: the
  // areas become the series' own, the curve settings go to its connection.
  void TakeGrainResults(StavixPtr<TS_Stavix> CurveAreas, StavixPtr<TS_Stavix> PolyCurve);

  // Category labels of the axis: an empty one at 0, the text of column 7 of
  // every point at its position (column 0), an empty one at 1.
  void CalculateCategorieLabels(TSClass_ValueAxisParams& Axis) const;
  // The statistics of the points (x column 0, y column 1): over all of them,
  // and over the user range of the calculated lines (the table's result).
  void CalculateSummaryStatistic();
  int CalculateShowRangeStatistic(bool UseNormValues);
  // Both statistics normalised to the scale of the value axis.
  void NormiereStatistic(TSClass_ValueAxisParams& ValueAxisParams);

  // --- run-time fields (never stored) ---
  TSClass_Table* Pictures() const { return FPictures.get(); }
  double DataMinValue = 0;
  double DataMaxValue = 0;
  // The curve areas computed for a grain-size series.
  TSClass_GrainConfCurveAreas* GrainCurveAreas() const { return FGrainCurveAreas.get(); }
  TSummaryStatisticResults FullStatisticResults;
  TSummaryStatisticResults RangeStatisticResults;

 private:
  StavixPtr<TSClass_Table> FPictures;
  StavixPtr<TSClass_GrainConfCurveAreas> FGrainCurveAreas;
};

// The ordered collection of chart series (may be empty).
class TSClass_SDChartSeries : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChartSeries, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 58; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_SDChartSerie* Serie(int index) const;
  TSClass_SDChartSerie* AddSerie();

  void ClearPictures();
  bool HasPictures() const;
  // A series counts when its pre-selection (with a data-source type) has
  // quick-view selectors; with a list all series are visited and their
  // selectors added.
  bool HasQVSelectors(TQVSelectorList* List) const;
  bool HasChangedQVSelectors(const String& SelectorName, const String& SelectorParam);
  // Renames the frame query "-> OldName" of every series to "-> NewName";
  // the query names of all frame-query series go to List.
  void DATA_HandleFrameQueryNames(const String& OldName, const String& NewName, std::vector<String>* List);
  void SetGrainDefaults();
  void CalculateSummaryStatistic();
  // The legend texts of every series' calculated lines (from its raw points).
  void CalculateChartSpecialsLegendText();
  // The trend curves of every series' calculated lines on its raw points
  // (sorted by x, within the series' x range).
  void CalculateTrendStatistics();
};

// 1 Series.
class TSClass_SDChartDrawSeries : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChartDrawSeries, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_SDChartSeries* Series() const { return GetChild<TSClass_SDChartSeries>(1); }
};

// 1 Series (the time-line series collection).
class TSClass_SDTimeLineDrawSeries : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeLineDrawSeries, TS_Stavix)
 public:
  void InitProperties() override;
  TS_Stavix* Series() const { return GetChild(1); }
  TSClass_SDTimeLineSeries* TimeLineSeries() const;
  // The data-source type of the first series on that axis (0 left, 1
  // right); 0 without one.
  int32_t FindDataSourceType(uint8_t Axis) const;
  // The query name of the first series; empty without series.
  String GetFrameQueryName() const;
  bool HasPictures() const;
  void ClearPictures();
  void DATA_HandleFrameQueryNames(const String& OldName, const String& NewName, std::vector<String>* List);
};

// 1 ChartType (sdtTimeLine), 2..12 the settings of each chart type.
class TSClass_SDChart : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChart, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 56; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  // The settings child of the current type and, below it, the template of
  // the parameters (none for single charts, nothing for unknown and rose).
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;

  TCTO_DiagrammTyp ChartType() const { return TCTO_DiagrammTyp(GetPVByte(1)); }
  void SetChartType(TCTO_DiagrammTyp v) { SetPVByte(1, uint8_t(v)); }
  TS_Stavix* Triangle() const { return GetChild(2); }
  TS_Stavix* XYChart() const { return GetChild(3); }
  // The XY chart's settings (none when a layout stored another class there).
  TSClass_SDChartXY* XYChartSettings() const;
  TS_Stavix* PiperChart() const { return GetChild(4); }
  TS_Stavix* DurovChart() const { return GetChild(5); }
  TS_Stavix* GeneseChart() const { return GetChild(6); }
  TS_Stavix* TimeLineChart() const { return GetChild(7); }
  TSClass_SDSingleCharts* SingleCharts() const;
  TS_Stavix* GrainChart() const { return GetChild(9); }
  TS_Stavix* SchoellerChart() const { return GetChild(10); }
  TS_Stavix* RoseChart() const { return GetChild(11); }
  TS_Stavix* CircleChart() const { return GetChild(12); }
  // The settings child of a chart type (nullptr for sdtUnknown).
  TS_Stavix* TypeSettings(TCTO_DiagrammTyp t) const;

  // --- chart kinds ---
  bool IsDataSeqXYChart() const;
  bool IsDynamicMeasurementDataXYChart() const;
  bool IsBasedOnStavixObjectChart() const { return IsDataSeqXYChart() || IsDynamicMeasurementDataXYChart(); }
  bool IsLogsChart() const { return IsDataSeqXYChart(); }
  bool IsEngineerChart() const { return ChartType() == TCTO_DiagrammTyp::sdtGrain; }
  bool IsLabsChart() const { return !IsLogsChart() && !IsEngineerChart(); }
  bool IsXYCategoriesChart() const;
  bool IsXYCategoriesDistanceChart() const;
};

// The root of a chart element's settings: 1 DrawSeries, 2 SDChart,
// 3 ChartTemplate, 4 TimeLineDrawSeries, 5 ChartDesign.
class TSClass_SDChartParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChartParams, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  // The chart type root; then the series collection of the type; then the design.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;

  TSClass_SDChartDrawSeries* DrawSeries() const { return GetChild<TSClass_SDChartDrawSeries>(1); }
  TSClass_SDChart* SDChart() const { return GetChild<TSClass_SDChart>(2); }
  TSClass_SDChartTemplate* ChartTemplate() const;
  TSClass_SDTimeLineDrawSeries* TimeLineDrawSeries() const { return GetChild<TSClass_SDTimeLineDrawSeries>(4); }
  TSClass_SDChartDesign* ChartDesign() const;

  // The data-source type of the series a child object lies below; 0 when it
  // lies below none.
  int32_t GetSerieDataSourceType(const TS_Stavix* ChildClass) const;
  // The query name of the first series; empty without series.
  String GetFrameQueryName() const;
  // Loads the sign libraries of the design's areas (after putting
  // ChangeSTAVDEF, when given, in place of their sign tables) and the symbol
  // libraries of its symbols.
  void LoadSgnSymTabs(const String& ChangeSTAVDEF);
  // Both y axes of the time-line chart to a percent scale (or back).
  void SetTimeLineYAxisScaleForStackPercent(bool AGetOldScale);
};

// The chart type of the chart settings the object lies in (or is);
// sdtUnknown outside any.
TCTO_DiagrammTyp EnclosingChartType(const TS_Stavix& object);

// Adds the chart settings classes to the class registry (once).
void AddSDChartParamsClasses();

}  // namespace stavix
