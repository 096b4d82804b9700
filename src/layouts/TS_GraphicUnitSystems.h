#pragma once
// The unit-system settings of a graphic: which unit systems a layout offers
// and which one it shows first.
#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_StringList;

class TSClass_GraphicUnitSystems : public TS_Stavix {
  STAVIX_CLASS(TSClass_GraphicUnitSystems, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 509; }

  // The shown unit system may not be changed.
  bool UnitSystemFixed() const { return GetPVBoolean(1); }
  void SetUnitSystemFixed(bool v) { SetPVBoolean(1, v); }
  // GUIDs of the unit systems offered.
  TSClass_StringList* UnitSystemGUIDs() const;
  // GUID of the unit system shown first.
  String DefaultUnitSystem() const { return GetPVString(3); }
  void SetDefaultUnitSystem(const String& v) { SetPVString(3, v); }
  // The unit system may be chosen in the quick-view configuration.
  bool AllowQuickConfig() const { return GetPVBoolean(4); }
  void SetAllowQuickConfig(bool v) { SetPVBoolean(4, v); }

  bool QVCDefaultUnitSystemChanged = false;
};

// Registers the class (once).
void AddGraphicUnitSystemsClasses();

}  // namespace stavix
