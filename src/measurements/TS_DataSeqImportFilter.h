// A data-sequence import filter: how a text file of a sounding or borehole
// log is cut into depths and series (depth column, first data line, decimal
// delimiter, reduction and the series with their names and decimals).
#pragma once

#include <memory>

#include "measurements/TS_DataSeqImportSeries.h"
#include "objects/TS_DataSeqImportFilterIntf.h"

namespace stavix {

class TSClass_DataSeqImportFilter : public TS_Stavix, public IDataSeqImportFilter {
  STAVIX_CLASS(TSClass_DataSeqImportFilter, TS_Stavix)
 public:
  void InitProperties() override;
  // Resets the run-time fields.
  void SetDefaults() override { ResetRuntimeParams(); }

  // --- properties ---
  String GetDescriptor() const override { return GetPVString(1); }
  void SetDescriptor(const String& value) override { SetPVString(1, value); }
  String DisplayName() const { return GetPVString(2); }
  void SetDisplayName(const String& value) override { SetPVString(2, value); }
  uint32_t Options() const { return GetPVWord32(3); }
  void SetOptions(uint32_t value) { SetPVWord32(3, value); }
  bool GetIsUniPlot() const override { return GetPVBoolean(4); }
  void SetIsUniPlot(bool value) { SetPVBoolean(4, value); }
  int16_t GetDepthColumn() const override { return GetPVInt16(5); }
  void SetDepthColumn(int16_t value) { SetPVInt16(5, value); }
  int16_t GetDataStart() const override { return GetPVInt16(6); }
  void SetDataStart(int16_t value) { SetPVInt16(6, value); }
  String GetDecimalDelimiter() const override { return GetPVString(7); }
  void SetDecimalDelimiter(const String& value) override { SetPVString(7, value); }
  int16_t Reduction() const { return GetPVInt16(8); }
  void SetReduction(int16_t value) { SetPVInt16(8, value); }
  TSClass_DataSeqImportSeries* GetImportSeries() const { return GetChild<TSClass_DataSeqImportSeries>(9); }

  char16_t GetDecimalDelimiterC() const override;

  // --- series ---
  int32_t GetSeriesCount() const override;
  // Appends series up to the count; a count that is not negative also frees
  // series from the end down to it.
  void SetSeriesCount(int32_t value) override;
  IDataSeqImportSerie* GetSerie(int32_t index) override { return Serie(index); }
  TSClass_DataSeqImportSerie* Serie(int32_t index) const;
  // Empty, 0 or nothing when there is no series at the index.
  String GetSeriesName(int32_t index) const;
  void SetSeriesName(int32_t index, const String& value);
  uint8_t GetSeriesDecimals(int32_t index) const;
  void SetSeriesDecimals(int32_t index, uint8_t value);
  void SetAllSeriesDecimals(uint8_t value);

  // --- operations ---
  // The run-time fields of the filter and its series; RostBaseLine stays.
  void ResetRuntimeParams();
  void ResetReduction() override;
  void PrepareBasicUniplot() override;
  // Splits each series name at its first comma into the name and the
  // parameter description; equal names (ignoring case) are numbered
  // " (1)", " (2)" ...
  void CheckUniplotParamDescription() override;
  std::unique_ptr<IDataSeqImportFilter> NewLocalFilter() const override;
  // The user-defined filter "SONDUSER".
  bool IsFreeFilter() const;
};

}  // namespace stavix
