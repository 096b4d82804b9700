// The GIS map document: its stored items and stream, the layers it creates
// from documents, queries and services, the reports of a load and the
// database and document it belongs to.
#include "maps/TS_EGIS_Map.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_StavixLoaded.h"
#include "maps/GK_CoordSystem.h"
#include "graphics/GfxDeviceContext.h"
#include "maps/GK_Layer.h"
#include "maps/GK_MapView.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISBehaviours.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/TS_EGISMapFurniture.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGISQueryLayer.h"
#include "maps/TS_EGIS_MapSearchQuery.h"
#include "maps/TS_EGIS_Topology.h"
#include "model/TS_SQQuery.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix {

// Holds the map document's own logic: reading it from a stream, creating layers, finding them,
// reporting on a load and naming its database. The layer collection, child 1, is the shared state
// that the creating, finding and reporting methods work on. The creating methods follow one path:
// append a layer, fill it, set a loaded callback where one is wanted, build it, and then check
// that it is still in the collection. Reading a stream takes the version first, because that
// decides how strings are decoded and whether document ids must be moved. The reports rest on
// error texts and time stamps that the layers and the map carry from their last build.
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_Map, TS_Stavix)

// ----------------------------------------------------------------------------- helpers

bool EGIS_IsDocumentLayerType(StringView documentType) {
  for (const char16_t* t : kEGISDocumentLayerTypes)
    if (SameText(documentType, t)) return true;
  return false;
}

String EGIS_MapLoadErrorSeparator() { return String(80, u'_'); }

namespace {

// A number with 12 significant digits and a point.
String SpecialParamNumber(double v) {
  // Rounding is to 12 digits in total, not 12 decimals: 3456789.123456 becomes "3456789.12346" and
  // 0.5 stays "0.5". Very large or very small values come out with an exponent. The longest result
  // is far shorter than the buffer.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.12g", v);
  return FromUtf8(buf);
}

}  // namespace

// ----------------------------------------------------------------------------- persistent object

void TSClass_EGIS_Map::InitProperties() {
  inherited::InitProperties();
  // The first number is the child's id and must match the one EGIS_Layers() and GetMapSettings()
  // pass to GetChild; the second is the sort id.
  InitStavixClass<TSClass_EGIS_Layers>(1, 0);
  InitStavixClass<TSClass_EGIS_MapSettings>(2, 1);
}

void TSClass_EGIS_Map::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FGISView = nullptr;
  FCurrentMapADC = nullptr;
  FCurrentDB = nullptr;
  FUserSettings = nullptr;
  FActiveLayer = nullptr;
  // The counters are written here without taking FLock, so this reset belongs to a time when no
  // layer loader can report.
  FActiveLoaders = FLoadedLayers = 0;
  FMapInLoadSettings = FWasInitialized = FMapLoadedFired = false;
  // -1 means that no stream was read; InternalVersion() then answers the current version 4.
  FInternalVersion = -1;
  FSelectionMode = selModeNew;
  FDigiMode = digimode_Point;
  FCurrentMethod = methSelect;
  FPrevGraphClipRect = TRect{};
  FPrevClipExtent = gk::GkExtent{0, 0, 0, 0};
  FPrintExtent = gk::GkExtent{0, 0, 0, 0};
  StartBuildTimeStamp = FinalizeBuildTimeStamp = 0;
  FMouseDownPos = {};
  FMouseSelRect = {};
  FShift = false;
  PopupPoint = {};
  LegendSelectedGroup.clear();
  // The search query is created with this map as its parent, and assigning it replaces the query
  // held before.
  FMapSearchQuery = TS_Stavix::CreateRuntime<TSClass_EGIS_MapSearchQuery>(this);
  FWebMapTemplate.reset();
}

// Of this class's own fields only FCurrentDB is taken over. The view, the document and the active
// layer are not copied, because they tie the source to one particular viewer and archive entry.
void TSClass_EGIS_Map::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // a copy belongs to the same database
  if (const auto* map = dynamic_cast<const TSClass_EGIS_Map*>(source)) FCurrentDB = map->FCurrentDB;
}

String TSClass_EGIS_Map::GetUserClassName() const { return GetMessage(kEGISMsgMapClassName); }

TSTMIdf TSClass_EGIS_Map::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = 0;
  return StreamIdentifier(kEGISMapStreamEntry);
}

void TSClass_EGIS_Map::LoadStavixClassFromStream(TStream& s) {
  // The stored version decides the text mode, not a mode set before.
  (void)TakePendingTextMode();
  // Needed only because GetStmIdf has an output parameter; the value is not used for reading.
  int16_t oldId;
  const TSTMVersion v = ReadStreamHeader(s, GetStmIdf(oldId));
  // Kept before the layers are visited below, where InternalVersion() must answer the stored
  // version and not the current one.
  FInternalVersion = v.VHi;
  {
    // Maps of version 2 and older hold 8-bit strings. The scope puts the
    // thread's mode back to UTF-16 also when the reading fails.
    TextModeScope textMode(v.VHi <= 2 ? 0 : 3);
    // The pending text mode is taken inside the scope, after the version has chosen it: versions 0
    // to 2 give mode 0, version 3 and later give mode 3. Moving this call out of the block would
    // lose that choice. The callback rebuilds the map while the scoped reading is still active.
    TS_StavixLoaded::ReadFromStreamScoped(s, TakePendingTextMode(),
                                          [this](TS_StavixLoaded& stored) { RebuildFromLoaded(stored); });
  }
  // Document layers of maps before version 4 keep their document id in the
  // old 16-bit property.
  if (TSClass_EGIS_Layers* layers = EGIS_Layers()) {
    for (int i = 0; i < layers->Count(); ++i) {
      TSClass_EGIS_LayerElementar* layer = layers->Layer(i);
      if (!layer) continue;
      // Set on every layer of the stored map, whatever its kind; layers created later by the
      // Prepare methods do not pass through here.
      layer->FLoadedFromStream = true;
      if (auto* adc = dynamic_cast<TSClass_EGIS_LayerADC*>(layer)) {
        adc->MapVersion = InternalVersion();
        // Applies to old maps only: in a version 3 map the id is moved from the old property,
        // while a version 4 map already holds it in the current one and would have it overwritten.
        if (adc->MapVersion < kEGISMapStreamVersion) adc->SetADC_ID(adc->LegacyDocumentID());
      }
    }
  }
}

void TSClass_EGIS_Map::ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& changeInfo) {
  TSClass_EGIS_Layers* layers = EGIS_Layers();
  if (!layers) return;
  for (int i = 0; i < layers->Count(); ++i)
    if (TS_Stavix* layer = layers->ObjectAt(i)) layer->ChangeInternalDocumentLinks(changeInfo);
}

TSClass_EGIS_Layers* TSClass_EGIS_Map::EGIS_Layers() const { return GetChild<TSClass_EGIS_Layers>(1); }
TSClass_EGIS_MapSettings* TSClass_EGIS_Map::GetMapSettings() const { return GetChild<TSClass_EGIS_MapSettings>(2); }

// ----------------------------------------------------------------------------- load reports

void TSClass_EGIS_Map::GetMapLoadErrors(std::vector<String>& Errors) const {
  const TSClass_EGIS_Layers* layers = EGIS_Layers();
  if (!layers) return;
  for (int i = 0; i < layers->Count(); ++i) {
    const TSClass_EGIS_LayerElementar* layer = layers->Layer(i);
    if (!layer || !layer->HasLoadErrors()) continue;
    const String text = Ext_Str::Trim(layer->ErrorText());
    // A layer can report load errors with a text that is empty or only blanks. It adds no line
    // here, yet ContainsErrorLayer() still answers true for it, so an empty report does not prove
    // that every layer loaded.
    if (text.empty()) continue;
    // The test is on the caller's list, not on the layers seen so far. Two failed layers and an
    // empty list give three entries: text, separator, text. A list that already holds lines gets a
    // separator before the first text too.
    if (!Errors.empty()) Errors.push_back(EGIS_MapLoadErrorSeparator());
    Errors.push_back(text);
  }
}

String TSClass_EGIS_Map::GetMapLoadErrorsText() const {
  std::vector<String> lines;
  GetMapLoadErrors(lines);
  String text;
  // The break goes before each line except the first, so the text has no trailing break and stays
  // empty when there are no errors.
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? u"\r\n" : u"") + lines[i];
  return text;
}

bool TSClass_EGIS_Map::ContainsErrorLayer() const {
  const TSClass_EGIS_Layers* layers = EGIS_Layers();
  if (!layers) return false;
  for (int i = 0; i < layers->Count(); ++i)
    if (const TSClass_EGIS_LayerElementar* l = layers->Layer(i); l && l->HasLoadErrors()) return true;
  return false;
}

bool TSClass_EGIS_Map::ContainsLayerType(TEGISLayerType AType) const {
  return ContainsLayerClass(TEGISLayerClass{AType});
}

bool TSClass_EGIS_Map::ContainsLayerClass(TEGISLayerClass ALayerClass) const {
  const TSClass_EGIS_Layers* layers = EGIS_Layers();
  if (!layers) return false;
  for (int i = 0; i < layers->Count(); ++i)
    if (const TSClass_EGIS_LayerElementar* l = layers->Layer(i); l && ALayerClass.Contains(l->LayerType()))
      return true;
  return false;
}

bool TSClass_EGIS_Map::HasActiveFilters() const {
  const TSClass_EGIS_Layers* layers = EGIS_Layers();
  if (!layers) return false;
  // Only vector layers are asked, and one active scope condition is enough.
  for (TSClass_EGIS_LayerElementar* l : layers->VectorLayers())
    if (auto* v = dynamic_cast<TSClass_EGIS_LayerElementarVector*>(l); v && v->HasScopeCondition()) return true;
  return false;
}

String TSClass_EGIS_Map::GetMapLoadDuration() const {
  // The stamps count in days, so the difference times 86400000 is milliseconds. A difference of
  // 0.0007 days is 60480 ms and gives "00:01:00:480".
  double ms = (FinalizeBuildTimeStamp - StartBuildTimeStamp) * 86400000.0;
  // An end stamp that lies before the start stamp would give a negative duration; it is shown as
  // zero.
  if (ms < 0) ms = 0;
  const int64_t total = int64_t(ms + 0.5);
  char buf[48];
  // Minutes and seconds wrap at 60, but hours do not wrap at 24: a duration of 25 hours starts
  // with "25:".
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld:%03lld", (long long)(total / 3600000),
                (long long)(total / 60000 % 60), (long long)(total / 1000 % 60), (long long)(total % 1000));
  return FromUtf8(buf);
}

String TSClass_EGIS_Map::GetMapLoadInfos(std::vector<TEGISMapLoadInfo>& rows) const {
  rows.clear();
  const TSClass_EGIS_Layers* layers = EGIS_Layers();
  // Without a layer collection the rows stay empty, and the map's duration is still returned.
  for (int i = 0; layers && i < layers->Count(); ++i) {
    const TSClass_EGIS_LayerElementar* l = layers->Layer(i);
    if (!l) continue;
    TEGISMapLoadInfo row;
    row.Name = l->DisplayName();
    row.Kind = l->LayerBasic() ? l->LayerBasic()->LayerTypeShortDescription() : String();
    const double ms = (l->FinalizeBuildTimeStamp - l->StartBuildTimeStamp) * 86400000.0;
    // Same conversion and rounding as for the whole map, but from the layer's own stamps. The rows
    // need not add up to the map's duration, which is measured separately.
    row.Milliseconds = ms > 0 ? int64_t(ms + 0.5) : 0;
    rows.push_back(std::move(row));
  }
  return GetMapLoadDuration();
}

// ----------------------------------------------------------------------------- creating layers

namespace {

// The layer after its build; nil when the open map took it out again (it
// failed to load).
// (the pointer is only compared, never read).
template <class L>
L* Built(const TSClass_EGIS_Layers* layers, L* layer) {
  // BuildLayer can lead to the layer's removal before it returns, so callers must hand out this
  // result and not the pointer they built with. With thread loading, a layer that is still here
  // may not have finished loading, so a non-null result is no proof of success.
  return layers && layers->IndexOf(layer) >= 0 ? layer : nullptr;
}

}  // namespace

// The cast is unchecked: cls must be a class derived from TSClass_EGIS_LayerElementar, and the map
// must already have its layer collection.
TSClass_EGIS_LayerElementar* TSClass_EGIS_Map::AppendLayer(const TS_ClassInfo& cls) {
  auto* layer = static_cast<TSClass_EGIS_LayerElementar*>(EGIS_Layers()->AddClassToCollection(cls));
  // Must happen before the caller starts the build, since a layer without an executor loads
  // completely even when thread loading is asked for.
  ConnectLayer(layer);
  return layer;
}

// The pointer is copied into the layer, so changing the map's OwnerThread later does not reach
// layers connected earlier. Layers of other kinds are left as they are.
void TSClass_EGIS_Map::ConnectLayer(TSClass_EGIS_LayerElementar* layer) const {
  if (auto* query = dynamic_cast<TSClass_EGIS_LayerQuery*>(layer))
    query->OwnerThread = OwnerThread;
  else if (auto* adc = dynamic_cast<TSClass_EGIS_LayerADC*>(layer))
    adc->OwnerThread = OwnerThread;
}

TSClass_EGIS_LayerQuery* TSClass_EGIS_Map::PrepareStavixQueryLayerFromSOMNode(IEGISQueryNode& AKnoten) {
  TSClass_SQQuery* query = AKnoten.ObjectQueryNeeded();
  if (!query) return nullptr;
  const TSClass_SQQueries* queries = query->Queries();
  // Checked before a layer is appended, so a refused query leaves the map unchanged. Three union
  // queries raise the error unless they run as a sequence; a single one passes, and so does a
  // query that has no owning collection.
  if (queries && !queries->ExecuteSequence() && queries->UnionQueries()->Count() > 1)
    throw EStavixError::CreateResFmt(kEGISMsgQueryHasSubQueries, {query->QueryName()});
  auto* layer = static_cast<TSClass_EGIS_LayerQuery*>(AppendLayer(TSClass_EGIS_LayerQuery::StaticClassInfo()));
  layer->SQQuery()->AssignClass(query);
  // The template id is set explicitly on the layer's query and again on the layer, so both carry
  // the same one.
  layer->SQQuery()->TemplateObjID = query->TemplateObjID;
  layer->SetTemplateObjID(query->TemplateObjID);
  layer->SetDisplayName(AKnoten.GetUserClassName());
  // Set before BuildLayer, because a complete load can report during that call. The callback holds
  // a plain pointer to the map, so the map must still exist whenever the layer reports. The other
  // Prepare methods depend on the same order.
  layer->FOnLayerLoaded = [this](TSClass_EGIS_LayerElementar* l) { OnDragDropLayerLoaded(l); };
  layer->BuildLayer(UseCompleteLoading);
  return Built(EGIS_Layers(), layer);
}

// Only fills the layer; appending and building stay with the caller, which must build afterwards
// for the values to count.
void TSClass_EGIS_Map::SetLayerADCInfo(TSClass_EGIS_LayerADC& ALayer, const TADCObject& ADoc,
                                       const String& ADisplaySetting) {
  ALayer.SetADC_ID(uint32_t(ADoc.ADC_ID));
  ALayer.LayerBasic()->SetLayerTypeByADCType(ADoc.ADC_TYPE);
  ALayer.SetDisplayName(ADoc.ADC_NAME);
  // An empty setting leaves the configuration the layer already has.
  if (!ADisplaySetting.empty()) ALayer.LayerBasic()->SetLayerConfigString(ADisplaySetting);
}

TSClass_EGIS_LayerADC* TSClass_EGIS_Map::PrepareLayerFromDoc(const TADCObject* ADoc, const String& ADisplaySetting) {
  // Tested before anything is appended, so an unsuitable document adds no layer. The caller gets
  // the same null as for a layer that was removed after a failed load.
  if (!ADoc || !EGIS_IsDocumentLayerType(ADoc->ADC_TYPE)) return nullptr;
  auto* layer = static_cast<TSClass_EGIS_LayerADC*>(AppendLayer(TSClass_EGIS_LayerADC::StaticClassInfo()));
  SetLayerADCInfo(*layer, *ADoc, ADisplaySetting);
  layer->FOnLayerLoaded = [this](TSClass_EGIS_LayerElementar* l) { OnDragDropLayerLoaded(l); };
  layer->BuildLayer(UseThreadLoading);
  return Built(EGIS_Layers(), layer);
}

// Unlike PrepareLayerFromDoc, this sets no loaded callback and loads completely, so the layer is
// not reported to OnDragDropLayerLoaded. The coordinate system and extent come from the caller.
TSClass_EGIS_LayerADC* TSClass_EGIS_Map::AddLayerFromDoc(const TADCObject* ADoc, uint32_t AEPSGCode,
                                                         const TEGISExtent& AExtent, const String& ADisplaySetting) {
  if (!ADoc || !EGIS_IsDocumentLayerType(ADoc->ADC_TYPE)) return nullptr;
  auto* layer = static_cast<TSClass_EGIS_LayerADC*>(AppendLayer(TSClass_EGIS_LayerADC::StaticClassInfo()));
  SetLayerADCInfo(*layer, *ADoc, ADisplaySetting);
  layer->SetEPSGCode(AEPSGCode);
  // One NAME=value pair per line without a final break: an extent from 0,0 to 100,50 gives XMIN=0,
  // YMIN=0, XMAX=100 and YMAX=50. It must be in place before the build starts.
  layer->SpecialParams()->SetParamString(u"XMIN=" + SpecialParamNumber(AExtent.XMin) + u"\r\nYMIN=" +
                                         SpecialParamNumber(AExtent.YMin) + u"\r\nXMAX=" +
                                         SpecialParamNumber(AExtent.XMax) + u"\r\nYMAX=" +
                                         SpecialParamNumber(AExtent.YMax));
  layer->BuildLayer(UseCompleteLoading);
  return Built(EGIS_Layers(), layer);
}

TSClass_EGIS_LayerADC* TSClass_EGIS_Map::PrepareWMSLayerFromDoc(const TADCObject* ADoc, const String& ADisplayName,
                                                                const String& ATechName) {
  if (!ADoc || !SameText(ADoc->ADC_TYPE, u"URL")) return nullptr;
  auto* layer = static_cast<TSClass_EGIS_LayerADC*>(AppendLayer(TSClass_EGIS_LayerADC::StaticClassInfo()));
  // The layer type is set directly, because the document type "URL" does not say which kind of
  // service lies behind it. For the same reason SetLayerADCInfo is not used here.
  layer->LayerBasic()->SetLayerType(lt_WMS);
  layer->SetADC_ID(uint32_t(ADoc->ADC_ID));
  layer->SetDisplayName(ADisplayName);
  layer->SpecialParams()->SetParamString(ATechName);
  layer->FOnLayerLoaded = [this](TSClass_EGIS_LayerElementar* l) { OnDragDropLayerLoaded(l); };
  layer->BuildLayer(UseThreadLoading);
  return Built(EGIS_Layers(), layer);
}

TSClass_EGIS_LayerADC* TSClass_EGIS_Map::PrepareTMSLayer(const String& AServiceName,
                                                         const String& AServiceConfigString,
                                                         TEGIS_LoadMode ALoadMode) {
  auto* layer = static_cast<TSClass_EGIS_LayerADC*>(AppendLayer(TSClass_EGIS_LayerADC::StaticClassInfo()));
  layer->LayerBasic()->SetLayerType(lt_TMS);
  // No archive document stands behind this layer, hence id 0; the service is described by the
  // configuration string alone.
  layer->SetADC_ID(0);
  layer->SetDisplayName(AServiceName);
  layer->SpecialParams()->SetParamString(AServiceConfigString);
  layer->FOnLayerLoaded = [this](TSClass_EGIS_LayerElementar* l) { OnDragDropLayerLoaded(l); };
  // The caller chooses the mode. With thread loading the returned layer can still be waiting for
  // its data.
  layer->BuildLayer(ALoadMode);
  return Built(EGIS_Layers(), layer);
}

TSClass_EGIS_LayerADC* TSClass_EGIS_Map::PrepareADOLayer(const String& AMDBFileName, const String& ALayerName) {
  auto* layer = static_cast<TSClass_EGIS_LayerADC*>(AppendLayer(TSClass_EGIS_LayerADC::StaticClassInfo()));
  layer->LayerBasic()->SetLayerType(lt_MDB);
  layer->SetADC_ID(0);
  layer->SetDisplayName(ALayerName);
  // The three settings are separated by line breaks, since the ADO value itself contains "=" and
  // ";". For layer "Wells" the first line is LAYER=Wells, and the file name ends the last line.
  layer->SpecialParams()->SetParamString(u"LAYER=" + ALayerName + u"\r\nDIALECT=MSJET\r\nADO=" +
                                         u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + AMDBFileName);
  layer->FOnLayerLoaded = [this](TSClass_EGIS_LayerElementar* l) { OnDragDropLayerLoaded(l); };
  layer->BuildLayer(UseThreadLoading);
  return Built(EGIS_Layers(), layer);
}

TSClass_EGIS_LayerCrossSection* TSClass_EGIS_Map::PrepareCrossSectionFromDoc(const TADCObject* ADoc) {
  if (!ADoc || !SameText(ADoc->ADC_TYPE, u"SGF")) return nullptr;
  auto* layer = static_cast<TSClass_EGIS_LayerCrossSection*>(
      AppendLayer(TSClass_EGIS_LayerCrossSection::StaticClassInfo()));
  // Cross-section layers name their documents through references, which is why one layer can show
  // several of them, as in PrepareCrossSectionFromMultiDoc.
  layer->AddDocReference(uint32_t(ADoc->ADC_ID));
  layer->SetDisplayName(ADoc->ADC_NAME);
  layer->FOnLayerLoaded = [this](TSClass_EGIS_LayerElementar* l) { OnDragDropLayerLoaded(l); };
  layer->BuildLayer(UseThreadLoading);
  return Built(EGIS_Layers(), layer);
}

TSClass_EGIS_LayerCrossSection* TSClass_EGIS_Map::PrepareCrossSectionFromMultiDoc(
    const std::vector<const TADCObject*>& AColl) {
  auto* layer = static_cast<TSClass_EGIS_LayerCrossSection*>(
      AppendLayer(TSClass_EGIS_LayerCrossSection::StaticClassInfo()));
  // Null entries are skipped and the document types are not tested here. An empty list still
  // appends and builds a layer, one without references.
  for (const TADCObject* doc : AColl)
    if (doc) layer->AddDocReference(uint32_t(doc->ADC_ID));
  layer->SetDisplayName(GetMessage(kEGISMsgCrossSections));
  layer->FOnLayerLoaded = [this](TSClass_EGIS_LayerElementar* l) { OnDragDropLayerLoaded(l); };
  layer->BuildLayer(UseThreadLoading);
  return Built(EGIS_Layers(), layer);
}

// ----------------------------------------------------------------------------- finding layers

TSClass_EGIS_LayerElementar* TSClass_EGIS_Map::GetLayer(int AIndex) const {
  const TSClass_EGIS_Layers* layers = EGIS_Layers();
  // Any index outside the collection gives null. GetStavixLayerByTatukLayer relies on this when
  // its search answers -1.
  return layers && AIndex >= 0 && AIndex < layers->Count() ? layers->Layer(AIndex) : nullptr;
}

TSClass_EGIS_LayerElementar* TSClass_EGIS_Map::GetStavixLayer(StringView AName) const {
  const TSClass_EGIS_Layers* layers = EGIS_Layers();
  if (!layers) return nullptr;
  // The name is resolved by the collection, and an item that is no layer gives null.
  return dynamic_cast<TSClass_EGIS_LayerElementar*>(layers->CollectionClassItemByName(AName, true));
}

TSClass_EGIS_LayerElementar* TSClass_EGIS_Map::GetStavixLayerVector(StringView AName) const {
  const TSClass_EGIS_Layers* layers = EGIS_Layers();
  if (!layers) return nullptr;
  // Compares display names and looks at vector layers only. When two layers share a name, the
  // first one found wins.
  for (TSClass_EGIS_LayerElementar* l : layers->VectorLayers())
    if (SameText(l->DisplayName(), AName)) return l;
  return nullptr;
}

int TSClass_EGIS_Map::GetStavixLayerIndexByTatukLayer(const gk::GkLayer* ASearchLayer) const {
  const TSClass_EGIS_Layers* layers = EGIS_Layers();
  // The null test matters: a layer that has no kit layer would otherwise match a null search
  // pointer, and the map would seem to have an active layer when none is set.
  if (!layers || !ASearchLayer) return -1;
  for (int i = 0; i < layers->Count(); ++i)
    if (const TSClass_EGIS_LayerElementar* l = layers->Layer(i); l && l->TatukLayer() == ASearchLayer) return i;
  return -1;
}

TSClass_EGIS_LayerElementar* TSClass_EGIS_Map::GetStavixLayerByTatukLayer(const gk::GkLayer* ASearchLayer) const {
  return GetLayer(GetStavixLayerIndexByTatukLayer(ASearchLayer));
}

TSClass_EGIS_LayerElementarVector* TSClass_EGIS_Map::ActiveStavixLayerVector() const {
  TSClass_EGIS_LayerElementar* layer = ActiveStavixLayer();
  return layer && layer->IsVectorLayer() ? dynamic_cast<TSClass_EGIS_LayerElementarVector*>(layer) : nullptr;
}

void TSClass_EGIS_Map::SetActiveTatukLayer(gk::GkLayer* ALayer) {
  // Assigned before the event, so a handler that asks for the active layer gets the new one. The
  // event also fires when the same layer is set again.
  FActiveLayer = ALayer;
  if (OnMapActiveLayerChanged) OnMapActiveLayerChanged(this);
}

// ----------------------------------------------------------------------------- database and document

TPJO_Database* TSClass_EGIS_Map::DataBase() const {
  // A document takes precedence even when its own database is null; FCurrentDB is consulted only
  // when no document is set.
  return FCurrentMapADC ? FCurrentMapADC->ADC_DB : FCurrentDB;
}

TSDODatabase* TSClass_EGIS_Map::MapDatabase() const { return DataBase(); }

bool TSClass_EGIS_Map::IsReadOnly() const { return FCurrentMapADC ? FCurrentMapADC->IsReadOnly() : true; }

String TSClass_EGIS_Map::GetParentProjectID() const {
  // Empty without a document, even when a current database is set.
  return FCurrentMapADC ? FCurrentMapADC->GetStavixProjectID() : String();
}

// ----------------------------------------------------------------------------- registration

void AddEGISMapClasses() {
  // One call also registers the search and topology classes and the display services, so a program
  // that calls this needs no separate calls for them.
  AddImplementedClass(TSClass_EGIS_Map::StaticClassInfo());
  AddEGISMapSearchClasses();
  AddEGISTopologyClasses();
  AddEGISMapDisplayServices();
}

}  // namespace stavix
