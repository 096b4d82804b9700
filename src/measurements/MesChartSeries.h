// The points of measurement charts: XY, triangle and circle series computed
// from measurement rows into the result table the chart draws, and the
// hydrochemical, single-chart and grain-size series (MesDiagramSeries.h).
//
// Every series reads its rows from one source: the frame result of a single
// query for the frame object, or the linked summary table of the inventory
// ids of the measurement data list. Rows whose values cannot be computed
// yield no point; a cancelled request stops at the current row and keeps the
// points computed so far. Real values are written with 6 decimals.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MesChartParams.h"
#include "measurements/MesSeriesParams.h"
#include "model/TS_Record.h"

namespace stavix {

class TSClass_FieldDefs;
class TSClass_LegendMacros;
class TSClass_MacroParser;
class TSClass_MeasurementDescription;
class TSClass_MesdataInvidList;
class TSClass_PreSelection;
class TSClass_SQSingleQuery;
class TSClass_StavixObject;
class TSClass_Table;
enum class TSQResultObjectType : uint8_t;

// Where the rows of a series come from (the arguments every series builder
// takes).
struct TMesSeriesSource {
  TSClass_MeasurementDescription* MeasurementDescription = nullptr;
  TSClass_StavixObject* StavixObject = nullptr;  // may be none
  TSClass_SQSingleQuery* SourceSingleQuery = nullptr;  // none: the inventory ids
  TSQResultObjectType ActFrameObjectType{};
  String ActFrameObjectID;
  uint8_t INVIDType = 0;
  std::vector<String> INVIDList;
  std::vector<String> DATTYPESList;
  const TSClass_PreSelection* PreSelection = nullptr;
  String TableSelectionString;
};

// The value of one formula on the rows of one source: a single field macro
// of a field of the source reads the field (an empty field fails); anything
// else is calculated by a macro parser prepared once.
class TMesSeriesFormula {
 public:
  // alwaysParse: never read a field directly.
  TMesSeriesFormula(const String& formula, const TSClass_FieldDefs& sourceFields, bool alwaysParse = false);
  ~TMesSeriesFormula();
  TMesSeriesFormula(const TMesSeriesFormula&) = delete;
  TMesSeriesFormula& operator=(const TMesSeriesFormula&) = delete;
  double Value(TSClass_Record& row, bool& ok);

 private:
  int fieldIndex_ = -1;
  StavixPtr<TSClass_MacroParser> parser_;
};

// The point of a triangle chart for the left, upper and right values; false
// when their sum is 0.
bool TriangleSeriePoint(double left, double upper, double right, double& x, double& y);

// The interpretation of a row before its values are read.
constexpr TSVO_InterpretationTypes kSeriesRowInterpretation =
    InterpretOpt(tsvo_DoInterpret) | InterpretOpt(tsvo_Make8899ToNull) | InterpretOpt(tsvo_KeepNWG);

// --- the steps the series builders share ---

// The source rows with those options into rows (its structure and records);
// false when there are neither inventory ids nor a query.
bool GetMesSeriesRows(TSClass_MesdataInvidList& list, const TMesSeriesSource& source,
                      TSVO_InterpretationTypes options, TSClass_Table& rows);

// The label of a row: the object's translation of the text macro against
// a copy of the row (interpreted first when asked); empty without object or
// macro.
String MesSeriesLabel(TSClass_StavixObject* object, const String& textMacro, const TSClass_Record& row,
                      const TSClass_Table& rows, bool interpretCopy);

// The legend macros of a series over its source rows.
void MesSeriesLegendMacros(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, TSClass_Table& rows,
                           IMesLegendMacros* legendMacros, const String& xFormula, const String& yFormula,
                           bool withInvID, bool withQuery);

// Whether the request asked to stop (polled after pending events ran).
bool MesSeriesCancelled(const TMESCancel& cancel);

// --- XY charts ---

struct TXYSeriePointOptions {
  TSClass_StavixObject* StavixObject = nullptr;
  const TSClass_PreSelection* PreSelection = nullptr;
  const ISDChartParameter* XAxis = nullptr;  // the X axis's chart parameter; may be none
  String XFormula;
  String YFormula;
  String TextMacro;
  String SortField;
  bool DataSequence = false;  // column 3 holds the depth; columns 3 to 5 are written
  bool InterpretRows = false;
  TMESCancel Cancel;
};

// The points of the rows appended to result (columns as the chart reads
// them), sorted by the sort field when the source has it; false when the
// request stopped (the points so far stay, unsorted).
bool AppendXYSeriePoints(TSClass_Table& rows, const TXYSeriePointOptions& options, TSClass_Table& result);

void MakeXYSerie(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, bool isDataSeqXYChart,
                 bool isDynamicMeasurementDataXYChart, const ISDChartParameter* xAxis, const String& xFormula,
                 const String& yFormula, const String& textMacro, const String& sortField,
                 IMesLegendMacros* legendMacros, TSClass_Table& resultTable);

// --- triangle charts ---

void AppendTriangleSeriePoints(TSClass_Table& rows, TSClass_StavixObject* object, const String& leftEdge,
                               const String& upperEdge, const String& rightEdge, const String& textMacro,
                               TSClass_Table& result);

void MakeTriangleSerie(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, const String& leftEdge,
                       const String& upperEdge, const String& rightEdge, const String& textMacro,
                       IMesLegendMacros* legendMacros, TSClass_Table& resultTable);

// --- circle charts ---

// False when the request stopped (the points so far stay, unsorted).
bool AppendCircleSeriePoints(TSClass_Table& rows, TSClass_StavixObject* object, const String& valueFormula,
                             const String& angleFormula, const String& textMacro, const String& sortField,
                             const TMESCancel& cancel, TSClass_Table& result);

void MakeCircleSerie(TSClass_MesdataInvidList& list, const TMesSeriesSource& source, const ISDChartParameter& xAxis,
                     const IAngleParam& angleParam, const String& textMacro, const String& sortField,
                     IMesLegendMacros* legendMacros, TSClass_Table& resultTable);

}  // namespace stavix
