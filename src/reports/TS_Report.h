#pragma once
// The stored definition of one report: its kind, where its rows come from,
// its columns, its layout and its heading and footer rows, with the
// predicates and helpers the report element and the measurement-data
// calculations ask. The settings of the calculated kinds hang below it and
// are built by their class identifiers.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_Font;
class TSClass_GraphicSign;
class TSClass_Line;
class TSClass_SignOutLine;
class TSClass_StavixObject;
class TSClass_ReportCols;
class TSClass_ReportDataSource;

// Class identifiers of the children built by identifier.
namespace reportclass {
constexpr uint16_t kListComparison = 353;
constexpr uint16_t kReportStat = 357;
constexpr uint16_t kReportYearStat = 431;
constexpr uint16_t kReportLabor = 504;
constexpr uint16_t kPlausiCalculator = 664;
constexpr uint16_t kReportGrainConfigA = 716;
constexpr uint16_t kReportGrainConfigF = 725;
constexpr uint16_t kReportGrainConfigMain = 726;
constexpr uint16_t kReportFooter = 890;
constexpr uint16_t kReportColsDef = 1057;
}  // namespace reportclass

// What the definition asks of the settings of a calculated kind (list
// comparison, statistics, annual statistics, laboratory report); the
// settings classes implement it.
class IReportKindSettings {
 public:
  virtual ~IReportKindSettings() = default;
  // Appends the measurement data types the settings read.
  virtual void GetUsedDatTypes(std::vector<String>& list) const = 0;
  // Appends the database fields the settings' conditions and macros need.
  virtual void AddQueryFieldNames(std::vector<String>& list) const = 0;
  // The measurement program the settings evaluate; false when they name none.
  virtual bool GetMesProgram(String& dataType, String& programName) const = 0;
  virtual bool SetMesProgram(const String& dataType, const String& programName) = 0;
};

// Where the parameters of a statistics report or a list comparison come
// from: the measurement program of the layout element, or the user's list.
enum TParameterSourceType : uint8_t { pms_Auto = 0, pms_Manuell = 1 };

enum TGrfReportType : uint8_t { grfrp_basic = 0, grfrp_calculated = 1, grfrp_plugin = 2 };

enum TGrfCalcReportType : uint8_t {
  grfcrp_unknown = 0,
  grfcrp_ListCompare = 1,
  grfcrp_Statistic = 2,
  grfcrp_YearStatistic = 3,
  grfcrp_Labor = 4,
  grfcrp_Plausi = 5,
  grfcrp_GrainF = 6,
  grfcrp_GrainA = 7,
  grfcrp_GrainMain = 8,
  grfcrp_GrainFPre = 9
};

// How the table is framed: 1 TopMargin, 2 BottomMargin, 3 LeftMargin,
// 4 RightMargin, 5 Boundaries, 6 HorLines, 7 VerLines, 8 SinglePageContinue,
// 9 BackGround.
class TSClass_ReportLayout : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportLayout, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 27; }
  uint16_t GetClassChangeMsg() const override { return 202; }

  uint16_t TopMargin() const { return GetPVWord16(1); }
  void SetTopMargin(uint16_t v) { SetPVWord16(1, v); }
  uint16_t BottomMargin() const { return GetPVWord16(2); }
  void SetBottomMargin(uint16_t v) { SetPVWord16(2, v); }
  uint16_t LeftMargin() const { return GetPVWord16(3); }
  void SetLeftMargin(uint16_t v) { SetPVWord16(3, v); }
  uint16_t RightMargin() const { return GetPVWord16(4); }
  void SetRightMargin(uint16_t v) { SetPVWord16(4, v); }
  TSClass_Line* Boundaries() const;
  TSClass_Line* HorLines() const;
  TSClass_Line* VerLines() const;
  bool SinglePageContinue() const { return GetPVBoolean(8); }
  void SetSinglePageContinue(bool v) { SetPVBoolean(8, v); }
  TSClass_GraphicSign* BackGround() const;

  // Sets the fill sign's library (when the name is not empty) and loads it.
  void LoadSgnSymTabs(const String& signLibName);
  // Fill and lines; a grain-size summary shows only the fill and the frame.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
};

// The row of column headings: 1 DrawHeader, 2 RepeatHeader, 3 Font,
// 4 Design, 5 Lines, 6 HeaderWithoutData.
class TSClass_SReportHeader : public TS_Stavix {
  STAVIX_CLASS(TSClass_SReportHeader, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 188; }
  uint16_t GetClassChangeMsg() const override { return 202; }

  bool DrawHeader() const { return GetPVBoolean(1); }
  void SetDrawHeader(bool v) { SetPVBoolean(1, v); }
  bool RepeatHeader() const { return GetPVBoolean(2); }
  void SetRepeatHeader(bool v) { SetPVBoolean(2, v); }
  TSClass_Font* Font() const;
  TSClass_SignOutLine* Design() const;
  TSClass_Line* Lines() const;
  bool HeaderWithoutData() const { return GetPVBoolean(6); }
  void SetHeaderWithoutData(bool v) { SetPVBoolean(6, v); }

  // Sets the design's fill-sign library (when the name is not empty) and loads it.
  void LoadSgnSymTabs(const String& signLibName);
  // Font, the design's fill and outline, lines.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
};

// The report definition: 1 ReportType, 2 ReportCols, 3 ReportLayout,
// 4 ReportDataSource, 5 CalcReportType, 6 ListComparison, 7 ReportStat,
// 8 ReportYearStat, 9 PluginName, 10 ReportHeader, 11 ReportLabor,
// 12 PlausiCalculator, 13 ReportGrainConfigA, 14 ReportGrainConfigF,
// 15 ReportGrainConfigMain, 16 ReportBottomFooter, 17 ReportTopFooter,
// 18 ReportGrainConfigFPre, 19 ReportColsDef.
class TSClass_Report : public TS_Stavix {
  STAVIX_CLASS(TSClass_Report, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 70; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TGrfReportType ReportType() const { return TGrfReportType(GetPVByte(1)); }
  void SetReportType(TGrfReportType v) { SetPVByte(1, uint8_t(v)); }
  TSClass_ReportCols* ReportCols() const;
  TSClass_ReportLayout* ReportLayout() const;
  TSClass_ReportDataSource* ReportDataSource() const;
  TGrfCalcReportType CalcReportType() const { return TGrfCalcReportType(GetPVByte(5)); }
  // Also keeps a grain-size kind from drawing the heading row.
  void SetCalcReportType(TGrfCalcReportType v);
  TS_Stavix* ListComparison() const { return GetChild(6); }
  TS_Stavix* ReportStat() const { return GetChild(7); }
  TS_Stavix* ReportYearStat() const { return GetChild(8); }
  String PluginName() const { return GetPVString(9); }
  void SetPluginName(const String& v) { SetPVString(9, v); }
  TSClass_SReportHeader* ReportHeader() const;
  TS_Stavix* ReportLabor() const { return GetChild(11); }
  TS_Stavix* PlausiCalculator() const { return GetChild(12); }
  TS_Stavix* ReportGrainConfigA() const { return GetChild(13); }
  TS_Stavix* ReportGrainConfigF() const { return GetChild(14); }
  TS_Stavix* ReportGrainConfigMain() const { return GetChild(15); }
  TS_Stavix* ReportBottomFooter() const { return GetChild(16); }
  TS_Stavix* ReportTopFooter() const { return GetChild(17); }
  TS_Stavix* ReportGrainConfigFPre() const { return GetChild(18); }
  TS_Stavix* ReportColsDef() const { return GetChild(19); }

  // The data-source descriptor (empty without a data source).
  String DataSourceDesc() const;

  // --- predicates ---
  bool IsReportPlugin() const;
  bool IsCalculated() const { return ReportType() == grfrp_calculated; }
  bool IsBasic() const { return ReportType() == grfrp_basic; }
  bool IsListComparison() const;
  bool IsReportStatistic() const;
  bool IsReportGesamtStatistic() const;
  bool UseMergedMFrameStatistic() const;
  bool IsReportYearStatistic() const;
  bool IsLaborReport() const;
  bool IsLaborReportMultiAnalyses() const;
  bool IsPlausiReport() const;
  bool IsReportGrain() const;
  bool IsMessReport() const;
  bool IsBasicMessReport() const;
  bool IsReportQuery() const;
  bool CanUseLayerSelections() const;
  bool IsSVDataReport() const;
  bool IsDataSequenceReport() const;
  bool IsDataSequenceSummaryReport() const;
  bool IsDynamicMeasurementReport() const;
  bool HandleDataSequences() const;
  bool HasFooters() const;

  // --- other operations ---
  // The name behind ">DS:" of a data-sequence report, else empty.
  String GetReportDataSourceSequenceName() const;
  // As above, a text macro translated for the location object.
  String GetDataSequenceName(TSClass_StavixObject* object) const;
  void GetUsedDatTypes(std::vector<String>& list) const;
  void AddQueryFieldNames(std::vector<String>& list) const;
  bool GetMesProgram(String& dataType, String& programName, bool& withDataTypeSelection) const;
  bool SetMesProgram(const String& dataType, const String& programName);
  // False (after message 3729 to the user) when no data source is chosen.
  bool HasSelectedDataSource() const;
  // Sets every column's run-time width before a report is calculated.
  void PrepareColWide();

  // The children a kind uses, in the order the editor tree shows them.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
};

// The grain-size kinds of calculated reports.
bool IsGrainCalcReportType(TGrfCalcReportType t);

// Registers the report definition classes (columns and data sources among them).
void AddReportDefinitionClasses();

}  // namespace stavix
