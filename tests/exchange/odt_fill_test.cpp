// The OpenDocument fill-in: placeholders found in content.xml and styles.xml,
// parameter values, layout pictures and texts through a counting renderer,
// text macros, the protocol, and the package written again and read back by
// libzip and libxml2.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputPropertyValue.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "exchange/ODT_OpenDocumentText.h"
#include "xml_fixture.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Answers every picture with a few bytes and every text with a fixed text,
// counting the requests it got.
struct CountingRenderer : TODTLayoutRenderer {
  std::vector<String> Images, Texts;
  Bytes ProduceImage(const String& request) override {
    Images.push_back(request);
    return Bytes{'I', 'M', 'G'};
  }
  bool ProduceText(const String& request, String& text) override {
    Texts.push_back(request);
    if (request.find(u"ElementName=missing") != String::npos) return false;
    // a layout file that is not there, named as the portal names it: by the
    // path of the request
    const size_t layout = request.find(u"LAYOUT=");
    if (request.find(u"Missing.slo") != String::npos && layout != String::npos) {
      const size_t end = request.find(u"\r\n", layout);
      throw EStavixError::CreateResFmt(3692, {request.substr(layout + 7, end - layout - 7)});
    }
    text = u"12.5 m;rest";
    return true;
  }
};

const char* kContentHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\">"
    "<office:automatic-styles><style:style style:name=\"P1\" style:family=\"paragraph\"/></office:automatic-styles>"
    "<office:body><office:text>";
const char* kContentTail = "</office:text></office:body></office:document-content>";
const char* kStylesHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles "
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:master-styles>";
const char* kStylesTail = "</office:master-styles></office:document-styles>";

class OdtFill : public test::XmlFixture {
 protected:
  // A package of the body texts (mimetype, content.xml, styles.xml, a picture).
  String MakePackage(const std::string& body, const std::string& stylesBody = std::string()) {
    const fs::path file = dir_ / "web" / "template.odt";
    fs::create_directories(file.parent_path());
    int error = 0;
    zip_t* z = zip_open(file.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    auto add = [&](const char* name, const std::string& data) {
      char* copy = static_cast<char*>(std::malloc(data.size() + 1));
      std::memcpy(copy, data.data(), data.size());
      zip_file_add(z, name, zip_source_buffer(z, copy, data.size(), 1), 0);
    };
    add("mimetype", "application/vnd.oasis.opendocument.text");
    add("content.xml", kContentHead + body + kContentTail);
    add("styles.xml", kStylesHead + stylesBody + kStylesTail);
    add("Pictures/log.gif", "old");
    add("Pictures/log.png", "old");
    zip_close(z);
    return FromUtf8(file.string());
  }
  static std::string Para(const std::string& text) { return "<text:p text:style-name=\"P1\">" + text + "</text:p>"; }
  static bool WellFormed(const std::string& xml) {
    xmlDoc* doc = xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (doc) xmlFreeDoc(doc);
    return doc != nullptr;
  }
  static size_t Count(const String& text, const String& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != String::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }

  StavixPtr<TSCLASS_StavixOpenDocumentText> Open(const String& file) {
    auto odt = TS_Stavix::CreateRoot<TSCLASS_StavixOpenDocumentText>();
    odt->Renderer = &renderer_;
    odt->OpenDocument(file, String());
    return odt;
  }
  CountingRenderer renderer_;
};


// The change protocol tells whoever holds only the object base which items
// it collects and which hint its editing list shows.
TEST(OdtChangeProtocols, TheProtocolIsACollectionOfItsEntries) {
  auto protocols = TS_Stavix::CreateRoot<TSClass_ODTChangeProtocols>();
  const TS_Stavix& base = *protocols;
  TCollectionOptions o;
  base.GetCollectionClassInfo(o);
  EXPECT_EQ(o.CollectionClass, &TSClass_ODTChangeProtocol::StaticClassInfo());
  EXPECT_EQ(base.CollectionClassType(), &TSClass_ODTChangeProtocol::StaticClassInfo());
  EXPECT_EQ(o.HintRes, 6634);
}

TEST_F(OdtFill, ParametersGiveOneValueEachAndAreReplacedEscaped) {
  auto odt = Open(MakePackage(Para("Title: TextParam?Report title|") + Para("Depth NumParam?Max depth|"),
                              Para("textparam?Report title|")));
  ASSERT_EQ(odt->InputPropertiesValues->Count(), 2);
  EXPECT_FALSE(odt->PropertiesValuesFilled());
  // Numbers first, then the text found in content.xml and styles.xml once.
  EXPECT_EQ(odt->InputPropertiesValues->Value(0)->PropertyDefinitions()->Description(), u"Max depth");
  EXPECT_EQ(odt->InputPropertiesValues->Value(1)->PropertyDefinitions()->Description(), u"Report title");
  odt->InputPropertiesValues->Value(0)->SetInputValue(u"12");
  odt->InputPropertiesValues->Value(1)->SetInputValue(u"A & <B>");
  EXPECT_TRUE(odt->PropertiesValuesFilled());
  odt->ProducePropertiesValues();
  EXPECT_NE(odt->FDocument.find(u"Title: A &amp; &lt;B&gt;"), String::npos);
  EXPECT_NE(odt->FStyles.find(u"A &amp; &lt;B&gt;"), String::npos);
  EXPECT_NE(odt->FDocument.find(u"Depth 12"), String::npos);
  odt->ResetDocument();
  EXPECT_NE(odt->FDocument.find(u"TextParam?Report title|"), String::npos);
  // Without parameters every value is filled.
  auto plain = Open(MakePackage(Para("no placeholders")));
  EXPECT_TRUE(plain->PropertiesValuesFilled());
}

TEST_F(OdtFill, TextPlaceholderIsProducedOnceAndReplacedEverywhere) {
  const std::string ph = "#Stavix:gettext?LAYOUT=Log.slo&amp;ObjectID1=DEMO010001???000&amp;ElementName=depth#";
  auto odt = Open(MakePackage(Para(ph) + Para(ph) + Para(ph) +
                              Para("#Stavix:gettext?LAYOUT=Log.slo&amp;ElementName=missing#") +
                              Para("#Stavix:gettext?LAYOUT=../../etc/x.slo&amp;ElementName=x#")));
  odt->PrepareDocument();
  odt->ProduceLayouts(u"Demo", u"user", u"secret", true);
  // The two valid placeholders are rendered once each; the layout outside the template's folder is refused.
  ASSERT_EQ(renderer_.Texts.size(), 2u);
  EXPECT_EQ(Count(odt->FDocument, u"<text:p text:style-name=\"P1\">12.5 m</text:p>"), 3u);
  // The parameter text was unescaped before it was split: the object id is a line of its section.
  // (placeholders are produced in sorted order: the missing element's first)
  const String& request = renderer_.Texts[1];
  EXPECT_NE(request.find(u"[Objects]\r\nObjectID1=DEMO010001???000\r\n"), String::npos);
  EXPECT_NE(request.find(u"LAYOUT=" + FromUtf8(fs::weakly_canonical(dir_ / "web" / "Log.slo").string()) + u"\r\n"),
            String::npos);
  EXPECT_NE(request.find(u"ElementName=depth"), String::npos);
  EXPECT_NE(request.find(u"Password=secret"), String::npos);
  // The missing element and the refused layout are marked red and logged.
  EXPECT_EQ(Count(odt->FDocument, u"text:style-name=\"StavixErrorMessage\">#"), 2u);
  EXPECT_NE(odt->FDocument.find(u"StavixErrorMessage\" style:family"), String::npos);
  int errors = 0;
  for (int i = 0; i < odt->ODTChangeProtocols->Count(); ++i)
    if (odt->ODTChangeProtocols->Item(i)->MessageType() == TODTMessageType::odtmet_error) ++errors;
  EXPECT_EQ(errors, 2);
  EXPECT_TRUE(WellFormed(ToUtf8(odt->FDocument)));
}

// A layout or picture path that leaves the template's folder or package is
// refused as such (not as a missing file), even when the file exists; the
// paths are compared resolved, so a link out of the folder leaves it too. A
// placeholder naming no layout says so, one naming a folder says it is one.
// The message names the template by its name, not by its folder on the
// server.
TEST_F(OdtFill, PathsOutsideTheTemplateAreRefusedAsOutside) {
  MakePackage(Para("x"));
  const std::string outside = (dir_ / "outside.slo").string();
  std::ofstream(outside) << "a layout";
  fs::create_symlink(outside, dir_ / "web" / "link.slo");
  fs::create_directories(dir_ / "web" / "sub");
  fs::create_symlink(dir_, dir_ / "web" / "sub" / "up");
  struct Case {
    const char* label;
    std::string placeholder;
    uint16_t message;
    String name;  // the path the message names
  };
  const Case cases[] = {
      {"parent folder", "#Stavix:gettext?LAYOUT=../../etc/x.slo&amp;ElementName=x#", 61732, u"../../etc/x.slo"},
      {"absolute existing file outside", "#Stavix:gettext?LAYOUT=" + outside + "&amp;ElementName=x#", 61732,
       FromUtf8(outside)},
      {"a link to a file outside", "#Stavix:gettext?LAYOUT=link.slo&amp;ElementName=x#", 61732, u"link.slo"},
      {"through a linked folder", "#Stavix:gettext?LAYOUT=sub/up/outside.slo&amp;ElementName=x#", 61732,
       u"sub/up/outside.slo"},
      {"the folder itself", "#Stavix:gettext?LAYOUT=sub/..&amp;ElementName=x#", 61732, u"sub/.."},
      {"no layout", "#Stavix:gettext?ElementName=x#", 61734, String()},
      {"an empty layout", "#Stavix:gettext?LAYOUT=&amp;ElementName=x#", 61734, String()},
      {"a folder inside", "#Stavix:gettext?LAYOUT=sub&amp;ElementName=x#", 61735, u"sub"},
      {"picture leaving the package",
       "#Stavix:getimage?LAYOUT=Log.slo#<draw:frame draw:name=\"f\"><draw:image "
       "xlink:href=\"../outside.png\" xlink:type=\"simple\"/></draw:frame>",
       61733, u"../outside.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    renderer_.Texts.clear();
    renderer_.Images.clear();
    auto odt = Open(MakePackage(Para(c.placeholder)));
    odt->PrepareDocument();
    odt->ProduceLayouts(u"Demo", String(), String(), true);
    EXPECT_TRUE(renderer_.Texts.empty());
    EXPECT_TRUE(renderer_.Images.empty());
    ASSERT_EQ(odt->ODTChangeProtocols->Count(), 1);
    const TSClass_ODTChangeProtocol* entry = odt->ODTChangeProtocols->Item(0);
    EXPECT_EQ(entry->MessageType(), TODTMessageType::odtmet_error);
    const String expected = c.message == 61734   ? GetMessage(61734)
                            : c.message == 61735 ? GetMessageFmt(61735, {c.name})
                                                 : GetMessageFmt(c.message, {c.name, String(u"template.odt")});
    EXPECT_EQ(entry->ProtocolText(), expected);
    EXPECT_TRUE(WellFormed(ToUtf8(odt->FDocument)));
  }
}

// A layout in the template's folder is used however the placeholder names
// it: relative, absolute, or through ".." that comes back. A message of a
// failed placeholder names paths relative to the template's folder.
TEST_F(OdtFill, LayoutsInsideTheTemplatesFolderAreUsedAndNamedRelative) {
  MakePackage(Para("x"));
  const fs::path web = fs::weakly_canonical(dir_ / "web");
  std::ofstream(web / "Log.slo") << "a layout";
  fs::create_directories(web / "sub");
  const std::string absolute = (dir_ / "web" / "Log.slo").string();
  for (const std::string& name : std::vector<std::string>{"Log.slo", absolute, "sub/../Log.slo", "../web/Log.slo",
                                                         (dir_ / "web" / "sub" / ".." / "Log.slo").string()}) {
    SCOPED_TRACE(name);
    renderer_.Texts.clear();
    auto odt = Open(MakePackage(Para("#Stavix:gettext?LAYOUT=" + name + "&amp;ElementName=depth#")));
    odt->PrepareDocument();
    odt->ProduceLayouts(u"Demo", String(), String(), true);
    ASSERT_EQ(renderer_.Texts.size(), 1u);
    EXPECT_NE(renderer_.Texts[0].find(u"LAYOUT=" + FromUtf8((web / "Log.slo").string()) + u"\r\n"), String::npos);
    ASSERT_EQ(odt->ODTChangeProtocols->Count(), 1);
    EXPECT_EQ(odt->ODTChangeProtocols->Item(0)->MessageType(), TODTMessageType::odtmet_success);
  }
  // an element missing from a layout named by its absolute path: the
  // layout is named in the template's folder
  {
    auto missing = Open(MakePackage(Para("#Stavix:gettext?LAYOUT=" + absolute + "&amp;ElementName=missing#")));
    missing->PrepareDocument();
    missing->ProduceLayouts(u"Demo", String(), String(), true);
    ASSERT_EQ(missing->ODTChangeProtocols->Count(), 1);
    EXPECT_EQ(missing->ODTChangeProtocols->Item(0)->ProtocolText(),
              GetMessageFmt(8602, {String(u"missing"), String(u"Log.slo")}));
  }
  // the renderer names the missing file by its path on the server; the
  // report names it in the template's folder
  auto odt = Open(MakePackage(Para("#Stavix:gettext?LAYOUT=Missing.slo&amp;ElementName=depth#")));
  odt->PrepareDocument();
  odt->ProduceLayouts(u"Demo", String(), String(), false);
  ASSERT_EQ(odt->ODTChangeProtocols->Count(), 1);
  EXPECT_EQ(odt->ODTChangeProtocols->Item(0)->ProtocolText(), GetMessageFmt(3692, {String(u"Missing.slo")}));
  EXPECT_EQ(odt->FDocument.find(FromUtf8(dir_.string())), String::npos) << ToUtf8(odt->FDocument);
  EXPECT_EQ(odt->FDocument.find(FromUtf8(web.string())), String::npos);
  EXPECT_NE(odt->FDocument.find(GetMessageFmt(3692, {String(u"Missing.slo")})), String::npos);
}

TEST_F(OdtFill, PicturesAreRenderedIntoThePackageAndOtherFormatsBecomeWMF) {
  const auto frame = [](const char* path) {
    return Para(std::string("#Stavix:getimage?LAYOUT=Log.slo&amp;ObjectID1=DEMO010001???000#") +
                "<draw:frame draw:name=\"f\"><draw:image xlink:href=\"" + path +
                "\" xlink:type=\"simple\"/></draw:frame>");
  };
  auto odt = Open(MakePackage(frame("Pictures/log.gif") + frame("Pictures/log.png") + frame("../outside.png")));
  odt->PrepareDocument();
  odt->ProduceLayouts(u"Demo", String(), String(), false);
  ASSERT_EQ(renderer_.Images.size(), 2u);
  EXPECT_NE(renderer_.Images[0].find(u"ImageType=31"), String::npos);
  EXPECT_NE(renderer_.Images[1].find(u"ImageType=11"), String::npos);
  const auto* first = odt->ODTChangeProtocols->Item(0);
  EXPECT_EQ(first->MakroType(), TODTMakroType::odtmt_ImageFormat);
  EXPECT_EQ(first->ProtocolText(), GetMessageFmt(8391, {String(u".GIF")}));
  std::ifstream gif(ToUtf8(odt->FExtractFolder + u"Pictures/log.gif"));
  std::string data;
  std::getline(gif, data);
  EXPECT_EQ(data, "IMG");
  EXPECT_FALSE(fs::exists(dir_ / "web" / "outside.png"));

  // The written package: mimetype first and stored, the XML texts well-formed.
  const String out = FromUtf8((dir_ / "out.odt").string());
  odt->SaveToFile(out);
  int error = 0;
  zip_t* z = zip_open(ToUtf8(out).c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(z, nullptr);
  zip_stat_t st;
  zip_stat_index(z, 0, 0, &st);
  EXPECT_STREQ(st.name, "mimetype");
  EXPECT_EQ(st.comp_method, ZIP_CM_STORE);
  for (const char* name : {"content.xml", "styles.xml"}) {
    zip_stat(z, name, 0, &st);
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    std::string text(size_t(st.size), '\0');
    zip_file_t* f = zip_fopen(z, name, 0);
    zip_fread(f, text.data(), st.size);
    zip_fclose(f);
    EXPECT_TRUE(WellFormed(text)) << name;
  }
  zip_discard(z);
  const String folder = odt->FExtractFolder;
  odt->CloseDocument();
  EXPECT_FALSE(fs::exists(ToUtf8(folder)));
}

TEST_F(OdtFill, MacrosAreMarkedOrReplaced) {
  const std::string body = Para("#Stavix:getmakro$%SYSDATE$#") + Para("#Stavix:getmakro$NOFIELD$#");
  auto odt = Open(MakePackage(body));
  const String today = TS_Stavix::CreateRoot<TSClass_StavixObject>()->RUNTIME_CalcSimpleMacros(u"$%SYSDATE$");
  ASSERT_FALSE(today.empty());
  odt->PrepareDocument();
  odt->ProduceMakros(false);
  EXPECT_NE(odt->FDocument.find(u"<text:span text:style-name=\"StavixReplaceSuccess\">#Stavix:getmakro$%SYSDATE$#"
                                u"</text:span>" + today),
            String::npos)
      << ToUtf8(odt->FDocument);
  EXPECT_NE(odt->FDocument.find(u"StavixErrorMessage\">#Stavix:getmakro$NOFIELD$#" +
                                GetMessageFmt(8601, {String(u"$NOFIELD$")})),
            String::npos);
  odt->ResetDocument();
  odt->ProduceMakros(true);
  EXPECT_NE(odt->FDocument.find(u"<text:p text:style-name=\"P1\">" + today + u"</text:p>"), String::npos);
}

// A user abort during a layout marks that placeholder with the cancel
// message and renders nothing more: no later picture, no text.
TEST_F(OdtFill, AnAbortStopsThePicturesAndTheTexts) {
  const auto frame = [](const char* path) {
    return Para(std::string("#Stavix:getimage?LAYOUT=Log.slo#") + "<draw:frame draw:name=\"f\"><draw:image xlink:href=\"" +
                path + "\" xlink:type=\"simple\"/></draw:frame>");
  };
  struct AbortingRenderer : CountingRenderer {
    bool Abort = false;
    Bytes ProduceImage(const String& request) override {
      Abort = true;
      return CountingRenderer::ProduceImage(request);
    }
  } renderer;
  auto odt = Open(MakePackage(frame("Pictures/log.png") + frame("Pictures/log.gif") +
                              Para("#Stavix:gettext?LAYOUT=Log.slo&amp;ElementName=depth#")));
  odt->Renderer = &renderer;
  odt->Aborted = [&renderer] { return renderer.Abort; };
  odt->PrepareDocument();
  odt->ProduceLayouts(u"Demo", String(), String(), false);
  EXPECT_EQ(renderer.Images.size(), 1u);
  EXPECT_TRUE(renderer.Texts.empty());
  const String cancelled = GetMessage(7812);
  EXPECT_EQ(Count(odt->FDocument, u"StavixErrorMessage\">#Stavix:getimage?LAYOUT=Log.slo#" + cancelled), 1u);
  EXPECT_EQ(Count(odt->FDocument, u"StavixErrorMessage\">#Stavix:gettext?LAYOUT=Log.slo&amp;ElementName=depth#" +
                                      cancelled),
            1u);
  // the second picture is left as it stands, the first keeps its old bytes
  EXPECT_EQ(Count(odt->FDocument, u"<text:p text:style-name=\"P1\">#Stavix:getimage"), 1u);
  std::ifstream png(ToUtf8(odt->FExtractFolder + u"Pictures/log.png"));
  std::string data;
  std::getline(png, data);
  EXPECT_EQ(data, "old");
}

// The mark of an unresolved macro escapes its message once: the macro is
// named as the document means it, and the text stays well-formed.
TEST_F(OdtFill, AnUnresolvedMacroIsNamedAsWrittenAndEscapedOnce) {
  auto odt = Open(MakePackage(Para("#Stavix:getmakro$&lt;script&gt;$#")));
  odt->PrepareDocument();
  odt->ProduceMakros(false);
  const String message = GetMessageFmt(8601, {String(u"$<script>$")});
  ASSERT_EQ(odt->ODTChangeProtocols->Count(), 1);
  EXPECT_EQ(odt->ODTChangeProtocols->Item(0)->ProtocolText(), message);
  EXPECT_NE(odt->FDocument.find(u"#Stavix:getmakro$&lt;script&gt;$#The macro $&lt;script&gt;$ "), String::npos)
      << ToUtf8(odt->FDocument);
  EXPECT_EQ(odt->FDocument.find(u"&amp;lt;"), String::npos);
  EXPECT_TRUE(WellFormed(ToUtf8(odt->FDocument)));
}

}  // namespace
}  // namespace stavix
