#pragma once
// The footer rows of a report definition: a report has a bottom footer
// (rows after the data, ident 16 of the definition) and a top footer (rows
// before the data, ident 17). Each row is a text line or a statistic of the
// numeric cells of every column (count, minimum, mean, ...), for the whole
// report or per group of data lines. The rendered report inserts them
// (TS_GraphicDrawReport.h).
#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_Font;

// What a footer row shows.
enum TRepFooterLineType : uint8_t {
  trfoolt_text = 0,    // the label alone, spanning the report width
  trfoolt_count = 1,
  trfoolt_min = 2,
  trfoolt_max = 3,
  trfoolt_sum = 4,
  trfoolt_mean = 5,
  trfoolt_median = 6,
  trfoolt_stddev = 7,
  trfoolt_variance = 8,
  trfoolt_varianceCoefficient = 9,
  trfoolt_PAlpha = 10,         // at the row's probability
  trfoolt_CoefficientYg = 11,  // at the row's probability
  trfoolt_NumberX = 12         // at the row's probability
};

// One footer row: 1 FooterLineName, 2 FooterLineType, 3 Decimals,
// 4 CellJoin, 5 Font, 6 UseConfidenceInterval, 7 Probability_Alpha.
class TSClass_ReportFooterLine : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportFooterLine, TS_Stavix)
 public:
  void InitProperties() override;
  // Texts of a Cyrillic font read from 8-bit streams are decoded with code page 1251.
  void SetDefaults() override;
  // Its sort id, ": " and the label.
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return FooterLineType() == trfoolt_text ? 21 : 46; }

  // The label; for a text row the whole row text.
  String FooterLineName() const { return GetPVString(1); }
  void SetFooterLineName(const String& v) { SetPVString(1, v); }
  TRepFooterLineType FooterLineType() const { return TRepFooterLineType(GetPVByte(2)); }
  void SetFooterLineType(TRepFooterLineType v) { SetPVByte(2, uint8_t(v)); }
  // Decimals of the values; 0 means the general number format.
  uint8_t Decimals() const { return GetPVByte(3); }
  void SetDecimals(uint8_t v) { SetPVByte(3, v); }
  // Leading columns joined into the label cell; 0 means no label cell.
  uint8_t CellJoin() const { return GetPVByte(4); }
  void SetCellJoin(uint8_t v) { SetPVByte(4, v); }
  TSClass_Font* Font() const;
  bool UseConfidenceInterval() const { return GetPVBoolean(6); }
  void SetUseConfidenceInterval(bool v) { SetPVBoolean(6, v); }
  double Probability_Alpha() const { return GetPVReal(7); }
  void SetProbability_Alpha(double v) { SetPVReal(7, v); }
};

class TSClass_ReportFooterLines : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportFooterLines, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  int RowCount() const { return Count(); }
  // nullptr outside the list.
  TSClass_ReportFooterLine* Row(int index) const;
  TSClass_ReportFooterLine* AddRow(TRepFooterLineType type, const String& name);
  // Any row of a type other than text.
  bool HasStatisticLines() const;
};

// One set of footer rows: 1 FooterLines, 2 GroupRecords, 3 GroupColumn.
class TSClass_ReportFooter : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportFooter, TS_Stavix)
 public:
  void InitProperties() override;
  // "Footers" as the bottom footer (ident 16), "Headers" otherwise.
  String GetUserClassName() const override;

  TSClass_ReportFooterLines* FooterLines() const;
  // One set of rows per group of data lines instead of one for the whole report.
  bool GroupRecords() const { return GetPVBoolean(2); }
  void SetGroupRecords(bool v) { SetPVBoolean(2, v); }
  // The column whose text forms the groups.
  int16_t GroupColumn() const { return GetPVInt16(3); }
  void SetGroupColumn(int16_t v) { SetPVInt16(3, v); }
};

void AddReportFooterClasses();

}  // namespace stavix
