// The series of a data-sequence import filter, in column order.
#pragma once

#include "measurements/TS_DataSeqImportSerie.h"

namespace stavix {

class TSClass_DataSeqImportSeries : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqImportSeries, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_DataSeqImportSerie* Serie(int i) const {
    return i >= 0 && i < Count() ? static_cast<TSClass_DataSeqImportSerie*>(At(i)) : nullptr;
  }
};

}  // namespace stavix
