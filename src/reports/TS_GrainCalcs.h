#pragma once
// The derived values of one grain-size distribution curve (cumulative
// passing in percent over grain diameter in mm): the characteristic
// diameters, the uniformity and curvature coefficients, five estimates of
// the hydraulic conductivity with their validity texts, the fraction key
// number, the soil group and the soil key name, and Fg. All results are
// texts, substituted into legend and report texts through the grain macros
// ("$%GRAIN_U$" ...).
//
// The object is the child GrainCalcs of a grain-size analysis, which fills
// the curve values before each use. Every step works on its own transient
// copy of the curve made integral (scaled by 10^Quality), so a lookup never
// changes the stored values.
#include <cstdint>
#include <vector>

#include "charts/TS_GrainMacros.h"
#include "core/TS_OBJ.h"
#include "graphics/TS_PolyPoints.h"

namespace stavix {

class IMesLegendMacros;
class TSClass_GrainChartSetup;

// A group of grain macros with its caption message.
struct TGrainMacroGroup {
  uint16_t CaptionMsg;
  std::vector<TGrainMacro> Macros;
};

// The grain parameter groups offered for the text of a grain-size summary
// report: calculated parameters, pre-sieving, sieving, hydrometer, add-on.
const std::vector<TGrainMacroGroup>& GrainReportParameterGroups();

// Replaces every "$" + macro + "$" in the text, ignoring the case of letters.
String ReplaceGrainMacro(const String& text, StringView macro, const String& value);

// Number forms of the grain macros with the process's decimal separator.
// "0.0000", "0.00", "0.##" and "0.000E-00" (three decimals, an exponent of
// at least two digits, signed only when negative).
String GrainFormatFixed(double value, int decimals);
String GrainFormatUpTo2(double value);
String GrainFormatExp(double value);

class TSClass_GrainCalcs : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainCalcs, TS_Stavix)
 public:
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;

  // --- curve values ---
  void AddValue(double Diameter, double Pass);
  void ClearValues();
  TSClass_PolyPoints* Values() const { return m_Values.get(); }

  // --- results ---
  // Computes every result text from the curve: the setup gives Quality and
  // StorageTypeBeyer (defaults 6 and 1 without one).
  void CalculateGrainParams(TStavixPolyCurveType PolyCurveType, int32_t SplineQuality,
                            const TSClass_GrainChartSetup* AGrainSetup);
  // Runs CalculateGrainParams with the setup's curve settings, then replaces
  // the grain macros in the run-time legend text of every legend macro item.
  void CalculateLegendMacros(IMesLegendMacros& LegendMacros, const TSClass_GrainChartSetup* AGrainSetup);
  // The same over plain texts.
  void CalculateLegendMacroTexts(std::vector<String>& texts, const TSClass_GrainChartSetup* AGrainSetup);
  // The text with the grain macros replaced after CalculateGrainParams.
  String GetReportparams(const String& AString, const TSClass_GrainChartSetup* GrainSetup);
  // Replaces the calculated grain macros in the text with the current results.
  String ReplaceResultMacros(const String& text) const;

  double CalcFg(uint8_t AQuality, int32_t SplineQuality, int32_t Interpol) const;
  // The soil key name from an identification rule (TSClass_GrainConfIdent:
  // 2 ranges of 1 FromV, 2 ToV, 4 NameShort; 3 UpperValue, 4 UpperSign,
  // 5 LowerValue, 6 LowerSign).
  String CalcKeyName(const TS_Stavix& ConfIdent, uint8_t AQuality, int32_t SplineQuality, int32_t Interpol) const;
  // The soil group after DIN 18196; AFlow and ARoll are the liquid and the
  // plastic limit in percent.
  String CalcDIN18196(uint8_t AQuality, int32_t SplineQuality, int32_t Interpol, double AFlow, double ARoll) const;

  String m_KeyNumber;
  String m_U;
  String m_C;
  String m_Hazen;
  String m_Seelheim;
  String m_Beyer;
  String m_BeyerLagerung;
  String m_USBR;
  String m_d10, m_d30, m_d50, m_d60, m_d90;

 private:
  StavixPtr<TSClass_PolyPoints> m_Values;
};

void AddGrainCalcsClasses();

}  // namespace stavix
