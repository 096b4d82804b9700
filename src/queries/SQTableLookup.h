// The table structures and field lookups of a single query: every table a
// query names (location and register tables, history, layer-query and
// document tables, measurement data-type tables, system tables, any other
// table of the database) resolves to its table structure, fields are found
// among the query's tables, field functions are recognised, and the columns
// of a table read from SQL get their qualified names and field definitions.
//
// The single query owns one lookup and keeps its table list, kind and user
// SQL text up to date. Structures read from the database itself are cached
// for the life of the lookup (ExternalTableStrucs) so that one table or one
// user SQL text is read once; the cache is guarded, the rest is read-only.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "core/TS_OBJ.h"
#include "model/TS_FieldDefs.h"
#include "projectstore/SDO_BAS.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_SQWhere.h"

namespace stavix {

class TPJO_Database;
class TSClass_FieldDef;
class TSClass_ObjectTypeDefinitions;
class TSClass_StavixTree;
class TSClass_Table;
class TSClass_TableStructure;

// Further options of the table tree of a query (bit n = option n of the
// field-list options): only / no measurement data-type tables; the field
// list's lbtvo_AppendTabDesc prefixes field names by the table name.
enum TSQ_TableTreeOption : int { lbtvo_DatTypeTabsOnly = 19, lbtvo_DatTypeTabsExcluse = 20 };
// The option bit that prefixes field names by the data-type code (the
// measurement area's lbtvo_AppendDatTypeDesc of the same set).
inline constexpr int kSQTreeAppendDatTypeDesc = 17;

class TSQ_TableLookup {
 public:
  TSQ_TableLookup();
  ~TSQ_TableLookup();
  TSQ_TableLookup(const TSQ_TableLookup&) = delete;
  TSQ_TableLookup& operator=(const TSQ_TableLookup&) = delete;

  // --- what the owning single query sets ---
  TSQ_SingleQueryType QueryType = TSQ_SingleQueryType::sqsqt_DefaultJoin;
  // The query's tables in order: logical names for the builder kinds, full
  // database table names for user SQL and templates.
  std::vector<String> Tables;
  // The validated user SQL text with the owner prefixes added.
  String UserSQLText;
  // The name of the single query (its identifier 1).
  String QueryName;
  // The result kind: locations or measurement points.
  TSQ_QueryResultType ResultType = TSQ_QueryResultType::sqqrt_loc;

  // Resolves a table name to its structure (copied into target); out: the
  // data-type code of a measurement table and the display name.
  bool FindTableStructure(const String& tableName, TPJO_Database* db, TSClass_TableStructure& target,
                          String& dataTypeCode, String& displayName);
  bool ResolveTableStructure(const String& tableName, TPJO_Database* db, TSClass_TableStructure& target,
                             String& dataTypeCode);
  // The structure of the result of the user SQL text; false without a
  // database or for a text that is no single SELECT.
  bool GetUserSQLStructure(TPJO_Database* db, TSClass_TableStructure& target);
  // Finds a field ("TABLE.FIELD" or "FIELD") among the query's tables; out:
  // the code and name of the table of the hit.
  bool FindFieldInTables(TPJO_Database* db, const String& fieldName, TSClass_FieldDef* target, String& dataTypeCode,
                         String& tableName);
  // The field reference inside a field function ("MAX(LOCREG.XCOORD)" gives
  // "LOCREG.XCOORD"); the text itself when it holds no "(".
  String CheckFieldFunction(const String& tabFieldName, bool& fieldFunctionDetected) const;
  bool Field_Needed(const String& tabFieldName, TPJO_Database* db, TSClass_FieldDef& dataField);
  bool Field_Needed(const String& tabFieldName, TPJO_Database* db, TSClass_FieldDef& dataField,
                    bool& fieldFunctionDetected);
  // The field's type letter; "C" when it is not found or is a field function.
  char16_t Field_TypeNeeded(const String& tabFieldName, TPJO_Database* db);

  // The labels and type letters of condition fields for the description of
  // the condition tree: the long display name and type letter of the field
  // found among the query's tables.
  TSQ_ConditionFieldInfo ConditionFieldInfo(TPJO_Database* db);

  // Renames and types the columns of a table read from SQL.
  void MakeGoodTableStructure(TPJO_Database* db, TSClass_Table& table, const String& optionalFieldList,
                              const String& separator);
  // Reads the columns of a statement (no rows: the statement is asked as a
  // zero-row subquery) and makes them good.
  void ReadGoodTableStructure(TPJO_Database* db, TSClass_Table& table, const TSDO_SQLCondition& sql,
                              const String& optionalFieldList, const String& separator);

  // The tree of the query's tables (one node each, image of the structure)
  // with one child per field (image 110); lbtvo_DatTypeTabsOnly /
  // lbtvo_DatTypeTabsExcluse keep only / leave out measurement tables,
  // kSQTreeAppendDatTypeDesc / lbtvo_AppendTabDesc prefix the field names.
  void BuildTableParameters(TSClass_StavixTree& tree, TPJO_Database* db, TLTO_BuildFieldListOptions options);

  // The readable explanation of the tables of a location query
  // (GetLinkedLocTabsInfo) or a measurement-point query
  // (GetLinkedInvTabsInfo): sections of lines, an empty line between them.
  String GetLinkedLocTabsInfo(const TSClass_ObjectTypeDefinitions& otd) const;
  String GetLinkedInvTabsInfo(const TSClass_ObjectTypeDefinitions& otd) const;

  // Drops the cached structures.
  void ClearExternalTableStrucs();

 private:
  // A structure of the cache copied into target; false when none is cached.
  bool CopyCached(const String& name, TSClass_TableStructure& target);
  void Cache(const String& name, const TSClass_TableStructure& structure);

  std::mutex cacheMutex_;
  std::map<String, StavixPtr<TSClass_TableStructure>> externalTableStrucs_;
};

// The user SQL text of a structure request: "$INVID$" and "$PRJID$" replaced
// by nothing and "$LOCID$" by "0" (all occurrences, ignoring case).
String SQ_UserSQLStructureText(const String& userSQL);
// The statement asked for its columns only: "SELECT * FROM (" sql ")
// SQ_COLUMNS WHERE 1=2". The text must be one SELECT statement.
String SQ_ZeroRowStatement(const String& selectText);

}  // namespace stavix
