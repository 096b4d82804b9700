// The registered input masks of the input-mask registration.
#pragma once

#include "core/TS_OBJ.h"
#include "measurements/TS_InputMaskRegistrationItem.h"

namespace stavix {

// Holds the registered masks as a collection with typed access by index. Item casts without a
// check, so it relies on the elements being of the class that GetCollectionClassInfo names as the
// collection class.
class TSClass_InputMaskRegistrationItems : public TS_Stavix {
  STAVIX_CLASS(TSClass_InputMaskRegistrationItems, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 470; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_InputMaskRegistrationItem* Item(int i) const {
    return static_cast<TSClass_InputMaskRegistrationItem*>(ObjectAt(i));
  }
};

}  // namespace stavix
