/*
 * Holds the settings of a time-line chart in numbered TS_Stavix properties; the accessors are thin
 * typed views, so the property number and its type are the real storage. TSClass_SDTimeLineSeries
 * is the collection, and its items are TSClass_SDTimeLineSerie objects that carry the child
 * settings for every kind of series side by side, with SerieType telling which kind applies. An
 * aggregation names its sources by sort id, which SerieBySortID turns back into a series. Results
 * computed at run time, such as the point table and the statistics, sit in ordinary members next
 * to the properties and are set up and released apart from them.
 */
#pragma once
// The series of a time-line chart: measured data, aggregations of other
// series, fixed lines and regressions, with their settings, the point table
// each fills at run time (field 0 time, 1 value, 2 label, 4 break mark,
// 5 sample id) and the preparation steps the chart element runs on them.
#include <cstdint>
#include <vector>

#include "core/Ext_math.h"
#include "core/TS_OBJ.h"
#include "queries/TS_PreSelection.h"
#include "core/TimeRangeTypes.h"

namespace stavix {

// These types are only named here, so the child accessors that return them, such as
// CurveSignOutLine or LegendMacros, are declared without a body. An accessor can be written inline
// with GetChild only when the child's class is defined above it or comes from an include, as with
// TSClass_PreSelection.
class TSClass_DataSeqSymbol;
class TSClass_IDList;
class TSClass_LegendMacros;
class TSClass_Line;
class TSClass_SDChartPointLabel;
class TSClass_GraphicElementar;
class TSClass_SDTimeAxisRange;
class TSClass_SDTimeLineRegression;
class TSClass_SDTimeLineSeries;
class TSClass_SDTimeLineSpecial;
class TSClass_SDTimeLineSpecials;
class TSClass_SignOutLine;
class TSClass_Table;
class TSClass_ValueAxisParams;

// The numbers are what the byte properties hold: SerieType casts property 2 straight to this enum,
// so a held 2 means sdtlsFixedLine. Inserting a kind in the middle would change the meaning of
// values already set; add new ones at the end. The same goes for the other enums below that are
// read with GetPVByte.
enum TSDTimeLineSerieType : uint8_t { sdtlsData, sdtlsAggregation, sdtlsFixedLine, sdtlsRegression };
enum Ttlca_axis : uint8_t { tlca_aLeft, tlca_aRight };
enum Ttlca_calc : uint8_t { tlca_cData, tlca_CStatistic };
enum Ttlaopt : uint8_t { tlago_EqualTimeStamp, tlago_AllValues };
enum TSDTimeLineStackGraphicType : uint8_t { sdtsPercent, sdtsPercentTrend, sdtsStack, sdtsStackTrend };
enum TTimeRangePos : uint8_t { tiaxp_begin, tiaxp_middle };

// Fields of a time-line point table.
constexpr int kTLFieldTime = 0;
// Other code reaches the time and value columns by plain number as well: the special lines sort by
// field 0 and scale fields 0 and 1. Changing these constants alone would therefore not move the
// columns.
constexpr int kTLFieldValue = 1;
constexpr int kTLFieldLabel = 2;
constexpr int kTLFieldBreak = 4;
constexpr int kTLFieldSMPID = 5;

// 1 CheckMesFrequency, 2 StartGreaterEqual, 3 StartValue, 4 StartTimeType
// (minutes), 5 StopLessEqual (true), 6 StopValue (100), 7 StopTimeType (years).
class TSClass_SDMesFrequency : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDMesFrequency, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 308; }
  // The number is the same in every class here that overrides this method, so the message alone
  // does not tell which kind of settings object has changed.
  uint16_t GetClassChangeMsg() const override { return 203; }
  bool CheckMesFrequency() const { return GetPVBoolean(1); }
  void SetCheckMesFrequency(bool v) { SetPVBoolean(1, v); }
  bool StartGreaterEqual() const { return GetPVBoolean(2); }
  void SetStartGreaterEqual(bool v) { SetPVBoolean(2, v); }
  // A bare count that has a meaning only together with StartTimeType. Set both when the limit
  // changes: 90 with minutes and 90 with years are very different bounds. StopValue and
  // StopTimeType form the second such pair.
  uint32_t StartValue() const { return GetPVWord32(3); }
  void SetStartValue(uint32_t v) { SetPVWord32(3, v); }
  TTimeRange StartTimeType() const { return TTimeRange(GetPVByte(4)); }
  void SetStartTimeType(TTimeRange v) { SetPVByte(4, v); }
  bool StopLessEqual() const { return GetPVBoolean(5); }
  void SetStopLessEqual(bool v) { SetPVBoolean(5, v); }
  uint32_t StopValue() const { return GetPVWord32(6); }
  void SetStopValue(uint32_t v) { SetPVWord32(6, v); }
  TTimeRange StopTimeType() const { return TTimeRange(GetPVByte(7)); }
  void SetStopTimeType(TTimeRange v) { SetPVByte(7, v); }
  double GetStartBreakValue() const;
  double GetStopBreakValue() const;
};

// 1 DataSourceType (8), 2 INVObjIndex (1), 3 MFrameObjIndex (1), 4 Formula,
// 5 PreSelection, 6 QueryName ("->UTQREP"), 7 MesFrequency, 8 NULLNumericToZero.
class TSClass_SDTimeLineDataSource : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeLineDataSource, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 25; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  // A plain byte without an enum, so the compiler cannot check the values passed to the setter.
  // EditorChildNodes treats 0 as a case of its own.
  uint8_t DataSourceType() const { return GetPVByte(1); }
  void SetDataSourceType(uint8_t v) { SetPVByte(1, v); }
  uint16_t INVObjIndex() const { return GetPVWord16(2); }
  void SetINVObjIndex(uint16_t v) { SetPVWord16(2, v); }
  uint16_t MFrameObjIndex() const { return GetPVWord16(3); }
  void SetMFrameObjIndex(uint16_t v) { SetPVWord16(3, v); }
  String Formula() const { return GetPVString(4); }
  void SetFormula(const String& v) { SetPVString(4, v); }
  // The child stays owned by this object; the pointer is for use in place and must not be deleted
  // by the caller.
  TSClass_PreSelection* PreSelection() const { return GetChild<TSClass_PreSelection>(5); }
  String QueryName() const { return GetPVString(6); }
  void SetQueryName(const String& v) { SetPVString(6, v); }
  TSClass_SDMesFrequency* MesFrequency() const { return GetChild<TSClass_SDMesFrequency>(7); }
  bool NULLNumericToZero() const { return GetPVBoolean(8); }
  void SetNULLNumericToZero(bool v) { SetPVBoolean(8, v); }
  void GetUsedDatTypes(std::vector<String>& List) const;
  // The editor tree: the pre-selection unless the values come from a frame
  // query (type 0), then always the measurement frequency.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
};

// 1 AxisType, 2 CalcType, 3 StatisticType, 4 TimeRangeType (months),
// 5 TimePosType (middle).
class TSClass_SDTimeLineCalculation : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeLineCalculation, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 46; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  Ttlca_axis AxisType() const { return Ttlca_axis(GetPVByte(1)); }
  void SetAxisType(Ttlca_axis v) { SetPVByte(1, v); }
  Ttlca_calc CalcType() const { return Ttlca_calc(GetPVByte(2)); }
  void SetCalcType(Ttlca_calc v) { SetPVByte(2, v); }
  TStatisticMethod StatisticType() const { return TStatisticMethod(GetPVByte(3)); }
  void SetStatisticType(TStatisticMethod v) { SetPVByte(3, v); }
  TTimeRange TimeRangeType() const { return TTimeRange(GetPVByte(4)); }
  void SetTimeRangeType(TTimeRange v) { SetPVByte(4, v); }
  TTimeRangePos TimePosType() const { return TTimeRangePos(GetPVByte(5)); }
  void SetTimePosType(TTimeRangePos v) { SetPVByte(5, v); }
};

// The drawing options of a series (see the class registry's property list).
class TSClass_SDTimeLineGraphic : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeLineGraphic, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 141; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  // The inline accessors leave out the numbers 2, 7, 11, 13 and 15, while five style children are
  // declared without a body. These gaps are therefore not free numbers: a new option should
  // continue after 19 and also needs its entry in InitProperties.
  bool DrawCurve() const { return GetPVBoolean(1); }
  void SetDrawCurve(bool v) { SetPVBoolean(1, v); }
  TSClass_SignOutLine* CurveSignOutLine() const;
  bool BreakCurve() const { return GetPVBoolean(3); }
  void SetBreakCurve(bool v) { SetPVBoolean(3, v); }
  // The count belongs to the unit in property 5, so the two have to be changed together.
  // BreakCurves in the collection takes the same flag, count and unit as its three arguments.
  uint32_t BreakCurveValue() const { return GetPVWord32(4); }
  void SetBreakCurveValue(uint32_t v) { SetPVWord32(4, v); }
  TTimeRange BreakCurveTime() const { return TTimeRange(GetPVByte(5)); }
  void SetBreakCurveTime(TTimeRange v) { SetPVByte(5, v); }
  bool DrawBar() const { return GetPVBoolean(6); }
  void SetDrawBar(bool v) { SetPVBoolean(6, v); }
  TSClass_SignOutLine* BarSignOutLine() const;
  uint16_t BarWide() const { return GetPVWord16(8); }
  void SetBarWide(uint16_t v) { SetPVWord16(8, v); }
  bool BarBreakOnly() const { return GetPVBoolean(9); }
  void SetBarBreakOnly(bool v) { SetPVBoolean(9, v); }
  bool DrawSymbols() const { return GetPVBoolean(10); }
  void SetDrawSymbols(bool v) { SetPVBoolean(10, v); }
  TSClass_DataSeqSymbol* Symbol() const;
  bool SymbolsBreakOnly() const { return GetPVBoolean(12); }
  void SetSymbolsBreakOnly(bool v) { SetPVBoolean(12, v); }
  TSClass_SDChartPointLabel* PointLabel() const;
  bool BarComplete() const { return GetPVBoolean(14); }
  void SetBarComplete(bool v) { SetPVBoolean(14, v); }
  TSClass_SignOutLine* StackSignOutLine() const;
  bool ShowInLegend() const { return GetPVBoolean(16); }
  void SetShowInLegend(bool v) { SetPVBoolean(16, v); }
  bool DrawStair() const { return GetPVBoolean(17); }
  void SetDrawStair(bool v) { SetPVBoolean(17, v); }
  bool DrawToEndOfChart() const { return GetPVBoolean(18); }
  void SetDrawToEndOfChart(bool v) { SetPVBoolean(18, v); }
  bool BreakCurveNULLValues() const { return GetPVBoolean(19); }
  void SetBreakCurveNULLValues(bool v) { SetPVBoolean(19, v); }
  double GetBreakTimeDiff() const;
  // Only the bar, curve and symbol switches count. A series with nothing but DrawStair or
  // ShowInLegend set is not visible by this test, so a new way of drawing that can stand alone has
  // to be added to the expression.
  bool IsVisible() const { return DrawBar() || DrawCurve() || DrawSymbols(); }
  // The editor tree: the curve, bar and symbol styles that are switched on,
  // the stack style when the series is in a stack, the point label for a
  // data series that shows its data points.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
};

// 1 DrawStack (true), 2 StackWide (50), 3 StackGraphicType, 4 StackComplete.
class TSClass_SDTimeLineStackGraphic : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeLineStackGraphic, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 141; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  bool DrawStack() const { return GetPVBoolean(1); }
  void SetDrawStack(bool v) { SetPVBoolean(1, v); }
  uint16_t StackWide() const { return GetPVWord16(2); }
  void SetStackWide(uint16_t v) { SetPVWord16(2, v); }
  // The type is held as a byte and converted on each read. DrawStack is a separate property, so
  // the chosen type survives while stacking is switched off.
  TSDTimeLineStackGraphicType StackGraphicType() const { return TSDTimeLineStackGraphicType(GetPVByte(3)); }
  void SetStackGraphicType(TSDTimeLineStackGraphicType v) { SetPVByte(3, v); }
  bool StackComplete() const { return GetPVBoolean(4); }
  void SetStackComplete(bool v) { SetPVBoolean(4, v); }
};

// 1 UseTimeRange, 2 StartAbsolute, 3 EndAbsolute (inclusive bounds).
class TSClass_SDTimeLineSerieTimeRange : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeLineSerieTimeRange, TS_Stavix)
 public:
  void InitProperties() override;
  bool UseTimeRange() const { return GetPVBoolean(1); }
  void SetUseTimeRange(bool v) { SetPVBoolean(1, v); }
  double StartAbsolute() const { return GetPVTDateTime(2); }
  void SetStartAbsolute(double v) { SetPVTDateTime(2, v); }
  double EndAbsolute() const { return GetPVTDateTime(3); }
  void SetEndAbsolute(double v) { SetPVTDateTime(3, v); }
  // With UseTimeRange off every time passes and the two bounds are ignored, whatever they hold. A
  // TDateTime counts days, with the time of day as the fraction, so an end of 45001.0 accepts
  // midnight of that day but not noon, 45001.5. To take in the whole last day the end needs a time
  // part. If the start lies after the end, no time passes.
  bool Contains(double t) const { return !UseTimeRange() || (t >= StartAbsolute() && t <= EndAbsolute()); }
};

// 1 AxisType, 2 FixedValue, 3 Line, 4 ShowLine (true), 5 ShowInLegend (true).
class TSClass_SDTimeLineFixedLine : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeLineFixedLine, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 87; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  // The fixed line has its own axis side, apart from the AxisType in
  // TSClass_SDTimeLineCalculation. Setting one does not change the other.
  Ttlca_axis AxisType() const { return Ttlca_axis(GetPVByte(1)); }
  void SetAxisType(Ttlca_axis v) { SetPVByte(1, v); }
  double FixedValue() const { return GetPVReal(2); }
  void SetFixedValue(double v) { SetPVReal(2, v); }
  TSClass_Line* Line() const;
  bool ShowLine() const { return GetPVBoolean(4); }
  void SetShowLine(bool v) { SetPVBoolean(4, v); }
  bool ShowInLegend() const { return GetPVBoolean(5); }
  void SetShowInLegend(bool v) { SetPVBoolean(5, v); }
};

// 1 SourceSeries (sort ids), 2 StatisticType (mean), 3 AggregationType.
class TSClass_SDTimeLineAggregation : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeLineAggregation, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 70; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  // The list holds sort ids, which are positions in the collection and not lasting keys.
  // Inserting, moving or deleting a series changes the position of those behind it, so code that
  // reorders series has to consider these lists too.
  TSClass_IDList* SourceSeries() const;
  TStatisticMethod StatisticType() const { return TStatisticMethod(GetPVByte(2)); }
  void SetStatisticType(TStatisticMethod v) { SetPVByte(2, v); }
  Ttlaopt AggregationType() const { return Ttlaopt(GetPVByte(3)); }
  void SetAggregationType(Ttlaopt v) { SetPVByte(3, v); }
  std::vector<uint32_t> SourceIDs() const;
};

// One entry of the chart. The children for data, fixed line, aggregation and regression exist as
// separate properties, so changing SerieType only writes property 2 and leaves the settings of the
// other kinds in place. That lets a series be switched to another kind and back without losing its
// settings, but it also means that code must look at SerieType before it relies on a child.
class TSClass_SDTimeLineSerie : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeLineSerie, TS_Stavix)
 public:
  ~TSClass_SDTimeLineSerie() override;
  void InitProperties() override;
  // Run-time members are not properties, so they need their own setup and release. A new run-time
  // member that owns an object belongs in both this method and FreeRuntimeFields.
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 125; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  String UserCaption() const { return GetPVString(1); }
  // Writes the text as it is given and does not look at the other series, so two series can carry
  // the same caption.
  void SetUserCaption(const String& v) { SetPVString(1, v); }
  TSDTimeLineSerieType SerieType() const { return TSDTimeLineSerieType(GetPVByte(2)); }
  void SetSerieType(TSDTimeLineSerieType v) { SetPVByte(2, v); }
  TSClass_SDTimeLineDataSource* DataSource() const { return GetChild<TSClass_SDTimeLineDataSource>(3); }
  TSClass_SDTimeLineCalculation* Calculation() const { return GetChild<TSClass_SDTimeLineCalculation>(4); }
  TSClass_SDTimeLineGraphic* Graphic() const { return GetChild<TSClass_SDTimeLineGraphic>(5); }
  TSClass_SDTimeLineSpecials* CalculatedLines() const;
  TSClass_SDTimeLineFixedLine* FixedLine() const { return GetChild<TSClass_SDTimeLineFixedLine>(7); }
  TSClass_SDTimeLineAggregation* Aggregation() const { return GetChild<TSClass_SDTimeLineAggregation>(8); }
  TSClass_LegendMacros* LegendMacros() const;
  TSClass_SDTimeLineStackGraphic* StackGraphic() const { return GetChild<TSClass_SDTimeLineStackGraphic>(10); }
  // This is the series' own range only. Code that filters points should ask EffectiveTimeRange,
  // because a regression can put its own copy in place of this one.
  TSClass_SDTimeLineSerieTimeRange* TimeRange() const { return GetChild<TSClass_SDTimeLineSerieTimeRange>(11); }
  TSClass_SDTimeLineRegression* Regression() const;
  // The editor tree by kind of series (data, stacking or other aggregation,
  // fixed line, regression).
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  // The graphic element that handles the series' editor frame.
  TS_Stavix* GetFrameInfoHandler() const override;

  TSClass_SDTimeLineSeries* Collection() const;
  // 1-based position in the collection (0 outside one).
  int SortID() const;
  // Both the calculation and the fixed line hold an AxisType. This gives one side for the series
  // as a whole, so callers need not know which child to read.
  Ttlca_axis AxisSide() const;

  void ClearPictures();
  bool HasPictures() const;
  // For a data series the data types of the formula and of the point
  // label's macro (the labels read their values from the same loaded data).
  void GetUsedDatTypes(std::vector<String>& List) const;
  // For a data series the formula's field references as TYPE.FIELD, each
  // type also with its sample date and time fields.
  void GetUsedFieldNames(std::vector<String>& List) const;
  void PrepareSpecialMacros();
  void ExtValueAxisRangeFromMacros();
  void CheckLineBreakNULL();
  void CheckMesFrequency();
  void CheckCalcStatistic();
  // The minimum comes first and the maximum second, and both are references to variables of the
  // caller.
  void CalculateSummaryStatistic(double& MinTimeStamp, double& MaxTimeStamp);
  int CalculateShowRangeStatistic(bool UseNormValues);
  void NormiereStatistic(TSClass_ValueAxisParams& ValueAxisParams);
  // Here the maximum comes before the minimum, the reverse of CalculateSummaryStatistic. Both are
  // doubles, so swapped arguments would compile without a warning.
  void NormiereTimeRange(const TSClass_SDTimeAxisRange& TimeAxisRange, double FullMaxTimeStamp,
                         double FullMinTimeStamp);
  bool DoDrawLabels() const;
  void GetMasterLegendText(String& AText) const;
  void GetFixedLineLegendText(String& AText) const;
  TSClass_SDTimeLineSpecial* GetFixedLineByLegendText(const String& AText) const;
  bool IsInStack() const;
  bool IsRegressionMasterSource() const;
  bool NeedSMPIds() const;
  // The time range that restricts the series: the regression's copy when set, else its own.
  const TSClass_SDTimeLineSerieTimeRange* EffectiveTimeRange() const;

  // --- run-time fields ---
  TSClass_Table* Pictures() const { return FPictures.get(); }
  // Takes the pointer by value, so ownership of the table passes to the series. A raw pointer
  // obtained from Pictures earlier should not be kept across this call, as the table behind it may
  // be gone.
  void SetPictures(StavixPtr<TSClass_Table> p);
  bool FUseRegressionTimeRange = false;
  StavixPtr<TSClass_SDTimeLineSerieTimeRange> FRegressionTimeRange;
  StavixPtr<TSClass_LegendMacros> SpecialMacros;
  // Full and range results have the same type, so they are easy to swap by mistake.
  // CalculateLegendsText of the special lines takes both, the full one first, and each line picks
  // between them by its CalcTimeRange. The normalised NRes_ members have to be filled before a
  // line's NormalisedValue is asked for.
  TSummaryStatisticResults FullStatisticResults;
  TSummaryStatisticResults RangeStatisticResults;

 private:
  StavixPtr<TSClass_Table> FPictures;
};

// Series are addressed in two ways here: Serie takes an index from 0, SerieBySortID a position
// from 1. Sort id 1 becomes index 0, and sort id 0, which a series outside a collection reports,
// becomes index -1 and finds nothing. Mixing the two silently gives the neighbouring series.
class TSClass_SDTimeLineSeries : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDTimeLineSeries, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 58; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_SDTimeLineSerie* Serie(int index) const;
  // The series of a sort id (1-based position); none when out of range.
  TSClass_SDTimeLineSerie* SerieBySortID(uint32_t id) const { return Serie(int(id) - 1); }
  TSClass_SDTimeLineSerie* AddSerie();

  void ClearPictures();
  bool HasPictures() const;
  void GetUsedDatTypes(std::vector<String>& List) const;
  void CalculateSummaryStatistic();
  void CalcAggregation(TSClass_SDTimeLineSerie& AggSerie);
  // A formula is a property of one series' data source, while this method and SetFormula address
  // it by axis side. The text comes back through AText.
  void FindFormula(Ttlca_axis Axis, String& AText) const;
  void SetFormula(Ttlca_axis Axis, const String& AFormula);
  void ShowSymbols(bool AFlag);
  // Takes the break settings as one set, so that flag, count and unit cannot get out of step
  // between series.
  void BreakCurves(bool AFlag, uint32_t ABreakValue, TTimeRange ABreakTime);
  // Captions are not forced to be unique, not even within one type, so a type and caption may fit
  // more than one series. Only a single series is returned.
  TSClass_SDTimeLineSerie* GetSerieByTypeAndCaption(TSDTimeLineSerieType AType, const String& ACaption) const;
  void GetSerieNamesByType(TSDTimeLineSerieType AType, std::vector<String>& AList) const;
  bool HasQVSelectors(TQVSelectorList* List) const;
  // Unlike HasQVSelectors this is not const, so it cannot be called on a const collection, and
  // callers should not treat it as a pure query.
  bool HasChangedQVSelectors(const String& SelectorName, const String& SelectorParam);
  void DATA_HandleFrameQueryNames(const String& OldName, const String& NewName, std::vector<String>* List);
  void CalculateTimeLineSpecialsLegendText();

  // --- run-time fields ---
  double MinTimeStamp = 0;
  // Both time stamps start at 0, which as a date is a valid value and not a mark for "not set".
  // They mean nothing before the statistics have been calculated.
  double MaxTimeStamp = 0;
};

void AddSDTimeLineSerieClasses();

}  // namespace stavix
