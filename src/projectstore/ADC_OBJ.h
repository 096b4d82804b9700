// The documents of the archive in memory: one document (TADCObject) with its
// content, description row and prepared display object; the documents of one
// holder (TADCObjects) with their folder tree; the persistent folder tree
// (TSClass_DocumentStructure); link entries, holder entries, the cache of
// holder lists and the record of document ids changed by a copy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/StavixStream.h"
#include "core/TS_OBJ.h"
#include "projectstore/ADC_BAS.h"

namespace stavix {

class TPJO_Database;
class TSClass_Table;
class TSClass_Record;
class TADCObjects;

// ================================================================ folder tree

class TSClass_DocumentStructureNodes;

// One node: a folder (its name) or a document (its id as decimal text).
class TSClass_DocumentStructureNode : public TS_Stavix {
  STAVIX_CLASS(TSClass_DocumentStructureNode, TS_Stavix)
 public:
  void InitProperties() override;
  TADC_TreeEntryType NodeType() const { return TADC_TreeEntryType(GetPVByte(1)); }
  void SetNodeType(TADC_TreeEntryType t) { SetPVByte(1, uint8_t(t)); }
  String NodeName() const { return GetPVString(2); }
  void SetNodeName(const String& n) { SetPVString(2, n); }
  TSClass_DocumentStructureNodes* ChildNodes() const { return GetChild<TSClass_DocumentStructureNodes>(3); }
  // NodeName as integer, 0 when it is no number.
  int32_t DocumentID() const;
  void SetDocumentID(int32_t id);
  bool IsFolder() const { return NodeType() == TADC_TreeEntryType::AdcTet_Folder; }
  bool IsDocument() const { return NodeType() == TADC_TreeEntryType::AdcTet_Document; }
  // The first direct child folder of that name (case ignored).
  TSClass_DocumentStructureNode* FindChildFolder(StringView name) const;
  int ChildCount() const;
  TSClass_DocumentStructureNode* Child(int i) const;
  TSClass_DocumentStructureNode* AddChild(TADC_TreeEntryType type, const String& name);

  // Run time: the list the node belongs to (not owned).
  TADCObjects* PToADCObjects = nullptr;
  TSClass_DocumentStructureNode* ParentNode() const;
};

class TSClass_DocumentStructureNodes : public TS_Stavix {
  STAVIX_CLASS(TSClass_DocumentStructureNodes, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
};

class TSClass_DocumentLinksChangeInfo;
class TADCObjectList;

// A holder's folder tree; stored in the archive as a binary object stream.
class TSClass_DocumentStructure : public TS_Stavix {
  STAVIX_CLASS(TSClass_DocumentStructure, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_DocumentStructureNode* RootNode() const { return GetChild<TSClass_DocumentStructureNode>(1); }

  // "\" + the folder names from the root down + "\"; empty for other nodes.
  String GetFullFolderName(const TSClass_DocumentStructureNode* node) const;
  TSClass_DocumentStructureNode* AddFolder(TSClass_DocumentStructureNode* parent, const String& name);
  // The folders of the path (split at "\"), created when missing; aliases
  // lead parts to leave out. Null when every part was skipped.
  TSClass_DocumentStructureNode* AddPath(const String& path, TADC_TreeEntryType linkType,
                                         const TADCAliasNames* aliases);
  // Every node of the given types, depth first from the parent itself.
  void GetChildNodes(TSClass_DocumentStructureNode* parent, const std::vector<TADC_TreeEntryType>& types,
                     std::vector<TSClass_DocumentStructureNode*>& result) const;
  int CountADCObjects() const;
  // Depth first from the root; the last match wins, below a match nothing is searched.
  TSClass_DocumentStructureNode* FindDocument(int32_t id) const;
  TSClass_DocumentStructureNode* FindFolder(StringView name) const;
  // Documents by path: "\\" + root + "\" + folders + "\" names a folder
  // (all its direct documents), a trailing document name the first document
  // of that name, with Wildcards a name with "*" or "?" every match (case
  // ignored). With a list, copies of the documents found are appended;
  // without one, the answer tells whether the named document exists.
  bool GetFolderDocuments(const String& SearchPath, TADCObjectList* List, bool Wildcards) const;
  // Orders the children of every node, parents first: folders by "/" and
  // their full folder name, documents by their name, case ignored, equal
  // keys kept in order.
  void SortStructure(const std::function<String(int32_t documentID)>& documentName);
  // Document nodes whose id is in the change record's id map take the new id.
  void ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& info) override;

  // Whole-stream form of the archive column.
  void SaveToBytes(TMemoryStream& s);
  static StavixPtr<TSClass_DocumentStructure> LoadFromBytes(TMemoryStream& s);
};

// ================================================================ change record

// What a copy changed: destination database, location ids and the map of document ids.
class TSClass_DocumentLinksChangeInfo : public TS_Stavix {
  STAVIX_CLASS(TSClass_DocumentLinksChangeInfo, TS_Stavix)
 public:
  void InitProperties() override;
  String DestinationDatabase() const { return GetPVString(1); }
  void SetDestinationDatabase(const String& v) { SetPVString(1, v); }
  int32_t SourceLocationID() const { return GetPVInt32(2); }
  void SetSourceLocationID(int32_t v) { SetPVInt32(2, v); }
  int32_t DestinationLocationID() const { return GetPVInt32(3); }
  void SetDestinationLocationID(int32_t v) { SetPVInt32(3, v); }
  // One line per document: old id + "=" + new id.
  std::vector<String> GetADCIDMap() const;
  void AddADCIDMap(int32_t oldID, int32_t newID);
  // The new id of an old one; -1 when the map has none.
  int32_t MapID(int32_t oldID) const;

  // Run time: the project ids of source and destination (empty: database level).
  String SourceProjectID, DestinationProjectID;
};

// ================================================================ documents

// What is shown in place of a document: the common base of display objects.
class TADCPreparedData {
 public:
  virtual ~TADCPreparedData() = default;
};

// A text shown in place of a document that cannot be displayed.
class TADCInfo : public TADCPreparedData {
 public:
  String ADC_Info;
  uint16_t ADC_MsgID = 0;
};

// The depth calibration of a borehole image.
struct TADCPicLogInfo {
  double DepthBottom = 0, DepthTop = 0, OverFrom = 0, OverTo = 0;
  int32_t Angle = 0, PixHeaderTop = 0, PixHeaderBottom = 0, PixTop = 0, PixBottom = 0, PixLeft = 0, PixRight = 0;
};

struct TADC_DepthInfo {
  double DepthTop = 0, DepthBottom = 0;
};

class TADCObject {
 public:
  TADCObject();
  ~TADCObject();

  int32_t ADC_ID = 0;
  String ADC_TYPE;
  String ADC_DESC;
  int32_t ADC_OPT = 0;
  String ADC_NAME;
  String ADC_FILE;
  double ADC_DATETIME = 0;
  int32_t ADC_SIZE = 0;
  std::unique_ptr<TMemoryStream> ADC_DATA;
  // The description row: a one-row table of the describing type's structure.
  StavixPtr<TSClass_Table> ADC_DESCTable;
  TSClass_Record* ADC_DESCRecord() const;
  String ADC_PRJID;
  String ADC_INVID;
  std::unique_ptr<TADCPreparedData> ADC_PRDATA;
  TPJO_Database* ADC_DB = nullptr;  // not owned
  bool ADC_CreateFromURL = false;
  std::unique_ptr<TADCPicLogInfo> ADC_PicLogInfo;
  std::unique_ptr<TADC_DepthInfo> ADC_DepthInfo;
  String ADC_EGISMapInfo;  // PENDING(maps): the stored map view; until then kept as its description text

  bool IsURL() const { return SameText(ADC_TYPE, u"URL"); }
  bool IsNULL() const { return SameText(ADC_TYPE, u"NULL"); }
  bool IsADCL() const { return SameText(ADC_TYPE, u"ADCL"); }
  bool IsUAN() const { return IsURL() || IsADCL() || IsNULL(); }
  bool IsRTF() const { return SameText(ADC_TYPE, u"RTF"); }
  bool IsPDF() const { return SameText(ADC_TYPE, u"PDF"); }
  bool IsEGISMap() const { return SameText(ADC_TYPE, u"SGM"); }
  bool IsFileType(StringView type) const { return SameText(ADC_TYPE, type); }
  bool StoredInDB() const { return ADC_FILE.empty() && !IsUAN(); }
  bool IsLinkToFile() const { return !StoredInDB() && !IsUAN(); }
  bool IsReadOnly() const { return (ADC_OPT & 2) != 0; }
  void SetReadOnlyFlag(bool on) { ADC_OPT = on ? (ADC_OPT | 2) : (ADC_OPT & ~2); }
  bool DataZipped() const { return (ADC_OPT & 1) != 0; }
  const String& GetStoredFileName() const { return ADC_FILE; }
  String GetParentDocumentName() const;
  String GetZipName() const;
  // Replaces the content by a zip archive of one entry; the size before.
  int64_t ZipData();
  // Replaces the content by the archive's first entry; with the flag the
  // size and the zipped option follow.
  void UnZip(bool withParams);
  void UnLoadData() { ADC_DATA.reset(); }
  void UnPrepareData() { ADC_PRDATA.reset(); }
  String GetFileSaveFilter() const;
  // The document moves to that project (and location unless -1).
  void ChangeADCLink(const String& projectID, int32_t locationID);
  std::unique_ptr<TADCObject> GetCopy() const;
};

// --- display objects made by other areas and the plain document list ---

// A persistent object shown in place of a document: a layout or graphic file
// (class id 135) loaded from the document's content.
class TADCPreparedObject : public TADCPreparedData {
 public:
  explicit TADCPreparedObject(StavixPtr<TS_Stavix> object) : Object(std::move(object)) {}
  StavixPtr<TS_Stavix> Object;
};

// An owning list of documents (also a plain list of names for selections).
class TADCObjectList {
 public:
  int Count() const { return int(items_.size()); }
  TADCObject* At(int i) const { return items_.at(size_t(i)).get(); }
  TADCObject* Add(std::unique_ptr<TADCObject> doc);
  // The name of entry i; empty for an index out of range.
  String ADCName(int i) const;
  // Appends a document carrying only that name.
  TADCObject* AddADCName(const String& name);
  // Frees the entries for which the test holds, keeping the order of the others.
  void RemoveIf(const std::function<bool(const TADCObject&)>& test);
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TADCObject>> items_;
};

// --- end of display objects and the plain document list ---

// A link of a document to its holder.
struct TADCLink {
  int32_t LI_ADCID = 0;
  String LI_PRJID;
  String LI_INVID;
};

class TADCLinkColl {
 public:
  const TADCLink* GetLink(int32_t documentID) const;
  std::vector<TADCLink> Items;
};

// A holder a document list is opened for.
struct TADCLinkInfo {
  String LI_PRJID;
  String LI_INVID;
  bool LI_READONLY = false;
  String LI_NAME;
  // Characters 11 to 13 of the inventory id.
  String GetINVType() const;
  // Characters 7 to 10 of the inventory id as number, 0 when they are none.
  int32_t LOCID() const;
};

// The documents of one holder with their folder tree.
class TADCObjects {
 public:
  TADCObjects();
  ~TADCObjects();

  String PRJID;
  String INVID;
  bool READONLY = false;
  StavixPtr<TSClass_DocumentStructure> DocumentStructure;
  bool NewDocTree = true;
  TADC_TreeEntryType LinkType = TADC_TreeEntryType::AdcTet_Unknown;
  bool AutoFolderStructure = true;
  String RootFolderName;

  int Count() const { return int(items_.size()); }
  TADCObject* At(int i) const { return items_.at(size_t(i)).get(); }
  TADCObject* Add(std::unique_ptr<TADCObject> doc);
  // Unlinks the document and hands it back.
  std::unique_ptr<TADCObject> Extract(TADCObject* doc);
  void ClearDocuments() { items_.clear(); }

  TADCObject* FindADCObjectByID(int32_t id) const;
  // The first document of that name (case ignored; a PDF compared up to its first "|").
  TADCObject* FindFirstDokumentByName(StringView name) const;
  TSClass_DocumentStructureNode* FindDocumentNode(int32_t id) const;
  String GetFullDocumentPath(int32_t id) const;
  TSClass_DocumentStructureNode* AddFullDocumentPath(const String& path);
  // A document of the same name and type at the folder path: its id in existingID.
  bool HasDocument(const String& path, const TADCObject& doc, bool relative, bool& newer, int32_t& existingID) const;
  bool WithoutLoadedStructure() const { return !DocumentStructure || NewDocTree; }
  void ChangeADCLink(const String& projectID, int32_t locationID);
  TSClass_DocumentStructureNode* AddDocument(TSClass_DocumentStructureNode* folder, const TADCObject& doc);
  // Builds or repairs the tree against the documents.
  void CheckTree(const TADCAliasNames* aliases);

 private:
  std::vector<std::unique_ptr<TADCObject>> items_;
};

class TADCObjectsCache {
 public:
  TADCObjects* FindADCObjects(const String& projectID, const String& invID) const;
  // Null when such a list is cached; else a new empty list.
  TADCObjects* AddDistinctADCObjects(const String& projectID, const String& invID);
  // The first cached document with that id (null: none).
  TADCObject* FindADCObject(int32_t id) const;
  // A document with content gives a copy of it to the cached document of its
  // id that has none; a document without content takes a copy from the
  // cached document of its id that has one.
  void CacheADCData(const TADCObject& doc) const;
  void FindCachedADCDATA(TADCObject& doc) const;
  TADCObjects* FindDestinationADCObjects(const String& projectID, const String& invID, int32_t destLocationID,
                                         const String& destProjectID) const;
  int Count() const { return int(items_.size()); }
  TADCObjects* At(int i) const { return items_.at(size_t(i)).get(); }

 private:
  std::vector<std::unique_ptr<TADCObjects>> items_;
};

// The holder key of a document moved to another project and location.
String ADCChangedINVID(const String& invID, const String& projectID, int32_t locationID);

}  // namespace stavix
