#pragma once
// The laboratory's grain-size catalogue: sieve sets and Koehn sieve sets,
// hydrometers, dispersing agents, soil identification rules, area curves and
// sets of default metering times. One process-wide configuration exists; the
// start-up step creates it and reads "GrainConf.sxk" of the configuration
// folder once, and it is only read afterwards (parallel requests reach it), so
// nothing changes it after start-up. Analyses copy the entries they use.
//
// The area-curve classes (a band of passing percentages over diameters) are
// those the charts read: charts/TS_GrainConfCurveAreas.h.
#include <cstdint>
#include <string>
#include <vector>

#include "charts/TS_GrainConfCurveAreas.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TCollectionOptions;
class TTS_ValidInfo;

// ---------------------------------------------------------------- sieve sets

// 1 FilterNumber (byte), 2 FilterDiameter (mm); sorted by diameter.
class TSClass_GrainConfFilter : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfFilter, TS_Stavix)
 public:
  void InitProperties() override;
  Variant GetSortValue() const override;
  String GetUserClassName() const override;

  uint8_t FilterNumber() const { return GetPVByte(1); }
  void SetFilterNumber(uint8_t v) { SetPVByte(1, v); }
  double FilterDiameter() const { return GetPVReal(2); }
  void SetFilterDiameter(double v) { SetPVReal(2, v); }
};

// The sieves of a set; an empty list gets one sieve.
class TSClass_GrainConfFilters : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfFilters, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;

  TSClass_GrainConfFilter* Filter(int index) const;
  TSClass_GrainConfFilter* AddFilter(uint8_t number, double diameter);
  // Removes every sieve whose diameter equals (within the floating
  // tolerance) that of the last sieve kept.
  void RemoveDuplicates();
};

// 1 FilterSetName, 2 Filters.
class TSClass_GrainConfFilterSet : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfFilterSet, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  bool ClassIsValid(TTS_ValidInfo& info) const override;

  String FilterSetName() const { return GetPVString(1); }
  void SetFilterSetName(const String& v) { SetPVString(1, v); }
  TSClass_GrainConfFilters* Filters() const { return GetChild<TSClass_GrainConfFilters>(2); }
};

// Sieve sets (child 1 of the configuration) or Koehn sieve sets (child 6).
class TSClass_GrainConfFilterSets : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfFilterSets, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;

  TSClass_GrainConfFilterSet* FilterSet(int index) const;
  TSClass_GrainConfFilterSet* AddFilterSet(const String& name);
};

// ---------------------------------------------------------------- hydrometers, dispersing agents

// 1 HeightScale, 2 Volume, 3 CrossSectionSurface, 4 HeightBody, 5 MenKorr,
// 6 AreoKorr, 7 FullKorr, 8 Name, 9 Scale, 10 Height1 (lower scale limit,
// default 0.995), 11-16 Height2..Height7, 17 Height8 (upper limit, default
// 1.03). The limits hold densities, or readings when Height8 >= 2.
class TSClass_GrainConfAreometer : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfAreometer, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  bool ClassIsValid(TTS_ValidInfo& info) const override;

  double HeightScale() const { return GetPVReal(1); }
  void SetHeightScale(double v) { SetPVReal(1, v); }
  double Volume() const { return GetPVReal(2); }
  void SetVolume(double v) { SetPVReal(2, v); }
  double CrossSectionSurface() const { return GetPVReal(3); }
  void SetCrossSectionSurface(double v) { SetPVReal(3, v); }
  double HeightBody() const { return GetPVReal(4); }
  void SetHeightBody(double v) { SetPVReal(4, v); }
  double MenKorr() const { return GetPVReal(5); }
  void SetMenKorr(double v) { SetPVReal(5, v); }
  double AreoKorr() const { return GetPVReal(6); }
  void SetAreoKorr(double v) { SetPVReal(6, v); }
  double FullKorr() const { return GetPVReal(7); }
  void SetFullKorr(double v) { SetPVReal(7, v); }
  String Name() const { return GetPVString(8); }
  void SetName(const String& v) { SetPVString(8, v); }
  double Scale() const { return GetPVReal(9); }
  void SetScale(double v) { SetPVReal(9, v); }
  double Height1() const { return GetPVReal(10); }
  void SetHeight1(double v) { SetPVReal(10, v); }
  double Height8() const { return GetPVReal(17); }
  void SetHeight8(double v) { SetPVReal(17, v); }
};

class TSClass_GrainConfAreometers : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfAreometers, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  TSClass_GrainConfAreometer* Areometer(int index) const;
  TSClass_GrainConfAreometer* AddAreometer(const String& name);
};

// 1 Name, 2 Toughness (viscosity formula over "$T$"), 3 Density (water
// density formula over "$T$").
class TSClass_GrainConfDispersion : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfDispersion, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  bool ClassIsValid(TTS_ValidInfo& info) const override;

  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  String Toughness() const { return GetPVString(2); }
  void SetToughness(const String& v) { SetPVString(2, v); }
  String Density() const { return GetPVString(3); }
  void SetDensity(const String& v) { SetPVString(3, v); }
};

class TSClass_GrainConfDispersions : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfDispersions, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  TSClass_GrainConfDispersion* Dispersion(int index) const;
  TSClass_GrainConfDispersion* AddDispersion(const String& name, const String& toughness, const String& density);
};

// The copies of the chosen hydrometer (child 1) and dispersing agent (child 2)
// that a hydrometer analysis keeps.
class TSClass_GrainAlluviumConf : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainAlluviumConf, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_GrainConfAreometer* GrainConfAreometer() const { return GetChild<TSClass_GrainConfAreometer>(1); }
  TSClass_GrainConfDispersion* GrainConfDispersion() const { return GetChild<TSClass_GrainConfDispersion>(2); }
};

// ---------------------------------------------------------------- identification rules

// 1 FromV, 2 ToV (diameters in mm), 3 Name, 4 NameShort.
class TSClass_GrainConfIdentRange : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfIdentRange, TS_Stavix)
 public:
  void InitProperties() override;

  double FromV() const { return GetPVReal(1); }
  void SetFromV(double v) { SetPVReal(1, v); }
  double ToV() const { return GetPVReal(2); }
  void SetToV(double v) { SetPVReal(2, v); }
  String Name() const { return GetPVString(3); }
  void SetName(const String& v) { SetPVString(3, v); }
  String NameShort() const { return GetPVString(4); }
  void SetNameShort(const String& v) { SetPVString(4, v); }
};

// The ranges of a rule; an empty list gets one range "T" up to 0.002 mm.
class TSClass_GrainConfIdentRanges : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfIdentRanges, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_GrainConfIdentRange* Range(int index) const;
  TSClass_GrainConfIdentRange* AddRange(double fromV, double toV, const String& name, const String& nameShort);
};

// 1 Name, 2 GrainConfIdentRanges, 3 UpperValue, 4 UpperSign, 5 LowerValue,
// 6 LowerSign (strong and weak shares in key names).
class TSClass_GrainConfIdent : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfIdent, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  bool ClassIsValid(TTS_ValidInfo& info) const override;

  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  TSClass_GrainConfIdentRanges* GrainConfIdentRanges() const { return GetChild<TSClass_GrainConfIdentRanges>(2); }
  int32_t UpperValue() const { return GetPVInt32(3); }
  void SetUpperValue(int32_t v) { SetPVInt32(3, v); }
  String UpperSign() const { return GetPVString(4); }
  void SetUpperSign(const String& v) { SetPVString(4, v); }
  int32_t LowerValue() const { return GetPVInt32(5); }
  void SetLowerValue(int32_t v) { SetPVInt32(5, v); }
  String LowerSign() const { return GetPVString(6); }
  void SetLowerSign(const String& v) { SetPVString(6, v); }
};

class TSClass_GrainConfIdents : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfIdents, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  TSClass_GrainConfIdent* Ident(int index) const;
  TSClass_GrainConfIdent* AddIdent(const String& name);
};

// ---------------------------------------------------------------- area curves

// The area-curve sets (items TSClass_GrainConfCurveAreas).
class TSClass_GrainConfCurvesAreas : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfCurvesAreas, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  TSClass_GrainConfCurveAreas* CurveAreas(int index) const;
  TSClass_GrainConfCurveAreas* AddCurveAreas(const String& name);
};

// ---------------------------------------------------------------- default metering times

// 1 Days, 2 Hours, 3 Minutes, 4 Seconds; sorted by ToDateTime.
class TSClass_GrainConfAreometerDefaultTime : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfAreometerDefaultTime, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  Variant GetSortValue() const override;

  int32_t Days() const { return GetPVInt32(1); }
  void SetDays(int32_t v) { SetPVInt32(1, v); }
  int32_t Hours() const { return GetPVInt32(2); }
  void SetHours(int32_t v) { SetPVInt32(2, v); }
  int32_t Minutes() const { return GetPVInt32(3); }
  void SetMinutes(int32_t v) { SetPVInt32(3, v); }
  int32_t Seconds() const { return GetPVInt32(4); }
  void SetSeconds(int32_t v) { SetPVInt32(4, v); }
  // Seconds + 60 Minutes + 3600 Hours + 86400 Days.
  double MakeSeconds() const;
  // MakeSeconds / 86400 (the time as a fraction of days).
  double ToDateTime() const { return MakeSeconds() / 86400.0; }
  // Edits the time from a list row: fields 0..3 days, hours, minutes,
  // seconds; hours above 23 become 23, minutes and seconds of 60 or more
  // become 59; the corrected values are written back to the row and field 4
  // (the time as fraction of days, plain decimal text) is refreshed.
  void SetFromRow(std::vector<String>& row);

  // Run-time: the time as fraction of days, set when the object is made.
  double DateTimeValue = 0;
};

// The times of a set; an empty list gets one time.
class TSClass_GrainConfAreometerDefaultTimes : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfAreometerDefaultTimes, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_GrainConfAreometerDefaultTime* Time(int index) const;
  TSClass_GrainConfAreometerDefaultTime* AddTime(int32_t days, int32_t hours, int32_t minutes, int32_t seconds);
};

// 1 Name, 2 IsDefault (byte), 3 GrainConfAreometerDefaultTimes.
class TSClass_GrainConfAreometerDefaultTimesSet : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfAreometerDefaultTimesSet, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  // The seconds of the times must not decrease (5446).
  bool ClassIsValid(TTS_ValidInfo& info) const override;

  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  uint8_t IsDefault() const { return GetPVByte(2); }
  void SetIsDefault(uint8_t v) { SetPVByte(2, v); }
  TSClass_GrainConfAreometerDefaultTimes* GrainConfAreometerDefaultTimes() const {
    return GetChild<TSClass_GrainConfAreometerDefaultTimes>(3);
  }
};

class TSClass_GrainConfAreometerDefaultTimesSets : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfAreometerDefaultTimesSets, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  // When sets exist and none is the default, the first becomes it; always valid.
  bool ClassIsValid(TTS_ValidInfo& info);
  // The check tidies what it checks, so the base's const entry point runs it
  // on the object itself.
  bool ClassIsValid(TTS_ValidInfo& info) const override {
    return const_cast<TSClass_GrainConfAreometerDefaultTimesSets*>(this)->ClassIsValid(info);
  }

  TSClass_GrainConfAreometerDefaultTimesSet* TimesSet(int index) const;
  TSClass_GrainConfAreometerDefaultTimesSet* AddTimesSet(const String& name);
  // The first set whose IsDefault is 1, or none.
  TSClass_GrainConfAreometerDefaultTimesSet* GetDefaultSet() const;
  // IsDefault becomes 1 for the set at the index and 0 for all others.
  void SetDefaultSet(int index);
};

// ---------------------------------------------------------------- the configuration

// Children: 1 FilterSets, 2 Areometers, 3 Dispersions, 4 Idents,
// 5 CurvesAreas, 6 KoehnSets, 7 AreometerDefaultTimesSets.
//
// The file is the binary object stream with this object as root, with or
// without the stream header "STAVIX-GRAINCONFIG". Files are written with
// version 1.1; files of version 1.0 (the former table entry) and 1.1 are read.
// A file without header is read with 8-bit strings and written back once
// without header, then with it.
class TSClass_GrainConfiguration : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfiguration, TS_Stavix)
 public:
  // Largest configuration file read (bytes); a larger file is refused.
  static constexpr uint64_t kMaxFileBytes = uint64_t(16) << 20;

  void InitProperties() override;
  void InitRuntimeFields() override;
  String GetUserClassName() const override;
  // The header identity for writing: "STAVIX-GRAINCONFIG" 1.1 with old
  // stream class id 0; right after a header-less file was read, the empty
  // identity once (clearing WithOutStreamVersion).
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  // Reads with the header (checked, skipped, strings as UTF-16) or without
  // (strings 8-bit; the text mode is the reading's own and ends with it,
  // also when reading fails).
  void LoadStavixClassFromStream(TStream& s) override;
  // A write without header (the one right after a header-less file was
  // read) stores the strings 8-bit, as a header-less file is read; every
  // other write is the current form.
  void WriteItem(TSWriter& w) override;
  // The header this class writes and reads.
  static TSTMIdf GrainConfigIdentifier();

  // Reads this object from the file when it exists (LoadedFromFile becomes
  // true); a missing file leaves it as it is. A file above kMaxFileBytes is
  // refused (1686); a damaged file raises the file loader's error with 60992 naming the file.
  void LoadFromConfigFile(const std::string& fileName);
  // Reads the process-wide configuration from "GrainConf.sxk" of the
  // configuration folder, once (nothing when it is already loaded from file
  // or when there is no process-wide configuration).
  static void LoadConfigFile();

  TSClass_GrainConfFilterSets* FilterSets() const { return GetChild<TSClass_GrainConfFilterSets>(1); }
  TSClass_GrainConfAreometers* Areometers() const { return GetChild<TSClass_GrainConfAreometers>(2); }
  TSClass_GrainConfDispersions* Dispersions() const { return GetChild<TSClass_GrainConfDispersions>(3); }
  TSClass_GrainConfIdents* Idents() const { return GetChild<TSClass_GrainConfIdents>(4); }
  TSClass_GrainConfCurvesAreas* CurvesAreas() const { return GetChild<TSClass_GrainConfCurvesAreas>(5); }
  TSClass_GrainConfFilterSets* KoehnSets() const { return GetChild<TSClass_GrainConfFilterSets>(6); }
  TSClass_GrainConfAreometerDefaultTimesSets* AreometerDefaultTimesSets() const {
    return GetChild<TSClass_GrainConfAreometerDefaultTimesSets>(7);
  }

  // Run-time: read from a file without stream header; read from the file.
  // Only the editing of the catalogue writes it: requests never do.
  mutable bool WithOutStreamVersion = false;
  bool LoadedFromFile = false;

 private:
  mutable bool writeHeaderless_ = false;
};

// True when the object lies inside a grain-size configuration (the class
// checks of the catalogue apply only there).
bool IsInGrainConfiguration(const TS_Stavix& object);

// The process-wide configuration: none until the start-up step creates it.
// It is only read after start-up.
const TSClass_GrainConfiguration* GrainConfiguration();
// Creates the process-wide (empty) configuration, replacing one made before.
TSClass_GrainConfiguration* CreateGrainConfiguration();
void FreeGrainConfiguration();
// Registers the start-up step of the system library that creates the
// process-wide configuration and reads its file, and frees it at stop.
void RegisterGrainConfigStep();

// Adds the configuration classes to the class registry (once).
void AddGrainConfigurationClasses();

}  // namespace stavix
