// The hydrochemical series (Schoeller, Piper, Durov and the genesis
// diagram), the values of the single charts and the grain-size curve of a
// sample. The rows come from the same source as the other chart series
// (MesChartSeries.h); the chemistry is the diagram parameters' own, and the
// grain-size evaluation the analysis's.
#pragma once

#include <vector>

#include "measurements/MesChartSeries.h"

namespace stavix {

// --- Schoeller charts ---

// One series row per usable source row: for the i-th parameter, column 2i
// its category position and 2i + 1 its value. A formula that cannot be
// evaluated leaves its row out and is named in the chart's protocol (which
// holds the failures of the last row only).
void AppendSchoellerSerieRows(TSClass_Table& rows, ISDChartSchoeller& chart, const TMESCancel& cancel,
                              TSClass_Table& result);
void MakeSchoellerSerie(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, ISDChartSchoeller& chart,
                        TSClass_LegendMacros* legendMacros, TSClass_Table& resultTable);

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
                    IDiagParams& piper, TSClass_LegendMacros* legendMacros, TSClass_Table& resultTable);
void MakeDurovSerie(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, const String& textMacro,
                    IDiagParams& durov, TSClass_LegendMacros* legendMacros, TSClass_Table& resultTable);
void MakeGeneseSerie(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, const String& textMacro,
                     IDiagParams& genese, TSClass_LegendMacros* legendMacros, TSClass_Table& resultTable);

// --- single charts ---

void AppendSingleChartsValues(TSClass_Table& rows, ISingleChartParams& params, TSClass_Table& result);
void CalculateSingleChartsValues(TSClass_MesdataInvidList& list, const TMesSeriesSource& source,
                                 ISingleChartParams& params, TSClass_Table& resultTable);

}  // namespace stavix
