// A key combination attached to a measurement data type.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_ShortCut : public TS_Stavix {
  STAVIX_CLASS(TSClass_ShortCut, TS_Stavix)
 public:
  void InitProperties() override;

  bool Shift() const { return GetPVBoolean(1); }
  void SetShift(bool v) { SetPVBoolean(1, v); }
  bool Ctrl() const { return GetPVBoolean(2); }
  void SetCtrl(bool v) { SetPVBoolean(2, v); }
  bool Alt() const { return GetPVBoolean(3); }
  void SetAlt(bool v) { SetPVBoolean(3, v); }
  String Letter() const { return GetPVString(4); }
  void SetLetter(const String& v) { SetPVString(4, v); }

  // Both combinations are identical in every property.
  bool IsSameShortCut(const TSClass_ShortCut& other) const;
  // A letter with at least one modifier key, or nothing at all.
  bool IsValidCombination() const;
};

}  // namespace stavix
