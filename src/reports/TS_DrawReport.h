#pragma once
// The report element of a layout: it holds a report definition (through its
// report parameters), fills a grid from the objects of its frame, renders it
// and breaks the rendered lines into pages that fit the element's height.
// It answers the portal's table export as a report table element.
//
// Content (CreateElementPictures) and pages (CalcDraw) belong to the thread
// that prepares the layout; loops over frame objects poll the request's own
// cancel (that of the group's measurement data).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "boreholelogs/TS_LegendItems.h"
#include "core/TS_OBJ.h"
#include "graphics/SL_OBJ.h"
#include "graphics/TS_GraphicElementar.h"
#include "layouts/TS_ReportExport.h"
#include "model/TS_FieldDefs.h"  // TLTO_BuildFieldListOptions
#include "model/TS_Record.h"  // TSVO_InterpretationTypes
#include "reports/TS_GraphicDrawReport.h"
#include "reports/TS_Report.h"  // TGrfCalcReportType
#include "reports/TS_SReport.h"

namespace stavix {

class TSClass_Graphic;
class TSClass_MeasurementDescription;
class TSClass_MesdataInvidList;
class TSClass_ReportDataSource;
class TSClass_ReportParams;
class TSClass_StavixObject;
class TSClass_Table;

// The largest number of pages a report element breaks its lines into.
constexpr int32_t kReportMaxPages = 1000;
// CalcError of a report that needed more pages.
constexpr uint8_t kReportPageLimitError = 4;

// Breaks the rendered lines into pages of PageHeight: measure(i) measures
// line i (its height, width, page-break and caption fields). The repeated
// dynamic captions of an earlier run are removed first and inserted anew.
// Pages receives one line range per page; MaxWidth the widest line;
// FreeHeight the height left on the last page. False when a page beyond the
// page limit was needed (Pages then holds the pages made so far).
bool PaginateReportLines(TSClass_GraphicDrawReport& report, int32_t PageHeight, int32_t HeaderHeight1,
                         int32_t HeaderHeight2, const std::function<void(int)>& measure, TFlexPages& Pages,
                         int32_t& MaxWidth, int32_t& FreeHeight);

// The data-preparation options handed to the measurement data for each
// kind of report.
TSVO_InterpretationTypes ReportOptionsMergedStatistic();
TSVO_InterpretationTypes ReportOptionsQueryLabor();
TSVO_InterpretationTypes ReportOptionsPlausi();
TSVO_InterpretationTypes ReportOptionsLabor();
TSVO_InterpretationTypes ReportOptionsBasicMeasurement(const TSClass_ReportDataSource& source);
TSVO_InterpretationTypes ReportOptionsBasicQuery(const TSClass_ReportDataSource& source, bool columnsFromSource);
TSVO_InterpretationTypes ReportOptionsMergedQueryStatistic();

// Groups object ids of an object-id query: consecutive ids that agree in
// their first ten characters form one group; ids shorter than six
// characters or whose (at most four) characters after the sixth do not read
// as a number other than 0 are skipped. flush(prefix, number, group) is
// called per group in order.
void GroupReportObjectIDs(const std::vector<String>& ids,
                          const std::function<void(const String& prefix, int32_t number,
                                                   const std::vector<String>& group)>& flush);

// The macro parameters of the grain-size settings, in groups: the group's
// caption message and its items (macro, caption message).
struct TGrainParamItem {
  const char16_t* Macro;
  uint16_t Caption;
};
struct TGrainParamGroup {
  uint16_t Caption;
  std::vector<TGrainParamItem> Items;
};
const std::vector<TGrainParamGroup>& GrainParameterGroups();
// The groups as tree nodes (descriptor "CALCPARS", image 274), each item
// named by its macro.
void BuildGrainParameterTree(TSClass_StavixTree& tree);

class TSClass_DrawReport : public TSClass_GraphicElementar, public IReportTableElement {
  STAVIX_CLASS(TSClass_DrawReport, TSClass_GraphicElementar)
 public:
  ~TSClass_DrawReport() override;
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 71; }

  TSClass_ReportParams* ReportParams() const;
  // The report definition (none without report parameters).
  TSClass_Report* GetReport() const;

  // --- element operations ---
  String GetObjName() const override;
  void LoadSgnSymTabs(const String& ChangeSTAVDEF) override;
  void CreateElementPictures() override;
  void CalcDraw(gfx::DeviceContext* CalcDC) override;
  bool GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) override;
  int32_t GetPageC() const override;
  bool KeepInSectionBreakOff() const override { return CalcOK; }
  void GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const override;
  int32_t GetDataSourceType() const override;
  bool CanExportToExcel() const override { return CalcOK && HasPict(); }
  bool DisableMFrameObjektListWork() const override;
  // The element handles the selection parameter while it offers selectors,
  // a list comparison's lists when its report is one, and a measurement
  // program when its report has one.
  TS_Stavix* QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) override;
  // Fills a list-comparison or measurement-program control from the report.
  bool QView_PrepareConfigClass(TSClass_QVC_Elementar* Config) override;
  // Takes a control's lists or program into the report and recalculates the
  // element (a program only when the report changed).
  void QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction) override;
  // Variables 40 ("(": list group) and 41 (")": list name) of a list comparison.
  bool LOCVARS_AddInfoOK(int32_t LocVarType, TLTO_CalculatedLocTypeVars& CalcVars) override;
  // A data source "-> OldName" becomes "-> NewName"; a frame-query data
  // source is added to the list.
  void DATA_HandleFrameQueryNames(const String& OldName, const String& NewName, std::vector<String>* List) override;
  // The definition object the editor opens: a basic report's column
  // definition (its column list when the columns are set by hand), a
  // plug-in report's definition, a calculated report's settings of its kind
  // (the definition for no kind, the column list for list comparison,
  // statistics, laboratory and plausibility reports).
  TS_Stavix* TreeViewUI_DefaultClass() const override;
  // --- the editor's lists and trees (TS_DrawReportEditor.cpp) ---
  // The macro parameters the editor offers for a property of the report's
  // definition, by the class of the property's owner (the selectors, the
  // table selection, the texts, the links, the parameters of list
  // comparisons, statistics and laboratory lines, the grain main settings,
  // the plausibility rules); hint message 2715; always true.
  bool BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                          TSClass_StavixTree& tree) const override;
  // Message 2715: the lists are empty without a linked object.
  String TabList_GetInfoHint(uint8_t ident) const override;
  // The choices of a property: the data sources (the frame object's tables,
  // the inventory reports, the object-manager and frame queries), the data
  // types, the layer tables of a selector, the quick-view names of a layout.
  void TabList_AddListItems(TS_Stavix* PropStavix, uint8_t PropID, std::vector<String>& List) const override;
  // The parameters of the data source's final table (a data-sequence
  // summary, a data sequence, dynamic measurements, the head data or the
  // table with its version table), then with AddStammOverMes the object
  // type's head tables; AppendStammTabDesc names the head fields by table.
  void AddFinalDescParameters(TSClass_StavixTree& Tree, TLTO_BuildFieldListOptions TableOptions, bool AddStammOverMes,
                              bool AppendStammTabDesc) const;
  // A measured parameter's display name (the element base's).
  String GetParameterTVName(const String& ParamName) const override;
  // The line of a calculated basic report over a layer table under the
  // mouse: the final descriptor, the line's number (from 1, counted over the
  // rendered report) and its rectangle as drawn (below the heading row and
  // the alignment offsets).
  void GetRightInfo(const IGraphicElementPage* ThePage, TPoint MousePnt, TSL_RightInfo& RightInfo) override;
  // The selectors of the data source's pre-selection and table selection.
  bool QView_HasQVSelectors(TQVSelectorList* List) const override;
  bool QView_SelectorParamChange(const String& SelectorName, const String& SelectorParam) override;
  bool HasPict() const override;
  void PropertyChangeRedraw(TS_Stavix* Sender) override;
  void PropertyChangeCalcDraw(gfx::DeviceContext* CalcDC, TS_Stavix* Sender) override;
  void PropertyChangeCalcDrawPict(gfx::DeviceContext* CalcDC) override;
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  void DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World, uint8_t ActCorner,
                int32_t ByX, int32_t ByY) override;
  void SetExtention() override;
  void PORTAL_GetLinkMap(const TWO_System& World, TSClass_LinkMapItems& LinkMapItems) override;
  String PORTAL_RenderText() override;
  void LEGEND_FinalCalculation() override;
  TSClass_LegendItems* LEGEND_GetItems() const override { return FLegendItems.get(); }

  // --- report operations ---
  bool CanDrawReport() const;
  bool DrawHeadersWithoutData() const;
  // The report page of the graphic's active page; false when it has none.
  bool CheckDrawReport(int32_t& DrawPage) const;
  // The page y of the bottom of the last line shown on the page.
  int32_t GetPagePictEnd(int32_t PageNumber) const;
  bool IsMergeAllMFrameObjectsStatistic() const;
  uint8_t GetDataSourceInvType() const;
  // Replaces the report's columns by one column per macro text.
  void DATA_DefineCols(const std::vector<String>& Macros);
  // The rendered report of the last calculation (none before).
  TSClass_GraphicDrawReport* GetGraphicDrawReport() const { return FGraphicDrawReport.get(); }

  // --- report table element ---
  String ReportElementName() const override;
  bool ReportDrawHeader() const override;
  std::vector<TReportExportColumn> ReportColumns() const override;
  const IRenderedReportTable* GraphicDrawReport() const override { return FGraphicDrawReport.get(); }
  // The element's AGS lines: its header block while ColumnCount is 0, then
  // its data lines (AGS 3 lines continued).
  void IntExportToAGS(std::vector<String>& List, int32_t& ColumnCount, bool IsAGS40) const override;

  // --- data loading per object (TS_DrawReportData.cpp); results owned by the caller ---
  // The grid of one result table (none without a table, the group's
  // measurement data or a report): the report's columns, or columns defined
  // from the table's fields, computed by the group's measurement data.
  StavixPtr<TSClass_SReport> CreateSReportFromTable(TSClass_StavixObject* Obj, TSClass_Table* Table,
                                                    const std::vector<String>* INVIDList, uint8_t Trc);
  // The rendered report of the plug-in the report names (none without a
  // plug-in name, for an unknown plug-in, a Null result or a failure);
  // LastPluginError holds the error text of this call.
  StavixPtr<TSClass_GraphicDrawReport> CreatePluginReport();
  StavixPtr<TSClass_SReport> CreateFrameReport();
  StavixPtr<TSClass_SReport> CreateQueryReport();
  virtual StavixPtr<TSClass_SReport> CreateObjectReport(TSClass_StavixObject* Obj, std::vector<String>& INVIDList,
                                                const String& FrameObjectID, TSQResultObjectType FrameObjectType,
                                                TSClass_SQSingleQuery* Query);
  bool GetObjectIDsFromQuery(TSQResultObjectType FrameObjectType, const String& FrameObjectID,
                             std::vector<String>& List);
  StavixPtr<TSClass_SReport> CreateMergedStatisticReport();
  StavixPtr<TSClass_SReport> CreateMergedTableStatisticReport();
  StavixPtr<TSClass_GraphicDrawReport> CalculateFrameYearStatistic();
  StavixPtr<TSClass_GraphicDrawReport> CalculateYearStatistic(const TSClass_MeasurementDescription& Description,
                                                              const std::vector<String>& INVIDList);
  StavixPtr<TSClass_GraphicDrawReport> CreateYearStatisticReport(const TSClass_MeasurementDescription& Description,
                                                                 const std::vector<String>& DataTypes,
                                                                 const std::vector<String>& INVIDList);
  TSClass_MesdataInvidList* LoadGrainData(const std::vector<String>& INVIDList);
  StavixPtr<TSClass_GraphicDrawReport> CreateGrainReport(const std::vector<String>& INVIDList,
                                                         TGrfCalcReportType Kind, int GRZResultIndex);

  // --- run-time fields ---
  StavixPtr<TSClass_GraphicDrawReport> FGraphicDrawReport;
  std::unique_ptr<TFlexPages> FlexPages;
  StavixPtr<TSClass_LegendItems> FLegendItems;
  String LastPluginError;
  int32_t HorizontalAlignOffset = 0;
  int32_t VerticalAlignOffset = 0;

 private:
  // One pass of the report calculation.
  void CalculateReport(bool& colWidthsPrepared);
  // Renders the grid into a new rendered report (nothing without a grid).
  void RenderGrid(const TSClass_SReport* grid, bool& colWidthsPrepared);
  // Adds the report of one object to the grid so far.
  void AddObjectReport(StavixPtr<TSClass_SReport>& grid, TSClass_StavixObject* Obj, std::vector<String>& INVIDList,
                       const String& FrameObjectID, TSQResultObjectType FrameObjectType,
                       TSClass_SQSingleQuery* Query);
  void ProcessFrameObject(StavixPtr<TSClass_SReport>& grid, TSClass_StavixObject* Obj,
                          std::vector<String>& INVIDList, const String& FrameObjectID,
                          TSQResultObjectType FrameObjectType, TSClass_SQSingleQuery* Query);
  // The request's cancel, polled by the loops over objects.
  bool Cancelled() const;
  // The loaded frame object number `index` with the ids of its inventory
  // items of the data source's kinds in `list`; none when it is not loaded.
  TSClass_StavixObject* LoadedSourceObject(int32_t index, int32_t sourceType, const TSClass_ReportDataSource* source,
                                           TGroupINVIDList& list);
};

void AddDrawReportClasses();

// A report computed for a document (its REPORT_CalculateResults): a new
// multi-object frame at the end of the document holds a new report element
// reading the data source, one column per macro; the document's first
// frames take SOMClass (SetObjectToFirstFrame), and the rendered report's
// lines are appended to AResultList with "," between the cells, every ","
// of the cells' texts written as "." (so "1,5;x" becomes "1.5,x"). Answers
// the report element, which stays in the document, as does the frame when
// the calculation fails.
TSClass_DrawReport* REPORT_CalculateResults(TSClass_Graphic& Graphic, TS_Stavix* SOMClass,
                                            const String& ADataSourceDesc,
                                            const std::vector<String>& AMacroCollection,
                                            std::vector<String>& AResultList);
// The same into a table: one record per rendered line, field i holding the
// text of cell i (the texts as they are).
TSClass_DrawReport* REPORT_CalculateResults(TSClass_Graphic& Graphic, TS_Stavix* SOMClass,
                                            const String& ADataSourceDesc,
                                            const std::vector<String>& AMacroCollection,
                                            TSClass_Table& AResultTable);

}  // namespace stavix
