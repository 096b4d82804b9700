/*
 * Holds the settings and runtime records of a time line chart's series and turns those records
 * into positions that can be drawn. A series keeps a table with time, value and break fields, and
 * the preparation methods change that table in place or swap it for a new one. The collection
 * works out the time bounds its series share and builds aggregated series from the tables of
 * others. Steps that need real times, such as the frequency filter, the time bounds and the
 * aggregation, must run before NormiereTimeRange, which overwrites the times with axis positions.
 * Aggregations name their sources by one-based position in the collection.
 */
#include "charts/TS_SDTimeLineSerie.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_LegendMacros.h"
#include "charts/TS_SDChartAxes.h"
#include "charts/TS_SDTimeLineChart.h"
#include "charts/TS_SDTimeLineRegression.h"
#include "charts/TS_SDTimeLineSpecial.h"
#include "charts/TS_ValueAxis.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_IDList.h"
#include "core/TS_Property.h"
#include "core/TS_StringList.h"
#include "graphics/GraphicRound.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SDMesFrequency, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeLineDataSource, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeLineCalculation, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeLineGraphic, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeLineStackGraphic, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeLineSerieTimeRange, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeLineFixedLine, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeLineAggregation, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeLineSerie, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeLineSeries, TS_Stavix)

namespace {

// The floor cuts the time of day off the current timestamp, so only whole days reach the date
// decoding.
int CurrentYear() {
  int y, m, d;
  Ext_Str::DecodeDate(std::floor(timeline::Now()), y, m, d);
  return y;
}

// The decimals the preparation steps store times and values with.
constexpr int kTimeDecimals = 6;

}  // namespace

// ----------------------------------------------------------------------------- settings

void TSClass_SDMesFrequency::InitProperties() {
  // Start and stop limits are each stored as a count plus a unit. The stop limit is preset to 100
  // years with its inclusive flag on, the start unit to minutes.
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyWord32>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetStartTimeType(tiaxrt_minutes);
  if (InitProperty<TS_PropertyByte>(5)) SetStopLessEqual(true);
  if (InitProperty<TS_PropertyWord32>(6)) SetStopValue(100);
  if (InitProperty<TS_PropertyByte>(7)) SetStopTimeType(tiaxrt_years);
}
String TSClass_SDMesFrequency::GetUserClassName() const { return GetMessage(1418); }
// Turns the count and its unit into days, the measure in which the stored times are compared, so
// SelectByMesFrequency gets both limits in one unit.
double TSClass_SDMesFrequency::GetStartBreakValue() const {
  return timeline::TimeRangeDays(StartValue(), StartTimeType());
}
double TSClass_SDMesFrequency::GetStopBreakValue() const { return timeline::TimeRangeDays(StopValue(), StopTimeType()); }

void TSClass_SDTimeLineDataSource::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDataSourceType(8);
  if (InitProperty<TS_PropertyWord16>(2)) SetINVObjIndex(1);
  if (InitProperty<TS_PropertyWord16>(3)) SetMFrameObjIndex(1);
  InitProperty<TS_PropertyString>(4);
  InitStavixClass<TSClass_PreSelection>(5);
  if (InitProperty<TS_PropertyString>(6)) SetQueryName(kChartDefaultQueryName);
  InitStavixClass<TSClass_SDMesFrequency>(7);
  InitProperty<TS_PropertyByte>(8);
}
String TSClass_SDTimeLineDataSource::GetUserClassName() const { return GetMessage(3583); }
// The data types are not stored anywhere; they are derived from the formula at each call, so a
// changed formula takes effect at once.
void TSClass_SDTimeLineDataSource::GetUsedDatTypes(std::vector<String>& List) const {
  AddFormulaDataTypeCodes(Formula(), List);
}

// The preselection is offered only for a data source type other than 0, while the frequency
// settings appear for any type.
std::vector<TS_Stavix*> TSClass_SDTimeLineDataSource::EditorChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  if (DataSourceType() != 0 && PreSelection()) nodes.push_back(PreSelection());
  if (MesFrequency()) nodes.push_back(MesFrequency());
  return nodes;
}

void TSClass_SDTimeLineDataSource::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

void TSClass_SDTimeLineCalculation::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyByte>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetTimeRangeType(tiaxrt_months);
  if (InitProperty<TS_PropertyByte>(5)) SetTimePosType(tiaxp_middle);
}
String TSClass_SDTimeLineCalculation::GetUserClassName() const { return GetMessage(1469); }

// The numbers are the slots under which the values and children are kept. The accessors below
// fetch children by the same numbers, for example 2 for the curve line and 7 for the bar line, so
// a slot changed here must be changed there too.
void TSClass_SDTimeLineGraphic::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawCurve(true);
  InitStavixClass<TSClass_SignOutLine>(2);
  InitProperty<TS_PropertyByte>(3);
  if (InitProperty<TS_PropertyWord32>(4)) SetBreakCurveValue(1);
  if (InitProperty<TS_PropertyByte>(5)) SetBreakCurveTime(tiaxrt_days);
  InitProperty<TS_PropertyByte>(6);
  InitStavixClass<TSClass_SignOutLine>(7);
  if (InitProperty<TS_PropertyWord16>(8)) SetBarWide(50);
  InitProperty<TS_PropertyByte>(9);
  InitProperty<TS_PropertyByte>(10);
  InitStavixClass<TSClass_DataSeqSymbol>(11);
  InitProperty<TS_PropertyByte>(12);
  InitStavixClass<TSClass_SDChartPointLabel>(13);
  InitProperty<TS_PropertyByte>(14);
  InitStavixClass<TSClass_SignOutLine>(15);
  if (InitProperty<TS_PropertyByte>(16)) SetShowInLegend(true);
  InitProperty<TS_PropertyByte>(17);
  InitProperty<TS_PropertyByte>(18);
  InitProperty<TS_PropertyByte>(19);
}
String TSClass_SDTimeLineGraphic::GetUserClassName() const { return GetMessage(3167); }
TSClass_SignOutLine* TSClass_SDTimeLineGraphic::CurveSignOutLine() const { return GetChild<TSClass_SignOutLine>(2); }
TSClass_SignOutLine* TSClass_SDTimeLineGraphic::BarSignOutLine() const { return GetChild<TSClass_SignOutLine>(7); }
TSClass_DataSeqSymbol* TSClass_SDTimeLineGraphic::Symbol() const { return GetChild<TSClass_DataSeqSymbol>(11); }

// Lists only the parts that matter for the current switches: a line or symbol child appears when
// its drawing flag is on. The stack line and the point label depend on the owning series instead,
// so the result can change without any change to this object.
std::vector<TS_Stavix*> TSClass_SDTimeLineGraphic::EditorChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  const auto add = [&nodes](TS_Stavix* child) {
    if (child) nodes.push_back(child);
  };
  if (DrawCurve()) add(CurveSignOutLine());
  if (DrawBar()) add(BarSignOutLine());
  if (DrawSymbols()) add(Symbol());
  // The parent may be missing or of another class; in that case the two entries that depend on a
  // series are left out.
  const auto* serie = ParentStavix ? ParentStavix->As<TSClass_SDTimeLineSerie>() : nullptr;
  // IsInStack searches the whole collection for a stack that names this series, so this entry
  // follows the settings of a different series.
  if (serie && serie->IsInStack()) add(StackSignOutLine());
  // Point labels are offered under the same series and calculation type that DoDrawLabels demands
  // before drawing them; keep the two conditions alike.
  if (serie && serie->SerieType() == sdtlsData && serie->Calculation() &&
      serie->Calculation()->CalcType() == tlca_cData)
    add(PointLabel());
  return nodes;
}

void TSClass_SDTimeLineGraphic::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }
TSClass_SDChartPointLabel* TSClass_SDTimeLineGraphic::PointLabel() const {
  return GetChild<TSClass_SDChartPointLabel>(13);
}
TSClass_SignOutLine* TSClass_SDTimeLineGraphic::StackSignOutLine() const { return GetChild<TSClass_SignOutLine>(15); }
// Gives the longest gap in days that a curve still bridges. NormiereTimeRange compares the
// distance of neighbouring records with it.
double TSClass_SDTimeLineGraphic::GetBreakTimeDiff() const {
  return timeline::TimeRangeDays(BreakCurveValue(), BreakCurveTime());
}

void TSClass_SDTimeLineStackGraphic::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawStack(true);
  if (InitProperty<TS_PropertyWord16>(2)) SetStackWide(50);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyByte>(4);
}
String TSClass_SDTimeLineStackGraphic::GetUserClassName() const { return GetMessage(3167); }

void TSClass_SDTimeLineSerieTimeRange::InitProperties() {
  inherited::InitProperties();
  // Read once so that both defaults are based on the same year. In 2024 the range would run from 1
  // January 2023 to 1 January 2025.
  const int year = CurrentYear();
  InitProperty<TS_PropertyByte>(1);
  if (InitProperty<TS_PropertyDateTime>(2)) SetStartAbsolute(timeline::SafeEncodeDate(year - 1, 1, 1));
  if (InitProperty<TS_PropertyDateTime>(3)) SetEndAbsolute(timeline::SafeEncodeDate(year + 1, 1, 1));
}

void TSClass_SDTimeLineFixedLine::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyReal>(2);
  InitStavixClass<TSClass_Line>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetShowLine(true);
  if (InitProperty<TS_PropertyByte>(5)) SetShowInLegend(true);
}
String TSClass_SDTimeLineFixedLine::GetUserClassName() const { return GetMessage(3425); }
TSClass_Line* TSClass_SDTimeLineFixedLine::Line() const { return GetChild<TSClass_Line>(3); }

void TSClass_SDTimeLineAggregation::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_IDList>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyByte>(3);
}
String TSClass_SDTimeLineAggregation::GetUserClassName() const { return GetMessage(3427); }
TSClass_IDList* TSClass_SDTimeLineAggregation::SourceSeries() const { return GetChild<TSClass_IDList>(1); }
// Returns the ids in list order. That order has meaning for CalcAggregation: it sets the layers of
// a stack and decides which value a difference starts from. A missing list gives an empty result.
std::vector<uint32_t> TSClass_SDTimeLineAggregation::SourceIDs() const {
  std::vector<uint32_t> ids;
  if (const TSClass_IDList* l = SourceSeries())
    for (int i = 0; i < l->Count(); ++i) ids.push_back(l->GetID(i));
  return ids;
}

// ----------------------------------------------------------------------------- series

TSClass_SDTimeLineSerie::~TSClass_SDTimeLineSerie() = default;

void TSClass_SDTimeLineSerie::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyByte>(2);
  InitStavixClass<TSClass_SDTimeLineDataSource>(3);
  InitStavixClass<TSClass_SDTimeLineCalculation>(4);
  InitStavixClass<TSClass_SDTimeLineGraphic>(5);
  InitStavixClass<TSClass_SDTimeLineSpecials>(6);
  InitStavixClass<TSClass_SDTimeLineFixedLine>(7);
  InitStavixClass<TSClass_SDTimeLineAggregation>(8);
  InitStavixClass<TSClass_LegendMacros>(9);
  InitStavixClass<TSClass_SDTimeLineStackGraphic>(10);
  InitStavixClass<TSClass_SDTimeLineSerieTimeRange>(11);
  InitStavixClass<TSClass_SDTimeLineRegression>(12);
}

// Creates the objects that exist only at run time, apart from the numbered properties. Pictures
// starts as an empty table rather than null, which lets CalcAggregation append to it directly.
void TSClass_SDTimeLineSerie::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FPictures = TS_Stavix::CreateRoot<TSClass_Table>();
  FUseRegressionTimeRange = false;
  FRegressionTimeRange = TS_Stavix::CreateRoot<TSClass_SDTimeLineSerieTimeRange>();
  SpecialMacros = TS_Stavix::CreateRoot<TSClass_LegendMacros>();
  FullStatisticResults = TSummaryStatisticResults();
  // The options are a bit set indexed by the enum values. The full statistic asks for the weighted
  // average and its normalised form, the range statistic below only for the plain weighted
  // average.
  FullStatisticResults.StatisticOptions =
      TSummaryStatisticOptions((1u << tsumsto_WeightedAvarage) | (1u << tsumsto_NormiereWeightedAvarage));
  RangeStatisticResults = TSummaryStatisticResults();
  RangeStatisticResults.StatisticOptions = TSummaryStatisticOptions(1u << tsumsto_WeightedAvarage);
}

// The series' own runtime objects are released before the base class clears its part, the reverse
// of the order in which InitRuntimeFields sets them up.
void TSClass_SDTimeLineSerie::FreeRuntimeFields() {
  FPictures.reset();
  FRegressionTimeRange.reset();
  SpecialMacros.reset();
  inherited::FreeRuntimeFields();
}

// A series without a caption shows the generic text of message 3554. Several series can therefore
// share one name, so the result is not suited as a key.
String TSClass_SDTimeLineSerie::GetUserClassName() const {
  const String caption = UserCaption();
  return caption.empty() ? GetMessage(3554) : caption;
}

TSClass_SDTimeLineSpecials* TSClass_SDTimeLineSerie::CalculatedLines() const {
  return GetChild<TSClass_SDTimeLineSpecials>(6);
}
TSClass_LegendMacros* TSClass_SDTimeLineSerie::LegendMacros() const { return GetChild<TSClass_LegendMacros>(9); }
TSClass_SDTimeLineRegression* TSClass_SDTimeLineSerie::Regression() const {
  return GetChild<TSClass_SDTimeLineRegression>(12);
}

// Chooses the children by series type, since a series keeps all its setting objects whatever its
// type is. Types not named in the switch give an empty list.
std::vector<TS_Stavix*> TSClass_SDTimeLineSerie::EditorChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  const auto add = [&nodes](TS_Stavix* child) {
    if (child) nodes.push_back(child);
  };
  switch (SerieType()) {
    case sdtlsData:
      add(DataSource());
      add(Calculation());
      add(Graphic());
      add(CalculatedLines());
      break;
    case sdtlsAggregation:
      add(Aggregation());
      // A stack returns early: it has its own graphic settings, and calculation, curve graphic,
      // special lines and legend macros are not offered for it.
      if (Aggregation() && Aggregation()->StatisticType() == tsm_Stack) {
        add(StackGraphic());
        return nodes;
      }
      add(Calculation());
      add(Graphic());
      add(CalculatedLines());
      break;
    case sdtlsFixedLine: add(FixedLine()); break;
    case sdtlsRegression:
      add(Regression());
      add(Calculation());
      add(Graphic());
      break;
    default: return nodes;
  }
  // Reached by the types that left the switch with a break, so data, fixed line, regression and
  // the aggregations other than stacks all end with the legend macros.
  add(LegendMacros());
  return nodes;
}

void TSClass_SDTimeLineSerie::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

TS_Stavix* TSClass_SDTimeLineSerie::GetFrameInfoHandler() const {
  return GetParentFrameInfoHandler(*this);
}

TSClass_SDTimeLineSeries* TSClass_SDTimeLineSerie::Collection() const {
  return ParentStavix ? ParentStavix->As<TSClass_SDTimeLineSeries>() : nullptr;
}

// One-based position in the collection, or 0 for a series outside one. The id is not stored, so
// moving or removing a series changes the ids of those behind it, and with them what the id lists
// of aggregations and the axis ranges refer to.
int TSClass_SDTimeLineSerie::SortID() const {
  const TSClass_SDTimeLineSeries* c = Collection();
  return c ? c->IndexOf(this) + 1 : 0;
}

// Fixed lines carry their own axis choice, the other types take it from their calculation
// settings. If the object concerned is missing, the left axis is used.
Ttlca_axis TSClass_SDTimeLineSerie::AxisSide() const {
  if (SerieType() == sdtlsFixedLine) return FixedLine() ? FixedLine()->AxisType() : tlca_aLeft;
  return Calculation() ? Calculation()->AxisType() : tlca_aLeft;
}

// While FUseRegressionTimeRange is set, the runtime range takes the place of the one stored in the
// settings, which itself stays unchanged.
const TSClass_SDTimeLineSerieTimeRange* TSClass_SDTimeLineSerie::EffectiveTimeRange() const {
  if (FUseRegressionTimeRange && FRegressionTimeRange) return FRegressionTimeRange.get();
  return TimeRange();
}

// Takes over the table; the caller's pointer is moved from. Pointers obtained from Pictures()
// earlier no longer refer to the series' table.
void TSClass_SDTimeLineSerie::SetPictures(StavixPtr<TSClass_Table> p) { FPictures = std::move(p); }

// Installs a new empty table instead of null, so code that appends records afterwards finds one.
void TSClass_SDTimeLineSerie::ClearPictures() { FPictures = TS_Stavix::CreateRoot<TSClass_Table>(); }

bool TSClass_SDTimeLineSerie::HasPictures() const { return FPictures && FPictures->RecordCount() > 0; }

// Only data series read from a source, so other types add nothing. The point label can use data
// types beyond those in the formula and is therefore asked as well.
void TSClass_SDTimeLineSerie::GetUsedDatTypes(std::vector<String>& List) const {
  if (SerieType() != sdtlsData) return;
  if (const TSClass_SDTimeLineDataSource* ds = DataSource()) ds->GetUsedDatTypes(List);
  if (const TSClass_SDTimeLineGraphic* g = Graphic())
    if (const TSClass_SDChartPointLabel* label = g->PointLabel()) label->GetUsedDatTypes(List);
}

// Adds the field names the formula needs, without duplicates and without clearing the list. A
// reference CHEM:PH yields CHEM.PH, CHEM.SMPDATE and CHEM.SMPTIME, while a reference without a
// colon is added as it stands.
void TSClass_SDTimeLineSerie::GetUsedFieldNames(std::vector<String>& List) const {
  if (SerieType() != sdtlsData || !DataSource()) return;
  auto add = [&](const String& name) {
    if (std::find(List.begin(), List.end(), name) == List.end()) List.push_back(name);
  };
  // The field references of the formula, without their dollars and options.
  Ext_Str::StringList names;
  // The formula is put in upper case first, because the duplicate check compares exactly;
  // otherwise chem:ph and CHEM:PH would be added as two fields.
  Ext_Str::CollectMacroNames(UpperCaseAscii(DataSource()->Formula()), names, nullptr, true, false, true);
  for (const String& ref : names) {
    const size_t colon = ref.find(u':');
    if (colon == String::npos) {
      add(ref);
      continue;
    }
    String dotted = ref;
    dotted[colon] = u'.';
    add(dotted);
    const String type = ref.substr(0, colon);
    add(type + u".SMPDATE");
    add(type + u".SMPTIME");
  }
}

namespace {
// The extended ranges of the chart's left and right y axes.
std::vector<TSClass_ExtValueAxisRange*> ChartExtRanges(const TSClass_SDTimeLineSerie& serie) {
  // Walks up from the series to the chart parameters and from there down to the time line
  // settings. The result is empty if a link of that path is missing; otherwise it holds left then
  // right, with null for an axis that has no range.
  std::vector<TSClass_ExtValueAxisRange*> out;
  auto* params = static_cast<TSClass_SDChartParams*>(serie.GetParentClass(TSClass_SDChartParams::StaticClassInfo()));
  TSClass_SDChart* chart = params ? params->SDChart() : nullptr;
  TS_Stavix* tl = chart ? chart->TimeLineChart() : nullptr;
  const auto* settings = tl ? tl->As<TSClass_SDTimeLineChart>() : nullptr;
  if (!settings) return out;
  for (TSClass_SDTimeLineYAxis* y : {settings->LeftYAxis(), settings->RightYAxis()}) {
    TSClass_ValueAxisParams* p = y ? y->AxisParams() : nullptr;
    out.push_back(p ? p->ExtValueAxisRange() : nullptr);
  }
  return out;
}

bool MacroKind(TRangeDataType t) { return t == TRangeDataType::trdt_MacroAbsolut || t == TRangeDataType::trdt_MacroMax; }
}  // namespace

// Collects the macros whose results set the limits of an axis. Each axis range tied to this series
// contributes two entries, upper then lower. ExtValueAxisRangeFromMacros finds the texts by
// counting in the same way, so both methods must keep the same filter and order, and the series
// must not change position between the calls.
void TSClass_SDTimeLineSerie::PrepareSpecialMacros() {
  if (!SpecialMacros) return;
  SpecialMacros->FreeAll();
  const int id = SortID();
  for (TSClass_ExtValueAxisRange* r : ChartExtRanges(*this)) {
    if (!r || !r->RangeData() || r->RangeDataSerie() != id) continue;
    // Both macros are added even if only one limit is of a macro kind. Leaving one out would shift
    // the entries that follow and break the fixed step of two used on reading.
    SpecialMacros->AddMacro(r->UpperRangeMacro());
    SpecialMacros->AddMacro(r->LowerRangeMacro());
  }
}

// Counterpart of PrepareSpecialMacros, to be called once the macro texts have been worked out. If
// only the right axis is tied to this series, its upper limit is read from index 0 and its lower
// limit from index 1, because skipped axes take up no entries.
void TSClass_SDTimeLineSerie::ExtValueAxisRangeFromMacros() {
  if (!SpecialMacros) return;
  const int id = SortID();
  int pair = 0;
  for (TSClass_ExtValueAxisRange* r : ChartExtRanges(*this)) {
    if (!r || !r->RangeData() || r->RangeDataSerie() != id) continue;
    // A text that is not a number clears the ok flag but leaves the previous limit as it was, so
    // the flag has to be checked before the limit is used.
    auto read = [&](int index, double& value, bool& ok) {
      bool good = false;
      const double v = Ext_Str::TextToFloatCheck(Ext_Str::Trim(SpecialMacros->GetLegendText(index)), good);
      ok = good;
      if (good) value = v;
    };
    if (MacroKind(r->UpperRangeDataType())) read(pair, r->UpperRange, r->UpperRangeOK);
    if (MacroKind(r->LowerRangeDataType())) read(pair + 1, r->LowerRange, r->LowerRangeOK);
    // Advances for each matching axis, even when neither of its limits was read, to stay in step
    // with the entries added in pairs.
    pair += 2;
  }
}

// Removes records without a value and keeps the gap visible by marking the record before it as a
// line break. Values 5, empty, empty, 7 become 5 with break 1, then 7. Empty records at the start
// vanish without a mark, as nothing precedes them.
void TSClass_SDTimeLineSerie::CheckLineBreakNULL() {
  TSClass_Table* t = Pictures();
  if (!t) return;
  for (int i = 0; i < t->RecordCount();) {
    if (!t->GetRecord(i)->GetValue(kTLFieldValue).empty()) {
      ++i;
      continue;
    }
    // The index is not advanced here, since the next record moves into the deleted place and must
    // be tested too.
    t->DeleteRecord(i);
    if (i > 0) t->GetRecord(i - 1)->SetValue(kTLFieldBreak, u"1");
  }
}

// Does nothing unless the filter is switched on. The limits are measured in days, so the table
// must still hold real times and not axis positions.
void TSClass_SDTimeLineSerie::CheckMesFrequency() {
  const TSClass_SDMesFrequency* f = DataSource() ? DataSource()->MesFrequency() : nullptr;
  TSClass_Table* t = Pictures();
  if (!f || !t || !f->CheckMesFrequency()) return;
  t->SelectByMesFrequency(kTLFieldTime, f->StartGreaterEqual(), f->GetStartBreakValue(), f->StopLessEqual(),
                          f->GetStopBreakValue());
}

// Replaces the records by one statistic per time range if the calculation asks for it. Aggregation
// series are left out, and their values come from CalcAggregation alone.
void TSClass_SDTimeLineSerie::CheckCalcStatistic() {
  const TSClass_SDTimeLineCalculation* c = Calculation();
  if (SerieType() == sdtlsAggregation || !c || c->CalcType() != tlca_CStatistic || !FPictures) return;
  // The statistic goes into a separate table because the current one is its input; the swap comes
  // only when the calculation is done.
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  const int v = kTLFieldValue;
  FPictures->CalculateTimeStatistic(StatisticMethod(c->StatisticType()), int(c->TimeRangeType()),
                                    c->TimePosType() == tiaxp_middle, 0, *result, kTLFieldTime, v, v, v, v, -1, v, -1);
  FPictures = std::move(result);
}

// The two timestamps are passed in and out: the collection hands the same pair to one series after
// another, which gives bounds common to them. The other results stay in this series'
// FullStatisticResults.
void TSClass_SDTimeLineSerie::CalculateSummaryStatistic(double& MinTimeStamp, double& MaxTimeStamp) {
  if (FPictures) FPictures->CalculateParameterStatistic(kTLFieldTime, kTLFieldValue, FullStatisticResults, MinTimeStamp,
                                                        MaxTimeStamp);
}

// Fills the range statistic from the current records and returns 0 if there is no table.
// UseNormValues is handed on to the table's calculation.
int TSClass_SDTimeLineSerie::CalculateShowRangeStatistic(bool UseNormValues) {
  return FPictures ? FPictures->CalculateRangeStatistic(kTLFieldTime, kTLFieldValue, RangeStatisticResults,
                                                        UseNormValues)
                   : 0;
}

// Puts the statistic results and the macros of the special lines on the scale of the given value
// axis, so it should be the axis this series is drawn on. The statistics have to be calculated
// beforehand.
void TSClass_SDTimeLineSerie::NormiereStatistic(TSClass_ValueAxisParams& ValueAxisParams) {
  ValueAxisParams.NormiereStatisticResults(FullStatisticResults);
  ValueAxisParams.NormiereStatisticResults(RangeStatisticResults);
  if (TSClass_SDTimeLineSpecials* lines = CalculatedLines()) lines->NormiereMacros(ValueAxisParams);
}

// Converts times to positions relative to the axis by (time - F) / c. With F = 45000 and c = 200,
// the time 45050 becomes 0.25. The stored times are overwritten, so this may run only once per
// filled table; a second run would treat 0.25 as a date.
void TSClass_SDTimeLineSerie::NormiereTimeRange(const TSClass_SDTimeAxisRange& TimeAxisRange,
                                                double FullMaxTimeStamp, double FullMinTimeStamp) {
  const bool fixed = SerieType() == sdtlsFixedLine;
  if (!fixed && !HasPictures()) return;
  const double c = TimeAxisRange.GetOutHorScale(FullMinTimeStamp, FullMaxTimeStamp);
  // Written as a negation so that NaN is rejected along with zero and negative scales; c is the
  // divisor below.
  if (!(c > 0)) return;
  double F = 0, E = 0;
  TimeAxisRange.FinalStartEnd(FullMinTimeStamp, FullMaxTimeStamp, F, E);
  // A fixed line has no records, so its extent comes from the settings and is cut to the axis.
  // With F = 45000 and c = 200, a range from 44900 to 45100 gives -0.5, cut to 0, and 0.5. Without
  // a time range the line spans the full width.
  if (fixed) {
    const TSClass_SDTimeLineSerieTimeRange* r = TimeRange();
    if (r && r->UseTimeRange()) {
      FullStatisticResults.NSerieMinX = std::max(0.0, (r->StartAbsolute() - F) / c);
      FullStatisticResults.NSerieMaxX = std::min(1.0, (r->EndAbsolute() - F) / c);
    } else {
      FullStatisticResults.NSerieMinX = 0;
      FullStatisticResults.NSerieMaxX = 1;
    }
    return;
  }
  const TSClass_SDTimeLineGraphic* g = Graphic();
  const bool breakCurve = g && g->BreakCurve();
  const double d = g ? g->GetBreakTimeDiff() : 1;
  // Holds the gap before the current record. Starting above the limit treats the first record as
  // if a long gap preceded it, so it counts as isolated when a long gap follows as well.
  double p = d + 1;
  TSClass_Table& t = *FPictures;
  const int n = t.RecordCount();
  // The gaps need the original times, but the loop replaces them record by record, hence the copy
  // taken beforehand.
  std::vector<double> raw(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) raw[size_t(i)] = t.GetRecord(i)->GetValueReal(kTLFieldTime);
  for (int i = 0; i < n; ++i) {
    TSClass_Record& rec = *t.GetRecord(i);
    // Positions are rounded to four decimals, half to even, so times closer together than about a
    // ten-thousandth of the axis can share a position.
    const double pos = RoundHalfEvenReal((raw[size_t(i)] - F) / c * 10000.0) / 10000.0;
    rec.SetValueReal(kTLFieldTime, pos, kTimeDecimals);
    if (!breakCurve) continue;
    if (i + 1 < n) {
      const double gap = raw[size_t(i + 1)] - raw[size_t(i)];
      // Break 1 ends a piece of curve at this record, break 2 means that the record also has a
      // long gap before it and stands alone. With a limit of 1 day and times 10, 10.5, 13 and 20,
      // the marks are none, 1, 2 and 2. If the gap is within the limit, a mark set earlier stays.
      if (gap > d) rec.SetValue(kTLFieldBreak, p > d ? u"2" : u"1");
      p = gap;
    } else if (n >= 2) {
      rec.SetValue(kTLFieldBreak, p > d ? u"2" : u"1");
    }
  }
  // The series bounds use the same origin and scale as the records but are neither rounded nor cut
  // to 0 and 1, so they can lie outside the axis.
  FullStatisticResults.NSerieMinX = (FullStatisticResults.SerieMinX - F) / c;
  FullStatisticResults.NSerieMaxX = (FullStatisticResults.SerieMaxX - F) / c;
  if (SerieType() == sdtlsRegression)
    if (TSClass_SDTimeLineRegression* reg = Regression()) reg->NormiereDisplayXResults(c, F);
}

bool TSClass_SDTimeLineSerie::DoDrawLabels() const {
  const TSClass_SDTimeLineGraphic* g = Graphic();
  const TSClass_SDChartPointLabel* label = g ? g->PointLabel() : nullptr;
  return SerieType() == sdtlsData && Calculation() && Calculation()->CalcType() == tlca_cData && label &&
         label->DrawLabel();
}

// Data series use the finished legend text and fixed lines have their value filled in here. The
// remaining types return the macro as it was entered.
void TSClass_SDTimeLineSerie::GetMasterLegendText(String& AText) const {
  const TSClass_LegendMacros* m = LegendMacros();
  switch (SerieType()) {
    case sdtlsData: AText = m ? m->GetMasterLegendText() : String(); break;
    case sdtlsFixedLine: GetFixedLineLegendText(AText); break;
    default: AText = m ? m->GetMasterLegendMacro() : String(); break;
  }
}

// Copies the legend macro and puts the line's value, in local number format, in place of each
// placeholder, in any letter case. With the value 3, "Limit $%FIXEDLINEVALUE$" becomes "Limit 3".
// Inserted text is not searched again, and a missing fixed line counts as 0.
void TSClass_SDTimeLineSerie::GetFixedLineLegendText(String& AText) const {
  const TSClass_LegendMacros* m = LegendMacros();
  const String text = m ? m->GetMasterLegendMacro() : String();
  const double v = FixedLine() ? FixedLine()->FixedValue() : 0;
  static const String kMacro = u"$%FIXEDLINEVALUE$";
  const String value = Ext_Str::FloatToLocalStr(v);
  AText.clear();
  for (size_t i = 0; i < text.size();) {
    if (i + kMacro.size() <= text.size() && SameText(StringView(text).substr(i, kMacro.size()), kMacro)) {
      AText += value;
      i += kMacro.size();
    } else {
      AText += text[i++];
    }
  }
}

// Compares the texts exactly and returns the first match, so of several lines with the same legend
// text only the first can be found.
TSClass_SDTimeLineSpecial* TSClass_SDTimeLineSerie::GetFixedLineByLegendText(const String& AText) const {
  const TSClass_SDTimeLineSpecials* lines = CalculatedLines();
  for (int i = 0; lines && i < lines->Count(); ++i)
    if (TSClass_SDTimeLineSpecial* l = lines->Line(i); l && l->LegendText() == AText) return l;
  return nullptr;
}

// Membership is recorded only in the stack's source list, so the whole collection is searched for
// a stack that names this series' id.
bool TSClass_SDTimeLineSerie::IsInStack() const {
  const TSClass_SDTimeLineSeries* c = Collection();
  const int id = SortID();
  for (int i = 0; c && i < c->Count(); ++i) {
    const TSClass_SDTimeLineSerie* s = c->Serie(i);
    const TSClass_SDTimeLineAggregation* a = s ? s->Aggregation() : nullptr;
    if (s && s->SerieType() == sdtlsAggregation && a && a->StatisticType() == tsm_Stack && a->SourceSeries() &&
        a->SourceSeries()->HasID(uint32_t(id)))
      return true;
  }
  return false;
}

// The link is stored on the regression's side, so the collection is searched for a regression
// whose master source is this very object; the comparison is by pointer, not by id.
bool TSClass_SDTimeLineSerie::IsRegressionMasterSource() const {
  const TSClass_SDTimeLineSeries* c = Collection();
  for (int i = 0; c && i < c->Count(); ++i) {
    const TSClass_SDTimeLineSerie* s = c->Serie(i);
    if (!s || s->SerieType() != sdtlsRegression || !s->Regression()) continue;
    const TSClass_RegressionSource* master = s->Regression()->RegressionMasterSource();
    if (master && master->SourceSerie() == this) return true;
  }
  return false;
}

// The need is set outside the series, by the parameter RegressionEvents with the value 1 in the
// configuration of the graphic that holds the chart. If a link on the way there is missing, the
// answer is false.
bool TSClass_SDTimeLineSerie::NeedSMPIds() const {
  const TSClass_DrawSDChart* chart =
      static_cast<const TSClass_DrawSDChart*>(GetParentClass(TSClass_DrawSDChart::StaticClassInfo()));
  const auto* graphic = chart ? dynamic_cast<const TSClass_Graphic*>(chart->GetParentGraphic()) : nullptr;
  const auto* ext = graphic ? graphic->GetChild<TSClass_GraphicExtConfig>(11) : nullptr;
  const TSClass_StringList* params = ext ? ext->GraphicExtParameters() : nullptr;
  return params && SameText(params->GetValue(u"RegressionEvents"), u"1");
}

// ----------------------------------------------------------------------------- collection

void TSClass_SDTimeLineSeries::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SDTimeLineSerie>();
}

String TSClass_SDTimeLineSeries::GetUserClassName() const { return GetMessage(3808); }

void TSClass_SDTimeLineSeries::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.CollectionClass = &TSClass_SDTimeLineSerie::StaticClassInfo();
  options.MinItemCount = 0;
}

// Returns null for an index out of range or an entry of another class, which is why the loops over
// the collection test each result.
TSClass_SDTimeLineSerie* TSClass_SDTimeLineSeries::Serie(int index) const {
  TS_Stavix* o = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return o ? o->As<TSClass_SDTimeLineSerie>() : nullptr;
}

TSClass_SDTimeLineSerie* TSClass_SDTimeLineSeries::AddSerie() {
  return static_cast<TSClass_SDTimeLineSerie*>(AddClassToCollection(TSClass_SDTimeLineSerie::StaticClassInfo()));
}

// Legend texts and regression results are derived from the records, so they are reset together
// with them; otherwise they would still describe the old data.
void TSClass_SDTimeLineSeries::ClearPictures() {
  for (int i = 0; i < Count(); ++i) {
    TSClass_SDTimeLineSerie* s = Serie(i);
    if (!s) continue;
    s->ClearPictures();
    if (TSClass_LegendMacros* m = s->LegendMacros()) m->ResetLegendTexts();
    if (TSClass_SDTimeLineRegression* r = s->Regression()) r->ClearGraphicResults();
  }
}

bool TSClass_SDTimeLineSeries::HasPictures() const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_SDTimeLineSerie* s = Serie(i); s && s->HasPictures()) return true;
  return false;
}

void TSClass_SDTimeLineSeries::GetUsedDatTypes(std::vector<String>& List) const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_SDTimeLineSerie* s = Serie(i)) s->GetUsedDatTypes(List);
}

// Finds the time bounds shared by the data and aggregation series; fixed lines and regressions do
// not widen them. The aggregated tables must be filled before this call to be counted.
void TSClass_SDTimeLineSeries::CalculateSummaryStatistic() {
  const double kYear9999 = timeline::SafeEncodeDate(9999, 1, 1);
  const double kYear1000 = timeline::SafeEncodeDate(1000, 1, 1);
  // The bounds start the wrong way round, the minimum in 9999 and the maximum in 1000, so that the
  // first real time can replace both.
  MinTimeStamp = kYear9999;
  MaxTimeStamp = kYear1000;
  for (int i = 0; i < Count(); ++i) {
    TSClass_SDTimeLineSerie* s = Serie(i);
    if (s && (s->SerieType() == sdtlsData || s->SerieType() == sdtlsAggregation))
      s->CalculateSummaryStatistic(MinTimeStamp, MaxTimeStamp);
  }
  int y1, y2, m, d;
  Ext_Str::DecodeDate(std::floor(MinTimeStamp), y1, m, d);
  Ext_Str::DecodeDate(std::floor(MaxTimeStamp), y2, m, d);
  // A start value that is still in place means that no usable time was found. The bounds then span
  // five years either side of the current one: in 2024, from 1 January 2019 to 31 December 2029.
  if (y1 == 9999 || y2 == 1000) {
    const int year = CurrentYear();
    MinTimeStamp = timeline::SafeEncodeDate(year - 5, 1, 1);
    MaxTimeStamp = timeline::SafeEncodeDate(year + 5, 12, 31);
  }
}

// Joins the source series by time and appends the combined values to AggSerie's table. That table
// is not cleared here, so it should be empty. Sources must already be prepared and still hold real
// times, and an aggregation used as a source has to be calculated before the one that uses it.
void TSClass_SDTimeLineSeries::CalcAggregation(TSClass_SDTimeLineSerie& AggSerie) {
  const TSClass_SDTimeLineAggregation* agg = AggSerie.Aggregation();
  TSClass_Table* out = AggSerie.Pictures();
  if (!agg || !out) return;
  const TSClass_SDTimeLineSerieTimeRange* range = AggSerie.EffectiveTimeRange();
  // One row per distinct time (the stored time text), in order of creation.
  std::vector<String> times;
  // Rows are matched by time text, not by number, so two spellings of the same time would end up
  // in separate rows.
  std::map<String, size_t> rowOf;
  std::vector<std::vector<String>> values;  // per row: K value texts
  // Counts the accepted sources and is also the number of columns. A source without records counts
  // too, so unless all values are wanted, one empty source leaves no complete row.
  int K = 0;
  const int ownID = AggSerie.SortID();
  bool listsItself = false;
  for (uint32_t id : agg->SourceIDs()) {
    if (int(id) == ownID) {
      listsItself = true;
      continue;
    }
    TSClass_SDTimeLineSerie* src = SerieBySortID(id);
    if (!src || (src->SerieType() != sdtlsData && src->SerieType() != sdtlsAggregation)) continue;
    ++K;
    // Rows created by earlier sources get an empty text for the new column, which stands for a
    // missing value below.
    for (auto& row : values) row.resize(size_t(K));
    const TSClass_Table* pics = src->Pictures();
    for (int i = 0; pics && i < pics->RecordCount(); ++i) {
      const TSClass_Record& p = *pics->GetRecord(i);
      // Both ends of the range belong to it. Records outside are skipped before a row is created,
      // so they leave no trace in the result.
      if (range && range->UseTimeRange()) {
        const double t = p.GetValueReal(kTLFieldTime);
        if (t < range->StartAbsolute() || t > range->EndAbsolute()) continue;
      }
      const String time = p.GetValue(kTLFieldTime);
      auto it = rowOf.find(time);
      if (it == rowOf.end()) {
        it = rowOf.emplace(time, times.size()).first;
        times.push_back(time);
        values.emplace_back(size_t(K));
      }
      // If a source has several records with the same time, the last one wins.
      values[it->second][size_t(K - 1)] = p.GetValue(kTLFieldValue);
    }
  }
  if (K == 0) return;
  const TStatisticMethod method = agg->StatisticType();
  // A stack that names itself gives no result at all, whereas the other methods just ignore their
  // own id.
  if (method == tsm_Stack && listsItself) return;
  struct TAggPoint {
    size_t Row;
    double Value;
  };
  std::vector<TAggPoint> points;
  for (size_t r = 0; r < times.size(); ++r) {
    const std::vector<String>& fields = values[r];
    int present = 0;
    for (const String& f : fields)
      if (!f.empty()) ++present;
    // Unless all values are wanted, a time counts only if each source has a value for it.
    if (agg->AggregationType() != tlago_AllValues && present != K) continue;
    std::vector<double> list;
    for (const String& f : fields) {
      if (f.empty()) {
        // A missing layer counts as 0, so each time keeps one point per source and the layers stay
        // aligned.
        if (method == tsm_Stack) list.push_back(0);
        continue;
      }
      list.push_back(Ext_Str::TextToFloat(f));
    }
    if (list.empty()) continue;
    // Each layer is stored as the running total, giving several points with the same time. The
    // values 3, missing and 4 become 3, 3 and 7.
    if (method == tsm_Stack) {
      double sum = 0;
      for (double v : list) {
        sum += v;
        points.push_back({r, sum});
      }
      continue;
    }
    double result = 0;
    switch (method) {
      case tsm_Mean:
        for (double v : list) result += v;
        result /= double(list.size());
        break;
      case tsm_Sum:
        for (double v : list) result += v;
        break;
      case tsm_Min: result = *std::min_element(list.begin(), list.end()); break;
      case tsm_Max: result = *std::max_element(list.begin(), list.end()); break;
      case tsm_Diff:
        // Starts from the first value present and subtracts the rest in source order: 10, 3 and 2
        // give 5.
        result = list.front();
        for (size_t i = 1; i < list.size(); ++i) result -= list[i];
        break;
      default: break;
    }
    points.push_back({r, result});
  }
  // Numerically by time; equal times keep their order (the stack's layers).
  std::stable_sort(points.begin(), points.end(), [&](const TAggPoint& a, const TAggPoint& b) {
    return Ext_Str::TextToFloat(times[a.Row]) < Ext_Str::TextToFloat(times[b.Row]);
  });
  for (const TAggPoint& pt : points) {
    TSClass_Record* p = out->AppendRecord();
    // The time text is passed on unchanged, so the rows match their sources again when this series
    // is itself a source of another aggregation.
    p->SetValue(kTLFieldTime, times[pt.Row]);
    p->SetValueReal(kTLFieldValue, pt.Value, kTimeDecimals);
  }
}

// Returns the formula of the first series on the axis that has a data source, or an empty text if
// there is none. Further series on that axis may have different formulas.
void TSClass_SDTimeLineSeries::FindFormula(Ttlca_axis Axis, String& AText) const {
  AText.clear();
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SDTimeLineSerie* s = Serie(i);
    if (s && s->Calculation() && s->Calculation()->AxisType() == Axis && s->DataSource()) {
      AText = s->DataSource()->Formula();
      return;
    }
  }
}

// Unlike FindFormula, which reads one series, this writes to all series on the axis that have a
// data source, so formulas that differed before become the same.
void TSClass_SDTimeLineSeries::SetFormula(Ttlca_axis Axis, const String& AFormula) {
  for (int i = 0; i < Count(); ++i) {
    TSClass_SDTimeLineSerie* s = Serie(i);
    if (s && s->Calculation() && s->Calculation()->AxisType() == Axis && s->DataSource())
      s->DataSource()->SetFormula(AFormula);
  }
}

void TSClass_SDTimeLineSeries::ShowSymbols(bool AFlag) {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SDTimeLineSerie* s = Serie(i); s && s->Graphic()) s->Graphic()->SetDrawSymbols(AFlag);
}

// Value and unit are stored even when the flag turns breaking off, so the previous limit of each
// series is lost either way.
void TSClass_SDTimeLineSeries::BreakCurves(bool AFlag, uint32_t ABreakValue, TTimeRange ABreakTime) {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SDTimeLineSerie* s = Serie(i); s && s->Graphic()) {
      s->Graphic()->SetBreakCurve(AFlag);
      s->Graphic()->SetBreakCurveValue(ABreakValue);
      s->Graphic()->SetBreakCurveTime(ABreakTime);
    }
}

// Compares the stored caption exactly, not the name shown to the user. A generic name from
// GetSerieNamesByType therefore does not find a series whose caption is empty.
TSClass_SDTimeLineSerie* TSClass_SDTimeLineSeries::GetSerieByTypeAndCaption(TSDTimeLineSerieType AType,
                                                                            const String& ACaption) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SDTimeLineSerie* s = Serie(i); s && s->SerieType() == AType && s->UserCaption() == ACaption) return s;
  return nullptr;
}

void TSClass_SDTimeLineSeries::GetSerieNamesByType(TSDTimeLineSerieType AType, std::vector<String>& AList) const {
  AList.clear();
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_SDTimeLineSerie* s = Serie(i); s && s->SerieType() == AType) AList.push_back(s->GetUserClassName());
}

// Without a list the first hit settles the answer. With a list the loop goes on, so that each
// preselection can be asked with it.
bool TSClass_SDTimeLineSeries::HasQVSelectors(TQVSelectorList* List) const {
  bool found = false;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SDTimeLineSerie* s = Serie(i);
    const TSClass_PreSelection* pre = s && s->DataSource() ? s->DataSource()->PreSelection() : nullptr;
    if (pre && pre->HasQVSelectors(List)) {
      if (!List) return true;
      found = true;
    }
  }
  return found;
}

// Does not stop at the first change, so that each preselection gets the call and not just the
// first one affected.
bool TSClass_SDTimeLineSeries::HasChangedQVSelectors(const String& SelectorName, const String& SelectorParam) {
  bool changed = false;
  for (int i = 0; i < Count(); ++i) {
    TSClass_SDTimeLineSerie* s = Serie(i);
    TSClass_PreSelection* pre = s && s->DataSource() ? s->DataSource()->PreSelection() : nullptr;
    if (pre && pre->HasChangedQVSelectors(SelectorName, SelectorParam)) changed = true;
  }
  return changed;
}

// Handles only queries whose name starts with the frame prefix. Those matching OldName are
// renamed, then the names are appended to List, which thus holds the new ones. An empty OldName
// collects without renaming, and a null List renames without collecting.
void TSClass_SDTimeLineSeries::DATA_HandleFrameQueryNames(const String& OldName, const String& NewName,
                                                          std::vector<String>* List) {
  const String prefix = kChartFrameQueryPrefix;
  for (int i = 0; i < Count(); ++i) {
    TSClass_SDTimeLineSerie* s = Serie(i);
    TSClass_SDTimeLineDataSource* ds = s ? s->DataSource() : nullptr;
    if (!ds) continue;
    const String name = ds->QueryName();
    // The prefix must match exactly in letter case; only the comparison of the whole name below
    // ignores case.
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // the frame finds its queries by name in any letter case
    if (!OldName.empty() && SameText(name, prefix + OldName)) ds->SetQueryName(prefix + NewName);
    if (List) List->push_back(ds->QueryName());
  }
}

// The texts are built from the records and the full statistic, so CalculateSummaryStatistic must
// have run for the series first.
void TSClass_SDTimeLineSeries::CalculateTimeLineSpecialsLegendText() {
  for (int i = 0; i < Count(); ++i) {
    TSClass_SDTimeLineSerie* s = Serie(i);
    if (!s || !s->Pictures() || !s->CalculatedLines()) continue;
    s->CalculatedLines()->CalculateLegendsText(*s->Pictures(), s->FullStatisticResults, s->FullStatisticResults);
  }
}

void AddSDTimeLineSerieClasses() {
  // Makes repeated calls harmless and lets concurrent callers wait until the registration is
  // complete. The classes of the child objects are registered ahead of the series classes that
  // create them.
  static std::once_flag once;
  std::call_once(once, [] {
    AddSDTimeLineChartClasses();
    AddSDTimeLineSpecialClasses();
    AddSDTimeLineRegressionClasses();
    AddLegendMacroClasses();
    AddLegendItemClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_SDMesFrequency::StaticClassInfo(), &TSClass_SDTimeLineDataSource::StaticClassInfo(),
          &TSClass_SDTimeLineCalculation::StaticClassInfo(), &TSClass_SDTimeLineGraphic::StaticClassInfo(),
          &TSClass_SDTimeLineStackGraphic::StaticClassInfo(), &TSClass_SDTimeLineSerieTimeRange::StaticClassInfo(),
          &TSClass_SDTimeLineFixedLine::StaticClassInfo(), &TSClass_SDTimeLineAggregation::StaticClassInfo(),
          &TSClass_SDTimeLineSerie::StaticClassInfo(), &TSClass_SDTimeLineSeries::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

}  // namespace stavix
