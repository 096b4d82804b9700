// The data paths of the report element: which objects of the frame take
// part, which table of each is read, what the measurement data compute for
// the calculated kinds, and how the per-object grids are joined.
#include <exception>
#include <utility>
#include <vector>

#include "core/Ext_Str.h"
#include "graphics/TS_ScaleParams.h"
#include "measurements/MesReportColumns.h"
#include "measurements/MesReportInterfaces.h"
#include "measurements/MesReportStatistics.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "objects/TS_StavixObject.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQTemplate.h"
#include "reports/TS_DrawReport.h"
#include "reports/TS_PlausiCalculator.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportColsDef.h"
#include "reports/TS_ReportDataSource.h"

namespace stavix {

// ----------------------------------------------------------------------------- option sets

namespace {
constexpr TSVO_InterpretationTypes Opt(TSVO_InterpretationType o) { return InterpretOpt(o); }
}  // namespace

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

TSVO_InterpretationTypes ReportOptionsLabor() { return ReportOptionsPlausi() | Opt(tsvo_DoInterpret); }

TSVO_InterpretationTypes ReportOptionsBasicMeasurement(const TSClass_ReportDataSource& source) {
  TSVO_InterpretationTypes o = Opt(tsvo_DoUnitConvert) | Opt(tsvo_AppendExtMesData) | Opt(tsvo_MakeLayerSelection) |
                               Opt(tsvo_TranslateSpecialStyleSheets);
  if (source.InterpretSymbolValues()) o |= Opt(tsvo_DoInterpret);
  if (!source.RemoveEmptyMeasurementLines()) o |= Opt(tsvo_AddEmptyMesDS);
  if (source.SampleGDConnect() == sgdc_top) o |= Opt(tsvo_SampleGroundDescriptionAtTop);
  return o;
}

TSVO_InterpretationTypes ReportOptionsBasicQuery(const TSClass_ReportDataSource& source, bool columnsFromSource) {
  TSVO_InterpretationTypes o = Opt(tsvo_DoUnitConvert);
  if (source.InterpretSymbolValues()) o |= Opt(tsvo_DoInterpret);
  if (!source.RemoveEmptyMeasurementLines()) o |= Opt(tsvo_AddEmptyMesDS);
  if (columnsFromSource) o |= Opt(tsvo_BuildSMPDATTIM);
  return o;
}

TSVO_InterpretationTypes ReportOptionsMergedQueryStatistic() { return Opt(tsvo_DoInterpret); }

// ----------------------------------------------------------------------------- object ids

void GroupReportObjectIDs(const std::vector<String>& ids,
                          const std::function<void(const String& prefix, int32_t number,
                                                   const std::vector<String>& group)>& flush) {
  std::vector<String> group;
  String groupKey;
  auto flushGroup = [&] {
    if (group.empty()) return;
    const String& first = group.front();
    int32_t number = 0;
    for (char16_t c : first.substr(6, 4)) number = number * 10 + (c - u'0');
    flush(first.substr(0, 6), number, group);
    group.clear();
  };
  for (const String& id : ids) {
    if (id.size() < 6) continue;
    const String digits = id.substr(6, 4);
    bool numeric = !digits.empty();
    int32_t number = 0;
    for (char16_t c : digits) {
      if (c < u'0' || c > u'9') {
        numeric = false;
        break;
      }
      number = number * 10 + (c - u'0');
    }
    if (!numeric || number == 0) continue;
    const String key = id.substr(0, 10);
    if (!group.empty() && key != groupKey) flushGroup();
    groupKey = key;
    group.push_back(id);
  }
  flushGroup();
}

// ----------------------------------------------------------------------------- helpers

namespace {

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
  try {
    query.ActFrameResultNeeded(db, type, id, fields, distinct);
  } catch (const std::exception& e) {
    element.AddGraphException(e);
  }
}

}  // namespace

bool TSClass_DrawReport::Cancelled() const {
  const TSClass_MesdataInvidList* cache = GetMessDataFromGroup();
  return cache && cache->Cancel && cache->Cancel();
}

StavixPtr<TSClass_SReport> TSClass_DrawReport::GridFromTable(TSClass_StavixObject* Obj, TSClass_Table* Table,
                                                             const std::vector<String>* INVIDList, uint8_t Trc) {
  TSClass_Report* report = GetReport();
  if (!report || !Obj || !Table) return nullptr;
  const TSClass_ScaleParams* scale = GetGroupScaleProperties();
  StavixPtr<TSClass_ScaleParams> fallback;
  if (!scale) {
    fallback = TS_Stavix::CreateRoot<TSClass_ScaleParams>();
    scale = fallback.get();
  }
  return CreateSReportFromTable(*report, *Obj, Table, INVIDList, Trc, GetMessDataFromGroup(), scale);
}

// ----------------------------------------------------------------------------- frame pass

StavixPtr<TSClass_SReport> TSClass_DrawReport::CreateFrameReport() {
  TSClass_Report* report = GetReport();
  if (!report) return nullptr;
  TSClass_ReportDataSource* source = report->ReportDataSource();
  const int32_t sourceType = GetDataSourceType();
  const bool isInvRep = source && SameText(source->DataSource(), u"->INVREP");
  TSClass_SQSingleQuery* query = GetSourceQueryFromGroup(report->DataSourceDesc());
  const String invArten = source ? source->INVArten() : String();
  const String invArtenField = source ? source->INVArtenField() : String();
  const bool invArtenExcl = source && source->INVArtenExcl();
  StavixPtr<TSClass_SReport> grid;
  if (INFO_IsPartOfMFrame()) {
    // PENDING(reports calculated): the laboratory report's collected object
    // data and its grid over all objects come with the laboratory settings.
    const int32_t count = MFrameObjectCount();
    const uint16_t only = source ? source->MFrameObjIndex() : 0;
    for (int32_t k = 0; k < count; ++k) {
      if (only != 0 && k + 1 != only) continue;
      TGroupINVIDList list;
      TSQResultObjectType type = TSQResultObjectType::tmofot_location;
      String frameObjectID;
      TSClass_StavixObject* obj =
          GetLoadedMFrameObject(k, sourceType, list, invArten, invArtenField, invArtenExcl, type, frameObjectID);
      if (!obj) continue;
      if (Cancelled()) break;
      std::vector<String> ids = INVIDsOf(list);
      if (isInvRep && !frameObjectID.empty() && ids.empty()) ids.push_back(frameObjectID);
      ProcessFrameObject(grid, obj, ids, frameObjectID, type, query);
    }
    return grid;
  }
  TSClass_StavixObject* obj = GetLoadedFrameObject();
  if (!obj) return nullptr;
  TGroupINVIDList list;
  TSQResultObjectType type = TSQResultObjectType::tmofot_location;
  String frameObjectID;
  GetINVIDListFromGroup(sourceType, list, invArten, invArtenField, invArtenExcl, type, frameObjectID);
  std::vector<String> ids = INVIDsOf(list);
  ProcessFrameObject(grid, obj, ids, frameObjectID, type, query);
  return grid;
}

void TSClass_DrawReport::ProcessFrameObject(StavixPtr<TSClass_SReport>& grid, TSClass_StavixObject* Obj,
                                            std::vector<String>& INVIDList, const String& FrameObjectID,
                                            TSQResultObjectType FrameObjectType, TSClass_SQSingleQuery* Query) {
  const TSClass_Report* report = GetReport();
  if (report && report->IsReportQuery() && Query) INVIDList.clear();
  std::vector<String> objectIDs;
  if (GetObjectIDsFromQuery(FrameObjectType, FrameObjectID, objectIDs)) {
    INVIDList.clear();
    GroupReportObjectIDs(objectIDs, [&](const String& prefix, int32_t number, const std::vector<String>& group) {
      if (TSClass_StavixObject* location = FrameTryLoadLocation(prefix, number)) {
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
  // PENDING(charts): a data-sequence report has the object load the graphic
  // data of its sequence first once data sequences load per object.
  StavixPtr<TSClass_SReport> g = CreateObjectReport(Obj, INVIDList, FrameObjectID, FrameObjectType, Query);
  if (!grid) {
    grid = std::move(g);
    return;
  }
  if (!g || g->LineCount() == 0) return;
  const TSClass_Report* report = GetReport();
  const TSClass_ReportDataSource* source = report ? report->ReportDataSource() : nullptr;
  if (source && source->PageBreakOnNewObject()) grid->AddNewPage();
  grid->AddReport(g.get());
}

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
  const std::vector<String> fields{field};
  std::shared_ptr<const TLoadedSingleQueryResult> result;
  try {
    result = query->ActFrameResultNeeded(*db, FrameObjectType, FrameObjectID, &fields, true);
  } catch (const std::exception& e) {
    AddGraphException(e);
    return false;
  }
  if (!result || !result->ResultTable || result->ResultTable->FieldDefs()->Count() == 0) return false;
  List.clear();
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
  TSClass_Report* report = GetReport();
  if (!report) return nullptr;
  TSClass_ReportDataSource* source = report->ReportDataSource();
  if (report->IsSVDataReport()) {
    if (!Obj) return nullptr;
    // PENDING(charts): data-sequence, data-sequence summary and dynamic
    // measurement tables come with the data sequences of objects; until then
    // only the object's own tables are reported.
    if (report->IsDataSequenceReport() || report->IsDataSequenceSummaryReport() ||
        report->IsDynamicMeasurementReport())
      return nullptr;
    TSClass_Table* table = Obj->TABLES_FindTable(GetFinalLogDataSourceDesc(report->DataSourceDesc()));
    if (!table) return nullptr;
    return GridFromTable(Obj, table, &INVIDList, 0);
  }

  TPJO_Database* db = INFO_GetDatabase();
  TSClass_MesdataInvidList* cache = GetMessDataFromGroup();
  const TSClass_MeasurementDescription* description = INFO_GetINV();
  if (!db || !cache || !Obj) return nullptr;
  const TSClass_PreSelection* preSelection = source ? source->PreSelection() : nullptr;
  const String tableSelection = source ? source->TableSelectionExpression() : String();
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  std::vector<String> dataTypes;
  const int32_t sourceType = GetDataSourceType();
  auto* stat = dynamic_cast<IReportStat*>(report->ReportStat());
  auto* listComparison = dynamic_cast<IListComparison*>(report->ListComparison());

  if (report->IsReportQuery()) {
    if (!Query) return nullptr;
    if (report->IsCalculated()) {
      RunFrameQuery(*this, *Query, *db, FrameObjectType, FrameObjectID, nullptr, false);
      switch (report->CalcReportType()) {
        case grfcrp_ListCompare:
          if (!listComparison || !description) return nullptr;
          CalcLV(*cache, *description, Obj, Query, FrameObjectType, FrameObjectID, uint8_t(sourceType), INVIDList,
                 dataTypes, preSelection, tableSelection, *listComparison, *result);
          break;
        case grfcrp_Statistic:
          if (!stat) return nullptr;
          if (source && source->HasMessReportDesc()) {
            if (!description) return nullptr;
            CalcStatistic(*cache, *description, Obj, uint8_t(sourceType), INVIDList, dataTypes, preSelection,
                          tableSelection, *stat, *result);
          } else {
            CalcStammdatenStatistic(Obj, nullptr, Query, FrameObjectType, FrameObjectID, &INVIDList, preSelection,
                                    tableSelection, *stat, *result);
          }
          break;
        case grfcrp_Plausi:
          if (!description) return nullptr;
          cache->MakeSummaryTable(*description, Obj, source->FullDataSource(), *result, ReportOptionsPlausi(),
                                  tableSelection, preSelection, dataTypes, INVIDList, uint8_t(sourceType));
          if (TSClass_PlausiCalculator* plausi = PlausiCalculatorOf(*report)) plausi->CalculatePlausis(*Obj, *result);
          break;
        default:
          // PENDING(reports calculated): the laboratory report over a query
          // comes with the laboratory settings.
          return nullptr;
      }
      return GridFromTable(Obj, result.get(), nullptr, 0);
    }
    const TSClass_ReportColsDef* colsDef = ReportColsDefOf(*report);
    const bool fromSource =
        colsDef && colsDef->ColumDefinitionType() == TReportColumDefinitionType::rcdft_DataSource;
    if (FrameObjectID.empty() && !fromSource) {
      std::vector<String> fields;
      report->AddQueryFieldNames(fields);
      RunFrameQuery(*this, *Query, *db, FrameObjectType, FrameObjectID, &fields,
                    source && source->UseDistinctInQuery());
    } else {
      RunFrameQuery(*this, *Query, *db, FrameObjectType, FrameObjectID, nullptr, false);
    }
    Query->GetActFrameResult(FrameObjectType, FrameObjectID, preSelection, tableSelection,
                             source ? ReportOptionsBasicQuery(*source, fromSource) : 0, *result);
    return GridFromTable(Obj, result.get(), nullptr, 0);
  }

  report->GetUsedDatTypes(dataTypes);
  LoadMessDataToGroup(INVIDList, dataTypes);
  result->TableStructure()->Description()->SetTab_Type(uint16_t(sourceType));
  if (!description) return nullptr;
  if (report->IsCalculated()) {
    switch (report->CalcReportType()) {
      case grfcrp_ListCompare:
        if (!listComparison) return nullptr;
        CalcLV(*cache, *description, Obj, nullptr, TSQResultObjectType::tmofot_location, String(),
               uint8_t(sourceType), INVIDList, dataTypes, preSelection, tableSelection, *listComparison, *result);
        break;
      case grfcrp_Statistic:
        if (!stat) return nullptr;
        if (source && source->HasMessReportDesc()) {
          CalcStatistic(*cache, *description, Obj, uint8_t(sourceType), INVIDList, dataTypes, preSelection,
                        tableSelection, *stat, *result);
        } else {
          TSClass_Table* table = Obj->TABLES_FindTable(GetFinalLogDataSourceDesc(report->DataSourceDesc()));
          CalcStammdatenStatistic(Obj, table, nullptr, TSQResultObjectType::tmofot_location, String(), &INVIDList,
                                  preSelection, tableSelection, *stat, *result);
        }
        break;
      case grfcrp_Plausi:
        cache->MakeSummaryTable(*description, Obj, source->FullDataSource(), *result, ReportOptionsPlausi(),
                                tableSelection, preSelection, dataTypes, INVIDList, uint8_t(sourceType));
        if (TSClass_PlausiCalculator* plausi = PlausiCalculatorOf(*report)) plausi->CalculatePlausis(*Obj, *result);
        break;
      default:
        // PENDING(reports calculated): the laboratory report comes with the
        // laboratory settings.
        return nullptr;
    }
    return GridFromTable(Obj, result.get(), nullptr, 0);
  }
  cache->MakeSummaryTable(*description, Obj, source ? source->FullDataSource() : String(), *result,
                          source ? ReportOptionsBasicMeasurement(*source) : 0, tableSelection, preSelection,
                          dataTypes, INVIDList, uint8_t(sourceType));
  return GridFromTable(Obj, result.get(), nullptr, 0);
}

// ----------------------------------------------------------------------------- whole query, merged statistics

StavixPtr<TSClass_SReport> TSClass_DrawReport::CreateQueryReport() {
  const TSClass_Report* report = GetReport();
  if (!report || !report->IsReportQuery()) return nullptr;
  TSClass_SQSingleQuery* query = GetSourceQueryFromGroup(report->DataSourceDesc());
  TSClass_StavixObject* obj = INFO_GetElementOrDataBaseSV();
  if (!query || !obj || !INFO_GetDatabase()) return nullptr;
  // Each request works on its own copy of the layout, so no result of an
  // earlier request with an empty id is cached here.
  std::vector<String> none;
  return CreateObjectReport(obj, none, String(), TSQResultObjectType::tmofot_location, query);
}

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
  stat->ClearParameterRunTimeValues();
  const int32_t count = MFrameObjectCount();
  for (int32_t k = 0; k < count; ++k) {
    if (Cancelled()) break;
    TGroupINVIDList list;
    TSQResultObjectType type = TSQResultObjectType::tmofot_location;
    String frameObjectID;
    TSClass_StavixObject* obj = GetLoadedMFrameObject(k, sourceType, list, source ? source->INVArten() : String(),
                                                      source ? source->INVArtenField() : String(),
                                                      source && source->INVArtenExcl(), type, frameObjectID);
    if (!obj) continue;
    const std::vector<String> ids = INVIDsOf(list);
    LoadMessDataToGroup(ids, dataTypes);
    cache->MakeSummaryTable(*description, obj, source ? source->FullDataSource() : String(), *work,
                            ReportOptionsMergedStatistic(), tableSelection, preSelection, dataTypes, ids,
                            uint8_t(sourceType));
    if (work->RecordCount() > 0) {
      stat->PrepareStatParams(*work->FieldDefs());
      stat->AppendValuesFromTable(*work);
    }
  }
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  result->TableStructure()->Description()->SetTab_Type(uint16_t(sourceType));
  const int first = stat->PrepareStatisticFields(*result);
  stat->WriteResults(*result, *work, first, nullptr);
  // the grid is made for an empty object of the element
  TSClass_StavixObject* obj = INFO_GetElementOrDataBaseSV();
  return GridFromTable(obj, result.get(), nullptr, 0);
}

StavixPtr<TSClass_SReport> TSClass_DrawReport::CreateMergedTableStatisticReport() {
  // PENDING(reports calculated): merged statistics over object tables and
  // query results need the statistics settings' parameter list.
  return nullptr;
}

}  // namespace stavix
