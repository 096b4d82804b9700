/*
 * Makes the filter list a collection of import filters: setting up the properties loads the item
 * collection, and the collection options name the filter class as item class.
 */
#include "measurements/TS_DataSeqImportFilters.h"

#include "core/TS_Collections.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqImportFilters, TS_Stavix)

void TSClass_DataSeqImportFilters::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DataSeqImportFilter>();
}

void TSClass_DataSeqImportFilters::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_DataSeqImportFilter::StaticClassInfo();
}

}  // namespace stavix
