// A single query: one SELECT of an object query. It holds the tables it
// reads, a join template, a condition tree, display, sort and result fields
// and an optional user SQL text, builds one SQL statement for one project or
// for a whole database, and adds one result object per row to the result of
// the object query that owns it: a location (project id and location number)
// or a measurement point (its 16-character INVID).
//
// Query kinds (TSQ_SingleQueryType):
//   sqsqt_DefaultJoin  all tables, joined on project and location;
//   sqsqt_UserJoin     the tables that a condition, display, sort or result
//                      field names (at least the first table);
//   sqsqt_UserSQL      the stored user SQL text, its object placeholders bound;
//   sqsqt_UserTemplate the template's FROM text, destination fields, display
//                      fields and condition tree.
//
// Statements are built as TSDO_SQLCondition: the SQL text with every value
// (project id, object id, location number, parameter values of conditions)
// held apart and bound when the statement runs. Render() shows the text with
// its parameter markers.
//
// The single query reaches its owning object query through
// ISQSingleQueryOwner, which the object query implements; a single query
// without such an owner builds no template SQL and does not run.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "core/TS_OBJ.h"
#include "projectstore/SDO_BAS.h"
#include "queries/SQFrameResults.h"
#include "queries/SQTableLookup.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_SQTemplate.h"
#include "queries/TS_SQVisuals.h"
#include "queries/TS_SQWhere.h"

namespace stavix {

// A date-time value of a portal request: a number (the value itself),
// "YYYY-MM-DD" with an optional "Thh:mm:ss", or "DD.MM.YYYY" with an
// optional time. False when the text is none of these or names no date (0).
bool PortalReadDateTime(const String& text, double& value);

class TPJO_Database;
class TSClass_ObjectTypeDefinitions;
class TSClass_PreSelection;
class TSClass_ProjectParams;
class TSClass_Record;
class TSClass_SQResult;
class TSClass_SQSingleQuery;
class TSClass_SQTables;
class TSClass_FieldDef;
class TSClass_Table;
class TSClass_TableStructure;

// "For this query you must use a table with the field INVID Stavix measurement point ID."
inline constexpr uint16_t kSQMsgNoINVIDTable = 2414;

// What a single query asks of the object query that owns it. The object
// query implements it; the single query finds it among its parents.
class ISQSingleQueryOwner {
 public:
  virtual ~ISQSingleQueryOwner() = default;
  // The kind of result objects: locations or measurement points.
  virtual TSQ_QueryResultType OwnerResultType() const = 0;
  // The kind of the object query (sqsqt_SysExecute: the template restriction
  // follows the system-execute configuration).
  virtual TSQ_QueryType OwnerQueryType() const = 0;
  // The object under whose node the query is used (TemplateObjID); empty for none.
  virtual String OwnerTemplateObjID() const = 0;
  // The result the runs add their objects to.
  virtual TSClass_SQResult* OwnerResult() const = 0;
  // The number of single queries of the union list.
  virtual int OwnerUnionQueryCount() const = 0;
  // The list runs as a sequence and the query stands after the first one of it.
  virtual bool OwnerIsFilterStep(const TSClass_SQSingleQuery& query) const = 0;
  // The caller asked for new parameter values before the next run.
  virtual bool OwnerGetNewParams() const = 0;
  // The parent node type of the system-execute configuration; false when there is none.
  virtual bool OwnerSysExecuteNodeType(TSQ_QueryParentNodeType& nodeType) const = 0;
};

class TSClass_SQSingleQuery : public TS_Stavix, public ISQConditionTreeOwner {
  STAVIX_CLASS(TSClass_SQSingleQuery, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  // Copies ParentTemplateObjID, ParentNodeType and RecCnt.
  void AssignRuntime(const TS_Stavix* source) override;
  // Sets the help ids of the query and of its parts.
  void InitHelpClassID() override;
  // The name, or "Sub-query" when it is empty.
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 90; }
  String GetUniqueCollectionItemName() const override { return Name(); }
  void SetUniqueCollectionItemName(const String& name) override { SetName(name); }
  uint16_t GetClassChangeMsg() const override { return 305; }
  bool CollectionCompareItemID(String& id) const override {
    id = Name();
    return true;
  }
  void AfterAddCollectionItem() override { CheckUniqueNames(); }
  // Only a pasted class is taken over (no items added or replaced); in a
  // graphic the display fields are then cleared.
  void ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) override;
  // The parts an editor shows, by query type and build method (see the cpp).
  void TreeViewUI_CreateChildNodes() override;
  bool ConditionsInvertedLogic() const override { return InvertedLogic(); }

  // --- stored properties ---
  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  TSQ_SingleQueryType QueryType() const { return TSQ_SingleQueryType(GetPVByte(2)); }
  void SetQueryType(TSQ_SingleQueryType v) { SetPVByte(2, uint8_t(v)); }
  TSClass_SQTables* Tables() const;
  TSClass_SQTemplateDef* TemplateDef() const { return GetChild<TSClass_SQTemplateDef>(4); }
  TSClass_SQWhere* Where() const { return GetChild<TSClass_SQWhere>(5); }
  TSClass_SQVisuals* Visuals() const { return GetChild<TSClass_SQVisuals>(6); }
  TSClass_SQUserSQL* UserSQL() const { return GetChild<TSClass_SQUserSQL>(7); }
  // Carried over from converted queries of the previous file generation; read by nothing.
  bool ConvertedFlag() const { return GetPVBoolean(8); }
  // The description of a user-template query (its hint).
  String Description() const { return GetPVString(9); }
  void SetDescription(const String& v) { SetPVString(9, v); }
  TSClass_SQOrders* Orders() const { return GetChild<TSClass_SQOrders>(10); }
  TSClass_SQResultFields* ResultFields() const { return GetChild<TSClass_SQResultFields>(11); }
  // True: the condition tree is an AND of OR groups.
  bool InvertedLogic() const { return GetPVBoolean(12); }
  void SetInvertedLogic(bool v) { SetPVBoolean(12, v); }
  String UserSQLText() const;
  void SetUserSQLText(const String& v);

  // --- run-time fields ---
  String TempTemplateName, TempTemplateTabs, TempTemplateLocType, TempTemplateTabDesc;
  int32_t TempTemplateTabType = 0;
  // Result objects the last run added and rows it read.
  int32_t Inserted = 0;
  int32_t RecCnt = 0;
  // The statement of the last run (rendered, with its parameter markers).
  String LastExecuteSQL;
  bool SOMBuildMethod = false;
  // The object-manager node a frame query runs for.
  String ParentTemplateObjID;
  TSQ_QueryParentNodeType ParentNodeType = TSQ_QueryParentNodeType::sqqn_Database;
  int32_t EmbeddedLayoutLayer = -1;
  std::unique_ptr<std::vector<String>> PortalFieldList;
  String PortalObjectType;
  int32_t PortalObjectQueryType = -1;
  // The table structures and field lookups of the query; its cache of
  // structures read from the database is ExternalTableStrucs.
  TSQ_TableLookup& TableLookup() const;
  // The tables of the query's definition with their fields as a parameter
  // tree (TSQ_TableLookup::BuildTableParameters), also for a query that has
  // not run since its tables were set.
  void BuildTableParameters(TSClass_StavixTree& tree, TPJO_Database* db, TLTO_BuildFieldListOptions options) const;
  // The table structures and fields of the query's current tables, kind and
  // user SQL text (each call takes the stored definition as it is now).
  // A table name resolved to its structure (copied into target); out: the
  // data-type code of a measurement table and the display name.
  bool FindTableStructure(const String& tableName, TPJO_Database* db, TSClass_TableStructure& target,
                          String& dataTypeCode, String& displayName) const;
  bool ResolveTableStructure(const String& tableName, TPJO_Database* db, TSClass_TableStructure& target,
                             String& dataTypeCode) const;
  // The structure of the result of the user SQL text.
  bool GetUserSQLStructure(TPJO_Database* db, TSClass_TableStructure& target) const;
  // A field ("TABLE.FIELD" or "FIELD") among the query's tables; out: the
  // code and name of the table of the hit.
  bool FindFieldInTables(TPJO_Database* db, const String& fieldName, TSClass_FieldDef* target, String& dataTypeCode,
                         String& tableName) const;
  // The field reference inside a field function; the text itself without "(".
  String CheckFieldFunction(const String& tabFieldName, bool& fieldFunctionDetected) const;
  bool Field_Needed(const String& tabFieldName, TPJO_Database* db, TSClass_FieldDef& dataField) const;
  bool Field_Needed(const String& tabFieldName, TPJO_Database* db, TSClass_FieldDef& dataField,
                    bool& fieldFunctionDetected) const;
  // The field's type letter; "C" when it is not found or is a field function.
  char16_t Field_TypeNeeded(const String& tabFieldName, TPJO_Database* db) const;
  // Renames and types the columns of a table read from SQL.
  void MakeGoodTableStructure(TPJO_Database* db, TSClass_Table& table, const String& optionalFieldList,
                              const String& separator) const;
  // Reads the columns of a statement (no rows) and makes them good.
  void ReadGoodTableStructure(TPJO_Database* db, TSClass_Table& table, const TSDO_SQLCondition& sql,
                              const String& optionalFieldList, const String& separator) const;
  // The readable explanation of the tables of a location query / a
  // measurement-point query.
  String GetLinkedLocTabsInfo(const TSClass_ObjectTypeDefinitions& otd) const;
  String GetLinkedInvTabsInfo(const TSClass_ObjectTypeDefinitions& otd) const;

  // --- owner and place ---
  // The owning object query, or none.
  ISQSingleQueryOwner* Owner() const;
  // Below the query list of a graphic document (class 520).
  bool IsInGraphic() const { return HasAsParent(uint16_t(520)); }
  bool GetIsInEmbeddedLayout() const { return EmbeddedLayoutLayer != -1; }
  // Makes the names of the parent single-query list unique.
  void CheckUniqueNames();

  // --- SQL ---
  // SQL over one project / the whole database (see the kinds above).
  TSDO_SQLCondition GetProjektSQL(TPJO_Database& db, const String& projectID, TSQ_QueryResultType resultType,
                                  bool asPreview, bool forSQLExecute, bool useDistinct);
  TSDO_SQLCondition GetDatabaseSQL(TPJO_Database& db, TSQ_QueryResultType resultType, bool asPreview,
                                   bool forSQLExecute, bool useDistinct);
  // SQL of a user template; empty without an owning query. Sets ParentNodeType.
  // With fieldNames the SELECT entries are added to it. With gisParams (GIS
  // use) the SELECT list holds the GIS object id, X, Y and coordinate-system
  // fields, the object id and the result fields, and gisParams receives the
  // parts of the statement with the owner prefix.
  TSDO_SQLCondition GetUserTemplateSQL(TPJO_Database& db, TSQ_QueryDestNodeLevel destNodeLevel, bool asPreview,
                                       bool forSQLExecute, bool useDistinct,
                                       std::vector<String>* fieldNames = nullptr,
                                       TSQLGisParams* gisParams = nullptr);
  // The tables of a builder query, the table carrying the object identity
  // first. A measurement-point query without a register or a table of type
  // 6, 8 or 9 raises 2414.
  void GetUsedTables(const TSClass_ObjectTypeDefinitions* otd, TSQ_QueryResultType resultType,
                     std::vector<String>& tabList) const;
  String GetSelectFieldList(const String& firstTab, bool forDBQuery, TSQ_QueryResultType resultType) const;
  // Display fields, then (extended syntax) the condition fields, ", " between.
  String GetVisualSelect() const;
  void GetVisualSelectList(std::vector<String>& list) const;
  // "<owner><prefix>_<pool><table>  <alias>, ..." (two blanks before the alias).
  String GetJoinedTabList(const TSDODatabase& db, const std::vector<String>& tabList) const;
  TSDO_SQLCondition GetJoinedPRJIDAnds(const String& projectID, const std::vector<String>& tabList) const;
  String GetJoinedLOCIDAnds(const std::vector<String>& tabList) const;
  TSDO_SQLCondition GetProjectJoinedWhere(const String& projectID, const std::vector<String>& tabList) const;
  String GetDatabaseJoinedWhere(const std::vector<String>& tabList) const;
  // The condition tree appended to existWhere with " AND ". For execution
  // (forSQLExecute and not asPreview) its parameter values are bound, else
  // they are written into the text.
  TSDO_SQLCondition AppendWhere(const TSDO_SQLCondition& existWhere, bool asPreview, bool forSQLExecute) const;
  String GetVisualAndOrderOrderBy(bool forSOM, const TSQFieldNameList* fieldList = nullptr) const;
  // " ORDER BY " and the sort list, else the first table's INVID / LOCID.
  String GetOrderBy(TSQ_QueryResultType resultType, const std::vector<String>& tabList) const;
  bool MustCheckDuplicateInsert(const String& sql) const;
  int GetVisualStartField(bool forDBQuery, TSQ_QueryResultType resultType) const;

  // --- join templates and user SQL ---
  TSDO_SQLCondition GetTemplateNodeWhere(TSQ_QueryParentNodeType nodeType, const String& objectID,
                                         bool asPreview) const;
  // The user SQL text after the check (2566, one statement).
  String GetCheckedUserSQL() const;
  TSDO_SQLCondition ReplaceObjectPlaceholders(const String& text, const String& objectID) const;
  // The same with the owning query's object id; the text alone without an owner.
  TSDO_SQLCondition ReplaceQueryObjectPlaceholders(const String& text) const;
  // "SELECT=", "FROM=", "WHERE=", "ORDER BY=" lines of a user template
  // handed to report plug-ins (values written into the WHERE text).
  void GetTemplateSQLParams(TPJO_Database& db, std::vector<String>& items);
  void SetDefaultTemplateFieldsToTable(const String& tableName, TWhatFields whatFields);

  // --- running ---
  // Runs the project / database SQL and adds result objects to the owner's result.
  void ExecuteProjekt(TPJO_Database& db, const TSClass_ProjectParams& projectParams,
                      TSQ_ParamsSourceOptions options);
  void ExecuteDatabase(TPJO_Database& db, TSQ_ParamsSourceOptions options);
  // Prepares the parameters; false: the query is not to run.
  bool ParamsNeeded(TSQ_ParamsSourceOptions options, TPJO_Database* db);
  void SetDefaultQueryParams(TSQ_ParamsSourceOptions options, TPJO_Database* db);
  // Rewrites a quoted project id in the user SQL.
  void ChangeQueryPrjID(const String& oldPrjID, const String& newPrjID);
  String GetHint(const TSClass_ObjectTypeDefinitions& otd) const;
  // The display name of a result object from a read row.
  String GetResultObjectName(bool forDBQuery, TSQ_QueryResultType resultType, const TSClass_Record& row,
                             int fieldCount) const;
  // Filters a read table by a condition tree with the extended syntax.
  void FilterExtendedSyntax(TSClass_Table& table, TPJO_Database& db, TSQ_QueryResultType resultType,
                            bool forDBQuery) const;
  // The readable description of the condition tree ("----" when empty).
  String GetConditionDescription(TPJO_Database* db);

  // --- frame and GIS results, portal requests (SQFrameResults.cpp, SQPortalParams.cpp) ---
  // Each call below that reads or changes the cache or the run-time state
  // holds the query's frame lock, so two callers of one query take turns.
  // The frame object of the result being read.
  TSQResultObjectType ActFrameObjectType = TSQResultObjectType::tmofot_location;
  String ActFrameObjectID;
  bool FrameUseDistinct = false;
  // The select and order texts of the frame field list (BuildFrameFieldLists).
  String FrameSelectText;
  String FrameOrderText;
  // The rows of one object (user SQL and user template only; none for other
  // kinds), read once and cached by object kind and exact id. A non-empty id
  // must be a valid object id (5931); it is bound, never written into SQL.
  // An error frees the new entry and passes on; nothing is cached then.
  std::shared_ptr<const TLoadedSingleQueryResult> ActFrameResultNeeded(TPJO_Database& db,
                                                                       TSQResultObjectType objectType,
                                                                       const String& objectID,
                                                                       const std::vector<String>* fieldList,
                                                                       bool useDistinct);
  // Fills resultTable (cleared first) with the cached result of the object:
  // structure, records, time-stamp column (tsvo_BuildSMPDATTIM), the
  // selectors of the pre-selection and the selection string ("%" and "_"
  // as wildcards), interpretation (tsvo_DoInterpret). Empty when not cached.
  void GetActFrameResult(TSQResultObjectType objectType, const String& objectID,
                         const TSClass_PreSelection* preSelection, const String& tableSelectionString,
                         TSVO_InterpretationTypes options, TSClass_Table& resultTable);
  // Appends the cached result's field definitions to resultTable's structure.
  void AddActResultStructure(TSQResultObjectType objectType, const String& objectID, TSClass_Table& resultTable);
  void ClearLoadedResults();
  // Frees the cached results read without an object id (the whole result).
  void ClearEmptyINVIDResults();
  int LoadedResultCount() const;
  // The select text ("T.F,T.F") and order text of a frame field list; both
  // empty for user SQL or without a list (fieldList null).
  void BuildFrameFieldLists(TPJO_Database& db, const std::vector<String>* fieldList, String& selectText,
                            String& orderText);
  // Turns the portal field list (changed in place) into the requested and the distinct list.
  void ResolvePortalFieldList(TPJO_Database& db, std::vector<String>& portalFieldList,
                              std::vector<String>& requested, std::vector<String>& distinct);
  // The frame SQL of a user template (FrameSelectText, ActFrameObjectID) and of user SQL.
  TSDO_SQLCondition GetFrameTemplateSQL(TPJO_Database& db, bool structureOnly);
  TSDO_SQLCondition GetFrameUserSQL(TPJO_Database& db);
  // The steps that adjust a read frame result (object-query types 8-10 and 11, requested columns).
  void AddRegisterFieldsToFrameResult(TPJO_Database& db, TSClass_Table& table,
                                      const std::vector<String>& requested) const;
  void ReadDataSequenceFrameResult(TPJO_Database& db, TSClass_Table& table) const;
  static void RemoveUnrequestedFields(TSClass_Table& table, const std::vector<String>& requested);
  // The parts of the GIS SQL over one project / the whole database; false
  // without an owning query, for user SQL or when the parameters refuse.
  bool GetGISParamsProjekt(TPJO_Database& db, const String& projectID, TSQLGisParams& gisParams,
                           std::vector<String>& realFieldList, bool hideParamDialog, bool useDistinct);
  bool GetGISParamsDatabase(TPJO_Database& db, TSQLGisParams& gisParams, std::vector<String>& realFieldList,
                            bool hideParamDialog, bool useDistinct);
  // Reads the GIS table into table; a query without SELECT or FROM text
  // raises kSQMsgGISNoSQL before anything runs.
  bool GetGISResultTable(TPJO_Database& sourceDB, const String& projectID, TSClass_Table& table,
                         TS_Stavix* stavixColl, bool isDBQuery, bool selectIDOnly);
  // Portal request lines (name=value) of this query: rebuild, field list, parameter values.
  void Portal_CheckBuildQuery(const std::vector<String>& params, TPJO_Database& db);
  void Portal_CheckFieldList(const std::vector<String>& params);
  void Portal_SetQueryParams(const std::vector<String>& params, TPJO_Database& db);

 private:
  // Rebuilds the query as the object-data query of PortalObjectType.
  void PortalBuildObjectQuery(const std::vector<String>& params, TPJO_Database& db);
  bool GetGISParams(TPJO_Database& db, const String* projectID, TSQLGisParams& gisParams,
                    std::vector<String>& realFieldList, bool hideParamDialog, bool useDistinct);
  // The statement with the database owner put in front of the query's tables.
  TSDO_SQLCondition WithDBOwner(const TPJO_Database& db, const TSDO_SQLCondition& statement) const;
  mutable std::recursive_mutex frameMutex_;
  TLoadedSingleQueryResults loadedResults_;

  // Keeps the table lookup in step with the stored definition.
  void SyncTableLookup(TPJO_Database* db) const;
  TSDO_SQLCondition BuilderSQL(TPJO_Database& db, const String* projectID, TSQ_QueryResultType resultType,
                               bool asPreview, bool forSQLExecute);
  TSDO_SQLCondition UserSQLStatement(TPJO_Database& db) const;
  void Execute(TPJO_Database& db, const TSClass_ProjectParams* projectParams, TSQ_ParamsSourceOptions options);

  mutable std::unique_ptr<TSQ_TableLookup> tableLookup_;
};

// Adds the single-query classes with their join templates and user SQL.
void AddQuerySingleQueryClasses();

}  // namespace stavix
