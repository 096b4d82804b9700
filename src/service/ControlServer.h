// The control server: a local administration client connects over TCP on
// 127.0.0.1 at the admin port and sends command lines; the server starts and
// stops the HTTP server, reloads the service configuration, and answers
// state, statistics and the service messages.
//
// Wire forms: a command is one line ended by LF (a CR before it is dropped),
// compared with the commands ignoring case. A line answer is one UTF-8 line
// ended by CR LF. An object answer is a signed 32-bit little-endian length
// followed by that many bytes of the object in the binary object stream; an
// empty object answer is the length 0 alone. Unknown commands, and
// START_HTTP while the HTTP server runs, get no answer. A command line
// longer than kMaxCommandLine bytes, and an error inside a command, close
// the connection. At most kMaxConnections connections are served at once; a
// further one is closed as soon as it is accepted.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/StavixTypes.h"

namespace boost::asio {
class io_context;
}

namespace stavix {

class TSClass_HTTP_Server;
class TSClass_MessageStack;

enum TCmdResultType : uint8_t { crt_SingleLine = 0, crt_ServiceInfoObject = 1 };

struct TServerAdminCommand {
  const char16_t* Command;
  TCmdResultType ResultType;
};

// The command table the administration client uses, in its order.
const std::array<TServerAdminCommand, 10>& ServerAdminCommands();

// What the control server needs of the service root. Every call is made on
// the main loop.
class IControlServiceRoot {
 public:
  virtual ~IControlServiceRoot() = default;
  // The current HTTP server object (a reload replaces it); may be null.
  virtual TSClass_HTTP_Server* HTTPServer() = 0;
  // Start and stop of the HTTP server, as the main loop does them.
  virtual void StartHTTPServer(bool reloading) = 0;
  virtual void StopHTTPServer(bool reloading) = 0;
  // The moment the HTTP server was last started; 0 when it never started.
  virtual double StartupTime() = 0;
  // Re-reads the service configuration; raises when it cannot be read.
  virtual void ReloadServiceConfiguration() = 0;
  // Names of the configured databases, in the registry's order.
  virtual std::vector<String> DatabaseNames() = 0;
  virtual TSClass_MessageStack* MessageStack() = 0;
};

// A stand-alone root for a control server without the service root (tests):
// it holds the HTTP server object it is given and a message stack of its
// own; a reload restarts the HTTP server with the configuration it has and
// answers success, and the database list is empty. The service itself uses
// TSClass_StavixService.
class TInterimControlServiceRoot : public IControlServiceRoot {
 public:
  explicit TInterimControlServiceRoot(TSClass_HTTP_Server* server);
  ~TInterimControlServiceRoot() override;
  TSClass_HTTP_Server* HTTPServer() override { return server_; }
  void StartHTTPServer(bool reloading) override;
  void StopHTTPServer(bool reloading) override;
  double StartupTime() override { return startupTime_; }
  void ReloadServiceConfiguration() override {}
  std::vector<String> DatabaseNames() override { return {}; }
  TSClass_MessageStack* MessageStack() override;

 private:
  TSClass_HTTP_Server* server_;
  double startupTime_ = 0;
  struct TOwned;
  std::unique_ptr<TOwned> owned_;
};

// The database list answer: the names joined by ",", a name holding a
// blank, comma or double quote enclosed in double quotes (inner quotes doubled).
String FormatDatabaseList(const std::vector<String>& names);

class TControlServer {
 public:
  static constexpr size_t kMaxCommandLine = 64 * 1024;
  static constexpr size_t kMaxConnections = 16;

  // mainLoop runs the commands' actions (on its own thread); root serves them.
  TControlServer(boost::asio::io_context& mainLoop, IControlServiceRoot& root);
  ~TControlServer();
  TControlServer(const TControlServer&) = delete;
  TControlServer& operator=(const TControlServer&) = delete;

  // Listens on 127.0.0.1 at the port (0: a free port the system picks);
  // raises std::runtime_error (the system's error text) when the port cannot be bound.
  void Start(uint16_t port);
  // The port listened on; 0 when not started.
  uint16_t Port() const;
  // Closes the listener and every connection and waits for their threads.
  void Stop();
  // Connections served now (a connection's thread frees it when it ends).
  size_t Connections() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace stavix
