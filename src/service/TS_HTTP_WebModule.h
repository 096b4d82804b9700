// The entry of every HTTP request: the web module maps the request path to a
// request type and hands the request to the request manager of the current
// HTTP server object; the listener receives the requests over HTTP/1.1 with
// a few network threads, hands the request work to a bounded pool of
// workers, and keeps limits on header and body size and time-outs.
#pragma once

#include "core/RequestScope.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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
    {u"/GetPrintFile", TStavixHTTPRequestType::hrt_GetPrintFile},
    // the web map of a map document, made anew for each visit: its page is
    // the answer, its script and data are temporary files of the site
    {u"/GetMap", TStavixHTTPRequestType::hrt_GetMap}};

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
  // Requests answered on the network thread: the info and default pages,
  // which need neither the request's decoding nor a backend.
  static bool IsLightRequest(TStavixHTTPRequestType type) {
    return type == TStavixHTTPRequestType::hrt_GetInfoPage || type == TStavixHTTPRequestType::hrt_GetDefaultPage;
  }
  // Answers one request; without a request manager 503.
  // A request that waits longer than the time-out for a database connection
  // is answered 503 with "Retry-After" of that many seconds.
  // The request runs in a request scope with the given cancel flag (a new
  // one when none is given): whoever abandons the request sets it.
  void HandleRequest(const TStavixHTTPRequest& request, TStavixHTTPResponse& response,
                     TRequestCancelFlag cancel = nullptr);
  void SetRequestLimits(std::chrono::milliseconds timeout, int retryAfterSeconds);

 private:
  std::atomic<int64_t> requestTimeoutMs_{30000};
  std::atomic<int> retryAfterSeconds_{1};
  TRequestManagerProvider provider_;
  std::shared_ptr<TSClass_HTTP_RequestManager> FRequestManager;
};

struct THTTPListenerOptions {
  // Every interface unless the service's settings name one.
  std::string BindAddress = "0.0.0.0";
  uint16_t Port = 80;  // 0: a free port
  int NetworkThreads = 0;  // threads that read and write sockets, one event loop each; 0: the hardware threads
  int Workers = 0;         // request workers; 0: the machine's hardware threads
  int QueueLimit = 0;      // requests waiting for a worker; 0: four per worker
  uint32_t HeaderLimit = 16 * 1024;
  uint64_t BodyLimit = 1024 * 1024;
  std::chrono::milliseconds Timeout{30000};  // reading a request, writing an answer
  std::chrono::milliseconds StopGrace{5000};  // what Stop gives running requests
  int RetryAfterSeconds = 1;                 // "Retry-After" of a refusal while every worker is busy
};

// The machine's hardware threads, at least 1.
int HardwareThreads();
// The network threads of a listener whose options name none.
int DefaultNetworkThreads();

// A fixed number of threads that run request work taken from a bounded queue.
class TRequestWorkerPool {
 public:
  using TJob = std::function<void()>;
  TRequestWorkerPool(int workers, int queueLimit);
  // Stops with no grace when it still runs.
  ~TRequestWorkerPool();
  TRequestWorkerPool(const TRequestWorkerPool&) = delete;
  TRequestWorkerPool& operator=(const TRequestWorkerPool&) = delete;

  // Queues the job; false when the queue is full or the pool stops (the job is then not kept).
  bool TryPost(TJob job);
  // Takes no further job, drops the queued ones not started within the grace,
  // and waits at most the grace for the running ones. True when every thread
  // ended; a thread still busy ends on its own when its job returns.
  bool Stop(std::chrono::milliseconds grace);
  int Running() const;
  int Queued() const;
  int Workers() const { return workers_; }

 private:
  struct TState;
  std::shared_ptr<TState> state_;
  std::vector<std::thread> threads_;
  int workers_;
};

class TStavixHTTPListener {
 public:
  TStavixHTTPListener(std::shared_ptr<TStavixHTTPModule> module, THTTPListenerOptions options);
  ~TStavixHTTPListener();
  TStavixHTTPListener(const TStavixHTTPListener&) = delete;
  TStavixHTTPListener& operator=(const TStavixHTTPListener&) = delete;

  // Binds and starts the threads; EStavixError when the address cannot be bound.
  void Start();
  // Closes the port at once, gives the requests under way at most the stop
  // grace to be answered, then closes every connection and ends the network
  // threads. A request still running after the grace finishes on its worker
  // unanswered (Busy stays above 0 until then).
  void Stop();
  bool Active() const;
  uint16_t Port() const;  // the bound port
  // Requests accepted and not yet answered, also after a stop.
  int Busy() const;
  const THTTPListenerOptions& Options() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace stavix
