// The named lists of input-mask descriptors of the input-mask registration.
#pragma once

#include "core/TS_OBJ.h"
#include "measurements/TS_InputMaskList.h"

namespace stavix {

class TSClass_InputMaskLists : public TS_Stavix {
  STAVIX_CLASS(TSClass_InputMaskLists, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_InputMaskList* List(int i) const { return static_cast<TSClass_InputMaskList*>(ObjectAt(i)); }
};

}  // namespace stavix
