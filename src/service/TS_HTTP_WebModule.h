// The entry of every HTTP request: the web module maps the request path to a
// request type and hands the request to the request manager of the current
// HTTP server object; the listener receives the requests over HTTP/1.1 with
// a thread pool, limits on header and body size and time-outs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "service/TS_HTTP_RequestManager.h"

namespace stavix {

struct TPathInfoMapping {
  const char16_t* Path;
  TStavixHTTPRequestType Type;
};
inline constexpr TPathInfoMapping PathInfoMappings[] = {
    {u"/Info", TStavixHTTPRequestType::hrt_GetInfoPage},
    {u"/GetImage", TStavixHTTPRequestType::hrt_GetImage},
    {u"/GetImageTools", TStavixHTTPRequestType::hrt_GetImageTools},
    {u"/GetPortalPage", TStavixHTTPRequestType::hrt_GetPortalPage},
    {u"/GetPortalFile", TStavixHTTPRequestType::hrt_GetPortalFile},
    {u"/GetPortalReport", TStavixHTTPRequestType::hrt_GetPortalReport},
    {u"/GetPortalData", TStavixHTTPRequestType::hrt_GetPortalData},
    {u"/ShowDocument", TStavixHTTPRequestType::hrt_ShowDocument},
    {u"/GetPrintFile", TStavixHTTPRequestType::hrt_GetPrintFile}};

// The request manager of the HTTP server object at the time of the call
// (replaced when the service configuration is read again); nullptr when none.
using TRequestManagerProvider = std::function<std::shared_ptr<TSClass_HTTP_RequestManager>()>;

class TStavixHTTPModule {
 public:
  explicit TStavixHTTPModule(TRequestManagerProvider provider);

  void WebModuleCreate();
  void WebModuleDestroy();
  // The type of the first path row matching ignoring case; the default page for any other path.
  static TStavixHTTPRequestType RequestTypeOfPath(const String& pathInfo);
  // Answers one request; without a request manager 503.
  void HandleRequest(const TStavixHTTPRequest& request, TStavixHTTPResponse& response);

 private:
  TRequestManagerProvider provider_;
  std::shared_ptr<TSClass_HTTP_RequestManager> FRequestManager;
};

struct THTTPListenerOptions {
  std::string BindAddress = "127.0.0.1";
  uint16_t Port = 80;  // 0: a free port
  int Threads = 4;
  uint32_t HeaderLimit = 16 * 1024;
  uint64_t BodyLimit = 1024 * 1024;
  std::chrono::milliseconds Timeout{30000};  // reading a request, writing an answer
};

class TStavixHTTPListener {
 public:
  TStavixHTTPListener(TStavixHTTPModule& module, THTTPListenerOptions options);
  ~TStavixHTTPListener();
  TStavixHTTPListener(const TStavixHTTPListener&) = delete;
  TStavixHTTPListener& operator=(const TStavixHTTPListener&) = delete;

  // Binds and starts the threads; EStavixError when the address cannot be bound.
  void Start();
  // Closes the port and every connection and joins the threads.
  void Stop();
  bool Active() const;
  uint16_t Port() const;  // the bound port

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace stavix
