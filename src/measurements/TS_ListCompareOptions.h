// The choice of a comparison list for a list comparison of measured values.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_ListCompareOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_ListCompareOptions, TS_Stavix)
 public:
  void InitProperties() override;
  // "Compare all values" never survives a creation or a read.
  void InitRuntimeFields() override;
  // The same for an object read in place (which makes no run-time fields).
  void SetDefaults() override;

  String DatTyp() const { return GetPVString(1); }
  void SetDatTyp(const String& v) { SetPVString(1, v); }
  String GroupName() const { return GetPVString(2); }
  void SetGroupName(const String& v) { SetPVString(2, v); }
  String ListName() const { return GetPVString(3); }
  void SetListName(const String& v) { SetPVString(3, v); }
  uint16_t Sensib() const { return GetPVWord16(4); }
  void SetSensib(uint16_t v) { SetPVWord16(4, v); }
  bool CalcAll() const { return GetPVWord32(5) != 0; }
  void SetCalcAll(bool v) { SetPVWord32(5, v ? 1 : 0); }
};

}  // namespace stavix
