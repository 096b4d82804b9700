// The database branch of the object-manager tree: the "Databases" node
// (one child per configured database group and per database shown in the
// tree), the database node (opens its database, lists its projects, its
// database-wide folders, system queries and documents) and the project
// node (opens its project, lists its folders, keeps the history of opened
// projects). Every operation that starts from a database name (open a
// database or project, select an object described by a parameter text)
// begins at the "Databases" node.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "objecttree/TSOM_Elementar.h"

namespace stavix {

class TSClass_ProjectParams;
class TSE_CustomListViewHandler;
class TSOMDB_Database;
class TSOMDB_Project;

// Message ids of the database branch.
inline constexpr uint16_t kSOMMsgDatabases = 2424;          // "Databases"
inline constexpr uint16_t kSOMMsgElements = 2115;           // "Element(s)"
inline constexpr uint16_t kSOMMsgDatabase = 2324;           // "Database"
inline constexpr uint16_t kSOMMsgDBNotFound = 2465;         // "The database %s could not be found."
inline constexpr uint16_t kSOMMsgDBNeedNotFound = 2354;     // "The database '%s' could not be found."
inline constexpr uint16_t kSOMMsgDBNotOpened = 2729;        // "The database '%s' could not be opened."
inline constexpr uint16_t kSOMMsgProjectNotFound = 2466;    // "The project %s could not be found."
inline constexpr uint16_t kSOMMsgObjectIDNotFound = 2467;   // "The object with the ID:%d could not be found."
inline constexpr uint16_t kSOMMsgMesPointNotFound = 7676;   // "The measurement point with the ID:%s could not be found."
inline constexpr uint16_t kSOMMsgObjectNotFound = 3030;     // "The object '%s' could not be found."
inline constexpr uint16_t kSOMMsgDuplicateDB = 3012;        // a database configuration of that name exists
inline constexpr uint16_t kSOMMsgGISSelection = 4867;       // "GIS selection (objects)"
inline constexpr uint16_t kSOMMsgTooLong = 8894;            // "... exceeds the maximum length of %d characters."
// The longest selection parameter text and portal URL parameter text taken
// (longer ones raise 8894 before anything changes).
inline constexpr size_t kSOMMaxParamsText = 65536;

class TSOMDB_DatabaseGroup : public TSOM_Elementar {
  STAVIX_CLASS(TSOMDB_DatabaseGroup, TSOM_Elementar)
 public:
  String GroupName;
  TSOMNodeKind NodeKind() const override { return TSOMNodeKind::DatabaseGroup; }
  String GetUserClassName() const override { return GroupName; }
  int32_t GetClassImageIndex() const override;
  // The databases of a group are children of the "Databases" node shown below the group.
  void ExpandingEvent(bool& allowExpansion) override { allowExpansion = true; }
};

class TSOMDB_Databases : public TSOM_Elementar {
  STAVIX_CLASS(TSOMDB_Databases, TSOM_Elementar)
 public:
  TSOMNodeKind NodeKind() const override { return TSOMNodeKind::Databases; }
  String GetUserClassName() const override;
  String GetDetails() const override;
  int32_t GetClassImageIndex() const override;
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  void TreeViewUI_AddChildsOnExpand() override;
  void GetMethodList() override;
  int32_t PluginNodeID() const override { return 1; }
  bool PluginEnable(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const override;

  std::vector<TSOMDB_Database*> DatabaseNodes() const;
  TSOMDB_Database* FindDatabaseByName(const String& dbName) const;
  void DatabaseOpenEvent(const String& dbName);
  TSOMDB_Database* OpenDatabase(const String& dbName);
  TPJO_Database* OpenDataBaseCOMEditMesData(const String& databaseName, const String& userName,
                                            const String& password);
  TSOMDB_Database* COM_OpenDatabase(const String& databaseName, const String& userName, const String& password);
  TSClass_DatabaseProject* OpenPrjStringParams(const String& dbName, const String& prjId);
  TSClass_DatabaseProject* ProjektNeeded(const String& databaseName, const String& prjId);
  TSOMDB_Project* SearchProjektKnoten(const String& prjId) const;
  void ProjectOpenEvent(const String& prjId);
  TSOMDB_Database* AddNewDB(int index);
  // Opens and selects the databases whose settings ask for it; queues their start-up methods.
  void CheckAutoOpenDatabases();
  void ListViewUI_AddDatabases(TSE_CustomListViewHandler& handler, TSOMDB_DatabasesAddOptions options,
                               const String& excludeDBName);
  void TrySelectDocEntry();
  // The system library's measurement description changed: every open
  // project database of the list takes its translations again.
  void SystemMeasurementDescriptionChanged();
  // A changed document of a project database reaches the node of its database.
  void ADCCheckSOMChange(const TADCObject& document);
  // A new object from the base-data editor: in the query of the selected node's object type.
  void NewObjectFromBaseEditor();
  void RefreshSysQueries(const std::vector<String>& fileList);
  void RefreshSysQuery(const TSClass_SQQuery& sysQuery, const String& sysQueryFileName);
  // Selects and answers the node described by an INI parameter text ([Params]);
  // a text over kSOMMaxParamsText characters raises 8894.
  TSOM_Elementar* COM_SelectObject(const String& params);
  void AddDatabaseNodes();
};

class TSOMDB_Database : public TSOM_Elementar {
  STAVIX_CLASS(TSOMDB_Database, TSOM_Elementar)
 public:
  TSOMDB_DatabaseGroup* FDatabaseGroup = nullptr;
  TSClass_Database* FDatabase = nullptr;
  bool AllowPrjCreate = true;
  bool IgnoreWhere = false;

  void InitRuntimeFields() override;
  TSOMNodeKind NodeKind() const override { return TSOMNodeKind::Database; }
  TPJO_Database* NodeSDODatabase() const override;
  TSClass_Database* NodeDatabase() const override { return FDatabase; }
  void NodeCloseDatabase() override { Close(); }
  bool NodePluginDB(const TQ3_PluginNodeDesc& desc) const override { return PluginDB(desc); }
  void NodeHandleGroupDBName(TSClass_SQQuery& query) const override;
  void NodeObjectWasDeleted(const String& prjId, int32_t locId) override { ObjectWasDeleted(prjId, locId); }
  String GetUserClassName() const override;
  String GetDetails() const override;
  int32_t GetClassImageIndex() const override;
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  void TreeViewUI_AddChildsOnExpand() override;
  String GetHint() const override;
  void GetMethodList() override;
  void AddWebPortalMethods() override;
  bool Publication_CanSendData() const override;
  bool Publication_CanCreateDatabaseReport() const override;
  int32_t PluginNodeID() const override { return 2; }
  bool PluginEnable(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const override;
  String GetPluginExecuteParams(int32_t left, int32_t top) const override;
  bool PrepareObjectQuery(TSClass_SQQuery& query) override;
  bool GetADCLinkInfo(TSOM_ADCLinkInfo& info) const override;
  TADC_TreeEntryType GetADCLinkObjType() const override;
  bool ShowDocumentsNodeOnlyIfDocsExists() const override { return false; }

  String DatabaseName() const;
  bool IsOpen() const;
  TSOM_Elementar* GetLocationsNode() const;
  TSOM_Elementar* GetMesPointsNode() const;
  std::vector<TSOMDB_Project*> ProjectNodes() const;
  TSOMDB_Project* SearchProjektKnoten(const String& prjId) const;
  TSOMDB_Project* SearchProjektKnotenByAlias(const String& alias) const;
  TSOMDB_Project* ProjektNeeded(const String& prjId);
  TSOMDB_Project* AddProjektNode(const TSClass_ProjectParams& params);
  bool CreateProject(const String& projectID, const String& projectName, const String& projectAuthor,
                     const String& projectAlias, const std::vector<String>& enhancedValues, bool imperialUnits,
                     String& errorMsg);
  bool ModifyProject(TSClass_DatabaseProject& project, const String& projectName, const String& projectAuthor,
                     const String& projectAlias, const std::vector<String>& enhancedValues, String& errorMsg);
  void DeleteProject(TSOMDB_Project& node);
  void DeleteProjektNode(TSOM_Elementar* node);
  void ObjectWasDeleted(const String& projectId, int32_t objectId);
  void Close();
  bool PluginDB(const TQ3_PluginNodeDesc& desc) const;
  // Binds the node to the registry item of that login (the configured one
  // for an empty login); a node bound to another login is closed first.
  void BindLogin(const String& userName, const String& password);

  // --- extended object nodes (objects handed in from outside) ---
  void PrepareExtendedObjectNodes();
  TSOM_Elementar* SelectionNode() const;
  TPJO_PrjDefObj* AddDBExtObjGroup(TPJO_Database& db, int groupResultType, const String& groupName);
  TSOM_Elementar* AddRuntimeLocGroup(TSOM_Elementar& parent, const String& name, int32_t image);
  TSOM_Elementar* AddRuntimeMesGroup(TSOM_Elementar& parent, const String& name, int32_t image);
  TSOM_Elementar* AddRuntimeAdcGroup(TSOM_Elementar& parent, const String& name);
  void AddExtendedObjectNodes(const std::vector<String>& invids, int objectType,
                              TExtendedObjectNodesOptions options, const String& name);
  // The parameters of a portal URL (ObjectID, ObjectType, MethodID,
  // MethodParams): a run-time group of the objects, then the method request.
  // Only known method ids are taken (others raise 3030); nothing of the
  // request is written into the settings store.
  void CallStavixMethodFromURLParams(const String& urlParams);
  // The parameter text handed to the method of the last URL (method 14: a plug-in INI text).
  String LastURLMethodParams;

  // The query node collecting the objects created today (databases with unique location ids).
  TSOM_Elementar* PrepareUniqueAddLocation();
  // One object-query node (project image) for a project of the ZODI project manager.
  TSOM_Elementar* AddZODIProject(int32_t projectNumber, int32_t option, const String& name);

 private:
  bool AddProjectNodes();
  bool AddZODIProjectNodes();
};

class TSOMDB_Project : public TSOM_Elementar {
  STAVIX_CLASS(TSOMDB_Project, TSOM_Elementar)
 public:
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  TSOMNodeKind NodeKind() const override { return TSOMNodeKind::Project; }
  TSClass_ProjectParams* GetProjectParams() const override { return ProjectParams.get(); }
  String GetUserClassName() const override;
  String GetDetails() const override;
  int32_t GetClassImageIndex() const override;
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  void TreeViewUI_AddChildsOnExpand() override;
  String GetHint() const override;
  void GetMethodList() override;
  bool Publication_CanSendData() const override;
  int32_t PluginNodeID() const override { return 3; }
  bool PluginEnable(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const override;
  String GetPluginExecuteParams(int32_t left, int32_t top) const override;
  void AddStavixObjectPath(TSClass_StavixObjectPath& path) const override;
  String GetQueryTemplateObjectID() const override { return PRJ_ID(); }
  bool PrepareObjectQuery(TSClass_SQQuery& query) override;
  String PRJ_ID() const override;
  bool GetADCLinkInfo(TSOM_ADCLinkInfo& info) const override;
  TADC_TreeEntryType GetADCLinkObjType() const override;
  bool ShowDocumentsNodeOnlyIfDocsExists() const override { return false; }

  bool IsOpen() const;
  TSOM_Elementar* GetLocationsNode() const;
  TSOM_Elementar* GetMesPointsNode() const;
  void Close();
  void AddToHistory();
  void DeleteFromHistory();
  void RefreshOpenQuerys();
  void CheckForNewLTP(const String& ltpDesc);

  StavixPtr<TSClass_ProjectParams> ProjectParams;
};

// Registers the database branch's classes (once).
void AddDatabaseNodeClasses();

}  // namespace stavix
