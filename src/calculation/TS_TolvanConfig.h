#pragma once
// The calculation-module configuration: everything the external calculation
// engine offers (input properties, analyses with models and norms,
// foundation classes and types, units and unit systems, and the ground-type
// and ground-behaviour dictionaries), read from "TolvanConfig.set" of the
// configuration folder. One process-wide instance exists: the start-up step
// creates it (after the users' configuration and the system queries, before
// the grain-size configuration), loads it once, and stop frees it. Requests
// run in parallel and only read it; nothing in the service changes or saves
// it after start-up.
#include <cstdint>
#include <string>

#include "calculation/TS_InputProperty.h"
#include "calculation/TS_TolvanDefinitions.h"
#include "calculation/TS_TolvanUnits.h"
#include "core/StavixStream.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_InputPropertiesValues;

// The unit system new objects take when the main configuration names none
// that the configuration knows.
inline constexpr char16_t kTolvanBuiltInUnitSystemGUID[] = u"{023F5472-502D-4222-B303-084E59527B23}";

// 1 InputProperties, 3 Tolvan_Analyses, 4 DictionaryGroundType,
// 5 Tolvan_FoundationClasses, 6 Tolvan_UnitConfig, 7 ConfigFileVersion,
// 8 DictionaryGroundBehaviour.
class TSClass_Tolvan_Config : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_Config, TS_Stavix)
 public:
  // A larger file is refused (1686) before it is read.
  static constexpr uint64_t kMaxFileBytes = uint64_t(64) << 20;

  void InitProperties() override;
  // Creates the foundation template, clears the stream-version state and
  // sets the built-in default unit system.
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  // Describes the two dictionaries ("$GEGTYPE", "$GEGBEHA") and prepares the
  // pre-defined foundations of the foundation types.
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 70; }
  // "STAVIX-TOLVANCONFIG" 3.3 with old stream class id 0; the empty identity
  // once right after a read found no valid header.
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  // Checks the header (4356 when missing or foreign, 1627 when newer than
  // 3.3), reads version 2 and older with 8-bit texts, newer as UTF-16; the
  // text mode is the reading's own and ends with it, also on failure.
  void LoadStavixClassFromStream(TStream& s) override;

  TSClass_InputProperties* InputProperties() const { return GetChild<TSClass_InputProperties>(1); }
  TSClass_Tolvan_Analyses* Tolvan_Analyses() const { return GetChild<TSClass_Tolvan_Analyses>(3); }
  TSClass_Dictionary* DictionaryGroundType() const;
  TSClass_Tolvan_FoundationClasses* Tolvan_FoundationClasses() const {
    return GetChild<TSClass_Tolvan_FoundationClasses>(5);
  }
  TSClass_Tolvan_UnitConfig* Tolvan_UnitConfig() const { return GetChild<TSClass_Tolvan_UnitConfig>(6); }
  String ConfigFileVersion() const { return GetPVString(7); }
  void SetConfigFileVersion(const String& v) { SetPVString(7, v); }
  TSClass_Dictionary* DictionaryGroundBehaviour() const;
  // The template of new foundations (a TSClass_TolvanO_Foundation owned by
  // the configuration); none only while the class is not registered.
  TS_Stavix* FoundationTemplate() const { return foundationTemplate_.get(); }

  // Shortcuts into the children.
  TSClass_Tolvan_Units* TolvanUnits() const;
  TSClass_Tolvan_UnitSystems* TolvanUnitSystems() const;
  TSClass_InputProperty* FindInputProperty(const String& propertyGUID) const;
  TSClass_Tolvan_Analyse* FindAnalyse(const String& analyseGUID) const;
  TSClass_Tolvan_Unit* FindUnit(const String& unitGUID) const;

  // The unit system new ground masses, foundations and executions take.
  const String& DefaultUnitSystemGUID() const { return defaultUnitSystemGUID_; }
  // Takes the GUID of the unit system whose Name equals the text ignoring
  // case, else the built-in GUID.
  void SelectDefaultUnitSystem(const String& unitSystemName);

  // Reads the file when it exists (a missing file leaves the configuration
  // as it is and answers false), then selects the default unit system by
  // name. A file above kMaxFileBytes is refused with 1686.
  bool LoadFromConfigFile(const std::string& fileName, const String& defaultUnitSystemName);
  // Loads the process-wide configuration from the main configuration's
  // "TolvanConfig.set" and its [Tolvan] DefaultUnitSystem.
  static void LoadConfigFile();

  // Prepares a value set that shows the parameters of a result object: all
  // configured properties, not-used ones invisible, existing values kept, no
  // unit system; names, variations and editing switched off.
  void PrepareResultInputPropertiesValues(TSClass_InputPropertiesValues& values) const;

  // The stream-version state of the last read.
  mutable bool WithOutStreamVersion = false;
  uint8_t LoadedVersionHi = 0, LoadedVersionLo = 0;

  // The identity this class writes and checks.
  static TSTMIdf TolvanConfigIdentifier();

 private:
  StavixPtr<TS_Stavix> foundationTemplate_;
  String defaultUnitSystemGUID_;
};

// The process-wide configuration; none until start-up created it.
const TSClass_Tolvan_Config* TolvanConfig();
// Creates the process-wide (empty) configuration, replacing one made before.
TSClass_Tolvan_Config* CreateTolvanConfig();
void FreeTolvanConfig();
// Puts a configuration in place of the process-wide one and hands back the
// one it replaces (tests; start-up uses CreateTolvanConfig). Never while
// requests run.
StavixPtr<TSClass_Tolvan_Config> ExchangeTolvanConfig(StavixPtr<TSClass_Tolvan_Config> config);
// Registers the start-up step that creates and loads the configuration and
// frees it at stop.
void RegisterTolvanConfigStep();

void AddTolvanConfigClasses();

}  // namespace stavix
