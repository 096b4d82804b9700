// The database registry: every database the main configuration names, in
// name order, each opened at its first use, with the projects opened in
// them. Filling, refreshing, opening and the project caches are guarded by
// one lock; items and projects that leave the registry while it runs stay
// alive until the registry is freed, since a request may still hold them.
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "objectmanager/TS_Database.h"

namespace stavix {

class TSE_CustomListViewHandler;

// A bit set over the connection kinds (bit n: TSDO_DataBaseType n).
using TSDO_DataBaseTypes = uint8_t;
inline constexpr TSDO_DataBaseTypes SDOKinds(TSDO_DataBaseType t) { return TSDO_DataBaseTypes(1u << uint8_t(t)); }

class TSClass_Databases : public TS_Stavix {
  STAVIX_CLASS(TSClass_Databases, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // A "Database" step: the item by name, opened with the step's login.
  TS_Stavix* ObjectPathFindItem(uint16_t classId, TSClass_StavixObjectPathItem& step) override;
  // The registry alone: a copy with the databases' names only, owned by the step.
  TS_Stavix* ObjectPathLastItem(TSClass_StavixObjectPathItem& step) override;

  std::recursive_mutex& Mutex() const { return *mutex_; }
  TSClass_Database* Item(int i) const;

  TSClass_Database* FindDataBaseItem(const String& name) const;
  TPJO_Database* FindDataBase(const String& name) const;
  void InitConfigDataBases();
  // Re-reads the configured databases from the main configuration file:
  // databases still configured keep their connection and open projects,
  // new ones are added, the others leave the registry.
  void RefreshConfigDataBases();
  int AddDatabase(TSDO_DataBaseType kind, const String& name, bool userRegistry, const String& group);
  TPJO_Database* OpenDB(const String& name, const String& userName, bool skipLogin, const String& password);
  // The item of the login, its connection opened.
  TSClass_Database* OpenDBItem(const String& name, const String& userName, bool skipLogin, const String& password);
  TPJO_Database* WebServiceDataBaseNeeded(const String& name, const String& userName, bool refreshOnFailure,
                                          const String& password);
  TPJO_Database* DataBaseNeed(const String& name);
  TSClass_Database* DataBaseItemNeed(const String& name);
  void DeleteDataBase(const String& name);
  String GetUniqueDatabaseName(const String& name) const;
  void GetDBNames(TSDO_DataBaseTypes kinds, std::vector<std::pair<String, TSClass_Database*>>& list);
  // Adds a list item for each database of those connection kinds, in
  // registry order, filling the registry first when it is empty.
  void ListViewUI_AddDatabases(TSE_CustomListViewHandler& handler, TSDO_DataBaseTypes kinds);

  // Inside a request: takes the request's connection of the named database
  // (opening it) while no lock is held, so that nothing later waits for a
  // connection under the registry's lock. Outside a request it does nothing.
  void TakeConnectionsForRequest(const String& databaseName);

  // --- projects ---
  TSClass_DatabaseProject* FindProject(const String& databaseName, const String& projectID) const;
  TSClass_DatabaseProject* FindProjectDBIndepend(const String& projectID) const;
  // The open project of the parameters' database and id. An id that the
  // named (open) database does not hold raises 2466, also while a project
  // of that id is open in another database.
  TSClass_DatabaseProject* ProjectNeeded(TSClass_ProjectParams& params);
  TSClass_DatabaseProject* ProjectNeededAllowChooseDB(TSClass_ProjectParams& params, bool& databaseChanged);
  bool CheckChooseDatabaseName(TSClass_ProjectParams& params);
  void ResetChooseRenameDatabases();
  TSClass_DatabaseProject* VirtualProjectNeeded(const String& databaseName, const String& userName, bool skipLogin,
                                                const String& projectID, const String& password);
  // Through the item that owns the connection (and so under its login).
  TSClass_DatabaseProject* VirtualProjectNeeded(TPJO_Database& connection, const String& projectID);
  void RemoveProject(const TSClass_ProjectParams& params);
  void RemoveDatabaseProjects(const String& databaseName);
  void RemoveAllProjects();

  // Database names for which a rename was declined / chosen ("old=new") in this run.
  std::vector<String> CancelChooseRenameDatabases;
  std::vector<String> ChoosedRenameDatabases;

  // Keeps an object that left the registry until the registry is freed.
  void Retire(StavixPtr<TS_Stavix> object);

 private:
  // Fills the registry from the configured names (in order, ADO then FireDAC pass).
  void FillFrom(const std::vector<String>& names);
  int AddDatabaseItem(TSDO_DataBaseType kind, const String& name, bool userRegistry, const String& group,
                      StavixPtr<TSClass_Database> reuse);

  std::unique_ptr<std::recursive_mutex> mutex_;
  // The configured names as last read and the hidden ones.
  std::vector<String> hiddenNames_;
  // Items of the previous filling that a refresh may take over.
  std::vector<StavixPtr<TSClass_Database>> refreshPool_;
  std::vector<StavixPtr<TS_Stavix>> retired_;
};

}  // namespace stavix
