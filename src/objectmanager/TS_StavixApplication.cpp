/*
 * Owns the single running root object and ties the lower areas to it. Start-up goes through
 * CreateStavixApplication, which first registers the classes and connects the hooks, then builds
 * the root with its database registry and system configuration. From then on, calls from the path,
 * project and inventory areas arrive at the hooks, look up the root and are passed on to the
 * registry or a database item. Path steps below the system configuration are answered from the
 * global definitions and the replaceable services instead.
 */
#include "objectmanager/TS_StavixApplication.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_ObjectPath.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_DocImportDepths.h"
#include "objectmanager/TS_FavouredQueryLayouts.h"
#include "objectmanager/TS_FavouredQueryURLs.h"
#include "objectmanager/TS_StavixUsersConfig.h"
#include "objectmanager/TS_Databases.h"
#include "projectstore/ProjectStoreClasses.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_DatabaseProjects.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_PathItemOptionsDatabase, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SystemConfiguration, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixApplication, TS_Stavix)

namespace {

// Sole owner of the running root. StavixApplication lends out the bare pointer, so one kept beyond
// FreeStavixApplication would dangle.
StavixPtr<TSClass_StavixApplication> gApplication;

}  // namespace

// The function-local static is built on first use, so other areas can fill in their services
// during start-up whatever the order of initialisation.
TObjectManagerServices& ObjectManagerServices() {
  static TObjectManagerServices services;
  return services;
}

void TSClass_PathItemOptionsDatabase::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
}

// ================================================================ system configuration

TS_Stavix* TSClass_SystemConfiguration::ObjectPathFindItem(uint16_t classId, TSClass_StavixObjectPathItem& step) {
  // Each service may be unset, and calling an empty std::function throws, hence the test before
  // every call. Both an unset service and one that returns null leave "found" null.
  const TObjectManagerServices& services = ObjectManagerServices();
  TS_Stavix* found = nullptr;
  switch (classId) {
    case kClassIdObjectTypeDefinitions:
      found = GlobalObjectTypeDefinitions();
      break;
    case kClassIdDictionaryRegistration:
      found = services.DictionaryRegistration ? services.DictionaryRegistration() : nullptr;
      break;
    case kClassIdMeasurementDescription:
      found = services.MeasurementDescription ? services.MeasurementDescription() : nullptr;
      break;
    // This case returns by itself because its failure concerns the identifier, not the class: an
    // unknown descriptor marks the step accordingly, whereas the cases above fall through to the
    // inherited answer.
    case kClassIdUGLConf: {
      TS_Stavix* conf = services.FindUGLConfig ? services.FindUGLConfig(step.StavixObjectIdentifier()) : nullptr;
      if (!conf) {
        step.SetStateInvalidObjectIdentifier();
        return nullptr;
      }
      step.SetState(cpts_Successful, String());
      return conf;
    }
    default:
      return inherited::ObjectPathFindItem(classId, step);
  }
  // With nothing found the inherited method decides the step's state, so success is set only below
  // this line.
  if (!found) return inherited::ObjectPathFindItem(classId, step);
  step.SetState(cpts_Successful, String());
  return found;
}

// ================================================================ application root

void TSClass_StavixApplication::InitProperties() {
  inherited::InitProperties();
  // Idents 1 and 2 are the ones GetDatabases and GetSystemConfiguration read back; change them
  // together.
  InitStavixClass<TSClass_Databases>(1);
  InitStavixClass<TSClass_SystemConfiguration>(2);
}

void TSClass_StavixApplication::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  UserInterfaceAllowed = false;
}

TS_Stavix* TSClass_StavixApplication::ObjectPathLastItem(TSClass_StavixObjectPathItem& step) {
  // The step keeps the ownership and the caller gets a borrowed pointer, valid as long as the step
  // holds the instance. The running root in gApplication is not touched.
  step.StavixClassInstance = CreateRoot<TSClass_StavixApplication>();
  return step.StavixClassInstance.get();
}

TSClass_Databases* TSClass_StavixApplication::GetDatabases() const { return GetChild<TSClass_Databases>(1); }

TSClass_SystemConfiguration* TSClass_StavixApplication::GetSystemConfiguration() const {
  return GetChild<TSClass_SystemConfiguration>(2);
}

// Null before creation and after release, a case the hooks below have to handle.
TSClass_StavixApplication* StavixApplication() { return gApplication.get(); }

TSClass_StavixApplication* CreateStavixApplication() {
  // Registration precedes the root, so its classes and hooks are in place when it is built. A
  // repeated call registers nothing more and returns the existing root.
  AddObjectManagerClasses();
  if (!gApplication) gApplication = TS_Stavix::CreateRoot<TSClass_StavixApplication>();
  return gApplication.get();
}

// Only the root goes; registered classes and hooks stay, so a later CreateStavixApplication can
// build a new root without connecting them again.
void FreeStavixApplication() { gApplication.reset(); }

// ================================================================ classes and hooks

void AddObjectManagerClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddProjectStoreClasses();
    AddImplementedClass(TSClass_PathItemOptionsDatabase::StaticClassInfo());
    AddImplementedClass(TSClass_SystemConfiguration::StaticClassInfo());
    AddImplementedClass(TSClass_StavixApplication::StaticClassInfo());
    AddImplementedClass(TSClass_Databases::StaticClassInfo());
    AddImplementedClass(TSClass_Database::StaticClassInfo());
    AddDocImportClasses();
    AddStavixUsersClasses();
    AddFavouredClasses();
    EnsureMessageTablesLoaded();

    // The lower areas reach the running root through these; each resolves
    // the root at the time of the call.
    ObjectPathHooks().ApplicationRoot = []() -> TS_Stavix* { return StavixApplication(); };
    // An opened database is reported to the user interface, if there is one. Without a root or an
    // assigned callback the report is dropped silently.
    PJO_OpenServices().DatabaseOpened = [](const String& databaseName) {
      if (TSClass_StavixApplication* app = StavixApplication(); app && app->OnUIDatabaseOpen)
        app->OnUIDatabaseOpen(databaseName);
    };
    ProjectListServices().ProjectNeeded = [](TS_Stavix* database,
                                             TSClass_ProjectParams& params) -> TSClass_DatabaseProject* {
      // A database item with its LoginOwner set serves the project itself. A null database,
      // another class or an item without LoginOwner goes on to the registry of the root.
      if (auto* item = database ? database->As<TSClass_Database>() : nullptr; item && item->LoginOwner)
        return item->ProjectNeeded(params);
      TSClass_StavixApplication* app = StavixApplication();
      // ProjectNeeded has to deliver a project, so a missing root raises an error naming the
      // database; the two searching hooks below return null instead.
      if (!app) throw EStavixError::CreateResFmt(2354, {params.PrjDatabaseName()});
      return app->GetDatabases()->ProjectNeeded(params);
    };
    ProjectListServices().FindProject = [](const String& databaseName,
                                           const String& projectID) -> TSClass_DatabaseProject* {
      TSClass_StavixApplication* app = StavixApplication();
      return app ? app->GetDatabases()->FindProject(databaseName, projectID) : nullptr;
    };
    // The static_cast is unchecked: this hook and the next require the caller to pass a
    // TSClass_Database, as the interface of the lower area knows just the base class.
    DatabaseProjectServices().ReadDatabaseObject = [](TS_Stavix& database, TSClass_StavixObjectPathItem& step) {
      return static_cast<TSClass_Database&>(database).ReadDatabaseObject(step);
    };
    DatabaseProjectServices().InsertDatabaseObject = [](TS_Stavix& database, TSClass_StavixObjectPathItem* step,
                                                        TSClass_DatabaseProject& project, const String& data) {
      static_cast<TSClass_Database&>(database).InsertDatabaseObject(step, &project, data);
    };
    // The already opened database is handed through to the registry along with the project ID;
    // null means that no root is running.
    PJO_InventoryServices().VirtualProjectNeeded = [](TPJO_Database& db,
                                                      const String& projectID) -> TSClass_DatabaseProject* {
      TSClass_StavixApplication* app = StavixApplication();
      return app ? app->GetDatabases()->VirtualProjectNeeded(db, projectID) : nullptr;
    };
  });
}

}  // namespace stavix
