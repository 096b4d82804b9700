// The single-query lists of an object query: one list runs as a union (each
// single query adds its objects), the other as a sequence (the first adds
// objects, each later one keeps only those it finds again); a flag chooses
// the sequence, a sort type orders the result after a run. The list class
// is also the query list of graphic documents (the frame queries of their
// object frames).
#pragma once

#include <vector>

#include "core/TS_OBJ.h"
#include "queries/TSC_SQ.h"

namespace stavix {

class TPJO_Database;
class TSClass_SQSingleQuery;

// The data-source kind of a query in a graphic document's source list.
inline constexpr int32_t kSQDataSourceKindQuery = 90;  // PR_Query

// The portal query entries of a request: per entry the name of a frame
// query and its name=value lines (BuildObjectQuery, ObjectQueryType,
// TAB_DESC, SNDID, BuildMesdataQuery, QueryExt, Fld..., Param1, ...).
// The object frames of graphic documents hand the [QueryParams] section of
// a portal request to SetQueryParams of their frame queries through it.
class ISQPortalQueries {
 public:
  virtual ~ISQPortalQueries() = default;
  virtual int PortalQueryCount() const = 0;
  virtual String PortalQueryName(int index) const = 0;
  virtual const std::vector<String>& PortalQueryParams(int index) const = 0;
};

// One entry of a graphic document's data-source list.
struct TSQDataSourceEntry {
  String Text;
  int32_t Kind = kSQDataSourceKindQuery;
};

class TSClass_SQSingleQueries : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQSingleQueries, TS_Stavix)
 public:
  void InitProperties() override;
  // "Sub-query"; below an object query "Templates" unless it is a system-execute query.
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 58; }
  uint16_t GetClassChangeMsg() const override { return 305; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_SQSingleQuery* Query(int i) const;
  // Appends a new single query.
  TSClass_SQSingleQuery* AddQuery();

  // Some single query's condition tree has a parameter.
  bool HasParams() const;
  // One entry per single query: "Object frame query [-> <name>]".
  void GetFrameQueryDataSources(std::vector<TSQDataSourceEntry>& list) const;
  // With a name beginning "-> ": the first query whose name equals the text
  // after it (letter case ignored); none otherwise.
  TSClass_SQSingleQuery* FindByGraphicDataSourceName(const String& name) const;
  // The first query of the name (letter case ignored).
  TSClass_SQSingleQuery* FindQuery(const String& name) const;
  // Clears the parameters of every query's condition tree.
  void ClearParams();
  // The query of each portal entry's name is rebuilt, narrowed and
  // parameterised with the entry's lines (entries without a query are passed
  // over); then every query fills its still-open parameters from their
  // default values, also without entries.
  void SetQueryParams(const ISQPortalQueries* portalQueries, TPJO_Database* db);
  // Frees the cached frame results of every query.
  void ClearLoadedResults();
  // True when a query (other than user SQL) still has an open parameter
  // after its final conditions were refreshed; with tsqps_LastValue the
  // parameters are filled from their last values first. Stops at the first
  // such query.
  bool ShowSequenceParamDialog(TPJO_Database* db, TSQ_ParamsSourceOptions options);
  // Frees every query taken from the embedded layout of that layer number.
  void RemoveEmbeddedLayoutQueries(int32_t embeddedLayoutLayer);
};

class TSClass_SQQueries : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQQueries, TS_Stavix)
 public:
  void InitProperties() override;
  uint16_t GetClassChangeMsg() const override { return 305; }

  // The single queries run as a union.
  TSClass_SQSingleQueries* UnionQueries() const { return GetChild<TSClass_SQSingleQueries>(1); }
  TSQ_SingleQueriesSort SortType() const { return TSQ_SingleQueriesSort(GetPVByte(2)); }
  void SetSortType(TSQ_SingleQueriesSort v) { SetPVByte(2, uint8_t(v)); }
  // True: the object query runs the sequence list instead of the union list.
  bool ExecuteSequence() const { return GetPVBoolean(3); }
  void SetExecuteSequence(bool v) { SetPVBoolean(3, v); }
  TSClass_SQSingleQueries* SequenceQueries() const { return GetChild<TSClass_SQSingleQueries>(4); }
  // The list a run uses.
  TSClass_SQSingleQueries* ActiveQueries() const { return ExecuteSequence() ? SequenceQueries() : UnionQueries(); }
};

// Registers the single queries and their lists.
void AddQuerySingleQueryListClasses();

}  // namespace stavix
