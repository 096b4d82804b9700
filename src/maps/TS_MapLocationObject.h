#pragma once
// The register items that the objects of site plans and of cross-sections
// keep alike: 1 ProjectID, 2 LocationID, 3 ShortName, 4 LongName, 5 XCoord,
// 6 YCoord. Each of those classes declares its own further items after
// these.
#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TSMapLocationObject : public TS_Stavix {
 public:
  void InitProperties() override;

  String ProjectID() const { return GetPVString(1); }
  void SetProjectID(const String& v) { SetPVString(1, v); }
  int16_t LocationID() const { return GetPVInt16(2); }
  void SetLocationID(int16_t v) { SetPVInt16(2, v); }
  String ShortName() const { return GetPVString(3); }
  void SetShortName(const String& v) { SetPVString(3, v); }
  String LongName() const { return GetPVString(4); }
  void SetLongName(const String& v) { SetPVString(4, v); }
  double XCoord() const { return GetPVReal(5); }
  void SetXCoord(double v) { SetPVReal(5, v); }
  double YCoord() const { return GetPVReal(6); }
  void SetYCoord(double v) { SetPVReal(6, v); }
  String GetUserClassName() const override { return LongName(); }
};

}  // namespace stavix
