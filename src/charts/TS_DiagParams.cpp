/*
 * Checks a water analysis and derives the points of three ion diagrams from it.
 * SetValuesFromRecord reads the values through the fields named by the list's items, and
 * CalculatePiper, CalculateDurov or CalculateGenese then compute one diagram; PVR_GetIonenBilanz
 * reads fixed field names and gives only the ion balance. Both ways run RunDataCheck, which fills
 * gaps and converts FDaten in place from mg/l into equivalents. FReadParam therefore keeps the
 * values as read, and each diagram starts from that copy. Coordinates are valid only while
 * Durchfuehrbar answers true.
 */
#include "charts/TS_DiagParams.h"

#include <cmath>
#include <numbers>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "measurements/TS_MacroParser.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_GraphicElementar.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DiagParam, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DiagParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartPiper, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartDurov, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartGenese, TS_Stavix)

namespace {

// One ion parameter: its display name (a literal, or a message when not 0),
// the default field of the chart path, the field of the macro path with its
// unit flag, the name in the protocol's lists and the factor from mg/l into
// mmol(eq)/l.
struct TChartParam {
  int ID;
  uint16_t SI_Res;
  const char16_t* SI_Name;
  const char16_t* StavixParamName;
  const char16_t* MacroField;
  bool MacroConvert;
  const char16_t* ProtocolName;
  double Factor;
};

// The position of a row must equal its ID, because names and factors are looked up by index.
// Datensatz::Param counts from 1, so parameter k belongs to row k - 1. From the fifteenth row on
// the factor is 0 and unused, as the conversion ends at PO4.
constexpr TChartParam kDiagParams[kDiagParamCount] = {
    {0, 0, u"Ca", u"WAS:CA", u"CA", true, u"Ca", 0.0499},
    {1, 0, u"Mg", u"WAS:MG", u"MG", true, u"Mg", 0.0822},
    {2, 0, u"Na", u"WAS:NA", u"NA", true, u"Na", 0.0435},
    {3, 0, u"K", u"WAS:K", u"K", true, u"K", 0.0256},
    {4, 0, u"HCO3", u"WAS:HCO3", u"HCO3", true, u"HCO3", 0.0164},
    {5, 0, u"CO3", u"WAS:CO3", u"CO3", true, u"CO3", 0.0333},
    {6, 0, u"Cl", u"WAS:CL", u"CL", true, u"Cl", 0.0282},
    {7, 0, u"SO4", u"WAS:SO4", u"SO4", true, u"SO4", 0.0208},
    {8, 0, u"Fe", u"WAS:FE_G", u"FE_G", true, u"Fe", 0.0358},
    {9, 0, u"Mn", u"WAS:MN", u"MN", true, u"Mn", 0.0364},
    {10, 0, u"NH4", u"WAS:NH4", u"NH4", true, u"NH4", 0.0554},
    {11, 0, u"NO3", u"WAS:NO3", u"NO3", true, u"NO3", 0.0161},
    {12, 0, u"NO2", u"WAS:NO2", u"NO2", true, u"NO2", 0.0217},
    {13, 0, u"PO4", u"WAS:PO4", u"PO4_O", true, u"PO4(o)", 0.0316},
    {14, 3379, u"", u"WAS:AR", u"AR", false, u"Abdampfr\u00fcckst.", 0},
    {15, 3380, u"", u"WAS:PH", u"PH", false, u"pH", 0},
    {16, 3381, u"", u"WAS:MWERT", u"MWERT", false, u"m-Wert", 0},
    {17, 3382, u"", u"WAS:PWERT", u"PWERT", false, u"p-Wert", 0},
    {18, 3383, u"", u"WAS:KH", u"KH", false, u"\u00b0KH", 0},
    {19, 3384, u"", u"WAS:GH", u"GH", false, u"\u00b0GH", 0},
    {20, 3385, u"", u"WAS:CSV_MN", u"CSV_MN", false, u"CSV", 0},
    {21, 3386, u"", u"WAS:LEITF", u"LEITF", false, u"el. Leitf.", 0},
};

// Substitute fields of the macro path, tried in this order when the
// parameter is exactly 0.
struct TFieldSubst {
  // The parameter number counted from 1, not the ID.
  int k;
  const char16_t* Field;
  double Factor;
};
// Where a parameter has several rows, the first field with a value wins, since a parameter that is
// no longer 0 is skipped.
constexpr TFieldSubst kDiagFieldSubst[] = {
    {9, u"FE_3", 1.0},     {9, u"FE_2", 1.0},       {11, u"NH4_N", 1.286},  {12, u"NO3_N", 4.429},
    {13, u"NO2_N", 3.286}, {14, u"PO4_O_P", 3.067}, {14, u"PO4_G", 1.0},    {14, u"PO4_G_P", 3.067},
};

// Parameter numbers (k = ID + 1).
enum : int {
  // The order carries meaning: loops run over kCa to kSO4 as main and kFe to kPO4 as minor
  // compounds, and within the main ones everything from kHCO3 on is an anion.
  kCa = 1, kMg, kNa, kK, kHCO3, kCO3, kCl, kSO4, kFe, kMn, kNH4, kNO3, kNO2, kPO4,
  kAR, kPH, kMWert, kPWert, kKH, kGH, kCSV, kLeitf
};

// A derived carbonate value still equal to this was not computed and is passed over when gaps are
// filled.
constexpr double kCarbonateMarker = -99;
constexpr double kMissingMinor = 1E-05;
const double kCos30 = std::cos(std::numbers::pi / 6);
const double kCos60 = 0.5;
const double kSin60 = std::sin(std::numbers::pi / 3);

double Factor(int k) { return kDiagParams[k - 1].Factor; }
String ProtocolName(int k) { return kDiagParams[k - 1].ProtocolName; }

// Equal within the resolution of the reals.
bool DiagNearlyEqual(double a, double b) {
  // The tolerance follows the smaller amount but does not fall below 1e-12: about 1e-9 near 1000,
  // and still 1e-12 when one side is 0.
  return std::fabs(a - b) <= std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
}

// A detection limit written as a negative value counts as its amount; a
// value between -100 and -50 as nothing. Other values stay (-999 marks an
// unusable value).
double Normalise(double x) {
  // Examples: -0.5 becomes 0.5 and -99 becomes 0. The limits -50 and -100 themselves pass
  // unchanged.
  if (x > -100 && x < -50) return 0;
  if (x > -50 && x < 0) return -x;
  return x;
}

String Num2(double v) { return Ext_Str::FloatToDotStrFixed(2, v); }

void AppendList(String& list, const String& name) {
  if (!list.empty()) list += u", ";
  list += name;
}

constexpr char16_t kLineBreak[] = u"\r\n";

String M(uint16_t id) { return GetMessage(id); }

// The anion and cation sums of the converted values (step 5 of the check).
double AnionSum(const Datensatz& d) {
  const auto& P = d.Param;
  return P[kHCO3] + P[kCO3] + P[kCl] + P[kSO4] + P[kNO3] + P[kNO2] + P[kPO4];
}
double CationSum(const Datensatz& d, bool pHPresent) {
  const auto& P = d.Param;
  // Without the guard a missing pH of 0 would add 10^0 = 1 to the cations.
  const double h = pHPresent ? std::pow(10.0, -P[kPH]) : 0.0;
  return P[kCa] + P[kMg] + P[kNa] + P[kK] + P[kFe] + P[kMn] + P[kNH4] + h;
}

// A pH of exactly 0 counts as not measured, like the 0 of an absent field.
bool PHPresent(double pH) { return pH > 0 && pH <= 14; }

bool Finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// ----------------------------------------------------------------------------- the data check

struct TCheckProtocol {
  int Mode;
  std::vector<String>* Lines;
  void Add(const String& flag, const String& text) {
    if (!Lines) return;
    // Only mode 1 puts the flag before the text, parted by a tab. Without a list of lines the
    // output is dropped.
    Lines->push_back(Mode == 1 ? flag + u"\t" + text : text);
  }
  void AddPlain(const String& text) {
    if (Lines) Lines->push_back(text);
  }
  // Mode 2: the summary lines 1 (not analysed) and 2 (estimated).
  void Summary(int line, uint16_t head, const String& list) {
    // Works only on the two lines that mode 2 reserves at the start of the protocol.
    if (!Lines || Lines->size() < 2) return;
    String& l = (*Lines)[size_t(line - 1)];
    // The first list gets the heading, later ones are joined to it: "Ca" followed by "Fe, Mn"
    // gives the heading and "Ca,Fe, Mn".
    l = l.empty() ? M(head) + u" " + list : l + u"," + list;
  }
};

// Changes D in place: gaps are filled and the ions converted, so it must run once per set of
// values. The steps build on each other: carbonate values have to be derived before completeness
// is judged, and the estimate needs converted values. Answers the balance error in percent, or
// kDiagMissing where there is none.
double RunDataCheck(Datensatz& D, TDiagramInfoLog& log, int mode, std::vector<String>* protocol) {
  auto& P = D.Param;
  log = TDiagramInfoLog();
  // 1. Presence.
  bool present[kDiagParamCount + 1] = {};
  // Any value but 0 counts as present, so a detection limit stored as a negative number does too.
  for (int k = 1; k <= kDiagParamCount; ++k) present[k] = P[k] != 0;
  present[kPH] = PHPresent(P[kPH]);

  // 2. Carbonate substitution and consistency.
  const bool hco3Analysed = present[kHCO3], co3Analysed = present[kCO3];
  // The number ranks the source of the carbonate values: 4 analysed, 3 from m and p, 2 from m
  // alone, 1 from KH. The later tests raise it but do not lower it.
  if (hco3Analysed || co3Analysed) log.Karbonat_Subst = 4;
  const bool mpPresent = present[kMWert] && present[kPWert] && P[kPWert] > 0;
  if (mpPresent) {
    P[kMWert] = Normalise(P[kMWert]);
    P[kPWert] = Normalise(P[kPWert]);
    if (log.Karbonat_Subst != 4) log.Karbonat_Subst = 3;
    const double m = P[kMWert], p = P[kPWert];
    // p below half of m: hydrogen carbonate and carbonate together. m = 5 and p = 1 give (5 - 2) *
    // 61 = 183 and 2 * 30.03 = 60.06 mg/l.
    if (0.5 * m > p) {
      log.HCO3_mp = (m - 2 * p) * 61;
      log.CO3_mp = 2 * p * 30.03;
      log.OH_mp = 0;
    }
    // p equal to half of m leaves carbonate only; m = 2 and p = 1 give 60.06 mg/l. The comparison
    // has a tolerance because measured decimals rarely halve exactly.
    if (m > 0 && DiagNearlyEqual(p, 0.5 * m)) {
      log.HCO3_mp = 0;
      log.CO3_mp = 2 * p * 30.03;
      log.OH_mp = 0;
    }
    if (p > 0.5 * m && !DiagNearlyEqual(p, 0.5 * m)) {
      log.HCO3_mp = 0;
      log.CO3_mp = (m - p) * 2 * 30.03;
      log.OH_mp = 2 * p - m;
    }
    // p equal to m also meets the condition of the case before, so this one has to come last to
    // overwrite its results.
    if (DiagNearlyEqual(p, m)) {
      log.HCO3_mp = 0;
      log.CO3_mp = 0;
      log.OH_mp = 17 * m;
    }
  }
  const bool mOnly = present[kMWert] && (!present[kPWert] || P[kPWert] == 0);
  if (mOnly) {
    P[kMWert] = Normalise(P[kMWert]);
    // An m of 3 gives 183 mg/l of HCO3. Carbonate is not derived on this way.
    log.HCO3_m = 61 * P[kMWert];
    if (log.Karbonat_Subst < 3) log.Karbonat_Subst = 2;
  }
  if (present[kKH]) {
    P[kKH] = Normalise(P[kKH]);
    // A hardness of 10 gives 218 mg/l of HCO3.
    log.HCO3_KH = 21.8 * P[kKH];
    if (log.Karbonat_Subst < 2) log.Karbonat_Subst = 1;
  }
  auto& cell = log.Karbonat_Subst_Plausi;
  const double hco3 = P[kHCO3], co3 = P[kCO3];
  // More than 2 percent off the analysed value: 200 against 195 is 2.5 percent and counts. Used
  // only where HCO3 was analysed, so the divisor is not 0.
  auto relOff = [&](double derived) { return std::fabs(hco3 - derived) / hco3 > 0.02; };
  // Row 1 of the cells is for HCO3 and CO3 both analysed, row 2 for HCO3 alone. The columns
  // compare with HCO3 from m and p, CO3 from m and p, HCO3 from m, and KH. A cell set to false
  // means a contradiction.
  if (hco3Analysed && co3Analysed) {
    if (mpPresent && relOff(log.HCO3_mp)) cell[1][1] = false;
    if (mpPresent && std::fabs(co3 - log.CO3_mp) > 0.02) cell[1][2] = false;
    if (mOnly && relOff(log.HCO3_m)) cell[1][3] = false;
    if (present[kKH] && std::fabs(0.0164 * hco3 + 0.0333 * co3 - 0.0164 * log.HCO3_KH) > 0.02) cell[1][4] = false;
  }
  if (hco3Analysed && !co3Analysed) {
    if (mpPresent && relOff(log.HCO3_mp)) cell[2][1] = false;
    if (mOnly && relOff(log.HCO3_m)) cell[2][3] = false;
    if (present[kKH] && relOff(log.HCO3_KH)) cell[2][4] = false;
  }
  if (present[kMWert] && present[kKH] &&
      std::fabs(2.8 * P[kMWert] - P[kKH]) / (2.8 * P[kMWert]) > 0.02)
    cell[2][1] = false;
  if (!hco3Analysed) {
    // The first value that was computed is taken, in this order.
    for (double derived : {log.HCO3_mp, log.HCO3_KH, log.HCO3_m})
      if (derived != kCarbonateMarker) {
        P[kHCO3] = derived;
        break;
      }
  }
  if (!co3Analysed && log.CO3_mp != kCarbonateMarker) P[kCO3] = log.CO3_mp;
  // A derived value may be 0, as HCO3 is when p equals m; it then counts as missing in the next
  // step.
  present[kHCO3] = P[kHCO3] > 0;
  present[kCO3] = P[kCO3] > 0;

  // 3. Completeness.
  double score = 6;
  for (int k : {kCa, kMg, kNa, kK, kHCO3, kCl, kSO4}) {
    if (present[k]) {
      P[k] = Normalise(P[k]);
      continue;
    }
    // The marker has to be negative: the estimation below finds the missing compound by its sign.
    P[k] = kDiagMissing;
    AppendList(log.fehlend_hauptinhalte, ProtocolName(k));
    score -= (k == kNa || k == kK) ? 0.5 : 1;
  }
  for (int k = kFe; k <= kPO4; ++k) {
    if (present[k]) {
      P[k] = Normalise(P[k]);
      continue;
    }
    // Small enough to leave the sums practically unchanged, but not 0. It is set before the
    // conversion and multiplied by the factor like a measured value.
    P[k] = kMissingMinor;
    AppendList(log.fehlend_nebeninhalte, ProtocolName(k));
  }
  // A score of 5.5 (exactly one of Na and K missing) is treated like one
  // missing main compound: level 1, the missing one estimated.
  int level = score < 5 ? 0 : score < 6 ? 1 : 2;
  // The log keeps the level before the estimate, D gets the one after it. The protocol needs both
  // to tell a failed estimate from an analysis that was too incomplete from the start.
  log.Hauptinhalte_vollst = level;
  log.Nebeninhalte_vollst = log.fehlend_nebeninhalte.empty();

  // 4. Conversion into mmol(eq)/l.
  for (int k = kCa; k <= kPO4; ++k)
    if (P[k] != kDiagMissing) P[k] *= Factor(k);

  // 5. Estimation of the one missing main compound.
  if (level == 1) {
    const bool bothAlkalis = !present[kNa] && !present[kK];
    for (int k = kCa; k <= kSO4; ++k) {
      if (P[k] >= 0) continue;
      // Set to 0 before summing, as the marker would otherwise enter the sum that the estimate is
      // taken from.
      P[k] = 0;
      // With both alkalis missing the estimate stored under Na stands for the two together. K
      // becomes 0, so the loop passes it by afterwards.
      if (k == kNa && !present[kK]) P[kK] = 0;
      const double A = AnionSum(D), C = CationSum(D, present[kPH]);
      // The charges of both sides must balance, so the missing ion is the difference: anions of 5
      // and cations of 3.2 without Na give 1.8 for Na.
      const double estimate = k >= kHCO3 ? C - A : A - C;
      P[k] = estimate;
      log.subst_Hauptinhalt_plausi = true;
      log.subst_Hauptinhalt_wert = estimate;
      log.substituierter_Hauptinhalt = bothAlkalis && k == kNa ? M(8134) : ProtocolName(k);
      // A negative amount cannot exist: the known ions already contradict each other. The compound
      // is marked missing again and the diagrams are ruled out.
      if (estimate < 0) {
        P[k] = kDiagMissing;
        level = 0;
        log.subst_Hauptinhalt_plausi = false;
      }
    }
  }
  D.Durchfuehrbarkeit = level;

  // 6. Total hardness against Ca and Mg.
  if (P[kCa] > 0 && P[kMg] > 0 && P[kGH] > 0) {
    // 2.8 turns equivalents into degrees of hardness. Ca and Mg of together 5 give 14; against a
    // measured 13 that is 7.7 percent off and over the limit of 5 percent.
    const double d = ((P[kCa] + P[kMg]) * 2.8 - P[kGH]) / P[kGH];
    if (std::fabs(d) > 0.05) {
      log.Gesamthaerte_plausi = false;
      log.Gesamthaerte_fehler = d;
    }
  }

  // 7. and 8. Ion balance.
  D.Plausibility = 0;
  if (level > 0) {
    D.TDS = 0;
    // A sum of equivalents, not of masses, since the values were converted above.
    for (int k = kCa; k <= kPO4; ++k) D.TDS += P[k];
    if (level == 2) {
      const double A = AnionSum(D), C = CationSum(D, present[kPH]);
      // The difference relative to the mean of both sides. Cations of 5.1 and anions of 4.9 give
      // 0.2 / 5 = 0.04, which passes below a TDS of 5 but not from 5 on.
      D.Fehler = (C - A) / (0.5 * D.TDS);
      const double limit = D.TDS < 5 ? 0.05 : 0.02;
      D.Plausibility = std::fabs(D.Fehler) < limit ? 1 : 0;
      // Nothing dissolved (every value a detection limit read as 0): no
      // balance to give.
      if (!std::isfinite(D.Fehler)) {
        D.Fehler = kDiagMissing;
        D.Plausibility = 0;
      }
    } else {
      // The estimate was chosen to close the balance, so an error computed from it would say
      // nothing about the analysis.
      D.Fehler = kDiagMissing;
    }
  } else {
    D.Fehler = kDiagMissing;
    D.TDS = kDiagMissing;
  }
  log.Ionenbilanzfehler = D.Fehler;
  log.Ionenbilanz_plausi = D.Plausibility == 1;

  // 9. The protocol.
  if (protocol) {
    TCheckProtocol out{mode, protocol};
    protocol->clear();
    // Reserves the two lines that Summary fills; either stays empty if nothing is reported for it.
    if (mode == 2) protocol->assign(2, String());
    // The level before the estimate, so a rejected estimate still reaches its own message below.
    const int logged = log.Hauptinhalte_vollst;
    const String& mainList = log.fehlend_hauptinhalte;
    if (logged <= 1) {
      if (mode == 2) out.Summary(1, 7014, mainList);
      else out.Add(M(7007), M(7006) + mainList);
    }
    if (logged == 1 && log.subst_Hauptinhalt_plausi) {
      if (mode == 2) out.Summary(2, 6984, mainList);
      else out.Add(M(7016), mainList + M(7015) + Num2(log.subst_Hauptinhalt_wert));
    } else if (logged == 1 && mode != 2) {
      out.Add(M(7018) + u" " + M(7019), M(6985) + mainList + kLineBreak + M(6986));
    }
    if (mode != 2) {
      if (logged == 2) out.Add(M(6975), M(6974));
      switch (log.Karbonat_Subst) {
        case 1: out.Add(M(6996), M(6995) + Num2(log.HCO3_KH)); break;
        case 2: out.Add(M(7000), M(6999) + Num2(log.HCO3_m)); break;
        case 3:
          out.Add(M(6998) + kLineBreak + M(6981),
                  M(6997) + Num2(log.HCO3_mp) + kLineBreak + M(6980) + Num2(log.CO3_mp));
          break;
        default: break;
      }
    }
    if (!log.Nebeninhalte_vollst) {
      if (mode == 2) out.Summary(1, 7014, log.fehlend_nebeninhalte);
      else out.Add(M(7009), M(7008) + log.fehlend_nebeninhalte);
    }
    if (mode != 2) {
      if (D.Durchfuehrbarkeit == 2) {
        out.AddPlain(M(7001) + u" " + Num2(log.Ionenbilanzfehler * 100));
        if (log.Ionenbilanz_plausi) out.Add(M(7003), M(7002));
        else out.Add(M(7005), M(7004));
      } else {
        out.Add(M(7013), M(7012));
      }
    }
    if (log.AnyCarbonateCellFalse() || !log.Gesamthaerte_plausi) {
      out.AddPlain(u"_____________________________");
      out.AddPlain(M(7027));
      out.AddPlain(u" ");
    }
    if (mode != 2) {
      // The values are converted by now; dividing by the factor gives mg/l again, the unit of the
      // derived values printed beside them.
      const String hco3Text = M(6993) + Num2(P[kHCO3] / Factor(kHCO3));
      auto cellLine = [&](uint16_t head, const String& rest) {
        if (mode == 1) out.AddPlain(M(head) + u"\t" + rest);
        else out.AddPlain(M(head) + rest);
      };
      // The two rows exclude each other as far as HCO3 is concerned, so both lead to the same
      // line.
      if (!cell[1][1] || !cell[2][1])
        cellLine(7026, kLineBreak + hco3Text + kLineBreak + M(6997) + Num2(log.HCO3_mp));
      if (!cell[1][2])
        cellLine(7022, kLineBreak + M(6978) + Num2(P[kCO3] / Factor(kCO3)) + kLineBreak + M(6980) +
                           Num2(log.CO3_mp));
      if (!cell[1][3] || !cell[2][3])
        cellLine(7025, kLineBreak + hco3Text + kLineBreak + M(6999) + Num2(log.HCO3_m));
      if (!cell[1][4] || !cell[2][4])
        cellLine(7024, kLineBreak + hco3Text + kLineBreak + M(6995) + Num2(log.HCO3_KH));
      if (!log.Gesamthaerte_plausi)
        out.Add(M(7023), M(6991) + Num2(log.Gesamthaerte_fehler * 100) + kLineBreak + M(6992));
    }
  }
  // Only a complete analysis has a balance: an error of 0.04 is answered as 4.
  return D.Durchfuehrbarkeit == 2 && D.Fehler != kDiagMissing ? log.Ionenbilanzfehler * 100 : kDiagMissing;
}

}  // namespace

// ----------------------------------------------------------------------------- info log

TDiagramInfoLog::TDiagramInfoLog() {
  // True means no contradiction found; the check only ever switches cells to false.
  for (auto& row : Karbonat_Subst_Plausi)
    for (bool& c : row) c = true;
}

bool TDiagramInfoLog::AnyCarbonateCellFalse() const {
  // Rows and columns count from 1; index 0 is not used.
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c)
      if (!Karbonat_Subst_Plausi[r][c]) return true;
  return false;
}

// ----------------------------------------------------------------------------- one parameter

void TSClass_DiagParam::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyInt16>(1);
  InitProperty<TS_PropertyString>(2);
}

void TSClass_DiagParam::InitHelpClassID() {
  // The same parameter class serves three charts, so the help topic depends on which one lies
  // above it. Under none of them the ID is left alone.
  if (GetParentClass(TSClass_SDChartPiper::StaticClassInfo())) SetHelpClassID(641);
  else if (GetParentClass(TSClass_SDChartDurov::StaticClassInfo())) SetHelpClassID(624);
  else if (GetParentClass(TSClass_SDChartGenese::StaticClassInfo())) SetHelpClassID(627);
}

TS_Stavix* TSClass_DiagParam::GetFrameInfoHandler() const { return GetParentFrameInfoHandler(*this); }
String TSClass_DiagParam::GetUserClassName() const {
  const int id = ID();
  // The ID is a stored property and may lie outside the table; such an item has an empty name.
  if (id < 0 || id >= kDiagParamCount) return String();
  const TChartParam& p = kDiagParams[id];
  return p.SI_Res ? GetMessage(p.SI_Res) : String(p.SI_Name);
}

// ----------------------------------------------------------------------------- the list

void TSClass_DiagParams::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DiagParam>();
}

void TSClass_DiagParams::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FProtokoll.clear();
  FDaten = Datensatz();
  FReadParam = FDaten.Param;
  FPiperResults = Piper_Parameter();
  FDurovResults = Durov_Parameter();
  FGeneseResults = Valjasko_Parameter();
  FCoordinatesOK = false;
}

void TSClass_DiagParams::FreeRuntimeFields() {
  inherited::FreeRuntimeFields();
  FProtokoll.clear();
}

void TSClass_DiagParams::SetDefaults() {
  inherited::SetDefaults();
  for (const TChartParam& p : kDiagParams) {
    // Adds only the IDs that are missing, so a loaded list keeps its own field names and a second
    // call changes nothing.
    if (ItemByID(p.ID)) continue;
    auto* item = static_cast<TSClass_DiagParam*>(AddClassToCollection(TSClass_DiagParam::StaticClassInfo()));
    item->SetID(int16_t(p.ID));
    item->SetParameterName(p.StavixParamName);
  }
}

String TSClass_DiagParams::GetUserClassName() const { return GetMessage(3700); }

void TSClass_DiagParams::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_DiagParam::StaticClassInfo();
  // The 22 ions are fixed: their items are edited, never added or removed.
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_hidebuttons};
  options.HintRes = 3256;
}

TSClass_DiagParam* TSClass_DiagParams::Item(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_DiagParam>() : nullptr;
}

TSClass_DiagParam* TSClass_DiagParams::ItemByID(int id) const {
  // If an ID occurs twice, the first item is answered.
  for (int i = 0; i < Count(); ++i)
    if (TSClass_DiagParam* p = Item(i); p && p->ID() == id) return p;
  return nullptr;
}

void TSClass_DiagParams::SetValuesFromRecord(const TSClass_Record& ADS, const TSClass_FieldDefs& AFieldDefs) {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_DiagParam* p = Item(i)) p->SetRuntimeParamValue(0);
  // Every item of a valid ID reads its field (a list stored with an ID twice
  // reads both; the later one counts).
  for (int i = 0; i < Count(); ++i) {
    TSClass_DiagParam* p = Item(i);
    if (!p || p->ID() < 0 || p->ID() >= kDiagParamCount) continue;
    // An empty or unknown field name gives -1, and the value becomes 0, which the check reads as
    // not measured.
    const int field = p->ParameterName().empty() ? -1 : AFieldDefs.FindFieldIndex(p->ParameterName());
    bool ok = false;
    const double v = field >= 0 ? ADS.GetValueReal(field, ok) : 0;
    // Unreadable, infinite and NaN values also become 0, so they cannot spread through the sums.
    p->SetRuntimeParamValue(ok && std::isfinite(v) ? v : 0);
  }
  FDaten = Datensatz();
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_DiagParam* p = Item(i); p && p->ID() >= 0 && p->ID() < kDiagParamCount)
      FDaten.Param[size_t(p->ID() + 1)] = p->ParamValue();
  // Keeps the values as read, because the check overwrites those in FDaten.
  FReadParam = FDaten.Param;
}

void TSClass_DiagParams::AddProtokollHeader(const String& AValue) { FProtokoll.push_back(AValue); }

double TSClass_DiagParams::CheckDaten(int APModus, std::vector<String>* AProtokoll) {
  // Works on FDaten in place. A second call on the same data would convert twice: 100 mg/l of Ca
  // becomes 4.99 and then 0.249.
  return RunDataCheck(FDaten, FLastCheck, APModus, AProtokoll);
}

void TSClass_DiagParams::CalculateDiagram(int kind) {
  // Stays false on every early return below. The coordinates of an earlier call may then still be
  // stored, but Durchfuehrbar reports them as unusable.
  FCoordinatesOK = false;
  // The check converts the values in place: each diagram starts from the
  // values read.
  FDaten = Datensatz();
  FDaten.Param = FReadParam;
  // The check clears FProtokoll first, so lines given to AddProtokollHeader before this call are
  // lost.
  CheckDaten(0, &FProtokoll);
  if (FDaten.Durchfuehrbarkeit <= 0) return;
  const auto& P = FDaten.Param;
  if (kind == 0) {
    const double pH = P[kPH];
    const double C = CationSum(FDaten, pH > 0 && pH < 14);
    const double A = P[kHCO3] + P[kCO3] + P[kCl] + P[kSO4] + P[kNO3] + P[kNO2];
    if (C == 0 || A == 0) return;
    // Shares of the cation and anion sums. Fe and Mn are counted with Ca, and NO3 and NO2 with
    // SO4; Na and K are what g and h leave over.
    const double g = (P[kCa] + P[kFe] + P[kMn]) / C, h = P[kMg] / C;
    const double m = (P[kSO4] + P[kNO3] + P[kNO2]) / A, r = P[kCl] / A;
    Piper_Parameter res;
    // 0.866 / 1.732 is one half: the share h moves the point half a side along and up by the
    // height of the triangle. g = 0.5 and h = 0.3 give x = -0.67 and y = 0.26. The 0.02 keeps the
    // triangles apart.
    res.x_Kation = -g - 0.866 * h / 1.732 - 0.02;
    res.y_Kation = 0.866 * h;
    res.x_Anion = 0.866 * m / 1.732 + r + 0.02;
    res.y_Anion = 0.866 * m;
    // The point of the upper field combines both triangles: with m = 0.2 and r = 0.5 added to the
    // shares above, x is -0.05 and y about 1.32.
    res.x_Vierstoff = (r + m - g - h) * 0.5;
    res.y_Vierstoff = kSin60 * (g + h + m + r) + 0.02;
    if (!Finite({res.x_Kation, res.y_Kation, res.x_Anion, res.y_Anion, res.x_Vierstoff, res.y_Vierstoff})) return;
    FPiperResults = res;
  } else if (kind == 1) {
    // Only these six ions enter the shares; K and the minor compounds are left out.
    const double cations = P[kMg] + P[kCa] + P[kNa], anions = P[kCl] + P[kSO4] + P[kHCO3];
    if (cations == 0 || anions == 0) return;
    const double p = P[kMg] / cations, q = P[kNa] / cations;
    const double p2 = P[kCl] / anions, q2 = P[kSO4] / anions;
    Durov_Parameter res;
    res.x_Kation = -kCos30 * p;
    res.y_Kation = kCos60 * p + q;
    res.x_Anion = kCos60 * q2 + p2;
    // The 1 lifts the anion triangle so that it meets the cation triangle at (0, 1), the corner of
    // pure Na. A point with p = 0.4 and q = 0.1 lies at about (-0.35, 0.3).
    res.y_Anion = kCos30 * q2 + 1;
    if (!Finite({res.x_Kation, res.y_Kation, res.x_Anion, res.y_Anion})) return;
    FDurovResults = res;
  } else {
    const double S1 = P[kHCO3] + P[kCO3], C2 = P[kCa] + P[kMg];
    const double Ca = P[kCa], Mg = P[kMg], Na = P[kNa], K = P[kK], Cl = P[kCl], SO4 = P[kSO4];
    Valjasko_Parameter res;
    String list;
    bool ok = true;
    // Several formations can match: in type 2, a = 0.5 and b = 0.6 match 3 and 4. The list then
    // reads "3, 4", while Genese_typ keeps the last one. The digit is built by addition, so
    // numbers must stay below 10.
    auto match = [&](int formation) {
      res.Genese_typ = formation;
      AppendList(list, String(1, char16_t(u'0' + formation)));
    };
    auto start = [&](int typ) {
      res.Typ = typ;
      res.Genese_typ = -1;
      list.clear();
    };
    // For amounts that are not negative exactly one of the four cases applies. With S1 = 3, SO4 =
    // 1 and Ca + Mg = 5 it is type 3 if Ca is 4, and type 4 if Ca is 4.5.
    if (S1 >= C2) {
      start(1);
      const double D = S1 + Cl + SO4 - Ca - Mg;
      const double a = (S1 - Ca - Mg) / D, b = SO4 / D;
      res.x = -kCos30 * a;
      res.y = kCos60 * a + b;
      // The division has already taken place; the flag makes the end of the method reject a point
      // built on a divisor of 0.
      ok = D != 0;
      if (a >= 0.5 && a <= 0.8 && b <= 0.1) match(6);
    }
    if (S1 < C2 && C2 <= S1 + SO4) {
      start(2);
      const double a = (Ca + Mg - S1) / (Cl + SO4), b = SO4 / (Cl + SO4);
      res.x = a;
      res.y = b;
      ok = Cl + SO4 != 0;
      if (a >= 0.8) match(1);
      if (a >= 0.45 && b >= 0.65 && b <= 0.85) match(2);
      if (a >= 0.15 && b >= 0.5 && b <= 0.65) match(3);
      if (b <= 0.65 && a >= 0.4 && a <= 0.6) match(4);
    }
    if (S1 + SO4 < C2 && S1 + SO4 >= Ca) {
      start(3);
      const double a = Mg / (Mg + Na + K), b = (S1 + SO4 - Ca) / (Mg + Na + K);
      res.x = a;
      res.y = b;
      ok = Mg + Na + K != 0;
      if (b >= 0.4 && a >= 0.4 && a <= 0.6) match(4);
      if (b <= 0.4 && a >= 0.4 && a <= 0.6) match(5);
    }
    if (S1 + SO4 < Ca) {
      start(4);
      const double D = Na + K + Ca + Mg - S1 - SO4;
      const double a = Mg / D, b = (Ca - S1 - SO4) / D;
      res.x = kCos60 * b + a;
      res.y = -kCos30 * b;
      ok = D != 0;
      if (b <= 0.2 && a <= 0.1) match(7);
      // Tests the coordinates on the drawing, unlike its neighbours, which test the shares a and
      // b.
      if (res.y >= -0.1 && res.x >= 0.4 && res.x <= 0.6) match(5);
      if (b <= 0.7 && a <= 0.7) match(8);
    }
    // An estimated compound leaves no balance error to judge by, so only a complete analysis can
    // be rated.
    res.Interpretation = FDaten.Durchfuehrbarkeit == 2 ? ValjaskoInterpretation(FDaten.TDS, FDaten.Fehler) : 0;
    static constexpr const char16_t* kTypeLines[] = {
        u"* Typ nach Valjasko/Rechlin : Natrium-Karbonat-Typ ",
        u"* Typ nach Valjasko/Rechlin/Schirrmeister : Sulfat-Natrium-Typ ",
        u"* Typ nach Valjasko/Rechlin/Schirrmeister : Magnesium-Sulfat-Typ",
        u"* Typ nach Valjasko/Rechlin/Schirrmeister : Chlorid-Typ"};
    if (res.Typ >= 1 && res.Typ <= 4) FProtokoll.push_back(kTypeLines[res.Typ - 1]);
    FProtokoll.push_back(res.Genese_typ >= 0 ? u"* Genese-Typ nach Rechlin : " + list
                                             : String(u"* kein markanter Genese-Typ nach Rechlin "));
    FProtokoll.push_back(res.Interpretation == 1
                             ? String(u"* Interpretationsicherheit f\u00fcr Valjasko-Diagramm und Genese-Typ vorhanden")
                             : String(u"* keine Interpretationsicherheit f\u00fcr Valjasko-Diagramm und Genese-Typ !"));
    // Comes after the protocol lines, so type and formation are logged even when the point is
    // rejected. The stored result is replaced only by a valid one.
    if (!ok || res.Typ == 0 || !Finite({res.x, res.y})) return;
    FGeneseResults = res;
  }
  FCoordinatesOK = true;
}

void TSClass_DiagParams::CalculatePiper() { CalculateDiagram(0); }
void TSClass_DiagParams::CalculateDurov() { CalculateDiagram(1); }
void TSClass_DiagParams::CalculateGenese() { CalculateDiagram(2); }

// The level alone is not enough: an analysis can pass the check and still give no point, for
// instance when a sum is 0.
bool TSClass_DiagParams::Durchfuehrbar() const { return FDaten.Durchfuehrbarkeit > 0 && FCoordinatesOK; }

TPiperResults TSClass_DiagParams::PiperResults() const {
  const Piper_Parameter& r = FPiperResults;
  return TPiperResults{{r.x_Kation, r.y_Kation}, {r.x_Anion, r.y_Anion}, {r.x_Vierstoff, r.y_Vierstoff}};
}

TDurovResults TSClass_DiagParams::DurovResults() const {
  const Durov_Parameter& r = FDurovResults;
  return TDurovResults{{r.x_Kation, r.y_Kation}, {r.x_Anion, r.y_Anion}};
}

TDiagPoint TSClass_DiagParams::GeneseResults() const { return TDiagPoint{FGeneseResults.x, FGeneseResults.y}; }

void TSClass_DiagParams::PVR_GetIonenBilanz(const TSClass_FieldDefs& AFieldDefs, const TSClass_Record& ARecord,
                                            std::vector<String>* AProtokoll, double& AIBValue, int APModus) {
  // Needs no items in the list, as the fields come from the parameter table. FDaten is
  // overwritten; the copy in FReadParam and the coordinates stay.
  FDaten = Datensatz();
  auto& P = FDaten.Param;
  auto fieldValue = [&](const char16_t* name) {
    const int field = AFieldDefs.FindFieldIndex(name);
    bool ok = false;
    const double v = field >= 0 ? ARecord.GetValueReal(field, ok) : 0;
    return ok && std::isfinite(v) ? v : 0.0;
  };
  // The unit factor of the flagged fields is 1: the fields hold mg/l.
  for (const TChartParam& p : kDiagParams) P[size_t(p.ID + 1)] = fieldValue(p.MacroField) * 1.0;
  for (const TFieldSubst& s : kDiagFieldSubst) {
    // Fills gaps only. Without NO3, an NO3_N of 10 becomes 44.29; once a row has given a value,
    // the later rows of that parameter are passed over.
    if (P[size_t(s.k)] != 0) continue;
    const double v = fieldValue(s.Field);
    if (v != 0) P[size_t(s.k)] = v * s.Factor;
  }
  const double value = CheckDaten(APModus, AProtokoll);
  // In other modes the caller's variable keeps what it held.
  if (APModus == 1 || APModus == 2) AIBValue = value;
}

void TSClass_DiagParams::PVR_CheckIonenBilanz(const TSClass_FieldDefs& AFieldDefs, const TSClass_Record& ARecord,
                                              std::vector<String>* AProtokoll) {
  double unused = 0;
  PVR_GetIonenBilanz(AFieldDefs, ARecord, AProtokoll, unused, 1);
}

String TSClass_DiagParams::GetProtokoll() const {
  String text;
  for (size_t i = 0; i < FProtokoll.size(); ++i) {
    // The break goes between lines only, so the text does not end with one.
    if (i) text += kLineBreak;
    text += FProtokoll[i];
  }
  return text;
}

void TSClass_DiagParams::GetUsedDatTypes(std::vector<String>& AList) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_DiagParam* p = Item(i);
    if (!p) continue;
    const String name = p->ParameterName();
    const size_t colon = name.find(u':');
    // The type code is the part before the colon, "WAS" in "WAS:CA". Names without a colon or
    // without text before it have none.
    if (colon == String::npos || colon == 0) continue;
    const String code = name.substr(0, colon);
    bool known = false;
    // Compares with what the caller's list already holds too, so lists of several objects can be
    // collected in one. The default parameters add a single entry.
    for (const String& s : AList) known = known || SameText(s, code);
    if (!known) AList.push_back(code);
  }
}

double TSClass_DiagParams::GetParamValue(int index) const {
  const TSClass_DiagParam* p = Item(index);
  // NaN tells an index without an item apart from a parameter whose value is 0.
  return p ? p->ParamValue() : std::nan("");
}

// ----------------------------------------------------------------------------- chart settings

#define STAVIX_SDCHART_DIAGRAM_IMPL(NAME, MSG)                          \
  void NAME::InitProperties() {                                         \
    inherited::InitProperties();                                        \
    InitStavixClass<TSClass_DiagParams>(1, 1);                          \
  }                                                                     \
  String NAME::GetUserClassName() const { return GetMessage(MSG); }
// The three charts differ only in their message number. A further chart also needs a branch in
// ChartDiagParams and an entry in AddDiagParamsClasses.
STAVIX_SDCHART_DIAGRAM_IMPL(TSClass_SDChartPiper, 6776)
STAVIX_SDCHART_DIAGRAM_IMPL(TSClass_SDChartDurov, 3737)
STAVIX_SDCHART_DIAGRAM_IMPL(TSClass_SDChartGenese, 3738)
#undef STAVIX_SDCHART_DIAGRAM_IMPL

int32_t ValjaskoInterpretation(double TDS, double Fehler) {
  if (Fehler == kDiagMissing) return 0;
  // The permitted error grows with the dissolved amount: 0.5 percent at a TDS of 4, 3 percent at
  // 12 and 5 percent above 15.
  const double limit = TDS <= 5 ? 0.005 : TDS <= 7.5 ? 0.01 : TDS <= 10 ? 0.02 : TDS <= 15 ? 0.03 : 0.05;
  return std::fabs(Fehler) <= limit ? 1 : 0;
}

TSClass_DiagParams* ChartDiagParams(TS_Stavix* chartSettings) {
  // Null is answered for null and also for an object that is none of the three charts.
  if (!chartSettings) return nullptr;
  if (auto* c = chartSettings->As<TSClass_SDChartPiper>()) return c->Params();
  if (auto* c = chartSettings->As<TSClass_SDChartDurov>()) return c->Params();
  if (auto* c = chartSettings->As<TSClass_SDChartGenese>()) return c->Params();
  return nullptr;
}

namespace {

// The measurement formulas' ion balance: a fresh parameter list per record.
double DiagParamsIonBalance(const TSClass_Record& record, const TSClass_FieldDefs& fieldDefs) {
  auto params = TS_Stavix::CreateRoot<TSClass_DiagParams>();
  double value = kDiagMissing;
  // Mode 1 is needed for the value to be handed back; the null list suppresses the protocol.
  params->PVR_GetIonenBilanz(fieldDefs, record, nullptr, value, 1);
  return value;
}

}  // namespace

void AddDiagParamsClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TS_ClassInfo* cls :
         {&TSClass_DiagParam::StaticClassInfo(), &TSClass_DiagParams::StaticClassInfo(),
          &TSClass_SDChartPiper::StaticClassInfo(), &TSClass_SDChartDurov::StaticClassInfo(),
          &TSClass_SDChartGenese::StaticClassInfo()})
      AddImplementedClass(*cls);
    // Set within the same single run as the classes, so the formulas get their ion balance once
    // the classes are registered.
    SetIonBalanceFunc(&DiagParamsIonBalance);
  });
}

}  // namespace stavix
