// One series of a data-sequence import filter: a column of the import file
// that becomes one data sequence, with the import's running values.
#pragma once

#include "core/TS_OBJ.h"
#include "objects/TS_DataSeqImportFilterIntf.h"

namespace stavix {

class TSClass_DataSeqImportSerie : public TS_Stavix, public IDataSeqImportSerie {
  STAVIX_CLASS(TSClass_DataSeqImportSerie, TS_Stavix)
 public:
  void InitProperties() override;
  // A new series is named "Series n", n its position in the collection from 1.
  void AfterAddCollectionItem() override;

  String GetSeriesName() const override { return GetPVString(1); }
  void SetSeriesName(const String& value) override { SetPVString(1, value); }
  uint8_t GetDecimals() const override { return GetPVByte(2); }
  void SetDecimals(uint8_t value) override { SetPVByte(2, value); }

  // Depth offset, record count and block counter 0, no table (the table is
  // not freed), no parameter description.
  void ResetRuntimeParams();
};

}  // namespace stavix
