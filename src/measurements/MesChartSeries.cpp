/*
 * Turns measurement rows into chart points in a result table. Each builder gets its source rows
 * first, has an append function compute the coordinates through formulas prepared once against the
 * row fields, and then lets the legend macros be calculated from the same rows. Interpretation
 * changes a row in place, so the order of label, interpretation and formulas matters within a row.
 * A row whose formula fails is passed over, and a stopped XY or circle series ends before its sort
 * and legend.
 */
#include "measurements/MesChartSeries.h"

#include <memory>

#include "core/Ext_Str.h"
#include "core/EStavixError.h"
#include "measurements/TS_DynamicMeasurementData.h"
#include "measurements/TS_MacroParser.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix {

namespace {

constexpr int kSeriesDecimals = 6;
// The class data of table type 37 that holds an object's dynamic measurement data.
constexpr int kDynamicDataTableType = 37;
constexpr uint16_t kDynamicDataClassId = 897;
constexpr const char16_t* kDataSequencePrefix = u">DS:";

void ChartSeriesSetReal(TSClass_Record& record, int column, double value) {
  record.SetValueReal(column, value, kSeriesDecimals);
}

// The type letter by which a result is sorted on the source's field.
char16_t ChartSeriesSortType(const TSClass_FieldDefs& fields, int fieldIndex) {
  // Only the first letter of the type counts; a field without a type sorts as 'C'.
  const String type = fields.Field(fieldIndex)->Field_Type();
  return type.empty() ? u'C' : type[0];
}

// The rows of a data-sequence chart: the data sequences named by the field
// macros of the formulas.
std::vector<String> ChartSeriesDataSequenceNames(const String& xFormula, const String& yFormula) {
  // Both formulas fill one list, so that a single summary table can serve x and y.
  Ext_Str::StringList names;
  Ext_Str::AddMacroNames(xFormula, names, false);
  Ext_Str::AddMacroNames(yFormula, names, false);
  const String prefix = kDataSequencePrefix;
  // `>DS:ABC` becomes `ABC`; a name without the prefix stays in the list as it is.
  for (String& name : names)
    if (name.rfind(prefix, 0) == 0) name = name.substr(prefix.size());
  return names;
}

// The summary table of the object's data sequences (their texts read on
// demand).
void ChartSeriesDataSequenceTable(TSClass_StavixObject& object, const std::vector<String>& names,
                                  TSClass_Table& table) {
  // Loading comes before the summary, which is built and filled for the same names.
  object.DATASEQ_CheckLoadGraphicData(false, names);
  StavixPtr<TSClass_Table> summary = object.DATASEQ_CreateSummaryTable(names);
  object.DATASEQ_FillSummaryTable(names, *summary);
  // The structure goes across before the records, so that the appended records meet the fields
  // they were built for.
  table.TableStructure()->AssignClass(summary->TableStructure());
  table.TableData()->ClearRecords();
  table.TableData()->AppendRecords(*summary->TableData());
}

}  // namespace

// --- formulas ---

TMesSeriesFormula::TMesSeriesFormula(const String& formula, const TSClass_FieldDefs& sourceFields, bool alwaysParse) {
  // Cuts the first and last character off the macro: `$ABC$` has length 5, and substr(1, 3) gives
  // `ABC`. A name the source lacks leaves the index negative, and the formula goes to the parser
  // instead.
  if (!alwaysParse && Ext_Str::IsDollarMacro(formula))
    fieldIndex_ = sourceFields.FindFieldIndex(StringView(formula).substr(1, formula.size() - 2));
  // With a field index the parser stays unset; Value tests the index first and so never reaches an
  // unset parser.
  if (fieldIndex_ >= 0) return;
  parser_ = TS_Stavix::CreateRoot<TSClass_MacroParser>();
  parser_->InitializeRecordFormula(formula, sourceFields, 0);
}

// Defined here, where the parser's header is included; the class header only forward-declares
// TSClass_MacroParser.
TMesSeriesFormula::~TMesSeriesFormula() = default;

double TMesSeriesFormula::Value(TSClass_Record& row, bool& ok) {
  ok = false;
  if (fieldIndex_ >= 0) {
    const String text = row.GetValue(fieldIndex_);
    // ok is still false here, so an empty field gives no point instead of one at 0.
    if (text.empty()) return 0;
    return row.GetValueReal(fieldIndex_, ok);
  }
  return parser_->CalculateRecordFormula(row, ok);
}

// Works on shares of the sum, so amounts and percentages give the same point. Left alone lies at
// (0, 0), right alone at (1, 0), upper alone at (0.5, 0.866). For left 1, upper 1, right 2 the
// shares are u = 0.25 and r = 0.5, which gives x = 0.125 + 0.5 = 0.625 and y = 0.2165. When it
// returns false, x and y keep their former values.
bool TriangleSeriePoint(double left, double upper, double right, double& x, double& y) {
  const double sum = left + right + upper;
  if (sum == 0) return false;
  const double r = right / sum;
  const double u = upper / sum;
  // The chart's own constants, not the exact roots of 3.
  x = 0.866 * u / 1.732 + r;
  y = 0.866 * u;
  return true;
}

// --- shared steps ---

bool MesSeriesCancelled(const TMESCancel& cancel) {
  Ext_Str::ProcessMessages();
  // Without a callback a series cannot be stopped, though the messages are still processed for
  // every poll.
  return cancel && cancel();
}

bool GetMesSeriesRows(TSClass_MesdataInvidList& list, const TMesSeriesSource& source,
                      TSVO_InterpretationTypes options, TSClass_Table& rows) {
  if (source.INVIDList.empty() && !source.SourceSingleQuery) return false;
  // A query takes precedence: when one is set, the inventory ids are not looked at.
  if (source.SourceSingleQuery) {
    source.SourceSingleQuery->GetActFrameResult(source.ActFrameObjectType, source.ActFrameObjectID,
                                                source.PreSelection, source.TableSelectionString, options, rows);
    return true;
  }
  // Without a measurement description the rows stay as they came in and the result is still true,
  // so callers must cope with an empty table.
  if (source.MeasurementDescription)
    list.MakeSummaryTable(*source.MeasurementDescription, source.StavixObject, String(), rows, options,
                          source.TableSelectionString, source.PreSelection, source.DATTYPESList, source.INVIDList,
                          source.INVIDType);
  return true;
}

String MesSeriesLabel(TSClass_StavixObject* object, const String& textMacro, const TSClass_Record& row,
                      const TSClass_Table& rows, bool interpretCopy) {
  if (!object || textMacro.empty()) return {};
  // Works on a copy because the caller may still need the row's uninterpreted values for its
  // formulas or for a second label.
  auto copy = TS_Stavix::CreateRoot<TSClass_Record>();
  copy->AssignValues(row);
  if (interpretCopy)
    copy->MakeInterpretationAndUnitConvert(*rows.FieldDefs(), InterpretOpt(tsvo_DoInterpret),
                                           TUnitConversionType::uvc_NoConversion);
  return object->TRANSLATE_RecordData(textMacro, copy.get(), rows.TableStructure(), 1u << to_UseChar13, 0);
}

void MesSeriesLegendMacros(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, TSClass_Table& rows,
                           IMesLegendMacros* legendMacros, const String& xFormula, const String& yFormula,
                           bool withInvID, bool withQuery) {
  // The legend is optional, and without a measurement description its texts stay unchanged.
  if (!legendMacros || !source.MeasurementDescription) return;
  // A query and an inventory id exclude each other. With ids A and B, withInvID set and no query
  // in use, A alone stands for the series; with a query the id passed on is empty.
  TSClass_SQSingleQuery* query = withQuery ? source.SourceSingleQuery : nullptr;
  const String invID = withInvID && !query && !source.INVIDList.empty() ? source.INVIDList.front() : String();
  list.CalculateLegendMacros(*source.MeasurementDescription, source.StavixObject, query, source.INVIDType, invID,
                             &source.DATTYPESList, source.PreSelection, xFormula, yFormula, legendMacros, nullptr,
                             rows);
}

// --- XY charts ---

bool AppendXYSeriePoints(TSClass_Table& rows, const TXYSeriePointOptions& options, TSClass_Table& result) {
  // no row: nothing to prepare the formulas against
  if (rows.RecordCount() == 0) return true;
  const TSClass_FieldDefs& fields = *rows.FieldDefs();
  // On a category axis x comes from the axis's distance formula, not from XFormula. If that
  // formula is empty, xValue stays null and every point gets x = 0.
  const bool categories = options.XAxis && options.XAxis->RecordsBuildXCategories();
  std::unique_ptr<TMesSeriesFormula> xValue;
  if (!categories)
    xValue = std::make_unique<TMesSeriesFormula>(options.XFormula, fields);
  else if (!options.XAxis->DistanceFormula().empty())
    xValue = std::make_unique<TMesSeriesFormula>(options.XAxis->DistanceFormula(), fields);
  TMesSeriesFormula yValue(options.YFormula, fields);
  const int sortIndex = options.SortField.empty() ? -1 : fields.FindFieldIndex(options.SortField);
  const String categoryLabel = categories && options.StavixObject ? options.XAxis->CategoriesLabel() : String();

  for (int i = 0; i < rows.RecordCount(); ++i) {
    // Asked before the row is touched, so a stop leaves no half-written point.
    if (MesSeriesCancelled(options.Cancel)) return false;
    TSClass_Record& row = *rows.GetRecord(i);
    try {
      // For data sequences column 3 is checked against the depth selection first, which saves
      // labels and formulas for rows outside it.
      if (options.DataSequence && options.StavixObject &&
          !options.StavixObject->LAYERS_CheckDepthSelection(options.PreSelection, row.GetValueReal(3)))
        continue;
      // Both labels must be made before the row itself is interpreted below: MesSeriesLabel
      // interprets its own copy, and afterwards it would start from values already interpreted.
      const String label = MesSeriesLabel(options.StavixObject, options.TextMacro, row, rows, options.InterpretRows);
      const String category =
          categoryLabel.empty() ? String() : MesSeriesLabel(options.StavixObject, categoryLabel, row, rows,
                                                            options.InterpretRows);
      if (options.InterpretRows)
        row.MakeInterpretationAndUnitConvert(fields, kSeriesRowInterpretation, TUnitConversionType::uvc_NoConversion);
      // Starts as true so that a missing xValue passes the check with x = 0.
      bool ok = true;
      const double x = xValue ? xValue->Value(row, ok) : 0;
      if (!ok) continue;
      const double y = yValue.Value(row, ok);
      if (!ok) continue;
      // The record is added only now that both values are valid; a failed formula would otherwise
      // leave an empty point.
      TSClass_Record& point = *result.AppendRecord();
      ChartSeriesSetReal(point, 0, x);
      ChartSeriesSetReal(point, 1, y);
      // Column 6 carries the sort value, read after any interpretation of the row.
      if (sortIndex >= 0) point.SetValue(6, row.GetValue(sortIndex));
      point.SetValue(2, label);
      if (!categoryLabel.empty()) point.SetValue(7, category);
      if (options.DataSequence) {
        point.SetValue(3, row.GetValue(3));
        // Columns 4 and 5 repeat the coordinates beside the depth in column 3.
        ChartSeriesSetReal(point, 4, x);
        ChartSeriesSetReal(point, 5, y);
      }
    } catch (const EStavixError&) {
      // a row that cannot be computed yields no point
    }
  }
  // Column 6 holds copies of the source field's values, so the sort letter comes from that field
  // and not from the result table. An unknown sort field gives a negative index and keeps the
  // order of the rows.
  if (sortIndex >= 0) result.SortByField(6, ChartSeriesSortType(fields, sortIndex));
  return true;
}

void MakeXYSerie(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, bool isDataSeqXYChart,
                 bool isDynamicMeasurementDataXYChart, const ISDChartParameter* xAxis, const String& xFormula,
                 const String& yFormula, const String& textMacro, const String& sortField,
                 IMesLegendMacros* legendMacros, TSClass_Table& resultTable) {
  // These options serve all three kinds of source; the branches below add only what differs. If
  // both flags are set, the data-sequence branch wins.
  TXYSeriePointOptions options;
  options.StavixObject = source.StavixObject;
  options.PreSelection = source.PreSelection;
  options.XAxis = xAxis;
  options.XFormula = xFormula;
  options.YFormula = yFormula;
  options.TextMacro = textMacro;
  options.SortField = sortField;
  options.Cancel = list.Cancel;

  if (isDataSeqXYChart) {
    if (!source.StavixObject) return;
    auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
    // Without rows the chart still gets its legend texts.
    ChartSeriesDataSequenceTable(*source.StavixObject, ChartSeriesDataSequenceNames(xFormula, yFormula), *rows);
    options.DataSequence = true;
    // A stopped request ends the series before its legend macros.
    if (!AppendXYSeriePoints(*rows, options, resultTable)) return;
    MesSeriesLegendMacros(list, source, *rows, legendMacros, xFormula, yFormula, false, false);
    return;
  }

  if (isDynamicMeasurementDataXYChart) {
    if (!source.StavixObject) return;
    // The cast also yields null for class data of another type, and the series then ends without
    // points.
    auto* data = dynamic_cast<TSClass_DynamicMeasurementData*>(
        source.StavixObject->TABLES_FindTableClassDataByType(kDynamicDataTableType, kDynamicDataClassId));
    if (!data) return;
    // The x formula alone picks the table; the y formula is evaluated on the same rows.
    TSClass_Table* table = data->FindGraphicMacroTable(xFormula);
    if (!table) return;
    // The field names and the selection are changed below, so this works on a copy and leaves the
    // object's own table alone. release() hands the copy over to rows, which then owns it.
    StavixPtr<TSClass_Table> rows(static_cast<TSClass_Table*>(table->CreateCopy().release()));
    // Has to run before the points are built, since the formulas look up their fields by name
    // there.
    TSClass_DynamicMeasurementData::PrepareDynFieldNames(*rows);
    rows->TryMakeSelection(source.TableSelectionString, u"%", u"_");
    if (!AppendXYSeriePoints(*rows, options, resultTable)) return;
    MesSeriesLegendMacros(list, source, *rows, legendMacros, xFormula, yFormula, false, false);
    return;
  }

  auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
  // Units are converted while the rows are fetched; the later passes over single rows use
  // uvc_NoConversion, so no value is converted twice.
  if (!GetMesSeriesRows(list, source, InterpretOpt(tsvo_DoUnitConvert) | InterpretOpt(tsvo_MakeLayerSelection),
                        *rows))
    return;
  // Only rows from a query or the inventory ids are interpreted; the two branches above leave this
  // off.
  options.InterpretRows = true;
  if (!AppendXYSeriePoints(*rows, options, resultTable)) return;
  MesSeriesLegendMacros(list, source, *rows, legendMacros, xFormula, yFormula, true, true);
}

// --- triangle charts ---

void AppendTriangleSeriePoints(TSClass_Table& rows, TSClass_StavixObject* object, const String& leftEdge,
                               const String& upperEdge, const String& rightEdge, const String& textMacro,
                               TSClass_Table& result) {
  const TSClass_FieldDefs& fields = *rows.FieldDefs();
  // Parsing is forced for the three edges, so even a single field macro goes through the parser
  // and the empty-field rule of direct reading does not apply.
  TMesSeriesFormula left(leftEdge, fields, true);
  TMesSeriesFormula upper(upperEdge, fields, true);
  TMesSeriesFormula right(rightEdge, fields, true);
  for (int i = 0; i < rows.RecordCount(); ++i) {
    TSClass_Record& row = *rows.GetRecord(i);
    try {
      // The label comes first, as in the XY series, because the next statement interprets the row
      // in place.
      const String label = MesSeriesLabel(object, textMacro, row, rows, true);
      row.MakeInterpretationAndUnitConvert(fields, kSeriesRowInterpretation, TUnitConversionType::uvc_NoConversion);
      bool okL = false, okU = false, okR = false;
      const double l = left.Value(row, okL);
      const double u = upper.Value(row, okU);
      const double r = right.Value(row, okR);
      double x = 0, y = 0;
      // TriangleSeriePoint is last in the chain, so it runs only with three valid values; a row
      // whose values add up to 0 is dropped here as well.
      if (!okL || !okU || !okR || !TriangleSeriePoint(l, u, r, x, y)) continue;
      TSClass_Record& point = *result.AppendRecord();
      ChartSeriesSetReal(point, 0, x);
      ChartSeriesSetReal(point, 1, y);
      point.SetValue(2, label);
    } catch (const EStavixError&) {
      // a row that cannot be computed yields no point
    }
  }
}

void MakeTriangleSerie(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, const String& leftEdge,
                       const String& upperEdge, const String& rightEdge, const String& textMacro,
                       IMesLegendMacros* legendMacros, TSClass_Table& resultTable) {
  auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
  // Without rows this returns before the legend too, whereas the XY series still calculates its
  // legend texts for an empty table.
  if (!GetMesSeriesRows(list, source, InterpretOpt(tsvo_DoUnitConvert), *rows) || rows->RecordCount() == 0) return;
  AppendTriangleSeriePoints(*rows, source.StavixObject, leftEdge, upperEdge, rightEdge, textMacro, resultTable);
  MesSeriesLegendMacros(list, source, *rows, legendMacros, String(), String(), true, true);
}

// --- circle charts ---

bool AppendCircleSeriePoints(TSClass_Table& rows, TSClass_StavixObject* object, const String& valueFormula,
                             const String& angleFormula, const String& textMacro, const String& sortField,
                             const TMESCancel& cancel, TSClass_Table& result) {
  const TSClass_FieldDefs& fields = *rows.FieldDefs();
  // Both formulas read the rows as fetched, with units converted but without interpretation; only
  // the copy made for the label is interpreted.
  TMesSeriesFormula value(valueFormula, fields);
  TMesSeriesFormula angle(angleFormula, fields);
  const int sortIndex = sortField.empty() ? -1 : fields.FindFieldIndex(sortField);
  for (int i = 0; i < rows.RecordCount(); ++i) {
    if (MesSeriesCancelled(cancel)) return false;
    TSClass_Record& row = *rows.GetRecord(i);
    try {
      bool ok = false;
      const double v = value.Value(row, ok);
      if (!ok) continue;
      const double a = angle.Value(row, ok);
      if (!ok) continue;
      TSClass_Record& point = *result.AppendRecord();
      ChartSeriesSetReal(point, 0, v);
      ChartSeriesSetReal(point, 1, a);
      point.SetValue(2, MesSeriesLabel(object, textMacro, row, rows, true));
      // Columns 3 and 4 repeat value and angle, which moves the sort value to column 5 here.
      ChartSeriesSetReal(point, 3, v);
      ChartSeriesSetReal(point, 4, a);
      if (sortIndex >= 0) point.SetValue(5, row.GetValue(sortIndex));
    } catch (const EStavixError&) {
      // a row that cannot be computed yields no point
    }
  }
  // Reached only after the last row, so a stopped series keeps the order of its rows.
  if (sortIndex >= 0) result.SortByField(5, ChartSeriesSortType(fields, sortIndex));
  return true;
}

void MakeCircleSerie(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, const ISDChartParameter& xAxis,
                     const IAngleParam& angleParam, const String& textMacro, const String& sortField,
                     IMesLegendMacros* legendMacros, TSClass_Table& resultTable) {
  auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
  if (!GetMesSeriesRows(list, source, InterpretOpt(tsvo_DoUnitConvert) | InterpretOpt(tsvo_MakeLayerSelection),
                        *rows))
    return;
  // The x axis supplies the radial value and angleParam the angle; the legend below receives the
  // value formula alone.
  const String valueFormula = xAxis.Formula();
  if (!AppendCircleSeriePoints(*rows, source.StavixObject, valueFormula, angleParam.Formula(), textMacro, sortField,
                               list.Cancel, resultTable))
    return;
  MesSeriesLegendMacros(list, source, *rows, legendMacros, valueFormula, String(), true, true);
}

}  // namespace stavix
