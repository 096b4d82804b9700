/*
 * Stores what a report reads and answers questions about it. The source text is the key value:
 * fixed markers such as "->FILREP" and the prefix "-> " separate measurement from query reports,
 * and other answers add the type of the enclosing report, looked up on each call. The selector
 * methods gather from two children, the pre-selection and the table selection, either of which may
 * be missing. InitProperties must run before SetDefaults, which depends on a flag it sets.
 */
#include "reports/TS_ReportDataSource.h"

#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/LinkRequestValues.h"
#include "queries/SQFieldAndSelectorClasses.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_Selector.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ReportLineOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportDataSource, TS_Stavix)

namespace {

constexpr char16_t kSamplesDesc[] = u"->SMPREP";
constexpr char16_t kSamplesDescPrefix[] = u"->SMPREP:";

}  // namespace

// The data source creates its pre-selection and table selection as children, so their classes are
// registered along with it.
void AddReportDataSourceClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddQueryFieldAndSelectorClasses();  // the pre-selection
    AddTableSelectionClasses();
    AddImplementedClass(TSClass_ReportLineOptions::StaticClassInfo());
    AddImplementedClass(TSClass_ReportDataSource::StaticClassInfo());
  });
}

String TSClass_ReportLineOptions::GetUserClassName() const { return GetMessage(4602); }

void TSClass_ReportDataSource::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyByte>(4);
  InitProperty<TS_PropertyByte>(5);
  InitProperty<TS_PropertyByte>(6);
  InitStavixClass<TSClass_PreSelection>(7);
  InitStavixClass<TSClass_TableSelection>(8);
  if (InitProperty<TS_PropertyByte>(9)) SetUseDistinctInQuery(true);
  // Kept for SetDefaults, which must tell a newly created slot 10 from one that already held a
  // value.
  NewPropertyRemoveDuplicateLines = InitProperty<TS_PropertyByte>(10);
  InitProperty<TS_PropertyByte>(11);
  InitProperty<TS_PropertyString>(12);
  InitProperty<TS_PropertyByte>(13);
  InitProperty<TS_PropertyWord16>(14);
  if (InitProperty<TS_PropertyByte>(15)) SetSampleGDConnect(sgdc_all);
  InitProperty<TS_PropertyByte>(16);
  if (InitProperty<TS_PropertyByte>(17)) SetInterpretSymbolValues(true);
}

void TSClass_ReportDataSource::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // A runtime object owned by lineOptions_, outside the numbered property slots; FreeRuntimeFields
  // drops it before the base class cleans up.
  lineOptions_ = TS_Stavix::CreateRuntime<TSClass_ReportLineOptions>(this);
}

void TSClass_ReportDataSource::FreeRuntimeFields() {
  lineOptions_.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_ReportDataSource::SetDefaults() {
  inherited::SetDefaults();
  if (!NewPropertyRemoveDuplicateLines) return;
  const TSClass_Report* report = ParentReport();
  TSClass_ReportCols* cols = report ? report->ReportCols() : nullptr;
  // When duplicate removal is on in all columns, the one line option replaces it. The test has to
  // come before the disabling, which clears what it tests. A slot 10 that already existed keeps
  // its value, because the method has returned above.
  if (cols && cols->RemoveDuplicateEntrysOnAllCols()) {
    cols->DisableDuplicateEntrysOnAllCols();
    SetRemoveDuplicateLines(true);
  }
}

String TSClass_ReportDataSource::GetUserClassName() const { return GetMessage(3141); }

void TSClass_ReportDataSource::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

std::vector<TS_Stavix*> TSClass_ReportDataSource::EditorChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  if (IsReportYearStatistic()) return nodes;
  if (ReportLineOptions()) nodes.push_back(ReportLineOptions());
  if (TSClass_PreSelection* pre = PreSelection()) {
    // A measurement report shows the whole pre-selection node, other sources only its selectors:
    // "->INVREP" gives the first, "->UTQREP" the second.
    if (HasMessReportDesc())
      nodes.push_back(pre);
    else if (pre->Selectors())
      nodes.push_back(pre->Selectors());
  }
  if (TableSelection()) nodes.push_back(TableSelection());
  return nodes;
}

String TSClass_ReportDataSource::DataSource() const {
  const String stored = FullDataSource();
  // "->SMPREP:7" is reported as "->SMPREP", so callers compare with one text; the part after the
  // colon remains in FullDataSource. "->SMPREPX" has no colon there and passes unchanged.
  return stored.starts_with(kSamplesDescPrefix) ? String(kSamplesDesc) : stored;
}

TSClass_PreSelection* TSClass_ReportDataSource::PreSelection() const { return GetChild<TSClass_PreSelection>(7); }

bool TSClass_ReportDataSource::HasMessReportDesc() const {
  const String d = DataSource();
  return d == kSamplesDesc || d == u"->FILREP" || d == u"->LOCREP" || d == u"->INVREP";
}

bool TSClass_ReportDataSource::HasQueryReportDesc() const {
  const String d = DataSource();
  // The space in "-> " matters: without it "->FILREP" and the other measurement markers would
  // count as queries too.
  return d == u"->UTQREP" || d.starts_with(u"-> ");
}

TS_Stavix* TSClass_ReportDataSource::GetFrameInfoHandler() const {
  return GetParentFrameInfoHandler(*this);
}

TSClass_Report* TSClass_ReportDataSource::ParentReport() const {
  return static_cast<TSClass_Report*>(GetParentClass(TSClass_Report::StaticClassInfo()));
}

void TSClass_ReportDataSource::CheckRefreshStatisticNodes() {
  if (!IsReportStatistic()) return;
  // ParentReport cannot be null here, since IsReportStatistic returns true only when there is a
  // report.
  if (TS_Stavix* statistics = ParentReport()->ReportStat()) statistics->TreeViewUI_RefreshChildNodes(false);
}

bool TSClass_ReportDataSource::IsReportStatistic() const {
  const TSClass_Report* report = ParentReport();
  return report && report->CalcReportType() == grfcrp_Statistic;
}

bool TSClass_ReportDataSource::IsReportBaseAndQueryStatistic() const {
  // A statistic over "->UTQREP" or a plain name qualifies; one over "->LOCREP" or with an empty
  // source does not.
  return IsReportStatistic() && !HasMessReportDesc() && !DataSource().empty();
}

bool TSClass_ReportDataSource::IsReportYearStatistic() const {
  const TSClass_Report* report = ParentReport();
  return report && report->IsReportYearStatistic();
}

bool TSClass_ReportDataSource::CanUseObjectIDQuery() const {
  const TSClass_Report* report = ParentReport();
  return report && report->ReportType() == grfrp_basic && !HasQueryReportDesc();
}

String TSClass_ReportDataSource::TableSelectionExpressionMacro() const {
  const TSClass_TableSelection* selection = TableSelection();
  return selection ? selection->ExpressionMacro() : String();
}

String TSClass_ReportDataSource::TableSelectionExpression() const {
  const TSClass_TableSelection* selection = TableSelection();
  return selection ? selection->Expression() : String();
}

bool TSClass_ReportDataSource::HasQVSelectors(TQVSelectorList* List) const {
  bool found = false;
  if (const TSClass_PreSelection* pre = PreSelection()) found = pre->HasQVSelectors(List);
  // Without a list one hit settles the answer. With a list the table selection is asked as well,
  // so that it can add its selectors, and found stays true if it has none.
  if (found && !List) return true;
  if (const TSClass_TableSelection* selection = TableSelection())
    if (selection->HasQVSelector(List)) found = true;
  return found;
}

bool TSClass_ReportDataSource::HasChangedQVSelectors(const String& SelectorName, const String& SelectorParam) {
  bool changed = false;
  if (TSClass_PreSelection* pre = PreSelection()) changed = pre->HasChangedQVSelectors(SelectorName, SelectorParam);
  // Asked even after the pre-selection reported a change; an early return would skip this child's
  // own call.
  if (TSClass_TableSelection* selection = TableSelection())
    if (selection->HasChangedQVSelector(SelectorName, SelectorParam)) changed = true;
  return changed;
}

void TSClass_ReportDataSource::GetUsedDatTypes(std::vector<String>& list) const {
  if (const TSClass_TableSelection* selection = TableSelection()) selection->GetUsedDatTypes(list);
}

void TSClass_ReportDataSource::GetSummarySelectorList(std::vector<String>& list) const {
  const String expression = TableSelectionExpression();
  // The table expression goes in ahead of the pre-selection's entries, and an empty one adds no
  // entry.
  if (!expression.empty()) list.push_back(expression);
  if (const TSClass_PreSelection* pre = PreSelection()) pre->AddSelectorsToList(list);
}

void TSClass_ReportDataSource::AddQueryFieldNames(std::vector<String>& list) const {
  if (const TSClass_TableSelection* selection = TableSelection()) selection->AddQueryFieldNames(list);
}

}  // namespace stavix
