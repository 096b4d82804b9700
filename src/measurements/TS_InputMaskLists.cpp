/*
 * Implements a collection whose element class is TSClass_InputMaskList; GetCollectionClassInfo
 * names that class to the collection code, and the static cast in List relies on it.
 */
#include "measurements/TS_InputMaskLists.h"

#include "core/TS_Collections.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_InputMaskLists, TS_Stavix)

void TSClass_InputMaskLists::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_InputMaskList>();
}

void TSClass_InputMaskLists::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_InputMaskList::StaticClassInfo();
}

}  // namespace stavix
