/*
 * Manages the lists of single queries that an object query runs as a union or as a sequence, and
 * that graphic documents use for their object frames. TSClass_SQQueries owns one list for each way
 * of running plus the flag and sort type, while the list class adds, finds and removes queries and
 * passes parameter work on to each query's condition tree. Frame queries are offered and found
 * again through a shared name prefix.
 */
#include "queries/TS_SQQueries.h"

#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SQSingleQueries, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQQueries, TS_Stavix)

namespace {
constexpr char16_t kSQListsGraphicPrefix[] = u"-> ";
}  // namespace

void TSClass_SQSingleQueries::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SQSingleQuery>();
}

String TSClass_SQSingleQueries::GetUserClassName() const {
  // Two levels up is the object query when the list belongs to a TSClass_SQQueries: list, lists
  // object, query. Byte 2 of that query is read directly as its query type.
  if (ParentStavix && ParentStavix->ParentStavix &&
      ParentStavix->ParentStavix->IsClassType(kSQQueryClassID)) {
    auto* query = ParentStavix->ParentStavix;
    const auto type = TSQ_QueryType(query->GetPVByte(2));
    return GetMessage(type == TSQ_QueryType::sqsqt_SysExecute ? 2398 : 3489);
  }
  return GetMessage(2398);
}

void TSClass_SQSingleQueries::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SQSingleQuery::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.PropsMsg = 305;
  options.HintRes = 3256;
  options.MinItemCount = 0;
  options.OrderImportant = false;
}

TSClass_SQSingleQuery* TSClass_SQSingleQueries::Query(int i) const {
  return static_cast<TSClass_SQSingleQuery*>(ObjectAt(i));
}

TSClass_SQSingleQuery* TSClass_SQSingleQueries::AddQuery() {
  StavixPtr<TS_Stavix> made = CreateWithParent(TSClass_SQSingleQuery::StaticClassInfo(), this);
  // release() ends the smart pointer's ownership before the list takes the query; otherwise the
  // query would be freed when this method returns.
  auto* query = static_cast<TSClass_SQSingleQuery*>(made.release());
  Insert(query);
  return query;
}

bool TSClass_SQSingleQueries::HasParams() const {
  for (int i = 0; i < Count(); ++i)
    if (Query(i)->Where()->HasParams()) return true;
  return false;
}

void TSClass_SQSingleQueries::GetFrameQueryDataSources(std::vector<TSQDataSourceEntry>& list) const {
  for (int i = 0; i < Count(); ++i)
    list.push_back({GetMessage(5883) + u" [" + kSQListsGraphicPrefix + Query(i)->Name() + u"]", kSQDataSourceKindQuery});
}

TSClass_SQSingleQuery* TSClass_SQSingleQueries::FindByGraphicDataSourceName(const String& name) const {
  const StringView prefix(kSQListsGraphicPrefix);
  // The length test comes first, so a name shorter than the prefix is turned away early. "->
  // Wells" leads to FindQuery("Wells"). The entries built by GetFrameQueryDataSources carry this
  // form inside square brackets, so the bracketed part is what has to be passed in.
  if (name.size() < prefix.size() || StringView(name).substr(0, prefix.size()) != prefix) return nullptr;
  return FindQuery(name.substr(prefix.size()));
}

TSClass_SQSingleQuery* TSClass_SQSingleQueries::FindQuery(const String& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Query(i)->Name(), name)) return Query(i);
  return nullptr;
}

void TSClass_SQSingleQueries::ClearParams() {
  for (int i = 0; i < Count(); ++i) Query(i)->Where()->ClearParams();
}

bool TSClass_SQSingleQueries::ShowSequenceParamDialog(TPJO_Database* db, TSQ_ParamsSourceOptions options) {
  for (int i = 0; i < Count(); ++i) {
    TSClass_SQSingleQuery* query = Query(i);
    // User SQL is skipped before any filling, so its parameters are neither set here nor able to
    // make the result true.
    if (query->QueryType() == TSQ_SingleQueryType::sqsqt_UserSQL) continue;
    // Last values go in before the check, so that parameters they fill no longer count as open.
    // Since the loop ends at the first query with an open parameter, later queries have not been
    // filled by then.
    if (options & tsqps_LastValue) query->SetDefaultQueryParams(options, db);
    if (query->Where()->CheckFinalConditions()) return true;
  }
  return false;
}

void TSClass_SQSingleQueries::RemoveEmbeddedLayoutQueries(int32_t embeddedLayoutLayer) {
  // Runs from the end because freeing an entry moves the later ones down. With layers 5, 5, 7 and
  // layer 5 to remove, indexes 1 and 0 are freed in turn; a forward loop would step over the
  // second one.
  for (int i = Count() - 1; i >= 0; --i)
    if (Query(i)->EmbeddedLayoutLayer == embeddedLayoutLayer) AtFree(i);
}

void TSClass_SQQueries::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SQSingleQueries>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyByte>(3);
  InitStavixClass<TSClass_SQSingleQueries>(4);
}

void AddQuerySingleQueryListClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddQuerySingleQueryClasses();
    AddImplementedClass(TSClass_SQSingleQueries::StaticClassInfo());
    AddImplementedClass(TSClass_SQQueries::StaticClassInfo());
  });
}

}  // namespace stavix
