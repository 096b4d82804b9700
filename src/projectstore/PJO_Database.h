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
#include "projectstore/ADC_OBJ.h"
#include "projectstore/ADC_Services.h"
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

  bool HasADCTabs = false;
  int32_t LastADCObjID = 0;
  // The folder aliases of the archive (null until first loaded).
  std::unique_ptr<TADCAliasNames> ADCAliasNames;

  // --- fields ---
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

 private:
  String SysTableName(const String& pool, const String& descriptor) const;

  StavixPtr<TSClass_ObjectTypeDefinitions> databaseOTD_;
  StavixPtr<TSClass_TableStructures> databaseStructures_;
  StavixPtr<TSClass_Table> sysInfo_;
  StavixPtr<TSClass_UserRights> userRights_;
};

}  // namespace stavix
