#pragma once
// The chart element: the layout element that shows a measurement chart of
// any type (ternary, XY, time line, hydrochemical, pie and bar, grain size,
// Schoeller, rose and circle charts). Its whole description is the settings
// tree of child 2 (TSClass_SDChartParams); the element holds only run-time
// state: the margins around the chart area, the distances of the axis
// titles and the legend items, all recomputed on the request's copy of the
// layout.
#include <cstdint>
#include <memory>
#include <vector>

#include "charts/TS_SDChartParams.h"
#include "charts/TS_ValueAxis.h"
#include "core/Ext_Str.h"
#include "graphics/TS_GraphicElementar.h"

namespace stavix {

class TSClass_GrainConfCurveAreas;
class TSClass_LegendItems;
class TSClass_LegendMacros;
class TSClass_PolyPoints;
class TSClass_SDChartDesign;
class TSClass_SDSingleCharts;
class TSClass_UserPolyLine;
class TSClass_ValueAxisParams;
class IDiagParams;
class TSClass_AngleParam;
class TSClass_DataSeqSymbol;
class TSClass_SDChartDataSource;
class TSClass_SDChartSerie;
struct TSDChartCalcRun;
class TSClass_LegendItems;
class TSClass_SDChartAxis;
class TSClass_SDChartLineConnection;
class TSClass_SDChartPointLabel;
class TSClass_SDSingleCharts;
class TSClass_Table;
class TSClass_Record;
class TSClass_SingleChartParams;
class TSClass_GraphicBasic;
class TSClass_SDTimeLineChart;
class TSClass_SDTimeLineSerie;
class TSClass_SDTimeLineSeries;
class TSClass_SDTimeLineSpecials;
class TSClass_SDTimeLineAxis;
class TSClass_SignOutLine;
class TSClass_RegressionVisualResults;
class TSClass_RegressionTextResults;
class TSClass_Line;
class TSClass_QVC_Elementar;
class TSClass_QVC_AxisParamBase;
class TSClass_QVC_AxisRangeBase;
class TSClass_QVC_AxisScale;
class TSClass_QVC_TimeLineAxisRange;
class TSClass_QVC_TimeLineStartRelative;
class TSClass_QVC_TimeLineTimeAxisScale;
class TSClass_QVC_TimeLine_Wizzard;
class TSClass_LinkMapItems;

// The texts the range labels of an axis-based chart are measured with: the
// user range bounds of the x and y axes with their decimals, and the axis
// titles.
struct TChartRangeLabelAxes {
  int32_t XDecimals = 2, YDecimals = 2;
  double XUserVon = 0, XUserBis = 100, YUserVon = 0, YUserBis = 100;
  String XTitle, YTitle;
};

// The texts of the time-line margins: whether the time axis draws its tick
// texts and their extent, the user ranges and computed ranges of the left
// and right y axes with their decimals, and the titles.
struct TChartTimeLineAxes {
  bool TimeTextDoDraw = false;
  int32_t TimeTextHeight = 0;
  String TimeTitle;
  struct YAxis {
    bool DrawAxis = false;
    int32_t Decimals = 2;
    double UserVon = 0, UserBis = 100;
    double StartValue = 0, EndValue = 100;
    String Title;
  } Left, Right;
};

// A range bound as the margins measure it: fixed-point with the axis'
// decimals (0 to 15) and the locale's decimal separator, the form in which
// the axis draws its labels.
String ChartRangeText(double value, int32_t decimals,
                      const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings());

class TSClass_DrawSDChart : public TSClass_GraphicElementar {
  STAVIX_CLASS(TSClass_DrawSDChart, TSClass_GraphicElementar)
 public:
  ~TSClass_DrawSDChart() override;
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  // The chart offers no clipboard format.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  // The hint of the property editor's table lists.
  String TabList_GetInfoHint(uint8_t PropID) const override;
  // The choices of a selector (all data types, the complex data types, the
  // frame object's layer tables) and of a series' data source (the frame's
  // result, then the frame queries).
  void TabList_AddListItems(TS_Stavix* PropStavix, uint8_t PropID, std::vector<String>& List) const override;
  // The parameters offered for the edited settings object, then the chart's
  // own text macros under "CALCPARS".
  bool BuildParameterTree(TS_Stavix* PropStavix, uint8_t PropID, String& InfoHint,
                          TSClass_StavixTree& Tree) const override;
  // The display name of a measurement parameter.
  String GetParameterTVName(const String& ParamName) const override;
  int32_t GetClassImageIndex() const override { return 114; }

  // --- settings ---
  TSClass_SDChartParams* SDChartParams() const { return GetChild<TSClass_SDChartParams>(2); }
  TSClass_SDChart* SDChart() const;
  TCTO_DiagrammTyp ChartType() const;
  TSClass_SDSingleCharts* SingleCharts() const;
  // The collection the editor opens first for the chart type.
  TS_Stavix* TreeViewUI_DefaultClass() const override;

  // --- element operations ---
  String GetObjName() const override;
  void LoadSgnSymTabs(const String& ChangeSTAVDEF) override;
  void ClearElementPictures() override;
  void CreateElementPictures() override;
  void CalcDraw(gfx::DeviceContext* CalcDC) override;
  TRect CalculateScreenRefreshRectangle() override;
  void PropertyChangeCalcDrawPict(gfx::DeviceContext* CalcDC) override;
  bool GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) override;
  int32_t GetPageC() const override;
  bool POSITION_CanChangeAxisLength() const override;
  void POSITION_GetAxisLenghts(int32_t& XAxisLength, int32_t& YAxisLength) const override;
  void POSITION_SetAxisLenghts(int32_t XAxisLength, int32_t YAxisLength) override;
  String GetProtokoll() const override;
  // For a data-sequence XY chart and a series number in range: the chart
  // design's legend texts of that series from its pictures.
  using TSClass_GraphicElementar::CalculateLegend;
  void CalculateLegend(int SerieNr, TSVO_DataSeqPics& SONPics) override;
  void DATA_HandleFrameQueryNames(const String& OldName, const String& NewName, std::vector<String>* List) override;
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  void IntDrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                       TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;

  // --- chart area ---
  // The chart area in page units for the current margins.
  TRect ChartArea() const;
  // A chart coordinate system (chart values to page units) for the current
  // chart type and margins; none for sdtUnknown.
  std::unique_ptr<TWO_System> CreateChartWorld() const;
  bool HasPictures() const;

  // --- margin calculation (with a page system for measuring texts) ---
  void CalcRangeLabelMargins(const TWO_System& PageWorld, const TChartRangeLabelAxes& Axes);
  void CalcTimeLineMargins(const TWO_System& PageWorld, const TChartTimeLineAxes& Axes);
  // What the margins of the axis-based charts and the time line read of the
  // chart-type settings.
  TChartRangeLabelAxes RangeLabelAxes() const;
  TChartTimeLineAxes TimeLineAxes() const;

  // --- chart design (positions by axis values or chart coordinates) ---
  TSClass_SDChartDesign* ChartDesign() const;
  // The axes design positions may be given in: X and Y of XY and grain-size
  // charts, the left y axis of a time line; none elsewhere.
  TSClass_ValueAxisParams* GetDesignXAxisParams() const;
  TSClass_ValueAxisParams* GetDesignYAxisParams() const;
  bool AllowAbsoluteDesigns() const { return GetDesignXAxisParams() != nullptr; }
  // Axis value to chart coordinate and back; 0 without the axis.
  double GetDesignPolyPointNormX(double RX) const;
  double GetDesignPolyPointNormY(double RY) const;
  double GetDesignPolyPointX(double RX) const;
  double GetDesignPolyPointY(double RY) const;
  void NormierePolyPoints(TSClass_PolyPoints& PolyPoints) const;
  void ReNormierePolyPoints(TSClass_PolyPoints& PolyPoints) const;
  // The chart position (NX, NY) of a design item and whether it is drawn:
  // a clipped item outside 0 to 1 in x or y is not.
  bool CheckUserElement(bool AbsCoords, bool Clip, double X, double Y, double& NX, double& NY) const;
  void DrawChartDesignPolys(gfx::DeviceContext* DrawDC, IGrfExpGroup* TemplateBlock, const TWO_System& World,
                            const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt);
  void DrawChartDesignTexts(gfx::DeviceContext* DrawDC, IGrfExpGroup* TemplateBlock, const TWO_System& World,
                            const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt);
  void DrawChartDesignSymbols(gfx::DeviceContext* DrawDC, IGrfExpGroup* TemplateBlock, const TWO_System& World,
                              const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt);
  // Appends the outline of a grain-size band to PolyLine: along the upper
  // bounds, back along the lower ones (chart coordinates).
  void MakePolyLine(const TSClass_GrainConfCurveAreas& CurveAreas, TSClass_UserPolyLine& PolyLine) const;
  // The design texts named "%LEG:S=<series>,L=<line>" of series SerieNr
  // (counted from 1) take that legend line of LegendMacros.
  void CalcUserTextsLegends(int SerieNr, const TSClass_LegendMacros& LegendMacros);
  // The refresh rectangle widened by the design items.
  TRect DesignRefreshRectangle(const TRect& Base) const;

  // --- single, circle and rose charts ---
  // The result record (0-based) page Page shows of Count records; -1: none.
  static int SingleChartRecordOfPage(int32_t Page, int Count);
  // What a single chart draws on the active page: its result record, its
  // parameters, and the export group or device it draws into.
  struct TSingleChartPage {
    const TSClass_GraphicBasic* Basic = nullptr;
    TSClass_Record* Record = nullptr;
    TSClass_SingleChartParams* Params = nullptr;
    IGrfExpGroup* Group = nullptr;
    gfx::DeviceContext* DC = nullptr;
  };
  // False when the page shows no record (or the chart lacks its parts).
  bool SingleChartPage(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, TSClass_SDSingleCharts& SingleChart,
                       TSingleChartPage& Page);
  void IntDrawPie(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                  TSL_DrawOptions& DrawOpt, TSClass_SDSingleCharts& SingleChart);
  void IntDrawBar(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                  TSL_DrawOptions& DrawOpt, TSClass_SDSingleCharts& SingleChart);
  void DrawPieTemplate(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                       TSL_DrawOptions& DrawOpt);
  // The drawing of the single and circle charts with their design; false
  // for the other kinds.
  bool DrawSingleOrCircleChart(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, IGrfExpGroup* TemplateBlock,
                               const TWO_System& World, const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt);
  // --- value axes and the XY, grain-size and Schoeller templates ---
  // One axis in chart coordinates (ChartWorld, 0..1 each way) onto the page
  // (World); OptionalLables replace the numeric ticks, OptionalFontAngle
  // (tenths of a degree) turns the tick labels.
  void DrawValueAxis(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                     const TWO_System& ChartWorld, TSClass_ValueAxisParams& AxisParams, Tvap_DrawOptions VapOp,
                     const String& AxisTitle, TSL_DrawOptions& DrawOpt, const TCategorieLabels* OptionalLables,
                     uint16_t OptionalFontAngle);
  void DrawXYAchsen(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt, TSClass_SDChartAxis& XAxis,
                    TSClass_SDChartAxis& YAxis);
  void DrawXYTemplate(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                      const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt);
  void DrawGrainTemplate(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                         const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt);
  void DrawSchoellerTemplate(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                             const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt);

  // The template and series of an XY, grain-size or Schoeller chart; false
  // for the other kinds.
  bool IntDrawAxisChart(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                        const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt);

  // --- series points, connection lines and labels ---
  void IntDrawChartSeries(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                          const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt);
  void IntDrawSeriesPoints(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock, const TWO_System& World,
                           const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt);
  void IntDrawSeriesLables(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock, const TWO_System& World,
                           const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt);
  void IntDrawPoints(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock, const TWO_System& World,
                     const TWO_System& ChartWorld, const TSClass_Table& Pictures, int XIndex, int YIndex,
                     TSClass_DataSeqSymbol* Symbol);
  void IntDrawConnectPoints(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock, const TWO_System& World,
                            const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt, const TSClass_Table& Pictures,
                            int XIndex, int YIndex, const TSClass_SDChartLineConnection& LineConnection);
  void IntDrawPointLabels(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock, const TWO_System& World,
                          const TWO_System& ChartWorld, const TSClass_Table& Pictures, int XIndex, int YIndex,
                          int TextIndex, const TSClass_DataSeqSymbol* Symbol, const TSClass_SDChartPointLabel& PointLabel,
                          TSL_DrawOptions& DrawOpt);
  void IntDrawSymbols(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock, const TWO_System& World,
                      const TWO_System& ChartWorld, const TSClass_Table& Pictures, TSClass_DataSeqSymbol* Symbol);
  void IntDrawSchoellerSeries(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                              const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt);
  // Whether the points of the chart type are drawn only inside the axis ranges.
  bool ChartPointsInRangeOnly() const;

  // --- time-line chart ---
  TSClass_SDTimeLineChart* TimeLineSettings() const;
  TSClass_SDTimeLineSeries* TimeLineSeries() const;
  // Base widened by the unclipped regression texts of the time-line series.
  TRect TimeLineTextRefreshRectangle(const TRect& Base) const;
  // The time range of the data of all series (MinTimeStamp, MaxTimeStamp).
  void TimeLineTimeStamps(double& MinTimeStamp, double& MaxTimeStamp) const;
  void DrawTimeLineTemplate(gfx::DeviceContext* DrawDC, IGrfExpGroup* TemplateBlock, const TWO_System& World,
                            const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt);
  void DrawTimeLineAxis(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                        const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt);
  void DrawTimeLineContour(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock, const TWO_System& World,
                           const TWO_System& ChartWorld);
  void IntDrawTimeLineSeries(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, IGrfExpGroup* ExpBlockTemplate,
                             const TWO_System& World, const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt);
  void IntDrawCurve(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock, const TWO_System& World,
                    const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt, const TSClass_Table& Pictures,
                    const TSClass_SignOutLine& SignOutLine, bool DrawStair, bool DrawToChartEnd, bool SpiegelX,
                    bool SpiegelY, const TSClass_SDTimeLineAxis* ASDTimeLineAxis);
  void IntDrawBalken(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock, const TWO_System& World,
                     const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt, TSClass_SDTimeLineSerie& Serie);
  void IntDrawStack(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock, const TWO_System& World,
                    const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt, TSClass_SDTimeLineSerie& Serie);
  void IntDrawStackFull(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock, const TWO_System& World,
                        const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt, TSClass_SDTimeLineSerie& Serie);
  void IntDrawTimeLineSymbols(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock, const TWO_System& World,
                              const TWO_System& ChartWorld, TSClass_SDTimeLineSerie& Serie);
  void IntDrawHorizontalLine(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock, const TWO_System& World,
                             const TWO_System& ChartWorld, double SMinSTamp, double SMaxSTamp, double Value,
                             const TSClass_Line& TheLine);
  void IntDrawLineSpecials(TSClass_SDTimeLineSpecials& LineSpecials, gfx::DeviceContext* DrawDC,
                           IGrfExpGroup* ExpBlock, const TWO_System& World, const TWO_System& ChartWorld,
                           TSL_DrawOptions& DrawOpt, const TSummaryStatisticResults& FullStatisticResults,
                           const TSummaryStatisticResults& RangeStatisticResults);
  void IntDrawLineRegressionConfidence(TSClass_RegressionVisualResults& AVisResults, gfx::DeviceContext* DrawDC,
                                       IGrfExpGroup* ExpBlock, const TWO_System& World, const TWO_System& ChartWorld,
                                       TSL_DrawOptions& DrawOpt);
  void IntDrawRegressionTexts(TSClass_RegressionTextResults& ARegressionTextResults, gfx::DeviceContext* DrawDC,
                              IGrfExpGroup* ExpBlock, const TWO_System& World, const TWO_System& ChartWorld,
                              TSL_DrawOptions& DrawOpt);
  // The time-line series' points from the database and their preparation.
  void LoadTimeLineSeries(TSDChartCalcRun& Run);
  void FinalTimeLineCalculation();

  // --- legend, quick view and portal ---
  void LEGEND_FinalCalculation() override;
  TS_Stavix* LEGEND_GetItems() const override;
  TS_Stavix* QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) override;
  bool QView_PrepareConfigClass(TSClass_QVC_Elementar* Config) override;
  void QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction) override;
  bool QView_HasQVSelectors(TQVSelectorList* List) const override;
  bool QView_SelectorParamChange(const String& SelectorName, const String& SelectorParam) override;
  // Assignment of a quick-view control's values to the chart's settings.
  // Time axis: a relative start that ends now (rounded).
  void QView_AssignTimeLineStartRelative(const TSClass_QVC_TimeLineStartRelative& Config);
  // Time axis: absolute start and end.
  void QView_AssignTimeLineAxisRange(const TSClass_QVC_TimeLineAxisRange& Config);
  // Time axis: main and help ticks.
  void QView_AssignTimeLineTimeAxisScale(const TSClass_QVC_TimeLineTimeAxisScale& Config);
  // XY axes: formula, label and range of the X or the Y axis.
  void QView_AssignXAxisParam(const TSClass_QVC_AxisParamBase& Config);
  void QView_AssignYAxisParam(const TSClass_QVC_AxisParamBase& Config);
  // XY X axis, or the given axis parameters: decimals and range.
  void QView_AssignXAxisRange(const TSClass_QVC_AxisRangeBase& Config);
  void QView_AssignYAxisRange(TSClass_ValueAxisParams& ValueAxisParams, const TSClass_QVC_AxisRangeBase& Config);
  // XY X axis, or the given axis parameters: ticks and step.
  void QView_AssignXAxisScale(const TSClass_QVC_AxisScale& Config);
  void QView_AssignYAxisScale(TSClass_ValueAxisParams& ValueAxisParams, const TSClass_QVC_AxisScale& Config);
  // The assistant's left y axis and time range.
  void QView_AssignTimeLine_Wizzard(const TSClass_QVC_TimeLine_Wizzard& Config);
  void PORTAL_GetLinkMap(const TWO_System& World, TSClass_LinkMapItems& LinkMapItems) override;

  // --- calculation ---
  // The data types the chart loads; false when the chart type or its
  // settings leave nothing to calculate.
  bool ChartDataTypes(std::vector<String>& List) const;
  // The builder of the chart type for one data source (and its series).
  void LoadChartSerie(TSDChartCalcRun& Run, TSClass_SDChartDataSource& DataSource, TSClass_SDChartSerie* Serie);
  // Every object of a multi-object frame for every series that takes it.
  void LoadFrameObjects(TSDChartCalcRun& Run);
  void LoadGrainSeries(TSDChartCalcRun& Run);
  // The hydrochemical diagram parameters of a Piper, Durov or formation chart.
  IDiagParams* DiagramParams() const;
  void DiagramDataTypes(std::vector<String>& List) const;
  // Ranges and normalisation of an XY, grain-size or Schoeller chart.
  void FinalChartCalculation(TSClass_ValueAxisParams& ValueAxisParamsX, TSClass_ValueAxisParams& ValueAxisParamsY);
  // Range of the radial axis and polar normalisation of a circle chart.
  void FinalCircleCalculation(TSClass_ValueAxisParams& ValueAxisParamsX, const TSClass_AngleParam& AAngleParam);
  // Writes the design polylines of a data-sequence XY chart into the
  // object's data sequence; false when the chart does not do that.
  bool CalculateDataSequence(TSClass_StavixObject* StavixObject);
  bool DataSeq_CalculateSeries(TSClass_DatabaseProject* PrjObj, TSClass_StavixObject* StavixObject) override;

  // --- run-time fields (never stored) ---
  StavixPtr<TSClass_LegendItems> FLegendItems;
  int32_t ChartXOffset = 0;
  int32_t ChartYOffset = 0;
  int32_t TimeLineYTopYOffset = 0;
  int32_t XAxParamTextAbst = 0;
  int32_t LYAxParamTextAbst = 0;
  int32_t RYAxParamTextAbst = 0;
  // The render settings of the drawing under way (its routines pass none).
  TSL_RenderSettings FDrawRender;
};

// Adds the chart element and its settings classes to the class registry (once).
void AddDrawSDChartClasses();

}  // namespace stavix
