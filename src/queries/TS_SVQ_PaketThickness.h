// The thickness limits of a layer packet.
#pragma once

#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"

namespace stavix {

class TSClass_SVQ_PaketThickness : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_PaketThickness, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 327; }

  // The limits apply.
  bool LegeMaechtFest() const { return GetPVBoolean(1); }
  void SetLegeMaechtFest(bool v) { SetPVBoolean(1, v); }
  // The packet thickness includes the enclosed foreign layers.
  bool MaechtIncZw() const { return GetPVBoolean(2); }
  void SetMaechtIncZw(bool v) { SetPVBoolean(2, v); }
  double MinMaecht() const { return GetPVReal(3); }
  void SetMinMaecht(double v) { SetPVReal(3, v); }
  double MaxMaecht() const { return GetPVReal(4); }
  void SetMaxMaecht(double v) { SetPVReal(4, v); }

  // False with 4492 when the limits apply and the largest is below the smallest.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

}  // namespace stavix
