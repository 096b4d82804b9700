/*
 * Builds the grid of a report from one result table and keeps the settings that say where its
 * columns come from. CreateSReportFromTable is the main path: it rejects tables with nothing to
 * show, picks hand-written or generated columns, and computes one grid column per report column.
 * Generating columns and DATA_DefineCols both rewrite the report's own column list, so that list
 * is shared state and must be complete before the grid is computed. Generated columns stay in the
 * report afterwards.
 */
#include "reports/TS_ReportColsDef.h"

#include <algorithm>
#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_ScaleParams.h"
#include "measurements/MesReportColumns.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "reports/TS_PlausiCalculator.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportDataSource.h"
#include "reports/TS_SReport.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ReportColsAutoDef, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportColsDef, TS_Stavix)

namespace {

constexpr uint16_t kClassIdReport = 249;
constexpr uint8_t kReportColsIdent = 2;
// Cell text formats of the column parameters.
constexpr uint8_t kCellTextFormatNumber = 2;
constexpr uint8_t kCellTextFormatDate = 4;
constexpr uint8_t kCellTextFormatDateTime = 8;

}  // namespace

// Slot numbers must match the getters in the header. A default is set only when InitProperty
// returns true for a new slot, so a value already held is not overwritten.
void TSClass_ReportColsAutoDef::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetAutoDefHeaderType(TReportColsAutoDefHeaderType::rpcadh_Short);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyByte>(5);
  InitProperty<TS_PropertyString>(6);
}

String TSClass_ReportColsAutoDef::GetUserClassName() const { return GetMessage(1367); }

void TSClass_ReportColsDef::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyInt32>(1)) SetReportWidthFixed(1000);
  InitProperty<TS_PropertyByte>(2);
  if (InitProperty<TS_PropertyByte>(3)) SetReportHorizontalAlign(TReportHorizontalAlign::rha_Left);
  if (InitProperty<TS_PropertyByte>(4)) SetReportVerticalAlign(TReportVerticalAlign::rva_Top);
  if (InitProperty<TS_PropertyByte>(5)) SetColumDefinitionType(TReportColumDefinitionType::rcdft_Manually);
  InitStavixClass<TSClass_ReportColsAutoDef>(6);
}

String TSClass_ReportColsDef::GetUserClassName() const { return GetMessage(3224); }

void TSClass_ReportColsDef::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  TreeViewUI_AddChildClass(TreeViewUI_ChildNode());
}

TS_Stavix* TSClass_ReportColsDef::TreeViewUI_ChildNode() const {
  // Tested before the report lookup, so generated columns show their settings even inside a
  // report. The last return serves a node with no report above it.
  if (ColumDefinitionType() == TReportColumDefinitionType::rcdft_DataSource) return ReportColsAutoDef();
  if (TS_Stavix* report = GetParentClass(kClassIdReport)) return report->GetChild(kReportColsIdent);
  return ReportColsAutoDef();
}

TSClass_ReportColsDef* ReportColsDefOf(const TSClass_Report& report) {
  TS_Stavix* child = report.ReportColsDef();
  return child ? child->As<TSClass_ReportColsDef>() : nullptr;
}

TSClass_PlausiCalculator* PlausiCalculatorOf(const TSClass_Report& report) {
  TS_Stavix* child = report.PlausiCalculator();
  return child ? child->As<TSClass_PlausiCalculator>() : nullptr;
}

namespace {

// The format suffix of a field's kind; the cell text format it sets (0: unchanged).
String FormatSuffix(const TSClass_ReportColsAutoDef& autoDef, TStavixFieldType type, uint8_t& cellTextFormat) {
  // Reset first, because two branches set nothing: a text field gets a suffix but leaves 0, and a
  // kind not listed leaves 0 with an empty suffix.
  cellTextFormat = 0;
  switch (type) {
    case TStavixFieldType::stavft_Date:
      cellTextFormat = kCellTextFormatDate;
      return autoDef.DateFormat();
    case TStavixFieldType::stavft_TimeStamp:
      cellTextFormat = kCellTextFormatDateTime;
      return autoDef.DateTimeFormat();
    case TStavixFieldType::stavft_Small:
    case TStavixFieldType::stavft_Long:
    case TStavixFieldType::stavft_Double:
      cellTextFormat = kCellTextFormatNumber;
      return autoDef.NumericFormat();
    case TStavixFieldType::stavft_Text:
      return autoDef.StringFormat();
    default:
      return String();
  }
}

// The column name of a field: every ":" read as ".", and without the table
// part (the text up to the first ".") when asked.
String AutoColumnName(const String& fieldName, bool removeTableNames) {
  String name = fieldName;
  // Colons are replaced before the search, so either separator ends the table part. Only the first
  // part goes: "LAB:SAMPLE:ID" becomes "LAB.SAMPLE.ID" and then "SAMPLE.ID". A name without a
  // separator stays whole.
  std::replace(name.begin(), name.end(), u':', u'.');
  if (removeTableNames) {
    const size_t dot = name.find(u'.');
    if (dot != String::npos) name.erase(0, dot + 1);
  }
  return name;
}

}  // namespace

void DefineReportColsFromFields(TSClass_Report& report, const TSClass_ReportColsAutoDef& autoDef,
                                const TSClass_FieldDefs& fields) {
  TSClass_ReportCols& cols = *report.ReportCols();
  // The old columns go first, so references to them must not be kept across this call. When the
  // table has no fields besides blobs, the list stays empty.
  cols.FreeAll();
  for (int i = 0; i < fields.Count(); ++i) {
    const TSClass_FieldDef& field = *fields.Field(i);
    // Skipping makes column and field positions differ: with a blob as field 1, field 2 becomes
    // column 1.
    if (field.FieldTypeType() == TStavixFieldType::stavft_Blob) continue;
    TSClass_ReportCol& col = *cols.AddCol();
    // The cleaned name goes into a copy, since the table's own field is const here and its
    // original name is still needed for the macro.
    StavixPtr<TS_Stavix> copy = field.CreateCopy();
    auto& autoField = static_cast<TSClass_FieldDef&>(*copy);
    autoField.SetField_Name(AutoColumnName(field.Field_Name(), autoDef.RemoveTableNames()));
    uint8_t cellTextFormat = 0;
    const String suffix = FormatSuffix(autoDef, autoField.FieldTypeType(), cellTextFormat);
    TSClass_ReportColParams& params = *col.ColParams();
    if (cellTextFormat != 0) params.SetCellTextFormat(cellTextFormat);
    // The macro takes the original name, not the cleaned one: with table names removed and no
    // suffix, "LAB:ID" gives the macro "$LAB:ID$" under the short title "ID".
    col.TextParams()->SetText(u"$" + field.Field_Name() + suffix + u"$");
    col.TextParams()->SetIgnoreDBBackSlash(true);
    params.SetColWide(100);
    params.SetColumnTitle(autoDef.AutoDefHeaderType() == TReportColsAutoDefHeaderType::rpcadh_Long
                              ? field.Field_Long()
                              : autoField.Field_Name());
    // Ownership passes to the column; release keeps copy from freeing the field at the end of the
    // pass.
    col.AutoColField.reset(static_cast<TSClass_FieldDef*>(copy.release()));
  }
}

StavixPtr<TSClass_SReport> CreateSReportFromTable(TSClass_Report& report, TSClass_StavixObject& object,
                                                  TSClass_Table* table, const std::vector<String>* invIDList,
                                                  uint8_t defaultTrc, const TSClass_MesdataInvidList* mesData,
                                                  const TSClass_ScaleParams* scaleParams) {
  if (!table) return nullptr;
  // A table without records still gives a grid when it carries class data. The checks come before
  // the column list is touched, so a null result leaves the report's columns as they were.
  const bool noClassData = !table->TableClassData() || table->EmptyTableClassData();
  if (noClassData && table->RecordCount() == 0) return nullptr;
  if (!mesData || !scaleParams) return nullptr;

  auto grid = TS_Stavix::CreateRoot<TSClass_SReport>();
  TSClass_ReportCols& cols = *report.ReportCols();
  // The lambda holds cols by reference and reads the count when called, so it also sees columns
  // generated after this point.
  auto computeColumns = [&] {
    for (int i = 0; i < cols.ColCount(); ++i)
      CalcSReportColumn(object, *table, invIDList, *cols.Col(i), defaultTrc, scaleParams->AngleFactor,
                        *grid->AddColumn());
  };
  const TSClass_ReportColsDef* def = ReportColsDefOf(report);
  if (def && def->ColumDefinitionType() == TReportColumDefinitionType::rcdft_DataSource) {
    DefineReportColsFromFields(report, *def->ReportColsAutoDef(), *table->FieldDefs());
    computeColumns();
    return grid;
  }
  computeColumns();
  const TSClass_ReportDataSource* source = report.ReportDataSource();
  // Without a data source both line options are false and the check column is 0. Columns are
  // checked on the grid that line removal has left, so swapping the two calls could change the
  // result.
  grid->CheckRemoveLines(cols, source && source->RemoveDuplicateLines(), source && source->RemoveEmptyLines(),
                         source ? source->EmptyCheckCol() : 0);
  grid->CheckRemoveColumns(cols);
  return grid;
}

void DATA_DefineCols(TSClass_Report& report, const std::vector<String>& macros) {
  TSClass_ReportCols& cols = *report.ReportCols();
  cols.FreeAll();
  for (const String& macro : macros) cols.AddCol()->TextParams()->SetText(macro);
}

void AddReportColsDefClasses() {
  static std::once_flag once;
  // An exception in the lambda leaves the flag unset, so a later call tries again.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_ReportColsAutoDef::StaticClassInfo());
    AddImplementedClass(TSClass_ReportColsDef::StaticClassInfo());
  });
}

}  // namespace stavix
