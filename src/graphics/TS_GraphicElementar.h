#pragma once
// The base class of every layout element: its placement block (child 1) and
// settings object (child 2), its run-time extent and screen buffer, and the
// virtual interface through which documents, groups and frames position,
// select, move, calculate and draw elements without knowing their kind.
//
// An element reaches its document, graphic page and group through the
// interfaces below: it finds the nearest enclosing object that implements
// them. Without them it answers fixed defaults and changes nothing outside
// itself.
//
// The settings of one drawing (TSL_RenderSettings) travel with each drawing
// call; nothing of a drawing is kept process-wide.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/Ext_math.h"
#include "core/TS_OBJ.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/GfxRecording.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_SLLink.h"
#include "queries/TS_PreSelection.h"
#include "graphics/World.h"

namespace stavix {

class TSClass_GraphicElementar;
class TSClass_QVC_Elementar;
class TSClass_GraphicElementAttributes;
// Data the element services hand through (never dereferenced by the element base's header).
class TSClass_DatabaseProject;
class TSClass_MesdataInvidList;
class TSClass_Record;
class TSClass_SQSingleQuery;
class TSClass_StavixObject;
class TSClass_Selector;
class TSVO_DataSeqPics;
class TPJO_Database;
class TLTO_CalculatedLocTypeVars;
class TSClass_MeasurementDescription;
class TSClass_ObjectTypeDefinitions;
class TSClass_ProjectParams;
class TSClass_StavixTree;
class TSClass_LinkMapItems;
class TSClass_SLConditionLinks;
class TSClass_Font;
class TSClass_EGIS_MapLayout;
struct TSL_PageInformation;
struct TSQDataSourceEntry;
enum class TSQResultObjectType : uint8_t;
// Inventory identifiers with their records (nullptr for the location), as a
// location object prepares them.
using TGroupINVIDList = std::vector<std::pair<String, TSClass_Record*>>;
class TSClass_GraphicObjectLink;
class TSClass_Line;
class TSClass_Layers;
class IGrfExpGroup;
class TFlexPages;
class TSClass_ScaleParams;
class TADCGraphicADCs;
class TADCObject;
enum class TADC_TreeEntryType : uint8_t;
class TADCObjectsCache;
struct TElementDropDown;

// ----------------------------------------------------------------------------- surroundings

// The graphic page of a document as elements use it: the page projection
// (page units to real-world units), the position record of the editor and
// the page being drawn.
class IGraphicElementPage {
 public:
  virtual ~IGraphicElementPage() = default;
  virtual double GetWX(int32_t x) const = 0;
  virtual double GetWY(int32_t y) const = 0;
  virtual double ScaleX() const = 0;
  virtual double ScaleY() const = 0;
  virtual TSL_ObjPKoord& ObjPosPoint() = 0;
  // The page being drawn (1 for the first) and the number of pages.
  virtual int32_t ActiveGraphPage() const = 0;
  virtual int32_t PageCount() const = 0;
  // --- depth calculation: the page size in page units (an A4 portrait page unless told) ---
  virtual int32_t PageSizeX() const { return 2100; }
  virtual int32_t PageSizeY() const { return 2970; }
  // --- line elements: whether the real-world x (y) axis of the projection runs in the drawing direction ---
  virtual bool XAxisInDrawingDirection() const { return true; }
  virtual bool YAxisInDrawingDirection() const { return true; }
};

class TSClass_GraphicPage;

// A graphic page seen through the interface elements use: projection,
// position record, the page being drawn and the page count.
class TGraphicPageElementAccess final : public IGraphicElementPage {
 public:
  explicit TGraphicPageElementAccess(TSClass_GraphicPage& page) : page_(page) {}
  double GetWX(int32_t x) const override;
  double GetWY(int32_t y) const override;
  // 0 without projection parameters.
  double ScaleX() const override;
  double ScaleY() const override;
  TSL_ObjPKoord& ObjPosPoint() override;
  int32_t ActiveGraphPage() const override;
  int32_t PageCount() const override;
  // --- depth calculation: the page size ---
  int32_t PageSizeX() const override;
  int32_t PageSizeY() const override;
  // --- line elements: the projection's axis directions ---
  bool XAxisInDrawingDirection() const override;
  bool YAxisInDrawingDirection() const override;

 private:
  TSClass_GraphicPage& page_;
};

// A quick-view selector as the text macros of elements read it.
class IGraphicQVSelector {
 public:
  virtual ~IGraphicQVSelector() = default;
  virtual bool HasParameter() const = 0;
  virtual String GetParamFrameText() const = 0;
  // The dictionary the parameter text is translated by (empty: none).
  virtual String SelectorDictionary() const = 0;
  virtual String ExpressionMacro() const = 0;
  // The text translated by the selector's dictionary (limit in characters, mode 0 or 2).
  virtual String TranslateContent(const String& Text, int32_t Limit, uint8_t Mode) const = 0;
  // The selector object behind it (nullptr: none), for elements that change
  // its parameter while they draw.
  virtual TSClass_Selector* Selector() const { return nullptr; }
};

// The graphic document around an element (the layouts area's document
// implements it); elements inside no document answer the defaults of their Parts.
class IGraphicElementDocument {
 public:
  virtual ~IGraphicElementDocument() = default;
  // The document's drawing layers; nullptr when it has none.
  virtual const TSClass_Layers* GraphicLayerList() const = 0;
  virtual uint8_t ActLayer() const = 0;
  virtual bool UseAllLayers() const = 0;
  virtual bool IsQuickViewLayout() const = 0;
  virtual bool Q4_PrimaryCalc() const = 0;
  virtual IGraphicElementPage* GraphicPage() = 0;
  // The repaint areas: each replaced by its union with the rectangle.
  virtual void AddRectToUpdOld(const TRect& r) = 0;
  virtual void AddRectToUpdNew(const TRect& r) = 0;
  virtual void ClearRectUpdNew() = 0;
  // Appends error lines to the document's exception stack.
  virtual void AddExceptionLines(const std::vector<String>& lines) = 0;
  // The off-screen buffer of drag feedback: keeps a copy of the device area
  // Area (sized to it), false when the document has no buffer; puts the copy
  // back at its top-left corner At.
  virtual bool FaksBufferSave(gfx::DeviceContext& FaksDC, const TRect& Area) = 0;
  virtual void FaksBufferRestore(gfx::DeviceContext& FaksDC, TPoint At) = 0;

  // --- document information for the element services (defaults: no file, no portal) ---
  virtual String GraphFullFileName() const { return String(); }
  virtual String GraphDescription() const { return String(); }
  // The page being printed (1 for the first).
  virtual int32_t GraphActPrnPage() const { return 1; }
  virtual bool GraphIsLayout() const { return false; }
  virtual bool GraphPortalEnabled() const { return false; }
  // A sample-description layout draws with the edit marks.
  virtual bool GraphUseDrawEdits() const { return false; }
  virtual String GraphCOMSVVersionName() const { return String(); }
  virtual String GraphCOMASBVersionName() const { return String(); }
  virtual void GraphSetBad() {}
  // The site plan of that name (nullptr: none) and the names of all site plans.
  virtual TS_Stavix* GraphFindSitePlan(const String& AName) { (void)AName; return nullptr; }
  virtual void GraphAddSitePlanNames(std::vector<String>& Names) { (void)Names; }
  // The name of the section scene numbered by the element's name on the
  // element's layer; false when there is none.
  virtual bool GraphSectionSceneName(const TSClass_GraphicElementar& Element, String& AName) {
    (void)Element;
    (void)AName;
    return false;
  }
  // The quick-view selectors of a selection-selector class of the document's
  // configuration (none: no such class).
  virtual bool GraphHasSelectionSelectors() const { return false; }
  virtual IGraphicQVSelector* GraphFindSelector(const String& SelectorName) {
    (void)SelectorName;
    return nullptr;
  }
  // The master section's horizontal scale and its scale parameters' Scale,
  // the master site plan's map scale (false: none), the version names of the
  // log and well elements.
  virtual bool GraphMasterSectionScales(double& HorizontalScale, String& Scale) const {
    (void)HorizontalScale;
    (void)Scale;
    return false;
  }
  virtual bool GraphMasterSitePlanMapScale(double& MapScale) const { (void)MapScale; return false; }
  virtual String GraphBoreholeVersionName() const { return String(); }
  virtual String GraphWellVersionName() const { return String(); }
  // The layout list of the quick-view configuration (nullptr: none).
  virtual TS_Stavix* GraphQVLayoutList() const { return nullptr; }
  // Portal state: the graphic page's page information (false: no page), the
  // tiled quick-layout state and the link map of the current page (nullptr: none).
  virtual bool GraphPageInformation(TSL_PageInformation& Info) const { (void)Info; return false; }
  virtual bool GraphIsTiledQuickLayout() const { return false; }
  virtual TSClass_LinkMapItems* GraphLinkMapItems() { return nullptr; }
  // The quick-view classes' own calculated variables.
  virtual void GraphAddQViewCalcVars(TLTO_CalculatedLocTypeVars& CalcVars) { (void)CalcVars; }
  // The cache of document objects loaded for picture elements (nullptr: none).
  virtual TADCObjectsCache* GraphADCObjectsCache() { return nullptr; }
};

// The group an element is a member of.
// The group element and the object frames (layouts) implement this interface.
class IGraphicElementGroup {
 public:
  virtual ~IGraphicElementGroup() = default;
  // The group's extent in page units.
  virtual TRect GroupExtent() const = 0;
  virtual bool InParentUpdate() const = 0;
  virtual void ParentUpdate(TSClass_GraphicElementar& member, TSL_PUType kind) = 0;
  // Elects the master of the group's depth layout; nullptr when there is none.
  virtual TSClass_GraphicElementar* SetMasterElementInGroup() = 0;
  virtual void CreateAllPictures() = 0;
  virtual void CheckScaleField() = 0;
  // Page count of the group's page table.
  virtual int32_t GroupPageCount() const = 0;
  // --- depth calculation and page breaks: what the members read of their group ---
  // The scale parameters of a group that has them (nullptr: none).
  virtual TSClass_ScaleParams* GroupScaleParams() const { return nullptr; }
  // The current master of the depth layout, without electing one (nullptr: none).
  virtual TSClass_GraphicElementar* GroupMasterElement() const { return nullptr; }
  // The page table the master fills (nullptr: none).
  virtual TFlexPages* GroupFlexPages() { return nullptr; }
  // The greatest inner y offset of the log and well members (0: none).
  virtual int32_t GroupMaxBasePY() const { return 0; }
  // The greatest depth of the group's members (0: none).
  virtual double GroupMaxTeufe() const { return 0.0; }

  // --- group services: data of groups and object frames ---
  // Every operation has the answer of a plain group without data, so an
  // implementer overrides only what it holds. Location objects are the
  // objects held by the group's loaded-object cache (the cache owns them).
  // The members in drawing order; a group without members answers none.
  virtual int32_t GroupMemberCount() const { return 0; }
  virtual TSClass_GraphicElementar* GroupMember(int32_t Index) const;
  // The first loaded frame object.
  virtual TSClass_StavixObject* GetFirstFrameObject();
  // The single query behind a data-source name.
  virtual TSClass_SQSingleQuery* GetGroupSourceQuery(const String& SourceName);
  virtual int32_t GetGroupObjectCount() const { return 0; }
  // The inventory identifier the frame is bound to, and that of its (first) object.
  virtual String GetGroupINVID() const { return String(); }
  virtual String GetGroupObjectINVID() const { return String(); }
  // Adds the object identifiers of the frame.
  virtual void GetGroupObjectIDs(std::vector<String>& Items);
  // Fills INVIDList with the inventory identifiers of type INVIDType of the
  // frame object (filtered by the inventory kinds); a plain group answers a
  // location with an empty identifier and leaves the list as it is.
  virtual void GetGroupINVIDList(int32_t INVIDType, TGroupINVIDList& INVIDList, StringView INVArten,
                                 StringView INVArtenField, bool INVArtenExcl, TSQResultObjectType& ActFrameObjectType,
                                 String& ActFrameObjectID);
  virtual TSClass_DatabaseProject* GetGroupProject();
  virtual TPJO_Database* GetGroupDataBase();
  // The frame queries as data sources.
  virtual void GetFrameQueryDataSources(std::vector<TSQDataSourceEntry>& List);
  virtual void LoadGroupMessData(const std::vector<String>& AInvidList, const std::vector<String>& ADatTypList);
  virtual TSClass_MesdataInvidList* GetGroupMessData();
  virtual String GetInvObjectNameHint(int32_t DataSourceType, int32_t MFrameObjectIndex, int32_t ObjectIndex);
  // Objects of a multi-object frame: ObjectIndex 1..count.
  virtual int32_t GetMFrameObjectCount() const { return 0; }
  virtual TSClass_StavixObject* GetObjectFromMFrame(int32_t ObjectIndex, int32_t INVIDType, TGroupINVIDList& INVIDList,
                                                    StringView INVArten, StringView INVArtenField, bool INVArtenExcl,
                                                    TSQResultObjectType& ActFrameObjectType, String& ActFrameObjectID);
  virtual TSClass_StavixObject* GetObjectFromMFrame(int32_t ObjectIndex, String& MPointINVID,
                                                    TSQResultObjectType& ActFrameObjectType, String& ActFrameObjectID);
  virtual String GetMFrameObjectName(int32_t ObjectIndex);
  virtual String GetMFrameObjectNameHint(int32_t ObjectIndex);
  virtual void RefreshData(bool ClearFrameQueryParams);
  // The empty location object whose text macros members use when the group
  // has a database (the group's DatabaseSV).
  virtual TSClass_StavixObject* GetDatabaseSV();
  // Grows the group around its members; true when it changed.
  virtual bool Explose(int32_t Zugabe);
  // The cached location object of the project and location number, loaded
  // into the cache when needed; none without a database.
  virtual TSClass_StavixObject* DATA_TryLoadLocation(const String& PrjID, int32_t LocationID);
};

// ----------------------------------------------------------------------------- default fill

// Kinds of fill sign.
enum class TElementSignKind : uint8_t { Brush, Vector };

// A region in the coordinates of the device it is used on: a closed polygon.
struct TGraphicRegion {
  std::vector<TPoint> Points;
  TRect Bounds() const;
};

// The fill sign and outline pen of an element's default drawing.
// The sign-outline pair (TSClass_SignOutLine) implements it.
class IElementSignOutline {
 public:
  virtual ~IElementSignOutline() = default;
  virtual TElementSignKind SignType() const = 0;
  // The palette index of main sign 1 (brush signs).
  virtual int32_t MainSignIndex() const = 0;
  // The library of the sign.
  virtual String SignTab() const = 0;
  virtual void SetSignTab(const String& descriptor) = 0;
  virtual gfx::TColor BackColor() const = 0;
  virtual gfx::TColor SignColor() const = 0;
  virtual bool Transparent() const = 0;
  virtual int32_t PenWidth() const = 0;
  virtual bool HasSolidHatch() const = 0;
  virtual bool HasVectorSign() const = 0;
  // The outline's line style and its pen for the world (a null pen for style 0).
  virtual uint8_t OutlineStyle() const = 0;
  virtual gfx::Pen CreateOutlinePen(const TWO_System& World) const = 0;
};

// What a vector fill needs of the sign registry: the hatch of a region, the
// tile of a bitmap fill and the loading of libraries. The sign hatch fill
// implements it (TS_SignHatch.h) and the sign registry registers it.
struct TElementHatchRequest {
  gfx::DeviceContext* DC = nullptr;  // nullptr when drawing into an export group
  const TWO_System* World = nullptr;
  const TGraphicRegion* Region = nullptr;
  String SignTab;
  const IElementSignOutline* Sign = nullptr;
  bool WhiteToHollow = false;
  bool AutoScaleSign = false;
  int32_t PenWidth = 0;
  int32_t SHFactor = 1;
  int32_t MaxXWide = 100;
  IGrfExpGroup* Target = nullptr;
};
class IElementSignFills {
 public:
  virtual ~IElementSignFills() = default;
  virtual void FillWithHatch(const TElementHatchRequest& request) = 0;
  // One tile of a bitmap fill; an empty bitmap draws no fill.
  virtual gfx::TBitmap CreateSignBitmap(const IElementSignOutline& sign, int32_t MaxXWide, bool AutoScaleSign,
                                        bool WhiteToHollow) = 0;
  virtual void LoadSignLib(const String& descriptor) = 0;
  virtual void LoadSymbolLib(const String& descriptor) = 0;
};
// The fills registered at start-up (nullptr: none); set before requests run.
IElementSignFills* ElementSignFills();
void SetElementSignFills(IElementSignFills* fills);

// The symbol an element draws, as far as the base uses it.
class IElementSymbol {
 public:
  virtual ~IElementSymbol() = default;
  virtual String SymbolTab() const = 0;
};

// ----------------------------------------------------------------------------- the element base

class TSClass_GraphicElementar : public TS_Stavix {
  STAVIX_CLASS(TSClass_GraphicElementar, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  // Elements offer nothing to insert from the clipboard; copies go through
  // DoCopyToClipBoard.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override {
    (void)clipClass;
    info = TTS_ClipboardInfo{};
  }
  // Elements are told apart in collections by their user class name.
  bool CollectionCompareItemID(String& id) const override {
    id = GetUserClassName();
    return true;
  }

  // --- children and navigation ---
  TSClass_GraphicBasic* Basic() const { return GetBasic(); }
  virtual TSClass_GraphicBasic* GetBasic() const { return GetChild<TSClass_GraphicBasic>(1); }
  // The element's name in its placement block, or the text of message
  // `unnamedMessage` when it has none (the user class name of most elements).
  String ElementNameOr(uint16_t unnamedMessage) const;
  virtual TS_Stavix* GraphicProperties() const { return GetChild(2); }
  virtual IElementSignOutline* GetSignOutLine() const { return nullptr; }
  virtual IElementSymbol* GetSymbol() const { return nullptr; }
  virtual TSClass_Line* GetOutLine() const { return nullptr; }
  virtual TSClass_GraphicObjectLink* GetGraphicObjectLink() const { return nullptr; }
  virtual TSClass_Font* GetFont() const { return nullptr; }
  virtual TSClass_SLConditionLinks* GetConditionLinks() const { return nullptr; }
  virtual TSClass_EGIS_MapLayout* GetEGISMapLayout() const { return nullptr; }
  IGraphicElementDocument* GetParentGraphic() const;
  IGraphicElementPage* GetGraphicPage() const;
  IGraphicElementGroup* GetGroup() const;
  // --- element services (TS_GraphicElementarServices.cpp, TS_GraphicElementarPortal.cpp) ---
  // The element itself when it is a group or frame, else its enclosing group; nullptr outside any group.
  IGraphicElementGroup* INFO_GetGraphicGroup() const;
  // Group and frame information; without a group or object the answers are none, 0 or empty.
  TPJO_Database* INFO_GetDatabase() const;
  TSClass_DatabaseProject* INFO_GetProject() const;
  TSClass_ObjectTypeDefinitions* INFO_GetOTD() const;
  TSClass_MeasurementDescription* INFO_GetINV() const;
  String INFO_GetLTPDesc() const;
  TSClass_StavixObject* INFO_GetDataBaseSV() const;
  TSClass_StavixObject* INFO_GetElementOrDataBaseSV() const;
  virtual TSClass_StavixObject* GetLoadedFrameObject() const;
  TSClass_StavixObject* GetLoadedFrameObject(int32_t ObjectIndex) const;
  TSClass_StavixObject* GetLoadedMFrameObject(int32_t ObjectIndex) const;
  TSClass_StavixObject* GetLoadedMFrameObject(int32_t ObjectIndex, String& MPointINVID,
                                              TSQResultObjectType& ActFrameObjectType, String& ActFrameObjectID) const;
  TSClass_StavixObject* GetLoadedMFrameObject(int32_t ObjectIndex, int32_t INVIDType, TGroupINVIDList& INVIDList,
                                              StringView INVArten, StringView INVArtenField, bool INVArtenExcl,
                                              TSQResultObjectType& ActFrameObjectType, String& ActFrameObjectID) const;
  int32_t ObjectCountFromGroup() const;
  TSClass_SQSingleQuery* GetSourceQueryFromGroup(const String& SourceName) const;
  String GetINVIDFromGroup() const;
  String GetObjectINVIDFromGroup() const;
  void GetObjectIDsFromGroup(std::vector<String>& Items) const;
  void GetINVIDListFromGroup(int32_t INVIDType, TGroupINVIDList& INVIDList, StringView INVArten,
                             StringView INVArtenField, bool INVArtenExcl, TSQResultObjectType& ActFrameObjectType,
                             String& ActFrameObjectID) const;
  TSClass_MesdataInvidList* LoadMessDataToGroup(const std::vector<String>& AInvidList,
                                                const std::vector<String>& ADatTypList) const;
  TSClass_MesdataInvidList* GetMessDataFromGroup() const;
  void INFO_AddFrameQueryDataSources(std::vector<TSQDataSourceEntry>& List) const;
  String InvObjectNameHint(int32_t DataSourceType, int32_t MFrameObjectIndex, int32_t ObjectIndex) const;
  int32_t MFrameObjectCount() const;
  String MFrameObjectName(int32_t ObjectIndex) const;
  String MFrameObjectNameHint(int32_t ObjectIndex) const;
  TSClass_StavixObject* FrameTryLoadLocation(const String& PrjID, int32_t LocationID) const;
  bool PARENTGROUP_Explose(int32_t Zugabe) const;
  bool INFO_IsPartOfMFrame() const;
  bool INFO_IsPartOfSFrame() const;
  bool MFrameUseElevation(double& AMaxElevation) const;
  String MFrameGetCurrentSelectedObjectINVID() const;
  double GetFirstNNHoehe() const;
  double GetOverAllNNHoehe() const;
  // "???" without a frame object.
  String GetLocationShortName() const;
  int32_t GetObjectINVIDTypeFromGroup() const;
  TSQResultObjectType GetObjectTypeFromGroup() const;
  void DATA_RefreshFrameData() const;
  virtual bool MFrameElevation(double& AMaxElevation) const { (void)AMaxElevation; return false; }
  virtual String MFrameCurrentSelectedObjectINVID() const { return String(); }
  virtual void SFrameGetFrameInfo(TSQResultObjectType& ActFrameObjectType, String& ActFrameObjectID) const {
    (void)ActFrameObjectType;
    (void)ActFrameObjectID;
  }
  // Document information; without a document the answers are empty, 1, -1 or false.
  String GetGraphFullFileName() const;
  String GetGraphSourceFileName() const;
  String GetGraphSourceFolder() const;
  String GetGraphDescription() const;
  int32_t GetGraphActPrnPage() const;
  bool GetGraphUseDrawEdits() const;
  int32_t GetGraphLayerNumber(StringView AName) const;
  String GetGraphCOMSVVersionName() const;
  String GetGraphCOMASBVersionName() const;
  void SetGraphBad() const;
  bool IsInLayout() const;
  bool PortalEnabled() const;
  // The enclosing layout list, else the document's quick-view layout list; nullptr without one.
  TS_Stavix* GetPictureLayoutList() const;
  // The picture of that name in the layout list's picture list; nullptr when any step fails.
  TS_Stavix* GetLayoutListPictureByName(const String& PictureName) const;
  // Data sources: the sign field names of a level of the layer table (empty without a frame object).
  String GetSignLevelFieldNames(const String& DataSource, uint8_t Level) const;
  // The field names of a measurement program of the data type (from the
  // system's measurement description), or without a program those of the data
  // type in the database's description (only numeric ones when NumericOnly).
  void GetParamsFromMesProg(const String& DT_Name, const String& MesProg, std::vector<String>& ParamList,
                            bool NumericOnly) const;
  // Opens the database a layout refers to; failures are recorded in the document.
  void DATA_TryOpenDataConnection(TSClass_ProjectParams& ProjectParams) const;
  // The table parameters of the group's source query of that name (nothing without a database or query).
  void AddQueryTemplateStructures(const String& SourceName, TSClass_StavixTree& Tree, uint32_t TVOptions) const;
  void AddDataSourceQueryParams(const String& DataSourceQueryName, TSClass_StavixTree& Tree) const;
  // The series-parameter nodes of a name tree.
  static void AddMesParam(TSClass_StavixTree& Tree);
  // Parameter names and their display names in name trees.
  // A parameter's display name in the editor's lists (elements of measured
  // parameters answer the display names of those).
  virtual String GetParameterTVName(const String& ParamName) const;
  static String GetTVParameterName(const String& TVParamName);
  String GetMESParameterTVName(const String& ParamName) const;
  // Replaces the "$%SELECTORCONTENT:name[@option]$" placeholders by the values
  // of the document's quick-view selectors; sets HasSelectorContent.
  String QView_ParseQVSelectors(const String& TranslatedText, bool UseRTFText);
  IGraphicQVSelector* QView_FindSelectorInstance(const String& SelectorName) const;
  // Calculated variables of text macros.
  void CALCVARS_AddGraphicInfo(TLTO_CalculatedLocTypeVars& CalcVars, int32_t FrameObjectCount) const;
  int32_t LOCVARS_AddInfo(int32_t LocVarType, TLTO_CalculatedLocTypeVars& CalcVars) const;
  virtual bool LOCVARS_AddInfoOK(int32_t LocVarType, TLTO_CalculatedLocTypeVars& CalcVars) {
    (void)LocVarType;
    (void)CalcVars;
    return false;
  }
  // The problem report of column and frame elements.
  void GetProblemInfoFrameObjects(TSL_ProblemInfo& ProblemInfo) const;
  // Clears the attributes when their type differs from ATTRIBUTES_GetType and takes that type.
  void ATTRIBUTES_CheckType();
  // Links between elements.
  String GetLink_CompareName() const;
  TS_Stavix* Link_GetLinkTo() const;
  TSClass_GraphicElementar* Link_GetLinkToElementar() const;
  void Link_GetLinkToList(std::vector<String>& Items, const std::vector<uint16_t>& ElementTypes) const;
  bool Link_HasDependingElements(std::vector<TSClass_GraphicElementar*>* ElementList) const;
  // Portal links. Nothing happens unless the document's portal is enabled.
  // The clickable areas of the element (none in the base).
  virtual void PORTAL_GetLinkMap(const TWO_System& World, TSClass_LinkMapItems& LinkMapItems) {
    (void)World;
    (void)LinkMapItems;
  }
  // The check of a portal layout: the element adds its own findings to
  // Protocol (none in the base).
  virtual void PORTAL_CheckGraphic(String& Protocol) { (void)Protocol; }
  // The applying conditional link of an element with data: SLLinkParams
  // holds its parameters (none when no link applies or it produces none).
  void PORTAL_CalculateLink(const String& DataSourceQueryName, int32_t MFrameObjIndex,
                            const TSClass_SLConditionLinks& ConditionLinks, const String& ConditionText,
                            std::optional<TSLLinkParams>& SLLinkParams, int32_t& ConditionFontColor) const;
  // The go-to-page links of the element and their link map item.
  void PORTAL_BasicLinkMap(const TSClass_SLConditionLinks& ConditionLinks, const String& HintText,
                           const TWO_System& World, TSClass_LinkMapItems& LinkMapItems,
                           std::optional<TSLLinkParams>& SLLinkParams, int32_t& ConditionFontColor) const;
  bool PORTAL_GetGraphicPageInfo(TSL_PageInformation& PageInformation) const;
  void PORTAL_ResetServiceQuery() const;
  // What a link is told while it is built: the graphic variables, the page information and the link map.
  void PORTAL_LinkContext(TLTO_CalculatedLocTypeVars& CalcVars, TSL_PageInformation& PageInfo,
                          TSLLinkContext& Context) const;
  // Name trees of the link editors: What 1 the available layouts, 2 the
  // available layout lists (only when the document has a source file).
  void PORTAL_AddPortalInformation(TSClass_StavixTree& Tree, uint8_t What) const;
  // The colour of the element's font (elements with a font answer it).
  virtual int32_t PORTAL_FontColor() const { return 0; }
  // --- documents, target layouts and layer tables (TS_GraphicElementarData.cpp) ---
  // The document's cache of document objects (nullptr: none).
  TADCObjectsCache* DOCUMENTS_GetADCObjectsCache() const;
  // Finds the project and INVID the documents of the link level (0 location,
  // 1 project, 2 database, 3 inventory object) are filed under and has the
  // database load them into the cache once; false, with the reason in
  // ActProblem, without cache, database or document tables.
  bool DOCUMENTS_PrepareADCObjects(uint8_t LinkType, const String& BasicINVID, TADCGraphicADCs& GraphicADCs) const;
  // Appends copies of the cached documents a name selects: "\\folder\"
  // paths, "%ADC_ID=<id>" or a document name.
  void DOCUMENTS_PrepareADCList(const String& ADCSourceName, TADCGraphicADCs& GraphicADCs) const;
  void DOCUMENTS_CacheADCDATA(const TADCObject& ADCObject) const;
  void DOCUMENTS_FindCachedADCDATA(TADCObject& ADCObject) const;
  // The query names of a target layout's frames, and its quick-view classes.
  void PORTAL_AddLayoutQueryNames(const String& DestinationLayout, TSClass_StavixTree& Tree) const;
  void PORTAL_AddLayoutQueryNames(const TS_Stavix& SLQuery, TSClass_StavixTree& Tree) const;
  void PORTAL_AddLayoutQVCNames(const String& DestinationLayout, std::vector<String>& List) const;
  // The name tree of a link editor, by the class of the link property
  // object PropStavix: the query fields of the data source, the layouts or
  // layout lists beside the document, report names, query names of the
  // target layout, and (with CurrentObject) the parameters of its type.
  void PORTAL_BuildLinkParameters(const TSClass_StavixObject* CurrentObject, const String& DataSourceQueryName,
                                  const TS_Stavix* PropStavix, uint8_t PropID, TSClass_StavixTree& Tree) const;
  void PORTAL_AddLayoutQVCNames(const TS_Stavix& SLQLSetting, std::vector<String>& List) const;
  // The layer table a log column reads (empty without a frame object); the
  // table form ends before the first ":".
  String GetFinalLogDataSourceDesc(const String& DataSourceName) const;
  String GetFinalLogDataTableDesc(const String& DataSourceName) const;
  // The table and well-version choosers.
  void SetLogDataTabName(TElementDropDown& CB, const String& DataSourceName) const;
  String GetLogDataTabName(const TElementDropDown& CB, const String& DataSourceName) const;
  void SetWellDataTabName(TElementDropDown& CB, const String& DataSourceName) const;
  // --- end of documents, target layouts and layer tables ---
  // Further hooks with fixed answers in the base.
  // The element's own legend item list (a TSClass_LegendItems of the log
  // area, passed as the generic object); nullptr: the element keeps none.
  virtual TS_Stavix* LEGEND_GetItems() const { return nullptr; }
  // Adds the element's legend items of the kinds in ItemTypes (bit 1 << k for
  // item kind k of the log area's TLegendItemType) to DestinationItems (a
  // TSClass_LegendItems); nothing in the base.
  virtual void LEGEND_AddItems(uint32_t ItemTypes, TS_Stavix* DestinationItems) {
    (void)ItemTypes;
    (void)DestinationItems;
  }
  virtual void CalculateLegend() {}
  // The legend texts of series SerieNr of a data-sequence chart placed in
  // this element, gathered from that series' pictures (the user texts of a
  // chart design that name the series); nothing in the base.
  virtual void CalculateLegend(int SerieNr, TSVO_DataSeqPics& SONPics) {
    (void)SerieNr;
    (void)SONPics;
  }
  virtual void DATA_HandleFrameQueryNames(const String& OldName, const String& NewName, std::vector<String>* List) {
    (void)OldName;
    (void)NewName;
    (void)List;
  }
  // Binds an element that shows a map to the map document MapADC, filed
  // at the level MapLinkType; false in the base.
  virtual bool EGIS_AssignMap(const TADCObject& MapADC, TADC_TreeEntryType MapLinkType) {
    (void)MapADC;
    (void)MapLinkType;
    return false;
  }
  // Hands Map (used as it is with UseMapInstance, else copied) to an element
  // that shows the map document MapADCID; false in the base.
  virtual bool EGIS_RefreshMap(TS_Stavix& Map, int32_t MapADCID, bool UseMapInstance) {
    (void)Map;
    (void)MapADCID;
    (void)UseMapInstance;
    return false;
  }
  virtual void MFrameGetUsedObjects(std::vector<String>& Items) { (void)Items; }
  // For a member of a multi-object frame: adds the text of the frame object
  // index ObjIndex to Items unless it stands there already.
  void MFrameAddUsedObject(std::vector<String>& Items, int64_t ObjIndex) const;
  // --- quick view (layout interfaces) ---
  // The object that handles the control for this element (usually the element
  // itself), nullptr when it does not handle it.
  virtual TS_Stavix* QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) {
    (void)Config;
    return nullptr;
  }
  // Fills the control with the element's current values; true ends the search
  // for a preparing handler.
  virtual bool QView_PrepareConfigClass(TSClass_QVC_Elementar* Config) {
    (void)Config;
    return false;
  }
  // Takes the control's values into the element (TheAction 0: a portal or
  // user change).
  virtual void QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction) {
    (void)Config;
    (void)TheAction;
  }
  // Whether the element has selectors offered to the quick view; with a list,
  // each is added with its name (without a list the first one answers).
  virtual bool QView_HasQVSelectors(TQVSelectorList* List) const {
    (void)List;
    return false;
  }
  // A new parameter for the selector of that name; true when the element
  // changed and must calculate its pictures again.
  virtual bool QView_SelectorParamChange(const String& SelectorName, const String& SelectorParam) {
    (void)SelectorName;
    (void)SelectorParam;
    return false;
  }
  virtual bool DOCUMENTS_ADCDataChanged(TPJO_Database* DataBase) { (void)DataBase; return false; }
  // A chart element calculates its data sequence for the object of the
  // project; true when it did. The other elements calculate none.
  virtual bool DataSeq_CalculateSeries(TSClass_DatabaseProject* PrjObj, TSClass_StavixObject* StavixObject) {
    (void)PrjObj;
    (void)StavixObject;
    return false;
  }
  bool InGroup() const { return GetGroup() != nullptr; }
  bool InPrimaryCalc() const;
  bool ParentInUpdate() const;

  // --- placement ---
  TElementRectangle ElementRectangle() const;
  void SetElementRectangle(const TElementRectangle& value) { DoSetElementRectangle(value); }
  void SetElementPosition(int32_t XPos, int32_t YPos, int32_t XWide, int32_t YWide);
  void SetElementPosition(const TRect& Bounds);
  void AfterInsert(int32_t AXWide, int32_t AYWide, int32_t AWorld2, uint8_t ALayer);
  uint8_t Layer() const;
  bool FixedVertical() const { return GetFixedVertical(); }
  void SetFixedVertical(bool v) { DoSetFixedVertical(v); }
  bool FixedHorizontal() const { return GetFixedHorizontal(); }
  void SetFixedHorizontal(bool v) { DoSetFixedHorizontal(v); }
  virtual bool GetFixedVertical() const;
  virtual void DoSetFixedVertical(bool v);
  virtual bool GetFixedHorizontal() const;
  virtual void DoSetFixedHorizontal(bool v);
  virtual void CheckStyle() {}
  virtual void AddStyleIncludeChilds(uint16_t AStyle);
  virtual void RemoveStyleIncludeChilds(uint16_t AStyle);
  virtual void ChangeLayer(uint8_t NewLayer, bool OnlyIfSelected);
  virtual void GetMinXY(int32_t& AMinX, int32_t& AMinY) const;
  virtual bool GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd);
  bool GetMinElWide(double& ObjYBeg, double& ObjYEnd);
  int32_t GetSceneWide(int32_t AUserWide);
  virtual String GetObjName() const { return String(); }
  virtual uint8_t GetCalculationLevel() const { return 0; }
  virtual int32_t GetPageC() const;
  virtual bool KeepInSectionBreakOff() const { return true; }

  // Permission tests over Style.
  bool CanDeleteInGroup() const;
  bool CanMoveH() const;
  bool CanMoveV() const;
  bool CanScaleH() const;
  bool CanScaleV() const;
  bool IsFixed() const;
  bool CanSelect() const;

  // --- extent and refresh area ---
  virtual void SetExtention();
  virtual TRect CalculateScreenRefreshRectangle();
  TRect UnionScreenRefreshRectanglePropertyChange();
  int32_t ScreenRefreshRectangleWidth() const { return ScreenRefreshRectangle.Right - ScreenRefreshRectangle.Left; }
  int32_t ScreenRefreshRectangleHeight() const { return ScreenRefreshRectangle.Bottom - ScreenRefreshRectangle.Top; }
  virtual void CalcWorldCoord();
  TRect GetScreenRect(const TWO_System& World) const;
  void GetElementOutRect(const TWO_System& World, int32_t OffsetX, int32_t OffsetY, TRect& ElementRect,
                         TRect& OutRect) const;
  void AddRectToUpdOld(const TRect& r) const;
  void AddRectToUpdNew(const TRect& r) const;
  void ClearRectUpdNew() const;

  // --- selection ---
  gfx::TColor GetSelectionColor() const;
  void SetSelectionColor(gfx::TColor c) { FSelectionColor = c; }
  bool IsSelected(uint8_t ActLayer, bool UseAllLayer) const;
  bool ElementInWorkLayer() const;
  bool IsSelectableOnPoint(TPoint MousePos, int32_t SelWide);
  virtual bool CheckSelectableOnPoint(TPoint MousePos, int32_t SelWide);
  virtual int32_t CountSelected(uint8_t ActLayer, bool UseAllLayer, std::vector<TSClass_GraphicElementar*>& AHolder);
  virtual void SelectionOutline(gfx::DeviceContext& DrawDC, const TWO_System& World, int32_t SelRWide,
                                TPoint PositionPoint, const std::vector<TPoint>& AnchorPoints);
  virtual void DrawSelection(gfx::DeviceContext* DrawDC, const TWO_System* World, uint8_t ActLayer, bool UseAllLayer);
  virtual void SetSelection(gfx::DeviceContext* DrawDC, const TWO_System* World, uint8_t ActLayer, bool UseAllLayer,
                            bool SetIt);
  virtual void SetSelectionFlag(bool SetIt);
  void InternalSelectionDraw(gfx::DeviceContext* DrawDC, const TWO_System* World, int32_t SelRWide);
  bool CheckCopyToClipBoard(bool CopyAll) const;
  // A copy of the element added to GObjects when it qualifies (every
  // element of a visible layer for CopyAll, else a selected one).
  virtual void DoCopyToClipBoard(bool CopyAll, TS_Stavix& GObjects);

  // --- drag feedback ---
  virtual void DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World, uint8_t ActCorner,
                        int32_t ByX, int32_t ByY);
  virtual void DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World);
  void DrawErrorFaks(gfx::DeviceContext& DrawDC, const TWO_System& World, gfx::TColor ErrorCol);
  // Drag feedback that shows the element itself at the offset, the area
  // under it kept in the document's off-screen buffer and put back on erase.
  void DrawFaksXYBuffered(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World, int32_t ByX,
                          int32_t ByY);

  // --- limiting and applying drags ---
  void BasicByXByY(uint8_t ActCorner, int32_t& ByX, int32_t& ByY) const;
  virtual void ShiftKorr(uint8_t ActCorner, bool DrawNewPoly, int32_t& ByX, int32_t& ByY);
  virtual void CheckByXByY(uint8_t ActCorner, bool DrawNewPoly, bool ShiftPressed, int32_t World2, int32_t& ByX,
                           int32_t& ByY);
  void CheckByXByYRectangle(uint8_t ActCorner, bool DrawNewPoly, bool ShiftPressed, int32_t World2, int32_t& ByX,
                            int32_t& ByY);
  void CheckByXByYEllipse(uint8_t ActCorner, bool DrawNewPoly, bool ShiftPressed, int32_t World2, int32_t& ByX,
                          int32_t& ByY);
  virtual void MoveBy(int32_t ByX, int32_t ByY);
  virtual void ResetMoveStatus() { WasVertMoved = false; }
  void IntDoCornerMove(uint8_t ActCorner, int32_t ByX, int32_t ByY, int32_t World2);
  virtual void CornerMove(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed, int32_t ByX, int32_t ByY,
                          int32_t World2);
  void CornerMoveRectangle(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed, int32_t ByX, int32_t ByY,
                           int32_t World2);
  void CornerMoveEllipse(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed, int32_t ByX, int32_t ByY,
                         int32_t World2);
  virtual void SetPosPoint(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY);
  void SetPosPointRectangle(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY);
  void SetPosPointEllipse(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY);

  // --- page-size changes, group resizes, snapping ---
  virtual bool PageSizeCanChange(int32_t OldPageX, int32_t OldPageY, int32_t NewPageX, int32_t NewPageY);
  virtual void PageSizeChanged(int32_t OldPageX, int32_t OldPageY, int32_t NewPageX, int32_t NewPageY);
  virtual void ScaleToNewGroupSize(const TRect& ANewRect);
  void ScaleToNewGroupSizeRectangle(const TRect& ANewRect);
  void ScaleToNewGroupSizeEllipse(const TRect& ANewRect);
  virtual bool SnapPoint(const IGraphicElementPage* ThePage, TPoint MousePnt, TPoint& SPoint);

  // --- layers ---
  bool ElementInVisibleLayer() const;
  bool ElementInOutputLayer(TSL_DestType OutDest) const;
  bool ElementInSectionObjectLayer() const;
  bool ElementInSitePlanLayer() const;
  bool ElementInEmbeddedLayoutLayer() const;
  String GetLayerName(int32_t& LayerNumber) const;

  // --- drawing ---
  bool MatchesDrawOptions(const TSL_DrawOptions& DrawOpt) const;
  virtual bool CheckDraw(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                         TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render);
  virtual void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                            TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render);
  virtual void IntDrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                               TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render);
  virtual void CreateOutPutCollection(const TSL_DrawOptions& DrawOpt,
                                      std::vector<TSClass_GraphicElementar*>& OutPutCollection);
  virtual void FindElementsByName(StringView AName, std::vector<TSClass_GraphicElementar*>& Collection);
  void DrawSignOutlineToDevice(gfx::DeviceContext& DrawDC, const TWO_System& World, TSL_DestType OutDest,
                               TSL_DrawFillOptions Options, const TSL_RenderSettings& Render);
  void DrawSignOutlineToIO(IGrfExpGroup* ParentClass, const TWO_System& World, TSL_DrawFillOptions Options,
                           const TSL_RenderSettings& Render);
  void SimpleSignOutLineOut(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                            TSL_DrawOptions& DrawOpt, TSL_DrawFillOptions Options, const TSL_RenderSettings& Render);
  // The contour of the element as a region: page units divided by the shade
  // factor on vector destinations, device pixels elsewhere.
  virtual TGraphicRegion GetObjectContureRegion(TSL_DestType OutDest, const TWO_System& World,
                                                int32_t& ShadeFactor);
  virtual void DrawObjectContureToDevice(gfx::DeviceContext& DrawDC, const TWO_System& World,
                                         TSL_DrawFillOptions Options);
  virtual void DrawObjectContureToIO(IGrfExpGroup* ParentClass, TSL_DrawFillOptions Options);
  virtual void DrawObjectHatchToIO(IGrfExpGroup* ParentClass);
  virtual void DrawObjectVectorFillToIO(IGrfExpGroup* ParentClass, const TWO_System& World,
                                        const TSL_RenderSettings& Render);
  // An export block of the element inside the parent group (named after
  // the element's user class name when Name is empty); nullptr when the
  // parent cannot hold one.
  virtual IGrfExpGroup* CheckExportBlock(IGrfExpGroup* ParentClass, const String& Name);
  static bool CanUseAutoScaleSign(TSL_DestType OutDest, const TSL_RenderSettings& Render);
  void EMFDrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                       TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render);
  // The screen buffer played into a bitmap of the element's device size and
  // copied onto the device at the offset position with the raster operation.
  void OutBufferBMPToDevice(gfx::DeviceContext& DrawDC, const TWO_System& World, int32_t OffsetX, int32_t OffsetY,
                            gfx::BitmapRop Rop);
  virtual void ClearScreenBuffer() { FScreenBuffer.reset(); }
  const std::shared_ptr<const gfx::TRecording>& ScreenBuffer() const { return FScreenBuffer; }

  // --- recalculation ---
  virtual void CalcDraw(gfx::DeviceContext* CalcDC);
  void ElementarCalcDraw(gfx::DeviceContext* CalcDC);
  void CalcDrawDC();
  void CreateElementPicturesCalcDrawDC();
  void CheckNewMasterCalcDraw(gfx::DeviceContext* CalcDC);
  virtual void PropertyChangeRedraw(TS_Stavix* Sender);
  virtual void PropertyChangeCalcDraw(gfx::DeviceContext* CalcDC, TS_Stavix* Sender);
  virtual void PropertyChangeCalcDrawPict(gfx::DeviceContext* CalcDC);
  void PropertyChangeCalcDrawPictDC();
  virtual void PropertyChangeRange(gfx::DeviceContext* CalcDC);
  virtual void PropertyChangeScale(gfx::DeviceContext* CalcDC);
  void CheckGroupScaleSettings();
  virtual void CreateAllPictures();
  virtual void SetParams();
  virtual void ClearElementPictures() {}
  virtual void CreateElementPictures() {}
  virtual void LEGEND_FinalCalculation() {}
  // Recalculates the sounding columns and legends that show values of this element.
  virtual void Link_RefreshDependingElements();
  virtual void LoadSgnSymTabs(const String& ChangeSTAVDEF);
  bool AssignPropsFromPalette() { return false; }
  void AddGraphException(const std::exception& E) const;

  // --- further operations with fixed answers in the base (element classes replace them) ---
  virtual TSClass_GraphicElementAttributes* GetAttributes() const { return nullptr; }
  // Clears the attribute record when the element has attributes.
  virtual void ATTRIBUTES_Clear();
  virtual int32_t ATTRIBUTES_GetType() const { return 0; }
  virtual String GetLink_LinkToName() const { return String(); }
  virtual bool Link_IsLinkedTo(StringView ALinkToName) const { (void)ALinkToName; return false; }
  virtual void BuildGraphicSubElements() {}
  virtual bool BreakOff(TS_Stavix* Destination, uint8_t DestinationLayer) {
    (void)Destination;
    (void)DestinationLayer;
    return false;
  }
  virtual bool POSITION_CanChangeAxisLength() const { return false; }
  virtual void POSITION_GetAxisLenghts(int32_t& XAxisLength, int32_t& YAxisLength) const {
    XAxisLength = YAxisLength = 0;
  }
  virtual void POSITION_SetAxisLenghts(int32_t XAxisLength, int32_t YAxisLength) {
    (void)XAxisLength;
    (void)YAxisLength;
  }
  virtual void GetRightInfo(const IGraphicElementPage* ThePage, TPoint MousePnt, TSL_RightInfo& RightInfo);
  // Problem 1180 with solution 0 and empty texts.
  virtual void GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const;
  virtual String GetProtokoll() const { return String(); }
  virtual int32_t GetDataSourceType() const { return 0; }
  virtual String GetEmptyParameterTVName() const { return String(); }
  virtual bool CanExportToExcel() const { return false; }
  virtual bool DisableMFrameObjektListWork() const { return false; }
  virtual double GetMinTiefe() const { return 0; }
  virtual double GetMaxTiefe() const { return 0; }
  virtual double GetMaxTiefeParams() const { return 0; }
  // --- the version names the borehole-log and well columns show (empty for other elements) ---
  virtual String GetBoreholeVersionName() const { return String(); }
  virtual String GetWellVersionName() const { return String(); }
  virtual bool HasPict() const { return false; }
  virtual int32_t PictCount() const { return 0; }
  virtual double PictLG(int32_t Nr) const { (void)Nr; return 0; }
  virtual double PictHG(int32_t Nr) const { (void)Nr; return 0; }
  virtual void GetSumAndMae(double& SumM, double& Maecht) const { SumM = Maecht = 0; }
  virtual bool UseAbsoluteTiefenText() const { return false; }
  virtual bool UseAngleTiefenText() const { return false; }
  virtual int32_t GetDefaultBasePX() const { return 0; }
  virtual int32_t CalculateBasePX(const TWO_System& World) { (void)World; return 0; }
  virtual int32_t CalculateBasePY(const TWO_System& World) { (void)World; return 0; }
  // 0: no error.
  virtual uint8_t PrepareCalculation(const TWO_System& World) { (void)World; return 0; }
  virtual void ReleaseCalculation() {}
  // A run of CalculatePlace calls begins (true) or ends (false): an element
  // may keep what it measures with from one call of the run to the next.
  // Runs may nest; TPlaceRunScope pairs the calls.
  virtual void PlaceRun(bool Begin) { (void)Begin; }
  virtual bool CalculatePlace(gfx::DeviceContext* CalcDC, const TWO_System& World, int32_t PictNr, double PictHigh,
                              String& TheText) {
    (void)CalcDC;
    (void)World;
    (void)PictNr;
    (void)PictHigh;
    (void)TheText;
    return false;
  }
  virtual bool MOUSE_DblClickHandled(TPoint MousePos) { (void)MousePos; return false; }
  virtual bool INFO_ElementDrawAllMFrameSeries() const { return false; }
  virtual String PORTAL_RenderDiv(const TWO_System& World) { (void)World; return String(); }
  virtual String PORTAL_RenderText() { return String(); }
  virtual String GetUnitSystem() const { return String(); }
  // Nothing without a user interface: the service has no document window to notify.
  void ShowProperties() {}

  // --- depth calculation and page breaks (TS_GraphicElementarDepth.cpp) ---
  // The group's services; nullptr, nullptr, nullptr and 0 outside a group.
  virtual TSClass_ScaleParams* GetGroupScaleProperties() const;
  TSClass_GraphicElementar* GetMasterElementFromGroup() const;
  TFlexPages* GetFlexPagesFromGroup() const;
  int32_t GetGroupMaxBasePY() const;
  // The document's active page (1) and page count (1), the page size (2100 × 2970).
  int32_t GetGraphActPage() const;
  int32_t GetGraphMaxPage() const;
  int32_t GetGraphPageFX() const;
  int32_t GetGraphPageFY() const;
  // Lays out the pictures of the element on the pages of its group (as
  // master or following the master); NullBased gives the last picture a
  // closing place. Failures only set CalcError (codes 1 to 4 and 7).
  void DoCalculation(gfx::DeviceContext* CalcDC, bool NullBased);
  void CalculateMaster(gfx::DeviceContext* CalcDC, const TWO_System& World);
  void CalculateNoMaster(gfx::DeviceContext* CalcDC, const TWO_System& World, TSClass_GraphicElementar& MasterEl,
                         bool NullBased);
  // Take over a new inner offset; the content origin and the far edge stay.
  void CorrectBasePX(const TWO_System& World);
  void CorrectBasePY(const TWO_System& World);
  // Adjusts Scale when automatic; whether the drawing fits at the scale.
  bool CheckAutoScaling();
  // The smallest round scale number at least c (137 gives 150, 10001 gives 11000).
  static uint32_t NiceScaleNumber(uint32_t c);
  // A depth interval clipped to a page and converted to page y values;
  // false when it does not overlap the page (touching at one end is no overlap).
  bool CalculateLayerY(double PageStart, double PageEnd, double LayerStart, double LayerEnd, double OutScale,
                       double& NewLayerStart, double& NewLayerEnd, TRect& LayerRect) const;
  bool CalculateLayerY(double PageStart, double PageEnd, double LayerStart, double LayerEnd, double OutScale,
                       TRect& LayerRect) const;
  bool CalculateLayerY(double PageStart, double PageEnd, double LayerStart, double LayerEnd, double OutScale,
                       double& NewLayerStart, double& NewLayerEnd, int32_t& LayerTop, int32_t& LayerBottom) const;
  // With InitScreenTextPars the picture's screen values are set to the result.
  bool CalculateLayerY(double PageStart, double PageEnd, double LayerStart, double LayerEnd, double OutScale,
                       int32_t& LayerTop, int32_t& LayerBottom, bool InitScreenTextPars = false);
  // The page y of the single depth LayerStart.
  bool CalculateLayerY(double PageStart, double PageEnd, double LayerStart, double OutScale, int32_t& LayerTop) const;
  // Depth interval of a page (1 = first); 0 unless calculated with pictures.
  virtual double GetPageBeg(int32_t OnPage) const;
  virtual double GetPageEnd(int32_t OnPage) const;
  // Page y of the depth origin.
  int32_t GetNullBaseLine() const;
  double GetDrawVonUserBreakD() const;
  double GetDrawVonUserBreak(int32_t OnPage) const;
  double GetDrawBisUserBreak(int32_t OnPage) const;
  double GetPageMeter() const;
  // The group's GraphicOutScale, AngleFactor, ScaleFactor, UseAngleInGraphic
  // and UseFactor; 1, 1, 1, false, false without scale parameters.
  double GetOutScaleFromFrame() const;
  double GetAngleFactorFromFrame() const;
  double GetDepthFactorFromFrame() const;
  bool UseAngleInGraphic() const;
  bool UseDepthFactorInGraphic() const;
  // Places a text block beside the current picture (align 1 top, 2 centre,
  // 3 bottom) and moves ScreenActTextBegin past it.
  void CheckTextAlign(uint8_t TheAlign, bool AllowHoles, int32_t ScreenNettoHigh, int32_t ScreenTextBlockHigh,
                      int32_t& AlignedTop);
  String GetAngleTiefenText(double ATiefe, double NNHoehe, double ElevationOffset, int32_t Decimals) const;
  bool CalcOKAndHasPict() const { return CalcOK && HasPict(); }

  // --- run-time fields ---
  TRect ExtR;
  TRect ScreenRefreshRectangle;
  bool WasVertMoved = false;
  bool IsMaster = false;
  bool CalcOK = false;
  int32_t InnerRight = 0;
  int32_t InnerBottom = 0;
  uint8_t CalcError = 0;
  // The calculation code of an element that would need more pages than a
  // drawing may have (1000); every element kind uses it so.
  static constexpr uint8_t kCalcErrorPageLimit = 4;
  int32_t ScreenRealPictureBegin = 0;
  int32_t ScreenActTextBegin = 0;
  int32_t ScreenActTextEnd = 0;
  int32_t ScreenTextBlockHigh = 0;
  int32_t AlignedTextBlockTop = 0;
  int32_t RealMLineTextXWide = 0;
  bool HasSelectorContent = false;

 protected:
  virtual void DoSetElementRectangle(const TElementRectangle& value);

 private:
  gfx::TColor FSelectionColor = SelectionColorDefault;
  // The recorded screen rendering; replayed until ClearScreenBuffer.
  std::shared_ptr<const gfx::TRecording> FScreenBuffer;
};

// One run of an element's CalculatePlace calls (see PlaceRun).
class TPlaceRunScope {
 public:
  explicit TPlaceRunScope(TSClass_GraphicElementar& Element) : element_(Element) { element_.PlaceRun(true); }
  ~TPlaceRunScope() { element_.PlaceRun(false); }
  TPlaceRunScope(const TPlaceRunScope&) = delete;
  TPlaceRunScope& operator=(const TPlaceRunScope&) = delete;

 private:
  TSClass_GraphicElementar& element_;
};

// Calculation epochs of this thread. Every calculation of a group, and every
// change of what a group is calculated from (its data, its members' own
// recalculation), takes a new epoch; a group that finds the epoch unchanged
// since its own last calculation knows that nothing happened in between.
// Epochs are unique over all threads and never 0.
uint64_t TakeCalculationEpoch();
uint64_t CalculationEpoch();

// Adds the element base and its placement block to the class registry (once).
void AddGraphicElementClasses();

}  // namespace stavix
