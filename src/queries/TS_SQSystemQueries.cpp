/*
 * Reads object queries from files into a collection, publishes it for the whole process, and finds
 * the queries that apply under a node or stand in for a default query. LoadSystemQueries fills a
 * fresh collection through LoadSysQueries and only then swaps it in under a lock; readers take a
 * shared pointer to it and go on without the lock. Because requests share the published entries,
 * FindReplaceDefaultQuery and the path step hand out copies. RegisterQuerySystemQueryServices ties
 * the loading to start-up and hooks the lookups into the project store and the object manager.
 */
#include "queries/TS_SQSystemQueries.h"

#include <algorithm>
#include <mutex>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StringList.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/TS_SQQuery.h"
#include "service/StavixServiceMainForm.h"
#include "service/TS_StavixConfig.h"
#include "service/TS_StavixService.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SQSystemQuery, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQSystemQueries, TS_Stavix)

namespace {

// "The system query file %s cannot be read: %s"
constexpr uint16_t kSysQueryMsgUnreadable = 60901;

// The message text of a name that is a whole number other than 0, else the name.
String SysQuery_NameOrMessage(const String& name) {
  int32_t id = 0;
  // The range is checked before the cast to 16 bits, which would otherwise turn 70000 into another
  // message number. So "4601" gives the text of message 4601, while "0", "-5", "70000" and "Wells"
  // come back unchanged.
  if (Ext_Str::TryTextToInt(Ext_Str::Trim(name), id) && id > 0 && id <= 0xFFFF) return GetMessage(uint16_t(id));
  return name;
}

}  // namespace

// ---------------------------------------------------------------- one system query

void TSClass_SQSystemQuery::InitProperties() {
  inherited::InitProperties();
  // The query is child 1, the number GetSQQuery asks for, so the two must change together.
  InitStavixClass<TSClass_SQQuery>(1, 1);
}

void TSClass_SQSystemQuery::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // A source of another class fails the cast and leaves FileName as it was.
  if (auto* other = dynamic_cast<const TSClass_SQSystemQuery*>(source)) FileName = other->FileName;
}

Variant TSClass_SQSystemQuery::GetSortValue() const { return Variant(GetUserClassName()); }

bool TSClass_SQSystemQuery::CollectionCompareItemID(String& id) const {
  id = UpperCaseAscii(GetUserClassName());
  return true;
}

TSClass_SQQuery* TSClass_SQSystemQuery::GetSQQuery() const { return GetChild<TSClass_SQQuery>(1); }

String TSClass_SQSystemQuery::CompareName() const { return RemoveFileExt(ExtractFileName(FileName)); }

// GetNodeQueries and FindReplaceDefaultQuery both decide through this test. The condition matters
// only once the database and the result kind have passed, and then only for the later node kinds.
bool TSClass_SQSystemQuery::CheckAddQueryToSOM(TSQ_QueryParentNodeType parentNodeType, const TPJO_Database& db,
                                               TSQ_QueryResultTypes resultTypes, const String& condition) const {
  const TSClass_SQQuery* query = GetSQQuery();
  if (!query || !query->CheckSysExecuteCondition(parentNodeType, db)) return false;
  // resultTypes is a set of bits, one for each result kind, so an empty set lets no query through.
  if (!(resultTypes & ResultTypeBit(query->GetQueryResultType()))) return false;
  // This relies on the order of the enumeration: kinds declared before sqqn_Location have no
  // location type to test and are accepted here. A new kind must be placed on the right side of
  // it.
  if (uint8_t(parentNodeType) < uint8_t(TSQ_QueryParentNodeType::sqqn_Location)) return true;
  const TSClass_StringList* nodeConditions = query->QueryConfig()->ConfigSysExecute()->NodeConditions();
  // A query without a node condition list is not restricted by location type.
  return !nodeConditions || nodeConditions->ConditionOR(u"LOCTYPE", condition);
}

// ---------------------------------------------------------------- the collection

void TSClass_SQSystemQueries::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SQSystemQuery>();
}

void TSClass_SQSystemQueries::SetDefaults() {
  inherited::SetDefaults();
  // FFolder is a plain member and not a property, so it is cleared here by hand.
  FFolder.clear();
}

String TSClass_SQSystemQueries::GetUserClassName() const { return GetMessage(4601); }

void TSClass_SQSystemQueries::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SQSystemQuery::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.HintRes = 4601;
  options.MinItemCount = 0;
  options.OrderImportant = false;
}

// The old entries go first, so a missing folder or a failed listing leaves an empty collection and
// not the earlier one. LoadSystemQueries calls this on a collection that is not yet published, so
// no request sees it half filled.
void TSClass_SQSystemQueries::LoadSysQueries(const String& folder, const TSQ_SysQueryReadFailure& onFailure) {
  FreeAll();
  String from = folder;
  // The configured folder is only a fallback for an empty argument; without a configuration the
  // path stays empty and nothing is loaded.
  if (from.empty() && StavixConfig()) from = StavixConfig()->GetConfigSystem()->QueryDefFolder();
  FFolder = from.empty() ? String() : IncludeTrailingPathDelimiter(from);
  if (FFolder.empty()) return;
  std::vector<String> files;
  try {
    GetFileList(FFolder, u"*.SSQ", files, true);
  } catch (const std::exception&) {
    return;  // a folder that cannot be listed loads nothing
  }
  for (const String& file : files) {
    auto* entry =
        static_cast<TSClass_SQSystemQuery*>(AddClassToCollection(TSClass_SQSystemQuery::StaticClassInfo()));
    // The path is set before reading, so the entry is tied to its file whether or not the read
    // succeeds.
    entry->FileName = file;
    try {
      entry->GetSQQuery()->LoadStavixClassFromFile(ToUtf8(file));
    } catch (const std::exception& e) {
      // a half-read query could be shown with a broken definition: the
      // entry keeps a default query, which no node shows
      entry->ResetProperties();
      // Setting the path again makes sure that FindSystemQueryByFileName still finds the entry,
      // whatever the reset did to it.
      entry->FileName = file;
      // The callback runs inside the handler: an exception it throws leaves LoadSysQueries and the
      // remaining files are not read.
      if (onFailure) onFailure(file, e);
    }
  }
}

void TSClass_SQSystemQueries::SaveSysQueries(const std::vector<String>& fileList) {
  for (const String& file : fileList) {
    // The folder has to exist before the query can be written into it.
    ForceFileDirectory(file);
    if (TSClass_SQSystemQuery* entry = FindSystemQueryByFileName(file))
      entry->GetSQQuery()->SaveStavixClassToFile(ToUtf8(file));
  }
}

// Only the system-execute condition is tested, not the result kind, the location type or the
// replace flag. True therefore means that there may be nodes, and GetNodeQueries can still return
// an empty list.
bool TSClass_SQSystemQueries::HasNodeQueries(TSQ_QueryParentNodeType parentNodeType, const TPJO_Database& db) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SQQuery* query = SystemQuery(i)->GetSQQuery();
    if (query && query->CheckSysExecuteCondition(parentNodeType, db)) return true;
  }
  return false;
}

// Only the query in memory changes; SaveSysQueries writes it to disk. A file name without an entry
// is ignored.
void TSClass_SQSystemQueries::SysQueryChanged(const TSClass_SQQuery& query, const String& fileName) {
  if (TSClass_SQSystemQuery* entry = FindSystemQueryByFileName(fileName)) entry->GetSQQuery()->AssignClass(&query);
}

StavixPtr<TSClass_SQQuery> TSClass_SQSystemQueries::FindReplaceDefaultQuery(const TPJO_Database& db,
                                                                            TSQ_QueryResultTypes resultTypes,
                                                                            const String& name) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SQSystemQuery& entry = *SystemQuery(i);
    const TSClass_SQQuery* query = entry.GetSQQuery();
    if (!query || !query->ReplaceDefaultStavixQuery()) continue;
    // The stored name may be a message number and is turned into text before comparing; the name
    // passed in is compared as given.
    if (!SameText(SysQuery_NameOrMessage(query->DefaultStavixQueryName()), name)) continue;
    if (!entry.CheckAddQueryToSOM(TSQ_QueryParentNodeType::sqqn_ProjectQueries, db, resultTypes, String())) continue;
    // the shared collection stays as loaded: the caller gets a copy
    auto copy = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    copy->AssignClass(query);
    // The copy took over the stored name, which may be a message number, so the readable text is
    // set on the copy alone.
    copy->SetQueryName(SysQuery_NameOrMessage(query->QueryName()));
    return copy;
  }
  return nullptr;
}

// Entries are searched in turn and the first match wins. The entry still belongs to the
// collection, so its pointer is good only while the caller keeps the collection alive.
TSClass_SQSystemQuery* TSClass_SQSystemQueries::FindSystemQueryByFileName(const String& fileName) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(SystemQuery(i)->FileName, fileName)) return SystemQuery(i);
  return nullptr;
}

// The comparison runs from the new collection to the old one, so a file found only in the old
// collection is not reported.
void TSClass_SQSystemQueries::GetChangedQueryFiles(std::vector<String>& fileNames,
                                                   TSClass_SQSystemQueries& oldQueries) {
  fileNames.clear();
  for (int i = 0; i < Count(); ++i) {
    TSClass_SQSystemQuery& entry = *SystemQuery(i);
    TSClass_SQSystemQuery* old = oldQueries.FindSystemQueryByFileName(entry.FileName);
    // A file without an old entry counts as changed, and testing that first keeps the null pointer
    // from being used.
    if (!old || !entry.GetSQQuery()->Compare_ClassIdenticalWith(old->GetSQQuery()))
      fileNames.push_back(entry.FileName);
  }
}

void TSClass_SQSystemQueries::GetNodeQueries(TSQ_QueryParentNodeType parentNodeType, const TPJO_Database& db,
                                             const String& condition, TSQ_QueryResultTypes resultTypes,
                                             std::vector<const TSClass_SQSystemQuery*>& list) const {
  list.clear();
  std::vector<std::pair<String, const TSClass_SQSystemQuery*>> keyed;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SQSystemQuery* entry = SystemQuery(i);
    const TSClass_SQQuery* query = entry->GetSQQuery();
    // A replacing query is reached through FindReplaceDefaultQuery instead and gets no node of its
    // own.
    if (!query || query->ReplaceDefaultStavixQuery()) continue;
    if (!entry->CheckAddQueryToSOM(parentNodeType, db, resultTypes, condition)) continue;
    // The order number is padded with zeros to ten digits so that comparing text also orders by
    // number: 5 and 12 become 0000000005 and 0000000012, whereas plain "12" would sort before "5".
    const String key = Format(u"%.10d", {query->QueryConfig()->ConfigSysExecute()->OrderID()}) + query->QueryName();
    // The key holds both order and name, so queries of the same name with different order numbers
    // are both kept.
    const bool taken = std::any_of(keyed.begin(), keyed.end(), [&](const auto& k) { return SameText(k.first, key); });
    if (!taken) keyed.emplace_back(key, entry);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  // The list holds pointers into this collection, so the caller must keep its snapshot while using
  // them.
  for (const auto& k : keyed) list.push_back(k.second);
}

// ---------------------------------------------------------------- the process-wide collection

namespace {

// The lock guards the pointer alone. A reader copies the pointer under it and then uses the
// collection without it.
struct SysQuery_Published {
  std::mutex Lock;
  std::shared_ptr<const TSClass_SQSystemQueries> Queries;
};

SysQuery_Published& SysQuery_Shared() {
  // A local static is built on the first call, once even with several threads, so it is ready
  // whenever start-up code first asks for it.
  static SysQuery_Published published;
  return published;
}

std::shared_ptr<const TSClass_SQSystemQueries> SysQuery_Take(StavixPtr<TSClass_SQSystemQueries> queries) {
  // Ownership moves from the unique pointer to the shared one, and StavixDeleter goes along so
  // that the object is still freed in its own way.
  return std::shared_ptr<const TSClass_SQSystemQueries>(queries.release(), StavixDeleter());
}

}  // namespace

std::shared_ptr<const TSClass_SQSystemQueries> SystemQueries() {
  SysQuery_Published& shared = SysQuery_Shared();
  std::lock_guard lock(shared.Lock);
  return shared.Queries;
}

void SetSystemQueries(std::shared_ptr<const TSClass_SQSystemQueries> queries) {
  SysQuery_Published& shared = SysQuery_Shared();
  std::lock_guard lock(shared.Lock);
  // After the swap the parameter holds the old collection. It is destroyed after the lock is
  // released, so freeing a large collection does not hold up readers.
  shared.Queries.swap(queries);
  // the old collection is freed here or by the last request holding it
}

void LoadSystemQueries(const String& folder) {
  // The classes are registered before the first object of them is created or read from a file.
  AddQuerySystemQueryClasses();
  auto queries = TS_Stavix::CreateRoot<TSClass_SQSystemQueries>();
  queries->LoadSysQueries(folder, [](const String& file, const std::exception& error) {
    const auto* stavixError = dynamic_cast<const EStavixError*>(&error);
    String reason;
    // An error with several lines is joined by blanks into one log line: "A" and "B" become "A B".
    // Without such lines the plain message is used.
    if (stavixError && !stavixError->Errors().empty()) {
      for (const String& line : stavixError->Errors()) reason += (reason.empty() ? u"" : u" ") + line;
    } else {
      reason = stavixError ? stavixError->Message() : FromUtf8(error.what());
    }
    ServiceEventLog_Information(GetMessageFmt(kSysQueryMsgUnreadable, {file, reason}));
  });
  // Publishing comes last, so requests keep using the old collection while the files are read.
  SetSystemQueries(SysQuery_Take(std::move(queries)));
}

void AddQuerySystemQueryClasses() {
  static std::once_flag once;
  // Several callers may ask for the registration; it runs once, and later calls do nothing.
  std::call_once(once, [] {
    AddQueryObjectQueryClasses();
    AddImplementedClass(TSClass_SQSystemQuery::StaticClassInfo());
    AddImplementedClass(TSClass_SQSystemQueries::StaticClassInfo());
  });
}

namespace {

StavixPtr<TSClass_SQQueryHeader> SysQuery_FindReplacing(TPJO_Database& db, TSQ_QueryResultType resultType,
                                                        const String& name) {
  // The local pointer keeps the collection alive during the search even if a reload publishes
  // another one meanwhile.
  const std::shared_ptr<const TSClass_SQSystemQueries> queries = SystemQueries();
  if (!queries) return nullptr;
  // The single result kind becomes a set with one bit, the form that the search expects.
  return queries->FindReplaceDefaultQuery(db, ResultTypeBit(resultType), name);
}

}  // namespace

void RegisterQuerySystemQueryServices() {
  AddQuerySystemQueryClasses();
  // loaded after the users, before the calculation-module configuration
  AddSystemLibraryStep(
      TSystemLibraryStep::SystemQueries, u"System queries", [](const String&) { LoadSystemQueries(String()); },
      [] { SetSystemQueries(nullptr); });

  auto& prjdef = TPJO_Database::PRJDEF_QueryServices();
  // The project store passes only the query header; these services act when the object is a full
  // query and leave another header untouched.
  prjdef.InitLocTypeQuery = [](TSClass_SQQueryHeader& query, const String& objectType, const String& prefix) {
    if (auto* full = query.As<TSClass_SQQuery>()) full->InitLocTypeQuery(objectType, prefix);
  };
  prjdef.InitInvTypeQuery = [](TSClass_SQQueryHeader& query, const String& invType, int32_t registerType,
                               TPJO_Database& db) {
    if (auto* full = query.As<TSClass_SQQuery>()) full->InitInvTypeQuery(invType, registerType, db);
  };
  prjdef.FindReplaceDefaultQuery = SysQuery_FindReplacing;
  prjdef.SetHideEmptyTypes = [](TSClass_SQQueryHeader& query) {
    if (auto* full = query.As<TSClass_SQQuery>()) full->SetOnlyIfResultsExists(true);
  };
  // The project database uses the same lookup, so both places replace a default query by the same
  // rules.
  DatabaseProjectServices().FindReplaceDefaultQuery = SysQuery_FindReplacing;

  // a path step runs its own copy of the system query over the whole database
  ObjectManagerServices().ExecuteSystemQuery = [](TSClass_Database& database,
                                                  const String& queryFileName) -> StavixPtr<TS_Stavix> {
    const std::shared_ptr<const TSClass_SQSystemQueries> queries = SystemQueries();
    const TSClass_SQSystemQuery* entry = queries ? queries->FindSystemQueryByFileName(queryFileName) : nullptr;
    if (!entry) return nullptr;
    // Running the query works on the copy, since other requests may be reading the shared entry.
    auto copy = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    copy->AssignClass(entry->GetSQQuery());
    // The query runs only on an open database; otherwise the copy is returned without having been
    // run. The cancel flag of the current request is passed along.
    if (TPJO_Database* db = database.SDODatabase.get(); db && db->IsOpen()) copy->ExecuteQuery(*db, nullptr, 0, TRequestScope::CurrentCancelFlag());
    return copy;
  };
}

}  // namespace stavix
