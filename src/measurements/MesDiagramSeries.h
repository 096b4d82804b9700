// The hydrochemical series (Schoeller, Piper, Durov and the genesis
// diagram), the values of the single charts and the grain-size curve of a
// sample. The rows come from the same source as the other chart series
// (MesChartSeries.h); the chemistry is the diagram parameters' own, and the
// grain-size evaluation the analysis's.
#pragma once

#include <memory>
#include <vector>

#include "measurements/MesChartSeries.h"
#include "measurements/MesReportInterfaces.h"

namespace stavix {

// --- Schoeller charts ---

// One series row per usable source row: for the i-th parameter, column 2i
// its category position and 2i + 1 its value. A formula that cannot be
// evaluated leaves its row out and is named in the chart's protocol (which
// holds the failures of the last row only).
void AppendSchoellerSerieRows(TSClass_Table& rows, ISDChartSchoeller& chart, const TMESCancel& cancel,
                              TSClass_Table& result);
void MakeSchoellerSerie(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, ISDChartSchoeller& chart,
                        IMesLegendMacros* legendMacros, TSClass_Table& resultTable);

// --- Piper, Durov and genesis diagrams ---

enum class TMesDiagramKind : uint8_t { Piper, Durov, Genese };

// The interpretation of the rows of a diagram.
constexpr TSVO_InterpretationTypes kDiagramSeriesRowOptions =
    InterpretOpt(tsvo_DoUnitConvert) | InterpretOpt(tsvo_DoInterpret) | InterpretOpt(tsvo_Make8899ToNull) |
    InterpretOpt(tsvo_NWGToNull);

// One series row per source row whose calculation is feasible.
void AppendDiagramSerieRows(TMesDiagramKind kind, TSClass_Table& rows, const std::vector<String>& dataTypes,
                            TSClass_StavixObject* object, const String& textMacro, IDiagParams& diagram,
                            TSClass_Table& result);
void MakePiperSerie(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, const String& textMacro,
                    IDiagParams& piper, IMesLegendMacros* legendMacros, TSClass_Table& resultTable);
void MakeDurovSerie(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, const String& textMacro,
                    IDiagParams& durov, IMesLegendMacros* legendMacros, TSClass_Table& resultTable);
void MakeGeneseSerie(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, const String& textMacro,
                     IDiagParams& genese, IMesLegendMacros* legendMacros, TSClass_Table& resultTable);

// --- single charts ---

void AppendSingleChartsValues(TSClass_Table& rows, ISingleChartParams& params, TSClass_Table& result);
void CalculateSingleChartsValues(TSClass_MesdataInvidList& list, const TMesSeriesSource& source,
                                 ISingleChartParams& params, TSClass_Table& resultTable);

// --- grain-size curves ---

// The grain-size analysis stored with the sample: the value of that column
// of the first loaded "G78" record of the inventory id, read as class XML;
// none when nothing is loaded, the value is empty or cannot be read.
std::unique_ptr<IGrainMain> GetGrainMain(const TSClass_MesdataInvidList& list, const String& invID,
                                         int g78GRZResultIndex);

// The measured points of the sample's grain-size analysis into the result
// table, copies of its curve areas and curve settings, and the legend texts
// filled from the sample and the analysis. Nothing happens without an object
// whose sample table holds the inventory id, without a "G78" definition or
// without a readable analysis.
void MakeGrainSerie(TSClass_MesdataInvidList& list, const TSClass_MeasurementDescription* description,
                    TSClass_StavixObject* object, const String& databaseName, const String& invID,
                    const String& textMacro, IMesLegendMacros* legendMacros, TSClass_Table& resultTable,
                    StavixPtr<TS_Stavix>& curveAreas, StavixPtr<TS_Stavix>& polyCurve, bool drawSum);

}  // namespace stavix
