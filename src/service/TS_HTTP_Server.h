// The HTTP side of the service root: the server configuration (port, log
// folder, error page, base URL, web sites, title), the error stack with its
// log file "HTTP-Server.log", the running server information with the
// request counters and the five-second usage slots, the statistics file
// "HTTP-Server.stats", and the HTTP listener the server object starts and
// stops.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/EStavixError.h"
#include "core/TS_OBJ.h"
#include "service/TS_HTTP_RequestManager.h"

namespace stavix {

class TSClass_StavixConfigWebSites;
class TSClass_HTTP_Server;

// ----------------------------------------------------------------------------- configuration

class TSClass_HTTP_ServerConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_HTTP_ServerConfig, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(10396); }
  String GetUserClassName() const override;

  // The HTTP port: the stored item 1, 8080 when it holds no valid port. The
  // port is the configured one rather than one drawn at random per
  // configuration object: clients, links and the control client must find the
  // service at an address known in advance, also after a reload.
  int32_t Port() const;
  void SetPort(uint32_t port) { SetPVWord32(1, port); }

  String LogFileFolder() const { return GetPVPathString(3); }
  String LogFileFolderHint() const { return GetPVString(3); }
  void SetLogFileFolder(const String& folder) { SetPVPathString(3, folder); }
  String ErrorPageHTML() const { return GetPVPathString(4); }
  String ErrorPageHTMLHint() const { return GetPVString(4); }
  void SetErrorPageHTML(const String& file) { SetPVPathString(4, file); }
  String BaseURL() const { return GetPVString(5); }
  void SetBaseURL(const String& url) { SetPVString(5, url); }
  TSClass_StavixConfigWebSites* ConfigWebSites() const;
  String MainPageTitle() const { return GetPVString(9); }
  void SetMainPageTitle(const String& title) { SetPVString(9, title); }
};

// ----------------------------------------------------------------------------- error stack

class TSClass_HTTPServerError : public TS_Stavix {
  STAVIX_CLASS(TSClass_HTTPServerError, TS_Stavix)
 public:
  void InitProperties() override;
  double TimeStamp() const { return GetPVTDateTime(1); }
  void SetTimeStamp(double dt) { SetPVTDateTime(1, dt); }
  TStavixErrorCategorie ErrorType() const { return TStavixErrorCategorie(GetPVByte(2)); }
  void SetErrorType(TStavixErrorCategorie c) { SetPVByte(2, uint8_t(c)); }
  String EMessage() const { return GetPVString(3); }
  void SetEMessage(const String& s) { SetPVString(3, s); }
  String ESource() const { return GetPVString(4); }
  void SetESource(const String& s) { SetPVString(4, s); }
  // Message and source are cut at this length in the log.
  static constexpr int kMaxLogFieldLength = 2000;
  // The line of the error log: "DD.MM.YYYY hh:nn:ss:zzz|<category>|<message>|<source>"
  // with every LF of message and source removed, every CR made a blank, any
  // other control character, "%" and "|" written as %HH, each cut at
  // kMaxLogFieldLength characters.
  String LogLine() const;
  bool WasSaved = false;  // run-time: already written to the log file
};

class TSClass_HTTPServerErrors : public TS_Stavix {
  STAVIX_CLASS(TSClass_HTTPServerErrors, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_HTTPServerError* Error(int index) const { return static_cast<TSClass_HTTPServerError*>(At(index)); }
};

class TSClass_HTTP_ServerErrorStack : public TS_Stavix {
  STAVIX_CLASS(TSClass_HTTP_ServerErrorStack, TS_Stavix)
 public:
  // Errors beyond this number are dropped from memory, oldest first (the
  // log file keeps those it could take).
  static constexpr int kMaxErrorsInMemory = 500;
  // Lines taken from the end of a log file by LoadFromLog.
  static constexpr int kMaxLoadedLines = 500;

  void InitProperties() override;
  double LastChange() const { return GetPVTDateTime(1); }
  TSClass_HTTPServerErrors* HTTPServerErrors() const { return GetChild<TSClass_HTTPServerErrors>(2); }
  TSClass_HTTPServerError* AddError(TStavixErrorCategorie category, const String& message, const String& source,
                                    double timeStamp);
  // Appends every error not yet saved to <folder>/HTTP-Server.log (the file
  // is created when missing) and marks them saved. A log of maxSize bytes or
  // more is first renamed to HTTP-Server.1.log (replacing the older one).
  // Raises when the file cannot be written.
  void SaveToLogFile(const String& folder, uint64_t maxSize = 0);
  // Frees the oldest errors beyond keep.
  void DropOldest(int keep);
  // Reads the last lines of <folder>/HTTP-Server.log as errors (marked saved,
  // so that they are not written again); LastChange := the file's time.
  // Categories 0..5 are taken over, any other number reads as EC_Unknown.
  // The result is always false.
  bool LoadFromLog(const String& folder);
};

// The name of the error log and the statistics file in the log folder.
String HTTPServerLogFileName(const String& folder);
String HTTPServerStatsFileName(const String& folder);
String HTTPServerOldLogFileName(const String& folder);

// ----------------------------------------------------------------------------- server information

// The request counters (items 3 to 10 of the server information).
enum class THTTPStatisticCounter : uint8_t {
  GetImage = 3,
  GetImageTools,
  GetPortalPage,
  GetPortalFile,
  GetPortalReport,
  GetPortalData,
  ShowDocument,
  GetPrintFile,
  None = 0xFF  // counted in the time slot only
};

class TSClass_HTTP_ServerInfo : public TS_Stavix {
  STAVIX_CLASS(TSClass_HTTP_ServerInfo, TS_Stavix)
 public:
  // Number of the five-second slots STATISTIC_LastUsage reports.
  static constexpr int kUsageSlots = 20;

  void InitProperties() override;
  String LastSQLLog() const { return GetPVString(2); }
  void SetLastSQLLog(const String& s) { SetPVString(2, s); }
  uint32_t Counter(THTTPStatisticCounter c) const { return GetPVWord32(uint8_t(c)); }
  void SetCounter(THTTPStatisticCounter c, uint32_t v) { SetPVWord32(uint8_t(c), v); }
  void Inc(THTTPStatisticCounter c) {
    if (c != THTTPStatisticCounter::None) SetCounter(c, Counter(c) + 1);
  }
  uint32_t STATISTIC_GetImage() const { return Counter(THTTPStatisticCounter::GetImage); }
  uint32_t STATISTIC_GetImageTools() const { return Counter(THTTPStatisticCounter::GetImageTools); }
  uint32_t STATISTIC_GetPortalPage() const { return Counter(THTTPStatisticCounter::GetPortalPage); }
  uint32_t STATISTIC_GetPortalFile() const { return Counter(THTTPStatisticCounter::GetPortalFile); }
  uint32_t STATISTIC_GetPortalReport() const { return Counter(THTTPStatisticCounter::GetPortalReport); }
  uint32_t STATISTIC_GetPortalData() const { return Counter(THTTPStatisticCounter::GetPortalData); }
  uint32_t STATISTIC_ShowDocument() const { return Counter(THTTPStatisticCounter::ShowDocument); }
  uint32_t STATISTIC_GetPrintFile() const { return Counter(THTTPStatisticCounter::GetPrintFile); }
  void Inc_GetImage() { Inc(THTTPStatisticCounter::GetImage); }
  void Inc_GetImageTools() { Inc(THTTPStatisticCounter::GetImageTools); }
  void Inc_GetPortalPage() { Inc(THTTPStatisticCounter::GetPortalPage); }
  void Inc_GetPortalFile() { Inc(THTTPStatisticCounter::GetPortalFile); }
  void Inc_GetPortalReport() { Inc(THTTPStatisticCounter::GetPortalReport); }
  void Inc_GetPortalData() { Inc(THTTPStatisticCounter::GetPortalData); }
  void Inc_ShowDocument() { Inc(THTTPStatisticCounter::ShowDocument); }
  void Inc_GetPrintFile() { Inc(THTTPStatisticCounter::GetPrintFile); }
  // The sum of the eight counters.
  uint64_t RequestCount() const;
  // Comma-separated request counts of the last slots, oldest first.
  String STATISTIC_LastUsage() const { return GetPVString(11); }
  void SetSTATISTIC_LastUsage(const String& s) { SetPVString(11, s); }
};

class TSClass_HTTP_HTMLBuilder : public TS_Stavix {
  STAVIX_CLASS(TSClass_HTTP_HTMLBuilder, TS_Stavix)
};

// ----------------------------------------------------------------------------- HTTP listener

// The network side of the HTTP server: accepts HTTP connections and hands
// the requests to the request manager. The web module implements it and
// registers a factory at start-up; the server object owns the listener it
// made and starts and stops it on the main loop. Start raises when the port
// cannot be bound; Stop of a stopped listener does nothing and Stop uses no
// child of the server object (it also runs while the object is freed);
// IsRunning may be asked from any thread.
class IHTTPListener {
 public:
  virtual ~IHTTPListener() = default;
  virtual void Start(uint16_t port) = 0;
  virtual void Stop() = 0;
  virtual bool IsRunning() const = 0;
  // Requests accepted and not yet answered, also those still running after a stop.
  virtual int Busy() const { return 0; }
};

// Settings of the HTTP server taken from "StavixService.ini" and the command
// line; they belong to the running service, not to the stored configuration.
struct THTTPRuntimeSettings {
  static constexpr uint64_t kDefaultLogFileMaxSize = 10 * 1024 * 1024;
  std::string ListenAddress = "0.0.0.0";  // every interface
  int NetworkThreads = 0;                 // 0: the machine's hardware threads
  int RequestWorkers = 0;                 // 0: the machine's hardware threads
  int ConnectionPoolSize = 0;             // connections per database and login; 0: one per request worker
  uint64_t LogFileMaxSize = kDefaultLogFileMaxSize;  // HTTP-Server.log beyond it becomes HTTP-Server.1.log
};
using THTTPListenerFactory = std::function<std::unique_ptr<IHTTPListener>(TSClass_HTTP_Server& server)>;

// Services of other parts of the service that the server object calls.
struct THTTPServerHooks {
  // Makes the listener of a server object; the service's main form registers
  // the web module's listener. Unset, no listener exists and starting the
  // HTTP server leaves it inactive.
  THTTPListenerFactory CreateListener;
  // Told once when HTTP-Server.log cannot be written (again after a
  // successful write); the main form writes it to the system log. Unset: stderr.
  std::function<void(const String& text)> ReportLogFailure;
  // Stops the subsystems, reloads the core and starts the subsystems again
  // after an access violation in a request.
  // The service's main form registers it; unset, an access violation is
  // logged and nothing is reloaded.
  std::function<void()> HandleCriticalError;
};
THTTPServerHooks& HTTPServerHooks();

// ----------------------------------------------------------------------------- server object

// The server object is also the request manager's observer: requests
// count on its counters, errors go to its error log, the statistics file
// and the usage text are its own.
class TSClass_HTTP_Server : public TS_Stavix, public IRequestObserver {
  STAVIX_CLASS(TSClass_HTTP_Server, TS_Stavix)
 public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::seconds kTimeSlot{5};

  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  void InitHelpClassID() override { SetHelpClassID(10382); }
  String GetUserClassName() const override;

  TSClass_HTTP_ServerConfig* GetServerConfig() const { return GetChild<TSClass_HTTP_ServerConfig>(1); }
  TSClass_HTTP_ServerErrorStack* GetServerErrorStack() const { return GetChild<TSClass_HTTP_ServerErrorStack>(2); }
  // The request manager (its class is the web module's; a generic object until it is built).
  TS_Stavix* GetRequestManager() const { return GetChild(3); }
  TSClass_HTTP_HTMLBuilder* GetHTMLBuilder() const { return GetChild<TSClass_HTTP_HTMLBuilder>(4); }

  // The live server information; its counters change only under HTTPServerLock.
  TSClass_HTTP_ServerInfo* ServerInfo() const;
  std::mutex& HTTPServerLock() const;
  // A copy of the server information taken under HTTPServerLock.
  StavixPtr<TSClass_HTTP_ServerInfo> CopyServerInfo() const;
  bool LogFileFolderOK() const;

  // Appends an error and writes the log under HTTPServerLock; for an access
  // violation then calls the critical-error hook (after the lock is released).
  // The error never raises: a log that cannot be written is told once
  // (ReportLogFailure) and the stack keeps at most its cap.
  void AddHTTPError(TStavixErrorCategorie category, const String& message, const String& sourceURL);
  // Errors added since the object was made, and those held in memory now.
  uint64_t ErrorsAdded() const;
  int ErrorsInMemory() const;
  void SetLastSQLLog(const String& text) override;

  // --- IRequestObserver ---
  void CountRequest(TStavixHTTPRequestType type) override;
  void LogError(TStavixErrorCategorie category, const String& message, const String& source) override {
    AddHTTPError(category, message, source);
  }
  void SaveStatistics() override { SaveServerStatistics(); }
  void SetLastUsage(const String& text) override;
  // The request manager of child 3 when it is the web module's class; nullptr otherwise.
  TSClass_HTTP_RequestManager* RequestManager() const;

  // The statistics file (only when the log folder exists).
  void LoadServerStatistics();
  void SaveServerStatistics();

  // Counts a request in the current time slot and on its counter; with
  // markForSave the statistics file is written at the next tick.
  void CountRequest(THTTPStatisticCounter counter, bool markForSave);
  // The housekeeping tick of the main loop: writes the statistics file when
  // a counted request arrived since the last write (a write failure is
  // dropped, the next counted request tries again), then closes every time
  // slot that has ended by the clock: the count of the current slot, and 0
  // for each further whole slot that passed without a tick, keeping the
  // last 20 in STATISTIC_LastUsage. A tick before the slot ended changes nothing.
  void StatisticsTick();
  // The clock of the time slots (steady clock unless set); the current slot starts anew.
  void SetStatisticsClock(TClock clock);

  // --- the HTTP listener (main loop) ---
  void SetListener(std::unique_ptr<IHTTPListener> listener);
  IHTTPListener* Listener() const { return listener_.get(); }
  // Starts the listener on the configuration's port (making it through the
  // hook when there is none yet); nothing when it already runs.
  void StartListener();
  void StopListener();
  bool IsActive() const { return listener_ && listener_->IsRunning(); }
  // Requests of this server object still under way (also after its listener stopped).
  int BusyRequests() const { return listener_ ? listener_->Busy() : 0; }

  THTTPRuntimeSettings RuntimeSettings() const;
  void SetRuntimeSettings(const THTTPRuntimeSettings& settings);

 private:
  struct TRuntime;
  std::shared_ptr<TRuntime> runtime_;
  std::unique_ptr<IHTTPListener> listener_;
};

// Adds the HTTP server classes to the implemented classes.
void AddServiceServerClasses();

}  // namespace stavix
