// The data paths of the report element: which objects of the frame take
// part, which table of each is read, what the measurement data compute for
// the calculated kinds, and how the per-object grids are joined.
#include <atomic>
#include <exception>
#include <utility>
#include <vector>

#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "graphics/TS_ScaleParams.h"
#include "measurements/MesReportColumns.h"
#include "measurements/MesReportInterfaces.h"
#include "measurements/MesReportStatistics.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQTemplate.h"
#include "reports/TS_DrawReport.h"
#include "measurements/MesDiagramSeries.h"
#include "measurements/TS_MeasurementDescription.h"
#include "reports/TS_GrainMain.h"
#include "reports/TS_GrainReport.h"
#include "reports/TS_ReportLabor.h"
#include "reports/TS_ReportStat.h"
#include "reports/TS_ReportYearStat.h"
#include "reports/TS_PlausiCalculator.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportColsDef.h"
#include "reports/TS_ReportDataSource.h"

namespace stavix {

// ----------------------------------------------------------------------------- option sets

namespace {
// Wraps a single option as a set, so the functions below can join options with | whatever the
// operators of the enum itself.
constexpr TSVO_InterpretationTypes Opt(TSVO_InterpretationType o) { return InterpretOpt(o); }
}  // namespace

// Neither interpretation nor decimal formatting is in this set. The table it fills in
// CreateMergedStatisticReport goes to the statistic as input and is not shown as a grid itself.
TSVO_InterpretationTypes ReportOptionsMergedStatistic() {
  return Opt(tsvo_DoUnitConvert) | Opt(tsvo_MakeLayerSelection);
}

TSVO_InterpretationTypes ReportOptionsQueryLabor() {
  return Opt(tsvo_DoUnitConvert) | Opt(tsvo_DoInterpret) | Opt(tsvo_ReplaceDecimalDelimiter) |
         Opt(tsvo_ReformatDecimals);
}

TSVO_InterpretationTypes ReportOptionsPlausi() {
  return Opt(tsvo_DoUnitConvert) | Opt(tsvo_ReplaceDecimalDelimiter) | Opt(tsvo_ReformatDecimals) |
         Opt(tsvo_AppendExtMesData) | Opt(tsvo_MakeLayerSelection);
}

// Built on the plausibility set, so an option added or taken away there changes the laboratory
// tables as well. Interpretation is the one difference between the two.
TSVO_InterpretationTypes ReportOptionsLabor() { return ReportOptionsPlausi() | Opt(tsvo_DoInterpret); }

// Four options are fixed, the other three follow the data source. The source must exist; the
// caller passes 0 itself when the report has none.
TSVO_InterpretationTypes ReportOptionsBasicMeasurement(const TSClass_ReportDataSource& source) {
  TSVO_InterpretationTypes o = Opt(tsvo_DoUnitConvert) | Opt(tsvo_AppendExtMesData) | Opt(tsvo_MakeLayerSelection) |
                               Opt(tsvo_TranslateSpecialStyleSheets);
  if (source.InterpretSymbolValues()) o |= Opt(tsvo_DoInterpret);
  // The sense is reversed here: the source says whether to remove empty lines, the option says
  // whether to add empty data sets. Not removing therefore sets the option.
  if (!source.RemoveEmptyMeasurementLines()) o |= Opt(tsvo_AddEmptyMesDS);
  if (source.SampleGDConnect() == sgdc_top) o |= Opt(tsvo_SampleGroundDescriptionAtTop);
  return o;
}

// The second argument is true when the columns are defined by the data source and not by the
// report. CreateObjectReport works it out once and uses it both here and to decide on the field
// list of the query.
TSVO_InterpretationTypes ReportOptionsBasicQuery(const TSClass_ReportDataSource& source, bool columnsFromSource) {
  TSVO_InterpretationTypes o = Opt(tsvo_DoUnitConvert);
  if (source.InterpretSymbolValues()) o |= Opt(tsvo_DoInterpret);
  if (!source.RemoveEmptyMeasurementLines()) o |= Opt(tsvo_AddEmptyMesDS);
  if (columnsFromSource) o |= Opt(tsvo_BuildSMPDATTIM);
  return o;
}

// Interpretation alone, without the unit conversion that the other sets here contain.
TSVO_InterpretationTypes ReportOptionsMergedQueryStatistic() { return Opt(tsvo_DoInterpret); }

// ----------------------------------------------------------------------------- object ids

void GroupReportObjectIDs(const std::vector<String>& ids,
                          const std::function<void(const String& prefix, int32_t number,
                                                   const std::vector<String>& group)>& flush) {
  // Only neighbours with the same key are joined, because the ids are neither sorted nor looked up
  // again. With keys A, A, B, A the callback runs three times, for {A, A}, {B} and {A}; a caller
  // that wants one group per key must pass the ids in order.
  std::vector<String> group;
  String groupKey, groupPrefix;
  int groupNumber = 0;
  // The check for an empty group lets the last call at the end run without a condition. Clearing
  // the group afterwards is also what makes the loop take prefix and number afresh from the next
  // id.
  auto flushGroup = [&] {
    if (group.empty()) return;
    flush(groupPrefix, groupNumber, group);
    group.clear();
  };
  for (const String& id : ids) {
    // the location of an id: its project prefix and the number read from the
    // (at most four) characters after it
    String prefix;
    int number = 0;
    // An id that cannot be split is left out without a message. It does not touch groupKey, so ids
    // of the same key before and after it still form one group.
    if (!Ext_Str::SplitPrefixAndNumber(id, prefix, number)) continue;
    // Ids that differ only from the eleventh character on belong to the same group. An id of fewer
    // than ten characters is its own key in full.
    const String key = id.substr(0, 10);
    if (!group.empty() && key != groupKey) flushGroup();
    // Prefix and number are taken from the first id of a group and handed over for the whole
    // group; later ids with the same key do not change them.
    if (group.empty()) {
      groupPrefix = prefix;
      groupNumber = number;
    }
    groupKey = key;
    group.push_back(id);
  }
  // The last group has no following id with another key that would flush it, so it has to be
  // flushed here.
  flushGroup();
}

// ----------------------------------------------------------------------------- helpers

namespace {

// Keeps the order of the list and takes only the first part of each entry.
std::vector<String> INVIDsOf(const TGroupINVIDList& list) {
  std::vector<String> ids;
  ids.reserve(list.size());
  for (const auto& entry : list) ids.push_back(entry.first);
  return ids;
}

// Runs a frame query; an error of the query goes to the graphic's problem
// list and the caller goes on with what the query cached.
void RunFrameQuery(const TSClass_DrawReport& element, TSClass_SQSingleQuery& query, TPJO_Database& db,
                   TSQResultObjectType type, const String& id, const std::vector<String>* fields, bool distinct) {
  // There is no return value, so callers cannot tell a failed query from an empty one. Exceptions
  // not derived from std::exception still pass through to the caller.
  try {
    query.ActFrameResultNeeded(db, type, id, fields, distinct);
  } catch (const std::exception& e) {
    element.AddGraphException(e);
  }
}

}  // namespace

bool TSClass_DrawReport::Cancelled() const {
  // The request's own cancel: that of the group's measurement data, else
  // the flag of the request the thread works for (never the process-wide one).
  const TSClass_MesdataInvidList* cache = GetMessDataFromGroup();
  // If the cache has a cancel callback, its answer is final: a false from it is returned without a
  // look at the flag of the request.
  if (cache && cache->Cancel) return cache->Cancel();
  const std::atomic<bool>* flag = TRequestScope::CurrentCancelFlag();
  // Without a flag for the current request the work counts as not cancelled.
  return flag && flag->load();
}

// Adds the measurement cache and the scale of the group to the arguments and passes them to the
// free function of the same name. Null comes back if the report, the object, the table or the
// scale is absent, so callers can pass on what they found without a check of their own.
StavixPtr<TSClass_SReport> TSClass_DrawReport::CreateSReportFromTable(TSClass_StavixObject* Obj, TSClass_Table* Table,
                                                                      const std::vector<String>* INVIDList,
                                                                      uint8_t Trc) {
  TSClass_Report* report = GetReport();
  if (!report || !Obj || !Table) return nullptr;
  // the grid's angle columns need the group's scale: no grid without it
  const TSClass_ScaleParams* scale = GetGroupScaleProperties();
  if (!scale) return nullptr;
  // The stavix:: qualifier is needed, since an unqualified name inside the class would find this
  // member and not the free function.
  return stavix::CreateSReportFromTable(*report, *Obj, Table, INVIDList, Trc, GetMessDataFromGroup(), scale);
}

// ----------------------------------------------------------------------------- frame pass

StavixPtr<TSClass_SReport> TSClass_DrawReport::CreateFrameReport() {
  // In a frame over several objects each one goes through ProcessFrameObject, which adds its lines
  // to the same grid. Otherwise the single object of the frame takes that way once. A null result
  // means that no grid could be made.
  TSClass_Report* report = GetReport();
  if (!report) return nullptr;
  TSClass_ReportDataSource* source = report->ReportDataSource();
  const int32_t sourceType = GetDataSourceType();
  const bool isInvRep = source && SameText(source->DataSource(), u"->INVREP");
  // A null query is no reason to stop yet: only query reports need it, and CreateObjectReport
  // checks it there.
  TSClass_SQSingleQuery* query = GetSourceQueryFromGroup(report->DataSourceDesc());
  const String invArten = source ? source->INVArten() : String();
  const String invArtenField = source ? source->INVArtenField() : String();
  const bool invArtenExcl = source && source->INVArtenExcl();
  StavixPtr<TSClass_SReport> grid;
  if (INFO_IsPartOfMFrame()) {
    auto* labor = dynamic_cast<TSClass_ReportLabor*>(report->ReportLabor());
    // the collected object data of the laboratory report lives for this pass only
    struct ObjectDataScope {
      TSClass_ReportLabor* Labor;
      explicit ObjectDataScope(TSClass_ReportLabor* l) : Labor(l) {
        // Called on entry and again in the destructor, so the collected data are dropped on every
        // way out, including the early return below and an exception. The grid of a multi-analysis
        // report must therefore be made while the scope still lives.
        if (Labor) Labor->DoneObjectData();
      }
      ~ObjectDataScope() {
        if (Labor) Labor->DoneObjectData();
      }
    } scope(report->IsLaborReport() ? labor : nullptr);
    const int32_t count = MFrameObjectCount();
    const uint16_t only = source ? source->MFrameObjIndex() : 0;
    for (int32_t k = 0; k < count; ++k) {
      // The index of the source counts from 1 and 0 stands for all objects, while k counts from 0.
      // With an index of 3 only the pass with k = 2 goes on.
      if (only != 0 && k + 1 != only) continue;
      // List, type and id are declared inside the loop so that each object starts with empty ones
      // and nothing is carried over from the object before.
      TGroupINVIDList list;
      TSQResultObjectType type = TSQResultObjectType::tmofot_location;
      String frameObjectID;
      TSClass_StavixObject* obj =
          GetLoadedMFrameObject(k, sourceType, list, invArten, invArtenField, invArtenExcl, type, frameObjectID);
      if (!obj) continue;
      // Leaves the loop but not the method: the lines joined so far stay in the grid, and a
      // multi-analysis laboratory report is still built from what has been collected up to here.
      if (Cancelled()) break;
      std::vector<String> ids = INVIDsOf(list);
      // With this data source an object that has no ids of its own takes part under the id of its
      // frame object.
      if (isInvRep && !frameObjectID.empty() && ids.empty()) ids.push_back(frameObjectID);
      ProcessFrameObject(grid, obj, ids, frameObjectID, type, query);
    }
    // For this kind the laboratory step of each object only collects its table and returns null,
    // so the real grid is made here once, after the loop. It takes its driver number from the
    // first frame object. Without that object or without collected data there is no grid.
    if (labor && report->IsLaborReportMultiAnalyses()) {
      TSClass_StavixObject* first = GetLoadedFrameObject();
      if (!first || !labor->ObjectData()) return nullptr;
      grid = labor->CreateSReportFromData(first, labor->ObjectData(), first->TRC_GetMainDrvNumb(), report->ReportCols(),
                                          source && source->RemoveDuplicateLines(),
                                          source && source->RemoveEmptyMeasurementLines(),
                                          source && source->RemoveEmptyLines(), source ? source->EmptyCheckCol() : 0,
                                          INFO_GetINV());
    }
    return grid;
  }
  TSClass_StavixObject* obj = GetLoadedFrameObject();
  if (!obj) return nullptr;
  TGroupINVIDList list;
  TSQResultObjectType type = TSQResultObjectType::tmofot_location;
  String frameObjectID;
  // Fills the list, the type and the frame object id together; the last two are what the queries
  // further down are run for.
  GetINVIDListFromGroup(sourceType, list, invArten, invArtenField, invArtenExcl, type, frameObjectID);
  std::vector<String> ids = INVIDsOf(list);
  ProcessFrameObject(grid, obj, ids, frameObjectID, type, query);
  return grid;
}

// Decides which objects stand for one frame object: the object itself, or the locations found by
// the object-id query. The id list is changed on the way, so the caller should not use it again
// afterwards.
void TSClass_DrawReport::ProcessFrameObject(StavixPtr<TSClass_SReport>& grid, TSClass_StavixObject* Obj,
                                            std::vector<String>& INVIDList, const String& FrameObjectID,
                                            TSQResultObjectType FrameObjectType, TSClass_SQSingleQuery* Query) {
  const TSClass_Report* report = GetReport();
  // A query report is run for the frame object, so the ids of the group are dropped. The
  // calculated kinds that take both a query and a list then see an empty list.
  if (report && report->IsReportQuery() && Query) INVIDList.clear();
  std::vector<String> objectIDs;
  // True also for a query that ran but gave no ids. In that case no group is formed and the frame
  // object adds no lines; the frame object itself is used only when the answer is false.
  if (GetObjectIDsFromQuery(FrameObjectType, FrameObjectID, objectIDs)) {
    INVIDList.clear();
    GroupReportObjectIDs(objectIDs, [&](const String& prefix, int32_t number, const std::vector<String>& group) {
      // A location that cannot be loaded is passed over and the remaining groups go on.
      if (TSClass_StavixObject* location = FrameTryLoadLocation(prefix, number)) {
        // The group is const here and is cleared after the callback, whereas AddObjectReport wants
        // a list it may change, hence the copy.
        std::vector<String> ids = group;
        AddObjectReport(grid, location, ids, FrameObjectID, FrameObjectType, Query);
      }
    });
    return;
  }
  AddObjectReport(grid, Obj, INVIDList, FrameObjectID, FrameObjectType, Query);
}

void TSClass_DrawReport::AddObjectReport(StavixPtr<TSClass_SReport>& grid, TSClass_StavixObject* Obj,
                                         std::vector<String>& INVIDList, const String& FrameObjectID,
                                         TSQResultObjectType FrameObjectType, TSClass_SQSingleQuery* Query) {
  // a data-sequence report has the object read its sequence first
  if (const TSClass_Report* r = GetReport(); r && Obj && r->HandleDataSequences())
    Obj->DATASEQ_CheckLoadGraphicData(INFO_IsPartOfSFrame(), r->GetDataSequenceName(Obj));
  StavixPtr<TSClass_SReport> g = CreateObjectReport(Obj, INVIDList, FrameObjectID, FrameObjectType, Query);
  // The first grid is taken over even if it has no lines, and then the later ones are added to it.
  // If it is null, the next object gets the chance to supply the first grid.
  if (!grid) {
    grid = std::move(g);
    return;
  }
  // This has to come before the page break, so that a later object without lines does not start a
  // new page.
  if (!g || g->LineCount() == 0) return;
  const TSClass_Report* report = GetReport();
  const TSClass_ReportDataSource* source = report ? report->ReportDataSource() : nullptr;
  if (source && source->PageBreakOnNewObject()) grid->AddNewPage();
  grid->AddReport(g.get());
}

// False means both that no object-id query applies and that it failed; the caller then goes on
// with the frame object itself. The list is left as it was in all those cases.
bool TSClass_DrawReport::GetObjectIDsFromQuery(TSQResultObjectType FrameObjectType, const String& FrameObjectID,
                                               std::vector<String>& List) {
  const TSClass_Report* report = GetReport();
  const TSClass_ReportDataSource* source = report ? report->ReportDataSource() : nullptr;
  if (!report || !source || !report->IsBasic() || !source->CanUseObjectIDQuery()) return false;
  if (source->ObjectIDQuery().empty()) return false;
  TSClass_SQSingleQuery* query = GetSourceQueryFromGroup(source->ObjectIDQuery());
  TPJO_Database* db = INFO_GetDatabase();
  if (!query || !db) return false;
  const TSClass_SQTemplateDef* def = query->TemplateDef();
  const String field = def && def->DestFields() ? def->DestFields()->INVIDField() : String();
  // One field is asked for, the id field of the query's template, or an empty name if there is no
  // template. The call also asks for distinct rows, so that a location is not listed once per
  // record.
  const std::vector<String> fields{field};
  std::shared_ptr<const TLoadedSingleQueryResult> result;
  try {
    // Unlike RunFrameQuery, an error here ends the method, because there is nothing to read the
    // ids from. The problem is still noted for the graphic.
    result = query->ActFrameResultNeeded(*db, FrameObjectType, FrameObjectID, &fields, true);
  } catch (const std::exception& e) {
    AddGraphException(e);
    return false;
  }
  if (!result || !result->ResultTable || result->ResultTable->FieldDefs()->Count() == 0) return false;
  List.clear();
  // The ids are read from the first field by its name in the result, not by the name that was
  // requested.
  result->ResultTable->GetFieldContentList(result->ResultTable->FieldDefs()->Field(0)->Field_Name(), List, 0, 0,
                                           -1);
  return true;
}

// ----------------------------------------------------------------------------- one object

StavixPtr<TSClass_SReport> TSClass_DrawReport::CreateObjectReport(TSClass_StavixObject* Obj,
                                                                  std::vector<String>& INVIDList,
                                                                  const String& FrameObjectID,
                                                                  TSQResultObjectType FrameObjectType,
                                                                  TSClass_SQSingleQuery* Query) {
  // There are three ways to the rows: a table the object already holds, the frame query, or the
  // measurement data of the group. The last two fill a result table, run the calculation if the
  // report has one, and make the grid from that table.
  TSClass_Report* report = GetReport();
  if (!report) return nullptr;
  TSClass_ReportDataSource* source = report->ReportDataSource();
  // This branch comes before the check for database and cache because it reads tables of the
  // object and does not need either of them here.
  if (report->IsSVDataReport()) {
    if (!Obj) return nullptr;
    // Owns the summary table when one is created, while table only points to it. It must stay
    // declared outside the branches, or the pointer would dangle by the time the grid is made.
    StavixPtr<TSClass_Table> summary;
    TSClass_Table* table = nullptr;
    // Only an ordinary table is passed on with the id list. The dynamic and the data-sequence
    // branches set this to null.
    std::vector<String>* invIDs = &INVIDList;
    // the object's own texts translate with its main driver; a table of the
    // object with the driver of its structure
    uint8_t trc = Obj->TRC_GetMainDrvNumb();
    if (report->IsDynamicMeasurementReport()) {
      // the object's dynamic measurement table the data source names (">DYM:…")
      table = Obj->DYNMESDATA_FindTable(report->DataSourceDesc());
      invIDs = nullptr;
    } else if (report->IsDataSequenceReport()) {
      table = Obj->DATASEQ_FindTableByName(report->GetDataSequenceName(Obj));
      invIDs = nullptr;
    } else if (report->IsDataSequenceSummaryReport()) {
      summary = Obj->DATASEQ_CreateSummaryTable(true);
      table = summary.get();
      invIDs = nullptr;
    } else {
      // The final descriptor is used twice, to find the table and to find the driver of its
      // structure; both must come from the same one.
      const String descriptor = GetFinalLogDataSourceDesc(report->DataSourceDesc());
      table = Obj->TABLES_FindTable(descriptor);
      trc = Obj->TRC_GetDrvNumb(descriptor);
    }
    if (!table) return nullptr;
    std::vector<String> selectors;
    if (source) source->GetSummarySelectorList(selectors);
    // With summary selectors the grid is made from a separate prepared table, so the object's own
    // table is not the one shown. An empty selector list takes the table as it stands.
    if (!selectors.empty()) {
      auto prepared = TS_Stavix::CreateRoot<TSClass_Table>();
      prepared->PrepareDataForCalulation(*table, selectors);
      return CreateSReportFromTable(Obj, prepared.get(), invIDs, trc);
    }
    return CreateSReportFromTable(Obj, table, invIDs, trc);
  }

  TPJO_Database* db = INFO_GetDatabase();
  TSClass_MesdataInvidList* cache = GetMessDataFromGroup();
  const TSClass_MeasurementDescription* description = INFO_GetINV();
  if (!db || !cache || !Obj) return nullptr;
  const uint8_t mainTrc = Obj->TRC_GetMainDrvNumb();
  const TSClass_PreSelection* preSelection = source ? source->PreSelection() : nullptr;
  const String tableSelection = source ? source->TableSelectionExpression() : String();
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  // Filled only on the measurement way further down. In the query branch the calculated kinds
  // receive this list empty.
  std::vector<String> dataTypes;
  const int32_t sourceType = GetDataSourceType();
  // Each cast gives null if the part is absent or of another type. The cases below check only the
  // part they need, so a missing one does not stop a report of another kind.
  auto* stat = dynamic_cast<IReportStat*>(report->ReportStat());
  auto* listComparison = dynamic_cast<IListComparison*>(report->ListComparison());
  auto* labor = dynamic_cast<TSClass_ReportLabor*>(report->ReportLabor());
  // The laboratory step: collected for a grid over all objects, or a grid of its own.
  auto laborStep = [&]() -> StavixPtr<TSClass_SReport> {
    // The lambda holds result by reference and reads it at the moment of the call, so it must be
    // called only after the table has been filled.
    if (!labor) return nullptr;
    if (INFO_IsPartOfMFrame() && report->IsLaborReportMultiAnalyses()) {
      labor->AppendToObjectData(*result, Obj);
      // Null is intended here: the data are kept in the laboratory part, and CreateFrameReport
      // makes the grid from them after the last object.
      return nullptr;
    }
    return labor->CreateSReportFromData(Obj, result.get(), mainTrc, report->ReportCols(),
                                        source && source->RemoveDuplicateLines(),
                                        source && source->RemoveEmptyMeasurementLines(),
                                        source && source->RemoveEmptyLines(), source ? source->EmptyCheckCol() : 0,
                                        description);
  };

  if (report->IsReportQuery()) {
    if (!Query) return nullptr;
    if (report->IsCalculated()) {
      // Runs before the switch, since the laboratory case only reads the frame result with
      // GetActFrameResult. If the query fails, the error is noted and the chosen case still runs.
      RunFrameQuery(*this, *Query, *db, FrameObjectType, FrameObjectID, nullptr, false);
      switch (report->CalcReportType()) {
        case grfcrp_ListCompare:
          if (!listComparison || !description) return nullptr;
          CalcLV(*cache, *description, Obj, Query, FrameObjectType, FrameObjectID, uint8_t(sourceType), INVIDList,
                 dataTypes, preSelection, tableSelection, *listComparison, *result);
          break;
        case grfcrp_Statistic:
          if (!stat) return nullptr;
          // A statistic with a measurement description of its own works on measurement data even
          // in a query report. Without one it works on the rows of the query.
          if (source && source->HasMessReportDesc()) {
            if (!description) return nullptr;
            CalcStatistic(*cache, *description, Obj, uint8_t(sourceType), INVIDList, dataTypes, preSelection,
                          tableSelection, *stat, *result);
          } else {
            // The table is null and the query is given; the measurement way below makes the same
            // call with a table and a null query. One of the two is the source of the rows.
            CalcStammdatenStatistic(Obj, nullptr, Query, FrameObjectType, FrameObjectID, &INVIDList, preSelection,
                                    tableSelection, *stat, *result);
          }
          break;
        case grfcrp_Plausi:
          if (!description) return nullptr;
          cache->MakeSummaryTable(*description, Obj, source->FullDataSource(), *result, ReportOptionsPlausi(),
                                  tableSelection, preSelection, dataTypes, INVIDList, uint8_t(sourceType));
          // The calculator works on the table after it has been filled. If the report has no
          // calculator, the plain summary goes to the grid.
          if (TSClass_PlausiCalculator* plausi = PlausiCalculatorOf(*report)) plausi->CalculatePlausis(*Obj, *result);
          break;
        case grfcrp_Labor:
          Query->GetActFrameResult(FrameObjectType, FrameObjectID, preSelection, tableSelection,
                                   ReportOptionsQueryLabor(), *result);
          // Returns directly, because a null from the laboratory step means that the data were
          // collected. Falling through to the end of the branch would make a second, unwanted grid
          // from the raw table.
          return laborStep();
        default:
          return nullptr;
      }
      // No id list is passed, as the rows were already chosen when the table was filled.
      return CreateSReportFromTable(Obj, result.get(), nullptr, mainTrc);
    }
    const TSClass_ReportColsDef* colsDef = ReportColsDefOf(*report);
    const bool fromSource =
        colsDef && colsDef->ColumDefinitionType() == TReportColumDefinitionType::rcdft_DataSource;
    // The field list is used only for the whole query, with no frame object, and only if the
    // report defines its own columns. If the data source defines them, the query runs without a
    // list, since the report's names do not decide the columns.
    if (FrameObjectID.empty() && !fromSource) {
      std::vector<String> fields;
      report->AddQueryFieldNames(fields);
      // The distinct setting of the source takes effect only together with the field list; the
      // other call always passes false.
      RunFrameQuery(*this, *Query, *db, FrameObjectType, FrameObjectID, &fields,
                    source && source->UseDistinctInQuery());
    } else {
      RunFrameQuery(*this, *Query, *db, FrameObjectType, FrameObjectID, nullptr, false);
    }
    // The rows are read from what the call above cached, so the frame type and id must be the same
    // in both. Without a source no option is set.
    Query->GetActFrameResult(FrameObjectType, FrameObjectID, preSelection, tableSelection,
                             source ? ReportOptionsBasicQuery(*source, fromSource) : 0, *result);
    return CreateSReportFromTable(Obj, result.get(), nullptr, mainTrc);
  }

  // The order matters: the data types steer the loading, and the summary tables below are then
  // made from the loaded cache with the same types and ids.
  report->GetUsedDatTypes(dataTypes);
  LoadMessDataToGroup(INVIDList, dataTypes);
  result->TableStructure()->Description()->SetTab_Type(uint16_t(sourceType));
  // Required for all kinds below, including the statistic over a table of the object, which does
  // not take the description itself.
  if (!description) return nullptr;
  if (report->IsCalculated()) {
    switch (report->CalcReportType()) {
      case grfcrp_ListCompare:
        if (!listComparison) return nullptr;
        // The null query, the location type and the empty id say that there is no frame query; the
        // comparison then has the id list and the cache to work with.
        CalcLV(*cache, *description, Obj, nullptr, TSQResultObjectType::tmofot_location, String(),
               uint8_t(sourceType), INVIDList, dataTypes, preSelection, tableSelection, *listComparison, *result);
        break;
      case grfcrp_Statistic:
        if (!stat) return nullptr;
        if (source && source->HasMessReportDesc()) {
          CalcStatistic(*cache, *description, Obj, uint8_t(sourceType), INVIDList, dataTypes, preSelection,
                        tableSelection, *stat, *result);
        } else {
          // the object's table the data source names: a data sequence by its
          // name, another table by the final descriptor; without it an empty
          // table of that structure, so the statistic rows still stand
          StavixPtr<TSClass_Table> created;
          // Points either to a table of the object or to the one owned by created, which therefore
          // has to live until the statistic is done.
          TSClass_Table* table = nullptr;
          if (report->IsDataSequenceReport()) {
            table = Obj->DATASEQ_FindTableByName(report->GetDataSequenceName(Obj));
            if (!table) {
              created = TS_Stavix::CreateRoot<TSClass_Table>();
              if (TSClass_TableStructure* structure = Obj->TABLES_FindStructure(11))
                created->TableStructure()->AssignClass(structure);
            }
          } else {
            const String descriptor = GetFinalLogDataSourceDesc(report->DataSourceDesc());
            table = Obj->TABLES_FindTable(descriptor);
            if (!table) created = Obj->TABLES_CreateEmptyObjectTable(descriptor);
          }
          if (!table) table = created.get();
          CalcStammdatenStatistic(Obj, table, nullptr, TSQResultObjectType::tmofot_location, String(), &INVIDList,
                                  preSelection, tableSelection, *stat, *result);
        }
        break;
      case grfcrp_Plausi:
        cache->MakeSummaryTable(*description, Obj, source->FullDataSource(), *result, ReportOptionsPlausi(),
                                tableSelection, preSelection, dataTypes, INVIDList, uint8_t(sourceType));
        if (TSClass_PlausiCalculator* plausi = PlausiCalculatorOf(*report)) plausi->CalculatePlausis(*Obj, *result);
        break;
      case grfcrp_Labor:
        cache->MakeSummaryTable(*description, Obj, source ? source->FullDataSource() : String(), *result,
                                ReportOptionsLabor(), tableSelection, preSelection, dataTypes, INVIDList,
                                uint8_t(sourceType));
        return laborStep();
      default:
        return nullptr;
    }
    return CreateSReportFromTable(Obj, result.get(), nullptr, mainTrc);
  }
  // The basic measurement report: the options follow the source, and the summary goes to the grid
  // without a calculation in between.
  cache->MakeSummaryTable(*description, Obj, source ? source->FullDataSource() : String(), *result,
                          source ? ReportOptionsBasicMeasurement(*source) : 0, tableSelection, preSelection,
                          dataTypes, INVIDList, uint8_t(sourceType));
  return CreateSReportFromTable(Obj, result.get(), nullptr, mainTrc);
}

// ----------------------------------------------------------------------------- whole query, merged statistics

StavixPtr<TSClass_SReport> TSClass_DrawReport::CreateQueryReport() {
  // Runs the query once as a whole, not per frame object. The empty frame object id leads
  // CreateObjectReport to the variant with a field list, unless the data source defines the
  // columns.
  const TSClass_Report* report = GetReport();
  if (!report || !report->IsReportQuery()) return nullptr;
  TSClass_SQSingleQuery* query = GetSourceQueryFromGroup(report->DataSourceDesc());
  // Serves as the object of the grid and gives the language of its texts, since no object of the
  // frame takes part.
  TSClass_StavixObject* obj = INFO_GetElementOrDataBaseSV();
  if (!query || !obj || !INFO_GetDatabase()) return nullptr;
  // a whole result cached by an earlier calculation or another element of
  // the group (with its own field list) is read afresh
  query->ClearEmptyINVIDResults();
  // CreateObjectReport takes the id list by non-const reference, so an empty list needs a
  // variable.
  std::vector<String> none;
  return CreateObjectReport(obj, none, String(), TSQResultObjectType::tmofot_location, query);
}

// Makes one statistic over all objects of the frame. Each object's measurement summary is fed into
// the statistic in turn, and only the results are written to the table that is shown.
StavixPtr<TSClass_SReport> TSClass_DrawReport::CreateMergedStatisticReport() {
  TSClass_Report* report = GetReport();
  TPJO_Database* db = INFO_GetDatabase();
  TSClass_MesdataInvidList* cache = GetMessDataFromGroup();
  const TSClass_MeasurementDescription* description = INFO_GetINV();
  auto* stat = report ? dynamic_cast<IReportStat*>(report->ReportStat()) : nullptr;
  if (!report || !db || !cache || !description || !stat) return nullptr;
  TSClass_ReportDataSource* source = report->ReportDataSource();
  const TSClass_PreSelection* preSelection = source ? source->PreSelection() : nullptr;
  const String tableSelection = source ? source->TableSelectionExpression() : String();
  const int32_t sourceType = GetDataSourceType();
  std::vector<String> dataTypes;
  report->GetUsedDatTypes(dataTypes);
  auto work = TS_Stavix::CreateRoot<TSClass_Table>();
  // The values add up across the objects in the loop, so anything left from an earlier calculation
  // has to go before the first one.
  stat->ClearParameterRunTimeValues();
  // the texts translate in the language of the first object that loads
  uint8_t language = 0;
  bool languageSet = false;
  const int32_t count = MFrameObjectCount();
  for (int32_t k = 0; k < count; ++k) {
    // A cancel ends the gathering only; the results are still written from the objects handled so
    // far.
    if (Cancelled()) break;
    TGroupINVIDList list;
    TSClass_StavixObject* obj = LoadedSourceObject(k, sourceType, source, list);
    if (!obj) continue;
    if (!languageSet) {
      language = obj->TRC_GetMainDrvNumb();
      languageSet = true;
    }
    const std::vector<String> ids = INVIDsOf(list);
    LoadMessDataToGroup(ids, dataTypes);
    cache->MakeSummaryTable(*description, obj, source ? source->FullDataSource() : String(), *work,
                            ReportOptionsMergedStatistic(), tableSelection, preSelection, dataTypes, ids,
                            uint8_t(sourceType));
    // An object without records contributes nothing. The parameters are prepared with the fields
    // of the very table whose values are appended next, so the two calls belong together in this
    // order.
    if (work->RecordCount() > 0) {
      stat->PrepareStatParams(*work->FieldDefs());
      stat->AppendValuesFromTable(*work);
    }
  }
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  result->TableStructure()->Description()->SetTab_Type(uint16_t(sourceType));
  // The result fields have to exist before any value is written. The index returned here tells
  // WriteResults where they start.
  const int first = stat->PrepareStatisticFields(*result);
  stat->WriteResults(*result, *work, first, nullptr);
  // the grid is made for an empty object of the element; without a loaded
  // object (0) the texts take that object's own driver
  TSClass_StavixObject* obj = INFO_GetElementOrDataBaseSV();
  return CreateSReportFromTable(obj, result.get(), nullptr, language);
}

// Makes the statistic over a query or over the objects' own tables. It needs a frame with at least
// one object and at least one statistic parameter, in the query case too, and returns null
// otherwise.
StavixPtr<TSClass_SReport> TSClass_DrawReport::CreateMergedTableStatisticReport() {
  TSClass_Report* report = GetReport();
  auto* stat = report ? dynamic_cast<TSClass_ReportStat*>(report->ReportStat()) : nullptr;
  TPJO_Database* db = INFO_GetDatabase();
  if (!report || MFrameObjectCount() < 1 || !db || !GetMessDataFromGroup() || !stat || stat->Params()->ParamCount() == 0)
    return nullptr;
  TSClass_ReportDataSource* source = report->ReportDataSource();
  const TSClass_PreSelection* preSelection = source ? source->PreSelection() : nullptr;
  const String tableSelection = source ? source->TableSelectionExpression() : String();
  stat->ClearParameterRunTimeValues();
  auto work = TS_Stavix::CreateRoot<TSClass_Table>();
  // Set only in the query branch. If it is still null at the end, an empty object takes its place.
  TSClass_StavixObject* gridObject = nullptr;
  // a query report translates in the database object's language; the
  // objects of the frame give none (0: the grid object's own driver)
  uint8_t language = 0;
  if (report->IsReportQuery()) {
    TSClass_SQSingleQuery* query = GetSourceQueryFromGroup(report->DataSourceDesc());
    gridObject = INFO_GetElementOrDataBaseSV();
    if (!query || !gridObject) return nullptr;
    language = gridObject->TRC_GetMainDrvNumb();
    query->ClearEmptyINVIDResults();
    std::vector<String> fields;
    report->AddQueryFieldNames(fields);
    RunFrameQuery(*this, *query, *db, TSQResultObjectType::tmofot_location, String(), &fields,
                  source && source->UseDistinctInQuery());
    query->GetActFrameResult(TSQResultObjectType::tmofot_location, String(), preSelection, tableSelection,
                             ReportOptionsMergedQueryStatistic(), *work);
    stat->PrepareStatParams(*work->FieldDefs());
    stat->AppendValuesFromTable(*work);
    // The rows may go only after the statistic has read them. The fields stay, so the results
    // stand under the columns of the query without its single records.
    work->TableData()->ClearRecords();
  } else {
    std::vector<String> selectors;
    if (source) source->GetSummarySelectorList(selectors);
    const int32_t sourceType = GetDataSourceType();
    bool first = true;
    const int32_t count = MFrameObjectCount();
    for (int32_t k = 0; k < count; ++k) {
      if (Cancelled()) break;
      TGroupINVIDList list;
      TSClass_StavixObject* obj = LoadedSourceObject(k, sourceType, source, list);
      if (!obj) continue;
      const bool sequence = report->IsDataSequenceReport();
      TSClass_Table* table = sequence ? obj->DATASEQ_FindTableByName(report->GetDataSequenceName(obj))
                                      : obj->TABLES_FindTable(GetFinalLogDataSourceDesc(report->DataSourceDesc()));
      // Owns the substitute table for this pass of the loop, while table only points to it.
      StavixPtr<TSClass_Table> created;
      if (!table) {
        created = TS_Stavix::CreateRoot<TSClass_Table>();
        // a sequence the object lacks: an empty table of the data-sequence structure
        if (TSClass_TableStructure* structure = sequence ? obj->TABLES_FindStructure(11) : nullptr)
          created->TableStructure()->AssignClass(structure);
        table = created.get();
      }
      // The first object that loads settles the columns of the shown table; the tables of later
      // objects no longer change them.
      if (first) {
        work->FieldDefs()->AssignClass(table->FieldDefs());
        work->FieldDefs()->SetIsNegativeAllowed();
        first = false;
      }
      const std::vector<String> ids = INVIDsOf(list);
      auto prepared = TS_Stavix::CreateRoot<TSClass_Table>();
      // The object's rows go through this separate table into the statistic and never into work,
      // which supplies only the columns and later the results.
      prepared->PrepareDataForCalulation(*table, &ids, obj->INVID_GetLocationINVID(), selectors);
      stat->PrepareStatParams(*prepared->FieldDefs());
      stat->AppendValuesFromTable(*prepared);
    }
  }
  // Taken before the calculated fields are appended, so it is the index of the first of them. With
  // 5 columns from the source it is 5, as fields count from 0, and the old columns are 0 to 4.
  const int former = work->FieldDefs()->Count();
  stat->AppendCalculatedFields(*work->FieldDefs());
  // The same table is target and source here, whereas CreateMergedStatisticReport writes to a
  // table of its own.
  stat->WriteResults(*work, *work, former, nullptr);
  // Declared outside the condition so that the empty object still exists when the grid is made.
  StavixPtr<TSClass_StavixObject> empty;
  if (!gridObject) {
    empty = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    gridObject = empty.get();
  }
  return CreateSReportFromTable(gridObject, work.get(), nullptr, language);
}

// ----------------------------------------------------------------------------- annual statistics

StavixPtr<TSClass_GraphicDrawReport> TSClass_DrawReport::CalculateFrameYearStatistic() {
  // Loads the measurement data object by object and gathers all ids, then calculates the annual
  // statistic once over the whole list and not per object.
  TSClass_Report* report = GetReport();
  const TSClass_MeasurementDescription* description = INFO_GetINV();
  if (!report || !INFO_GetDatabase() || !description) return nullptr;
  const TSClass_ReportDataSource* source = report->ReportDataSource();
  std::vector<String> dataTypes;
  report->GetUsedDatTypes(dataTypes);
  const int32_t sourceType = GetDataSourceType();
  std::vector<String> all;
  const int32_t count = MFrameObjectCount();
  for (int32_t k = 0; k < count; ++k) {
    // After a cancel the statistic is still made, from the ids gathered so far.
    if (Cancelled()) break;
    TGroupINVIDList list;
    // The object itself is not used; loading it fills the id list, and a null skips the entry.
    if (!LoadedSourceObject(k, sourceType, source, list)) continue;
    const std::vector<String> ids = INVIDsOf(list);
    LoadMessDataToGroup(ids, dataTypes);
    all.insert(all.end(), ids.begin(), ids.end());
  }
  return CreateYearStatisticReport(*description, dataTypes, all);
}

// The variant for a description and an id list given by the caller. In contrast to the variant
// over the frame, data that cannot be loaded end it with null.
StavixPtr<TSClass_GraphicDrawReport> TSClass_DrawReport::CalculateYearStatistic(
    const TSClass_MeasurementDescription& Description, const std::vector<String>& INVIDList) {
  TSClass_Report* report = GetReport();
  if (!report) return nullptr;
  std::vector<String> dataTypes;
  report->GetUsedDatTypes(dataTypes);
  if (!LoadMessDataToGroup(INVIDList, dataTypes)) return nullptr;
  return CreateYearStatisticReport(Description, dataTypes, INVIDList);
}

// Loads nothing itself: both callers must have put the data of these ids and types into the
// group's cache beforehand.
StavixPtr<TSClass_GraphicDrawReport> TSClass_DrawReport::CreateYearStatisticReport(
    const TSClass_MeasurementDescription& Description, const std::vector<String>& DataTypes,
    const std::vector<String>& INVIDList) {
  TSClass_Report* report = GetReport();
  TSClass_MesdataInvidList* cache = GetMessDataFromGroup();
  const auto* settings = report ? dynamic_cast<const TSClass_ReportYearStat*>(report->ReportYearStat()) : nullptr;
  if (!cache || !settings) return nullptr;
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  // The preselection comes from the settings of the annual statistic and not from the data source.
  // It is owned here and lent to the calculation as a plain pointer.
  const StavixPtr<TSClass_PreSelection> preSelection = settings->CreatePreSelection();
  CalcYearStatistic(*cache, Description, uint8_t(GetDataSourceType()), INVIDList, DataTypes, preSelection.get(),
                    *settings, *result);
  auto rendered = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
  rendered->GenerateFromReportYearStat(*result, *settings);
  return rendered;
}

// ----------------------------------------------------------------------------- grain size

TSClass_MesdataInvidList* TSClass_DrawReport::LoadGrainData(const std::vector<String>& INVIDList) {
  // Asks for the single data type G78. The result can be null, which the caller has to check.
  return LoadMessDataToGroup(INVIDList, std::vector<String>{u"G78"});
}

// Adds one part per id to a common report. Without a report definition or data the result is an
// empty report, not null as with the annual statistics; after a cancel it holds the ids handled so
// far.
StavixPtr<TSClass_GraphicDrawReport> TSClass_DrawReport::CreateGrainReport(const std::vector<String>& INVIDList,
                                                                           TGrfCalcReportType Kind,
                                                                           int GRZResultIndex) {
  auto rendered = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
  const TSClass_Report* report = GetReport();
  TSClass_MesdataInvidList* cache = LoadGrainData(INVIDList);
  if (!report || !cache) return rendered;
  // An empty object made once for all ids; only the grfcrp_GrainMain case hands it on.
  auto dummy = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  for (const String& id : INVIDList) {
    if (Cancelled()) break;
    // The analysis belongs to this pass of the loop and grain is only a view of it, so no pointer
    // to it may be kept beyond the pass.
    std::unique_ptr<IGrainMain> analysis = GetGrainMain(*cache, id, GRZResultIndex);
    auto* grain = dynamic_cast<TSClass_GrainMain*>(analysis.get());
    // Covers both an id without an analysis and an analysis of another class; the id is left out
    // and the loop goes on.
    if (!grain) continue;
    switch (Kind) {
      case grfcrp_GrainF:
        // As in the other cases, nothing is added for the id if the report has no configuration of
        // the matching class.
        if (const auto* f = dynamic_cast<const TSClass_ReportGrainConfigF*>(report->ReportGrainConfigF()))
          rendered->AddToGrainFReport(*grain, *f);
        break;
      case grfcrp_GrainA:
        if (const auto* a = dynamic_cast<const TSClass_ReportGrainConfigA*>(report->ReportGrainConfigA()))
          rendered->AddToGrainAReport(*grain, *a);
        break;
      case grfcrp_GrainMain:
        if (const auto* m = dynamic_cast<const TSClass_ReportGrainConfigMain*>(report->ReportGrainConfigMain()))
          rendered->AddToGrainMainReport(*grain, *m, dummy.get());
        break;
      case grfcrp_GrainFPre:
        // Uses the same configuration class as grfcrp_GrainF but a different member of the report,
        // so the settings of the two kinds are independent.
        if (const auto* f = dynamic_cast<const TSClass_ReportGrainConfigF*>(report->ReportGrainConfigFPre()))
          rendered->AddToGrainFPreReport(*grain, *f);
        break;
      default: break;
    }
  }
  return rendered;
}

// For callers that need only the object and its ids: the type and the frame object id that the
// loading also returns are dropped. Without a source the filter values are empty and nothing is
// excluded.
TSClass_StavixObject* TSClass_DrawReport::LoadedSourceObject(int32_t index, int32_t sourceType,
                                                             const TSClass_ReportDataSource* source,
                                                             TGroupINVIDList& list) {
  TSQResultObjectType type = TSQResultObjectType::tmofot_location;
  String frameObjectID;
  return GetLoadedMFrameObject(index, sourceType, list, source ? source->INVArten() : String(),
                               source ? source->INVArtenField() : String(), source && source->INVArtenExcl(), type,
                               frameObjectID);
}

}  // namespace stavix
