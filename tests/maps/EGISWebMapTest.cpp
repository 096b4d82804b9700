// Web-map production: the template tag scanner, the page and script made
// from a map's template (read back by tidy and as exact text) and the
// GeoJSON of a query layer (read back by a JSON parser and by OGR).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "GKTestSupport.h"
#include "MapsTestSupport.h"
#include "core/EStavixError.h"
#include "maps/GK_VectorLayer.h"
#include "maps/Stavix_NetUtils.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGISQueryLayer.h"
#include "maps/TS_EGIS_Map.h"
#include "model/TS_SQQuery.h"
#include "objectmanager/TS_FavouredLayouts.h"
#include "objectmanager/TS_FavouredQueryLayouts.h"
#include "platform/ChildProcess.h"
#include "queries/TS_SQQuery.h"

using namespace stavix;
using namespace stavix::mapstest;

namespace {

// Renders a map's web page, script and query-layer GeoJSON into a temporary folder and checks the
// results, down to line breaks and link escaping. The two texts here are the templates: the
// fixture stores them in a template object, the map replaces their tags, and the tests find the
// files through the returned list, in the order page, script and, with a query layer, GeoJSON. The
// first tests call the tag scanner and the encoders directly, without a map. Settings, layers and
// layouts have to be in place before WEBMAP_ProduceAll runs.
const String kPage =
    u"<!DOCTYPE html>\n<html><head><title>Site map</title>\n<#StavixWebMap ID=MapScript>\n</head>\n"
    u"<body><div id=\"map\"></div><p><a href=\"<#StavixWebMap ID=LinkLayout>\">Log</a></p></body></html>\n";
// The tags differ in letter case and quoting, which must not matter. The last line holds an
// unknown ID and a foreign tag name; both vanish and leave an empty line.
const String kScript =
    u"<#StavixWebMap ID=BaseMapLayer>\nvar center = [<#stavixwebmap id=mapcenter>];\n"
    u"var source = '<#StavixWebMap ID=\"VectorLayerSource\">';\n<#StavixWebMap ID=Legend><#Other ID=MapCenter>\n";

std::string ReadUtf8(const String& file) {
  // Binary mode keeps the carriage returns that the exact comparisons count on. A file that cannot
  // be opened gives an empty text.
  std::ifstream in(ToUtf8(file), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  // Strips a UTF-8 byte order mark, so that comparisons from the first character work with or
  // without one.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return text;
}

// tidy's exit code: 0 clean, 1 warnings, 2 errors.
int Tidy(const String& file, std::string& report) {
  platform::TChildProcessRequest r;
  r.Program = "/usr/bin/tidy";
  r.Arguments = {"-q", "-e", ToUtf8(file)};
  const auto res = platform::RunChildProcess(r);
  report = res.ErrorOutput + res.Output;
  return res.ExitCode;
}

TEST(WebMapTags, TheScannerReplacesEveryTagAndKeepsTheRest) {
  // The handler answers "[name|p1=v1|...]" for tags named T, nothing else.
  const TStavixTagHandler echo = [](StringView name, const std::vector<TStavixTagParam>& params, String& text) {
    // Returning false marks a tag as unknown. The scanner then puts nothing in its place, which is
    // how the row with the Other tag ends up as xyz.
    if (!SameText(name, u"T")) return false;
    // Uses the name as the scanner passed it on: a tag written with a small t gives [t|...], so
    // the match ignores case but the spelling survives.
    text = u"[" + String(name);
    for (const auto& p : params) text += u"|" + p.Name + u"=" + p.Value;
    text += u"]";
    return true;
  };
  struct Case {
    // A tag counts once its closing bracket is found outside quotes. In the row with the unclosed
    // quote, the quote runs to the end of the text, so the second tag is swallowed too and the
    // input comes back unchanged.
    String in, out;
  } cases[] = {
      {u"plain", u"plain"},
      {u"a<#T ID=x>b", u"a[T|ID=x]b"},
      {u"<#t ID=\"two words\" B=2>", u"[t|ID=two words|B=2]"},
      {u"<#T ID=\"a>b\">", u"[T|ID=a>b]"},
      {u"x<#Other ID=1>y<#>z", u"xyz"},
      {u"<#T\r\n  ID=1\t>", u"[T|ID=1]"},
      {u"keep <# unclosed", u"keep <# unclosed"},
      {u"<#T ID=\"open>and <#T ID=1>", u"<#T ID=\"open>and <#T ID=1>"},
      {u"<#T A=1><#T B=2> <#T", u"[T|A=1][T|B=2] <#T"},
      {u"< #T> <T> #T>", u"< #T> <T> #T>"},
  };
  for (const auto& c : cases) EXPECT_EQ(StavixReplaceTemplateTags(c.in, echo), c.out) << ToUtf8(c.in);

  String many = u"<#T";
  // Adds P0 to P64, which makes 65 parameters, one above the limit of 64.
  for (int i = 0; i < 65; ++i) many += u" P" + IntToStr(i) + u"=1";
  EXPECT_THROW(StavixReplaceTemplateTags(many + u">", echo), EStavixError) << "more than 64 parameters";
  EXPECT_THROW(StavixReplaceTemplateTags(String(TStavixPageProducer::kMaxTemplateChars + 1, u'x'), echo),
               EStavixError);
}

TEST(WebMapTags, URLValuesAreEncodedAndHTMLEscaped) {
  // The encoder works on UTF-8 bytes, so ä becomes the two escapes %C3%A4. A space becomes %20 and
  // not a plus sign, and the slash is escaped as well.
  EXPECT_EQ(StavixURLEncode(u"Demo Site&ä/x.js"), u"Demo%20Site%26%C3%A4%2Fx.js");
  EXPECT_EQ(StavixHTMLEscape(u"a&b<c>\"'"), u"a&amp;b&lt;c&gt;&quot;&#39;");
}

class EGISWebMap : public ::testing::Test {
 protected:
  // Leaves a map with a template and one shape layer but no query layer; tests that need the
  // GeoJSON call AddQueryLayer themselves.
  void SetUp() override {
    EnsureMapClasses();
    map_ = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
    map_->GetMapSettings()->SetCoordDisplayDecimals(2);
    auto tmpl = TS_Stavix::CreateRoot<TSClass_WebMap_Template>();
    tmpl->WebMap_MasterPage()->SetHTML(kPage);
    tmpl->WebMap_MapScript()->SetJavaScript(kScript);
    map_->SetWEBMAP_Template(std::move(tmpl));
    // a shape layer over x 0..100, y 0..50
    auto* shp = static_cast<TSClass_EGIS_LayerADC*>(
        map_->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerADC::StaticClassInfo()));
    shp->SetDisplayName(u"Site");
    shp->LayerBasic()->SetLayerType(lt_SHP);
    auto kit = std::make_unique<gk::GkVectorLayer>();
    kit->AddShape({gk::GkShapeKind::Polygon, {{{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}}}});
    // The extent must be recalculated once the shape is in. Its middle, (0+100)/2 and (0+50)/2, is
    // the map centre the tests expect, written as 50.00,25.00 because of the two decimals set
    // above.
    kit->RecalcExtent();
    shp->SetTatukLayer(std::move(kit));
  }

  // A query layer with three boreholes (one without an EPSG code) and the
  // result columns of the demo query.
  TSClass_EGIS_LayerQuery* AddQueryLayer(bool withStartLayout) {
    auto* q = static_cast<TSClass_EGIS_LayerQuery*>(
        map_->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerQuery::StaticClassInfo()));
    q->SetDisplayName(u"Boreholes");
    auto kit = std::make_unique<gk::GkVectorLayer>();
    kit->SetName(u"Boreholes");
    // The names carry a table prefix, which the GeoJSON drops: LOC.INVID comes out as INVID.
    for (const char16_t* f : {u"LOC.INVID", u"LOC.XCOORD", u"LOC.YCOORD", u"LOCREG.EPSG", u"LOCREG.SHORTNAME"})
      kit->AddField(f, gk::GkFieldType::String, 40, 0);
    struct Hole {
      const char16_t* name;
      double x, y;
      // BX has an empty code and is left out of the GeoJSON, so three shapes give two features.
      const char16_t* epsg;
    } holes[] = {{u"B1", 10, 10, u"31467"}, {u"B2", 20, 30, u"31467"}, {u"BX", 30, 20, u""}};
    for (const auto& h : holes) {
      gk::GkShape& s = kit->AddShape({gk::GkShapeKind::Point, {{{h.x, h.y, 0}}}});
      s.SetField(u"LOC.INVID", Variant::FromString(String(h.name) + u"INV"));
      s.SetField(u"LOC.XCOORD", Variant::FromString(IntToStr(int64_t(h.x))));
      s.SetField(u"LOC.YCOORD", Variant::FromString(IntToStr(int64_t(h.y))));
      s.SetField(u"LOCREG.EPSG", Variant::FromString(h.epsg));
      s.SetField(u"LOCREG.SHORTNAME", Variant::FromString(h.name));
    }
    kit->RecalcExtent();
    q->SetTatukLayer(std::move(kit));
    if (withStartLayout) {
      TSClass_FavouredLayouts* results = q->SQQuery()->FavouredQueryLayouts()->ResultLayouts();
      // Probe is added first but not flagged, and the page links to Log, so the flag decides and
      // not the order.
      results->AddLayout(u"/srv/web/Probe.slo", u"Probe", false);
      results->AddLayout(u"/srv/web/Log.slo", u"Log", true);
    }
    return q;
  }

  gk::test::GkTempDir dir_;
  StavixPtr<TSClass_EGIS_Map> map_;
};

TEST_F(EGISWebMap, WithoutATemplateNothingIsWritten) {
  map_->SetWEBMAP_Template(nullptr);
  // The list starts with an entry so that an untouched list can be told from a cleared one.
  std::vector<String> files{u"kept"};
  map_->WEBMAP_ProduceAll(FromUtf8(dir_.Path().string()), u"http://h", u"Demo", files);
  EXPECT_EQ(files, std::vector<String>{u"kept"});
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));
}

TEST_F(EGISWebMap, WithoutQueryLayersThePageAndScriptAreWritten) {
  std::vector<String> files;
  map_->WEBMAP_ProduceAll(FromUtf8(dir_.Path().string()), u"http://host:8080", u"Demo Site", files);
  ASSERT_EQ(files.size(), 2u);
  const std::regex page(".*/STAVIX_[0-9A-F]{32}\\.html"), script(".*/STAVIX_[0-9A-F]{32}\\.js");
  EXPECT_TRUE(std::regex_match(ToUtf8(files[0]), page)) << ToUtf8(files[0]);
  EXPECT_TRUE(std::regex_match(ToUtf8(files[1]), script)) << ToUtf8(files[1]);
  const std::string scriptName = std::filesystem::path(ToUtf8(files[1])).filename().string();

  // The template's bare line feeds come out as CR LF. The source is empty because no layer
  // produced a GeoJSON file, and the last line is empty because both its tags give nothing.
  EXPECT_EQ(ReadUtf8(files[1]),
            "var BaseMapLayer = new ol.layer.Tile({source: new ol.source.OSM()});\r\n"
            "var center = [50.00,25.00];\r\n"
            "var source = '';\r\n\r\n");
  const std::string html = ReadUtf8(files[0]);
  // Two encodings meet here: the site name is URL-encoded, and the finished address is then
  // HTML-escaped, which changes the ampersand between the parameters.
  EXPECT_NE(html.find("<script src=\"http://host:8080/getportalfile?WEBSITE=Demo%20Site&amp;FILE=" + scriptName +
                      "\" type=\"text/javascript\"></script>\r\n</head>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<a href=\"\">Log</a>"), std::string::npos) << "no link layout: the tag gives nothing";
  std::string report;
  EXPECT_LE(Tidy(files[0], report), 1) << report << html;
}

TEST_F(EGISWebMap, TheSatelliteBaseMapAndTheStartLayoutGoIntoTheScriptAndPage) {
  map_->GetMapSettings()->WebMapSettings()->SetBaseMapType(bmt_Sat);
  AddQueryLayer(true);
  std::vector<String> files;
  map_->WEBMAP_ProduceAll(FromUtf8(dir_.Path().string()), u"http://h", u"A&B", files);
  ASSERT_EQ(files.size(), 3u);
  const std::string script = ReadUtf8(files[1]);
  EXPECT_EQ(script.substr(0, script.find('\r')),
            "var BaseMapLayer = new ol.layer.Tile({source: new ol.source.MapQuest({layer: 'sat'})});");
  const std::string json = std::filesystem::path(ToUtf8(files[2])).filename().string();
  // In the script the same kind of address keeps its plain ampersand between parameters, while the
  // one inside the site name A&B becomes %26 and so cannot end the value.
  EXPECT_NE(script.find("var source = 'http://h/getportalfile?WEBSITE=A%26B&FILE=" + json + "';"), std::string::npos)
      << script;
  const std::string html = ReadUtf8(files[0]);
  EXPECT_NE(html.find("<a href=\"http://h/getportalpage?WEBSITE=A%26B&amp;LAYOUT=Log&amp;ObjectID=\">"),
            std::string::npos)
      << html;
  std::string report;
  EXPECT_LE(Tidy(files[0], report), 1) << report << html;
}

// Reads the file twice, with a JSON parser for the property names and with OGR for what a GIS
// reader makes of it, and then checks the map's own layer for side effects.
TEST_F(EGISWebMap, TheGeoJSONHoldsTheObjectsWithEPSGWithoutCoordinateFieldsAndTheLayerKeepsItsOwn) {
  TSClass_EGIS_LayerQuery* q = AddQueryLayer(false);
  std::vector<String> files;
  map_->WEBMAP_ProduceAll(FromUtf8(dir_.Path().string()), u"http://h", u"Demo", files);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_TRUE(std::regex_match(ToUtf8(files[2]), std::regex(".*/STAVIX_[0-9A-F]{32}\\.json")));
  EXPECT_EQ(q->WEBMAP_JSONFile, files[2]);

  const nlohmann::json doc = nlohmann::json::parse(ReadUtf8(files[2]));
  ASSERT_EQ(doc.at("features").size(), 2u);
  const auto& props = doc["features"][0]["properties"];
  EXPECT_EQ(props.at("SHORTNAME"), "B1");
  EXPECT_EQ(props.at("INVID"), "B1INV");
  for (const char* gone : {"XCOORD", "YCOORD", "EPSG", "LOC.XCOORD", "LOCREG.EPSG"})
    EXPECT_FALSE(props.contains(gone)) << gone;

  const auto rows = gk::test::ReadFeaturesWithOgr(ToUtf8(files[2]));
  ASSERT_EQ(rows.size(), 3u) << "a header and two features";
  EXPECT_EQ(rows[0], (std::vector<std::string>{"WKT", "INVID", "SHORTNAME"}));
  // Row 0 is the header, so row 2 is the second feature; column 2 is SHORTNAME, after WKT and
  // INVID.
  EXPECT_EQ(rows[2][2], "B2");

  const gk::GkVectorLayer* kit = q->TatukVectorLayer();
  EXPECT_EQ(kit->ShapeCount(), 3u) << "the map's layer keeps its shapes";
  EXPECT_GE(kit->FindField(u"LOC.XCOORD"), 0) << "and its fields";
  EXPECT_GE(kit->FindField(u"LOCREG.EPSG"), 0);
}

// Calls the map's tag handler directly, because a refused tag and an empty replacement look the
// same in a produced page.
TEST_F(EGISWebMap, TagsAreHandledInAnyCaseAndUnknownIDsGiveNothing) {
  TStavixPageProducer producer;
  producer.SetSetting(u"Service", u"http://h");
  producer.SetSetting(u"WEBSITE", u"Demo");
  struct Case {
    String tag, id;
    bool handled;
    String text;
  } cases[] = {
      {u"STAVIXWEBMAP", u"mapcenter", true, u"50.00,25.00"},
      {u"StavixWebMap", u"Legend", false, u""},
      {u"StavixWebMap", u"", false, u""},
      {u"WebMap", u"MapCenter", false, u""},
      {u"stavixwebmap", u"VECTORLAYERSOURCE", false, u""},  // no JSON file
  };
  for (const auto& c : cases) {
    String text;
    EXPECT_EQ(map_->WEBMAP_HTMLTag(producer, c.tag, {{u"id", c.id}}, text), c.handled) << ToUtf8(c.tag + c.id);
    EXPECT_EQ(text, c.text);
  }
}

}  // namespace
