// The documents of the archive in memory: one document (TADCObject) with its
// content, description row and prepared display object; the documents of one
// holder (TADCObjects) with their folder tree; the persistent folder tree
// (TSClass_DocumentStructure); link entries, holder entries, the cache of
// holder lists and the record of document ids changed by a copy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Ext_math.h"
#include "core/StavixStream.h"
#include "core/TS_OBJ.h"
#include "projectstore/ADC_BAS.h"

namespace stavix {

class TPJO_Database;
class TSClass_Table;
class TSClass_Record;
class TSClass_StringList;
class TADCObjects;
class TADCObject;
namespace gfx {
class DeviceContext;
}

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
  // The document of a document node in its list (null: none or no list).
  TADCObject* PToADCObject() const;
  // ADC_NAME of the node's document; empty without one.
  String DocumentName() const;
  // The full folder name of the node in the structure that owns it.
  String FullFolderName() const;
  // The node's list is read-only or its document has the read-only option.
  bool IsReadOnly() const;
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

  // "\" + the folder names from the root down, each preceded by "\", + "\"
  // (two backslashes first: \\Documents\Reports\); empty for other nodes.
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
  // Orders the children of the parent: folders by "/" and their full folder
  // name, documents by their name, case ignored, equal keys kept in order;
  // each child's sort value becomes its position (1, 2, ...). Without a
  // name function a document's name is its node's DocumentName.
  void SortChilds(TSClass_DocumentStructureNode* parent,
                  const std::function<String(int32_t documentID)>& documentName = {});
  // SortChilds for every node, parents first.
  void SortStructure(const std::function<String(int32_t documentID)>& documentName = {});
  // Every folder from the node down (depth first, in child order) with the
  // path of folder names from the node, each preceded by "\".
  void CreateFolderList(TSClass_DocumentStructureNode* node, std::vector<String>& list) const;
  // A folder's full folder name; "@doc" + NodeName for a document node; empty otherwise.
  String GetADCFinderID(const TSClass_DocumentStructureNode* node) const;
  // The node met n-th in a depth-first walk from the root (the root is 0); null when none.
  TSClass_DocumentStructureNode* FindLevel(int n) const;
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
  TSClass_StringList* ADCIDMap() const;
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

// The stored view of a GIS map document: the extent shown, the map's
// rectangle on the page and what is drawn over it. The map side fills the
// map extent, units and current view when it prepares the map; the picture
// element that shows the map hands its layout's settings over before every
// calculation and draw.
class TADC_EGISMapInfo : public TS_DrawClassOptions {
 public:
  double MapExtentXMin = 0, MapExtentYMin = 0, MapExtentXMax = 0, MapExtentYMax = 0;
  String MapUnits;
  double CurrentVXMin = 0, CurrentVYMin = 0, CurrentVXMax = 0, CurrentVYMax = 0;
  bool UserExtent = false;
  double UserExtentXMin = 0, UserExtentYMin = 0, UserExtentXMax = 0, UserExtentYMax = 0;
  bool RoundMapLimits = true;
  double RoundStep = 1000;
  bool UserCenter = false;
  double UserCenterXMin = 0, UserCenterYMin = 0, UserCenterXMax = 0, UserCenterYMax = 0;
  int32_t MapXPos = 0, MapYPos = 0, MapWidth = 0, MapHeight = 0;
  bool DrawLegend = false;
  int32_t LegendXPos = 0, LegendYPos = 0, LegendOutX = 0, LegendOutY = 0, LegendOutWide = 0;
  bool DrawScalebar = false;
  int32_t ScalebarX1Pos = 0, ScalebarY1Pos = 0, ScalebarWidth = 0, ScalebarOutX1 = 0, ScalebarOutY1 = 0,
          ScalebarOutX2 = 0, ScalebarOutY2 = 0;
  bool DrawNorthArrow = false;
  bool UseScreenBuffer = true;
  // The map layout (TSClass_EGIS_MapLayout) the view is connected to; not owned.
  TS_Stavix* FEGIS_MapLayout = nullptr;

  void ConnectEGIS_MapLayout(TS_Stavix* mapLayout) { FEGIS_MapLayout = mapLayout; }
  void SetMapUserExtent(bool userExtent, bool userCenter, bool roundMapLimits, double roundStep, double extentXMin,
                        double extentYMin, double extentXMax, double extentYMax, double centerXMin,
                        double centerYMin, double centerXMax, double centerYMax);
  // The switch is on and both minima lie below their maxima.
  bool HasUserExtent() const;
  bool HasUserCenter() const;
  // Rounded down (toward zero) / up to multiples of RoundStep when
  // RoundMapLimits is set and the step is positive; unchanged otherwise.
  double CheckRoundExtentMin(double x) const;
  double CheckRoundExtentMax(double v) const;
  // The extent shown: the user extent (rounded), else the user centre
  // (unrounded), else the map extent (rounded).
  double DisplayExtentXMin() const;
  double DisplayExtentYMin() const;
  double DisplayExtentXMax() const;
  double DisplayExtentYMax() const;
  double GetCenterX() const;
  double GetCenterY() const;
  // The scale number showing the displayed width in MapWidth (tenths of a
  // millimetre), rounded to a nice step; 0 while MapWidth is not positive.
  double MapScale() const;
  // The map's size on the page (tenths of a millimetre) at scale 1:scale;
  // a scale of 0 leaves width and height unchanged.
  void CalculateScaleSize(double scale, int32_t& width, int32_t& height) const;
};

// Class ids of what a document may be prepared as: a layout or graphic file, a map.
inline constexpr uint16_t kADCClassIdGraphic = 135;
inline constexpr uint16_t kADCClassIdEGISMap = 684;

class TADCObject : public TS_DrawClassOptions {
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
  // The data prepared for display. With ADC_ForeignPRDATA the object it
  // shows belongs to somebody else (a TADCPreparedObject referring to it)
  // and is not freed with the document.
  std::unique_ptr<TADCPreparedData> ADC_PRDATA;
  bool ADC_ForeignPRDATA = false;
  bool ADC_PRINTICON = false;
  TPJO_Database* ADC_DB = nullptr;  // not owned
  bool ADC_CreateFromURL = false;
  std::unique_ptr<TADCPicLogInfo> ADC_PicLogInfo;
  std::unique_ptr<TADC_EGISMapInfo> ADC_EGISMapInfo;
  std::unique_ptr<TADC_DepthInfo> ADC_DepthInfo;

  bool IsURL() const { return SameText(ADC_TYPE, u"URL"); }
  bool IsNULL() const { return SameText(ADC_TYPE, u"NULL"); }
  bool IsADCL() const { return SameText(ADC_TYPE, u"ADCL"); }
  bool IsUAN() const { return IsURL() || IsADCL() || IsNULL(); }
  bool IsRTF() const { return SameText(ADC_TYPE, u"RTF"); }
  bool IsPDF() const { return SameText(ADC_TYPE, u"PDF"); }
  bool IsEGISMap() const { return SameText(ADC_TYPE, u"SGM"); }
  bool IsFileType(StringView type) const { return SameText(ADC_TYPE, type); }
  // The graphic viewer shows documents of this type.
  bool IsStavixInternal() const;
  // False for the kinds the program shows itself (viewer types, "NULL",
  // "ADCL", "RTF"); true for those handed to an associated program.
  bool DoShowWithExplorer() const;
  bool StoredInDB() const { return ADC_FILE.empty() && !IsUAN(); }
  bool IsLinkToFile() const { return !StoredInDB() && !IsUAN(); }
  bool IsReadOnly() const { return (ADC_OPT & 2) != 0; }
  void SetReadOnlyFlag(bool on) { ADC_OPT = on ? (ADC_OPT | 2) : (ADC_OPT & ~2); }
  bool NoOLEEdit() const { return (ADC_OPT & 4) != 0; }
  bool DataZipped() const { return (ADC_OPT & 1) != 0; }
  const String& GetStoredFileName() const { return ADC_FILE; }
  // Message 2324 for a document stored in the database, "-" for "NULL",
  // ADC_FILE for "ADCL", else the real file name given.
  String GetFileNameString(const String& realFileName) const;
  // ADC_SIZE when stored in the database, -1 for the non-file kinds, else
  // the size of the real file (-1 when it is missing).
  int64_t GetSize(const String& realFileName) const;
  // "-" for -1, else size div 1024 + 1.
  String GetSizeString(const String& realFileName) const;
  // ADC_DATETIME when stored in the database, 0 for the non-file kinds,
  // else the file's modification time (0 when missing).
  double GetLastDate(const String& realFileName) const;
  // "-" for the non-file kinds, else date and time in the configured order;
  // message 2893 when that fails.
  String GetLastDateString(const String& realFileName) const;
  // Messages 2920, 2198, 4958 for "NULL", "ADCL", "SGM"; else the
  // description of the file type registered for the extension (the type,
  // "-" and message 2523 when it has none; empty when not registered).
  String GetDocumentTypeName() const;
  String GetParentDocumentName() const;
  String GetZipName() const;
  // Replaces the content by a zip archive of one entry; the size before.
  int64_t ZipData();
  // Replaces the content by the archive's first entry; with the flag the
  // size and the zipped option follow.
  // Capped by maxSize bytes of unpacked content (0: the bound of every
  // archive entry); over the cap raises 2916.
  void UnZip(bool withParams, int64_t maxSize = 0);
  // The saving in percent, rounded to one decimal (ties to even); 0 for an
  // original size not above 0.
  static double ZipProzent(int64_t originalSize, int64_t compressedSize);
  void UnLoadData() { ADC_DATA.reset(); }
  // Frees the prepared data (a foreign object stays), clears the foreign flag.
  void UnPrepareData();
  void ClearData();
  // ADC_DATA becomes a copy of the source's data (none when it has none).
  void CopyADC_DATA(const TADCObject& source);
  // The prepared data becomes a reference to an object that belongs to
  // somebody else (ADC_ForeignPRDATA set).
  void SetForeignPRDATA(TS_Stavix& object);
  // The persistent object shown (owned or foreign); null for anything else.
  TS_Stavix* PreparedObject() const;
  bool IsPreparedStavixGraphic() const;
  bool IsPreparedEGISMap() const;
  String GetFileSaveFilter() const;
  // The document moves to that project (and location unless -1).
  void ChangeADCLink(const String& projectID, int32_t locationID);
  // The project id; empty for a database document.
  String GetStavixProjectID() const;
  // The INVID of an object document, else the project id.
  String GetINVID_PRJID() const;
  std::unique_ptr<TADCObject> GetCopy() const;

  // --- display ---
  // The image of the document in the document tree.
  int32_t GetTreeViewImageIndex() const;
  // Width and height of a prepared raster picture; -1, -1 and false otherwise.
  bool GetImageSize(int32_t& width, int32_t& height) const;
  // Draws the prepared data into the target: pictures (fitted with fit), a
  // layout or graphic (keeping its aspect with fit), a map with the
  // document's map view (the target narrowed to the map's area), an
  // information text unless noText. True when a picture, layout or map drew.
  bool StrBlt(gfx::DeviceContext& dc, TRect& target, int32_t resolution, bool noText, bool fit,
              const TRect& source);
  // A white box with the document drawn fitted into it.
  bool DrawPreview(gfx::DeviceContext& dc, const TRect& box);
  // The map view, created once per document and connected to the map layout.
  TADC_EGISMapInfo* EGIS_CreateMapInfo(TS_Stavix* mapLayout);
};

// --- display objects made by other areas and the plain document list ---

// A persistent object shown in place of a document: a layout or graphic file
// (class id 135) loaded from the document's content.
class TADCPreparedObject : public TADCPreparedData {
 public:
  explicit TADCPreparedObject(StavixPtr<TS_Stavix> object) : Object(std::move(object)) {}
  // A reference to an object owned elsewhere (a map handed over by the map side).
  explicit TADCPreparedObject(TS_Stavix& foreign) : Foreign(&foreign) {}
  StavixPtr<TS_Stavix> Object;
  TS_Stavix* Foreign = nullptr;  // not owned
  TS_Stavix* Get() const { return Object ? Object.get() : Foreign; }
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
  // Unlinks every document and hands them back in list order.
  std::vector<std::unique_ptr<TADCObject>> ExtractAll() { return std::exchange(items_, {}); }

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

// A node of a plain tree model in which a document list shows its folders
// and documents (the headless form of a tree view).
struct TADCTreeViewNode {
  String Text;
  int32_t ImageIndex = 0;
  TSClass_DocumentStructureNode* StructureNode = nullptr;  // not owned
  TADCObject* Document = nullptr;                          // not owned
  std::vector<std::unique_ptr<TADCTreeViewNode>> Children;
  TADCTreeViewNode* AddChild(const String& text, int32_t imageIndex);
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
  bool DocTreeChange = false;
  bool DocNameChange = false;
  TADC_TreeEntryType LinkType = TADC_TreeEntryType::AdcTet_Unknown;
  TADCTreeViewNode* TreeNode = nullptr;  // the tree node showing the list; not owned
  void* DocOwner = nullptr;              // the object-manager node owning the list; not owned
  bool AutoFolderStructure = true;
  String RootFolderName;

  int Count() const { return int(items_.size()); }
  TADCObject* At(int i) const { return items_.at(size_t(i)).get(); }
  TADCObject* Add(std::unique_ptr<TADCObject> doc);
  // Unlinks the document and hands it back.
  std::unique_ptr<TADCObject> Extract(TADCObject* doc);
  void ClearDocuments() { items_.clear(); }
  // Frees the documents, clears ids and flags, forgets the tree node and
  // starts a new empty structure.
  void Clear();

  TADCObject* FindADCObjectByID(int32_t id) const;
  // The first document of that name (case ignored; a PDF compared up to its first "|").
  TADCObject* FindFirstDokumentByName(StringView name) const;
  TSClass_DocumentStructureNode* FindDocumentNode(int32_t id) const;
  String GetFullDocumentPath(int32_t id) const;
  TSClass_DocumentStructureNode* AddFullDocumentPath(const String& path);
  // A document of the same name and type at the folder path: its id in existingID.
  bool HasDocument(const String& path, const TADCObject& doc, bool relative, bool& newer, int32_t& existingID) const;
  // A document of that path (root-relative) exists.
  bool HasDocumentFullPath(const String& path) const;
  bool WithoutLoadedStructure() const { return !DocumentStructure || NewDocTree; }
  // Characters 7 to 10 of INVID as number; -1 when they are none.
  int32_t GetLOCID() const;
  void ChangeADCLink(const String& projectID, int32_t locationID);
  // The documents below the folder (and its sub-folders); with a list their
  // ids as decimal text; graphicsOnly counts only "SGF" documents. True
  // when any counted.
  bool GetDocumentsList(TSClass_DocumentStructureNode* folder, std::vector<String>* list, bool graphicsOnly) const;
  TSClass_DocumentStructureNode* AddDocument(TSClass_DocumentStructureNode* folder, const TADCObject& doc);
  // Removes the document's node and frees the document.
  void DeleteADCObject(TADCObject* doc);
  // Builds or repairs the tree against the documents.
  void CheckTree(const TADCAliasNames* aliases);
  // A new tree when the number of document nodes differs from the documents'.
  void CheckTreeDocumentCount(const TADCAliasNames* aliases);
  // Starts the tree from configured lines NODE<k>=<parent level>=<name>
  // when the structure is missing or empty; malformed lines fall back to
  // the documents' tree.
  void PrepareDefTree(const std::vector<String>& lines);
  // CheckTreeDocumentCount, then the folders and documents copied below the
  // parent node in depth-first order.
  void GenCheckedTree(TADCTreeViewNode& parent, const TADCAliasNames* aliases);
  // The image of the list's own node by its level; set on TreeNode when there is one.
  int32_t SetRootImageIndex();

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

// Document types by extension (letter case ignored): metafiles (WMF, EMF),
// raster pictures (JPEG, JPG, BMP, PNG, TIFF, ICO, PCX, TIF), and every type
// the graphic viewer shows (those, layouts "SLO", graphics "SGF", layout
// lists "SLL", "RTF", maps "SGM").
bool ADCIsMetafileFileType(StringView type);
bool ADCIsRasterFileType(StringView type);
bool ADCIsViewerFileType(StringView type);

// The folder of the shared MIME database the type names come from (the
// system's by default; tests point it at a fixture before any lookup).
std::string ADCFileTypeDatabaseRoot();
void SetADCFileTypeDatabaseRoot(const std::string& root);

// The holder key of a document moved to another project and location.
String ADCChangedINVID(const String& invID, const String& projectID, int32_t locationID);

}  // namespace stavix
