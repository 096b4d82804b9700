// The object query as the project store keeps it: a stored query or group of
// locations or measurement points with its name, kind, run mode and result
// kind. The single queries, the configuration, the result and the favoured
// layouts are kept as stored and written back unchanged.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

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

// PENDING(queries): running, the single queries, the configuration, the
// result objects and the standard-query builders belong to the query area;
// until it lands a query carries its header properties, keeps its stored
// children unchanged, and cannot be run.
class TSClass_SQQuery : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQQuery, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override { ObjectDescriptor.clear(); TemplateObjID.clear(); }
  void AssignRuntime(const TS_Stavix* source) override;
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  String GetUserClassName() const override;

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
  String DefaultStavixQueryName() const { return GetPVString(14); }

  // The object-type or inventory-type descriptor of a standard query.
  String ObjectDescriptor;
  // The object under whose node the query is used.
  String TemplateObjID;
};

}  // namespace stavix
