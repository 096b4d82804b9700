// The system queries: object queries kept as files "*.SSQ" in the query
// folder of the program data (and its subfolders) rather than in a
// database. A system-execute query becomes an extra node of the object
// manager under every node whose kind and requirements it meets, a system
// template is offered when a query is built, and a query flagged to
// replace a default query takes the place of the project store's standard
// query of that name.
//
// The process-wide collection is loaded at start-up and then only read:
// requests take a snapshot (SystemQueries()), and a reload publishes a new
// collection whole, so a request keeps the one it started with.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/TS_OBJ.h"
#include "queries/TSC_SQ.h"

namespace stavix {

class TPJO_Database;
class TSClass_SQQuery;

class TSClass_SQSystemQuery : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQSystemQuery, TS_Stavix)
 public:
  void InitProperties() override;
  // Copies FileName.
  void AssignRuntime(const TS_Stavix* source) override;
  // The file name without folder and extension.
  String GetUserClassName() const override { return CompareName(); }
  int32_t GetClassImageIndex() const override { return 203; }
  Variant GetSortValue() const override;
  // The name in upper case.
  bool CollectionCompareItemID(String& id) const override;

  TSClass_SQQuery* GetSQQuery() const;
  String CompareName() const;
  // The query applies under a node of the kind for the database: its
  // system-execute condition holds, its result kind is one of resultTypes,
  // and for location and measurement-point nodes its "LOCTYPE" node
  // conditions (if any) name the condition.
  bool CheckAddQueryToSOM(TSQ_QueryParentNodeType parentNodeType, const TPJO_Database& db,
                          TSQ_QueryResultTypes resultTypes, const String& condition) const;

  // The full path of its file (run-time).
  String FileName;
};

// Called once for each file that LoadSysQueries cannot read.
using TSQ_SysQueryReadFailure = std::function<void(const String& fileName, const std::exception& error)>;

class TSClass_SQSystemQueries : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQSystemQueries, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  void InitHelpClassID() override { SetHelpClassID(9038); }
  // "System queries".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 192; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_SQSystemQuery* SystemQuery(int i) const { return static_cast<TSClass_SQSystemQuery*>(At(i)); }
  // Frees the system queries and loads one per "*.SSQ" file (extension
  // ignoring case) of the folder (the configured query folder when empty)
  // and its subfolders, in the order of their paths. A file that cannot be
  // read keeps its entry with a default query, which no node shows, and is
  // reported to onFailure; an error while listing ends the loading.
  void LoadSysQueries(const String& folder, const TSQ_SysQueryReadFailure& onFailure = {});
  // Writes the query of each loaded file of the list to its file, making
  // its folder first (2759 when that fails); errors of writing pass.
  void SaveSysQueries(const std::vector<String>& fileList);
  // Some system query meets the system-execute condition of the node kind.
  bool HasNodeQueries(TSQ_QueryParentNodeType parentNodeType, const TPJO_Database& db) const;
  // Copies the query into the first system query of that file (ignoring case).
  void SysQueryChanged(const TSClass_SQQuery& query, const String& fileName);
  // A copy of the first system query that replaces the default query of
  // that name (its replacement name, or the message text of a number,
  // compared ignoring case) and applies to the project queries of the
  // database with one of the result kinds; a name that is a message number
  // is replaced by its text. None when there is none.
  StavixPtr<TSClass_SQQuery> FindReplaceDefaultQuery(const TPJO_Database& db, TSQ_QueryResultTypes resultTypes,
                                                     const String& name) const;
  // The system query of the file (full path, ignoring case), or none.
  TSClass_SQSystemQuery* FindSystemQueryByFileName(const String& fileName) const;
  // The files of the system queries that are new against the old
  // collection or differ from their old version.
  void GetChangedQueryFiles(std::vector<String>& fileNames, TSClass_SQSystemQueries& oldQueries);
  // The system queries shown as nodes under a node of the kind: those not
  // replacing a default query that apply (CheckAddQueryToSOM), ordered by
  // OrderID and then name (ignoring case); of two with the same order and
  // name only the first.
  void GetNodeQueries(TSQ_QueryParentNodeType parentNodeType, const TPJO_Database& db, const String& condition,
                      TSQ_QueryResultTypes resultTypes, std::vector<const TSClass_SQSystemQuery*>& list) const;

  // The folder last loaded from, with a trailing delimiter (run-time).
  String FFolder;
};

// The process-wide system queries; none before start-up loads them.
std::shared_ptr<const TSClass_SQSystemQueries> SystemQueries();
// Publishes a collection whole (none frees it once no request holds it).
void SetSystemQueries(std::shared_ptr<const TSClass_SQSystemQueries> queries);
// Loads the system queries of the folder (the configured query folder when
// empty) and publishes them; each unreadable file writes one line to the
// service log.
void LoadSystemQueries(const String& folder);

// Adds the system-query classes.
void AddQuerySystemQueryClasses();
// Registers the system-query start-up step and what the project store and
// the object manager use of the standard queries and system queries.
void RegisterQuerySystemQueryServices();

}  // namespace stavix
