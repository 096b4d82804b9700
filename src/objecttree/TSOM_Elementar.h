// The base of every node of the object-manager tree: the run-time tree of
// databases, projects, object and measuring-point folders, queries,
// objects, documents and system definitions. A node is a persistent object
// used only at run time (no properties, never stored); its children are
// created when it is expanded and shown through the tree-view handler.
//
// The node classes derive from TSOM_Elementar and answer the base's
// questions about themselves through the "node seams" below (their kind,
// the database, project, query and documents they hold); the base's
// operations find the nodes they need by walking up the tree.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/TS_OBJ.h"
#include "objecttree/TQ3_Methods.h"

namespace stavix {

class TPJO_Database;
class TPJO_PrjDefObj;
class TPJO_PrjDefs;
class TSClass_Database;
class TSClass_DatabaseProject;
class TSClass_ProjectParams;
class TSClass_SQQuery;
class TSClass_SQResult;
class TSClass_SQResultObject;
class TSClass_SQSingleQuery;
class TSClass_SQSystemQuery;
class TSClass_FavouredLayouts;
class TSClass_FavouredURLs;
class TSClass_StavixObject;
class TSClass_StavixObjectPath;
class TSClass_ObjectTypeDefinitions;
class TSClass_MeasurementDescription;
class TSClass_DataEditNodeInfo;
class TSClass_MESEditInvType;
class TSClass_MESEditInvTypes;
class IMeasurementDataType;
class TADCObject;
class TADCObjects;
class TSClass_DocumentStructureNode;
enum class TADC_TreeEntryType : uint8_t;
enum class TSQ_QueryParentNodeType : uint8_t;

class TSOM_Elementar;
class TSOMDB_DocumentElementBase;

// Drop targets of a node.
enum TSOMDragDropDest : uint8_t { tsomdd_SingleFrame, tsomdd_MultiFrame, tsomdd_QVLayout };
// Options of adding objects to the tree (database and project nodes).
enum TExtendedObjectNodesOption : uint8_t { teon_UseExistingGroup, teon_NoSingleObjects, teon_noTreeSelection };
using TExtendedObjectNodesOptions = uint8_t;  // bit n = option n
// Options of adding a database to the list.
enum TSOMDB_DatabasesAddOption : uint8_t { tdbt_OpenDB, tdbt_AllowPrjCreate };
using TSOMDB_DatabasesAddOptions = uint8_t;  // bit n = option n

// What kind of node a node is, as far as the base's own logic asks.
enum class TSOMNodeKind : uint8_t {
  Other,
  Databases,
  DatabaseGroup,
  Database,
  Project,
  ObjectQuery,
  MesQuery,
  Object,
  MesPoint,
  MesSelection,
  Documents,
  DocumentElement,
  Folder,
  Root
};

// The document link a node offers (GetADCLinkInfo).
struct TSOM_ADCLinkInfo {
  String PRJID;
  String INVID;
  TADC_TreeEntryType LinkObjType{};
  TPJO_Database* Database = nullptr;
  bool ReadOnly = false;
};

// The progress of a long node operation (the process-wide progress interface).
struct TSOM_Progress {
  virtual ~TSOM_Progress() = default;
  virtual void Start(const String& caption, int64_t maximum, bool allowCancel) { (void)caption; (void)maximum; (void)allowCancel; }
  virtual void Step(const String& text) { (void)text; }
  virtual bool Cancelled() const { return false; }
  virtual void Finish() {}
};
// The progress of this thread's tree (none: no report, no cancel).
TSOM_Progress* SOMProgress();
TSOM_Progress* SetSOMProgress(TSOM_Progress* progress);

class TSOM_Elementar : public TS_Stavix {
  STAVIX_CLASS(TSOM_Elementar, TS_Stavix)
 public:
  // --- run-time fields ---
  TMethodIdent DefaultMethod = CWT_Unknown;
  String LocReg_LTDesc;
  String LocReg_INVID;
  String LocReg_X, LocReg_Y;
  String LocReg_Shortname;
  int32_t LocReg_Opt = 0;

  // --- overrides of the persistent object ---
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetDetails() const override { return u"..."; }
  void TreeViewUI_HandleOnDblClick() override;
  void TreeViewUI_HandleExpandingEvent(bool& allow) override;
  void TabList_AddListItems(TS_Stavix* propStavix, uint8_t ident, std::vector<String>& list) const override;
  bool BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                          TSClass_StavixTree& tree) const override;

  // --- node seams: what a node class tells the base about itself ---
  virtual TSOMNodeKind NodeKind() const { return TSOMNodeKind::Other; }
  // A database node: its project database and database item while they exist.
  virtual TPJO_Database* NodeSDODatabase() const { return nullptr; }
  virtual TSClass_Database* NodeDatabase() const { return nullptr; }
  // A database node: closes its database.
  virtual void NodeCloseDatabase() {}
  // A database node: accepts the plug-in's node descriptor.
  virtual bool NodePluginDB(const TQ3_PluginNodeDesc& desc) const { (void)desc; return false; }
  // A database node: adapts the database name of a group query.
  virtual void NodeHandleGroupDBName(TSClass_SQQuery& query) const { (void)query; }
  // A documents node: its document list; a document element: its document
  // and whether its folder-tree entry belongs to a document structure.
  virtual TADCObjects* NodeDocumentList() const { return nullptr; }
  // An object node: stands for the inventory identifier (documents).
  virtual bool NodeIsADCINVID(const String& invid) const { (void)invid; return false; }
  // Object and measuring-point nodes: re-check the measurement detail data.
  virtual void NodeCheckMesDetailData() {}
  // A document element: its document took over changed data.
  virtual void NodeDocumentChanged(const TADCObject& changed) { (void)changed; }
  // A database node: an object of the project was deleted; its object and
  // measuring-point nodes and result objects go (none here).
  virtual void NodeObjectWasDeleted(const String& prjId, int32_t locId) { (void)prjId; (void)locId; }
  // A folder node: its folder name (with a trailing path delimiter).
  virtual String NodeFolderName() const { return String(); }
  // A document element: selected by TrySelectDocEntry when it answers true.
  virtual bool NodeSelectableDocEntry() const { return false; }

  // --- virtual operations of the node (the node classes override) ---
  virtual String GetHint() const { return String(); }
  virtual bool CanDragDrop(TSOMDragDropDest dest) const { (void)dest; return false; }
  virtual TSClass_FavouredLayouts* GetFavouredLayouts() const { return nullptr; }
  virtual TSClass_FavouredURLs* GetFavouredURLs() const { return nullptr; }
  virtual String GetGoogleMapsHtml(bool& showMessageOnly, std::vector<String>& tempFiles);
  virtual void ExpandingEvent(bool& allowExpansion);
  virtual void BeforeRefresh() {}
  virtual void AfterRefresh() {}
  virtual void GetMethodList() {}
  virtual bool IsHiddenQueryMethod(int32_t methodVUID) const { (void)methodVUID; return false; }
  virtual void AddWebPortalMethods();
  virtual bool Publication_CanSendData() const { return false; }
  virtual bool Publication_CanMesExport() const;
  virtual bool Publication_CanSEPExport() const { return false; }
  virtual bool Publication_CanKABExport() const { return false; }
  virtual bool Publication_CanSHPExport() const { return false; }
  virtual bool Publication_CanXMLExport() const;
  virtual bool Publication_CanAGSExport() const;
  virtual bool Publication_CanUnzipDataSequences() const;
  virtual bool Publication_CanGMSExport() const;
  virtual bool Publication_CanGroundDescriptionsExport() const;
  virtual bool Publication_CanCreateDatabaseReport() const { return false; }
  virtual String GetPluginObjects() const { return String(); }
  virtual int32_t PluginNodeID() const { return 0; }
  virtual bool PluginEnable(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const {
    (void)plugin; (void)desc;
    return false;
  }
  virtual String GetPluginExecuteParams(int32_t left, int32_t top) const;
  virtual String GetPluginServerParams(int32_t left, int32_t top, const String& pluginModul,
                                       const String& pluginName) const;
  virtual void AddStavixObjectPath(TSClass_StavixObjectPath& path) const { (void)path; }
  virtual TSClass_ProjectParams* GetProjectParams() const { return nullptr; }
  virtual TPJO_PrjDefObj* GetObjectPrjDef() const { return nullptr; }
  virtual String GetQueryTemplateObjectID() const { return String(); }
  virtual TSClass_SQResultObject* GetQueryResultObject() const { return nullptr; }
  virtual bool PrepareObjectQuery(TSClass_SQQuery& query) { (void)query; return false; }
  virtual void DataEdit_Prepare() {}
  virtual void DataEdit_GetNodeInfo(TSClass_DataEditNodeInfo& info, TSClass_MESEditInvTypes* nodeInvTypes) {
    (void)info; (void)nodeInvTypes;
  }
  virtual String PRJ_ID() const { return String(); }
  virtual uint16_t LOC_ID() const { return 0; }
  virtual String INV_ID() const { return String(); }
  virtual void ObjectNameChanged(TSClass_StavixObject& object) { (void)object; }
  virtual bool GetADCLinkInfo(TSOM_ADCLinkInfo& info) const;
  virtual TADC_TreeEntryType GetADCLinkObjType() const;
  virtual bool ShowDocumentsNodeOnlyIfDocsExists() const { return true; }
  virtual void RefreshDocuments();
  virtual bool IsDocument() const { return false; }
  virtual bool IsDocumentFolder() const { return false; }
  virtual int32_t ADC_ID() const { return 0; }
  virtual void CloseADCData() {}
  virtual TADCObject* GetADCObject() const { return nullptr; }
  virtual TADCObjects* GetADCObjects() const { return nullptr; }
  virtual int GetADCIds(std::vector<String>& list, bool sgfOnly) const { (void)list; (void)sgfOnly; return 0; }
  virtual void MESEdit_GetInvIDList(const TSClass_MESEditInvType& invType, std::vector<String>& invids,
                                    TS_Stavix*& selectors, std::vector<String>& invidNames) {
    (void)invType; (void)invids; (void)invidNames;
    selectors = nullptr;
  }
  void MESEdit_GetInvIDList(const TSClass_MESEditInvType& invType, std::vector<String>& invids,
                            std::vector<String>& invidNames);
  void MESEdit_GetInvIDList(const TSClass_MESEditInvType& invType, std::vector<String>& invidNames);
  virtual void MESImport_GetInvIDList(std::vector<String>& invidNames) { (void)invidNames; }
  virtual void MESImportSamples_GetInvIDList(const String& sampleTableDesc, std::vector<String>& invidNames) {
    (void)sampleTableDesc; (void)invidNames;
  }
  virtual void MESExport_GetDataTypesList(std::vector<String>& dataTypes) { (void)dataTypes; }
  virtual String GetFolderName() const { return String(); }

  // --- position in the tree ---
  TSOM_Elementar* ParentKnoten() const;
  TSOM_Elementar* FindSelfOrAncestor(TSOMNodeKind kind) const;
  TSOM_Elementar* GetDataBaseKnoten() const { return FindSelfOrAncestor(TSOMNodeKind::Database); }
  TSOM_Elementar* GetProjektKnoten() const { return FindSelfOrAncestor(TSOMNodeKind::Project); }
  TSOM_Elementar* GetLocQueryKnoten() const { return FindSelfOrAncestor(TSOMNodeKind::ObjectQuery); }
  TSOM_Elementar* GetMesQueryKnoten() const { return FindSelfOrAncestor(TSOMNodeKind::MesQuery); }
  TPJO_Database* GetSDODatabase() const;
  TSClass_Database* GetDatabase() const;
  void CloseCurrentDatabase();
  TSClass_ObjectTypeDefinitions* GetNodeDatabaseOTD() const;
  TSClass_MeasurementDescription* GetNodeDatabaseINV() const;
  TSClass_DatabaseProject* GetProjekt() const;
  TSClass_DatabaseProject* NeedProjekt() const;
  bool IsChildInTableSetDB() const;
  bool IsChildOfWebServerDB() const;
  IMeasurementDataType* GetDatTypCls(const String& dataTypeDesc) const;

  // --- queries ---
  TPJO_PrjDefs* GetObjectPrjDefs(String& poolName) const;
  bool GetObjectPrjDefInfo(TPJO_Database*& database, TPJO_PrjDefObj*& prjDef, String& poolName,
                           TPJO_PrjDefs*& prjDefs) const;
  TSClass_SQQuery* GetObjectQuery() const;
  TSClass_SQQuery* ObjectQueryNeeded();
  void ExecutedObjectQuery(TSClass_SQQuery* query);
  TSClass_SQQuery* ExecutedObjectQueryNeeded();
  int32_t QueryObjectCount() const;
  String GetQueryName() const;
  String GetQueryObjectDescriptor() const;
  bool ParentIsGroup() const;
  bool CanModifyQuery() const;
  bool CanDuplicateQuery() const;
  TSClass_SQSingleQuery* GetParentSingleQuery() const;
  bool AddObjectsToQueryResult(TSClass_SQResult& queryResult, bool appendData);
  TSOM_Elementar* AddLocQueryKnoten(TPJO_PrjDefObj* prjDef, int32_t defImage);
  TSOM_Elementar* AddMesQueryKnoten(TPJO_PrjDefObj* prjDef, int32_t defImage);
  void AddNewQueryNode(TPJO_PrjDefObj* prjDef, int resultType);
  void SelectQueryNode(const TPJO_PrjDefObj* prjDef);
  void AddSystemQueriesNodes(TSQ_QueryParentNodeType parentNodeType, uint8_t resultTypes, const String& condition);
  TSOM_Elementar* AddSystemQueryKnoten(const TSClass_SQSystemQuery& systemQuery);
  bool CheckAddQueryToSOM(TSClass_SQQuery& query);
  static void ProcessClass_RefreshExecutedQuery(TS_Stavix* node, void* data);
  // The default image of a query node bound to the definition.
  static int32_t DefaultQueryImage(const TPJO_PrjDefObj& prjDef, bool mesQuery);

  // The factories of the child nodes the base adds (the node classes
  // register them; unset: no such node is added). A factory adds the node
  // to the parent's children and answers it; a definition with Obj_Free
  // set is owned by the node it answers (the caller frees it otherwise).
  struct QueryNodeFactories {
    std::function<TSOM_Elementar*(TSOM_Elementar& parent, TPJO_PrjDefObj* prjDef, int32_t image)> ObjectQuery;
    std::function<TSOM_Elementar*(TSOM_Elementar& parent, TPJO_PrjDefObj* prjDef, int32_t image)> MesQuery;
    std::function<TSOM_Elementar*(TSOM_Elementar& parent)> Documents;
    // A document element bound to a folder-tree entry (and, for a document entry, its document).
    std::function<TSOM_Elementar*(TSOM_Elementar& parent, TSClass_DocumentStructureNode* entry, TADCObject* document)>
        DocumentElement;
    std::function<TSOM_Elementar*(TSOM_Elementar& parent, const String& folderName)> Folder;
  };
  static QueryNodeFactories& NodeFactories();

  // --- location register and objects ---
  void LOCREGInfoNeeded();
  String INV_TYPE() const;
  void ObjectNameHasChanged(const String& prjId, int32_t locId, TSClass_StavixObject* object);
  void DBMesEditChange();
  void DataEdit_CheckAddMESEditInvType(TPJO_Database* database, const String& invTypeDescriptor,
                                       TSClass_DataEditNodeInfo& info);
  void DataEdit_GetResultObjectNodeInfo(TSClass_SQQuery& query, TSClass_SQResultObject& object,
                                        TSClass_DataEditNodeInfo& info);

  // --- folders ---
  // One folder node (made by NodeFactories().Folder) per folder GetFolderName
  // names ("*"-separated), with the folder's path and a trailing delimiter as
  // its folder name, and below it one per sub-folder, and so on (at most
  // kMaxFolderDepth levels; links to folders are not followed).
  static constexpr int kMaxFolderDepth = 32;
  void AddFolders();
  TSOM_Elementar* FindFolder(const String& folderName);

 private:
  void AddFolderNode(const String& folder, int depth);

 public:

  // --- refresh ---
  void Refresh(bool forceExpand, bool noExpand);
  // Expands the node as a tree view does: the expanding event first (which
  // adds the children), then the node opens when that allowed it; answers
  // whether it opened.
  bool ExpandNode();

  // --- documents ---
  TSOM_Elementar* AddDocumentsNode();
  TSOM_Elementar* RefreshDocumentsNode();
  TSOM_Elementar* GetDocumentsOwnerNode();
  TSOM_Elementar* FindDocument(int32_t adcId);
  void TrySelectDocEntry();
  void ADCObjectOLEChange(const TADCObject& document);
  void ADCGeneralChange(const TADCObjects& documents);
  void CheckADCPreviewOrSpecialMethod(const TADCObject& document);
  bool ADCCanOpenInDocumentMethod(TMethodIdent method, TADCObject*& document, TPJO_Database*& database) const;
  bool ADCOpenInDocumentMethod() const;

  // --- methods ---
  bool IsHiddenMethod(TMethodIdent ident) const;
  bool IsUserMethod(TMethodIdent ident) const;
  TQ3_Method* AddIconMethod(TMethodIdent ident, int32_t image, uint16_t nameMsg, int32_t popupImage = -1,
                            uint16_t shortNameMsg = 0);
  TQ3_Method* AddPopupMethod(TMethodIdent ident, const String& name);
  TQ3_Method* AddPopupMethod(TMethodIdent ident, uint16_t nameMsg);
  TQ3_Method* AddGraphicMethod();
  TQ3_Method* AddWebPortalMethod(const String& url, const String& methodName);
  void GetPluginMethodList();
  bool MethodIsActive(TMethodIdent ident) const;
  bool HasMethodInList(TMethodIdent ident) const;
  void StartPossibleAndNotActiveMethod(TMethodIdent ident);
  // Replaces the portal placeholders of the node in a URL text.
  String ExpandPortalURL(const String& url);

  // --- plug-in parameter texts ---
  // The database texts hold the user's password: whoever hands a text to a
  // plug-in passes it through an owner-only file or the plug-in's standard
  // input (TSOM_PluginTexts.h), never as a program argument, and never logs it.
  bool PluginNodeMatches(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const;
  String GetPluginDBParams() const;
  String GetPluginProjectParams() const;
  String GetPluginServerDBParams() const;
  String GetPluginServerProjectParams() const;
  String GetPluginObjectsSection() const;
  String GetPluginDBPrjObjects() const;
  String GetAPIPluginServerParams(int32_t left, int32_t top) const;
};

// One publication of the process-wide list: its file and the publication
// (an object of the exchange area; never changed once the list is read).
struct TSOM_PublicationEntry {
  String FileName;
  std::shared_ptr<const TS_Stavix> Publication;
};

// Services of the neighbouring areas the nodes call, registered at start-up.
struct TSOM_Services {
  // The favoured URLs of a node: URL text and method name per entry (unset:
  // the entries of the node's GetFavouredURLs).
  std::function<std::vector<std::pair<String, String>>(const TSOM_Elementar&)> FavouredURLEntries;
  // Expands a portal URL with the web-GIS settings of the database owner's
  // user (unset: the user of the process-wide users configuration).
  std::function<String(const String& ownerName, const String& url)> ExpandUserWGIS;
  // The hidden methods of the loaded solution design (unset: no design).
  std::function<bool(int32_t definitionNumber)> SolutionHidesMethod;
  // The solution design's name and version (unset: resource strings 8 and 9
  // of the current solution design, when one is loaded).
  std::function<bool(String& name, String& version)> SolutionNameVersion;
  // The file names of the process-wide publication list, read from the configuration
  // (unset: no publications).
  std::function<std::vector<String>()> PublicationFileNames;
  // The publications of that list, each kept alive with the list it belongs
  // to (unset: none); a refresh reads the list again and swaps it whole.
  std::function<std::vector<TSOM_PublicationEntry>()> Publications;
  std::function<void()> RefreshPublications;
};
TSOM_Services& SOMServices();
// The publications' file names (empty until the publication list exists).
std::vector<String> SOMPublicationFileNames();

// Registers the classes of the object-manager tree; runs once.
void AddObjectTreeClasses();

}  // namespace stavix
