/*
 * Turns one stored query into a SQL statement, runs it against a project or a whole database and
 * merges the rows into its owner's result. Execute drives this: it syncs the table lookup, settles
 * open parameters, gets the statement from user SQL, a template or the builder, reads and filters
 * the rows, then adds or keeps result objects. Key columns lead the select list because Execute
 * reads them by position. The lookup helper is shared state and must be refilled from the query's
 * properties before use. Result type, result and object id come from the nearest ancestor
 * implementing ISQSingleQueryOwner; without one, Execute does nothing.
 */
#include "queries/TS_SQSingleQuery.h"

#include <algorithm>
#include <mutex>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "database/SDO_CORE_Defs.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_FieldDef.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/SQObjectID.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQTables.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SQSingleQuery, TS_Stavix)

namespace {

// Class number of the parent collection that CheckUniqueNames tests for before it asks for unique
// item names.
constexpr uint16_t kSQSingleClassSingleQueries = 414;

// Empty parts are skipped together with their separator, so {"A", "", "B"} with ", " gives "A, B"
// and callers may pass optional pieces without testing them first.
String SQSingleJoin(const std::vector<String>& parts, const String& separator) {
  String s;
  for (const String& p : parts) {
    if (p.empty()) continue;
    if (!s.empty()) s += separator;
    s += p;
  }
  return s;
}

// The statement with the database owner put in front of the query's tables
// in its text parts; the bound values stay bound.
TSDO_SQLCondition SQSingleAddOwner(const TSClass_SQTables& tables, const String& owner,
                                   const TSDO_SQLCondition& statement) {
  if (owner.empty()) return statement;
  // Owner names are added to the rendered text, where bound values appear only as numbered :P
  // markers. A value that happens to look like a table name is therefore not rewritten.
  const String text = tables.AddDBOwnerNames(owner, statement.Render());
  TSDO_DF_DataRecord values;
  // Copies the bound values into a record under their parameter numbers, so the loop can bind them
  // again in the rebuilt statement.
  statement.AssignParams(values);
  TSDO_SQLCondition out;
  size_t from = 0;
  // Cuts the text at each marker and puts the bound value back in its place. With base b, "X = :Pb
  // AND Y = :Pb+1" becomes text "X = ", value 0, text " AND Y = ", value 1. Markers are expected
  // in ascending order, because each search starts behind the previous marker.
  for (int k = 0; k < statement.ParamCount(); ++k) {
    const String marker = u":P" + IntToStr(kSDOConditionParamBase + k);
    const size_t at = text.find(marker, from);
    if (at == String::npos) break;
    out.Text(text.substr(from, at - from));
    out.Value(values.GetStringValue(kSDOConditionParamBase + k), statement.ParamType(k));
    from = at + marker.size();
  }
  // The text behind the last marker, or the whole text when the statement has no parameters.
  out.Text(text.substr(from));
  return out;
}

// The three registers are recognised by name alone and need no table structure. The comparison is
// case-sensitive.
bool SQSingleIsRegister(StringView table) {
  return table == StringView(u"LOCREG") || table == StringView(u"FILREG") || table == StringView(u"PRBREG");
}

// The table carries the inventory id: a register, or a structure of table type 6, 8 or 9.
bool SQSingleCarriesINVID(const TSClass_ObjectTypeDefinitions* otd, const String& table) {
  if (SQSingleIsRegister(table)) return true;
  // Without object type definitions only the registers can be recognised, so any other table
  // counts as not carrying the id.
  if (!otd) return false;
  const TSClass_TableStructure* ts = otd->TableStructureByDescriptor(table);
  if (!ts) return false;
  const uint16_t type = ts->Description()->Tab_Type();
  return type == 6 || type == 8 || type == 9;
}

}  // namespace

// ---------------------------------------------------------------- object

void TSClass_SQSingleQuery::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetName(GetMessage(1955));
  if (InitProperty<TS_PropertyByte>(2)) SetQueryType(TSQ_SingleQueryType::sqsqt_UserTemplate);
  InitStavixClass<TSClass_SQTables>(3, 1);
  InitStavixClass<TSClass_SQTemplateDef>(4, 2);
  InitStavixClass<TSClass_SQWhere>(5, 3);
  InitStavixClass<TSClass_SQVisuals>(6, 4);
  InitStavixClass<TSClass_SQUserSQL>(7, 5);
  InitProperty<TS_PropertyByte>(8);
  InitProperty<TS_PropertyString>(9);
  InitStavixClass<TSClass_SQOrders>(10, 6);
  InitStavixClass<TSClass_SQResultFields>(11, 7);
  InitProperty<TS_PropertyByte>(12);
}

// Puts the non-property state into a defined start condition. EmbeddedLayoutLayer and
// PortalObjectQueryType start at -1 rather than 0, and the table lookup is replaced by a fresh
// one, so nothing from an earlier lookup carries over.
void TSClass_SQSingleQuery::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  TempTemplateName.clear();
  TempTemplateTabs.clear();
  TempTemplateLocType.clear();
  TempTemplateTabDesc.clear();
  TempTemplateTabType = 0;
  Inserted = 0;
  RecCnt = 0;
  LastExecuteSQL.clear();
  SOMBuildMethod = false;
  ParentTemplateObjID.clear();
  ParentNodeType = TSQ_QueryParentNodeType::sqqn_Database;
  EmbeddedLayoutLayer = -1;
  PortalFieldList.reset();
  PortalObjectType.clear();
  PortalObjectQueryType = -1;
  ActFrameObjectType = TSQResultObjectType::tmofot_location;
  ActFrameObjectID.clear();
  FrameUseDistinct = false;
  FrameSelectText.clear();
  FrameOrderText.clear();
  ClearLoadedResults();
  tableLookup_ = std::make_unique<TSQ_TableLookup>();
}

// Releases this class's own runtime objects before the base class releases its fields.
// TableLookup() would create a new helper if it were called after this.
void TSClass_SQSingleQuery::FreeRuntimeFields() {
  ClearLoadedResults();
  tableLookup_.reset();
  PortalFieldList.reset();
  inherited::FreeRuntimeFields();
}

// Copies only the template parent, the node type and the record count. The remaining runtime
// fields, such as LastExecuteSQL and Inserted, are not carried over here. A source that is null or
// of another class leaves these three fields as they are.
void TSClass_SQSingleQuery::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  const auto* s = dynamic_cast<const TSClass_SQSingleQuery*>(source);
  if (!s) return;
  ParentTemplateObjID = s->ParentTemplateObjID;
  ParentNodeType = s->ParentNodeType;
  RecCnt = s->RecCnt;
}

// Children are tested for null before they get their help number, and the template definition's
// own children are reached only when the definition exists.
void TSClass_SQSingleQuery::InitHelpClassID() {
  SetHelpClassID(6975);
  if (TS_Stavix* tables = GetChild(3)) tables->SetHelpClassID(6894);
  if (TSClass_SQTemplateDef* def = TemplateDef()) {
    def->SetHelpClassID(6898);
    if (TS_Stavix* join = def->Join()) join->SetHelpClassID(6976);
    if (TS_Stavix* dest = def->DestFields()) dest->SetHelpClassID(6977);
    if (TS_Stavix* where = def->WhereFields()) where->SetHelpClassID(6978);
  }
  if (TS_Stavix* where = Where()) where->SetHelpClassID(6920);
  if (TS_Stavix* visuals = Visuals()) visuals->SetHelpClassID(6934);
  if (TS_Stavix* orders = Orders()) orders->SetHelpClassID(6951);
  if (TS_Stavix* results = ResultFields()) results->SetHelpClassID(6958);
}

// Reacts only to pasting a whole class; other insert options are ignored.
void TSClass_SQSingleQuery::ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) {
  if (!clipClass || insertOption != tclpo_PasteClass) return;
  AssignClass(clipClass);
  // A query in a graphic shows no display fields in its tree, so those that came with the pasted
  // class are dropped.
  if (IsInGraphic()) Visuals()->Clear();
}

// An unnamed query is shown under a general message text instead of an empty caption.
String TSClass_SQSingleQuery::GetUserClassName() const {
  const String name = Name();
  return name.empty() ? GetMessage(3467) : name;
}

TSClass_SQTables* TSClass_SQSingleQuery::Tables() const { return GetChild<TSClass_SQTables>(3); }

// Returns an empty string when the user SQL child does not exist. The setter below has no such
// test and needs the child to be there.
String TSClass_SQSingleQuery::UserSQLText() const { return UserSQL() ? UserSQL()->SQLText() : String(); }

void TSClass_SQSingleQuery::SetUserSQLText(const String& v) { UserSQL()->SetSQLText(v); }

// Creates the helper on first use, so const methods can call it even when InitRuntimeFields has
// not run or FreeRuntimeFields has already dropped it.
TSQ_TableLookup& TSClass_SQSingleQuery::TableLookup() const {
  if (!tableLookup_) tableLookup_ = std::make_unique<TSQ_TableLookup>();
  return *tableLookup_;
}

// Climbs the parent chain and returns the nearest ancestor that implements the owner interface,
// however many levels lie between. The result is null for a query that stands outside such a
// parent, so callers must test it.
ISQSingleQueryOwner* TSClass_SQSingleQuery::Owner() const {
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (auto* owner = dynamic_cast<ISQSingleQueryOwner*>(p)) return owner;
  return nullptr;
}

void TSClass_SQSingleQuery::CheckUniqueNames() {
  if (ParentStavix && ParentStavix->IsClassType(kSQSingleClassSingleQueries))
    ParentStavix->NeedUniqueCollectionItemNames();
}

// The lock spans both the sync and the lookup call. The helper is shared by the const lookup
// methods, and without one lock over both steps another thread could refill it with a different
// database's owner names before the call reads them. The wrappers below follow the same pattern.
void TSClass_SQSingleQuery::BuildTableParameters(TSClass_StavixTree& tree, TPJO_Database* db,
                                                 TLTO_BuildFieldListOptions options) const {
  std::lock_guard lock(frameMutex_);
  SyncTableLookup(db);
  TableLookup().BuildTableParameters(tree, db, options);
}

bool TSClass_SQSingleQuery::FindTableStructure(const String& tableName, TPJO_Database* db,
                                               TSClass_TableStructure& target, String& dataTypeCode,
                                               String& displayName) const {
  std::lock_guard lock(frameMutex_);
  SyncTableLookup(db);
  return TableLookup().FindTableStructure(tableName, db, target, dataTypeCode, displayName);
}

bool TSClass_SQSingleQuery::ResolveTableStructure(const String& tableName, TPJO_Database* db,
                                                  TSClass_TableStructure& target, String& dataTypeCode) const {
  std::lock_guard lock(frameMutex_);
  SyncTableLookup(db);
  return TableLookup().ResolveTableStructure(tableName, db, target, dataTypeCode);
}

bool TSClass_SQSingleQuery::GetUserSQLStructure(TPJO_Database* db, TSClass_TableStructure& target) const {
  std::lock_guard lock(frameMutex_);
  SyncTableLookup(db);
  return TableLookup().GetUserSQLStructure(db, target);
}

bool TSClass_SQSingleQuery::FindFieldInTables(TPJO_Database* db, const String& fieldName, TSClass_FieldDef* target,
                                              String& dataTypeCode, String& tableName) const {
  std::lock_guard lock(frameMutex_);
  SyncTableLookup(db);
  return TableLookup().FindFieldInTables(db, fieldName, target, dataTypeCode, tableName);
}

// No database is at hand here, so the lookup is synced without one and any user SQL in it stays
// without owner names.
String TSClass_SQSingleQuery::CheckFieldFunction(const String& tabFieldName, bool& fieldFunctionDetected) const {
  std::lock_guard lock(frameMutex_);
  SyncTableLookup(nullptr);
  return TableLookup().CheckFieldFunction(tabFieldName, fieldFunctionDetected);
}

// For callers that don't care whether the name was a field function. The lock is taken in the
// overload it calls, not here.
bool TSClass_SQSingleQuery::Field_Needed(const String& tabFieldName, TPJO_Database* db,
                                         TSClass_FieldDef& dataField) const {
  bool fieldFunctionDetected = false;
  return Field_Needed(tabFieldName, db, dataField, fieldFunctionDetected);
}

bool TSClass_SQSingleQuery::Field_Needed(const String& tabFieldName, TPJO_Database* db, TSClass_FieldDef& dataField,
                                         bool& fieldFunctionDetected) const {
  std::lock_guard lock(frameMutex_);
  SyncTableLookup(db);
  return TableLookup().Field_Needed(tabFieldName, db, dataField, fieldFunctionDetected);
}

char16_t TSClass_SQSingleQuery::Field_TypeNeeded(const String& tabFieldName, TPJO_Database* db) const {
  std::lock_guard lock(frameMutex_);
  SyncTableLookup(db);
  return TableLookup().Field_TypeNeeded(tabFieldName, db);
}

void TSClass_SQSingleQuery::MakeGoodTableStructure(TPJO_Database* db, TSClass_Table& table,
                                                   const String& optionalFieldList, const String& separator) const {
  std::lock_guard lock(frameMutex_);
  SyncTableLookup(db);
  TableLookup().MakeGoodTableStructure(db, table, optionalFieldList, separator);
}

void TSClass_SQSingleQuery::ReadGoodTableStructure(TPJO_Database* db, TSClass_Table& table,
                                                   const TSDO_SQLCondition& sql, const String& optionalFieldList,
                                                   const String& separator) const {
  std::lock_guard lock(frameMutex_);
  SyncTableLookup(db);
  TableLookup().ReadGoodTableStructure(db, table, sql, optionalFieldList, separator);
}

String TSClass_SQSingleQuery::GetLinkedLocTabsInfo(const TSClass_ObjectTypeDefinitions& otd) const {
  std::lock_guard lock(frameMutex_);
  SyncTableLookup(nullptr);
  return TableLookup().GetLinkedLocTabsInfo(otd);
}

String TSClass_SQSingleQuery::GetLinkedInvTabsInfo(const TSClass_ObjectTypeDefinitions& otd) const {
  std::lock_guard lock(frameMutex_);
  SyncTableLookup(nullptr);
  return TableLookup().GetLinkedInvTabsInfo(otd);
}

// Copies the query's current type, tables, name, result type and user SQL into the lookup, which
// does not follow later changes by itself. Run it before using TableLookup(); otherwise the answer
// reflects the query as it stood at the last sync.
void TSClass_SQSingleQuery::SyncTableLookup(TPJO_Database* db) const {
  TSQ_TableLookup& lookup = TableLookup();
  lookup.QueryType = QueryType();
  lookup.Tables.clear();
  Tables()->GetTableNames(lookup.Tables);
  lookup.QueryName = Name();
  // Without an owner the lookup keeps the result type it already had.
  if (const ISQSingleQueryOwner* owner = Owner()) lookup.ResultType = owner->OwnerResultType();
  lookup.UserSQLText.clear();
  // User SQL is passed on only for a user SQL query with text; for other types the field stays
  // cleared. Owner names are added only when a database is given.
  if (QueryType() == TSQ_SingleQueryType::sqsqt_UserSQL && !UserSQLText().empty()) {
    const String checked = GetCheckedUserSQL();
    lookup.UserSQLText = db ? Tables()->AddDBOwnerNames(db->DBOwner(), checked) : checked;
  }
}

// ---------------------------------------------------------------- builder SQL

void TSClass_SQSingleQuery::GetUsedTables(const TSClass_ObjectTypeDefinitions* otd, TSQ_QueryResultType resultType,
                                          std::vector<String>& tabList) const {
  tabList.clear();
  std::vector<String> names;
  Tables()->GetTableNames(names);
  if (QueryType() == TSQ_SingleQueryType::sqsqt_UserJoin) {
    // A user join keeps only tables that a condition, display, sort or result field refers to, so
    // unused tables don't enter the join.
    for (const String& t : names)
      if (Where()->HasTable(t) || Visuals()->HasTable(t) || Orders()->HasTable(t) || ResultFields()->HasTable(t))
        tabList.push_back(t);
    // When no field refers to any table, the first one is kept so that the statement still has a
    // FROM table.
    if (tabList.empty() && !names.empty()) tabList.push_back(names.front());
  } else {
    tabList = names;
    // For location results the leading table is left out when neither the conditions nor the
    // display fields use LOCREG. The size test ensures that at least one table remains to supply
    // LOCID.
    if (resultType == TSQ_QueryResultType::sqqrt_loc && tabList.size() >= 2 && !Where()->HasTable(u"LOCREG") &&
        !Visuals()->HasTable(u"LOCREG"))
      tabList.erase(tabList.begin());
  }
  if (resultType != TSQ_QueryResultType::sqqrt_mes) return;
  // Results of type sqqrt_mes are keyed by INVID, so one of the tables must carry it; otherwise
  // the query cannot be built and an exception is thrown.
  auto hit = std::find_if(tabList.begin(), tabList.end(),
                          [&](const String& t) { return SQSingleCarriesINVID(otd, t); });
  if (hit == tabList.end()) throw EStavixError::CreateRes(kSQMsgNoINVIDTable);
  // Moves the INVID table to the front, because GetSelectFieldList and GetOrderBy take the key
  // from the first table. For {A, B, C} with C as the hit, the order becomes {C, B, A}.
  std::iter_swap(tabList.begin(), hit);
}

// With extended syntax the condition fields are selected as well, since FilterExtendedSyntax
// checks the conditions on the rows read and needs those values in them. They come after the
// display fields, which keeps them out of the result name.
String TSClass_SQSingleQuery::GetVisualSelect() const {
  return SQSingleJoin({Visuals()->GetFieldList(), Where()->UseExtendedSyntax() ? Where()->GetFieldList() : String()},
                      u", ");
}

// Same choice and order of fields as GetVisualSelect, but as separate entries for the template
// statement, which removes duplicates itself.
void TSClass_SQSingleQuery::GetVisualSelectList(std::vector<String>& list) const {
  Visuals()->AddToSelectList(list);
  if (Where()->UseExtendedSyntax()) Where()->AddToSelectList(list);
}

// Puts the key columns first, where Execute reads them by index. With first table T the list
// starts with "T.INVID" for sqqrt_mes, with "T.PRJ_ID, T.LOCID" for locations across a database,
// and with "T.LOCID" inside one project. GetVisualStartField must agree with this layout.
String TSClass_SQSingleQuery::GetSelectFieldList(const String& firstTab, bool forDBQuery,
                                                 TSQ_QueryResultType resultType) const {
  String s;
  if (resultType == TSQ_QueryResultType::sqqrt_mes)
    s = firstTab + u".INVID";
  else if (forDBQuery)
    s = firstTab + u".PRJ_ID, " + firstTab + u".LOCID";
  else
    s = firstTab + u".LOCID";
  const String visual = GetVisualSelect();
  if (!visual.empty()) s += u", " + visual;
  return s;
}

String TSClass_SQSingleQuery::GetJoinedTabList(const TSDODatabase& db, const std::vector<String>& tabList) const {
  String s;
  for (size_t i = 0; i < tabList.size(); ++i) {
    // The name goes into the SQL as plain text and cannot be bound, so it is checked as an
    // identifier first.
    SDO_CheckIdentifier(tabList[i]);
    String pool, table;
    TSClass_ObjectTypeDefinitions::GetPoolAndTabVar(tabList[i], pool, table);
    if (i > 0) s += u", ";
    // The real table name gets the owner prefix, while the query's own table name becomes its
    // alias. Field references such as "T.LOCID" therefore work without knowing owner or pool.
    s += db.SDO_GetOwnerPrefixTabName(pool + table) + u" " + tabList[i];
  }
  return s;
}

// Restricts each joined table to the project, not just the first. The project id is bound as a
// value instead of being written into the text.
TSDO_SQLCondition TSClass_SQSingleQuery::GetJoinedPRJIDAnds(const String& projectID,
                                                            const std::vector<String>& tabList) const {
  TSDO_SQLCondition c;
  for (size_t i = 0; i < tabList.size(); ++i) {
    if (i > 0) c.Text(u" AND ");
    c.Text(u"(" + tabList[i] + u".PRJ_ID = ").Value(projectID).Text(u")");
  }
  return c;
}

// Joins the other tables to the first one: {A, B, C} gives "(A.LOCID = B.LOCID) AND (A.LOCID =
// C.LOCID)". A single table gives an empty string.
String TSClass_SQSingleQuery::GetJoinedLOCIDAnds(const std::vector<String>& tabList) const {
  std::vector<String> parts;
  for (size_t i = 1; i < tabList.size(); ++i)
    parts.push_back(u"(" + tabList[0] + u".LOCID = " + tabList[i] + u".LOCID)");
  return SQSingleJoin(parts, u" AND ");
}

TSDO_SQLCondition TSClass_SQSingleQuery::GetProjectJoinedWhere(const String& projectID,
                                                               const std::vector<String>& tabList) const {
  TSDO_SQLCondition c = GetJoinedPRJIDAnds(projectID, tabList);
  c.And(TSDO_SQLCondition(GetJoinedLOCIDAnds(tabList)));
  return c;
}

// Across a whole database rows must agree in project as well as in LOCID; matching LOCID alone
// would pair locations of different projects. Inside one project the PRJ_ID conditions of
// GetJoinedPRJIDAnds do that part.
String TSClass_SQSingleQuery::GetDatabaseJoinedWhere(const std::vector<String>& tabList) const {
  std::vector<String> parts;
  for (size_t i = 1; i < tabList.size(); ++i)
    parts.push_back(u"(" + tabList[0] + u".PRJ_ID = " + tabList[i] + u".PRJ_ID) AND (" + tabList[0] + u".LOCID = " +
                    tabList[i] + u".LOCID)");
  return SQSingleJoin(parts, u" AND ");
}

TSDO_SQLCondition TSClass_SQSingleQuery::AppendWhere(const TSDO_SQLCondition& existWhere, bool asPreview,
                                                     bool forSQLExecute) const {
  // Only a statement that will really run uses the condition tree with bound values. A preview, or
  // a statement not meant for execution, gets the clause as readable text.
  const TSDO_SQLCondition tree = !asPreview && forSQLExecute
                                     ? Where()->GetWhereCondition()
                                     : TSDO_SQLCondition(Where()->GetWhereClausel(asPreview, forSQLExecute, false));
  TSDO_SQLCondition out = existWhere;
  out.And(tree);
  return out;
}

String TSClass_SQSingleQuery::GetVisualAndOrderOrderBy(bool forSOM, const TSQFieldNameList* fieldList) const {
  return stavix::GetVisualAndOrderOrderBy(Visuals(), Orders(), forSOM, fieldList);
}

String TSClass_SQSingleQuery::GetOrderBy(TSQ_QueryResultType resultType, const std::vector<String>& tabList) const {
  String list = GetVisualAndOrderOrderBy(true);
  // Without sort or display order the rows are sorted by the key column of the first table, so the
  // ORDER BY clause is not left without a field.
  if (list.empty() && !tabList.empty())
    list = tabList[0] + (resultType == TSQ_QueryResultType::sqqrt_mes ? u".INVID" : u".LOCID");
  return u" ORDER BY " + list;
}

// Builds the statement for the query types without user SQL or template. A null projectID means
// the whole database, which changes both the key columns and the join conditions.
TSDO_SQLCondition TSClass_SQSingleQuery::BuilderSQL(TPJO_Database& db, const String* projectID,
                                                    TSQ_QueryResultType resultType, bool asPreview,
                                                    bool forSQLExecute) {
  std::vector<String> tabs;
  GetUsedTables(db.DatabaseOTD(), resultType, tabs);
  // The steps below read tabs[0], so an empty table list has to stop here.
  if (tabs.empty()) throw EStavixError::CreateRes(kSQMsgNoINVIDTable);
  const bool forDBQuery = projectID == nullptr;
  TSDO_SQLCondition where =
      forDBQuery ? TSDO_SQLCondition(GetDatabaseJoinedWhere(tabs)) : GetProjectJoinedWhere(*projectID, tabs);
  where = AppendWhere(where, asPreview, forSQLExecute);
  TSDO_SQLCondition sql(u"SELECT " + GetSelectFieldList(tabs[0], forDBQuery, resultType) + u" FROM " +
                        GetJoinedTabList(db, tabs) + u" ");
  // The condition can be empty, for example with one table, no project and no conditions; the word
  // WHERE is then left out to keep the SQL valid.
  if (!where.Empty()) sql.Text(u" WHERE ").Append(where);
  sql.Text(u" " + GetOrderBy(resultType, tabs));
  return sql;
}

TSDO_SQLCondition TSClass_SQSingleQuery::WithDBOwner(const TPJO_Database& db,
                                                     const TSDO_SQLCondition& statement) const {
  return SQSingleAddOwner(*Tables(), db.DBOwner(), statement);
}

TSDO_SQLCondition TSClass_SQSingleQuery::UserSQLStatement(TPJO_Database& db) const {
  // Placeholders are replaced before the owner names are added. Values bound in this step then
  // pass through SQSingleAddOwner as parameters and are not searched for table names.
  const TSDO_SQLCondition bound = ReplaceQueryObjectPlaceholders(GetCheckedUserSQL());
  return SQSingleAddOwner(*Tables(), db.DBOwner(), bound);
}

// User SQL runs as written, so project id, result type and the preview flags have no effect on it.
// The template branch does not use projectID either; it is narrowed through the owner's object id
// in GetTemplateNodeWhere. Only the builder uses the project id directly, and it adds owner
// prefixes itself, so its result is not passed through SQSingleAddOwner.
TSDO_SQLCondition TSClass_SQSingleQuery::GetProjektSQL(TPJO_Database& db, const String& projectID,
                                                       TSQ_QueryResultType resultType, bool asPreview,
                                                       bool forSQLExecute, bool useDistinct) {
  switch (QueryType()) {
    case TSQ_SingleQueryType::sqsqt_UserSQL:
      return UserSQLStatement(db);
    case TSQ_SingleQueryType::sqsqt_UserTemplate:
      return SQSingleAddOwner(*Tables(), db.DBOwner(),
                              GetUserTemplateSQL(db, TSQ_QueryDestNodeLevel::sqqnl_project, asPreview, forSQLExecute,
                                                 useDistinct));
    default:
      return BuilderSQL(db, &projectID, resultType, asPreview, forSQLExecute);
  }
}

// Counterpart of GetProjektSQL for a whole database: the template gets the database level, which
// adds the project column, and the builder gets a null project id.
TSDO_SQLCondition TSClass_SQSingleQuery::GetDatabaseSQL(TPJO_Database& db, TSQ_QueryResultType resultType,
                                                        bool asPreview, bool forSQLExecute, bool useDistinct) {
  switch (QueryType()) {
    case TSQ_SingleQueryType::sqsqt_UserSQL:
      return UserSQLStatement(db);
    case TSQ_SingleQueryType::sqsqt_UserTemplate:
      return SQSingleAddOwner(*Tables(), db.DBOwner(),
                              GetUserTemplateSQL(db, TSQ_QueryDestNodeLevel::sqqnl_database, asPreview,
                                                 forSQLExecute, useDistinct));
    default:
      return BuilderSQL(db, nullptr, resultType, asPreview, forSQLExecute);
  }
}

// ---------------------------------------------------------------- user templates

TSDO_SQLCondition TSClass_SQSingleQuery::GetUserTemplateSQL(TPJO_Database& db, TSQ_QueryDestNodeLevel destNodeLevel,
                                                            bool asPreview, bool forSQLExecute, bool useDistinct,
                                                            std::vector<String>* fieldNames,
                                                            TSQLGisParams* gisParams) {
  const ISQSingleQueryOwner* owner = Owner();
  if (!owner) return TSDO_SQLCondition();
  const TSClass_SQTemplateDef* def = TemplateDef();
  const TSClass_SQTemplateDestFields* dest = def->DestFields();
  const bool distinct = useDistinct && def->Distinct();
  String sql = u"SELECT ";
  if (distinct) sql += u"DISTINCT ";
  TSQFieldNameList entries;
  auto addOnce = [&](const String& name) {
    if (name.empty()) return;
    // Names are compared without regard to case, so "T.LocID" is not added after "T.LOCID". The
    // first occurrence keeps its position.
    if (std::none_of(entries.begin(), entries.end(), [&](const String& e) { return SameText(e, name); }))
      entries.push_back(name);
  };
  if (gisParams) {
    // These destination fields are added in this fixed order without the duplicate check, skipping
    // only those not set.
    for (uint8_t f : {uint8_t(6), uint8_t(4), uint8_t(5), uint8_t(7)})
      if (!dest->Field(f).empty()) entries.push_back(dest->Field(f));
    // The object id field may be the same field as the INVID field; it is then not selected a
    // second time.
    if (!SameText(dest->INVIDField(), dest->GISObjectIDField())) addOnce(dest->INVIDField());
    ResultFields()->AddToSelectList(entries);
  } else {
    // The key fields come first, as in GetSelectFieldList, because Execute reads the rows by
    // column index for templates too.
    if (owner->OwnerResultType() == TSQ_QueryResultType::sqqrt_mes) {
      addOnce(dest->INVIDField());
    } else {
      if (destNodeLevel == TSQ_QueryDestNodeLevel::sqqnl_database) addOnce(dest->PRJIDField());
      addOnce(dest->LOCIDField());
    }
    GetVisualSelectList(entries);
    // With SELECT DISTINCT, SQL databases require sort fields to be in the select list, so they
    // are added here. They stand last and do not shift the key or display columns.
    if (distinct) Orders()->AddToSelectList(true, entries);
  }
  const String selectList = SQSingleJoin(entries, u", ");
  sql += selectList;
  if (fieldNames) fieldNames->insert(fieldNames->end(), entries.begin(), entries.end());
  sql += u" FROM " + def->Join()->JoinText();

  TSQ_QueryParentNodeType sysType = TSQ_QueryParentNodeType::sqqn_Database;
  // A system-executed query takes the node type its owner reports. If the owner reports none, or
  // for other query types, the type follows from the destination level.
  if (owner->OwnerQueryType() == TSQ_QueryType::sqsqt_SysExecute && owner->OwnerSysExecuteNodeType(sysType))
    ParentNodeType = sysType;
  else
    ParentNodeType = destNodeLevel == TSQ_QueryDestNodeLevel::sqqnl_project
                         ? TSQ_QueryParentNodeType::sqqn_ProjectQueries
                         : TSQ_QueryParentNodeType::sqqn_DatabaseQueries;
  TSDO_SQLCondition where = AppendWhere(
      GetTemplateNodeWhere(ParentNodeType, owner->OwnerTemplateObjID(), asPreview), asPreview, forSQLExecute);
  TSDO_SQLCondition out(sql);
  if (!where.Empty()) out.Text(u" WHERE ").Append(where);
  if (gisParams) {
    const TSClass_SQTables& tables = *Tables();
    const String& dbOwner = db.DBOwner();
    gisParams->Select = tables.AddDBOwnerNames(dbOwner, (useDistinct ? u"DISTINCT " : u"") + selectList);
    gisParams->From = tables.AddDBOwnerNames(dbOwner, def->Join()->JoinText());
    // The condition keeps its bound values here, while the other clauses are plain text.
    gisParams->Where = SQSingleAddOwner(tables, dbOwner, where);
    gisParams->XField = tables.AddDBOwnerNames(dbOwner, dest->XField());
    gisParams->YField = tables.AddDBOwnerNames(dbOwner, dest->YField());
    gisParams->INVIDField = tables.AddDBOwnerNames(dbOwner, dest->GISObjectIDField());
  }
  const String orderBy = GetVisualAndOrderOrderBy(true);
  if (!orderBy.empty()) out.Text(u"  ORDER BY " + orderBy);
  return out;
}

TSDO_SQLCondition TSClass_SQSingleQuery::GetTemplateNodeWhere(TSQ_QueryParentNodeType nodeType,
                                                              const String& objectID, bool asPreview) const {
  return SQ_GetTemplateNodeWhere(TemplateDef()->WhereFields(), nodeType, objectID, asPreview);
}

String TSClass_SQSingleQuery::GetCheckedUserSQL() const { return SQ_GetCheckedUserSQL(UserSQLText()); }

TSDO_SQLCondition TSClass_SQSingleQuery::ReplaceObjectPlaceholders(const String& text, const String& objectID) const {
  return SQ_ReplaceObjectPlaceholders(text, objectID);
}

// Without an owner there is no object id to insert, so the text is returned with its placeholders
// unchanged.
TSDO_SQLCondition TSClass_SQSingleQuery::ReplaceQueryObjectPlaceholders(const String& text) const {
  const ISQSingleQueryOwner* owner = Owner();
  if (!owner) return TSDO_SQLCondition(text);
  return SQ_ReplaceObjectPlaceholders(text, owner->OwnerTemplateObjID());
}

// Adds four "NAME=text" entries for a template query and nothing for other types. The final
// conditions are checked first because the WHERE entry is built from them.
void TSClass_SQSingleQuery::GetTemplateSQLParams(TPJO_Database& db, std::vector<String>& items) {
  if (QueryType() != TSQ_SingleQueryType::sqsqt_UserTemplate) return;
  Where()->CheckFinalConditions();
  const TSClass_SQTables& tables = *Tables();
  const String& owner = db.DBOwner();
  items.push_back(u"SELECT=" + tables.AddDBOwnerNames(owner, tables.TablesSelectAll()));
  items.push_back(u"FROM=" + tables.AddDBOwnerNames(owner, TemplateDef()->Join()->JoinText()));
  items.push_back(u"WHERE=" + tables.AddDBOwnerNames(owner, Where()->GetWhereClausel(false, true, false)));
  items.push_back(u"ORDER BY=" + tables.AddDBOwnerNames(owner, GetVisualAndOrderOrderBy(false)));
}

void TSClass_SQSingleQuery::SetDefaultTemplateFieldsToTable(const String& tableName, TWhatFields whatFields) {
  TemplateDef()->SetDefaultTemplateFieldsToTable(tableName, whatFields);
}

// ---------------------------------------------------------------- running

bool TSClass_SQSingleQuery::MustCheckDuplicateInsert(const String& sql) const {
  const ISQSingleQueryOwner* owner = Owner();
  if (!owner) return false;
  if (owner->OwnerUnionQueryCount() > 1) return true;
  switch (QueryType()) {
    case TSQ_SingleQueryType::sqsqt_UserJoin:
    case TSQ_SingleQueryType::sqsqt_UserSQL:
      return true;
    case TSQ_SingleQueryType::sqsqt_UserTemplate:
      // The text is put in capitals first, so "select distinct A" is recognised as well.
      return UpperCaseAscii(sql).find(u"DISTINCT ") == String::npos;
    default:
      return false;
  }
}

// Index of the first column behind the keys: 2 when PRJ_ID and LOCID lead, otherwise 1. It must
// match GetSelectFieldList.
int TSClass_SQSingleQuery::GetVisualStartField(bool forDBQuery, TSQ_QueryResultType resultType) const {
  return forDBQuery && resultType == TSQ_QueryResultType::sqqrt_loc ? 2 : 1;
}

String TSClass_SQSingleQuery::GetResultObjectName(bool forDBQuery, TSQ_QueryResultType resultType,
                                                  const TSClass_Record& row, int fieldCount) const {
  const int first = GetVisualStartField(forDBQuery, resultType);
  // User SQL has no fixed display columns, so the name runs to the last column. Otherwise it stops
  // after the display fields: with first = 1 and two of them, last is 2, and a condition field in
  // column 3 added for extended syntax stays out of the name.
  const int last = QueryType() == TSQ_SingleQueryType::sqsqt_UserSQL ? fieldCount - 1
                                                                      : first + Visuals()->Count() - 1;
  String name;
  // The second test guards against a table with fewer columns than the display fields call for, as
  // can happen when nothing was read.
  for (int c = first; c <= last && c < fieldCount; ++c) {
    name += row.GetValue(c);
    const int v = c - first;
    if (v < Visuals()->Count()) name += Visuals()->Visual(v)->ExtendText();
  }
  // Falls back to the column just before the display fields, which is INVID or LOCID, so an object
  // without display text still gets a name.
  if (name.empty() && first - 1 < fieldCount) name = row.GetValue(first - 1);
  return name;
}

void TSClass_SQSingleQuery::FilterExtendedSyntax(TSClass_Table& table, TPJO_Database& db,
                                                 TSQ_QueryResultType resultType, bool forDBQuery) const {
  // Without extended syntax the database has already applied the conditions, and without rows
  // there is nothing to check.
  if (!Where()->UseExtendedSyntax() || table.RecordCount() == 0) return;
  std::vector<String> tabs;
  GetUsedTables(db.DatabaseOTD(), resultType, tabs);
  std::vector<String> names;
  // Rebuilds the select list with the same methods the builder uses, to give the filter a name for
  // each column. The list is cut at commas and trimmed, so "T.LOCID, T.A" gives "T.LOCID" and
  // "T.A".
  const String list = GetSelectFieldList(tabs.empty() ? String() : tabs[0], forDBQuery, resultType);
  for (size_t start = 0;;) {
    const size_t comma = list.find(u',', start);
    names.push_back(Ext_Str::Trim(StringView(list).substr(start, comma == String::npos ? String::npos : comma - start)));
    if (comma == String::npos) break;
    start = comma + 1;
  }
  // the dictionaries the condition fields name, database dictionaries included
  if (TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration()) {
    SyncTableLookup(&db);
    std::vector<String> descriptors;
    // Collects each dictionary once, skipping conditions that are undefined, whose field is not
    // found or whose field has no dictionary. Loading happens before the filter runs, in one call
    // for the whole list.
    Where()->ForEachAnd([&](TSClass_SQAnd& a) {
      auto field = TS_Stavix::CreateRoot<TSClass_FieldDef>();
      String descriptor;
      if (a.IsDefined() && TableLookup().Field_Needed(a.FieldName(), &db, *field) &&
          field->DICT_GetDictDesc(descriptor) &&
          std::find(descriptors.begin(), descriptors.end(), descriptor) == descriptors.end())
        descriptors.push_back(descriptor);
    });
    if (!descriptors.empty()) registration->LoadDictionaryList(descriptors, &db);
  }
  // The filter gets the database's own wildcard characters, so patterns are read in memory with
  // the same jokers as in that database.
  const TSDODatabaseDefs& defs = db.DatabaseDefs();
  SQ_FilterExtendedSyntax(table, *Where(), names, db.DatabaseOTD(), String(1, defs.FMultiJoker),
                          String(1, defs.FSingleJoker));
}

// Returns true when the query may run and false when the caller must stop. User SQL and queries
// without an owner have no parameters to ask for here. Otherwise the input dialog decides whenever
// it has to be shown.
bool TSClass_SQSingleQuery::ParamsNeeded(TSQ_ParamsSourceOptions options, TPJO_Database* db) {
  const ISQSingleQueryOwner* owner = Owner();
  if (QueryType() == TSQ_SingleQueryType::sqsqt_UserSQL || !owner) return true;
  if (options & tsqps_LastValue) SetDefaultQueryParams(options, db);
  const bool open = Where()->CheckFinalConditions();
  // The owner's request for new parameters opens the dialog even if no condition is open and even
  // with tsqps_DisableDialog.
  if ((open && !(options & tsqps_DisableDialog)) || owner->OwnerGetNewParams()) {
    TSClass_StavixApplication* app = StavixApplication();
    // If the dialog is needed but cannot be shown, because handler, application or database item
    // is missing, the answer is false, so the query does not run with open parameters.
    if (!app || !app->OnUIInputQueryParams || !db) return false;
    TSClass_Database* item = app->GetDatabases() ? app->GetDatabases()->FindDataBaseItem(db->DatabaseName()) : nullptr;
    if (!item) return false;
    return app->OnUIInputQueryParams(*item, *this);
  }
  return true;
}

void TSClass_SQSingleQuery::SetDefaultQueryParams(TSQ_ParamsSourceOptions options, TPJO_Database* db) {
  SyncTableLookup(db);
  Where()->ForEachAnd([&](TSClass_SQAnd& a) {
    if (!a.IsParam()) return;
    String value;
    // The default value wins when both options are set. Only the last value also brings back the
    // operator it was used with, and it does so even when that value turns out to be empty.
    if (options & tsqps_DefaultValue) {
      value = a.DefaultValue();
    } else {
      value = a.LastValue();
      a.SetFinalOperatorParam(a.LastOperator());
    }
    // Fills a condition only while it is empty or still contains the open marker ":?", so a
    // condition that is already settled is not overwritten.
    if (!value.empty() && (a.FinalCondition.empty() || a.FinalCondition.find(u":?") != String::npos))
      a.AssignDefaultValue(value, TableLookup().Field_TypeNeeded(a.FieldName(), db), db);
  });
}

void TSClass_SQSingleQuery::ChangeQueryPrjID(const String& oldPrjID, const String& newPrjID) {
  const String text = UserSQLText();
  // Also covers a missing user SQL child, for which UserSQLText returns an empty string;
  // SetUserSQLText would need that child.
  if (text.empty()) return;
  SetUserSQLText(SQ_ChangeQuotedProjectID(text, oldPrjID, newPrjID));
}

// User SQL gets a fixed text and a template its description. For the builder types the hint lists
// the linked tables, and the owner's result type selects the inventory or the location variant.
String TSClass_SQSingleQuery::GetHint(const TSClass_ObjectTypeDefinitions& otd) const {
  const ISQSingleQueryOwner* owner = Owner();
  if (!owner) return String();
  switch (QueryType()) {
    case TSQ_SingleQueryType::sqsqt_UserSQL:
      return GetMessage(3490);
    case TSQ_SingleQueryType::sqsqt_UserTemplate:
      return Description();
    default:
      SyncTableLookup(nullptr);
      return owner->OwnerResultType() == TSQ_QueryResultType::sqqrt_mes ? TableLookup().GetLinkedInvTabsInfo(otd)
                                                                         : TableLookup().GetLinkedLocTabsInfo(otd);
  }
}

String TSClass_SQSingleQuery::GetConditionDescription(TPJO_Database* db) {
  SyncTableLookup(db);
  // a found field is named by its long display name, with its type letter
  return SQ_GetConditionDescription(*Where(), TableLookup().ConditionFieldInfo(db), db);
}

void TSClass_SQSingleQuery::ExecuteProjekt(TPJO_Database& db, const TSClass_ProjectParams& projectParams,
                                           TSQ_ParamsSourceOptions options) {
  Execute(db, &projectParams, options);
}

void TSClass_SQSingleQuery::ExecuteDatabase(TPJO_Database& db, TSQ_ParamsSourceOptions options) {
  Execute(db, nullptr, options);
}

// Runs the query for one project, or for the whole database if projectParams is null. A normal
// step adds new objects to the owner's result; a filter step only removes objects the query did
// not find.
void TSClass_SQSingleQuery::Execute(TPJO_Database& db, const TSClass_ProjectParams* projectParams,
                                    TSQ_ParamsSourceOptions options) {
  // Reset before the early returns, so a run that stops there reports no inserted objects.
  Inserted = 0;
  ISQSingleQueryOwner* owner = Owner();
  if (!owner) return;
  if (!projectParams && !db.DatabaseOTD()) return;
  SyncTableLookup(&db);
  // With the dialog disabled the final conditions are still checked, because the WHERE clause is
  // built from them; they just aren't asked for. Otherwise a refused or impossible input ends the
  // run before the result is touched.
  if (options & tsqps_DisableDialog) {
    if (QueryType() != TSQ_SingleQueryType::sqsqt_UserSQL) Where()->CheckFinalConditions();
  } else if (!ParamsNeeded(tsqps_DefaultValue, &db)) {
    return;
  }
  TSClass_SQResult* result = owner->OwnerResult();
  if (!result) return;
  // The project is entered before reading, so it is in the result even if the query finds nothing.
  // In a database run projects are entered one by one, as their first new object appears.
  if (projectParams) result->CheckAddProject(*projectParams);
  const bool filterStep = owner->OwnerIsFilterStep(*this);
  const TSQ_QueryResultType resultType = owner->OwnerResultType();
  const bool forDBQuery = projectParams == nullptr;
  const TSDO_SQLCondition sql = forDBQuery
                                    ? GetDatabaseSQL(db, resultType, false, true, true)
                                    : GetProjektSQL(db, projectParams->PrjID(), resultType, false, true, true);
  // Holds the statement with :P markers in place of the bound values, so the DISTINCT test that
  // follows cannot be misled by a value.
  LastExecuteSQL = sql.Render();
  const bool checkDuplicates = MustCheckDuplicateInsert(LastExecuteSQL);

  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  try {
    RecCnt = db.ReadBoundStatement(sql, *table, TReadTableContentOptions{TReadTableContentOption::rtcoo_ExpandStructure});
  } catch (const EStavixError&) {
    // A template can be set to tolerate read errors; the run then goes on with whatever rows the
    // table holds. Otherwise the exception goes on to the caller.
    if (!TemplateDef()->IgnoreReadErrors()) throw;
  }
  // Must come before the merge, so that rows failing the extended conditions neither add objects
  // nor keep any. RecCnt was set by the read and still counts those rows.
  FilterExtendedSyntax(*table, db, resultType, forDBQuery);

  TSClass_SQResultObjects& objects = *result->GetObjects();
  const int fieldCount = table->FieldDefs()->Count();
  for (int r = 0; r < table->RecordCount(); ++r) {
    const TSClass_Record& row = *table->GetRecord(r);
    String projectID;
    String invID;
    int32_t locationID = 0;
    if (resultType == TSQ_QueryResultType::sqqrt_mes) {
      // The id is cut to its fixed length, and its first six characters are the project id: an
      // INVID starting with "ABC123" belongs to project "ABC123". A database query therefore needs
      // no separate project column for this type.
      invID = row.GetValue(0).substr(0, kSQObjectIDLength);
      projectID = forDBQuery ? invID.substr(0, 6) : projectParams->PrjID();
    } else if (!forDBQuery) {
      locationID = row.GetValueInt(0);
      projectID = projectParams->PrjID();
    } else {
      projectID = row.GetValue(0);
      locationID = row.GetValueInt(1);
    }
    TSClass_SQResultObject* existing = nullptr;
    // The search is needed both to avoid duplicates and to find the object a filter step should
    // keep; in other cases it is skipped.
    if (checkDuplicates || filterStep)
      existing = resultType == TSQ_QueryResultType::sqqrt_mes ? objects.FindMesPointObject(invID)
                                                              : objects.FindLocationObject(projectID, locationID);
    // A filter step marks the objects it finds again and adds none, so Inserted stays 0. The
    // unmarked ones are removed after the loop, once all rows have been seen.
    if (filterStep) {
      if (existing) existing->KeepSequence = true;
      continue;
    }
    if (existing) continue;
    ++Inserted;
    if (forDBQuery && !result->GetProjects()->FindProject(projectID)) {
      auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
      params->SetPrjID(projectID);
      params->SetPrjDatabaseName(db.DatabaseName());
      result->CheckAddProject(*params);
    }
    const String name = GetResultObjectName(forDBQuery, resultType, row, fieldCount);
    TSClass_SQResultObject* added = resultType == TSQ_QueryResultType::sqqrt_mes
                                        ? objects.AddMesPointObject(invID, name)
                                        : objects.AddLocationObject(projectID, locationID, name);
    // Links the object to the query that added it. When duplicates are checked, an object found
    // again keeps its first source query.
    added->SourceQuery = this;
  }
  if (filterStep) objects.RemoveUnkeepedSequenceObjects();
}

// The once flag lets several callers ask for registration while the classes are registered a
// single time. The template classes are registered before this one.
void AddQuerySingleQueryClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddQueryTemplateClasses();
    AddImplementedClass(TSClass_SQSingleQuery::StaticClassInfo());
  });
}

// With the object-manager build method: the condition tree (not for user
// SQL), the display fields, then (not for user SQL) the sort and result
// fields. Otherwise user SQL shows its tables and SQL text; the other types
// show tables, template definition, condition tree, display fields (not in
// a graphic), sort fields and, outside a graphic, the result fields.
void TSClass_SQSingleQuery::TreeViewUI_CreateChildNodes() {
  // Without a connection to a tree view there is nothing to attach child nodes to.
  if (!TreeViewUI_HasConnection()) return;
  const bool userSQL = QueryType() == TSQ_SingleQueryType::sqsqt_UserSQL;
  std::vector<TS_Stavix*> nodes;
  if (SOMBuildMethod) {
    if (!userSQL) nodes.push_back(Where());
    nodes.push_back(Visuals());
    if (!userSQL) {
      nodes.push_back(Orders());
      nodes.push_back(ResultFields());
    }
  } else if (userSQL) {
    nodes = {Tables(), UserSQL()};
  } else {
    const bool inGraphic = IsInGraphic();
    nodes = {Tables(), TemplateDef(), Where()};
    if (!inGraphic) nodes.push_back(Visuals());
    nodes.push_back(Orders());
    if (!inGraphic) nodes.push_back(ResultFields());
  }
  // The list sets the display order. Children that don't exist are skipped, so the tree can also
  // be built for an incomplete query.
  for (TS_Stavix* node : nodes)
    if (node) TreeViewUI_AddChildClass(node);
}

}  // namespace stavix
