/*
 * Starts, stops and reloads the core of the service and holds the service root object with its
 * configuration. Areas of the program register load and free functions in fixed slots; a start
 * creates the configuration, then the core singletons, then the system library, and a stop frees
 * them in the opposite order. The root object reads its configuration file, then the INI file,
 * then the overrides, and hands the result to the HTTP server and its request manager. An HTTP
 * server replaced by a reload is kept until its last request has ended. One lock guards the slots
 * and is held during a start or stop.
 */
#include "service/TS_StavixService.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <utility>

#include "core/EStavixError.h"
#include "core/ExtIniFile.h"
#include "core/RequestScope.h"
#include "core/SDAction.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixZip.h"
#include "core/TS_ClassRegistry.h"
#include "service/Stavix_HTTP.h"
#include "service/GoogleHelper.h"
#include "service/TS_GoogleConfiguration.h"
#include "service/TS_HTTP_RequestManager.h"
#include "service/TS_HTTP_Server.h"
#include "service/TS_HTTP_WebModule.h"
#include "service/TS_MessageStack.h"
#include "service/TS_StavixConfig.h"
#include "service/TS_StavixConfigWebSite.h"
#include "service/TS_TextCommand.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_StavixService, TS_Stavix)

namespace {

// A slot of the start sequence. An empty Load means that no area registered it, and the start
// passes over it.
struct TStep {
  String Name;
  std::function<void(const String&)> Load;
  TStartupFree Free;
  bool Loaded = false;  // run-time: made by the current start
};

// The arrays have one element more than there are steps, so the enum value, which starts at 1, is
// the index and element 0 stays unused. Start and stop hold Lock while they call the step
// functions, and std::mutex is not recursive: a Load or Free must not call the functions below
// that add, list or clear steps or caches.
struct TStartupSteps {
  std::mutex Lock;
  std::array<TStep, kCoreSingletonCount + 1> Singletons;
  std::array<TStep, kSystemLibraryStepCount + 1> Library;
  std::vector<std::pair<String, std::function<void()>>> CacheDrops;
};

TStartupSteps& Steps() {
  // Made on first use, so steps can be registered during static initialization in whatever order
  // the source files come.
  static TStartupSteps steps;
  return steps;
}

// Atomic because WasInitialize() reads it without taking the lock.
std::atomic<bool> gWasInitialize{false};
StavixPtr<TSClass_StavixService> gService;

// Steps whose failure does not stop the start; LoadSystemLibrary swallows their exceptions.
bool IsGuardedStep(int step) {
  return step == int(TSystemLibraryStep::MesValueExtensions) || step == int(TSystemLibraryStep::DataSeqImportFilters) ||
         step == int(TSystemLibraryStep::ReportPlugins);
}

// Frees one made step; a failing free does not keep the others from being freed.
void FreeStep(TStep& step) {
  if (!step.Loaded) return;
  // Cleared before the call, so a step whose free throws is not freed a second time.
  step.Loaded = false;
  if (!step.Free) return;
  try {
    step.Free();
  } catch (...) {
  }
}

void FreeSystemLibrary() {
  TStartupSteps& s = Steps();
  for (TSystemLibraryStep step : SystemLibraryFreeOrder()) FreeStep(s.Library[size_t(step)]);
  // The last step sets a value only; it has nothing to free but is cleared too.
  FreeStep(s.Library[size_t(TSystemLibraryStep::CurrentUnitSystem)]);
}

// The core singletons are freed with the application root first and the
// translation-type tables last.
void FreeCoreSingletons() {
  TStartupSteps& s = Steps();
  // TranslationTypes is left to the end on purpose. Should the loop have met it already, the
  // second call does nothing because Loaded is false by then.
  for (int i = int(TCoreSingleton::ApplicationRoot); i <= kCoreSingletonCount; ++i) FreeStep(s.Singletons[size_t(i)]);
  FreeStep(s.Singletons[size_t(TCoreSingleton::TranslationTypes)]);
}

// Expects the caller to hold the lock. The two steps defined here fill their slots only if those
// are empty, so a step registered earlier takes precedence, and they remain registered for later
// starts.
void CreateCoreSingletons() {
  // The steps of the areas above the service are absent until they register them.
  TStartupSteps& s = Steps();
  TStep& temp = s.Singletons[size_t(TCoreSingleton::TempFileList)];
  if (!temp.Load) {
    temp.Name = u"Temporary files";
    temp.Load = [](const String&) { CreateTempFileList(); };
    temp.Free = [] { DeleteTempFiles(); };
  }
  // The HTTP client and the map helper (the page reads GoogleConfig.set of
  // the configuration folder).
  TStep& http = s.Singletons[size_t(TCoreSingleton::HTTPClient)];
  if (!http.Load) {
    http.Name = u"HTTP client";
    http.Load = [](const String&) {
      CreateStavixHTTP();
      TSClass_StavixConfig* config = StavixConfig();
      // Without a configuration the helper gets an empty file name.
      CreateGoogleHelper(config ? config->GetConfigSystem()->GoogleConfFile() : String());
    };
    http.Free = [] {
      // Freed in the reverse order of creation: the helper goes before the client that was made
      // ahead of it.
      FreeGoogleHelper();
      FreeStavixHTTP();
    };
  }
  for (int i = 1; i <= kCoreSingletonCount; ++i) {
    TStep& step = s.Singletons[size_t(i)];
    if (!step.Load) continue;
    // An exception leaves the loop and ends the start. The failing step is not marked as loaded,
    // so its Free is not called; it has to clean up after itself.
    step.Load(String());
    step.Loaded = true;
  }
}

// Loads in the order of the enum, so a step may use what lower-numbered steps have made. The
// folder is joined with the step name as it is and must end with a path delimiter.
void LoadSystemLibrary(const String& syslib) {
  // The steps of these areas are absent until they register them.
  TStartupSteps& s = Steps();
  for (int i = 1; i <= kSystemLibraryStepCount; ++i) {
    TStep& step = s.Library[size_t(i)];
    if (!step.Load) continue;
    if (IsGuardedStep(i)) {
      try {
        step.Load(syslib);
      } catch (...) {
        // A guarded step leaves its object as its own load arranged it.
      }
    } else {
      try {
        step.Load(syslib);
      } catch (const std::exception& e) {
        // A step named by its file of the system library: a file that is
        // there but could not be loaded is named as damaged.
        const String file = syslib + step.Name;
        // A name with a space or a slash is taken as a description, not a file name: "Paper sizes"
        // is never looked up on disk. For such a step, or when the file is missing, the original
        // exception goes on unchanged.
        if (step.Name.find_first_of(u" /\\") == String::npos && FileExists(file)) ReRaiseDamagedFile(e, file);
        throw;
      }
    }
    // Also reached after a guarded step has failed, so that its Free still runs at the next stop.
    step.Loaded = true;
  }
}

}  // namespace

// Registering a step again replaces its functions. The Loaded flag is not touched, so steps should
// be registered before the start. A step number beyond the array makes at() throw
// std::out_of_range.
void AddSystemLibraryStep(TSystemLibraryStep step, const String& name, TSystemLibraryLoad load, TStartupFree free) {
  TStartupSteps& s = Steps();
  std::lock_guard lock(s.Lock);
  TStep& slot = s.Library.at(size_t(step));
  slot.Name = name;
  slot.Load = std::move(load);
  slot.Free = std::move(free);
}

void AddCoreSingletonStep(TCoreSingleton step, const String& name, std::function<void()> create, TStartupFree free) {
  TStartupSteps& s = Steps();
  std::lock_guard lock(s.Lock);
  TStep& slot = s.Singletons.at(size_t(step));
  slot.Name = name;
  // Adapts a function without argument to the common Load signature. The wrapper is never empty,
  // so even a step with a null create counts as registered: its Free runs at a stop, and
  // CreateCoreSingletons does not put its own default into the slot.
  slot.Load = [create = std::move(create)](const String&) {
    if (create) create();
  };
  slot.Free = std::move(free);
}

// The names come in load order, without the empty slots.
std::vector<String> RegisteredSystemLibrarySteps() {
  TStartupSteps& s = Steps();
  std::lock_guard lock(s.Lock);
  std::vector<String> names;
  for (int i = 1; i <= kSystemLibraryStepCount; ++i)
    if (s.Library[size_t(i)].Load) names.push_back(s.Library[size_t(i)].Name);
  return names;
}

// Forgets the steps without calling their Free functions; a running core has to be stopped first.
void ClearStartupSteps() {
  TStartupSteps& s = Steps();
  std::lock_guard lock(s.Lock);
  for (TStep& step : s.Library) step = TStep();
  for (TStep& step : s.Singletons) step = TStep();
  s.CacheDrops.clear();
}

void AddReloadedCacheDrop(const String& name, std::function<void()> drop) {
  TStartupSteps& s = Steps();
  std::lock_guard lock(s.Lock);
  for (auto& [n, d] : s.CacheDrops)
    if (n == name) {
      // A second registration under the same name replaces the first in its place, so an area that
      // registers twice is still dropped once.
      d = std::move(drop);
      return;
    }
  s.CacheDrops.emplace_back(name, std::move(drop));
}

// The functions are copied under the lock and called after it is released, so a drop function may
// itself use the registration functions without blocking on the lock.
void DropReloadedCaches() {
  std::vector<std::function<void()>> drops;
  {
    TStartupSteps& s = Steps();
    std::lock_guard lock(s.Lock);
    for (const auto& [name, drop] : s.CacheDrops) drops.push_back(drop);
  }
  for (const auto& drop : drops)
    if (drop) drop();
}

// The order in which FreeSystemLibrary frees. CurrentUnitSystem is missing because it is handled
// there separately; a new step has to be entered here or it would not be freed.
const std::array<TSystemLibraryStep, 19>& SystemLibraryFreeOrder() {
  using S = TSystemLibraryStep;
  static const std::array<TSystemLibraryStep, 19> order{
      S::DictionaryRegistration, S::InputMasks,        S::ObjectTypeDefinitions, S::LegacyImportFilters,
      S::DataSeqImportFilters,   S::GroundDescriptions, S::CalculationConfig,     S::Users,
      S::GrainConfig,            S::GraphicLibraries,   S::LayerQueries,          S::Publications,
      S::SystemQueries,          S::MeasurementDescription, S::MesValueExtensions, S::ReportPlugins,
      S::PaperSizes,             S::UnitConversions,    S::UnitSystems};
  return order;
}

// Reload_StavixCore takes this lock exclusively, so code that holds it shared keeps the core from
// being exchanged under it.
std::shared_mutex& StavixCoreLock() {
  static std::shared_mutex lock;
  return lock;
}

// ----------------------------------------------------------------------------- service root

void TSClass_StavixService::InitProperties() {
  inherited::InitProperties();
  // The default admin port applies to a new object, not to a stored one.
  if (InitProperty<TS_PropertyWord32>(1)) SetAdminport(kDefaultAdminPort);
  InitProperty<TS_PropertyByte>(2);
  InitStavixClass<TSClass_HTTP_Server>(3);
}

void TSClass_StavixService::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // The stack is a root object of its own and not one of the numbered properties.
  messageStack_ = TS_Stavix::CreateRoot<TSClass_MessageStack>();
}

void TSClass_StavixService::FreeRuntimeFields() {
  messageStack_.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_StavixService::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // The copy keeps a message stack of its own; the source's stays with the source.
}

TSTMIdf TSClass_StavixService::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = 0;
  return TSTMIdf{u"StavixServiceConfiguration", 1, 1, 0, 0};
}

TSClass_HTTP_Server* TSClass_StavixService::GetHTTP_Server() const { return GetChild<TSClass_HTTP_Server>(3); }

bool TSClass_StavixService::WasInitialize() { return gWasInitialize.load(); }

// Does nothing when the core already runs. The configuration comes first because the later steps
// take their files and folders from it. After an exception everything made so far has been freed,
// and the start can be tried again.
void TSClass_StavixService::Start_StavixCore() {
  TStartupSteps& s = Steps();
  std::lock_guard lock(s.Lock);
  if (gWasInitialize) return;
  try {
    TSClass_StavixConfig* config = CreateStavixConfig(ProgramFolder);
    CreateCoreSingletons();
    LoadSystemLibrary(config->GetConfigSystem()->SyslibFolder);
  } catch (...) {
    // Nothing made by the failed start stays behind.
    FreeSystemLibrary();
    FreeCoreSingletons();
    FreeStavixConfig();
    throw;
  }
  // Set last, so WasInitialize() does not report true while the start is still going on.
  gWasInitialize = true;
}

void TSClass_StavixService::Stop_StavixCore() {
  // What the caches kept may refer to the system library: they go first.
  DropReloadedCaches();
  // Taken only now because DropReloadedCaches locks the same mutex itself.
  TStartupSteps& s = Steps();
  std::lock_guard lock(s.Lock);
  // Cleared before anything is freed, so other threads no longer see the core as initialized.
  gWasInitialize = false;
  FreeSystemLibrary();
  FreeCoreSingletons();
  FreeStavixConfig();
}

// The exclusive lock spans both calls, so no holder of the shared lock sees the core half built.
// The calling thread must not hold the lock already, not even shared, or it waits for itself. If
// the start throws, the core stays stopped.
void TSClass_StavixService::Reload_StavixCore() {
  std::unique_lock lock(StavixCoreLock());
  Stop_StavixCore();
  Start_StavixCore();
}

void TSClass_StavixService::LoadAllConfig() {
  // Reading rebuilds the children: the HTTP server object is taken out first,
  // so that a request still running on it (after its stop) keeps it until it ends.
  StavixPtr<TS_Stavix> old;
  int oldIndex = -1;
  if (TS_Stavix* server = GetHTTP_Server()) {
    oldIndex = IndexOf(server);
    // AtDelete hands the object over instead of freeing it; from here on the pointer owns it.
    old.reset(static_cast<TS_Stavix*>(AtDelete(oldIndex)));
  }
  try {
    LoadStavixClassFromFile(ToUtf8(ConfigFileName_CFG()));
  } catch (...) {
    // Put back only if reading made no new server. The index is limited to the list as it now is:
    // an old index of 2 with no children left inserts at 0. After release() the call below gets a
    // null pointer and just clears out idle servers.
    if (old && !GetChild(3)) AtInsert(std::min(oldIndex, Count()), old.release());  // the file was not read
    RetireHTTPServer(std::move(old));
    throw;
  }
  RetireHTTPServer(std::move(old));
  // The statistics are not part of what was just read; the new server object loads its own.
  GetHTTP_Server()->LoadServerStatistics();
}

// Accepts null. Each call also frees the retired servers that have become idle, so the list does
// not grow with every reload.
void TSClass_StavixService::RetireHTTPServer(StavixPtr<TS_Stavix> server) {
  if (server) retired_.push_back(std::move(server));
  FreeIdleRetiredServers();
}

// Returns how many retired servers are still busy. The list is the owner, so erasing an entry
// destroys its server.
int TSClass_StavixService::FreeIdleRetiredServers() {
  std::erase_if(retired_, [](const StavixPtr<TS_Stavix>& s) {
    auto* server = dynamic_cast<TSClass_HTTP_Server*>(s.get());
    return !server || server->BusyRequests() == 0;
  });
  return int(retired_.size());
}

// Counts the current and the retired servers: 2 requests on the current one and 1 on a retired one
// give 3.
int TSClass_StavixService::BusyRequests() const {
  int n = GetHTTP_Server() ? GetHTTP_Server()->BusyRequests() : 0;
  for (const auto& s : retired_)
    if (auto* server = dynamic_cast<TSClass_HTTP_Server*>(s.get())) n += server->BusyRequests();
  return n;
}

void TSClass_StavixService::SaveAllConfig() { SaveStavixClassToFile(ToUtf8(ConfigFileName_CFG())); }

// Later sources win: configuration file, INI file, then the overrides. A missing file is skipped.
// The settings start from their defaults each time, so an entry removed from the INI file loses
// its effect at the next reading.
void TSClass_StavixService::ReadStavixServiceConfig() {
  if (FileExists(ConfigFileName_CFG())) LoadAllConfig();
  THTTPRuntimeSettings settings;
  // seconds a pooled database connection may stay idle before it is tried
  // with a round trip when a request takes it
  int64_t checkAfterIdle = std::chrono::duration_cast<std::chrono::seconds>(kDefaultConnectionCheckAfterIdle).count();
  if (FileExists(ConfigFileName_INI())) {
    TMemIniFile ini(ConfigFileName_INI());
    SetAdminport(uint32_t(ini.ReadInteger(u"StavixService", u"AdminPort", int32_t(kDefaultAdminPort))));
    settings.ListenAddress =
        ToUtf8(ini.ReadString(u"StavixService", u"Listen", FromUtf8(settings.ListenAddress)));
    // Out-of-range numbers are brought to the nearest limit and not rejected: 5000 becomes 1024,
    // -3 becomes 0. A missing entry also gives 0.
    settings.NetworkThreads = std::clamp(ini.ReadInteger(u"StavixService", u"NetworkThreads", 0), 0, 1024);
    settings.RequestWorkers = std::clamp(ini.ReadInteger(u"StavixService", u"RequestWorkers", 0), 0, 1024);
    // With 0 the pool size is derived further down: 8 request workers give a pool of 8, and if the
    // workers are 0 too, HardwareThreads() decides.
    settings.ConnectionPoolSize = std::clamp(ini.ReadInteger(u"StavixService", u"ConnectionPoolSize", 0), 0, 1024);
    // Limited to 0 to 86400 seconds, which is one day; a missing entry keeps the default set
    // above.
    checkAfterIdle = std::clamp<int64_t>(
        ini.ReadInteger(u"StavixService", u"ConnectionCheckAfterIdle", int32_t(checkAfterIdle)), 0, 86400);
    const int64_t maxSize = ini.ReadInteger(u"StavixService", u"LogFileMaxSize", -1);
    // Zero, a negative number or a missing entry keeps the default size.
    if (maxSize > 0) settings.LogFileMaxSize = uint64_t(maxSize);
  }
  // Applied after both files have been read, as they would otherwise be overwritten.
  if (HTTPPortOverride) GetHTTP_Server()->GetServerConfig()->SetPort(*HTTPPortOverride);
  if (AdminPortOverride) SetAdminport(*AdminPortOverride);
  if (ListenOverride) settings.ListenAddress = *ListenOverride;
  // Each database keeps at most this many connections for requests; by
  // default one per request worker.
  SetConnectionPoolSize(settings.ConnectionPoolSize > 0   ? settings.ConnectionPoolSize
                        : settings.RequestWorkers > 0 ? settings.RequestWorkers
                                                      : HardwareThreads());
  SetConnectionCheckAfterIdle(std::chrono::seconds(checkAfterIdle));
  GetHTTP_Server()->SetRuntimeSettings(settings);
  // Needed after each reading, because LoadAllConfig may have put a new server with an unwired
  // manager in place.
  WireRequestManager();
}

// Gives the request manager its web sites, page settings and observer. It can be called
// repeatedly; the context is then replaced.
void TSClass_StavixService::WireRequestManager() {
  TSClass_HTTP_Server* server = GetHTTP_Server();
  TSClass_HTTP_RequestManager* manager = server ? server->RequestManager() : nullptr;
  if (!manager) return;
  // Has to be read before SetContext fills the web sites. A manager wired before already has its
  // timer, which must not be started twice.
  const bool fresh = manager->Context().WebSites == nullptr;
  TSClass_HTTP_ServerConfig* config = server->GetServerConfig();
  TRequestWorkerContext context;
  // Points into the configuration owned by the server, which is one reason why a replaced server
  // is kept while requests run on it.
  context.WebSites = config->ConfigWebSites();
  context.Settings.BaseURL = config->BaseURL();
  context.Settings.MainPageTitle = config->MainPageTitle();
  context.Settings.ErrorPageHTML = config->ErrorPageHTML();
  // The observer is the server object, which owns the manager and outlives it.
  manager->SetContext(context, std::shared_ptr<IRequestObserver>(std::shared_ptr<void>(), server));
  if (fresh && TimerLoop) manager->StartTimer(*TimerLoop);
}

void TSClass_StavixService::Start_SubSystems() {
  // Without a host callback there is nobody to receive the messages, and nothing is started.
  if (!Host.PostServiceMessage) return;
  Host.PostServiceMessage(2);
  if (AutostartHTTP()) Host.PostServiceMessage(1);
}

void TSClass_StavixService::Stop_SubSystems() {
  // The statistics are saved before the stop message is posted, and a failure to save does not
  // prevent that message.
  if (TSClass_HTTP_Server* server = GetHTTP_Server()) {
    try {
      server->SaveServerStatistics();
    } catch (...) {
      // Statistics are written again at the next counted request.
    }
  }
  if (Host.PostServiceMessage) Host.PostServiceMessage(4);
}

// The subsystems are told to stop before the core they use is rebuilt, and started after it. When
// the reload throws, they are not started again.
void TSClass_StavixService::HandleCriticalError() {
  Stop_SubSystems();
  Reload_StavixCore();
  Start_SubSystems();
}

// Joins the names with commas. A name with a space, comma or quote is quoted and its quotes are
// doubled: Main and Site "A" give Main,"Site ""A""".
String TSClass_StavixService::GetDatabaseList() const {
  String out;
  // A flag rather than a test for empty output, so that an empty first name still gets its comma.
  bool first = true;
  for (const auto& [name, parameters] : DefaultDataRequestBackend()->DatabaseList()) {
    if (!first) out += u',';
    first = false;
    if (name.find_first_of(u" ,\"") == String::npos) {
      out += name;
      continue;
    }
    out += u'"';
    for (char16_t c : name) {
      if (c == u'"') out += u'"';
      out += c;
    }
    out += u'"';
  }
  return out;
}

// Packs the configuration folders and the INI file and returns the path of the archive. Throws
// with message 3692 when no configuration is loaded. The user can cancel the action.
String TSClass_StavixService::ZipStavixConfiguration(bool includeLayouts) {
  TSClass_StavixConfig* config = StavixConfig();
  if (!config) throw EStavixError::CreateResFmt(3692, {u"STAVIX.INI"});
  TSAction action;
  action.Start(5472, 0, {TSDActionOption::sdaOpt_AllowCancel});
  action.ActionTxtInc = GetMessage(2482);
  const TSClass_StavixConfigSystem* sys = config->GetConfigSystem();
  std::vector<String> folders{sys->SyslibFolder, sys->ConfigFolder(), sys->QueryDefFolder(), sys->SourceFolder()};
  if (includeLayouts) folders.push_back(sys->LayoutFolder());
  // Folders that do not exist have nothing to pack.
  std::erase_if(folders, [](const String& f) { return !DirectoryExists(f); });
  std::vector<String> files;
  // The INI file is passed as a single file beside the folders, and only if it exists.
  if (FileExists(config->GetStavixIniFileName())) files.push_back(config->GetStavixIniFileName());
  // The name is the same for each call with the same message texts, so the caller should take the
  // archive away before the next one is made.
  const String archive = IncludeTrailingPathDelimiter(GetTempPath()) + GetMessage(2712) + u".ZIP";
  ZipFolders(folders, &files, sys->GetProgramDataFolder(), 0, archive);
  action.Stop();
  return archive;
}

// Forwards to the host program; without a callback nothing happens. StopHTTPServer works the same
// way.
void TSClass_StavixService::StartHTTPServer(bool reloading) {
  if (Host.StartHTTPServer) Host.StartHTTPServer(reloading);
}

void TSClass_StavixService::StopHTTPServer(bool reloading) {
  if (Host.StopHTTPServer) Host.StopHTTPServer(reloading);
}

// The bare names, without the quoting of GetDatabaseList.
std::vector<String> TSClass_StavixService::DatabaseNames() {
  std::vector<String> names;
  for (auto& [name, param] : DefaultDataRequestBackend()->DatabaseList()) names.push_back(std::move(name));
  return names;
}

// 0 when the host supplies no start time.
double TSClass_StavixService::StartupTime() { return Host.StartupTime ? Host.StartupTime() : 0; }

// Rereads the settings without restarting the core. The caches go first, so that nothing kept from
// the old settings is used with the new ones.
void TSClass_StavixService::ReloadServiceConfiguration() {
  DropReloadedCaches();
  ReadStavixServiceConfig();
}

// ----------------------------------------------------------------------------- single instance

TSClass_StavixService* StavixService() { return gService.get(); }

// Only the first call creates the object; later calls return it and ignore their folder. The
// trailing delimiter is added because Start_StavixCore passes the folder on as it is stored.
TSClass_StavixService* CreateStavixService(const String& programFolder) {
  if (!gService) {
    gService = TS_Stavix::CreateRoot<TSClass_StavixService>();
    gService->ProgramFolder = IncludeTrailingPathDelimiter(programFolder);
  }
  return gService.get();
}

// The core is stopped while the service can still be reached. The global pointer is then emptied
// before the object is destroyed, so StavixService() returns null during the destruction.
void FreeStavixService() {
  if (!gService) return;
  if (TSClass_StavixService::WasInitialize()) gService->Stop_StavixCore();
  StavixPtr<TSClass_StavixService> service = std::move(gService);
  service.reset();
}

void AddServiceRootClasses() { AddImplementedClass(TSClass_StavixService::StaticClassInfo()); }

}  // namespace stavix
