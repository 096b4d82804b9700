/*
 * Ties an object query together: its single-query lists, result, configuration and the extra
 * children shown in the object manager. ExecuteQuery settles sequence parameters, clears the
 * result, runs each query of the active list against a project or the whole database, and sorts
 * after a union run. Results can also be built directly from object IDs without running any SQL
 * here. Executed, RecCnt and GetNewParams carry the state between these steps. The registration
 * functions at the end make the classes known and hook project-ID changes into the database class.
 */
#include "queries/TS_SQQuery.h"

#include <cstdint>
#include <mutex>

#include "core/TS_ClassRegistry.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_FavouredQueryLayouts.h"
#include "objectmanager/TS_FavouredQueryURLs.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/TS_PreSelection.h"
#include "queries/SQFieldAndSelectorClasses.h"

namespace stavix {

namespace {
// The class of a query's GIS layer configuration.
constexpr uint16_t kEGISLayerConfigClassId = 770;
}  // namespace

// The static is built on the first call, which C++ makes thread-safe, and it names the header
// class as parent. The lambda is the factory that creates an empty query from the class
// information alone.
const TS_ClassInfo& TSClass_SQQuery::StaticClassInfo() {
  static const TS_ClassInfo info{u"TSClass_SQQuery", &TSClass_SQQueryHeader::StaticClassInfo(),
                                 []() -> TS_Stavix* { return new TSClass_SQQuery(); }, 0};
  return info;
}

// Creates the child for one slot number. Numbers not listed here go to the header class, so a new
// child needs its own case as well as an accessor using the same number.
void TSClass_SQQuery::InitQueryChild(uint8_t ident) {
  switch (ident) {
    case 6:
      InitStavixClass<TSClass_SQQueries>(6);
      break;
    case 7:
      InitStavixClass<TSClass_SQResult>(7);
      break;
    case 5:
      // with a sort id, so that the tree shows the whole query
      InitStavixClass<TSClass_SQConfig>(5, 1);
      break;
    case 8:
      InitStavixClass<TSClass_PreSelections>(8);
      break;
    case 11:
      // The layer configuration of the query's GIS layer; the map area
      // registers its class.
      InitStavixClass(RequireStavixClass(kEGISLayerConfigClassId), 11);
      break;
    case 9:
      InitStavixClass<TSClass_FavouredQueryLayouts>(9);
      break;
    case 12:
      InitStavixClass<TSClass_FavouredQueryURLs>(12);
      break;
    default:
      inherited::InitQueryChild(ident);
      break;
  }
}

void TSClass_SQQuery::InitHelpClassID() {
  SetHelpClassID(7798);
  // The configuration and the layer configuration may be absent and are tested; the query lists
  // are used untested, so they have to exist before this runs.
  if (TSClass_SQConfig* config = QueryConfig()) config->SetHelpClassID(7802);
  if (TS_Stavix* gis = EGIS_LayerConfig()) {
    gis->SetHelpClassID(7820);
    // its single-object and multi-object methods
    for (uint8_t methods : {2, 3})
      if (TS_Stavix* list = gis->GetChild(methods)) list->SetHelpClassID(7826);
  }
  for (TSClass_SQSingleQueries* list : {Queries()->UnionQueries(), Queries()->SequenceQueries()})
    for (int i = 0; i < list->Count(); ++i) list->Query(i)->SetHelpClassID(7810);
}

TSClass_PreSelections* TSClass_SQQuery::QuerySelections() const { return GetChild<TSClass_PreSelections>(8); }

int TSClass_SQQuery::ObjectCount() const { return QueryResult()->GetObjects()->Count(); }

TSClass_SQResultObject* TSClass_SQQuery::ObjectAt(int index) const { return QueryResult()->GetObjects()->Object(index); }

void TSClass_SQQuery::GetObjectList(TSQ_QueryResultType resultType, std::vector<String>& list) const {
  QueryResult()->GetObjectList(resultType, list);
}

bool TSClass_SQQuery::DeleteResultObj(const String& projectID, int32_t locationID) {
  return QueryResult()->DeleteResultObj(projectID, locationID);
}

void TSClass_SQQuery::MakeResultFromObjectID(const TPJO_Database& db, const String& objectID, bool clearResult) {
  // The result object decides which result type the ID stands for, and the query takes that type
  // over. Executed is set because the result now counts as present without a run.
  SetQueryResultType(QueryResult()->MakeResultFromObjectID(db.DatabaseName(), objectID, clearResult));
  Executed = true;
}

void TSClass_SQQuery::MakeResultFromObjectIDs(const TPJO_Database& db, const std::vector<String>& objectIDs) {
  // Clears once and then appends with clearResult false; passing true would leave just the last
  // object. An empty ID list gives an empty result and leaves Executed unchanged.
  QueryResult()->Clear();
  for (const String& id : objectIDs) MakeResultFromObjectID(db, id, false);
}

void TSClass_SQQuery::HandleGroupDBName(const String& databaseName) {
  if (GetQueryExecuteType() == TSQ_QueryExecuteType::sqqet_group) QueryResult()->SetProjectsDatabaseName(databaseName);
}

void TSClass_SQQuery::ChangeGroupProjectParams(const TSClass_ProjectParams& params) {
  QueryResult()->ChangeGroupProjectParams(params);
}

// ---------------------------------------------------------------- running

void TSClass_SQQuery::ExecuteQuery(TPJO_Database& db, TSClass_DatabaseProject* project,
                                   TSQ_ParamsSourceOptions options, const std::atomic<bool>* cancel) {
  // a group is its content: a run would replace it
  if (IsExecuted() || !db.DatabaseOTD()) return;
  TSClass_SQQueries& lists = *Queries();
  const bool sequence = lists.ExecuteSequence();
  // This comes before the result is cleared, so a sequence that is turned down keeps its earlier
  // objects and count.
  if (sequence && !CheckSequenceParams(db, options)) return;
  // The parameters of a sequence were settled just above, so its queries run with the dialog
  // disabled and without the caller's other options. A union passes the options through, and each
  // query deals with its own parameters.
  const TSQ_ParamsSourceOptions runOptions = sequence ? TSQ_ParamsSourceOptions(tsqps_DisableDialog) : options;
  QueryResult()->Clear();
  RecCnt = 0;
  TSClass_SQSingleQueries& active = *lists.ActiveQueries();
  for (int i = 0; i < active.Count(); ++i) {
    // Cancelling takes effect between queries, not within one. The objects and count gathered so
    // far remain, but Executed is not set by this run and no sorting takes place.
    if (cancel && cancel->load()) return;
    TSClass_SQSingleQuery& query = *active.Query(i);
    if (project)
      query.ExecuteProjekt(project->NeedDatabase(), *project->ProjectParams(), runOptions);
    else
      query.ExecuteDatabase(db, runOptions);
    // Adds up what each query reports: 3 and then 4 inserted objects give 7.
    RecCnt += query.Inserted;
  }
  Executed = true;
  // Sorting belongs to the union run. A sequence has no need to reset GetNewParams here, as
  // CheckSequenceParams has already done so.
  if (sequence) return;
  ReSortResultObjects();
  GetNewParams = false;
}

// Returns whether the sequence may run. A request for new parameters comes first and asks the user
// even when dialogs are disabled; after that a disabled dialog, an empty sequence and open
// parameters are considered in this order.
bool TSClass_SQQuery::CheckSequenceParams(TPJO_Database& db, TSQ_ParamsSourceOptions options) {
  TSClass_SQSingleQueries& sequence = *Queries()->SequenceQueries();
  bool askUser = false;
  if (GetNewParams) {
    // The request holds for one attempt and is dropped before the user answers, so cancelling does
    // not bring the question back by itself.
    GetNewParams = false;
    askUser = true;
  } else if (options & tsqps_DisableDialog) {
    // Called for its effect on the parameters, such as filling in last values. The answer is
    // ignored because nobody can be asked, and the sequence runs even with parameters still open.
    sequence.ShowSequenceParamDialog(&db, options);
    return true;
  } else if (sequence.Count() == 0) {
    askUser = true;
  } else {
    askUser = sequence.ShowSequenceParamDialog(&db, options);
  }
  if (!askUser) return true;
  // the application's query-sequence event; without it (the service) the
  // sequence does not run
  TSClass_StavixApplication* app = StavixApplication();
  if (!app || !app->OnUIQuerySequence) return false;
  TSClass_Database* item = app->GetDatabases() ? app->GetDatabases()->FindDataBaseItem(db.DatabaseName()) : nullptr;
  // Without a database item of that name the event is not raised and the sequence does not run;
  // otherwise the handler's answer decides.
  return item && app->OnUIQuerySequence(*item, *this);
}

void TSClass_SQQuery::ReSortResultObjects() {
  TSClass_SQResultObjects& objects = *QueryResult()->GetObjects();
  if (objects.Count() == 0) return;
  switch (Queries()->SortType()) {
    case TSQ_SingleQueriesSort::sqsqs_AscSort:
      objects.SortUp(false);
      break;
    case TSQ_SingleQueriesSort::sqsqs_DescSort:
      objects.SortDown(false);
      break;
    // Any other sort type keeps the order in which the queries added their objects.
    default:
      break;
  }
}

bool TSClass_SQQuery::HasParams() const {
  // A group is never run, so parameters in its lists do not matter. For other queries both lists
  // count, whichever one ExecuteSequence selects.
  if (GetQueryExecuteType() == TSQ_QueryExecuteType::sqqet_group) return false;
  return Queries()->UnionQueries()->HasParams() || Queries()->SequenceQueries()->HasParams();
}

void TSClass_SQQuery::ChangeQueryPrjID(const String& oldPrjID, const String& newPrjID) {
  if (oldPrjID == newPrjID) return;
  // Both lists are updated, so that the one not in use does not keep the old project ID.
  for (TSClass_SQSingleQueries* list : {Queries()->UnionQueries(), Queries()->SequenceQueries()})
    for (int i = 0; i < list->Count(); ++i) list->Query(i)->ChangeQueryPrjID(oldPrjID, newPrjID);
}

bool TSClass_SQQuery::LastSQuerySysTemplate() const {
  // Looks at the first union query even when the query is set to run its sequence; an empty list
  // gives false.
  TSClass_SQSingleQueries& list = *Queries()->UnionQueries();
  return list.Count() > 0 && list.Query(0)->QueryType() == TSQ_SingleQueryType::sqsqt_UserTemplate;
}

String TSClass_SQQuery::LastSQueryExecuteSQL() const {
  TSClass_SQSingleQueries& list = *Queries()->UnionQueries();
  return list.Count() > 0 ? list.Query(0)->LastExecuteSQL : String();
}

void TSClass_SQQuery::FreeRuntimeFields() {
  FAllTemplates.reset();
  inherited::FreeRuntimeFields();
}

bool TSClass_SQQuery::OwnerSysExecuteNodeType(TSQ_QueryParentNodeType& nodeType) const {
  const TSClass_SQConfig* config = QueryConfig();
  const TSClass_SQConfigSysExecute* sysExecute = config ? config->ConfigSysExecute() : nullptr;
  // When this returns false, nodeType keeps the caller's value.
  if (!sysExecute) return false;
  nodeType = sysExecute->ParentNodeType();
  return true;
}

int TSClass_SQQuery::OwnerUnionQueryCount() const { return Queries()->UnionQueries()->Count(); }

bool TSClass_SQQuery::OwnerIsFilterStep(const TSClass_SQSingleQuery& query) const {
  const TSClass_SQQueries& lists = *Queries();
  if (!lists.ExecuteSequence()) return false;
  const TSClass_SQSingleQueries* sequence = lists.SequenceQueries();
  // The first sequence query adds objects and the later ones filter them, so index 0 gives false
  // and index 1 gives true. The parent test rules out queries of the union list.
  return query.ParentStavix == sequence && sequence->IndexOf(&query) > 0;
}

// ---------------------------------------------------------------- node offers

bool TSClass_SQQuery::CanDuplicateLoc() const {
  // Groups and other execute types cannot be duplicated. A new query type also falls to the
  // default below until it is listed.
  if (GetQueryExecuteType() != TSQ_QueryExecuteType::sqqet_sqlselect) return false;
  switch (GetQueryType()) {
    case TSQ_QueryType::sqsqt_AllObjects:
    case TSQ_QueryType::sqsqt_LocTypes:
    case TSQ_QueryType::sqsqt_User:
    case TSQ_QueryType::sqsqt_UserSys:
    case TSQ_QueryType::sqsqt_SysExecute:
    case TSQ_QueryType::sqsqt_AllObjectsReplace:
      return true;
    default:
      return false;
  }
}

bool TSClass_SQQuery::CanLocTypeExport(const String& locTypeDesc) const {
  // Both conditions must hold: the query has to be a location-type query, and its descriptor has
  // to match without regard to letter case.
  return GetQueryType() == TSQ_QueryType::sqsqt_LocTypes && SameText(ObjectDescriptor, locTypeDesc);
}

void AddQueryObjectQueryClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // the object query itself comes with the result classes
    AddQueryTableAndResultClasses();
    AddQueryFieldAndSelectorClasses();
    AddQuerySingleQueryListClasses();
    AddQueryConfigClasses();
  });
}

void RegisterQueryObjectQueryServices() {
  AddQueryObjectQueryClasses();
  // Gives the database class a way to update queries it knows only as headers. A header that is
  // not a full object query is passed over, and calling this again just stores the same function
  // anew.
  TPJO_Database::PRJDEF_QueryServices().ChangeQueryPrjID = [](TSClass_SQQueryHeader& query, const String& oldID,
                                                              const String& newID) {
    if (auto* full = query.As<TSClass_SQQuery>()) full->ChangeQueryPrjID(oldID, newID);
  };
}

void TSClass_SQQuery::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  TSClass_SQConfig* config = QueryConfig();
  // InitQueryChild creates the configuration with sort id 1, which selects the full tree. A
  // configuration with sort id 0, or none, leads to the short form at the end, where just the
  // first union query appears.
  if (config && config->SortID != 0) {
    TreeViewUI_AddChildClass(config);
    TreeViewUI_AddChildClass(Queries());
    // In a comparison, only the configuration and the query lists are shown; layouts, layer
    // configuration and URLs are left out.
    if (!Compare_HasCompareInfo()) {
      TreeViewUI_AddChildClass(FavouredQueryLayouts());
      TreeViewUI_AddChildClass(EGIS_LayerConfig());
      TreeViewUI_AddChildClass(FavouredQueryURLs());
    }
    return;
  }
  TSClass_SQSingleQueries* singles = Queries() ? Queries()->UnionQueries() : nullptr;
  if (singles && singles->Count() > 0) TreeViewUI_AddChildClass(singles->ObjectAt(0));
}

}  // namespace stavix
