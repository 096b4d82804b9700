// The object query: the stored description of a set of locations or
// measurement points of a project database, with the result of its last run.
// Its single queries run as a union or as a sequence over one project or a
// whole database; a stored group keeps its result objects as its content and
// is never run. The stored part (name, kinds, flags, run state, stored form)
// is the project store's TSClass_SQQueryHeader; this class completes it and
// is registered for the query class in its place.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "model/TS_SQQuery.h"
#include "objectmanager/TS_FavouredQueryLayouts.h"
#include "objectmanager/TS_FavouredQueryURLs.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/SVQ_ExecuteTypes.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_SQConfig.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix {

class TPJO_Database;
class TPJO_PrjDefs;
class TSClass_SVQ_LayerQuery;
class TSClass_DatabaseProject;
class TSClass_PreSelections;
class TSClass_ProjectParams;
class TSClass_StavixObject;
class TSClass_StavixTree;
class TSClass_TableRelations;
class TSClass_StavixTreeNode;

// Result objects per read of the detail checks.
inline constexpr int kSQDetailBlockSize = 50;

// The layer-data work of a location that the bulk operations call.
struct TSQ_LayerDataServices {
  // Search and replace in the location's table and field; returns the
  // number of replacements and sets metReadOnly when write-protected data
  // was met; true in tablesChanged when the tables changed after the
  // recalculation.
  std::function<int(TSClass_StavixObject& location, const String& table, const String& field,
                    const String& toSearch, const String& toReplace, bool withWildCard, bool& metReadOnly,
                    bool& tablesChanged)>
      SearchAndReplace;
  // Recalculates the location's layer summary tables; true when they changed.
  std::function<bool(TSClass_StavixObject& location)> CalculateSummaryTables;
  // The layer-description syntax check of one table of the location: -1
  // when every record passed; its messages are appended to errorLog.
  std::function<int(TSClass_StavixObject& location, const String& tableDescriptor, std::vector<String>& errorLog)>
      CheckSyntax;
  // Computes the NEN 5104 classification of the location's layers.
  std::function<void(TSClass_StavixObject& location)> CalculateNEN;
};
// The location's syntax check, table search and replace, layer summaries
// and NEN 5104 (RegisterLayerDataServices sets the location object's own at
// start-up); unset, a location has no replacement, its tables stay unchanged.
TSQ_LayerDataServices& SQ_LayerDataServices();
// Sets the layer-data services to the location object's operations.
void RegisterLayerDataServices();
// Receives the errors the bulk operations swallow (one text each); unset,
// they go to stderr.
std::function<void(const String& text)>& SQ_OperationLog();

// How the document import stores the files.
enum TImportDocumentsOption : uint8_t {
  tido_Zip = 1,         // pack a stored document
  tido_Overwrite = 2,   // replace a document of the same name
  tido_SaveAsFile = 4,  // store the content in the database (else link the file)
  tido_Depth = 8        // documents and depth ranges from the file names
};
using TImportDocumentsOptions = uint8_t;

// What PrepareAllTemplates adds beside the generated table templates.
enum TBuildQueryTemplateOption : uint8_t {
  bqtop_AddLOCREG = 1,
  bqtop_AddSLQTabs = 2,
  bqtop_AddSystemQueries = 4,
  bqtop_AddUserJoins = 8,
  bqtop_AddUserSQL = 16
};
using TBuildQueryTemplateOptions = uint8_t;

class TSClass_SQQuery : public TSClass_SQQueryHeader, public ISQSingleQueryOwner {
 public:
  static const TS_ClassInfo& StaticClassInfo();
  using inherited = TSClass_SQQueryHeader;

  void InitHelpClassID() override;
  // With a shown configuration: the configuration, the single queries and,
  // outside a comparison, the favoured layouts, the GIS layer configuration
  // and the favoured URLs; otherwise the first single query alone.
  void TreeViewUI_CreateChildNodes() override;

  // --- children (never replaced, only read) ---
  // The requirements, system-execute placement and object-manager options.
  TSClass_SQConfig* QueryConfig() const { return GetChild<TSClass_SQConfig>(5); }
  // The single queries, their sort type and the sequence flag.
  TSClass_SQQueries* Queries() const { return GetChild<TSClass_SQQueries>(6); }
  TSClass_SQResult* QueryResult() const { return GetChild<TSClass_SQResult>(7); }
  TSClass_PreSelections* QuerySelections() const;
  TSClass_FavouredQueryLayouts* FavouredQueryLayouts() const { return GetChild<TSClass_FavouredQueryLayouts>(9); }
  TS_Stavix* EGIS_LayerConfig() const { return GetChild(11); }
  TSClass_FavouredQueryURLs* FavouredQueryURLs() const { return GetChild<TSClass_FavouredQueryURLs>(12); }

  // --- result access ---
  int ObjectCount() const;
  // The result object at the 0-based index.
  TSClass_SQResultObject* ObjectAt(int index) const;
  // One line per result object by the given kind (not the query's own).
  void GetObjectList(TSQ_QueryResultType resultType, std::vector<String>& list) const;
  // Removes the result objects of the project (and location, unless -1) and
  // the projects no longer used; true when something was removed.
  bool DeleteResultObj(const String& projectID, int32_t locationID);
  // A result from object identifiers without SQL (5931 for a malformed one,
  // the entries added before it stay); sets the result kind and Executed.
  void MakeResultFromObjectID(const TPJO_Database& db, const String& objectID, bool clearResult);
  void MakeResultFromObjectIDs(const TPJO_Database& db, const std::vector<String>& objectIDs);
  // A group's projects take the database name.
  void HandleGroupDBName(const String& databaseName);
  // The first project of the result takes a copy of the parameters and every
  // result object the new project id.
  void ChangeGroupProjectParams(const TSClass_ProjectParams& params);

  // --- running ---
  // Runs the single queries of the active list over the project (its
  // database and parameters) or, without one, over the whole database, and
  // collects their result objects. Nothing happens when the query has run
  // (IsExecuted: a group never runs, its result is its content) or the
  // database is not open (no object-type definitions).
  // A union clears the result, runs every single query with the options,
  // sets Executed, sorts the result and clears GetNewParams; a sequence
  // first asks CheckSequenceParams (false: nothing changes), then runs its
  // queries with tsqps_DisableDialog and keeps the order of the first.
  // A cancel flag set between two single queries ends the run with the
  // objects added so far and Executed left false. Errors of a single query
  // pass to the caller the same way.
  void ExecuteQuery(TPJO_Database& db, TSClass_DatabaseProject* project, TSQ_ParamsSourceOptions options,
                    const std::atomic<bool>* cancel = nullptr);
  // Whether a sequence may run: without new parameters asked for, with
  // tsqps_DisableDialog the queries fill their parameters and it runs; else
  // it runs when no sequence query has an open parameter. Otherwise the
  // application's query-sequence event decides, and without one it does not run.
  bool CheckSequenceParams(TPJO_Database& db, TSQ_ParamsSourceOptions options);
  // Sorts the result objects by display name (character codes) by the sort
  // type of the lists; equal names come out in reverse order ascending and
  // keep their order descending.
  void ReSortResultObjects();
  // False for a group, else whether a single query asks for parameters.
  bool HasParams() const;
  // Passes a changed project id to every single query.
  void ChangeQueryPrjID(const String& oldPrjID, const String& newPrjID);
  // The first single query exists and is a user template.
  bool LastSQuerySysTemplate() const;
  // The SQL the first single query ran last; empty without single queries.
  String LastSQueryExecuteSQL() const;

  // --- the single queries' view of their owner ---
  TSQ_QueryResultType OwnerResultType() const override { return GetQueryResultType(); }
  TSQ_QueryType OwnerQueryType() const override { return GetQueryType(); }
  String OwnerTemplateObjID() const override { return TemplateObjID; }
  TSClass_SQResult* OwnerResult() const override { return QueryResult(); }
  int OwnerUnionQueryCount() const override;
  bool OwnerIsFilterStep(const TSClass_SQSingleQuery& query) const override;
  bool OwnerGetNewParams() const override { return GetNewParams; }
  // The parent node kind of the system-execute configuration.
  bool OwnerSysExecuteNodeType(TSQ_QueryParentNodeType& nodeType) const override;

  // --- what the object manager offers on a query node ---
  bool CanDuplicateLoc() const;
  bool CanLocTypeExport(const String& locTypeDesc) const;

  // ==== projects, objects, node offers and standard initialisers
  // ==== (TS_SQQueryOperations.cpp)

  // --- projects and objects of the result (none / false before a run) ---
  // The open project of a result object, or none.
  TSClass_DatabaseProject* ProjektNeeded(const TSClass_SQResultObject& object) const;
  // The register entry of the object's location in its project; none when
  // the query has not run, the project cannot be opened or the location is
  // not registered.
  TPJO_LOCRegInfo* ReadLOCREGInfo(const TSClass_SQResultObject& object, TPJ_LocRegLoadSet load,
                                  TUnitType unitType) const;
  // Loads the object's location into target (register first, then its
  // tables by the two table-type sets) and answers its project; none
  // without a run or an openable project. Errors of the load pass.
  TSClass_DatabaseProject* QLoadStavixObject(const TSClass_SQResultObject& object, TSClass_StavixObject& target,
                                             TUnitType unitType, const TTableTypeSet& loadTabs,
                                             const TTableTypeSet& skipTabs, TObjectLoadOptions options);
  TSClass_DatabaseProject* QLoadStavixObject(const TSClass_SQResultObject& object, TSClass_StavixObject& target,
                                             const TTableTypeSet& loadTabs, const TTableTypeSet& skipTabs) {
    return QLoadStavixObject(object, target, TUnitType::tuc_locreg, loadTabs, skipTabs, 0);
  }
  // The web-map page of the result objects; a location that cannot be
  // read (and every one before a run) is left off the map.
  String GetGoogleMapsHtml(bool& showMessageOnly, std::vector<String>& tempFiles);
  // The display name of a result object rebuilt from its freshly loaded
  // location by the display fields of the single query that added it:
  // LOCID and PRJ_ID from the identifier, every other field from the
  // general data. found tells whether the last field had a value.
  String GetChangedObjectName(const TSClass_SQResultObject& object, TSClass_StavixObject& location,
                              bool& found) const;
  // The single query of this query that added the object; none when it was
  // added otherwise or that query is gone.
  TSClass_SQSingleQuery* SourceQueryOf(const TSClass_SQResultObject& object) const;
  // "[Query]" and the template parameter lines of the first single query,
  // each on a line of its own, and an empty line; empty without single queries.
  String LastSQueryPluginParams(TPJO_Database& db) const;

  // --- what the object manager offers on a query node ---
  // All-objects queries; a location-type query when the system object-type
  // definitions hold its type.
  bool CanCreateLoc() const;
  // Every kind but a location-type query; that one when an exchange-format
  // filter exists for its type (never for "ABDBSEP3").
  bool CanSEPExport() const;
  // Some result object's inventory type keeps its measurement points in the
  // filter or sample register of the database's measurement description.
  bool ObjectsHasFILPRBRegType(const TPJO_Database& db) const;

  // --- standard initialisers ---
  // Replaces all single queries by one template query over the table
  // (conditions on its PRJ_ID and LOCID destinations), with the condition
  // when a field is given and LONGNAME as display field when asked.
  void InitSimpleLocQuery(const String& tableName, const String& conditionField, const String& condition,
                          bool addVisual);
  // Adds a condition to the first or-branch of the first single query
  // (creating the branch); nothing without single queries.
  void AddCondition(const String& conditionField, const String& condition);
  // Appends the user-SQL query of the locations of virtual project pnr over
  // "<prefix>_ZODI_PRJLOC"; visNameField is a column with its leading ".".
  // A prefix or column that is no plain identifier raises the identifier
  // check's error and adds nothing.
  void InitZODIProjectQuery(int32_t pnr, const String& oneTableSetPrefix, const String& visNameField);
  // Appends the template query of the locations created today (PHYSFILE
  // is today's date as YYYYMMDD).
  void InitCreateLocNowQuery(const String& locRegTableName);

  // ==== end of TS_SQQueryOperations.cpp

  // ==== bulk work over the result objects (TS_SQQueryResultOps.cpp)

  // Sets HasINV / HasADC of one result object from its project's database;
  // every error is logged and leaves the flags as set before it.
  void CheckObjectDetailData(TSClass_SQResultObject& object, TSQ_ChkDetailData chk);
  // The same for all result objects, in blocks of kSQDetailBlockSize: one
  // read of MES_MESREG.INVID and one of ADC_ADCLINK.INVID per block, every
  // condition bound. A location has documents only when one of its own
  // (identifier ending in "000") exists. Errors are logged, never raised.
  void CheckAllObjectDetailData(TPJO_Database& db, TSQ_ChkDetailData chk,
                                const std::atomic<bool>* cancel = nullptr);
  // Search and replace in table/field of every result location that is not
  // write-protected; a location with replacements is saved and gets the
  // protocol line "(0003)  <display name>". readOnlyCount counts the
  // write-protected ones. Returns the number of replacements.
  int DoSearchAndReplace(const String& table, const String& fieldName, const String& toSearch,
                         const String& toReplace, const TTableTypeSet& tabSet, std::vector<String>& protocol,
                         int& readOnlyCount, bool withWildCard, const std::atomic<bool>* cancel = nullptr);
  // Checks the layer descriptions (tables of type 2, and those of type 19
  // with records) of every result location; a location with an error is
  // copied into resGroup's result. Returns the number of such locations.
  int CheckSVZSyntax(TSClass_SQQuery& resGroup, std::vector<String>& errorLog,
                     const std::atomic<bool>* cancel = nullptr);
  // Recalculates the layer summary tables of every result location and
  // saves a location whose summaries changed.
  void CALCULATION_LAYERSUM(const std::atomic<bool>* cancel = nullptr);
  // Computes the NEN 5104 classification of every result location and saves
  // it; the number of locations processed.
  int DoCalcNEN(const std::atomic<bool>* cancel = nullptr);
  // Saves the data sequences of every result location that holds packed
  // values unpacked (all records of its table of type 11 written anew).
  void CALCULATION_DSBlobConvert(const std::atomic<bool>* cancel = nullptr);
  // A group's display names and location identifiers from the location
  // register; true when a display name changed. Nothing for other queries.
  bool RefeshGroupObjectNames(const std::atomic<bool>* cancel = nullptr);
  // Exports the layers of the ground descriptions of descriptionTypeDesc
  // ("<descriptor>[:<description type>]") of every result location whose
  // ground-description table is <descriptor> into the table
  // "<prefix>_EXP_<descriptor>" (structure EXPG1GD): the location's rows of
  // earlier runs are deleted first. The descriptor must be a plain
  // identifier; an existing table is made anew only when it has another
  // structure. Nothing without a database.
  void CALCULATION_ExportGroundDescriptions(TPJO_Database* database, const String& descriptionTypeDesc,
                                            const std::atomic<bool>* cancel = nullptr);
  // Runs one operation of the layer query over every result location into
  // the layer-query tables: one SLQ_EXECUTE row under a new SLQ_ID (taken
  // in the transaction that writes the row; the table's unique key refuses an
  // id another run took at the same time, and the run takes the next), its
  // result descriptions, an
  // "SLQEXEC" project definition named by the id (written under the
  // condition prjDefsPool and appended to prjDefs; 2346 when that fails),
  // then the SLQ_LAYER rows of each location of the query's object type.
  // A location left out becomes a remark in resGroup ("LOCTYPE: ",
  // "PREPERR: ", "DUPLIDS: "). Returns the number of remarks.
  int DoSLQ(TPJO_Database& db, const String& prjDefsPool, TPJO_PrjDefs& prjDefs,
            const TSClass_SVQ_LayerQuery& layerQuery, TSVQ_Operation op, int16_t operationID,
            TSClass_SQQuery* resGroup, const String& comment, int32_t opt, uint16_t& slqID,
            const std::atomic<bool>* cancel = nullptr);
  // Writes the classes of the multi-classification of the calculation
  // queryID for the layers of the table layerTableDescriptor of every result
  // location of the layer query's object type into a comma-separated file
  // (header of the column names, fields quoted where needed): per location
  // one row per layer boundary of the first classification (with GMS layout
  // names fit for file names, boundary elevations and a closing row of 99s;
  // otherwise the elevation and the layer's end depth); a class 0 leaves its
  // cell empty and the other classifications fill only existing rows.
  // Returns 0; an empty descriptor writes nothing.
  int DoSLQExportMultiClassification(TPJO_Database& db, const TSClass_SVQ_LayerQuery& layerQuery, int16_t queryID,
                                     const String& fileName, bool useGMSFormat, const String& layerTableDescriptor,
                                     const std::atomic<bool>* cancel = nullptr);

  // Stores or links files as documents of the result locations: a
  // location's files are named by its general-data field (content "." ext
  // among the names of fileList, or with tido_Depth the items the
  // expression cuts from the names, by object name). A document of the same
  // name in the folder docTree (a full folder path; empty: the root) is
  // replaced with tido_Overwrite, else left (3539); a stored document over
  // maxDBSize bytes (0: any size) is left (8329). Documents go into the
  // folder docTree of an existing tree. Counts and one line per document or
  // location go to the protocol, also when an error ends the loop.
  void OBJECTS_ImportDocumentFiles(const String& docName, const String& fileExt, const String& field,
                                   const String& docTree, const String& regEx, const String& docDescriptor,
                                   const std::vector<String>& fileList, std::vector<String>& protocol,
                                   TPJO_Database& database, int64_t maxDBSize, TImportDocumentsOptions options,
                                   const std::atomic<bool>* cancel = nullptr);
  // Copies the assigned columns ("destination=source" lines) of the selected
  // records of importData into the general data of the result locations,
  // matched by objectLink ("location field=import field"). Duplicate link
  // values among the selected records stop it before any location is read
  // (4632, 4633); a link value met at two locations imports the first only.
  // previewOnly writes the protocol and saves nothing.
  void OBJECTS_ImportGeneralData(const TSClass_Table& importData, const String& objectLink,
                                 const String& importDateFormat, const std::vector<String>& importColumns,
                                 std::vector<String>& protocol, bool previewOnly,
                                 const std::atomic<bool>* cancel = nullptr);

  // ==== system-query conditions, further standard initialisers and query
  // ==== templates (TS_SQStandardQueries.cpp, TS_SQQueryTemplates.cpp)

  // A system-execute query whose configuration hangs it under that node kind
  // and whose requirements the database meets.
  bool CheckSysExecuteCondition(TSQ_QueryParentNodeType parentNodeType, const TPJO_Database& db) const;
  // A system template whose requirements the database meets.
  bool CheckSysTemplateCondition(const TPJO_Database& db) const;
  // Sets "show only with results" of the system-execute configuration.
  void SetOnlyIfResultsExists(bool value);

  // Appends the template query of the locations of the object type over
  // the location register "<prefix>_LOC_LOCREG" (all locations for an
  // empty type), shown by LONGNAME.
  void InitLocTypeQuery(const String& locType, const String& oneTableSetPrefix);
  // Appends the template query of the measurement points of the inventory
  // type (all points for an empty type) kept in the register of regTyp
  // (1 location, 2 filter, 3 sample register); the inventory type is bound
  // into its LIKE pattern.
  void InitInvTypeQuery(const String& invType, int32_t regTyp, const TPJO_Database& db);
  // Makes the single query a template query over the location register.
  static void InitLocRegQuery(TSClass_SQSingleQuery& single, const TPJO_Database& db);
  // Appends the joined query of the locations classified by the layer-query
  // run (its layers with a result sign only, when asked).
  void InitSLQQuery(uint16_t slqID, bool withResID);

  // Frees the templates and builds them anew for the database: the location
  // or measurement-point templates of every object type, table and data
  // type under "Standard templates", and by the options the all-objects,
  // user-join, user-SQL and system-configuration templates. The tree is
  // emptied first; its nodes carry the templates as their data.
  void PrepareAllTemplates(TPJO_Database& db, TSClass_StavixTree& tree, TBuildQueryTemplateOptions options);
  // The table and data-type templates of the result kind under groupNode.
  void GenerateJoinTableTemplates(TPJO_Database& db, TSClass_StavixTree& tree, TSClass_StavixTreeNode* groupNode,
                                  TSQ_QueryResultType resultType);
  // The first template of the object type and table type (and table or
  // data-type descriptor, unless empty), texts ignoring case; none when
  // there is none.
  TSClass_SQSingleQuery* FindObjectDataQueryTemplate(const String& objectDescriptor,
                                                     const String& objectTableDescriptor, int32_t objectDataType) const;
  // The FROM text of a template's relations: each main table LEFT JOINed
  // to the one before it, a level-1 table INNER JOINed to the first, a
  // level-2 or level-3 table INNER JOINed on the key of the one before it
  // or, for level 2 with fromLocReg, of the location register (message
  // 60900 naming the object type when the relations hold none).
  static String TemplateJoinText(const TSClass_TableRelations& relations, bool fromLocReg, const String& objectType);
  // The templates of the last PrepareAllTemplates, in the order they were made.
  TSClass_SQSingleQueries* AllTemplates() const { return FAllTemplates.get(); }

  // ==== end of system-query conditions, initialisers and templates

 protected:
  void InitQueryChild(uint8_t ident) override;
  void FreeRuntimeFields() override;

 private:
  // Run-time templates (never stored); their parent is this query.
  StavixPtr<TSClass_SQSingleQueries> FAllTemplates;
};

// Registers the object query in place of its stored part, with its lists.
void AddQueryObjectQueryClasses();
// Registers the classes and fills the project store's query hooks that need
// the single queries (the conditions' project id).
void RegisterQueryObjectQueryServices();

}  // namespace stavix
