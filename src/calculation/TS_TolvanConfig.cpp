/*
 * Holds the one calculation configuration of the process and fills it from its file. The
 * registered start-up step creates an empty object and then loads it: the size and the stream
 * header are checked, the version picks the text mode, the stored tree is rebuilt, and the default
 * unit system is resolved by name last. Look-ups by GUID pass through the child lists and answer
 * null when a link is absent. The global pointer is changed without a lock, so creating,
 * exchanging and freeing must not overlap with readers.
 */
#include "calculation/TS_TolvanConfig.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "calculation/TS_InputPropertiesValues.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixLoaded.h"
#include "dictionaries/DictionaryServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "service/TS_StavixConfig.h"
#include "service/TS_StavixService.h"

namespace stavix {

namespace {

// The identity entry of the configuration stream in the core's table.
constexpr int kTolvanConfigStreamEntry = 8;

// Owns the configuration. The accessors hand out plain pointers that own nothing, so they must not
// be kept across a reset, a new creation or an exchange.
StavixPtr<TSClass_Tolvan_Config> gTolvanConfig;

// Whether the stream holds the identity (after the old class id) at its position.
bool HasTolvanHeader(TStream& s, const TSTMIdf& idf) {
  const uint64_t start = s.Position();
  const size_t n = idf.STM_ID.size();
  bool ok = false;
  // The header starts with two bytes of old class id and two bytes of length, low byte first, then
  // one byte per identity character; two more bytes must follow. "STAVIX-TOLVANCONFIG" has 19
  // characters, so at least 25 bytes must remain, of which 23 are read and the length bytes are 19
  // and 0.
  if (s.Remaining() >= n + 6) {
    std::string head(n + 4, '\0');
    s.ReadBuffer(head.data(), head.size());
    const uint16_t len = uint16_t(uint8_t(head[2]) | (uint8_t(head[3]) << 8));
    ok = len == n;
    for (size_t i = 0; ok && i < n; ++i) ok = char16_t(uint8_t(head[4 + i])) == idf.STM_ID[i];
  }
  // Restored on both outcomes, because ReadStreamHeader reads the same header again from its
  // start.
  s.SetPosition(start);
  return ok;
}

void DescribeDictionary(TSClass_Dictionary* dictionary, const String& descriptor, const String& displayName) {
  if (!dictionary || !dictionary->GetDescription()) return;
  TSClass_DictionaryDescription* d = dictionary->GetDescription();
  d->SetDescriptor(descriptor);
  d->SetDisplayName(displayName);
  d->SetLanguageID(9);
  // The look-ups of the read-only configuration need the sorted code
  // indexes: they are built here, once, and never at request time.
  dictionary->REFRESH_CodesRuntimes();
}

}  // namespace

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_Config, TS_Stavix)

TSTMIdf TSClass_Tolvan_Config::TolvanConfigIdentifier() {
  // The core's table lists this identity as 3.0; the configuration is
  // written as 3.3, and files up to 3.3 are read.
  TSTMIdf idf = StreamIdentifier(kTolvanConfigStreamEntry);
  idf.STM_SVHi = idf.STM_LVHi = 3;
  idf.STM_SVLo = idf.STM_LVLo = 3;
  return idf;
}

void TSClass_Tolvan_Config::InitProperties() {
  inherited::InitProperties();
  // The first argument is the property number by which GetChild and GetPVString find the value
  // later, so it must agree with the accessors. The two dictionaries share one class and differ by
  // their numbers, 4 and 8.
  InitStavixClass<TSClass_InputProperties>(1, 2);
  InitStavixClass<TSClass_Tolvan_Analyses>(3, 6);
  InitStavixClass<TSClass_Dictionary>(4, 3);
  InitStavixClass<TSClass_Tolvan_FoundationClasses>(5, 5);
  InitStavixClass<TSClass_Tolvan_UnitConfig>(6, 1);
  InitProperty<TS_PropertyString>(7);
  InitStavixClass<TSClass_Dictionary>(8, 4);
}

void TSClass_Tolvan_Config::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // The foundation class belongs to the foundations unit; the registry gives
  // its implementation (or the generic tree while it has none).
  foundationTemplate_ = TS_Stavix::CreateRuntime(RequireStavixClass(810), this);
  WithOutStreamVersion = false;
  LoadedVersionHi = LoadedVersionLo = 0;
  defaultUnitSystemGUID_ = kTolvanBuiltInUnitSystemGUID;
}

void TSClass_Tolvan_Config::FreeRuntimeFields() {
  // The template was created with this object as its parent, so it is released before the base
  // class takes down its own state.
  foundationTemplate_.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_Tolvan_Config::SetDefaults() {
  inherited::SetDefaults();
  DescribeDictionary(DictionaryGroundType(), u"$GEGTYPE", u"Ground unit name");
  DescribeDictionary(DictionaryGroundBehaviour(), u"$GEGBEHA", GetMessage(4985));
  if (TSClass_Tolvan_FoundationClasses* classes = Tolvan_FoundationClasses()) classes->PreparePreDefinedFoundations();
}

String TSClass_Tolvan_Config::GetUserClassName() const { return GetMessage(4959); }

TSTMIdf TSClass_Tolvan_Config::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = 0;
  // Works once: the flag is cleared by the call that sees it, so the next call gives the 3.3
  // identity again. The flag is mutable because this method is const.
  if (WithOutStreamVersion) {
    WithOutStreamVersion = false;
    return TSTMIdf();
  }
  return TolvanConfigIdentifier();
}

void TSClass_Tolvan_Config::LoadStavixClassFromStream(TStream& s) {
  // The reading's text mode is its own: nothing pending survives it.
  (void)TakePendingTextMode();
  const TSTMIdf idf = TolvanConfigIdentifier();
  // Tested ahead of ReadStreamHeader so that a foreign stream ends in 4356 and raises the flag
  // that GetStmIdf consumes.
  if (!HasTolvanHeader(s, idf)) {
    WithOutStreamVersion = true;
    throw EStavixError::CreateRes(4356);
  }
  WithOutStreamVersion = false;
  const TSTMVersion version = ReadStreamHeader(s, idf);  // 1627 when newer than 3.3
  LoadedVersionHi = version.VHi;
  LoadedVersionLo = version.VLo;
  SetLastReadVersion(kTolvanConfigStreamEntry, version.VHi, version.VLo);
  // Version 2 and older stored 8-bit texts of the system code page.
  const uint8_t mode = version.VHi <= 2 ? 0 : 3;
  TS_StavixLoaded::ReadFromStreamScoped(s, mode, [this](TS_StavixLoaded& stored) { RebuildFromLoaded(stored); });
}

TSClass_Dictionary* TSClass_Tolvan_Config::DictionaryGroundType() const { return GetChild<TSClass_Dictionary>(4); }

TSClass_Dictionary* TSClass_Tolvan_Config::DictionaryGroundBehaviour() const {
  return GetChild<TSClass_Dictionary>(8);
}

TSClass_Tolvan_Units* TSClass_Tolvan_Config::TolvanUnits() const {
  TSClass_Tolvan_UnitConfig* units = Tolvan_UnitConfig();
  return units ? units->TolvanUnits() : nullptr;
}

TSClass_Tolvan_UnitSystems* TSClass_Tolvan_Config::TolvanUnitSystems() const {
  TSClass_Tolvan_UnitConfig* units = Tolvan_UnitConfig();
  return units ? units->TolvanUnitSystems() : nullptr;
}

TSClass_InputProperty* TSClass_Tolvan_Config::FindInputProperty(const String& propertyGUID) const {
  TSClass_InputProperties* props = InputProperties();
  return props ? props->FindByGUID(propertyGUID) : nullptr;
}

TSClass_Tolvan_Analyse* TSClass_Tolvan_Config::FindAnalyse(const String& analyseGUID) const {
  TSClass_Tolvan_Analyses* analyses = Tolvan_Analyses();
  return analyses ? analyses->FindByGUID(analyseGUID) : nullptr;
}

TSClass_Tolvan_Unit* TSClass_Tolvan_Config::FindUnit(const String& unitGUID) const {
  TSClass_Tolvan_Units* units = TolvanUnits();
  return units ? units->FindByGUID(unitGUID) : nullptr;
}

void TSClass_Tolvan_Config::SelectDefaultUnitSystem(const String& unitSystemName) {
  const TSClass_Tolvan_UnitSystems* systems = TolvanUnitSystems();
  const TSClass_Tolvan_UnitSystem* system = systems ? systems->FindByName(unitSystemName) : nullptr;
  // An empty, unknown or misspelt name ends here without an error; whether the loaded unit systems
  // contain the built-in GUID is not checked.
  defaultUnitSystemGUID_ = system ? system->GUID() : String(kTolvanBuiltInUnitSystemGUID);
}

bool TSClass_Tolvan_Config::LoadFromConfigFile(const std::string& fileName, const String& defaultUnitSystemName) {
  std::error_code ec;
  // The error_code overload does not throw: a missing path, a folder or a failed query all answer
  // false, and the default unit system stays untouched too.
  if (!std::filesystem::is_regular_file(fileName, ec)) return false;
  const auto size = std::filesystem::file_size(fileName, ec);
  // The limit is 64 * 1048576 = 67108864 bytes; a file of exactly that size still passes. A failed
  // size query is reported with the same message.
  if (ec || size > kMaxFileBytes) throw EStavixError::CreateResFmt(1686, {FromUtf8(fileName)});
  TStavixStream s;
  s.LoadFromFile(fileName);
  // Set before the reading, so the name remains even when the load below throws; the unit system
  // is then not selected.
  SetClassFileName(FromUtf8(fileName));
  LoadStavixClassFromStream(s);
  SelectDefaultUnitSystem(defaultUnitSystemName);
  return true;
}

void TSClass_Tolvan_Config::LoadConfigFile() {
  TSClass_Tolvan_Config* config = gTolvanConfig.get();
  const TSClass_StavixConfig* main = StavixConfig();
  const TSClass_StavixConfigSystem* system = main ? main->GetConfigSystem() : nullptr;
  if (!config || !system) return;
  // The answer is dropped on purpose of the flow: with no file, the configuration simply stays as
  // created and no error is raised.
  config->LoadFromConfigFile(ToUtf8(system->TolvanConfFile()), main->TolvanDefaultUnitSystem);
}

void TSClass_Tolvan_Config::PrepareResultInputPropertiesValues(TSClass_InputPropertiesValues& values) const {
  values.PrepareFromConfig(InputProperties(), nullptr,
                           IpvPrepareOption(tipvpo_UnvisibleNotUsed) | IpvPrepareOption(tipvpo_PrepareExisting),
                           String());
  values.DisableShowUseInAnalysisName();
  values.DisableShowVariations();
  values.DisableAllowEdit();
}

const TSClass_Tolvan_Config* TolvanConfig() { return gTolvanConfig.get(); }

TSClass_Tolvan_Config* CreateTolvanConfig() {
  // The new object is complete before the assignment lets go of the previous one.
  gTolvanConfig = TS_Stavix::CreateGlobal<TSClass_Tolvan_Config>();
  return gTolvanConfig.get();
}

void FreeTolvanConfig() { gTolvanConfig.reset(); }

StavixPtr<TSClass_Tolvan_Config> ExchangeTolvanConfig(StavixPtr<TSClass_Tolvan_Config> config) {
  // The parameter is held by value, so after the swap it carries the former configuration out to
  // the caller, who then owns it; it may be null.
  std::swap(config, gTolvanConfig);
  return config;
}

void RegisterTolvanConfigStep() {
  AddSystemLibraryStep(
      TSystemLibraryStep::CalculationConfig, u"TolvanConfig.set",
      [](const String&) {
        // Creation must come first, since LoadConfigFile returns silently when the global pointer
        // is null.
        CreateTolvanConfig();
        TSClass_Tolvan_Config::LoadConfigFile();
      },
      [] { FreeTolvanConfig(); });
}

void AddTolvanConfigClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_Tolvan_Config::StaticClassInfo());
    auto& n = DictionaryNeighbourServices();
    // The hooks ask for the configuration on each call instead of capturing it, so they follow a
    // replacement and answer null before creation or after release.
    n.TolvanGroundType = []() -> const TSClass_Dictionary* {
      const TSClass_Tolvan_Config* c = TolvanConfig();
      return c ? c->DictionaryGroundType() : nullptr;
    };
    n.TolvanGroundBehaviour = []() -> const TSClass_Dictionary* {
      const TSClass_Tolvan_Config* c = TolvanConfig();
      return c ? c->DictionaryGroundBehaviour() : nullptr;
    };
  });
}

}  // namespace stavix
