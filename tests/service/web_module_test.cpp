#include <gtest/gtest.h>

#include <chrono>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <sys/socket.h>
#include <zlib.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <fstream>
#include <regex>
#include <set>
#include <utility>
#include <vector>

#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "service/RequestNotes.h"
#include "service/ServiceClasses.h"
#include "service/TS_HTTP_WebModule.h"

using namespace stavix;
namespace fs = std::filesystem;

namespace {

std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Returns fixed answers: image bytes (or a page count), a page, data, a report, a document.
struct FixedBackend : IDataRequestBackend {
  String documentFile;
  TDataResult PortalPage(const String&) override { return TDataResult::FromText(u"<p><#CURRENTPAGE>|<#NEXTPAGE></p>"); }
  TDataResult PortalReport(const String&, bool, const String&) override {
    return TDataResult::FromBytes(Bytes{'%', 'P', 'D', 'F'});
  }
  TDataResult PortalData(const String&) override { return TDataResult::FromText(u"a;\u00e4"); }
  TDataResult PortalImage(const String& text) override {
    if (text.find(u"RESULTTYPE=PageCount") != String::npos) return TDataResult::FromText(u"3");
    return TDataResult::FromBytes(Bytes{'I', 'M', 'G'});
  }
  TDataResult PortalDocument(const String&, const String&, const String&, const String&, const String&) override {
    return TDataResult::FromText(u"FileName=" + documentFile + u"\r\nDocumentType=pdf\r\nName=Plan \"1\"\r\nDeleteTempFile=1");
  }
  // the files a web map writes, page first, each written into the folder
  // with its name as its text
  std::vector<std::string> mapFiles;
  TDataResult PortalMap(const String&, const String&, const String&, const String&, const String& folder,
                        const String&, const String&) override {
    String list;
    for (const std::string& f : mapFiles) {
      const fs::path file = fs::path(ToUtf8(folder)) / f;
      std::ofstream(file) << f;
      list += (list.empty() ? u"" : u"\r\n") + FromUtf8(file.string());
    }
    return TDataResult::FromText(list);
  }
  String ResolvePrinter(const String& d) override { return d; }
  std::unique_ptr<IPrintDocument> PreparePrintDocument(const String&) override {
    struct Doc : IPrintDocument {
      int PageCount() override { return 2; }
      void PrintToFile(int, int, const String& out, const String&) override {
        std::ofstream(ToUtf8(out), std::ios::binary) << "%PDF-print";
      }
    };
    return std::make_unique<Doc>();
  }
  std::vector<std::pair<String, String>> DatabaseList() override { return {}; }
};

struct WebModule : ::testing::Test {
  fs::path root;
  StavixPtr<TSClass_StavixConfigWebSites> sites;
  std::shared_ptr<FixedBackend> backend = std::make_shared<FixedBackend>();
  std::shared_ptr<TRecordingRequestObserver> observer = std::make_shared<TRecordingRequestObserver>();
  std::shared_ptr<TSClass_HTTP_RequestManager> manager;
  std::vector<std::string> commands;  // command texts as run
  bool useRunner = true;

  void SetUp() override {
    InitServiceClasses();
    root = fs::temp_directory_path() / ("stavix_web_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root / "tmp");
    std::ofstream(root / "log.slo") << "x";
    std::ofstream(root / "extra.slo") << "x";
    std::ofstream(root / "rep.slc") << "x";
    std::ofstream(root / "wrap.html") << "<html><#CURRENTPAGE>/<#PageCount> <#FIRSTPAGE> <#LASTPAGE></html>";
    sites = TS_Stavix::CreateRoot<TSClass_StavixConfigWebSites>();
    AddSite(u"Demo", true);
    manager = std::shared_ptr<TSClass_HTTP_RequestManager>(
        TS_Stavix::CreateRoot<TSClass_HTTP_RequestManager>().release(), [](TSClass_HTTP_RequestManager* m) {
          StavixPtr<TSClass_HTTP_RequestManager>{m};
        });
    TRequestWorkerContext ctx;
    ctx.WebSites = sites.get();
    ctx.Settings.MainPageTitle = u"Main <Title>";
    ctx.Backend = backend;
    ctx.Runner = [this](const String& text, std::vector<String>& log) {
      commands.push_back(ToUtf8(text));
      if (!useRunner) throw EStavixError(0, u"runner off");
      TDataResult r;
      TInterface_DataRequest(backend).Execute(text, log, r);
      log = {u"SQL TRACE"};
      return r;
    };
    manager->SetContext(ctx, observer);
  }
  void TearDown() override {
    manager.reset();
    fs::remove_all(root);
  }

  TSClass_StavixConfigWebSite* AddSite(const char16_t* name, bool withStartLayout) {
    auto* site = static_cast<TSClass_StavixConfigWebSite*>(
        sites->AddClassToCollection(TSClass_StavixConfigWebSite::StaticClassInfo()));
    site->SetName(name);
    site->SetWebSiteRoot(FromUtf8(root.string()));
    site->SetPVString(3, u"DEMODB");
    site->SetPVString(4, u"web");
    site->SetPVString(5, u"secret");
    site->SetPVPathString(6, FromUtf8((root / "tmp").string()));
    auto* layout = site->GetLayouts()->AddLayout(u"Log", FromUtf8((root / "log.slo").string()));
    layout->SetWrapperTemplate(FromUtf8((root / "wrap.html").string()));
    layout->SetIsStartLayout(withStartLayout);
    return site;
  }

  TStavixHTTPResponse Get(const std::string& target, const char16_t* method = u"GET",
                          std::vector<String> form = {}) {
    TStavixHTTPRequest request;
    request.Method = method;
    request.SetTarget(target);
    request.ContentFields = std::move(form);
    request.Host = u"localhost";
    request.ServerPort = 8080;
    TStavixHTTPModule module([this] { return manager; });
    if (requestLimits) module.SetRequestLimits(requestLimits->first, requestLimits->second);
    TStavixHTTPResponse response;
    module.HandleRequest(request, response);
    return response;
  }
  // The module's request time-out and Retry-After seconds, where a test sets them.
  std::optional<std::pair<std::chrono::milliseconds, int>> requestLimits;

  // The command text with the site folder as "$ROOT" and the temporary image name as "$IMG".
  std::string LastCommand() {
    if (commands.empty()) return {};
    std::string text = commands.back();
    const std::string r = root.string();
    for (size_t p; (p = text.find(r)) != std::string::npos;) text.replace(p, r.size(), "$ROOT");
    return std::regex_replace(text, std::regex("TmpImageFileName=[^\r]*"), "TmpImageFileName=$IMG");
  }
  std::string Header(const TStavixHTTPResponse& r, const std::string& name) {
    for (const auto& [n, v] : r.CustomHeaders)
      if (n == name) return v;
    return {};
  }
};

TEST_F(WebModule, RequestsBuildTheirCommandTextAndAnswer) {
  const std::string db = "[Database]\nName=DEMODB\nUsername=web\nPassword=secret\n\n";
  struct Case {
    std::string target, command, contentType, disposition, body;
  } cases[] = {
      {"/GetImage?LAYOUT=log&PageNumber=2&ImageType=jpg&Resolution=300",
       "[Params]\nEXECUTE=ProducePortalImage\nService=http://localhost:8080\nLAYOUT=$ROOT/log.slo\nPageNumber=2\n"
       "Scale=100\nVersionName=\n\n" + db + "[Image]\nImageType=2\nResolution=300\nCompression=70\n\n",
       "image/jpg", "", "IMG"},
      {"/getimage?PRJID=P00001&LOCID=12&VERSION=V2&Scale=0&Query1=a%3Db&QLConfig1=5",
       "[Params]\nEXECUTE=ProducePortalImage\nService=http://localhost:8080\nLAYOUT=$ROOT/log.slo\nPageNumber=1\n"
       "Scale=100\nVersionName=V2\n\n" + db + "[Objects]\nName=DEMODB\nObjectID1=P000010012???000\n\n"
       "[Image]\nImageType=12\nResolution=1000\nCompression=70\n\n[QueryParams]\nQuery1=a=b\n\n[QLConfigs]\nQLConfig1=5\n\n",
       "image/png", "", "IMG"},
      // the page's query for its go-to-page links as a query part: each field
      // percent-encoded again, so that a value's own "&" (%26) stays in it
      {"/GETPORTALPAGE?ObjectID1=P000010001???000&PageNumber=2&Query1=x%26y",
       "[Params]\nEXECUTE=ProducePortalPage\nService=http://localhost:8080\n"
       "ServiceQuery=ObjectID1=P000010001%3F%3F%3F000&PageNumber=2&Query1=x%26y\nPORTAL=1\nLAYOUT=$ROOT/log.slo\n"
       "PageNumber=2\nTmpImageFileName=$IMG\n\n" + db +
           "[Objects]\nObjectID1=P000010001???000\n\n[QueryParams]\nQuery1=x&y\n\n",
       "text/html", "", ""},
      {"/GetPortalData?Dataformat=JSON&WEBSITE=Demo",
       "[Params]\nEXECUTE=ProducePortalData\nService=http://localhost:8080\nServiceQuery=Dataformat=JSON&WEBSITE=Demo\n"
       "PORTAL=1\nLAYOUT=$ROOT/log.slo\nDataformat=JSON\n\n" + db,
       "application/json; charset=UTF-8", "attachment;filename=Log.json", "\xEF\xBB\xBF" "a;\xC3\xA4"},
      {"/GetPortalData?Dataformat=xml&PORTAL=1", "", "application/csv; charset=UTF-8", "attachment;filename=Log.csv", ""},
      {"/GetPortalReport?LAYOUTLIST=rep&REPORTNAME=My%22Report%0D%0AX-Evil:%201",
       "", "", "", ""},  // a line break in a value is refused
      {"/GetPortalReport?LAYOUTLIST=rep&REPORTNAME=My%22Report%3B%20x",
       "[Params]\nEXECUTE=ProducePortalReport\nService=http://localhost:8080\n"
       "ServiceQuery=LAYOUTLIST=rep&REPORTNAME=My%22Report%3B%20x\nPORTAL=1\nLAYOUTLIST=$ROOT/rep.slc\n"
       "REPORTNAME=My\"Report; x\n\n" + db,
       "application/pdf", "attachment;filename=My_Report__x.PDF", "%PDF"},
      {"/GetPrintFile?PRJID=P00001&LOCID=12&StartPageNumber=2",
       "[Params]\nEXECUTE=ProducePrintFile\nLAYOUT=$ROOT/log.slo\nStartPageNumber=2\nEndPageNumber=1\nScale=100\n"
       "VersionName=\nPrintDevice=PDF\n\n" + db + "[Objects]\nName=DEMODB\nObjectID1=P000010012???000\n\n",
       "application/pdf", "attachment;filename=P000010012.pdf", "%PDF-print"},
  };
  for (const Case& c : cases) {
    commands.clear();
    TStavixHTTPResponse r = Get(c.target);
    SCOPED_TRACE(c.target);
    if (c.contentType.empty()) {  // refused
      EXPECT_EQ(r.StatusCode, 400);
      EXPECT_TRUE(commands.empty());
      continue;
    }
    EXPECT_EQ(r.StatusCode, 200) << r.Content;
    if (!c.command.empty()) {
      EXPECT_EQ(LastCommand(), Crlf(c.command));
    }
    EXPECT_EQ(r.ContentType, c.contentType);
    EXPECT_EQ(Header(r, "Content-Disposition"), c.disposition);
    if (!c.body.empty()) {
      EXPECT_EQ(r.Content, c.body);
    }
  }
  EXPECT_TRUE(observer->Errors().size() == 1u);
  EXPECT_EQ(observer->LastSQLLog(), u"SQL TRACE\r\n");
}

TEST_F(WebModule, PortalPageIsFilledAndItsImageRegistered) {
  TStavixHTTPResponse r = Get("/GetPortalPage?PageNumber=2&x=%3Cb%3E");
  EXPECT_EQ(r.Content, "<p>2|http://localhost:8080/getimagetools?PageNumber=0&amp;x=%3Cb%3E</p>");
  ASSERT_EQ(manager->TempFiles().size(), 1u);
  EXPECT_EQ(ExtractFilePath(manager->TempFiles()[0].FileName), FromUtf8((root / "tmp/").string()));
}

TEST_F(WebModule, ImageToolsPageUsesTheLayoutTemplate) {
  TStavixHTTPResponse r = Get("/GetImageTools?PageNumber=2");
  EXPECT_EQ(r.ContentType, "text/html");
  EXPECT_EQ(r.Content,
            "<html>2/3 http://localhost:8080/getimagetools?PageNumber=1 "
            "http://localhost:8080/getimagetools?PageNumber=3</html>");
  EXPECT_NE(LastCommand().find("RESULTTYPE=PageCount"), std::string::npos);
  // A page reached through a scrambled link block: its page links carry the
  // block as it came, so that following one asks for the same layout.
  std::string block;
  for (const char16_t* text : {u"LAYOUT=Log", u"LAYOUT=log", u"LAYOUT=LOG", u"VERSION=&LAYOUT=Log"}) {
    const String e = Ext_Str::EncodeLinkParam(text);
    if (e.find(u'=') == String::npos) block = PercentEncode(e);
  }
  ASSERT_FALSE(block.empty());
  std::ofstream(root / "other.slo") << "x";
  sites->Site(0)->GetLayouts()->AddLayout(u"Other", FromUtf8((root / "other.slo").string()))->SetIsStartLayout(true);
  r = Get("/GetImageTools?" + block + "&PageNumber=2");
  ASSERT_EQ(r.StatusCode, 200) << r.Content;
  EXPECT_NE(LastCommand().find("LAYOUT=$ROOT/log.slo"), std::string::npos) << LastCommand();
  const std::string first = "http://localhost:8080/getimagetools?" + block + "&amp;PageNumber=1 ";
  ASSERT_NE(r.Content.find(first), std::string::npos) << r.Content;
  commands.clear();
  EXPECT_EQ(Get("/getimagetools?" + block + "&PageNumber=1").StatusCode, 200);
  EXPECT_NE(LastCommand().find("LAYOUT=$ROOT/log.slo"), std::string::npos) << LastCommand();
  // The template's text: UTF-8, with or without mark, or the 8-bit code page.
  for (const char* bytes : {"<html>\xC3\xBC <#CURRENTPAGE></html>", "\xEF\xBB\xBF<html>\xC3\xBC <#CURRENTPAGE></html>",
                            "<html>\xFC <#CURRENTPAGE></html>"}) {
    std::ofstream(root / "wrap.html", std::ios::binary) << bytes;
    EXPECT_EQ(Get("/GetImageTools?LAYOUT=Log").Content, "<html>\xC3\xBC 1</html>") << bytes;
  }
  sites->Site(0)->GetLayouts()->FindByURLName(u"Log", false)->SetWrapperTemplate(u"");
  EXPECT_EQ(Get("/GetImageTools").StatusCode, 500);
  EXPECT_NE(observer->Errors().back().Message.find(u"GetImageTools"), String::npos);
}

// The page tag "QueryFields" writes the same query part as the command's
// "ServiceQuery": each field percent-encoded, so that a link built from it
// keeps a value's own "&" inside its field.
TEST_F(WebModule, QueryFieldsTagIsTheServiceQuery) {
  std::ofstream(root / "wrap.html") << "<a href=\"x?<#QueryFields>\">";
  const TStavixHTTPResponse r = Get("/GetImageTools?LAYOUT=Log&Query1=x%26y%20z");
  ASSERT_EQ(r.StatusCode, 200) << r.Content;
  EXPECT_EQ(r.Content, "<a href=\"x?LAYOUT=Log&amp;Query1=x%26y%20z\">");
}

// The data answer is UTF-8 with a byte-order mark whatever the encoding of
// the result's bytes: a byte-order mark, UTF-8 without one (the layouts'
// data), or the 8-bit code page; compressed on request as one zlib stream.
TEST_F(WebModule, DataAnswersAreUTF8WhateverTheResultsEncoding) {
  useRunner = false;
  const std::string utf8 = "Tiefe;Bodenart\r\n1,5;Schluff, tonig \xC2\xB5\xC3\xA4\r\n";
  const std::string answer = "\xEF\xBB\xBF" + utf8;
  std::string utf16le = "\xFF\xFE";
  for (char16_t c : FromUtf8(utf8)) {
    utf16le += char(c & 0xFF);
    utf16le += char(c >> 8);
  }
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-8", utf8},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8},
      {"UTF-16LE with mark", utf16le},
      {"code page", "Tiefe;Bodenart\r\n1,5;Schluff, tonig \xB5\xE4\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRequestWorkerContext ctx = manager->Context();
    ctx.Runner = [&](const String&, std::vector<String>&) {
      return TDataResult::FromBytes(Bytes(c.bytes.begin(), c.bytes.end()));
    };
    manager->SetContext(ctx, observer);
    const TStavixHTTPResponse r = Get("/GetPortalData?LAYOUT=Log");
    ASSERT_EQ(r.StatusCode, 200) << r.Content;
    EXPECT_EQ(r.Content, answer);
    const TStavixHTTPResponse z = Get("/GetPortalData?LAYOUT=Log&Compression=1");
    ASSERT_EQ(z.StatusCode, 200) << z.Content;
    EXPECT_EQ(z.ContentEncoding, "zip");
    std::string unpacked(answer.size() + 16, '\0');
    uLongf size = uLongf(unpacked.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &size,
                         reinterpret_cast<const Bytef*>(z.Content.data()), uLong(z.Content.size())),
              Z_OK);
    unpacked.resize(size);
    EXPECT_EQ(unpacked, answer);
  }
}

TEST_F(WebModule, ShowDocumentSendsTheFileAndDeletesIt) {
  backend->documentFile = FromUtf8((root / "tmp" / "doc.bin").string());
  std::ofstream(root / "tmp" / "doc.bin") << "DOC";
  TStavixHTTPResponse r = Get("/ShowDocument?ObjectID1=P000010012???000&DOCUMENT=Plan");
  EXPECT_EQ(r.Content, "DOC");
  EXPECT_EQ(r.ContentType, "application/pdf");
  EXPECT_EQ(Header(r, "Content-Disposition"), "attachment;filename=Plan__1_.pdf");
  EXPECT_FALSE(fs::exists(root / "tmp" / "doc.bin"));
  EXPECT_NE(LastCommand().find("[DOCUMENT]\r\nName=Plan\r\n"), std::string::npos);
}

TEST_F(WebModule, PortalFileServesOnlyPlainNamesOfTheTemporaryFolder) {
  std::ofstream(root / "tmp" / "a.png") << "PNG";
  std::ofstream(root / "secret.png") << "S";
  TStavixHTTPResponse r = Get("/GetPortalFile?FILE=a.png");
  EXPECT_EQ(r.Content, "PNG");
  EXPECT_EQ(r.ContentType, "image/png");
  EXPECT_FALSE(fs::exists(root / "tmp" / "a.png"));
  for (const char* bad : {"/GetPortalFile?FILE=..%5Csecret.png", "/GetPortalFile?FILE=../secret.png",
                          "/GetPortalFile?FILE=C:%5Cx.png", "/GetPortalFile?FILE=missing.png"}) {
    TStavixHTTPResponse e = Get(bad);
    EXPECT_EQ(e.StatusCode, 404) << bad;
    EXPECT_NE(e.Content.find("Error page"), std::string::npos);
  }
  EXPECT_TRUE(fs::exists(root / "secret.png"));
  EXPECT_EQ(observer->Errors().size(), 4u);
  // A request that names no file is refused, never answered empty.
  for (const char* none : {"/GetPortalFile", "/GetPortalFile?FILE="}) {
    TStavixHTTPResponse e = Get(none);
    EXPECT_EQ(e.StatusCode, 400) << none;
    EXPECT_NE(e.Content.find("Error page"), std::string::npos) << none;
  }
  EXPECT_EQ(observer->Errors().size(), 6u);
}

// Every file the temporary folder serves goes out with its registered media
// type, in any letter case of its extension.
TEST_F(WebModule, PortalFilesAnswerTheirRegisteredMediaTypes) {
  const std::pair<const char*, const char*> cases[] = {
      {"page.png", "image/png"},         {"page.JPG", "image/jpeg"},      {"map.html", "text/html"},
      {"map.js", "text/javascript"},     {"map.json", "application/json"}, {"plan.pdf", "application/pdf"},
      {"plan.emf", "image/emf"},         {"data.csv", "text/csv"},        {"noext", "application/octet-stream"},
      {"x.unknownext", "application/octet-stream"},
  };
  for (const auto& [file, type] : cases) {
    std::ofstream(root / "tmp" / file) << "x";
    const TStavixHTTPResponse r = Get(std::string("/GetPortalFile?FILE=") + file);
    EXPECT_EQ(r.StatusCode, 200) << file;
    EXPECT_EQ(r.ContentType, type) << file;
  }
}

// /GetMap makes the web map of a map anew for every request: the page is the
// answer (its file removed), its script and data stay in the site's
// temporary folder for the page to fetch, each once. A map that yields no
// page answers 404.
TEST_F(WebModule, GetMapAnswersAFreshPageEachTime) {
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    backend->mapFiles = {"p" + std::to_string(visit) + ".html", "s" + std::to_string(visit) + ".js",
                         "d" + std::to_string(visit) + ".json"};
    commands.clear();
    const TStavixHTTPResponse r = Get("/getmap?WEBSITE=Demo&MapName=Site%20map");
    ASSERT_EQ(r.StatusCode, 200) << r.Content;
    EXPECT_EQ(r.ContentType, "text/html");
    EXPECT_EQ(r.Content, backend->mapFiles[0]);
    EXPECT_NE(LastCommand().find("EXECUTE=GetMap"), std::string::npos) << LastCommand();
    for (const char* line : {"\r\nMapName=Site map\r\n", "\r\nTempFileFolder=$ROOT/tmp\r\n", "\r\nWEBSITE=Demo\r\n",
                             "\r\nService=http://localhost:8080\r\n"})
      EXPECT_NE(LastCommand().find(line), std::string::npos) << line << LastCommand();
    EXPECT_FALSE(fs::exists(root / "tmp" / backend->mapFiles[0]));
    const TStavixHTTPResponse script = Get("/GetPortalFile?WEBSITE=Demo&FILE=" + backend->mapFiles[1]);
    EXPECT_EQ(script.StatusCode, 200);
    EXPECT_EQ(script.ContentType, "text/javascript");
    const TStavixHTTPResponse data = Get("/GetPortalFile?WEBSITE=Demo&FILE=" + backend->mapFiles[2]);
    EXPECT_EQ(data.StatusCode, 200);
    EXPECT_EQ(data.ContentType, "application/json");
  }
  backend->mapFiles.clear();
  const TStavixHTTPResponse none = Get("/GetMap?WEBSITE=Demo&MapName=Nothing");
  EXPECT_EQ(none.StatusCode, 404);
  EXPECT_NE(none.Content.find("Error page"), std::string::npos);
}

TEST_F(WebModule, LayoutNamesResolveOnlyInsideTheSiteFolder) {
  // A portal request may name a layout file of the site folder; it is added to the site's list.
  EXPECT_EQ(Get("/GetPortalPage?LAYOUT=extra").StatusCode, 200);
  EXPECT_NE(sites->Site(0)->GetLayouts()->FindByURLName(u"extra", false), nullptr);
  fs::create_directories(root / "sub");
  std::ofstream(root / "sub" / "in.slo") << "x";
  std::ofstream(root.parent_path() / "outside.slo") << "x";
  const std::string outside = "../" + root.parent_path().filename().string() + "/outside";
  for (std::string layout : {std::string("sub/in"), std::string("..%2Foutside"), std::string("%2Ftmp%2Fx"), outside}) {
    TStavixHTTPResponse r = Get("/GetPortalPage?LAYOUT=" + layout);
    EXPECT_EQ(r.StatusCode, 404) << layout;
    EXPECT_EQ(observer->Errors().back().Message.substr(0, 20), GetMessage(8511).substr(0, 20));
  }
  // Not a portal request: only configured layouts.
  EXPECT_EQ(Get("/GetImage?LAYOUT=extra2").StatusCode, 404);
  std::error_code ec;
  fs::remove(root.parent_path() / "outside.slo", ec);
}

TEST_F(WebModule, ErrorsAnswerTheErrorPageAndAreLogged) {
  EnsureMessageTablesLoaded();
  auto other = TS_Stavix::CreateRoot<TSClass_StavixConfigWebSites>();
  struct Case {
    std::string target;
    int status;
    uint16_t message;
  } cases[] = {{"/GetImage?WEBSITE=Nope", 404, 8146},
               {"/GetImage?LAYOUT=unknown", 404, 8511},
               {"/GetPortalReport", 404, 8511},
               {"/GetImage?VERSION=a%0D%0A%5BDatabase%5D%0D%0APassword=x", 400, 5163}};
  for (const Case& c : cases) {
    TStavixHTTPResponse r = Get(c.target);
    EXPECT_EQ(r.StatusCode, c.status) << c.target;
    EXPECT_EQ(r.ContentType, "text/html");
    EXPECT_NE(r.Content.find("Error page"), std::string::npos);
    ASSERT_FALSE(observer->Errors().empty());
    const auto e = observer->Errors().back();
    // the page names the fault, its text escaped
    EXPECT_NE(r.Content.find("<p>" + ToUtf8(HTMLEscape(e.Message)) + "</p>"), std::string::npos) << r.Content;
    EXPECT_EQ(e.Category, TStavixErrorCategorie::EC_WebService_URL_Error) << c.target;
    EXPECT_EQ(e.Message.substr(0, 10), GetMessage(c.message).substr(0, 10)) << c.target;
  }
  // No start layout and no "LAYOUT": 8510. Two sites and none named: 8159.
  sites->Site(0)->GetLayouts()->FindByURLName(u"Log", false)->SetIsStartLayout(false);
  EXPECT_EQ(Get("/GetImage").StatusCode, 400);
  EXPECT_EQ(observer->Errors().back().Message, GetMessage(8510));
  AddSite(u"Second", true);
  EXPECT_EQ(Get("/GetImage").StatusCode, 400);
  EXPECT_EQ(observer->Errors().back().Message, GetMessage(8159));
  EXPECT_EQ(observer->Errors().back().Source, u"/GetImage?");
  // The log names the request's decoded fields: a scrambled link block restored.
  const std::string block = PercentEncode(Ext_Str::EncodeLinkParam(u"WEBSITE=Second&LAYOUT=unknown"));
  EXPECT_EQ(Get("/GetImage?A=1&" + block).StatusCode, 404);
  EXPECT_EQ(observer->Errors().back().Source, u"/GetImage?A=1\r\nWEBSITE=Second\r\nLAYOUT=unknown");
  // A failing command: the error page with a server status.
  useRunner = false;
  EXPECT_EQ(Get("/GetImage?WEBSITE=Second").StatusCode, 500);
}

// A request that waited its time-out for a database connection is answered
// "busy, try again" (503 with Retry-After), not as a failure; the wait is
// bounded by the module's request time-out.
TEST_F(WebModule, ARequestThatFindsNoFreeConnectionIsAnswered503) {
  useRunner = false;
  TRequestWorkerContext ctx = manager->Context();
  std::chrono::milliseconds deadlineLeft{0};
  ctx.Runner = [&](const String&, std::vector<String>&) -> TDataResult {
    TRequestScope* scope = TRequestScope::Current();
    if (!scope) throw EStavixError(0, u"no request scope");
    deadlineLeft = std::chrono::duration_cast<std::chrono::milliseconds>(scope->Deadline() -
                                                                         TRequestScope::TClock::now());
    scope->MarkResourceExhausted();
    throw EStavixError(0, u"No connection became free");
  };
  manager->SetContext(ctx, observer);
  requestLimits = {std::chrono::milliseconds(2000), 7};
  const TStavixHTTPResponse response = Get("/GetImage?LAYOUT=Log");
  EXPECT_EQ(response.StatusCode, 503);
  EXPECT_EQ(Header(response, "Retry-After"), "7");
  EXPECT_GT(deadlineLeft.count(), 1000);
  EXPECT_LE(deadlineLeft.count(), 2000);
}

// The request runs with the cancel flag its caller gives (a scope opened
// inside the request shares it); without one it gets a flag of its own.
TEST_F(WebModule, ARequestRunsWithItsOwnCancelFlag) {
  useRunner = false;
  TRequestWorkerContext ctx = manager->Context();
  std::vector<const std::atomic<bool>*> seen;
  ctx.Runner = [&](const String&, std::vector<String>&) {
    seen.push_back(TRequestScope::CurrentCancelFlag());
    TRequestScope inner;
    seen.push_back(inner.CancelFlag());
    return TDataResult::FromBytes(Bytes{'I', 'M', 'G'});
  };
  manager->SetContext(ctx, observer);
  TStavixHTTPRequest request;
  request.Method = u"GET";
  request.SetTarget("/GetImage?LAYOUT=Log");
  request.Host = u"localhost";
  TStavixHTTPModule module([this] { return manager; });
  auto given = std::make_shared<std::atomic<bool>>(false);
  TStavixHTTPResponse response;
  module.HandleRequest(request, response, given);
  EXPECT_EQ(response.StatusCode, 200);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], given.get());
  EXPECT_EQ(seen[1], given.get());
  seen.clear();
  module.HandleRequest(request, response);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0], nullptr);
  EXPECT_NE(seen[0], given.get());
  EXPECT_EQ(TRequestScope::CurrentCancelFlag(), nullptr);  // no request outside
}

// What a request meets without failing (a map layer that could not be
// loaded, a location left off a map page) is written to the log with the
// request as its source, also after an answer of 200; a request noting
// without end keeps a bounded number of notes.
TEST_F(WebModule, NotesOfARequestReachTheLogAfterItsAnswer) {
  useRunner = false;
  TRequestWorkerContext ctx = manager->Context();
  size_t count = 2;
  ctx.Runner = [&](const String&, std::vector<String>&) {
    for (size_t i = 0; i < count; ++i)
      ReportRequestNote(TStavixErrorCategorie::EC_LayoutEngine_Error, u"note " + IntToStr(int64_t(i)));
    return TDataResult::FromBytes(Bytes{'I', 'M', 'G'});
  };
  manager->SetContext(ctx, observer);
  EXPECT_EQ(Get("/GetImage?LAYOUT=Log").StatusCode, 200);
  std::vector<TRecordingRequestObserver::TErrorEntry> errors = observer->Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].Category, TStavixErrorCategorie::EC_LayoutEngine_Error);
  EXPECT_EQ(errors[0].Message, u"note 0");
  EXPECT_EQ(errors[1].Message, u"note 1");
  EXPECT_EQ(errors[1].Source, u"/GetImage?LAYOUT=Log");
  count = 100000;
  EXPECT_EQ(Get("/GetImage?LAYOUT=Log").StatusCode, 200);
  errors = observer->Errors();
  ASSERT_EQ(errors.size(), 2u + TRequestNotes::kMaxNotes + 1);
  EXPECT_EQ(errors.back().Message, u"(" + IntToStr(int64_t(count - TRequestNotes::kMaxNotes)) +
                                       u" more notes of the request were dropped)");
  // a note outside a request has no collector
  errors = observer->Errors();
  ReportRequestNote(TStavixErrorCategorie::EC_Unknown, u"outside");
  EXPECT_EQ(observer->Errors().size(), errors.size());
}

// The request's time-out ends its work: the flag is set when it passes, work
// that looks at it stops with the time-out's error (503, logged), and work
// that stopped at the flag without an error never answers success.
TEST_F(WebModule, TheTimeOutEndsTheRequestsWorkWithAnError) {
  useRunner = false;
  enum class Work { Throws, ReturnsHalf };
  for (Work work : {Work::Throws, Work::ReturnsHalf}) {
    SCOPED_TRACE(int(work));
    TRequestWorkerContext ctx = manager->Context();
    ctx.Runner = [&](const String&, std::vector<String>&) -> TDataResult {
      const std::atomic<bool>* flag = TRequestScope::CurrentCancelFlag();
      if (!flag) throw EStavixError(0, u"no request scope");
      // a long drawing: page after page until the flag says stop (10 s at most)
      for (int page = 0; page < 10000 && !flag->load(); ++page) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (work == Work::Throws) TRequestScope::ThrowIfCancelled();
      return TDataResult::FromBytes(Bytes{'H', 'A', 'L', 'F'});
    };
    manager->SetContext(ctx, observer);
    requestLimits = {std::chrono::milliseconds(200), 1};
    const auto start = std::chrono::steady_clock::now();
    const TStavixHTTPResponse response = Get("/GetImage?LAYOUT=Log");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(response.StatusCode, 503);
    EXPECT_EQ(response.Content.find("HALF"), std::string::npos);
    EXPECT_GE(took, std::chrono::milliseconds(200));
    EXPECT_LT(took, std::chrono::seconds(5));
    if (work == Work::Throws) {
      ASSERT_FALSE(observer->Errors().empty());
      EXPECT_EQ(observer->Errors().back().Message, GetMessage(61170));
    } else {
      EXPECT_EQ(response.Content, ToUtf8(GetMessage(61170)));
    }
  }
}

// The status of a command's error: what the caller asked for and is not there
// (404; a report with nothing to print among them), a drawing the request
// makes too long (422: the same request fails again), a request stopped
// (503). The error page of a request's own fault gives the reason; a missing
// file is named there without its folders, which are the server's.
TEST_F(WebModule, CommandErrorsAnswerTheirStatus) {
  EnsureMessageTablesLoaded();
  useRunner = false;
  struct Case {
    uint16_t message;
    TStavixErrorCategorie category;
    int status;
    bool reasonShown;
  } const cases[] = {
      {4614, TStavixErrorCategorie::EC_Unknown, 404, true},
      {1590, TStavixErrorCategorie::EC_LayoutEngine_Error, 404, true},
      {1191, TStavixErrorCategorie::EC_LayoutEngine_Error, 422, true},
      {61170, TStavixErrorCategorie::EC_Unknown, 503, false},
      {61171, TStavixErrorCategorie::EC_Unknown, 503, false},
      {1188, TStavixErrorCategorie::EC_LayoutEngine_Error, 503, false},
      {1188, TStavixErrorCategorie::EC_Unknown, 500, false},
  };
  for (const Case& c : cases) {
    TRequestWorkerContext ctx = manager->Context();
    ctx.Runner = [&](const String&, std::vector<String>&) -> TDataResult {
      throw EStavixError::CreateRes(c.message, c.category);
    };
    manager->SetContext(ctx, observer);
    for (const char* target : {"/GetImage?LAYOUT=Log", "/GetPortalData?LAYOUT=Log"}) {
      const TStavixHTTPResponse r = Get(target);
      EXPECT_EQ(r.StatusCode, c.status) << c.message << " " << target;
      EXPECT_NE(r.Content.find("Error page"), std::string::npos) << c.message;
      const std::string reason = "<p>" + ToUtf8(HTMLEscape(GetMessage(c.message))) + "</p>";
      EXPECT_EQ(r.Content.find(reason) != std::string::npos, c.reasonShown) << c.message << "\n" << r.Content;
      ASSERT_FALSE(observer->Errors().empty());
      EXPECT_EQ(observer->Errors().back().Message, GetMessage(c.message));
    }
  }
  // A missing file, with the line a loader adds that names it again.
  TRequestWorkerContext ctx = manager->Context();
  ctx.Runner = [&](const String&, std::vector<String>&) -> TDataResult {
    EStavixError e = EStavixError::CreateResFmt(3692, {String(u"/srv/stavix/web/Demo.sll")});
    e.SetErrors({e.Message(), GetMessageFmt(1632, {String(u"/srv/stavix/web/Demo.sll")})});
    throw e;
  };
  manager->SetContext(ctx, observer);
  const TStavixHTTPResponse missing = Get("/GetImage?LAYOUT=Log");
  EXPECT_EQ(missing.StatusCode, 404);
  EXPECT_NE(missing.Content.find("<p>The file Demo.sll does not exist.</p>"), std::string::npos) << missing.Content;
  EXPECT_EQ(missing.Content.find("/srv/stavix"), std::string::npos) << missing.Content;
}

TEST_F(WebModule, GraphicOutputNotBuiltAnswersTheErrorPage) {
  TRequestWorkerContext ctx = manager->Context();
  ctx.Runner = nullptr;
  ctx.Backend = DefaultDataRequestBackend();
  manager->SetContext(ctx, observer);
  TStavixHTTPResponse r = Get("/GetImage");
  EXPECT_EQ(r.StatusCode, 503);
  EXPECT_NE(r.Content.find("Error page"), std::string::npos);
  EXPECT_EQ(observer->Errors().back().Category, TStavixErrorCategorie::EC_LayoutEngine_Error);
}

TEST_F(WebModule, InfoPageListsTheSitesAndIsNotCounted) {
  EnsureMessageTablesLoaded();
  AddSite(u"A&B \"x\"", true);
  AddSite(u"NoStart", false);
  for (const char* path : {"/Info", "/info", "/INFO", "/Other", ""}) {
    TStavixHTTPResponse r = Get(path);
    SCOPED_TRACE(path);
    EXPECT_EQ(r.StatusCode, 200);
    EXPECT_EQ(r.ContentType, "text/html");
    EXPECT_NE(r.Content.find("<title>Main &lt;Title&gt;</title>"), std::string::npos);
    EXPECT_NE(r.Content.find("<p><a href=\"http://localhost:8080/getportalpage?WEBSITE=Demo\">Demo</a></p>"),
              std::string::npos);
    EXPECT_NE(r.Content.find("<p><a href=\"http://localhost:8080/getportalpage?WEBSITE=A%26B%20%22x%22\">"
                             "A&amp;B &quot;x&quot;</a></p>"),
              std::string::npos);
    EXPECT_EQ(r.Content.find("NoStart"), std::string::npos);
    EXPECT_NE(r.Content.find(ToUtf8(GetMessage(10041)) + ":</p><br>"), std::string::npos);
  }
  TStavixHTTPResponse image = Get("/Info?Image=MastHead");
  EXPECT_EQ(image.ContentType, "image/png");
  EXPECT_EQ(image.Content.substr(1, 3), "PNG");
  for (const char* asked : {"/Info?foo=1", "/Info?Image=Nothing"}) {
    TStavixHTTPResponse nothing = Get(asked);
    EXPECT_EQ(nothing.Content, "") << asked;
    EXPECT_EQ(nothing.StatusCode, 404) << asked;
  }
  EXPECT_EQ(manager->RequestsInTimeSlot(), 8);
  EXPECT_FALSE(manager->StatisticNeedSave());
  EXPECT_EQ(observer->Count(TStavixHTTPRequestType::hrt_GetInfoPage), 0);
  Get("/GetImage");
  EXPECT_TRUE(manager->StatisticNeedSave());
  EXPECT_EQ(observer->Count(TStavixHTTPRequestType::hrt_GetImage), 1);
  EXPECT_EQ(manager->RunningRequests(), 0);
}

TEST_F(WebModule, DecodedParameters) {
  struct Case {
    std::string query;
    int32_t page, resolution, scale, imageType;
    const char16_t* contentType;
  } cases[] = {{"PageNumber=0&Resolution=100&Scale=0", 1, 1000, 100, 12, u"image/png"},
               {"PageNumber=x&Resolution=5000&Scale=1&ImageType=jpg", 1, 5000, 1, 2, u"image/jpg"},
               {"pagenumber=7&RESOLUTION=199&ImageType=21", 7, 1000, 100, 21, u"image/emf"},
               {"ImageType=7", 1, 1000, 100, 12, u"image/png"},
               {"ImageType=wmf", 1, 1000, 100, 32, u"image/wmf"},
               {"ImageType=41", 1, 1000, 100, 41, u"application/pdf"},
               {"ImageType=11", 1, 1000, 100, 11, u"image/png"}};
  for (const Case& c : cases) {
    TStavixHTTPRequest request;
    request.SetTarget("/x?" + c.query);
    TRequestParams p(request, false);
    p.DecodeRequest();
    SCOPED_TRACE(c.query);
    EXPECT_EQ(p.PageNumber(), c.page);
    EXPECT_EQ(p.Resolution(), c.resolution);
    EXPECT_EQ(p.Scale(), c.scale);
    EXPECT_EQ(p.ImageType(), c.imageType);
    EXPECT_EQ(p.ImageContentType(), c.contentType);
  }
  // A scrambled link parameter block is restored in place of its line.
  TStavixHTTPRequest request;
  request.QueryFields = {u"A=1", Ext_Str::EncodeLinkParam(u"PRJID=P00001&LOCID=3"), u"B=2"};
  TRequestParams p(request, false);
  p.DecodeRequest();
  EXPECT_EQ(p.DecodedQueryFields, (std::vector<String>{u"A=1", u"B=2", u"PRJID=P00001", u"LOCID=3"}));
  // Values inside the block are percent-decoded once, like plain fields.
  request.QueryFields = {Ext_Str::EncodeLinkParam(u"LAYOUT=A%26B&ObjectID1=DEMO010001%3F%3F%3F000")};
  TRequestParams pe(request, false);
  pe.DecodeRequest();
  EXPECT_EQ(pe.DecodedQueryFields, (std::vector<String>{u"LAYOUT=A&B", u"ObjectID1=DEMO010001???000"}));
  // also when the scrambled text holds "=" itself
  String withEq;
  for (int i = 0; i < 26 * 26 * 26 && withEq.empty(); ++i) {
    const String name{char16_t(u'a' + i % 26), char16_t(u'a' + i / 26 % 26), char16_t(u'a' + i / 676)};
    const String e = Ext_Str::EncodeLinkParam(u"PORTAL=0&FILE=" + name + u".png");
    if (e.find(u'=') != String::npos) withEq = e;
  }
  ASSERT_FALSE(withEq.empty());
  request.QueryFields = {withEq};
  TRequestParams eq(request, false);
  eq.DecodeRequest();
  ASSERT_EQ(eq.DecodedQueryFields.size(), 2u);
  EXPECT_EQ(eq.DecodedQueryFields[0], u"PORTAL=0");
  // A block whose scrambled text reads like a plain field up to its first "="
  // (only name characters before it) is restored too; a plain field that
  // merely begins with the marker letters stays a field.
  String fieldLike, plainText;
  for (int i = 0; i < 62 * 62 && fieldLike.empty(); ++i) {
    static const char16_t kChars[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const String text = u"FILE=" + String{kChars[i % 62], kChars[i / 62]} + u".png&PORTAL=1";
    const String e = Ext_Str::EncodeLinkParam(text);
    const size_t at = e.find(u'=');
    if (at != String::npos &&
        std::all_of(e.begin(), e.begin() + ptrdiff_t(at), [](char16_t c) {
          return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                 c == u'-' || c == u'.';
        })) {
      fieldLike = e;
      plainText = text;
    }
  }
  ASSERT_FALSE(fieldLike.empty());
  request.QueryFields = {fieldLike, u"SXY=1"};
  TRequestParams looksLikeField(request, false);
  looksLikeField.DecodeRequest();
  SCOPED_TRACE(ToUtf8(plainText));
  EXPECT_EQ(looksLikeField.DecodedQueryFields,
            (std::vector<String>{u"SXY=1", plainText.substr(0, plainText.find(u'&')), u"PORTAL=1"}));
  request.QueryFields = {u"x"};
  TRequestParams bad(request, false);
  EXPECT_THROW(bad.DecodeRequest(), EStavixError);
}

// A restored block may hold a block of its own (a link made on a page that
// was itself reached through a scrambled link): the restored pairs are
// scanned like the received fields, and their pairs follow in turn.
TEST(RequestDecoding, BlocksInsideRestoredBlocksAreRestoredToo) {
  // The text of a link: a block travels percent-encoded inside another.
  const auto nest = [](const String& inner, const String& before, const String& after) {
    return Ext_Str::EncodeLinkParam(before + FromUtf8(PercentEncode(Ext_Str::EncodeLinkParam(inner))) + after);
  };
  const String once = nest(u"LAYOUT=Log&PageNumber=2", u"PageNumber=3&", u"&PORTAL=1");
  const String twice = nest(u"LAYOUT=Log&ObjectID1=DEMO010001%3F%3F%3F000", u"", u"&PageNumber=2");
  String deep = Ext_Str::EncodeLinkParam(u"LAYOUT=Log");
  for (int i = 0; i < 10; ++i) deep = Ext_Str::EncodeLinkParam(FromUtf8(PercentEncode(deep)));
  struct Case {
    const char* name;
    std::vector<String> fields;
    std::vector<String> decoded;  // empty: the request is refused
  } cases[] = {
      {"one block inside another", {u"A=1", once},
       {u"A=1", u"PageNumber=3", u"PORTAL=1", u"LAYOUT=Log", u"PageNumber=2"}},
      {"four levels", {nest(u"PORTAL=2&" + FromUtf8(PercentEncode(twice)), u"PageNumber=4&", u"")},
       {u"PageNumber=4", u"PORTAL=2", u"PageNumber=2", u"LAYOUT=Log", u"ObjectID1=DEMO010001???000"}},
      {"an inner block that does not decode", {Ext_Str::EncodeLinkParam(u"A=1&x")}, {}},
      {"blocks nested beyond any link", {deep}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStavixHTTPRequest request;
    request.QueryFields = c.fields;
    TRequestParams p(request, false);
    if (c.decoded.empty()) {
      EXPECT_THROW(p.DecodeRequest(), EStavixError);
      continue;
    }
    p.DecodeRequest();
    EXPECT_EQ(p.DecodedQueryFields, c.decoded);
  }
  // the first value of a name wins: the outer page number
  TStavixHTTPRequest request;
  request.QueryFields = {once};
  TRequestParams p(request, false);
  p.DecodeRequest();
  EXPECT_EQ(p.PageNumber(), 3);
  EXPECT_EQ(p.FieldText(u"LAYOUT"), u"Log");
}

// A line with "=" is a field whatever its name holds (brackets, blanks,
// umlauts); only a line that carries no such name and no "=" or that begins
// with the link marker is a scrambled block.
TEST(RequestDecoding, FieldsWithOtherNameCharactersStayFields) {
  TStavixHTTPRequest request;
  request.SetTarget("/GetImage?ids%5B%5D=1&Feld+Name=2&H%C3%B6he=3&PageNumber=4");
  TRequestParams p(request, false);
  ASSERT_NO_THROW(p.DecodeRequest());
  EXPECT_EQ(p.DecodedQueryFields,
            (std::vector<String>{u"ids[]=1", u"Feld Name=2", u"H\u00f6he=3", u"PageNumber=4"}));
  EXPECT_EQ(p.FieldText(u"H\u00d6HE"), u"");  // names compare ignoring ASCII letter case only
  EXPECT_EQ(p.FieldText(u"h\u00f6he"), u"3");
  EXPECT_EQ(p.PageNumber(), 4);
}

// A "+" between the parts of a quick-view setting stays a "+", as the user
// typed it; inside a value joined by "~", and in every other field, it is a
// blank as URL rules have it.
TEST(RequestDecoding, QuickViewSettingsKeepThePlusBetweenTheirParts) {
  struct Case {
    const char* query;
    const char16_t* field;
  } cases[] = {
      {"QLConfig1=447+Param1=5", u"QLConfig1=447+Param1=5"},
      {"qlconfig2=TimeLineAxisRange+Param1=01.01.2030+Param2=01.01.2031",
       u"qlconfig2=TimeLineAxisRange+Param1=01.01.2030+Param2=01.01.2031"},
      {"QLConfig1=447%2BParam1%3D5", u"QLConfig1=447+Param1=5"},
      {"QLConfig1=Texts+Param1=My%20title", u"QLConfig1=Texts+Param1=My title"},
      {"QLConfig1=Texts~Param1=My+title", u"QLConfig1=Texts~Param1=My title"},
      {"QLConfig1=Texts%7EParam1=My+title", u"QLConfig1=Texts~Param1=My title"},
      {"Query1=All+boreholes", u"Query1=All boreholes"},
      {"LAYOUT=QLConfig+1", u"LAYOUT=QLConfig 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    TStavixHTTPRequest request;
    request.SetTarget(std::string("/GetImage?") + c.query);
    ASSERT_EQ(request.QueryFields.size(), 1u);
    EXPECT_EQ(request.QueryFields[0], c.field);
  }
}

TEST_F(WebModule, QuickSettingsForm) {
  TStavixHTTPRequest request;
  request.Method = u"POST";
  request.ContentFields = {u"Submit=476,5", u"Param1=12.24.2020", u"Param2=x", u"param3=no"};
  TRequestParams p(request, false);
  p.DecodeRequest();
  p.PrepareStavixAdditionalSettings();
  EXPECT_EQ(p.StavixQuickSettings,
            (std::vector<String>{u"QLConfig1=476~Param1=44189~Param2=0", u"QLConfig2=5~Param1=44189~Param2=0"}));
}

// A form of the given number of Submit items and Param fields, each value of valueSize characters.
std::vector<String> QuickSettingsForm(size_t items, size_t fields, size_t valueSize = 1) {
  String submit = u"Submit=";
  for (size_t k = 1; k <= items; ++k) submit += (k > 1 ? u"," : u"") + IntToStr(int64_t(k));
  std::vector<String> form{submit};
  for (size_t f = 1; f <= fields; ++f) form.push_back(u"Param" + IntToStr(int64_t(f)) + u"=" + String(valueSize, u'v'));
  return form;
}

TEST_F(WebModule, QuickSettingsFormIsBoundedByItsSize) {
  // At the caps: every item carries every field, in order.
  TStavixHTTPResponse atCaps = Get("/GetPortalPage", u"POST", QuickSettingsForm(100, 200));
  EXPECT_EQ(atCaps.StatusCode, 200) << atCaps.Content;
  const std::string command = commands.back();
  std::string fields;
  for (int f = 1; f <= 200; ++f) fields += "~Param" + std::to_string(f) + "=v";
  EXPECT_NE(command.find("[QLConfigs]\r\nQLConfig1=1" + fields + "\r\n"), std::string::npos);
  EXPECT_NE(command.find("\r\nQLConfig100=100" + fields + "\r\n"), std::string::npos);
  EXPECT_EQ(command.find("QLConfig101"), std::string::npos);
  // Past them, and past 1 MB of command text: 413 and the error page, nothing run.
  struct Case {
    size_t items, fields, valueSize;
  } cases[] = {{101, 1, 1}, {1, 201, 1}, {100, 10, 1100}};
  for (const Case& c : cases) {
    commands.clear();
    TStavixHTTPResponse r = Get("/GetPortalPage", u"POST", QuickSettingsForm(c.items, c.fields, c.valueSize));
    SCOPED_TRACE(std::to_string(c.items) + " items, " + std::to_string(c.fields) + " fields");
    EXPECT_EQ(r.StatusCode, 413);
    EXPECT_NE(r.Content.find("Error page"), std::string::npos);
    EXPECT_TRUE(commands.empty());
  }
  // One field of 1 MB: within the form's caps, over the command text's.
  commands.clear();
  EXPECT_EQ(Get("/GetPortalPage", u"POST", QuickSettingsForm(1, 1, 1024 * 1024)).StatusCode, 413);
  EXPECT_TRUE(commands.empty());
}

TEST_F(WebModule, ClientErrorsAre4xx) {
  struct Case {
    std::string target;
    int status;
  } cases[] = {
      {"/GetImage?x", 400},                          // a link parameter block that does not decode
      {"/GetImage?PRJID=P00001", 400},               // no location id
      {"/GetImage?PRJID=P00001&LOCID=10000", 400},   // more than four digits
      {"/GetImage?PRJID=P0001&LOCID=1", 400},        // five characters
      {"/GetImage?PRJID=p00001&LOCID=1", 400},       // not A-Z, 0-9
      {"/GetPrintFile?PRJID=P00001&LOCID=-3", 400},
      {"/GetImage?PRJID=P00001&LOCID=9999", 200},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.target).StatusCode, c.status) << c.target;
}

TEST_F(WebModule, HousekeepingDeletesOldTemporaryFilesAndKeepsTwentySlots) {
  const double noon = 45000.5;
  auto at = [&](int min, int sec) { return noon + (min * 60 + sec) / 86400.0; };
  const fs::path file = root / "tmp" / "old.png";
  std::ofstream(file) << "x";
  manager->RegisterTempFile(FromUtf8(file.string()), at(0, 10));
  manager->TimerTick(at(4, 5));
  EXPECT_TRUE(fs::exists(file));
  manager->TimerTick(at(4, 10));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(manager->TempFiles().empty());
  Get("/GetImage");
  manager->TimerTick(at(4, 15));
  EXPECT_EQ(observer->StatisticSaves(), 1);
  for (int i = 0; i < 21; ++i) manager->TimerTick(at(5, i));
  EXPECT_EQ(manager->LastActionCounts().size(), 20u);
  EXPECT_EQ(observer->LastUsage(), u"0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
  EXPECT_EQ(observer->StatisticSaves(), 1);
  // Files still registered are deleted with the manager.
  std::ofstream(file) << "x";
  manager->RegisterTempFile(FromUtf8(file.string()), at(6, 0));
  manager.reset();
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(WebModule, ListenerAnswersOverASocket) {
  namespace asio = boost::asio;
  namespace http = boost::beast::http;
  auto module = std::make_shared<TStavixHTTPModule>([this] { return manager; });
  THTTPListenerOptions options;
  options.BindAddress = "127.0.0.1";
  options.Port = 0;
  options.NetworkThreads = 2;
  options.Timeout = std::chrono::milliseconds(5000);
  TStavixHTTPListener listener(module, options);
  listener.Start();
  ASSERT_TRUE(listener.Active());
  ASSERT_NE(listener.Port(), 0);
  auto get = [&](const std::string& target) {
    asio::io_context io;
    boost::beast::tcp_stream stream(io);
    stream.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), listener.Port()));
    http::request<http::empty_body> req(http::verb::get, target, 11);
    req.set(http::field::host, "127.0.0.1:" + std::to_string(listener.Port()));
    req.keep_alive(false);
    http::write(stream, req);
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res);
    return res;
  };
  auto info = get("/Info");
  EXPECT_EQ(info.result_int(), 200u);
  EXPECT_EQ(info[http::field::content_type], "text/html");
  EXPECT_NE(info.body().find("Stavix Server"), std::string::npos);
  EXPECT_NE(info.body().find("http://127.0.0.1:" + std::to_string(listener.Port()) + "/getportalpage?WEBSITE=Demo"),
            std::string::npos);
  auto error = get("/GetImage?WEBSITE=Nope");
  EXPECT_EQ(error.result_int(), 404u);
  EXPECT_EQ(error[http::field::content_type], "text/html");
  EXPECT_NE(error.body().find("Error page"), std::string::npos);
  listener.Stop();
  EXPECT_FALSE(listener.Active());
}

// An answer larger than the socket takes at once, to a client that reads it
// only later, is written in full; the connection then serves the next request.
TEST_F(WebModule, ALargeAnswerToASlowReaderIsWrittenWholeAndTheConnectionGoesOn) {
  namespace asio = boost::asio;
  namespace http = boost::beast::http;
  Bytes large(24u << 20);
  for (size_t i = 0; i < large.size(); ++i) large[i] = uint8_t(i * 2654435761u >> 24);
  std::atomic<int> calls{0};
  TRequestWorkerContext ctx = manager->Context();
  ctx.Runner = [&](const String&, std::vector<String>&) {
    return TDataResult::FromBytes(calls++ % 2 == 0 ? large : Bytes{'I', 'M', 'G'});
  };
  manager->SetContext(ctx, observer);
  THTTPListenerOptions options;
  options.BindAddress = "127.0.0.1";
  options.Port = 0;
  options.NetworkThreads = 1;
  options.Workers = 2;
  options.Timeout = std::chrono::milliseconds(20000);
  TStavixHTTPListener listener(std::make_shared<TStavixHTTPModule>([this] { return manager; }), options);
  listener.Start();
  asio::io_context io;
  boost::beast::tcp_stream stream(io);
  stream.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), listener.Port()));
  boost::beast::flat_buffer buffer;
  for (int round = 0; round < 4; ++round) {
    http::request<http::empty_body> req(http::verb::get, "/GetImage?n=" + std::to_string(round), 11);
    req.set(http::field::host, "127.0.0.1");
    req.keep_alive(true);
    http::write(stream, req);
    // the worker meets a full socket before the client reads
    if (round % 2 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    http::response_parser<http::string_body> parser;
    parser.body_limit(64u << 20);
    http::read(stream, buffer, parser);
    const auto& res = parser.get();
    ASSERT_EQ(res.result_int(), 200u) << round;
    if (round % 2 == 0) {
      ASSERT_EQ(res.body().size(), large.size()) << round;
      EXPECT_TRUE(std::equal(large.begin(), large.end(), reinterpret_cast<const uint8_t*>(res.body().data())))
          << round;
    } else {
      EXPECT_EQ(res.body(), "IMG") << round;
    }
  }
  EXPECT_EQ(calls.load(), 4);
  for (int i = 0; i < 3000 && listener.Busy() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(listener.Busy(), 0);
  listener.Stop();
}

// A backend whose image requests wait until the test opens them.
struct HeldRequests {
  std::mutex lock;
  std::condition_variable changed;
  int arrived = 0;
  bool open = false;
  // The cancel flag of each held request, in the order they arrived.
  std::vector<const std::atomic<bool>*> flags;
  void Hold() {
    std::unique_lock l(lock);
    ++arrived;
    flags.push_back(TRequestScope::CurrentCancelFlag());
    changed.notify_all();
    changed.wait(l, [&] { return open; });
  }
  void Open() {
    std::lock_guard l(lock);
    open = true;
    changed.notify_all();
  }
  // Waits until n requests are held (the limit only keeps a broken build from hanging).
  bool WaitArrived(int n) {
    std::unique_lock l(lock);
    return changed.wait_for(l, std::chrono::seconds(30), [&] { return arrived >= n; });
  }
};

struct ListenerWithHeldRequests : WebModule {
  HeldRequests held;
  std::unique_ptr<TStavixHTTPListener> listener;

  void StartListener(int workers, int queue, std::chrono::milliseconds grace = std::chrono::milliseconds(5000)) {
    TRequestWorkerContext ctx = manager->Context();
    ctx.Runner = [this](const String&, std::vector<String>&) {
      held.Hold();
      return TDataResult::FromBytes(Bytes{'I', 'M', 'G'});
    };
    manager->SetContext(ctx, observer);
    THTTPListenerOptions options;
    options.BindAddress = "127.0.0.1";
    options.Port = 0;
    options.NetworkThreads = 1;
    options.Workers = workers;
    options.QueueLimit = queue;
    options.StopGrace = grace;
    listener = std::make_unique<TStavixHTTPListener>(
        std::make_shared<TStavixHTTPModule>([this] { return manager; }), options);
    listener->Start();
  }
  void TearDown() override {
    held.Open();
    if (listener) listener->Stop();
    WebModule::TearDown();
  }

  struct Answer {
    int status = 0;
    std::string retryAfter, body;
  };
  // One request on its own connection; status 0 when no answer came.
  Answer Request(const std::string& head, const std::string& body = {}) {
    namespace asio = boost::asio;
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    boost::system::error_code ec;
    socket.connect({asio::ip::make_address("127.0.0.1"), listener->Port()}, ec);
    if (ec) return {};
    timeval tv{30, 0};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    asio::write(socket, asio::buffer(head + body), ec);
    // Plain reads, so that the receive time-out ends a missing answer.
    std::string all;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(socket.native_handle(), buffer, sizeof buffer, 0);
      if (n <= 0) break;
      all.append(buffer, size_t(n));
    }
    Answer a;
    if (all.size() > 12) a.status = std::stoi(all.substr(9, 3));
    const size_t retry = all.find("Retry-After: ");
    if (retry != std::string::npos) a.retryAfter = all.substr(retry + 13, all.find("\r\n", retry) - retry - 13);
    const size_t split = all.find("\r\n\r\n");
    if (split != std::string::npos) a.body = all.substr(split + 4);
    return a;
  }
  Answer Get(const std::string& target) {
    return Request("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  }
};

TEST_F(ListenerWithHeldRequests, BusyWorkersNeitherStallTheNetworkNorTheInfoPage) {
  const int workers = 2;
  StartListener(workers, workers);
  std::vector<std::thread> clients;
  std::vector<int> statuses(2 * workers);
  auto send = [&](int i) {
    clients.emplace_back([this, i, &statuses] { statuses[size_t(i)] = Get("/GetImage?n=" + std::to_string(i)).status; });
  };
  // Every worker holds a request ...
  for (int i = 0; i < workers; ++i) send(i);
  EXPECT_TRUE(held.WaitArrived(workers));
  // ... and as many more fill the queue.
  for (int i = workers; i < 2 * workers; ++i) send(i);
  for (int i = 0; i < 30000 && listener->Busy() < 2 * workers; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(listener->Busy(), 2 * workers);
  {
    // each running request has a flag of its own, none of them set
    std::lock_guard l(held.lock);
    ASSERT_EQ(held.flags.size(), size_t(workers));
    EXPECT_NE(held.flags[0], held.flags[1]);
    for (const std::atomic<bool>* flag : held.flags) {
      ASSERT_NE(flag, nullptr);
      EXPECT_FALSE(flag->load());
    }
  }
  // The info page is answered all the same; a further request is refused at once.
  Answer info = Get("/Info");
  EXPECT_EQ(info.status, 200);
  EXPECT_NE(info.body.find("Stavix Server"), std::string::npos);
  Answer refused = Get("/GetImage");
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.retryAfter, "1");
  // The held requests finish once they are let go.
  held.Open();
  for (std::thread& t : clients) t.join();
  for (int status : statuses) EXPECT_EQ(status, 200);
  EXPECT_EQ(held.arrived, 2 * workers);
}

TEST_F(ListenerWithHeldRequests, StopClosesThePortAtOnceAndAnswersARequestEndingInTheGrace) {
  StartListener(2, 2);
  Answer answer;
  std::thread client([&] { answer = Get("/GetImage"); });
  ASSERT_TRUE(held.WaitArrived(1));
  std::thread stopper([&] { listener->Stop(); });
  // The port closes before the request ends ...
  bool closed = false;
  for (int i = 0; i < 30000 && !closed; ++i) {
    namespace asio = boost::asio;
    asio::io_context io;
    asio::ip::tcp::socket probe(io);
    boost::system::error_code ec;
    probe.connect({asio::ip::make_address("127.0.0.1"), listener->Port()}, ec);
    closed = bool(ec);
    if (!closed) std::this_thread::yield();
  }
  EXPECT_TRUE(closed);
  // ... and the request is still answered when it ends within the grace.
  held.Open();
  stopper.join();
  client.join();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "IMG");
  EXPECT_EQ(listener->Busy(), 0);
}

TEST_F(ListenerWithHeldRequests, StopGoesOnWhenARequestOutlastsTheGrace) {
  StartListener(1, 1, std::chrono::milliseconds(50));
  std::thread client([&] { Get("/GetImage"); });
  ASSERT_TRUE(held.WaitArrived(1));
  listener->Stop();  // returns although the request is still held
  EXPECT_FALSE(listener->Active());
  EXPECT_EQ(listener->Busy(), 1);
  {
    // the request is abandoned: its cancel flag is set while it still runs
    std::lock_guard l(held.lock);
    ASSERT_EQ(held.flags.size(), 1u);
    ASSERT_NE(held.flags[0], nullptr);
    EXPECT_TRUE(held.flags[0]->load());
  }
  held.Open();
  client.join();  // the connection ended with the stop
  for (int i = 0; i < 30000 && listener->Busy() > 0; ++i) std::this_thread::yield();
  for (int i = 0; i < 3000 && listener->Busy() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(listener->Busy(), 0);
  EXPECT_EQ(manager->RunningRequests(), 0);
}

TEST_F(ListenerWithHeldRequests, OverlongBodiesAndHeadersKeepTheirLimits) {
  StartListener(1, 1);
  // A 10 MB body is refused from its header, before it is read.
  Answer body = Request(
      "POST /GetPortalPage HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Content-Length: 10485760\r\n\r\n",
      "Submit=1");
  EXPECT_EQ(body.status, 413);
  Answer header = Request("GET /Info HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(20000, 'a') + "\r\n\r\n");
  EXPECT_EQ(header.status, 431);
  EXPECT_EQ(held.arrived, 0);
}

}  // namespace

namespace {

// Waits until Done jobs of the pool finished (at most 10 s).
struct TJobCount {
  std::mutex Lock;
  std::condition_variable Changed;
  int Done = 0;
  void Add() {
    std::lock_guard lock(Lock);
    ++Done;
    Changed.notify_all();
  }
  bool WaitFor(int n) {
    std::unique_lock lock(Lock);
    return Changed.wait_for(lock, std::chrono::seconds(10), [&] { return Done >= n; });
  }
};

}  // namespace

TEST(RequestWorkerPool, AJobAfterAnotherGoesToTheWorkerIdleLastAndJobsTogetherRunTogether) {
  TRequestWorkerPool pool(4, 16);
  TJobCount count;
  // four jobs that wait for each other: each needs a worker of its own
  std::mutex lock;
  std::condition_variable allIn;
  int in = 0;
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(pool.TryPost([&] {
      std::unique_lock l(lock);
      ++in;
      allIn.notify_all();
      allIn.wait_for(l, std::chrono::seconds(10), [&] { return in == 4; });
      l.unlock();
      count.Add();
    }));
  ASSERT_TRUE(count.WaitFor(4));
  EXPECT_EQ(in, 4);
  // every worker is idle once none runs: all four are past their start
  for (int k = 0; k < 1000 && pool.Running() > 0; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  // one job at a time: every one runs on the worker that ran the one before
  std::set<std::thread::id> ran;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(pool.TryPost([&] {
      ran.insert(std::this_thread::get_id());  // one job at a time: no race
      count.Add();
    }));
    ASSERT_TRUE(count.WaitFor(4 + i + 1));
    // the worker counts as idle again only after its job returned
    for (int k = 0; k < 1000 && pool.Running() > 0; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(ran.size(), 1u);

  // jobs queued when the pool stops with grace still run
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(pool.TryPost([&] { count.Add(); }));
  EXPECT_TRUE(pool.Stop(std::chrono::seconds(10)));
  EXPECT_EQ(count.Done, 32);
  EXPECT_FALSE(pool.TryPost([] {}));
}
