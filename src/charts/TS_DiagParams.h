#pragma once
// The hydrochemical calculation behind the Piper, Durov and formation
// diagrams: 22 ion parameters read from a measurement record, the check of
// the analysis for completeness and plausibility with its text protocol,
// and the diagram coordinates and formation type of one record. The three
// chart settings classes each own one parameter list.
#include <array>
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "measurements/MesSeriesParams.h"

namespace stavix {

class TSClass_GraphicElementar;
class TSClass_FieldDefs;
class TSClass_Record;

// The number of ion parameters; parameter number k = ID + 1 runs 1 to 22.
inline constexpr int kDiagParamCount = 22;
// The value of a missing main compound.
inline constexpr double kDiagMissing = -999;

// The values and check results of the current record. Param is numbered
// 1 to 22 (index 0 is unused).
struct Datensatz {
  std::array<double, kDiagParamCount + 1> Param{};
  double TDS = 0;
  double Fehler = 0;
  int32_t Durchfuehrbarkeit = 0;
  int32_t Plausibility = 0;
};

struct Piper_Parameter {
  double x_Kation = 0, y_Kation = 0, x_Anion = 0, y_Anion = 0, x_Vierstoff = 0, y_Vierstoff = 0;
};

struct Durov_Parameter {
  double x_Kation = 0, y_Kation = 0, x_Anion = 0, y_Anion = 0;
};

struct Valjasko_Parameter {
  double x = 0, y = 0;
  int32_t Typ = 0;
  int32_t Interpretation = 0;
  int32_t Genese_typ = -1;
};

// What one data check found; the protocol is written from it. The derived
// carbonate values start at the marker -99.
struct TDiagramInfoLog {
  int32_t Hauptinhalte_vollst = 0;
  bool Nebeninhalte_vollst = true;
  String fehlend_hauptinhalte;
  String fehlend_nebeninhalte;
  // Source of hydrogen carbonate: 0 none, 1 carbonate hardness, 2 m-value,
  // 3 m- and p-value, 4 analysed.
  int32_t Karbonat_Subst = 0;
  String substituierter_Hauptinhalt;
  bool subst_Hauptinhalt_plausi = false;
  double subst_Hauptinhalt_wert = 0;
  double Ionenbilanzfehler = 0;
  bool Ionenbilanz_plausi = false;
  // Rows and columns numbered from 1 (index 0 unused).
  bool Karbonat_Subst_Plausi[4][5];
  bool Gesamthaerte_plausi = true;
  double Gesamthaerte_fehler = 0;
  // The carbonate values derived from the m- and p-values and the carbonate
  // hardness (mg/l, hydroxide in mmol/l).
  double HCO3_mp = -99, CO3_mp = -99, OH_mp = -99, HCO3_m = -99, HCO3_KH = -99;
  TDiagramInfoLog();
  bool AnyCarbonateCellFalse() const;
};

// One ion parameter: 1 ID (0 to 21), 2 ParameterName (the record field).
class TSClass_DiagParam : public TS_Stavix {
  STAVIX_CLASS(TSClass_DiagParam, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  // The layout element that handles the editor frame.
  TS_Stavix* GetFrameInfoHandler() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  int16_t ID() const { return GetPVInt16(1); }
  void SetID(int16_t v) { SetPVInt16(1, v); }
  String ParameterName() const { return GetPVString(2); }
  void SetParameterName(const String& v) { SetPVString(2, v); }

  // The value last read from a record (run-time, never stored).
  double ParamValue() const { return m_ParamValue; }
  void SetRuntimeParamValue(double v) { m_ParamValue = v; }

 private:
  double m_ParamValue = 0;
};

// The ordered list of the 22 ion parameters and the calculation of one
// record. A new or read list is completed with every missing ID.
class TSClass_DiagParams : public TS_Stavix, public IDiagParams {
  STAVIX_CLASS(TSClass_DiagParams, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_DiagParam* Item(int index) const;
  // The item with that ID; none when the list has none.
  TSClass_DiagParam* ItemByID(int id) const;

  // --- IDiagParams ---
  void SetValuesFromRecord(const TSClass_Record& ADS, const TSClass_FieldDefs& AFieldDefs) override;
  void AddProtokollHeader(const String& AValue) override;
  void CalculatePiper() override;
  void CalculateDurov() override;
  void CalculateGenese() override;
  // Feasible, and the last diagram's coordinates could be computed (a zero
  // denominator gives no point).
  bool Durchfuehrbar() const override;
  TPiperResults PiperResults() const override;
  TDurovResults DurovResults() const override;
  TDiagPoint GeneseResults() const override;

  // --- the ion balance of a measurement record (the formulas' macro) ---
  // Reads the record by the macro fields, checks it in mode APModus (0 full
  // protocol, 1 flagged lines, 2 two-line summary) and, for modes 1 and 2,
  // gives the ion balance error in percent, or -999 when it was not computed.
  void PVR_GetIonenBilanz(const TSClass_FieldDefs& AFieldDefs, const TSClass_Record& ARecord,
                          std::vector<String>* AProtokoll, double& AIBValue, int APModus);
  void PVR_CheckIonenBilanz(const TSClass_FieldDefs& AFieldDefs, const TSClass_Record& ARecord,
                            std::vector<String>* AProtokoll);

  // --- protocol and parameter list ---
  String GetProtokoll() const;
  const std::vector<String>& ProtokollLines() const { return FProtokoll; }
  void ClearProtokoll() { FProtokoll.clear(); }
  void GetUsedDatTypes(std::vector<String>& AList) const;
  double GetParamValue(int index) const;
  void SetParamValue(int index, double AValue) { (void)index, (void)AValue; }

  // --- results of the last record ---
  const Datensatz& Daten() const { return FDaten; }
  Datensatz& Daten() { return FDaten; }
  const Piper_Parameter& PiperParameter() const { return FPiperResults; }
  const Durov_Parameter& DurovParameter() const { return FDurovResults; }
  const Valjasko_Parameter& ValjaskoParameter() const { return FGeneseResults; }
  // What the last data check found.
  const TDiagramInfoLog& LastCheck() const { return FLastCheck; }

  // The data check of FDaten (also usable after filling Daten() directly).
  // Mode as for PVR_GetIonenBilanz; the protocol list may be none.
  // Answers the ion balance error in percent, or -999.
  double CheckDaten(int APModus, std::vector<String>* AProtokoll);

 private:
  void CalculateDiagram(int kind);
  Piper_Parameter FPiperResults;
  Durov_Parameter FDurovResults;
  Valjasko_Parameter FGeneseResults;
  std::vector<String> FProtokoll;
  Datensatz FDaten;
  // The values as read from the record: each diagram's check starts from them.
  std::array<double, kDiagParamCount + 1> FReadParam{};
  TDiagramInfoLog FLastCheck;
  bool FCoordinatesOK = false;
};

// The settings of the three hydrochemical chart types: 1 Params.
#define STAVIX_SDCHART_DIAGRAM_CLASS(NAME, IMAGE)                                  \
  class NAME : public TS_Stavix {                                                  \
    STAVIX_CLASS(NAME, TS_Stavix)                                                  \
   public:                                                                         \
    void InitProperties() override;                                                \
    String GetUserClassName() const override;                                      \
    int32_t GetClassImageIndex() const override { return IMAGE; }                  \
    uint16_t GetClassChangeMsg() const override { return 203; }                    \
    TSClass_DiagParams* Params() const { return GetChild<TSClass_DiagParams>(1); } \
  };
STAVIX_SDCHART_DIAGRAM_CLASS(TSClass_SDChartPiper, 136)
STAVIX_SDCHART_DIAGRAM_CLASS(TSClass_SDChartDurov, 137)
STAVIX_SDCHART_DIAGRAM_CLASS(TSClass_SDChartGenese, 138)
#undef STAVIX_SDCHART_DIAGRAM_CLASS

// The certainty of the formation diagram's interpretation from the sum of
// the ions (mmol(eq)/l) and the relative ion balance error: 1 when the error
// stays within the limit of the sum's class, else 0. A sum of exactly 5
// belongs to the first class.
int32_t ValjaskoInterpretation(double TDS, double Fehler);

// The diagram parameters of a hydrochemical chart settings object (Piper,
// Durov or formation); none for any other object.
TSClass_DiagParams* ChartDiagParams(TS_Stavix* chartSettings);

// Adds the hydrochemical classes to the class registry and gives the
// measurement formulas their ion-balance macro (once).
void AddDiagParamsClasses();

}  // namespace stavix
