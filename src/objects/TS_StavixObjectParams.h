// The parameters of a location object: its project, its location id within
// the project, its inventory identifier and the unit system of its type.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

enum class TStavixObjectTypeUnits : uint8_t { tsotu_metric = 0, tsotu_imperial = 1 };

class TSClass_StavixObjectParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixObjectParams, TS_Stavix)
 public:
  void InitProperties() override;

  String ProjectID() const { return GetPVString(1); }
  void SetProjectID(const String& v) { SetPVString(1, v); }
  uint32_t LocationID() const { return GetPVWord32(2); }
  void SetLocationID(uint32_t v) { SetPVWord32(2, v); }
  String INVID() const { return GetPVString(3); }
  void SetINVID(const String& v) { SetPVString(3, v); }
  TStavixObjectTypeUnits ObjectTypeUnits() const { return TStavixObjectTypeUnits(GetPVByte(4)); }
  void SetObjectTypeUnits(TStavixObjectTypeUnits v) { SetPVByte(4, uint8_t(v)); }
};

}  // namespace stavix
