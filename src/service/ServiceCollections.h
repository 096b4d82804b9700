// The collection settings the service's own classes share.
#pragma once

#include "core/TS_Collections.h"
#include "core/TS_OBJ.h"

namespace stavix {

// Every item may be added, moved and deleted; no hint, no minimum.
inline void ServiceAllButtonsCollection(TCollectionOptions& options, const TS_ClassInfo& itemClass) {
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.CollectionClass = &itemClass;
  options.HintRes = 0;
  options.MinItemCount = 0;
}

}  // namespace stavix
