// The object query as the project store keeps it: a stored query or group of
// locations or measurement points with its name, kind, run mode and result
// kind, its run state and its stored form. The query area completes it with
// its single queries, result and run (TSClass_SQQuery in queries/TS_SQQuery.h,
// registered for the same class in place of this one); without that area the
// children are carried over as they were read.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TStream;

enum class TSQ_QueryType : uint8_t {
  sqsqt_AllObjects = 0,
  sqsqt_LocTypes = 1,
  sqsqt_User = 2,
  sqsqt_InvTypes = 3,
  sqsqt_UserSys = 4,
  sqsqt_ExtObj = 5,
  sqsqt_SysExecute = 6,
  sqsqt_SysTemplate = 7,
  sqsqt_VirtualProjekt = 8,
  sqsqt_AllObjectsReplace = 9
};
enum class TSQ_QueryExecuteType : uint8_t { sqqet_sqlselect = 0, sqqet_group = 1 };
enum class TSQ_QueryResultType : uint8_t { sqqrt_loc = 0, sqqrt_mes = 1 };

// The stream identifier of stored queries.
inline constexpr const char16_t* kSQQueryStreamIdentifier = u"Stavix30-LOCMESQUERY";
// The class identifier of the object query.
inline constexpr uint16_t kSQQueryClassID = 416;

// The stored part of the object query. Its class name is the query's own,
// so that the registry and every stream know one class for queries.
class TSClass_SQQueryHeader : public TS_Stavix {
 public:
  static const TS_ClassInfo& StaticClassInfo();
  using inherited = TS_Stavix;

  void InitProperties() override;
  // Clears the run state and the object descriptors.
  void InitRuntimeFields() override;
  // Frees a result still detached by a failed store.
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 90; }
  uint16_t GetClassChangeMsg() const override { return 305; }
  // Only a group keeps its result in the stored form: any other query
  // detaches the result child (7) before storing and inserts it again after.
  void BeforeTSStore() override;
  void AfterTSStore() override;
  // Checks the stream header (1633 for another object kind, 1627 for a
  // newer version); major version 3 is read in text mode 0; a version
  // below 3 raises 1631 with a line naming the version.
  void LoadStavixClassFromStream(TStream& s) override;

  String QueryName() const { return GetPVString(1); }
  void SetQueryName(const String& v) { SetPVString(1, v); }
  TSQ_QueryType GetQueryType() const { return TSQ_QueryType(GetPVByte(2)); }
  void SetQueryType(TSQ_QueryType v) { SetPVByte(2, uint8_t(v)); }
  TSQ_QueryExecuteType GetQueryExecuteType() const { return TSQ_QueryExecuteType(GetPVByte(3)); }
  void SetQueryExecuteType(TSQ_QueryExecuteType v) { SetPVByte(3, uint8_t(v)); }
  TSQ_QueryResultType GetQueryResultType() const { return TSQ_QueryResultType(GetPVByte(4)); }
  void SetQueryResultType(TSQ_QueryResultType v) { SetPVByte(4, uint8_t(v)); }
  bool AllowForeignObjects() const { return GetPVBoolean(10); }
  void SetAllowForeignObjects(bool v) { SetPVBoolean(10, v); }
  bool ReplaceDefaultStavixQuery() const { return GetPVBoolean(13); }
  void SetReplaceDefaultStavixQuery(bool v) { SetPVBoolean(13, v); }
  String DefaultStavixQueryName() const { return GetPVString(14); }
  void SetDefaultStavixQueryName(const String& v) { SetPVString(14, v); }

  // A group is always executed; any other query once a run filled its result.
  bool IsExecuted() const { return GetQueryExecuteType() == TSQ_QueryExecuteType::sqqet_group || Executed; }

  // --- run-time fields (never stored) ---
  bool Executed = false;
  // The number of result objects the last run inserted.
  int32_t RecCnt = 0;
  // Set by a caller to ask for the sequence parameters again before the next run.
  bool GetNewParams = false;
  // The object-type or inventory-type descriptor of a standard query.
  String ObjectDescriptor;
  // The object under whose node the query is used.
  String TemplateObjID;

 protected:
  // Declares the child of the ident (5-9, 11, 12) in declaration order; here
  // a stored child is carried over as it was read.
  virtual void InitQueryChild(uint8_t ident);

 private:
  StavixPtr<TS_Stavix> SavedResults;
  int SavedResultsIndex = -1;
};

// A new query of the class registered for queries: the complete query once
// the query area has added it, else the stored part.
StavixPtr<TSClass_SQQueryHeader> CreateSQQuery();

}  // namespace stavix
