#pragma once
// The grain-size report kinds: the table settings a report definition keeps
// for the hydrometer readings, the sieve analysis and the pre-sieving, and
// the free text of a summary, and the operations that append those tables
// of a sample's grain-size analysis to a rendered report.
#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_Font;
class TSClass_GraphicDrawReport;
class TSClass_GraphicSign;
class TSClass_GrainMain;
class TSClass_StavixObject;

// The hydrometer table: 1 Font, 2 Decimals (of the grain diameters,
// default 2), 3 BasicCellWide (default 193), 4 DrawHeader (default 1),
// 5-12 Row1-Row8 (header texts), 13 BackGround (header fill), 14 FontHeader.
class TSClass_ReportGrainConfigA : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportGrainConfigA, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 290; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_Font* Font() const;
  uint8_t Decimals() const { return GetPVByte(2); }
  void SetDecimals(uint8_t v) { SetPVByte(2, v); }
  uint16_t BasicCellWide() const { return GetPVWord16(3); }
  void SetBasicCellWide(uint16_t v) { SetPVWord16(3, v); }
  uint8_t DrawHeader() const { return GetPVByte(4); }
  void SetDrawHeader(uint8_t v) { SetPVByte(4, v); }
  // Header text 1 to 8.
  String Row(int index) const { return GetPVString(uint8_t(4 + index)); }
  void SetRow(int index, const String& v) { SetPVString(uint8_t(4 + index), v); }
  TSClass_GraphicSign* BackGround() const;
  TSClass_Font* FontHeader() const;
};

// The sieve and the pre-sieving table: 1 Font, 2 BasicCellWide (default
// 190), 3 DrawHeader (default 1), 4-7 Row1-Row4, 8 BackGround, 9 FontHeader,
// 10 Row5.
class TSClass_ReportGrainConfigF : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportGrainConfigF, TS_Stavix)
 public:
  void InitProperties() override;
  // "Presieve" as the pre-sieving settings (child 18), else "Sieve analysis".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 288; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_Font* Font() const;
  uint16_t BasicCellWide() const { return GetPVWord16(2); }
  void SetBasicCellWide(uint16_t v) { SetPVWord16(2, v); }
  uint8_t DrawHeader() const { return GetPVByte(3); }
  void SetDrawHeader(uint8_t v) { SetPVByte(3, v); }
  // Header text 1 to 5.
  String Row(int index) const { return GetPVString(RowIdent(index)); }
  void SetRow(int index, const String& v) { SetPVString(RowIdent(index), v); }
  TSClass_GraphicSign* BackGround() const;
  TSClass_Font* FontHeader() const;

 private:
  static uint8_t RowIdent(int index) { return uint8_t(index == 5 ? 10 : 3 + index); }
};

// The summary: 1 Font, 2 Params (the text with the grain macros), 3 Wide
// (of its single cell, default 350).
class TSClass_ReportGrainConfigMain : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportGrainConfigMain, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 307; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_Font* Font() const;
  String Params() const { return GetPVString(2); }
  void SetParams(const String& v) { SetPVString(2, v); }
  uint32_t Wide() const { return GetPVWord32(3); }
  void SetWide(uint32_t v) { SetPVWord32(3, v); }
};

// The tables themselves are operations of the rendered report
// (TSClass_GraphicDrawReport::AddToGrain...Report, defined in TS_GrainReport.cpp).

// Registers the grain-size classes of the area: the analysis with its
// calculations and add-ons, the reader of stored analyses, and these settings.
void AddGrainReportClasses();

}  // namespace stavix
