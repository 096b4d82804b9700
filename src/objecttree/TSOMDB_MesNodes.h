// The measuring-point nodes of the object-manager tree: the "Measurement
// points" folder, its measurement queries and groups, the measuring points
// of an executed query and the pre-selections of a measurement query.
#pragma once

#include <cstdint>
#include <vector>

#include "objecttree/TSOM_Elementar.h"

namespace stavix {

// A forward declaration is enough, because this header uses the type only through pointers and
// references.
class TSClass_PreSelection;

// The folder node. It has no fields of its own: what it shows is worked out from the project, the
// database and its children at the time of the call.
class TSOMDB_MesPoints : public TSOM_Elementar {
  STAVIX_CLASS(TSOMDB_MesPoints, TSOM_Elementar)
 public:
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 158; }
  // True before any child exists, because the queries are listed only when the folder is expanded;
  // false would leave no way to get there.
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  void TreeViewUI_AddChildsOnExpand() override;
  void GetMethodList() override;
  String GetQueryTemplateObjectID() const override;
  // The first measurement-query child whose query returns that inventory type.
  TSOM_Elementar* GetDescMesQuery(const String& invDesc) const;
  // A new object type of the project: a query node for each of its inventory
  // types that the project has a query for and the folder does not show yet.
  void CheckForNewLTP(const String& ltpDesc);
};

// A measurement query or a group of measuring points; both use this class, and IsMesGroup of the
// definition tells them apart. Without an executed query the id and data type lists stay empty,
// while the methods that build plug-in parameters throw.
class TSOMDB_MesQuery : public TSOM_Elementar {
  STAVIX_CLASS(TSOMDB_MesQuery, TSOM_Elementar)
 public:
  // Set by the factory. It serves as the tree image and also decides whether GetMethodList offers
  // CWT_SurferExport.
  int32_t QueryImageIndex = 0;
  // Set by the factory after creation and given to FreeQueryNodePrjDef when the node is cleared.
  // It can be nullptr, which the method list treats as not being a group.
  TPJO_PrjDefObj* ThePrjDefObj = nullptr;

  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  TSOMNodeKind NodeKind() const override { return TSOMNodeKind::MesQuery; }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return QueryImageIndex; }
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  String GetHint() const override;
  // A query can be dropped anywhere but on a single frame; a single point accepts that destination
  // as well.
  bool CanDragDrop(TSOMDragDropDest dest) const override { return dest != tsomdd_SingleFrame; }
  TSClass_FavouredLayouts* GetFavouredLayouts() const override;
  TSClass_FavouredURLs* GetFavouredURLs() const override;
  void BeforeRefresh() override;
  void AfterRefresh() override;
  void TreeViewUI_AddChildsOnExpand() override;
  void GetMethodList() override;
  bool IsHiddenQueryMethod(int32_t methodVUID) const override;
  bool Publication_CanSHPExport() const override;
  TPJO_PrjDefObj* GetObjectPrjDef() const override { return ThePrjDefObj; }
  int32_t PluginNodeID() const override { return 5; }
  bool PluginEnable(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const override {
    return PluginNodeMatches(plugin, desc);
  }
  String GetPluginObjects() const override;
  String GetPluginExecuteParams(int32_t left, int32_t top) const override;
  String GetPluginServerParams(int32_t left, int32_t top, const String& pluginModul,
                               const String& pluginName) const override;
  void AddStavixObjectPath(TSClass_StavixObjectPath& path) const override;
  // Makes sure the query has run before an editor reads from the node, since MESEdit_GetInvIDList
  // does not run it. The returned query is not needed here.
  void DataEdit_Prepare() override { ExecutedObjectQueryNeeded(); }
  void DataEdit_GetNodeInfo(TSClass_DataEditNodeInfo& info, TSClass_MESEditInvTypes* nodeInvTypes) override;
  void MESExport_GetDataTypesList(std::vector<String>& dataTypes) override;
  void MESEdit_GetInvIDList(const TSClass_MESEditInvType& invType, std::vector<String>& invids,
                            TS_Stavix*& selectors, std::vector<String>& invidNames) override;
  void MESImport_GetInvIDList(std::vector<String>& invidNames) override;

  // Keeps the address of the selection, not a copy, so the selection has to live as long as the
  // node.
  TSOM_Elementar* AddValQueryNode(TSClass_PreSelection& selection);
  // The nearest measuring-points folder above the node; nullptr when none.
  TSOM_Elementar* GetMesPointsNode() const;
  TSOM_Elementar* GetMesPointNode(const String& invid) const;
};

// One measuring point from a query result. It owns neither the query nor the result object and
// reads its name, ids and image from the object at each call, so changes there show up without an
// update of the node.
class TSOMDB_MesPoint : public TSOM_Elementar {
  STAVIX_CLASS(TSOMDB_MesPoint, TSOM_Elementar)
 public:
  // Filled by the query node. False keeps the node from being expanded even when it has documents
  // or node queries.
  bool AllowChilds = false;
  // Filled by the query node. True makes the node expandable without documents, as long as
  // AllowChilds permits it.
  bool HasNodeQueries = false;
  // The query that found the point. It is set together with PSQ_TSObject, and methods that need
  // both test both.
  TSClass_SQQuery* PSQ_TSQuery = nullptr;
  // The point's entry in the query result. It becomes invalid with that result, so the node must
  // be gone before the result is replaced.
  TSClass_SQResultObject* PSQ_TSObject = nullptr;

  void InitRuntimeFields() override;
  TSOMNodeKind NodeKind() const override { return TSOMNodeKind::MesPoint; }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  bool TreeViewUI_NodeHasChildren() const override;
  bool CanDragDrop(TSOMDragDropDest dest) const override { (void)dest; return true; }
  TSClass_FavouredLayouts* GetFavouredLayouts() const override;
  TSClass_FavouredURLs* GetFavouredURLs() const override;
  void TreeViewUI_AddChildsOnExpand() override;
  void GetMethodList() override;
  bool IsHiddenQueryMethod(int32_t methodVUID) const override;
  TPJO_PrjDefObj* GetObjectPrjDef() const override;
  String GetQueryTemplateObjectID() const override;
  TSClass_SQResultObject* GetQueryResultObject() const override { return PSQ_TSObject; }
  String PRJ_ID() const override;
  uint16_t LOC_ID() const override;
  String INV_ID() const override;
  TSClass_ProjectParams* GetProjectParams() const override;
  TADC_TreeEntryType GetADCLinkObjType() const override;
  bool GetADCLinkInfo(TSOM_ADCLinkInfo& info) const override;
  void RefreshDocuments() override;
  void ObjectNameChanged(TSClass_StavixObject& object) override;
  void MESExport_GetDataTypesList(std::vector<String>& dataTypes) override;
  int32_t PluginNodeID() const override { return 7; }
  bool PluginEnable(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const override;
  String GetPluginExecuteParams(int32_t left, int32_t top) const override;
  String GetPluginObjects() const override;
  // Passes a fixed check value of 2 to the query; nothing happens while the node has no query or
  // result object.
  void NodeCheckMesDetailData() override { CheckObjectDetailData(2); }
  void DataEdit_GetNodeInfo(TSClass_DataEditNodeInfo& info, TSClass_MESEditInvTypes* nodeInvTypes) override;
  // Re-checks the result object's documents (chkd_adc) and measurements
  // (chkd_mes) through the query.
  void CheckObjectDetailData(uint8_t chk);
  void MESEdit_GetInvIDList(const TSClass_MESEditInvType& invType, std::vector<String>& invids,
                            TS_Stavix*& selectors, std::vector<String>& invidNames) override;
  void MESImport_GetInvIDList(std::vector<String>& invidNames) override;
  // Finds the project from the query and the result object, not from the tree. The result can be
  // nullptr, and callers have to test it.
  TSClass_DatabaseProject* ProjektNeeded() const;
};

// One pre-selection of a measurement query. It adds only its name and its selectors; the rest
// comes from the query node above, and without that node the id and data type lists stay unfilled.
class TSOMDB_MesSelection : public TSOM_Elementar {
  STAVIX_CLASS(TSOMDB_MesSelection, TSOM_Elementar)
 public:
  // Set by AddValQueryNode before the node is shown. The pre-selection belongs to the query, and
  // the node only points to it.
  TSClass_PreSelection* PSelection = nullptr;

  void InitRuntimeFields() override;
  TSOMNodeKind NodeKind() const override { return TSOMNodeKind::MesSelection; }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 119; }
  void GetMethodList() override;
  TPJO_PrjDefObj* GetObjectPrjDef() const override;
  void MESEdit_GetInvIDList(const TSClass_MESEditInvType& invType, std::vector<String>& invids,
                            TS_Stavix*& selectors, std::vector<String>& invidNames) override;
  void MESExport_GetDataTypesList(std::vector<String>& dataTypes) override;
  // The information of the measurement query above.
  void DataEdit_GetNodeInfo(TSClass_DataEditNodeInfo& info, TSClass_MESEditInvTypes* nodeInvTypes) override;
};

// Registers the measuring-point nodes and their factory.
void AddMesNodeClasses();

}  // namespace stavix
