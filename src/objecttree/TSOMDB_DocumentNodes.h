// The document nodes of the object-manager tree: the documents folder that a
// database, project, object or measuring-point node carries, the folders and
// documents in it, and the nodes of an object selection with its documents.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "objecttree/TSOM_Elementar.h"

namespace stavix {

class TSClass_DocumentStructureNode;

// Folder node that owns the document list of the node carrying it. Its answers depend on that list
// and its DocumentStructure; while either is missing, GetADCIds reports no documents.
class TSOMDB_Documents : public TSOM_Elementar {
  STAVIX_CLASS(TSOMDB_Documents, TSOM_Elementar)
 public:
  // Lives from InitRuntimeFields to FreeRuntimeFields. Pointers handed out by the getters below
  // are borrowed and become invalid when the list is released.
  std::unique_ptr<TADCObjects> ADCObjects;

  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  TSOMNodeKind NodeKind() const override { return TSOMNodeKind::Documents; }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 157; }
  // Always true, even for an empty folder, whereas an element asks its entry for the number of
  // children.
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  // The elements mirror the folder tree when the node is added: expanding
  // never asks for children.
  void ExpandingEvent(bool& allowExpansion) override { allowExpansion = true; }
  // Answers the same list as GetADCObjects, without passing on ownership.
  TADCObjects* NodeDocumentList() const override { return ADCObjects.get(); }
  void GetMethodList() override;
  bool Publication_CanSHPExport() const override;
  String GetPluginObjects() const override;
  int32_t PluginNodeID() const override { return 8; }
  // Matches on the node description alone; the document type filter exists only on single
  // documents.
  bool PluginEnable(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const override {
    return PluginNodeMatches(plugin, desc);
  }
  String GetPluginExecuteParams(int32_t left, int32_t top) const override;
  TADCObjects* GetADCObjects() const override { return ADCObjects.get(); }
  // Appends to the list and returns the number of ids added by this call.
  int GetADCIds(std::vector<String>& list, bool sgfOnly) const override;
};

// One class for both folders and documents: the structure entry decides which of the two a node
// is, and most overrides branch on IsDocument or IsDocumentFolder.
class TSOMDB_DocumentElement : public TSOM_Elementar {
  STAVIX_CLASS(TSOMDB_DocumentElement, TSOM_Elementar)
 public:
  // Borrowed from the folder structure, so it must stay valid as long as the node uses it. Null is
  // allowed and leaves the node without caption, methods or children.
  TSClass_DocumentStructureNode* ADCTreeEntry = nullptr;
  // The document of a document entry as the list found it (not owned).
  TADCObject* ADCDocument = nullptr;

  void InitRuntimeFields() override;
  TSOMNodeKind NodeKind() const override { return TSOMNodeKind::DocumentElement; }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  String GetHint() const override;
  // The details column repeats the hint, which is the document's type name and is empty for
  // folders.
  String GetDetails() const override { return GetHint(); }
  bool TreeViewUI_NodeHasChildren() const override;
  void ExpandingEvent(bool& allowExpansion) override { allowExpansion = true; }
  void GetMethodList() override;
  bool Publication_CanSHPExport() const override;
  int32_t PluginNodeID() const override;
  bool PluginEnable(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const override;
  String GetPluginExecuteParams(int32_t left, int32_t top) const override;
  String GetPluginObjects() const override;
  void CloseADCData() override;
  TADCObject* GetADCObject() const override;
  // The list comes from the entry, not from the parent node, and is null without an entry.
  TADCObjects* GetADCObjects() const override;
  int GetADCIds(std::vector<String>& list, bool sgfOnly) const override;
  bool IsDocument() const override;
  bool IsDocumentFolder() const override;
  int32_t ADC_ID() const override;
  // Passes the request on to the node that carries the documents; the element itself reloads
  // nothing.
  void RefreshDocuments() override;
  // An element of a folder tree, selected by TrySelectDocEntry.
  bool NodeSelectableDocEntry() const override;
  bool IsReadOnly() const;
  // Answers this node if it is a folder, else the folder directly above it, or null if there is
  // none.
  TSOM_Elementar* GetDocumentFolder();
};

// The three selection classes from here on differ only in caption and image; their captions come
// from the message texts 3027, 3028 and 3029.
class TSOMDB_ObjectsSelection : public TSOM_Elementar {
  STAVIX_CLASS(TSOMDB_ObjectsSelection, TSOM_Elementar)
 public:
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 238; }
  bool TreeViewUI_NodeHasChildren() const override { return true; }
};

class TSOMDB_ObjectsSelectionSingle : public TSOM_Elementar {
  STAVIX_CLASS(TSOMDB_ObjectsSelectionSingle, TSOM_Elementar)
 public:
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 240; }
  bool TreeViewUI_NodeHasChildren() const override { return true; }
};

class TSOMDB_ObjectsSelectionGroup : public TSOM_Elementar {
  STAVIX_CLASS(TSOMDB_ObjectsSelectionGroup, TSOM_Elementar)
 public:
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 241; }
  bool TreeViewUI_NodeHasChildren() const override { return true; }
};

// Groups the documents of a selection. Its caption is plain data in SOMName and stays empty until
// that is set.
class TSOMDB_ObjectsSelectionDoc : public TSOM_Elementar {
  STAVIX_CLASS(TSOMDB_ObjectsSelectionDoc, TSOM_Elementar)
 public:
  String SOMName;
  String GetUserClassName() const override { return SOMName; }
  int32_t GetClassImageIndex() const override { return 129; }
  // Searches the direct children only and answers the first element with that id, or null. The
  // result still belongs to this node.
  TSOM_Elementar* HasADCID(int32_t adcId) const;
};

// Unlike TSOMDB_DocumentElement, this node works without a structure entry and owns its document,
// so it does not depend on the lifetime of a documents folder.
class TSOMDB_ObjectsSelectionDocElement : public TSOM_Elementar {
  STAVIX_CLASS(TSOMDB_ObjectsSelectionDocElement, TSOM_Elementar)
 public:
  // Empty until it is assigned from outside; the methods of this class test for that before using
  // it.
  std::unique_ptr<TADCObject> ADCObject;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  String GetHint() const override;
  void GetMethodList() override;
  bool IsDocument() const override { return ADCObject != nullptr; }
  int32_t ADC_ID() const override;
  void CloseADCData() override;
  // Borrowed pointer: it ends with the node's runtime fields, so callers must not delete or keep
  // it.
  TADCObject* GetADCObject() const override { return ADCObject.get(); }
};

// Registers the document nodes and the documents factory.
void AddDocumentNodeClasses();

}  // namespace stavix
