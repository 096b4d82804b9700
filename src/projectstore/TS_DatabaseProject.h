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

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/TS_OBJ.h"
#include "model/TS_FieldDef.h"
#include "model/TS_SQQuery.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_LocReg.h"
#include "projectstore/PJO_LocRegInfo.h"
#include "projectstore/PJO_PrjDefs.h"
#include "projectstore/TS_ProjectParams.h"

namespace stavix {

class TSClass_DatabaseProject;
class TSClass_ObjectTypeDefinitions;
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
  // The register values of a location object.
  // PENDING(objects): the location object; until then a register write of an
  // object raises message 60342 (a write from given values works).
  std::function<TPJO_LocRegObjectData(const TS_Stavix& object)> LocationRegisterData;
  // The system query that replaces the default query of that name and
  // result kind, or nullptr.
  // PENDING(queries): the system queries; until then there is none.
  std::function<TSClass_SQQuery*(TPJO_Database& db, TSQ_QueryResultType resultType, const String& name)>
      FindReplaceDefaultQuery;
  // The measurement description of the database.
  // PENDING(measurements): until then a project database has none (nullptr).
  std::function<TS_Stavix*(const TPJO_Database& db)> DatabaseINV;
  // Lets the database's measurement inventory types take up the given
  // types; true when one was new.
  // PENDING(measurements): until then no type is taken up (false).
  std::function<bool(TPJO_Database& db, const std::vector<String>& invTypes)> AddPossibleInvTypes;
  // Writes new and changed inventory types into the inventory-type tables.
  // PENDING(measurements): until then nothing is written.
  std::function<void(TPJO_Database& db)> UpdateInvTypeTables;
};
// The process-wide services (registered at start-up).
TDatabaseProjectServices& DatabaseProjectServices();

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
  bool LastSaveLocFailed = false;
  int32_t LastLocRegLocID = 0;
  std::unique_ptr<TPJO_LOCRegInfo> LOCRegInfo;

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
  // location and unit system; heights and depths converted to the wanted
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

  // The attached database; raises 60341 when there is none.
  TPJO_Database& NeedDatabase() const;

 private:
  // Converts ZCOORDB/ZCOORDE or INVZBEG/INVZEND of a row as the wanted unit system asks.
  TUnitConversionType HeightConversion(TUnitType wanted) const;
};

}  // namespace stavix
