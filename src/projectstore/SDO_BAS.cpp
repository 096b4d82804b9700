/*
 * Turns table structures, records and conditions into SQL text with numbered placeholders and
 * passes them on as command sets: definitions through SDO_DDLCommandSet, selects through
 * SDO_ReadCommandSet, writes through SDO_ExecuteCommandSet. Table reads meet in ReadInto, and
 * value lists, counts and free ids reach it through ReadFirstColumn. A condition keeps text and
 * values apart: Render writes its placeholders and AssignParams fills them, so both must be called
 * on the same unchanged condition. Field definitions travel with a command as its TabDef, and
 * physical types found by the database come back the same way.
 */
#include "projectstore/SDO_BAS.h"

#include <algorithm>
#include <climits>
#include <set>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"

namespace stavix {

namespace {

using RO = TReadTableContentOption;
using CO = TCheckTableOption;

const String kCRLF = u"\r\n";

String JoinLines(const std::vector<String>& lines) {
  String s;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) s += kCRLF;
    s += lines[i];
  }
  return s;
}

// Strips spaces only, no tabs or line breaks; a text of nothing but spaces becomes empty.
String TrimBlanks(const String& s) {
  size_t b = s.find_first_not_of(u' ');
  if (b == String::npos) return String();
  size_t e = s.find_last_not_of(u' ');
  return s.substr(b, e - b + 1);
}

// A field list of a select: "*" or column names (optionally table-qualified)
// separated by ",".
void CheckFieldList(const String& fieldList) {
  // Each item is trimmed before its check, so "LOCID, LONGNAME" is taken as two names. An empty
  // list is still one item, an empty one, and goes to the check as well.
  size_t start = 0;
  while (true) {
    size_t end = fieldList.find(u',', start);
    String item = TrimBlanks(fieldList.substr(start, end == String::npos ? String::npos : end - start));
    if (item != u"*" && !SDO_IsValidTableName(item))
      throw EStavixError::CreateResFmt(kBASMsgInvalidFieldList, {fieldList});
    if (end == String::npos) break;
    start = end + 1;
  }
}

// "<name>(<field>) AS VCNT" with the field checked.
String AggregateField(const char16_t* function, const String& fieldName) {
  // A column name cannot be bound as a parameter and goes into the text itself, hence the check.
  // MAX and LOCID give "MAX(LOCID) AS VCNT".
  SDO_CheckIdentifier(fieldName);
  return String(function) + u"(" + fieldName + u") AS VCNT";
}

// Accepts only numbers that fit 32 bits, so callers may narrow the result afterwards. The value
// counts only when the function returns true.
bool TextToInt32(const String& text, int64_t& value) {
  return SDO_TextToInt64(TrimBlanks(text), value) && value >= INT32_MIN && value <= INT32_MAX;
}

}  // namespace

// ================================================================ conditions

TSDO_SQLCondition& TSDO_SQLCondition::Text(const String& text) {
  // Empty text adds no part, so it cannot turn an empty condition into one that seems to hold
  // something.
  if (!text.empty()) parts_.push_back({false, text, TStavixFieldType::stavft_Text});
  return *this;
}

TSDO_SQLCondition& TSDO_SQLCondition::Value(const String& value, TStavixFieldType type) {
  // A value is added even when it is empty, because each value has to yield its own placeholder.
  parts_.push_back({true, value, type});
  return *this;
}

// The field name is checked and the value becomes a parameter, while the operator is written into
// the text as given. LOCID, ">" and 5 render as "LOCID > " followed by one placeholder.
TSDO_SQLCondition TSDO_SQLCondition::Compare(const String& fieldName, const String& op, const String& value,
                                             TStavixFieldType type) {
  SDO_CheckTableName(fieldName);
  TSDO_SQLCondition c;
  c.Text(fieldName + u" " + op + u" ").Value(value, type);
  return c;
}

TSDO_SQLCondition TSDO_SQLCondition::Compare(const String& fieldName, const String& op, int64_t value) {
  return Compare(fieldName, op, SDO_IntText(value), TStavixFieldType::stavft_Long);
}

// An empty side adds no AND, so conditions can be chained without testing them first. No
// parentheses are set: joining "A OR B" with C reads as A OR (B AND C), so a part holding an OR
// needs its own parentheses, as LOCREG_GetLocationList adds them.
TSDO_SQLCondition& TSDO_SQLCondition::And(const TSDO_SQLCondition& other) {
  if (other.Empty()) return *this;
  if (!Empty()) Text(u" AND ");
  parts_.insert(parts_.end(), other.parts_.begin(), other.parts_.end());
  return *this;
}

// Joins the parts with nothing in between; the caller supplies the connecting text. This suits
// statements put together piece by piece.
TSDO_SQLCondition& TSDO_SQLCondition::Append(const TSDO_SQLCondition& other) {
  parts_.insert(parts_.end(), other.parts_.begin(), other.parts_.end());
  return *this;
}

int TSDO_SQLCondition::ParamCount() const {
  return int(std::count_if(parts_.begin(), parts_.end(), [](const Part& p) { return p.isValue; }));
}

// The index counts values only, starting at 0: with text, value, text, value, index 1 means the
// second value. An index past the last value gives the text type.
TStavixFieldType TSDO_SQLCondition::ParamType(int k) const {
  for (const Part& p : parts_)
    if (p.isValue && k-- == 0) return p.type;
  return TStavixFieldType::stavft_Text;
}

// Only values advance the counter. The parts "A = ", x, " AND B = ", y render with the placeholder
// numbers kSDOConditionParamBase for x and one more for y.
String TSDO_SQLCondition::Render() const {
  String s;
  int n = 0;
  for (const Part& p : parts_) s += p.isValue ? u":P" + IntToStr(kSDOConditionParamBase + n++) : p.text;
  return s;
}

// Walks the parts in the same order and with the same numbering as Render; a change to one must be
// made in the other, or values end up at the wrong placeholders.
void TSDO_SQLCondition::AssignParams(TSDO_DF_DataRecord& record) const {
  int n = 0;
  for (const Part& p : parts_)
    if (p.isValue) record.SetStringValue(kSDOConditionParamBase + n++, p.text);
}

// ================================================================ table definition

void TSDOBASDatabase::RunDDL(TDDLAction action, const String& tableName, TSDO_DF_TabDef* tabDef,
                             TCheckTableOptions options, const std::vector<String>& aList) {
  // Runs one definition command as a set of its own. The command works on a copy of the
  // definition, which is copied back afterwards so that the caller sees what the database filled
  // in; without a definition nothing comes back.
  TSDO_DF_DDLCommandSet set;
  TSDO_DF_DDLCommand* cmd = set.Add(action, tableName);
  cmd->CommandOptions = options;
  if (tabDef) cmd->TabDef.Assign(*tabDef);
  SDO_DDLCommandSet(set, aList);
  if (tabDef) tabDef->Assign(cmd->TabDef);
}

bool TSDOBASDatabase::TableInDBExists(const String& tableName) {
  TSDO_DF_DDLCommandSet set;
  TSDO_DF_DDLCommand* cmd = set.Add(TDDLAction::tddl_Exists, tableName);
  // Asked without ctopt_RaiseException, since a missing table is an ordinary answer here; the
  // result is read from the command's TabExists.
  cmd->CommandOptions = TCheckTableOptions{};
  SDO_DDLCommandSet(set);
  return !set.CommandSet.empty() && set.CommandSet.front()->TabExists;
}

void TSDOBASDatabase::CreateTableInDB(TSClass_FieldDefs& fieldDefs, const String& tableName) {
  TSDO_DF_TabDef tabDef;
  fieldDefs.AssignToDFTabDef(tabDef);
  RunDDL(TDDLAction::tddl_Create, tableName, &tabDef, TCheckTableOptions{CO::ctopt_RaiseException});
  // The definitions take over the physical types that the created table was given.
  fieldDefs.GetPhysDataTypesFromDFTabDef(tabDef);
}

// Tries the structure out on a table with "_" added to the name, which is dropped again at once.
// True means that both steps worked; one particular ADO error is reported as false unless the
// caller wants exceptions, and all other errors are thrown on.
bool TSDOBASDatabase::CreateTestTableInDB(TSClass_FieldDefs& fieldDefs, const String& tableName, bool alwaysRaise) {
  const String testName = tableName + u"_";
  try {
    CreateTableInDB(fieldDefs, testName);
    DropTableInDB(testName);
    return true;
  } catch (EStavixError& e) {
    if (e.HasADOError(u"80004005")) {
      if (alwaysRaise) throw;
      return false;
    }
    if (e.HasADOError(u"80040E14")) {
      // The exception is caught by reference and thrown on with a plain throw, so the extra
      // message line and the help id added here reach the caller.
      std::vector<String> lines = e.Errors();
      lines.push_back(GetMessage(7986));
      e.SetErrors(lines);
      e.SetErrorHelpClassID(5918);
    }
    throw;
  }
}

void TSDOBASDatabase::CheckTableInDB(const String& tableName, TDDLAction action, TSClass_FieldDefs& fieldDefs,
                                     TCheckTableOptions options) {
  TSDO_DF_TabDef tabDef;
  fieldDefs.AssignToDFTabDef(tabDef);
  // Added whatever the caller passes, so a failed check shows up as an exception and not as a
  // silent result.
  options.Include(CO::ctopt_RaiseException);
  RunDDL(action, tableName, &tabDef, options);
  // Fields found in the database are appended first, so that the next step gives them their
  // physical types too.
  if (options.Has(CO::ctopt_ExpandStructure)) fieldDefs.AppendFieldsFromDFTabDef(tabDef);
  fieldDefs.GetPhysDataTypesFromDFTabDef(tabDef);
}

void TSDOBASDatabase::DropTableInDB(const String& tableName) {
  RunDDL(TDDLAction::tddl_Delete, tableName, nullptr, TCheckTableOptions{CO::ctopt_RaiseException});
}

// Only adds the command to the set and runs nothing; the caller may still change it through the
// returned pointer before executing the set. The table name is prefixed here, while the methods
// above take it as given.
TSDO_DF_DDLCommand* TSDOBASDatabase::AddDDLCommand(TSDO_DF_DDLCommandSet& set, TDDLAction action,
                                                   const String& tableName, const TSClass_FieldDefs& fieldDefs) const {
  TSDO_DF_DDLCommand* cmd = set.Add(action, SDO_GetPrefixTabName(tableName));
  cmd->CommandOptions = TCheckTableOptions{CO::ctopt_RaiseException};
  fieldDefs.AssignToDFTabDef(cmd->TabDef);
  return cmd;
}

namespace {

void AddSingleEntry(TSDO_DF_TabDef& tabDef, const TSClass_FieldDef& f) {
  // One field becomes one entry. Its physical type and index are set in addition, as Add takes
  // only the logical description.
  TSDO_DF_FldEntry* e = tabDef.Add(f.Field_Name(), f.FieldTypeType(), uint16_t(f.Field_Len()), int32_t(f.Field_Opt()));
  e->FldBDETyp = TSDO_FieldType(f.PhysicalDataType);
  e->PhysIndex = f.PhysicalIndex;
}

}  // namespace

void TSDOBASDatabase::AlterTableAddField(const String& tableName, const TSClass_FieldDefs& fieldDefs,
                                         const String& newFieldName) {
  // The new field must already be in the definitions; only its entry is sent, not the whole
  // structure.
  const TSClass_FieldDef* f = fieldDefs.FindFieldDef(newFieldName);
  if (!f) throw EStavixError::CreateStr(u"Alter Table: New Field Unknown.");
  TSDO_DF_TabDef tabDef;
  AddSingleEntry(tabDef, *f);
  RunDDL(TDDLAction::tddl_AddField, tableName, &tabDef, TCheckTableOptions{CO::ctopt_RaiseException});
}

void TSDOBASDatabase::AlterTableModifyField(const String& tableName, const TSClass_FieldDef& fieldDef) {
  TSDO_DF_TabDef tabDef;
  AddSingleEntry(tabDef, fieldDef);
  RunDDL(TDDLAction::tddl_ModifyField, tableName, &tabDef, TCheckTableOptions{CO::ctopt_RaiseException});
}

void TSDOBASDatabase::AlterTableDropField(const String& tableName, const String& fieldName) {
  RunDDL(TDDLAction::tddl_DropFields, tableName, nullptr, TCheckTableOptions{CO::ctopt_RaiseException},
         {UpperCaseAscii(fieldName)});
}

void TSDOBASDatabase::AlterTableDropFields(const String& tableName, const TSClass_FieldDefs& fieldDefs) {
  std::vector<String> names;
  for (int i = 0; i < fieldDefs.Count(); ++i) names.push_back(fieldDefs.GetFieldName(i));
  RunDDL(TDDLAction::tddl_DropFields, tableName, nullptr, TCheckTableOptions{CO::ctopt_RaiseException}, names);
}

void TSDOBASDatabase::GetTableNames(std::vector<String>& list, bool excelFormat) {
  TSDO_DF_ReadCommandSet set;
  TSDO_DF_ReadCommand* cmd = set.Add();
  // The command text is no select but a marker character followed by the database name. Each
  // record of the answer holds a table name in its first column.
  cmd->SQLCmd.SQLCmd = String(1, kSDOGetTableNamesChar) + DatabaseName();
  cmd->RecIDField = -1;
  SDO_ReadCommandSet(set);
  for (int i = 0; i < cmd->DataRecords.Count(); ++i) {
    String name = cmd->DataRecords[i]->GetStringValue(0);
    if (name.empty()) continue;
    // The name of a sheet may come quoted and with a "$" mark: "'Sheet 1$'" loses its quotes and
    // is cut at the first "$", leaving "Sheet 1". Whatever follows the "$" goes too, so several
    // entries can shrink to the same name. The second test for empty is needed because a lone
    // quote is used up by the first step.
    if (excelFormat) {
      if (!name.empty() && name.front() == u'\'') name.erase(0, 1);
      if (!name.empty() && name.back() == u'\'') name.pop_back();
      size_t dollar = name.find(u'$');
      if (dollar != String::npos) name.resize(dollar);
    }
    list.push_back(name);
  }
}

void TSDOBASDatabase::GetExcelTableNames(std::vector<String>& list) {
  std::vector<String> names;
  GetTableNames(names, true);
  // sheet names are one sheet whatever the case of their letters: sorted
  // and kept once ignoring case, the first spelling read wins
  auto lessText = [](const String& a, const String& b) { return CompareText(a, b) < 0; };
  std::set<String, decltype(lessText)> sorted(names.begin(), names.end(), lessText);
  list.insert(list.end(), sorted.begin(), sorted.end());
}

// ================================================================ reading

int TSDOBASDatabase::ReadInto(const String& sqlCmd, const TSDO_SQLCondition* condition, TSClass_Table& table,
                              TS_Stavix* blobColl, int32_t recIDField, int32_t readColumns,
                              TReadTableContentOptions options) {
  // All table reads run through here. The table gives its structure and, unless appending, its
  // present records to the command; the result then replaces those records or is added behind
  // them.
  const bool expand = options.Has(RO::rtcoo_ExpandStructure);
  const bool append = options.Has(RO::rtcoo_AppendData);
  TSDO_DF_ReadCommandSet set;
  TSDO_DF_ReadCommand* cmd = set.Add();
  cmd->SQLCmd.SQLCmd = sqlCmd;
  table.FieldDefs()->AssignToDFTabDef(cmd->TabDef);
  cmd->CommandOptions = options;
  cmd->RecIDField = recIDField;
  // When the structure is to grow with the result, the number of columns is not known beforehand,
  // so -1 replaces the caller's count.
  cmd->ReadColumns = expand ? -1 : readColumns;
  cmd->FBlobObjectColl = blobColl;
  if (!append) table.TableData()->AssignDataToSDO(cmd->DataRecords);
  if (condition && condition->ParamCount() > 0) {
    // the condition's values ride along in every parameter record
    if (cmd->DataRecords.Count() == 0) {
      // With no record there would be nowhere to put the values, so one is added just to carry
      // them, and BoundValuesOnly marks it as such.
      cmd->DataRecords.Add()->RecID = 0;
      cmd->BoundValuesOnly = true;
    }
    for (int i = 0; i < cmd->DataRecords.Count(); ++i) condition->AssignParams(*cmd->DataRecords[i]);
  }
  SDO_ReadCommandSet(set);
  const int result = cmd->DataRecords.Count();
  // In a pure count the table's records are left as they were, and only the number goes back to
  // the caller.
  if (!options.Has(RO::rtcoo_CountRecordsOnly)) table.TableData()->AssignDataFromSDO(cmd->DataRecords, append);
  if (expand) {
    // New fields first, physical types second, so that the new ones are covered as well.
    table.FieldDefs()->AppendFieldsFromDFTabDef(cmd->TabDef);
    table.FieldDefs()->GetPhysDataTypesFromDFTabDef(cmd->TabDef);
  }
  return result;
}

int TSDOBASDatabase::ReadTableContent(const String& sqlCmd, TSClass_Table& table, TS_Stavix* blobColl,
                                      int32_t recIDField, int32_t readColumns, TReadTableContentOptions options) {
  return ReadInto(sqlCmd, nullptr, table, blobColl, recIDField, readColumns, options);
}

int TSDOBASDatabase::ReadTableContent(const String& sqlCmd, TSClass_Table& table, int32_t readColumns,
                                      TReadTableContentOptions options) {
  return ReadInto(sqlCmd, nullptr, table, nullptr, -1, readColumns, options);
}

// The number of columns to read is the table's own field count, with no blob collection and no
// record id field.
int TSDOBASDatabase::ReadTableContent(const String& sqlCmd, TSClass_Table& table, TReadTableContentOptions options) {
  return ReadInto(sqlCmd, nullptr, table, nullptr, -1, table.FieldDefs()->Count(), options);
}

int TSDOBASDatabase::ReadTableContent(const String& sqlCmd, TSClass_Table& table, TS_Stavix* blobColl,
                                      TReadTableContentOptions options) {
  return ReadInto(sqlCmd, nullptr, table, blobColl, -1, table.FieldDefs()->Count(), options);
}

int TSDOBASDatabase::ReadFullTableContent(const String& tableName, TSClass_Table& table,
                                          TReadTableContentOptions options) {
  return ReadTableContent(SDO_CreateSimpleSelect(tableName, false, u"*", String(), String()), table, options);
}

int TSDOBASDatabase::ReadUnstructuredTableData(const String& tableName, const String& fieldList,
                                               const TSDO_SQLCondition& condition, const String& orderBy,
                                               bool distinct, TSClass_Table& table,
                                               TReadTableContentOptions options) {
  // Field and sort lists become part of the SQL text, so each name in them is checked. An empty
  // sort list means no sorting and is not put through the check.
  CheckFieldList(fieldList);
  if (!orderBy.empty()) CheckFieldList(orderBy);
  const String sql = SDO_CreateSimpleSelect(tableName, distinct, fieldList, condition.Render(), orderBy);
  // The fields of the result are appended to the table's structure. A caller reusing a table for
  // another result has to free its field definitions first, as LOCREG_ReadInfo does.
  options.Include(RO::rtcoo_ExpandStructure);
  return ReadInto(sql, &condition, table, nullptr, -1, table.FieldDefs()->Count(), options);
}

int TSDOBASDatabase::ReadUnstructuredTableData(const String& sqlText, TSClass_Table& table,
                                               TReadTableContentOptions options) {
  options.Include(RO::rtcoo_ExpandStructure);
  return ReadTableContent(sqlText, table, options);
}

// Here the condition object holds a whole statement, text and values mixed; it is rendered for the
// SQL and passed on again to supply the values.
int TSDOBASDatabase::ReadBoundStatement(const TSDO_SQLCondition& statement, TSClass_Table& table,
                                               TReadTableContentOptions options, TS_Stavix* blobColl) {
  options.Include(RO::rtcoo_ExpandStructure);
  return ReadInto(statement.Render(), &statement, table, blobColl, -1, table.FieldDefs()->Count(), options);
}

void TSDOBASDatabase::PrepareDataTableStructure(const String& tableName, TSClass_Table& table) {
  // No row can fulfil 1=2, so the read brings the columns of the table but no data.
  ReadUnstructuredTableData(tableName, u"*", u"1=2", String(), false, table, TReadTableContentOptions{});
}

void TSDOBASDatabase::CreateTabStructureFromTable(const String& tableName, TSClass_TableStructure& structure) {
  auto tmp = TS_Stavix::CreateRoot<TSClass_Table>();
  // Read into a temporary table first: if this fails, the caller's structure still has its old
  // fields.
  PrepareDataTableStructure(tableName, *tmp);
  structure.FieldDefs()->FreeAll();
  structure.FieldDefs()->AppendFields(*tmp->FieldDefs(), 0, String());
}

// ================================================================ field values and counts

int TSDOBASDatabase::ReadFirstColumn(const String& sqlCmd, const TSDO_SQLCondition* condition,
                                     std::vector<String>* list) {
  // The result is read through a one-column text table, so values of other types arrive as text.
  // Without a list only the number of rows is asked for; with one, it is emptied before the read,
  // so a failed read leaves no old values in it.
  auto tmp = TS_Stavix::CreateRoot<TSClass_Table>();
  tmp->FieldDefs()->AddField(u"FIELD1", u"C", 254, 0);
  TReadTableContentOptions options;
  if (!list) options.Include(RO::rtcoo_CountRecordsOnly);
  if (list) list->clear();
  const int n = ReadInto(sqlCmd, condition, *tmp, nullptr, -1, 1, options);
  if (list) {
    list->reserve(size_t(tmp->RecordCount()));
    for (int i = 0; i < tmp->RecordCount(); ++i) list->push_back(tmp->GetRecord(i)->GetValue(0));
  }
  return n;
}

int TSDOBASDatabase::ReadFieldValues(const String& sqlCmd, std::vector<String>* list) {
  return ReadFirstColumn(sqlCmd, nullptr, list);
}

// Takes "TABLE.FIELD" split at the first dot: "LOC_LOCREG.LOCID" gives the table LOC_LOCREG and
// the field LOCID. Without a dot both names stay empty, and the identifier check is given an empty
// field. The values come sorted by the field itself.
int TSDOBASDatabase::ReadFieldValues(const String& tableDotField, bool distinct, std::vector<String>* list) {
  String table, field;
  size_t dot = tableDotField.find(u'.');
  if (dot != String::npos) {
    table = tableDotField.substr(0, dot);
    field = tableDotField.substr(dot + 1);
  }
  SDO_CheckIdentifier(field);
  return ReadFirstColumn(SDO_CreateSimpleSelect(table, distinct, field, String(), field), nullptr, list);
}

int TSDOBASDatabase::ReadFieldValues(const String& tableName, const String& fieldName,
                                     const TSDO_SQLCondition& condition, bool distinct, std::vector<String>* list) {
  SDO_CheckIdentifier(fieldName);
  // The condition is needed twice, rendered for the placeholders in the text and as an object for
  // their values.
  return ReadFirstColumn(SDO_CreateSimpleSelect(tableName, distinct, fieldName, condition.Render(), fieldName),
                         &condition, list);
}

// Returns the number of different values found and hands out the first in sort order; a result
// above 1 tells that the value is not unique. With no row the value stays as the caller set it.
int TSDOBASDatabase::GetFieldValue(const String& tableName, const String& fieldName,
                                   const TSDO_SQLCondition& condition, String& value) {
  std::vector<String> list;
  const int n = ReadFieldValues(tableName, fieldName, condition, true, &list);
  if (!list.empty()) value = list.front();
  return n;
}

int TSDOBASDatabase::GetDistinctRecordCount(const String& tableName, const String& fieldName,
                                            const TSDO_SQLCondition& condition) {
  // The distinct values are selected and only their rows counted. The table name is prefixed here,
  // while GetRecordCount uses it as given.
  return ReadFieldValues(SDO_GetPrefixTabName(tableName), fieldName, condition, true, nullptr);
}

int TSDOBASDatabase::GetRecordCount(const String& tableName, const String& fieldName,
                                    const TSDO_SQLCondition& condition, TSDO_Distinct distinct) {
  // The database does the counting, and the count comes back as a single text value. COUNT of a
  // field leaves out rows in which that field is null.
  const String sql = SDO_CreateSimpleSelect(tableName, distinct == TSDO_Distinct::tsdod_Distinct,
                                            AggregateField(u"Count", fieldName), condition.Render(), String());
  std::vector<String> list;
  ReadFirstColumn(sql, &condition, &list);
  int64_t v = 0;
  // No row and an answer that is no 32-bit number both count as 0.
  if (list.empty() || !TextToInt32(list.front(), v)) return 0;
  return int(v);
}

int TSDOBASDatabase::GetValueListUserSQL(const String& sqlText, std::vector<String>* list) {
  return ReadFieldValues(sqlText, list);
}

int TSDOBASDatabase::GetValueListBoundSQL(const TSDO_SQLCondition& statement, std::vector<String>* list) {
  return ReadFirstColumn(statement.Render(), &statement, list);
}

String TSDOBASDatabase::GetFieldValueUserSQL(const String& sqlText) {
  std::vector<String> list;
  ReadFieldValues(sqlText, &list);
  // An empty result cannot be told from a first row with an empty value.
  return list.empty() ? String() : list.front();
}

// The text holds the condition's placeholders, so it has to be run together with the same
// condition, as GetFreeID does.
String TSDOBASDatabase::SQL_FreeIDMax(const String& tableName, const String& fieldName,
                                      const TSDO_SQLCondition& condition) const {
  return SDO_CreateSimpleSelect(tableName, false, AggregateField(u"MAX", fieldName), condition.Render(), String());
}

TSDO_SQLCondition TSDOBASDatabase::FreeIDAboveCondition(const String& fieldName, const TSDO_SQLCondition& condition,
                                                        int32_t lastID) const {
  SDO_CheckIdentifier(fieldName);
  // Works on a copy, so the caller's condition stays as it was. The limit is added last and takes
  // the placeholder number after the condition's own values.
  TSDO_SQLCondition c = condition;
  if (!c.Empty()) c.Text(u" AND ");
  c.Text(u" (" + fieldName + u" > ").Value(lastID).Text(u")");
  return c;
}

int32_t TSDOBASDatabase::GetFreeID(const String& tableName, const String& fieldName,
                                   const TSDO_SQLCondition& condition, int32_t& lastID) {
  // The next id is the highest one in use plus 1: a maximum of 41 gives 42, which is both returned
  // and left in lastID. If the maximum cannot be selected, the ids above lastID are read and
  // compared here instead.
  std::vector<String> list;
  bool fallback = false;
  try {
    auto readMax = [&] { ReadFirstColumn(SQL_FreeIDMax(tableName, fieldName, condition), &condition, &list); };
    // inside a transaction the failing maximum must not end it (a server such
    // as PostgreSQL refuses every further statement of an aborted
    // transaction): the select runs under a savepoint that its failure rolls back
    if (TransactionDepth() > 0)
      SDO_InTransaction(readMax);
    else
      readMax();
  } catch (const std::exception&) {
    fallback = true;
  }
  int64_t found = lastID;
  // Only ids above lastID are read in this way, and when there are none the next id is lastID + 1.
  // With lastID 8 and the texts "10" and "9" the largest number is 10, so the new id is 11.
  if (fallback) {
    const TSDO_SQLCondition above = FreeIDAboveCondition(fieldName, condition, lastID);
    ReadFirstColumn(SDO_CreateSimpleSelect(tableName, false, fieldName, above.Render(), fieldName), &above, &list);
    // the largest value read: a text column orders "10" before "9"
    if (!list.empty()) {
      found = 0;
      for (const String& s : list) {
        int64_t v;
        if (TextToInt32(s, v)) found = std::max(found, v);
      }
    }
  } else if (!list.empty()) {
    int64_t v;
    // A maximum that is no number, such as the one of a table without rows, counts as 0, so the
    // first id is 1.
    found = TextToInt32(list.back(), v) ? v : 0;
  }
  // Tested before the addition, which would overflow at the top of the range; the error names the
  // field and the table.
  if (found >= INT32_MAX) throw EStavixError::CreateResFmt(kBASMsgNoFreeID, {fieldName, tableName});
  lastID = int32_t(found + 1);
  return lastID;
}

// Searches the whole table, starting from 0.
int32_t TSDOBASDatabase::GetFreeID(const String& tableName, const String& fieldName) {
  int32_t lastID = 0;
  return GetFreeID(tableName, fieldName, TSDO_SQLCondition(), lastID);
}

// ================================================================ writing

String TSDOBASDatabase::SQL_RecordAction(TExeCmdAction action, const String& tableName, const String& idFieldName,
                                         const TSClass_FieldDefs& fieldDefs, int firstField, int lastField) const {
  // A placeholder is numbered by the index of its field in the definitions, not by its place in
  // the statement. A record laid out like the definitions therefore fits a statement over any
  // range of fields.
  SDO_CheckTableName(tableName);
  const String t = SDO_GetOwnerTabName(tableName);
  std::vector<String> lines;
  // Called for updates and deletes only; an insert does not need an id field among the
  // definitions.
  auto idIndex = [&]() {
    SDO_CheckIdentifier(idFieldName);
    const int k = fieldDefs.FindFieldIndex(idFieldName);
    if (k < 0) throw EStavixError::CreateResFmt(kBASMsgIDFieldMissing, {tableName, idFieldName});
    return k;
  };
  switch (action) {
    case TExeCmdAction::tecmd_insert: {
      lines.push_back(u"INSERT INTO " + t + u" (");
      // Fields A and B at 0 and 1 give "A," and "B)", followed by the values ":P0," and ":P1)":
      // the last field of the range closes the parenthesis in both lists.
      for (int i = firstField; i <= lastField; ++i) {
        const String name = fieldDefs.GetFieldName(i);
        SDO_CheckIdentifier(name);
        lines.push_back(name + (i < lastField ? u"," : u")"));
      }
      lines.push_back(u" VALUES (");
      for (int i = firstField; i <= lastField; ++i) lines.push_back(u":P" + IntToStr(i) + (i < lastField ? u"," : u")"));
      break;
    }
    case TExeCmdAction::tecmd_update: {
      const int k = idIndex();
      lines.push_back(u"UPDATE " + t + u" " + u" SET ");
      bool first = true;
      for (int i = firstField; i <= lastField; ++i) {
        const String name = fieldDefs.GetFieldName(i);
        // The id field selects the row and is not set itself. As it may be the last field of the
        // range, the comma is added to the previous line only when another field really follows.
        // INVID, LOCID, EPSG with the id INVID set LOCID = :P1 and EPSG = :P2.
        if (SameText(name, idFieldName)) continue;
        SDO_CheckIdentifier(name);
        if (!first) lines.back() += u",";
        lines.push_back(name + u" = " + u":P" + IntToStr(i));
        first = false;
      }
      // The id keeps its own index even when it lies outside the range, so the second half of a
      // split update still finds its row.
      lines.push_back(u" WHERE " + idFieldName + u" = " + u":P" + IntToStr(k));
      break;
    }
    case TExeCmdAction::tecmd_delete: {
      // A delete uses the id alone; the field range has no influence on it.
      const int k = idIndex();
      lines.push_back(u"DELETE FROM " + t + u" " + u" WHERE " + u" " + idFieldName + u" = " + u":P" + IntToStr(k));
      break;
    }
    default:
      throw EStavixError::CreateResFmt(kBASMsgRecordAction, {int(action)});
  }
  return JoinLines(lines);
}

TSDO_DF_ExecuteCommand* TSDOBASDatabase::IDCMD_RecordActionCommand(TExeCmdAction action, const TSClass_Record* record,
                                                                   TSDO_DF_ExecuteCommandSet& set,
                                                                   const String& tableName, const String& idFieldName,
                                                                   const TSClass_FieldDefs& fieldDefs,
                                                                   int lastFieldIndex, bool splitUpdate) const {
  // -1 stands for all fields.
  if (lastFieldIndex == -1) lastFieldIndex = fieldDefs.Count() - 1;
  std::vector<std::pair<int, int>> ranges;
  // Splits an update from 129 fields on: 200 fields give one statement for 0 to 127 and one for
  // 128 to 199, while 128 fields still go into one. Inserts are not split, as two of them would
  // make two rows.
  if (action == TExeCmdAction::tecmd_update && splitUpdate && lastFieldIndex >= 128)
    ranges = {{0, 127}, {128, lastFieldIndex}};
  else
    ranges = {{0, lastFieldIndex}};
  // all texts first: a failing build appends nothing
  std::vector<String> texts;
  for (auto [from, to] : ranges) texts.push_back(SQL_RecordAction(action, tableName, idFieldName, fieldDefs, from, to));
  TSDO_DF_ExecuteCommand* cmd = nullptr;
  for (const String& text : texts) {
    // Each statement gets the full definition and the full record, since its placeholders use
    // indexes of the whole structure. Without a record the command has no parameters yet. The
    // returned pointer is the last command; after a split the first one is found in the set.
    cmd = set.Add(text);
    fieldDefs.AssignToDFTabDef(cmd->TabDef);
    if (record) record->AddDFRecord(*cmd);
  }
  return cmd;
}

void TSDOBASDatabase::IDCMD_RecordActionExecute(TExeCmdAction action, const TSClass_Record* record,
                                                const String& tableName, const String& idFieldName,
                                                const TSClass_FieldDefs& fieldDefs, int lastFieldIndex,
                                                bool splitUpdate) {
  TSDO_DF_ExecuteCommandSet set;
  IDCMD_RecordActionCommand(action, record, set, tableName, idFieldName, fieldDefs, lastFieldIndex, splitUpdate);
  SDO_ExecuteCommandSet(set);
}

// Without a field list the database assigns the values by position, so the definitions must then
// have the same columns in the same order as the table.
String TSDOBASDatabase::SQL_InsertTableData(const String& tableName, const TSClass_FieldDefs& fieldDefs,
                                            bool withFieldList) const {
  SDO_CheckTableName(tableName);
  String first = u"INSERT INTO " + SDO_GetOwnerTabName(tableName);
  if (withFieldList) {
    first += u" (";
    for (int i = 0; i < fieldDefs.Count(); ++i) {
      const String name = fieldDefs.GetFieldName(i);
      SDO_CheckIdentifier(name);
      if (i) first += u",";
      first += name;
    }
    first += u")";
  }
  String second = u" VALUES (";
  // Three fields give " VALUES (:P0,:P1,:P2)".
  for (int i = 0; i < fieldDefs.Count(); ++i) second += (i ? u",:P" : u":P") + IntToStr(i);
  second += u")";
  return first + kCRLF + second;
}

void TSDOBASDatabase::InsertTableData(const String& tableName, const TSClass_Table& source, bool withFieldList) {
  TSDO_DF_ExecuteCommandSet set;
  // One statement serves all rows: each record of the source becomes one set of parameters for it.
  TSDO_DF_ExecuteCommand* cmd = set.Add(SQL_InsertTableData(tableName, *source.FieldDefs(), withFieldList));
  source.FieldDefs()->AssignToDFTabDef(cmd->TabDef);
  source.TableData()->AssignDataToSDO(cmd->DataRecords);
  SDO_ExecuteCommandSet(set);
}

// The statement comes from the caller, and its placeholders have to follow the field indexes of
// the table, as those of SQL_InsertTableData do. It is executed with the table's records as
// parameters.
void TSDOBASDatabase::UpdateTableData(const String& sqlText, const TSClass_Table& table) {
  TSDO_DF_ExecuteCommandSet set;
  TSDO_DF_ExecuteCommand* cmd = set.Add(sqlText);
  table.FieldDefs()->AssignToDFTabDef(cmd->TabDef);
  table.TableData()->AssignDataToSDO(cmd->DataRecords);
  SDO_ExecuteCommandSet(set);
}

String TSDOBASDatabase::SQL_DeleteTableData(const String& tableName, const TSDO_SQLCondition& condition) const {
  SDO_CheckTableName(tableName);
  String s = u"DELETE FROM " + SDO_GetOwnerTabName(tableName);
  // An empty condition leaves the WHERE out, and the statement then deletes all rows of the table.
  if (!condition.Empty()) s += u" " + String(u" WHERE ") + condition.Render();
  return s;
}

void TSDOBASDatabase::DeleteTableData(const String& tableName, const TSDO_SQLCondition& condition) {
  TSDO_DF_ExecuteCommandSet set;
  TSDO_DF_ExecuteCommand* cmd = set.Add(SQL_DeleteTableData(tableName, condition));
  // The values need one record to travel in; a condition of plain text gets none.
  if (condition.ParamCount() > 0) condition.AssignParams(*cmd->AppendRecord());
  SDO_ExecuteCommandSet(set);
}

// Adds the delete to the caller's set instead of running it, so it can be executed together with
// other commands. WHERE is written in any case, so the condition must not be empty here.
TSDO_DF_ExecuteCommand* TSDOBASDatabase::DeleteTableData4ECS(const String& tableName,
                                                             const TSDO_SQLCondition& condition,
                                                             TSDO_DF_ExecuteCommandSet& set) const {
  SDO_CheckTableName(tableName);
  TSDO_DF_ExecuteCommand* cmd =
      set.Add(u"DELETE FROM " + SDO_GetOwnerTabName(tableName) + u" WHERE " + condition.Render());
  if (condition.ParamCount() > 0) condition.AssignParams(*cmd->AppendRecord());
  return cmd;
}

// Runs the text as it stands, without parameters and without handing back a result.
void TSDOBASDatabase::ExecuteSQL(const String& sqlText) {
  TSDO_DF_ExecuteCommandSet set;
  set.Add(sqlText);
  SDO_ExecuteCommandSet(set);
}

// Builds the table part of a select that joins two tables on location and project. Both keys are
// needed, as a location id alone does not name the project. The trimmed names also serve as
// qualifiers of the columns, so they are checked after trimming.
String TSDOBASDatabase::InnerJoinPRJID_LOCID(const String& tableName1, const String& tableName2) {
  const String a = TrimBlanks(tableName1), b = TrimBlanks(tableName2);
  SDO_CheckTableName(a);
  SDO_CheckTableName(b);
  return Format(u"%s INNER JOIN %s ON (%s.LOCID = %s.LOCID) AND (%s.PRJ_ID = %s.PRJ_ID)", {a, b, a, b, a, b});
}

}  // namespace stavix
