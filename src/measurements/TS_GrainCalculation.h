// A stored record of the grain-size calculations: a code and a value U. It is
// registered so that object streams holding it can be read and written back.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_GrainCalculation : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainCalculation, TS_Stavix)
 public:
  void InitProperties() override;

  int32_t Code() const { return GetPVInt32(1); }
  void SetCode(int32_t v) { SetPVInt32(1, v); }
  double U() const { return GetPVReal(2); }
  void SetU(double v) { SetPVReal(2, v); }
};

}  // namespace stavix
