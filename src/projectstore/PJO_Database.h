// The project database: a database object that knows the system tables of a
// project, its own copy of the object-type definitions and the structures of
// the tables it found in the database.
//
// This unit holds the table checks of the project: the system tables checked
// in their fixed order when a project database is opened or created (with the
// column upgrade of the location register), the data tables of an object type
// checked the first time objects of that type are used, and the database
// version recorded in the version table.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "core/TS_OBJ.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/ADC_Services.h"
#include "projectstore/PJO_PrjDefs.h"
#include "projectstore/SDO_BAS.h"

namespace stavix {

class TPJO_LocationObject;
class TSClass_ObjectTypeDefinitions;
class TSClass_StringList;
class TSClass_Table;
class TSClass_TableStructure;
class TSClass_TableStructures;
class TSClass_UserRights;

// The highest database version this program works with.
inline constexpr int32_t kPJODatabaseVersionMax = 4;
// INFO_TYPE and INFO_DEF of the version row of the version table.
inline constexpr int32_t kPJOInfoTypeDBVersion = 1;
inline constexpr const char16_t* kPJOInfoDefDBVersion = u"Database version";

// Options of the registration of an object type in a project.
enum class TObjectTypeRegisterOption : uint8_t {
  otrop_MustExist = 1,
  otrop_WithoutLoadingDictionaries = 2,
  otrop_LoadTabsDictionaries = 4
};
using TObjectTypeRegisterOptions = uint8_t;  // the bits of TObjectTypeRegisterOption
inline bool HasOption(TObjectTypeRegisterOptions set, TObjectTypeRegisterOption o) {
  return (set & uint8_t(o)) != 0;
}

class TPJO_Database;

// What the registration of an object type uses of the object-type
// installation, the dictionaries, the user rights and the system library.
// The interim answers are stated with each hook.
struct TPJO_ObjectTypeServices {
  // Checks the installation of an object type in a schema (the dictionaries
  // area registers the schema's check). Unset: nothing is checked.
  std::function<void(TSClass_ObjectTypeDefinitions& schema, const String& objectType)> CheckInstallObjectType;
  // Adds an object type of the source to a schema (the dictionaries area
  // registers the schema's installation). Unset: the type and the structures
  // the schema lacks are copied under the schema's lock.
  std::function<void(TSClass_ObjectTypeDefinitions& schema, const TSClass_ObjectTypeDefinitions& source,
                     const String& objectType)>
      AddObjectType;
  // Loads the dictionaries of an object type for a project database (the
  // dictionaries area registers it). Unset: none are loaded.
  std::function<void(TPJO_Database& db, const String& objectType, const std::vector<String>& tablesToLoad,
                     const std::vector<String>& tablesToSkip, bool withTableDictionaries)>
      LoadObjectTypeDictionaries;
  // The object-type definitions of the system library.
  // Set by the program at start-up; unset, there is none.
  std::function<TSClass_ObjectTypeDefinitions*()> SystemObjectTypeDefinitions;
  // Applies the user rights' table options of the project to its schema;
  // when unset, the project's own rights are applied.
  std::function<void(TPJO_Database& db)> ApplyUserRightTableOptions;
};
// The process-wide services (registered at start-up).
TPJO_ObjectTypeServices& PJO_ObjectTypeServices();

// --- display objects of documents ---
// What the preparation of documents for display uses of the graphic areas.
struct TPJO_DocumentDisplayServices {
  // The picture shown for a document's content (ADC_DATA): a metafile
  // picture, or a raster picture of the format the document's type names.
  // Raises when the content cannot be read. Unset, an information object
  // (message 2861) stands for the picture.
  std::function<std::unique_ptr<TADCPreparedData>(const TADCObject& doc, bool metafile)> CreatePicture;
  // Prepares a loaded layout or graphic file (class id 135) for drawing.
  // Unset, the loaded document is shown as it was read.
  std::function<void(TS_Stavix& graphic)> PrepareGraphicDisplay;

  // --- GIS map documents (class id 684), registered by the maps area ---
  // Loads the map document of the document's content (ADC_DATA) and
  // prepares it for drawing with the document (its map view is
  // doc.ADC_EGISMapInfo); the answer is a TADCPreparedObject holding the
  // map. Raises when a layer could not be created (4957). Unset, an
  // information object (message 2861) stands for the map.
  std::function<std::unique_ptr<TADCPreparedData>(TADCObject& doc)> PrepareEGISMap;
  // Rewrites the document links inside a map document's content (unzipped)
  // by the change record of a copy. Unset, map documents are copied as stored.
  std::function<void(TMemoryStream& content, const TSClass_DocumentLinksChangeInfo& change)> ChangeEGISMapLinks;
  // Draws a prepared map with the document's map view; the target comes back
  // narrowed to the map's area. Unset, nothing is drawn (false).
  std::function<bool(TS_Stavix& map, gfx::DeviceContext& dc, TRect& target, const TRect& clip, int32_t resolution,
                     TADC_EGISMapInfo& info)>
      DrawEGISMap;
  // A rounded step for about N intervals of a length, in ten-thousandths of
  // the length's unit (the map scale of a map view). Unset, the unrounded
  // length x 10000 / N.
  std::function<double(int32_t intervals, double length)> NiceGridStep;
  // Produces the web map of the map document in the file mapFile, its
  // query layers reading db, with the web-map template of the file
  // templateFile into tempFolder, its links naming serviceLink and webSite;
  // the answer lists the full names of the files written, the page first.
  // Unset, no web map is produced (empty).
  std::function<std::vector<String>(TPJO_Database& db, const String& mapFile, const String& templateFile,
                                    const String& tempFolder, const String& serviceLink, const String& webSite)>
      ProduceWebMap;

  // --- drawing of prepared documents into a device context ---
  // The four hooks below are registered by the graphics area's picture
  // services (unset: pictures and texts draw nothing, no picture size is known).
  // A prepared picture (metafile or raster picture) into the target, fitted
  // with fit; false when the data is no picture.
  std::function<bool(const TADCPreparedData& picture, gfx::DeviceContext& dc, const TRect& target, bool fit)>
      DrawPicture;
  // Width and height of a prepared raster picture; false for anything else.
  std::function<bool(const TADCPreparedData& picture, int32_t& width, int32_t& height)> PictureSize;
  // A text word-wrapped into the target.
  std::function<void(gfx::DeviceContext& dc, const TRect& target, const String& text)> DrawInfoText;
  // The rectangle filled white.
  std::function<void(gfx::DeviceContext& dc, const TRect& target)> FillWhite;
  // A prepared layout or graphic (class id 135) through its drawing with
  // the keep-aspect option; true when it drew. Registered by the layouts
  // area's graphic document display (unset: nothing is drawn).
  std::function<bool(TS_Stavix& graphic, gfx::DeviceContext& dc, const TRect& target, const TRect& clip,
                     int32_t resolution, bool keepAspect)>
      DrawGraphic;
};
// The process-wide services (registered at start-up, read afterwards).
TPJO_DocumentDisplayServices& PJO_DocumentDisplayServices();
// --- end of display objects of documents ---
// Adds an object type of the source with the structures the schema lacks
// to a project database's schema (through the installation when one is
// registered), under the schema's lock: requests that look the schema up
// meanwhile see the type either whole or not at all, and two requests that
// add the same type add it once.
void PJO_AddObjectTypeToSchema(TSClass_ObjectTypeDefinitions& schema, const TSClass_ObjectTypeDefinitions& source,
                               const String& objectType);

// Message id of the error of a rights table without its seven columns.
inline constexpr uint16_t kPJOMsgRightsColumns = 60261;  // "The rights table %s has fewer than seven columns."

// What the user rights and the plug-in parameters use of the measurement
// description and the solution packages. The interim answers are stated
// with each hook.
struct TPJO_RightsServices {
  // Applies the data-type options of the rights (type 2) to the project's
  // measurement description (registered by the measurement tables; without
  // them no data-type options are applied).
  std::function<void(TPJO_Database& db, const TSClass_UserRights& rights)> SetDataTypeOptions;
  // The active solution package: true with its name and version. Nothing
  // in this system installs a solution package, so none is active and the
  // hook stays unset (false).
  std::function<bool(String& solutionName, String& solutionVersion)> ActiveSolution;
};
// The process-wide services (registered at start-up).
TPJO_RightsServices& PJO_RightsServices();

// What opening a project database uses of the measurement description, the
// application root and the configuration. The interim answers are stated
// with each hook.
struct TPJO_OpenServices {
  // Loads the measurement description stored in the database. Set by the
  // measurement area at start-up; unset, nothing is loaded.
  std::function<void(TPJO_Database& db)> LoadMeasurementDescription;
  // True when the database's measurement description has a data type.
  // Set by the measurement area at start-up; unset, false.
  std::function<bool(const TPJO_Database& db)> HasDatTypes;
  // True when every data type the condition list names exists in the
  // database's measurement description. Set by the measurement area at
  // start-up; unset, true when the list names no data type, false otherwise.
  std::function<bool(const TPJO_Database& db, const TSClass_StringList& conditions)> DataTypeConditionsHold;
  // The database-open event of the application root. Set by the
  // application root; unset, nothing is called.
  std::function<void(const String& databaseName)> DatabaseOpened;
  // The main configuration file that names the configured databases.
  // Set by the program at start-up; unset, the name is empty (the
  // database's own settings file is read).
  std::function<String()> MainConfigFileName;
};
// The process-wide services (registered at start-up).
TPJO_OpenServices& PJO_OpenServices();

class TSClass_ProjectParams;
class TSClass_SQQueryHeader;
enum class TSQ_QueryExecuteType : uint8_t;
enum class TSQ_QueryResultType : uint8_t;

class TPJO_Database : public TSDOBASDatabase {
 public:
  TPJO_Database(TSDO_DataBaseType databaseType, const String& databaseName);
  ~TPJO_Database() override;

  // --- life ---
  // Empties every definition read from the database.
  void ResetParams();
  // Resets the definitions, then closes the connection.
  void SDO_CloseDataBase() override;
  // Opens the configured database (or the Access file when one is named),
  // checks its system tables and version and loads its definitions;
  // nothing when it is open already. A failure after the connection was
  // made closes it again.
  void StavixOpen(bool skipLogin, const String& accessFileName);

  // --- rights from the status flag ---
  bool IsReadOnly() const { return StatusBit(0); }
  bool OnlyQuerys() const { return StatusBit(1); }
  bool OnlyQuerysAndLocs() const { return StatusBit(2); }
  bool CanCopyProject() const { return !StatusBit(3); }
  bool AllowDatTypMan() const { return !StatusBit(4); }
  bool CanProjectCreateDelete() const { return !StatusBit(5); }
  bool LocDataReadOnly() const { return IsReadOnly() || OnlyQuerys(); }
  bool ADCReadOnly() const { return IsReadOnly() || OnlyQuerys(); }
  bool CanAddLoc() const { return !LocDataReadOnly() && !OnlyQuerysAndLocs(); }
  bool CanDeleteLoc() const { return !LocDataReadOnly() && !OnlyQuerysAndLocs() && !LocCreateDOZA(); }
  bool CanDupLoc() const { return CanAddLoc() && !LocCreateDOZA(); }
  bool AllowPrjCreate() const { return !IsReadOnly() && !OnlyQuerys() && !OnlyQuerysAndLocs() && CanProjectCreateDelete(); }
  bool AllowPrjDelete() const { return AllowPrjCreate(); }
  bool HasDatTypes() const;
  void SetReadOnly();

  // --- location procedures ---
  bool LocCreateDOZA() const;
  bool LocEditDORA() const;
  bool LocEditLRLP() const;
  bool LocEditZURUV() const;

  // --- regional services (PJO_DatabaseRegional.cpp) ---
  // The terrain height at the point from the configured statement
  // ZURUVGetHoehe (each "%s" binds x, then y; both must be finite numbers,
  // "," read as "."): the first value of the first row rounded to 2
  // decimals, -2001 without a row. A value below -2000 is the procedure's
  // error code: errorMessage is set from 2787 and the code's message.
  // Without the statement 5607.
  double ZURUV_GetHoehe(const String& x, const String& y, String& errorMessage);
  // The cadastral district at the point from ZURUVGetGemarkung (bound as
  // above); 9137 without a row, 5607 without the statement.
  String ZURUV_GetGemarkung(const String& x, const String& y);
  // The configured statement with x and y bound in place of its two "%s"
  // ("%%" stands for "%"); any other format item, a missing "%s" or a
  // coordinate that is no finite number raises. Linear in the statement.
  static TSDO_SQLCondition ZURUV_BindStatement(const String& statement, const String& x, const String& y);
  // The geothermal profile at the point of the parameters (a
  // TSClass_VOZEGeothermic) into the destination location; the maps area
  // registers the calculation at start-up (without it 5607 names it).
  using TVOZECalculation = std::function<void(TPJO_Database& db, const TS_Stavix& parameters,
                                              TPJO_LocationObject& destination)>;
  static TVOZECalculation& VOZE_Calculation();
  void VOZE_CalculateGeothermic(const TS_Stavix& parameters, TPJO_LocationObject& destination);
  // The database's layers are kept in the tables of the ZORIDO data scheme.
  bool LocLoadZORIDO() const;

  // --- object manager ---
  bool SOM_AddDBQueries() const;
  bool DetailsInObjectManager() const;
  bool EmptyDatabase() const;

  // --- SQL conditions (the values are bound, never spliced into the text) ---
  // "(PRJ_ID = <id>)".
  static TSDO_SQLCondition GetSQLPrjID(const String& projectID);
  // "(PRJ_ID = <id>) AND (LOCID = <location id>)".
  static TSDO_SQLCondition GetSQLPrjIDLOCID(const String& projectID, int32_t locationID);
  // The LIKE pattern of every inventory id of a location: the project id,
  // the location id as four digits and six single-character wildcards.
  String GetSQLINVIDJoker(const String& projectID, int32_t locationID) const;

  // --- tables of a structure (the caller owns the table; none when missing) ---
  StavixPtr<TSClass_Table> CreateTableFromDatabaseStr(const String& descriptor) const;
  StavixPtr<TSClass_Table> CreateTableFromSystemStr(const String& descriptor) const;

  // --- information ---
  // Appends the values of table.field (table without pool and prefix) to
  // the list, ordered by the field; returns their count.
  int INFO_GetValueList(const String& projectID, const String& pool, std::vector<String>& valueList, bool distinct,
                        const TSDO_SQLCondition& condition, const String& tableAndField);
  bool INFO_ObjektHasRecords(const String& table, const String& field, const TSDO_SQLCondition& condition);
  bool INFO_LocationHasINV(const String& projectID, int32_t locationID);
  bool INFO_MesPointHasINV(const String& invID);
  bool INFO_LocationHasADC(const String& projectID, int32_t locationID);
  bool INFO_MesPointHasADC(const String& invID);
  bool INFO_ProjektHasADC(const String& projectID);
  bool INFO_DataBaseHasADC();
  bool INFO_CheckConfigConditions(const TSClass_StringList& conditions) const;

  // --- system tables ---
  // Checks one system table (pool such as "LOC_", descriptor of its system
  // structure) and caches the structure found in DatabaseStructures.
  void TABLES_CheckSystemTable(const String& pool, const String& descriptor, TDDLAction action,
                               TCheckTableOptions options);
  // All system tables in their fixed order; a new database is created and
  // gets version 1, an existing one has its version table read.
  void TABLES_CheckSystemTables(bool prepareNewDatabase);
  // Adds the column EPSG to the cached location register and the database
  // table when the cached structure lacks it; true when it was added.
  bool TABLES_NeedAppendLOCREGStructure();
  // Creates the system tables when the database holds no table yet.
  void TABLES_UniquePrepareDatabase();

  // --- data tables of an object type ---
  void TABLES_CheckObjectTypeTables(const String& objectType, const String& pathRoot, bool appendPrjID);
  void TABLES_CheckObjectTypeLOCTables(const String& objectType);
  void TABLES_CheckObjectTypeADCTables(const String& objectType);
  TSClass_TableStructure* TABLES_GetHeadTabStructByOTDescriptor(const String& objectType) const;

  // --- database version ---
  void SYSINFO_WriteDBVersion(int32_t version);
  void SYSINFO_ReadTable();
  void SYSINFO_CreateTable();
  void SYSINFO_ResetTable();
  void SYSINFO_CheckDBVersion();

  // --- object types of the project ---
  // Fills DatabaseOTD from the four object-type system tables whose names
  // start with pathRoot.
  void LOCTYPE_LoadSystemData(const String& pathRoot, bool callFromLTPCreator);
  void LOCTYPE_LoadSystemDataStavixDB();
  bool LOCTYPE_IsInDatabase(const String& objectType);
  // Writes the rows of an object type of the source definitions (its type,
  // its table list, and the structures of tables new to the project).
  void LOCTYPE_AddToDatabase(const String& objectType, TSClass_ObjectTypeDefinitions& source);
  // Makes the object type known to the project: read again from the
  // database when it holds it, otherwise written from the source (or the
  // system library); true when the loaded definitions lacked it before.
  bool LOCTYPE_Register(const String& objectType, TSClass_ObjectTypeDefinitions* source,
                        TObjectTypeRegisterOptions options, const std::vector<String>& tablesToLoad = {},
                        const std::vector<String>& tablesToSkip = {});
  // Rewrites the inventory ids of the object type OENRMLOC stored in the
  // older 13-character form (ten characters and "000") to the ten
  // characters followed by "BRG000".
  void LOCTYPE_CorrectOENRMLOC();
  // True when the project defines a calculation-module result object type.
  bool LOCTYPE_HasTolvanObjects() const;

  // The positions of PARSMPID and STAVIXGUID in the cached register
  // structure MESREG, -1 when the column or the structure is missing.
  void MEASUREMENTS_FindMESREGExtensionFields();

  // --- user rights ---
  // Loads the rights of the group ALLUSERS and of the object owner and
  // applies them: table options, data-type options, database settings.
  void USERRIGHTS_Check(bool emptyDatabase);
  // Fills FUserRights from the rights table (nothing for an empty database
  // or a database without the table): the rows of ALLUSERS first, then
  // those of the object owner.
  void USERRIGHTS_LoadFromDatabase(bool emptyDatabase);
  // Applies the rights of type 5 (status flag word) and 6 (project-list
  // data source); a later right of a type overrides an earlier one.
  void USERRIGHTS_CheckDBConfig();
  // The option word of the project: the number after "=" of the first right
  // of type 7 whose value before "=" is the project id, otherwise the given
  // word.
  int32_t USERRIGHTS_CheckProjectConfig(const String& projectID, int32_t projectOptions) const;
  bool USERRIGHTS_IsHiddenMethod(int32_t methodID) const;
  bool USERRIGHTS_IsUserMethod(int32_t methodID) const;
  // The value of the first right of type 10, empty when there is none.
  String USERRIGHTS_GetLabParams() const;
  // Applies the table options of the rights to DatabaseOTD.
  void USERRIGHTS_ApplyTableOptions();
  TSClass_UserRights* FUserRights() const { return userRights_.get(); }

  // --- layer-query tables ---
  // Checks the three layer-query tables unless the database is empty;
  // every error is ignored (HasSLQTabs then stays false).
  void LAYERQUERIES_CheckTables(bool emptyDatabase);
  // Runs the action on the three tables and caches their structures.
  void LAYERQUERIES_PrepareTables(TDDLAction action);
  // Gives the table a unique index of that name over the columns when it
  // has none, in a transaction of its own (a savepoint in an open one).
  // When the index cannot be made (rows already share a key, a read-only
  // database, another writer made it meanwhile) the table stays as it is.
  void TABLES_UniqueIndexNeeded(const String& table, const String& index, const std::vector<String>& columns);
  // A new table with every row of the executed queries; none when their
  // structure is not cached.
  StavixPtr<TSClass_Table> LAYERQUERIES_GetExecutedQueries();
  // Deletes one run from the three tables.
  void LAYERQUERIES_DeleteExecutedQuery(int32_t layerQueryID);

  // --- plug-in parameters ---
  // Appends the parameter text of a report plug-in to the list.
  void PLUGIN_GetParams(std::vector<String>& params, const std::vector<String>& objectIDs,
                        const String& moduleName) const;

  // --- location register ---
  // The next unique ten-digit location number after the greatest inventory
  // id of the register, split into its project id (six digits) and location
  // id (four digits); the location ids 0 and 9999 are skipped.
  // The project whose defaults of the object type were made current last (guarded).
  String LOCDEF_LastLoadedID(const String& objectType) const;
  void LOCDEF_SetLastLoadedID(const String& objectType, const String& projectID);

  int64_t LOCATION_GetFreeUniqueID(String& projectID, int32_t& locationID);
  // The object type of the location; empty when it has no register row.
  String LOCATION_GetObjectTypeDesc(const String& projectID, int32_t locationID);
  // The coordinates of the location with the inventory id (0 when missing).
  void LOCATION_GetCoords(const String& invID, double& x, double& y);
  // Appends the register rows of the ids to the table, read in batches of
  // 50 ids from the FROM text (a table or register join built by this
  // program) with the field list; the inventory-id column is prefix + INVID.
  void LOCATION_ReadREGInfo(const std::vector<String>& invIDs, const String& fromText, const String& fieldList,
                            const String& invIDColumnPrefix, TSClass_Table& result);
  // Sets the entry of each id of the list to "id=display name": the long
  // name of a location (kind 0), or "SHORTNAME : INVNAME (from - to unit)"
  // of a filter or sample entry (any other kind).
  void LOCATION_ReadREGNames(uint8_t objectKind, std::vector<String>& invIDs);
  // The stored data-sequence text of a location: the first entry of the zip
  // archive in the column SNDDATA, as 8-bit text; empty when there is none.
  String LOCATION_ReadDataSequenceBlob(const String& projectID, int32_t locationID, int32_t dataSeqID,
                                       const String& registerDescriptor);
  // Archive and registration numbers of the head table (descriptor without
  // "LOC_"); the location with the inventory id never finds itself.
  int32_t LOCATION_GetNextARNUM(const String& headTable, const String& invID, const String& tk25,
                                const String& arfach);
  bool LOCATION_HasARNUM(const String& headTable, const String& invID, const String& tk25, const String& arfach,
                         int32_t arnum);
  bool LOCATION_HasENWNR(const String& headTable, const String& invID, const String& registrationNumber,
                         int32_t runningNumber);
  // True when another location has the coordinates; longName is its long name.
  bool LOCATION_HasDuplicateCoordinates(const String& invID, double x, double y, String& longName);
  // --- project manager ---
  // The table that lists the projects of the database (no table-set prefix).
  static constexpr const char16_t* kPrjMgrTableName = u"LOCPRMGR";
  // The project id given when the clock cannot be read.
  static constexpr const char16_t* kPrjMgrFallbackPrjID = u"030164";

  // What the project manager uses of the dictionaries and the measurement
  // data. The interim answers are stated with each hook.
  struct TPrjMgrServices {
    // True when the dictionary registration has an entry of the descriptor.
    // Set by the program at start-up; unset, no entry is known (the project
    // manager has no extension columns unless the configuration asks for them).
    std::function<bool(const String& descriptor)> HasDictionaryRegistrationItem;
    // Deletes the measurement data of a project (inventory ids that begin
    // with the project id, then its measurement register rows). Set by the
    // measurement area at start-up; unset, there is nothing to delete.
    std::function<void(TPJO_Database& db, const String& projectID)> DeleteProjectMeasurements;
  };
  // The process-wide services (registered at start-up).
  static TPrjMgrServices& PRJMAN_Services();

  // One entry of the project history split into its parts.
  struct TPJ_MiniPrjParam {
    int32_t PrjType = 0;
    String DBName;
    String PrjIdent;
    String PrjName;
  };

  // True when the structure of the project manager is known; otherwise
  // checks the table against the built-in structure (with the columns found
  // appended) and keeps that structure. Never raises.
  bool PRJMAN_CheckProjectManager();
  // True when the project manager carries the extension columns of the
  // geotechnical project data. Never raises.
  bool ZERUVOProjectManager();
  // Makes sure the project-manager table exists (created with STAVIXGUID).
  void PRJMAN_Prepare();
  // The table that holds the project list; empty for none.
  String PRJMAN_CheckProjectListSource();
  // Raises 1986 when the project id is taken (every error with 1987 added).
  void PRJMAN_PrjIdExist(const String& projectID);
  // True when the database holds the project: its project list (the project
  // manager, or the configured project-list source) or its location register
  // names the id. A database with unique location ids holds every id (its
  // projects are virtual); a database without system tables holds none.
  bool PRJMAN_HoldsProject(const String& projectID);
  // True for six characters "A" to "Z" or "0" to "9".
  static bool PRJMAN_IsValidPrjID(const String& projectID);
  // Checks and fills the parameters of a new project (id generated when
  // empty; values: the six extension values, used in the extended project
  // manager); false with the reason in errorText. Writes nothing.
  bool PRJMAN_PrepareProjectParams(class TSClass_ProjectParams& params, const String& projectID, const String& name,
                                   const String& author, const String& alias, const std::vector<String>& values,
                                   bool imperialUnits, String& errorText);
  // A new project id from the clock.
  static String PRJMAN_GeneratePrjID();
  // The project id of a number of seconds since 01.01.2005: base 35, least
  // significant digit first, cut and padded with "0" to six characters.
  static String PRJMAN_PrjIDFromSeconds(int64_t seconds);
  // Inserts, updates or deletes the project's row of the project manager.
  void PRJMAN_HandleProjectParams(TExeCmdAction action, const class TSClass_ProjectParams& params);
  // Appends the projects of the project-manager table (hidden ones and those
  // already listed skipped); ignoreCondition leaves out "ProjectListWhere".
  void PRJMAN_GetTableData(class TSClass_ProjectList& list, bool ignoreCondition);
  // The project list as the user sees it ("ShowProjectList" unless ignored).
  void PRJMAN_ReadProjectList(class TSClass_ProjectList& list, bool ignoreSetting, bool ignoreCondition);
  // The per-database settings of the project list.
  int32_t RegGetPrjOrder() const;
  int32_t RegGetPrjVis() const;
  String RegGetPrjWhere() const;
  String RegGetPrjVisDef() const;
  // The caption of a project in the object manager.
  String GetSOMNodeText(const class TSClass_ProjectParams& params) const;
  // Deletes the project and everything in it, in one transaction: a failure
  // leaves the project as it was and raises 2032.
  void PROJECT_Delete(const class TSClass_ProjectParams& params);
  // Deletes the measurement data of the project (through the services).
  void MEASUREMENTS_DeleteProject(const String& projectID);
  // Splits a project-history entry "type,database,id,name".
  static void ReadMiniPrjParam(const String& entry, TPJ_MiniPrjParam& out);

  // --- project definitions ---
  // Appends the headers of the definitions of the project (owner-filtered
  // unless allOwners is set) to the list.
  void PRJDEF_LoadInfo(const String& projectID, const TSDO_SQLCondition& extraCondition, bool allOwners,
                       TPJO_PrjDefs& list);
  // The database's own definitions into DatabaseDEF; errors are ignored.
  void PRJDEF_LoadDatabaseDEFs();
  // The default location query of the object type (all objects for an
  // empty type), found in or added to the list; none when it is not shown.
  TPJO_PrjDefObj* PRJDEF_CreateObjectTypeQuery(TPJO_PrjDefs& list, const String& objectType);
  // The default measurement-point queries of the object type's inventory types.
  void PRJDEF_CreateInvTypeQueriesForObjectType(TPJO_PrjDefs& list, const String& objectType);

  // The actions of PRJDEF_HandleData (any other value deletes).
  static constexpr int32_t kPrjDefInsert = 1;
  static constexpr int32_t kPrjDefUpdate = 2;
  static constexpr int32_t kPrjDefDelete = 3;
  // Message id of the error of a database without the definitions table's structure.
  static constexpr uint16_t kPrjDefMsgNoStructure = 60391;  // "The database %s holds no structure of the table %s."
  // What the project definitions use of the query area. The interim
  // answers are stated with each hook.
  struct TPrjDefQueryServices {
    // Makes the query the location query of the object type (all objects
    // for an empty type) with the database's table-set prefix (registered
    // by the query area; unset, the query keeps its header only).
    std::function<void(TSClass_SQQueryHeader& query, const String& objectType, const String& tableSetPrefix)>
        InitLocTypeQuery;
    // Makes the query the measurement-point query of the inventory type
    // (registered by the query area; unset, the query keeps its header only).
    std::function<void(TSClass_SQQueryHeader& query, const String& invType, int32_t registerType, TPJO_Database& db)>
        InitInvTypeQuery;
    // A copy of the system query that replaces the default query of that
    // name and result type, or none (registered by the query area).
    std::function<StavixPtr<TSClass_SQQueryHeader>(TPJO_Database& db, TSQ_QueryResultType resultType,
                                                   const String& name)>
        FindReplaceDefaultQuery;
    // Sets the flag 3 (hide empty types) of the query's system-execute
    // configuration (registered by the query area; unset, nothing is set).
    std::function<void(TSClass_SQQueryHeader& query)> SetHideEmptyTypes;
    // Replaces the project id in the query's conditions (registered by the
    // query area; unset, the query is left unchanged).
    std::function<void(TSClass_SQQueryHeader& query, const String& oldID, const String& newID)> ChangeQueryPrjID;
    // Gives the group's objects the project parameters (registered by the
    // query area; unset, the group is left unchanged).
    std::function<void(TSClass_SQQueryHeader& group, const TSClass_ProjectParams& params)> ChangeGroupProjectParams;
    // Removes the object from the group; true when the group changed
    // (registered by the query area; unset, no group changes).
    std::function<bool(TSClass_SQQueryHeader& group, const String& projectID, int32_t locationID)> DeleteResultObj;
  };
  static TPrjDefQueryServices& PRJDEF_QueryServices();
  // An inventory type of a measurement description.
  struct TPrjDefInvType {
    String Property2;     // "????????" marks an unset type
    String DisplayName;   // in the user-interface language
    int32_t RegisterType = 0;
  };
  // What the project definitions use of the measurement descriptions.
  struct TPrjDefMeasurementServices {
    // Looks the inventory type up in the database's measurement description
    // and, with withSystem, then in the system's; false when unknown. Set
    // by the measurement area at start-up; unset, every type is unknown.
    std::function<bool(const TPJO_Database& db, const String& invType, bool withSystem, TPrjDefInvType& info)>
        FindInvType;
  };
  static TPrjDefMeasurementServices& PRJDEF_MeasurementServices();

  // The next free definition id of the table (advances LastPrjDefObjID).
  int32_t PRJDEF_GetFirstFreeID();
  // False for a system definition unless the object owner is the
  // system-query owner.
  bool PRJDEF_CanModify(const TPJO_PrjDefObj& definition) const;
  // Insert (kPrjDefInsert) or update (kPrjDefUpdate) the row of the
  // definition with its query, or delete the row (any other action); a
  // deleted definition is freed when the list holds it (the reference then
  // becomes null). A default query (id -1) is never written.
  void PRJDEF_HandleData(int32_t action, const String& projectID, TPJO_PrjDefs* list, TPJO_PrjDefObj*& definition);
  // Inserts a new definition under the next free id, taken in the
  // transaction that writes its row; when another writer took that id first
  // (the row key of project and id refused the row), under the next one.
  // The definition's id is the one it was stored under.
  void PRJDEF_InsertUnderFreeID(const String& projectID, TPJO_PrjDefObj& definition);
  // Loads the definition's query from its row (for the query stream
  // identifier; any other identifier loads nothing).
  void PRJDEF_LoadData(const String& projectID, TPJO_PrjDefObj& definition, const String& streamIdentification);
  // Copies the stored queries and groups of the list into the destination
  // project; project ids and parameters change only across projects.
  void PRJDEF_CopyDEFs(TPJO_PrjDefs& definitions, TPJO_Database& destination, const String& destinationProjectID,
                       const String& sourceProjectID, const TSClass_ProjectParams* destinationProjectParams);
  // Copies the database's own definitions into the destination database.
  void PRJDEF_CopyDatabaseDEFs(TPJO_Database& destination);
  // The default measurement-point query of the inventory type, found in or
  // added to the list; none when it is not shown.
  TPJO_PrjDefObj* PRJDEF_CreateInvTypeQuery(TPJO_PrjDefs& list, const String& invType);
  // All default queries: all objects, each object type, each inventory type
  // (sorted by display name).
  void PRJDEF_CreateDefaultProjectQueries(const String& projectID, TPJO_PrjDefs& list);
  // A new stored, empty query or group of the project, appended to the list.
  TPJO_PrjDefObj* PRJDEF_AddQuery(TSQ_QueryExecuteType executeType, TSQ_QueryResultType resultType,
                                  TPJO_PrjDefs& list, const String& projectID, const String& name);
  // A new stored query with the content of the given one.
  TPJO_PrjDefObj* PRJDEF_AddQuery(const TSClass_SQQueryHeader& query, const String& projectID, TPJO_PrjDefs& list);
  TPJO_PrjDefObj* PRJDEF_AddDatabaseQuery(TSQ_QueryExecuteType executeType, TSQ_QueryResultType resultType,
                                          const String& name);
  // Removes a deleted object from the groups of its project and of the
  // database (only the database's for location id -1).
  void PRJDEF_DeleteObjectsInGroups(const String& projectID, int32_t locationID);
  // The name the object manager shows for the definition.
  String PRJDEF_GetSOMName(const TPJO_PrjDefObj* definition) const;

  // --- document archive ---
  // Checks the four archive tables of a non-empty database; HasADCTabs tells
  // whether they are there. Errors are swallowed.
  void DOCUMENTS_Check(bool emptyDatabase);
  // Checks (or creates) the archive tables and loads the folder aliases.
  void DOCUMENTS_CheckOrCreateADCTables(TDDLAction action);
  // The settings in force: the database's own, else the main configuration's.
  std::shared_ptr<const TADCObjectTypeDefs> DOCUMENTS_GetObjectTypeDefs() const;
  bool DOCUMENTS_CanUse() const;
  bool DOCUMENTS_AllowOnNode(int level) const;
  bool DOCUMENTS_ShowDocumentsOnNode(int level) const;
  bool DOCUMENTS_CheckDocumentRefresh() const;
  TADCAddObjectInfo DOCUMENTS_GetTypeInfo(const String& type) const;
  int32_t DOCUMENTS_MaxDocumentSize(const String& type) const;
  String DOCUMENTS_GetTypeIncludeFilter() const;
  const std::vector<String>* DOCUMENTS_GetConfigTree(TADC_TreeEntryType linkType) const;

  // Records of the archive.
  std::unique_ptr<TADCObject> DOCUMENTS_CreateADCObjectFromRecord(const TSClass_Record& record,
                                                                  const String& projectID, const String& invID);
  void DOCUMENTS_HandleDocumentData(TExeCmdAction action, TADCObject& doc, bool withContent);
  void DOCUMENTS_WriteDocumentData(TADCObject& doc);
  void DOCUMENTS_ReadDocumentData(TADCObject& doc, bool unzip);
  bool DOCUMENTS_UpdateDocumentData(TADCObject& doc, const TMemoryStream& newContent, double newDateTime);
  void DOCUMENTS_HandleADCLink(TExeCmdAction action, const TADCObject& doc);
  void DOCUMENTS_LoadDocumentDescription(TADCObject& doc);
  void DOCUMENTS_HandleDescription(TExeCmdAction action, TADCObject& doc);
  // Action select, insert, update or delete of the holder's folder tree.
  void DOCUMENTS_HandleStructure(TExeCmdAction action, TADCObjects& list);
  void DOCUMENTS_GetEGISDocInfo(TADCObject& doc, String& info);
  void DOCUMENTS_SetEGISDocInfo(TADCObject& doc, const String& info);

  // Documents.
  void DOCUMENTS_AddDocument(TADCObject& doc, bool withContent);
  TADCObject* DOCUMENTS_AddPhoto(TADCObjects& list, TSClass_DocumentStructureNode* parentFolder,
                                 const TMemoryStream& photo, const String& name);
  std::unique_ptr<TADCObject> DOCUMENTS_InsertLink(TADCObjects& list, const String& input, bool webLink,
                                                   const String& describingType);
  std::unique_ptr<TADCObject> DOCUMENTS_InsertDocumentLink(TADCObjects& list, const String& fileName,
                                                           const String& describingType);
  void DOCUMENTS_DeleteDocument(const TADCObject& doc);
  // All documents of a project (location -1) or of one location.
  void DOCUMENTS_DeleteADCObjects(const String& projectID, int32_t locationID);
  void DOCUMENTS_ChangeADCLinks(const std::vector<TSClass_DocumentStructureNode*>& nodes, TADCObjects& source,
                                TADCObjects& destination);

  // Reading and finding.
  void DOCUMENTS_ReadDocumentInfos(TADCObjects& list, int lastColumn);
  void DOCUMENTS_GetADCObjects(TADCObjects& list);
  int DOCUMENTS_GetADCDatas(TSClass_Table& table, int lastColumn);
  StavixPtr<TSClass_Table> DOCUMENTS_GetADCDatasByIDs(const std::vector<int32_t>& ids, int lastColumn);
  void DOCUMENTS_ReadADCObjectsByIDList(const std::vector<int32_t>& ids, TADCObjects& list);
  int DOCUMENTS_GetADCDatasByLinkList(const TADCLinkColl& links, TSClass_Table& table, int lastColumn);
  // Null without the archive tables; raises 2132 for an unknown id.
  std::unique_ptr<TADCObject> DOCUMENTS_GetADCObjectByID(int32_t id);
  int DOCUMENTS_GetADCObjectIDs(const TSDO_SQLCondition& condition, std::vector<int32_t>& ids);
  int DOCUMENTS_GetADCObjectIDsWithLinkInfo(const TSDO_SQLCondition& condition, TADCLinkColl& links);
  void DOCUMENTS_GetLinkedADCFileNames(std::vector<String>& list, bool shortPath);
  void DOCUMENTS_CheckAlreadyInserted(const TADCObjects& list, const std::vector<String>& inputFiles,
                                      std::vector<int32_t>& alreadyIn, std::vector<String>& newFiles);
  int32_t DOCUMENTS_CheckAlreadyInsertedFile(const TADCObjects& list, const String& fileName);
  int32_t DOCUMENTS_CheckAlreadyInsertedURL(const TADCObjects& list, const String& address);
  static void DOCUMENTS_GetADCLinkInfo(int level, const String& invID, String& outINVID, String& outPrjID,
                                       const String& mesPointINVID);
  void DOCUMENTS_GetChildADCLinks(TADC_TreeEntryType parentLevel, const String& key, std::vector<String>& list,
                                  int32_t locationID);
  void DOCUMENTS_GetChildADCList(TADC_TreeEntryType parentLevel, const String& key,
                                 std::vector<TADCLinkInfo>& result, bool parentReadOnly, int32_t locationID);
  // Holder entries for every child, with or without documents.
  void DOCUMENTS_GetCompleteADCList(TADC_TreeEntryType parentLevel, const String& key,
                                    std::vector<TADCLinkInfo>& result, bool parentReadOnly, int32_t locationID);
  // The condition on the inventory ids of one location of a project.
  TSDO_SQLCondition DOCUMENTS_LocationINVIDCondition(const String& projectID, int32_t locationID) const;

  // Folder aliases.
  int DOCUMENTS_ReadADCAliasNames(TSClass_Table& table);
  void DOCUMENTS_GetADCAliasNames();
  void DOCUMENTS_AddADCAliasNames(const TADCAliasNames& aliases);
  String DOCUMENTS_GetADCAliasFileName(const String& fileName) const;
  String DOCUMENTS_GetADCRealFileName(const String& fileName) const;
  bool DOCUMENTS_WarningLinkFolder(const String& fileName) const;

  // Preparation, delivery and copying.
  void DOCUMENTS_ADCPrepare(TADCObject& doc, TADC_PrepareOptions options);
  void DOCUMENTS_ADCPrepareList(TADCObjects& list, TADC_PrepareOptions options);
  // A file on disk that holds the document; true when it is a temporary
  // file made from the stored content.
  bool DOCUMENTS_ADCPrepareOLE(TADCObject& doc, bool rememberTempFile, String& fileName);
  // Finds the document an object or request names (id or name) and, with
  // the build flag, writes the [DOCUMENT] parameter text of its file.
  void DOCUMENTS_ShowDocument(const String& objectINVID, const String& document, String& params, bool build);
  void DOCUMENTS_DisplayDocument(TADCObject& doc);
  void DOCUMENTS_ProducePortalMap(const String& mapName, const String& tempFolder, String& result,
                                  const String& webSite, const String& serviceLink);
  void DOCUMENTS_SaveAs(TADCObject& doc, const String& fileName);
  void DOCUMENTS_LoadBoreholeImageDescriptions(TADCObjects& list);
  // projectID null: the database level.
  void DOCUMENTS_PrepareCopyADCs(const String* projectID, int32_t locationID, bool withDocuments,
                                 TADCObjectsCache& cache, TSClass_Table& table, TADCLinkColl& links);
  void DOCUMENTS_CopyADCs(TPJO_Database& destination, const String* sourceProjectID, TCopyDocumentOptions options,
                          int32_t destLocationID, int32_t sourceLocationID, const String* destProjectID);
  void DOCUMENTS_CopyDataBaseADCs(TPJO_Database& destination);
  // A layout or graphic file stored in this database read (unzipped), its
  // document links changed by the record and written back into its content,
  // zipped again when it was stored zipped. Without the graphic class (the
  // layouts area) the content is read as stored.
  void ADCChangeGraphicLinks(TADCObject& doc, const TSClass_DocumentLinksChangeInfo& change);
  // The same for a map document, through the maps area's rewriting of its
  // content; without it the content is read as stored.
  void ADCChangeEGISMapLinks(TADCObject& doc, const TSClass_DocumentLinksChangeInfo& change);
  // The document's content holds document links that a copy rewrites (a
  // layout or graphic file, or a map, while the area that reads it is there).
  bool ADCRewritesLinks(const TADCObject& doc) const;

  bool HasADCTabs = false;
  int32_t LastADCObjID = 0;
  // The folder aliases of the archive (null until first loaded).
  std::unique_ptr<TADCAliasNames> ADCAliasNames;


  // --- fields ---
  TPJO_PrjDefs* DatabaseDEF() const { return databaseDEF_.get(); }
  bool OneTableSetDB() const { return FOneTableSetDB; }
  bool FOneTableSetDB = true;
  int32_t LastPrjDefObjID = 0;
  bool SOMVisible = true;
  // The object types that loading the dictionaries of measurement data
  // types installed, each once.
  std::vector<String> DatDictObjectTypes;
  TSClass_ObjectTypeDefinitions* DatabaseOTD() const;
  TSClass_TableStructures* DatabaseStructures() const;
  TSClass_Table* FSysInfo() const { return sysInfo_.get(); }
  int32_t FCheckedDBVersion = 1;
  // Positions of the two extension columns of the measurement register, -1
  // when absent.
  int32_t FMESREGField_PARSMPID = -1;
  int32_t FMESREGField_STAVIXGUID = -1;
  // Set once the three layer-query tables were checked or created.
  bool HasSLQTabs = false;

  // --- measurement description ---
  // The project's own measurement description, read from its system tables
  // by the measurement area when the database opens (none before that).
  StavixPtr<TS_Stavix> DatabaseINV;

 private:
  mutable std::mutex defaultsMutex_;
  // The physical check of an object type's tables: it completes the shared
  // structures of the schema once, while no other request reads them there.
  std::recursive_mutex tableCheckMutex_;
  std::map<String, String> lastLoadedDefaults_;  // upper-case object type -> project id
  String SysTableName(const String& pool, const String& descriptor) const;
  bool StatusBit(int bit) const { return (uint32_t(StatusFlag()) >> bit) & 1u; }
  bool ADCQuery(const TSDO_SQLCondition& condition);

  StavixPtr<TSClass_ObjectTypeDefinitions> databaseOTD_;
  StavixPtr<TSClass_TableStructures> databaseStructures_;
  StavixPtr<TSClass_Table> sysInfo_;
  StavixPtr<TSClass_UserRights> userRights_;
  std::unique_ptr<TPJO_PrjDefs> databaseDEF_;
};

}  // namespace stavix
