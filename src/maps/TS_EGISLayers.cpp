/*
 * Manages the layers of a GIS map: their stored settings, the kit layer that shows each one, and
 * the collection holding them. A layer finds its map by walking up its parents and gets viewer,
 * database and mouse state from it. Building ends in DoLayerLoaded, which copies stored settings
 * into the kit layer; GetLayerParamsFromGIS copies them back. Selecting goes from a screen
 * position to a shape, its flag and a list of object ids. Further parts write a QGIS layer
 * description, read field values under a small condition language and open file layers.
 */
#include "maps/TS_EGISLayers.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/TS_XMLDocument.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_FileLayer.h"
#include "maps/GK_Layer.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISBehaviours.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_LayerBasic, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_LayerElementar, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_LayerElementarVector, TSClass_EGIS_LayerElementar)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_Layers, TS_Stavix)

void AddGISLayerClasses() {
  AddGISBehaviourClasses();
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TS_ClassInfo* cls :
         {&TSClass_EGIS_LayerBasic::StaticClassInfo(), &TSClass_EGIS_LayerElementar::StaticClassInfo(),
          &TSClass_EGIS_LayerElementarVector::StaticClassInfo(), &TSClass_EGIS_Layers::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

// SetLayerTypeByADCType searches these rows in order. WMS and TMS share the text URL, so moving
// the TMS row above the WMS row would change what URL resolves to.
const std::array<TLayerTypeInfo, 14> LayerTypeInfos = {{
    {0, lt_SHP, u"SHP"},
    {1, lt_JPG, u"JPG"},
    {2, lt_ECW, u"ECW"},
    {3, lt_IMG, u"IMG"},
    {4, lt_TIFF, u"TIF"},
    {5, lt_GRD, u"GRD"},
    {6, lt_CSV, u"CSV"},
    {7, lt_StavixSGF, u"SGF"},
    {8, lt_WMS, u"URL"},
    {9, lt_MIF, u"MIF"},
    {10, lt_KML, u"KML"},
    {11, lt_TMS, u"URL"},
    {12, lt_MDB, u"MDB"},
    {13, lt_PNG, u"PNG"},
}};

// ----------------------------------------------------------------------------- the map

bool IEGISMapHost::GetSelectionFlag(gk::GkShape& shape) const { return !shape.Selected(); }

// The corners are converted one by one and gathered into an empty extent, so minimum and maximum
// come out in order even when the screen's vertical axis runs against the map's.
gk::GkExtent IEGISMapHost::ScreenRectToMap(const TEGISScreenRect& r) const {
  gk::GkExtent e;
  const gk::GkPoint a = ScreenToMap({r.Left, r.Top});
  const gk::GkPoint b = ScreenToMap({r.Right, r.Bottom});
  e.Include(a.X, a.Y);
  e.Include(b.X, b.Y);
  return e;
}

gk::GkCoordSystem IEGISMapHost::ViewerCS() const { return gk::GkCoordSystem(); }

// The search starts at the object itself, so a map passed in finds itself, and the nearest host
// wins. The dynamic_cast is needed because the host interface is a second base beside TS_Stavix. A
// null object gives null.
IEGISMapHost* FindEGISMapHost(const TS_Stavix* object) {
  for (const TS_Stavix* p = object; p; p = p->ParentStavix)
    if (auto* host = dynamic_cast<IEGISMapHost*>(const_cast<TS_Stavix*>(p))) return host;
  return nullptr;
}

// ----------------------------------------------------------------------------- settings

namespace {

const String kRootMacro = u"$%STAVIXROOT$";

// Removes trailing delimiters of both kinds but leaves at least one character: "/data/" becomes
// "/data", while "/" stays. Matching the folder without its delimiter leaves that delimiter in the
// text, right after the macro.
String WithoutTrailingDelimiter(String s) {
  while (s.size() > 1 && (s.back() == u'/' || s.back() == u'\\')) s.pop_back();
  return s;
}

// Each single backslash becomes four. A folder without backslashes comes back unchanged, which
// callers use to tell that there is nothing to replace.
String EscapedFolder(const String& folder) { return Ext_Str::ReplaceAll(folder, u"\\", u"\\\\\\\\"); }

String ProgramDataFolder() {
  TSClass_StavixConfig* config = StavixConfig();
  return config ? config->GetConfigSystem()->GetProgramDataFolder() : String();
}

String SymbolFolder() {
  TSClass_StavixConfig* config = StavixConfig();
  return config ? config->GetConfigSystem()->CGMLibFolder() : String();
}

}  // namespace

// The symbol folder is unescaped first, because it may lie inside the program-data folder and its
// escaped form would not match that path. With program data in D:\SD and symbols in D:\SD\cgm, the
// text D:\\\\SD\\\\cgm first becomes D:\SD\cgm and then $%STAVIXROOT$\cgm.
String LayerConfigToStored(const String& text, const String& programDataFolder, const String& symbolFolder) {
  String r = text;
  if (!symbolFolder.empty()) {
    const String escaped = EscapedFolder(symbolFolder);
    if (escaped != symbolFolder) r = Ext_Str::ReplaceAllText(r, escaped, symbolFolder);
  }
  const String pd = WithoutTrailingDelimiter(programDataFolder);
  if (!pd.empty()) r = Ext_Str::ReplaceAllText(r, pd, kRootMacro);
  return r;
}

// Runs the steps of LayerConfigToStored backwards. The macro must be expanded first: a symbol
// folder below program data is stored with its beginning replaced, and only the full path can be
// found and escaped.
String LayerConfigFromStored(const String& stored, const String& programDataFolder, const String& symbolFolder) {
  String r = stored;
  const String pd = WithoutTrailingDelimiter(programDataFolder);
  if (!pd.empty()) r = Ext_Str::ReplaceAllText(r, kRootMacro, pd);
  if (!symbolFolder.empty()) {
    const String escaped = EscapedFolder(symbolFolder);
    if (escaped != symbolFolder) r = Ext_Str::ReplaceAllText(r, symbolFolder, escaped);
  }
  return r;
}

void TSClass_EGIS_LayerBasic::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // Here and below, a default is set only when the property was just created, so values read from
  // a stored map are kept. The numbers are the storage keys that the accessors use and must not be
  // reassigned.
  if (InitProperty<TS_PropertyByte>(2)) SetLayerType(lt_SHP);
  InitProperty<TS_PropertyString>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetActive(true);
  if (InitProperty<TS_PropertyByte>(5)) SetLegendExpanded(true);
  if (InitProperty<TS_PropertyByte>(6)) SetTransparency(100);
  if (InitProperty<TS_PropertyByte>(7)) SetObjectsSelectable(true);
  InitProperty<TS_PropertyByte>(8);
  InitStavixClass<TSClass_EGIS_DigitizeObject>(9);
  InitProperty<TS_PropertyByte>(10);
  InitProperty<TS_PropertyByte>(11);
  InitStavixClass<TSClass_EGIS_QuickSearchParams>(12);
  if (InitProperty<TS_PropertyByte>(13)) SetLabelsOnTop(true);
  InitProperty<TS_PropertyWord32>(14);
}

void TSClass_EGIS_LayerBasic::SetDefaults() { inherited::SetDefaults(); }

String TSClass_EGIS_LayerBasic::GetUserClassName() const { return GetMessage(4874); }

// The layer takes its display name from this settings child, so the layer's own tree node has to
// be refreshed along with it.
void TSClass_EGIS_LayerBasic::TreeViewUI_RefreshNodeName() {
  inherited::TreeViewUI_RefreshNodeName();
  if (TSClass_EGIS_LayerElementar* layer = OwningLayer()) layer->TreeViewUI_RefreshNodeName();
}

// Reverses SetLayerConfigString: the root path is expanded before the symbol folder is escaped,
// since the folder may be stored with its beginning collapsed and would not be recognized in that
// form.
String TSClass_EGIS_LayerBasic::LayerConfigString() const {
  String r = GetPVString(1);
  if (TSClass_StavixConfig* config = StavixConfig()) r = config->ExpandRootPath(r);
  const String symbols = SymbolFolder();
  if (!symbols.empty()) r = Ext_Str::ReplaceAllText(r, symbols, EscapedFolder(symbols));
  return r;
}

void TSClass_EGIS_LayerBasic::SetLayerConfigString(const String& text) {
  String r = text;
  const String symbols = SymbolFolder();
  // Unescaping comes before CollapseRootPath so that a symbol folder below the root appears as a
  // plain path when the root is looked for. The comparison skips a replacement that would change
  // nothing.
  if (!symbols.empty() && EscapedFolder(symbols) != symbols) r = Ext_Str::ReplaceAllText(r, EscapedFolder(symbols), symbols);
  if (TSClass_StavixConfig* config = StavixConfig()) r = config->CollapseRootPath(r);
  SetPVString(1, r);
}

TSClass_EGIS_DigitizeObject* TSClass_EGIS_LayerBasic::DigitizeObject() const {
  return GetChild<TSClass_EGIS_DigitizeObject>(9);
}

TSClass_EGIS_QuickSearchParams* TSClass_EGIS_LayerBasic::QuickSearchParams() const {
  return GetChild<TSClass_EGIS_QuickSearchParams>(12);
}

// Starts from lt_SHP, which therefore remains for a text without a table row. The comparison
// ignores case and stops at the first hit: "tif" gives lt_TIFF, and "url" gives lt_WMS because
// that row precedes lt_TMS.
void TSClass_EGIS_LayerBasic::SetLayerTypeByADCType(StringView documentType) {
  SetLayerType(lt_SHP);
  for (const TLayerTypeInfo& info : LayerTypeInfos)
    if (SameText(info.LayerTypeFileExt, documentType)) {
      SetLayerType(info.LayerType);
      return;
    }
}

// The texts differ from the table's in places, for instance "Cross Section" where the table has
// SGF. Types without a case here, such as lt_CSV, lt_MIF and lt_KML, yield an empty text rather
// than empty brackets.
String TSClass_EGIS_LayerBasic::LayerTypeShortDescription() const {
  const char16_t* text = nullptr;
  switch (LayerType()) {
    case lt_SHP: text = u"SHP"; break;
    case lt_DXF: text = u"DXF"; break;
    case lt_JPG: text = u"JPG"; break;
    case lt_StavixQuery: text = u"Query"; break;
    case lt_ECW: text = u"ECW"; break;
    case lt_TIFF: text = u"TIFF"; break;
    case lt_StavixSGF: text = u"Cross Section"; break;
    case lt_GRD: text = u"GRD"; break;
    case lt_IMG: text = u"IMG"; break;
    case lt_WMS: text = u"WMS"; break;
    case lt_TMS: text = u"TMS"; break;
    case lt_MDB: text = u"MDB"; break;
    case lt_PNG: text = u"PNG"; break;
    default: break;
  }
  return text ? u"(" + String(text) + u")" : String();
}

// Null when the settings object has no parent or its parent is not a layer; callers have to test
// for that.
TSClass_EGIS_LayerElementar* TSClass_EGIS_LayerBasic::OwningLayer() const {
  return ParentStavix ? ParentStavix->As<TSClass_EGIS_LayerElementar>() : nullptr;
}

bool TSClass_EGIS_LayerBasic::DigitizePossible() const {
  TSClass_EGIS_LayerElementar* layer = OwningLayer();
  return layer && layer->IsStavixQueryLayer() && layer->LoadedResultHasClassData();
}

bool TSClass_EGIS_LayerBasic::CanRequestVisibleDataOnly() const {
  TSClass_EGIS_LayerElementar* layer = OwningLayer();
  return LayerType() == lt_StavixQuery && layer && layer->QueryAllowsVisibleDataOnly();
}

// ----------------------------------------------------------------------------- layer base

void TSClass_EGIS_LayerElementar::InitProperties() {
  inherited::InitProperties();
  // A settings child read from a stored map marks the layer as stored.
  FLoadedFromStream = LoaderHasClass(1);
  InitStavixClass<TSClass_EGIS_LayerBasic>(1);
}

// FLoadedFromStream is left alone here: InitProperties sets it and DoLayerLoaded relies on it
// later.
void TSClass_EGIS_LayerElementar::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FTatukLayer = nullptr;
  FOwnedTatukLayer.reset();
  FErrorStack.clear();
  FObjIDFldName.clear();
  FCurrentHotlinkMethodID = -1;
  FCurrentHotlinkCursorID = -1;
  StartBuildTimeStamp = 0;
  FinalizeBuildTimeStamp = 0;
}

void TSClass_EGIS_LayerElementar::FreeRuntimeFields() {
  FErrorStack.clear();
  FOwnedTatukLayer.reset();
  FTatukLayer = nullptr;
  inherited::FreeRuntimeFields();
}

TSClass_EGIS_LayerBasic* TSClass_EGIS_LayerElementar::LayerBasic() const {
  return GetChild<TSClass_EGIS_LayerBasic>(1);
}

// A layer without its settings child counts as inactive. The getters beside this one fall back in
// the same way, to an empty name or lt_SHP, and the setters then do nothing.
bool TSClass_EGIS_LayerElementar::Active() const {
  TSClass_EGIS_LayerBasic* b = LayerBasic();
  return b ? b->Active() : false;
}

void TSClass_EGIS_LayerElementar::SetActive(bool v) {
  if (TSClass_EGIS_LayerBasic* b = LayerBasic()) b->SetActive(v);
}

String TSClass_EGIS_LayerElementar::DisplayName() const {
  TSClass_EGIS_LayerBasic* b = LayerBasic();
  return b ? b->DisplayName() : String();
}

void TSClass_EGIS_LayerElementar::SetDisplayName(const String& v) {
  if (TSClass_EGIS_LayerBasic* b = LayerBasic()) b->SetDisplayName(v);
}

TEGISLayerType TSClass_EGIS_LayerElementar::LayerType() const {
  TSClass_EGIS_LayerBasic* b = LayerBasic();
  return b ? b->LayerType() : lt_SHP;
}

// FOwnedTatukLayer carries the ownership, and FTatukLayer is the plain pointer the rest of the
// code works with. Setting a new layer destroys a previous one that is still owned here.
void TSClass_EGIS_LayerElementar::SetTatukLayer(std::unique_ptr<gk::GkLayer> layer) {
  FOwnedTatukLayer = std::move(layer);
  FTatukLayer = FOwnedTatukLayer.get();
}

// Hands the ownership to the caller but leaves FTatukLayer pointing at the layer, so the layer can
// still be configured and searched. The pointer stays valid only while the new owner keeps the
// object.
std::unique_ptr<gk::GkLayer> TSClass_EGIS_LayerElementar::ReleaseTatukLayer() { return std::move(FOwnedTatukLayer); }

// Clears the plain pointer as well, which ReleaseTatukLayer does not do. This is needed once a
// viewer that took the layer over has destroyed it.
void TSClass_EGIS_LayerElementar::ForgetTatukLayer() {
  FOwnedTatukLayer.reset();
  FTatukLayer = nullptr;
}

// The IsVector check is what permits the static_cast. Null covers both a layer that is not loaded
// and a raster layer, and the vector methods treat it as having no shapes or fields.
gk::GkVectorLayer* TSClass_EGIS_LayerElementar::AsVectorLayer() const {
  return FTatukLayer && FTatukLayer->IsVector() ? static_cast<gk::GkVectorLayer*>(FTatukLayer) : nullptr;
}

// Lines are separated by CR LF with none after the last; an empty stack gives an empty text.
String TSClass_EGIS_LayerElementar::ErrorText() const {
  String r;
  for (size_t i = 0; i < FErrorStack.size(); ++i) {
    if (i) r += u"\r\n";
    r += FErrorStack[i];
  }
  return r;
}

String TSClass_EGIS_LayerElementar::MsgLoadError() const {
  return GetMessageFmt(4876, {Variant::FromString(DisplayName())});
}

IEGISMapHost* TSClass_EGIS_LayerElementar::GISView() const { return FindEGISMapHost(this); }

TSDODatabase* TSClass_EGIS_LayerElementar::MapDatabase() const {
  IEGISMapHost* map = GISView();
  return map ? map->MapDatabase() : nullptr;
}

bool TSClass_EGIS_LayerElementar::IsVectorLayer() const { return VectorLayerTypes.Contains(LayerType()); }

// Asks the kit layer for its active state, not the stored setting; the two can differ until the
// parameters are copied one way or the other.
bool TSClass_EGIS_LayerElementar::CanSelect() const {
  TSClass_EGIS_LayerBasic* b = LayerBasic();
  // The kit layer is visible by its own parameters when it is active (the
  // kit keeps no scale range of its own here).
  return FTatukLayer && FTatukLayer->Active() && b && b->ObjectsSelectable();
}

void TSClass_EGIS_LayerElementar::BuildLayer(TEGIS_LoadMode loadMode) {
  if (IEGISMapHost* map = GISView()) {
    // Unique names are requested before anything is built, because the placeholder name and the
    // QGIS ids are taken from the display name.
    if (TSClass_EGIS_Layers* layers = map->MapLayers()) layers->NeedUniqueCollectionItemNames();
    // A screen-dump map leaves inactive layers unbuilt. A layer without a map is not held back by
    // this test.
    if (map->IsScreenDumpMap() && !Active()) return;
  }
  DoBuildLayer(loadMode);
}

// This base version loads nothing. It records the load error and still passes through
// DoLayerLoaded, so a stored layer gets its placeholder and the callback runs.
void TSClass_EGIS_LayerElementar::DoBuildLayer(TEGIS_LoadMode loadMode) {
  (void)loadMode;
  FErrorStack.clear();
  FErrorStack.push_back(MsgLoadError());
  DoLayerLoaded(this);
}

void TSClass_EGIS_LayerElementar::DoLayerLoaded(TS_Stavix* sender) {
  (void)sender;
  IEGISMapHost* map = GISView();
  // All three conditions are needed: a newly added layer that fails gets no placeholder, and a kit
  // layer that already exists is not replaced.
  if (HasLoadErrors() && FLoadedFromStream && !FTatukLayer) {
    // A stored layer that failed keeps its place and settings in the map.
    auto placeholder = std::make_unique<gk::GkVectorLayer>();
    placeholder->SetName(DisplayName());
    placeholder->SetCaption(DisplayName());
    placeholder->SetActive(false);
    SetTatukLayer(std::move(placeholder));
    // Only a viewer takes the layer over; without one the layer keeps it, so
    // that its kit layer stays valid.
    if (map && map->HasGISView()) {
      // Ownership moves to the viewer while FTatukLayer still points at the placeholder, so
      // AssignLayerParams below can reach it.
      map->AddLayerToViewer(ReleaseTatukLayer());
      map->UpdateViewer();
    }
  }
  // The settings are applied before the callback, so a listener finds the kit layer fully
  // configured.
  AssignLayerParams();
  if (FOnLayerLoaded) FOnLayerLoaded(this);
}

void TSClass_EGIS_LayerElementar::AssignLayerParams() {
  if (!FTatukLayer) return;
  TSClass_EGIS_LayerBasic* b = LayerBasic();
  if (!b) return;
  // The parameter text is loaded first, so that the separately stored settings below win where the
  // text covers the same ones.
  FTatukLayer->LoadParamsFromText(b->LayerConfigString());
  FTatukLayer->SetActive(b->Active());
  FTatukLayer->SetCollapsed(!b->LegendExpanded());
  FTatukLayer->SetTransparency(b->Transparency());
  FTatukLayer->SetLabelsOnTop(b->LabelsOnTop());
  FTatukLayer->SetCodePage(b->CodePage());
  FTatukLayer->SetCaption(b->DisplayName());
}

// The mirror of AssignLayerParams, covering the same seven settings. One added there belongs here
// too, or changes made in the kit layer would not reach the stored map.
void TSClass_EGIS_LayerElementar::GetLayerParamsFromGIS() {
  TSClass_EGIS_LayerBasic* b = LayerBasic();
  if (!FTatukLayer || !b) return;
  b->SetLayerConfigString(FTatukLayer->SaveParamsToText());
  b->SetLegendExpanded(!FTatukLayer->Collapsed());
  b->SetActive(FTatukLayer->Active());
  b->SetTransparency(FTatukLayer->Transparency());
  b->SetLabelsOnTop(FTatukLayer->LabelsOnTop());
  b->SetCodePage(FTatukLayer->CodePage());
  b->SetDisplayName(FTatukLayer->Caption());
}

void TSClass_EGIS_LayerElementar::ReloadLayerParams() {
  TSClass_EGIS_LayerBasic* b = LayerBasic();
  if (!FTatukLayer || !b) return;
  // The parameter text alone decides whether everything is assigned again, and the comparison
  // ignores the case of ASCII letters. The stored text is compared in its expanded form, the one
  // the kit layer was given.
  if (!SameText(FTatukLayer->SaveParamsToText(), b->LayerConfigString())) AssignLayerParams();
}

void TSClass_EGIS_LayerElementar::DoDisplayProperyDialog() {
  // The service has no legend control and no layer-properties form; the kit
  // layer's parameters are copied back as after the form.
  if (FTatukLayer) GetLayerParamsFromGIS();
}

// ----------------------------------------------------------------------------- QGIS description

namespace {

xmlNode* Add(xmlNode* parent, const char16_t* name) { return XmlAddElement(parent, name); }

void Attr(xmlNode* n, const char16_t* name, const String& value) { XmlSetAttribute(n, name, value); }

xmlNode* AddText(xmlNode* parent, const char16_t* name, const String& text) {
  xmlNode* n = Add(parent, name);
  // xmlNodeAddContent takes raw text, so characters such as & and < need no escaping beforehand.
  // The temporary UTF-8 string lives until the call returns.
  if (!text.empty()) xmlNodeAddContent(n, reinterpret_cast<const xmlChar*>(ToUtf8(text).c_str()));
  return n;
}

// Polygons over lines over points: 2, 1, 0; -1 for none.
int GeometryRank(const TSClass_EGIS_LayerElementarVector& v) {
  if (v.HasPolygons()) return 2;
  if (v.HasLines()) return 1;
  if (v.HasPoints()) return 0;
  return -1;
}

}  // namespace

void TSClass_EGIS_LayerElementar::ExportQGS_Legend(_xmlNode* parent) {
  if (!parent) return;
  xmlNode* legend = Add(parent, u"legendlayer");
  Attr(legend, u"drawingOrder", u"-1");
  Attr(legend, u"open", u"true");
  Attr(legend, u"checked", u"Qt::Checked");
  Attr(legend, u"name", DisplayName());
  Attr(legend, u"showFeatureCount", u"0");
  xmlNode* group = Add(legend, u"filegroup");
  Attr(group, u"open", u"true");
  Attr(group, u"hidden", u"false");
  xmlNode* file = Add(group, u"legendlayerfile");
  Attr(file, u"isInOverview", u"0");
  // Must equal the id element written by ExportQGS_LayerDescription, as it links the legend entry
  // to its layer. Both use the display name, so the link depends on names being unique.
  Attr(file, u"layerid", DisplayName());
  Attr(file, u"visible", Active() ? u"1" : u"0");
}

void TSClass_EGIS_LayerElementar::ExportQGS_LayerDescription(_xmlNode* parent) {
  if (!parent) return;
  xmlNode* layer = Add(parent, u"maplayer");
  Attr(layer, u"minimumscale", u"0");
  Attr(layer, u"maximumscale", u"1e+08");
  // Both the layer type and the object's class have to be vector; otherwise the pointer is null
  // and the raster branches below are taken.
  auto* vector = IsVectorLayer() ? As<TSClass_EGIS_LayerElementarVector>() : nullptr;
  if (vector) {
    static const char16_t* const kGeometry[] = {u"Point", u"Line", u"Polygon"};
    // The highest rank present describes the whole layer: one with polygons and points is written
    // as Polygon. Without shapes, or without a kit layer, the rank is -1 and the attribute stays
    // empty.
    const int rank = GeometryRank(*vector);
    Attr(layer, u"geometry", rank >= 0 ? kGeometry[rank] : u"");
    Attr(layer, u"type", u"vector");
  } else {
    Attr(layer, u"type", u"raster");
  }
  Attr(layer, u"hasScaleBasedVisibilityFlag", u"0");
  AddText(layer, u"id", DisplayName());
  AddText(layer, u"datasource", FTatukLayer ? Ext_Str::ReplaceChar(FTatukLayer->Path(), u'\\', u'/') : String());
  AddText(layer, u"title", String());
  AddText(layer, u"abstract", String());
  AddText(layer, u"layername", DisplayName());
  xmlNode* srs = Add(Add(layer, u"srs"), u"spatialrefsys");
  // Zero stands in when there is no kit layer, which makes the authid below EPSG:0.
  const int32_t epsg = FTatukLayer ? FTatukLayer->CS().EPSG() : 0;
  AddText(srs, u"srid", IntToStr(epsg));
  AddText(srs, u"authid", u"EPSG:" + IntToStr(epsg));
  AddText(srs, u"description", FTatukLayer ? FTatukLayer->CS().Name() : String());
  const int transparency = FTatukLayer ? FTatukLayer->Transparency() : 100;
  // Maps the percentage onto 0 to 255, so 100 gives 255. Under the default rounding mode halves go
  // to the even number: 50 is 127.5 and gives 128, 30 is 76.5 and gives 76.
  AddText(layer, u"transparencyLevelInt", IntToStr(int(std::nearbyint(transparency * 255.0 / 100.0))));
  if (vector) {
    xmlNode* provider = AddText(layer, u"provider", u"ogr");
    Attr(provider, u"encoding", u"System");
    ExportQGS_VectorRenderer(layer);
  } else {
    AddText(layer, u"provider", u"gdal");
    ExportQGS_RasterRenderer(layer);
  }
}

void TSClass_EGIS_LayerElementarVector::ExportQGS_VectorRenderer(_xmlNode* node) {
  if (!node) return;
  Add(node, u"vectorjoins");
  xmlNode* renderer = Add(node, u"renderer-v2");
  Attr(renderer, u"symbollevels", u"0");
  Attr(renderer, u"type", u"singleSymbol");
  xmlNode* symbol = Add(Add(renderer, u"symbols"), u"symbol");
  static const char16_t* const kType[] = {u"marker", u"line", u"fill"};
  static const char16_t* const kClass[] = {u"SimpleMarker", u"SimpleLine", u"SimpleFill"};
  // The rank indexes both arrays above, so their entries must stay in the order point, line,
  // polygon. Rank 1 gives "line" and "SimpleLine"; -1 leaves both attributes empty.
  const int rank = GeometryRank(*this);
  Attr(symbol, u"outputUnit", u"MM");
  Attr(symbol, u"alpha", u"1");
  Attr(symbol, u"type", rank >= 0 ? kType[rank] : u"");
  Attr(symbol, u"name", u"0");
  xmlNode* symbolLayer = Add(symbol, u"layer");
  Attr(symbolLayer, u"pass", u"0");
  Attr(symbolLayer, u"class", rank >= 0 ? kClass[rank] : u"");
  Attr(symbolLayer, u"locked", u"0");
  auto prop = [&](const char16_t* k, const char16_t* v) {
    xmlNode* p = Add(symbolLayer, u"prop");
    Attr(p, u"k", k);
    Attr(p, u"v", v);
  };
  if (HasPolygons()) prop(u"color", u"234,105,127,255");
  if (HasPoints()) {
    prop(u"color", u"234,15,15,255");
    prop(u"size", u"1");
  }
  if (HasLines()) {
    prop(u"color", u"234,105,127,255");
    prop(u"width", u"0.25");
  }
  Attr(Add(renderer, u"rotation"), u"field", u"");
  Attr(Add(renderer, u"sizescale"), u"field", u"");
  Add(node, u"cutomproperties");
  Add(node, u"displayfield");
  AddText(node, u"label", u"0");
  Add(node, u"labelattributes");
  Add(node, u"editform");
  Add(node, u"editforminit");
  Add(node, u"annotationform");
  Add(node, u"attributeactions");
}

// ----------------------------------------------------------------------------- vector layer

void TSClass_EGIS_LayerElementarVector::InitProperties() { inherited::InitProperties(); }

void TSClass_EGIS_LayerElementarVector::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FSelectedObjectIDs.clear();
  FFieldNames.clear();
  // With the flag down, the next GetFieldNameList call reads the names from the kit layer again.
  FFieldNamesFilled = false;
  FUseForSearch = true;
}

void TSClass_EGIS_LayerElementarVector::FreeRuntimeFields() {
  FSelectedObjectIDs.clear();
  FFieldNames.clear();
  inherited::FreeRuntimeFields();
}

String TSClass_EGIS_LayerElementarVector::ScopeCondition() const {
  gk::GkVectorLayer* v = AsVectorLayer();
  return v ? v->ScopeCondition() : String();
}

// The condition lives in the kit layer alone, so a value set while no vector layer is loaded is
// dropped.
void TSClass_EGIS_LayerElementarVector::SetScopeCondition(const String& value) {
  if (gk::GkVectorLayer* v = AsVectorLayer()) v->SetScopeCondition(value);
}

bool TSClass_EGIS_LayerElementarVector::HasPoints() const {
  gk::GkVectorLayer* v = AsVectorLayer();
  return v && v->HasPoints();
}

bool TSClass_EGIS_LayerElementarVector::HasLines() const {
  gk::GkVectorLayer* v = AsVectorLayer();
  return v && v->HasLines();
}

bool TSClass_EGIS_LayerElementarVector::HasPolygons() const {
  gk::GkVectorLayer* v = AsVectorLayer();
  return v && v->HasPolygons();
}

void TSClass_EGIS_LayerElementarVector::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeChildren()); }

// The quick-search parameters are stored below the settings object but are shown directly under
// the layer, as its only child from here.
std::vector<TS_Stavix*> TSClass_EGIS_LayerElementarVector::TreeChildren() const {
  std::vector<TS_Stavix*> r;
  if (TSClass_EGIS_LayerBasic* b = LayerBasic())
    if (TS_Stavix* q = b->QuickSearchParams()) r.push_back(q);
  return r;
}

// The id list and the shapes' flags are cleared together to keep them in step; the list is emptied
// even when no kit layer is loaded.
void TSClass_EGIS_LayerElementarVector::DeselectAll() {
  FSelectedObjectIDs.clear();
  if (gk::GkVectorLayer* v = AsVectorLayer()) v->DeselectAll();
}

void TSClass_EGIS_LayerElementarVector::DeselectIfNessesary() {
  IEGISMapHost* map = GISView();
  if (!map) return;
  // A hotlink click drops the old selection whatever the mode. Otherwise that happens only in the
  // mode for new selections, and holding Shift prevents it.
  if (map->CurrentMethodIsHotlink() || (map->SelectionModeIsNew() && !map->ShiftDown())) DeselectAll();
}

void TSClass_EGIS_LayerElementarVector::SelectShape(gk::GkShape& shape, bool flag) {
  shape.SetSelected(flag);
  const String id = shape.GetField(ObjIDFldName()).AsString();
  // A shape without an object id stays marked in the kit layer but cannot be listed.
  if (id.empty()) return;
  for (const String& s : FSelectedObjectIDs)
    if (s == id) return;
  // Listed whatever the flag: the layer's ShapeSelectionChanged brings the
  // list in line with the shape's state.
  FSelectedObjectIDs.push_back(id);
}

// An unknown uid is ignored. ShapeSelectionChanged is not called here; OnDoSelect and
// OnDoSelectRect call it themselves after SelectShape.
void TSClass_EGIS_LayerElementarVector::SelectShapeByID(int64_t uid, bool flag) {
  gk::GkVectorLayer* v = AsVectorLayer();
  if (!v) return;
  if (gk::GkShape* shape = v->ShapeByUid(uid)) SelectShape(*shape, flag);
}

void TSClass_EGIS_LayerElementarVector::ZoomToShape(int64_t uid) {
  gk::GkVectorLayer* v = AsVectorLayer();
  IEGISMapHost* map = GISView();
  gk::GkShape* shape = v ? v->ShapeByUid(uid) : nullptr;
  if (!shape || !map) return;
  // A point has no extent to zoom to, so the view is centred on it and keeps its zoom.
  if (shape->Kind() == gk::GkShapeKind::Point) {
    map->CenterViewer(shape->Centroid());
    return;
  }
  gk::GkExtent e = shape->Extent();
  const gk::GkCoordSystem viewerCS = map->ViewerCS();
  if (!viewerCS.IsUnknown() && !v->CS().IsUnknown()) {
    gk::GkExtent projected;
    double x1 = e.XMin, y1 = e.YMin, x2 = e.XMax, y2 = e.YMax;
    // Copies of the corners are converted, so if either conversion fails the extent stays as it
    // was in the layer's own coordinates. Include puts the converted corners in order again.
    if (gk::GkConvertPoint(v->CS(), viewerCS, x1, y1) && gk::GkConvertPoint(v->CS(), viewerCS, x2, y2)) {
      projected.Include(x1, y1);
      projected.Include(x2, y2);
      e = projected;
    }
  }
  map->SetVisibleExtent(e);
  // Leaves a margin around the shape: a zoom of 10 becomes 8, so a shape 100 pixels wide shrinks
  // to 80. This must follow SetVisibleExtent, whose zoom it scales.
  map->SetViewerZoom(map->ViewerZoom() * 0.8);
}

void TSClass_EGIS_LayerElementarVector::OnDoSelect(TS_Stavix* sender) {
  (void)sender;
  IEGISMapHost* map = GISView();
  gk::GkVectorLayer* v = AsVectorLayer();
  if (!map || !v || !CanSelect()) return;
  map->LockViewer();
  try {
    const gk::GkPoint p = map->ScreenToMap(map->MouseDownPosition());
    const double zoom = map->ViewerZoom();
    // The search distance is 5 screen pixels in map units: at zoom 2 it is 2.5. A zoom of zero or
    // less cannot be divided by, so 5 map units are used.
    gk::GkShape* shape = v->LocateShape(p.X, p.Y, zoom > 0 ? 5.0 / zoom : 5.0);
    // Deselecting comes before the flag is computed. In the new-selection mode a shape that was
    // already selected has been cleared by then, so the default flag, the opposite of its state,
    // selects it again; with Shift held the same click turns it off.
    DeselectIfNessesary();
    if (shape) {
      SelectShape(*shape, map->GetSelectionFlag(*shape));
      ShapeSelectionChanged(shape);
    }
  } catch (...) {
    // Without this unlock an exception would leave the viewer locked; the error is then passed on
    // unchanged.
    map->UnlockViewer();
    throw;
  }
  map->UnlockViewer();
}

void TSClass_EGIS_LayerElementarVector::OnDoSelectRect(TS_Stavix* sender) {
  (void)sender;
  IEGISMapHost* map = GISView();
  gk::GkVectorLayer* v = AsVectorLayer();
  if (!map || !v || !CanSelect()) return;
  gk::GkExtent e = map->ScreenRectToMap(map->MouseRect());
  const gk::GkCoordSystem viewerCS = map->ViewerCS();
  // The rectangle is converted from the viewer's system into the layer's, the opposite direction
  // to ZoomToShape, because the shapes are searched in layer coordinates. If a corner cannot be
  // converted, the unconverted rectangle is used.
  if (!viewerCS.IsUnknown() && !v->CS().IsUnknown()) {
    double x1 = e.XMin, y1 = e.YMin, x2 = e.XMax, y2 = e.YMax;
    if (gk::GkConvertPoint(viewerCS, v->CS(), x1, y1) && gk::GkConvertPoint(viewerCS, v->CS(), x2, y2)) {
      e = gk::GkExtent();
      e.Include(x1, y1);
      e.Include(x2, y2);
    }
  }
  map->LockViewer();
  try {
    // Runs once before the loop; inside it, each shape would wipe out the selection of the one
    // before.
    DeselectIfNessesary();
    for (gk::GkShape* shape : v->ShapesInExtent(e)) {
      SelectShape(*shape, map->GetSelectionFlag(*shape));
      ShapeSelectionChanged(shape);
    }
  } catch (...) {
    map->UnlockViewer();
    throw;
  }
  map->UnlockViewer();
}

void TSClass_EGIS_LayerElementarVector::GetFieldNames(std::vector<TEGISFieldName>& list,
                                                      TConnectedObject connected) const {
  list.clear();
  gk::GkVectorLayer* v = AsVectorLayer();
  if (!v) return;
  const auto& fields = v->Fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    // Deleted fields are left out, but FieldIndex still counts them: if field 0 is deleted, the
    // first listed name carries index 1 and fits the kit layer's own field list.
    if (fields[i].Deleted) continue;
    TEGISFieldName n;
    n.Name = fields[i].Name;
    switch (connected) {
      case lo_TatukLayer: n.TatukLayer = v; break;
      case lo_ElementarLayer: n.Layer = const_cast<TSClass_EGIS_LayerElementarVector*>(this); break;
      case lo_TatukField: n.FieldIndex = int32_t(i); break;
      case lo_None: break;
    }
    list.push_back(std::move(n));
  }
}

const std::vector<String>& TSClass_EGIS_LayerElementarVector::GetFieldNameList() {
  // A separate flag is used instead of testing for an empty list, so a layer without fields is not
  // read again on each call.
  if (!FFieldNamesFilled) {
    std::vector<TEGISFieldName> names;
    GetFieldNames(names, lo_None);
    FFieldNames.clear();
    for (TEGISFieldName& n : names) FFieldNames.push_back(std::move(n.Name));
    FFieldNamesFilled = true;
  }
  return FFieldNames;
}

int32_t TSClass_EGIS_LayerElementarVector::GetFieldInfo(StringView name) const {
  gk::GkVectorLayer* v = AsVectorLayer();
  return v ? v->FindField(String(name)) : -1;
}

namespace {

// The condition of GetFieldValues: terms "FIELD op value" joined by AND,
// op one of = <> < > <= >= LIKE ("%" any text, "_" one character), values
// quoted with ' or plain numbers. A condition that does not parse matches
// no shape, and so does one longer than kMaxConditionLength characters (the
// LIKE match takes time proportional to text length × pattern length).
constexpr size_t kMaxConditionLength = 4096;

// One parsed term. Quoted is kept because it decides how TermHolds compares: a quoted value is
// compared as text, an unquoted one as a number where both sides are numeric.
struct TTerm {
  String Field;
  String Op;
  String Value;
  bool Quoted = false;
};

// Reads left to right with i as the position. DEPTH >= 10 and NAME like 'A%' yields two terms, the
// second with its operator normalized to LIKE. On failure terms may already hold the earlier
// terms, so the caller must not use them.
bool ParseCondition(StringView text, std::vector<TTerm>& terms) {
  if (text.size() > kMaxConditionLength) return false;
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
  };
  // Digits and the dot are included because the same test reads field names and unquoted numbers
  // such as 12.5.
  auto isIdent = [](char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'.';
  };
  for (;;) {
    skip();
    // Blank text fails here. With terms already read, this point is reached only after a closing
    // AND, which is accepted.
    if (i >= text.size()) return !terms.empty();
    TTerm t;
    size_t start = i;
    while (i < text.size() && isIdent(text[i])) ++i;
    if (i == start) return false;
    t.Field = String(text.substr(start, i - start));
    skip();
    if (i >= text.size()) return false;
    // The two-character operators are tested first; otherwise <= would be taken as < and the
    // leftover = would make the value fail.
    if (text.substr(i, 2) == u"<=" || text.substr(i, 2) == u">=" || text.substr(i, 2) == u"<>") {
      t.Op = String(text.substr(i, 2));
      i += 2;
    } else if (text[i] == u'=' || text[i] == u'<' || text[i] == u'>') {
      t.Op = String(1, text[i]);
      ++i;
    } else if (text.size() - i >= 4 && SameText(text.substr(i, 4), u"LIKE")) {
      t.Op = u"LIKE";
      i += 4;
    } else {
      return false;
    }
    skip();
    if (i < text.size() && text[i] == u'\'') {
      ++i;
      t.Quoted = true;
      for (;;) {
        if (i >= text.size()) return false;
        if (text[i] == u'\'') {
          // A doubled quote stands for one quote inside the value: 'a''b' gives a'b. A single one
          // ends the value, and text that runs out before it fails.
          if (i + 1 < text.size() && text[i + 1] == u'\'') {
            t.Value += u'\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        t.Value += text[i++];
      }
    } else {
      // Signs are accepted along with the identifier characters, so -1.5e+3 is read in one piece.
      // Whether it is a number is settled later, in TermHolds.
      start = i;
      while (i < text.size() && (isIdent(text[i]) || text[i] == u'-' || text[i] == u'+')) ++i;
      if (i == start) return false;
      t.Value = String(text.substr(start, i - start));
    }
    terms.push_back(std::move(t));
    skip();
    if (i >= text.size()) return true;
    // AND is the only connective; anything else after a term, such as OR, fails the whole
    // condition.
    if (text.size() - i >= 3 && SameText(text.substr(i, 3), u"AND")) {
      i += 3;
      continue;
    }
    return false;
  }
}

// Iterative LIKE match without recursion: time at most pattern length × text length.
bool LikeMatch(StringView text, StringView pattern) {
  // starP is the position of the last % met and starT the text position up to which it has matched
  // so far.
  size_t t = 0, p = 0, starP = StringView::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() &&
        (pattern[p] == u'_' || UpperCaseAscii(text.substr(t, 1)) == UpperCaseAscii(pattern.substr(p, 1)))) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == u'%') {
      starP = p++;
      starT = t;
    } else if (starP != StringView::npos) {
      // On a mismatch the last % takes one more character and matching resumes behind it. For
      // "abcbd" and a%bd, the first b fits but c does not match d; the % then grows over "bc", and
      // "bd" completes the match.
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'%') ++p;
  // The text is used up, so what remains of the pattern may consist only of %, which also matches
  // nothing.
  return p == pattern.size();
}

bool TermHolds(const gk::GkShape& shape, const TTerm& t) {
  const Variant value = shape.GetField(t.Field);
  const String text = value.AsString();
  if (t.Op == u"LIKE") return LikeMatch(text, t.Value);
  int cmp;
  double a = 0, b = 0;
  bool okA = false, okB = false;
  // Numbers are compared as numbers only when the value is unquoted and both sides parse. For a
  // field holding 9, the condition < 10 holds, while < '10' compares texts and fails because "9"
  // sorts after "1".
  if (!t.Quoted) {
    a = Ext_Str::TextToFloatCheck(text, okA);
    b = Ext_Str::TextToFloatCheck(t.Value, okB);
  }
  if (okA && okB)
    cmp = a < b ? -1 : (a > b ? 1 : 0);
  else
    cmp = CompareText(text, t.Value);
  if (t.Op == u"=") return cmp == 0;
  if (t.Op == u"<>") return cmp != 0;
  if (t.Op == u"<") return cmp < 0;
  if (t.Op == u">") return cmp > 0;
  if (t.Op == u"<=") return cmp <= 0;
  // Only >= is left here, as the parser produces no other operator.
  return cmp >= 0;
}

}  // namespace

// Walks the shapes in layer order and collects the non-empty texts of one field. All terms must
// hold for a shape to count. A maximum of -1 means no limit.
void TSClass_EGIS_LayerElementarVector::GetFieldValues(StringView field, StringView condition,
                                                       std::vector<TEGISFieldValue>& list, bool unique,
                                                       int32_t maximum, bool withObjects) const {
  list.clear();
  gk::GkVectorLayer* v = AsVectorLayer();
  if (!v) return;
  std::vector<TTerm> terms;
  bool filter = false;
  // A condition of nothing but spaces counts as none, and every shape passes.
  for (char16_t c : condition)
    if (c != u' ') filter = true;
  // The list is already empty at this point, so a condition that fails to parse gives no values
  // rather than all of them.
  if (filter && !ParseCondition(condition, terms)) return;
  const String fieldName(field);
  for (const auto& shapePtr : v->Shapes()) {
    gk::GkShape& shape = *shapePtr;
    bool match = true;
    for (const TTerm& t : terms)
      if (!TermHolds(shape, t)) {
        match = false;
        break;
      }
    if (match) {
      String text = shape.GetField(fieldName).AsString();
      if (!text.empty()) {
        bool add = true;
        // the list compares its texts as texts compare everywhere: ignoring
        // the case of ASCII letters
        if (unique)
          for (const TEGISFieldValue& e : list)
            if (SameText(e.Value, text)) {
              add = false;
              break;
            }
        // The shape pointer is borrowed from the kit layer and must not be used after the shape or
        // the layer is gone.
        if (add) list.push_back({std::move(text), withObjects ? &shape : nullptr});
      }
      // The count is compared after every shape of the condition, added or
      // not; shapes outside the condition are not part of the walk.
      if (maximum != -1 && int64_t(list.size()) == maximum) break;
    }
  }
}

String TSClass_EGIS_LayerElementarVector::GetFieldValuesAtPoint(const gk::GkPoint& mapPoint,
                                                                 StringView field) const {
  gk::GkVectorLayer* v = AsVectorLayer();
  IEGISMapHost* map = GISView();
  // A missing layer, map or field gives the same empty result as a point with no shape near it, so
  // callers cannot tell these apart.
  if (!v || !map || !HasField(field)) return String();
  const double zoom = map->ViewerZoom();
  gk::GkShape* shape = v->LocateShape(mapPoint.X, mapPoint.Y, zoom > 0 ? 5.0 / zoom : 5.0);
  return shape ? shape->GetField(String(field)).AsString() : String();
}

// ----------------------------------------------------------------------------- collection

void TSClass_EGIS_Layers::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TS_Stavix>();
}

void TSClass_EGIS_Layers::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // The collection accepts any TS_Stavix object, which is why Layer() checks the class of the item
  // it returns.
  options.CollectionClass = &TS_Stavix::StaticClassInfo();
  options.MinItemCount = 0;
}

String TSClass_EGIS_Layers::GetUserClassName() const { return GetMessage(3836); }

// Null stands for an index out of range as well as for an item that is not a layer, so loops over
// Count() have to test each result.
TSClass_EGIS_LayerElementar* TSClass_EGIS_Layers::Layer(int index) const {
  TS_Stavix* item = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return item ? item->As<TSClass_EGIS_LayerElementar>() : nullptr;
}

TSClass_EGIS_LayerElementar* TSClass_EGIS_Layers::TopVectorLayer() const {
  // The last item is the topmost, so the walk goes backwards and stops at the first vector layer;
  // items that are not layers are passed over.
  for (int i = Count() - 1; i >= 0; --i)
    if (TSClass_EGIS_LayerElementar* l = Layer(i))
      if (l->IsVectorLayer()) return l;
  return nullptr;
}

// ----------------------------------------------------------------------------- file layers

String ResolveLayerFileName(const String& stored) {
  String name = stored;
  // Removing the macro changes the text only if it contains one, so this comparison tests for its
  // presence. Names without it skip the folder check.
  if (Ext_Str::ReplaceAllText(name, kRootMacro, String()) != name) {
    TSClass_StavixConfig* config = StavixConfig();
    const String pd = ProgramDataFolder();
    if (!config || pd.empty()) return String();
    name = config->ExpandRootPath(name);
    // A name built from the macro stays inside the program-data folder.
    std::error_code ec;
    // weakly_canonical resolves links and dot segments in the part that exists and normalizes the
    // rest, so a missing file does not fail here. Both paths need the same treatment for the
    // comparison below to work.
    const std::filesystem::path root = std::filesystem::weakly_canonical(std::filesystem::path(ToUtf8(pd)), ec);
    if (ec) return String();
    const std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::path(ToUtf8(name)), ec);
    if (ec) return String();
    // With root /data, /data/maps/a.shp becomes maps/a.shp and passes, while /other/a.shp becomes
    // ../other/a.shp and is refused by its first part. An empty result means no relative path
    // exists.
    const std::filesystem::path rel = full.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") return String();
  }
  // This applies with or without the macro. The name returned is the expanded one, not the
  // canonical path used for the check.
  if (!gk::GkIsLocalFileName(name)) return String();
  return name;
}

std::unique_ptr<gk::GkLayer> CreateFileKitLayer(TEGISLayerType kind, const String& fileName, const String& name,
                                                std::vector<String>& errors) {
  const String loadError = GetMessageFmt(4876, {Variant::FromString(name)});
  // A type that is not read from a file adds the general message only; the later failures append a
  // second entry with the detail.
  if (!FileLayerTypes.Contains(kind)) {
    errors.push_back(loadError);
    return nullptr;
  }
  const String resolved = ResolveLayerFileName(fileName);
  if (resolved.empty()) {
    errors.push_back(loadError);
    // Names the file as it was stored, since the resolved name is empty here.
    errors.push_back(GetMessageFmt(3692, {Variant::FromString(fileName)}));
    return nullptr;
  }
  try {
    return gk::GkOpenFileLayer(resolved, name);
  } catch (const std::exception& e) {
    // Standard exceptions end here: their text joins the error list and the caller gets null
    // instead of a throw.
    errors.push_back(loadError);
    errors.push_back(FromUtf8(e.what()));
  }
  return nullptr;
}

}  // namespace stavix
