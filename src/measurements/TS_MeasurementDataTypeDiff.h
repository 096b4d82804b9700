// One difference between a data type of a measurement description and the
// data type of the same descriptor in another description.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"
#include "core/TS_String.h"

namespace stavix {

enum class TMeasurementDataTypeDiffType : uint8_t {
  measdtdt_DataTypeMissing,
  measdtdt_ParameterMissing,
  measdtdt_ParameterUnitDiff,
  measdtdt_ParameterLongNameDiff
};

class TSClass_MeasurementDataTypeDiff : public TS_Stavix {
  STAVIX_CLASS(TSClass_MeasurementDataTypeDiff, TS_Stavix)
 public:
  void InitProperties() override;
  // Differences sort by the parameter they are about.
  Variant GetSortValue() const override { return Variant::FromString(SourceParameterName()); }

  TMeasurementDataTypeDiffType DataTypeDiffType() const { return TMeasurementDataTypeDiffType(GetPVByte(1)); }
  void SetDataTypeDiffType(TMeasurementDataTypeDiffType v) { SetPVByte(1, uint8_t(v)); }
  // Display name, " [", descriptor, "]".
  String DataTypeName() const { return GetPVString(2); }
  void SetDataTypeName(const String& v) { SetPVString(2, v); }
  String SourceParameterName() const { return GetPVString(3); }
  void SetSourceParameterName(const String& v) { SetPVString(3, v); }
  String DiffDescription() const { return GetPVString(4); }
  void SetDiffDescription(const String& v) { SetPVString(4, v); }
};

}  // namespace stavix
