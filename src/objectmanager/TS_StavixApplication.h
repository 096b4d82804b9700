// The application root: the one object from which every database, project
// and location object of the running service is reached, and the object of
// the object-path interface's first step. Beside it the system
// configuration (a path step only) and the login options of a path step
// that names a database.
#pragma once

#include <cstdint>
#include <functional>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_Database;
class TSClass_Databases;
class TSClass_DatabaseProject;
class TSClass_StavixObjectPathItem;

// What the root, the registry and the database items use of areas built
// above or beside them. The interim answers are stated with each hook.
struct TObjectManagerServices {
  // The dictionary registration of the system library. Set by the program
  // at start-up; unset, the path step finds none (invalid child class).
  std::function<TS_Stavix*()> DictionaryRegistration;
  // The measurement description of the system library. Set while the
  // system library's description is loaded; unset, the path step finds none
  // (invalid child class).
  std::function<TS_Stavix*()> MeasurementDescription;
  // The loaded ground-description configuration with the descriptor, or nullptr.
  // Set by the program at start-up; unset, a "UGL_Conf" step names an
  // invalid object identifier.
  std::function<TS_Stavix*(const String& descriptor)> FindUGLConfig;
  // A run-time copy of the system query with that file name, executed over
  // the database; nullptr when no system query has that file name. Set by
  // the query area at start-up; unset, an "SQQuery" step names an invalid
  // object identifier.
  std::function<StavixPtr<TS_Stavix>(TSClass_Database& database, const String& queryFileName)> ExecuteSystemQuery;
  // Loads the location object of the project and builds its exchange object.
  // PENDING(exchange): the exchange form of a location object (with the
  // location object it is built from, PENDING(objects)); until then reading
  // a location through a path raises message 60342 naming ReadDatabaseObject.
  std::function<StavixPtr<TS_Stavix>(TSClass_DatabaseProject& project, int32_t locationID)> BuildDatabaseObject;
  // Registers a new location object of the project from the class XML text
  // of its exchange object (location id -1: the project chooses), writes it
  // and returns its location INVID; a failed write leaves no new object.
  // PENDING(exchange): the exchange form of a location object; until then an
  // insert marks the step with message 4700.
  std::function<String(TSClass_DatabaseProject& project, int32_t presetLocationID, const String& classXML)>
      InsertDatabaseObject;
  // Adds the measurement data types of the source project to the destination
  // database. Set by the measurement area at start-up; unset, nothing is added.
  std::function<void(TSClass_DatabaseProject& source, TSClass_Database& destination)> AddMeasurementDataTypes;
};
TObjectManagerServices& ObjectManagerServices();

// The options of a path step that names a database: the login it opens the
// database with. The password is cleared from the step once read.
class TSClass_PathItemOptionsDatabase : public TS_Stavix {
  STAVIX_CLASS(TSClass_PathItemOptionsDatabase, TS_Stavix)
 public:
  void InitProperties() override;
  String Username() const { return GetPVString(1); }
  void SetUsername(const String& v) { SetPVString(1, v); }
  String Password() const { return GetPVString(2); }
  void SetPassword(const String& v) { SetPVString(2, v); }
};

// The system configuration as a path step: the global definitions of the
// system library.
class TSClass_SystemConfiguration : public TS_Stavix {
  STAVIX_CLASS(TSClass_SystemConfiguration, TS_Stavix)
 public:
  TS_Stavix* ObjectPathFindItem(uint16_t classId, TSClass_StavixObjectPathItem& step) override;
};

class TSClass_StavixApplication : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixApplication, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  // The root step alone: a new, empty root owned by the step (the running
  // root is never handed out).
  TS_Stavix* ObjectPathLastItem(TSClass_StavixObjectPathItem& step) override;

  TSClass_Databases* GetDatabases() const;
  TSClass_SystemConfiguration* GetSystemConfiguration() const;

  // Callbacks of a variant with a user interface; the service assigns none,
  // and an empty callback counts as absent.
  std::function<bool(const String& description, const String& name)> OnUIInstallObjectType;
  std::function<bool(const String& databaseName, String& newName)> OnUIChooseGraphicLinkDatabase;
  std::function<void(const String& projectID)> OnUIProjectOpen;
  std::function<void(const String& databaseName)> OnUIDatabaseOpen;
  std::function<bool(TS_Stavix& database, TS_Stavix& query)> OnUIInputQueryParams;
  std::function<bool(TS_Stavix& database, TS_Stavix& query)> OnUIQuerySequence;
  // Whether a user may be asked (no: the service runs without one).
  bool UserInterfaceAllowed = false;
};

// The running root: created once at the start of the core, freed first at its stop.
TSClass_StavixApplication* StavixApplication();
TSClass_StavixApplication* CreateStavixApplication();
void FreeStavixApplication();

// Registers the classes of the root, the registry and the database items
// (and those they build on) once, and connects the hooks the lower areas
// offer to the running root.
void AddObjectManagerClasses();

}  // namespace stavix
