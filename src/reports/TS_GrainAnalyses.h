#pragma once
// The sub-analyses of a grain-size analysis: the sieve analysis (main sieving
// and pre-sieving), the Koehn analysis and the hydrometer (sedimentation)
// analysis, each with its recalculation into cumulative and per-fraction
// passing percentages.
//
// The analyses lie inside a grain-size analysis, which they reach through
// IGrainAnalysisOwner: the analysis's kind, its pre-sieving switch, its Koehn
// switch and its sieve analyses. An analysis outside such an owner
// recalculates as a stand-alone analysis (sieves without pre-sieve factor,
// hydrometer percentages not combined).
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "reports/TS_GrainConfiguration.h"

namespace stavix {

class TCollectionOptions;
class TTS_ValidInfo;
class TSClass_GrainFilterAnalysis;

// The kind of a grain-size analysis.
enum TTrialType : uint8_t { an_Filter = 0, an_Areometer = 1, an_Combined = 2, an_None = 3 };
// The mass determination of a hydrometer analysis.
enum class TMass : uint8_t { dry = 0, wet = 1, drywet = 2, single = 3 };

// What the sub-analyses read of the grain-size analysis that owns them.
class IGrainAnalysisOwner {
 public:
  virtual ~IGrainAnalysisOwner() = default;
  virtual TTrialType GrainAnalysisType() const = 0;
  // PreSieve: the pre-sieving is used.
  virtual bool GrainPreSieve() const = 0;
  // Koehn = 1: the sedimentation part is the Koehn analysis.
  virtual bool GrainUsesKoehn() const = 0;
  // The main sieving (child 9) and the pre-sieving (child 21).
  virtual TSClass_GrainFilterAnalysis* GrainFilterAnalysis() const = 0;
  virtual TSClass_GrainFilterAnalysis* GrainPreFilterAnalysis() const = 0;
};

// The nearest owner above the object, or none.
IGrainAnalysisOwner* FindGrainAnalysisOwner(const TS_Stavix& object);

// ---------------------------------------------------------------- sieves

// One sieve of an analysis, sorted by Diameter: 1 Remainder (input mass
// retained), 2 RemainderPercent, 3 Pass (stored), 4 PassPercent, 5 Diameter
// (mm, input), 6 RemainderSum, 7 SingleRemainderPercent, 8 PassPercentAll.
class TSClass_GrainFilter : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainFilter, TS_Stavix)
 public:
  void InitProperties() override;
  Variant GetSortValue() const override;

  double Remainder() const { return GetPVReal(1); }
  void SetRemainder(double v) { SetPVReal(1, v); }
  double RemainderPercent() const { return GetPVReal(2); }
  void SetRemainderPercent(double v) { SetPVReal(2, v); }
  double Pass() const { return GetPVReal(3); }
  void SetPass(double v) { SetPVReal(3, v); }
  double PassPercent() const { return GetPVReal(4); }
  void SetPassPercent(double v) { SetPVReal(4, v); }
  double Diameter() const { return GetPVReal(5); }
  void SetDiameter(double v) { SetPVReal(5, v); }
  double RemainderSum() const { return GetPVReal(6); }
  void SetRemainderSum(double v) { SetPVReal(6, v); }
  double SingleRemainderPercent() const { return GetPVReal(7); }
  void SetSingleRemainderPercent(double v) { SetPVReal(7, v); }
  double PassPercentAll() const { return GetPVReal(8); }
  void SetPassPercentAll(double v) { SetPVReal(8, v); }
};

// The sieves, top sieve (largest opening) first; the last item is the pan.
class TSClass_GrainFilters : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainFilters, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  TSClass_GrainFilter* Filter(int index) const;
  TSClass_GrainFilter* AddFilter(double diameter, double remainder);
};

// 1 FilterSetName, 2 Filters.
class TSClass_GrainFilterSet : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainFilterSet, TS_Stavix)
 public:
  void InitProperties() override;
  String FilterSetName() const { return GetPVString(1); }
  void SetFilterSetName(const String& v) { SetPVString(1, v); }
  TSClass_GrainFilters* Filters() const { return GetChild<TSClass_GrainFilters>(2); }
};

// A sieve analysis: 1 NetWeight, 2 PortionWeight, 3 FilterSet, 4 WetWeight,
// 5 WetPercent, 6 ProbeWeight (the 100 % reference), 7 Remainder (after
// recalculation: the cumulative mass down to the pan), 8 Loss, 9
// LargestGrain (mm, default 10000).
class TSClass_GrainFilterAnalysis : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainFilterAnalysis, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(7771); }
  int32_t GetClassImageIndex() const override { return 288; }
  // "Sieve analysis" as the main sieving, else "Presieve".
  String GetUserClassName() const override;

  double NetWeight() const { return GetPVReal(1); }
  void SetNetWeight(double v) { SetPVReal(1, v); }
  double PortionWeight() const { return GetPVReal(2); }
  void SetPortionWeight(double v) { SetPVReal(2, v); }
  TSClass_GrainFilterSet* FilterSet() const { return GetChild<TSClass_GrainFilterSet>(3); }
  // The sieves of the set (none without a set).
  TSClass_GrainFilters* Filters() const;
  double WetWeight() const { return GetPVReal(4); }
  void SetWetWeight(double v) { SetPVReal(4, v); }
  double WetPercent() const { return GetPVReal(5); }
  void SetWetPercent(double v) { SetPVReal(5, v); }
  double ProbeWeight() const { return GetPVReal(6); }
  void SetProbeWeight(double v) { SetPVReal(6, v); }
  double Remainder() const { return GetPVReal(7); }
  void SetRemainder(double v) { SetPVReal(7, v); }
  double Loss() const { return GetPVReal(8); }
  void SetLoss(double v) { SetPVReal(8, v); }
  double LargestGrain() const { return GetPVReal(9); }
  void SetLargestGrain(double v) { SetPVReal(9, v); }

  // True when this is the pre-sieving of its owner.
  bool IsPreFilterAnalysis() const;
  // Recalculates the sieve values (nothing with fewer than two sieves); a
  // pre-sieving recalculates the main sieving afterwards. Never raises.
  void RecalcFilterData();
  // The main grain size Dg in mm, 0 when none. A sieve set that does not
  // step by factors of two asks the user (message 5682); without a user
  // interface the answer is no and the result 0.
  double CalcDg();
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

// A Koehn analysis: 1 NetWeight, 2 DispWeight (stored), 3 FilterSet, 4
// KoehnPercent (1 on defaults when 0).
class TSClass_GrainKoehnAnalysis : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainKoehnAnalysis, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  int32_t GetClassImageIndex() const override { return 288; }
  String GetUserClassName() const override;

  double NetWeight() const { return GetPVReal(1); }
  void SetNetWeight(double v) { SetPVReal(1, v); }
  double DispWeight() const { return GetPVReal(2); }
  void SetDispWeight(double v) { SetPVReal(2, v); }
  TSClass_GrainFilterSet* FilterSet() const { return GetChild<TSClass_GrainFilterSet>(3); }
  TSClass_GrainFilters* Filters() const;
  double KoehnPercent() const { return GetPVReal(4); }
  void SetKoehnPercent(double v) { SetPVReal(4, v); }

  // Recalculates the Koehn sieve values (nothing with fewer than two sieves).
  void Recalc();
};

// ---------------------------------------------------------------- hydrometer

// One reading: 1 R (= (density - 1) * 1000), 2 Diameter (mm, computed), 3
// Time (clock time), 4 T (suspension temperature, deg C), 5 PassPercent, 6
// TimeD (elapsed time since the start, fraction of days), 7 PassPercentAll,
// 8 SingleRemainderPercent.
class TSClass_GrainAreometer : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainAreometer, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;

  double R() const { return GetPVReal(1); }
  void SetR(double v) { SetPVReal(1, v); }
  double Diameter() const { return GetPVReal(2); }
  void SetDiameter(double v) { SetPVReal(2, v); }
  double Time() const { return GetPVTDateTime(3); }
  void SetTime(double v) { SetPVTDateTime(3, v); }
  double T() const { return GetPVReal(4); }
  void SetT(double v) { SetPVReal(4, v); }
  double PassPercent() const { return GetPVReal(5); }
  void SetPassPercent(double v) { SetPVReal(5, v); }
  double TimeD() const { return GetPVTDateTime(6); }
  void SetTimeD(double v) { SetPVTDateTime(6, v); }
  double PassPercentAll() const { return GetPVReal(7); }
  void SetPassPercentAll(double v) { SetPVReal(7, v); }
  double SingleRemainderPercent() const { return GetPVReal(8); }
  void SetSingleRemainderPercent(double v) { SetPVReal(8, v); }

  // Run-time: the density of the reading, (R + 1000) / 1000 rounded to three
  // decimals when the object is made.
  double FRho = 0;
};

// The readings in list order (at least one).
class TSClass_GrainAreometers : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainAreometers, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  TSClass_GrainAreometer* Reading(int index) const;
  TSClass_GrainAreometer* AddReading();
  // Removes every reading whose Time is 0.
  void RemoveNullAremoeters();
};

// 1 AreometerName, 2 TimeStart (time property), 3 Areometers.
class TSClass_GrainAreometerSet : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainAreometerSet, TS_Stavix)
 public:
  void InitProperties() override;
  String AreometerName() const { return GetPVString(1); }
  void SetAreometerName(const String& v) { SetPVString(1, v); }
  double TimeStart() const { return GetPVTTime(2); }
  void SetTimeStart(double v) { SetPVTTime(2, v); }
  TSClass_GrainAreometers* Areometers() const { return GetChild<TSClass_GrainAreometers>(3); }
};

// The hydrometer analysis: 1 AreometerSet, 2 AlluviumConf (copies of the
// hydrometer and the dispersing agent), 3 MassType (TMass), 4 SingleProbe,
// 5-13 weighings (stored), 14 Mu (reference mass), 15 Md (dry mass), 16
// GrainDensity, 17 StartTime (default now with minutes 0), 18 Cm (stored),
// 19 EqualDin (default true).
class TSClass_GrainAlluviumAnalysis : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainAlluviumAnalysis, TS_Stavix)
 public:
  void InitProperties() override;
  // Readings from the default metering-time set of the process-wide
  // configuration (when it was read from its file), else one empty reading;
  // a hydrometer copy with equal limits gets the scale 0.995-1.03.
  void SetDefaults() override;
  void InitHelpClassID() override { SetHelpClassID(7773); }
  int32_t GetClassImageIndex() const override { return 290; }
  String GetUserClassName() const override;

  TSClass_GrainAreometerSet* AreometerSet() const { return GetChild<TSClass_GrainAreometerSet>(1); }
  TSClass_GrainAreometers* Readings() const;
  TSClass_GrainAlluviumConf* AlluviumConf() const { return GetChild<TSClass_GrainAlluviumConf>(2); }
  TSClass_GrainConfAreometer* Areometer() const;
  TSClass_GrainConfDispersion* Dispersion() const;
  TMass MassType() const { return TMass(GetPVByte(3)); }
  void SetMassType(TMass v) { SetPVByte(3, uint8_t(v)); }
  uint8_t SingleProbe() const { return GetPVByte(4); }
  void SetSingleProbe(uint8_t v) { SetPVByte(4, v); }
  double Mu() const { return GetPVReal(14); }
  void SetMu(double v) { SetPVReal(14, v); }
  double Md() const { return GetPVReal(15); }
  void SetMd(double v) { SetPVReal(15, v); }
  double GrainDensity() const { return GetPVReal(16); }
  void SetGrainDensity(double v) { SetPVReal(16, v); }
  double StartTime() const { return GetPVTDateTime(17); }
  void SetStartTime(double v) { SetPVTDateTime(17, v); }
  double Cm() const { return GetPVReal(18); }
  void SetCm(double v) { SetPVReal(18, v); }
  bool EqualDin() const { return GetPVBoolean(19); }
  void SetEqualDin(bool v) { SetPVBoolean(19, v); }

  // Recomputes Diameter, PassPercent, PassPercentAll and
  // SingleRemainderPercent of every reading; nothing while the input is
  // incomplete. Raises 5692 for a hydrometer scale without interval.
  void ReCalc();
  // Time = TimeD + StartTime for every reading.
  void ReCalcTime();
  // Temperature correction 0.00528 T^2 - 0.03133 T - 1.48845, rounded to two
  // decimals.
  static double Ct(double T);
  // 100 / Mu * (R + Ct) when Mu is not 0, else 0.
  double CalcSquare(double ct, double R) const;
  // Grain diameter of a reading after Stokes' law (0 when the formulas of
  // the dispersing agent fail or the depth or density difference vanish).
  double CalcDiameter(const TSClass_GrainAreometer& reading) const;
  // True when the owning analysis is combined.
  bool IsCombined() const;
  // Clamps a reading to the hydrometer's scale; false when it had to clamp.
  bool CheckinputAreometerReading(TSClass_GrainAreometer& reading) const;
  bool ClassIsValid(TTS_ValidInfo& info) const override;
  // The list row of a reading: Time, elapsed time text, FRho, R, R +
  // FullKorr, Diameter, T, Ct(T), R + Ct(T), PassPercent, PassPercentAll.
  std::vector<String> ReadingRow(const TSClass_GrainAreometer& reading) const;
  // Applies the legacy scale repair to the hydrometer copy (Height8 read as
  // 8 becomes the scale 0.995-1.03).
  void RepairAreometerScale();
};

// Adds the analysis classes to the class registry (once).
void AddGrainAnalysisClasses();

}  // namespace stavix
