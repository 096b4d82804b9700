// The report and sounding services that read the frame result of a single
// query or the linked summary table: the sounding of a query, the list
// comparison and the master-data statistics.
#include "core/Ext_Str.h"
#include "measurements/MesReportColumns.h"
#include "measurements/MesReportInterfaces.h"
#include "measurements/MesReportStatistics.h"
#include "measurements/MesSoundingTables.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix {

namespace {

// The frame result of the query for the object (read before by the frame
// that shows it): its rows, restricted by the pre-selection and the
// selection text, treated by the options.
void RepFrameResult(TSClass_SQSingleQuery& query, TSQResultObjectType objectType, const String& objectID,
                    const TSClass_PreSelection* preSelection, const String& tableSelectionString,
                    TSVO_InterpretationTypes options, TSClass_Table& result) {
  query.GetActFrameResult(objectType, objectID, preSelection, tableSelectionString, options, result);
}

// Appends the field definitions of the query's frame result to the table.
void RepFrameStructure(TSClass_SQSingleQuery& query, TSQResultObjectType objectType, const String& objectID,
                       TSClass_Table& table) {
  query.AddActResultStructure(objectType, objectID, table);
}

}  // namespace

// Reads the query's frame result into a temporary table, lets SondiAppendQueryRows turn its rows
// into sounding points, sorts destTable and then fills the legend macros. Both early returns leave
// destTable and legendMacros as they were.
void MakeQuerySondi(TSClass_MesdataInvidList& list, const TSClass_MeasurementDescription& description,
                    TSClass_StavixObject* object, TSClass_SQSingleQuery& sourceSingleQuery,
                    TSQResultObjectType actFrameObjectType, const String& actFrameObjectID,
                    const String& mesParamName, const String& depthFieldName, const String& optionalLabelMacro,
                    uint8_t /*dataSequenceSource*/, const TSClass_PreSelection* preSelection,
                    IMesLegendMacros* legendMacros, TSClass_Table& destTable) {
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  RepFrameResult(sourceSingleQuery, actFrameObjectType, actFrameObjectID, preSelection, String(),
                 InterpretOpt(tsvo_DoUnitConvert) | InterpretOpt(tsvo_DoInterpret), *result);
  if (result->RecordCount() == 0) return;
  // False means that the result lacks the depth or the parameter column. Rows that fail the depth
  // selection are no failure, so the sort and the legend still run when no row was appended.
  if (!SondiAppendQueryRows(*result, depthFieldName, mesParamName,
                            MakeSondiContext(object, preSelection, optionalLabelMacro), destTable))
    return;
  // The sort covers the whole of destTable, including rows it held before this call.
  SondiSortByDepth(destTable);
  // The legend is calculated from the complete query result, not from destTable, so rows dropped
  // by the depth selection still belong to its input.
  list.CalculateLegendMacros(description, object, &sourceSingleQuery, 0, actFrameObjectID, nullptr, preSelection,
                             mesParamName, String(), legendMacros, nullptr, *result);
}

// Compares the source rows with the list that lv describes. A query takes precedence: when one is
// given, the object, the ids and the data types are not used; otherwise the summary table of the
// ids is the source. resultTable gets its leading fields first, then the comparison fields, then
// the rows.
void CalcLV(TSClass_MesdataInvidList& list, const TSClass_MeasurementDescription& description,
            TSClass_StavixObject* object, TSClass_SQSingleQuery* sourceSingleQuery,
            TSQResultObjectType actFrameObjectType, const String& actFrameObjectID, uint8_t invIDType,
            const std::vector<String>& invIDList, const std::vector<String>& datTypesList,
            const TSClass_PreSelection* preSelection, const String& tableSelectionString, IListComparison& lv,
            TSClass_Table& resultTable) {
  const TListComparisonBase base = lv.GetBase();
  // A query supplies rows without any ids, so an empty id list ends the run only when there is no
  // query either. Nothing has been added to resultTable at this point.
  if ((invIDList.empty() && !sourceSingleQuery) || base.ListGroup.empty() || base.Listname.empty() ||
      lv.ParamCount() == 0)
    return;
  auto source = TS_Stavix::CreateRoot<TSClass_Table>();
  if (sourceSingleQuery) {
    RepFrameResult(*sourceSingleQuery, actFrameObjectType, actFrameObjectID, preSelection, tableSelectionString,
                   InterpretOpt(tsvo_DoUnitConvert) | InterpretOpt(tsvo_DoInterpret), *source);
    RepFrameStructure(*sourceSingleQuery, actFrameObjectType, actFrameObjectID, resultTable);
  } else {
    list.MakeSummaryTable(description, object, String(), *source,
                          InterpretOpt(tsvo_DoUnitConvert) | InterpretOpt(tsvo_DoInterpret) |
                              InterpretOpt(tsvo_MakeLayerSelection),
                          tableSelectionString, preSelection, datTypesList, invIDList, invIDType);
    if (object) TSClass_MesdataInvidList::AddObjectTableStructures(*object, invIDType, resultTable);
  }
  // The check comes after the leading fields were added: an empty source leaves resultTable with
  // those fields, but without comparison fields or rows.
  if (source->RecordCount() == 0) return;
  // The fields have to be in resultTable before the rows are written, and p hands the answer of
  // this step on to ListComparisonRows.
  const int p = AppendListComparisonFields(lv, *source, resultTable);
  SetListComparisonLimits(GetSystemMeasurementDescription(), lv);
  ListComparisonRows(&description, *source, lv, p, resultTable);
}

// Takes the query's result as the source when there is a query, even if dataTable is given too.
// The object and the id list matter only for dataTable.
void CalcStammdatenStatistic(TSClass_StavixObject* object, const TSClass_Table* dataTable,
                             TSClass_SQSingleQuery* sourceSingleQuery, TSQResultObjectType actFrameObjectType,
                             const String& actFrameObjectID, const std::vector<String>* invIDList,
                             const TSClass_PreSelection* preSelection, const String& tableSelectionString,
                             IReportStat& repStat, TSClass_Table& resultTable) {
  if (!repStat.HasParams() || (!sourceSingleQuery && !dataTable)) return;
  auto source = TS_Stavix::CreateRoot<TSClass_Table>();
  if (sourceSingleQuery) {
    RepFrameResult(*sourceSingleQuery, actFrameObjectType, actFrameObjectID, preSelection, tableSelectionString,
                   InterpretOpt(tsvo_DoUnitConvert) | InterpretOpt(tsvo_DoInterpret) |
                       InterpretOpt(tsvo_AddEmptyMesDS),
                   *source);
    // These fields become the leading columns. The last call therefore reports leadingFieldsSet
    // for a query; otherwise CollectMasterDataStatistic would append the source's fields behind
    // them as well.
    RepFrameStructure(*sourceSingleQuery, actFrameObjectType, actFrameObjectID, resultTable);
  } else {
    // RepFrameResult receives both selections separately, whereas a plain table needs them joined
    // into one list. Without an object the location id passed is an empty text.
    source->PrepareDataForCalulation(*dataTable, invIDList, object ? object->LocationINVID() : String(),
                                     MasterDataSelections(tableSelectionString, preSelection));
  }
  CollectMasterDataStatistic(*source, repStat, sourceSingleQuery != nullptr, resultTable);
}

}  // namespace stavix
