// One open project of a project database: its parameters (a persistent
// child), the project database that stores its rows, its stored queries and
// groups, the location register entry it read last and the highest location
// id it handed out or read.
//
// Every reading, creation, saving, copying, import and deletion of a
// location object of a project goes through this class; this unit holds the
// class itself (life, identity in object paths, rights, SQL helpers, object
// types, query relations) and the location register operations.
#pragma once

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/TS_OBJ.h"
#include "core/RequestOwned.h"
#include "model/TS_FieldDef.h"
#include "model/TS_SQQuery.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_LocReg.h"
#include "projectstore/PJO_LocationObject.h"
#include "projectstore/PJO_LocRegInfo.h"
#include "projectstore/PJO_PrjDefs.h"
#include "projectstore/TS_ProjectParams.h"

namespace stavix {

class TSClass_DatabaseProject;
class TSClass_ObjectTypeDefinitions;
class TSVO_SEPFltr;
class TSClass_Record;
class TSClass_StavixObjectPathItem;
class TSClass_Table;
class TSClass_TableStructures;

// The class identifiers of the path steps a project resolves and of the
// database object that owns it.
inline constexpr uint16_t kClassIdDatabase = 1066;
inline constexpr uint16_t kClassIdDatabaseObject = 1068;
inline constexpr uint16_t kClassIdDatabaseProject = 1071;

// Message ids of the project's own errors.
inline constexpr uint16_t kPrjMsgNoDatabase = 60341;    // "The project %s is not attached to an open database."
inline constexpr uint16_t kPrjMsgNotAvailable = 60342;  // "The operation %s is not available."

// The stream identification of stored queries and groups.
inline constexpr const char16_t* kPrjDefQueryStreamID = kSQQueryStreamIdentifier;

// What a project uses of the application root, the location objects, the
// queries, the measurement description and the stored project definitions.
// The interim answer is stated with each hook.
struct TDatabaseProjectServices {
  // Reads the exchange object of one location named by the path step
  // through the configured database that owns the project. Set by the
  // application root; unset, the step is marked with an invalid object
  // identifier and nothing is found.
  std::function<TS_Stavix*(TS_Stavix& database, TSClass_StavixObjectPathItem& step)> ReadDatabaseObject;
  // Inserts the object data (as text) of one location into the project.
  // Set by the application root; unset, the step is marked as an insertion
  // this object cannot make.
  std::function<void(TS_Stavix& database, TSClass_StavixObjectPathItem* step, TSClass_DatabaseProject& project,
                     const String& data)>
      InsertDatabaseObject;
  // The register values of a location object. Set by the location
  // objects at start-up; unset, a register write of an object raises
  // message 60342 (a write from given values works).
  std::function<TPJO_LocRegObjectData(const TS_Stavix& object)> LocationRegisterData;
  // A new, empty location object (it implements TPJO_LocationObject). Set
  // by the location objects at start-up; unset, creating and loading the
  // defaults of an object type raise message 60342.
  std::function<StavixPtr<TS_Stavix>()> CreateLocationObject;
  // Reads one SEP record (its lines) into a new location object through the
  // SEP filter (nullptr: none), with the meridian code and the head fields
  // that keep the coordinates as read; the reader's answer (0: read, 2: the
  // lines ended inside the head part). Set by the location objects at
  // start-up; unset, every SEP file counts as damaged.
  std::function<uint8_t(TS_Stavix& object, const std::vector<String>& lines, const TSVO_SEPFltr* filter,
                        int32_t meridian, const String& saveX, const String& saveY)>
      ReadSEPRecord;
  // Sets the general-data (head) field of that name of a location object,
  // overriding. Set by the location objects at start-up; unset, a
  // replacement changes nothing.
  std::function<void(TS_Stavix& object, const String& fieldName, const String& value)> SetGeneralDataField;
  // Takes the general data of a location object from a record of an import
  // table by the import columns (index in the record, field name) and the
  // date format, writing remarks to the log (nullptr: none); applies the
  // general-data defaults of the definitions. Set by the location objects
  // at start-up; unset, an imported object keeps empty general data.
  std::function<void(TS_Stavix& object, const TSClass_Record& record,
                     const std::vector<std::pair<int, String>>& importColumns, const String& dateFormat,
                     std::vector<String>* log)>
      ImportGeneralData;
  std::function<void(TS_Stavix& object, const TSClass_ObjectTypeDefinitions& definitions)> ApplyGeneralDataDefaults;
  // A copy of the system query that replaces the default query of that
  // name and result kind, or nullptr (registered by the query area).
  std::function<StavixPtr<TSClass_SQQueryHeader>(TPJO_Database& db, TSQ_QueryResultType resultType,
                                                 const String& name)>
      FindReplaceDefaultQuery;
  // The measurement description of the database. Set by the measurement
  // area at start-up; unset, a project database has none (nullptr).
  std::function<TS_Stavix*(const TPJO_Database& db)> DatabaseINV;
  // Lets the database's measurement inventory types take up the given
  // types; true when one was new. Set by the measurement area at
  // start-up; unset, no type is taken up (false).
  std::function<bool(TPJO_Database& db, const std::vector<String>& invTypes)> AddPossibleInvTypes;
  // Writes new and changed inventory types into the inventory-type tables.
  // Set by the measurement area at start-up; unset, nothing is written.
  std::function<void(TPJO_Database& db)> UpdateInvTypeTables;
  // Reloads from the database the dictionary bound to the object type in
  // it, when it has one (after a save of an object of that type). Set by
  // the dictionaries area at start-up; unset, nothing is reloaded.
  std::function<void(TPJO_Database& db, const String& objectType)> ReloadObjectTypeDictionary;
};
// The process-wide services (registered at start-up).
TDatabaseProjectServices& DatabaseProjectServices();

// What the inventory lists and the calculation-module result objects use of
// the dictionaries and the database registry. The interim answers are
// stated with each hook.
struct TPJO_InventoryServices {
  // The codes of code type codeType of the dictionary of that descriptor as
  // it loads for the database; false when it does not load. Set by the
  // dictionaries area at start-up; unset, no dictionary loads (false).
  std::function<bool(TPJO_Database& db, const String& dictionary, int32_t codeType, std::vector<String>& codes)>
      DictionaryCodesOfType;
  // The project of that id in the database, from the database registry.
  // Set by the application root; unset, a project answers for its own id
  // only and any other id raises message 60342.
  std::function<TSClass_DatabaseProject*(TPJO_Database& db, const String& projectID)> VirtualProjectNeeded;
};
// The process-wide services (registered at start-up).
TPJO_InventoryServices& PJO_InventoryServices();

// How records of a loaded object are marked: while loading, or over the
// run-time tables of an object in use.
enum class TPJO_LockInvMode : uint8_t { lim_OnLoad, lim_OnRuntime };

// The file of the program-data folder whose query tells whether a filter
// has measurements; every "?" in it stands for the filter's inventory id.
inline constexpr const char16_t* kPJOFilterMeasurementsQueryFile = u"LGR2MID.SQL";
// The table of the calculation module's result objects.
inline constexpr const char16_t* kPJOResultObjectsTable = u"LOC_G1GROOPT";

// A set of table types (word 4 of a table description).
using TTableTypeSet = std::bitset<256>;
TTableTypeSet TableTypes(std::initializer_list<int> types);

enum class TObjectLoadOption : uint8_t { oblopt_LockMeasurementPoints = 1, oblopt_LoadTabsDictionaries = 2 };
using TObjectLoadOptions = uint8_t;
enum class TPJO_SaveLOCOption : uint8_t { slo_History = 1, slo_OnlyRegTabs = 2, slo_ExtractDSBlobs = 4 };
using TPJO_SaveLOCOptions = uint8_t;
inline bool HasOption(uint8_t set, TPJO_SaveLOCOption o) { return (set & uint8_t(o)) != 0; }
inline bool HasOption(uint8_t set, TObjectLoadOption o) { return (set & uint8_t(o)) != 0; }

enum class TPJO_ImportLOCOption : uint8_t {
  ilo_RemoveLink = 1,
  ilo_CalculateNewAutoIDs = 2,
  ilo_KeepOriginalData = 4,
  ilo_BaseEdit = 8,
  ilo_ObjectQueryEdit = 16,
  ilo_ImportGeneralData = 32
};
using TPJO_ImportLOCOptions = uint8_t;
inline bool HasOption(uint8_t set, TPJO_ImportLOCOption o) { return (set & uint8_t(o)) != 0; }
enum class TPJ_DeleteObjectOption : uint8_t { doopt_CheckRemoveObjectFromGroups = 1, doopt_WithoutMeasurements = 2 };
using TPJ_DeleteObjectOptions = uint8_t;
inline bool HasOption(uint8_t set, TPJ_DeleteObjectOption o) { return (set & uint8_t(o)) != 0; }
// The attempts of a new object to get a free location id when other writers take them first.
inline constexpr int kPJONewIDAttempts = 20;

// What a copy of objects or of a whole project takes along besides the
// objects (the data types and parameters belong to the measurement data).
enum class TCopyObjectOption : uint8_t {
  cpop_documents = 1,
  cpop_measurements = 2,
  cpop_addDataTypes = 4,
  cpop_addParameters = 8
};
using TCopyObjectOptions = uint8_t;
inline bool HasOption(uint8_t set, TCopyObjectOption o) { return (set & uint8_t(o)) != 0; }
// What copying and deleting objects use of the measurement data.
struct TObjectCopyServices {
  // Copies the measurement data of the object type's location of the source
  // project to the location of the destination project. Set by the
  // measurement area at start-up; unset, nothing is copied.
  std::function<void(TPJO_Database& source, TPJO_Database& destination, const String& objectType,
                     int32_t destinationLocationID, int32_t sourceLocationID, const String& destinationProjectID,
                     const String& sourceProjectID)>
      CopyMeasurements;
  // --- deleting an object ---
  // Deletes the measurement data of the object type's location of the
  // project. Set by the measurement area at start-up; unset, nothing is deleted.
  std::function<void(TPJO_Database& db, const String& objectType, const String& projectID, int32_t locationID)>
      DeleteMeasurements;
  // Deletes the stored analysis results of an execution object (types
  // G1GRANLY and G1GRPANL) of the project before the object itself goes.
  // Set by the calculation area at start-up; unset, the results are kept.
  std::function<void(TSClass_DatabaseProject& project, int32_t locationID, const String& objectType)>
      DeleteAnalysisResults;
};
TObjectCopyServices& ObjectCopyServices();

// The records a complete rewrite inserts per execution.
inline constexpr int kPJORewriteBatch = 500;

class TSClass_DatabaseProject : public TS_Stavix {
  STAVIX_CLASS(TSClass_DatabaseProject, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetObjectPathCollectionItemIdentifier() const override { return ProjectID(); }
  TS_Stavix* ObjectPathFindItem(uint16_t classId, TSClass_StavixObjectPathItem& step) override;
  void ObjectPathInsertObject(uint16_t classId, TSClass_StavixObjectPathItem* step, const Variant& data) override;

  // --- run-time fields ---
  // The open project database (not owned); set by the owning database object.
  TPJO_Database* ProjectDatabase = nullptr;
  std::unique_ptr<TPJO_PrjDefs> PrjDEF;
  // The request's own: an open project is shared by the requests, and what
  // a request read or saved last is kept for that request only and freed
  // when it ends (the next request reads the register again).
  TRequestOwned<bool> LastSaveLocFailed;
  TRequestOwned<int32_t> LastLocRegLocID;
  TRequestOwned<std::unique_ptr<TPJO_LOCRegInfo>> LOCRegInfo{
      [] { return std::make_unique<TPJO_LOCRegInfo>(); }};

  // --- parameters and derived values ---
  TSClass_ProjectParams* ProjectParams() const { return GetChild<TSClass_ProjectParams>(1); }
  TPJO_Database* Database() const { return ProjectDatabase; }
  // The database's name when one is attached, else parameter ident 7.
  String DatabaseName() const;
  TSClass_ObjectTypeDefinitions* DatabaseOTD() const;
  TS_Stavix* DatabaseINV() const;
  TSClass_TableStructures* DatabaseStructures() const;
  String ProjectID() const { return ProjectParams()->PrjID(); }
  String ProjectName() const { return ProjectParams()->PrjName(); }
  bool HasDatTypes() const;
  bool IsWebServerDB() const;

  // --- SQL helpers (values bound, never written into the text) ---
  // "(PRJ_ID = <project id>)".
  TSDO_SQLCondition ProjectIDClausel() const;
  // The project condition and " AND (LOCID = <location id>)".
  TSDO_SQLCondition SQL_GetLocIDClausel(int32_t locationID) const;
  // The table name with owner and table-set prefix.
  String SQL_GetTableName(const String& tableName) const;
  // The values of table.field of this project appended to the list; their count.
  int PROJECT_GetValueList(const String& pool, const String& tableAndField, std::vector<String>& valueList,
                           bool distinct, const TSDO_SQLCondition& condition) const;

  // --- rights ---
  bool IsReadOnly() const;
  bool MesDataReadOnly() const;
  bool CanAddLocation() const;
  bool CanDelLocation() const;
  bool CanExpLocation() const;
  bool CanImpLocation() const;
  bool CanModifyQuery() const;

  // "1,<database>,<project id>,<project name>[,<alias>]"; hasName tells
  // whether the project name is not empty.
  String PROJECT_CreateString(bool& hasName) const;

  // --- object types of the project ---
  // Registers the object type in the project database; when it was new to
  // the database's definitions the project gets its default queries.
  void PROJECT_RegisterLocType(const String& objectType, TSClass_ObjectTypeDefinitions* source,
                               const std::vector<String>& tablesToSkip, const std::vector<String>& tablesToLoad,
                               TObjectTypeRegisterOptions options);
  // Makes the project ready to take objects of the type copied from the
  // source definitions: registered, tables checked, inventory types known.
  void PROJECT_PrepareCopyObjects(const String& objectType, TSClass_ObjectTypeDefinitions* source);
  // Lets the database's measurement inventory types take up those of the
  // object type and writes the inventory-type tables when one was new.
  void OBJECT_PrepareInvTypes(const String& objectType);

  // --- query relations ---
  TPJO_PrjDefObj* QUERREL_AddProjectQuery(TSQ_QueryExecuteType executeType, TSQ_QueryResultType resultType,
                                          const String& name);
  void QUERREL_ReadPrjDefData(TPJO_PrjDefObj& definition, const String& streamIdentification);
  // Copies all stored definitions of this project to the destination project.
  void QUERREL_CopyAllDefs(TSClass_DatabaseProject& destination);
  // Replaces the default location query by the system's "All objects"
  // query; true when it was replaced.
  bool QUERREL_CheckAllObjectsReplace();

  // --- location register ---
  // The unit system a load asks for: tuc_locreg is replaced by the user's
  // setting of the project, when there is one.
  TUnitType GetLoadUnitType(TUnitType wanted) const;
  // Reads the register entry of the location into LOCRegInfo, once per
  // request, location and unit system; heights and depths converted to the wanted
  // unit system. Raises 2025 when the location has no register row.
  void LOCREG_ReadInfo(int16_t locationID, TPJ_LocRegLoadSet load, TUnitType unitType);
  void LOCREG_ReadInfoDynamicUnits(int16_t locationID, TPJ_LocRegLoadSet load);
  // Inserts or updates the register row of the location object.
  void LOCREG_InsertUpdate(TExeCmdAction action, const TS_Stavix& object);
  // The same from the values of the object.
  void LOCREG_InsertUpdate(TExeCmdAction action, const TPJO_LocRegObjectData& values);
  // A new table with LOCID, LOCTYPE, LONGNAME, PHYSFILE, OPT_PARAM of the
  // project's locations under the extra condition, ordered by the sort
  // field (LOCID when empty). On an error the list is nullptr.
  void LOCREG_GetLocationList(StavixPtr<TSClass_Table>& list, const TSDO_SQLCondition& extraCondition,
                              const String& sortField);
  static void LOCREG_FreeLocationList(StavixPtr<TSClass_Table>& list);

  // --- location objects: loading and saving ---
  // The owner- and prefix-qualified name of an object table.
  String OBJECT_TableName(const String& name) const;
  void OBJECT_Load(TPJO_LocationObject& object, int32_t locationID, TObjectLoadOptions options,
                   const TTableTypeSet& skip, const TTableTypeSet& load, TUnitType unitType, int32_t regOptions,
                   const String& createDate, const String& objectType);
  // The same for the register entry read last (LOCREG_ReadInfo): its type,
  // creation date and options, no load options, the stored units.
  void OBJECT_Load(TPJO_LocationObject& object, int32_t locationID, const TTableTypeSet& skip,
                   const TTableTypeSet& load);
  // Reads the register entry first, then loads with its type, date and options.
  void OBJECT_LoadByID(TPJO_LocationObject& object, int32_t locationID, TObjectLoadOptions options,
                       const TTableTypeSet& skip, const TTableTypeSet& load, TUnitType unitType);
  void OBJECT_LoadByID(TPJO_LocationObject& object, int32_t locationID, const TTableTypeSet& skip,
                       const TTableTypeSet& load) {
    OBJECT_LoadByID(object, locationID, 0, skip, load, TUnitType::tuc_original);
  }
  // Loads the location without its data-sequence values (tables of type 11);
  // with a parent node name, the object's definitions then take the table
  // options that the user rights give for that group or query node.
  void OBJECT_LoadWithoutDataSequenceData(TPJO_LocationObject& object, int32_t locationID, bool parentIsGroup,
                                          const String& parentNodeName, TObjectLoadOptions options,
                                          TUnitType unitType);
  void OBJECT_LoadFromDatabase(TPJO_LocationObject& object, const TTableTypeSet& load, const String& pathRoot,
                               const TTableTypeSet& skip);
  // Saves the changed tables in one transaction; raises 2017 on an error.
  void OBJECT_Save(TPJO_LocationObject& object, TPJO_SaveLOCOptions options);
  void OBJECT_SaveUpdates(TPJO_LocationObject& object);
  void OBJECT_SaveTables(TPJO_LocationObject& object, const TTableTypeSet& tables, const String& pathRoot,
                         TPJO_SaveLOCOptions options);
  // Adds the changes of one table to the command set, or rewrites it
  // completely (at once, in batches of kPJORewriteBatch).
  void OBJECT_UpdateTable(int32_t locationID, const String& tableName, bool complete, int lastField,
                          TSDO_DF_ExecuteCommandSet& set, const TSClass_TableStructure& structure,
                          const TSClass_Table& table);

  // --- class data, data-sequence BLOBs and history ---
  void OBJECT_LoadClassDataTables(TPJO_LocationObject& object, const TTableTypeSet& load, const String& pathRoot,
                                  const TTableTypeSet& skip);
  void OBJECT_LoadClassData(TPJO_LocationObject& object, const TSClass_TableStructure& structure,
                            const String& pathRoot);
  void OBJECT_LoadEGISClassData(TPJO_LocationObject& object, const TSClass_TableStructure& structure,
                                const String& pathRoot);
  void OBJECT_SaveClassDataTables(TPJO_LocationObject& object, const TTableTypeSet& tables, const String& pathRoot);
  // Inserts the key row of a location into a class-data table (path root +
  // descriptor): the class-table fields without the last, with the project
  // id, the location id, 1 and the class id of the table's class data.
  // Nothing when the database has no class-data structure of the descriptor.
  void OBJECT_InsertClassDataRow(const TSClass_Table& table, int32_t locationID, const String& descriptor,
                                 const String& pathRoot);
  void OBJECT_SaveClassData(TPJO_LocationObject& object, const TSClass_TableStructure& structure,
                            const String& pathRoot);
  void OBJECT_SaveEGISClassData(TPJO_LocationObject& object, const TSClass_TableStructure& structure,
                                const String& pathRoot);
  void OBJECT_InsertEGISClassDataRows(TPJO_LocationObject& object, const String& pathRoot);
  void OBJECT_CheckHistoryUpdate(int32_t locationID, const String& pathRoot,
                                 const std::vector<const TSClass_Table*>& changedTables);
  void OBJECT_SaveSoundingBlobs(TPJO_LocationObject& object);
  // Turns the layer types and layers of the ZORIDO scheme's tables into the
  // object's versioned layer tables (after the rows were read).
  void OBJECT_LoadZORIDOSchichten(TPJO_LocationObject& object);

  // --- object-type defaults (location id 9999 in the DEF_ tables) ---
  void LOCDEF_LoadDefaults(const String& objectType, TPJO_LocationObject& object);
  void LOCDEF_StoreDefaults(TPJO_LocationObject& object);
  void LOCDEF_GetDefaults(const String& objectType);
  void LOCDEF_SetDefaults(TPJO_LocationObject& object, bool withStoring);
  // The first defaults of a project's first G1BORLOG object (ZERUVO project
  // manager) and of its first IBBORSND object (FIBV_WFM) from the project
  // parameters; they never raise.
  void LOCDEF_PrepareFirstG1BORLOGDefaults();
  void LOCDEF_PrepareFIBV_WFMDefaults();

  // --- location objects: creation, import and deletion ---
  // The next free location id of the project (the highest + 1; gaps are not reused).
  int32_t OBJECT_GetFirstFreeID();
  void RaiseLastLocID(int32_t locationID) { LastLocRegLocID = std::max(LastLocRegLocID.Get(), locationID); }
  // A new object of the type under the given location id (-1: the first
  // free one, taken inside the transaction that writes the object and taken
  // again when another writer got it first); its location id.
  int32_t OBJECT_AddNew(const String& objectType, TUnitType unitType, bool save, int32_t locationID,
                        const String& linkInvType = String(), const String& linkInvID = String(),
                        int32_t linkType = 0, bool withLink = false);
  int32_t OBJECT_AddNew(const String& objectType, TUnitType unitType, int32_t locationID) {
    return OBJECT_AddNew(objectType, unitType, true, locationID);
  }
  int32_t OBJECT_AddNew(const String& objectType);
  // OBJECT_AddNew with saving; the object type becomes the last created one
  // of the process-wide definitions.
  int32_t OBJECT_CreateWithInv(const String& objectType, TUnitType unitType, int32_t locationID,
                               const String& linkInvType = String(), const String& linkInvID = String(),
                               int32_t linkType = 0, bool withLink = false);
  // Stores a prepared object under the location id (-1: the first free one).
  void OBJECT_Import(int32_t locationID, TPJO_LocationObject& object, const String& displayName,
                     TPJO_ImportLOCOptions options, int32_t regOptions);
  // --- object imports and general-data replacement (PJO_ObjectImports.cpp) ---
  // Each SEP file becomes a new object of the type, stored as one
  // transaction; a damaged file raises 2074 (objects of earlier files stay).
  void OBJECT_ImportSEP(const std::vector<String>& fileNames, const String& objectType, const String& yCoord,
                        const String& xCoord, int32_t meridian, const TSVO_SEPFltr* filter);
  // Catalogue files of many SEP records: each record is cut into a temporary
  // file of our own and imported by OBJECT_ImportSEP. A file that cannot be
  // read raises 1686 (records imported before stay).
  void OBJECT_ImportSEPKat(const std::vector<String>& fileNames, const String& objectType, const String& yCoord,
                           const String& xCoord, int32_t meridian, const TSVO_SEPFltr* filter);
  // What a general-data import reports to a query's result: the project
  // (once) and one location object per selected record.
  struct TGeneralDataImportResult {
    std::function<void(const TSClass_ProjectParams& project)> AddProject;
    std::function<void(const String& locationINVID, const String& longName)> AddLocation;
  };
  // A new object of the type per selected record (indices into the import
  // table) named by the field at nameField; with testOnly nothing is stored,
  // the log and the result are written all the same.
  void OBJECT_ImportGeneralData(const TSClass_Table& importTable, const std::vector<int>& selectedRecords,
                                const std::vector<std::pair<int, String>>& importColumns, bool testOnly,
                                TGeneralDataImportResult& result, std::vector<String>& log, const String& dateFormat,
                                TUnitType primaryUnit, const String& objectType, int nameField);
  // "name=value" lines set the general-data fields of the object; stored
  // only when a table changed.
  void OBJECT_ReplaceObjectGeneralData(int32_t locationID, const std::vector<String>& replacementLines);
  // The same for every location of the object type (letter case ignored).
  void OBJECT_ReplaceProjectGeneralData(const String& objectType, const std::vector<String>& replacementLines);
  // The project fields of every G1BORLOG object from the project's parameters.
  void OBJECT_ReplaceZERUVOGeneralData();
  void OBJECT_DeleteObject(int32_t locationID, TPJ_DeleteObjectOptions options);
  void OBJECT_DeleteDataBaseRecords(int32_t locationID, const String& objectType);
  void OBJECT_DeleteRegisterRecords(int32_t locationID);

  // --- copying objects and projects ---
  // Makes the destination a new object of this project (location id 0) of
  // the source's object type in this database's definitions, holding the
  // source's data taken over by field names; with the clear flag the
  // source's tables are emptied.
  void OBJECT_AssignObjectTypeVersions(TPJO_LocationObject& source, TPJO_LocationObject& destination,
                                       bool clearSource);
  // Stores a copy of the source object of this project in the destination
  // project under the destination's next free location id, with the
  // location's documents and measurement data, in one transaction of the
  // destination database: the id is taken inside it (again when another
  // writer got it first), and a failed copy leaves nothing of the object.
  void OBJECT_CopyObject(TSClass_DatabaseProject& destination, TPJO_LocationObject& source);
  // Copies every object of this project into the destination project under
  // its own location id, then the stored definitions and the project's
  // documents, in one transaction of the destination database. The object
  // types are registered and their tables made in the destination first.
  void PROJECT_CopyProject(TSClass_DatabaseProject& destination, TCopyObjectOptions options);
  // The objects and object-type defaults of the project copy alone, in one transaction.
  void PROJECT_CopyObjects(TSClass_DatabaseProject& destination, TCopyObjectOptions options);
  // The first free location id as a new object may take it; 2012 when none is left.
  int32_t OBJECT_NewLocationID();
  // True when the project's register holds a row of the location (false
  // also when the register cannot be read).
  bool LOCREG_HasLocation(int32_t locationID);

  // --- inventory ids and locks ---
  // The LIKE pattern of the inventory ids of a location: project id, location
  // id in four digits, then the inventory type and three wildcards, or six
  // wildcards without a type.
  String OBJECT_INVPatternForLock(int32_t locationID, const String& invType) const;
  // The distinct inventory ids of the location in the table; their number.
  int OBJECT_GetINVListForLock(int32_t locationID, const String& tableName, const String& invType,
                               std::vector<String>& list);
  // Marks the records of the object whose inventory ids have measurements or
  // documents, so that they are not removed.
  void OBJECT_MarkLockedINV(TPJO_LocationObject& object, TPJO_LockInvMode mode);
  // True when the filter of the inventory id has measurements (only in a
  // database that creates locations by the DOZA procedure).
  bool LGR2_HasMeasurements(const String& filterINVID);
  // The inventory ids of the cached register entry of that kind; for
  // samples with a sample type number, those sample ids whose sign code is
  // of that code type are appended instead.
  void MES_GetInvIDList(TMesPointRegType kind, int32_t sampleType, std::vector<String>& list);
  // Appends "name<tab>[INVID]" lines for choosers: kind 1 locations, 2
  // samples, 3 filters of all projects; excludeLocationID -1 leaves none out.
  void OBJECT_GetInvList(int kind, int32_t excludeLocationID, std::vector<String>& list, const String& invType);
  // Appends the calculation module's result objects of the object type to
  // the collection: the loaded objects, or their class data.
  void TOLVAN_ReadObjects(const String& objectType, TS_Stavix& collection, bool objectsInResult,
                          const String& objectGUID, int32_t kind);
  bool TOLVAN_HasResultObject(const String& objectGUID);

  // The attached database; raises 60341 when there is none.
  TPJO_Database& NeedDatabase() const;

 private:
  // Converts ZCOORDB/ZCOORDE or INVZBEG/INVZEND of a row as the wanted unit system asks.
  TUnitConversionType HeightConversion(TUnitType wanted) const;
  // Loads the defaults object of the type, lets `fill` set its general-data
  // record and stores it as the type's defaults; errors are swallowed.
  void LOCDEF_PrepareFirstDefaults(const String& objectType, const std::function<void(TSClass_Record&)>& fill);
  // The descriptors of the object type's tables whose table types the set holds.
  std::vector<String> TableDescriptorsOfTypes(const String& objectType, const TTableTypeSet& types) const;
};

}  // namespace stavix
