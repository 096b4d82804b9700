#include "service/TS_HTTP_WebModule.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/EStavixError.h"
#include "core/RequestScope.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"

namespace stavix {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

// ---- web module

TStavixHTTPModule::TStavixHTTPModule(TRequestManagerProvider provider) : provider_(std::move(provider)) {
  WebModuleCreate();
}

void TStavixHTTPModule::WebModuleCreate() { FRequestManager = provider_ ? provider_() : nullptr; }

void TStavixHTTPModule::WebModuleDestroy() { FRequestManager.reset(); }

TStavixHTTPRequestType TStavixHTTPModule::RequestTypeOfPath(const String& pathInfo) {
  for (const TPathInfoMapping& row : PathInfoMappings)
    if (SameText(pathInfo, row.Path)) return row.Type;
  return TStavixHTTPRequestType::hrt_GetDefaultPage;
}

void TStavixHTTPModule::HandleRequest(const TStavixHTTPRequest& request, TStavixHTTPResponse& response,
                                      TRequestCancelFlag cancel) {
  // The manager of the current server object: a reload may have replaced it.
  std::shared_ptr<TSClass_HTTP_RequestManager> manager = provider_ ? provider_() : nullptr;
  if (!manager) {
    response.StatusCode = 503;
    response.ContentType = "text/plain";
    response.Content = "Service not available";
    return;
  }
  // The connections the request takes are its own until it is answered; it
  // waits for one at most its time-out.
  TRequestScope scope(TRequestScope::TClock::now() + std::chrono::milliseconds(requestTimeoutMs_.load()),
                      std::move(cancel));
  // The time-out also ends the request's work: its flag is set when it passes.
  scope.CancelAtDeadline();
  try {
    manager->ManageRequest(request, response, RequestTypeOfPath(request.PathInfo));
  } catch (...) {
    scope.MarkFailed();
    if (!scope.ResourceExhausted()) throw;
  }
  if (scope.Cancelled() && response.StatusCode < 400) {
    // Work that stopped at the flag without an error may have made half an
    // answer: a cancelled request never answers success.
    scope.MarkFailed();
    response = TStavixHTTPResponse();
    response.StatusCode = 503;
    response.ContentType = "text/plain";
    response.Content = ToUtf8(GetMessage(scope.DeadlinePassed() ? 61170 : 61171));
  } else if (scope.ResourceExhausted()) {
    // Every connection of a database stayed in use: busy, not failed.
    scope.MarkFailed();
    response = TStavixHTTPResponse();
    response.StatusCode = 503;
    response.ContentType = "text/plain";
    response.Content = "Service busy";
    response.CustomHeaders.emplace_back("Retry-After", std::to_string(retryAfterSeconds_.load()));
  } else if (response.StatusCode >= 500) {
    scope.MarkFailed();
  }
}

void TStavixHTTPModule::SetRequestLimits(std::chrono::milliseconds timeout, int retryAfterSeconds) {
  requestTimeoutMs_ = std::max<int64_t>(1, timeout.count());
  retryAfterSeconds_ = std::max(0, retryAfterSeconds);
}

// ---- worker pool

int HardwareThreads() { return int(std::max(1u, std::thread::hardware_concurrency())); }

// The network threads only move bytes and answer the info page.
int DefaultNetworkThreads() { return HardwareThreads(); }

struct TRequestWorkerPool::TState {
  // A worker waiting for a job: woken alone, by the one who hands it work.
  struct TWaiter {
    std::condition_variable Cv;
    bool Woken = false;
  };
  std::mutex Lock;
  // Idle workers, the one that became idle last on top: a job goes to the
  // worker that ran the one before, whose caches and per-thread memory (the
  // raster page, the PNG encoder's) are still warm, and the others sleep on.
  std::vector<TWaiter*> IdleWorkers;
  std::condition_variable Idle;  // a job or a thread ended
  std::deque<TJob> Queue;
  size_t QueueLimit = 0;
  int Running = 0;
  int Alive = 0;  // threads not ended yet
  bool Stopping = false;

  // Wakes the worker idle last (under Lock).
  void WakeOne() {
    if (IdleWorkers.empty()) return;
    TWaiter* w = IdleWorkers.back();
    IdleWorkers.pop_back();
    w->Woken = true;
    w->Cv.notify_one();
  }
  // Wakes every idle worker (under Lock).
  void WakeAll() {
    while (!IdleWorkers.empty()) WakeOne();
  }

  static void Run(const std::shared_ptr<TState>& s) {
    TWaiter me;
    std::unique_lock lock(s->Lock);
    for (;;) {
      while (!s->Stopping && s->Queue.empty()) {
        me.Woken = false;
        s->IdleWorkers.push_back(&me);
        me.Cv.wait(lock, [&] { return me.Woken || s->Stopping; });
        // gone from the idle list however it woke
        std::erase(s->IdleWorkers, &me);
      }
      if (s->Queue.empty()) break;
      TJob job = std::move(s->Queue.front());
      s->Queue.pop_front();
      ++s->Running;
      lock.unlock();
      try {
        job();
      } catch (...) {
        // A job answers its own failures; nothing may end the worker.
      }
      job = nullptr;  // what the job holds ends before it counts as done
      lock.lock();
      --s->Running;
      s->Idle.notify_all();
    }
    --s->Alive;
    s->Idle.notify_all();
  }
};

TRequestWorkerPool::TRequestWorkerPool(int workers, int queueLimit)
    : state_(std::make_shared<TState>()), workers_(std::max(1, workers)) {
  state_->QueueLimit = size_t(queueLimit > 0 ? queueLimit : 4 * workers_);
  state_->Alive = workers_;
  for (int i = 0; i < workers_; ++i) threads_.emplace_back([s = state_] { TState::Run(s); });
}

TRequestWorkerPool::~TRequestWorkerPool() { Stop(std::chrono::milliseconds(0)); }

bool TRequestWorkerPool::TryPost(TJob job) {
  {
    std::lock_guard lock(state_->Lock);
    if (state_->Stopping || state_->Queue.size() >= state_->QueueLimit) return false;
    state_->Queue.push_back(std::move(job));
    // woken under the lock: a waiter lives on its worker's stack
    state_->WakeOne();
  }
  return true;
}

bool TRequestWorkerPool::Stop(std::chrono::milliseconds grace) {
  if (threads_.empty()) return true;
  TState& s = *state_;
  std::deque<TJob> dropped;
  bool ended;
  {
    std::unique_lock lock(s.Lock);
    s.Stopping = true;
    s.WakeAll();
    s.Idle.wait_for(lock, grace, [&] { return s.Queue.empty() && s.Running == 0; });
    dropped.swap(s.Queue);
    ended = s.Running == 0;
  }
  dropped.clear();  // outside the lock: a dropped job may free its connection
  if (ended) {
    {
      std::unique_lock lock(s.Lock);
      s.Idle.wait(lock, [&] { return s.Alive == 0; });
    }
    for (std::thread& t : threads_) t.join();
  } else {
    // A worker still in its job ends on its own; it holds the state it uses.
    for (std::thread& t : threads_) t.detach();
  }
  threads_.clear();
  return ended;
}

int TRequestWorkerPool::Running() const {
  std::lock_guard lock(state_->Lock);
  return state_->Running;
}

int TRequestWorkerPool::Queued() const {
  std::lock_guard lock(state_->Lock);
  return int(state_->Queue.size());
}

// ---- listener

// Requests accepted and not yet answered; the listener's stop waits for them.
struct TBusyCount {
  std::mutex Lock;
  std::condition_variable Changed;
  int Busy = 0;
  std::atomic<bool> Stopping{false};
  // The cancel flags of the requests running on workers (under Lock).
  std::vector<TRequestCancelFlag> Running;
};

namespace {

// The host name of a "Host" header without its port; empty when it is no plain host name.
std::string HostOfHeader(std::string_view host) {
  std::string_view name = host;
  if (!name.empty() && name[0] == '[') {
    size_t end = name.find(']');
    name = end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
  } else if (size_t colon = name.find(':'); colon != std::string_view::npos) {
    name = name.substr(0, colon);
  }
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == '_' || c == '[' || c == ']' || c == ':'))
      return {};
  return std::string(name);
}

// One request from its arrival until its answer is written or dropped.
class TBusyMark {
 public:
  explicit TBusyMark(std::shared_ptr<TBusyCount> count) : count_(std::move(count)) {
    std::lock_guard lock(count_->Lock);
    ++count_->Busy;
  }
  ~TBusyMark() {
    std::lock_guard lock(count_->Lock);
    --count_->Busy;
    count_->Changed.notify_all();
  }
  TBusyMark(const TBusyMark&) = delete;
  TBusyMark& operator=(const TBusyMark&) = delete;

 private:
  std::shared_ptr<TBusyCount> count_;
};

using TResponsePtr = std::shared_ptr<http::response<http::string_body>>;

TResponsePtr PlainAnswer(http::status status, unsigned version, const std::string& text) {
  auto res = std::make_shared<http::response<http::string_body>>(status, version);
  res->set(http::field::content_type, "text/plain");
  res->body() = text;
  res->keep_alive(false);
  res->prepare_payload();
  return res;
}

// What the network thread takes from a request before its work starts elsewhere.
struct TArrivedRequest {
  http::request<http::string_body> Message;
  std::string Host;
  uint16_t LocalPort = 0;
};

// The type of the request's path, from the path alone.
TStavixHTTPRequestType TypeOfTarget(beast::string_view target) {
  TStavixHTTPRequest probe;
  probe.SetTarget(std::string_view(target.data(), std::min(target.size(), target.find('?'))));
  return TStavixHTTPModule::RequestTypeOfPath(probe.PathInfo);
}

// The request's work: decoding, the web module, the answer.
TResponsePtr Answer(TStavixHTTPModule& module, TArrivedRequest& arrived, TRequestCancelFlag cancel = nullptr) {
  const http::request<http::string_body>& req = arrived.Message;
  TStavixHTTPRequest request;
  TStavixHTTPResponse response;
  try {
    request.Method = FromUtf8(std::string(req.method_string()));
    request.SetTarget(std::string_view(req.target().data(), req.target().size()));
    request.ServerPort = arrived.LocalPort;
    request.Host = FromUtf8(arrived.Host);
    const std::string_view contentType(req[http::field::content_type].data(), req[http::field::content_type].size());
    if (req.method() == http::verb::post && contentType.substr(0, 33) == "application/x-www-form-urlencoded")
      request.ContentFields = TStavixHTTPRequest::DecodeFormText(req.body());
    module.HandleRequest(request, response, std::move(cancel));
  } catch (...) {
    response = TStavixHTTPResponse();
    response.StatusCode = 500;
    response.ContentType = "text/plain";
    response.Content = "Internal server error";
  }
  auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(response.StatusCode),
                                                                 req.version());
  if (!response.ContentType.empty()) res->set(http::field::content_type, response.ContentType);
  if (!response.ContentEncoding.empty()) res->set(http::field::content_encoding, response.ContentEncoding);
  for (const auto& [name, value] : response.CustomHeaders) res->set(name, value);
  res->body() = std::move(response.Content);
  res->keep_alive(req.keep_alive());
  res->prepare_payload();
  return res;
}

class TSession : public std::enable_shared_from_this<TSession> {
 public:
  TSession(tcp::socket&& socket, std::shared_ptr<TStavixHTTPModule> module,
           std::shared_ptr<const THTTPListenerOptions> options, std::shared_ptr<TBusyCount> busy,
           TRequestWorkerPool* pool, std::weak_ptr<asio::io_context> loop)
      : stream_(std::move(socket)),
        module_(std::move(module)),
        options_(std::move(options)),
        busy_(std::move(busy)),
        pool_(pool),
        loop_(std::move(loop)) {}

  void Run() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->Read(); });
  }

 private:
  // A request handed to a worker, with what must live until its answer is written.
  // Members end in reverse order: the mark, the request, the session, then the loop.
  struct TPending {
    std::shared_ptr<asio::io_context> Loop;
    std::shared_ptr<TSession> Session;
    TArrivedRequest Request;
    std::shared_ptr<TBusyMark> Mark;
  };

  void Read() {
    parser_.emplace();
    parser_->header_limit(options_->HeaderLimit);
    parser_->body_limit(options_->BodyLimit);
    stream_.expires_after(options_->Timeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::operation_aborted) {
      Close();
      return;
    }
    auto mark = std::make_shared<TBusyMark>(busy_);
    if (ec) {
      // A request over the limits or malformed gets a short refusal, then the
      // connection closes; a body over the limit is refused from its header,
      // before it is read.
      http::status status = http::status::bad_request;
      if (ec == http::error::body_limit) status = http::status::payload_too_large;
      if (ec == http::error::header_limit) status = http::status::request_header_fields_too_large;
      Write(PlainAnswer(status, 11, std::string(http::obsolete_reason(status))), mark);
      return;
    }
    TArrivedRequest arrived{parser_->release(), {}, 0};
    beast::error_code epErr;
    const tcp::endpoint local = stream_.socket().local_endpoint(epErr);
    arrived.LocalPort = epErr ? 0 : local.port();
    arrived.Host = HostOfHeader(
        std::string_view(arrived.Message[http::field::host].data(), arrived.Message[http::field::host].size()));
    if (arrived.Host.empty() && !epErr) arrived.Host = local.address().to_string();
    // A request that arrives during the stop's grace is still answered; its connection then closes.
    if (TStavixHTTPModule::IsLightRequest(TypeOfTarget(arrived.Message.target()))) {
      Write(Answer(*module_, arrived), mark);
      return;
    }
    auto pending = std::make_shared<TPending>();
    pending->Loop = loop_.lock();
    pending->Session = shared_from_this();
    const unsigned version = arrived.Message.version();
    pending->Request = std::move(arrived);
    pending->Mark = std::move(mark);
    auto module = module_;
    const bool queued = pending->Loop && pool_->TryPost([pending, module, busy = busy_]() mutable {
      // The request's own cancel flag, set when the service abandons it.
      auto cancel = std::make_shared<std::atomic<bool>>(false);
      {
        std::lock_guard lock(busy->Lock);
        busy->Running.push_back(cancel);
      }
      TResponsePtr res = Answer(*module, pending->Request, cancel);
      {
        std::lock_guard lock(busy->Lock);
        std::erase(busy->Running, cancel);
      }
      // The loop outlives this post; a stopped loop frees the answer unsent.
      std::shared_ptr<asio::io_context> loop = std::move(pending->Loop);
      TSession& session = *pending->Session;
      if (!busy->Stopping && session.WriteFromWorker(res, pending->Mark)) {
        pending.reset();
        return;
      }
      asio::post(session.stream_.get_executor(), [pending, res] {
        pending->Session->Write(res, std::move(pending->Mark));
      });
      pending.reset();
    });
    if (!queued) {
      // Every worker busy and the queue full: refused at once.
      auto refusal = std::move(pending->Mark);
      auto res = PlainAnswer(http::status::service_unavailable, version, "Service busy");
      res->set(http::field::retry_after, std::to_string(options_->RetryAfterSeconds));
      res->prepare_payload();
      Write(res, refusal);
    }
  }

  // Writes the answer; the mark ends when it is written (or the connection is dropped).
  void Write(const TResponsePtr& res, std::shared_ptr<TBusyMark> mark) {
    stream_.expires_after(options_->Timeout);
    http::async_write(stream_, *res, [self = shared_from_this(), res, mark](beast::error_code ec, size_t) mutable {
      mark.reset();
      self->AfterWrite(ec, res->keep_alive());
    });
  }

  // The connection after an answer: the next request, or closed.
  void AfterWrite(beast::error_code ec, bool keepAlive) {
    if (ec || !keepAlive || busy_->Stopping) {
      Close();
      return;
    }
    Read();
  }

  // Sends the answer from the worker that made it, without waiting for the
  // connection's network thread: while a request runs on a worker, its
  // connection has no operation under way, so the worker holds the stream
  // alone. What the socket takes at once goes out (the socket does not block);
  // then the worker starts the next read itself, whose completion comes on the
  // connection's loop as always. A rest the socket did not take is written on
  // the loop, with the write time-out. False when the worker could not even
  // begin (the caller then hands the whole answer to the loop).
  bool WriteFromWorker(const TResponsePtr& res, std::shared_ptr<TBusyMark>& mark) {
    beast::error_code ec;
    tcp::socket& socket = stream_.socket();
    if (!socket.non_blocking()) socket.non_blocking(true, ec);
    if (ec) return false;
    answer_ = res;
    serializer_.emplace(*answer_);
    while (!ec && !serializer_->is_done()) http::write_some(socket, *serializer_, ec);
    if (serializer_->is_done() || (ec != asio::error::would_block && ec != asio::error::try_again)) {
      const bool keepAlive = answer_->keep_alive();
      EndAnswer();
      mark.reset();
      AfterWrite(ec, keepAlive);
      return true;
    }
    asio::post(stream_.get_executor(), [self = shared_from_this(), mark = std::move(mark)]() mutable {
      self->stream_.expires_after(self->options_->Timeout);
      http::async_write(self->stream_, *self->serializer_,
                        [self, mark = std::move(mark)](beast::error_code ec, size_t) mutable {
                          const bool keepAlive = self->answer_->keep_alive();
                          self->EndAnswer();
                          mark.reset();
                          self->AfterWrite(ec, keepAlive);
                        });
    });
    return true;
  }

  void EndAnswer() {
    serializer_.reset();
    answer_.reset();
  }

  void Close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.socket().close(ec);
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  // The answer being written by its worker and, for a rest, the loop.
  TResponsePtr answer_;
  std::optional<http::response_serializer<http::string_body>> serializer_;
  std::shared_ptr<TStavixHTTPModule> module_;
  std::shared_ptr<const THTTPListenerOptions> options_;
  std::shared_ptr<TBusyCount> busy_;
  TRequestWorkerPool* pool_;  // lives until the network threads have ended
  std::weak_ptr<asio::io_context> loop_;
};

}  // namespace

// One event loop per network thread: a connection lives on one loop, so no
// two threads contend for the same loop's queue.
struct TStavixHTTPListener::Impl {
  Impl(std::shared_ptr<TStavixHTTPModule> m, THTTPListenerOptions o)
      : module(std::move(m)), options(std::make_shared<const THTTPListenerOptions>(std::move(o))) {}
  using TWorkGuard = asio::executor_work_guard<asio::io_context::executor_type>;
  std::shared_ptr<TStavixHTTPModule> module;
  std::shared_ptr<const THTTPListenerOptions> options;
  std::vector<std::shared_ptr<asio::io_context>> loops;
  size_t nextLoop = 0;  // the loop of the next connection (used on the acceptor's loop only)
  std::unique_ptr<tcp::acceptor> acceptor;  // on loops[0]
  std::unique_ptr<TRequestWorkerPool> pool;
  std::shared_ptr<TBusyCount> busy = std::make_shared<TBusyCount>();
  std::vector<std::thread> threads;
  // Keeps the network threads running while no connection has work (a request on a worker).
  std::vector<TWorkGuard> work;
  std::atomic<bool> active{false};
  uint16_t port = 0;

  void Accept() {
    auto& loop = loops[nextLoop++ % loops.size()];
    acceptor->async_accept(*loop, [this, weak = std::weak_ptr<asio::io_context>(loop)](beast::error_code ec,
                                                                                     tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
      if (!ec) std::make_shared<TSession>(std::move(socket), module, options, busy, pool.get(), weak)->Run();
      Accept();
    });
  }
};

TStavixHTTPListener::TStavixHTTPListener(std::shared_ptr<TStavixHTTPModule> module, THTTPListenerOptions options)
    : impl_(std::make_unique<Impl>(std::move(module), std::move(options))) {}

TStavixHTTPListener::~TStavixHTTPListener() { Stop(); }

void TStavixHTTPListener::Start() {
  if (impl_->active) return;
  Impl& m = *impl_;
  const THTTPListenerOptions& o = *m.options;
  const int networkThreads = o.NetworkThreads > 0 ? o.NetworkThreads : DefaultNetworkThreads();
  m.loops.clear();
  for (int i = 0; i < networkThreads; ++i) m.loops.push_back(std::make_shared<asio::io_context>(1));
  try {
    const tcp::endpoint endpoint(asio::ip::make_address(o.BindAddress), o.Port);
    m.acceptor = std::make_unique<tcp::acceptor>(*m.loops[0]);
    m.acceptor->open(endpoint.protocol());
    m.acceptor->set_option(asio::socket_base::reuse_address(true));
    m.acceptor->bind(endpoint);
    m.acceptor->listen(asio::socket_base::max_listen_connections);
    m.port = m.acceptor->local_endpoint().port();
  } catch (const std::exception& e) {
    m.acceptor.reset();
    m.loops.clear();
    throw EStavixError(0,
                       u"The HTTP server cannot listen on " + FromUtf8(o.BindAddress) + u":" + IntToStr(o.Port) +
                           u": " + FromUtf8(e.what()),
                       TStavixErrorCategorie::EC_WebService_System_Error);
  }
  m.module->SetRequestLimits(o.Timeout, o.RetryAfterSeconds);
  m.busy = std::make_shared<TBusyCount>();
  m.pool = std::make_unique<TRequestWorkerPool>(o.Workers > 0 ? o.Workers : HardwareThreads(), o.QueueLimit);
  for (auto& loop : m.loops) m.work.emplace_back(loop->get_executor());
  m.Accept();
  m.active = true;
  for (auto& loop : m.loops) m.threads.emplace_back([loop] { loop->run(); });
}

void TStavixHTTPListener::Stop() {
  Impl& m = *impl_;
  if (!m.active.exchange(false)) return;
  const auto deadline = std::chrono::steady_clock::now() + m.options->StopGrace;
  m.busy->Stopping = true;
  // The port closes at once; connections under way may still be answered.
  std::promise<void> closed;
  asio::post(*m.loops[0], [&m, &closed] {
    beast::error_code ec;
    m.acceptor->close(ec);
    closed.set_value();
  });
  closed.get_future().wait_until(deadline);
  {
    std::unique_lock lock(m.busy->Lock);
    m.busy->Changed.wait_until(lock, deadline, [&] { return m.busy->Busy == 0; });
    // The grace has passed: the requests still running are abandoned (their
    // answers are no longer sent) and stop at their next look at the flag.
    for (const TRequestCancelFlag& cancel : m.busy->Running) cancel->store(true);
  }
  m.work.clear();
  for (auto& loop : m.loops) loop->stop();
  for (std::thread& t : m.threads) t.join();
  m.threads.clear();
  // Requests still queued are dropped; one still running ends on its worker.
  m.pool->Stop(std::chrono::milliseconds(0));
  m.pool.reset();
  m.acceptor.reset();
  m.loops.clear();  // frees the open connections (unless a running request still holds its loop)
}

bool TStavixHTTPListener::Active() const { return impl_->active; }

uint16_t TStavixHTTPListener::Port() const { return impl_->port; }

int TStavixHTTPListener::Busy() const {
  std::lock_guard lock(impl_->busy->Lock);
  return impl_->busy->Busy;
}

const THTTPListenerOptions& TStavixHTTPListener::Options() const { return *impl_->options; }

}  // namespace stavix
