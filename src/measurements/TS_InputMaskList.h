// A named list of input-mask descriptors.
#pragma once

#include "core/TS_OBJ.h"
#include "core/TS_StringList.h"

namespace stavix {

// Pairs one descriptor with a list of mask descriptors; the list is a child of this object, and
// callers edit it in place through the returned pointer.
class TSClass_InputMaskList : public TS_Stavix {
  STAVIX_CLASS(TSClass_InputMaskList, TS_Stavix)
 public:
  void InitProperties() override;

  String Descriptor() const { return GetPVString(1); }
  void SetDescriptor(const String& v) { SetPVString(1, v); }
  TSClass_StringList* GetMaskDescriptors() const { return GetChild<TSClass_StringList>(2); }
};

}  // namespace stavix
