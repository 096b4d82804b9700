// The service's main loop owner: holds the control server and drives the
// start and shutdown of the service by commands posted to the main loop
// (an Asio io_context), and writes start, stop and start-up errors to the
// system log (and to stderr in the foreground). A start that fails (the
// core or the service configuration cannot be loaded, or neither server can
// listen) shuts the service down and stops the loop, so that the process
// ends with a failure status instead of running on no port.
//
// Service commands: 1 start the HTTP server, 2 start the control server,
// 3 start the core, 4 stop the HTTP server, 6 close; any other does nothing.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "core/StavixTypes.h"

namespace boost::asio {
class io_context;
}

namespace stavix {

class TControlServer;
class TSClass_StavixService;

struct TServiceOptions {
  String RootFolder;                      // program-data folder with the service files
  std::optional<uint16_t> HTTPPort;       // replaces the configured HTTP port
  std::optional<uint16_t> AdminPort;      // replaces the configured admin port
  std::optional<std::string> ListenAddress;  // replaces the configured HTTP listen address
  std::string ProgramName = "stavix-service";  // the system log's source (up to its first ".")
  bool Foreground = true;                 // also write the log entries to stderr
};

// The system log of the service.
void ServiceEventLog_Open(const std::string& programName, bool foreground);
void ServiceEventLog_Information(const String& message);
// An EStavixError writes each of its lines as one entry; any other exception its message.
void ServiceEventLog_Error(const std::exception& e);

class TStavixServiceMainForm {
 public:
  TStavixServiceMainForm(boost::asio::io_context& loop, TServiceOptions options);
  // Shuts down when Close has not run yet.
  ~TStavixServiceMainForm();
  TStavixServiceMainForm(const TStavixServiceMainForm&) = delete;
  TStavixServiceMainForm& operator=(const TStavixServiceMainForm&) = delete;

  // Registers the service classes and the listener factory, and posts the core start.
  void FormCreate();
  void PostServiceMessage(int command);
  void HandleServiceMessage(int command);

  void StartHTTPServer(bool reloading);
  void StopHTTPServer(bool reloading);
  void StartControlServer();
  double StartupTime() const { return startupTime_; }
  // The control server's port; 0 when it does not listen.
  uint16_t ControlPort() const;
  bool HTTPActive() const;
  uint16_t HTTPPort() const;
  // The stop left requests running (their core was not freed): the process
  // must end without running the destructors of what they use.
  bool Abandoned() const { return abandoned_; }
  // The start failed (the core, the service configuration, or neither
  // server listens): the reason is logged, the service is shut down and the
  // main loop stopped; the process ends with a failure status.
  bool StartFailed() const { return startFailed_; }

 private:
  void StartCore();
  void FailStart();
  void Shutdown();

  boost::asio::io_context& loop_;
  TServiceOptions options_;
  std::unique_ptr<TControlServer> control_;
  double startupTime_ = 0;
  bool closed_ = false;
  bool abandoned_ = false;
  bool startFailed_ = false;
};

}  // namespace stavix
