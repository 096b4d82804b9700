// The loaded values of the data types of one object: one item per data
// type, found by descriptor.
#pragma once

#include "measurements/TS_MesdataDataType.h"

namespace stavix {

class TSClass_MesdataDataTypes : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesdataDataTypes, TS_Stavix)
 public:
  void InitProperties() override;

  TSClass_MesdataDataType* Item(int i) const { return static_cast<TSClass_MesdataDataType*>(At(i)); }
  // The first item of the descriptor (case ignored); nullptr when none.
  TSClass_MesdataDataType* FindMesdataDataType(StringView datTypeDesc) const;
  // The item of the data type, appended and initialised when there is none.
  TSClass_MesdataDataType* NeedMesdataDataType(const TSClass_MeasurementDataType& dataType,
                                               bool assignTableStructures);
  bool HasLoadedMesdataDataType(StringView datTypeDesc) const {
    return FindLoadedMesdataDataType(datTypeDesc) != nullptr;
  }
  TSClass_MesdataDataType* FindLoadedMesdataDataType(StringView datTypeDesc) const;
  // Unloads every item; the items stay.
  void UnloadMesdataDataTypes();
};

}  // namespace stavix
