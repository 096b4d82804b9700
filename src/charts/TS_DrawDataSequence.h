#pragma once
// The data-sequence element: measured values of location objects drawn along
// depth beside a borehole log, as curves, bars, value tables or symbols of
// one or several series, inside a frame with a depth axis on the left, a
// value axis on top, ticks, grid lines, labels and a caption per series.
//
// The element owns two children: 1 the placement block, 2 the data-sequence
// definition (TSClass_DataSeq). It stands in a graphic group or object frame
// and follows the group's depth scale and page breaks. Its pictures and the
// widths worked out for drawing are run-time data of the request's copy of
// the layout: every calculation rebuilds them, and drawing only reads them
// (the corrected axis steps the axis parameters keep are written into that
// copy as well, never into a shared layout).
#include <cstdint>
#include <memory>
#include <vector>

#include "boreholelogs/TS_LegendItems.h"
#include "graphics/TS_GraphicElementar.h"
#include "measurements/MEASUREMENTS_Records.h"

namespace stavix {

class TSClass_DataSeq;
class TSClass_DataSeqSerie;
class TSClass_DataSeqSeries;
class TSClass_DataSeqParam;
class TSClass_AngleParam;
class TSClass_ValueAxisParams;
class TSClass_StavixObject;
class TSClass_Table;
class TSClass_DrawText;

// The parts a frame drawing pass produces.
enum TDrawDataSequenceFramePart : uint8_t { dsfrpt_DepthAxis, dsfrpt_ValueAxis, dsfrpt_AxisTicks, dsfrpt_AxisGrid };
using TDrawDataSequenceFrameParts = uint8_t;
constexpr TDrawDataSequenceFrameParts DataSeqFramePart(TDrawDataSequenceFramePart p) {
  return TDrawDataSequenceFrameParts(1u << p);
}
constexpr bool HasDataSeqFramePart(TDrawDataSequenceFrameParts s, TDrawDataSequenceFramePart p) {
  return (s & DataSeqFramePart(p)) != 0;
}

// ----------------------------------------------------------------------------- axis geometry

// One mark of an axis: its offset along the axis in layout units (below the
// top of the graph for the depth axis, right of its left edge for the value
// axis), and for a main mark its label.
struct TDataSeqAxisMark {
  int32_t Offset = 0;
  bool Main = false;
  String Label;
};

// What the depth axis of one page is made of.
struct TDataSeqDepthAxisInput {
  double Step = 0;        // main step in depth units (0: no axis)
  int32_t RoundDigit = 0;  // with RoundLabels, labels are rounded to 10^RoundDigit
  bool RoundLabels = false;
  int32_t AnzahlTeil = 0;  // help divisions between two main marks
  double TBeg = 0, TEnd = 0;
  double AngleFactor = 1;  // r
  double OutScale = 1;     // depth units per layout unit
  bool AbsTiefe = false;   // labels give elevations below Elevation
  double Elevation = 0;    // C
  int32_t Decimals = 1;
};
// Every main and help mark of the index range Trunc(TBeg·r/s) - 2 ..
// Trunc(TEnd·r/s) + 2, in that order (each main mark followed by the help
// marks above it); none when the step is 0. The caller keeps the marks that
// fall inside the graph.
std::vector<TDataSeqAxisMark> DataSeqDepthAxisMarks(const TDataSeqDepthAxisInput& In);

// What the value axis of one column is made of.
struct TDataSeqValueAxisInput {
  double From = 0, To = 0;
  bool LogScale = false;
  double LogMulti = 1;
  bool UseAnzahlHaupt = false;
  double UsedStep = 0;      // the main step (linear axes)
  int32_t RoundDigit = 0;   // with UseAnzahlHaupt, values are rounded to 10^RoundDigit
  int32_t AnzahlTeil = 0;
  double Scale = 1;         // S: value units per layout unit (log: decades per layout unit)
  int32_t Decimals = 1;
  bool CutDec = false;
  bool UseExponent = false;
};
// The main marks with their labels and the help marks of the value axis, as
// offsets from the start of the range (mirroring is left to the caller).
std::vector<TDataSeqAxisMark> DataSeqValueAxisMarks(const TDataSeqValueAxisInput& In);
// A value label: exponent notation, or the value with its decimals and the
// trailing zeros of the decimals cut when asked.
String DataSeqValueLabel(double Value, int32_t Decimals, bool CutDec, bool UseExponent);

// The depth range TBeg..TEnd a page shows: a negative start becomes 0; with
// BisEndtiefe a page reaching below the data ends at the bottom of the
// graph area (GraphHeight layout units below its top) when that lies higher,
// without it the page ends at the deepest value. False when nothing is left
// to draw.
bool DataSeqPageRange(double& TBeg, double& TEnd, double MaxDepth, bool BisEndtiefe, int32_t GraphHeight,
                      double OutScale);

// ----------------------------------------------------------------------------- the element

class TSClass_DrawDataSequence : public TSClass_GraphicElementar {
  STAVIX_CLASS(TSClass_DrawDataSequence, TSClass_GraphicElementar)
 public:
  ~TSClass_DrawDataSequence() override;
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  void InitHelpClassID() override { SetHelpClassID(1372); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 57; }

  // --- settings ---
  TSClass_DataSeq* SOParams() const;
  TSClass_DataSeqSeries* Series() const;
  TSClass_ValueAxisParams* GetMainValueAxisParams() const;
  void ParamAxisChange();
  bool CheckDrawWithOutData() const;
  bool UseLocSondData(TSClass_StavixObject* Location) const;
  void GetDataSeqValueRange(double& Von, double& Bis) const;
  // The location object of the statistics: FStatisticMasterSV, else the
  // loaded frame object (none: nothing happens).
  TSClass_StavixObject* StatisticLocation() const;
  // Writes into field 2 of every record of ADataTable the ground unit of the
  // main layer at its depth (field 0) and appends to ADepthTable the layers
  // of every ground unit met (top, bottom, ground unit).
  // (Virtual so that the statistics can be tried on hand-made ground units.)
  virtual void AddGroundUnitData(TSClass_Table& ADataTable, TSClass_Table& ADepthTable,
                                 const String& GroundUnitField) const;
  // Top and bottom of the location object's ground description; both stay
  // unchanged without a location object.
  virtual void GetSVMinMaxDepth(double& AMinDepth, double& AMaxDepth) const;
  int32_t BeginPX() const { return Basic() ? Basic()->BeginPX() : 0; }
  int32_t BeginPY() const { return Basic() ? Basic()->BeginPY() : 0; }

  // --- element operations ---
  uint8_t GetCalculationLevel() const override { return 1; }
  bool KeepInSectionBreakOff() const override { return CalcOK; }
  String GetObjName() const override;
  String GetProtokoll() const override { return String(); }
  String GetEmptyParameterTVName() const override;
  void GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const override;
  void LoadSgnSymTabs(const String& ChangeSTAVDEF) override;
  void ClearElementPictures() override;
  void CreateElementPictures() override;
  void CalcDraw(gfx::DeviceContext* CalcDC) override;
  uint8_t PrepareCalculation(const TWO_System& World) override;
  bool CalculatePlace(gfx::DeviceContext* CalcDC, const TWO_System& World, int32_t PictNr, double PictHigh,
                      String& TheText) override;
  bool GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) override;
  double GetMaxTiefe() const override;
  double GetMaxTiefeParams() const override;
  bool HasPict() const override;
  int32_t PictCount() const override;
  double PictLG(int32_t Nr) const override;
  double PictHG(int32_t Nr) const override;
  void GetSumAndMae(double& SumM, double& Maecht) const override;
  int32_t GetDefaultBasePX() const override { return 150; }
  int32_t CalculateBasePX(const TWO_System& World) override;
  int32_t CalculateBasePY(const TWO_System& World) override;
  bool INFO_ElementDrawAllMFrameSeries() const override;
  TRect CalculateScreenRefreshRectangle() override;
  // The scale settings of the group; nothing can be copied or pasted.
  TS_Stavix* TreeViewUI_DefaultClass() const override;
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  void IntDrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                       TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;

  // The width of one column when the series stand side by side.
  int32_t ArangedColumnWide() const;
  // The colour of the no-data placeholder; false when none is drawn.
  bool NoDataPlaceholderColor(gfx::TColor& Color) const;

  // --- frame and axes of one column (TS_DrawDataSequenceFrame.cpp) ---
  // What a frame pass draws on: the page, the graph rectangle and the column's scale.
  struct TFrameContext {
    gfx::DeviceContext* DC = nullptr;
    IGrfExpGroup* ExpGroup = nullptr;
    const TWO_System* World = nullptr;
    TSL_DrawOptions* DrawOpt = nullptr;
    const TSL_RenderSettings* Render = nullptr;
    TRect Dest{};  // the graph rectangle (without the mini table)
    TSClass_ValueAxisParams* Skala = nullptr;
    double MinValue = 0, MaxValue = 0;
    double TBeg = 0, TEnd = 0;
    int32_t MiniTabWide = 0;
  };
  void DrawRahmen(const TFrameContext& C, TDrawDataSequenceFrameParts FrameParts);
  void DrawBackground(const TFrameContext& C);
  // The ticks and labels of both axes (the value axis raised by the group's
  // base shift when depth 0 is moved down).
  void DrawTicksAndLabels(const TFrameContext& C);
  void DrawBottomRightAxisLines(const TFrameContext& C);
  void DrawTopLeftAxisLines(const TFrameContext& C);
  void DrawGridLines(const TFrameContext& C);
  void DrawSeriesCaption(const TFrameContext& C, const TSClass_DataSeqSerie& Serie, int32_t YOffset);
  void DrawSeparateValueAxes(const TFrameContext& C);
  // The shift of the value axis when depth 0 is moved down (0 otherwise).
  int32_t MoveNullBaseShift() const;

  // --- legend and links (TS_DrawDataSequenceLegend.cpp) ---
  // Rebuilds the legend items: one for every normal series with pictures,
  // its text the series' master legend text, its symbols by draw type.
  void LEGEND_FinalCalculation() override;
  TSClass_LegendItems* LEGEND_GetItems() const override { return FLegendItems.get(); }
  // The colour legend of a series with master pictures: that of the chart
  // element the element is linked to, or the series' own.
  void CheckLegendChart(TSClass_DataSeqSerie& ASerie);
  // Expands the series' legend macros for its frame object (parameters from
  // a query are left as they are).
  void ResolveLegendMacros(TSClass_DataSeqSerie& ASerie);
  // The first non-empty chart name of a series that uses the chart legend.
  String GetLink_LinkToName() const override;
  bool Link_IsLinkedTo(StringView ALinkToName) const override;

  // --- quick view ---
  bool QView_HasQVSelectors(TQVSelectorList* List) const override;
  bool QView_SelectorParamChange(const String& SelectorName, const String& SelectorParam) override;
  TS_Stavix* QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) override;
  // Only for a range control bound to this element with the quick
  // configuration allowed.
  bool QView_PrepareConfigClass(TSClass_QVC_Elementar* Config) override;
  void QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction) override;
  void MFrameGetUsedObjects(std::vector<String>& Items) override;

  // --- editor operations ---
  void DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World, uint8_t ActCorner,
                int32_t ByX, int32_t ByY) override;
  void DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) override;
  void SetPosPoint(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) override;
  // A position point to the element's left-top corner.
  void PosPoint2XY(int32_t PosPX, int32_t PosPY, int32_t& AX, int32_t& AY) const;
  String TabList_GetInfoHint(uint8_t PropID) const override;
  void TabList_AddListItems(TS_Stavix* PropStavix, uint8_t PropID, std::vector<String>& List) const override;
  bool BuildParameterTree(TS_Stavix* PropStavix, uint8_t PropID, String& InfoHint,
                          TSClass_StavixTree& Tree) const override;

  // --- loading the values (for the picture calculation) ---
  void LoadSerieValues(TSClass_DataSeqSerie& Serie);
  void LoadValueTable(TSClass_DataSeqSerie& Serie, TSClass_StavixObject& Location, TSClass_Table& Dest,
                      const TSClass_DataSeqParam& Param, const String& FinalName, const TSClass_AngleParam* Angle,
                      const String& LabelMacro, bool ForLink);
  // The request's own cancel: the group's measurement data's, else that of
  // the request the thread works for (none: never cancelled).
  TMESCancel RequestCancel() const;

  // --- run-time fields (never stored) ---
  TSClass_StavixObject* FStatisticMasterSV = nullptr;
  StavixPtr<TSClass_LegendItems> FLegendItems;
  int32_t WertWide = 0;
  int32_t MinRightPlace = 0;
  int32_t CaptionPlaceHigh = 20;
  int32_t UsedArangedSeriesCount = 0;
  String SelectedMFrameObjectID;

 private:
  // The series drawn side by side and the column of one series or of all.
  void DrawColumn(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpGroup, const TWO_System& World,
                  TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render, int32_t SerieIndex, const TRect& Dest,
                  double TBeg, double TEnd, double OutScale);
  TSClass_DrawText* LabelText(const TFrameContext& C);
  StavixPtr<TSClass_DrawText> FLabelText;
};

// Adds the data-sequence element to the class registry (once) and registers
// the elevation reader of the layouts' multi-object frames.
void AddDrawDataSequenceClasses();

}  // namespace stavix
