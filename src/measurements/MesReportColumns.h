// Report columns and list comparisons for the grid reports: one column of
// a grid report filled with one cell per layer text or per record of an
// object's table, and the table of a list comparison, in which measured
// values are compared with the limits of a comparison list.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/StavixTypes.h"
#include "model/ModelServices.h"

namespace stavix {

class IListComparison;
class IReportCol;
class IReportResultColumn;
class TSClass_MeasurementDescription;
class TSClass_MesdataInvidList;
class TSClass_PreSelection;
class TSClass_SQSingleQuery;
enum class TSQResultObjectType : uint8_t;
class TSClass_Record;
class TSClass_StavixObject;
class TSClass_Table;

// One layer text of a cell text macro, with the layer record it was made from.
struct TReportLayerText {
  String Text;
  TSClass_Record* Record = nullptr;
};

// The layer texts of a macro over a layer table (the object's layer
// calculation): table, macro, angle factor, options, translation code.
using TReportLayerTextsCalculator =
    std::function<void(TSClass_StavixObject& object, TSClass_Table& table, const String& textMacro, double angleFactor,
                       TSVO_TransOpts transOpts, uint8_t trc, std::vector<TReportLayerText>& texts)>;
// Replaces the layer texts of a cell macro (set once at start-up, or by a
// test); unset, the object's own layer-macro calculation over the whole
// table gives one text a layer.
void SetReportLayerTextsCalculator(TReportLayerTextsCalculator calculator);

// Fills the report column from the data table of the object: one cell per
// layer text (layer tables outside statistics reports) or per record
// (filters and samples restricted to the inventory-id list when one is
// given), translating the column title along. Nothing for a table without fields.
void CalcSReportColumn(TSClass_StavixObject& stavixObject, TSClass_Table& dataTable,
                       const std::vector<String>* invIDList, IReportCol& reportCol, int32_t defaultTrc,
                       double angleFactor, IReportResultColumn& resultColumn);

// The list fields of a list comparison (p = the first): see ListComparisonFromSource.
enum TListComparisonField : int {
  lcf_MesParamLong,
  lcf_MesParamShort,
  lcf_ListParamUnit,
  lcf_ListValue,
  lcf_MesValue,
  lcf_MesPercent,
  lcf_MesFactor,
  lcf_ListValueSens,
  lcf_Sensitivity,
  lcf_MesParamValue,
  lcf_MesParamUnit
};

// Appends the comparison's fields to the result (the sample name, date and
// time of the base's data type, then the eleven list fields); the column
// of the first list field.
int AppendListComparisonFields(const IListComparison& lv, const TSClass_Table& source, TSClass_Table& resultTable);

// Sets the limits of the comparison's parameters from the comparison list
// of its base in the description (none, or no such list: they keep theirs).
void SetListComparisonLimits(const TSClass_MeasurementDescription* listDescription, IListComparison& lv);

// The rows of a list comparison from its source table: for each source row
// and each parameter, a result row when the value is shown. The parameter
// definitions come from the description (none: no definitions). The result
// table has its fields; p is the column of the first list field.
void ListComparisonRows(const TSClass_MeasurementDescription* description, const TSClass_Table& source,
                        IListComparison& lv, int p, TSClass_Table& resultTable);

// The table of a list comparison: the source rows (the frame result of the
// query, or the linked summary table of the inventory ids) with the
// comparison's fields, one row per shown value; the limits come from the
// comparison list of the system description. Nothing without ids or query,
// list group and name, or parameters; an empty source adds no rows.
void CalcLV(TSClass_MesdataInvidList& list, const TSClass_MeasurementDescription& description,
            TSClass_StavixObject* stavixObject, TSClass_SQSingleQuery* sourceSingleQuery,
            TSQResultObjectType actFrameObjectType, const String& actFrameObjectID, uint8_t invIDType,
            const std::vector<String>& invIDList, const std::vector<String>& datTypesList,
            const TSClass_PreSelection* preSelection, const String& tableSelectionString, IListComparison& lv,
            TSClass_Table& resultTable);

}  // namespace stavix
