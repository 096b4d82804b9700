/*
 * Keeps the unit-system settings of a graphic in numbered property slots, which InitProperties
 * creates and the accessors read by the same numbers. The class is registered once, however often
 * registration is called.
 */
#include "layouts/TS_GraphicUnitSystems.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StringList.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_GraphicUnitSystems, TS_Stavix)

void AddGraphicUnitSystemsClasses() {
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_GraphicUnitSystems::StaticClassInfo()); });
}

void TSClass_GraphicUnitSystems::InitProperties() {
  inherited::InitProperties();
  // The slot numbers must match those in the header's accessors; the default is set only when
  // InitProperty returns true.
  if (InitProperty<TS_PropertyByte>(1)) SetUnitSystemFixed(false);
  InitStavixClass<TSClass_StringList>(2);
  InitProperty<TS_PropertyString>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetAllowQuickConfig(false);
}

void TSClass_GraphicUnitSystems::SetDefaults() {
  inherited::SetDefaults();
  QVCDefaultUnitSystemChanged = false;
}

String TSClass_GraphicUnitSystems::GetUserClassName() const { return GetMessage(8385); }

TSClass_StringList* TSClass_GraphicUnitSystems::UnitSystemGUIDs() const { return GetChild<TSClass_StringList>(2); }

}  // namespace stavix
