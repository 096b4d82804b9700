// Feeds arbitrary requests to the HTTP request path: the request target
// (path and query, percent-decoded), the form body of a POST (with its
// quick-settings Submit and Param fields), the scrambled link parameters of
// a portal link, and the command text that a request builds for the text
// command interface, answered by a fixed backend. Every request must end in
// an answer (the error page for a bad one) and never raise out of the module.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzInput.h"
#include "core/Ext_Str.h"
#include "service/ServiceClasses.h"
#include "service/TS_HTTP_RequestManager.h"
#include "service/TS_HTTP_RequestWorker.h"
#include "service/TS_HTTP_WebModule.h"
#include "service/TS_StavixConfigWebSite.h"
#include "service/TS_TextCommand.h"

using namespace stavix;
namespace fs = std::filesystem;

namespace {

// Fixed answers; nothing is written to disk.
struct FixedBackend : IDataRequestBackend {
  TDataResult PortalPage(const String&) override { return TDataResult::FromText(u"<p><#CURRENTPAGE>|<#NEXTPAGE></p>"); }
  TDataResult PortalReport(const String&, bool, const String&) override {
    return TDataResult::FromBytes(Bytes{'%', 'P', 'D', 'F'});
  }
  TDataResult PortalData(const String&) override { return TDataResult::FromText(u"a;b"); }
  TDataResult PortalImage(const String& text) override {
    if (text.find(u"RESULTTYPE=PageCount") != String::npos) return TDataResult::FromText(u"3");
    return TDataResult::FromBytes(Bytes{'I', 'M', 'G'});
  }
  TDataResult PortalDocument(const String&, const String&, const String&, const String&, const String&) override {
    return TDataResult::FromText(u"DocumentType=pdf\r\nName=Plan");
  }
  TDataResult PortalMap(const String&, const String&, const String&, const String&, const String&, const String&,
                        const String&) override {
    return TDataResult();
  }
  String ResolvePrinter(const String& d) override { return d; }
  std::unique_ptr<IPrintDocument> PreparePrintDocument(const String&) override {
    struct Doc : IPrintDocument {
      int PageCount() override { return 2; }
      void PrintToFile(int, int, const String&, const String&) override {}
    };
    return std::make_unique<Doc>();
  }
  std::vector<std::pair<String, String>> DatabaseList() override { return {{u"Demo", u"DriverID=SQLite"}}; }
};

struct Service {
  fs::path root = fuzz::ScratchFolder() / "web";
  StavixPtr<TSClass_StavixConfigWebSites> sites;
  std::shared_ptr<FixedBackend> backend = std::make_shared<FixedBackend>();
  std::shared_ptr<TSClass_HTTP_RequestManager> manager;

  Service() {
    InitServiceClasses();
    fs::create_directories(root / "tmp");
    std::ofstream(root / "log.slo") << "x";
    std::ofstream(root / "wrap.html") << "<html><#CURRENTPAGE>/<#PageCount> <#FIRSTPAGE> <#LASTPAGE></html>";
    sites = TS_Stavix::CreateRoot<TSClass_StavixConfigWebSites>();
    auto* site = static_cast<TSClass_StavixConfigWebSite*>(
        sites->AddClassToCollection(TSClass_StavixConfigWebSite::StaticClassInfo()));
    site->SetName(u"Demo");
    site->SetWebSiteRoot(FromUtf8(root.string()));
    site->SetPVString(3, u"DEMODB");
    site->SetPVString(4, u"web");
    site->SetPVString(5, u"secret");
    site->SetPVPathString(6, FromUtf8((root / "tmp").string()));
    auto* layout = site->GetLayouts()->AddLayout(u"Log", FromUtf8((root / "log.slo").string()));
    layout->SetWrapperTemplate(FromUtf8((root / "wrap.html").string()));
    layout->SetIsStartLayout(true);
    manager = std::shared_ptr<TSClass_HTTP_RequestManager>(
        TS_Stavix::CreateRoot<TSClass_HTTP_RequestManager>().release(),
        [](TSClass_HTTP_RequestManager* m) { StavixPtr<TSClass_HTTP_RequestManager>{m}; });
    TRequestWorkerContext ctx;
    ctx.WebSites = sites.get();
    ctx.Settings.MainPageTitle = u"Demo";
    ctx.Backend = backend;
    auto b = backend;
    ctx.Runner = [b](const String& text, std::vector<String>& log) {
      TDataResult r;
      TInterface_DataRequest(b).Execute(text, log, r);
      return r;
    };
    manager->SetContext(ctx, std::make_shared<TRecordingRequestObserver>());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static Service service;
  static int runs = 0;
  fuzz::Input in(data, size);
  // Parts: the request target, the form body.
  const auto parts = in.Parts(2);

  // Link parameters: a scrambled block restores the text it was made of.
  const String raw = FromUtf8(parts[0]);
  try {
    (void)Ext_Str::DecodeLinkParam(raw);
  } catch (const std::exception&) {
  }
  try {
    const String back = Ext_Str::DecodeLinkParam(Ext_Str::EncodeLinkParam(raw));
    STAVIX_FUZZ_CHECK(back == raw);
  } catch (const std::exception&) {
  }

  TStavixHTTPRequest request;
  request.Method = (in.Selector & 1) ? u"POST" : u"GET";
  request.SetTarget(parts[0]);
  request.ContentFields = TStavixHTTPRequest::DecodeFormText(parts[1]);
  request.Host = u"localhost";
  request.ServerPort = 8080;

  // The decoding steps alone, as a worker runs them.
  try {
    TRequestParams params(request, (in.Selector & 2) != 0);
    params.DecodeRequest();
    params.PrepareWebSiteInfo(service.sites.get());
    params.PrepareStavixAdditionalSettings();
    size_t total = 0;
    for (const String& s : params.StavixQuickSettings) total += s.size();
    STAVIX_FUZZ_CHECK(total <= 2 * kMaxCommandText + size_t(in.Rest.size()) * 2);
  } catch (const std::exception&) {
  }

  // The whole request through the module.
  TStavixHTTPModule module([] { return service.manager; });
  TStavixHTTPResponse response;
  module.HandleRequest(request, response);
  STAVIX_FUZZ_CHECK(response.StatusCode >= 100 && response.StatusCode < 600);

  if (++runs % 1000 == 0) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(service.root / "tmp", ec)) fs::remove_all(e.path(), ec);
  }
  return 0;
}
