// The groundwater rule of a layer classification or packet sequence.
#pragma once

#include "core/TS_OBJ.h"
#include "queries/SVQ_QTC.h"

namespace stavix {

class TSClass_SVQ_GroundWater : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_GroundWater, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 330; }

  TSVQ_GrundWasser GroundWater() const { return TSVQ_GrundWasser(GetPVByte(1)); }
  void SetGroundWater(TSVQ_GrundWasser v) { SetPVByte(1, uint8_t(v)); }
};

}  // namespace stavix
