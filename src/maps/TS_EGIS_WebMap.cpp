// Web-map production of the map document: an HTML page and a script made
// from the map's web-map template, and a GeoJSON file of the objects of a
// query layer, all written into a temporary folder that the service serves
// (getportalfile). Values put into URLs are percent-encoded; in the page
// they are HTML-escaped as well.
#include <exception>
#include <utility>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "maps/GK_MapView.h"
#include "maps/GK_VectorLayer.h"
#include "maps/Stavix_NetUtils.h"
#include "maps/TS_EGISConverter.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGISQueryLayer.h"
#include "maps/TS_EGIS_Map.h"
#include "model/TS_SQQuery.h"
#include "objectmanager/TS_FavouredLayout.h"
#include "objectmanager/TS_FavouredLayouts.h"
#include "objectmanager/TS_FavouredQueryLayouts.h"
#include "projectstore/PJO_Database.h"
#include "queries/TS_SQQuery.h"

namespace stavix {

namespace {

// StavixTagParam and SameText decide which tags are answered: the tag name is compared without
// regard to case, and the ID parameter then picks the value.
constexpr char16_t kTagName[] = u"StavixWebMap";

// Both separators count, so "C:\tmp\a.json" and "/tmp/a.json" both give "a.json"; a name without a
// separator comes back whole, and a path that ends in one gives an empty name.
String FileNameOnly(const String& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == String::npos ? path : path.substr(slash + 1);
}

// The cut is at the last dot, so "start.v2.abc" becomes "start.v2".
String WithoutExtension(const String& name) {
  const size_t dot = name.rfind(u'.');
  return dot == String::npos ? name : name.substr(0, dot);
}

// A case-sensitive search for a part of the name: "EPSG_1" counts as an EPSG field, "epsg" does
// not.
bool ContainsText(const String& text, StringView part) { return text.find(part) != String::npos; }

}  // namespace

// The map takes over the template; with none set, WEBMAP_ProduceAll writes no files at all.
void TSClass_EGIS_Map::SetWEBMAP_Template(StavixPtr<TSClass_WebMap_Template> ATemplate) {
  FWebMapTemplate = std::move(ATemplate);
}

// Answers one template tag, for the script as well as for the page. False means the tag is not
// answered here, either because it or its ID is unknown or because the setting it needs is empty;
// AReplaceText is then left as it was. The values come from the settings that WEBMAP_ProduceAll
// gives the producer before it asks for the content.
bool TSClass_EGIS_Map::WEBMAP_HTMLTag(const TStavixPageProducer& AProducer, StringView ATagString,
                                      const std::vector<TStavixTagParam>& ATagParams, String& AReplaceText) const {
  if (!SameText(ATagString, kTagName)) return false;
  const String id = StavixTagParam(ATagParams, u"ID");
  if (id.empty()) return false;
  const bool html = AProducer.ProducesHTML;
  // In the page the "&" between URL parameters has to become an entity, while in the script the
  // same URL must stay raw, or the browser would request a wrong address.
  auto out = [html](const String& text) { return html ? StavixHTMLEscape(text) : text; };
  const String service = AProducer.Setting(u"Service");
  const String site = StavixURLEncode(AProducer.Setting(u"WEBSITE"));
  if (SameText(id, u"MapScript")) {
    const String url = service + u"/getportalfile?WEBSITE=" + site + u"&FILE=" +
                       StavixURLEncode(AProducer.Setting(u"MapScript"));
    // The element ends with its closing tag: a double quote after it would
    // show as a stray character in the page.
    AReplaceText = u"<script src=\"" + out(url) + u"\" type=\"text/javascript\"></script>";
    return true;
  }
  // The setting holds the full path of the exported file; the URL carries its name alone.
  if (SameText(id, u"VectorLayerSource")) {
    const String json = AProducer.Setting(u"JSONFile");
    if (json.empty()) return false;
    AReplaceText = out(service + u"/getportalfile?WEBSITE=" + site + u"&FILE=" + StavixURLEncode(FileNameOnly(json)));
    return true;
  }
  // The replacement is a complete declaration of BaseMapLayer, so the template only has to use the
  // variable. A map without settings, like one with any type but bmt_Sat, gets the OpenStreetMap
  // tiles.
  if (SameText(id, u"BaseMapLayer")) {
    const TSClass_EGIS_MapSettings* settings = GetMapSettings();
    const bool sat = settings && settings->WebMapSettings() && settings->WebMapSettings()->BaseMapType() == bmt_Sat;
    AReplaceText = sat ? String(u"var BaseMapLayer = new ol.layer.Tile({source: new ol.source.MapQuest({layer: "
                                u"'sat'})});")
                       : String(u"var BaseMapLayer = new ol.layer.Tile({source: new ol.source.OSM()});");
    return true;
  }
  if (SameText(id, u"MapCenter")) {
    const TCoordString c = GetCenter();
    AReplaceText = c.X + u"," + c.Y;
    return true;
  }
  // The URL is left open after "ObjectID=": the id of the object has to be appended where the link
  // is used.
  if (SameText(id, u"LinkLayout")) {
    const String layout = AProducer.Setting(u"LinkLayout");
    if (layout.empty()) return false;
    AReplaceText = out(service + u"/getportalpage?WEBSITE=" + site + u"&LAYOUT=" + StavixURLEncode(layout) +
                       u"&ObjectID=");
    return true;
  }
  return false;
}

// Deletes from ALayer itself, so the caller passes a copy. The first field that is not deleted and
// has EPSG in its name decides; without such a field no shape is removed.
void TSClass_EGIS_Map::WEBMAP_RemoveShapesWithoutEPSG(gk::GkVectorLayer& ALayer) {
  int32_t epsgField = -1;
  const auto& fields = ALayer.Fields();
  for (size_t i = 0; i < fields.size(); ++i)
    if (!fields[i].Deleted && ContainsText(fields[i].Name, u"EPSG")) {
      epsgField = int32_t(i);
      break;
    }
  if (epsgField < 0) return;
  // The ids are collected first, because deleting while the loop walks Shapes() would change the
  // list under it.
  std::vector<int64_t> without;
  for (const auto& s : ALayer.Shapes())
    if (s->GetFieldByIndex(size_t(epsgField)).AsString().empty()) without.push_back(s->Uid());
  for (int64_t uid : without) ALayer.DeleteShape(uid);
}

// Writes one query layer as GeoJSON and returns the full file name, or an empty string when the
// layer has no vector data or the converter reports a failure.
String TSClass_EGIS_Map::WEBMAP_ExportLayerJSON(const String& ATempFileFolder, TSClass_EGIS_LayerQuery& ALayer) {
  String fileName = GetUniqueFileName(ATempFileFolder, u"json");
  const gk::GkVectorLayer* kit = ALayer.TatukVectorLayer();
  if (!kit) return String();
  // A copy is exported: the map's own layer keeps its shapes and fields.
  std::unique_ptr<gk::GkVectorLayer> copy = kit->CloneVector();
  // Has to come before the fields are deleted, since it reads the EPSG field that the loop below
  // takes away.
  WEBMAP_RemoveShapesWithoutEPSG(*copy);
  const auto& fields = copy->Fields();
  // The index runs on after a deletion, which relies on DeleteField leaving the entry in the list
  // with its Deleted flag set; if entries moved up, the field after a deleted one would be
  // skipped.
  for (size_t i = 0; i < fields.size(); ++i)
    if (!fields[i].Deleted && (ContainsText(fields[i].Name, u"XCOORD") || ContainsText(fields[i].Name, u"YCOORD") ||
                               ContainsText(fields[i].Name, u"EPSG")))
      copy->DeleteField(i);
  std::unique_ptr<gk::GkVectorLayer> exported = copy->CloneVector();  // without the deleted fields
  // Done on the last copy, so the shortened names reach the file but not the layer of the map.
  TEGISFormatConverter::ShortenFieldNames(*exported);
  TEGISFormatConverter converter;
  if (!converter.ExportMapLayer(*exported, kEGISExportGeoJSON, fileName)) return String();
  return fileName;
}

// Stops at the first query layer that can be exported, so one call yields at most one file. The
// name is also kept in the layer, where WEBMAP_FillSettings and WEBMAP_ProduceAll look for it.
String TSClass_EGIS_Map::WEBMAP_ExportQueryLayerJSON(const String& ATempFileFolder) {
  TSClass_EGIS_Layers* layers = EGIS_Layers();
  if (!layers) return String();
  for (TSClass_EGIS_LayerElementar* l : layers->StavixQueryLayers()) {
    auto* q = l->As<TSClass_EGIS_LayerQuery>();
    if (!q) continue;
    const String file = WEBMAP_ExportLayerJSON(ATempFileFolder, *q);
    if (!file.empty()) {
      q->WEBMAP_JSONFile = file;
      return file;
    }
  }
  return String();
}

// Collects the settings that depend on the layers. A name is kept once, compared without case, and
// a later value replaces an earlier one: with two exported layers the later one supplies JSONFile.
void TSClass_EGIS_Map::WEBMAP_FillSettings(std::vector<std::pair<String, String>>& ASettings) const {
  auto set = [&ASettings](const String& name, const String& value) {
    for (auto& [n, v] : ASettings)
      if (SameText(n, name)) {
        v = value;
        return;
      }
    ASettings.emplace_back(name, value);
  };
  TSClass_EGIS_Layers* layers = EGIS_Layers();
  if (!layers) return;
  for (TSClass_EGIS_LayerElementar* l : layers->StavixQueryLayers()) {
    auto* q = l->As<TSClass_EGIS_LayerQuery>();
    // Layers without an exported file contribute nothing, so the export has to run before this
    // method.
    if (!q || q->WEBMAP_JSONFile.empty()) continue;
    set(u"JSONFile", q->WEBMAP_JSONFile);
    // Each link of this chain may be missing; LinkLayout then stays unset and the LinkLayout tag
    // is not answered. A start layout stored as "dir\start.abc" is passed on as "start".
    const TSClass_SQQuery* query = q->SQQuery();
    const TSClass_FavouredQueryLayouts* fav = query ? query->FavouredQueryLayouts() : nullptr;
    const TSClass_FavouredLayouts* results = fav ? fav->ResultLayouts() : nullptr;
    if (results && results->Count() > 0)
      if (const TSClass_FavouredLayout* start = results->FindStartLayout())
        set(u"LinkLayout", WithoutExtension(FileNameOnly(start->FavLayoutFileName())));
  }
}

// Exports the layer data, then writes the script and the page from the same producer, and appends
// the full names of the files to ATempFileList. The export comes first because the settings are
// read from what it leaves in the layers.
void TSClass_EGIS_Map::WEBMAP_ProduceAll(const String& ATempFileFolder, const String& AServiceLink,
                                         const String& AWebSite, std::vector<String>& ATempFileList) {
  TSClass_WebMap_Template* tmpl = FWebMapTemplate.get();
  if (!tmpl) return;
  TStavixPageProducer producer;
  WEBMAP_ExportQueryLayerJSON(ATempFileFolder);
  std::vector<std::pair<String, String>> settings;
  WEBMAP_FillSettings(settings);
  for (const auto& [n, v] : settings) producer.SetSetting(n, v);

  // The name is fixed before anything is produced, because the page refers to the script by it.
  const String scriptFile = GetUniqueFileName(ATempFileFolder, u"js");
  producer.SetSetting(u"MapScript", FileNameOnly(scriptFile));
  producer.SetSetting(u"Service", AServiceLink);
  producer.SetSetting(u"WEBSITE", AWebSite);
  // The handler holds the local producer by reference and reads ProducesHTML at each call, so one
  // handler serves both documents; it must not be used after this method returns.
  producer.OnHTMLTag = [this, &producer](StringView tag, const std::vector<TStavixTagParam>& params, String& text) {
    return WEBMAP_HTMLTag(producer, tag, params, text);
  };

  // Document and mode are both set before Content() is called, since the tags are answered for the
  // mode in force. A template without a script still gets a file, so the page's reference has a
  // target.
  producer.HTMLDoc = tmpl->WebMap_MapScript() ? tmpl->WebMap_MapScript()->JavaScript() : String();
  producer.ProducesHTML = false;
  Ext_Str::SaveUTF8TextFile(scriptFile, producer.Content());

  const String pageFile = GetUniqueFileName(ATempFileFolder, u"html");
  producer.HTMLDoc = tmpl->WebMap_MasterPage() ? tmpl->WebMap_MasterPage()->HTML() : String();
  producer.ProducesHTML = true;
  Ext_Str::SaveUTF8TextFile(pageFile, producer.Content());

  // The page is the first entry this call adds, followed by the script and then the layer files.
  ATempFileList.push_back(pageFile);
  ATempFileList.push_back(scriptFile);
  if (TSClass_EGIS_Layers* layers = EGIS_Layers())
    for (TSClass_EGIS_LayerElementar* l : layers->StavixQueryLayers())
      if (auto* q = l->As<TSClass_EGIS_LayerQuery>(); q && !q->WEBMAP_JSONFile.empty())
        ATempFileList.push_back(q->WEBMAP_JSONFile);
}

// Loads template and map, produces the files and returns their full names. The database is set
// before the map settings are loaded, because the queries of the layers already run during that
// load.
std::vector<String> WEBMAP_ProduceDocument(TPJO_Database& db, const String& mapFile, const String& templateFile,
                                           const String& tempFolder, const String& serviceLink,
                                           const String& webSite) {
  auto tmpl = TS_Stavix::CreateRoot<TSClass_WebMap_Template>();
  tmpl->LoadStavixClassFromFile(ToUtf8(templateFile));
  auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  map->LoadStavixClassFromFile(ToUtf8(mapFile));
  map->SetCurrentDB(&db);
  // The query layers run their queries as the map loads, into a view of
  // its own; the map is unloaded again however the production ends.
  gk::MapView view;
  view.SetSize(800, 600);
  // Declared after the map and the view and therefore destroyed before them, so both still exist
  // while the map unloads. The exception is swallowed because one that leaves a destructor ends
  // the program.
  struct TUnload {
    TSClass_EGIS_Map& Map;
    ~TUnload() {
      try {
        Map.LoadMapSettings(nullptr, UseCompleteLoading);
      } catch (...) {
      }
    }
  } unload{*map};
  map->LoadMapSettings(&view, UseCompleteLoading);
  // a web map without the layers that failed would show less than the map
  if (map->ContainsErrorLayer())
    throw EStavixError::CreateStr(GetMessage(kEGISMsgMapLayersFailed) + u"\r\n" + map->GetMapLoadErrorsText());
  // The map owns the template from here on; tmpl is empty afterwards.
  map->SetWEBMAP_Template(std::move(tmpl));
  std::vector<String> files;
  map->WEBMAP_ProduceAll(tempFolder, serviceLink, webSite, files);
  return files;
}

}  // namespace stavix
