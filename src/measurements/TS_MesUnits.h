// The measurement units with their fixed conversion factors, used to bring
// values and comparison-list limits into the same unit.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

// One target unit: a value in the owning unit times Factor gives the value in MesUnit.
class TSClass_MesTransformation : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesTransformation, TS_Stavix)
 public:
  void InitProperties() override;
  String MesUnit() const { return GetPVString(1); }
  void SetMesUnit(const String& v) { SetPVString(1, v); }
  double Factor() const { return GetPVReal(2); }
  void SetFactor(double v) { SetPVReal(2, v); }
};

class TSClass_MesTransformations : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesTransformations, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_MesTransformation* Transformation(int i) const { return static_cast<TSClass_MesTransformation*>(At(i)); }
};

class TSClass_MesUnit : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesUnit, TS_Stavix)
 public:
  void InitProperties() override;
  String MesUnitName() const { return GetPVString(1); }
  void SetMesUnitName(const String& v) { SetPVString(1, v); }
  TSClass_MesTransformations* Transformations() const { return GetChild<TSClass_MesTransformations>(2); }
};

class TSClass_MesUnits : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesUnits, TS_Stavix)
 public:
  void InitProperties() override;
  // Fills the built-in conversion table when the collection is empty.
  void SetDefaults() override;
  TSClass_MesUnit* Unit(int i) const { return static_cast<TSClass_MesUnit*>(At(i)); }
  // Equal units (ASCII case ignored, also both empty) give 1; otherwise the
  // table's factor; false (factor 1) when the table has none.
  bool TryGetFactor(StringView fromMesUnit, StringView toMesUnit, double& factor) const;
  // The factor, 1 when none is known.
  double GetFactor(StringView fromMesUnit, StringView toMesUnit) const;
};

// The process-wide unit table: created at start-up, only read afterwards.
void CreateMeasurementUnits();
void FreeMeasurementUnits();
const TSClass_MesUnits* MeasurementUnits();
// The factor through the process-wide table; without it only equal units convert.
bool MesUnitsTryGetFactor(StringView fromMesUnit, StringView toMesUnit, double& factor);

}  // namespace stavix
