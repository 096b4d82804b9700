#pragma once
// A small calculation-module configuration built in code, for the tests of
// the calculation area: properties of every kind (one numeric property with
// definitions for two units), units and unit systems (the built-in default
// among them), two analyses of which one builds on the other, each with a
// model and norms (one of them exclusive), a foundation class with a type,
// the ground-type and ground-behaviour dictionaries, and property references
// from analyses, norms, the foundation type and the ground behaviours.
//
// ScopedCalcConfig installs it as the process-wide configuration for one
// test; WriteCalcConfigFile stores it as "TolvanConfig.set" in a folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "calculation/TS_TolvanConfig.h"
#include "core/TS_OBJ.h"

namespace stavix::calctest {

// ---- units and unit systems
inline constexpr char16_t kUnitMeter[] = u"{6A1F0C01-0000-4000-8000-000000000001}";     // "m"
inline constexpr char16_t kUnitFoot[] = u"{6A1F0C01-0000-4000-8000-000000000002}";      // "ft"
inline constexpr char16_t kUnitKiloPascal[] = u"{6A1F0C01-0000-4000-8000-000000000003}";  // "kPa"
inline constexpr char16_t kUnitNoShortName[] = u"{6A1F0C01-0000-4000-8000-000000000004}";  // long name only
// "SI": the built-in default, valid for ground masses, foundations and analyses.
inline constexpr char16_t kUnitSystemSI[] = u"{023F5472-502D-4222-B303-084E59527B23}";
// "Imperial": valid for ground masses and analyses, not for foundations.
inline constexpr char16_t kUnitSystemImperial[] = u"{6A1F0C02-0000-4000-8000-000000000002}";

// ---- input properties
// DEPTH: numeric, "m" in SI (2 decimals, valid 0..10, recommended 1..8,
// default 2.5, step 0.5, constant/list/increment allowed) and "ft" in
// Imperial (1 decimal, valid 0..33, default 8.2).
inline constexpr char16_t kPropDepth[] = u"{6A1F0C03-0000-4000-8000-000000000001}";
// COH: numeric, "kPa" in SI (1 decimal, valid 0..500, default 10).
inline constexpr char16_t kPropCohesion[] = u"{6A1F0C03-0000-4000-8000-000000000002}";
// SOIL: text pick list "Sand", "Clay", "Silt" (default "Sand", lists allowed).
inline constexpr char16_t kPropSoil[] = u"{6A1F0C03-0000-4000-8000-000000000003}";
// RESFILE: output file name "*.xml", no value allowed.
inline constexpr char16_t kPropResultFile[] = u"{6A1F0C03-0000-4000-8000-000000000004}";
// WIDTH: numeric foundation parameter, "m" in SI (2 decimals, default 1.5, automatic allowed).
inline constexpr char16_t kPropWidth[] = u"{6A1F0C03-0000-4000-8000-000000000005}";
// SECH: numeric section parameter, "m" in SI (2 decimals, default 0.5).
inline constexpr char16_t kPropSectionHeight[] = u"{6A1F0C03-0000-4000-8000-000000000006}";

// ---- analyses, models, norms
// "Bearing capacity" (XML "BearingCapacity", basic), engine "$%STAVIXROOT$bin/engine",
// version "2.1"; its refs: DEPTH, RESFILE; translation "depth1" -> "Depth".
inline constexpr char16_t kAnalyseBase[] = u"{6A1F0C04-0000-4000-8000-000000000001}";
// "Settlement" (XML "Settlement", basic), depends on kAnalyseBase; refs: DEPTH.
inline constexpr char16_t kAnalyseDependent[] = u"{6A1F0C04-0000-4000-8000-000000000002}";
// Model of the base analysis: "Standard model", XML tag "StandardModel".
inline constexpr char16_t kModelBase[] = u"{6A1F0C05-0000-4000-8000-000000000001}";
// Model of the dependent analysis: "Settlement model", XML tag "SettlementModel".
inline constexpr char16_t kModelDependent[] = u"{6A1F0C05-0000-4000-8000-000000000002}";
// Norms of kModelBase: "EC7" (default, XML "EC7"), "DIN 4017" (XML "DIN4017"),
// "Exclusive" (XML "Exclusive", exclusive for foundations, ground models and analyses).
// Each: analysis parameter DEPTH; ground model COH with behaviours "f" (SOIL)
// and "k" (COH); foundation type kFoundationTypeStrip with WIDTH and section SECH.
inline constexpr char16_t kNormEC7[] = u"{6A1F0C06-0000-4000-8000-000000000001}";
inline constexpr char16_t kNormDIN[] = u"{6A1F0C06-0000-4000-8000-000000000002}";
inline constexpr char16_t kNormExclusive[] = u"{6A1F0C06-0000-4000-8000-000000000003}";
// Norm of kModelDependent: "Settlement EC7" (default, XML "SettlementEC7").
inline constexpr char16_t kNormSettlement[] = u"{6A1F0C06-0000-4000-8000-000000000004}";

// ---- foundation classes
// "Shallow foundations" with the type "Strip footing" (XML parameter
// "FoundationType" = "Strip", with sections named "Layer sections").
inline constexpr char16_t kFoundationClassShallow[] = u"{6A1F0C07-0000-4000-8000-000000000001}";
inline constexpr char16_t kFoundationTypeStrip[] = u"{6A1F0C08-0000-4000-8000-000000000001}";

// Ground types "S" Sand, "C" Clay; ground behaviours "f" friction, "k" cohesive.
inline constexpr char16_t kConfigFileVersion[] = u"1.4.2";

// Loads the messages and registers the class tables and the calculation classes (once).
void EnsureCalcClassesRegistered();

// A fresh configuration with everything above.
StavixPtr<TSClass_Tolvan_Config> BuildCalcConfig();

// Writes the configuration as "TolvanConfig.set" into the folder (created
// when missing) and returns the file's path.
std::filesystem::path WriteCalcConfigFile(const TSClass_Tolvan_Config& config, const std::filesystem::path& folder);

// Installs BuildCalcConfig() (or the given configuration) as the
// process-wide configuration and puts the previous one back at the end.
class ScopedCalcConfig {
 public:
  ScopedCalcConfig();
  explicit ScopedCalcConfig(StavixPtr<TSClass_Tolvan_Config> config);
  ~ScopedCalcConfig();
  ScopedCalcConfig(const ScopedCalcConfig&) = delete;
  ScopedCalcConfig& operator=(const ScopedCalcConfig&) = delete;
  // The installed configuration (tests may change it before use).
  TSClass_Tolvan_Config* Config() const;

 private:
  StavixPtr<TSClass_Tolvan_Config> previous_;
};

// Bytes of a binary object stream written by hand (tests of old and damaged files).
class CalcStreamBytes {
 public:
  explicit CalcStreamBytes(bool eightBitStrings) : eightBit_(eightBitStrings) {}
  void Header(const std::string& identity, uint8_t hi, uint8_t lo);
  void Object(uint8_t ident, uint16_t classId, uint32_t itemCount);
  // A string of ASCII and Latin-1 characters given as Windows-1252 bytes.
  void String8(uint8_t ident, const std::string& cp1252);
  void Byte(uint8_t ident, uint8_t v);
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  void U16(uint16_t v);
  void U32(uint32_t v);
  bool eightBit_;
  std::vector<uint8_t> bytes_;
};

}  // namespace stavix::calctest
