/*
 * Checks how a portal request text becomes an HTML page, a page image, a page count or parsed
 * request data. The fixture gives each test its own folder, WriteLayout saves a layout file there,
 * Request names that file, and Prepare hands the text to a portal on a fresh document. Results are
 * then compared as exact text, PNG dimensions or the first line of a raised error. Some tests go
 * through the service backend, or draw a document that exists only in memory. TMPDIR and the
 * command temp folders reach beyond one fixture, so the test that changes them puts them back
 * before it ends.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicOutput.h"
#include "layouts/TS_GraphicPortal.h"
#include "layouts/TS_LayoutDataRequestBackend.h"
#include "LayoutTestElements.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Reads the dimensions through libpng's simplified API, which needs only the header for this. A
// file that is missing or no PNG gives {0, 0}, so a size comparison fails instead of crashing.
std::pair<uint32_t, uint32_t> PortalPngSize(const std::string& file) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  // libpng refuses the structure unless the rest is zeroed and the version is set before the read
  // begins.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {0, 0};
  // Releases libpng's internal read state, since the pixels are never fetched; width and height
  // stay valid in the structure.
  png_image_free(&image);
  return {image.width, image.height};
}

// Works on UTF-8 bytes, so a character escaped as several %XX groups is put together again before
// the conversion back. A '+' stays a '+'.
String PortalPercentDecode(const String& text) {
  std::string in = ToUtf8(text), out;
  for (size_t i = 0; i < in.size(); ++i) {
    // Two characters must follow the '%': in "%41" i is 0 and 0 + 2 < 3 holds, while in "%4" it
    // does not and the '%' is copied as it stands. Two characters that do not start with a hex
    // digit make stoi throw.
    if (in[i] == '%' && i + 2 < in.size()) {
      out += char(std::stoi(in.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += in[i];
    }
  }
  return FromUtf8(out);
}

class GraphicPortalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Expected errors are built from the message tables too, so these must be loaded before a test
    // compares texts.
    EnsureMessageTablesLoaded();
    RegisterLayoutTestClasses();
    // below the temporary folder: page images may be written here
    dir_ = fs::temp_directory_path() / ("stavix-portal-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run with the same process id and test name would otherwise bring
    // its files into this test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  String PathOf(const std::string& name) const { return FromUtf8((dir_ / name).string()); }

  static TSClass_SLGraphicWebConfig* Web(TSClass_Graphic& doc) {
    return doc.GetChild<TSClass_GraphicExtConfig>(11)->WebConfig();
  }

  // An A4 layout written to the test folder; configure changes it before saving.
  String WriteLayout(const std::function<void(TSClass_Graphic&)>& configure = {}) {
    auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
    layout->SetIsLayout(true);
    layout->GetGraphicPageClass()->PageParams()->SetDefaultPageSizes(1, false);
    layout->GraphicLayers()->LayerNeeded(u"Frame", true, false);
    // Runs after the defaults and before the save, so it can override them and its changes reach
    // the portal through the file.
    if (configure) configure(*layout);
    // The name is fixed, so a second layout written in the same test takes the path of the first.
    const String file = PathOf("Probe.slo");
    layout->SaveToFile(file);
    return file;
  }

  // The request text: [Params] LAYOUT and the given lines, then the other sections.
  String Request(const String& layout, const String& params, const String& more = String()) const {
    // The params land inside [Params], directly before the further sections. Each line passed in
    // must therefore bring its own \r\n, or the next section header would join it.
    return u"[Params]\r\nLAYOUT=" + layout + u"\r\n" + params + more;
  }

  // The portal is built on a reference to the document. Members are destroyed in reverse order, so
  // Doc must stay declared before Portal to outlive it.
  struct Prepared {
    StavixPtr<TSClass_Graphic> Doc;
    std::unique_ptr<TGraphicPortal> Portal;
  };
  static Prepared Prepare(const String& request) {
    Prepared p;
    p.Doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    p.Portal = std::make_unique<TGraphicPortal>(*p.Doc);
    p.Portal->PORTAL_PrepareLayout(request, true, false, nullptr);
    return p;
  }

  // The first line of the error the operation raises; empty when it raises none.
  static std::string FirstError(const std::function<void()>& op) {
    try {
      op();
    } catch (const std::exception& e) {
      std::vector<String> lines;
      GetErrorList(e, lines);
      return lines.empty() ? std::string("?") : ToUtf8(lines.front());
    }
    return std::string();
  }
  // The text expected for a file that cannot be found; refused paths are compared with it as well.
  static std::string Missing(const String& name) { return ToUtf8(GetMessageFmt(3692, {name})); }

  fs::path dir_;
};

TEST_F(GraphicPortalTest, ThePortalPageOfALayoutWithoutLinksHoldsTheNullMapAndItsImage) {
  const String layout = WriteLayout();
  const String image = PathOf("page.png");
  auto p = Prepare(Request(layout, u"Service=http://host/svc\r\nPORTAL=3\r\nTmpImageFileName=" + image + u"\r\n"));
  const String html = p.Portal->PORTAL_GetPortalPage();
  // Taken from the portal because its parameter is encoded; the page must carry exactly this URL,
  // and the checks below decode it.
  const String src = p.Portal->LinkMapItems().ImageURL;
  const String expected =
      u"<HTML><HEAD><TITLE>Stavix-Portal</TITLE></HEAD>\r\n"
      u"<BODY BGCOLOR=#FFFFFF>\r\n"
      u"<MAP NAME=\"LinkMap\">\r\n"
      u"  <AREA SHAPE=RECT COORDS=\"0,0,1,1\" HREF=\"NULL\"></MAP>\r\n"
      u"<DIV ALIGN=CENTER>\r\n"
      u"  <DIV STYLE=\"POSITION:RELATIVE;WIDTH:566px;HEIGHT:800px;\">\r\n"
      u"  <IMG SRC=\"" + src + u"\" ALT=\"\" WIDTH=\"566\" HEIGHT=\"800\" BORDER=\"0\" USEMAP=\"#LinkMap\">\r\n"
      u"  </DIV>\r\n</DIV>\r\n</BODY>\r\n</HTML>\r\n";
  EXPECT_EQ(ToUtf8(html), ToUtf8(expected));
  // The requested height is 800 by default and the width follows from A4: 800 * 210 / 297 = 565.7,
  // rounded to 566.
  EXPECT_EQ(PortalPngSize(ToUtf8(image)), (std::pair<uint32_t, uint32_t>(566, 800)));
  // the image parameter: always encoded, and safe inside the URL and the attribute
  const String prefix = u"http://host/svc/getportalfile?";
  ASSERT_EQ(src.rfind(prefix, 0), 0u) << ToUtf8(src);
  const String param = src.substr(prefix.size());
  EXPECT_EQ(param.find_first_of(u"\"&#<> +"), String::npos) << ToUtf8(param);
  // Undoes the encoding from the outside in: first the percent escapes, then the link parameter
  // itself.
  EXPECT_EQ(ToUtf8(Ext_Str::DecodeLinkParam(PortalPercentDecode(param))), "PORTAL=3&FILE=page.png");
}

TEST_F(GraphicPortalTest, TheWebConfigurationShapesTheBody) {
  // Colours hold red in the lowest byte: 0x0080FF has red FF, green 80 and blue 00 and is written
  // #FF8000. A refresh interval of 0 writes no META line, and the undefined alignment 7 falls back
  // to CENTER.
  struct Case {
    int32_t Color;
    int16_t Refresh;
    uint8_t Align;
    const char* Start;
    const char* Div;
  } cases[] = {
      {0x0080FF, 0, 1, "<BODY BGCOLOR=#FF8000>\r\n", "<DIV ALIGN=LEFT>"},
      {0x000000, 30, 3, "<META HTTP-EQUIV=\"REFRESH\" CONTENT=\"30\">\r\n<BODY BGCOLOR=#000000>\r\n", "<DIV ALIGN=RIGHT>"},
      {0xFFFFFF, 0, 7, "<BODY BGCOLOR=#FFFFFF>\r\n", "<DIV ALIGN=CENTER>"},
  };
  for (const Case& c : cases) {
    const String layout = WriteLayout([&c](TSClass_Graphic& doc) {
      Web(doc)->SetBKColor(c.Color);
      Web(doc)->SetRefreshIntervall(c.Refresh);
      Web(doc)->SetImageAlign(c.Align);
    });
    auto p = Prepare(Request(layout, String()));
    const std::string body = ToUtf8(p.Portal->PORTAL_GetPortalPageBody(0, 0));
    // rfind with position 0 tests for a prefix, so this also proves that no META line precedes
    // BODY when the interval is 0.
    EXPECT_EQ(body.rfind(c.Start, 0), 0u) << body;
    EXPECT_NE(body.find(c.Div), std::string::npos) << body;
    // without an image file the page is built for an image of 0 x 0
    EXPECT_NE(ToUtf8(p.Portal->PORTAL_GetPortalPage()).find("WIDTH=\"0\" HEIGHT=\"0\""), std::string::npos);
  }
}

TEST_F(GraphicPortalTest, RequestNumbersOutsideTheirBoundsFallBack) {
  const String plain = WriteLayout();
  // Both bounds are inclusive: 50 and 5000 are kept, while 40, 6000, text and an empty value give
  // 800.
  struct Case {
    const char16_t* Resolution;
    int32_t Expected;
  } resolutions[] = {{u"40", 800}, {u"6000", 800}, {u"abc", 800}, {u"", 800}, {u"50", 50}, {u"5000", 5000},
                     {u"1200", 1200}};
  for (const Case& c : resolutions) {
    auto p = Prepare(Request(plain, u"Resolution=" + String(c.Resolution) + u"\r\n"));
    EXPECT_EQ(p.Portal->LinkMapItems().Resolution, c.Expected) << ToUtf8(c.Resolution);
  }
  // a portal-enabled layout returns to its web configuration's resolution
  fs::remove(ToUtf8(plain));
  const String portal = WriteLayout([](TSClass_Graphic& doc) {
    doc.GetChild<TSClass_GraphicExtConfig>(11)->SetEnablePortalFunctions(true);
    Web(doc)->SetPortalImageType(spimt_jpg);
  });
  // The 1200 that the plain layout accepted above is not used here.
  auto p = Prepare(Request(portal, u"Resolution=1200\r\n"));
  EXPECT_EQ(p.Portal->LinkMapItems().Resolution, 800);
  EXPECT_EQ(p.Portal->LinkMapItems().ImageType, spimt_jpg);

  // The layout has one page, so 2 is already out of range. PORTAL=zz is no number and reads as 0.
  // The values are checked after the page has been built.
  for (const char16_t* page : {u"0", u"-3", u"x", u"", u"2"}) {
    auto q = Prepare(Request(portal, u"PageNumber=" + String(page) + u"\r\nPORTAL=zz\r\n"));
    q.Portal->PORTAL_GetPortalPage();
    EXPECT_EQ(q.Portal->LinkMapItems().PageNumber, 1) << ToUtf8(page);
    EXPECT_EQ(q.Portal->LinkMapItems().Portal, 0);
  }
}

TEST_F(GraphicPortalTest, ImageOnlyAndPageCountRequests) {
  const String layout = WriteLayout();
  const String image = PathOf("only.png");
  auto p = Prepare(Request(layout, u"IMAGEONLY=1\r\nResolution=1000\r\nTmpImageFileName=" + image + u"\r\n"));
  // IMAGEONLY suppresses the HTML but still writes the file, at 1000 * 210 / 297 = 707 pixels
  // wide.
  EXPECT_TRUE(p.Portal->PORTAL_GetPortalPage().empty());
  EXPECT_EQ(PortalPngSize(ToUtf8(image)), (std::pair<uint32_t, uint32_t>(707, 1000)));

  const String count = Request(layout, u"RESULTTYPE=pagecount\r\n");
  auto c = Prepare(count);
  auto answer = c.Portal->PORTAL_ProduceImage(count);
  // The answer is a variant: a page count comes as int32_t, an image as Bytes.
  ASSERT_TRUE(std::holds_alternative<int32_t>(answer));
  EXPECT_EQ(std::get<int32_t>(answer), 1);

  // through the service backend: bytes of the image kind, the count as text
  TLayoutDataRequestBackend backend(nullptr);
  const TDataResult png = backend.PortalImage(Request(layout, String(), u"[Image]\r\nResolution=500\r\n"));
  // A PNG signature is eight bytes long and has 'P' as its second, so the size is asserted before
  // indexing.
  ASSERT_GE(png.Data.size(), 8u);
  EXPECT_EQ(png.Data[1], 'P');
  EXPECT_EQ(ToUtf8(backend.PortalImage(count).AsText()), "1");
}

// An image shows the page asked for; a page number that is none of the
// layout's pages shows page 1, as the portal page does.
TEST_F(GraphicPortalTest, AnImageOfAPageThatIsNoneOfTheLayoutsShowsPageOne) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  doc->SetIsLayout(true);
  doc->GetGraphicPageClass()->PageParams()->SetDefaultPageSizes(1, false);
  doc->GraphicLayers()->LayerNeeded(u"Frame", true, false);
  auto* element = AddTestElement(*doc->GraphicObjects(), 1, u"Log", 1);
  // Set before SetGRLPagesC, so that the count of 3 asserted next includes it. The cases rely on
  // that number: 3 is the last page that can be shown, 4 the first that falls back.
  element->Pages = 3;
  doc->SetGRLPagesC();
  ASSERT_EQ(TGraphicDocumentOutput(*doc).PageCount(), 3);
  int32_t drawn = 0;
  // Records the active page at the moment of drawing, which the image bytes would not reveal. The
  // captures are references, so both variables must live as long as drawing can happen.
  element->OnDraw = [&drawn, &doc] { drawn = TGraphicDocumentOutput(*doc).ActivePage(); };
  struct Case {
    const char16_t* PageNumber;
    int32_t Drawn;
  } cases[] = {{u"2", 2}, {u"3", 3}, {u"4", 1}, {u"99", 1}, {u"0", 1}, {u"-2", 1}, {u"x", 1}, {u"", 1}};
  for (const Case& c : cases) {
    // 0 is no expected value, so a case that draws nothing fails instead of passing on the
    // previous result.
    drawn = 0;
    const String request = u"[Params]\r\nPageNumber=" + String(c.PageNumber) + u"\r\n[Image]\r\nResolution=100\r\n";
    ASSERT_TRUE(std::holds_alternative<Bytes>(TGraphicPortal(*doc).PORTAL_ProduceImage(request)));
    EXPECT_EQ(drawn, c.Drawn) << ToUtf8(c.PageNumber);
  }
}

TEST_F(GraphicPortalTest, FilesOutsideTheirFoldersAreRefusedLikeMissingOnes) {
  const String layout = WriteLayout();
  // a page image outside the temporary folder
  auto p = Prepare(Request(layout, u"TmpImageFileName=/etc/stavix-page.png\r\n"));
  // The message names the path as the request gave it and reads like that of a missing file, so a
  // caller cannot tell a refusal from absence.
  EXPECT_EQ(FirstError([&p] { p.Portal->PORTAL_GetPortalPage(); }), Missing(u"/etc/stavix-page.png"));
  // an output file outside the temporary folder
  const String outside = Request(layout, u"OutFileName=/etc/stavix-out.png\r\n");
  auto o = Prepare(outside);
  EXPECT_EQ(FirstError([&o, &outside] { o.Portal->PORTAL_ProduceImage(outside); }), Missing(u"/etc/stavix-out.png"));
  // a template leaving the layout's folder
  fs::remove(ToUtf8(layout));
  // The template is really created one level up, so the error comes from its location and not from
  // its absence.
  const String escaping = WriteLayout([](TSClass_Graphic& doc) { Web(doc)->SetHTMLTemplateFile(u"../t.html"); });
  { std::ofstream(dir_.parent_path() / "t.html") << "x"; }
  auto t = Prepare(Request(escaping, String()));
  EXPECT_EQ(FirstError([&t] { t.Portal->PORTAL_GetPortalPage(); }), Missing(u"../t.html"));
  // It lies beside dir_, where TearDown does not reach.
  fs::remove(dir_.parent_path() / "t.html");
}

TEST_F(GraphicPortalTest, APageImageGoesIntoAWebSitesTemporaryFolder) {
  // a site folder outside the process's temporary folder, wherever the tests run:
  // the process's temporary folder is a sibling of the site for this test
  const fs::path base = fs::current_path() / ("portal-site-tmp-" + std::to_string(::getpid()));
  const fs::path site = base / "site";
  fs::create_directories(site);
  // Must exist before TMPDIR names it, because temp_directory_path fails for a folder that is not
  // there. The fixture's dir_ was fixed in SetUp and does not move.
  fs::create_directories(base / "tmp");
  const char* oldTmp = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string savedTmp = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", (base / "tmp").c_str(), 1);
  // Restoring in a destructor also covers leaving the test early through an exception. A variable
  // that was unset is unset again, not left empty.
  struct RestoreTmpDir {
    bool had;
    std::string value;
    ~RestoreTmpDir() {
      if (had)
        ::setenv("TMPDIR", value.c_str(), 1);
      else
        ::unsetenv("TMPDIR");
    }
  } restoreTmp{oldTmp != nullptr, savedTmp};
  const String image = FromUtf8((site / "page.png").string());
  const String layout = WriteLayout();
  const String request = Request(layout, u"TmpImageFileName=" + image + u"\r\n");
  // The same request is run before and after the site folder is registered, so the registration
  // alone accounts for the different outcome.
  auto before = Prepare(request);
  EXPECT_EQ(FirstError([&before] { before.Portal->PORTAL_GetPortalPage(); }), Missing(image));
  SetCommandTempFolders({FromUtf8(site.string()) + u"/"});
  auto after = Prepare(request);
  EXPECT_EQ(FirstError([&after] { after.Portal->PORTAL_GetPortalPage(); }), "");
  EXPECT_EQ(PortalPngSize(ToUtf8(image)), (std::pair<uint32_t, uint32_t>(566, 800)));
  // a sibling folder whose name merely begins like the site's is not inside it
  EXPECT_FALSE(IsInServiceTempFolder(FromUtf8(site.string()) + u"x/page.png"));
  // The list does not belong to the fixture, so it is emptied here to keep the site folder from
  // later tests.
  SetCommandTempFolders({});
  fs::remove_all(base);
}

TEST_F(GraphicPortalTest, TheTemplateOfTheLayoutsFolderReceivesTheBody) {
  // The body replaces the #StavixPortalPageContent marker; a template without it is returned as it
  // is, apart from its encoding. The byte-order mark is dropped, and the ANSI bytes FC and DF come
  // out as UTF-8 C3 BC and C3 9F. The literals are split before "e" because it would otherwise
  // extend the hex escape.
  struct Case {
    const char* Template;
    bool Replaced;
    const char* Unchanged = nullptr;  // the page when it is not the template's bytes
  } cases[] = {{"<html><p>#StavixPortalPageContent</p></html>", true},
               {"<html>static</html>", false},
               // a byte-order mark says UTF-8; bytes that are no UTF-8 are the ANSI code page
               {"\xEF\xBB\xBF<p>Gr\xC3\xBC\xC3\x9F" "e</p>", false, "<p>Gr\xC3\xBC\xC3\x9F" "e</p>"},
               {"<p>Gr\xFC\xDF" "e</p>", false, "<p>Gr\xC3\xBC\xC3\x9F" "e</p>"}};
  for (const Case& c : cases) {
    { std::ofstream(dir_ / "page.html", std::ios::binary) << c.Template; }
    // The block above has closed the stream, so the template is complete on disk before the portal
    // reads it.
    const String layout = WriteLayout([](TSClass_Graphic& doc) { Web(doc)->SetHTMLTemplateFile(u"page.html"); });
    auto p = Prepare(Request(layout, String()));
    const std::string html = ToUtf8(p.Portal->PORTAL_GetPortalPage());
    if (c.Replaced) {
      EXPECT_EQ(html.rfind("<html><p><BODY BGCOLOR=#FFFFFF>\r\n", 0), 0u) << html;
      EXPECT_NE(html.find("</BODY>\r\n</p></html>"), std::string::npos) << html;
      EXPECT_EQ(html.find("#Stavix"), std::string::npos);
    } else {
      EXPECT_EQ(html, c.Unchanged ? c.Unchanged : c.Template);
    }
  }
}

TEST_F(GraphicPortalTest, TheRequestDataIsReadInItsOrder) {
  TSO_PortalData data;
  data.InitFromRequestString(
      u"[Params]\r\nVersionName=Log\tWell\r\nScale=250\r\n"
      u"[Database]\r\nName=Demo\r\nUsername=u\r\nPassword=p\r\n"
      u"[Objects]\r\nObjectID2=B\r\nOther=X\r\nObjectID1=A\r\n"
      u"[QueryParams]\r\nQuery1=Depth+10+20\r\nQuery2=Name~a+b~c\r\nQuery3=\r\n"
      u"[QLConfigs]\r\nQLConfig1=one\r\n[DOCUMENT]\r\nName=Report.pdf\r\n");
  EXPECT_EQ(ToUtf8(data.DataBase + u"|" + data.UserName + u"|" + data.Password), "Demo|u|p");
  ASSERT_EQ(data.ObjectIDs.size(), 2u);
  // Objects follow the order of their lines, not their numbers: ObjectID2 comes first and gives
  // "BA". The key Other is not taken as an object.
  EXPECT_EQ(ToUtf8(data.ObjectIDs[0] + data.ObjectIDs[1]), "BA");
  // Query3 has no value and is left out.
  ASSERT_EQ(data.PortalQueries.size(), 2u);
  EXPECT_EQ(ToUtf8(data.PortalQueries[0].QueryName), "Depth");
  EXPECT_EQ(data.PortalQueries[0].QueryParams, (std::vector<String>{u"10", u"20"}));
  EXPECT_EQ(ToUtf8(data.PortalQueries[1].QueryName), "Name");
  // A '~' in the query takes over as separator, so the '+' in "a+b" is kept as data; Depth,
  // without one, is split at '+'.
  EXPECT_EQ(data.PortalQueries[1].QueryParams, (std::vector<String>{u"a+b", u"c"}));
  EXPECT_EQ(data.QLConfigs, (std::vector<String>{u"one"}));
  EXPECT_EQ(data.Scale, 250);
  EXPECT_EQ(ToUtf8(data.DocumentName), "Report.pdf");
  // The name is compared without regard to case.
  EXPECT_TRUE(TSO_PortalData::ObjectIsSelectedSOMObject(u"[Objects]\r\nObjectID1=selectedsomobject\r\n"));
  EXPECT_FALSE(TSO_PortalData::ObjectIsSelectedSOMObject(u"[Objects]\r\n"));
  // the document's portal asks the same of a request
  EXPECT_TRUE(TGraphicPortal::PORTAL_ObjectIsSelectedSOMObject(u"[Objects]\r\nObjectID1=SelectedSOMObject\r\n"));
  // Here the first object is a different one, and the special name in second place does not count.
  EXPECT_FALSE(
      TGraphicPortal::PORTAL_ObjectIsSelectedSOMObject(u"[Objects]\r\nObjectID1=DEMO010001\r\nObjectID2=SelectedSOMObject\r\n"));
}

TEST_F(GraphicPortalTest, DataOfALayoutWithoutReportTablesIsNone) {
  const String layout = WriteLayout();
  TLayoutDataRequestBackend backend(nullptr);
  // The layout itself loads; the error is raised because it has no report table to take data from.
  EXPECT_EQ(FirstError([&] { backend.PortalData(Request(layout, u"Dataformat=json\r\n")); }), ToUtf8(GetMessage(4614)));
  // a missing layout raises the loading errors
  EXPECT_EQ(FirstError([&] { backend.PortalPage(Request(PathOf("none.slo"), String())); }), Missing(PathOf("none.slo")));
}

}  // namespace
}  // namespace stavix
