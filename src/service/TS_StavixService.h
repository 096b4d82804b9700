// The root object of the HTTP service: the service settings (admin port,
// auto-start of the HTTP server, the HTTP server object) stored in
// "StavixService.cfg" and "StavixService.ini" of the program-data folder,
// the start and stop of the core (main configuration, core singletons,
// system library) and of the subsystems (control server, HTTP server).
//
// The service area lies below the areas that own the system-library files
// and the core singletons, so those areas (through the program) register
// their start-up steps here; a step nobody registered is skipped.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <shared_mutex>
#include <vector>

#include "core/TS_OBJ.h"
#include "service/ControlServer.h"

namespace boost::asio {
class io_context;
}

namespace stavix {

class TSClass_HTTP_Server;
class TSClass_MessageStack;

// ----------------------------------------------------------------------------- start-up steps

// The core singletons, in their order of creation.
enum class TCoreSingleton : uint8_t {
  TranslationTypes = 1,
  ApplicationRoot,
  Structures,
  MeasurementUnits,
  TempFileList,
  HTTPClient,
  LayoutGlobals,
  Palettes,
};
inline constexpr int kCoreSingletonCount = 8;

// The steps of loading the system library, in their order of loading.
enum class TSystemLibraryStep : uint8_t {
  ObjectTypeDefinitions = 1,
  DictionaryRegistration,
  GroundDescriptions,
  InputMasks,
  MeasurementDescription,
  MesValueExtensions,  // guarded: a failure leaves the object absent
  GraphicLibraries,
  Users,
  SystemQueries,
  CalculationConfig,
  GrainConfig,
  DataSeqImportFilters,  // guarded: a failure sets the default filters
  LegacyImportFilters,
  LayerQueries,
  Publications,
  ReportPlugins,  // guarded: a failure is ignored
  PaperSizes,
  UnitConversions,
  UnitSystems,
  CurrentUnitSystem,
};
inline constexpr int kSystemLibraryStepCount = 20;

// Loads one step from the system-library folder (ending with a delimiter).
using TSystemLibraryLoad = std::function<void(const String& syslibFolder)>;
using TStartupFree = std::function<void()>;

// Registers the load and free of a system-library step (replacing an earlier registration).
void AddSystemLibraryStep(TSystemLibraryStep step, const String& name, TSystemLibraryLoad load, TStartupFree free);
// Registers the creation and free of a core singleton.
void AddCoreSingletonStep(TCoreSingleton step, const String& name, std::function<void()> create, TStartupFree free);
// Names of the registered system-library steps, in loading order.
std::vector<String> RegisteredSystemLibrarySteps();
// Registers (by name, replacing an earlier registration) the drop of a cache
// that an area above the service keeps of files and configuration (the kept
// layout files): a reload of the service configuration (the control server's
// RELOADCONFIG) and a stop of the core empty every registered cache.
void AddReloadedCacheDrop(const String& name, std::function<void()> drop);
void DropReloadedCaches();
// Removes every registration (tests).
void ClearStartupSteps();

// The order in which the system library is freed.
const std::array<TSystemLibraryStep, 19>& SystemLibraryFreeOrder();

// Requests hold this lock shared while they run; a reload of the core holds it exclusively.
std::shared_mutex& StavixCoreLock();

// ----------------------------------------------------------------------------- service root

// What the service root asks of its host (the main loop's owner).
struct TServiceHostHooks {
  // Posts a service command (1 start HTTP, 2 start control server, 4 stop HTTP) to the main loop.
  std::function<void(int command)> PostServiceMessage;
  std::function<void(bool reloading)> StartHTTPServer;
  std::function<void(bool reloading)> StopHTTPServer;
  std::function<double()> StartupTime;
};

class TSClass_StavixService : public TS_Stavix, public IControlServiceRoot {
  STAVIX_CLASS(TSClass_StavixService, TS_Stavix)
 public:
  static constexpr uint32_t kDefaultAdminPort = 9099;

  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  void InitHelpClassID() override { SetHelpClassID(10369); }
  String GetUserClassName() const override { return u"StavixService"; }
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;

  uint32_t Adminport() const { return GetPVWord32(1); }
  void SetAdminport(uint32_t port) { SetPVWord32(1, port); }
  bool AutostartHTTP() const { return GetPVBoolean(2); }
  void SetAutostartHTTP(bool on) { SetPVBoolean(2, on); }
  TSClass_HTTP_Server* GetHTTP_Server() const;

  // The folder of the service files (ending with a delimiter).
  String ProgramFolder;
  String MyExeName;
  void SetMyExeName(const String& name) { MyExeName = name; }
  TServiceHostHooks Host;
  // Overrides of the program's command line, applied after every read of the service files.
  std::optional<uint16_t> HTTPPortOverride, AdminPortOverride;
  // The HTTP listen address of the command line; replaces the item "Listen" of the .ini.
  std::optional<std::string> ListenOverride;

  String ConfigFileName_CFG() const { return ProgramFolder + u"StavixService.cfg"; }
  String ConfigFileName_INI() const { return ProgramFolder + u"StavixService.ini"; }
  String ConfigFileName_Templates() const { return ProgramFolder + u"StavixService.templates"; }

  // Main configuration, core singletons, system library. A failing step
  // frees what the start had made and raises; WasInitialize stays false.
  void Start_StavixCore();
  // Frees what the start made, each once; a second stop does nothing.
  void Stop_StavixCore();
  // Stop and start while no request holds the core.
  void Reload_StavixCore();
  static bool WasInitialize();

  // The .cfg, then the .ini: section "StavixService" with "AdminPort", the
  // HTTP listen address "Listen" (default every interface), "NetworkThreads"
  // and "RequestWorkers" (default the hardware threads each), "ConnectionPoolSize"
  // (connections each database keeps for requests; default one per request
  // worker), "ConnectionCheckAfterIdle" (seconds a pooled connection may be
  // idle before it is tried with a round trip when a request takes it;
  // default 5, 0 tries it every time) and "LogFileMaxSize" (bytes of
  // HTTP-Server.log before it is renamed; default 10 MB).
  void ReadStavixServiceConfig();
  void LoadAllConfig();
  // Requests under way on the current HTTP server object and on replaced ones.
  int BusyRequests() const;
  // Frees the replaced HTTP server objects whose requests have ended; the number still kept.
  int FreeIdleRetiredServers();
  void SaveAllConfig();
  void Start_SubSystems();
  void Stop_SubSystems();
  void HandleCriticalError();
  // Packs the system library, the configuration, query-definition and source
  // folders (and the layout folder when asked) and the main configuration
  // file into <temporary folder>"Stavix configuration".ZIP, paths relative to
  // the program-data folder; returns the archive's name.
  String ZipStavixConfiguration(bool includeLayouts);
  // The names of the configured databases of kinds ADO and FireDAC, in the
  // registry's order, as one comma-separated text; a name holding a blank,
  // a comma or a double quote stands in double quotes (its quotes doubled).
  String GetDatabaseList() const;
  // Gives the request manager of the current HTTP server object its web
  // sites, settings and observer, and its timer on the loop.
  void WireRequestManager();

  // --- IControlServiceRoot ---
  TSClass_HTTP_Server* HTTPServer() override { return GetHTTP_Server(); }
  void StartHTTPServer(bool reloading) override;
  void StopHTTPServer(bool reloading) override;
  double StartupTime() override;
  void ReloadServiceConfiguration() override;
  // The configured databases, as the registered data backend lists them.
  std::vector<String> DatabaseNames() override;
  TSClass_MessageStack* MessageStack() override { return messageStack_.get(); }

  // The loop the request manager's timer runs on (set by the host).
  boost::asio::io_context* TimerLoop = nullptr;

 private:
  void RetireHTTPServer(StavixPtr<TS_Stavix> server);
  StavixPtr<TSClass_MessageStack> messageStack_;
  std::vector<StavixPtr<TS_Stavix>> retired_;  // replaced server objects with requests still running
};

// The single instance: created once, freed once.
TSClass_StavixService* StavixService();
TSClass_StavixService* CreateStavixService(const String& programFolder);
void FreeStavixService();

void AddServiceRootClasses();

}  // namespace stavix
