/*
 * Calculates a report, splits it into pages and draws it as an element of a graphic.
 * CreateElementPictures fills FGraphicDrawReport with finished lines, and CalcDraw then measures
 * them, fills FlexPages and sets CalcOK; drawing, link map and hit testing read these results
 * through one shared context. The lines must therefore exist before CalcDraw runs, and CalcDraw
 * must have run before the pages are used. A property change either repeats the whole calculation
 * or only refreshes columns and header in the finished lines. The quick-view methods pass settings
 * between the report and its controls.
 */
#include "reports/TS_DrawReport.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "boreholelogs/TS_LegendItems.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "core/TS_StringList.h"
#include "model/TS_FieldDef.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "measurements/TS_MesdataInvidList.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_QuickViewControl.h"
#include "graphics/World.h"
#include "layouts/TS_QuickViewControls.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_Selector.h"
#include "reports/TS_DrawReportDraw.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportColsDef.h"
#include "reports/TS_ReportDataSource.h"
#include "reports/TS_ReportFooter.h"
#include "reports/TS_ReportParams.h"
#include "reports/TS_ReportPluginCall.h"
#include "reports/TS_ReportStat.h"
#include "reports/TS_ListComparison.h"
#include "reports/TS_ReportLabor.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementDataType.h"
#include "queries/TS_SQResult.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DrawReport, TSClass_GraphicElementar)

// ----------------------------------------------------------------------------- pagination

namespace {

// Ends the current page before line i and starts a new one at i; false at the page limit.
bool StartNewPage(TFlexPages& pages, int i) {
  // The open page is closed before the limit is tested, so even when this returns false the last
  // range ends at the line before i.
  if (!pages.PagePictures.empty()) pages.PagePictures.back()->EndPic = i - 1;
  if (pages.PageCount >= kReportMaxPages) return false;
  ++pages.PageCount;
  pages.PagePictures.push_back(std::make_unique<TPagePictRange>(i, i));
  return true;
}

}  // namespace

bool PaginateReportLines(TSClass_GraphicDrawReport& report, int32_t PageHeight, int32_t HeaderHeight1,
                         int32_t HeaderHeight2, const std::function<void(int)>& measure, TFlexPages& Pages,
                         int32_t& MaxWidth, int32_t& FreeHeight) {
  Pages.Clear();
  Pages.PagePictures.push_back(std::make_unique<TPagePictRange>(0, 0));
  // Caption copies inserted by an earlier run are removed first; otherwise each new pagination
  // would add further copies to the same lines.
  report.RemoveInsertedDynCaptions();
  TSClass_SReportLines& lines = *report.Lines();
  int32_t used = HeaderHeight1;
  bool firstOnPage = true;
  int lastCaption = -1;
  int i = 0;
  while (i < lines.LineCount()) {
    measure(i);
    TSClass_SReportLine* line = lines.Line(i);
    MaxWidth = std::max(MaxWidth, line->GraphicLineWidth);
    // The index stays valid after an insertion, because copies go in at line i, behind the
    // remembered caption.
    if (line->IsRepeatDynCaption) lastCaption = i;
    if (line->IsNewPageLine) {
      // the break line opens the next page; a last break line starts none
      if (i < lines.LineCount() - 1) {
        if (!StartNewPage(Pages, i)) return false;
        // The break line belongs to the new page but adds no height, so the page still counts as
        // having no first line.
        used = HeaderHeight2;
        firstOnPage = true;
      }
      ++i;
      continue;
    }
    // A page that begins in the middle of a captioned block gets a copy of the last repeating
    // caption. A page that begins with a caption of its own needs none.
    if (firstOnPage && lastCaption != -1 && !line->IsDynCaption) {
      const TSClass_SReportLine* caption = lines.Line(lastCaption);
      TSClass_SReportLine* copy = lines.InsertLine(i);
      copy->AssignClass(caption);
      copy->InsertedDynCaption = true;
      used += copy->GraphicLineHeight;
      // The insertion moved the current line to i + 1, so the index advances and the line is
      // fetched again; the rest of this pass still handles the same line.
      ++i;
      line = lines.Line(i);
    }
    // A line higher than a whole page is cut to the page height, as it cannot be continued on the
    // next page.
    if (line->GraphicLineHeight > PageHeight) line->GraphicLineHeight = PageHeight;
    used += line->GraphicLineHeight;
    // The first line of a page is accepted even when header and line together exceed the height.
    // Without this the same line would open one new page after another until the page limit.
    if (used <= PageHeight || firstOnPage) {
      firstOnPage = false;
      ++i;
      continue;
    }
    if (!StartNewPage(Pages, i)) return false;
    used = HeaderHeight2;
    firstOnPage = true;  // line i again, measured anew
  }
  if (!Pages.PagePictures.empty()) Pages.PagePictures.back()->EndPic = lines.LineCount() - 1;
  // This is the room left on the last page. CalcDraw uses it for the vertical alignment, and only
  // when there is a single page.
  FreeHeight = PageHeight - used;
  return true;
}

// ----------------------------------------------------------------------------- object

TSClass_DrawReport::~TSClass_DrawReport() = default;

void TSClass_DrawReport::InitProperties() {
  // This calls TS_Stavix directly instead of inherited, bypassing any version in
  // TSClass_GraphicElementar; both child objects of the element are set up here.
  TS_Stavix::InitProperties();
  InitStavixClass<TSClass_GraphicBasic>(1, 1);
  InitStavixClass<TSClass_ReportParams>(2, 2);
}

void TSClass_DrawReport::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FGraphicDrawReport.reset();
  // CalcDraw uses FlexPages without testing it, so this must have run before any calculation.
  FlexPages = std::make_unique<TFlexPages>();
  FLegendItems = TS_Stavix::CreateRoot<TSClass_LegendItems>();
  LastPluginError.clear();
  HorizontalAlignOffset = VerticalAlignOffset = 0;
}

void TSClass_DrawReport::FreeRuntimeFields() {
  // The element's own run-time objects go first and the inherited ones last, the reverse of the
  // order in InitRuntimeFields.
  FGraphicDrawReport.reset();
  FlexPages.reset();
  FLegendItems.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_DrawReport::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_ELTable);
}

String TSClass_DrawReport::GetUserClassName() const {
  return ElementNameOr(3033);
}

String TSClass_DrawReport::GetObjName() const { return GetMessage(3033); }

TSClass_ReportParams* TSClass_DrawReport::ReportParams() const { return GetChild<TSClass_ReportParams>(2); }

TSClass_Report* TSClass_DrawReport::GetReport() const {
  const TSClass_ReportParams* params = ReportParams();
  // The result is null when the parameters are missing or hold no report, so callers have to test
  // it.
  return params ? params->GetReport() : nullptr;
}

void TSClass_DrawReport::LoadSgnSymTabs(const String& ChangeSTAVDEF) {
  if (TSClass_ReportParams* params = ReportParams()) params->LoadSgnSymTabs(ChangeSTAVDEF);
}

bool TSClass_DrawReport::HasPict() const { return FGraphicDrawReport && FGraphicDrawReport->LineCount() > 0; }

// Stricter than HasPict in one way and looser in another: CalcDraw must have succeeded, but the
// number of lines is not asked. After a page overflow HasPict is true and this is false.
bool TSClass_DrawReport::CanDrawReport() const { return CalcOK && FGraphicDrawReport; }

bool TSClass_DrawReport::DrawHeadersWithoutData() const {
  const TSClass_Report* report = GetReport();
  const TSClass_SReportHeader* header = report ? report->ReportHeader() : nullptr;
  return header && header->HeaderWithoutData();
}

bool TSClass_DrawReport::IsMergeAllMFrameObjectsStatistic() const {
  const TSClass_Report* report = GetReport();
  return INFO_IsPartOfMFrame() && report && report->UseMergedMFrameStatistic();
}

bool TSClass_DrawReport::DisableMFrameObjektListWork() const {
  const TSClass_Report* report = GetReport();
  return report && report->IsBasic() && report->IsReportQuery() && INFO_IsPartOfMFrame();
}

namespace {

// The base of the report's list comparison; none for another report.
TSClass_ListComparisonBase* ListComparisonBaseOf(const TSClass_Report* report) {
  if (!report || !report->IsListComparison()) return nullptr;
  TS_Stavix* lc = report->ListComparison();
  TSClass_ListComparison* list = lc ? lc->As<TSClass_ListComparison>() : nullptr;
  return list ? list->Base() : nullptr;
}

}  // namespace

TS_Stavix* TSClass_DrawReport::QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) {
  if (!Config) return nullptr;
  const TSClass_Report* report = GetReport();
  if (Config->Is<TSClass_QVC_ListComparison>()) return report && report->IsListComparison() ? this : nullptr;
  if (Config->Is<TSClass_QVC_MesProgram>()) {
    String dataType, program;
    bool withDataType = false;
    // Only the yes or no of GetMesProgram counts here; the values it fills in are dropped and read
    // again in QView_PrepareConfigClass.
    return report && report->GetMesProgram(dataType, program, withDataType) ? this : nullptr;
  }
  // The selection parameter (class 500), while the report offers selectors.
  const TS_ClassInfo* selection = GetStavixClass(500);
  if (selection && Config->InheritsFrom(*selection) && QView_HasQVSelectors(nullptr)) return this;
  return nullptr;
}

bool TSClass_DrawReport::QView_PrepareConfigClass(TSClass_QVC_Elementar* Config) {
  if (!Config) return false;
  const TSClass_Report* report = GetReport();
  if (auto* lc = Config->As<TSClass_QVC_ListComparison>()) {
    // The control is filled only when the report really has a list comparison. The result is true
    // either way, because it tells that the control's kind is known, not that values were found.
    if (const TSClass_ListComparisonBase* base = ListComparisonBaseOf(report)) {
      lc->DataType = base->DataType();
      lc->SetListGroup(base->ListGroup());
      lc->SetListname(base->Listname());
    }
    return true;
  }
  if (auto* mp = Config->As<TSClass_QVC_MesProgram>()) {
    String dataType, program;
    bool withDataType = false;
    if (report) report->GetMesProgram(dataType, program, withDataType);
    mp->SetDatType(dataType);
    mp->SetMesProgram(program);
    mp->WithDatTypeSelect = withDataType;
    return true;
  }
  return false;
}

void TSClass_DrawReport::QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction) {
  (void)TheAction;
  if (!Config) return;
  TSClass_Report* report = GetReport();
  if (const auto* lc = Config->As<TSClass_QVC_ListComparison>()) {
    TSClass_ListComparisonBase* base = ListComparisonBaseOf(report);
    if (!base) return;
    base->SetListGroup(lc->ListGroup());
    base->SetListname(lc->Listname());
    // The new list takes effect only through a new calculation, so the pictures are built again
    // after both values are set.
    CreateElementPicturesCalcDrawDC();
  } else if (const auto* mp = Config->As<TSClass_QVC_MesProgram>()) {
    // SetMesProgram decides whether a recalculation follows; when it returns false the present
    // picture stays.
    if (report && report->SetMesProgram(mp->DatType(), mp->MesProgram())) CreateElementPicturesCalcDrawDC();
  }
}

bool TSClass_DrawReport::LOCVARS_AddInfoOK(int32_t LocVarType, TLTO_CalculatedLocTypeVars& CalcVars) {
  if (LocVarType != u'(' && LocVarType != u')') return false;
  const TSClass_ListComparisonBase* base = ListComparisonBaseOf(GetReport());
  if (!base) return false;
  // The opening parenthesis stands for the list group and the closing one for the list name; other
  // variable types were turned away above.
  CalcVars.Items.push_back(TLTO_CalculatedLocTypeVar{LocVarType, LocVarType == u'(' ? base->ListGroup()
                                                                                    : base->Listname()});
  return true;
}

void TSClass_DrawReport::DATA_HandleFrameQueryNames(const String& OldName, const String& NewName,
                                                    std::vector<String>* List) {
  const TSClass_Report* report = GetReport();
  TSClass_ReportDataSource* source = report ? report->ReportDataSource() : nullptr;
  if (!source) return;
  const String current = source->FullDataSource();
  // The blank after the arrow is part of the test: "-> Name" refers to a query of the frame, while
  // sources such as "->SMPREP" have no blank and are left alone.
  if (!current.starts_with(u"-> ")) return;
  // The frame finds its queries by name in any letter case, so the rename
  // follows a data source written in another case too.
  if (!OldName.empty() && SameText(current, u"-> " + OldName)) source->SetDataSource(u"-> " + NewName);
  // The source is read again, so the list receives the name as it is after a rename.
  if (List) List->push_back(source->FullDataSource());
}

TS_Stavix* TSClass_DrawReport::TreeViewUI_DefaultClass() const {
  TSClass_Report* report = GetReport();
  if (!report) return nullptr;
  // The plugin test comes first, then the calculated kinds; the column definition is considered
  // only for the remaining reports.
  if (report->IsReportPlugin()) return report;
  if (report->IsCalculated()) {
    switch (report->CalcReportType()) {
      case grfcrp_unknown:
        return report;
      case grfcrp_YearStatistic:
        return report->ReportYearStat();
      case grfcrp_GrainF:
        return report->ReportGrainConfigF();
      case grfcrp_GrainA:
        return report->ReportGrainConfigA();
      case grfcrp_GrainMain:
        return report->ReportGrainConfigMain();
      case grfcrp_GrainFPre:
        return report->ReportGrainConfigFPre();
      default:
        return report->ReportCols();
    }
  }
  TS_Stavix* defStavix = report->ReportColsDef();
  const TSClass_ReportColsDef* def = defStavix ? defStavix->As<TSClass_ReportColsDef>() : nullptr;
  // Columns defined by hand are edited in the column list itself, so the definition object is
  // returned only for the other definition types.
  if (def && def->ColumDefinitionType() != TReportColumDefinitionType::rcdft_Manually) return defStavix;
  return report->ReportCols();
}

const std::vector<TGrainParamGroup>& GrainParameterGroups() {
  // The groups are built once, on the first call, and live until the program ends, so callers may
  // keep the reference.
  static const std::vector<TGrainParamGroup> groups = [] {
    const std::vector<TGrainParamItem> sieve = {
        {u"%GRAINWetMassF", 5313},    {u"%GRAINWaterPercent", 5314}, {u"%GRAINSampleMassF", 4801},
        {u"%GRAINDryMassF", 5798},    {u"%GRAINRemainderF", 4803},   {u"%GRAINLossF", 4804},
        {u"%GRAINLargestGrainFPre", 4805}};
    // The sieve items appear under two captions, 5695 and 5413, with the same macros; a change to
    // that list affects both groups.
    return std::vector<TGrainParamGroup>{
        {3308,
         {{u"%GRAININDICATORS", 5404}, {u"%GRAINKeyName", 5412},     {u"%GRAIN_U", 5405},
          {u"%GRAIN_C", 5411},         {u"%GRAINKf_Beyer", 5406},    {u"%GRAINKf_BeyerLagerung", 8378},
          {u"%GRAINKf_Hazen", 5407},   {u"%GRAINKf_Seelheim", 5409}, {u"%GRAINKf_USBR", 5408},
          {u"%GRAINExNr", 5319},       {u"%GRAINExType", 5321},      {u"%GRAINExPerson", 5322},
          {u"%GRAINAccDate", 5323},    {u"%GRAINExDate", 5324},      {u"%GRAINComment", 1825},
          {u"%GRAINSoilType", 1822},   {u"%GRAINd10", 5391},         {u"%GRAINd30", 5392},
          {u"%GRAINd50", 5602},        {u"%GRAINd60", 5393},         {u"%GRAINd90", 5603}}},
        {5695, sieve},
        {5413, sieve},
        {5427,
         {{u"%GRAINAreometerName", 5780},        {u"%GRAINAreometerVolume", 5787},
          {u"%GRAINAreometerSquare", 5789},      {u"%GRAINAreometerLengthBody", 5790},
          {u"%GRAINAreometerLengthScale", 5786}, {u"%GRAINAreometerDiffBodyScale", 5307},
          {u"%GRAINAreometerConst", 5783},       {u"%GRAINDispersion", 5797},
          {u"%GRAINDryMassA", 4813},             {u"%GRAINMuA", 5470},
          {u"%GRAINDensity", 4817}}},
        {5674,
         {{u"%GRAINDg", 5678}, {u"%GRAINFg", 5679}, {u"%GRAINDs", 5680}, {u"%GRAINKorngrp", 5681},
          {u"%GRAINDIN18196", 9245}}},
    };
  }();
  return groups;
}

void BuildGrainParameterTree(TSClass_StavixTree& tree) {
  for (const TGrainParamGroup& g : GrainParameterGroups()) {
    TSClass_StavixTreeNode* group = tree.AddNameDescriptorNode(nullptr, g.Caption, nullptr, 274, u"CALCPARS");
    for (const TGrainParamItem& item : g.Items)
      tree.AddNameDescriptorNode(group, item.Caption, nullptr, 274, String(item.Macro));
  }
}

String TSClass_DrawReport::TabList_GetInfoHint(uint8_t ident) const {
  (void)ident;
  // "This list contains no values, when the current graphic element is not linked to an object."
  return GetMessage(2715);
}

bool TSClass_DrawReport::QView_HasQVSelectors(TQVSelectorList* List) const {
  const TSClass_Report* report = GetReport();
  const TSClass_ReportDataSource* source = report ? report->ReportDataSource() : nullptr;
  // A null List is passed through, which lets QView_IAmQVClassHandler ask whether there are
  // selectors without collecting them.
  return source && source->HasQVSelectors(List);
}

bool TSClass_DrawReport::QView_SelectorParamChange(const String& SelectorName, const String& SelectorParam) {
  TSClass_Report* report = GetReport();
  TSClass_ReportDataSource* source = report ? report->ReportDataSource() : nullptr;
  return source && source->HasChangedQVSelectors(SelectorName, SelectorParam);
}

void TSClass_DrawReport::DATA_DefineCols(const std::vector<String>& Macros) {
  // The stavix:: qualifier is needed: without it the name would find this member function, which
  // hides the free function of the same name.
  if (TSClass_Report* report = GetReport()) stavix::DATA_DefineCols(*report, Macros);
}

// ----------------------------------------------------------------------------- content

void TSClass_DrawReport::RenderGrid(const TSClass_SReport* grid, bool& colWidthsPrepared) {
  // Without a grid FGraphicDrawReport is not touched; CalculateReport has already reset it, so the
  // element then has no lines.
  if (!grid) return;
  TSClass_Report* report = GetReport();
  if (!report) return;
  // The flag belongs to the caller and outlives this call, so a loop over several selector values
  // prepares the column widths only for its first grid.
  if (!colWidthsPrepared) {
    report->PrepareColWide();
    colWidthsPrepared = true;
  }
  auto rendered = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
  rendered->GenerateFromSReport(*grid, *report->ReportCols(), report->ReportHeader());
  // Footers are added only to basic reports and the calculated statistic. They follow
  // GenerateFromSReport because they are added to the lines it has made.
  if (report->IsBasic() || (report->IsCalculated() && report->CalcReportType() == grfcrp_Statistic)) {
    if (const auto* top = dynamic_cast<const TSClass_ReportFooter*>(report->ReportTopFooter()))
      rendered->AddFooter(*top, *report->ReportCols(), false);
    if (const auto* bottom = dynamic_cast<const TSClass_ReportFooter*>(report->ReportBottomFooter()))
      rendered->AddFooter(*bottom, *report->ReportCols(), true);
  }
  // The finished report is handed over last, so an exception while rendering leaves no half-built
  // lines in the field.
  FGraphicDrawReport = std::move(rendered);
}

void TSClass_DrawReport::CalculateReport(bool& colWidthsPrepared) {
  TSClass_Report* report = GetReport();
  if (!report) return;
  // The preparations for list comparison, statistic and laboratory reports come before any grid is
  // made, so that the grid is calculated with the parameters they set.
  if (report->IsListComparison())
    if (auto* lv = dynamic_cast<TSClass_ListComparison*>(report->ListComparison())) lv->CheckAutoParams();
  if (report->IsReportStatistic())
    if (auto* stat = dynamic_cast<TSClass_ReportStat*>(report->ReportStat())) {
      stat->CheckAutoParams();
      // the statistics poll the request's own cancel
      stat->SetCancel([this] { return Cancelled(); });
    }
  if (report->IsLaborReport())
    if (auto* labor = dynamic_cast<TSClass_ReportLabor*>(report->ReportLabor())) labor->PrepareListCompareReferences();
  // Dropping the old lines here means that every early return below leaves the element without a
  // picture instead of with an outdated one.
  FGraphicDrawReport.reset();
  StavixPtr<TSClass_SReport> grid;
  if (INFO_IsPartOfMFrame()) {
    const TSClass_ReportDataSource* source = report->ReportDataSource();
    if (report->IsReportYearStatistic()) {
      // The year statistic yields finished lines, not a grid, so it skips RenderGrid and returns.
      FGraphicDrawReport = CalculateFrameYearStatistic();
      return;
    }
    if (report->IsReportGesamtStatistic()) {
      grid = source && source->IsReportBaseAndQueryStatistic() ? CreateMergedTableStatisticReport()
                                                               : CreateMergedStatisticReport();
    } else if (report->IsReportQuery()) {
      // One query report covers the frame only when the object count is not one, the report is
      // basic and the source does not use sequence object IDs. If any of these fails, the frame
      // report is used, as for other kinds.
      if (MFrameObjectCount() != 1 && report->IsBasic() && !(source && source->UseSequenceObjectIDs()))
        grid = CreateQueryReport();
      else
        grid = CreateFrameReport();
    } else {
      grid = CreateFrameReport();
    }
    RenderGrid(grid.get(), colWidthsPrepared);
    return;
  }
  // Outside a multiple frame these two kinds work on a list of object IDs and need a database, a
  // measurement description and a loaded frame object; if one is missing, no lines are made.
  if (report->IsReportYearStatistic() || report->IsReportGrain()) {
    if (!INFO_GetDatabase()) return;
    const TSClass_MeasurementDescription* description = INFO_GetINV();
    if (!description || !GetLoadedFrameObject()) return;
    const TSClass_ReportDataSource* source = report->ReportDataSource();
    TGroupINVIDList list;
    TSQResultObjectType type = TSQResultObjectType::tmofot_location;
    String frameObjectID;
    GetINVIDListFromGroup(GetDataSourceType(), list, source ? source->INVArten() : String(),
                          source ? source->INVArtenField() : String(), source && source->INVArtenExcl(), type,
                          frameObjectID);
    std::vector<String> ids;
    // Only the first part of each entry, the ID, goes on to the calculations.
    for (const auto& entry : list) ids.push_back(entry.first);
    if (report->IsReportYearStatistic()) {
      FGraphicDrawReport = CalculateYearStatistic(*description, ids);
      return;
    }
    const TSClass_MeasurementDataType* grain = description->FindDataType(u"G78");
    // The grain report needs the position of the field GRZRESULT in data type G78. A missing data
    // type and a missing field both give -1 and end the calculation without lines.
    const int index = grain ? grain->FIELDDEFS_DATTYPE_FindFieldIndex(u"GRZRESULT") : -1;
    if (index < 0) return;
    FGraphicDrawReport = CreateGrainReport(ids, report->CalcReportType(), index);
    return;
  }
  grid = CreateFrameReport();
  RenderGrid(grid.get(), colWidthsPrepared);
}

StavixPtr<TSClass_GraphicDrawReport> TSClass_DrawReport::CreatePluginReport() {
  LastPluginError.clear();
  const TSClass_Report* report = GetReport();
  if (!report) return nullptr;
  // The error text is cleared above and passed on to be filled, and GetProblemInfo shows it when
  // the plugin produced no lines.
  return stavix::CreatePluginReport(*this, *report, LastPluginError);
}

// Builds the lines in one of three ways: from a plugin, from a single calculation, or from one
// calculation for each value of a loop selector, joined into one report. Any earlier result is
// dropped first, so a failed run shows nothing old.
void TSClass_DrawReport::CreateElementPictures() {
  FGraphicDrawReport.reset();
  TSClass_Report* report = GetReport();
  if (!report) return;
  report->ReportCols()->ResetTitleTranslation();
  if (report->IsReportPlugin()) {
    FGraphicDrawReport = CreatePluginReport();
  } else {
    // Only reports that are not plugins need the group's measurement data. When it cannot be had,
    // the method ends here, before the row-count macro and the legend are handled.
    if (!GetMessDataFromGroup()) return;
    bool colWidthsPrepared = false;
    TSClass_ReportDataSource* source = report->ReportDataSource();
    TSClass_PreSelection* preSelection = source ? source->PreSelection() : nullptr;
    auto loopList = TS_Stavix::CreateRoot<TSClass_StringList>();
    // The call does two things: it returns the selector to loop over, or null, and it fills
    // loopList with the values.
    TSClass_Selector* loopSelector = preSelection ? preSelection->GetLOOPSelection(*loopList) : nullptr;
    if (loopSelector) {
      // the quick-view instance of the selector shows each loop value in turn
      IGraphicQVSelector* found = QView_FindSelectorInstance(loopSelector->SelectorName());
      TSClass_Selector* instance = found ? found->Selector() : nullptr;
      const String savedParam = instance ? instance->SelectorDefaultParam() : String();
      // A full copy is kept because SetLOOPSelection changes the pre-selection itself on each
      // pass; without it the report's settings would stay at the last loop value.
      StavixPtr<TS_Stavix> savedPreSelection = preSelection->CreateCopy();
      StavixPtr<TSClass_GraphicDrawReport> result;
      // Puts back both the selector's parameter and the pre-selection. It is called on the normal
      // way out and before an exception is passed on, so a failed pass cannot leave a loop value
      // in the settings.
      auto restore = [&] {
        if (instance) instance->SetSelectorDefaultParam(savedParam);
        preSelection->AssignClass(savedPreSelection.get());
      };
      try {
        for (int k = 0; k < loopList->LineCount(); ++k) {
          const String entry = loopList->GetString(k);
          preSelection->SetLOOPSelection(entry);
          if (instance) {
            const size_t tab = entry.find(u'\t');
            // The parameter is the text behind the first tab: an entry of "Well", a tab and "B12"
            // sets B12. An entry without a tab sets an empty parameter.
            instance->SetSelectorDefaultParam(tab == String::npos ? String() : entry.substr(tab + 1));
          }
          CalculateReport(colWidthsPrepared);
          // A value without a result is skipped and the loop goes on. The first result is kept
          // whole, and later ones contribute only their lines.
          if (!FGraphicDrawReport) continue;
          if (!result)
            result = std::move(FGraphicDrawReport);
          else
            result->AddLines(*FGraphicDrawReport->Lines());
          FGraphicDrawReport.reset();
        }
      } catch (...) {
        restore();
        throw;
      }
      restore();
      // When no pass gave a result, or the list was empty, this leaves the element without lines.
      FGraphicDrawReport = std::move(result);
    } else {
      CalculateReport(colWidthsPrepared);
    }
  }
  // This has to wait until the passes are joined, so that the macro is handled on the complete set
  // of lines and not on each part.
  if (FGraphicDrawReport) FGraphicDrawReport->ParseRowCountMacro();
  LEGEND_FinalCalculation();
}

// ----------------------------------------------------------------------------- pages

void TSClass_DrawReport::CalcDraw(gfx::DeviceContext* CalcDC) {
  // Everything starts as failed and without pages. CalcOK becomes true only after a successful
  // pagination, so an element without lines or without a device stays not drawable.
  CalcOK = false;
  CalcError = 0;
  FlexPages->Clear();
  TSClass_Report* report = GetReport();
  TSClass_GraphicBasic* basic = Basic();
  if (report) {
    // Widths are prepared first, and the finished lines then take over the column values before
    // anything is measured with them.
    report->PrepareColWide();
    if (FGraphicDrawReport) FGraphicDrawReport->RefreshColumnDefaults(*report->ReportCols());
  }
  if (report && basic && HasPict() && CalcDC) {
    const TWO_System world = TWO_System::CreatePage(GetGraphPageFX(), GetGraphPageFY());
    auto text = TS_Stavix::CreateRoot<TSClass_DrawText>();
    const TSClass_ReportLayout* layout = report->ReportLayout();
    const TRect margins{layout->LeftMargin(), layout->TopMargin(), layout->RightMargin(), layout->BottomMargin()};
    int32_t maxWidth = 0;
    int32_t freeHeight = 0;
    // Both header heights must be known before the pagination, as they are the starting heights of
    // the first page and the following pages.
    FGraphicDrawReport->CalculateHeaderHeight(*text, world, *CalcDC, margins);
    TSClass_GraphicDrawReport& rendered = *FGraphicDrawReport;
    const bool fits = PaginateReportLines(
        rendered, basic->YWide(), rendered.HeaderHeight1, rendered.HeaderHeight2,
        [&](int i) { rendered.CalculateSizeOfLine(i, *text, margins, *CalcDC, world); }, *FlexPages, maxWidth,
        freeHeight);
    // Hitting the page limit keeps the lines but leaves CalcOK false, which is how GetProblemInfo
    // can tell this case from a report without data.
    if (!fits) CalcError = kReportPageLimitError;
    CalcOK = CalcError == 0;
    // The element becomes as wide as its widest line; 50 is the fallback when no line has a width.
    basic->SetXWide(maxWidth < 1 ? 50 : maxWidth);

    HorizontalAlignOffset = 0;
    const TSClass_ReportColsDef* colsDef = ReportColsDefOf(*report);
    if (report->IsBasic() && colsDef && !colsDef->UseReportWidthFixed() &&
        colsDef->ReportHorizontalAlign() != TReportHorizontalAlign::rha_Left) {
      const TSClass_ReportCols& cols = *report->ReportCols();
      // Empty columns free part of the width, and the report is shifted by it. Two empty columns
      // of 30 and 50 free 80, so the offset is 40 when centered and 80 otherwise. Left-aligned
      // reports and those with a fixed width are not shifted.
      int32_t removed = 0;
      for (int c = 0; c < cols.ColCount(); ++c)
        if (cols.Col(c)->ColParams()->IsEmptyColumn) removed += cols.Col(c)->ColParams()->ColWideDynamic;
      HorizontalAlignOffset =
          colsDef->ReportHorizontalAlign() == TReportHorizontalAlign::rha_Center ? removed / 2 : removed;
    }
    VerticalAlignOffset = 0;
    // The vertical shift applies to a basic report that fits on exactly one page. With 60 units
    // free it moves down by 30 when centered and by 60 when set to the bottom.
    if (fits && report->IsBasic() && FlexPages->PageCount == 1 && colsDef &&
        colsDef->ReportVerticalAlign() != TReportVerticalAlign::rva_Top)
      VerticalAlignOffset =
          colsDef->ReportVerticalAlign() == TReportVerticalAlign::rva_Center ? freeHeight / 2 : freeHeight;
  } else if (report && basic && DrawHeadersWithoutData()) {
    // Without lines the width comes from the columns, so that the header can still be shown;
    // CalcOK stays false in this branch.
    const int32_t sum = report->ReportCols()->GetSumColWideDynamic(report->ReportCols()->ColCount());
    basic->SetXWide(sum < 1 ? 50 : sum);
  }
  // The world coordinates are calculated after XWide has been set, otherwise they would still rest
  // on the old width.
  CalcWorldCoord();
  inherited::CalcDraw(CalcDC);
  // The InParentUpdate test stops a group that is already updating its members from being asked to
  // update again by one of them.
  if (IGraphicElementGroup* g = GetGroup(); g && !g->InParentUpdate()) g->ParentUpdate(*this, SLPU_NoMaster);
}

bool TSClass_DrawReport::GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) {
  (void)AUserWide;
  const TSClass_GraphicBasic* b = Basic();
  ObjXWide = b ? b->XWide() : 0;
  ObjYBeg = ObjYEnd = 0.0;
  return CanDrawReport();
}

int32_t TSClass_DrawReport::GetPageC() const { return FlexPages ? FlexPages->PageCount : 1; }

bool TSClass_DrawReport::CheckDrawReport(int32_t& DrawPage) const {
  // DrawPage is set even when the result is false. With three pages and active page 5 it holds 5
  // and nothing is to be drawn; with one page and SinglePageContinue it becomes 1, so the single
  // page repeats on each page of the graphic.
  DrawPage = GetGraphActPage();
  const int32_t count = GetPageC();
  if (count >= DrawPage) return true;
  const TSClass_Report* report = GetReport();
  if (count == 1 && report && report->ReportLayout()->SinglePageContinue()) {
    DrawPage = 1;
    return true;
  }
  return false;
}

int32_t TSClass_DrawReport::GetPagePictEnd(int32_t PageNumber) const {
  const TSClass_GraphicBasic* b = Basic();
  const int32_t top = b ? b->YPos() : 0;
  const int32_t count = GetPageC();
  const TSClass_Report* report = GetReport();
  int32_t page = PageNumber;
  if (count < PageNumber) {
    // The same rule for a repeated single page as in CheckDrawReport, but for the page asked for
    // instead of the active one. A page beyond the end gives the upper edge, meaning no height.
    if (count == 1 && report && report->ReportLayout()->SinglePageContinue())
      page = 1;
    else
      return top;
  }
  if (!FGraphicDrawReport) return top;
  // The lower edge is the upper edge plus the page's header and lines. At top 100, with a header
  // of 10 and three lines of 20, the result is 170.
  int32_t end = top + (page == 1 ? FGraphicDrawReport->HeaderHeight1 : FGraphicDrawReport->HeaderHeight2);
  for (int i = FlexPages->BeginPic(page); i <= FlexPages->EndPic(page); ++i)
    if (const TSClass_SReportLine* line = FGraphicDrawReport->Line(i)) end += line->GraphicLineHeight;
  return end;
}

// ----------------------------------------------------------------------------- problems and data sources

void TSClass_DrawReport::GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const {
  GetProblemInfoFrameObjects(ProblemInfo);
  // Without a database no report problem is added, because missing lines are then to be expected;
  // after a good calculation there is nothing to add either.
  if (!INFO_GetDatabase() || CalcOK) return;
  if (HasPict()) {
    if (CalcError == kReportPageLimitError) {
      ProblemInfo.TheProblem = 1191;
      ProblemInfo.TheLoesung = 1576;
    }
    // Lines exist, so the messages for a missing result below do not apply, whatever the reason
    // CalcOK is false.
    return;
  }
  const TSClass_Report* report = GetReport();
  if (report && report->IsReportPlugin()) {
    ProblemInfo.TheProblem = 1;
    ProblemInfo.TheProblemStr = LastPluginError;
    ProblemInfo.TheLoesung = 3549;
  } else {
    ProblemInfo.TheProblem = 2719;
  }
}

int32_t TSClass_DrawReport::GetDataSourceType() const {
  TSClass_StavixObject* fo = GetLoadedFrameObject();
  if (!fo) return 0;
  const TSClass_Report* report = GetReport();
  if (!report) return 0;
  // The grain test comes before the data source is read, so a grain report gives 9 whatever source
  // is entered.
  if (report->IsReportGrain()) return 9;
  const String desc = GetFinalLogDataSourceDesc(report->DataSourceDesc());
  if (SameText(desc, u"->SMPREP")) return 9;
  if (SameText(desc, u"->FILREP")) return 8;
  if (SameText(desc, u"->LOCREP") || SameText(desc, u"->INVREP")) return 1;
  // Named queries and ->UTQREP have no table type. They return 0 here, before the descriptor is
  // looked up as a table.
  if (SameText(desc, u"->UTQREP") || StartsWithText(desc, u"-> ")) return 0;
  int type = 0;
  try {
    // The object's own definitions are asked first and the global ones only when these give 0. An
    // EStavixError counts as not found, while other exceptions pass through.
    if (const TSClass_ObjectTypeDefinitions* otd = fo->ObjectTypeDefinitions())
      type = otd->TableStructureTypeByDescriptorExt(desc);
  } catch (const EStavixError&) {
    type = 0;  // an object without type definitions of its own
  }
  if (type == 0)
    if (const TSClass_ObjectTypeDefinitions* global = GlobalObjectTypeDefinitions())
      type = global->TableStructureTypeByDescriptorExt(desc);
  return type;
}

uint8_t TSClass_DrawReport::GetDataSourceInvType() const {
  const TSClass_Report* report = GetReport();
  const String desc = report ? GetFinalLogDataSourceDesc(report->DataSourceDesc()) : String();
  // Unlike GetDataSourceType, this needs no loaded object and falls back to 1 instead of 0, also
  // when there is no report.
  if (SameText(desc, u"->SMPREP")) return 9;
  if (SameText(desc, u"->FILREP")) return 8;
  return 1;
}

// ----------------------------------------------------------------------------- edits

namespace {

// A change below one of the settings whose edits need a new calculation.
bool NeedsRecalculation(const TS_Stavix* sender) {
  if (!sender) return false;
  for (const uint16_t id : {uint16_t(371), uint16_t(431), uint16_t(716), uint16_t(725), uint16_t(726),
                            uint16_t(506), uint16_t(912)}) {
    // A class that is not registered is skipped, so the test also works when a module has not
    // added its classes.
    const TS_ClassInfo* cls = GetStavixClass(id);
    if (cls && sender->GetParentClass(*cls)) return true;
  }
  return false;
}

}  // namespace

void TSClass_DrawReport::PropertyChangeRedraw(TS_Stavix* Sender) {
  // The finished lines contain results of these settings, so a redraw alone would show old values;
  // the full calculation takes the place of the inherited handling.
  if (NeedsRecalculation(Sender)) {
    PropertyChangeCalcDrawPictDC();
    return;
  }
  if (FGraphicDrawReport)
    if (const TSClass_Report* report = GetReport()) {
      // Other changes keep the calculated lines and only bring their column defaults and header up
      // to date, which must happen before the inherited redraw uses them.
      FGraphicDrawReport->RefreshColumnDefaults(*report->ReportCols());
      FGraphicDrawReport->RefreshHeader(report->ReportHeader());
    }
  inherited::PropertyChangeRedraw(Sender);
}

void TSClass_DrawReport::PropertyChangeCalcDraw(gfx::DeviceContext* CalcDC, TS_Stavix* Sender) {
  // The same choice as in PropertyChangeRedraw, for changes that also need a new layout; keep the
  // two in step.
  if (NeedsRecalculation(Sender)) {
    PropertyChangeCalcDrawPictDC();
    return;
  }
  if (FGraphicDrawReport)
    if (const TSClass_Report* report = GetReport()) {
      FGraphicDrawReport->RefreshColumnDefaults(*report->ReportCols());
      FGraphicDrawReport->RefreshHeader(report->ReportHeader());
    }
  inherited::PropertyChangeCalcDraw(CalcDC, Sender);
}

void TSClass_DrawReport::PropertyChangeCalcDrawPict(gfx::DeviceContext* CalcDC) {
  // The old rectangle is marked first, because the new calculation can change the element's size
  // and the area it leaves would otherwise not be refreshed. Dependent elements follow last, once
  // the new size is known.
  AddRectToUpdNew(CalculateScreenRefreshRectangle());
  ClearElementPictures();
  CreateElementPictures();
  CalcDraw(CalcDC);
  Link_RefreshDependingElements();
}

// ----------------------------------------------------------------------------- drawing, portal, legend

namespace {

// The drawing context of the element: its rectangle and offsets, the
// report's parts, and the page of the graphic's active page.
drawreport::TDrawReportContext DrawContext(const TSClass_DrawReport& element) {
  drawreport::TDrawReportContext ctx;
  // The context holds a non-const pointer, while this function only reads the element; the cast
  // bridges the two.
  ctx.Element = const_cast<TSClass_DrawReport*>(&element);
  ctx.Layer = element.Layer();
  if (const TSClass_GraphicBasic* b = element.Basic()) {
    ctx.X = b->XPos();
    ctx.Y = b->YPos();
    ctx.XW = b->XWide();
    ctx.YW = b->YWide();
  }
  ctx.HorizontalAlignOffset = element.HorizontalAlignOffset;
  ctx.VerticalAlignOffset = element.VerticalAlignOffset;
  if (const TSClass_Report* report = element.GetReport()) {
    ctx.Columns = report->ReportCols();
    ctx.Layout = report->ReportLayout();
    ctx.Header = report->ReportHeader();
  }
  ctx.Rendered = element.GetGraphicDrawReport();
  ctx.CanDraw = element.CanDrawReport();
  ctx.HeadersWithoutData = element.DrawHeadersWithoutData();
  ctx.Placeholder = drawreport::PlaceholderCause(element.INFO_GetDatabase() != nullptr, ctx.Rendered);
  int32_t page = 1;
  // The page may differ from the active one when a single page repeats, so the line range below
  // must use the resolved number.
  ctx.PageResolved = element.CheckDrawReport(page);
  ctx.Page = page;
  if (ctx.PageResolved && element.FlexPages) {
    ctx.BeginPic = element.FlexPages->BeginPic(page);
    ctx.EndPic = element.FlexPages->EndPic(page);
    if (element.FlexPages->PagePictures.empty()) ctx.EndPic = -1;
  }
  return ctx;
}

}  // namespace

void TSClass_DrawReport::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                                      TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) {
  drawreport::TDrawReportContext ctx = DrawContext(*this);
  // The shared context describes the element; the device, group, world and options belong to this
  // one call and are added here. ctx holds pointers to them and must not outlive it.
  ctx.DrawDC = DrawDC;
  ctx.ParentClass = ParentClass;
  ctx.World = &World;
  ctx.DrawOpt = &DrawOpt;
  ctx.Render = Render;
  drawreport::DrawToDevice(ctx);
}

void TSClass_DrawReport::DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World,
                                  uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  // A dragged corner resizes the element like any other; only the element
  // moved as a whole shows its corner marks.
  if (ActCorner != 0) {
    inherited::DrawFaks(FaksDC, FaxMode, World, ActCorner, ByX, ByY);
    return;
  }
  drawreport::DrawFaksOutline(FaksDC, World, ExtR, ByX, ByY);
}

void TSClass_DrawReport::SetExtention() {
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  // The horizontal offset from CalcDraw enters the extent, and DrawFaks uses the same rectangle
  // for its outline, so this has to be called again after the offset changes.
  ExtR = drawreport::Extent(b->XPos(), b->YPos(), b->XWide(), b->YWide(), HorizontalAlignOffset);
  ScreenRefreshRectangle = CalculateScreenRefreshRectangle();
}

void TSClass_DrawReport::PORTAL_GetLinkMap(const TWO_System& World, TSClass_LinkMapItems& LinkMapItems) {
  drawreport::TDrawReportContext ctx = DrawContext(*this);
  // Using the same context as the drawing keeps page and offsets of the links in line with what is
  // shown; no drawing device is set.
  ctx.World = &World;
  drawreport::PORTAL_GetLinkMap(ctx, LinkMapItems);
}

void TSClass_DrawReport::GetRightInfo(const IGraphicElementPage* ThePage, TPoint MousePnt, TSL_RightInfo& RightInfo) {
  inherited::GetRightInfo(ThePage, MousePnt, RightInfo);
  const TSClass_Report* report = GetReport();
  if (!CalcOK || !report || !report->IsBasic()) return;
  const TSClass_StavixObject* object = GetLoadedFrameObject();
  if (!object) return;
  // only a report over a layer table
  const String desc = GetFinalLogDataSourceDesc(report->DataSourceDesc());
  const TSClass_TableStructure* structure = desc.empty() ? nullptr : object->TABLES_FindStructure(StringView(desc));
  // Without a known table structure the type is -1, which fails the next test like any unsuitable
  // table.
  const int type = structure ? int(structure->Description()->Tab_Type()) : -1;
  if (type != 2 && type != 19) return;
  const drawreport::TDrawReportContext ctx = DrawContext(*this);
  if (!ctx.PageResolved || !ctx.Rendered) return;
  // The table is reported even when the mouse hits none of the lines; the line number and
  // rectangle are set only on a hit.
  RightInfo.RightDParam = desc;
  // the lines of the page where the drawing puts them
  int32_t y = ctx.DataTop();
  for (int32_t i = ctx.BeginPic; i <= ctx.EndPic; ++i) {
    const TSClass_SReportLine* line = ctx.Rendered->Line(i);
    if (!line) break;
    const TRect r{ctx.X0(), y, ctx.X0() + ctx.XW, y + line->GraphicLineHeight};
    // The lower edge belongs to the next line, so neighbouring lines never both match. With lines
    // of 20 starting at 100, a click at 120 hits the second one.
    if (MousePnt.X >= r.Left && MousePnt.X <= r.Right && MousePnt.Y >= r.Top && MousePnt.Y < r.Bottom) {
      // The number counts from 1 over the lines of the whole report, not of the page: on a page
      // starting at index 40, the first line gives 41.
      RightInfo.RightIParam = i + 1;
      RightInfo.RightRect = r;
      return;
    }
    y = r.Bottom;
  }
}

void TSClass_DrawReport::IntExportToAGS(std::vector<String>& List, int32_t& ColumnCount, bool IsAGS40) const {
  ReportExportToAGS(*this, List, ColumnCount, IsAGS40);
}

String TSClass_DrawReport::PORTAL_RenderText() { return drawreport::PORTAL_RenderText(FGraphicDrawReport.get()); }

void TSClass_DrawReport::LEGEND_FinalCalculation() {
  // The report may be null here and is passed on as it is; only the legend list itself is tested.
  if (FLegendItems) drawreport::LEGEND_FinalCalculation(*FLegendItems, GetReport());
}

// ----------------------------------------------------------------------------- report table element

String TSClass_DrawReport::ReportElementName() const {
  const TSClass_GraphicBasic* b = Basic();
  return b ? b->ElementName() : String();
}

bool TSClass_DrawReport::ReportDrawHeader() const {
  const TSClass_Report* report = GetReport();
  return report && report->ReportHeader()->DrawHeader();
}

std::vector<TReportExportColumn> TSClass_DrawReport::ReportColumns() const {
  std::vector<TReportExportColumn> result;
  const TSClass_Report* report = GetReport();
  if (!report) return result;
  const TSClass_ReportCols& cols = *report->ReportCols();
  for (int c = 0; c < cols.ColCount(); ++c) {
    const TSClass_ReportCol& col = *cols.Col(c);
    const TSClass_ReportColParams& params = *col.ColParams();
    TReportExportColumn e;
    e.ColumnName = params.ColumnName();
    e.ColumnTitle = params.ColumnTitle();
    e.FinalTitle = params.FinalTitle();
    e.TextTemplate = col.CellTextMacro();
    e.UseRTFColumnTitle = params.UseRTFColumnTitle();
    e.CellTextFormat = params.CellTextFormat();
    // Only columns tied to a table field carry field name, long name and unit. The flag lets the
    // export tell a column without a field from one whose texts are empty.
    if (col.AutoColField) {
      e.HasAutoColField = true;
      e.FieldName = col.AutoColField->Field_Name();
      e.FieldLong = col.AutoColField->Field_Long();
      e.FieldUnit = col.AutoColField->Field_Unit();
    }
    result.push_back(std::move(e));
  }
  return result;
}

void AddDrawReportClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The classes this element works with are registered before its own, all within one once-only
    // call, so the function may be called repeatedly.
    AddGraphicElementClasses();
    AddLegendItemClasses();
    AddReportParamsClass();
    AddImplementedClass(TSClass_DrawReport::StaticClassInfo());
  });
}

}  // namespace stavix
