#pragma once
// The layer model of a GIS map: the stored settings of a layer, the abstract
// layer with its error list and its kit layer, the vector layer with
// selection and attribute access, the layer collection with its typed
// enumerations, and the tables of layer kinds.
//
// Threads: a layer object and its kit layer belong to the thread that builds
// or draws its map; a loader on another thread hands its result over through
// the layer's completion (DoLayerLoaded).
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "maps/GK_Types.h"

struct _xmlNode;

namespace stavix {

namespace gk {
class GkLayer;
class GkVectorLayer;
class GkShape;
class GkCoordSystem;
}  // namespace gk

class TSDODatabase;
class TSClass_EGIS_Behavior;
class TSClass_EGIS_DigitizeObject;
class TSClass_EGIS_QuickSearchParams;
class TSClass_EGIS_MapSettings;
class TSClass_EGIS_Layers;
class TSClass_EGIS_LayerElementar;
class TSClass_EGIS_LayerElementarVector;

// ----------------------------------------------------------------------------- kinds

// The kind of a layer (stored as one byte).
enum TEGISLayerType : uint8_t {
  lt_SHP = 0,
  lt_DXF = 1,
  lt_JPG = 2,
  lt_DNG = 3,
  lt_StavixQuery = 4,
  lt_ECW = 5,
  lt_TIFF = 6,
  lt_StavixSGF = 7,
  lt_GRD = 8,
  lt_IMG = 9,
  lt_CSV = 10,
  lt_WMS = 11,
  lt_MIF = 12,
  lt_KML = 13,
  lt_TMS = 14,
  lt_MDB = 15,
  lt_PNG = 16,
};

// A set of layer kinds (bit n = kind n); kinds above 31 are never members.
class TEGISLayerClass {
 public:
  constexpr TEGISLayerClass() = default;
  constexpr TEGISLayerClass(std::initializer_list<TEGISLayerType> kinds) {
    for (TEGISLayerType k : kinds) bits_ |= uint32_t(1) << k;
  }
  constexpr bool Contains(uint32_t kind) const { return kind < 32 && (bits_ >> kind) & 1u; }

 private:
  uint32_t bits_ = 0;
};

// Kinds whose kit layer is a vector layer.
inline constexpr TEGISLayerClass VectorLayerTypes{lt_SHP, lt_DXF, lt_StavixQuery, lt_StavixSGF, lt_CSV, lt_MDB};
// Kinds whose kit layer is made from a file.
inline constexpr TEGISLayerClass FileLayerTypes{lt_SHP, lt_DXF, lt_JPG, lt_DNG, lt_ECW, lt_TIFF,
                                                lt_GRD, lt_IMG, lt_CSV, lt_MIF, lt_KML, lt_PNG};

struct TLayerTypeInfo {
  uint8_t Id;
  TEGISLayerType LayerType;
  const char16_t* LayerTypeFileExt;
};
// The document types of layer kinds; "URL" occurs twice, the first (WMS) wins.
extern const std::array<TLayerTypeInfo, 14> LayerTypeInfos;

// How a layer build loads its data.
enum TEGIS_LoadMode : uint8_t { UseThreadLoading = 0, UseCompleteLoading = 1 };

// What GetFieldNames attaches to each name.
enum TConnectedObject : uint8_t { lo_TatukLayer = 0, lo_ElementarLayer = 1, lo_TatukField = 2, lo_None = 3 };

// One name of GetFieldNames with what is attached to it (by TConnectedObject:
// the kit layer, the layer object, the field's index in the kit layer, or
// nothing).
struct TEGISFieldName {
  String Name;
  gk::GkLayer* TatukLayer = nullptr;
  TSClass_EGIS_LayerElementar* Layer = nullptr;
  int32_t FieldIndex = -1;
};

// One value of GetFieldValues with its shape (nil unless asked for).
struct TEGISFieldValue {
  String Value;
  gk::GkShape* Shape = nullptr;
};

// ----------------------------------------------------------------------------- the map a layer lives in

// A point and a rectangle on the map's screen, in pixels.
struct TEGISScreenPoint {
  int32_t X = 0, Y = 0;
};
struct TEGISScreenRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// What a layer needs of the map document that owns it. The map document
// implements it beside TS_Stavix; a layer finds it among its parents.
// Defaults answer as a map without a viewer would.
class IEGISMapHost {
 public:
  virtual ~IEGISMapHost() = default;

  virtual TSClass_EGIS_Layers* MapLayers() const { return nullptr; }
  virtual TSDODatabase* MapDatabase() const { return nullptr; }
  virtual TSClass_EGIS_MapSettings* MapSettings() const { return nullptr; }
  virtual TSClass_EGIS_Behavior* GISUserSettings() const { return nullptr; }
  virtual bool HasGISView() const { return false; }
  virtual bool HasLegendControl() const { return false; }
  virtual bool IsScreenDumpMap() const { return false; }
  // The current method of the map is the hot-link method.
  virtual bool CurrentMethodIsHotlink() const { return false; }
  // The selection mode is "new selection".
  virtual bool SelectionModeIsNew() const { return false; }
  virtual bool ShiftDown() const { return false; }
  virtual TEGISScreenPoint MouseDownPosition() const { return {}; }
  virtual TEGISScreenRect MouseRect() const { return {}; }
  // The selected state that a click gives the shape.
  virtual bool GetSelectionFlag(gk::GkShape& shape) const;
  virtual TSClass_EGIS_LayerElementar* ActiveLayer() const { return nullptr; }

  // The viewer.
  virtual gk::GkPoint ScreenToMap(const TEGISScreenPoint& p) const { return {double(p.X), double(p.Y), 0}; }
  virtual gk::GkExtent ScreenRectToMap(const TEGISScreenRect& r) const;
  virtual double ViewerZoom() const { return 1; }
  virtual void SetViewerZoom(double zoom) { (void)zoom; }
  virtual void CenterViewer(const gk::GkPoint& p) { (void)p; }
  virtual void SetVisibleExtent(const gk::GkExtent& e) { (void)e; }
  // The viewer's coordinate system (unknown when it has none).
  virtual gk::GkCoordSystem ViewerCS() const;
  virtual void LockViewer() {}
  virtual void UnlockViewer() {}
  virtual void UpdateViewer() {}
  // The viewer takes the layer over (the layer object keeps its pointer).
  virtual void AddLayerToViewer(std::unique_ptr<gk::GkLayer> layer) { (void)layer; }
  virtual void FlashShape(gk::GkShape& shape) { (void)shape; }
  // The map's selection-changed notification.
  virtual void SelectionChanged() {}
  // Hands a message to the map's message handler; false when it has none.
  virtual bool MapMessage(const String& msg) {
    (void)msg;
    return false;
  }
  // The map is reading its settings (no dialog may be shown).
  virtual bool MapInLoadSettings() const { return false; }
  // The map's internal format version (the current one: 4).
  virtual int MapInternalVersion() const { return 4; }
  // The map rebuilds the layer (with new query parameters when asked).
  virtual void RefreshLayer(TSClass_EGIS_LayerElementar& layer, bool withParams) {
    (void)layer;
    (void)withParams;
  }
};

// The map above an object, or nil.
IEGISMapHost* FindEGISMapHost(const TS_Stavix* object);

// ----------------------------------------------------------------------------- settings

// The stored settings of a layer. Properties: 1 LayerConfigString, 2
// LayerType, 3 DisplayName, 4 Active, 5 LegendExpanded, 6 Transparency, 7
// ObjectsSelectable, 8 UseForDigitize, 9 DigitizeObject, 10 UseForMiniMap, 11
// RequestVisibleDataOnly, 12 QuickSearchParams, 13 LabelsOnTop, 14 CodePage.
class TSClass_EGIS_LayerBasic : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_LayerBasic, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 316; }
  void InitHelpClassID() override { SetHelpClassID(5954); }
  // Refreshes the owning layer's node too: its caption is DisplayName.
  void TreeViewUI_RefreshNodeName() override;

  // The parameter text in its read form (path macro expanded, the symbol
  // library folder escaped) / stored through the write translation.
  String LayerConfigString() const;
  void SetLayerConfigString(const String& text);
  // The stored form, as it is in ident 1.
  String StoredLayerConfigString() const { return GetPVString(1); }

  TEGISLayerType LayerType() const { return TEGISLayerType(GetPVByte(2)); }
  void SetLayerType(TEGISLayerType v) { SetPVByte(2, uint8_t(v)); }
  String DisplayName() const { return GetPVString(3); }
  void SetDisplayName(const String& v) { SetPVString(3, v); }
  bool Active() const { return GetPVBoolean(4); }
  void SetActive(bool v) { SetPVBoolean(4, v); }
  bool LegendExpanded() const { return GetPVBoolean(5); }
  void SetLegendExpanded(bool v) { SetPVBoolean(5, v); }
  uint8_t Transparency() const { return GetPVByte(6); }
  void SetTransparency(uint8_t v) { SetPVByte(6, v); }
  bool ObjectsSelectable() const { return GetPVBoolean(7); }
  void SetObjectsSelectable(bool v) { SetPVBoolean(7, v); }
  bool UseForDigitize() const { return GetPVBoolean(8); }
  void SetUseForDigitize(bool v) { SetPVBoolean(8, v); }
  TSClass_EGIS_DigitizeObject* DigitizeObject() const;
  bool UseForMiniMap() const { return GetPVBoolean(10); }
  void SetUseForMiniMap(bool v) { SetPVBoolean(10, v); }
  bool RequestVisibleDataOnly() const { return GetPVBoolean(11); }
  void SetRequestVisibleDataOnly(bool v) { SetPVBoolean(11, v); }
  TSClass_EGIS_QuickSearchParams* QuickSearchParams() const;
  bool LabelsOnTop() const { return GetPVBoolean(13); }
  void SetLabelsOnTop(bool v) { SetPVBoolean(13, v); }
  uint32_t CodePage() const { return GetPVWord32(14); }
  void SetCodePage(uint32_t v) { SetPVWord32(14, v); }

  // lt_SHP, then the kind of the first LayerTypeInfos row whose extension
  // equals the text (ASCII case ignored).
  void SetLayerTypeByADCType(StringView documentType);
  // "(SHP)", "(Query)", ...; empty for kinds without a short text.
  String LayerTypeShortDescription() const;
  // The layer that owns these settings, or nil.
  TSClass_EGIS_LayerElementar* OwningLayer() const;
  // True only for a query layer whose loaded result carried the class-data
  // field.
  bool DigitizePossible() const;
  // A query layer over a query that is no sequence query and has no
  // parameters.
  bool CanRequestVisibleDataOnly() const;
};

// Path translation of parameter texts, given the program-data folder and
// the symbol-library folder (both as configured).
String LayerConfigToStored(const String& text, const String& programDataFolder, const String& symbolFolder);
String LayerConfigFromStored(const String& stored, const String& programDataFolder, const String& symbolFolder);

// ----------------------------------------------------------------------------- layers

// The base of all layers. Child 1 LayerBasic.
class TSClass_EGIS_LayerElementar : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_LayerElementar, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override { return DisplayName(); }
  int32_t GetClassImageIndex() const override { return 210; }
  String GetUniqueCollectionItemName() const override { return DisplayName(); }
  void SetUniqueCollectionItemName(const String& name) override { SetDisplayName(name); }

  TSClass_EGIS_LayerBasic* LayerBasic() const;
  bool Active() const;
  void SetActive(bool v);
  String DisplayName() const;
  void SetDisplayName(const String& v);
  TEGISLayerType LayerType() const;

  // --- the kit layer
  gk::GkLayer* TatukLayer() const { return FTatukLayer; }
  // The layer owns the kit layer until it hands it to the viewer.
  void SetTatukLayer(std::unique_ptr<gk::GkLayer> layer);
  // Hands the kit layer to the viewer; the pointer stays until the viewer
  // drops it (ForgetTatukLayer).
  std::unique_ptr<gk::GkLayer> ReleaseTatukLayer();
  void ForgetTatukLayer();
  gk::GkVectorLayer* AsVectorLayer() const;

  // --- errors
  const std::vector<String>& ErrorStack() const { return FErrorStack; }
  std::vector<String>& ErrorStackRef() { return FErrorStack; }
  String ErrorText() const;
  // 4876 with DisplayName.
  String MsgLoadError() const;
  bool HasLoadErrors() const { return !FErrorStack.empty(); }

  // --- the map
  IEGISMapHost* GISView() const;
  TSDODatabase* MapDatabase() const;

  bool IsVectorLayer() const;
  bool IsStavixQueryLayer() const { return LayerType() == lt_StavixQuery; }
  bool IsCrossSectionLayer() const { return LayerType() == lt_StavixSGF; }
  bool CanSelect() const;

  // Builds the layer unless it is an inactive layer of a screen-dump map.
  void BuildLayer(TEGIS_LoadMode loadMode);
  // Copies the kit layer's parameters back when it differs from the stored.
  void ReloadLayerParams();
  // Desktop form; here only the copy-back of the kit layer's parameters.
  void DoDisplayProperyDialog();

  // --- virtual operations
  // Builds the kit layer; a layer of this base class has nothing to build
  // and reports a load error.
  virtual void DoBuildLayer(TEGIS_LoadMode loadMode);
  // The end of a build: the placeholder of a failed stored layer, the
  // settings to the kit layer, then FOnLayerLoaded.
  virtual void DoLayerLoaded(TS_Stavix* sender);
  virtual void AssignLayerParams();
  virtual void SetCurrentHotlinkMethodID(int32_t id) { FCurrentHotlinkMethodID = id; }
  virtual void ExportQGS_VectorRenderer(_xmlNode* node) { (void)node; }
  virtual void ExportQGS_RasterRenderer(_xmlNode* node) { (void)node; }
  virtual void GetLayerParamsFromGIS();
  virtual bool BeforeRefresh() { return false; }
  // A query layer answers these for its query and its loaded result: the
  // query is no sequence query and has no parameters / the result carried
  // the class-data field. Other layers answer false.
  virtual bool QueryAllowsVisibleDataOnly() const { return false; }
  virtual bool LoadedResultHasClassData() const { return false; }
  virtual void OnDoVisibleExtentChange(TS_Stavix* sender) { (void)sender; }

  // QGIS project description of the layer.
  void ExportQGS_Legend(_xmlNode* parent);
  void ExportQGS_LayerDescription(_xmlNode* parent);

  int32_t CurrentHotlinkMethodID() const { return FCurrentHotlinkMethodID; }

  // --- run-time fields
  std::function<void(TSClass_EGIS_LayerElementar*)> FOnLayerLoaded;
  String FObjIDFldName;
  bool FLoadedFromStream = false;
  int32_t FCurrentHotlinkCursorID = -1;
  double StartBuildTimeStamp = 0;
  double FinalizeBuildTimeStamp = 0;

 protected:
  gk::GkLayer* FTatukLayer = nullptr;
  std::unique_ptr<gk::GkLayer> FOwnedTatukLayer;
  std::vector<String> FErrorStack;
  int32_t FCurrentHotlinkMethodID = -1;
};

// A layer whose kit layer is a vector layer.
class TSClass_EGIS_LayerElementarVector : public TSClass_EGIS_LayerElementar {
  STAVIX_CLASS(TSClass_EGIS_LayerElementarVector, TSClass_EGIS_LayerElementar)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;

  gk::GkVectorLayer* TatukVectorLayer() const { return AsVectorLayer(); }
  const std::vector<String>& SelectedObjectIDs() const { return FSelectedObjectIDs; }
  std::vector<String>& SelectedObjectIDsRef() { return FSelectedObjectIDs; }
  String ObjIDFldName() const { return GetObjIDFieldname(); }
  bool UseForSearch() const { return FUseForSearch; }
  void SwitchUseForSearch(bool value) { FUseForSearch = value; }

  String ScopeCondition() const;
  void SetScopeCondition(const String& v);
  bool HasScopeCondition() const { return !ScopeCondition().empty(); }
  bool HasPoints() const;
  bool HasLines() const;
  bool HasPolygons() const;

  // The quick-search settings (tree children of a vector layer).
  std::vector<TS_Stavix*> TreeChildren() const;
  void TreeViewUI_CreateChildNodes() override;

  // --- selection
  void DeselectAll();
  void DeselectIfNessesary();
  void OnDoSelect(TS_Stavix* sender);
  void OnDoSelectRect(TS_Stavix* sender);
  void SelectShape(gk::GkShape& shape, bool flag);
  void SelectShapeByID(int64_t uid, bool flag);
  void ZoomToShape(int64_t uid);

  // --- attributes
  void GetFieldNames(std::vector<TEGISFieldName>& list, TConnectedObject connected) const;
  // The cache of field names, filled on first use.
  const std::vector<String>& GetFieldNameList();
  // The index of the first non-deleted field of that name, or -1.
  int32_t GetFieldInfo(StringView name) const;
  bool HasField(StringView name) const { return GetFieldInfo(name) >= 0; }
  void GetFieldValues(StringView field, StringView condition, std::vector<TEGISFieldValue>& list, bool unique,
                      int32_t maximum, bool withObjects) const;
  void GetFieldValues(StringView field, std::vector<TEGISFieldValue>& list, bool withObjects) const {
    GetFieldValues(field, StringView(), list, false, -1, withObjects);
  }
  String GetFieldValuesAtPoint(const gk::GkPoint& mapPoint, StringView field) const;

  // --- virtual operations
  virtual void ShapeSelectionChanged(gk::GkShape* shape) { (void)shape; }
  virtual String GetObjIDFieldname() const { return String(); }
  void ExportQGS_VectorRenderer(_xmlNode* node) override;

 protected:
  std::vector<String> FSelectedObjectIDs;
  std::vector<String> FFieldNames;
  bool FFieldNamesFilled = false;
  bool FUseForSearch = true;
};

// ----------------------------------------------------------------------------- collection

// The layer collection of a map; the last item is the top layer.
class TSClass_EGIS_Layers : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_Layers, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 11; }

  TSClass_EGIS_LayerElementar* Layer(int index) const;
  // The last vector layer, or nil.
  TSClass_EGIS_LayerElementar* TopVectorLayer() const;

  // Enumerations by kind (items appended meanwhile are visited).
  template <bool (TSClass_EGIS_LayerElementar::*Test)() const>
  class Enumerator {
   public:
    explicit Enumerator(const TSClass_EGIS_Layers* layers) : layers_(layers) {}
    bool MoveNext() {
      while (++index_ < layers_->Count()) {
        TSClass_EGIS_LayerElementar* l = layers_->Layer(index_);
        if (l && (l->*Test)()) return true;
      }
      return false;
    }
    TSClass_EGIS_LayerElementar* Current() const { return layers_->Layer(index_); }
    // Range-for support.
    Enumerator& begin() {
      MoveNext();
      return *this;
    }
    int end() const { return 0; }
    bool operator!=(int) const { return index_ < layers_->Count(); }
    void operator++() { MoveNext(); }
    TSClass_EGIS_LayerElementar* operator*() const { return Current(); }

   private:
    const TSClass_EGIS_Layers* layers_;
    int index_ = -1;
  };
  using TVectorLayerEnumerator = Enumerator<&TSClass_EGIS_LayerElementar::IsVectorLayer>;
  using TCrossSectionEnumerator = Enumerator<&TSClass_EGIS_LayerElementar::IsCrossSectionLayer>;
  using TStavixQueryLayerEnumerator = Enumerator<&TSClass_EGIS_LayerElementar::IsStavixQueryLayer>;
  TVectorLayerEnumerator VectorLayers() const { return TVectorLayerEnumerator(this); }
  TCrossSectionEnumerator CrossSectionLayers() const { return TCrossSectionEnumerator(this); }
  TStavixQueryLayerEnumerator StavixQueryLayers() const { return TStavixQueryLayerEnumerator(this); }
};

// ----------------------------------------------------------------------------- file layers

// The file name a layer opens: a name holding the program-data macro is
// expanded and must stay inside the program-data folder; any other name is
// used as stored. "/vsi" names and URLs are refused (empty answer).
String ResolveLayerFileName(const String& stored);

// Opens the kit layer of a file layer kind (every kind of FileLayerTypes
// that the kit reads, KML and MIF included). Adds 4876 and the reason to
// errors and answers nil when it fails.
std::unique_ptr<gk::GkLayer> CreateFileKitLayer(TEGISLayerType kind, const String& fileName, const String& name,
                                                std::vector<String>& errors);

void AddGISLayerClasses();

}  // namespace stavix
