// The SQL layer of the project store on top of the database object: table
// checks and creation from field definitions, reading statements into
// in-memory tables, field-value lists and counts, free ids, and the insert,
// update and delete statements of single records and whole tables.
//
// The layer keeps no state: every operation builds its command set, runs it
// through the database object and frees it before it returns.
//
// Values never enter statement texts: a condition that compares with a value
// carries the value as a bound parameter (TSDO_SQLCondition). Table and field
// names are checked with the database layer's name check before they enter
// a statement.
#pragma once

#include <cstdint>
#include <vector>

#include "database/SDO_CORE.h"

namespace stavix {

class TS_Stavix;
class TSClass_FieldDef;
class TSClass_FieldDefs;
class TSClass_Record;
class TSClass_Table;
class TSClass_TableStructure;

// Message ids of the layer's own errors.
inline constexpr uint16_t kBASMsgNoFreeID = 60201;         // "No free id is left in the column %s of the table %s."
inline constexpr uint16_t kBASMsgRecordAction = 60202;     // "The record action %d cannot be written as a statement."
inline constexpr uint16_t kBASMsgIDFieldMissing = 60203;   // "The table %s has no id field %s."
inline constexpr uint16_t kBASMsgInvalidFieldList = 60204; // "The field list '%s' is no list of column names."

// The record position of the first value of a condition: values of a
// condition are bound as the parameters ":P<n>" from this position on, far
// behind the fields of any table structure, so that they never meet the
// positions that a statement's own parameters address.
inline constexpr int32_t kSDOConditionParamBase = 16000;

// A WHERE condition: SQL text with the values it compares with held apart
// and bound as parameters. A text alone converts implicitly, for conditions
// without values ("1=2", "A.LOCID = B.LOCID").
class TSDO_SQLCondition {
 public:
  TSDO_SQLCondition() = default;
  TSDO_SQLCondition(const String& text) { Text(text); }
  TSDO_SQLCondition(const char16_t* text) { Text(text); }

  // Appends SQL text.
  TSDO_SQLCondition& Text(const String& text);
  // Appends a value as a parameter of the given field type.
  TSDO_SQLCondition& Value(const String& value, TStavixFieldType type = TStavixFieldType::stavft_Text);
  TSDO_SQLCondition& Value(int64_t value) { return Value(SDO_IntText(value), TStavixFieldType::stavft_Long); }
  // "<field> <op> <value>" with the field name checked.
  static TSDO_SQLCondition Compare(const String& fieldName, const String& op, const String& value,
                                   TStavixFieldType type = TStavixFieldType::stavft_Text);
  static TSDO_SQLCondition Compare(const String& fieldName, const String& op, int64_t value);
  // This condition, " AND " and the other one (either may be empty).
  TSDO_SQLCondition& And(const TSDO_SQLCondition& other);
  // The other condition appended as it stands.
  TSDO_SQLCondition& Append(const TSDO_SQLCondition& other);

  bool Empty() const { return parts_.empty(); }
  int ParamCount() const;
  // The field type of the k-th value (0-based); text when there is none.
  TStavixFieldType ParamType(int k) const;
  // The text with the values as ":P<base + k>".
  String Render() const;
  // The values at the record positions of Render.
  void AssignParams(TSDO_DF_DataRecord& record) const;

 private:
  struct Part {
    bool isValue = false;
    String text;
    TStavixFieldType type = TStavixFieldType::stavft_Text;
  };
  std::vector<Part> parts_;
};

// The first or the second form of a count: distinct or over all rows.
enum class TSDO_Distinct : uint8_t { tsdod_Distinct = 0, tsdod_All = 1 };

class TSDOBASDatabase : public TSDODatabase {
 public:
  using TSDODatabase::TSDODatabase;

  // --- table definition ---
  bool TableInDBExists(const String& tableName);
  void CreateTableInDB(TSClass_FieldDefs& fieldDefs, const String& tableName);
  bool CreateTestTableInDB(TSClass_FieldDefs& fieldDefs, const String& tableName, bool alwaysRaise);
  void CheckTableInDB(const String& tableName, TDDLAction action, TSClass_FieldDefs& fieldDefs,
                      TCheckTableOptions options);
  void DropTableInDB(const String& tableName);
  TSDO_DF_DDLCommand* AddDDLCommand(TSDO_DF_DDLCommandSet& set, TDDLAction action, const String& tableName,
                                    const TSClass_FieldDefs& fieldDefs) const;
  void AlterTableAddField(const String& tableName, const TSClass_FieldDefs& fieldDefs, const String& newFieldName);
  void AlterTableModifyField(const String& tableName, const TSClass_FieldDef& fieldDef);
  void AlterTableDropField(const String& tableName, const String& fieldName);
  void AlterTableDropFields(const String& tableName, const TSClass_FieldDefs& fieldDefs);
  void GetTableNames(std::vector<String>& list, bool excelFormat);
  void GetExcelTableNames(std::vector<String>& list);

  // --- reading ---
  // Records already in the table (without rtcoo_AppendData) are the
  // parameter records of the statement: it runs once per record.
  int ReadTableContent(const String& sqlCmd, TSClass_Table& table, TS_Stavix* blobColl, int32_t recIDField,
                       int32_t readColumns, TReadTableContentOptions options);
  int ReadTableContent(const String& sqlCmd, TSClass_Table& table, int32_t readColumns,
                       TReadTableContentOptions options);
  int ReadTableContent(const String& sqlCmd, TSClass_Table& table, TReadTableContentOptions options);
  int ReadTableContent(const String& sqlCmd, TSClass_Table& table, TS_Stavix* blobColl,
                       TReadTableContentOptions options);
  int ReadFullTableContent(const String& tableName, TSClass_Table& table, TReadTableContentOptions options);
  int ReadUnstructuredTableData(const String& tableName, const String& fieldList, const TSDO_SQLCondition& condition,
                                const String& orderBy, bool distinct, TSClass_Table& table,
                                TReadTableContentOptions options);
  int ReadUnstructuredTableData(const String& sqlText, TSClass_Table& table, TReadTableContentOptions options);
  // The same for a statement whose values are bound (the statement text is
  // the rendered statement: its values appear as parameters).
  int ReadBoundStatement(const TSDO_SQLCondition& statement, TSClass_Table& table,
                                TReadTableContentOptions options, TS_Stavix* blobColl = nullptr);
  void PrepareDataTableStructure(const String& tableName, TSClass_Table& table);
  void CreateTabStructureFromTable(const String& tableName, TSClass_TableStructure& structure);

  // --- field values and counts ---
  int ReadFieldValues(const String& sqlCmd, std::vector<String>* list);
  int ReadFieldValues(const String& tableDotField, bool distinct, std::vector<String>* list);
  int ReadFieldValues(const String& tableName, const String& fieldName, const TSDO_SQLCondition& condition,
                      bool distinct, std::vector<String>* list);
  int GetFieldValue(const String& tableName, const String& fieldName, const TSDO_SQLCondition& condition,
                    String& value);
  int GetDistinctRecordCount(const String& tableName, const String& fieldName, const TSDO_SQLCondition& condition);
  int GetRecordCount(const String& tableName, const String& fieldName, const TSDO_SQLCondition& condition,
                     TSDO_Distinct distinct);
  int GetValueListUserSQL(const String& sqlText, std::vector<String>* list);
  // The same for a statement whose values are bound.
  int GetValueListBoundSQL(const TSDO_SQLCondition& statement, std::vector<String>* list);
  String GetFieldValueUserSQL(const String& sqlText);
  // The next free id: the column's maximum (under the condition) + 1, 1 for
  // an empty table; lastID receives it. When the maximum cannot be read,
  // the values above lastID are read instead.
  int32_t GetFreeID(const String& tableName, const String& fieldName, const TSDO_SQLCondition& condition,
                    int32_t& lastID);
  int32_t GetFreeID(const String& tableName, const String& fieldName);

  // --- writing ---
  void InsertTableData(const String& tableName, const TSClass_Table& source, bool withFieldList);
  void UpdateTableData(const String& sqlText, const TSClass_Table& table);
  TSDO_DF_ExecuteCommand* IDCMD_RecordActionCommand(TExeCmdAction action, const TSClass_Record* record,
                                                    TSDO_DF_ExecuteCommandSet& set, const String& tableName,
                                                    const String& idFieldName, const TSClass_FieldDefs& fieldDefs,
                                                    int lastFieldIndex, bool splitUpdate) const;
  void IDCMD_RecordActionExecute(TExeCmdAction action, const TSClass_Record* record, const String& tableName,
                                 const String& idFieldName, const TSClass_FieldDefs& fieldDefs, int lastFieldIndex,
                                 bool splitUpdate);
  void DeleteTableData(const String& tableName, const TSDO_SQLCondition& condition);
  TSDO_DF_ExecuteCommand* DeleteTableData4ECS(const String& tableName, const TSDO_SQLCondition& condition,
                                              TSDO_DF_ExecuteCommandSet& set) const;
  void ExecuteSQL(const String& sqlText);
  static String InnerJoinPRJID_LOCID(const String& tableName1, const String& tableName2);

  // --- statement texts ---
  // The record statement of the fields first..last (lines joined by CR LF).
  String SQL_RecordAction(TExeCmdAction action, const String& tableName, const String& idFieldName,
                          const TSClass_FieldDefs& fieldDefs, int firstField, int lastField) const;
  String SQL_InsertTableData(const String& tableName, const TSClass_FieldDefs& fieldDefs, bool withFieldList) const;
  String SQL_DeleteTableData(const String& tableName, const TSDO_SQLCondition& condition) const;
  // The two selects of GetFreeID: the maximum, and the values above lastID.
  String SQL_FreeIDMax(const String& tableName, const String& fieldName, const TSDO_SQLCondition& condition) const;
  TSDO_SQLCondition FreeIDAboveCondition(const String& fieldName, const TSDO_SQLCondition& condition,
                                         int32_t lastID) const;

 private:
  int ReadInto(const String& sqlCmd, const TSDO_SQLCondition* condition, TSClass_Table& table, TS_Stavix* blobColl,
               int32_t recIDField, int32_t readColumns, TReadTableContentOptions options);
  int ReadFirstColumn(const String& sqlCmd, const TSDO_SQLCondition* condition, std::vector<String>* list);
  void RunDDL(TDDLAction action, const String& tableName, TSDO_DF_TabDef* tabDef, TCheckTableOptions options,
              const std::vector<String>& aList = {});
};

}  // namespace stavix
