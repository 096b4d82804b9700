// One configured database of the registry: its connection, the cache of its
// open projects, and its answers as an object-path step (the schema, the
// measurement description and the project list, each copied for the step
// that asked, and a location object read or inserted by INVID).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/TS_OBJ.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

class TSClass_Databases;
class TSClass_DatabaseProject;
class TSClass_DatabaseProjects;
class TSClass_DatabaseProjectsCache;
class TSClass_ObjectTypeDefinitions;
class TSClass_ProjectParams;
class TSDO_SQLCondition;

// Class ids of the path steps the root, the system configuration and the
// database items answer.
inline constexpr uint16_t kClassIdSQQuery = 416;
inline constexpr uint16_t kClassIdUGLConf = 563;
inline constexpr uint16_t kClassIdMeasurementDescription = 582;
inline constexpr uint16_t kClassIdDictionaryRegistration = 930;
inline constexpr uint16_t kClassIdObjectTypeDefinitions = 951;
inline constexpr uint16_t kClassIdDatabaseProjects = 1072;

// Message ids of the registry and its items.
inline constexpr uint16_t kOMMsgTableOpened = 1881;          // "The table is already opened."
inline constexpr uint16_t kOMMsgProjectNotCreated = 1990;    // "The project %s - %s could not be created."
inline constexpr uint16_t kOMMsgProjectNotOpened = 1995;     // "The project %s - %s could not be opened."
inline constexpr uint16_t kOMMsgProjectLocked = 1996;        // "... is currently open by another user ..."
inline constexpr uint16_t kOMMsgObjectNotFound = 2025;       // "The object with the ID: %d could not be found."
inline constexpr uint16_t kOMMsgDatabaseNeedNotFound = 2354;  // "The database '%s' could not be found."
inline constexpr uint16_t kOMMsgDatabaseNotFound = 2465;      // "The database %s could not be found."
inline constexpr uint16_t kOMMsgProjectNotFound = 2466;       // "The project %s could not be found."
inline constexpr uint16_t kOMMsgWFMNotRead = 4137;
inline constexpr uint16_t kOMMsgWFMNoRecord = 4138;
inline constexpr uint16_t kOMMsgNotAvailable = 60342;  // "The operation %s is not available."
inline constexpr uint16_t kOMMsgWFMProcedure = 60451;  // "The procedure name %s of the workflow management is not valid."

// Copy options of a project duplication (bits).
inline constexpr uint32_t cpop_documents = 1;
inline constexpr uint32_t cpop_measurements = 2;

class TSClass_Database : public TS_Stavix {
  STAVIX_CLASS(TSClass_Database, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override { return DatabaseName(); }
  String GetObjectPathCollectionItemIdentifier() const override { return DatabaseName(); }
  TS_Stavix* ObjectPathFindItem(uint16_t classId, TSClass_StavixObjectPathItem& step) override;
  TS_Stavix* ObjectPathLastItem(TSClass_StavixObjectPathItem& step) override;
  void ObjectPathInsertObject(uint16_t classId, TSClass_StavixObjectPathItem* step, const Variant& data) override;

  String DatabaseName() const { return GetPVString(1); }
  void SetDatabaseName(const String& v) { SetPVString(1, v); }
  TSClass_ObjectTypeDefinitions* ObjectTypeDefinitions() const;
  TSClass_DatabaseProjects* APIDatabaseProjects() const;
  TSClass_DatabaseProjectsCache* DatabaseProjectsCache() const;

  // --- run-time fields ---
  // The connection (owned), opened under the configured login.
  std::unique_ptr<TPJO_Database> SDODatabase;
  bool DuplicateName = false;
  // The item of the registry this login item belongs to (nullptr: the item
  // is the registry's own, opened under the configured login).
  TSClass_Database* LoginOwner = nullptr;
  // The item of the registry that a path step's copy of it stands for
  // (nullptr: this is no such copy). An object inserted below the copy goes
  // into that item's database.
  TSClass_Database* PathSource = nullptr;

  // Creates the closed connection of that kind; it reads its settings from
  // the configuration section of that name. DatabaseName := name.
  void INIT_CreatePhysicalLink(TSDO_DataBaseType kind, const String& name);
  // The guard of the registry's state and of this item's project cache.
  std::recursive_mutex& Guard() const;
  TSClass_Databases* Registry() const;

  // The item whose connection carries this login: the item itself for an
  // empty login, otherwise its own item for that user and password (created
  // closed on first use). Connections are never shared between logins.
  TSClass_Database* ItemForLogin(const String& userName, const String& password);
  const std::vector<StavixPtr<TSClass_Database>>& LoginItems() const { return loginItems_; }

  // --- projects ---
  TSClass_DatabaseProject* PROJECT_Add(const String& projectID = String());
  int32_t PROJECT_UniqueObjectIDNeeded(TSClass_DatabaseProject& project);
  void PROJECT_Open(TSClass_DatabaseProject& project);
  void PROJECT_Create(TSClass_ProjectParams& params);
  void PROJECT_Duplicate(TSClass_DatabaseProject& source, TSClass_Database& destination, uint32_t options);
  void PROJECT_GetFIBV_WFM_Info(TSClass_ProjectParams& params);
  void PROJECT_Close(const String& projectID);
  void PROJECT_Close(TSClass_DatabaseProject* project);
  void PROJECT_CloseAll();
  TSClass_DatabaseProject* FindProject(const String& projectID) const;
  // The cached project, opened and cached on first use (once, also when
  // several requests ask at the same time). An id the database does not
  // hold (PRJMAN_HoldsProject) raises 2466 and caches nothing.
  TSClass_DatabaseProject* ProjectNeeded(TSClass_ProjectParams& params);

  // --- location objects through object paths ---
  TS_Stavix* ReadDatabaseObject(TSClass_StavixObjectPathItem& step);
  void InsertDatabaseObject(TSClass_StavixObjectPathItem* step, TSClass_DatabaseProject* destination,
                            const String& text);
  // Frees the schema, measurement description and project list copies.
  void ObjectPathReduceData();

  // The statement of the workflow-management information of a project: the
  // procedure (a plain identifier, else 60451) called with the alias bound.
  static TSDO_SQLCondition WFM_ProjectInfoStatement(const String& procedure, const String& alias);

 private:
  // Unlinks a project from the cache; it stays alive until the item is
  // freed, since another request may still work with it.
  void RetireProject(TSClass_DatabaseProject* project);

  std::unique_ptr<std::recursive_mutex> ownGuard_;
  // The login of a login item.
  String loginUser_, loginPassword_;
  std::vector<StavixPtr<TSClass_Database>> loginItems_;
  std::vector<StavixPtr<TS_Stavix>> retired_;
};

}  // namespace stavix
