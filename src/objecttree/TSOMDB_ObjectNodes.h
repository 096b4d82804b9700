// The object nodes of the object-manager tree: the "Objects" folder of a
// project or database, its object queries and groups (each bound to a
// project definition) and the objects of an executed query.
#pragma once

#include <cstdint>
#include <vector>

#include "objecttree/TSOM_Elementar.h"

namespace stavix {

class TSOMDB_Object;

class TSOMDB_Objects : public TSOM_Elementar {
  STAVIX_CLASS(TSOMDB_Objects, TSOM_Elementar)
 public:
  TSOMNodeKind NodeKind() const override { return TSOMNodeKind::Other; }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 126; }
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  void TreeViewUI_AddChildsOnExpand() override;
  void GetMethodList() override;
  String GetQueryTemplateObjectID() const override;

  bool CanCreateLoc() const;
  bool CanImportLoc() const;
  // The first query child returning objects of that type (empty: the all-objects query).
  TSOM_Elementar* GetDescLocQuery(const String& locDesc) const;
  // Refreshes the all-objects query node when the project replaced its query.
  void CheckAllObjectsReplace();
  // A new object type of the project: its query node, after the all-objects query.
  void CheckForNewLTP(const String& ltpDesc);
};

class TSOMDB_ObjectQuery : public TSOM_Elementar {
  STAVIX_CLASS(TSOMDB_ObjectQuery, TSOM_Elementar)
 public:
  int32_t QueryImageIndex = 0;
  TPJO_PrjDefObj* ThePrjDefObj = nullptr;

  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  TSOMNodeKind NodeKind() const override { return TSOMNodeKind::ObjectQuery; }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return QueryImageIndex; }
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  String GetDetails() const override;
  String GetHint() const override;
  bool CanDragDrop(TSOMDragDropDest dest) const override { return dest != tsomdd_SingleFrame; }
  TSClass_FavouredLayouts* GetFavouredLayouts() const override;
  TSClass_FavouredURLs* GetFavouredURLs() const override;
  // The web-map page of the executed query; empty without a query.
  String GetGoogleMapsHtml(bool& showMessageOnly, std::vector<String>& tempFiles) override;
  void BeforeRefresh() override;
  void AfterRefresh() override;
  void TreeViewUI_AddChildsOnExpand() override;
  void GetMethodList() override;
  bool IsHiddenQueryMethod(int32_t methodVUID) const override;
  bool Publication_CanSendData() const override { return !IsHiddenMethod(CWT_SendData); }
  bool Publication_CanKABExport() const override;
  bool Publication_CanSHPExport() const override;
  bool Publication_CanSEPExport() const override;
  TPJO_PrjDefObj* GetObjectPrjDef() const override { return ThePrjDefObj; }
  String PRJ_ID() const override;
  void AddStavixObjectPath(TSClass_StavixObjectPath& path) const override;
  void MESImportSamples_GetInvIDList(const String& sampleTableDesc, std::vector<String>& invidNames) override;
  int32_t PluginNodeID() const override { return 4; }
  bool PluginEnable(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const override {
    return PluginNodeMatches(plugin, desc);
  }
  String GetPluginExecuteParams(int32_t left, int32_t top) const override;
  String GetPluginObjects() const override;
  String GetPluginServerParams(int32_t left, int32_t top, const String& pluginModul,
                               const String& pluginName) const override;
  void DataEdit_GetNodeInfo(TSClass_DataEditNodeInfo& info, TSClass_MESEditInvTypes* nodeInvTypes) override;

  // Adds an object child for a result object of the query (not shown yet).
  TSOM_Elementar* AddSOMDB_Object(TSClass_SQQuery& query, TSClass_SQResultObject& object, bool hasNodeQueries,
                                  bool allowChilds);
  // Creates an object of the type with a new inventory identifier and
  // selects its node; false when none was created.
  bool CreateNewLocation(const String& ltpDesc);
  bool CanFormPrint() const;
  // Deletes the object in its project; the database node removes its nodes.
  bool DeleteLocation(TSOMDB_Object& location);
  // Deletes every object the register and the object type let go; answers
  // how many were not deleted.
  int DeleteAllObjects();
  TSOM_Elementar* GetLocationsNode() const;
  TSOM_Elementar* GetLocationNode(const String& prjId, int32_t locId) const;
  // The result objects' names into items (object attached); the index of
  // the last object of that project and location, -1 when none.
  int FillListBox(std::vector<std::pair<String, TSClass_SQResultObject*>>& items, const String& selPrjId,
                  int32_t selLocationId);
};

class TSOMDB_Object : public TSOM_Elementar {
  STAVIX_CLASS(TSOMDB_Object, TSOM_Elementar)
 public:
  String PrivPRJID;
  int16_t PrivLOCID = 0;
  bool AllowChilds = false;
  bool HasNodeQueries = false;
  TSClass_SQQuery* PSQ_TSQuery = nullptr;
  TSClass_SQResultObject* PSQ_TSObject = nullptr;
  bool JustCreatedLoc = false;

  void InitRuntimeFields() override;
  TSOMNodeKind NodeKind() const override { return TSOMNodeKind::Object; }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  bool TreeViewUI_NodeHasChildren() const override;
  bool CanDragDrop(TSOMDragDropDest dest) const override { (void)dest; return true; }
  TSClass_FavouredLayouts* GetFavouredLayouts() const override;
  TSClass_FavouredURLs* GetFavouredURLs() const override;
  // The web-map page of the result object alone.
  String GetGoogleMapsHtml(bool& showMessageOnly, std::vector<String>& tempFiles) override;
  void TreeViewUI_AddChildsOnExpand() override;
  void GetMethodList() override;
  bool IsHiddenQueryMethod(int32_t methodVUID) const override;
  bool Publication_CanSendData() const override { return !IsHiddenMethod(CWT_SendData); }
  TPJO_PrjDefObj* GetObjectPrjDef() const override;
  String GetQueryTemplateObjectID() const override;
  TSClass_SQResultObject* GetQueryResultObject() const override { return PSQ_TSObject; }
  String PRJ_ID() const override { return PrivPRJID; }
  uint16_t LOC_ID() const override { return uint16_t(PrivLOCID); }
  String INV_ID() const override;
  TSClass_ProjectParams* GetProjectParams() const override;
  bool PrepareObjectQuery(TSClass_SQQuery& query) override;
  bool GetADCLinkInfo(TSOM_ADCLinkInfo& info) const override;
  TADC_TreeEntryType GetADCLinkObjType() const override;
  bool ShowDocumentsNodeOnlyIfDocsExists() const override { return true; }
  bool NodeIsADCINVID(const String& invid) const override { return IsADCINVID(invid); }
  void NodeCheckMesDetailData() override { CheckObjectDetailData(2); }
  int32_t PluginNodeID() const override { return 6; }
  bool PluginEnable(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const override {
    return PluginNodeMatches(plugin, desc);
  }
  String GetPluginExecuteParams(int32_t left, int32_t top) const override;
  String GetPluginObjects() const override;
  void ObjectNameChanged(TSClass_StavixObject& object) override;
  void AddStavixObjectPath(TSClass_StavixObjectPath& path) const override;
  void RefreshDocuments() override;
  void DataEdit_GetNodeInfo(TSClass_DataEditNodeInfo& info, TSClass_MESEditInvTypes* nodeInvTypes) override;
  void MESEdit_GetInvIDList(const TSClass_MESEditInvType& invType, std::vector<String>& invids,
                            TS_Stavix*& selectors, std::vector<String>& invidNames) override;

  bool HasINV() const;
  bool HasADC() const;
  TSClass_DatabaseProject* ProjektNeeded() const;
  void CheckObjectDetailData(uint8_t chk);
  bool CanDuplicateLoc() const;
  bool IsADCINVID(const String& invid) const;
  // Selects the query node above; whether it is selected then.
  bool TrySelectQueryNode();
};

// Registers the object nodes and their factories.
void AddObjectNodeClasses();

}  // namespace stavix
