#include "maps/TS_EGISDocumentLayers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "maps/GK_FileLayer.h"
#include "maps/GK_VectorLayer.h"
#include "maps/GK_WebLayer.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

String EGIS_SpecialParamValue(StringView paramString, StringView name) {
  size_t start = 0;
  while (start <= paramString.size()) {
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
  if (paramString.empty()) return std::nullopt;
  const auto number = [paramString](const char16_t* name) {
    String text = Ext_Str::Trim(EGIS_SpecialParamValue(paramString, name));
    for (char16_t& c : text)
      if (c == u',') c = u'.';
    bool ok = false;
    const double v = Ext_Str::TextToFloatCheck(text, ok);
    return ok && std::isfinite(v) ? v : 0.0;
  };
  return TEGISExtent{number(u"XMIN"), number(u"YMIN"), number(u"XMAX"), number(u"YMAX")};
}

void EGIS_CheckDocumentIDForMapVersion(int mapVersion, uint32_t documentID) {
  if (mapVersion < kEGISMapStreamVersion && documentID > 65535)
    throw EStavixError::CreateResFmt(kEGISMsgMapVersionTooOld,
                                     {IntToStr(mapVersion), IntToStr(kEGISMapStreamVersion)});
}

void EGIS_CheckTableLayerConnection(StringView paramString) {
  // The desktop database engine's connections ("Provider=...;Data Source=<file>")
  // have no driver here. The connection text is never spliced into another one.
  const String ado = UpperCaseAscii(EGIS_SpecialParamValue(paramString, u"ADO"));
  if (ado.find(u"DATA SOURCE=") != String::npos)
    throw EStavixError::CreateStr(u"The connection kind \"Data Source=\" of table layers is not supported.");
  throw EStavixError::CreateStr(u"Table layers need a connection of the kind \"Data Source=\", which is not supported.");
}

bool EGIS_SectionBufferCurrent(double bufferedTimeStamp, double documentDate) {
  constexpr double msPerDay = 86400000.0;
  return std::llround(bufferedTimeStamp * msPerDay) == std::llround(documentDate * msPerDay);
}

TEGISShortLineReport EGIS_ShortSectionLineReport(int referenceCount, StringView documentName) {
  TEGISShortLineReport report;
  report.ToErrorList = referenceCount < 2;
  report.Text = report.ToErrorList ? GetMessage(kEGISMsgNoUsableSectionLine)
                                   : String(documentName) + u": " + GetMessage(kEGISMsgNoUsableSectionLine);
  return report;
}

namespace {

// The service address of a web-map document: its "URL=" line (an internet
// shortcut file, read up to 64 KiB), or the name itself.
String WebMapAddress(const String& fileName) {
  const std::filesystem::path path(ToUtf8(fileName));
  std::error_code ec;
  if (!gk::GkIsLocalFileName(fileName) || !std::filesystem::is_regular_file(path, ec)) return fileName;
  std::ifstream in(path, std::ios::binary);
  std::string text(64 * 1024, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(size_t(in.gcount()));
  const String address = Ext_Str::Trim(EGIS_SpecialParamValue(FromUtf8(text), u"URL"));
  if (address.empty()) throw gk::GkError("The web-map document " + ToUtf8(fileName) + " holds no URL line.");
  return address;
}

}  // namespace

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
      if (!specialParams.empty()) web->ServiceLayers().push_back(specialParams);
      layer = std::move(web);
      break;
    }
    case lt_TMS:
      layer = std::make_unique<gk::GkWebLayer>(gk::GkLayerKind::TMS, specialParams);
      break;
    case lt_MDB:
      EGIS_CheckTableLayerConnection(specialParams);
      break;
    default:
      break;
  }
  if (!layer) throw gk::GkError("The layer kind of " + ToUtf8(displayName) + " has no driver here.");
  layer->SetName(displayName);
  if (layer->IsVector()) static_cast<gk::GkVectorLayer&>(*layer).SetUseSpatialIndex(false);
  if (kind == lt_PNG) {
    if (const std::optional<TEGISExtent> e = EGIS_SpecialParamsExtent(specialParams))
      layer->SetExtent({e->XMin, e->YMin, e->XMax, e->YMax});
  }
  return layer;
}

STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_SpecialParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_LayerADC, TSClass_EGIS_LayerElementarVector)

void AddEGISDocumentLayerClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_EGIS_SpecialParams::StaticClassInfo());
    AddImplementedClass(TSClass_EGIS_LayerADC::StaticClassInfo());
  });
}

void TSClass_EGIS_SpecialParams::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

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
  FFileName.clear();
  FDisplayOptions.clear();
}

void TSClass_EGIS_LayerADC::SetDefaults() {
  inherited::SetDefaults();
  if (MapVersion < kEGISMapStreamVersion) SetADC_ID(LegacyDocumentID());
}

bool TSClass_EGIS_LayerADC::PrepareDocumentFile() {
  FErrorStack.clear();
  EGIS_CheckDocumentIDForMapVersion(MapVersion, ADC_ID());
  if (!FFileName.empty()) return true;
  // PENDING(documents): the document's local file is prepared from the map's
  // document archive once documents are built; until then a layer opens
  // the file it was given and reports any other as not found.
  FErrorStack.push_back(MsgLoadError());
  FErrorStack.push_back(GetMessageFmt(kEGISMsgDocumentNotFound, {int(ADC_ID())}));
  DoLayerLoaded(this);
  return false;
}

void TSClass_EGIS_LayerADC::DoBuildLayer(TEGIS_LoadMode loadMode) {
  // Layers open in the calling thread: a kit layer belongs to one thread.
  (void)loadMode;
  const TEGISLayerType kind = LayerType();
  if (kind == lt_StavixQuery || kind == lt_StavixSGF || kind > lt_PNG) return;
  if (kind != lt_TMS && kind != lt_MDB && !PrepareDocumentFile()) return;
  FErrorStack.clear();
  try {
    std::unique_ptr<gk::GkLayer> layer =
        EGIS_OpenDocumentLayer(kind, FFileName, DisplayName(), SpecialParams()->ParamString());
    SetTatukLayer(std::move(layer));
    if (IEGISMapHost* map = GISView(); map && map->HasGISView()) map->AddLayerToViewer(ReleaseTatukLayer());
  } catch (const std::exception& e) {
    ForgetTatukLayer();
    FErrorStack.push_back(MsgLoadError());
    FErrorStack.push_back(ExceptionMessage(e));
  }
  DoLayerLoaded(this);
}

void TSClass_EGIS_LayerADC::GetLayerParamsFromGIS() {
  inherited::GetLayerParamsFromGIS();
  if (TatukLayer()) SetEPSGCode(uint32_t(std::max<int32_t>(0, TatukLayer()->CS().EPSG())));
}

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
  if (shape->Selected() && !id.empty()) {
    if (at == ids.end()) ids.push_back(id);
  } else if (at != ids.end()) {
    ids.erase(at);
  }
}

}  // namespace stavix
