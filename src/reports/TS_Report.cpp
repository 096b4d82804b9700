/*
 * Holds the definition of a report: its type, its data source, columns, heading row, layout and
 * the settings of each calculated kind, stored as children under fixed ids. The report type
 * (property 1) and the calculated kind (property 5) drive nearly everything else: the Is...
 * queries combine them with the data source text, and the collecting methods and the editor tree
 * use them to pick the children that matter. Settings objects are reached through
 * IReportKindSettings, so each kind answers for itself. InitProperties builds the children; most
 * methods still test them for null.
 */
#include "reports/TS_Report.h"

#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SignOutLine.h"
#include "measurements/MeasurementMethodClasses.h"
#include "measurements/TS_Plausibilities.h"
#include "objects/TS_StavixObject.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportDataSource.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ReportLayout, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SReportHeader, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Report, TS_Stavix)

void AddReportDefinitionClasses() {
  // The classes of the children are registered along with the three defined here, and call_once
  // makes repeated calls harmless.
  static std::once_flag once;
  std::call_once(once, [] {
    AddFontClasses();
    AddLineClasses();
    AddGraphicSignClasses();
    AddSignOutLineClasses();
    AddMeasurementMethodClasses();  // the plausibility rules
    AddReportColClasses();
    AddReportDataSourceClasses();
    AddImplementedClass(TSClass_ReportLayout::StaticClassInfo());
    AddImplementedClass(TSClass_SReportHeader::StaticClassInfo());
    AddImplementedClass(TSClass_Report::StaticClassInfo());
  });
}

// The four grain-size kinds share two rules built on this test: they draw no heading row, and
// IsReportGrain recognises them. A new grain kind must be added here as well as in
// EditorChildNodes.
bool IsGrainCalcReportType(TGrfCalcReportType t) {
  return t == grfcrp_GrainF || t == grfcrp_GrainA || t == grfcrp_GrainMain || t == grfcrp_GrainFPre;
}

namespace {

// Sets the fill sign's library (when a name is given) and loads the library it names.
void LoadFillSign(TSClass_GraphicSign* sign, const String& signLibName) {
  if (!sign || !sign->SignDefs()) return;
  if (!signLibName.empty()) sign->SignDefs()->SetSignTab(signLibName);
  // Read back after the optional change, so an empty signLibName loads the library the sign
  // already names.
  const String descriptor = sign->SignDefs()->SignTab();
  if (descriptor.empty()) return;
  if (TSGN_SgnReg* registry = SignRegistry()) registry->LoadSignLib(descriptor, false);
}

// The settings of a calculated kind as the definition asks them (each kind's
// settings class answers for itself); none while a settings object is read
// as a stored tree.
const IReportKindSettings* KindSettings(const TS_Stavix* settings) {
  // The cast gives null both for a null pointer and for an object without this interface, so
  // callers need a single test.
  return dynamic_cast<const IReportKindSettings*>(settings);
}
IReportKindSettings* KindSettings(TS_Stavix* settings) { return dynamic_cast<IReportKindSettings*>(settings); }

// The number of footer rows of a footer (its child 1 is the list of rows).
int FooterLineCount(const TS_Stavix* footer) {
  const TS_Stavix* lines = footer ? footer->GetChild(1) : nullptr;
  return lines ? lines->Count() : 0;
}

}  // namespace

// ----------------------------------------------------------------------------- layout

void TSClass_ReportLayout::InitProperties() {
  inherited::InitProperties();
  // Properties 1 to 4 get the default 20 just when InitProperty returns true; otherwise their
  // value is left alone.
  for (uint8_t id = 1; id <= 4; ++id)
    if (InitProperty<TS_PropertyWord16>(id)) SetPVWord16(id, 20);
  InitStavixClass<TSClass_Line>(5, 1);
  InitStavixClass<TSClass_Line>(6, 2);
  InitStavixClass<TSClass_Line>(7, 3);
  InitProperty<TS_PropertyByte>(8);
  InitStavixClass<TSClass_GraphicSign>(9);
}

String TSClass_ReportLayout::GetUserClassName() const { return GetMessage(3167); }

TSClass_Line* TSClass_ReportLayout::Boundaries() const { return GetChild<TSClass_Line>(5); }
TSClass_Line* TSClass_ReportLayout::HorLines() const { return GetChild<TSClass_Line>(6); }
TSClass_Line* TSClass_ReportLayout::VerLines() const { return GetChild<TSClass_Line>(7); }
TSClass_GraphicSign* TSClass_ReportLayout::BackGround() const { return GetChild<TSClass_GraphicSign>(9); }

// The background is the one part of the layout with a fill sign; an empty name keeps its library
// and loads it.
void TSClass_ReportLayout::LoadSgnSymTabs(const String& signLibName) { LoadFillSign(BackGround(), signLibName); }

void TSClass_ReportLayout::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

// The children to show in the editor depend on the report around the layout: for grfcrp_GrainMain
// the inner horizontal and vertical lines are left out.
std::vector<TS_Stavix*> TSClass_ReportLayout::EditorChildNodes() const {
  // GetParentClass may find no report; the cast keeps the null, and the layout is then treated
  // like that of any other kind.
  const auto* report = static_cast<const TSClass_Report*>(GetParentClass(TSClass_Report::StaticClassInfo()));
  const bool grainMain = report && report->CalcReportType() == grfcrp_GrainMain;
  std::vector<TS_Stavix*> nodes{BackGround(), Boundaries()};
  if (!grainMain) nodes.insert(nodes.end(), {HorLines(), VerLines()});
  // Children that do not exist are removed here, so the tree receives valid pointers.
  std::erase(nodes, nullptr);
  return nodes;
}

// ----------------------------------------------------------------------------- heading row

void TSClass_SReportHeader::InitProperties() {
  inherited::InitProperties();
  // Drawing and repeating the heading are both on by default. TSClass_Report::InitProperties may
  // switch drawing off again afterwards.
  if (InitProperty<TS_PropertyByte>(1)) SetDrawHeader(true);
  if (InitProperty<TS_PropertyByte>(2)) SetRepeatHeader(true);
  InitStavixClass<TSClass_Font>(3);
  InitStavixClass<TSClass_SignOutLine>(4);
  InitStavixClass<TSClass_Line>(5);
  InitProperty<TS_PropertyByte>(6);
}

String TSClass_SReportHeader::GetUserClassName() const { return GetMessage(3590); }

TSClass_Font* TSClass_SReportHeader::Font() const { return GetChild<TSClass_Font>(3); }
TSClass_SignOutLine* TSClass_SReportHeader::Design() const { return GetChild<TSClass_SignOutLine>(4); }
TSClass_Line* TSClass_SReportHeader::Lines() const { return GetChild<TSClass_Line>(5); }

// The fill sign sits inside the design child, so a missing design means there is nothing to load.
void TSClass_SReportHeader::LoadSgnSymTabs(const String& signLibName) {
  if (TSClass_SignOutLine* design = Design()) LoadFillSign(design->Sign(), signLibName);
}

void TSClass_SReportHeader::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

std::vector<TS_Stavix*> TSClass_SReportHeader::EditorChildNodes() const {
  const TSClass_SignOutLine* design = Design();
  // The design itself is not listed; its sign and its outline appear directly as nodes instead.
  std::vector<TS_Stavix*> nodes{Font(), design ? design->Sign() : nullptr, design ? design->OutLine() : nullptr,
                                Lines()};
  std::erase(nodes, nullptr);
  return nodes;
}

// ----------------------------------------------------------------------------- report definition

void TSClass_Report::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetReportType(grfrp_basic);
  InitStavixClass<TSClass_ReportCols>(2);
  InitStavixClass<TSClass_ReportLayout>(3);
  InitStavixClass<TSClass_ReportDataSource>(4);
  // Written directly instead of through SetCalcReportType, as the heading row that the setter
  // touches is created further down.
  if (InitProperty<TS_PropertyByte>(5)) SetPVByte(5, grfcrp_unknown);
  // The classes of the kind settings, the footers and the column definition come from
  // RequireStavixClass by a reportclass constant, so their types need not be known here.
  InitStavixClass(RequireStavixClass(reportclass::kListComparison), 6);
  InitStavixClass(RequireStavixClass(reportclass::kReportStat), 7);
  InitStavixClass(RequireStavixClass(reportclass::kReportYearStat), 8);
  InitProperty<TS_PropertyString>(9);
  // A report stored before headings existed keeps drawing none.
  const bool columnsWithoutHeader = LoaderHasClass(2) && !LoaderHasClass(10);
  if (InitStavixClass<TSClass_SReportHeader>(10) && columnsWithoutHeader) ReportHeader()->SetDrawHeader(false);
  InitStavixClass(RequireStavixClass(reportclass::kReportLabor), 11);
  InitStavixClass(RequireStavixClass(reportclass::kPlausiCalculator), 12);
  InitStavixClass(RequireStavixClass(reportclass::kReportGrainConfigA), 13);
  InitStavixClass(RequireStavixClass(reportclass::kReportGrainConfigF), 14);
  InitStavixClass(RequireStavixClass(reportclass::kReportGrainConfigMain), 15);
  // Ids 16 and 17 hold two footers of the same class, so the id alone tells them apart; ids 14 and
  // 18 likewise share one grain configuration class.
  InitStavixClass(RequireStavixClass(reportclass::kReportFooter), 16);
  InitStavixClass(RequireStavixClass(reportclass::kReportFooter), 17);
  InitStavixClass(RequireStavixClass(reportclass::kReportGrainConfigF), 18);
  InitStavixClass(RequireStavixClass(reportclass::kReportColsDef), 19);
  // A grain-size report never draws the heading row, whatever was stored.
  if (IsGrainCalcReportType(CalcReportType()) && ReportHeader()) ReportHeader()->SetDrawHeader(false);
}

String TSClass_Report::GetUserClassName() const { return GetMessage(3220); }

TSClass_ReportCols* TSClass_Report::ReportCols() const { return GetChild<TSClass_ReportCols>(2); }
TSClass_ReportLayout* TSClass_Report::ReportLayout() const { return GetChild<TSClass_ReportLayout>(3); }
TSClass_ReportDataSource* TSClass_Report::ReportDataSource() const { return GetChild<TSClass_ReportDataSource>(4); }
TSClass_SReportHeader* TSClass_Report::ReportHeader() const { return GetChild<TSClass_SReportHeader>(10); }

// Choosing a grain-size kind turns the heading row off. Changing to another kind later does not
// turn it on again; that is left to the caller.
void TSClass_Report::SetCalcReportType(TGrfCalcReportType v) {
  SetPVByte(5, uint8_t(v));
  if (IsGrainCalcReportType(v) && ReportHeader()) ReportHeader()->SetDrawHeader(false);
}

// A missing data source reads as an empty description, so the prefix tests below simply fail for
// it.
String TSClass_Report::DataSourceDesc() const {
  const TSClass_ReportDataSource* ds = ReportDataSource();
  return ds ? ds->DataSource() : String();
}

bool TSClass_Report::IsReportPlugin() const { return ReportType() == grfrp_plugin; }
// The calculated kind is a property of its own and can hold a value while the report type is
// something else, so these queries test IsCalculated first.
bool TSClass_Report::IsListComparison() const { return IsCalculated() && CalcReportType() == grfcrp_ListCompare; }
bool TSClass_Report::IsReportStatistic() const { return IsCalculated() && CalcReportType() == grfcrp_Statistic; }

// A statistic report whose settings have property 1 switched on; UseMergedMFrameStatistic gives
// the same answer.
bool TSClass_Report::IsReportGesamtStatistic() const {
  const TS_Stavix* stat = ReportStat();
  return IsReportStatistic() && stat && stat->GetPVBoolean(1);
}

bool TSClass_Report::UseMergedMFrameStatistic() const { return IsReportGesamtStatistic(); }
bool TSClass_Report::IsReportYearStatistic() const { return IsCalculated() && CalcReportType() == grfcrp_YearStatistic; }
bool TSClass_Report::IsLaborReport() const { return IsCalculated() && CalcReportType() == grfcrp_Labor; }

bool TSClass_Report::IsLaborReportMultiAnalyses() const {
  // The laboratory settings: 2 ShowMultiAnalyses, 3 MultiAnalysesCount.
  const TS_Stavix* labor = ReportLabor();
  // The count must exceed 1: with the switch on and a count of 1 the report is still treated as a
  // single analysis.
  return IsLaborReport() && labor && labor->GetPVBoolean(2) && labor->GetPVWord16(3) > 1;
}

bool TSClass_Report::IsPlausiReport() const { return IsCalculated() && CalcReportType() == grfcrp_Plausi; }
bool TSClass_Report::IsReportGrain() const { return IsCalculated() && IsGrainCalcReportType(CalcReportType()); }

namespace {

bool HasMessDesc(const TSClass_ReportDataSource* ds) { return ds && ds->HasMessReportDesc(); }
bool HasQueryDesc(const TSClass_ReportDataSource* ds) { return ds && ds->HasQueryReportDesc(); }

}  // namespace

// A calculated report counts as a measurement report whatever its data source says; other types
// need a measurement description.
bool TSClass_Report::IsMessReport() const { return IsCalculated() || HasMessDesc(ReportDataSource()); }
bool TSClass_Report::IsBasicMessReport() const { return IsBasic() && HasMessDesc(ReportDataSource()); }
// Looks at the data source alone, so the answer does not depend on the report type.
bool TSClass_Report::IsReportQuery() const { return HasQueryDesc(ReportDataSource()); }
bool TSClass_Report::CanUseLayerSelections() const { return HasMessDesc(ReportDataSource()); }

// The remaining basic reports: those whose source is described neither as measurement nor as
// query. A basic report without a data source object falls in here too.
bool TSClass_Report::IsSVDataReport() const {
  const TSClass_ReportDataSource* ds = ReportDataSource();
  return IsBasic() && !HasMessDesc(ds) && !HasQueryDesc(ds);
}

bool TSClass_Report::IsDataSequenceReport() const { return DataSourceDesc().starts_with(u">DS:"); }
bool TSClass_Report::IsDataSequenceSummaryReport() const { return IsBasic() && SameText(DataSourceDesc(), u"%DSSUMTAB"); }
bool TSClass_Report::IsDynamicMeasurementReport() const { return DataSourceDesc().starts_with(u">DYM:"); }
bool TSClass_Report::HandleDataSequences() const { return IsDataSequenceReport() || IsDataSequenceSummaryReport(); }

// Rows count, not footer objects: InitProperties creates both footers, so their existence would
// say nothing.
bool TSClass_Report::HasFooters() const {
  return FooterLineCount(ReportBottomFooter()) > 0 || FooterLineCount(ReportTopFooter()) > 0;
}

String TSClass_Report::GetReportDataSourceSequenceName() const {
  if (!IsDataSequenceReport()) return String();
  const String desc = DataSourceDesc();
  const String upper = UpperCaseAscii(desc);
  const size_t at = upper.find(u">DS:");
  // The test above guarantees that the text starts with ">DS:", so ">DS:Core" gives "Core". The
  // name is cut from the original text and keeps its case.
  return at == String::npos ? String() : desc.substr(at + 4);
}

String TSClass_Report::GetDataSequenceName(TSClass_StavixObject* object) const {
  String name = GetReportDataSourceSequenceName();
  // A name that begins with "$" is translated with the object's data. Without an object it is
  // returned as written, still with the "$".
  if (!name.empty() && name[0] == u'$' && object) name = object->TRANSLATE_GeneralData(name, 0, 0);
  return name;
}

// Every report type asks the data source first. Basic reports add the columns, the calculated
// kinds listed below add their settings, and the rest add nothing more. Duplicates are not removed
// here.
void TSClass_Report::GetUsedDatTypes(std::vector<String>& list) const {
  if (const TSClass_ReportDataSource* ds = ReportDataSource()) ds->GetUsedDatTypes(list);
  if (IsBasic()) {
    if (const TSClass_ReportCols* cols = ReportCols()) cols->GetUsedDatTypes(list);
    return;
  }
  if (!IsCalculated()) return;
  switch (CalcReportType()) {
    case grfcrp_ListCompare:
    case grfcrp_Statistic:
    case grfcrp_YearStatistic:
    case grfcrp_Labor: {
      // These four kinds answer through the same interface, so the switch picks the settings
      // object and one call serves them all.
      const TS_Stavix* settings = CalcReportType() == grfcrp_ListCompare ? ListComparison()
                                  : CalcReportType() == grfcrp_Statistic  ? ReportStat()
                                  : CalcReportType() == grfcrp_YearStatistic ? ReportYearStat()
                                                                              : ReportLabor();
      if (const IReportKindSettings* s = KindSettings(settings)) s->GetUsedDatTypes(list);
      break;
    }
    case grfcrp_Plausi:
      if (const TS_Stavix* calculator = PlausiCalculator())
        if (const auto* rules = calculator->GetChild<TSClass_Plausibilities>(1)) rules->GetUsedDataTypes(list);
      break;
    default:
      break;
  }
}

// Basic and statistic reports contribute their column fields, statistic ones also those of their
// settings. The data source is asked last and for every report type.
void TSClass_Report::AddQueryFieldNames(std::vector<String>& list) const {
  if (IsBasic()) {
    if (const TSClass_ReportCols* cols = ReportCols()) cols->AddQueryFieldNames(list);
  } else if (IsReportStatistic()) {
    if (const TSClass_ReportCols* cols = ReportCols()) cols->AddQueryFieldNames(list);
    if (const IReportKindSettings* s = KindSettings(ReportStat())) s->AddQueryFieldNames(list);
  }
  if (const TSClass_ReportDataSource* ds = ReportDataSource()) ds->AddQueryFieldNames(list);
}

// Returns false for every kind except laboratory, list comparison and statistic. The output
// arguments are written just on success, so a caller's values survive a failed call.
bool TSClass_Report::GetMesProgram(String& dataType, String& programName, bool& withDataTypeSelection) const {
  const TS_Stavix* settings = nullptr;
  bool flag = true;
  if (IsLaborReport()) {
    settings = ReportLabor();
  } else if (IsListComparison()) {
    settings = ListComparison();
    // A list comparison is the one kind that reports no data type selection.
    flag = false;
  } else if (IsReportStatistic()) {
    settings = ReportStat();
  } else {
    return false;
  }
  const IReportKindSettings* s = KindSettings(settings);
  // Local strings catch whatever the settings write before failing, which keeps the caller's
  // strings unchanged.
  String d, p;
  if (!s || !s->GetMesProgram(d, p)) return false;
  dataType = d;
  programName = p;
  withDataTypeSelection = flag;
  return true;
}

// Accepts the same three kinds as GetMesProgram. For others settings stays null, the cast yields
// null and the result is false.
bool TSClass_Report::SetMesProgram(const String& dataType, const String& programName) {
  TS_Stavix* settings = IsLaborReport()        ? ReportLabor()
                        : IsListComparison()   ? ListComparison()
                        : IsReportStatistic()  ? ReportStat()
                                               : nullptr;
  IReportKindSettings* s = KindSettings(settings);
  return s && s->SetMesProgram(dataType, programName);
}

// Not a silent test: with an empty description it shows a warning to the user before returning
// false, so it belongs in interactive code.
bool TSClass_Report::HasSelectedDataSource() const {
  if (!DataSourceDesc().empty()) return true;
  MessageDlgRes(3729, 3730, TMsgDlgType::mtWarning);
  return false;
}

// Derives ColWideDynamic from the stored ColWide, which stays unchanged, so repeated calls give
// the same widths. Without a fixed report width the stored widths are taken over as they are.
void TSClass_Report::PrepareColWide() {
  TSClass_ReportCols* cols = ReportCols();
  if (!cols) return;
  const TS_Stavix* colsDef = ReportColsDef();
  // The column definition: 1 ReportWidthFixed, 2 UseReportWidthFixed.
  const bool fixed = colsDef && colsDef->GetPVBoolean(2);
  if (!fixed) {
    for (int i = 0; i < cols->Count(); ++i)
      if (TSClass_ReportCol* col = cols->Col(i); col && col->ColParams())
        col->ColParams()->ColWideDynamic = col->ColParams()->ColWide();
    return;
  }
  // colsDef cannot be null here, since fixed is true only when it exists.
  const double reportWidth = double(colsDef->GetPVInt32(1));
  // Summed in 64 bits so that many wide columns cannot overflow.
  int64_t sum = 0;
  for (int i = 0; i < cols->Count(); ++i)
    if (const TSClass_ReportCol* col = cols->Col(i); col && col->ColParams() && !col->ColParams()->IsEmptyColumn)
      sum += col->ColParams()->ColWide();
  for (int i = 0; i < cols->Count(); ++i) {
    TSClass_ReportCol* col = cols->Col(i);
    if (!col || !col->ColParams()) continue;
    // Each column gets its share of the report width: widths 20, 40 and 30 (sum 90) in a report of
    // 180 become 40, 80 and 60. Exact halves go to the even number: two columns of 10 in a width
    // of 25 give 12.5 each, rounded to 12. A sum of 0 would divide by zero, so the width is then
    // 0.
    col->ColParams()->ColWideDynamic =
        sum == 0 ? 0 : RoundHalfEven(reportWidth * double(col->ColParams()->ColWide()) / double(sum));
  }
}

void TSClass_Report::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

// The order of the add calls is the order of the returned nodes. Children that do not matter for
// the current type still exist, they are just not listed.
std::vector<TS_Stavix*> TSClass_Report::EditorChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  // Skips missing children, so the calls below need no null tests.
  auto add = [&nodes](TS_Stavix* child) {
    if (child) nodes.push_back(child);
  };
  // A plugin report offers nothing to edit here, not even the layout.
  if (IsReportPlugin()) return nodes;
  if (IsBasic()) {
    add(ReportDataSource());
    add(ReportColsDef());
    add(ReportHeader());
    add(ReportTopFooter());
    add(ReportBottomFooter());
    add(ReportLayout());
    return nodes;
  }
  switch (CalcReportType()) {
    // With no kind chosen yet the list stays empty as well; the return also skips the layout added
    // after the switch.
    case grfcrp_unknown: return nodes;
    case grfcrp_ListCompare:
      add(ReportDataSource()), add(ListComparison()), add(ReportCols()), add(ReportHeader());
      break;
    case grfcrp_Statistic:
      add(ReportDataSource()), add(ReportStat()), add(ReportCols()), add(ReportHeader());
      add(ReportTopFooter()), add(ReportBottomFooter());
      break;
    case grfcrp_YearStatistic: add(ReportDataSource()), add(ReportYearStat()); break;
    case grfcrp_Labor: add(ReportDataSource()), add(ReportLabor()), add(ReportCols()), add(ReportHeader()); break;
    case grfcrp_Plausi:
      add(ReportDataSource()), add(PlausiCalculator()), add(ReportCols()), add(ReportHeader());
      break;
    // The grain-size kinds list neither data source, columns nor heading row, just their own
    // configuration and then the layout.
    case grfcrp_GrainF: add(ReportGrainConfigF()); break;
    case grfcrp_GrainA: add(ReportGrainConfigA()); break;
    case grfcrp_GrainMain: add(ReportGrainConfigMain()); break;
    case grfcrp_GrainFPre: add(ReportGrainConfigFPre()); break;
  }
  // Shared by all kinds that leave the switch by break. There is no default case, so a new kind
  // without a case of its own would show the layout alone.
  add(ReportLayout());
  return nodes;
}

}  // namespace stavix
