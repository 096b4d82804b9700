/*
 * Builds the property tree of a chart's settings and keeps the runtime data of its series. The
 * root holds the series, the settings of each chart type, a template, the time-line series and the
 * design; the stored chart type decides which of them the editor tree shows. Series carry a point
 * table whose columns feed range, statistic, label and trend calculations, and the series
 * collection runs these for each member. Calculation steps share the tables and results kept in
 * the series, so their order matters: summary statistics come before the legend texts that use
 * them. Other methods answer questions about the tree, such as the data source type around an
 * object or the query in use.
 */
#include "charts/TS_SDChartParams.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_GrainConfCurveAreas.h"
#include "charts/TS_SDChartAxes.h"
#include "charts/TS_LegendMacros.h"
#include "charts/TS_SDChartCircle.h"
#include "charts/TS_SDChartDesign.h"
#include "charts/TS_SDChartTemplate.h"
#include "charts/TS_SDSingleCharts.h"
#include "charts/TS_SDTimeLineChart.h"
#include "charts/TS_SDTimeLineSerie.h"
#include "charts/TS_SDTimeLineSpecial.h"
#include "charts/TS_ValueAxis.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PolyPoints.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "queries/TS_PreSelection.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_GraphicElementar.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SDChartXYSeriesParameters, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartLineConnection, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartDataSource, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartSerie, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartSeries, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartDrawSeries, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeLineDrawSeries, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChart, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartParams, TS_Stavix)

String DiagrammTypName(TCTO_DiagrammTyp t) {
  // The enum value is used as the index, so the names must follow the order of the enum and a new
  // type needs its name at the same position. A value beyond the table gives an empty string.
  static const char16_t* const kNames[] = {u"sdtUnknown",  u"sdtTri",    u"sdtXY",           u"sdtTimeLine",
                                           u"sdtGeneseBbg", u"sdtPiper", u"sdtDurov",        u"sdtSingleCharts",
                                           u"sdtGrain",    u"sdtSchoeller", u"sdtRose",      u"sdtCircle"};
  const size_t i = size_t(t);
  return i < std::size(kNames) ? String(kNames[i]) : String();
}

namespace {

// Creates a child from a class id that is looked up at run time, for children whose class is not
// named as a template argument. The id must be registered by then, and accessors to such children
// check the class before they use it.
void InitChartChild(TS_Stavix& owner, uint16_t classId, uint8_t ident, int32_t sortId = -1) {
  owner.InitStavixClass(RequireStavixClass(classId), ident, sortId);
}

}  // namespace

// ----------------------------------------------------------------------------- XY formulas

void TSClass_SDChartXYSeriesParameters::InitProperties() {
  inherited::InitProperties();
  // Both properties are plain strings without a default, so a new object starts with no formula.
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
}

TS_Stavix* TSClass_SDChartXYSeriesParameters::GetFrameInfoHandler() const { return GetParentFrameInfoHandler(*this); }
String TSClass_SDChartXYSeriesParameters::GetUserClassName() const { return GetMessage(3050); }

// ----------------------------------------------------------------------------- connection line

void TSClass_SDChartLineConnection::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyByte>(3);
  // Line() and PolyCurve() fetch these children by the numbers 4 and 5. TakeGrainResults later
  // copies a computed curve into child 5.
  InitStavixClass<TSClass_Line>(4, 1);
  InitStavixClass<TSClass_PolyCurve>(5, 2);
  InitProperty<TS_PropertyByte>(6);
}

TS_Stavix* TSClass_SDChartLineConnection::GetFrameInfoHandler() const { return GetParentFrameInfoHandler(*this); }
String TSClass_SDChartLineConnection::GetUserClassName() const { return GetMessage(5840); }
TSClass_Line* TSClass_SDChartLineConnection::Line() const { return GetChild<TSClass_Line>(4); }
TSClass_PolyCurve* TSClass_SDChartLineConnection::PolyCurve() const { return GetChild<TSClass_PolyCurve>(5); }

// ----------------------------------------------------------------------------- data source

void TSClass_SDChartDataSource::InitProperties() {
  inherited::InitProperties();
  // Defaults are written only for properties that InitProperty reports as new, so stored values
  // survive loading. Type 8 is the general start value; SetGrainDefaults replaces it with 9.
  if (InitProperty<TS_PropertyByte>(1)) SetDataSourceType(8);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyByte>(4);
  InitProperty<TS_PropertyWord16>(5);
  InitStavixClass<TSClass_PreSelection>(6);
  InitStavixClass<TSClass_TableSelection>(7);
  // A new source starts with the default query name instead of an empty one.
  // DATA_HandleFrameQueryNames later changes this property when a matching frame query is renamed.
  if (InitProperty<TS_PropertyString>(8)) SetQueryName(kChartDefaultQueryName);
  InitProperty<TS_PropertyString>(9);
  if (InitProperty<TS_PropertyWord16>(10)) SetSampleNumber(1);
  if (InitProperty<TS_PropertyByte>(11)) SetPVBoolean(11, true);
}

TS_Stavix* TSClass_SDChartDataSource::GetFrameInfoHandler() const { return GetParentFrameInfoHandler(*this); }
String TSClass_SDChartDataSource::GetUserClassName() const { return GetMessage(3141); }

std::vector<TS_Stavix*> TSClass_SDChartDataSource::EditorChildNodes() const {
  // In a grain chart neither selection is offered as a node. An object outside any chart root
  // counts as sdtUnknown and therefore still shows both.
  if (EnclosingChartType(*this) == TCTO_DiagrammTyp::sdtGrain) return {};
  std::vector<TS_Stavix*> nodes;
  for (TS_Stavix* child : {static_cast<TS_Stavix*>(PreSelection()), static_cast<TS_Stavix*>(TableSelection())})
    if (child) nodes.push_back(child);
  return nodes;
}

void TSClass_SDChartDataSource::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }
TSClass_PreSelection* TSClass_SDChartDataSource::PreSelection() const { return GetChild<TSClass_PreSelection>(6); }
// Gives an empty expression when the selection child is missing, so callers need no null check of
// their own.
String TSClass_SDChartDataSource::TableSelectionExpression() const {
  const TSClass_TableSelection* selection = TableSelection();
  return selection ? selection->Expression() : String();
}

// ----------------------------------------------------------------------------- series

TSClass_SDChartSerie::~TSClass_SDChartSerie() = default;

void TSClass_SDChartSerie::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // The child numbers are the lookup keys of the accessors, for example 3 in Symbol(), 5 in
  // LegendMacros() and 7 in CurveAreas(). Renumbering one side alone would make the accessor miss
  // its child.
  InitStavixClass<TSClass_SDChartDataSource>(2);
  InitStavixClass<TSClass_DataSeqSymbol>(3);
  InitChartChild(*this, chartclass::kSDChartPointLabel, 4);
  InitStavixClass<TSClass_LegendMacros>(5);
  InitStavixClass<TSClass_SDChartLineConnection>(6);
  InitStavixClass<TSClass_GrainConfCurveAreas>(7);
  InitChartChild(*this, chartclass::kSDTimeLineSpecials, 8);
  // A new series is listed in the legend, while a stored choice to hide it is kept.
  if (InitProperty<TS_PropertyByte>(9)) SetShowInLegend(true);
  InitStavixClass<TSClass_SDChartXYSeriesParameters>(10);
}

// Sets up the calculated data, which lives beside the numbered properties and not among them. The
// table and the curve areas are created as separate roots, and statistics and limits start from
// their default values.
void TSClass_SDChartSerie::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FPictures = TS_Stavix::CreateRoot<TSClass_Table>();
  FGrainCurveAreas = TS_Stavix::CreateRoot<TSClass_GrainConfCurveAreas>();
  FullStatisticResults = TSummaryStatisticResults();
  RangeStatisticResults = TSummaryStatisticResults();
  DataMinValue = DataMaxValue = 0;
}

void TSClass_SDChartSerie::FreeRuntimeFields() {
  // The series' own objects are released before the inherited part, the reverse of the order in
  // InitRuntimeFields.
  FPictures.reset();
  FGrainCurveAreas.reset();
  inherited::FreeRuntimeFields();
}

// The caption entered by the user takes precedence; the general message text stands in only when
// it is empty.
String TSClass_SDChartSerie::GetUserClassName() const {
  const String caption = UserCaption();
  return caption.empty() ? GetMessage(1746) : caption;
}

// Chooses the child nodes by the enclosing chart type, and the order of the calls is the order in
// the tree. An XY series can show seven nodes: data source, formulas, symbol, connection,
// calculated lines, point label and legend macros. A grain series shows at most four: data source,
// symbol, the connection's line and legend macros.
std::vector<TS_Stavix*> TSClass_SDChartSerie::EditorChildNodes() const {
  using T = TCTO_DiagrammTyp;
  const T type = EnclosingChartType(*this);
  const bool xy = type == T::sdtXY;
  const bool penOnly = type == T::sdtGrain || type == T::sdtSchoeller;
  TSClass_SDChartLineConnection* connection = SDChartLineConnection();
  std::vector<TS_Stavix*> nodes;
  // Null children are dropped here, so the list never holds a null entry and the calls below can
  // stay unconditional.
  const auto add = [&nodes](TS_Stavix* child) {
    if (child) nodes.push_back(child);
  };
  add(DataSource());
  if (xy) add(XYSeriesParameters());
  add(static_cast<TS_Stavix*>(Symbol()));
  if (xy || type == T::sdtCircle) add(connection);
  // Grain and Schoeller charts show only the line of the connection, so its other settings are not
  // offered there. The explicit null test is needed because Line() is called on the connection.
  if (penOnly && connection) add(static_cast<TS_Stavix*>(connection->Line()));
  if (xy) add(CalculatedLines());
  if (!penOnly) add(PointLabel());
  add(static_cast<TS_Stavix*>(LegendMacros()));
  return nodes;
}

void TSClass_SDChartSerie::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

TSClass_DataSeqSymbol* TSClass_SDChartSerie::Symbol() const { return GetChild<TSClass_DataSeqSymbol>(3); }
TSClass_LegendMacros* TSClass_SDChartSerie::LegendMacros() const { return GetChild<TSClass_LegendMacros>(5); }
TSClass_GrainConfCurveAreas* TSClass_SDChartSerie::CurveAreas() const {
  return GetChild<TSClass_GrainConfCurveAreas>(7);
}

// The case of one value per row: with a ParamCount of 1 only the given column is read.
void TSClass_SDChartSerie::CalculateDataMinMax(int Column) { CalculateDataMinMaxSchoeller(Column, 1); }

// Each row holds ParamCount values in every second column, starting at Column. With Column = 1 and
// ParamCount = 3 the columns 1, 3 and 5 are read, and all of them share one minimum and one
// maximum.
void TSClass_SDChartSerie::CalculateDataMinMaxSchoeller(int Column, int ParamCount) {
  // Both limits are set before the early return, so a series without points reports 0 and 0 and
  // not the limits of an earlier run.
  DataMinValue = DataMaxValue = 0;
  const TSClass_Table* pics = Pictures();
  if (!pics || pics->RecordCount() == 0 || ParamCount <= 0) return;
  bool first = true;
  for (int i = 0; i < pics->RecordCount(); ++i) {
    const TSClass_Record& row = *pics->GetRecord(i);
    for (int p = 0; p < ParamCount; ++p) {
      const double v = row.GetValueReal(Column + 2 * p);
      // The first value is taken unconditionally. Without the flag the starting zeros would take
      // part, and values from 5 to 9 would report a minimum of 0.
      if (first || v < DataMinValue) DataMinValue = v;
      if (first || v > DataMaxValue) DataMaxValue = v;
      first = false;
    }
  }
}

void TSClass_SDChartSerie::CalculateXRecordCategories() {
  TSClass_Table* pics = Pictures();
  if (!pics) return;
  // Overwrites column 0 with the row number counted from 1, so three rows get 1, 2 and 3. The
  // former X values are lost, and a change in row order needs a new run.
  for (int i = 0; i < pics->RecordCount(); ++i) pics->GetRecord(i)->SetValueInt(0, i + 1);
}

void TSClass_SDChartSerie::CalculateCategorieLabels(TSClass_ValueAxisParams& Axis) const {
  // The label list is created on first use and emptied on later ones, so repeated calculations do
  // not pile up labels from earlier points.
  if (!Axis.CategorieLabels) Axis.CategorieLabels = std::make_unique<TCategorieLabels>();
  TCategorieLabels& labels = *Axis.CategorieLabels;
  labels.Clear();
  // Empty labels are set at 0 before the rows and at 1 after them, even if the series has no
  // points.
  labels.AddLabel(0, String());
  if (const TSClass_Table* pics = Pictures())
    for (int i = 0; i < pics->RecordCount(); ++i) {
      const TSClass_Record& row = *pics->GetRecord(i);
      // Column 0 is taken as the position as it stands at this moment. Right after
      // CalculateXRecordCategories it still holds row numbers, so the state of the column decides
      // where the labels go. Column 7 supplies the text.
      labels.AddLabel(row.GetValueReal(0), row.GetValue(7));
    }
  labels.AddLabel(1, String());
}

void TSClass_SDChartSerie::CalculateSummaryStatistic() {
  // The two limits are required by the call but not used afterwards; only FullStatisticResults is
  // kept.
  double globalMin = 0, globalMax = 0;
  if (const TSClass_Table* pics = Pictures())
    pics->CalculateParameterStatistic(0, 1, FullStatisticResults, globalMin, globalMax);
}

// Fills RangeStatisticResults from columns 0 and 1 and passes on the number that the table
// returns. Without a table the answer is 0 and the previous results stay unchanged.
int TSClass_SDChartSerie::CalculateShowRangeStatistic(bool UseNormValues) {
  const TSClass_Table* pics = Pictures();
  return pics ? pics->CalculateRangeStatistic(0, 1, RangeStatisticResults, UseNormValues) : 0;
}

// Both result sets pass through the same axis, so figures for all points and figures for the range
// stay comparable. They have to be calculated before this call.
void TSClass_SDChartSerie::NormiereStatistic(TSClass_ValueAxisParams& ValueAxisParams) {
  ValueAxisParams.NormiereStatisticResults(FullStatisticResults);
  ValueAxisParams.NormiereStatisticResults(RangeStatisticResults);
}

void TSClass_SDChartSerie::ResetLegendTexts() {
  if (TSClass_LegendMacros* macros = LegendMacros()) macros->ResetLegendTexts();
}

void TSClass_SDChartSerie::ClearPictures() {
  // A fresh table replaces the old one instead of being emptied, so a pointer obtained from
  // Pictures() earlier must not be used after this. The legend texts are reset along with the
  // points they described.
  FPictures = TS_Stavix::CreateRoot<TSClass_Table>();
  ResetLegendTexts();
}

// Takes ownership of both arguments, and the two are handled independently: either may be null
// without affecting the other.
void TSClass_SDChartSerie::TakeGrainResults(StavixPtr<TS_Stavix> CurveAreas, StavixPtr<TS_Stavix> PolyCurve) {
  // Ownership moves on only after the class test. An object of another class is freed on return,
  // and the areas held so far stay in place.
  if (CurveAreas && CurveAreas->Is<TSClass_GrainConfCurveAreas>())
    FGrainCurveAreas.reset(static_cast<TSClass_GrainConfCurveAreas*>(CurveAreas.release()));
  TSClass_SDChartLineConnection* conn = SDChartLineConnection();
  // The curve is copied into the existing child and not swapped in, so the child keeps its place
  // in the property tree. The object passed in is freed when the method ends.
  if (PolyCurve && conn && conn->PolyCurve()) conn->PolyCurve()->AssignProperties(PolyCurve.get());
}

void TSClass_SDChartSeries::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SDChartSerie>();
}

String TSClass_SDChartSeries::GetUserClassName() const { return GetMessage(3553); }

void TSClass_SDChartSeries::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SDChartSerie::StaticClassInfo();
  // Series can be added, duplicated and deleted, but there are no buttons here for inserting or
  // moving them. The minimum of 0 set below permits a chart without series.
  options.CollectionFrameButton = {TCollectionFrameButton::tcfbtn_Add, TCollectionFrameButton::tcfbtn_Duplicate,
                                   TCollectionFrameButton::tcfbtn_Delete};
  options.HintRes = 3101;
  options.MinItemCount = 0;
}

// An index out of range, an empty slot and an item of another class all give null. Callers use
// this to ask for Serie(0) without checking the count first.
TSClass_SDChartSerie* TSClass_SDChartSeries::Serie(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_SDChartSerie>() : nullptr;
}

TSClass_SDChartSerie* TSClass_SDChartSeries::AddSerie() {
  return static_cast<TSClass_SDChartSerie*>(AddClassToCollection(TSClass_SDChartSerie::StaticClassInfo()));
}

void TSClass_SDChartSeries::ClearPictures() {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SDChartSerie* s = Serie(i)) s->ClearPictures();
}

// Stops at the first series with at least one row; an existing but empty table does not count.
bool TSClass_SDChartSeries::HasPictures() const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SDChartSerie* s = Serie(i);
    if (s && s->Pictures() && s->Pictures()->RecordCount() > 0) return true;
  }
  return false;
}

// Works in two modes. Without a list it is a plain question and stops at the first hit; with a
// list it visits every series so that all selectors can be collected.
bool TSClass_SDChartSeries::HasQVSelectors(TQVSelectorList* List) const {
  bool found = false;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SDChartSerie* s = Serie(i);
    const TSClass_SDChartDataSource* ds = s ? s->DataSource() : nullptr;
    if (!ds) continue;
    const TSClass_PreSelection* pre = ds->PreSelection();
    const TSClass_TableSelection* table = ds->TableSelection();
    // The preselection counts only if the data source type is not 0, whereas the table selection
    // below is asked for any type.
    bool counts = ds->DataSourceType() != 0 && pre && pre->HasQVSelectors(List);
    if (counts && !List) return true;
    // Asked even when the preselection already counted, because with a list its selectors still
    // have to be added.
    if (table && table->HasQVSelector(List)) counts = true;
    if (counts && !List) return true;
    found = found || counts;
  }
  return found;
}

// Goes through all series without stopping at the first change, so each relevant selection is
// given the selector name and its parameter. As in HasQVSelectors, type 0 leaves out the
// preselection but not the table selection.
bool TSClass_SDChartSeries::HasChangedQVSelectors(const String& SelectorName, const String& SelectorParam) {
  bool changed = false;
  for (int i = 0; i < Count(); ++i) {
    TSClass_SDChartSerie* s = Serie(i);
    TSClass_SDChartDataSource* ds = s ? s->DataSource() : nullptr;
    if (!ds) continue;
    if (ds->DataSourceType() != 0)
      if (TSClass_PreSelection* pre = ds->PreSelection())
        if (pre->HasChangedQVSelectors(SelectorName, SelectorParam)) changed = true;
    if (TSClass_TableSelection* table = ds->TableSelection())
      if (table->HasChangedQVSelector(SelectorName, SelectorParam)) changed = true;
  }
  return changed;
}

void TSClass_SDChartSeries::DATA_HandleFrameQueryNames(const String& OldName, const String& NewName,
                                                       std::vector<String>* List) {
  const String prefix = kChartFrameQueryPrefix;
  for (int i = 0; i < Count(); ++i) {
    TSClass_SDChartSerie* s = Serie(i);
    TSClass_SDChartDataSource* ds = s ? s->DataSource() : nullptr;
    if (!ds) continue;
    const String name = ds->QueryName();
    // Names without the frame prefix belong to other queries: they are neither renamed nor put on
    // the list.
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // the frame finds its queries by name in any letter case
    if (!OldName.empty() && SameText(name, prefix + OldName)) ds->SetQueryName(prefix + NewName);
    // Runs after the renaming, so the list receives the new name. With an empty OldName nothing is
    // renamed and the method only collects. The same name appears once for each series that uses
    // it.
    if (List) List->push_back(ds->QueryName());
  }
}

// Switches every data source from the general start type 8 to 9, overwriting whatever type was
// set, so it is meant for setting up a chart and not for one already configured.
void TSClass_SDChartSeries::SetGrainDefaults() {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SDChartSerie* s = Serie(i))
      if (TSClass_SDChartDataSource* ds = s->DataSource()) ds->SetDataSourceType(9);
}

// Needs FullStatisticResults, so CalculateSummaryStatistic has to run before it. Series whose
// calculated lines are missing or of another class are passed over.
void TSClass_SDChartSeries::CalculateChartSpecialsLegendText() {
  for (int i = 0; i < Count(); ++i) {
    TSClass_SDChartSerie* s = Serie(i);
    TS_Stavix* lines = s ? s->CalculatedLines() : nullptr;
    auto* specials = lines ? lines->As<TSClass_SDTimeLineSpecials>() : nullptr;
    if (!specials || !s->Pictures()) continue;
    // A line over the shown points names the range statistic, which is not
    // computed yet at this point of the calculation (the points are not yet
    // normalised, so every point counts).
    if (specials->HasTimeRangeUser()) s->CalculateShowRangeStatistic(false);
    specials->CalculateLegendsText(*s->Pictures(), s->FullStatisticResults, s->RangeStatisticResults);
  }
}

void TSClass_SDChartSeries::CalculateTrendStatistics() {
  for (int i = 0; i < Count(); ++i) {
    TSClass_SDChartSerie* s = Serie(i);
    TS_Stavix* lines = s ? s->CalculatedLines() : nullptr;
    auto* specials = lines ? lines->As<TSClass_SDTimeLineSpecials>() : nullptr;
    if (!specials || !s->Pictures() || s->Pictures()->RecordCount() == 0) continue;
    // Refreshes the limits from column 0, which the trend calculation takes as its range. This
    // overwrites DataMinValue and DataMaxValue, so limits of another column must be calculated
    // again afterwards.
    s->CalculateDataMinMax(0);
    // The maximum is passed before the minimum. Both are doubles, so the compiler would not notice
    // if they were swapped.
    specials->CalculateTrends(*s->Pictures(), true, s->DataMaxValue, s->DataMinValue);
  }
}

void TSClass_SDChartSeries::CalculateSummaryStatistic() {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SDChartSerie* s = Serie(i)) s->CalculateSummaryStatistic();
}

// Holds the series of the chart types other than the time line as child 1. The time line has a
// separate holder, so both sets can be stored side by side.
void TSClass_SDChartDrawSeries::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SDChartSeries>(1, 1);
}

void TSClass_SDTimeLineDrawSeries::InitProperties() {
  inherited::InitProperties();
  // Uses the same child number 1 as the general holder but another class, given by id.
  // TimeLineSeries() therefore tests the class before it returns the child.
  InitChartChild(*this, chartclass::kSDTimeLineSeries, 1, 1);
}

TSClass_SDTimeLineSeries* TSClass_SDTimeLineDrawSeries::TimeLineSeries() const {
  TS_Stavix* s = Series();
  return s ? s->As<TSClass_SDTimeLineSeries>() : nullptr;
}

// Returns the type of the first series on the given axis that has a data source. A series on that
// axis without a source is skipped and the search goes on; with no match the result is 0.
int32_t TSClass_SDTimeLineDrawSeries::FindDataSourceType(uint8_t Axis) const {
  const TSClass_SDTimeLineSeries* series = TimeLineSeries();
  // The null test sits in the loop condition, so a missing collection falls through to the final
  // 0.
  for (int i = 0; series && i < series->Count(); ++i) {
    const TSClass_SDTimeLineSerie* s = series->Serie(i);
    if (s && s->Calculation() && s->Calculation()->AxisType() == Axis && s->DataSource())
      return s->DataSource()->DataSourceType();
  }
  return 0;
}

// Only the first series is asked, so query names of later series have no influence. A missing
// series or data source gives an empty name.
String TSClass_SDTimeLineDrawSeries::GetFrameQueryName() const {
  const TSClass_SDTimeLineSeries* series = TimeLineSeries();
  const TSClass_SDTimeLineSerie* first = series ? series->Serie(0) : nullptr;
  return first && first->DataSource() ? first->DataSource()->QueryName() : String();
}

bool TSClass_SDTimeLineDrawSeries::HasPictures() const {
  const TSClass_SDTimeLineSeries* series = TimeLineSeries();
  return series && series->HasPictures();
}

void TSClass_SDTimeLineDrawSeries::ClearPictures() {
  if (TSClass_SDTimeLineSeries* series = TimeLineSeries()) series->ClearPictures();
}

// Hands the call on to the time-line series; without them the list is left as it was.
void TSClass_SDTimeLineDrawSeries::DATA_HandleFrameQueryNames(const String& OldName, const String& NewName,
                                                              std::vector<String>* List) {
  if (TSClass_SDTimeLineSeries* series = TimeLineSeries()) series->DATA_HandleFrameQueryNames(OldName, NewName, List);
}

// ----------------------------------------------------------------------------- chart type root

void TSClass_SDChart::InitProperties() {
  inherited::InitProperties();
  // A root that stores no type (fresh or from an older file) is a time line.
  if (InitProperty<TS_PropertyByte>(1)) SetChartType(TCTO_DiagrammTyp::sdtTimeLine);
  // Settings for all these chart types are created whichever type is current, so changing the type
  // does not discard the others. The child numbers differ from the enum order, which is why
  // TypeSettings maps them by name.
  InitChartChild(*this, chartclass::kSDChartTriangle, 2);
  InitChartChild(*this, chartclass::kSDChartXY, 3);
  InitChartChild(*this, chartclass::kSDChartPiper, 4);
  InitChartChild(*this, chartclass::kSDChartDurov, 5);
  InitChartChild(*this, chartclass::kSDChartGenese, 6);
  InitChartChild(*this, chartclass::kSDTimeLineChart, 7);
  InitStavixClass<TSClass_SDSingleCharts>(8);
  InitChartChild(*this, chartclass::kSDChartGrain, 9);
  InitChartChild(*this, chartclass::kSDChartSchoeller, 10);
  InitChartChild(*this, chartclass::kSDChartRose, 11);
  InitChartChild(*this, chartclass::kSDChartCircle, 12);
}

String TSClass_SDChart::GetUserClassName() const { return GetMessage(6434); }

TSClass_SDSingleCharts* TSClass_SDChart::SingleCharts() const { return GetChild<TSClass_SDSingleCharts>(8); }

// Maps a chart type to its settings child. The default branch covers sdtUnknown and gives null, so
// callers have to test the result; a new chart type needs a case here before its settings appear
// in the editor.
TS_Stavix* TSClass_SDChart::TypeSettings(TCTO_DiagrammTyp t) const {
  switch (t) {
    case TCTO_DiagrammTyp::sdtTri: return Triangle();
    case TCTO_DiagrammTyp::sdtXY: return XYChart();
    case TCTO_DiagrammTyp::sdtTimeLine: return TimeLineChart();
    case TCTO_DiagrammTyp::sdtGeneseBbg: return GeneseChart();
    case TCTO_DiagrammTyp::sdtPiper: return PiperChart();
    case TCTO_DiagrammTyp::sdtDurov: return DurovChart();
    case TCTO_DiagrammTyp::sdtSingleCharts: return SingleCharts();
    case TCTO_DiagrammTyp::sdtGrain: return GrainChart();
    case TCTO_DiagrammTyp::sdtSchoeller: return SchoellerChart();
    case TCTO_DiagrammTyp::sdtRose: return RoseChart();
    case TCTO_DiagrammTyp::sdtCircle: return CircleChart();
    default: return nullptr;
  }
}

void TSClass_SDChart::TreeViewUI_CreateChildNodes() {
  // Without a tree connection there is nothing to attach nodes to, so the list is not even built.
  if (!TreeViewUI_HasConnection()) return;
  const std::vector<TS_Stavix*> nodes = EditorChildNodes();
  if (nodes.empty()) return;
  // The template hangs below the settings of the chart type.
  TreeViewUI_AddChildClass(nodes[0]);
  // Attaches the rest below the first node, which therefore has to be in the tree already. If the
  // settings are missing, the template itself is the first node.
  for (size_t i = 1; i < nodes.size(); ++i) nodes[0]->TreeViewUI_AddChildClass(nodes[i]);
}

// Lists the settings of the current type, followed by the chart template. An XY chart gives the XY
// settings and the template, single charts give their settings alone, and rose or unknown charts
// give an empty list.
std::vector<TS_Stavix*> TSClass_SDChart::EditorChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  const TCTO_DiagrammTyp t = ChartType();
  if (t == TCTO_DiagrammTyp::sdtUnknown || t == TCTO_DiagrammTyp::sdtRose) return nodes;
  if (TS_Stavix* settings = TypeSettings(t)) nodes.push_back(settings);
  if (t != TCTO_DiagrammTyp::sdtSingleCharts)
    if (const auto* params = ParentStavix ? ParentStavix->As<TSClass_SDChartParams>() : nullptr)
      if (TS_Stavix* tmpl = params->ChartTemplate()) nodes.push_back(tmpl);
  return nodes;
}

// The child was created from a class id, so its class is checked here; callers get null and not a
// wrongly typed pointer.
TSClass_SDChartXY* TSClass_SDChart::XYChartSettings() const {
  TS_Stavix* xy = XYChart();
  return xy ? xy->As<TSClass_SDChartXY>() : nullptr;
}

namespace {
// Follows the chain from chart to X axis to parameter and gives null at the first missing link,
// which spares the two category tests below their own checks.
const TSClass_SDChartParameter* XYXParameter(const TSClass_SDChartXY* xy) {
  return xy && xy->XAxis() ? xy->XAxis()->ChartParameter() : nullptr;
}
}  // namespace

// XY settings also exist in charts of other types, so their flag alone proves nothing; the current
// chart type has to be tested as well.
bool TSClass_SDChart::IsDataSeqXYChart() const {
  const TSClass_SDChartXY* xy = XYChartSettings();
  return ChartType() == TCTO_DiagrammTyp::sdtXY && xy && xy->UseDataSequenceData();
}
bool TSClass_SDChart::IsDynamicMeasurementDataXYChart() const {
  const TSClass_SDChartXY* xy = XYChartSettings();
  return ChartType() == TCTO_DiagrammTyp::sdtXY && xy && xy->UseDynamicMeasurementData();
}
bool TSClass_SDChart::IsXYCategoriesChart() const {
  const TSClass_SDChartParameter* x = XYXParameter(XYChartSettings());
  return ChartType() == TCTO_DiagrammTyp::sdtXY && x && x->RecordsBuildXCategories();
}
// A special case of the category chart: the records must build the X categories and, in addition,
// a distance formula must be present.
bool TSClass_SDChart::IsXYCategoriesDistanceChart() const {
  const TSClass_SDChartParameter* x = XYXParameter(XYChartSettings());
  return IsXYCategoriesChart() && x && !x->DistanceFormula().empty();
}

// ----------------------------------------------------------------------------- root

void TSClass_SDChartParams::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SDChartDrawSeries>(1);
  InitStavixClass<TSClass_SDChart>(2);
  InitStavixClass<TSClass_SDChartTemplate>(3);
  InitStavixClass<TSClass_SDTimeLineDrawSeries>(4);
  // ChartDesign() reads this child by the number 5. All five children are created regardless of
  // chart type, which is what lets EditorChildNodes pick among them.
  InitChartChild(*this, chartclass::kSDChartDesign, 5);
}

String TSClass_SDChartParams::GetUserClassName() const { return GetMessage(2494); }

TSClass_SDChartTemplate* TSClass_SDChartParams::ChartTemplate() const { return GetChild<TSClass_SDChartTemplate>(3); }

void TSClass_SDChartParams::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

// Accepts the root itself as well as anything below it, which is why the object is tested before
// its parents. Without a root or a chart the result is sdtUnknown, so callers fall into their
// general case.
TCTO_DiagrammTyp EnclosingChartType(const TS_Stavix& object) {
  const TS_Stavix* params = object.Is<TSClass_SDChartParams>()
                                ? &object
                                : object.GetParentClass(TSClass_SDChartParams::StaticClassInfo());
  const TSClass_SDChart* chart = params ? static_cast<const TSClass_SDChartParams*>(params)->SDChart() : nullptr;
  return chart ? chart->ChartType() : TCTO_DiagrammTyp::sdtUnknown;
}

// The chart comes first, then the series that match its type, then the design. A time line takes
// its series from its own holder; unknown, rose and single charts add none, but still show the
// design if there is one.
std::vector<TS_Stavix*> TSClass_SDChartParams::EditorChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  TSClass_SDChart* chart = SDChart();
  if (!chart) return nodes;
  nodes.push_back(chart);
  switch (chart->ChartType()) {
    case TCTO_DiagrammTyp::sdtTimeLine:
      if (TimeLineDrawSeries() && TimeLineDrawSeries()->Series()) nodes.push_back(TimeLineDrawSeries()->Series());
      break;
    case TCTO_DiagrammTyp::sdtTri:
    case TCTO_DiagrammTyp::sdtXY:
    case TCTO_DiagrammTyp::sdtGeneseBbg:
    case TCTO_DiagrammTyp::sdtPiper:
    case TCTO_DiagrammTyp::sdtDurov:
    case TCTO_DiagrammTyp::sdtGrain:
    case TCTO_DiagrammTyp::sdtSchoeller:
    case TCTO_DiagrammTyp::sdtCircle:
      if (DrawSeries() && DrawSeries()->Series()) nodes.push_back(DrawSeries()->Series());
      break;
    default: break;
  }
  if (ChartDesign()) nodes.push_back(ChartDesign());
  return nodes;
}

// ChildClass may be a series or any object below one. Both kinds of series are tried, since they
// are separate classes with separate data source classes.
int32_t TSClass_SDChartParams::GetSerieDataSourceType(const TS_Stavix* ChildClass) const {
  if (!ChildClass) return 0;
  const TS_Stavix* serie = ChildClass->Is<TSClass_SDChartSerie>()
                               ? ChildClass
                               : ChildClass->GetParentClass(TSClass_SDChartSerie::StaticClassInfo());
  // Once a general series is found the answer is final: if it has no data source the result is 0
  // and no time-line series is looked for.
  if (serie) {
    const TSClass_SDChartDataSource* ds = static_cast<const TSClass_SDChartSerie*>(serie)->DataSource();
    return ds ? ds->DataSourceType() : 0;
  }
  const TS_Stavix* tl = ChildClass->Is<TSClass_SDTimeLineSerie>()
                           ? ChildClass
                           : ChildClass->GetParentClass(TSClass_SDTimeLineSerie::StaticClassInfo());
  if (tl) {
    const TSClass_SDTimeLineDataSource* ds = static_cast<const TSClass_SDTimeLineSerie*>(tl)->DataSource();
    return ds ? ds->DataSourceType() : 0;
  }
  return 0;
}

// Looks at the general series only, and there only at the first. The time-line holder has a method
// of its own for the same question.
String TSClass_SDChartParams::GetFrameQueryName() const {
  const TSClass_SDChartSeries* series = DrawSeries() ? DrawSeries()->Series() : nullptr;
  const TSClass_SDChartSerie* first = series ? series->Serie(0) : nullptr;
  return first && first->DataSource() ? first->DataSource()->QueryName() : String();
}

void TSClass_SDChartParams::SetTimeLineYAxisScaleForStackPercent(bool AGetOldScale) {
  TSClass_SDChart* chart = SDChart();
  // The stored time-line settings of a chart of another type stay as they are.
  if (!chart || chart->ChartType() != TCTO_DiagrammTyp::sdtTimeLine) return;
  TS_Stavix* tl = chart->TimeLineChart();
  // The settings child was created by class id, so the cast is checked; if it is missing or of
  // another class, nothing happens.
  if (auto* settings = tl ? tl->As<TSClass_SDTimeLineChart>() : nullptr)
    settings->SetYAxisScaleForStackPercent(AGetOldScale);
}

// ----------------------------------------------------------------------------- registration

void AddSDChartParamsClasses() {
  // One flag guards the whole registration, so later calls do nothing. Nothing called inside may
  // call this function again, because re-entering call_once on the same flag would block.
  static std::once_flag once;
  std::call_once(once, [] {
    // The classes that the settings tree refers to are added before its own.
    // AddSDChartDesignClasses calls two of these functions again, so they have to tolerate
    // repeated calls.
    AddLineClasses();
    AddPolyPointsClasses();
    AddLegendItemClasses();
    AddTableSelectionClasses();
    AddGrainConfCurveAreaClasses();
    AddLegendMacroClasses();
    AddSDChartTemplateClasses();
    AddSDSingleChartsClasses();
    AddSDChartDesignClasses();
    AddSDChartCircleClasses();
    AddSDChartAxesClasses();
    AddSDTimeLineSerieClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_SDChartXYSeriesParameters::StaticClassInfo(), &TSClass_SDChartLineConnection::StaticClassInfo(),
          &TSClass_SDChartDataSource::StaticClassInfo(), &TSClass_SDChartSerie::StaticClassInfo(),
          &TSClass_SDChartSeries::StaticClassInfo(), &TSClass_SDChartDrawSeries::StaticClassInfo(),
          &TSClass_SDTimeLineDrawSeries::StaticClassInfo(), &TSClass_SDChart::StaticClassInfo(),
          &TSClass_SDChartParams::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

}  // namespace stavix
