#pragma once
// The quick-view configuration of a layout (its "layout interfaces"): which
// control classes the layout offers, the control objects made from them at
// run time, the stored thumbnail and a comment text; and the tree of all
// control groups that is used to choose the offered classes.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/TS_OBJ.h"
#include "graphics/TS_QuickViewControl.h"

namespace stavix {

class TSClass_QVC_Elementar;
class TLTO_CalculatedLocTypeVars;
class TSClass_Graphic;
class TSClass_Selector;
class IGraphicQVSelector;

// 1 QVClassID (16-bit class identifier of an offered control class).
class TSClass_GraphicQVClass : public TS_Stavix {
  STAVIX_CLASS(TSClass_GraphicQVClass, TS_Stavix)
 public:
  void InitProperties() override;
  // The shown name and image of the class (message 2893 "unknown" and -1
  // for an identifier the class registry does not know).
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  uint16_t QVClassID() const { return GetPVWord16(1); }
  void SetQVClassID(uint16_t v) { SetPVWord16(1, v); }
};

// The run-time control objects (any persistent class).
class TSClass_QVConfigs : public TS_Stavix {
  STAVIX_CLASS(TSClass_QVConfigs, TS_Stavix)
 public:
  void InitProperties() override;
  // The control at the index; nullptr for an entry that is no control.
  TSClass_QVC_Elementar* Config(int Index) const;
  // The first control whose portal name equals the name (ASCII case ignored).
  TSClass_QVC_Elementar* FindConfigByPortalName(const String& PortalName) const;
  // The first control of the class registered under the identifier.
  TSClass_QVC_Elementar* FindConfigByClassID(uint16_t ClassID) const;
  // Appends a control of the class (owned by the collection).
  TSClass_QVC_Elementar* AddConfig(const TS_ClassInfo& Cls);
};

// The offered classes (collection of TSClass_GraphicQVClass); owns the
// run-time QVConfigs, whose parent it is, and answers the controls' search
// for their handler through the layout above it.
class TSClass_GraphicQVClasses : public TS_Stavix, public IQuickViewHandlerFinder {
  STAVIX_CLASS(TSClass_GraphicQVClasses, TS_Stavix)
 public:
  ~TSClass_GraphicQVClasses() override;
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void InitHelpClassID() override { SetHelpClassID(2896); }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // The controls of QVConfigs are the child nodes.
  void TreeViewUI_CreateChildNodes() override;

  TSClass_GraphicQVClass* QVClass(int Index) const;
  TSClass_QVConfigs* QVConfigs() const { return FQVConfigs.get(); }
  // The entry whose QVClassID is the registry's identifier of the class name.
  TSClass_GraphicQVClass* FindQVClass(const String& StavixClassName) const;
  TSClass_GraphicQVClass* FindQVClassID(uint16_t ClassID) const;
  // Appends an entry for the class identifier unless one is present.
  TSClass_GraphicQVClass* AddQVClassID(uint16_t ClassID);
  // Removes the entries of the class identifier; true when one was removed.
  bool RemoveQVClassID(uint16_t ClassID);
  // Assigns the request's quick-view lines ("<class id or portal name>~<name>=<value>~...",
  // or split at "+" when no "~" occurs) to the controls.
  void SetPortalParams(const std::vector<String>& AList);
  // Every control adds its calculated location-type variables.
  void AddCalculatedLocTypeVars(TLTO_CalculatedLocTypeVars& CalculatedLocTypeVars);
  // The handler the layout above finds for the control; nullptr outside a layout.
  TS_Stavix* QView_GetQVClassHandler(TSClass_QVC_Elementar* Config) override;
  // The element texts' view of a selector (one per selector, kept with the
  // controls' run-time state); nullptr for none.
  IGraphicQVSelector* SelectorView(TSClass_Selector* Selector);

 private:
  StavixPtr<TSClass_QVConfigs> FQVConfigs;
  std::vector<std::unique_ptr<IGraphicQVSelector>> FSelectorViews;
};

// Child 10 QVConfig of every document: 1 GraphicQVClasses, 2 Thumb (a
// picture), 3 Comments (Name=Value lines), 4 SaveQVWriteProtect.
class TSClass_GraphicQVConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_GraphicQVConfig, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 189; }

  TSClass_GraphicQVClasses* GraphicQVClasses() const { return GetChild<TSClass_GraphicQVClasses>(1); }
  // The stored thumbnail (a picture; kept as stored where pictures are not built).
  TS_Stavix* Thumb() const { return GetChild(2); }
  String Comments() const { return GetPVString(3); }
  void SetComments(const String& v) { SetPVString(3, v); }
  bool SaveQVWriteProtect() const { return GetPVBoolean(4); }
  void SetSaveQVWriteProtect(bool v) { SetPVBoolean(4, v); }
  // The value of the first Comments line Name=Value whose name equals the
  // parameter name (case ignored); empty when there is none.
  String GetCommentParam(const String& ParamName) const;

  // --- the stored thumbnail (picture type "mcm", image format PNG) ---
  bool HasStoredThumb() const;
  // The stored PNG bytes (empty when the thumbnail is no image).
  Bytes StoredThumbPNG() const;
  void SetStoredThumbPNG(const Bytes& Png);
  void ClearStoredThumb();
};

// A node of the tree of controls: the groups below, each with its children
// by fixed identifier and sort number.
class TSClass_QVConfigTreeNode : public TS_Stavix {
  STAVIX_CLASS(TSClass_QVConfigTreeNode, TS_Stavix)
 public:
  struct TChildEntry {
    uint8_t Ident;
    uint16_t ClassID;
    int32_t SortNumber;
  };
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return NodeImageIndex(); }
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  // The children the tree shows, in sort order: those with a sort number,
  // less the ones the layout does not offer now (see the site-plan group).
  virtual std::vector<TS_Stavix*> TreeViewUI_ChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  // The layout the tree above edits (nullptr: none).
  TSClass_Graphic* TreeGraphic() const;

 protected:
  virtual std::vector<TChildEntry> NodeChildren() const { return {}; }
  virtual uint16_t NodeNameMessage() const { return 0; }
  virtual int32_t NodeImageIndex() const { return -1; }
};

#define STAVIX_QV_TREE_NODE(Cls)                                                     \
  class Cls : public TSClass_QVConfigTreeNode {                                      \
    STAVIX_CLASS(Cls, TSClass_QVConfigTreeNode)                                      \
   public:                                                                           \
    void InitHelpClassID() override;                                                 \
                                                                                     \
   protected:                                                                        \
    std::vector<TChildEntry> NodeChildren() const override;                          \
    uint16_t NodeNameMessage() const override;                                       \
    int32_t NodeImageIndex() const override;                                         \
  };

STAVIX_QV_TREE_NODE(TSClass_QVC_Layout)
STAVIX_QV_TREE_NODE(TSClass_QVC_Scales)
STAVIX_QV_TREE_NODE(TSClass_QVC_Texts)
STAVIX_QV_TREE_NODE(TSClass_QVC_DataSeq)
STAVIX_QV_TREE_NODE(TSClass_QVC_Reports)
STAVIX_QV_TREE_NODE(TSClass_QVC_TimeLines)
STAVIX_QV_TREE_NODE(TSClass_QVC_XYChart)
STAVIX_QV_TREE_NODE(TSClass_QVC_SchoellerChart)
STAVIX_QV_TREE_NODE(TSClass_QVC_Selections)

#undef STAVIX_QV_TREE_NODE

// The site-plan group shows the coordinates control only while the layout's
// geothermal special function is on.
class TSClass_QVC_Siteplan : public TSClass_QVConfigTreeNode {
  STAVIX_CLASS(TSClass_QVC_Siteplan, TSClass_QVConfigTreeNode)
 public:
  void InitHelpClassID() override {}
  std::vector<TS_Stavix*> TreeViewUI_ChildNodes() const override;

 protected:
  std::vector<TChildEntry> NodeChildren() const override;
  uint16_t NodeNameMessage() const override { return 2397; }
  int32_t NodeImageIndex() const override { return 94; }
};

// The tree of all control groups (message 3512 "Layout interfaces") for
// choosing the classes a layout offers.
class TSClass_QVConfigTree : public TSClass_QVConfigTreeNode {
  STAVIX_CLASS(TSClass_QVConfigTree, TSClass_QVConfigTreeNode)
 public:
  // The layout whose offered classes the tree edits (not owned).
  TSClass_Graphic* Graphic = nullptr;
  // State index per node and control: 1 offered and handled, 2 handled but
  // not offered, 3 offered but not handled, 4 neither; nodes at -1 are
  // skipped with their children.
  void SetCheckState();
  // Idx 1 offers the node's class, 2 and 4 withdraw it; others change nothing.
  void TreeViewUI_ToggleNodeState(TS_Stavix* NodeClass, int32_t Idx) override;

 protected:
  std::vector<TChildEntry> NodeChildren() const override;
  uint16_t NodeNameMessage() const override { return 3512; }
  int32_t NodeImageIndex() const override { return 189; }
};

// Adds these classes to the class registry (once).
void AddGraphicQVConfigClasses();

// Notes in the request's log that a request's quick-view line (the value of
// a "QLConfig..." key) changed nothing: it gives no value, or no control of
// the layout takes it.
void ReportQuickViewSettingLeftOut(const String& Line);

// Whether the main configuration's special function that offers the
// time-line assistant ("NetworkOrvel") is on; off without a configuration.
bool QVTimeLineAssistantEnabled();

}  // namespace stavix
