#pragma once
// The GIS map document (document type "SGM"): the ordered layers of a map
// and its map-wide settings, stored as the object stream
// "Stavix20-StavixEmbeddedGISMap". At run time the document also drives one
// map view: it builds every layer into the view, counts the layers that
// load, keeps the view's layer order and groups in step with the document,
// knows the database and document it belongs to, and draws itself into a
// layout through a hidden view of its own (prepared with the archive
// document that holds it, drawn with that document's map information).
//
// Threads: a map, its view and its layers belong to the thread that loads or
// draws it; the two load counters are guarded by FLock, because a layer
// loader may report from another thread before the owner picks the report
// up.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/Ext_math.h"
#include "core/StavixStream.h"
#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "maps/GK_Types.h"
#include "maps/TS_EGISLayers.h"
#include "maps/TS_EGISMapLayout.h"

namespace stavix {

namespace gk {
class MapView;
}  // namespace gk
namespace gfx {
class DeviceContext;
struct TBitmap;
}  // namespace gfx

class TADCObject;
class TADC_EGISMapInfo;
class TPJO_Database;
class TSClass_SQQuery;
class TSClass_EGIS_Behavior;
class TSClass_EGIS_MapSettings;
class TSClass_EGIS_LayerQuery;
class TSClass_EGIS_LayerADC;
class TSClass_EGIS_LayerCrossSection;
class TSClass_EGIS_MapObjectLink;
class TOwnerThreadExecutor;
class TSClass_EGIS_MapSearchQuery;
class TSClass_WebMap_Template;
class TSClass_EGIS_LayerQuery;
class TStavixPageProducer;
struct TStavixTagParam;

// ----------------------------------------------------------------------------- constants

inline constexpr uint16_t kEGISMapClassID = 684;
// The stream identifier's entry and the version this program writes.
inline constexpr int kEGISMapStreamEntry = 29;
inline constexpr uint8_t kEGISMapStreamVHi = 4;
// "Embedded GIS map (Maps Modul)"
inline constexpr uint16_t kEGISMsgMapClassName = 4869;
// "All Layer"
inline constexpr uint16_t kEGISMsgAllLayerGroup = 4998;
// "The map contains layers that could not be created."
inline constexpr uint16_t kEGISMsgMapLayersFailed = 4957;
// "The query %s contains several sub-queries. It cannot be displayed in the GIS window."
inline constexpr uint16_t kEGISMsgQueryHasSubQueries = 4858;
// "Cross sections"
inline constexpr uint16_t kEGISMsgCrossSections = 4310;
// "Recalculation"
inline constexpr uint16_t kEGISMsgRecalculation = 1494;

// ----------------------------------------------------------------------------- enumerations

enum TEGIS_SelectionMode : uint8_t { selModeNew = 0, selModeAdd = 1, selModeRem = 2 };

enum TEGIS_ControlStatusRefreshMode : uint8_t {
  scs_AllLayers = 0,
  scs_ActiveLayer = 1,
  scs_NoLayer = 2,
  scs_LayerGroup = 3,
};
// A set of refresh modes (bit n = mode n).
using TEGIS_ControlStatusModes = uint8_t;
constexpr TEGIS_ControlStatusModes ControlStatusModes(std::initializer_list<TEGIS_ControlStatusRefreshMode> modes) {
  TEGIS_ControlStatusModes set = 0;
  for (TEGIS_ControlStatusRefreshMode m : modes) set = TEGIS_ControlStatusModes(set | (1u << m));
  return set;
}

enum TEGIS_CurrentMethod : uint8_t {
  methSelect = 0,
  methInfo = 1,
  methZoom = 2,
  methDigitize = 3,
  methPan = 4,
  methHotlink = 5,
  methDistance = 6,
  methShowCrossSection = 7,
};

enum TEGIS_DigiMode : uint8_t {
  digimode_Point = 0,
  digimode_Polygon = 1,
  digimode_Edit = 2,
  digiMode_SubSeqDigiPoint = 3,
  digiMode_SubSeqDigiPoly = 4,
};

struct TCoordString {
  String X, Y;
};

// One row of the load report: the layer's name (shown with image 210), its
// kind ("(SHP)") and the milliseconds its build took.
struct TEGISMapLoadInfo {
  String Name;
  int32_t ImageIndex = 210;
  String Kind;
  int64_t Milliseconds = 0;
};

// The kinds of web layers: they never count for the map's extent.
inline constexpr TEGISLayerClass WebLayerTypes{lt_WMS, lt_TMS};

// Whether documents of this type become document layers ("DXF", "SHP",
// "JPG", "ECW", "TIF", "GRD", "IMG", "CSV", "MIF", "KML", "PNG"; ASCII case
// ignored).
bool EGIS_IsDocumentLayerType(StringView documentType);

// The number after the first ":" of a scale text ("1:2500" gives 2500); -1
// when that is no integer ("1:2.500").
int32_t EGIS_ScaleFromText(StringView scaleText);

// "Shall the layer %s really be deleted from the map?"
inline constexpr uint16_t kEGISMsgConfirmRemoveLayer = 5079;
// "Do you want to remove the entire group %s?"
inline constexpr uint16_t kEGISMsgConfirmRemoveGroup = 8171;
// "There are several possible layouts to display the current objects selected. ..."
inline constexpr uint16_t kEGISMsgSeveralLayouts = 3745;

// The separator line between the error texts of two layers.
String EGIS_MapLoadErrorSeparator();

// A node of the object tree that hands an object query to the map (the
// publication shape export hands one over; the service builds no tree).
class IEGISQueryNode {
 public:
  virtual ~IEGISQueryNode() = default;
  // The node's object query, loaded when needed; nil when the node has none.
  virtual TSClass_SQQuery* ObjectQueryNeeded() = 0;
  // The node's name.
  virtual String GetUserClassName() const = 0;
};


// ----------------------------------------------------------------------------- the map

// Children: 1 EGIS_Layers (sort id 0), 2 MapSettings (sort id 1).
class TSClass_EGIS_Map : public TS_Stavix, public IEGISMapHost {
  STAVIX_CLASS(TSClass_EGIS_Map, TS_Stavix)
 public:
  ~TSClass_EGIS_Map() override;

  // --- persistent object
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  void InitHelpClassID() override {}
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 165; }
  String GetDocumentType() const override { return u"SGM"; }
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  // Header check (1633 for another stream, 1627 for a newer version), then
  // the tree; a map of version 2 or older reads its strings as 8-bit texts.
  // Whatever happens, the text mode of later readings on this thread is
  // UTF-16 again afterwards.
  void LoadStavixClassFromStream(TStream& s) override;
  // Hands the change to every layer, in collection order.
  void ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& changeInfo) override;

  TSClass_EGIS_Layers* EGIS_Layers() const;
  TSClass_EGIS_MapSettings* GetMapSettings() const;
  // The version read from the stream; 4 for a map made in memory.
  int32_t InternalVersion() const { return FInternalVersion < 0 ? kEGISMapStreamVHi : FInternalVersion; }

  // --- loading
  // Connects the view (not owned) and builds every layer into it.
  void LoadMapSettings(gk::MapView* AGISView, TEGIS_LoadMode ALoadMode);
  // Sets the view's coordinate system from the settings and fires
  // OnMapLoaded, once per load.
  void FinishMapLoad();
  void InitUserSettings(TSClass_EGIS_Behavior* AEGIS_Setting) { FUserSettings = AEGIS_Setting; }
  gk::MapView* GISView() const { return FGISView; }
  bool MapInLoadSettings() const override { return FMapInLoadSettings; }
  int MapInternalVersion() const override { return InternalVersion(); }
  // The executor of the thread that drives the map (its viewer and database
  // connection): the map hands it to its query and document layers, which
  // then load on worker threads when a build asks for thread loading; that
  // thread processes the executor until the layers report. Without one every
  // layer loads completely.
  TOwnerThreadExecutor* OwnerThread = nullptr;
  bool WasInitialized() const { return FWasInitialized; }

  // --- load reports
  // Appends the trimmed error text of every layer that has one, in
  // collection order; a line of 80 "_" separates it from lines before.
  void GetMapLoadErrors(std::vector<String>& Errors) const;
  // The same, joined by line breaks.
  String GetMapLoadErrorsText() const;
  bool ContainsErrorLayer() const;
  bool ContainsLayerType(TEGISLayerType AType) const;
  bool ContainsLayerClass(TEGISLayerClass ALayerClass) const;
  bool HasWebLayer() const { return ContainsLayerClass(WebLayerTypes); }
  bool HasActiveFilters() const;
  bool ProjectionUsed() const;
  // The duration of the last load as "hh:mm:ss:zzz".
  String GetMapLoadDuration() const;
  // Replaces the rows by one per layer; answers the load's duration.
  String GetMapLoadInfos(std::vector<TEGISMapLoadInfo>& rows) const;
  // Copies the state of the view back into the settings, only when a load
  // ran and none runs.
  void GetCurrentMapSettingsFromGIS(TEGIS_ControlStatusModes ARefreshMode);

  // --- creating layers (each is appended to EGIS_Layers)
  // Raises 4858 for a query of several sub-queries that is no sequence.
  TSClass_EGIS_LayerQuery* PrepareStavixQueryLayerFromSOMNode(IEGISQueryNode& AKnoten);
  TSClass_EGIS_LayerADC* PrepareLayerFromDoc(const TADCObject* ADoc, const String& ADisplaySetting);
  TSClass_EGIS_LayerADC* AddLayerFromDoc(const TADCObject* ADoc, uint32_t AEPSGCode, const TEGISExtent& AExtent,
                                         const String& ADisplaySetting);
  TSClass_EGIS_LayerADC* PrepareWMSLayerFromDoc(const TADCObject* ADoc, const String& ADisplayName,
                                                const String& ATechName);
  TSClass_EGIS_LayerADC* PrepareTMSLayer(const String& AServiceName, const String& AServiceConfigString,
                                         TEGIS_LoadMode ALoadMode);
  TSClass_EGIS_LayerADC* PrepareADOLayer(const String& AMDBFileName, const String& ALayerName);
  TSClass_EGIS_LayerCrossSection* PrepareCrossSectionFromDoc(const TADCObject* ADoc);
  TSClass_EGIS_LayerCrossSection* PrepareCrossSectionFromMultiDoc(const std::vector<const TADCObject*>& AColl);
  static void SetLayerADCInfo(TSClass_EGIS_LayerADC& ALayer, const TADCObject& ADoc, const String& ADisplaySetting);

  // --- finding layers
  TSClass_EGIS_LayerElementar* GetLayer(int AIndex) const;
  TSClass_EGIS_LayerElementar* GetStavixLayer(StringView AName) const;
  TSClass_EGIS_LayerElementar* GetStavixLayerVector(StringView AName) const;
  int GetStavixLayerIndexByTatukLayer(const gk::GkLayer* ASearchLayer) const;
  TSClass_EGIS_LayerElementar* GetStavixLayerByTatukLayer(const gk::GkLayer* ASearchLayer) const;
  bool IsDummyLayer(const gk::GkLayer* ALayer) const { return GetStavixLayerByTatukLayer(ALayer) == nullptr; }
  gk::GkLayer* GetActiveTatukLayer() const { return FActiveLayer; }
  void SetActiveTatukLayer(gk::GkLayer* ALayer);
  TSClass_EGIS_LayerElementar* ActiveStavixLayer() const { return GetStavixLayerByTatukLayer(FActiveLayer); }
  // The vector layer that owns the active kit layer; nullptr when there is
  // no active layer or its owner is no vector layer.
  TSClass_EGIS_LayerElementarVector* ActiveStavixLayerVector() const;

  // --- removing and rebuilding
  void RemoveEGISLayer(int AIndex);
  bool RefreshLayer(TSClass_EGIS_LayerElementar* ALayer, bool DoParamRefresh);
  // A layer asks for its rebuild (a query layer whose visible extent changed).
  void RefreshLayer(TSClass_EGIS_LayerElementar& layer, bool withParams) override {
    RefreshLayer(&layer, withParams);
  }

  // --- layer order and groups
  void SyncLayerOrder();
  void Hierarchy_Build();

  // --- database and document
  void SetCurrentMapADC(TADCObject* ADCObject) { FCurrentMapADC = ADCObject; }
  TADCObject* CurrentMapADC() const { return FCurrentMapADC; }
  // The document's database when a document is set, else CurrentDB.
  TPJO_Database* DataBase() const;
  TPJO_Database* CurrentDB() const { return FCurrentDB; }
  void SetCurrentDB(TPJO_Database* db) { FCurrentDB = db; }
  // The document's read-only state; true without a document.
  bool IsReadOnly() const;
  String GetParentProjectID() const;

  // --- extent
  // The union of the projected extents of the layers that have a kit layer
  // and are no web layers; the whole world when there is none.
  gk::GkExtent ProjectedExtent() const;
  void FullExtent();
  TCoordString GetCenter() const;

  // --- drawing in layouts
  // Builds the layers into the hidden view on the first call (4957 when a
  // layer failed), then updates the document's map information. Nothing
  // unless the options are the stored document.
  void PrepareDrawStavixClass(TS_DrawClassOptions* ExtendedPrepareOptions) override;
  // Draws the map's display extent into the destination (narrowed in place
  // to the area the map covers, centred) within the clip. False, and
  // nothing drawn, unless the options are the document's map information;
  // else whether no layer failed.
  bool DrawStavixClass(gfx::DeviceContext& DrawDC, int32_t PixelsPerInch, TRect& DestinationRectangle,
                       const TRect& ClipRectangle, TS_DrawClassOptions* ExtendedDrawOptions) override;
  void UpdateMapInfo(TADCObject* ADoc);
  void UpdateNorthArrowRotation(TADCObject* ADoc);
  void PORTAL_FillLinkLayerNames(TADCObject* ADoc);
  void PORTAL_BuildSimpleLinks(TADCObject* ADoc);
  void PORTAL_ConnectMapObjectLinks(TADCObject* ADoc);
  // The map object link the map layout connected to a query layer (the
  // layer's own; nil for other layers and when none).
  TSClass_EGIS_MapObjectLink* PORTAL_MapObjectLink(const TSClass_EGIS_LayerElementar* ALayer) const;
  bool IsScreenDumpMap() const override { return FScreenDumpGIS != nullptr; }
  gk::MapView* ScreenDumpView() const { return FScreenDumpGIS.get(); }
  const gk::GkExtent& PrintExtent() const { return FPrintExtent; }
  void SetPrintExtent(const gk::GkExtent& e) { FPrintExtent = e; }
  // How many times the hidden view rendered (the bitmap cache spares renders).
  int32_t ScreenDumpRenderCount() const { return FRenderCount; }

  // --- search and web map
  // The map's run-time search query (its parent is the map).
  TSClass_EGIS_MapSearchQuery* MapSearchQuery() const { return FMapSearchQuery.get(); }
  // The template of web-map production; nil until a caller sets one.
  TSClass_WebMap_Template* WEBMAP_Template() const { return FWebMapTemplate.get(); }
  void SetWEBMAP_Template(StavixPtr<TSClass_WebMap_Template> ATemplate);
  // Writes the web map (page, script and the GeoJSON of the first query
  // layer that exports) into the folder and appends the full names of the
  // files written: page, script, then the GeoJSON. Nothing without a
  // template. The service link and web-site name go into the page's URLs.
  void WEBMAP_ProduceAll(const String& ATempFileFolder, const String& AServiceLink, const String& AWebSite,
                         std::vector<String>& ATempFileList);
  // The replacement of one template tag (false: the tag is dropped).
  bool WEBMAP_HTMLTag(const TStavixPageProducer& AProducer, StringView ATagString,
                      const std::vector<TStavixTagParam>& ATagParams, String& AReplaceText) const;
  String WEBMAP_ExportQueryLayerJSON(const String& ATempFileFolder);
  // Exports a copy of the query layer's kit layer (shapes without an EPSG
  // value, coordinate and EPSG fields left out; field names shortened); the
  // map's layer keeps its shapes and fields. Empty when the export fails.
  String WEBMAP_ExportLayerJSON(const String& ATempFileFolder, TSClass_EGIS_LayerQuery& ALayer);
  static void WEBMAP_RemoveShapesWithoutEPSG(gk::GkVectorLayer& ALayer);
  void WEBMAP_FillSettings(std::vector<std::pair<String, String>>& ASettings) const;

  // --- viewer interaction
  void DoSelect(int32_t Button, bool Shift, int32_t X, int32_t Y);
  void DoSelectRect(bool Shift, const TEGISScreenRect& ARect);
  void ClearSelection();
  void ClearSelectionIfNessesary();
  // Repaints the viewer, then fires OnMapSelectionChanged.
  void FireMapSelectionChanged();
  bool GetSelectionFlag(gk::GkShape& shp) const override;
  void GetSelectedObjectIDs(std::vector<String>& ALocList, std::vector<String>& AMesList,
                            std::vector<String>& AADCIDList);
  TEGIS_CurrentMethod CurrentMethod() const { return FCurrentMethod; }
  // Sets the viewer's mode and cursor for the tool.
  void SetCurrentMethod(TEGIS_CurrentMethod AMethod);
  void Hierarchy_GetGroupNames(std::vector<String>& AList) const;
  String Hierarchy_GetGroupName(const TSClass_EGIS_LayerElementar* ALayer) const;
  bool Hierarchy_MoveLayerToGroup(TSClass_EGIS_LayerElementar* ALayer, const String& AGroupName,
                                  bool CreateGroupIfNotExists);
  bool Hierarchy_MoveLayerToNewGroup(TSClass_EGIS_LayerElementar* ALayer) {
    (void)ALayer;
    return false;
  }
  void Hierarchy_AddGroupLayer() {}
  void Hierarchy_RenameGroupLayer() {}
  bool Hierarchy_RemoveActiveLayerGroup();
  bool IsGroupLayer(const gk::GkLayer* ALayer) const;
  bool RemoveActiveLayer();
  bool RefreshActiveLayer(bool DoParamRefresh);
  TCoordString GetMouse(int32_t AX, int32_t AY) const;
  // The scale of the viewer's scale text; -1 without a viewer.
  int32_t CurrentScale() const;
  bool DoFullSearch(StringView AINVID);
  void DoVisibleExtentChanged();
  bool ShiftDown() const override { return FShift; }
  TEGISScreenPoint MouseDownPosition() const override { return FMouseDownPos; }
  TEGISScreenRect MouseRect() const override { return FMouseSelRect; }
  void FlashShape(gk::GkShape& shape) override;
  // The group selected in the legend (a headless legend keeps its name).
  String LegendSelectedGroup;
  TEGISScreenPoint PopupPoint;

  // --- events
  std::function<void(TSClass_EGIS_Map*)> OnMapLoaded;
  std::function<void(int32_t ADoneCount, int32_t ACount)> OnMapLoadProgress;
  std::function<void(TSClass_EGIS_Map*)> OnMapActiveLayerChanged;
  std::function<void(TSClass_EGIS_Map*)> OnMapActiveLayerContentChanged;
  std::function<void(TSClass_EGIS_Map*)> OnMapSelectionChanged;
  std::function<void(const String& AMsg)> OnMapMessage;

  // --- the map as host of its layers
  TSClass_EGIS_Layers* MapLayers() const override { return EGIS_Layers(); }
  TSDODatabase* MapDatabase() const override;
  TSClass_EGIS_MapSettings* MapSettings() const override { return GetMapSettings(); }
  TSClass_EGIS_Behavior* GISUserSettings() const override { return FUserSettings; }
  bool HasGISView() const override { return FGISView != nullptr; }
  bool HasLegendControl() const override { return FGISView != nullptr; }
  bool CurrentMethodIsHotlink() const override { return FCurrentMethod == methHotlink; }
  bool SelectionModeIsNew() const override { return FSelectionMode == selModeNew; }
  TSClass_EGIS_LayerElementar* ActiveLayer() const override { return ActiveStavixLayer(); }
  gk::GkCoordSystem ViewerCS() const override;
  void SetVisibleExtent(const gk::GkExtent& e) override;
  void LockViewer() override;
  void UnlockViewer() override;
  void UpdateViewer() override;
  // The view takes the layer over; without a view the layer that made it
  // keeps it.
  void AddLayerToViewer(std::unique_ptr<gk::GkLayer> layer) override;
  gk::GkPoint ScreenToMap(const TEGISScreenPoint& p) const override;
  gk::GkExtent ScreenRectToMap(const TEGISScreenRect& r) const override;
  double ViewerZoom() const override;
  void SetViewerZoom(double zoom) override;
  void CenterViewer(const gk::GkPoint& p) override;
  void SelectionChanged() override {
    if (OnMapSelectionChanged) OnMapSelectionChanged(this);
  }
  bool MapMessage(const String& msg) override {
    if (!OnMapMessage) return false;
    OnMapMessage(msg);
    return true;
  }

  // --- run-time state
  TEGIS_SelectionMode FSelectionMode = selModeNew;
  TEGIS_DigiMode FDigiMode = digimode_Point;
  TEGIS_CurrentMethod FCurrentMethod = methSelect;
  double StartBuildTimeStamp = 0;
  double FinalizeBuildTimeStamp = 0;

 private:
  void OnMapLayerLoaded(TSClass_EGIS_LayerElementar* layer);
  void OnDragDropLayerLoaded(TSClass_EGIS_LayerElementar* layer);
  void OnRefreshLayerLoaded(TSClass_EGIS_LayerElementar* layer);
  TSClass_EGIS_LayerElementar* AppendLayer(const TS_ClassInfo& cls);
  // Hands the map's owner thread to a query or document layer.
  void ConnectLayer(TSClass_EGIS_LayerElementar* layer) const;
  // Renders the part of the map into a bitmap of its size.
  bool RenderPart(gfx::DeviceContext& dc, const TRect& part, const gk::GkExtent& extent, int32_t ppi);

  gk::MapView* FGISView = nullptr;
  TADCObject* FCurrentMapADC = nullptr;
  TPJO_Database* FCurrentDB = nullptr;
  TSClass_EGIS_Behavior* FUserSettings = nullptr;
  gk::GkLayer* FActiveLayer = nullptr;
  TEGISScreenPoint FMouseDownPos;
  TEGISScreenRect FMouseSelRect;
  bool FShift = false;
  StavixPtr<TSClass_EGIS_MapSearchQuery> FMapSearchQuery;
  StavixPtr<TSClass_WebMap_Template> FWebMapTemplate;

  mutable std::mutex FLock;
  int32_t FActiveLoaders = 0;
  int32_t FLoadedLayers = 0;
  bool FMapInLoadSettings = false;
  bool FWasInitialized = false;
  bool FMapLoadedFired = false;
  int32_t FInternalVersion = -1;

  // The hidden view of layouts and its bitmap cache.
  std::unique_ptr<gk::MapView> FScreenDumpGIS;
  std::unique_ptr<gfx::TBitmap> FScreenBuffer;
  TRect FPrevGraphClipRect;
  gk::GkExtent FPrevClipExtent{0, 0, 0, 0};
  gk::GkExtent FPrintExtent{0, 0, 0, 0};
  bool FPainting = false;
  int32_t FRenderCount = 0;
};

// Registers the map document's class and the archive's services for map
// documents (loading and preparing a stored map for drawing, drawing it,
// following a copy's document ids).
void AddEGISMapClasses();
void AddEGISMapDisplayServices();

// The web map of the map document in the file mapFile, its query layers
// reading db, made with the web-map template of the file templateFile into
// tempFolder (WEBMAP_ProduceAll); the full names of the files written, the
// page first. Raises when the template or the map cannot be read or a layer
// of the map could not be made (4957).
std::vector<String> WEBMAP_ProduceDocument(TPJO_Database& db, const String& mapFile, const String& templateFile,
                                           const String& tempFolder, const String& serviceLink,
                                           const String& webSite);

}  // namespace stavix
