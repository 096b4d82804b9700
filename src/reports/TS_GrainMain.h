#pragma once
// One grain-size analysis of a sample: its kind (sieve, hydrometer or
// combined), its header data, the sieve, Koehn and hydrometer analyses, a
// fine-fraction determination, the chart setup, the derived values and an
// add-on with further soil data. It is stored as class XML in the field
// "GRZRESULT" of the sample's first "G78" record; the measurement data read
// it back through the reader this unit registers.
//
// Its services: merging the sub-analyses into one grain-size curve and
// result table (GetMessVals) and filling the grain macros into legend texts
// of grain-size charts and into grain-size reports.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "measurements/MesReportInterfaces.h"
#include "reports/TS_GrainAnalyses.h"

namespace stavix {

class IMesLegendMacros;
class TSClass_GrainCalcs;
class TSClass_GrainConfCurveAreas;
class TSClass_PolyCurve;
class TSClass_Table;

// The most characters of a stored analysis's class XML that are read; a
// longer text reads as no analysis.
constexpr size_t kMaxGrainResultChars = size_t(8) * 1024 * 1024;

// How a grain-size chart shows and evaluates the analysis: 1 Ident (a copy
// of an identification rule), 2 ShowCurveAreas, 3 CurveAreas (a copy of an
// area-curve set), 5 Quality (decimals kept when the curve is made
// integral, default 6), 6 PolyCurve, 7 StorageTypeBeyer (packing of the
// Beyer estimate, default 1).
class TSClass_GrainChartSetup : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainChartSetup, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void InitHelpClassID() override { SetHelpClassID(7777); }
  int32_t GetClassImageIndex() const override { return 70; }

  TS_Stavix* Ident() const { return GetChild(1); }
  uint8_t ShowCurveAreas() const { return GetPVByte(2); }
  void SetShowCurveAreas(uint8_t v) { SetPVByte(2, v); }
  TSClass_GrainConfCurveAreas* CurveAreas() const;
  uint8_t Quality() const { return GetPVByte(5); }
  void SetQuality(uint8_t v) { SetPVByte(5, v); }
  TSClass_PolyCurve* PolyCurve() const;
  uint8_t StorageTypeBeyer() const { return GetPVByte(7); }
  void SetStorageTypeBeyer(uint8_t v) { SetPVByte(7, v); }
};

// Further soil data: 1 Bohrverfahren, 2 Entnahmewerkzeug, 3 Dg (main grain
// size, mm), 4 Fg, 5 Ds, 6 Korngrp, 7 Flow and 8 Roll (liquid and plastic
// limit, %), 9 DIN18196 (soil group).
class TSClass_GrainAddon : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainAddon, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void InitHelpClassID() override { SetHelpClassID(7782); }
  int32_t GetClassImageIndex() const override { return 379; }

  String Bohrverfahren() const { return GetPVString(1); }
  void SetBohrverfahren(const String& v) { SetPVString(1, v); }
  String Entnahmewerkzeug() const { return GetPVString(2); }
  void SetEntnahmewerkzeug(const String& v) { SetPVString(2, v); }
  double Dg() const { return GetPVReal(3); }
  void SetDg(double v) { SetPVReal(3, v); }
  double Fg() const { return GetPVReal(4); }
  void SetFg(double v) { SetPVReal(4, v); }
  double Ds() const { return GetPVReal(5); }
  void SetDs(double v) { SetPVReal(5, v); }
  String Korngrp() const { return GetPVString(6); }
  void SetKorngrp(const String& v) { SetPVString(6, v); }
  double Flow() const { return GetPVReal(7); }
  void SetFlow(double v) { SetPVReal(7, v); }
  double Roll() const { return GetPVReal(8); }
  void SetRoll(double v) { SetPVReal(8, v); }
  String DIN18196() const { return GetPVString(9); }
  void SetDIN18196(const String& v) { SetPVString(9, v); }

  // Each does nothing outside a grain-size analysis.
  // Dg = the sieve analysis's Dg when that is above 0.
  void CalcDg();
  // Fg from the analysis's cumulative curve.
  void CalcFg();
  // The soil group from the cumulative curve, Flow and Roll.
  void CalcDIN18196();

 private:
  class TSClass_GrainMain* OwnerAnalysis() const;
};

// The fine-fraction determination, made twice (stored only): 1 ProbeCase,
// 2 Case_, 3 Probe, 4 ProbeCase2, 5 Probe2, 6 Part, 7 ProbeCase_2, 8 Case_2,
// 9 Probe_2, 10 ProbeCase2_2, 11 Probe2_2, 12 Part_2, 13 PartAverage.
class TSClass_GrainPortion : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainPortion, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 294; }
};

// The analysis: 1 AnalysisType, 2 Number, 3 Person, 4 Completed,
// 5 ExtractionType, 6 ExtractionDate, 7 Rates, 8 Comment, 9 FilterAnalysis,
// 10 AlluviumAnalysis, 11 Portion, 12 PortionByte, 13 KeyNumber, 14 KeyName,
// 15 KoehnAnalysis, 16 Koehn, 17 GrainChartSetup, 18 GrainCalcs,
// 19 SoilType, 20 GrainAddon, 21 PreFilterAnalysis, 22 PreSieve.
class TSClass_GrainMain : public TS_Stavix, public IGrainMain, public IGrainAnalysisOwner {
  STAVIX_CLASS(TSClass_GrainMain, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  void BeforeTSStore() override;
  String GetUserClassName() const override;
  void InitHelpClassID() override { SetHelpClassID(7760); }
  int32_t GetClassImageIndex() const override { return 307; }

  TTrialType AnalysisType() const { return TTrialType(GetPVByte(1)); }
  void SetAnalysisType(TTrialType v) { SetPVByte(1, uint8_t(v)); }
  String Number() const { return GetPVString(2); }
  void SetNumber(const String& v) { SetPVString(2, v); }
  String Person() const { return GetPVString(3); }
  void SetPerson(const String& v) { SetPVString(3, v); }
  double Completed() const { return GetPVTDateTime(4); }
  // Kept to whole minutes.
  void SetCompleted(double v);
  String ExtractionType() const { return GetPVString(5); }
  void SetExtractionType(const String& v) { SetPVString(5, v); }
  double ExtractionDate() const { return GetPVTDateTime(6); }
  void SetExtractionDate(double v) { SetPVTDateTime(6, v); }
  String Rates() const { return GetPVString(7); }
  void SetRates(const String& v) { SetPVString(7, v); }
  String Comment() const { return GetPVString(8); }
  void SetComment(const String& v) { SetPVString(8, v); }
  TSClass_GrainFilterAnalysis* FilterAnalysis() const;
  TSClass_GrainAlluviumAnalysis* AlluviumAnalysis() const;
  TSClass_GrainPortion* Portion() const;
  uint8_t PortionByte() const { return GetPVByte(12); }
  void SetPortionByte(uint8_t v) { SetPVByte(12, v); }
  String KeyNumber() const { return GetPVString(13); }
  void SetKeyNumber(const String& v) { SetPVString(13, v); }
  String KeyName() const { return GetPVString(14); }
  void SetKeyName(const String& v) { SetPVString(14, v); }
  TSClass_GrainKoehnAnalysis* KoehnAnalysis() const;
  uint8_t Koehn() const { return GetPVByte(16); }
  void SetKoehn(uint8_t v) { SetPVByte(16, v); }
  TSClass_GrainChartSetup* GrainChartSetup() const;
  TSClass_GrainCalcs* GrainCalcs() const;
  String SoilType() const { return GetPVString(19); }
  void SetSoilType(const String& v) { SetPVString(19, v); }
  TSClass_GrainAddon* GrainAddon() const;
  TSClass_GrainFilterAnalysis* PreFilterAnalysis() const;
  bool PreSieve() const { return GetPVBoolean(22); }
  void SetPreSieve(bool v) { SetPVBoolean(22, v); }

  // Clears and refills the curve values of GrainCalcs and, with a table,
  // appends result rows (field 0 diameter, field 1 percentage, 6 decimals).
  // Summarisch: cumulative percentages from the stored values; otherwise
  // the sub-analyses are recalculated first and the rows hold the
  // percentages per fraction.
  void GetMessVals(TSClass_Table* ResultTable, bool Summarisch);
  // Replaces the analysis macros in every legend item's run-time text.
  void CalculateLegendMacros(IMesLegendMacros& LegendMacros);
  void CalculateLegendMacroTexts(std::vector<String>& texts) const;
  // The report text with every grain macro replaced.
  String CalculateReportValues(const String& AString);
  // The children shown for the analysis, by kind.
  std::vector<TS_Stavix*> TreeViewUI_ChildNodes() const;
  // Adds the nodes of those children (and theirs) under this object's node.
  void TreeViewUI_CreateChildNodes() override;

  // --- IGrainAnalysisOwner ---
  TTrialType GrainAnalysisType() const override { return AnalysisType(); }
  bool GrainPreSieve() const override { return PreSieve(); }
  bool GrainUsesKoehn() const override { return Koehn() == 1; }
  TSClass_GrainFilterAnalysis* GrainFilterAnalysis() const override { return FilterAnalysis(); }
  TSClass_GrainFilterAnalysis* GrainPreFilterAnalysis() const override { return PreFilterAnalysis(); }

  // --- IGrainMain ---
  const TS_Stavix* CurveAreas() const override;
  const TS_Stavix* PolyCurve() const override;
  void GetMessVals(TSClass_Table& resultTable, bool summation) override { GetMessVals(&resultTable, summation); }
  void CalculateGrainCalcsLegendMacros(std::vector<String>& legendTexts) override;
  void CalculateLegendMacros(std::vector<String>& legendTexts) override { CalculateLegendMacroTexts(legendTexts); }
};

// Reads a stored analysis from its class XML text; none for an empty, too
// long or unreadable text.
std::unique_ptr<IGrainMain> ReadGrainMainClassXML(const String& classXML);

// Registers the analysis classes and the reader of stored analyses (once).
void AddGrainMainClasses();

}  // namespace stavix
