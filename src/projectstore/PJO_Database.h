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
#include <vector>

#include "core/TS_OBJ.h"
#include "projectstore/SDO_BAS.h"

namespace stavix {

class TSClass_ObjectTypeDefinitions;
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
  // Checks the installation of an object type in a schema.
  // PENDING(model): the installation check of an object type; until then nothing is checked.
  std::function<void(TSClass_ObjectTypeDefinitions& schema, const String& objectType)> CheckInstallObjectType;
  // Adds an object type of the source to a schema.
  // PENDING(model): the installation of an object type; until then the type
  // and the structures the schema lacks are copied.
  std::function<void(TSClass_ObjectTypeDefinitions& schema, const TSClass_ObjectTypeDefinitions& source,
                     const String& objectType)>
      AddObjectType;
  // Loads the dictionaries of an object type for a project database.
  // PENDING(dictionaries): loading the dictionaries of an object type; until then none are loaded.
  std::function<void(TPJO_Database& db, const String& objectType, const std::vector<String>& tablesToLoad,
                     const std::vector<String>& tablesToSkip, bool withTableDictionaries)>
      LoadObjectTypeDictionaries;
  // The object-type definitions of the system library.
  // PENDING(service): the system library's schema; until then there is none.
  std::function<TSClass_ObjectTypeDefinitions*()> SystemObjectTypeDefinitions;
  // Applies the user rights' table options of the project to its schema;
  // when unset, the project's own rights are applied.
  std::function<void(TPJO_Database& db)> ApplyUserRightTableOptions;
};
// The process-wide services (registered at start-up).
TPJO_ObjectTypeServices& PJO_ObjectTypeServices();

// Message id of the error of a rights table without its seven columns.
inline constexpr uint16_t kPJOMsgRightsColumns = 60261;  // "The rights table %s has fewer than seven columns."

// What the user rights and the plug-in parameters use of the measurement
// description and the solution packages. The interim answers are stated
// with each hook.
struct TPJO_RightsServices {
  // Applies the data-type options of the rights (type 2) to the project's
  // measurement description.
  // PENDING(measurements): the measurement description of a project; until
  // then no data-type options are applied.
  std::function<void(TPJO_Database& db, const TSClass_UserRights& rights)> SetDataTypeOptions;
  // The active solution package: true with its name and version.
  // PENDING(core): the solution packages; until then none is active.
  std::function<bool(String& solutionName, String& solutionVersion)> ActiveSolution;
};
// The process-wide services (registered at start-up).
TPJO_RightsServices& PJO_RightsServices();

class TPJO_Database : public TSDOBASDatabase {
 public:
  TPJO_Database(TSDO_DataBaseType databaseType, const String& databaseName);
  ~TPJO_Database() override;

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
  // A new table with every row of the executed queries; none when their
  // structure is not cached.
  StavixPtr<TSClass_Table> LAYERQUERIES_GetExecutedQueries();
  // Deletes one run from the three tables.
  void LAYERQUERIES_DeleteExecutedQuery(int32_t layerQueryID);

  // --- plug-in parameters ---
  // Appends the parameter text of a report plug-in to the list.
  void PLUGIN_GetParams(std::vector<String>& params, const std::vector<String>& objectIDs,
                        const String& moduleName) const;

  // --- fields ---
  TSClass_ObjectTypeDefinitions* DatabaseOTD() const;
  TSClass_TableStructures* DatabaseStructures() const;
  TSClass_Table* FSysInfo() const { return sysInfo_.get(); }
  int32_t FCheckedDBVersion = 1;
  // Positions of the two extension columns of the measurement register, -1
  // when absent.
  int32_t FMESREGField_PARSMPID = -1;
  int32_t FMESREGField_STAVIXGUID = -1;
  // PENDING(objectmanager): set by the check of the document tables; until
  // then a project counts as having none.
  bool HasADCTabs = false;
  // Set once the three layer-query tables were checked or created.
  bool HasSLQTabs = false;

 private:
  String SysTableName(const String& pool, const String& descriptor) const;

  StavixPtr<TSClass_ObjectTypeDefinitions> databaseOTD_;
  StavixPtr<TSClass_TableStructures> databaseStructures_;
  StavixPtr<TSClass_Table> sysInfo_;
  StavixPtr<TSClass_UserRights> userRights_;
};

}  // namespace stavix
