#pragma once
// The parameter set of the special geothermal evaluation a layout can run
// on its single-object frame, and which the database's geothermal
// calculation reads: the location search around a point, the distance
// classes, the result display and the coordinate systems.
#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_IDList;
class TSClass_StringList;

class TSClass_VOZEGeothermic : public TS_Stavix {
  STAVIX_CLASS(TSClass_VOZEGeothermic, TS_Stavix)
 public:
  void InitProperties() override;

  String SearchTable() const { return GetPVString(1); }
  void SetSearchTable(const String& v) { SetPVString(1, v); }
  String SearchXField() const { return GetPVString(2); }
  void SetSearchXField(const String& v) { SetPVString(2, v); }
  String SearchYField() const { return GetPVString(3); }
  void SetSearchYField(const String& v) { SetPVString(3, v); }
  double SearchX() const { return GetPVReal(4); }
  void SetSearchX(double v) { SetPVReal(4, v); }
  double SearchY() const { return GetPVReal(5); }
  void SetSearchY(double v) { SetPVReal(5, v); }
  String SearchCondition() const { return GetPVString(6); }
  void SetSearchCondition(const String& v) { SetPVString(6, v); }
  // Distance classes of the calculation, ascending.
  TSClass_IDList* CalculationDistances() const;
  String DepthIntervals() const { return GetPVString(8); }
  void SetDepthIntervals(const String& v) { SetPVString(8, v); }
  String LegendFile() const { return GetPVString(9); }
  void SetLegendFile(const String& v) { SetPVString(9, v); }
  int32_t WLFLegendID() const { return GetPVInt32(10); }
  void SetWLFLegendID(int32_t v) { SetPVInt32(10, v); }
  int32_t DISLegendID() const { return GetPVInt32(11); }
  void SetDISLegendID(int32_t v) { SetPVInt32(11, v); }
  bool CreateSitePlan() const { return GetPVBoolean(12); }
  void SetCreateSitePlan(bool v) { SetPVBoolean(12, v); }
  String GeolPosShape() const { return GetPVString(13); }
  void SetGeolPosShape(const String& v) { SetPVString(13, v); }
  String GeolPosField() const { return GetPVString(14); }
  void SetGeolPosField(const String& v) { SetPVString(14, v); }
  String DGMFile() const { return GetPVString(15); }
  void SetDGMFile(const String& v) { SetPVString(15, v); }
  int32_t SourceEPSG() const { return GetPVInt32(16); }
  void SetSourceEPSG(int32_t v) { SetPVInt32(16, v); }
  int32_t DestEPSG() const { return GetPVInt32(17); }
  void SetDestEPSG(int32_t v) { SetPVInt32(17, v); }

  // The largest distance class; 0 without classes.
  int32_t MaxDistance() const;

  // Fills the set from name=value lines (a missing name reads as empty).
  // A distance class that is no integer raises the conversion error; the
  // search table, fields, point and condition are set by then and the
  // distance classes are left empty.
  void InitParameters(const TSClass_StringList& Parameters);
};

// Registers the class (once).
void AddVOZEGeothermicClasses();

}  // namespace stavix
