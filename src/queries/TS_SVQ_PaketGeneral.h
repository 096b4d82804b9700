// The rules on the foreign layers a layer packet may enclose: the largest
// thickness of one, their largest summed thickness and their largest number.
#pragma once

#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"

namespace stavix {

class TSClass_SVQ_PaketGeneral : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_PaketGeneral, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 327; }

  bool UseMaechtEinzel() const { return GetPVBoolean(1); }
  void SetUseMaechtEinzel(bool v) { SetPVBoolean(1, v); }
  double MaechtEinzel() const { return GetPVReal(2); }
  void SetMaechtEinzel(double v) { SetPVReal(2, v); }
  bool UseMaechtSumme() const { return GetPVBoolean(3); }
  void SetUseMaechtSumme(bool v) { SetPVBoolean(3, v); }
  double MaechtSumme() const { return GetPVReal(4); }
  void SetMaechtSumme(double v) { SetPVReal(4, v); }
  bool UseAnzahlEinzel() const { return GetPVBoolean(5); }
  void SetUseAnzahlEinzel(bool v) { SetPVBoolean(5, v); }
  int16_t AnzahlEinzel() const { return GetPVInt16(6); }
  void SetAnzahlEinzel(int16_t v) { SetPVInt16(6, v); }

  // A packet may enclose foreign layers only when one of the limits is used.
  bool AllowEinSchalt() const { return UseMaechtEinzel() || UseMaechtSumme() || UseAnzahlEinzel(); }

  // False with 4498 when a used limit is 0.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

}  // namespace stavix
