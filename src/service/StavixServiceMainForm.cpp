#include "service/StavixServiceMainForm.h"

#include <syslog.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <cstdio>
#include <mutex>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "service/ControlServer.h"
#include "service/ServiceClasses.h"
#include "service/TS_HTTP_Server.h"
#include "service/TS_HTTP_WebModule.h"
#include "service/TS_StavixService.h"

namespace stavix {

// ----------------------------------------------------------------------------- system log

namespace {

struct TEventLog {
  std::mutex Lock;
  std::string Ident = "stavix-service";
  bool Foreground = true;
  bool Open = false;
};

TEventLog& EventLog() {
  static TEventLog log;
  return log;
}

void WriteEntry(int priority, const String& text) {
  TEventLog& log = EventLog();
  std::lock_guard lock(log.Lock);
  if (!log.Open) {
    openlog(log.Ident.c_str(), LOG_PID, LOG_DAEMON);
    log.Open = true;
  }
  const std::string line = ToUtf8(text);
  syslog(priority, "%s", line.c_str());
  if (log.Foreground) std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

void ServiceEventLog_Open(const std::string& programName, bool foreground) {
  TEventLog& log = EventLog();
  std::lock_guard lock(log.Lock);
  // The source is the program's name up to its first ".".
  std::string name = programName;
  if (size_t slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
  if (size_t dot = name.find('.'); dot != std::string::npos) name = name.substr(0, dot);
  if (log.Open) closelog();
  log.Ident = name.empty() ? "stavix-service" : name;
  log.Foreground = foreground;
  log.Open = false;
}

void ServiceEventLog_Information(const String& message) { WriteEntry(LOG_INFO, message); }

void ServiceEventLog_Error(const std::exception& e) {
  if (const auto* se = dynamic_cast<const EStavixError*>(&e)) {
    if (!se->Errors().empty()) {
      for (const String& line : se->Errors()) WriteEntry(LOG_ERR, line);
      return;
    }
    WriteEntry(LOG_ERR, se->Message());
    return;
  }
  WriteEntry(LOG_ERR, FromUtf8(e.what()));
}

// ----------------------------------------------------------------------------- HTTP listener

namespace {

// The web module's listener for one HTTP server object. Every request holds
// the core shared while it runs, so that a reload of the core waits for it.
class TWebModuleListener final : public IHTTPListener {
 public:
  explicit TWebModuleListener(TSClass_HTTP_Server& server)
      : server_(server),
        module_(std::make_shared<TStavixHTTPModule>([&server]() -> std::shared_ptr<TSClass_HTTP_RequestManager> {
          TSClass_HTTP_RequestManager* manager = server.RequestManager();
          if (!manager) return nullptr;
          auto hold = std::make_shared<std::shared_lock<std::shared_mutex>>(StavixCoreLock());
          return std::shared_ptr<TSClass_HTTP_RequestManager>(hold, manager);
        })) {
    // The module asks for the manager per request; it keeps none of its own.
    module_->WebModuleDestroy();
  }
  ~TWebModuleListener() override { Stop(); }

  void Start(uint16_t port) override {
    if (listener_ && listener_->Active()) return;
    Stop();
    const THTTPRuntimeSettings settings = server_.RuntimeSettings();
    THTTPListenerOptions options;
    options.Port = port;
    options.BindAddress = settings.ListenAddress;
    options.NetworkThreads = settings.NetworkThreads;
    options.Workers = settings.RequestWorkers;
    listener_ = std::make_unique<TStavixHTTPListener>(module_, options);
    listener_->Start();
  }
  void Stop() override {
    if (!listener_) return;
    listener_->Stop();
    // A request still running after the stop keeps its listener's count.
    if (listener_->Busy() > 0) stopped_.push_back(std::move(listener_));
    listener_.reset();
    std::erase_if(stopped_, [](const auto& l) { return l->Busy() == 0; });
  }
  bool IsRunning() const override { return listener_ && listener_->Active(); }
  int Busy() const override {
    int n = listener_ ? listener_->Busy() : 0;
    for (const auto& l : stopped_) n += l->Busy();
    return n;
  }

 private:
  TSClass_HTTP_Server& server_;
  std::shared_ptr<TStavixHTTPModule> module_;
  std::unique_ptr<TStavixHTTPListener> listener_;
  std::vector<std::unique_ptr<TStavixHTTPListener>> stopped_;
};

}  // namespace

// ----------------------------------------------------------------------------- main form

TStavixServiceMainForm::TStavixServiceMainForm(boost::asio::io_context& loop, TServiceOptions options)
    : loop_(loop), options_(std::move(options)) {}

TStavixServiceMainForm::~TStavixServiceMainForm() { Shutdown(); }

void TStavixServiceMainForm::FormCreate() {
  ServiceEventLog_Open(options_.ProgramName, options_.Foreground);
  InitServiceClasses();
  // The stream classes of the previous file generation, after the class tables.
  RegisterLegacyStreamClasses();
  HTTPServerHooks().CreateListener = [](TSClass_HTTP_Server& server) -> std::unique_ptr<IHTTPListener> {
    return std::make_unique<TWebModuleListener>(server);
  };
  HTTPServerHooks().ReportLogFailure = [](const String& text) { WriteEntry(LOG_ERR, text); };
  // An access violation in a request reloads the core on the main loop, once
  // the failing request (which holds the core) has ended.
  HTTPServerHooks().HandleCriticalError = [this] {
    boost::asio::post(loop_, [] {
      if (TSClass_StavixService* service = StavixService()) {
        try {
          service->HandleCriticalError();
        } catch (const std::exception& e) {
          ServiceEventLog_Error(e);
        }
      }
    });
  };
  PostServiceMessage(3);
}

void TStavixServiceMainForm::PostServiceMessage(int command) {
  boost::asio::post(loop_, [this, command] { HandleServiceMessage(command); });
}

void TStavixServiceMainForm::HandleServiceMessage(int command) {
  if (closed_) return;
  switch (command) {
    case 1:
      StartHTTPServer(false);
      break;
    case 2:
      StartControlServer();
      break;
    case 3:
      StartCore();
      break;
    case 4:
      StopHTTPServer(false);
      break;
    case 6:
      Shutdown();
      loop_.stop();
      break;
    default:
      break;
  }
}

void TStavixServiceMainForm::StartCore() {
  TSClass_StavixService* service = CreateStavixService(options_.RootFolder);
  service->HTTPPortOverride = options_.HTTPPort;
  service->AdminPortOverride = options_.AdminPort;
  service->ListenOverride = options_.ListenAddress;
  service->TimerLoop = &loop_;
  service->Host.PostServiceMessage = [this](int command) { PostServiceMessage(command); };
  service->Host.StartHTTPServer = [this](bool reloading) { StartHTTPServer(reloading); };
  service->Host.StopHTTPServer = [this](bool reloading) { StopHTTPServer(reloading); };
  service->Host.StartupTime = [this] { return startupTime_; };
  try {
    service->Start_StavixCore();
    service->ReadStavixServiceConfig();
    service->Start_SubSystems();
  } catch (const std::exception& e) {
    // Neither server starts: the process ends with the reason in the log
    // rather than run on no port.
    ServiceEventLog_Error(e);
    FailStart();
    return;
  }
  // After the server starts just posted: a service that listens on neither
  // port cannot be reached, so its start has failed too.
  boost::asio::post(loop_, [this] {
    if (closed_ || ControlPort() != 0 || HTTPActive()) return;
    FailStart();
  });
}

void TStavixServiceMainForm::FailStart() {
  startFailed_ = true;
  WriteEntry(LOG_ERR, u"Stavix Service could not start.");
  Shutdown();
  loop_.stop();
}

void TStavixServiceMainForm::StartHTTPServer(bool reloading) {
  TSClass_StavixService* service = StavixService();
  TSClass_HTTP_Server* server = service ? service->GetHTTP_Server() : nullptr;
  if (!server || server->IsActive()) return;
  startupTime_ = Ext_Str::NowDateTime();
  service->FreeIdleRetiredServers();
  try {
    server->StartListener();
    if (!server->IsActive()) throw EStavixError(0, u"HTTP-Server has no listener.");
    ServiceEventLog_Information(reloading ? u"HTTP-Server restartet after loading new config."
                                          : u"HTTP-Server started.");
  } catch (const std::exception& e) {
    ServiceEventLog_Error(e);
  }
}

void TStavixServiceMainForm::StopHTTPServer(bool reloading) {
  TSClass_StavixService* service = StavixService();
  TSClass_HTTP_Server* server = service ? service->GetHTTP_Server() : nullptr;
  if (!server || !server->IsActive()) return;
  try {
    server->StopListener();
    ServiceEventLog_Information(reloading ? u"HTTP-Server stopped while reloading config." : u"HTTP-Server stopped.");
  } catch (const std::exception& e) {
    ServiceEventLog_Error(e);
  }
}

void TStavixServiceMainForm::StartControlServer() {
  TSClass_StavixService* service = StavixService();
  if (!service || (control_ && control_->Port() != 0)) return;
  try {
    if (!control_) control_ = std::make_unique<TControlServer>(loop_, *service);
    control_->Start(uint16_t(service->Adminport()));
  } catch (const std::exception& e) {
    ServiceEventLog_Error(e);
  }
}

uint16_t TStavixServiceMainForm::ControlPort() const { return control_ ? control_->Port() : 0; }

bool TStavixServiceMainForm::HTTPActive() const {
  TSClass_StavixService* service = StavixService();
  return service && service->GetHTTP_Server() && service->GetHTTP_Server()->IsActive();
}

uint16_t TStavixServiceMainForm::HTTPPort() const {
  TSClass_StavixService* service = StavixService();
  return service && service->GetHTTP_Server() ? uint16_t(service->GetHTTP_Server()->GetServerConfig()->Port()) : 0;
}

void TStavixServiceMainForm::Shutdown() {
  if (closed_) return;
  closed_ = true;
  // No command arrives while the service goes down.
  if (control_) {
    control_->Stop();
    control_.reset();
  }
  if (TSClass_StavixService* service = StavixService()) {
    service->Host = TServiceHostHooks();  // the stop command is not delivered any more
    service->Stop_SubSystems();
    // The HTTP server stops quietly before the core it serves goes away; its
    // requests get the stop grace to end.
    if (TSClass_HTTP_Server* server = service->GetHTTP_Server()) server->StopListener();
    service->FreeIdleRetiredServers();
    std::unique_lock lock(StavixCoreLock(), std::defer_lock);
    if (service->BusyRequests() > 0 || !lock.try_lock()) {
      // A request still runs: the core stays as it is and the process ends without freeing it.
      abandoned_ = true;
      ServiceEventLog_Information(u"Requests still running after the stop grace are abandoned.");
      ServiceEventLog_Information(u"Stavix Service stopped.");
      return;
    }
    service->Stop_StavixCore();
    lock.unlock();
    // Frees the HTTP server object, which stops its listener.
    FreeStavixService();
  }
  HTTPServerHooks().HandleCriticalError = nullptr;
  HTTPServerHooks().CreateListener = nullptr;
  HTTPServerHooks().ReportLogFailure = nullptr;
  ServiceEventLog_Information(u"Stavix Service stopped.");
}

}  // namespace stavix
