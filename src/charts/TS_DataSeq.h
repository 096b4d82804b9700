#pragma once
// The settings of a data sequence: measured values drawn along depth as
// curves, bars, value tables or symbols, for one or several series, with a
// value axis, a depth axis, a grid and a heading. The whole tree is stored
// in layout files; the series carry their run-time pictures
// (TS_DataSeqSeriesData.h), built by the operations of the series.
#include <cstdint>
#include <functional>
#include <memory>

#include "charts/TS_DataSeqSeriesData.h"
#include "core/TS_OBJ.h"
#include "graphics/TS_QuickViewControl.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MesSoundingTables.h"
#include "queries/TS_PreSelection.h"

namespace stavix {

class TSClass_AngleParam;
class TSClass_AxisGraphic;
class TSClass_Font;
class TSClass_GraphicElementar;
class TSClass_LegendMacros;
class TSClass_Line;
class TSClass_Record;
class TSClass_SignOutLine;
class TSClass_StavixObject;
class TSClass_Table;
class TSClass_ValueAxis;
class TSClass_ValueAxisParams;
class TWO_System;

// The kind of drawing of a series.
enum class TDataSeqDrawType : uint8_t { dsqdt_Curve, dsqdt_bar, dsqdt_table, dsqdt_symbols, dsqdt_CurveSymbols };
// Where the colours of a colour legend come from.
enum class TColorLegendType : uint8_t { tclt_chart, tclt_serie };
enum class TDataSeqSerieType : uint8_t { dsst_normal, dsst_statistic };

// The source marks of a parameter name (mark and blanks as typed).
inline constexpr const char16_t* kDataSeqMarkSamples = u"-> ";
inline constexpr const char16_t* kDataSeqMarkLayers = u"-|  ";
inline constexpr const char16_t* kDataSeqMarkGeneralData = u"-+  ";
inline constexpr const char16_t* kDataSeqMarkMESSamples = u"-}  ";
inline constexpr const char16_t* kDataSeqMarkMESFilters = u"-;  ";
inline constexpr const char16_t* kDataSeqMarkMESObject = u"-:  ";

// The source a (final) parameter name reads from; a query name wins.
TSV_DataSequenceSource DataSequenceSourceOf(const String& finalParamName, const String& queryName);

// What a series asks of its location object: its first data-sequence name,
// a data-sequence table by name and a record by depth. They answer the
// location object's own operations; a test may put others in their place.
struct TDataSeqObjectServices {
  std::function<String(TSClass_StavixObject& object)> GetFirstName;
  std::function<TSClass_Table*(TSClass_StavixObject& object, const String& name)> FindTableByName;
  std::function<TSClass_Record*(TSClass_Table& table, double lg)> GetRecordByLG;
};
TDataSeqObjectServices& DataSeqObjectServices();

// The data-sequence name of a parameter: without the ">DS:" mark (any case), trimmed.
String DataSequenceNameOf(const String& finalParamName);

// ----------------------------------------------------------------------------- depth axis

class TSClass_DepthAxisParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_DepthAxisParams, TS_Stavix)
 public:
  void InitProperties() override;
  double Step() const { return GetPVReal(1); }
  void SetStep(double v) { SetPVReal(1, v); }
  uint8_t AnzahlTeil() const { return GetPVByte(2); }
  void SetAnzahlTeil(uint8_t v) { SetPVByte(2, v); }
  bool UseAnzahlHaupt() const { return GetPVBoolean(3); }
  void SetUseAnzahlHaupt(bool v) { SetPVBoolean(3, v); }
  uint8_t AnzahlHaupt() const { return GetPVByte(4); }
  void SetAnzahlHaupt(uint8_t v) { SetPVByte(4, v); }
};

class TSClass_DepthAxisText : public TS_Stavix {
  STAVIX_CLASS(TSClass_DepthAxisText, TS_Stavix)
 public:
  void InitProperties() override;
  bool DrawText() const { return GetPVBoolean(1); }
  void SetDrawText(bool v) { SetPVBoolean(1, v); }
  // Labels give absolute heights instead of depths.
  bool AbsTiefe() const { return GetPVBoolean(2); }
  void SetAbsTiefe(bool v) { SetPVBoolean(2, v); }
  uint8_t AnzKomma() const { return GetPVByte(3); }
  void SetAnzKomma(uint8_t v) { SetPVByte(3, v); }
  TSClass_Font* Schriftart() const;
  bool UseObjectAngle() const { return GetPVBoolean(5); }
  void SetUseObjectAngle(bool v) { SetPVBoolean(5, v); }
  // A pasted font replaces this object's font (its simple font parameters
  // then reset); a pasted object of this class replaces the whole object.
  // Other insert options go to the base.
  void ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) override;
  // A copied font is offered for pasting too.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
};

class TSClass_DepthAxis : public TS_Stavix {
  STAVIX_CLASS(TSClass_DepthAxis, TS_Stavix)
 public:
  void InitProperties() override;
  // The run-time default tick lengths: 10 for the top-left main tick, 0 for the other three.
  void SetDefaults() override;
  TSClass_DepthAxisParams* Skala() const { return GetChild<TSClass_DepthAxisParams>(1); }
  TSClass_DepthAxisText* Beschriftung() const { return GetChild<TSClass_DepthAxisText>(2); }
  TSClass_AxisGraphic* Darstellung() const;
  // Objects of a multi-object frame are aligned by elevation.
  bool AlignElevation() const { return GetPVBoolean(4); }
  void SetAlignElevation(bool v) { SetPVBoolean(4, v); }
  bool UserStartElevation() const { return GetPVBoolean(5); }
  void SetUserStartElevation(bool v) { SetPVBoolean(5, v); }
  double StartElevation() const { return GetPVReal(6); }
  void SetStartElevation(double v) { SetPVReal(6, v); }

 private:
  // A new axis drawing draws no bottom-right ticks.
  void InitNewDarstellung();
};

// ----------------------------------------------------------------------------- layout

class TSClass_DataSeqGridLines : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqGridLines, TS_Stavix)
 public:
  void InitProperties() override;
  // "Horizontal grid lines" under identifier 3, else "Vertical grid lines".
  String GetUserClassName() const override;
  TSClass_Line* MainLine() const;
  TSClass_Line* HelpLine() const;
};

class TSClass_DataSeqGrid : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqGrid, TS_Stavix)
 public:
  void InitProperties() override;
  // The grid reaches down to the final depth.
  bool BisEndtiefe() const { return GetPVBoolean(1); }
  void SetBisEndtiefe(bool v) { SetPVBoolean(1, v); }
  // The grid is drawn in front of the series.
  bool Vordergrund() const { return GetPVBoolean(2); }
  void SetVordergrund(bool v) { SetPVBoolean(2, v); }
  TSClass_DataSeqGridLines* GridHor() const { return GetChild<TSClass_DataSeqGridLines>(3); }
  TSClass_DataSeqGridLines* GridVer() const { return GetChild<TSClass_DataSeqGridLines>(4); }
  TSClass_Line* Begrenzungslinie() const;
  bool DrawWithOutData() const { return GetPVBoolean(6); }
  void SetDrawWithOutData(bool v) { SetPVBoolean(6, v); }
};

class TSClass_DataSeqCaption : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqCaption, TS_Stavix)
 public:
  void InitProperties() override;
  bool DrawCaption() const { return GetPVBoolean(1); }
  void SetDrawCaption(bool v) { SetPVBoolean(1, v); }
  TSClass_Font* Schriftart() const;
  int16_t XOffset() const { return GetPVInt16(3); }
  void SetXOffset(int16_t v) { SetPVInt16(3, v); }
  int16_t YOffset() const { return GetPVInt16(4); }
  void SetYOffset(int16_t v) { SetPVInt16(4, v); }
  // A pasted font replaces this object's font; a pasted object of this
  // class replaces the whole object.
  // Other insert options go to the base.
  void ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) override;
  // A copied font is offered for pasting too.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
};

class TSClass_DataSeqLayout : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqLayout, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_DataSeqGrid* Gitter() const { return GetChild<TSClass_DataSeqGrid>(1); }
  TSClass_SignOutLine* BackFill() const;
  TSClass_DataSeqCaption* SeqCaption() const { return GetChild<TSClass_DataSeqCaption>(3); }
};

// ----------------------------------------------------------------------------- one series

class TSClass_DataSeqCurveLegend : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqCurveLegend, TS_Stavix)
 public:
  void InitProperties() override;
  bool UseLegend() const { return GetPVBoolean(1); }
  void SetUseLegend(bool v) { SetPVBoolean(1, v); }
  String ChartName() const { return GetPVString(2); }
  void SetChartName(const String& v) { SetPVString(2, v); }
  uint16_t ChartSerie() const { return GetPVWord16(3); }
  void SetChartSerie(uint16_t v) { SetPVWord16(3, v); }
  TColorLegendType ColorLegendType() const { return TColorLegendType(GetPVByte(4)); }
  void SetColorLegendType(TColorLegendType v) { SetPVByte(4, uint8_t(v)); }
  // The data sequence whose column 4 holds the colours.
  String DataSequenceParam() const { return GetPVString(5); }
  void SetDataSequenceParam(const String& v) { SetPVString(5, v); }
};

class TSClass_DataSeqCurve : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqCurve, TS_Stavix)
 public:
  void InitProperties() override;
  // The curve area is closed to the axis.
  bool CloseToAxis() const { return GetPVBoolean(1); }
  void SetCloseToAxis(bool v) { SetPVBoolean(1, v); }
  TSClass_SignOutLine* SignOutLine() const;
  bool CutCurve() const { return GetPVBoolean(3); }
  void SetCutCurve(bool v) { SetPVBoolean(3, v); }
  double CutCurveDistance() const { return GetPVReal(4); }
  void SetCutCurveDistance(double v) { SetPVReal(4, v); }
  TSClass_DataSeqCurveLegend* CurveLegend() const { return GetChild<TSClass_DataSeqCurveLegend>(5); }
};

class TSClass_DataSeqTable : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqTable, TS_Stavix)
 public:
  void InitProperties() override;
  // "Values" under the symbol draw types, else "Table".
  String GetUserClassName() const override;
  bool DrawValues() const { return GetPVBoolean(1); }
  void SetDrawValues(bool v) { SetPVBoolean(1, v); }
  bool UseNullValues() const { return GetPVBoolean(2); }
  void SetUseNullValues(bool v) { SetPVBoolean(2, v); }
  bool InterpretValues() const { return GetPVBoolean(3); }
  void SetInterpretValues(bool v) { SetPVBoolean(3, v); }
  TSClass_Font* Schriftart() const;
  // The line between table rows.
  TSClass_Line* Zwischenlinie() const;
  int16_t TextOffsetX() const { return GetPVInt16(6); }
  void SetTextOffsetX(int16_t v) { SetPVInt16(6, v); }
  int16_t TextOffsetY() const { return GetPVInt16(7); }
  void SetTextOffsetY(int16_t v) { SetPVInt16(7, v); }
  uint8_t VerticalTextAlign() const { return GetPVByte(8); }
  void SetVerticalTextAlign(uint8_t v) { SetPVByte(8, v); }
  bool UseDecimals() const { return GetPVBoolean(9); }
  void SetUseDecimals(bool v) { SetPVBoolean(9, v); }
  uint8_t Decimals() const { return GetPVByte(10); }
  void SetDecimals(uint8_t v) { SetPVByte(10, v); }
  // The label macro of values from measurement data or a query.
  String OptionalMacro() const { return GetPVString(11); }
  void SetOptionalMacro(const String& v) { SetPVString(11, v); }
  // Only series of measurement data or a query label their values by macro.
  bool OptionalMacroAllowed() const;
};

class TSClass_DataSeqPeakValues : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqPeakValues, TS_Stavix)
 public:
  void InitProperties() override;
  bool DrawValues() const { return GetPVBoolean(1); }
  void SetDrawValues(bool v) { SetPVBoolean(1, v); }
  TSClass_Font* Schriftart() const;
  // The tick line of a peak value.
  TSClass_Line* Anstrich() const;
  // A pasted font replaces this object's font (its simple font parameters
  // then reset); a pasted object of this class replaces the whole object.
  // Other insert options go to the base.
  void ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) override;
  // A copied font is offered for pasting too.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
};

class TSClass_DataSeqParam : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqParam, TS_Stavix)
 public:
  void InitProperties() override;
  // Inside a statistics parameter list the parameter name, else "Parameter".
  String GetUserClassName() const override;
  String ParamName() const { return GetPVString(1); }
  void SetParamName(const String& v) { SetPVString(1, v); }
  // Sample kinds that filter sample-based values.
  String Probenarten() const { return GetPVString(2); }
  void SetProbenarten(const String& v) { SetPVString(2, v); }
  bool ProbenartenExl() const { return GetPVBoolean(3); }
  void SetProbenartenExl(bool v) { SetPVBoolean(3, v); }
  uint8_t PunktDarstellung() const { return GetPVByte(4); }
  void SetPunktDarstellung(uint8_t v) { SetPVByte(4, v); }
  String ProbenartenField() const { return GetPVString(5); }
  void SetProbenartenField(const String& v) { SetPVString(5, v); }
  TSClass_PreSelection* PreSelection() const { return GetChild<TSClass_PreSelection>(6); }
  // 0 all objects of a multi-object frame, n the n-th.
  uint16_t MFrameObjIndex() const { return GetPVWord16(7); }
  void SetMFrameObjIndex(uint16_t v) { SetPVWord16(7, v); }
  String Formel() const { return GetPVString(8); }
  void SetFormel(const String& v) { SetPVString(8, v); }
  String QueryName() const { return GetPVString(9); }
  void SetQueryName(const String& v) { SetPVString(9, v); }
  String DepthFieldName() const { return GetPVString(10); }
  void SetDepthFieldName(const String& v) { SetPVString(10, v); }

  // The source of a final parameter name (a query name wins); without an
  // argument of ParamName.
  TSV_DataSequenceSource DataSequenceSource(const String& finalParamName) const;
  TSV_DataSequenceSource DataSequenceSource() const { return DataSequenceSource(ParamName()); }
  bool ParamFromMeasurement() const;
  bool ParamFromQuery() const;
};

class TSClass_DataSeqLink : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqLink, TS_Stavix)
 public:
  void InitProperties() override;
  // "Connect to data sequence" under the symbol draw types, else "Draw band".
  String GetUserClassName() const override;
  bool UseLink() const { return GetPVBoolean(1); }
  void SetUseLink(bool v) { SetPVBoolean(1, v); }
  bool DrawValues() const { return GetPVBoolean(2); }
  void SetDrawValues(bool v) { SetPVBoolean(2, v); }
  // The second data sequence.
  TSClass_DataSeqParam* ParamDef() const { return GetChild<TSClass_DataSeqParam>(3); }
  TSClass_Line* Line() const;
  TSClass_Font* Schriftart() const;
  // Decimals of the difference values.
  uint8_t AnzahlKomma() const { return GetPVByte(6); }
  void SetAnzahlKomma(uint8_t v) { SetPVByte(6, v); }
  bool ShowDifferenzValues() const { return UseLink() && DrawValues(); }
};

class TSClass_DataSeqSymbol;

class TSClass_DataSeqGraphic : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqGraphic, TS_Stavix)
 public:
  void InitProperties() override;
  TDataSeqDrawType DrawType() const { return TDataSeqDrawType(GetPVByte(1)); }
  void SetDrawType(TDataSeqDrawType v) { SetPVByte(1, uint8_t(v)); }
  TSClass_DataSeqCurve* Curve() const { return GetChild<TSClass_DataSeqCurve>(2); }
  TSClass_DataSeqTable* Tabelle() const { return GetChild<TSClass_DataSeqTable>(3); }
  TSClass_DataSeqSymbol* Symbol() const;
  TSClass_DataSeqPeakValues* Ausreisser() const { return GetChild<TSClass_DataSeqPeakValues>(5); }
  TSClass_DataSeqLink* Link() const { return GetChild<TSClass_DataSeqLink>(6); }
  TSClass_AngleParam* AngleParam() const;

  // Values are written beside a curve or bar graph.
  bool DrawMiniTable() const;
  // The link is a band between two curves (with symbols it connects them).
  bool LinkAsBand() const;
  bool IsSymbolDrawType() const {
    return DrawType() == TDataSeqDrawType::dsqdt_symbols || DrawType() == TDataSeqDrawType::dsqdt_CurveSymbols;
  }

 private:
  // A new angle parameter starts at 0 and turns positively.
  void InitNewAngleParam();
};

class TSClass_DataSeqSerie : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqSerie, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  // The parameter name (or "(Automatic)"), then " (" caption ")" when set.
  String GetUserClassName() const override;
  bool CollectionCompareItemID(String& id) const override {
    id = GetUserClassName();
    return true;
  }
  // A new series takes the master scale when all series use it.
  void AfterAddCollectionItem() override;

  TSClass_DataSeqParam* ParamDef() const { return GetChild<TSClass_DataSeqParam>(1); }
  TSClass_DataSeqGraphic* Graphic() const { return GetChild<TSClass_DataSeqGraphic>(2); }
  // The series' own scale.
  TSClass_ValueAxisParams* ParamAxisSerie() const;
  String UserCaption() const { return GetPVString(4); }
  void SetUserCaption(const String& v) { SetPVString(4, v); }
  TSClass_LegendMacros* LegendMacros() const;

  TDataSeqSerieType SerieType() const { return TDataSeqSerieType::dsst_normal; }
  uint16_t MFrameObjIndex() const { return ParamDef()->MFrameObjIndex(); }
  // The run-time pictures of the series.
  TDataSequenceSeriesData* SeriesData() const { return seriesData_.get(); }

  // --- names and flags ---
  // The name the values are looked up under: the location's first data
  // sequence for an empty name, the object's head-data translation of a
  // name beginning with "$", else the name.
  static String GetFinalParamName(const String& paramDefParamName, TSClass_StavixObject* stavixObject);
  String GetFinalFirstParamName(TSClass_StavixObject* stavixObject) const;
  String GetFinalSecondParamName(TSClass_StavixObject* stavixObject) const;
  // The caption, else the final first parameter name (behind a source mark
  // only the trimmed text after its first ":").
  String GetCaptionParamName(TSClass_StavixObject* stavixObject) const;
  // The table of a layer parameter "-|  TABLE:FIELD"; empty without ":".
  static String GetLayerTabName(const String& finalParamName);
  bool IsBasedOnGeneralData() const;
  bool ShouldUseOptionalMacro() const;
  bool UseChartLegend() const;
  bool UseSeriesLegend() const;
  bool HasColorLegend() const { return UseChartLegend() || UseSeriesLegend(); }
  // The element lies in a multi-object frame and the series shows all its objects.
  bool ShowAllMFrameObjects() const;
  bool DrawSeparateParamAxis() const;

  // --- pictures ---
  bool IsEmptySerie() const;
  void ClearPictures();
  // The widths of the widest picture text, as digits "8", in the table and
  // the peak-value fonts; 0 without texts.
  void GetMaxTxtLen(const TWO_System& world, int32_t& einzelwerte, int32_t& ausreisser) const;
  // Colours the master object's pictures from column 4 of the data
  // sequence DataSequenceParam of the object; cancel ends the loop.
  void CalculateSeriesLegend(TSClass_StavixObject* stavixObject, const TMESCancel& cancel = nullptr);
  // Copies a location table (bottom depth in column 3, value in 4) into a
  // sounding table, leaving a gap record where the depth pre-selection of
  // the object rejects records.
  static void AddValuesFromSndTable(TSClass_Table& destTable, TSClass_StavixObject* stavixObject,
                                    const TSClass_Table& sourceTable, const TSClass_PreSelection* preSelection);
  // The same with the depth test of a sounding context.
  static void AddValuesFromSndTable(TSClass_Table& destTable, const TSClass_Table& sourceTable,
                                    const TSondiContext& context);
  // The pictures of one object in the depth range von..bis (auto: the range
  // follows the data); false without pictures.
  bool CalcSONPic(TDataSequenceObjectData& objectData, double von, double bis, bool autoRange) const;
  // Cuts curves at intervals at least the distance long (cutAll: for every
  // series with cutAllDistance, else by the series' own setting).
  void SchneideLeerStellen(TSVO_DataSeqPics& pictures, bool cutAll, double cutAllDistance) const;

 private:
  std::unique_ptr<TDataSequenceSeriesData> seriesData_;
};

class TSClass_DataSeqSeries : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqSeries, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  // At least one series; sort ids by position.
  void SetDefaults() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // New series go first when the series are stacked.
  bool ListViewUI_AddFirst() const override;

  int SerieCount() const { return Count(); }
  TSClass_DataSeqSerie* Serie(int index) const;
  TSClass_DataSeqSerie* AddSerie();

  // Run-time value range of all series.
  double MinSonValue = 0, MaxSonValue = 0;

  // --- settings ---
  void ParamAxisChange(const TSClass_ValueAxisParams& masterParams);
  bool IsLinkedTo(const String& aLinkToName) const;
  bool AllSeriesAsTabelle() const;
  bool HasGraphWithTab() const;
  bool HasQVSelectors(TQVSelectorList* list = nullptr) const;
  bool HasChangedQVSelectors(const String& selectorName, const String& selectorParam);
  bool HasMeasurementSerie() const;
  bool HasAllMFrameSeries() const;

  // --- pictures ---
  // The series, and the pictures of its object data, whose last picture
  // reaches deepest; none (masterPics unchanged) without pictures.
  TSClass_DataSeqSerie* GetMasterSerie(TSVO_DataSeqPics*& masterPics) const;
  TSClass_DataSeqSerie* GetMasterSerie() const;
  void CalcMinMaxValues();
  double FirstSeriesElevation() const;
  void CalcElevations(double maxElevation);
  void CalcStapel(bool stapel100);
  void ClearSeriesPictures();
  void GetMaxTxtLen(const TWO_System& world, int32_t& einzelwerte, int32_t& ausreisser) const;
  // Widened by the first and last loaded depth of each series' first object.
  void CalculateMinMaxDepth(double& minDepth, double& maxDepth) const;
};

class TSClass_DataSeqSeriesOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqSeriesOptions, TS_Stavix)
 public:
  void InitProperties() override;
  bool ArangeHorizontal() const { return GetPVBoolean(1); }
  void SetArangeHorizontal(bool v) { SetPVBoolean(1, v); }
  bool DrawEmptySeries() const { return GetPVBoolean(2); }
  void SetDrawEmptySeries(bool v) { SetPVBoolean(2, v); }
  bool DrawStapel() const { return GetPVBoolean(3); }
  void SetDrawStapel(bool v) { SetPVBoolean(3, v); }
  bool Stapel100() const { return GetPVBoolean(4); }
  void SetStapel100(bool v) { SetPVBoolean(4, v); }
  bool AutoHorizontalWide() const { return GetPVBoolean(5); }
  void SetAutoHorizontalWide(bool v) { SetPVBoolean(5, v); }
  int16_t UserHorizontalWide() const { return GetPVInt16(6); }
  void SetUserHorizontalWide(int16_t v) { SetPVInt16(6, v); }
  bool AutoHorizontalDistance() const { return GetPVBoolean(7); }
  void SetAutoHorizontalDistance(bool v) { SetPVBoolean(7, v); }
  int16_t UserHorizontalDistance() const { return GetPVInt16(8); }
  void SetUserHorizontalDistance(int16_t v) { SetPVInt16(8, v); }
  bool ParameterAxisEachSerie() const { return GetPVBoolean(9); }
  void SetParameterAxisEachSerie(bool v) { SetPVBoolean(9, v); }
};

class TSClass_DataSeqSeriesExtOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqSeriesExtOptions, TS_Stavix)
 public:
  void InitProperties() override;
  bool CutCurve() const { return GetPVBoolean(1); }
  void SetCutCurve(bool v) { SetPVBoolean(1, v); }
  double CutCurveDistance() const { return GetPVReal(2); }
  void SetCutCurveDistance(double v) { SetPVReal(2, v); }
  bool OriginalDrawOrder() const { return GetPVBoolean(3); }
  void SetOriginalDrawOrder(bool v) { SetPVBoolean(3, v); }
};

class TSClass_DataSeqDrawSeries : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqDrawSeries, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_DataSeqSeries* Series() const { return GetChild<TSClass_DataSeqSeries>(1); }
  TSClass_DataSeqSeriesOptions* SeriesOptions() const { return GetChild<TSClass_DataSeqSeriesOptions>(2); }
  TSClass_DataSeqSeriesExtOptions* SeriesExtOptions() const { return GetChild<TSClass_DataSeqSeriesExtOptions>(3); }
};

// ----------------------------------------------------------------------------- root

class TSClass_DataSeq : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeq, TS_Stavix)
 public:
  void InitProperties() override;
  // Label alignments 14 (value axis) and 10 (depth axis); the master scale
  // handed to every series when all series use it.
  void SetDefaults() override;

  TSClass_DataSeqDrawSeries* DrawSeries() const { return GetChild<TSClass_DataSeqDrawSeries>(2); }
  TSClass_ValueAxis* ParameterAchse() const;
  TSClass_DepthAxis* TiefenAchse() const { return GetChild<TSClass_DepthAxis>(4); }
  TSClass_DataSeqLayout* Layout() const { return GetChild<TSClass_DataSeqLayout>(5); }
  TSClass_DataSeqSeries* Serien() const { return DrawSeries()->Series(); }

  // Replaces the sign table of every curve fill and of the background fill
  // by changeSTAVDEF (when given) and loads the sign and symbol libraries
  // the series and the background name.
  void LoadSgnSymTabs(const String& changeSTAVDEF);
};

// ----------------------------------------------------------------------------- portal control

// A portal control that changes the value range a data-sequence element shows.
class TSClass_QVC_DataSeqRangeSelElement : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_DataSeqRangeSelElement, TSClass_QVC_Elementar)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  // "Data sequence - Interval".
  String GetUserClassName() const override;
  String ElementName() const { return GetPVString(1); }
  void SetElementName(const String& v) { SetPVString(1, v); }
  double UserFrom() const { return GetPVReal(2); }
  double UserTo() const { return GetPVReal(3); }
  void SetUserFrom(double v) { SetPVReal(2, v); }
  void SetUserTo(double v) { SetPVReal(3, v); }
  // Takes a range limit from request text: only a finite number is taken
  // (point or comma); false and the value unchanged otherwise.
  bool SetUserFromText(const String& text);
  bool SetUserToText(const String& text);
  String GetPortalFrameHTML() const override { return GetPVString(4); }
  void SetPortalFrameHTML(const String& html) override { SetPVString(4, html); }

  // The element the control is bound to (none when created).
  TSClass_GraphicElementar* Elementar = nullptr;
};

// Registers the classes of the data-sequence settings.
void AddDataSeqClasses();

}  // namespace stavix
