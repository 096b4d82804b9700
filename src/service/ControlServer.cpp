#include "service/ControlServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <utility>
// (the Asio headers need <utility> first)
#include <boost/asio.hpp>
#include <chrono>
#include <condition_variable>
#include <future>
#include <list>
#include <mutex>
#include <thread>

#include "core/Ext_Str.h"
#include "core/StavixStream.h"
#include "core/TS_StringList.h"
#include "service/TS_HTTP_Server.h"
#include "service/TS_MessageStack.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace asio = boost::asio;
using asio::ip::tcp;

const std::array<TServerAdminCommand, 10>& ServerAdminCommands() {
  static const std::array<TServerAdminCommand, 10> table{{
      {u"STARTUPTIME", crt_SingleLine},
      {u"STOP_HTTP", crt_SingleLine},
      {u"START_HTTP", crt_SingleLine},
      {u"RELOADCONFIG", crt_SingleLine},
      {u"GET_HTTPSTATE", crt_SingleLine},
      {u"GET_STAVIX_INI", crt_SingleLine},
      {u"GET_STAVIXSERVICE_EXE", crt_SingleLine},
      {u"GET_HTTPSERVERINFOOBJECT", crt_ServiceInfoObject},
      {u"GET_ServiceMessages", crt_ServiceInfoObject},
      {u"GET_DatabaseList", crt_SingleLine},
  }};
  return table;
}

// ----------------------------------------------------------------------------- interim root

struct TInterimControlServiceRoot::TOwned {
  StavixPtr<TSClass_MessageStack> Messages = TS_Stavix::CreateRoot<TSClass_MessageStack>();
};

TInterimControlServiceRoot::TInterimControlServiceRoot(TSClass_HTTP_Server* server)
    : server_(server), owned_(std::make_unique<TOwned>()) {}
TInterimControlServiceRoot::~TInterimControlServiceRoot() = default;

void TInterimControlServiceRoot::StartHTTPServer(bool /*reloading*/) {
  if (!server_ || server_->IsActive()) return;
  startupTime_ = Ext_Str::NowDateTime();
  server_->StartListener();
}

void TInterimControlServiceRoot::StopHTTPServer(bool /*reloading*/) {
  if (server_) server_->StopListener();
}

TSClass_MessageStack* TInterimControlServiceRoot::MessageStack() { return owned_->Messages.get(); }

String FormatDatabaseList(const std::vector<String>& names) {
  String r;
  for (const String& n : names) {
    if (!r.empty()) r += u',';
    if (n.find_first_of(u" ,\"") == String::npos) {
      r += n;
      continue;
    }
    r += u'"';
    for (char16_t c : n) {
      if (c == u'"') r += u'"';
      r += c;
    }
    r += u'"';
  }
  return r;
}

// ----------------------------------------------------------------------------- server

namespace {

// The connection ends: a command failed, the line was too long, or the server stops.
struct TCloseConnection {};

String ControlProgramFileName() {
  std::string buf(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0) return String();
  buf.resize(size_t(n));
  return FromUtf8(buf);
}

// Date and time in the process's date-time format.
String ControlDateTimeText(double dt) {
  const TSClass_StavixConfig* cfg = StavixConfig();
  return Ext_Str::FormatDateTime(u"c", dt, cfg ? cfg->LocaleSettings : Ext_Str::DefaultLocaleSettings());
}

String ControlNowText() { return ControlDateTimeText(Ext_Str::NowDateTime()); }

// The object answer: the 32-bit little-endian length and the object's bytes.
std::string ControlObjectAnswer(TS_Stavix* object) {
  TMemoryStream ms;
  if (object) object->SaveStavixClassToStream(ms);
  const uint32_t n = uint32_t(ms.Size());
  std::string out{char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char((n >> 24) & 0xFF)};
  out.append(reinterpret_cast<const char*>(ms.Memory()), ms.Size());
  return out;
}

std::string ControlLineAnswer(const String& text) { return ToUtf8(text) + "\r\n"; }

}  // namespace

struct TControlServer::Impl {
  struct Connection {
    tcp::socket Socket;
    std::thread Thread;
    explicit Connection(tcp::socket&& socket) : Socket(std::move(socket)) {}
  };

  asio::io_context& MainLoop;
  IControlServiceRoot& Root;
  asio::io_context Ioc;  // the sockets' context; their operations are blocking
  std::unique_ptr<tcp::acceptor> Acceptor;
  std::thread AcceptThread;
  std::mutex ConnectionsLock;
  std::condition_variable ConnectionEnded;
  std::list<std::unique_ptr<Connection>> Connections;
  std::atomic<bool> Stopping{false};
  uint16_t ListenPort = 0;

  Impl(asio::io_context& mainLoop, IControlServiceRoot& root) : MainLoop(mainLoop), Root(root) {}

  // Runs the action on the main loop and waits for it; its exception is raised here.
  template <class F>
  auto OnMainLoop(F action) -> decltype(action()) {
    using R = decltype(action());
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(action));
    std::future<R> result = task->get_future();
    asio::post(MainLoop, [task] { (*task)(); });
    while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
      if (Stopping) throw TCloseConnection();
    return result.get();
  }

  void AcceptLoop() {
    for (;;) {
      tcp::socket socket(Ioc);
      boost::system::error_code ec;
      Acceptor->accept(socket, ec);
      if (Stopping) return;
      if (ec) {
        if (ec == asio::error::connection_aborted || ec == asio::error::interrupted) continue;
        return;
      }
      std::lock_guard<std::mutex> lock(ConnectionsLock);
      if (Connections.size() >= kMaxConnections) {
        // Over the limit: closed at once.
        socket.close(ec);
        continue;
      }
      Connections.push_back(std::make_unique<Connection>(std::move(socket)));
      auto it = std::prev(Connections.end());
      Connection* c = it->get();
      // The thread frees its own connection when it ends (the list lock
      // keeps it from doing so before its thread object is stored).
      c->Thread = std::thread([this, c, it] {
        Serve(*c);
        std::lock_guard<std::mutex> done(ConnectionsLock);
        c->Thread.detach();
        Connections.erase(it);
        ConnectionEnded.notify_all();
      });
    }
  }

  size_t ConnectionCount() {
    std::lock_guard<std::mutex> lock(ConnectionsLock);
    return Connections.size();
  }

  void Serve(Connection& c) {
    asio::streambuf buffer(kMaxCommandLine);
    try {
      for (;;) {
        boost::system::error_code ec;
        // A line of more than kMaxCommandLine bytes ends in asio::error::not_found.
        const size_t n = asio::read_until(c.Socket, buffer, '\n', ec);
        if (ec) break;
        const auto begin = asio::buffers_begin(buffer.data());
        std::string line(begin, begin + std::ptrdiff_t(n - 1));
        buffer.consume(n);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string answer = Execute(UpperCaseAscii(FromUtf8(line)), c.Socket);
        if (!answer.empty()) asio::write(c.Socket, asio::buffer(answer));
      }
    } catch (...) {
      // An error inside a command closes the connection.
    }
    // The socket closes when its connection is freed, under the list lock that Stop also takes.
    boost::system::error_code ignored;
    c.Socket.shutdown(tcp::socket::shutdown_both, ignored);
  }

  // The answer bytes of one command; empty for no answer.
  std::string Execute(const String& command, tcp::socket& socket) {
    const auto& table = ServerAdminCommands();
    int index = -1;
    for (size_t i = 0; i < table.size(); ++i)
      if (SameText(command, table[i].Command)) index = int(i);
    switch (index) {
      case 0:  // STARTUPTIME
        return ControlLineAnswer(ControlDateTimeText(OnMainLoop([this] { return Root.StartupTime(); })));
      case 1: {  // STOP_HTTP
        const bool stopped = OnMainLoop([this] {
          TSClass_HTTP_Server* s = Root.HTTPServer();
          if (!s || !s->IsActive()) return false;
          Root.StopHTTPServer(false);
          return true;
        });
        return ControlLineAnswer(stopped ? ControlNowText() + u": HTTP stop" : String(u"HTTP in not running"));
      }
      case 2: {  // START_HTTP
        const bool started = OnMainLoop([this] {
          TSClass_HTTP_Server* s = Root.HTTPServer();
          if (s && s->IsActive()) return false;
          Root.StartHTTPServer(false);
          return true;
        });
        return started ? ControlLineAnswer(ControlNowText() + u": HTTP start") : std::string();
      }
      case 3:  // RELOADCONFIG
        Reload(socket);
        return std::string();
      case 4:  // GET_HTTPSTATE
        return ControlLineAnswer(OnMainLoop([this] {
          TSClass_HTTP_Server* s = Root.HTTPServer();
          return s && s->IsActive();
        }) ? u"1" : u"0");
      case 5:  // GET_STAVIX_INI: on the main loop, which also reloads the core
        return ControlLineAnswer(OnMainLoop([] {
          const TSClass_StavixConfig* cfg = StavixConfig();
          return cfg ? cfg->GetStavixIniFileName() : String();
        }));
      case 6:  // GET_STAVIXSERVICE_EXE
        return ControlLineAnswer(ControlProgramFileName());
      case 7:  // GET_HTTPSERVERINFOOBJECT: a copy taken under the server's lock
        return OnMainLoop([this] {
          TSClass_HTTP_Server* s = Root.HTTPServer();
          return ControlObjectAnswer(s ? s->CopyServerInfo().get() : nullptr);
        });
      case 8:  // GET_ServiceMessages: sent and cleared under the stack's lock
        return OnMainLoop([this] {
          TSClass_MessageStack* stack = Root.MessageStack();
          if (!stack) return ControlObjectAnswer(nullptr);
          std::lock_guard<std::mutex> lock(stack->MessageStackLock());
          if (stack->GetMessages()->LineCount() == 0) return ControlObjectAnswer(nullptr);
          std::string answer = ControlObjectAnswer(stack);
          stack->GetMessages()->SetItems({});
          return answer;
        });
      case 9:  // GET_DatabaseList
        return ControlLineAnswer(FormatDatabaseList(OnMainLoop([this] { return Root.DatabaseNames(); })));
      default:
        return std::string();
    }
  }

  // Stops the HTTP server, re-reads the configuration, answers, and starts
  // the HTTP server again also when re-reading failed (the error then closes
  // the connection without an answer).
  void Reload(tcp::socket& socket) {
    OnMainLoop([this] { Root.StopHTTPServer(true); });
    std::exception_ptr failed;
    try {
      OnMainLoop([this] { Root.ReloadServiceConfiguration(); });
    } catch (const TCloseConnection&) {
      throw;
    } catch (...) {
      failed = std::current_exception();
    }
    if (!failed) {
      // The answer goes out after the re-read and before the restart.
      boost::system::error_code ec;
      asio::write(socket, asio::buffer(ControlLineAnswer(ControlNowText() + u": Configuration reloaded.")), ec);
    }
    OnMainLoop([this] { Root.StartHTTPServer(true); });
    if (failed) std::rethrow_exception(failed);
  }
};

TControlServer::TControlServer(asio::io_context& mainLoop, IControlServiceRoot& root)
    : impl_(std::make_unique<Impl>(mainLoop, root)) {}

TControlServer::~TControlServer() { Stop(); }

void TControlServer::Start(uint16_t port) {
  if (impl_->Acceptor) return;
  impl_->Stopping = false;
  // Only the loopback interface: the control protocol has no authentication.
  auto acceptor = std::make_unique<tcp::acceptor>(impl_->Ioc, tcp::endpoint(asio::ip::address_v4::loopback(), port));
  impl_->ListenPort = acceptor->local_endpoint().port();
  impl_->Acceptor = std::move(acceptor);
  impl_->AcceptThread = std::thread([this] { impl_->AcceptLoop(); });
}

uint16_t TControlServer::Port() const { return impl_->Acceptor ? impl_->ListenPort : 0; }

size_t TControlServer::Connections() const { return impl_->ConnectionCount(); }

void TControlServer::Stop() {
  if (!impl_ || !impl_->Acceptor) return;
  impl_->Stopping = true;
  // Shutting the sockets down wakes the blocking accept and reads.
  ::shutdown(impl_->Acceptor->native_handle(), SHUT_RDWR);
  if (impl_->AcceptThread.joinable()) impl_->AcceptThread.join();
  {
    std::unique_lock<std::mutex> lock(impl_->ConnectionsLock);
    for (auto& c : impl_->Connections) ::shutdown(c->Socket.native_handle(), SHUT_RDWR);
    impl_->ConnectionEnded.wait(lock, [&] { return impl_->Connections.empty(); });
  }
  boost::system::error_code ignored;
  impl_->Acceptor->close(ignored);
  impl_->Acceptor.reset();
  impl_->ListenPort = 0;
}

}  // namespace stavix
