// What the chart series of measurement data read of the chart settings: the
// axis and angle parameters of XY and circle charts, the Schoeller chart,
// the diagram parameters of the hydrochemical diagrams and the parameters of
// the single charts. The charts implement these; the series only read them
// (and write the run-time values and protocols the charts show).
// The angle parameter of the circle charts (TSClass_AngleParam, charts)
// implements IAngleParam, the parameter list of the single charts
// (TSClass_SingleChartParams, charts) ISingleChartParams.
// The chart parameter of an axis (TSClass_SDChartParameter, charts)
// implements ISDChartParameter, the Schoeller chart (TSClass_SDChartSchoeller)
// ISDChartSchoeller and the hydrochemical diagram parameters IDiagParams.
#pragma once

#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_FieldDefs;
class TSClass_Record;
class TSClass_Table;

// The chart parameter of an axis.
class ISDChartParameter {
 public:
  virtual ~ISDChartParameter() = default;
  virtual String Formula() const = 0;
  // The records form the categories of the X axis.
  virtual bool RecordsBuildXCategories() const = 0;
  // Text macro of a category label.
  virtual String CategoriesLabel() const = 0;
  // Formula of the x position of a category.
  virtual String DistanceFormula() const = 0;
};

// The angle of a circle chart.
class IAngleParam {
 public:
  virtual ~IAngleParam() = default;
  virtual String Formula() const = 0;
};

// A Schoeller chart: its parameters in order, each with a formula and a
// run-time value, and the protocol of the last evaluated row.
class ISDChartSchoeller {
 public:
  virtual ~ISDChartSchoeller() = default;
  virtual int ParamCount() const = 0;
  virtual String ParamFormula(int index) const = 0;
  virtual void SetParamRuntimeValue(int index, double value) = 0;
  // The first parameter stands at the start of the X axis.
  virtual bool StartOnAxis() const = 0;
  virtual String Protokoll() const = 0;
  virtual void SetProtokoll(const String& text) = 0;
};

// The hydrochemical diagram parameters: ion values from a record, the
// calculation of one diagram and its result coordinates.
struct TDiagPoint {
  double x = 0;
  double y = 0;
};
struct TPiperResults {
  TDiagPoint Kation, Anion, Vierstoff;
};
struct TDurovResults {
  TDiagPoint Kation, Anion;
};

class IDiagParams {
 public:
  virtual ~IDiagParams() = default;
  virtual void SetValuesFromRecord(const TSClass_Record& record, const TSClass_FieldDefs& fieldDefs) = 0;
  // An empty text adds an empty line.
  virtual void AddProtokollHeader(const String& text) = 0;
  virtual void CalculatePiper() = 0;
  virtual void CalculateDurov() = 0;
  virtual void CalculateGenese() = 0;
  // The last calculation is feasible.
  virtual bool Durchfuehrbar() const = 0;
  virtual TPiperResults PiperResults() const = 0;
  virtual TDurovResults DurovResults() const = 0;
  virtual TDiagPoint GeneseResults() const = 0;
};

// The parameters of the single charts (pie and bar charts of one record).
class ISingleChartParams {
 public:
  virtual ~ISingleChartParams() = default;
  // True when the parameters filled the result table themselves.
  virtual bool PrepareStatisticTable(TSClass_Table& source, TSClass_Table& result) = 0;
  virtual void SetValuesFromRecord(const TSClass_Record& record, const TSClass_FieldDefs& fieldDefs) = 0;
  virtual void AttachResultsToRecord(TSClass_Record& resultRecord) = 0;
};

}  // namespace stavix
