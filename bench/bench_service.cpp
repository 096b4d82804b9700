// The request work of a 1 MB POST of the quick-settings form: decoding the
// form, building the lines of every Submit item and the command text, up to
// the answer (a backend that answers at once).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "service/ServiceClasses.h"
#include "service/TS_HTTP_RequestManager.h"
#include "service/TS_HTTP_WebModule.h"
#include "service/TS_StavixConfigWebSite.h"

using namespace stavix;

namespace {

// A form body of 1 MB: items Submit items, fields Param fields of paramSize
// characters each, and the rest in one field that is not multiplied.
std::string FormBody(size_t items, size_t fields, size_t paramSize) {
  std::string body = "Submit=";
  for (size_t k = 1; k <= items; ++k) body += (k > 1 ? "%2C" : "") + std::to_string(k);
  for (size_t f = 1; f <= fields; ++f) body += "&Param" + std::to_string(f) + "=" + std::string(paramSize, 'v');
  const size_t total = 1024 * 1024;
  if (body.size() + 6 < total) body += "&Note=" + std::string(total - body.size() - 6, 'n');
  return body;
}

void RunPost(benchmark::State& state, size_t items, size_t fields, size_t paramSize) {
  InitServiceClasses();
  auto sites = TS_Stavix::CreateRoot<TSClass_StavixConfigWebSites>();
  auto* site = static_cast<TSClass_StavixConfigWebSite*>(
      sites->AddClassToCollection(TSClass_StavixConfigWebSite::StaticClassInfo()));
  site->SetName(u"Demo");
  site->SetPVPathString(6, u"/tmp");
  site->GetLayouts()->AddLayout(u"Log", u"/tmp/log.slo")->SetIsStartLayout(true);
  auto manager = std::shared_ptr<TSClass_HTTP_RequestManager>(
      TS_Stavix::CreateRoot<TSClass_HTTP_RequestManager>().release(),
      [](TSClass_HTTP_RequestManager* m) { StavixPtr<TSClass_HTTP_RequestManager>{m}; });
  TRequestWorkerContext context;
  context.WebSites = sites.get();
  context.Runner = [](const String&, std::vector<String>&) { return TDataResult::FromText(u"<p/>"); };
  manager->SetContext(context, nullptr);
  TStavixHTTPModule module([manager] { return manager; });
  const std::string body = FormBody(items, fields, paramSize);
  int status = 0;
  for (auto _ : state) {
    TStavixHTTPRequest request;
    request.Method = u"POST";
    request.SetTarget("/GetPortalPage");
    request.ContentFields = TStavixHTTPRequest::DecodeFormText(body);
    TStavixHTTPResponse response;
    module.HandleRequest(request, response);
    status = response.StatusCode;
    benchmark::DoNotOptimize(response.Content.data());
  }
  state.counters["status"] = status;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

// At the caps of items and fields: every line is built (200 KB of command text).
void BM_Post1MB_LinesAtTheCaps(benchmark::State& state) { RunPost(state, 100, 200, 1); }
// Lines that would pass 1 MB of command text: refused with 413 before they are built.
void BM_Post1MB_RefusedOverTheCommandText(benchmark::State& state) { RunPost(state, 100, 200, 5000); }

}  // namespace

BENCHMARK(BM_Post1MB_LinesAtTheCaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Post1MB_RefusedOverTheCommandText)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
