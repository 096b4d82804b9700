/*
 * Sets up the series list as a collection and names TSClass_DataSeqImportSerie as its item class,
 * the class that Serie casts to.
 */
#include "measurements/TS_DataSeqImportSeries.h"

#include "core/TS_Collections.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqImportSeries, TS_Stavix)

void TSClass_DataSeqImportSeries::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DataSeqImportSerie>();
}

void TSClass_DataSeqImportSeries::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_DataSeqImportSerie::StaticClassInfo();
}

}  // namespace stavix
