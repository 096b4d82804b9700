// One inventory type (and, for sample-based types, one sample type) for
// which measurement data can be entered on an object.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_MESEditInvType : public TS_Stavix {
  STAVIX_CLASS(TSClass_MESEditInvType, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return Caption(); }

  String InvTypeDesc() const { return GetPVString(1); }
  void SetInvTypeDesc(const String& v) { SetPVString(1, v); }
  String InvTypeName() const { return GetPVString(2); }
  void SetInvTypeName(const String& v) { SetPVString(2, v); }
  uint8_t InvTypeRegType() const { return GetPVByte(3); }
  void SetInvTypeRegType(uint8_t v) { SetPVByte(3, v); }
  String SampleTypeName() const { return GetPVString(4); }
  void SetSampleTypeName(const String& v) { SetPVString(4, v); }
  int32_t SampleTypeNumber() const { return GetPVInt32(5); }
  void SetSampleTypeNumber(int32_t v) { SetPVInt32(5, v); }

  // The list caption: the name, then " : " and the sample type's name when there is one.
  String Caption() const;
};

}  // namespace stavix
