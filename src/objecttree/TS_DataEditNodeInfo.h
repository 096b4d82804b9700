// What a data entry needs to know about the node it starts from: the
// inventory types, unit conversions, read-only state and object type.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"
#include "model/TS_FieldDef.h"
#include "model/TS_Record.h"
#include "objecttree/TS_MESEditInvTypes.h"

namespace stavix {

class TSClass_DataEditNodeInfo : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataEditNodeInfo, TS_Stavix)
 public:
  void InitProperties() override;

  TSClass_MESEditInvTypes* NodeInvTypes() const { return GetChild<TSClass_MESEditInvTypes>(1); }
  TUnitConversionType NodeUnitConversionType() const { return TUnitConversionType(GetPVByte(2)); }
  void SetNodeUnitConversionType(TUnitConversionType v) { SetPVByte(2, uint8_t(v)); }
  TUnitType NodeUnitDestination() const { return TUnitType(GetPVByte(3)); }
  void SetNodeUnitDestination(TUnitType v) { SetPVByte(3, uint8_t(v)); }
  bool NodeReadOnly() const { return GetPVByte(4) != 0; }
  void SetNodeReadOnly(bool v) { SetPVByte(4, v ? 1 : 0); }
  String ObjectTypeDesc() const { return GetPVString(5); }
  void SetObjectTypeDesc(const String& v) { SetPVString(5, v); }
  TUnitConversionType RecordUnitConversionType() const { return TUnitConversionType(GetPVByte(6)); }
  void SetRecordUnitConversionType(TUnitConversionType v) { SetPVByte(6, uint8_t(v)); }
};

}  // namespace stavix
