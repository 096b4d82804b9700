// A node class of the tests that plays every node kind through the node
// base's seams, and a small tree shown in an in-memory tree view.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "core/TSE_ViewHandlers.h"
#include "objecttree/TSOM_Elementar.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_PrjDefs.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQResult.h"

namespace stavix::somtest {

// The overrides answer from public fields, so a test sets up a node by assigning to them first.
// Db, Params, Def and ResultObject are bare pointers whose targets the test must keep alive;
// OwnDef and Documents belong to the node.
class TestNode : public TSOM_Elementar {
  STAVIX_CLASS(TestNode, TSOM_Elementar)
 public:
  TSOMNodeKind Kind = TSOMNodeKind::Other;
  String Caption = u"node";
  int ExpandCalls = 0;
  int ChildrenToAdd = 0;
  bool ThrowOnExpand = false;
  String Folder, InvId, PrjId;
  uint16_t LocId = 0;
  int32_t PluginId = 0;
  String PluginObjectsText;
  TPJO_Database* Db = nullptr;
  TSClass_ProjectParams* Params = nullptr;
  std::unique_ptr<TPJO_PrjDefObj> OwnDef;
  TPJO_PrjDefObj* Def = nullptr;
  TSClass_SQResultObject* ResultObject = nullptr;
  bool PluginDBAccepts = true;
  int32_t AdcId = 0;
  bool OfferLink = false, OnlyWithDocuments = true;
  std::unique_ptr<TADCObjects> Documents;

  // An id of 0 stands for no document, so the kind alone does not make a node a document.
  bool IsDocument() const override { return Kind == TSOMNodeKind::DocumentElement && AdcId != 0; }
  int32_t ADC_ID() const override { return AdcId; }
  TADCObjects* NodeDocumentList() const override { return Documents.get(); }
  bool ShowDocumentsNodeOnlyIfDocsExists() const override { return OnlyWithDocuments; }
  bool GetADCLinkInfo(TSOM_ADCLinkInfo& info) const override {
    // Cleared before the check, so a caller that gets false finds no leftovers from an earlier
    // node.
    info = TSOM_ADCLinkInfo();
    if (!OfferLink) return false;
    info.PRJID = PrjId;
    info.INVID = InvId;
    info.LinkObjType = TADC_TreeEntryType::AdcTet_Location;
    // Asks the node base for the database instead of reading Db directly, so the base's own way of
    // finding it is exercised too.
    info.Database = GetSDODatabase();
    return true;
  }

  String TemplateId;
  String GetUserClassName() const override { return Caption; }
  String GetQueryTemplateObjectID() const override { return TemplateId; }
  TSOMNodeKind NodeKind() const override { return Kind; }
  TPJO_Database* NodeSDODatabase() const override { return Db; }
  bool NodePluginDB(const TQ3_PluginNodeDesc&) const override { return PluginDBAccepts; }
  String GetFolderName() const override { return Folder; }
  String NodeFolderName() const override { return Folder; }
  String INV_ID() const override { return InvId; }
  String PRJ_ID() const override { return PrjId; }
  uint16_t LOC_ID() const override { return LocId; }
  int32_t PluginNodeID() const override { return PluginId; }
  bool PluginEnable(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const override {
    // Leaves the decision to the base's matching, so this seam does not replace the rule with a
    // fixed answer.
    return PluginNodeMatches(plugin, desc);
  }
  String GetPluginObjects() const override { return PluginObjectsText; }
  TSClass_ProjectParams* GetProjectParams() const override { return Params; }
  // A definition the node owns wins over the borrowed one in Def.
  TPJO_PrjDefObj* GetObjectPrjDef() const override { return OwnDef ? OwnDef.get() : Def; }
  TSClass_SQResultObject* GetQueryResultObject() const override { return ResultObject; }
  void TreeViewUI_AddChildsOnExpand() override {
    // Counted before the throw, so failed expansions are included.
    ++ExpandCalls;
    if (ThrowOnExpand) throw std::runtime_error("expansion failed");
    // Nothing is removed first: with ChildrenToAdd at 2, a second call would leave four children.
    for (int i = 0; i < ChildrenToAdd; ++i) AddChild(TSOMNodeKind::Other, u"child");
  }

  // Adds the child to the object tree and to the view. The node stays with the collection, so the
  // returned pointer is not to be deleted.
  TestNode* AddChild(TSOMNodeKind kind, const char16_t* caption) {
    auto* child = static_cast<TestNode*>(AddClassToCollection(TestNode::StaticClassInfo()));
    child->Kind = kind;
    child->Caption = caption;
    // Comes last, so that kind and caption are set when the child is placed in the view.
    TreeViewUI_AddChildNode(child, this);
    return child;
  }
};

// A root node shown in a memory tree view.
struct TestTree {
  // Declared before Root and therefore destroyed after it, so the view outlives the nodes attached
  // to it.
  TSE_MemoryTreeViewHandler View;
  StavixPtr<TestNode> Root = TS_Stavix::CreateRoot<TestNode>();
  TestTree() {
    // The caption is set before the root enters the view.
    Root->Caption = u"root";
    Root->TreeViewUI_AddRootClassNode(&View);
  }
};

}  // namespace stavix::somtest
