// What the measurement data use of the report classes: report columns and
// their cells, statistics definitions, annual statistics, list comparisons
// and the grain-size analysis of a sample. The report area owns these
// classes; the measurement services only drive them through the interfaces
// below.
//
// The grid's cells and columns and the report columns are implemented by the
// report area, the statistics and annual-statistics definitions by their
// settings classes. PENDING(reports): the
// list-comparison and grain-size classes implement their interfaces; until
// then callers (and the tests) hand in their own implementations, and no
// grain-size analysis can be read (ReadGrainMainFromClassXML answers none).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/StavixTypes.h"
#include "model/ModelServices.h"  // TSVO_TransOpts

namespace stavix {

class TS_Stavix;
class TSClass_FieldDefs;
class TSClass_Record;
class TSClass_StavixObject;
class TSClass_Table;
class TSClass_TableStructure;

// ---------------------------------------------------------------- grid report columns

// One cell of a computed report column (its text is string property 2); the
// grid's cell class implements it.
class IReportCell {
 public:
  virtual ~IReportCell() = default;
  virtual String Text() const = 0;
  virtual void SetText(const String& text) = 0;
};

// The computed column of a grid report: receives its cells; the grid's
// column class implements it.
class IReportResultColumn {
 public:
  virtual ~IReportResultColumn() = default;
  // Appends a new empty cell; the column owns it.
  virtual IReportCell& AddCell() = 0;
};

// A column definition of a grid report with its text and column parameters;
// the report column class implements it.
class IReportCol {
 public:
  virtual ~IReportCol() = default;
  // The cell text macro (text parameters, string property 1).
  virtual String CellTextMacro() const = 0;
  // The translation code and options of the text parameters for a default code.
  virtual void PrepareTranslationParams(int32_t defaultTrc, uint8_t& trc, TSVO_TransOpts& transOpts) const = 0;
  virtual String ColumnTitle() const = 0;       // column parameters, 6
  virtual bool UseRTFColumnTitle() const = 0;   // 11
  virtual String ColumnTitleRTF() const = 0;    // 12
  // Run-time title of the column parameters.
  virtual String TranslatedTitle() const = 0;
  virtual void SetTranslatedTitle(const String& title) = 0;
  virtual bool TitleTranslated() const = 0;
  virtual void SetTitleTranslated(bool translated) = 0;
  // The parent report is a statistics report.
  virtual bool IsReportStatistic() const = 0;
  virtual void CalculateCellDesignAndURL(IReportCell& cell, TSClass_StavixObject* object,
                                         const TSClass_TableStructure* structure, TSClass_Record* record) = 0;
};

// ---------------------------------------------------------------- statistics

// A statistics definition of a statistics report, driven in this order:
// PrepareStatisticFields, GetMergeMethod, ClearParameterRunTimeValues,
// PrepareStatParams, AppendValuesFromTable, AppendCalculatedFields,
// WriteResults. The statistics settings class implements it.
class IReportStat {
 public:
  virtual ~IReportStat() = default;
  // The definition has statistics parameters.
  virtual bool HasParams() const = 0;
  // Prepares the result table's statistics fields; the first statistics column.
  virtual int PrepareStatisticFields(TSClass_Table& resultTable) = 0;
  // True: all inventory ids form one sample.
  virtual bool GetMergeMethod() const = 0;
  virtual void ClearParameterRunTimeValues() = 0;
  virtual void PrepareStatParams(const TSClass_FieldDefs& sourceFields) = 0;
  virtual void AppendValuesFromTable(const TSClass_Table& source) = 0;
  virtual void AppendCalculatedFields(TSClass_FieldDefs& resultFields) = 0;
  // masterRecord may be none.
  virtual void WriteResults(TSClass_Table& resultTable, const TSClass_Table& source, int firstStatColumn,
                            const TSClass_Record* masterRecord) = 0;
};

// The annual statistics definition of one parameter; the annual statistics
// settings class implements it.
class IReportYearStat {
 public:
  virtual ~IReportYearStat() = default;
  virtual String Formula() const = 0;        // 1: formula or field macro of the parameter
  virtual uint8_t StartMonth() const = 0;    // 5: first month of the statistical year (1 = January)
  virtual bool YearCaptionJan() const = 0;   // 7
  // Years are labelled by the year that holds their January.
  bool CheckYearCaptionJan() const { return StartMonth() > 1 && YearCaptionJan(); }
};

// ---------------------------------------------------------------- list comparisons

enum TListComparisonViewOptList : uint8_t { lcmpAll, lcmpExceeding_only };
enum TListComparisonViewOptNIL : uint8_t { lcmpDisplayNILParam, lcmpNoDisplayNILParam };

// The base of a list comparison: the comparison list it reads.
struct TListComparisonBase {
  String DataType;   // string 1
  String ListGroup;  // string 2
  String Listname;   // string 3
};

// One compared parameter; the list-comparison parameter class implements it.
class IListComparisonParam {
 public:
  virtual ~IListComparisonParam() = default;
  // The field name: data type descriptor, ":" and parameter name.
  virtual String ParameterName() const = 0;
  // The share of the limit, in percent, that counts as exceeded.
  virtual uint8_t Sensitivity() const = 0;
  virtual TListComparisonViewOptList ViewOptListParam() const = 0;
  virtual TListComparisonViewOptNIL ViewOptNILParam() const = 0;
  // Run-time: the limit value (-1: the parameter has none) and its unit.
  virtual double ListValue() const = 0;
  virtual void SetListValue(double value) = 0;
  virtual String ListValueUnit() const = 0;
  virtual void SetListValueUnit(const String& unit) = 0;
};

// A list comparison; the list-comparison class implements it.
class IListComparison {
 public:
  virtual ~IListComparison() = default;
  virtual TListComparisonBase GetBase() const = 0;
  virtual int ParamCount() const = 0;
  virtual IListComparisonParam& Param(int index) = 0;
};

// ---------------------------------------------------------------- grain-size analyses

// The grain-size analysis of a sample; the grain analysis class of the report area implements it.
class IGrainMain {
 public:
  virtual ~IGrainMain() = default;
  // The curve areas and curve settings of the analysis's chart setup (copied by the caller).
  virtual const TS_Stavix* CurveAreas() const = 0;
  virtual const TS_Stavix* PolyCurve() const = 0;
  // Writes the measured points into the table: the summation curve or not.
  virtual void GetMessVals(TSClass_Table& resultTable, bool summation) = 0;
  // Fills the grain macros of the legend texts: first from the calculated
  // values with the chart setup, then from the analysis's own data.
  virtual void CalculateGrainCalcsLegendMacros(std::vector<String>& legendTexts) = 0;
  virtual void CalculateLegendMacros(std::vector<String>& legendTexts) = 0;
};

// Reads a grain-size analysis from its class XML text; none when it cannot.
using TGrainMainReader = std::function<std::unique_ptr<IGrainMain>(const String& classXML)>;
// Set once at start-up by the report area (and by tests); an empty reader unregisters.
void SetGrainMainReader(TGrainMainReader reader);
// None when no reader is registered or the text is unreadable.
std::unique_ptr<IGrainMain> ReadGrainMainFromClassXML(const String& classXML);

}  // namespace stavix
