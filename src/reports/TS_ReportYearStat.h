#pragma once
// The settings of an annual statistics report and its rendered form: for
// one measurement value over a time line, a block of four lines per
// statistical year (the twelve monthly values; the half-year and year
// values with the year's minimum and maximum and their dates). The
// measurement side computes the annual table (one record per statistical
// year and a last record for the whole period); this unit lays it out.
#include <cstdint>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "measurements/MesReportInterfaces.h"
#include "reports/TS_Report.h"  // IReportKindSettings

namespace stavix {

class TSClass_Font;
class TSClass_GraphicDrawReport;
class TSClass_GraphicElementar;
class TSClass_PreSelection;
class TSClass_Table;

// The layout of the annual table: 1 Font, 2 Decimals, 3 MinCaption,
// 4 MaxCaption, 5 Half1Caption, 6 Half2Caption, 7 BasicCellWide,
// 8 SwitchMinMax.
class TSClass_ReportYearStatConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportYearStatConfig, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 88; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_Font* Font() const;
  uint8_t Decimals() const { return GetPVByte(2); }
  void SetDecimals(uint8_t v) { SetPVByte(2, v); }
  String MinCaption() const { return GetPVString(3); }
  void SetMinCaption(const String& v) { SetPVString(3, v); }
  String MaxCaption() const { return GetPVString(4); }
  void SetMaxCaption(const String& v) { SetPVString(4, v); }
  String Half1Caption() const { return GetPVString(5); }
  void SetHalf1Caption(const String& v) { SetPVString(5, v); }
  String Half2Caption() const { return GetPVString(6); }
  void SetHalf2Caption(const String& v) { SetPVString(6, v); }
  uint16_t BasicCellWide() const { return GetPVWord16(7); }
  void SetBasicCellWide(uint16_t v) { SetPVWord16(7, v); }
  bool SwitchMinMax() const { return GetPVBoolean(8); }
  void SetSwitchMinMax(bool v) { SetPVBoolean(8, v); }
};

// The annual statistics settings, child 8 of a report definition:
// 1 Formula, 2 UserRange, 3 UserRangeStart, 4 UserRangeEnd, 5 StartMonth,
// 6 Config, 7 YearCaptionJan.
class TSClass_ReportYearStat : public TS_Stavix, public IReportYearStat, public IReportKindSettings {
  STAVIX_CLASS(TSClass_ReportYearStat, TS_Stavix)
 public:
  void InitProperties() override;
  // A StartMonth of 0 or above 12 becomes 1.
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 133; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override;

  // --- IReportYearStat ---
  String Formula() const override { return GetPVString(1); }
  uint8_t StartMonth() const override { return GetPVByte(5); }
  bool YearCaptionJan() const override { return GetPVBoolean(7); }

  void SetFormula(const String& v) { SetPVString(1, v); }
  bool UserRange() const { return GetPVBoolean(2); }
  void SetUserRange(bool v) { SetPVBoolean(2, v); }
  double UserRangeStart() const { return GetPVTDateTime(3); }
  void SetUserRangeStart(double v) { SetPVTDateTime(3, v); }
  double UserRangeEnd() const { return GetPVTDateTime(4); }
  void SetUserRangeEnd(double v) { SetPVTDateTime(4, v); }
  void SetStartMonth(uint8_t v) { SetPVByte(5, v); }
  TSClass_ReportYearStatConfig* Config() const { return GetChild<TSClass_ReportYearStatConfig>(6); }
  void SetYearCaptionJan(bool v) { SetPVBoolean(7, v); }

  // A new pre-selection (the caller owns it): with UserRange one selector
  // restricting SMPDATE to the range, otherwise none.
  StavixPtr<TSClass_PreSelection> CreatePreSelection() const;

  // --- IReportKindSettings ---
  // The data-type codes named in the formula.
  void GetUsedDatTypes(std::vector<String>& list) const override;
  void AddQueryFieldNames(std::vector<String>& list) const override { (void)list; }
  bool GetMesProgram(String& dataType, String& programName) const override;
  bool SetMesProgram(const String& dataType, const String& programName) override;
};

// The annual table's lines are written by the rendered report
// (TSClass_GraphicDrawReport::GenerateFromReportYearStat, defined in TS_ReportYearStat.cpp).

// Registers the annual statistics classes (once).
void AddReportYearStatClasses();

}  // namespace stavix
