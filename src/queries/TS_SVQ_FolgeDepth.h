// The depth condition of a packet sequence.
#pragma once

#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"
#include "queries/SVQ_QTC.h"

namespace stavix {

class TSClass_SVQ_FolgeDepth : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_FolgeDepth, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 252; }

  bool TiefenCheck() const { return GetPVBoolean(1); }
  void SetTiefenCheck(bool v) { SetPVBoolean(1, v); }
  // The upper and the lower end of the allowed depth range.
  double TiefeMin() const { return GetPVReal(2); }
  void SetTiefeMin(double v) { SetPVReal(2, v); }
  double TiefeMax() const { return GetPVReal(3); }
  void SetTiefeMax(double v) { SetPVReal(3, v); }
  TSVQ_FolgenTiefe TiefenBereich() const { return TSVQ_FolgenTiefe(GetPVByte(4)); }
  void SetTiefenBereich(TSVQ_FolgenTiefe v) { SetPVByte(4, uint8_t(v)); }

  // False with 4511 when the check applies and the range is upside down.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

}  // namespace stavix
