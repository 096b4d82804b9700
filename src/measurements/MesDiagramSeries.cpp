/*
 * Builds the series of Schoeller, Piper, Durov and genesis diagrams, of single charts and of
 * grain-size curves. Most of the arithmetic sits behind parameter interfaces: a row is loaded into
 * the parameter object, calculated there, and its results are copied into a new result record.
 * That object is reused from row to row, so loading, calculating and reading must stay in this
 * order. Grain curves take another path, from one stored analysis of a sample instead of a table
 * of rows.
 */
#include "measurements/MesDiagramSeries.h"

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MacroParser.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

namespace {

constexpr int kDiagramSeriesDecimals = 6;
constexpr uint16_t kMsgFormulaNotProcessed = 6016;
// The data type and field of the stored grain-size analysis of a sample.
constexpr const char16_t* kGrainDataType = u"G78";
constexpr const char16_t* kGrainResultField = u"GRZRESULT";
// The object's table of samples.
constexpr int kSampleTableType = 9;

void DiagramSeriesSetReal(TSClass_Record& record, int column, double value) {
  record.SetValueReal(column, value, kDiagramSeriesDecimals);
}

// Takes two neighbouring columns, x first: xColumn 3 fills columns 3 and 4.
void DiagramSeriesSetPoint(TSClass_Record& record, int xColumn, const TDiagPoint& point) {
  DiagramSeriesSetReal(record, xColumn, point.x);
  DiagramSeriesSetReal(record, xColumn + 1, point.y);
}

// Leaves its results inside the diagram object; DiagramSeriesWriteResults must be called with the
// same kind to read the matching ones.
void DiagramSeriesCalculate(TMesDiagramKind kind, IDiagParams& diagram) {
  switch (kind) {
    case TMesDiagramKind::Piper:
      diagram.CalculatePiper();
      break;
    case TMesDiagramKind::Durov:
      diagram.CalculateDurov();
      break;
    case TMesDiagramKind::Genese:
      diagram.CalculateGenese();
      break;
  }
}

// The result coordinates of the diagram; the label goes into column 2.
void DiagramSeriesWriteResults(TMesDiagramKind kind, const IDiagParams& diagram, TSClass_Record& record) {
  switch (kind) {
    // The three points take columns 0 and 1, 3 and 4, 5 and 6, which leaves column 2 free for the
    // label.
    case TMesDiagramKind::Piper: {
      const TPiperResults r = diagram.PiperResults();
      DiagramSeriesSetPoint(record, 0, r.Kation);
      DiagramSeriesSetPoint(record, 3, r.Anion);
      DiagramSeriesSetPoint(record, 5, r.Vierstoff);
      break;
    }
    case TMesDiagramKind::Durov: {
      // The central square stands at the anion point's x and the cation point's y.
      const TDurovResults r = diagram.DurovResults();
      DiagramSeriesSetPoint(record, 0, r.Kation);
      DiagramSeriesSetPoint(record, 3, r.Anion);
      // An anion point (0.7, 1.2) and a cation point (-0.3, 0.4) give the square's point (0.7,
      // 0.4).
      DiagramSeriesSetPoint(record, 5, TDiagPoint{r.Anion.x, r.Kation.y});
      break;
    }
    case TMesDiagramKind::Genese:
      DiagramSeriesSetPoint(record, 0, diagram.GeneseResults());
      break;
  }
}

// The common path of the three diagram kinds, which differ only in the calculation and the columns
// written. Without source rows neither points nor legend texts are produced.
void MakeDiagramSerie(TMesDiagramKind kind, TSClass_MesdataInvidList& list, const TMesSeriesSource& source,
                      const String& textMacro, IDiagParams& diagram, IMesLegendMacros* legendMacros,
                      TSClass_Table& resultTable) {
  auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
  if (!GetMesSeriesRows(list, source, kDiagramSeriesRowOptions, *rows) || rows->RecordCount() == 0) return;
  AppendDiagramSerieRows(kind, *rows, source.DATTYPESList, source.StavixObject, textMacro, diagram, resultTable);
  MesSeriesLegendMacros(list, source, *rows, legendMacros, String(), String(), true, true);
}

}  // namespace

// --- Schoeller charts ---

void AppendSchoellerSerieRows(TSClass_Table& rows, ISDChartSchoeller& chart, const TMESCancel& cancel,
                              TSClass_Table& result) {
  const TSClass_FieldDefs& fields = *rows.FieldDefs();
  const int count = chart.ParamCount();
  // Places the parameters along the axis: three of them stand at 0, 1, 2 when the chart starts on
  // the axis, otherwise at 1, 2, 3.
  const int firstPosition = chart.StartOnAxis() ? 0 : 1;
  for (int i = 0; i < rows.RecordCount(); ++i) {
    if (MesSeriesCancelled(cancel)) return;
    TSClass_Record& row = *rows.GetRecord(i);
    // Interprets the row in place, before any formula reads it.
    row.MakeInterpretationAndUnitConvert(fields, kSeriesRowInterpretation, TUnitConversionType::uvc_NoConversion);
    // Cleared for every row, so after the run the protocol tells only of the last row processed.
    chart.SetProtokoll(String());
    std::vector<double> values(size_t(count), 0.0);
    bool usable = true;
    // Goes on after a failure, so that the protocol names every formula of the row that could not
    // be calculated.
    for (int p = 0; p < count; ++p) {
      const String formula = chart.ParamFormula(p);
      bool ok = false;
      double value = 0;
      try {
        value = MacroParserCalculateFormula(formula, row, fields, 0, ok);
      } catch (const EStavixError&) {
        // An exception counts like a failed formula; value is still 0, as the assignment never
        // took place.
        ok = false;
      }
      // Set for failed formulas too, so that no value of an earlier row remains in the chart.
      chart.SetParamRuntimeValue(p, value);
      if (ok) {
        values[size_t(p)] = value;
        continue;
      }
      chart.SetProtokoll(chart.Protokoll() + GetMessageFmt(kMsgFormulaNotProcessed, {formula}) + u"\r\n");
      usable = false;
    }
    // A series needs all its parameters: one failed formula drops the whole row.
    if (!usable) continue;
    TSClass_Record& serie = *result.AppendRecord();
    for (int p = 0; p < count; ++p) {
      // Each parameter takes a pair of columns, position then value. Parameter 2 fills columns 4
      // and 5, with position 3 if the first position is 1.
      serie.SetValueInt(2 * p, firstPosition + p);
      DiagramSeriesSetReal(serie, 2 * p + 1, values[size_t(p)]);
    }
  }
}

void MakeSchoellerSerie(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, ISDChartSchoeller& chart,
                        IMesLegendMacros* legendMacros, TSClass_Table& resultTable) {
  auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
  // Units are converted here, which is why the pass over each row asks for no conversion.
  if (!GetMesSeriesRows(list, source, InterpretOpt(tsvo_DoUnitConvert) | InterpretOpt(tsvo_MakeLayerSelection),
                        *rows))
    return;
  AppendSchoellerSerieRows(*rows, chart, list.Cancel, resultTable);
  MesSeriesLegendMacros(list, source, *rows, legendMacros, String(), String(), true, true);
}

// --- Piper, Durov and genesis diagrams ---

void AppendDiagramSerieRows(TMesDiagramKind kind, TSClass_Table& rows, const std::vector<String>& dataTypes,
                            TSClass_StavixObject* object, const String& textMacro, IDiagParams& diagram,
                            TSClass_Table& result) {
  const TSClass_FieldDefs& fields = *rows.FieldDefs();
  for (int i = 0; i < rows.RecordCount(); ++i) {
    TSClass_Record& row = *rows.GetRecord(i);
    // Reads the row before it is interpreted further down, so the diagram calculates with the
    // values as fetched.
    diagram.SetValuesFromRecord(row, fields);
    diagram.AddProtokollHeader(String());
    // Heads the protocol entry with sample name and date, looked up through the data types of the
    // source; it is added before the calculation.
    diagram.AddProtokollHeader(TSClass_MesdataInvidList::FindMESFieldContent(u"SMPNAME", dataTypes, row, fields) +
                               u" / " +
                               TSClass_MesdataInvidList::FindMESFieldContent(u"SMPDATE", dataTypes, row, fields));
    DiagramSeriesCalculate(kind, diagram);
    // Asked only after the calculation; a row the diagram cannot be calculated for leaves no
    // record.
    if (!diagram.Durchfuehrbar()) continue;
    TSClass_Record& serie = *result.AppendRecord();
    DiagramSeriesWriteResults(kind, diagram, serie);
    // Only the label still needs the row, so it can be interpreted in place without a copy.
    row.MakeInterpretationAndUnitConvert(fields, kDiagramSeriesRowOptions, TUnitConversionType::uvc_NoConversion);
    if (object && !textMacro.empty())
      serie.SetValue(2, object->TRANSLATE_RecordData(textMacro, &row, rows.TableStructure(), 1u << to_UseChar13, 0));
  }
}

void MakePiperSerie(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, const String& textMacro,
                    IDiagParams& piper, IMesLegendMacros* legendMacros, TSClass_Table& resultTable) {
  MakeDiagramSerie(TMesDiagramKind::Piper, list, source, textMacro, piper, legendMacros, resultTable);
}

void MakeDurovSerie(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, const String& textMacro,
                    IDiagParams& durov, IMesLegendMacros* legendMacros, TSClass_Table& resultTable) {
  MakeDiagramSerie(TMesDiagramKind::Durov, list, source, textMacro, durov, legendMacros, resultTable);
}

void MakeGeneseSerie(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, const String& textMacro,
                     IDiagParams& genese, IMesLegendMacros* legendMacros, TSClass_Table& resultTable) {
  MakeDiagramSerie(TMesDiagramKind::Genese, list, source, textMacro, genese, legendMacros, resultTable);
}

// --- single charts ---

void AppendSingleChartsValues(TSClass_Table& rows, ISingleChartParams& params, TSClass_Table& result) {
  // When PrepareStatisticTable returns true, the pass over single rows is left out; the fields are
  // touched only if there are rows.
  if (rows.RecordCount() == 0 || params.PrepareStatisticTable(rows, result)) return;
  const TSClass_FieldDefs& fields = *rows.FieldDefs();
  for (int i = 0; i < rows.RecordCount(); ++i) {
    const TSClass_Record& row = *rows.GetRecord(i);
    params.SetValuesFromRecord(row, fields);
    // The results belong to the row loaded just before, so the two calls must stay together inside
    // the loop.
    params.AttachResultsToRecord(*result.AppendRecord());
  }
}

void CalculateSingleChartsValues(TSClass_MesdataInvidList& list, const TMesSeriesSource& source,
                                 ISingleChartParams& params, TSClass_Table& resultTable) {
  auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
  if (!GetMesSeriesRows(list, source, InterpretOpt(tsvo_DoUnitConvert), *rows)) return;
  AppendSingleChartsValues(*rows, params, resultTable);
}

// --- grain-size curves ---

std::unique_ptr<IGrainMain> GetGrainMain(const TSClass_MesdataInvidList& list, const String& invID,
                                         int g78GRZResultIndex) {
  // Reads only what the list already holds, so the data of the inventory id must be loaded
  // beforehand, as MakeGrainSerie does. No table, no record, an unknown field (negative index) or
  // an empty text all give null.
  const TSClass_Table* table = list.GetTableData(invID, kGrainDataType);
  if (!table || table->RecordCount() == 0 || g78GRZResultIndex < 0) return nullptr;
  // Only the first record is read; further analyses of the same sample are ignored.
  const String text = table->GetRecord(0)->GetValue(g78GRZResultIndex);
  if (text.empty()) return nullptr;
  try {
    return ReadGrainMainFromClassXML(text);
  } catch (const EStavixError&) {
    return nullptr;  // a damaged analysis reads as none
  }
}

void MakeGrainSerie(TSClass_MesdataInvidList& list, const TSClass_MeasurementDescription* description,
                    TSClass_StavixObject* object, const String& databaseName, const String& invID,
                    const String& /*textMacro*/, IMesLegendMacros* legendMacros, TSClass_Table& resultTable,
                    StavixPtr<TS_Stavix>& curveAreas, StavixPtr<TS_Stavix>& polyCurve, bool drawSum) {
  if (!object || !description) return;
  TSClass_Table* samples = object->TABLES_FindTableByType(kSampleTableType);
  // The sample's own record is required, because the legend macros are translated against it at
  // the end.
  TSClass_Record* sample = samples ? samples->FindRecordByINVID(invID) : nullptr;
  if (!sample) return;
  // Must come before GetGrainMain, which takes the stored analysis from the list's tables.
  list.LoadDataGraphic(databaseName, invID, String(kGrainDataType), 0, String());
  const TSClass_MeasurementDataType* definition = description->FindDataType(kGrainDataType);
  if (!definition) return;
  std::unique_ptr<IGrainMain> grain =
      GetGrainMain(list, invID, definition->FIELDDEFS_DATTYPE_FindFieldIndex(kGrainResultField));
  if (!grain) return;
  // grain is destroyed when this function ends, so the caller receives copies it owns, or null
  // where the analysis has no such curve. The earlier returns leave both pointers as the caller
  // passed them.
  curveAreas = grain->CurveAreas() ? grain->CurveAreas()->CreateCopy() : nullptr;
  polyCurve = grain->PolyCurve() ? grain->PolyCurve()->CreateCopy() : nullptr;
  grain->GetMessVals(resultTable, drawSum);

  if (!legendMacros) return;
  // The legend texts: the macros against the sample, then the grain macros,
  // then the object's general data.
  auto none = TS_Stavix::CreateRoot<TSClass_Table>();
  list.CalculateLegendMacros(*description, object, nullptr, 0, invID, nullptr, nullptr, String(), String(),
                             legendMacros, nullptr, *none);
  // One text for each legend macro at the same index; the grain steps work on this list before the
  // results go back to the macros.
  std::vector<String> texts;
  for (int i = 0; i < legendMacros->Count(); ++i)
    texts.push_back(object->TRANSLATE_RecordData(legendMacros->Item(i).Macro(), sample, samples->TableStructure(),
                                                 (1u << to_UseChar13) | (1u << to_WithOutCalc), 0));
  grain->CalculateGrainCalcsLegendMacros(texts);
  grain->CalculateLegendMacros(texts);
  // The second bound keeps the index inside texts even if its length no longer matches the number
  // of macros.
  for (int i = 0; i < legendMacros->Count() && i < int(texts.size()); ++i)
    legendMacros->Item(i).SetLegendText(object->TRANSLATE_GeneralData(texts[size_t(i)], 0, 0));
}

}  // namespace stavix
