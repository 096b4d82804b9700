// The data-sequence import filters, in order of creation.
#pragma once

#include "measurements/TS_DataSeqImportFilter.h"

namespace stavix {

class TSClass_DataSeqImportFilters : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqImportFilters, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  // Callers pass an index from 0 to Count() - 1. The static cast relies on the items being of the
  // class that GetCollectionClassInfo names, as AddFilter does with the class it adds.
  TSClass_DataSeqImportFilter* Filter(int i) const { return static_cast<TSClass_DataSeqImportFilter*>(At(i)); }
  TSClass_DataSeqImportFilter* AddFilter() {
    return static_cast<TSClass_DataSeqImportFilter*>(
        AddClassToCollection(TSClass_DataSeqImportFilter::StaticClassInfo()));
  }
};

}  // namespace stavix
