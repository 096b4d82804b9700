/*
 * Builds map layers from the project's documents and from the section lines of cross-section
 * documents. A document layer resolves its id to a file, opens that file as a kit layer, on a
 * worker thread if asked, and hands the result to the viewer on the owner thread. The
 * cross-section layer works in the calling thread and redraws the points stored in its references
 * while the document's date is unchanged. Both collect problems in FErrorStack as a load-error
 * line followed by the reason and report through DoLayerLoaded. The free functions at the top read
 * "NAME=value" parameter lines and make the small decisions the layers rely on.
 */
#include "maps/TS_EGISDocumentLayers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/OwnerThreadExecutor.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "maps/GK_FileLayer.h"
#include "maps/TS_EGISConverter.h"
#include "maps/TS_EGISLayerConfig.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_Section.h"
#include "maps/TS_SectionParams.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"
#include "maps/GK_VectorLayer.h"
#include "maps/GK_WebLayer.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

// The first line with the name wins, and its value is everything after the first "=", untrimmed:
// "ADO=Provider=X" gives "Provider=X". Callers trim where they need to. An unknown name and an
// empty value both give an empty text.
String EGIS_SpecialParamValue(StringView paramString, StringView name) {
  size_t start = 0;
  while (start <= paramString.size()) {
    // Either line-end character ends a line, so "\r\n" yields an extra empty line, which has no
    // "=" and is passed over.
    size_t end = paramString.find_first_of(u"\r\n", start);
    if (end == StringView::npos) end = paramString.size();
    const StringView line = paramString.substr(start, end - start);
    const size_t eq = line.find(u'=');
    if (eq != StringView::npos && SameText(Ext_Str::Trim(line.substr(0, eq)), name))
      return String(line.substr(eq + 1));
    if (end == paramString.size()) break;
    start = end + 1;
  }
  return String();
}

std::optional<TEGISExtent> EGIS_SpecialParamsExtent(StringView paramString) {
  // Only an empty text means "no extent". Any other text gives one, with 0 for each bound that is
  // missing or unreadable: "XMIN=1,5" alone gives 1.5, 0, 0, 0.
  if (paramString.empty()) return std::nullopt;
  const auto number = [paramString](const char16_t* name) {
    String text = Ext_Str::Trim(EGIS_SpecialParamValue(paramString, name));
    // A decimal comma is accepted by turning it into a point before the conversion.
    for (char16_t& c : text)
      if (c == u',') c = u'.';
    bool ok = false;
    const double v = Ext_Str::TextToFloatCheck(text, ok);
    return ok && std::isfinite(v) ? v : 0.0;
  };
  TEGISExtent e;
  e.XMin = number(u"XMIN");
  e.YMin = number(u"YMIN");
  e.XMax = number(u"XMAX");
  e.YMax = number(u"YMAX");
  return e;
}

void EGIS_CheckDocumentIDForMapVersion(int mapVersion, uint32_t documentID) {
  // 65535 is the largest id that fits 16 bits. In a map older than the stream version, 65535 still
  // passes and 65536 raises the error.
  if (mapVersion < kEGISMapStreamVersion && documentID > 65535)
    throw EStavixError::CreateResFmt(kEGISMsgMapVersionTooOld,
                                     {IntToStr(mapVersion), IntToStr(kEGISMapStreamVersion)});
}

// Both paths end in an exception, so this never returns normally; the parameter text only decides
// which message is raised.
void EGIS_CheckTableLayerConnection(StringView paramString) {
  // The desktop database engine's connections ("Provider=...;Data Source=<file>")
  // have no driver here. The connection text is never spliced into another one.
  const String ado = UpperCaseAscii(EGIS_SpecialParamValue(paramString, u"ADO"));
  if (ado.find(u"DATA SOURCE=") != String::npos)
    throw EStavixError::CreateStr(u"The connection kind \"Data Source=\" of table layers is not supported.");
  throw EStavixError::CreateStr(u"Table layers need a connection of the kind \"Data Source=\", which is not supported.");
}

// Dates are day counts with fractions, and comparing whole milliseconds absorbs tiny differences
// in the stored doubles. Half a day is 43200000 ms. The test is for equality, so a document whose
// date moved backwards also counts as changed.
bool EGIS_SectionBufferCurrent(double bufferedTimeStamp, double documentDate) {
  constexpr double msPerDay = 86400000.0;
  return std::llround(bufferedTimeStamp * msPerDay) == std::llround(documentDate * msPerDay);
}

TEGISShortLineReport EGIS_ShortSectionLineReport(int referenceCount, StringView documentName) {
  TEGISShortLineReport report;
  // With one reference the layer has nothing else to show, so the missing line is an error of the
  // layer. With two or more it is a message that starts with the document's name, so the user can
  // tell which one is meant.
  report.ToErrorList = referenceCount < 2;
  report.Text = report.ToErrorList ? GetMessage(kEGISMsgNoUsableSectionLine)
                                   : String(documentName) + u": " + GetMessage(kEGISMsgNoUsableSectionLine);
  return report;
}

std::optional<uint32_t> EGIS_MappedDocumentID(const std::vector<String>& adcIDMap, uint32_t adcID) {
  // The left side is compared as text with the plain decimal id: "12=70001" maps 12 to 70001, but
  // "012=70001" does not. The first line with the id decides, even when its right side is
  // unusable.
  const String key = IntToStr(int64_t(adcID));
  for (const String& line : adcIDMap) {
    const size_t eq = line.find(u'=');
    if (eq == String::npos || Ext_Str::Trim(line.substr(0, eq)) != key) continue;
    // a new id is a decimal number that fits 32 bits; anything else maps nothing
    const String text = Ext_Str::Trim(line.substr(eq + 1));
    // 4294967295 has 10 digits, so a longer text cannot fit. The limit also keeps the 64-bit sum
    // below from overflowing before the range test.
    if (text.empty() || text.size() > 10) return std::nullopt;
    uint64_t mapped = 0;
    for (char16_t c : text) {
      if (c < u'0' || c > u'9') return std::nullopt;
      mapped = mapped * 10 + uint64_t(c - u'0');
    }
    if (mapped > 0xFFFFFFFFull) return std::nullopt;
    return uint32_t(mapped);
  }
  return std::nullopt;
}

String EGIS_TileServiceAddress(StringView serviceConfig) {
  // The parameters may hold a "URL=" line or be nothing but the address; in the second case the
  // whole trimmed text is used.
  const String url = Ext_Str::Trim(EGIS_SpecialParamValue(serviceConfig, u"URL"));
  return url.empty() ? Ext_Str::Trim(serviceConfig) : url;
}

namespace {

// The service address of a web-map document: its "URL=" line (an internet
// shortcut file, read up to 64 KiB), or the name itself.
String WebMapAddress(const String& fileName) {
  const std::filesystem::path path(ToUtf8(fileName));
  std::error_code ec;
  // A name that is not local, or for which no file exists, is taken to be the address itself. The
  // error_code keeps a failing file query from throwing.
  if (!gk::GkIsLocalFileName(fileName) || !std::filesystem::is_regular_file(path, ec)) return fileName;
  std::ifstream in(path, std::ios::binary);
  std::string text(64 * 1024, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  // A file shorter than the buffer ends the read early, so the text is cut to the bytes actually
  // read; otherwise zero bytes would follow the content.
  text.resize(size_t(in.gcount()));
  const String address = Ext_Str::Trim(EGIS_SpecialParamValue(FromUtf8(text), u"URL"));
  if (address.empty()) throw gk::GkError("The web-map document " + ToUtf8(fileName) + " holds no URL line.");
  return address;
}

}  // namespace

// Works from its arguments alone and touches no layer object, because the worker thread of
// TSClass_EGIS_LayerADC::DoBuildLayer calls it as well. Failures leave as exceptions, which both
// callers there turn into load errors.
std::unique_ptr<gk::GkLayer> EGIS_OpenDocumentLayer(TEGISLayerType kind, const String& fileName,
                                                    const String& displayName, const String& specialParams) {
  std::unique_ptr<gk::GkLayer> layer;
  switch (kind) {
    case lt_SHP:
    case lt_DXF:
    case lt_JPG:
    case lt_TIFF:
    case lt_GRD:
    case lt_IMG:
    case lt_CSV:
    case lt_MIF:
    case lt_KML:
    case lt_PNG:
      layer = gk::GkOpenFileLayer(fileName, displayName);
      break;
    case lt_WMS: {
      auto web = std::make_unique<gk::GkWebLayer>(gk::GkLayerKind::WMS, WebMapAddress(fileName));
      // For this kind the special parameters name the service's layer to request; the address
      // comes from the document.
      if (!specialParams.empty()) web->ServiceLayers().push_back(specialParams);
      layer = std::move(web);
      break;
    }
    case lt_TMS:
      // Here the address comes from the special parameters and fileName is not used, which is why
      // DoBuildLayer prepares no document for this kind.
      layer = std::make_unique<gk::GkWebLayer>(gk::GkLayerKind::TMS, EGIS_TileServiceAddress(specialParams));
      break;
    case lt_MDB:
      EGIS_CheckTableLayerConnection(specialParams);
      break;
    default:
      break;
  }
  // Kinds without a case above arrive here with no layer and are reported as an error instead of
  // returning null.
  if (!layer) throw gk::GkError("The layer kind of " + ToUtf8(displayName) + " has no driver here.");
  layer->SetName(displayName);
  if (layer->IsVector()) static_cast<gk::GkVectorLayer&>(*layer).SetUseSpatialIndex(false);
  // The extent is taken from the special parameters, if there are some; with empty parameters the
  // layer keeps the extent it was opened with.
  if (kind == lt_PNG) {
    if (const std::optional<TEGISExtent> e = EGIS_SpecialParamsExtent(specialParams))
      layer->SetExtent({e->XMin, e->YMin, e->XMax, e->YMax});
  }
  return layer;
}

STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_SpecialParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_LayerADC, TSClass_EGIS_LayerElementarVector)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_BufferedSectionPoints, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_CrossSectionRef, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_CrossSectionRefs, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_LayerCrossSection, TSClass_EGIS_LayerElementarVector)

void AddEGISDocumentLayerClasses() {
  // Registration happens once per process however often, and from however many threads, this is
  // called.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_EGIS_SpecialParams::StaticClassInfo());
    AddImplementedClass(TSClass_EGIS_LayerADC::StaticClassInfo());
    AddImplementedClass(TSClass_EGIS_BufferedSectionPoints::StaticClassInfo());
    AddImplementedClass(TSClass_CrossSectionRef::StaticClassInfo());
    AddImplementedClass(TSClass_CrossSectionRefs::StaticClassInfo());
    AddImplementedClass(TSClass_EGIS_LayerCrossSection::StaticClassInfo());
  });
}

void TSClass_EGIS_SpecialParams::InitProperties() {
  inherited::InitProperties();
  // ParamString and SetParamString use this same index 1, so the three must be changed together.
  InitProperty<TS_PropertyString>(1);
}

// Expands on reading what SetParamString collapsed on writing, so the stored text does not depend
// on where the root folder lies. Without a configuration both pass the text through unchanged.
String TSClass_EGIS_SpecialParams::ParamString() const {
  const String stored = GetPVString(1);
  TSClass_StavixConfig* config = StavixConfig();
  return config ? config->ExpandRootPath(stored) : stored;
}

void TSClass_EGIS_SpecialParams::SetParamString(const String& v) {
  TSClass_StavixConfig* config = StavixConfig();
  SetPVString(1, config ? config->CollapseRootPath(v) : v);
}

void TSClass_EGIS_LayerADC::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(2);
  InitStavixClass<TSClass_EGIS_SpecialParams>(3);
  InitProperty<TS_PropertyWord32>(4);
  InitProperty<TS_PropertyWord32>(5);
}

void TSClass_EGIS_LayerADC::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // An empty file name matters later: without an archive, PrepareDocumentFile takes it to mean
  // that there is no file to open and reports an error.
  FFileName.clear();
  FDisplayOptions.clear();
}

int TSClass_EGIS_LayerADC::EffectiveMapVersion() const {
  IEGISMapHost* map = GISView();
  // The version of the map the layer sits in takes precedence; the layer's own MapVersion counts
  // only while it has no map.
  return map ? map->MapInternalVersion() : MapVersion;
}

void TSClass_EGIS_LayerADC::SetDefaults() {
  inherited::SetDefaults();
  // Older maps keep the document id in a separate field, and it is copied over so that the rest of
  // the class can rely on ADC_ID alone.
  if (EffectiveMapVersion() < kEGISMapStreamVersion) SetADC_ID(LegacyDocumentID());
}

void TSClass_EGIS_LayerADC::FreeRuntimeFields() {
  if (FLoaderThread.joinable()) {
    // a load still running is abandoned: its owner-thread work still runs
    // (so the worker never waits for ever), its result is dropped
    if (FAbandoned) *FAbandoned = true;
    // The queued end notification clears FLoading, so the owner thread has to keep running its
    // queue here. Because the abandoned flag is already set, that notification returns before it
    // joins the thread or touches the layer, and the join is left to the next line.
    if (OwnerThread && OwnerThread->OnOwnerThread()) OwnerThread->RunUntil([this] { return !FLoading; });
    FLoaderThread.join();
  }
  inherited::FreeRuntimeFields();
}

void TSClass_EGIS_LayerADC::ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& changeInfo) {
  // A document that the change list does not mention keeps its id.
  if (const std::optional<uint32_t> mapped = EGIS_MappedDocumentID(changeInfo.GetADCIDMap(), ADC_ID()))
    SetADC_ID(*mapped);
}

// Each return of false has already filled the error stack and called DoLayerLoaded, so
// DoBuildLayer can simply stop. The version check is different: its exception goes straight to the
// caller.
bool TSClass_EGIS_LayerADC::PrepareDocumentFile() {
  FErrorStack.clear();
  EGIS_CheckDocumentIDForMapVersion(EffectiveMapVersion(), ADC_ID());
  IEGISMapHost* map = GISView();
  auto* db = map ? dynamic_cast<TPJO_Database*>(map->MapDatabase()) : nullptr;
  if (!db || ADC_ID() == 0) {
    // Without the map's archive (a map built in code over plain files) the
    // layer opens the file it was given; without one it reports.
    if (!FFileName.empty()) return true;
    FErrorStack.push_back(MsgLoadError());
    FErrorStack.push_back(GetMessageFmt(kEGISMsgDocumentNotFound, {int(ADC_ID())}));
    DoLayerLoaded(this);
    return false;
  }
  // The old name is cleared before the lookup, so a failure further down cannot leave the layer
  // pointing at the file of an earlier build.
  FFileName.clear();
  std::unique_ptr<TADCObject> doc;
  try {
    // An exception from the lookup is treated like a document that does not exist, and both end in
    // the same message.
    doc = db->DOCUMENTS_GetADCObjectByID(int32_t(ADC_ID()));
  } catch (const std::exception&) {
    doc.reset();
  }
  if (!doc) {
    FErrorStack.push_back(MsgLoadError());
    FErrorStack.push_back(GetMessageFmt(kEGISMsgDocumentNotFound, {int(ADC_ID())}));
    DoLayerLoaded(this);
    return false;
  }
  try {
    // a linked document is opened from the path its entry stores; a stored
    // one is written to a temporary file of the configured temporary folder
    // (removed with the program's temporary files)
    String fileName;
    db->DOCUMENTS_ADCPrepareOLE(*doc, true, fileName);
    String options;
    db->DOCUMENTS_GetEGISDocInfo(*doc, options);
    // Name and options are taken over only after both archive calls have succeeded, so a failure
    // in the second does not leave a file name without its options.
    FFileName = fileName;
    FDisplayOptions = options;
  } catch (const std::exception& e) {
    FErrorStack.push_back(MsgLoadError());
    FErrorStack.push_back(ExceptionMessage(e));
    DoLayerLoaded(this);
    return false;
  }
  return true;
}

void TSClass_EGIS_LayerADC::DoBuildLayer(TEGIS_LoadMode loadMode) {
  // a load still running finishes (and reports) before the next one starts
  if (FLoading && OwnerThread && OwnerThread->OnOwnerThread()) OwnerThread->RunUntil([this] { return !FLoading; });
  const TEGISLayerType kind = LayerType();
  // KML and MIF documents are built like the other file kinds: the map makes
  // document layers of them, and a layer left unbuilt would show nothing and
  // report nothing, so its document would silently be missing from the map.
  if (kind == lt_StavixQuery || kind == lt_StavixSGF || kind > lt_PNG) return;
  // These two kinds take their source from the special parameters and need no document file.
  if (kind != lt_TMS && kind != lt_MDB && !PrepareDocumentFile()) return;
  FErrorStack.clear();
  // The worker thread gets copies made here on the calling thread, so it does not read the layer's
  // properties while they may change.
  const String fileName = FFileName, displayName = DisplayName(), params = SpecialParams()->ParamString();
  // Without an owner-thread executor there is nowhere to queue the result, so the load then runs
  // in place whatever mode was asked for.
  if (loadMode == UseCompleteLoading || !OwnerThread) {
    std::unique_ptr<gk::GkLayer> layer;
    String error;
    // A file that cannot be opened becomes a load error of the layer and the
    // build reports as any other: a map never stops on one of its layers.
    try {
      layer = EGIS_OpenDocumentLayer(kind, fileName, displayName, params);
    } catch (const std::exception& e) {
      error = MsgLoadError() + u"\r\n" + ExceptionMessage(e);
    }
    TakeLoaderResult(std::move(layer), error);
    return;
  }
  // A std::thread that is still joinable must be joined before a new one is assigned to it;
  // otherwise the program terminates.
  if (FLoaderThread.joinable()) FLoaderThread.join();
  FLoading = true;
  // Every load gets its own flag, shared with its notification, so abandoning one load cannot
  // cancel a later one.
  FAbandoned = std::make_shared<std::atomic<bool>>(false);
  TOwnerThreadExecutor* owner = OwnerThread;
  std::shared_ptr<std::atomic<bool>> abandoned = FAbandoned;
  const String loadError = MsgLoadError();
  FLoaderThread = std::thread([this, owner, abandoned, kind, fileName, displayName, params, loadError] {
    // the kit layer is prepared and opened here; the viewer takes it on the
    // owner thread
    auto layer = std::make_shared<std::unique_ptr<gk::GkLayer>>();
    // Both results sit behind shared pointers, so they outlive the worker's stack, and the lambda
    // queued below stays copyable, which a captured unique_ptr would prevent.
    auto error = std::make_shared<String>();
    // No exception may leave a thread function, as that would end the program, so unknown types
    // are caught too and give the load-error line without a reason.
    try {
      *layer = EGIS_OpenDocumentLayer(kind, fileName, displayName, params);
    } catch (const std::exception& e) {
      *error = loadError + u"\r\n" + ExceptionMessage(e);
    } catch (...) {
      *error = loadError;
    }
    // the end notification runs on the owner thread in every case
    owner->Queue([this, layer, error, abandoned] {
      // This comes before the test for abandonment because the waits in FreeRuntimeFields and
      // DoBuildLayer both end when FLoading turns false.
      FLoading = false;
      if (*abandoned) return;
      // The worker does nothing after queuing, so this join is short. It comes before the result
      // is reported, so a load started in answer to the report finds the thread member free.
      FLoaderThread.join();
      TakeLoaderResult(std::move(*layer), *error);
    });
  });
}

void TSClass_EGIS_LayerADC::TakeLoaderResult(std::unique_ptr<gk::GkLayer> layer, const String& errorDescription) {
  if (layer) {
    SetTatukLayer(std::move(layer));
    // When the map has a viewer, ownership moves on to it; otherwise the layer stays with this
    // object.
    if (IEGISMapHost* map = GISView(); map && map->HasGISView()) map->AddLayerToViewer(ReleaseTatukLayer());
  } else {
    // A failed load also drops the layer of an earlier build, so old content is not shown as if it
    // were current.
    ForgetTatukLayer();
  }
  if (!errorDescription.empty()) {
    // the load-error line first, then the reason
    const size_t br = errorDescription.find(u"\r\n");
    // "A\r\nB" becomes the two entries A and B. Without a line break, substr takes the whole text
    // and there is no second entry.
    FErrorStack.push_back(errorDescription.substr(0, br));
    if (br != String::npos) FErrorStack.push_back(errorDescription.substr(br + 2));
  }
  DoLayerLoaded(this);
}

void TSClass_EGIS_LayerADC::AssignLayerParams() {
  TSClass_EGIS_LayerBasic* basic = LayerBasic();
  // The options stored with the document are only a starting point: a layer read from a saved map,
  // or one that already has a configuration, keeps its own. They are set before the inherited
  // method runs.
  if (!FLoadedFromStream && basic && basic->LayerConfigString().empty() && !FDisplayOptions.empty())
    basic->SetLayerConfigString(FDisplayOptions);
  if (LayerType() == lt_MDB && TatukLayer())
    TatukLayer()->SetCS(TEGISFormatConverter::GetCSByEPSG(int32_t(EPSGCode())));
  inherited::AssignLayerParams();
}

void TSClass_EGIS_LayerADC::GetLayerParamsFromGIS() {
  inherited::GetLayerParamsFromGIS();
  // The property is unsigned, so a negative code from the kit is stored as 0 instead of wrapping
  // round to a huge number.
  if (TatukLayer()) SetEPSGCode(uint32_t(std::max<int32_t>(0, TatukLayer()->CS().EPSG())));
}

// The order sets the priority: a layer with both fields identifies its objects by INVID. GIS_UID
// is the fallback and needs no such field, because ShapeSelectionChanged then uses the shape's own
// uid.
String TSClass_EGIS_LayerADC::GetObjIDFieldname() const {
  const gk::GkVectorLayer* layer = TatukVectorLayer();
  if (layer && layer->HasField(u"INVID")) return u"INVID";
  if (layer && layer->HasField(u"ADC_ID")) return u"ADC_ID";
  return u"GIS_UID";
}

void TSClass_EGIS_LayerADC::ShapeSelectionChanged(gk::GkShape* shape) {
  if (!shape) return;
  const String field = GetObjIDFieldname();
  const String id = field == u"GIS_UID" ? IntToStr(shape->Uid()) : shape->GetField(field).AsString();
  auto& ids = SelectedObjectIDsRef();
  const auto at = std::find(ids.begin(), ids.end(), id);
  // An id already listed is not added again. A deselected shape, or one with an empty id, goes to
  // the second branch, where its id is removed if it is listed.
  if (shape->Selected() && !id.empty()) {
    if (at == ids.end()) ids.push_back(id);
  } else if (at != ids.end()) {
    ids.erase(at);
  }
}

// ----------------------------------------------------------------------------- cross-section layer

void TSClass_EGIS_BufferedSectionPoints::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SectionPoints>();
}

void TSClass_EGIS_BufferedSectionPoints::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // DoBuildLayer of the cross-section layer casts the items to this class without a check, so the
  // collection must not hold another one.
  options.CollectionClass = &TSClass_SectionPoints::StaticClassInfo();
}

void TSClass_CrossSectionRef::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord32>(1);
  InitProperty<TS_PropertyDateTime>(2);
  InitStavixClass<TSClass_EGIS_BufferedSectionPoints>(3);
}

void TSClass_CrossSectionRefs::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_CrossSectionRef>();
}

void TSClass_CrossSectionRefs::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_CrossSectionRef::StaticClassInfo();
}

void TSClass_EGIS_LayerCrossSection::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_CrossSectionRefs>(3);
  InitStavixClass<TSClass_EGIS_SingleObjectMethods>(4);
  InitProperty<TS_PropertyWord32>(5);
}

void TSClass_EGIS_LayerCrossSection::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_EGIS_LayerBasic* basic = LayerBasic()) basic->SetLayerType(lt_StavixSGF);
  TSClass_EGIS_SingleObjectMethods* methods = SingleObjectMethods();
  // -1 means that no hotlink method was chosen. The first method then becomes the default together
  // with its cursor, while a stored choice is left alone.
  if (methods && methods->Count() > 0 && CurrentHotlinkMethodID() == -1)
    if (TSClass_EGIS_ObjectMethod* first = methods->Method(0)) {
      SetCurrentHotlinkMethodID(first->MethodID());
      FCurrentHotlinkCursorID = first->CursorID();
    }
}

TSClass_EGIS_SingleObjectMethods* TSClass_EGIS_LayerCrossSection::SingleObjectMethods() const {
  // The index must match the one InitProperties uses for this child.
  return GetChild<TSClass_EGIS_SingleObjectMethods>(4);
}

void TSClass_EGIS_LayerCrossSection::ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& changeInfo) {
  // The map is fetched once for all references. Only the id changes: a reference keeps its time
  // stamp and its buffered points.
  const std::vector<String> adcIDMap = changeInfo.GetADCIDMap();
  TSClass_CrossSectionRefs* refs = CrossSectionRefs();
  for (int i = 0; i < refs->Count(); ++i)
    if (TSClass_CrossSectionRef* ref = refs->Ref(i))
      if (const std::optional<uint32_t> mapped = EGIS_MappedDocumentID(adcIDMap, ref->ADCID())) ref->SetADCID(*mapped);
}

TSClass_CrossSectionRef* TSClass_EGIS_LayerCrossSection::AddDocReference(uint32_t adcID) {
  auto* ref = static_cast<TSClass_CrossSectionRef*>(
      CrossSectionRefs()->AddClassToCollection(TSClass_CrossSectionRef::StaticClassInfo()));
  ref->SetADCID(adcID);
  return ref;
}

void TSClass_EGIS_LayerCrossSection::DrawLine(const TEGISSectionLine& line, uint32_t adcID, const String& name) {
  // A layer built outside a map draws its lines as well: its kit layer is
  // its own then, and the lines are what it is built for.
  gk::GkVectorLayer* layer = TatukVectorLayer();
  // A line needs two points. The report goes to one place only: the error list for a single
  // reference, else the message handler, else the map. It is made even when there is no kit layer
  // to draw in.
  if (line.size() < 2) {
    const TEGISShortLineReport report = EGIS_ShortSectionLineReport(CrossSectionRefs()->Count(), name);
    if (report.ToErrorList)
      FErrorStack.push_back(report.Text);
    else if (OnMapMessage)
      OnMapMessage(report.Text);
    else if (IEGISMapHost* map = GISView())
      map->MapMessage(report.Text);
    return;
  }
  if (!layer) return;
  gk::GkShape& shape = layer->CreateShape(gk::GkShapeKind::Arc);
  shape.AddPart();
  for (const auto& [x, y] : line) shape.AddPoint({x, y, 0});
  // The field names must match those DoBuildLayer adds to the kit layer; ShapeSelectionChanged
  // reads ADC_ID back to identify the document.
  shape.SetField(u"ADC_ID", Variant(int32_t(adcID)));
  shape.SetField(u"Name", Variant(name));
}

TEGISSectionDocumentSource EGIS_ArchiveSectionDocuments(TPJO_Database& db) {
  // Both functions keep a reference to the database, so it must outlive the returned source.
  TEGISSectionDocumentSource source;
  source.Read = [&db](uint32_t adcID) -> std::optional<TEGISSectionDocument> {
    std::unique_ptr<TADCObject> doc = db.DOCUMENTS_GetADCObjectByID(int32_t(adcID));
    // Read has three outcomes: no value for an unknown document, a document with PrepareError set
    // when its file could not be provided, or one with both file name and date. DoBuildLayer
    // treats each differently.
    if (!doc) return std::nullopt;
    TEGISSectionDocument read;
    read.Name = doc->ADC_NAME;
    try {
      db.DOCUMENTS_ADCPrepareOLE(*doc, true, read.FileName);
    } catch (const std::exception& e) {
      read.FileName.clear();
      read.PrepareError = ExceptionMessage(e);
      return read;
    }
    read.ChangeDate = doc->GetLastDate(read.FileName);
    return read;
  };
  source.SectionLines = [&db](uint32_t adcID) {
    std::vector<TEGISSectionLine> lines;
    std::unique_ptr<TADCObject> doc = db.DOCUMENTS_GetADCObjectByID(int32_t(adcID));
    // Unlike Read, a missing document is an error here, since the caller has already seen it and
    // now needs its lines.
    if (!doc) throw EStavixError::CreateResFmt(kEGISMsgDocumentNotFound, {int(adcID)});
    db.DOCUMENTS_ADCPrepare(*doc, ADCPrepareBit(TADC_PrepareOption::AdcPo_RaiseException) |
                                      ADCPrepareBit(TADC_PrepareOption::AdcPo_WithOutGraphicFirstCalc));
    const TS_Stavix* graphic = doc->PreparedObject();
    if (!graphic) return lines;
    const auto add = [&lines](const TS_Stavix* item) {
      const auto* section = item ? dynamic_cast<const TSClass_Section*>(item) : nullptr;
      const TSClass_SectionPoints* points = section ? section->SectionPoints() : nullptr;
      // Items that are absent or of another class add no line. A section whose point list is empty
      // does add an empty line, which DrawLine then reports as too short.
      if (!points) return;
      TEGISSectionLine line;
      for (int n = 0; n < points->PointCount(); ++n)
        line.emplace_back(points->Point(n)->XCoord(), points->Point(n)->YCoord());
      lines.push_back(std::move(line));
    };
    // the master section (child 8), then the further sections (child 13)
    add(graphic->GetChild(8));
    if (const auto* more = dynamic_cast<const TSClass_Sections*>(graphic->GetChild(13)))
      for (int i = 0; i < more->Count(); ++i) add(more->Section(i));
    return lines;
  };
  return source;
}

void TSClass_EGIS_LayerCrossSection::DoBuildLayer(TEGIS_LoadMode loadMode) {
  (void)loadMode;  // the build runs in the calling thread
  FErrorStack.clear();
  LoadedDocuments = 0;
  IEGISMapHost* map = GISView();
  uint32_t epsg = EPSGCode();
  // The layer's own code wins. The map's master code fills in only when the layer has none and the
  // map settings allow it; otherwise the kit layer gets no coordinate system.
  if (epsg == 0 && map && map->MapSettings() && map->MapSettings()->UseMasterEPSG())
    epsg = map->MapSettings()->EPSGCode();
  auto kit = std::make_unique<gk::GkVectorLayer>();
  kit->SetName(DisplayName());
  if (epsg) kit->SetCS(TEGISFormatConverter::GetCSByEPSG(int32_t(epsg)));
  kit->AddField(u"ADC_ID", gk::GkFieldType::Number, 0, 0);
  kit->AddField(u"Name", gk::GkFieldType::String, 250, 0);
  SetTatukLayer(std::move(kit));
  // The viewer gets the layer while it is still empty; DrawLine reaches it through
  // TatukVectorLayer afterwards.
  if (map && map->HasGISView()) map->AddLayerToViewer(ReleaseTatukLayer());

  // what the caller did not set, the map's document archive answers
  TEGISSectionDocumentSource documents = Documents;
  // The two functions are completed separately, so a caller can set Read alone and still get the
  // section lines from the archive.
  if (!documents.Read || !documents.SectionLines)
    if (auto* db = map ? dynamic_cast<TPJO_Database*>(map->MapDatabase()) : nullptr) {
      TEGISSectionDocumentSource archive = EGIS_ArchiveSectionDocuments(*db);
      if (!documents.Read) documents.Read = std::move(archive.Read);
      if (!documents.SectionLines) documents.SectionLines = std::move(archive.SectionLines);
    }
  TSClass_CrossSectionRefs* refs = CrossSectionRefs();
  for (int i = 0; i < refs->Count(); ++i) {
    TSClass_CrossSectionRef* ref = refs->Ref(i);
    std::optional<TEGISSectionDocument> doc;
    try {
      if (documents.Read) doc = documents.Read(ref->ADCID());
    } catch (const std::exception&) {
      FErrorStack.push_back(MsgLoadError());
      FErrorStack.push_back(GetMessageFmt(kEGISMsgDocumentNotFound, {int(ref->ADCID())}));
      // A document that cannot be read costs only its own lines; the loop goes on with the next
      // reference.
      continue;
    }
    // An unknown document, or the lack of a Read function, skips the reference without a message.
    if (!doc) continue;
    if (!doc->PrepareError.empty()) {
      FErrorStack.push_back(MsgLoadError());
      FErrorStack.push_back(doc->PrepareError);
      continue;
    }
    std::error_code ec;
    // A missing file ends the whole build, unlike the cases above: later references are not
    // visited, and lines drawn so far stay. An empty file name skips the test.
    if (!doc->FileName.empty() && !std::filesystem::exists(ToUtf8(doc->FileName), ec)) {
      FErrorStack.push_back(MsgLoadError());
      FErrorStack.push_back(GetMessageFmt(kEGISMsgFileMissing, {doc->FileName}));
      DoLayerLoaded(this);
      return;
    }
    TSClass_EGIS_BufferedSectionPoints* buffer = ref->BufferedSectionPoints();
    // a reference never loaded (no time stamp) loads, also for a document
    // whose change date is unknown
    if (ref->CSTimeStamp() != 0 && EGIS_SectionBufferCurrent(ref->CSTimeStamp(), doc->ChangeDate)) {
      // The document is not opened on this path, so LoadedDocuments counts only those whose lines
      // were really fetched.
      for (int k = 0; k < buffer->Count(); ++k) {
        const auto* points = static_cast<const TSClass_SectionPoints*>(buffer->At(k));
        TEGISSectionLine line;
        for (int n = 0; n < points->PointCount(); ++n)
          line.emplace_back(points->Point(n)->XCoord(), points->Point(n)->YCoord());
        DrawLine(line, ref->ADCID(), doc->Name);
      }
      continue;
    }
    // The old points go before the new ones are fetched. If fetching fails, the old time stamp
    // stays, still differs from the document's date, and the next build tries again.
    buffer->FreeAll();
    std::vector<TEGISSectionLine> lines;
    try {
      if (documents.SectionLines) lines = documents.SectionLines(ref->ADCID());
    } catch (const std::exception& e) {
      FErrorStack.push_back(MsgLoadError());
      FErrorStack.push_back(ExceptionMessage(e));
      DoLayerLoaded(this);
      return;
    }
    ++LoadedDocuments;
    for (const TEGISSectionLine& line : lines) {
      auto* points = static_cast<TSClass_SectionPoints*>(
          buffer->AddClassToCollection(TSClass_SectionPoints::StaticClassInfo()));
      // Lines too short to draw are buffered as well, so a later build from the buffer reports
      // them again.
      for (const auto& [x, y] : line) points->AddPoint(0, 0, 0, String(), x, y);
      DrawLine(line, ref->ADCID(), doc->Name);
    }
    // The stamp is set last, once all lines are buffered, because it marks the buffer as complete.
    // A change date of 0 keeps the reference loading at every build.
    ref->SetCSTimeStamp(doc->ChangeDate);
  }
  if (FObjIDFldName.empty()) FObjIDFldName = u"ADC_ID";
  // The lines were added one by one after the layer was set up, so its extent is worked out again
  // before the build is reported.
  if (gk::GkVectorLayer* layer = TatukVectorLayer()) layer->RecalcExtent();
  DoLayerLoaded(this);
}

void TSClass_EGIS_LayerCrossSection::GetLayerParamsFromGIS() {
  inherited::GetLayerParamsFromGIS();
  if (TatukLayer()) SetEPSGCode(uint32_t(std::max<int32_t>(0, TatukLayer()->CS().EPSG())));
}

void TSClass_EGIS_LayerCrossSection::ShapeSelectionChanged(gk::GkShape* shape) {
  if (!shape) return;
  // The id comes from the ADC_ID field that DrawLine filled, so the lines of one document share an
  // id and selecting several of them lists the document once.
  const String id = shape->GetField(u"ADC_ID").AsString();
  auto& ids = SelectedObjectIDsRef();
  const auto at = std::find(ids.begin(), ids.end(), id);
  if (shape->Selected()) {
    if (at == ids.end()) ids.push_back(id);
  } else if (at != ids.end()) {
    ids.erase(at);
  }
}

}  // namespace stavix
